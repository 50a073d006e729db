// Mede o fechamento de um carrinho de 20 itens numa venda com dois pagamentos
// (FecharVenda do controlador de vendas) no banco embarcado.
// Saída: close_sale_20_items_median <valor> ms (mediana de 30 fechamentos), o
// maior tempo e as transações, os comandos preparados e as páginas gravadas
// no arquivo do banco e os comandos SQL executados por fechamento (média).
#include "bench/MedidaMinima.h"
#include "data/QuorCore.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "platform/PastaPrograma.h"
#include "pos/controller.venda.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// The payments below add up to 20 x 5, and the output names contain the 20, so neither follows by
// itself if this changes.
constexpr int Itens = 20;
// Set at start-up rather than at compile time, because Tamanho reads the environment. It is also
// the divisor of the averages.
const int Rodadas = bench::Tamanho(30, 2);

// Works on its own copy, so the caller's order is kept. With 30 values it averages indexes 14 and
// 15; with 2 it averages both. The vector must not be empty, since n / 2 - 1 would wrap around.
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/balvex-bench-XXXXXX"));
    DefinePastaPrograma(pasta.path());
    TParametrosConexao p;
    p.LocalBanco = QStringLiteral(".\\BENCH.fdb");
    p.Usuario = QStringLiteral("SYSDBA");
    DefineParametrosConexao(p);
    try {
        // Kept for the whole try block: the same access data creates the database and later takes
        // and returns the measuring attachment.
        TAcessoBanco acesso;
        acesso.Banco = TextoConexao(p);
        acesso.Usuario = p.Usuario;
        CriaBancoFirebird(acesso);
        {
            TQuorDB db;
            db.CriaTabelas();
        }
        // Runs once the tables exist, and before the first use of Config just below.
        IniciaQuor();
        IniciaConfig();
        // Terminal 1 and user 1 are repeated in the open till, in the cart rows and in the
        // arguments of FecharVenda; they must stay the same throughout.
        Config->SetTerminal(1);
        Config->SetUsuarioID(1);
        {
            TQuorDB db;
            db.Conexao.ExecuteDirect(QStringLiteral(
                "INSERT INTO ABERTURAS_CAIXAS (ID_USUARIO, PDV, DATA_ABERTURA, HORA_ABERTURA, TROCO, RECEITAS, "
                "DESPESAS, EM_CAIXA, ABERTO) VALUES (1, 1, CURRENT_DATE, CURRENT_TIME, 0, 0, 0, 0, TRUE)"));
            // The cart rows refer to product 1, so this has to be the first product in the new
            // database. The stock of 1000000 is far above the 30 x 20 = 600 units sold in a full
            // run.
            db.Conexao.ExecuteDirect(QStringLiteral(
                "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, UCOM, VENDA, CUSTO, ESTOQUE, "
                "MINIMO, ATIVO, BALANCA) VALUES (1, 1, 1, '1', 'PRODUTO', 'UN', 5, 0, 1000000, 0, TRUE, FALSE)"));
            db.Conexao.Commit();
        }
        // Anexo só de consulta das páginas gravadas (sem transação).
        bool reaproveitado = false;
        Firebird::IAttachment* anexoMedida = PegaAnexo(acesso, reaproveitado);
        std::vector<double> tempos;
        quint64 transacoes = 0;
        quint64 preparos = 0;
        quint64 paginas = 0;
        quint64 execucoes = 0;
        for (int r = 0; r < Rodadas; ++r) {
            {
                TQuorDB db;
                // Each round gets a new cart, committed before the counters and the clock are
                // read, so these inserts do not weigh on the results.
                for (int i = 0; i < Itens; ++i)
                    db.Conexao.ExecuteDirect(QStringLiteral(
                        "INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, DESCONTO, "
                        "DATA, HORA) VALUES (1, 1, 1, 1, 'PRODUTO', 5, 1, 0, CURRENT_DATE, CURRENT_TIME)"));
                db.Conexao.Commit();
            }
            // 60 + 40 = 100 covers 20 items of 5 with quantity 1 and no discount; the amounts must
            // follow any change in the cart.
            const QList<TPagamentoFechamento> pagamentos{{1, 0, Currency(60), Currency(), QString()},
                                                         {3, 1, Currency(40), Currency(), QString()}};
            int id = 0;
            // The counters are running totals, so each round adds the difference between two
            // readings. They are read outside the clock, so the readings cost no measured time.
            const quint64 transacoesAntes = TransacoesIniciadas();
            const quint64 preparosAntes = ComandosPreparados();
            const quint64 paginasAntes = PaginasGravadas(anexoMedida);
            const quint64 execucoesAntes = ComandosExecutados();
            const auto inicio = std::chrono::steady_clock::now();
            // The controller is created inside the timed stretch, so its construction counts as
            // part of closing the sale.
            const bool ok = NovoVendaController()->FecharVenda(1, 1, pagamentos, {}, id);
            const auto fim = std::chrono::steady_clock::now();
            transacoes += TransacoesIniciadas() - transacoesAntes;
            preparos += ComandosPreparados() - preparosAntes;
            paginas += PaginasGravadas(anexoMedida) - paginasAntes;
            execucoes += ComandosExecutados() - execucoesAntes;
            // One failed closing ends the run before any result is printed, so the averages can
            // divide by the full number of rounds.
            if (!ok) {
                std::fprintf(stderr, "falha ao fechar a venda\n");
                return 1;
            }
            tempos.push_back(std::chrono::duration<double, std::milli>(fim - inicio).count());
        }
        std::printf("close_sale_20_items_median %.2f ms\n", Mediana(tempos));
        std::printf("close_sale_20_items_max %.2f ms\n", *std::max_element(tempos.begin(), tempos.end()));
        // The conversion to double comes before the division and keeps the fraction: 45
        // transactions in 30 rounds would print 1.5, not 1.
        std::printf("close_sale_20_items_transactions %.1f per_sale\n", double(transacoes) / Rodadas);
        std::printf("close_sale_20_items_prepares %.1f per_sale\n", double(preparos) / Rodadas);
        std::printf("close_sale_20_items_page_writes %.1f per_sale\n", double(paginas) / Rodadas);
        std::printf("close_sale_20_items_statements %.1f per_sale\n", double(execucoes) / Rodadas);
        // Returned only after the last reading of written pages, which needs this same attachment.
        DevolveAnexo(acesso, anexoMedida, true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The globals are emptied before the connections are released and while app still exists,
    // rather than at static destruction after main.
    Config.reset();
    Tools.reset();
    LiberaConexoesBanco();
    return 0;
}
