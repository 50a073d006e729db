/*
 * Keeps the lines of the sale in progress in CAIXA_ITENS, in step with product stock and with the
 * table or order items they came from. Callers chain the Definir methods to set mode, item and
 * perhaps a connection, then call salvar, which inserts (1), updates (2) or deletes (3) and moves
 * stock in the same transaction. Quantity and unit price edits load the line with find and save it
 * through mode 2. limparPDV gives stock back and reopens the origins, while esvaziaPDV only
 * deletes the rows. Audit records are written after the change is confirmed.
 */
#include "pos/model.caixa_item.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorComandos.h"
#include "data/QuorDB.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "masterdata/model.limites_valores.h"
#include "pos/model.pos_comum.h"

#include <QStandardItemModel>

using namespace PosComum;

namespace {
const QString ClasseCaixaItemModel = QStringLiteral("TCaixaItemModel");
const QString Travessao = QStringLiteral("\u2014");

// Total de uma linha lida para a auditoria, contado aqui (a linha gravada
// antes dos limites pode ter um total que o banco não consegue calcular).
std::optional<Currency> TotalDaLinha(Currency valor, Currency qtd, Currency desconto)
{
    // The limits are tested before any multiplication. A line outside them yields nullopt, which
    // TextoTotal turns into words, so its deletion can still be audited.
    if (LimitesValores::LinhaForaDoLimite(valor, qtd) || !LimitesValores::ConferePreco(desconto, {}).isEmpty())
        return std::nullopt;
    // A mesma conta do banco: produto exato (8 casas) menos o desconto, com 2
    // casas e a metade para longe do zero.
    const __int128 oito = __int128(valor.Bruto()) * qtd.Bruto() - __int128(desconto.Bruto()) * Currency::Escala;
    // For a price of 1.2350, quantity 1 and no discount, oito is 123500000 and passo 1000000. That
    // gives 123 cents and a rest of 500000, exactly half, so it goes up to 124. The final × 100
    // takes cents back to the 4 decimals of Bruto: 12400, or 1.24.
    const __int128 passo = __int128(Currency::Escala) * 100; // de 8 para 2 casas
    // The sign is taken off before rounding and put back after, so a discount larger than the line
    // also rounds its half away from zero.
    const __int128 absoluto = oito < 0 ? -oito : oito;
    __int128 centavos = absoluto / passo;
    if ((absoluto % passo) * 2 >= passo) ++centavos;
    return Currency::DeBruto(int64_t(oito < 0 ? -centavos : centavos) * 100);
}

QString TextoTotal(std::optional<Currency> total)
{
    return total ? (*total).ParaTextoBR(2) : QStringLiteral("(fora do limite)");
}

// As linhas do carrinho de que se fala: uma só (idLinha acima de 0) ou todas
// as do terminal.
QString FiltroLinhas(int idLinha)
{
    return idLinha > 0 ? QStringLiteral("C.ID = :ID_LINHA") : QStringLiteral("C.PDV = :PDV");
}

// Must get the same idLinha as the FiltroLinhas call that built the SQL, because the text holds
// only one of the two parameters. With 0, the filter covers the whole cart of the terminal.
void PoeFiltroLinhas(TQuorQuery& q, int pdv, int idLinha)
{
    if (idLinha > 0)
        q.ParamByName(QStringLiteral("ID_LINHA")).SetInteger(idLinha);
    else
        q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
}

// Linhas que saem do carrinho sem venda: o item de mesa ou de pedido de cada
// uma volta a ficar aberto na origem, na mesma transação da saída. O pedido
// volta a ser aberto; o de um pedido cancelado nesse meio sai como os outros
// abertos dele saíram no cancelamento.
void DevolveOrigem(TQuorDB& db, int pdv, int idLinha)
{
    // Has to run before the lines are deleted: each statement below finds the origin items through
    // CAIXA_ITENS and would match nothing afterwards.
    const QString filtro = FiltroLinhas(idLinha);
    // agora is true just for the statement that has :DATA and :HORA; the others clear those
    // columns and have no such parameters.
    auto executa = [&](const QString& sql, bool agora) {
        TQuorQuery& q = ComandoSQL(db, sql, db.Query);
        PoeFiltroLinhas(q, pdv, idLinha);
        if (agora) PoeAgoraDoCaixa(q);
        q.ExecSQL();
        q.Close();
    };
    executa(QStringLiteral("UPDATE MESA_ITENS SET FATURADO = FALSE, DATA_BAIXA = NULL, HORA_BAIXA = NULL\n"
                           "WHERE ATIVO = TRUE AND FATURADO = TRUE\n"
                           "  AND ID IN (SELECT C.ID_MESA_ITEM FROM CAIXA_ITENS C WHERE %1)")
                .arg(filtro),
            false);
    const QString itensDoPedido = QStringLiteral("SELECT C.ID_PEDIDO_ITEM FROM CAIXA_ITENS C WHERE %1").arg(filtro);
    // The order is reopened before its items because it is found through items still marked
    // FATURADO. Once the next statement clears that mark, this one would no longer find the order.
    executa(QStringLiteral("UPDATE PEDIDOS SET FATURADO = FALSE, DATA_BAIXA = NULL, HORA_BAIXA = NULL\n"
                           "WHERE ATIVO = TRUE AND ID IN (SELECT I.ID_PEDIDO FROM PEDIDO_ITENS I\n"
                           "  WHERE I.ATIVO = TRUE AND I.FATURADO = TRUE AND I.ID IN (%1))")
                .arg(itensDoPedido),
            false);
    // Restricted to active orders; items of cancelled ones are left for the statement below, so
    // each item follows one of the two paths.
    executa(QStringLiteral("UPDATE PEDIDO_ITENS SET FATURADO = FALSE, DATA_BAIXA = NULL, HORA_BAIXA = NULL\n"
                           "WHERE ATIVO = TRUE AND FATURADO = TRUE AND ID IN (%1)\n"
                           "  AND ID_PEDIDO IN (SELECT P.ID FROM PEDIDOS P WHERE P.ATIVO = TRUE)")
                .arg(itensDoPedido),
            false);
    // An item of a cancelled order is not reopened: it becomes inactive as well, with the current
    // date and time as its write-off.
    executa(QStringLiteral("UPDATE PEDIDO_ITENS SET ATIVO = FALSE, FATURADO = FALSE, DATA_BAIXA = :DATA, HORA_BAIXA = :HORA\n"
                           "WHERE ATIVO = TRUE AND FATURADO = TRUE AND ID IN (%1)\n"
                           "  AND ID_PEDIDO IN (SELECT P.ID FROM PEDIDOS P WHERE P.ATIVO = FALSE)")
                .arg(itensDoPedido),
            true);
}

// Everything not above zero becomes 0, which the tests for a table or order origin read as none.
int ZeroNulo(int id)
{
    return id > 0 ? id : 0;
}
} // namespace

ICaixaItemModel& TCaixaItemModel::DefinirModo(int modo)
{
    FModo = modo;
    return *this;
}

ICaixaItemModel& TCaixaItemModel::DefinirItem(std::shared_ptr<ICaixaItem> item)
{
    FItem = std::move(item);
    return *this;
}

// Only the pointer is kept, so the connection must outlive its use by this model. Methods that
// open their own TQuorDB, such as find, Quantidade and limparPDV, do not use it.
ICaixaItemModel& TCaixaItemModel::DefinirConexao(TQuorDB* db)
{
    FConexao = db;
    return *this;
}

bool TCaixaItemModel::salvar()
{
    int id = 0;
    return salvar(id);
}

// id starts as the item's own ID and changes only on an insert, to the new row's ID, or to 0 when
// the terminal has no open register. The item object itself does not receive the new ID, so a
// caller that needs it must take it from here.
bool TCaixaItemModel::salvar(int& id)
{
    auto aviso = [](int linha, const QString& texto) {
        Tools->Aviso(Local(ClasseCaixaItemModel, QStringLiteral("salvar"), linha), texto);
        return false;
    };
    if (!FItem) return aviso(__LINE__, QStringLiteral("O item do caixa não foi informado para salvar!"));
    id = FItem->GetID();
    const int pdv = Config->GetTerminal();
    // These checks come before the connection is taken, so a refusal here has no transaction to
    // undo. They apply to inserts only: an update does not write the product.
    if (FModo == 1) {
        if (FItem->GetProduto()->GetID() <= 0) return aviso(__LINE__, QStringLiteral("Informe o produto do item!"));
        if (FItem->GetVendedor()->GetID() <= 0) return aviso(__LINE__, QStringLiteral("Informe o vendedor do item!"));
        if (FItem->GetQTD() <= Currency()) return aviso(__LINE__, QStringLiteral("Informe uma quantidade maior que zero!"));
    }

    // A conferência do caixa aberto e a gravação da linha numa transação só
    // (read committed: a leitura vê o mesmo que numa transação à parte logo
    // antes); com a conexão do chamador, na dele. Um aviso só aparece com a
    // transação própria já desfeita.
    TUsoConexao uso(FConexao);
    TQuorDB& db = uso.db();
    auto recusa = [&uso, &aviso](int linha, const QString& texto) {
        uso.Desfaz();
        return aviso(linha, texto);
    };
    const QString semCaixa =
        QStringLiteral("Não há caixa aberto no terminal (PDV %1). Abra o caixa antes de lançar itens!").arg(pdv);
    if (FModo == 1 || FModo == 2) {
        // o item guarda 0 no lugar de um valor negativo: as duas coisas se recusam aqui
        QString recusado;
        if (FItem->GetVALOR() <= Currency())
            recusado = QStringLiteral("O valor do item deve ser maior que zero!");
        else
            recusado = LimitesValores::ConfereLinha(FItem->GetVALOR(), FItem->GetQTD(), FItem->GetDESCONTO());
        // O terminal sem caixa aberto é dito antes do valor recusado. A linha
        // boa confere o caixa no mesmo comando que a grava (abaixo).
        if (!recusado.isEmpty()) {
            // Only an insert depends on an open register; updating or deleting an existing line
            // does not test for one.
            if (FModo == 1 && PosComum::CaixaAbertoDoPDV(db, pdv) == 0) return recusa(__LINE__, semCaixa);
            return recusa(__LINE__, recusado);
        }
    }

    // Linha excluída: valores guardados para a auditoria.
    QString descr;
    // Filled in mode 3 from the stored row, not from FItem, because the audit is written after the
    // row is gone.
    Currency qtd, valor;
    std::optional<Currency> total;
    bool excluiu = false;
    try {
        switch (FModo) {
        case 3: {
            TQuorQuery& q = ComandoSQL(
                db, QStringLiteral("SELECT ID_PRODUTO, DESCR, QTD, VALOR, DESCONTO FROM CAIXA_ITENS WHERE ID = :ID"), db.Query);
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            if (q.IsEmpty()) {
                // Já não existe (F3 duas vezes, ou outro terminal com o mesmo
                // número): nada de estoque nem de auditoria.
                q.Close();
                uso.Desfaz();
                return aviso(__LINE__, QStringLiteral("O item não está mais no carrinho deste terminal!"));
            }
            const int produto = q.FieldByName(QStringLiteral("ID_PRODUTO")).AsInteger();
            // The values are copied out before the query closes, since both the stock return and
            // the audit need them later. QTD comes from the table so that the stock gets back what
            // the line holds now, even if FItem was loaded earlier.
            descr = q.FieldByName(QStringLiteral("DESCR")).AsString();
            qtd = q.FieldByName(QStringLiteral("QTD")).AsCurrency();
            valor = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
            total = TotalDaLinha(valor, qtd, q.FieldByName(QStringLiteral("DESCONTO")).AsCurrency());
            q.Close();
            // The origins are reopened while the line still exists, because they are looked up
            // through it.
            DevolveOrigem(db, pdv, id);
            // RETURNING shows whether this call really removed the row. Two stations may both get
            // past the SELECT above, but only the one whose DELETE returns an ID goes on to give
            // the stock back; otherwise the same quantity would return twice.
            TQuorQuery& d = ComandoSQL(db, QStringLiteral("DELETE FROM CAIXA_ITENS WHERE ID = :ID RETURNING ID"), db.Query);
            d.ParamByName(QStringLiteral("ID")).SetInteger(id);
            d.ExecSQL();
            excluiu = !d.IsEmpty() && !d.Fields(0).IsNull();
            d.Close();
            if (!excluiu) {
                // By now DevolveOrigem may have reopened the origin, so in a transaction of its
                // own the undo also takes that back.
                uso.Desfaz();
                return aviso(__LINE__, QStringLiteral("O item não está mais no carrinho deste terminal!"));
            }
            // A positive amount puts stock back, the reverse of the negative DELTA used by the
            // insert.
            AjustaEstoque(db, produto, qtd);
            break;
        }
        case 1: {
            // A conferência do caixa aberto, a linha e o estoque num comando
            // só (uma ida ao servidor por item lido). O bloco inteiro é
            // desfeito quando falha, e a espera pelo estoque de outra estação
            // o repete inteiro. Sem caixa aberto, nada é gravado e o ID volta 0.
            // No corpo, as variáveis vão com o nome entre aspas (:"PDV"): a
            // separação dos parâmetros do comando (":NOME" vira "?") não as
            // toma por parâmetros.
            TQuorQuery& q = ComandoSQL(
                db,
                QStringLiteral(
                    "EXECUTE BLOCK (\n"
                    "  PDV TYPE OF COLUMN CAIXA_ITENS.PDV = :PDV,\n"
                    "  ID_USUARIO TYPE OF COLUMN CAIXA_ITENS.ID_USUARIO = :ID_USUARIO,\n"
                    "  ID_VENDEDOR TYPE OF COLUMN CAIXA_ITENS.ID_VENDEDOR = :ID_VENDEDOR,\n"
                    "  ID_PRODUTO TYPE OF COLUMN CAIXA_ITENS.ID_PRODUTO = :ID_PRODUTO,\n"
                    "  DESCR TYPE OF COLUMN CAIXA_ITENS.DESCR = :DESCR,\n"
                    "  VALOR TYPE OF COLUMN CAIXA_ITENS.VALOR = :VALOR,\n"
                    "  QTD TYPE OF COLUMN CAIXA_ITENS.QTD = :QTD,\n"
                    "  DESCONTO TYPE OF COLUMN CAIXA_ITENS.DESCONTO = :DESCONTO,\n"
                    "  DATA TYPE OF COLUMN CAIXA_ITENS.DATA = :DATA,\n"
                    "  HORA TYPE OF COLUMN CAIXA_ITENS.HORA = :HORA,\n"
                    "  ID_MESA_ITEM TYPE OF COLUMN CAIXA_ITENS.ID_MESA_ITEM = :ID_MESA_ITEM,\n"
                    "  ID_PEDIDO_ITEM TYPE OF COLUMN CAIXA_ITENS.ID_PEDIDO_ITEM = :ID_PEDIDO_ITEM,\n"
                    "  DELTA TYPE OF COLUMN PRODUTOS.ESTOQUE = :DELTA)\n"
                    "RETURNS (ID TYPE OF COLUMN CAIXA_ITENS.ID)\n"
                    "AS\n"
                    "BEGIN\n"
                    "  ID = 0;\n"
                    "  IF (EXISTS(SELECT 1 FROM ABERTURAS_CAIXAS WHERE ABERTO = TRUE AND PDV = :\"PDV\")) THEN\n"
                    "  BEGIN\n"
                    "    INSERT INTO CAIXA_ITENS\n"
                    "      (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, DESCONTO, DATA, HORA,\n"
                    "       ID_MESA_ITEM, ID_PEDIDO_ITEM)\n"
                    "    VALUES\n"
                    "      (:\"PDV\", :\"ID_USUARIO\", :\"ID_VENDEDOR\", :\"ID_PRODUTO\", :\"DESCR\", :\"VALOR\", :\"QTD\",\n"
                    "       :\"DESCONTO\", :\"DATA\", :\"HORA\", :\"ID_MESA_ITEM\", :\"ID_PEDIDO_ITEM\")\n"
                    "    RETURNING ID INTO :\"ID\";\n"
                    "    UPDATE PRODUTOS SET ESTOQUE = ESTOQUE + :\"DELTA\" WHERE ID = :\"ID_PRODUTO\";\n"
                    "  END\n"
                    "  SUSPEND;\n"
                    "END"),
                db.Query);
            q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
            q.ParamByName(QStringLiteral("ID_USUARIO")).SetInteger(Config->GetUsuarioID());
            q.ParamByName(QStringLiteral("ID_VENDEDOR")).SetInteger(FItem->GetVendedor()->GetID());
            q.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(FItem->GetProduto()->GetID());
            q.ParamByName(QStringLiteral("DESCR")).SetString(FItem->GetDESCR());
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(FItem->GetVALOR());
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(FItem->GetQTD());
            // The discount is stored with 2 decimals, while price and quantity go in as the item
            // holds them.
            q.ParamByName(QStringLiteral("DESCONTO")).SetCurrency(FItem->GetDESCONTO().ArredondaCasas(2));
            // The block adds DELTA to ESTOQUE, so the quantity goes in negative: selling 3 units
            // sends -3.
            q.ParamByName(QStringLiteral("DELTA")).SetCurrency(-FItem->GetQTD());
            PoeAgoraDoCaixa(q);
            // A line with no table or order stores NULL instead of 0 in the origin columns.
            auto origem = [&q](const QString& campo, int valor) {
                if (valor > 0)
                    q.ParamByName(campo).SetInteger(valor);
                else
                    q.ParamByName(campo).Clear();
            };
            origem(QStringLiteral("ID_MESA_ITEM"), FItem->GetID_MESA_ITEM());
            origem(QStringLiteral("ID_PEDIDO_ITEM"), FItem->GetID_PEDIDO_ITEM());
            // The statement is opened as a query because the block ends in SUSPEND, which returns
            // its ID as one row, even when nothing was inserted.
            q.OpenRelativo();
            id = q.Fields(0).AsInteger();
            q.Close();
            // The block sets ID to 0 before testing for an open register, so 0 can only mean that
            // the insert was skipped.
            if (id == 0) return recusa(__LINE__, semCaixa);
            break;
        }
        case 2: {
            // The old quantity is read first because the stock moves by the difference. The
            // product also comes from the stored row, so the stock that changes is that of the
            // product the line was added with.
            TQuorQuery& q = ComandoSQL(db, QStringLiteral("SELECT ID_PRODUTO, QTD FROM CAIXA_ITENS WHERE ID = :ID"), db.Query);
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            const bool existe = !q.IsEmpty();
            const int produto = existe ? q.FieldByName(QStringLiteral("ID_PRODUTO")).AsInteger() : 0;
            const Currency q0 = existe ? q.FieldByName(QStringLiteral("QTD")).AsCurrency() : Currency();
            q.Close();
            Currency desconto = FItem->GetDESCONTO();
            const Currency bruto = FItem->GetQTD() * FItem->GetVALOR();
            // Keeps the total from going negative when a line shrinks: with 25.00 off 3 units at
            // 10.00, a cut to 2 units makes bruto 20.00 and the discount drops to 20.00. Only the
            // stored value is capped; FItem keeps its own.
            if (desconto > bruto) desconto = bruto;
            // Terminal, product, date and origin are not in the SET list, so they stay as they
            // were when the line was added.
            TQuorQuery& u = ComandoSQL(
                db,
                QStringLiteral("UPDATE CAIXA_ITENS SET\n"
                               "  ID_VENDEDOR = :ID_VENDEDOR, DESCR = :DESCR, QTD = :QTD, VALOR = :VALOR, DESCONTO = :DESCONTO\n"
                               "WHERE ID = :ID"),
                db.Query);
            u.ParamByName(QStringLiteral("ID_VENDEDOR")).SetInteger(FItem->GetVendedor()->GetID());
            u.ParamByName(QStringLiteral("DESCR")).SetString(FItem->GetDESCR());
            u.ParamByName(QStringLiteral("QTD")).SetCurrency(FItem->GetQTD());
            u.ParamByName(QStringLiteral("VALOR")).SetCurrency(FItem->GetVALOR());
            u.ParamByName(QStringLiteral("DESCONTO")).SetCurrency(desconto.ArredondaCasas(2));
            u.ParamByName(QStringLiteral("ID")).SetInteger(id);
            u.ExecSQL();
            // Going from 2 to 5 units passes -3 and takes stock; going from 5 to 3 passes 2 and
            // gives it back. An unchanged quantity, as in a price or discount edit, skips the
            // stock update. If the row was not found, the stock is left alone too.
            if (existe && FItem->GetQTD() != q0) AjustaEstoque(db, produto, q0 - FItem->GetQTD());
            break;
        }
        // Another mode value writes nothing, yet still confirms and returns true, so the mode must
        // be set before calling.
        default:
            break;
        }
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseCaixaItemModel, QStringLiteral("salvar"), __LINE__, QStringLiteral("Erro ao salvar o item do caixa!"), TextoErro(e));
    }
    // Reached only after the commit, as an exception leaves through the catch above. Deletion is
    // the one change audited here; for updates, the code that asks for them, such as AlteraLinha,
    // writes the record with the old value it kept.
    if (FModo == 3 && excluiu)
        NovoAuditoriaModel()->registra(
            QStringLiteral("CAIXA_ITENS"), QStringLiteral("EXCLUSÃO"),
            QStringLiteral("%1 x R$ %2 = R$ %3").arg(qtd.ParaTextoBR(4), valor.ParaTextoBR(2), TextoTotal(total)),
            Travessao,
            QStringLiteral("Item excluído da venda em andamento: %1 - Caixa (PDV %2)").arg(descr).arg(pdv));
    return true;
}

// item is replaced by a new object whether or not the row exists, so a missing line is recognised
// by its ID. Of the user, seller and product only the IDs are filled in; names and prices have to
// be loaded separately.
void TCaixaItemModel::find(int id, std::shared_ptr<ICaixaItem>& item)
{
    item = NovoCaixaItem();
    // Reads on a connection of its own, so it does not see changes still unconfirmed in a
    // transaction given through DefinirConexao.
    TQuorDB db(SoLeitura);
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        q.SetSQL(QStringLiteral("SELECT ID, PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, DESCONTO, DATA, HORA,\n"
                                " ID_MESA_ITEM, ID_PEDIDO_ITEM\n"
                                "FROM CAIXA_ITENS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        if (!q.IsEmpty()) {
            item->SetID(q.FieldByName(QStringLiteral("ID")).AsInteger());
            item->SetPDV(q.FieldByName(QStringLiteral("PDV")).AsInteger());
            item->GetUsuario()->SetID(q.FieldByName(QStringLiteral("ID_USUARIO")).AsInteger());
            item->GetVendedor()->SetID(q.FieldByName(QStringLiteral("ID_VENDEDOR")).AsInteger());
            item->GetProduto()->SetID(q.FieldByName(QStringLiteral("ID_PRODUTO")).AsInteger());
            item->SetDESCR(q.FieldByName(QStringLiteral("DESCR")).AsString());
            item->SetVALOR(q.FieldByName(QStringLiteral("VALOR")).AsCurrency());
            item->SetQTD(q.FieldByName(QStringLiteral("QTD")).AsCurrency());
            item->SetDESCONTO(q.FieldByName(QStringLiteral("DESCONTO")).AsCurrency());
            item->SetDATA(q.FieldByName(QStringLiteral("DATA")).AsDate());
            item->SetHORA(q.FieldByName(QStringLiteral("HORA")).AsTime());
            item->SetID_MESA_ITEM(ZeroNulo(q.FieldByName(QStringLiteral("ID_MESA_ITEM")).AsInteger()));
            item->SetID_PEDIDO_ITEM(ZeroNulo(q.FieldByName(QStringLiteral("ID_PEDIDO_ITEM")).AsInteger()));
        } else {
            // A line that was not found carries a null date and time, whatever values the new item
            // started with.
            item->SetDATA(QDate());
            item->SetHORA(QTime());
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseCaixaItemModel, QStringLiteral("find"), __LINE__, QStringLiteral("Erro ao carregar o item do caixa!"), TextoErro(e));
    }
}

// Counts the lines of all terminals together; ItensPDV is the count for one.
int TCaixaItemModel::Quantidade()
{
    TQuorDB db(SoLeitura);
    db.OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM CAIXA_ITENS"));
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

// Sums the TOTAL column directly, and COALESCE turns the null sum of an empty cart into 0. For a
// cart that may hold lines outside the limits, ItensPDV with foraDoLimite leaves those out of the
// sum.
Currency TCaixaItemModel::TotalPDV(int pdv)
{
    TUsoConexao uso(FConexao, SoLeitura);
    TQuorQuery& q = uso.db().Query;
    q.SetSQL(QStringLiteral("SELECT COALESCE(SUM(TOTAL), 0) AS T FROM CAIXA_ITENS WHERE PDV = :PDV"));
    q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
    q.Open();
    const Currency t = q.FieldByName(QStringLiteral("T")).AsCurrency();
    q.Close();
    uso.Confirma();
    return t;
}

// Uses the same SqlTotalCalculavel condition as get and ItensPDV, so the lines counted here are
// those that get lists without a TOTAL.
int TCaixaItemModel::ItensForaDoLimitePDV(int pdv)
{
    TUsoConexao uso(FConexao, SoLeitura);
    TQuorQuery& q = uso.db().Query;
    q.SetSQL(QStringLiteral("SELECT COUNT(C.ID) AS T FROM CAIXA_ITENS C WHERE C.PDV = :PDV AND NOT (") +
             LimitesValores::SqlTotalCalculavel(QStringLiteral("C")) + QStringLiteral(")"));
    q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
    q.Open();
    const int n = q.FieldByName(QStringLiteral("T")).AsInteger();
    q.Close();
    uso.Confirma();
    return n;
}

// Gets up to three figures in one query, and the pointers passed decide which SQL runs. A null
// pointer means that figure is not wanted; the line count is always returned.
int TCaixaItemModel::ItensPDV(int pdv, Currency* total, int* foraDoLimite)
{
    TUsoConexao uso(FConexao, SoLeitura);
    TQuorQuery& q = uso.db().Query;
    // With lines of 10.00 and 20.00 plus one outside the limits, the count is 3, the sum 30.00 and
    // foraDoLimite 1. IIF puts 0 in place of the TOTAL that cannot be calculated, so one such line
    // does not spoil the sum.
    if (foraDoLimite) {
        // O TOTAL da linha fora dos limites não tem conta: ela só é contada.
        static const QString fora = QStringLiteral("NOT (") + LimitesValores::SqlTotalCalculavel(QStringLiteral("C")) +
                                    QStringLiteral(")");
        q.SetSQL(QStringLiteral("SELECT COUNT(C.ID) AS T, COALESCE(SUM(IIF(%1, 0, C.TOTAL)), 0) AS S,\n"
                                "  COALESCE(SUM(IIF(%1, 1, 0)), 0) AS F\n"
                                "FROM CAIXA_ITENS C WHERE C.PDV = :PDV")
                     .arg(fora));
    } else {
        q.SetSQL(total ? QStringLiteral("SELECT COUNT(ID) AS T, COALESCE(SUM(TOTAL), 0) AS S FROM CAIXA_ITENS WHERE PDV = :PDV")
                       : QStringLiteral("SELECT COUNT(ID) AS T FROM CAIXA_ITENS WHERE PDV = :PDV"));
    }
    q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
    q.Open();
    const int n = q.FieldByName(QStringLiteral("T")).AsInteger();
    // These two tests must follow the choice of SQL above: F exists only in the first text, and S
    // is missing from the one that just counts.
    if (total) *total = q.FieldByName(QStringLiteral("S")).AsCurrency();
    if (foraDoLimite) *foraDoLimite = q.FieldByName(QStringLiteral("F")).AsInteger();
    q.Close();
    uso.Confirma();
    return n;
}

// Counts the lines that did not come from the table or order given in dono. A line typed at the
// register has no origin and counts as well: two lines from table 7 plus one typed give 1. An
// empty cart gives 0.
int TCaixaItemModel::ItensDeOutraOrigemPDV(int pdv, bool mesa, int dono)
{
    TUsoConexao uso(FConexao, SoLeitura);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(QStringLiteral("SELECT COUNT(C.ID) AS T FROM CAIXA_ITENS C\n"
                                "WHERE C.PDV = :PDV AND NOT EXISTS (") +
                 (mesa ? QStringLiteral("SELECT 1 FROM MESA_ITENS M WHERE M.ID = C.ID_MESA_ITEM AND M.MESA = :DONO)")
                       : QStringLiteral("SELECT 1 FROM PEDIDO_ITENS I WHERE I.ID = C.ID_PEDIDO_ITEM AND I.ID_PEDIDO = :DONO)")));
        q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
        q.ParamByName(QStringLiteral("DONO")).SetInteger(dono);
        q.Open();
        const int n = q.FieldByName(QStringLiteral("T")).AsInteger();
        q.Close();
        uso.Confirma();
        return n;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseCaixaItemModel, QStringLiteral("ItensDeOutraOrigemPDV"), __LINE__,
                        QStringLiteral("Erro ao ler a origem dos itens do caixa!"), TextoErro(e));
    }
}

void TCaixaItemModel::get(QStandardItemModel& dados, int pdv)
{
    TUsoConexao uso(FConexao, SoLeitura);
    TQuorDB& db = uso.db();
    try {
        // TOTAL is worked out in the query instead of read from the column, and the CASE has no
        // ELSE, so a line outside the limits is still listed, with a null total. The order by ID
        // fixes both SEQ and the sequence in which the cart adjustments visit the lines, and they
        // look up the columns by these names.
        TQuorQuery& q = ComandoSQL(
            db,
            QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY C.ID) AS SEQ, C.ID, C.ID_PRODUTO, P.CPROD AS CODIGO,\n"
                           " C.DESCR, C.VALOR, C.QTD, C.DESCONTO,\n"
                           " CASE WHEN ") + LimitesValores::SqlTotalCalculavel(QStringLiteral("C")) +
                QStringLiteral(" THEN CAST(ROUND(C.VALOR * C.QTD - C.DESCONTO, 2) AS NUMERIC(15,4)) END AS TOTAL,\n"
                           " C.ID_VENDEDOR, V.NOME AS VENDEDOR\n"
                           "FROM CAIXA_ITENS C\n"
                           "JOIN PRODUTOS P ON P.ID = C.ID_PRODUTO\n"
                           "JOIN VENDEDORES V ON V.ID = C.ID_VENDEDOR\n"
                           "WHERE C.PDV = :PDV\n"
                           "ORDER BY C.ID"),
            db.Query);
        q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseCaixaItemModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os itens do caixa!"), TextoErro(e));
    }
}

// Always works on its own connection and transaction, even if DefinirConexao was called.
void TCaixaItemModel::limparPDV(int pdv)
{
    int linhas = 0;
    // Starts at zero, not empty, because empty means that the total is unknown.
    std::optional<Currency> soma = Currency();
    TQuorDB db;
    TQuorQuery& q = db.Query;
    try {
        TTransacao transacao(db);
        // Sem o TOTAL calculado pelo banco: um item gravado fora dos limites
        // não impede limpar o carrinho.
        q.SetSQL(QStringLiteral("SELECT ID_PRODUTO, QTD, VALOR, DESCONTO FROM CAIXA_ITENS WHERE PDV = :PDV"));
        q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            AjustaEstoque(db, q.FieldByName(QStringLiteral("ID_PRODUTO")).AsInteger(),
                          q.FieldByName(QStringLiteral("QTD")).AsCurrency());
            ++linhas;
            const auto total = TotalDaLinha(q.FieldByName(QStringLiteral("VALOR")).AsCurrency(),
                                            q.FieldByName(QStringLiteral("QTD")).AsCurrency(),
                                            q.FieldByName(QStringLiteral("DESCONTO")).AsCurrency());
            // One line without a total makes the sum empty, and it stays empty for the remaining
            // lines, so the audit says the total is out of range rather than showing a partial
            // amount.
            soma = soma && total ? std::optional<Currency>(*soma + *total) : std::nullopt;
        }
        // q is db.Query, which DevolveOrigem hands on for its own statements, so the reading ends
        // first.
        q.Close();
        // The 0 selects all lines of the terminal. As in salvar, this must come before the DELETE
        // that removes the links to the origins.
        DevolveOrigem(db, pdv, 0);
        q.SetSQL(QStringLiteral("DELETE FROM CAIXA_ITENS WHERE PDV = :PDV"));
        q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
        q.ExecSQL();
        // Estoque devolvido e carrinho apagado confirmados juntos.
        transacao.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseCaixaItemModel, QStringLiteral("limparPDV"), __LINE__, QStringLiteral("Erro ao limpar os itens do caixa!"),
              TextoErro(e));
    }
    // An empty cart leaves no audit record; otherwise one record stands for the whole cart, with
    // line count and sum.
    if (linhas > 0)
        NovoAuditoriaModel()->registra(
            QStringLiteral("CAIXA_ITENS"), QStringLiteral("EXCLUSÃO"),
            QStringLiteral("%1 item(ns) - R$ %2").arg(linhas).arg(TextoTotal(soma)), Travessao,
            QStringLiteral("Venda em andamento cancelada por inteiro (Limpar Venda) - Caixa (PDV %1)").arg(pdv));
}

// Only removes the rows: the stock stays taken, the origin items stay FATURADO and nothing is
// audited. For a sale that is given up, limparPDV is the method that puts those back. With the
// caller's connection, the deletion belongs to the caller's transaction.
int TCaixaItemModel::esvaziaPDV(int pdv)
{
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(QStringLiteral("DELETE FROM CAIXA_ITENS WHERE PDV = :PDV"));
        q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
        q.ExecSQL();
        const int linhas = int(q.RowsAffected());
        uso.Confirma();
        return linhas;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseCaixaItemModel, QStringLiteral("esvaziaPDV"), __LINE__, QStringLiteral("Erro ao esvaziar o carrinho!"), TextoErro(e));
    }
}

// Returns ready-made texts, tables first and then orders, for one line when idLinha is above 0 or
// else for the whole cart. AlteraLinha takes the first text and tests whether it begins with
// "mesa", so a change to the wording here has to be carried over there.
QStringList TCaixaItemModel::OrigensPDV(int pdv, int idLinha)
{
    QStringList origens;
    TUsoConexao uso(FConexao, SoLeitura);
    TQuorDB& db = uso.db();
    try {
        const QString filtro = FiltroLinhas(idLinha);
        TQuorQuery& m = ComandoSQL(db,
                                   QStringLiteral("SELECT DISTINCT M.MESA FROM CAIXA_ITENS C\n"
                                                  "JOIN MESA_ITENS M ON M.ID = C.ID_MESA_ITEM\n"
                                                  "WHERE %1 ORDER BY M.MESA")
                                       .arg(filtro),
                                   db.Query);
        PoeFiltroLinhas(m, pdv, idLinha);
        m.Open();
        // The table number is padded to two digits, so table 7 reads "mesa 07".
        for (m.First(); !m.Eof(); m.Next())
            origens << QStringLiteral("mesa %1").arg(m.Fields(0).AsInteger(), 2, 10, QLatin1Char('0'));
        m.Close();
        // Cancelled orders are left out, so a line whose only origin is one of them gives an empty
        // list. TIPO 0 is worded as a quote and other values as an order.
        TQuorQuery& p = ComandoSQL(db,
                                   QStringLiteral("SELECT DISTINCT P.ID, P.TIPO FROM CAIXA_ITENS C\n"
                                                  "JOIN PEDIDO_ITENS I ON I.ID = C.ID_PEDIDO_ITEM\n"
                                                  "JOIN PEDIDOS P ON P.ID = I.ID_PEDIDO\n"
                                                  "WHERE %1 AND P.ATIVO = TRUE ORDER BY P.ID")
                                       .arg(filtro),
                                   db.Query);
        PoeFiltroLinhas(p, pdv, idLinha);
        p.Open();
        for (p.First(); !p.Eof(); p.Next())
            origens << QStringLiteral("%1 nº %2")
                           .arg(p.Fields(1).AsInteger() == 0 ? QStringLiteral("orçamento") : QStringLiteral("pedido"))
                           .arg(p.Fields(0).AsInteger());
        p.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseCaixaItemModel, QStringLiteral("OrigensPDV"), __LINE__,
                        QStringLiteral("Erro ao ler a origem dos itens do caixa!"), TextoErro(e));
    }
    return origens;
}

bool TCaixaItemModel::AlteraQuantidade(int id, Currency qtd)
{
    return AlteraLinha(id, QStringLiteral("AlteraQuantidade"), qtd, std::nullopt);
}

bool TCaixaItemModel::AlteraValorUnitario(int id, Currency valor)
{
    return AlteraLinha(id, QStringLiteral("AlteraValorUnitario"), std::nullopt, valor);
}

// Shared by AlteraQuantidade and AlteraValorUnitario. Each passes one of the two optionals, and
// the one that is filled decides what is changed, how the refusal is worded and which field is
// audited.
bool TCaixaItemModel::AlteraLinha(int id, const QString& metodo, std::optional<Currency> qtd,
                                  std::optional<Currency> valor)
{
    std::shared_ptr<ICaixaItem> item;
    find(id, item);
    if (!item || item->GetID() <= 0) {
        Tools->Aviso(Local(ClasseCaixaItemModel, metodo, __LINE__),
                     QStringLiteral("O item não está mais no carrinho deste terminal!"));
        return false;
    }
    // Kept before the setters below overwrite the item, because both the comparison and the audit
    // need the old values.
    const Currency qtd0 = item->GetQTD();
    const Currency valor0 = item->GetVALOR();
    const bool muda = (qtd && *qtd != qtd0) || (valor && *valor != valor0);
    // A origem de uma linha é gravada na inclusão e nunca muda: a leitura
    // acima vale até a gravação.
    const bool daMesa = item->GetID_MESA_ITEM() > 0;
    // A line that came from a table or order cannot have its quantity or price changed here, but
    // confirming the value it already has is not refused.
    if (muda && (daMesa || item->GetID_PEDIDO_ITEM() > 0)) {
        const QStringList origens = OrigensPDV(Config->GetTerminal(), id);
        // The list may be empty, for instance when the order was cancelled meanwhile; the origin
        // IDs held by the line then still tell whether to say table or order.
        const QString origem = !origens.isEmpty() ? origens.first() : daMesa ? QStringLiteral("mesa") : QStringLiteral("pedido");
        // Portuguese needs a different article for each: "da mesa 07" and "à mesa 07", but "do
        // pedido nº 12" and "ao pedido nº 12".
        const bool mesa = origem.startsWith(QLatin1String("mesa"));
        const QString oque = qtd ? QStringLiteral("A quantidade") : QStringLiteral("O valor unitário");
        Tools->Aviso(Local(ClasseCaixaItemModel, metodo, __LINE__),
                     QStringLiteral("Item faturado %1%2").arg(mesa ? QStringLiteral("da ") : QStringLiteral("do "), origem) +
                         QuebraMensagem + QuebraMensagem +
                         QStringLiteral("%1 de \"%2\" não muda no caixa: o item foi faturado inteiro e %3 guarda o "
                                        "que foi consumido.")
                             .arg(oque, item->GetDESCR(), mesa ? QStringLiteral("a mesa") : QStringLiteral("o pedido")) +
                         QuebraMensagem +
                         QStringLiteral("Use F3 para devolver o item %1%2, altere lá e fature de novo.")
                             .arg(mesa ? QStringLiteral("à ") : QStringLiteral("ao "), origem));
        return false;
    }
    if (qtd) item->SetQTD(*qtd);
    if (valor) item->SetVALOR(*valor);
    // Saves through a temporary copy, which keeps this model's connection and settings but leaves
    // its own FModo and FItem untouched. When salvar refuses, it has already shown the reason, and
    // the return here skips the audit.
    if (!TCaixaItemModel(*this).DefinirModo(2).DefinirItem(item).salvar()) return false;
    const int pdv = Config->GetTerminal();
    if (qtd)
        NovoAuditoriaModel()->registra(QStringLiteral("CAIXA_ITENS"), QStringLiteral("QTD"), qtd0.ParaTextoBR(4),
                                       qtd->ParaTextoBR(4),
                                       QStringLiteral("Quantidade alterada - Item: %1 - Caixa (PDV %2)")
                                           .arg(item->GetDESCR())
                                           .arg(pdv));
    if (valor)
        NovoAuditoriaModel()->registra(QStringLiteral("CAIXA_ITENS"), QStringLiteral("VALOR"), valor0.ParaTextoBR(2),
                                       valor->ParaTextoBR(2),
                                       QStringLiteral("Valor unitário alterado na mão - Item: %1 - Caixa (PDV %2)")
                                           .arg(item->GetDESCR())
                                           .arg(pdv));
    return true;
}

// Suggests a client for the sale from the orders in the cart; lines from tables or typed at the
// register do not count. Two orders of client 5 give 5, because of DISTINCT, while orders of
// clients 5 and 8 give 0, as does a cart without orders. Client IDs of 1 or less are ignored, so
// they neither win nor cause a tie.
int TCaixaItemModel::ClienteDaOrigemPDV(int pdv)
{
    QList<int> clientes;
    TUsoConexao uso(FConexao, SoLeitura);
    TQuorDB& db = uso.db();
    try {
        TQuorQuery& q = ComandoSQL(db,
                                   QStringLiteral("SELECT DISTINCT P.ID_CLIENTE FROM CAIXA_ITENS C\n"
                                                  "JOIN PEDIDO_ITENS I ON I.ID = C.ID_PEDIDO_ITEM\n"
                                                  "JOIN PEDIDOS P ON P.ID = I.ID_PEDIDO\n"
                                                  "WHERE C.PDV = :PDV AND P.ID_CLIENTE > 1"),
                                   db.Query);
        q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) clientes << q.Fields(0).AsInteger();
        q.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseCaixaItemModel, QStringLiteral("ClienteDaOrigemPDV"), __LINE__,
                        QStringLiteral("Erro ao ler o cliente do pedido faturado no caixa!"), TextoErro(e));
    }
    // Itens de clientes diferentes na mesma venda: quem fecha escolhe.
    return clientes.size() == 1 ? clientes.first() : 0;
}

std::shared_ptr<ICaixaItemModel> NovoCaixaItemModel()
{
    return NovaInstancia<ICaixaItemModel, TCaixaItemModel>();
}
