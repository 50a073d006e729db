// Tela de permissões: carga com os padrões, alternar duas vezes (uma linha em
// PERMISSOES, duas na auditoria) e usuário inexistente.
#include "app/view.permissao.h"
#include "tests/app/AuditoriaTesteBase.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace permissao_tela_test {

using PermissaoTela = TesteAuditoriaBase;

// The test inserts a row in USUARIOS and none in PERMISSOES, so the "3 de 5" shown on opening
// needs no stored choices. The logged-in user and the edited user are both ID 5, which lets Pode
// reveal whether a toggle reaches the rights of the current session as well as the grid.
TEST_F(PermissaoTela, AlternarDuasVezesVoltaAoEstadoEAuditaAsDuas)
{
    banco.Executa("INSERT INTO USUARIOS (ID, NOME, ATIVO) VALUES (5, 'JOAO', TRUE)");
    Loga(5, QStringLiteral("JOAO"));
    EXPECT_TRUE(Pode(pmDarDesconto, false));
    TPermissaoView tela;
    tela.SetID(5);
    tela.Iniciar();
    EXPECT_EQ(tela.lblTitulo->text(), QStringLiteral("Permissões de JOAO"));
    EXPECT_EQ(tela.lblRegistros->text(), QStringLiteral("3 de 5 permissões liberadas"));
    ASSERT_EQ(tela.Dados->rowCount(), 5);
    EXPECT_EQ(tela.Dados->index(0, 1).data().toString(), QStringLiteral("Cadastrar usuários"));
    EXPECT_EQ(tela.Dados->index(0, 2).data().toString(), QStringLiteral("NÃO"));

    // The permission constant doubles as the row number, so the grid must list permissions in the
    // order of those constants. Column 1 holds the description and column 2 the SIM/NÃO value.
    tela.DBGridDados->setCurrentIndex(tela.Dados->index(pmDarDesconto, 1));
    tela.btnAlternarClick();
    EXPECT_EQ(tela.Dados->index(pmDarDesconto, 2).data().toString(), QStringLiteral("NÃO"));
    EXPECT_EQ(tela.lblRegistros->text(), QStringLiteral("2 de 5 permissões liberadas"));
    EXPECT_FALSE(Pode(pmDarDesconto, false)); // o próprio usuário: direitos recarregados
    tela.btnAlternarClick();
    EXPECT_EQ(tela.Dados->index(pmDarDesconto, 2).data().toString(), QStringLiteral("SIM"));
    EXPECT_TRUE(Pode(pmDarDesconto, false));

    // Two toggles must leave one row, so the second click has to reuse the row of the first, while
    // the audit keeps one line per click, in click order.
    EXPECT_EQ(banco.Inteiro("SELECT COUNT(*) FROM PERMISSOES WHERE ID_USUARIO = 5"), 1);
    EXPECT_EQ(LinhasAuditoria(),
              (QStringList{"PERMISSOES|ATIVO|SIM|NÃO|Permissão \"Dar desconto\" do usuário JOAO (ID 5)|5|JOAO",
                           "PERMISSOES|ATIVO|NÃO|SIM|Permissão \"Dar desconto\" do usuário JOAO (ID 5)|5|JOAO"}));
}

TEST_F(PermissaoTela, UsuarioInexistenteAvisaEVoltaParaUsuarios)
{
    TPermissaoView tela;
    // The spy is attached before Iniciar because the request is emitted during that call, and a
    // later spy would miss it.
    QSignalSpy pedidos(&tela, &TPermissaoView::PedeTela);
    tela.SetID(99);
    tela.Iniciar();
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Usuário não encontrado!"});
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TPermissaoView - Iniciar: Linha: ")));
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0][0].toInt(), 3);
}

}  // namespace permissao_tela_test
