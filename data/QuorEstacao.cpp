#include "QuorEstacao.h"

#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "platform/ArquivoPrivado.h"
#include "platform/IdentidadeMaquina.h"
#include "platform/PastaPrograma.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QUuid>

#include <chrono>
#include <mutex>

namespace {

const QString NomeArquivo = QStringLiteral("Estacao.id");

// Quantos arranques do computador a pasta guarda (os mais recentes).
constexpr int ArranquesGuardados = 32;

struct TEstacaoGravada {
    QString Id;
    TIdentidadeMaquina Maquina;
    // Os arranques do computador (boot_id) em que um processo desta pasta
    // se anunciou no servidor, do mais antigo ao mais novo. Uma conexão viva
    // com outro arranque que não está aqui nunca foi de um processo desta
    // pasta.
    QStringList Arranques;
};

// "ID=...", "MAQUINA=...", "REDE=a,b" e "ARRANQUES=a,b" (uma por linha).
TEstacaoGravada LeTexto(const QByteArray& texto)
{
    TEstacaoGravada g;
    const QStringList linhas = QString::fromUtf8(texto).split(QLatin1Char('\n'));
    for (const QString& linha : linhas) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual <= 0) continue;
        const QString chave = linha.left(igual).trimmed().toUpper();
        const QString valor = linha.mid(igual + 1).trimmed();
        if (chave == QLatin1String("ID")) g.Id = valor;
        else if (chave == QLatin1String("MAQUINA")) g.Maquina.Maquina = valor.toLower();
        else if (chave == QLatin1String("REDE") && !valor.isEmpty())
            g.Maquina.Rede = valor.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (chave == QLatin1String("ARRANQUES") && !valor.isEmpty())
            g.Arranques = valor.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    return g;
}

TEstacaoGravada LeArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    TEstacaoGravada g = LeTexto(f.read(4096));
    // Um identificador que não é o que o programa faz não vale (arquivo
    // cortado ou mexido à mão).
    if (QUuid::fromString(g.Id).isNull()) g.Id.clear();
    return g;
}

QByteArray TextoDaMaquina(const TIdentidadeMaquina& m)
{
    return (QStringLiteral("MAQUINA=") + m.Maquina + QStringLiteral("\nREDE=") + m.Rede.join(QLatin1Char(',')) +
            QLatin1Char('\n'))
        .toUtf8();
}

QByteArray Texto(const TEstacaoGravada& g)
{
    return (QStringLiteral("ID=") + g.Id + QLatin1Char('\n')).toUtf8() + TextoDaMaquina(g.Maquina) +
           (QStringLiteral("ARRANQUES=") + g.Arranques.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
}

// Grava o arquivo inteiro com outro nome e só então o põe no lugar: uma
// partida cortada no meio deixa o arquivo velho (ou nenhum), nunca um pela
// metade. "" quando gravou.
QString GravaInteiro(const QString& pasta, const QString& caminho, const TEstacaoGravada& g)
{
    QTemporaryFile temp(QDir(pasta).filePath(NomeArquivo + QStringLiteral(".XXXXXX")));
    temp.setAutoRemove(true);
    if (!temp.open()) return temp.errorString();
    const QByteArray dados = Texto(g);
    if (temp.write(dados) != dados.size() || !temp.flush()) return temp.errorString();
    temp.setPermissions(PermissoesArquivoPrivado);
    temp.close();
    QFile::remove(caminho);
    if (!temp.rename(caminho)) return temp.errorString();
    temp.setAutoRemove(false);
    return QString();
}

// O identificador da instalação desta pasta neste computador: o do arquivo,
// quando ele foi feito aqui; senão um novo, gravado no lugar dele. A trava
// de arquivo faz dois processos da mesma pasta, partindo juntos, ficarem
// com o mesmo.
// Com outra, sempre um novo, no lugar do que está no arquivo (a pasta é o
// clone de um caixa aberto).
QString IdDaPasta(const QString& pasta, const TIdentidadeMaquina& atual, bool outra = false)
{
    const QString caminho = QDir(pasta).filePath(NomeArquivo);
    QLockFile trava(caminho + QStringLiteral(".trava"));
    trava.setStaleLockTime(30000);
    const bool travado = trava.tryLock(15000);
    const TEstacaoGravada gravada = LeArquivo(caminho);
    if (!outra && !gravada.Id.isEmpty() && MesmaMaquina(gravada.Maquina, atual)) {
        // O mesmo computador com outra placa (ou o identificador do sistema
        // que faltava e agora existe): a estação é a mesma, e o arquivo passa
        // a dizer como o computador está agora.
        const bool mudou = gravada.Maquina.Maquina != atual.Maquina || gravada.Maquina.Rede != atual.Rede;
        if (mudou && travado) {
            TEstacaoGravada atualizada = gravada;
            atualizada.Maquina = atual;
            const QString falha = GravaInteiro(pasta, caminho, atualizada);
            if (!falha.isEmpty())
                RegistraErrosLog(QStringLiteral("Identidade da estação"),
                                 QStringLiteral("Não foi possível atualizar ") + caminho + QStringLiteral(": ") + falha);
        }
        return gravada.Id;
    }

    // A identidade nova não herda os arranques da outra: nenhum processo
    // dela rodou antes deste.
    TEstacaoGravada nova;
    nova.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    nova.Maquina = atual;
    const QString falha = travado ? GravaInteiro(pasta, caminho, nova)
                                  : QStringLiteral("a pasta do programa está travada por outro processo");
    // Sem gravar, o identificador vale só para este processo: a estação segue
    // (uma nota dela fica presa só até o prazo da posse), e o motivo fica no log.
    if (!falha.isEmpty())
        RegistraErrosLog(QStringLiteral("Identidade da estação"),
                         QStringLiteral("Não foi possível gravar ") + caminho + QStringLiteral(": ") + falha);
    return nova.Id;
}

std::mutex& TravaIds()
{
    static std::mutex trava;
    return trava;
}

QHash<QString, QString>& IdsFeitos()
{
    static QHash<QString, QString> feitos;
    return feitos;
}

QString ChaveDoId(const QString& pasta, const TIdentidadeMaquina& atual)
{
    return pasta + QLatin1Char('\n') + atual.Maquina + QLatin1Char('\n') + atual.Rede.join(QLatin1Char(','));
}

// Esta estação ganha uma identidade nova (a pasta é um clone).
QString TrocaIdDaEstacao()
{
    const TIdentidadeMaquina atual = IdentidadeDaMaquina();
    const QString pasta = PastaPrograma();
    const std::lock_guard<std::mutex> g(TravaIds());
    const QString id = IdDaPasta(pasta, atual, true);
    IdsFeitos().insert(ChaveDoId(pasta, atual), id);
    return id;
}

} // namespace

QString IdDaEstacao()
{
    const TIdentidadeMaquina atual = IdentidadeDaMaquina();
    const QString pasta = PastaPrograma();
    const QString chave = ChaveDoId(pasta, atual);
    const std::lock_guard<std::mutex> g(TravaIds());
    auto it = IdsFeitos().constFind(chave);
    if (it != IdsFeitos().constEnd()) return *it;
    const QString id = IdDaPasta(pasta, atual);
    IdsFeitos().insert(chave, id);
    return id;
}

QString NomeDaEstacao()
{
    return QSysInfo::machineHostName();
}

namespace {

const QString VarPosse = QStringLiteral("BALVEX_POSSE");
const QString VarLugar = QStringLiteral("BALVEX_LUGAR");

// Onde este processo roda: "<nome da máquina>|<pasta do programa>|<arranque
// do computador>". Dois processos vivos da mesma identidade em pastas
// diferentes são duas instalações (uma é clone da outra). Na mesma pasta
// (o caminho de um clone do disco é o mesmo), o arranque diz o computador:
// o mesmo, o mesmo computador ligado; outro, outro computador, ou um
// arranque anterior deste cuja conexão o servidor ainda não viu cair
// (ConexaoDeOutroComputador). O nome da máquina só decide com um processo
// que não diz o arranque (de uma versão anterior do programa, ou onde o
// sistema não o dá): máquinas clonadas o repetem.
QString LugarDoProcesso()
{
    const QByteArray pasta = QDir::cleanPath(QDir(PastaPrograma()).absolutePath()).toUtf8();
    return (NomeDaEstacao().left(120) + QLatin1Char('|') +
            QString::fromLatin1(QCryptographicHash::hash(pasta, QCryptographicHash::Sha1).toHex()) +
            QLatin1Char('|') + ArranqueDaMaquina().left(64));
}

// Folga na comparação da hora em que a outra conexão entrou com a hora em
// que este computador ligou (as duas pelo relógio do servidor): a leitura do
// tempo desde o arranque antes da consulta, a precisão das horas do
// servidor e um ajuste pequeno do relógio dele.
constexpr qint64 FolgaArranqueMs = 3000;

// A conexão viva desta identidade, posta por um processo em "dele", que o
// servidor diz ter entrado há idadeMs, é de outro computador (ou de outra
// pasta)? "arranques" são os da pasta deste processo (os arranques em que um
// processo dela se anunciou) e desdeArranqueMs o tempo desde que este
// computador ligou.
// Com outro arranque, ela só pode ser de um processo deste computador antes
// de religado (a conexão que o servidor não viu cair: falta de energia,
// cabo solto) quando a pasta anotou esse arranque e a conexão entrou antes
// deste computador ligar. Fora disso é de outro computador. Sobra um caso
// que nada aqui separa: o clone de uma imagem feita com o outro caixa
// ligado, naquele mesmo arranque, com o programa dele aberto desde antes
// deste computador ligar; ele conta como deste computador (a identidade
// fica), e a posse viva dele nunca é solta daqui: só o fim da conexão a
// solta.
bool ConexaoDeOutroComputador(const QString& dele, qint64 idadeMs, const QString& meu, const QStringList& arranques,
                              qint64 desdeArranqueMs)
{
    const QStringList d = dele.split(QLatin1Char('|'));
    const QStringList m = meu.split(QLatin1Char('|'));
    if (d.size() < 2 || m.size() < 3) return dele != meu;
    if (d.at(1) != m.at(1)) return true;
    const QString arranqueDele = d.size() > 2 ? d.at(2).trimmed() : QString();
    const QString arranqueMeu = m.at(2).trimmed();
    if (arranqueDele.isEmpty() || arranqueMeu.isEmpty()) return d.at(0) != m.at(0);
    if (arranqueDele == arranqueMeu) return false;
    if (!arranques.contains(arranqueDele)) return true;
    return desdeArranqueMs >= 0 && idadeMs >= 0 && idadeMs + FolgaArranqueMs < desdeArranqueMs;
}

// Outra conexão viva no servidor, de um processo desta identidade que roda
// em outro computador ou em outra pasta? (A deste processo está neste lugar.)
bool VivaEmOutroLugar(TQuorDB& db, const QString& id)
{
    const QStringList arranques = LeArquivo(QDir(PastaPrograma()).filePath(NomeArquivo)).Arranques;
    const QString lugar = LugarDoProcesso();
    // Lido antes da consulta: a hora do servidor nela é depois desta leitura,
    // e o arranque calculado com ela fica, no máximo, mais cedo que o real.
    const qint64 desdeArranqueMs = MsDesdeOArranque();
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT COALESCE(L.MON$VARIABLE_VALUE, ''), "
                            "CAST(DATEDIFF(MILLISECOND FROM A.MON$TIMESTAMP TO CURRENT_TIMESTAMP) AS BIGINT) "
                            "FROM MON$CONTEXT_VARIABLES P "
                            "JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = P.MON$ATTACHMENT_ID "
                            "LEFT JOIN MON$CONTEXT_VARIABLES L ON L.MON$ATTACHMENT_ID = P.MON$ATTACHMENT_ID AND "
                            "L.MON$VARIABLE_NAME = :LUGAR_VAR "
                            "WHERE P.MON$VARIABLE_NAME = :POSSE_VAR AND P.MON$VARIABLE_VALUE STARTING WITH :PREFIXO "
                            "AND P.MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    q.ParamByName(QStringLiteral("LUGAR_VAR")).SetString(VarLugar);
    q.ParamByName(QStringLiteral("POSSE_VAR")).SetString(VarPosse);
    q.ParamByName(QStringLiteral("PREFIXO")).SetString(id + QLatin1Char('/'));
    q.Open();
    bool outro = false;
    for (; !q.Eof() && !outro; q.Next())
        outro = ConexaoDeOutroComputador(q.Fields(0).AsString().trimmed(), q.Fields(1).AsInt64(), lugar, arranques,
                                         desdeArranqueMs);
    q.Close();
    return outro;
}

// Anota na pasta o arranque de agora antes de um processo dela se anunciar
// com ele (uma conexão com um arranque que a pasta não tem nunca é de um
// processo dela). Uma vez por processo, pasta e identidade (a posse de cada
// coisa tomada passa aqui); sem gravar, o motivo fica no log e a próxima
// partida tenta de novo.
void AnotaArranqueNaPasta(const QString& id)
{
    const QString arranque = ArranqueDaMaquina();
    if (arranque.isEmpty()) return;
    const QString pasta = PastaPrograma();
    static std::mutex trava;
    static QSet<QString> anotados;
    const QString chave = pasta + QLatin1Char('\n') + id + QLatin1Char('\n') + arranque;
    const std::lock_guard<std::mutex> g(trava);
    if (anotados.contains(chave)) return;
    const QString caminho = QDir(pasta).filePath(NomeArquivo);
    QLockFile travaArquivo(caminho + QStringLiteral(".trava"));
    travaArquivo.setStaleLockTime(30000);
    anotados.insert(chave);
    if (!travaArquivo.tryLock(15000)) {
        RegistraErrosLog(QStringLiteral("Identidade da estação"),
                         QStringLiteral("Não foi possível anotar o arranque do computador em ") + caminho +
                             QStringLiteral(": a pasta do programa está travada por outro processo"));
        return;
    }
    TEstacaoGravada gravada = LeArquivo(caminho);
    // A identidade só deste processo (o arquivo não pôde ser gravado) não
    // tem arranques a anotar.
    if (gravada.Id != id) return;
    if (!gravada.Arranques.contains(arranque)) {
        gravada.Arranques.append(arranque);
        while (gravada.Arranques.size() > ArranquesGuardados) gravada.Arranques.removeFirst();
        const QString falha = GravaInteiro(pasta, caminho, gravada);
        if (!falha.isEmpty())
            RegistraErrosLog(QStringLiteral("Identidade da estação"),
                             QStringLiteral("Não foi possível anotar o arranque do computador em ") + caminho +
                                 QStringLiteral(": ") + falha);
    }
}

std::mutex& TravaVida()
{
    static std::mutex trava;
    return trava;
}

TAcessoBanco AcessoEmUso()
{
    const TParametrosConexao p = ParametrosConexao();
    TAcessoBanco a;
    a.Banco = TextoConexao(p);
    a.Usuario = p.Usuario;
    a.Embarcado = p.Tipo == TTipoConexao::tcEmbarcado;
    // O motor embarcado não confere senha: ela só vai para um servidor.
    if (!a.Embarcado) a.Senha = p.Senha;
    return a;
}

QString BaseDaPosse(const QString& id)
{
    return id + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('@');
}

// A conexão de vida deste processo (aberta aqui quando falta) com a posse
// dele gravada nela; a posse, "<base>0" quando o banco não respondeu (uma
// posse que o servidor nunca lista).
QString AnunciaNaVida(const QString& id)
{
    AnotaArranqueNaPasta(id);
    const QString base = BaseDaPosse(id);
    QString erro;
    QString marca;
    try {
        marca = MarcaDoAnexoDeVida(AcessoEmUso(), [&](const QString& m) {
            return QList<QPair<QString, QString>>{{VarPosse, base + m}, {VarLugar, LugarDoProcesso()}};
        }, &erro);
    } catch (const std::exception& e) {
        erro = TextoErro(e);
    }
    if (marca.isEmpty()) {
        RegistraErrosLog(QStringLiteral("Conexão de vida da estação"), erro);
        return base + QLatin1Char('0');
    }
    return base + marca;
}

} // namespace

QString PosseDoProcesso()
{
    const std::lock_guard<std::mutex> g(TravaVida());
    return AnunciaNaVida(IdDaEstacao());
}

QString PosseVivaNoServidor(const QString& coluna)
{
    return QStringLiteral("(COALESCE(%1, '') NOT CONTAINING '@' OR EXISTS (SELECT 1 FROM MON$CONTEXT_VARIABLES "
                          "VIVA WHERE VIVA.MON$VARIABLE_NAME = '%2' AND VIVA.MON$VARIABLE_VALUE = %1))")
        .arg(coluna, VarPosse);
}

QSet<QString> PossesMortasNoServidor(TQuorQuery& q, const QStringList& posses)
{
    // Posse -> quando o servidor a listou viva pela última vez.
    static std::mutex trava;
    static QHash<QString, std::chrono::steady_clock::time_point> vistasVivas;
    const auto agora = std::chrono::steady_clock::now();
    const auto prazo = std::chrono::seconds(PrazoPosseVistaVivaSegundos);

    QStringList perguntar;
    {
        const std::lock_guard<std::mutex> g(trava);
        for (auto it = vistasVivas.begin(); it != vistasVivas.end();)
            it = agora - it.value() > prazo ? vistasVivas.erase(it) : std::next(it);
        for (const QString& bruta : posses) {
            const QString posse = bruta.trimmed();
            // A gravada sem a conexão conta como viva (PosseVivaNoServidor).
            if (!posse.contains(QLatin1Char('@')) || vistasVivas.contains(posse)) continue;
            if (!perguntar.contains(posse)) perguntar << posse;
        }
    }
    QSet<QString> mortas;
    if (perguntar.isEmpty()) return mortas;

    q.SetSQL(QStringLiteral("SELECT DISTINCT MON$VARIABLE_VALUE FROM MON$CONTEXT_VARIABLES WHERE MON$VARIABLE_NAME = :NOME"));
    q.ParamByName(QStringLiteral("NOME")).SetString(VarPosse);
    q.Open();
    QSet<QString> vivas;
    for (; !q.Eof(); q.Next()) vivas.insert(q.Fields(0).AsString().trimmed());
    q.Close();
    const std::lock_guard<std::mutex> g(trava);
    for (const QString& posse : vivas) vistasVivas.insert(posse, agora);
    for (const QString& posse : perguntar)
        if (!vivas.contains(posse)) mortas.insert(posse);
    return mortas;
}

QString RegistraEstacao(TQuorDB& db)
{
    QString aviso;
    for (int volta = 0; volta < 2; ++volta) {
        const QString id = IdDaEstacao();
        const TIdentidadeMaquina maquina = IdentidadeDaMaquina();
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        // A primeira vez que foi vista fica como está; o resto é de agora. A
        // linha fica presa até este processo se anunciar: dois clones que
        // partem juntos passam aqui um de cada vez, e o segundo vê o primeiro.
        q.SetSQL(QStringLiteral("UPDATE OR INSERT INTO ESTACOES (ID, NOME, MAQUINA, REDE, ULTIMA_VEZ) "
                                "VALUES (:ID, :NOME, :MAQUINA, :REDE, CURRENT_TIMESTAMP) MATCHING (ID)"));
        q.ParamByName(QStringLiteral("ID")).SetString(id);
        q.ParamByName(QStringLiteral("NOME")).SetString(NomeDaEstacao().left(120));
        q.ParamByName(QStringLiteral("MAQUINA")).SetString(maquina.Maquina.left(120));
        q.ParamByName(QStringLiteral("REDE")).SetString(maquina.Rede.join(QLatin1Char(',')).left(255));
        q.ExecSQLRelativo();
        if (volta == 0 && VivaEmOutroLugar(db, id)) {
            transacao.Desfaz();
            TrocaIdDaEstacao();
            const QString CR = QStringLiteral("\r\n");
            aviso = QStringLiteral("Esta instalação do Balvex é uma cópia (clone) da de outro caixa que está aberto "
                                   "agora: a mesma identidade de estação em uso em outro computador.") + CR + CR +
                    QStringLiteral("Esta estação (%1) passa a ter uma identidade só dela: as notas, os números "
                                   "anotados e os DANFCe a entregar do outro caixa ficam com ele, e nada dele é "
                                   "mexido daqui.").arg(NomeDaEstacao());
            continue;
        }
        {
            // Este processo se anuncia antes de soltar a linha.
            const std::lock_guard<std::mutex> g(TravaVida());
            AnunciaNaVida(id);
        }
        transacao.Confirma();
        break;
    }
    return aviso;
}

QString NomeDaEstacaoRegistrada(TQuorDB& db, const QString& id)
{
    if (id.trimmed().isEmpty()) return QString();
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT NOME FROM ESTACOES WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetString(id.trimmed().left(40));
    q.Open();
    const QString nome = q.Eof() ? QString() : q.Fields(0).AsString().trimmed();
    q.Close();
    return nome;
}

QByteArray MarcaDestaMaquina()
{
    return TextoDaMaquina(IdentidadeDaMaquina());
}

bool MarcaDeOutraMaquina(const QByteArray& texto)
{
    const TEstacaoGravada g = LeTexto(texto);
    if (g.Maquina.Maquina.isEmpty() && g.Maquina.Rede.isEmpty()) return false;
    return !MesmaMaquina(g.Maquina, IdentidadeDaMaquina());
}

bool MarcaDestaMaquinaNoTexto(const QByteArray& texto)
{
    const TEstacaoGravada g = LeTexto(texto);
    if (g.Maquina.Maquina.isEmpty() && g.Maquina.Rede.isEmpty()) return false;
    return MesmaMaquina(g.Maquina, IdentidadeDaMaquina());
}
