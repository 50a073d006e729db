/*
 * Keeps the item rows of an order and, with them, the order's own FATURADO mark. A caller sets the
 * operation and the item, then calls salvar, which inserts, updates or deactivates one row inside
 * a transaction; faturar, Count, find and get need only an id. Updates, deletions and invoicing
 * repeat the "active and not invoiced" condition in their WHERE and use RETURNING to learn whether
 * a row really changed. When a change can alter the balance between open and invoiced items,
 * AtualizaFaturadoPedido recounts them on the same connection before Confirma, so item and header
 * are committed together.
 */
#include "restaurant/model.pedido_item.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "restaurant/restaurante.comum.h"

#include <QStandardItemModel>


namespace {
const QString ClassePedidoItemModel = QStringLiteral("TPedidoItemModel");
} // namespace

void AtualizaFaturadoPedido(TQuorDB& db, int idPedido)
{
    // Without a valid order id there is no header to recompute, so nothing is read or written.
    if (idPedido <= 0) return;
    // Query2 keeps this work apart from db.Query, which salvar and faturar use for their own
    // statements on the same connection.
    TQuorQuery& q = db.Query2;
    // Aggregates without GROUP BY give exactly one row, even for an order with no items, so the
    // fields are read without an IsEmpty test. An item deactivated before being invoiced counts in
    // neither sum.
    q.SetSQL(QStringLiteral("SELECT\n"
                            "  SUM(CASE WHEN ATIVO = TRUE AND FATURADO = FALSE THEN 1 ELSE 0 END) AS ABERTOS,\n"
                            "  SUM(CASE WHEN FATURADO = TRUE THEN 1 ELSE 0 END) AS FATURADOS\n"
                            "FROM PEDIDO_ITENS WHERE ID_PEDIDO = :ID_PEDIDO"));
    q.ParamByName(QStringLiteral("ID_PEDIDO")).SetInteger(idPedido);
    q.Open();
    const int abertos = q.FieldByName(QStringLiteral("ABERTOS")).AsInteger();
    const int faturados = q.FieldByName(QStringLiteral("FATURADOS")).AsInteger();
    q.Close();
    // Two invoiced and none open gives true; two invoiced and one open gives false. An order with
    // no invoiced item is not marked either, so deleting its last open item does not make it look
    // invoiced.
    const bool faturado = faturados > 0 && abertos == 0;
    // Both outcomes go through this one UPDATE, so the mark can also go back to FALSE, for example
    // when a new item enters an order already fully invoiced.
    q.SetSQL(QStringLiteral("UPDATE PEDIDOS SET FATURADO = :FATURADO, DATA_BAIXA = :DATA, HORA_BAIXA = :HORA\n"
                            "WHERE ID = :ID AND ATIVO = TRUE"));
    q.ParamByName(QStringLiteral("FATURADO")).SetBoolean(faturado);
    if (faturado) {
        q.ParamByName(QStringLiteral("DATA")).SetDate(QDate::currentDate());
        q.ParamByName(QStringLiteral("HORA")).SetTime(QTime::currentTime());
    } else {
        // A header that is not invoiced must not keep the closing date and time of an earlier
        // moment when it was.
        q.ParamByName(QStringLiteral("DATA")).Clear();
        q.ParamByName(QStringLiteral("HORA")).Clear();
    }
    q.ParamByName(QStringLiteral("ID")).SetInteger(idPedido);
    q.ExecSQL();
    q.Close();
}

// Returns the model itself so that the setters can be chained before salvar. The operation stays
// set after saving, so reusing the same model repeats it until another is chosen.
IPedidoItemModel& TPedidoItemModel::DefinirOperacao(int operacao)
{
    FOperacao = operacao;
    return *this;
}

IPedidoItemModel& TPedidoItemModel::DefinirItem(std::shared_ptr<IPedidoItem> item)
{
    // Ownership is shared: a caller that kept its pointer sees the same object that salvar will
    // read, including changes made after this call.
    FItem = std::move(item);
    return *this;
}

// For callers that do not need the id; the work and the result are those of the other overload.
bool TPedidoItemModel::salvar()
{
    int id = 0;
    return salvar(id);
}

bool TPedidoItemModel::salvar(int& id)
{
    // Always returns false so that a check can warn and leave in one statement. The line comes in
    // as a parameter because __LINE__ written in here would always give the lambda's own line.
    auto aviso = [](int linha, const QString& texto) {
        Tools->Aviso(Local(ClassePedidoItemModel, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!FItem) return aviso(__LINE__, QStringLiteral("O item do pedido não foi informado para salvar!"));
    // Set before the checks, so even a refused save leaves the item's current id in the caller's
    // variable; an insert replaces it with the generated one.
    id = FItem->GetID();
    if (FOperacao == 1) {
        if (FItem->GetID_PEDIDO() < 1) return aviso(__LINE__, QStringLiteral("Informe o pedido do item!"));
        if (FItem->GetProduto()->GetID() < 1) return aviso(__LINE__, QStringLiteral("Informe o produto do item!"));
        if (FItem->GetVendedor()->GetID() < 1) return aviso(__LINE__, QStringLiteral("Informe o vendedor do item!"));
        // A default Currency is zero, so zero and negative quantities are both refused.
        if (FItem->GetQTD() <= Currency())
            return aviso(__LINE__, QStringLiteral("Informe uma quantidade maior que zero!"));
    }

    int pedido = FItem->GetID_PEDIDO();
    QString cprod, descr;
    Currency qtd, valor, total;
    // Starts true because an insert has no row condition to miss; the update and the deletion
    // overwrite it with what RETURNING reported.
    bool mudou = true;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        switch (FOperacao) {
        case 1:
            // An item is born active and not invoiced, whatever its ATIVO and FATURADO say.
            // Terminal and user come from the session configuration, not from the item, while
            // description and price are copied from the item into the row.
            q.SetSQL(QStringLiteral(
                "INSERT INTO PEDIDO_ITENS\n"
                "  (ID_PEDIDO, PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, ATIVO, FATURADO,\n"
                "   DATA, HORA)\n"
                "VALUES\n"
                "  (:ID_PEDIDO, :PDV, :ID_USUARIO, :ID_VENDEDOR, :ID_PRODUTO, :DESCR, :VALOR, :QTD, TRUE, FALSE,\n"
                "   :DATA, :HORA)\n"
                "RETURNING(ID)"));
            q.ParamByName(QStringLiteral("ID_PEDIDO")).SetInteger(pedido);
            q.ParamByName(QStringLiteral("PDV")).SetInteger(Config->GetTerminal());
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
            q.ParamByName(QStringLiteral("ID_VENDEDOR")).SetInteger(FItem->GetVendedor()->GetID());
            q.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(FItem->GetProduto()->GetID());
            q.ParamByName(QStringLiteral("DESCR")).SetString(FItem->GetDESCR());
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(FItem->GetVALOR());
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(FItem->GetQTD());
            q.ParamByName(QStringLiteral("DATA")).SetDate(QDate::currentDate());
            q.ParamByName(QStringLiteral("HORA")).SetTime(QTime::currentTime());
            // Open instead of ExecSQL because the new ID comes back as a result row, read before
            // Close.
            q.Open();
            id = q.Fields(0).AsInteger();
            q.Close();
            // The new item is open, so a header marked as invoiced returns to not invoiced here,
            // in the same transaction as the insert.
            AtualizaFaturadoPedido(db, pedido);
            break;
        case 2:
            // Order and product are not changed by an update. ATIVO and FATURADO are not touched
            // either, so the counts behind the header's mark stay the same and no recount is
            // needed.
            q.SetSQL(QStringLiteral("UPDATE PEDIDO_ITENS SET\n"
                                    "  ID_VENDEDOR = :ID_VENDEDOR, DESCR = :DESCR, QTD = :QTD, VALOR = :VALOR\n"
                                    "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE\n"
                                    "RETURNING ID"));
            q.ParamByName(QStringLiteral("ID_VENDEDOR")).SetInteger(FItem->GetVendedor()->GetID());
            q.ParamByName(QStringLiteral("DESCR")).SetString(FItem->GetDESCR());
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(FItem->GetQTD());
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(FItem->GetVALOR());
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            // No returned row means the item no longer exists, was deleted or was already
            // invoiced. This must be read before Close discards the result.
            mudou = RestauranteComum::Retornou(q);
            q.Close();
            break;
        case 3:
            // Read before the UPDATE because the audit text needs the code, description and
            // amounts as stored, not as the item in memory has them.
            q.SetSQL(QStringLiteral("SELECT I.ID_PEDIDO, P.CPROD, I.DESCR, I.QTD, I.VALOR, I.TOTAL\n"
                                    "FROM PEDIDO_ITENS I JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO\n"
                                    "WHERE I.ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            // The order to recount comes from the database, so the value taken from the item is
            // dropped first and a missing row leaves zero.
            pedido = 0;
            if (!q.IsEmpty()) {
                pedido = q.FieldByName(QStringLiteral("ID_PEDIDO")).AsInteger();
                cprod = q.FieldByName(QStringLiteral("CPROD")).AsString();
                descr = q.FieldByName(QStringLiteral("DESCR")).AsString();
                qtd = q.FieldByName(QStringLiteral("QTD")).AsCurrency();
                valor = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
                total = q.FieldByName(QStringLiteral("TOTAL")).AsCurrency();
            }
            q.Close();
            // The row is kept and only marked inactive, with the moment of the deletion. An
            // invoiced item does not match the WHERE and so cannot be deleted this way.
            q.SetSQL(QStringLiteral("UPDATE PEDIDO_ITENS SET\n"
                                    "  ATIVO = FALSE, DATA_BAIXA = :DATA, HORA_BAIXA = :HORA\n"
                                    "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE\n"
                                    "RETURNING ID"));
            q.ParamByName(QStringLiteral("DATA")).SetDate(QDate::currentDate());
            q.ParamByName(QStringLiteral("HORA")).SetTime(QTime::currentTime());
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            mudou = RestauranteComum::Retornou(q);
            q.Close();
            if (mudou) AtualizaFaturadoPedido(db, pedido);
            break;
        default:
            break;
        }
        // When no row matched, the transaction ends without Confirma and the user is warned below.
        if (mudou) transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClassePedidoItemModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar o item do pedido!"),
                        TextoErro(e));
    }
    if (!mudou) return aviso(__LINE__, RestauranteComum::AvisoItemFechado);
    // Only a deletion is audited, and only after the transaction block has ended with a row really
    // changed, so a refused deletion leaves no record. The arg call with several texts replaces
    // them in one pass, so a "%1" inside a description is not taken for a marker.
    if (FOperacao == 3)
        NovoAuditoriaModel()->registra(
            QStringLiteral("PEDIDO_ITENS"), QStringLiteral("EXCLUSÃO"),
            QStringLiteral("%1 x R$ %2 = R$ %3").arg(qtd.ParaTextoBR(4), valor.ParaTextoBR(2), total.ParaTextoBR(2)),
            RestauranteComum::Travessao,
            QStringLiteral("Item excluído do pedido nº %1: %2 - %3").arg(pedido).arg(cprod, descr));
    return true;
}

std::shared_ptr<IPedidoItem> TPedidoItemModel::find(int id)
{
    auto item = NovoPedidoItem();
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID, ID_PEDIDO, PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD,\n"
                                " ATIVO, FATURADO, DATA, HORA, DATA_BAIXA, HORA_BAIXA\n"
                                "FROM PEDIDO_ITENS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const bool achou = !q.IsEmpty();
        // An id that is not found does not give a null pointer: the fields are filled from empty
        // values and the item is still returned. User, seller and product receive only their ids
        // here.
        auto campo = [&](const char* nome) { return achou ? q.FieldByName(QString::fromLatin1(nome)).Valor() : TValorBanco(); };
        item->SetID(campo("ID").AsInteger());
        item->SetID_PEDIDO(campo("ID_PEDIDO").AsInteger());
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
        LancaErroMetodo(ClassePedidoItemModel, QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar o item do pedido!"),
                        TextoErro(e));
    }
    return item;
}

bool TPedidoItemModel::faturar(int id)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // This first read finds the order of the item, needed later for the recount, and stops
        // early when the item is no longer open.
        q.SetSQL(QStringLiteral("SELECT ID, ID_PEDIDO FROM PEDIDO_ITENS\n"
                                "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const int lido = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
        const int pedido = q.IsEmpty() ? 0 : q.Fields(1).AsInteger();
        q.Close();
        // The id <= 0 test is not redundant: with id 0 and no row, lido is also 0 and the
        // comparison alone would let it through.
        if (id <= 0 || lido != id) {
            return false;
        }
        // The conditions are repeated because another terminal may have invoiced or deleted the
        // item after the SELECT; RETURNING tells whether this call was the one that changed it.
        q.SetSQL(QStringLiteral("UPDATE PEDIDO_ITENS SET\n"
                                "  FATURADO = TRUE, DATA_BAIXA = :DATA, HORA_BAIXA = :HORA\n"
                                "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE\n"
                                "RETURNING ID"));
        q.ParamByName(QStringLiteral("DATA")).SetDate(QDate::currentDate());
        q.ParamByName(QStringLiteral("HORA")).SetTime(QTime::currentTime());
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        const bool faturou = RestauranteComum::Retornou(q);
        q.Close();
        if (!faturou) {
            return false;
        }
        // Runs after the UPDATE, so that the item just invoiced is already counted, and before
        // Confirma, so that both changes are committed together.
        AtualizaFaturadoPedido(db, pedido);
        transacao.Confirma();
        return true;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClassePedidoItemModel, QStringLiteral("faturar"), __LINE__, QStringLiteral("Erro ao faturar o item do pedido!"),
                        TextoErro(e));
    }
}

int TPedidoItemModel::Count(int idPedido)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // COUNT gives one row even when nothing matches, so an order without active items returns
        // 0.
        q.SetSQL(QStringLiteral("SELECT COUNT(ID) AS QTD FROM PEDIDO_ITENS\n"
                                "WHERE ID_PEDIDO = :ID_PEDIDO AND ATIVO = TRUE"));
        q.ParamByName(QStringLiteral("ID_PEDIDO")).SetInteger(idPedido);
        q.Open();
        const int n = q.Fields(0).AsInteger();
        q.Close();
        transacao.Confirma();
        return n;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClassePedidoItemModel, QStringLiteral("Count"), __LINE__, QStringLiteral("Erro ao contar os itens do pedido!"),
                        TextoErro(e));
    }
}

void TPedidoItemModel::get(QStandardItemModel& dados, int idPedido)
{
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // SEQ is numbered after the WHERE is applied, so it has no gaps: with items 10, 12 and 15
        // and 12 already invoiced, the list shows 1 and 2. It is a position on screen that shifts
        // as items close; ID is what identifies the row.
        q.SetSQL(QStringLiteral("SELECT CAST(' ' AS VARCHAR(1)) AS SEL,\n"
                                " ROW_NUMBER() OVER (ORDER BY I.ID) AS SEQ, I.ID, I.ID_PRODUTO, P.CPROD AS CODIGO,\n"
                                " I.DESCR, I.VALOR, I.QTD, I.TOTAL, I.ID_VENDEDOR, V.NOME AS VENDEDOR, I.DATA, I.HORA\n"
                                "FROM PEDIDO_ITENS I\n"
                                "JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO\n"
                                "JOIN VENDEDORES V ON V.ID = I.ID_VENDEDOR\n"
                                "WHERE I.ID_PEDIDO = :ID_PEDIDO AND I.ATIVO = TRUE AND I.FATURADO = FALSE\n"
                                "ORDER BY I.ID"));
        q.ParamByName(QStringLiteral("ID_PEDIDO")).SetInteger(idPedido);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClassePedidoItemModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os itens do pedido!"),
                        TextoErro(e));
    }
}

std::shared_ptr<IPedidoItemModel> NovoPedidoItemModel()
{
    return NovaInstancia<IPedidoItemModel, TPedidoItemModel>();
}
