// Mede a geração do XML (escritor novo, GerarXml e o texto do documento) de
// uma NF-e com 990 itens (o máximo do leiaute) e de uma NFC-e com 10 itens,
// documentos de venda válidos no esquema oficial (conferidos antes de medir),
// e o tempo de liberar o documento da NF-e.
//
// Uso: bench_nfe_write [pasta dos esquemas NF-e]
// Saída: nfe_write_990_items_median, nfce_write_10_items_median,
// nfe_free_990_items_median (ms).
#include "bench/ApoioBench.h"

#include <memory>

namespace {

double MedirEscrita(TNFe& nfe, int rodadas, int chamadas, int aquecimento)
{
    return bench::MedianaDasRodadas(rodadas, chamadas, aquecimento, [&] {
        QString texto;
        std::unique_ptr<TNFeXmlWriter> w;
        const double ms = bench::Ms([&] {
            w = std::make_unique<TNFeXmlWriter>(nfe);
            w->ModeloDF = nfe.Ide.mod == 65 ? TpcnModeloDF::moNFCe : TpcnModeloDF::moNFe;
            w->GerarXml();
            texto = w->Document().SaveToXml();
        });
        if (texto.isEmpty()) std::abort();
        return ms;
    });
}

double MedirLiberacao(TNFe& nfe, int rodadas, int chamadas, int aquecimento)
{
    return bench::MedianaDasRodadas(rodadas, chamadas, aquecimento, [&] {
        auto w = std::make_unique<TNFeXmlWriter>(nfe);
        w->GerarXml();
        return bench::Ms([&] { w.reset(); });
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString pastaSchemas = bench::PastaSchemas(argc, argv);

    TNFe nfe;
    bench::Montar(nfe, 55, 990);
    bench::AssinaturaFicticia(nfe);
    TNFe nfce;
    bench::Montar(nfce, 65, 10);
    bench::AssinaturaFicticia(nfce);

    TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    bench::ExigirValido(ssl, pastaSchemas, bench::Escrever(nfe), "a NF-e de 990 itens");
    bench::ExigirValido(ssl, pastaSchemas, bench::Escrever(nfce), "a NFC-e de 10 itens");

    std::printf("nfe_write_990_items_median %.3f ms\n", MedirEscrita(nfe, 5, 31, 5));
    std::printf("nfce_write_10_items_median %.3f ms\n", MedirEscrita(nfce, 5, 501, 50));
    std::printf("nfe_free_990_items_median %.3f ms\n", MedirLiberacao(nfe, 5, 31, 5));
    return 0;
}
