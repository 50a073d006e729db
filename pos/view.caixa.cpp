/*
 * Drives the sales screen: it turns typed or scanned codes into cart lines for one terminal, shows
 * the cart with its total, and runs the commands that change, finish or leave the sale. The cart
 * lives in the database. Each change is saved through a model, then the lines are read back into
 * BufDados, copied as text to the grid, and used to decide which buttons are enabled. Adding an
 * item by code works on a connection kept by the screen, so that saving and reloading end in one
 * commit, and any failure drops that connection. Loading must come before enabling, because the
 * button states and the title depend on the loaded rows.
 */
#include "pos/view.caixa.h"

#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "data/model.auditoria.h"
#include "widgets/QuorNavegador.h"
#include "widgets/QuorTextoTela.h"
#include "data/QuorComandos.h"
#include "data/QuorDB.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.vendedor.h"
#include "masterdata/model.produto.h"
#include "masterdata/model.produto_codigo.h"
#include "masterdata/model.vendedor.h"
#include "pos/controller.cupom.h"
#include "pos/dbo.caixa_item.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.ajuste_carrinho.h"
#include "pos/model.caixa_item.h"
#include "pos/model.pos_comum.h"
#include "pos/view.ajuste_preco.h"
#include "pos/view.janelas_caixa.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// "voltam para a mesa 05 e para o pedido nº 2": para onde vão os itens
// faturados de mesa ou de pedido que saem da venda; vazio quando não há.
QString TextoVoltaOrigem(const QStringList& origens, bool umItem)
{
    // Builds the list with the article each origin needs and " e " before the last one. For "mesa
    // 05" and "pedido nº 2" it gives "Os itens faturados voltam para a mesa 05 e para o pedido nº
    // 2."; with three origins, the first two are joined by a comma.
    if (origens.isEmpty()) return QString();
    QStringList destinos;
    for (const QString& o : origens)
        destinos << (o.startsWith(QLatin1String("mesa")) ? QStringLiteral("para a ") : QStringLiteral("para o ")) + o;
    // The last destination is kept apart so that a single origin comes out with neither comma nor
    // "e".
    QString lista = destinos.last();
    if (destinos.size() > 1) lista = QStringList(destinos.mid(0, destinos.size() - 1)).join(QStringLiteral(", ")) +
                                     QStringLiteral(" e ") + lista;
    return (umItem ? QStringLiteral("\n\nO item volta ") : QStringLiteral("\n\nOs itens faturados voltam ")) + lista +
           QLatin1Char('.');
}

const QString ClasseCaixaView = QStringLiteral("TCaixaView");

// Colunas da grade: campo, título, centralizada, casas (-1: texto), largura.
struct TColuna {
    // Must match a header of BufDados letter by letter, because Coluna finds the field by that
    // text. A name that isn't found leaves the text columns blank and the numeric ones at the
    // default amount.
    const char* Campo;
    const char* Titulo;
    bool Centro;
    int Casas;
    // In pixels. The 0 of the description column is never applied: FrameResize gives that column
    // whatever width is left.
    int Largura;
};
// The positions are part of the contract: FrameResize treats index 2 as the stretching description
// and index 7 as the seller column that can be hidden, and the loops over this table count to 8.
// Adding or moving a column means changing those places too.
const TColuna Colunas[] = {
    {"SEQ", "Item", true, -1, 40},       {"CODIGO", "Código", true, -1, 120}, {"DESCR", "Descrição", false, -1, 0},
    {"QTD", "Qtd", true, 4, 80},         {"VALOR", "Valor Un.", true, 2, 80}, {"DESCONTO", "Desconto", true, 2, 80},
    {"TOTAL", "Total", true, 2, 90},     {"VENDEDOR", "Vendedor", false, -1, 150},
};

// Inclusive limit for a typed quantity: 9999 is accepted and anything above it is refused, both
// for the next item and when an existing line is changed.
const Currency QtdMaxima = Currency(9999);

// Finds a column by its header text, with an exact, case-sensitive comparison. Returns -1 when
// there is none, which callers must test before using it as an index.
int Coluna(const QStandardItemModel* d, const QString& campo)
{
    for (int c = 0; c < d->columnCount(); ++c)
        if (d->headerData(c, Qt::Horizontal).toString() == campo) return c;
    return -1;
}

// Reads a raw value by row and field name. A missing column, a row out of range or an empty cell
// gives an invalid QVariant, which then converts to 0, false or an empty string instead of
// failing.
QVariant Celula(const QStandardItemModel* d, int linha, const QString& campo)
{
    const int c = Coluna(d, campo);
    if (c < 0 || linha < 0 || linha >= d->rowCount() || !d->item(linha, c)) return {};
    return d->item(linha, c)->data(Qt::EditRole);
}

// Takes a Currency stored as such without going through text, and parses any other type from its
// text. Text that can't be parsed, including that of an empty cell, becomes a default Currency, so
// a bad cell doesn't stop the cart from being shown.
Currency DinheiroDe(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    return Currency::DeTexto(v.toString()).value_or(Currency());
}

Currency Dinheiro(const QStandardItemModel* d, int linha, const QString& campo)
{
    return DinheiroDe(Celula(d, linha, campo));
}

void Cor(QLabel* l, const char* cor)
{
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(cor)));
}

// Tells whether one more character may join the code: a digit, or a comma when the text has none
// yet. After "12" a comma is accepted; after "12,5" another one is refused. The text passed must
// be what will remain, without any part about to be replaced.
bool CaractereCodigo(QChar c, const QString& texto)
{
    return c.isDigit() || (c == QLatin1Char(',') && !texto.contains(QLatin1Char(',')));
}

// Limpa a bandeira ao sair do escopo.
struct TOcupado {
    // A reference to the caller's flag, so the flag must outlive this object. The destructor
    // writes false whatever the earlier value was: a nested use would release the flag too early,
    // which is why callers test it before creating one.
    bool& b;
    explicit TOcupado(bool& bandeira) : b(bandeira) { b = true; }
    ~TOcupado() { b = false; }
};

// O produto de uma linha da procura por código (ID, CPROD, CBARRA, XPROD,
// VENDA, ESTOQUE e BALANCA): é o que a linha do carrinho usa.
std::shared_ptr<IProduto> ProdutoDaLinha(const QStandardItemModel& dados, int linha)
{
    // Starts from a new product and fills in the search fields alone; whatever else a product
    // holds stays as NovoProduto leaves it, so this object is not a full record to be saved back.
    auto p = NovoProduto();
    p->SetID(Celula(&dados, linha, QStringLiteral("ID")).toInt());
    p->SetCPROD(Celula(&dados, linha, QStringLiteral("CPROD")).toString());
    p->SetCBARRA(Celula(&dados, linha, QStringLiteral("CBARRA")).toString());
    p->SetXPROD(Celula(&dados, linha, QStringLiteral("XPROD")).toString());
    p->SetVENDA(Dinheiro(&dados, linha, QStringLiteral("VENDA")));
    p->SetESTOQUE(Dinheiro(&dados, linha, QStringLiteral("ESTOQUE")));
    p->SetBALANCA(Celula(&dados, linha, QStringLiteral("BALANCA")).toBool());
    return p;
}

} // namespace

// A conexão guardada pela tela e os comandos preparados nela (estes saem
// antes do banco).
struct TConexaoCaixa {
    // Declared before the commands because they receive it while they are being constructed.
    TQuorDB Db;
    TComandosPreparados Comandos{Db};
};

// Builds the widgets, connects them and chooses the seller, but loads no cart and doesn't ask
// whether the till is open: that is left to Iniciar, which has to run before the buttons reflect
// the real state.
TCaixaView::TCaixaView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("CaixaView"));
    Qtd = Currency(1);
    Vendedor = NovoVendedor();

    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = new QLabel(QStringLiteral("CAIXA"), this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    QFont fonteTitulo = LabelTitulo->font();
    fonteTitulo.setPointSize(16);
    fonteTitulo.setBold(true);
    LabelTitulo->setFont(fonteTitulo);
    // A descrição do último item (até 120 letras) quebra a linha em vez de
    // sair cortada ao lado do botão da calculadora.
    LabelTitulo->setWordWrap(true);
    btnCalc = new TBotao(this);
    btnCalc->setObjectName(QStringLiteral("btnCalc"));
    btnCalc->SetCaption(QStringLiteral("Calc"));
    btnCalc->setToolTip(QStringLiteral("C - Calculadora"));
    btnCalc->OnClick = [this] { btnCalcClick(); };
    btnFechar = new TBotao(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->SetCaption(QStringLiteral("X"));
    btnFechar->setToolTip(QStringLiteral("Fechar - ESC"));
    btnFechar->OnClick = [this] { btnFecharClick(); };
    btnCalc->setFixedWidth(60);
    btnFechar->setFixedWidth(40);
    topo->addWidget(LabelTitulo, 1);
    topo->addWidget(btnCalc);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    auto* meio = new QHBoxLayout();
    auto* esquerda = new QVBoxLayout();
    // Holds the cart as the database returns it, with raw values and IDs. The grid has a separate
    // model with formatted text, so code that needs a value or an ID must read it from here and
    // not from the grid.
    BufDados = new QStandardItemModel(this);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(new QStandardItemModel(this));
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    DBGridDados->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see the grid's keys before the table does, so that Enter there works as an
    // item entry.
    DBGridDados->installEventFilter(this);
    esquerda->addWidget(DBGridDados, 1);

    auto* entrada = new QHBoxLayout();
    LabelQtd = new QLabel(this);
    LabelQtd->setObjectName(QStringLiteral("LabelQtd"));
    EditCod = new QLineEdit(QStringLiteral("0000000000000"), this);
    EditCod->setObjectName(QStringLiteral("EditCod"));
    QFont fonteCod = EditCod->font();
    fonteCod.setPointSize(18);
    EditCod->setFont(fonteCod);
    LabelQtd->setFont(fonteCod);
    LabelQtdItens = new QLabel(QStringLiteral("0 item na venda"), this);
    LabelQtdItens->setObjectName(QStringLiteral("LabelQtdItens"));
    GroupBoxTotalVenda = new QGroupBox(QStringLiteral("Total da Venda"), this);
    GroupBoxTotalVenda->setObjectName(QStringLiteral("GroupBoxTotalVenda"));
    auto* caixaTotal = new QVBoxLayout(GroupBoxTotalVenda);
    LabelTotalVenda = new QLabel(QStringLiteral("R$ 0,00"), GroupBoxTotalVenda);
    LabelTotalVenda->setObjectName(QStringLiteral("LabelTotalVenda"));
    QFont fonteTotal = LabelTotalVenda->font();
    fonteTotal.setPointSize(22);
    fonteTotal.setBold(true);
    LabelTotalVenda->setFont(fonteTotal);
    LabelTotalVenda->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caixaTotal->addWidget(LabelTotalVenda);
    entrada->addWidget(LabelQtd);
    entrada->addWidget(EditCod, 1);
    entrada->addWidget(LabelQtdItens);
    entrada->addWidget(GroupBoxTotalVenda);
    esquerda->addLayout(entrada);
    meio->addLayout(esquerda, 1);

    PanelBtn = new QWidget(this);
    PanelBtn->setObjectName(QStringLiteral("PanelBtn"));
    auto* botoes = new QGridLayout(PanelBtn);
    botoes->setContentsMargins(0, 0, 0, 0);
    // The order of this list is the order on the panel, two buttons per row.
    const QList<TBotao*> lista = {
        btnDesconto = NovoBotao("btnDesconto", "F1 - Desconto", "F1", &TCaixaView::btnDescontoClick),
        btnAcrescimo = NovoBotao("btnAcrescimo", "F2 - Acréscimo", "F2", &TCaixaView::btnAcrescimoClick),
        btnExcluirItem = NovoBotao("btnExcluirItem", "F3 - Excluir Item", "F3", &TCaixaView::btnExcluirItemClick),
        btnLimparVenda = NovoBotao("btnLimparVenda", "F4 - Limpar Venda", "F4", &TCaixaView::btnLimparVendaClick),
        btnDespesas = NovoBotao("btnDespesas", "F5 - Despesas", "F5", &TCaixaView::btnDespesasClick),
        btnSangria = NovoBotao("btnSangria", "F6 - Sangria", "F6", &TCaixaView::btnSangriaClick),
        btnReimprimir = NovoBotao("btnReimprimir", "F7 - Reimprimir", "F7", &TCaixaView::btnReimprimirClick),
        btnOcultarBotoes = NovoBotao("btnOcultarBotoes", "F8 - Ocultar Botões", "F8", &TCaixaView::btnOcultarBotoesClick),
        btnVendas = NovoBotao("btnVendas", "F9 - Vendas", "F9", &TCaixaView::btnVendasClick),
        btnNF = NovoBotao("btnNF", "F10 - Notas Fiscais", "F10", &TCaixaView::btnNFClick),
        btnMovimento = NovoBotao("btnMovimento", "F11 - Movimento", "F11", &TCaixaView::btnMovimentoClick),
        btnFecharCaixa = NovoBotao("btnFecharCaixa", "F12 - Fechar Caixa", "F12", &TCaixaView::btnFecharCaixaClick),
        btnFecharVenda = NovoBotao("btnFecharVenda", "Esp - Fechar Venda", "Barra de Espaço", &TCaixaView::btnFecharVendaClick),
        btnDescr = NovoBotao("btnDescr", "D - Descrição do item", "d ou D", &TCaixaView::btnDescrClick),
        btnQtdItem = NovoBotao("btnQtdItem", "Q - Quantidade Item", "q ou Q", &TCaixaView::btnQtdItemClick),
        btnValorUn = NovoBotao("btnValorUn", "U - Valor Unitário", "u ou U", &TCaixaView::btnValorUnClick),
        btnBalanca = NovoBotao("btnBalanca", "B - Valor da Balança", "b ou B", &TCaixaView::btnBalancaClick),
        btnGaveta = NovoBotao("btnGaveta", "G - Abrir Gaveta", "g ou G", &TCaixaView::btnGavetaClick),
        btnVendedor = NovoBotao("btnVendedor", "V - Vendedor", "v ou V", &TCaixaView::btnVendedorClick),
        btnTroco = NovoBotao("btnTroco", "T - Troco",
                             "t ou T - Troco, Dinheiro inicial na gaveta do caixa\r\nou alterado posteriormente conforme\r\nnecessidade.",
                             &TCaixaView::btnTrocoClick),
        btnMesas = NovoBotao("btnMesas", "M - Mesas", "m ou M - Mapa das mesas do restaurante", &TCaixaView::btnMesasClick),
    };
    // Row i / 2, column i % 2: btnDescr, at index 13, lands in row 6, second column. Adding a
    // button to this layout also makes PanelBtn its parent, so hiding the panel hides them all.
    for (int i = 0; i < lista.size(); ++i) botoes->addWidget(lista.at(i), i / 2, i % 2);
    PanelBtn->setFixedWidth(360);
    meio->addWidget(PanelBtn);
    arranjo->addLayout(meio, 1);

    PopupMenuGrade = new QMenu(this);
    PopupMenuGrade->setObjectName(QStringLiteral("PopupMenuGrade"));
    MenuTrocarVendedor = PopupMenuGrade->addAction(QStringLiteral("Trocar vendedor do item selecionado"));
    MenuColunaVendedor = PopupMenuGrade->addAction(QStringLiteral("Mostrar coluna com o nome dos vendedores"));
    PopupMenuGrade->addSeparator();
    MenuExcluirItem = PopupMenuGrade->addAction(QStringLiteral("Excluir item selecionado"));
    connect(MenuTrocarVendedor, &QAction::triggered, this, [this] { MenuTrocarVendedorClick(); });
    connect(MenuColunaVendedor, &QAction::triggered, this, [this] { MenuColunaVendedorClick(); });
    connect(MenuExcluirItem, &QAction::triggered, this, [this] { btnExcluirItemClick(); });
    // The menu's texts and enabled states are refreshed just before it opens, since the cart and
    // the till may have changed since the last time.
    connect(DBGridDados, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupMenuGradePopup();
        PopupMenuGrade->popup(DBGridDados->viewport()->mapToGlobal(p));
    });

    // Código: só dígitos e uma vírgula ("." vira ",").
    ::LigaTecla(EditCod, [this](QObject*, QChar& t) {
        if (t == QLatin1Char('.')) t = QLatin1Char(',');
        if (t.unicode() == 8 || t.unicode() == 13) return;
        // The check uses the text as it will be once the selection is replaced. With "12,5" fully
        // selected, a comma is accepted, because the old comma is about to go. With no selection
        // the length is zero and nothing is removed.
        QString resto = EditCod->text();
        resto.remove(EditCod->selectionStart(), EditCod->selectedText().size());
        if (!CaractereCodigo(t, resto)) t = QChar(0);
    });

    // Vendedor do caixa: o último usado, senão o primeiro ativo.
    if (Config->GetUltimoVendedor() > 0) NovoVendedorModel()->find(Config->GetUltimoVendedor(), Vendedor);
    // A remembered seller who was not found or is no longer active is replaced by the default one.
    if (!Vendedor || Vendedor->GetID() < 1 || !Vendedor->GetATIVO()) {
        CarregaVendedorPadrao(Vendedor);
        // When there is no active seller, Vendedor stays without a valid ID and nothing is stored;
        // AdicionaProdutoAoCarrinho then asks for one before the first item.
        if (Vendedor->GetID() > 0) {
            Config->SetUltimoVendedor(Vendedor->GetID());
            MostraVendedorNaBarra();
        }
    }
    Cor(LabelTotalVenda, "red");
    Cor(LabelQtd, "black");
    LabelQtd->setText(QStringLiteral("1,0000 X"));
    EditCod->clear();

    // Set last because FrameResize can be reached from a resize event and uses the grid, which
    // must exist by then. The call below has no effect yet: the grid gets its columns from
    // MostraCarrinho.
    Pronto = true;
    FrameResize();
}

TCaixaView::~TCaixaView() = default;

// Creates a command button whose click runs the given method of this screen and then puts the
// focus back on the code field. An exception in the handler skips the return of the focus.
TBotao* TCaixaView::NovoBotao(const QString& nome, const QString& legenda, const QString& dica,
                              void (TCaixaView::*tratador)())
{
    auto* b = new TBotao(this);
    b->setObjectName(nome);
    b->SetCaption(legenda);
    b->setToolTip(dica);
    b->SetIntervaloClique(0);
    // O Tab alcança o botão (Enter ou Espaço nele o clica); o clique do mouse
    // não tira o foco do código, onde o leitor de código de barras digita.
    b->setFocusPolicy(Qt::TabFocus);
    b->OnClick = [this, tratador] {
        // The handler may open another screen, and this one may be hidden or destroyed before it
        // returns. The pointer becomes null on destruction and is tested first, so EditCod is not
        // touched on a dead object; the visibility test avoids taking the focus from the screen
        // that replaced this one.
        const QPointer<TCaixaView> tela(this);
        (this->*tratador)();
        // Feito o comando (pela tecla, pelo mouse ou pelo Tab), o foco volta
        // ao código, como depois de cada item.
        if (tela && tela->isVisible() && EditCod->isEnabled() && !EditCod->hasFocus()) EditCod->setFocus();
    };
    return b;
}

int TCaixaView::Terminal() const
{
    return Config->GetTerminal();
}

// Requires a non-null Vendedor. Does nothing when there is no window to receive the notice.
void TCaixaView::MostraVendedorNaBarra()
{
    if (IAvisosJanela* avisos = AvisosJanela()) avisos->MostraVendedor(Vendedor->GetNOME());
}

// Replaces the seller with the first row of the list filtered by active ones. Only the ID, name
// and active mark are filled in, the last one known from the filter. With no active seller the
// result is a blank seller, not a null pointer, so callers must test the ID.
void TCaixaView::CarregaVendedorPadrao(std::shared_ptr<IVendedor>& vendedor)
{
    vendedor = NovoVendedor();
    auto filtro = NovoVendedor();
    filtro->SetATIVO(true);
    QStandardItemModel lista;
    auto modelo = NovoVendedorModel();
    modelo->DefinirVendedor(filtro);
    modelo->get(lista);
    if (lista.rowCount() > 0) {
        vendedor->SetID(Celula(&lista, 0, QStringLiteral("ID")).toInt());
        vendedor->SetNOME(Celula(&lista, 0, QStringLiteral("NOME")).toString());
        vendedor->SetATIVO(true);
    }
}

// Reads the cart and the open state of the till in the same transaction, so both describe the same
// moment. The cart has to come first because HabilitaCaixa looks at the loaded rows and at the
// last description.
void TCaixaView::Iniciar()
{
    bool aberto = false;
    CarregaCarrinho(0, &aberto);
    HabilitaCaixa(aberto);
    if (EditCod->isEnabled()) EditCod->setFocus();
}

void TCaixaView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

// Gives the description column the width the others leave free. It is called on resize, after the
// cart is shown and when the seller column is switched.
void TCaixaView::FrameResize()
{
    if (!Pronto) return;
    auto* h = DBGridDados->horizontalHeader();
    // Before the first MostraCarrinho the grid's model has no columns, and there is nothing to
    // size.
    if (h->count() < 8) return;
    for (int c = 0; c < 8; ++c)
        if (c != 2) DBGridDados->setColumnWidth(c, Colunas[c].Largura);
    DBGridDados->setColumnHidden(7, !m_colunaVendedor);
    if (!m_colunaVendedor) DBGridDados->setColumnWidth(7, 0);
    // The visible fixed columns add up to 490, so 513 keeps 23 pixels spare, and the seller column
    // takes another 150. With a viewport of 1000, the description gets 487, or 337 with sellers
    // shown. Below the minimum of 120 it stops shrinking.
    const int resto = DBGridDados->viewport()->width() - 513 - (m_colunaVendedor ? 150 : 0);
    DBGridDados->setColumnWidth(2, std::max(resto, 120));
}

// Opens the screen's connection at first use and returns the same one until DescartaConexao. The
// reference dies with that connection, so call this again after a failure instead of keeping the
// old reference.
TQuorDB& TCaixaView::Banco()
{
    if (!m_conexao) m_conexao = std::make_unique<TConexaoCaixa>();
    return m_conexao->Db;
}

// Commits what was done on the screen's connection. With no connection open there is nothing to
// commit. If the commit fails, the connection is dropped before the error goes on, so the next
// Banco() starts with a new one.
void TCaixaView::ConfirmaPasso()
{
    if (!m_conexao) return;
    try {
        m_conexao->Db.Conexao.Commit();
    } catch (...) {
        DescartaConexao();
        throw;
    }
}

void TCaixaView::DescartaConexao() noexcept
{
    // O destrutor do banco desfaz a transação e fecha um anexo com defeito.
    m_conexao.reset();
}

// Reloads the cart and shows it with the line of the given ID selected, or the last line when the
// ID is 0. The commit here also confirms earlier work on the same connection:
// AdicionaProdutoAoCarrinho relies on this to save its line.
void TCaixaView::CarregaCarrinho(int id, bool* caixaAberto)
{
    try {
        NovoCaixaItemModel()->DefinirConexao(&Banco()).get(*BufDados, Terminal());
        // The open state is read when the caller asks for it. Reloads after a command pass no
        // pointer and save this query.
        if (caixaAberto) *caixaAberto = CaixaAbertoDoPDVNaTransacao(Banco(), Terminal()) > 0;
        ConfirmaPasso();
    } catch (...) {
        DescartaConexao();
        throw;
    }
    // The grid changes after the commit, so a failed transaction never reaches the lines and the
    // total on display.
    MostraCarrinho(id);
}

// Copies BufDados to the grid, reusing the rows already there and writing just the cells whose
// text changed. It also computes the total and records the last description, which HabilitaCaixa
// puts in the title.
void TCaixaView::MostraCarrinho(int id)
{
    // With an empty cart the loop below doesn't run, and without this the description from the
    // previous sale would remain.
    UltimaDescricao.clear();
    // Painting stops while the rows change. The object below turns it on again when the method
    // ends, including when an exception leaves it halfway.
    DBGridDados->setUpdatesEnabled(false);
    struct TRetoma {
        QWidget* w;
        ~TRetoma() { w->setUpdatesEnabled(true); }
    } retoma{DBGridDados};

    auto* grade = static_cast<QStandardItemModel*>(DBGridDados->model());
    // Runs the first time the cart is shown; later reloads keep the headers and the rows.
    // setHeaderData creates the header items, so they exist when the alignment is set.
    if (grade->columnCount() != 8) {
        grade->clear();
        grade->setColumnCount(8);
        for (int c = 0; c < 8; ++c) {
            grade->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(Colunas[c].Titulo));
            if (Colunas[c].Centro) grade->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignCenter);
        }
    }
    // Campos da grade na ordem das colunas (procurados uma vez).
    int campos[8];
    // Finding the columns once avoids a header search for each cell. A field that isn't found
    // keeps -1, which the function below turns into an empty value.
    for (int c = 0; c < 8; ++c) campos[c] = Coluna(BufDados, QString::fromLatin1(Colunas[c].Campo));
    const int colTotal = Coluna(BufDados, QStringLiteral("TOTAL"));
    const int colDescr = Coluna(BufDados, QStringLiteral("DESCR"));
    const int colID = Coluna(BufDados, QStringLiteral("ID"));
    auto valor = [&](int linha, int coluna) -> QVariant {
        if (coluna < 0) return {};
        const QStandardItem* item = BufDados->item(linha, coluna);
        return item ? item->data(Qt::EditRole) : QVariant();
    };
    auto dinheiro = [&](int linha, int coluna) { return DinheiroDe(valor(linha, coluna)); };

    Currency total;
    int selecionar = -1;
    const int n = BufDados->rowCount();
    for (int i = 0; i < n; ++i) {
        // Rows beyond those already in the grid are created whole and appended. With 3 rows shown
        // and 5 in the cart, rows 0 to 2 are updated and 3 and 4 are new.
        const bool nova = i >= grade->rowCount();
        QList<QStandardItem*> linha;
        for (int c = 0; c < 8; ++c) {
            const TColuna& col = Colunas[c];
            const QString texto = col.Casas >= 0 ? dinheiro(i, campos[c]).ParaTextoBR(col.Casas)
                                                 : valor(i, campos[c]).toString();
            if (nova) {
                auto* item = new QStandardItem(texto);
                if (col.Centro) item->setTextAlignment(Qt::AlignCenter);
                linha << item;
            } else if (QStandardItem* item = grade->item(i, c); item && item->text() != texto) {
                item->setText(texto);
            }
        }
        if (nova) grade->appendRow(linha);
        // Adds the raw value, not the formatted text, so the total doesn't depend on how many
        // decimals the grid shows.
        total += dinheiro(i, colTotal);
        // Overwritten on every pass, so it ends with the description of the last row, whichever
        // row gets selected.
        UltimaDescricao = valor(i, colDescr).toString();
        if (id > 0 && valor(i, colID).toInt() == id) selecionar = i;
    }
    // Drops what is left of a longer cart: going from 5 lines to 3 removes 2 rows starting at
    // index 3.
    if (grade->rowCount() > n) grade->removeRows(n, grade->rowCount() - n);
    // An ID that is 0 or no longer in the cart falls back to the last line. With no lines nothing
    // is selected.
    if (n > 0) DBGridDados->selectRow(selecionar >= 0 ? selecionar : n - 1);
    FrameResize();

    LabelTotalVenda->setText(QStringLiteral("R$ ") + total.ParaTextoBR());
    LabelQtdItens->setText(n == 1 ? QStringLiteral("1 item na venda") : QStringLiteral("%1 itens na venda").arg(n));
}

// Returns the database ID of the line, not its position, and 0 for an empty cart. The grid and
// BufDados have the same order, so the grid's row serves for both. Without a valid current row the
// last one is used: with 3 lines and no current row, index 2.
int TCaixaView::LinhaSelecionada() const
{
    if (BufDados->rowCount() == 0) return 0;
    int r = DBGridDados->currentIndex().row();
    if (r < 0 || r >= BufDados->rowCount()) r = BufDados->rowCount() - 1;
    return Celula(BufDados, r, QStringLiteral("ID")).toInt();
}

// Sets the buttons, the code field and the title from two facts: whether the till is open, which
// the caller states, and whether the cart has lines, read from BufDados. Call it after each
// reload, or the buttons will reflect the previous cart.
void TCaixaView::HabilitaCaixa(bool aberto)
{
    const bool t = BufDados->rowCount() > 0;
    // These act on existing lines or on the whole sale, so they need an open till and at least one
    // item.
    for (TBotao* b : {btnDesconto, btnAcrescimo, btnDescr, btnQtdItem, btnValorUn, btnExcluirItem, btnLimparVenda,
                      btnFecharVenda})
        b->setEnabled(aberto && t);
    // These need just the open till. The code field is among them, and its state also serves
    // elsewhere as the test for whether items can be entered.
    for (QWidget* w : std::initializer_list<QWidget*>{btnVendedor, btnBalanca, btnGaveta, btnSangria, btnReimprimir,
                                                      btnTroco, btnMovimento, EditCod})
        w->setEnabled(aberto);
    for (TBotao* b : {btnVendas, btnOcultarBotoes, btnDespesas, btnMesas}) b->setEnabled(true);
    btnNF->setEnabled(Config->GetNFAtiva65() || Config->GetNFAtiva55());
    if (aberto) {
        btnFecharCaixa->SetCaption(QStringLiteral("F12 - Fechar Caixa"));
        btnFecharCaixa->SetImageIndex(8);
        // The same button opens and closes the till. With it open, the button is enabled only when
        // the cart is empty, so an ongoing sale must be finished or cleared before closing.
        btnFecharCaixa->setEnabled(!t);
    } else {
        btnFecharCaixa->SetCaption(QStringLiteral("F12 - Abrir Caixa"));
        btnFecharCaixa->SetImageIndex(0);
        btnFecharCaixa->setEnabled(true);
    }
    if (!aberto) {
        LabelTitulo->setText(QStringLiteral("CAIXA FECHADO"));
        Cor(LabelTitulo, "red");
    } else if (t) {
        LabelTitulo->setText(QStringLiteral("ÚLTIMO ITEM: ") + UltimaDescricao);
        Cor(LabelTitulo, "blue");
    } else {
        LabelTitulo->setText(QStringLiteral("CAIXA LIVRE"));
        Cor(LabelTitulo, "green");
    }
}

// The usual ending of a command that changed the cart: reload, update the buttons, return to the
// code field. Pass the ID of the line to keep selected, or 0 for the last.
void TCaixaView::Recarrega(int id)
{
    CarregaCarrinho(id);
    // The state of the till is taken as open without a query, because the commands that end here
    // have already required a button that is enabled only with the till open.
    HabilitaCaixa(true);
    if (EditCod->isEnabled()) EditCod->setFocus();
}

// --- entrada de itens ---------------------------------------------------------

void TCaixaView::DigitaCodigo(QChar caractere)
{
    // Appends one character to the code and brings the focus to the field, for typing that starts
    // elsewhere on the screen.
    if (!EditCod->isEnabled()) return;
    if (caractere == QLatin1Char('.')) caractere = QLatin1Char(',');
    // setText doesn't go through the field's key filter, so the same rule has to be applied here:
    // digits and a single comma.
    if (!CaractereCodigo(caractere, EditCod->text())) return;
    EditCod->setText(EditCod->text() + caractere);
    if (!EditCod->hasFocus()) EditCod->setFocus();
    // Placing the cursor also removes any selection, so the next key adds to the code instead of
    // replacing it.
    EditCod->setCursorPosition(int(EditCod->text().size()));
}

// Sets the quantity for the next item, which AdicionaProdutoAoCarrinho uses and then returns to 1.
// Both "2.5" and "2,5" give two and a half. A refused text leaves the earlier quantity in force,
// and the field is cleared in either case.
void TCaixaView::DefineQuantidade(const QString& texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    // Text that can't be parsed becomes -1, so it meets the same refusal as zero and negative
    // numbers.
    const Currency v = Currency::DeTexto(t, QLatin1Char(',')).value_or(Currency(-1));
    if (v <= Currency()) {
        Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("DefineQuantidade"), __LINE__),
                     QStringLiteral("\"%1\" não é uma quantidade válida! Digite apenas números, com vírgula ou ponto "
                                    "para casas decimais (ex.: 2 ou 2,5).")
                         .arg(texto));
    } else if (v > QtdMaxima) {
        Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("DefineQuantidade"), __LINE__),
                     QStringLiteral("Quantidade muito alta! O máximo permitido é %1.").arg(QtdMaxima.ParaTextoBR(0)));
    } else {
        Qtd = v;
        LabelQtd->setText(Qtd.ParaTextoBR(4, false) + QStringLiteral(" X"));
    }
    EditCod->clear();
    EditCod->setFocus();
}

// Tries the code as a scale label first and then as an ordinary product code. A single match is
// added at once; no match or several open the product search. An empty code opens the search with
// no text.
void TCaixaView::AdicionaItemPorCodigo(const QString& codigo)
{
    // The windows opened below keep processing events, so a second scan could arrive before the
    // first one ends. The flag turns it away, and TOcupado releases it even when an error is
    // thrown.
    if (!EditCod->isEnabled() || Ocupado) return;
    {
        TOcupado ocupado(Ocupado);
        const QString cod = codigo.trimmed();
        if (cod.isEmpty()) {
            AbreBuscaProduto(QString());
        } else {
            auto modelo = NovoProdutoModel();
            std::shared_ptr<IProduto> produto;
            Currency quantidade;
            // 1 means a label with its product and quantity found; 2, a label whose product can't
            // be determined; 3, a product without a price, which leaves the quantity impossible to
            // compute. Any other result is treated as an ordinary code.
            const int r = modelo->getPorCodigoBalanca(cod, produto, quantidade);
            if (r == 1) {
                AdicionaProdutoAoCarrinho(produto, QString(), Currency(-1), quantidade);
            } else if (r == 2) {
                QString codProduto;
                Currency valor;
                // Decodes the label again just to show the product code in the notice; the value
                // obtained with it is not used.
                NovoProdutoModel()->DecodificaBalanca(cod, Config->GetBalancaPrefixo(), Config->GetBalancaDigitos(),
                                                      Config->GetBalancaValor(), Config->GetBalancaConteudo(),
                                                      codProduto, valor);
                Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("AdicionaItemPorCodigo"), __LINE__),
                             QStringLiteral("Etiqueta de balança: o produto de código \"%1\" não está cadastrado, está "
                                            "inativo, ou o código está repetido em mais de um produto.")
                                 .arg(codProduto));
            } else if (r == 3) {
                Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("AdicionaItemPorCodigo"), __LINE__),
                             QStringLiteral("Etiqueta de balança: o produto \"%1\" (código %2) está com o preço de venda "
                                            "zerado. Sem o preço não há como transformar o valor da etiqueta em quantidade.")
                                 .arg(produto ? produto->GetXPROD() : QString(), produto ? produto->GetCPROD() : QString()));
            } else {
                // Procura, gravação da linha e recarga do carrinho numa só
                // transação da conexão da tela.
                QStandardItemModel dados;
                try {
                    ProdutoPorCodigo(Banco(), cod, dados, QString());
                } catch (const std::exception& e) {
                    // The message is copied before the connection is dropped, and the connection
                    // is dropped before the error is reported, so the next entry doesn't inherit
                    // the failed transaction.
                    const QString erro = TextoErro(e);
                    DescartaConexao();
                    LancaErroMetodo(QStringLiteral("TProdutoModel"), QStringLiteral("getPorCodigo"), __LINE__,
                                    QStringLiteral("Erro ao buscar produto por código!"), erro);
                }
                // One row alone is an unambiguous match. The transaction stays open here so that
                // AdicionaProdutoAoCarrinho can save the line in it.
                if (dados.rowCount() == 1) {
                    AdicionaProdutoAoCarrinho(ProdutoDaLinha(dados, 0), QString(), Currency(-1), Currency(-1));
                } else {
                    // Ends the transaction before the search window opens; otherwise it would stay
                    // open for as long as the user takes to choose.
                    ConfirmaPasso();
                    AbreBuscaProduto(cod);
                }
            }
        }
    }
    // An error thrown above skips this line, so the code stays in the field and can be tried
    // again.
    EditCod->clear();
    if (EditCod->isEnabled()) EditCod->setFocus();
}

// A null product or one with ID 0 means that nothing was chosen, and the cart stays as it was.
// Otherwise the product goes in with its own description and price and the quantity on display.
void TCaixaView::AbreBuscaProduto(const QString& texto)
{
    auto p = JanelasCaixa().ChamaBuscaProduto(this, texto);
    if (p && p->GetID() != 0) AdicionaProdutoAoCarrinho(p, QString(), Currency(-1), Currency(-1));
}

// Saves a new line and reloads the cart in one transaction. A negative price means the product's
// price and a negative quantity means the one on display. With "3 X" showing, a label that yields
// 0,350 passes that quantity and the line gets 0,350, not 3. A blank description is replaced by
// the product's name.
void TCaixaView::AdicionaProdutoAoCarrinho(std::shared_ptr<IProduto> produto, const QString& descr, Currency valor,
                                           Currency q)
{
    if (!produto) return;
    if (!Vendedor || Vendedor->GetID() <= 0) {
        // The caller may have left a transaction open from the product search; it ends here so as
        // not to wait for the user to choose a seller.
        ConfirmaPasso();
        Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("AdicionaProdutoAoCarrinho"), __LINE__),
                     QStringLiteral("Informe o vendedor do item!"));
        btnVendedorClick();
        // The choice may have been cancelled. The item is then abandoned, since a line is not
        // saved without a seller.
        if (!Vendedor || Vendedor->GetID() <= 0) return;
    }
    auto item = NovoCaixaItem();
    item->SetProduto(produto);
    item->SetVendedor(Vendedor);
    item->SetDESCR(descr.trimmed().isEmpty() ? produto->GetXPROD() : descr);
    item->SetVALOR(valor < Currency() ? produto->GetVENDA() : valor);
    item->SetQTD(q < Currency() ? Qtd : q);
    // Conferência do caixa aberto, linha, estoque e recarga do carrinho na
    // conexão da tela, confirmados juntos pela recarga; uma falha no meio
    // desfaz tudo (nem linha nem estoque pela metade).
    bool gravou = false;
    try {
        gravou = NovoCaixaItemModel()->DefinirConexao(&Banco()).DefinirModo(1).DefinirItem(item).salvar();
        // When the model declines to save, no reload follows to end the transaction, so it is
        // ended here.
        if (!gravou) ConfirmaPasso();
    } catch (...) {
        DescartaConexao();
        throw;
    }
    if (!gravou) return;
    CarregaCarrinho(0);
    // The quantity goes back to 1 only after the line is saved and reloaded. If saving is refused
    // or fails, the one the user typed remains for the next attempt.
    Qtd = Currency(1);
    LabelQtd->setText(QStringLiteral("1,0000 X"));
    HabilitaCaixa(true);
}

// Adds a composed pizza under the single product configured for pizzas. The description and price
// come from the composition window, while the quantity is the one on display.
void TCaixaView::AbrePizza()
{
    if (!EditCod->isEnabled() || Ocupado) return;
    const QString codigo = Config->GetPizzaCProd().trimmed();
    if (codigo.isEmpty()) {
        Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("AbrePizza"), __LINE__),
                     QStringLiteral("O produto usado nas pizzas ainda não foi configurado!\rInforme o código dele em "
                                    "Configurações > Padrões > Pizza."));
        return;
    }
    {
        TOcupado ocupado(Ocupado);
        QStandardItemModel dados;
        // This search doesn't use Banco(), so it leaves no transaction of the screen's connection
        // open while the pizza is being composed.
        NovoProdutoModel()->getPorCodigo(codigo, dados, QString());
        // Both no product and a repeated code stop here, before the user composes a pizza that
        // couldn't be added.
        if (dados.rowCount() != 1) {
            Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("AbrePizza"), __LINE__),
                         QStringLiteral("O produto de código \"%1\", configurado para as pizzas, não foi encontrado no "
                                        "cadastro (pode estar inativo, ou o código pode estar repetido em outro produto).")
                             .arg(codigo));
        } else {
            const TPizzaComposta pizza = JanelasCaixa().ChamaPizza(this);
            if (pizza.Confirmado)
                AdicionaProdutoAoCarrinho(ProdutoDaLinha(dados, 0), pizza.Descricao, pizza.Valor, Currency(-1));
        }
    }
    if (EditCod->isEnabled()) EditCod->setFocus();
}

// Enter in the grid acts as in the code field: it adds the typed code, or opens the search when
// there is none. Returning true keeps the table from also handling the key; everything else goes
// to the base class.
bool TCaixaView::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == DBGridDados && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            AdicionaItemPorCodigo(EditCod->text());
            return true;
        }
    }
    return TPadraoView::eventFilter(alvo, evento);
}

// --- comandos -------------------------------------------------------------------

void TCaixaView::btnFecharClick()
{
    if (INavegador* nav = Navegador()) nav->MostraInicio();
}

// Opens another screen, optionally recording the till as the place to return to. The return is
// recorded before the new screen opens. Without a navigator nothing happens.
void TCaixaView::AbreTelaVoltando(TTelaId tela, bool voltar)
{
    INavegador* nav = Navegador();
    if (!nav) return;
    if (voltar) nav->DefineTelaDeVolta(TTelaId::Caixa);
    nav->AbreTela(tela);
}

void TCaixaView::btnMesasClick()
{
    if (!btnMesas->isEnabled()) return;
    AbreTelaVoltando(TTelaId::Mesas, true);
}

void TCaixaView::btnFecharVendaClick()
{
    if (!btnFecharVenda->isEnabled()) return;
    AbreTelaVoltando(TTelaId::FechamentoVenda, true);
}

// Common path for discount (0) and surcharge (1). The type chooses the button, the permission, the
// notices and the adjustment itself. The checks go from the button to the permission to the cart,
// and the window opens after all of them pass.
void TCaixaView::AjustaPreco(int tipo)
{
    TBotao* botao = tipo == 0 ? btnDesconto : btnAcrescimo;
    if (!botao->isEnabled()) return;
    if (!Pode(tipo == 0 ? TPermissao::pmDarDesconto : TPermissao::pmDarAcrescimo, true)) return;
    if (BufDados->rowCount() == 0) {
        Tools->Aviso(Local(ClasseCaixaView, tipo == 0 ? QStringLiteral("btnDescontoClick") : QStringLiteral("btnAcrescimoClick"),
                           __LINE__),
                     tipo == 0 ? QStringLiteral("Não há itens na venda para aplicar desconto!")
                               : QStringLiteral("Não há itens na venda para aplicar acréscimo!"));
        return;
    }
    // Taken before the window opens, so the adjustment and the later selection refer to the line
    // that was current when the command began.
    const int id = LinhaSelecionada();
    TAjustePrecoView janela(this);
    janela.DefineTipo(tipo);
    janela.exec();
    if (!janela.Confirmado) return;
    TAjustePreco a;
    a.Tipo = tipo;
    a.Forma = janela.Forma;
    a.Valor = janela.Valor;
    janela.DescricaoAjuste(a.Descricao);
    // Painting is suspended while the adjustment is applied. Both exits turn it back on, because a
    // grid left disabled would look frozen after an error.
    DBGridDados->setUpdatesEnabled(false);
    bool aplicou = false;
    try {
        aplicou = AplicaAjusteCarrinho(Terminal(), id, a);
    } catch (...) {
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    DBGridDados->setUpdatesEnabled(true);
    if (aplicou) Recarrega(id);
}

void TCaixaView::btnDescontoClick()
{
    AjustaPreco(0);
}

void TCaixaView::btnAcrescimoClick()
{
    AjustaPreco(1);
}

void TCaixaView::btnExcluirItemClick()
{
    // The context menu calls this method directly, without the button, so the button's state has
    // to be tested here as well.
    if (!btnExcluirItem->isEnabled()) return;
    if (BufDados->rowCount() == 0) {
        Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("btnExcluirItemClick"), __LINE__),
                     QStringLiteral("Não há item selecionado para excluir!"));
        return;
    }
    const int id = LinhaSelecionada();
    std::shared_ptr<ICaixaItem> linha;
    // Read again from the database so that the question shows the description of the line about to
    // be removed.
    NovoCaixaItemModel()->find(id, linha);
    if (!Tools->Confirma(QStringLiteral("Excluir item"),
                         QStringLiteral("Deseja realmente excluir o item \"%1\" da venda?").arg(linha->GetDESCR()) +
                             TextoVoltaOrigem(NovoCaixaItemModel()->OrigensPDV(Terminal(), id), true)))
        return;
    // Deletion, mode 3, receives an item with just the ID filled in.
    auto item = NovoCaixaItem();
    item->SetID(id);
    // The deleted ID can't be selected again, so 0 moves the selection to the last remaining line.
    if (NovoCaixaItemModel()->DefinirModo(3).DefinirItem(item).salvar()) Recarrega(0);
}

void TCaixaView::btnLimparVendaClick()
{
    if (!btnLimparVenda->isEnabled()) return;
    if (BufDados->rowCount() == 0) {
        Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("btnLimparVendaClick"), __LINE__),
                     QStringLiteral("Não há itens na venda para limpar!"));
        return;
    }
    // OrigensPDV is called without a line ID here, unlike in the deletion of one item, so the
    // question covers the origins of the whole sale.
    if (!Tools->Confirma(QStringLiteral("Limpar venda"),
                         QStringLiteral("Deseja realmente excluir TODOS os itens da venda em andamento?") +
                             TextoVoltaOrigem(NovoCaixaItemModel()->OrigensPDV(Terminal()), false)))
        return;
    NovoCaixaItemModel()->limparPDV(Terminal());
    Recarrega(0);
}

void TCaixaView::btnDescrClick()
{
    if (!btnDescr->isEnabled()) return;
    if (BufDados->rowCount() == 0) {
        Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("btnDescrClick"), __LINE__),
                     QStringLiteral("Não há item selecionado para alterar a descrição!"));
        return;
    }
    const int id = LinhaSelecionada();
    std::shared_ptr<ICaixaItem> item;
    // The complete line is read first because mode 2 saves this same object: the description
    // changes and the other fields go back as they were read.
    NovoCaixaItemModel()->find(id, item);
    QString texto = item->GetDESCR();
    if (!Tools->InputTexto(QStringLiteral("Alterar descrição do item"), texto, true, false, false)) return;
    item->SetDESCR(texto);
    if (NovoCaixaItemModel()->DefinirModo(2).DefinirItem(item).salvar()) Recarrega(id);
}

// Offers the current quantity for editing and checks the upper limit before calling the model. The
// line is reloaded and kept selected only if the model accepts the change.
void TCaixaView::btnQtdItemClick()
{
    if (!btnQtdItem->isEnabled()) return;
    if (BufDados->rowCount() == 0) {
        Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("btnQtdItemClick"), __LINE__),
                     QStringLiteral("Não há item selecionado para alterar a quantidade!"));
        return;
    }
    const int id = LinhaSelecionada();
    std::shared_ptr<ICaixaItem> item;
    NovoCaixaItemModel()->find(id, item);
    const Currency antiga = item->GetQTD();
    Currency q = antiga;
    if (!Tools->InputValor(QStringLiteral("Alterar quantidade"), q, 4)) return;
    if (q > QtdMaxima) {
        Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("btnQtdItemClick"), __LINE__),
                     QStringLiteral("Quantidade muito alta! O máximo permitido é %1.").arg(QtdMaxima.ParaTextoBR(0)));
        return;
    }
    // O modelo recusa (com o aviso) a linha faturada de uma mesa ou pedido.
    if (NovoCaixaItemModel()->AlteraQuantidade(id, q)) Recarrega(id);
}

void TCaixaView::btnValorUnClick()
{
    if (!btnValorUn->isEnabled()) return;
    // Changing the unit price requires the discount permission, whether the new price is lower or
    // higher.
    if (!Pode(TPermissao::pmDarDesconto, true)) return;
    if (BufDados->rowCount() == 0) {
        Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("btnValorUnClick"), __LINE__),
                     QStringLiteral("Não há item selecionado para alterar o valor unitário!"));
        return;
    }
    const int id = LinhaSelecionada();
    std::shared_ptr<ICaixaItem> item;
    NovoCaixaItemModel()->find(id, item);
    const Currency antigo = item->GetVALOR();
    Currency v = antigo;
    if (!Tools->InputValor(QStringLiteral("Alterar valor unitário"), v, 2)) return;
    if (NovoCaixaItemModel()->AlteraValorUnitario(id, v)) Recarrega(id);
}

// Changes the seller of one line and records the old and new names in the audit log. The old name
// comes from the caller, which read it from the loaded cart. The screen is not reloaded here, so
// that a caller changing several lines can reload once at the end.
void TCaixaView::TrocaVendedorItem(int idLinha, std::shared_ptr<IVendedor> vendedor, const QString& motivo,
                                   const QString& nomeAntigo)
{
    std::shared_ptr<ICaixaItem> item;
    NovoCaixaItemModel()->find(idLinha, item);
    item->SetVendedor(vendedor);
    // Without a saved change there is nothing to audit, so the record is written after this test.
    if (!NovoCaixaItemModel()->DefinirModo(2).DefinirItem(item).salvar()) return;
    NovoAuditoriaModel()->registra(QStringLiteral("CAIXA_ITENS"), QStringLiteral("VENDEDOR"), nomeAntigo,
                                   vendedor->GetNOME(),
                                   QStringLiteral("%1 - Item: %2 - Caixa (PDV %3)")
                                       .arg(motivo, item->GetDESCR())
                                       .arg(Terminal()));
}

// Chooses the seller for the next items and remembers it as the last used, then offers to pass
// existing lines to the same seller. It is also called by AdicionaProdutoAoCarrinho when an item
// has no seller. Cancelling the choice changes nothing.
void TCaixaView::btnVendedorClick()
{
    if (!btnVendedor->isEnabled()) return;
    auto escolhido = JanelasCaixa().ChamaBuscaVendedor(this);
    if (escolhido && escolhido->GetID() != 0) {
        Vendedor = escolhido;
        Config->SetUltimoVendedor(Vendedor->GetID());
        MostraVendedorNaBarra();
        if (BufDados->rowCount() > 0) {
            const int manter = LinhaSelecionada();
            // The two lists run in parallel: the name at a position is the former seller of the
            // line at the same position, needed for the audit. In a cart of 5 lines with 2 from
            // other sellers, both lists have 2 entries and the question says "Há 2 itens".
            QList<int> outros;
            QStringList nomes;
            for (int i = 0; i < BufDados->rowCount(); ++i)
                if (Celula(BufDados, i, QStringLiteral("ID_VENDEDOR")).toInt() != Vendedor->GetID()) {
                    outros << Celula(BufDados, i, QStringLiteral("ID")).toInt();
                    nomes << Celula(BufDados, i, QStringLiteral("VENDEDOR")).toString();
                }
            if (!outros.isEmpty()) {
                const QString texto =
                    (outros.size() == 1 ? QStringLiteral("Há 1 item na venda lançado com outro vendedor.")
                                        : QStringLiteral("Há %1 itens na venda lançados com outro vendedor.")
                                              .arg(outros.size())) +
                    QStringLiteral("\rPassar também para %1?").arg(Vendedor->GetNOME());
                if (Tools->Confirma(QStringLiteral("Vendedor dos itens"), texto))
                    for (int i = 0; i < outros.size(); ++i)
                        TrocaVendedorItem(outros.at(i), Vendedor,
                                          QStringLiteral("Vendedor trocado em todos os itens da venda"), nomes.at(i));
                // The cart is read again even when the answer is no; the line selected before
                // stays selected.
                CarregaCarrinho(manter);
                HabilitaCaixa(true);
            }
        }
    }
    if (EditCod->isEnabled()) EditCod->setFocus();
}

// Changes the seller of the selected line alone; the seller for the next items stays the same.
// Choosing the seller the line already has ends the command without saving or auditing.
void TCaixaView::MenuTrocarVendedorClick()
{
    if (!btnVendedor->isEnabled() || BufDados->rowCount() == 0) return;
    const int id = LinhaSelecionada();
    int linha = 0;
    // LinhaSelecionada returns an ID, so the row is searched again to read the former seller's
    // name and ID.
    for (int i = 0; i < BufDados->rowCount(); ++i)
        if (Celula(BufDados, i, QStringLiteral("ID")).toInt() == id) linha = i;
    const QString nomeAntigo = Celula(BufDados, linha, QStringLiteral("VENDEDOR")).toString();
    const int idAntigo = Celula(BufDados, linha, QStringLiteral("ID_VENDEDOR")).toInt();
    auto escolhido = JanelasCaixa().ChamaBuscaVendedor(this);
    if (!escolhido || escolhido->GetID() == 0 || escolhido->GetID() == idAntigo) return;
    TrocaVendedorItem(id, escolhido, QStringLiteral("Vendedor do item trocado"), nomeAntigo);
    Recarrega(id);
}

void TCaixaView::PopupMenuGradePopup()
{
    // An item is only enabled when the cart has lines and the matching button is enabled, so the
    // menu follows the same rules as the panel.
    const bool linhas = BufDados->rowCount() > 0;
    MenuTrocarVendedor->setEnabled(linhas && btnVendedor->isEnabled());
    MenuExcluirItem->setEnabled(linhas && btnExcluirItem->isEnabled());
    MenuColunaVendedor->setText(m_colunaVendedor ? QStringLiteral("Ocultar coluna com o nome dos vendedores")
                                                 : QStringLiteral("Mostrar coluna com o nome dos vendedores"));
}

void TCaixaView::MenuColunaVendedorClick()
{
    // Only the display changes: MostraCarrinho fills the seller column even while it is hidden, so
    // no reload is needed.
    m_colunaVendedor = !m_colunaVendedor;
    FrameResize();
}

// Opens the closing screen or the opening window for the till, as its state requires. The state is
// queried at the click, not inferred from the button's caption, which may date from an earlier
// load.
void TCaixaView::btnFecharCaixaClick()
{
    if (!btnFecharCaixa->isEnabled()) return;
    auto aberturas = NovoAberturaCaixaModel();
    if (aberturas->CaixaAbertoDoPDV(Terminal()) > 0) {
        AbreTelaVoltando(TTelaId::CaixaFechamento, false);
        return;
    }
    const std::optional<Currency> valor = JanelasCaixa().ChamaAberturaCaixa(this);
    // No value means that the opening was cancelled, which differs from opening with zero in the
    // drawer.
    if (!valor) return;
    int id = 0;
    // Abrir also fills in the ID of the new opening, which the printed receipt needs. If it is
    // refused, nothing is printed and the screen stays closed.
    if (!aberturas->Abrir(Terminal(), *valor, id)) return;
    NovoCupomController()->ImprimeAbertura(id);
    Tools->Sucesso(QStringLiteral("Caixa aberto com sucesso!"));
    HabilitaCaixa(true);
    if (EditCod->isEnabled()) EditCod->setFocus();
}

// Adds to or withdraws from the change fund of the open till. The till is looked up at the click
// and its ID is used for the adjustment at the end.
void TCaixaView::btnTrocoClick()
{
    if (!btnTroco->isEnabled()) return;
    const int caixa = NovoAberturaCaixaModel()->CaixaAbertoDoPDV(Terminal());
    if (caixa <= 0) {
        Tools->Aviso(Local(ClasseCaixaView, QStringLiteral("btnTrocoClick"), __LINE__),
                     QStringLiteral("Não há caixa aberto neste terminal!"));
        return;
    }
    const int opcao = Tools->ConfirmaOpcoes(QStringLiteral("Fundo de Troco"),
                                            QStringLiteral("O que você quer fazer com o troco da gaveta?"),
                                            QStringLiteral("Adicionar troco"), QStringLiteral("Retirar troco"), 2);
    // 6 is the answer for adding and 7 for withdrawing. Any other result leaves without changes.
    if (opcao != 6 && opcao != 7) return;
    const bool retirar = opcao == 7;
    Currency valor;
    if (!Tools->InputValor(retirar ? QStringLiteral("Valor a retirar do troco") : QStringLiteral("Valor a adicionar no troco"),
                           valor, 2))
        return;
    QString justificativa;
    // A justification is asked for withdrawals; an addition goes on with empty text. Cancelling
    // the text cancels the withdrawal.
    if (retirar) {
        if (!Tools->InputTexto(QStringLiteral("Justificativa da Retirada de Troco"), justificativa, true, false, false))
            return;
    }
    // The sign tells the model the direction: withdrawing 50 sends -50. The success message uses
    // the unsigned value, with the word "Retirada" giving the direction.
    const Currency quantia = retirar ? -valor : valor;
    if (NovoAberturaCaixaModel()->AjustarTroco(caixa, quantia, justificativa))
        Tools->Sucesso(QStringLiteral("%1 de R$ %2 no fundo de troco!")
                           .arg(retirar ? QStringLiteral("Retirada") : QStringLiteral("Acréscimo"), valor.ParaTextoBR()));
    if (EditCod->isEnabled()) EditCod->setFocus();
}

void TCaixaView::btnDespesasClick()
{
    if (!btnDespesas->isEnabled()) return;
    AbreTelaVoltando(TTelaId::Despesas, true);
}

void TCaixaView::btnSangriaClick()
{
    if (!btnSangria->isEnabled()) return;
    AbreTelaVoltando(TTelaId::Sangrias, true);
}

void TCaixaView::btnVendasClick()
{
    if (!btnVendas->isEnabled()) return;
    AbreTelaVoltando(TTelaId::Vendas, true);
}

void TCaixaView::btnNFClick()
{
    if (!btnNF->isEnabled()) return;
    // When both models are active, 65 takes precedence and the NFCe screen opens. HabilitaCaixa
    // enables the button when at least one of them is active.
    if (Config->GetNFAtiva65()) AbreTelaVoltando(TTelaId::NFCe, true);
    else if (Config->GetNFAtiva55()) AbreTelaVoltando(TTelaId::NFe, true);
}

void TCaixaView::btnMovimentoClick()
{
    if (!btnMovimento->isEnabled()) return;
    // Unlike sales, expenses and cash withdrawals, this screen opens without the till being
    // recorded as the place to return to.
    AbreTelaVoltando(TTelaId::CaixaMovimento, false);
}

void TCaixaView::btnReimprimirClick()
{
    if (!btnReimprimir->isEnabled()) return;
    NovoCupomController()->ReimprimeUltimo();
}

void TCaixaView::btnGavetaClick()
{
    if (!btnGaveta->isEnabled()) return;
    NovoCupomController()->AbreGaveta();
}

void TCaixaView::btnCalcClick()
{
    Tools->Calculadora();
    // btnCalc is built in the constructor without NovoBotao, so the automatic return of the focus
    // doesn't apply and has to be done here.
    if (EditCod->isEnabled()) EditCod->setFocus();
}

void TCaixaView::btnOcultarBotoesClick()
{
    // Hides the panel without disabling its buttons. The commands test whether a button is
    // enabled, not whether it is visible, so they keep working with the panel hidden.
    PanelBtn->setVisible(!PanelBtn->isVisible());
}

void TCaixaView::btnBalancaClick()
{
    // Sem ação: o botão e a tecla existem, o comando ainda não.
}
