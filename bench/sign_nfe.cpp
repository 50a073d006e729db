// Medida da assinatura de NF-e/NFC-e sobre documentos de venda escritos pelo
// escritor e válidos no esquema oficial (conferidos antes de medir):
// assinar uma NFC-e de 10 itens; assinar, conferir a assinatura e validar no
// esquema a mesma NFC-e; assinar uma NF-e de 990 itens; escrever e assinar
// (como numa venda) a NFC-e e a NF-e, e o pico de memória desta última.
//
// Uso: bench_sign_nfe [pasta dos esquemas NF-e]
// O certificado de teste é feito na hora com o comando "openssl".
#include "bench/ApoioBench.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

bool Rodar(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "openssl falhou: %s\n%s\n", qPrintable(args.join(' ')), p.readAll().constData());
        return false;
    }
    return true;
}

QString Assinar(TDFeSSL& ssl, const QString& xml)
{
    return ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
}

// Escreve e assina o documento do modelo, como numa venda.
double EscreverEAssinar(TDFeSSL& ssl, TNFe& nfe)
{
    QString assinado;
    const double ms = bench::Ms([&] { assinado = Assinar(ssl, bench::Escrever(nfe)); });
    if (assinado.isEmpty()) std::abort();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString pastaSchemas = bench::PastaSchemas(argc, argv);
    const QString schema = QDir(pastaSchemas).filePath(QStringLiteral("nfe_v4.00.xsd"));

    QTemporaryDir dir;
    const QString d = dir.path();
    if (!Rodar({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/k.pem", "-out", d + "/c.pem", "-days",
            "365", "-subj", "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE:12345678000195"})
        || !Rodar({"pkcs12", "-export", "-inkey", d + "/k.pem", "-in", d + "/c.pem", "-out", d + "/c.pfx", "-passout",
            "pass:1234"}))
        return 1;

    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetArquivoPFX(d + "/c.pfx");
    ssl.SetSenha(QStringLiteral("1234"));
    ssl.CarregarCertificado();

    TNFe modeloNFCe;
    bench::Montar(modeloNFCe, 65, 10);
    TNFe modeloNFe;
    bench::Montar(modeloNFe, 55, 990);
    const QString nfce = bench::Escrever(modeloNFCe);
    const QString nfe = bench::Escrever(modeloNFe);

    // Confere uma vez que tudo funciona antes de medir.
    QString msg;
    const QString nfceAssinada = Assinar(ssl, nfce);
    if (!ssl.SSLXmlSignClass()->ValidarAssinatura(nfceAssinada, msg, QStringLiteral("infNFe"))) {
        std::fprintf(stderr, "assinatura não confere: %s\n", qPrintable(msg));
        return 1;
    }
    bench::ExigirValido(ssl, pastaSchemas, nfceAssinada, "a NFC-e assinada");
    bench::ExigirValido(ssl, pastaSchemas, Assinar(ssl, nfe), "a NF-e assinada");

    // Escrever e assinar a NF-e grande primeiro: o pico de memória do
    // processo é o dela.
    const double escreverAssinar990 =
        bench::MedianaDasRodadas(3, 31, 3, [&] { return EscreverEAssinar(ssl, modeloNFe); });
    const double pico = bench::PicoMemoriaMB();
    const double escreverAssinar10 =
        bench::MedianaDasRodadas(5, 301, 30, [&] { return EscreverEAssinar(ssl, modeloNFCe); });

    const double t1 = bench::MedianaDasRodadas(5, 301, 30, [&] { return bench::Ms([&] { Assinar(ssl, nfce); }); });
    const double t2 = bench::MedianaDasRodadas(3, 301, 30, [&] {
        return bench::Ms([&] {
            QString m;
            const QString a = Assinar(ssl, nfce);
            ssl.SSLXmlSignClass()->ValidarAssinatura(a, m, QStringLiteral("infNFe"));
            ssl.Validar(a, schema, m);
        });
    });
    const double t3 = bench::MedianaDasRodadas(3, 31, 3, [&] { return bench::Ms([&] { Assinar(ssl, nfe); }); });

    std::printf("sign_nfce_median %.3f ms\n", t1);
    std::printf("sign_verify_validate_nfce_median %.3f ms\n", t2);
    std::printf("sign_nfe_990_items_median %.3f ms\n", t3);
    std::printf("nfe_write_sign_990_items_median %.3f ms\n", escreverAssinar990);
    std::printf("nfce_write_sign_10_items_median %.3f ms\n", escreverAssinar10);
    std::printf("nfe_write_sign_990_items_peak_rss %.1f MB\n", pico);
    return 0;
}
