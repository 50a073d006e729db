// Duas estações num servidor Firebird: uma mexe no caixa (exclui ou lança um
// pagamento numa transação que fica aberta, fecha uma venda, lança uma
// despesa, uma sangria, uma conta paga, um ajuste do troco ou o estorno de
// uma venda de caixa fechado) enquanto a outra fecha esse caixa. Em qualquer
// ordem, o caixa fechado guarda os totais das linhas que ficaram nele: ou a
// mudança é recusada sem nada gravado e o fechamento conta sem ela, ou o
// fechamento conta com ela.
#include "pos/controller.venda.h"
#include "pos/dbo.despesa.h"
#include "pos/dbo.sangria.h"
#include "pos/model.conta_pagar.h"
#include "pos/model.despesa.h"
#include "pos/model.sangria.h"
#include "pos/model.venda_item.h"
#include "data/QuorCodigosVenda.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_item.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.pagamento.h"
#include "pos/model.pos_comum.h"
#include "pos/view.caixa_movimento.h"
#include "tests/pos/CaixaTelasTeste.h"
#include "tests/pos/ValorTeste.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>
#include <tuple>

namespace fechamento_concorrente_test {

namespace {

// Roda só como filho do teste abaixo: a outra estação. Abre a transação,
// exclui ou lança o pagamento nela (antes ou depois do fechamento, conforme a
// ordem) e só confirma quando o teste manda; escreve o que aconteceu.
class FechamentoConcorrenteFilho : public TesteComDialogos {};

TEST_F(FechamentoConcorrenteFilho, MudaOPagamentoNumaTransacaoAberta)
{
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como processo filho";
    const bool mudancaAntes = TOutraEstacao::Variavel("ORDEM") == QLatin1String("mudanca");
    const bool exclui = TOutraEstacao::Variavel("ACAO") == QLatin1String("exclui");
    const int caixa = TOutraEstacao::Inteiro("CAIXA");
    const int venda = TOutraEstacao::Inteiro("VENDA");
    const int pagamento = TOutraEstacao::Inteiro("PAGAMENTO");

    QByteArray resultado;
    {
        TQuorDB db;
        try {
            TTransacao transacao(db);
            db.OpenSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            db.Query.Close();
            auto muda = [&] {
                try {
                    if (exclui) return NovoPagamentoModel()->DefinirConexao(&db).ativo(pagamento, false);
                    int novo = 0;
                    return NovoPagamentoModel()->DefinirConexao(&db).grava(venda, caixa, 1, 1, 0, C("25"), Currency(),
                                                                          QStringLiteral("NOVO"), novo);
                } catch (const PosComum::ECaixaNaoAberto&) {
                    // Caixa fechado: o pagamento novo é recusado.
                    return false;
                }
            };
            bool mudou = false;
            if (mudancaAntes) mudou = muda();
            TOutraEstacao::AvisaPai(QStringLiteral("segurando"));
            if (!TOutraEstacao::EsperaPai(QStringLiteral("confirma"))) throw std::runtime_error("o teste não mandou confirmar");
            if (!mudancaAntes) mudou = muda();
            transacao.Confirma();
            resultado = mudou ? "1" : "0";
        } catch (const std::exception& e) {
            resultado = "E " + TextoErro(e).toUtf8();
        }
    }
    TOutraEstacao::AvisaPai(QStringLiteral("resultado"), resultado);
    TOutraEstacao::Desconecta();
}

// Roda só como filho do teste de fechamento da venda: a outra estação fecha
// o carrinho do terminal 3 numa venda (só em parcelas ou em dinheiro). Na
// ordem "venda", segura a transação da venda, já gravada, até o teste mandar
// confirmar; na ordem "fechamento", avisa que vai começar e fecha (o teste
// fecha o caixa nesse meio). Escreve "1" (venda gravada) ou "0|<avisos>".
TEST_F(FechamentoConcorrenteFilho, FechaAVenda)
{
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como processo filho";
    DefineLimiteEsperaTravaMs(120000);
    Config->SetTerminal(3);
    const bool vendaAntes = TOutraEstacao::Variavel("ORDEM") == QLatin1String("venda");
    const bool soParcelas = TOutraEstacao::Variavel("PAGA") == QLatin1String("parcelas");
    const int cliente = TOutraEstacao::Inteiro("CLIENTE");
    QList<TPagamentoFechamento> pagamentos;
    QList<TParcelaFechamento> parcelas;
    if (soParcelas)
        parcelas << TParcelaFechamento{QStringLiteral("1/1"), C("30"), QDate::currentDate().addDays(30)};
    else
        pagamentos << TPagamentoFechamento{1, 0, C("30"), Currency(), QStringLiteral("DINHEIRO")};
    TNaTransacaoDaVenda segura;
    if (vendaAntes)
        segura = [](TQuorDB&, int) {
            TOutraEstacao::AvisaPai(QStringLiteral("segurando"));
            return TOutraEstacao::EsperaPai(QStringLiteral("confirma"));
        };
    else
        TOutraEstacao::AvisaPai(QStringLiteral("pronto"));
    int id = 0;
    const bool fechou = NovoVendaController()->FecharVenda(
        cliente, soParcelas ? TiposVenda::Parcelada : TiposVenda::AVista, pagamentos, parcelas, id, segura);
    QByteArray resultado = "1";
    if (!fechou) {
        QStringList textos = dialogos.Avisos();
        for (const TDialogoRegistrado& d : dialogos.DoTipo(TTipoDialogo::Erro)) textos << QStringLiteral("ERRO ") + d.Texto;
        resultado = "0|" + textos.join(QLatin1Char('|')).toUtf8();
    }
    TOutraEstacao::AvisaPai(QStringLiteral("resultado"), resultado);
    DefineLimiteEsperaTravaMs(0);
    TOutraEstacao::Desconecta();
}

class FechamentoConcorrente : public TesteTelasCaixa, public testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

TEST_P(FechamentoConcorrente, CaixaFechadoGuardaOsTotaisDasLinhasQueFicaram)
{
    const QString ordem = QString::fromLatin1(GetParam().first);
    const QString acao = QString::fromLatin1(GetParam().second);
    const bool mudancaAntes = ordem == QLatin1String("mudanca");
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste rede(*servidor, true);
    // A estação que fecha espera a outra soltar o caixa mesmo numa máquina carregada.
    const TEsperaPelaTrava esperaLonga;

    const int caixa = AbreCaixa(3, C("50"));
    const int venda = Insere(QStringLiteral("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, "
                                            "ID_ABERTURA_CAIXA, DATA, HORA, ATIVO, PAGA) VALUES (1, 1, 1, %1, "
                                            "CURRENT_DATE, CURRENT_TIME, TRUE, TRUE) RETURNING ID")
                                 .arg(caixa));
    const int pagamento =
        Insere(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, ID_USUARIO, "
                              "VALOR, MULTA, JUROS, TROCO, DATA, HORA, ATIVO) VALUES (%1, %2, 1, 1, 100, 0, 0, 0, "
                              "CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
                   .arg(venda)
                   .arg(caixa));

    // A tela de fechamento lê o caixa antes da outra estação mexer nele.
    auto* f = Abre<TCaixaMovimentoView>(TTelaId::CaixaFechamento);
    ASSERT_TRUE(f);
    ASSERT_EQ(Texto("LabelEmCaixa"), "R$ 150,00");

    TOutraEstacao outra(*servidor, rede.Parametros().LocalBanco);
    outra.Variavel(QStringLiteral("ORDEM"), ordem);
    outra.Variavel(QStringLiteral("ACAO"), acao);
    outra.Variavel(QStringLiteral("CAIXA"), caixa);
    outra.Variavel(QStringLiteral("VENDA"), venda);
    outra.Variavel(QStringLiteral("PAGAMENTO"), pagamento);
    ASSERT_TRUE(outra.Inicia(QStringLiteral("FechamentoConcorrenteFilho.MudaOPagamentoNumaTransacaoAberta")));
    // A outra estação está com a transação aberta (com a mudança já feita,
    // na ordem "mudança antes").
    ASSERT_TRUE(outra.Espera(QStringLiteral("segurando"))) << outra.Processo().readAll().toStdString();

    // Fechar pela tela. Na ordem "mudança antes" a outra estação confirma
    // logo depois que o fechamento começa (ou ao fim dele): o fechamento que
    // encontra o caixa preso espera por ela.
    std::atomic<bool> fechando{false};
    std::thread sinal;
    if (mudancaAntes)
        sinal = std::thread([&] {
            while (!fechando.load()) QThread::msleep(5);
            QThread::msleep(300);
            outra.Avisa(QStringLiteral("confirma"));
        });
    dialogos.Limpa();
    dialogos.RespondeOpcao(6);
    fechando = true;
    f->btnFecharClick();
    Processa();
    if (sinal.joinable()) sinal.join();
    outra.Avisa(QStringLiteral("confirma"));
    QByteArray saida;
    EXPECT_TRUE(outra.Termina(saida)) << saida.toStdString();
    const QByteArray resultado = outra.Le(QStringLiteral("resultado"));
    ASSERT_FALSE(resultado.isEmpty()) << saida.toStdString();

    if (mudancaAntes) {
        // A mudança ficou; o primeiro fechamento viu que o caixa mudou e não
        // fechou; confirmado de novo, fecha com ela.
        EXPECT_EQ(resultado, "1") << saida.toStdString();
        const bool aberto = Linhas(QStringLiteral("SELECT ABERTO FROM ABERTURAS_CAIXAS WHERE ID = %1").arg(caixa)) ==
                            QStringList{"true"};
        EXPECT_TRUE(aberto) << "o primeiro fechamento gravou os totais lidos antes da mudança";
        EXPECT_EQ(dialogos.Avisos().size(), 1);
        EXPECT_TRUE(dialogos.Avisos().join(QLatin1Char('\n')).contains(QStringLiteral("mudou enquanto a tela estava aberta")))
            << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
        if (aberto) {
            dialogos.RespondeOpcao(6);
            f->btnFecharClick();
            Processa();
        }
    } else {
        // O caixa fechou antes: a mudança foi recusada.
        EXPECT_EQ(resultado, "0") << saida.toStdString();
        EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(dialogos.Mensagens().last(), "Caixa fechado com sucesso!");

    // O que ficou gravado é o que as linhas do caixa somam.
    const TTotaisCaixa t = TotaisCaixa(caixa);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ABERTO, RECEITAS, DESPESAS, EM_CAIXA FROM ABERTURAS_CAIXAS WHERE ID = %1")
                         .arg(caixa)),
              QStringList{QStringLiteral("false|%1|%2|%3")
                              .arg((t.Receitas - t.Estornos).ParaTexto(), t.Despesas.ParaTexto(),
                                   t.EmCaixa().ParaTexto())});
    const char* esperado = !mudancaAntes ? "150" : acao == QLatin1String("exclui") ? "50" : "175";
    EXPECT_EQ(t.EmCaixa().ParaTexto(), QString::fromLatin1(esperado));
}

INSTANTIATE_TEST_SUITE_P(Ordens, FechamentoConcorrente,
                         testing::Values(std::pair{"mudanca", "exclui"}, std::pair{"mudanca", "lanca"},
                                         std::pair{"fechamento", "exclui"}, std::pair{"fechamento", "lanca"}));

} // namespace

namespace fechamento_concorrente_test {

namespace {

// Duas estações: uma fecha uma venda (só em parcelas, ou em dinheiro) no
// caixa que a outra fecha ao mesmo tempo. A venda e o fechamento passam pela
// mesma trava do caixa: ou a venda entra inteira antes e o fechamento espera
// por ela (e a soma), ou o fechamento vem antes e a venda é recusada com nada
// gravado e o carrinho como estava. Nunca uma venda num caixa já fechado.
class FechamentoComVenda : public TesteTelasCaixa,
                           public testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

TEST_P(FechamentoComVenda, VendaNuncaEntraNoCaixaFechado)
{
    const bool vendaAntes = QString::fromLatin1(GetParam().first) == QLatin1String("venda");
    const QString paga = QString::fromLatin1(GetParam().second);
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste rede(*servidor, true);
    const TEsperaPelaTrava esperaLonga;

    const int caixa = AbreCaixa(3, C("50"));
    const int produto = Produto(QStringLiteral("P1"), C("30"));
    const int cliente = Insere(QStringLiteral("INSERT INTO CLIENTES (RAZAO, FANTASIA, ATIVO, LIMITE) VALUES "
                                              "('CLIENTE', 'CLIENTE', TRUE, 0) RETURNING ID"));
    Insere(NoDiaDoEstado(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, "
                                        "VALOR, QTD, DESCONTO, DATA, HORA) VALUES (3, 1, 1, %1, 'ITEM', 30, 1, 0, "
                                        "CURRENT_DATE, CURRENT_TIME) RETURNING ID")
                             .arg(produto)));

    TOutraEstacao outra(*servidor, rede.Parametros().LocalBanco);
    outra.Variavel(QStringLiteral("ORDEM"), QString::fromLatin1(GetParam().first));
    outra.Variavel(QStringLiteral("PAGA"), paga);
    outra.Variavel(QStringLiteral("CLIENTE"), cliente);

    const auto fecha = [&] {
        const TTotaisCaixa t = TotaisCaixa(caixa);
        return NovoAberturaCaixaModel()->Fechar(caixa, t.Receitas - t.Estornos, t.Despesas, t.EmCaixa());
    };
    if (vendaAntes) {
        ASSERT_TRUE(outra.Inicia(QStringLiteral("FechamentoConcorrenteFilho.FechaAVenda")));
        ASSERT_TRUE(outra.Espera(QStringLiteral("segurando"))) << outra.Processo().readAll().toStdString();
        // A venda está gravada e a transação dela aberta: o fechamento espera
        // por ela (a estação da venda confirma 300 ms depois).
        const TTotaisCaixa lidos = TotaisCaixa(caixa);
        std::thread sinal([&] {
            QThread::msleep(300);
            outra.Avisa(QStringLiteral("confirma"));
        });
        QElapsedTimer relogio;
        relogio.start();
        dialogos.Limpa();
        const bool fechou =
            NovoAberturaCaixaModel()->Fechar(caixa, lidos.Receitas - lidos.Estornos, lidos.Despesas, lidos.EmCaixa());
        const qint64 esperou = relogio.elapsed();
        sinal.join();
        EXPECT_GE(esperou, 250) << "o fechamento não esperou a venda que estava sendo gravada no caixa";
        if (!fechou) {
            // O dinheiro da venda entrou no meio: o caixa não fecha com os
            // totais lidos antes; fecha de novo com os de agora.
            EXPECT_EQ(paga, QStringLiteral("dinheiro"));
            ASSERT_TRUE(fecha());
        }
    } else {
        // O carrinho fica preso por um instante nesta estação: a venda da outra
        // começa (com o caixa ainda aberto), esbarra nele e tenta de novo;
        // nesse meio o caixa fecha.
        TQuorDB trava;
        TTransacao transacaoTrava(trava);
        trava.Query.SetSQL(QStringLiteral("UPDATE CAIXA_ITENS SET QTD = QTD WHERE PDV = 3"));
        trava.Query.ExecSQL();
        ASSERT_TRUE(outra.Inicia(QStringLiteral("FechamentoConcorrenteFilho.FechaAVenda")));
        ASSERT_TRUE(outra.Espera(QStringLiteral("pronto"))) << outra.Processo().readAll().toStdString();
        QThread::msleep(1500);
        dialogos.Limpa();
        ASSERT_TRUE(fecha());
        transacaoTrava.Desfaz();
    }
    QByteArray saida;
    EXPECT_TRUE(outra.Termina(saida)) << saida.toStdString();
    const QByteArray resultado = outra.Le(QStringLiteral("resultado"));
    ASSERT_FALSE(resultado.isEmpty()) << saida.toStdString();

    const int vendas = int(rede.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS")));
    if (vendaAntes) {
        EXPECT_EQ(resultado, "1") << saida.toStdString();
        EXPECT_EQ(vendas, 1);
    } else {
        // Recusada: nada gravado, o carrinho como estava, e o operador lê o
        // motivo (o caixa fechado), não o texto interno de um modelo.
        EXPECT_TRUE(resultado.startsWith("0|")) << resultado.toStdString();
        EXPECT_TRUE(QString::fromUtf8(resultado).contains(QStringLiteral("caixa nº %1 (PDV 3), FECHADO").arg(caixa)))
            << resultado.toStdString();
        EXPECT_FALSE(resultado.contains("Linha:")) << resultado.toStdString();
        EXPECT_EQ(vendas, 0);
        EXPECT_EQ(rede.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PARCELAS")), 0);
        EXPECT_EQ(rede.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS")), 0);
        EXPECT_EQ(rede.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS WHERE PDV = 3")), 1);
    }
    // O fechamento gravado é o que as linhas do caixa somam.
    const TTotaisCaixa t = TotaisCaixa(caixa);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ABERTO, RECEITAS, EM_CAIXA FROM ABERTURAS_CAIXAS WHERE ID = %1").arg(caixa)),
              QStringList{QStringLiteral("false|%1|%2").arg((t.Receitas - t.Estornos).ParaTexto(),
                                                            t.EmCaixa().ParaTexto())});
}

INSTANTIATE_TEST_SUITE_P(Ordens, FechamentoComVenda,
                         testing::Values(std::pair{"venda", "parcelas"}, std::pair{"venda", "dinheiro"},
                                         std::pair{"fechamento", "parcelas"}, std::pair{"fechamento", "dinheiro"}));

} // namespace

} // namespace fechamento_concorrente_test

namespace fechamento_concorrente_test {

namespace {

// Os caminhos que lançam num caixa aberto, fora a venda (acima): cada um pela
// mesma chamada que a tela faz. O caixa é o aberto do terminal 3 (o troco o
// recebe direto); a venda a estornar é de um caixa já fechado; a consignada
// do caixa do terminal 3 é recebida no caixa do terminal 4, ou ganha parcelas
// (a linha de 0,00 dela sai do caixa que está sendo fechado); o item da venda
// do caixa recebe um desconto.
struct TLancamentoNoCaixa {
    int Caixa = 0;
    int Venda = 0;
    int Grupo = 0;
    int Conta = 0;
    int Consignada = 0;
    int Item = 0;
};

struct TCaminhoDoCaixa {
    const char* Nome;
    int Terminal;
    // A gravação muda os totais do caixa que está sendo fechado (o
    // fechamento com os totais lidos antes dela é recusado).
    bool MudaOsTotais;
    // A gravação entra mesmo com este caixa já fechado: noutro caixa (aberto)
    // ou fora dos caixas.
    bool NoutroCaixa;
    // Onde a gravação escreve: o gatilho do teste a segura ali, no meio da
    // transação dela, até o teste mandar seguir.
    const char* Tabela;
    const char* Evento;
    const char* Condicao;
    bool (*Grava)(const TLancamentoNoCaixa& l);
    // Aceita, a gravação deixa estas linhas inteiras (%1: a consignada).
    const char* Inteira = nullptr;
    int64_t LinhasInteira = 0;
};

const TCaminhoDoCaixa CaminhosDoCaixa[] = {
    {"despesa", 3, true, false, "DESPESAS", "INSERT", "TRUE",
     [](const TLancamentoNoCaixa& l) {
         auto d = NovoDespesa();
         d->GetGrupo()->SetID(l.Grupo);
         d->SetDESCR(QStringLiteral("LUZ"));
         d->SetVALOR(C("20"));
         int id = 0;
         return NovoDespesaModel()->DefinirModo(1).DefinirDespesa(d).salvar(id);
     }},
    {"sangria", 3, true, false, "SANGRIAS", "INSERT", "TRUE",
     [](const TLancamentoNoCaixa&) {
         auto s = NovoSangria();
         s->SetDESCR(QStringLiteral("COFRE"));
         s->SetVALOR(C("10"));
         int id = 0;
         return NovoSangriaModel()->DefinirModo(1).DefinirSangria(s).salvar(id);
     }},
    {"conta_paga", 3, true, false, "DESPESAS", "INSERT", "TRUE",
     [](const TLancamentoNoCaixa& l) {
         int despesa = 0;
         return NovoContaPagarModel()->pagar(l.Conta, despesa);
     }},
    {"troco", 3, true, false, "ABERTURAS_CAIXAS", "UPDATE", "NEW.TROCO IS DISTINCT FROM OLD.TROCO",
     [](const TLancamentoNoCaixa& l) {
         return NovoAberturaCaixaModel()->AjustarTroco(l.Caixa, C("10"), QStringLiteral("REFORCO"));
     }},
    {"estorno", 3, true, false, "PAGAMENTOS", "INSERT", "TRUE",
     [](const TLancamentoNoCaixa& l) {
         return NovoVendaController()->EstornarVenda(l.Venda, C("52"), QStringLiteral("DEVOLVIDO"));
     }},
    {"desconto_no_item", 3, false, false, "VENDA_ITENS", "UPDATE", "TRUE",
     [](const TLancamentoNoCaixa& l) { return NovoVendaItemModel()->desconto(l.Item, C("5")); }},
    {"consignada_recebida", 4, false, true, "PAGAMENTOS", "INSERT", "TRUE",
     [](const TLancamentoNoCaixa& l) {
         return NovoVendaController()->AdicionarPagamento(l.Consignada, FormasPagamento::Dinheiro, 0, C("30"),
                                                          Currency(), QStringLiteral("DINHEIRO"));
     }},
    // As parcelas da consignada não contam em caixa; a linha de 0,00 dela
    // sai do caixa só enquanto ele está aberto (fechado, ela fica lá).
    {"parcelas_da_consignada", 4, false, true, "PARCELAS", "INSERT", "TRUE",
     [](const TLancamentoNoCaixa& l) {
         return NovoVendaController()->CriarParcelas(l.Consignada, 3, QDate(2027, 1, 31));
     },
     "SELECT COUNT(*) FROM PARCELAS WHERE ID_VENDA = %1 AND ATIVO = TRUE", 3},
};

void PrintTo(const TCaminhoDoCaixa& c, std::ostream* os)
{
    *os << c.Nome;
}

const TCaminhoDoCaixa* CaminhoDoCaixa(const QString& nome)
{
    for (const TCaminhoDoCaixa& c : CaminhosDoCaixa)
        if (nome == QLatin1String(c.Nome)) return &c;
    return nullptr;
}

// Roda só como filho do teste abaixo: a outra estação lança no caixa pelo
// caminho dado. Escreve "1" (gravou), "0|<avisos>" ou "E <erro>".
TEST_F(FechamentoConcorrenteFilho, LancaNoCaixa)
{
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como processo filho";
    DefineLimiteEsperaTravaMs(120000);
    const TCaminhoDoCaixa* caminho = CaminhoDoCaixa(TOutraEstacao::Variavel("CAMINHO"));
    Config->SetTerminal(caminho ? caminho->Terminal : 3);
    TLancamentoNoCaixa l;
    l.Caixa = TOutraEstacao::Inteiro("CAIXA");
    l.Venda = TOutraEstacao::Inteiro("VENDA");
    l.Grupo = TOutraEstacao::Inteiro("GRUPO");
    l.Conta = TOutraEstacao::Inteiro("CONTA");
    l.Consignada = TOutraEstacao::Inteiro("CONSIGNADA");
    l.Item = TOutraEstacao::Inteiro("ITEM");
    if (TOutraEstacao::Variavel("ESPERA") == QLatin1String("1")) {
        // O caixa já está sendo fechado na outra estação: lança quando o
        // teste manda.
        TOutraEstacao::AvisaPai(QStringLiteral("esperando"));
        TOutraEstacao::EsperaPai(QStringLiteral("vai"));
        TOutraEstacao::AvisaPai(QStringLiteral("pronto"), "1");
    }
    QByteArray resultado;
    try {
        if (!caminho) throw std::runtime_error("caminho desconhecido");
        if (caminho->Grava(l)) {
            resultado = "1";
        } else {
            QStringList textos = dialogos.Avisos();
            for (const TDialogoRegistrado& d : dialogos.DoTipo(TTipoDialogo::Erro))
                textos << QStringLiteral("ERRO ") + d.Texto;
            resultado = "0|" + textos.join(QLatin1Char('|')).toUtf8();
        }
    } catch (const std::exception& e) {
        resultado = "E " + TextoErro(e).toUtf8();
    }
    TOutraEstacao::AvisaPai(QStringLiteral("resultado"), resultado);
    DefineLimiteEsperaTravaMs(0);
    TOutraEstacao::Desconecta();
}

// Duas estações: uma lança no caixa (despesa, sangria, conta paga, ajuste do
// troco, estorno de venda de caixa fechado, desconto num item, consignada
// recebida noutro caixa ou parcelada) e a outra fecha esse caixa, com uma das
// duas parada no meio da transação dela. A gravação e o fechamento passam pela
// mesma trava: a gravação em curso entra antes e o fechamento a espera e a
// soma; a que começa com o fechamento em curso é recusada sem nada gravado (a
// que não conta no caixa fechado espera o fechamento e entra inteira, sem
// mudar nada dele). Nunca
// uma linha num caixa já fechado, nunca um fechamento diferente das linhas
// dele.
class LancamentoComFechamento : public TesteTelasCaixa,
                                public testing::WithParamInterface<std::tuple<TCaminhoDoCaixa, bool>> {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }

    int VendaEmDinheiro(int caixa, const char* valor)
    {
        const int venda = Insere(NoDiaDoEstado(QStringLiteral(
                                     "INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, "
                                     "DATA, HORA, ATIVO, PAGA) VALUES (1, 1, 1, %1, CURRENT_DATE, CURRENT_TIME, TRUE, "
                                     "TRUE) RETURNING ID"))
                                     .arg(caixa));
        Insere(NoDiaDoEstado(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, "
                                            "ID_USUARIO, VALOR, MULTA, JUROS, TROCO, DATA, HORA, ATIVO) VALUES (%1, %2, "
                                            "1, 1, %3, 0, 0, 0, CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID"))
                   .arg(venda)
                   .arg(caixa)
                   .arg(QLatin1String(valor)));
        return venda;
    }
    bool Fecha(int caixa)
    {
        const TTotaisCaixa t = TotaisCaixa(caixa);
        return NovoAberturaCaixaModel()->Fechar(caixa, t.Receitas - t.Estornos, t.Despesas, t.EmCaixa());
    }
    // O fechamento gravado e o que as linhas do caixa somam.
    QStringList Gravado(int caixa)
    {
        return Linhas(QStringLiteral("SELECT ABERTO, RECEITAS, DESPESAS, EM_CAIXA FROM ABERTURAS_CAIXAS WHERE ID = %1")
                          .arg(caixa));
    }
    // As linhas que contam no caixa, como estão.
    QStringList LinhasDoCaixa(int caixa)
    {
        return Linhas(QStringLiteral("SELECT ID, ID_FORMA_PAGAMENTO, VALOR, ATIVO FROM PAGAMENTOS WHERE "
                                     "ID_ABERTURA_CAIXA = %1 ORDER BY ID")
                          .arg(caixa)) +
               Linhas(QStringLiteral("SELECT ID, VALOR, ATIVO FROM DESPESAS WHERE ID_ABERTURA_CAIXA = %1 ORDER BY ID")
                          .arg(caixa)) +
               Linhas(QStringLiteral("SELECT ID, VALOR, ATIVO FROM SANGRIAS WHERE ID_ABERTURA_CAIXA = %1 ORDER BY ID")
                          .arg(caixa)) +
               Linhas(QStringLiteral("SELECT ID, ATIVO FROM VENDAS WHERE ID_ABERTURA_CAIXA = %1 ORDER BY ID").arg(caixa)) +
               Linhas(QStringLiteral("SELECT I.ID, I.VALOR, I.QTD, I.DESCONTO FROM VENDA_ITENS I JOIN VENDAS V ON "
                                     "V.ID = I.ID_VENDA WHERE V.ID_ABERTURA_CAIXA = %1 ORDER BY I.ID")
                          .arg(caixa)) +
               Linhas(QStringLiteral("SELECT ID, ABERTO, TROCO, RECEITAS, DESPESAS, EM_CAIXA FROM ABERTURAS_CAIXAS "
                                     "WHERE ID = %1")
                          .arg(caixa));
    }
    QStringList Somado(int caixa)
    {
        const TTotaisCaixa t = TotaisCaixa(caixa);
        return {QStringLiteral("false|%1|%2|%3")
                    .arg((t.Receitas - t.Estornos).ParaTexto(), t.Despesas.ParaTexto(), t.EmCaixa().ParaTexto())};
    }
    // As linhas que um lançamento escreve, fora a do próprio caixa.
    QStringList Lancamentos()
    {
        return Linhas(QStringLiteral("SELECT ID, ID_ABERTURA_CAIXA, VALOR, ATIVO FROM PAGAMENTOS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ID_ABERTURA_CAIXA, VALOR, ATIVO FROM DESPESAS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ID_ABERTURA_CAIXA, VALOR, ATIVO FROM SANGRIAS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, VALOR FROM CONTAS_PAGAR ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, ESTORNADO, PAGA FROM VENDAS ORDER BY ID")) +
               Linhas(QStringLiteral("SELECT ID, TROCO FROM ABERTURAS_CAIXAS ORDER BY ID"));
    }
};

TEST_P(LancamentoComFechamento, EntraAntesDoFechamentoOuNaoEntra)
{
    const TCaminhoDoCaixa& caminho = std::get<0>(GetParam());
    // Quem fica parado no meio da transação: o fechamento (a gravação começa
    // depois dele, com o caixa ainda aberto no que ela leu) ou a gravação.
    const bool fechamentoEmCurso = std::get<1>(GetParam());
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste rede(*servidor, true);
    const TEsperaPelaTrava esperaLonga;

    // O caixa de ontem, fechado, com a venda que pode ser estornada; o de
    // agora, aberto no terminal 3, com uma venda.
    const int anterior = AbreCaixa(3, C("50"));
    const int venda = VendaEmDinheiro(anterior, "52");
    ASSERT_TRUE(Fecha(anterior));
    const int caixa = AbreCaixa(3, C("50"));
    const int item = Insere(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, "
                                           "QTD, DESCONTO) VALUES (%1, %2, 1, 'ITEM', 100, 1, 0) RETURNING ID")
                                .arg(VendaEmDinheiro(caixa, "100"))
                                .arg(Produto(QStringLiteral("P1"), C("100"))));
    AbreCaixa(4, C("0"));
    const int consignada = Insere(NoDiaDoEstado(QStringLiteral(
                                      "INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, "
                                      "DATA, HORA, ATIVO, PAGA) VALUES (1, 1, %1, %2, CURRENT_DATE, CURRENT_TIME, TRUE, "
                                      "FALSE) RETURNING ID"))
                                      .arg(TiposVenda::Consignada)
                                      .arg(caixa));
    Insere(NoDiaDoEstado(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, "
                                        "ID_USUARIO, VALOR, MULTA, JUROS, TROCO, DESCR, DATA, HORA, ATIVO) VALUES (%1, "
                                        "%2, %3, 1, 0, 0, 0, 0, 'CONSIGNADA', CURRENT_DATE, CURRENT_TIME, TRUE) "
                                        "RETURNING ID"))
               .arg(consignada)
               .arg(caixa)
               .arg(FormasPagamento::SemPagamento));
    rede.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, "
                                "DESCONTO) SELECT %1, I.ID_PRODUTO, 1, 'ITEM', 30, 1, 0 FROM VENDA_ITENS I WHERE I.ID = %2")
                     .arg(consignada)
                     .arg(item));
    const int grupo = Insere(QStringLiteral("INSERT INTO DESPESA_GRUPOS (DESCR) VALUES ('DIVERSOS') RETURNING ID"));
    const int conta = Insere(NoDiaDoEstado(QStringLiteral("INSERT INTO CONTAS_PAGAR (DESCR, VALOR, VENCIMENTO, OPERACAO) "
                                                          "VALUES ('ALUGUEL', 40, CURRENT_DATE, CURRENT_DATE) RETURNING ID")));
    const QStringList doAnterior = Gravado(anterior);
    const QStringList antes = Lancamentos();

    // A gravação da outra estação (ou o fechamento), ao chegar à tabela, conta
    // no TESTE_CHEGOU e fica parada (a transação dela aberta) até o
    // TESTE_SEGUE (as sequências não dependem de transação: os dois lados as
    // veem na hora).
    rede.Executa(QStringLiteral("CREATE SEQUENCE TESTE_CHEGOU"));
    rede.Executa(QStringLiteral("CREATE SEQUENCE TESTE_SEGUE"));
    rede.Executa(QStringLiteral("CREATE TRIGGER TESTE_SEGURA FOR %1 BEFORE %2 POSITION 100 AS\n"
                                "DECLARE VARIABLE LIMITE TIMESTAMP;\n"
                                "BEGIN\n"
                                "  IF (%3) THEN\n"
                                "  BEGIN\n"
                                "    LIMITE = DATEADD(60 SECOND TO CAST('NOW' AS TIMESTAMP));\n"
                                "    IF (GEN_ID(TESTE_CHEGOU, 1) > 0) THEN\n"
                                "      WHILE (GEN_ID(TESTE_SEGUE, 0) = 0 AND CAST('NOW' AS TIMESTAMP) < LIMITE) DO\n"
                                "        LIMITE = LIMITE;\n"
                                "  END\n"
                                "END")
                     .arg(fechamentoEmCurso ? QStringLiteral("ABERTURAS_CAIXAS") : QLatin1String(caminho.Tabela),
                          fechamentoEmCurso ? QStringLiteral("UPDATE") : QLatin1String(caminho.Evento),
                          fechamentoEmCurso ? QStringLiteral("OLD.ABERTO = TRUE AND NEW.ABERTO = FALSE")
                                            : QLatin1String(caminho.Condicao)));

    // A tela de fechamento leu os totais antes.
    const TTotaisCaixa lidos = TotaisCaixa(caixa);

    TOutraEstacao outra(*servidor, rede.Parametros().LocalBanco);
    outra.Variavel(QStringLiteral("CAMINHO"), QString::fromLatin1(caminho.Nome));
    outra.Variavel(QStringLiteral("CAIXA"), caixa);
    outra.Variavel(QStringLiteral("VENDA"), venda);
    outra.Variavel(QStringLiteral("GRUPO"), grupo);
    outra.Variavel(QStringLiteral("CONTA"), conta);
    outra.Variavel(QStringLiteral("CONSIGNADA"), consignada);
    outra.Variavel(QStringLiteral("ITEM"), item);
    outra.Variavel(QStringLiteral("ESPERA"), fechamentoEmCurso ? 1 : 0);
    ASSERT_TRUE(outra.Inicia(QStringLiteral("FechamentoConcorrenteFilho.LancaNoCaixa")));
    const auto contador = [&](const char* nome) {
        return rede.Inteiro(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(nome)));
    };
    const auto chegou = [&] {
        QElapsedTimer limite;
        limite.start();
        while (contador("TESTE_CHEGOU") == 0 && limite.elapsed() < 120000) QThread::msleep(10);
        return contador("TESTE_CHEGOU") > 0;
    };
    std::thread segue;
    if (fechamentoEmCurso) {
        ASSERT_TRUE(outra.Espera(QStringLiteral("esperando"))) << outra.Processo().readAll().toStdString();
        // O fechamento trava o caixa, soma e fica parado na gravação dele; a
        // outra estação começa a lançar e, 1 s depois, o fechamento segue.
        segue = std::thread([&] {
            if (chegou()) {
                outra.Avisa(QStringLiteral("vai"));
                QElapsedTimer limite;
                limite.start();
                while (outra.Le(QStringLiteral("pronto")) != "1" && limite.elapsed() < 120000) QThread::msleep(10);
                QThread::msleep(1000);
            }
            rede.Inteiro(QStringLiteral("SELECT GEN_ID(TESTE_SEGUE, 1) FROM RDB$DATABASE"));
        });
    } else {
        ASSERT_TRUE(chegou()) << outra.Processo().readAll().toStdString()
                              << outra.Le(QStringLiteral("resultado")).toStdString();
        // Com a gravação parada no meio, o caixa é fechado com os totais
        // lidos; a gravação segue 500 ms depois.
        segue = std::thread([&] {
            QThread::msleep(500);
            rede.Inteiro(QStringLiteral("SELECT GEN_ID(TESTE_SEGUE, 1) FROM RDB$DATABASE"));
        });
    }
    dialogos.Limpa();
    QElapsedTimer relogio;
    relogio.start();
    const bool fechou =
        NovoAberturaCaixaModel()->Fechar(caixa, lidos.Receitas - lidos.Estornos, lidos.Despesas, lidos.EmCaixa());
    const qint64 esperou = relogio.elapsed();
    // O caixa como o fechamento o deixou.
    const QStringList noFechamento = fechou ? LinhasDoCaixa(caixa) : QStringList();
    segue.join();
    QByteArray saida;
    EXPECT_TRUE(outra.Termina(saida)) << saida.toStdString();
    const QByteArray resultado = outra.Le(QStringLiteral("resultado"));
    ASSERT_FALSE(resultado.isEmpty()) << saida.toStdString();
    // O caixa mudou depois da leitura da tela: fecha de novo com os totais de agora.
    if (fechou) {
        // Nada do caixa muda depois do fechamento (nem a linha de 0,00).
        EXPECT_EQ(LinhasDoCaixa(caixa), noFechamento) << resultado.toStdString();
    } else {
        ASSERT_TRUE(Fecha(caixa)) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    }

    // O fechamento gravado é o que as linhas do caixa somam, e o caixa fechado
    // antes não mudou.
    EXPECT_EQ(Gravado(caixa), Somado(caixa)) << resultado.toStdString();
    EXPECT_EQ(Gravado(anterior), doAnterior);
    EXPECT_EQ(Somado(anterior), doAnterior);
    if (resultado == "1" && caminho.Inteira) {
        EXPECT_EQ(rede.Inteiro(QString::fromLatin1(caminho.Inteira).arg(consignada)), caminho.LinhasInteira);
    }
    if (resultado != "1") {
        // Recusada: nada gravado, e o operador lê o motivo, não o texto
        // interno de um modelo nem o do banco.
        EXPECT_TRUE(resultado.startsWith("0|")) << resultado.toStdString();
        EXPECT_FALSE(resultado.contains("Linha:")) << resultado.toStdString();
        EXPECT_EQ(Lancamentos(), antes);
    }
    if (fechamentoEmCurso) {
        // O fechamento veio antes, com os totais lidos; a gravação é recusada
        // (ou entra só no outro caixa, aberto).
        if (caminho.NoutroCaixa)
            EXPECT_EQ(resultado.toStdString(), "1") << saida.toStdString();
        else
            EXPECT_TRUE(resultado.startsWith("0|")) << saida.toStdString();
        EXPECT_TRUE(fechou);
    } else {
        // A gravação já tinha o caixa travado: ela entra, e o fechamento
        // espera por ela e recusa os totais lidos antes dela.
        EXPECT_EQ(resultado.toStdString(), "1") << saida.toStdString();
        EXPECT_GE(esperou, 400) << "o fechamento não esperou a gravação que estava em curso no caixa";
        EXPECT_EQ(fechou, !caminho.MudaOsTotais);
    }
}

INSTANTIATE_TEST_SUITE_P(Caminhos, LancamentoComFechamento,
                         testing::Combine(testing::ValuesIn(CaminhosDoCaixa), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<TCaminhoDoCaixa, bool>>& i) {
                             return std::string(std::get<0>(i.param).Nome) +
                                    (std::get<1>(i.param) ? "_fechamento_em_curso" : "_gravacao_em_curso");
                         });

} // namespace

} // namespace fechamento_concorrente_test

namespace {

// Roda só como filho do teste do item lido com o estoque preso: a outra
// estação move o estoque do produto numa transação que segura até o teste
// mandar confirmar.
TEST_F(FechamentoConcorrenteFilho, SeguraOEstoqueDoProduto)
{
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como processo filho";
    QByteArray resultado;
    {
        TQuorDB db;
        try {
            TTransacao transacao(db);
            db.ExecuteSQL(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = ESTOQUE + 5 WHERE ID = %1")
                              .arg(TOutraEstacao::Inteiro("PRODUTO")),
                          false);
            TOutraEstacao::AvisaPai(QStringLiteral("segurando"));
            if (!TOutraEstacao::EsperaPai(QStringLiteral("confirma"))) throw std::runtime_error("o teste não mandou confirmar");
            transacao.Confirma();
            resultado = "1";
        } catch (const std::exception& e) {
            resultado = "E " + TextoErro(e).toUtf8();
        }
    }
    TOutraEstacao::AvisaPai(QStringLiteral("resultado"), resultado);
    TOutraEstacao::Desconecta();
}

class ItemComEstoquePreso : public TesteTelasCaixa {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// Um item lido no caixa enquanto outra estação move o estoque do mesmo
// produto: o comando da linha espera a outra confirmar e é repetido inteiro
// (a linha e o estoque dela), sem linha repetida no carrinho e sem perder o
// movimento da outra.
TEST_F(ItemComEstoquePreso, LinhaEsperaAOutraEstacaoEEntraUmaVez)
{
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste rede(*servidor, true);
    const TEsperaPelaTrava esperaLonga;
    AbreCaixa(3, C("50"));
    const int produto = Produto(QStringLiteral("P1"), C("2.5"));

    TOutraEstacao outra(*servidor, rede.Parametros().LocalBanco);
    outra.Variavel(QStringLiteral("PRODUTO"), produto);
    ASSERT_TRUE(outra.Inicia(QStringLiteral("FechamentoConcorrenteFilho.SeguraOEstoqueDoProduto")));
    ASSERT_TRUE(outra.Espera(QStringLiteral("segurando"))) << outra.Processo().readAll().toStdString();

    // A outra estação confirma quando esta já está no comando da linha.
    std::thread confirma([&] {
        QThread::msleep(300);
        outra.Avisa(QStringLiteral("confirma"));
    });
    auto item = NovoCaixaItem();
    item->GetProduto()->SetID(produto);
    item->GetVendedor()->SetID(1);
    item->SetDESCR(QStringLiteral("ITEM"));
    item->SetVALOR(C("2.5"));
    item->SetQTD(C("2"));
    int id = 0;
    bool salvou = false;
    QString erro;
    try {
        salvou = NovoCaixaItemModel()->DefinirModo(1).DefinirItem(item).salvar(id);
    } catch (const std::exception& e) {
        erro = TextoErro(e);
    }
    confirma.join();
    QByteArray saida;
    EXPECT_TRUE(outra.Termina(saida)) << saida.toStdString();
    EXPECT_EQ(outra.Le(QStringLiteral("resultado")), QByteArray("1")) << saida.toStdString();
    ASSERT_TRUE(salvou) << erro.toStdString() << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, ID_PRODUTO, QTD FROM CAIXA_ITENS")),
              QStringList{QStringLiteral("%1|%2|2").arg(id).arg(produto)});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)),
              QStringList{QStringLiteral("103")});
}

} // namespace

} // namespace fechamento_concorrente_test
