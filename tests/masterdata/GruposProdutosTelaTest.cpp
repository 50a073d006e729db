// Tela de grupos de produtos (tela 10) num banco de verdade.
#include "app/QuorTelas.h"
#include "widgets/libBotao.h"
#include "widgets/view.padrao.h"
#include "masterdata/model.produto_grupo.h"
#include "masterdata/view.produto_grupo.h"
#include "tests/masterdata/ProdutosTeste.h"

#include <QLineEdit>
#include <QTableView>

namespace grupos_produtos_tela_test {

namespace {

// Runs the product group screen through its button handlers and checks the list, the field
// colours, the warnings and the table itself. The tests create the view directly and call Iniciar
// to load the list before anything else. A group named DIVERSOS, with ID 1, already exists and is
// the default one: it can be renamed but not excluded. Rows are picked by position, so the tests
// depend on the list being sorted by description.
class TelaGruposProdutos : public TesteProdutos {
protected:
    // Takes the row from the grid and the text from the buffer, where column 1 holds the
    // description.
    QString TextoLinhaAtual(const TProdutoGrupoView& tela)
    {
        return tela.BufDados->index(tela.DBGridDados->currentIndex().row(), 1).data().toString();
    }
};

TEST_F(TelaGruposProdutos, IncluiRenomeiaERecusaRepetido)
{
    ASSERT_NE(Tela(TTelaId::ProdutoGrupos), nullptr);
    EXPECT_FALSE(Tela(TTelaId::ProdutoGrupos)->Pendente());

    TProdutoGrupoView tela;
    tela.Iniciar();
    // Just DIVERSOS so far.
    EXPECT_EQ(tela.QtdRegistros, 1);
    tela.btnSalvarClick(); // navegando: botão desabilitado, nada
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    tela.btnNovoClick();
    // The refused save leaves the screen in editing, so the next save works without another
    // btnNovoClick.
    tela.btnSalvarClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe a descrição do grupo!")});
    EXPECT_EQ(CorFundo(tela.EditDescr), CorCampoInvalido);
    tela.EditDescr->setText(QStringLiteral("bebidas geladas e quentes do balcão"));
    tela.btnSalvarClick();
    ASSERT_EQ(tela.QtdRegistros, 2);
    // Maiúsculas, 30 caracteres, posicionada no gravado.
    EXPECT_EQ(TextoLinhaAtual(tela), QStringLiteral("BEBIDAS GELADAS E QUENTES DO B"));

    // Igual a outro sem acento: pinta ao sair e recusa ao salvar.
    dialogos.Limpa();
    tela.btnNovoClick();
    // Differs from DIVERSOS in case and accent alone, and still counts as repeated.
    tela.EditDescr->setText(QStringLiteral("divérsos"));
    tela.EditDescrExit();
    EXPECT_EQ(CorFundo(tela.EditDescr), CorCampoInvalido);
    tela.btnSalvarClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Já existe um grupo cadastrado com essa descrição!")});
    // Leaves editing, which disables the field and lets another row be chosen.
    tela.btnCancelarClick();
    EXPECT_FALSE(tela.EditDescr->isEnabled());

    // O grupo padrão pode ser renomeado.
    tela.DBGridDados->setCurrentIndex(tela.BufDados->index(1, 0)); // DIVERSOS
    tela.btnEditarClick();
    EXPECT_EQ(tela.EditDescr->text(), QStringLiteral("DIVERSOS"));
    tela.EditDescr->setText(QStringLiteral("geral"));
    tela.btnSalvarClick();
    // The ID is still 1 after the rename, so whatever refers to the default group stays linked to
    // it.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS_GRUPOS WHERE ID = 1 AND DESCR = 'GERAL'")), 1);
}

TEST_F(TelaGruposProdutos, ExclusaoProtegeOPadraoEOsUsadosEVoltaParaALinhaAnterior)
{
    // The group that the product below will use; b is the row the selection must return to at the
    // end.
    const int a = Insere(QStringLiteral("INSERT INTO PRODUTOS_GRUPOS(DESCR) VALUES('AAA') RETURNING ID"));
    const int b = Insere(QStringLiteral("INSERT INTO PRODUTOS_GRUPOS(DESCR) VALUES('BBB') RETURNING ID"));
    Insere(QStringLiteral("INSERT INTO PRODUTOS_GRUPOS(DESCR) VALUES('CCC') RETURNING ID"));
    TDadosProduto d;
    d.CPROD = QStringLiteral("1");
    d.ID_GRUPO = a;
    d.ATIVO = false; // inativo também prende o grupo
    Grava(d);

    TProdutoGrupoView tela;
    tela.Iniciar();
    ASSERT_EQ(tela.QtdRegistros, 4); // AAA, BBB, CCC, DIVERSOS

    struct TCaso {
        int linha;
        QString aviso;
    };
    // Row 3 is DIVERSOS, refused for being the default group, and row 0 is AAA, refused because a
    // product uses it.
    for (const TCaso& c : {TCaso{3, QStringLiteral("O grupo padrão não pode ser excluído!")},
                           TCaso{0, QStringLiteral("Este grupo está em uso por um ou mais produtos e não pode ser "
                                                   "excluído!")}}) {
        dialogos.Limpa();
        // The answer is set to yes, so the refusal can only come from the group's own rules.
        dialogos.RespondeConfirma(true);
        tela.DBGridDados->setCurrentIndex(tela.BufDados->index(c.linha, 0));
        tela.btnExcluirClick();
        EXPECT_EQ(dialogos.Avisos(), QStringList{c.aviso});
        EXPECT_EQ(dialogos.Dialogos().first().Titulo, QStringLiteral("Excluir grupo"));
        EXPECT_EQ(tela.QtdRegistros, 4);
    }

    // "Não" na pergunta: nada muda.
    dialogos.Limpa();
    // CCC has no products and is not the default, so the answer alone is what keeps it.
    dialogos.RespondeConfirma(false);
    tela.DBGridDados->setCurrentIndex(tela.BufDados->index(2, 0));
    tela.btnExcluirClick();
    EXPECT_EQ(tela.QtdRegistros, 4);

    // Exclui CCC: a lista volta para BBB, a linha de antes.
    dialogos.RespondeConfirma(true);
    tela.DBGridDados->setCurrentIndex(tela.BufDados->index(2, 0));
    tela.btnExcluirClick();
    EXPECT_EQ(tela.QtdRegistros, 3);
    // With CCC gone, DIVERSOS moves up to row 2, but the selection must go to BBB on row 1.
    EXPECT_EQ(tela.IDLinhaAtual(), b);
}

} // namespace

}  // namespace grupos_produtos_tela_test
