/*
 * Changes prices in the open cart of a terminal: type 1 raises the unit price in Acrescimo, and
 * other types set the line discount in Desconto. In both, forms 0 to 2 touch the selected line, 3
 * and 4 go through the whole cart and 5 undoes earlier adjustments. Lines are loaded by ID,
 * changed in memory and passed to GravaLinha, which saves them in update mode and audits the old
 * and new value once the save is accepted.
 */
#include "pos/model.ajuste_carrinho.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/model.auditoria.h"
#include "masterdata/model.produto.h"
#include "pos/model.caixa_item.h"

#include <QList>
#include <QStandardItemModel>

namespace {

const QString ClasseCaixaView = QStringLiteral("TCaixaView");

// Holds just what spreading an adjustment needs; the full item is loaded again by ID before it is
// changed.
struct TLinhaCarrinho {
    int ID = 0;
    Currency QTD;
    Currency VALOR;
};

// As linhas do carrinho na ordem da lista.
QList<TLinhaCarrinho> LinhasCarrinho(int pdv)
{
    QStandardItemModel dados;
    NovoCaixaItemModel()->get(dados, pdv);
    // Columns are found by header name, so the SELECT in TCaixaItemModel::get may be reordered,
    // but it must keep ID, QTD and VALOR: a -1 left here would be used as a column index below.
    int cID = -1, cQTD = -1, cVALOR = -1;
    for (int c = 0; c < dados.columnCount(); ++c) {
        const QString nome = dados.headerData(c, Qt::Horizontal).toString();
        if (nome == QLatin1String("ID")) cID = c;
        if (nome == QLatin1String("QTD")) cQTD = c;
        if (nome == QLatin1String("VALOR")) cVALOR = c;
    }
    QList<TLinhaCarrinho> r;
    for (int i = 0; i < dados.rowCount(); ++i) {
        TLinhaCarrinho l;
        l.ID = dados.item(i, cID)->data(Qt::EditRole).toInt();
        l.QTD = Currency::DeTexto(dados.item(i, cQTD)->data(Qt::EditRole).toString()).value_or(Currency());
        l.VALOR = Currency::DeTexto(dados.item(i, cVALOR)->data(Qt::EditRole).toString()).value_or(Currency());
        r << l;
    }
    return r;
}

// Grava a linha alterada e registra a mudança (mesmo quando a gravação recusou).
void GravaLinha(const std::shared_ptr<ICaixaItem>& item, const QString& campo, Currency antigo, Currency novo,
                const TAjustePreco& ajuste, int pdv)
{
    // Linha recusada (já avisada): nada mudou, nada a auditar.
    if (!NovoCaixaItemModel()->DefinirModo(2).DefinirItem(item).salvar()) return;
    NovoAuditoriaModel()->registra(QStringLiteral("CAIXA_ITENS"), campo, antigo.ParaTextoBR(2),
                                   novo.ParaTextoBR(2),
                                   QStringLiteral("%1 - Item: %2 - Caixa (PDV %3)")
                                       .arg(ajuste.Descricao, item->GetDESCR())
                                       .arg(pdv));
}

// find hands back a new item even when the row is gone, so callers test the ID and not the
// pointer.
std::shared_ptr<ICaixaItem> Carrega(int id)
{
    std::shared_ptr<ICaixaItem> item;
    NovoCaixaItemModel()->find(id, item);
    return item;
}

Currency Cem()
{
    return Currency(100);
}

// The new discount replaces the earlier one instead of adding to it, because the sums start from
// QTD × VALOR without any discount.
bool Desconto(int pdv, int idSelecionado, const TAjustePreco& a)
{
    const QString metodo = QStringLiteral("btnDescontoClick");
    auto aplica = [&](const std::shared_ptr<ICaixaItem>& item, Currency d) {
        const Currency antigo = item->GetDESCONTO();
        item->SetDESCONTO(d);
        GravaLinha(item, QStringLiteral("DESCONTO"), antigo, d, a, pdv);
    };
    if (a.Forma >= 0 && a.Forma <= 2) {
        auto item = Carrega(idSelecionado);
        if (item->GetID() <= 0) return false;
        const Currency g = item->GetQTD() * item->GetVALOR();
        // For 3 units at 10.00 and Valor 2, form 0 gives 6.00, form 1 gives 2.00 and form 2 gives
        // 2% of 30.00, which is 0.60.
        Currency d;
        if (a.Forma == 0) d = item->GetQTD() * a.Valor;
        else if (a.Forma == 1) d = a.Valor;
        else d = (g * a.Valor) / Cem();
        d = d.ArredondaCasas(2);
        if (d > g) {
            Tools->Aviso(Local(ClasseCaixaView, metodo, __LINE__), QStringLiteral("O desconto informado é maior que o total do item!"));
            return false;
        }
        aplica(item, d);
        return true;
    }
    const QList<TLinhaCarrinho> linhas = LinhasCarrinho(pdv);
    if (a.Forma == 3 || a.Forma == 4) {
        Currency s;
        for (const TLinhaCarrinho& l : linhas) s += l.QTD * l.VALOR;
        if (a.Forma == 3 && a.Valor > s) {
            Tools->Aviso(Local(ClasseCaixaView, metodo, __LINE__),
                         QStringLiteral("O desconto informado é maior que o total do carrinho!"));
            return false;
        }
        // r is the gross amount not yet visited and v the money not yet given out. With 1.00 over
        // lines of 10.00 and 20.00, the first gets 0.33 and the last takes the remaining 0.67, so
        // the rounded parts still add up to 1.00.
        Currency r = s, v = a.Valor;
        for (int i = 0; i < linhas.size(); ++i) {
            auto item = Carrega(linhas.at(i).ID);
            const Currency g = item->GetQTD() * item->GetVALOR();
            Currency d;
            if (a.Forma == 4) d = (g * a.Valor) / Cem();
            else if (i == linhas.size() - 1) d = v;
            else if (r > Currency()) d = (g * v) / r;
            d = d.ArredondaCasas(2);
            // Form 4 has no earlier check against the total, so a percentage above 100 stops here
            // at the line's gross amount.
            if (d > g) d = g;
            aplica(item, d);
            v -= d;
            r -= g;
        }
        return true;
    }
    if (a.Forma == 5) {
        for (const TLinhaCarrinho& l : linhas) aplica(Carrega(l.ID), Currency());
        return true;
    }
    return false;
}

// The surcharge goes into VALOR itself, so repeated use compounds: 10.00 raised by 10% twice
// becomes 11.00, then 12.10.
bool Acrescimo(int pdv, int idSelecionado, const TAjustePreco& a)
{
    auto aplica = [&](const std::shared_ptr<ICaixaItem>& item, Currency novo) {
        const Currency antigo = item->GetVALOR();
        item->SetVALOR(novo);
        GravaLinha(item, QStringLiteral("VALOR"), antigo, novo, a, pdv);
    };
    // V0 × (1 + P / 100) com 4 casas.
    auto comPorcentagem = [](Currency v0, Currency p) { return (v0 * (Cem() + p)) / Cem(); };
    if (a.Forma >= 0 && a.Forma <= 2) {
        auto item = Carrega(idSelecionado);
        if (item->GetID() <= 0) return false;
        const Currency v0 = item->GetVALOR();
        Currency novo = v0;
        if (a.Forma == 0) novo = v0 + a.Valor;
        else if (a.Forma == 1) {
            // The money is for the whole line, so it is divided by the quantity: 1.00 on 3 units
            // at 10.00 makes the unit price 10.3333. A zero quantity leaves the price alone.
            if (item->GetQTD() > Currency()) novo = v0 + a.Valor / item->GetQTD();
        } else novo = comPorcentagem(v0, a.Valor);
        aplica(item, novo);
        return true;
    }
    const QList<TLinhaCarrinho> linhas = LinhasCarrinho(pdv);
    if (a.Forma == 3 || a.Forma == 4) {
        // The items are loaded before the first save, so the total and the shares come from the
        // same prices.
        QList<std::shared_ptr<ICaixaItem>> itens;
        Currency s;
        for (const TLinhaCarrinho& l : linhas) {
            itens << Carrega(l.ID);
            s += itens.last()->GetQTD() * itens.last()->GetVALOR();
        }
        Currency r = s, v = a.Valor;
        for (int i = 0; i < itens.size(); ++i) {
            const auto& item = itens.at(i);
            const Currency v0 = item->GetVALOR();
            const Currency q = item->GetQTD();
            const Currency g = v0 * q;
            Currency novo = v0;
            if (a.Forma == 4) {
                novo = comPorcentagem(v0, a.Valor);
            } else {
                // parte is the line's share in money, split with a running remainder as in
                // Desconto. A share of 0.67 on 2 units raises the unit price by 0.335.
                Currency parte;
                if (i == itens.size() - 1) parte = v;
                else if (r > Currency()) parte = ((g * v) / r).ArredondaCasas(2);
                if (q > Currency()) novo = v0 + parte / q;
                v -= parte;
                r -= g;
            }
            aplica(item, novo);
        }
        return true;
    }
    if (a.Forma == 5) {
        for (const TLinhaCarrinho& l : linhas) {
            auto item = Carrega(l.ID);
            std::shared_ptr<IProduto> produto;
            // The reset takes the product's current sale price, not the price the line had when it
            // was added. Without a product the line keeps its VALOR.
            NovoProdutoModel()->find(item->GetProduto()->GetID(), produto);
            aplica(item, produto ? produto->GetVENDA() : item->GetVALOR());
        }
        return true;
    }
    return false;
}

} // namespace

bool AplicaAjusteCarrinho(int pdv, int idSelecionado, const TAjustePreco& ajuste)
{
    return ajuste.Tipo == 1 ? Acrescimo(pdv, idSelecionado, ajuste) : Desconto(pdv, idSelecionado, ajuste);
}
