// DANFCe em bobina de uma NFC-e de 10 itens em PDF: mediana de várias rodadas
// (montagem das páginas + gravação do PDF). O documento é o mesmo das medidas
// do escritor (venda do Simples Nacional com QR Code, válida no esquema
// oficial, conferida antes de medir), com o protocolo de autorização e troco.
//
// Uso: bench_danfce_pdf [pasta dos esquemas NF-e]
// Saída: danfce_pdf_median (ms).
#include "bench/ApoioBench.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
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
    bench::Montar(nfe, 65, 10);
    // Pago em dinheiro com troco.
    nfe.pag.vTroco = bench::Valor("0.20");
    nfe.pag[0].vPag = nfe.Total.ICMSTot.vNF + nfe.pag.vTroco;
    bench::AssinaturaFicticia(nfe);
    TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    bench::ExigirValido(ssl, pastaSchemas, bench::Escrever(nfe), "a NFC-e de 10 itens");
    nfe.procNFe.nProt = QStringLiteral("135260000012345");
    nfe.procNFe.cStat = 100;
    nfe.procNFe.dhRecbto = QDateTime(QDate(2026, 1, 15), QTime(10, 31, 0));

    TDoxNFeDANFCeFortes danfce;
    danfce.SetPathPDF(pasta.filePath(QStringLiteral("pdf/")));
    const double ms =
        bench::MedianaDasRodadas(3, 11, 3, [&] { return bench::Ms([&] { danfce.ImprimirDANFEPDF(&nfe); }); });
    std::printf("danfce_pdf_median %.2f ms\n", ms);
    return 0;
}
