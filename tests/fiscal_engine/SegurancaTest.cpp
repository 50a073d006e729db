// Objeto de segurança: escolha dos back ends, senha, fontes do certificado,
// dados do certificado, hashes e assinaturas RSA (OpenSSL).
#include "fiscal/engine/DoxDFeOpenSSL.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/Ferramentas.h"
#include "tests/support/PastaTemporaria.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/TextoNasFalhas.h"

namespace {

// A failed setup is recorded without stopping the test, so the reference still comes back and the
// caller goes on with paths that may not exist. Look first at this failure's text when later
// checks in the same test fail too.
const TCertificadosTeste& Certs()
{
    const auto& c = TCertificadosTeste::Instancia();
    if (!c.Ok()) ADD_FAILURE() << c.Erro().toStdString();
    return c;
}

// Mensagem da exceção do motor fiscal lançada por f ("" se nada foi lançado).
template <typename F>
QString MensagemDe(F&& f)
{
    // Only EDoxException is turned into text. Another exception type passes through and fails the
    // test. An empty result therefore stands for "nothing was thrown", which is how the success
    // cases use it when they compare with QString().
    try {
        f();
    } catch (const EDoxException& e) {
        return e.Mensagem();
    }
    return {};
}

// Prepares the object but loads no certificate, so each test decides when the load happens. With
// an empty pfx no source is set, which lets the URL tests add an address and a cache file
// themselves.
std::unique_ptr<TDFeSSL> NovoSSL(const QString& pfx = {}, const QString& senha = QStringLiteral("1234"))
{
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    if (!pfx.isEmpty()) ssl->SetArquivoPFX(pfx);
    ssl->SetSenha(senha);
    return ssl;
}

// The exit code is dropped here. If the tool fails, it shows up as a text mismatch in the caller.
// Trimming removes the final line break so that whole lines can be compared.
QString SaidaOpenSSL(const QStringList& args)
{
    QByteArray saida;
    TCertificadosTeste::Rodar(QStringLiteral("openssl"), args, &saida);
    return QString::fromUtf8(saida).trimmed();
}

} // namespace

// ---------------------------------------------------------------- escolha dos back ends

TEST(SegurancaBackEnds, RecusasComOsTextosEEstadoMantido)
{
    // The defaults are read before the first setter call, because the steps below change the
    // object's state.
    TDFeSSL ssl;
    EXPECT_EQ(ssl.SSLType(), TSSLType::LT_TLSv1_2);
    EXPECT_EQ(ssl.SSLDgst(), TSSLDgst::dgstSHA1);
    EXPECT_EQ(ssl.StoreName(), QStringLiteral("My"));
    EXPECT_EQ(ssl.TimeOut(), 5000);
    EXPECT_TRUE(ssl.UseCertificateHTTP());

    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    // The address is kept to prove identity: after a refused change the very same back end object
    // must still be in place, not a new one of the same kind.
    TDFeSSLCryptClass* antes = ssl.SSLCryptClass();
    EXPECT_EQ(MensagemDe([&] { ssl.SetSSLCryptLib(TSSLCryptLib::cryCapicom); }),
        QStringLiteral("Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}"));
    EXPECT_EQ(ssl.SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(ssl.SSLCryptClass(), antes);
    EXPECT_FALSE(MensagemDe([&] { ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt); }).isEmpty());
    EXPECT_EQ(ssl.SSLCryptClass(), antes);

    struct Caso {
        TSSLXmlSignLib lib;
        const char* msg;
    };
    const Caso casos[] = {
        {TSSLXmlSignLib::xsXmlSec,
            "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou {$DEFINE DFE_SEM_XMLSEC}"},
        {TSSLXmlSignLib::xsMsXml, "Suporte a \"xsMsXml\" foi desativado por compilação {$DEFINE DFE_SEM_MSXML}"},
        {TSSLXmlSignLib::xsMsXmlCapicom,
            "Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de compilação {$DEFINE DFE_SEM_MSXML}"},
    };
    for (const auto& c : casos) {
        // Goes back to the working value before each refusal, so that one case does not depend on
        // what the previous one left behind.
        ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        EXPECT_EQ(MensagemDe([&] { ssl.SetSSLXmlSignLib(c.lib); }), QString::fromUtf8(c.msg));
        // The option keeps its former value although the object behind it has been replaced by the
        // base class, so the value alone does not show that signing is available.
        EXPECT_EQ(ssl.SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
        // Fatal on purpose: the next check dereferences this pointer.
        ASSERT_NE(ssl.SSLXmlSignClass(), nullptr);
        // O back end antigo saiu: sobra a base, que recusa.
        EXPECT_EQ(MensagemDe([&] { ssl.SSLXmlSignClass()->Assinar("<a/>", "a", "a", {}, {}, {}, {}, {}); }),
            QStringLiteral("TDFeSSLXmlSignClass.Assinar, não implementado"));
    }

    // The HTTP choice behaves unlike the other two. A refused crypto choice keeps both value and
    // object, a refused signing choice keeps the value but swaps the object, and here the
    // requested value stays set and an object still exists. Only the start of the message is
    // compared.
    const QString indy = MensagemDe([&] { ssl.SetSSLHttpLib(TSSLHttpLib::httpIndy); });
    EXPECT_TRUE(indy.startsWith(QStringLiteral("Suporte a \"httpIndy\" disponível quando: "))) << indy.toStdString();
    EXPECT_EQ(ssl.SSLHttpLib(), TSSLHttpLib::httpIndy);
    EXPECT_NE(ssl.SSLHttpClass(), nullptr);
}

// The refusals carry the name of the class that answered. With no library chosen it is the base
// TDFeSSLCryptClass, and after choosing OpenSSL it is TDFeOpenSSL.
TEST(SegurancaBackEnds, BaseRecusaOperacoesNaoSuportadas)
{
    TDFeSSL ssl;
    EXPECT_EQ(MensagemDe([&] { ssl.LerCertificadosStore(); }),
        QStringLiteral("\"LerCertificadosStore\" não suportado em: TDFeSSLCryptClass"));
    EXPECT_EQ(MensagemDe([&] { ssl.CalcHash(QByteArray("abc"), TSSLDgst::dgstSHA1); }),
        QStringLiteral("\"CalcHash\" não suportado em: TDFeSSLCryptClass"));
    // A source has to be set first. Without one, loading would stop at the message about
    // unspecified sources and never reach the back end's own refusal.
    ssl.SetDadosPFX("xx");
    EXPECT_EQ(MensagemDe([&] { ssl.CarregarCertificado(); }),
        QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: TDFeSSLCryptClass"));
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    // Setting the serial number empties the PFX data given above, so the load now takes the serial
    // number route, which the OpenSSL back end does not support.
    ssl.SetNumeroSerie(QStringLiteral("1A"));
    EXPECT_EQ(MensagemDe([&] { ssl.CarregarCertificado(); }),
        QStringLiteral("\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeOpenSSL"));
}

// ---------------------------------------------------------------- fontes e senha

TEST(SegurancaFontes, FontesSeExcluemENumeroSerieNormalizado)
{
    // The paths and the address here need not exist, since this part only checks how the setters
    // clear one another. File and URL are the one pair that may stand together.
    TDFeSSL ssl;
    ssl.SetArquivoPFX(QStringLiteral("/tmp/a.pfx"));
    ssl.SetURLPFX(QStringLiteral("http://x/a.pfx"));
    EXPECT_EQ(ssl.ArquivoPFX(), QStringLiteral("/tmp/a.pfx")); // cache do URLPFX
    // Blanks are removed inside as well as at the ends, and letters become upper case: " 1a 2b "
    // turns into "1A2B". The same call clears both the file and the URL.
    ssl.SetNumeroSerie(QStringLiteral(" 1a 2b "));
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("1A2B"));
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
    EXPECT_TRUE(ssl.URLPFX().isEmpty());
    ssl.SetDadosPFX("abc");
    EXPECT_TRUE(ssl.NumeroSerie().isEmpty());
    ssl.SetArquivoPFX(QStringLiteral("/tmp/b.pfx"));
    EXPECT_TRUE(ssl.DadosPFX().isEmpty());

    TDFeSSL vazio;
    vazio.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(MensagemDe([&] { vazio.CarregarCertificado(); }),
        QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
    // With a source given, the failure changes from "not specified" to "not found", and the
    // message quotes the path as it was set.
    vazio.SetArquivoPFX(QStringLiteral("/nao/existe.pfx"));
    EXPECT_EQ(MensagemDe([&] { vazio.CarregarCertificado(); }),
        QStringLiteral("Arquivo: /nao/existe.pfx não encontrado"));
}

// Applying the function twice with the same key must give the text back, so one routine serves for
// both directions. The samples include texts shorter than the 9-byte key and one longer than it,
// with bytes outside ASCII.
TEST(SegurancaFontes, StrCryptReversivel)
{
    const QByteArray chave("123456789");
    for (const QByteArray& texto : {QByteArray("senha"), QByteArray("1234"), QByteArray("çãé!@#12345678901234")}) {
        const QByteArray c = StrCrypt(texto, chave);
        EXPECT_EQ(StrCrypt(c, chave), texto);
    }
    EXPECT_NE(StrCrypt("abc", "xyz"), QByteArray("abc"));
    // An empty key leaves the text untouched, and an empty text gives an empty result.
    EXPECT_EQ(StrCrypt("abc", ""), QByteArray("abc"));
    EXPECT_EQ(StrCrypt("", "k"), QByteArray());
    // Byte igual ao da chave fica como está.
    EXPECT_EQ(StrCrypt("1", "1"), QByteArray("1"));
}

TEST(SegurancaFontes, SenhaMesmaMantemCertificadoOutraDescarrega)
{
    auto ssl = NovoSSL(Certs().PFXEmpresa);
    EXPECT_EQ(ssl->Senha(), QStringLiteral("1234"));
    ssl->CarregarCertificado();
    EXPECT_TRUE(ssl->CertificadoLido());
    // Setting the password it already holds must not discard the certificate, otherwise a repeated
    // configuration would force a new load.
    ssl->SetSenha(QStringLiteral("1234"));
    EXPECT_TRUE(ssl->CertificadoLido());
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL); // mesmo valor: nada muda
    EXPECT_TRUE(ssl->CertificadoLido());
    // A different password drops the loaded certificate, since that one was opened with the former
    // password. The next use has to load again with the new one.
    ssl->SetSenha(QStringLiteral("outra"));
    EXPECT_FALSE(ssl->CertificadoLido());
    EXPECT_EQ(ssl->Senha(), QStringLiteral("outra"));
}

// ---------------------------------------------------------------- nomes do certificado

TEST(SegurancaDados, NomesDerivados)
{
    struct Caso {
        const char* sujeito;
        const char* razao;
        const char* cnpj;
    };
    // In the first row the CN runs up to the comma, and ":" splits it into the name "EMPRESA X"
    // and the document 12345678000195. In the third row the 14 characters after ":" are
    // "12.345.678/000", with only 11 digits, so no document results. The row ending in 00 has 14
    // digits, but the check digits for that number are 95, so the name is kept and the document
    // stays empty.
    const Caso casos[] = {
        {"CN=EMPRESA X:12345678000195, OU=AC", "EMPRESA X", "12345678000195"},
        {"C=BR, O=ICP-Brasil, OU=AC, CN=FULANO DE TAL:52998224725", "FULANO DE TAL", "52998224725"},
        // Só os 14 caracteres depois de ":" contam.
        {"CN=EMPRESA X:12.345.678/0001-95", "EMPRESA X", ""},
        {"CN=EMPRESA SEM DOC, OU=x", "EMPRESA SEM DOC", ""},
        {"CN=EMPRESA ERRADA:12345678000100", "EMPRESA ERRADA", ""},
        {"O=SEM NOME", "", ""},
    };
    for (const auto& c : casos) {
        // A new object for each row, so that a name or document found in one row cannot leak into
        // a row that expects an empty value.
        TDadosCertificado d;
        d.SetSubjectName(QString::fromUtf8(c.sujeito));
        EXPECT_EQ(d.RazaoSocial(), QString::fromUtf8(c.razao)) << c.sujeito;
        EXPECT_EQ(d.CNPJ(), QString::fromUtf8(c.cnpj)) << c.sujeito;
    }
    TDadosCertificado d;
    // The issuer's name is cut before "RFB", which gives "AC EXEMPLO". The second issuer has no
    // such mark, so its whole CN up to the comma is used. Reusing the object also shows that a new
    // issuer replaces the earlier result.
    d.SetIssuerName(QStringLiteral("CN=AC EXEMPLO RFB G2, OU=Secretaria"));
    EXPECT_EQ(d.Certificadora(), QStringLiteral("AC EXEMPLO"));
    d.SetIssuerName(QStringLiteral("C=BR, CN=AC OUTRA, O=X"));
    EXPECT_EQ(d.Certificadora(), QStringLiteral("AC OUTRA"));
}

TEST(SegurancaDados, CertificadoDaEmpresaLidoDoPFX)
{
    const auto& c = Certs();
    auto ssl = NovoSSL(c.PFXEmpresa);
    EXPECT_EQ(ssl->CertCNPJ(), TCertificadosTeste::CNPJEmpresa()); // carrega sob demanda
    const TDadosCertificado& d = ssl->DadosCertificado();
    EXPECT_EQ(d.RazaoSocial(), QStringLiteral("EMPRESA TESTE"));
    EXPECT_EQ(d.Certificadora(), QStringLiteral("AC TESTE"));
    EXPECT_EQ(d.SubjectName(), QStringLiteral("C=BR, O=ICP-Brasil, OU=Certificado PJ A1, CN=EMPRESA TESTE:12345678000195"));
    EXPECT_EQ(d.Tipo(), TDFeTipoCertificado::tcA1);
    // The wide margin ties the test to a long validity period rather than to an exact date, so it
    // does not depend on the day the certificates were generated.
    EXPECT_GT(d.DataVenc(), QDateTime::currentDateTime().addDays(300));
    EXPECT_LT(d.DataInicioValidade(), QDateTime::currentDateTime());

    // Série, impressão digital e DER conferidos com a ferramenta openssl.
    const QString serial = SaidaOpenSSL({"x509", "-in", c.PemEmpresa, "-noout", "-serial"});
    // The tool prints the number after "serial=", so the prefix is added to our value and the
    // whole line is compared.
    EXPECT_EQ(QStringLiteral("serial=") + d.NumeroSerie(), serial);
    QString digital = SaidaOpenSSL({"x509", "-in", c.PemEmpresa, "-noout", "-fingerprint", "-sha1"});
    // The tool prints a label, "=" and then byte pairs separated by colons. Keeping what follows
    // "=" and dropping the colons turns "AA:BB" into "AABB", the form ThumbPrint uses.
    digital = digital.mid(digital.indexOf(QLatin1Char('=')) + 1).remove(QLatin1Char(':'));
    EXPECT_EQ(d.ThumbPrint(), digital);
    EXPECT_FALSE(d.DERBase64().isEmpty());
    // O PFX lido fica nos dados e as outras fontes se esvaziam.
    EXPECT_FALSE(ssl->DadosPFX().isEmpty());
    EXPECT_TRUE(ssl->ArquivoPFX().isEmpty());
}

TEST(SegurancaDados, CNPJOuCPFDasExtensoesICPBrasil)
{
    const auto& c = Certs();
    struct Caso {
        QString pfx;
        QString razao;
        QString doc;
    };
    // One certificate belongs to a company and the other to a person. CertCNPJ returns the
    // document in both cases, so callers must be ready for an 11-digit CPF as well as a 14-digit
    // CNPJ.
    const Caso casos[] = {
        {c.PFXSoSAN, QStringLiteral("EMPRESA SAN LTDA"), TCertificadosTeste::CNPJSoSAN()},
        {c.PFXPessoaFisica, QStringLiteral("FULANO DE TAL"), TCertificadosTeste::CPFPessoaFisica()},
    };
    for (const auto& caso : casos) {
        auto ssl = NovoSSL(caso.pfx);
        // This first read triggers the load, and the document is then taken from the certificate
        // already in memory.
        EXPECT_EQ(ssl->CertRazaoSocial(), caso.razao);
        EXPECT_EQ(ssl->CertCNPJ(), caso.doc) << caso.pfx.toStdString();
    }
}

TEST(SegurancaDados, PFXLegadoVencidoESenhaErrada)
{
    const auto& c = Certs();
    {
        auto ssl = NovoSSL(c.PFXLegado);
        EXPECT_EQ(MensagemDe([&] { ssl->CarregarCertificado(); }), QString());
        EXPECT_EQ(ssl->CertRazaoSocial(), QStringLiteral("EMPRESA LEGADA"));
    }
    {
        // An expired certificate still loads without an exception. Expiry is visible only through
        // the date, so a caller that cares has to compare it.
        auto ssl = NovoSSL(c.PFXVencido);
        EXPECT_LT(ssl->CertDataVenc(), QDateTime::currentDateTime());
    }
    // Both PFX variants must report a wrong password with the same opening text. What follows
    // "Error: " is not compared.
    for (const QString& pfx : {c.PFXEmpresa, c.PFXLegado}) {
        auto ssl = NovoSSL(pfx, QStringLiteral("errada"));
        const QString msg = MensagemDe([&] { ssl->CarregarCertificado(); });
        EXPECT_TRUE(msg.startsWith(
            QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\nError: ")))
            << msg.toStdString();
        // A failed load leaves the object empty but usable: the certificate data can still be read
        // and holds no serial number.
        EXPECT_FALSE(ssl->CertificadoLido());
        EXPECT_TRUE(ssl->DadosCertificado().NumeroSerie().isEmpty());
    }
}

// The certificate holds 12345678000195. A formatted copy of it passes, and so does 12345678000276,
// which shares the first eight digits and so belongs to the same company. A CPF is let through
// without matching the certificate. 11222333000181 has another root and is refused.
TEST(SegurancaDados, ValidarCNPJCertificado)
{
    auto ssl = NovoSSL(Certs().PFXEmpresa);
    EXPECT_EQ(MensagemDe([&] { ssl->ValidarCNPJCertificado(QStringLiteral("12.345.678/0001-95")); }), QString());
    EXPECT_EQ(MensagemDe([&] { ssl->ValidarCNPJCertificado(QStringLiteral("12345678000276")); }), QString()); // filial
    EXPECT_EQ(MensagemDe([&] { ssl->ValidarCNPJCertificado(QStringLiteral("52998224725")); }), QString()); // CPF
    EXPECT_EQ(MensagemDe([&] { ssl->ValidarCNPJCertificado(QStringLiteral("11222333000181")); }),
        QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
    // The root matches the certificate, so as a branch number this would pass. It is refused
    // because its check digits are wrong, with a different message from the one for a mismatch.
    EXPECT_TRUE(MensagemDe([&] { ssl->ValidarCNPJCertificado(QStringLiteral("12345678000100")); })
                    .startsWith(QStringLiteral("Erro CNPJ Documento: ")));
}

// ---------------------------------------------------------------- hashes

TEST(SegurancaHash, DigestsDeTextosConhecidos)
{
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    struct Caso {
        TSSLDgst dgst;
        const char* hexa;
    };
    // Digests of "abc" in upper-case hexadecimal. The comparison is byte for byte, so lower-case
    // output would fail.
    const Caso casos[] = {
        {TSSLDgst::dgstMD4, "A448017AAF21D8525FC10AE87AA6729D"},
        {TSSLDgst::dgstMD5, "900150983CD24FB0D6963F7D28E17F72"},
        {TSSLDgst::dgstRMD160, "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"},
        {TSSLDgst::dgstSHA1, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {TSSLDgst::dgstSHA256, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {TSSLDgst::dgstSHA512,
            "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD"
            "454D4423643CE80E2A9AC94FA54CA49F"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ssl.CalcHash(QStringLiteral("abc"), c.dgst, TDFeSaidaHash::shHexa), QByteArray(c.hexa));

    // The same 20-byte SHA-1 digest in the other two forms: 28 characters in Base64 and 20 raw
    // bytes in binary.
    EXPECT_EQ(ssl.CalcHash(QStringLiteral("abc"), TSSLDgst::dgstSHA1, TDFeSaidaHash::shBase64),
        QByteArray("qZk+NkcGgWq6PiVxeFDCbJzQ2J0="));
    EXPECT_EQ(ssl.CalcHash(QStringLiteral("abc"), TSSLDgst::dgstSHA1, TDFeSaidaHash::shBinario).size(), 20);

    // Stream maior que um bloco de leitura, de um arquivo.
    TPastaTemporaria pasta;
    const QByteArray grande(100000, 'x');
    pasta.Grava(QStringLiteral("g.bin"), grande);
    QFile f(pasta.Arquivo(QStringLiteral("g.bin")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // These ten bytes must still count in the digest. If hashing began at the current position,
    // the result would differ from the one computed in memory below.
    f.read(10); // a posição não importa: o stream é relido do início
    EXPECT_EQ(ssl.CalcHash(&f, TSSLDgst::dgstSHA256, TDFeSaidaHash::shHexa),
        ssl.CalcHash(grande, TSSLDgst::dgstSHA256, TDFeSaidaHash::shHexa));

    for (TSSLDgst d : {TSSLDgst::dgstMD2, TSSLDgst::dgstSHA}) {
        // The expected name comes from the same class that reports the error, so this checks that
        // the message includes that name, not how the name is spelled.
        const QString nome = TDFeOpenSSL::NomeDigest(d);
        EXPECT_TRUE(MensagemDe([&] { ssl.CalcHash(QByteArray("abc"), d); })
                        .startsWith(QStringLiteral("Erro ao carregar Digest: ") + nome + QStringLiteral("\r\nError: ")));
    }
}

TEST(SegurancaHash, EntradasInvalidas)
{
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    // The cast selects the stream overload, since a bare nullptr does not say which form of
    // CalcHash is meant.
    EXPECT_EQ(MensagemDe([&] { ssl.CalcHash(static_cast<QIODevice*>(nullptr), TSSLDgst::dgstSHA1); }),
        QStringLiteral("Stream inválido"));
    // Empty content is an error rather than the well-known digest of zero bytes, so a caller that
    // forgot to fill its buffer gets a message instead of a valid-looking hash.
    EXPECT_EQ(MensagemDe([&] { ssl.CalcHash(QByteArray(), TSSLDgst::dgstSHA1); }), QStringLiteral("Stream vazio"));
    EXPECT_EQ(MensagemDe([&] { ssl.ValidarHash(QByteArray(), TSSLDgst::dgstSHA1, "x"); }), QStringLiteral("Stream vazio"));
    EXPECT_EQ(MensagemDe([&] { ssl.ValidarHash(QByteArray("a"), TSSLDgst::dgstSHA1, QByteArray()); }),
        QStringLiteral("Hash vazio"));
}

TEST(SegurancaHash, ValidarHashExigeDigestExato)
{
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    // No output form is passed here, and the default result of CalcHash is accepted as it stands
    // by ValidarHash.
    const QByteArray d = ssl.CalcHash(QByteArray("abc"), TSSLDgst::dgstSHA1);
    EXPECT_TRUE(ssl.ValidarHash(QByteArray("abc"), TSSLDgst::dgstSHA1, d));
    EXPECT_FALSE(ssl.ValidarHash(QByteArray("abd"), TSSLDgst::dgstSHA1, d));
    // Digest certo no meio de outros bytes não passa.
    EXPECT_FALSE(ssl.ValidarHash(QByteArray("abc"), TSSLDgst::dgstSHA1, "xx" + d + "yy"));
}

TEST(SegurancaHash, AssinaturaRSAConfereComOpenSSL)
{
    const auto& c = Certs();
    TPastaTemporaria pasta;
    auto ssl = NovoSSL(c.PFXEmpresa);
    const QByteArray texto("<SignedInfo>conteudo</SignedInfo>");
    for (TSSLDgst d : {TSSLDgst::dgstSHA1, TSSLDgst::dgstSHA256, TSSLDgst::dgstSHA512}) {
        // The final true asks for an RSA signature instead of a plain digest. Its size is that of
        // the key, 256 bytes for 2048 bits, whichever digest is used.
        const QByteArray sig = ssl->CalcHash(texto, d, TDFeSaidaHash::shBinario, true);
        EXPECT_EQ(sig.size(), 256);
        EXPECT_TRUE(ssl->ValidarHash(texto, d, sig, true));
        EXPECT_FALSE(ssl->ValidarHash(QByteArray("outro"), d, sig, true));

        // Conferência independente com a ferramenta openssl.
        pasta.Grava(QStringLiteral("t.txt"), texto);
        pasta.Grava(QStringLiteral("t.sig"), sig);
        const QString nome = TDFeOpenSSL::NomeDigest(d);
        QByteArray saida;
        // A shell is needed for the redirection and for "&&": the first command extracts the
        // public key from the certificate, the second checks the signature with it. The paths are
        // in single quotes so that blanks do not split them. All three values go into a single arg
        // call, so a percent sign inside a path is not expanded again.
        const int rc = TCertificadosTeste::Rodar(QStringLiteral("sh"),
            {"-c", QStringLiteral("openssl x509 -in '%1' -pubkey -noout > '%2/pub.pem' && openssl dgst -%3 -verify "
                                  "'%2/pub.pem' -signature '%2/t.sig' '%2/t.txt'")
                       .arg(c.PemEmpresa, pasta.Caminho(), nome)},
            &saida);
        EXPECT_EQ(rc, 0) << saida.toStdString();
    }
    // Só com o certificado público: confere, mas assinar recarrega o PFX.
    const QByteArray sig = ssl->CalcHash(texto, TSSLDgst::dgstSHA256, TDFeSaidaHash::shBinario, true);
    // The copy is taken now because loading the public certificate replaces the data it is read
    // from.
    const QString der = ssl->DadosCertificado().DERBase64();
    EXPECT_TRUE(ssl->CarregarCertificadoPublico(der));
    EXPECT_EQ(ssl->DadosCertificado().RazaoSocial(), QStringLiteral("EMPRESA TESTE"));
    // Checking a signature needs only the public key, so this works with no private key loaded.
    EXPECT_TRUE(ssl->ValidarHash(texto, TSSLDgst::dgstSHA256, sig, true));
    // Identical bytes can be expected because the signature uses PKCS#1 v1.5 padding, which
    // openssl dgst checks by default and which has no random part. Equality therefore shows that
    // the same private key is back in use.
    EXPECT_EQ(ssl->CalcHash(texto, TSSLDgst::dgstSHA256, TDFeSaidaHash::shBinario, true), sig);
    // Unusable input gives false here and not an exception, unlike CarregarCertificado.
    EXPECT_FALSE(ssl->CarregarCertificadoPublico(QString()));
    EXPECT_FALSE(ssl->CarregarCertificadoPublico(QStringLiteral("bm90IGEgY2VydA==")));
}

TEST(SegurancaHash, VersaoDoOpenSSL)
{
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    EXPECT_TRUE(ssl.SSLCryptClass()->Versao().startsWith(QStringLiteral("OpenSSL 3")));
    // The cast is valid only because cryOpenSSL was selected just above.
    EXPECT_FALSE(static_cast<TDFeOpenSSL*>(ssl.SSLCryptClass())->OpenSSLAntigo());
}

// ---------------------------------------------------------------- certificado por endereço

namespace {

// Servidor HTTP de arquivos em 127.0.0.1 (python3), numa pasta.
class TServidorArquivos {
public:
    // Starts the child process and reads its first output line as the port number. If the
    // interpreter is missing or too slow, the port stays 0, which the test must check before using
    // an address.
    explicit TServidorArquivos(const QString& pasta)
    {
        m_proc.setProgram(QStringLiteral("python3"));
        // With "-c" the folder arrives as sys.argv[1]. Binding to port 0 lets the system choose a
        // free one, so parallel runs do not clash. The socket already listens when the port is
        // printed, so a client may connect at once. The flush matters because output to a pipe is
        // buffered and the parent would otherwise wait in vain.
        m_proc.setArguments({"-c",
            "import http.server,sys,os\n"
            "os.chdir(sys.argv[1])\n"
            "class H(http.server.SimpleHTTPRequestHandler):\n"
            "    def log_message(self,*a): pass\n"
            "s=http.server.ThreadingHTTPServer(('127.0.0.1',0),H)\n"
            "print(s.server_address[1],flush=True)\n"
            "s.serve_forever()\n",
            pasta});
        m_proc.start();
        // O interpretador pode levar segundos para subir numa máquina ocupada.
        if (m_proc.waitForStarted(30000) && m_proc.waitForReadyRead(30000))
            m_porta = m_proc.readLine().trimmed().toInt();
    }
    ~TServidorArquivos()
    {
        // The script serves forever, so it has to be killed. The short wait lets the process end
        // before its QProcess is destroyed.
        m_proc.kill();
        m_proc.waitForFinished(2000);
    }
    int Porta() const { return m_porta; }
    QString Url(const QString& arq) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_porta).arg(arq); }

private:
    QProcess m_proc;
    int m_porta = 0;
};

} // namespace

TEST(SegurancaURL, BaixaUsaCacheERecusaCNPJDiferente)
{
    const auto& c = Certs();
    TPastaTemporaria pasta;
    // The served files have a folder of their own, apart from the cache files one level up, so a
    // test can tell a download from a cache hit.
    const QString site = pasta.Arquivo(QStringLiteral("site"));
    QDir().mkpath(site);
    QFile::copy(c.PFXEmpresa, site + QStringLiteral("/cert.pfx"));
    QFile::copy(c.PFXVencendo, site + QStringLiteral("/vencendo.pfx"));
    QFile::copy(c.PFXSoSAN, site + QStringLiteral("/outro.pfx"));
    TServidorArquivos servidor(site);
    // Checked before the port so that a missing python3 is reported as such, not as a server that
    // failed to start.
    ASSERT_TRUE(TemFerramenta(QStringLiteral("python3")));
    ASSERT_NE(servidor.Porta(), 0) << "o servidor HTTP de teste (python3 -m http.server) não iniciou";

    // Each call uses a new object, so what passes from one case to the next is the cache file on
    // disk and not a certificate in memory. An empty cache name means there is no cache.
    // Exceptions go on to the caller, where MensagemDe reads them.
    auto carregar = [&](const QString& arquivoSite, const QString& cache) {
        auto ssl = NovoSSL();
        ssl->SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        ssl->SetURLPFX(servidor.Url(arquivoSite));
        ssl->SetArquivoPFX(cache);
        ssl->CarregarCertificado();
        return ssl;
    };

    // Sem cache: baixa e grava o cache.
    const QString cache = pasta.Arquivo(QStringLiteral("cache.pfx"));
    auto ssl = carregar(QStringLiteral("cert.pfx"), cache);
    EXPECT_EQ(ssl->DadosCertificado().CNPJ(), TCertificadosTeste::CNPJEmpresa());
    EXPECT_EQ(TCertificadosTeste::LerArquivo(cache), TCertificadosTeste::LerArquivo(c.PFXEmpresa));

    // Cache válido por mais de 15 dias: nem olha o endereço.
    auto doCache = carregar(QStringLiteral("nao-existe.pfx"), cache);
    EXPECT_EQ(doCache->DadosCertificado().CNPJ(), TCertificadosTeste::CNPJEmpresa());

    // Certificado do cache vencendo em 10 dias, arquivo antigo: baixa outro.
    const QString cacheVencendo = pasta.Arquivo(QStringLiteral("cache2.pfx"));
    QFile::copy(c.PFXVencendo, cacheVencendo);
    {
        QFile f(cacheVencendo);
        // ReadWrite does not truncate, so the certificate copied above survives. The file has to
        // be open for its time to be changed.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
    }
    // A download needs both conditions: a certificate close to expiry and a cache file that is not
    // recent. The last check confirms that the new certificate also overwrote the cache.
    auto novo = carregar(QStringLiteral("cert.pfx"), cacheVencendo);
    EXPECT_EQ(novo->DadosCertificado().RazaoSocial(), QStringLiteral("EMPRESA TESTE"));
    EXPECT_EQ(TCertificadosTeste::LerArquivo(cacheVencendo), TCertificadosTeste::LerArquivo(c.PFXEmpresa));

    // Vencendo mas gravado hoje: usa o cache.
    const QString cacheHoje = pasta.Arquivo(QStringLiteral("cache3.pfx"));
    QFile::copy(c.PFXVencendo, cacheHoje);
    {
        QFile f(cacheHoje);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The time is set explicitly so that the result does not depend on what the copy did with
        // it. The certificate is the same as in the case before and only the file's age differs,
        // which is enough to avoid the download.
        f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(carregar(QStringLiteral("nao-existe.pfx"), cacheHoje)->DadosCertificado().RazaoSocial(),
        QStringLiteral("EMPRESA VENCENDO"));

    // Cache vencendo e o baixado é de outro CNPJ.
    const QString cacheOutro = pasta.Arquivo(QStringLiteral("cache4.pfx"));
    QFile::copy(c.PFXVencendo, cacheOutro);
    {
        QFile f(cacheOutro);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
    }
    // The downloaded file is a valid certificate but belongs to another company, so it must not
    // silently take the place of the one in the cache.
    EXPECT_EQ(MensagemDe([&] { carregar(QStringLiteral("outro.pfx"), cacheOutro); }),
        QStringLiteral("CNPJ do Certificado obtido de %1 é diferente do CNPJ atual").arg(servidor.Url("outro.pfx")));

    // Envio: um envelope nunca vai por HTTP (só o download do certificado);
    // nada chega ao servidor. O código fora de 200-202 é conferido contra o
    // servidor HTTPS falso nos testes do transporte.
    {
        TDFeSSL http;
        http.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        // No certificate was configured in this object, so the sending must not ask for one. That
        // way the refusal can only concern the address.
        http.SetUseCertificateHTTP(false);
        QString envelope = QStringLiteral("<soap/>");
        EXPECT_TRUE(MensagemDe([&] { http.Enviar(envelope, servidor.Url("ws"), QStringLiteral("acao")); })
                        .endsWith(QStringLiteral("Endereço do serviço recusado: só HTTPS é aceito")));
        // The code stays at 0 because no response was received. The method and content type
        // checked next are the values already set for a SOAP request.
        EXPECT_EQ(http.HTTPResultCode(), 0);
        EXPECT_EQ(http.SSLHttpClass()->Method, QStringLiteral("POST"));
        EXPECT_EQ(http.SSLHttpClass()->MimeType, QStringLiteral("application/soap+xml; charset=utf-8"));
    }

    // Erros de download citam o endereço.
    EXPECT_EQ(MensagemDe([&] { carregar(QStringLiteral("nao-existe.pfx"), QString()); }),
        QStringLiteral("Http erro 404, baixando Certificado de %1").arg(servidor.Url("nao-existe.pfx")));
    QFile lixo(site + QStringLiteral("/lixo.pfx"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("isto não é um pfx");
    // Closing writes out the buffered bytes, so the server delivers the complete file.
    lixo.close();
    EXPECT_EQ(MensagemDe([&] { carregar(QStringLiteral("lixo.pfx"), QString()); }),
        QStringLiteral("Certificado obtido de %1 é inválido").arg(servidor.Url("lixo.pfx")));
}

// ---------------------------------------------------------------- envio com prazo por thread

TEST(SegurancaEnvio, TimeOutPorThreadAbandonaServidorMudo)
{
    // Servidor que aceita conexões e nunca responde.
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    // There is no accept call in this test. The system completes TCP connections from the listen
    // queue by itself, so the client connects normally and then waits for a TLS answer that never
    // comes.
    ASSERT_GE(sock, 0);
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    end.sin_port = 0;
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&end), sizeof(end)), 0);
    ASSERT_EQ(::listen(sock, 4), 0);
    // Port 0 let the system choose, so the real number has to be read back, and it comes in
    // network byte order, hence ntohs.
    socklen_t tam = sizeof(end);
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&end), &tam);
    const QString url = QStringLiteral("https://127.0.0.1:%1/ws").arg(ntohs(end.sin_port));

    {
        // The inner block makes the object go away before the socket is closed, so the abandoned
        // thread is dealt with while the server end still exists.
        TDFeSSL ssl;
        ssl.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        ssl.SetUseCertificateHTTP(false);
        ssl.SetTimeOutPorThread(true);
        ssl.SetTimeOut(1500); // prazo em segundos inteiros: 1 s
        QString envelope = QStringLiteral("<x/>");
        // A steady clock is used because an adjustment of the system time during the wait would
        // distort the measurement.
        const auto ini = std::chrono::steady_clock::now();
        EXPECT_EQ(MensagemDe([&] { ssl.Enviar(envelope, url, QStringLiteral("acao")); }),
            QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"));
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ini).count();
        // The limits surround the 1 s deadline: 900 ms allows for a little imprecision, and 4000
        // ms shows that the call gave up by itself while leaving room for a busy machine.
        EXPECT_GE(ms, 900);
        EXPECT_LT(ms, 4000);

        // An empty envelope is refused for its parameters, with a message different from the
        // timeout. It also shows that the object still answers after an abandoned send.
        EXPECT_EQ(MensagemDe([&] {
            QString vazio;
            ssl.Enviar(vazio, url, QStringLiteral("acao"));
        }),
            QStringLiteral("TDFeSendThread, parâmetros inválidos"));
    } // o destrutor interrompe a thread abandonada
    ::close(sock);
}
