/*
 * Handles user accounts: login, password hashing and checking, saving with an audit trail, and the
 * lists that screens show. Callers set the operation and the user object through the chained
 * setters, then call login, salvar, ExisteValor or get, which read that state; find and the
 * last-access methods work without it. The operation code picks what salvar does: 1 inserts, 2
 * updates, 3 deactivates and 4 reactivates, so a user is not deleted from the table here.
 * Passwords in the older encoded form are still accepted, and login converts them to a hash as
 * users come in.
 */
#include "masterdata/model.usuario.h"

#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "data/model.auditoria.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QCryptographicHash>
#include <QStandardItemModel>

#include <atomic>


namespace {

const QString ClasseUsuarioModel = QStringLiteral("TUsuarioModel");
const QString Travessao = QStringLiteral("\u2014");
// Shared by the two ways salvar notices a concurrent edit: a VERSAO that no longer matches and a
// lock conflict raised by the database.
const QString MsgAlterado = QStringLiteral("Outro usuário alterou este registro enquanto você editava.") +
                            QuebraMensagem + QStringLiteral("Recarregue o cadastro e salve novamente.");

constexpr int IteracoesPadrao = 100000;
// Atomic because it is a global that may be changed while another thread is computing a hash.
std::atomic<int> IteracoesSenha{IteracoesPadrao};

// Fixes the audited table to USUARIOS. It isn't given the caller's connection, so the audit record
// is not part of the caller's transaction; salvar therefore calls it after the commit.
void Audita(const QString& campo, const QString& antigo, const QString& novo, const QString& identificacao)
{
    NovoAuditoriaModel()->registra(QStringLiteral("USUARIOS"), campo, antigo, novo, identificacao);
}

// Compara os resumos (de tamanho fixo) dos dois textos em tempo constante.
bool IguaisSemVazamento(const QString& a, const QString& b)
{
    const QByteArray x = QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray y = QCryptographicHash::hash(b.toUtf8(), QCryptographicHash::Sha256);
    unsigned char dif = 0;
    // Differences pile up in dif with no early exit, so the loop takes 32 rounds wherever the
    // texts differ. Bytes 0x41 and 0x43, for example, leave 0x02 set to the end. Both digests are
    // SHA-256, so y has as many bytes as x.
    for (int i = 0; i < x.size(); ++i) dif |= static_cast<unsigned char>(x[i] ^ y[i]);
    return dif == 0;
}

} // namespace

// --- senhas ---------------------------------------------------------------------

void DefineIteracoesSenhaUsuario(int iteracoes)
{
    // Zero or a negative count restores the default of 100000. The value is used for hashes made
    // from here on; those already stored are not touched.
    IteracoesSenha = iteracoes > 0 ? iteracoes : IteracoesPadrao;
}

QString ResumoSenhaUsuario(const QString& senha)
{
    return GeraHashSenha(senha, IteracoesSenha);
}

// Chooses the comparison by the form of the stored value, so both forms can live in the table
// together. An empty password on either side fails before any comparison, which keeps a row
// without a password from matching an empty entry.
bool ConfereSenhaUsuario(const QString& senha, const QString& guardada)
{
    if (senha.isEmpty() || guardada.isEmpty()) return false;
    if (EhHashSenha(guardada)) return ConfereHashSenha(senha, guardada);
    // Linha antiga: a senha codificada, comparada como a coluna compara
    // (sem diferença de caixa).
    return IguaisSemVazamento(Tools->Codifica(senha).trimmed().toUpper(), guardada.trimmed().toUpper());
}

// --- modelo ---------------------------------------------------------------------

IUsuarioModel& TUsuarioModel::DefinirOperacao(int operacao)
{
    FOperacao = operacao;
    return *this;
}

IUsuarioModel& TUsuarioModel::DefinirUsuario(std::shared_ptr<IUsuario> usuario)
{
    FUsuario = std::move(usuario);
    return *this;
}

// Looks up the user named in Config, not the one in FUsuario. Without a matching row the result is
// a null QDateTime, which callers must expect.
QDateTime TUsuarioModel::GetUltimoAcesso()
{
    TQuorDB db;
    try {
        TTransacao transacao(db);
        db.Query.SetSQL(QStringLiteral("SELECT ULTIMO_ACESSO FROM USUARIOS WHERE NOME = :NOME"));
        db.Query.ParamByName(QStringLiteral("NOME")).SetString(Config->GetUsuarioNome());
        db.Query.Open();
        const QDateTime r =
            db.Query.IsEmpty() ? QDateTime() : db.Query.FieldByName(QStringLiteral("ULTIMO_ACESSO")).AsDateTime();
        transacao.Confirma();
        return r;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseUsuarioModel, QStringLiteral("GetUltimoAcesso"), __LINE__, QStringLiteral("Erro ao acessar último acesso do usuário!"),
              TextoErro(e));
    }
}

// Also goes by the name in Config; when no row has that name the UPDATE changes nothing and raises
// no error.
void TUsuarioModel::SetUltimoAcesso(const QDateTime& momento)
{
    TQuorDB db;
    try {
        TTransacao transacao(db);
        db.Query.SetSQL(QStringLiteral("UPDATE USUARIOS SET ULTIMO_ACESSO = :ULTIMO_ACESSO WHERE NOME = :NOME"));
        db.Query.ParamByName(QStringLiteral("NOME")).SetString(Config->GetUsuarioNome());
        db.Query.ParamByName(QStringLiteral("ULTIMO_ACESSO")).SetDateTime(momento);
        db.Query.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseUsuarioModel, QStringLiteral("SetUltimoAcesso"), __LINE__, QStringLiteral("Erro ao salvar último acesso do usuário!"),
              TextoErro(e));
    }
}

// Returns true after the typed password matches that of an active user, and fills in the ID of
// FUsuario at that point. An unknown name, an inactive user and a wrong password all give the same
// plain false. After a true result FTrocarSenha tells whether a new password has to be set.
bool TUsuarioModel::login()
{
    // Cleared first so that the result of an earlier attempt on the same object can't carry over.
    FTrocarSenha = false;
    if (!FUsuario) return false;
    const QString digitada = FUsuario->GetSENHA();
    if (digitada.isEmpty() || FUsuario->GetNOME().isEmpty()) return false;

    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // Só usuários ativos: quem foi desativado em outro terminal não entra
        // nem por uma lista carregada antes.
        q.SetSQL(QStringLiteral("SELECT ID, SENHA FROM USUARIOS WHERE NOME = :NOME AND ATIVO = TRUE"));
        q.ParamByName(QStringLiteral("NOME")).SetString(FUsuario->GetNOME());
        q.Open();
        if (q.IsEmpty()) {
            transacao.Confirma();
            return false;
        }
        // Both values are copied out before Close, since the same query object may run the UPDATE
        // below.
        const int id = q.FieldByName(QStringLiteral("ID")).AsInteger();
        const QString guardada = q.FieldByName(QStringLiteral("SENHA")).AsString();
        q.Close();
        if (!ConfereSenhaUsuario(digitada, guardada)) {
            transacao.Confirma();
            return false;
        }
        // Reached with a password already confirmed, the one moment the typed text is at hand to
        // be hashed.
        if (!EhHashSenha(guardada)) {
            if (id == 1 && guardada.trimmed().compare(SenhaPadraoGerenteCodificada, Qt::CaseInsensitive) == 0) {
                // A senha padrão de toda instalação: o GERENTE define a sua
                // agora (a tela de login pede) e ela vira resumo ao salvar.
                FTrocarSenha = true;
            } else {
                // Senha na forma antiga: passa a resumo neste login (só se
                // ninguém a trocou enquanto isso).
                q.SetSQL(QStringLiteral("UPDATE USUARIOS SET SENHA = :NOVA WHERE ID = :ID AND SENHA = :ANTIGA"));
                // Hashes what was typed, not the stored encoded text, because later logins will
                // check the typed password against this hash.
                q.ParamByName(QStringLiteral("NOVA")).SetString(ResumoSenhaUsuario(digitada));
                q.ParamByName(QStringLiteral("ID")).SetInteger(id);
                q.ParamByName(QStringLiteral("ANTIGA")).SetString(guardada);
                q.ExecSQL();
            }
        }
        transacao.Confirma();
        // Set after the commit, so a failure in the conversion leaves the ID of FUsuario as it
        // was.
        FUsuario->SetID(id);
        return true;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseUsuarioModel, QStringLiteral("login"), __LINE__, QStringLiteral("Erro ao buscar dados do usuário selecionado!"),
              TextoErro(e));
    }
}

// For callers that don't need the ID of the saved row.
bool TUsuarioModel::salvar()
{
    int id = 0;
    return salvar(id);
}

// Validates first, hashes the password next, and then does the database work in one transaction,
// with auditing after the commit. Refusals return false after a warning, except an unknown
// operation, which is silent; unexpected database errors go to LancaErroMetodo. No return follows
// that call, so this method counts on it not coming back.
bool TUsuarioModel::salvar(int& id)
{
    auto aviso = [](int linha, const QString& texto) {
        Tools->Aviso(Local(ClasseUsuarioModel, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!FUsuario) return aviso(__LINE__, QStringLiteral("O usuário não foi informado para salvar!"));
    // From here id holds the user's current ID even if the save is refused; an insert replaces it
    // with the generated one.
    id = FUsuario->GetID();
    const QString nome = FUsuario->GetNOME();
    const QString senha = FUsuario->GetSENHA();
    if ((FOperacao == 1 || FOperacao == 2) && nome.isEmpty())
        return aviso(__LINE__, QStringLiteral("Não foi informado o Nome para salvar o usuário!"));
    // Na alteração a senha vazia quer dizer "sem mudança".
    if (FOperacao == 1 && senha.isEmpty())
        return aviso(__LINE__, QStringLiteral("Não foi informado a SENHA para salvar o usuário!"));
    if ((FOperacao == 2 || FOperacao == 3 || FOperacao == 4) && id == 0)
        return aviso(__LINE__, QStringLiteral("Não foi informado o ID para salvar o usuário!"));
    // ID 1 is the main account, the same one login singles out for the default password, so it
    // must stay active.
    if (FOperacao == 3 && id == 1)
        return aviso(__LINE__, QStringLiteral("Não é permitido excluir o usuário principal!"));
    // Leaves 1 to 4 for the switch below, whose default branch can then stand for operation 2.
    if (FOperacao < 1 || FOperacao > 4) return false;

    // O resumo da senha nova é calculado antes de abrir a transação (é lento
    // de propósito). Um registro de resumo vindo do banco passa como está.
    QString resumo;
    if ((FOperacao == 1 || FOperacao == 2) && !senha.isEmpty())
        resumo = EhHashSenha(senha) ? senha : ResumoSenhaUsuario(senha);

    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        QString nomeAntigo, senhaAntiga;
        // An insert has no earlier row. For the others, the old name and password are read now
        // because the audit texts and the password comparison need the values from before the
        // change.
        if (FOperacao != 1) {
            q.SetSQL(QStringLiteral("SELECT NOME, SENHA FROM USUARIOS WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            if (!q.IsEmpty()) {
                nomeAntigo = q.FieldByName(QStringLiteral("NOME")).AsString();
                senhaAntiga = q.FieldByName(QStringLiteral("SENHA")).AsString();
            }
            q.Close();
        }

        switch (FOperacao) {
        case 3:
        case 4: {
            const bool desativa = FOperacao == 3;
            q.SetSQL(desativa ? QStringLiteral("UPDATE USUARIOS SET ATIVO = FALSE WHERE ID = :ID")
                              : QStringLiteral("UPDATE USUARIOS SET ATIVO = TRUE WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            // Committed before auditing, so a change that failed to commit leaves no audit record.
            transacao.Confirma();
            if (desativa) {
                Audita(QStringLiteral("ATIVO"), QStringLiteral("SIM"), QStringLiteral("NÃO"),
                       QStringLiteral("EXCLUSÃO do usuário %1 - %2").arg(id).arg(nomeAntigo));
            } else {
                Audita(QStringLiteral("ATIVO"), QStringLiteral("NÃO"), QStringLiteral("SIM"),
                       QStringLiteral("RESTAURAÇÃO do usuário %1 - %2").arg(id).arg(nomeAntigo));
            }
            return true;
        }
        case 1: {
            // RETURNING makes the INSERT yield a row with the generated ID, which is why it runs
            // with Open instead of ExecSQL. FUsuario keeps its old ID; the caller learns the new
            // one through id.
            q.SetSQL(QStringLiteral(
                "INSERT INTO USUARIOS(NOME, SENHA, ATIVO) VALUES(:NOME, :SENHA, TRUE) RETURNING(ID)"));
            q.ParamByName(QStringLiteral("NOME")).SetString(nome);
            q.ParamByName(QStringLiteral("SENHA")).SetString(resumo);
            q.Open();
            id = q.FieldByName(QStringLiteral("ID")).AsInteger();
            transacao.Confirma();
            Audita(QStringLiteral("CRIAÇÃO"), Travessao, nome, QStringLiteral("Usuário CRIADO: %1 - %2").arg(id).arg(nome));
            return true;
        }
        // Operation 2. A form loaded by find sends back the stored password as it was; being equal
        // to senhaAntiga, it is written unchanged and produces no password audit.
        default: {
            // Senha vazia ou igual à guardada: fica a guardada.
            const QString senhaNova = (senha.isEmpty() || senha == senhaAntiga) ? senhaAntiga : resumo;
            // The version check catches concurrent edits. If two terminals load VERSAO 3 and one
            // saves, the row moves to 4, and the other's WHERE VERSAO = 3 matches nothing. The
            // increment must stay in the same statement as the check.
            q.SetSQL(QStringLiteral("UPDATE USUARIOS SET NOME = :NOME, SENHA = :SENHA, VERSAO = VERSAO + 1 "
                                    "WHERE ID = :ID AND VERSAO = :VERSAO RETURNING ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ParamByName(QStringLiteral("VERSAO")).SetInteger(FUsuario->GetVERSAO());
            q.ParamByName(QStringLiteral("NOME")).SetString(nome);
            q.ParamByName(QStringLiteral("SENHA")).SetString(senhaNova);
            q.Open();
            // An update that matched nothing may show up as no row or as a row with a null ID, so
            // both are tested.
            if (q.IsEmpty() || q.FieldByName(QStringLiteral("ID")).IsNull()) {
                // Outro terminal salvou antes (VERSAO mudou) ou a linha sumiu.
                transacao.Desfaz();
                return aviso(__LINE__, MsgAlterado);
            }
            transacao.Confirma();
            if (nomeAntigo != nome)
                Audita(QStringLiteral("NOME"), nomeAntigo, nome, QStringLiteral("Nome alterado do usuário %1").arg(id));
            // Nenhum valor de senha vai para a auditoria.
            if (senhaAntiga != senhaNova)
                Audita(QStringLiteral("SENHA"), Travessao, Travessao,
                       QStringLiteral("SENHA alterada do usuário %1 - %2").arg(id).arg(nome));
            return true;
        }
        }
    } catch (const std::exception& e) {
        // Checked from the most specific to the general: lock conflict, duplicate name, then
        // anything else.
        const QString erro = TextoErro(e);
        if (TQuorDB::ConflitoDeBloqueio(e)) return aviso(__LINE__, MsgAlterado);
        // The duplicate is recognised by the constraint name inside the error text, so renaming
        // that constraint in the database would turn this message into the general error.
        if (erro.contains(QLatin1String("UNQ_USUARIO_NOME"), Qt::CaseInsensitive)) {
            Tools->Erro(Local(ClasseUsuarioModel, QStringLiteral("salvar"), __LINE__),
                        QStringLiteral("Já existe um usuário com esse nome cadastrado!"));
            return false;
        }
        LancaErroMetodo(ClasseUsuarioModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar usuário!"), erro);
    }
}

// Counts active and inactive users alike.
int TUsuarioModel::TotalRegistros()
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT COUNT(ID) T FROM USUARIOS"));
    db.Query.Open();
    const int total = db.Query.FieldByName(QStringLiteral("T")).AsInteger();
    db.Conexao.Commit();
    return total;
}

// Passes the ID and the operation along with the name; without a user there is nothing to look up
// and the answer is false.
bool TUsuarioModel::ExisteValor()
{
    if (!FUsuario) return false;
    TQuorDB db;
    return db.ExisteValor(QStringLiteral("USUARIOS"), QStringLiteral("NOME"), FUsuario->GetNOME(), FUsuario->GetID(),
                          FOperacao);
}

// Replaces the caller's pointer with a new object before querying, so it comes back non-null even
// for an unknown id, with ID 0, empty texts and ATIVO false. The VERSAO loaded here is what salvar
// later compares, so it has to travel with the object until it is saved.
void TUsuarioModel::find(int id, std::shared_ptr<IUsuario>& usuario)
{
    usuario = NovoUsuario();
    TQuorDB db;
    try {
        TTransacao transacao(db);
        db.Query.SetSQL(QStringLiteral("SELECT ID, NOME, SENHA, ATIVO, VERSAO FROM USUARIOS WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        const bool achou = !db.Query.IsEmpty();
        // Reads the current row, so it is called just when achou is true; the conditionals and the
        // && below guarantee that.
        auto campo = [&db](const char* nome) { return db.Query.FieldByName(QString::fromLatin1(nome)); };
        usuario->SetID(achou ? campo("ID").AsInteger() : 0);
        usuario->SetNOME(achou ? campo("NOME").AsString() : QString());
        usuario->SetSENHA(achou ? campo("SENHA").AsString() : QString());
        usuario->SetATIVO(achou && campo("ATIVO").AsBoolean());
        usuario->SetVERSAO(achou ? campo("VERSAO").AsInteger() : 0);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseUsuarioModel, QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar usuário!"), TextoErro(e));
    }
}

// Pairs of name and ID for active users. The query has no ORDER BY, so the order of the items is
// not defined.
TListaCombo TUsuarioModel::listaUsuarios()
{
    TListaCombo lista;
    lista.Limpa = false;
    TQuorDB db;
    try {
        TTransacao transacao(db);
        db.Query.SetSQL(QStringLiteral("SELECT ID, NOME FROM USUARIOS WHERE ATIVO = TRUE"));
        db.Query.Open();
        for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
            lista.Itens.append({db.Query.FieldByName(QStringLiteral("NOME")).AsString(),
                                db.Query.FieldByName(QStringLiteral("ID")).AsInteger()});
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseUsuarioModel, QStringLiteral("listaUsuarios"), __LINE__,
              QStringLiteral("Erro ao carregar combobox de listagem do usuário!"), TextoErro(e));
    }
    return lista;
}

// The user object serves as a filter here: its ATIVO chooses between active and inactive users.
// With no user set, the active ones are listed.
void TUsuarioModel::get(QStandardItemModel& dados)
{
    TQuorDB db;
    try {
        TTransacao transacao(db);
        db.Query.SetSQL(QStringLiteral("SELECT ID, NOME FROM USUARIOS WHERE ATIVO = :ATIVO ORDER BY NOME"));
        db.Query.ParamByName(QStringLiteral("ATIVO")).SetBoolean(FUsuario ? FUsuario->GetATIVO() : true);
        db.Query.Open();
        ListaCadastro::CopiaParaDados(db.Query, dados);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseUsuarioModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar usuários!"), TextoErro(e));
    }
}

std::shared_ptr<IUsuarioModel> NovoUsuarioModel()
{
    return NovaInstancia<IUsuarioModel, TUsuarioModel>();
}
