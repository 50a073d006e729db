/*
 * Builds the audit screen and keeps its grid, filter and report working on one shared item model.
 * Iniciar() sets the period and runs the filter, which refills the model, renames the headers,
 * fits the columns and updates the count. Printing passes on that same model, so the report gets
 * the rows of the last filter, not edits made to the filter fields since.
 */
#include "app/view.auditoria.h"

#include "data/QuorCore.h"
#include "widgets/QuorRelatorio.h"
#include "widgets/libBotao.h"
#include "data/model.auditoria.h"
#include "app/view.principal.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Pairs of field name and title. The order matters: the constructor labels columns by index, and
// the delegate and AjustaColunas() also go by position, so moving a pair means changing all three.
const char* const kColunas[][2] = {
    {"DATA", "Data"},           {"HORA", "Hora"},         {"IDENTIFICACAO", "Identificação"},
    {"TABELA", "Tabela"},       {"CAMPO", "Campo"},       {"VALOR_ANTIGO", "Valor Antigo"},
    {"VALOR_NOVO", "Valor Novo"}, {"USUARIO", "Usuário"},
};

// Datas e horas na forma brasileira; colunas centradas conforme a tela.
class TDelegadoAuditoria : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Changes only the text that is painted; the model keeps real QDate and QTime values. Other
    // types fall through to the default formatting.
    QString displayText(const QVariant& valor, const QLocale& local) const override
    {
        if (valor.metaType().id() == QMetaType::QDate) return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        if (valor.metaType().id() == QMetaType::QTime) return valor.toTime().toString(QStringLiteral("HH:mm:ss"));
        return QStyledItemDelegate::displayText(valor, local);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        // The base call must come first, because it fills in the alignment that the next lines
        // override.
        QStyledItemDelegate::initStyleOption(opcao, indice);
        const int c = indice.column();
        // Centres date, time, table, field and user; the identification and the two value columns
        // keep the default alignment.
        if (c == 0 || c == 1 || c == 3 || c == 4 || c == 7) opcao->displayAlignment = Qt::AlignCenter;
    }
};

} // namespace

TAuditoriaView::TAuditoriaView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("AuditoriaView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    lblTitulo = new QLabel(QStringLiteral("Auditoria:"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont f = lblTitulo->font();
    f.setPointSize(14);
    f.setBold(true);
    lblTitulo->setFont(f);
    btnFechar = new TBotao(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->SetCaption(QStringLiteral("Fechar"));
    btnFechar->setToolTip(QStringLiteral("Fechar - ESC"));
    btnFechar->OnClick = [this] { btnFecharClick(); };
    topo->addWidget(lblTitulo, 1);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    Dados = new QStandardItemModel(this);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(Dados);
    // A view does not take ownership of its delegate, so the grid is given as parent to have it
    // freed.
    DBGridDados->setItemDelegate(new TDelegadoAuditoria(DBGridDados));
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    DBGridDados->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    arranjo->addWidget(DBGridDados, 1);

    auto* filtro = new QHBoxLayout();
    auto* periodo = new QGroupBox(QStringLiteral("Período"), this);
    auto* arranjoPeriodo = new QHBoxLayout(periodo);
    DateInicio = new QDateEdit(periodo);
    DateFim = new QDateEdit(periodo);
    for (QDateEdit* d : {DateInicio, DateFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        arranjoPeriodo->addWidget(d);
    }
    DateInicio->setObjectName(QStringLiteral("DateInicio"));
    DateFim->setObjectName(QStringLiteral("DateFim"));
    filtro->addWidget(periodo);
    auto* busca = new QGroupBox(QStringLiteral("Busca"), this);
    auto* arranjoBusca = new QHBoxLayout(busca);
    EditBusca = new QLineEdit(busca);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    arranjoBusca->addWidget(EditBusca);
    filtro->addWidget(busca, 1);
    btnFiltrar = new TBotao(this);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    btnFiltrar->SetCaption(QStringLiteral("Filtrar"));
    btnFiltrar->OnClick = [this] { btnFiltrarClick(); };
    btnImprimir = new TBotao(this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->SetCaption(QStringLiteral("Imprimir"));
    btnImprimir->OnClick = [this] { btnImprimirClick(); };
    filtro->addWidget(btnFiltrar);
    filtro->addWidget(btnImprimir);
    arranjo->addLayout(filtro);
    lblRegistros = new QLabel(QStringLiteral("0 registros encontrados"), this);
    lblRegistros->setObjectName(QStringLiteral("lblRegistros"));
    arranjo->addWidget(lblRegistros);

    // The columns must exist before their headers can be set. This gives an empty grid its titles
    // before the first query.
    Dados->setColumnCount(8);
    for (int c = 0; c < 8; ++c) {
        Dados->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kColunas[c][1]));
        Dados->setHeaderData(c, Qt::Horizontal, QLatin1String(kColunas[c][0]), Qt::UserRole);
    }
}

TAuditoriaView::~TAuditoriaView() = default;

void TAuditoriaView::Iniciar()
{
    const QDate hoje = QDate::currentDate();
    // Without Tools the first day is worked out here: on 17 March the period is 1 to 17 March.
    DateInicio->setDate(Tools ? Tools->PrimeiroDiaMes(hoje) : QDate(hoje.year(), hoje.month(), 1));
    DateFim->setDate(hoje);
    // The dates must be set by now, since the filter reads them from the fields.
    btnFiltrarClick();
    AjustaColunas();
}

void TAuditoriaView::btnFiltrarClick()
{
    // Painting stops while the model is refilled. The catch turns it back on before passing the
    // error on; otherwise the grid would stay frozen after a failed query.
    DBGridDados->setUpdatesEnabled(false);
    try {
        NovoAuditoriaModel()->get(*Dados, EditBusca->text().trimmed(), DateInicio->date(), DateFim->date());
    } catch (...) {
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    // O cabeçalho mostra os títulos; o nome do campo fica no papel do usuário
    // (os dados do relatório são ligados pelo nome do campo).
    for (int c = 0; c < Dados->columnCount() && c < 8; ++c) {
        // Relies on the query leaving field names in the headers. The name is copied to UserRole
        // before the title replaces it: VALOR_ANTIGO shows as "Valor Antigo" and keeps its name
        // for the report. A field not in kColunas shows its own name.
        const QString campo = Dados->headerData(c, Qt::Horizontal).toString();
        Dados->setHeaderData(c, Qt::Horizontal, campo, Qt::UserRole);
        for (const auto& coluna : kColunas)
            if (campo == QLatin1String(coluna[0])) Dados->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(coluna[1]));
    }
    DBGridDados->setUpdatesEnabled(true);
    AjustaColunas();
    lblRegistros->setText(QStringLiteral("%1 registros encontrados").arg(Dados->rowCount()));
}

void TAuditoriaView::btnImprimirClick()
{
    // The method is public, so a direct call must also respect the disabled button.
    if (!btnImprimir->isEnabled()) return;
    ImprimeRelatorio(QStringLiteral("auditoria.lrf"), Dados, 0, 0);
}

void TAuditoriaView::btnFecharClick()
{
    emit PedeTela(2);
    if (PrincipalView) PrincipalView->AbreTela(TTelaId::Inicio);
}

void TAuditoriaView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    // The widths derive from the viewport, so they are worked out again when the size changes.
    AjustaColunas();
}

void TAuditoriaView::AjustaColunas()
{
    // The widths below assume eight columns; with fewer, the grid is left as it is.
    if (!DBGridDados || Dados->columnCount() < 8) return;
    // The fixed columns take 435 pixels, and 458 leaves 23 to spare. A viewport of 1058 gives b =
    // 600, split into 360 for the identification and 120 for each value. Below 758 the floor of
    // 300 applies, giving 180, 60 and 60, so the columns total 735 and a narrower grid has to
    // scroll.
    const int b = std::max(DBGridDados->viewport()->width() - 458, 300);
    const int larguras[] = {85, 70, int(b * 0.6), 90, 90, int(b * 0.2), int(b * 0.2), 100};
    for (int c = 0; c < 8; ++c) DBGridDados->setColumnWidth(c, larguras[c]);
}
