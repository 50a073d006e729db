// Criação do banco e cópia de segurança local com as ferramentas do Firebird:
// uma cópia real verificada, os caminhos de falha com ferramentas de mentira
// no PATH, o espaço livre, o rodízio, o ".\Backup.log" e a senha que nunca
// aparece na linha de comando das ferramentas.
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "data/BancoDanificado.h"
#include "data/QuorEstacao.h"
#include "platform/PastaPrograma.h"
#include "platform/ArquivosFirebird.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Ferramentas.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QProcess>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace backup_test {

namespace {

// gfix que não diz nada e termina bem.
const QByteArray GfixQuieto = "exit 0";
// gbak: a primeira cópia sai com 100 bytes, as seguintes com 4000; a
// restauração de teste cria um banco de 3000 bytes.
const QByteArray GbakPequenoDepoisBom =
    "case \"$1\" in\n"
    " -b) N=$(cat \"$D/n\" 2>/dev/null || echo 0); N=$((N+1)); echo $N > \"$D/n\"\n"
    "     if [ $N -eq 1 ]; then head -c 100 /dev/zero > \"$ULTIMO\"; else head -c 4000 /dev/zero > \"$ULTIMO\"; fi\n"
    "     echo \"gbak: copia $N\";;\n"
    " -c) head -c 3000 /dev/zero > \"$ULTIMO\"; echo 'gbak:finishing, closing, and going home';;\n"
    "esac\nexit 0";
const QByteArray GbakSempreFalha = "echo 'gbak: ERROR: sem acesso'\nexit 1";

QStringList LinhasDoLog(const TPastaTemporaria& pasta)
{
    return QString::fromUtf8(pasta.Le(QStringLiteral("Backup.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString MensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EQuor& e) {
        return e.Mensagem();
    }
    return QString();
}

const QString Hifens = QString(46, QLatin1Char('-'));

class Backup : public TesteComSchema {
protected:
    Backup() = default;
    explicit Backup(TGravacao gravacao) : TesteComSchema(gravacao) {}
    void SetUp() override
    {
        IniciaQuor();
        IniciaConfig();
        DefineLeituraEspacoLivre([](const QString&) { return qint64(10) * 1024 * 1024 * 1024; });
        DefineEsperaBackup([this](int ms) { esperas.push_back(ms); });
    }
    void TearDown() override
    {
        DefineLeituraEspacoLivre({});
        DefineEsperaBackup({});
        DefineRelogioBackup({});
        DefineFabricaFirebirdFiles({});
        Config.reset();
        Tools.reset();
    }
    QStringList Fbks() const
    {
        return QDir(pasta.Arquivo(QStringLiteral("bkp"))).entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Name);
    }
    static ::testing::AssertionResult TemFerramentasReais()
    {
        ::testing::AssertionResult gbak = TemFerramenta(QStringLiteral("gbak"));
        return gbak ? TemFerramenta(QStringLiteral("gfix")) : gbak;
    }

    std::vector<int> esperas;
};

// A cópia de verdade de um banco como o do programa (gravação forçada): o que
// a restauração devolve é um banco que também grava assim.
class BackupGravacaoForcada : public Backup {
protected:
    BackupGravacaoForcada() : Backup(TGravacao::Forcada) {}
};

} // namespace

TEST_F(BackupGravacaoForcada, CopiaRealVerificadaERestauravel)
{
    ASSERT_TRUE(banco.GravacaoForcada());
    ASSERT_TRUE(TemFerramentasReais());
    banco.Executa(QStringLiteral("INSERT INTO VENDEDORES (NOME, ATIVO) VALUES ('MARIA', TRUE)"));
    TQuorDB db;
    db.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM VENDEDORES")); // deixa o objeto conectado
    ASSERT_TRUE(db.BackupLocal());
    EXPECT_TRUE(db.OperacaoOK);
    EXPECT_FALSE(db.Conexao.Connected());

    const QStringList fbks = Fbks();
    ASSERT_EQ(fbks.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}_\\d{2}\\.\\d{2}\\.\\d{2}\\.fbk$")).match(fbks[0]).hasMatch())
        << fbks[0].toStdString();
    EXPECT_EQ(db.ArquivoBackup, QDir::cleanPath(pasta.Arquivo(QStringLiteral("bkp/")) + fbks[0]));
    const QString momento = fbks[0].chopped(4);
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/backup_teste_") + momento + QStringLiteral(".fdb")));
    // Na pasta fica só a cópia e a sequência das cópias: nem o arquivo
    // provisório nem a pasta da restauração de teste.
    EXPECT_EQ(QDir(pasta.Arquivo(QStringLiteral("bkp")))
                  .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList{QStringLiteral(".sequencia-copias")} + fbks);

    const QStringList log = LinhasDoLog(pasta);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^=== BACKUP INICIADO: \\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2} ===$")).match(log.first()).hasMatch())
        << log.first().toStdString();
    EXPECT_EQ(log.value(1), Hifens);
    for (const char* linha : {"[OK] Transações em limbo: nenhuma encontrada", "[OK] Mend: sem problemas encontrados",
                              "[TENTATIVA 1/3] Executando gbak...", "[INFO] Verificando integridade do backup (restore-teste)...",
                              "[OK] Verificação de integridade: BACKUP ÍNTEGRO!", "[OK] Banco temporário de teste removido",
                              "[INFO] Backups encontrados na pasta: 1", "[INFO] Máximo a manter: 7",
                              "[OK] Nenhum backup antigo para remover", "[SUCESSO] Backup concluído e verificado com sucesso!"}) {
        EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << linha;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Arquivo: ") + db.ArquivoBackup));
    EXPECT_TRUE(log.contains(QStringLiteral("[OK] Desconectado do banco")));
    // Um backup em que nada deu errado não avisa nada: o banco foi conferido
    // e continuou no ar.
    EXPECT_TRUE(log.contains(QStringLiteral("[OK] Verificação do banco: nenhum dano encontrado"))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QRegularExpression(QStringLiteral("^\\[(AVISO|ERRO|FALHA|AÇÃO)"))).isEmpty())
        << log.join('\n').toStdString();
    EXPECT_EQ(LeVerificacaoBanco().Situacao, TSituacaoVerificacao::SemDanos);
    EXPECT_EQ(LeVerificacaoBanco().UltimaCopiaBoa, db.ArquivoBackup);
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("=== BACKUP FINALIZADO: ")));
    EXPECT_TRUE(esperas.empty());

    // O banco continua em uso depois da cópia.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDEDORES")), 2);

    // E a cópia restaura num arquivo novo com os dados.
    const QString destino = pasta.Arquivo(QStringLiteral("RESTAURADO.fdb"));
    QString retorno;
    TQuorDB restaura;
    restaura.Restaura(db.ArquivoBackup, destino, retorno);
    EXPECT_TRUE(restaura.OperacaoOK);
    EXPECT_TRUE(retorno.toUpper().contains(QStringLiteral("FINISHING")));
    TParametrosConexao p = banco.Parametros();
    p.LocalBanco = destino;
    TQuorDB novo(p);
    novo.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM VENDEDORES WHERE NOME = 'MARIA'"));
    EXPECT_EQ(novo.Query.Fields(0).AsInteger(), 1);
    novo.OpenSQL(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
    EXPECT_EQ(novo.Query.Fields(0).AsInteger(), 1) << "o banco restaurado grava sem esperar o disco";
}

namespace {

// O arquivo do banco com uma página inteira trocada por bytes ao acaso.
QByteArray ComPaginaEstragada(const QByteArray& banco, qint64 pagina, quint32 semente)
{
    const qint64 tamanho = qint64(uchar(banco[16])) | (qint64(uchar(banco[17])) << 8);
    QByteArray r = banco;
    QRandomGenerator gerador(semente);
    for (qint64 i = 0; i < tamanho; ++i) r[pagina * tamanho + i] = char(gerador.generate() & 0xFF);
    return r;
}

qint64 TamanhoPagina(const QByteArray& banco)
{
    return qint64(uchar(banco[16])) | (qint64(uchar(banco[17])) << 8);
}

bool Grava(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dados) == dados.size();
}

} // namespace

// Uma página do banco estragada onde a partida não lê (a 1, a 2, uma do meio
// e uma do fim das que o banco usa): a verificação do backup da saída
// acha o dano, o mend não roda (o conserto é do suporte), o rodízio não apaga
// cópia nenhuma, e o resultado fica para a partida seguinte, com a última
// cópia boa, que não é trocada pela cópia do banco estragado.
TEST_F(Backup, DanoNumaPaginaAchadoNaSaidaGuardaAUltimaCopiaBoa)
{
    ASSERT_TRUE(TemFerramentasReais());
    TQuorDB primeiro;
    ASSERT_TRUE(primeiro.BackupLocal());
    const QString boa = primeiro.ArquivoBackup;
    ASSERT_EQ(LeVerificacaoBanco().UltimaCopiaBoa, boa);
    LiberaConexoesBanco();

    const QString arquivo = banco.Parametros().LocalBanco;
    QByteArray original;
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        original = f.readAll();
    }
    const qint64 paginas = original.size() / TamanhoPagina(original);
    ASSERT_GT(paginas, 20);
    const struct {
        const char* nome;
        qint64 pagina;
    } casos[] = {{"página 1", 1}, {"página 2", 2}, {"meio", paginas / 2}, {"fim", paginas - paginas / 8}};
    // A verificação presa numa página estragada não segura o teste.
    DefineLimiteVerificacao(20000);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ASSERT_TRUE(Grava(arquivo, ComPaginaEstragada(original, caso.pagina, quint32(caso.pagina))));
        TQuorDB db;
        const QString msg = MensagemDe([&] { db.BackupLocal(); });
        LiberaConexoesBanco();
        const TVerificacaoBanco v = LeVerificacaoBanco();
        // Achados, ou a verificação presa até o limite (sem veredito: a
        // partida confere de novo); nunca sem danos.
        EXPECT_TRUE(VerificacaoAchouDanos(v.Situacao) || v.Situacao == TSituacaoVerificacao::NaoTerminou)
            << int(v.Situacao) << " " << msg.toStdString();
        EXPECT_EQ(v.UltimaCopiaBoa, boa);
        EXPECT_TRUE(QFileInfo::exists(boa));
        EXPECT_TRUE(MensagemVerificacaoBanco(v).contains(QDir::toNativeSeparators(boa)));
        const QStringList log = LinhasDoLog(pasta);
        EXPECT_FALSE(log.filter(QStringLiteral("[INFO] Transações em limbo, mend")).isEmpty())
            << log.join('\n').toStdString();
        EXPECT_TRUE(log.filter(QStringLiteral("[INFO] Rodízio suspenso")).size() == 1) << log.join('\n').toStdString();
        EXPECT_TRUE(log.filter(QStringLiteral("[OK] Backup antigo removido")).isEmpty());
        ASSERT_TRUE(Grava(arquivo, original));
    }
    DefineLimiteVerificacao(0);
}

// A verificação da saída com o limite que o programa leva (3 minutos mais
// 200 ms por MB do banco), sem troca nenhuma: num banco sem danos ela
// termina dentro dele, e a cópia é a última cópia boa.
TEST_F(Backup, VerificacaoDaSaidaComOLimiteQueOProgramaLeva)
{
    ASSERT_TRUE(TemFerramentasReais());
    DefineLimiteVerificacao(0);
    const qint64 bytes = QFileInfo(QDir::cleanPath(CaminhoPrograma(banco.Parametros().LocalBanco))).size();
    ASSERT_GT(bytes, 0);
    const qint64 limite = 3 * 60 * 1000 + bytes / 1048576 * 200;
    EXPECT_EQ(LimiteVerificacaoMs(bytes), limite);
    TQuorDB db;
    ASSERT_TRUE(db.BackupLocal());
    const QStringList log = LinhasDoLog(pasta);
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Verificação do banco (gfix -v -full): tempo limite de ") +
                             TextoDuracao(limite)))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[OK] Verificação do banco: nenhum dano encontrado"))) << log.join('\n').toStdString();
    const TVerificacaoBanco v = LeVerificacaoBanco();
    EXPECT_EQ(v.Situacao, TSituacaoVerificacao::SemDanos);
    EXPECT_EQ(v.UltimaCopiaBoa, db.ArquivoBackup);
}

// A verificação presa (o gfix que não termina, num disco lento ou numa página
// estragada): no tempo limite ela é encerrada, e não é veredito. Nenhuma
// ferramenta roda depois dela no banco (nem a cópia, que o mesmo banco
// prenderia), o rodízio não apaga nada, e a mensagem diz que não se sabe e que
// a partida seguinte confere de novo.
TEST_F(Backup, VerificacaoQueNaoTerminaNoLimiteNaoEVeredito)
{
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), GfixQuieto);
    falsas.Cria(QStringLiteral("gbak"), GbakPequenoDepoisBom);
    QString boa;
    {
        TQuorDB db;
        ASSERT_TRUE(db.BackupLocal());
        boa = db.ArquivoBackup;
    }
    ASSERT_EQ(LeVerificacaoBanco().UltimaCopiaBoa, boa);
    // Cópias antigas além das que o rodízio guarda.
    for (int dia = 1; dia <= 8; ++dia)
        pasta.Grava(QStringLiteral("bkp/2020.01.0%1_10.00.00.fbk").arg(dia), "copia antiga");
    const QStringList antes = Fbks();
    ASSERT_EQ(antes.size(), 9);

    falsas.Cria(QStringLiteral("gfix"), "case \"$1\" in -v) exec sleep 600;; esac\nexit 0");
    const int chamadasAntes = int(falsas.Chamadas().size());
    DefineLimiteVerificacao(2000);
    TQuorDB db;
    QElapsedTimer relogio;
    relogio.start();
    const QString msg = MensagemDe([&] { db.BackupLocal(); });
    DefineLimiteVerificacao(0);
    EXPECT_LT(relogio.elapsed(), 20000);
    EXPECT_FALSE(db.OperacaoOK);

    const TVerificacaoBanco v = LeVerificacaoBanco();
    EXPECT_EQ(v.Situacao, TSituacaoVerificacao::NaoTerminou);
    EXPECT_FALSE(VerificacaoAchouDanos(v.Situacao));
    EXPECT_EQ(v.UltimaCopiaBoa, boa);
    EXPECT_TRUE(v.Resumo.contains(QStringLiteral("a verificação não terminou em 2 segundos"))) << v.Resumo.toStdString();
    const QString aviso = MensagemVerificacaoBanco(v);
    EXPECT_TRUE(aviso.contains(QStringLiteral("não quer dizer que o banco tem danos"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("Na próxima abertura o sistema confere o banco de novo"))) << aviso.toStdString();
    EXPECT_FALSE(aviso.contains(QStringLiteral("Não use o sistema"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QDir::toNativeSeparators(boa))) << aviso.toStdString();
    EXPECT_EQ(msg.section(QuebraMensagem, 1), aviso) << msg.toStdString();
    EXPECT_EQ(Fbks(), antes);

    const QStringList chamadas = falsas.Chamadas().mid(chamadasAntes);
    ASSERT_FALSE(chamadas.isEmpty());
    EXPECT_TRUE(chamadas.first().startsWith(QStringLiteral("gfix -v -full -n "))) << chamadas.join('\n').toStdString();
    EXPECT_TRUE(chamadas.filter(QStringLiteral("gbak")).isEmpty()) << chamadas.join('\n').toStdString();
    EXPECT_TRUE(chamadas.filter(QStringLiteral("-mend")).isEmpty()) << chamadas.join('\n').toStdString();
    const QStringList log = LinhasDoLog(pasta);
    EXPECT_TRUE(log.filter(QStringLiteral("[AVISO] Verificação do banco: não terminou em 2 segundos")).size() == 1)
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("[INFO] Rodízio suspenso")).size() == 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Última cópia boa (guardada): ") + boa)) << log.join('\n').toStdString();
}

// Um banco em que a verificação da saída acha danos: depois do veredito nada
// abre o arquivo (nem gfix -rollback, -mend, -online, nem gbak), os bytes
// ficam como a verificação os deixou, nenhuma cópia ganha nome de backup nem
// entra no rodízio, e o arquivo como está fica à parte para o suporte, com um
// nome que diz o que ele é.
TEST_F(Backup, BancoComDanosNaoEGravadoDepoisDoVereditoNemViraBackup)
{
    ASSERT_TRUE(TemFerramentasReais());
    const QString gfixReal = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    const QString gbakReal = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    QString boa;
    {
        TQuorDB db;
        ASSERT_TRUE(db.BackupLocal());
        boa = db.ArquivoBackup;
    }
    LiberaConexoesBanco();
    const QString arquivo = banco.Parametros().LocalBanco;
    QByteArray original;
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        original = f.readAll();
    }
    const qint64 paginas = original.size() / TamanhoPagina(original);
    ASSERT_TRUE(Grava(arquivo, ComPaginaEstragada(original, paginas / 2, 7)));

    // As ferramentas de verdade; a primeira verificação guarda o arquivo como
    // ela o deixou (o veredito sai dela).
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"),
                "'" + QFile::encodeName(gfixReal) + "' \"$@\"; R=$?\n"
                "if [ \"$1\" = -v ] && [ ! -f \"$D/veredito.fdb\" ]; then cp '" + QFile::encodeName(arquivo) +
                    "' \"$D/veredito.fdb\"; fi\nexit $R");
    falsas.Cria(QStringLiteral("gbak"), "exec '" + QFile::encodeName(gbakReal) + "' \"$@\"");
    DefineLimiteVerificacao(60000);
    TQuorDB db;
    const QString msg = MensagemDe([&] { db.BackupLocal(); });
    DefineLimiteVerificacao(0);
    LiberaConexoesBanco();

    EXPECT_FALSE(db.OperacaoOK);
    const TVerificacaoBanco v = LeVerificacaoBanco();
    ASSERT_EQ(v.Situacao, TSituacaoVerificacao::Danos) << msg.toStdString();
    EXPECT_EQ(v.UltimaCopiaBoa, boa);
    QByteArray veredito, depois;
    {
        QFile a(falsas.Pasta() + QStringLiteral("/veredito.fdb")), b(arquivo);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        veredito = a.readAll();
        depois = b.readAll();
    }
    EXPECT_TRUE(veredito == depois) << "o banco com danos foi gravado depois do veredito";
    const QStringList chamadas = falsas.Chamadas();
    ASSERT_FALSE(chamadas.isEmpty());
    EXPECT_TRUE(chamadas.first().startsWith(QStringLiteral("gfix -v -full -n "))) << chamadas.join('\n').toStdString();
    EXPECT_EQ(chamadas.size(), 1) << chamadas.join('\n').toStdString();

    EXPECT_EQ(Fbks(), QStringList{QFileInfo(boa).fileName()});
    const QStringList apartadas =
        QDir(pasta.Arquivo(QStringLiteral("bkp/danificados"))).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(apartadas.size(), 1) << apartadas.join(' ').toStdString();
    EXPECT_TRUE(apartadas.first().startsWith(QStringLiteral("BANCO-COM-DANOS_"))) << apartadas.first().toStdString();
    EXPECT_FALSE(apartadas.first().endsWith(QStringLiteral(".fbk")));
    EXPECT_TRUE(msg.contains(QStringLiteral("achou danos"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("(ela não é um backup)"))) << msg.toStdString();
    const QStringList log = LinhasDoLog(pasta);
    EXPECT_TRUE(log.filter(QStringLiteral("[SUCESSO]")).isEmpty()) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("[INFO] Cópia do banco com danos (não é backup; para o suporte): ")).size(), 1)
        << log.join('\n').toStdString();
    ASSERT_TRUE(Grava(arquivo, original));
}

// O cabeçalho que a conexão da conferência grava volta ao de antes só quando
// é seguro: depois da conferência sozinha, os bytes e a data de modificação
// voltam; com uma transação feita depois dela (o cabeçalho mudou além da
// conexão), ou com o arquivo aberto por uma conexão, nada é gravado, e o
// motivo volta.
TEST_F(Backup, CabecalhoDeAntesDaConferenciaVoltaSoSemOutraMudanca)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gfix")));
    const QString arquivo = banco.Caminho();
    const QDateTime modificado(QDate(2026, 12, 1), QTime(18, 0, 0, 123));
    const struct {
        const char* nome;
        bool transacao, aberto;
        const char* motivo;
    } casos[] = {
        {"só a conferência", false, false, ""},
        {"uma transação depois", true, false, "mudou além do que a conexão grava"},
        {"uma conexão aberta", false, true, "o arquivo está aberto por outro processo"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        LiberaConexoesBanco();
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(modificado, QFileDevice::FileModificationTime));
        }
        QByteArray antes;
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            antes = f.readAll();
        }
        const TArquivoAntesDaConferencia comoEstava(banco.Parametros());
        const TResultadoFerramenta r = ExecutaVerificacaoBanco(banco.Parametros());
        ASSERT_EQ(SituacaoDaVerificacao(r.Saida), TSituacaoVerificacao::SemDanos) << r.Saida.toStdString();
        if (caso.transacao) {
            banco.Executa(QStringLiteral("UPDATE VENDEDORES SET NOME = NOME WHERE 1 = 0"));
            LiberaConexoesBanco();
        }
        std::optional<TQuorDB> conexao;
        if (caso.aberto) {
            conexao.emplace(banco.Parametros());
            conexao->OpenSQL(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE"));
        }
        const QString motivo = comoEstava.Devolve();
        conexao.reset();
        LiberaConexoesBanco();
        QByteArray depois;
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            depois = f.readAll();
        }
        const qsizetype pagina = TamanhoPagina(antes);
        if (*caso.motivo == '\0') {
            EXPECT_TRUE(motivo.isEmpty()) << motivo.toStdString();
            EXPECT_TRUE(depois == antes);
            EXPECT_EQ(QFileInfo(arquivo).lastModified(), modificado);
        } else {
            EXPECT_TRUE(motivo.contains(QString::fromUtf8(caso.motivo))) << motivo.toStdString();
            EXPECT_FALSE(depois.left(pagina) == antes.left(pagina)) << "o cabeçalho de antes foi gravado de volta";
        }
    }
}

// O banco com as páginas que um programa derrubado no meio de uma gravação
// deixa soltas (marcadas em uso e de ninguém): a verificação as acha como
// avisos; a saída as libera, confere de novo e segue como num banco sem
// danos: a cópia é feita e é a última cópia boa, o rodízio corre, e a
// partida seguinte não tem caixa a mostrar.
TEST_F(Backup, PaginasSoltasDeUmaQuedaSaoLiberadasENaoSaoDanos)
{
    ASSERT_TRUE(TemFerramentasReais());
    LiberaConexoesBanco();
    const QString arquivo = banco.Parametros().LocalBanco;
    QByteArray dados;
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        dados = f.readAll();
    }
    // A primeira página de inventário (a 1): um bit por página, 1 = livre,
    // depois do cabeçalho dela (28 bytes).
    const qint64 tamanho = TamanhoPagina(dados);
    const qint64 paginas = dados.size() / tamanho;
    const qint64 bits = tamanho + 28;
    QList<qint64> livres;
    for (qint64 i = 0; i < paginas; ++i)
        if ((uchar(dados[bits + i / 8]) >> (i % 8)) & 1) livres << i;
    ASSERT_GE(livres.size(), 2) << "o banco do teste não tem páginas livres";
    for (const qint64 i : {livres.last(), livres[livres.size() - 2]})
        dados[bits + i / 8] = char(uchar(dados[bits + i / 8]) & ~(1 << (i % 8)));
    ASSERT_TRUE(Grava(arquivo, dados));
    ASSERT_EQ(SituacaoDaVerificacao(ExecutaVerificacaoBanco(banco.Parametros()).Saida), TSituacaoVerificacao::Avisos);

    TQuorDB db;
    ASSERT_TRUE(db.BackupLocal()) << LinhasDoLog(pasta).join('\n').toStdString();
    const QStringList log = LinhasDoLog(pasta);
    const TVerificacaoBanco v = LeVerificacaoBanco();
    EXPECT_EQ(v.Situacao, TSituacaoVerificacao::SemDanos) << log.join('\n').toStdString();
    EXPECT_EQ(v.UltimaCopiaBoa, db.ArquivoBackup);
    EXPECT_TRUE(log.contains(QStringLiteral("[OK] Verificação do banco depois de liberar as páginas: nenhum dano "
                                            "encontrado")))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("Rodízio suspenso")).isEmpty()) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Máximo a manter: 7"))) << log.join('\n').toStdString();
    LiberaConexoesBanco();
    EXPECT_EQ(SituacaoDaVerificacao(ExecutaVerificacaoBanco(banco.Parametros()).Saida), TSituacaoVerificacao::SemDanos);
}

TEST_F(Backup, ArquivoPequenoEApagadoEOutraTentativaVemDepoisDe5Segundos)
{
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), GfixQuieto);
    falsas.Cria(QStringLiteral("gbak"), GbakPequenoDepoisBom);
    TQuorDB db;
    ASSERT_TRUE(db.BackupLocal());
    EXPECT_EQ(esperas, std::vector<int>{5000});

    const QStringList log = LinhasDoLog(pasta);
    const int pequeno = log.indexOf(QStringLiteral("[ERRO] Arquivo muito pequeno: 100 bytes"));
    ASSERT_GE(pequeno, 0);
    EXPECT_EQ(log.value(pequeno + 1), QStringLiteral("       Mínimo esperado: 512 bytes"));
    EXPECT_EQ(log.value(pequeno + 2), QStringLiteral("[INFO] Aguardando 5 segundos antes da próxima tentativa..."));
    EXPECT_EQ(log.value(pequeno + 3), QStringLiteral("[TENTATIVA 2/3] Executando gbak..."));
    EXPECT_EQ(log.value(pequeno + 4), QStringLiteral("gbak: copia 2"));
    EXPECT_TRUE(log.contains(QStringLiteral("[OK] Tamanho: 4.000 bytes")));
    EXPECT_TRUE(log.contains(QStringLiteral("[OK] Banco temporário criado com 3.000 bytes")));
    EXPECT_EQ(Fbks().size(), 1);

    // Ferramentas e argumentos, sem usuário nem senha na linha de comando.
    // O gbak grava com um nome provisório na pasta de backup, a restauração de
    // teste lê esse arquivo numa pasta de verificação ao lado, e só então a
    // cópia recebe o nome de backup.
    const QStringList chamadas = falsas.Chamadas();
    // A verificação das páginas do banco (só leitura) vem antes de tudo.
    ASSERT_EQ(chamadas.size(), 7);
    const QString banco_ = QDir::cleanPath(banco.Caminho());
    const QString bkp = QDir::cleanPath(pasta.Arquivo(QStringLiteral("bkp")));
    const QString momento = QFileInfo(db.ArquivoBackup).completeBaseName();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString parcial = bkp + QStringLiteral("/.") + momento + QLatin1Char('.') + pid + QStringLiteral(".fbk-parcial");
    EXPECT_EQ(chamadas[0], QStringLiteral("gfix -v -full -n ") + banco_);
    EXPECT_EQ(chamadas[1], QStringLiteral("gfix -rollback all ") + banco_);
    EXPECT_EQ(chamadas[2], QStringLiteral("gfix -mend ") + banco_);
    EXPECT_EQ(chamadas[3], QStringLiteral("gbak -b -v -z -l -g -t ") + banco_ + QLatin1Char(' ') + parcial);
    EXPECT_EQ(chamadas[5], QStringLiteral("gbak -c -v ") + parcial + QLatin1Char(' ') + bkp + QStringLiteral("/.verificacao-") +
                               pid + QStringLiteral("/backup_teste_") + momento + QStringLiteral(".fdb"));
    EXPECT_EQ(chamadas[6], QStringLiteral("gfix -online ") + banco_);
    EXPECT_EQ(db.ArquivoBackup, bkp + QLatin1Char('/') + momento + QStringLiteral(".fbk"));
}

TEST_F(Backup, TresFalhasLevantamEOLogGuardaSoAUltimaCopia)
{
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), GfixQuieto);
    falsas.Cria(QStringLiteral("gbak"), GbakPequenoDepoisBom);
    {
        TQuorDB db;
        ASSERT_TRUE(db.BackupLocal());
    }
    ASSERT_TRUE(LinhasDoLog(pasta).contains(QStringLiteral("[SUCESSO] Backup concluído e verificado com sucesso!")));
    esperas.clear();

    falsas.Cria(QStringLiteral("gbak"), GbakSempreFalha);
    TQuorDB db;
    const QString msg = MensagemDe([&] { db.BackupLocal(); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("TQuorDB - BackupExtraLocal: Linha: "))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("\rNenhuma cópia nova foi feita: a ferramenta de cópia do Firebird falhou "
                                            "nas 3 tentativas"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("\rAs cópias anteriores estão intactas na pasta \""))) << msg.toStdString();
    EXPECT_FALSE(db.OperacaoOK);
    EXPECT_TRUE(db.ArquivoBackup.isEmpty());
    EXPECT_EQ(esperas, (std::vector<int>{5000, 5000}));

    const QStringList log = LinhasDoLog(pasta);
    EXPECT_FALSE(log.contains(QStringLiteral("[SUCESSO] Backup concluído e verificado com sucesso!")));
    EXPECT_EQ(log.count(QStringLiteral("[ERRO] gbak não executou. Retorno: gbak: ERROR: sem acesso")), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("[ERRO] Backup falhou após 3 tentativas! Verificação de integridade ignorada.")));
    EXPECT_TRUE(log.contains(QStringLiteral("[OK] Banco liberado para conexões")));
    ASSERT_GE(log.size(), 4);
    EXPECT_TRUE(log[log.size() - 4].startsWith(QStringLiteral("[FALHA] Nenhuma cópia nova foi feita: a ferramenta de "
                                                              "cópia do Firebird falhou nas 3 tentativas")))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log[log.size() - 3].startsWith(QStringLiteral("[INFO] As cópias anteriores estão intactas na pasta ")));
    EXPECT_TRUE(log[log.size() - 2].startsWith(QStringLiteral("[AÇÃO] Saia do sistema de novo para tentar outra vez")));
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("=== BACKUP NÃO REALIZADO: ")));
    // O gfix -online roda mesmo com a cópia falhando.
    EXPECT_TRUE(falsas.Chamadas().last().startsWith(QStringLiteral("gfix -online ")));
}

// Pouco espaço no disco da pasta de backup: nenhuma cópia é tentada, mas o
// banco ainda é verificado (um dano não espera o disco ser liberado), e o
// que se diz ao usuário é a causa, que as cópias anteriores estão intactas e
// o que fazer. Nenhuma outra ferramenta mexe no banco, e o rodízio não apaga.
TEST_F(Backup, PoucoEspacoNaoFazCopiaMasVerificaOBanco)
{
    TFerramentasFalsas falsas;
    // A verificação acha um dano.
    falsas.Cria(QStringLiteral("gfix"), "case \"$1\" in -v) echo 'Summary of validation errors'; "
                                        "echo '        Number of record level errors       : 1';; esac\nexit 0");
    falsas.Cria(QStringLiteral("gbak"), GbakPequenoDepoisBom);
    QString pastaLida;
    DefineLeituraEspacoLivre([&](const QString& p) {
        pastaLida = p;
        return qint64(400) * 1048576 + 1000;
    });
    pasta.Grava(QStringLiteral("bkp/2025.01.01_10.00.00.fbk"), "copia anterior");
    TQuorDB db;
    const QString msg = MensagemDe([&] { db.BackupLocal(); });
    EXPECT_FALSE(db.OperacaoOK);
    // Os danos primeiro; depois a falta de espaço, com o que fazer.
    EXPECT_TRUE(msg.contains(MensagemVerificacaoBanco(LeVerificacaoBanco()))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("As cópias anteriores estão intactas na pasta \"") +
                             QDir::toNativeSeparators(pastaLida) + QStringLiteral("\".")))
        << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("\rAlém disso, o disco da pasta de backup tem só 400 MB "
                                            "livres, e o backup precisa de pelo menos 500 MB.\rLibere espaço")))
        << msg.toStdString();
    EXPECT_EQ(pastaLida, QDir::cleanPath(pasta.Arquivo(QStringLiteral("bkp"))));
    const QStringList chamadas = falsas.Chamadas();
    ASSERT_EQ(chamadas.size(), 1) << chamadas.join('\n').toStdString();
    EXPECT_TRUE(chamadas.first().startsWith(QStringLiteral("gfix -v -full -n "))) << chamadas.first().toStdString();
    EXPECT_EQ(Fbks(), QStringList{QStringLiteral("2025.01.01_10.00.00.fbk")});
    // O dano fica para a partida seguinte.
    const TVerificacaoBanco v = LeVerificacaoBanco();
    EXPECT_EQ(v.Situacao, TSituacaoVerificacao::Danos);
    EXPECT_TRUE(v.Quando.isValid() && v.Quando.secsTo(QDateTime::currentDateTime()) < 120);

    const QStringList log = LinhasDoLog(pasta);
    ASSERT_GE(log.size(), 6);
    EXPECT_EQ(log[2], QStringLiteral("[ERRO CRÍTICO] Espaço em disco insuficiente!"));
    EXPECT_EQ(log[3], QStringLiteral("Disponível: 400 MB"));
    EXPECT_EQ(log[4], QStringLiteral("Necessário: 500 MB (mínimo)"));
    EXPECT_TRUE(log.filter(QStringLiteral("[ERRO] Verificação do banco: DANOS ENCONTRADOS!")).size() == 1)
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("[OK] Backup antigo removido")).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] o disco da pasta de backup tem só "
                                            "400 MB livres, e o backup precisa de pelo menos 500 MB.")))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("=== BACKUP NÃO REALIZADO: "))) << log.join('\n').toStdString();
}

// Disco cheio no meio da cópia, ou a pasta de backup somente leitura: o fim
// do Backup.log e o erro dizem em português que nenhuma cópia nova foi
// feita, que as anteriores estão intactas e o que fazer (espaço, permissão);
// a saída do gbak, em inglês, fica acima, como detalhe.
TEST_F(Backup, BackupQueFalhaDizNoLogQueAsCopiasAnterioresEstaoIntactasEOQueFazer)
{
    const struct {
        const char* nome;
        QByteArray saidaGbak;
        const char* causa;
        const char* acao;
    } casos[] = {
        {"disco cheio",
         "gbak: ERROR:I/O error during \"write\" operation for file \"x.fbk\"\ngbak: ERROR:    Error while trying to "
         "write to file\ngbak: ERROR:    No space left on device\ngbak:Exiting before completion due to errors",
         "o disco da pasta de backup ficou cheio durante a cópia.", "Libere espaço no disco da pasta \""},
        {"pasta somente leitura",
         "gbak: ERROR:cannot open backup file x.fbk\ngbak: ERROR:    Exiting before completion due to errors\n"
         "gbak: ERROR:    Permission denied",
         "a pasta de backup não aceita gravação (sem permissão, ou num disco somente leitura).",
         "Dê permissão de gravação na pasta \""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TFerramentasFalsas falsas;
        falsas.Cria(QStringLiteral("gfix"), GfixQuieto);
        falsas.Cria(QStringLiteral("gbak"), "case \"$1\" in -b) cat <<'FIM'\n" + caso.saidaGbak + "\nFIM\nexit 1;; esac\nexit 0");
        pasta.Grava(QStringLiteral("bkp/2025.01.01_10.00.00.fbk"), "copia anterior");
        TQuorDB db;
        const QString msg = MensagemDe([&] { db.BackupLocal(); });
        EXPECT_TRUE(msg.contains(QStringLiteral("\rNenhuma cópia nova foi feita: ") + QString::fromUtf8(caso.causa) +
                                 QStringLiteral("\rAs cópias anteriores estão intactas na pasta \"")))
            << msg.toStdString();
        EXPECT_TRUE(msg.contains(QString::fromUtf8(caso.acao))) << msg.toStdString();
        EXPECT_FALSE(msg.contains(QStringLiteral("gbak"))) << msg.toStdString();
        EXPECT_EQ(pasta.Le(QStringLiteral("bkp/2025.01.01_10.00.00.fbk")), QByteArray("copia anterior"));

        const QStringList log = LinhasDoLog(pasta);
        ASSERT_GE(log.size(), 4);
        EXPECT_EQ(log[log.size() - 4], QStringLiteral("[FALHA] Nenhuma cópia nova foi feita: ") + QString::fromUtf8(caso.causa));
        EXPECT_EQ(log[log.size() - 3], QStringLiteral("[INFO] As cópias anteriores estão intactas na pasta ") +
                                           QDir::cleanPath(pasta.Arquivo(QStringLiteral("bkp"))) + QLatin1Char('.'));
        EXPECT_TRUE(log[log.size() - 2].startsWith(QStringLiteral("[AÇÃO] ") + QString::fromUtf8(caso.acao)))
            << log.join('\n').toStdString();
        EXPECT_TRUE(log.last().startsWith(QStringLiteral("=== BACKUP NÃO REALIZADO: ")));
        EXPECT_TRUE(log.filter(QStringLiteral("IMEDIATAMENTE")).isEmpty()) << log.join('\n').toStdString();
        // O inglês do gbak fica no log, como detalhe.
        EXPECT_FALSE(log.filter(QStringLiteral("gbak: ERROR:")).isEmpty());
    }
}

// O Backup.log diz que um backup começou antes de qualquer ferramenta rodar:
// um corte no meio (kill -9, queda de energia) não deixa à vista o "BACKUP
// FINALIZADO" da saída anterior como se fosse o último backup.
TEST_F(Backup, BackupEmAndamentoJaApareceNoLogAntesDaCopia)
{
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), GfixQuieto);
    falsas.Cria(QStringLiteral("gbak"), GbakPequenoDepoisBom);
    {
        TQuorDB db;
        ASSERT_TRUE(db.BackupLocal());
    }
    ASSERT_TRUE(LinhasDoLog(pasta).last().startsWith(QStringLiteral("=== BACKUP FINALIZADO: ")));
    // O log como está no instante da cópia: o que sobraria de um corte ali.
    const QString log = pasta.Arquivo(QStringLiteral("Backup.log"));
    falsas.Cria(QStringLiteral("gbak"), "case \"$1\" in -b) cp '" + QFile::encodeName(log) + "' \"$D/no-corte.log\"; exit 1;; esac\nexit 0");
    TQuorDB db;
    MensagemDe([&] { db.BackupLocal(); });
    QFile f(falsas.Pasta() + QStringLiteral("/no-corte.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList noCorte = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(noCorte.isEmpty());
    EXPECT_TRUE(noCorte.first().startsWith(QStringLiteral("=== BACKUP INICIADO: "))) << noCorte.join('\n').toStdString();
    EXPECT_TRUE(noCorte.filter(QStringLiteral("BACKUP FINALIZADO")).isEmpty()) << noCorte.join('\n').toStdString();
    EXPECT_TRUE(noCorte.last().startsWith(QStringLiteral("[INFO] Backup em andamento. Se o arquivo termina nesta "
                                                         "linha, este backup foi cortado no meio")))
        << noCorte.join('\n').toStdString();
}

TEST_F(Backup, EspacoIlegivelSoAvisa)
{
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), GfixQuieto);
    falsas.Cria(QStringLiteral("gbak"), GbakPequenoDepoisBom);
    DefineLeituraEspacoLivre([](const QString&) -> qint64 { throw EQuor(QStringLiteral("unidade sumiu")); });
    TQuorDB db;
    EXPECT_TRUE(db.BackupLocal());
    EXPECT_TRUE(LinhasDoLog(pasta).contains(QStringLiteral("[AVISO] Não foi possível verificar espaço em disco: unidade sumiu")));
}

// Disco cheio no meio da cópia: o gbak deixa um pedaço do arquivo e pergunta
// o que fazer. A entrada dele é fechada (a pergunta não fica esperando alguém)
// e, se mesmo assim ele não termina, o tempo limite o encerra; o pedaço é
// apagado e não conta entre as cópias guardadas.
TEST_F(Backup, GbakParadoNoDiscoCheioEncerradoSemDeixarPedaco)
{
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), GfixQuieto);
    // Primeiro confere a entrada (fim de arquivo na hora); depois fica parado
    // como o gbak esperando outro nome de arquivo.
    falsas.Cria(QStringLiteral("gbak"),
                "head -c 65536 /dev/zero > \"$ULTIMO\"\n"
                "if read RESPOSTA; then echo \"entrada aberta: $RESPOSTA\"; else echo 'entrada fechada'; fi\n"
                "echo 'Press return to reopen that file, or type a new name followed by return to open a different file.'\n"
                "while true; do sleep 1; done");
    DefineLimiteFerramentas(1500);
    TQuorDB db;
    QElapsedTimer relogio;
    relogio.start();
    const QString msg = MensagemDe([&] { db.BackupLocal(); });
    DefineLimiteFerramentas(0);
    EXPECT_LT(relogio.elapsed(), 15000);
    EXPECT_TRUE(msg.contains(QStringLiteral("\rAs cópias anteriores estão intactas na pasta \""))) << msg.toStdString();
    EXPECT_TRUE(Fbks().isEmpty()) << Fbks().join(' ').toStdString();
    // Parado até o limite, não há nova tentativa nem espera de 5 segundos.
    EXPECT_TRUE(esperas.empty());

    const QString log = QString::fromUtf8(pasta.Le(QStringLiteral("Backup.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("entrada fechada"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Tempo limite de 1.5 segundos esgotado: a ferramenta foi encerrada."))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Arquivo incompleto removido: "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[FALHA] Nenhuma cópia nova foi feita: ")));
    EXPECT_TRUE(falsas.Chamadas().last().startsWith(QStringLiteral("gfix -online ")));
}

// Uma falha comum (sem tempo esgotado) também não deixa pedaço para o rodízio.
TEST_F(Backup, TentativaQueFalhaApagaOPedacoETentaDeNovo)
{
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), GfixQuieto);
    falsas.Cria(QStringLiteral("gbak"), "case \"$1\" in -b) head -c 65536 /dev/zero > \"$ULTIMO\"; echo 'gbak: ERROR: sem espaço'; exit 1;; esac\nexit 1");
    TQuorDB db;
    EXPECT_FALSE(MensagemDe([&] { db.BackupLocal(); }).isEmpty());
    EXPECT_TRUE(Fbks().isEmpty());
    EXPECT_EQ(esperas, (std::vector<int>{5000, 5000}));
    EXPECT_EQ(LinhasDoLog(pasta).filter(QStringLiteral("[INFO] Arquivo incompleto removido: ")).size(), 3);
}

namespace {

// Sete cópias boas de saídas anteriores, cada uma com o seu conteúdo.
QMap<QString, QByteArray> GravaSeteCopias(const TPastaTemporaria& pasta)
{
    QDir().mkpath(pasta.Arquivo(QStringLiteral("bkp")));
    QMap<QString, QByteArray> copias;
    for (int dia = 1; dia <= 7; ++dia) {
        const QString nome = QStringLiteral("2025.01.0%1_10.00.00.fbk").arg(dia);
        copias[nome] = "copia boa " + QByteArray::number(dia);
        pasta.Grava(QStringLiteral("bkp/") + nome, copias[nome]);
    }
    return copias;
}

// Tudo o que a pasta de backup tem (arquivos e pastas, ocultos também), com o
// conteúdo; da sequência das cópias, só os nomes delas, em ordem.
QMap<QString, QByteArray> ConteudoDaPasta(const TPastaTemporaria& pasta)
{
    QMap<QString, QByteArray> r;
    const QDir dir(pasta.Arquivo(QStringLiteral("bkp")));
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        r[fi.fileName()] = fi.isDir() ? QByteArray("<pasta>") : pasta.Le(QStringLiteral("bkp/") + fi.fileName());
    if (r.contains(QStringLiteral(".sequencia-copias"))) {
        QByteArrayList nomes;
        for (const QByteArray& linha : r[QStringLiteral(".sequencia-copias")].split('\n'))
            if (!linha.isEmpty()) nomes << linha.split('\t').value(2);
        r[QStringLiteral(".sequencia-copias")] = nomes.join('\n');
    }
    return r;
}

bool EsperaArquivo(const QString& caminho, int limiteMs)
{
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(caminho)) {
        if (t.elapsed() > limiteMs) return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

// Uma cópia que não passa na restauração de teste, ou um backup interrompido
// porque o sistema está fechando o programa (no meio de qualquer ferramenta:
// gfix -rollback, gfix -mend, gbak ou a restauração de teste), não deixa nada
// com nome de backup nem arquivo provisório, e as sete cópias boas ficam como
// estavam (o rodízio não conta o que falhou). A restauração de teste é feita
// numa pasta só do dono, e sai com ela; a ferramenta parada é encerrada (não
// vai até o tempo limite) e, depois da interrupção, nenhuma outra começa:
// nem nova tentativa, nem espera, nem o gfix -online (o backup não tira o
// banco do ar).
TEST_F(Backup, CopiaNaoVerificadaOuInterrompidaNaoGanhaNomeDeBackupNemApagaAsBoas)
{
    // Ferramenta que para no meio do trabalho até ser encerrada.
    const QByteArray gfixParaNo = "touch \"$D/rodando\"; while true; do sleep 1; done";
    const QByteArray gbakBom = GbakPequenoDepoisBom;
    const struct {
        const char* nome;
        QByteArray gbak;
        bool interrompe;
        bool confereModo;
        const char* linhaDoLog;
        QByteArray gfix = GfixQuieto;
    } casos[] = {
        {"restauração de teste falha",
         "case \"$1\" in\n"
         " -b) head -c 65536 /dev/zero > \"$ULTIMO\"; echo 'gbak: copia';;\n"
         " -c) echo 'gbak: ERROR: backup incomplete'; exit 1;;\n"
         "esac\nexit 0",
         false, false, "[ERRO] gbak restore-teste não executou: gbak: ERROR: backup incomplete"},
        {"interrompido no gbak -b",
         "case \"$1\" in\n"
         " -b) head -c 65536 /dev/zero > \"$ULTIMO\"; touch \"$D/rodando\"; while true; do sleep 1; done;;\n"
         " -c) head -c 3000 /dev/zero > \"$ULTIMO\"; echo 'gbak:finishing, closing, and going home';;\n"
         "esac\nexit 0",
         true, false, "[AVISO] Backup interrompido: o programa está sendo fechado pelo sistema. As cópias anteriores ficam como estavam."},
        {"interrompido na restauração de teste",
         "case \"$1\" in\n"
         " -b) head -c 65536 /dev/zero > \"$ULTIMO\"; echo 'gbak: copia';;\n"
         // O motor do Firebird cria o banco legível pelo grupo.
         " -c) head -c 3000 /dev/zero > \"$ULTIMO\"; chmod 660 \"$ULTIMO\"; stat -c %a \"$(dirname \"$ULTIMO\")\" > \"$D/modo\";\n"
         "     touch \"$D/rodando\"; while true; do sleep 1; done;;\n"
         "esac\nexit 0",
         true, true, "[AVISO] Backup interrompido: o programa está sendo fechado pelo sistema. As cópias anteriores ficam como estavam."},
        {"interrompido no gfix -rollback", gbakBom, true, false,
         "[AVISO] Backup interrompido: o programa está sendo fechado pelo sistema. As cópias anteriores ficam como estavam.",
         "case \"$1\" in -rollback) " + gfixParaNo + ";; esac\nexit 0"},
        {"interrompido no gfix -mend", gbakBom, true, false,
         "[AVISO] Backup interrompido: o programa está sendo fechado pelo sistema. As cópias anteriores ficam como estavam.",
         "case \"$1\" in -mend) " + gfixParaNo + ";; esac\nexit 0"},
    };
    // Uma ferramenta que não atendesse ao pedido de parada só acabaria aqui.
    DefineLimiteFerramentas(60000);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QDir(pasta.Arquivo(QStringLiteral("bkp"))).removeRecursively();
        const QMap<QString, QByteArray> copias = GravaSeteCopias(pasta);
        esperas.clear();
        TFerramentasFalsas falsas;
        falsas.Cria(QStringLiteral("gfix"), caso.gfix);
        falsas.Cria(QStringLiteral("gbak"), caso.gbak);

        QString msg;
        std::thread backup([&] {
            TQuorDB db;
            msg = MensagemDe([&] { db.BackupLocal(); });
        });
        if (caso.interrompe) {
            // A ferramenta está no meio do trabalho quando o pedido chega.
            EXPECT_TRUE(EsperaArquivo(falsas.Pasta() + QStringLiteral("/rodando"), 60000));
            InterrompeBackup();
        }
        backup.join();
        LiberaBackup();

        const QStringList log = LinhasDoLog(pasta);
        if (caso.interrompe) {
            // O log diz o que é: nenhuma cópia nova, as anteriores intactas, o
            // que fazer; nada de falha a informar ao suporte.
            EXPECT_TRUE(msg.endsWith(QStringLiteral("\rO backup foi interrompido: nenhuma cópia nova foi feita; as "
                                                    "cópias anteriores estão intactas.")))
                << msg.toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Backup interrompido: nenhuma cópia nova foi feita; as "
                                                    "cópias anteriores estão intactas.")))
                << log.join('\n').toStdString();
            EXPECT_EQ(log.filter(QStringLiteral("[AÇÃO] ")).size(), 1) << log.join('\n').toStdString();
            EXPECT_TRUE(log.filter(QStringLiteral("[FALHA]")).isEmpty()) << log.join('\n').toStdString();
            EXPECT_TRUE(log.filter(QStringLiteral("IMEDIATAMENTE")).isEmpty()) << log.join('\n').toStdString();
            EXPECT_TRUE(log.last().startsWith(QStringLiteral("=== BACKUP INTERROMPIDO: "))) << log.join('\n').toStdString();
        } else {
            EXPECT_TRUE(msg.contains(QStringLiteral("\rAs cópias anteriores estão intactas na pasta \"")))
                << msg.toStdString();
        }
        EXPECT_EQ(ConteudoDaPasta(pasta), copias);
        EXPECT_TRUE(log.contains(QString::fromUtf8(caso.linhaDoLog))) << log.join('\n').toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Backups encontrados na pasta: 7")));
        EXPECT_FALSE(log.contains(QStringLiteral("[SUCESSO] Backup concluído e verificado com sucesso!")));
        const QStringList chamadas = falsas.Chamadas();
        if (caso.interrompe) {
            EXPECT_TRUE(esperas.empty());
            EXPECT_LE(chamadas.filter(QStringLiteral("gbak -b ")).size(), 1);
            // A ferramenta parada foi a última chamada, e encerrada pelo pedido.
            const QString parada = QString::fromUtf8(caso.nome).section(QStringLiteral("interrompido n"), 1).mid(2);
            const QString chamada = parada == QStringLiteral("restauração de teste") ? QStringLiteral("gbak -c ")
                                                                                     : parada + QLatin1Char(' ');
            EXPECT_TRUE(chamadas.last().startsWith(chamada)) << chamadas.join('\n').toStdString();
            EXPECT_TRUE(log.filter(QStringLiteral("Tempo limite")).isEmpty()) << log.join('\n').toStdString();
        } else {
            EXPECT_TRUE(chamadas.last().startsWith(QStringLiteral("gfix -online "))) << chamadas.join('\n').toStdString();
        }
        // A pasta da restauração de teste era só do dono.
        QFile modo(falsas.Pasta() + QStringLiteral("/modo"));
        if (caso.confereModo) {
            ASSERT_TRUE(modo.open(QIODevice::ReadOnly));
            EXPECT_EQ(modo.readAll().trimmed(), QByteArray("700"));
        }
    }
    DefineLimiteFerramentas(0);
}

// Um corte do sistema (queda de energia, kill -9) no meio do backup deixa só
// o arquivo provisório e a pasta de verificação, que nunca têm nome de
// backup; o backup seguinte os apaga (os de um processo que ainda roda
// ficam), e também a cópia de verificação que versões antigas deixavam na
// pasta temporária do sistema. O rodízio conta só as cópias.
TEST_F(Backup, SobrasDeUmBackupCortadoSaemNoBackupSeguinteSemContarNoRodizio)
{
    const QMap<QString, QByteArray> copias = GravaSeteCopias(pasta);
    // Um processo que já terminou e um que ainda roda.
    QProcess morto;
    morto.start(QStringLiteral("true"), {});
    ASSERT_TRUE(morto.waitForStarted(30000));
    const QString pidMorto = QString::number(morto.processId());
    ASSERT_TRUE(morto.waitForFinished(30000));
    QProcess vivo;
    vivo.start(QStringLiteral("sleep"), {QStringLiteral("120")});
    ASSERT_TRUE(vivo.waitForStarted(30000));
    const QString pidVivo = QString::number(vivo.processId());

    const QString sobra = QStringLiteral(".2025.01.08_10.00.00.") + pidMorto + QStringLiteral(".fbk-parcial");
    const QString doVivo = QStringLiteral(".2025.01.08_10.00.00.") + pidVivo + QStringLiteral(".fbk-parcial");
    const QString verificacao = QStringLiteral(".verificacao-") + pidMorto;
    pasta.Grava(QStringLiteral("bkp/") + sobra, QByteArray(524288, 'x'));
    pasta.Grava(QStringLiteral("bkp/") + doVivo, "gravando");
    QDir().mkpath(pasta.Arquivo(QStringLiteral("bkp/") + verificacao));
    pasta.Grava(QStringLiteral("bkp/") + verificacao + QStringLiteral("/backup_teste_x.fdb"), "banco inteiro");
    const QString antiga = QDir::tempPath() + QStringLiteral("/backup_teste_2025.01.0%1_10.00.00.fdb")
                                                  .arg(QRandomGenerator::global()->bounded(1, 9));
    {
        QFile f(antiga);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("banco inteiro");
    }

    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), GfixQuieto);
    falsas.Cria(QStringLiteral("gbak"), "case \"$1\" in\n"
                                        " -b) head -c 4000 /dev/zero > \"$ULTIMO\"; echo 'gbak: copia';;\n"
                                        " -c) head -c 3000 /dev/zero > \"$ULTIMO\"; echo 'gbak:finishing';;\n"
                                        "esac\nexit 0");
    TQuorDB db;
    ASSERT_TRUE(db.BackupLocal());
    vivo.kill();
    vivo.waitForFinished(30000);

    QMap<QString, QByteArray> esperado = copias;
    esperado.remove(QStringLiteral("2025.01.01_10.00.00.fbk"));
    esperado[QFileInfo(db.ArquivoBackup).fileName()] = QByteArray(4000, '\0');
    esperado[doVivo] = "gravando";
    esperado[QStringLiteral(".sequencia-copias")] = QFileInfo(db.ArquivoBackup).fileName().toUtf8();
    EXPECT_EQ(ConteudoDaPasta(pasta), esperado);
    EXPECT_FALSE(QFileInfo::exists(antiga));
    const QStringList log = LinhasDoLog(pasta);
    for (const QString& nome : {sobra, verificacao})
        EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Sobra de um backup interrompido removida: ") + nome)) << nome.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Backups encontrados na pasta: 8")));
    EXPECT_TRUE(log.contains(QStringLiteral("[OK] Backup antigo removido: 2025.01.01_10.00.00.fbk")));
}

// A cópia e o log guardam o banco inteiro e os seus caminhos: só o dono lê,
// mesmo quando o log antigo era legível por todos.
TEST_F(Backup, CopiaELogSoDoDono)
{
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), GfixQuieto);
    falsas.Cria(QStringLiteral("gbak"), GbakPequenoDepoisBom);
    pasta.Grava(QStringLiteral("Backup.log"), "antigo\n");
    QFile::setPermissions(pasta.Arquivo(QStringLiteral("Backup.log")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    TQuorDB db;
    ASSERT_TRUE(db.BackupLocal());
    const auto soDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    for (const QString& arquivo : {db.ArquivoBackup, pasta.Arquivo(QStringLiteral("Backup.log"))}) {
        const auto permissoes = QFileInfo(arquivo).permissions();
        EXPECT_EQ(permissoes & soDono, soDono) << arquivo.toStdString();
        EXPECT_EQ(permissoes & outros, QFileDevice::Permissions()) << arquivo.toStdString();
    }
}

// Senha do banco que não se decifra: o backup registra o erro crítico no log
// e levanta sem rodar ferramenta nenhuma; a criação do banco levanta o mesmo
// erro sem tocar em nada; qualquer outro uso recebe o erro da criação.
TEST_F(Backup, SenhaIlegivelVaiAoLogELevanta)
{
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), GfixQuieto);
    falsas.Cria(QStringLiteral("gbak"), GbakPequenoDepoisBom);
    falsas.Cria(QStringLiteral("isql-fb"), "exit 0");
    // Um serviço Firebird nesta máquina confere a senha (o motor embarcado não
    // a confere, e abre sem ela).
    pasta.Grava(QStringLiteral("Config.ini"), "[DADOS]\nTipo Conexao=1\nLocal Banco=.\\novo.fdb\nSenha Banco=ZZZ\n");
    Config.reset();
    IniciaConfig();
    DefineParametrosConexao(std::nullopt);

    TQuorDB db;
    const QString msg = MensagemDe([&] { db.BackupLocal(); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("TQuorDB - BackupExtraLocal: Linha: "))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("\rErro ao obter senha do banco de dados\r"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("Erro ao decodificar"))) << msg.toStdString();
    const QStringList log = LinhasDoLog(pasta);
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[2], QStringLiteral("[ERRO CRÍTICO] Não foi possível obter a senha do banco!"));
    EXPECT_TRUE(log[3].startsWith(QStringLiteral("Detalhe: "))) << log[3].toStdString();
    EXPECT_TRUE(log[3].contains(QStringLiteral("Erro ao decodificar")));

    QString retorno;
    const QString criacao = MensagemDe([&] { db.CriarBanco(retorno); });
    EXPECT_TRUE(criacao.startsWith(QStringLiteral("TQuorDB - CriarBanco: Linha: "))) << criacao.toStdString();
    EXPECT_TRUE(criacao.contains(QStringLiteral("\rErro ao obter senha do banco de dados!\r"))) << criacao.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("novo.fdb"))));
    EXPECT_TRUE(falsas.Chamadas().isEmpty());

    const QString uso = MensagemDe([&] { db.OpenSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE")); });
    EXPECT_TRUE(uso.contains(QStringLiteral("Erro ao obter a senha do banco de dados!"))) << uso.toStdString();
}

TEST_F(Backup, EmRedeNaoFazCopiaNemLog)
{
    TParametrosConexao p = banco.Parametros();
    p.Tipo = TTipoConexao::tcRedeLinux;
    p.Servidor = QStringLiteral("servidor");
    TQuorDB db(p);
    const QString msg = MensagemDe([&] { db.BackupLocal(); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("TQuorDB - BackupLocal: Linha: ")));
    EXPECT_TRUE(msg.endsWith(QStringLiteral("\rEm rede o backup e responsabilidade do servidor, nao do cliente.")));
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("Backup.log"))));
}

TEST_F(Backup, RodizioMantemOsSeteMaisNovosPeloNome)
{
    const QString dir = pasta.Arquivo(QStringLiteral("rodizio"));
    QDir().mkpath(dir);
    // Nove cópias antigas (criadas fora de ordem), a nova, um arquivo de outro
    // tipo e uma pasta com nome de cópia.
    for (int dia : {5, 1, 9, 3, 7, 2, 8, 4, 6})
        pasta.Grava(QStringLiteral("rodizio/2025.01.0%1_10.00.00.fbk").arg(dia), "x");
    pasta.Grava(QStringLiteral("rodizio/2025.02.01_10.00.00.fbk"), "x");
    pasta.Grava(QStringLiteral("rodizio/notas.txt"), "x");
    QDir().mkpath(dir + QStringLiteral("/0000.pasta.fbk"));

    QStringList log;
    TQuorDB db;
    db.RotacionaBackups(dir, 7, log);
    EXPECT_EQ(log, (QStringList{"[INFO] Backups encontrados na pasta: 10", "[INFO] Máximo a manter: 7",
                                "[OK] Backup antigo removido: 2025.01.01_10.00.00.fbk",
                                "[OK] Backup antigo removido: 2025.01.02_10.00.00.fbk",
                                "[OK] Backup antigo removido: 2025.01.03_10.00.00.fbk",
                                "[INFO] Total de backups antigos removidos: 3"}));
    const QStringList restam = QDir(dir).entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Name);
    EXPECT_EQ(restam.size(), 7);
    EXPECT_EQ(restam.first(), QStringLiteral("2025.01.04_10.00.00.fbk"));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/notas.txt")));
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/0000.pasta.fbk")).isDir());

    log.clear();
    db.RotacionaBackups(dir, 7, log);
    EXPECT_EQ(log.last(), QStringLiteral("[OK] Nenhum backup antigo para remover"));
}

// O rodízio segue a sequência das cópias, não o nome: com o relógio mexido,
// a cópia mais nova pode ter o nome que vem primeiro. Nove cópias cuja ordem
// pelo nome é a inversa da sequência: saem as duas primeiras da sequência
// (as de nome mais alto).
TEST_F(Backup, RodizioSegueASequenciaENaoONome)
{
    const QString dir = pasta.Arquivo(QStringLiteral("rodizio"));
    QDir().mkpath(dir);
    QByteArray sequencia;
    for (int i = 1; i <= 9; ++i) {
        const QString nome = QStringLiteral("20%1.01.01_10.00.00.fbk").arg(30 - i, 2, 10, QLatin1Char('0'));
        pasta.Grava(QStringLiteral("rodizio/") + nome, "x");
        sequencia += QByteArray::number(i) + "\t2026-12-18T10:0" + QByteArray::number(i) + ":00\t" + nome.toUtf8() + '\n';
    }
    pasta.Grava(QStringLiteral("rodizio/.sequencia-copias"), sequencia);
    QStringList log;
    TQuorDB db;
    db.RotacionaBackups(dir, 7, log);
    EXPECT_EQ(log.filter(QStringLiteral("Backup antigo removido")),
              (QStringList{"[OK] Backup antigo removido: 2029.01.01_10.00.00.fbk",
                           "[OK] Backup antigo removido: 2028.01.01_10.00.00.fbk"}));
    const QStringList restam = QDir(dir).entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Name);
    EXPECT_EQ(restam.size(), 7);
    EXPECT_EQ(restam.first(), QStringLiteral("2021.01.01_10.00.00.fbk"));
    EXPECT_EQ(restam.last(), QStringLiteral("2027.01.01_10.00.00.fbk"));
}

// O que vai para a caixa: o resumo da verificação em português, sem o
// relatório do Firebird, e o tempo limite exato.
TEST(VerificacaoTextos, ResumoEDuracaoEmPortugues)
{
    const struct {
        const char* saida;
        const char* resumo;
    } resumos[] = {
        {"Summary of validation errors\n\tNumber of record level errors\t: 2\n\tNumber of data page errors\t: 1\n",
         "erros: 2 em registros, 1 em páginas de dados (o relatório completo está no Backup.log)"},
        {"Summary of validation errors\n\tNumber of database page warnings\t: 1714\n",
         "avisos: 1714 em páginas soltas (o relatório completo está no Backup.log)"},
        {"Summary of validation errors\n\tNumber of transaction page errors\t: 1\n"
         "\tNumber of database page warnings\t: 3\n",
         "erros: 1 em inventário de transações; avisos: 3 em páginas soltas (o relatório completo está no Backup.log)"},
        {"", ""},
    };
    for (const auto& c : resumos)
        EXPECT_EQ(ResumoDaVerificacao(QString::fromUtf8(c.saida)), QString::fromUtf8(c.resumo)) << c.saida;
    const struct {
        qint64 ms;
        const char* texto;
    } duracoes[] = {{15000, "15 segundos"},
                    {181000, "3 minutos e 1 segundo"},
                    {180000, "3 minutos"},
                    {276500, "4 minutos e 37 segundos"}};
    for (const auto& c : duracoes) EXPECT_EQ(TextoDuracao(c.ms), QString::fromUtf8(c.texto)) << c.ms;
}

// O relógio do computador voltado a 2000-01-01 (a bateria da placa-mãe
// fraca): a cópia feita agora fica (o rodízio segue a sequência das cópias,
// não a data do nome), sai a mais antiga da sequência, a última cópia boa é
// a nova e existe, e o log e o aviso da saída dizem que a data está errada.
TEST_F(Backup, RelogioVoltadoNaoApagaACopiaRecemFeita)
{
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), GfixQuieto);
    falsas.Cria(QStringLiteral("gbak"),
                "case \"$1\" in\n"
                " -b) head -c 4000 /dev/zero > \"$ULTIMO\"; echo 'gbak: copia';;\n"
                " -c) head -c 3000 /dev/zero > \"$ULTIMO\"; echo 'gbak:finishing, closing, and going home';;\n"
                "esac\nexit 0");
    QDateTime agora;
    DefineRelogioBackup([&] { return agora; });
    for (int dia = 1; dia <= 7; ++dia) {
        // Dias com o relógio certo: depois do dia em que o programa foi feito.
        agora = QDateTime(QDate(2099, 12, dia), QTime(18, 0));
        TQuorDB db;
        ASSERT_TRUE(db.BackupLocal());
        EXPECT_TRUE(db.AvisoBackup.isEmpty()) << db.AvisoBackup.toStdString();
    }
    ASSERT_EQ(Fbks().size(), 7);

    const struct {
        QDateTime quando;
        const char* sai;
    } casos[] = {{QDateTime(QDate(2000, 1, 1), QTime(10, 0, 13)), "2099.12.01_18.00.00.fbk"},
                 {QDateTime(QDate(2000, 1, 1), QTime(10, 5, 0)), "2099.12.02_18.00.00.fbk"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.quando.toString(Qt::ISODate).toStdString());
        agora = caso.quando;
        TQuorDB db;
        ASSERT_TRUE(db.BackupLocal());
        const QString nova = caso.quando.toString(QStringLiteral("yyyy.MM.dd_HH.mm.ss")) + QStringLiteral(".fbk");
        const QStringList fbks = Fbks();
        EXPECT_EQ(fbks.size(), 7) << fbks.join(' ').toStdString();
        EXPECT_TRUE(fbks.contains(nova)) << fbks.join(' ').toStdString();
        EXPECT_TRUE(fbks.contains(QStringLiteral("2000.01.01_10.00.13.fbk"))) << fbks.join(' ').toStdString();
        EXPECT_FALSE(fbks.contains(QString::fromUtf8(caso.sai))) << fbks.join(' ').toStdString();
        EXPECT_TRUE(QFileInfo::exists(db.ArquivoBackup));
        EXPECT_EQ(LeVerificacaoBanco().UltimaCopiaBoa, db.ArquivoBackup);
        const QStringList log = LinhasDoLog(pasta);
        EXPECT_TRUE(log.filter(QStringLiteral("[OK] Backup antigo removido: ") + nova).isEmpty()) << log.join('\n').toStdString();
        EXPECT_EQ(log.filter(QStringLiteral("[AVISO] A data do computador (01/01/2000")).size(), 1)
            << log.join('\n').toStdString();
        EXPECT_TRUE(db.AvisoBackup.contains(QStringLiteral("está errada"))) << db.AvisoBackup.toStdString();
    }
    DefineRelogioBackup({});
}

TEST_F(Backup, SenhaNuncaApareceNaLinhaDeComandoDasFerramentas)
{
    ASSERT_TRUE(TemFerramentasReais());
    const QString gbakReal = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    const QString gfixReal = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    const QString senha = QStringLiteral("Sgr") + QString::number(QRandomGenerator::global()->bounded(100000000, 999999999));
    TParametrosConexao p = banco.Parametros();
    p.Senha = senha;
    DefineParametrosConexao(p);

    // As ferramentas de verdade, por trás de scripts que anotam os argumentos
    // e o que veio no ambiente.
    TFerramentasFalsas falsas;
    const QByteArray anota = "echo \"ENV $ISC_USER $ISC_PASSWORD\" >> \"$D/ambiente.log\"\n";
    falsas.Cria(QStringLiteral("gbak"), anota + "exec '" + QFile::encodeName(gbakReal) + "' \"$@\"");
    falsas.Cria(QStringLiteral("gfix"), anota + "exec '" + QFile::encodeName(gfixReal) + "' \"$@\"");

    // Enquanto as ferramentas rodam, procura a senha na linha de comando de
    // todos os processos da máquina.
    std::atomic<bool> parar{false};
    std::atomic<int> vistas{0};
    std::mutex trava;
    QStringList achadas;
    const QByteArray senhaBytes = senha.toUtf8();
    std::thread vigia([&] {
        while (!parar) {
            const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString& pid : pids) {
                if (!pid.at(0).isDigit()) continue;
                QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
                if (!f.open(QIODevice::ReadOnly)) continue;
                const QByteArray linha = f.readAll();
                if (linha.contains("gbak") || linha.contains("gfix")) ++vistas;
                if (linha.contains(senhaBytes)) {
                    std::lock_guard<std::mutex> l(trava);
                    achadas << QString::fromUtf8(linha);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    bool ok = false;
    QString retorno;
    {
        TQuorDB db;
        ok = db.BackupLocal();
        if (ok) {
            TQuorDB r;
            r.Restaura(db.ArquivoBackup, pasta.Arquivo(QStringLiteral("COM_SENHA.fdb")), retorno);
            EXPECT_TRUE(r.OperacaoOK);
        }
    }
    parar = true;
    vigia.join();
    ASSERT_TRUE(ok);

    EXPECT_TRUE(achadas.isEmpty()) << achadas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_GT(vistas.load(), 0) << "a vigia não chegou a ver as ferramentas rodando";
    const QStringList chamadas = falsas.Chamadas();
    EXPECT_EQ(chamadas.size(), 7); // verificação, rollback, mend, cópia, teste, online, restauração
    for (const QString& c : chamadas) {
        EXPECT_FALSE(c.contains(senha)) << c.toStdString();
        EXPECT_FALSE(c.contains(QStringLiteral("-pass"))) << c.toStdString();
        EXPECT_FALSE(c.contains(QStringLiteral("-user"))) << c.toStdString();
    }
    QFile ambiente(falsas.Pasta() + QStringLiteral("/ambiente.log"));
    ASSERT_TRUE(ambiente.open(QIODevice::ReadOnly));
    const QStringList envs = QString::fromUtf8(ambiente.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(envs.size(), 7);
    for (const QString& e : envs) EXPECT_EQ(e, QStringLiteral("ENV SYSDBA ") + senha);
    // Nem o log da cópia guarda a senha.
    EXPECT_FALSE(QString::fromUtf8(pasta.Le(QStringLiteral("Backup.log"))).contains(senha));
}

// Com um servidor que confere a senha (tipo Instalado apontado para o
// servidor de teste), a senha dada só pelo ambiente basta.
TEST(BackupServidor, SenhaPeloAmbienteAbreOBancoDoServidor)
{
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gbak")));
    TPastaTemporaria pasta;
    IniciaQuor();
    IniciaConfig();
    DefineLeituraEspacoLivre([](const QString&) { return qint64(10) * 1024 * 1024 * 1024; });
    DefineEsperaBackup([](int) {});
    {
        TBancoTeste banco(*servidor, true);
        TParametrosConexao p = banco.Parametros();
        p.Tipo = TTipoConexao::tcInstalado;
        DefineParametrosConexao(p);
        TQuorDB db;
        EXPECT_TRUE(db.BackupLocal());
        const QStringList log = LinhasDoLog(pasta);
        EXPECT_TRUE(log.contains(QStringLiteral("[OK] Verificação de integridade: BACKUP ÍNTEGRO!")));

        // Com a senha errada o servidor recusa: prova que a senha valeu.
        p.Senha = QStringLiteral("errada");
        DefineParametrosConexao(p);
        TQuorDB semSenha;
        EXPECT_FALSE(MensagemDe([&] { semSenha.BackupLocal(); }).isEmpty());
        EXPECT_TRUE(LinhasDoLog(pasta).contains(QStringLiteral("[ERRO] Backup falhou após 3 tentativas! Verificação de integridade ignorada.")));

        // A criação pelo isql também só recebe a senha pelo ambiente.
        if (!QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty()) {
            p.Senha = servidor->Senha();
            p.LocalBanco = servidor->PastaDados() + QStringLiteral("/CRIADO_PELO_ISQL.fdb");
            QFile::remove(p.LocalBanco);
            DefineParametrosConexao(p);
            QString retorno;
            {
                TQuorDB cria;
                EXPECT_EQ(MensagemDe([&] { cria.CriarBanco(retorno); }), QString()) << retorno.toStdString();
            }
            EXPECT_TRUE(QFileInfo::exists(p.LocalBanco));
            TQuorDB usa;
            usa.ExecuteSQL(QStringLiteral("CREATE TABLE T (ID INTEGER)"), true);
        }
    }
    DefineLeituraEspacoLivre({});
    DefineEsperaBackup({});
    Config.reset();
    Tools.reset();
    ParaServidorFirebirdDosTestes();
}

namespace {

// O ambiente de um teste de saída com o banco num servidor de teste (tipo
// Instalado: a estação principal, com o servidor na mesma máquina).
class TSaidaNoServidor {
public:
    explicit TSaidaNoServidor(TServidorFirebird& fb)
    {
        IniciaQuor();
        IniciaConfig();
        DefineLeituraEspacoLivre([](const QString&) { return qint64(10) * 1024 * 1024 * 1024; });
        DefineEsperaBackup([](int) {});
        m_banco = std::make_unique<TBancoTeste>(fb, true);
        p = m_banco->Parametros();
        p.Tipo = TTipoConexao::tcInstalado;
        DefineParametrosConexao(p);
        const QFileInfo fi(m_banco->Caminho());
        lado = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("-VERIFICACAO.fdb");
        QFile::remove(lado);
    }
    ~TSaidaNoServidor()
    {
        LiberaConexoesBanco();
        m_banco.reset();
        QFile::remove(lado);
        DefineLeituraEspacoLivre({});
        DefineEsperaBackup({});
        Config.reset();
        Tools.reset();
    }
    QStringList Fbks() const
    {
        return QDir(pasta.Arquivo(QStringLiteral("bkp"))).entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Name);
    }
    // Um veredito de danos de outra estação, gravado como ela o grava.
    bool GravaDanosDeOutraEstacao(qint64 versaoLida, QString* erro)
    {
        TVerificacaoBanco d;
        d.Situacao = TSituacaoVerificacao::Danos;
        d.Quando = QDateTime::currentDateTime().addSecs(-3600);
        d.Estacao = QStringLiteral("CAIXA-2");
        d.Banco = TextoConexao(p);
        d.Resumo = QStringLiteral("erros: 2 em páginas de dados");
        return GravaVereditoNoServidor(p, d, erro, versaoLida);
    }

    QString Caminho() const { return m_banco->Caminho(); }

    TPastaTemporaria pasta;
    TParametrosConexao p;
    QString lado;

private:
    std::unique_ptr<TBancoTeste> m_banco;
};

} // namespace

// A outra estação de uma loja com servidor: grava na tabela dos vendedores e
// segura a transação aberta até o pai mandar seguir.
TEST(BackupServidor, EstacaoGravandoVendedores)
{
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como a outra estação da saída";
    {
        TQuorDB db;
        db.ExecuteSQL(QStringLiteral("INSERT INTO VENDEDORES (NOME, ATIVO) VALUES ('GRAVANDO', TRUE)"), false);
        TOutraEstacao::AvisaPai(QStringLiteral("gravando"));
        EXPECT_TRUE(TOutraEstacao::EsperaPai(QStringLiteral("fim")));
        db.Conexao.Rollback();
    }
    LiberaConexoesBanco();
    TOutraEstacao::Desconecta();
}

// A saída da estação principal com outra estação (outro processo) gravando
// numa tabela: a validação pelo servidor pula essa tabela e não lê os
// inventários. Ela é parcial: sem veredito antes, a cópia é feita mas não é a
// última cópia boa, nada é gravado como "sem danos" e a loja fica sabendo
// quando vem a verificação completa; com um veredito de danos antes, ele
// fica, e a saída não desfaz transações, não roda o mend nem faz cópia.
TEST(BackupServidor, VerificacaoParcialNaoTiraDanosNemFazCopiaBoa)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString();
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gbak")));
    const struct {
        const char* nome;
        bool danosAntes;
    } casos[] = {{"sem veredito antes", false}, {"com veredito de danos antes", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TSaidaNoServidor saida(*servidor);
        if (caso.danosAntes) {
            QString erro;
            ASSERT_TRUE(saida.GravaDanosDeOutraEstacao(0, &erro)) << erro.toStdString();
            ASSERT_EQ(LeVereditoNoServidor(saida.p).Leitura, TLeituraVeredito::Danos);
        }
        const QStringList antes = saida.Fbks();
        TOutraEstacao outra(*servidor, saida.Caminho());
        ASSERT_TRUE(outra.Inicia(QStringLiteral("BackupServidor.EstacaoGravandoVendedores")));
        ASSERT_TRUE(outra.Espera(QStringLiteral("gravando")));
        TQuorDB db;
        const QString msg = MensagemDe([&] { db.BackupLocal(); });
        outra.Avisa(QStringLiteral("fim"));
        QByteArray saidaFilho;
        EXPECT_TRUE(outra.Termina(saidaFilho)) << saidaFilho.toStdString();
        LiberaConexoesBanco();
        const QString log = LinhasDoLog(saida.pasta).join('\n');
        ASSERT_TRUE(log.contains(QStringLiteral("não conferidas desta vez: VENDEDORES"))) << log.toStdString();
        const TVerificacaoBanco v = LeVerificacaoBanco();
        EXPECT_EQ(v.Situacao, TSituacaoVerificacao::Parcial) << log.toStdString();
        EXPECT_TRUE(v.UltimaCopiaBoa.isEmpty()) << v.UltimaCopiaBoa.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("gfix -mend não executou"))) << log.toStdString();
        const TVereditoServidor depois = LeVereditoNoServidor(saida.p);
        if (!caso.danosAntes) {
            EXPECT_TRUE(db.OperacaoOK) << msg.toStdString() << log.toStdString();
            EXPECT_EQ(depois.Leitura, TLeituraVeredito::SemVeredito);
            EXPECT_TRUE(db.AvisoBackup.contains(QStringLiteral("primeira saída desta estação sem nenhuma outra estação "
                                                               "conectada")))
                << db.AvisoBackup.toStdString();
        } else {
            EXPECT_EQ(depois.Leitura, TLeituraVeredito::Danos) << "uma verificação parcial tirou o veredito de danos";
            EXPECT_FALSE(db.OperacaoOK);
            EXPECT_EQ(saida.Fbks(), antes);
            EXPECT_FALSE(log.contains(QStringLiteral("Executando gbak"))) << log.toStdString();
            EXPECT_FALSE(log.contains(QStringLiteral("Transações em limbo: nenhuma"))) << log.toStdString();
            EXPECT_TRUE(msg.contains(QStringLiteral("CAIXA-2"))) << msg.toStdString();
            EXPECT_TRUE(msg.contains(QStringLiteral("nada foi gravado no banco"))) << msg.toStdString();
        }
    }
    ParaServidorFirebirdDosTestes();
}

// Duas verificações que se cruzam: a desta saída leu o veredito (nenhum) e,
// enquanto ela conferia, outra estação gravou danos. O "sem danos" desta,
// mais velho, não cobre os danos, e a cópia dela não passa a ser a última
// cópia boa.
TEST(BackupServidor, VereditoGravadoDuranteAVerificacaoNaoECoberto)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString();
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gbak")));
    TSaidaNoServidor saida(*servidor);
    // O gfix da verificação (-v) avisa que começou e espera o teste mandar
    // seguir; sem danos. Os outros passos dele terminam bem.
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), "case \"$1\" in -v) touch \"$D/verificando\"; "
                                        "while [ ! -f \"$D/segue\" ]; do sleep 0.1; done;; esac\nexit 0");
    TQuorDB db;
    QString msg;
    std::thread exit([&] { msg = MensagemDe([&] { db.BackupLocal(); }); });
    bool comecou = false;
    for (int i = 0; i < 600 && !comecou; ++i) {
        comecou = QFileInfo::exists(falsas.Pasta() + QStringLiteral("/verificando"));
        if (!comecou) QThread::msleep(100);
    }
    QString erro;
    const bool gravou = comecou && saida.GravaDanosDeOutraEstacao(0, &erro);
    QFile(falsas.Pasta() + QStringLiteral("/segue")).open(QIODevice::WriteOnly);
    exit.join();
    LiberaConexoesBanco();
    ASSERT_TRUE(comecou);
    ASSERT_TRUE(gravou) << erro.toStdString();
    const QString log = LinhasDoLog(saida.pasta).join('\n');
    const TVereditoServidor v = LeVereditoNoServidor(saida.p);
    EXPECT_EQ(v.Leitura, TLeituraVeredito::Danos) << "a verificação mais velha cobriu os danos\n" << log.toStdString();
    EXPECT_EQ(v.Verificacao.Estacao, QStringLiteral("CAIXA-2"));
    EXPECT_TRUE(LeVerificacaoBanco().UltimaCopiaBoa.isEmpty()) << LeVerificacaoBanco().UltimaCopiaBoa.toStdString();
    EXPECT_TRUE(db.AvisoBackup.contains(QStringLiteral("outra estação anotou danos"))) << db.AvisoBackup.toStdString();
    ParaServidorFirebirdDosTestes();
}

// O veredito de danos que esta estação não conseguiu entregar vai ao servidor
// também quando ela passa a chamá-lo por outro nome (o IP num dia, o nome do
// computador no outro): o banco é o mesmo.
TEST(BackupServidor, VereditoPendenteEntregueComOServidorPorOutroNome)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString();
    TSaidaNoServidor saida(*servidor);
    TParametrosConexao porIp = saida.p;
    porIp.Servidor = QStringLiteral("127.0.0.1");
    const TVereditoServidor antes = LeVereditoNoServidor(porIp);
    ASSERT_EQ(antes.Leitura, TLeituraVeredito::SemVeredito);
    TVerificacaoBanco pendente;
    pendente.Situacao = TSituacaoVerificacao::Danos;
    pendente.Quando = QDateTime::currentDateTime();
    pendente.Banco = TextoConexao(porIp);
    pendente.Estacao = NomeDaEstacao();
    pendente.Resumo = QStringLiteral("erros: 1 em páginas de dados");
    pendente.PendenteNoServidor = true;
    pendente.VersaoNoServidor = antes.Versao;
    pendente.Identidade = antes.Identidade;
    ASSERT_FALSE(pendente.Identidade.isEmpty());
    ASSERT_TRUE(GravaVerificacaoBanco(pendente));
    TParametrosConexao porNome = saida.p;
    porNome.Servidor = QStringLiteral("localhost");
    ASSERT_NE(TextoConexao(porNome), TextoConexao(porIp));
    const TVereditoServidor r = LeVereditoEntregandoOPendente(porNome);
    EXPECT_EQ(r.Leitura, TLeituraVeredito::Danos) << "o veredito pendente foi deixado de lado";
    EXPECT_FALSE(LeVerificacaoBanco().PendenteNoServidor);
    ParaServidorFirebirdDosTestes();
}

// ---------------------------------------------------------------------------
// Criação do banco

namespace {

// O banco de um servidor com outra estação conectada, com uma transação de
// gravação aberta: o gfix -v não entra (pede o banco só para si), e a
// verificação é feita pelo servidor, com a estação conectada; nunca pulada.
TEST(BackupServidor, VerificadoComOutraEstacaoConectada)
{
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gbak")));
    TPastaTemporaria pasta;
    IniciaQuor();
    IniciaConfig();
    DefineLeituraEspacoLivre([](const QString&) { return qint64(10) * 1024 * 1024 * 1024; });
    DefineEsperaBackup([](int) {});
    {
        TBancoTeste banco(*servidor, true);
        TParametrosConexao p = banco.Parametros();
        p.Tipo = TTipoConexao::tcInstalado;
        DefineParametrosConexao(p);
        TQuorDB outra(p);
        outra.ExecuteSQL(QStringLiteral("INSERT INTO VENDEDORES (NOME, ATIVO) VALUES ('OUTRA', TRUE)"), false);
        TQuorDB db;
        const QString msg = MensagemDe([&] { db.BackupLocal(); });
        EXPECT_TRUE(db.OperacaoOK) << msg.toStdString();
        const QStringList log = LinhasDoLog(pasta);
        EXPECT_FALSE(log.filter(QStringLiteral("[INFO] Verificação do banco (pelo servidor): nenhum dano nas partes "
                                               "conferidas, mas a verificação foi parcial")).isEmpty())
            << log.join('\n').toStdString();
        EXPECT_TRUE(log.filter(QStringLiteral("A verificação do banco não pôde ser feita")).isEmpty())
            << log.join('\n').toStdString();
        // A tabela que a outra estação grava não é travada pela validação: não
        // conferida desta vez, e não conta como dano.
        EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Tabelas em uso por outra estação, não conferidas desta vez: "
                                                "VENDEDORES")))
            << log.join('\n').toStdString();
        // Parcial: não é um banco sem danos, e a cópia não é a última cópia boa.
        EXPECT_EQ(LeVerificacaoBanco().Situacao, TSituacaoVerificacao::Parcial);
        EXPECT_TRUE(LeVerificacaoBanco().UltimaCopiaBoa.isEmpty());
        outra.Conexao.Rollback();
    }
    DefineLeituraEspacoLivre({});
    DefineEsperaBackup({});
    Config.reset();
    Tools.reset();
    ParaServidorFirebirdDosTestes();
}

class CriarBanco : public TesteComPasta {
protected:
    void SetUp() override
    {
        // O script da criação vai para a pasta temporária do sistema: aqui ela
        // é uma pasta só deste teste, que nenhuma outra execução toca.
        m_tmpdirAnterior = qgetenv("TMPDIR");
        m_tinhaTmpdir = qEnvironmentVariableIsSet("TMPDIR");
        ASSERT_TRUE(QDir().mkpath(pasta.Arquivo(QStringLiteral("tmp"))));
        qputenv("TMPDIR", pasta.Arquivo(QStringLiteral("tmp")).toLocal8Bit());
        ASSERT_EQ(QDir(QDir::tempPath()).canonicalPath(), QDir(pasta.Arquivo(QStringLiteral("tmp"))).canonicalPath());
        IniciaQuor();
        p.Tipo = TTipoConexao::tcEmbarcado;
        p.LocalBanco = pasta.Arquivo(QStringLiteral("NOVO.fdb"));
        p.Usuario = QStringLiteral("SYSDBA");
        p.Senha = QStringLiteral("SenhaDaCriacao1");
        DefineParametrosConexao(p);
    }
    void TearDown() override
    {
        DefineParametrosConexao(std::nullopt);
        DefineFabricaFirebirdFiles({});
        LiberaConexoesBanco();
        Tools.reset();
        if (m_tinhaTmpdir)
            qputenv("TMPDIR", m_tmpdirAnterior);
        else
            qunsetenv("TMPDIR");
    }
    static QStringList ScriptsTemporarios()
    {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("cria_banco_*.sql")}, QDir::Files);
    }
    TParametrosConexao p;
    QByteArray m_tmpdirAnterior;
    bool m_tinhaTmpdir = false;
};

class TSemFerramentas final : public IFirebirdFiles {
public:
    int TipoConexao() const override { return 0; }
    QString Caminho(TArquivoExterno) const override { return QString(); }
    QList<TArquivoExterno> Necessarios() const override { return {}; }
    bool PodeBaixar() const override { return false; }
};

} // namespace

TEST_F(CriarBanco, CriaComOIsqlEOBancoFicaUtilizavel)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("isql-fb")));
    const QStringList antes = ScriptsTemporarios();
    QString retorno;
    {
        TQuorDB db;
        db.CriarBanco(retorno);
    }
    EXPECT_FALSE(retorno.trimmed().isEmpty());
    ASSERT_TRUE(QFileInfo::exists(p.LocalBanco));
    EXPECT_EQ(ScriptsTemporarios(), antes);

    TQuorDB db;
    db.ExecuteSQL(QStringLiteral("CREATE TABLE T (NOME VARCHAR(10))"), true);
    db.ExecuteSQL(QStringLiteral("INSERT INTO T VALUES ('ação')"), true);
    db.OpenSQL(QStringLiteral("SELECT NOME, (SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE) CS FROM T"));
    EXPECT_EQ(db.Query.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("ação"));
    EXPECT_EQ(db.Query.FieldByName(QStringLiteral("CS")).AsString().trimmed(), QStringLiteral("UTF8"));
}

// O banco que o programa cria (o da primeira partida) grava com a gravação
// forçada: cada confirmação está no disco antes de o programa seguir, por
// mais que os bancos dos testes gravem sem esperar.
TEST_F(CriarBanco, BancoDoProgramaGravaComEscritaForcada)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("isql-fb")));
    QString retorno;
    {
        TQuorDB db;
        db.CriarBanco(retorno);
    }
    TQuorDB db;
    db.OpenSQL(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
    EXPECT_EQ(db.Query.Fields(0).AsInteger(), 1);
}

TEST_F(CriarBanco, BancoQueJaExisteNaoETocado)
{
    pasta.Grava(QStringLiteral("NOVO.fdb"), "conteudo");
    QString retorno;
    TQuorDB db;
    const QString msg = MensagemDe([&] { db.CriarBanco(retorno); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("TQuorDB - CriarBanco: Linha: ")));
    EXPECT_TRUE(msg.endsWith(QStringLiteral("\rO banco \"") + p.LocalBanco + QStringLiteral("\" já existe!"))) << msg.toStdString();
    EXPECT_EQ(pasta.Le(QStringLiteral("NOVO.fdb")), QByteArray("conteudo"));
}

TEST_F(CriarBanco, SemIsqlDizQueArquivoFalta)
{
    DefineFabricaFirebirdFiles([](int) { return std::make_shared<TSemFerramentas>(); });
    QString retorno;
    TQuorDB db;
    EXPECT_EQ(MensagemDe([&] { db.CriarBanco(retorno); }),
              QStringLiteral("É necessário ter o arquivo \"isql.exe\" na mesma pasta do executável para se criar o banco de dados!"));
}

// O script vai pela entrada padrão do isql: nenhum arquivo dele existe em
// momento algum (nem sobra quando o programa cai no meio), e a senha não vai
// nele. O banco nasce com o nome provisório e só então ganha o seu.
TEST_F(CriarBanco, IsqlCalado_ScriptPelaEntradaSemSenhaESemArquivo)
{
    TFerramentasFalsas falsas;
    // Guarda o script lido da entrada, anota os arquivos da pasta temporária
    // enquanto roda e cria o arquivo pedido no script.
    falsas.Cria(QStringLiteral("isql-fb"),
                "cat > \"$D/script.sql\"\nfind \"$TMPDIR\" -type f ! -path \"$D/*\" > \"$D/temporarios\"\n"
                "ARQ=$(sed -n \"s/^CREATE DATABASE '\\(.*\\)'$/\\1/p\" \"$D/script.sql\")\n: > \"$ARQ\"\nexit 0");
    QString retorno;
    TQuorDB db;
    db.CriarBanco(retorno);
    EXPECT_EQ(retorno, QStringLiteral("Banco criado sem retorno!"));
    EXPECT_TRUE(QFileInfo::exists(p.LocalBanco));
    EXPECT_FALSE(QFileInfo::exists(ArquivoEmCriacao(QDir::cleanPath(p.LocalBanco))));

    QFile script(falsas.Pasta() + QStringLiteral("/script.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(script.readAll());
    EXPECT_EQ(texto, QStringLiteral("CREATE DATABASE '") + ArquivoEmCriacao(QDir::cleanPath(p.LocalBanco)) +
                         QStringLiteral("'\nDEFAULT CHARACTER SET UTF8;\nCOMMIT;\nQUIT;\n"));
    EXPECT_FALSE(texto.contains(p.Senha));
    QFile temporarios(falsas.Pasta() + QStringLiteral("/temporarios"));
    ASSERT_TRUE(temporarios.open(QIODevice::ReadOnly));
    EXPECT_EQ(temporarios.readAll().trimmed(), QByteArray()) << "um arquivo do script existia durante a criação";
    EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    EXPECT_EQ(falsas.Chamadas(), QStringList{QStringLiteral("isql-fb -bail -quiet")});
}

// Uma criação cortada no meio (a ferramenta derrubada depois de começar o
// arquivo, como numa queda do programa) não deixa um banco pela metade no
// lugar do banco, que nenhuma partida abriria depois: a criação seguinte faz
// o banco inteiro.
TEST_F(CriarBanco, CriacaoCortadaNaoDeixaBancoPelaMetade)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("isql-fb")));
    {
        TFerramentasFalsas falsas;
        falsas.Cria(QStringLiteral("isql-fb"),
                    "ARQ=$(sed -n \"s/^CREATE DATABASE '\\(.*\\)'$/\\1/p\")\nprintf 'pela metade' > \"$ARQ\"\n"
                    "kill -9 $$");
        QString retorno;
        TQuorDB db;
        EXPECT_TRUE(MensagemDe([&] { db.CriarBanco(retorno); }).contains(QStringLiteral("Erro ao criar o banco de dados!")));
        EXPECT_FALSE(QFileInfo::exists(p.LocalBanco)) << "um banco pela metade ficou no lugar do banco";
    }
    QString retorno;
    {
        TQuorDB db;
        EXPECT_EQ(MensagemDe([&] { db.CriarBanco(retorno); }), QString()) << retorno.toStdString();
    }
    TQuorDB db;
    EXPECT_TRUE(db.ExecuteSQL(QStringLiteral("CREATE TABLE T (ID INTEGER)"), true));
}

// O programa derrubado com a ferramenta no meio não limpa nada: o que sobra é
// só o arquivo provisório, pela metade. A partida seguinte não acha o banco,
// cria de novo por cima do resto e o banco fica utilizável.
TEST_F(CriarBanco, RestoDeCriacaoInterrompidaERefeitoPelaProxima)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("isql-fb")));
    const QString provisorio = ArquivoEmCriacao(QDir::cleanPath(p.LocalBanco));
    pasta.Grava(QFileInfo(provisorio).fileName(), QByteArray(8192, '\x01'));
    QString retorno;
    {
        TQuorDB db;
        EXPECT_EQ(MensagemDe([&] { db.CriarBanco(retorno); }), QString()) << retorno.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(provisorio));
    TQuorDB db;
    EXPECT_TRUE(db.ExecuteSQL(QStringLiteral("CREATE TABLE T (ID INTEGER)"), true));
}

// Restos de criações que não terminaram, ao lado do banco: os de processos
// que já não existem (o nome das versões antigas, sem id, também) saem na
// criação seguinte; o de um processo vivo (outro programa criando agora)
// fica como está.
TEST_F(CriarBanco, RestosDeCriacaoDeProcessosMortosSaemOsDeVivosFicam)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("isql-fb")));
    QProcess morto;
    morto.start(QStringLiteral("true"), {});
    ASSERT_TRUE(morto.waitForFinished(30000));
    QProcess vivo;
    vivo.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(vivo.waitForStarted(30000));
    const QString banco = QDir::cleanPath(p.LocalBanco);
    struct TCaso {
        QString Arquivo;
        bool Sai;
    };
    const QList<TCaso> casos = {
        {banco + QStringLiteral(".") + QString::number(morto.processId()) + QStringLiteral(".criando"), true},
        {banco + QStringLiteral(".criando"), true},
        {ArquivoEmCriacao(banco), true},
        {banco + QStringLiteral(".") + QString::number(vivo.processId()) + QStringLiteral(".criando"), false},
    };
    for (const TCaso& c : casos) pasta.Grava(QFileInfo(c.Arquivo).fileName(), QByteArray(4096, '\x01'));
    QString retorno;
    {
        TQuorDB db;
        EXPECT_EQ(MensagemDe([&] { db.CriarBanco(retorno); }), QString()) << retorno.toStdString();
    }
    vivo.kill();
    vivo.waitForFinished(30000);
    for (const TCaso& c : casos) EXPECT_EQ(QFileInfo::exists(c.Arquivo), !c.Sai) << c.Arquivo.toStdString();
    EXPECT_TRUE(QFileInfo::exists(banco));
}

// A gravação no disco do arquivo criado e da pasta que recebe o nome dele é
// conferida: a que falha deixa a criação sem banco (nem pela metade, nem
// provisório) e diz por quê; a próxima criação o faz de novo.
TEST_F(CriarBanco, GravacaoNoDiscoQueFalhaNaoDeixaBanco)
{
    const QString banco = QDir::cleanPath(p.LocalBanco);
    struct TCaso {
        const char* Falha; // "arquivo" ou "pasta"
        QString Motivo;
    };
    const TCaso casos[] = {
        {"arquivo", QStringLiteral("o arquivo do banco não pôde ser gravado no disco")},
        {"pasta", QStringLiteral("a pasta do banco não pôde ser gravada no disco")},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Falha);
        TFerramentasFalsas falsas;
        falsas.Cria(QStringLiteral("isql-fb"),
                    "ARQ=$(sed -n \"s/^CREATE DATABASE '\\(.*\\)'$/\\1/p\")\nprintf 'banco' > \"$ARQ\"\nexit 0");
        const bool falhaPasta = QByteArray(c.Falha) == "pasta";
        DefineSincronizacaoCriacao([&](const QString& caminho) { return QFileInfo(caminho).isDir() != falhaPasta; });
        QString retorno;
        QString motivo;
        try {
            TQuorDB db;
            db.CriarBanco(retorno);
        } catch (const EBancoNaoCriado& e) {
            motivo = e.Motivo();
        }
        DefineSincronizacaoCriacao({});
        EXPECT_TRUE(motivo.startsWith(c.Motivo)) << motivo.toStdString();
        EXPECT_EQ(QDir(pasta.Caminho()).entryList({QStringLiteral("NOVO.fdb*")}, QDir::Files | QDir::Hidden),
                  QStringList());
        EXPECT_FALSE(QFileInfo::exists(banco));
    }
}

TEST_F(CriarBanco, FalhaDoIsqlLevantaENaoDeixaArquivo)
{
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("isql-fb"), "cat > /dev/null\necho 'Statement failed, SQLSTATE = 08001'\nexit 1");
    QString retorno;
    TQuorDB db;
    const QString msg = MensagemDe([&] { db.CriarBanco(retorno); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("TQuorDB - CriarBanco: Linha: ")));
    EXPECT_TRUE(msg.contains(QStringLiteral("\rErro ao criar o banco de dados!\rErro: Statement failed, SQLSTATE = 08001")))
        << msg.toStdString();
    EXPECT_EQ(falsas.Chamadas().size(), 1);
    EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    EXPECT_EQ(QDir(pasta.Caminho()).entryList({QStringLiteral("NOVO.fdb*")}, QDir::Files), QStringList());
}

}  // namespace backup_test
