/*
 * Shows the items of the sale in FIDVenda and lets the user add or remove an item, give a discount
 * or put a surcharge on one item or on the whole sale. CarregaDados fills BufDados and the header,
 * and the edit handlers read their rows from BufDados. An edit goes through the same path: button
 * enabled, sale open to change, questions to the user, writes through the item model, reanalisa on
 * the sale, then CarregaDados again and focus back on the item. The searches and the adjustment
 * window are reached through replaceable functions, so the handlers depend on their results and
 * not on the windows.
 */
#include "pos/view.venda_itens.h"
#include <QApplication>
#include "masterdata/view.busca_produto.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "data/model.auditoria.h"
#include "widgets/QuorNavegador.h"
#include "masterdata/model.produto.h"
#include "masterdata/model.vendedor.h"
#include "masterdata/view.busca_vendedor.h"
#include "pos/controller.venda.h"
#include "pos/dbo.venda_item.h"
#include "pos/model.venda.h"
#include "pos/model.venda_item.h"
#include "pos/view.ajuste_preco.h"
#include "widgets/view.vendas_comum.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace VendasTela;

namespace {

const QString ClasseVendaItensView = QStringLiteral("TVendaItensView");

const QList<TColunaGrade>& Colunas()
{
    // Built once, on the first call, and shared by the delegate, ArrumaGrade and AjustaLarguras.
    // DESCR has width 0 and the other widths add up to 450; FrameResize works with a fixed 473, so
    // a change of width or a new column has to be matched there.
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("CODIGO"), QStringLiteral("Código"), {}, 70, true},
        {QStringLiteral("DESCR"), QStringLiteral("Descrição"), {}, 0, false},
        {QStringLiteral("VALOR"), QStringLiteral("V. Un."), QStringLiteral("#,##0.00"), 90, true},
        {QStringLiteral("QTD"), QStringLiteral("QTD"), QStringLiteral("#,##0.0000"), 100, true},
        {QStringLiteral("DESCONTO"), QStringLiteral("Desconto"), QStringLiteral("#,##0.00"), 90, true},
        {QStringLiteral("TOTAL"), QStringLiteral("Total"), QStringLiteral("#,##0.00"), 100, true},
    };
    return colunas;
}

// Centavos com a metade para longe do zero.
Currency Centavos(Currency v)
{
    return v.ArredondaCasas(2);
}

// Uma linha da grade lida para as contas.
struct TLinhaItem {
    // ID is the sale item, the key for writes through the item model; IDProduto serves to fetch
    // the product's current price in surcharge form 5.
    int ID = 0;
    int IDProduto = 0;
    QString Descr;
    Currency Qtd;
    Currency Valor;
    Currency Desconto;
    // Quantity times unit price, with the discount left out: 3 x 10.00 gives 30.00 even when
    // DESCONTO is 5.00. Limits, percentages and splits start from this value.
    Currency Bruto() const { return Qtd * Valor; }
};

QList<TLinhaItem> LeItens(const QStandardItemModel* dados)
{
    // Takes one entry per row, in grid order and with no row skipped. The handlers rely on this
    // when they use the grid's row number as an index into the list.
    QList<TLinhaItem> r;
    for (int l = 0; l < dados->rowCount(); ++l) {
        TLinhaItem i;
        i.ID = Inteiro(dados, l, QStringLiteral("ID"));
        i.IDProduto = Inteiro(dados, l, QStringLiteral("ID_PRODUTO"));
        i.Descr = Texto(dados, l, QStringLiteral("DESCR"));
        i.Qtd = Valor(dados, l, QStringLiteral("QTD"));
        i.Valor = Valor(dados, l, QStringLiteral("VALOR"));
        i.Desconto = Valor(dados, l, QStringLiteral("DESCONTO"));
        r << i;
    }
    return r;
}

// Busca de produto padrão enquanto a janela de busca de produtos não está no
// programa: o código digitado, aceito quando acha um só produto ativo.
std::shared_ptr<IProduto> BuscaProdutoPadrao()
{
    // The choice is read after exec returns. A product without a positive ID becomes null, so
    // nothing chosen and nothing valid look the same to the caller.
    TBuscaProdutoView busca(QApplication::activeWindow());
    busca.exec();
    std::shared_ptr<IProduto> p;
    busca.ProdutoSelecionado(p);
    return p && p->GetID() > 0 ? p : nullptr;
}

int BuscaVendedorPadrao()
{
    // Gives 0 when no seller was chosen, which btnAddItemClick treats as giving up.
    TBuscaVendedorView busca;
    busca.exec();
    std::shared_ptr<IVendedor> v;
    busca.VendedorSelecionado(v);
    return v ? v->GetID() : 0;
}

// A janela de ajuste de preço do caixa: só a escolha (forma, valor e a frase).
TAjusteEscolhido AjustePadrao(int tipo)
{
    // Tipo is 0 for a discount and 1 for a surcharge. Without confirmation the result goes back
    // with its defaults, and the handlers look at Aplicado before they use Forma or Valor.
    TAjustePrecoView janela(QApplication::activeWindow());
    janela.DefineTipo(tipo);
    janela.exec();
    TAjusteEscolhido a;
    if (!janela.Confirmado) return a;
    a.Aplicado = true;
    a.Forma = janela.Forma;
    a.Valor = janela.Valor;
    janela.DescricaoAjuste(a.Descricao);
    return a;
}

} // namespace

std::function<std::shared_ptr<IProduto>()>& TVendaItensView::BuscaProduto()
{
    // The static lives for the whole program and is returned by reference, so assigning to it
    // changes the search for later calls in all windows of this class. An empty function is
    // accepted: the handler then acts as if nothing had been chosen. BuscaVendedor and
    // EscolheAjuste work the same way.
    static std::function<std::shared_ptr<IProduto>()> f = BuscaProdutoPadrao;
    return f;
}

std::function<int()>& TVendaItensView::BuscaVendedor()
{
    static std::function<int()> f = BuscaVendedorPadrao;
    return f;
}

std::function<TAjusteEscolhido(int)>& TVendaItensView::EscolheAjuste()
{
    static std::function<TAjusteEscolhido(int)> f = AjustePadrao;
    return f;
}

TVendaItensView::TVendaItensView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("VendaItensView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("Itens da Venda:"));
    topo->addWidget(LabelTitulo, 1);
    LabelTotalVendas = CaixaTotal(this, topo, QStringLiteral("Total da Venda"), QStringLiteral("LabelTotalVendas"));
    LabelTotalPago = CaixaTotal(this, topo, QStringLiteral("Total Pago"), QStringLiteral("LabelTotalPago"),
                                QColor(0x00, 0x80, 0x00));
    LabelTotalRestante = CaixaTotal(this, topo, QStringLiteral("Total Restante"), QStringLiteral("LabelTotalRestante"),
                                    QColor(0xFF, 0x00, 0x00));
    btnCalc = Botao(this, QStringLiteral("btnCalc"), QStringLiteral("C - Calculadora"), QStringLiteral("C - Calculadora"),
                    [this] { btnCalcClick(); });
    btnFechar = Botao(this, QStringLiteral("btnFechar"), QStringLiteral("Fechar - ESC"), QStringLiteral("Fechar - ESC"),
                      [this] { btnFecharClick(); });
    // Legendas inteiras.
    for (TBotao* b : {btnCalc, btnFechar}) b->AjustaLarguraALegenda();
    topo->addWidget(btnCalc);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    auto* dados = new QHBoxLayout();
    LabelCliente = new QLabel(QStringLiteral("Cliente: Nº"), this);
    LabelCliente->setObjectName(QStringLiteral("LabelCliente"));
    LabelVenda = new QLabel(QStringLiteral("Venda: Nº"), this);
    LabelVenda->setObjectName(QStringLiteral("LabelVenda"));
    LabelQtdItem = new QLabel(QStringLiteral("Quantidade de itens: 0"), this);
    LabelQtdItem->setObjectName(QStringLiteral("LabelQtdItem"));
    LabelVendedor = new QLabel(QStringLiteral("Vendedor:"), this);
    LabelVendedor->setObjectName(QStringLiteral("LabelVendedor"));
    // Numa janela de 1024 de largura o cabeçalho da venda (com o estorno) e o
    // nome do cliente quebram a linha em vez de sair cortados.
    for (QLabel* l : {LabelVenda, LabelCliente, LabelQtdItem, LabelVendedor}) {
        l->setWordWrap(true);
        dados->addWidget(l, 1);
    }
    arranjo->addLayout(dados);

    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    // The view does not take ownership of its delegate; having the grid as parent is what gets it
    // deleted.
    DBGridDados->setItemDelegate(new TDelegadoVendas(DBGridDados, Colunas()));
    arranjo->addWidget(DBGridDados, 1);
    // The signal belongs to the selection model the grid has now. Setting another model on the
    // grid would create a new selection model and the seller label would stop following the row,
    // so reloads refill BufDados instead of replacing it.
    connect(DBGridDados->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { DataSourceDadosDataChange(); });

    auto* botoes = new QHBoxLayout();
    btnAddItem = Botao(this, QStringLiteral("btnAddItem"), QStringLiteral("F1 - Adicionar item à venda"),
                       QStringLiteral("F1 - Adicionar item à venda"), [this] { btnAddItemClick(); });
    btnRemoverItem = Botao(this, QStringLiteral("btnRemoverItem"), QStringLiteral("F2 - Remover Item da Venda"),
                           QStringLiteral("F2 - Remover Item da Venda"), [this] { btnRemoverItemClick(); });
    btnDesconto = Botao(this, QStringLiteral("btnDesconto"), QStringLiteral("F3 - Desconto"), QStringLiteral("F3 - Desconto"),
                        [this] { btnDescontoClick(); });
    btnAcrescimo = Botao(this, QStringLiteral("btnAcrescimo"), QStringLiteral("F4 - Acréscimo"),
                         QStringLiteral("F4 - Acréscimo"), [this] { btnAcrescimoClick(); });
    for (TBotao* b : {btnAddItem, btnRemoverItem, btnDesconto, btnAcrescimo}) {
        b->AjustaLarguraALegenda();
        botoes->addWidget(b);
    }
    arranjo->addLayout(botoes);
    // Set last, because FrameResize uses the grid and a resize event must not reach it before the
    // grid exists.
    FIniciado = true;
}

TVendaItensView::~TVendaItensView() = default;

void TVendaItensView::Iniciar()
{
    // FIDVenda has to be set before this call, since the whole load goes by it.
    CarregaDados();
    FrameResize();
}

void TVendaItensView::CarregaDados()
{
    TPinturaSuspensa pintura(DBGridDados);

    NovoVendaItemModel()->get(*BufDados, FIDVenda);
    ArrumaGrade(DBGridDados, BufDados, Colunas());
    QtdItens = BufDados->rowCount();
    std::shared_ptr<ICliente> cliente;
    Currency valor, pago;
    // Without the sale there is no header to fill: warn, leave through the close button and stop
    // before the labels are touched.
    if (!NovoVendaModel()->resumo(FIDVenda, cliente, valor, pago)) {
        Tools->Aviso(Local(ClasseVendaItensView, QStringLiteral("CarregaDados"), __LINE__), QStringLiteral("Venda não encontrada!"));
        btnFechar->Click();
        return;
    }
    // A venda estornada diz isso no cabeçalho, com quanto voltou ao cliente.
    TEstornoDaVenda estorno;
    // Read before the labels because two of them need it: the sale header and the remaining
    // amount, which is worked out from the reversal as well as from total and paid.
    NovoVendaModel()->dadosEstorno(FIDVenda, estorno);
    LabelVenda->setText(CabecalhoDaVenda(FIDVenda, estorno));
    // Kept beyond the label: the credit checks for a new item and for a surcharge use it. It is 0
    // when the sale has no client.
    IDCliente = cliente ? cliente->GetID() : 0;
    LabelCliente->setText(
        QStringLiteral("Cliente: Nº %1 - %2").arg(IDCliente).arg(cliente ? cliente->GetNOME_DOCUMENTO() : QString()));
    LabelQtdItem->setText(QStringLiteral("Quantidade de itens: %1").arg(QtdItens));
    LabelTotalVendas->setText(Dinheiro(valor));
    LabelTotalPago->setText(Dinheiro(pago));
    LabelTotalRestante->setText(Dinheiro(RestanteDaVenda(valor, pago, estorno)));
    // The handlers test isEnabled themselves, so a direct call to them also respects what is
    // decided here for an empty sale.
    btnRemoverItem->setEnabled(QtdItens > 0);
    btnDesconto->setEnabled(QtdItens > 0);
    btnAcrescimo->setEnabled(QtdItens > 0);
    PosicionaLinha(DBGridDados, 0);
    // Called by hand because currentRowChanged is not emitted when the current row stays the same,
    // and the seller label would keep the text of the previous load.
    DataSourceDadosDataChange();
    FrameResize();
}

void TVendaItensView::DataSourceDadosDataChange()
{
    // A negative row means no item in focus, and the label goes back to its bare caption.
    const int l = LinhaAtual(DBGridDados);
    LabelVendedor->setText(l < 0 ? QStringLiteral("Vendedor:")
                                 : QStringLiteral("Vendedor: ") + Texto(BufDados, l, QStringLiteral("VENDEDOR")));
}

void TVendaItensView::PosicionaItem(int idItem)
{
    // When the ID is no longer in the grid the focus stays where it was, which after CarregaDados
    // is the first row.
    const int l = LinhaDoID(BufDados, idItem);
    if (l >= 0) PosicionaLinha(DBGridDados, l);
}

void TVendaItensView::Audita(const QString& campo, Currency antigo, Currency novo, const QString& descricao,
                             const QString& item, const QString& justificativa)
{
    // Old and new values are stored as text, and the description joins the adjustment, the item,
    // the sale number and the reason, as in "Ajuste - Item: Café - Venda Nº 25 - Justificativa:
    // cortesia".
    NovoAuditoriaModel()->registra(QStringLiteral("VENDA_ITENS"), campo, antigo.ParaTextoBR(),
                                   novo.ParaTextoBR(),
                                   QStringLiteral("%1 - Item: %2 - Venda Nº %3 - Justificativa: %4")
                                       .arg(descricao, item)
                                       .arg(FIDVenda)
                                       .arg(justificativa));
}

void TVendaItensView::btnAddItemClick()
{
    if (!btnAddItem->isEnabled()) return;
    const QString local = Local(ClasseVendaItensView, QStringLiteral("btnAddItemClick"), __LINE__);
    // A venda com nota em vigor não muda: o aviso vem antes das perguntas.
    if (!NovoVendaItemModel()->podeAlterar(FIDVenda)) return;
    std::shared_ptr<IProduto> produto = BuscaProduto() ? BuscaProduto()() : nullptr;
    if (!produto || produto->GetID() <= 0) return;

    std::shared_ptr<IVendedor> vendedor;
    // The last seller used is taken without asking. The search opens when there is none or when
    // that ID no longer finds a seller.
    if (Config->GetUltimoVendedor() > 0) NovoVendedorModel()->find(Config->GetUltimoVendedor(), vendedor);
    if (!vendedor || vendedor->GetID() <= 0) {
        const int id = BuscaVendedor() ? BuscaVendedor()() : 0;
        if (id <= 0) return;
        NovoVendedorModel()->find(id, vendedor);
        if (!vendedor || vendedor->GetID() <= 0) return;
    }

    Currency qtd(1);
    if (!Tools->InputValor(QStringLiteral("Quantidade do item"), qtd, 4)) return;
    // Exactly 9999 is still accepted; the refusal starts above it.
    if (qtd > Currency(9999)) {
        Tools->Aviso(local, QStringLiteral("Quantidade muito alta! O máximo permitido é %1.")
                                .arg(Currency(9999).ParaTextoBR(0, true)));
        return;
    }
    // Checked with the full price of the new item, 3 x 10.00 = 30.00 for example, and before
    // anything is written, so a refusal leaves the sale as it was.
    if (!NovoVendaController()->VerificaCredito(IDCliente, QStringLiteral("Adicionar Item"), produto->GetVENDA() * qtd))
        return;
    auto item = NovoVendaItem();
    item->GetVenda()->SetID(FIDVenda);
    item->SetProduto(produto);
    item->SetVendedor(vendedor);
    // Description and price are set on the item from the product as it is now; the discount starts
    // at zero.
    item->SetDESCR(produto->GetXPROD());
    item->SetVALOR(produto->GetVENDA());
    item->SetQTD(qtd);
    item->SetDESCONTO(Currency());
    if (!NovoVendaItemModel()->adiciona(item)) return;
    // Comes before CarregaDados so that the totals read back already reflect the new analysis of
    // the sale. The other edits keep this order.
    NovoVendaModel()->reanalisa(FIDVenda);
    CarregaDados();
    PosicionaItem(item->GetID());
}

void TVendaItensView::btnRemoverItemClick()
{
    if (!btnRemoverItem->isEnabled()) return;
    const QString local = Local(ClasseVendaItensView, QStringLiteral("btnRemoverItemClick"), __LINE__);
    const int l = LinhaAtual(DBGridDados);
    if (l < 0) {
        Tools->Aviso(local, QStringLiteral("Não há item selecionado para remover!"));
        return;
    }
    auto modelo = NovoVendaItemModel();
    if (!modelo->podeAlterar(FIDVenda)) return;
    const int id = Inteiro(BufDados, l, QStringLiteral("ID"));
    const QString descr = Texto(BufDados, l, QStringLiteral("DESCR"));
    const Currency qtdItem = Valor(BufDados, l, QStringLiteral("QTD"));
    // The question starts with the item's whole quantity, so accepting it unchanged removes the
    // item.
    Currency qtd = qtdItem;
    if (!Tools->InputValor(QStringLiteral("Quantidade a remover"), qtd, 4)) return;
    if (qtd > qtdItem) {
        Tools->Aviso(local, QStringLiteral("A quantidade a remover (%1) é maior que a quantidade do item (%2)!")
                                .arg(qtd.ParaTextoBR(4, true), qtdItem.ParaTextoBR(4, true)));
        return;
    }
    // Equality decides between excluding the item and lowering its quantity: 2 out of 2 excludes
    // it, 0.5 out of 2 leaves 1.5.
    const bool tudo = qtd == qtdItem;
    QString pergunta =
        tudo ? QStringLiteral("Remover a quantidade total: o item \"%1\" será excluído da venda. Confirma?").arg(descr)
             : QStringLiteral("Remover %1 do item \"%2\"?").arg(qtd.ParaTextoBR(4, true), descr);
    // O item faturado de uma mesa ou de um pedido volta aberto para lá, como
    // no F3 do caixa, só quando sai do que o cliente ainda deve; pago, ele
    // segue faturado lá (não é cobrado de novo) e o dinheiro volta ao cliente
    // pelo estorno, no caixa aberto.
    const QString origem = modelo->origem(id);
    // Portuguese article for the origin: "mesa" is feminine, the other origins take "o".
    const QString artigo = origem.startsWith(QLatin1String("mesa")) ? QStringLiteral("a") : QStringLiteral("o");
    // Depends on the quantity as well as on the item, so it can be asked only after the quantity
    // is known.
    if (!origem.isEmpty() && modelo->voltaAberto(id, qtd))
        pergunta += QStringLiteral("\n\nO item volta para %1 %2.").arg(artigo, origem);
    else if (!origem.isEmpty())
        pergunta += QStringLiteral("\n\nO item já foi PAGO nesta venda: ele NÃO volta para %1 %2 como consumo "
                                   "aberto (não é cobrado de novo). Para devolver o dinheiro ao cliente, use depois "
                                   "Estornar Diferença na tela de pagamentos da venda (o estorno entra no caixa "
                                   "aberto).")
                        .arg(artigo, origem);
    if (!Tools->Confirma(QStringLiteral("Remover item"), pergunta)) return;
    if (!modelo->remove(id, qtd)) return;
    NovoVendaModel()->reanalisa(FIDVenda);
    CarregaDados();
    // After a full removal the ID is gone, and the first row chosen by CarregaDados stays in
    // focus.
    if (!tudo) PosicionaItem(id);
}

void TVendaItensView::btnDescontoClick()
{
    if (!btnDesconto->isEnabled()) return;
    const QString local = Local(ClasseVendaItensView, QStringLiteral("btnDescontoClick"), __LINE__);
    // Permission is checked before any question, and all the questions come before the first
    // write, so giving up at any of them leaves the sale unchanged.
    if (!Pode(pmDarDesconto, true)) return;
    const int l = LinhaAtual(DBGridDados);
    if (l < 0) {
        Tools->Aviso(local, QStringLiteral("Não há itens na venda para aplicar desconto!"));
        return;
    }
    if (!NovoVendaItemModel()->podeAlterar(FIDVenda)) return;
    // The row number does not survive the reload, which goes back to the first row; the ID is what
    // finds the item again.
    const int lembrado = Inteiro(BufDados, l, QStringLiteral("ID"));
    const TAjusteEscolhido aj = EscolheAjuste() ? EscolheAjuste()(0) : TAjusteEscolhido{};
    if (!aj.Aplicado) return;
    QString justificativa;
    if (!Tools->InputTexto(QStringLiteral("Justificativa do Desconto"), justificativa, true, false, false)) return;

    const QList<TLinhaItem> itens = LeItens(BufDados);
    auto modelo = NovoVendaItemModel();
    const Currency cem(100);
    // Forms 0 to 2 act on the item in focus, 3 and 4 on the whole sale, and the remaining one sets
    // the discounts to zero.
    if (aj.Forma <= 2) {
        const TLinhaItem& it = itens.at(l);
        const Currency g = it.Bruto();
        // Form 0 is an amount per unit, 1 an amount for the item, 2 a percentage. With 3 units at
        // 10.00, the value 5 gives 15.00, 5.00 and 1.50. The item's previous discount does not
        // enter the calculation.
        Currency d = aj.Forma == 0 ? it.Qtd * aj.Valor : aj.Forma == 1 ? aj.Valor : g * aj.Valor / cem;
        d = Centavos(d);
        if (d > g) {
            Tools->Aviso(local, QStringLiteral("O desconto informado é maior que o total do item!"));
            return;
        }
        // Audited after the model accepts, so a refused discount leaves no entry. A plain return
        // is enough here because no other item was changed.
        if (!modelo->desconto(it.ID, d)) return;
        Audita(QStringLiteral("DESCONTO"), it.Desconto, d, aj.Descricao, it.Descr, justificativa);
    } else if (aj.Forma <= 4) {
        Currency total;
        for (const TLinhaItem& it : itens) total += it.Bruto();
        if (aj.Forma == 3 && aj.Valor > total) {
            Tools->Aviso(local, QStringLiteral("O desconto informado é maior que o total da venda!"));
            return;
        }
        // Form 3 shares the amount by gross value, using what is left of the amount and of the
        // total. With 10.00 over three items of 10.00: 10 x 10 / 30 gives 3.33, then 10 x 6.67 /
        // 20 gives 3.34, and the last takes the remaining 3.33. The cents lost in one rounding are
        // recovered in the next ones and the sum stays 10.00.
        Currency resta = aj.Valor;
        Currency soma = total;
        for (int i = 0; i < itens.size(); ++i) {
            const TLinhaItem& it = itens.at(i);
            const Currency g = it.Bruto();
            Currency d;
            if (aj.Forma == 4)
                d = g * aj.Valor / cem;
            else if (i == itens.size() - 1)
                d = resta;
            else if (soma > Currency())
                d = g * resta / soma;
            // The cap keeps the discount within the item's gross value, also for a percentage
            // above 100 in form 4. With nothing left in soma, d stays zero and there is no
            // division by zero.
            d = std::min(Centavos(d), g);
            // Recusado (a nota da venda entrou em vigor no meio): para aqui,
            // com o aviso do modelo, sem repetir a recusa item a item.
            if (!modelo->desconto(it.ID, d)) break;
            Audita(QStringLiteral("DESCONTO"), it.Desconto, d, aj.Descricao, it.Descr, justificativa);
            resta -= d;
            soma -= g;
        }
    } else {
        for (const TLinhaItem& it : itens) {
            Audita(QStringLiteral("DESCONTO"), it.Desconto, Currency(), aj.Descricao, it.Descr, justificativa);
            if (!modelo->desconto(it.ID, Currency())) break;
        }
    }
    // Also reached after a break, because the items before the refusal may already have changed.
    NovoVendaModel()->reanalisa(FIDVenda);
    CarregaDados();
    PosicionaItem(lembrado);
}

void TVendaItensView::btnAcrescimoClick()
{
    if (!btnAcrescimo->isEnabled()) return;
    const QString local = Local(ClasseVendaItensView, QStringLiteral("btnAcrescimoClick"), __LINE__);
    if (!Pode(pmDarAcrescimo, true)) return;
    const int l = LinhaAtual(DBGridDados);
    if (l < 0) {
        Tools->Aviso(local, QStringLiteral("Não há itens na venda para aplicar acréscimo!"));
        return;
    }
    if (!NovoVendaItemModel()->podeAlterar(FIDVenda)) return;
    const int lembrado = Inteiro(BufDados, l, QStringLiteral("ID"));
    const TAjusteEscolhido aj = EscolheAjuste() ? EscolheAjuste()(1) : TAjusteEscolhido{};
    if (!aj.Aplicado) return;
    QString justificativa;
    if (!Tools->InputTexto(QStringLiteral("Justificativa do Acréscimo"), justificativa, true, false, false)) return;

    const QList<TLinhaItem> itens = LeItens(BufDados);
    const Currency cem(100);
    // A value of 10 gives 1.10. Used by forms 2 and 4, where the value is a percentage.
    const Currency fator = Currency(1) + aj.Valor / cem;
    // Valores unitários novos da venda toda (formas 4 e 5).
    QList<Currency> novos;
    // Needs one price per item, in the order of itens: the default case of the switch and the last
    // loop read novos by index. Another form that falls into them has to fill the list too.
    if (aj.Forma == 4) {
        for (const TLinhaItem& it : itens) novos << it.Valor * fator;
    } else if (aj.Forma == 5) {
        for (const TLinhaItem& it : itens) {
            std::shared_ptr<IProduto> p;
            NovoProdutoModel()->find(it.IDProduto, p);
            // Form 5 goes back to the product's current sale price; an item whose product is not
            // found keeps the price it has.
            novos << (p ? p->GetVENDA() : it.Valor);
        }
    }
    // O aumento, para a conferência de crédito.
    Currency aumento;
    const TLinhaItem& foco = itens.at(l);
    switch (aj.Forma) {
    case 0: aumento = foco.Qtd * aj.Valor; break;
    case 1:
    case 3: aumento = aj.Valor; break;
    case 2: aumento = foco.Bruto() * aj.Valor / cem; break;
    default:
        // The differences are added with their sign. Two units going from 10.00 to 11.00 add 2.00;
        // two going from 12.00 back to 10.00 take away 4.00.
        for (int i = 0; i < itens.size(); ++i) aumento += itens.at(i).Qtd * (novos.at(i) - itens.at(i).Valor);
        break;
    }
    // The last check before the writes, made with the increase of the whole operation and not item
    // by item.
    if (!NovoVendaController()->VerificaCredito(IDCliente, QStringLiteral("Acréscimo"), aumento)) return;

    auto modelo = NovoVendaItemModel();
    if (aj.Forma <= 2) {
        // A surcharge has no field of its own here: it is built into the unit price. In form 1,
        // 6.00 over 3 units at 10.00 gives 12.00 each; a zero quantity keeps the price, avoiding
        // the division.
        Currency novo = foco.Valor;
        if (aj.Forma == 0)
            novo = foco.Valor + aj.Valor;
        else if (aj.Forma == 1)
            novo = foco.Qtd > Currency() ? foco.Valor + aj.Valor / foco.Qtd : foco.Valor;
        else
            novo = foco.Valor * fator;
        if (!modelo->valor(foco.ID, novo)) return;
        Audita(QStringLiteral("VALOR"), foco.Valor, novo, aj.Descricao, foco.Descr, justificativa);
    } else if (aj.Forma == 3) {
        Currency total;
        for (const TLinhaItem& it : itens) total += it.Bruto();
        // Same split as the form 3 discount, then turned into unit price. With 5.00 over 2 x 10.00
        // and 1 x 30.00: the first part is 20 x 5 / 50 = 2.00, so 11.00 per unit, and the last
        // item takes the other 3.00 and goes to 33.00. The total rises from 50.00 to 55.00.
        Currency resta = aj.Valor;
        Currency soma = total;
        for (int i = 0; i < itens.size(); ++i) {
            const TLinhaItem& it = itens.at(i);
            const Currency g = it.Bruto();
            Currency parte;
            if (i == itens.size() - 1)
                parte = resta;
            else if (soma > Currency())
                parte = Centavos(g * resta / soma);
            const Currency novo = it.Qtd > Currency() ? it.Valor + parte / it.Qtd : it.Valor;
            resta -= parte;
            soma -= g;
            Audita(QStringLiteral("VALOR"), it.Valor, novo, aj.Descricao, it.Descr, justificativa);
            if (!modelo->valor(it.ID, novo)) break;
        }
    } else {
        for (int i = 0; i < itens.size(); ++i) {
            Audita(QStringLiteral("VALOR"), itens.at(i).Valor, novos.at(i), aj.Descricao, itens.at(i).Descr,
                   justificativa);
            if (!modelo->valor(itens.at(i).ID, novos.at(i))) break;
        }
    }
    NovoVendaModel()->reanalisa(FIDVenda);
    CarregaDados();
    PosicionaItem(lembrado);
}

void TVendaItensView::btnCalcClick()
{
    Tools->Calculadora();
}

void TVendaItensView::btnFecharClick()
{
    // Without a navigator nothing happens and the screen stays open.
    if (INavegador* nav = Navegador()) nav->AbreTela(TTelaId::Vendas);
}

void TVendaItensView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

void TVendaItensView::FrameResize()
{
    if (!FIniciado) return;
    // A viewport of 1000 gives 527 as the last argument; below 573 it stays at the minimum of 100,
    // so it never gets to zero or negative.
    AjustaLarguras(DBGridDados, Colunas(), std::max(DBGridDados->viewport()->width() - 473, 100));
}
