// Descrição do produto além do que a coluna guarda (120 caracteres): o que
// passa é recusado com aviso, ao digitar e ao colar, e nada é cortado calado.
#include "masterdata/view.produto_cadastro.h"
#include "tests/masterdata/ProdutosTeste.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

namespace descricao_produto_tela_test {

namespace {

class DescricaoProdutoTela : public TesteProdutos {};

} // namespace

TEST_F(DescricaoProdutoTela, PassarDoLimiteAvisaENaoCorta)
{
    TProdutoCadastroView tela;
    tela.SetID(0);
    tela.SetModo(1);
    tela.Iniciar();
    const int limite = TProdutoCadastroView::TamanhoDescricao;
    ASSERT_EQ(limite, 120);
    QLineEdit* e = tela.EditXPROD;
    struct Caso {
        const char* nome;
        bool cola;
    };
    for (const Caso& c : {Caso{"digitando", false}, Caso{"colando", true}}) {
        SCOPED_TRACE(c.nome);
        dialogos.Limpa();
        e->setText(QString(limite - 1, QLatin1Char('A')));
        e->setFocus();
        e->end(false);
        if (c.cola) {
            QApplication::clipboard()->setText(QString(10, QLatin1Char('B')));
            e->paste();
        } else {
            QTest::keyClicks(e, QStringLiteral("BCDEFGHIJ"));
        }
        EXPECT_EQ(e->text().size(), limite);
        ASSERT_FALSE(dialogos.Avisos().isEmpty()) << "passou do limite sem aviso";
        EXPECT_TRUE(dialogos.Avisos().first().startsWith(
            QStringLiteral("A descrição do produto pode ter no máximo 120 caracteres")))
            << dialogos.Avisos().first().toStdString();
    }
    // Até o limite, nenhum aviso.
    dialogos.Limpa();
    e->setText(QString(limite - 1, QLatin1Char('A')));
    e->end(false);
    QTest::keyClicks(e, QStringLiteral("Z"));
    EXPECT_EQ(e->text().size(), limite);
    EXPECT_TRUE(dialogos.Avisos().isEmpty());
}

}  // namespace descricao_produto_tela_test
