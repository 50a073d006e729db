// O estorno de uma venda que o cliente traz de volta, pelo controlador de
// vendas (o mesmo que a lista de vendas e a tela de NF chamam): o que ela
// recebeu volta em cada forma na sua, o que estava em aberto nas parcelas é
// cancelado, e a venda fica devolvida (nem paga, nem devida). Cada caso
// termina com os dois caixas (o fechado, intacto; o aberto, com o estorno),
// a gaveta, a situação da venda e o que o cliente deve.
#include "data/QuorCodigosVenda.h"
#include "pos/controller.venda.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_movimento.h"
#include "tests/pos/VendasTeste.h"

#include <QStandardItemModel>

namespace estorno_venda_test {

namespace {

class EstornoVenda : public TesteVendas {
protected:
    int cliente = 0;
    int ontem = 0; // o caixa da venda, fechado antes do estorno

    void SetUp() override
    {
        TesteVendas::SetUp();
        ontem = caixa;
        cliente = Insere(QStringLiteral("INSERT INTO CLIENTES (RAZAO, FANTASIA, ATIVO, LIMITE) VALUES "
                                        "('CLIENTE CREDIARIO', 'CLIENTE CREDIARIO', TRUE, 100) RETURNING ID"));
    }
    int Venda(const char* valor, int idCliente = 1)
    {
        const int v = NovaVenda(idCliente);
        Item(v, valor, "1");
        NovoVendaModel()->reanalisa(v);
        return v;
    }
    void PagamentoCartao(int venda, const char* valor)
    {
        int id = 0;
        NovoPagamentoModel()->grava(venda, caixa, FormasPagamento::CartaoCredito, 1, 2, C(valor), Currency(), QString(),
                                    id);
        NovoVendaModel()->reanalisa(venda);
    }
    void Nota(int venda, int situacao, const QString& autorizacao = QStringLiteral("NULL"))
    {
        banco.Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, ID_VENDA, CHAVE, DATA_AUTORIZACAO) "
                                     "VALUES (65, 1, %1, %2, %1, '35261212345678000195650010000000%1123456789', %3)")
                          .arg(venda)
                          .arg(situacao)
                          .arg(autorizacao));
    }
    // Fecha o caixa da venda conferido e abre o de hoje (com troco) no mesmo
    // terminal; devolve o de hoje.
    int FechaEAbreOutro(Currency troco = Currency(100))
    {
        const TTotaisCaixa t = TotaisCaixa(ontem);
        EXPECT_TRUE(NovoAberturaCaixaModel()->Fechar(ontem, t.Receitas - t.Estornos, t.Despesas, t.EmCaixa()));
        return troco.EhZero() ? 0 : AbreCaixa(3, troco);
    }
    QStringList CaixaFechado()
    {
        return Linhas(QStringLiteral("SELECT RECEITAS, DESPESAS, EM_CAIXA, ABERTO FROM ABERTURAS_CAIXAS WHERE ID = %1")
                          .arg(ontem)) +
               Linhas(QStringLiteral("SELECT ID, VALOR, ATIVO FROM PAGAMENTOS WHERE ID_ABERTURA_CAIXA = %1 ORDER BY ID")
                          .arg(ontem));
    }
    // Os números do caixa aberto: estornos, dinheiro em gaveta e cada forma.
    QString CaixaAberto(int hoje)
    {
        if (hoje == 0) return QStringLiteral("sem caixa");
        const TTotaisCaixa t = TotaisCaixa(hoje);
        return QStringLiteral("estornos %1, gaveta %2, %3")
            .arg(t.Estornos.ParaTextoBR(), t.DinheiroEmGaveta().ParaTextoBR(),
                 LinhasPorForma(t.Formas).join(QStringLiteral(", ")));
    }
    // A venda na lista (situação e o que falta), PAGA e o estornado.
    QString SituacaoDaVenda(int venda)
    {
        QStandardItemModel dados;
        NovoVendaModel()->get(dados, 0, 0, 0, 0, QDate(2000, 1, 1), QDate(2100, 1, 1), true);
        int cSit = -1, cRest = -1, cId = -1;
        for (int c = 0; c < dados.columnCount(); ++c) {
            const QString h = dados.headerData(c, Qt::Horizontal).toString();
            if (h == QLatin1String("SITUACAO")) cSit = c;
            if (h == QLatin1String("RESTANTE")) cRest = c;
            if (h == QLatin1String("ID")) cId = c;
        }
        QString lista;
        for (int r = 0; r < dados.rowCount(); ++r)
            if (dados.item(r, cId)->data(Qt::EditRole).toInt() == venda)
                lista = dados.item(r, cSit)->data(Qt::EditRole).toString().trimmed() + QStringLiteral(" resta ") +
                        Currency::DeTexto(dados.item(r, cRest)->data(Qt::EditRole).toString())
                            .value_or(Currency())
                            .ParaTextoBR();
        return lista + QStringLiteral(" | ") +
               Linhas(QStringLiteral("SELECT PAGA, COALESCE(ESTORNADO, 0), COALESCE(DEVOLVIDA, FALSE) FROM VENDAS "
                                     "WHERE ID = %1")
                          .arg(venda))
                   .join(QString());
    }
    // O que o cliente deve: a dívida do crédito, as parcelas em aberto.
    QString DividaDoCliente(int idCliente)
    {
        Currency valor, pago;
        NovoVendaModel()->resumoCliente(idCliente, valor, pago);
        const Currency abertas =
            Valor(QStringLiteral("SELECT COALESCE(SUM(P.VALOR - COALESCE((SELECT SUM(G.VALOR) FROM PAGAMENTOS G "
                                 "WHERE G.ID_PARCELA = P.ID AND G.ATIVO = TRUE), 0)), 0) FROM PARCELAS P "
                                 "WHERE P.ID_CLIENTE = %1 AND P.ATIVO = TRUE")
                      .arg(idCliente));
        return QStringLiteral("deve %1, parcelas em aberto %2")
            .arg((valor - pago).ParaTextoBR(), abertas.ParaTextoBR());
    }
};

// Crediário devolvido: sem nada recebido, o estorno só cancela as parcelas;
// com a 1/2 recebida, devolve o que entrou (na forma em que entrou) e cancela
// a 2/2. Nos dois, o cliente não deve mais nada e o crédito dele volta.
TEST_F(EstornoVenda, CrediarioDevolvidoCancelaAsParcelasEmAberto)
{
    const struct {
        const char* caso;
        bool recebeuUma;
        const char* gaveta;  // do caixa de hoje depois do estorno
        const char* sucesso; // o que o caixa ouve
    } casos[] = {
        {"nada recebido", false, "estornos 0,00, gaveta 100,00, ", "as parcelas em aberto foram canceladas"},
        {"1/2 recebida", true, "estornos 31,00, gaveta 69,00, DINHEIRO: R$ -31,00", "R$ 31,00 devolvidos"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        cliente = Insere(QStringLiteral("INSERT INTO CLIENTES (RAZAO, FANTASIA, ATIVO, LIMITE) VALUES "
                                        "('OUTRO CLIENTE', 'OUTRO CLIENTE', TRUE, 100) RETURNING ID"));
        const int venda = Venda("61", cliente);
        int p1 = 0, p2 = 0;
        NovoParcelaModel()->grava(venda, cliente, 1, QStringLiteral("1/2"), C("31"), HojeNoEstado().addDays(30), p1);
        NovoParcelaModel()->grava(venda, cliente, 1, QStringLiteral("2/2"), C("30"), HojeNoEstado().addDays(60), p2);
        NovoVendaModel()->reanalisa(venda);
        if (k.recebeuUma) Pagamento(venda, FormasPagamento::Dinheiro, "31", p1);
        Nota(venda, 4); // a NFC-e cancelada
        const int hoje = FechaEAbreOutro();
        const QStringList fechado = CaixaFechado();
        ASSERT_EQ(DividaDoCliente(cliente), k.recebeuUma ? "deve 30,00, parcelas em aberto 30,00"
                                                          : "deve 61,00, parcelas em aberto 61,00");

        dialogos.Limpa();
        dialogos.RespondeConfirma(true);
        if (k.recebeuUma) dialogos.RespondeValor(C("31"));
        dialogos.RespondeTexto(QStringLiteral("cliente devolveu"));
        EXPECT_TRUE(NovoVendaController()->OfereceEstorno(venda, QStringLiteral("Cancelar NF")));
        EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QStringLiteral(" | ")).toStdString();
        ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
        EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto.contains(QStringLiteral("parcela(s) em aberto")));
        ASSERT_EQ(dialogos.Mensagens().size(), 1);
        EXPECT_TRUE(dialogos.Mensagens().at(0).contains(QString::fromUtf8(k.sucesso)))
            << dialogos.Mensagens().at(0).toStdString();

        EXPECT_EQ(CaixaFechado(), fechado);
        EXPECT_EQ(CaixaAberto(hoje), QString::fromUtf8(k.gaveta));
        EXPECT_EQ(SituacaoDaVenda(venda), k.recebeuUma ? "ESTORNADA resta 0,00 | false|31|true"
                                                       : "ESTORNADA resta 0,00 | false|0|true");
        EXPECT_EQ(DividaDoCliente(cliente), "deve 0,00, parcelas em aberto 0,00");
        // O crédito dele volta inteiro: os 100,00 do limite cabem.
        dialogos.Limpa();
        EXPECT_TRUE(NovoVendaController()->VerificaCredito(cliente, QStringLiteral("Fechar Venda"), C("100")));
        // A parcela cancelada não volta sozinha, e nada mais há a estornar.
        EXPECT_FALSE(NovoVendaController()->ExcluirRestaurarParcela(p2, venda, false, QStringLiteral("2/2"),
                                                                    C("30"), QStringLiteral("x")));
        EXPECT_FALSE(NovoVendaController()->EstornarVenda(venda, C("1"), QStringLiteral("de novo")));
        EXPECT_EQ(DividaDoCliente(cliente), "deve 0,00, parcelas em aberto 0,00");
        // O caixa de hoje é o da venda do caso seguinte.
        caixa = ontem = hoje;
    }
}

// Cartão 50 + dinheiro 36: cada forma volta na sua, e a gaveta perde só os
// 36 do dinheiro. Com o dinheiro do estorno acima do que há na gaveta, o
// caixa é avisado antes; "Não" não grava nada.
TEST_F(EstornoVenda, VendaEmDuasFormasVoltaCadaUmaNaSua)
{
    const int venda = Venda("86");
    PagamentoCartao(venda, "50");
    Pagamento(venda, FormasPagamento::Dinheiro, "36");
    const int outra = Venda("40");
    PagamentoCartao(outra, "40");
    const int hoje = FechaEAbreOutro(Currency(20));
    const QStringList fechado = CaixaFechado();

    // A gaveta tem 20,00: o estorno de 36,00 em dinheiro pergunta antes.
    dialogos.Limpa();
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(NovoVendaController()->EstornarVenda(venda, C("86"), QStringLiteral("devolvida")));
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto.contains(
        QStringLiteral("O estorno em dinheiro (R$ 36,00) passa do dinheiro em gaveta do caixa aberto (R$ 20,00)")))
        << dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto.toStdString();
    EXPECT_EQ(CaixaAberto(hoje), "estornos 0,00, gaveta 20,00, ");

    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(NovoVendaController()->EstornarVenda(venda, C("86"), QStringLiteral("devolvida")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_FORMA_PAGAMENTO, ID_BANDEIRA, VALOR, ESTORNO_VENDA FROM PAGAMENTOS "
                                    "WHERE ID_ABERTURA_CAIXA = %1 ORDER BY ID_FORMA_PAGAMENTO")
                         .arg(hoje)),
              (QStringList{QStringLiteral("1||-36|true"), QStringLiteral("3|2|-50|true")}));
    EXPECT_EQ(CaixaFechado(), fechado);
    EXPECT_EQ(CaixaAberto(hoje),
              QStringLiteral("estornos 86,00, gaveta -16,00, DINHEIRO: R$ -36,00, CARTÃO DE CRÉDITO: R$ -50,00"));
    EXPECT_EQ(SituacaoDaVenda(venda), "ESTORNADA resta 0,00 | false|86|true");
    EXPECT_EQ(DividaDoCliente(1), "deve 0,00, parcelas em aberto 0,00");

    // As formas escolhidas pelo caixa têm de somar no que resta devolver.
    dialogos.Limpa();
    EXPECT_FALSE(NovoVendaController()->EstornarVendaNasFormas(
        outra, {{FormasPagamento::Dinheiro, 0, C("30")}, {FormasPagamento::CartaoCredito, 0, C("20")}},
        QStringLiteral("a mais")));
    EXPECT_EQ(dialogos.Avisos().size(), 1);
    dialogos.Limpa();
    // Em parte, no cartão: a venda fica estornada em parte, ainda paga.
    EXPECT_TRUE(NovoVendaController()->EstornarVendaNasFormas(outra, {{FormasPagamento::CartaoCredito, 0, C("15")}},
                                                              QStringLiteral("um item")));
    EXPECT_EQ(SituacaoDaVenda(outra), "ESTORNADA EM PARTE resta 0,00 | true|15|false");
    EXPECT_EQ(CaixaFechado(), fechado);
}

// Sem caixa aberto, a conferência vem antes da pergunta: o aviso diz como
// estornar depois de abrir o caixa, e nada é gravado. Aberto o caixa, o
// Excluir da lista oferece o estorno.
TEST_F(EstornoVenda, SemCaixaAbertoAConferenciaVemAntesDaPergunta)
{
    const int venda = Venda("52");
    Pagamento(venda, FormasPagamento::Dinheiro, "52");
    Nota(venda, 4);
    FechaEAbreOutro(Currency());
    const QStringList fechado = CaixaFechado();

    dialogos.Limpa();
    EXPECT_TRUE(NovoVendaController()->OfereceEstorno(venda, QStringLiteral("Cancelar NF")));
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).isEmpty());
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos().at(0).contains(QStringLiteral("não há caixa aberto no terminal (PDV 3)")))
        << dialogos.Avisos().at(0).toStdString();
    EXPECT_TRUE(dialogos.Avisos().at(0).contains(QStringLiteral("use Excluir nesta venda: o estorno é oferecido")));
    EXPECT_EQ(CaixaFechado(), fechado);
    EXPECT_EQ(SituacaoDaVenda(venda), "PAGA resta 0,00 | true|0|false");

    const int hoje = AbreCaixa(3, Currency(100));
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeValor(C("52")).RespondeTexto(QStringLiteral("devolvida"));
    EXPECT_FALSE(NovoVendaController()->PodeExcluirRestaurarVenda(venda, true));
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_EQ(CaixaFechado(), fechado);
    EXPECT_EQ(CaixaAberto(hoje), "estornos 52,00, gaveta 48,00, DINHEIRO: R$ -52,00");
    EXPECT_EQ(SituacaoDaVenda(venda), "ESTORNADA resta 0,00 | false|52|true");
    EXPECT_EQ(DividaDoCliente(1), "deve 0,00, parcelas em aberto 0,00");
}

// A NFC-e autorizada que passou do prazo de cancelamento não prende mais a
// venda: o Excluir oferece o estorno no caixa aberto, ligado à venda, e a
// mensagem diz o passo fiscal (a NF-e de devolução referenciando a nota).
// Dentro do prazo, a nota vem antes e nada é estornado.
TEST_F(EstornoVenda, NotaForaDoPrazoEstornaENomeiaANotaDeDevolucao)
{
    const int venda = Venda("52");
    Pagamento(venda, FormasPagamento::Dinheiro, "52");
    const int noPrazo = Venda("10");
    Pagamento(noPrazo, FormasPagamento::Dinheiro, "10");
    Nota(venda, 2, QStringLiteral("DATEADD(-2 DAY TO CURRENT_TIMESTAMP)"));
    Nota(noPrazo, 2, QStringLiteral("CURRENT_TIMESTAMP"));
    const int hoje = FechaEAbreOutro();
    const QStringList fechado = CaixaFechado();

    dialogos.Limpa();
    EXPECT_FALSE(NovoVendaController()->EstornarVenda(noPrazo, C("10"), QStringLiteral("x")));
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos().at(0).contains(QStringLiteral("AUTORIZADA"))) << dialogos.Avisos().at(0).toStdString();

    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeValor(C("52")).RespondeTexto(QStringLiteral("trocou de ideia"));
    EXPECT_FALSE(NovoVendaController()->PodeExcluirRestaurarVenda(venda, true));
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    const QString pergunta = dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto;
    EXPECT_TRUE(pergunta.contains(QStringLiteral("o prazo de cancelamento dela já passou"))) << pergunta.toStdString();
    EXPECT_TRUE(pergunta.contains(QStringLiteral("emita a NF-e de devolução referenciando-a: menu Fiscal, NFe - F8, "
                                                 "Novo; Finalidade \"4 - Devolução / Retorno\"")))
        << pergunta.toStdString();
    ASSERT_EQ(dialogos.Mensagens().size(), 1);
    EXPECT_TRUE(dialogos.Mensagens().at(0).contains(QStringLiteral("NF-e de devolução")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_VENDA, VALOR, ESTORNO_VENDA FROM PAGAMENTOS WHERE ID_ABERTURA_CAIXA = %1")
                         .arg(hoje)),
              QStringList{QStringLiteral("%1|-52|true").arg(venda)});
    EXPECT_EQ(CaixaFechado(), fechado);
    EXPECT_EQ(CaixaAberto(hoje), "estornos 52,00, gaveta 48,00, DINHEIRO: R$ -52,00");
    EXPECT_EQ(SituacaoDaVenda(venda), "ESTORNADA resta 0,00 | false|52|true");
    EXPECT_EQ(SituacaoDaVenda(noPrazo), "PAGA resta 0,00 | true|0|false");
    EXPECT_EQ(DividaDoCliente(1), "deve 0,00, parcelas em aberto 0,00");
}


// A situação do estorno sai das linhas dele a cada leitura: excluída a linha
// do dinheiro de um estorno inteiro (pela tela de pagamentos), a venda volta
// a ESTORNADA EM PARTE, o caixa aberto recebe de volta o que ela tirou e o
// Excluir da lista oferece o resto, que é estornado de novo. A linha excluída
// não volta depois disso (o cliente receberia duas vezes).
TEST_F(EstornoVenda, ExcluirUmaLinhaDoEstornoDevolveOQueElaTirou)
{
    const int venda = Venda("104.91");
    Pagamento(venda, FormasPagamento::CartaoDebito, "60");
    Pagamento(venda, FormasPagamento::Dinheiro, "44.91");
    const int hoje = FechaEAbreOutro();
    const QStringList fechado = CaixaFechado();
    const auto excluir = [&] {
        dialogos.Limpa();
        dialogos.RespondeConfirma(true).RespondeValor(C("44.91")).RespondeValor(C("60"));
        dialogos.RespondeTexto(QStringLiteral("devolveu tudo"));
        EXPECT_FALSE(NovoVendaController()->PodeExcluirRestaurarVenda(venda, true));
    };

    excluir();
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(SituacaoDaVenda(venda), "ESTORNADA resta 0,00 | false|104.91|true");
    EXPECT_EQ(CaixaAberto(hoje),
              QStringLiteral("estornos 104,91, gaveta 55,09, DINHEIRO: R$ -44,91, CARTÃO DE DÉBITO: R$ -60,00"));

    // A linha do dinheiro sai, pela tela de pagamentos.
    const int linhaDinheiro = banco.Inteiro(QStringLiteral("SELECT ID FROM PAGAMENTOS WHERE ID_VENDA = %1 AND "
                                                           "ESTORNO_VENDA = TRUE AND ID_FORMA_PAGAMENTO = %2")
                                                .arg(venda)
                                                .arg(FormasPagamento::Dinheiro));
    dialogos.Limpa();
    ASSERT_TRUE(NovoVendaController()->ExcluirRestaurarPagamento(linhaDinheiro, venda, true, QStringLiteral("ESTORNO"),
                                                                 C("-44.91"), QStringLiteral("lançado errado")));
    EXPECT_EQ(SituacaoDaVenda(venda), "ESTORNADA EM PARTE resta 0,00 | true|60|false");
    EXPECT_EQ(CaixaAberto(hoje), QStringLiteral("estornos 60,00, gaveta 100,00, CARTÃO DE DÉBITO: R$ -60,00"));
    TEstornoDaVenda estorno;
    ASSERT_TRUE(NovoVendaModel()->dadosEstorno(venda, estorno));
    EXPECT_FALSE(estorno.Devolvida);
    EXPECT_EQ(estorno.Resta().ParaTextoBR(), "44,91");

    // O Excluir oferece o resto, no dinheiro, e a venda volta a inteira.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeValor(C("44.91")).RespondeTexto(QStringLiteral("o resto"));
    EXPECT_FALSE(NovoVendaController()->PodeExcluirRestaurarVenda(venda, true));
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto.contains(QStringLiteral("(até R$ 44,91)")))
        << dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto.toStdString();
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{QStringLiteral("Venda Nº %1 estornada: R$ 44,91 devolvidos no caixa aberto.").arg(venda)});
    EXPECT_EQ(SituacaoDaVenda(venda), "ESTORNADA resta 0,00 | false|104.91|true");
    EXPECT_EQ(CaixaAberto(hoje),
              QStringLiteral("estornos 104,91, gaveta 55,09, DINHEIRO: R$ -44,91, CARTÃO DE DÉBITO: R$ -60,00"));

    // A linha excluída não volta: o resto já foi devolvido por outra.
    dialogos.Limpa();
    EXPECT_FALSE(NovoVendaController()->ExcluirRestaurarPagamento(linhaDinheiro, venda, false, QStringLiteral("ESTORNO"),
                                                                  C("-44.91"), QStringLiteral("voltar")));
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos().at(0).contains(QStringLiteral("o cliente receberia duas vezes")))
        << dialogos.Avisos().at(0).toStdString();
    EXPECT_EQ(CaixaAberto(hoje),
              QStringLiteral("estornos 104,91, gaveta 55,09, DINHEIRO: R$ -44,91, CARTÃO DE DÉBITO: R$ -60,00"));
    EXPECT_EQ(CaixaFechado(), fechado);
}

// As conferências que recusam o estorno vêm antes de qualquer pergunta: a
// nota em RASCUNHO da venda antes da pergunta, do valor e da justificativa;
// o valor fora do que cabe antes da justificativa. Nada é gravado.
TEST_F(EstornoVenda, ConferenciasAntesDasPerguntas)
{
    const int comRascunho = Venda("52");
    Pagamento(comRascunho, FormasPagamento::Dinheiro, "52");
    banco.Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, ID_VENDA) VALUES (65, 1, 1, 0, %1)")
                      .arg(comRascunho));
    const int semNota = Venda("52");
    Pagamento(semNota, FormasPagamento::Dinheiro, "52");
    const int hoje = FechaEAbreOutro();
    const QStringList fechado = CaixaFechado();
    const struct {
        const char* caso;
        int venda;
        const char* valor;
        const char* aviso;
        int perguntas; // Confirma e valores respondidos antes do aviso
    } casos[] = {
        {"rascunho", comRascunho, "52", "tem a NF nº 1 em RASCUNHO", 0},
        {"valor acima", semNota, "60", "vai de R$ 0,01 a R$ 52,00", 2},
        {"valor zero", semNota, "0", "vai de R$ 0,01 a R$ 52,00", 2},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        dialogos.Limpa();
        // Só as respostas das perguntas que vêm antes da recusa.
        if (k.perguntas > 0) dialogos.RespondeConfirma(true).RespondeValor(C(k.valor));
        EXPECT_FALSE(NovoVendaController()->PodeExcluirRestaurarVenda(k.venda, true));
        ASSERT_EQ(dialogos.Avisos().size(), 1);
        EXPECT_TRUE(dialogos.Avisos().at(0).contains(QString::fromUtf8(k.aviso))) << dialogos.Avisos().at(0).toStdString();
        EXPECT_EQ(dialogos.Dialogos().size(), k.perguntas + 1);
        EXPECT_EQ(dialogos.Dialogos().last().Tipo, TTipoDialogo::Aviso);
        EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::InputTexto).isEmpty());
    }
    EXPECT_EQ(CaixaAberto(hoje), "estornos 0,00, gaveta 100,00, ");
    EXPECT_EQ(CaixaFechado(), fechado);
}

} // namespace

} // namespace estorno_venda_test
