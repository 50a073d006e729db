/*
 * Lets the user find a product by text, group, stock situation and order, and hands a copy of it
 * to the caller. Typing goes through TimerBusca, while a filter change or DefinirBusca searches at
 * once; all of them end in Busca, which reads the controls and refills BufDados.
 * btnSelecionarClick turns the current row into FSelecionado, which ProdutoSelecionado copies out
 * after the window closes. On the way out, done may offer to save changed filters as the default.
 */
#include "masterdata/view.busca_produto.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "masterdata/libColunasGrade.h"
#include "masterdata/libFiltroProduto.h"
#include "masterdata/model.produto.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString ClasseBuscaProdutoView = QStringLiteral("TBuscaProdutoView");

// Campos do resultado, nesta ordem.
const QStringList CamposBusca{QStringLiteral("ID"),     QStringLiteral("CPROD"),       QStringLiteral("CBARRA"),
                              QStringLiteral("XPROD"),  QStringLiteral("VENDA"),       QStringLiteral("VALOR_PROMO"),
                              QStringLiteral("ESTOQUE"), QStringLiteral("BALANCA")};


// Finds the column by the field name in the header, so callers do not depend on positions. A
// missing field gives an invalid QVariant, which then reads as 0, false or empty text.
QVariant Valor(const QStandardItemModel& dados, int linha, const QString& campo)
{
    for (int c = 0; c < dados.columnCount(); ++c)
        if (dados.headerData(c, Qt::Horizontal).toString() == campo) return dados.index(linha, c).data(Qt::EditRole);
    return {};
}

Currency ValorCurrency(const QStandardItemModel& dados, int linha, const QString& campo)
{
    const QVariant v = Valor(dados, linha, campo);
    // A value already stored as Currency is taken as it is; anything else is read from its text,
    // and text that cannot be read gives a default Currency.
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    return Currency::DeTexto(v.toString()).value_or(Currency());
}

} // namespace

TBuscaProdutoView::TBuscaProdutoView(QWidget* pai)
    : QDialog(pai)
{
    FormCreate();
}

TBuscaProdutoView::~TBuscaProdutoView()
{
    // The filter was installed on the application, which outlives this window.
    qApp->removeEventFilter(this);
}

void TBuscaProdutoView::FormCreate()
{
    setObjectName(QStringLiteral("BuscaProdutoView"));
    setWindowTitle(QStringLiteral("Selecione o produto"));
    auto* arranjo = new QVBoxLayout(this);

    auto* filtros = new QGridLayout();
    auto rotulo = [this](const QString& texto) { return new QLabel(texto, this); };
    EditBusca = new QLineEdit(this);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    EditBusca->setMaxLength(60);
    ComboBoxGrupo = new QComboBox(this);
    ComboBoxGrupo->setObjectName(QStringLiteral("ComboBoxGrupo"));
    ComboBoxOrderBy = new QComboBox(this);
    ComboBoxOrderBy->setObjectName(QStringLiteral("ComboBoxOrderBy"));
    ComboBoxOrderAscDesc = new QComboBox(this);
    ComboBoxOrderAscDesc->setObjectName(QStringLiteral("ComboBoxOrderAscDesc"));
    filtros->addWidget(rotulo(QStringLiteral("Busca")), 0, 0);
    filtros->addWidget(rotulo(QStringLiteral("Grupo")), 0, 1);
    filtros->addWidget(rotulo(QStringLiteral("Ordenar por")), 0, 2);
    filtros->addWidget(rotulo(QStringLiteral("Ordem")), 0, 3);
    filtros->addWidget(EditBusca, 1, 0);
    filtros->addWidget(ComboBoxGrupo, 1, 1);
    filtros->addWidget(ComboBoxOrderBy, 1, 2);
    filtros->addWidget(ComboBoxOrderAscDesc, 1, 3);
    filtros->setColumnStretch(0, 2);
    arranjo->addLayout(filtros);

    RadioGroupFiltroEstoque = new QGroupBox(QStringLiteral("Situação do estoque"), this);
    RadioGroupFiltroEstoque->setObjectName(QStringLiteral("RadioGroupFiltroEstoque"));
    BotoesFiltroEstoque = CriaSituacaoEstoque(RadioGroupFiltroEstoque);
    arranjo->addWidget(RadioGroupFiltroEstoque);

    BufDados = new QStandardItemModel(this);
    FColunas = new TColunasGrade(this);
    // Entries are keyed by field name. The four result fields with no entry here are the ones
    // Busca hides: ID, CBARRA, VALOR_PROMO and BALANCA.
    FColunas->Colunas.insert(QStringLiteral("CPROD"), {QStringLiteral("Código"), -1, true});
    FColunas->Colunas.insert(QStringLiteral("XPROD"), {QStringLiteral("Descrição"), -1, false});
    FColunas->Colunas.insert(QStringLiteral("VENDA"), {QStringLiteral("Preço"), 2, true});
    FColunas->Colunas.insert(QStringLiteral("ESTOQUE"), {QStringLiteral("Estoque"), 4, true});
    FColunas->setSourceModel(BufDados);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(FColunas);
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    // Largura das colunas (110 + 380 + 90 + 90) com a barra de rolagem.
    DBGridDados->setMinimumSize(690, 300);
    arranjo->addWidget(DBGridDados, 1);

    auto* botoes = new QHBoxLayout();
    btnSelecionar = new TBotao(this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnSelecionar->SetCaption(QStringLiteral("Selecionar"));
    btnSelecionar->setToolTip(QStringLiteral("Enter"));
    btnSelecionar->setEnabled(false);
    botoes->addStretch();
    botoes->addWidget(btnSelecionar);
    arranjo->addLayout(botoes);

    TimerBusca = new QTimer(this);
    TimerBusca->setObjectName(QStringLiteral("TimerBusca"));
    TimerBusca->setInterval(300);
    // Fires once per start, unlike a repeating timer, so each pause in typing gives one search.
    TimerBusca->setSingleShot(true);

    AplicaEstilo(this);
    resize(693, 460);

    // Grupos ("TODOS" primeiro), colunas de ordem e direção.
    PreencheCombosFiltroProduto(ComboBoxGrupo, ComboBoxOrderBy, ComboBoxOrderAscDesc);
    // Comes before the connects below, so that filling the combos and restoring the saved filter
    // do not start searches.
    AplicaFiltroSalvo();

    btnSelecionar->OnClick = [this] { btnSelecionarClick(); };
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] { Protegido([this] { btnSelecionarClick(); }); });
    // start on a running timer begins the 300 ms again, so no stop is needed first.
    connect(EditBusca, &QLineEdit::textChanged, this, [this] { TimerBusca->start(); });
    connect(TimerBusca, &QTimer::timeout, this, [this] { Protegido([this] { TimerBuscaTimer(); }); });
    for (QComboBox* c : {ComboBoxGrupo, ComboBoxOrderBy, ComboBoxOrderAscDesc})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Protegido([this] { FiltrosChange(); }); });
    connect(BotoesFiltroEstoque, &QButtonGroup::idClicked, this, [this] { Protegido([this] { FiltrosChange(); }); });
    qApp->installEventFilter(this);
    // Set last: until here FiltrosChange returns without searching.
    FFiltrosProntos = true;
}

void TBuscaProdutoView::AplicaFiltroSalvo()
{
    // Without a Config the controls get a default TFiltroProduto.
    AplicaFiltroProduto(Config ? Config->GetFiltroProduto() : TFiltroProduto{}, ComboBoxGrupo, ComboBoxOrderBy,
                        ComboBoxOrderAscDesc, BotoesFiltroEstoque);
}

int TBuscaProdutoView::FiltroEstoque() const
{
    return SituacaoEstoque(BotoesFiltroEstoque);
}

void TBuscaProdutoView::DefineFiltroEstoque(int indice)
{
    // An index with no button leaves the current choice as it is. setChecked does not emit
    // idClicked, so this alone starts no search; the caller has to ask for one.
    if (QAbstractButton* b = BotoesFiltroEstoque->button(indice)) b->setChecked(true);
}

TFiltroProduto TBuscaProdutoView::FiltroAtual() const
{
    return LeFiltroProduto(ComboBoxGrupo, ComboBoxOrderBy, ComboBoxOrderAscDesc, BotoesFiltroEstoque);
}

void TBuscaProdutoView::DefinirBusca(const QString& texto)
{
    // setText starts the timer through textChanged when the text differs. The stop cancels that
    // delayed search, since Busca runs right here and would otherwise run twice.
    EditBusca->setText(texto);
    TimerBusca->stop();
    Busca();
}

void TBuscaProdutoView::Busca()
{
    const QString texto = EditBusca->text();
    // Uma letra só não busca (um acento já conta como dois bytes).
    if (!texto.isEmpty() && texto.trimmed().toUtf8().size() < 2) {
        // clear removes columns as well as rows, one reason why hiding and widths are applied
        // again after every successful search.
        BufDados->clear();
        btnSelecionar->setEnabled(false);
        return;
    }
    auto filtro = NovoProduto();
    auto grupo = NovoProdutoGrupo();
    // A negative ID from the combo is sent as 0: -1 becomes 0, while 7 stays 7.
    grupo->SetID(ComboID(ComboBoxGrupo) < 0 ? 0 : ComboID(ComboBoxGrupo));
    filtro->SetGrupo(grupo);

    DBGridDados->setUpdatesEnabled(false);
    try {
        // The direction is turned round on the way to the model: combo ID 1 goes as 0 and any
        // other ID goes as 1. Keep this in step if the combo entries change.
        NovoProdutoModel()
            ->DefinirOrdem(ComboID(ComboBoxOrderBy))
            .DefinirDirecao(ComboID(ComboBoxOrderAscDesc) == 1 ? 0 : 1)
            .DefinirFiltroEstoque(FiltroEstoque())
            .DefinirProduto(filtro)
            .DefinirBusca(texto.trimmed())
            .getBusca(*BufDados, CamposBusca, 300);
    } catch (...) {
        // Painting is turned back on before the error goes up; otherwise the grid would stay
        // frozen.
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    // Hidden, not left out of the query: btnSelecionarClick reads these fields to build the chosen
    // product.
    for (const QString& oculto : {QStringLiteral("ID"), QStringLiteral("CBARRA"), QStringLiteral("VALOR_PROMO"),
                                  QStringLiteral("BALANCA")}) {
        const int c = FColunas->Coluna(oculto);
        // Coluna may give a negative number for a field that is not in the model, hence the test.
        if (c >= 0) DBGridDados->setColumnHidden(c, true);
    }
    const QList<QPair<QString, int>> larguras{{QStringLiteral("CPROD"), 110}, {QStringLiteral("XPROD"), 380},
                                              {QStringLiteral("VENDA"), 90}, {QStringLiteral("ESTOQUE"), 90}};
    // A descrição fica com o que sobra da grade: as colunas cabem sem barra
    // para os lados.
    for (const auto& l : larguras) {
        const int c = FColunas->Coluna(l.first);
        if (c < 0) continue;
        const bool estica = l.first == QLatin1String("XPROD");
        DBGridDados->horizontalHeader()->setSectionResizeMode(c, estica ? QHeaderView::Stretch
                                                                         : QHeaderView::Interactive);
        // XPROD is stretched, so its 380 is never set. The other three take 110 + 90 + 90 = 290
        // points and the description gets the rest.
        if (!estica) DBGridDados->setColumnWidth(c, l.second);
    }
    if (BufDados->rowCount() > 0) {
        // The current cell goes to CPROD because ID, the first field asked for, is hidden. qMax
        // keeps the column valid if CPROD is missing.
        DBGridDados->setCurrentIndex(FColunas->index(0, qMax(0, FColunas->Coluna(QStringLiteral("CPROD")))));
        DBGridDados->selectRow(0);
    }
    // The button follows the result, and through it so do Enter and double click.
    btnSelecionar->setEnabled(BufDados->rowCount() > 0);
    DBGridDados->setUpdatesEnabled(true);
}

void TBuscaProdutoView::TimerBuscaTimer()
{
    TimerBusca->stop();
    Busca();
}

void TBuscaProdutoView::FiltrosChange()
{
    if (!FFiltrosProntos) return;
    // Busca reads the box as it stands, so a search still waiting for the timer would only repeat
    // this one.
    TimerBusca->stop();
    Busca();
}

void TBuscaProdutoView::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Every showing may offer to save the filters once more.
    FFiltroOferecido = false;
    Protegido([this] {
        // A text already in the box was searched by DefinirBusca or is waiting on the timer, so
        // only the empty box needs a search here.
        if (EditBusca->text().isEmpty()) Busca();
    });
    EditBusca->setFocus();
}

void TBuscaProdutoView::MoveLinha(int passo)
{
    const int atual = DBGridDados->currentIndex().isValid() ? DBGridDados->currentIndex().row() : -1;
    const int nova = atual + passo;
    // Moves past either end are ignored: from row 0, Up gives -1 and nothing changes, not even
    // FLinhaEscolhida. With no current row the count starts at -1, so Down reaches row 0.
    if (nova < 0 || nova >= BufDados->rowCount()) return;
    // Records that the user walked the list, which lets Enter choose with an empty box.
    FLinhaEscolhida = true;
    const QModelIndex i = DBGridDados->currentIndex();
    // The column is kept, so the current cell does not jump to the hidden ID while moving.
    DBGridDados->setCurrentIndex(FColunas->index(nova, i.isValid() ? i.column() : 0));
    DBGridDados->selectRow(nova);
}

bool TBuscaProdutoView::FormKeyDown(int tecla)
{
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* foco = QApplication::focusWidget();
        // On a combo Enter is left to the control, so that changing a filter does not also choose
        // a product.
        if (foco && (foco == ComboBoxGrupo || foco == ComboBoxOrderBy || foco == ComboBoxOrderAscDesc)) return false;
        // Código lido e Enter na hora: a busca pendente roda antes da escolha.
        if (TimerBusca->isActive()) {
            TimerBusca->stop();
            Busca();
        }
        // Enter sem nada digitado e sem andar pela lista não é escolha: a
        // primeira linha iria para a venda sem ninguém a ter escolhido (um
        // segundo Enter de quem achou que o primeiro não pegou).
        if (foco != DBGridDados && EditBusca->text().trimmed().isEmpty() && !FLinhaEscolhida) return true;
        btnSelecionarClick();
        return true;
    }
    case Qt::Key_Escape:
        // Clears any earlier choice, so ProdutoSelecionado gives a blank product if the same
        // window is used again and left with Esc.
        FIDSelecionado = 0;
        reject();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The arrows walk the list only from the search box. In a combo, a stock button or the
        // grid they keep their usual meaning.
        if (!EditBusca->hasFocus()) return false;
        MoveLinha(tecla == Qt::Key_Up ? -1 : 1);
        return true;
    default:
        return false;
    }
}

void TBuscaProdutoView::keyPressEvent(QKeyEvent* evento)
{
    bool tratada = false;
    try {
        tratada = FormKeyDown(evento->key());
    } catch (...) {
        TrataExcecaoEvento(std::current_exception());
        // After an error the key counts as handled, so QDialog does not close or accept on it.
        tratada = true;
    }
    if (!tratada) QDialog::keyPressEvent(evento);
}

bool TBuscaProdutoView::eventFilter(QObject* alvo, QEvent* evento)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    // The filter sees the keys of the whole application. The window test also leaves out the
    // drop-down list of a combo, which is a window of its own, so Enter and Esc work normally
    // there.
    if (evento->type() == QEvent::KeyPress && w && w->window() == this && isVisible()) {
        try {
            if (FormKeyDown(static_cast<QKeyEvent*>(evento)->key())) return true;
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TBuscaProdutoView::btnSelecionarClick()
{
    // Enter and double click call this directly, so a disabled button must be respected here too.
    if (!btnSelecionar->isEnabled()) return;
    const QModelIndex i = DBGridDados->currentIndex();
    if (!i.isValid()) return;
    const int linha = i.row();
    auto p = NovoProduto();
    // The row number of the grid is used on BufDados as it is, which needs FColunas to keep the
    // rows in the same order. A proxy that sorted or filtered would make this pick the wrong
    // product.
    p->SetID(Valor(*BufDados, linha, QStringLiteral("ID")).toInt());
    p->SetCPROD(Valor(*BufDados, linha, QStringLiteral("CPROD")).toString());
    p->SetCBARRA(Valor(*BufDados, linha, QStringLiteral("CBARRA")).toString());
    p->SetXPROD(Valor(*BufDados, linha, QStringLiteral("XPROD")).toString());
    p->SetVENDA(ValorCurrency(*BufDados, linha, QStringLiteral("VENDA")));
    p->SetVALOR_PROMO(ValorCurrency(*BufDados, linha, QStringLiteral("VALOR_PROMO")));
    p->SetESTOQUE(ValorCurrency(*BufDados, linha, QStringLiteral("ESTOQUE")));
    p->SetBALANCA(Valor(*BufDados, linha, QStringLiteral("BALANCA")).toBool());
    FIDSelecionado = p->GetID();
    // ID and product are stored before accept, because accept goes through done and ends the modal
    // loop; the caller may read them right after.
    FSelecionado = p;
    accept();
}

void TBuscaProdutoView::ProdutoSelecionado(std::shared_ptr<IProduto>& produto) const
{
    // The caller's pointer is always replaced with a new object. Without a choice that object
    // stays blank, so callers test the ID and not the pointer.
    produto = NovoProduto();
    if (FIDSelecionado == 0 || !FSelecionado) return;
    // Copied field by field, so that changes made by the caller do not reach FSelecionado. A field
    // added to btnSelecionarClick must be added here too, or it is lost on the way out.
    produto->SetID(FSelecionado->GetID());
    produto->SetCPROD(FSelecionado->GetCPROD());
    produto->SetCBARRA(FSelecionado->GetCBARRA());
    produto->SetXPROD(FSelecionado->GetXPROD());
    produto->SetVENDA(FSelecionado->GetVENDA());
    produto->SetVALOR_PROMO(FSelecionado->GetVALOR_PROMO());
    produto->SetESTOQUE(FSelecionado->GetESTOQUE());
    produto->SetBALANCA(FSelecionado->GetBALANCA());
}

void TBuscaProdutoView::OfereceSalvarFiltro()
{
    if (FFiltroOferecido || !Config) return;
    // Marked before the question opens, so a second call to done in the same showing does not ask
    // again, whatever the answer.
    FFiltroOferecido = true;
    const TFiltroProduto f = FiltroAtual();
    // No question when the controls still match the saved filter.
    if (!Config->FiltroProdutoMudou(f)) return;
    if (Tools->Confirma(QStringLiteral("Filtro de produtos"),
                        QStringLiteral("Você mudou os filtros desta tela.\r\rQuer que esta combinação passe a ser o "
                                       "padrão, aqui e na tela de Produtos?")))
        Config->SetFiltroProduto(f);
}

// accept and reject both come through here, so the offer is made whether or not a product was
// chosen.
void TBuscaProdutoView::done(int resultado)
{
    // Fechar sempre é permitido; antes, a oferta de guardar os filtros.
    Protegido([this] { OfereceSalvarFiltro(); });
    // A search still pending from typing must not run once the window is closed. QDialog::done
    // comes last, because it hides the dialog and ends exec.
    TimerBusca->stop();
    QDialog::done(resultado);
}
