// TTransacao no banco embarcado: o que fica gravado em cada saída do escopo,
// visto por outra conexão.
#include "data/QuorDB.h"
#include "platform/PastaPrograma.h"
#include "tests/support/BancoTeste.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace transacao_test {

namespace {

class Transacao : public TesteComBanco {
protected:
    void SetUp() override
    {
        banco.Executa(QStringLiteral("CREATE TABLE ITENS (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
    }
    int64_t Linhas() const { return banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ITENS")); }
};

void Insere(TQuorDB& db, int id)
{
    db.Query.SetSQL(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (:ID, 'x')"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    db.Query.ExecSQL();
}

enum class TSaida { Confirmada, Excecao, RetornoAntecipado };

// Um escopo que grava a linha id e sai dele do jeito pedido.
void Escopo(TTransacao& transacao, int id, TSaida saida)
{
    Insere(transacao.db(), id);
    if (saida == TSaida::Excecao) throw std::runtime_error("falha no meio da gravação");
    if (saida == TSaida::RetornoAntecipado) return;
    transacao.Confirma();
}

void EscopoProprio(TQuorDB& db, int id, TSaida saida)
{
    TTransacao transacao(db);
    Escopo(transacao, id, saida);
}

void EscopoEmprestado(TQuorDB& db, int id, TSaida saida)
{
    TTransacao transacao = TTransacao::Emprestada(db);
    Escopo(transacao, id, saida);
}

TEST_F(Transacao, SaidasDoEscopo)
{
    // Emprestada: quem chama já gravou a linha 1 na mesma transação, e ela é
    // dele: o escopo emprestado nunca a confirma nem a desfaz, saia como sair
    // (a falha chega a quem chama pela exceção ou pelo retorno, e ele decide).
    const struct {
        const char* caso;
        bool emprestada;
        TSaida saida;
        int64_t linhasAoSair;   // vistas por outra conexão logo depois do escopo
        int64_t naTransacao;    // vistas na própria transação logo depois do escopo
        int64_t linhasNoFim;    // depois de quem chama confirmar a sua transação
    } casos[] = {
        {"confirmada", false, TSaida::Confirmada, 1, 1, 1},
        {"exceção", false, TSaida::Excecao, 0, 0, 0},
        {"retorno antecipado", false, TSaida::RetornoAntecipado, 0, 0, 0},
        {"emprestada confirmada", true, TSaida::Confirmada, 0, 2, 2},
        {"emprestada com exceção", true, TSaida::Excecao, 0, 2, 2},
        {"emprestada com retorno antecipado", true, TSaida::RetornoAntecipado, 0, 2, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        banco.Executa(QStringLiteral("DELETE FROM ITENS"));
        TQuorDB db(banco.Parametros());
        if (c.emprestada) Insere(db, 1);
        bool lancou = false;
        try {
            if (c.emprestada) EscopoEmprestado(db, 2, c.saida);
            else EscopoProprio(db, 2, c.saida);
        } catch (const std::runtime_error&) {
            lancou = true;
        }
        EXPECT_EQ(lancou, c.saida == TSaida::Excecao);
        EXPECT_EQ(Linhas(), c.linhasAoSair);
        db.Query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM ITENS"));
        db.Query.Open();
        EXPECT_EQ(db.Query.Fields(0).AsInteger(), c.naTransacao);
        db.Query.Close();
        // A conexão segue utilizável: quem chama confirma o que ainda tem.
        db.Conexao.Commit();
        EXPECT_EQ(Linhas(), c.linhasNoFim);
    }
}

// O que quem recebeu a conexão (dentro do escopo dono, com ou sem um escopo
// emprestado aberto) tenta para encerrar a transação.
enum class TPasso { Commit, ExecuteSQLConfirmando, DesfazTransacao, RollbackDireto };

void TentaEncerrar(TQuorDB& db, TPasso passo)
{
    switch (passo) {
    case TPasso::Commit: EXPECT_THROW(db.Conexao.Commit(), EQuor); break;
    case TPasso::ExecuteSQLConfirmando:
        EXPECT_THROW(db.ExecuteSQL(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (3, 'x')"), true), EQuor);
        break;
    case TPasso::DesfazTransacao: {
        const qint64 antes = QFileInfo(CaminhoPrograma(QStringLiteral(".\\Erros.log"))).size();
        DesfazTransacao(db);
        EXPECT_TRUE(db.Conexao.InTransaction()) << "a transação do dono foi desfeita por quem a recebeu";
        QFile log(CaminhoPrograma(QStringLiteral(".\\Erros.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "o pedido de desfazer passou em silêncio";
        log.seek(antes);
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("DesfazTransacao")))
            << "o pedido de desfazer passou em silêncio";
        break;
    }
    case TPasso::RollbackDireto:
        // A transação termina por fora do escopo, e o comando seguinte abre outra.
        db.ExecuteSQL(QStringLiteral("ROLLBACK"), false);
        Insere(db, 2);
        break;
    }
}

void PassoDeQuemRecebe(TQuorDB& db, TPasso passo, bool comEscopoEmprestado)
{
    if (!comEscopoEmprestado) {
        TentaEncerrar(db, passo);
        return;
    }
    TTransacao emprestada = TTransacao::Emprestada(db);
    TentaEncerrar(db, passo);
    emprestada.Confirma();
}

// Só o escopo dono confirma ou desfaz: a confirmação de quem recebeu a
// conexão é recusada; o desfazer dele não desfaz e vai para o log (a falha
// chega ao dono pela exceção); e a transação que terminou por fora do escopo
// não vira "gravado" no Confirma, mesmo com outra aberta depois.
TEST_F(Transacao, QuemRecebeAConexaoNaoEncerraATransacaoDoDono)
{
    const struct {
        const char* caso;
        TPasso passo;
        bool confirmaLanca;
        int64_t linhasNoFim;
    } casos[] = {
        {"Conexao.Commit", TPasso::Commit, false, 1},
        {"ExecuteSQL com confirmação", TPasso::ExecuteSQLConfirmando, false, 2},
        {"DesfazTransacao", TPasso::DesfazTransacao, false, 1},
        {"ROLLBACK por fora e outra transação depois", TPasso::RollbackDireto, true, 0},
    };
    for (const bool emprestado : {false, true}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.caso) + (emprestado ? " (escopo emprestado)" : " (no escopo do dono)"));
            banco.Executa(QStringLiteral("DELETE FROM ITENS"));
            TQuorDB db(banco.Parametros());
            bool lancou = false;
            {
                TTransacao dono(db);
                Insere(db, 1);
                PassoDeQuemRecebe(db, c.passo, emprestado);
                EXPECT_EQ(Linhas(), 0) << "quem recebeu a conexão confirmou a transação do dono";
                try {
                    dono.Confirma();
                } catch (const EQuor&) {
                    lancou = true;
                }
            }
            EXPECT_EQ(lancou, c.confirmaLanca);
            EXPECT_FALSE(db.Conexao.InTransaction());
            EXPECT_EQ(Linhas(), c.linhasNoFim);
        }
    }
}

} // namespace

}  // namespace transacao_test
