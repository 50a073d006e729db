/*
 * Lets the user pick one fiscal document and hands its access key back in ChaveSelecionada. The
 * caller must set IdMDFe before showing the window, because the first show loads the list.
 * BufDados holds the raw rows, and an identity proxy over it changes only how they are displayed,
 * so a grid row number is also a BufDados row number. Text and date changes share one timer that
 * ends in CarregaDados. An event filter on the application sends the keys to FormKeyDown before
 * the focused control gets them.
 */
#include "issuing/mdfe/view.busca_chave.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/QuorTextoTela.h"
#include "issuing/mdfe/model.mdf_desc_doc.h"
#include "masterdata/view.grade_titulos.h"
#include "platform/Currency.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString ClasseView = QStringLiteral("TBuscaChaveView");

// Colunas da grade, nesta ordem. Largura negativa: a largura da grade menos
// o valor, com o mínimo de 120.
struct TColuna {
    // Compared with the header text of BufDados, so it must match the dataset field name exactly,
    // including case.
    const char* Campo;
    const char* Titulo;
    Qt::Alignment Alinhamento;
    int Largura;
};
const TColuna Colunas[] = {
    {"DOCUMENTO", "Doc.", Qt::AlignCenter, 60},
    {"SERIE", "Série", Qt::AlignCenter, 50},
    {"NUMERO", "Número", Qt::AlignRight | Qt::AlignVCenter, 80},
    {"DATA_EMISSAO", "Emissão", Qt::AlignCenter, 90},
    {"DESTINATARIO", "Destinatário", Qt::AlignLeft | Qt::AlignVCenter, -873},
    {"MUNICIPIO", "Município", Qt::AlignLeft | Qt::AlignVCenter, 150},
    {"UF", "UF", Qt::AlignCenter, 40},
    {"VALOR", "Valor", Qt::AlignRight | Qt::AlignVCenter, 90},
    {"CHAVE", "Chave de acesso", Qt::AlignCenter, 290},
};

// Returns a pointer into the static table, or nullptr for a field the grid does not show.
// MostraColunas hides the columns that get nullptr.
const TColuna* ColunaDoCampo(const QString& campo)
{
    for (const TColuna& c : Colunas)
        if (campo == QLatin1String(c.Campo)) return &c;
    return nullptr;
}

// Apresentação da lista: títulos, alinhamentos, data e valor no formato
// brasileiro; os nomes dos campos do conjunto de dados ficam como estão.
class TApresentacaoChaves : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Swaps the field name for the table title on display only. The source header keeps the field
    // name, which the column lookups here depend on.
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        if (o == Qt::Horizontal && sourceModel()) {
            const TColuna* c = ColunaDoCampo(Campo(secao));
            if (c && papel == Qt::DisplayRole) return QString::fromUtf8(c->Titulo);
            if (c && papel == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        }
        return QIdentityProxyModel::headerData(secao, o, papel);
    }

    QVariant data(const QModelIndex& indice, int papel) const override
    {
        if (!indice.isValid() || !sourceModel()) return QIdentityProxyModel::data(indice, papel);
        const QString campo = Campo(indice.column());
        if (papel == Qt::TextAlignmentRole) {
            if (const TColuna* c = ColunaDoCampo(campo)) return int(c->Alinhamento);
        }
        if (papel == Qt::DisplayRole) {
            // Takes the raw value, so the date and the amount are formatted from the data and not
            // from text already made for display.
            const QVariant v = QIdentityProxyModel::data(indice, Qt::EditRole);
            // A value that converts to no valid date gives an empty text, so the cell stays blank.
            if (campo == QLatin1String("DATA_EMISSAO") && v.canConvert<QDate>())
                return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            if (campo == QLatin1String("VALOR") && !v.isNull()) {
                // Text that is not an amount, or a missing Tools, falls through to the last return
                // and shows the value as it came.
                const std::optional<Currency> valor = Currency::DeTexto(v.toString().trimmed());
                if (valor && Tools)
                    return Tools->FormataValorTexto(valor->ParaTextoFixo(2, QLatin1Char(',')), 2, true);
            }
            if (campo == QLatin1String("CHAVE")) return v.toString().trimmed();
        }
        return QIdentityProxyModel::data(indice, papel);
    }

private:
    // Asks the source model, not this proxy. Going through the headerData above would call this
    // method again without end.
    QString Campo(int coluna) const { return sourceModel()->headerData(coluna, Qt::Horizontal).toString(); }
};

} // namespace

TBuscaChaveView::TBuscaChaveView(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("TBuscaChaveView"));
    setWindowTitle(QStringLiteral("Selecione o documento transportado..."));

    auto* arranjo = new QVBoxLayout(this);
    BufDados = new QStandardItemModel(this);
    auto* apresentacao = new TApresentacaoChaves(this);
    apresentacao->setSourceModel(BufDados);
    DBGridDados = NovaGradeDados(this, apresentacao);
    // A janela fica no tamanho do arranjo: a grade é que dá o tamanho, com
    // todas as colunas à vista numa tela de 1366x768.
    DBGridDados->setMinimumSize(1180, 440);
    arranjo->addWidget(DBGridDados, 1);

    PanelCampos = new QWidget(this);
    PanelCampos->setObjectName(QStringLiteral("PanelCampos"));
    auto* campos = new QHBoxLayout(PanelCampos);
    campos->setContentsMargins(0, 0, 0, 0);
    LabelBusca = new QLabel(QStringLiteral("Busca"), PanelCampos);
    LabelBusca->setObjectName(QStringLiteral("LabelBusca"));
    EditBusca = new QLineEdit(PanelCampos);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    EditBusca->setMaxLength(60);
    EditBusca->setToolTip(QStringLiteral("Número, começo da chave ou parte do nome do destinatário"));
    LabelBusca->setBuddy(EditBusca);
    auto novaData = [this](const QString& nome, const QDate& valor) {
        auto* d = new QDateEdit(PanelCampos);
        d->setObjectName(nome);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setDate(valor);
        return d;
    };
    const QDate hoje = QDate::currentDate();
    LabelDe = new QLabel(QStringLiteral("De"), PanelCampos);
    LabelDe->setObjectName(QStringLiteral("LabelDe"));
    // Counting both ends, the starting period covers 31 days: on the 31st of a month it opens from
    // the 1st.
    dtpDe = novaData(QStringLiteral("dtpDe"), hoje.addDays(-30));
    LabelDe->setBuddy(dtpDe);
    LabelAte = new QLabel(QStringLiteral("Até"), PanelCampos);
    LabelAte->setObjectName(QStringLiteral("LabelAte"));
    dtpAte = novaData(QStringLiteral("dtpAte"), hoje);
    LabelAte->setBuddy(dtpAte);
    btnSelecionar = new TBotao(PanelCampos);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnSelecionar->SetCaption(QStringLiteral("Selecionar"));
    btnSelecionar->setToolTip(QStringLiteral("Enter"));
    // Stays off until a load brings rows. btnSelecionarClick tests this state too, so Enter and
    // double click are held back with it.
    btnSelecionar->setEnabled(false);
    campos->addWidget(LabelBusca);
    campos->addWidget(EditBusca, 1);
    campos->addWidget(LabelDe);
    campos->addWidget(dtpDe);
    campos->addWidget(LabelAte);
    campos->addWidget(dtpAte);
    campos->addWidget(btnSelecionar);
    arranjo->addWidget(PanelCampos);
    setTabOrder(EditBusca, dtpDe);
    setTabOrder(dtpDe, dtpAte);
    setTabOrder(dtpAte, btnSelecionar);
    setTabOrder(btnSelecionar, DBGridDados);

    TimerBusca = new QTimer(this);
    TimerBusca->setObjectName(QStringLiteral("TimerBusca"));
    TimerBusca->setInterval(300);
    TimerBusca->stop();

    AplicaEstilo(this);

    btnSelecionar->OnClick = [this] { btnSelecionarClick(); };
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] { btnSelecionarClick(); });
    connect(EditBusca, &QLineEdit::textChanged, this, [this] { EditBuscaChange(); });
    // Connected after novaData has set both dates, so filling the initial period does not start
    // the timer.
    connect(dtpDe, &QDateEdit::dateChanged, this, [this] { dtpPeriodoChange(); });
    connect(dtpAte, &QDateEdit::dateChanged, this, [this] { dtpPeriodoChange(); });
    // Exceptions stop here because they must not pass through the Qt event loop. The other event
    // handlers that may load data do the same.
    connect(TimerBusca, &QTimer::timeout, this, [this] {
        try {
            TimerBuscaTimer();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    // As teclas da janela passam por aqui antes dos controles.
    qApp->installEventFilter(this);
}

TBuscaChaveView::~TBuscaChaveView()
{
    // qApp is null when the application object was destroyed before this window.
    if (qApp) qApp->removeEventFilter(this);
}

void TBuscaChaveView::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // A window can be shown more than once, and only the first time runs FormActivate. The flag is
    // set before the call, so a failed load is not repeated at the next show.
    if (m_ativada) return;
    m_ativada = true;
    try {
        FormActivate();
    } catch (...) {
        TrataExcecaoEvento(std::current_exception());
    }
}

void TBuscaChaveView::resizeEvent(QResizeEvent* evento)
{
    QDialog::resizeEvent(evento);
    MostraColunas();
}

void TBuscaChaveView::FormActivate()
{
    if (BufDados->rowCount() == 0) CarregaDados();
    EditBusca->setFocus();
}

void TBuscaChaveView::EditBuscaChange()
{
    // Stopping and starting restarts the count. Keys typed at 0, 100 and 250 ms cause a single
    // load, at 550 ms.
    TimerBusca->stop();
    TimerBusca->start();
}

void TBuscaChaveView::dtpPeriodoChange()
{
    // Same timer as the search text, so changing the text and then a date within the interval
    // still loads once.
    TimerBusca->stop();
    TimerBusca->start();
}

void TBuscaChaveView::TimerBuscaTimer()
{
    // The timer repeats by default. Without this stop it would reload the list every 300 ms.
    TimerBusca->stop();
    CarregaDados();
}

void TBuscaChaveView::EsvaziaLista()
{
    // Removes the headers along with the rows, so no column is left until the next search.
    BufDados->clear();
    btnSelecionar->setEnabled(false);
}

void TBuscaChaveView::CarregaDados()
{
    // Without a manifest there is nothing to search for. The list empties with no warning.
    if (IdMDFe < 1) {
        EsvaziaLista();
        return;
    }
    // Equal dates are accepted and give a one-day period. An inverted period empties the list, so
    // no row from the previous search can be chosen.
    if (dtpDe->date() > dtpAte->date()) {
        EsvaziaLista();
        if (Tools)
            Tools->Aviso(QStringLiteral("%1 - %2").arg(ClasseView, QStringLiteral("CarregaDados")),
                         QStringLiteral("A data inicial do período não pode ser maior que a final!"));
        return;
    }
    // Avoids drawing half-filled states. Both exits below must turn updates back on, or the grid
    // would stop repainting.
    DBGridDados->setUpdatesEnabled(false);
    try {
        NovoMDFDescDocModel()->busca(*BufDados, IdMDFe, dtpDe->date(), dtpAte->date(), EditBusca->text());
        // Runs after the search because the hiding, order and widths depend on the columns it left
        // in BufDados.
        MostraColunas();
        PosicionaGrade(DBGridDados, 0);
        btnSelecionar->setEnabled(BufDados->rowCount() > 0);
    } catch (...) {
        // After a failure the button follows whatever rows remain. The exception then goes on to
        // the handler of the event that asked for the load.
        btnSelecionar->setEnabled(BufDados->rowCount() > 0);
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    DBGridDados->setUpdatesEnabled(true);
}

// Só as colunas da tabela, na ordem e nas larguras dela.
void TBuscaChaveView::MostraColunas()
{
    QHeaderView* cabecalho = DBGridDados->horizontalHeader();
    for (int i = 0; i < BufDados->columnCount(); ++i)
        DBGridDados->setColumnHidden(i, !ColunaDoCampo(BufDados->headerData(i, Qt::Horizontal).toString()));
    // A chave inteira sempre à vista: com a fonte da tela ela pode pedir
    // mais que os 290 da coluna, e a diferença sai do destinatário.
    const int larguraChave =
        std::max(290, DBGridDados->fontMetrics().horizontalAdvance(QString(44, QLatin1Char('0'))) + 16);
    // Next visual position. It advances only for fields found, so a missing column leaves no gap.
    int k = 0;
    for (const TColuna& c : Colunas) {
        const int i = ColunaGrade(*BufDados, QString::fromLatin1(c.Campo));
        if (i < 0) continue;
        // Logical index i stays tied to the model, and only the visual position changes. Positions
        // before k are already settled and are not disturbed.
        const int visual = cabecalho->visualIndex(i);
        if (visual != k) cabecalho->moveSection(visual, k);
        int largura = c.Largura;
        // The other columns add up to 850, so 873 leaves 23 pixels spare. In a grid of 1180 the
        // recipient gets 307; if the key needs 320 instead of 290, it gets 277. A grid of 960
        // would give 87 and stops at 120.
        if (largura < 0) largura = std::max(120, DBGridDados->width() + c.Largura - (larguraChave - 290));
        else if (QLatin1String(c.Campo) == QLatin1String("CHAVE")) largura = larguraChave;
        DBGridDados->setColumnWidth(i, largura);
        ++k;
    }
}

bool TBuscaChaveView::FormKeyDown(int tecla)
{
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without this, Enter typed right after the text would choose from the list of the
        // previous search.
        if (TimerBusca->isActive()) {
            TimerBusca->stop();
            CarregaDados();
        }
        btnSelecionarClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Outside the search box the arrows keep their usual effect, such as changing a date or
        // moving in the grid.
        if (focusWidget() != EditBusca) return false;
        // With no current row the count starts at -1, so Down asks for row 0.
        const int atual = DBGridDados->currentIndex().isValid() ? DBGridDados->currentIndex().row() : -1;
        PosicionaGrade(DBGridDados, tecla == Qt::Key_Up ? atual - 1 : atual + 1);
        return true;
    }
    default:
        return false;
    }
}

void TBuscaChaveView::keyPressEvent(QKeyEvent* evento)
{
    bool tratada = false;
    try {
        tratada = FormKeyDown(evento->key());
    } catch (...) {
        TrataExcecaoEvento(std::current_exception());
        // Counts as handled after an error, so that QDialog does not act on the same key as well.
        tratada = true;
    }
    if (!tratada) QDialog::keyPressEvent(evento);
}

bool TBuscaChaveView::eventFilter(QObject* alvo, QEvent* evento)
{
    // A coluna do destinatário acompanha a largura da grade.
    if (alvo == DBGridDados && evento->type() == QEvent::Resize) MostraColunas();
    auto* w = qobject_cast<QWidget*>(alvo);
    // The filter sees the events of the whole application, so it keeps to the widgets of this
    // window. The calendar popup is a window of its own, and Enter or Esc there do not select or
    // close here.
    if (evento->type() == QEvent::KeyPress && w && w->window() == this && isVisible()) {
        auto* e = static_cast<QKeyEvent*>(evento);
        try {
            if (FormKeyDown(e->key())) return true;
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TBuscaChaveView::btnSelecionarClick()
{
    // Double click and Enter arrive without passing through the button, so its state is tested
    // here.
    if (!btnSelecionar->isEnabled() || BufDados->rowCount() == 0) return;
    const QModelIndex i = DBGridDados->currentIndex();
    if (!i.isValid()) return;
    // Read from BufDados with the grid row, which works because the proxy neither sorts nor
    // filters. The key must be stored before accept ends the dialog.
    ChaveSelecionada = ValorGrade(*BufDados, i.row(), QStringLiteral("CHAVE")).trimmed();
    accept();
}
