// Modelo das contas à pagar: gravação com auditoria, detalhes, lista do
// período e das vencidas, e o pagamento que vira despesa numa transação só.
#include "pos/model.conta_pagar.h"
#include "widgets/view.vendas_comum.h"
#include "tests/pos/PosTeste.h"

#include <QStandardItemModel>

namespace contas_pagar_test {

namespace {

// Drives the accounts-payable model through its public calls and then reads the tables back with
// plain SQL, so both the return value and the stored rows are checked. The two helpers insert
// through the model itself and return the new IDs that the tests pass on to get, pagar and salvar.
// Warnings shown to the user are collected in dialogos and audit rows are read through Auditoria.
// A payment needs an open cash register, so tests that expect to get past that check call
// AbreCaixa(3) first.
class ContasPagar : public TestePos {
protected:
    // Reference day for due dates and for expected results; hoje.addDays(-1) makes an overdue
    // account, hoje itself does not.
    QDate hoje;
    void SetUp() override
    {
        TestePos::SetUp();
        hoje = HojeNoEstado();
    }
    // Saves a new account in mode 1 and returns its ID. Going through the model means its
    // normalisation applies: "aluguel" is later read back as ALUGUEL.
    int Conta(const QString& descr, Currency valor, const QDate& vencimento)
    {
        auto c = NovoContaPagar();
        c->SetDESCR(descr);
        c->SetVALOR(valor);
        c->SetVENCIMENTO(vencimento);
        // Given a known value so that the audit test can later change this field alone and show
        // that it leaves no trace.
        c->SetOPERACAO(hoje);
        int id = 0;
        // EXPECT rather than ASSERT, because ASSERT needs a void function; after a failed save the
        // test goes on and the caller gets whatever id holds.
        EXPECT_TRUE(NovoContaPagarModel()->DefinirModo(1).DefinirConta(c).salvar(id));
        return id;
    }
    // Adds a detail row to an existing account. The description is read as UTF-8 and reaches the
    // table trimmed and in upper case.
    int Detalhe(int conta, const char* descr, Currency valor)
    {
        int id = 0;
        EXPECT_TRUE(NovoContaPagarModel()->salvarDetalhe(1, 0, conta, QString::fromUtf8(descr), valor, hoje, id));
        return id;
    }
};

// Conta de valor 0 com detalhes de 30 e 20: lista com 50; pagar gera uma
// despesa ativa de 50 no caixa aberto, grupo DIVERSOS, com a data de hoje, e
// a conta e os detalhes somem.
TEST_F(ContasPagar, PagarViraDespesaDoCaixa)
{
    // The returned ID is kept because the expense must point to this very opening in
    // ID_ABERTURA_CAIXA.
    const int caixa = AbreCaixa(3);
    // The account itself is worth zero, so the whole total has to come from the details: 0 + 30 +
    // 20 = 50. The due date, five days ahead, falls inside the ten-day period queried below.
    const int conta = Conta(QStringLiteral("aluguel"), Currency(), hoje.addDays(5));
    // Spaces and lower case are deliberate input for the check that AGUA is what gets stored.
    Detalhe(conta, "  agua ", Currency(30));
    Detalhe(conta, "Luz", Currency(20));
    QStandardItemModel d;
    // The last argument chooses the list: false filters by the period, true asks for the overdue
    // accounts.
    NovoContaPagarModel()->get(d, QString(), hoje, hoje.addDays(10), false);
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_EQ(VendasTela::Valor(&d, 0, "DETALHES"), Currency(50));
    EXPECT_EQ(VendasTela::Valor(&d, 0, "TOTAL"), Currency(50));
    EXPECT_EQ(VendasTela::Inteiro(&d, 0, "QTD_DET"), 2);
    EXPECT_EQ(Linhas("SELECT DESCR FROM CONTAS_PAGAR_DET ORDER BY ID"), (QStringList{"AGUA", "LUZ"}));

    int despesa = 0;
    // ASSERT, since the checks that follow make sense only after a payment that went through.
    ASSERT_TRUE(NovoContaPagarModel()->pagar(conta, despesa));
    EXPECT_GT(despesa, 0);
    // Linhas joins the columns of a row with "|". The join replaces the group ID with its name, so
    // the test does not depend on the ID that DIVERSOS has.
    EXPECT_EQ(Linhas("SELECT G.DESCR, D.VALOR, D.ATIVO, D.ID_ABERTURA_CAIXA, D.DATA, D.DESCR FROM DESPESAS D "
                     "JOIN DESPESA_GRUPOS G ON G.ID = D.ID_GRUPO"),
              QStringList{QStringLiteral("DIVERSOS|50|true|%1|%2|ALUGUEL").arg(caixa).arg(hoje.toString(Qt::ISODate))});
    EXPECT_TRUE(Linhas("SELECT ID FROM CONTAS_PAGAR").isEmpty());
    EXPECT_TRUE(Linhas("SELECT ID FROM CONTAS_PAGAR_DET").isEmpty());
}

// Uma falha no meio do pagamento (a exclusão da conta) não deixa nem a
// despesa nem a conta pela metade.
TEST_F(ContasPagar, FalhaNoPagamentoNaoGravaNada)
{
    // With the register open and a value of 99, the payment passes its refusals and really reaches
    // the deletion that is made to fail.
    AbreCaixa(3);
    const int conta = Conta(QStringLiteral("internet"), Currency(99), hoje);
    banco.Executa(QStringLiteral("CREATE EXCEPTION E_TESTE 'falha de teste'"));
    // The trigger raises an error just before the account row is deleted, which breaks the payment
    // inside its transaction.
    banco.Executa(QStringLiteral("CREATE TRIGGER T_TESTE FOR CONTAS_PAGAR BEFORE DELETE AS BEGIN EXCEPTION E_TESTE; END"));
    // Starts at -1 so that the later comparison with 0 proves pagar resets the output even when it
    // throws.
    int despesa = -1;
    try {
        NovoContaPagarModel()->pagar(conta, despesa);
        ADD_FAILURE() << "a falha devia subir";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Erro ao pagar a conta à pagar!"));
    }
    EXPECT_EQ(despesa, 0);
    EXPECT_TRUE(Linhas("SELECT ID FROM DESPESAS").isEmpty());
    // The account is still there with its 99 and no expense exists, so the two steps were undone
    // together.
    EXPECT_EQ(Linhas("SELECT VALOR FROM CONTAS_PAGAR"), QStringList{"99"});
}

// Recusas do pagamento: total zero, sem caixa (com o terminal), sem grupo
// DIVERSOS usa o de menor ID.
TEST_F(ContasPagar, RecusasDoPagamento)
{
    // No register is open yet, but the warning is about the zero total: that check comes before
    // the one for the register.
    const int zero = Conta(QStringLiteral("nada"), Currency(), hoje);
    int despesa = 0;
    EXPECT_FALSE(NovoContaPagarModel()->pagar(zero, despesa));
    EXPECT_EQ(dialogos.Avisos(), QStringList{"O total desta conta é zero — não há o que pagar!\rCorrija o valor da conta ou "
                                             "dos detalhes antes de pagar."});
    const int conta = Conta(QStringLiteral("gás"), Currency(10), hoje);
    // Avisos accumulates, so the earlier warning must be cleared for the exact comparison to hold.
    dialogos.Limpa();
    EXPECT_FALSE(NovoContaPagarModel()->pagar(conta, despesa));
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Não há caixa aberto no terminal (PDV 3). Abra o caixa antes de pagar contas!"});
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM CONTAS_PAGAR"), QStringList{"2"});

    AbreCaixa(3);
    // Without a group named DIVERSOS the payment must still succeed, falling back to the lowest
    // group ID.
    banco.Executa("UPDATE DESPESA_GRUPOS SET DESCR = 'GERAIS' WHERE DESCR = 'DIVERSOS'");
    ASSERT_TRUE(NovoContaPagarModel()->pagar(conta, despesa));
    EXPECT_EQ(Linhas("SELECT ID_GRUPO FROM DESPESAS"), Linhas("SELECT MIN(ID) FROM DESPESA_GRUPOS"));
    dialogos.Limpa();
    // Paying the same ID again finds no row. The model answers with false and a warning, not with
    // an exception.
    EXPECT_FALSE(NovoContaPagarModel()->pagar(conta, despesa));
    EXPECT_EQ(dialogos.Avisos(), QStringList{"A conta à pagar não está mais na lista: outra estação já a pagou (ela virou uma despesa do caixa) ou a excluiu. Nada foi pago de novo.\r\nAtualize a lista e confira as despesas do caixa."});
}

// Exclusão auditada com "(os detalhes foram junto)"; edição só de OPERACAO
// não audita, do vencimento audita; vencidas são as de antes de hoje.
TEST_F(ContasPagar, AuditoriaEVencidas)
{
    const int vencida = Conta(QStringLiteral("ontem"), Currency(5), hoje.addDays(-1));
    const int hojeId = Conta(QStringLiteral("hoje"), Currency(7), hoje);
    QStandardItemModel d;
    // The period passed is just today, yet the result is yesterday's account: the overdue list is
    // not limited by it, and an account due today is left out.
    NovoContaPagarModel()->get(d, QString(), hoje, hoje, true);
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_EQ(VendasTela::Inteiro(&d, 0, "ID"), vencida);

    std::shared_ptr<IContaPagar> c;
    NovoContaPagarModel()->find(hojeId, c);
    // Only OPERACAO differs from the stored row, so the save succeeds without writing an audit
    // row.
    c->SetOPERACAO(hoje.addDays(-3));
    ASSERT_TRUE(NovoContaPagarModel()->DefinirModo(2).DefinirConta(c).salvar());
    EXPECT_TRUE(Auditoria().isEmpty());
    c->SetVENCIMENTO(hoje.addDays(1));
    ASSERT_TRUE(NovoContaPagarModel()->DefinirModo(2).DefinirConta(c).salvar());
    // The first four fields are table, action, old text and new text; section drops the rest. The
    // value stays at R$ 7,00 and the due date moves from today to tomorrow.
    EXPECT_EQ(Auditoria().value(0).section('|', 0, 3),
              "CONTAS_PAGAR|EDIÇÃO|R$ 7,00 - venc. " + hoje.toString("dd/MM/yyyy") + "|R$ 7,00 - venc. " +
                  hoje.addDays(1).toString("dd/MM/yyyy"));

    Detalhe(vencida, "x", Currency(1));
    // Carries nothing but the ID, so the ONTEM in the audit text has to come from the stored row.
    auto apaga = NovoContaPagar();
    apaga->SetID(vencida);
    ASSERT_TRUE(NovoContaPagarModel()->DefinirModo(3).DefinirConta(apaga).salvar());
    // Index 0 is the edit above and index 1 this deletion, so inserting the detail in between
    // added no audit row.
    EXPECT_TRUE(Auditoria().value(1).endsWith(
        QStringLiteral("EXCLUSÃO da conta à pagar Nº %1: ONTEM (os detalhes foram junto)").arg(vencida)));
    EXPECT_TRUE(Linhas("SELECT ID FROM CONTAS_PAGAR_DET").isEmpty());

    // Recusas de salvar, na ordem.
    auto vazia = NovoContaPagar();
    // One gap is filled at a time, which shows the order of the checks: description, due date,
    // then ID. The last call uses mode 2, because an insertion needs no ID.
    dialogos.Limpa();
    EXPECT_FALSE(NovoContaPagarModel()->DefinirModo(1).DefinirConta(vazia).salvar());
    vazia->SetDESCR("x");
    EXPECT_FALSE(NovoContaPagarModel()->DefinirModo(1).DefinirConta(vazia).salvar());
    vazia->SetVENCIMENTO(hoje);
    EXPECT_FALSE(NovoContaPagarModel()->DefinirModo(2).DefinirConta(vazia).salvar());
    EXPECT_EQ(dialogos.Avisos(), (QStringList{"Não foi informada a descrição para salvar a conta à pagar!",
                                              "Não foi informado o vencimento para salvar a conta à pagar!",
                                              "Não foi informado o ID para salvar a conta à pagar!"}));
}

} // namespace

}  // namespace contas_pagar_test
