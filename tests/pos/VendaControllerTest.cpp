// Controlador de vendas num banco embarcado de verdade: fechar o carrinho em
// venda numa transação só, crédito do cliente, parcelas e recebimentos.
#include "pos/controller.venda.h"
#include "data/FirebirdCliente.h"
#include "pos/model.caixa_item.h"
#include "pos/model.pagamento.h"
#include "pos/model.parcela.h"
#include "pos/model.venda.h"
#include "tests/pos/PosTeste.h"
#include "tests/pos/ValorTeste.h"

#include <functional>

namespace venda_controller_test {

namespace {

// Closes carts into sales through the controller, then takes those sales through instalments,
// receipts, refunds, exclusion and restoration, judging the outcome by return values, table rows,
// dialogs shown and audit lines. The fixture supplies one product and inserts cart rows directly
// for terminal 3, so a test that expects a sale to close first calls AbreCaixa(3), then fills the
// cart, then calls FecharVenda. Closing consumes the cart, so a second sale needs new cart rows.
// Work by another station is imitated by writing to the tables or the model just before the
// controller call. Refused operations are expected to return false and leave the rows untouched.
class ControladorVenda : public TestePos {
protected:
    int produto = 0;
    // The base set-up runs before the product is inserted. NoCarrinho needs the product id for its
    // rows, and the 100 given here is the stock that the first test expects to find unchanged
    // after closing.
    void SetUp() override
    {
        TestePos::SetUp();
        produto = Produto(QStringLiteral("P1"), Currency(10), Currency(100));
    }
    // Adds one cart line with no discount, straight into the table, so the price and quantity get
    // none of the checks a screen or model might apply; the out-of-limit test depends on that.
    // Both texts are pasted into the SQL as numbers, so decimals take a point ("12.5"), not a
    // comma. PDV 3 must match the terminal opened by the tests.
    void NoCarrinho(const char* valor, const char* qtd)
    {
        banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                     "QTD, DESCONTO, DATA, HORA) VALUES (3, 1, 1, %1, 'ITEM', %2, %3, 0, CURRENT_DATE, "
                                     "CURRENT_TIME)")
                          .arg(produto)
                          .arg(QString::fromUtf8(valor), QString::fromUtf8(qtd)));
    }
    // Creates an active client and returns the id the database generated. A limit of "0" works as
    // no limit: the credit test sets it to 0 and then expects a client who still owes 60.00 to
    // pass.
    int Cliente(const char* limite)
    {
        return Insere(QStringLiteral("INSERT INTO CLIENTES (RAZAO, FANTASIA, ATIVO, LIMITE) VALUES "
                                                "('CLIENTE TESTE', 'CLIENTE TESTE', TRUE, %1) RETURNING ID")
                                     .arg(QString::fromUtf8(limite)));
    }
    // The text is appended to the SELECT as it stands, so a caller may pass a bare table name or a
    // table name followed by a WHERE clause, as the half-way failure test does.
    int64_t Conta(const QString& tabela) { return banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ") + tabela); }
    // Versão guardada em contingência da NF da venda, com o desfecho dado.
    void EnvioDaNota(int venda, int numero, int resultado)
    {
        // The row is built by selecting from NF, so the note of the sale must already be inserted;
        // otherwise the SELECT yields nothing and no row is written, without an error. The key is
        // 31 fixed digits, the number padded to three and 10 more, 44 in total, which holds only
        // while the number has at most three digits.
        banco.Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, CNF, TPEMIS, EMISSAO, REGISTRO, DIGEST, "
                                     "XML, RESULTADO) SELECT ID, '%1', 12345678, 9, CURRENT_TIMESTAMP, "
                                     "CURRENT_TIMESTAMP, 'x', '<NFe/>', %2 FROM NF WHERE ID_VENDA = %3")
                          .arg(QStringLiteral("3526121234567800019565001000000") +
                               QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0')) +
                               QStringLiteral("9123456781"))
                          .arg(resultado)
                          .arg(venda));
    }
};

TEST_F(ControladorVenda, FechaVendaComPagamentosETrocoEEsvaziaOCarrinho)
{
    AbreCaixa(3);
    // The two lines make 10 x 2 + 12.5 x 1 = 32.50, the exact amount the payments below have to
    // add up to.
    NoCarrinho("10", "2");
    NoCarrinho("12.5", "1");
    int id = 0;
    // The payments count by their value, 20 + 12.50 = 32.50. The 17.50 of change on the first is
    // recorded with it but is not part of that sum, otherwise the closing would be refused as not
    // matching the cart.
    ASSERT_TRUE(NovoVendaController()->FecharVenda(
        1, 1, {{1, 0, Currency(20), C("17.5"), QString()}, {3, 2, C("12.5"), Currency(), QStringLiteral("VISA")}}, {},
        id));
    EXPECT_GT(id, 0);
    // Linhas gives one text per row with the columns joined by a bar, and amounts appear without
    // trailing zeros (20, 12.5), so the expected texts must be written the same way.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PAGA, ID_TIPO_VENDA, ATIVO FROM VENDAS")), QStringList{QStringLiteral("true|1|true")});
    EXPECT_EQ(Conta(QStringLiteral("VENDA_ITENS")), 2);
    // Ordering by ID makes the comparison follow the order in which the payments were written,
    // which is the order of the list passed in.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_FORMA_PAGAMENTO, VALOR, TROCO FROM PAGAMENTOS ORDER BY ID")),
              (QStringList{QStringLiteral("1|20|17.5"), QStringLiteral("3|12.5|0")}));
    EXPECT_EQ(Conta(QStringLiteral("CAIXA_ITENS")), 0);
    // O estoque já saiu no carrinho; fechar não baixa de novo.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS")), Currency(100));
}

TEST_F(ControladorVenda, SemCaixaAbertoNaoGravaNada)
{
    NoCarrinho("10", "1");
    // Starts at a value other than zero so that the check below proves the refusal clears the
    // output id, rather than leaving what the caller had in it.
    int id = 5;
    // With no payments this closing would not match the 10.00 cart either. The single notice
    // expected shows that the lack of an open register is what gets reported.
    EXPECT_FALSE(NovoVendaController()->FecharVenda(1, 1, {}, {}, id));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral(
                                     "Não há caixa aberto no terminal (PDV 3). Abra o caixa antes de fechar a venda!")});
    EXPECT_EQ(Conta(QStringLiteral("VENDAS")), 0);
}

TEST_F(ControladorVenda, FalhaDepoisDaVendaNaoDeixaRastroENovaTentativaFazUmaVendaSo)
{
    AbreCaixa(3);
    NoCarrinho("10", "3");
    // The exception is created first because the trigger body names it. The trigger then makes the
    // first insert into PAGAMENTOS fail inside the database, which the controller meets as a real
    // error in the middle of its transaction.
    banco.Executa(QStringLiteral("CREATE EXCEPTION E_TESTE 'falha de teste'"));
    banco.Executa(QStringLiteral("CREATE TRIGGER T_TESTE FOR PAGAMENTOS BEFORE INSERT AS BEGIN EXCEPTION E_TESTE; END"));
    int id = 0;
    const QList<TPagamentoFechamento> pagamentos{{1, 0, Currency(30), Currency(), QString()}};
    EXPECT_FALSE(NovoVendaController()->FecharVenda(1, 1, pagamentos, {}, id));
    EXPECT_EQ(id, 0);
    // Must stop the test when it fails, because the next check reads element 0 of the list.
    ASSERT_EQ(dialogos.Erros().size(), 1);
    EXPECT_TRUE(dialogos.Erros()[0].startsWith(
        QStringLiteral("Não foi possível fechar a venda. Nenhum dado foi mantido.\r\nErro: ")));
    EXPECT_EQ(Conta(QStringLiteral("VENDAS")), 0);
    EXPECT_EQ(Conta(QStringLiteral("VENDA_ITENS")), 0);
    // One row, not three: the cart holds a single line with quantity 3, and it must survive the
    // failure so that the sale can be tried again.
    EXPECT_EQ(Conta(QStringLiteral("CAIXA_ITENS")), 1);

    banco.Executa(QStringLiteral("DROP TRIGGER T_TESTE"));
    // The same payments are used again with only the trigger gone. Exactly one sale afterwards
    // shows that the failed attempt left none behind.
    ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 1, pagamentos, {}, id));
    EXPECT_EQ(Conta(QStringLiteral("VENDAS")), 1);
    EXPECT_EQ(Conta(QStringLiteral("PAGAMENTOS")), 1);
    EXPECT_EQ(Conta(QStringLiteral("CAIXA_ITENS")), 0);
}

// O trabalho a mais na transação da venda (a NF dela, no caixa) vê a venda
// ainda não confirmada e é confirmado junto, numa confirmação só; quando ele
// falha, de qualquer jeito, a venda fecha sem ele e nada dele fica.
TEST_F(ControladorVenda, TrabalhoNaTransacaoDaVendaConfirmaJuntoOuAVendaFechaSemEle)
{
    // The last two outcomes undo the transaction from inside the extra work before returning or
    // throwing. By then the sale written so far is gone too, so the controller cannot just carry
    // on and commit: the sale has to be written again without the extra work.
    enum class Desfecho { Feito, Recusa, Lanca, DesfazERecusa, DesfazELanca };
    const struct {
        const char* nome;
        Desfecho desfecho;
    } casos[] = {
        {"feito", Desfecho::Feito},
        {"recusa", Desfecho::Recusa},
        {"lanca", Desfecho::Lanca},
        {"desfaz e recusa", Desfecho::DesfazERecusa},
        {"desfaz e lanca", Desfecho::DesfazELanca},
    };
    AbreCaixa(3);
    // Sales pile up from case to case because the loop does not delete them, so the table count is
    // compared with a running total while items and payments are counted by sale id.
    int64_t vendas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        NoCarrinho("10", "2");
        NoCarrinho("5", "1");
        int chamadas = 0;
        // Starts at -1 so that work that was never called is told apart from work that ran and saw
        // no items.
        int64_t itensVistos = -1;
        // Runs inside the sale's transaction, on the connection handed to it. It counts the items
        // through that connection, which shows they are already written though not yet committed,
        // and leaves a marker row in CONFIG whose later presence tells whether the work was kept.
        auto extra = [&](TQuorDB& db, int idVenda) {
            ++chamadas;
            db.Query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM VENDA_ITENS WHERE ID_VENDA = :ID"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idVenda);
            db.Query.Open();
            itensVistos = db.Query.Fields(0).AsInteger();
            // The same query object is used for the insert that follows, so the result of the
            // count is closed before its SQL is replaced.
            db.Query.Close();
            db.Query.SetSQL(QStringLiteral("INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('TESTE_NA_VENDA', :V)"));
            db.Query.ParamByName(QStringLiteral("V")).SetString(QString::number(idVenda));
            db.Query.ExecSQL();
            // Undone only after the marker was inserted, so this outcome covers work that had
            // already written something when it gave up.
            if (c.desfecho == Desfecho::DesfazERecusa || c.desfecho == Desfecho::DesfazELanca) DesfazTransacao(db);
            if (c.desfecho == Desfecho::Lanca || c.desfecho == Desfecho::DesfazELanca)
                throw std::runtime_error("falha do trabalho a mais");
            return c.desfecho == Desfecho::Feito;
        };
        // Read after the cart lines were inserted and right before closing, so that preparing the
        // case does not enter the difference checked further down.
        const quint64 confirmacoes = TransacoesConfirmadas();
        int id = 0;
        // The cart is 10 x 2 + 5 x 1 = 25.00, paid in full. Closing must succeed in the five
        // outcomes, since a failure of the extra work is no reason to lose the sale.
        ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 1, {{1, 0, Currency(25), Currency(), QString()}}, {}, id, extra));
        ++vendas;
        EXPECT_GT(id, 0);
        // Exactly one call: when the sale is written again after a failure, the extra work must
        // not be tried a second time.
        EXPECT_EQ(chamadas, 1);
        EXPECT_EQ(itensVistos, 2);
        // A venda inteira está gravada e o carrinho vazio, em qualquer desfecho.
        EXPECT_EQ(Conta(QStringLiteral("VENDAS")), vendas);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDA_ITENS WHERE ID_VENDA = %1").arg(id)), 2);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS WHERE ID_VENDA = %1").arg(id)), 1);
        EXPECT_EQ(Conta(QStringLiteral("CAIXA_ITENS")), 0);
        const bool feito = c.desfecho == Desfecho::Feito;
        EXPECT_EQ(Linhas(QStringLiteral("SELECT VALOR FROM CONFIG WHERE CAMPO = 'TESTE_NA_VENDA'")),
                  feito ? QStringList{QString::number(id)} : QStringList{});
        if (feito) {
            // A single commit covers both the sale and the marker. Were they committed apart, a
            // crash between the two could leave one without the other. The count is checked only
            // when the work succeeded; the other outcomes are free to need more transactions.
            EXPECT_EQ(TransacoesConfirmadas() - confirmacoes, 1u);
            // The marker is removed so that the next case, which expects none, does not find this
            // one.
            banco.Executa(QStringLiteral("DELETE FROM CONFIG WHERE CAMPO = 'TESTE_NA_VENDA'"));
        }
        EXPECT_TRUE(dialogos.Erros().isEmpty());
        EXPECT_TRUE(dialogos.Avisos().isEmpty());
    }
}

TEST_F(ControladorVenda, ConsignadaGuardaAMarcaDaFormaNoventa)
{
    AbreCaixa(3);
    NoCarrinho("10", "1");
    int id = 0;
    // Type 3 is the consigned sale, the one that closes with nothing paid. Instead of a real
    // payment it gets a row of form 90 with value 0 and the text CONSIGNADA, which marks the sale
    // as such.
    ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 3, {}, {}, id));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_FORMA_PAGAMENTO, VALOR, DESCR FROM PAGAMENTOS")),
              QStringList{QStringLiteral("90|0|CONSIGNADA")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_TIPO_VENDA FROM VENDAS")), QStringList{QStringLiteral("3")});
    // Paying the whole 10.00 later changes the nature of the sale: it becomes paid and its type
    // goes from 3 to 1, the same as one settled at closing.
    ASSERT_TRUE(NovoVendaController()->AdicionarPagamento(id, 1, 0, Currency(10), Currency(), QString()));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PAGA, ID_TIPO_VENDA FROM VENDAS")), QStringList{QStringLiteral("true|1")});
}

TEST_F(ControladorVenda, CreditoDoCliente)
{
    const int cli = Cliente("100");
    auto ctl = NovoVendaController();
    // Dívida de 60: venda de 60 sem pagamento.
    const int caixa = AbreCaixa(3);
    // Written directly as an unpaid type 2 sale, without going through the closing, so the debt
    // exists before the controller judges any credit. The sale row carries no amount; the 60.00
    // comes from the item inserted next.
    const int venda =
        Insere(NoDiaDoEstado(QStringLiteral("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, "
                                            "ID_ABERTURA_CAIXA, DATA, HORA, ATIVO, PAGA) VALUES (%1, 1, 2, %2, "
                                            "CURRENT_DATE, CURRENT_TIME, TRUE, FALSE) RETURNING ID")
                                 .arg(cli)
                                 .arg(caixa)));
    banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, DESCONTO) "
                                 "VALUES (%1, %2, 1, 'X', 60, 1, 0)")
                      .arg(venda)
                      .arg(produto));
    // Limit 100 and debt 60. Another 40 reaches exactly 100 and passes, while 40.01 gives 100.01
    // and is refused, so the limit itself is allowed. Client 1 passes with a huge amount, and an
    // operation of 0 passes too.
    const struct {
        int cliente;
        const char* valor;
        bool ok;
    } casos[] = {{1, "100000", true}, {cli, "0", true}, {cli, "40", true}, {cli, "40.01", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(ctl->VerificaCredito(c.cliente, QStringLiteral("Teste"), C(c.valor)), c.ok);
    }
    // The dialogs are not cleared inside the loop, so one notice in total also proves that the
    // three accepted cases showed nothing.
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_EQ(dialogos.Avisos()[0], QStringLiteral("Operação acima do limite de crédito de CLIENTE TESTE.\r\n\r\n"
                                                   "Limite do cliente: R$ 100,00\r\n"
                                                   "Dívida atual:      R$ 60,00\r\n"
                                                   "Esta operação:     R$ 40,01\r\n"
                                                   "Ficaria em:        R$ 100,01"));

    // Atraso: 30 dias passa, 31 bloqueia (só com o bloqueio ligado).
    banco.Executa(QStringLiteral("UPDATE CLIENTES SET LIMITE = 0 WHERE ID = %1").arg(cli));
    // The limit was just set to 0, so from here on only the delay can refuse credit. The
    // instalment is due 30 days ago, the last day still tolerated.
    banco.Executa(NoDiaDoEstado(
        QStringLiteral("INSERT INTO PARCELAS (ID_VENDA, ID_CLIENTE, ID_USUARIO, DESCR, VALOR, DATA, HORA, "
                       "VENCIMENTO, ATIVO) VALUES (%1, %2, 1, '1/1', 60, CURRENT_DATE, CURRENT_TIME, "
                       "CURRENT_DATE - 30, TRUE)")
            .arg(venda)
            .arg(cli)));
    Config->SetBloqueiaAtraso(true);
    dialogos.Limpa();
    EXPECT_TRUE(ctl->VerificaCredito(cli, QStringLiteral("Teste"), Currency(1)));
    // One more day, 31, crosses the tolerance. The update has no filter because this is the only
    // instalment in the table.
    banco.Executa(NoDiaDoEstado(QStringLiteral("UPDATE PARCELAS SET VENCIMENTO = CURRENT_DATE - 31")));
    EXPECT_FALSE(ctl->VerificaCredito(cli, QStringLiteral("Teste"), Currency(1)));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O cliente tem parcela vencida há 31 dias (o tolerado são 30).\r\n"
                                                            "Crédito bloqueado até a regularização.")});
    // With the same instalment still 31 days late, switching the setting off lets the client pass
    // again, which shows that the delay blocks only while the setting is on.
    Config->SetBloqueiaAtraso(false);
    EXPECT_TRUE(ctl->VerificaCredito(cli, QStringLiteral("Teste"), Currency(1)));
}

TEST_F(ControladorVenda, FecharAPrazoConfereOLimiteComOCarrinhoEGravaTudoNumaVez)
{
    // Limite 100; carrinho de 120 com 30 pagos: 90 a prazo passa, e a mesma
    // venda com 20 pagos (100,01 a prazo com a dívida anterior) não.
    const int cli = Cliente("100");
    AbreCaixa(3);
    NoCarrinho("10", "12");
    const QDate venc = HojeNoEstado().addDays(30);
    // Both splits add up to the 120.00 in the cart (30 + 90 and 19.99 + 100.01), so a refusal
    // cannot come from payments that do not match. The first leaves 90 owed, within 100; the
    // second would add 100.01 to that debt.
    const struct {
        const char* pago;
        const char* prazo;
        bool ok;
    } casos[] = {{"30", "90", true}, {"19.99", "100.01", false}};
    int vendas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pago);
        dialogos.Limpa();
        // The accepted case empties the cart, so it is filled again for the next one; without this
        // the second closing would be refused for an empty cart and not for the limit.
        if (Conta(QStringLiteral("CAIXA_ITENS")) == 0) NoCarrinho("10", "12");
        int id = 0;
        const bool fechou = NovoVendaController()->FecharVenda(
            cli, 2, {{1, 0, C(c.pago), Currency(), QString()}}, {{QStringLiteral("1/1"), C(c.prazo), venc}}, id);
        EXPECT_EQ(fechou, c.ok);
        if (c.ok) {
            ++vendas;
            EXPECT_GT(id, 0);
            EXPECT_TRUE(dialogos.Avisos().isEmpty());
            EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_CLIENTE, ID_TIPO_VENDA FROM VENDAS WHERE ID = %1").arg(id)),
                      QStringList{QStringLiteral("%1|2").arg(cli)});
            EXPECT_EQ(Linhas(QStringLiteral("SELECT VALOR FROM PARCELAS WHERE ID_VENDA = %1").arg(id)),
                      QStringList{QString::fromUtf8(c.prazo)});
            EXPECT_EQ(Conta(QStringLiteral("CAIXA_ITENS")), 0);
        } else {
            EXPECT_EQ(id, 0);
            ASSERT_EQ(dialogos.Avisos().size(), 1);
            EXPECT_TRUE(dialogos.Avisos()[0].startsWith(
                QStringLiteral("Operação acima do limite de crédito de CLIENTE TESTE.")));
            // Nada gravado: o carrinho continua para outra forma de pagamento.
            EXPECT_EQ(Conta(QStringLiteral("CAIXA_ITENS")), 1);
        }
        // Sales and instalments are compared with the same counter because an accepted case writes
        // one of each and a refused one writes neither.
        EXPECT_EQ(Conta(QStringLiteral("VENDAS")), vendas);
        EXPECT_EQ(Conta(QStringLiteral("PARCELAS")), vendas);
    }
}

TEST_F(ControladorVenda, CriaParcelasDividindoCentavos)
{
    // The parts must add up to the total exactly. 100.00 in three leaves one cent over, which goes
    // to the first part: 33.34 + 33.33 + 33.33. 100.02 divides evenly, and 0.125 in one part gives
    // 0.12, since a part never carries a fraction of a cent here.
    EXPECT_EQ(DivideParcelas(Currency(100), 3), (QList<Currency>{C("33.34"), C("33.33"), C("33.33")}));
    EXPECT_EQ(DivideParcelas(C("100.02"), 3), (QList<Currency>{C("33.34"), C("33.34"), C("33.34")}));
    EXPECT_EQ(DivideParcelas(C("0.125"), 1), (QList<Currency>{C("0.12")}));

    AbreCaixa(3);
    NoCarrinho("100", "1");
    int id = 0;
    // Venda sem pagamento: só a consignada fecha assim; as parcelas tiram a marca.
    ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 3, {}, {}, id));
    // Due dates are counted from the first date and not from the previous instalment. From 31
    // January the second falls on 28 February, the last day of that month, and the third goes back
    // to 31 March; counting from the second would give 28 March.
    ASSERT_TRUE(NovoVendaController()->CriarParcelas(id, 3, QDate(2027, 1, 31)));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT DESCR, VALOR, VENCIMENTO FROM PARCELAS ORDER BY ID")),
              (QStringList{QStringLiteral("1/3|33.34|2027-01-31"), QStringLiteral("2/3|33.33|2027-02-28"),
                           QStringLiteral("3/3|33.33|2027-03-31")}));
    // Creating the instalments turns the consigned sale (3) into a sale on credit (2).
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_TIPO_VENDA FROM VENDAS")), QStringList{QStringLiteral("2")});
    // The three instalments already cover the whole 100.00, so nothing is left to divide and the
    // second call is refused with a notice instead of charging the client twice.
    EXPECT_FALSE(NovoVendaController()->CriarParcelas(id, 2, QDate(2027, 1, 31)));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A venda não possui valor sem parcela a parcelar.")});
}

// Criar as parcelas de uma venda, receber parcelas, lançar ou estornar um
// pagamento ou excluir uma parcela é, cada um, uma coisa só com a situação da
// venda: a falha no meio não deixa a primeira linha gravada, e a venda fica
// como estava (a linha de 0,00 da consignada inclusive); sem a falha, a mesma
// chamada grava tudo.
TEST_F(ControladorVenda, FalhaNoMeioDasParcelasNaoDeixaNadaPelaMetade)
{
    AbreCaixa(3);
    // Three sales are prepared because the cases need different situations: a consigned one of
    // 100.00 with nothing done to it, one of 60.00 already split in two instalments of 30.00, and
    // one of 10.00 paid with 15.00.
    auto ctl = NovoVendaController();
    NoCarrinho("100", "1");
    int consignada = 0;
    ASSERT_TRUE(ctl->FecharVenda(1, 3, {}, {}, consignada));
    NoCarrinho("60", "1");
    int aPrazo = 0;
    ASSERT_TRUE(ctl->FecharVenda(1, 3, {}, {}, aPrazo));
    ASSERT_TRUE(ctl->CriarParcelas(aPrazo, 2, QDate(2027, 1, 10)));
    // Venda de 10,00 paga com 15,00: 5,00 a maior para estornar.
    NoCarrinho("10", "1");
    int aMaior = 0;
    ASSERT_TRUE(ctl->FecharVenda(1, 1, {{1, 0, Currency(10), Currency(), QString()}}, {}, aMaior));
    ASSERT_TRUE(ctl->AdicionarPagamento(aMaior, 1, 0, Currency(5), Currency(), QString()));
    QList<TParcelaReceber> grade;
    for (const QString& l : Linhas(QStringLiteral("SELECT ID FROM PARCELAS WHERE ID_VENDA = %1 ORDER BY ID").arg(aPrazo)))
        grade << TParcelaReceber{QStringLiteral("X"), l.toInt(), aPrazo, Currency(30), Currency(), Currency(), Currency(30)};
    // Must stop the test when it fails, since the last case reads the second element of the grid
    // by index.
    ASSERT_EQ(grade.size(), 2);
    // Joins the rows of the three tables into one list, ids and active flags included, so a single
    // comparison detects a row added, removed, excluded or changed in type by an operation that
    // failed.
    const auto estado = [&] {
        return Linhas(QStringLiteral("SELECT ID, ID_TIPO_VENDA, PAGA FROM VENDAS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ID_VENDA, VALOR, ATIVO FROM PARCELAS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ID_VENDA, ID_FORMA_PAGAMENTO, VALOR, ATIVO FROM PAGAMENTOS ORDER BY ID"));
    };

    const struct {
        const char* nome;
        const char* tabela;
        const char* evento;
        // Counts writes on the table from 1. With 2, the first row goes in and the second fails,
        // so the case proves that the first is undone. With 1 on an update of VENDAS, the payment
        // or instalment row is already written when the sale's situation fails.
        int desde; // a gravação na tabela que falha (e as seguintes)
        // Called twice in a case, first with the trigger active and then without it, so the
        // operation must still be valid after its own failure.
        std::function<bool()> faz;
        const char* falha;
        QString gravado;
        int64_t linhas;
    } casos[] = {
        {"criar parcelas", "PARCELAS", "INSERT", 2, [&] { return ctl->CriarParcelas(consignada, 3, QDate(2027, 1, 31)); },
         "Não foi possível criar as parcelas: nenhuma foi gravada, e a venda continua como estava.",
         QStringLiteral("PARCELAS WHERE ID_VENDA = %1").arg(consignada), 3},
        {"receber parcelas", "PAGAMENTOS", "INSERT", 2,
         [&] {
             Currency troco;
             // 60.00 covers the two instalments of 30.00 and so writes two payments, giving the
             // trigger a second insert to stop.
             return ctl->ReceberParcelas(grade, 1, 0, Currency(60), QString(), troco);
         },
         "Não foi possível registrar o recebimento: nenhum pagamento foi gravado, e as parcelas continuam em aberto.",
         QStringLiteral("PAGAMENTOS WHERE ID_VENDA = %1").arg(aPrazo), 2},
        // A situação da venda falha depois da linha.
        {"adicionar pagamento", "VENDAS", "UPDATE", 1,
         [&] { return ctl->AdicionarPagamento(consignada, 1, 0, Currency(10), Currency(), QString()); },
         "Não foi possível registrar o pagamento. Nada foi gravado.",
         QStringLiteral("PAGAMENTOS WHERE ID_VENDA = %1").arg(consignada), 1},
        {"estornar pagamento", "VENDAS", "UPDATE", 1,
         [&] { return ctl->EstornarPagamento(aMaior, 1, 0, Currency(5), QStringLiteral("x")); },
         "Não foi possível registrar o estorno. Nada foi gravado.",
         QStringLiteral("PAGAMENTOS WHERE ID_VENDA = %1 AND VALOR < 0").arg(aMaior), 1},
        {"excluir parcela", "VENDAS", "UPDATE", 1,
         [&] {
             // Passes the second instalment, which the earlier case has already received by now.
             // The cases share the three sales and run in this order, so moving one changes what
             // the next ones find.
             return ctl->ExcluirRestaurarParcela(grade[1].ID, aPrazo, true, QStringLiteral("2/2"), Currency(30),
                                                 QStringLiteral("x"));
         },
         "Não foi possível concluir a operação: nada foi alterado.",
         QStringLiteral("PARCELAS WHERE ID = %1 AND ATIVO = FALSE").arg(grade[1].ID), 1},
    };
    banco.Executa(QStringLiteral("CREATE EXCEPTION E_TESTE 'falha de teste'"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The trigger needs a counter that survives from one statement to the next. Firebird does
        // not roll sequences back, so the count keeps rising after an undone transaction; a new
        // sequence per case makes it start again from 1.
        banco.Executa(QStringLiteral("CREATE SEQUENCE S_TESTE"));
        // Compares with "greater or equal", so once the chosen write is reached the following ones
        // fail as well. A second attempt made by the controller on its own could not slip through
        // and hide the failure.
        banco.Executa(QStringLiteral("CREATE TRIGGER T_TESTE FOR %1 BEFORE %2 AS BEGIN "
                                     "IF (GEN_ID(S_TESTE, 1) >= %3) THEN EXCEPTION E_TESTE; END")
                          .arg(QLatin1String(c.tabela), QLatin1String(c.evento))
                          .arg(c.desde));
        // Taken right before the call and not once before the loop, because the successful second
        // half of an earlier case has already changed the rows.
        const QStringList antes = estado();
        dialogos.Limpa();
        EXPECT_FALSE(c.faz());
        ASSERT_EQ(dialogos.Erros().size(), 1);
        EXPECT_TRUE(dialogos.Erros()[0].startsWith(QString::fromUtf8(c.falha))) << dialogos.Erros()[0].toStdString();
        EXPECT_EQ(estado(), antes);

        // The trigger goes before the sequence it uses, because Firebird refuses to drop an object
        // that another still depends on.
        banco.Executa(QStringLiteral("DROP TRIGGER T_TESTE"));
        banco.Executa(QStringLiteral("DROP SEQUENCE S_TESTE"));
        EXPECT_TRUE(c.faz());
        // For the payment on the consigned sale the count of 1 is the new 10.00 alone: its
        // zero-value marker row went away when the first case created the instalments.
        EXPECT_EQ(Conta(c.gravado), c.linhas);
    }
}

TEST_F(ControladorVenda, RecebeParcelasProporcionalETroco)
{
    AbreCaixa(3);
    NoCarrinho("180", "1");
    int id = 0;
    ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 3, {}, {}, id));
    ASSERT_TRUE(NovoVendaController()->CriarParcelas(id, 2, QDate(2027, 1, 10)));
    QList<int> ids;
    for (const QString& l : Linhas(QStringLiteral("SELECT ID FROM PARCELAS ORDER BY ID"))) ids << l.toInt();
    // Parcela 1: 90 + 6 multa + 4 juros = 100; parcela 2: 90 - 10 pago antes... usamos os totais da tela.
    const QList<TParcelaReceber> grade{{QStringLiteral("X"), ids[0], id, Currency(90), Currency(6), Currency(4), Currency(100)},
                                       {QStringLiteral("X"), ids[1], id, Currency(72), Currency(4), Currency(4), Currency(80)}};
    Currency troco;
    // The money is spent in grid order. 150 pays the first instalment's 100 in full and leaves 50
    // for the second, whose total is 80. That part is shared in the same proportion, 50/80 =
    // 0.625, between principal, fine and interest.
    ASSERT_TRUE(NovoVendaController()->ReceberParcelas(grade, 1, 0, Currency(150), QString(), troco));
    EXPECT_EQ(troco, Currency());
    // Segunda: 50/80 de multa 4 e juros 4 = 2,50 cada; principal 45.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_PARCELA, VALOR, MULTA, JUROS, TROCO FROM PAGAMENTOS ORDER BY ID")),
              (QStringList{QStringLiteral("%1|90|6|4|0").arg(ids[0]), QStringLiteral("%1|45|2.5|2.5|0").arg(ids[1])}));

    // Removing the payments puts both instalments back in the open, so the same grid can be
    // received again with a larger amount.
    banco.Executa(QStringLiteral("DELETE FROM PAGAMENTOS"));
    // The grid totals 100 + 80 = 180, so 200 leaves 20 of change. It is returned to the caller and
    // stored only on the last payment, not repeated on the first.
    ASSERT_TRUE(NovoVendaController()->ReceberParcelas(grade, 1, 0, Currency(200), QString(), troco));
    EXPECT_EQ(troco, Currency(20));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT VALOR, TROCO FROM PAGAMENTOS ORDER BY ID")),
              (QStringList{QStringLiteral("90|0"), QStringLiteral("72|20")}));

    // With the selection mark cleared on both rows there is nothing to receive. The call returns
    // false in silence, with no dialog, unlike the refusals that have something to explain.
    QList<TParcelaReceber> nada = grade;
    for (auto& p : nada) p.SEL.clear();
    EXPECT_FALSE(NovoVendaController()->ReceberParcelas(nada, 1, 0, Currency(200), QString(), troco));
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());
}

// A grade de parcelas lida antes de outra estação receber (toda ou parte) ou
// excluir uma parcela marcada: o recebimento é recusado inteiro, dizendo qual
// parcela e quanto entrou nela, e nada é gravado. Faltando mais do que a grade
// mostrou, o que ela mostrou ainda está em aberto e é recebido.
TEST_F(ControladorVenda, GradeVelhaNaoRecebeDeNovoOQueJaFoiRecebido)
{
    AbreCaixa(3);
    NoCarrinho("60", "1");
    int id = 0;
    ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 3, {}, {}, id));
    ASSERT_TRUE(NovoVendaController()->CriarParcelas(id, 2, QDate(2027, 1, 10)));
    QList<int> ids;
    for (const QString& l : Linhas(QStringLiteral("SELECT ID FROM PARCELAS ORDER BY ID"))) ids << l.toInt();
    // Writes a payment directly for the given instalment, as another station would. MAX(ID) ties
    // it to the latest register opening; being an aggregate with no grouping, it returns a single
    // row, so one payment is inserted for each call.
    const auto paga = [&](int parcela, const char* valor) {
        banco.Executa(NoDiaDoEstado(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, "
                                                   "ID_FORMA_PAGAMENTO, ID_USUARIO, ID_PARCELA, VALOR, MULTA, JUROS, "
                                                   "TROCO, DESCR, DATA, HORA, ATIVO) SELECT %1, MAX(ID), 1, 1, %2, %3, "
                                                   "0, 0, 0, 'OUTRA', CURRENT_DATE, CURRENT_TIME, TRUE FROM "
                                                   "ABERTURAS_CAIXAS"))
                          .arg(id)
                          .arg(parcela)
                          .arg(QLatin1String(valor)));
    };
    const QString fim = QStringLiteral("\r\nOutra estação mexeu nesta(s) parcela(s) enquanto a lista estava aberta. "
                                       "Nenhum pagamento foi gravado e nada foi cobrado a mais: confira na lista, lida "
                                       "de novo, o que ainda falta e receba de novo.");
    const struct {
        const char* caso;
        // Runs after the test reset the rows to what the grid shows and before the controller is
        // called, which is the interval in which the grid goes stale.
        std::function<void()> antes; // o que outra estação fez depois da leitura da grade
        QString aviso;               // vazio: recebe
    } casos[] = {
        {"recebida toda", [&] { paga(ids[1], "30"); },
         QStringLiteral("A parcela 2/2 da Venda Nº %1 já foi RECEBIDA: R$ 30,00 entraram nela depois que a lista foi "
                        "lida, e não falta mais nada.")
                 .arg(id) + fim},
        {"recebida em parte", [&] { paga(ids[1], "10"); },
         QStringLiteral("A parcela 2/2 da Venda Nº %1 já recebeu R$ 10,00 depois que a lista foi lida: falta R$ 20,00, "
                        "não R$ 30,00.")
                 .arg(id) + fim},
        {"excluída", [&] { banco.Executa(QStringLiteral("UPDATE PARCELAS SET ATIVO = FALSE WHERE ID = %1").arg(ids[1])); },
         QStringLiteral("A parcela 2/2 da Venda Nº %1 foi excluída.").arg(id) + fim},
        {"falta mais", [&] { banco.Executa(QStringLiteral("UPDATE PARCELAS SET VALOR = 35 WHERE ID = %1").arg(ids[1])); },
         QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Brings both instalments back to active, 30.00 and unpaid, undoing what the previous case
        // changed, so the cases do not depend on one another.
        banco.Executa(QStringLiteral("DELETE FROM PAGAMENTOS"));
        banco.Executa(QStringLiteral("UPDATE PARCELAS SET ATIVO = TRUE, VALOR = 30"));
        // A grade foi lida com as duas parcelas em aberto, inteiras.
        const QList<TParcelaReceber> grade{
            {QStringLiteral("X"), ids[0], id, Currency(30), Currency(), Currency(), Currency(30)},
            {QStringLiteral("X"), ids[1], id, Currency(30), Currency(), Currency(), Currency(30)}};
        c.antes();
        // Taken after the other station's change, so its payment belongs to the expected rows and
        // only something written by the refused receipt would make a difference.
        const QStringList antes = Linhas(QStringLiteral("SELECT ID, ID_PARCELA, VALOR FROM PAGAMENTOS ORDER BY ID"));
        dialogos.Limpa();
        Currency troco;
        // 70 is offered for two instalments of 30, so a receipt that goes through returns 10 of
        // change. In the refused cases the change must stay at zero, even though the first
        // instalment was still fully open.
        const bool recebeu = NovoVendaController()->ReceberParcelas(grade, 1, 0, Currency(70), QString(), troco);
        if (c.aviso.isEmpty()) {
            EXPECT_TRUE(recebeu);
            EXPECT_EQ(troco, Currency(10));
            // The second instalment now stands at 35.00 in the table but receives only the 30.00
            // the grid showed; the change is worked out from the grid and the extra 5.00 stays
            // open.
            EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_PARCELA, VALOR FROM PAGAMENTOS ORDER BY ID")),
                      (QStringList{QStringLiteral("%1|30").arg(ids[0]), QStringLiteral("%1|30").arg(ids[1])}));
        } else {
            EXPECT_FALSE(recebeu);
            EXPECT_EQ(troco, Currency());
            EXPECT_EQ(dialogos.Avisos(), QStringList{c.aviso});
            EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, ID_PARCELA, VALOR FROM PAGAMENTOS ORDER BY ID")), antes);
        }
    }
}

// Restaurar um pagamento ou uma parcela excluídos depois que outro pagamento
// quitou o mesmo valor: recusado com o que foi pago no lugar e o que fazer,
// nada gravado nem auditado. Sem nada pago no lugar, volta como sempre (a
// venda paga a maior antes da exclusão inclusive).
TEST_F(ControladorVenda, RestauracaoNaoPagaDeNovoOQueOutroPagamentoQuitou)
{
    AbreCaixa(3);
    auto ctl = NovoVendaController();
    const int cli = Cliente("0");
    // Finds the row just written by its highest id. It is right only when called straight after
    // the insert, before another row goes into the same table.
    const auto ultimo = [&](const char* tabela) {
        return int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM %1").arg(QLatin1String(tabela))));
    };
    // Venda de 60,00 em duas parcelas de 30,00; recebe a segunda.
    const auto recebeParcela = [&](int& venda, int& parcela) {
        NoCarrinho("60", "1");
        EXPECT_TRUE(ctl->FecharVenda(1, 3, {}, {}, venda));
        EXPECT_TRUE(ctl->CriarParcelas(venda, 2, QDate(2027, 1, 10)));
        parcela = ultimo("PARCELAS");
        Currency troco;
        EXPECT_TRUE(ctl->ReceberParcelas({{QStringLiteral("X"), parcela, venda, Currency(30), Currency(), Currency(),
                                           Currency(30)}},
                                         1, 0, Currency(30), QStringLiteral("RECEBIDO"), troco));
        return ultimo("PAGAMENTOS");
    };
    // Venda de 40,00 paga com um pagamento só.
    const auto aVista = [&](int& venda) {
        NoCarrinho("40", "1");
        EXPECT_TRUE(ctl->FecharVenda(1, 1, {{1, 0, Currency(40), Currency(), QStringLiteral("ENTRADA")}}, {}, venda));
        return ultimo("PAGAMENTOS");
    };
    const auto exclui = [&](int pagamento, int venda, Currency valor) {
        EXPECT_TRUE(ctl->ExcluirRestaurarPagamento(pagamento, venda, true, QStringLiteral("X"), valor,
                                                   QStringLiteral("erro")));
    };
    // Only builds the restoration call and returns its result unchecked, since some cases expect
    // true and others false. The form name passed here, DINHEIRO, is the one the notices quote for
    // the payment.
    const auto restaura = [&](int pagamento, int venda, Currency valor) {
        return ctl->ExcluirRestaurarPagamento(pagamento, venda, false, QStringLiteral("DINHEIRO"), valor,
                                              QStringLiteral("volta"));
    };
    const QString fimPagamento = QStringLiteral(" Nada foi alterado.\r\nSe é este o pagamento que vale, exclua antes o "
                                                "que entrou no lugar dele e restaure este de novo; senão, deixe-o "
                                                "excluído.");
    const struct {
        const char* caso;
        // Prepara a venda e devolve o aviso esperado (vazio: restaura); a
        // restauração pedida fica em `pedido`.
        std::function<QString(std::function<bool()>& pedido)> prepara;
    } casos[] = {
        {"parcela recebida de novo",
         [&](std::function<bool()>& pedido) {
             int venda = 0, parcela = 0;
             const int p1 = recebeParcela(venda, parcela);
             exclui(p1, venda, Currency(30));
             Currency troco;
             // Receives the same instalment a second time, now by card, while the first payment is
             // excluded. Restoring the first would then put 60.00 on an instalment of 30.00.
             EXPECT_TRUE(ctl->ReceberParcelas({{QStringLiteral("X"), parcela, venda, Currency(30), Currency(),
                                                Currency(), Currency(30)}},
                                              3, 1, Currency(30), QStringLiteral("CARTAO"), troco));
             const int p2 = ultimo("PAGAMENTOS");
             // Copies the ids instead of referring to them, because they are locals of this
             // preparation and the request is only run after it has returned.
             pedido = [=] { return restaura(p1, venda, Currency(30)); };
             return QStringLiteral("O pagamento DINHEIRO (ID %1), de R$ 30,00, não foi restaurado: a parcela 2/2 da "
                                   "Venda Nº %2 já recebeu R$ 30,00 em outro pagamento (CARTAO de R$ 30,00 (ID %3)) e "
                                   "não falta mais nada nela; com ele de volta, a parcela seria recebida duas vezes.")
                        .arg(p1)
                        .arg(venda)
                        .arg(p2) +
                    fimPagamento;
         }},
        {"parcela ainda em aberto",
         [&](std::function<bool()>& pedido) {
             int venda = 0, parcela = 0;
             const int p1 = recebeParcela(venda, parcela);
             exclui(p1, venda, Currency(30));
             // Nothing was received in place of the excluded payment, so the instalment still
             // lacks its 30.00 and the restoration is accepted.
             pedido = [=] { return restaura(p1, venda, Currency(30)); };
             return QString();
         }},
        {"venda paga de novo",
         [&](std::function<bool()>& pedido) {
             int venda = 0;
             const int p1 = aVista(venda);
             exclui(p1, venda, Currency(40));
             // Entered after the first payment was excluded, this one settles the 40.00 alone.
             // That is why it counts as having taken the place of the first, and bringing the
             // first back would pay the sale twice.
             EXPECT_TRUE(ctl->AdicionarPagamento(venda, 1, 0, Currency(40), Currency(), QStringLiteral("PIX")));
             const int p2 = ultimo("PAGAMENTOS");
             pedido = [=] { return restaura(p1, venda, Currency(40)); };
             return QStringLiteral("O pagamento DINHEIRO (ID %1), de R$ 40,00, não foi restaurado: a Venda Nº %2 "
                                   "recebeu R$ 40,00 em pagamento lançado depois dele (PIX de R$ 40,00 (ID %3)) e não "
                                   "falta mais nada nela; com ele de volta, a venda seria paga duas vezes.")
                        .arg(p1)
                        .arg(venda)
                        .arg(p2) +
                    fimPagamento;
         }},
        {"venda ainda em aberto",
         [&](std::function<bool()>& pedido) {
             int venda = 0;
             const int p1 = aVista(venda);
             exclui(p1, venda, Currency(40));
             pedido = [=] { return restaura(p1, venda, Currency(40)); };
             return QString();
         }},
        {"venda paga a maior antes da exclusão",
         [&](std::function<bool()>& pedido) {
             int venda = 0;
             aVista(venda);
             // Here the sale holds 45.00 against 40.00 before anything is excluded. The 5.00 comes
             // out and returns, and no payment was entered after it, so the restoration is
             // accepted although the sale lacks nothing.
             EXPECT_TRUE(ctl->AdicionarPagamento(venda, 1, 0, Currency(5), Currency(), QStringLiteral("A MAIOR")));
             const int p2 = ultimo("PAGAMENTOS");
             exclui(p2, venda, Currency(5));
             pedido = [=] { return restaura(p2, venda, Currency(5)); };
             return QString();
         }},
        {"parcela excluída e paga fora de parcela",
         [&](std::function<bool()>& pedido) {
             NoCarrinho("100", "1");
             int venda = 0;
             EXPECT_TRUE(ctl->FecharVenda(cli, 2, {{1, 0, Currency(40), Currency(), QStringLiteral("ENTRADA")}},
                                          {{QStringLiteral("1/1"), Currency(60), HojeNoEstado()}}, venda));
             const int entrada = ultimo("PAGAMENTOS");
             const int parcela = ultimo("PARCELAS");
             EXPECT_TRUE(ctl->ExcluirRestaurarParcela(parcela, venda, true, QStringLiteral("1/1"), Currency(60),
                                                      QStringLiteral("erro")));
             // With the instalment excluded, this 60.00 goes to the sale itself. Together with the
             // 40.00 down payment it reaches the total of 100.00, so restoring the instalment
             // would make the client owe 60.00 already paid.
             EXPECT_TRUE(ctl->AdicionarPagamento(venda, 1, 0, Currency(60), Currency(), QStringLiteral("PIX")));
             const int pix = ultimo("PAGAMENTOS");
             pedido = [=] {
                 return ctl->ExcluirRestaurarParcela(parcela, venda, false, QStringLiteral("1/1"), Currency(60),
                                                     QStringLiteral("volta"));
             };
             return QStringLiteral("A parcela 1/1 (ID %1), de R$ 60,00, não foi restaurada: a Venda Nº %2 recebeu R$ "
                                   "100,00 fora de parcelas (ENTRADA de R$ 40,00 (ID %3), PIX de R$ 60,00 (ID %4)) e "
                                   "não falta mais nada nela; com a parcela de volta, o cliente deveria de novo o que "
                                   "já pagou. Nada foi alterado.\r\nSe é a parcela que vale, exclua antes o pagamento "
                                   "que entrou no lugar dela e restaure a parcela de novo; senão, deixe-a excluída.")
                 .arg(parcela)
                 .arg(venda)
                 .arg(entrada)
                 .arg(pix);
         }},
        {"parcela excluída e ainda em aberto",
         [&](std::function<bool()>& pedido) {
             NoCarrinho("100", "1");
             int venda = 0;
             EXPECT_TRUE(ctl->FecharVenda(cli, 2, {{1, 0, Currency(40), Currency(), QStringLiteral("ENTRADA")}},
                                          {{QStringLiteral("1/1"), Currency(60), HojeNoEstado()}}, venda));
             const int parcela = ultimo("PARCELAS");
             EXPECT_TRUE(ctl->ExcluirRestaurarParcela(parcela, venda, true, QStringLiteral("1/1"), Currency(60),
                                                      QStringLiteral("erro")));
             // Only the 40.00 down payment stands against the 100.00 sale, so the 60.00 of the
             // instalment is still owed and it may return.
             pedido = [=] {
                 return ctl->ExcluirRestaurarParcela(parcela, venda, false, QStringLiteral("1/1"), Currency(60),
                                                     QStringLiteral("volta"));
             };
             return QString();
         }},
    };
    const auto estado = [&] {
        return Linhas(QStringLiteral("SELECT ID, PAGA, ID_TIPO_VENDA FROM VENDAS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ATIVO FROM PARCELAS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, VALOR, ATIVO FROM PAGAMENTOS ORDER BY ID"));
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogos.Limpa();
        std::function<bool()> pedido;
        const QString aviso = c.prepara(pedido);
        // The preparation must be free of dialogs. A step of it that was refused would leave its
        // own notice in the list and get mixed up with the one the restoration is expected to
        // show.
        ASSERT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join(QStringLiteral("\n")).toStdString();
        const QStringList antes = estado();
        // Read after the preparation, because its exclusions are audited too; only the line from
        // the restoration itself should come on top.
        const int auditadas = Auditoria().size();
        const bool restaurou = pedido();
        if (aviso.isEmpty()) {
            EXPECT_TRUE(restaurou);
            EXPECT_TRUE(dialogos.Avisos().isEmpty());
            EXPECT_NE(estado(), antes);
            EXPECT_EQ(Auditoria().size(), auditadas + 1);
        } else {
            EXPECT_FALSE(restaurou);
            EXPECT_EQ(dialogos.Avisos(), QStringList{aviso});
            EXPECT_EQ(estado(), antes);
            EXPECT_EQ(Auditoria().size(), auditadas);
        }
    }
}

TEST_F(ControladorVenda, EstornoExclusaoERestauracaoComAuditoria)
{
    AbreCaixa(3);
    NoCarrinho("100", "1");
    int id = 0;
    ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 1, {{1, 0, Currency(100), Currency(), QString()}}, {}, id));
    auto ctl = NovoVendaController();
    // Pago a maior depois do fechamento.
    ASSERT_TRUE(ctl->AdicionarPagamento(id, 1, 0, Currency(20), Currency(), QString()));
    // The sale of 100.00 has 120.00 paid, so 20.00 can be refunded. One cent more is refused, and
    // the next call shows that the exact surplus is accepted.
    EXPECT_FALSE(ctl->EstornarPagamento(id, 1, 0, C("20.01"), QStringLiteral("x")));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("O valor do estorno (R$ 20,01) excede o pago a maior (R$ 20,00).")});
    ASSERT_TRUE(ctl->EstornarPagamento(id, 1, 0, Currency(20), QStringLiteral("devolução")));
    // After the refund 100.00 remains paid, the full price, so the sale must still count as paid.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PAGA FROM VENDAS")), QStringList{QStringLiteral("true")});
    ASSERT_TRUE(ctl->ExcluirRestaurarVenda(id, true, QStringLiteral("CONSUMIDOR"), Currency(100), QStringLiteral("erro")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ATIVO FROM VENDAS")), QStringList{QStringLiteral("false")});
    const QStringList aud = Auditoria();
    // Only the completed refund and the exclusion leave audit lines. The added payment and the
    // refused refund leave none, so the positions read below are fixed.
    ASSERT_EQ(aud.size(), 2);
    EXPECT_EQ(aud[0], QStringLiteral("PAGAMENTOS|ESTORNO|\u2014|R$ 20,00|ESTORNO de R$ 20,00 na Venda Nº %1 - "
                                     "Justificativa: devolução")
                          .arg(id));
    EXPECT_EQ(aud[1], QStringLiteral("VENDAS|ATIVO|SIM|NÃO|EXCLUSÃO da Venda Nº %1 de CONSUMIDOR, valor R$ 100,00 - "
                                     "Justificativa: erro")
                          .arg(id));
}

// Carrinho vazio, pagamentos que não fecham com o total lido na transação e
// o mesmo fechamento rodado duas vezes: recusados com aviso, nada gravado e
// o caixa cobrado uma vez só.
TEST_F(ControladorVenda, FechamentoConfereCarrinhoEPagamentosNaTransacao)
{
    AbreCaixa(3);
    const QDate venc = HojeNoEstado().addDays(30);
    const QString vazio = QStringLiteral("O carrinho deste terminal está vazio: não há venda para fechar.\r\n"
                                         "Se a venda já foi fechada, ela está na lista de vendas.");
    // Takes the amounts already written with a decimal comma, as the notice shows them, and puts
    // the sum offered first and the cart total second.
    auto naoFecha = [](const char* soma, const char* total) {
        return QStringLiteral("Os pagamentos e parcelas somam R$ %1, mas o total do carrinho é R$ %2.\r\n"
                              "Nada foi gravado: confira os itens e os pagamentos e feche a venda de novo.")
            .arg(QString::fromUtf8(soma), QString::fromUtf8(total));
    };
    const int cli = Cliente("0");
    // The cart is worth 1.50 x 2 = 3.00. Payments plus instalments must match it exactly, one cent
    // either way being refused, except in a consigned sale (type 3), which may close with less but
    // not with more. The accepted cash case carries 2.00 of change, which does not enter the sum.
    const struct {
        const char* caso;
        bool carrinho; // 3,00 no carrinho
        int cliente, tipo;
        QList<TPagamentoFechamento> pagamentos;
        QList<TParcelaFechamento> parcelas;
        QString aviso; // vazio: fecha
    } casos[] = {
        {"carrinho vazio", false, 1, 1, {{1, 0, C("3"), Currency(), QString()}}, {}, vazio},
        {"consignada com carrinho vazio", false, 1, 3, {}, {}, vazio},
        {"pagamento a menos", true, 1, 1, {{1, 0, C("2.99"), Currency(), QString()}}, {}, naoFecha("2,99", "3,00")},
        {"pagamento a mais", true, 1, 1, {{1, 0, C("3"), Currency(), QString()}, {3, 1, C("3"), Currency(), QString()}},
         {}, naoFecha("6,00", "3,00")},
        {"sem pagamento", true, 1, 1, {}, {}, naoFecha("0,00", "3,00")},
        {"parcelas a mais", true, cli, 2, {{1, 0, C("1"), Currency(), QString()}}, {{QStringLiteral("1/1"), C("2.01"), venc}},
         naoFecha("3,01", "3,00")},
        {"consignada acima do total", true, 1, 3, {{1, 0, C("3.01"), Currency(), QString()}}, {}, naoFecha("3,01", "3,00")},
        {"à vista certa", true, 1, 1, {{1, 0, C("3"), C("2"), QString()}}, {}, QString()},
        {"a prazo certa", true, cli, 2, {{1, 0, C("1"), Currency(), QString()}}, {{QStringLiteral("1/1"), C("2"), venc}},
         QString()},
        {"consignada sem pagamento", true, 1, 3, {}, {}, QString()},
    };
    int vendas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogos.Limpa();
        // A refused case keeps its cart, so it is cleared here to stop its line from adding to the
        // total of the next case.
        banco.Executa(QStringLiteral("DELETE FROM CAIXA_ITENS"));
        if (c.carrinho) NoCarrinho("1.5", "2");
        const QStringList pagamentosAntes = Linhas(QStringLiteral("SELECT ID FROM PAGAMENTOS ORDER BY ID"));
        // Begins at -1, a value the controller would not return, so the refused cases prove that
        // the id is set to 0.
        int id = -1;
        const bool fechou = NovoVendaController()->FecharVenda(c.cliente, c.tipo, c.pagamentos, c.parcelas, id);
        EXPECT_EQ(fechou, c.aviso.isEmpty());
        if (fechou) {
            ++vendas;
            EXPECT_GT(id, 0);
            EXPECT_TRUE(dialogos.Mensagens().isEmpty());
            EXPECT_EQ(Conta(QStringLiteral("CAIXA_ITENS")), 0);
        } else {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(dialogos.Avisos(), QStringList{c.aviso});
            EXPECT_EQ(Linhas(QStringLiteral("SELECT ID FROM PAGAMENTOS ORDER BY ID")), pagamentosAntes);
            EXPECT_EQ(Conta(QStringLiteral("CAIXA_ITENS")), c.carrinho ? 1 : 0);
        }
        EXPECT_EQ(Conta(QStringLiteral("VENDAS")), vendas);
    }

    // O mesmo fechamento duas vezes: a segunda encontra o carrinho vazio e o
    // caixa recebe só os 3,00 da venda.
    banco.Executa(QStringLiteral("DELETE FROM PAGAMENTOS"));
    banco.Executa(QStringLiteral("DELETE FROM PARCELAS"));
    banco.Executa(QStringLiteral("DELETE FROM VENDA_ITENS"));
    // Sales are deleted last, after the payments, instalments and items that carry their id, so no
    // row is left pointing at a sale that is gone.
    banco.Executa(QStringLiteral("DELETE FROM VENDAS"));
    NoCarrinho("1.5", "2");
    const QList<TPagamentoFechamento> pagamento{{1, 0, C("3"), Currency(), QString()}};
    int id = 0;
    dialogos.Limpa();
    ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 1, pagamento, {}, id));
    // The first closing consumed the cart, and that is what stops the repeat: no comparison with
    // the previous sale is needed. The sum of payments checked below stays at 3.00 instead of
    // 6.00.
    EXPECT_FALSE(NovoVendaController()->FecharVenda(1, 1, pagamento, {}, id));
    EXPECT_EQ(dialogos.Avisos(), QStringList{vazio});
    EXPECT_EQ(Conta(QStringLiteral("VENDAS")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT SUM(VALOR) FROM PAGAMENTOS")), C("3"));
}

// Excluir ou restaurar o que outra estação já excluiu ou restaurou: false,
// aviso, e nenhuma linha de auditoria (nem a venda reanalisada por engano).
TEST_F(ControladorVenda, ExclusaoOuRestauracaoJaFeitaEmOutraEstacaoNaoAudita)
{
    AbreCaixa(3);
    const int cli = Cliente("0");
    NoCarrinho("100", "1");
    int venda = 0;
    ASSERT_TRUE(NovoVendaController()->FecharVenda(cli, 2, {{1, 0, Currency(40), Currency(), QString()}},
                                                   {{QStringLiteral("1/1"), Currency(60), HojeNoEstado()}}, venda));
    // The sale just closed wrote one payment of 40.00 and one instalment of 60.00, the only rows
    // in their tables, so no filter is needed to find their ids.
    const int pagamento = int(banco.Inteiro(QStringLiteral("SELECT ID FROM PAGAMENTOS")));
    const int parcela = int(banco.Inteiro(QStringLiteral("SELECT ID FROM PARCELAS")));
    auto ctl = NovoVendaController();
    const struct {
        const char* tabela;
        // The two functions read their argument in opposite ways: this one takes the active state
        // wanted, while the controller's takes true to exclude. That is why the loop below negates
        // the value for one and not for the other.
        std::function<bool(bool)> outraEstacao; // a mesma mudança, direto no modelo
        std::function<bool(bool)> controlador;
        QString excluida, restaurada;
    } casos[] = {
        {"VENDAS", [&](bool a) { return NovoVendaModel()->ativo(venda, a); },
         [&](bool e) { return ctl->ExcluirRestaurarVenda(venda, e, QStringLiteral("CLIENTE TESTE"), Currency(100), QStringLiteral("x")); },
         QStringLiteral("A Venda Nº %1 já está excluída").arg(venda), QStringLiteral("A Venda Nº %1 já está ativa").arg(venda)},
        {"PAGAMENTOS", [&](bool a) { return NovoPagamentoModel()->ativo(pagamento, a); },
         [&](bool e) { return ctl->ExcluirRestaurarPagamento(pagamento, venda, e, QStringLiteral("DINHEIRO"), Currency(40), QStringLiteral("x")); },
         QStringLiteral("O pagamento DINHEIRO (ID %1) já está excluído").arg(pagamento),
         QStringLiteral("O pagamento DINHEIRO (ID %1) já está ativo").arg(pagamento)},
        {"PARCELAS", [&](bool a) { return NovoParcelaModel()->ativo(parcela, a); },
         [&](bool e) { return ctl->ExcluirRestaurarParcela(parcela, venda, e, QStringLiteral("1/1"), Currency(60), QStringLiteral("x")); },
         QStringLiteral("A parcela 1/1 (ID %1) já está excluída").arg(parcela),
         QStringLiteral("A parcela 1/1 (ID %1) já está ativa").arg(parcela)},
    };
    const QString fim = QStringLiteral(" (outra estação fez esta alteração antes).\r\nNada foi alterado: atualize a lista "
                                       "para ver a situação atual.");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabela);
        const QString sql = QStringLiteral("SELECT ATIVO FROM %1").arg(QString::fromUtf8(c.tabela));
        // Exclusion comes first because the row starts active. The restoration round then finds it
        // excluded and leaves it active, ready for the last part of the case and for the next
        // table.
        for (const bool excluir : {true, false}) {
            SCOPED_TRACE(excluir ? "exclusão" : "restauração");
            dialogos.Limpa();
            const int auditadas = Auditoria().size();
            // A outra estação muda primeiro; repetir a mesma mudança no modelo também é false.
            ASSERT_TRUE(c.outraEstacao(!excluir));
            // The model reports whether it really changed the row, and this result is what allows
            // a change already made elsewhere to be told apart from one made now.
            EXPECT_FALSE(c.outraEstacao(!excluir));
            EXPECT_FALSE(c.controlador(excluir));
            EXPECT_EQ(dialogos.Avisos(), QStringList{(excluir ? c.excluida : c.restaurada) + fim});
            EXPECT_EQ(Auditoria().size(), auditadas);
            EXPECT_EQ(Linhas(sql), QStringList{excluir ? QStringLiteral("false") : QStringLiteral("true")});
        }
        // Do jeito de sempre, quando a mudança é desta estação: true e auditada.
        dialogos.Limpa();
        const int auditadas = Auditoria().size();
        // The row is active at this point, so both changes are real ones, made by this station,
        // and each adds its own audit line. The order matters: a restoration first would be
        // refused as already done.
        EXPECT_TRUE(c.controlador(true));
        EXPECT_TRUE(c.controlador(false));
        EXPECT_EQ(Auditoria().size(), auditadas + 2);
        EXPECT_TRUE(dialogos.Avisos().isEmpty());
    }
}

// A venda com NFC-e ou NF-e autorizada (ou transmitindo) não é excluída: o
// aviso diz para consultar ou cancelar a nota antes. Rejeitada, rascunho,
// cancelada ou inutilizada não seguram a venda.
TEST_F(ControladorVenda, VendaComNotaAutorizadaNaoEExcluida)
{
    AbreCaixa(3);
    auto ctl = NovoVendaController();
    // Situation 2 holds the sale as authorised and 1 as transmitting. Situation 3 depends on the
    // stored version: with outcome 4 or 0 it holds the sale like a transmission, while with
    // outcome 3, or with no stored version, it lets the sale go. The other situations listed do
    // not hold it.
    const struct {
        int modelo, situacao;
        bool exclui;
        const char* aviso;
        int envio = -1; // desfecho da versão guardada da nota (-1: nenhuma)
    } casos[] = {
        {65, 2, false, "A Venda Nº %1 tem a NFC-e nº %2 AUTORIZADA na SEFAZ e não pode ser excluída.\r\nCancele a nota "
                       "primeiro (Cancelar, na tela de NF, dentro do prazo de cancelamento) e depois exclua a venda. "
                       "Passado o prazo, a nota continua valendo: o Excluir oferece o estorno da venda no caixa aberto, e a "
                       "mercadoria volta pela NF-e de devolução."},
        {55, 2, false, "A Venda Nº %1 tem a NF-e nº %2 AUTORIZADA na SEFAZ e não pode ser excluída.\r\nCancele a nota "
                       "primeiro (Cancelar, na tela de NF, dentro do prazo de cancelamento) e depois exclua a venda. "
                       "Passado o prazo, a nota continua valendo: o Excluir oferece o estorno da venda no caixa aberto, e a "
                       "mercadoria volta pela NF-e de devolução."},
        {65, 1, false, "A NFC-e nº %2 desta venda está TRANSMITINDO: ela pode já estar autorizada na SEFAZ.\r\nConsulte "
                       "a nota antes: na lista de vendas, o botão Gerar NFC 65 (ou Gerar NFE 55) consulta a nota desta "
                       "venda. Autorizada, cancele-a primeiro; só depois exclua a venda."},
        // Assinada em contingência (o DANFCe está com o consumidor), ou
        // enviada sem resposta: segura a venda como a que transmite.
        {65, 3, false, "A NFC-e nº %2 desta venda está TRANSMITINDO: ela pode já estar autorizada na SEFAZ.\r\nConsulte "
                       "a nota antes: na lista de vendas, o botão Gerar NFC 65 (ou Gerar NFE 55) consulta a nota desta "
                       "venda. Autorizada, cancele-a primeiro; só depois exclua a venda.",
         4},
        {65, 3, false, "A NFC-e nº %2 desta venda está TRANSMITINDO: ela pode já estar autorizada na SEFAZ.\r\nConsulte "
                       "a nota antes: na lista de vendas, o botão Gerar NFC 65 (ou Gerar NFE 55) consulta a nota desta "
                       "venda. Autorizada, cancele-a primeiro; só depois exclua a venda.",
         0},
        {65, 3, true, "", 3},
        {65, 0, true, ""},
        {65, 3, true, ""},
        {65, 4, true, ""},
        {55, 6, true, ""},
    };
    // Raised before use, so the notes run from 501 on. A different number per case keeps the notes
    // apart, and three digits are what the key built by EnvioDaNota expects.
    int numero = 500;
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("modelo %1 situação %2 envio %3").arg(c.modelo).arg(c.situacao).arg(c.envio).toStdString());
        dialogos.Limpa();
        NoCarrinho("10", "1");
        int venda = 0;
        ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 1, {{1, 0, Currency(10), Currency(), QString()}}, {}, venda));
        ++numero;
        banco.Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, ID_VENDA) VALUES (%1, 1, %2, %3, %4)")
                          .arg(c.modelo)
                          .arg(numero)
                          .arg(c.situacao)
                          .arg(venda));
        // Comes after the note is inserted, because EnvioDaNota selects from that row and would
        // write nothing without it.
        if (c.envio >= 0) EnvioDaNota(venda, numero, c.envio);
        const int auditadas = Auditoria().size();
        EXPECT_EQ(ctl->ExcluirRestaurarVenda(venda, true, QStringLiteral("CONSUMIDOR"), Currency(10), QStringLiteral("x")),
                  c.exclui);
        EXPECT_EQ(Linhas(QStringLiteral("SELECT ATIVO FROM VENDAS WHERE ID = %1").arg(venda)),
                  QStringList{c.exclui ? QStringLiteral("false") : QStringLiteral("true")});
        EXPECT_EQ(Auditoria().size(), auditadas + (c.exclui ? 1 : 0));
        if (c.exclui) {
            EXPECT_TRUE(dialogos.Avisos().isEmpty());
        } else {
            QString aviso = QString::fromUtf8(c.aviso);
            // arg replaces the lowest marker still present. A text that has only %2 must skip this
            // step, or the sale id would be placed where the note number belongs.
            if (aviso.contains(QStringLiteral("%1"))) aviso = aviso.arg(venda);
            EXPECT_EQ(dialogos.Avisos(), QStringList{aviso.arg(numero)});
        }
        // O modelo sozinho também não exclui a venda com a nota em vigor.
        if (!c.exclui) {
            // The rule is also kept by the model, so a caller that does not go through the
            // controller cannot exclude the sale either.
            EXPECT_FALSE(NovoVendaModel()->ativo(venda, false));
        }
    }
}

// O pagamento de uma venda com nota autorizada (ou transmitindo, ou assinada
// em contingência) também fica: o recebimento do caixa não cai enquanto a
// nota declara o valor. O aviso fala do pagamento pedido; rascunho ou
// rejeitada não seguram o pagamento, que então sai e volta.
TEST_F(ControladorVenda, PagamentoDeVendaComNotaEmVigorNaoEExcluido)
{
    AbreCaixa(3);
    auto ctl = NovoVendaController();
    const QString autorizada =
        QStringLiteral("A Venda Nº %1 tem a NFC-e nº %2 AUTORIZADA na SEFAZ, que declarou o que foi pago: o pagamento "
                       "não pode ser excluído. Nada foi alterado.\r\nCancele a nota primeiro (Cancelar, na tela de NF, "
                       "dentro do prazo de cancelamento) e depois exclua o pagamento. Passado o prazo, a nota continua "
                       "valendo e os pagamentos da venda ficam como estão.");
    const QString transmitindo =
        QStringLiteral("A NFC-e nº %2 desta venda está TRANSMITINDO: ela pode já estar autorizada na SEFAZ.\r\nConsulte "
                       "a nota antes: na lista de vendas, o botão Gerar NFC 65 (ou Gerar NFE 55) consulta a nota desta "
                       "venda. Autorizada, cancele-a primeiro; só depois exclua o pagamento.");
    // Follows the same rule as the exclusion of the sale: situations 2 and 1 hold the payment, and
    // so does 3 with a stored outcome of 4 or 0. Outcome 3, or situation 0 with nothing stored,
    // releases it. Only the wording of the notice changes, to speak of the payment.
    const struct {
        int situacao;
        int envio; // desfecho da versão guardada da nota (-1: nenhuma)
        bool exclui;
        QString aviso;
    } casos[] = {
        {2, -1, false, autorizada}, {1, -1, false, transmitindo}, {3, 4, false, transmitindo},
        {3, 0, false, transmitindo}, {3, 3, true, QString()},    {0, -1, true, QString()},
    };
    int numero = 700;
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("situação %1 envio %2").arg(c.situacao).arg(c.envio).toStdString());
        dialogos.Limpa();
        NoCarrinho("3", "1");
        int venda = 0;
        ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 1, {{1, 0, Currency(3), Currency(), QString()}}, {}, venda));
        // Looked up by sale, because the payments of the earlier cases are still in the table.
        const int pagamento = int(banco.Inteiro(QStringLiteral("SELECT ID FROM PAGAMENTOS WHERE ID_VENDA = %1").arg(venda)));
        ++numero;
        banco.Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, ID_VENDA) VALUES (65, 1, %1, %2, %3)")
                          .arg(numero)
                          .arg(c.situacao)
                          .arg(venda));
        if (c.envio >= 0) EnvioDaNota(venda, numero, c.envio);
        const QString ativo = QStringLiteral("SELECT ATIVO FROM PAGAMENTOS WHERE ID = %1").arg(pagamento);
        const int auditadas = Auditoria().size();
        // O modelo sozinho também não exclui o pagamento da nota em vigor.
        if (!c.exclui) {
            // Tried before the controller on purpose: the payment must still be active and the
            // audit count unchanged afterwards, and the single notice expected below shows that
            // the model refuses without a dialog of its own.
            EXPECT_FALSE(NovoPagamentoModel()->ativo(pagamento, false));
        }
        EXPECT_EQ(ctl->ExcluirRestaurarPagamento(pagamento, venda, true, QStringLiteral("DINHEIRO"), Currency(3),
                                                 QStringLiteral("x")),
                  c.exclui);
        EXPECT_EQ(Linhas(ativo), QStringList{c.exclui ? QStringLiteral("false") : QStringLiteral("true")});
        EXPECT_EQ(Auditoria().size(), auditadas + (c.exclui ? 1 : 0));
        if (c.exclui) {
            EXPECT_TRUE(dialogos.Avisos().isEmpty());
            // Nothing was paid in place of the excluded payment, so it may return. It also leaves
            // the row active, which is what the check after both branches expects.
            EXPECT_TRUE(ctl->ExcluirRestaurarPagamento(pagamento, venda, false, QStringLiteral("DINHEIRO"), Currency(3),
                                                       QStringLiteral("x")));
        } else {
            QString aviso = c.aviso;
            if (aviso.contains(QStringLiteral("%1"))) aviso = aviso.arg(venda);
            EXPECT_EQ(dialogos.Avisos(), QStringList{aviso.arg(numero)});
        }
        // True on both paths for different reasons: a refused payment was never excluded, and a
        // released one was excluded and then restored.
        EXPECT_EQ(Linhas(ativo), QStringList{QStringLiteral("true")});
    }
}

// O carrinho com linha gravada fora dos limites não fecha: aviso e nada gravado.
TEST_F(ControladorVenda, CarrinhoComLinhaForaDoLimiteNaoFecha)
{
    AbreCaixa(3);
    NoCarrinho("10", "1");
    // Goes straight into the table, where a price this large is accepted, to give the controller a
    // stored line it cannot total.
    NoCarrinho("7891234567890", "1");
    int id = 0;
    // The 10.00 offered equals the valid line alone. Were the bad line ignored in the total, the
    // sale would close and the item would be lost without a word, so the whole closing has to be
    // refused.
    EXPECT_FALSE(NovoVendaController()->FecharVenda(1, 1, {{1, 0, Currency(10), Currency(), QString()}}, {}, id));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral(
                                     "O carrinho tem item com preço ou quantidade fora do limite, e o total dele não pode "
                                     "ser calculado.\r\nExclua esse item (F3 - Excluir Item) ou limpe a venda (F4) e lance "
                                     "de novo com o valor certo. Nada foi gravado.")});
    EXPECT_EQ(Conta(QStringLiteral("VENDAS")), 0);
    // Both lines stay, the bad one included, because the notice asks the operator to remove it
    // from the cart or to clear the sale.
    EXPECT_EQ(Conta(QStringLiteral("CAIXA_ITENS")), 2);
}

} // namespace

}  // namespace venda_controller_test
