// Mede a procura de um produto pelo código de barras lido no caixa
// (getPorCodigo do modelo de produtos) numa tabela de 50.000 produtos.
// Saída: product_lookup_barcode_median <valor> ms (mediana) e medidas de apoio.
#include "bench/MedidaMinima.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "masterdata/model.produto.h"
#include "platform/PastaPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Limits both the insert loop and the random draw in main, so a drawn number always has a matching
// product.
const int TotalProdutos = bench::Tamanho(50000, 1000);

// Sorts its own copy, which leaves the caller's samples in measured order. The vector must not be
// empty, because the even branch reads v[n / 2 - 1].
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Pads the number to ten digits after the prefix: 42 becomes 7890000000042. It must produce the
// same text as the LPAD expression in the insert block, or the lookups find nothing.
QString CodigoBarras(int i)
{
    return QStringLiteral("789") + QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/balvex-bench-XXXXXX"));
    DefinePastaPrograma(pasta.path());

    TParametrosConexao p;
    p.LocalBanco = QStringLiteral(".\\BENCH.fdb");
    p.Usuario = QStringLiteral("SYSDBA");
    DefineParametrosConexao(p);
    try {
        TAcessoBanco acesso;
        acesso.Banco = TextoConexao(p);
        acesso.Usuario = p.Usuario;
        CriaBancoFirebird(acesso);
        TQuorDB db;
        db.CriaTabelas();
        // direto, sem a troca de parâmetros nomeados (":I" é variável do bloco)
        db.Conexao.ExecuteDirect(QStringLiteral(
                          "EXECUTE BLOCK AS\n"
                          "DECLARE I INTEGER = 1;\n"
                          "BEGIN\n"
                          "  WHILE (I <= %1) DO\n"
                          "  BEGIN\n"
                          "    INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CBARRA, CEAN, XPROD, UCOM,\n"
                          "      VENDA, ESTOQUE, ATIVO, BALANCA)\n"
                          "    VALUES (1, 1, 1, :I, '789' || LPAD(:I, 10, '0'), '789' || LPAD(:I, 10, '0'),\n"
                          "      'PRODUTO ' || :I, 'UN', 9.99, 10, TRUE, FALSE);\n"
                          "    I = I + 1;\n"
                          "  END\n"
                          "END")
                          .arg(TotalProdutos));
        // Ends the transaction of the bulk insert, since other transactions cannot see uncommitted
        // rows.
        db.Conexao.Commit();
        // Firebird does not refresh index selectivity as rows are inserted. Recomputing it after
        // the load lets the optimizer plan with figures for the filled table.
        db.ExecuteSQL(QStringLiteral("SET STATISTICS INDEX IDX_PRODUTOS_CBARRA"), true);
        db.ExecuteSQL(QStringLiteral("SET STATISTICS INDEX IDX_PRODUTOS_CEAN"), true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "falha ao preparar o banco: %s\n", e.what());
        return 1;
    }

    // The fixed seed makes runs with the same counts and library draw the same sequence of codes,
    // which keeps them comparable.
    std::mt19937 sorteio(42);
    std::uniform_int_distribution<int> qual(1, TotalProdutos);
    int erradas = 0; // procuras que não acharam um produto só: a medida sai com código 1
    auto procura = [&]() {
        // The code is drawn and formatted before the clock starts, so that work is not timed.
        const QString codigo = CodigoBarras(qual(sorteio));
        const auto inicio = std::chrono::steady_clock::now();
        // Building the result model and creating the product model both fall inside the timed
        // span.
        QStandardItemModel dados;
        NovoProdutoModel()->getPorCodigo(codigo, dados, QString());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
        // Zero rows and duplicates both count as errors. The check comes after the time is taken,
        // so printing the message does not inflate the sample.
        if (dados.rowCount() != 1) {
            std::fprintf(stderr, "código %s: %d linhas\n", qPrintable(codigo), dados.rowCount());
            ++erradas;
        }
        return ms;
    };

    // Warm-up calls discard their times but still advance the generator and can still add to
    // erradas.
    for (int i = 0, aquecimento = bench::Tamanho(50, 1); i < aquecimento; ++i) procura(); // aquecimento
    const int n = argc > 1 ? std::max(10, std::atoi(argv[1])) : bench::Tamanho(1000, 10);
    std::vector<double> tempos;
    tempos.reserve(size_t(n));
    for (int i = 0; i < n; ++i) tempos.push_back(procura());
    LiberaConexoesBanco();

    std::printf("product_lookup_barcode_median %.3f ms\n", Mediana(tempos));
    // Mediana sorted just its copy, so tempos needs its own sort before the percentile is read by
    // position. With 1000 samples the index is 950.
    std::sort(tempos.begin(), tempos.end());
    std::printf("product_lookup_barcode_p95 %.3f ms\n", tempos[size_t(double(tempos.size()) * 0.95)]);
    return erradas > 0 ? 1 : 0;
}
