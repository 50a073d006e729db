// Escritor do MDF-e: quadro do documento, chave, ide, emit, protocolo,
// QR-Code, assinatura e alertas; o texto gerado passa pelos schemas oficiais.
#include "fiscal/engine/DoxDFeUtil.h"
#include "tests/fiscal_mdfe/MDFeApoioTeste.h"
#include "tests/support/CertificadosTeste.h"

#include <QStandardPaths>

#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>

namespace md_fe_escrita_test {

using namespace mdfe;
using namespace mdfe_teste;

namespace {

// Checks the text that the writer produces from a filled model: the 44-digit key, field formats,
// version rules, alerts, the protocol wrapper and the signature modes. The fixture fills a minimal
// road manifest before each test; a test then changes a few fields, builds a TEscritor on the
// model, calls Xml() and compares fragments. Xml() has to run before ChaveAcesso or ListaDeAlertas
// is read, because it produces both. It also writes the Id, check digit, drawn code and signature
// URI back into the model, so later writers in the same test start from a changed model.
class MDFeEscrita : public ::testing::Test {
protected:
    void SetUp() override { PreencherMinimoRodo(m); }

    // O texto entre a primeira abertura e o primeiro fechamento do elemento.
    static QString Grupo(const QString& xml, const QString& nome)
    {
        // The opening tag is searched with its closing bracket, so an element that carries
        // attributes is not found. That suits ide and emit, which are written without any.
        const qsizetype i = xml.indexOf(QLatin1Char('<') + nome + QLatin1Char('>'));
        const QString fecha = QStringLiteral("</") + nome + QLatin1Char('>');
        const qsizetype f = xml.indexOf(fecha);
        // Counting the closing tag's own length keeps it in the result, so two groups can be
        // joined and compared with a stored file. A missing element gives an empty string, which
        // makes a later contains() fail rather than crash.
        return i < 0 || f < 0 ? QString() : xml.mid(i, f + fecha.size() - i);
    }

    // Matches part of an alert, so a test can leave out the end of a message. Where the whole text
    // matters, the tests call ListaDeAlertas.contains() instead, which compares complete entries.
    bool TemAlerta(const TEscritor& w, const QString& trecho) const
    {
        for (const QString& a : w.ListaDeAlertas)
            if (a.contains(trecho)) return true;
        return false;
    }

    // Shared by all writers of one test. Googletest builds a new fixture for each test, so changes
    // made here do not reach the next one.
    TMDFe m;
};

} // namespace

TEST_F(MDFeEscrita, ManifestoRodoviarioMinimoIgualAoArquivoEValidoNosSchemas)
{
    // The signature data has to be in place before the writer runs, since the whole text goes
    // through the schema check below.
    AssinaturaFalsa(m);
    TEscritor w(m);
    const QString xml = w.Xml();
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    // The two groups are compared character by character with the stored file, so a change in
    // field order, padding or spacing shows up here even when the schemas would still accept it.
    EXPECT_EQ(Grupo(xml, QStringLiteral("ide")) + Grupo(xml, QStringLiteral("emit")),
        LerDados(QStringLiteral("rodo_minimo_ide_emit.xml")));
    EXPECT_EQ(ErroSchema(xml, QStringLiteral("mdfe_v3.00.xsd")), QString()) << xml.toStdString();
    // The road group is checked a second time as a document of its own, against the schema of the
    // modal.
    EXPECT_EQ(ErroSchema(DocumentoDoModal(xml, QStringLiteral("rodo")), QStringLiteral("mdfeModalRodoviario_v3.00.xsd")),
        QString());
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><infMDFe Id=\"MDFe")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<infModal versaoModal=\"3.00\"><rodo>")));
    // An independent parser confirms that the text is well formed. The step is skipped where
    // xmllint is not installed, so the test still passes on such machines. Exit code 0 means the
    // file was parsed without error.
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        TPastaTemporaria p;
        p.Grava(QStringLiteral("m.xml"), xml.toUtf8());
        QByteArray saida;
        EXPECT_EQ(TCertificadosTeste::Rodar(QStringLiteral("xmllint"), {"--noout", p.Arquivo(QStringLiteral("m.xml"))}, &saida),
            0) << saida.toStdString();
    }
}

TEST_F(MDFeEscrita, ChaveIdCodigoEDigitoConcordam)
{
    TEscritor w(m);
    // The returned text is not needed here; the call is made because it builds the key and updates
    // the model.
    w.Xml();
    const QString chave = w.ChaveAcesso;
    // An assertion that stops the test, because the slices below rely on fixed positions. The
    // widths are 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 + 1 = 44: state, year and month, CNPJ, model,
    // series, number, emission type, code and check digit.
    ASSERT_EQ(chave.size(), 44);
    EXPECT_TRUE(ChaveAcessoValida(chave)) << chave.toStdString();
    EXPECT_EQ(chave.left(2), QStringLiteral("35"));
    EXPECT_EQ(chave.mid(2, 4), QStringLiteral("2601"));
    EXPECT_EQ(chave.mid(6, 14), QStringLiteral("12345678000195"));
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("58"));
    // Series and number are zero-padded in the key, 1 to 001 and 123 to 000000123, while the ide
    // group writes the series as plain 1.
    EXPECT_EQ(chave.mid(22, 3), QStringLiteral("001"));
    EXPECT_EQ(chave.mid(25, 9), QStringLiteral("000000123"));
    EXPECT_EQ(chave.mid(34, 1), QStringLiteral("1"));
    EXPECT_EQ(chave.mid(35, 8), QStringLiteral("12345670"));
    // The writer stores its results in the model: the Id is the key with the MDFe prefix, and cDV
    // is the key's last digit.
    EXPECT_EQ(m.infMDFe.Id, QStringLiteral("MDFe") + chave);
    EXPECT_EQ(m.ide.cDV, chave.right(1).toInt());

    // Código 0: a chave leva um código sorteado, e o modelo passa a tê-lo.
    m.ide.cMDF = 0;
    TEscritor w2(m);
    const QString xml = w2.Xml();
    EXPECT_NE(m.ide.cMDF, 0);
    // The code is a number in the model and may have lost leading zeros, so it is padded back to
    // eight digits before the comparison; 4567 would become 00004567.
    EXPECT_EQ(QString::number(m.ide.cMDF).rightJustified(8, QLatin1Char('0')), w2.ChaveAcesso.mid(35, 8));
    EXPECT_EQ(m.ide.cDV, w2.ChaveAcesso.right(1).toInt());
    EXPECT_TRUE(xml.contains(QStringLiteral("<cMDF>") + w2.ChaveAcesso.mid(35, 8) + QStringLiteral("</cMDF>")));
    EXPECT_TRUE(ChaveAcessoValida(w2.ChaveAcesso));
}

TEST_F(MDFeEscrita, FormatosDeIde)
{
    // A short code and a one-digit state show the padding: 123 becomes 00000123 and 5 becomes 05.
    m.ide.cMDF = 123;
    m.ide.cUF = 5;
    m.ide.tpTransp = TTransportadorMDFe::ttETC;
    m.ide.dhIniViagem = QDateTime(QDate(2026, 1, 16), QTime(6, 0, 0), QTimeZone("America/Sao_Paulo"));
    TEscritor w(m);
    const QString ide = Grupo(w.Xml(), QStringLiteral("ide"));
    EXPECT_TRUE(ide.contains(QStringLiteral("<cUF>05</cUF>")));
    EXPECT_TRUE(ide.contains(QStringLiteral("<serie>1</serie>")));
    EXPECT_TRUE(ide.contains(QStringLiteral("<cMDF>00000123</cMDF>")));
    EXPECT_TRUE(ide.contains(QStringLiteral("<tpEmit>1</tpEmit><tpTransp>1</tpTransp><mod>58</mod>")));
    EXPECT_TRUE(ide.contains(QStringLiteral("<dhIniViagem>2026-01-16T06:00:00")));
    // An unknown state code raises an alert but is still written, as the cUF check above shows.
    EXPECT_TRUE(TemAlerta(w, QStringLiteral("ID:#5/cUF(Código IBGE da UF) - Conteúdo inválido.")));
    EXPECT_FALSE(ide.contains(QStringLiteral("indCanalVerde")));

    // Left at its default, the indicator produced no element; set to yes, it is written as 1. A
    // second writer is used so that the alerts and text of the first stay apart.
    m.ide.indCanalVerde = TIndicador::tiSim;
    TEscritor w2(m);
    EXPECT_TRUE(w2.Xml().contains(QStringLiteral("<indCanalVerde>1</indCanalVerde>")));
}

TEST_F(MDFeEscrita, LeiauteAntigoEVersaoDesconhecida)
{
    // The fields set below belong to the newer layout. With version 1.00 the writer has to drop
    // them even though the model holds values.
    m.infMDFe.versao = 1.0;
    m.ide.tpTransp = TTransportadorMDFe::ttTAC;
    m.ide.indCanalVerde = TIndicador::tiSim;
    m.seg.New().nApol = QStringLiteral("123");
    m.prodPred.xProd = QStringLiteral("SOJA");
    m.infRespTec.CNPJ = QStringLiteral("12345678000195");
    TEscritor w(m);
    const QString xml = w.Xml();
    EXPECT_FALSE(xml.contains(QStringLiteral("tpTransp")));
    EXPECT_FALSE(xml.contains(QStringLiteral("indCanalVerde")));
    // The closing tag straight after the seconds proves that the old layout writes no time zone
    // offset.
    EXPECT_TRUE(xml.contains(QStringLiteral("<dhEmi>2026-01-15T10:30:00</dhEmi>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<seg>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("prodPred")));
    EXPECT_FALSE(xml.contains(QStringLiteral("infRespTec")));
    EXPECT_TRUE(xml.contains(QStringLiteral("versaoModal=\"1.00\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("versao=\"1.00\"")));

    // 3.10: escrito no leiaute antigo, mas os indicadores valem (versão >= 3.00).
    m.infMDFe.versao = 3.1;
    // Two separate version rules meet here. At 3.10 the indicator passes its "3.00 or later" test,
    // while tpTransp stays out and the modal version falls back to 1.00. Merging the two
    // conditions into one would break this case.
    TEscritor w2(m);
    const QString xml2 = w2.Xml();
    EXPECT_TRUE(xml2.contains(QStringLiteral("<indCanalVerde>1</indCanalVerde>")));
    EXPECT_FALSE(xml2.contains(QStringLiteral("tpTransp")));
    EXPECT_TRUE(xml2.contains(QStringLiteral("versaoModal=\"1.00\"")));
}

TEST_F(MDFeEscrita, TabelaDeAlertas)
{
    // One row holds a label for failure messages, a change applied to a valid model, and the alert
    // text that the change must cause.
    struct Caso {
        const char* nome;
        std::function<void(TMDFe&)> muda;
        const char* alerta;
    };
    const std::vector<Caso> casos = {
        {"xNome vazio", [](TMDFe& x) { x.Emit.xNome.clear(); },
            "ID:#22/xNome(Razão social ou Nome) - Nenhum valor informado."},
        {"cUF 5", [](TMDFe& x) { x.ide.cUF = 5; }, "ID:#5/cUF(Código IBGE da UF) - Conteúdo inválido."},
        {"UFIni", [](TMDFe& x) { x.ide.UFIni = QStringLiteral("XX"); },
            "ID:#018/UFIni(Sigla da UF) - Conteúdo inválido."},
        {"UFFim", [](TMDFe& x) { x.ide.UFFim = QStringLiteral("ZZ"); },
            "ID:#019/UFFim(Sigla da UF) - Conteúdo inválido."},
        {"cMun", [](TMDFe& x) { x.Emit.enderEmit.cMun = 1234567; },
            "ID:#29/cMun(Código IBGE do município) - Conteúdo inválido."},
        {"UF do endereço", [](TMDFe& x) { x.Emit.enderEmit.UF = QStringLiteral("QQ"); },
            "ID:#32/UF(Sigla da UF) - Conteúdo inválido."},
        {"51 municípios",
            [](TMDFe& x) {
                // Emptied first so that the list ends up with exactly 51 entries, one above the
                // maximum of 50, whatever the minimal model already contained.
                x.ide.infMunCarrega.Clear();
                for (int i = 0; i < 51; ++i) {
                    auto& c = x.ide.infMunCarrega.New();
                    c.cMunCarrega = 3550308;
                    c.xMunCarrega = QStringLiteral("SAO PAULO");
                }
            },
            "ID:#20/infMunCarrega() - Número de ocorrências maior que o máximo permitido - Máximo 50."},
        {"QR curto", [](TMDFe& x) { x.infMDFeSupl.qrCodMDFe = QStringLiteral("http://x/q?a=1"); },
            "ID:#318/qrCodMDFe(Texto do QR-Code para consulta) - Tamanho menor que o mínimo permitido"},
        {"CPF inválido", [](TMDFe& x) { x.Emit.CNPJCPF = QStringLiteral("12345678900"); },
            "ID:#26a/CPF(CPF) - Conteúdo inválido."},
    };
    for (const Caso& c : casos) {
        // A fresh model for each row keeps the changes from adding up; otherwise an alert could
        // come from an earlier row.
        TMDFe x;
        PreencherMinimoRodo(x);
        c.muda(x);
        TEscritor w(x);
        // The expected texts follow this pattern. For the municipality row, #29, cMun, the
        // description and the message give "ID:#29/cMun(Código IBGE do município) - Conteúdo
        // inválido.". Where a field has no description the parentheses stay empty, as in
        // infMunCarrega().
        w.Opcoes().FormatoAlerta = QStringLiteral("ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
        const QString xml = w.Xml();
        // The table holds UTF-8 bytes with accents, so they are decoded as UTF-8 before the
        // comparison.
        EXPECT_TRUE(TemAlerta(w, QString::fromUtf8(c.alerta)))
            << c.nome << "\n" << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        // Alerts report problems without stopping the output: a document is still produced for
        // every row.
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<MDFe"))) << c.nome;
    }

    // 51 municípios: todos escritos; xNome vazio: elemento sem conteúdo.
    m.ide.infMunCarrega.Clear();
    for (int i = 0; i < 51; ++i) m.ide.infMunCarrega.New().cMunCarrega = 3550308;
    m.Emit.xNome.clear();
    TEscritor w(m);
    const QString xml = w.Xml();
    EXPECT_EQ(xml.count(QStringLiteral("<infMunCarrega>")), 51);
    // Both spellings of an empty element mean the same in XML, so the test accepts either one.
    EXPECT_TRUE(xml.contains(QStringLiteral("<xNome></xNome>")) || xml.contains(QStringLiteral("<xNome/>")));
    // O formato padrão guarda a marca de nível como está.
    EXPECT_TRUE(TemAlerta(w, QStringLiteral("TAG:%TAGNIVEL% ID:#22/xNome(Razão social ou Nome)")));
}

TEST_F(MDFeEscrita, EmitenteDocumentoENumero)
{
    // With no document number the issuer is still written, as a CNPJ of 14 zeros, whereas an empty
    // trade name leaves its element out.
    m.Emit.CNPJCPF.clear();
    m.Emit.xFant.clear();
    TEscritor w(m);
    QString grupoEmit = Grupo(w.Xml(), QStringLiteral("emit"));
    EXPECT_TRUE(grupoEmit.contains(QStringLiteral("<CNPJ>00000000000000</CNPJ>")));
    EXPECT_FALSE(grupoEmit.contains(QStringLiteral("xFant")));

    // Punctuation is removed first and the digits then decide the element: 123.456.789-09 leaves
    // 11 digits, so CPF is written.
    m.Emit.CNPJCPF = QStringLiteral("123.456.789-09");
    m.Emit.enderEmit.nro = QStringLiteral("5");
    TEscritor w2(m);
    // With this option on, the address number 5 is padded to three digits and comes out as 005.
    w2.Opcoes().PreencherNumeroEndereco = true;
    grupoEmit = Grupo(w2.Xml(), QStringLiteral("emit"));
    EXPECT_TRUE(grupoEmit.contains(QStringLiteral("<CPF>12345678909</CPF>")));
    EXPECT_TRUE(grupoEmit.contains(QStringLiteral("<nro>005</nro>")));
    EXPECT_TRUE(grupoEmit.contains(QStringLiteral("<IE>110042490114</IE>")));
}

TEST_F(MDFeEscrita, MunicipioNormatizadoPelaTabela)
{
    TPastaTemporaria pasta;
    // A small table with code, name and state on each row. The folder is declared before both
    // writers, which receive just its path, so it outlives them.
    pasta.Grava(QStringLiteral("DoxIBGE.txt"), "3550308;SAO PAULO;SP\n3304557;RIO DE JANEIRO;RJ\n");
    // With the code at zero, 3550308 in the output can come from nowhere but the table row.
    m.Emit.enderEmit.cMun = 0;
    TEscritor w(m);
    w.Opcoes().NormatizarMunicipios = true;
    w.Opcoes().PathArquivoMunicipios = pasta.Caminho();
    EXPECT_TRUE(w.Xml().contains(QStringLiteral("<cMun>3550308</cMun>")));
    EXPECT_EQ(m.Emit.enderEmit.cMun, 0);  // o modelo não muda

    // A name that is not in the table leaves the code at zero. It is then written as seven zeros
    // and reported as invalid content, instead of keeping the code found by the first writer.
    m.Emit.enderEmit.xMun = QStringLiteral("CIDADE QUE NAO EXISTE");
    TEscritor w2(m);
    w2.Opcoes().NormatizarMunicipios = true;
    w2.Opcoes().PathArquivoMunicipios = pasta.Caminho();
    // Without a final full stop in the format, the alert can be compared as a complete list entry
    // below.
    w2.Opcoes().FormatoAlerta = QStringLiteral("%ID%/%TAG% %MSG%");
    EXPECT_TRUE(w2.Xml().contains(QStringLiteral("<cMun>0000000</cMun>")));
    EXPECT_TRUE(w2.ListaDeAlertas.contains(QStringLiteral("#29/cMun Conteúdo inválido")));
}

TEST_F(MDFeEscrita, ProtocoloQRCodeEAssinatura)
{
    // Sem protocolo nem QR-Code nem assinatura: MDFe é a raiz, só infMDFe.
    TEscritor w(m);
    QString xml = w.Xml();
    EXPECT_FALSE(xml.contains(QStringLiteral("mdfeProc")));
    EXPECT_FALSE(xml.contains(QStringLiteral("infMDFeSupl")));
    EXPECT_FALSE(xml.contains(QStringLiteral("Signature")));

    // The address contains an ampersand, which is not allowed bare in XML text; this is why the
    // output is expected inside a CDATA section.
    m.infMDFeSupl.qrCodMDFe =
        QStringLiteral("https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=%1&tpAmb=2").arg(QString(44, QLatin1Char('1')));
    AssinaturaFalsa(m);
    // Filling the protocol makes the writer wrap the document: mdfeProc becomes the root, with
    // MDFe first and protMDFe after it.
    m.procMDFe.nProt = QStringLiteral("935260000000001");
    m.procMDFe.tpAmb = TDoxTipoAmbiente::taHomologacao;
    m.procMDFe.verAplic = QStringLiteral("RS20260101");
    m.procMDFe.chDFe = QStringLiteral("35260112345678000195580010000001231123456706");
    m.procMDFe.dhRecbto = QDateTime(QDate(2026, 1, 15), QTime(10, 31, 5), QTimeZone("America/Sao_Paulo"));
    m.procMDFe.digVal = QStringLiteral("ZGlnZXN0");
    m.procMDFe.cStat = 100;
    m.procMDFe.xMotivo = QStringLiteral("Autorizado o uso do MDF-e");
    TEscritor w2(m);
    xml = w2.Xml();
    // The namespace is expected on mdfeProc and again on MDFe, so the inner document begins just
    // as it does when it stands alone.
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<mdfeProc xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("</infMDFe><infMDFeSupl><qrCodMDFe><![CDATA[https://dfe-portal")));
    EXPECT_TRUE(xml.contains(QStringLiteral("]]></qrCodMDFe></infMDFeSupl><Signature")));
    EXPECT_TRUE(xml.contains(QStringLiteral("URI=\"#MDFe") + w2.ChaveAcesso + QLatin1Char('"')));
    // The writer fills the reference itself, in the text and in the model: a hash sign followed by
    // the document's Id.
    EXPECT_EQ(m.signature.URI, QStringLiteral("#MDFe") + w2.ChaveAcesso);
    // One long fragment fixes the order of the protocol's fields and the place of the signature,
    // which closes MDFe before protMDFe begins. The receipt time carries its offset, -03:00.
    EXPECT_TRUE(xml.contains(QStringLiteral("</Signature></MDFe><protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb>"
                                            "<verAplic>RS20260101</verAplic><chMDFe>35260112345678000195580010000001231123456706"
                                            "</chMDFe><dhRecbto>2026-01-15T10:31:05-03:00</dhRecbto><nProt>935260000000001"
                                            "</nProt><digVal>ZGlnZXN0</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do"
                                            " MDF-e</xMotivo></infProt></protMDFe></mdfeProc>")))
        << xml.toStdString();
    EXPECT_EQ(ErroSchema(xml, QStringLiteral("procMDFe_v3.00.xsd")), QString()) << xml.toStdString();

    // Modos da assinatura.
    const std::vector<std::tuple<TModoAssinaturaXml, bool, bool>> modos = {
        {TModoAssinaturaXml::maSempre, true, true}, {TModoAssinaturaXml::maSempre, false, true},
        {TModoAssinaturaXml::maNunca, true, false}, {TModoAssinaturaXml::maSomenteAssinado, true, true},
        {TModoAssinaturaXml::maSomenteAssinado, false, false}, {TModoAssinaturaXml::maSomenteNaoAssinado, true, false},
        {TModoAssinaturaXml::maSomenteNaoAssinado, false, true}};
    for (const auto& [modo, assinado, escreve] : modos) {
        TMDFe x;
        PreencherMinimoRodo(x);
        // Copied from the model signed earlier in this test, so this loop has to stay after that
        // part.
        if (assinado) x.signature = m.signature;
        TEscritor e(x);
        e.Opcoes().ModoAssinatura = modo;
        EXPECT_EQ(e.Xml().contains(QStringLiteral("<Signature")), escreve) << int(modo) << assinado;
    }
}

}  // namespace md_fe_escrita_test
