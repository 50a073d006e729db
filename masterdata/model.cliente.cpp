/*
 * Lists, loads, saves and copies customers in the CLIENTES table. Callers first set the search,
 * the operation or the customer through the Definir methods, which return the model so calls can
 * be chained, and then run a method that uses that state. Consulta builds the one SELECT behind
 * both get and find, so a filter left on the model affects both. salvar chooses the statement from
 * FOperacao and uses VERSAO to detect that someone else changed the row. ClonaFornecedor builds a
 * customer from a supplier and saves it by the same route.
 */
#include "masterdata/model.cliente.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "masterdata/model.fornecedor.h"

#include <QStandardItemModel>

using namespace ListaCadastro;

namespace {

const QString ClasseClienteModel = QStringLiteral("TClienteModel");
// Used both when the version no longer matches and when the row is locked by someone else, as the
// user's remedy is the same.
const QString MsgAlterado = QStringLiteral("Outro usuário alterou este registro enquanto você editava.") +
                            QuebraMensagem + QStringLiteral("Recarregue o cadastro e salve novamente.");

// Texto vazio vai como NULL (clientes sem documento não colidem na chave única).
void TextoOuNulo(TQuorQuery& q, const QString& nome, const QString& valor)
{
    if (valor.isEmpty())
        q.ParamByName(nome).Clear();
    else
        q.ParamByName(nome).SetString(valor);
}

} // namespace

IClienteModel& TClienteModel::DefinirBusca(const QString& texto)
{
    FBusca = Tools->LimpaTexto(texto, false, 20);
    return *this;
}

// Codes used by salvar: 1 inserts, 2 updates, 3 deactivates and 4 reactivates.
IClienteModel& TClienteModel::DefinirOperacao(int operacao)
{
    FOperacao = operacao;
    return *this;
}

// The object is shared with the caller, not copied: later changes on either side are seen by both,
// including the ID that find writes into it.
IClienteModel& TClienteModel::DefinirCliente(std::shared_ptr<ICliente> cliente)
{
    FCliente = std::move(cliente);
    return *this;
}

// Limits the list to birthdays in the current month, whatever the day or year.
IClienteModel& TClienteModel::DefinirAniversariantes(bool aniversariantes)
{
    FAniversariantes = aniversariantes;
    return *this;
}

IClienteModel& TClienteModel::DefinirOrdem(const QStringList& colunas)
{
    FOrdem = colunas;
    return *this;
}

// Builds the SQL from the model's state and leaves the query open for the caller to read. FCliente
// serves as a filter here: its ATIVO chooses active or inactive customers, and an ID of 1 or more
// narrows the result to that one. With no customer set, the active ones are listed.
void TClienteModel::Consulta(TQuorQuery& q, const QStringList& colunas)
{
    const bool ativo = FCliente ? FCliente->GetATIVO() : true;
    const int id = FCliente ? FCliente->GetID() : 0;
    const QString d = Tools->SoNumeros(FBusca, true);
    // Digits in the search also look in documents and phones. The limit of 14 is the length of a
    // CNPJ; the search text can hold up to 20 characters, so longer runs are possible and are left
    // out.
    const bool buscaDoc = !d.isEmpty() && d.size() <= 14;

    QString condicao = QStringLiteral("RAZAO CONTAINING :BUSCA OR FANTASIA CONTAINING :BUSCA");
    if (buscaDoc) {
        condicao += QStringLiteral(" OR CNPJ CONTAINING :DOC");
        condicao += QStringLiteral(" OR TEL1 CONTAINING :DOC OR TEL2 CONTAINING :DOC");
        // A CPF has 11 digits, so a 12-digit search skips that column but still tries CNPJ and
        // phones.
        if (d.size() <= 11) condicao += QStringLiteral(" OR CPF CONTAINING :DOC");
    }
    QStringList ordem = FOrdem;
    QString sql = Selecao(colunas) + QLatin1Char('\n');
    // The brackets matter: AND binds tighter than OR, so without them a match on FANTASIA would
    // bring in customers whatever their ATIVO.
    sql += QStringLiteral("FROM CLIENTES WHERE ATIVO = :ATIVO AND (") + condicao + QStringLiteral(")\n");
    if (FAniversariantes) {
        sql += QStringLiteral("AND EXTRACT(MONTH FROM NASCIMENTO) = :MES\n");
        // Replaces the order set by DefinirOrdem, but only in this local copy, so FOrdem is intact
        // for the next query.
        ordem = QStringList{QStringLiteral("NASCIMENTO"), QStringLiteral("RAZAO"), QStringLiteral("FANTASIA")};
    }
    if (id >= 1) sql += QStringLiteral("AND ID = :ID\n");
    sql += Ordem(ordem);

    q.Close();
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(ativo);
    q.ParamByName(QStringLiteral("BUSCA")).SetString(FBusca);
    // Each optional parameter is set under the same condition that added its clause above; the two
    // tests have to change together, or the query would name a parameter with no value or the
    // reverse.
    if (buscaDoc) q.ParamByName(QStringLiteral("DOC")).SetString(d);
    if (FAniversariantes) q.ParamByName(QStringLiteral("MES")).SetInteger(QDate::currentDate().month());
    if (id >= 1) q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
}

void TClienteModel::get(QStandardItemModel& dados, const QStringList& colunas)
{
    TQuorDB db;
    try {
        TTransacao transacao(db);
        Consulta(db.Query, colunas);
        // The rows are copied before the transaction is confirmed, so the list no longer depends
        // on the open query.
        CopiaParaDados(db.Query, dados);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseClienteModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar clientes!"), TextoErro(e));
    }
}

std::shared_ptr<ICliente> TClienteModel::find(int id)
{
    // ID 0 means a new customer, answered without opening the database.
    if (id == 0) return NovoCliente();
    TQuorDB db(SoLeitura);
    auto cliente = find(id, db);
    // The commit comes after the fields were copied into the object. An ID other than 0 is taken
    // as the sign that a row was read.
    if (cliente->GetID() != 0) db.Conexao.Commit();
    return cliente;
}

// Runs on the caller's connection. The search text, the birthday filter and the ATIVO of FCliente
// still apply along with the ID, so a customer outside them is not found; use a model without
// leftover filters.
std::shared_ptr<ICliente> TClienteModel::find(int id, TQuorDB& db)
{
    auto cliente = NovoCliente();
    if (id == 0) return cliente;
    if (!FCliente) FCliente = NovoCliente();
    // Consulta takes the ID from FCliente, so it is written there first. If the caller supplied
    // that object, its ID changes too.
    FCliente->SetID(id);

    try {
        // The transaction is borrowed from whoever passed db; the overload above does its own
        // commit after this one returns.
        TTransacao transacao = TTransacao::Emprestada(db);
        Consulta(db.Query, {QStringLiteral("*")});
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseClienteModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar clientes!"), TextoErro(e));
    }
    TQuorQuery& q = db.Query;
    // No row is not an error: the caller receives the blank customer.
    if (!q.Active() || q.IsEmpty()) return cliente;
    q.First();
    auto campo = [&q](const char* nome) { return q.FieldByName(QString::fromLatin1(nome)); };
    cliente->SetID(campo("ID").AsInteger());
    cliente->SetINDIEDEST(int16_t(campo("INDIEDEST").AsInteger()));
    cliente->SetCNPJ(campo("CNPJ").AsString());
    cliente->SetCPF(campo("CPF").AsString());
    cliente->SetIE(campo("IE").AsString());
    cliente->SetRAZAO(campo("RAZAO").AsString());
    cliente->SetFANTASIA(campo("FANTASIA").AsString());
    cliente->SetLOGRADOURO(campo("LOGRADOURO").AsString());
    cliente->SetNUMERO(campo("NUMERO").AsString());
    cliente->SetBAIRRO(campo("BAIRRO").AsString());
    cliente->SetCOMPLEMENTO(campo("COMPLEMENTO").AsString());
    cliente->SetCOD_MUNIC(campo("COD_MUNIC").AsInteger());
    cliente->SetMUNICIPIO(campo("MUNICIPIO").AsString());
    cliente->SetUF(campo("UF").AsString());
    cliente->SetCEP(campo("CEP").AsInteger());
    cliente->SetTEL1(campo("TEL1").AsString());
    cliente->SetTEL2(campo("TEL2").AsString());
    cliente->SetEMAIL(campo("EMAIL").AsString());
    cliente->SetNASCIMENTO(campo("NASCIMENTO").AsDate());
    cliente->SetOBS(campo("OBS").AsString());
    cliente->SetLIMITE(campo("LIMITE").AsCurrency());
    cliente->SetATIVO(campo("ATIVO").AsBoolean());
    cliente->SetESTADO_CIVIL(campo("ESTADO_CIVIL").AsString());
    cliente->SetDATA_CADASTRO(campo("DATA_CADASTRO").AsDate());
    // salvar compares this number with the row, so an object to be updated later must keep it.
    cliente->SetVERSAO(campo("VERSAO").AsInteger());
    return cliente;
}

// The customer's ID and the operation go along with the value, so set both before asking; with no
// customer the ID sent is 0.
bool TClienteModel::ExisteValor(const QString& coluna, const QString& valor)
{
    TQuorDB db;
    return db.ExisteValor(QStringLiteral("CLIENTES"), coluna, valor, FCliente ? FCliente->GetID() : 0, FOperacao);
}

bool TClienteModel::ExisteDoc()
{
    // Without a customer there is nothing to compare, and the database is not opened.
    if (!FCliente) return false;
    TQuorDB db;
    return db.ExisteDoc(QStringLiteral("CLIENTES"), FCliente->GetCNPJ(), FCliente->GetCPF(), FCliente->GetIE(),
                        FCliente->GetID(), FOperacao);
}

int TClienteModel::TotalRegistros()
{
    TQuorDB db;
    // Counts the whole table, inactive customers included, and ignores the filters set on the
    // model.
    db.Query.SetSQL(QStringLiteral("SELECT COUNT(ID) T FROM CLIENTES"));
    db.Query.Open();
    const int total = db.Query.FieldByName(QStringLiteral("T")).AsInteger();
    db.Conexao.Commit();
    return total;
}

// For callers that do not need the ID given to a new customer.
bool TClienteModel::salvar()
{
    int id = 0;
    return salvar(id);
}

// Refusals that the user can correct show a warning and return false; other database errors leave
// as exceptions. On success id holds the customer's ID, which for an insert is the one the
// database created.
bool TClienteModel::salvar(int& id)
{
    // Returns false so each refusal fits in one return statement. The line number comes in as an
    // argument because __LINE__ inside the lambda would point here and not at the refusal.
    auto aviso = [](int linha, const QString& texto) {
        Tools->Aviso(Local(ClasseClienteModel, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!FCliente) return aviso(__LINE__, QStringLiteral("O cliente não foi informado para salvar!"));
    // Set before the checks, so a refused save still leaves the object's own ID in id.
    id = FCliente->GetID();
    // Only operations 1 and 2 write the name, so switching a customer on or off does not ask for
    // it.
    if ((FOperacao == 1 || FOperacao == 2) && FCliente->GetRAZAO().isEmpty())
        return aviso(__LINE__, QStringLiteral("O campo Razão é obrigatório"));
    if (FOperacao == 2 && FCliente->GetID() == 0)
        return aviso(__LINE__, QStringLiteral("O ID do cliente não foi informado"));
    if ((FOperacao == 3 || FOperacao == 4) && FCliente->GetID() == 0)
        return aviso(__LINE__, QStringLiteral("O ID do cliente não foi informado"));
    // O cliente de balcão é o de toda venda sem cliente: não pode sair da lista dos ativos.
    if (FOperacao == 3 && FCliente->GetID() == 1)
        return aviso(__LINE__, QStringLiteral("O cliente \"CONSUMIDOR SEM CADASTRO\" não pode ser desativado!"));
    // Any other code ends here without a warning. Past this point only 1 to 4 remain, which is why
    // the else further down can mean update.
    if (FOperacao < 1 || FOperacao > 4) return false;

    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        if (q.Active()) q.Close();
        // Changing the state needs only the ID: no other field of the object is written, and
        // VERSAO is neither compared nor raised.
        if (FOperacao == 3 || FOperacao == 4) {
            q.SetSQL(FOperacao == 3 ? QStringLiteral("UPDATE CLIENTES SET ATIVO = FALSE WHERE ID = :ID")
                                    : QStringLiteral("UPDATE CLIENTES SET ATIVO = TRUE WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(FCliente->GetID());
            q.ExecSQL();
            transacao.Confirma();
            return true;
        }
        if (FOperacao == 1) {
            // The registration date comes from the database clock and ATIVO is written as TRUE,
            // whatever the object holds for either.
            q.SetSQL(QStringLiteral(
                "INSERT INTO CLIENTES (INDIEDEST, CNPJ, CPF, IE, RAZAO, FANTASIA, LOGRADOURO, NUMERO, BAIRRO, "
                "COMPLEMENTO, COD_MUNIC, MUNICIPIO, UF, CEP, DATA_CADASTRO, TEL1, TEL2, EMAIL, NASCIMENTO, OBS, LIMITE, "
                "ATIVO, ESTADO_CIVIL) VALUES (:INDIEDEST, :CNPJ, :CPF, :IE, :RAZAO, :FANTASIA, :LOGRADOURO, :NUMERO, "
                ":BAIRRO, :COMPLEMENTO, :COD_MUNIC, :MUNICIPIO, :UF, :CEP, CURRENT_DATE, :TEL1, :TEL2, :EMAIL, "
                ":NASCIMENTO, :OBS, :LIMITE, TRUE, :ESTADO_CIVIL) RETURNING ID"));
        } else {
            // Two users load a row at VERSAO 5. The first save matches and makes it 6; the second
            // still looks for 5, matches nothing and gets no ID back. The registration date and
            // ATIVO are not part of the update.
            q.SetSQL(QStringLiteral(
                "UPDATE CLIENTES SET INDIEDEST = :INDIEDEST, CNPJ = :CNPJ, CPF = :CPF, IE = :IE, RAZAO = :RAZAO, "
                "FANTASIA = :FANTASIA, LOGRADOURO = :LOGRADOURO, NUMERO = :NUMERO, BAIRRO = :BAIRRO, COMPLEMENTO = "
                ":COMPLEMENTO, COD_MUNIC = :COD_MUNIC, MUNICIPIO = :MUNICIPIO, UF = :UF, CEP = :CEP, TEL1 = :TEL1, "
                "TEL2 = :TEL2, EMAIL = :EMAIL, NASCIMENTO = :NASCIMENTO, OBS = :OBS, LIMITE = :LIMITE, ESTADO_CIVIL = "
                ":ESTADO_CIVIL, VERSAO = VERSAO + 1 WHERE ID = :ID AND VERSAO = :VERSAO RETURNING ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(FCliente->GetID());
            q.ParamByName(QStringLiteral("VERSAO")).SetInteger(FCliente->GetVERSAO());
        }
        q.ParamByName(QStringLiteral("INDIEDEST")).SetInteger(FCliente->GetINDIEDEST());
        TextoOuNulo(q, QStringLiteral("CNPJ"), FCliente->GetCNPJ());
        TextoOuNulo(q, QStringLiteral("CPF"), FCliente->GetCPF());
        TextoOuNulo(q, QStringLiteral("IE"), FCliente->GetIE());
        q.ParamByName(QStringLiteral("RAZAO")).SetString(FCliente->GetRAZAO());
        q.ParamByName(QStringLiteral("FANTASIA")).SetString(FCliente->GetFANTASIA());
        q.ParamByName(QStringLiteral("LOGRADOURO")).SetString(FCliente->GetLOGRADOURO());
        q.ParamByName(QStringLiteral("NUMERO")).SetString(FCliente->GetNUMERO());
        q.ParamByName(QStringLiteral("BAIRRO")).SetString(FCliente->GetBAIRRO());
        q.ParamByName(QStringLiteral("COMPLEMENTO")).SetString(FCliente->GetCOMPLEMENTO());
        q.ParamByName(QStringLiteral("COD_MUNIC")).SetInteger(FCliente->GetCOD_MUNIC());
        q.ParamByName(QStringLiteral("MUNICIPIO")).SetString(FCliente->GetMUNICIPIO());
        q.ParamByName(QStringLiteral("UF")).SetString(FCliente->GetUF());
        q.ParamByName(QStringLiteral("CEP")).SetInteger(FCliente->GetCEP());
        q.ParamByName(QStringLiteral("TEL1")).SetString(FCliente->GetTEL1());
        q.ParamByName(QStringLiteral("TEL2")).SetString(FCliente->GetTEL2());
        q.ParamByName(QStringLiteral("EMAIL")).SetString(FCliente->GetEMAIL());
        // Sem data de nascimento grava NULL (data inválida).
        q.ParamByName(QStringLiteral("NASCIMENTO")).SetDate(FCliente->GetNASCIMENTO());
        q.ParamByName(QStringLiteral("OBS")).SetString(FCliente->GetOBS());
        q.ParamByName(QStringLiteral("LIMITE")).SetCurrency(FCliente->GetLIMITE());
        q.ParamByName(QStringLiteral("ESTADO_CIVIL")).SetString(FCliente->GetESTADO_CIVIL());
        // Opened rather than executed because RETURNING gives back a result to read.
        q.Open();

        // An update that matched nothing may show as no row or as a row with a null ID, so both
        // are tested.
        const bool voltou = !q.IsEmpty() && !q.FieldByName(QStringLiteral("ID")).IsNull();
        if (FOperacao == 1) {
            id = q.FieldByName(QStringLiteral("ID")).AsInteger();
        } else if (!voltou) {
            // The transaction is undone before the warning, so it is not held while the user reads
            // the message.
            transacao.Desfaz();
            return aviso(__LINE__, MsgAlterado);
        }
        transacao.Confirma();
        return true;
    } catch (const std::exception& e) {
        const QString erro = TextoErro(e);
        // Checked first, so that a lock held by another user is reported as a concurrent change
        // and not as a general failure.
        if (TQuorDB::ConflitoDeBloqueio(e)) return aviso(__LINE__, MsgAlterado);
        // Recognised by the constraint's name inside the error text; renaming it in the database
        // would turn this into the general message below.
        if (erro.contains(QLatin1String("UNQ_CLIENTES_CNPJ_CPF_IE"), Qt::CaseInsensitive))
            LancaErroMetodo(ClasseClienteModel, QStringLiteral("salvar"), __LINE__,
                  QStringLiteral("Já existe um cadastro com essa combinação de \"CNPJ, CPF e IE\"."), erro);
        LancaErroMetodo(ClasseClienteModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar cliente!"), erro);
    }
}

// Returns the ID of the customer that already has the supplier's CNPJ, or that of the one just
// created. The model's own operation and customer are replaced on the way.
int TClienteModel::ClonaFornecedor(int idFornecedor)
{
    // These two come first because ExisteValor reads both: the check must run as an insert with a
    // blank customer, not with what the model held before.
    FOperacao = 1;
    FCliente = NovoCliente();
    auto fornecedor = NovoFornecedorModel()->DefinirID(idFornecedor).find();

    if (ExisteValor(QStringLiteral("CNPJ"), fornecedor->GetCNPJ())) {
        Tools->Aviso(Local(ClasseClienteModel, QStringLiteral("ClonaFornecedor"), __LINE__),
                     QStringLiteral("Já existe um Cliente com esse CNPJ cadastrado!"));
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT ID FROM CLIENTES WHERE CNPJ = :CNPJ"));
        db.Query.ParamByName(QStringLiteral("CNPJ")).SetString(fornecedor->GetCNPJ());
        db.Query.Open();
        // The unique key covers CNPJ, CPF and IE together, so several customers may share a CNPJ;
        // the first one returned is used.
        const int id = db.Query.IsEmpty() ? 0 : db.Query.FieldByName(QStringLiteral("ID")).AsInteger();
        db.Conexao.Commit();
        return id;
    }

    // ID and VERSAO are not copied, since they belong to the supplier's row; the insert obtains a
    // new ID.
    FCliente->SetINDIEDEST(fornecedor->GetINDIEDEST());
    FCliente->SetCNPJ(fornecedor->GetCNPJ());
    FCliente->SetCPF(fornecedor->GetCPF());
    FCliente->SetIE(fornecedor->GetIE());
    FCliente->SetRAZAO(fornecedor->GetRAZAO());
    FCliente->SetFANTASIA(fornecedor->GetFANTASIA());
    FCliente->SetLOGRADOURO(fornecedor->GetLOGRADOURO());
    FCliente->SetNUMERO(fornecedor->GetNUMERO());
    FCliente->SetBAIRRO(fornecedor->GetBAIRRO());
    FCliente->SetCOMPLEMENTO(fornecedor->GetCOMPLEMENTO());
    FCliente->SetCOD_MUNIC(fornecedor->GetCOD_MUNIC());
    FCliente->SetMUNICIPIO(fornecedor->GetMUNICIPIO());
    FCliente->SetUF(fornecedor->GetUF());
    FCliente->SetCEP(fornecedor->GetCEP());
    FCliente->SetTEL1(fornecedor->GetTEL1());
    FCliente->SetTEL2(fornecedor->GetTEL2());
    FCliente->SetEMAIL(fornecedor->GetEMAIL());
    FCliente->SetOBS(fornecedor->GetOBS());
    FCliente->SetATIVO(fornecedor->GetATIVO());
    // Um fornecedor não tem data de nascimento: o cliente fica sem (NULL).
    FCliente->SetNASCIMENTO(QDate());
    FCliente->SetLIMITE(Currency());
    FCliente->SetESTADO_CIVIL(QString());
    int id = 0;
    // The result is not checked: salvar has already warned the user if it refused, and id then
    // holds the unsaved customer's own ID.
    salvar(id);
    return id;
}

std::shared_ptr<IClienteModel> NovoClienteModel()
{
    return NovaInstancia<IClienteModel, TClienteModel>();
}

std::shared_ptr<ICliente> ClienteNaLeitura(TQuorDB& db, int id)
{
    // A fresh model carries no search, birthday filter or customer from earlier calls, so only the
    // ID and the default ATIVO narrow the query.
    return TClienteModel().find(id, db);
}
