// Tela de edição da NF: a aba "Itens da Nota" com a grade dos itens gravados
// e o editor de um item (novo, pelo código ou pela busca de produto, com o
// cadastro rápido de um produto que não existe; edição com os impostos da aba
// "Outras Tributações"), a cópia, a ordem e a remoção de itens, o NCM e o
// CEST com as suas descrições e buscas. Cada mudança vai na hora ao banco
// pelo modelo de itens e a grade é lida de novo.
#include "issuing/nfe/view.nf_cadastro.h"

#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "data/QuorDB.h"
#include "issuing/nfe/dbo.nf.h"
#include "issuing/nfe/dbo.nf_item.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_item.h"
#include "issuing/nfe/view.nf_cadastro_apoio.h"
#include "masterdata/controller.fiscal.h"
#include "masterdata/model.produto.h"
#include "masterdata/model.trib_inter.h"
#include "masterdata/view.busca_cest.h"
#include "masterdata/view.busca_ncm.h"
#include "masterdata/view.busca_produto.h"
#include "widgets/view.vendas_comum.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace VendasTela;
using namespace NFCadastroTela;

namespace {

// Column layout of the items grid, shared by MontaItens and AtualizaItens. The buffer holds more
// columns than are listed here: MostraItemSelecionado also reads ID, CEST, INFADPROD and VPROD
// from it by name, so a column left out of this list can still be in use by the editor.
const QList<TColunaGrade>& ColunasItens()
{
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // run.
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("SEQ"), QStringLiteral("N"), {}, 35, true},
        {QStringLiteral("CPROD"), QStringLiteral("Código"), {}, 110, true},
        {QStringLiteral("XPROD"), QStringLiteral("Descrição"), {}, 0, false},
        {QStringLiteral("NCM"), QStringLiteral("NCM"), {}, 80, true},
        {QStringLiteral("CFOP"), QStringLiteral("CFOP"), {}, 50, true},
        {QStringLiteral("CSOSN_CST"), QStringLiteral("CST"), {}, 45, true},
        {QStringLiteral("UCOM"), QStringLiteral("Unid."), {}, 50, true},
        {QStringLiteral("QCOM"), QStringLiteral("Qtd"), QStringLiteral("#,##0.0000"), 90, false},
        {QStringLiteral("VUNCOM"), QStringLiteral("V. Un."), QStringLiteral("#,##0.0000"), 100, false},
        {QStringLiteral("VDESC"), QStringLiteral("Desc."), QStringLiteral("#,##0.00"), 80, false},
        {QStringLiteral("VTOTAL"), QStringLiteral("Total"), QStringLiteral("#,##0.00"), 100, false},
    };
    return colunas;
}

// Número na caixa sem milhar, com as casas pedidas.
QString Numero(Currency valor, int casas)
{
    // The exit handlers compare box texts produced here, as in EditTotalItemExit, so both sides of
    // such a comparison must use the same number of decimals.
    return valor.ParaTextoBR(casas, false);
}

// Cores de validade das caixas de código ($EFFBEF válido, $A9A9F5 inválido).
const QColor CorValido(0xEF, 0xFB, 0xEF);
// The hex in the comment above is in blue-green-red order while QColor takes red first, so $A9A9F5
// becomes F5, A9, A9, a light red.
const QColor CorInvalido(0xF5, 0xA9, 0xA9);

// Saída de uma caixa para a frente (Tab, ou Enter, que as telas tratam como
// Tab): o tratador roda depois de o foco assentar no controle seguinte.
class TSaidaParaFrente : public QObject {
public:
    // The box is the parent of the filter and deletes it, so the caller creates it with new and
    // keeps no pointer.
    TSaidaParaFrente(QWidget* caixa, QObject* contexto, std::function<void()> tratador)
        : QObject(caixa), m_contexto(contexto), m_tratador(std::move(tratador))
    {
        // Installing the filter here means that creating the object is enough to arm it.
        caixa->installEventFilter(this);
    }

protected:
    // Watches the box without consuming anything: the event goes on to the base class and then to
    // the box, whatever the filter did with it.
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        // A FocusOut event is a QFocusEvent, so the cast holds. Leaving by mouse click or
        // Shift+Tab gives another reason and does not fire the handler. The zero timer waits for
        // the event loop, by which time the next control has the focus, so a handler that moves
        // the focus itself has the last word.
        if (evento->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(evento)->reason() == Qt::TabFocusReason)
            QTimer::singleShot(0, m_contexto, m_tratador);
        return QObject::eventFilter(alvo, evento);
    }

private:
    // Context of the timer: if this object is destroyed before the timer fires, Qt drops the call,
    // so the handler does not run on a dead screen.
    QObject* m_contexto;
    std::function<void()> m_tratador;
};

} // namespace

// --- buscas (os testes trocam) ---------------------------------------------------------------------

std::function<int()>& TNFCadastroView::BuscaProduto()
{
    // Returned by reference, so assigning to BuscaProduto() replaces the dialog for later calls.
    // The product pointer stays null when nothing was chosen and the result is then 0, which
    // btnBuscaProdutoClick ignores.
    static std::function<int()> busca = [] {
        TBuscaProdutoView dialogo(QApplication::activeWindow());
        dialogo.DefinirBusca(QString());
        dialogo.exec();
        std::shared_ptr<IProduto> produto;
        dialogo.ProdutoSelecionado(produto);
        return produto ? produto->GetID() : 0;
    };
    return busca;
}

// Takes the text the search box starts with and gives back the chosen code. An empty result means
// no choice, and btnBuscaNCMClick then leaves the box as it was.
std::function<QString(const QString&)>& TNFCadastroView::BuscaNCM()
{
    static std::function<QString(const QString&)> busca = [](const QString& texto) {
        TBuscaNCMView dialogo(QApplication::activeWindow());
        dialogo.EditBusca->setText(texto);
        dialogo.exec();
        return dialogo.CodigoSelecionado;
    };
    return busca;
}

// Same contract as BuscaNCM: starting text in, chosen code out, empty when there is no choice.
std::function<QString(const QString&)>& TNFCadastroView::BuscaCEST()
{
    static std::function<QString(const QString&)> busca = [](const QString& texto) {
        TBuscaCestView dialogo(QApplication::activeWindow());
        dialogo.EditBusca->setText(texto);
        dialogo.exec();
        return dialogo.CodigoSelecionado;
    };
    return busca;
}

// --- montagem --------------------------------------------------------------------------------------

QWidget* TNFCadastroView::MontaItens()
{
    // The tab is created without a parent and returned, so the caller has to place it in a layout
    // or a tab widget that takes ownership.
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetNFItens"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(4);
    // One buffer serves the grid for the life of the screen. AtualizaItens clears and refills it
    // instead of creating another.
    BufItens = new QStandardItemModel(this);
    DBGridItens = Grade(aba, BufItens);
    DBGridItens->setObjectName(QStringLiteral("DBGridItens"));
    ConfiguraGrade(DBGridItens, ColunasItens());
    arranjo->addWidget(DBGridItens, 1);
    // The connection belongs to the selection model that exists now. Setting another model on the
    // grid would create a new selection model and row changes would stop reaching the editor.
    connect(DBGridItens->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { MostraItemSelecionado(); });

    auto* editor = new QWidget(aba);
    editor->setObjectName(QStringLiteral("PanelItemEditor"));
    auto* g = new QGridLayout(editor);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    EditCodigo = Edit(editor, QStringLiteral("EditCodigo"));
    EditCodigo->setMaxLength(60);
    btnBuscaProduto = Botao(editor, QStringLiteral("btnBuscaProduto"), QStringLiteral("..."),
                            QStringLiteral("Buscar produto"), [this] { btnBuscaProdutoClick(); });
    btnBuscaProduto->setMaximumWidth(30);
    EditDescricao = Edit(editor, QStringLiteral("EditDescricao"));
    EditDescricao->setMaxLength(120);
    EditNCM = Edit(editor, QStringLiteral("EditNCM"));
    EditNCM->setMaxLength(8);
    EditNCM->setMaximumWidth(90);
    btnBuscaNCM = Botao(editor, QStringLiteral("btnBuscaNCM"), QStringLiteral("..."), QStringLiteral("Buscar NCM"),
                        [this] { btnBuscaNCMClick(); });
    btnBuscaNCM->setMaximumWidth(30);
    EditCEST = Edit(editor, QStringLiteral("EditCEST"));
    EditCEST->setMaxLength(7);
    EditCEST->setMaximumWidth(80);
    btnBuscaCest = Botao(editor, QStringLiteral("btnBuscaCest"), QStringLiteral("..."), QStringLiteral("Buscar CEST"),
                         [this] { btnBuscaCestClick(); });
    btnBuscaCest->setMaximumWidth(30);
    EditUnidade = Edit(editor, QStringLiteral("EditUnidade"));
    EditUnidade->setMaxLength(6);
    EditUnidade->setMaximumWidth(60);
    ComboBoxTrib = Combo(editor, QStringLiteral("ComboBoxTrib"));
    ComboBoxTrib->setMinimumContentsLength(28);
    // The width follows the 28 characters set above and not the longest entry, so a long tax rule
    // name does not widen the editor.
    ComboBoxTrib->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    EditQtd = Edit(editor, QStringLiteral("EditQtd"));
    EditValorUnit = Edit(editor, QStringLiteral("EditValorUnit"));
    EditDesconto = Edit(editor, QStringLiteral("EditDesconto"));
    EditTotalItem = Edit(editor, QStringLiteral("EditTotalItem"));
    // The four number boxes share alignment, width and key filter. Their values are read with
    // LeValor and rewritten with Numero when the boxes are left.
    for (QLineEdit* e : {EditQtd, EditValorUnit, EditDesconto, EditTotalItem}) {
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(110);
        LigaTecla(e, &TPadraoView::PadraoValorKeyPress);
    }
    LabelItemDescrNCM = Rotulo(editor, QStringLiteral("LabelItemDescrNCM"), QStringLiteral("NCM:"));
    LabelItemDescrCest = Rotulo(editor, QStringLiteral("LabelItemDescrCest"), QStringLiteral("CEST:"));
    // An explicit minimum width overrides the one a label takes from its text, so a long NCM or
    // CEST description does not force the window to grow.
    for (QLabel* l : {LabelItemDescrNCM, LabelItemDescrCest}) l->setMinimumWidth(10);

    // Places a caption with its control right below it, so one logical row takes two grid rows.
    // Row 1, for instance, puts the caption in grid row 2 and the control in grid row 3, which
    // leaves grid row 4 for the two description labels.
    auto campo = [&](const QString& legenda, QWidget* w, int linha, int coluna, int largura = 1) {
        g->addWidget(new QLabel(legenda, editor), linha * 2, coluna, 1, largura);
        g->addWidget(w, linha * 2 + 1, coluna, 1, largura);
    };
    // Code, NCM and CEST have a search button beside the box, so they use a small horizontal
    // layout and are placed by hand instead of through campo.
    auto* codigo = new QHBoxLayout();
    codigo->setSpacing(2);
    codigo->addWidget(EditCodigo);
    codigo->addWidget(btnBuscaProduto);
    g->addWidget(new QLabel(QStringLiteral("Código"), editor), 0, 0);
    g->addLayout(codigo, 1, 0);
    campo(QStringLiteral("Descrição"), EditDescricao, 0, 1, 3);
    auto* ncm = new QHBoxLayout();
    ncm->setSpacing(2);
    ncm->addWidget(EditNCM);
    ncm->addWidget(btnBuscaNCM);
    g->addWidget(new QLabel(QStringLiteral("NCM"), editor), 0, 4);
    g->addLayout(ncm, 1, 4);
    auto* cest = new QHBoxLayout();
    cest->setSpacing(2);
    cest->addWidget(EditCEST);
    cest->addWidget(btnBuscaCest);
    g->addWidget(new QLabel(QStringLiteral("CEST"), editor), 0, 5);
    g->addLayout(cest, 1, 5);
    campo(QStringLiteral("Unidade"), EditUnidade, 1, 0);
    campo(QStringLiteral("Tributação"), ComboBoxTrib, 1, 1);
    campo(QStringLiteral("Qtd"), EditQtd, 1, 2);
    campo(QStringLiteral("Valor Unit."), EditValorUnit, 1, 3);
    campo(QStringLiteral("Desconto"), EditDesconto, 1, 4);
    campo(QStringLiteral("Total"), EditTotalItem, 1, 5);
    g->addWidget(LabelItemDescrNCM, 4, 0, 1, 3);
    g->addWidget(LabelItemDescrCest, 4, 3, 1, 3);
    // Column 1 takes the spare width, which goes to the description and, below it, to the tax
    // rule.
    g->setColumnStretch(1, 3);
    arranjo->addWidget(editor);

    auto* botoes = new QHBoxLayout();
    btnItemNovo = Botao(aba, QStringLiteral("btnItemNovo"), QStringLiteral("Novo"), QStringLiteral("F1 - Novo"),
                        [this] { btnItemNovoClick(); });
    btnItemEditar = Botao(aba, QStringLiteral("btnItemEditar"), QStringLiteral("Editar"), QStringLiteral("F2 - Editar"),
                          [this] { btnItemEditarClick(); });
    btnItemSalvar = Botao(aba, QStringLiteral("btnItemSalvar"), QStringLiteral("Salvar"), QStringLiteral("F3 - Salvar"),
                          [this] { btnItemSalvarClick(); });
    btnItemCancelar = Botao(aba, QStringLiteral("btnItemCancelar"), QStringLiteral("Cancelar"),
                            QStringLiteral("F4 - Cancelar"), [this] { btnItemCancelarClick(); });
    btnItemExcluir = Botao(aba, QStringLiteral("btnItemExcluir"), QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"),
                           [this] { btnItemExcluirClick(); });
    btnItemClonar = Botao(aba, QStringLiteral("btnItemClonar"), QStringLiteral("Clonar"), QStringLiteral("F10 - Clonar"),
                          [this] { btnItemClonarClick(); });
    for (TBotao* b : {btnItemNovo, btnItemEditar, btnItemSalvar, btnItemCancelar, btnItemExcluir, btnItemClonar})
        botoes->addWidget(b);
    // The two arrows sit in a container of their own so that HabilitaEdicaoItem can turn both on
    // or off with a single call.
    UpDownOrdenarItens = new QWidget(aba);
    UpDownOrdenarItens->setObjectName(QStringLiteral("UpDownOrdenarItens"));
    UpDownOrdenarItens->setToolTip(QStringLiteral("Ordena o item selecionado"));
    auto* ordem = new QHBoxLayout(UpDownOrdenarItens);
    ordem->setContentsMargins(0, 0, 0, 0);
    ordem->setSpacing(2);
    btnItemSobe = Botao(UpDownOrdenarItens, QStringLiteral("btnItemSobe"), QStringLiteral("▲"),
                        QStringLiteral("Ordena o item selecionado: sobe um lugar"), [this] { UpDownOrdenarItensClick(true); });
    btnItemDesce = Botao(UpDownOrdenarItens, QStringLiteral("btnItemDesce"), QStringLiteral("▼"),
                         QStringLiteral("Ordena o item selecionado: desce um lugar"),
                         [this] { UpDownOrdenarItensClick(false); });
    ordem->addWidget(btnItemSobe);
    ordem->addWidget(btnItemDesce);
    botoes->addWidget(UpDownOrdenarItens);
    botoes->addStretch(1);
    LabelItemTotal = Rotulo(aba, QStringLiteral("LabelItemTotal"), QStringLiteral("Total dos itens: R$ 0,00"));
    QFont negrito = LabelItemTotal->font();
    negrito.setBold(true);
    LabelItemTotal->setFont(negrito);
    botoes->addWidget(LabelItemTotal);
    arranjo->addLayout(botoes);

    // Enter no código (que leva ao controle seguinte, como o Tab) procura o
    // produto, só com item novo e só quando o código mudou desde a última procura.
    new TSaidaParaFrente(EditCodigo, this, [this] {
        // Mode 1 is a new item. In edit mode the code box is disabled and the product of the item
        // does not change.
        if (FModoItem != 1) return;
        const QString codigo = EditCodigo->text().trimmed();
        // FCodigoProcurado is also set when a product is loaded through the dialog, so tabbing out
        // of the box afterwards does not search again and overwrite what the user has typed in the
        // meantime.
        if (codigo.isEmpty() || codigo == FCodigoProcurado) return;
        BuscaProdutoPorCodigo();
    });
    // Quantity, unit price and discount feed the same total, so leaving any of the three runs the
    // same recalculation. The total box has its own handler because it works backwards, from the
    // total to the unit price.
    for (QLineEdit* e : {EditQtd, EditValorUnit, EditDesconto})
        ::LigaSaida(e, [this](QObject*) { EditQtdExit(); });
    ::LigaSaida(EditTotalItem, [this](QObject*) { EditTotalItemExit(); });
    ::LigaSaida(EditNCM, [this](QObject*) { EditNCMExit(); });
    // The activated signal comes from a choice made by the user and not from setCurrentIndex, so
    // loading a product or clearing the combo in code does not trigger ComboBoxTribChange.
    connect(ComboBoxTrib, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxTribChange(); });
    ::LigaSaida(EditCEST, [this](QObject*) { EditCESTExit(); });
    LigaTecla(EditNCM, &TPadraoView::PadraoNumeroKeyPress);
    LigaTecla(EditCEST, &TPadraoView::PadraoNumeroKeyPress);
    LigaSaida(EditDescricao, &TPadraoView::PadraoTextoExit);
    return aba;
}

void TNFCadastroView::CarregaComboTrib()
{
    // The rules are read from the database once. Later calls return here and keep both the list
    // and the current choice.
    if (ComboBoxTrib->count() > 0) return;
    TQuorDB db;
    TListaCombo lista = db.CarregaComboBoxTrib();
    lista.Inicio = TListaCombo::TInicio::Nenhum;
    PoeNoCombo(ComboBoxTrib, lista);
    // Filling a combo can leave its first entry selected. Index -1 makes it start with no rule, so
    // none is applied by accident.
    ComboBoxTrib->setCurrentIndex(-1);
}

// --- grade -----------------------------------------------------------------------------------------

void TNFCadastroView::AtualizaItens()
{
    // Clearing a QStandardItemModel drops its headers and columns as well as the rows, which is
    // why MostraGrade receives the column list again after each reload.
    BufItens->clear();
    if (FID > 0) NovoNFItemModel()->get(*BufItens, FID);
    // The count must be up to date before the calls below: HabilitaEdicaoItem decides from it
    // which buttons to enable and MostraItemSelecionado whether there is an item to show.
    FQtdItens = BufItens->rowCount();
    // The tax tab shows the taxes of a saved item, so it stays hidden while the NF has no items.
    MostraAba(TabSheetTributacao, FQtdItens > 0);
    MostraGrade(DBGridItens, BufItens, ColunasItens());
    // The header is read again because its totals depend on the items that have just changed.
    std::shared_ptr<INF> nf;
    if (FID > 0) NovoNFModel()->find(FID, nf);
    // A new object stands in for an NF that is not saved or not found, so the lines below can read
    // its totals without testing for null.
    if (!nf) nf = NovoNF();
    // Products less discounts, without freight, insurance or other charges: products of 500,00
    // with 20,00 of discount show 480,00.
    LabelItemTotal->setText(QStringLiteral("Total dos itens: ") + Dinheiro(nf->GetVPROD() - nf->GetVDESC()));
    MostraEncargos(nf);
    // Ends any edit in progress by returning FModoItem to 0. It has to come before
    // MostraItemSelecionado, which does nothing in the other modes.
    HabilitaEdicaoItem(false);
    MostraItemSelecionado();
}

// Keeps the three charges both as numbers in the fields and as text in the boxes, so the two agree
// after each load. A null NF gives zeros.
void TNFCadastroView::MostraEncargos(const std::shared_ptr<INF>& nf)
{
    FFrete = nf ? nf->GetVFRETE() : Currency();
    FSeguro = nf ? nf->GetVSEG() : Currency();
    FOutro = nf ? nf->GetVOUTRO() : Currency();
    EditTotalFrete->setText(ValorCaixa(FFrete));
    EditTotalSeg->setText(ValorCaixa(FSeguro));
    EditTotalOutro->setText(ValorCaixa(FOutro));
}

// Copies the current grid row to the editor. The basic fields come from the buffer, while the
// taxes need the full item from the database and are loaded just when the row belongs to another
// item than the one already shown.
void TNFCadastroView::MostraItemSelecionado()
{
    // While an item is being typed, a row change must not overwrite the boxes.
    if (FModoItem != 0) return;
    const int linha = LinhaAtual(DBGridItens);
    if (FQtdItens == 0 || linha < 0) {
        LimpaItem();
        // No item owns the tax boxes now, so the next selected row will load its taxes.
        FIDItemTrib = 0;
        MostraDescricaoNCMCest();
        return;
    }
    EditCodigo->setText(Texto(BufItens, linha, QStringLiteral("CPROD")));
    EditDescricao->setText(Texto(BufItens, linha, QStringLiteral("XPROD")));
    EditNCM->setText(Texto(BufItens, linha, QStringLiteral("NCM")));
    EditCEST->setText(Texto(BufItens, linha, QStringLiteral("CEST")));
    EditItemInfAdProd->setText(Texto(BufItens, linha, QStringLiteral("INFADPROD")));
    EditUnidade->setText(Texto(BufItens, linha, QStringLiteral("UCOM")));
    EditQtd->setText(Numero(Valor(BufItens, linha, QStringLiteral("QCOM")), 4));
    EditValorUnit->setText(Numero(Valor(BufItens, linha, QStringLiteral("VUNCOM")), 4));
    const Currency desconto = Valor(BufItens, linha, QStringLiteral("VDESC"));
    EditDesconto->setText(Numero(desconto, 2));
    // VPROD is the gross value, so the discount comes off here: 100,00 with 10,00 of discount
    // shows 90,00, the same net figure EditQtdExit calculates.
    EditTotalItem->setText(Numero(Valor(BufItens, linha, QStringLiteral("VPROD")) - desconto, 2));
    MostraDescricaoNCMCest();
    const int id = Inteiro(BufItens, linha, QStringLiteral("ID"));
    // FIDItemTrib remembers whose taxes are on screen and saves a query when the same row is shown
    // again. Code that changes the taxes of an item must set it to 0 first to force a new load.
    if (id > 0 && id != FIDItemTrib) {
        auto item = NovoNFItemModel()->find(id);
        if (item && item->GetID() > 0) {
            CarregaTribItem(item);
            // Recorded after a successful load, so an item that could not be read is tried again
            // the next time.
            FIDItemTrib = id;
        }
    }
}

// --- editor ----------------------------------------------------------------------------------------

void TNFCadastroView::HabilitaEdicaoItem(bool ligado)
{
    // Switches the whole tab between browsing and editing. Callers set FModoItem before turning it
    // on, because the mode decides which boxes open. The grid is locked during the edit so the
    // selection stays on the same row.
    DBGridItens->setEnabled(!ligado);
    // The code and the product search open for a new item alone. A saved item keeps its product.
    const bool novo = ligado && FModoItem == 1;
    EditCodigo->setEnabled(novo);
    btnBuscaProduto->setEnabled(novo);
    for (QWidget* w : std::initializer_list<QWidget*>{EditDescricao, EditNCM, EditCEST, EditItemInfAdProd, btnBuscaNCM,
                                                      btnBuscaCest, EditUnidade, ComboBoxTrib, EditQtd, EditValorUnit,
                                                      EditDesconto, EditTotalItem, btnItemSalvar, btnItemCancelar})
        w->setEnabled(ligado);
    // Taxes can be edited on a saved item, mode 2. For a new one the save sends the chosen rule
    // and none of the tax boxes.
    HabilitaTributos(ligado && FModoItem == 2);
    btnItemNovo->setEnabled(!ligado);
    btnItemEditar->setEnabled(!ligado && FQtdItens > 0);
    btnItemExcluir->setEnabled(!ligado && FQtdItens > 0);
    btnItemClonar->setEnabled(!ligado && FQtdItens > 0);
    // Reordering needs at least two items.
    UpDownOrdenarItens->setEnabled(!ligado && FQtdItens >= 2);
    // Turning the edit off is what ends the mode. Saving and cancelling both depend on this to
    // return to browsing.
    if (!ligado) FModoItem = 0;
}

// Puts the editor in its starting state: unit UN, quantity 1 and zero values. It leaves the tax
// rule combo alone, so a caller that wants it empty clears it separately.
void TNFCadastroView::LimpaItem()
{
    for (QLineEdit* e : {EditCodigo, EditDescricao, EditNCM, EditCEST, EditItemInfAdProd}) e->clear();
    EditUnidade->setText(QStringLiteral("UN"));
    EditQtd->setText(Numero(Currency(1), 4));
    EditValorUnit->setText(Numero(Currency(), 4));
    EditDesconto->setText(Numero(Currency(), 2));
    EditTotalItem->setText(Numero(Currency(), 2));
    // A factor of 1 means the taxable quantity equals the commercial one.
    FFatorTrib = Currency(1);
    MostraDescricaoNCMCest();
}

// Fills NCM and CEST with the last ones used when the configuration asks for it. With the option
// off, no configuration or no earlier item, the boxes stay as they are.
void TNFCadastroView::SugereNCMCest()
{
    if (!Config || !Config->GetNFItemRepeteNCM()) return;
    QString ncm;
    QString cest;
    if (!NovoNFItemModel()->ultimoNCMCest(ncm, cest)) return;
    EditNCM->setText(ncm);
    EditCEST->setText(cest);
    MostraDescricaoNCMCest();
}

void TNFCadastroView::btnItemNovoClick()
{
    // An item refers to the id of its NF, so the NF needs to be in the database first.
    if (FID <= 0) {
        Tools->Aviso(TituloAviso("btnItemNovoClick"), QStringLiteral("Grave a NF antes de incluir itens!"));
        return;
    }
    FModoItem = 1;
    // Zero means that no product is bound to the item yet. SalvaItemNovo then looks the code up or
    // offers to register it.
    FIDProduto = 0;
    // Forgets the last code, so that the same one typed for the next item is searched again.
    FCodigoProcurado.clear();
    LimpaItem();
    ComboBoxTrib->setCurrentIndex(-1);
    // Must follow LimpaItem, which would otherwise erase the suggested codes.
    SugereNCMCest();
    HabilitaEdicaoItem(true);
    EditCodigo->setFocus();
}

void TNFCadastroView::BuscaProdutoPorCodigo()
{
    const QString codigo = EditCodigo->text().trimmed();
    // Stored before the search, so a code that is not found is not searched again each time the
    // user tabs through the box.
    FCodigoProcurado = codigo;
    if (codigo.isEmpty()) {
        btnBuscaProdutoClick();
        return;
    }
    QStandardItemModel achados;
    NovoProdutoModel()->getPorCodigo(codigo, achados, QString());
    const int id = achados.rowCount() > 0 ? Inteiro(&achados, 0, QStringLiteral("ID")) : 0;
    if (id < 1) {
        // Not finding the code is not an error: the user goes on to the description, and saving
        // the item offers to register the product.
        EditDescricao->setFocus();
        return;
    }
    CarregaProdutoNoItem(id);
}

void TNFCadastroView::btnBuscaProdutoClick()
{
    const int id = BuscaProduto()();
    if (id > 0) CarregaProdutoNoItem(id);
}

// Binds a product to the item being typed and fills the editor from it, replacing what was there
// except for a positive quantity and the discount. When the product cannot be read it warns and
// leaves FIDProduto unchanged, which SalvaItemNovo relies on.
void TNFCadastroView::CarregaProdutoNoItem(int idProduto)
{
    if (FID <= 0 || idProduto <= 0) return;
    std::shared_ptr<IProduto> produto;
    NovoProdutoModel()->find(idProduto, produto);
    if (!produto || produto->GetID() <= 0 || produto->GetCPROD().isEmpty()) {
        Tools->Aviso(TituloAviso("CarregaProdutoNoItem"), QStringLiteral("Produto não encontrado!"));
        return;
    }
    FIDProduto = idProduto;
    // A product with no taxable quantity, or a negative one, counts as 1. A product with QTRIB 12
    // gives the factor 12.
    FFatorTrib = produto->GetQTRIB() > Currency() ? produto->GetQTRIB() : Currency(1);
    // The rule depends on the product and on the NF: the product gives the taxation, or 0 when it
    // has none, and CenarioTrib gives the scenario of destination and consumer.
    const int regra = NovoTribInterModel()->resolve((produto->GetTrib() ? produto->GetTrib()->GetID() : 0), CenarioTrib());
    SelecionaComboID(ComboBoxTrib, regra);
    EditCodigo->setText(produto->GetCPROD());
    // Marks the code as already searched, so leaving the box does not load the product a second
    // time.
    FCodigoProcurado = produto->GetCPROD();
    EditDescricao->setText(produto->GetXPROD());
    EditNCM->setText(produto->GetNCM());
    EditCEST->setText(produto->GetCEST());
    MostraDescricaoNCMCest();
    EditItemInfAdProd->setText(produto->GetINFADPROD());
    EditUnidade->setText(produto->GetUCOM());
    EditValorUnit->setText(Numero(produto->GetVENDA(), 4));
    // Keeps a quantity the user has already typed and replaces just zero or a negative one with 1.
    if (LeValor(EditQtd->text()) <= Currency()) EditQtd->setText(Numero(Currency(1), 4));
    // Setting text in code does not run the exit handlers, so the total is recalculated here for
    // the new price.
    EditQtdExit();
    EditQtd->setFocus();
    EditQtd->selectAll();
}

// Reads the three boxes, rewrites them with their fixed decimals and derives the total. With
// quantity 2,5, price 10,00 and discount 3,00 the total is 25,00 - 3,00 = 22,00.
void TNFCadastroView::EditQtdExit()
{
    const Currency qtd = LeValor(EditQtd->text());
    const Currency unitario = LeValor(EditValorUnit->text());
    const Currency desconto = LeValor(EditDesconto->text());
    EditQtd->setText(Numero(qtd, 4));
    EditValorUnit->setText(Numero(unitario, 4));
    EditDesconto->setText(Numero(desconto, 2));
    Currency total = qtd * unitario - desconto;
    // A discount above the gross value shows a total of zero, not a negative one. The save still
    // refuses such a discount.
    if (total < Currency()) total = Currency();
    EditTotalItem->setText(Numero(total, 2));
    // The tax base follows the item total. The taxes are touched only when the text differs, so
    // passing through the boxes without changing the total does not disturb them.
    if (EditTribBase->text() != EditTotalItem->text()) {
        EditTribBase->setText(EditTotalItem->text());
        AplicaBaseTributos();
    }
}

// Works out the unit price from a typed total: with quantity 4, discount 2,00 and total 38,00 the
// price becomes (38,00 + 2,00) / 4 = 10,0000. EditQtdExit then calculates the total again from
// that price.
void TNFCadastroView::EditTotalItemExit()
{
    EditTotalItem->setText(Numero(LeValor(EditTotalItem->text()), 2));
    const Currency qtd = LeValor(EditQtd->text());
    const Currency unitario = LeValor(EditValorUnit->text());
    const Currency desconto = LeValor(EditDesconto->text());
    const Currency digitado = LeValor(EditTotalItem->text());
    // Without a positive quantity there is nothing to divide by, so the typed total stays and the
    // price is not changed.
    if (qtd <= Currency()) return;
    Currency atual = qtd * unitario - desconto;
    if (atual < Currency()) atual = Currency();
    // Compares the texts with two decimals, so leaving the box without changing the total keeps a
    // price that has four decimals exactly as it was.
    if (Numero(atual, 2) != EditTotalItem->text()) {
        Currency novo = (digitado + desconto) / qtd;
        if (novo < Currency()) novo = Currency();
        // The price box holds four decimals, so the final total can differ from the typed one:
        // 10,01 for 1000 units gives 0,01001, the box keeps 0,0100 and the total ends up as 10,00.
        EditValorUnit->setText(Numero(novo, 4));
    }
    EditQtdExit();
}

void TNFCadastroView::btnItemSalvarClick()
{
    // FModoItem is 0 when browsing, 1 for a new item and 2 for an edit. In mode 0 nothing is
    // saved.
    if (FModoItem == 1) SalvaItemNovo();
    else if (FModoItem == 2) SalvaItemEdicao();
}

// Saves a new item in stages: settle the code, find its product, validate the boxes, register the
// product if it does not exist, then add the item. A refusal at any stage returns with the editor
// still open and the typed data in place.
void TNFCadastroView::SalvaItemNovo()
{
    if (FID <= 0) return;
    const QString titulo = TituloAviso("SalvaItemNovo");
    auto modeloProduto = NovoProdutoModel();
    QString codigo = EditCodigo->text().trimmed();
    // An empty code receives a generated one, which is also shown in the box so that the messages
    // and the quick registration use the same value.
    if (codigo.isEmpty()) {
        modeloProduto->DefinirOperacao(1);
        modeloProduto->GeraCPROD(QString(), 0, codigo);
        EditCodigo->setText(codigo);
    }
    // No product was loaded, for instance because the code was typed and the user clicked Save
    // without tabbing out of the box. The code is searched now, before it is treated as new.
    if (FIDProduto < 1) {
        QStandardItemModel achados;
        NovoProdutoModel()->getPorCodigo(codigo, achados, QString());
        const int id = achados.rowCount() > 0 ? Inteiro(&achados, 0, QStringLiteral("ID")) : 0;
        if (id > 0) {
            CarregaProdutoNoItem(id);
            // Loading has just replaced the typed data, so the user has to check it and save
            // again. When the load fails, CarregaProdutoNoItem has already given its own warning
            // and this one is skipped.
            if (FIDProduto > 0)
                Tools->Aviso(titulo, QStringLiteral("Os dados do produto foram carregados. Confira e salve novamente."));
            return;
        }
        // The code exists in the table although getPorCodigo did not return it. Registering it
        // again would duplicate the code, so the save stops here.
        if (NovoProdutoModel()->DefinirOperacao(1).ExisteValor(QStringLiteral("CPROD"), codigo, 0)) {
            Tools->Aviso(titulo, QStringLiteral("O produto de código \"%1\" existe, mas está INATIVO.\r\n"
                                                "Reative-o pelo cadastro de produtos para usá-lo na nota.")
                                     .arg(codigo));
            EditCodigo->setFocus();
            return;
        }
    }
    const QString descricao = EditDescricao->text().trimmed();
    if (descricao.isEmpty()) {
        // The description is required in both cases, but for an unregistered product the message
        // also explains that it will be used to register it.
        Tools->Aviso(titulo, FIDProduto > 0
                                 ? QStringLiteral("Informe a descrição do item!")
                                 : QStringLiteral("O produto de código \"%1\" não está cadastrado.\r\n"
                                                  "Informe a descrição para cadastrá-lo junto com o item.")
                                       .arg(codigo));
        EditDescricao->setFocus();
        return;
    }
    const Currency qtd = LeValor(EditQtd->text());
    const Currency unitario = LeValor(EditValorUnit->text());
    const Currency desconto = LeValor(EditDesconto->text());
    if (qtd <= Currency()) {
        Tools->Aviso(titulo, QStringLiteral("Informe uma quantidade maior que zero!"));
        EditQtd->setFocus();
        return;
    }
    // The permission is asked for only when there is a discount, so users without it can still add
    // items at full price.
    if (desconto > Currency() && !Pode(TPermissao::pmDarDesconto, true)) {
        EditDesconto->setFocus();
        return;
    }
    // A discount equal to the gross value passes and gives an item with a net value of zero.
    if (desconto > qtd * unitario) {
        Tools->Aviso(titulo, QStringLiteral("O desconto informado é maior que o total do item!"));
        EditDesconto->setFocus();
        return;
    }
    const QString ncm = EditNCM->text().trimmed();
    const QString cest = EditCEST->text().trimmed();
    const QString infAd = EditItemInfAdProd->text().trimmed();
    const QString unidade = EditUnidade->text().trimmed();
    // A negative id from the combo becomes 0, which stands for no rule.
    const int idTrib = std::max(0, IDCombo(ComboBoxTrib));
    // The registration comes after the validations, so a refused quantity or discount does not
    // leave a product created for an item that was not added.
    if (FIDProduto < 1) {
        if (!Tools->Confirma(QStringLiteral("Cadastrar produto"),
                             QStringLiteral("O produto de código \"%1\" não está cadastrado.").arg(codigo) +
                                 QStringLiteral("\r\n") + QStringLiteral("Cadastrar agora com os dados da tela?"))) {
            EditCodigo->setFocus();
            return;
        }
        int novo = 0;
        if (!NovoProdutoModel()->cadastraRapido(codigo, descricao, ncm, cest, unidade, unitario, idTrib, novo) ||
            novo <= 0)
            return;
        // Kept in the field, so if adding the item fails and the user saves again, the product
        // already registered is used and not created twice.
        FIDProduto = novo;
    }
    // Read from the database even when it was loaded before, so the item receives the full
    // product, including one registered a moment ago.
    std::shared_ptr<IProduto> produto;
    NovoProdutoModel()->find(FIDProduto, produto);
    if (!produto || produto->GetID() <= 0 || produto->GetCPROD().isEmpty()) {
        Tools->Aviso(titulo, QStringLiteral("Produto não encontrado!"));
        return;
    }
    auto item = NovoNFItem();
    item->SetID_NF(FID);
    // The product is set first and the boxes after it, so the description, codes, unit and price
    // typed on the screen are what the item ends up with.
    item->SetProduto(produto);
    item->SetXPROD(descricao);
    item->SetNCM(ncm);
    item->SetCEST(cest);
    item->SetINFADPROD(infAd);
    item->SetUCOM(unidade);
    item->SetQCOM(qtd);
    item->SetVUNCOM(unitario);
    item->SetVDESC(desconto);
    item->SetID_TRIB(idTrib);
    // On failure the editor stays open with its data and the user can try again.
    if (!NovoNFItemModel()->adiciona(item)) return;
    FIDProduto = 0;
    FIDItemTrib = 0;
    AtualizaItens();
    // The reload rebuilt the rows, so the new item is located by its id, read after adiciona, and
    // not by a row number.
    PosicionaLinha(DBGridItens, LinhaDoID(BufItens, item->GetID()));
}

void TNFCadastroView::btnItemEditarClick()
{
    if (FID <= 0 || FQtdItens == 0 || FModoItem != 0) return;
    const int linha = LinhaAtual(DBGridItens);
    // The id is kept in FIDItemEdicao because SalvaItemEdicao reads the item again by it and does
    // not depend on the grid.
    FIDItemEdicao = linha >= 0 ? Inteiro(BufItens, linha, QStringLiteral("ID")) : 0;
    if (FIDItemEdicao <= 0) return;
    auto item = NovoNFItemModel()->find(FIDItemEdicao);
    if (!item || item->GetID() <= 0) {
        FIDItemEdicao = 0;
        Tools->Aviso(TituloAviso("btnItemEditarClick"), QStringLiteral("Item da NF não encontrado!"));
        return;
    }
    // The mode has to be set before the call below, which opens the tax boxes only in mode 2.
    FModoItem = 2;
    HabilitaEdicaoItem(true);
    // The boxes are filled from the item just read from the database and not from the grid buffer.
    EditCodigo->setText(item->GetCPROD());
    EditDescricao->setText(item->GetXPROD());
    EditNCM->setText(item->GetNCM());
    EditCEST->setText(item->GetCEST());
    MostraDescricaoNCMCest();
    EditItemInfAdProd->setText(item->GetINFADPROD());
    EditUnidade->setText(item->GetUCOM());
    EditQtd->setText(Numero(item->GetQCOM(), 4));
    EditValorUnit->setText(Numero(item->GetVUNCOM(), 4));
    EditDesconto->setText(Numero(item->GetVDESC(), 2));
    EditTotalItem->setText(Numero(item->GetVPROD() - item->GetVDESC(), 2));
    FFatorTrib = Currency(1);
    // Recovers the ratio between taxable and commercial quantity from the saved item: QTRIB 24
    // with QCOM 2 gives 12. If either is zero the factor stays 1, which also avoids dividing by
    // zero.
    if (item->GetQCOM() > Currency() && item->GetQTRIB() > Currency()) FFatorTrib = item->GetQTRIB() / item->GetQCOM();
    CarregaTribItem(item);
    // The taxes on screen now belong to this item, so showing the same row later does not load
    // them again.
    FIDItemTrib = item->GetID();
    EditDescricao->setFocus();
}

void TNFCadastroView::SalvaItemEdicao()
{
    if (FIDItemEdicao <= 0) return;
    const QString titulo = TituloAviso("SalvaItemEdicao");
    const QString descricao = EditDescricao->text().trimmed();
    if (descricao.isEmpty()) {
        Tools->Aviso(titulo, QStringLiteral("Informe a descrição do item!"));
        EditDescricao->setFocus();
        return;
    }
    // The item is read again and the boxes are laid over it, so the fields that the screen does
    // not show keep their stored values.
    auto item = NovoNFItemModel()->find(FIDItemEdicao);
    if (!item || item->GetID() <= 0) {
        Tools->Aviso(titulo, QStringLiteral("Item da NF não encontrado!"));
        return;
    }
    // Must be read before SetVDESC below overwrites it.
    const Currency descontoAntes = item->GetVDESC();
    item->SetXPROD(descricao);
    item->SetNCM(EditNCM->text().trimmed());
    item->SetCEST(EditCEST->text().trimmed());
    item->SetINFADPROD(EditItemInfAdProd->text().trimmed());
    item->SetUCOM(EditUnidade->text().trimmed());
    item->SetQCOM(LeValor(EditQtd->text()));
    item->SetVUNCOM(LeValor(EditValorUnit->text()));
    item->SetVDESC(LeValor(EditDesconto->text()));
    // The setters above changed just the object in memory. Returning from this check or the next
    // ones discards it, and the database is not touched until altera.
    if (item->GetQCOM() <= Currency()) {
        Tools->Aviso(titulo, QStringLiteral("Informe uma quantidade maior que zero!"));
        EditQtd->setFocus();
        return;
    }
    // Permission is needed only to raise the discount: with 5,00 stored, changing it to 3,00
    // passes and changing it to 6,00 asks.
    if (item->GetVDESC() > descontoAntes && !Pode(TPermissao::pmDarDesconto, true)) {
        EditDesconto->setFocus();
        return;
    }
    if (item->GetVDESC() > item->GetQCOM() * item->GetVUNCOM()) {
        Tools->Aviso(titulo, QStringLiteral("O desconto informado é maior que o total do item!"));
        EditDesconto->setFocus();
        return;
    }
    item->SetID_TRIB(std::max(0, IDCombo(ComboBoxTrib)));
    // Copies the values of the tax tab to the item, so that one altera writes the basic fields and
    // the taxes together.
    LeTribItem(item);
    if (!NovoNFItemModel()->altera(item)) return;
    // The id is the same but the taxes may have changed, so the cache is dropped and the reload
    // shows what was stored.
    FIDItemTrib = 0;
    const int id = FIDItemEdicao;
    AtualizaItens();
    PosicionaLinha(DBGridItens, LinhaDoID(BufItens, id));
    FIDItemEdicao = 0;
}

void TNFCadastroView::btnItemCancelarClick()
{
    FIDItemEdicao = 0;
    FIDProduto = 0;
    // Returns the mode to 0, without which MostraItemSelecionado below would return at once and
    // the typed data would stay on screen.
    HabilitaEdicaoItem(false);
    // O que a tela mostrava é do item selecionado: os impostos voltam também.
    FIDItemTrib = 0;
    // Restores the boxes from the grid buffer, which the edit did not change.
    MostraItemSelecionado();
    ComboBoxTrib->setCurrentIndex(-1);
}

void TNFCadastroView::btnItemExcluirClick()
{
    if (FID <= 0 || FQtdItens == 0 || FModoItem != 0) return;
    const int linha = LinhaAtual(DBGridItens);
    // No current row gives id 0 and the method ends without a question.
    const int id = linha >= 0 ? Inteiro(BufItens, linha, QStringLiteral("ID")) : 0;
    if (id <= 0) return;
    if (!Tools->Confirma(QStringLiteral("Excluir item"), QStringLiteral("O item \"%1\" será removido da NF. Confirma?")
                                                              .arg(Texto(BufItens, linha, QStringLiteral("XPROD")))))
        return;
    if (!NovoNFItemModel()->remove(id)) return;
    // The taxes on screen may be those of the removed item, so the next one shown has to load its
    // own.
    FIDItemTrib = 0;
    AtualizaItens();
}

void TNFCadastroView::btnItemClonarClick()
{
    if (FID <= 0 || FQtdItens == 0 || FModoItem != 0) return;
    const int linha = LinhaAtual(DBGridItens);
    const int id = linha >= 0 ? Inteiro(BufItens, linha, QStringLiteral("ID")) : 0;
    if (id <= 0) return;
    // Receives the id of the copy, used after the reload to select it. The copy has another id, so
    // its taxes are loaded when it is shown.
    int novo = 0;
    if (!NovoNFItemModel()->clona(id, novo)) return;
    AtualizaItens();
    PosicionaLinha(DBGridItens, LinhaDoID(BufItens, novo));
}

void TNFCadastroView::UpDownOrdenarItensClick(bool paraCima)
{
    if (FID <= 0 || FQtdItens < 2 || FModoItem != 0) return;
    const int linha = LinhaAtual(DBGridItens);
    const int id = linha >= 0 ? Inteiro(BufItens, linha, QStringLiteral("ID")) : 0;
    if (id <= 0) return;
    if (!NovoNFItemModel()->reordena(id, paraCima)) return;
    AtualizaItens();
    // The selection follows the item to its new position, so repeated clicks keep moving the same
    // one.
    PosicionaLinha(DBGridItens, LinhaDoID(BufItens, id));
}

// Reduces destination and consumer type to the scenario number that resolve receives. Destination
// 1 gives 1 whatever the consumer; destination 2 gives 2 with final 1 and 3 with final 0; other
// combinations, such as nothing chosen, give 0.
int TNFCadastroView::CenarioTrib() const
{
    const int destino = CodigoCombo(ComboBoxDestino);
    const int final = CodigoCombo(ComboBoxConsumidorFinal);
    if (destino == 1) return 1;
    if (destino == 2 && final == 1) return 2;
    if (destino == 2 && final == 0) return 3;
    return 0;
}

// --- NCM e CEST ------------------------------------------------------------------------------------

void TNFCadastroView::MostraDescricaoNCMCest()
{
    // Handles one code box with its label. The last code searched and its description are cached
    // by reference in the fields of the screen, so calling this on each row change does not query
    // the database while the code stays the same.
    auto mostra = [](QLineEdit* edit, QLabel* rotulo, const QString& prefixo, QString& cache, QString& cacheDescr,
                     bool ncm) {
        const QString codigo = edit->text().trimmed();
        if (codigo.isEmpty()) {
            // An empty code is neither valid nor invalid: the box returns to its default color and
            // the cache is emptied.
            DefineCorFundo(edit, QColor());
            rotulo->setText(prefixo + QLatin1Char(':'));
            rotulo->setStyleSheet(QString());
            cache.clear();
            cacheDescr.clear();
            return;
        }
        if (codigo != cache) {
            cache = codigo;
            // Cleared before the search, so a code that is not found leaves the description empty.
            // That empty value is cached too, and an unknown code is not searched again at each
            // call.
            cacheDescr.clear();
            auto fiscal = NovoFiscalController();
            fiscal->DefinirBusca(codigo);
            if (ncm) fiscal->findNCM(cacheDescr);
            else fiscal->findCEST(cacheDescr);
        }
        // The presence of a description is the test of validity, for the color of the box and for
        // the text of the label.
        if (!cacheDescr.isEmpty()) {
            DefineCorFundo(edit, CorValido);
            rotulo->setText(prefixo + QStringLiteral(": ") + cacheDescr);
            rotulo->setStyleSheet(QString());
        } else {
            DefineCorFundo(edit, CorInvalido);
            rotulo->setText(prefixo + QStringLiteral(": não encontrado"));
            rotulo->setStyleSheet(QStringLiteral("color: #FF0000;"));
        }
    };
    mostra(EditNCM, LabelItemDescrNCM, QStringLiteral("NCM"), FCacheNCM, FCacheNCMDescr, true);
    mostra(EditCEST, LabelItemDescrCest, QStringLiteral("CEST"), FCacheCEST, FCacheCESTDescr, false);
}

void TNFCadastroView::EditNCMExit()
{
    PadraoNumeroVazioExit(EditNCM);
    MostraDescricaoNCMCest();
    const QString ncm = EditNCM->text().trimmed();
    // Uses the description that MostraDescricaoNCMCest has just cached, so it must run after that
    // call. The warning does not hold the focus and the code stays in the box.
    if (!ncm.isEmpty() && FCacheNCMDescr.isEmpty())
        Tools->Aviso(TituloAviso("EditNCMExit"), QStringLiteral("NCM \"%1\" não encontrado!").arg(ncm));
}

void TNFCadastroView::EditCESTExit()
{
    // An unknown CEST is marked by the red box and label, without the warning that the NCM gives.
    PadraoNumeroVazioExit(EditCEST);
    MostraDescricaoNCMCest();
}

void TNFCadastroView::btnBuscaNCMClick()
{
    const QString codigo = BuscaNCM()(EditNCM->text().trimmed());
    if (codigo.isEmpty()) return;
    EditNCM->setText(codigo);
    // Text set in code does not fire the exit handler, so it is called here to check the code and
    // show its description.
    EditNCMExit();
}

void TNFCadastroView::btnBuscaCestClick()
{
    // The search starts from the NCM of the item, not from the CEST already in the box.
    const QString codigo = BuscaCEST()(EditNCM->text().trimmed());
    if (codigo.isEmpty()) return;
    EditCEST->setText(codigo);
    EditCESTExit();
}
