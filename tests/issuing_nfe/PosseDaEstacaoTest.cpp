// A posse de uma NF entre estações, com processos de verdade num servidor
// Firebird: a pasta do programa clonada em outro computador (o mesmo nome de
// máquina, outra identidade) ganha outra estação e nunca solta pela conta de
// processos a posse de quem a tomou; um veredito só é gravado por quem tem a
// posse da nota.
//
// O teste pai inicia o servidor, grava a nota e roda este mesmo executável
// só com o teste "Estacao", que lê o banco, a pasta do programa, a
// identidade do computador e o seu papel pelo ambiente (sem as variáveis ele
// não faz nada).
#include "bridge/QuorDoxNF.h"
#include "data/QuorCore.h"
#include "data/QuorEstacao.h"
#include "issuing/nfe/dbo.nf_retorno.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "platform/IdentidadeMaquina.h"
#include "platform/PastaPrograma.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/ServidorFirebird.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace posse_da_estacao_test {

namespace {

const char* const VarBanco = "BALVEX_TESTE_POSSE_BANCO";
const char* const VarPorta = "BALVEX_TESTE_POSSE_PORTA";
const char* const VarSenha = "BALVEX_TESTE_POSSE_SENHA";
const char* const VarPasta = "BALVEX_TESTE_POSSE_PASTA";
const char* const VarMaquina = "BALVEX_TESTE_POSSE_MAQUINA";
const char* const VarRede = "BALVEX_TESTE_POSSE_REDE";
const char* const VarNF = "BALVEX_TESTE_POSSE_NF";
const char* const VarPapel = "BALVEX_TESTE_POSSE_PAPEL";

QString Env(const char* nome)
{
    return QString::fromUtf8(qgetenv(nome));
}

class PosseDaEstacao : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }

    struct TEstacao {
        QString pasta, maquina, rede;
    };
    // Roda uma estação com o papel dado até o fim; devolve a saída dela.
    QString Roda(const TBancoTeste& banco, const TServidorFirebird& servidor, const TEstacao& e, int idNF,
                 const char* papel)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(VarBanco), banco.Caminho());
        env.insert(QString::fromLatin1(VarPorta), QString::number(servidor.Porta()));
        env.insert(QString::fromLatin1(VarSenha), servidor.Senha());
        env.insert(QString::fromLatin1(VarPasta), e.pasta);
        env.insert(QString::fromLatin1(VarMaquina), e.maquina);
        env.insert(QString::fromLatin1(VarRede), e.rede);
        env.insert(QString::fromLatin1(VarNF), QString::number(idNF));
        env.insert(QString::fromLatin1(VarPapel), QString::fromLatin1(papel));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        FilhoSemBuscaDeVazamentos(env);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PosseDaEstacao.Estacao")});
        // Um processo que só conecta e grava uma linha: o limite é folga de
        // máquina carregada, não espera de nada.
        const bool terminou = p.waitForFinished(120000);
        const QString saida = QString::fromUtf8(p.readAll());
        EXPECT_TRUE(terminou) << saida.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
        return saida;
    }
};

// O valor de "<marca> <valor>" na saída da estação ("" quando não há).
QString Valor(const QString& saida, const QString& marca)
{
    for (const QString& linha : saida.split(QLatin1Char('\n')))
        if (linha.startsWith(marca + QLatin1Char(' '))) return linha.mid(marca.size() + 1).trimmed();
    return QString();
}

// NFC-e "transmitindo"-ável: rejeitada, com uma versão enviada sem desfecho
// (à espera da consulta da chave, como a de um envio que parou no meio).
int NotaComEnvioSemDesfecho(const TBancoTeste& banco, int numero)
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, CHAVE) VALUES (65, '1', %1, 3, "
                                   "'35260112345678000199650010000000011000000019') RETURNING ID")
                        .arg(numero));
    db.Query.Open();
    const int id = db.Query.Fields(0).AsInteger();
    db.Conexao.Commit();
    banco.Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, TPEMIS, REGISTRO, DIGEST, XML, RESULTADO, "
                                 "TENTATIVA) VALUES (%1, '35260112345678000199650010000000011000000019', 1, "
                                 "CURRENT_TIMESTAMP, 'ZGlnZXN0', '<NFe/>', 0, CURRENT_TIMESTAMP)")
                      .arg(id));
    return id;
}

} // namespace

// Uma estação: na pasta e com a identidade de computador dadas, faz o seu
// papel com a nota e escreve o resultado na saída.
TEST_F(PosseDaEstacao, Estacao)
{
    if (Env(VarBanco).isEmpty()) GTEST_SKIP() << "só roda como estação do teste da posse entre estações";
    TParametrosConexao p;
    p.Tipo = TTipoConexao::tcRedeLinux;
    p.Servidor = QStringLiteral("127.0.0.1");
    p.Porta = qEnvironmentVariableIntValue(VarPorta);
    p.LocalBanco = Env(VarBanco);
    p.Usuario = QStringLiteral("SYSDBA");
    p.Senha = Env(VarSenha);
    DefineParametrosConexao(p);
    DefinePastaPrograma(Env(VarPasta));
    SubstituiIdentidadeDaMaquina(TIdentidadeMaquina{Env(VarMaquina), {Env(VarRede)}});
    IniciaConfig();
    {
        TQuorDB db;
        RegistraEstacao(db);
    }
    const int id = qEnvironmentVariableIntValue(VarNF);
    const QString papel = Env(VarPapel);
    std::printf("posse_estacao %s\n", qPrintable(IdDaEstacao()));
    if (papel == QLatin1String("toma")) {
        // Toma a nota e sai sem soltá-la (o processo dela não existe mais).
        std::printf("posse_tomou %d\n", NovoNFEnvioModel()->trava(id) ? 1 : 0);
    } else if (papel == QLatin1String("retoma")) {
        // O que Transmitir e Consultar fazem antes de tomar a nota.
        RetomaPosseDeProcessoParado(id);
        LiberaPosseAbandonada(id, PrazoPosseContingenciaSegundos, false);
        const bool tomou = NovoNFEnvioModel()->trava(id);
        std::printf("posse_tomou %d\n", tomou ? 1 : 0);
        if (!tomou) std::printf("posse_texto %s\n", qPrintable(TextoNFSendoEnviada(id).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    } else if (papel == QLatin1String("grava217")) {
        // A resposta de uma consulta que a SEFAZ não conhece a chave.
        TRetornoNF r;
        r.Situacao = 3;
        r.cStat = 217;
        r.xMotivo = QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ");
        std::printf("posse_gravou %d\n", NovoNFModel()->gravaConsulta(id, r) ? 1 : 0);
    }
    std::fflush(stdout);
    SubstituiIdentidadeDaMaquina(std::nullopt);
    Config.reset();
    DefineParametrosConexao(std::nullopt);
}

// A estação toma a nota e para no meio (o processo dela some). A mesma
// instalação, de volta no mesmo computador, retoma na hora; a pasta clonada
// em outro computador, com o mesmo nome de máquina, é outra estação: não
// solta a posse pela conta de processos (lá o processo dela não existe, aqui
// pode estar vivo), espera o prazo e diz de quem é a nota e quando fica livre.
TEST_F(PosseDaEstacao, PastaClonadaEmOutraMaquinaNuncaTomaANotaDaOutra)
{
    if (!Env(VarBanco).isEmpty()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    LiberaConexoesBanco();

    struct TCaso {
        const char* nome;
        const char* maquina;
        const char* rede;
        bool toma;
    };
    const TCaso casos[] = {
        {"a mesma instalação depois de parar", "maquina-um", "02:00:00:00:00:01", true},
        {"a pasta clonada em outro computador", "maquina-dois", "02:00:00:00:00:02", false},
        {"clone com o mesmo machine-id e outra placa de rede", "maquina-um", "02:00:00:00:00:03", false},
    };
    int numero = 1;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = NotaComEnvioSemDesfecho(banco, numero++);
        QTemporaryDir original, copia;
        ASSERT_TRUE(original.isValid() && copia.isValid());
        const QString saidaA = Roda(banco, *servidor, {original.path(), QStringLiteral("maquina-um"),
                                                       QStringLiteral("02:00:00:00:00:01")}, id, "toma");
        ASSERT_EQ(Valor(saidaA, QStringLiteral("posse_tomou")), QStringLiteral("1")) << saidaA.toStdString();
        const QString estacaoA = Valor(saidaA, QStringLiteral("posse_estacao"));
        // A pasta do programa inteira, copiada (ou clonada com o disco).
        for (const QString& nome : QDir(original.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(original.filePath(nome), copia.filePath(nome))) << nome.toStdString();

        const QString saidaB = Roda(banco, *servidor, {copia.path(), QString::fromLatin1(c.maquina),
                                                       QString::fromLatin1(c.rede)}, id, "retoma");
        const QString estacaoB = Valor(saidaB, QStringLiteral("posse_estacao"));
        EXPECT_EQ(estacaoB == estacaoA, c.toma) << "estações " << estacaoA.toStdString() << " e " << estacaoB.toStdString();
        EXPECT_EQ(Valor(saidaB, QStringLiteral("posse_tomou")), c.toma ? QStringLiteral("1") : QStringLiteral("0"))
            << saidaB.toStdString();
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1 AND POSSE STARTING "
                                               "WITH '%2/'")
                                    .arg(id)
                                    .arg(c.toma ? estacaoB : estacaoA)),
                  1);
        if (!c.toma) {
            const QString texto = Valor(saidaB, QStringLiteral("posse_texto"));
            const QRegularExpression esperado(
                QStringLiteral("A nota nº %1 está com a estação %2 desde \\d\\d:\\d\\d; se ela parou, fica livre às "
                               "\\d\\d:\\d\\d\\.")
                    .arg(numero - 1)
                    .arg(QRegularExpression::escape(QSysInfo::machineHostName())));
            EXPECT_TRUE(esperado.match(texto).hasMatch()) << texto.toStdString();
        }
    }
    // Cada instalação em outro computador ficou registrada como estação.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ESTACOES")), 5);
}

// Um veredito da consulta (217: a SEFAZ não tem a chave) é gravado na nota
// livre; na nota que outra estação tomou para transmitir depois da leitura,
// nada é gravado: a posse e o "transmitindo" dela ficam.
TEST_F(PosseDaEstacao, VereditoDaConsultaSoDentroDaPosse)
{
    if (!Env(VarBanco).isEmpty()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    LiberaConexoesBanco();
    QTemporaryDir pastaEstacao;
    ASSERT_TRUE(pastaEstacao.isValid());

    struct TCaso {
        const char* nome;
        bool tomadaPorEsta; // este processo (outra estação) tomou a nota para transmitir
        bool grava;
    };
    const TCaso casos[] = {
        {"nota livre, sem versão aberta", false, true},
        {"nota tomada por outra estação para transmitir", true, false},
    };
    int numero = 10;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = NotaComEnvioSemDesfecho(banco, numero++);
        // A versão já teve a sua resposta (rejeitada): a nota fica livre.
        banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET RESULTADO = 3, CSTAT = 225 WHERE ID_NF = %1").arg(id));
        banco.Executa(QStringLiteral("UPDATE NF SET CSTAT = 225 WHERE ID = %1").arg(id));
        if (c.tomadaPorEsta) {
            // Esta estação (o processo do teste, vivo) registra uma versão
            // nova e a envia agora.
            banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
            banco.Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, TPEMIS, REGISTRO, DIGEST, XML, "
                                         "RESULTADO, TENTATIVA, POSSE) VALUES (%1, "
                                         "'35260112345678000199650010000000011000000019', 1, CURRENT_TIMESTAMP, "
                                         "'b3V0cm8=', '<NFe/>', 0, CURRENT_TIMESTAMP, '%2')")
                              .arg(id)
                              .arg(PosseDestaEstacao()));
        }
        const QString saida = Roda(banco, *servidor, {pastaEstacao.path(), QStringLiteral("maquina-consulta"),
                                                      QStringLiteral("02:00:00:00:00:09")}, id, "grava217");
        EXPECT_EQ(Valor(saida, QStringLiteral("posse_gravou")), c.grava ? QStringLiteral("1") : QStringLiteral("0"))
            << saida.toStdString();
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), c.grava ? 3 : 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT CSTAT FROM NF WHERE ID = %1").arg(id)), c.grava ? 217 : 225);
    }
}

} // namespace posse_da_estacao_test
