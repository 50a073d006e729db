// Mede o custo da verificação do banco que o backup da saída faz (gfix -v
// -full, só leitura) num banco do tamanho de um ano de uma loja, comparado
// com a abertura do banco por uma ferramenta e com a cópia (gbak -b).
// O banco é feito aqui: vendas do ano (argumento 1: vendas por dia, 150 por
// padrão), três itens por venda e o XML de uma NFC-e (cerca de 6 KB) por
// venda, com os índices de uma tabela de vendas.
// Saída: db_verificacao_gfix_v_full <valor> s (mediana), e as medidas de apoio
// (entre elas o tempo limite da verificação para o tamanho do banco).
#include "bench/MedidaMinima.h"
#include "data/BancoDanificado.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "platform/PastaPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Tempo de parede e de processador (dos filhos) de uma ferramenta.
struct TMedida {
    double Parede = 0;
    double Cpu = 0;
    bool Ok = false;
};

double CpuDosFilhos()
{
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

template <typename F>
TMedida Mede(F&& f)
{
    TMedida m;
    const double cpu = CpuDosFilhos();
    QElapsedTimer t;
    t.start();
    m.Ok = f();
    m.Parede = double(t.nsecsElapsed()) / 1e9;
    m.Cpu = CpuDosFilhos() - cpu;
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int vendasPorDia = argc > 1 ? std::max(1, std::atoi(argv[1])) : bench::Tamanho(150, 1);
    const int vendas = vendasPorDia * 360;
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/balvex-bench-XXXXXX"));
    DefinePastaPrograma(pasta.path());

    TParametrosConexao p;
    p.LocalBanco = pasta.filePath(QStringLiteral("ANO.fdb"));
    p.Usuario = QStringLiteral("SYSDBA");
    p.Senha = QStringLiteral("masterkey");
    DefineParametrosConexao(p);
    QElapsedTimer montagem;
    montagem.start();
    try {
        TAcessoBanco acesso;
        acesso.Banco = TextoConexao(p);
        acesso.Usuario = p.Usuario;
        CriaBancoFirebird(acesso);
        TQuorDB db(p);
        db.ExecuteSQL(QStringLiteral(
                          "CREATE TABLE VENDAS_ANO (ID INTEGER NOT NULL PRIMARY KEY, DATA TIMESTAMP, CLIENTE INTEGER, "
                          "VENDEDOR INTEGER, CAIXA INTEGER, TOTAL NUMERIC(15,2), DESCONTO NUMERIC(15,2), "
                          "SITUACAO SMALLINT, OBS VARCHAR(200), CHAVE CHAR(44))"),
                      true);
        db.ExecuteSQL(QStringLiteral("CREATE INDEX VENDAS_ANO_DATA ON VENDAS_ANO (DATA)"), true);
        db.ExecuteSQL(QStringLiteral("CREATE INDEX VENDAS_ANO_CLIENTE ON VENDAS_ANO (CLIENTE)"), true);
        db.ExecuteSQL(QStringLiteral(
                          "CREATE TABLE ITENS_ANO (ID INTEGER NOT NULL PRIMARY KEY, VENDA INTEGER NOT NULL, "
                          "PRODUTO INTEGER, DESCRICAO VARCHAR(120), QUANTIDADE NUMERIC(15,4), UNITARIO NUMERIC(15,4), "
                          "TOTAL NUMERIC(15,2), CFOP INTEGER, NCM CHAR(8))"),
                      true);
        db.ExecuteSQL(QStringLiteral("CREATE INDEX ITENS_ANO_VENDA ON ITENS_ANO (VENDA)"), true);
        db.ExecuteSQL(QStringLiteral("CREATE TABLE XML_ANO (VENDA INTEGER NOT NULL PRIMARY KEY, XML BLOB SUB_TYPE TEXT)"),
                      true);
        // Em lotes: cada um numa transação.
        const int lote = 5000;
        for (int inicio = 0; inicio < vendas; inicio += lote) {
            const int fim = std::min(vendas, inicio + lote);
            db.ExecuteSQL(
                QStringLiteral(
                    "EXECUTE BLOCK AS DECLARE I INTEGER = %1; DECLARE J INTEGER; BEGIN WHILE (I < %2) DO BEGIN "
                    "INSERT INTO VENDAS_ANO VALUES (:I, DATEADD(:I / %3 DAY TO TIMESTAMP '2026-01-01 08:00:00'), "
                    "MOD(:I, 800), MOD(:I, 5), 1, 57.90, 0, 2, 'VENDA ' || :I, LPAD(:I, 44, '3526')); "
                    "J = 0; WHILE (J < 3) DO BEGIN INSERT INTO ITENS_ANO VALUES (:I * 3 + :J, :I, MOD(:I * 7 + :J, 3000), "
                    "'PRODUTO DE TESTE NUMERO ' || MOD(:I * 7 + :J, 3000), 1.5, 12.9, 19.35, 5102, '22021000'); "
                    "J = J + 1; END "
                    "INSERT INTO XML_ANO VALUES (:I, LPAD('<nfeProc>' || :I, 6000, '<det nItem=\"1\"><prod>x</prod></det>')); "
                    "I = I + 1; END END")
                    .arg(inicio)
                    .arg(fim)
                    .arg(vendasPorDia),
                true);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "falha ao montar o banco: %s\n", e.what());
        return 1;
    }
    LiberaConexoesBanco();
    const double segundosMontagem = double(montagem.elapsed()) / 1000.0;

    std::vector<double> verificacao, verificacaoCpu, abertura, copia;
    bool semDanos = true;
    const int rodadas = bench::Tamanho(3, 1);
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        const TMedida v = Mede([&] {
            const TResultadoFerramenta r = ExecutaVerificacaoBanco(p);
            if (!r.Executou || SituacaoDaVerificacao(r.Saida) != TSituacaoVerificacao::SemDanos) {
                std::fprintf(stderr, "verificação: %s\n", qPrintable(r.Saida));
                semDanos = false;
            }
            return r.Executou;
        });
        verificacao.push_back(v.Parede);
        verificacaoCpu.push_back(v.Cpu);
        // A abertura sozinha: o gfix que só anexa e sai.
        abertura.push_back(Mede([&] {
                               return ExecutaFerramentaFirebird(QStringLiteral("gfix"),
                                                                {QStringLiteral("-online"), TextoConexao(p)}, p)
                                   .Saida.size() >= 0;
                           }).Parede);
    }
    const QString fbk = pasta.filePath(QStringLiteral("ANO.fbk"));
    copia.push_back(Mede([&] {
                        return ExecutaFerramentaFirebird(QStringLiteral("gbak"),
                                                         {QStringLiteral("-b"), QStringLiteral("-g"), TextoConexao(p), fbk}, p)
                            .Executou;
                    }).Parede);

    std::printf("db_verificacao_gfix_v_full %.2f s\n", Mediana(verificacao));
    std::printf("db_verificacao_gfix_v_full_cpu %.2f s\n", Mediana(verificacaoCpu));
    std::printf("db_verificacao_abertura_ferramenta %.2f s\n", Mediana(abertura));
    std::printf("db_verificacao_gbak_b %.2f s\n", Mediana(copia));
    std::printf("db_verificacao_tamanho_banco %.1f MB\n", double(QFileInfo(p.LocalBanco).size()) / 1048576.0);
    // O tempo limite que a verificação teria neste banco (a folga sobre a medida).
    std::printf("db_verificacao_limite %.0f s\n", double(LimiteVerificacaoMs(QFileInfo(p.LocalBanco).size())) / 1000.0);
    std::printf("db_verificacao_vendas %d vendas\n", vendas);
    std::printf("db_verificacao_montagem %.1f s\n", segundosMontagem);
    std::printf("db_verificacao_sem_danos %d bool\n", semDanos ? 1 : 0);
    return semDanos ? 0 : 1;
}
