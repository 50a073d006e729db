// Lista de 1.000 linhas em PDF pelo modelo da auditoria: mediana de várias
// rodadas (preparação das páginas + gravação do PDF).
#include "bench/MedidaMinima.h"
#include "widgets/QuorRelatorio.h"
#include "platform/PastaPrograma.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    // Must come before QApplication, which loads its platform plugin on construction. An unset or
    // empty variable becomes offscreen, so no display is needed; another value is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    DefinePastaPrograma(pasta.path());
    InstalaRelatoriosPadrao();

    QStandardItemModel dados;
    dados.setHorizontalHeaderLabels({"DATA", "HORA", "IDENTIFICACAO", "TABELA", "CAMPO", "VALOR_ANTIGO", "VALOR_NOVO",
                                     "USUARIO"});
    for (int i = 0; i < 1000; ++i) {
        QList<QStandardItem*> linha;
        // All eight items must exist before the assignments below index linha[0] to linha[7].
        for (int c = 0; c < 8; ++c) linha << new QStandardItem();
        // Integer division gives each block of 50 rows one date: rows 0 to 49 get 2024-05-01 and
        // row 999 gets 2024-04-12.
        linha[0]->setData(QDate(2024, 5, 1).addDays(-(i / 50)), Qt::EditRole);
        // Row 999 adds 16983 seconds and reaches 12:43:03, so the times never wrap past midnight.
        linha[1]->setData(QTime(8, 0).addSecs(i * 17), Qt::EditRole);
        linha[2]->setData(QStringLiteral("Produto %1 - alteração de preço de venda pelo usuário").arg(i), Qt::EditRole);
        linha[3]->setData(QStringLiteral("PRODUTOS"), Qt::EditRole);
        linha[4]->setData(QStringLiteral("CUSTO/VENDA/ESTOQUE"), Qt::EditRole);
        linha[5]->setData(QStringLiteral("%1,00").arg(i), Qt::EditRole);
        linha[6]->setData(QStringLiteral("%1,50").arg(i + 1), Qt::EditRole);
        linha[7]->setData(QStringLiteral("ADM"), Qt::EditRole);
        // The model takes ownership of the items, so nothing here deletes them.
        dados.appendRow(linha);
    }

    const QString saida = pasta.filePath(QStringLiteral("lista.pdf"));
    std::vector<double> tempos;
    int paginas = 0;
    const int rodadas = bench::Tamanho(7, 1);
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        QElapsedTimer t;
        t.start();
        // Each round prepares the pages again from the same data and writes to the same path, so
        // both steps are in every sample.
        const TRelatorioPreparado r = ImpressaoRelatorio().PreparaRelatorio(QStringLiteral("auditoria.lrf"), &dados, 0, 0);
        r.ExportaPDF(saida);
        tempos.push_back(double(t.nsecsElapsed()) / 1e6);
        paginas = r.TotalPaginas();
    }
    std::sort(tempos.begin(), tempos.end());
    std::printf("report_pdf_1000_rows_pages %d pages\n", paginas);
    // Seven samples give index 3, the exact middle; an even count would give the upper of the two
    // middle values.
    std::printf("report_pdf_1000_rows_median %.1f ms\n", tempos[tempos.size() / 2]);
    // Keeps a PDF after the temporary folder is removed. QFile::copy does not overwrite, so an
    // existing file at that path stays unchanged.
    if (argc > 1) QFile::copy(saida, QString::fromLocal8Bit(argv[1]));
    return 0;
}
