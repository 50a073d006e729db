// TTransacao no banco embarcado: o que fica gravado em cada saída do escopo,
// visto por outra conexão.
#include "data/QuorDB.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <stdexcept>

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

} // namespace

}  // namespace transacao_test
