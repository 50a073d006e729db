// Duas estações num servidor Firebird: uma exclui ou lança um pagamento do
// caixa (numa transação que fica aberta) enquanto a outra fecha esse caixa
// pela tela de fechamento. Em qualquer ordem, o caixa fechado guarda os
// totais das linhas que ficaram nele: ou a mudança é recusada e o fechamento
// conta sem ela, ou o fechamento conta com ela.
#include "pos/controller.venda.h"
#include "data/QuorCodigosVenda.h"
#include "pos/model.abertura_caixa.h"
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
    struct TEsperaLonga {
        TEsperaLonga() { DefineLimiteEsperaTravaMs(120000); }
        ~TEsperaLonga() { DefineLimiteEsperaTravaMs(0); }
    } esperaLonga;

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

} // namespace fechamento_concorrente_test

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
    struct TEsperaLonga {
        TEsperaLonga() { DefineLimiteEsperaTravaMs(120000); }
        ~TEsperaLonga() { DefineLimiteEsperaTravaMs(0); }
    } esperaLonga;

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
