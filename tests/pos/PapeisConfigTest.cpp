// Modelos e controladores do caixa com os papéis das configurações que
// recebem: o falso de um papel vale só para aquele objeto, o papel que não
// veio segue o Config global no momento do uso.
#include "pos/controller.venda.h"
#include "pos/model.sangria.h"
#include "tests/pos/PosTeste.h"
#include "tests/pos/ValorTeste.h"

#include <memory>

namespace papeis_config_test {

namespace {

// Usuário e terminal de uma outra estação, só em memória.
class TSessaoFalsa final : public IConfigSessao {
public:
    // Public and mutable so that a test can change the station after the object has been handed to
    // a model; GetTerminal reads it on every call.
    int Terminal = 0;
    int UsuarioID = 0;

    int GetTerminal() override { return Terminal; }
    void SetTerminal(int valor) override { Terminal = valor; }
    int GetUltimoVendedor() override { return 0; }
    // Setters for values the fake does not hold discard what they receive; only the terminal and
    // the user ID can be changed.
    void SetUltimoVendedor(int) override {}
    QString GetUsuarioNome() override { return QStringLiteral("CAIXA 2"); }
    void SetUsuarioNome(const QString&) override {}
    int GetUsuarioID() override { return UsuarioID; }
    void SetUsuarioID(int valor) override { UsuarioID = valor; }
};

// Finance settings held in memory, where only BloqueiaAtraso can vary. Fine and interest stay at
// zero and extra charges stay off, whatever the setters receive.
class TFinanceiroFalso final : public IConfigFinanceiro {
public:
    bool BloqueiaAtraso = false;

    Currency GetMultaPadrao() override { return Currency(); }
    void SetMultaPadrao(Currency) override {}
    Currency GetJurosPadrao() override { return Currency(); }
    void SetJurosPadrao(Currency) override {}
    bool GetCobrarAcrescimoPadrao() override { return false; }
    void SetCobrarAcrescimoPadrao(bool) override {}
    bool GetBloqueiaAtraso() override { return BloqueiaAtraso; }
    void SetBloqueiaAtraso(bool valor) override { BloqueiaAtraso = valor; }
};

class PapeisConfig : public TestePos {};

TEST_F(PapeisConfig, SangriaVaiParaOCaixaDoTerminalDaSessaoRecebida)
{
    // Two tills are open at once, on terminals 3 and 7, so the till ID stored in a withdrawal
    // shows whose terminal was used.
    const int caixa3 = AbreCaixa(3);
    const int caixa7 = AbreCaixa(7);
    auto sessao = std::make_shared<TSessaoFalsa>();
    sessao->Terminal = 7;
    sessao->UsuarioID = 1;
    auto sangria = [](const char* valor) {
        auto s = NovoSangria();
        s->SetDESCR(QStringLiteral("DEPOSITO"));
        s->SetVALOR(C(valor));
        return s;
    };
    auto caixaDa = [&](int id) {
        return banco.Inteiro(QStringLiteral("SELECT ID_ABERTURA_CAIXA FROM SANGRIAS WHERE ID = %1").arg(id));
    };

    // Com a sessão própria, o terminal dela; sem, o do Config global (3).
    TSangriaModel daSessao(sessao);
    // salvar writes the new ID here, and the same variable is reused for the second withdrawal, so
    // caixaDa has to be checked between the two saves.
    int id = 0;
    ASSERT_TRUE(daSessao.DefinirModo(1).DefinirSangria(sangria("40")).salvar(id));
    EXPECT_EQ(caixaDa(id), caixa7);
    ASSERT_TRUE(NovoSangriaModel()->DefinirModo(1).DefinirSangria(sangria("15")).salvar(id));
    EXPECT_EQ(caixaDa(id), caixa3);
    EXPECT_EQ(Config->GetTerminal(), 3);

    // A sessão é lida a cada uso: outro terminal, sem caixa aberto, recusa.
    sessao->Terminal = 8;
    EXPECT_FALSE(daSessao.DefinirModo(1).DefinirSangria(sangria("5")).salvar());
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{"Não há caixa aberto no terminal (PDV 8). Abra o caixa antes de lançar sangrias!"});
    // Only the 40 and the 15 were stored; the refused 5 left no row.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM SANGRIAS")), 2);
}

TEST_F(PapeisConfig, BloqueioPorAtrasoVemDoPapelFinanceiroRecebido)
{
    // LIMITE is 0, yet the accepted checks below show that this does not block a credit of 1, so
    // the overdue instalment alone decides the outcome.
    const int cli = Insere(QStringLiteral("INSERT INTO CLIENTES (RAZAO, FANTASIA, ATIVO, LIMITE) VALUES "
                                          "('CLIENTE ATRASADO', 'CLIENTE ATRASADO', TRUE, 0) RETURNING ID"));
    const int caixa = AbreCaixa(3);
    const int venda =
        Insere(NoDiaDoEstado(QStringLiteral("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, "
                                            "ID_ABERTURA_CAIXA, DATA, HORA, ATIVO, PAGA) VALUES (%1, 1, 1, %2, "
                                            "CURRENT_DATE, CURRENT_TIME, TRUE, FALSE) RETURNING ID")
                                 .arg(cli)
                                 .arg(caixa)));
    // Due 40 days ago, the instalment is past the 30 days tolerated, and no payment is recorded
    // against it.
    banco.Executa(NoDiaDoEstado(
        QStringLiteral("INSERT INTO PARCELAS (ID_VENDA, ID_CLIENTE, ID_USUARIO, DESCR, VALOR, DATA, HORA, "
                       "VENCIMENTO, ATIVO) VALUES (%1, %2, 1, '1/1', 60, CURRENT_DATE, CURRENT_TIME, "
                       "CURRENT_DATE - 40, TRUE)")
            .arg(venda)
            .arg(cli)));
    // The global value is set to false explicitly, so a refusal can only come from the role passed
    // to the controller.
    Config->SetBloqueiaAtraso(false);
    auto financeiro = std::make_shared<TFinanceiroFalso>();
    financeiro->BloqueiaAtraso = true;

    // Só o financeiro é próprio (a sessão segue o global); o global não bloqueia.
    TVendaController proprio(nullptr, financeiro);
    EXPECT_FALSE(proprio.VerificaCredito(cli, QStringLiteral("Teste"), Currency(1)));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O cliente tem parcela vencida há 40 dias (o tolerado "
                                                            "são 30).\r\nCrédito bloqueado até a regularização.")});
    EXPECT_TRUE(NovoVendaController()->VerificaCredito(cli, QStringLiteral("Teste"), Currency(1)));
    // proprio shares this object, so flipping the flag changes its next answer without building a
    // new controller; the debt itself is still there.
    financeiro->BloqueiaAtraso = false;
    EXPECT_TRUE(proprio.VerificaCredito(cli, QStringLiteral("Teste"), Currency(1)));
}

} // namespace

}  // namespace papeis_config_test
