// Movimento do caixa (receitas, estornos, despesas, sangrias, fundo de troco),
// extrato e resumo impressos, e o modelo das sangrias.
#include "pos/controller.cupom.h"
#include "pos/model.balanco.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.sangria.h"
#include "tests/pos/PosTeste.h"
#include "tests/pos/ValorTeste.h"

#include <QStandardItemModel>

#include <functional>

namespace movimento_caixa_test {

namespace {

// Runs cash register movements against a test database and checks the lists, totals, printed
// extract and withdrawal receipt built from them. The fixture opens one register with a 50 float
// and one sale, and its helpers write payments, expenses and withdrawals straight into the tables,
// so a test can set up rows without going through the sales screens. The tests then read the same
// rows back through the movement, balance, receipt and withdrawal code and compare exact values.
// Dates are fixed at 2026-05-04 for the rows the fixture writes, while withdrawals saved through
// the model carry the current day.
class MovimentoCaixa : public TestePos {
protected:
    // The helpers read caixa and venda at the moment they are called, so a test that assigns new
    // IDs here redirects the following rows to another register or sale.
    int caixa = 0;
    int venda = 0;
    void SetUp() override
    {
        TestePos::SetUp();
        // Pins the print time, which lets the extract test expect the literal line "Impresso em:
        // 04/05/2026 10:30".
        DefineMomentoCupom(QDateTime(QDate(2026, 5, 4), QTime(10, 30)));
        // Both configurable messages are set here because the extract is compared as a complete
        // list of lines, where extra text at either end would fail the comparison.
        Config->SetCupomMsgInicio(QString());
        Config->SetCupomMsgFim(QString());
        // The 50 float is part of the expected cash totals: with no movement at all, both the
        // register total and the drawer are already 50.
        caixa = AbreCaixa(3, C("50"));
        venda = Insere(QStringLiteral("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, DATA, "
                                      "HORA, ATIVO, PAGA) VALUES (1, 1, 1, %1, '2026-05-04', '09:00:00', TRUE, TRUE) "
                                      "RETURNING ID")
                           .arg(caixa));
    }
    void TearDown() override
    {
        // Drops the pinned time set in SetUp so that it does not carry over into later tests.
        DefineMomentoCupom(QDateTime());
        TestePos::TearDown();
    }
    // Inserts a payment of the current sale. The sign of valor decides where it shows up: positive
    // amounts are receipts, negative ones are reversals. Fine and interest go into their own
    // columns, and the code under test has to add them to the amount.
    int Pagamento(int forma, const char* valor, const char* hora, const char* multa = "0", const char* juros = "0",
                  bool ativo = true, const char* descr = "")
    {
        // The five texts go in through a single arg call that fills %4 to %8 in the order amount,
        // fine, interest, description, time, which differs from the parameter order. Keep the
        // markers and the call aligned when adding a column.
        return Insere(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, "
                                     "ID_USUARIO, VALOR, MULTA, JUROS, TROCO, DESCR, DATA, HORA, ATIVO) VALUES "
                                     "(%1, %2, %3, 1, %4, %5, %6, 0, '%7', '2026-05-04', '%8', %9) RETURNING ID")
                          .arg(venda)
                          .arg(caixa)
                          .arg(forma)
                          .arg(QString::fromUtf8(valor), QString::fromUtf8(multa), QString::fromUtf8(juros),
                               QString::fromUtf8(descr), QString::fromUtf8(hora))
                          .arg(ativo ? "TRUE" : "FALSE"));
    }
    void Despesa(const char* valor, const char* hora, bool ativo = true, const char* descr = "GAS")
    {
        // Markers are filled by number, not by position in the SQL: the description is %4 although
        // it stands before the amount, %2.
        Insere(QStringLiteral("INSERT INTO DESPESAS (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, "
                              "HORA, ATIVO) VALUES (1, %1, 1, '%4', %2, '2026-05-04', '%3', %5) RETURNING ID")
                   .arg(caixa)
                   .arg(QString::fromUtf8(valor), QString::fromUtf8(hora), QString::fromUtf8(descr))
                   .arg(ativo ? "TRUE" : "FALSE"));
    }
    void Sangria(const char* valor, const char* hora, bool ativo = true, const char* descr = "")
    {
        Insere(QStringLiteral("INSERT INTO SANGRIAS (ID_USUARIO, ID_ABERTURA_CAIXA, DESCR, VALOR, DATA, HORA, ATIVO) "
                              "VALUES (1, %1, '%4', %2, '2026-05-04', '%3', %5) RETURNING ID")
                   .arg(caixa)
                   .arg(QString::fromUtf8(valor), QString::fromUtf8(hora), QString::fromUtf8(descr))
                   .arg(ativo ? "TRUE" : "FALSE"));
    }
    // Reduces a list to its amounts in row order, so one comparison checks the filter, the sorting
    // and the values. The column is found by its header, which keeps the tests independent of
    // column positions.
    static QStringList Valores(const QStandardItemModel& d)
    {
        int c = -1;
        for (int i = 0; i < d.columnCount(); ++i)
            if (d.headerData(i, Qt::Horizontal).toString() == "VALOR") c = i;
        QStringList r;
        // Reads the edit value rather than the formatted text, hence expectations such as "103.5"
        // instead of "103,50".
        for (int i = 0; i < d.rowCount(); ++i) r << TextoCelula(d.item(i, c)->data(Qt::EditRole));
        return r;
    }
};

// Each row below is there for one rule: fine and interest added, zero amount left out, negative
// amount treated as a reversal, inactive row ignored. The third argument of receitas and estornos
// filters by payment form, with 0 meaning all forms.
TEST_F(MovimentoCaixa, ListasSeguemAsRegrasDoCaixa)
{
    Pagamento(1, "100", "09:01:00", "2", "1.5");       // receita 103,50
    Pagamento(3, "40", "09:02:00");                    // cartão
    Pagamento(90, "0", "09:03:00");                    // consignada: nenhuma lista
    Pagamento(90, "-10", "09:04:00");                  // estorno mesmo na forma 90
    Pagamento(1, "-20", "09:05:00");                   // estorno
    Pagamento(1, "70", "09:06:00", "0", "0", false);   // inativo
    Despesa("30", "10:00:00");
    Despesa("99", "10:01:00", false);
    Sangria("100", "11:00:00");
    Sangria("5", "11:01:00", false);

    auto m = NovoCaixaMovimentoModel();
    QStandardItemModel d;
    m->receitas(d, caixa, 0);
    // 103.5 is 100 + 2 + 1.5. It was paid at 09:01, so the 09:02 card payment comes before it.
    EXPECT_EQ(Valores(d), (QStringList{"40", "103.5"})) << "mais novas primeiro";
    m->receitas(d, caixa, 3);
    EXPECT_EQ(Valores(d), QStringList{"40"});
    m->estornos(d, caixa, 0);
    // Reversals are listed as positive amounts: the stored -20 and -10 come back as 20 and 10,
    // again newest first.
    EXPECT_EQ(Valores(d), (QStringList{"20", "10"}));
    m->estornos(d, caixa, 90);
    EXPECT_EQ(Valores(d), QStringList{"10"});
    m->despesas(d, caixa);
    EXPECT_EQ(Valores(d), QStringList{"30"});
    m->sangrias(d, caixa);
    EXPECT_EQ(Valores(d), QStringList{"100"});
    EXPECT_EQ(m->fundoTroco(caixa), C("50"));
    // An unknown register gives a zero float, and so does a register whose TROCO is NULL, checked
    // just below.
    EXPECT_EQ(m->fundoTroco(9999), Currency());
    banco.Executa(QStringLiteral("UPDATE ABERTURAS_CAIXAS SET TROCO = NULL WHERE ID = %1").arg(caixa));
    EXPECT_EQ(m->fundoTroco(caixa), Currency());
    // The model still holds the withdrawal row from the earlier call, so a count of 0 also proves
    // that an empty result clears the old rows.
    m->receitas(d, 9999, 0);
    EXPECT_EQ(d.rowCount(), 0);
}

// Os pagamentos de uma venda excluída saem das receitas, dos estornos, dos
// totais do fechamento e do balanço; restaurada, a venda volta a contar.
TEST_F(MovimentoCaixa, VendaExcluidaSaiDoMovimentoEDoFechamento)
{
    Pagamento(1, "30", "09:01:00");
    const int outra = venda;
    // Points the fixture at a second sale so that the next two payments belong to it. The first
    // sale gets its place back afterwards and keeps its 30 in all three cases.
    venda = Insere(QStringLiteral("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, DATA, "
                                  "HORA, ATIVO, PAGA) VALUES (1, 1, 1, %1, '2026-05-04', '09:10:00', TRUE, TRUE) "
                                  "RETURNING ID")
                       .arg(caixa));
    Pagamento(1, "55", "09:11:00");
    Pagamento(3, "-5", "09:12:00");
    venda = outra;
    // Relies on the two sales having consecutive IDs, so no other sale may be inserted between
    // them.
    const int excluida = outra + 1;
    const struct {
        bool ativa;
        QStringList receitas, estornos;
        const char* receitasTotal;
        // With the second sale active the register holds 50 + 30 + 55 - 5 = 130; without it, 50 +
        // 30 = 80. The third case repeats the first to show that restoring the sale brings its
        // payments back.
        const char* emCaixa;
    } casos[] = {
        {true, {"55", "30"}, {"5"}, "85", "130"},
        {false, {"30"}, {}, "30", "80"},
        {true, {"55", "30"}, {"5"}, "85", "130"},
    };
    auto m = NovoCaixaMovimentoModel();
    auto balanco = NovoBalancoModel();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ativa ? "venda ativa" : "venda excluída");
        banco.Executa(QStringLiteral("UPDATE VENDAS SET ATIVO = %1 WHERE ID = %2").arg(c.ativa ? "TRUE" : "FALSE").arg(excluida));
        QStandardItemModel d;
        m->receitas(d, caixa, 0);
        EXPECT_EQ(Valores(d), c.receitas);
        m->estornos(d, caixa, 0);
        EXPECT_EQ(Valores(d), c.estornos);
        const TTotaisCaixa t = TotaisCaixa(caixa);
        EXPECT_EQ(t.Receitas, C(c.receitasTotal));
        EXPECT_EQ(t.EmCaixa(), C(c.emCaixa));
        // The balance works by period rather than by register, yet for this single day it must
        // give the same amounts as the movement.
        balanco->receitas(d, 0, QDate(2026, 5, 4), QDate(2026, 5, 4), -1);
        EXPECT_EQ(Valores(d), c.receitas);
        balanco->estornos(d, 0, QDate(2026, 5, 4), QDate(2026, 5, 4), -1);
        EXPECT_EQ(Valores(d), c.estornos);
    }
}

// A noite da pizzaria: "Em Caixa" soma o PIX e o cartão (é o valor que o
// fechamento grava); o dinheiro em gaveta é só o que a gaveta deve ter, e
// cada forma aparece com o seu total, líquido dos estornos.
TEST_F(MovimentoCaixa, DinheiroEmGavetaSoContaODinheiro)
{
    const struct {
        const char* nome;
        std::function<void()> movimento;
        const char* emCaixa;
        const char* gaveta;
        // Net total per form, as text. Forms without movement produce no line, so the float alone
        // gives an empty list.
        QStringList formas;
    } casos[] = {
        {"só o fundo de troco", [] {}, "50", "50", {}},
        {"dinheiro e PIX",
         [this] {
             // Register: 50 + 308 + 356 = 714. Drawer: 50 + 308 = 358, since PIX never reaches it.
             Pagamento(1, "308", "09:01:00");
             Pagamento(17, "356", "09:02:00");
         },
         "714", "358", {"DINHEIRO: R$ 308,00", "PIX: R$ 356,00"}},
        {"estorno no cartão não sai da gaveta; no dinheiro sai",
         [this] {
             // Register: 50 + 100 + 80 - 30 - 10 = 190. Drawer: 50 + 100 - 10 = 140. The card
             // reversal only lowers the card line, from 80 to 50.
             Pagamento(1, "100", "09:01:00");
             Pagamento(3, "80", "09:02:00");
             Pagamento(3, "-30", "09:03:00");
             Pagamento(1, "-10", "09:04:00");
         },
         "190", "140", {"DINHEIRO: R$ 90,00", "CARTÃO DE CRÉDITO: R$ 50,00"}},
        {"multa e juros no dinheiro entram; consignada e inativo não",
         [this] {
             // Everything counted here is cash, so both totals are 50 + 100 + 2 + 1.5 = 153.5.
             Pagamento(1, "100", "09:01:00", "2", "1.5");
             Pagamento(90, "0", "09:02:00");
             Pagamento(1, "70", "09:03:00", "0", "0", false);
         },
         "153.5", "153.5", {"DINHEIRO: R$ 103,50"}},
        {"despesa e sangria saem da gaveta",
         [this] {
             // Register: 50 + 200 + 40 - 30 - 100 = 160. Taking out the 40 in PIX leaves 120 in
             // the drawer, so expenses and withdrawals are charged entirely to cash.
             Pagamento(1, "200", "09:01:00");
             Pagamento(17, "40", "09:02:00");
             Despesa("30", "10:00:00");
             Sangria("100", "11:00:00");
         },
         "160", "120", {"DINHEIRO: R$ 200,00", "PIX: R$ 40,00"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new register and sale per case keep the totals from adding up across cases. Both must
        // be assigned before c.movimento() runs, because its helpers insert into whatever the
        // members hold then.
        caixa = AbreCaixa(3, C("50"));
        venda = Insere(QStringLiteral("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, "
                                      "DATA, HORA, ATIVO, PAGA) VALUES (1, 1, 1, %1, '2026-05-04', '09:00:00', TRUE, "
                                      "TRUE) RETURNING ID")
                           .arg(caixa));
        c.movimento();
        const TTotaisCaixa t = TotaisCaixa(caixa);
        EXPECT_EQ(t.EmCaixa(), C(c.emCaixa));
        EXPECT_EQ(t.DinheiroEmGaveta(), C(c.gaveta));
        EXPECT_EQ(LinhasPorForma(t.Formas), c.formas);
    }
}

// As notas sem desfecho das vendas ativas do caixa, uma linha por nota;
// autorizadas, canceladas, inutilizadas, as de venda excluída e as de outro
// caixa ficam de fora.
TEST_F(MovimentoCaixa, NotasPendentesDoCaixa)
{
    // Only situation 3 gets a status code, 778, which the listing must show together with the
    // reason.
    auto nf = [&](int modelo, int numero, int situacao, int idVenda, const char* motivo = "") {
        banco.Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, ID_VENDA, CSTAT, XMOTIVO) "
                                     "VALUES (%1, 1, %2, %3, %4, %5, '%6')")
                          .arg(modelo)
                          .arg(numero)
                          .arg(situacao)
                          .arg(idVenda)
                          .arg(situacao == 3 ? 778 : 0)
                          .arg(QString::fromUtf8(motivo)));
    };
    auto novaVenda = [&](int idCaixa, bool ativa) {
        return Insere(QStringLiteral("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, "
                                     "DATA, HORA, ATIVO, PAGA) VALUES (1, 1, 1, %1, '2026-05-04', '09:00:00', %2, TRUE) "
                                     "RETURNING ID")
                          .arg(idCaixa)
                          .arg(ativa ? "TRUE" : "FALSE"));
    };
    EXPECT_TRUE(NovoCaixaMovimentoModel()->notasPendentes(caixa).isEmpty());
    const int v2 = novaVenda(caixa, true), v3 = novaVenda(caixa, true), v4 = novaVenda(caixa, true);
    // Situations 0, 1 and 3 count as pending, while 2, 4 and 6 do not. Model 65 is shown as NFC-e
    // and 55 as NF-e.
    nf(65, 10, 3, venda, "NCM inexistente");
    nf(65, 11, 1, v2);
    nf(55, 12, 0, v3);
    nf(65, 13, 2, v4);
    nf(65, 14, 4, novaVenda(caixa, true));
    nf(65, 15, 6, novaVenda(caixa, true));
    // This note and the next use situation 3, which would be listed otherwise, so only the
    // inactive sale and the other register can keep them out.
    nf(65, 16, 3, novaVenda(caixa, false));
    nf(65, 17, 3, novaVenda(AbreCaixa(4), true));
    EXPECT_EQ(NovoCaixaMovimentoModel()->notasPendentes(caixa),
              (QStringList{QStringLiteral("NFC-e nº 10 da venda nº %1: REJEITADA (778 - NCM inexistente)").arg(venda),
                           QStringLiteral("NFC-e nº 11 da venda nº %1: TRANSMITINDO (resposta não registrada)").arg(v2),
                           QStringLiteral("NF-e nº 12 da venda nº %1: em RASCUNHO (não transmitida)").arg(v3)}));
}

TEST_F(MovimentoCaixa, ExtratoPorFormaComSecoesETotaisEResumo)
{
    banco.Executa("UPDATE USUARIOS SET NOME = 'MARIA' WHERE ID = 1");
    // The extract header prints the operator and the opening time, so both are given known values
    // first.
    banco.Executa(QStringLiteral("UPDATE ABERTURAS_CAIXAS SET DATA_ABERTURA = '2026-05-04', HORA_ABERTURA = '08:00:00' "
                                 "WHERE ID = %1").arg(caixa));
    Pagamento(1, "450", "09:01:00", "0", "0", true, "VENDA 1");
    Pagamento(3, "50", "09:02:00");
    Pagamento(1, "-20", "09:05:00", "0", "0", true, "ESTORNO");
    Despesa("30", "10:00:00");
    Sangria("100", "11:00:00");

    const QStringList cabecalho = {"<e></ce><n>", "EXTRATO DE CAIXA", "</n></e></ae>", "Impresso em: 04/05/2026 10:30",
                                   "</linha_dupla>", QStringLiteral("Terminal: 3  -  Abertura no. %1").arg(caixa),
                                   "Operador: MARIA", "Aberto em: 04/05/2026 as 08:00", "</linha_dupla>"};
    // Balance: 500 - 20 - 30 = 450. Register: 450 - 100 + 50 = 400. Net cash is 450 - 20 = 430,
    // and the drawer is 50 + 430 - 30 - 100 = 350, which is the register total less the 50 on
    // card.
    const QStringList totais = {"<n>",
                                "Receitas: R$ 500,00",
                                "Estornos: R$ 20,00",
                                "Despesas: R$ 30,00",
                                "Sangrias: R$ 100,00",
                                "Troco:    R$ 50,00",
                                "Saldo:    R$ 450,00",
                                "Em Caixa: R$ 400,00",
                                "</n>",
                                "</linha_simples>",
                                // Em Caixa soma o cartão; a gaveta tem só o dinheiro.
                                "<n>RECEBIDO POR FORMA</n>",
                                "DINHEIRO: R$ 430,00",
                                "CARTÃO DE CRÉDITO: R$ 50,00",
                                "</linha_simples>",
                                "<n>Dinheiro em gaveta: R$ 350,00</n>",
                                "</linha_simples>"};
    QStringList esperado = cabecalho;
    // Section totals are gross: cash receipts stay at 450 here, and the 20 reversed appears in its
    // own section and in the net figure per form. A description adds an indented line; the card
    // payment and the withdrawal have none.
    esperado << "<n>RECEITAS - DINHEIRO</n>" << "04/05/2026 09:01 - R$ 450,00" << "  VENDA 1"
             << "Total DINHEIRO: R$ 450,00" << "</linha_simples>"
             << "<n>RECEITAS - CARTÃO DE CRÉDITO</n>" << "04/05/2026 09:02 - R$ 50,00"
             << "Total CARTÃO DE CRÉDITO: R$ 50,00" << "</linha_simples>"
             << "<n>ESTORNOS</n>" << "04/05/2026 09:05 - R$ 20,00" << "  ESTORNO" << "Total: R$ 20,00"
             << "</linha_simples>"
             << "<n>DESPESAS</n>" << "04/05/2026 10:00 - R$ 30,00" << "  GAS" << "Total: R$ 30,00"
             << "</linha_simples>"
             << "<n>SANGRIAS</n>" << "04/05/2026 11:00 - R$ 100,00" << "Total: R$ 100,00" << "</linha_simples>"
             << totais;
    auto cupom = NovoCupomController();
    EXPECT_EQ(cupom->LinhasExtrato(caixa, false), esperado);

    // The summary is the same header and totals with another title and no movement sections.
    QStringList resumo = cabecalho;
    resumo[1] = "RESUMO DE CAIXA";
    resumo << totais;
    EXPECT_EQ(cupom->LinhasExtrato(caixa, true), resumo);
    EXPECT_TRUE(cupom->LinhasExtrato(9999, true).isEmpty());

    // Saldo negativo sai com o sinal.
    Despesa("600", "12:00:00");
    // The extra 600 brings expenses to 630: 500 - 20 - 630 = -150.
    EXPECT_TRUE(cupom->LinhasExtrato(caixa, true).contains("Saldo:    R$ -150,00"));
}

TEST_F(MovimentoCaixa, SangriaGravaNoCaixaAbertoDoTerminal)
{
    auto modelo = NovoSangriaModel();
    auto s = NovoSangria();
    s->SetDESCR("  troco para o banco ");
    s->SetVALOR(C("50"));
    // A negative amount leaves the earlier 50 in place, as the saved row shows.
    s->SetVALOR(C("-1")); // ignorado
    int id = 0;
    // Mode 1 inserts, 2 edits, 3 deactivates and 4 restores. On insertion salvar hands back the
    // new ID, and the model itself finds the open register of the terminal.
    ASSERT_TRUE(modelo->DefinirModo(1).DefinirSangria(s).salvar(id));
    EXPECT_EQ(
        Linhas(
            QStringLiteral("SELECT DESCR, VALOR, ID_ABERTURA_CAIXA, ATIVO, DATA FROM SANGRIAS WHERE ID = %1").arg(id)),
        QStringList{
            QStringLiteral("TROCO PARA O BANCO|50|%1|true|%2").arg(caixa).arg(HojeNoEstado().toString(Qt::ISODate))});

    // Recusas na ordem das conferências; nada gravado.
    auto vazia = NovoSangria();
    EXPECT_FALSE(NovoSangriaModel()->DefinirModo(1).DefinirSangria(vazia).salvar());
    // With a description present, validation moves on to the amount, which gives the second
    // message.
    vazia->SetDESCR("X");
    EXPECT_FALSE(NovoSangriaModel()->DefinirModo(1).DefinirSangria(vazia).salvar());
    EXPECT_FALSE(NovoSangriaModel()->DefinirModo(3).DefinirSangria(NovoSangria()).salvar());
    EXPECT_EQ(dialogos.Mensagens(), (QStringList{"Informe a descrição da sangria!",
                                                 "Informe um valor maior que zero para a sangria!",
                                                 "Não foi informado o ID da sangria!"}));

    // Edição muda só descrição e valor; desativar e restaurar trocam de lista.
    auto e = modelo->find(id);
    e->SetDESCR("deposito");
    e->SetVALOR(C("60"));
    ASSERT_TRUE(NovoSangriaModel()->DefinirModo(2).DefinirSangria(e).salvar());
    EXPECT_EQ(modelo->find(id)->GetDESCR(), "DEPOSITO");
    // Editing must not move the withdrawal to another register.
    EXPECT_EQ(modelo->find(id)->GetCaixa()->GetID(), caixa);
    QStandardItemModel ativos, inativos;
    ASSERT_TRUE(NovoSangriaModel()->DefinirModo(3).DefinirSangria(e).salvar());
    modelo->get(ativos, true);
    modelo->get(inativos, false);
    EXPECT_EQ(ativos.rowCount(), 0);
    // A single inactive row, with none active, also confirms that the refused attempts above left
    // nothing behind.
    EXPECT_EQ(inativos.rowCount(), 1);
    ASSERT_TRUE(NovoSangriaModel()->DefinirModo(4).DefinirSangria(e).salvar());
    modelo->get(ativos, true);
    EXPECT_EQ(ativos.rowCount(), 1);

    // Outro terminal sem caixa aberto: lista vazia e inclusão recusada.
    Config->SetTerminal(9);
    modelo->get(ativos, true);
    EXPECT_EQ(ativos.rowCount(), 0);
    // Clears the three earlier refusals so the next check sees only the new message.
    dialogos.Limpa();
    EXPECT_FALSE(NovoSangriaModel()->DefinirModo(1).DefinirSangria(s).salvar());
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{"Não há caixa aberto no terminal (PDV 9). Abra o caixa antes de lançar sangrias!"});

    // O comprovante sai como está gravado; sem descrição, sem "referente a".
    const QStringList comp = NovoCupomController()->LinhasSangria(id);
    EXPECT_TRUE(comp.contains("Retiramos a quantia de <n>R$ 60,00</n>"));
    EXPECT_TRUE(comp.contains("referente a DEPOSITO"));
    EXPECT_EQ(comp.at(1), "SANGRIA");
    EXPECT_TRUE(NovoCupomController()->LinhasSangria(9999).isEmpty());
}

} // namespace

}  // namespace movimento_caixa_test
