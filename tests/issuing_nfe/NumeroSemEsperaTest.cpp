// O número de uma nota com várias estações num servidor Firebird de verdade:
// a linha do contador fica presa só no incremento. Uma estação que ainda
// grava a venda (com a nota dela já numerada, na transação aberta) não faz a
// outra esperar pelo número; e o número de uma gravação que falhou, ou que o
// programa derrubado deixou no meio (kill -9), volta na próxima nota (a de
// qualquer estação, quando quem o tomou já não tem conexão com o banco):
// todo número da série acaba usado uma vez.
//
// O teste pai é uma estação; as outras são este mesmo executável rodando só o
// teste "Estacao" (TOutraEstacao), com a pasta do programa (a identidade da
// estação) e o que fazer pelo ambiente (fora de um filho ele não faz nada).
#include "data/QuorCore.h"
#include "issuing/nfe/model.nf.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace numero_sem_espera_test {

namespace {

// A ACAO da estação: "grava" salva uma nota e imprime "numero <n> ms
// <tempo>"; "segura" grava a nota numa transação que nunca confirma, imprime
// "segurando <n>" e espera ser derrubada.

class NumeroSemEspera : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

std::shared_ptr<INF> NotaNova()
{
    std::shared_ptr<INF> nf;
    NovoNFModel()->novaNF(65, nf);
    nf->SetSERIE(QStringLiteral("1"));
    return nf;
}

TEST_F(NumeroSemEspera, Estacao)
{
    if (!TOutraEstacao::EhFilho()) GTEST_SKIP() << "só roda como estação do teste do número";
    // A pasta é a identidade da estação: a mesma pasta, a mesma estação.
    QDir().mkpath(TOutraEstacao::Variavel("PASTA"));
    DefinePastaPrograma(TOutraEstacao::Variavel("PASTA"));
    TOutraEstacao::ConectaBancoComoFilho();
    IniciaConfig();
    // A espera por uma linha presa é curta: esperar pelo número já é a falha.
    DefineLimiteEsperaTravaMs(3000);
    if (TOutraEstacao::Variavel("ACAO") == QLatin1String("segura")) {
        TQuorDB db;
        TTransacao transacao(db);
        auto nf = NotaNova();
        int numero = 0;
        ASSERT_GT(InsereNFNaTransacao(db, nf, numero), 0);
        std::printf("segurando %d\n", numero);
        std::fflush(stdout);
        // Derrubada pelo pai entre o número e a confirmação.
        for (;;) QThread::msleep(100);
    }
    QElapsedTimer relogio;
    relogio.start();
    auto nf = NotaNova();
    int id = 0;
    bool salvou = false;
    try {
        salvou = NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar(id);
    } catch (const EQuor& e) {
        ADD_FAILURE() << e.Mensagem().toStdString();
    }
    EXPECT_TRUE(salvou) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    std::printf("numero %d ms %lld\n", nf->GetNNF(), static_cast<long long>(relogio.elapsed()));
    std::fflush(stdout);
    DefineLimiteEsperaTravaMs(0);
    TOutraEstacao::Desconecta();
}

// Uma estação do teste (processo), na pasta dada.
std::unique_ptr<TOutraEstacao> IniciaEstacao(TServidorFirebird& servidor, const TBancoTeste& banco,
                                             const QString& pasta, const char* acao)
{
    auto e = std::make_unique<TOutraEstacao>(servidor, banco.Parametros().LocalBanco);
    e->Variavel(QStringLiteral("PASTA"), pasta);
    e->Variavel(QStringLiteral("ACAO"), QString::fromLatin1(acao));
    e->Inicia(QStringLiteral("NumeroSemEspera.Estacao"), QProcess::SeparateChannels);
    return e;
}

// O número que a estação "grava" imprimiu (0 quando não imprimiu).
int NumeroGravado(QProcess& p, QString& saida)
{
    EXPECT_TRUE(p.waitForFinished(120000));
    saida = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
    for (const QString& linha : saida.split(QLatin1Char('\n'))) {
        const QStringList c = linha.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (c.size() == 4 && c[0] == QLatin1String("numero")) return c[1].toInt();
    }
    return 0;
}

// Todo número de 1 até o anterior ao contador usado uma vez (ou inutilizado,
// que também fica na NF com o número).
void TodoNumeroUsadoUmaVez(const TBancoTeste& banco)
{
    const int64_t contador =
        banco.Inteiro(QStringLiteral("SELECT CAST(VALOR AS INTEGER) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE MODELO = 65")), contador - 1);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(DISTINCT NNF) FROM NF WHERE MODELO = 65 AND NNF BETWEEN 1 AND %1")
                                .arg(contador - 1)),
              contador - 1)
        << "número da série sem uso";
}

TEST_F(NumeroSemEspera, OutraEstacaoNaoEsperaAVendaQueAindaGravaEONumeroDelaVoltaNaFalha)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') MATCHING (CAMPO)"));
    IniciaConfig();

    int primeiro = 0;
    {
        // Esta estação grava a nota da venda e a venda ainda não terminou.
        TQuorDB db;
        TTransacao venda(db);
        auto nf = NotaNova();
        ASSERT_GT(InsereNFNaTransacao(db, nf, primeiro), 0);
        EXPECT_EQ(primeiro, 1);

        // A outra estação toma o seu número nesse meio tempo, sem esperar.
        auto outra = IniciaEstacao(*servidor, banco, pasta.Arquivo(QStringLiteral("outra")), "grava");
        QString saida;
        EXPECT_EQ(NumeroGravado(outra->Processo(), saida), 2) << saida.toStdString();

        // A venda falha: nada dela fica.
        venda.Desfaz();
    }
    // A próxima nota desta estação leva o número que a venda que falhou tomou.
    auto nf = NotaNova();
    int id = 0;
    ASSERT_TRUE(NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar(id));
    EXPECT_EQ(nf->GetNNF(), primeiro);
    TodoNumeroUsadoUmaVez(banco);
    Config.reset();
    LiberaConexoesBanco();
}

// A estação derrubada entre o número e a nota não tem mais conexão com o
// banco: o número dela vai para a próxima nota, de qualquer estação (a outra
// que vende nesse meio tempo); a derrubada, de volta, fica com o seguinte.
TEST_F(NumeroSemEspera, EstacaoDerrubadaEntreONumeroEANotaONumeroVaiParaAProximaNota)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') MATCHING (CAMPO)"));
    LiberaConexoesBanco();
    const QString caixa = pasta.Arquivo(QStringLiteral("caixa"));

    // A estação toma o número e é derrubada antes de gravar a nota.
    auto estacaoDerrubada = IniciaEstacao(*servidor, banco, caixa, "segura");
    QProcess* derrubada = &estacaoDerrubada->Processo();
    QString linha;
    QElapsedTimer espera;
    espera.start();
    while (!linha.startsWith(QLatin1String("segurando")) && espera.elapsed() < 120000) {
        ASSERT_NE(derrubada->state(), QProcess::NotRunning) << derrubada->readAllStandardError().toStdString();
        derrubada->waitForReadyRead(100);
        if (derrubada->canReadLine()) linha = QString::fromUtf8(derrubada->readLine()).trimmed();
    }
    ASSERT_TRUE(linha.startsWith(QLatin1String("segurando"))) << linha.toStdString();
    const int tomado = linha.section(QLatin1Char(' '), 1, 1).toInt();
    EXPECT_EQ(tomado, 1);
    const qint64 pid = derrubada->processId();
    derrubada->kill();
    ASSERT_TRUE(derrubada->waitForFinished(30000));
    // Até o servidor ver a conexão dela cair.
    espera.restart();
    while (banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1").arg(pid)) > 0 &&
           espera.elapsed() < 60000)
        QThread::msleep(50);

    // Outra estação vende nesse meio tempo; a derrubada volta e vende.
    auto outra = IniciaEstacao(*servidor, banco, pasta.Arquivo(QStringLiteral("outra")), "grava");
    QString saida;
    EXPECT_EQ(NumeroGravado(outra->Processo(), saida), tomado) << saida.toStdString();
    auto denovo = IniciaEstacao(*servidor, banco, caixa, "grava");
    EXPECT_EQ(NumeroGravado(denovo->Processo(), saida), 2) << saida.toStdString();
    TodoNumeroUsadoUmaVez(banco);
}

} // namespace

} // namespace numero_sem_espera_test
