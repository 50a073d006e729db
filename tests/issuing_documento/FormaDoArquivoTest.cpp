// A importação do documento e do cancelamento próprios (NF-e, NFC-e, CT-e,
// CT-e OS e MDF-e) pela tela, com arquivos assinados pelo xmlsec1: o arquivo
// inteiro segue o schema oficial da forma em que chega antes de qualquer
// leitura. Uma raiz que não é de nenhuma forma do tipo (com o documento
// verdadeiro assinado solto abaixo dela e um invólucro forjado ao lado), uma
// versão de leiaute sem schema no programa e um elemento que o schema não
// permite ficam de fora com o motivo e sem linha gravada; o verdadeiro entra
// também em UTF-16 e com prefixo no namespace certo.
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/mdfe/controller.mdf.h"
#include "issuing/nfe/controller.nf.h"
#include "tests/issuing_cte/CTeXmlTeste.h"
#include "tests/issuing_mdfe/MDFXmlTeste.h"
#include "tests/issuing_nfe/NFXmlTeste.h"
#include "tests/support/AssinaturaReal.h"
#include "tests/support/AssinaturaXmlsec.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/Ferramentas.h"
#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>

#include <functional>

#include <gtest/gtest.h>

namespace importa_forma_do_arquivo_test {

namespace {

// Um tipo de documento: os nomes no arquivo, o emitente e o certificado dele,
// o arquivo processado de exemplo com o número pedido, o trecho trocado na
// versão forjada, o invólucro de outro tipo e a importação pela tela.
struct TTipo {
    // Goes to SCOPED_TRACE, so a failed check inside the loops tells which document type was
    // running.
    const char* nome;
    // Element names go here without angle brackets, because the helpers put them into patterns and
    // closing tags. The table name goes straight into the SQL of Linhas and Situacao.
    QString involucro, documento, inf, tabela, cnpj, pfx;
    // The first fragment must occur literally in the sample. It is what gets replaced to make the
    // forged copy, and what Linhas looks for in the stored XML. If the sample changes, the
    // replacement silently does nothing and the forged copy equals the real one.
    QString verdadeiro, forjado;
    QString outroInvolucro; // o invólucro de outro tipo, no namespace deste ("<cteProc xmlns=...>")
    // The suffix is joined to the access key to name the cancellation file. The key tag does more
    // than name an element: without its first two letters it also gives the protocol element and
    // the namespace, so "chCTe" leads to "protCTe" and to ".../cte".
    QString sufixoCancelamento, procEvento, evento, retEvento, tagChave, versaoEvento, detEvento;
    std::function<QString(int numero)> processado;
    std::function<void()> importa;
};

// Takes the text from the first opening tag to the last closing tag of that name, because the
// match is greedy and crosses line breaks. The space or ">" required after the name keeps "CTe"
// from matching "<CTeOS". Without a match the result is empty.
QString Entre(const QString& xml, const QString& elemento)
{
    return QRegularExpression(QStringLiteral("<%1[ >].*</%1>").arg(elemento), QRegularExpression::DotMatchesEverythingOption)
        .match(xml)
        .captured(0);
}

// Strips the outer tag and keeps what is inside. With "<a><b/></a>" the content starts at 3 and
// the last "</" is at 7, so the result is the four characters "<b/>". On a signed document this
// leaves the signed element and its Signature without their parent.
QString Miolo(const QString& elemento)
{
    const qsizetype ini = elemento.indexOf(QLatin1Char('>')) + 1;
    return elemento.mid(ini, elemento.lastIndexOf(QStringLiteral("</")) - ini);
}

// O arquivo de exemplo separado: a abertura do invólucro, o documento sem
// assinatura e o protocolo.
struct TPartes {
    // The pieces are kept apart so that a case can change one and leave the others as they were.
    // The document is held unsigned, so each test signs it after making its changes.
    QString abertura, documento, protocolo, chave;
};

// Takes a sample apart so that Processado can put it together again. Nothing here fails on a
// missing piece: it just comes back empty, which is why the tests check the size of the key before
// going on.
TPartes Separa(const TTipo& t, const QString& xml)
{
    TPartes p;
    p.abertura = QRegularExpression(QStringLiteral("<%1[^>]*>").arg(t.involucro)).match(xml).captured(0);
    p.documento = SemAssinatura(Entre(xml, t.documento));
    p.protocolo = Entre(xml, QStringLiteral("prot") + t.tagChave.mid(2)); // protNFe, protCTe, protMDFe
    // The key is read from the Id attribute of the document alone: letters followed by exactly 44
    // digits and the closing quote. The Id of a protocol can't be picked up, since the search runs
    // on the document already cut out.
    p.chave = QRegularExpression(QStringLiteral("Id=\"[A-Za-z]+(\\d{44})\"")).match(p.documento).captured(1);
    return p;
}

// The document comes as its own argument, and the one inside the parts is not used. That lets a
// caller wrap a signed, forged or altered document in the original opening tag and protocol.
QString Processado(const TTipo& t, const TPartes& p, const QString& documento)
{
    return p.abertura + documento + p.protocolo + QStringLiteral("</%1>").arg(t.involucro);
}

// O namespace do tipo, o mesmo do documento de exemplo.
QString Ns(const TTipo& t)
{
    // For "chMDFe" the last segment becomes "mdfe". The CT-e OS shares the key tag of the CT-e and
    // so gets the same namespace.
    return QStringLiteral("http://www.portalfiscal.inf.br/") + t.tagChave.mid(2).toLower();
}

// Other code depends on this exact text: the UTF-16 conversion replaces its encoding attribute,
// and the cancellation test cuts it off by its length.
const QString Declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// O CT-e OS de exemplo com o número pedido (a chave com o dígito certo).
QString CTeOS(int numero)
{
    // If the model can't be opened, the result is empty. Separa then finds no key, and the
    // 44-digit check in the tests stops the run.
    QFile modelo(PastaFontes() + QStringLiteral("/tests/fiscal_cte/dados/cteos-400.xml"));
    if (!modelo.open(QIODevice::ReadOnly)) return QString();
    const QString antiga = QStringLiteral("35240312345678000195670010000001231123456789");
    // The number fills positions 25 to 33 of the key. The first 25 digits and the nine from
    // position 34 are kept, and the old check digit is dropped. For 500 the middle part is
    // "000000500", which makes 25 + 9 + 9 = 43 digits before the check digit is computed.
    const QString chave = TCTeXmlTeste::ComDV(antiga.left(25) + QString::number(numero).rightJustified(9, QLatin1Char('0')) +
                                              antiga.mid(34, 9));
    QString os = QString::fromUtf8(modelo.readAll()).trimmed();
    // The key, the number field and the check digit field have to change together, or the document
    // would contradict its own key. The last two are replaced only if the model holds exactly
    // these texts.
    os.replace(antiga, chave)
        .replace(QStringLiteral("<nCT>123</nCT>"), QStringLiteral("<nCT>%1</nCT>").arg(numero))
        .replace(QStringLiteral("<cDV>9</cDV>"), QStringLiteral("<cDV>%1</cDV>").arg(chave.right(1)));
    // The arg call belongs only to the last literal, the protocol, so a percent sign in the
    // document text is never taken for a placeholder.
    const QString xml = QStringLiteral("<cteOSProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">") + os +
                        QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chCTe>%1"
                                       "</chCTe><dhRecbto>2024-03-10T14:06:00-03:00</dhRecbto><nProt>135240000000001"
                                       "</nProt><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>"
                                       "</infProt></protCTe></cteOSProc>")
                                .arg(chave);
    return AssinaDeVerdade(xml, QStringLiteral("CTeOS"), QStringLiteral("infCte"));
}

// O evento de cancelamento sem assinatura e a resposta da SEFAZ, como o
// processado que a SEFAZ devolve.
QString Evento(const TTipo& t, const QString& chave, const QString& ns)
{
    // The NFC-e has the same key tag as the NF-e, so it takes this branch too. The choice decides
    // the width of the sequence in the Id and whether verEvento is present.
    const bool nfe = t.tagChave == QLatin1String("chNFe");
    // The Id joins "ID", the event type 110111, the key and the sequence number. The sequence has
    // two digits for NF-e and NFC-e and three for the others, which gives 54 or 55 characters. The
    // values go in with a single arg call, so text brought in by one of them is not expanded
    // again.
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\"><infEvento Id=\"ID110111%4%5\"><cOrgao>35</cOrgao>"
                          "<tpAmb>2</tpAmb><CNPJ>%6</CNPJ><%7>%4</%7><dhEvento>2026-03-11T10:00:00-03:00</dhEvento>"
                          "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>%8%9</infEvento></%1>")
        .arg(t.evento, ns, t.versaoEvento, chave, nfe ? QStringLiteral("01") : QStringLiteral("001"), t.cnpj, t.tagChave,
             nfe ? QStringLiteral("<verEvento>1.00</verEvento>") : QString(), t.detEvento);
}

// Only the outer wrapper takes the version passed in. The event and the answer keep the version of
// the type, so a case that asks for "9.00" differs from the official form in that one attribute.
QString ProcEvento(const TTipo& t, const QString& chave, const QString& ns, const QString& versao)
{
    // The answer leaves here unsigned. The test passes the whole file through
    // ComRespostasAssinadas afterwards.
    const QString resposta =
        QStringLiteral("<%1 versao=\"%2\"><infEvento Id=\"ID935260000000777\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>135</cStat>"
                       "<xMotivo>Evento registrado e vinculado ao documento</xMotivo><%3>%4</%3>"
                       "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                       "<dhRegEvento>2026-03-11T10:00:05-03:00</dhRegEvento><nProt>935260000000777</nProt>"
                       "</infEvento></%1>")
            .arg(t.retEvento, t.versaoEvento, t.tagChave, chave);
    QString erro;
    const QString evento = AssinaComXmlsec(Evento(t, chave, ns), t.pfx, false, &erro);
    // This has to be an EXPECT: the ASSERT macros return without a value and would not compile in
    // a function that returns a QString. An empty event is caught here with the signer's message.
    EXPECT_FALSE(evento.isEmpty()) << erro.toStdString();
    return Declaracao + QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\">").arg(t.procEvento, ns, versao) + evento +
           resposta + QStringLiteral("</%1>").arg(t.procEvento);
}

// Tipos supplies the data, Grava writes a file, Importa runs the import on it and returns the
// report, and Linhas and Situacao then look at what reached the database. Googletest builds a new
// fixture for each test, so rows and settings don't pass from one test to the next.
class FormaDoArquivo : public TesteComDialogos {
protected:
    TBancoTeste banco{true};

    // The base setup comes first, and IniciaConfig must run before the setters because they go
    // through Config. The issuer's CNPJ is not set here: it depends on the type, and Importa sets
    // it.
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        pasta.PoeSchemasDoPrograma();
        IniciaConfig();
        Config->SetUsuarioID(1);
        Config->SetUF(QStringLiteral("SP"));
        Config->SetRegime(3);
        for (int modelo : {55, 57, 58}) Config->LembraNFNumero(modelo, 1);
        Config->SetNFSerie55(1);
        Config->SetNFSerie57(1);
        Config->SetNFSerie58(1);
        // The authority file comes from the same test certificate set that supplies the keys used
        // to sign the samples.
        Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
    }
    // Undoes the setup in reverse order. Config is released here, while the database member still
    // exists, since members are destroyed only after TearDown.
    void TearDown() override
    {
        Config.reset();
        TesteComDialogos::TearDown();
    }

    // The entries are filled by position, so their order must follow the fields of TTipo. Most of
    // the fields are QStrings, and two of them swapped would still compile. The loops bind each
    // entry by reference and their lambdas capture it, which holds because the returned vector
    // lives until the loop ends.
    static std::vector<TTipo> Tipos()
    {
        const TCertificadosTeste& c = TCertificadosTeste::Instancia();
        const QString nsNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
        const QString nsCTe = QStringLiteral("http://www.portalfiscal.inf.br/cte");
        // The NF-e event carries its fields directly under detEvento, with a versao attribute. The
        // CT-e and MDF-e events below use versaoEvento and an extra element around the same
        // fields.
        const QString detNFe = QStringLiteral("<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
                                              "<nProt>135260000012345</nProt><xJust>Erro na digitacao do documento</xJust>"
                                              "</detEvento>");
        const QString detCTe = QStringLiteral("<detEvento versaoEvento=\"4.00\"><evCancCTe><descEvento>Cancelamento"
                                              "</descEvento><nProt>135260000000123</nProt><xJust>Erro na digitacao do "
                                              "documento</xJust></evCancCTe></detEvento>");
        const QString detMDFe = QStringLiteral("<detEvento versaoEvento=\"3.00\"><evCancMDFe><descEvento>Cancelamento"
                                               "</descEvento><nProt>935260000000001</nProt><xJust>Erro na digitacao do "
                                               "documento</xJust></evCancMDFe></detEvento>");
        // Returns a generator for one model. The model is captured by value because the inner
        // function outlives this call, stored in the type.
        auto nf = [](int modelo) {
            return [modelo](int numero) {
                TArquivoNF a;
                a.modelo = modelo;
                a.numero = numero;
                return Xml(a);
            };
        };
        auto ct = [](int numero) {
            TCTeXmlTeste x;
            x.Numero = numero;
            return x.Xml();
        };
        auto md = [](int numero) {
            return mdfe_xml_teste::XmlDoExemplo({}, [numero](mdfe::TMDFe& m) { m.ide.nMDF = numero; });
        };
        const QString nsMDFe = QStringLiteral("http://www.portalfiscal.inf.br/mdfe");
        // Builds the opening tag of a foreign wrapper but in the namespace of the type under test,
        // so the root's name is what gives it away, not its namespace.
        auto involucro = [](const char* nome, const QString& ns) {
            return QStringLiteral("<%1 xmlns=\"%2\" versao=\"4.00\">").arg(QLatin1String(nome), ns);
        };
        const TTipo nfe{"NF-e", QStringLiteral("nfeProc"), QStringLiteral("NFe"), QStringLiteral("infNFe"),
                        QStringLiteral("NF"), CnpjEmpresa, c.PFXSoSAN, QStringLiteral("<vNF>16.18</vNF>"),
                        QStringLiteral("<vNF>98765.43</vNF>"), involucro("cteProc", nsNFe), QStringLiteral("_cancelada.xml"),
                        QStringLiteral("procEventoNFe"), QStringLiteral("evento"), QStringLiteral("retEvento"),
                        QStringLiteral("chNFe"), QStringLiteral("1.00"), detNFe, nf(55),
                        [] { NovoNFController()->ImportaXML(55); }};
        // The NFC-e shares tags, table, issuer and event texts with the NF-e. Only the label, the
        // model generated and the model imported change, so an edit to the NF-e entry reaches
        // both.
        TTipo nfce = nfe;
        nfce.nome = "NFC-e";
        nfce.processado = nf(65);
        nfce.importa = [] { NovoNFController()->ImportaXML(65); };
        const TTipo cte{"CT-e", QStringLiteral("cteProc"), QStringLiteral("CTe"), QStringLiteral("infCte"),
                        QStringLiteral("CTE"), QStringLiteral("12345678000195"), c.PFXEmpresa,
                        QStringLiteral("<vTPrest>1500.00</vTPrest>"), QStringLiteral("<vTPrest>98765.43</vTPrest>"),
                        involucro("nfeProc", nsCTe), QStringLiteral("-cte-cancelado.xml"), QStringLiteral("procEventoCTe"),
                        QStringLiteral("eventoCTe"), QStringLiteral("retEventoCTe"), QStringLiteral("chCTe"),
                        QStringLiteral("4.00"), detCTe, ct, [] { NovoCTController()->ImportaXML(57); }};
        TTipo cteos = cte;
        cteos.nome = "CT-e OS";
        cteos.involucro = QStringLiteral("cteOSProc");
        cteos.documento = QStringLiteral("CTeOS");
        // Only the opening tag is used here, and the forged version puts a 9 in front of whatever
        // amount follows: 100.00 would become 9100.00. As a search text in Linhas it shows that
        // the field is in the stored XML, not which amount it has.
        cteos.verdadeiro = QStringLiteral("<vTPrest>");
        cteos.forjado = QStringLiteral("<vTPrest>9");
        cteos.processado = CTeOS;
        cteos.importa = [] { NovoCTController()->ImportaXML(67); };
        const TTipo mdfe{"MDF-e", QStringLiteral("mdfeProc"), QStringLiteral("MDFe"), QStringLiteral("infMDFe"),
                         QStringLiteral("MDFE"), QStringLiteral("12345678000195"), c.PFXEmpresa,
                         QStringLiteral("SEGURADORA EXEMPLO"), QStringLiteral("SEGURADORA FORJADA"),
                         involucro("cteProc", nsMDFe),
                         QStringLiteral("-mdfe-cancelado.xml"), QStringLiteral("procEventoMDFe"),
                         QStringLiteral("eventoMDFe"), QStringLiteral("retEventoMDFe"), QStringLiteral("chMDFe"),
                         QStringLiteral("3.00"), detMDFe, md, [] { NovoMDFController()->ImportaXMLs(); }};
        return {nfe, nfce, cte, cteos, mdfe};
    }

    // The answers to the file dialog and the confirmation are queued before the import starts,
    // because it asks for them while running. The messages must be read before the second
    // clearing, which keeps them out of the next case. The report starts with the counts, and the
    // tests rely on that.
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

    // Each case writes to its own subfolder, so a cancellation left by one case is not beside the
    // document of another.
    QString Grava(const QString& subpasta, const QString& nome, const QByteArray& bytes)
    {
        QDir().mkpath(pasta.Arquivo(subpasta));
        const QString arquivo = pasta.Arquivo(subpasta + QLatin1Char('/') + nome);
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
        return arquivo;
    }

    // Without a fragment it counts rows by key alone. With one, the stored XML must also contain
    // it; in Firebird, CONTAINING ignores upper and lower case.
    int Linhas(const TTipo& t, const QString& chave, const QString& trecho = QString())
    {
        return int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CHAVE = '%2'%3")
                                     .arg(t.tabela, chave,
                                          trecho.isEmpty() ? QString()
                                                           : QStringLiteral(" AND XML CONTAINING '%1'").arg(trecho))));
    }
    // A document with no row gives 0, which differs from the situations the tests expect (1 to 4),
    // so a missing row can't pass for an imported one.
    int Situacao(const TTipo& t, const QString& chave)
    {
        return int(banco.Inteiro(
            QStringLiteral("SELECT COALESCE(MAX(SITUACAO), 0) FROM %1 WHERE CHAVE = '%2'").arg(t.tabela, chave)));
    }
};

// Cada arquivo fora da forma oficial fica de fora com o motivo, que diz o
// que foi achado, sem linha gravada do documento verdadeiro nem do forjado.
TEST_F(FormaDoArquivo, ForaDaFormaOficialNadaEntra)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    // Each case takes the next number, so five types with four cases use 500 to 519 and no two
    // share a key.
    int numero = 500;
    for (const TTipo& t : Tipos()) {
        SCOPED_TRACE(t.nome);
        QString erro;
        auto assina = [&](const QString& documento) {
            const QString r = AssinaComXmlsec(documento, t.pfx, false, &erro);
            EXPECT_FALSE(r.isEmpty()) << erro.toStdString();
            return r;
        };
        // Adding 4000 gives a document with a key of its own, for instance 4500 beside 500. The
        // case that uses it can then check that neither key reached the table.
        const TPartes outro = Separa(t, t.processado(numero + 4000));
        // Works on a copy, since the parts are shared by the case. The forged document has no
        // signature, because Separa removed it, but it is wrapped with a genuine protocol.
        auto forjado = [&t](const TPartes& p) { return QString(p.documento).replace(t.verdadeiro, t.forjado); };
        const struct {
            const char* caso;
            std::function<QString(const TPartes&)> monta;
            QString motivo;
            QString outraChave; // a chave do forjado, quando é outra
        } casos[] = {
            {"raiz desconhecida: o assinado solto abaixo dela e um invólucro forjado com a mesma chave",
             [&](const TPartes& p) {
                 // Miolo removes the document element, so the signed element and its Signature sit
                 // directly under the unknown root. A reader that searched the whole tree could
                 // find the valid signature there and take its data from the forged wrapper beside
                 // it.
                 return Declaracao + QStringLiteral("<loteDocumentos xmlns=\"%1\">").arg(Ns(t)) + Miolo(assina(p.documento)) +
                        Processado(t, p, forjado(p)) + QStringLiteral("</loteDocumentos>");
             },
             QStringLiteral("o arquivo começa por <loteDocumentos>, que não é uma forma de "),
             {}},
            {"invólucro de outro tipo: o assinado solto abaixo dele e um forjado de outro número",
             [&](const TPartes& p) {
                 // The closing tag is taken from the opening one: "<cteProc xmlns=..." gives
                 // "cteProc".
                 const QString fecha = QStringLiteral("</%1>").arg(
                     QRegularExpression(QStringLiteral("^<(\\w+)")).match(t.outroInvolucro).captured(1));
                 return Declaracao + t.outroInvolucro + Miolo(assina(p.documento)) + Processado(t, outro, forjado(outro)) +
                        fecha;
             },
             QStringLiteral("o arquivo começa por <%1>, que não é uma forma de ")
                 .arg(QRegularExpression(QStringLiteral("^<(\\w+)")).match(t.outroInvolucro).captured(1)),
             outro.chave},
            {"versão de leiaute de que o programa não traz o schema",
             [&](const TPartes& p) {
                 // Only the wrapper's version changes. The document and the protocol keep theirs,
                 // so the signature stays intact and the refusal must come from the layout
                 // version.
                 QString abertura = p.abertura;
                 abertura.replace(QRegularExpression(QStringLiteral("versao=\"[^\"]*\"")), QStringLiteral("versao=\"2.00\""));
                 return Declaracao + abertura + assina(p.documento) + p.protocolo + QStringLiteral("</%1>").arg(t.involucro);
             },
             QStringLiteral("<%1> é da versão 2.00 do leiaute, de que o programa não traz o schema").arg(t.involucro),
             {}},
            {"um elemento que o schema não permite ao lado do protocolo",
             [&](const TPartes& p) {
                 // The extra element goes in after signing and outside the document, so the
                 // signature does not break. Only the check of the whole file against the schema
                 // can object to it.
                 return Declaracao + Processado(t, p, assina(p.documento) + QStringLiteral("<obs>forjado</obs>"));
             },
             QStringLiteral("o arquivo não segue o schema oficial de <%1> versão ").arg(t.involucro),
             {}},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.caso);
            const TPartes p = Separa(t, t.processado(numero));
            // An empty key would make the row counts below zero for the wrong reason, and the case
            // would pass without testing anything.
            ASSERT_EQ(p.chave.size(), 44);
            const QString relatorio =
                Importa(t, Grava(QString::number(numero++), QStringLiteral("doc.xml"), c.monta(p).toUtf8()));
            EXPECT_TRUE(relatorio.startsWith(QStringLiteral("0 importado(s), 1 recusado(s)"))) << relatorio.toStdString();
            EXPECT_TRUE(relatorio.contains(c.motivo)) << relatorio.toStdString();
            EXPECT_EQ(Linhas(t, p.chave), 0);
            if (!c.outraChave.isEmpty()) {
                EXPECT_EQ(Linhas(t, c.outraChave), 0);
            }
        }
    }
}

// O arquivo verdadeiro entra do jeito que chega: em UTF-8, em UTF-16 (com a
// marca de ordem de bytes ou sem ela) e com o documento num prefixo do
// namespace certo, em todos os tipos.
TEST_F(FormaDoArquivo, VerdadeiroEntraEmUTF16EComPrefixo)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    int numero = 600;
    for (const TTipo& t : Tipos()) {
        SCOPED_TRACE(t.nome);
        QString erro;
        auto assina = [&](const QString& documento) {
            const QString r = AssinaComXmlsec(documento, t.pfx, false, &erro);
            EXPECT_FALSE(r.isEmpty()) << erro.toStdString();
            return r;
        };
        // The declaration must name the encoding the bytes really have, so its text is changed
        // before encoding. The text comes by value and the caller's string stays as it was.
        auto utf16 = [](QString texto, QStringConverter::Encoding codificacao, bool marca) {
            texto.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
            QStringEncoder codificador(codificacao, marca ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
            return QByteArray(codificador.encode(texto));
        };
        const struct {
            const char* caso;
            std::function<QByteArray(const TPartes&)> monta;
        } casos[] = {
            {"UTF-8", [&](const TPartes& p) { return (Declaracao + Processado(t, p, assina(p.documento))).toUtf8(); }},
            {"UTF-16 com a marca de ordem de bytes",
             [&](const TPartes& p) {
                 // Little-endian with the mark: the file starts with the bytes FF FE.
                 return utf16(Declaracao + Processado(t, p, assina(p.documento)), QStringConverter::Utf16LE, true);
             }},
            {"UTF-16 sem a marca, bytes do mais alto primeiro",
             [&](const TPartes& p) {
                 // With no mark, the reader has only the bytes themselves to go by: the file
                 // starts with 00 3C, which is "<" in big-endian order.
                 return utf16(Declaracao + Processado(t, p, assina(p.documento)), QStringConverter::Utf16BE, false);
             }},
            {"o elemento assinado com prefixo no namespace do tipo",
             [&](const TPartes& p) {
                 QString doc = p.documento;
                 const QString ns =
                     QRegularExpression(QStringLiteral("xmlns=\"([^\"]+)\"")).match(doc).captured(1);
                 // Only the signed element gets the prefix; its children stay in the default
                 // namespace, which is the same one. The captured space or ">" is put back by \1,
                 // so attributes survive, and a longer name such as infNFeSupl is not touched.
                 // This must happen before signing.
                 doc.replace(QRegularExpression(QStringLiteral("<%1([ >])").arg(t.inf)),
                             QStringLiteral("<d:%1 xmlns:d=\"%2\"\\1").arg(t.inf, ns));
                 doc.replace(QStringLiteral("</%1>").arg(t.inf), QStringLiteral("</d:%1>").arg(t.inf));
                 // o texto canônico muda com o prefixo: o protocolo leva o digest dele
                 const QString assinado = assina(doc);
                 TPartes ligado = p;
                 ligado.protocolo = LigaProtocoloAoAssinado(p.protocolo, assinado);
                 return (Declaracao + Processado(t, ligado, assinado)).toUtf8();
             }},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.caso);
            const TPartes p = Separa(t, t.processado(numero));
            ASSERT_EQ(p.chave.size(), 44);
            const QString relatorio = Importa(t, Grava(QString::number(numero++), QStringLiteral("doc.xml"), c.monta(p)));
            EXPECT_TRUE(relatorio.startsWith(QStringLiteral("1 importado(s), 0 recusado(s)"))) << relatorio.toStdString();
            // Finding the fragment in the stored XML shows that the content was decoded properly,
            // not just that a row was written.
            EXPECT_EQ(Linhas(t, p.chave, t.verdadeiro), 1) << relatorio.toStdString();
        }
    }
}

// O arquivo é lido na codificação que a declaração dele diz: o verdadeiro em
// ISO-8859-1, Windows-1252, ISO-8859-15 (ou outra que o leitor conheça), com
// acentos no que foi assinado, entra com os acentos certos; o mesmo arquivo
// sem a declaração, ou dizendo UTF-8, é recusado pela codificação, não por um
// campo.
TEST_F(FormaDoArquivo, LidoNaCodificacaoDeclarada)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    const QString nome = QStringLiteral("AÇÃO COMÉRCIO DE PEÇAS LTDA");
    int numero = 650;
    for (const TTipo& t : Tipos()) {
        SCOPED_TRACE(t.nome);
        const struct {
            const char* caso;
            QString declaracao;
            QString motivo; // vazio: entra
        } casos[] = {
            {"ISO-8859-1", QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"), {}},
            {"Windows-1252 com aspas simples", QStringLiteral("<?xml version='1.0' encoding='windows-1252'?>"), {}},
            {"ISO-8859-15", QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>"), {}},
            {"ISO-8859-9 (outra que o leitor conhece)", QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-9\"?>"),
             {}},
            {"sem declaração", {}, QStringLiteral("não está em UTF-8 e a declaração <?xml ...?> do começo dele não diz")},
            {"declarado UTF-8", Declaracao, QStringLiteral("diz estar em UTF-8, mas tem bytes que não são UTF-8")},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.caso);
            const TPartes p = Separa(t, t.processado(numero));
            ASSERT_EQ(p.chave.size(), 44);
            // o nome do emitente, o primeiro <xNome> do documento
            QString doc = p.documento;
            const QRegularExpressionMatch primeiro = QRegularExpression(QStringLiteral("<xNome>[^<]*</xNome>")).match(doc);
            ASSERT_TRUE(primeiro.hasMatch());
            // Replaces by position, so only the first name changes and later xNome elements keep
            // their text. The document is signed after this, so the signature covers the accents.
            doc.replace(primeiro.capturedStart(), primeiro.capturedLength(), QStringLiteral("<xNome>%1</xNome>").arg(nome));
            QString erro;
            QString assinado = AssinaComXmlsec(doc, t.pfx, false, &erro);
            ASSERT_FALSE(assinado.isEmpty()) << erro.toStdString();
            // o assinador escreve os acentos como referências (&#xC7;): o
            // arquivo os traz como caracteres, o mesmo texto para o XML
            static const QRegularExpression referencia(QStringLiteral("&#x([0-9A-Fa-f]{2,4});|&#([0-9]{3,5});"));
            // The search resumes one character after the start of each match, so a reference left
            // in place is not found again and the loop ends. "&#xC7;" is read as hexadecimal, 199,
            // and becomes "Ç"; the decimal form "&#199;" gives the same.
            for (qsizetype de = 0;;) {
                const QRegularExpressionMatch m = referencia.match(assinado, de);
                if (!m.hasMatch()) break;
                const uint codigo = m.captured(1).isEmpty() ? m.captured(2).toUInt() : m.captured(1).toUInt(nullptr, 16);
                de = m.capturedStart() + 1;
                // References below 0x80 stay as they are: turning "&#x26;" into a bare "&" would
                // break the XML.
                if (codigo >= 0x80) assinado.replace(m.capturedStart(), m.capturedLength(), QChar(char16_t(codigo)));
            }
            TPartes ligado = p;
            // The new name changes the digest of the signed element, so the sample's protocol has
            // to be tied to it again, or it would speak of another text.
            ligado.protocolo = LigaProtocoloAoAssinado(p.protocolo, assinado);
            // One conversion serves the four declared encodings, because Ç, Ã and É have the same
            // byte in each of them. A name with a character such as "€" would not work here.
            const QByteArray bytes = (c.declaracao + Processado(t, ligado, assinado)).toLatin1();
            // "ÇÃ" must be C7 C3; in UTF-8 it would be C7's two bytes C3 87 followed by C3 83. The
            // pair is also invalid as UTF-8, since C7 needs a following byte from 80 to BF. That
            // is what makes the last two cases fail on encoding.
            ASSERT_TRUE(bytes.contains("\xC7\xC3O")); // os acentos num byte só
            const QString relatorio = Importa(t, Grava(QString::number(numero++), QStringLiteral("doc.xml"), bytes));
            if (c.motivo.isEmpty()) {
                EXPECT_TRUE(relatorio.startsWith(QStringLiteral("1 importado(s), 0 recusado(s)"))) << relatorio.toStdString();
                EXPECT_EQ(Linhas(t, p.chave, nome), 1) << relatorio.toStdString();
            } else {
                EXPECT_TRUE(relatorio.startsWith(QStringLiteral("0 importado(s), 1 recusado(s)"))) << relatorio.toStdString();
                EXPECT_TRUE(relatorio.contains(c.motivo)) << relatorio.toStdString();
                EXPECT_EQ(Linhas(t, p.chave), 0);
            }
        }
    }
}

// A importação confere o arquivo com os schemas da pasta das configurações,
// a mesma da emissão (aqui, o pacote da NF-e, como o valor padrão), e não com
// os de ao lado do programa, que aqui não há. Sem schema do tipo na pasta
// dita, a recusa diz qual pasta conferir.
TEST_F(FormaDoArquivo, SchemasDaPastaDasConfiguracoes)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    // Takes away the schemas that SetUp placed, so a successful import can only have used the
    // configured folder.
    ASSERT_TRUE(QFile::remove(pasta.Arquivo(QStringLiteral("Schemas"))));
    ASSERT_TRUE(QDir().mkpath(pasta.Arquivo(QStringLiteral("fiscal"))));
    ASSERT_TRUE(QFile::link(PastaDados() + QStringLiteral("/schemas"), pasta.Arquivo(QStringLiteral("fiscal/xsd"))));
    int numero = 680;
    for (const TTipo& t : Tipos()) {
        SCOPED_TRACE(t.nome);
        // Set again for each type because the second half of the loop points it elsewhere. The
        // path is relative and has backslashes, and it must lead to the folder linked above. It
        // names the NF-e package, yet the CT-e and MDF-e must be found from it too.
        Config->SetNFLocalSchemas(QStringLiteral(".\\fiscal\\xsd\\NFe\\PL_010b_V1.30"));
        QString erro;
        const TPartes p = Separa(t, t.processado(numero));
        const QString assinado = AssinaComXmlsec(p.documento, t.pfx, false, &erro);
        ASSERT_FALSE(assinado.isEmpty()) << erro.toStdString();
        const QByteArray bytes = (Declaracao + Processado(t, p, assinado)).toUtf8();
        QString relatorio = Importa(t, Grava(QString::number(numero++), QStringLiteral("doc.xml"), bytes));
        EXPECT_TRUE(relatorio.startsWith(QStringLiteral("1 importado(s), 0 recusado(s)"))) << relatorio.toStdString();
        EXPECT_EQ(Linhas(t, p.chave, t.verdadeiro), 1) << relatorio.toStdString();

        // A new number is needed: the first document is already in the table, and importing it
        // again would test something else.
        const TPartes q = Separa(t, t.processado(numero));
        Config->SetNFLocalSchemas(pasta.Arquivo(QStringLiteral("vazia")));
        QDir().mkpath(pasta.Arquivo(QStringLiteral("vazia")));
        relatorio = Importa(t, Grava(QString::number(numero++), QStringLiteral("doc.xml"),
                                     (Declaracao + Processado(t, q, AssinaComXmlsec(q.documento, t.pfx, false, &erro)))
                                         .toUtf8()));
        EXPECT_TRUE(relatorio.startsWith(QStringLiteral("0 importado(s), 1 recusado(s)"))) << relatorio.toStdString();
        EXPECT_TRUE(relatorio.contains(QStringLiteral("a pasta de schemas das configurações"))) << relatorio.toStdString();
        EXPECT_FALSE(relatorio.contains(QStringLiteral("nenhuma"))) << relatorio.toStdString();
    }
}

// O cancelamento ao lado do documento verdadeiro (as respostas assinadas pela
// autorizadora): o da forma oficial o faz entrar cancelado; o de uma raiz
// desconhecida e o de uma versão de leiaute sem schema ficam de lado com o
// motivo, e o documento entra autorizado. Ao lado do documento que entra à
// espera da consulta (a resposta dele sem assinatura), o cancelamento não é
// aplicado, e a importação diz isso.
TEST_F(FormaDoArquivo, CancelamentoSoNaFormaOficial)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    int numero = 700;
    for (const TTipo& t : Tipos()) {
        SCOPED_TRACE(t.nome);
        // Chosen by the key tag, so the NFC-e follows the NF-e and the CT-e OS follows the CT-e.
        const QString ns = t.tagChave == QLatin1String("chNFe")   ? QStringLiteral("http://www.portalfiscal.inf.br/nfe")
                           : t.tagChave == QLatin1String("chCTe") ? QStringLiteral("http://www.portalfiscal.inf.br/cte")
                                                                  : QStringLiteral("http://www.portalfiscal.inf.br/mdfe");
        const struct {
            const char* caso;
            std::function<QString(const QString& chave)> cancelamento;
            QString motivo; // vazio: entra cancelado
            // Cases that leave this out get a document whose answer is signed. Only the second
            // case turns it off.
            bool documentoConfirmado = true;
        } casos[] = {
            {"na forma oficial", [&](const QString& chave) { return ProcEvento(t, chave, ns, t.versaoEvento); }, {}},
            {"na forma oficial, ao lado do documento à espera da consulta",
             [&](const QString& chave) { return ProcEvento(t, chave, ns, t.versaoEvento); },
             QStringLiteral("\" não foi aplicado: "), false},
            {"o processado dentro de uma raiz desconhecida",
             [&](const QString& chave) {
                 // The XML declaration may stand only at the very start of a file, so the one
                 // ProcEvento wrote is cut off before the event goes inside the new root.
                 return Declaracao + QStringLiteral("<loteEventos>") +
                        ProcEvento(t, chave, ns, t.versaoEvento).mid(Declaracao.size()) +
                        QStringLiteral("</loteEventos>");
             },
             QStringLiteral("o arquivo começa por <loteEventos>, que não é uma forma de ")},
            {"versão de leiaute sem schema",
             [&](const QString& chave) { return ProcEvento(t, chave, ns, QStringLiteral("9.00")); },
             QStringLiteral("<%1> é da versão 9.00 do leiaute").arg(t.procEvento)},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.caso);
            const TPartes p = Separa(t, t.processado(numero));
            ASSERT_EQ(p.chave.size(), 44);
            // The number is taken once and kept, because the cancellation and the document must
            // land in the same folder.
            const QString subpasta = QString::number(numero++);
            QString erro;
            const QString cancelamento = ComRespostasAssinadas(c.cancelamento(p.chave), &erro);
            ASSERT_FALSE(cancelamento.isEmpty()) << erro.toStdString();
            // The cancellation is written before the import and never chosen in the dialog. The
            // import has to find it by itself, from the key and the suffix in its name.
            Grava(subpasta, p.chave + t.sufixoCancelamento, cancelamento.toUtf8());
            const QString assinado = AssinaComXmlsec(p.documento, t.pfx, false, &erro);
            ASSERT_FALSE(assinado.isEmpty()) << erro.toStdString();
            QString documento = Declaracao + Processado(t, p, assinado);
            // Skipping this step leaves the protocol unsigned, which is what makes the document
            // wait for the query. The check below covers both paths.
            if (c.documentoConfirmado) documento = ComRespostasAssinadas(documento, &erro);
            ASSERT_FALSE(documento.isEmpty()) << erro.toStdString();
            const QString relatorio = Importa(t, Grava(subpasta, QStringLiteral("doc.xml"), documento.toUtf8()));
            // The document is imported in all four cases: a cancellation that can't be used must
            // not cause it to be refused.
            EXPECT_TRUE(relatorio.startsWith(QStringLiteral("1 importado(s), 0 recusado(s)"))) << relatorio.toStdString();
            // The waiting situation has a different number per table: 3 in NF, 1 in CTE and MDFE.
            // Both differ from 2, authorised, and 4, cancelled.
            if (!c.documentoConfirmado) {
                // nem autorizado nem cancelado: a consulta dá a situação
                EXPECT_EQ(Situacao(t, p.chave), t.tabela == QLatin1String("NF") ? 3 : 1) << relatorio.toStdString();
                // The reason of this case begins with a closing quote because it is joined right
                // after the file name, completing the quoted name in the message.
                EXPECT_TRUE(relatorio.contains(QStringLiteral("O cancelamento em \"%1%2")
                                                   .arg(p.chave, t.sufixoCancelamento + c.motivo)))
                    << relatorio.toStdString();
            } else if (c.motivo.isEmpty()) {
                EXPECT_EQ(Situacao(t, p.chave), 4) << relatorio.toStdString();
                // The situation alone would not show a warning given by mistake, so the report is
                // checked for it too.
                EXPECT_FALSE(relatorio.contains(QStringLiteral("foi deixado de lado"))) << relatorio.toStdString();
            } else {
                EXPECT_EQ(Situacao(t, p.chave), 2) << relatorio.toStdString();
                EXPECT_TRUE(relatorio.contains(QStringLiteral("foi deixado de lado: ") + c.motivo)) << relatorio.toStdString();
            }
        }
    }
}

} // namespace

} // namespace importa_forma_do_arquivo_test
