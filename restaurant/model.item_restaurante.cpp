/*
 * Saves, bills, counts and lists items of restaurant tables and of orders with one set of SQL
 * statements, taking table and column names from a per-type record. Callers set the operation and
 * the item, then call salvar; the other methods need neither. The model's methods open their own
 * transaction, while BaixaItemFaturado and AtualizaFaturadoPedido run inside the caller's. Changes
 * to an existing item apply just while its row is still open, which settles the case of two
 * terminals acting on the same item.
 */
#include "restaurant/model.item_restaurante.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "masterdata/model.limites_valores.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "restaurant/restaurante.comum.h"

#include <QStandardItemModel>

// Tabela, coluna do dono, apelido da tabela nas consultas e textos de cada
// tipo de item. Os títulos dos avisos seguem com o nome de classe de cada
// tipo, como o operador e o suporte conhecem.
struct TTipoItemDados {
    QString Classe;
    // Replaces %1 in the SQL texts; names cannot be bound as parameters, so Tabela, Dono and
    // Apelido must stay constants from this code.
    QString Tabela;
    // Owner column, and also the name of its parameter: with MESA, "%2 = :%2" becomes "MESA =
    // :MESA".
    QString Dono;
    // Qualifies columns in the statements that join PRODUTOS or VENDEDORES, where ID exists in
    // more than one table. It must differ from their aliases P and V.
    QString Apelido;
    // "da mesa" / "do pedido", nos textos de erro de um item.
    QString DeUm;
    QString SemItem;
    QString SemDono;
    QString ErroOcupadas;
    // O dono no texto da auditoria da exclusão ("da mesa 05", "do pedido nº 12").
    QString (*DonoNaAuditoria)(int dono);
    // Os pedidos refazem a marca FATURADO do cabeçalho na mesma transação.
    bool RefazPedido;
};

namespace {

// Values are matched to fields by position. Most are QString, so swapping two of them still
// compiles and yields wrong SQL or messages.
const TTipoItemDados ItensDaMesa{
    QStringLiteral("TMesaItemModel"),
    QStringLiteral("MESA_ITENS"),
    QStringLiteral("MESA"),
    QStringLiteral("M"),
    QStringLiteral("da mesa"),
    QStringLiteral("O item da mesa não foi informado para salvar!"),
    QStringLiteral("Informe o número da mesa!"),
    QStringLiteral("Erro ao verificar as mesas ocupadas!"),
    [](int mesa) { return QStringLiteral("da mesa %1").arg(RestauranteComum::DoisDigitos(mesa)); },
    false,
};

const TTipoItemDados ItensDoPedido{
    QStringLiteral("TPedidoItemModel"),
    QStringLiteral("PEDIDO_ITENS"),
    QStringLiteral("ID_PEDIDO"),
    QStringLiteral("I"),
    QStringLiteral("do pedido"),
    QStringLiteral("O item do pedido não foi informado para salvar!"),
    QStringLiteral("Informe o pedido do item!"),
    QStringLiteral("Erro ao verificar os pedidos com itens abertos!"),
    [](int pedido) { return QStringLiteral("do pedido nº %1").arg(pedido); },
    true,
};

// The reference points to a constant that lives until the program ends, so callers can keep it.
const TTipoItemDados& DadosDoTipo(TTipoItemRestaurante tipo)
{
    return tipo == TTipoItemRestaurante::Pedido ? ItensDoPedido : ItensDaMesa;
}

} // namespace

namespace {

// Por que o pedido não recebe item novo; vazio quando recebe (aberto, ou
// não encontrado: a chave estrangeira responde por este).
QString PedidoFechado(TQuorDB& db, int idPedido)
{
    // Query2 keeps this read apart from db.Query, which salvar uses for its own statements.
    TQuorQuery& q = db.Query2;
    q.SetSQL(QStringLiteral("SELECT TIPO, ATIVO, FATURADO, DATA_BAIXA, HORA_BAIXA FROM PEDIDOS WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(idPedido);
    q.Open();
    QString motivo;
    if (!q.IsEmpty()) {
        const QString doc = QStringLiteral("%1 nº %2")
                                .arg(q.FieldByName(QStringLiteral("TIPO")).AsInteger() == 0 ? QStringLiteral("O orçamento")
                                                                                           : QStringLiteral("O pedido"))
                                .arg(idPedido);
        // Cancelled is tested first, so an order both cancelled and billed reports the
        // cancellation.
        if (!q.FieldByName(QStringLiteral("ATIVO")).AsBoolean())
            motivo = doc + QStringLiteral(" está cancelado e não recebe mais itens.");
        else if (q.FieldByName(QStringLiteral("FATURADO")).AsBoolean())
            motivo = doc +
                     QStringLiteral(" já foi faturado em %1 às %2 e não recebe mais itens. Para vender mais, abra um novo.")
                         .arg(q.FieldByName(QStringLiteral("DATA_BAIXA")).AsDate().toString(QStringLiteral("dd/MM/yyyy")),
                              q.FieldByName(QStringLiteral("HORA_BAIXA")).AsTime().toString(QStringLiteral("HH:mm")));
    }
    q.Close();
    return motivo;
}

} // namespace

// Derives the header's state from its items: billed when at least one item is billed and no active
// one remains open. Runs in the caller's transaction and has to be called after the item change,
// since it counts what is stored at that moment. Two billed and one open give ABERTOS 1 and false;
// deleting the open one gives ABERTOS 0, FATURADOS 2 and true.
void AtualizaFaturadoPedido(TQuorDB& db, int idPedido)
{
    if (idPedido <= 0) return;
    TQuorQuery& q = db.Query2;
    // An aggregate without GROUP BY returns one row even when the order has no items, so the
    // fields can be read without an IsEmpty test.
    q.SetSQL(QStringLiteral("SELECT\n"
                            "  SUM(CASE WHEN ATIVO = TRUE AND FATURADO = FALSE THEN 1 ELSE 0 END) AS ABERTOS,\n"
                            "  SUM(CASE WHEN FATURADO = TRUE THEN 1 ELSE 0 END) AS FATURADOS\n"
                            "FROM PEDIDO_ITENS WHERE ID_PEDIDO = :ID_PEDIDO"));
    q.ParamByName(QStringLiteral("ID_PEDIDO")).SetInteger(idPedido);
    q.Open();
    const int abertos = q.FieldByName(QStringLiteral("ABERTOS")).AsInteger();
    const int faturados = q.FieldByName(QStringLiteral("FATURADOS")).AsInteger();
    q.Close();
    // Requiring a billed item keeps an order with no items, or with just cancelled and unbilled
    // ones, from counting as billed.
    const bool faturado = faturados > 0 && abertos == 0;
    q.SetSQL(QStringLiteral("UPDATE PEDIDOS SET FATURADO = :FATURADO, DATA_BAIXA = :DATA, HORA_BAIXA = :HORA\n"
                            "WHERE ID = :ID AND ATIVO = TRUE"));
    q.ParamByName(QStringLiteral("FATURADO")).SetBoolean(faturado);
    if (faturado) {
        RestauranteComum::PoeDataHoraNaUF(q);
    } else {
        // Back to null, so an order that is open again does not keep an old closing date.
        q.ParamByName(QStringLiteral("DATA")).Clear();
        q.ParamByName(QStringLiteral("HORA")).Clear();
    }
    q.ParamByName(QStringLiteral("ID")).SetInteger(idPedido);
    q.ExecSQL();
    q.Close();
}

TItemRestauranteModel::TItemRestauranteModel(TTipoItemRestaurante tipo, std::shared_ptr<IConfigSessao> sessao)
    : FTipoItem(tipo), FTipo(DadosDoTipo(tipo)), Config(std::move(sessao))
{
}

// 1 inserts, 2 updates and 3 deactivates the item; it must be set before salvar. Returning the
// model lets the calls be chained.
IItemRestauranteModel& TItemRestauranteModel::DefinirOperacao(int operacao)
{
    FOperacao = operacao;
    return *this;
}

IItemRestauranteModel& TItemRestauranteModel::DefinirItem(std::shared_ptr<IItemRestaurante> item)
{
    FItem = std::move(item);
    return *this;
}

bool TItemRestauranteModel::salvar()
{
    int id = 0;
    return salvar(id);
}

// Validates, writes in one transaction, then reports. Returns false after a warning for refused
// input or an item already closed; exceptions go to LancaErroMetodo instead. id receives the
// item's ID, replaced by the generated one after an insert.
bool TItemRestauranteModel::salvar(int& id)
{
    const TTipoItemDados& t = FTipo;
    // Always returns false, so a check can warn and leave in one statement; the line is an
    // argument, so __LINE__ marks the check that failed.
    auto aviso = [&t](int linha, const QString& texto) {
        Tools->Aviso(Local(t.Classe, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    // Um item do outro tipo seria gravado na tabela errada.
    if (!FItem || FItem->GetTipo() != FTipoItem) return aviso(__LINE__, t.SemItem);
    id = FItem->GetID();
    if (FOperacao == 1) {
        if (FItem->GetDONO() < 1) return aviso(__LINE__, t.SemDono);
        if (FItem->GetProduto()->GetID() < 1) return aviso(__LINE__, QStringLiteral("Informe o produto do item!"));
        if (FItem->GetVendedor()->GetID() < 1) return aviso(__LINE__, QStringLiteral("Informe o vendedor do item!"));
        if (FItem->GetQTD() <= Currency())
            return aviso(__LINE__, QStringLiteral("Informe uma quantidade maior que zero!"));
    }
    if (FOperacao == 1 || FOperacao == 2) {
        // SetVALOR lets negatives through, so they are stopped here; DESCR is passed to name the
        // item in the message. Deletion skips the check, so an item with a negative price can
        // still be removed.
        const QString fora = LimitesValores::ConferePrecoNegativo(FItem->GetVALOR(), QStringLiteral("O valor"), FItem->GetDESCR());
        if (!fora.isEmpty()) return aviso(__LINE__, fora);
    }

    // Linha excluída, lida antes para a auditoria.
    int dono = FItem->GetDONO();
    QString cprod, descr;
    Currency qtd, valor, total;
    // Stays true for the insert; operations 2 and 3 set it to whether the conditional UPDATE hit a
    // row.
    bool mudou = true;
    // Carries the refusal out of the try block: the INSERT and Confirma are skipped, and the
    // warning is shown after the transaction object is gone.
    QString recusa;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        switch (FOperacao) {
        case 1:
            if (t.RefazPedido) {
                // Um pedido faturado ou cancelado não volta a ser aberto por um
                // item novo: o que foi cobrado sairia de novo como devido.
                const QString fechado = PedidoFechado(db, dono);
                if (!fechado.isEmpty()) {
                    recusa = fechado;
                    break;
                }
            }
            q.SetSQL(QStringLiteral(
                         "INSERT INTO %1\n"
                         "  (%2, PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, ATIVO, FATURADO, DATA, HORA)\n"
                         "VALUES\n"
                         "  (:%2, :PDV, :ID_USUARIO, :ID_VENDEDOR, :ID_PRODUTO, :DESCR, :VALOR, :QTD, TRUE, FALSE, :DATA, :HORA)\n"
                         "RETURNING(ID)")
                         .arg(t.Tabela, t.Dono));
            q.ParamByName(t.Dono).SetInteger(dono);
            // Terminal and user come from the session; whatever the item holds in its own PDV and
            // Usuario is ignored.
            q.ParamByName(QStringLiteral("PDV")).SetInteger(Config->GetTerminal());
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
            q.ParamByName(QStringLiteral("ID_VENDEDOR")).SetInteger(FItem->GetVendedor()->GetID());
            q.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(FItem->GetProduto()->GetID());
            q.ParamByName(QStringLiteral("DESCR")).SetString(FItem->GetDESCR());
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(FItem->GetVALOR());
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(FItem->GetQTD());
            RestauranteComum::PoeDataHoraNaUF(q);
            // Open rather than ExecSQL, because the INSERT returns a row with the generated ID.
            q.Open();
            id = q.Fields(0).AsInteger();
            q.Close();
            if (t.RefazPedido) AtualizaFaturadoPedido(db, dono);
            break;
        case 2:
            // Owner, product, terminal and user are not in the SET list, so an edit keeps those
            // from the insertion. The WHERE leaves out cancelled and billed rows; RETURNING then
            // gives no row and mudou becomes false.
            q.SetSQL(QStringLiteral("UPDATE %1 SET\n"
                                    "  ID_VENDEDOR = :ID_VENDEDOR, DESCR = :DESCR, QTD = :QTD, VALOR = :VALOR\n"
                                    "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE\n"
                                    "RETURNING ID")
                         .arg(t.Tabela));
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
            // Reads the row before it is deactivated, from the database and not from FItem, so the
            // audit text shows what was stored.
            q.SetSQL(QStringLiteral("SELECT %3.%2, P.CPROD, %3.DESCR, %3.QTD, %3.VALOR, %3.TOTAL\n"
                                    "FROM %1 %3 JOIN PRODUTOS P ON P.ID = %3.ID_PRODUTO\n"
                                    "WHERE %3.ID = :ID")
                         .arg(t.Tabela, t.Dono, t.Apelido));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            // Cleared so that a missing row leaves no owner from FItem; AtualizaFaturadoPedido
            // ignores 0.
            dono = 0;
            if (!q.IsEmpty()) {
                dono = q.FieldByName(t.Dono).AsInteger();
                cprod = q.FieldByName(QStringLiteral("CPROD")).AsString();
                descr = q.FieldByName(QStringLiteral("DESCR")).AsString();
                qtd = q.FieldByName(QStringLiteral("QTD")).AsCurrency();
                valor = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
                total = q.FieldByName(QStringLiteral("TOTAL")).AsCurrency();
            }
            q.Close();
            // The deletion is logical: the row remains with ATIVO false and a closing date, and
            // queries on active items stop returning it.
            q.SetSQL(QStringLiteral("UPDATE %1 SET\n"
                                    "  ATIVO = FALSE, DATA_BAIXA = :DATA, HORA_BAIXA = :HORA\n"
                                    "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE\n"
                                    "RETURNING ID")
                         .arg(t.Tabela));
            RestauranteComum::PoeDataHoraNaUF(q);
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            mudou = RestauranteComum::Retornou(q);
            q.Close();
            // Removing the last open item can turn the order into a billed one, if others were
            // billed.
            if (mudou && t.RefazPedido) AtualizaFaturadoPedido(db, dono);
            break;
        default:
            break;
        }
        if (mudou && recusa.isEmpty()) transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(t.Classe, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar o item %1!").arg(t.DeUm),
                        TextoErro(e));
    }
    // Outro terminal fechou o item antes: nada mudou, e dizer que mudou
    // deixaria uma auditoria do que não aconteceu.
    if (!recusa.isEmpty()) return aviso(__LINE__, recusa);
    if (!mudou) return aviso(__LINE__, RestauranteComum::AvisoItemFechado);
    // Reached after Confirma, so the audit describes a deletion that is already stored.
    if (FOperacao == 3)
        NovoAuditoriaModel()->registra(
            t.Tabela, QStringLiteral("EXCLUSÃO"),
            QStringLiteral("%1 x R$ %2 = R$ %3").arg(qtd.ParaTextoBR(4), valor.ParaTextoBR(2), total.ParaTextoBR(2)),
            RestauranteComum::Travessao,
            QStringLiteral("Item excluído %1: %2 - %3").arg(t.DonoNaAuditoria(dono), cprod, descr));
    return true;
}

// Returns a new item of the model's type even when no row matches, not a null pointer.
std::shared_ptr<IItemRestaurante> TItemRestauranteModel::find(int id)
{
    const TTipoItemDados& t = FTipo;
    auto item = NovoItemRestaurante(FTipoItem);
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID, %2, PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD,\n"
                                " ATIVO, FATURADO, DATA, HORA, DATA_BAIXA, HORA_BAIXA\n"
                                "FROM %1 WHERE ID = :ID")
                     .arg(t.Tabela, t.Dono));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const bool achou = !q.IsEmpty();
        // Gives a default TValorBanco when no row came back, so the setters below run the same way
        // in both cases.
        auto campo = [&](const QString& nome) { return achou ? q.FieldByName(nome).Valor() : TValorBanco(); };
        item->SetID(campo(QStringLiteral("ID")).AsInteger());
        item->SetDONO(campo(t.Dono).AsInteger());
        item->SetPDV(campo(QStringLiteral("PDV")).AsInteger());
        item->GetUsuario()->SetID(campo(QStringLiteral("ID_USUARIO")).AsInteger());
        item->GetVendedor()->SetID(campo(QStringLiteral("ID_VENDEDOR")).AsInteger());
        item->GetProduto()->SetID(campo(QStringLiteral("ID_PRODUTO")).AsInteger());
        item->SetDESCR(campo(QStringLiteral("DESCR")).AsString());
        // TOTAL is not read: these two setters rebuild it from VALOR and QTD.
        item->SetVALOR(campo(QStringLiteral("VALOR")).AsCurrency());
        item->SetQTD(campo(QStringLiteral("QTD")).AsCurrency());
        item->SetATIVO(campo(QStringLiteral("ATIVO")).AsBoolean());
        item->SetFATURADO(campo(QStringLiteral("FATURADO")).AsBoolean());
        item->SetDATA(campo(QStringLiteral("DATA")).AsDate());
        item->SetHORA(campo(QStringLiteral("HORA")).AsTime());
        item->SetDATA_BAIXA(campo(QStringLiteral("DATA_BAIXA")).AsDate());
        item->SetHORA_BAIXA(campo(QStringLiteral("HORA_BAIXA")).AsTime());
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(t.Classe, QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar o item %1!").arg(t.DeUm),
                        TextoErro(e));
    }
    return item;
}

// Marks an open item as billed, inside a transaction the caller has opened and must confirm.
// Returns false when the ID is not positive or the item is missing, cancelled or already billed.
// It uses db.Query, so a result the caller had open there is closed.
bool BaixaItemFaturado(TQuorDB& db, TTipoItemRestaurante tipo, int id)
{
    const TTipoItemDados& t = DadosDoTipo(tipo);
    TQuorQuery& q = db.Query;
    q.Close();
    q.SetSQL(QStringLiteral("SELECT ID, %2 FROM %1\n"
                            "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE")
                 .arg(t.Tabela, t.Dono));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    const int lido = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
    const int dono = q.IsEmpty() ? 0 : q.Fields(1).AsInteger();
    q.Close();
    if (id <= 0 || lido != id) return false;
    // A leitura acima não reserva a linha: a gravação condicional decide.
    q.SetSQL(QStringLiteral("UPDATE %1 SET\n"
                            "  FATURADO = TRUE, DATA_BAIXA = :DATA, HORA_BAIXA = :HORA\n"
                            "WHERE ID = :ID AND ATIVO = TRUE AND FATURADO = FALSE\n"
                            "RETURNING ID")
                 .arg(t.Tabela));
    RestauranteComum::PoeDataHoraNaUF(q);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.ExecSQL();
    // Two terminals may both read the item as open; the second UPDATE then matches no row, and
    // this gives false.
    const bool faturou = RestauranteComum::Retornou(q);
    q.Close();
    if (!faturou) return false;
    if (t.RefazPedido) AtualizaFaturadoPedido(db, dono);
    return true;
}

// Bills one item in a transaction of its own. A false result leaves before Confirma.
bool TItemRestauranteModel::faturar(int id)
{
    const TTipoItemDados& t = FTipo;
    TQuorDB db;
    try {
        TTransacao transacao(db);
        if (!BaixaItemFaturado(db, FTipoItem, id)) return false;
        transacao.Confirma();
        return true;
    } catch (const std::exception& e) {
        LancaErroMetodo(t.Classe, QStringLiteral("faturar"), __LINE__, QStringLiteral("Erro ao faturar o item %1!").arg(t.DeUm),
                        TextoErro(e));
    }
}

// Counts active items, billed ones included, unlike getOcupadas, which leaves billed ones out.
int TItemRestauranteModel::Count(int dono)
{
    const TTipoItemDados& t = FTipo;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT COUNT(ID) AS QTD FROM %1\n"
                                "WHERE %2 = :%2 AND ATIVO = TRUE")
                     .arg(t.Tabela, t.Dono));
        q.ParamByName(t.Dono).SetInteger(dono);
        q.Open();
        const int n = q.Fields(0).AsInteger();
        q.Close();
        transacao.Confirma();
        return n;
    } catch (const std::exception& e) {
        LancaErroMetodo(t.Classe, QStringLiteral("Count"), __LINE__, QStringLiteral("Erro ao contar os itens %1!").arg(t.DeUm),
                        TextoErro(e));
    }
}

void TItemRestauranteModel::get(QStandardItemModel& dados, int dono)
{
    Lista(dados, dono, false);
}

void TItemRestauranteModel::getFaturados(QStandardItemModel& dados, int dono)
{
    Lista(dados, dono, true);
}

// Shared by get and getFaturados, which differ just in the FATURADO literal put into %4. Items
// come in ID order, numbered from 1 in SEQ; SEL starts as a blank ready for the mark. The inner
// joins leave out an item without a matching product or seller.
void TItemRestauranteModel::Lista(QStandardItemModel& dados, int dono, bool faturados)
{
    const TTipoItemDados& t = FTipo;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT CAST(' ' AS VARCHAR(1)) AS SEL,\n"
                                " ROW_NUMBER() OVER (ORDER BY %3.ID) AS SEQ, %3.ID, %3.ID_PRODUTO, P.CPROD AS CODIGO,\n"
                                " %3.DESCR, %3.VALOR, %3.QTD, %3.TOTAL, %3.ID_VENDEDOR, V.NOME AS VENDEDOR, %3.DATA, %3.HORA\n"
                                "FROM %1 %3\n"
                                "JOIN PRODUTOS P ON P.ID = %3.ID_PRODUTO\n"
                                "JOIN VENDEDORES V ON V.ID = %3.ID_VENDEDOR\n"
                                "WHERE %3.%2 = :%2 AND %3.ATIVO = TRUE AND %3.FATURADO = %4\n"
                                "ORDER BY %3.ID")
                     .arg(t.Tabela, t.Dono, t.Apelido, faturados ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
        q.ParamByName(t.Dono).SetInteger(dono);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(t.Classe, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os itens %1!").arg(t.DeUm),
                        TextoErro(e));
    }
}

void TItemRestauranteModel::getOcupadas(QStandardItemModel& dados)
{
    const TTipoItemDados& t = FTipo;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // Gives one row per owner with open items, so an owner without open items is absent from
        // the result. Three open items of 10, 5 and 2.50 on one table give QTD_ITENS 3 and TOTAL
        // 17.50.
        q.SetSQL(QStringLiteral("SELECT %2, COUNT(ID) AS QTD_ITENS, COALESCE(SUM(TOTAL), 0) AS TOTAL\n"
                                "FROM %1\n"
                                "WHERE ATIVO = TRUE AND FATURADO = FALSE\n"
                                "GROUP BY %2\n"
                                "ORDER BY %2")
                     .arg(t.Tabela, t.Dono));
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(t.Classe, QStringLiteral("getOcupadas"), __LINE__, t.ErroOcupadas, TextoErro(e));
    }
}

// The type passed here decides both the table used and the items salvar accepts, so tables and
// orders need separate models.
std::shared_ptr<IItemRestauranteModel> NovoItemRestauranteModel(TTipoItemRestaurante tipo)
{
    return std::make_shared<TItemRestauranteModel>(tipo);
}
