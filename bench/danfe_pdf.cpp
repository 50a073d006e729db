// DANFE retrato de uma NF-e de 990 itens em PDF: mediana de algumas rodadas
// (montagem das páginas + gravação do PDF). O documento é o mesmo das medidas
// do escritor (venda do regime normal, válida no esquema oficial, conferida
// antes de medir), com o protocolo de autorização.
//
// Uso: bench_danfe_pdf [pasta dos esquemas NF-e]
// Saída: danfe_990_items_pdf_median (ms).
#include "bench/ApoioBench.h"
#include "fiscal/printouts/DoxNFeDANFeRL.h"
#include "platform/PastaPrograma.h"

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString pastaSchemas = bench::PastaSchemas(argc, argv);
    QTemporaryDir pasta;
    DefinePastaPrograma(pasta.path());

    TNFe nfe;
    bench::Montar(nfe, 55, 990);
    bench::AssinaturaFicticia(nfe);
    TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    // Escrever também põe a chave de acesso no modelo (infNFe.ID).
    bench::ExigirValido(ssl, pastaSchemas, bench::Escrever(nfe), "a NF-e de 990 itens");
    nfe.procNFe.nProt = QStringLiteral("135260000012345");
    nfe.procNFe.cStat = 100;
    nfe.procNFe.dhRecbto = QDateTime(QDate(2026, 1, 15), QTime(10, 31, 0));

    TDoxNFeDANFeRL danfe;
    danfe.SetPathPDF(pasta.filePath(QStringLiteral("pdf/")));
    const double ms = bench::MedianaDasRodadas(3, 3, 1, [&] { return bench::Ms([&] { danfe.ImprimirDANFEPDF(&nfe); }); });
    std::printf("danfe_990_items_pdf_median %.2f ms\n", ms);
    return 0;
}
