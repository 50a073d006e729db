/*
 * Lists orders or quotes by period, situation and client, and opens, creates, cancels or prints
 * them. Tipo selects the kind and must be set before Iniciar, which writes the titles and runs the
 * first query. Filter changes end in Carrega, which refills BufDados, restores the selected row,
 * sums the amount to receive and updates the buttons. The grid reads BufDados through
 * TGradePedidos, which only changes titles, formats and colours, so row numbers are the same in
 * both and the actions read the selected order straight from the buffer.
 */
#include "restaurant/view.pedido_lista.h"
#include "issuing/nfe/model.nf_comum.h"

#include "data/QuorCore.h"
#include "widgets/QuorRelatorio.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "masterdata/model.cliente.h"
#include "masterdata/model.vendedor.h"
#include "restaurant/libBuscasRestaurante.h"
#include "restaurant/libTelaRestaurante.h"
#include "restaurant/model.pedido.h"
#include "restaurant/restaurante.comum.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace RestauranteComum;

namespace {

const QString ClassePedidoListaView = QStringLiteral("TPedidoListaView");

// Títulos, formatos e cores das linhas pela situação.
class TGradePedidos : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // The cast relies on the constructor giving this proxy a QStandardItemModel as its source.
    const QStandardItemModel& Dados() const { return *static_cast<QStandardItemModel*>(sourceModel()); }
    // Asks the source model for the raw field name. Asking this class would return the translated
    // title, such as "Hora" for HORA, and the comparisons in data would stop matching.
    QString Campo(int c) const { return sourceModel()->headerData(c, Qt::Horizontal).toString(); }

    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole) {
            static const QHash<QString, QString> t = {
                {"ID", "Número"}, {"DATA", "Data"}, {"HORA", "Hora"}, {"CLIENTE", "Cliente"}, {"VENDEDOR", "Vendedor"},
                {"QTD_ITENS", "Itens"}, {"TOTAL", "Total"}, {"SITUACAO", "Situação"}};
            // A field without an entry in the table keeps its raw name as title.
            return t.value(Campo(secao), Campo(secao));
        }
        if (o == Qt::Horizontal && papel == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return QIdentityProxyModel::headerData(secao, o, papel);
    }
    QVariant data(const QModelIndex& i, int papel) const override
    {
        const QString campo = Campo(i.column());
        if (papel == Qt::DisplayRole) {
            // Takes the stored value before formatting, so dates and times are converted from
            // their own type and not from displayed text.
            const QVariant v = QIdentityProxyModel::data(i, Qt::EditRole);
            if (campo == QLatin1String("TOTAL")) return Dinheiro(Dados(), i.row(), campo).ParaTextoBR(2);
            if (campo == QLatin1String("HORA")) return v.toTime().toString(QStringLiteral("HH:mm"));
            if (campo == QLatin1String("DATA")) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            return v;
        }
        // Client and vendor names fall through to the default alignment; the other columns are
        // centred.
        if (papel == Qt::TextAlignmentRole && campo != QLatin1String("CLIENTE") && campo != QLatin1String("VENDEDOR"))
            return int(Qt::AlignCenter);
        if (papel == Qt::BackgroundRole || papel == Qt::ForegroundRole) {
            const bool fundo = papel == Qt::BackgroundRole;
            // The order of the tests matters: a cancelled row is grey even if it is also invoiced,
            // an invoiced one is green, and what remains is open and gets the amber colours.
            if (!Valor(Dados(), i.row(), QStringLiteral("ATIVO")).toBool())
                return fundo ? QColor(214, 214, 214) : QColor(128, 128, 128);
            if (Valor(Dados(), i.row(), QStringLiteral("FATURADO")).toBool())
                return fundo ? QColor(239, 251, 239) : QColor(0, 128, 0);
            return fundo ? QColor(245, 233, 169) : QColor(192, 96, 0);
        }
        return QIdentityProxyModel::data(i, papel);
    }
};

} // namespace

// Builds the widgets and the default filters without querying, since the kind of list is only read
// from Tipo later, in Iniciar.
TPedidoListaView::TPedidoListaView(QWidget* dono)
    : TPadraoView(dono), FCliente(NovoCliente())
{
    setObjectName(QStringLiteral("PedidoListaView"));
    using TelaRestaurante::CriaBotao;
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = TelaRestaurante::CriaTitulo(this, QStringLiteral("Pedidos"));
    btnFechar = CriaBotao(this, "btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"));
    topo->addWidget(LabelTitulo, 1);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    auto* filtros = new QHBoxLayout();
    auto* periodo = new QGroupBox(QStringLiteral("Período"), this);
    auto* hp = new QHBoxLayout(periodo);
    dtpInicio = new QDateEdit(periodo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new QDateEdit(periodo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    for (QDateEdit* d : {dtpInicio, dtpFim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        hp->addWidget(d);
    }
    filtros->addWidget(periodo);
    auto* situacao = new QGroupBox(QStringLiteral("Situação"), this);
    situacao->setObjectName(QStringLiteral("RadioGroupSituacao"));
    auto* hs = new QHBoxLayout(situacao);
    RadioGroupSituacao = new QButtonGroup(this);
    const QStringList itens = {QStringLiteral("Todos"), QStringLiteral("Abertos"), QStringLiteral("Faturados"),
                               QStringLiteral("Cancelados")};
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens.at(i), situacao);
        // The position in the list becomes the button id, and Situacao passes that id to the
        // model: 0 all, 1 open, 2 invoiced, 3 cancelled. Reordering the captions would change what
        // each filter asks for.
        RadioGroupSituacao->addButton(r, i);
        hs->addWidget(r);
    }
    RadioGroupSituacao->button(0)->setChecked(true);
    filtros->addWidget(situacao);
    btnFiltrar = CriaBotao(this, "btnFiltrar", QStringLiteral("F4 - Filtrar"));
    filtros->addWidget(btnFiltrar);
    arranjo->addLayout(filtros);

    auto* painel = new QHBoxLayout();
    painel->addWidget(new QLabel(QStringLiteral("F1 - Cód Cliente"), this));
    EditIDCliente = new QLineEdit(this);
    EditIDCliente->setObjectName(QStringLiteral("EditIDCliente"));
    EditIDCliente->setMaxLength(10);
    EditIDCliente->setMaximumWidth(100);
    EditIDCliente->setEnabled(false);
    ::LigaTecla(EditIDCliente, [](QObject*, QChar& t) { t = Tools->FiltraTeclaNumero(t); });
    btnBuscaCliente = CriaBotao(this, "btnBuscaCliente", QStringLiteral("F2 - Buscar"), QStringLiteral("F2 - Buscar Cliente"));
    btnLimpaCliente = CriaBotao(this, "btnLimpaCliente", QStringLiteral("F3 - Limpar"), QStringLiteral("F3 - Limpar Cliente"));
    LabelCliente = new QLabel(QStringLiteral("Todos"), this);
    LabelCliente->setObjectName(QStringLiteral("LabelCliente"));
    btnCalc = CriaBotao(this, "btnCalc", QStringLiteral("C - Calculadora"), QStringLiteral("C - Calculadora"));
    for (QWidget* w : std::initializer_list<QWidget*>{EditIDCliente, btnBuscaCliente, btnLimpaCliente}) painel->addWidget(w);
    painel->addWidget(LabelCliente, 1);
    painel->addWidget(btnCalc);
    arranjo->addLayout(painel);

    BufDados = new QStandardItemModel(this);
    BufImpressao = new QStandardItemModel(this);
    auto* grade = new TGradePedidos(this);
    // The proxy wraps the same BufDados for the life of the screen; Carrega refills that model
    // instead of replacing it.
    grade->setSourceModel(BufDados);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(grade);
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    arranjo->addWidget(DBGridDados, 1);

    auto* baixo = new QHBoxLayout();
    btnNovo = CriaBotao(this, "btnNovo", QStringLiteral("N - Novo Pedido"));
    btnAbrir = CriaBotao(this, "btnAbrir", QStringLiteral("Enter - Abrir"));
    btnCancelar = CriaBotao(this, "btnCancelar", QStringLiteral("F5 - Cancelar"));
    btnImprimir = CriaBotao(this, "btnImprimir", QStringLiteral("F6 - Imprimir"));
    for (TBotao* b : {btnNovo, btnAbrir, btnCancelar, btnImprimir}) baixo->addWidget(b);
    LabelQtd = new QLabel(QStringLiteral("0 registro(s)"), this);
    LabelQtd->setObjectName(QStringLiteral("LabelQtd"));
    baixo->addWidget(LabelQtd, 1);
    auto* grupoTotal = new QGroupBox(QStringLiteral("Total a Receber"), this);
    auto* vt = new QVBoxLayout(grupoTotal);
    LabelTotal = new QLabel(QStringLiteral("R$ 0,00"), grupoTotal);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    LabelTotal->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;"));
    vt->addWidget(LabelTotal);
    baixo->addWidget(grupoTotal);
    arranjo->addLayout(baixo);

    btnFechar->OnClick = [this] { btnFecharClick(); };
    btnFiltrar->OnClick = [this] { btnFiltrarClick(); };
    btnBuscaCliente->OnClick = [this] { btnBuscaClienteClick(); };
    btnLimpaCliente->OnClick = [this] { btnLimpaClienteClick(); };
    btnCalc->OnClick = [this] { btnCalcClick(); };
    btnNovo->OnClick = [this] { btnNovoClick(); };
    btnAbrir->OnClick = [this] { btnAbrirClick(); };
    btnCancelar->OnClick = [this] { btnCancelarClick(); };
    btnImprimir->OnClick = [this] { btnImprimirClick(); };
    // Wraps a handler connected directly to a Qt signal, because an exception must not escape from
    // a slot into Qt's event processing. It is caught here and given to TrataExcecaoEvento.
    auto seguro = [](std::function<void()> f) {
        return [f] {
            try {
                f();
            } catch (...) {
                TrataExcecaoEvento(std::current_exception());
            }
        };
    };
    connect(DBGridDados, &QTableView::doubleClicked, this, seguro([this] { btnAbrirClick(); }));
    // The idClicked signal comes from user clicks and not from setChecked, which is why
    // ProximaSituacao has to call Carrega itself.
    connect(RadioGroupSituacao, &QButtonGroup::idClicked, this, seguro([this] { Carrega(); }));

    MostraCliente();
    // The starting period is the whole current month, taken from the company's local date and not
    // from the clock setting of the terminal.
    const QDate hoje = NFComum::AgoraNaUFDaEmpresa().date();
    dtpInicio->setDate(Tools->PrimeiroDiaMes(hoje));
    dtpFim->setDate(Tools->UltimoDiaMes(hoje).date());
    // From here on Carrega and AjustaColunas do their work; before this point they return at once,
    // so an early resize cannot reach widgets that do not exist yet.
    FConstruida = true;
}

QString TPedidoListaView::TipoDescr() const
{
    return Tipo != 0 ? QStringLiteral("Pedido") : QStringLiteral("Orçamento");
}

int TPedidoListaView::Situacao() const
{
    return qMax(0, RadioGroupSituacao->checkedId());
}

// Returns -1 when the grid has no current row, so callers must test it before using it as an
// index.
int TPedidoListaView::LinhaAtual() const
{
    const QModelIndex i = DBGridDados->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int TPedidoListaView::GetID()
{
    return FLinhas > 0 ? Inteiro(*BufDados, LinhaAtual(), QStringLiteral("ID")) : 0;
}

// Selects the row that holds this order number. A number that is not positive, or one absent from
// the loaded rows, leaves the selection as it is.
void TPedidoListaView::SetID(int id)
{
    if (id <= 0) return;
    for (int l = 0; l < BufDados->rowCount(); ++l) {
        if (Inteiro(*BufDados, l, QStringLiteral("ID")) == id) {
            DBGridDados->selectRow(l);
            // Selecting a row highlights it, while the current index is what LinhaAtual reads, so
            // both are set.
            DBGridDados->setCurrentIndex(DBGridDados->model()->index(l, 0));
            return;
        }
    }
}

void TPedidoListaView::Iniciar()
{
    LabelTitulo->setText(Tipo != 0 ? QStringLiteral("Pedidos") : QStringLiteral("Orçamentos"));
    btnNovo->SetCaption(QStringLiteral("N - Novo ") + TipoDescr());
    btnNovo->AjustaLarguraALegenda();
    Carrega();
    // Widths are set after the first load because the columns are found by field name in the
    // loaded buffer.
    AjustaColunas();
    // The order screen passes its number when it closes. It is applied after Carrega, which would
    // otherwise leave the first row selected.
    const int id = Navegador() ? Navegador()->IDPassado() : 0;
    if (id >= 1) SetID(id);
    AtualizaEstado();
    DBGridDados->setFocus();
}

// Runs the query with the current filters and rebuilds what depends on it: hidden columns, count,
// total, selection and buttons. Painting is suspended meanwhile, so the grid does not show the
// intermediate states.
void TPedidoListaView::Carrega()
{
    if (!FConstruida) return;
    DBGridDados->setUpdatesEnabled(false);
    // The selected number must be read before the query refills the buffer. FLinhas still holds
    // the previous count here, and is 0 on the first load.
    const int lembrado = FLinhas > 0 ? GetID() : 0;
    try {
        NovoPedidoModel()->get(*BufDados, Tipo, Situacao(), FCliente->GetID(), dtpInicio->date(), dtpFim->date());
    } catch (...) {
        // Painting is switched on again before the error goes on, or the grid would stay frozen
        // after a failed query.
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    for (const char* c : {"TIPO", "ATIVO", "FATURADO", "ID_CLIENTE", "ID_VENDEDOR", "A_RECEBER"}) {
        // Positions are looked up by name after each load. The hidden fields stay in the buffer,
        // where the colours, the buttons and the total read them.
        const int col = Coluna(*BufDados, QString::fromLatin1(c));
        if (col >= 0) DBGridDados->setColumnHidden(col, true);
    }
    FLinhas = BufDados->rowCount();
    LabelQtd->setText(QStringLiteral("%1 registro(s)").arg(FLinhas));
    Currency total;
    // O que ainda falta receber: o já faturado foi cobrado no caixa.
    for (int l = 0; l < FLinhas; ++l) total += Dinheiro(*BufDados, l, QStringLiteral("A_RECEBER"));
    LabelTotal->setText(QStringLiteral("R$ ") + total.ParaTextoBR(2));
    if (FLinhas > 0) {
        DBGridDados->selectRow(0);
        DBGridDados->setCurrentIndex(DBGridDados->model()->index(0, 0));
        // Row 0 is the fallback: if the remembered order is no longer in the result, or none was
        // remembered, SetID changes nothing.
        SetID(lembrado);
    }
    DBGridDados->setUpdatesEnabled(true);
    AtualizaEstado();
}

// Enables the actions from the selected row: opening needs a row, printing needs at least one
// item, and cancelling needs an order that is active and not invoiced. The click methods test
// these same buttons, so a shortcut cannot get around the rule.
void TPedidoListaView::AtualizaEstado()
{
    const int l = LinhaAtual();
    const bool linhas = FLinhas > 0 && l >= 0;
    btnAbrir->setEnabled(linhas);
    btnImprimir->setEnabled(linhas && Inteiro(*BufDados, l, QStringLiteral("QTD_ITENS")) > 0);
    btnCancelar->setEnabled(linhas && Valor(*BufDados, l, QStringLiteral("ATIVO")).toBool() &&
                            !Valor(*BufDados, l, QStringLiteral("FATURADO")).toBool());
}

void TPedidoListaView::ProximaSituacao()
{
    RadioGroupSituacao->button(0)->parentWidget()->setFocus();
    // Steps through the four ids in a circle, so 0, 1, 2, 3 is followed by 0 again: (3 + 1) % 4 =
    // 0.
    RadioGroupSituacao->button((Situacao() + 1) % 4)->setChecked(true);
    Carrega();
}

void TPedidoListaView::MostraCliente()
{
    if (FCliente->GetID() > 0) {
        LabelCliente->setText(FCliente->GetNOME_DOCUMENTO());
        EditIDCliente->setText(QString::number(FCliente->GetID()));
    } else {
        LabelCliente->setText(QStringLiteral("Todos"));
        EditIDCliente->clear();
    }
}

// Filters by a typed client code. Blank text, a number that is not positive or an unknown code
// opens the client search and keeps the current filter until that search answers.
void TPedidoListaView::CarregaClientePorID(const QString& texto)
{
    const int n = TelaRestaurante::Numero(texto);
    if (!texto.trimmed().isEmpty() && n > 0) {
        auto c = NovoClienteModel()->find(n);
        if (c->GetID() != 0) {
            FCliente = c;
            MostraCliente();
            EditIDCliente->setEnabled(false);
            Carrega();
            return;
        }
    }
    btnBuscaClienteClick();
}

void TPedidoListaView::AlternaIDCliente()
{
    EditIDCliente->setEnabled(!EditIDCliente->isEnabled());
    if (EditIDCliente->isEnabled())
        EditIDCliente->setFocus();
    else
        DBGridDados->setFocus();
}

void TPedidoListaView::btnBuscaClienteClick()
{
    const int id = BuscasRestaurante::BuscaCliente(this);
    // Without a choice a blank client stands in, so one ID test covers both an empty answer and a
    // client that is not found. Either case clears the filter and shows every client.
    auto c = id != 0 ? NovoClienteModel()->find(id) : NovoCliente();
    if (c->GetID() == 0) {
        btnLimpaClienteClick();
        return;
    }
    FCliente = c;
    MostraCliente();
    EditIDCliente->setEnabled(false);
    Carrega();
}

void TPedidoListaView::btnLimpaClienteClick()
{
    FCliente = NovoCliente();
    MostraCliente();
    Carrega();
}

void TPedidoListaView::btnFiltrarClick()
{
    Carrega();
}

// Creates an order and opens it at once. The last vendor used is taken again if it still exists
// and is active; otherwise the user must choose one, and leaving that search without a vendor
// creates nothing.
void TPedidoListaView::btnNovoClick()
{
    if (!btnNovo->isEnabled()) return;
    std::shared_ptr<IVendedor> vendedor = NovoVendedor();
    if (Config->GetUltimoVendedor() > 0) NovoVendedorModel()->find(Config->GetUltimoVendedor(), vendedor);
    if (!vendedor || vendedor->GetID() < 1 || !vendedor->GetATIVO()) {
        vendedor = BuscasRestaurante::BuscaVendedor(this);
        if (!vendedor || vendedor->GetID() < 1) return;
        // Remembered for the next new order, so the search is not shown again while this vendor
        // stays active.
        Config->SetUltimoVendedor(vendedor->GetID());
        TelaRestaurante::MostraVendedor(vendedor->GetNOME());
    }
    auto p = NovoPedido();
    p->SetTIPO(Tipo);
    // A new order starts with client 1, the same one the order screen assigns when its client is
    // cleared.
    p->SetCliente(NovoClienteModel()->find(1));
    p->SetVendedor(vendedor);
    int id = 0;
    // Operation 1 inserts the order and fills id with its number, which the next line needs to
    // open it. A failed save stays on the list.
    if (!NovoPedidoModel()->DefinirOperacao(1).DefinirPedido(p).salvar(id)) return;
    TelaRestaurante::AbreTela(TTelaId::Pedido, id);
}

void TPedidoListaView::btnAbrirClick()
{
    if (!btnAbrir->isEnabled() || FLinhas == 0) return;
    TelaRestaurante::AbreTela(TTelaId::Pedido, GetID());
}

void TPedidoListaView::btnCancelarClick()
{
    if (!btnCancelar->isEnabled() || FLinhas == 0) return;
    // Number, client and total are read before the question, so the order named in the message is
    // the one that gets cancelled.
    const int l = LinhaAtual();
    const int id = Inteiro(*BufDados, l, QStringLiteral("ID"));
    const QString cliente = Texto(*BufDados, l, QStringLiteral("CLIENTE"));
    const QString total = Dinheiro(*BufDados, l, QStringLiteral("TOTAL")).ParaTextoBR(2);
    if (!Tools->Confirma(QStringLiteral("Cancelar %1").arg(TipoDescr()),
                         QStringLiteral("Deseja realmente cancelar o %1 nº %2 de %3, no valor de R$ %4?")
                             .arg(TipoDescr().toLower())
                             .arg(id)
                             .arg(cliente, total)))
        return;
    // Operation 3 gets a blank order that carries only the number; no other field is filled in for
    // a cancellation.
    auto p = NovoPedido();
    p->SetID(id);
    // The reload and the success message follow only a save that worked.
    if (!NovoPedidoModel()->DefinirOperacao(3).DefinirPedido(p).salvar()) return;
    Carrega();
    Tools->Sucesso(QStringLiteral("%1 cancelado!").arg(TipoDescr()));
}

void TPedidoListaView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled() || FLinhas == 0) return;
    const int id = GetID();
    NovoPedidoModel()->getImpressao(*BufImpressao, id);
    // QTD_ITENS enabled the button from the last load, so the fresh query is checked again before
    // an empty report could be printed.
    if (BufImpressao->rowCount() == 0) {
        Tools->Aviso(Local(ClassePedidoListaView, QStringLiteral("btnImprimirClick"), __LINE__),
                     QStringLiteral("O %1 nº %2 não tem item nenhum para imprimir!").arg(TipoDescr().toLower()).arg(id));
        return;
    }
    // Uses the AvisosJanela object when there is one and prints directly otherwise, as the order
    // screen does.
    if (IAvisosJanela* avisos = AvisosJanela())
        avisos->ImprimeRelatorio(QStringLiteral("pedido.lrf"), BufImpressao, 0, 0);
    else
        ImprimeRelatorio(QStringLiteral("pedido.lrf"), BufImpressao, 0, 0);
}

void TPedidoListaView::btnCalcClick()
{
    Tools->Calculadora();
}

void TPedidoListaView::btnFecharClick()
{
    // The target is asked for at closing time, because this list can return to different screens.
    TelaRestaurante::AbreTela(TelaRestaurante::TelaVoltar(), 0);
}

// Gives six columns a fixed width and divides what is left between client and vendor. A field
// missing from the buffer is skipped.
void TPedidoListaView::AjustaColunas()
{
    if (!FConstruida) return;
    auto largura = [this](const char* campo, int w) {
        const int c = Coluna(*BufDados, QString::fromLatin1(campo));
        if (c >= 0) DBGridDados->setColumnWidth(c, w);
    };
    largura("ID", 70);
    largura("DATA", 90);
    largura("HORA", 60);
    largura("QTD_ITENS", 60);
    largura("TOTAL", 110);
    largura("SITUACAO", 100);
    // The six fixed widths add up to 490 of these 513 pixels. A grid 1000 wide with a visible row
    // header of 20 leaves 1000 - 513 - 20 = 467.
    int resto = DBGridDados->width() - 513;
    if (DBGridDados->verticalHeader()->isVisible()) resto -= DBGridDados->verticalHeader()->width();
    // On a narrow window the two name columns still share 200 pixels, 120 for the client and 80
    // for the vendor, and the grid scrolls sideways.
    resto = qMax(200, resto);
    // The cast drops the fraction: 467 gives 280 here and 186 for the vendor.
    largura("CLIENTE", int(resto * 0.6));
    largura("VENDEDOR", int(resto * 0.4));
}

void TPedidoListaView::resizeEvent(QResizeEvent* evento)
{
    // The base class handles the resize first; the columns are then fitted to the grid's width.
    TPadraoView::resizeEvent(evento);
    AjustaColunas();
}
