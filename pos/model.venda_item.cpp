/*
 * Keeps the rows of VENDA_ITENS: copies the till cart into a sale, and adds, removes, discounts
 * and reprices items of a sale that already exists. Those four changes share one path: check the
 * arguments, open a TUsoConexao, ask Bloqueio whether the sale may still change, write, and
 * confirm. The helpers receive the same connection, so the till lock, the checks, the stock and
 * the return to a table or order belong to one transaction. A refusal shows a warning and returns
 * false, while a database error leaves as an exception. Adding and removing write their audit
 * entry after the confirmation.
 */
#include "pos/model.venda_item.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "data/QuorDB.h"
#include "data/QuorComandos.h"
#include "masterdata/model.cliente_fornecedor_comum.h"
#include "masterdata/model.limites_valores.h"
#include "pos/model.pos_comum.h"
#include "pos/model.venda.h"

#include <QStandardItemModel>

#include <algorithm>
#include <array>
#include <vector>

using namespace PosComum;

namespace {

const QString ClasseVendaItemModel = QStringLiteral("TVendaItemModel");
// Stands for the empty side of an audit entry: the old value of something included, or the new
// value of something removed.
const QString Travessao = QStringLiteral("\u2014");

// The result is false in every case, so a method can refuse and leave with a single "return
// Aviso(...)". The line number comes from the caller, because __LINE__ used in here would point to
// this function for every warning.
bool Aviso(const QString& metodo, int linha, const QString& texto)
{
    Tools->Aviso(Local(ClasseVendaItemModel, metodo, linha), texto);
    return false;
}

// Called after the try block of adiciona and remove, so a change that failed and left through the
// catch writes no audit entry.
void Audita(const QString& campo, const QString& antigo, const QString& novo, const QString& identificacao)
{
    NovoAuditoriaModel()->registra(QStringLiteral("VENDA_ITENS"), campo, antigo, novo, identificacao);
}

// O que dizer quando a venda tem nota em vigor; vazio quando não tem. A nota
// autorizada, emitida em contingência ou sem resposta da SEFAZ declarou estes
// itens e valores: mudá-los deixaria a venda diferente do documento fiscal.
QString NotaEmVigor(TQuorDB& db, int idVenda)
{
    int mod = 0, numero = 0, situacao = 0;
    // documentoFiscal answers for a note that is authorised (2) or transmitting (1). Past this
    // line situacao is therefore one of the two: 2 takes the first text, and what is left for the
    // second is 1. It runs on the connection received, so it reads the sale as the caller's
    // transaction sees it.
    if (!NovoVendaModel()->DefinirConexao(&db).documentoFiscal(idVenda, mod, numero, situacao)) return QString();
    const QString doc = mod == 55 ? QStringLiteral("NF-e") : QStringLiteral("NFC-e");
    if (situacao == 2)
        return QStringLiteral("A Venda Nº %1 tem a %2 nº %3 AUTORIZADA na SEFAZ: os itens, as quantidades, os "
                              "descontos e os acréscimos dela não podem mudar. Nada foi alterado.\r\n"
                              "Cancele a nota primeiro (Cancelar, na tela de NF, dentro do prazo de cancelamento); "
                              "depois altere a venda e gere a nota de novo.")
            .arg(idVenda)
            .arg(doc)
            .arg(numero);
    return QStringLiteral("A %1 nº %2 da Venda Nº %3 está TRANSMITINDO ou emitida em contingência: ela pode já estar "
                          "autorizada na SEFAZ (a de contingência vai a ela como está, com a chave do DANFCe "
                          "entregue), e os itens, as quantidades, os descontos e os acréscimos da venda não podem "
                          "mudar. Nada foi alterado.\r\n"
                          "Consulte a nota antes: na lista de vendas, o botão Gerar NFC 65 (ou Gerar NFE 55) consulta "
                          "a nota desta venda sem mudá-la (se o programa a estiver enviando nesse instante, ele pede "
                          "para tentar de novo em instantes). Autorizada, cancele-a primeiro; só depois altere a venda.")
        .arg(doc)
        .arg(numero)
        .arg(idVenda);
}

// O que dizer quando a venda é de um caixa já fechado; vazio quando não é. O
// fechamento daquele caixa conferiu as vendas dele com o que entrou: mudar a
// venda depois o deixaria diferente. A correção é uma entrada nova no caixa
// aberto. O caixa aberto da venda fica travado até o fim da transação: um
// fechamento em outra estação espera a mudança, ou ela encontra o caixa
// fechado.
QString CaixaFechado(TQuorDB& db, int idVenda)
{
    const int idCaixa = PosComum::CaixaDaVenda(db, idVenda);
    PosComum::TCaixaFechado fechado;
    // Three ways out without a block: the sale has no till, in which case no lock is tried; the
    // till was open and is now locked; or the lock was not obtained but fechado does not report a
    // closed till. The lock call has to come before Fechado(), because it is what fills fechado.
    if (idCaixa <= 0 || PosComum::TravaCaixaEsperando(db, idCaixa, &fechado) || !fechado.Fechado()) return QString();
    const int caixa = fechado.ID;
    const int pdv = fechado.PDV;
    const QDate data = fechado.Data;
    // Bloqueio cuts this text at " Nada foi alterado.", leading space included, to reuse the first
    // sentence. If the wording changes here, change it there too: when the phrase is not found,
    // left(-1) returns the whole text, and the combined message would also carry the advice meant
    // for a sale without a note.
    return QStringLiteral("A Venda Nº %1 é do caixa nº %2 (PDV %3), já FECHADO%4: os itens, as quantidades, os "
                          "descontos e os acréscimos dela não mudam mais, para o fechamento daquele caixa continuar "
                          "igual às vendas dele. Nada foi alterado.\r\n"
                          "A correção entra no caixa aberto: para cobrar um item a mais, lance uma venda nova; para "
                          "devolver dinheiro ao cliente, estorne a venda (o Excluir da lista de vendas oferece o estorno no "
                          "caixa aberto).")
        .arg(idVenda)
        .arg(caixa)
        .arg(pdv)
        .arg(data.isValid() ? QStringLiteral(" em ") + data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

// A venda pode mudar? Vazio quando pode; senão o aviso do que fazer.
QString Bloqueio(TQuorDB& db, int idVenda)
{
    // Both questions are asked even when the first already blocks. The two answers together choose
    // the message, and CaixaFechado also takes the till lock that has to last until the end of the
    // transaction.
    const QString vigor = NotaEmVigor(db, idVenda);
    const QString caixa = CaixaFechado(db, idVenda);
    // With at most one reason, the non-empty text is returned, or an empty one when neither
    // applies. Callers test just isEmpty(), so an empty text is the permission to change the sale.
    if (vigor.isEmpty() || caixa.isEmpty()) return vigor.isEmpty() ? caixa : vigor;
    // As duas coisas ao mesmo tempo: cancelar a nota não deixa a venda mudar
    // (o caixa dela está fechado). A saída que funciona é desfazer a venda:
    // a nota primeiro, o estorno no caixa aberto depois.
    return caixa.left(caixa.indexOf(QStringLiteral(" Nada foi alterado."))) +
           QStringLiteral(" Além disso, ela tem nota fiscal em vigor (ou em transmissão). Nada foi alterado.\r\n"
                          "Para devolver o dinheiro ao cliente, consulte a nota (Gerar NFC 65 ou Gerar NFE 55, na "
                          "lista de vendas), cancele-a (Cancelar, na tela de NF, dentro do prazo de cancelamento) e "
                          "aceite o estorno da venda no caixa aberto, que o programa oferece em seguida; para cobrar "
                          "um item a mais, lance uma venda nova.");
}

// A quantidade tirada do item volta a ficar aberta na mesa ou no pedido só
// quando sai do que o cliente ainda deve: com a venda paga (o que sai
// deixaria pago a mais), o item continua faturado lá e não é cobrado de
// novo; o dinheiro volta ao cliente pelo estorno da diferença, no caixa
// aberto. Lido antes de tirar, na transação de quem chama.
bool VoltaAbertoNaOrigem(TQuorDB& db, int id, Currency qtd)
{
    // Computes how much the line total drops if qtd leaves, with the same discount cap that remove
    // applies. Example: QTD 3, VALOR 10, DESCONTO 5 and TOTAL 25; taking out 1 leaves 2 x 10 -
    // MIN(5, 20) = 15, so the second column is 10. Taking out the full quantity, or more, makes
    // the remainder 0 and the drop equal to TOTAL. If the cap changes in remove, it must change
    // here as well.
    TQuorQuery& q = ComandoSQL(
        db,
        QStringLiteral("SELECT ID_VENDA, TOTAL - IIF(CAST(:QTD AS NUMERIC(15,4)) >= QTD, 0,\n"
                       "         ROUND((QTD - CAST(:QTD_R AS NUMERIC(15,4))) * VALOR\n"
                       "               - MINVALUE(DESCONTO, (QTD - CAST(:QTD_D AS NUMERIC(15,4))) * VALOR), 2))\n"
                       "FROM VENDA_ITENS WHERE ID = :ID"),
        db.Query);
    // The same quantity is bound under three names, one for each place it has in the SQL. All
    // three must be set to the same value, or the remainder and the discount cap would be worked
    // out from different quantities.
    q.ParamByName(QStringLiteral("QTD")).SetCurrency(qtd);
    q.ParamByName(QStringLiteral("QTD_R")).SetCurrency(qtd);
    q.ParamByName(QStringLiteral("QTD_D")).SetCurrency(qtd);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        return false;
    }
    const int idVenda = q.Fields(0).AsInteger();
    const Currency removido = q.Fields(1).AsCurrency();
    q.Close();
    const Currency deve = NovoVendaModel()->DefinirConexao(&db).descoberto(idVenda, false);
    // deve - removido is what would remain uncovered after the removal. With 10 uncovered and 10
    // leaving, the result is 0 and the item reopens; with the sale fully covered, it is -10 and
    // the item stays billed at its origin. Amounts already placed in instalments count as covered
    // too, because descoberto leaves them out. The small negative margin keeps a tiny difference
    // from being taken for an overpayment.
    return deve - removido > -Currency::DeBruto(50);
}

// Item faturado de uma mesa ou de um pedido tirado de uma venda fechada: a
// quantidade tirada volta a ficar aberta na origem, como o F3 do caixa faz com
// a linha do carrinho. Tirado só em parte, o item da origem se divide: a
// parte que continua vendida fica baixada e a devolvida vira um item aberto.
// O pedido volta a ficar aberto; o item de um pedido cancelado nesse meio sai
// como os outros abertos dele saíram no cancelamento. O item que já não está
// faturado na origem (mudado por outro caminho) fica como está.
void DevolveAOrigem(TQuorDB& db, int idMesaItem, int idPedidoItem, Currency qtd)
{
    // The table takes precedence: if both ids were filled, only the table item would be handled.
    // With neither, the function leaves without touching anything.
    const bool mesa = idMesaItem > 0;
    int id = mesa ? idMesaItem : idPedidoItem;
    if (id <= 0) return;
    // Nomes de tabela e colunas: constantes daqui, nunca texto de fora.
    const QString tabela = mesa ? QStringLiteral("MESA_ITENS") : QStringLiteral("PEDIDO_ITENS");
    // Columns that the split copies from the original row to the new one. QTD, ATIVO and FATURADO
    // stay out because the INSERT supplies them itself. A column added to these tables that must
    // survive a split has to be included here.
    const QString colunas = (mesa ? QStringLiteral("MESA") : QStringLiteral("ID_PEDIDO")) +
                            QStringLiteral(", PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, DATA, HORA");
    // One query serves both origins. A table has no header row to consult, so its owner counts as
    // active with id 0; for an order, the owner is the PEDIDOS row and its ATIVO tells whether the
    // order was cancelled.
    TQuorQuery& q = ComandoSQL(db,
                               QStringLiteral("SELECT I.QTD, %2 AS DONO_ATIVO, %3 AS DONO FROM %1 I\n"
                                              "WHERE I.ID = :ID AND I.ATIVO = TRUE AND I.FATURADO = TRUE")
                                   .arg(tabela,
                                        mesa ? QStringLiteral("TRUE")
                                             : QStringLiteral("(SELECT P.ATIVO FROM PEDIDOS P WHERE P.ID = I.ID_PEDIDO)"),
                                        mesa ? QStringLiteral("0") : QStringLiteral("I.ID_PEDIDO")),
                               db.Query);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    // No row means the origin item is no longer active and billed. The function leaves quietly,
    // and the removal from the sale goes on in the caller.
    if (q.IsEmpty()) {
        q.Close();
        return;
    }
    const Currency qtdOrigem = q.FieldByName(QStringLiteral("QTD")).AsCurrency();
    const bool donoAtivo = q.FieldByName(QStringLiteral("DONO_ATIVO")).AsBoolean();
    const int dono = q.FieldByName(QStringLiteral("DONO")).AsInteger();
    q.Close();
    // Aberto de novo; no pedido cancelado, fora como os outros itens dele.
    const QString estado = donoAtivo ? QStringLiteral("ATIVO = TRUE, FATURADO = FALSE, DATA_BAIXA = NULL, HORA_BAIXA = NULL")
                                     : QStringLiteral("ATIVO = FALSE, FATURADO = FALSE, DATA_BAIXA = :DATA, HORA_BAIXA = :HORA");
    // Example: the origin has 5 and 2 come back. A copy with 2 is created, the original drops to
    // 3, and id moves to the copy, so the state below falls on those 2. The original row must be
    // the one that stays billed, since the sale item still points to it: a later removal of the
    // other 3 finds 3 there and reopens the whole row. When qtd is not smaller than the origin,
    // there is no split and the origin's QTD is left as it was.
    if (qtd < qtdOrigem) {
        // A cópia nasce baixada como a origem e só então recebe o estado.
        TQuorQuery& c = ComandoSQL(db,
                                   QStringLiteral("INSERT INTO %1 (%2, QTD, ATIVO, FATURADO)\n"
                                                  "SELECT %2, CAST(:QTD AS NUMERIC(15,4)), TRUE, TRUE FROM %1 WHERE ID = :ID\n"
                                                  "RETURNING ID")
                                       .arg(tabela, colunas),
                                   db.Query);
        c.ParamByName(QStringLiteral("QTD")).SetCurrency(qtd);
        c.ParamByName(QStringLiteral("ID")).SetInteger(id);
        // Open instead of ExecSQL, because the INSERT returns a row: the id of the copy, which the
        // final UPDATE needs.
        c.Open();
        const int nova = c.Fields(0).AsInteger();
        c.Close();
        TQuorQuery& r = ComandoSQL(db, QStringLiteral("UPDATE %1 SET QTD = QTD - :QTD WHERE ID = :ID").arg(tabela), db.Query);
        r.ParamByName(QStringLiteral("QTD")).SetCurrency(qtd);
        r.ParamByName(QStringLiteral("ID")).SetInteger(id);
        r.ExecSQL();
        r.Close();
        id = nova;
    }
    TQuorQuery& u = ComandoSQL(db, QStringLiteral("UPDATE %1 SET %2 WHERE ID = :ID").arg(tabela, estado), db.Query);
    u.ParamByName(QStringLiteral("ID")).SetInteger(id);
    // Only the text for a cancelled order has the :DATA and :HORA parameters. For an active owner
    // the write-off columns go to NULL in the SQL itself, and there is nothing to fill.
    if (!donoAtivo) PoeAgoraDoCaixa(u);
    u.ExecSQL();
    u.Close();
    // An order with an item open again cannot remain billed as a whole, so its header is reopened
    // too. Tables skip this step because the function keeps no header for them: dono is 0.
    if (!mesa && donoAtivo) {
        TQuorQuery& p = ComandoSQL(db,
                                   QStringLiteral("UPDATE PEDIDOS SET FATURADO = FALSE, DATA_BAIXA = NULL, HORA_BAIXA = NULL\n"
                                                  "WHERE ID = :ID AND ATIVO = TRUE"),
                                   db.Query);
        p.ParamByName(QStringLiteral("ID")).SetInteger(dono);
        p.ExecSQL();
        p.Close();
    }
}

} // namespace

// Stores the pointer as received, so the connection must outlive the calls made on this model
// afterwards. Returning the model itself allows the call to be chained with the operation, as the
// helpers above do with the sale model.
IVendaItemModel& TVendaItemModel::DefinirConexao(TQuorDB* db)
{
    FConexao = db;
    return *this;
}

// Counts the rows of the whole table, across all sales, not the items of one sale.
int TVendaItemModel::Quantidade()
{
    TUsoConexao uso(FConexao);
    uso.db().OpenSQL(QStringLiteral("SELECT COUNT(ID) T FROM VENDA_ITENS"));
    const int n = uso.db().Query.FieldByName(QStringLiteral("T")).AsInteger();
    uso.Confirma();
    return n;
}

// Copies the cart of one PDV and does nothing else: it does not ask Bloqueio, move stock, write
// audit entries or clear CAIXA_ITENS. An empty cart inserts nothing and still returns true. The
// cart is read through Query and the rows are written through Query2.
bool TVendaItemModel::gravaDoCarrinho(int idVenda, int pdv)
{
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    TQuorQuery& ins = uso.db().Query2;
    try {
        // A linha faturada de uma mesa ou de um pedido leva a origem para o
        // item da venda: tirado da venda depois, ele volta para lá.
        q.SetSQL(QStringLiteral("SELECT ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, DESCONTO, ID_MESA_ITEM, ID_PEDIDO_ITEM\n"
                                "FROM CAIXA_ITENS WHERE PDV = :PDV ORDER BY ID"));
        q.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
        q.Open();
        // Cada linha passa pelo item da venda (o texto e os valores como o
        // item os guarda), e as linhas entram juntas, num comando para cada
        // bloco de até LinhasPorComando, na ordem em que foram lançadas.
        std::vector<std::pair<std::shared_ptr<IVendaItem>, std::array<int, 2>>> itens;
        // The whole cart is read into memory before the first INSERT, so the reading query is
        // already closed when writing starts. The pair of ids beside each item keeps table first
        // and order second, the order that campos follows further down.
        for (q.First(); !q.Eof(); q.Next()) {
            auto item = NovoVendaItem();
            item->GetVenda()->SetID(idVenda);
            item->GetProduto()->SetID(q.FieldByName(QStringLiteral("ID_PRODUTO")).AsInteger());
            item->GetVendedor()->SetID(q.FieldByName(QStringLiteral("ID_VENDEDOR")).AsInteger());
            item->SetDESCR(q.FieldByName(QStringLiteral("DESCR")).AsString());
            item->SetVALOR(q.FieldByName(QStringLiteral("VALOR")).AsCurrency());
            item->SetQTD(q.FieldByName(QStringLiteral("QTD")).AsCurrency());
            item->SetDESCONTO(q.FieldByName(QStringLiteral("DESCONTO")).AsCurrency());
            item->SetSEQ(int(itens.size()) + 1);
            itens.push_back({item,
                             {q.FieldByName(QStringLiteral("ID_MESA_ITEM")).AsInteger(),
                              q.FieldByName(QStringLiteral("ID_PEDIDO_ITEM")).AsInteger()}});
        }
        q.Close();
        constexpr size_t LinhasPorComando = 50;
        // Example with 120 rows: blocks 0-49, 50-99 and 100-119. The parameter suffix is k -
        // inicio, so it restarts at 0 in each block and the last one uses 0 to 19. The loop that
        // builds the text and the loop that fills the parameters must use the same suffix.
        for (size_t inicio = 0; inicio < itens.size(); inicio += LinhasPorComando) {
            const size_t fim = std::min(itens.size(), inicio + LinhasPorComando);
            // RDB$DATABASE is Firebird's one-row system table, so each SELECT yields exactly one
            // row made of parameters. The CASTs are required: a bare parameter in a select list
            // has no type that Firebird can deduce, and the command would not prepare.
            QStringList linhas;
            for (size_t k = inicio; k < fim; ++k)
                linhas << QStringLiteral("SELECT CAST(:ID_PRODUTO_%1 AS INTEGER), CAST(:ID_VENDEDOR_%1 AS INTEGER),\n"
                                         "  CAST(:DESCR_%1 AS VARCHAR(120) CHARACTER SET UTF8), CAST(:VALOR_%1 AS NUMERIC(15,4)),\n"
                                         "  CAST(:QTD_%1 AS NUMERIC(15,4)), CAST(:DESCONTO_%1 AS NUMERIC(15,4)),\n"
                                         "  CAST(:ID_MESA_ITEM_%1 AS INTEGER), CAST(:ID_PEDIDO_ITEM_%1 AS INTEGER) FROM RDB$DATABASE")
                              .arg(k - inicio);
            // L.* is matched to the INSERT list by position. The columns in the SELECT lines, the
            // names given to L and the INSERT list must therefore keep the same order; swapping
            // two in only one place would store values in the wrong column.
            ins.SetSQL(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, DESCONTO,\n"
                                      "  ID_MESA_ITEM, ID_PEDIDO_ITEM)\n"
                                      "SELECT CAST(:ID_VENDA AS INTEGER), L.* FROM (\n") +
                       linhas.join(QStringLiteral("\nUNION ALL\n")) +
                       QStringLiteral(") L (ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, DESCONTO, ID_MESA_ITEM, ID_PEDIDO_ITEM)"));
            ins.ParamByName(QStringLiteral("ID_VENDA")).SetInteger(idVenda);
            for (size_t k = inicio; k < fim; ++k) {
                const auto& [item, origens] = itens[k];
                const QString n = QString::number(k - inicio);
                ins.ParamByName(QStringLiteral("ID_PRODUTO_") + n).SetInteger(item->GetProduto()->GetID());
                ins.ParamByName(QStringLiteral("ID_VENDEDOR_") + n).SetInteger(item->GetVendedor()->GetID());
                ins.ParamByName(QStringLiteral("DESCR_") + n).SetString(item->GetDESCR());
                ins.ParamByName(QStringLiteral("VALOR_") + n).SetCurrency(item->GetVALOR());
                ins.ParamByName(QStringLiteral("QTD_") + n).SetCurrency(item->GetQTD());
                ins.ParamByName(QStringLiteral("DESCONTO_") + n).SetCurrency(item->GetDESCONTO());
                const QString campos[] = {QStringLiteral("ID_MESA_ITEM_"), QStringLiteral("ID_PEDIDO_ITEM_")};
                for (size_t c = 0; c < 2; ++c) {
                    // A missing origin reads as 0 and must be stored as NULL, not as 0: adiciona
                    // looks for lines with both origins NULL when it sums quantities, and a 0
                    // would keep ordinary lines from ever being found.
                    if (origens[c] > 0)
                        ins.ParamByName(campos[c] + n).SetInteger(origens[c]);
                    else
                        ins.ParamByName(campos[c] + n).Clear();
                }
            }
            ins.ExecSQL();
            ins.Close();
        }
        // One confirmation after the last block. If the second block fails, the items of the first
        // are not confirmed by this method either.
        uso.Confirma();
        return true;
    } catch (const std::exception& e) {
        // This call has to leave by exception. The method has no return after the catch, and in
        // adiciona and remove the lines that follow it would audit a change that did not happen.
        LancaErroMetodo(ClasseVendaItemModel, QStringLiteral("gravaDoCarrinho"), __LINE__, QStringLiteral("Erro ao gravar os itens da venda!"),
              TextoErro(e));
    }
}

// Adds an item to an existing sale, either by summing it to an equal line or by inserting a new
// one. On success the item carries the id of the row that received it, which in the first case is
// a row that already existed.
bool TVendaItemModel::adiciona(std::shared_ptr<IVendaItem> item)
{
    const QString metodo = QStringLiteral("adiciona");
    if (!item) return Aviso(metodo, __LINE__, QStringLiteral("O item da venda não foi informado!"));
    if (item->GetVenda()->GetID() <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe a venda do item!"));
    if (item->GetProduto()->GetID() <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe o produto do item!"));
    if (item->GetVendedor()->GetID() <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe o vendedor do item!"));
    if (item->GetQTD() <= Currency()) return Aviso(metodo, __LINE__, QStringLiteral("Informe uma quantidade maior que zero!"));
    // o item guarda 0 no lugar de um valor negativo: as duas coisas se recusam aqui
    if (item->GetVALOR() <= Currency())
        return Aviso(metodo, __LINE__, QStringLiteral("O valor do item deve ser maior que zero!"));
    const QString fora = LimitesValores::ConfereLinha(item->GetVALOR(), item->GetQTD(), item->GetDESCONTO());
    if (!fora.isEmpty()) return Aviso(metodo, __LINE__, fora);

    bool somou = false;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        const QString vigor = Bloqueio(uso.db(), item->GetVenda()->GetID());
        if (!vigor.isEmpty()) {
            // The transaction ends before the warning is issued, so the till lock taken by
            // Bloqueio is not held meanwhile. The other refusals after the connection is opened
            // follow the same order.
            uso.Desfaz();
            return Aviso(metodo, __LINE__, vigor);
        }
        // A linha que veio de uma mesa ou de um pedido não soma: ela é o item
        // de lá, e tirada da venda devolve só o que foi faturado.
        q.SetSQL(QStringLiteral("SELECT FIRST 1 ID, QTD FROM VENDA_ITENS\n"
                                "WHERE ID_VENDA = :ID_VENDA AND ID_PRODUTO = :ID_PRODUTO\n"
                                "  AND DESCR = :DESCR AND VALOR = :VALOR\n"
                                "  AND ID_MESA_ITEM IS NULL AND ID_PEDIDO_ITEM IS NULL\n"
                                "ORDER BY ID"));
        q.ParamByName(QStringLiteral("ID_VENDA")).SetInteger(item->GetVenda()->GetID());
        q.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(item->GetProduto()->GetID());
        q.ParamByName(QStringLiteral("DESCR")).SetString(item->GetDESCR());
        q.ParamByName(QStringLiteral("VALOR")).SetCurrency(item->GetVALOR());
        q.Open();
        // An id of 0 means that no equal line was found, and it decides between UPDATE and INSERT
        // below. Both fields are read before Close because q is reused for the write.
        const int existente = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
        const Currency qtdExistente = q.IsEmpty() ? Currency() : q.Fields(1).AsCurrency();
        q.Close();
        // Somada à linha que já existe, a quantidade também tem de caber.
        if (existente > 0) {
            // The first check saw just the quantity being added. With 3 on the line and 2 more
            // coming in, this one checks 5, the quantity the row would end up with.
            const QString somada =
                LimitesValores::ConfereLinha(item->GetVALOR(), qtdExistente + item->GetQTD(), Currency());
            if (!somada.isEmpty()) {
                uso.Desfaz();
                return Aviso(metodo, __LINE__, somada);
            }
        }
        if (existente > 0) {
            somou = true;
            q.SetSQL(QStringLiteral("UPDATE VENDA_ITENS SET QTD = QTD + :QTD WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(item->GetQTD());
            q.ParamByName(QStringLiteral("ID")).SetInteger(existente);
            q.ExecSQL();
            item->SetID(existente);
        } else {
            q.SetSQL(QStringLiteral(
                "INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, DESCONTO)\n"
                "VALUES (:ID_VENDA, :ID_PRODUTO, :ID_VENDEDOR, :DESCR, :VALOR, :QTD, :DESCONTO)\n"
                "RETURNING(ID)"));
            q.ParamByName(QStringLiteral("ID_VENDA")).SetInteger(item->GetVenda()->GetID());
            q.ParamByName(QStringLiteral("ID_PRODUTO")).SetInteger(item->GetProduto()->GetID());
            q.ParamByName(QStringLiteral("ID_VENDEDOR")).SetInteger(item->GetVendedor()->GetID());
            q.ParamByName(QStringLiteral("DESCR")).SetString(item->GetDESCR());
            q.ParamByName(QStringLiteral("VALOR")).SetCurrency(item->GetVALOR());
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(item->GetQTD());
            q.ParamByName(QStringLiteral("DESCONTO")).SetCurrency(item->GetDESCONTO());
            q.Open();
            item->SetID(q.Fields(0).AsInteger());
            q.Close();
        }
        // O estoque muda na mesma transação do item: ou os dois, ou nenhum.
        AjustaEstoque(uso.db(), item->GetProduto()->GetID(), -item->GetQTD());
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, metodo, __LINE__, QStringLiteral("Erro ao adicionar o item à venda!"), TextoErro(e));
    }
    // The audit texts are built from the item after the confirmation. In the messages, the
    // description goes in either last or together with the remaining values in a single arg call,
    // so a "%1" typed in a product description is not replaced by the next value.
    const QString qtd = item->GetQTD().ParaTextoBR(4);
    const QString valor = item->GetVALOR().ParaTextoBR(2);
    if (somou)
        Audita(QStringLiteral("QTD"), Travessao, QStringLiteral("+ ") + qtd,
               QStringLiteral("Quantidade SOMADA a item já existente da venda %1: %2 (%3 x R$ %4)")
                   .arg(item->GetVenda()->GetID())
                   .arg(item->GetDESCR(), qtd, valor));
    else
        Audita(QStringLiteral("INCLUSÃO"), Travessao, QStringLiteral("%1 x R$ %2").arg(qtd, valor),
               QStringLiteral("Item ADICIONADO à venda %1, já fechada: %2").arg(item->GetVenda()->GetID()).arg(item->GetDESCR()));
    return true;
}

// Takes part or all of a line out of the sale, gives the quantity back to stock and, when
// VoltaAbertoNaOrigem allows it, reopens it at the table or order it came from. Asking for more
// than the line has is refused, not trimmed.
bool TVendaItemModel::remove(int id, Currency qtd)
{
    const QString metodo = QStringLiteral("remove");
    if (id <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe o item da venda a remover!"));
    if (qtd <= Currency()) return Aviso(metodo, __LINE__, QStringLiteral("Informe uma quantidade maior que zero!"));

    // Declared outside the try because the audit after the confirmation still needs the line as it
    // was, and by then the row may have been deleted.
    int idVenda = 0, idProduto = 0, idMesaItem = 0, idPedidoItem = 0;
    QString descr;
    Currency qtdLinha, valorLinha;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(QStringLiteral("SELECT ID_VENDA, ID_PRODUTO, DESCR, QTD, VALOR, ID_MESA_ITEM, ID_PEDIDO_ITEM\n"
                                "FROM VENDA_ITENS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            uso.Desfaz();
            return Aviso(metodo, __LINE__, QStringLiteral("Item da venda não encontrado!"));
        }
        idVenda = q.FieldByName(QStringLiteral("ID_VENDA")).AsInteger();
        idProduto = q.FieldByName(QStringLiteral("ID_PRODUTO")).AsInteger();
        descr = q.FieldByName(QStringLiteral("DESCR")).AsString();
        qtdLinha = q.FieldByName(QStringLiteral("QTD")).AsCurrency();
        valorLinha = q.FieldByName(QStringLiteral("VALOR")).AsCurrency();
        idMesaItem = q.FieldByName(QStringLiteral("ID_MESA_ITEM")).AsInteger();
        idPedidoItem = q.FieldByName(QStringLiteral("ID_PEDIDO_ITEM")).AsInteger();
        q.Close();
        const QString vigor = Bloqueio(uso.db(), idVenda);
        if (!vigor.isEmpty()) {
            uso.Desfaz();
            return Aviso(metodo, __LINE__, vigor);
        }
        if (qtd > qtdLinha) {
            uso.Desfaz();
            return Aviso(metodo, __LINE__,
                         QStringLiteral("A quantidade a remover (%1) é maior que a quantidade do item (%2)!")
                             .arg(qtd.ParaTextoBR(4), qtdLinha.ParaTextoBR(4)));
        }
        // Must be asked before the DELETE or UPDATE. The answer subtracts the part that leaves
        // from what the sale still has uncovered; read afterwards, the sale would already be
        // smaller and the same amount would be subtracted twice.
        const bool volta = (idMesaItem > 0 || idPedidoItem > 0) && VoltaAbertoNaOrigem(uso.db(), id, qtd);
        if (qtd == qtdLinha) {
            q.SetSQL(QStringLiteral("DELETE FROM VENDA_ITENS WHERE ID = :ID"));
        } else {
            // The expressions on the right read the row as it was before the UPDATE, so QTD in the
            // second one is still the old quantity and :QTD_CAP has to be subtracted again.
            // Example: QTD 3, VALOR 10 and DESCONTO 25, removing 2: the cap is (3 - 2) x 10 = 10,
            // and the discount falls from 25 to 10 so that it does not exceed what is left.
            q.SetSQL(QStringLiteral("UPDATE VENDA_ITENS\n"
                                    "   SET QTD = QTD - :QTD,\n"
                                    "       DESCONTO = ROUND(MINVALUE(DESCONTO, (QTD - CAST(:QTD_CAP AS NUMERIC(15,4))) * VALOR), 2)\n"
                                    " WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("QTD")).SetCurrency(qtd);
            q.ParamByName(QStringLiteral("QTD_CAP")).SetCurrency(qtd);
        }
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        q.Close();
        // Positive here, negative in adiciona: what leaves the sale goes back to stock. This
        // happens whether or not the item reopens at its origin.
        AjustaEstoque(uso.db(), idProduto, qtd);
        if (volta) DevolveAOrigem(uso.db(), idMesaItem, idPedidoItem, qtd);
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, metodo, __LINE__, QStringLiteral("Erro ao remover o item da venda!"), TextoErro(e));
    }
    if (qtd == qtdLinha)
        Audita(QStringLiteral("EXCLUSÃO"), QStringLiteral("%1 x R$ %2").arg(qtdLinha.ParaTextoBR(4), valorLinha.ParaTextoBR(2)),
               Travessao, QStringLiteral("Item removido POR INTEIRO da venda %1: %2").arg(idVenda).arg(descr));
    else
        Audita(QStringLiteral("QTD"), qtdLinha.ParaTextoBR(4), (qtdLinha - qtd).ParaTextoBR(4),
               QStringLiteral("Remoção parcial de %1 do item na venda %2: %3")
                   .arg(qtd.ParaTextoBR(4))
                   .arg(idVenda)
                   .arg(descr));
    return true;
}

// Replaces the discount of the line with an amount in money for the whole line, not per unit and
// not added to the previous one. Zero removes the discount. Stock is not touched, because the
// quantity stays the same.
bool TVendaItemModel::desconto(int id, Currency desconto)
{
    const QString metodo = QStringLiteral("desconto");
    if (id <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe o item da venda!"));
    if (desconto < Currency()) return Aviso(metodo, __LINE__, QStringLiteral("O desconto não pode ser negativo!"));
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(QStringLiteral("SELECT QTD * VALOR AS SUBTOTAL, ID_VENDA FROM VENDA_ITENS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            uso.Desfaz();
            return Aviso(metodo, __LINE__, QStringLiteral("Item da venda não encontrado!"));
        }
        const Currency subtotal = q.FieldByName(QStringLiteral("SUBTOTAL")).AsCurrency();
        const int idVenda = q.FieldByName(QStringLiteral("ID_VENDA")).AsInteger();
        q.Close();
        const QString vigor = Bloqueio(uso.db(), idVenda);
        if (!vigor.isEmpty()) {
            uso.Desfaz();
            return Aviso(metodo, __LINE__, vigor);
        }
        // The limit is the subtotal before any discount, QTD x VALOR. An equal discount is
        // accepted: on 2 x 10, a discount of 20 passes and 20.01 is refused.
        if (desconto > subtotal) {
            uso.Desfaz();
            return Aviso(metodo, __LINE__, QStringLiteral("O desconto informado é maior que o total do item!"));
        }
        q.SetSQL(QStringLiteral("UPDATE VENDA_ITENS SET DESCONTO = :DESCONTO WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("DESCONTO")).SetCurrency(desconto.ArredondaCasas(2));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        uso.Confirma();
        return true;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, metodo, __LINE__, QStringLiteral("Erro ao aplicar o desconto no item da venda!"), TextoErro(e));
    }
}

// Changes the unit price of the line. The quantity stays the same, so there is no stock movement,
// but the discount may shrink together with the price.
bool TVendaItemModel::valor(int id, Currency valor)
{
    const QString metodo = QStringLiteral("valor");
    if (id <= 0) return Aviso(metodo, __LINE__, QStringLiteral("Informe o item da venda!"));
    if (valor <= Currency()) return Aviso(metodo, __LINE__, QStringLiteral("O valor do item deve ser maior que zero!"));
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        q.SetSQL(QStringLiteral("SELECT ID, QTD, ID_VENDA FROM VENDA_ITENS WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        const bool existe = !q.IsEmpty();
        const Currency qtd = existe ? q.Fields(1).AsCurrency() : Currency();
        const int idVenda = existe ? q.Fields(2).AsInteger() : 0;
        q.Close();
        if (!existe) {
            uso.Desfaz();
            return Aviso(metodo, __LINE__, QStringLiteral("Item da venda não encontrado!"));
        }
        const QString vigor = Bloqueio(uso.db(), idVenda);
        if (!vigor.isEmpty()) {
            uso.Desfaz();
            return Aviso(metodo, __LINE__, vigor);
        }
        // The discount goes in as zero because the stored one is not known here and the UPDATE
        // below adjusts it to the new price anyway. What is checked is the new price with the
        // quantity of the line.
        const QString fora = LimitesValores::ConfereLinha(valor, qtd, Currency());
        if (!fora.isEmpty()) {
            uso.Desfaz();
            return Aviso(metodo, __LINE__, fora);
        }
        // The new price needs a second parameter, :VALOR_CAP, because the column VALOR inside the
        // expression would still give the old one. Example: QTD 2, price from 50 to 10, DESCONTO
        // 30: the cap is 2 x 10 = 20, and the discount becomes 20.
        q.SetSQL(QStringLiteral("UPDATE VENDA_ITENS\n"
                                "   SET VALOR = :VALOR,\n"
                                "       DESCONTO = ROUND(MINVALUE(DESCONTO, QTD * CAST(:VALOR_CAP AS NUMERIC(15,4))), 2)\n"
                                " WHERE ID = :ID"));
        q.ParamByName(QStringLiteral("VALOR")).SetCurrency(valor);
        q.ParamByName(QStringLiteral("VALOR_CAP")).SetCurrency(valor);
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecSQL();
        uso.Confirma();
        return true;
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, metodo, __LINE__, QStringLiteral("Erro ao alterar o valor do item da venda!"), TextoErro(e));
    }
}

// Lets a caller ask beforehand and shows the reason when the answer is no. On a connection of its
// own, the till lock ends with this call, so a true answer is valid for that moment only; that is
// why the methods that change items ask Bloqueio again inside their own transaction.
bool TVendaItemModel::podeAlterar(int idVenda)
{
    QString vigor;
    {
        // The inner block finishes using the connection before the warning is shown.
        TUsoConexao uso(FConexao);
        try {
            vigor = Bloqueio(uso.db(), idVenda);
            uso.Confirma();
        } catch (const std::exception& e) {
            LancaErroMetodo(ClasseVendaItemModel, QStringLiteral("podeAlterar"), __LINE__,
                            QStringLiteral("Erro ao buscar o documento fiscal da venda!"), TextoErro(e));
        }
    }
    if (vigor.isEmpty()) return true;
    return Aviso(QStringLiteral("podeAlterar"), __LINE__, vigor);
}

// Answers in advance what remove would decide for the same quantity, without changing anything. It
// does not look at whether the item has an origin, a test that remove makes first, so true by
// itself does not mean that there is a table or an order to return to.
bool TVendaItemModel::voltaAberto(int id, Currency qtd)
{
    bool volta = false;
    TUsoConexao uso(FConexao);
    try {
        volta = VoltaAbertoNaOrigem(uso.db(), id, qtd);
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, QStringLiteral("voltaAberto"), __LINE__,
                        QStringLiteral("Erro ao ler o que a venda ainda deve!"), TextoErro(e));
    }
    return volta;
}

// Text that names where the item came from, for example "mesa 05", "orçamento nº 12" or "pedido nº
// 12". It is empty when the item does not exist, has no origin, or came from an order that was
// cancelled.
QString TVendaItemModel::origem(int id)
{
    QString texto;
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // The test P.ATIVO = TRUE sits in the ON, not in the WHERE: a cancelled order yields NULL
        // in its columns and the item row remains. The code below relies on those NULLs reading as
        // 0, which fails both "> 0" tests.
        q.SetSQL(QStringLiteral("SELECT M.MESA, P.ID AS PEDIDO, P.TIPO FROM VENDA_ITENS I\n"
                                "LEFT JOIN MESA_ITENS M ON M.ID = I.ID_MESA_ITEM\n"
                                "LEFT JOIN PEDIDO_ITENS PIT ON PIT.ID = I.ID_PEDIDO_ITEM\n"
                                "LEFT JOIN PEDIDOS P ON P.ID = PIT.ID_PEDIDO AND P.ATIVO = TRUE\n"
                                "WHERE I.ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.Open();
        if (!q.IsEmpty()) {
            const int mesa = q.FieldByName(QStringLiteral("MESA")).AsInteger();
            const int pedido = q.FieldByName(QStringLiteral("PEDIDO")).AsInteger();
            if (mesa > 0)
                texto = QStringLiteral("mesa %1").arg(mesa, 2, 10, QLatin1Char('0'));
            else if (pedido > 0)
                texto = QStringLiteral("%1 nº %2")
                            .arg(q.FieldByName(QStringLiteral("TIPO")).AsInteger() == 0 ? QStringLiteral("orçamento")
                                                                                        : QStringLiteral("pedido"))
                            .arg(pedido);
        }
        q.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, QStringLiteral("origem"), __LINE__,
                        QStringLiteral("Erro ao ler a origem do item da venda!"), TextoErro(e));
    }
    return texto;
}

void TVendaItemModel::get(QStandardItemModel& dados, int idVenda)
{
    TUsoConexao uso(FConexao);
    TQuorQuery& q = uso.db().Query;
    try {
        // SEQ is computed for the listing and starts at 1 in each sale, so it shifts when an
        // earlier item is removed; the methods that change an item take the ID. The joins with
        // products and sellers are inner ones: an item without a matching row in either would not
        // be listed.
        q.SetSQL(QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY I.ID) AS SEQ,\n"
                                "       I.ID, I.ID_PRODUTO, P.CPROD AS CODIGO, I.DESCR, VD.NOME AS VENDEDOR,\n"
                                "       I.VALOR, I.QTD, I.DESCONTO, I.TOTAL\n"
                                "FROM VENDA_ITENS I\n"
                                "JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO\n"
                                "JOIN VENDEDORES VD ON VD.ID = I.ID_VENDEDOR\n"
                                "WHERE I.ID_VENDA = :IDVENDA\n"
                                "ORDER BY I.ID"));
        q.ParamByName(QStringLiteral("IDVENDA")).SetInteger(idVenda);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
        q.Close();
        uso.Confirma();
    } catch (const std::exception& e) {
        LancaErroMetodo(ClasseVendaItemModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os itens da venda!"), TextoErro(e));
    }
}

std::shared_ptr<IVendaItemModel> NovoVendaItemModel()
{
    return NovaInstancia<IVendaItemModel, TVendaItemModel>();
}
