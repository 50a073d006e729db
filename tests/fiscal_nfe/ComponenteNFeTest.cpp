// Componente da NF-e: códigos de situação, serviço de autorização, nomes de
// schema, chave de contingência, QR-Code da NFC-e nas três versões, a lista
// de notas (carga, assinatura, validação pelos esquemas oficiais, gravação) e
// a ligação com a impressão.
#include "fiscal/nfe/DoxDFeDANFeReport.h"
#include "tests/fiscal_nfe/NFeComponenteApoio.h"
#include "tests/support/TextosFiscaisTeste.h"

#include <QFile>

#include <functional>
#include <vector>

namespace componente_n_fe_test {

using namespace ApoioComponenteNFe;

namespace {

// Access key of the sample NFC-e, 44 digits: state 35, year and month 2507, CNPJ 12345678000195,
// model 65, series 002, number 000000077, emission type 1, code 87654321 and check digit 3. The
// tests below rely on number 77 and on the emission type at position 35.
const QString ChaveNFCe = QStringLiteral("35250712345678000195650020000000771876543213");

// Impressão que só registra o que lhe pedem.
class TImpressaoFalsa : public TDoxDFeDANFeReport {
public:
    // Calls in the order received, so a test can compare the whole sequence at once.
    QStringList Pedidos;
    // When set, ImprimirDANFE throws after recording the call, to show what the component does
    // when printing fails halfway.
    bool FalharAoImprimir = false;
    // Keeps the value Cancelada() had inside the call, as the component resets the mark before the
    // test can look at it.
    bool CanceladaDuranteImpressao = false;

    // A null note stands for printing the whole list. The mark and the request are recorded before
    // the possible exception, so a failed print still leaves its trace.
    void ImprimirDANFE(TNFe* n) override
    {
        CanceladaDuranteImpressao = Cancelada();
        Pedidos << (n ? QStringLiteral("DANFE %1").arg(n->Ide.nNF) : QStringLiteral("DANFE todas"));
        if (FalharAoImprimir) throw EDoxDFeException(QStringLiteral("impressora desligada"));
    }
    // Sets a PDF path without writing a file; nothing in these tests opens it.
    void ImprimirDANFEPDF(TNFe* n) override
    {
        Pedidos << (n ? QStringLiteral("PDF %1").arg(n->Ide.nNF) : QStringLiteral("PDF todas"));
        SetArquivoPDF(QStringLiteral("/tmp/danfe.pdf"));
    }
    void ImprimirEVENTO() override { Pedidos << QStringLiteral("EVENTO"); }
    void ImprimirEVENTOPDF() override { Pedidos << QStringLiteral("EVENTOPDF"); }
    void ImprimirINUTILIZACAO() override { Pedidos << QStringLiteral("INUT"); }
    void ImprimirINUTILIZACAOPDF() override { Pedidos << QStringLiteral("INUTPDF"); }
};

} // namespace

// Confirmed and cancelled are separate sets: 100 is confirmed and not cancelled, 101 and 135 the
// reverse, and 110 is in neither.
TEST(ComponenteNFe, CodigosDeSituacaoEServicoDeAutorizacao)
{
    for (int c : {100, 120, 150}) EXPECT_TRUE(TDoxNFe::CstatConfirmada(c)) << c;
    for (int c : {0, 101, 110, 135, 301}) EXPECT_FALSE(TDoxNFe::CstatConfirmada(c)) << c;
    for (int c : {101, 135, 151, 155}) EXPECT_TRUE(TDoxNFe::CstatCancelada(c)) << c;
    for (int c : {100, 110, 136}) EXPECT_FALSE(TDoxNFe::CstatCancelada(c)) << c;

    // The state matters in version 3.10 for the NFC-e: 35 gives true and 13 gives false. For the
    // same state 13, the NF-e in 3.10 and the NFC-e in 4.00 both give true, and the versions
    // before 3.10 give false.
    struct Caso {
        TpcnVersaoDF versao;
        TpcnModeloDF modelo;
        int cUF;
        bool autorizacao;
    };
    const Caso casos[] = {
        {TpcnVersaoDF::ve200, TpcnModeloDF::moNFe, 35, false},
        {TpcnVersaoDF::ve300, TpcnModeloDF::moNFCe, 35, false},
        {TpcnVersaoDF::ve310, TpcnModeloDF::moNFe, 13, true},
        {TpcnVersaoDF::ve310, TpcnModeloDF::moNFCe, 35, true},
        {TpcnVersaoDF::ve310, TpcnModeloDF::moNFCe, 13, false},
        {TpcnVersaoDF::ve400, TpcnModeloDF::moNFCe, 13, true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TDoxNFe::EhAutorizacao(c.versao, c.modelo, c.cUF), c.autorizacao)
            << int(c.versao) << " " << int(c.modelo) << " " << c.cUF;
}

TEST_F(ComponenteNFeTeste, NomesDosSchemasDeServicoEDeEvento)
{
    // The names are joined straight to the folder, so PathSchemas() is expected to end with a
    // separator.
    const QString pastaSchemas = nfe->Configuracoes().Arquivos().PathSchemas();
    // The version is written with two decimals: 4.00 becomes "v4.00", and 1.0 in the events below
    // becomes "v1.00".
    EXPECT_EQ(nfe->GerarNomeArqSchema(TLayOut::LayNfeAutorizacao, 4.00), pastaSchemas + QStringLiteral("nfe_v4.00.xsd"));
    EXPECT_EQ(nfe->GerarNomeArqSchema(TLayOut::LayNfeConsulta, 4.00), pastaSchemas + QStringLiteral("consSitNFe_v4.00.xsd"));
    // A layout with no schema gives an empty name, not the bare folder, so the caller can tell
    // that there is nothing to validate.
    EXPECT_EQ(nfe->GerarNomeArqSchema(TLayOut::LayNFeURLQRCode, 4.00), QString());

    // Version 0 means that no version is known and also gives an empty name.
    EXPECT_EQ(nfe->GerarNomeArqSchemaEvento(TSchemaNFe::schEnvCCe, 0), QString());
    EXPECT_EQ(nfe->GerarNomeArqSchemaEvento(TSchemaNFe::schEnvCCe, 1.0), pastaSchemas + QStringLiteral("e110110_v1.00.xsd"));
    // Só o EPEC leva o prefixo do modelo, exista o arquivo ou não.
    EXPECT_EQ(nfe->GerarNomeArqSchemaEvento(TSchemaNFe::schEnvEPEC, 1.0),
        pastaSchemas + QStringLiteral("e110140NFCe_v1.00.xsd"));
}

// The key has 36 digits: state, emission type, document in 14, value in cents in 14, a digit for
// own ICMS and one for ST (1 with, 2 without), the day in two, and a check digit. The three cases
// vary where each part comes from.
TEST_F(ComponenteNFeTeste, ChaveDeContingencia)
{
    TNFe n;
    n.Ide.tpNF = TTipoNFe::tnSaida;
    n.Ide.tpEmis = TDoxTipoEmissao::teContingencia;
    n.Ide.dEmi = QDateTime(QDate(2025, 7, 1), QTime(10, 0));
    // On an outgoing note the state comes from the recipient. The two municipalities begin with
    // different digits, 35 and 41, so taking the wrong one would change the start of the key.
    n.Dest.EnderDest.UF = QStringLiteral("SP");
    n.Dest.EnderDest.cMun = 3550308;
    n.Emit.EnderEmit.cMun = 4106902;
    // The punctuation is there on purpose: just the 14 digits enter the key.
    n.Dest.CNPJCPF = QStringLiteral("12.345.678/0001-95");
    // 1234,565 tem meio centavo: vai para o par (123456).
    n.Total.ICMSTot.vNF = ApoioNFeXml::M("1234.565");
    // Read in parts: 35, 2, 12345678000195, 00000000123456, 2, 2, 01, 3. For the last digit, the
    // others are multiplied from the right by 2 to 9 in cycles; the sum is 415, which leaves 8
    // when divided by 11, and 11 - 8 = 3.
    EXPECT_EQ(nfe->GerarChaveContingencia(n), QStringLiteral("352123456780001950000000012345622013"));

    // Destinatário no exterior: "99" e catorze zeros; ICMS próprio e ST.
    n.Dest.EnderDest.UF = QStringLiteral("EX");
    n.Total.ICMSTot.vNF = ApoioNFeXml::M("100");
    // Own ICMS above zero turns the first tax digit into 1. ST has no value, so the second stays
    // 2.
    n.Total.ICMSTot.vICMS = ApoioNFeXml::M("18");
    n.Ide.dEmi = QDateTime(QDate(2025, 7, 15), QTime(10, 0));
    const QString ex = nfe->GerarChaveContingencia(n);
    EXPECT_TRUE(ex.startsWith(QStringLiteral("992") + QString(14, QLatin1Char('0')))) << ex.toStdString();
    // Read in parts: 99, 2, fourteen zeros, 00000000010000 for 100.00, 1, 2, day 15 and check
    // digit 4. The CNPJ still set on the recipient is not used, because the state is EX.
    EXPECT_EQ(ex, QStringLiteral("992000000000000000000000001000012154"));

    // Nota de entrada: o município do emitente; emissão normal dá "0"; a
    // soma com resto 1 dá dígito 0.
    TNFe e;
    e.Ide.tpNF = TTipoNFe::tnEntrada;
    e.Ide.tpEmis = TDoxTipoEmissao::teNormal;
    e.Ide.dEmi = QDateTime(QDate(2025, 7, 1), QTime(10, 0));
    // The municipalities are swapped in relation to the first case, so 35 at the start can only
    // have come from the issuer.
    e.Emit.EnderEmit.cMun = 3550308;
    e.Dest.EnderDest.cMun = 4106902;
    e.Dest.CNPJCPF = QStringLiteral("529.982.247-25");
    e.Total.ICMSTot.vNF = ApoioNFeXml::M("1.02");
    // The CPF is padded to 14 digits, 00052998224725, and 1.02 becomes 102 cents. The weighted sum
    // is 320, which leaves 1; 11 - 1 = 10 doesn't fit in one digit, so it becomes 0.
    EXPECT_EQ(nfe->GerarChaveContingencia(e), QStringLiteral("350000529982247250000000000010222010"));
}

// --------------------------------------------------------------------- QR-Code

class QRCodeTeste : public ComponenteNFeTeste {
protected:
    // Fills just the fields the QR-Code texts use, without generating or signing XML, so that the
    // expected texts can be worked out from these values.
    void SetUp() override
    {
        ComponenteNFeTeste::SetUp();
        n.infNFe.ID = QStringLiteral("NFe") + ChaveNFCe;
        n.infNFe.Versao = 4.00;
        n.Ide.mod = 65;
        n.Ide.cUF = 35;
        n.Ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
        n.Ide.dEmi = QDateTime(QDate(2025, 7, 1), QTime(9, 30, 15));
        n.Dest.CNPJCPF = QStringLiteral("529.982.247-25");
        n.Total.ICMSTot.vNF = ApoioNFeXml::M("18.43");
        // Not a real digest. It mixes upper and lower case with "+", "/" and "=", and its
        // hexadecimal form has letters (2b, 2f, 3d), which makes the case of the digits visible in
        // the expected texts.
        n.signature.DigestValue = QStringLiteral("abcDEF+/123=");
    }
    TNFe n;
};

TEST_F(QRCodeTeste, VersoesPelaConfiguracaoEPeloLeiaute)
{
    // The configured version is not the last word. In layout 3.10 the text is version 1 even when
    // 2 or 3 is configured, and model 55 gets version 3 although version 1 is configured. In the
    // remaining rows, layout 4.00 follows the configuration, with veqr000 giving version 1.
    struct Caso {
        TpcnVersaoQrCode config;
        double leiaute;
        int modelo;
        const char* marca;  // o que identifica a versão no texto
    };
    const Caso casos[] = {
        {TpcnVersaoQrCode::veqr000, 4.00, 65, "&nVersao=100&"},
        {TpcnVersaoQrCode::veqr100, 4.00, 65, "&nVersao=100&"},
        {TpcnVersaoQrCode::veqr200, 4.00, 65, "|2|2|"},
        {TpcnVersaoQrCode::veqr300, 4.00, 65, "|3|2"},
        {TpcnVersaoQrCode::veqr300, 3.10, 65, "&nVersao=100&"},
        {TpcnVersaoQrCode::veqr200, 3.10, 65, "&nVersao=100&"},
        {TpcnVersaoQrCode::veqr100, 4.00, 55, "|3|2"},
    };
    // The same note is used in all rows, so the three values in the table have to be set anew in
    // each round.
    for (const Caso& c : casos) {
        nfe->Configuracoes().Geral().SetVersaoQRCode(c.config);
        n.infNFe.Versao = c.leiaute;
        n.Ide.mod = c.modelo;
        // GetURLQRCode chooses the version. The tests that follow call the method of each version
        // directly and check its text.
        const QString qr = nfe->GetURLQRCode(n);
        EXPECT_TRUE(qr.contains(QString::fromLatin1(c.marca))) << int(c.config) << " " << c.leiaute << " "
                                                              << qr.toStdString();
    }
}

TEST_F(QRCodeTeste, TextosCalculadosAMao)
{
    // Versão 2, online: chave|2|ambiente|token|SHA-1(chave|2|2| + token + CSC).
    EXPECT_EQ(nfe->GerarURLQRCodeV2(n), URLQRCodeSP + QStringLiteral("?p=") + ChaveNFCe
        + QStringLiteral("|2|2|1|7FB31EDC856534C69BBAAC9481921382DF2B351E"));

    // Versão 1 (SP: hexadecimais em minúsculas, hash em maiúsculas).
    const QString params = QStringLiteral(
        "chNFe=35250712345678000195650020000000771876543213&nVersao=100&tpAmb=2&cDest=52998224725"
        "&dhEmi=323032352d30372d30315430393a33303a31352d30333a3030&vNF=18.43&vICMS=0.00"
        "&digVal=6162634445462b2f3132333d&cIdToken=000001");
    EXPECT_EQ(nfe->GerarURLQRCodeV1(n),
        URLQRCodeSP + QStringLiteral("?") + params + QStringLiteral("&cHashQRCode=A7C44301DE138A62C088A616B5D6BCA04460819D"));

    // Versão 3 de nota online: só endereço, chave, versão e ambiente.
    EXPECT_EQ(nfe->GerarURLQRCodeV3(n), URLQRCodeSP + QStringLiteral("?p=") + ChaveNFCe + QStringLiteral("|3|2"));

    // Fora de SP, PR e MS o digest vai em maiúsculas.
    n.Ide.cUF = 33;
    // The section name joins the state and the environment: RJ for code 33 and H for the test
    // environment set in SetUp.
    nfe->Configuracoes().WebServices().SetParams(Tabela() << QStringLiteral("[NFCe_RJ_H]")
                                                          << QStringLiteral("URL-QRCode_1.00=https://rj.teste/qr?x=1"));
    // Loads the new table; without this call the component would go on with the addresses read
    // before.
    nfe->LerParamsIni(false);
    const QString rj = nfe->GerarURLQRCodeV1(n);
    // The address already has a "?", so the parameters must be joined with "&" and not with a
    // second "?".
    EXPECT_TRUE(rj.startsWith(QStringLiteral("https://rj.teste/qr?x=1&chNFe="))) << rj.toStdString();
    // The same digest as above, now with 2B2F and 3D in upper case.
    EXPECT_TRUE(rj.contains(QStringLiteral("&digVal=6162634445462B2F3132333D&"))) << rj.toStdString();
}

TEST_F(QRCodeTeste, ContingenciaOfflineLevaDadosEAssinatura)
{
    // Chave com tipo de emissão 9 (posição 35).
    QString chave = ChaveNFCe;
    // Index 34 is position 35. The check digit at the end is left as it was: these methods look at
    // the emission type and don't recalculate the key.
    chave[34] = QLatin1Char('9');
    n.infNFe.ID = QStringLiteral("NFe") + chave;

    // Offline, version 2 puts more fields between environment and token: the day of issue (01),
    // the total (18.43) and the digest in hexadecimal. The hash comes last and is not compared
    // here.
    const QString v2 = nfe->GerarURLQRCodeV2(n);
    EXPECT_TRUE(v2.startsWith(URLQRCodeSP + QStringLiteral("?p=") + chave
        + QStringLiteral("|2|2|01|18.43|6162634445462b2f3132333d|1|"))) << v2.toStdString();

    const QString v3 = nfe->GerarURLQRCodeV3(n);
    // This is exactly the text that gets signed: no address before it and no "|" after it. An
    // extra character would make the check at the end fail.
    const QString dados = chave + QStringLiteral("|3|2|01|18.43|2|52998224725");
    ASSERT_TRUE(v3.startsWith(URLQRCodeSP + QStringLiteral("?p=") + dados + QLatin1Char('|'))) << v3.toStdString();
    // A assinatura RSA-SHA1 do texto confere com o certificado da empresa.
    const QByteArray assinatura = QByteArray::fromBase64(v3.section(QLatin1Char('|'), -1).toLatin1());
    // An RSA signature has the size of the key: 256 bytes for 2048 bits.
    EXPECT_EQ(assinatura.size(), 256);
    EXPECT_TRUE(nfe->SSL().ValidarHash(dados, TSSLDgst::dgstSHA1, assinatura, true));
}

TEST_F(QRCodeTeste, SemCSCFalhaComMensagemClara)
{
    struct Caso {
        const char* csc;
        const char* idCSC;
    };
    // A CSC made of spaces counts as empty, and an identifier "0" counts as missing. The first two
    // cases lack the CSC and the other two lack the identifier.
    for (const Caso& c : {Caso{"", "000001"}, Caso{"   ", "1"}, Caso{"ABC", ""}, Caso{"ABC", "0"}}) {
        nfe->Configuracoes().Geral().SetCSC(QString::fromLatin1(c.csc));
        nfe->Configuracoes().Geral().SetIdCSC(QString::fromLatin1(c.idCSC));
        // Both versions that use the CSC go through the four cases. The call needs nfe.get()
        // because ->* works on a plain pointer.
        for (auto gerar : {&TDoxNFe::GerarURLQRCodeV1, &TDoxNFe::GerarURLQRCodeV2}) {
            const QString msg = Falha([&] { (nfe.get()->*gerar)(n); });
            EXPECT_TRUE(msg.startsWith(QStringLiteral("CSC não configurado"))) << c.csc << "/" << c.idCSC << ": "
                                                                              << msg.toStdString();
        }
        // A versão 3 não usa CSC.
        EXPECT_EQ(Falha([&] { nfe->GerarURLQRCodeV3(n); }), QString());
    }
}

TEST_F(QRCodeTeste, URLDeConsulta)
{
    // This address comes from the table loaded by the base fixture, before the test replaces it.
    EXPECT_EQ(nfe->GetURLConsulta(35, TDoxTipoAmbiente::taHomologacao, 4.00), URLConsultaSP);
    // Leiaute 3.10: versão 0, a chave sem versão.
    nfe->Configuracoes().WebServices().SetParams(
        QStringList{QStringLiteral("[NFCe_SP_H]"), QStringLiteral("URL-ConsultaNFCe=https://sp.teste/sem-versao"),
            QStringLiteral("URL-ConsultaNFCe_2.00=https://sp.teste/v2")});
    // From here on the new table is in force. The two keys differ just in the suffix, so the
    // answers below show which one each layout looks up.
    nfe->LerParamsIni(false);
    EXPECT_EQ(nfe->GetURLConsulta(35, TDoxTipoAmbiente::taHomologacao, 3.10), QStringLiteral("https://sp.teste/sem-versao"));
    EXPECT_EQ(nfe->GetURLConsulta(35, TDoxTipoAmbiente::taHomologacao, 4.00), QStringLiteral("https://sp.teste/v2"));
}

// ------------------------------------------------------------ lista de notas

TEST_F(ComponenteNFeTeste, NFCeCarregadaAssinadaValidadaEGravada)
{
    NotaFiscal& nota = NotaNFCe();
    // Assinar does more than sign: it generates the XML, fills in the QR-Code group and, with this
    // configuration, saves the file. The checks below depend on all of it.
    nota.Assinar();

    const QString xml = nota.XMLAssinadoAtual();
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(nota.XMLAtual(), xml);
    EXPECT_EQ(nota.NumID(), ChaveNFCe);
    // O QR-Code e a URL de consulta ficam fora do elemento assinado, antes da
    // assinatura (ordem do leiaute).
    const qsizetype fimInf = xml.indexOf(QStringLiteral("</infNFe>"));
    const qsizetype supl = xml.indexOf(QStringLiteral("<infNFeSupl>"));
    const qsizetype sig = xml.indexOf(QStringLiteral("<Signature"));
    EXPECT_TRUE(fimInf < supl && supl < sig) << fimInf << " " << supl << " " << sig;
    // The expected text is generated again from the signed note and must match the one stored in
    // the model.
    const QString qrEsperado = nfe->GerarURLQRCodeV2(nota.NFe());
    EXPECT_EQ(nota.NFe().infNFeSupl.qrCode, qrEsperado);
    // The model keeps the plain text, while in the XML the markup characters are escaped; that is
    // why the comparison goes through toHtmlEscaped.
    EXPECT_TRUE(xml.contains(QStringLiteral("<qrCode>") + qrEsperado.toHtmlEscaped() + QStringLiteral("</qrCode>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<urlChave>") + URLConsultaSP + QStringLiteral("</urlChave>")));
    EXPECT_FALSE(nota.NFe().signature.DigestValue.isEmpty());
    // The reference is "#" followed by the Id of infNFe, which ties the signature to that element.
    EXPECT_EQ(nota.NFe().signature.URI, QStringLiteral("#NFe") + ChaveNFCe);

    EXPECT_TRUE(nota.Validar());

    QString msg;
    // The component checks its own signature here, and Xmlsec below gives an outside opinion, so
    // an error shared by signing and checking would not go unnoticed.
    EXPECT_TRUE(nfe->SSL().SSLXmlSignClass()->ValidarAssinatura(xml, msg, QStringLiteral("infNFe"))) << msg.toStdString();
    const QString xs = Xmlsec(pasta, xml, QStringLiteral("infNFe"));
    // "pular" means that the outside check was skipped, and then nothing is compared.
    if (xs != QLatin1String("pular")) { EXPECT_EQ(xs, QString()) << xs.toStdString(); }

    // Assinar já gravou com o nome da chave na pasta das NFC-e.
    ASSERT_EQ(ArquivosEm(QStringLiteral("nfe")), QStringList{ChaveNFCe + QStringLiteral("-nfe.xml")});
    // Saving again uses the same name, and after it NomeArq holds the full path that the rest of
    // the test reads.
    EXPECT_TRUE(nota.GravarXML());
    EXPECT_TRUE(nota.NomeArq().endsWith(QStringLiteral("/") + ChaveNFCe + QStringLiteral("-nfe.xml")));
    QFile f(nota.NomeArq());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString gravado = QString::fromUtf8(f.readAll()).trimmed();
    EXPECT_TRUE(gravado.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe")));

    // Lido de volta do arquivo: mesmo documento, mesma assinatura.
    TDoxNFe outro;
    outro.Configuracoes().Geral().SetModeloDF(TpcnModeloDF::moNFCe);
    ASSERT_TRUE(outro.NotasFiscais().LoadFromFile(nota.NomeArq()));
    ASSERT_EQ(outro.NotasFiscais().Count(), 1);
    EXPECT_EQ(outro.NotasFiscais().Items(0).NumID(), ChaveNFCe);
    EXPECT_EQ(outro.NotasFiscais().Items(0).NomeArq(), nota.NomeArq());
    // After loading, the signed text is the text of the file, declaration included, and not a new
    // one generated from the model.
    EXPECT_EQ(outro.NotasFiscais().Items(0).XMLAssinadoAtual().trimmed(), gravado);
    EXPECT_EQ(outro.NotasFiscais().Items(0).NFe().infNFeSupl.qrCode, qrEsperado);
}

TEST_F(ComponenteNFeTeste, AssinaturaSemSalvarESemQRCodeNaNFe)
{
    // With this option a note that was only signed and has no authorization yet isn't saved, so
    // the folder stays empty.
    nfe->Configuracoes().Arquivos().SetSalvarApenasNFeProcessadas(true);
    NotaFiscal& nota = NotaNFCe();
    nota.Assinar();
    EXPECT_TRUE(ArquivosEm(QStringLiteral("nfe")).isEmpty());

    // NF-e com DANFE retrato: sem QR-Code nem URL de consulta.
    nfe->Configuracoes().Geral().SetModeloDF(TpcnModeloDF::moNFe);
    TDoxNFe nfe55;
    // The configuration is copied into another component so that the NF-e starts from an empty
    // list.
    nfe55.Configuracoes().Assign(nfe->Configuracoes());
    nfe55.Configuracoes().Geral().SetModeloDF(TpcnModeloDF::moNFe);
    NotaFiscal& n55 = nfe55.NotasFiscais().Add();
    ApoioNFeXml::MontarNFe(n55.NFe());
    n55.NFe().Ide.tpImp = TDoxTipoImpressao::tiRetrato;
    n55.Assinar();
    EXPECT_TRUE(n55.NFe().infNFeSupl.qrCode.isEmpty());
    EXPECT_FALSE(n55.XMLAssinadoAtual().contains(QStringLiteral("infNFeSupl")));
    EXPECT_TRUE(n55.Validar());
}

TEST_F(ComponenteNFeTeste, ValidacaoComFalhaMostraNumeroEAlertas)
{
    nfe->Configuracoes().Geral().SetExibirErroSchema(false);
    NotaFiscal& nota = NotaNFCe();
    nota.NFe().Emit.xNome.clear();  // obrigatório
    // The field was cleared in the model; generating the XML carries the gap into the text, where
    // validation finds it.
    nota.GerarXML();
    const QString curta = Falha([&] { nota.Validar(); });
    EXPECT_TRUE(curta.startsWith(QStringLiteral("Falha na validação dos dados da nota: 77\n"))) << curta.toStdString();
    // With the schema errors hidden, the exception carries the short message, the same one kept in
    // ErroValidacao().
    EXPECT_EQ(curta, nota.ErroValidacao());
    EXPECT_TRUE(nota.ErroValidacaoCompleto().startsWith(nota.ErroValidacao() + QLatin1Char('\n')));
    // The complete error is the short one, a line break and the details. The + 1 stands for the
    // line break, so this requires at least one character of detail.
    EXPECT_GT(nota.ErroValidacaoCompleto().size(), nota.ErroValidacao().size() + 1);

    nfe->Configuracoes().Geral().SetExibirErroSchema(true);
    // The same failure now throws the complete text; the option changes what is shown and not what
    // is detected.
    EXPECT_EQ(Falha([&] { nota.Validar(); }), nota.ErroValidacaoCompleto());

    // Texto sem NFe.
    NotaFiscal& vazia = nfe->NotasFiscais().Add();
    vazia.SetXMLAtual(QStringLiteral("<outro/>"));
    // The note was added empty, hence number 0 in the message.
    EXPECT_TRUE(Falha([&] { vazia.Validar(); }).contains(QStringLiteral("Falha na validação dos dados da nota: 0")));
    EXPECT_TRUE(vazia.ErroValidacaoCompleto().endsWith(QStringLiteral("NFe não encontrada no XML")));
}

TEST_F(ComponenteNFeTeste, CargaDeTextoComUmaOuMaisNotas)
{
    NotaFiscal& a = NotaNFCe();
    a.Assinar();
    // The text has to be copied before Clear, because the reference a stops being valid when the
    // list is emptied.
    const QString nfce = a.XMLAssinadoAtual();
    // Drops the declaration, which may not appear in the middle of the nfeProc built below.
    const QString semDecl = nfce.mid(nfce.indexOf(QStringLiteral("<NFe")));
    nfe->NotasFiscais().Clear();

    // Duas NFe seguidas: dois itens; BOM e declaração são aceitos.
    EXPECT_TRUE(nfe->NotasFiscais().LoadFromString(QChar(0xFEFF) + nfce + QStringLiteral("\n ") + semDecl));
    EXPECT_EQ(nfe->NotasFiscais().Count(), 2);

    // Um nfeProc: um item com o texto inteiro e o protocolo lido.
    nfe->NotasFiscais().Clear();
    const QString proc = QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">") + semDecl
        + QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>") + ChaveNFCe
        + QStringLiteral("</chNFe><dhRecbto>2025-07-01T09:31:00-03:00</dhRecbto><nProt>135250000000001</nProt>"
                         "<digVal>x</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>"
                         "</protNFe></nfeProc>");
    EXPECT_TRUE(nfe->NotasFiscais().LoadFromString(proc));
    ASSERT_EQ(nfe->NotasFiscais().Count(), 1);
    EXPECT_TRUE(nfe->NotasFiscais().Items(0).XMLAtual().contains(QStringLiteral("<nfeProc")));
    // The status comes from the protocol inside the nfeProc, and with 100 the note counts as
    // confirmed.
    EXPECT_EQ(nfe->NotasFiscais().Items(0).cStat(), 100);
    EXPECT_TRUE(nfe->NotasFiscais().Items(0).Confirmada());
    EXPECT_TRUE(nfe->NotasFiscais().Items(0).Validar());  // valida a parte NFe

    // Texto sem "</NFe>": nada carregado; verdadeiro só se a lista já tinha notas.
    EXPECT_TRUE(nfe->NotasFiscais().LoadFromString(QStringLiteral("<cte/>")));
    nfe->NotasFiscais().Clear();
    EXPECT_FALSE(nfe->NotasFiscais().LoadFromString(QStringLiteral("<cte/>")));

    // Arquivo que não existe.
    EXPECT_EQ(Falha([&] { nfe->NotasFiscais().LoadFromFile(pasta.Arquivo(QStringLiteral("nao.xml"))); }),
        QStringLiteral("Arquivo: %1 não encontrado.").arg(pasta.Arquivo(QStringLiteral("nao.xml"))));
}

TEST_F(ComponenteNFeTeste, XMLAssinadoAssinaQuandoPreciso)
{
    NotaFiscal& nota = NotaNFCe();
    // Before signing, XMLAssinadoAtual() gives empty text and doesn't sign by itself.
    // XMLAssinado(), on the next line, signs when there is no signature yet.
    EXPECT_TRUE(nota.XMLAssinadoAtual().isEmpty());
    const QString xml = nota.XMLAssinado();
    EXPECT_TRUE(XmlPossuiAssinatura(xml));
    EXPECT_EQ(nota.XMLAssinadoAtual(), xml);
    // Gerar de novo depois de assinado repete a assinatura do modelo.
    EXPECT_EQ(nota.GerarXML(), xml);
    EXPECT_EQ(nota.XMLAssinadoAtual(), xml);
}

TEST_F(ComponenteNFeTeste, QRCodePostoNoTextoAssinadoTemOsBytesDeUmaNovaEscrita)
{
    // O grupo do QR-Code entra no texto assinado sem escrever o documento de
    // novo: o texto, os alertas e a assinatura têm de ser os de uma escrita
    // completa do modelo, também ao assinar de novo.
    struct Caso {
        const char* nome;
        // Changes the note before it is signed, so the change is part of the signed content or of
        // the group written beside it.
        std::function<void(TNFe&)> preparar;
    };
    // The offline case is the strictest about order: its QR-Code carries the digest, which is
    // known only after signing. The case with a protocol changes the root to nfeProc, and so the
    // place where the group has to enter.
    const std::vector<Caso> casos{
        {"normal", [](TNFe&) {}},
        {"contingência offline (QR com o digest)", [](TNFe& n) { n.Ide.tpEmis = TDoxTipoEmissao::teOffLine; }},
        {"campo obrigatório vazio (alerta)", [](TNFe& n) { n.Emit.xNome.clear(); }},
        {"QR antigo no modelo e protocolo (raiz nfeProc)",
            [](TNFe& n) {
                n.infNFeSupl.qrCode = QStringLiteral("https://antigo.teste/qrcode?p=velho");
                n.infNFeSupl.urlChave = QStringLiteral("https://antigo.teste");
                n.procNFe.nProt = QStringLiteral("135250000000001");
                n.procNFe.chDFe = ChaveNFCe;
                n.procNFe.cStat = 100;
            }},
        {"texto com acento e caractere de marcação",
            [](TNFe& n) { n.Det.Items(0).Prod.xProd = QStringLiteral("PÃO & CAFÉ <ESPECIAL>"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = NotaNFCe();
        c.preparar(nota.NFe());
        nota.Assinar();
        const QString xml = nota.XMLAssinadoAtual();
        const QString alertas = nota.Alertas();
        EXPECT_EQ(nota.XMLAtual(), xml);
        // In the case with an old QR-Code in the model, this shows that the group was replaced and
        // not added a second time.
        EXPECT_EQ(xml.count(QStringLiteral("<infNFeSupl>")), 1);
        EXPECT_TRUE(xml.contains(QStringLiteral("<urlChave>") + URLConsultaSP + QStringLiteral("</urlChave>")));
        QString msg;
        EXPECT_TRUE(nfe->SSL().SSLXmlSignClass()->ValidarAssinatura(xml, msg, QStringLiteral("infNFe")))
            << msg.toStdString();

        // GerarXML writes the whole document from the model, so equality here means that the
        // inserted group matches a full writing byte for byte.
        EXPECT_EQ(nota.GerarXML(), xml);
        EXPECT_EQ(nota.Alertas(), alertas);
        // Signing again can give the same bytes because this RSA signature has no random part:
        // same content and same key, same result.
        nota.Assinar();
        EXPECT_EQ(nota.XMLAssinadoAtual(), xml);
        EXPECT_EQ(nota.Alertas(), alertas);
    }
}

TEST_F(ComponenteNFeTeste, NomesDeArquivo)
{
    NotaFiscal& nota = NotaNFCe();
    // The name comes from the Id, which is still empty because the XML was not generated; GerarXML
    // fills it in next.
    EXPECT_EQ(Falha([&] { nota.CalcularNomeArquivo(); }), QStringLiteral("ID Inválido. Impossível Salvar XML"));
    nota.GerarXML();
    EXPECT_EQ(nota.CalcularNomeArquivo(), ChaveNFCe + QStringLiteral("-nfe.xml"));
    // Nome com pasta: a pasta dada é ignorada.
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto(QStringLiteral("/x/y.xml"), QStringLiteral("/outra")),
        QStringLiteral("/x/y.xml"));
    // A name without a folder is joined to the folder given.
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto(QStringLiteral("y.xml"), QStringLiteral("/outra")),
        QStringLiteral("/outra/y.xml"));
    // Um Id vindo de fora com caminho nunca vira nome de arquivo.
    nota.NFe().infNFe.ID = QStringLiteral("NFe../../etc/passwd");
    // What follows "NFe" must be a key. Since the name is built from it, a text with "../" would
    // otherwise lead out of the folder.
    EXPECT_EQ(Falha([&] { nota.CalcularNomeArquivo(); }), QStringLiteral("ID Inválido. Impossível Salvar XML"));
}

// ------------------------------------------------------------ impressão

TEST_F(ComponenteNFeTeste, ImpressaoLigadaPorInterface)
{
    // Sem impressão ligada.
    EXPECT_EQ(Falha([&] { nfe->ImprimirEvento(); }), QStringLiteral("Componente DANFE não associado."));
    // The error goes to the log as well as to the exception, and just once.
    EXPECT_EQ(Log, QStringList{QStringLiteral("ERRO: Componente DANFE não associado.")});
    EXPECT_EQ(Falha([&] { nfe->NotasFiscais().Imprimir(); }), QStringLiteral("Componente DANFE não associado."));
    NotaFiscal& nota = NotaNFCe();
    // The note knows its own model, so the message speaks of DANFCe; the list above speaks of
    // DANFE.
    EXPECT_EQ(Falha([&] { nota.Imprimir(); }), QStringLiteral("Componente DANFCe não associado."));

    auto danfe = std::make_unique<TImpressaoFalsa>();
    danfe->SetTipoDANFE(TDoxTipoImpressao::tiNFCe);
    nfe->SetDANFE(danfe.get());
    // The link works both ways: the component points to the printer and the printer to the
    // component.
    EXPECT_EQ(danfe->DoxNFe(), nfe.get());
    // A new note takes its print type from the linked printer. This line also leaves a second note
    // in the list.
    EXPECT_EQ(nfe->NotasFiscais().Add().NFe().Ide.tpImp, TDoxTipoImpressao::tiNFCe);

    nota.Imprimir();
    nfe->ImprimirEvento();
    nfe->ImprimirInutilizacaoPDF();
    nfe->NotasFiscais().ImprimirPDF();
    // A marca de cancelada vale só durante a impressão, também na falha.
    danfe->FalharAoImprimir = true;
    // The failure must reach the caller, and the mark must still be undone on the way out, as the
    // next lines check.
    EXPECT_FALSE(Falha([&] { nfe->NotasFiscais().ImprimirCancelado(); }).isEmpty());
    EXPECT_TRUE(danfe->CanceladaDuranteImpressao);
    EXPECT_FALSE(danfe->Cancelada());
    // The parentheses keep the commas of the list from being read as separate arguments of the
    // macro. The calls for a single note give its number, 77, and those for the list give "todas".
    EXPECT_EQ(danfe->Pedidos, (QStringList{QStringLiteral("DANFE 77"), QStringLiteral("EVENTO"), QStringLiteral("INUTPDF"),
                                 QStringLiteral("PDF todas"), QStringLiteral("DANFE todas")}));

    // Trocar a impressão desfaz a ligação da anterior; destruir a ligada a solta.
    auto outra = std::make_unique<TImpressaoFalsa>();
    // The previous printer has to be alive at this point, because the component clears its side of
    // the link.
    nfe->SetDANFE(outra.get());
    EXPECT_EQ(danfe->DoxNFe(), nullptr);
    outra.reset();
    // Without this release the component would keep a pointer to a destroyed object.
    EXPECT_EQ(nfe->DANFE(), nullptr);
}

TEST(ImpressaoBase, ValorLiquidoDoItem)
{
    TImpressaoFalsa danfe;
    TNFe n;
    TDetCollectionItem& d = n.Det.New();
    d.Prod.vProd = ApoioNFeXml::M("100");
    d.Prod.vDesc = ApoioNFeXml::M("10");
    d.Prod.vOutro = ApoioNFeXml::M("5");
    d.Prod.vFrete = ApoioNFeXml::M("3");
    d.Prod.vSeg = ApoioNFeXml::M("2");
    d.Imposto.ICMS.vICMSDeson = ApoioNFeXml::M("7");
    // Flag 2 subtracts the discount: 100 - 10 = 90, and with the exempted ICMS also shown as a
    // discount, 83. Flags 1, 4 and 8 add 5 when used alone, but with all of them on the additions
    // come to 10 (other 5, freight 3, insurance 2): 100 - 10 - 7 + 10 = 93.
    struct Caso {
        int flags;
        bool deson;
        double valor;
    };
    for (const Caso& c : {Caso{0, false, 100}, Caso{2, false, 90}, Caso{2, true, 83}, Caso{4, false, 105},
             Caso{1, false, 105}, Caso{8, false, 105}, Caso{15, true, 93}}) {
        danfe.SetExibeICMSDesoneradoComoDesconto(c.deson);
        EXPECT_DOUBLE_EQ(danfe.CalcularValorLiquidoItem(n, 0, c.flags), c.valor) << c.flags;
    }
    // The note has a single item, at index 0. An index after the end or a negative one gives 0
    // instead of reading outside the list.
    EXPECT_EQ(danfe.CalcularValorLiquidoItem(n, 1, 0), 0);
    EXPECT_EQ(danfe.CalcularValorLiquidoItem(n, -1, 0), 0);
}

// ------------------------------------------------------------ textos de fora

TEST_F(ComponenteNFeTeste, TextosDeForaSaemSimplesOuRecusadosComCampoECaractere)
{
    for (const TTextoFiscalCaso& caso : TextosFiscaisDeFora()) {
        // Each text gets a new note, so a refused one doesn't spoil the next case.
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = NotaNFCe();
        nota.NFe().Det.Items(1).Prod.xProd = caso.entrada;
        nota.Assinar();
        // Falha gives empty text when nothing is thrown. Both outcomes are allowed here, and
        // ConfereTextoFiscal decides from the case which one was due.
        const QString falha = Falha([&] { nota.Validar(); });
        ConfereTextoFiscal(caso, nota.XMLAssinadoAtual(), falha, QStringLiteral("xProd"));
    }
}

TEST_F(ComponenteNFeTeste, XCampoSaiComoAConferenciaOLe)
{
    NotaFiscal& nota = NotaNFCe();
    TobsContCollectionItem& obs = nota.NFe().InfAdic.obsCont.New();
    // Three things to clean in one name: spaces at both ends, an en dash (U+2013) and a control
    // character (U+001D). The expected result is "Lote-A".
    obs.xCampo = QString::fromUtf16(u"  Lote\u2013A\u001D  ");
    obs.xTexto = QStringLiteral("123");
    nota.Assinar();
    // The schema has to accept the note too, which shows that the cleaned name is what reached the
    // XML being validated.
    EXPECT_EQ(Falha([&] { nota.Validar(); }), QString());
    EXPECT_TRUE(nota.XMLAssinadoAtual().contains(QStringLiteral("<obsCont xCampo=\"Lote-A\"><xTexto>123</xTexto>")))
        << nota.XMLAssinadoAtual().toStdString();
}

TEST_F(ComponenteNFeTeste, DocumentoGravadoEPastaSoDoDono)
{
    // um arquivo antigo com o mesmo nome, legível por todos
    QDir().mkpath(pasta.Arquivo(QStringLiteral("nfe")));
    // The name must be the one Assinar will use, so that the old file is really overwritten.
    const QString nome = pasta.Arquivo(QStringLiteral("nfe/") + ChaveNFCe + QStringLiteral("-nfe.xml"));
    pasta.Grava(QStringLiteral("nfe/") + ChaveNFCe + QStringLiteral("-nfe.xml"), "antigo");
    // Starts from mode 0644. Writing over an existing file normally keeps its permissions, so the
    // 0600 expected below shows that the component restricts them itself.
    QFile::setPermissions(nome, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);

    NotaFiscal& nota = NotaNFCe();
    nota.Assinar();
    EXPECT_EQ(ModoDoArquivo(nome), 0600u);
    // gravado de novo, numa pasta que ainda não existe
    nfe->Configuracoes().Arquivos().SetPathNFe(pasta.Arquivo(QStringLiteral("novas/nfe")) + QLatin1Char('/'));
    EXPECT_TRUE(nota.GravarXML(QString(), pasta.Arquivo(QStringLiteral("novas/nfe"))));
    EXPECT_EQ(ConfereSoDoDono(pasta.Arquivo(QStringLiteral("novas"))), 1);
    // The parent folder is checked as well: a folder created with default permissions would
    // usually be open to other users for reading.
    EXPECT_EQ(ModoDoArquivo(pasta.Arquivo(QStringLiteral("novas"))), 0700u);
}

}  // namespace componente_n_fe_test
