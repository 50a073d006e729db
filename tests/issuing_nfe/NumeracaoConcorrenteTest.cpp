// Numeração com várias estações ao mesmo tempo: quatro processos num servidor
// Firebird de verdade gravam notas novas juntos; nenhum número se repete e
// nenhum se perde.
//
// O teste pai inicia o servidor, cria o banco e roda este mesmo executável
// quatro vezes só com o teste "Estacao" (TOutraEstacao), que lê a sua parte
// pelo ambiente (fora de um filho ele não faz nada).
#include "data/FirebirdCliente.h"
#include "data/QuorCore.h"
#include "data/QuorEstacao.h"
#include "issuing/nfe/model.nf.h"
#include "platform/PastaPrograma.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <latch>
#include <thread>
#include <cstdio>
#include <memory>
#include <set>

namespace numeracao_concorrente_test {

namespace {

constexpr int Estacoes = 4;
constexpr int NotasPorEstacao = 250;

class NumeracaoConcorrente : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// Uma estação: grava as suas notas NFC-e e sai; uma falha fica no código de saída.
TEST_F(NumeracaoConcorrente, Estacao)
{
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como estação do teste de numeração";
    Config->LembraNFNumero(65, 1);
    const int quantas = TOutraEstacao::Inteiro("QUANTAS");
    int gravadas = 0;
    for (int i = 0; i < quantas; ++i) {
        std::shared_ptr<INF> nf;
        NovoNFModel()->novaNF(65, nf);
        nf->SetSERIE(QStringLiteral("1"));
        try {
            if (NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar()) ++gravadas;
        } catch (const EQuor& e) {
            ADD_FAILURE() << e.Mensagem().toStdString();
        }
    }
    TOutraEstacao::Desconecta();
    EXPECT_EQ(gravadas, quantas);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Quatro estações gravando juntas `notas` notas cada uma; o contador começa
// em 1 ou (semContador) não existe: cada estação o cria a partir da memória
// (1) na primeira nota. Nenhum número se repete nem falta, o contador termina
// no seguinte ao último e fica uma linha só dele.
void QuatroEstacoes(bool semContador, int notas)
{
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    if (semContador) banco.Executa(QStringLiteral("DELETE FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'"));
    else banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') MATCHING (CAMPO)"));
    LiberaConexoesBanco();

    std::vector<std::unique_ptr<TOutraEstacao>> filhos;
    for (int i = 0; i < Estacoes; ++i) {
        filhos.push_back(std::make_unique<TOutraEstacao>(*servidor, banco.Parametros().LocalBanco));
        filhos.back()->Variavel(QStringLiteral("QUANTAS"), notas);
        ASSERT_TRUE(filhos.back()->Inicia(QStringLiteral("NumeracaoConcorrente.Estacao")));
    }
    for (auto& p : filhos) {
        QByteArray saida;
        EXPECT_TRUE(p->Termina(saida, 300000)) << saida.toStdString();
    }

    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT NNF FROM NF WHERE MODELO = 65 ORDER BY NNF"));
    db.Query.Open();
    std::vector<int> numeros;
    for (; !db.Query.Eof(); db.Query.Next()) numeros.push_back(db.Query.Fields(0).AsInteger());
    ASSERT_EQ(int(numeros.size()), Estacoes * notas);
    // Todo número que o contador deu está numa nota (usado, ou inutilizado,
    // que guarda o número) uma vez só.
    QString contador;
    db.getConfig(QStringLiteral("NF_NUMERO_65"), contador);
    std::multiset<int> usados(numeros.begin(), numeros.end());
    for (int n = 1; n < contador.toInt(); ++n) ASSERT_EQ(usados.count(n), 1u) << "número " << n << " sem uso ou repetido";
    EXPECT_EQ(contador, QString::number(Estacoes * notas + 1));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'")), 1);
}

TEST_F(NumeracaoConcorrente, QuatroEstacoesNuncaRepetemNumero)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QuatroEstacoes(false, NotasPorEstacao);
}

// Sem a linha do contador: as quatro criam o contador na primeira nota, ao
// mesmo tempo; nenhuma sobrescreve nem apaga o que a outra criou (e já
// avançou). A corrida está só no começo, daí várias rodadas curtas, cada uma
// um teste (um processo no ctest, e as rodadas em paralelo).
class NumeracaoConcorrenteRodada : public NumeracaoConcorrente, public testing::WithParamInterface<int> {};

TEST_P(NumeracaoConcorrenteRodada, QuatroEstacoesCriandoOContadorJuntas)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    SCOPED_TRACE(GetParam());
    QuatroEstacoes(true, 20);
}

INSTANTIATE_TEST_SUITE_P(Rodadas, NumeracaoConcorrenteRodada, testing::Values(1, 2, 3));

// Uma estação na pasta dada (a identidade dela vem do arquivo Estacao.id
// de lá). "segura": toma o número e grava a nota numa transação que fica
// aberta (o caixa no meio da venda) até o pai mandar confirmar. "salva": a
// nota gravada pela tela. Escreve o número e as mensagens que mostrou.
TEST_F(NumeracaoConcorrente, EstacaoNaPasta)
{
    if (!TOutraEstacao::ConectaBancoComoFilho()) GTEST_SKIP() << "só roda como estação do teste de numeração";
    DefinePastaPrograma(TOutraEstacao::Variavel("PASTA_PROGRAMA"));
    IniciaConfig();
    Config->SetUsuarioID(1);
    Config->LembraNFNumero(65, 1);
    {
        TQuorDB db;
        RegistraEstacao(db);
    }
    std::shared_ptr<INF> nf;
    NovoNFModel()->novaNF(65, nf);
    nf->SetSERIE(QStringLiteral("1"));
    if (TOutraEstacao::Variavel("PAPEL") == QLatin1String("segura")) {
        TQuorDB db;
        TTransacao transacao(db);
        int numero = 0;
        const int id = InsereNFNaTransacao(db, nf, numero);
        TOutraEstacao::AvisaPai(QStringLiteral("segurando"), "numero " + QByteArray::number(id > 0 ? numero : 0) + "\n");
        TOutraEstacao::EsperaPai(QStringLiteral("confirma"));
        transacao.Confirma();
    } else {
        QString erro;
        bool gravou = false;
        try {
            gravou = NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar();
        } catch (const EQuor& e) {
            erro = e.Mensagem();
        }
        std::printf("numero %d\n", gravou ? nf->GetNNF() : 0);
        QStringList textos = dialogos.Mensagens();
        if (!erro.isEmpty()) textos << erro;
        std::printf("mensagens %s\n", qPrintable(textos.join(QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        dialogos.Limpa();
    }
    std::fflush(stdout);
    TOutraEstacao::Desconecta();
}

namespace {

// O valor de "<marca> <valor>" na saída da estação ("" quando não há).
QString Valor(const QString& saida, const QString& marca)
{
    for (const QString& linha : saida.split(QLatin1Char('\n')))
        if (linha.startsWith(marca + QLatin1Char(' '))) return linha.mid(marca.size() + 1).trimmed();
    return QString();
}

} // namespace

// Um caixa toma o número da venda e está gravando a nota (a transação
// aberta). Outro processo com a mesma identidade (o clone do disco dele, ou
// uma segunda cópia) salva uma nota agora: fica com outro número, sem esperar
// e sem texto do banco para o caixa; as duas notas ficam. O caixa que morre
// entre o número e a nota (kill -9: a transação dele volta, a conexão sai do
// servidor) e nunca mais abre: o número dele vai para a próxima nota, de
// outra estação. Todo número do contador fica numa nota, uma vez só.
TEST_F(NumeracaoConcorrente, NumeroDoCaixaQueParouOuDoCloneVivo)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') MATCHING (CAMPO)"));
    LiberaConexoesBanco();
    QTemporaryDir pastaA, pastaOutra;
    ASSERT_TRUE(pastaA.isValid() && pastaOutra.isValid());

    const auto roda = [&](const QString& pasta) {
        TOutraEstacao e(*servidor, banco.Parametros().LocalBanco);
        e.Variavel(QStringLiteral("PASTA_PROGRAMA"), pasta);
        e.Variavel(QStringLiteral("PAPEL"), QStringLiteral("salva"));
        EXPECT_TRUE(e.Inicia(QStringLiteral("NumeracaoConcorrente.EstacaoNaPasta")));
        QByteArray bruta;
        EXPECT_TRUE(e.Termina(bruta, 120000)) << bruta.toStdString();
        return QString::fromUtf8(bruta);
    };
    struct TCaso {
        const char* nome;
        bool morre;  // o caixa morre entre o número e a nota
    };
    const TCaso casos[] = {{"clone vivo no meio da venda", false}, {"caixa morto entre o número e a nota", true}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        TOutraEstacao a(*servidor, banco.Parametros().LocalBanco);
        a.Variavel(QStringLiteral("PASTA_PROGRAMA"), pastaA.path());
        a.Variavel(QStringLiteral("PAPEL"), QStringLiteral("segura"));
        ASSERT_TRUE(a.Inicia(QStringLiteral("NumeracaoConcorrente.EstacaoNaPasta")));
        ASSERT_TRUE(a.Espera(QStringLiteral("segurando"))) << a.Processo().readAll().toStdString();
        const int numeroA = Valor(QString::fromUtf8(a.Le(QStringLiteral("segurando"))), QStringLiteral("numero")).toInt();
        ASSERT_GT(numeroA, 0);
        if (c.morre) {
            ::kill(pid_t(a.Processo().processId()), SIGKILL);
            a.Processo().waitForFinished(30000);
            // Até o servidor ver a conexão cair.
            QElapsedTimer relogio;
            relogio.start();
            while (banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1")
                                     .arg(a.Processo().processId())) > 0 &&
                   relogio.elapsed() < 60000)
                QThread::msleep(50);
        }
        // O clone: a pasta de A; o caixa que nunca mais abre: outra estação.
        const QString saida = roda(c.morre ? pastaOutra.path() : pastaA.path());
        const int numero = Valor(saida, QStringLiteral("numero")).toInt();
        const QString mensagens = Valor(saida, QStringLiteral("mensagens"));
        EXPECT_EQ(mensagens, QString()) << saida.toStdString();
        for (const char* cru : {"GDS", "Linha:", "constraint", "UNQ_"})
            EXPECT_FALSE(mensagens.contains(QLatin1String(cru))) << mensagens.toStdString();
        if (c.morre) {
            EXPECT_EQ(numero, numeroA) << saida.toStdString();
        } else {
            EXPECT_GT(numero, 0) << saida.toStdString();
            EXPECT_NE(numero, numeroA);
            a.Avisa(QStringLiteral("confirma"));
            QByteArray bruta;
            EXPECT_TRUE(a.Termina(bruta, 120000)) << bruta.toStdString();
        }
    }
    // Cada número dado pelo contador está numa nota, uma vez só.
    const int contador =
        banco.Inteiro(QStringLiteral("SELECT CAST(VALOR AS INTEGER) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE MODELO = 65")), contador - 1);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(DISTINCT NNF) FROM NF WHERE MODELO = 65 AND NNF < %1")
                                .arg(contador)),
              contador - 1);
}

// Os usuários do banco de uma loja que dá a cada caixa o seu login (o
// "Usuário do banco" das configurações): criados no servidor do teste, com
// acesso às tabelas e aos geradores, sem ser donos do banco nem
// administradores (o servidor mostra a cada um só as próprias conexões).
void CriaUsuariosDeCaixa(TBancoTeste& banco, const QStringList& usuarios)
{
    QStringList tabelas, geradores;
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        db.Query.Open();
        for (; !db.Query.Eof(); db.Query.Next()) tabelas << db.Query.Fields(0).AsString();
        db.Query.Close();
        db.Query.SetSQL(QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) IN (0, 6)"));
        db.Query.Open();
        for (; !db.Query.Eof(); db.Query.Next()) geradores << db.Query.Fields(0).AsString();
        db.Query.Close();
    }
    for (const QString& u : usuarios) {
        banco.Executa(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2' USING PLUGIN Srp").arg(u, u.toLower()));
        for (const QString& t : tabelas) banco.Executa(QStringLiteral("GRANT ALL ON \"%1\" TO USER %2").arg(t, u));
        for (const QString& g : geradores) banco.Executa(QStringLiteral("GRANT USAGE ON GENERATOR \"%1\" TO USER %2").arg(g, u));
    }
}

// Duas estações, cada uma com o seu usuário do banco (CAIXA1 e CAIXA2),
// tomam o número da venda ao mesmo tempo e gravam a nota sem confirmar (o
// caixa no meio da venda): cada uma fica com o seu número, sem esperar a
// outra, e as duas notas ficam. O servidor não mostra a uma a conexão da
// outra: quem garante o número é a linha dele presa pela transação da nota,
// não o que cada uma vê das outras.
TEST_F(NumeracaoConcorrente, EstacoesComUsuariosDiferentesNuncaTomamOMesmoNumero)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '100') MATCHING (CAMPO)"));
    CriaUsuariosDeCaixa(banco, {QStringLiteral("CAIXA1"), QStringLiteral("CAIXA2")});
    LiberaConexoesBanco();
    QTemporaryDir pasta1, pasta2;
    ASSERT_TRUE(pasta1.isValid() && pasta2.isValid());

    struct TCaixa {
        QString usuario;
        QString pasta;
        std::unique_ptr<TOutraEstacao> estacao;
        int numero = 0;
    };
    TCaixa caixas[] = {{QStringLiteral("CAIXA1"), pasta1.path(), nullptr, 0},
                       {QStringLiteral("CAIXA2"), pasta2.path(), nullptr, 0}};
    for (TCaixa& c : caixas) {
        SCOPED_TRACE(c.usuario.toStdString());
        c.estacao = std::make_unique<TOutraEstacao>(*servidor, banco.Parametros().LocalBanco);
        c.estacao->Variavel(QStringLiteral("USUARIO"), c.usuario);
        c.estacao->Variavel(QStringLiteral("SENHA"), c.usuario.toLower());
        c.estacao->Variavel(QStringLiteral("PASTA_PROGRAMA"), c.pasta);
        c.estacao->Variavel(QStringLiteral("PAPEL"), QStringLiteral("segura"));
        ASSERT_TRUE(c.estacao->Inicia(QStringLiteral("NumeracaoConcorrente.EstacaoNaPasta")));
        // Uma de cada vez: a segunda toma o número com a primeira segurando o dela.
        ASSERT_TRUE(c.estacao->Espera(QStringLiteral("segurando"), 60000)) << c.estacao->Processo().readAll().toStdString();
        c.numero = Valor(QString::fromUtf8(c.estacao->Le(QStringLiteral("segurando"))), QStringLiteral("numero")).toInt();
        EXPECT_GT(c.numero, 0) << c.estacao->Processo().readAll().toStdString();
    }
    EXPECT_NE(caixas[0].numero, caixas[1].numero);
    for (TCaixa& c : caixas) {
        c.estacao->Avisa(QStringLiteral("confirma"));
        QByteArray saida;
        EXPECT_TRUE(c.estacao->Termina(saida, 120000)) << saida.toStdString();
    }
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(DISTINCT NNF) FROM NF WHERE MODELO = 65 AND NNF IN (100, 101)")), 2);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NUMEROS_TOMADOS")), 0);
}

// Um processo que grava notas de muitas threads curtas (duas de cada vez,
// cada uma com a sua conexão): as duas de uma rodada nunca têm o mesmo
// número; a que desfaz deixa o número dela para a próxima. O processo tem
// no máximo uma linha de número tomado no fim (o número que a última
// desfez), não uma por thread, e nada na CONFIG além do contador.
TEST_F(NumeracaoConcorrente, ThreadsCurtasDeUmProcessoDeixamUmaLinhaSo)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    TBancoTeste banco(true);
    banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') MATCHING (CAMPO)"));
    IniciaConfig();
    Config->SetUsuarioID(1);
    Config->LembraNFNumero(65, 1);
    constexpr int Rodadas = 20;
    std::set<int> confirmados;
    for (int rodada = 0; rodada < Rodadas; ++rodada) {
        SCOPED_TRACE(rodada);
        std::latch gravaram(2);
        int numeros[2] = {0, 0};
        QString erros[2];
        auto thread = [&](int i) {
            try {
                std::shared_ptr<INF> nf;
                NovoNFModel()->novaNF(65, nf);
                nf->SetSERIE(QStringLiteral("1"));
                TQuorDB db;
                TTransacao transacao(db);
                const int id = InsereNFNaTransacao(db, nf, numeros[i]);
                if (id <= 0) numeros[i] = 0;
                gravaram.arrive_and_wait();
                if (i == 0) transacao.Confirma();
            } catch (const std::exception& e) {
                erros[i] = TextoErro(e);
                gravaram.count_down();
            }
        };
        std::thread a(thread, 0), b(thread, 1);
        a.join();
        b.join();
        ASSERT_TRUE(erros[0].isEmpty() && erros[1].isEmpty()) << erros[0].toStdString() << erros[1].toStdString();
        ASSERT_GT(numeros[0], 0);
        ASSERT_GT(numeros[1], 0);
        EXPECT_NE(numeros[0], numeros[1]);
        EXPECT_TRUE(confirmados.insert(numeros[0]).second) << numeros[0];
    }
    // Todo número que o contador deu está numa nota confirmada ou é o que
    // ficou tomado (no máximo um).
    const int contador =
        int(banco.Inteiro(QStringLiteral("SELECT CAST(VALOR AS INTEGER) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'")));
    const int sobras = int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NUMEROS_TOMADOS")));
    EXPECT_LE(sobras, 1);
    EXPECT_EQ(contador - 1, Rodadas + sobras);
    for (int n = 1; n < contador; ++n)
        EXPECT_TRUE(confirmados.count(n) ||
                    banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NUMEROS_TOMADOS WHERE NUMERO = %1").arg(n)) == 1)
            << "número " << n << " sem nota e sem linha";
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO STARTING WITH 'NF_NUMERO_65'")), 1);
    Config.reset();
    LiberaConexoesBanco();
}

// O banco de uma versão anterior, com os números tomados anotados na
// CONFIG: a partida os passa para NUMEROS_TOMADOS (com a série, o número e a
// posse com a conexão; a forma sem a série fica com a série em uso; a posse
// sem a conexão e a forma só com o número ficam sem dono) e tira as
// anotações; o contador fica. A partida seguinte não muda nada.
TEST_F(NumeracaoConcorrente, NumerosAnotadosNaConfigPassamNaPartida)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    TBancoTeste banco(true);
    const struct {
        const char* campo;
        const char* valor;
    } anotacoes[] = {
        {"NF_NUMERO_65", "50"},
        {"NF_SERIE_65", "3"},
        {"NF_SERIE_57", "001"},
        {"NF_NUMERO_65#S:2#abc", "7 EST/1@55"},
        {"NF_NUMERO_65#xyz", "8 EST/2@56"},
        {"NF_NUMERO_57_ESTACAO-A", "9"},
        {"NF_NUMERO_58#S:1#q", "10 velha/12"},
        {"NF_NUMERO_55#S:1#z", "abc"},
    };
    for (const auto& a : anotacoes)
        banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('%1', '%2') MATCHING (CAMPO)")
                          .arg(QLatin1String(a.campo), QLatin1String(a.valor)));
    const auto linhas = [&] {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT CAMPO, SERIE, NUMERO, COALESCE(POSSE, '-') FROM NUMEROS_TOMADOS ORDER BY CAMPO, NUMERO"));
        db.Query.Open();
        QStringList l;
        for (; !db.Query.Eof(); db.Query.Next())
            l << QStringLiteral("%1/%2/%3/%4")
                     .arg(db.Query.Fields(0).AsString().trimmed(), db.Query.Fields(1).AsString().trimmed())
                     .arg(db.Query.Fields(2).AsInteger())
                     .arg(db.Query.Fields(3).AsString().trimmed());
        return l;
    };
    const QStringList esperadas = {QStringLiteral("NF_NUMERO_57/1/9/-"), QStringLiteral("NF_NUMERO_58/1/10/-"),
                                   QStringLiteral("NF_NUMERO_65/2/7/EST/1@55"), QStringLiteral("NF_NUMERO_65/3/8/EST/2@56")};
    for (int partida = 0; partida < 2; ++partida) {
        SCOPED_TRACE(partida);
        {
            TQuorDB db;
            db.AtualizaEstrutura();
        }
        EXPECT_EQ(linhas(), esperadas);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO STARTING WITH 'NF_NUMERO_'")), 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT CAST(VALOR AS INTEGER) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'")), 50);
    }
    LiberaConexoesBanco();
}

// Cada estação viva deixa a sua anotação do último número na série. A
// reserva do número pergunta ao servidor pelas conexões vivas (o que o faz
// fotografar todas as conexões do banco, e custa mais a cada estação a
// mais) só quando há uma posse que ele não confirmou há pouco: a primeira
// nota pergunta (e fica com o número de quem morreu, nunca com o de quem
// vive); as seguintes, com as mesmas estações vivas, não perguntam de novo.
TEST_F(NumeracaoConcorrente, AnotacaoDeEstacaoVivaNaoFazPerguntarAoServidorACadaNota)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    TBancoTeste banco(true);
    banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') MATCHING (CAMPO)"));
    IniciaConfig();
    Config->SetUsuarioID(1);
    Config->LembraNFNumero(65, 1);
    // A outra estação, viva: a conexão dela anuncia a posse no servidor.
    TQuorDB viva;
    viva.OpenSQL(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'BALVEX_POSSE', 'OUTRA/77@viva') FROM RDB$DATABASE"));
    viva.Query.Close();
    // A anotação dela (o número 40, ainda sem nota) e a de uma que morreu (41).
    banco.Executa(QStringLiteral("INSERT INTO NUMEROS_TOMADOS (CAMPO, SERIE, NUMERO, POSSE) VALUES ('NF_NUMERO_65', '1', 40, 'OUTRA/77@viva')"));
    banco.Executa(QStringLiteral("INSERT INTO NUMEROS_TOMADOS (CAMPO, SERIE, NUMERO, POSSE) VALUES ('NF_NUMERO_65', '1', 41, 'OUTRA/78@morta')"));

    const struct {
        int numero;
        quint64 consultas;
    } notas[] = {{41, 1}, {1, 0}, {2, 0}};
    for (const auto& n : notas) {
        SCOPED_TRACE(n.numero);
        std::shared_ptr<INF> nf;
        NovoNFModel()->novaNF(65, nf);
        nf->SetSERIE(QStringLiteral("1"));
        const quint64 antes = ConsultasAoMonitoramento();
        ASSERT_TRUE(NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar()) << dialogos.Mensagens().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(nf->GetNNF(), n.numero);
        EXPECT_EQ(ConsultasAoMonitoramento() - antes, n.consultas);
    }
    // O número da viva fica com ela; o da morta saiu (está na nota).
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NUMEROS_TOMADOS WHERE NUMERO = 40 AND POSSE = 'OUTRA/77@viva'")), 1);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NUMEROS_TOMADOS WHERE NUMERO = 41")), 0);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE MODELO = 65 AND NNF = 40")), 0);
    viva.Conexao.Rollback();
    Config.reset();
    LiberaConexoesBanco();
}

} // namespace

}  // namespace numeracao_concorrente_test
