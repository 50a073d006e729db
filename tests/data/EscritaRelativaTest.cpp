// Escritas relativas (estoque, contadores) com várias estações: um conflito
// de bloqueio na mesma linha espera a outra transação e repete o comando, sem
// perder nenhum ajuste; preso além do tempo de espera, o conflito sobe.
//
// O teste de duas estações inicia um servidor Firebird, cria o banco e roda
// este mesmo executável duas vezes só com o teste "Estacao", que lê o banco e
// a sua parte pelo ambiente (sem as variáveis ele não faz nada).
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "pos/model.pos_comum.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>

namespace escrita_relativa_test {

namespace {

constexpr int Estacoes = 2;
constexpr int AjustesPorEstacao = 1000;

void InsereProduto(const TBancoTeste& banco)
{
    banco.Executa(QStringLiteral(
        "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, PIS_CST, COFINS_CST, IPI_CST, "
        "IBSCBS_CST, IS_CST, COMB_CPRODANP) VALUES (900, 'VENDA', '5102', 0, 102, 0, 49, 49, 99, -1, -1, '')"));
    banco.Executa(QStringLiteral(
        "INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, UCOM, QTRIB, VENDA, ESTOQUE, ATIVO) "
        "VALUES (500, 1, 1, 900, 'P1', 'PRODUTO', '22030000', 'UN', 1, 10, 0, TRUE)"));
}

Currency Estoque(const TBancoTeste& banco)
{
    TQuorDB db(banco.Parametros());
    db.Query.SetSQL(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 500"));
    db.Query.Open();
    return db.Query.Fields(0).AsCurrency();
}

// Um ajuste como o de uma venda: a sua transação, o comando e a confirmação.
void AjustaUm(Currency delta)
{
    TQuorDB db;
    PosComum::AjustaEstoque(db, 500, delta);
    db.Conexao.Commit();
}

class EscritaRelativa : public TesteComSchema {
protected:
    void TearDown() override { DefineLimiteEsperaTravaMs(0); }
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// Uma estação: ajusta o estoque as suas vezes e sai; a contagem das recusas
// fica na saída e uma falha no código de saída.
TEST_F(EscritaRelativa, Estacao)
{
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como estação do teste de estoque";
    int recusas = 0;
    for (int i = 0; i < AjustesPorEstacao; ++i) {
        try {
            AjustaUm(*Currency::DeTexto(QStringLiteral("1")));
        } catch (const std::exception&) {
            ++recusas;
        }
    }
    TOutraEstacao::Desconecta();
    std::printf("recusas %d\n", recusas);
    EXPECT_EQ(recusas, 0);
}

TEST_F(EscritaRelativa, DuasEstacoesNoMesmoProdutoNaoPerdemNemRecusamAjuste)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste servido(*servidor, true);
    InsereProduto(servido);
    LiberaConexoesBanco();

    std::vector<std::unique_ptr<TOutraEstacao>> filhos;
    for (int i = 0; i < Estacoes; ++i) {
        filhos.push_back(std::make_unique<TOutraEstacao>(*servidor, servido.Parametros().LocalBanco));
        ASSERT_TRUE(filhos.back()->Inicia(QStringLiteral("EscritaRelativa.Estacao")));
    }
    int recusas = 0;
    for (auto& p : filhos) {
        QByteArray bruta;
        EXPECT_TRUE(p->Termina(bruta, 300000)) << bruta.toStdString();
        const QString saida = QString::fromUtf8(bruta);
        const qsizetype i = saida.indexOf(QStringLiteral("recusas "));
        ASSERT_GE(i, 0) << saida.toStdString();
        recusas += saida.mid(i + 8).section(QLatin1Char('\n'), 0, 0).toInt();
    }
    // A medida pedida, no formato dos programas de medida.
    std::printf("stock_adjust_conflicts %d count\n", recusas);
    EXPECT_EQ(recusas, 0);
    EXPECT_EQ(Estoque(servido), *Currency::DeTexto(QString::number(Estacoes * AjustesPorEstacao)));
}

// No mesmo processo, com o banco embarcado: a linha presa por outra
// transação; a escrita relativa espera, segue quando a outra confirma e não
// perde o que a outra gravou nem o que a própria transação já tinha feito.
TEST_F(EscritaRelativa, EsperaAOutraConfirmarESomaSobreOValorDela)
{
    InsereProduto(banco);
    TQuorDB db;
    db.ExecuteSQL(QStringLiteral("UPDATE TRIB SET DESCR = 'VENDIDO' WHERE ID = 900"), false);
    TQuorDB outra;
    outra.ExecuteSQL(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = ESTOQUE + 5 WHERE ID = 500"), false);
    QElapsedTimer relogio;
    relogio.start();
    {
        std::jthread confirma([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            outra.Conexao.Commit();
        });
        PosComum::AjustaEstoque(db, 500, *Currency::DeTexto(QStringLiteral("-2")));
    }
    db.Conexao.Commit();
    EXPECT_GE(relogio.elapsed(), 250);
    EXPECT_EQ(Estoque(banco), *Currency::DeTexto(QStringLiteral("3")));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM TRIB WHERE DESCR = 'VENDIDO'")), 1);
}

TEST_F(EscritaRelativa, PresaAlemDaEsperaSobeOConflitoEATransacaoSegue)
{
    InsereProduto(banco);
    DefineLimiteEsperaTravaMs(400);
    TQuorDB outra;
    outra.ExecuteSQL(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = 7 WHERE ID = 500"), false);

    TQuorDB db;
    db.ExecuteSQL(QStringLiteral("UPDATE TRIB SET DESCR = 'OUTRO' WHERE ID = 900"), false);
    QElapsedTimer relogio;
    relogio.start();
    TQuorQuery& q = db.Query2;
    q.SetSQL(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = ESTOQUE + 1 WHERE ID = 500"));
    try {
        q.ExecSQLRelativo();
        FAIL() << "a linha presa deveria levantar o conflito";
    } catch (const std::exception& e) {
        EXPECT_TRUE(TQuorDB::ConflitoDeBloqueio(e));
    }
    EXPECT_GE(relogio.elapsed(), 400);
    EXPECT_LT(relogio.elapsed(), 5000);
    // Um erro que não é de bloqueio sobe na hora, sem repetir.
    relogio.restart();
    q.SetSQL(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = ESTOQUE + 1 WHERE NAO_EXISTE = 1"));
    EXPECT_ANY_THROW(q.ExecSQLRelativo());
    EXPECT_LT(relogio.elapsed(), 300);
    outra.Conexao.Rollback();
    db.Conexao.Commit();
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM TRIB WHERE DESCR = 'OUTRO'")), 1);
    EXPECT_EQ(Estoque(banco), Currency());
}

} // namespace

}  // namespace escrita_relativa_test
