/*
 * Searches, lists, loads and saves rows of the VENDEDORES table. A caller first stores the search
 * text, the mode or the seller through the chained setters; the query and save methods then read
 * those fields, which keep their values between calls. Methods that touch the database open a
 * TQuorDB of their own, so no transaction spans two calls. Input that salvar refuses gives a
 * notice and false, while a failure in its SQL, or in that of getBusca, find and get, leaves as an
 * EQuor with context.
 */
#include "masterdata/model.vendedor.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QStandardItemModel>

namespace {

const QString ClasseVendedorModel = QStringLiteral("TVendedorModel");

// Because this is marked noreturn, salvar(int&) needs no return after its catch; if it could come
// back, that method would run off its end without a value.
[[noreturn]] void Lanca(const QString& metodo, int linha, const QString& frase, const std::exception& e)
{
    throw EQuor(Local(ClasseVendedorModel, metodo, linha) + QuebraMensagem + frase + QuebraMensagem + QStringLiteral("Erro: ") +
                TextoErro(e));
}


} // namespace

IVendedorModel& TVendedorModel::DefinirBusca(const QString& busca)
{
    FBusca = Tools->LimpaTexto(busca, true, 30);
    return *this;
}

// Firebird wants FIRST right after SELECT, so mid(7) drops seven characters, the length of "SELECT
// " with its space, from the text of Selecao. This works only while Selecao begins with exactly
// that prefix.
void TVendedorModel::getBusca(QStandardItemModel& dados, const QStringList& campos, int limite)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // Os campos vêm do programa; ListaCadastro::Selecao recusa o que não
        // for nome de coluna simples.
        q.SetSQL(QStringLiteral("SELECT FIRST :LIMITE ") + ListaCadastro::Selecao(campos).mid(7) +
                 QStringLiteral("\nFROM VENDEDORES WHERE ATIVO = TRUE AND NOME CONTAINING :BUSCA ORDER BY NOME"));
        q.ParamByName(QStringLiteral("LIMITE")).SetInteger(limite);
        q.ParamByName(QStringLiteral("BUSCA")).SetString(FBusca);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        transacao.Confirma();
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("getBusca"), __LINE__, QStringLiteral("Erro ao buscar vendedores!"), e);
    }
}

// COUNT gives one row even for an empty table, so T is read without an IsEmpty test. There is no
// try here: a database error reaches the caller without the text Lanca adds.
int TVendedorModel::Quantidade()
{
    TQuorDB db;
    db.OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM VENDEDORES"));
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

void TVendedorModel::find(int id, std::shared_ptr<IVendedor>& vendedor)
{
    // The caller's pointer is replaced before the query, so after an exception it holds the blank
    // object and not the seller loaded earlier.
    vendedor = NovoVendedor();
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID, NOME, ATIVO FROM VENDEDORES WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        if (!q.IsEmpty()) {
            vendedor->SetID(q.FieldByName(QStringLiteral("ID")).AsInteger());
            vendedor->SetNOME(q.FieldByName(QStringLiteral("NOME")).AsString());
            vendedor->SetATIVO(q.FieldByName(QStringLiteral("ATIVO")).AsBoolean());
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar vendedor!"), e);
    }
}

IVendedorModel& TVendedorModel::DefinirModo(int modo)
{
    FModo = modo;
    return *this;
}

IVendedorModel& TVendedorModel::DefinirVendedor(std::shared_ptr<IVendedor> vendedor)
{
    FVendedor = std::move(vendedor);
    return *this;
}

bool TVendedorModel::salvar()
{
    int id = 0;
    return salvar(id);
}

bool TVendedorModel::salvar(int& id)
{
    auto aviso = [](int linha, const QString& texto) {
        Tools->Aviso(Local(ClasseVendedorModel, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!FVendedor) return aviso(__LINE__, QStringLiteral("O vendedor não foi informado para salvar!"));
    // The value the caller passed in is overwritten here. The checks below use the object's ID,
    // and in mode 1 the generated key replaces it later.
    id = FVendedor->GetID();
    if ((FModo == 1 || FModo == 2) && FVendedor->GetNOME().isEmpty())
        return aviso(__LINE__, QStringLiteral("Não foi informado o nome para salvar o vendedor!"));
    if (id == 0 && (FModo == 2 || FModo == 3 || FModo == 4))
        return aviso(__LINE__, QStringLiteral("Não foi informado o ID para salvar o vendedor!"));
    if (id == 1 && FModo == 3) return aviso(__LINE__, QStringLiteral("O vendedor \"GERENTE\" não pode ser excluído!"));
    // This runs after the cheaper checks because it queries the database, and outside the try, so
    // its errors do not pass through Lanca.
    if ((FModo == 1 || FModo == 2) && ExisteNome())
        return aviso(__LINE__, QStringLiteral("Já existe um vendedor cadastrado com esse nome!"));

    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        switch (FModo) {
        case 1:
            // RETURNING hands back a row, hence Open and Fields(0) where the updates use ExecSQL.
            // The new key goes only into id; FVendedor keeps its old ID, and salvar() without
            // arguments discards the key.
            q.SetSQL(QStringLiteral("INSERT INTO VENDEDORES(NOME, ATIVO) VALUES(:NOME, TRUE) RETURNING(ID)"));
            q.ParamByName(QStringLiteral("NOME")).SetString(FVendedor->GetNOME());
            q.Open();
            id = q.Fields(0).AsInteger();
            break;
        case 2:
            q.SetSQL(QStringLiteral("UPDATE VENDEDORES SET NOME = :NOME WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("NOME")).SetString(FVendedor->GetNOME());
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            break;
        case 3:
        case 4:
            q.SetSQL(FModo == 3 ? QStringLiteral("UPDATE VENDEDORES SET ATIVO = FALSE WHERE ID = :ID")
                                : QStringLiteral("UPDATE VENDEDORES SET ATIVO = TRUE WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            break;
        default:
            // The initial FModo of 0 ends here. No SQL was run, so there is nothing to confirm.
            return true;
        }
        transacao.Confirma();
        return true;
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar o vendedor!"), e);
    }
}

bool TVendedorModel::ExisteNome()
{
    if (!FVendedor) return false;
    TQuorDB db;
    return db.ExisteValor(QStringLiteral("VENDEDORES"), QStringLiteral("NOME"), FVendedor->GetNOME(),
                          FVendedor->GetID(), FModo);
}

void TVendedorModel::get(QStandardItemModel& dados)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID, NOME FROM VENDEDORES WHERE ATIVO = :ATIVO ORDER BY NOME"));
        // Without a seller the active ones are listed. Otherwise the object set through
        // DefinirVendedor, the same one salvar uses, picks the situation.
        q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(FVendedor ? FVendedor->GetATIVO() : true);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        transacao.Confirma();
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar vendedores!"), e);
    }
}

std::shared_ptr<IVendedorModel> NovoVendedorModel()
{
    return NovaInstancia<IVendedorModel, TVendedorModel>();
}
