/*
 * Keeps the items launched on restaurant tables in MESA_ITENS, one row per item, and lists what is
 * still open. A caller sets the operation and the item first, then calls salvar, which inserts,
 * updates or logically deletes according to FOperacao; the other methods need only their
 * arguments. Each method opens its own TQuorDB and transaction, so nothing is shared between calls
 * except FOperacao and FItem. An exclusion also leaves an audit entry, written once the change has
 * gone through.
 */
#include "restaurant/model.mesa_item.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "restaurant/restaurante.comum.h"

#include <QStandardItemModel>


namespace {
const QString ClasseMesaItemModel = QStringLiteral("TMesaItemModel");
} // namespace

// Returns the model itself so that the setters can be chained before salvar. The code stays set
// after a save, so a reused model repeats the last operation until another one is given.
IMesaItemModel& TMesaItemModel::DefinirOperacao(int operacao)
{
    FOperacao = operacao;
    return *this;
}

// The model shares the object with the caller instead of copying it: changes the caller makes to
// the item before salvar are the ones that get written.
IMesaItemModel& TMesaItemModel::DefinirItem(std::shared_ptr<IMesaItem> item)
{
    FItem = std::move(item);
    return *this;
}

// For callers that don't need the generated ID; the local id is discarded.
bool TMesaItemModel::salvar()
{
    int id = 0;
    return salvar(id);
}

// Checks the input, runs one operation inside a transaction and returns false after showing a
// notice when the item is missing, an insert is incomplete or the row is no longer open. Database
// errors take another path, through the catch block. On an insert the new ID goes only to the id
// parameter; FItem keeps the one it had.
bool TMesaItemModel::salvar(int& id)
{
    // The line number is a parameter because __LINE__ written inside the lambda would give the
    // same line for every notice. Returning false lets each check show its text and leave in one
    // statement.
    auto aviso = [](int linha, const QString& texto) {
        Tools->Aviso(Local(ClasseMesaItemModel, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!FItem) return aviso(__LINE__, QStringLiteral("O item da mesa não foi informado para salvar!"));
    // Updates and exclusions find their row by this value; an insert overwrites it with the ID
    // from the database.
    id = FItem->GetID();
    // These checks apply to inserts only, and the first one that fails ends the call before a
    // connection is opened.
    if (FOperacao == 1) {
        if (FItem->GetMESA() < 1) return aviso(__LINE__, QStringLiteral("Informe o número da mesa!"));
        if (FItem->GetProduto()->GetID() < 1) return aviso(__LINE__, QStringLiteral("Informe o produto do item!"));
        if (FItem->GetVendedor()->GetID() < 1) return aviso(__LINE__, QStringLiteral("Informe o vendedor do item!"));
        if (FItem->GetQTD() <= Currency())
            return aviso(__LINE__, QStringLiteral("Informe uma quantidade maior que zero!"));
    }

    // Linha excluída, lida antes para a auditoria.
    int mesa = 0;
    QString cprod, descr;
    Currency qtd, valor, total;
    // Stays true for an insert, which has no condition to miss. The conditional updates below
    // replace it with whether a row came back from RETURNING.
    bool mudou = true;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        switch (FOperacao) {
        case 1:
            // TOTAL is not among the columns written, although the listings read it, so its value
            // comes from the database side. The new row starts as ATIVO = TRUE and FATURADO =
            // FALSE, the pair that defines an open item in every condition of this class.
            q.SetSQL(QStringLiteral(
                "INSERT INTO MESA_ITENS\n"
                "  (MESA, PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, ATIVO, FATURADO, DATA, HORA)\n"
                "VALUES\n"
                "  (:MESA, :PDV, :ID_USUARIO, :ID_VENDEDOR, :ID_PRODUTO, :DESCR, :VALOR, :QTD, TRUE, FALSE, :DATA, :HORA)\n"
                "RETURNING(ID)"));
            q.ParamByName(QStringLiteral("MESA")).SetInteger(FItem->GetMESA());
            q.ParamByName(QStringLiteral("PDV")).SetInteger(Config->GetTerminal());
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
            q.ParamByName(QStringLiteral("ID_VENDEDOR")).SetInteger(FItem->GetVendedor()->GetID());
            q.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(FItem->GetProduto()->GetID());
            q.ParamByName(QStringLiteral("DESCR")).SetString(FItem->GetDESCR());
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(FItem->GetVALOR());
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(FItem->GetQTD());
            q.ParamByName(QStringLiteral("DATA")).SetDate(QDate::currentDate());
            q.ParamByName(QStringLiteral("HORA")).SetTime(QTime::currentTime());
            q.Open();
            id = q.Fields(0).AsInteger();
            q.Close();
            break;
        case 2:
            // The table and the product of an item are not changed here: only seller, description,
            // quantity and price are. When the item was closed in the meantime the WHERE matches
            // nothing, no row is returned and mudou becomes false.
            q.SetSQL(QStringLiteral("UPDATE MESA_ITENS SET\n"
                                    "  ID_VENDEDOR = :ID_VENDEDOR, DESCR = :DESCR, QTD = :QTD, VALOR = :VALOR\n"
                                    "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE\n"
                                    "RETURNING ID"));
            q.ParamByName(QStringLiteral("ID_VENDEDOR")).SetInteger(FItem->GetVendedor()->GetID());
            q.ParamByName(QStringLiteral("DESCR")).SetString(FItem->GetDESCR());
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(FItem->GetQTD());
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(FItem->GetVALOR());
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            mudou = RestauranteComum::Retornou(q);
            q.Close();
            break;
        case 3:
            // This read does not test whether the item is open; it only gathers text for the
            // audit. If no row is found the variables keep their initial values, and the update
            // that follows decides the outcome.
            q.SetSQL(QStringLiteral("SELECT M.MESA, P.CPROD, M.DESCR, M.QTD, M.VALOR, M.TOTAL\n"
                                    "FROM MESA_ITENS M JOIN PRODUTOS P ON P.ID = M.ID_PRODUTO\n"
                                    "WHERE M.ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            if (!q.IsEmpty()) {
                mesa = q.FieldByName(QStringLiteral("MESA")).AsInteger();
                cprod = q.FieldByName(QStringLiteral("CPROD")).AsString();
                descr = q.FieldByName(QStringLiteral("DESCR")).AsString();
                qtd = q.FieldByName(QStringLiteral("QTD")).AsCurrency();
                valor = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
                total = q.FieldByName(QStringLiteral("TOTAL")).AsCurrency();
            }
            q.Close();
            // The row stays in the table with ATIVO = FALSE and the time of removal. FATURADO
            // stays FALSE, which tells a removed item from a billed one, as both fill DATA_BAIXA
            // and HORA_BAIXA.
            q.SetSQL(QStringLiteral("UPDATE MESA_ITENS SET\n"
                                    "  ATIVO = FALSE, DATA_BAIXA = :DATA, HORA_BAIXA = :HORA\n"
                                    "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE\n"
                                    "RETURNING ID"));
            q.ParamByName(QStringLiteral("DATA")).SetDate(QDate::currentDate());
            q.ParamByName(QStringLiteral("HORA")).SetTime(QTime::currentTime());
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            mudou = RestauranteComum::Retornou(q);
            q.Close();
            break;
        default:
            break;
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseMesaItemModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar o item da mesa!"),
                        TextoErro(e));
    }
    // Outro terminal fechou o item antes: nada mudou, e dizer que mudou
    // deixaria uma auditoria do que não aconteceu.
    if (!mudou) return aviso(__LINE__, RestauranteComum::AvisoItemFechado);
    // Runs after the commit and after the mudou test, so the entry describes a removal that took
    // place. The three-argument form of arg replaces all markers in one pass, so a description
    // that happens to contain "%1" is kept as typed.
    if (FOperacao == 3)
        NovoAuditoriaModel()->registra(
            QStringLiteral("MESA_ITENS"), QStringLiteral("EXCLUSÃO"),
            QStringLiteral("%1 x R$ %2 = R$ %3").arg(qtd.ParaTextoBR(4), valor.ParaTextoBR(2), total.ParaTextoBR(2)),
            RestauranteComum::Travessao,
            QStringLiteral("Item excluído da mesa %1: %2 - %3").arg(RestauranteComum::DoisDigitos(mesa), cprod, descr));
    return true;
}

// Loads the item whatever its state, open, billed or removed, so callers that need an open one
// must look at ATIVO and FATURADO themselves.
std::shared_ptr<IMesaItem> TMesaItemModel::find(int id)
{
    auto item = NovoMesaItem();
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID, MESA, PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD,\n"
                                " ATIVO, FATURADO, DATA, HORA, DATA_BAIXA, HORA_BAIXA\n"
                                "FROM MESA_ITENS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const bool achou = !q.IsEmpty();
        // Without a row each field is read from an empty TValorBanco, so an unknown ID gives an
        // object filled from empty values, not a null pointer.
        auto campo = [&](const char* nome) { return achou ? q.FieldByName(QString::fromLatin1(nome)).Valor() : TValorBanco(); };
        item->SetID(campo("ID").AsInteger());
        item->SetMESA(campo("MESA").AsInteger());
        item->SetPDV(campo("PDV").AsInteger());
        item->GetUsuario()->SetID(campo("ID_USUARIO").AsInteger());
        item->GetVendedor()->SetID(campo("ID_VENDEDOR").AsInteger());
        item->GetProduto()->SetID(campo("ID_PRODUTO").AsInteger());
        item->SetDESCR(campo("DESCR").AsString());
        item->SetVALOR(campo("VALOR").AsCurrency());
        item->SetQTD(campo("QTD").AsCurrency());
        item->SetATIVO(campo("ATIVO").AsBoolean());
        item->SetFATURADO(campo("FATURADO").AsBoolean());
        item->SetDATA(campo("DATA").AsDate());
        item->SetHORA(campo("HORA").AsTime());
        item->SetDATA_BAIXA(campo("DATA_BAIXA").AsDate());
        item->SetHORA_BAIXA(campo("HORA_BAIXA").AsTime());
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseMesaItemModel, QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar o item da mesa!"),
                        TextoErro(e));
    }
    return item;
}

// Closes an open item as billed. Reading first gives a quick exit for items already closed, and
// the result finally returned is that of the update.
bool TMesaItemModel::faturar(int id)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID FROM MESA_ITENS WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const int lido = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
        q.Close();
        // The test on id is needed besides the comparison: with id = 0 and no row found, lido is
        // also 0 and the two would match. With id = 7 and item 7 closed, lido is 0 and the call
        // ends here.
        if (id <= 0 || lido != id) {
            return false;
        }
        // A leitura acima não reserva a linha: a gravação condicional decide.
        q.SetSQL(QStringLiteral("UPDATE MESA_ITENS SET\n"
                                "  FATURADO = TRUE, DATA_BAIXA = :DATA, HORA_BAIXA = :HORA\n"
                                "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE\n"
                                "RETURNING ID"));
        q.ParamByName(QStringLiteral("DATA")).SetDate(QDate::currentDate());
        q.ParamByName(QStringLiteral("HORA")).SetTime(QTime::currentTime());
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        // If two terminals both read item 7 as open, the one that updates second no longer meets
        // the WHERE, gets no row back and returns false.
        const bool faturou = RestauranteComum::Retornou(q);
        q.Close();
        transacao.Confirma();
        return faturou;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseMesaItemModel, QStringLiteral("faturar"), __LINE__, QStringLiteral("Erro ao faturar o item da mesa!"),
                        TextoErro(e));
    }
}

void TMesaItemModel::get(QStandardItemModel& dados, int mesa)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // SEQ is a display number recomputed on each read. Open items 7, 9 and 12 show as 1, 2 and
        // 3; once 9 is removed, 12 shows as 2, so later operations must use ID. SEL comes as a
        // single blank for each row.
        q.SetSQL(QStringLiteral("SELECT CAST(' ' AS VARCHAR(1)) AS SEL,\n"
                                " ROW_NUMBER() OVER (ORDER BY M.ID) AS SEQ, M.ID, M.ID_PRODUTO, P.CPROD AS CODIGO,\n"
                                " M.DESCR, M.VALOR, M.QTD, M.TOTAL, M.ID_VENDEDOR, V.NOME AS VENDEDOR, M.DATA, M.HORA\n"
                                "FROM MESA_ITENS M\n"
                                "JOIN PRODUTOS P ON P.ID = M.ID_PRODUTO\n"
                                "JOIN VENDEDORES V ON V.ID = M.ID_VENDEDOR\n"
                                "WHERE M.MESA = :MESA AND M.ATIVO = TRUE AND M.FATURADO = FALSE\n"
                                "ORDER BY M.ID"));
        q.ParamByName(QStringLiteral("MESA")).SetInteger(mesa);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseMesaItemModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os itens da mesa!"),
                        TextoErro(e));
    }
}

void TMesaItemModel::getOcupadas(QStandardItemModel& dados)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // Tables without open items have no group and so no row. Table 5 with open items of 10 and
        // 15 gives MESA 5, QTD_ITENS 2 and TOTAL 25; COALESCE turns a sum made only of nulls into
        // 0.
        q.SetSQL(QStringLiteral("SELECT MESA, COUNT(ID) AS QTD_ITENS, COALESCE(SUM(TOTAL), 0) AS TOTAL\n"
                                "FROM MESA_ITENS\n"
                                "WHERE ATIVO = TRUE AND FATURADO = FALSE\n"
                                "GROUP BY MESA\n"
                                "ORDER BY MESA"));
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseMesaItemModel, QStringLiteral("getOcupadas"), __LINE__,
                        QStringLiteral("Erro ao verificar as mesas ocupadas!"), TextoErro(e));
    }
}

// Callers receive the interface and need not know the concrete class.
std::shared_ptr<IMesaItemModel> NovoMesaItemModel()
{
    return NovaInstancia<IMesaItemModel, TMesaItemModel>();
}
