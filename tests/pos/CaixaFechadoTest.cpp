// Um caixa fechado nunca muda, por nenhum caminho: cada gravação que conta
// num caixa, pedida direto ao modelo com um caixa já fechado, é recusada com
// o motivo para o operador, e nenhuma linha muda (nem a de 0,00 da
// consignada, quando ela é recebida no caixa aberto).
#include "pos/controller.venda.h"
#include "pos/dbo.despesa.h"
#include "pos/dbo.sangria.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.despesa.h"
#include "pos/model.pos_comum.h"
#include "pos/model.sangria.h"
#include "pos/model.venda_item.h"
#include "data/QuorCodigosVenda.h"
#include "tests/pos/VendasTeste.h"

#include <functional>

namespace caixa_fechado_test {

namespace {

// Fills an open register with a sale, a consignment with a zero payment, an expense and a
// withdrawal, closes it, and then runs a table of writes that must each be refused. A text
// snapshot taken right after closing is compared again after each case, so a write that reports
// refusal but still leaves a trace also fails. The setup has to succeed while the register is
// open, because the later cases reuse the IDs it creates. The last stage changes data on purpose,
// so it comes after the table: it opens a second register and receives the consignment there.
class CaixaFechado : public TesteVendas {
protected:
    // Tudo o que um caixa guarda, linha a linha.
    QStringList Tudo()
    {
        // Rows come back as text and are concatenated in a fixed order; ORDER BY ID keeps two
        // snapshots comparable, so they are equal only if no listed row or value changed. Product
        // stock is included because taking an item off a sale could alter it without touching the
        // register.
        return Linhas(QStringLiteral("SELECT ID, ABERTO, TROCO, RECEITAS, DESPESAS, EM_CAIXA, DATA_FECHAMENTO "
                                     "FROM ABERTURAS_CAIXAS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ID_ABERTURA_CAIXA, ATIVO, PAGA, ID_TIPO_VENDA FROM VENDAS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, VALOR, ATIVO "
                                     "FROM PAGAMENTOS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ID_VENDA, VALOR, ATIVO FROM PARCELAS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ID_VENDA, VALOR, QTD, DESCONTO FROM VENDA_ITENS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ESTOQUE FROM PRODUTOS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ID_ABERTURA_CAIXA, DESCR, VALOR, ATIVO FROM DESPESAS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ID_ABERTURA_CAIXA, DESCR, VALOR, ATIVO FROM SANGRIAS ORDER BY ID"));
    }
    // The cases use modo 1 to create (with id 0), 2 to change and 3 to delete. The result of
    // salvar is passed on, so false means refused. The group is read from the fixture field, which
    // must be filled before the first call.
    bool Despesa(int modo, int id, const char* valor)
    {
        auto d = NovoDespesa();
        d->SetID(id);
        d->GetGrupo()->SetID(grupo);
        d->SetDESCR(QStringLiteral("LUZ"));
        d->SetVALOR(C(valor));
        int novo = 0;
        return NovoDespesaModel()->DefinirModo(modo).DefinirDespesa(d).salvar(novo);
    }
    // Follows the same modo and id convention as Despesa, but needs no group.
    bool Sangria(int modo, int id, const char* valor)
    {
        auto s = NovoSangria();
        s->SetID(id);
        s->SetDESCR(QStringLiteral("COFRE"));
        s->SetVALOR(C(valor));
        int novo = 0;
        return NovoSangriaModel()->DefinirModo(modo).DefinirSangria(s).salvar(novo);
    }
    int grupo = 0;
};

TEST_F(CaixaFechado, NenhumaGravacaoEntraNoCaixaFechado)
{
    grupo = Insere(QStringLiteral("INSERT INTO DESPESA_GRUPOS (DESCR) VALUES ('GERAIS') RETURNING ID"));
    const int venda = NovaVenda();
    Item(venda, "52", "1");
    const int pagamento = Pagamento(venda, FormasPagamento::Dinheiro, "52");
    // The sale has a single item, so MIN(ID) is that item; the item cases below act on it.
    const int item = banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM VENDA_ITENS WHERE ID_VENDA = %1").arg(venda));
    const int consignada = NovaVenda();
    Item(consignada, "30", "1");
    const int semPagamento = Pagamento(consignada, FormasPagamento::SemPagamento, "0");
    // These two must be accepted while the register is open. Otherwise the refusals below would
    // prove nothing about closing, and the MAX(ID) lookups would not point at rows of this
    // register.
    ASSERT_TRUE(Despesa(1, 0, "20"));
    ASSERT_TRUE(Sangria(1, 0, "10"));
    const int despesa = banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM DESPESAS"));
    const int sangria = banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM SANGRIAS"));
    const TTotaisCaixa t = TotaisCaixa(caixa);
    // The receipts handed to Fechar are net of refunds, and the totals are read beforehand, while
    // the register is still open.
    ASSERT_TRUE(NovoAberturaCaixaModel()->Fechar(caixa, t.Receitas - t.Estornos, t.Despesas, t.EmCaixa()));
    // Taken only after Fechar, because closing itself changes the register row and an earlier
    // snapshot would differ in every case.
    const QStringList antes = Tudo();

    // O que sobe do modelo é a recusa do caixa, com o texto para o operador
    // (o caixa, o que não foi gravado), sem o lugar no código.
    const auto recusaDoCaixa = [&](const std::function<void()>& grava) {
        // Only ECaixaNaoAberto counts as the expected refusal. If grava returns normally the
        // result is false and the case fails; another exception type is not caught here, so it
        // cannot pass for a refusal.
        try {
            grava();
        } catch (const PosComum::ECaixaNaoAberto& e) {
            const QString texto = TextoErro(e);
            // The text must carry the register number, its PDV and the closed state. These are
            // EXPECT checks, so a wrong text fails the test while the lambda still reports the
            // refusal.
            EXPECT_TRUE(texto.contains(QStringLiteral("caixa nº %1 (PDV 3), FECHADO em ").arg(caixa))) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("Linha:"))) << texto.toStdString();
            return true;
        }
        return false;
    };
    int id = 0;
    // Refusal shows up in two ways: the payment and sale inserts throw, so they go through
    // recusaDoCaixa, while the other calls return false and are negated. Both end up as true for
    // refused. The lambdas capture locals by reference, so they must run inside this test body.
    const struct {
        const char* caso;
        std::function<bool()> grava; // true quando a gravação foi recusada
    } casos[] = {
        {"venda", [&] { return recusaDoCaixa([&] { NovoVendaModel()->grava(1, 1, 1, caixa, id); }); }},
        {"pagamento", [&] {
             return recusaDoCaixa([&] {
                 NovoPagamentoModel()->grava(venda, caixa, 1, 1, 0, C("5"), Currency(), QString(), id);
             });
         }},
        {"recebimento", [&] {
             return recusaDoCaixa([&] {
                 NovoPagamentoModel()->recebeParcela(venda, caixa, 1, 1, 0, 0, C("5"), Currency(), Currency(),
                                                     Currency(), QString(), id);
             });
         }},
        {"estorno da venda", [&] {
             return recusaDoCaixa(
                 [&] { NovoPagamentoModel()->estornaVenda(venda, caixa, 1, 1, 0, C("5"), QString(), id); });
         }},
        {"estorno pelo controlador (sem caixa aberto)",
         [&] { return !NovoVendaController()->EstornarVenda(venda, C("5"), QStringLiteral("x")); }},
        {"pagamento excluído", [&] { return !NovoPagamentoModel()->ativo(pagamento, false); }},
        {"0,00 da consignada excluído", [&] { return !NovoPagamentoModel()->ativo(semPagamento, false); }},
        {"venda excluída", [&] { return !NovoVendaModel()->ativo(venda, false); }},
        {"desconto no item da venda", [&] { return !NovoVendaItemModel()->desconto(item, C("1")); }},
        {"valor do item da venda", [&] { return !NovoVendaItemModel()->valor(item, C("50")); }},
        {"item tirado da venda", [&] { return !NovoVendaItemModel()->remove(item, C("1")); }},
        {"despesa nova", [&] { return !Despesa(1, 0, "5"); }},
        {"despesa alterada", [&] { return !Despesa(2, despesa, "5"); }},
        {"despesa excluída", [&] { return !Despesa(3, despesa, "20"); }},
        {"sangria nova", [&] { return !Sangria(1, 0, "5"); }},
        {"sangria alterada", [&] { return !Sangria(2, sangria, "5"); }},
        {"sangria excluída", [&] { return !Sangria(3, sangria, "10"); }},
        {"troco", [&] { return !NovoAberturaCaixaModel()->AjustarTroco(caixa, C("10"), QStringLiteral("x")); }},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        dialogos.Limpa();
        EXPECT_TRUE(k.grava());
        // The comparison is always with the same snapshot, so a change leaked by one case makes
        // the following ones fail too; the first trace that fails names the culprit.
        EXPECT_EQ(Tudo(), antes);
    }

    // A consignada recebida no caixa aberto: o pagamento entra no caixa de
    // agora, e a linha de 0,00 dela fica no caixa fechado como estava.
    const int agora = AbreCaixa(3);
    // Pagamento is given no register, so the fixture's current one is switched before the call;
    // the payment has to land in the new register.
    caixa = agora;
    Pagamento(consignada, FormasPagamento::Dinheiro, "30");
    const QString doFechado = QStringLiteral("SELECT ID, ID_FORMA_PAGAMENTO, VALOR, ATIVO FROM PAGAMENTOS "
                                             "WHERE ID_ABERTURA_CAIXA <> %1 ORDER BY ID")
                                  .arg(agora);
    // The expected row reads ID, payment form, value and active flag: the zero payment keeps the
    // form it was inserted with, its value 0 and its active state, although its sale has now been
    // paid elsewhere.
    EXPECT_TRUE(Linhas(doFechado).contains(QStringLiteral("%1|90|0|true").arg(semPagamento)))
        << Linhas(doFechado).join(QLatin1Char(' ')).toStdString();
    // The 30 received covers the single item of 30, so the consignment becomes paid and turns into
    // a cash sale.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PAGA, ID_TIPO_VENDA FROM VENDAS WHERE ID = %1").arg(consignada)),
              QStringList{QStringLiteral("true|%1").arg(TiposVenda::AVista)});
}

} // namespace

} // namespace caixa_fechado_test
