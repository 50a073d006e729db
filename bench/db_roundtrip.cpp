// Mede "criar TQuorDB, ler uma linha, liberar" num banco embarcado.
// Saída: db_roundtrip_median <valor> ms (mediana) e outras medidas de apoio.
#include "bench/MedidaMinima.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "platform/PastaPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Takes the vector by value, so the sort runs on a copy and the caller's order survives. An even
// count averages the two middle values: four samples use v[1] and v[2]. At least one sample is
// required.
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Leituras que não acharam a linha: a medida sai com código 1.
int g_naoLidas = 0;

double LeUmaLinha()
{
    const auto inicio = std::chrono::steady_clock::now();
    {
        // The inner block destroys db before the clock is read for the return value, so releasing
        // the object is part of the measured time.
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT NOME, VALOR FROM BENCH WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(1);
        db.Query.Open();
        // An empty NOME is taken as a row that was not found. The sample is still returned and
        // enters the statistics; just the exit code tells the difference.
        if (db.Query.FieldByName(QStringLiteral("NOME")).AsString().isEmpty()) {
            std::fprintf(stderr, "linha não lida\n");
            ++g_naoLidas;
        }
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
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
        db.ExecuteSQL(QStringLiteral("CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), VALOR NUMERIC(15,4))"), true);
        // LeUmaLinha asks for ID 1 and expects a non-empty NOME, so this row must keep both.
        db.ExecuteSQL(QStringLiteral("INSERT INTO BENCH VALUES (1, 'PRIMEIRA', 12.3456)"), true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "falha ao preparar o banco: %s\n", e.what());
        return 1;
    }

    // Sem reaproveitamento: cada objeto anexa e solta o banco.
    std::vector<double> frias;
    for (int i = 0; i < 20; ++i) {
        // Runs before LeUmaLinha starts its clock, so the cost of this call stays out of the cold
        // sample.
        LiberaConexoesBanco();
        frias.push_back(LeUmaLinha());
    }

    for (int i = 0; i < 50; ++i) LeUmaLinha(); // aquecimento
    std::vector<double> tempos;
    // An argument that is not a number becomes 0 in atoi and is raised to 10, as is 3; 500 stays
    // 500.
    const int n = argc > 1 ? std::max(10, std::atoi(argv[1])) : bench::Tamanho(2000, 10);
    tempos.reserve(size_t(n));
    for (int i = 0; i < n; ++i) tempos.push_back(LeUmaLinha());
    LiberaConexoesBanco();

    std::printf("db_roundtrip_median %.3f ms\n", Mediana(tempos));
    // The lambda sorts tempos in place and truncates the index: 10 samples give 9.5, so index 9,
    // the largest.
    std::printf("db_roundtrip_p95 %.3f ms\n", [&] { std::sort(tempos.begin(), tempos.end()); return tempos[size_t(tempos.size() * 0.95)]; }());
    std::printf("db_roundtrip_sem_reaproveitar_median %.3f ms\n", Mediana(frias));
    return g_naoLidas > 0 ? 1 : 0;
}
