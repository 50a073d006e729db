// TUsoConexao: a conexão própria de um modelo confirma só com Confirma e
// desfaz em qualquer outra saída; a conexão emprestada de quem chama nunca é
// confirmada nem desfeita pelo modelo.
#include "pos/model.pos_comum.h"
#include "tests/pos/PosTeste.h"

#include <stdexcept>

namespace uso_conexao_test {

namespace {

enum class TSaida { Confirmada, Excecao, RetornoAntecipado };

void InsereVendedor(TQuorDB& db, const QString& nome)
{
    db.Query.SetSQL(QStringLiteral("INSERT INTO VENDEDORES (NOME, ATIVO) VALUES (:NOME, TRUE)"));
    db.Query.ParamByName(QStringLiteral("NOME")).SetString(nome);
    db.Query.ExecSQL();
}

// Uma operação de modelo que grava um vendedor e sai do jeito pedido.
void Operacao(TQuorDB* externa, TSaida saida)
{
    PosComum::TUsoConexao uso(externa);
    InsereVendedor(uso.db(), QStringLiteral("DO MODELO"));
    if (saida == TSaida::Excecao) throw std::runtime_error("falha no meio da gravação");
    if (saida == TSaida::RetornoAntecipado) return;
    uso.Confirma();
}

class UsoConexao : public TestePos {
protected:
    int64_t Vendedores()
    {
        TQuorDB outra;
        outra.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM VENDEDORES WHERE NOME IN ('DO MODELO', 'DE QUEM CHAMA')"));
        const int64_t n = outra.Query.Fields(0).AsInteger();
        outra.Conexao.Commit();
        return n;
    }
};

TEST_F(UsoConexao, SaidasComConexaoPropriaEEmprestada)
{
    const struct {
        const char* caso;
        bool emprestada;
        TSaida saida;
        int64_t aoSair;   // vistos por outra conexão logo depois da operação
        int64_t noFim;    // depois de quem emprestou confirmar a sua transação
    } casos[] = {
        {"própria confirmada", false, TSaida::Confirmada, 1, 1},
        {"própria com exceção", false, TSaida::Excecao, 0, 0},
        {"própria com retorno antecipado", false, TSaida::RetornoAntecipado, 0, 0},
        // Emprestada: quem chama já gravou o seu vendedor na mesma transação,
        // e o que fazer com ela (inclusive com a parte do modelo) é dele.
        {"emprestada confirmada", true, TSaida::Confirmada, 0, 2},
        {"emprestada com exceção", true, TSaida::Excecao, 0, 2},
        {"emprestada com retorno antecipado", true, TSaida::RetornoAntecipado, 0, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        banco.Executa(QStringLiteral("DELETE FROM VENDEDORES WHERE NOME IN ('DO MODELO', 'DE QUEM CHAMA')"));
        TQuorDB chamador;
        if (c.emprestada) InsereVendedor(chamador, QStringLiteral("DE QUEM CHAMA"));
        bool lancou = false;
        try {
            Operacao(c.emprestada ? &chamador : nullptr, c.saida);
        } catch (const std::runtime_error&) {
            lancou = true;
        }
        EXPECT_EQ(lancou, c.saida == TSaida::Excecao);
        EXPECT_EQ(Vendedores(), c.aoSair);
        // Sem transação aberta (a operação com conexão própria), confirmar é erro.
        if (c.emprestada) chamador.Conexao.Commit();
        EXPECT_EQ(Vendedores(), c.noFim);
    }
}

} // namespace

}  // namespace uso_conexao_test
