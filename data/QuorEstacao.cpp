#include "QuorEstacao.h"

#include "data/QuorDB.h"
#include "platform/ArquivoPrivado.h"
#include "platform/IdentidadeMaquina.h"
#include "platform/PastaPrograma.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QUuid>

#include <mutex>

namespace {

const QString NomeArquivo = QStringLiteral("Estacao.id");

struct TEstacaoGravada {
    QString Id;
    TIdentidadeMaquina Maquina;
};

// "ID=...", "MAQUINA=..." e "REDE=a,b" (uma por linha).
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
    return (QStringLiteral("ID=") + g.Id + QLatin1Char('\n')).toUtf8() + TextoDaMaquina(g.Maquina);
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
QString IdDaPasta(const QString& pasta, const TIdentidadeMaquina& atual)
{
    const QString caminho = QDir(pasta).filePath(NomeArquivo);
    QLockFile trava(caminho + QStringLiteral(".trava"));
    trava.setStaleLockTime(30000);
    const bool travado = trava.tryLock(15000);
    const TEstacaoGravada gravada = LeArquivo(caminho);
    if (!gravada.Id.isEmpty() && MesmaMaquina(gravada.Maquina, atual)) {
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

} // namespace

QString IdDaEstacao()
{
    static std::mutex trava;
    static QHash<QString, QString> feitos;
    const TIdentidadeMaquina atual = IdentidadeDaMaquina();
    const QString pasta = PastaPrograma();
    const QString chave = pasta + QLatin1Char('\n') + atual.Maquina + QLatin1Char('\n') + atual.Rede.join(QLatin1Char(','));
    const std::lock_guard<std::mutex> g(trava);
    auto it = feitos.constFind(chave);
    if (it != feitos.constEnd()) return *it;
    const QString id = IdDaPasta(pasta, atual);
    feitos.insert(chave, id);
    return id;
}

QString NomeDaEstacao()
{
    return QSysInfo::machineHostName();
}

void RegistraEstacao(TQuorDB& db)
{
    const QString id = IdDaEstacao();
    const TIdentidadeMaquina maquina = IdentidadeDaMaquina();
    TTransacao transacao(db);
    TQuorQuery& q = db.Query;
    // A primeira vez que foi vista fica como está; o resto é de agora.
    q.SetSQL(QStringLiteral("UPDATE OR INSERT INTO ESTACOES (ID, NOME, MAQUINA, REDE, ULTIMA_VEZ) "
                            "VALUES (:ID, :NOME, :MAQUINA, :REDE, CURRENT_TIMESTAMP) MATCHING (ID)"));
    q.ParamByName(QStringLiteral("ID")).SetString(id);
    q.ParamByName(QStringLiteral("NOME")).SetString(NomeDaEstacao().left(120));
    q.ParamByName(QStringLiteral("MAQUINA")).SetString(maquina.Maquina.left(120));
    q.ParamByName(QStringLiteral("REDE")).SetString(maquina.Rede.join(QLatin1Char(',')).left(255));
    q.ExecSQL();
    transacao.Confirma();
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
