// Permissões: padrões de um usuário novo, o usuário 1 pode tudo, o aviso,
// a recarga quando outro usuário entra e a gravação sem duplicar linhas.
#include "data/model.permissao.h"
#include "tests/app/AuditoriaTesteBase.h"

#include <gtest/gtest.h>

namespace permissao_test {

using Permissao = TesteAuditoriaBase;

TEST_F(Permissao, UsuarioNovoTemOsPadroes)
{
    // User 0 has no rows in PERMISSOES here, so carrega falls back to the defaults.
    EXPECT_EQ(NovoPermissaoModel()->carrega(0), PermissoesPadrao());
    // Bit n of the mask is the permission stored as PERMISSAO = n. 0b11100 leaves 0 and 1 off and
    // turns 2, 3 and 4 on, as in the table below.
    EXPECT_EQ(PermissoesPadrao(), TPermissoes(0b11100));
    Loga(5, QStringLiteral("JOAO"));
    const struct {
        TPermissao p;
        bool pode;
    } casos[] = {{pmCadastrarUsuarios, false}, {pmVerAuditoria, false}, {pmVerBalanco, true},
                 {pmDarDesconto, true},        {pmDarAcrescimo, true}};
    // With false as second argument a refusal stays silent, which is why the dialog list must
    // still be empty at the end.
    for (const auto& c : casos) EXPECT_EQ(Pode(c.p, false), c.pode) << NomePermissao[size_t(c.p)].toStdString();
    // Pode loaded the mask by itself. This global holds the id of the user the mask belongs to.
    EXPECT_EQ(PermissoesDoUsuario, 5);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(Permissao, LinhasDaTabelaMudamOsPadroesEIndicesForaSaoIgnorados)
{
    banco.Executa("INSERT INTO PERMISSOES (ID_USUARIO, PERMISSAO, ATIVO) VALUES (5, 0, TRUE)");
    banco.Executa("INSERT INTO PERMISSOES (ID_USUARIO, PERMISSAO, ATIVO) VALUES (5, 3, FALSE)");
    banco.Executa("INSERT INTO PERMISSOES (ID_USUARIO, PERMISSAO, ATIVO) VALUES (5, 9, TRUE)");
    banco.Executa("INSERT INTO PERMISSOES (ID_USUARIO, PERMISSAO, ATIVO) VALUES (6, 1, TRUE)");
    // The rows are laid over the defaults: 11100 gains bit 0 (11101) and loses bit 3 (10101).
    // Index 9 has no permission and is skipped, and the row of user 6 must not leak into user 5.
    EXPECT_EQ(NovoPermissaoModel()->carrega(5), TPermissoes(0b10101));
}

TEST_F(Permissao, GerenteUsuario1PodeTudoSemConsultar)
{
    // All the rows deny, so a single look at the table would make Pode answer false.
    for (int p = 0; p < QuantidadePermissoes; ++p)
        banco.Executa(QStringLiteral("INSERT INTO PERMISSOES (ID_USUARIO, PERMISSAO, ATIVO) VALUES (1, %1, FALSE)").arg(p));
    Loga(1, QStringLiteral("GERENTE"));
    for (int p = 0; p < QuantidadePermissoes; ++p) EXPECT_TRUE(Pode(TPermissao(p), true));
    EXPECT_EQ(PermissoesDoUsuario, -1); // nada foi carregado
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(Permissao, AvisoSoComOPedido)
{
    banco.Executa("INSERT INTO PERMISSOES (ID_USUARIO, PERMISSAO, ATIVO) VALUES (5, 3, FALSE)");
    Loga(5, QStringLiteral("JOAO"));
    EXPECT_FALSE(Pode(pmCadastrarUsuarios, false));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_FALSE(Pode(pmDarDesconto, true));
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    const TDialogoRegistrado d = dialogos.Ultimo();
    EXPECT_EQ(d.Tipo, TTipoDialogo::Aviso);
    // The title goes on with a line number that moves when the code is edited, so just the start
    // is compared.
    EXPECT_TRUE(d.Titulo.startsWith(QStringLiteral("QuorCore.Pode: Linha: "))) << d.Titulo.toStdString();
    EXPECT_EQ(d.Texto, QStringLiteral("Você não tem permissão para: Dar desconto!\rPeça ao gerente para liberar."));
}

TEST_F(Permissao, OutroUsuarioLogadoRecarregaSozinho)
{
    banco.Executa("INSERT INTO PERMISSOES (ID_USUARIO, PERMISSAO, ATIVO) VALUES (6, 1, TRUE)");
    Loga(5, QStringLiteral("JOAO"));
    EXPECT_FALSE(Pode(pmVerAuditoria, false));
    Loga(6, QStringLiteral("ANA")); // ninguém chamou CarregaPermissoes
    // Bit 1 comes from the row of user 6. The mask kept for user 5 would still answer false here.
    EXPECT_TRUE(Pode(pmVerAuditoria, false));
    EXPECT_EQ(PermissoesDoUsuario, 6);
    LimpaPermissoes();
    EXPECT_EQ(PermissoesDoUsuario, -1);
    // After the cleanup the mask is zero, not the defaults.
    EXPECT_EQ(PermissoesUsuario, 0u);
}

TEST_F(Permissao, SalvarDuasVezesDeixaUmaLinha)
{
    auto modelo = NovoPermissaoModel();
    EXPECT_TRUE(modelo->salvar(5, pmDarDesconto, false));
    // Saving the opposite value must change the existing row: the count stays at 1 and ATIVO ends
    // up true.
    EXPECT_TRUE(modelo->salvar(5, pmDarDesconto, true));
    EXPECT_EQ(banco.Inteiro("SELECT COUNT(*) FROM PERMISSOES WHERE ID_USUARIO = 5"), 1);
    EXPECT_EQ(banco.Inteiro("SELECT CASE WHEN ATIVO THEN 1 ELSE 0 END FROM PERMISSOES WHERE ID_USUARIO = 5"), 1);

    // User 0 is refused with a warning. The ASSERT on the list stops the test before Ultimo()
    // could be asked for a dialog that isn't there.
    EXPECT_FALSE(modelo->salvar(0, pmDarDesconto, true));
    ASSERT_EQ(dialogos.Avisos(), QStringList{"Não foi informado o usuário para salvar a permissão!"});
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TPermissaoModel - salvar: Linha: ")));
}

TEST(PermissaoIIF, EscolheOSegundoOuOTerceiro)
{
    EXPECT_EQ(IIF(true, 1, 2), 1);
    EXPECT_EQ(IIF(false, QStringLiteral("a"), QStringLiteral("b")), "b");
    EXPECT_EQ(IIF(true, uint32_t(7), uint32_t(8)), 7u);
    EXPECT_EQ(IIF(false, QColor(Qt::red), QColor(Qt::blue)), QColor(Qt::blue));
}

}  // namespace permissao_test
