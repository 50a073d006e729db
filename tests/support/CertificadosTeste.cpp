/*
 * Generates a test certificate authority and a set of A1 certificates by running the openssl
 * command line, and hands out their paths through a single instance. The constructor first tries a
 * folder shared between processes and falls back to a temporary one of its own. Gera creates the
 * authority, one key and the configuration, then issues each certificate from them in that order.
 * PreparaAssinaturaTeste loads the company certificate into a TDFeSSL, ready to sign.
 */
#include "tests/support/CertificadosTeste.h"

#include "fiscal/engine/DoxDFeSSL.h"
#include "tests/support/PastaTemporaria.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Converts to UTC before adding the Z: 09:00 on 1 March 2025 at UTC-3 becomes 20250301120000Z, the
// form that openssl ca takes for its dates.
QString DataOpenSSL(const QDateTime& d)
{
    return d.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('Z');
}

bool Gravar(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(conteudo) == conteudo.size();
}

} // namespace

// A file that cannot be opened and an empty file both give an empty array.
QByteArray TCertificadosTeste::LerArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Returns the program's exit code, or a negative value when there is none to trust: -1 did not
// start, -2 ran out of time, -3 crashed. Standard error is merged into saida, so the caller gets
// the failure text there.
int TCertificadosTeste::Rodar(const QString& programa, const QStringList& args, QByteArray* saida, int tempoMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    if (!p.waitForStarted(10000)) {
        if (saida) *saida = "não iniciou: " + programa.toUtf8();
        return -1;
    }
    if (!p.waitForFinished(tempoMs)) {
        p.kill();
        // Gives the killed process time to end before QProcess is destroyed.
        p.waitForFinished(1000);
        if (saida) *saida = "tempo esgotado: " + programa.toUtf8();
        return -2;
    }
    if (saida) *saida = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

const TCertificadosTeste& TCertificadosTeste::Instancia()
{
    static const TCertificadosTeste instancia;
    return instancia;
}

TCertificadosTeste::TCertificadosTeste()
{
    // Com a mesma data local, os prazos ("vence em 10 dias") são os de hoje.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // The local date goes along with the folder request because the validity periods count from
    // the day of generation: a certificate made to expire in 10 days would have only 9 left
    // tomorrow.
    Pasta = PastaApoioCompartilhado(QStringLiteral("certificados"), hoje, [this](const QString& pasta) {
        Gera(pasta);
        return m_erro;
    });
    if (!Pasta.isEmpty()) {
        // Sets the paths from the folder name alone, so they are right even when Gera did not run
        // in this process.
        DefineCaminhos(Pasta);
        return;
    }
    // Drops the error of the shared attempt; otherwise a good fallback would still look failed,
    // and Gera would not record a new error.
    m_erro.clear();
    // Static, so the folder and its certificates last until the process ends.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/balvex-cert-XXXXXX"));
    if (!dir.isValid()) {
        m_erro = QStringLiteral("pasta temporária");
        return;
    }
    Pasta = dir.path();
    Gera(Pasta);
}

// These names must match the ones Gera writes, where emitir adds .pem and .pfx to each nome.
void TCertificadosTeste::DefineCaminhos(const QString& pasta)
{
    auto arq = [&pasta](const QString& nome) { return pasta + QLatin1Char('/') + nome; };
    CAPem = arq(QStringLiteral("ac.pem"));
    PemEmpresa = arq(QStringLiteral("empresa.pem"));
    PFXEmpresa = arq(QStringLiteral("empresa.pfx"));
    PFXSoSAN = arq(QStringLiteral("sosan.pfx"));
    PFXPessoaFisica = arq(QStringLiteral("pf.pfx"));
    PFXLegado = arq(QStringLiteral("legado.pfx"));
    PFXVencido = arq(QStringLiteral("vencido.pfx"));
    PFXVencendo = arq(QStringLiteral("vencendo.pfx"));
}

void TCertificadosTeste::Gera(const QString& pasta)
{
    auto arq = [&pasta](const QString& nome) { return pasta + QLatin1Char('/') + nome; };
    auto openssl = [this](const QStringList& args) {
        QByteArray saida;
        const int rc = Rodar(QStringLiteral("openssl"), args, &saida);
        // Keeps only the first failure, since later ones are often just its consequences.
        if (rc != 0 && m_erro.isEmpty())
            m_erro = QStringLiteral("openssl %1: %2").arg(args.join(QLatin1Char(' ')), QString::fromUtf8(saida));
        return rc == 0;
    };

    // AC de teste e uma chave para todos os certificados finais.
    CAPem = arq(QStringLiteral("ac.pem"));
    // The key is written without a password (-nodes), so the signing below never stops to ask for
    // one. The 7300 days outlast every certificate issued here.
    if (!openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", arq("ac.key"), "-out", CAPem, "-days",
            "7300", "-subj", "/C=BR/O=ICP-Brasil/OU=Teste/CN=AC TESTE RFB G5"}))
        return;
    if (!openssl({"genrsa", "-out", arq("folha.key"), "2048"})) return;

    // openssl ca does not create its own working files: the folder for new certificates, the index
    // and the serial must exist before the first emitir.
    QDir().mkpath(arq(QStringLiteral("novos")));
    Gravar(arq(QStringLiteral("index.txt")), {});
    // Hexadecimal, and raised by one for each certificate issued: the first gets 1A2B3C01, the
    // second 1A2B3C02.
    Gravar(arq(QStringLiteral("serial")), "1A2B3C01\n");
    // Serves both as the authority's configuration and as the extensions file. Extensions come
    // only from the ext_ sections, since copy_extensions = none ignores those in the request, and
    // preserve = yes keeps the subject fields in the order requested. In ext_san the CNPJ is found
    // only in the alternative name, as that certificate's CN has none.
    const QByteArray config = "[ ca ]\ndefault_ca = ac\n[ ac ]\n"
                              "dir = "
        + pasta.toUtf8()
        + "\n"
          "database = $dir/index.txt\nnew_certs_dir = $dir/novos\nserial = $dir/serial\n"
          "default_md = sha256\npolicy = qualquer\nunique_subject = no\npreserve = yes\n"
          "copy_extensions = none\nemail_in_dn = no\n"
          "[ qualquer ]\ncountryName = optional\norganizationName = optional\n"
          "organizationalUnitName = optional\ncommonName = supplied\n"
          "[ ext_empresa ]\nbasicConstraints = CA:FALSE\nkeyUsage = digitalSignature, nonRepudiation, keyEncipherment\n"
          "subjectAltName = otherName:2.16.76.1.3.4;OCTETSTRING:010119805299822472500000000000000000000000000SSPSP\n"
          "[ ext_san ]\nbasicConstraints = CA:FALSE\nkeyUsage = digitalSignature, nonRepudiation, keyEncipherment\n"
          "subjectAltName = otherName:2.16.76.1.3.2;OCTETSTRING:RESPONSAVEL TESTE, "
          "otherName:2.16.76.1.3.3;OCTETSTRING:11222333000181\n"
          "[ ext_pf ]\nbasicConstraints = CA:FALSE\nkeyUsage = digitalSignature, nonRepudiation, keyEncipherment\n"
          "subjectAltName = email:teste@exemplo.com.br, "
          "otherName:2.16.76.1.3.1;OCTETSTRING:010119805299822472500000000000000000000000000SSPSP\n";
    const QString cnf = arq(QStringLiteral("ac.cnf"));
    Gravar(cnf, config);

    // Issues one certificate in three steps: a request with the shared key, the authority's
    // signature with the given dates and extension section, and a PFX holding key, certificate and
    // authority. Returns the PFX path, or an empty string if a step fails; pem receives the
    // certificate path only on success.
    auto emitir = [&](const QString& nome, const QString& sujeito, const QString& extensao, const QDateTime& inicio,
                      const QDateTime& fim, bool legado, QString* pem = nullptr) -> QString {
        const QString csr = arq(nome + QStringLiteral(".csr"));
        const QString crt = arq(nome + QStringLiteral(".pem"));
        const QString pfx = arq(nome + QStringLiteral(".pfx"));
        if (!openssl({"req", "-new", "-utf8", "-key", arq("folha.key"), "-subj", sujeito, "-out", csr})) return {};
        if (!openssl({"ca", "-batch", "-config", cnf, "-cert", CAPem, "-keyfile", arq("ac.key"), "-in", csr, "-out",
                crt, "-notext", "-utf8", "-startdate", DataOpenSSL(inicio), "-enddate", DataOpenSSL(fim), "-extfile",
                cnf, "-extensions", extensao}))
            return {};
        QStringList args{"pkcs12", "-export", "-inkey", arq("folha.key"), "-in", crt, "-certfile", CAPem, "-out", pfx,
            "-passout", "pass:" + Senha, "-name", nome};
        // Makes OpenSSL 3 encrypt the PFX with the older algorithms instead of its current
        // defaults.
        if (legado) args << "-legacy";
        if (!openssl(args)) return {};
        if (pem) *pem = crt;
        return pfx;
    };

    const QDateTime agora = QDateTime::currentDateTimeUtc();
    PFXEmpresa = emitir(QStringLiteral("empresa"), QStringLiteral("/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=EMPRESA TESTE:12345678000195"),
        QStringLiteral("ext_empresa"), agora.addDays(-30), agora.addDays(365), false, &PemEmpresa);
    PFXSoSAN = emitir(QStringLiteral("sosan"), QStringLiteral("/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=EMPRESA SAN LTDA"),
        QStringLiteral("ext_san"), agora.addDays(-30), agora.addDays(365), false);
    PFXPessoaFisica = emitir(QStringLiteral("pf"), QStringLiteral("/C=BR/O=ICP-Brasil/CN=FULANO DE TAL"),
        QStringLiteral("ext_pf"), agora.addDays(-30), agora.addDays(365), false);
    PFXLegado = emitir(QStringLiteral("legado"), QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA LEGADA:12345678000195"),
        QStringLiteral("ext_empresa"), agora.addDays(-30), agora.addDays(365), true);
    // Valid for 365 days, from 400 days ago to 35 days ago, so it has already expired.
    PFXVencido = emitir(QStringLiteral("vencido"), QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA VENCIDA:12345678000195"),
        QStringLiteral("ext_empresa"), agora.addDays(-400), agora.addDays(-35), false);
    // Already valid for 300 days, with 10 left: still usable, but close to its end.
    PFXVencendo = emitir(QStringLiteral("vencendo"), QStringLiteral("/C=BR/O=ICP-Brasil/CN=EMPRESA VENCENDO:12345678000195"),
        QStringLiteral("ext_empresa"), agora.addDays(-300), agora.addDays(10), false);
}

bool PreparaAssinaturaTeste(TDFeSSL& ssl)
{
    const auto& c = TCertificadosTeste::Instancia();
    // On failure ssl is left exactly as it came.
    if (!c.Ok()) return false;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetArquivoPFX(c.PFXEmpresa);
    ssl.SetSenha(c.Senha);
    return true;
}
