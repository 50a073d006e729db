/*
 * Lists, loads, checks for duplicates and saves suppliers in the FORNECEDORES table. The fluent
 * setters store the filters, and Consulta turns them into the query used by both get and find. FID
 * is shared state: DefinirID sets it, salvar overwrites it with the ID of the supplier object, and
 * it both narrows the queries and goes to the duplicate checks. An edit is saved only if the row
 * still has the VERSAO that was loaded, so the object that find returns should be the one passed
 * back to salvar.
 */
#include "masterdata/model.fornecedor.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QStandardItemModel>

using namespace ListaCadastro;

namespace {

const QString ClasseFornecedorModel = QStringLiteral("TFornecedorModel");
// Used in two cases that call for the same action by the user: the row has another VERSAO, or the
// database reports a lock conflict.
const QString MsgAlterado = QStringLiteral("Outro usuário alterou este registro enquanto você editava.") +
                            QuebraMensagem + QStringLiteral("Recarregue o cadastro e salve novamente.");

// Stores a missing document as NULL rather than as an empty string.
void TextoOuNulo(TQuorQuery& q, const QString& nome, const QString& valor)
{
    if (valor.isEmpty())
        q.ParamByName(nome).Clear();
    else
        q.ParamByName(nome).SetString(valor);
}

} // namespace

IFornecedorModel& TFornecedorModel::DefinirAtivos(bool ativos)
{
    FAtivos = ativos;
    return *this;
}

IFornecedorModel& TFornecedorModel::DefinirBusca(const QString& texto)
{
    FBusca = Tools->LimpaTexto(texto, false, 60);
    return *this;
}

IFornecedorModel& TFornecedorModel::DefinirID(int id)
{
    FID = id;
    return *this;
}

IFornecedorModel& TFornecedorModel::DefinirOperacao(int operacao)
{
    FOperacao = operacao;
    return *this;
}

IFornecedorModel& TFornecedorModel::DefinirFornecedor(std::shared_ptr<IFornecedor> fornecedor)
{
    FFornecedor = std::move(fornecedor);
    return *this;
}

// Builds the SQL from the stored filters and leaves the query open for the caller to read. find
// passes through here as well, so a search text or an ATIVO filter left on the object also limits
// what it can load.
void TFornecedorModel::Consulta(TQuorQuery& q, const QStringList& colunas)
{
    // The length of d decides which documents are searched: with 5 characters it is looked for in
    // CNPJ and CPF, with 13 only in CNPJ, and with none or 15 in neither, leaving just the names.
    const QString d = Tools->SoNumeros(FBusca, true);
    const bool buscaDoc = !d.isEmpty() && d.size() <= 14;
    QString condicao = QStringLiteral("RAZAO CONTAINING :BUSCA OR FANTASIA CONTAINING :BUSCA");
    if (buscaDoc) {
        condicao += QStringLiteral(" OR CNPJ CONTAINING :DOC");
        if (d.size() <= 11) condicao += QStringLiteral(" OR CPF CONTAINING :DOC");
    }
    QString sql = Selecao(colunas) + QLatin1Char('\n');
    // The parentheses are needed because AND binds tighter than OR: without them a match on
    // FANTASIA or a document would bypass the ATIVO filter.
    sql += QStringLiteral("FROM FORNECEDORES WHERE ATIVO = :ATIVO AND (") + condicao + QStringLiteral(")\n");
    if (FID >= 1) sql += QStringLiteral("AND ID = :ID\n");
    sql += Ordem(FOrdem);

    q.Close();
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(FAtivos);
    q.ParamByName(QStringLiteral("BUSCA")).SetString(FBusca);
    // DOC and ID exist in the SQL only under these same conditions, so each test here must stay
    // equal to the one that added the text.
    if (buscaDoc) q.ParamByName(QStringLiteral("DOC")).SetString(d);
    if (FID >= 1) q.ParamByName(QStringLiteral("ID")).SetInteger(FID);
    q.Open();
}

// The rows are copied before the transaction is confirmed, while the query is still open.
void TFornecedorModel::get(QStandardItemModel& dados, const QStringList& colunas)
{
    TQuorDB db;
    try {
        TTransacao transacao(db);
        Consulta(db.Query, colunas);
        CopiaParaDados(db.Query, dados);
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseFornecedorModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar Fornecedores!"), TextoErro(e));
    }
}

// Does not return null for a supplier that isn't found: the object comes back with ID 0, and that
// is what callers should test. With FID 0 the database is not consulted at all.
std::shared_ptr<IFornecedor> TFornecedorModel::find()
{
    auto f = NovoFornecedor();
    if (FID == 0) return f;

    TQuorDB db;
    try {
        // A leitura segue depois do try na mesma transação.
        TTransacao transacao = TTransacao::Emprestada(db);
        Consulta(db.Query, {QStringLiteral("*")});
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseFornecedorModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar Fornecedores!"), TextoErro(e));
    }
    TQuorQuery& q = db.Query;
    // Sem linha cada campo recebe o vazio da sua coluna (ID 0, ATIVO falso).
    const bool temLinha = q.Active() && !q.IsEmpty();
    if (temLinha) q.First();
    // This lambda and the next one hold the test for a missing row, so the setters below can run
    // as one plain list in both cases.
    auto texto = [&](const char* nome) {
        return temLinha ? q.FieldByName(QString::fromLatin1(nome)).AsString() : QString();
    };
    auto inteiro = [&](const char* nome) {
        return temLinha ? q.FieldByName(QString::fromLatin1(nome)).AsInteger() : 0;
    };
    f->SetID(inteiro("ID"));
    f->SetINDIEDEST(int16_t(inteiro("INDIEDEST")));
    f->SetCNPJ(texto("CNPJ"));
    f->SetCPF(texto("CPF"));
    f->SetIE(texto("IE"));
    f->SetRAZAO(texto("RAZAO"));
    f->SetFANTASIA(texto("FANTASIA"));
    f->SetLOGRADOURO(texto("LOGRADOURO"));
    f->SetNUMERO(texto("NUMERO"));
    f->SetBAIRRO(texto("BAIRRO"));
    f->SetCOMPLEMENTO(texto("COMPLEMENTO"));
    f->SetCOD_MUNIC(inteiro("COD_MUNIC"));
    f->SetMUNICIPIO(texto("MUNICIPIO"));
    f->SetUF(texto("UF"));
    f->SetCEP(inteiro("CEP"));
    f->SetTEL1(texto("TEL1"));
    f->SetTEL2(texto("TEL2"));
    f->SetEMAIL(texto("EMAIL"));
    f->SetOBS(texto("OBS"));
    f->SetATIVO(temLinha && q.FieldByName(QStringLiteral("ATIVO")).AsBoolean());
    // This value must travel with the object until salvar, which compares it with the row.
    f->SetVERSAO(inteiro("VERSAO"));
    // Ends the transaction only after the last field has been read from the query.
    db.Conexao.Commit();
    return f;
}

// The check also receives FID and FOperacao, so both must be set on the model before calling it.
bool TFornecedorModel::ExisteValor(const QString& coluna, const QString& valor)
{
    TQuorDB db;
    return db.ExisteValor(QStringLiteral("FORNECEDORES"), coluna, valor, FID, FOperacao);
}

// The documents come from the supplier object, but the ID comes from FID. Before the first salvar,
// that is whatever DefinirID set. Without a supplier the answer is false.
bool TFornecedorModel::ExisteDoc()
{
    if (!FFornecedor) return false;
    TQuorDB db;
    return db.ExisteDoc(QStringLiteral("FORNECEDORES"), FFornecedor->GetCNPJ(), FFornecedor->GetCPF(),
                        FFornecedor->GetIE(), FID, FOperacao);
}

// Counts active and inactive suppliers alike; the search, ATIVO and ID filters don't apply.
int TFornecedorModel::TotalRegistros()
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT COUNT(ID) T FROM FORNECEDORES"));
    db.Query.Open();
    const int total = db.Query.FieldByName(QStringLiteral("T")).AsInteger();
    db.Conexao.Commit();
    return total;
}

bool TFornecedorModel::salvar()
{
    int id = 0;
    return salvar(id);
}

// Checks the input, then runs one statement chosen by FOperacao in a single transaction. It
// returns false after a warning when data is missing or someone else changed the row; other
// database errors go to LancaErroMetodo.
bool TFornecedorModel::salvar(int& id)
{
    auto aviso = [](int linha, const QString& texto) {
        Tools->Aviso(Local(ClasseFornecedorModel, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!FFornecedor) return aviso(__LINE__, QStringLiteral("O fornecedor não foi informado para salvar!"));
    id = FFornecedor->GetID();
    // From here on the model points to this supplier, so a later get or find on the same object is
    // narrowed to it when the ID is 1 or more.
    FID = id;
    if ((FOperacao == 1 || FOperacao == 2) && FFornecedor->GetRAZAO().isEmpty())
        return aviso(__LINE__, QStringLiteral("O campo Razão é obrigatório!"));
    if (FOperacao == 2 && FID == 0) return aviso(__LINE__, QStringLiteral("O ID do fornecedor não foi informado!"));
    if ((FOperacao == 3 || FOperacao == 4) && FID == 0)
        return aviso(__LINE__, QStringLiteral("O ID do fornecedor não foi informado!"));
    // An operation outside 1 to 4 gives false with no warning, and no connection is opened.
    if (FOperacao < 1 || FOperacao > 4) return false;

    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        if (q.Active()) q.Close();
        // Deactivating and reactivating change only ATIVO. VERSAO is neither compared nor raised,
        // so an edit loaded before this change can still be saved after it.
        if (FOperacao == 3 || FOperacao == 4) {
            q.SetSQL(FOperacao == 3 ? QStringLiteral("UPDATE FORNECEDORES SET ATIVO = FALSE WHERE ID = :ID")
                                    : QStringLiteral("UPDATE FORNECEDORES SET ATIVO = TRUE WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(FID);
            q.ExecSQL();
            transacao.Confirma();
            return true;
        }
        if (FOperacao == 1) {
            // The registration date comes from the database's CURRENT_DATE and a new supplier
            // starts active. The UPDATE below leaves both columns alone.
            q.SetSQL(QStringLiteral(
                "INSERT INTO FORNECEDORES(INDIEDEST, CNPJ, CPF, IE, RAZAO, FANTASIA, LOGRADOURO, NUMERO, BAIRRO, "
                "COMPLEMENTO, COD_MUNIC, MUNICIPIO, UF, CEP, DATA_CADASTRO, TEL1, TEL2, EMAIL, OBS, ATIVO) VALUES "
                "(:INDIEDEST, :CNPJ, :CPF, :IE, :RAZAO, :FANTASIA, :LOGRADOURO, :NUMERO, :BAIRRO, :COMPLEMENTO, "
                ":COD_MUNIC, :MUNICIPIO, :UF, :CEP, CURRENT_DATE, :TEL1, :TEL2, :EMAIL, :OBS, TRUE) RETURNING ID"));
        } else {
            // If two users load VERSAO 4, the first save matches and raises it to 5. The second
            // still asks for 4, matches no row and gets no ID back.
            q.SetSQL(QStringLiteral(
                "UPDATE FORNECEDORES SET INDIEDEST = :INDIEDEST, CNPJ = :CNPJ, CPF = :CPF, IE = :IE, RAZAO = :RAZAO, "
                "FANTASIA = :FANTASIA, LOGRADOURO = :LOGRADOURO, NUMERO = :NUMERO, BAIRRO = :BAIRRO, COMPLEMENTO = "
                ":COMPLEMENTO, COD_MUNIC = :COD_MUNIC, MUNICIPIO = :MUNICIPIO, UF = :UF, CEP = :CEP, TEL1 = :TEL1, "
                "TEL2 = :TEL2, EMAIL = :EMAIL, OBS = :OBS, VERSAO = VERSAO + 1 WHERE ID = :ID AND VERSAO = :VERSAO "
                "RETURNING ID"));
            // These two parameters exist only in the UPDATE. Those that follow have the same names
            // in both statements and are filled once, so a new column must be added to both texts.
            q.ParamByName(QStringLiteral("ID")).SetInteger(FID);
            q.ParamByName(QStringLiteral("VERSAO")).SetInteger(FFornecedor->GetVERSAO());
        }
        q.ParamByName(QStringLiteral("INDIEDEST")).SetInteger(FFornecedor->GetINDIEDEST());
        TextoOuNulo(q, QStringLiteral("CNPJ"), FFornecedor->GetCNPJ());
        TextoOuNulo(q, QStringLiteral("CPF"), FFornecedor->GetCPF());
        TextoOuNulo(q, QStringLiteral("IE"), FFornecedor->GetIE());
        q.ParamByName(QStringLiteral("RAZAO")).SetString(FFornecedor->GetRAZAO());
        q.ParamByName(QStringLiteral("FANTASIA")).SetString(FFornecedor->GetFANTASIA());
        q.ParamByName(QStringLiteral("LOGRADOURO")).SetString(FFornecedor->GetLOGRADOURO());
        q.ParamByName(QStringLiteral("NUMERO")).SetString(FFornecedor->GetNUMERO());
        q.ParamByName(QStringLiteral("BAIRRO")).SetString(FFornecedor->GetBAIRRO());
        q.ParamByName(QStringLiteral("COMPLEMENTO")).SetString(FFornecedor->GetCOMPLEMENTO());
        q.ParamByName(QStringLiteral("COD_MUNIC")).SetInteger(FFornecedor->GetCOD_MUNIC());
        q.ParamByName(QStringLiteral("MUNICIPIO")).SetString(FFornecedor->GetMUNICIPIO());
        q.ParamByName(QStringLiteral("UF")).SetString(FFornecedor->GetUF());
        q.ParamByName(QStringLiteral("CEP")).SetInteger(FFornecedor->GetCEP());
        q.ParamByName(QStringLiteral("TEL1")).SetString(FFornecedor->GetTEL1());
        q.ParamByName(QStringLiteral("TEL2")).SetString(FFornecedor->GetTEL2());
        q.ParamByName(QStringLiteral("EMAIL")).SetString(FFornecedor->GetEMAIL());
        q.ParamByName(QStringLiteral("OBS")).SetString(FFornecedor->GetOBS());
        // Both statements have RETURNING, so they are opened like a query to read the ID.
        q.Open();

        // An empty result and a row with a NULL ID are both taken as no row changed.
        const bool voltou = !q.IsEmpty() && !q.FieldByName(QStringLiteral("ID")).IsNull();
        if (FOperacao == 1) {
            id = q.FieldByName(QStringLiteral("ID")).AsInteger();
        } else if (!voltou) {
            // The transaction is undone before the warning is issued.
            transacao.Desfaz();
            return aviso(__LINE__, MsgAlterado);
        }
        transacao.Confirma();
        return true;
    } catch (const std::exception& e) {
        const QString erro = TextoErro(e);
        // A conflict with another transaction is treated like an outdated VERSAO: warning and
        // false, without raising an error.
        if (TQuorDB::ConflitoDeBloqueio(e)) return aviso(__LINE__, MsgAlterado);
        // The constraint is recognized by its name in the error text. If it is renamed in the
        // database, duplicates fall to the general message below.
        if (erro.contains(QLatin1String("UNQ_FORNECEDORES_CNPJ_CPF_IE"), Qt::CaseInsensitive))
            LancaErroMetodo(ClasseFornecedorModel, QStringLiteral("salvar"), __LINE__,
                  QStringLiteral("Já existe um cadastro com essa combinação de \"CNPJ, CPF e IE\"."), erro);
        LancaErroMetodo(ClasseFornecedorModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar Fornecedor!"), erro);
    }
}

// Lists ID and RAZAO through get, so the ATIVO, search and ID filters already set still apply. The
// order by RAZAO alone replaces FOrdem and remains for later queries on this object.
TListaCombo TFornecedorModel::CarregaComboBoxFornecedores()
{
    FOrdem = QStringList{QStringLiteral("RAZAO")};
    QStandardItemModel dados;
    get(dados, {QStringLiteral("ID"), QStringLiteral("RAZAO")});
    TListaCombo lista;
    // The indexes follow the order of the columns requested from get: 0 is ID and 1 is RAZAO. The
    // values were written with EditRole, which QStandardItem also returns for the display role
    // read here.
    for (int r = 0; r < dados.rowCount(); ++r)
        lista.Itens.append({dados.index(r, 1).data().toString(), dados.index(r, 0).data().toInt()});
    lista.Inicio = TListaCombo::TInicio::ID;
    lista.ID = 1;
    return lista;
}

std::shared_ptr<IFornecedorModel> NovoFornecedorModel()
{
    return NovaInstancia<IFornecedorModel, TFornecedorModel>();
}
