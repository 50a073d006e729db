// Medida da assinatura de NF-e/NFC-e sobre documentos de venda escritos pelo
// escritor e válidos no esquema oficial (conferidos antes de medir):
// assinar uma NFC-e de 10 itens; assinar, conferir a assinatura e validar no
// esquema a mesma NFC-e; assinar uma NF-e de 990 itens logo depois de
// escrevê-la (como o programa faz: o texto que o escritor acabou de gravar)
// e assinar o mesmo texto vindo de fora (lido de novo pelo assinador);
// escrever e assinar (como numa venda) a NFC-e e a NF-e, e o pico de memória
// desta última; o caminho da NFC-e no programa (o documento de TDoxNFe
// assinado, com o QR Code). Cada figura sai ao lado do piso medido no mesmo
// processo:
// - piso da assinatura: SHA-1 sobre o texto UTF-8 do documento mais uma
//   assinatura RSA (SHA-1) de um SignedInfo, direto na OpenSSL, com a mesma
//   chave (sign_nfe_990_items_floor); contra ele, a assinatura logo depois
//   da escrita (sign_nfe_990_items_floor_ratio) e a do texto vindo de fora
//   (sign_nfe_990_items_read_text_floor_ratio);
// - uma assinatura RSA sozinha contra o caminho da NFC-e no programa
//   (nfce_program_path_10_items_rsa_ratio);
// - o crescimento da memória com o primeiro documento de 990 itens do
//   processo (escrito e assinado antes de qualquer outra coisa), contra o
//   tamanho do documento assinado (nfe_write_sign_990_items_first_growth_ratio);
//   o pico conta também as páginas do código do escritor e do assinador
//   lidas pela primeira vez, que saem à parte
//   (nfe_write_sign_990_items_first_growth_code).
//
// Os textos vão ao assinador em UTF-8 e voltam em UTF-8, como no programa
// (o escritor grava direto em UTF-8; nenhuma cópia UTF-16 do documento).
//
// Uso: bench_sign_nfe [pasta dos esquemas NF-e]
// O certificado de teste é feito na hora com o comando "openssl".
#include "bench/ApoioBench.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"

#include <QProcess>
#include <QTemporaryDir>

#include <utility>

#include <openssl/evp.h>
#include <openssl/pem.h>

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

// Assinatura pelo caminho do programa: texto UTF-8 entregue ao assinador
// (com std::move, quem chama não guarda cópia) e o assinado em UTF-8.
QByteArray Assinar(TDFeSSL& ssl, QByteArray xml)
{
    return ssl.AssinarUtf8(std::move(xml), QStringLiteral("NFe"), QStringLiteral("infNFe"));
}

// Cópia própria do texto (feita fora da medida), para a assinatura tomar.
QByteArray Copia(const QByteArray& texto)
{
    return QByteArray(texto.constData(), texto.size());
}

// Escreve e assina o documento do modelo, como numa venda.
double EscreverEAssinar(TDFeSSL& ssl, TNFe& nfe)
{
    QByteArray assinado;
    const double ms = bench::Ms([&] { assinado = Assinar(ssl, bench::EscreverUtf8(nfe)); });
    if (assinado.isEmpty()) std::abort();
    return ms;
}

// Memória residente do processo tirada de arquivos (o código do programa e
// das bibliotecas), em MB; 0 sem /proc.
double MemoriaDeArquivosMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("RssFile:")) return linha.mid(8).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// A chave privada do PEM (nula quando não abre).
EVP_PKEY* LerChave(const QString& arquivo)
{
    FILE* f = std::fopen(QFile::encodeName(arquivo).constData(), "rb");
    if (!f) return nullptr;
    EVP_PKEY* chave = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return chave;
}

// Piso da assinatura: SHA-1 dos bytes do documento e uma assinatura RSA de um
// SignedInfo do tamanho do real (o SHA-1 dele incluso).
bool AssinaturaPiso(EVP_PKEY* chave, const QByteArray& documento, const QByteArray& signedInfo, QByteArray& saida)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!EVP_Digest(documento.constData(), size_t(documento.size()), digest, &n, EVP_sha1(), nullptr)) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t tamanho = size_t(saida.size());
    const bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, chave) == 1
        && EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(saida.data()), &tamanho,
               reinterpret_cast<const unsigned char*>(signedInfo.constData()), size_t(signedInfo.size())) == 1;
    EVP_MD_CTX_free(ctx);
    return ok && n > 0;
}

// O SignedInfo do documento assinado (o texto entre as marcas, como veio).
QByteArray SignedInfo(const QByteArray& assinado)
{
    const qsizetype a = assinado.indexOf("<SignedInfo");
    const qsizetype b = assinado.indexOf("</SignedInfo>");
    return a >= 0 && b > a ? assinado.mid(a, b + 13 - a) : QByteArray(600, 'x');
}

// Componente do programa para a NFC-e: modelo 65, CSC e endereços do QR Code,
// o certificado do PFX, sem gravar arquivos.
void ConfigurarComponente(TDoxNFe& componente, const QString& pfx, const QString& pastaSchemas)
{
    TConfiguracoesNFe& c = componente.Configuracoes();
    c.Geral().SetModeloDF(TpcnModeloDF::moNFCe);
    c.Geral().SetVersaoDF(TpcnVersaoDF::ve400);
    c.Geral().SetCSC(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    c.Geral().SetIdCSC(QStringLiteral("1"));
    c.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    c.Arquivos().SetPathSchemas(pastaSchemas + QLatin1Char('/'));
    c.Arquivos().SetSalvar(false);
    c.Geral().SetSalvar(false);
    c.WebServices().SetUF(QStringLiteral("SP"));
    c.WebServices().SetAmbiente(TDoxTipoAmbiente::taHomologacao);
    c.WebServices().SetParams({QStringLiteral("[NFCe_SP_H]"),
        QStringLiteral("URL-QRCode_2.00=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"),
        QStringLiteral("URL-ConsultaNFCe_2.00=https://www.homologacao.nfce.fazenda.sp.gov.br/consulta")});
    c.Certificados().SetArquivoPFX(pfx);
    c.Certificados().SetSenha(QStringLiteral("1234"));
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

    // O primeiro documento do processo: a NF-e de 990 itens escrita e
    // assinada antes de qualquer outro texto (o modelo já montado).
    TNFe modeloNFe;
    bench::Montar(modeloNFe, 55, 990);
    const double codigoAntes = MemoriaDeArquivosMB();
    const double antes = bench::PicoMemoriaMB();
    const QByteArray primeira = Assinar(ssl, bench::EscreverUtf8(modeloNFe));
    const double crescimento = bench::PicoMemoriaMB() - antes;
    const double codigo = MemoriaDeArquivosMB() - codigoAntes;
    const double tamanhoAssinada = double(primeira.size()) / (1024.0 * 1024.0);

    TNFe modeloNFCe;
    bench::Montar(modeloNFCe, 65, 10);
    const QByteArray nfce = bench::EscreverUtf8(modeloNFCe);
    const QByteArray nfe = bench::EscreverUtf8(modeloNFe);

    // Confere uma vez que tudo funciona antes de medir.
    QString msg;
    const QString nfceAssinada = QString::fromUtf8(Assinar(ssl, nfce));
    if (!ssl.SSLXmlSignClass()->ValidarAssinatura(nfceAssinada, msg, QStringLiteral("infNFe"))) {
        std::fprintf(stderr, "assinatura não confere: %s\n", qPrintable(msg));
        return 1;
    }
    bench::ExigirValido(ssl, pastaSchemas, nfceAssinada, "a NFC-e assinada");
    bench::ExigirValido(ssl, pastaSchemas, QString::fromUtf8(Assinar(ssl, nfe)), "a NF-e assinada");

    // Escrever e assinar a NF-e grande primeiro: o pico de memória do
    // processo é o dela.
    const double escreverAssinar990 =
        bench::MedianaDasRodadas(3, 31, 3, [&] { return EscreverEAssinar(ssl, modeloNFe); });
    const double pico = bench::PicoMemoriaMB();
    const double escreverAssinar10 =
        bench::MedianaDasRodadas(5, 301, 30, [&] { return EscreverEAssinar(ssl, modeloNFCe); });

    const double t1 = bench::MedianaDasRodadas(5, 301, 30, [&] {
        QByteArray texto = Copia(nfce);
        return bench::Ms([&] { Assinar(ssl, std::move(texto)); });
    });
    const double t2 = bench::MedianaDasRodadas(3, 301, 30, [&] {
        QByteArray texto = Copia(nfce);
        return bench::Ms([&] {
            QString m;
            const QString a = QString::fromUtf8(Assinar(ssl, std::move(texto)));
            ssl.SSLXmlSignClass()->ValidarAssinatura(a, m, QStringLiteral("infNFe"));
            ssl.Validar(a, schema, m);
        });
    });
    // O texto vindo de fora (o escritor gravou outro depois dele): o
    // assinador lê o texto inteiro para achar o que assina.
    const double t3Lido = bench::MedianaDasRodadas(3, 31, 3, [&] {
        bench::EscreverUtf8(modeloNFCe);
        QByteArray texto = Copia(nfe);
        return bench::Ms([&] { Assinar(ssl, std::move(texto)); });
    });
    // O caminho do programa: o texto que o escritor acabou de gravar,
    // assinado logo em seguida (só a assinatura é medida).
    const double t3 = bench::MedianaDasRodadas(3, 31, 3, [&] {
        QByteArray texto = bench::EscreverUtf8(modeloNFe);
        QByteArray assinado;
        const double ms = bench::Ms([&] { assinado = Assinar(ssl, std::move(texto)); });
        if (assinado.isEmpty()) std::abort();
        return ms;
    });

    // Os pisos, com a mesma chave.
    EVP_PKEY* chave = LerChave(d + "/k.pem");
    if (!chave) {
        std::fprintf(stderr, "a chave de teste não abriu\n");
        return 1;
    }
    const QByteArray& bytesNFe = nfe;
    const QByteArray signedInfo = SignedInfo(primeira);
    QByteArray saidaRSA(EVP_PKEY_get_size(chave), Qt::Uninitialized);
    auto piso = [&](const QByteArray& documento) {
        return bench::Ms([&] {
            if (!AssinaturaPiso(chave, documento, signedInfo, saidaRSA)) std::abort();
        });
    };
    const double pisoAssinatura990 = bench::MedianaDasRodadas(3, 31, 3, [&] { return piso(bytesNFe); });
    const double rsa = bench::MedianaDasRodadas(5, 301, 30, [&] { return piso(QByteArray()); });
    EVP_PKEY_free(chave);

    // O caminho da NFC-e no programa: o documento do componente escrito,
    // assinado e com o QR Code (o modelo montado fora da medida).
    TDoxNFe componente;
    ConfigurarComponente(componente, d + "/c.pfx", pastaSchemas);
    auto caminhoPrograma = [&] {
        componente.NotasFiscais().Clear();
        NotaFiscal& n = componente.NotasFiscais().Add();
        bench::Montar(n.NFe(), 65, 10);
        n.NFe().infNFeSupl = TinfNFeSupl();
        const double ms = bench::Ms([&] { n.Assinar(); });
        if (n.XMLAssinadoUtf8().isEmpty() || n.NFe().infNFeSupl.qrCode.isEmpty()) std::abort();
        return ms;
    };
    caminhoPrograma();
    bench::ExigirValido(ssl, pastaSchemas, componente.NotasFiscais().Items(0).XMLAssinadoAtual(),
        "a NFC-e assinada pelo componente");
    const double programa = bench::MedianaDasRodadas(5, 301, 30, caminhoPrograma);

    std::printf("sign_nfce_median %.3f ms\n", t1);
    std::printf("sign_verify_validate_nfce_median %.3f ms\n", t2);
    std::printf("sign_nfe_990_items_median %.3f ms\n", t3);
    std::printf("nfe_write_sign_990_items_median %.3f ms\n", escreverAssinar990);
    std::printf("nfce_write_sign_10_items_median %.3f ms\n", escreverAssinar10);
    std::printf("nfe_write_sign_990_items_peak_rss %.1f MB\n", pico);
    std::printf("sign_nfe_990_items_floor %.3f ms\n", pisoAssinatura990);
    std::printf("sign_nfe_990_items_floor_ratio %.2f x\n", t3 / pisoAssinatura990);
    std::printf("sign_nfe_990_items_read_text_median %.3f ms\n", t3Lido);
    std::printf("sign_nfe_990_items_read_text_floor_ratio %.2f x\n", t3Lido / pisoAssinatura990);
    std::printf("rsa_sign_median %.3f ms\n", rsa);
    std::printf("nfce_program_path_10_items_median %.3f ms\n", programa);
    std::printf("nfce_program_path_10_items_rsa_ratio %.2f x\n", programa / rsa);
    std::printf("nfe_signed_990_items_size %.3f MB\n", tamanhoAssinada);
    std::printf("nfe_write_sign_990_items_first_growth %.1f MB\n", crescimento);
    std::printf("nfe_write_sign_990_items_first_growth_ratio %.2f x\n", crescimento / tamanhoAssinada);
    std::printf("nfe_write_sign_990_items_first_growth_code %.1f MB\n", codigo);
    return 0;
}
