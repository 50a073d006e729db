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
#include <QSaveFile>
#include <QUuid>

#include <chrono>
#include <mutex>

namespace {

const QString NomeArquivo = QStringLiteral("Estacao.id");

struct TEstacaoGravada {
    QString Id;
    TIdentidadeMaquina Maquina;
    // A ficha da história desta pasta: a que a linha da estação no banco
    // tinha quando a última partida dela terminou a troca. FichaNova é a da
    // troca em curso: gravada aqui antes de ir ao banco, de modo que uma
    // partida cortada entre o banco e a pasta é terminada pela seguinte.
    QString Ficha;
    QString FichaNova;
    // A estação que pôs uma marca (linha "ESTACAO=" das marcas da pasta).
    QString Estacao;
};

// "ID=...", "MAQUINA=...", "REDE=a,b", "FICHA=...", "FICHA_NOVA=..." (uma por
// linha). A linha "ARRANQUES=" das versões anteriores não conta mais.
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
        else if (chave == QLatin1String("FICHA")) g.Ficha = valor;
        else if (chave == QLatin1String("FICHA_NOVA")) g.FichaNova = valor;
        else if (chave == QLatin1String("ESTACAO")) g.Estacao = valor;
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
    QByteArray texto = (QStringLiteral("ID=") + g.Id + QLatin1Char('\n')).toUtf8() + TextoDaMaquina(g.Maquina);
    if (!g.Ficha.isEmpty()) texto += (QStringLiteral("FICHA=") + g.Ficha + QLatin1Char('\n')).toUtf8();
    if (!g.FichaNova.isEmpty()) texto += (QStringLiteral("FICHA_NOVA=") + g.FichaNova + QLatin1Char('\n')).toUtf8();
    return texto;
}

// Grava o arquivo inteiro com outro nome, no disco, e só então o põe no
// lugar do antigo numa troca só: uma partida cortada em qualquer ponto deixa
// o arquivo velho ou o novo, nunca um pela metade nem nenhum. "" quando gravou.
QString GravaInteiro(const QString& pasta, const QString& caminho, const TEstacaoGravada& g)
{
    Q_UNUSED(pasta);
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly)) return arquivo.errorString();
    const QByteArray dados = Texto(g);
    if (arquivo.write(dados) != dados.size()) {
        arquivo.cancelWriting();
        return arquivo.errorString();
    }
    arquivo.setPermissions(PermissoesArquivoPrivado);
    // commit: os dados no disco e a troca de nome.
    if (!arquivo.commit()) return arquivo.errorString();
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

    // A identidade nova nasce sem ficha: a primeira partida dela a cria.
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

// Onde este processo roda: "<nome da máquina>|<pasta do programa>". Dois
// processos vivos da mesma identidade em pastas diferentes são duas
// instalações: a pasta copiada para outro lugar enquanto o caixa dela está
// aberto. O nome da máquina só vai para os textos.
QString LugarDoProcesso()
{
    const QByteArray pasta = QDir::cleanPath(QDir(PastaPrograma()).absolutePath()).toUtf8();
    return (NomeDaEstacao().left(120) + QLatin1Char('|') +
            QString::fromLatin1(QCryptographicHash::hash(pasta, QCryptographicHash::Sha1).toHex()));
}

// O lugar "dele" (de outra conexão viva) é outra pasta? Só quando os dois
// dizem a pasta: o lugar sem ela (de uma versão bem antiga) não decide nada.
bool OutraPasta(const QString& dele, const QString& meu)
{
    const QStringList d = dele.split(QLatin1Char('|'));
    const QStringList m = meu.split(QLatin1Char('|'));
    if (d.size() < 2 || m.size() < 2 || d.at(1).trimmed().isEmpty()) return false;
    return d.at(1).trimmed() != m.at(1).trimmed();
}

// Outra conexão viva no servidor, de um processo desta identidade que roda
// em outra pasta? É a cópia da pasta feita e aberta noutro lugar enquanto o
// caixa dela está aberto: a ficha sozinha não a separa ainda (o caixa aberto
// só troca a ficha na próxima partida dele). Assume que o usuário do banco
// desta estação vê as conexões das outras; onde não vê, nada é dito daqui, e
// a ficha decide na próxima partida de um dos dois. Uma cópia no mesmo
// caminho (o disco clonado) nunca é separada aqui: só pela ficha.
bool VivaEmOutroLugar(TQuorDB& db, const QString& id)
{
    const QString lugar = LugarDoProcesso();
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT COALESCE(L.MON$VARIABLE_VALUE, '') "
                            "FROM MON$CONTEXT_VARIABLES P "
                            "LEFT JOIN MON$CONTEXT_VARIABLES L ON L.MON$ATTACHMENT_ID = P.MON$ATTACHMENT_ID AND "
                            "L.MON$VARIABLE_NAME = :LUGAR_VAR "
                            "WHERE P.MON$VARIABLE_NAME = :POSSE_VAR AND P.MON$VARIABLE_VALUE STARTING WITH :PREFIXO "
                            "AND P.MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    q.ParamByName(QStringLiteral("LUGAR_VAR")).SetString(VarLugar);
    q.ParamByName(QStringLiteral("POSSE_VAR")).SetString(VarPosse);
    q.ParamByName(QStringLiteral("PREFIXO")).SetString(id + QLatin1Char('/'));
    q.Open();
    bool outro = false;
    for (; !q.Eof() && !outro; q.Next()) outro = OutraPasta(q.Fields(0).AsString().trimmed(), lugar);
    q.Close();
    return outro;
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

namespace {

// Copia: a ficha da pasta não é mais a da linha; AbertaEmOutraPasta: a
// mesma identidade viva agora em outra pasta.
enum class TVeredito { Original, Copia, AbertaEmOutraPasta };

QString NovaFicha()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A linha da estação no banco passa da ficha da pasta à nova, por
// comparação e troca (numa transação aberta por quem chama, que a confirma):
// a pasta cuja ficha a linha não tem mais é a cópia. A linha sem ficha (de
// uma versão anterior do programa) fica com a primeira pasta que parte com
// esta versão; a linha que falta nasce com a ficha nova (a chave primária
// deixa uma só nascer: a outra partida bate nela e tenta de novo).
TVeredito TrocaFichaNoBanco(TQuorQuery& q, const QString& id, const TIdentidadeMaquina& maquina,
                            const QString& velha, const QString& nova)
{
    q.SetSQL(QStringLiteral("UPDATE ESTACOES SET NOME = :NOME, MAQUINA = :MAQUINA, REDE = :REDE, "
                            "ULTIMA_VEZ = CURRENT_TIMESTAMP, FICHA = :NOVA WHERE ID = :ID AND "
                            "(FICHA IS NULL OR FICHA = :VELHA OR FICHA = :NOVA) RETURNING ID"));
    q.ParamByName(QStringLiteral("ID")).SetString(id);
    q.ParamByName(QStringLiteral("NOME")).SetString(NomeDaEstacao().left(120));
    q.ParamByName(QStringLiteral("MAQUINA")).SetString(maquina.Maquina.left(120));
    q.ParamByName(QStringLiteral("REDE")).SetString(maquina.Rede.join(QLatin1Char(',')).left(255));
    q.ParamByName(QStringLiteral("VELHA")).SetString(velha);
    q.ParamByName(QStringLiteral("NOVA")).SetString(nova);
    // Sem linha trocada, o RETURNING devolve uma linha de nulos.
    q.Open();
    const bool trocou = !q.Eof() && !q.Fields(0).IsNull();
    q.Close();
    if (trocou) return TVeredito::Original;
    q.SetSQL(QStringLiteral("SELECT 1 FROM ESTACOES WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetString(id);
    q.Open();
    const bool existe = !q.Eof();
    q.Close();
    if (existe) return TVeredito::Copia;
    q.SetSQL(QStringLiteral("INSERT INTO ESTACOES (ID, NOME, MAQUINA, REDE, ULTIMA_VEZ, FICHA) "
                            "VALUES (:ID, :NOME, :MAQUINA, :REDE, CURRENT_TIMESTAMP, :NOVA)"));
    q.ParamByName(QStringLiteral("ID")).SetString(id);
    q.ParamByName(QStringLiteral("NOME")).SetString(NomeDaEstacao().left(120));
    q.ParamByName(QStringLiteral("MAQUINA")).SetString(maquina.Maquina.left(120));
    q.ParamByName(QStringLiteral("REDE")).SetString(maquina.Rede.join(QLatin1Char(',')).left(255));
    q.ParamByName(QStringLiteral("NOVA")).SetString(nova);
    q.ExecSQL();
    return TVeredito::Original;
}

// Só atualiza o que a estação é (sem ficha): a partida que não pôde ler nem
// gravar a pasta não dá veredito nenhum.
void AtualizaSemFicha(TQuorQuery& q, const QString& id, const TIdentidadeMaquina& maquina)
{
    q.SetSQL(QStringLiteral("UPDATE OR INSERT INTO ESTACOES (ID, NOME, MAQUINA, REDE, ULTIMA_VEZ) "
                            "VALUES (:ID, :NOME, :MAQUINA, :REDE, CURRENT_TIMESTAMP) MATCHING (ID)"));
    q.ParamByName(QStringLiteral("ID")).SetString(id);
    q.ParamByName(QStringLiteral("NOME")).SetString(NomeDaEstacao().left(120));
    q.ParamByName(QStringLiteral("MAQUINA")).SetString(maquina.Maquina.left(120));
    q.ParamByName(QStringLiteral("REDE")).SetString(maquina.Rede.join(QLatin1Char(',')).left(255));
    q.ExecSQLRelativo();
}

void RegistraFalhaDaFicha(const QString& texto)
{
    RegistraErrosLog(QStringLiteral("Identidade da estação"), texto);
}

// Uma partida da identidade `id` nesta pasta: a troca da ficha, com a trava
// da pasta do começo ao fim (dois processos da mesma pasta partindo juntos
// passam um de cada vez, e o segundo parte da ficha que o primeiro gravou).
// Sem a trava ou sem gravar a ficha nova na pasta, a partida segue sem
// veredito (o "não sei" nunca faz desta pasta uma cópia).
TVeredito PartidaDaIdentidade(TQuorDB& db, const QString& id, bool conferirOutroLugar)
{
    const QString pasta = PastaPrograma();
    const QString caminho = QDir(pasta).filePath(NomeArquivo);
    const TIdentidadeMaquina maquina = IdentidadeDaMaquina();
    QLockFile trava(caminho + QStringLiteral(".trava"));
    trava.setStaleLockTime(30000);
    TEstacaoGravada gravada;
    bool comFicha = trava.tryLock(15000);
    if (!comFicha) {
        RegistraFalhaDaFicha(QStringLiteral("A ficha da estação não foi trocada: a pasta do programa está travada "
                                            "por outro processo."));
    } else {
        gravada = LeArquivo(caminho);
        // O arquivo com outra identidade (não pôde ser gravado, ou outro
        // processo desta pasta a trocou agora): esta partida não decide.
        comFicha = gravada.Id == id;
        if (comFicha && gravada.FichaNova.isEmpty()) {
            // A próxima ficha vai para a pasta antes do banco.
            gravada.FichaNova = NovaFicha();
            if (const QString falha = GravaInteiro(pasta, caminho, gravada); !falha.isEmpty()) {
                RegistraFalhaDaFicha(QStringLiteral("A ficha nova da estação não foi gravada em ") + caminho +
                                     QStringLiteral(": ") + falha);
                comFicha = false;
            }
        }
    }

    TVeredito veredito = TVeredito::Original;
    TEsperaConflito espera;
    for (int tentativa = 0;; ++tentativa) {
        try {
            TTransacao transacao(db);
            TQuorQuery& q = db.Query;
            if (conferirOutroLugar && VivaEmOutroLugar(db, id)) {
                veredito = TVeredito::AbertaEmOutraPasta;
            } else if (comFicha) {
                veredito = TrocaFichaNoBanco(q, id, maquina, gravada.Ficha, gravada.FichaNova);
            } else {
                AtualizaSemFicha(q, id, maquina);
            }
            if (veredito != TVeredito::Original) {
                transacao.Desfaz();
                return veredito;
            }
            {
                // Este processo se anuncia antes de soltar a linha.
                const std::lock_guard<std::mutex> g(TravaVida());
                AnunciaNaVida(id);
            }
            transacao.Confirma();
            break;
        } catch (const std::exception& e) {
            // A linha presa por outra partida (a cópia que parte junto), ou a
            // linha que ela criou agora (a chave primária, uma vez): tudo de
            // novo, do começo.
            DesfazTransacao(db);
            if (!espera.TentaDeNovo(e) && tentativa > 0) throw;
            espera.Pausa();
        }
    }
    if (comFicha) {
        // A troca vale no banco: a pasta passa a ter só a ficha nova. Cortada
        // antes daqui, a próxima partida acha a ficha nova no banco e termina.
        TEstacaoGravada trocada = gravada;
        trocada.Ficha = gravada.FichaNova;
        trocada.FichaNova.clear();
        if (const QString falha = GravaInteiro(pasta, caminho, trocada); !falha.isEmpty())
            RegistraFalhaDaFicha(QStringLiteral("A ficha da estação não foi gravada em ") + caminho +
                                 QStringLiteral(" (a próxima partida termina a troca): ") + falha);
    }
    return veredito;
}

} // namespace

QString RegistraEstacao(TQuorDB& db, QString* idAnterior)
{
    // Qual das cópias de uma instalação é a original decide a história dela,
    // não a ordem das partidas, o computador, o nome nem o relógio: a cada
    // partida a instalação troca a ficha da linha dela no banco pela próxima,
    // e só a pasta que tem a ficha que a linha tem consegue trocá-la. A cópia
    // do disco feita antes da última partida do caixa original leva uma
    // ficha velha e é dita cópia, parta ela antes ou depois dele.
    // O que isto assume, e onde não vale:
    // - a cópia feita com o caixa aberto, depois da última partida dele, tem
    //   a mesma ficha: a primeira das duas que partir fica com a identidade.
    //   Aberta em outra pasta com ele ainda aberto, a conexão viva dele a diz
    //   cópia (VivaEmOutroLugar); no mesmo caminho (o disco clonado), nada a
    //   separa antes de uma das duas partir;
    // - um caixa que fica ligado não troca a ficha até partir de novo: a
    //   cópia feita e aberta nesse meio tempo pode ficar com a identidade, e
    //   o caixa ligado só sabe que é a cópia na próxima partida;
    // - duas cópias partindo no mesmo instante: a linha presa deixa uma
    //   trocar; a outra tenta de novo e é a cópia;
    // - a pasta restaurada de um backup antigo tem uma ficha velha: é dita
    //   cópia e ganha outra identidade (as marcas dela ficam com a antiga);
    // - a linha sem ficha (de antes desta versão) fica com a primeira pasta
    //   que parte com esta versão.
    QString aviso;
    for (int volta = 0; volta < 2; ++volta) {
        const QString id = IdDaEstacao();
        const TVeredito veredito = PartidaDaIdentidade(db, id, volta == 0);
        if (veredito == TVeredito::Original) break;
        if (idAnterior) *idAnterior = id;
        TrocaIdDaEstacao();
        const QString CR = QStringLiteral("\r\n");
        aviso = (veredito == TVeredito::AbertaEmOutraPasta
                     ? QStringLiteral("Esta instalação do Balvex é uma cópia (clone) da de outro caixa que está aberto "
                                      "agora: a mesma identidade de estação em uso em outra pasta.")
                     : QStringLiteral("Esta instalação do Balvex é uma cópia (clone) da de outro caixa: a identidade "
                                      "de estação desta pasta já seguiu na outra instalação, que partiu depois de a "
                                      "cópia ser feita.")) +
                CR + CR +
                QStringLiteral("Esta estação (%1) passa a ter uma identidade só dela: as notas, os números "
                               "anotados e os DANFCe a entregar do outro caixa ficam com ele, e nada dele é "
                               "mexido daqui.")
                    .arg(NomeDaEstacao());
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

QByteArray MarcaDestaEstacao()
{
    return (QStringLiteral("ESTACAO=") + IdDaEstacao() + QLatin1Char('\n')).toUtf8() + MarcaDestaMaquina();
}

QString EstacaoDaMarca(const QByteArray& texto)
{
    return LeTexto(texto).Estacao;
}

bool MarcaDeOutraEstacao(const QByteArray& texto)
{
    const QString estacao = EstacaoDaMarca(texto);
    if (!estacao.isEmpty()) return estacao != IdDaEstacao();
    return MarcaDeOutraMaquina(texto);
}
