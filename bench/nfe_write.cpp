// Mede a geração do XML (escritor novo, GerarXml e o texto do documento) de
// uma NF-e com 990 itens (o máximo do leiaute) e de uma NFC-e com 10 itens,
// documentos de venda válidos no esquema oficial (conferidos antes de medir),
// e o tempo de liberar o documento da NF-e (com 990 e 5.000 itens, para ver
// se cresce na mesma proporção dos itens).
//
// Os pisos da escrita são medidos no mesmo processo: juntar num texto só, um
// depois do outro, os mesmos pedaços do documento escrito (cada marca e cada
// trecho entre marcas, já prontos), como faria o escritor mais simples
// possível. O piso em QString junta os pedaços em UTF-16 num QString (contra
// a escrita que entrega QString); o piso em bytes junta os mesmos pedaços em
// UTF-8 num std::string que começa vazio (contra a escrita que entrega UTF-8,
// o caminho do programa: escritor novo, GerarXml e SaveToXmlUtf8).
//
// Uso: bench_nfe_write [pasta dos esquemas NF-e]
// Saída: nfe_write_990_items_median, nfce_write_10_items_median,
// nfe_write_990_items_floor (ms), nfe_write_990_items_floor_ratio (x),
// nfe_write_990_items_utf8_median, nfe_write_990_items_byte_floor (ms),
// nfe_write_990_items_byte_floor_ratio (x), nfe_free_990_items_median,
// nfe_free_5000_items_median (ms) e nfe_free_5000_990_items_ratio (x; 5,05 é
// linear).
#include "bench/ApoioBench.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Escritor novo, GerarXml e o texto que gravar(documento) devolve (QString,
// ou UTF-8 no caminho do programa).
template <typename G>
double MedirEscritaCom(TNFe& nfe, int rodadas, int chamadas, int aquecimento, G&& gravar)
{
    return bench::MedianaDasRodadas(rodadas, chamadas, aquecimento, [&] {
        decltype(gravar(std::declval<const TDoxXmlDocument&>())) texto;
        std::unique_ptr<TNFeXmlWriter> w;
        const double ms = bench::Ms([&] {
            w = std::make_unique<TNFeXmlWriter>(nfe);
            w->ModeloDF = nfe.Ide.mod == 65 ? TpcnModeloDF::moNFCe : TpcnModeloDF::moNFe;
            w->GerarXml();
            texto = gravar(w->Document());
        });
        if (texto.isEmpty()) std::abort();
        return ms;
    });
}

double MedirEscrita(TNFe& nfe, int rodadas, int chamadas, int aquecimento)
{
    return MedirEscritaCom(nfe, rodadas, chamadas, aquecimento,
                           [](const TDoxXmlDocument& d) { return d.SaveToXml(); });
}

double MedirEscritaUtf8(TNFe& nfe, int rodadas, int chamadas, int aquecimento)
{
    return MedirEscritaCom(nfe, rodadas, chamadas, aquecimento,
                           [](const TDoxXmlDocument& d) { return d.SaveToXmlUtf8(); });
}

double MedirLiberacao(TNFe& nfe, int rodadas, int chamadas, int aquecimento)
{
    return bench::MedianaDasRodadas(rodadas, chamadas, aquecimento, [&] {
        auto w = std::make_unique<TNFeXmlWriter>(nfe);
        w->GerarXml();
        return bench::Ms([&] { w.reset(); });
    });
}

// Pedaços do texto: cada marca ("<...>") e cada trecho entre marcas.
std::vector<QString> Pedacos(const QString& texto)
{
    std::vector<QString> pedacos;
    qsizetype i = 0;
    while (i < texto.size()) {
        const bool marca = texto.at(i) == QLatin1Char('<');
        qsizetype fim = marca ? texto.indexOf(QLatin1Char('>'), i) + 1 : texto.indexOf(QLatin1Char('<'), i);
        if (fim <= 0) fim = texto.size();
        pedacos.push_back(texto.mid(i, fim - i));
        i = fim;
    }
    return pedacos;
}

double MedirPiso(const std::vector<QString>& pedacos, qsizetype tamanho, int rodadas, int chamadas, int aquecimento)
{
    return bench::MedianaDasRodadas(rodadas, chamadas, aquecimento, [&] {
        QString texto;
        const double ms = bench::Ms([&] {
            for (const QString& p : pedacos) texto += p;
        });
        if (texto.size() != tamanho) std::abort();
        return ms;
    });
}

// Os mesmos pedaços em UTF-8, juntados num std::string.
double MedirPisoBytes(const std::vector<QString>& pedacos, size_t tamanho, int rodadas, int chamadas,
                      int aquecimento)
{
    std::vector<std::string> bytes;
    bytes.reserve(pedacos.size());
    for (const QString& p : pedacos) bytes.push_back(p.toStdString());
    return bench::MedianaDasRodadas(rodadas, chamadas, aquecimento, [&] {
        std::string texto;
        const double ms = bench::Ms([&] {
            for (const std::string& p : bytes) texto.append(p);
        });
        if (texto.size() != tamanho) std::abort();
        return ms;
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

    const QString texto = bench::Escrever(nfe);
    const std::vector<QString> pedacos = Pedacos(texto);
    TNFe nfe5000;
    bench::Montar(nfe5000, 55, 5000);
    bench::AssinaturaFicticia(nfe5000);

    const double escrita = MedirEscrita(nfe, 5, 31, 5);
    const double piso = MedirPiso(pedacos, texto.size(), 5, 31, 5);
    const double escritaUtf8 = MedirEscritaUtf8(nfe, 5, 31, 5);
    const double pisoBytes = MedirPisoBytes(pedacos, size_t(bench::EscreverUtf8(nfe).size()), 5, 31, 5);
    const double liberacao990 = MedirLiberacao(nfe, 5, 31, 5);
    const double liberacao5000 = MedirLiberacao(nfe5000, 3, 11, 2);
    std::printf("nfe_write_990_items_median %.3f ms\n", escrita);
    std::printf("nfce_write_10_items_median %.3f ms\n", MedirEscrita(nfce, 5, 501, 50));
    std::printf("nfe_write_990_items_floor %.3f ms\n", piso);
    std::printf("nfe_write_990_items_floor_ratio %.2f x\n", escrita / piso);
    std::printf("nfe_write_990_items_utf8_median %.3f ms\n", escritaUtf8);
    std::printf("nfe_write_990_items_byte_floor %.3f ms\n", pisoBytes);
    std::printf("nfe_write_990_items_byte_floor_ratio %.2f x\n", escritaUtf8 / pisoBytes);
    std::printf("nfe_free_990_items_median %.3f ms\n", liberacao990);
    std::printf("nfe_free_5000_items_median %.3f ms\n", liberacao5000);
    std::printf("nfe_free_5000_990_items_ratio %.2f x\n", liberacao5000 / liberacao990);
    return 0;
}
