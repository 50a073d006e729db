/*
 * Runs the search dialogs shared by the subclasses, from typed text to chosen row. A change in the
 * box restarts TimerBusca, whose timeout calls Busca; Busca has the subclass fill BufDados through
 * Pesquisa, then matches the header names of BufDados against m_colunas to hide, order and size
 * the grid columns. Enter, double click and the button meet in btnSelecionarClick, which passes
 * the row to GuardaEscolha before closing. The constructor does no search, since Pesquisa is still
 * pure virtual there; the first one comes from FormActivate or from the timer.
 */
#include "masterdata/view.busca_base.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/QuorTextoTela.h"
#include "masterdata/view.grade_titulos.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>


TBuscaBaseView::TBuscaBaseView(QWidget* pai, const QString& nome, const QString& titulo, int limite,
                               const QList<TColunaBusca>& colunas, bool minimoDoisBytes)
    : QDialog(pai), m_colunas(colunas), m_minimoDoisBytes(minimoDoisBytes)
{
    setObjectName(nome);
    setWindowTitle(titulo);

    auto* arranjo = new QVBoxLayout(this);
    LabelBusca = new QLabel(QStringLiteral("Busca"), this);
    LabelBusca->setObjectName(QStringLiteral("LabelBusca"));
    EditBusca = new QLineEdit(this);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    EditBusca->setMaxLength(limite);
    arranjo->addWidget(LabelBusca);
    arranjo->addWidget(EditBusca);
    LabelTabelaVazia = new QLabel(this);
    LabelTabelaVazia->setObjectName(QStringLiteral("LabelTabelaVazia"));
    LabelTabelaVazia->setWordWrap(true);
    LabelTabelaVazia->setStyleSheet(QStringLiteral("color: #B00000; font-weight: bold;"));
    LabelTabelaVazia->hide();
    arranjo->addWidget(LabelTabelaVazia);

    // Titles and centring go to the presentation model, keyed by field. BufDados keeps the raw
    // field names in its header, and the column lookups below depend on that.
    QMap<QString, QString> titulos;
    QSet<QString> centro;
    for (const TColunaBusca& c : m_colunas) {
        titulos.insert(c.Campo, c.Titulo);
        if (c.Centro) centro.insert(c.Campo);
    }
    BufDados = new QStandardItemModel(this);
    auto* apresentacao = new TTitulosColunas(this, titulos, centro);
    apresentacao->setSourceModel(BufDados);
    DBGridDados = NovaGradeDados(this, apresentacao);
    arranjo->addWidget(DBGridDados, 1);

    auto* botoes = new QHBoxLayout();
    btnSelecionar = new TBotao(this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnSelecionar->SetCaption(QStringLiteral("Selecionar"));
    btnSelecionar->setToolTip(QStringLiteral("Enter"));
    // Stays off until a search brings rows; btnSelecionarClick tests this same state.
    btnSelecionar->setEnabled(false);
    botoes->addStretch();
    botoes->addWidget(btnSelecionar);
    arranjo->addLayout(botoes);

    TimerBusca = new QTimer(this);
    TimerBusca->setObjectName(QStringLiteral("TimerBusca"));
    TimerBusca->setInterval(300);
    TimerBusca->stop();

    AplicaEstilo(this);

    btnSelecionar->OnClick = [this] { btnSelecionarClick(); };
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] { btnSelecionarClick(); });
    connect(EditBusca, &QLineEdit::textChanged, this, [this] { EditBuscaChange(); });
    // Qt does not support exceptions that escape a slot into the event loop, so a failed search is
    // dealt with here.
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

TBuscaBaseView::~TBuscaBaseView()
{
    // qApp is null when the application object has already gone, hence the test.
    if (qApp) qApp->removeEventFilter(this);
}

void TBuscaBaseView::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // A dialog can be shown more than once; only the first showing runs FormActivate.
    if (m_ativada) return;
    m_ativada = true;
    try {
        FormActivate();
    } catch (...) {
        TrataExcecaoEvento(std::current_exception());
    }
}

void TBuscaBaseView::resizeEvent(QResizeEvent* evento)
{
    QDialog::resizeEvent(evento);
    // Fixed widths are applied again on each resize, so a width dragged by the user lasts until
    // the next resize or search.
    AjustaColunas();
}

void TBuscaBaseView::AjustaColunas()
{
    // A coluna de largura negativa fica com o que sobra da grade: esticada
    // pelo próprio cabeçalho, acompanha a janela sem rolar para os lados.
    QHeaderView* cabecalho = DBGridDados->horizontalHeader();
    for (int i = 0; i < BufDados->columnCount(); ++i) {
        const QString campo = BufDados->headerData(i, Qt::Horizontal).toString();
        for (const TColunaBusca& c : m_colunas) {
            if (c.Campo != campo) continue;
            // Only the sign matters here: -263 in the CEST window and -103 in the NCM window both
            // become Stretch, while 80 is set as 80 points.
            if (c.Largura < 0) {
                cabecalho->setSectionResizeMode(i, QHeaderView::Stretch);
            } else {
                cabecalho->setSectionResizeMode(i, QHeaderView::Interactive);
                DBGridDados->setColumnWidth(i, c.Largura);
            }
        }
    }
}

void TBuscaBaseView::FormActivate()
{
    // Tabela de referência vazia (instalação sem internet): a janela diz por
    // que a lista não traz nada, em vez de uma grade vazia sem explicação.
    const QString vazia = AvisoTabelaVazia();
    LabelTabelaVazia->setText(vazia);
    LabelTabelaVazia->setVisible(!vazia.isEmpty());
    // Caixa vazia: lista tudo na hora. Um texto inicial já tem a busca
    // marcada pelo relógio.
    if (EditBusca->text().isEmpty()) Busca();
    EditBusca->setFocus();
}

void TBuscaBaseView::EditBuscaChange()
{
    // Typing at 0 ms and again at 200 ms gives one search, at about 500 ms.
    TimerBusca->stop();
    TimerBusca->start();
}

void TBuscaBaseView::TimerBuscaTimer()
{
    // The timer repeats, so it has to be stopped, and before the search: if Busca throws, it must
    // not fire again every 300 ms.
    TimerBusca->stop();
    Busca();
}

void TBuscaBaseView::Busca()
{
    const QString t = EditBusca->text();
    // Counts UTF-8 bytes after trimming: "a" has 1 and is refused, "é" has 2 and passes, a lone
    // space has 0 and is refused. A truly empty box passes and searches with empty text.
    if (m_minimoDoisBytes && !t.isEmpty() && t.trimmed().toUtf8().size() < 2) {
        // Removes the rows but keeps the columns, so titles and widths stay in place.
        BufDados->removeRows(0, BufDados->rowCount());
        btnSelecionar->setEnabled(false);
        return;
    }
    DBGridDados->setUpdatesEnabled(false);
    try {
        Pesquisa(t);
    } catch (...) {
        // Without this, a failed search would leave the grid no longer repainting.
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    // Colunas só dos campos mostrados, na ordem da grade.
    for (int i = 0; i < BufDados->columnCount(); ++i) {
        const QString campo = BufDados->headerData(i, Qt::Horizontal).toString();
        bool mostra = false;
        for (const TColunaBusca& c : m_colunas) mostra |= c.Campo == campo;
        // A hidden column is still in BufDados, so Valor can read it for the choice.
        DBGridDados->setColumnHidden(i, !mostra);
    }
    QHeaderView* cabecalho = DBGridDados->horizontalHeader();
    // Places are settled from left to right, so a later move never disturbs an earlier one. If the
    // model brings COD, NCM and the window wants NCM, COD, then k = 0 moves NCM from place 1 to 0
    // and COD is already right at k = 1. Only the visual order changes; index i still means the
    // same BufDados column.
    for (int k = 0; k < m_colunas.size(); ++k) {
        for (int i = 0; i < BufDados->columnCount(); ++i) {
            if (BufDados->headerData(i, Qt::Horizontal).toString() != m_colunas[k].Campo) continue;
            const int visual = cabecalho->visualIndex(i);
            if (visual != k && k < cabecalho->count()) cabecalho->moveSection(visual, k);
        }
    }
    AjustaColunas();
    PosicionaGrade(DBGridDados, 0);
    btnSelecionar->setEnabled(BufDados->rowCount() > 0);
    DBGridDados->setUpdatesEnabled(true);
}

bool TBuscaBaseView::FormKeyDown(int tecla)
{
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Runs the pending search first, so that Enter chooses from the text now in the box and
        // not from the previous list. If nothing is found, the button is off and the window stays
        // open.
        if (TimerBusca->isActive()) TimerBuscaTimer();
        btnSelecionarClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // A focused grid moves its own current row.
        if (DBGridDados->hasFocus()) return false;
        // With no current row the count starts at -1, so Down leads to row 0. The target may fall
        // outside the list; the limit is left to PosicionaGrade.
        const int atual = DBGridDados->currentIndex().isValid() ? DBGridDados->currentIndex().row() : -1;
        const int nova = tecla == Qt::Key_Up ? atual - 1 : atual + 1;
        PosicionaGrade(DBGridDados, nova);
        return true;
    }
    default:
        return false;
    }
}

void TBuscaBaseView::keyPressEvent(QKeyEvent* evento)
{
    bool tratada = false;
    try {
        tratada = FormKeyDown(evento->key());
    } catch (...) {
        TrataExcecaoEvento(std::current_exception());
        // Counts as handled after an error, so that QDialog does not also act on the same key.
        tratada = true;
    }
    if (!tratada) QDialog::keyPressEvent(evento);
}

bool TBuscaBaseView::eventFilter(QObject* alvo, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    // The filter sits on the application and sees the events of every window; this test keeps only
    // keys meant for widgets of this visible dialog. Returning true stops the key before the
    // control gets it.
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

void TBuscaBaseView::btnSelecionarClick()
{
    // Enter and double click do not pass through the button itself, so its disabled state must be
    // tested here.
    if (!btnSelecionar->isEnabled()) return;
    const QModelIndex i = DBGridDados->currentIndex();
    if (!i.isValid()) return;
    // The choice is stored before accept, which ends the modal loop and lets the caller read it.
    GuardaEscolha(i.row());
    accept();
}

// Example: 860 asked on a screen 800 wide becomes 740, and on one 1024 wide stays 860, under the
// limit of 964. The height is not limited.
void TBuscaBaseView::DefineTamanhoGrade(int largura, int altura)
{
    // A moldura e as margens da janela ficam fora da grade.
    if (const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen())
        largura = std::min(largura, tela->availableGeometry().width() - 60);
    DBGridDados->setMinimumSize(largura, altura);
}

QString TBuscaBaseView::Valor(int linha, const QString& campo) const
{
    return ValorGrade(*BufDados, linha, campo);
}
