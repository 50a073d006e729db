// Importação do documento próprio (NF-e, CT-e e MDF-e) assinado por outra
// ferramenta (xmlsec1, não o assinador do programa), com certificados de uma
// AC de teste que a máquina põe em "Autoridades extras": quem assinou tem de
// ser o emitente que o próprio documento diz (emit/CNPJ pela raiz, emit/CPF
// inteiro), e esse emitente tem de ser o da chave. Cada recusa diz o motivo e
// não grava nada; os arquivos legítimos entram. E o limite do arquivo é o do
// tamanho dele, seja o que for que o encha.
#include "issuing/cte/model.cte_importa.h"
#include "issuing/mdfe/model.mdf_import.h"
#include "issuing/nfe/model.nf_import.h"
#include "tests/issuing_cte/CTeXmlTeste.h"
#include "tests/issuing_mdfe/MDFTeste.h"
#include "tests/issuing_mdfe/MDFXmlTeste.h"
#include "tests/issuing_nfe/NFXmlTeste.h"
#include "tests/support/AssinaturaReal.h"
#include "tests/support/AssinaturaXmlsec.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/Ferramentas.h"

#include <QRegularExpression>

#include <functional>
#include <vector>

namespace emitente_do_arquivo_proprio_test {

namespace {

const QString CNPJEmpresa = TCertificadosTeste::CNPJEmpresa();  // empresa.pem
const QString CNPJOutra = TCertificadosTeste::CNPJSoSAN();      // sosan.pem
const QString CPFEmitente = TCertificadosTeste::CPFPessoaFisica(); // pf.pem
// A raiz deste CNPJ é a do CPF com zeros à frente (00052998224725 na chave).
const QString CNPJRaizDoCPF = QStringLiteral("00052998000178");
// Este CNPJ é o CPF 001.230.001-22 com zeros à frente.
const QString CNPJDoCPF = QStringLiteral("00000123000122");
const QString CPFDoCNPJ = QStringLiteral("00123000122");

// Um certificado de teste a mais, da mesma AC (e da mesma chave privada) dos
// outros, com o sujeito dado; o PEM na pasta, vazio quando o openssl falhou.
QString CertificadoDaAC(const QString& pasta, const QString& nome, const QString& sujeito, QString& erro)
{
    const QString ac = TCertificadosTeste::Instancia().Pasta;
    const QString chave = ac + QStringLiteral("/folha.key");
    const QString csr = pasta + QLatin1Char('/') + nome + QStringLiteral(".csr");
    const QString pem = pasta + QLatin1Char('/') + nome + QStringLiteral(".pem");
    const QString ext = pasta + QLatin1Char('/') + nome + QStringLiteral(".ext");
    QFile f(ext);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write("[ folha ]\nbasicConstraints = CA:FALSE\nkeyUsage = digitalSignature, nonRepudiation, keyEncipherment\n");
    f.close();
    QByteArray saida;
    if (TCertificadosTeste::Rodar(QStringLiteral("openssl"), {"req", "-new", "-utf8", "-key", chave, "-subj", sujeito,
                                                              "-out", csr},
                                  &saida) != 0 ||
        TCertificadosTeste::Rodar(QStringLiteral("openssl"),
                                  {"x509", "-req", "-in", csr, "-CA", ac + QStringLiteral("/ac.pem"), "-CAkey",
                                   ac + QStringLiteral("/ac.key"), "-set_serial", "0x5E1A" + nome.toUtf8().toHex(),
                                   "-days", "30", "-sha256", "-extfile", ext, "-extensions", "folha", "-out", pem},
                                  &saida) != 0) {
        erro = QString::fromUtf8(saida);
        return {};
    }
    return pem;
}

// O grupo do emitente do documento trocado pelo dado (a chave fica).
QString TrocaEmitente(QString xml, const QString& grupo)
{
    return xml.replace(QRegularExpression(QStringLiteral("<emit><(CNPJ|CPF)>\\d+</\\1>")), QStringLiteral("<emit>") + grupo);
}

QString Grupo(const QString& documento)
{
    return documento.size() == 11 ? QStringLiteral("<CPF>%1</CPF>").arg(documento)
                                  : QStringLiteral("<CNPJ>%1</CNPJ>").arg(documento);
}

// Um tipo de documento: o XML sem assinatura com a chave do emitente dado, e
// a importação que a tela chama, arquivo a arquivo.
struct TTipo {
    const char* Nome;
    QString Do;          // "da NF-e", "do CT-e"...
    QString Documento;   // elemento assinado
    QString Inf;         // elemento com o Id
    QString Tabela;
    QString Evento;      // elemento assinado do evento
    QString Cancelado;   // nome do arquivo do cancelamento ao lado: chave + isto
    std::function<QString(const QString& emitenteDaChave)> Xml;
    std::function<QString(const QString& arquivo, bool& ok)> Importa;
};

std::vector<TTipo> Tipos()
{
    return {
        {"NF-e", QStringLiteral("da NF-e"), QStringLiteral("NFe"), QStringLiteral("infNFe"), QStringLiteral("NF"),
         QStringLiteral("evento"), QStringLiteral("_cancelada.xml"),
         [](const QString& emitente) {
             TArquivoNF a;
             a.emitente = emitente.rightJustified(14, QLatin1Char('0'));
             a.assinada = false;
             return TrocaEmitente(Xml(a), Grupo(emitente));
         },
         [](const QString& arquivo, bool& ok) {
             TRetornoImportNF r;
             ok = NovoNFImportModel()->importaXML(arquivo, r) && r.Sucesso && r.Propria;
             return r.Mensagem;
         }},
        {"CT-e", QStringLiteral("do CT-e"), QStringLiteral("CTe"), QStringLiteral("infCte"), QStringLiteral("CTE"),
         QStringLiteral("eventoCTe"), QStringLiteral("-cte-cancelado.xml"),
         [](const QString& emitente) {
             TCTeXmlTeste x;
             x.Emitente = emitente;
             return SemAssinatura(x.Xml());
         },
         [](const QString& arquivo, bool& ok) {
             TRetornoImportCT r;
             ok = NovoCTImportModel()->ImportaArquivo(arquivo, r) && r.Sucesso;
             return r.Mensagem;
         }},
        {"MDF-e", QStringLiteral("do MDF-e"), QStringLiteral("MDFe"), QStringLiteral("infMDFe"), QStringLiteral("MDFE"),
         QStringLiteral("eventoMDFe"), QStringLiteral("-mdfe-cancelado.xml"),
         [](const QString& emitente) {
             return SemAssinatura(
                 mdfe_xml_teste::XmlDoExemplo({}, [&emitente](mdfe::TMDFe& m) { m.Emit.CNPJCPF = emitente; }));
         },
         [](const QString& arquivo, bool& ok) {
             TRetornoImportMDF r;
             ok = NovoMDFImportModel()->importaArquivo(arquivo, r) && r.Sucesso;
             return r.Mensagem;
         }},
    };
}

class EmitenteDoArquivoProprio : public TesteMDF {
protected:
    void SetUp() override
    {
        TesteMDF::SetUp();
        pasta.PoeSchemasDoPrograma();
        for (int modelo : {55, 65, 57, 67}) Config->LembraNFNumero(modelo, 1);
        Config->SetNFSerie55(1);
        Config->SetNFSerie57(1);
        Config->SetNFSerie67(1);
        // A AC dos certificados de teste, como a máquina a põe em "Autoridades extras".
        Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
    }

    // A empresa do programa: um CNPJ de 14 dígitos ou um CPF de 11.
    void Empresa(const QString& documento)
    {
        Config->SetCNPJ(documento.size() == 14 ? documento : QString());
        Config->SetCPF(documento.size() == 11 ? documento : QString());
    }

    // O texto assinado pelo xmlsec1 sobre o Id de inf, com a chave privada dos
    // certificados de teste e o certificado PEM dado (no fim do documento); o
    // protocolo que vem depois ligado ao documento assinado (chave e digVal).
    QString AssinaComXmlsec(const QString& xml, const QString& documento, const QString& inf, const QString& pem)
    {
        const QString id = QRegularExpression(QLatin1Char('<') + inf + QStringLiteral("[^>]* Id=\"([^\"]+)\"")).match(xml).captured(1);
        const QString fecha = QStringLiteral("</") + documento + QLatin1Char('>');
        const qsizetype fim = xml.indexOf(fecha);
        if (id.isEmpty() || fim < 0) return {};
        const QString modelo =
            QStringLiteral(
                "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"#%1\">"
                "<Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
                "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue/></Reference>"
                "</SignedInfo><SignatureValue/><KeyInfo><X509Data/></KeyInfo></Signature>")
                .arg(id);
        pasta.Grava(QStringLiteral("modelo.xml"), (xml.left(fim) + modelo + xml.mid(fim)).toUtf8());
        const QString saida = pasta.Arquivo(QStringLiteral("assinado.xml"));
        QByteArray log;
        const int rc = TCertificadosTeste::Rodar(
            QStringLiteral("xmlsec1"),
            {QStringLiteral("--sign"), QStringLiteral("--privkey-pem"),
             TCertificadosTeste::Instancia().Pasta + QStringLiteral("/folha.key,") + pem, QStringLiteral("--id-attr:Id"),
             inf, QStringLiteral("--output"), saida, pasta.Arquivo(QStringLiteral("modelo.xml"))},
            &log);
        if (rc != 0) {
            ADD_FAILURE() << "xmlsec1 --sign: " << log.toStdString();
            return {};
        }
        const QString assinado = QString::fromUtf8(pasta.Le(QStringLiteral("assinado.xml")));
        const qsizetype ate = assinado.indexOf(fecha) + fecha.size();
        return assinado.left(ate) + LigaProtocoloAoAssinado(assinado.mid(ate), assinado.left(ate));
    }

    QString GravaXml(const QString& nome, const QString& xml)
    {
        pasta.Grava(nome, xml.toUtf8());
        return pasta.Arquivo(nome);
    }
};

} // namespace

// Para cada tipo: o emitente que o documento diz contra a chave e contra o
// titular do certificado, nos cruzamentos de CNPJ e CPF; os legítimos entram.
TEST_F(EmitenteDoArquivoProprio, AssinanteEChaveSaoDoEmitenteQueODocumentoDiz)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    const auto& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    QString erro;
    const QString pemRaizDoCPF = CertificadoDaAC(pasta.Caminho(), QStringLiteral("cruzada"),
                                                 QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA CRUZADA:") + CNPJRaizDoCPF, erro);
    ASSERT_FALSE(pemRaizDoCPF.isEmpty()) << erro.toStdString();
    const QString pemCPFDoCNPJ = CertificadoDaAC(pasta.Caminho(), QStringLiteral("ecpf"),
                                                 QStringLiteral("/C=BR/O=ICP-Brasil/CN=PESSOA CRUZADA:") + CPFDoCNPJ, erro);
    ASSERT_FALSE(pemCPFDoCNPJ.isEmpty()) << erro.toStdString();
    const QString pemEmpresa = certs.Pasta + QStringLiteral("/empresa.pem");
    const QString pemOutra = certs.Pasta + QStringLiteral("/sosan.pem");
    const QString pemPF = certs.Pasta + QStringLiteral("/pf.pem");

    const QString chaveOutra = QStringLiteral("O emitente %1 não é o da chave de acesso (a chave de acesso é do emitente "
                                              "%2, e o documento diz que o emitente é o CNPJ %3): o arquivo não foi "
                                              "importado.");
    const QString naoEDoEmitente = QStringLiteral("A assinatura %1 não é do emitente (o certificado de quem assinou é "
                                                  "de %2, não do emitente (%3); ");
    for (const TTipo& tipo : Tipos()) {
        // A empresa de cada tipo nos arquivos de teste, e outra empresa da AC.
        const bool nfe = tipo.Tabela == QLatin1String("NF");
        const QString empresa = nfe ? CNPJOutra : CNPJEmpresa;
        const QString outra = nfe ? CNPJEmpresa : CNPJOutra;
        const QString pemDaEmpresa = nfe ? pemOutra : pemEmpresa;
        const QString pemDaOutra = nfe ? pemEmpresa : pemOutra;
        const struct {
            const char* caso;
            QString empresa;         // CNPJ ou CPF da empresa do programa
            QString emitenteDaChave; // posições 7 a 20 da chave
            QString emitente;        // emit/CNPJ ou emit/CPF do documento
            QString pem;             // quem assinou
            QString motivo;          // vazio: entra; senão, o começo da recusa
        } casos[] = {
            {"legítimo, de CNPJ", empresa, empresa, empresa, pemDaEmpresa, {}},
            {"emit da empresa, chave e assinatura de outra", empresa, outra, empresa, pemDaOutra,
             chaveOutra.arg(tipo.Do, outra, empresa)},
            {"certificado de CNPJ assina pelo CPF", CPFEmitente, CPFEmitente, CPFEmitente, pemRaizDoCPF,
             naoEDoEmitente.arg(tipo.Do, CNPJRaizDoCPF, CPFEmitente)},
            {"e-CPF assina pelo CNPJ", CNPJDoCPF, CNPJDoCPF, CNPJDoCPF, pemCPFDoCNPJ,
             naoEDoEmitente.arg(tipo.Do, CPFDoCNPJ, CNPJDoCPF)},
            {"legítimo, de CPF", CPFEmitente, CPFEmitente, CPFEmitente, pemPF, {}},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(tipo.Nome) + ": " + c.caso);
            Empresa(c.empresa);
            const QString assinado =
                AssinaComXmlsec(TrocaEmitente(tipo.Xml(c.emitenteDaChave), Grupo(c.emitente)), tipo.Documento, tipo.Inf, c.pem);
            ASSERT_FALSE(assinado.isEmpty());
            bool entrou = false;
            const QString mensagem = tipo.Importa(GravaXml(QStringLiteral("proprio.xml"), assinado), entrou);
            const int linhas = Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tipo.Tabela));
            if (c.motivo.isEmpty()) {
                EXPECT_TRUE(entrou) << mensagem.toStdString();
                EXPECT_EQ(linhas, 1);
            } else {
                EXPECT_FALSE(entrou);
                EXPECT_TRUE(mensagem.startsWith(c.motivo)) << mensagem.toStdString();
                EXPECT_EQ(linhas, 0);
            }
            banco.Executa(QStringLiteral("DELETE FROM %1").arg(tipo.Tabela));
        }
    }
}

// O cancelamento ao lado do documento próprio de um emitente de CPF: o autor
// do evento tem de ser esse CPF (o do documento), não um CNPJ que tenha os
// mesmos dígitos na chave, assinado por uma empresa dessa raiz. O recusado
// fica de lado com o motivo e o documento entra autorizado.
TEST_F(EmitenteDoArquivoProprio, CancelamentoSoDoEmitenteQueODocumentoDiz)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    const auto& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    QString erro;
    const QString pemRaizDoCPF = CertificadoDaAC(pasta.Caminho(), QStringLiteral("cruzada"),
                                                 QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA CRUZADA:") + CNPJRaizDoCPF, erro);
    ASSERT_FALSE(pemRaizDoCPF.isEmpty()) << erro.toStdString();
    const QString pemPF = certs.Pasta + QStringLiteral("/pf.pem");
    const QString naChave = CPFEmitente.rightJustified(14, QLatin1Char('0'));
    Empresa(CPFEmitente);
    for (const TTipo& tipo : Tipos()) {
        // as respostas da SEFAZ assinadas pela autorizadora: o documento entra
        // autorizado, e o cancelamento aceito o faz cancelado
        const QString documento =
            ComRespostasAssinadas(AssinaComXmlsec(tipo.Xml(CPFEmitente), tipo.Documento, tipo.Inf, pemPF));
        ASSERT_FALSE(documento.isEmpty());
        const QString chave =
            QRegularExpression(QLatin1Char('<') + tipo.Inf + QStringLiteral("[^>]* Id=\"[A-Za-z]*(\\d{44})\"")).match(documento).captured(1);
        ASSERT_EQ(chave.size(), 44);
        TEventoProcessadoTeste e;
        e.Sufixo = tipo.Documento;
        e.Chave = chave;
        const QString evento = SemAssinatura(e.Xml());
        ASSERT_TRUE(evento.contains(QStringLiteral("<CNPJ>%1</CNPJ>").arg(naChave)));
        const struct {
            const char* caso;
            QString autor;
            QString pem;
            QString motivo; // vazio: entra cancelado
        } casos[] = {
            {"CNPJ da raiz do CPF assina como autor", QStringLiteral("<CNPJ>%1</CNPJ>").arg(naChave), pemRaizDoCPF,
             QStringLiteral("o evento não é do emitente (o autor do evento é o CNPJ %1, e o emitente do documento é "
                            "o CPF %2)")
                 .arg(naChave, CPFEmitente)},
            {"o próprio CPF", QStringLiteral("<CPF>%1</CPF>").arg(CPFEmitente), pemPF, {}},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(tipo.Nome) + ": " + c.caso);
            const QString cancelamento = ComRespostasAssinadas(AssinaComXmlsec(
                QString(evento).replace(QStringLiteral("<CNPJ>%1</CNPJ>").arg(naChave), c.autor), tipo.Evento,
                QStringLiteral("infEvento"), c.pem));
            ASSERT_FALSE(cancelamento.isEmpty());
            GravaXml(chave + tipo.Cancelado, cancelamento);
            bool entrou = false;
            const QString mensagem = tipo.Importa(GravaXml(chave + QStringLiteral(".xml"), documento), entrou);
            EXPECT_TRUE(entrou) << mensagem.toStdString();
            const int cancelados =
                Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE XML_CANCELADO IS NOT NULL").arg(tipo.Tabela));
            if (c.motivo.isEmpty()) {
                EXPECT_EQ(cancelados, 1);
            } else {
                EXPECT_EQ(cancelados, 0);
                EXPECT_TRUE(mensagem.contains(c.motivo)) << mensagem.toStdString();
            }
            banco.Executa(QStringLiteral("DELETE FROM %1").arg(tipo.Tabela));
        }
    }
}

// O documento próprio legítimo, enchido até passar do limite do leitor com um
// comentário grande ou com dois menores: os dois recusados pelo tamanho do
// arquivo, nada gravado.
TEST_F(EmitenteDoArquivoProprio, LimiteEODoTamanhoDoArquivo)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    const QString pemEmpresa = TCertificadosTeste::Instancia().Pasta + QStringLiteral("/empresa.pem");
    Empresa(CNPJEmpresa);
    const TTipo mdfe = Tipos().back();
    const QString assinado = AssinaComXmlsec(mdfe.Xml(CNPJEmpresa), mdfe.Documento, mdfe.Inf, pemEmpresa);
    ASSERT_FALSE(assinado.isEmpty());
    constexpr qsizetype tamanho = 10200000;
    const qsizetype sobra = tamanho - assinado.toUtf8().size() - 14; // as marcas de dois comentários
    const struct {
        const char* caso;
        QString texto;
    } casos[] = {
        {"um comentário grande",
         assinado + QStringLiteral("<!--") + QString(sobra + 7, QLatin1Char('x')) + QStringLiteral("-->")},
        {"dois comentários menores", assinado + QStringLiteral("<!--") + QString(sobra / 2, QLatin1Char('x')) +
                                         QStringLiteral("--><!--") + QString(sobra - sobra / 2, QLatin1Char('x')) +
                                         QStringLiteral("-->")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_EQ(c.texto.toUtf8().size(), tamanho);
        bool entrou = false;
        const QString mensagem = mdfe.Importa(GravaXml(QStringLiteral("grande.xml"), c.texto), entrou);
        EXPECT_FALSE(entrou);
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("O arquivo não foi importado: o arquivo tem 10200000 bytes e passa "
                                                       "do limite do leitor de XML para um documento (10000000 bytes")))
            << mensagem.toStdString();
        EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);
    }
    // O mesmo arquivo sem enchimento entra.
    bool entrou = false;
    const QString mensagem = mdfe.Importa(GravaXml(QStringLiteral("normal.xml"), assinado), entrou);
    EXPECT_TRUE(entrou) << mensagem.toStdString();
}

} // namespace emitente_do_arquivo_proprio_test
