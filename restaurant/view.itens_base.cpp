/*
 * Shows the items of one table or order in a grid and lets the user add, change, mark, delete and
 * invoice them. A typed code goes through AdicionaItemPorCodigo to AdicionaItem and IncluiItem,
 * while changes to an existing item share AlteraItem. Successful operations end in Atualiza, which
 * reloads BufDados, restores the marks, adds up the totals and reads the state of the till. The
 * marks live in the SEL column of BufDados; after they change, SomaMarcados must run before
 * AtualizaEstado, which enables the buttons from its count.
 */
#include "restaurant/view.itens_base.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "data/model.auditoria.h"
#include "masterdata/model.produto.h"
#include "masterdata/model.vendedor.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_item.h"
#include "platform/Currency.h"
#include "restaurant/controller.faturamento.h"
#include "restaurant/libBuscasRestaurante.h"
#include "restaurant/libTelaRestaurante.h"
#include "restaurant/model.item_restaurante.h"
#include "restaurant/restaurante.comum.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace RestauranteComum;

namespace {

const QColor FundoMarcado(239, 251, 239);
const QColor TextoMarcado(0, 128, 0);

// Títulos, formatos e cores da grade sobre os dados do modelo.
class TGradeItens : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QString Campo(int coluna) const
    {
        // The source header holds the field name, which the tests below compare; the titles the
        // user sees exist only in this proxy.
        return sourceModel() ? sourceModel()->headerData(coluna, Qt::Horizontal).toString() : QString();
    }

    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole) {
            static const QHash<QString, QString> titulos = {
                {QStringLiteral("SEL"), QStringLiteral("X")},      {QStringLiteral("CODIGO"), QStringLiteral("Código")},
                {QStringLiteral("DESCR"), QStringLiteral("Descrição")}, {QStringLiteral("QTD"), QStringLiteral("Qtd")},
                {QStringLiteral("VALOR"), QStringLiteral("Valor Un.")}, {QStringLiteral("TOTAL"), QStringLiteral("Total")},
                {QStringLiteral("HORA"), QStringLiteral("Hora")},  {QStringLiteral("VENDEDOR"), QStringLiteral("Vendedor")}};
            const QString campo = Campo(secao);
            // A field without an entry in the map is shown under its own name.
            return titulos.value(campo, campo);
        }
        if (o == Qt::Horizontal && papel == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return QIdentityProxyModel::headerData(secao, o, papel);
    }

    QVariant data(const QModelIndex& i, int papel) const override
    {
        const QString campo = Campo(i.column());
        if (papel == Qt::DisplayRole) {
            // Formatting starts from the stored value, not from a displayed text: a QTD of
            // "12.5000" is shown as "12,5000", and a VALOR of "12.5000" as "12,50".
            const QVariant v = QIdentityProxyModel::data(i, Qt::EditRole);
            if (campo == QLatin1String("QTD"))
                return (Currency::DeTexto(v.toString()).value_or(Currency())).ParaTextoBR(4);
            if (campo == QLatin1String("VALOR") || campo == QLatin1String("TOTAL"))
                return (Currency::DeTexto(v.toString()).value_or(Currency())).ParaTextoBR(2);
            if (campo == QLatin1String("HORA")) return v.toTime().toString(QStringLiteral("HH:mm"));
            return v;
        }
        // DESCR and VENDEDOR keep the default alignment; the other columns are centred.
        if (papel == Qt::TextAlignmentRole && campo != QLatin1String("DESCR") && campo != QLatin1String("VENDEDOR"))
            return int(Qt::AlignCenter);
        // An identity proxy keeps row numbers, so i.row() is valid in the source too. The cast
        // relies on the source being a QStandardItemModel, as the constructor sets it.
        const bool marcada = sourceModel() && mapToSource(i).isValid() &&
                             Marcada(*static_cast<QStandardItemModel*>(sourceModel()), i.row());
        if (marcada && papel == Qt::BackgroundRole) return FundoMarcado;
        if (marcada && papel == Qt::ForegroundRole) return TextoMarcado;
        return QIdentityProxyModel::data(i, papel);
    }
};

// Creates a titled box with a large bold amount. The label is returned and the box comes back
// through grupo, so the caller can place it in a layout; both belong to their Qt parents.
QLabel* TotalEmGrupo(QWidget* dono, QGroupBox*& grupo, const QString& titulo, const char* nome, const QColor& cor)
{
    grupo = new QGroupBox(titulo, dono);
    auto* v = new QVBoxLayout(grupo);
    auto* l = new QLabel(QStringLiteral("R$ 0,00"), grupo);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: rgb(%1, %2, %3);").arg(cor.red()).arg(cor.green()).arg(cor.blue()));
    v->addWidget(l);
    return l;
}

} // namespace

void TItensBaseView::CarregaItens(QStandardItemModel& dados)
{
    // The model is created for the kind of item of this screen, and GetID tells it which owner's
    // items to load.
    NovoItemRestauranteModel(TipoItens())->get(dados, GetID());
}

bool TItensBaseView::IncluiItem(std::shared_ptr<IProduto> produto, std::shared_ptr<IVendedor> vendedor,
                                const QString& descr, Currency valor, Currency qtd)
{
    auto item = NovoItemRestaurante(TipoItens());
    item->SetDONO(GetID());
    item->SetProduto(std::move(produto));
    item->SetVendedor(std::move(vendedor));
    item->SetDESCR(descr);
    item->SetVALOR(valor);
    item->SetQTD(qtd);
    // The operation code selects what salvar does: 1 here to include, 2 in GravaItem to change, 3
    // in ExcluiItem to delete.
    return NovoItemRestauranteModel(TipoItens())->DefinirOperacao(1).DefinirItem(item).salvar();
}

TItemTela TItensBaseView::LeItem(int id)
{
    auto item = NovoItemRestauranteModel(TipoItens())->find(id);
    // The values are copied to a plain structure, so an edit the user cancels leaves nothing to
    // undo in the item object.
    TItemTela t;
    t.ID = item->GetID();
    t.IDVendedor = item->GetVendedor()->GetID();
    t.DESCR = item->GetDESCR();
    t.QTD = item->GetQTD();
    t.VALOR = item->GetVALOR();
    return t;
}

bool TItensBaseView::GravaItem(const TItemTela& t)
{
    auto modelo = NovoItemRestauranteModel(TipoItens());
    // The item is read again before it is changed, so the fields that TItemTela doesn't carry are
    // saved with the values just read.
    auto item = modelo->find(t.ID);
    item->GetVendedor()->SetID(t.IDVendedor);
    item->SetDESCR(t.DESCR);
    item->SetQTD(t.QTD);
    item->SetVALOR(t.VALOR);
    return modelo->DefinirOperacao(2).DefinirItem(item).salvar();
}

bool TItensBaseView::ExcluiItem(int id)
{
    auto item = NovoItemRestaurante(TipoItens());
    // The ID is the only field filled in for a deletion.
    item->SetID(id);
    return NovoItemRestauranteModel(TipoItens())->DefinirOperacao(3).DefinirItem(item).salvar();
}

// Builds the widgets from top to bottom, connects the events and then picks the initial seller. No
// items are loaded here; that takes a call to Atualiza.
TItensBaseView::TItensBaseView(QWidget* dono)
    : TPadraoView(dono), FVendedor(NovoVendedor())
{
    using TelaRestaurante::CriaBotao;
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = TelaRestaurante::CriaTitulo(this, QString());
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"));
    topo->addWidget(LabelTitulo, 1);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    auto* meio = new QHBoxLayout();
    BufDados = new QStandardItemModel(this);
    auto* grade = new TGradeItens(this);
    // The grid reads through the proxy, while the rest of the class works on BufDados directly.
    // Row and column numbers are the same in both.
    grade->setSourceModel(BufDados);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(grade);
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->setContextMenuPolicy(Qt::CustomContextMenu);
    // Needed for eventFilter to receive Enter while the grid has the focus.
    DBGridDados->installEventFilter(this);
    meio->addWidget(DBGridDados, 1);

    auto* lado = new QVBoxLayout();
    btnExcluir = CriaBotao(this, "btnExcluir", QString());
    btnImprimir = CriaBotao(this, "btnImprimir", QStringLiteral("F7 - Imprimir"));
    btnDescr = CriaBotao(this, "btnDescr", QStringLiteral("D - Descrição"));
    btnQtd = CriaBotao(this, "btnQtd", QStringLiteral("Q - Quantidade"));
    btnValorUnitario = CriaBotao(this, "btnValorUnitario", QStringLiteral("U - Valor Unitário"));
    btnFaturar = CriaBotao(this, "btnFaturar", QStringLiteral("F - Faturar"));
    btnSelecionarTodos = CriaBotao(this, "btnSelecionarTodos", QStringLiteral("S - Selecionar Todos"));
    for (TBotao* b : {btnExcluir, btnImprimir, btnDescr, btnQtd, btnValorUnitario, btnFaturar, btnSelecionarTodos}) {
        b->setMinimumWidth(190);
        lado->addWidget(b);
    }
    lado->addStretch();
    QGroupBox* grupoSel = nullptr;
    LabelTotal = TotalEmGrupo(this, GroupTotal, QString(), "LabelTotal", QColor(255, 0, 0));
    LabelTotalSelecionado =
        TotalEmGrupo(this, grupoSel, QStringLiteral("Total Selecionado"), "LabelTotalSelecionado", QColor(0, 128, 0));
    lado->addWidget(GroupTotal);
    lado->addWidget(grupoSel);
    meio->addLayout(lado);
    arranjo->addLayout(meio, 1);

    auto* baixo = new QHBoxLayout();
    LabelQtd = new QLabel(QStringLiteral("0 itens"), this);
    LabelQtd->setObjectName(QStringLiteral("LabelQtd"));
    LabelQtdProd = new QLabel(QStringLiteral("1,0000 X"), this);
    LabelQtdProd->setObjectName(QStringLiteral("LabelQtdProd"));
    EditCod = new QLineEdit(this);
    EditCod->setObjectName(QStringLiteral("EditCod"));
    EditCod->setMaxLength(60);
    EditCod->setAlignment(Qt::AlignCenter);
    QFont f = EditCod->font();
    f.setPointSize(f.pointSize() + 4);
    EditCod->setFont(f);
    LabelQtdProd->setFont(f);
    ::LigaTecla(EditCod, [this](QObject*, QChar& t) {
        // CaractereValido may also change the key, turning a point into a comma. A rejected key is
        // replaced by the null character.
        if (!CaractereValido(t)) t = QChar(0);
    });
    baixo->addWidget(LabelQtd);
    baixo->addStretch();
    baixo->addWidget(LabelQtdProd);
    baixo->addWidget(EditCod, 2);
    arranjo->addLayout(baixo);

    PopupMenuGrade = new QMenu(this);
    MenuTrocarVendedor = PopupMenuGrade->addAction(QStringLiteral("Trocar vendedor do item selecionado"));
    MenuColunaVendedor = PopupMenuGrade->addAction(QStringLiteral("Mostrar coluna com o nome dos vendedores"));
    PopupMenuGrade->addSeparator();
    MenuExcluirItem = PopupMenuGrade->addAction(QStringLiteral("Excluir item selecionado"));

    // Wraps a handler so that an exception ends in TrataExcecaoEvento. Qt doesn't support
    // exceptions that escape from a slot into its event loop.
    auto seguro = [](const std::function<void()>& f) {
        return [f] {
            try {
                f();
            } catch (...) {
                TrataExcecaoEvento(std::current_exception());
            }
        };
    };
    btnExcluir->OnClick = [this] { btnExcluirClick(); };
    btnImprimir->OnClick = [this] { btnImprimirClick(); };
    btnDescr->OnClick = [this] { btnDescrClick(); };
    btnQtd->OnClick = [this] { btnQtdClick(); };
    btnValorUnitario->OnClick = [this] { btnValorUnitarioClick(); };
    btnFaturar->OnClick = [this] { btnFaturarClick(); };
    btnSelecionarTodos->OnClick = [this] { btnSelecionarTodosClick(); };
    connect(MenuTrocarVendedor, &QAction::triggered, this, seguro([this] { MenuTrocarVendedorClick(); }));
    connect(MenuColunaVendedor, &QAction::triggered, this, seguro([this] { MenuColunaVendedorClick(); }));
    connect(MenuExcluirItem, &QAction::triggered, this, seguro([this] { btnExcluirClick(); }));
    connect(DBGridDados, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
        // The menu entries are brought up to date just before the menu opens, since they depend on
        // the rows and on the button states.
        PopupMenuGradePopup();
        PopupMenuGrade->popup(DBGridDados->viewport()->mapToGlobal(p));
    });
    connect(DBGridDados, &QTableView::clicked, this, seguro([this] {
                const QModelIndex i = DBGridDados->currentIndex();
                // Only a click in the SEL column changes the mark. The index holds the logical
                // column, so the comparison still works after Atualiza has moved the columns on
                // screen.
                if (i.isValid() && Coluna(*BufDados, QStringLiteral("SEL")) == i.column()) AlternaMarca(i.row());
            }));

    // O vendedor de "Ultimo Vendedor", quando existe e está ativo.
    const int ultimo = Config->GetUltimoVendedor();
    if (ultimo > 0) {
        std::shared_ptr<IVendedor> v;
        NovoVendedorModel()->find(ultimo, v);
        // Otherwise FVendedor remains the blank seller from the initializer, and ResolveVendedor
        // asks for one when an item is added.
        if (v && v->GetID() > 0 && v->GetATIVO()) FVendedor = v;
    }
}

TItensBaseView::~TItensBaseView() = default;

int TItensBaseView::PDV() const
{
    return Config->GetTerminal();
}

void TItensBaseView::Aviso(const QString& metodo, int linha, const QString& texto) const
{
    Tools->Aviso(Local(NomeClasse(), metodo, linha), texto);
}

void TItensBaseView::Audita(const QString& campo, const QString& antigo, const QString& novo,
                            const QString& identificacao) const
{
    NovoAuditoriaModel()->registra(TabelaAuditoria(), campo, antigo, novo, identificacao);
}

int TItensBaseView::IDAtual() const
{
    const QModelIndex i = DBGridDados->currentIndex();
    // Returns 0 when no row is current; callers take an ID of 0 or less as no selection.
    if (!i.isValid() || BufDados->rowCount() == 0) return 0;
    return Inteiro(*BufDados, i.row(), QStringLiteral("ID"));
}

void TItensBaseView::PosicionaLinha(int linha)
{
    // A row outside the grid is ignored, so callers may pass -1 for no current row.
    if (linha < 0 || linha >= BufDados->rowCount()) return;
    const int coluna = qMax(0, Coluna(*BufDados, QStringLiteral("CODIGO")));
    DBGridDados->setCurrentIndex(DBGridDados->model()->index(linha, coluna));
    DBGridDados->selectRow(linha);
}

QList<int> TItensBaseView::GuardaMarcados() const
{
    QList<int> ids;
    // Marks are kept by ID and not by row number, because rows can shift when the items are loaded
    // again.
    for (int l = 0; l < BufDados->rowCount(); ++l)
        if (Marcada(*BufDados, l)) ids << Inteiro(*BufDados, l, QStringLiteral("ID"));
    return ids;
}

// Reloads the items and rebuilds what depends on them. A positive id asks for that item to stay
// current; without it, or when it is no longer in the list, the last row becomes current.
void TItensBaseView::Atualiza(int id)
{
    // Must come before CarregaItens, which refills the model that holds the marks.
    const QList<int> marcados = GuardaMarcados();
    CarregaItens(*BufDados);
    FTotal = Currency();
    int linhaID = -1;
    for (int l = 0; l < BufDados->rowCount(); ++l) {
        const int idLinha = Inteiro(*BufDados, l, QStringLiteral("ID"));
        // An item that has left the list simply loses its mark, since its ID is not found in any
        // row.
        if (marcados.contains(idLinha)) DefineTexto(*BufDados, l, QStringLiteral("SEL"), QStringLiteral("X"));
        if (id > 0 && idLinha == id) linhaID = l;
        FTotal += Dinheiro(*BufDados, l, QStringLiteral("TOTAL"));
    }
    // Colunas que a grade não mostra.
    for (const char* c : {"SEQ", "ID", "ID_PRODUTO", "ID_VENDEDOR", "DATA"}) {
        const int col = Coluna(*BufDados, QString::fromLatin1(c));
        if (col >= 0) DBGridDados->setColumnHidden(col, true);
    }
    // Ordem das colunas: X, Código, Descrição, Qtd, Valor Un., Total, Hora, Vendedor.
    const QStringList ordem = {QStringLiteral("SEL"), QStringLiteral("CODIGO"), QStringLiteral("DESCR"),
                               QStringLiteral("QTD"), QStringLiteral("VALOR"),  QStringLiteral("TOTAL"),
                               QStringLiteral("HORA"), QStringLiteral("VENDEDOR")};
    QHeaderView* cab = DBGridDados->horizontalHeader();
    for (int i = 0; i < ordem.size(); ++i) {
        const int col = Coluna(*BufDados, ordem.at(i));
        // Moves the column on screen only; the column numbers in the model stay the same. Going
        // from left to right, each move leaves the positions already filled alone: placing CODIGO
        // in position 1 doesn't disturb SEL in position 0.
        if (col >= 0) cab->moveSection(cab->visualIndex(col), i);
    }
    AjustaColunas();
    if (BufDados->rowCount() > 0) PosicionaLinha(linhaID >= 0 ? linhaID : BufDados->rowCount() - 1);
    LabelTotal->setText(QStringLiteral("R$ ") + FTotal.ParaTextoBR(2));
    LabelQtd->setText(BufDados->rowCount() == 1 ? QStringLiteral("1 item")
                                                : QStringLiteral("%1 itens").arg(BufDados->rowCount()));
    // This flag and the next are a picture taken at each reload. Marking rows reuses them without
    // asking the database again, so a change at the till shows up here at the next Atualiza.
    FCaixaAberto = NovoAberturaCaixaModel()->CaixaAbertoDoPDV(PDV()) > 0;
    // Em andamento é a venda de outro consumo: as linhas já faturadas desta
    // mesa (ou deste pedido) no carrinho não impedem faturar mais dela, como
    // o item devolvido com F3 no caixa para ser mudado aqui.
    FVendaEmAndamento = NovoCaixaItemModel()->ItensDeOutraOrigemPDV(PDV(), TipoItens() == TTipoItemRestaurante::Mesa,
                                                                    GetID()) > 0;
    // AtualizaEstado depends on the count made here, so the order of these two calls matters.
    SomaMarcados();
    AtualizaEstado();
}

void TItensBaseView::SomaMarcados()
{
    // Count and total are rebuilt from zero on each call, so they can't drift from the marks in
    // the grid.
    FQtdMarcados = 0;
    FTotalMarcados = Currency();
    for (int l = 0; l < BufDados->rowCount(); ++l) {
        if (!Marcada(*BufDados, l)) continue;
        ++FQtdMarcados;
        FTotalMarcados += Dinheiro(*BufDados, l, QStringLiteral("TOTAL"));
    }
    LabelTotalSelecionado->setText(QStringLiteral("R$ ") + FTotalMarcados.ParaTextoBR(2));
}

bool TItensBaseView::PodeImprimir() const
{
    // The answer depends on the last SomaMarcados, not on a new look at the grid.
    return FQtdMarcados > 0;
}

void TItensBaseView::AtualizaEstado()
{
    const bool linhas = BufDados->rowCount() > 0;
    const bool editavel = Editavel();
    // These four buttons act on the current item, so they need at least one row as well as an
    // editable screen.
    for (TBotao* b : {btnExcluir, btnDescr, btnQtd, btnValorUnitario}) b->setEnabled(linhas && editavel);
    btnSelecionarTodos->setEnabled(linhas);
    btnImprimir->setEnabled(PodeImprimir());
    // Four conditions must hold together. With two items marked and the till closed, for example,
    // the button stays off, and TituloEstado can show the reason in the title.
    btnFaturar->setEnabled(FQtdMarcados > 0 && editavel && FCaixaAberto && !FVendaEmAndamento);
    // The code box doesn't depend on the till: items can be added while it is closed.
    EditCod->setEnabled(editavel);
    AjustaBotoes();
    MostraTitulo();
    // A change of mark signals just the SEL cell, but the colour applies to the whole row, so the
    // whole grid is repainted.
    DBGridDados->viewport()->update();
}

void TItensBaseView::TituloEstado(const QString& prefixo)
{
    QString texto = prefixo;
    bool vermelho = true;
    // A closed till takes precedence: if a sale is also in progress, only the first reason
    // appears.
    if (!FCaixaAberto)
        texto += QStringLiteral(" - CAIXA FECHADO: dá para lançar, não dá para faturar");
    else if (FVendaEmAndamento)
        texto += QStringLiteral(" - VENDA EM ANDAMENTO NO CAIXA: feche ou limpe a venda para faturar");
    else
        vermelho = false;
    LabelTitulo->setText(texto);
    LabelTitulo->setStyleSheet(vermelho ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
}

void TItensBaseView::AlternaMarca(int linha)
{
    // Ignores calls that arrive before the screen is built or for a row that doesn't exist.
    if (!FConstruida || BufDados->rowCount() == 0 || linha < 0 || linha >= BufDados->rowCount()) return;
    // A space stands for unmarked, since Marcada accepts nothing but "X".
    DefineTexto(*BufDados, linha, QStringLiteral("SEL"), Marcada(*BufDados, linha) ? QStringLiteral(" ") : QStringLiteral("X"));
    SomaMarcados();
    AtualizaEstado();
}

void TItensBaseView::MarcaTodos()
{
    // Works as a switch: the marks are cleared only if each row already has one. With 2 of 3 rows
    // marked, the first call marks the third and the next call clears all three. An empty grid
    // changes nothing.
    bool todas = BufDados->rowCount() > 0;
    for (int l = 0; l < BufDados->rowCount() && todas; ++l) todas = Marcada(*BufDados, l);
    for (int l = 0; l < BufDados->rowCount(); ++l)
        DefineTexto(*BufDados, l, QStringLiteral("SEL"), todas ? QStringLiteral(" ") : QStringLiteral("X"));
    SomaMarcados();
    AtualizaEstado();
}

void TItensBaseView::btnSelecionarTodosClick()
{
    if (!btnSelecionarTodos->isEnabled()) return;
    MarcaTodos();
}

bool TItensBaseView::CaractereValido(QChar& tecla) const
{
    // The key is changed in the caller's variable, so a point typed in the box arrives as a comma.
    if (tecla == QLatin1Char('.')) tecla = QLatin1Char(',');
    // Characters 8 and 13 are Backspace and Enter, which must get through for editing and
    // confirming.
    if (tecla.isDigit() || tecla == QChar(8) || tecla == QChar(13)) return true;
    // One comma at most: with "2,5" in the box, a second comma or point is refused.
    return tecla == QLatin1Char(',') && !EditCod->text().contains(QLatin1Char(','));
}

void TItensBaseView::DigitaCodigo(QChar tecla)
{
    // Backspace and Enter are valid keys but not text, so they are not added to the code. tecla is
    // a local copy, already holding the comma if a point was typed.
    if (!CaractereValido(tecla) || tecla == QChar(8) || tecla == QChar(13)) return;
    if (!EditCod->hasFocus()) EditCod->setFocus();
    EditCod->setText(EditCod->text() + tecla);
    EditCod->setCursorPosition(int(EditCod->text().size()));
}

// Sets the quantity for the next item added. A refused text shows a notice and leaves the previous
// quantity in place; in both cases the box is cleared and gets the focus back.
void TItensBaseView::DefineQuantidade(const QString& texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    // A text that isn't a number becomes -1 and so falls into the same refusal as zero and
    // negative values. "2.5" has become "2,5" by now and is accepted.
    const Currency qtd = Currency::DeTexto(t, QLatin1Char(',')).value_or(Currency(-1));
    if (qtd <= Currency())
        Aviso(QStringLiteral("DefineQuantidade"), __LINE__,
              QStringLiteral("\"%1\" não é uma quantidade válida! Digite apenas números, com vírgula ou ponto para casas "
                             "decimais (ex.: 2 ou 2,5).")
                  .arg(texto));
    else if (qtd > Currency(9999))
        Aviso(QStringLiteral("DefineQuantidade"), __LINE__,
              QStringLiteral("Quantidade muito alta! O máximo permitido é %1.").arg(Currency(9999).ParaTextoBR(0)));
    else {
        // Holds for one item only: AdicionaItem puts it back to 1 after a successful insertion.
        FQtd = qtd;
        LabelQtdProd->setText(FQtd.ParaTextoBR(4, false) + QStringLiteral(" X"));
    }
    EditCod->clear();
    EditCod->setFocus();
}

void TItensBaseView::AdicionaItemPorCodigo(const QString& codigoDigitado)
{
    // The searches and notices below can open windows that keep processing events, so a second
    // Enter could start another insertion before this one ends. FOcupado blocks that.
    if (FOcupado || !Editavel()) return;
    FOcupado = true;
    // The destructor releases the flag, clears the box and returns the focus on each way out,
    // including an exception. Without it, one failure would leave the screen refusing codes.
    struct TLibera {
        TItensBaseView* v;
        ~TLibera()
        {
            v->FOcupado = false;
            v->EditCod->clear();
            v->EditCod->setFocus();
        }
    } libera{this};

    const QString codigo = codigoDigitado.trimmed();
    // An empty code opens the product search with no filter text.
    if (codigo.isEmpty()) {
        AbreBuscaProduto(QString());
        return;
    }
    std::shared_ptr<IProduto> produto;
    Currency qtdEtiqueta;
    // The code is tried as a scale label first. Result 1 brings product and quantity, 2 and 3 end
    // in a notice, and other results continue to the ordinary lookup below.
    switch (NovoProdutoModel()->getPorCodigoBalanca(codigo, produto, qtdEtiqueta)) {
    case 1:
        // The -1 asks AdicionaItem for the product's own price, while the quantity comes from the
        // label instead of FQtd.
        AdicionaItem(produto, QString(), Currency(-1), qtdEtiqueta);
        return;
    case 2:
        Aviso(QStringLiteral("AdicionaItemPorCodigo"), __LINE__,
              QStringLiteral("Etiqueta de balança: o produto de código \"%1\" não está cadastrado, está inativo, ou o "
                             "código está repetido em mais de um produto.")
                  .arg(produto ? produto->GetCPROD() : QString()));
        return;
    case 3:
        Aviso(QStringLiteral("AdicionaItemPorCodigo"), __LINE__,
              QStringLiteral("Etiqueta de balança: o produto \"%1\" (código %2) está com o preço de venda zerado. Sem o "
                             "preço não há como transformar o valor da etiqueta em quantidade.")
                  .arg(produto ? produto->GetXPROD() : QString(), produto ? produto->GetCPROD() : QString()));
        return;
    default:
        break;
    }
    QStandardItemModel achados;
    NovoProdutoModel()->getPorCodigo(codigo, achados, QString());
    // Only a single match is added directly. With none or several, the search opens with the code
    // already filled in, so the user decides.
    if (achados.rowCount() == 1) {
        AdicionaItem(ProdutoDaLinha(achados, 0), QString(), Currency(-1), Currency(-1));
        return;
    }
    AbreBuscaProduto(codigo);
}

void TItensBaseView::AbreBuscaProduto(const QString& texto)
{
    auto produto = BuscasRestaurante::BuscaProduto(this, texto);
    // Closing the search without a choice adds nothing.
    if (produto && produto->GetID() > 0) AdicionaItem(produto, QString(), Currency(-1), Currency(-1));
}

bool TItensBaseView::ResolveVendedor()
{
    // The seller found once is reused for the following items; the question appears only while
    // there is none.
    if (FVendedor && FVendedor->GetID() > 0) return true;
    Aviso(QStringLiteral("ResolveVendedor"), __LINE__, QStringLiteral("Informe o vendedor do item!"));
    auto v = BuscasRestaurante::BuscaVendedor(this);
    if (!v || v->GetID() <= 0) return false;
    FVendedor = v;
    // Saved so that the constructor can offer the same seller the next time a screen like this is
    // created.
    Config->SetUltimoVendedor(v->GetID());
    TelaRestaurante::MostraVendedor(v->GetNOME());
    return true;
}

// Adds one item and reloads the grid. A negative price or quantity means not given, and a blank
// description is replaced by the product name. Returns false, with nothing saved, if there is no
// product, no seller or no positive price, or if the save fails.
bool TItensBaseView::AdicionaItem(std::shared_ptr<IProduto> produto, const QString& descr, Currency preco, Currency qtd)
{
    if (!produto || !ResolveVendedor()) return false;
    const QString d = descr.trimmed().isEmpty() ? produto->GetXPROD() : descr;
    // With preco -1 and a product price of 8,50, v is 8,50. A preco of 0 counts as given, so it is
    // not replaced and is refused below.
    const Currency v = preco >= Currency() ? preco : produto->GetVENDA();
    // Sem preço o item iria de graça para o caixa (a pizza chega com o preço
    // que a montagem calculou, e a montagem recusa o zero).
    if (v <= Currency()) {
        Aviso(QStringLiteral("AdicionaItem"), __LINE__,
              QStringLiteral("O produto \"%1\" (código %2) está com o preço de venda zerado e não foi lançado. Corrija o "
                             "preço no cadastro de produtos.")
                  .arg(produto->GetXPROD(), produto->GetCPROD()));
        return false;
    }
    // With qtd -1 and FQtd set to 2,5 by DefineQuantidade, the item gets 2,5.
    const Currency q = qtd >= Currency() ? qtd : FQtd;
    // Leaving here keeps FQtd, so a new attempt uses the quantity the user had typed.
    if (!IncluiItem(produto, FVendedor, d, v, q)) return false;
    FQtd = Currency(1);
    LabelQtdProd->setText(QStringLiteral("1,0000 X"));
    AposMudanca();
    Atualiza();
    return true;
}

// Common path for changing the current item: read, let muda edit the copy, save, audit, reload.
// muda returns false to give up, and then nothing is saved. It fills in campo and the texts after
// it when the change must be audited.
void TItensBaseView::AlteraItem(const QString& metodo, int linha, const QString& semItem,
                                const std::function<bool(TItemTela&, QString&, QString&, QString&, QString&)>& muda)
{
    const int id = IDAtual();
    if (id <= 0) {
        Aviso(metodo, linha, semItem);
        return;
    }
    // Read from the item model by ID and not from the grid, whose cells may be older than the
    // stored item.
    TItemTela item = LeItem(id);
    QString campo, antigo, novo, identificacao;
    if (!muda(item, campo, antigo, novo, identificacao)) return;
    if (!GravaItem(item)) return;
    // Audited only after the save has worked, so a refused change leaves no record. An empty campo
    // means there is nothing to audit.
    if (!campo.isEmpty()) Audita(campo, antigo, novo, identificacao);
    // Passing the ID keeps the changed item current after the reload.
    Atualiza(id);
    EditCod->setFocus();
}

void TItensBaseView::btnDescrClick()
{
    if (!btnDescr->isEnabled()) return;
    AlteraItem(QStringLiteral("btnDescrClick"), __LINE__,
               QStringLiteral("Não há item selecionado para alterar a descrição!"),
               [](TItemTela& i, QString&, QString&, QString&, QString&) {
                   QString texto = i.DESCR;
                   if (!Tools->InputTexto(QStringLiteral("Alterar descrição do item"), texto, false, false, false))
                       return false;
                   // The audit texts are left empty here, so AlteraItem saves the description
                   // without an audit record.
                   i.DESCR = texto;
                   return true;
               });
}

void TItensBaseView::btnQtdClick()
{
    if (!btnQtd->isEnabled()) return;
    AlteraItem(QStringLiteral("btnQtdClick"), __LINE__,
               QStringLiteral("Não há item selecionado para alterar a quantidade!"),
               [this](TItemTela& i, QString& campo, QString& antigo, QString& novo, QString& identificacao) {
                   // The dialog edits a copy; a cancelled or refused value never reaches the item.
                   Currency q = i.QTD;
                   if (!Tools->InputValor(QStringLiteral("Alterar quantidade"), q, 4)) return false;
                   // Same limit as in DefineQuantidade: 9999 is accepted and anything above it is
                   // refused.
                   if (q > Currency(9999)) {
                       Aviso(QStringLiteral("btnQtdClick"), __LINE__,
                             QStringLiteral("Quantidade muito alta! O máximo permitido é %1.")
                                 .arg(Currency(9999).ParaTextoBR(0)));
                       return false;
                   }
                   // Zero ou negativa não é quantidade de item aberto.
                   if (q <= Currency()) {
                       Aviso(QStringLiteral("btnQtdClick"), __LINE__,
                             QStringLiteral("Informe uma quantidade maior que zero!"));
                       return false;
                   }
                   campo = QStringLiteral("QTD");
                   // The old value must be taken before i.QTD is overwritten below.
                   antigo = i.QTD.ParaTextoBR(4);
                   novo = q.ParaTextoBR(4);
                   identificacao = QStringLiteral("Quantidade alterada - Item: %1 - %2").arg(i.DESCR, Origem());
                   i.QTD = q;
                   return true;
               });
}

void TItensBaseView::btnValorUnitarioClick()
{
    if (!btnValorUnitario->isEnabled()) return;
    AlteraItem(QStringLiteral("btnValorUnitarioClick"), __LINE__,
               QStringLiteral("Não há item selecionado para alterar o valor unitário!"),
               [this](TItemTela& i, QString& campo, QString& antigo, QString& novo, QString& identificacao) {
                   Currency v = i.VALOR;
                   if (!Tools->InputValor(QStringLiteral("Alterar valor unitário"), v, 2)) return false;
                   // A negative value cancels the change without a notice.
                   if (v < Currency()) return false;
                   campo = QStringLiteral("VALOR");
                   antigo = i.VALOR.ParaTextoBR(2);
                   novo = v.ParaTextoBR(2);
                   identificacao = QStringLiteral("Item: %1 - %2").arg(i.DESCR, Origem());
                   i.VALOR = v;
                   return true;
               });
}

void TItensBaseView::MenuTrocarVendedorClick()
{
    // The seller can be changed under the same conditions as the description, so the state of
    // btnDescr serves as the test.
    if (BufDados->rowCount() == 0 || !btnDescr->isEnabled()) return;
    const int linha = DBGridDados->currentIndex().isValid() ? DBGridDados->currentIndex().row() : -1;
    // The old name comes from the grid because TItemTela carries only the seller's ID. With no
    // current row it is an empty text.
    const QString nomeAntigo = Texto(*BufDados, linha, QStringLiteral("VENDEDOR"));
    AlteraItem(QStringLiteral("MenuTrocarVendedorClick"), __LINE__, QString(),
               [this, nomeAntigo](TItemTela& i, QString& campo, QString& antigo, QString& novo, QString& identificacao) {
                   auto v = BuscasRestaurante::BuscaVendedor(this);
                   // Choosing the seller the item already has counts as giving up, which avoids a
                   // save and an audit record with no change.
                   if (!v || v->GetID() <= 0 || v->GetID() == i.IDVendedor) return false;
                   campo = QStringLiteral("VENDEDOR");
                   antigo = nomeAntigo;
                   novo = v->GetNOME();
                   identificacao = QStringLiteral("Vendedor do item trocado - Item: %1 - %2").arg(i.DESCR, Origem());
                   i.IDVendedor = v->GetID();
                   return true;
               });
}

void TItensBaseView::btnExcluirClick()
{
    // The context menu also calls this method, so the button state is tested here as well.
    if (!btnExcluir->isEnabled()) return;
    const int id = IDAtual();
    if (id <= 0) {
        Aviso(QStringLiteral("btnExcluirClick"), __LINE__, QStringLiteral("Não há item selecionado para excluir!"));
        return;
    }
    // Taken from the grid before the deletion, for use in the question to the user.
    const QString descr = Texto(*BufDados, DBGridDados->currentIndex().row(), QStringLiteral("DESCR"));
    if (!Tools->Confirma(QStringLiteral("Excluir item"), PerguntaExcluir(descr))) return;
    if (!ExcluiItem(id)) return;
    AposMudanca();
    Atualiza();
}

void TItensBaseView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    ImprimeItens();
}

// Sends the marked items to the till after a confirmation, reports a stop halfway, audits what
// went through and reloads. It then opens the till screen if nothing is left open, or stays here
// otherwise.
void TItensBaseView::btnFaturarClick()
{
    if (!btnFaturar->isEnabled()) return;
    const QString metodo = QStringLiteral("btnFaturarClick");
    if (!FCaixaAberto) {
        Aviso(metodo, __LINE__, AvisoCaixaFechado(PDV()));
        return;
    }
    if (FVendaEmAndamento) {
        Aviso(metodo, __LINE__, AvisoVendaEmAndamento());
        return;
    }
    if (!Tools->Confirma(TituloFaturar(), PerguntaFaturar(FQtdMarcados, FTotalMarcados.ParaTextoBR(2)))) return;

    // The list is built before FaturaNoCaixa runs, so the marks in the grid are no longer needed
    // during the work.
    const QList<TItemFaturar> itens = ItensMarcados(*BufDados);
    const int linhaAtual = DBGridDados->currentIndex().isValid() ? DBGridDados->currentIndex().row() : -1;
    // Painting is suspended while the items are processed. It must be turned on again on the error
    // path too, or the grid would stay frozen; that is why the exception is caught and thrown
    // again.
    DBGridDados->setUpdatesEnabled(false);
    TResultadoFaturamento r;
    try {
        r = FaturaNoCaixa(TipoItens(), itens);
    } catch (...) {
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    PosicionaLinha(linhaAtual);
    DBGridDados->setUpdatesEnabled(true);

    // The first number is the position of the item that stopped the work: with 3 invoiced, it
    // stopped at the 4th.
    if (r.Parou) Aviso(metodo, __LINE__, AvisoFaturamentoParou(r.Faturados + 1, r.Faturados));
    AposMudanca();
    // With nothing invoiced there is nothing to audit, but the grid is still reloaded to show the
    // present state of the items.
    if (r.Faturados == 0) {
        Atualiza();
        return;
    }
    // One record covers the whole batch, with the number of items that really went through and not
    // the number marked.
    Audita(QStringLiteral("FATURADO"), QStringLiteral("NÃO"), QStringLiteral("SIM"), AuditoriaFaturamento(r.Faturados, PDV()));
    Atualiza();
    // Faturado tudo o que estava aberto, o que vem a seguir é fechar a venda:
    // as teclas do caixa vão para o caixa. Com itens ainda abertos a tela
    // fica, para o usuário faturar o resto ou sair quando quiser; o que foi
    // faturado já está no carrinho e não impede faturar mais daqui.
    QStandardItemModel abertos;
    // After a stop the list is not loaded and stays empty, so the next condition has to test
    // r.Parou again; otherwise the empty list would look like a fully invoiced table or order and
    // open the till.
    if (!r.Parou) NovoItemRestauranteModel(TipoItens())->get(abertos, GetID());
    if (!r.Parou && abertos.rowCount() == 0)
        TelaRestaurante::AbreTela(TTelaId::Caixa, 0);
    else
        EditCod->setFocus();
}

void TItensBaseView::MenuColunaVendedorClick()
{
    // The column is always loaded; the flag only decides whether AjustaColunas gives it a width.
    FColunaVendedor = !FColunaVendedor;
    AjustaColunas();
}

void TItensBaseView::PopupMenuGradePopup()
{
    const bool linhas = BufDados->rowCount() > 0;
    // The entries follow the buttons, so the menu doesn't offer what AtualizaEstado has turned
    // off.
    MenuTrocarVendedor->setEnabled(linhas && btnDescr->isEnabled());
    MenuExcluirItem->setEnabled(linhas && btnExcluir->isEnabled());
    // The text names what the next click will do, not the present state.
    MenuColunaVendedor->setText(FColunaVendedor ? QStringLiteral("Ocultar coluna com o nome dos vendedores")
                                                : QStringLiteral("Mostrar coluna com o nome dos vendedores"));
}

void TItensBaseView::AjustaColunas()
{
    auto largura = [this](const char* campo, int w) {
        const int c = Coluna(*BufDados, QString::fromLatin1(campo));
        if (c < 0) return;
        // A width of 0 hides the column, which is how VENDEDOR is turned off below.
        DBGridDados->setColumnHidden(c, w == 0);
        if (w > 0) DBGridDados->setColumnWidth(c, w);
    };
    largura("SEL", 30);
    largura("CODIGO", 120);
    largura("QTD", 80);
    largura("VALOR", 80);
    largura("TOTAL", 90);
    largura("HORA", 60);
    largura("VENDEDOR", FColunaVendedor ? 150 : 0);
    // DESCR takes the space left over. The fixed columns add up to 460, and 483 leaves 23 more. In
    // a grid 1000 wide with no row header, DESCR gets 517, or 367 with the sellers shown; at 550
    // wide the remainder is 67, so the minimum of 120 applies. Change this number together with
    // the widths above.
    int resto = DBGridDados->width() - 483;
    if (DBGridDados->verticalHeader()->isVisible()) resto -= DBGridDados->verticalHeader()->width();
    if (FColunaVendedor) resto -= 150;
    largura("DESCR", qMax(120, resto));
}

void TItensBaseView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    // Qt can send a resize before the screen is ready, when there may be no columns to adjust.
    if (FConstruida) AjustaColunas();
}

bool TItensBaseView::eventFilter(QObject* alvo, QEvent* evento)
{
    // Enter na grade inclui o código digitado.
    if (alvo == DBGridDados && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Caught here because an exception must not pass through Qt's event delivery.
            try {
                AdicionaItemPorCodigo(EditCod->text());
            } catch (...) {
                TrataExcecaoEvento(std::current_exception());
            }
            // The key ends here, so the grid doesn't also react to Enter.
            return true;
        }
    }
    return TPadraoView::eventFilter(alvo, evento);
}
