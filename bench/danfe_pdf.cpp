// DANFE retrato de uma NF-e de 990 itens em PDF: mediana de algumas rodadas
// (montagem das páginas + gravação do PDF).
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DoxNFeDANFeRL.h"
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
        QDateTime(QDate(2026, 3, 10), QTime(10, 0)), 1234, 1, 12345678, 55);
    nfe.infNFe.ID = QStringLiteral("NFe") + chave;
    nfe.infNFe.Versao = 4.0;
    nfe.Ide.mod = 55;
    nfe.Ide.nNF = 1234;
    nfe.Ide.serie = 1;
    nfe.Ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    nfe.Ide.dEmi = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
    nfe.Emit.CNPJCPF = QStringLiteral("11222333000181");
    nfe.Emit.xNome = QStringLiteral("DISTRIBUIDORA EXEMPLO LTDA");
    nfe.Dest.CNPJCPF = QStringLiteral("11444777000161");
    nfe.Dest.xNome = QStringLiteral("CLIENTE EXEMPLO SA");
    Currency total;
    for (int i = 1; i <= 990; ++i) {
        TDetCollectionItem& d = nfe.Det.New();
        d.Prod.nItem = i;
        d.Prod.cProd = QString::number(1000 + i);
        d.Prod.xProd = QStringLiteral("PRODUTO DE TESTE NUMERO %1 COM DESCRICAO MEDIA").arg(i);
        d.Prod.NCM = QStringLiteral("21069090");
        d.Prod.CFOP = QStringLiteral("5102");
        d.Prod.uCom = QStringLiteral("UN");
        d.Prod.qCom = Currency(2);
        d.Prod.vUnCom = 10;
        d.Prod.vProd = Currency(20);
        total += d.Prod.vProd;
    }
    nfe.Total.ICMSTot.vProd = total;
    nfe.Total.ICMSTot.vNF = total;
    nfe.procNFe.nProt = QStringLiteral("135260000012345");
    nfe.procNFe.cStat = 100;

    TDoxNFeDANFeRL danfe;
    danfe.SetPathPDF(pasta.filePath(QStringLiteral("pdf/")));
    std::vector<double> tempos;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        danfe.ImprimirDANFEPDF(&nfe);
        tempos.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(tempos.begin(), tempos.end());
    std::printf("danfe_990_items_pdf_median %.2f ms\n", tempos[tempos.size() / 2]);
    return 0;
}
