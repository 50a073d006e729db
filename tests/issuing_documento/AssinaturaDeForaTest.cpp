// Importação do documento e do cancelamento próprios (NF-e, CT-e e MDF-e)
// pela tela, com arquivos assinados por uma ferramenta de fora (xmlsec1) e a
// AC de teste em "Autoridades extras": a assinatura vale só para o elemento
// que o leitor lê, e a resposta da SEFAZ só quando é deste documento e de uma
// autorizadora. Cada arquivo forjado é recusado com o motivo e sem linha
// gravada; os verdadeiros entram.
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/mdfe/controller.mdf.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/cte/model.cte.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/nfe/model.nf.h"
#include "tests/issuing_cte/CTeXmlTeste.h"
#include "tests/issuing_mdfe/MDFXmlTeste.h"
#include "tests/issuing_nfe/NFXmlTeste.h"
#include "tests/support/AssinaturaReal.h"
#include "tests/support/AssinaturaXmlsec.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/StatusNaLista.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/Ferramentas.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <functional>

#include <gtest/gtest.h>

namespace importa_assinatura_de_fora_test {

namespace {

// Um tipo de documento: os nomes no arquivo, o emitente e o certificado
// dele, o arquivo de exemplo com o número pedido, o trecho trocado na versão
// forjada e a importação pela tela.
struct TTipo {
    const char* nome;
    QString raiz, documento, protocolo, tagChave, sufixoEvento, tabela, cnpj, sufixoCancelamento;
    QString pfxEmitente, pfxOutraEmpresa;
    QString verdadeiro, forjado; // o trecho do documento e o que a versão forjada traz no lugar
    std::function<QString(int numero)> exemplo;
    std::function<void()> importa; // pela tela, com os diálogos já preparados
};

QString Namespace(const TTipo& t)
{
    return QStringLiteral("http://www.portalfiscal.inf.br/") + t.sufixoEvento.toLower();
}

QString Entre(const QString& xml, const QString& elemento)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<%1[ >].*</%1>").arg(elemento), QRegularExpression::DotMatchesEverythingOption)
            .match(xml);
    return m.captured(0);
}

// Declara o namespace do tipo na abertura do elemento, quando ele não traz.
QString ComNamespace(QString elemento, const TTipo& t)
{
    const qsizetype fim = elemento.indexOf(QLatin1Char('>'));
    if (!elemento.left(fim).contains(QStringLiteral("xmlns=")))
        elemento.insert(elemento.indexOf(QRegularExpression(QStringLiteral("[ >]"))),
                        QStringLiteral(" xmlns=\"%1\"").arg(Namespace(t)));
    return elemento;
}

QString DigestDe(const QString& assinado)
{
    return QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>")).match(assinado).captured(1);
}

// O arquivo de exemplo separado: o documento sem assinatura e o protocolo
// (com Id, para ser assinado), cada um com o seu namespace.
struct TPartes {
    QString abertura, documento, protocolo, chave;
};

TPartes Separa(const TTipo& t, const QString& xml)
{
    TPartes p;
    p.abertura = QRegularExpression(QStringLiteral("<%1[^>]*>").arg(t.raiz)).match(xml).captured(0);
    p.documento = ComNamespace(SemAssinatura(Entre(xml, t.documento)), t);
    p.protocolo = ComNamespace(Entre(xml, t.protocolo), t);
    p.protocolo.replace(QRegularExpression(QStringLiteral("<infProt[^>]*>")),
                        QStringLiteral("<infProt Id=\"ID135260000099999\">"));
    p.chave = QRegularExpression(QStringLiteral("Id=\"[A-Za-z]+(\\d{44})\"")).match(p.documento).captured(1);
    return p;
}

QString Monta(const TTipo& t, const TPartes& p, const QString& miolo)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + p.abertura + miolo +
           QStringLiteral("</%1>").arg(t.raiz);
}

// O protocolo com a chave e o digVal dados.
QString Protocolo(const TTipo& t, const TPartes& p, const QString& chave, const QString& digVal)
{
    QString r = p.protocolo;
    // (o escritor põe a chave e o digVal ainda em branco como elementos vazios)
    r.remove(QRegularExpression(QStringLiteral("<%1\\s*/>|<%1>\\d*</%1>").arg(t.tagChave)));
    r.replace(QStringLiteral("<dhRecbto>"), QStringLiteral("<%1>%2</%1><dhRecbto>").arg(t.tagChave, chave));
    r.remove(QRegularExpression(QStringLiteral("<digVal\\s*/>|<digVal>[^<]*</digVal>")));
    r.replace(QStringLiteral("<cStat>"), QStringLiteral("<digVal>%1</digVal><cStat>").arg(digVal));
    return r;
}

// O conteúdo do elemento (sem a abertura e o fechamento dele).
QString Miolo(const QString& elemento)
{
    const qsizetype ini = elemento.indexOf(QLatin1Char('>')) + 1;
    return elemento.mid(ini, elemento.lastIndexOf(QStringLiteral("</")) - ini);
}

QString Abertura(const QString& elemento)
{
    return elemento.left(elemento.indexOf(QLatin1Char('>')) + 1);
}

// A resposta assinada dentro do invólucro sem a declaração repetida do
// namespace do tipo (o invólucro já o declara): a forma canônica dela não
// muda, e é como a SEFAZ a junta.
QString NoInvolucro(const TTipo& t, QString resposta)
{
    const qsizetype fim = resposta.indexOf(QLatin1Char('>'));
    const QString declaracao = QStringLiteral(" xmlns=\"%1\"").arg(Namespace(t));
    const qsizetype p = resposta.left(fim).indexOf(declaracao);
    if (p >= 0) resposta.remove(p, declaracao.size());
    return resposta;
}

// O evento de cancelamento (sem assinatura) e a resposta da SEFAZ, como o
// processado que a SEFAZ devolve.
QString Evento(const TTipo& t, const QString& chave, const QString& cnpj)
{
    const bool nfe = t.sufixoEvento == QLatin1String("NFe");
    const QString nome = nfe ? QStringLiteral("evento") : QStringLiteral("evento") + t.sufixoEvento;
    const QString versao = nfe ? QStringLiteral("1.00") : t.sufixoEvento == QLatin1String("CTe") ? QStringLiteral("4.00")
                                                                                             : QStringLiteral("3.00");
    // Na forma do schema de cada tipo: a NF-e traz verEvento e o detEvento
    // com o atributo versao; o CT-e e o MDF-e, o grupo do cancelamento dentro
    // do detEvento.
    const QString detalhe = QStringLiteral("<descEvento>Cancelamento</descEvento><nProt>935260000000001</nProt>"
                                           "<xJust>Erro na digitacao do documento</xJust>");
    const QString det = nfe ? QStringLiteral("<verEvento>%1</verEvento><detEvento versao=\"%1\">%2</detEvento>")
                                  .arg(versao, detalhe)
                            : QStringLiteral("<detEvento versaoEvento=\"%1\"><evCanc%2>%3</evCanc%2></detEvento>")
                                  .arg(versao, t.sufixoEvento, detalhe);
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\"><infEvento Id=\"ID110111%4%5\"><cOrgao>35</cOrgao>"
                          "<tpAmb>2</tpAmb><CNPJ>%6</CNPJ><%7>%4</%7><dhEvento>2026-03-11T10:00:00-03:00</dhEvento>"
                          "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>%8</infEvento></%1>")
        .arg(nome, Namespace(t), versao, chave, nfe ? QStringLiteral("01") : QStringLiteral("001"), cnpj, t.tagChave, det);
}

QString RespostaEvento(const TTipo& t, const QString& chave)
{
    const bool nfe = t.sufixoEvento == QLatin1String("NFe");
    const QString nome = nfe ? QStringLiteral("retEvento") : QStringLiteral("retEvento") + t.sufixoEvento;
    const QString versao = nfe ? QStringLiteral("1.00") : t.sufixoEvento == QLatin1String("CTe") ? QStringLiteral("4.00")
                                                                                             : QStringLiteral("3.00");
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\"><infEvento Id=\"ID935260000000777\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>135</cStat>"
                          "<xMotivo>Evento registrado e vinculado ao documento</xMotivo><%4>%5</%4>"
                          "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                          "<dhRegEvento>2026-03-11T10:00:05-03:00</dhRegEvento><nProt>935260000000777</nProt>"
                          "</infEvento></%1>")
        .arg(nome, Namespace(t), versao, t.tagChave, chave);
}

QString ProcEvento(const TTipo& t, const QString& miolo)
{
    const QString versao = t.sufixoEvento == QLatin1String("NFe")   ? QStringLiteral("1.00")
                           : t.sufixoEvento == QLatin1String("CTe") ? QStringLiteral("4.00")
                                                                    : QStringLiteral("3.00");
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEvento%1 xmlns=\"%2\" versao=\"%3\">")
               .arg(t.sufixoEvento, Namespace(t), versao) +
           miolo + QStringLiteral("</procEvento%1>").arg(t.sufixoEvento);
}

// O servidor dos serviços da autorizadora do tipo com que a resposta é
// assinada (o nome do certificado de teste dela).
QString ServidorDo(const TTipo& t)
{
    return t.sufixoEvento.toLower() + QStringLiteral(".svrs.rs.gov.br");
}

// Outra chave do mesmo emitente (outro número), só para a comparação.
QString OutraChave(const QString& chave)
{
    return chave.left(25) + QStringLiteral("000009999") + chave.mid(34);
}

class AssinaturaDeFora : public TesteComDialogos {
protected:
    TBancoTeste banco{true};

    void SetUp() override
    {
        TesteComDialogos::SetUp();
        pasta.PoeSchemasDoPrograma();
        IniciaConfig();
        Config->SetUsuarioID(1);
        Config->SetUF(QStringLiteral("SP"));
        Config->SetRegime(3);
        Config->SetNFSerie55(1);
        Config->SetNFSerie57(1);
        Config->SetNFSerie58(1);
        Config->LembraNFNumero(55, 1);
        Config->LembraNFNumero(57, 1);
        Config->LembraNFNumero(58, 1);
        // A AC dos certificados de teste, como a máquina a põe em "Autoridades extras".
        Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
    }
    void TearDown() override
    {
        Config.reset();
        TesteComDialogos::TearDown();
    }

    static std::vector<TTipo> Tipos()
    {
        const TCertificadosTeste& c = TCertificadosTeste::Instancia();
        return {
            {"NF-e", QStringLiteral("nfeProc"), QStringLiteral("NFe"), QStringLiteral("protNFe"), QStringLiteral("chNFe"),
             QStringLiteral("NFe"), QStringLiteral("NF"), CnpjEmpresa, QStringLiteral("_cancelada.xml"), c.PFXSoSAN,
             c.PFXEmpresa, QStringLiteral("<vNF>16.18</vNF>"), QStringLiteral("<vNF>98765.43</vNF>"),
             [](int numero) {
                 TArquivoNF a;
                 a.numero = numero;
                 return Xml(a);
             },
             [] { NovoNFController()->ImportaXML(55); }},
            {"CT-e", QStringLiteral("cteProc"), QStringLiteral("CTe"), QStringLiteral("protCTe"), QStringLiteral("chCTe"),
             QStringLiteral("CTe"), QStringLiteral("CTE"), QStringLiteral("12345678000195"),
             QStringLiteral("-cte-cancelado.xml"), c.PFXEmpresa, c.PFXSoSAN, QStringLiteral("<vTPrest>1500.00</vTPrest>"),
             QStringLiteral("<vTPrest>98765.43</vTPrest>"),
             [](int numero) {
                 TCTeXmlTeste x;
                 x.Numero = numero;
                 return x.Xml();
             },
             [] { NovoCTController()->ImportaXML(57); }},
            {"MDF-e", QStringLiteral("mdfeProc"), QStringLiteral("MDFe"), QStringLiteral("protMDFe"),
             QStringLiteral("chMDFe"), QStringLiteral("MDFe"), QStringLiteral("MDFE"), QStringLiteral("12345678000195"),
             QStringLiteral("-mdfe-cancelado.xml"), c.PFXEmpresa, c.PFXSoSAN,
             QStringLiteral("SEGURADORA EXEMPLO"), QStringLiteral("SEGURADORA FORJADA"),
             [](int numero) {
                 return mdfe_xml_teste::XmlDoExemplo({}, [numero](mdfe::TMDFe& m) { m.ide.nMDF = numero; });
             },
             [] { NovoMDFController()->ImportaXMLs(); }},
        };
    }

    // Importa o arquivo pela tela; devolve o relatório mostrado.
    QString Importa(const TTipo& t, const QString& arquivo)
    {
        Config->SetCNPJ(t.cnpj);
        dialogos.Limpa();
        dialogos.RespondeArquivos({arquivo}).RespondeConfirma(true);
        t.importa();
        const QString relatorio = dialogos.Mensagens().join(QLatin1Char('\n'));
        dialogos.Limpa();
        return relatorio;
    }

    // O PFX de teste de um servidor, numa pasta só dele.
    QString Servidor(const QString& nome)
    {
        const QString lugar = pasta.Arquivo(QStringLiteral("servidor-") + nome);
        QDir().mkpath(lugar);
        return CertificadoDeServidorTeste(lugar, nome);
    }

    QString Grava(const QString& subpasta, const QString& nome, const QString& texto)
    {
        QDir().mkpath(pasta.Arquivo(subpasta));
        const QString arquivo = pasta.Arquivo(subpasta + QLatin1Char('/') + nome);
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(texto.toUtf8());
        return arquivo;
    }

    int Situacao(const TTipo& t, const QString& chave)
    {
        return int(banco.Inteiro(
            QStringLiteral("SELECT COALESCE(MAX(SITUACAO), 0) FROM %1 WHERE CHAVE = '%2'").arg(t.tabela, chave)));
    }
    // As linhas da chave cujo XML guardado traz o trecho.
    int LinhasCom(const TTipo& t, const QString& chave, const QString& trecho)
    {
        return int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CHAVE = '%2' AND XML CONTAINING '%3'")
                                     .arg(t.tabela, chave, trecho)));
    }
    // Versões sem desfecho no diário de envios do documento da chave: a
    // situação que espera a consulta à SEFAZ.
    int AConfirmar(const TTipo& t, const QString& chave)
    {
        if (t.tabela == QLatin1String("NF"))
            return int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS E JOIN NF N ON N.ID = E.ID_NF "
                                                    "WHERE N.CHAVE = '%1' AND E.RESULTADO = 0")
                                         .arg(chave)));
        return int(banco.Inteiro(
            QStringLiteral("SELECT COUNT(*) FROM DOC_ENVIOS WHERE CHAVE = '%1' AND RESULTADO = 0").arg(chave)));
    }
    // O STATUS da linha do documento na lista da tela.
    QString StatusNaLista(const TTipo& t, const QString& chave)
    {
        const int modelo = int(
            banco.Inteiro(QStringLiteral("SELECT MAX(MODELO) FROM %1 WHERE CHAVE = '%2'").arg(t.tabela, chave)));
        QStandardItemModel dados;
        const QDate de(2000, 1, 1), ate(2100, 1, 1);
        if (t.tabela == QLatin1String("NF")) NovoNFModel()->get(dados, modelo, 0, de, ate);
        else if (t.tabela == QLatin1String("CTE")) NovoCTModel()->get(dados, modelo, de, ate);
        else NovoMDFModel()->get(dados, de, ate);
        return StatusDaChaveNaLista(dados, chave);
    }
    int Linhas(const TTipo& t, const QString& chave)
    {
        return int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CHAVE = '%2'").arg(t.tabela, chave)));
    }
};

// O documento: o verdadeiro entra; o forjado ao lado do verdadeiro guardado
// em outro lugar do arquivo, e o assinado por quem não é o emitente com uma
// resposta da SEFAZ que não é a deste documento ou não é de autorizadora,
// ficam de fora com o motivo.
TEST_F(AssinaturaDeFora, DocumentoSoPeloQueAAssinaturaCobreEPelaRespostaDesteDocumento)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    int numero = 200;
    for (const TTipo& t : Tipos()) {
        SCOPED_TRACE(t.nome);
        const QString autorizadora = Servidor(ServidorDo(t));
        ASSERT_FALSE(autorizadora.isEmpty());
        const QString propria =
            CertificadoPorContaPropria(pasta.Caminho(), QStringLiteral("/C=BR/CN=EMPRESA:") + t.cnpj);
        ASSERT_FALSE(propria.isEmpty());
        struct TCaso {
            const char* caso;
            QString arquivo, chave;
            QString motivo; // vazio: entra
        };
        std::vector<TCaso> casos;
        auto novo = [&](const char* caso, const std::function<QString(const TPartes&)>& monta, const QString& motivo) {
            const TPartes p = Separa(t, t.exemplo(numero++));
            casos.push_back({caso, monta(p), p.chave, motivo});
        };
        QString erro;
        auto assina = [&erro](const QString& elemento, const QString& pfx, bool prefixo = false) {
            const QString r = AssinaComXmlsec(elemento, pfx, prefixo, &erro);
            EXPECT_FALSE(r.isEmpty()) << erro.toStdString();
            return r;
        };
        auto autoassinado = [&](const TPartes& p) { return assina(p.documento, propria); };
        const QString outraVersao = QStringLiteral("b3V0cmEgdmVyc2FvIGFzc2luYWRh");

        novo("verdadeiro, com a resposta sem assinatura como a loja a guarda",
             [&](const TPartes& p) {
                 const QString doc = assina(p.documento, t.pfxEmitente);
                 return Monta(t, p, doc + NoInvolucro(t, Protocolo(t, p, p.chave, DigestDe(doc))));
             },
             {});
        novo("o verdadeiro guardado num elemento a mais, o forjado onde o leitor lê",
             [&](const TPartes& p) {
                 const QString forjado = QString(p.documento).replace(t.verdadeiro, t.forjado);
                 return Monta(t, p,
                              Abertura(forjado) + QStringLiteral("<guardado>") +
                                  Miolo(assina(p.documento, t.pfxEmitente)) + QStringLiteral("</guardado>") +
                                  Miolo(forjado) + QStringLiteral("</%1>").arg(t.documento) + p.protocolo);
             },
             QStringLiteral("o elemento <guardado> não é permitido onde está"));
        novo("o verdadeiro dentro do protocolo, o forjado onde o leitor lê",
             [&](const TPartes& p) {
                 const QString forjado = QString(p.documento).replace(t.verdadeiro, t.forjado);
                 return Monta(t, p,
                              Abertura(p.protocolo) + Miolo(p.protocolo) + assina(p.documento, t.pfxEmitente) +
                                  QStringLiteral("</%1>").arg(t.protocolo) + forjado);
             },
             QStringLiteral("o elemento <%1> não é permitido onde está").arg(t.protocolo));
        novo("resposta assinada por outra empresa da ICP-Brasil",
             [&](const TPartes& p) {
                 const QString doc = autoassinado(p);
                 return Monta(t, p, doc + NoInvolucro(t, assina(Protocolo(t, p, p.chave, DigestDe(doc)), t.pfxOutraEmpresa, true)));
             },
             QStringLiteral("a resposta não foi assinada por uma autorizadora (o certificado é de "));
        novo("resposta da autorizadora a outra chave",
             [&](const TPartes& p) {
                 const QString doc = autoassinado(p);
                 return Monta(t, p, doc + NoInvolucro(t, assina(Protocolo(t, p, OutraChave(p.chave), DigestDe(doc)), autorizadora, true)));
             },
             QStringLiteral("a resposta da SEFAZ é de outro documento (chave "));
        novo("resposta da autorizadora a outra versão assinada",
             [&](const TPartes& p) {
                 return Monta(t, p, autoassinado(p) + NoInvolucro(t, assina(Protocolo(t, p, p.chave, outraVersao), autorizadora, true)));
             },
             QStringLiteral("a resposta da SEFAZ é de outra versão assinada do documento (digVal ") + outraVersao);
        novo("resposta da autorizadora fora do lugar em que o leitor a lê",
             [&](const TPartes& p) {
                 const QString doc = autoassinado(p);
                 return Monta(t, p,
                              doc + QStringLiteral("<guardado>") +
                                  NoInvolucro(t, assina(Protocolo(t, p, p.chave, DigestDe(doc)), autorizadora, true)) +
                                  QStringLiteral("</guardado>") + p.protocolo);
             },
             QStringLiteral("o elemento <guardado> não é permitido onde está"));
        novo("resposta da autorizadora na forma usual (namespace padrão)",
             [&](const TPartes& p) {
                 const QString doc = autoassinado(p);
                 return Monta(t, p, doc + NoInvolucro(t, assina(Protocolo(t, p, p.chave, DigestDe(doc)), autorizadora)));
             },
             {});
        novo("resposta da autorizadora com o prefixo ds:",
             [&](const TPartes& p) {
                 const QString doc = autoassinado(p);
                 return Monta(t, p, doc + NoInvolucro(t, assina(Protocolo(t, p, p.chave, DigestDe(doc)), autorizadora, true)));
             },
             {});

        for (const TCaso& c : casos) {
            SCOPED_TRACE(c.caso);
            ASSERT_EQ(c.chave.size(), 44);
            const QString relatorio = Importa(t, Grava(QString::number(numero), QStringLiteral("doc.xml"), c.arquivo));
            if (c.motivo.isEmpty()) {
                EXPECT_TRUE(relatorio.startsWith(QStringLiteral("1 importado(s), 0 recusado(s)"))) << relatorio.toStdString();
                EXPECT_EQ(Linhas(t, c.chave), 1);
            } else {
                EXPECT_TRUE(relatorio.startsWith(QStringLiteral("0 importado(s), 1 recusado(s)"))) << relatorio.toStdString();
                EXPECT_TRUE(relatorio.contains(c.motivo)) << relatorio.toStdString();
                EXPECT_EQ(Linhas(t, c.chave), 0);
            }
            ++numero;
        }
    }
}

// O cancelamento ao lado do documento verdadeiro: o verdadeiro com a resposta
// assinada pela autorizadora o faz entrar cancelado, e com a resposta sem
// assinatura (como a loja o guarda) à espera da consulta à SEFAZ; o forjado ao lado de um cancelamento verdadeiro de outra chave, e
// o assinado por quem não é o emitente com uma resposta que não é de
// autorizadora ou não está onde o leitor a lê, ficam de lado com o motivo, e o
// documento entra autorizado.
TEST_F(AssinaturaDeFora, CancelamentoSoPeloQueAAssinaturaCobreEPelaRespostaDeAutorizadora)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    int numero = 300;
    for (const TTipo& t : Tipos()) {
        SCOPED_TRACE(t.nome);
        const QString autorizadora = Servidor(ServidorDo(t));
        ASSERT_FALSE(autorizadora.isEmpty());
        const QString propria =
            CertificadoPorContaPropria(pasta.Caminho(), QStringLiteral("/C=BR/CN=EMPRESA:") + t.cnpj);
        ASSERT_FALSE(propria.isEmpty());
        QString erro;
        auto assina = [&erro](const QString& elemento, const QString& pfx, bool prefixo = false) {
            const QString r = AssinaComXmlsec(elemento, pfx, prefixo, &erro);
            EXPECT_FALSE(r.isEmpty()) << erro.toStdString();
            return r;
        };
        const struct {
            const char* caso;
            std::function<QString(const QString& chave)> cancelamento;
            QString motivo; // vazio: entra cancelado (ou à espera da consulta)
            bool aConfirmar = false;
        } casos[] = {
            {"verdadeiro, com a resposta sem assinatura como a loja a guarda",
             [&](const QString& chave) {
                 return ProcEvento(t, assina(Evento(t, chave, t.cnpj), t.pfxEmitente) + RespostaEvento(t, chave));
             },
             {}, true},
            {"o cancelamento verdadeiro de outra chave guardado num elemento a mais, o desta sem assinatura",
             [&](const QString& chave) {
                 return ProcEvento(t, QStringLiteral("<guardado>") +
                                          assina(Evento(t, OutraChave(chave), t.cnpj), t.pfxEmitente) +
                                          QStringLiteral("</guardado>") + Evento(t, chave, t.cnpj) +
                                          RespostaEvento(t, chave));
             },
             QStringLiteral("o elemento <guardado> não é permitido onde está")},
            {"resposta assinada por outra empresa da ICP-Brasil",
             [&](const QString& chave) {
                 return ProcEvento(t, assina(Evento(t, chave, t.cnpj), propria) +
                                          NoInvolucro(t, assina(RespostaEvento(t, chave), t.pfxOutraEmpresa, true)));
             },
             QStringLiteral("a resposta não foi assinada por uma autorizadora (o certificado é de ")},
            {"resposta da autorizadora fora do lugar em que o leitor a lê",
             [&](const QString& chave) {
                 return ProcEvento(t, assina(Evento(t, chave, t.cnpj), propria) + QStringLiteral("<guardado>") +
                                          NoInvolucro(t, assina(RespostaEvento(t, chave), autorizadora, true)) +
                                          QStringLiteral("</guardado>") + RespostaEvento(t, chave));
             },
             QStringLiteral("o elemento <guardado> não é permitido onde está")},
            {"resposta da autorizadora na forma usual (namespace padrão)",
             [&](const QString& chave) {
                 return ProcEvento(t, assina(Evento(t, chave, t.cnpj), propria) +
                                          NoInvolucro(t, assina(RespostaEvento(t, chave), autorizadora)));
             },
             {}},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.caso);
            const TPartes p = Separa(t, t.exemplo(numero));
            ASSERT_EQ(p.chave.size(), 44);
            const QString subpasta = QString::number(numero++);
            Grava(subpasta, p.chave + t.sufixoCancelamento, c.cancelamento(p.chave));
            // o documento autorizado pela resposta assinada da autorizadora
            const QString doc = assina(p.documento, t.pfxEmitente);
            const QString arquivo =
                Grava(subpasta, QStringLiteral("doc.xml"),
                      Monta(t, p, doc + NoInvolucro(t, assina(Protocolo(t, p, p.chave, DigestDe(doc)), autorizadora))));
            const QString relatorio = Importa(t, arquivo);
            EXPECT_TRUE(relatorio.startsWith(QStringLiteral("1 importado(s), 0 recusado(s)"))) << relatorio.toStdString();
            if (c.aConfirmar) {
                EXPECT_EQ(Situacao(t, p.chave), t.tabela == QLatin1String("NF") ? 3 : 1) << relatorio.toStdString();
                EXPECT_EQ(AConfirmar(t, p.chave), 1) << relatorio.toStdString();
            } else if (c.motivo.isEmpty()) {
                EXPECT_EQ(Situacao(t, p.chave), 4) << relatorio.toStdString();
                EXPECT_FALSE(relatorio.contains(QStringLiteral("foi deixado de lado"))) << relatorio.toStdString();
            } else {
                EXPECT_EQ(Situacao(t, p.chave), 2) << relatorio.toStdString();
                EXPECT_TRUE(relatorio.contains(QStringLiteral("foi deixado de lado: "))) << relatorio.toStdString();
                EXPECT_TRUE(relatorio.contains(c.motivo)) << relatorio.toStdString();
            }
        }
    }
}

// Só o que a conferência conferiu entra: o digest a que a resposta da SEFAZ
// se liga é o da assinatura conferida (não um texto com o mesmo nome em
// outro namespace, nem nada quando a assinatura está fora do lugar), o
// documento é o elemento que a leitura do XML acha (não um trecho dentro de
// um comentário), os invólucros do CT-e simplificado e da GTV-e são os da
// mesma tabela do leitor, a assinatura sem certificado é recusada pelo que o
// arquivo não traz, e só os servidores dos serviços das autorizadoras do tipo
// assinam a resposta.
TEST_F(AssinaturaDeFora, SoOQueAConferenciaConferiuEntra)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    const QString portal = Servidor(QStringLiteral("consultadfe.fazenda.rj.gov.br"));
    const QString numerico = Servidor(QStringLiteral("200.174.88.103"));
    ASSERT_FALSE(portal.isEmpty());
    ASSERT_FALSE(numerico.isEmpty());
    int numero = 400;
    for (const TTipo& t : Tipos()) {
        SCOPED_TRACE(t.nome);
        const bool nfe = t.sufixoEvento == QLatin1String("NFe"), cte = t.sufixoEvento == QLatin1String("CTe");
        const QString autorizadora = Servidor(ServidorDo(t));
        const QString outroServidor = nfe ? QStringLiteral("mdfe.svrs.rs.gov.br") : QStringLiteral("nfe.svrs.rs.gov.br");
        const QString deOutroTipo = Servidor(outroServidor);
        const QString propria =
            CertificadoPorContaPropria(pasta.Caminho(), QStringLiteral("/C=BR/CN=EMPRESA:") + t.cnpj);
        ASSERT_FALSE(autorizadora.isEmpty());
        ASSERT_FALSE(deOutroTipo.isEmpty());
        ASSERT_FALSE(propria.isEmpty());
        QString erro;
        auto assina = [&erro](const QString& elemento, const QString& pfx, bool prefixo = false) {
            const QString r = AssinaComXmlsec(elemento, pfx, prefixo, &erro);
            EXPECT_FALSE(r.isEmpty()) << erro.toStdString();
            return r;
        };
        auto forjado = [&t](const TPartes& p) { return QString(p.documento).replace(t.verdadeiro, t.forjado); };
        // A resposta verdadeira da autorizadora ao documento verdadeiro (o
        // digVal é o digest dele), assinada pelo servidor dado.
        auto resposta = [&](const TPartes& p, const QString& servidor) {
            const QString digest = DigestDe(assina(p.documento, t.pfxEmitente));
            return NoInvolucro(t, assina(Protocolo(t, p, p.chave, digest), servidor));
        };
        // O documento com o trecho posto logo depois da abertura do elemento dado.
        auto depoisDe = [](QString doc, const QString& elemento, const QString& trecho) {
            const qsizetype ini = doc.indexOf(QLatin1Char('<') + elemento);
            doc.insert(doc.indexOf(QLatin1Char('>'), ini) + 1, trecho);
            return doc;
        };
        auto digestFalso = [&](const TPartes& p) {
            return QStringLiteral("<Reference><DigestValue>%1</DigestValue></Reference>")
                .arg(DigestDe(assina(p.documento, t.pfxEmitente)));
        };
        // O documento verdadeiro assinado pelo emitente e a resposta sem
        // assinatura ligada a ele, como a loja guarda o arquivo.
        auto verdadeiro = [&](const TPartes& p) {
            const QString doc = assina(p.documento, t.pfxEmitente);
            return doc + NoInvolucro(t, Protocolo(t, p, p.chave, DigestDe(doc)));
        };
        auto semAbertura = [](QString xml) {
            return xml.remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")));
        };

        struct TCaso {
            const char* caso;
            std::function<QString(const TPartes&)> monta;
            QString motivo;     // vazio: entra o documento verdadeiro, sem nada do forjado
            QString outraChave; // a chave que o forjado diz e que não pode entrar
        };
        std::vector<TCaso> casos{
            {"uma Signature de outro namespace com o digest verdadeiro antes da do documento forjado",
             [&](const TPartes& p) {
                 const QString decoy = QStringLiteral("<Signature xmlns=\"urn:x\"><SignedInfo>%1</SignedInfo></Signature>")
                                           .arg(digestFalso(p));
                 return Monta(t, p, depoisDe(assina(forjado(p), propria), t.documento, decoy) + resposta(p, autorizadora));
             },
             QStringLiteral("o elemento <Signature> do namespace \"urn:x\" não é permitido onde está"),
             {}},
            {"um SignedInfo de outro namespace com o digest verdadeiro na assinatura do documento forjado",
             [&](const TPartes& p) {
                 const QString decoy = QStringLiteral("<SignedInfo xmlns=\"urn:x\">%1</SignedInfo>").arg(digestFalso(p));
                 return Monta(t, p, depoisDe(assina(forjado(p), propria), QStringLiteral("Signature"), decoy) +
                                        resposta(p, autorizadora));
             },
             QStringLiteral("o elemento <SignedInfo> do namespace \"urn:x\" não é permitido onde está"),
             {}},
            {"a assinatura do documento forjado levada para o fim do invólucro",
             [&](const TPartes& p) {
                 QString doc = assina(forjado(p), propria);
                 const qsizetype ini = doc.indexOf(QStringLiteral("<Signature"));
                 const qsizetype fim = doc.indexOf(QStringLiteral("</Signature>")) + 12;
                 const QString assinatura = doc.mid(ini, fim - ini);
                 doc.remove(ini, fim - ini);
                 return Monta(t, p, doc + resposta(p, autorizadora) + assinatura);
             },
             QStringLiteral("o elemento <Signature> não é permitido onde está"),
             {}},
            {"a assinatura sem o certificado de quem assinou",
             [&](const TPartes& p) {
                 return Monta(t, p,
                              assina(p.documento, t.pfxEmitente)
                                      .remove(QRegularExpression(QStringLiteral("(?s)<KeyInfo>.*</KeyInfo>"))) +
                                  p.protocolo);
             },
             QStringLiteral("falta em <Signature> o elemento <KeyInfo>"),
             {}},
            {"resposta assinada com o nome de um portal de consulta",
             [&](const TPartes& p) {
                 const QString doc = assina(p.documento, propria);
                 return Monta(t, p, doc + NoInvolucro(t, assina(Protocolo(t, p, p.chave, DigestDe(doc)), portal)));
             },
             QStringLiteral("a resposta não foi assinada por uma autorizadora (o certificado é de "
                            "consultadfe.fazenda.rj.gov.br)"),
             {}},
            {"resposta assinada com um endereço numérico",
             [&](const TPartes& p) {
                 const QString doc = assina(p.documento, propria);
                 return Monta(t, p, doc + NoInvolucro(t, assina(Protocolo(t, p, p.chave, DigestDe(doc)), numerico)));
             },
             QStringLiteral("a resposta não foi assinada por uma autorizadora (o certificado é de 200.174.88.103)"),
             {}},
            {"resposta assinada por um servidor das autorizadoras de outro tipo de documento",
             [&](const TPartes& p) {
                 const QString doc = assina(p.documento, propria);
                 return Monta(t, p, doc + NoInvolucro(t, assina(Protocolo(t, p, p.chave, DigestDe(doc)), deOutroTipo)));
             },
             QStringLiteral("a resposta não foi assinada por uma autorizadora (o certificado é de %1)").arg(outroServidor),
             {}},
            {"o documento assinado pelo emitente em outro namespace",
             [&](const TPartes& p) {
                 const QString doc = QString(p.documento)
                                         .replace(QStringLiteral("xmlns=\"%1\"").arg(Namespace(t)),
                                                  QStringLiteral("xmlns=\"urn:outro\""));
                 return Monta(t, p, assina(doc, t.pfxEmitente) + p.protocolo);
             },
             QStringLiteral("do namespace \"urn:outro\" não é permitido onde está"),
             {}},
            {"o forjado com a mesma chave num comentário antes do verdadeiro",
             [&](const TPartes& p) {
                 return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- ") +
                        semAbertura(Monta(t, p, forjado(p) + p.protocolo)) + QStringLiteral(" -->") +
                        semAbertura(Monta(t, p, verdadeiro(p)));
             },
             {},
             {}},
        };
        // um forjado de outro número (outra chave) no comentário
        const TPartes outro = Separa(t, t.exemplo(777));
        casos.push_back({"o forjado de outro número num comentário antes do verdadeiro",
                         [&](const TPartes& p) {
                             return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- ") +
                                    semAbertura(Monta(t, outro, forjado(outro) + outro.protocolo)) +
                                    QStringLiteral(" -->") +
                                    semAbertura(Monta(t, p, verdadeiro(p)));
                         },
                         {},
                         outro.chave});
        // O CT-e nos invólucros do simplificado e da GTV-e: o forjado no
        // documento do invólucro, o verdadeiro assinado solto ao lado.
        if (cte)
            for (const char* involucro : {"cteSimpProc:CTeSimp", "procCTeSimp:CTeSimp", "GTVeProc:GTVe", "procGTVe:GTVe"}) {
                const QStringList nomes = QString::fromLatin1(involucro).split(QLatin1Char(':'));
                casos.push_back({involucro,
                                 [&t, &assina, &forjado, nomes](const TPartes& p) {
                                     const QString ns = QStringLiteral(" xmlns=\"%1\"").arg(Namespace(t));
                                     return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><%1%2 versao=\"4.00\">"
                                                           "<%3>")
                                                .arg(nomes[0], ns, nomes[1]) +
                                            Miolo(forjado(p)) + QStringLiteral("</%1>").arg(nomes[1]) +
                                            Miolo(assina(p.documento, t.pfxEmitente)) + p.protocolo +
                                            QStringLiteral("</%1>").arg(nomes[0]);
                                 },
                                 // a forma antiga não tem schema; na oficial, o assinado solto não cabe
                                 nomes[0].startsWith(QLatin1String("proc"))
                                     ? QStringLiteral("o arquivo começa por <%1>, que não é uma forma de CT-e").arg(nomes[0])
                                     : QStringLiteral("o elemento <infCte> não é permitido onde está"),
                                 {}});
            }

        for (const TCaso& c : casos) {
            SCOPED_TRACE(c.caso);
            const TPartes p = Separa(t, t.exemplo(numero));
            ASSERT_EQ(p.chave.size(), 44);
            const QString relatorio =
                Importa(t, Grava(QString::number(numero), QStringLiteral("doc.xml"), c.monta(p)));
            if (c.motivo.isEmpty()) {
                EXPECT_TRUE(relatorio.startsWith(QStringLiteral("1 importado(s), 0 recusado(s)"))) << relatorio.toStdString();
                EXPECT_EQ(LinhasCom(t, p.chave, t.verdadeiro), 1) << relatorio.toStdString();
                EXPECT_EQ(LinhasCom(t, p.chave, t.forjado), 0) << relatorio.toStdString();
            } else {
                EXPECT_TRUE(relatorio.startsWith(QStringLiteral("0 importado(s), 1 recusado(s)"))) << relatorio.toStdString();
                EXPECT_TRUE(relatorio.contains(c.motivo)) << relatorio.toStdString();
                EXPECT_EQ(Linhas(t, p.chave), 0);
            }
            if (!c.outraChave.isEmpty()) {
                EXPECT_EQ(Linhas(t, c.outraChave), 0);
            }
            ++numero;
        }
    }
}

// A situação na SEFAZ só pela resposta ligada ao documento, também quando ele
// vem assinado pelo próprio emitente: a resposta é a única no lugar dela, no
// namespace do tipo, com a chave e o digVal do documento. Uma resposta sem a
// assinatura de uma autorizadora não prova nada: o documento entra à espera
// da consulta (nem autorizado nem cancelado), e o cancelamento ao lado sem
// ela também não o faz cancelado.
TEST_F(AssinaturaDeFora, SituacaoSoPelaRespostaLigadaAoDocumento)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    int numero = 500;
    for (const TTipo& t : Tipos()) {
        SCOPED_TRACE(t.nome);
        const QString autorizadora = Servidor(ServidorDo(t));
        ASSERT_FALSE(autorizadora.isEmpty());
        QString erro;
        auto assina = [&erro](const QString& elemento, const QString& pfx, bool prefixo = false) {
            const QString r = AssinaComXmlsec(elemento, pfx, prefixo, &erro);
            EXPECT_FALSE(r.isEmpty()) << erro.toStdString();
            return r;
        };
        auto comStatus = [](QString xml, int cStat) {
            return xml.replace(QRegularExpression(QStringLiteral("<cStat>\\d+</cStat>")),
                               QStringLiteral("<cStat>%1</cStat>").arg(cStat));
        };
        // o trecho inteiro em outro namespace (declarado na raiz dele)
        auto deFora = [](QString xml) {
            xml.remove(QRegularExpression(QStringLiteral(" xmlns=\"[^\"]*\"")));
            return xml.insert(xml.indexOf(QRegularExpression(QStringLiteral("[\\s/>]"))), QStringLiteral(" xmlns=\"urn:x\""));
        };
        // o protocolo sem assinatura ligado ao documento assinado (o do arquivo que a loja guarda)
        auto ligado = [&](const TPartes& p, const QString& doc, int cStat = 100) {
            return NoInvolucro(t, comStatus(Protocolo(t, p, p.chave, DigestDe(doc)), cStat));
        };
        auto cancelamento = [&](const QString& chave, const QString& resposta) {
            return ProcEvento(t, assina(Evento(t, chave, t.cnpj), t.pfxEmitente) + resposta);
        };
        enum TFim { Recusado, AConfirmarFim, Autorizado, Cancelado };
        struct TCaso {
            const char* caso;
            std::function<QString(const TPartes&, const QString& doc)> monta;
            std::function<QString(const QString& chave)> aoLado; // o cancelamento ao lado (vazio: nenhum)
            TFim fim;
            QString motivo;
        };
        const std::vector<TCaso> casos{
            {"um protocolo de outro namespace (100) antes do verdadeiro (302)",
             [&](const TPartes& p, const QString& doc) {
                 return doc + deFora(ligado(p, doc)) + ligado(p, doc, 302);
             },
             {}, Recusado, QStringLiteral("o elemento <%1> do namespace \"urn:x\" não é permitido onde está").arg(t.protocolo)},
            {"o protocolo sem assinatura de outra chave",
             [&](const TPartes& p, const QString& doc) {
                 return doc + NoInvolucro(t, Protocolo(t, p, OutraChave(p.chave), DigestDe(doc)));
             },
             {}, Recusado, QStringLiteral("a resposta da SEFAZ é de outro documento (chave ")},
            {"o protocolo sem assinatura de outra versão assinada",
             [&](const TPartes& p, const QString& doc) {
                 return doc + NoInvolucro(t, Protocolo(t, p, p.chave, QStringLiteral("b3V0cmEgdmVyc2Fv")));
             },
             {}, Recusado, QStringLiteral("outra versão assinada do documento (digVal b3V0cmEgdmVyc2Fv)")},
            {"o protocolo sem assinatura, como a loja o guarda", [&](const TPartes& p, const QString& doc) { return doc + ligado(p, doc); },
             {}, AConfirmarFim, QStringLiteral("Aguardando confirmação da SEFAZ")},
            {"o protocolo sem assinatura mudado à mão para cancelado (101)",
             [&](const TPartes& p, const QString& doc) { return doc + ligado(p, doc, 101); }, {}, AConfirmarFim,
             QStringLiteral("Aguardando confirmação da SEFAZ")},
            {"o protocolo assinado pela autorizadora",
             [&](const TPartes& p, const QString& doc) {
                 return doc + NoInvolucro(t, assina(Protocolo(t, p, p.chave, DigestDe(doc)), autorizadora));
             },
             {}, Autorizado, {}},
            {"o cancelamento ao lado com a resposta assinada pela autorizadora",
             [&](const TPartes& p, const QString& doc) {
                 return doc + NoInvolucro(t, assina(Protocolo(t, p, p.chave, DigestDe(doc)), autorizadora));
             },
             [&](const QString& chave) {
                 return cancelamento(chave, NoInvolucro(t, assina(RespostaEvento(t, chave), autorizadora)));
             },
             Cancelado, {}},
            {"o cancelamento ao lado com uma resposta de outro namespace (135) antes da verdadeira (573)",
             [&](const TPartes& p, const QString& doc) {
                 return doc + NoInvolucro(t, assina(Protocolo(t, p, p.chave, DigestDe(doc)), autorizadora));
             },
             [&](const QString& chave) {
                 return cancelamento(chave, deFora(RespostaEvento(t, chave)) + comStatus(RespostaEvento(t, chave), 573));
             },
             Autorizado, QStringLiteral("foi deixado de lado")},
            {"o cancelamento ao lado com a resposta sem assinatura",
             [&](const TPartes& p, const QString& doc) {
                 return doc + NoInvolucro(t, assina(Protocolo(t, p, p.chave, DigestDe(doc)), autorizadora));
             },
             [&](const QString& chave) { return cancelamento(chave, RespostaEvento(t, chave)); }, AConfirmarFim,
             QStringLiteral("não traz a resposta assinada da SEFAZ")},
        };
        const int aConfirmar = t.tabela == QLatin1String("NF") ? 3 : 1;
        for (const TCaso& c : casos) {
            SCOPED_TRACE(c.caso);
            const TPartes p = Separa(t, t.exemplo(numero));
            ASSERT_EQ(p.chave.size(), 44);
            const QString subpasta = QString::number(numero++);
            if (c.aoLado) Grava(subpasta, p.chave + t.sufixoCancelamento, c.aoLado(p.chave));
            const QString relatorio =
                Importa(t, Grava(subpasta, QStringLiteral("doc.xml"), Monta(t, p, c.monta(p, assina(p.documento, t.pfxEmitente)))));
            EXPECT_TRUE(relatorio.contains(c.motivo)) << relatorio.toStdString();
            if (c.fim == Recusado) {
                EXPECT_TRUE(relatorio.startsWith(QStringLiteral("0 importado(s), 1 recusado(s)"))) << relatorio.toStdString();
                EXPECT_EQ(Linhas(t, p.chave), 0);
                continue;
            }
            EXPECT_TRUE(relatorio.startsWith(QStringLiteral("1 importado(s), 0 recusado(s)"))) << relatorio.toStdString();
            const int esperada = c.fim == AConfirmarFim ? aConfirmar : c.fim == Autorizado ? 2 : 4;
            EXPECT_EQ(Situacao(t, p.chave), esperada) << relatorio.toStdString();
            EXPECT_EQ(AConfirmar(t, p.chave), c.fim == AConfirmarFim ? 1 : 0) << relatorio.toStdString();
            // à espera da consulta, nada está sendo mandado: a lista diz isso, não "Transmitindo"
            if (c.fim == AConfirmarFim) {
                EXPECT_EQ(StatusNaLista(t, p.chave), QStringLiteral("Aguardando confirmação da SEFAZ"));
            }
        }
    }
}

} // namespace

} // namespace importa_assinatura_de_fora_test
