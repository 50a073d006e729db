// Criação do banco (isql), cópia de segurança local verificada (gfix e gbak,
// restauração de teste, rodízio das cópias, ".\Backup.log") e a execução das
// ferramentas do Firebird como processos filhos.
#include "data/QuorDB.h"
#include "data/BancoDanificado.h"

#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/FirebirdCliente.h"
#include "data/FirebirdStatus.h"
#include "platform/ArquivoPrivado.h"
#include "platform/ArquivosFirebird.h"
#include "platform/PastaPrograma.h"
#include "data/QuorConfigPapel.h"
#include "data/QuorEstacao.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QThread>

#include <sys/stat.h>
#ifdef __linux__
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

constexpr qint64 EspacoMinimo = 524288000; // 500 MB
constexpr int TentativasBackup = 3;
constexpr int EsperaEntreTentativas = 5000;
constexpr qint64 TamanhoMinimo = 512;
constexpr int BackupsMantidos = 7;
constexpr int PassosBackup = 10;
// Quanto o backup espera as outras conexões deste programa fecharem (o envio
// em segundo plano termina a conversa em andamento, a tela que saiu é
// liberada) antes de chamar as ferramentas.
constexpr int EsperaConexoesMs = 60000;

const QString Hifens = QString(46, QLatin1Char('-'));

// Backup pedido para parar (o programa está sendo encerrado pelo sistema).
std::atomic<bool> g_backupInterrompido{false};

QMutex g_travaGanchos;
TLeituraEspacoLivre g_leituraEspaco;
TEsperaBackup g_espera;
TRelogioBackup g_relogio;
std::atomic<int> g_limiteFerramentas{0};
// Uma cópia de um banco grande leva minutos; duas horas só são passadas por
// uma ferramenta parada.
constexpr int LimiteFerramentasPadrao = 2 * 60 * 60 * 1000;

qint64 EspacoLivre(const QString& pasta)
{
    TLeituraEspacoLivre leitura;
    {
        QMutexLocker trava(&g_travaGanchos);
        leitura = g_leituraEspaco;
    }
    if (leitura) return leitura(pasta);
    QStorageInfo info(pasta);
    if (!info.isValid() || !info.isReady())
        throw EQuor(QStringLiteral("unidade da pasta ") + pasta + QStringLiteral(" indisponível"));
    const qint64 livre = info.bytesAvailable();
    if (livre < 0) throw EQuor(QStringLiteral("espaço livre ilegível em ") + pasta);
    return livre;
}

void Espera(int ms)
{
    TEsperaBackup espera;
    {
        QMutexLocker trava(&g_travaGanchos);
        espera = g_espera;
    }
    if (espera) {
        espera(ms);
        return;
    }
    // Em fatias: um pedido de parada (o programa sendo fechado) não espera o
    // fim da pausa entre as tentativas.
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < ms && !g_backupInterrompido.load())
        QThread::msleep(ulong(std::min<qint64>(100, ms - relogio.elapsed())));
}

QDateTime AgoraBackup()
{
    TRelogioBackup relogio;
    {
        QMutexLocker trava(&g_travaGanchos);
        relogio = g_relogio;
    }
    return relogio ? relogio() : QDateTime::currentDateTime();
}

QString Agora()
{
    return AgoraBackup().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Inteiro com "." de milhar ("1.234.567").
QString Milhar(qint64 valor)
{
    const bool negativo = valor < 0;
    QString d = QString::number(negativo ? -valor : valor);
    for (int i = d.size() - 3; i > 0; i -= 3) d.insert(i, QLatin1Char('.'));
    return negativo ? QLatin1Char('-') + d : d;
}

// Saída da ferramenta sem a quebra de linha final.
QString SemQuebraFinal(QString texto)
{
    while (texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r'))) texto.chop(1);
    return texto;
}

QString Ferramenta(TArquivoExterno arquivo, TTipoConexao tipo)
{
    return NovoFirebirdFiles(int(tipo))->Caminho(arquivo);
}

// O motivo de uma falha do gbak na saída dele: as linhas de erro ("gbak:
// ERROR: ... No space left on device"); sem elas, a última linha escrita.
QString MotivoFalhaGbak(const QString& saida)
{
    QStringList erros;
    QString ultima;
    for (const QString& linha : saida.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QString l = linha.trimmed();
        if (l.isEmpty()) continue;
        ultima = l;
        if (l.contains(QLatin1String("ERRO"), Qt::CaseInsensitive)) erros << l;
    }
    if (!erros.isEmpty()) return erros.join(QuebraMensagem);
    return ultima.isEmpty() ? QStringLiteral("o gbak não informou o motivo.") : ultima;
}

// Por que o backup não deixou cópia nova, e o que fazer.
struct TBackupNaoFeito {
    QString Causa;
    QString OQueFazer;
};

TBackupNaoFeito BackupSemEspaco(qint64 livreMB, const QString& pasta)
{
    return {QStringLiteral("o disco da pasta de backup tem só ") + QString::number(livreMB) +
                QStringLiteral(" MB livres, e o backup precisa de pelo menos ") +
                QString::number(EspacoMinimo / 1048576) + QStringLiteral(" MB."),
            QStringLiteral("Libere espaço no disco da pasta \"") + QDir::toNativeSeparators(pasta) +
                QStringLiteral("\" (ou escolha outra pasta de backup em Configurações) e saia do sistema de novo: o "
                               "backup é refeito na saída. Se não souber fazer isso, chame o suporte.")};
}

// A pasta de backup que não aceita gravação (sem permissão, disco só de
// leitura) ou sem espaço, conferida com um arquivo de prova antes da cópia:
// o gbak só diria que não abriu o arquivo.
TBackupNaoFeito PastaSemGravacao(const QString& pasta, int erro)
{
    const QString pastaNativa = QDir::toNativeSeparators(pasta);
    if (erro == ENOSPC)
        return {QStringLiteral("o disco da pasta de backup está cheio."),
                QStringLiteral("Libere espaço no disco da pasta \"") + pastaNativa +
                    QStringLiteral("\" (ou escolha outra pasta de backup em Configurações) e saia do sistema de "
                                   "novo: o backup é refeito na saída. Se não souber fazer isso, chame o suporte.")};
    return {QStringLiteral("a pasta de backup não aceita gravação (sem permissão, ou num disco somente leitura)."),
            QStringLiteral("Dê permissão de gravação na pasta \"") + pastaNativa +
                QStringLiteral("\" ao usuário que usa o sistema (ou escolha outra pasta de backup em "
                               "Configurações) e saia do sistema de novo. Se não souber fazer isso, chame o suporte.")};
}

// A pasta de backup sumiu durante a cópia (o disco dela desconectado): o que
// o gbak gravou caiu no disco do computador, no lugar em que a pasta estava.
TBackupNaoFeito PastaSumiu(const QString& pasta)
{
    return {QStringLiteral("o disco da pasta de backup foi desconectado durante a cópia (a cópia feita sem ele foi "
                           "descartada)."),
            QStringLiteral("Conecte de novo o disco da pasta \"") + QDir::toNativeSeparators(pasta) +
                QStringLiteral("\" e saia do sistema de novo: o backup é refeito na saída. Se não souber fazer isso, "
                               "chame o suporte.")};
}

// O aparelho (disco) em que a pasta está; -1 quando ela não se lê.
qint64 DiscoDaPasta(const QString& pasta)
{
    struct stat st {};
    if (::stat(QFile::encodeName(pasta).constData(), &st) != 0) return -1;
    return qint64(st.st_dev);
}

qint64 ProcessoAtual();

// Por que a pasta não aceita um arquivo novo (errno); 0 quando aceita.
int ProvaGravacaoNaPasta(const QString& pasta)
{
#ifdef __linux__
    const QByteArray nome = QFile::encodeName(pasta + QStringLiteral("/.prova-gravacao-") + QString::number(ProcessoAtual()));
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    const char bloco[4096] = {};
    int erro = 0;
    if (::write(fd, bloco, sizeof bloco) != ssize_t(sizeof bloco)) erro = errno ? errno : ENOSPC;
    else if (::fsync(fd) != 0) erro = errno;
    ::close(fd);
    ::unlink(nome.constData());
    return erro;
#else
    Q_UNUSED(pasta);
    return 0;
#endif
}

TBackupNaoFeito BackupNaoFeito(bool copiaGerada, const QString& saidaGbak, const QString& pasta)
{
    const QString pastaNativa = QDir::toNativeSeparators(pasta);
    const auto tem = [&](const char* texto) { return saidaGbak.contains(QLatin1String(texto), Qt::CaseInsensitive); };
    if (tem("No space left") || tem("disk full") || tem("ENOSPC"))
        return {copiaGerada ? QStringLiteral("o disco ficou cheio na restauração de teste da cópia (ela é um banco "
                                             "inteiro, criado na pasta de backup).")
                            : QStringLiteral("o disco da pasta de backup ficou cheio durante a cópia."),
                QStringLiteral("Libere espaço no disco da pasta \"") + pastaNativa +
                    QStringLiteral("\" (ou escolha outra pasta de backup em Configurações) e saia do sistema de "
                                   "novo: o backup é refeito na saída. Se não souber fazer isso, chame o suporte.")};
    if (tem("Permission denied") || tem("Read-only file system") || tem("EACCES") || tem("EROFS"))
        return {QStringLiteral("a pasta de backup não aceita gravação (sem permissão, ou num disco somente leitura)."),
                QStringLiteral("Dê permissão de gravação na pasta \"") + pastaNativa +
                    QStringLiteral("\" ao usuário que usa o sistema (ou escolha outra pasta de backup em "
                                   "Configurações) e saia do sistema de novo. Se não souber fazer isso, chame o "
                                   "suporte.")};
    if (copiaGerada)
        return {QStringLiteral("a cópia feita não passou na restauração de teste e foi descartada."),
                QStringLiteral("Saia do sistema de novo para tentar outra vez; se falhar de novo, chame o suporte e "
                               "mostre o arquivo Backup.log da pasta do programa.")};
    return {QStringLiteral("a ferramenta de cópia do Firebird falhou nas ") + QString::number(TentativasBackup) +
                QStringLiteral(" tentativas (o motivo técnico está no arquivo Backup.log da pasta do programa)."),
            QStringLiteral("Saia do sistema de novo para tentar outra vez; se falhar de novo, chame o suporte e "
                           "mostre o arquivo Backup.log.")};
}

// Texto de um caminho dentro de um literal SQL entre apóstrofos.
QString LiteralSQL(const QString& texto)
{
    QString t = texto;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

class TLogBackup {
public:
    void Add(const QString& linha) { m_linhas.append(linha); }
    const QStringList& Linhas() const { return m_linhas; }
    QStringList& Lista() { return m_linhas; }
    // Grava o arquivo inteiro (substitui o anterior); levanta EQuor na falha.
    void Salva() const
    {
        // O log cita caminhos e saídas das ferramentas: só o dono lê.
        QFile f(CaminhoPrograma(QStringLiteral(".\\Backup.log")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw EQuor(f.errorString());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray dados;
        for (const QString& l : m_linhas) dados += l.toUtf8() + '\n';
        if (f.write(dados) != dados.size()) throw EQuor(f.errorString());
        f.close();
        if (f.error() != QFileDevice::NoError) throw EQuor(f.errorString());
    }
    // Grava sem levantar (caminhos de erro, que levantam o próprio erro).
    void SalvaSemErro() const
    {
        try {
            Salva();
        } catch (...) {
        }
    }

private:
    QStringList m_linhas;
};

// Nomes do que um backup grava antes de a cópia estar verificada: o arquivo
// do gbak (".<data>.<processo>.fbk-parcial") e a pasta da restauração de
// teste (".verificacao-<processo>"). Nenhum termina em ".fbk": o rodízio não
// os conta e ninguém os toma por uma cópia.
const QString SufixoParcial = QStringLiteral(".fbk-parcial");
const QString PrefixoVerificacao = QStringLiteral(".verificacao-");

qint64 ProcessoAtual()
{
    return QCoreApplication::applicationPid();
}

QString NomeParcial(const QString& pasta, const QString& momento)
{
    return pasta + QStringLiteral("/.") + momento + QLatin1Char('.') + QString::number(ProcessoAtual()) + SufixoParcial;
}

QString PastaVerificacao(const QString& pasta)
{
    return pasta + QLatin1Char('/') + PrefixoVerificacao + QString::number(ProcessoAtual());
}

// O processo que gravava uma sobra ainda existe (e não é este)?
bool OutroProcessoVivo(qint64 pid)
{
    if (pid <= 0 || pid == ProcessoAtual()) return false;
#ifdef __linux__
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return true;
#endif
}

// Processo dono de uma sobra pelo nome; -1 quando o nome não é de sobra.
qint64 DonoDaSobra(const QString& nome)
{
    static const QRegularExpression parcial(QStringLiteral("^\\..+\\.(\\d+)\\.fbk-parcial$"));
    static const QRegularExpression verificacao(QStringLiteral("^\\.verificacao-(\\d+)$"));
    for (const QRegularExpression* re : {&parcial, &verificacao}) {
        const auto m = re->match(nome);
        if (m.hasMatch()) return m.captured(1).toLongLong();
    }
    return -1;
}

// Leva ao disco o que o sistema ainda guarda em memória de um arquivo (ou de
// uma pasta, para a troca de nome): uma queda de energia logo depois da troca
// não deixa um arquivo vazio com nome de backup.
bool SincronizaNoDisco(const QString& caminho)
{
#ifdef __linux__
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(caminho);
    return true;
#endif
}

// Sequência das cópias, guardada na pasta delas: cada cópia verificada
// recebe o número seguinte ao maior, e o rodízio ordena por ele. O relógio
// do computador (uma bateria fraca o volta a 2000) não muda a ordem.
const QString ArquivoSequencia = QStringLiteral(".sequencia-copias");
const QString FormatoNomeCopia = QStringLiteral("yyyy.MM.dd_HH.mm.ss");

struct TCopiaNaSequencia {
    qint64 Numero = 0;
    QDateTime Feita; // pelo relógio do computador, quando a cópia foi feita
    QString Nome;
};

QList<TCopiaNaSequencia> LeSequencia(const QString& pasta)
{
    QList<TCopiaNaSequencia> lista;
    QFile f(pasta + QLatin1Char('/') + ArquivoSequencia);
    if (!f.open(QIODevice::ReadOnly)) return lista;
    for (const QString& linha : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList campos = linha.split(QLatin1Char('\t'));
        if (campos.size() != 3) continue;
        bool ok = false;
        TCopiaNaSequencia c;
        c.Numero = campos[0].toLongLong(&ok);
        c.Feita = QDateTime::fromString(campos[1], Qt::ISODate);
        c.Nome = campos[2];
        if (ok && !c.Nome.isEmpty()) lista.append(c);
    }
    return lista;
}

// Grava inteira (nome provisório trocado quando completa); false na falha.
bool GravaSequencia(const QString& pasta, const QList<TCopiaNaSequencia>& lista)
{
    QByteArray texto;
    for (const TCopiaNaSequencia& c : lista)
        texto += QByteArray::number(c.Numero) + '\t' + c.Feita.toString(Qt::ISODate).toUtf8() + '\t' +
                 c.Nome.toUtf8() + '\n';
    const QString caminho = pasta + QLatin1Char('/') + ArquivoSequencia;
    const QString provisorio = caminho + QLatin1Char('.') + QString::number(ProcessoAtual());
    QFile f(provisorio);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto) != texto.size() || !f.flush()) {
        f.close();
        QFile::remove(provisorio);
        return false;
    }
    f.close();
    SincronizaNoDisco(provisorio);
    if (!QFile::rename(provisorio, caminho)) {
        QFile::remove(caminho);
        if (!QFile::rename(provisorio, caminho)) {
            QFile::remove(provisorio);
            return false;
        }
    }
    return true;
}

// Põe a cópia nova no fim da sequência (as que já não existem saem dela).
bool RegistraNaSequencia(const QString& pasta, const QString& nome, const QDateTime& feita)
{
    QList<TCopiaNaSequencia> lista;
    qint64 maior = 0;
    for (const TCopiaNaSequencia& c : LeSequencia(pasta)) {
        maior = std::max(maior, c.Numero);
        if (c.Nome != nome && QFileInfo::exists(pasta + QLatin1Char('/') + c.Nome)) lista.append(c);
    }
    lista.append({maior + 1, feita, nome});
    return GravaSequencia(pasta, lista);
}

// O momento da cópia mais nova da pasta: o da sequência e o do nome das
// cópias (as de antes da sequência).
QDateTime CopiaMaisNova(const QString& pasta)
{
    QDateTime maisNova;
    const auto considera = [&](const QDateTime& d) {
        if (d.isValid() && (!maisNova.isValid() || d > maisNova)) maisNova = d;
    };
    for (const TCopiaNaSequencia& c : LeSequencia(pasta))
        if (QFileInfo::exists(pasta + QLatin1Char('/') + c.Nome)) considera(c.Feita);
    for (const QString& nome : QDir(pasta).entryList({QStringLiteral("*.fbk")}, QDir::Files | QDir::Hidden))
        considera(QDateTime::fromString(nome.chopped(4), FormatoNomeCopia));
    return maisNova;
}

// Apaga a pasta de verificação e o que houver nela.
bool ApagaPastaVerificacao(const QString& caminho)
{
    QDir d(caminho);
    return !d.exists() || d.removeRecursively();
}

} // namespace

void InterrompeBackup()
{
    g_backupInterrompido.store(true);
}

bool BackupInterrompido()
{
    return g_backupInterrompido.load();
}

void LiberaBackup()
{
    g_backupInterrompido.store(false);
}

int RemoveSobrasDeBackup(const QString& pastaBackup, QStringList& log)
{
    int removidas = 0;
    const QString pasta = QDir::cleanPath(CaminhoPrograma(pastaBackup.trimmed()));
    QDir dir(pasta);
    if (dir.exists()) {
        const QFileInfoList itens = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& fi : itens) {
            const qint64 dono = DonoDaSobra(fi.fileName());
            if (dono < 0 || OutroProcessoVivo(dono)) continue;
            const bool ok = fi.isDir() ? ApagaPastaVerificacao(fi.absoluteFilePath()) : QFile::remove(fi.absoluteFilePath());
            if (ok) {
                log.append(QStringLiteral("[INFO] Sobra de um backup interrompido removida: ") + fi.fileName());
                ++removidas;
            } else {
                log.append(QStringLiteral("[AVISO] Não foi possível remover a sobra de um backup interrompido: ") +
                           fi.fileName());
            }
        }
    }
    // Versões antigas faziam a restauração de teste na pasta temporária do
    // sistema, legível pelo grupo, e uma saída cortada a deixava lá.
    QDir temp(QDir::tempPath());
    for (const QFileInfo& fi : temp.entryInfoList({QStringLiteral("backup_teste_*.fdb")}, QDir::Files | QDir::Hidden)) {
#ifdef __linux__
        if (fi.ownerId() != ::geteuid()) continue;
#endif
        if (QFile::remove(fi.absoluteFilePath())) {
            log.append(QStringLiteral("[INFO] Cópia de verificação antiga removida: ") + fi.absoluteFilePath());
            ++removidas;
        }
    }
    return removidas;
}

void DefineLeituraEspacoLivre(TLeituraEspacoLivre leitura)
{
    QMutexLocker trava(&g_travaGanchos);
    g_leituraEspaco = std::move(leitura);
}

void DefineEsperaBackup(TEsperaBackup espera)
{
    QMutexLocker trava(&g_travaGanchos);
    g_espera = std::move(espera);
}

void DefineRelogioBackup(TRelogioBackup relogio)
{
    QMutexLocker trava(&g_travaGanchos);
    g_relogio = std::move(relogio);
}

void DefineLimiteFerramentas(int ms)
{
    g_limiteFerramentas.store(ms);
}

int LimiteFerramentasMs()
{
    const int ms = g_limiteFerramentas.load();
    return ms > 0 ? ms : LimiteFerramentasPadrao;
}

TResultadoFerramenta ExecutaFerramentaFirebird(const QString& programa, const QStringList& argumentos,
                                               const TParametrosConexao& parametros,
                                               const std::atomic<bool>* interromper, const QByteArray& entrada,
                                               qint64 limiteMs)
{
    TResultadoFerramenta r;
    if (programa.isEmpty()) {
        r.Saida = QStringLiteral("Ferramenta do Firebird não encontrada.");
        return r;
    }
    // O ambiente do servidor embarcado (pasta de travas) vai para o filho.
    MasterFirebird();
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // Usuário e senha só no ambiente do filho: a linha de comando é visível a
    // todos os usuários da máquina.
    ambiente.remove(QStringLiteral("ISC_USER"));
    ambiente.remove(QStringLiteral("ISC_PASSWORD"));
    if (!parametros.Usuario.isEmpty()) ambiente.insert(QStringLiteral("ISC_USER"), parametros.Usuario);
    if (!parametros.Senha.isEmpty()) ambiente.insert(QStringLiteral("ISC_PASSWORD"), parametros.Senha);

    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.setProcessEnvironment(ambiente);
    processo.setProgram(programa);
    processo.setArguments(argumentos);
    // Ninguém responde às perguntas da ferramenta: a entrada é o nulo, ou só
    // o texto dado (que termina com o fim de arquivo).
    if (entrada.isEmpty()) processo.setStandardInputFile(QProcess::nullDevice());
    // Cópias e bancos criados por ela guardam o banco inteiro: só o dono lê.
    // A ferramenta não sobrevive ao programa: a que ficasse sozinha depois de
    // uma queda dele seguiria com o banco aberto (e a próxima partida o acharia
    // "em uso").
    processo.setChildProcessModifier([] {
        ::umask(077);
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });
    processo.start(entrada.isEmpty() ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    if (!processo.waitForStarted(30000)) {
        r.Saida = processo.errorString();
        return r;
    }
    if (!entrada.isEmpty()) {
        processo.write(entrada);
        processo.closeWriteChannel();
    }
    const qint64 limite = limiteMs > 0 ? limiteMs : LimiteFerramentasMs();
    QElapsedTimer relogio;
    relogio.start();
    QByteArray saida;
    while (!processo.waitForFinished(200)) {
        saida += processo.readAll();
        if (processo.state() == QProcess::NotRunning) break;
        if (interromper && interromper->load()) {
            processo.kill();
            processo.waitForFinished(10000);
            saida += processo.readAll();
            r.Interrompida = true;
            r.Saida = QString::fromLocal8Bit(saida);
            if (!r.Saida.isEmpty() && !r.Saida.endsWith(QLatin1Char('\n'))) r.Saida += QLatin1Char('\n');
            r.Saida += QStringLiteral("A ferramenta foi encerrada: o programa está sendo fechado.");
            return r;
        }
        if (relogio.elapsed() >= limite) {
            processo.kill();
            processo.waitForFinished(10000);
            saida += processo.readAll();
            r.TempoEsgotado = true;
            r.Saida = QString::fromLocal8Bit(saida);
            if (!r.Saida.isEmpty() && !r.Saida.endsWith(QLatin1Char('\n'))) r.Saida += QLatin1Char('\n');
            r.Saida += QStringLiteral("Tempo limite de %1 segundos esgotado: a ferramenta foi encerrada.")
                           .arg(double(limite) / 1000.0, 0, 'f', limite % 1000 ? 1 : 0);
            return r;
        }
    }
    saida += processo.readAll();
    r.Saida = QString::fromLocal8Bit(saida);
    r.Executou = processo.exitStatus() == QProcess::NormalExit && processo.exitCode() == 0;
    r.Derrubada = processo.exitStatus() == QProcess::CrashExit;
    return r;
}

// ---------------------------------------------------------------------------
// Verificação do banco

namespace {

// Ao lado do Backup.log: o resultado é desta estação, como o backup.
QString CaminhoVerificacao()
{
    return CaminhoPrograma(QStringLiteral(".\\VerificacaoBanco.txt"));
}

const char* const NomesSituacao[] = {"NUNCA", "SEM_DANOS", "AVISOS", "DANOS", "NAO_EXECUTOU", "NAO_TERMINOU", "PARCIAL"};

// Tempo limite da verificação: a base (a abertura e as páginas do sistema,
// numa máquina ocupada) mais um tanto por MB do arquivo. Um banco de um ano
// de loja (476 MB, 54 mil vendas com o XML) é conferido em 0,6 s com o
// arquivo na memória e em cerca de 10 s lido de um disco lento (50 MB/s);
// o limite dele é de 4,6 minutos (3 min + 200 ms por MB, dez vezes o disco
// lento por MB). O que passa disso está preso numa página estragada (uma
// página 1 destruída prende o gfix por mais de 5 minutos).
constexpr qint64 BaseVerificacaoMs = 3 * 60 * 1000;
constexpr qint64 VerificacaoMsPorMB = 200;
// Tamanho desconhecido (o arquivo não se lê desta máquina): o de um banco de 2 GB.
constexpr qint64 TamanhoDesconhecido = qint64(2048) * 1048576;
std::atomic<qint64> g_limiteVerificacao{0};

QString DataHoraVerificacao(const QDateTime& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy 'às' HH:mm")) : QStringLiteral("(data desconhecida)");
}

} // namespace

TSituacaoVerificacao SituacaoDaVerificacao(const QString& saidaGfix)
{
    if (!saidaGfix.contains(QLatin1String("Summary of validation errors"), Qt::CaseInsensitive))
        return TSituacaoVerificacao::SemDanos;
    // "Number of <tipo> errors : n" e "Number of <tipo> warnings : n".
    static const QRegularExpression contagem(
        QStringLiteral("Number of .*?(errors|warnings)\\s*:\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    bool avisos = false;
    auto it = contagem.globalMatch(saidaGfix);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(2).toLongLong() <= 0) continue;
        if (m.captured(1).compare(QLatin1String("errors"), Qt::CaseInsensitive) == 0) return TSituacaoVerificacao::Danos;
        avisos = true;
    }
    // O resumo sem contagens legíveis: o gfix achou algo, e não se sabe o
    // quê; conta como danos.
    return avisos ? TSituacaoVerificacao::Avisos : TSituacaoVerificacao::Danos;
}

namespace {

// O que o gfix conta no resumo ("Number of <tipo> errors"), em palavras do
// usuário.
QString ParteDoBanco(const QString& tipo)
{
    static const struct {
        const char* Ingles;
        const char* Portugues;
    } partes[] = {{"record", "registros"},
                  {"pointer page", "páginas de ponteiros"},
                  {"data page", "páginas de dados"},
                  {"index page", "páginas de índice"},
                  {"blob page", "páginas de textos longos"},
                  {"transaction page", "inventário de transações"},
                  {"tip", "inventário de transações"},
                  {"page inventory", "inventário de páginas"},
                  {"pip", "inventário de páginas"},
                  {"generator", "páginas dos geradores"},
                  {"database page", "páginas soltas"}};
    for (const auto& p : partes)
        if (tipo.contains(QLatin1String(p.Ingles), Qt::CaseInsensitive)) return QString::fromUtf8(p.Portugues);
    return QStringLiteral("outras partes do arquivo");
}

} // namespace

QString ResumoDaVerificacao(const QString& saidaGfix)
{
    // "Number of data page errors : 2" e "Number of database page warnings : 1714".
    static const QRegularExpression contagem(QStringLiteral("Number of (.*?)\\s*(errors|warnings)\\s*:\\s*(\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList erros, avisos;
    auto it = contagem.globalMatch(saidaGfix);
    while (it.hasNext()) {
        const auto m = it.next();
        const qint64 n = m.captured(3).toLongLong();
        if (n <= 0) continue;
        const bool erro = m.captured(2).compare(QLatin1String("errors"), Qt::CaseInsensitive) == 0;
        (erro ? erros : avisos) << QString::number(n) + QStringLiteral(" em ") + ParteDoBanco(m.captured(1));
    }
    QStringList partes;
    if (!erros.isEmpty()) partes << QStringLiteral("erros: ") + erros.join(QStringLiteral(", "));
    if (!avisos.isEmpty()) partes << QStringLiteral("avisos: ") + avisos.join(QStringLiteral(", "));
    if (!partes.isEmpty()) return partes.join(QStringLiteral("; ")) + QStringLiteral(" (o relatório completo está no Backup.log)");
    if (saidaGfix.contains(QLatin1String("Summary of validation errors"), Qt::CaseInsensitive))
        return QStringLiteral("a verificação achou problemas que não soube contar (o relatório completo está no Backup.log)");
    if (saidaGfix.trimmed().isEmpty()) return QString();
    return QStringLiteral("a verificação parou sem conseguir ler o banco até o fim (o relatório completo está no "
                          "Backup.log)");
}

TVerificacaoBanco LeVerificacaoBanco()
{
    TVerificacaoBanco v;
    QFile f(CaminhoVerificacao());
    if (!f.open(QIODevice::ReadOnly)) return v;
    for (const QString& linha : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString chave = linha.section(QLatin1Char('='), 0, 0).trimmed();
        const QString valor = linha.section(QLatin1Char('='), 1).trimmed();
        if (chave == QLatin1String("Situacao")) {
            for (int i = 0; i < int(std::size(NomesSituacao)); ++i)
                if (valor == QLatin1String(NomesSituacao[i])) v.Situacao = TSituacaoVerificacao(i);
        } else if (chave == QLatin1String("Quando")) {
            v.Quando = QDateTime::fromString(valor, Qt::ISODate);
        } else if (chave == QLatin1String("Banco")) {
            v.Banco = valor;
        } else if (chave == QLatin1String("UltimaCopiaBoa")) {
            v.UltimaCopiaBoa = valor;
        } else if (chave == QLatin1String("Resumo")) {
            v.Resumo = valor;
        } else if (chave == QLatin1String("Tamanho")) {
            v.Tamanho = valor.toLongLong();
        } else if (chave == QLatin1String("Modificado")) {
            v.Modificado = QDateTime::fromString(valor, Qt::ISODateWithMs);
        } else if (chave == QLatin1String("Estacao")) {
            v.Estacao = valor;
        } else if (chave == QLatin1String("PendenteNoServidor")) {
            v.PendenteNoServidor = valor == QLatin1String("1");
        } else if (chave == QLatin1String("Identidade")) {
            v.Identidade = valor;
        } else if (chave == QLatin1String("VersaoNoServidor")) {
            bool ok = false;
            const qint64 n = valor.toLongLong(&ok);
            v.VersaoNoServidor = ok ? n : -1;
        }
    }
    return v;
}

bool GravaVerificacaoBanco(const TVerificacaoBanco& v)
{
    const QString caminho = CaminhoVerificacao();
    QByteArray texto;
    const auto linha = [&](const char* chave, const QString& valor) {
        texto += QByteArray(chave) + '=' + QString(valor).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8() + '\n';
    };
    linha("Situacao", QString::fromLatin1(NomesSituacao[int(v.Situacao)]));
    linha("Quando", v.Quando.toString(Qt::ISODate));
    linha("Banco", v.Banco);
    linha("UltimaCopiaBoa", v.UltimaCopiaBoa);
    linha("Resumo", v.Resumo);
    linha("Tamanho", QString::number(v.Tamanho));
    linha("Modificado", v.Modificado.toString(Qt::ISODateWithMs));
    linha("Estacao", v.Estacao);
    linha("PendenteNoServidor", v.PendenteNoServidor ? QStringLiteral("1") : QStringLiteral("0"));
    linha("VersaoNoServidor", QString::number(v.VersaoNoServidor));
    linha("Identidade", v.Identidade);
    const QString provisorio = caminho + QLatin1Char('.') + QString::number(ProcessoAtual());
    {
        QFile f(provisorio);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        if (f.write(texto) != texto.size() || !f.flush()) {
            f.close();
            QFile::remove(provisorio);
            return false;
        }
        f.close();
    }
    SincronizaNoDisco(provisorio);
    QFile::remove(caminho);
    if (!QFile::rename(provisorio, caminho)) {
        QFile::remove(provisorio);
        return false;
    }
    return true;
}

bool VerificacaoNaoLeuOBanco(const TResultadoFerramenta& r)
{
    return !r.Executou && !r.Interrompida && !r.TempoEsgotado && BancoDanificado(EQuor(r.Saida));
}

bool VerificacaoAchouDanos(TSituacaoVerificacao s)
{
    return s == TSituacaoVerificacao::Danos;
}

qint64 LimiteVerificacaoMs(qint64 bytes)
{
    if (const qint64 fixo = g_limiteVerificacao.load(); fixo > 0) return fixo;
    const qint64 mb = (bytes < 0 ? TamanhoDesconhecido : bytes) / 1048576;
    return BaseVerificacaoMs + mb * VerificacaoMsPorMB;
}

void DefineLimiteVerificacao(qint64 ms)
{
    g_limiteVerificacao.store(ms);
}

QString TextoDuracao(qint64 ms)
{
    if (ms < 120000) {
        const qint64 s = (ms + 999) / 1000;
        return QString::number(s) + (s == 1 ? QStringLiteral(" segundo") : QStringLiteral(" segundos"));
    }
    // Minutos e segundos inteiros: um limite de 181 s é "3 minutos e 1 segundo".
    const qint64 s = (ms + 999) / 1000;
    const qint64 min = s / 60, seg = s % 60;
    QString t = QString::number(min) + QStringLiteral(" minutos");
    if (seg > 0) t += QStringLiteral(" e ") + QString::number(seg) + (seg == 1 ? QStringLiteral(" segundo") : QStringLiteral(" segundos"));
    return t;
}

QString ResumoVerificacaoNaoTerminou(qint64 limiteMs)
{
    return QStringLiteral("a verificação não terminou em ") + TextoDuracao(limiteMs) +
           QStringLiteral(" e foi encerrada (um banco sem danos deste tamanho é conferido bem antes disso).");
}

// ---------------------------------------------------------------------------
// O arquivo como a partida o achou, antes da conferência

namespace {

// Os campos do cabeçalho que uma conexão grava: a geração da página e o
// número da próxima conexão (a parte baixa e a alta).
struct TCampoDaConexao {
    qsizetype Inicio, Fim;
};
constexpr TCampoDaConexao CamposDaConexao[] = {{4, 8}, {52, 56}, {116, 120}};

// A página igual à guardada fora dos campos que a conexão grava?
bool SoMudouAConexao(const QByteArray& antes, const QByteArray& depois)
{
    if (antes.size() != depois.size()) return false;
    qsizetype i = 0;
    for (const TCampoDaConexao& c : CamposDaConexao) {
        if (std::memcmp(antes.constData() + i, depois.constData() + i, size_t(c.Inicio - i)) != 0) return false;
        i = c.Fim;
    }
    return std::memcmp(antes.constData() + i, depois.constData() + i, size_t(antes.size() - i)) == 0;
}

#ifdef __linux__
QString TextoErrno(int erro)
{
    return QString::fromLocal8Bit(std::strerror(erro));
}

// Lê `n` bytes do início do arquivo; false quando vêm menos.
bool LeDoInicio(int fd, QByteArray& destino, qsizetype n)
{
    destino.resize(n);
    qsizetype lidos = 0;
    while (lidos < n) {
        const ssize_t r = ::pread(fd, destino.data() + lidos, size_t(n - lidos), off_t(lidos));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        lidos += r;
    }
    return true;
}

// Trava o arquivo só para este descritor, como o Firebird trava o banco que
// abre: consegue só quando nenhum processo desta máquina o tem aberto. O
// servidor pode fechar o arquivo um instante depois de a conexão acabar:
// `esperaMs` é quanto esperar por isso.
bool TravaSozinho(int fd, int esperaMs)
{
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (relogio.elapsed() >= esperaMs) return false;
        QThread::msleep(50);
    }
}
#endif

const QString ArquivoAbertoPorOutro =
    QStringLiteral("o arquivo está aberto por outro processo (outra estação conectada ao servidor, ou outro programa)");

} // namespace

TArquivoAntesDaConferencia::TArquivoAntesDaConferencia(const TParametrosConexao& p)
{
    if (ConexaoEmRede(p.Tipo)) {
        m_motivo = QStringLiteral("o banco fica em outro computador");
        return;
    }
    m_arquivo = QDir::cleanPath(CaminhoPrograma(p.LocalBanco.trimmed()));
#ifdef __linux__
    const int fd = ::open(QFile::encodeName(m_arquivo).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_motivo = QStringLiteral("o arquivo não se lê desta estação (") + TextoErrno(errno) + QLatin1Char(')');
        return;
    }
    struct stat st {};
    QByteArray inicio;
    if (!TravaSozinho(fd, 0)) {
        m_motivo = ArquivoAbertoPorOutro + QStringLiteral(" antes da conferência");
    } else if (::fstat(fd, &st) != 0 || !LeDoInicio(fd, inicio, 18)) {
        m_motivo = QStringLiteral("o cabeçalho do arquivo não se leu antes da conferência");
    } else {
        const qsizetype pagina = qsizetype(uchar(inicio[16])) | (qsizetype(uchar(inicio[17])) << 8);
        if (pagina < 1024 || pagina > 32768 || (pagina & (pagina - 1)) != 0 || !LeDoInicio(fd, inicio, pagina)) {
            m_motivo = QStringLiteral("o cabeçalho do arquivo não se leu antes da conferência");
        } else {
            m_pagina = inicio;
            m_tamanho = qint64(st.st_size);
            m_segundos = qint64(st.st_mtim.tv_sec);
            m_nanos = qint64(st.st_mtim.tv_nsec);
        }
    }
    ::close(fd);
#else
    m_motivo = QStringLiteral("a devolução do cabeçalho não existe neste sistema");
#endif
}

QString TArquivoAntesDaConferencia::Devolve() const
{
    if (m_pagina.isEmpty()) return m_motivo;
#ifdef __linux__
    // Sem permissão de gravar, o arquivo ainda se confere (a conferência
    // pode não ter mudado nada).
    const QByteArray nome = QFile::encodeName(m_arquivo);
    int fd = ::open(nome.constData(), O_RDWR | O_CLOEXEC);
    const int erroGravar = fd < 0 ? errno : 0;
    if (fd < 0) fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QStringLiteral("o arquivo não se lê desta estação (") + TextoErrno(errno) + QLatin1Char(')');
    QString motivo;
    struct stat st {};
    QByteArray agora;
    if (!TravaSozinho(fd, 3000)) {
        motivo = ArquivoAbertoPorOutro + QStringLiteral(" depois da conferência");
    } else if (::fstat(fd, &st) != 0 || !LeDoInicio(fd, agora, m_pagina.size())) {
        motivo = QStringLiteral("o cabeçalho do arquivo não se leu depois da conferência");
    } else if (qint64(st.st_size) != m_tamanho) {
        motivo = QStringLiteral("o tamanho do arquivo mudou durante a conferência");
    } else if (!SoMudouAConexao(m_pagina, agora)) {
        motivo = QStringLiteral("o cabeçalho do arquivo mudou além do que a conexão grava");
    } else if (agora == m_pagina && qint64(st.st_mtim.tv_sec) == m_segundos && qint64(st.st_mtim.tv_nsec) == m_nanos) {
        // Nada mudou.
    } else if (erroGravar != 0) {
        motivo = QStringLiteral("o arquivo não se abre para gravar desta estação (") + TextoErrno(erroGravar) +
                 QLatin1Char(')');
    } else {
        qsizetype gravados = 0;
        while (gravados < m_pagina.size()) {
            const ssize_t r = ::pwrite(fd, m_pagina.constData() + gravados, size_t(m_pagina.size() - gravados),
                                       off_t(gravados));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            gravados += r;
        }
        struct timespec tempos[2] = {{0, UTIME_OMIT}, {time_t(m_segundos), long(m_nanos)}};
        if (gravados < m_pagina.size() || ::fdatasync(fd) != 0)
            motivo = QStringLiteral("o cabeçalho não foi gravado de volta (") + TextoErrno(errno) + QLatin1Char(')');
        else if (::futimens(fd, tempos) != 0 || ::fsync(fd) != 0)
            motivo = QStringLiteral("a data de modificação não voltou (") + TextoErrno(errno) + QLatin1Char(')');
        else if (!LeDoInicio(fd, agora, m_pagina.size()) || agora != m_pagina)
            motivo = QStringLiteral("o cabeçalho gravado de volta não confere");
    }
    ::close(fd);
    return motivo;
#else
    return m_motivo;
#endif
}

namespace {

// A situação pela saída da validação feita pelo servidor. A tabela que ela
// não pôde travar (outra estação grava nela) sai como "1 ERRORS found"
// depois de "Acquire relation lock failed": não foi conferida, não tem
// danos achados; o nome dela vai para `naoConferidas`. Erros nas tabelas que
// ela conferiu são danos (os nomes e as contas vão para `comErros`); sem
// eles, a situação é Parcial: essa validação nunca lê os inventários de
// páginas e de transações nem as páginas dos geradores, e o que ela não leu
// não se sabe.
TSituacaoVerificacao SituacaoDaValidacaoPeloServidor(const QString& saida, QStringList* naoConferidas = nullptr,
                                                     QStringList* comErros = nullptr)
{
    // "Relation 128 (VENDAS) : 2 ERRORS found" e "... : 1 WARNINGS found".
    static const QRegularExpression achados(
        QStringLiteral("Relation\\s+\\d+\\s+\\(([^)]*)\\)\\s*:\\s*(\\d+)\\s+(ERRORS|WARNINGS)\\s+found"),
        QRegularExpression::CaseInsensitiveOption);
    bool avisos = false;
    bool danos = false;
    bool semTrava = false;
    for (const QString& linha : saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (linha.contains(QLatin1String("Acquire relation lock failed"), Qt::CaseInsensitive)) {
            semTrava = true;
            continue;
        }
        const auto m = achados.match(linha);
        if (!m.hasMatch()) {
            if (linha.contains(QLatin1String("Relation "), Qt::CaseInsensitive)) semTrava = false;
            continue;
        }
        const qint64 n = m.captured(2).toLongLong();
        const bool erros = m.captured(3).compare(QLatin1String("ERRORS"), Qt::CaseInsensitive) == 0;
        if (erros && semTrava && n == 1) {
            if (naoConferidas) *naoConferidas << m.captured(1);
        } else if (n > 0) {
            (erros ? danos : avisos) = true;
            if (erros && comErros) *comErros << m.captured(1) + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        }
        semTrava = false;
    }
    // Um erro fora das tabelas (numa página do sistema) também é dano.
    static const QRegularExpression total(QStringLiteral("Validation finished:\\s*(\\d+)\\s+errors"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const auto m = total.match(saida); m.hasMatch() && naoConferidas &&
                                           m.captured(1).toLongLong() > qint64(naoConferidas->size()))
        danos = true;
    Q_UNUSED(avisos);
    return danos ? TSituacaoVerificacao::Danos : TSituacaoVerificacao::Parcial;
}

// Um serviço do gerenciador de serviços do servidor (a ação e o banco dela),
// com a saída lida linha a linha até o fim, o pedido de parada ou o limite.
TResultadoFerramenta ExecutaServicoNoServidor(const TParametrosConexao& p, unsigned char acao, const QString& banco,
                                             int opcoes, const std::atomic<bool>* interromper, qint64 limiteMs)
{
    using namespace Firebird;
    TResultadoFerramenta r;
    QString servidor = p.Servidor.trimmed();
    if (servidor.isEmpty()) servidor = QStringLiteral("localhost");
    if (p.Porta > 0) servidor += QLatin1Char('/') + QString::number(p.Porta);
    const QByteArray servico = (servidor + QStringLiteral(":service_mgr")).toUtf8();
    const QByteArray usuario = (p.Usuario.isEmpty() ? QStringLiteral("SYSDBA") : p.Usuario).toUtf8();
    IService* svc = nullptr;
    QByteArray saida;
    try {
        {
            TStatusFirebird st;
            IXpbBuilder* spb = UtilFirebird()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
            st.Verifica();
            spb->insertString(&st, isc_spb_user_name, usuario.constData());
            spb->insertString(&st, isc_spb_password, p.Senha.toUtf8().constData());
            IProvider* prov = MasterFirebird()->getDispatcher();
            svc = prov->attachServiceManager(&st, servico.constData(), spb->getBufferLength(&st), spb->getBuffer(&st));
            prov->release();
            spb->dispose();
            st.Verifica();
        }
        {
            TStatusFirebird st;
            IXpbBuilder* inicio = UtilFirebird()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
            inicio->insertTag(&st, acao);
            inicio->insertString(&st, isc_spb_dbname, banco.toUtf8().constData());
            if (opcoes) inicio->insertInt(&st, isc_spb_options, opcoes);
            svc->start(&st, inicio->getBufferLength(&st), inicio->getBuffer(&st));
            inicio->dispose();
            st.Verifica();
        }
        // A saída, uma linha por vez, com espera de um segundo: o pedido de
        // parada e o tempo limite são vistos entre elas.
        const unsigned char envio[] = {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0};
        const unsigned char pedido[] = {isc_info_svc_line};
        std::vector<unsigned char> buffer(32768);
        QElapsedTimer relogio;
        relogio.start();
        for (;;) {
            if (interromper && interromper->load()) {
                r.Interrompida = true;
                break;
            }
            if (relogio.elapsed() >= limiteMs) {
                r.TempoEsgotado = true;
                break;
            }
            TStatusFirebird st;
            svc->query(&st, sizeof envio, envio, sizeof pedido, pedido, unsigned(buffer.size()), buffer.data());
            st.Verifica();
            const unsigned char* q = buffer.data();
            const unsigned char* const fimBuffer = q + buffer.size();
            bool fim = false;
            bool espera = false;
            while (q < fimBuffer && *q != isc_info_end) {
                const unsigned char item = *q++;
                if (item == isc_info_svc_timeout || item == isc_info_data_not_ready) {
                    espera = true;
                    continue;
                }
                if (item != isc_info_svc_line || q + 2 > fimBuffer) break;
                const unsigned n = unsigned(q[0]) | (unsigned(q[1]) << 8);
                q += 2;
                if (n == 0) fim = true;
                else saida.append(reinterpret_cast<const char*>(q), qsizetype(std::min<qint64>(n, fimBuffer - q))).append('\n');
                q += n;
            }
            if (fim && !espera) {
                r.Executou = true;
                break;
            }
        }
    } catch (const std::exception& e) {
        saida += TextoErro(e).toUtf8();
    }
    if (svc) {
        TStatusFirebird st;
        svc->detach(&st);
        if (st.Erro()) svc->release();
    }
    r.Saida = QString::fromUtf8(saida);
    if (r.TempoEsgotado) r.Saida += QStringLiteral("Tempo limite esgotado: o serviço foi deixado.");
    return r;
}

// Validação do banco pelo gerenciador de serviços do servidor: roda com as
// outras estações conectadas (o gfix -v pede o banco só para si).
TResultadoFerramenta ExecutaValidacaoPeloServidor(const TParametrosConexao& p, const std::atomic<bool>* interromper,
                                                  qint64 limiteMs)
{
    return ExecutaServicoNoServidor(p, isc_action_svc_validate, p.LocalBanco.trimmed(), 0, interromper, limiteMs);
}

} // namespace

TResultadoFerramenta ExecutaVerificacaoBanco(const TParametrosConexao& p, const std::atomic<bool>* interromper,
                                             qint64* limiteMs)
{
    qint64 bytes = -1;
    if (!ConexaoEmRede(p.Tipo)) {
        const QFileInfo fi(QDir::cleanPath(CaminhoPrograma(p.LocalBanco.trimmed())));
        if (fi.exists()) bytes = fi.size();
    }
    const qint64 limite = LimiteVerificacaoMs(bytes);
    if (limiteMs) *limiteMs = limite;
    return ExecutaFerramentaFirebird(Ferramenta(TArquivoExterno::Gfix, p.Tipo),
                                     {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-n"),
                                      TextoConexao(p)},
                                     p, interromper, QByteArray(), limite);
}

QString MensagemVerificacaoBanco(const TVerificacaoBanco& v, bool lidoDoServidor)
{
    const QString CR = QuebraMensagem;
    const QString banco = QDir::toNativeSeparators(v.Banco);
    const QString copia =
        v.UltimaCopiaBoa.isEmpty()
            ? QStringLiteral("Nenhuma cópia feita de um banco sem danos é conhecida: o suporte escolhe a cópia a "
                             "voltar entre as da pasta de backup.")
            : QStringLiteral("A última cópia boa (feita de um banco sem danos e conferida) é \"") +
                  QDir::toNativeSeparators(v.UltimaCopiaBoa) + QLatin1Char('"') +
                  (v.Estacao.isEmpty() ? QString() : QStringLiteral(", no computador \"") + v.Estacao + QLatin1Char('"')) +
                  QStringLiteral(": ela fica guardada até uma nova cópia boa a substituir (nenhuma cópia é "
                                 "apagada enquanto isso).");
    if (v.Situacao == TSituacaoVerificacao::Avisos)
        return QStringLiteral("A verificação do banco de dados feita no backup de ") + DataHoraVerificacao(v.Quando) +
               QStringLiteral(" achou avisos no arquivo \"") + banco +
               QStringLiteral("\" (páginas que o banco não usa, ou marcas de alteração que não conferem).") + CR +
               QStringLiteral("O sistema pode ser usado. Chame o suporte nos próximos dias para conferir o banco.") +
               CR + copia + CR + QStringLiteral("Detalhe da verificação: ") + v.Resumo;
    if (v.Situacao == TSituacaoVerificacao::NaoTerminou)
        return QStringLiteral("A verificação do banco de dados feita em ") + DataHoraVerificacao(v.Quando) +
               QStringLiteral(" não terminou no tempo limite no arquivo \"") + banco +
               QStringLiteral("\" e foi encerrada. Isso não quer dizer que o banco tem danos: um disco lento ou "
                              "muito ocupado também a atrasa.") + CR +
               QStringLiteral("Nenhuma cópia nova foi feita; as cópias anteriores estão intactas.") + CR +
               QStringLiteral("Na próxima abertura o sistema confere o banco de novo antes de abri-lo (a tela mostra "
                              "a espera) e só não o abre se essa conferência achar danos.") +
               CR + copia + CR + QStringLiteral("Detalhe da verificação: ") + v.Resumo;
    const QString naEstacao =
        v.Estacao.isEmpty() ? QString() : QStringLiteral(" na estação \"") + v.Estacao + QLatin1Char('"');
    return QStringLiteral("A verificação do banco de dados feita no backup de ") + DataHoraVerificacao(v.Quando) +
           naEstacao + QStringLiteral(" achou danos no arquivo \"") + banco +
           QStringLiteral("\": parte dele não pode ser lida direito (por uma queda de energia ou um defeito do "
                          "disco, por exemplo).") + CR +
           QStringLiteral("Não use o sistema e não apague nem substitua o arquivo do banco: chame o suporte, que "
                          "conserta o banco ou volta a última cópia boa.") +
           CR + copia + CR +
           (lidoDoServidor && !v.Estacao.isEmpty()
                ? QStringLiteral("Quando o arquivo do banco for consertado ou trocado, abra o sistema primeiro na "
                                 "estação \"") + v.Estacao +
                      QStringLiteral("\", que o confere de novo; sem danos, as outras estações seguem normalmente.")
                : QStringLiteral("Quando o arquivo do banco for consertado ou trocado, o sistema o confere de novo ao "
                                 "abrir e, sem danos, segue normalmente.")) +
           CR + QStringLiteral("Detalhe da verificação: ") + v.Resumo;
}

// ---------------------------------------------------------------------------
// Veredito no servidor

namespace {

// Onde a estação guarda o arquivo que o servidor disse ser o do banco de um
// apelido ("servidor|porta|apelido=arquivo", uma linha por banco).
QString CaminhoArquivosNoServidor()
{
    return CaminhoPrograma(QStringLiteral(".\\BancoNoServidor.txt"));
}

QString ChaveDoApelido(const TParametrosConexao& p)
{
    return p.Servidor.trimmed().toLower() + QLatin1Char('|') + QString::number(p.Porta) + QLatin1Char('|') +
           p.LocalBanco.trimmed();
}

bool EhApelido(const QString& banco)
{
    return !banco.contains(QLatin1Char('/')) && !banco.contains(QLatin1Char('\\'));
}

// "/dados/DB.fdb" -> "/dados/DB-VERIFICACAO.fdb" (com as barras do servidor).
QString LadoDoArquivo(const QString& arquivo)
{
    const qsizetype barra = std::max(arquivo.lastIndexOf(QLatin1Char('/')), arquivo.lastIndexOf(QLatin1Char('\\')));
    QString nome = arquivo.mid(barra + 1);
    if (const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.')); ponto > 0) nome.truncate(ponto);
    return arquivo.left(barra + 1) + nome + QStringLiteral("-VERIFICACAO.fdb");
}

QMap<QString, QString> LeArquivosNoServidor()
{
    QMap<QString, QString> r;
    QFile f(CaminhoArquivosNoServidor());
    if (!f.open(QIODevice::ReadOnly)) return r;
    for (const QString& linha : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual > 0) r.insert(linha.left(igual), linha.mid(igual + 1).trimmed());
    }
    return r;
}

// O servidor não tem o arquivo pedido.
bool ArquivoNaoExiste(const QString& texto)
{
    return texto.contains(QLatin1String("No such file or directory"), Qt::CaseInsensitive) ||
           texto.contains(QLatin1String("cannot find the file"), Qt::CaseInsensitive) ||
           texto.contains(QLatin1String("cannot find the path"), Qt::CaseInsensitive);
}

// O servidor não respondeu, ou recusou o usuário: a abertura do banco
// principal diz a causa, com as palavras dela.
bool ServidorNaoAtendeu(const EBanco& e)
{
    return e.TemCodigo(CodigoFirebird::ErroRede) || e.TemCodigo(CodigoFirebird::ErroConexaoRede) ||
           e.TemCodigo(335544421) /* connection rejected */ || e.TemCodigo(335544472) /* login */;
}

constexpr qint64 TabelaDesconhecida = 335544580; // isc_dsql_relation_err

const QString SqlTabelaVeredito = QStringLiteral(
    "CREATE TABLE VEREDITO (ID INTEGER NOT NULL PRIMARY KEY, SITUACAO VARCHAR(20) NOT NULL, QUANDO VARCHAR(40), "
    "ESTACAO VARCHAR(200), BANCO VARCHAR(1000), ULTIMA_COPIA_BOA VARCHAR(1000), RESUMO VARCHAR(4000))");

TParametrosConexao ParametrosDoVeredito(const TParametrosConexao& p, const QString& lado)
{
    TParametrosConexao q = p;
    q.LocalBanco = lado;
    return q;
}

// O texto de um servidor que não respondeu ou recusou o usuário.
bool TextoDeServidorQueNaoAtendeu(const QString& texto)
{
    return texto.contains(QLatin1String("network request"), Qt::CaseInsensitive) ||
           texto.contains(QLatin1String("Failed to establish a connection"), Qt::CaseInsensitive) ||
           texto.contains(QLatin1String("connection rejected"), Qt::CaseInsensitive) ||
           texto.contains(QLatin1String("user name and password are not defined"), Qt::CaseInsensitive);
}

// O arquivo do banco de p segundo o próprio servidor: o cabeçalho lido pelo
// gerenciador de serviços (o gstat -h), que diz o arquivo também de um
// apelido, sem abrir o banco (nada é gravado nele). Vazio quando o servidor
// não diz; `erro` recebe o texto dele.
QString ArquivoSegundoOServidor(const TParametrosConexao& p, QString* erro, QString* identidade = nullptr)
{
    const TResultadoFerramenta r = ExecutaServicoNoServidor(p, isc_action_svc_db_stats, p.LocalBanco.trimmed(),
                                                            isc_spb_sts_hdr_pages, nullptr, 30000);
    static const QRegularExpression nome(QStringLiteral("^\\s*Database\\s+\"(.+)\"\\s*$"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression criado(QStringLiteral("^\\s*Creation date\\s+(.+?)\\s*$"),
                                           QRegularExpression::MultilineOption);
    const auto m = nome.match(r.Saida);
    if (m.hasMatch()) {
        // O banco pelo que ele é: o arquivo no servidor e o momento em que foi
        // criado (o mesmo em qualquer nome que a estação dê ao servidor).
        if (const auto c = criado.match(r.Saida); identidade && c.hasMatch())
            *identidade = m.captured(1).trimmed() + QLatin1Char('|') + c.captured(1);
        return m.captured(1).trimmed();
    }
    if (erro) *erro = r.Saida.trimmed();
    return QString();
}

// Onde fica o banco do veredito de p: ao lado do arquivo que o servidor diz
// ser o do banco (anotado para a próxima vez); sem a resposta dele, ao lado
// do que ele disse da última vez ou do caminho configurado.
struct TLocalDoVeredito {
    QString Lado;
    QString Identidade;        // a do banco, quando o servidor a disse
    QString Erro;              // o texto do servidor quando ele não disse o arquivo
    bool NaoAtendeu = false;   // o servidor não respondeu ou recusou o usuário
};
TLocalDoVeredito LocalizaVeredito(const TParametrosConexao& p)
{
    TLocalDoVeredito r;
    if (p.Tipo == TTipoConexao::tcEmbarcado || p.LocalBanco.trimmed().isEmpty()) return r;
    const QString arquivo = ArquivoSegundoOServidor(p, &r.Erro, &r.Identidade);
    if (!arquivo.isEmpty()) {
        AnotaArquivoNoServidor(p, arquivo);
        r.Lado = LadoDoArquivo(arquivo);
        r.Erro.clear();
        return r;
    }
    r.NaoAtendeu = TextoDeServidorQueNaoAtendeu(r.Erro);
    r.Lado = BancoDoVeredito(p);
    return r;
}

} // namespace

QString BancoDoVeredito(const TParametrosConexao& p)
{
    if (p.Tipo == TTipoConexao::tcEmbarcado) return QString();
    const QString banco = p.LocalBanco.trimmed();
    if (banco.isEmpty()) return QString();
    const QString arquivo = LeArquivosNoServidor().value(ChaveDoApelido(p));
    if (!arquivo.isEmpty()) return LadoDoArquivo(arquivo);
    return EhApelido(banco) ? QString() : LadoDoArquivo(banco);
}

void AnotaArquivoNoServidor(const TParametrosConexao& p, const QString& arquivo)
{
    if (p.Tipo == TTipoConexao::tcEmbarcado || p.LocalBanco.trimmed().isEmpty() || arquivo.trimmed().isEmpty())
        return;
    QMap<QString, QString> lista = LeArquivosNoServidor();
    const QString chave = ChaveDoApelido(p);
    if (lista.value(chave) == arquivo.trimmed()) return;
    // Um caminho que o servidor diz como está configurado não precisa de nota.
    if (!lista.contains(chave) && !EhApelido(p.LocalBanco.trimmed()) && arquivo.trimmed() == p.LocalBanco.trimmed())
        return;
    lista.insert(chave, arquivo.trimmed());
    QByteArray texto;
    for (auto it = lista.cbegin(); it != lista.cend(); ++it) texto += (it.key() + QLatin1Char('=') + it.value()).toUtf8() + '\n';
    // Inteiro ou como estava: nome provisório, trocado quando completo.
    const QString caminho = CaminhoArquivosNoServidor();
    const QString provisorio = caminho + QLatin1Char('.') + QString::number(ProcessoAtual());
    QFile f(provisorio);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto) != texto.size() || !f.flush()) {
        f.close();
        QFile::remove(provisorio);
        return;
    }
    f.close();
    SincronizaNoDisco(provisorio);
    QFile::remove(caminho);
    if (!QFile::rename(provisorio, caminho)) QFile::remove(provisorio);
}

TVereditoServidor LeVereditoNoServidor(const TParametrosConexao& p)
{
    TVereditoServidor r;
    if (p.Tipo == TTipoConexao::tcEmbarcado || p.LocalBanco.trimmed().isEmpty()) return r;
    const TLocalDoVeredito local = LocalizaVeredito(p);
    r.Identidade = local.Identidade;
    if (local.NaoAtendeu) {
        r.Leitura = TLeituraVeredito::NaoConsultado;
        r.Detalhe = LocalQuorDB(QStringLiteral("LeVereditoNoServidor"), __LINE__) + QStringLiteral(" / ") + local.Erro;
        return r;
    }
    const QString lado = local.Lado;
    if (lado.isEmpty()) {
        r.Detalhe = LocalQuorDB(QStringLiteral("LeVereditoNoServidor"), __LINE__) + QStringLiteral(" / ") + local.Erro;
        // O cabeçalho que não se lê: a abertura do banco diz o que houve.
        if (BancoDanificado(EQuor(local.Erro))) {
            r.Leitura = TLeituraVeredito::NaoConsultado;
            return r;
        }
        r.Leitura = TLeituraVeredito::Ilegivel;
        r.Motivo = QStringLiteral("o servidor não disse em que arquivo fica o banco \"") + p.LocalBanco.trimmed() +
                   QStringLiteral("\" (o texto do servidor ficou no arquivo Erros.log da pasta do programa)");
        return r;
    }
    try {
        TQuorConexao c(ParametrosDoVeredito(p, lado));
        TQuorQuery q(c);
        q.SetSQL(QStringLiteral("SELECT SITUACAO, QUANDO, ESTACAO, BANCO, ULTIMA_COPIA_BOA, RESUMO, "
                                "RDB$RECORD_VERSION AS VERSAO FROM VEREDITO WHERE ID = 1"));
        q.Open();
        if (!q.Eof()) {
            r.Versao = q.FieldByName(QStringLiteral("VERSAO")).AsInt64();
            if (q.FieldByName(QStringLiteral("SITUACAO")).AsString() == QLatin1String("DANOS")) {
                r.Leitura = TLeituraVeredito::Danos;
                TVerificacaoBanco& v = r.Verificacao;
                v.Situacao = TSituacaoVerificacao::Danos;
                v.Quando = QDateTime::fromString(q.FieldByName(QStringLiteral("QUANDO")).AsString(), Qt::ISODate);
                v.Estacao = q.FieldByName(QStringLiteral("ESTACAO")).AsString();
                v.Banco = q.FieldByName(QStringLiteral("BANCO")).AsString();
                v.UltimaCopiaBoa = q.FieldByName(QStringLiteral("ULTIMA_COPIA_BOA")).AsString();
                v.Resumo = q.FieldByName(QStringLiteral("RESUMO")).AsString();
            }
        }
        q.Close();
        c.Disconnect();
    } catch (const EBanco& e) {
        const QString texto = TextoErro(e);
        // Sem o banco do veredito (nenhuma verificação achou danos) ou sem a
        // tabela dele (a criação foi cortada antes do primeiro veredito).
        if (e.TemCodigo(TabelaDesconhecida) || ArquivoNaoExiste(texto)) return r;
        r.Detalhe = LocalQuorDB(QStringLiteral("LeVereditoNoServidor"), __LINE__) + QStringLiteral(" / ") + texto;
        if (ServidorNaoAtendeu(e)) {
            r.Leitura = TLeituraVeredito::NaoConsultado;
            return r;
        }
        r.Leitura = TLeituraVeredito::Ilegivel;
        if (texto.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive) ||
            texto.contains(QLatin1String("Access is denied"), Qt::CaseInsensitive))
            r.Motivo = QStringLiteral("o serviço do Firebird no servidor não tem permissão de abrir esse arquivo");
        else if (e.TemCodigo(CodigoFirebird::BancoInvalido) || e.TemCodigo(335544335) /* db_corrupt */)
            r.Motivo = QStringLiteral("esse arquivo não é um banco que o servidor abre (está estragado)");
        else
            r.Motivo = QStringLiteral("o servidor não conseguiu lê-lo (o texto do servidor ficou no arquivo Erros.log "
                                      "da pasta do programa)");
    } catch (const std::exception& e) {
        r.Leitura = TLeituraVeredito::Ilegivel;
        r.Detalhe = LocalQuorDB(QStringLiteral("LeVereditoNoServidor"), __LINE__) + QStringLiteral(" / ") + TextoErro(e);
        r.Motivo = QStringLiteral("ele não pôde ser lido (o detalhe ficou no arquivo Erros.log da pasta do programa)");
    }
    return r;
}

bool GravaVereditoNoServidor(const TParametrosConexao& p, const TVerificacaoBanco& v, QString* erro,
                             qint64 versaoEsperada, bool* superado)
{
    if (superado) *superado = false;
    const bool danos = v.Situacao == TSituacaoVerificacao::Danos;
    const bool semDanos = v.Situacao == TSituacaoVerificacao::SemDanos || v.Situacao == TSituacaoVerificacao::Avisos;
    if (!danos && !semDanos) return true;
    if (p.Tipo == TTipoConexao::tcEmbarcado) return true;
    // Sem a versão lida antes da verificação não se sabe o que o "sem danos"
    // tiraria: um veredito de danos gravado depois (por outra estação) ficaria
    // coberto por uma verificação mais velha que ele.
    if (!danos && versaoEsperada < 0) return true;
    const TLocalDoVeredito local = LocalizaVeredito(p);
    const QString lado = local.Lado;
    if (lado.isEmpty() || local.NaoAtendeu) {
        if (erro)
            *erro = (lado.isEmpty() ? QStringLiteral("o arquivo do banco \"") + p.LocalBanco.trimmed() +
                                          QStringLiteral("\" no servidor não é conhecido por esta estação")
                                    : QStringLiteral("o servidor não respondeu")) +
                    (local.Erro.isEmpty() ? QString() : QStringLiteral(" (") + local.Erro.simplified() + QLatin1Char(')'));
        return false;
    }
    // Um veredito do servidor diferente do esperado é mais novo: fica.
    const auto mudou = [&](qint64 atual) {
        if (versaoEsperada < 0 || atual == versaoEsperada) return false;
        if (superado) *superado = true;
        return true;
    };
    const TParametrosConexao q = ParametrosDoVeredito(p, lado);
    try {
        TQuorConexao c(q);
        try {
            c.Connect();
        } catch (const EBanco& e) {
            if (!ArquivoNaoExiste(TextoErro(e))) throw;
            // Sem veredito guardado: nada a tirar; danos criam o banco dele.
            if (mudou(0) || !danos) return true;
            TAcessoBanco acesso;
            acesso.Banco = TextoConexao(q);
            acesso.Usuario = q.Usuario;
            acesso.Senha = q.Senha;
            acesso.Embarcado = false;
            try {
                CriaBancoFirebird(acesso);
            } catch (const EBanco&) {
                // Outra estação o criou agora: a conexão abaixo o usa.
            }
            c.Connect();
        }
        {
            TQuorQuery t(c);
            t.SetSQL(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VEREDITO'"));
            t.Open();
            const bool existe = t.Fields(0).AsInteger() > 0;
            t.Close();
            if (!existe) {
                if (mudou(0) || !danos) {
                    c.Disconnect();
                    return true;
                }
                c.ExecuteDirect(SqlTabelaVeredito);
                c.Commit();
            }
        }
        // A versão do veredito agora, e a gravação só sobre ela (compare e
        // troque no próprio comando: a linha mudada por outra estação desde a
        // leitura não é coberta, e a que outra estação grava agora faz este
        // comando esperar e falhar). A trava (SELECT ... WITH LOCK) não serve
        // para ler a versão: a linha travada já tem a versão da transação que
        // a travou.
        qint64 atual = 0;
        {
            TQuorQuery l(c);
            l.SetSQL(QStringLiteral("SELECT RDB$RECORD_VERSION FROM VEREDITO WHERE ID = 1"));
            l.Open();
            if (!l.Eof()) atual = l.Fields(0).AsInt64();
            l.Close();
        }
        if (mudou(atual) || (!danos && atual == 0)) {
            c.Rollback();
            c.Disconnect();
            return true;
        }
        const auto preenche = [&](TQuorQuery& g) {
            g.ParamByName(QStringLiteral("SITUACAO")).SetString(danos ? QStringLiteral("DANOS") : QStringLiteral("SEM_DANOS"));
            g.ParamByName(QStringLiteral("QUANDO")).SetString(v.Quando.toString(Qt::ISODate));
            g.ParamByName(QStringLiteral("ESTACAO")).SetString(v.Estacao.left(200));
            g.ParamByName(QStringLiteral("BANCO")).SetString(v.Banco.left(1000));
            g.ParamByName(QStringLiteral("COPIA")).SetString(v.UltimaCopiaBoa.left(1000));
            g.ParamByName(QStringLiteral("RESUMO")).SetString(v.Resumo.left(4000));
        };
        // Sem danos, a linha fica com a situação nova (e uma versão nova): um
        // veredito pendente mais velho que ela não volta.
        TQuorQuery g(c);
        if (atual == 0) {
            g.SetSQL(QStringLiteral("INSERT INTO VEREDITO (ID, SITUACAO, QUANDO, ESTACAO, BANCO, ULTIMA_COPIA_BOA, "
                                    "RESUMO) VALUES (1, :SITUACAO, :QUANDO, :ESTACAO, :BANCO, :COPIA, :RESUMO)"));
            preenche(g);
            try {
                g.ExecSQL();
            } catch (const EBanco& e) {
                // Outra estação gravou o primeiro veredito no meio: o dela fica.
                if (!e.TemCodigo(335544665) /* unique_key_violation */ && !e.TemCodigo(335544349) /* no_dup */) throw;
                c.Rollback();
                c.Disconnect();
                if (superado) *superado = true;
                return true;
            }
        } else {
            g.SetSQL(QStringLiteral("UPDATE VEREDITO SET SITUACAO = :SITUACAO, QUANDO = :QUANDO, ESTACAO = :ESTACAO, "
                                    "BANCO = :BANCO, ULTIMA_COPIA_BOA = :COPIA, RESUMO = :RESUMO "
                                    "WHERE ID = 1 AND RDB$RECORD_VERSION = :VERSAO"));
            preenche(g);
            g.ParamByName(QStringLiteral("VERSAO")).SetInt64(atual);
            g.ExecSQL();
            if (g.RowsAffected() == 0) {
                c.Rollback();
                c.Disconnect();
                if (superado) *superado = true;
                return true;
            }
        }
        c.Commit();
        c.Disconnect();
        return true;
    } catch (const std::exception& e) {
        if (erro) *erro = TextoErro(e);
        return false;
    }
}

namespace {

// A nota da estação é deste banco? Pela identidade quando as duas a têm
// (o nome do servidor pode ter mudado); senão pelo texto da conexão.
bool MesmoBanco(const TVerificacaoBanco& local, const TParametrosConexao& p, const QString& identidade)
{
    if (!local.Identidade.isEmpty() && !identidade.isEmpty()) return local.Identidade == identidade;
    return QDir::cleanPath(local.Banco) == QDir::cleanPath(TextoConexao(p));
}

} // namespace

bool GuardaVerificacao(const TParametrosConexao& p, TVerificacaoBanco& v, QString* erroServidor, bool* superado)
{
    if (superado) *superado = false;
    const bool terminou = v.Situacao == TSituacaoVerificacao::Danos || v.Situacao == TSituacaoVerificacao::SemDanos ||
                          v.Situacao == TSituacaoVerificacao::Avisos;
    // Uma verificação sem veredito não cobre os danos que esta estação achou e
    // o servidor ainda não recebeu: eles seguem esperando a entrega.
    if (!terminou) {
        const TVerificacaoBanco guardada = LeVerificacaoBanco();
        if (guardada.PendenteNoServidor && VerificacaoAchouDanos(guardada.Situacao) &&
            MesmoBanco(guardada, p, v.Identidade))
            return true;
    }
    v.PendenteNoServidor = terminou && p.Tipo != TTipoConexao::tcEmbarcado;
    // Primeiro o arquivo da estação, com o veredito pendente: a saída cortada
    // entre os dois passos deixa o veredito para a próxima partida entregar.
    const bool local = GravaVerificacaoBanco(v);
    if (!v.PendenteNoServidor) return local;
    // Só sobre a versão lida antes da verificação: um veredito gravado no
    // meio dela por outra estação é mais novo e fica.
    if (!GravaVereditoNoServidor(p, v, erroServidor, v.VersaoNoServidor, superado)) return local;
    v.PendenteNoServidor = false;
    return GravaVerificacaoBanco(v) && local;
}

TVereditoServidor LeVereditoEntregandoOPendente(const TParametrosConexao& p)
{
    if (p.Tipo == TTipoConexao::tcEmbarcado) return {};
    TVerificacaoBanco local = LeVerificacaoBanco();
    if (local.PendenteNoServidor &&
        MesmoBanco(local, p, local.Identidade.isEmpty() ? QString() : LocalizaVeredito(p).Identidade)) {
        QString erro;
        bool superado = false;
        if (GravaVereditoNoServidor(p, local, &erro, local.VersaoNoServidor, &superado)) {
            local.PendenteNoServidor = false;
            GravaVerificacaoBanco(local);
            if (superado)
                RegistraErrosLog(QStringLiteral("LeVereditoEntregandoOPendente"),
                                 QStringLiteral("o veredito desta estação de ") + local.Quando.toString(Qt::ISODate) +
                                     QStringLiteral(" não foi ao servidor: outra verificação já gravou um mais novo"));
        }
    }
    return LeVereditoNoServidor(p);
}

TVerificacaoBanco VerificacaoQueVale(const TParametrosConexao& p, const TVerificacaoBanco& local,
                                     const TVereditoServidor& servidor)
{
    const bool desteBanco = MesmoBanco(local, p, servidor.Identidade);
    if (servidor.Leitura == TLeituraVeredito::Danos) {
        TVerificacaoBanco v = servidor.Verificacao;
        // O arquivo como estava no veredito só é sabido pela estação que o
        // achou, com o arquivo neste computador: desconhecido, o arquivo conta
        // como o mesmo (e não é aberto).
        const bool deste = desteBanco && VerificacaoAchouDanos(local.Situacao) && local.Estacao == v.Estacao &&
                           local.Quando.toString(Qt::ISODate) == v.Quando.toString(Qt::ISODate);
        v.Tamanho = deste ? local.Tamanho : -1;
        v.Modificado = deste ? local.Modificado : QDateTime();
        if (v.Banco.isEmpty()) v.Banco = TextoConexao(p);
        return v;
    }
    if (!desteBanco) return {};
    // O servidor que não se lê, ou que não recebeu o veredito: os danos que
    // esta estação achou e não conseguiu entregar valem, como a prova que são.
    if (servidor.Leitura != TLeituraVeredito::SemVeredito || local.PendenteNoServidor)
        return local.PendenteNoServidor || !VerificacaoAchouDanos(local.Situacao) ? local : TVerificacaoBanco{};
    // Sem veredito no servidor: os danos que o arquivo da estação ainda diga
    // não valem (o dono os tirou); as notas da própria verificação ficam.
    if (VerificacaoAchouDanos(local.Situacao)) {
        TVerificacaoBanco v = local;
        v.Situacao = TSituacaoVerificacao::SemDanos;
        return v;
    }
    return local;
}

QString MensagemVereditoIlegivel(const TParametrosConexao& p, const TVereditoServidor& r)
{
    const QString CR = QuebraMensagem;
    QString servidor = p.Servidor.trimmed();
    if (servidor.isEmpty()) servidor = QStringLiteral("localhost");
    const QString lado = BancoDoVeredito(p);
    return QStringLiteral("Esta estação não conseguiu ler o resultado da última verificação do banco de dados, que "
                          "fica ") +
           (lado.isEmpty() ? QStringLiteral("ao lado do banco \"") + p.LocalBanco.trimmed() + QLatin1Char('"')
                           : QStringLiteral("no arquivo \"") + lado + QLatin1Char('"')) +
           QStringLiteral(" do servidor \"") + servidor + QStringLiteral("\": ") + r.Motivo + QLatin1Char('.') + CR +
           QStringLiteral("Sem ele esta estação não fica sabendo de danos que a verificação feita na saída de outra "
                          "estação tenha achado no banco. O sistema abre; chame o suporte para liberar a leitura desse "
                          "arquivo (ele fica na mesma pasta do banco, no servidor).");
}

// ---------------------------------------------------------------------------
// Criação do banco

namespace {

const QString SufixoCriacao = QStringLiteral(".criando");

std::atomic<const std::atomic<bool>*> g_interrupcaoCriacao{nullptr};

QMutex g_travaSincronizacao;
TSincronizacaoDisco g_sincronizacaoCriacao;

bool SincronizaCriacao(const QString& caminho)
{
    TSincronizacaoDisco sincroniza;
    {
        QMutexLocker trava(&g_travaSincronizacao);
        sincroniza = g_sincronizacaoCriacao;
    }
    return sincroniza ? sincroniza(caminho) : SincronizaNoDisco(caminho);
}

// Identidade de um arquivo no disco (aparelho e nó): o mesmo arquivo com
// outro nome tem a mesma.
struct TIdentidadeArquivo {
    quint64 Aparelho = 0;
    quint64 No = 0;
    bool Valida = false;
    bool operator==(const TIdentidadeArquivo& o) const
    {
        return Valida && o.Valida && Aparelho == o.Aparelho && No == o.No;
    }
};

TIdentidadeArquivo IdentidadeDe(const QString& caminho)
{
    TIdentidadeArquivo id;
    struct stat st {};
    if (::stat(QFile::encodeName(caminho).constData(), &st) == 0) {
        id.Aparelho = quint64(st.st_dev);
        id.No = quint64(st.st_ino);
        id.Valida = true;
    }
    return id;
}

// Dá ao arquivo o nome definitivo só quando nenhum arquivo tem esse nome (um
// banco que outro programa pôs ali nunca é coberto). false quando o nome já
// existe ou a troca falhou.
bool TrocaNomeSemCobrir(const QString& de, const QString& para)
{
#ifdef __linux__
    const QByteArray a = QFile::encodeName(de);
    const QByteArray b = QFile::encodeName(para);
    // O nome novo é um segundo nome do mesmo arquivo (falha se já existe);
    // depois o provisório sai.
    if (::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return true;
    }
    if (errno == EEXIST) return false;
    // Sistema de arquivos sem segundos nomes: a troca comum, conferida antes.
#endif
    if (QFileInfo::exists(para)) return false;
    return QFile::rename(de, para);
}

} // namespace

QString ArquivoEmCriacao(const QString& arquivoBanco)
{
    return arquivoBanco + QLatin1Char('.') + QString::number(ProcessoAtual()) + SufixoCriacao;
}

void DefineInterrupcaoCriacao(const std::atomic<bool>* interromper)
{
    g_interrupcaoCriacao.store(interromper);
}

void DefineSincronizacaoCriacao(TSincronizacaoDisco sincroniza)
{
    QMutexLocker trava(&g_travaSincronizacao);
    g_sincronizacaoCriacao = std::move(sincroniza);
}

void TQuorDB::CriarBanco(QString& retorno)
{
    retorno.clear();
    const TParametrosConexao p = Conexao.Parametros();
    const QString arquivo = QDir::cleanPath(CaminhoPrograma(p.LocalBanco.trimmed()));
    if (QFileInfo::exists(arquivo))
        LancaSemErro(QStringLiteral("CriarBanco"), __LINE__, QStringLiteral("O banco \"") + arquivo + QStringLiteral("\" já existe!"));

    const QString isql = Ferramenta(TArquivoExterno::Isql, p.Tipo);
    if (isql.isEmpty())
        throw EQuor(QStringLiteral("É necessário ter o arquivo \"isql.exe\" na mesma pasta do executável para se criar o banco de dados!"));

    if (Conexao.Connected()) {
        try {
            Conexao.Rollback();
            Conexao.Disconnect();
        } catch (const std::exception& e) {
            Lanca(QStringLiteral("CriarBanco"), __LINE__, QStringLiteral("Erro ao desconectar!"), TextoErro(e));
        }
    }
    if (Conexao.SemSenha())
        Lanca(QStringLiteral("CriarBanco"), __LINE__, QStringLiteral("Erro ao obter senha do banco de dados!"),
              Conexao.DetalheErroSenha());

    // A criação que não terminou: a mensagem de sempre (local, frase, saída da
    // ferramenta) e o motivo em palavras do usuário.
    const auto naoCriado = [](int linha, const QString& motivo, const QString& saida) {
        QString mensagem = LocalQuorDB(QStringLiteral("CriarBanco"), linha) + QuebraMensagem +
                           QStringLiteral("Erro ao criar o banco de dados!");
        if (!saida.isEmpty()) mensagem += QuebraMensagem + QStringLiteral("Erro: ") + saida;
        throw EBancoNaoCriado(mensagem, motivo);
    };

    // O banco local nasce com o nome provisório e só ganha o seu quando a
    // ferramenta terminou bem e ele está no disco: um corte no meio (queda
    // de energia, o programa derrubado) deixa só o provisório, que ninguém
    // abre e que a próxima criação apaga; nunca um banco pela metade no lugar
    // do banco. O nome provisório leva o id do processo: duas cópias do
    // programa que criassem juntas nunca mexem no arquivo uma da outra.
    // No servidor de rede o arquivo é do servidor: nasce com o nome dele.
    const bool local = !ConexaoEmRede(p.Tipo);
    const QString provisorio = local ? ArquivoEmCriacao(arquivo) : QString();
    TParametrosConexao criacao = p;
    if (local) {
        // Restos de criações que não terminaram: o do próprio processo, o de
        // um processo que já não existe e o nome sem id das versões antigas.
        const QFileInfo fi(arquivo);
        const QRegularExpression resto(QStringLiteral("^") + QRegularExpression::escape(fi.fileName()) +
                                       QStringLiteral("(?:\\.(\\d+))?") + QRegularExpression::escape(SufixoCriacao) +
                                       QStringLiteral("$"));
        const QStringList nomes =
            QDir(fi.absolutePath()).entryList({fi.fileName() + QStringLiteral("*") + SufixoCriacao},
                                              QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& nome : nomes) {
            const auto m = resto.match(nome);
            if (!m.hasMatch()) continue;
            if (!m.captured(1).isEmpty() && OutroProcessoVivo(m.captured(1).toLongLong())) continue;
            const QString caminho = fi.absolutePath() + QLatin1Char('/') + nome;
            if (!QFile::remove(caminho))
                LancaSemErro(QStringLiteral("CriarBanco"), __LINE__,
                             QStringLiteral("Não foi possível apagar o arquivo \"") + caminho +
                                 QStringLiteral("\", que sobrou de uma criação do banco interrompida. Feche os outros "
                                                "programas que o usam (ou reinicie o computador) e abra o sistema de novo."));
        }
        criacao.LocalBanco = provisorio;
    }

    // O script vai pela entrada padrão da ferramenta: nenhum arquivo dele fica
    // para trás, nem quando o programa cai no meio. Usuário e senha não vão
    // nele: a ferramenta os recebe pelo ambiente.
    const QString texto = QStringLiteral("CREATE DATABASE ") + LiteralSQL(TextoConexao(criacao)) + QLatin1Char('\n') +
                          QStringLiteral("DEFAULT CHARACTER SET UTF8;\n") + QStringLiteral("COMMIT;\n") +
                          QStringLiteral("QUIT;\n");
    const TResultadoFerramenta r =
        ExecutaFerramentaFirebird(isql, {QStringLiteral("-bail"), QStringLiteral("-quiet")}, p, g_interrupcaoCriacao.load(),
                                  texto.toUtf8());
    bool criado = r.Executou;
    // Uma ferramenta que diz ter terminado bem sem criar o arquivo local falhou.
    if (criado && local && !QFileInfo::exists(provisorio)) criado = false;
    if (!criado) {
        if (local) QFile::remove(provisorio);
        const QString saida = r.Saida.trimmed();
        QString motivo;
        if (r.Interrompida)
            motivo = QStringLiteral("a criação foi interrompida: o programa está sendo fechado.");
        else if (r.Derrubada)
            motivo = QStringLiteral("a ferramenta do Firebird que cria o banco (isql) foi encerrada antes de terminar.");
        else if (r.TempoEsgotado)
            motivo = QStringLiteral("a ferramenta do Firebird que cria o banco (isql) não terminou no tempo limite.");
        else if (r.Executou)
            motivo = QStringLiteral("a ferramenta do Firebird que cria o banco (isql) terminou sem criar o arquivo.");
        else if (saida.isEmpty())
            motivo = QStringLiteral("a ferramenta do Firebird que cria o banco (isql) falhou sem dizer o motivo.");
        else
            motivo = QStringLiteral("a ferramenta do Firebird que cria o banco (isql) respondeu: ") + saida;
        naoCriado(__LINE__, motivo, saida);
    }
    if (local) {
        // O conteúdo no disco antes do nome; o nome no disco antes de seguir.
        if (!SincronizaCriacao(provisorio)) {
            QFile::remove(provisorio);
            naoCriado(__LINE__,
                      QStringLiteral("o arquivo do banco não pôde ser gravado no disco (o disco está cheio ou com "
                                     "defeito?)."),
                      QString());
        }
        const TIdentidadeArquivo feito = IdentidadeDe(provisorio);
        if (!TrocaNomeSemCobrir(provisorio, arquivo)) {
            const bool outro = QFileInfo::exists(arquivo);
            QFile::remove(provisorio);
            naoCriado(__LINE__,
                      outro ? QStringLiteral("outro programa criou o arquivo \"") + arquivo +
                                  QStringLiteral("\" enquanto este o criava.")
                            : QStringLiteral("o arquivo \"") + arquivo +
                                  QStringLiteral("\" não pôde ser gravado na pasta (a pasta não aceita gravação?)."),
                      QString());
        }
        // O arquivo que ganhou o nome tem de ser o que esta criação fez.
        if (!(IdentidadeDe(arquivo) == feito))
            naoCriado(__LINE__,
                      QStringLiteral("o arquivo \"") + arquivo +
                          QStringLiteral("\" foi trocado por outro programa durante a criação."),
                      QString());
        if (!SincronizaCriacao(QFileInfo(arquivo).absolutePath())) {
            // O nome pode não estar no disco: o banco, vazio e recém-feito,
            // sai; a próxima abertura o cria de novo.
            QFile::remove(arquivo);
            naoCriado(__LINE__,
                      QStringLiteral("a pasta do banco não pôde ser gravada no disco (o disco está cheio ou com "
                                     "defeito?)."),
                      QString());
        }
    }
    retorno = r.Saida;
    if (retorno.trimmed().isEmpty()) retorno = QStringLiteral("Banco criado sem retorno!");
}

// ---------------------------------------------------------------------------
// Cópia de segurança local

bool TQuorDB::BackupLocal()
{
    // Configurações que a função lê (manutenção); encobre o Config global.
    const TConfigPapeis<IConfigManutencao> Config;
    if (ConexaoEmRede(Conexao.Parametros().Tipo))
        LancaSemErro(QStringLiteral("BackupLocal"), __LINE__,
                     QStringLiteral("Em rede o backup e responsabilidade do servidor, nao do cliente."));
    const QString pasta = Config ? Config->GetLocalBackup() : QStringLiteral(".\\bkp");
    return BackupExtraLocal(pasta);
}

bool TQuorDB::BackupExtraLocal(const QString& pastaBackup)
{
    const QString metodo = QStringLiteral("BackupExtraLocal");
    const QString titulo = QStringLiteral("Realizando Backup Local...");
    int posicao = 0;
    auto progresso = [&](const QString& texto) {
        if (Progresso) Progresso->Atualiza(PassosBackup, std::min(posicao, PassosBackup), titulo, texto);
        ++posicao;
    };
    TLogBackup log;

    // 1. Início
    progresso(QStringLiteral("Iniciando..."));
    log.Add(QStringLiteral("=== BACKUP INICIADO: ") + Agora() + QStringLiteral(" ==="));
    log.Add(Hifens);
    OperacaoOK = false;
    // O arquivo já diz que um backup começou: um corte no meio (kill -9,
    // queda de energia) não deixa à vista o fim do backup anterior como se
    // fosse o último.
    {
        TLogBackup emAndamento = log;
        emAndamento.Add(QStringLiteral("[INFO] Backup em andamento. Se o arquivo termina nesta linha, este backup foi "
                                       "cortado no meio (queda de energia ou programa derrubado): nenhuma cópia nova "
                                       "foi feita, e as cópias anteriores estão intactas."));
        emAndamento.SalvaSemErro();
    }
    // O programa já está sendo fechado pelo sistema: nenhum backup começa.
    if (g_backupInterrompido.load()) {
        log.Add(QStringLiteral("[AVISO] Backup não iniciado: o programa está sendo fechado pelo sistema. "
                               "As cópias anteriores ficam como estavam."));
        log.SalvaSemErro();
        LancaSemErro(metodo, __LINE__, QStringLiteral("O backup foi interrompido: o programa está sendo fechado."));
    }

    // 2. Dados de acesso (a senha foi decifrada na criação deste objeto)
    progresso(QStringLiteral("Obtendo senha..."));
    if (Conexao.SemSenha()) {
        log.Add(QStringLiteral("[ERRO CRÍTICO] Não foi possível obter a senha do banco!"));
        log.Add(QStringLiteral("Detalhe: ") + Conexao.DetalheErroSenha());
        log.SalvaSemErro();
        Lanca(metodo, __LINE__, QStringLiteral("Erro ao obter senha do banco de dados"), Conexao.DetalheErroSenha());
    }
    const TParametrosConexao p = Conexao.Parametros();
    const QString banco = TextoConexao(p);

    // 3. Pasta de destino
    progresso(QStringLiteral("Determinando Destino..."));
    const QString pasta = QDir::cleanPath(CaminhoPrograma(pastaBackup.trimmed()));
    if (!QDir().mkpath(pasta)) {
        log.Add(QStringLiteral("[ERRO CRÍTICO] Não foi possível criar o diretório: ") + pasta);
        log.SalvaSemErro();
        LancaSemErro(metodo, __LINE__, QStringLiteral("Não foi possível criar o diretório de backup: ") + pasta);
    }

    // Sobras de um backup cortado (queda de energia, kill -9) saem antes.
    RemoveSobrasDeBackup(pasta, log.Lista());

    // 4. Espaço livre
    progresso(QStringLiteral("Verificando espaço em disco..."));
    std::optional<qint64> livre;
    try {
        livre = EspacoLivre(pasta);
    } catch (const std::exception& e) {
        log.Add(QStringLiteral("[AVISO] Não foi possível verificar espaço em disco: ") + TextoErro(e));
    }
    // Sem espaço para a cópia o banco ainda é verificado: um dano não espera
    // o disco ser liberado para aparecer.
    bool semEspaco = false;
    qint64 livreMB = 0;
    if (livre) {
        livreMB = *livre / 1048576;
        if (*livre < EspacoMinimo) {
            log.Add(QStringLiteral("[ERRO CRÍTICO] Espaço em disco insuficiente!"));
            log.Add(QStringLiteral("Disponível: ") + QString::number(livreMB) + QStringLiteral(" MB"));
            log.Add(QStringLiteral("Necessário: ") + QString::number(EspacoMinimo / 1048576) + QStringLiteral(" MB (mínimo)"));
            log.Add(QStringLiteral("[INFO] Nenhuma cópia será feita; o banco ainda é verificado."));
            semEspaco = true;
        } else {
            log.Add(QStringLiteral("[OK] Espaço em disco: ") + QString::number(livreMB) + QStringLiteral(" MB disponíveis"));
        }
    }

    // 5. Nome do arquivo
    progresso(QStringLiteral("Escrevendo em disco..."));
    const QDateTime agora = AgoraBackup();
    const QString momento = agora.toString(FormatoNomeCopia);
    AvisoBackup.clear();
    // A data do computador antes do dia em que o programa foi montado, ou
    // antes da cópia mais nova: o relógio está errado (a bateria da
    // placa-mãe fraca o volta). A cópia é feita do mesmo jeito, e o rodízio,
    // que não vai pela data, não a apaga.
    {
        const QString formato = QStringLiteral("dd/MM/yyyy HH:mm");
        const QDate montagem = DataDaMontagem();
        const QDateTime maisNova = CopiaMaisNova(pasta);
        QString motivoLog, motivoCaixa;
        if (montagem.isValid() && agora.date() < montagem) {
            const QString dia = montagem.toString(QStringLiteral("dd/MM/yyyy"));
            motivoLog = QStringLiteral(") é anterior ao dia em que esta versão do programa foi feita (") + dia;
            motivoCaixa = QStringLiteral(") está errada: ela é anterior ao dia em que esta versão do programa foi "
                                         "feita (") + dia;
        } else if (maisNova.isValid() && agora < maisNova.addSecs(-300)) {
            motivoLog = QStringLiteral(") é anterior à da cópia mais nova (") + maisNova.toString(formato);
            motivoCaixa = QStringLiteral(") está errada: ela é anterior à da cópia de segurança mais nova (") +
                          maisNova.toString(formato);
        }
        if (!motivoLog.isEmpty()) {
            log.Add(QStringLiteral("[AVISO] A data do computador (") + agora.toString(formato) + motivoLog +
                    QStringLiteral("): a data do computador está errada."));
            AvisoBackup = QStringLiteral("A data do computador (") + agora.toString(formato) + motivoCaixa +
                          QStringLiteral(").") + QuebraMensagem +
                          QStringLiteral("Acerte a data e a hora do computador (se ela voltar sozinha, a bateria da "
                                         "placa-mãe está fraca: chame o técnico). Com a data errada, as vendas e as "
                                         "notas saem com a data errada.") + QuebraMensagem +
                          QStringLiteral("Nenhuma cópia de segurança foi apagada por causa da data.");
        }
    }
    const QString arquivo = pasta + QLatin1Char('/') + momento + QStringLiteral(".fbk");
    // O gbak grava com um nome provisório; o nome de backup só aparece, por
    // renomeação, depois da restauração de teste. Um backup que falha, é
    // interrompido ou cortado não deixa nada com nome de backup, e o que ficar
    // de um corte sai no próximo backup ou na próxima partida.
    const QString parcial = NomeParcial(pasta, momento);
    const QString pastaTeste = PastaVerificacao(pasta);
    struct TApagaProvisorios {
        const QString& parcial;
        const QString& pastaTeste;
        ~TApagaProvisorios()
        {
            QFile::remove(parcial);
            ApagaPastaVerificacao(pastaTeste);
        }
    } apagaProvisorios{parcial, pastaTeste};
    log.Add(QStringLiteral("[INFO] Banco de origem: ") + banco);
    log.Add(QStringLiteral("[INFO] Arquivo de destino: ") + arquivo);
    log.Add(Hifens);

    // 6. Desconecta este objeto e solta os anexos ociosos do processo: as
    //    ferramentas precisam do arquivo livre.
    try {
        if (Conexao.Connected()) {
            try {
                Conexao.Rollback();
            } catch (...) {
            }
            Conexao.Disconnect();
            log.Add(QStringLiteral("[OK] Desconectado do banco"));
        } else {
            log.Add(QStringLiteral("[INFO] Já estava desconectado"));
        }
    } catch (const std::exception& e) {
        log.Add(QStringLiteral("[AVISO] Erro ao desconectar: ") + TextoErro(e));
    }
    LiberaConexoesBanco();
    // O motor embarcado abre o arquivo só para este processo, e as ferramentas
    // são outros processos: nenhuma conexão deste programa pode seguir aberta
    // (a de uma tela, a de uma thread de trabalho terminando o que fazia).
    if (p.Tipo == TTipoConexao::tcEmbarcado) {
        QElapsedTimer espera;
        espera.start();
        while (AnexosEmUso() > 0 && espera.elapsed() < EsperaConexoesMs && !g_backupInterrompido.load()) {
            QThread::msleep(50);
            LiberaConexoesBanco();
        }
        if (const int abertas = AnexosEmUso(); abertas > 0)
            log.Add(QStringLiteral("[AVISO] %1 conexão(ões) deste programa seguem abertas no banco").arg(abertas));
        else
            log.Add(QStringLiteral("[OK] Nenhuma outra conexão deste programa aberta no banco"));
    }
    log.Add(Hifens);

    const QString gfix = Ferramenta(TArquivoExterno::Gfix, p.Tipo);
    const QString gbak = Ferramenta(TArquivoExterno::Gbak, p.Tipo);

    // Um pedido de parada (o sistema fechando o programa) encerra a ferramenta
    // que estiver rodando, gfix ou gbak, e nenhum passo seguinte começa. A
    // linha vai ao Backup.log na hora: se o processo acabar antes do fim deste
    // método, o log já diz o que houve.
    bool gerado = false;
    bool interrompido = false;
    auto registraInterrupcao = [&] {
        if (interrompido) return;
        interrompido = true;
        log.Add(QStringLiteral("[AVISO] Backup interrompido: o programa está sendo fechado pelo sistema. "
                               "As cópias anteriores ficam como estavam."));
        log.SalvaSemErro();
    };
    auto pedidoDeParada = [&] {
        if (g_backupInterrompido.load()) registraInterrupcao();
        return interrompido;
    };
    pedidoDeParada();

    // Verificação das páginas do banco (só leitura), antes de qualquer
    // ferramenta que grave nele: um dano acha-se aqui, na saída, e não no dia
    // em que a página for lida.
    TVerificacaoBanco verificacao = LeVerificacaoBanco();
    verificacao.Banco = banco;
    verificacao.Quando = QDateTime::currentDateTime();
    verificacao.Resumo.clear();
    verificacao.Estacao = NomeDaEstacao();
    verificacao.PendenteNoServidor = false;
    // Num servidor, o veredito que ele guarda antes desta verificação (o
    // pendente desta estação entregue antes): o resultado desta, se não
    // chegar ao servidor agora, só é entregue depois se ninguém gravou outro.
    verificacao.VersaoNoServidor = -1;
    verificacao.Identidade.clear();
    // O veredito de danos lido antes desta verificação (o do servidor, ou o
    // desta estação no banco embarcado): esta saída não grava no banco (nem
    // transações em limbo, nem mend) e não faz cópia, qualquer que seja o
    // resultado da verificação dela; uma verificação inteira sem danos tira o
    // veredito, e a saída seguinte volta a fazer a cópia.
    std::optional<TVerificacaoBanco> danosAntes;
    if (p.Tipo != TTipoConexao::tcEmbarcado && !interrompido) {
        const TVereditoServidor antes = LeVereditoEntregandoOPendente(p);
        verificacao.Identidade = antes.Identidade;
        if (antes.Leitura == TLeituraVeredito::SemVeredito || antes.Leitura == TLeituraVeredito::Danos)
            verificacao.VersaoNoServidor = antes.Versao;
        if (antes.Leitura == TLeituraVeredito::Danos) danosAntes = antes.Verificacao;
    } else if (p.Tipo == TTipoConexao::tcEmbarcado) {
        const TVerificacaoBanco anterior = LeVerificacaoBanco();
        if (VerificacaoAchouDanos(anterior.Situacao) && QDir::cleanPath(anterior.Banco) == QDir::cleanPath(banco))
            danosAntes = anterior;
    }
    if (danosAntes)
        log.Add(QStringLiteral("[INFO] Veredito de danos guardado antes desta saída (verificação de ") +
                DataHoraVerificacao(danosAntes->Quando) +
                (danosAntes->Estacao.isEmpty() ? QString() : QStringLiteral(", estação ") + danosAntes->Estacao) +
                QStringLiteral("): nenhuma transação em limbo é desfeita, nenhum mend e nenhuma cópia nesta saída; "
                               "o banco só é conferido."));
    // A verificação parcial (pelo servidor, com outras estações conectadas):
    // os danos dela valem; o resto não é sabido.
    bool verificacaoParcial = false;
    // Danos achados por uma verificação que terminou: daqui em diante nada
    // abre o banco para gravar (nem gfix, nem gbak), e nenhuma cópia dele tem
    // nome de backup.
    bool bancoComProblema = false;
    // A verificação que não terminou no limite: o banco que a prendeu
    // prenderia as ferramentas seguintes (e a saída do programa) também.
    bool verificacaoPresa = false;
    // A verificação feita pelo servidor (outras estações conectadas): o gfix
    // não entra para liberar páginas.
    bool peloServidor = false;
    // Roda a verificação e classifica; false quando ela não pôde ser feita.
    const auto verifica = [&](bool depoisDeLiberar) {
        qint64 limite = 0;
        const auto r = ExecutaVerificacaoBanco(p, &g_backupInterrompido, &limite);
        const QString saida = SemQuebraFinal(r.Saida);
        log.Add(QStringLiteral("[INFO] Verificação do banco (gfix -v -full): tempo limite de ") + TextoDuracao(limite));
        verificacao.Resumo.clear();
        if (r.Interrompida) {
            registraInterrupcao();
            verificacao.Situacao = TSituacaoVerificacao::NaoExecutou;
        } else if (r.TempoEsgotado) {
            verificacao.Situacao = TSituacaoVerificacao::NaoTerminou;
            verificacao.Resumo = ResumoVerificacaoNaoTerminou(limite);
            log.Add(QStringLiteral("[AVISO] Verificação do banco: não terminou em ") + TextoDuracao(limite) +
                    QStringLiteral(" e foi encerrada (não se sabe se o banco tem danos): a próxima abertura do "
                                   "sistema confere o banco de novo."));
            bancoComProblema = true;
            verificacaoPresa = true;
        } else if (!r.Executou && VerificacaoNaoLeuOBanco(r)) {
            verificacao.Situacao = TSituacaoVerificacao::Danos;
            verificacao.Resumo = ResumoDaVerificacao(saida);
            log.Add(QStringLiteral("[ERRO] Verificação do banco: o banco não pôde ser lido (DANOS)! Chame o suporte "
                                   "antes de usar o sistema."));
            log.Add(saida);
            bancoComProblema = true;
        } else if (!r.Executou && p.Tipo != TTipoConexao::tcEmbarcado && !depoisDeLiberar) {
            // No servidor, com outras estações conectadas, o gfix não entra
            // (ele pede o banco só para si): a validação pelo servidor roda
            // com elas conectadas.
            log.Add(QStringLiteral("[INFO] gfix -v não executou (") + saida.simplified() +
                    QStringLiteral("): validação pelo servidor, com as outras estações conectadas"));
            peloServidor = true;
            const auto v = ExecutaValidacaoPeloServidor(p, &g_backupInterrompido, limite);
            const QString texto = SemQuebraFinal(v.Saida);
            if (v.Interrompida) {
                registraInterrupcao();
                verificacao.Situacao = TSituacaoVerificacao::NaoExecutou;
            } else if (v.TempoEsgotado) {
                verificacao.Situacao = TSituacaoVerificacao::NaoTerminou;
                verificacao.Resumo = ResumoVerificacaoNaoTerminou(limite);
                log.Add(QStringLiteral("[AVISO] Validação pelo servidor: não terminou em ") + TextoDuracao(limite) +
                        QStringLiteral(" (não se sabe se o banco tem danos)."));
                bancoComProblema = true;
                verificacaoPresa = true;
            } else if (!v.Executou) {
                log.Add(QStringLiteral("[AVISO] A verificação do banco não pôde ser feita: ") + texto);
                verificacao.Situacao = TSituacaoVerificacao::NaoExecutou;
            } else {
                QStringList naoConferidas, comErros;
                verificacao.Situacao = SituacaoDaValidacaoPeloServidor(texto, &naoConferidas, &comErros);
                if (!naoConferidas.isEmpty())
                    log.Add(QStringLiteral("[INFO] Tabelas em uso por outra estação, não conferidas desta vez: ") +
                            naoConferidas.join(QStringLiteral(", ")));
                if (verificacao.Situacao == TSituacaoVerificacao::Parcial) {
                    verificacaoParcial = true;
                    verificacao.Resumo =
                        QStringLiteral("verificação parcial, com outras estações conectadas: ") +
                        (naoConferidas.isEmpty() ? QString()
                                                 : QStringLiteral("tabelas não conferidas: ") +
                                                       naoConferidas.join(QStringLiteral(", ")) + QStringLiteral("; ")) +
                        QStringLiteral("os inventários de páginas e de transações e as páginas dos geradores não são "
                                       "lidos por ela");
                    log.Add(QStringLiteral("[INFO] Verificação do banco (pelo servidor): nenhum dano nas partes "
                                           "conferidas, mas a verificação foi parcial (") +
                            verificacao.Resumo +
                            QStringLiteral("). Ela não tira um veredito de danos e a cópia desta saída não passa a "
                                           "ser a última cópia boa; a verificação completa roda na primeira saída "
                                           "sem outra estação conectada."));
                    log.Add(texto);
                } else {
                    verificacao.Resumo = QStringLiteral("erros nas tabelas ") +
                                         (comErros.isEmpty() ? QStringLiteral("(páginas do sistema)")
                                                             : comErros.join(QStringLiteral(", "))) +
                                         QStringLiteral(" (o relatório completo está no Backup.log)");
                    log.Add(QStringLiteral("[ERRO] Verificação do banco (pelo servidor): DANOS ENCONTRADOS! "
                                           "Chame o suporte antes de usar o sistema."));
                    log.Add(texto);
                    bancoComProblema = true;
                }
            }
        } else if (!r.Executou) {
            log.Add(QStringLiteral("[AVISO] A verificação do banco não pôde ser feita: ") + saida);
            verificacao.Situacao = TSituacaoVerificacao::NaoExecutou;
        } else {
            verificacao.Situacao = SituacaoDaVerificacao(saida);
            verificacao.Resumo = ResumoDaVerificacao(saida);
            if (verificacao.Situacao == TSituacaoVerificacao::SemDanos) {
                log.Add(depoisDeLiberar
                            ? QStringLiteral("[OK] Verificação do banco depois de liberar as páginas: nenhum dano "
                                             "encontrado")
                            : QStringLiteral("[OK] Verificação do banco: nenhum dano encontrado"));
            } else if (verificacao.Situacao == TSituacaoVerificacao::Avisos) {
                log.Add(depoisDeLiberar
                            ? QStringLiteral("[AVISO] Verificação do banco: os avisos continuam depois de liberar as "
                                             "páginas (chame o suporte nos próximos dias)")
                            : QStringLiteral("[INFO] Verificação do banco: avisos (páginas que o banco não usa, como "
                                             "as que uma queda deixa)"));
                log.Add(saida);
            } else {
                log.Add(QStringLiteral("[ERRO] Verificação do banco: DANOS ENCONTRADOS! Chame o suporte antes de usar "
                                       "o sistema."));
                log.Add(saida);
                bancoComProblema = true;
            }
        }
    };
    if (!interrompido) {
        progresso(QStringLiteral("Verificando o banco de dados..."));
        verifica(false);
    }
    // Avisos sem erros (as páginas soltas que um programa derrubado no meio
    // de uma gravação deixa): a validação que corrige as libera, e o banco é
    // conferido de novo. Só erros são danos.
    if (!interrompido && !peloServidor && verificacao.Situacao == TSituacaoVerificacao::Avisos) {
        const auto r = ExecutaFerramentaFirebird(gfix, {QStringLiteral("-v"), QStringLiteral("-full"), banco}, p,
                                                 &g_backupInterrompido, QByteArray(),
                                                 LimiteVerificacaoMs(ConexaoEmRede(p.Tipo) ? -1 : QFileInfo(QDir::cleanPath(CaminhoPrograma(p.LocalBanco.trimmed()))).size()));
        const QString saida = SemQuebraFinal(r.Saida);
        if (r.Interrompida) {
            registraInterrupcao();
        } else {
            if (!r.Executou) log.Add(QStringLiteral("[AVISO] As páginas soltas não puderam ser liberadas: ") + saida);
            else log.Add(QStringLiteral("[OK] Páginas soltas liberadas (gfix -v -full)"));
            verifica(true);
        }
    }

    if (verificacaoPresa)
        log.Add(QStringLiteral("[INFO] Transações em limbo, mend e cópia não executados: o banco prendeu a "
                               "verificação. A última cópia boa fica guardada."));
    else if (bancoComProblema && !interrompido)
        log.Add(QStringLiteral("[INFO] Transações em limbo, mend, cópia e liberação não executados: nenhuma "
                               "ferramenta grava num banco com danos (o conserto fica com o suporte)."));
    else if (danosAntes && !interrompido)
        log.Add(QStringLiteral("[INFO] Transações em limbo, mend, cópia e rodízio não executados: o veredito "
                               "guardado é de danos."));
    // 7. Transações em limbo
    if (!interrompido && !bancoComProblema && !semEspaco && !danosAntes) {
        const auto r = ExecutaFerramentaFirebird(gfix, {QStringLiteral("-rollback"), QStringLiteral("all"), banco}, p,
                                                 &g_backupInterrompido);
        const QString saida = SemQuebraFinal(r.Saida);
        if (r.Interrompida) registraInterrupcao();
        else if (!r.Executou) log.Add(QStringLiteral("[AVISO] gfix -rollback não executou: ") + saida);
        else if (saida.trimmed().isEmpty()) log.Add(QStringLiteral("[OK] Transações em limbo: nenhuma encontrada"));
        else log.Add(QStringLiteral("[INFO] Transações em limbo: ") + saida);
    }
    // 8. Mend (num banco com danos o conserto é do suporte: o mend apagaria
    // os registros estragados, e o dano deixaria de aparecer).
    // O mend pede o banco só para si: com outras estações conectadas ele não
    // entra, e fica para a saída sem elas.
    if (peloServidor && !bancoComProblema && !semEspaco && !danosAntes && !interrompido)
        log.Add(QStringLiteral("[INFO] Mend não executado: outras estações estão conectadas ao banco (ele precisa do "
                               "banco só para si); fica para a primeira saída sem outra estação conectada."));
    if (!bancoComProblema && !semEspaco && !danosAntes && !peloServidor && !pedidoDeParada()) {
        const auto r = ExecutaFerramentaFirebird(gfix, {QStringLiteral("-mend"), banco}, p, &g_backupInterrompido);
        const QString saida = SemQuebraFinal(r.Saida);
        if (r.Interrompida) registraInterrupcao();
        else if (!r.Executou) log.Add(QStringLiteral("[AVISO] gfix -mend não executou: ") + saida);
        else if (saida.trimmed().isEmpty()) log.Add(QStringLiteral("[OK] Mend: sem problemas encontrados"));
        else log.Add(QStringLiteral("[INFO] Mend: ") + saida);
    }
    log.Add(Hifens);

    // O banco com danos: uma cópia do arquivo como está, só lida (nada abre
    // o banco), guardada à parte com um nome que diz o que ela é; nunca é
    // uma cópia de backup nem entra no rodízio. O suporte parte dela.
    QString copiaDanificada;
    if (bancoComProblema && !verificacaoPresa && !interrompido && !ConexaoEmRede(p.Tipo)) {
        const QString origem = QDir::cleanPath(CaminhoPrograma(p.LocalBanco.trimmed()));
        const QString pastaDanificados = pasta + QStringLiteral("/danificados");
        const QString destino = pastaDanificados + QStringLiteral("/BANCO-COM-DANOS_") + momento +
                                QStringLiteral("_") + QFileInfo(origem).fileName();
        const QString provisorio = destino + QStringLiteral(".copiando");
        bool ok = QDir().mkpath(pastaDanificados);
        if (ok) {
            QFile::remove(provisorio);
            ok = QFile::copy(origem, provisorio) && QFileInfo(provisorio).size() == QFileInfo(origem).size() &&
                 SincronizaNoDisco(provisorio) && QFile::rename(provisorio, destino);
            QFile::setPermissions(ok ? destino : provisorio, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        if (ok) {
            copiaDanificada = destino;
            log.Add(QStringLiteral("[INFO] Cópia do banco com danos (não é backup; para o suporte): ") + destino);
        } else {
            QFile::remove(provisorio);
            log.Add(QStringLiteral("[AVISO] A cópia do banco com danos para o suporte não pôde ser feita em ") +
                    pastaDanificados);
        }
        log.Add(Hifens);
    }

    // 9. Tentativas do backup (no arquivo provisório)
    QString saidaFalhaGbak;
    QString saidaFalhaRestauracao;
    // A pasta aceita um arquivo novo? Sem isso não há cópia, e o banco ainda
    // é conferido; o disco da pasta agora, para ver se ele sumiu no meio.
    std::optional<TBackupNaoFeito> pastaRecusou;
    const qint64 discoDaPasta = DiscoDaPasta(pasta);
    if (!semEspaco && !bancoComProblema && !danosAntes && !interrompido) {
        if (const int erro = ProvaGravacaoNaPasta(pasta); erro != 0) {
            pastaRecusou = PastaSemGravacao(pasta, erro);
            log.Add(QStringLiteral("[ERRO] A pasta de backup não aceitou um arquivo de prova (") +
                    QString::fromLocal8Bit(std::strerror(erro)) + QStringLiteral("): nenhuma cópia será feita."));
        }
    }
    for (int n = 1; n <= TentativasBackup && !gerado && !interrompido && !bancoComProblema && !semEspaco && !danosAntes &&
                    !pastaRecusou;
         ++n) {
        if (pedidoDeParada()) break;
        progresso(QStringLiteral("Gerando... (Tentativa ") + QString::number(n) + QLatin1Char(')'));
        log.Add(QStringLiteral("[TENTATIVA ") + QString::number(n) + QLatin1Char('/') + QString::number(TentativasBackup) +
                QStringLiteral("] Executando gbak..."));
        const auto r = ExecutaFerramentaFirebird(
            gbak,
            {QStringLiteral("-b"), QStringLiteral("-v"), QStringLiteral("-z"), QStringLiteral("-l"), QStringLiteral("-g"),
             QStringLiteral("-t"), banco, parcial},
            p, &g_backupInterrompido);
        const QString saida = SemQuebraFinal(r.Saida);
        if (!gerado) saidaFalhaGbak = saida;
        if (!r.Executou) {
            log.Add(QStringLiteral("[ERRO] gbak não executou. Retorno: ") + saida);
            // Parado até o limite, repetir só dobraria a espera do fechamento.
            if (r.TempoEsgotado) n = TentativasBackup;
            if (r.Interrompida) registraInterrupcao();
        } else if (saida.trimmed().isEmpty()) {
            log.Add(QStringLiteral("[ERRO] gbak não retornou nenhuma saída (possível falha silenciosa)"));
        } else {
            log.Add(saida);
            const QFileInfo fi(parcial);
            if (!fi.exists()) {
                log.Add(QStringLiteral("[ERRO] Arquivo .fbk NÃO foi criado em: ") + parcial);
            } else if (fi.size() < TamanhoMinimo) {
                log.Add(QStringLiteral("[ERRO] Arquivo muito pequeno: ") + QString::number(fi.size()) + QStringLiteral(" bytes"));
                log.Add(QStringLiteral("       Mínimo esperado: ") + QString::number(TamanhoMinimo) + QStringLiteral(" bytes"));
                QFile::remove(parcial);
            } else {
                log.Add(QStringLiteral("[OK] Arquivo criado: ") + parcial);
                log.Add(QStringLiteral("[OK] Tamanho: ") + Milhar(fi.size()) + QStringLiteral(" bytes"));
                gerado = true;
            }
        }
        // O que sobrou de uma tentativa que falhou (o gbak encerrado no meio,
        // disco cheio) não é cópia: sai já.
        if (!gerado && QFileInfo::exists(parcial)) {
            if (QFile::remove(parcial)) log.Add(QStringLiteral("[INFO] Arquivo incompleto removido: ") + parcial);
            else log.Add(QStringLiteral("[AVISO] Não foi possível remover o arquivo incompleto: ") + parcial);
        }
        if (gerado) QFile::setPermissions(parcial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (interrompido) break;
        if (!gerado && n < TentativasBackup) {
            log.Add(QStringLiteral("[INFO] Aguardando 5 segundos antes da próxima tentativa..."));
            Espera(EsperaEntreTentativas);
            pedidoDeParada();
        }
    }

    // 10. Restauração de teste
    progresso(QStringLiteral("Verificando integridade do backup..."));
    log.Add(Hifens);
    bool verificado = false;
    if (gerado && g_backupInterrompido.load()) registraInterrupcao();
    if (gerado && !interrompido) {
        // A restauração de teste é uma cópia inteira do banco: fica numa pasta
        // só do dono, dentro da pasta de backup (o motor do Firebird cria o
        // banco legível pelo grupo), e sai com a pasta em qualquer caminho.
        const QString teste = pastaTeste + QStringLiteral("/backup_teste_") + momento + QStringLiteral(".fdb");
        ApagaPastaVerificacao(pastaTeste);
#ifdef __linux__
        // Ninguém mais lista a pasta; o serviço do Firebird (outro usuário) só
        // cria nela a cópia.
        const mode_t modo = p.Tipo == TTipoConexao::tcEmbarcado ? 0700 : 0733;
        const bool pastaCriada = ::mkdir(QFile::encodeName(pastaTeste).constData(), modo) == 0 &&
                                 ::chmod(QFile::encodeName(pastaTeste).constData(), modo) == 0;
#else
        const bool pastaCriada = QDir().mkdir(pastaTeste);
#endif
        log.Add(QStringLiteral("[INFO] Verificando integridade do backup (restore-teste)..."));
        TResultadoFerramenta r;
        if (pastaCriada) {
            r = ExecutaFerramentaFirebird(gbak, {QStringLiteral("-c"), QStringLiteral("-v"), parcial, teste}, p,
                                          &g_backupInterrompido);
        } else {
            r.Saida = QStringLiteral("não foi possível criar a pasta ") + pastaTeste;
        }
        QFile::setPermissions(teste, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString saida = SemQuebraFinal(r.Saida);
        const QFileInfo fi(teste);
        if (r.Interrompida) {
            registraInterrupcao();
        } else if (!r.Executou) {
            log.Add(QStringLiteral("[ERRO] gbak restore-teste não executou: ") + saida);
            saidaFalhaRestauracao = saida;
        } else if (fi.exists() && fi.size() > TamanhoMinimo) {
            log.Add(QStringLiteral("[OK] Verificação de integridade: BACKUP ÍNTEGRO!"));
            log.Add(QStringLiteral("[OK] Banco temporário criado com ") + Milhar(fi.size()) + QStringLiteral(" bytes"));
            verificado = true;
        } else {
            log.Add(QStringLiteral("[ERRO] Restore-teste falhou! O backup pode estar corrompido!"));
            log.Add(QStringLiteral("Retorno: ") + saida);
            saidaFalhaRestauracao = saida;
        }
        progresso(QStringLiteral("Apagando arquivo Temporário..."));
        const bool existia = QFileInfo::exists(teste);
        if (ApagaPastaVerificacao(pastaTeste)) {
            if (existia) log.Add(QStringLiteral("[OK] Banco temporário de teste removido"));
        } else {
            log.Add(QStringLiteral("[AVISO] Não foi possível remover o banco temporário: ") + teste);
        }
        // A cópia tem de estar no disco em que a pasta estava no começo: o
        // disco desconectado no meio deixa a pasta vazia no disco do
        // computador, e o que foi gravado ali não é a cópia pedida.
        if (verificado && discoDaPasta >= 0 &&
            (DiscoDaPasta(pasta) != discoDaPasta || DiscoDaPasta(parcial) != discoDaPasta)) {
            log.Add(QStringLiteral("[ERRO] A pasta de backup mudou de disco durante a cópia (o disco dela foi "
                                   "desconectado?): a cópia não é guardada."));
            pastaRecusou = PastaSumiu(pasta);
            verificado = false;
        }
        // Só a cópia verificada recebe o nome de backup (sem sobrescrever).
        if (verificado && !SincronizaNoDisco(parcial)) {
            log.Add(QStringLiteral("[ERRO] A cópia não pôde ser gravada no disco: ") + parcial);
            verificado = false;
        }
        if (verificado && !QFile::rename(parcial, arquivo)) {
            log.Add(QStringLiteral("[ERRO] A cópia verificada não pôde receber o nome ") + arquivo +
                    (QFileInfo::exists(arquivo) ? QStringLiteral(" (já existe um arquivo com esse nome).")
                                                : QStringLiteral(".")));
            verificado = false;
        }
        if (verificado) {
            SincronizaNoDisco(pasta);
            if (!RegistraNaSequencia(pasta, QFileInfo(arquivo).fileName(), agora))
                log.Add(QStringLiteral("[AVISO] A sequência das cópias não pôde ser gravada em ") + pasta +
                        QLatin1Char('/') + ArquivoSequencia);
        }
    } else if (interrompido) {
        log.Add(QStringLiteral("[INFO] Verificação de integridade ignorada: backup interrompido."));
    } else if (verificacaoPresa) {
        log.Add(QStringLiteral("[INFO] Nenhuma cópia nova: a verificação do banco não terminou."));
    } else if (bancoComProblema) {
        log.Add(QStringLiteral("[INFO] Nenhuma cópia de backup nova: o banco tem danos."));
    } else if (semEspaco) {
        log.Add(QStringLiteral("[INFO] Nenhuma cópia nova: espaço em disco insuficiente."));
    } else if (danosAntes) {
        log.Add(QStringLiteral("[INFO] Nenhuma cópia nova: o veredito guardado é de danos."));
    } else if (pastaRecusou) {
        log.Add(QStringLiteral("[INFO] Nenhuma cópia nova: ") + pastaRecusou->Causa);
    } else {
        log.Add(QStringLiteral("[ERRO] Backup falhou após ") + QString::number(TentativasBackup) +
                QStringLiteral(" tentativas! Verificação de integridade ignorada."));
    }
    log.Add(Hifens);

    // 11. Banco liberado para conexões. Nenhum passo do backup tira o banco
    // do ar (gfix -rollback e -mend, gbak): depois de uma interrupção não há o
    // que liberar, e o fechamento pedido pelo sistema não espera a ferramenta.
    progresso(QStringLiteral("Liberando banco para novas conexões..."));
    if (interrompido) {
        log.Add(QStringLiteral("[INFO] gfix -online não executado: backup interrompido (o backup não tira o banco do ar)."));
    } else if (bancoComProblema) {
        log.Add(QStringLiteral("[INFO] gfix -online não executado: nenhum passo tirou o banco do ar, e nenhuma "
                               "ferramenta abre um banco com danos ou que prendeu a verificação."));
    } else if (semEspaco || danosAntes) {
        log.Add(QStringLiteral("[INFO] gfix -online não executado: nenhuma ferramenta mexeu no banco."));
    } else {
        const auto r = ExecutaFerramentaFirebird(gfix, {QStringLiteral("-online"), banco}, p, &g_backupInterrompido);
        const QString saida = SemQuebraFinal(r.Saida);
        if (r.Interrompida) log.Add(QStringLiteral("[INFO] gfix -online encerrado: o programa está sendo fechado pelo sistema."));
        // "Target shutdown mode is invalid": o banco não estava fora do ar
        // (nenhum passo do backup o tira), e não havia o que liberar.
        else if (!r.Executou && saida.contains(QLatin1String("shutdown mode is invalid"), Qt::CaseInsensitive))
            log.Add(QStringLiteral("[OK] Banco liberado para conexões (ele não tinha saído do ar)"));
        else if (!r.Executou) log.Add(QStringLiteral("[AVISO] gfix -online não executou: ") + saida);
        else if (saida.trimmed().isEmpty()) log.Add(QStringLiteral("[OK] Banco liberado para conexões"));
        else log.Add(QStringLiteral("[INFO] Liberar conexões: ") + saida);
    }
    log.Add(Hifens);

    // 12. Rodízio (suspenso enquanto o banco tiver danos ou sem veredito: a
    // última cópia boa fica até outra cópia boa a substituir). A cópia
    // recém-feita e a última cópia boa nunca saem.
    if (bancoComProblema || danosAntes) {
        log.Add(QStringLiteral("[INFO] Rodízio suspenso: nenhuma cópia é apagada enquanto o banco não for conferido "
                               "pelo suporte."));
    } else if (semEspaco || pastaRecusou) {
        log.Add(QStringLiteral("[INFO] Rodízio não executado: nenhuma cópia nova foi feita."));
    } else {
        try {
            QStringList guardar{verificacao.UltimaCopiaBoa};
            if (gerado && verificado) guardar << arquivo;
            RotacionaBackups(pasta, BackupsMantidos, log.Lista(), guardar);
        } catch (const std::exception& e) {
            log.Add(QStringLiteral("[AVISO] Erro na rotação de backups: ") + TextoErro(e));
        }
    }
    log.Add(Hifens);

    // O resultado da verificação fica para a próxima partida; a cópia de um
    // banco sem danos, conferida, passa a ser a última cópia boa.
    bool superado = false;
    if (verificacao.Situacao != TSituacaoVerificacao::NaoExecutou) {
        const QString copiaBoaAntes = verificacao.UltimaCopiaBoa;
        // Avisos que ficaram depois de liberar as páginas não são danos.
        if ((verificacao.Situacao == TSituacaoVerificacao::SemDanos ||
             verificacao.Situacao == TSituacaoVerificacao::Avisos) &&
            gerado && verificado)
            verificacao.UltimaCopiaBoa = arquivo;
        const QFileInfo fiBanco(QDir::cleanPath(CaminhoPrograma(p.LocalBanco.trimmed())));
        verificacao.Tamanho = fiBanco.exists() ? fiBanco.size() : -1;
        verificacao.Modificado = fiBanco.exists() ? fiBanco.lastModified() : QDateTime();
        // Num servidor o veredito fica ao lado do banco, onde toda estação o
        // lê; o arquivo desta estação o guarda até o servidor recebê-lo.
        QString erroVeredito;
        if (!GuardaVerificacao(p, verificacao, &erroVeredito, &superado))
            log.Add(QStringLiteral("[AVISO] O resultado da verificação do banco não pôde ser gravado em ") + CaminhoVerificacao());
        if (superado) {
            log.Add(QStringLiteral("[INFO] O resultado desta verificação não foi gravado no servidor: outra "
                                   "verificação gravou um veredito depois da leitura feita antes desta, e ele fica."));
            // O veredito mais novo pode ser de danos: a cópia desta saída não
            // passa a ser a última cópia boa.
            if (verificacao.UltimaCopiaBoa != copiaBoaAntes) {
                verificacao.UltimaCopiaBoa = copiaBoaAntes;
                GravaVerificacaoBanco(verificacao);
            }
            if (LeVereditoNoServidor(p).Leitura == TLeituraVeredito::Danos)
                AvisoBackup += (AvisoBackup.isEmpty() ? QString() : QuebraMensagem) +
                               QStringLiteral("Durante esta saída outra estação anotou danos no banco de dados: não use "
                                              "o sistema em nenhuma estação e chame o suporte. A cópia desta saída não "
                                              "conta como cópia de um banco sem danos.");
        }
        if (p.Tipo != TTipoConexao::tcEmbarcado) {
            const bool danos = verificacao.Situacao == TSituacaoVerificacao::Danos;
            if (verificacao.PendenteNoServidor) {
                log.Add(QStringLiteral("[AVISO] O resultado da verificação não pôde ser gravado no servidor (") +
                        BancoDoVeredito(p) + QStringLiteral("): ") + erroVeredito +
                        QStringLiteral(". A próxima abertura do sistema nesta estação o grava lá."));
                if (danos)
                    AvisoBackup += (AvisoBackup.isEmpty() ? QString() : QuebraMensagem) +
                                   QStringLiteral("As outras estações não puderam ser avisadas dos danos (o aviso não "
                                                  "pôde ser gravado no servidor): não use o sistema em nenhuma estação "
                                                  "e chame o suporte.");
            } else if (danos) {
                log.Add(QStringLiteral("[INFO] Danos anotados no servidor, para a partida das outras estações: ") +
                        BancoDoVeredito(p));
            }
        }
        if (bancoComProblema) {
            log.Add(verificacao.UltimaCopiaBoa.isEmpty()
                        ? QStringLiteral("[INFO] Última cópia boa: nenhuma conhecida")
                        : QStringLiteral("[INFO] Última cópia boa (guardada): ") + verificacao.UltimaCopiaBoa);
        }
    }

    // A verificação parcial não prova nada do que não leu: a loja fica
    // sabendo quando a completa vai rodar.
    const QString textoParcial =
        QStringLiteral("A conferência do banco nesta saída foi parcial: outras estações estavam conectadas, e a "
                       "conferência feita assim não lê todas as partes do arquivo (nem as tabelas que elas gravavam "
                       "no momento).") + QuebraMensagem +
        QStringLiteral("A conferência completa é feita na primeira saída desta estação sem nenhuma outra estação "
                       "conectada: no fim do dia, saia primeiro do sistema nas outras estações e por último nesta.");
    // 13/14. Resultado
    if (gerado && verificado && verificacaoParcial)
        AvisoBackup += (AvisoBackup.isEmpty() ? QString() : QuebraMensagem) + textoParcial + QuebraMensagem +
                       QStringLiteral("A cópia desta saída foi feita e conferida pela restauração de teste, mas não "
                                      "conta como cópia de um banco sem danos até a conferência completa.");
    if (gerado && verificado) {
        progresso(QStringLiteral("Backup Local concluído com sucesso!"));
        OperacaoOK = true;
        log.Add(QStringLiteral("[SUCESSO] Backup concluído e verificado com sucesso!"));
        log.Add(QStringLiteral("[INFO] Arquivo: ") + arquivo);
        ArquivoBackup = arquivo;
        log.Add(QStringLiteral("=== BACKUP FINALIZADO: ") + Agora() + QStringLiteral(" ==="));
        try {
            log.Salva();
        } catch (const std::exception& e) {
            Lanca(metodo, __LINE__, QStringLiteral("Não foi possível salvar o log de backup!"), TextoErro(e));
        }
        return true;
    }
    OperacaoOK = false;
    if (interrompido) {
        // O sistema fechou o programa no meio: nada se perdeu, só não há
        // cópia nova.
        log.Add(QStringLiteral("[INFO] Backup interrompido: nenhuma cópia nova foi feita; as cópias anteriores estão "
                               "intactas."));
        log.Add(QStringLiteral("[AÇÃO] Na próxima vez, saia do sistema pelo menu e espere o backup terminar antes de "
                               "desligar o computador."));
        log.Add(QStringLiteral("=== BACKUP INTERROMPIDO: ") + Agora() + QStringLiteral(" ==="));
        log.SalvaSemErro();
        LancaSemErro(metodo, __LINE__,
                     QStringLiteral("O backup foi interrompido: nenhuma cópia nova foi feita; as cópias anteriores "
                                    "estão intactas."));
    }
    if (verificacaoPresa) {
        log.Add(QStringLiteral("[FALHA] Nenhuma cópia nova foi feita: a verificação do banco não terminou. As "
                               "cópias anteriores estão intactas."));
        log.Add(QStringLiteral("[AÇÃO] Abra o sistema: a abertura confere o banco de novo antes de usá-lo. Se ela "
                               "também não terminar, chame o suporte."));
        log.SalvaSemErro();
        LancaSemErro(metodo, __LINE__, MensagemVerificacaoBanco(verificacao));
    }
    // Por que não há cópia nova e o que fazer, em palavras de quem usa; a
    // saída das ferramentas fica acima, no próprio log.
    const TBackupNaoFeito motivo =
        semEspaco ? BackupSemEspaco(livreMB, pasta)
        : pastaRecusou ? *pastaRecusou
                       : BackupNaoFeito(gerado, gerado ? saidaFalhaRestauracao : saidaFalhaGbak, pasta);
    const QString intactas = QStringLiteral("As cópias anteriores estão intactas na pasta \"") +
                             QDir::toNativeSeparators(pasta) + QStringLiteral("\".");
    if (danosAntes && !bancoComProblema) {
        // O veredito lido antes desta saída é de danos: ela não gravou nada no
        // banco nem fez cópia, e diz o que a verificação dela mudou.
        const bool tirou = (verificacao.Situacao == TSituacaoVerificacao::SemDanos ||
                            verificacao.Situacao == TSituacaoVerificacao::Avisos) &&
                           !superado && !verificacao.PendenteNoServidor;
        TVerificacaoBanco anterior = *danosAntes;
        if (anterior.Banco.isEmpty()) anterior.Banco = banco;
        log.Add(tirou ? QStringLiteral("[INFO] A verificação completa desta saída não achou danos: o veredito de danos "
                                       "foi retirado; a próxima saída faz a cópia.")
                      : QStringLiteral("[INFO] O veredito de danos continua valendo."));
        log.Add(QStringLiteral("=== BACKUP NÃO REALIZADO: ") + Agora() + QStringLiteral(" ==="));
        log.SalvaSemErro();
        LancaSemErro(metodo, __LINE__,
                     tirou ? QStringLiteral("Uma verificação anterior tinha achado danos no banco de dados; a "
                                            "verificação completa desta saída não achou nenhum, e o aviso de danos foi "
                                            "retirado.") +
                                 QuebraMensagem +
                                 QStringLiteral("Nesta saída nenhuma cópia foi feita e nada foi gravado no banco: a "
                                                "próxima saída faz a cópia. ") + intactas
                           : MensagemVerificacaoBanco(anterior) + QuebraMensagem +
                                 QStringLiteral("Nesta saída nenhuma cópia de backup foi feita e nada foi gravado no "
                                                "banco (nem transações desfeitas, nem conserto), por causa desses "
                                                "danos. ") + intactas +
                                 (verificacaoParcial ? QuebraMensagem + textoParcial : QString()));
    }
    if (bancoComProblema) {
        // Os danos vêm primeiro: com eles nenhuma cópia de backup é tentada,
        // e o disco sem espaço (quando é o caso) vem depois, com o que fazer.
        log.Add(QStringLiteral("[FALHA] Nenhuma cópia de backup nova foi feita: a verificação achou danos no banco. "
                               "As cópias anteriores estão intactas."));
        if (semEspaco) log.Add(QStringLiteral("[INFO] ") + motivo.Causa);
        log.Add(QStringLiteral("[AÇÃO] Não use o sistema: chame o suporte."));
        log.Add(QStringLiteral("=== BACKUP NÃO REALIZADO: ") + Agora() + QStringLiteral(" ==="));
        log.SalvaSemErro();
        LancaSemErro(metodo, __LINE__,
                     MensagemVerificacaoBanco(verificacao) + QuebraMensagem +
                         QStringLiteral("Nenhuma cópia de backup nova foi feita: nada grava num banco com danos. ") +
                         intactas +
                         (semEspaco ? QuebraMensagem + QStringLiteral("Além disso, ") + motivo.Causa +
                                          QuebraMensagem + motivo.OQueFazer
                                    : QString()) +
                         (copiaDanificada.isEmpty()
                              ? QString()
                              : QuebraMensagem + QStringLiteral("Uma cópia do arquivo com danos, do jeito que está, "
                                                               "ficou para o suporte em \"") +
                                    QDir::toNativeSeparators(copiaDanificada) +
                                    QStringLiteral("\" (ela não é um backup).")));
    }
    log.Add(QStringLiteral("[FALHA] Nenhuma cópia nova foi feita: ") + motivo.Causa);
    log.Add(QStringLiteral("[INFO] As cópias anteriores estão intactas na pasta ") + pasta + QLatin1Char('.'));
    log.Add(QStringLiteral("[AÇÃO] ") + motivo.OQueFazer);
    log.Add(QStringLiteral("=== BACKUP NÃO REALIZADO: ") + Agora() + QStringLiteral(" ==="));
    log.SalvaSemErro();
    LancaSemErro(metodo, __LINE__,
                 QStringLiteral("Nenhuma cópia nova foi feita: ") + motivo.Causa + QuebraMensagem + intactas +
                     QuebraMensagem + motivo.OQueFazer);
}

void TQuorDB::RotacionaBackups(const QString& pasta, int manter, QStringList& log, const QStringList& guardar)
{
    QDir dir(CaminhoPrograma(pasta));
    QStringList nomes = dir.entryList({QStringLiteral("*.fbk")}, QDir::Files | QDir::Hidden, QDir::Name);
    log.append(QStringLiteral("[INFO] Backups encontrados na pasta: ") + QString::number(nomes.size()));
    log.append(QStringLiteral("[INFO] Máximo a manter: ") + QString::number(manter));
    // Da mais antiga à mais nova: as de fora da sequência primeiro (pelo
    // nome), depois as da sequência pelo número.
    QHash<QString, qint64> numero;
    for (const TCopiaNaSequencia& c : LeSequencia(dir.absolutePath())) numero.insert(c.Nome, c.Numero);
    std::stable_sort(nomes.begin(), nomes.end(), [&](const QString& a, const QString& b) {
        return numero.value(a, 0) < numero.value(b, 0);
    });
    QStringList protegidas;
    for (const QString& g : guardar)
        if (!g.isEmpty() && QDir::cleanPath(QFileInfo(g).absolutePath()) == QDir::cleanPath(dir.absolutePath()))
            protegidas << QFileInfo(g).fileName();
    int removidos = 0;
    int restantes = int(nomes.size());
    for (const QString& nome : nomes) {
        if (restantes <= manter) break;
        if (protegidas.contains(nome)) {
            log.append(QStringLiteral("[INFO] Mantido (cópia recém-feita ou última cópia boa): ") + nome);
            continue;
        }
        --restantes;
        try {
            if (QFile::remove(dir.filePath(nome))) {
                log.append(QStringLiteral("[OK] Backup antigo removido: ") + nome);
                ++removidos;
            } else {
                log.append(QStringLiteral("[AVISO] Não foi possível remover: ") + nome);
            }
        } catch (const std::exception& e) {
            log.append(QStringLiteral("[AVISO] Erro ao remover ") + nome + QStringLiteral(": ") + TextoErro(e));
        }
    }
    if (removidos == 0) log.append(QStringLiteral("[OK] Nenhum backup antigo para remover"));
    else log.append(QStringLiteral("[INFO] Total de backups antigos removidos: ") + QString::number(removidos));
}

// ---------------------------------------------------------------------------
// Restauração

void TQuorDB::Restaura(const QString& origem, const QString& destino, QString& retorno)
{
    retorno.clear();
    if (Conexao.Connected()) {
        try {
            Conexao.Rollback();
            Conexao.Disconnect();
        } catch (const std::exception& e) {
            Lanca(QStringLiteral("Restaura"), __LINE__, QStringLiteral("Erro ao desconectar"), TextoErro(e));
        }
    }
    LiberaConexoesBanco();
    // O gbak cria o banco com outro nome, na mesma pasta; o nome pedido só
    // aparece, por renomeação, quando o restore deu certo. Uma falha no meio
    // (disco cheio) não deixa um banco pela metade com o nome de um bom.
    const QFileInfo alvo(destino);
    const QString temporario = alvo.absoluteDir().filePath(
        QStringLiteral(".") + alvo.fileName() + QStringLiteral(".restaurando-") +
        QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
        QString::number(QDateTime::currentMSecsSinceEpoch()));
    struct TApagaTemporario {
        const QString& arquivo;
        ~TApagaTemporario() { QFile::remove(arquivo); }
    } apaga{temporario};

    const TParametrosConexao p = Conexao.Parametros();
    const auto r = ExecutaFerramentaFirebird(
        Ferramenta(TArquivoExterno::Gbak, p.Tipo),
        {QStringLiteral("-c"), QStringLiteral("-z"), QStringLiteral("-v"), origem, temporario}, p);
    if (!r.Executou)
        Lanca(QStringLiteral("Restaura"), __LINE__, QStringLiteral("Erro ao realizar a restauração"), MotivoFalhaGbak(r.Saida));

    retorno = r.Saida;
    if (retorno.trimmed().isEmpty())
        retorno = QStringLiteral("Erro: A restauração não retornou nada!\r\nInforme o suporte imediatamente!");
    const QString maiusculo = retorno.toUpper();
    if (maiusculo.contains(QLatin1String("ERRO")))
        Lanca(QStringLiteral("Restaura"), __LINE__,
              QStringLiteral("Erro ao efetuar a restauração, informe o Suporte Imediatamente!"), MotivoFalhaGbak(retorno));
    if (!maiusculo.contains(QLatin1String("FINISHING")))
        LancaSemErro(QStringLiteral("Restaura"), __LINE__,
                     QStringLiteral("A restauração pode ter falhado, informe ao suporte o mais rápido possível!"));
    // Sem sobrescrever: um arquivo que apareceu com o nome pedido fica.
    if (!QFile::rename(temporario, destino))
        Lanca(QStringLiteral("Restaura"), __LINE__, QStringLiteral("Erro ao realizar a restauração"),
              QStringLiteral("o banco restaurado não pôde receber o nome ") + destino +
                  (QFileInfo::exists(destino) ? QStringLiteral(" (já existe um arquivo com esse nome).")
                                              : QStringLiteral(".")));
    OperacaoOK = true;
}
