/*
 * Reads and writes table cells by field name, converts money text and builds the grids, buttons
 * and total boxes of sales screens. Coluna is the centre: the cell readers, DefineCelula, Soma and
 * LinhaDoID all depend on it to turn a field name into a column. The field name lives in the
 * header's UserRole, where ArrumaGrade stores it before putting the visible title in DisplayRole;
 * the delegate reads the same role to find each column's format. A missing field, row or model
 * yields an empty or default value instead of an error.
 */
#include "widgets/view.vendas_comum.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/QuorTextoTela.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTime>

#include <algorithm>

namespace VendasTela {

// UserRole is tried first because after ArrumaGrade the display text is a title, no longer the
// field name. A model not yet arranged is still matched by its display text. Case is ignored, the
// first match wins, and -1 means not found.
int Coluna(const QAbstractItemModel* dados, const QString& campo)
{
    if (!dados) return -1;
    for (int c = 0; c < dados->columnCount(); ++c) {
        QString nome = dados->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
        if (nome.isEmpty()) nome = dados->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (nome.compare(campo, Qt::CaseInsensitive) == 0) return c;
    }
    return -1;
}

QVariant Celula(const QAbstractItemModel* dados, int linha, const QString& campo)
{
    const int c = Coluna(dados, campo);
    // A null model is covered as well: Coluna answers -1 for it, so rowCount is never reached.
    if (c < 0 || linha < 0 || linha >= dados->rowCount()) return {};
    return dados->data(dados->index(linha, c), Qt::EditRole);
}

QString Texto(const QAbstractItemModel* dados, int linha, const QString& campo)
{
    const QVariant v = Celula(dados, linha, campo);
    // QVariant would turn a date or time into ISO text; these two lines give day first and no
    // seconds, as displayText does in the grid.
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.metaType().id() == QMetaType::QTime) return v.toTime().toString(QStringLiteral("HH:mm"));
    return v.toString();
}

int Inteiro(const QAbstractItemModel* dados, int linha, const QString& campo)
{
    return Celula(dados, linha, campo).toInt();
}

Currency Valor(const QAbstractItemModel* dados, int linha, const QString& campo)
{
    const QVariant v = Celula(dados, linha, campo);
    // An empty cell counts as the default Currency, so Soma can run over incomplete rows.
    if (!v.isValid() || v.isNull()) return {};
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return Currency(v.toLongLong());
    default: break;
    }
    // Other types, doubles included, are converted through their text; text that can't be read
    // also gives the default value.
    return Currency::DeTexto(v.toString().trimmed()).value_or(Currency());
}

void DefineCelula(QStandardItemModel* dados, int linha, const QString& campo, const QVariant& valor)
{
    const int c = Coluna(dados, campo);
    if (!dados || c < 0 || linha < 0 || linha >= dados->rowCount()) return;
    QStandardItem* item = dados->item(linha, c);
    // A cell never filled has no item yet. The new one is made read-only and becomes the model's
    // property through setItem.
    if (!item) {
        item = new QStandardItem();
        item->setEditable(false);
        dados->setItem(linha, c, item);
    }
    item->setData(valor, Qt::EditRole);
}

Currency Soma(const QAbstractItemModel* dados, const QString& campo)
{
    Currency soma;
    if (!dados) return soma;
    for (int l = 0; l < dados->rowCount(); ++l) soma += Valor(dados, l, campo);
    return soma;
}

int LinhaDoID(const QAbstractItemModel* dados, int id, const QString& campo)
{
    // Inteiro gives 0 for empty or non-numeric cells, so searching for 0 would stop at the first
    // blank row; that is why only positive IDs are accepted.
    if (!dados || id <= 0) return -1;
    for (int l = 0; l < dados->rowCount(); ++l)
        if (Inteiro(dados, l, campo) == id) return l;
    return -1;
}

// Reads typed or formatted money: "R$ 1.234,56" loses its spaces and the prefix, then the dot, and
// the comma becomes the decimal point, giving "1234.56". Text that still can't be read gives the
// default value.
Currency LeValor(const QString& texto)
{
    QString t = texto.trimmed();
    t.remove(QLatin1Char(' '));
    if (t.startsWith(QLatin1String("R$"))) t = t.mid(2);
    if (t.isEmpty()) return {};
    // Dots are thousands separators only when a comma is present; in "12.50" the dot is the
    // decimal point and stays.
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // Mais de 4 casas: o tipo guarda 4 (a quinta em diante não muda o centavo
    // dos valores digitados, que são levados a 2 casas por quem chama).
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    // Cuts without rounding: in "1.23456" the dot is at 1 and five digits follow, so left(6) keeps
    // "1.2345".
    if (ponto >= 0 && t.size() - ponto - 1 > 4) t = t.left(ponto + 5);
    return Currency::DeTexto(t).value_or(Currency());
}

QString Dinheiro(Currency valor)
{
    return QStringLiteral("R$ ") + valor.ParaTextoBR(2, true);
}

QString ValorCaixa(Currency valor)
{
    return valor.ParaTextoBR(2, false);
}

// --- grade ------------------------------------------------------------------

TDelegadoVendas::TDelegadoVendas(QTableView* grade, const QList<TColunaGrade>& colunas)
    : QStyledItemDelegate(grade), m_grade(grade), m_colunas(colunas)
{
}

QString TDelegadoVendas::displayText(const QVariant& valor, const QLocale& local) const
{
    if (valor.metaType().id() == QMetaType::QDate) return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (valor.metaType().id() == QMetaType::QTime) return valor.toTime().toString(QStringLiteral("HH:mm"));
    return QStyledItemDelegate::displayText(valor, local);
}

// The base class fills in text and colours first, through displayText, and the column format and
// row colours then replace what they need to.
void TDelegadoVendas::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const
{
    QStyledItemDelegate::initStyleOption(opcao, indice);
    // Relies on the name ArrumaGrade stored in UserRole. The comparison below is exact, unlike the
    // one in Coluna, so upper and lower case must agree.
    const QString campo = indice.model()->headerData(indice.column(), Qt::Horizontal, Qt::UserRole).toString();
    for (const TColunaGrade& c : m_colunas) {
        if (c.Campo != campo) continue;
        opcao->displayAlignment = (c.Centro ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
        if (!c.Formato.isEmpty()) {
            const QVariant v = indice.data(Qt::EditRole);
            const Currency n = v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Int
                                   ? Currency(v.toLongLong())
                                   : Currency::DeTexto(v.toString().trimmed()).value_or(Currency());
            // Only the end of the format counts: "#,##0.0000" gives 4 places and "#,##0.00" gives
            // 2.
            opcao->text = n.ParaTextoBR(c.Formato.endsWith(QLatin1String("0000")) ? 4 : 2, true);
        }
        break;
    }
    if (CorLinha) {
        const TCoresLinha cores = CorLinha(indice.row());
        if (cores.Fundo.isValid()) {
            // Asks the grid whether the whole row is selected, so all its cells change colour
            // together.
            const bool selecionada = m_grade && m_grade->selectionModel()
                                     && m_grade->selectionModel()->isRowSelected(indice.row(), indice.parent());
            if (selecionada) {
                opcao->backgroundBrush = cores.Texto;
                opcao->palette.setColor(QPalette::Highlight, cores.Texto);
                opcao->palette.setColor(QPalette::HighlightedText, Qt::white);
            } else {
                opcao->backgroundBrush = cores.Fundo;
                opcao->palette.setColor(QPalette::Text, cores.Texto);
            }
        }
    }
}

// Expects the grid to be showing this model already, as Grade leaves it, since hiding and moving
// act on the grid's header. Fields absent from colunas are hidden.
void ArrumaGrade(QTableView* grade, QStandardItemModel* dados, const QList<TColunaGrade>& colunas)
{
    if (!grade || !dados) return;
    // O nome do campo fica no papel do usuário; o texto do cabeçalho é o título.
    for (int c = 0; c < dados->columnCount(); ++c) {
        QString campo = dados->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
        // Copies the name only once. On a later call DisplayRole holds the title, and copying that
        // would make Coluna lose the field.
        if (campo.isEmpty()) {
            campo = dados->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            dados->setHeaderData(c, Qt::Horizontal, campo, Qt::UserRole);
        }
        bool mostrada = false;
        for (const TColunaGrade& col : colunas) {
            if (col.Campo == campo) {
                dados->setHeaderData(c, Qt::Horizontal, col.Titulo, Qt::DisplayRole);
                mostrada = true;
                break;
            }
        }
        grade->setColumnHidden(c, !mostrada);
    }
    QHeaderView* cab = grade->horizontalHeader();
    for (int i = 0; i < colunas.size(); ++i) {
        const int c = Coluna(dados, colunas.at(i).Campo);
        if (c < 0) continue;
        const int visual = cab->visualIndex(c);
        // Moves only the visual position. The column number in the model stays the same, so
        // reading by field is unaffected.
        if (visual != i) cab->moveSection(visual, i);
    }
}

// A column with Largura above 0 gets that width; the others get resto, never less than 1. With
// resto at -15 such a column is 1 pixel wide and doesn't vanish.
void AjustaLarguras(QTableView* grade, const QList<TColunaGrade>& colunas, int resto)
{
    if (!grade || !grade->model()) return;
    for (const TColunaGrade& col : colunas) {
        const int c = Coluna(grade->model(), col.Campo);
        if (c >= 0) grade->setColumnWidth(c, col.Largura > 0 ? col.Largura : std::max(resto, 1));
    }
}

// With rows but no current cell it answers 0, the first row; -1 means there is no row to act on.
int LinhaAtual(QTableView* grade)
{
    if (!grade || !grade->model() || grade->model()->rowCount() == 0) return -1;
    const QModelIndex i = grade->currentIndex();
    return i.isValid() ? i.row() : 0;
}

void PosicionaLinha(QTableView* grade, int linha)
{
    if (!grade || !grade->model()) return;
    QAbstractItemModel* m = grade->model();
    if (linha < 0 || linha >= m->rowCount()) return;
    // Looks for the first visible column, so the current cell isn't placed in a hidden one. With
    // every column hidden it stops at the last.
    int coluna = 0;
    while (coluna < m->columnCount() - 1 && grade->isColumnHidden(coluna)) ++coluna;
    grade->setCurrentIndex(m->index(linha, coluna));
}

// Returns the inner label, not the box, because the label is what the caller updates with the
// total. The box belongs to its parent widget, and without a layout the caller has to position it.
QLabel* CaixaTotal(QWidget* pai, QBoxLayout* arranjo, const QString& titulo, const QString& nome, const QColor& cor)
{
    auto* caixa = new QGroupBox(titulo, pai);
    auto* a = new QVBoxLayout(caixa);
    auto* l = new QLabel(QStringLiteral("R$ 0,00"), caixa);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    if (cor.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, cor);
        l->setPalette(p);
    }
    a->addWidget(l);
    if (arranjo) arranjo->addWidget(caixa);
    return l;
}

TBotao* Botao(QWidget* pai, const QString& nome, const QString& legenda, const QString& dica,
              std::function<void()> tratador)
{
    auto* b = new TBotao(pai);
    b->setObjectName(nome);
    b->SetCaption(legenda);
    b->setToolTip(dica);
    b->OnClick = std::move(tratador);
    b->setMinimumHeight(32);
    return b;
}

QTableView* Grade(QWidget* pai, QStandardItemModel* dados)
{
    auto* g = new QTableView(pai);
    g->setObjectName(QStringLiteral("DBGridDados"));
    // setModel doesn't take ownership, so the model's lifetime remains the caller's concern.
    g->setModel(dados);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return g;
}

QLabel* Titulo(QWidget* pai, const QString& texto)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QStringLiteral("LabelTitulo"));
    QFont f = l->font();
    f.setPointSize(14);
    f.setBold(true);
    l->setFont(f);
    return l;
}

int IDCombo(QComboBox* combo)
{
    // Negative results become 0, which LinhaDoID in turn treats as no ID.
    return std::max(ComboID(combo), 0);
}

void LegendaExcluir(TBotao* botao, bool ativos, const QString& excluir, const QString& dicaExcluir,
                    const QString& restaurar, const QString& dicaRestaurar)
{
    // Largura para as duas legendas (a de restaurar é mais comprida): a que
    // aparece depois de trocar "Ativos" não sai cortada.
    botao->SetCaption(restaurar);
    botao->AjustaLarguraALegenda();
    botao->SetCaption(excluir);
    botao->AjustaLarguraALegenda();
    // The caption to be shown is set last, since the two before it serve only to measure the
    // width.
    botao->SetCaption(ativos ? excluir : restaurar);
    botao->setToolTip(ativos ? dicaExcluir : dicaRestaurar);
    botao->SetImageIndex(ativos ? 5 : 6);
}

// Holds back repainting for as long as the object lives, so many changes appear at once. The
// control must not be null and must outlive this object.
TPinturaSuspensa::TPinturaSuspensa(QWidget* controle) : m_controle(controle)
{
    m_controle->setUpdatesEnabled(false);
}

TPinturaSuspensa::~TPinturaSuspensa()
{
    // Runs on early returns and exceptions too. Enabling updates again makes Qt schedule the
    // repaint that was held back.
    m_controle->setUpdatesEnabled(true);
}

} // namespace VendasTela
