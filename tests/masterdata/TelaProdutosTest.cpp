// Lista de produtos (tela 8): carga na thread, filtros, desativar/restaurar,
// posição depois de excluir e a pergunta do filtro padrão ao fechar.
#include "data/QuorConfig.h"
#include "widgets/libBotao.h"
#include "masterdata/view.produto.h"
#include "tests/masterdata/ProdutosTeste.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace tela_produtos_test {

namespace {

// Fixture for the product list view. The view fills its rows asynchronously, so every action that
// reloads goes through Carrega, and only then do the tests read the codes, the current ID, the
// label and the buttons. Dialog answers are queued before the action that asks, because the
// question is answered inside that call.
class TelaProdutos : public TesteProdutos {
protected:
    // Dispara uma ação que recarrega a lista e espera as linhas chegarem.
    template <class F>
    bool Carrega(TProdutoView& tela, F&& acao)
    {
        // -1 stands for "not loaded yet" and has to be set before the action. Otherwise the count
        // of the previous load would end the wait at once and the test would read the old rows.
        // Zero can't be the mark, since an empty result is a valid load.
        tela.QtdRegistros = -1;
        acao();
        // The wait pumps events instead of sleeping, so that the result can reach the view. After
        // 10 seconds it gives up and returns false, which the ASSERT_TRUE of the caller turns into
        // a failure.
        QElapsedTimer t;
        t.start();
        while (tela.QtdRegistros < 0 && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return tela.QtdRegistros >= 0;
    }
    QStringList Codigos(const TProdutoView& tela) { return ColunaTexto(*tela.BufDados, QStringLiteral("CPROD")); }
};

TEST_F(TelaProdutos, CarregaPosicionaEFiltra)
{
    const int bebidas = Insere(QStringLiteral("INSERT INTO PRODUTOS_GRUPOS(DESCR) VALUES('BEBIDAS') RETURNING ID"));
    Grava(QStringLiteral("1"), QStringLiteral("BANANA"));
    const int agua = Grava(QStringLiteral("2"), QStringLiteral("AGUA"));
    TDadosProduto d;
    d.CPROD = QStringLiteral("3");
    d.XPROD = QStringLiteral("SUCO");
    d.ID_GRUPO = bebidas;
    // The negative stock makes SUCO the one row expected under stock button 1, just as the group
    // makes it the one row under BEBIDAS.
    d.ESTOQUE = Currency(-1);
    Grava(d);

    TProdutoView tela;
    QCoreApplication::processEvents();
    EXPECT_EQ(tela.BufDados->rowCount(), 0); // criar a tela não carrega nada
    // The ID is set before Iniciar so that the first load can land on it. The rows come by
    // description: AGUA, BANANA, SUCO, hence codes 2, 1, 3.
    tela.SetID(agua);
    ASSERT_TRUE(Carrega(tela, [&] { tela.Iniciar(); }));
    EXPECT_EQ(Codigos(tela), (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(tela.IDAtual(), agua);
    EXPECT_EQ(tela.LabelQtdReg->text(), QStringLiteral("3 registros encontrados"));
    EXPECT_EQ(tela.BufDados->columnCount(), 9);

    // Cada filtro recarrega.
    ASSERT_TRUE(Carrega(tela, [&] { SelecionaComboID(tela.ComboBoxGrupo, bebidas); }));
    EXPECT_EQ(Codigos(tela), QStringList{QStringLiteral("3")});
    // The group goes back to 0 first, so the stock filter is checked alone.
    ASSERT_TRUE(Carrega(tela, [&] { SelecionaComboID(tela.ComboBoxGrupo, 0); }));
    ASSERT_TRUE(Carrega(tela, [&] { tela.BotoesFiltroEstoque->button(1)->click(); }));
    EXPECT_EQ(Codigos(tela), QStringList{QStringLiteral("3")});
    // No product matches here: the count ends at 0, not -1, so Carrega still succeeds, and the
    // buttons that need a row must be disabled.
    ASSERT_TRUE(Carrega(tela, [&] { tela.BotoesFiltroEstoque->button(3)->click(); }));
    EXPECT_EQ(tela.QtdRegistros, 0);
    EXPECT_EQ(tela.LabelQtdReg->text(), QStringLiteral("0 registros encontrados"));
    for (TBotao* b : {tela.btnClonar, tela.btnEditar, tela.btnExcluir, tela.btnImprimir}) EXPECT_FALSE(b->isEnabled());
    ASSERT_TRUE(Carrega(tela, [&] { tela.BotoesFiltroEstoque->button(0)->click(); }));
    ASSERT_TRUE(Carrega(tela, [&] { SelecionaComboID(tela.ComboBoxOrderAscDesc, 2); }));
    // Direction 2 is descending: SUCO, BANANA, AGUA.
    EXPECT_EQ(Codigos(tela), (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}));
    tela.EditBusca->setText(QStringLiteral("ban"));
    ASSERT_TRUE(Carrega(tela, [&] { tela.btnBuscarClick(); }));
    EXPECT_EQ(Codigos(tela), QStringList{QStringLiteral("1")});

    // Fechar com a direção trocada pergunta; "Sim" guarda (busca e ativos não contam).
    dialogos.RespondeConfirma(true);
    tela.btnFecharClick();
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Filtro de produtos"));
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Você mudou os filtros desta tela.\r\rQuer que esta combinação "
                                                      "passe a ser o padrão, aqui e na busca de produtos?"));
    // The 2 is the direction chosen above. Group and stock had already returned to 0, and the
    // search "ban" leaves no trace in the stored filter.
    EXPECT_EQ(Config->GetFiltroProduto(), (TFiltroProduto{0, 1, 2, 0}));
    dialogos.Limpa();
    tela.btnFecharClick(); // igual ao guardado: nada perguntado
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(TelaProdutos, DesativaVoltaParaALinhaAnteriorERestauraPelosInativos)
{
    const int a = Grava(QStringLiteral("1"), QStringLiteral("AAA"));
    const int b = Grava(QStringLiteral("2"), QStringLiteral("BBB"));
    Grava(QStringLiteral("3"), QStringLiteral("CCC"));

    TProdutoView tela;
    ASSERT_TRUE(Carrega(tela, [&] { tela.Iniciar(); }));
    // Row 2 is CCC, the last one. Once it leaves the list, the position falls back to row 1, BBB.
    tela.DBGridDados->setCurrentIndex(tela.DBGridDados->model()->index(2, 1));
    ASSERT_TRUE(Carrega(tela, [&] { tela.btnExcluirClick(); }));
    EXPECT_EQ(Codigos(tela), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(tela.IDAtual(), b);

    // Excluir a primeira linha: fica na nova primeira.
    tela.DBGridDados->setCurrentIndex(tela.DBGridDados->model()->index(0, 1));
    ASSERT_TRUE(Carrega(tela, [&] { tela.btnExcluirClick(); }));
    EXPECT_EQ(Codigos(tela), QStringList{QStringLiteral("2")});
    EXPECT_EQ(tela.IDAtual(), b);

    ASSERT_TRUE(Carrega(tela, [&] { tela.CheckBoxAtivos->setChecked(false); }));
    // Deactivated products stay in the table: with the box unchecked the list shows just them, and
    // the same button now restores.
    EXPECT_EQ(Codigos(tela), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(tela.btnExcluir->Caption(), QStringLiteral("Restaurar"));
    tela.DBGridDados->setCurrentIndex(tela.DBGridDados->model()->index(0, 1));
    ASSERT_TRUE(Carrega(tela, [&] { tela.btnExcluirClick(); }));
    EXPECT_EQ(Codigos(tela), QStringList{QStringLiteral("3")});
    // Checked by ID in the database, since leaving the inactive list alone wouldn't prove that AAA
    // became active again.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE ATIVO = TRUE AND ID = %1").arg(a)), 1);
    ASSERT_TRUE(Carrega(tela, [&] { tela.CheckBoxAtivos->setChecked(true); }));
    EXPECT_EQ(tela.btnExcluir->Caption(), QStringLiteral("Excluir"));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

} // namespace

}  // namespace tela_produtos_test
