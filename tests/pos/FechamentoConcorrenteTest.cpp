// Duas estações num servidor Firebird: uma exclui ou lança um pagamento do
// caixa (numa transação que fica aberta) enquanto a outra fecha esse caixa
// pela tela de fechamento. Em qualquer ordem, o caixa fechado guarda os
// totais das linhas que ficaram nele: ou a mudança é recusada e o fechamento
// conta sem ela, ou o fechamento conta com ela.
#include "pos/model.caixa_movimento.h"
#include "pos/model.pagamento.h"
#include "pos/view.caixa_movimento.h"
#include "tests/pos/CaixaTelasTeste.h"
#include "tests/pos/ValorTeste.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/ServidorFirebird.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

namespace fechamento_concorrente_test {

namespace {

const char* const VarPasta = "BALVEX_TESTE_FECHAMENTO_PASTA";

QString Variavel(const char* nome)
{
    return qEnvironmentVariable(nome);
}

// Espera o arquivo aparecer (o outro processo chegou ao ponto combinado), até
// o limite; false quando não apareceu.
bool EsperaArquivo(const QString& caminho, int limiteMs, QProcess* filho = nullptr)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!QFile::exists(caminho)) {
        if (relogio.elapsed() > limiteMs) return false;
        if (filho && filho->state() == QProcess::NotRunning) return QFile::exists(caminho);
        QThread::msleep(10);
    }
    return true;
}

void CriaArquivo(const QString& caminho, const QByteArray& conteudo = {})
{
    QFile f(caminho + QStringLiteral(".tmp"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(conteudo);
        f.close();
        QFile::rename(caminho + QStringLiteral(".tmp"), caminho);
    }
}

// Roda só como filho do teste abaixo: a outra estação. Abre a transação,
// exclui ou lança o pagamento nela (antes ou depois do fechamento, conforme a
// ordem) e só confirma quando o teste manda; escreve o que aconteceu.
class FechamentoConcorrenteFilho : public TesteComDialogos {};

TEST_F(FechamentoConcorrenteFilho, MudaOPagamentoNumaTransacaoAberta)
{
    const QString pasta = Variavel(VarPasta);
    if (pasta.isEmpty()) GTEST_SKIP() << "só roda como processo filho";
    TParametrosConexao p;
    p.Tipo = TTipoConexao::tcRedeLinux;
    p.Servidor = QStringLiteral("127.0.0.1");
    p.Porta = qEnvironmentVariableIntValue("BALVEX_TESTE_FECHAMENTO_PORTA");
    p.LocalBanco = Variavel("BALVEX_TESTE_FECHAMENTO_BANCO");
    p.Usuario = Variavel("BALVEX_TESTE_FECHAMENTO_USUARIO");
    p.Senha = Variavel("BALVEX_TESTE_FECHAMENTO_SENHA");
    DefineParametrosConexao(p);
    IniciaConfig();
    Config->SetUsuarioID(1);
    const bool mudancaAntes = Variavel("BALVEX_TESTE_FECHAMENTO_ORDEM") == QLatin1String("mudanca");
    const bool exclui = Variavel("BALVEX_TESTE_FECHAMENTO_ACAO") == QLatin1String("exclui");
    const int caixa = qEnvironmentVariableIntValue("BALVEX_TESTE_FECHAMENTO_CAIXA");
    const int venda = qEnvironmentVariableIntValue("BALVEX_TESTE_FECHAMENTO_VENDA");
    const int pagamento = qEnvironmentVariableIntValue("BALVEX_TESTE_FECHAMENTO_PAGAMENTO");
    const QString segurando = pasta + QStringLiteral("/segurando");
    const QString confirma = pasta + QStringLiteral("/confirma");

    QByteArray resultado;
    {
        TQuorDB db;
        try {
            TTransacao transacao(db);
            db.OpenSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            db.Query.Close();
            auto muda = [&] {
                try {
                    if (exclui) return NovoPagamentoModel()->DefinirConexao(&db).ativo(pagamento, false);
                    int novo = 0;
                    return NovoPagamentoModel()->DefinirConexao(&db).grava(venda, caixa, 1, 1, 0, C("25"), Currency(),
                                                                          QStringLiteral("NOVO"), novo);
                } catch (const std::exception& e) {
                    // Caixa fechado: o pagamento novo é recusado.
                    if (TextoErro(e).contains(QStringLiteral("não está aberto"))) return false;
                    throw;
                }
            };
            bool mudou = false;
            if (mudancaAntes) mudou = muda();
            CriaArquivo(segurando);
            if (!EsperaArquivo(confirma, 120000)) throw std::runtime_error("o teste não mandou confirmar");
            if (!mudancaAntes) mudou = muda();
            transacao.Confirma();
            resultado = mudou ? "1" : "0";
        } catch (const std::exception& e) {
            resultado = "E " + TextoErro(e).toUtf8();
        }
    }
    CriaArquivo(pasta + QStringLiteral("/resultado"), resultado);
    Config.reset();
    DefineParametrosConexao(std::nullopt);
}

class FechamentoConcorrente : public TesteTelasCaixa, public testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

TEST_P(FechamentoConcorrente, CaixaFechadoGuardaOsTotaisDasLinhasQueFicaram)
{
    const QString ordem = QString::fromLatin1(GetParam().first);
    const QString acao = QString::fromLatin1(GetParam().second);
    const bool mudancaAntes = ordem == QLatin1String("mudanca");
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste rede(*servidor, true);
    // A estação que fecha espera a outra soltar o caixa mesmo numa máquina carregada.
    struct TEsperaLonga {
        TEsperaLonga() { DefineLimiteEsperaTravaMs(120000); }
        ~TEsperaLonga() { DefineLimiteEsperaTravaMs(0); }
    } esperaLonga;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const int caixa = AbreCaixa(3, C("50"));
    const int venda = Insere(QStringLiteral("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, "
                                            "ID_ABERTURA_CAIXA, DATA, HORA, ATIVO, PAGA) VALUES (1, 1, 1, %1, "
                                            "CURRENT_DATE, CURRENT_TIME, TRUE, TRUE) RETURNING ID")
                                 .arg(caixa));
    const int pagamento =
        Insere(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, ID_USUARIO, "
                              "VALOR, MULTA, JUROS, TROCO, DATA, HORA, ATIVO) VALUES (%1, %2, 1, 1, 100, 0, 0, 0, "
                              "CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
                   .arg(venda)
                   .arg(caixa));

    // A tela de fechamento lê o caixa antes da outra estação mexer nele.
    auto* f = Abre<TCaixaMovimentoView>(TTelaId::CaixaFechamento);
    ASSERT_TRUE(f);
    ASSERT_EQ(Texto("LabelEmCaixa"), "R$ 150,00");

    QProcess filho;
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QString::fromLatin1(VarPasta), dir.path());
    amb.insert(QStringLiteral("BALVEX_TESTE_FECHAMENTO_PORTA"), QString::number(servidor->Porta()));
    amb.insert(QStringLiteral("BALVEX_TESTE_FECHAMENTO_BANCO"), rede.Parametros().LocalBanco);
    amb.insert(QStringLiteral("BALVEX_TESTE_FECHAMENTO_USUARIO"), servidor->Usuario());
    amb.insert(QStringLiteral("BALVEX_TESTE_FECHAMENTO_SENHA"), servidor->Senha());
    amb.insert(QStringLiteral("BALVEX_TESTE_FECHAMENTO_ORDEM"), ordem);
    amb.insert(QStringLiteral("BALVEX_TESTE_FECHAMENTO_ACAO"), acao);
    amb.insert(QStringLiteral("BALVEX_TESTE_FECHAMENTO_CAIXA"), QString::number(caixa));
    amb.insert(QStringLiteral("BALVEX_TESTE_FECHAMENTO_VENDA"), QString::number(venda));
    amb.insert(QStringLiteral("BALVEX_TESTE_FECHAMENTO_PAGAMENTO"), QString::number(pagamento));
    amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    FilhoSemBuscaDeVazamentos(amb);
    filho.setProcessEnvironment(amb);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    filho.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FechamentoConcorrenteFilho.MudaOPagamentoNumaTransacaoAberta")});
    ASSERT_TRUE(filho.waitForStarted(30000));
    const QString confirma = dir.filePath(QStringLiteral("confirma"));
    // A outra estação está com a transação aberta (com a mudança já feita,
    // na ordem "mudança antes").
    ASSERT_TRUE(EsperaArquivo(dir.filePath(QStringLiteral("segurando")), 120000, &filho))
        << filho.readAll().toStdString();

    // Fechar pela tela. Na ordem "mudança antes" a outra estação confirma
    // logo depois que o fechamento começa (ou ao fim dele): o fechamento que
    // encontra o caixa preso espera por ela.
    std::atomic<bool> fechando{false};
    std::thread sinal;
    if (mudancaAntes)
        sinal = std::thread([&] {
            while (!fechando.load()) QThread::msleep(5);
            QThread::msleep(300);
            CriaArquivo(confirma);
        });
    dialogos.Limpa();
    dialogos.RespondeOpcao(6);
    fechando = true;
    f->btnFecharClick();
    Processa();
    if (sinal.joinable()) sinal.join();
    if (!QFile::exists(confirma)) CriaArquivo(confirma);
    // O filho pode já ter terminado (e o fim já ter sido tratado nos eventos da tela).
    ASSERT_TRUE(filho.state() == QProcess::NotRunning || filho.waitForFinished(120000));
    const QByteArray saida = filho.readAll();
    EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString();
    QFile arquivo(dir.filePath(QStringLiteral("resultado")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << saida.toStdString();
    const QByteArray resultado = arquivo.readAll();

    if (mudancaAntes) {
        // A mudança ficou; o primeiro fechamento viu que o caixa mudou e não
        // fechou; confirmado de novo, fecha com ela.
        EXPECT_EQ(resultado, "1") << saida.toStdString();
        const bool aberto = Linhas(QStringLiteral("SELECT ABERTO FROM ABERTURAS_CAIXAS WHERE ID = %1").arg(caixa)) ==
                            QStringList{"true"};
        EXPECT_TRUE(aberto) << "o primeiro fechamento gravou os totais lidos antes da mudança";
        EXPECT_EQ(dialogos.Avisos().size(), 1);
        EXPECT_TRUE(dialogos.Avisos().join(QLatin1Char('\n')).contains(QStringLiteral("mudou enquanto a tela estava aberta")))
            << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
        if (aberto) {
            dialogos.RespondeOpcao(6);
            f->btnFecharClick();
            Processa();
        }
    } else {
        // O caixa fechou antes: a mudança foi recusada.
        EXPECT_EQ(resultado, "0") << saida.toStdString();
        EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(dialogos.Mensagens().last(), "Caixa fechado com sucesso!");

    // O que ficou gravado é o que as linhas do caixa somam.
    const TTotaisCaixa t = TotaisCaixa(caixa);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ABERTO, RECEITAS, DESPESAS, EM_CAIXA FROM ABERTURAS_CAIXAS WHERE ID = %1")
                         .arg(caixa)),
              QStringList{QStringLiteral("false|%1|%2|%3")
                              .arg((t.Receitas - t.Estornos).ParaTexto(), t.Despesas.ParaTexto(),
                                   t.EmCaixa().ParaTexto())});
    const char* esperado = !mudancaAntes ? "150" : acao == QLatin1String("exclui") ? "50" : "175";
    EXPECT_EQ(t.EmCaixa().ParaTexto(), QString::fromLatin1(esperado));
}

INSTANTIATE_TEST_SUITE_P(Ordens, FechamentoConcorrente,
                         testing::Values(std::pair{"mudanca", "exclui"}, std::pair{"mudanca", "lanca"},
                                         std::pair{"fechamento", "exclui"}, std::pair{"fechamento", "lanca"}));

} // namespace

} // namespace fechamento_concorrente_test
