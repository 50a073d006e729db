// Tela da auditoria: filtro pelo período e pela busca, contagem e impressão
// com o modelo "auditoria.lrf".
#include "widgets/QuorRelatorio.h"
#include "data/model.auditoria.h"
#include "app/view.auditoria.h"
#include "tests/app/AuditoriaTesteBase.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace auditoria_tela_test {

using AuditoriaTela = TesteAuditoriaBase;

// Walks the screen in order: default period, then search, then print, each step relying on the
// rows left by the one before.
TEST_F(AuditoriaTela, FiltraContaEImprime)
{
    const QDate hoje = QDate::currentDate();
    // Odd i gives "arroz" (1 and 3) and even i "feijão" (0 and 2), so the search below must halve
    // the four rows.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(NovoAuditoriaModel()->registra("PRODUTOS", "ESTOQUE", "1", "2",
                                                   i % 2 ? QStringLiteral("Produto %1 arroz").arg(i)
                                                         : QStringLiteral("Produto %1 feijão").arg(i)));
    // Two months back falls before the first of the current month, where the default period
    // starts, so the count stays at 4, not 5.
    banco.Executa(QStringLiteral("INSERT INTO AUDITORIA (DATA, HORA, IDENTIFICACAO) VALUES ('%1', '10:00', 'antigo')")
                      .arg(hoje.addMonths(-2).toString(Qt::ISODate)));
    TAuditoriaView tela;
    tela.Iniciar();
    EXPECT_EQ(tela.DateInicio->date(), QDate(hoje.year(), hoje.month(), 1));
    EXPECT_EQ(tela.DateFim->date(), hoje);
    EXPECT_EQ(tela.lblRegistros->text(), QStringLiteral("4 registros encontrados"));
    EXPECT_EQ(tela.Dados->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Identificação"));

    // The stored text is lower case without padding, so a match needs the search to ignore case
    // and outer spaces.
    tela.EditBusca->setText(QStringLiteral("  ARROZ "));
    tela.btnFiltrarClick();
    EXPECT_EQ(tela.lblRegistros->text(), QStringLiteral("2 registros encontrados"));

    TRelatorioPreparado impresso;
    auto anterior = ImpressaoRelatorio().Visualizador;
    // The lambda holds a reference to the local impresso, so the previous viewer goes back before
    // the ASSERT, which may return early.
    ImpressaoRelatorio().Visualizador = [&](const TRelatorioPreparado& r) { impresso = r; };
    tela.btnImprimirClick();
    ImpressaoRelatorio().Visualizador = anterior;
    ASSERT_EQ(impresso.TotalPaginas(), 1);
    QStringList textos;
    for (const TItemPreparado& i : impresso.Paginas[0].Itens) textos << i.Texto;
    EXPECT_TRUE(textos.contains(QStringLiteral("Produto 3 arroz")));
    EXPECT_TRUE(textos.contains(hoje.toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_TRUE(textos.contains(QStringLiteral("Total de registros: 2")));
    EXPECT_FALSE(textos.contains(QStringLiteral("Produto 0 feijão")));
}

}  // namespace auditoria_tela_test
