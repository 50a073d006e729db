// DANFCe em bobina de uma NFC-e de 10 itens em PDF: mediana de várias rodadas
// (montagem das páginas + gravação do PDF).
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "platform/PastaPrograma.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    DefinePastaPrograma(pasta.path());

    TNFe nfe;
    const QString chave = MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1,
        QDateTime(QDate(2026, 3, 10), QTime(10, 0)), 1234, 1, 12345678, 65);
    nfe.infNFe.ID = QStringLiteral("NFe") + chave;
    nfe.infNFe.Versao = 4.0;
    nfe.Ide.mod = 65;
    nfe.Ide.nNF = 1234;
    nfe.Ide.serie = 1;
    nfe.Ide.dEmi = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
    nfe.Emit.CNPJCPF = QStringLiteral("11222333000181");
    nfe.Emit.xNome = QStringLiteral("MERCADO BOM PRECO LTDA");
    nfe.Emit.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    for (int i = 1; i <= 10; ++i) {
        TDetCollectionItem& d = nfe.Det.New();
        d.Prod.nItem = i;
        d.Prod.cProd = QString::number(i);
        d.Prod.xProd = QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(i);
        d.Prod.uCom = QStringLiteral("UN");
        d.Prod.qCom = Currency(i);
        d.Prod.vUnCom = 2.5;
        d.Prod.vProd = Currency::DeDouble(2.5 * i);
        if (i % 3 == 0) d.Prod.vDesc = Currency(1);
    }
    nfe.Total.ICMSTot.vProd = Currency::DeDouble(137.5);
    nfe.Total.ICMSTot.vDesc = Currency(3);
    nfe.Total.ICMSTot.vNF = Currency::DeDouble(134.5);
    TpagCollectionItem& p = nfe.pag.New();
    p.vPag = Currency(140);
    nfe.pag.vTroco = Currency::DeDouble(5.5);
    nfe.procNFe.nProt = QStringLiteral("135260000012345");
    nfe.procNFe.cStat = 100;
    nfe.infNFeSupl.qrCode = QStringLiteral("https://www.fazenda.sp.gov.br/nfce/qrcode?p=") + chave + QStringLiteral("|2|1|1|AB");
    nfe.infNFeSupl.urlChave = QStringLiteral("https://www.fazenda.sp.gov.br/nfce/consulta");

    TDoxNFeDANFCeFortes danfce;
    danfce.SetPathPDF(pasta.filePath(QStringLiteral("pdf/")));
    std::vector<double> tempos;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer t;
        t.start();
        danfce.ImprimirDANFEPDF(&nfe);
        tempos.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(tempos.begin(), tempos.end());
    std::printf("danfce_pdf_median %.2f ms\n", tempos[tempos.size() / 2]);
    return 0;
}
