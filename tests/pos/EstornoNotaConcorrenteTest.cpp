// Duas estações num servidor Firebird: uma estorna a venda de um caixa
// fechado enquanto a outra gera a NFC-e dessa venda ("Gerar NFC 65"), com uma
// das duas parada no meio da transação dela. As duas passam pela linha da
// venda: a que chega depois espera a outra e lê o que ela deixou. Nunca as
// duas: ou a venda fica estornada sem nota nova, ou fica com a nota e sem
// estorno.
#include "data/QuorCodigosVenda.h"
#include "issuing/nfe/model.nf_venda.h"
#include "pos/controller.venda.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.pagamento.h"
#include "pos/model.venda.h"
#include "tests/pos/PosTeste.h"
#include "tests/pos/ValorTeste.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <QElapsedTimer>
#include <QThread>

#include <thread>

namespace estorno_nota_concorrente_test {

namespace {

// Roda só como filho do teste abaixo: a outra estação estorna a venda
// ("estorno") ou gera a NFC-e dela ("nota"). Escreve "1", "0|<avisos>" ou
// "E <erro>".
class EstornoNotaConcorrenteFilho : public TesteComDialogos {};

TEST_F(EstornoNotaConcorrenteFilho, Faz)
{
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como processo filho";
    DefineLimiteEsperaTravaMs(120000);
    Config->SetTerminal(3);
    Config->LembraNFNumero(65, 1);
    const int venda = TOutraEstacao::Inteiro("VENDA");
    QByteArray resultado;
    try {
        bool feito = false;
        if (TOutraEstacao::Variavel("ACAO") == QLatin1String("estorno")) {
            feito = NovoVendaController()->EstornarVenda(venda, C("52"), QStringLiteral("DEVOLVIDO"));
        } else {
            int idNF = 0;
            feito = NovoNFVendaModel()->gera(venda, 65, idNF, QString());
        }
        resultado = feito ? "1" : "0|" + dialogos.Mensagens().join(QLatin1Char('|')).toUtf8();
    } catch (const std::exception& e) {
        resultado = "E " + TextoErro(e).toUtf8();
    }
    TOutraEstacao::AvisaPai(QStringLiteral("resultado"), resultado);
    DefineLimiteEsperaTravaMs(0);
    TOutraEstacao::Desconecta();
}

class EstornoNotaConcorrente : public TestePos, public testing::WithParamInterface<const char*> {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

TEST_P(EstornoNotaConcorrente, EstornoENotaDaMesmaVendaNuncaPassamAsDuas)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    // Quem fica parado no meio da transação (a outra estação): o estorno ou a nota.
    const bool estornoParado = QLatin1String(GetParam()) == QLatin1String("estorno");
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste rede(*servidor, true);
    const TEsperaPelaTrava esperaLonga;
    IniciaConfig();
    Config->SetTerminal(3);
    Config->SetUsuarioID(1);
    Config->LembraNFNumero(65, 1);

    // A venda de 52,00 em dinheiro do caixa de ontem, fechado; o de hoje aberto.
    rede.Executa(QStringLiteral(
        "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, PIS_CST, COFINS_CST, IPI_CST, "
        "IBSCBS_CST, IS_CST, COMB_CPRODANP) VALUES (900, 'VENDA', '5102', 0, 102, 0, 49, 49, 99, -1, -1, '')"));
    rede.Executa(QStringLiteral(
        "INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, UCOM, QTRIB, VENDA, ATIVO) "
        "VALUES (500, 1, 1, 900, 'P1', 'PIZZA', '21069090', 'UN', 1, 52, TRUE)"));
    const int ontem = AbreCaixa(3);
    int venda = 0;
    ASSERT_TRUE(NovoVendaModel()->grava(1, 1, TiposVenda::AVista, ontem, venda));
    rede.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, "
                                "DESCONTO) VALUES (%1, 500, 1, 'PIZZA', 52, 1, 0)")
                     .arg(venda));
    int pagamento = 0;
    NovoPagamentoModel()->grava(venda, ontem, FormasPagamento::Dinheiro, 1, 0, C("52"), Currency(), QString(),
                                pagamento);
    NovoVendaModel()->reanalisa(venda);
    const TTotaisCaixa t = TotaisCaixa(ontem);
    ASSERT_TRUE(NovoAberturaCaixaModel()->Fechar(ontem, t.Receitas - t.Estornos, t.Despesas, t.EmCaixa()));
    AbreCaixa(3, C("100"));

    // A gravação da outra estação, ao chegar à tabela, conta no TESTE_CHEGOU
    // e fica parada (a transação dela aberta) até o TESTE_SEGUE.
    rede.Executa(QStringLiteral("CREATE SEQUENCE TESTE_CHEGOU"));
    rede.Executa(QStringLiteral("CREATE SEQUENCE TESTE_SEGUE"));
    rede.Executa(QStringLiteral("CREATE TRIGGER TESTE_SEGURA FOR %1 BEFORE INSERT POSITION 100 AS\n"
                                "DECLARE VARIABLE LIMITE TIMESTAMP;\n"
                                "BEGIN\n"
                                "  IF (%2) THEN\n"
                                "  BEGIN\n"
                                "    LIMITE = DATEADD(60 SECOND TO CAST('NOW' AS TIMESTAMP));\n"
                                "    IF (GEN_ID(TESTE_CHEGOU, 1) = 1) THEN\n"
                                "      WHILE (GEN_ID(TESTE_SEGUE, 0) = 0 AND CAST('NOW' AS TIMESTAMP) < LIMITE) DO\n"
                                "        LIMITE = LIMITE;\n"
                                "  END\n"
                                "END")
                     .arg(estornoParado ? QStringLiteral("PAGAMENTOS") : QStringLiteral("NF"),
                          estornoParado ? QStringLiteral("NEW.ESTORNO_VENDA = TRUE") : QStringLiteral("TRUE")));

    TOutraEstacao outra(*servidor, rede.Parametros().LocalBanco);
    outra.Variavel(QStringLiteral("ACAO"), estornoParado ? QStringLiteral("estorno") : QStringLiteral("nota"));
    outra.Variavel(QStringLiteral("VENDA"), venda);
    ASSERT_TRUE(outra.Inicia(QStringLiteral("EstornoNotaConcorrenteFilho.Faz")));
    const auto contador = [&](const char* nome) {
        return rede.Inteiro(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(nome)));
    };
    QElapsedTimer limite;
    limite.start();
    while (contador("TESTE_CHEGOU") == 0 && limite.elapsed() < 120000) QThread::msleep(10);
    ASSERT_GT(contador("TESTE_CHEGOU"), 0) << outra.Processo().readAll().toStdString();
    // Com a outra parada no meio, esta faz o seu; a outra segue 500 ms depois.
    std::thread segue([&] {
        QThread::msleep(500);
        rede.Inteiro(QStringLiteral("SELECT GEN_ID(TESTE_SEGUE, 1) FROM RDB$DATABASE"));
    });
    dialogos.Limpa();
    bool feito = false;
    if (estornoParado) {
        // A nota, como o Gerar NFC 65 a pede: com a linha presa por outra
        // estação, o usuário tenta de novo.
        QElapsedTimer prazo;
        prazo.start();
        for (bool denovo = true; denovo && prazo.elapsed() < 120000;) {
            denovo = false;
            try {
                int idNF = 0;
                feito = NovoNFVendaModel()->gera(venda, 65, idNF, QString());
            } catch (const std::exception& e) {
                ASSERT_TRUE(TQuorDB::ConflitoDeBloqueio(e)) << TextoErro(e).toStdString();
                denovo = true;
                QThread::msleep(50);
            }
        }
    } else {
        feito = NovoVendaController()->EstornarVenda(venda, C("52"), QStringLiteral("DEVOLVIDO"));
    }
    segue.join();
    QByteArray saida;
    EXPECT_TRUE(outra.Termina(saida)) << saida.toStdString();
    const QByteArray resultado = outra.Le(QStringLiteral("resultado"));

    // A outra, que chegou antes, passou; esta leu o que ela deixou e parou,
    // dizendo o porquê.
    EXPECT_EQ(resultado, "1") << saida.toStdString();
    EXPECT_FALSE(feito);
    ASSERT_EQ(dialogos.Avisos().size(), 1) << dialogos.Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogos.Avisos().at(0).contains(estornoParado ? QStringLiteral("foi ESTORNADA")
                                                               : QStringLiteral("A nota da Venda Nº")))
        << dialogos.Avisos().at(0).toStdString();
    const int64_t notas = rede.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID_VENDA = %1").arg(venda));
    const int64_t estornos = rede.Inteiro(
        QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS WHERE ID_VENDA = %1 AND ESTORNO_VENDA = TRUE").arg(venda));
    EXPECT_EQ(notas, estornoParado ? 0 : 1);
    EXPECT_EQ(estornos, estornoParado ? 1 : 0);
    EXPECT_FALSE(notas > 0 && estornos > 0) << "a nota e o estorno da mesma venda passaram os dois";
}

INSTANTIATE_TEST_SUITE_P(Parada, EstornoNotaConcorrente, testing::Values("estorno", "nota"));

} // namespace

} // namespace estorno_nota_concorrente_test
