// Mede, na tela do caixa, o tempo de um código de barras lido até a linha
// aparecer no carrinho (AdicionaItemPorCodigo: etiqueta de balança, busca do
// produto, gravação da linha com estoque e recarga da grade) numa tabela de
// 50.000 produtos, no banco embarcado.
// Saída: scan_to_line_median <valor> ms (mediana de 40 leituras).
#include "bench/MedidaMinima.h"
#include "data/QuorCore.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "platform/PastaPrograma.h"
#include "pos/view.caixa.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

const int TotalProdutos = bench::Tamanho(50000, 1000);
// Must stay at 1 or more: Mediana and the max_element dereference at the end both need at least
// one reading.
const int Leituras = bench::Tamanho(40, 2);

// Takes the vector by value, so sorting leaves the caller's reading order alone. With an even
// count it averages the two middle values: 40 readings give the mean of sorted positions 19 and
// 20. An empty vector would make n / 2 - 1 wrap around.
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin on construction; offscreen
    // lets the screen run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
        {
            // The inner scope destroys this connection object before the till screen is built.
            TQuorDB db;
            db.CriaTabelas();
            db.Conexao.ExecuteDirect(QStringLiteral(
                "EXECUTE BLOCK AS\n"
                "DECLARE I INTEGER = 1;\n"
                "BEGIN\n"
                "  WHILE (I <= %1) DO\n"
                "  BEGIN\n"
                "    INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CBARRA, CEAN, XPROD, UCOM,\n"
                "      VENDA, ESTOQUE, ATIVO, BALANCA)\n"
                "    VALUES (1, 1, 1, :I, '789' || LPAD(:I, 10, '0'), '789' || LPAD(:I, 10, '0'),\n"
                "      'PRODUTO ' || :I, 'UN', 9.99, 1000000, TRUE, FALSE);\n"
                "    I = I + 1;\n"
                "  END\n"
                "END")
                                         .arg(TotalProdutos));
            // User 1 and PDV 1 match the SetUsuarioID(1) and SetTerminal(1) calls below; change
            // them together.
            db.Conexao.ExecuteDirect(QStringLiteral(
                "INSERT INTO ABERTURAS_CAIXAS (ID_USUARIO, PDV, DATA_ABERTURA, HORA_ABERTURA, TROCO, RECEITAS, "
                "DESPESAS, EM_CAIXA, ABERTO) VALUES (1, 1, CURRENT_DATE, CURRENT_TIME, 0, 0, 0, 0, TRUE)"));
            db.Conexao.Commit();
        }
        IniciaQuor();
        IniciaConfig();
        Config->SetTerminal(1);
        Config->SetUsuarioID(1);
        std::vector<double> tempos;
        {
            TCaixaView tela;
            tela.resize(1366, 700);
            tela.show();
            tela.Iniciar();
            for (int i = 0; i < Leituras; ++i) {
                // The 1237 stride scatters lookups over the table, and 1 + keeps them within
                // 1..TotalProdutos. With 50000 products, i = 1 reads product 1238 and i = 39 reads
                // 48244, with no repeats.
                const QString codigo =
                    QStringLiteral("789") + QStringLiteral("%1").arg(1 + (i * 1237) % TotalProdutos, 10, 10, QLatin1Char('0'));
                const int antes = tela.BufDados->rowCount();
                const auto inicio = std::chrono::steady_clock::now();
                tela.AdicionaItemPorCodigo(codigo);
                // Runs inside the timed span so that events already queued by the insertion count
                // too.
                QCoreApplication::processEvents();
                const auto fim = std::chrono::steady_clock::now();
                // Exactly one new row is required, otherwise the time would describe a failed
                // reading; the check sits after the clock stops.
                if (tela.BufDados->rowCount() != antes + 1) {
                    std::fprintf(stderr, "a linha do código %s não entrou no carrinho\n", qPrintable(codigo));
                    return 1;
                }
                tempos.push_back(std::chrono::duration<double, std::milli>(fim - inicio).count());
            }
        }
        std::printf("scan_to_line_median %.2f ms\n", Mediana(tempos));
        std::printf("scan_to_line_max %.2f ms\n", *std::max_element(tempos.begin(), tempos.end()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Runs once the screen is gone, and connections are released before pasta's destructor deletes
    // the database folder.
    Config.reset();
    Tools.reset();
    LiberaConexoesBanco();
    return 0;
}
