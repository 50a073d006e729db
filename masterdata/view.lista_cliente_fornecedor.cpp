/*
 * Builds the list screen shared by clients and suppliers and runs its load cycle. Derived screens
 * supply the query, the activate/deactivate step and the new, edit and print actions; the base
 * calls them from button, search and check box events. Each change of filter goes through
 * CarregaDados, which refills BufDados, reapplies column visibility and widths, and restores the
 * cursor. FIDPosicao carries the wanted record into a load and is cleared by it. The grid sees
 * BufDados through an identity proxy, so row and column numbers are the same in both.
 */
#include "masterdata/view.lista_cliente_fornecedor.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

// Mostra os títulos das colunas sem mudar os nomes dos campos do conjunto
// de dados (os relatórios acham os campos pelo nome).
class TTitulosGrade : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Keyed by field name; it also decides visibility, since AjustaColunas hides the columns whose
    // field is not here.
    QMap<QString, QString> Titulos;
    QStringList Centralizados;

    QString Campo(int coluna) const
    {
        return sourceModel() ? sourceModel()->headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole) return Titulos.value(Campo(secao), Campo(secao));
        // Headers are centred for all columns; Centralizados affects just the cells.
        if (o == Qt::Horizontal && papel == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return QIdentityProxyModel::headerData(secao, o, papel);
    }
    QVariant data(const QModelIndex& i, int papel) const override
    {
        if (papel == Qt::TextAlignmentRole && Centralizados.contains(Campo(i.column()))) return int(Qt::AlignCenter);
        if (papel == Qt::DisplayRole) {
            const QVariant v = QIdentityProxyModel::data(i, papel);
            // Formats dates for display alone: 5 March 2024 appears as 05/03/2024 while BufDados
            // keeps the QDate. Other types pass through unchanged.
            if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            return v;
        }
        return QIdentityProxyModel::data(i, papel);
    }
};

TListaClienteFornecedorView::TListaClienteFornecedorView(QWidget* dono)
    : TPadraoView(dono)
{
    auto* arranjo = new QVBoxLayout(this);
    LabelTitulo = new QLabel(this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    QFont f = LabelTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    LabelTitulo->setFont(f);
    arranjo->addWidget(LabelTitulo);

    auto* busca = new QHBoxLayout();
    CheckBoxThemedAtivos = new QCheckBox(QStringLiteral("Ativos"), this);
    CheckBoxThemedAtivos->setObjectName(QStringLiteral("CheckBoxThemedAtivos"));
    // Checked before the toggled signal is connected, so construction does not start a load;
    // Consulta is still pure virtual at this point.
    CheckBoxThemedAtivos->setChecked(true);
    auto* rotuloBusca = new QLabel(QStringLiteral("Busca"), this);
    LabeledEditBusca = new QLineEdit(this);
    LabeledEditBusca->setObjectName(QStringLiteral("LabeledEditBusca"));
    LabeledEditBusca->setToolTip(QStringLiteral("F7 - Buscar"));
    LabelQTD = new QLabel(QStringLiteral("0 registros encontrados"), this);
    LabelQTD->setObjectName(QStringLiteral("LabelQTD"));
    busca->addWidget(CheckBoxThemedAtivos);
    busca->addWidget(rotuloBusca);
    busca->addWidget(LabeledEditBusca, 1);
    busca->addWidget(LabelQTD);
    arranjo->addLayout(busca);

    BufDados = new QStandardItemModel(this);
    BufDados->setObjectName(QStringLiteral("BufDados"));
    FTitulos = new TTitulosGrade(this);
    FTitulos->setSourceModel(BufDados);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(FTitulos);
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    arranjo->addWidget(DBGridDados, 1);

    // Must exist before the first CriaBotao, which adds each button to this row.
    Botoes = new QHBoxLayout();
    btnNovo = CriaBotao("btnNovo", QStringLiteral("Novo"), QStringLiteral("F1 - Novo"));
    btnEditar = CriaBotao("btnEditar", QStringLiteral("Editar"), QStringLiteral("F2 - Editar"));
    btnExcluir = CriaBotao("btnExcluir", QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"));
    btnImprimir = CriaBotao("btnImprimir", QStringLiteral("Imprimir"), QStringLiteral("F6 - Imprimir"));
    btnExcluir->SetImageIndex(5);
    arranjo->addLayout(Botoes);

    // The lambdas make the virtual calls at click time, when the derived screen is complete, so
    // its own version runs.
    btnNovo->OnClick = [this] { btnNovoClick(); };
    btnEditar->OnClick = [this] { btnEditarClick(); };
    btnExcluir->OnClick = [this] { btnExcluirClick(); };
    btnImprimir->OnClick = [this] { btnImprimirClick(); };
    // Exceptions are caught inside the slot because Qt does not support letting them pass through
    // its signal dispatch; they are handed to TrataExcecaoEvento instead.
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] {
        try {
            btnEditarClick();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    connect(LabeledEditBusca, &QLineEdit::textChanged, this, [this] {
        try {
            LabeledEditBuscaChange();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    connect(CheckBoxThemedAtivos, &QCheckBox::toggled, this, [this] {
        try {
            CheckBoxThemedAtivosChange();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
}

TListaClienteFornecedorView::~TListaClienteFornecedorView() = default;

// Buttons appear from left to right in the order of the calls.
TBotao* TListaClienteFornecedorView::CriaBotao(const char* nome, const QString& legenda, const QString& dica)
{
    auto* b = new TBotao(this);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(legenda);
    b->setToolTip(dica);
    b->SetImages(ImagensBotoes24());
    b->AjustaLarguraALegenda();
    Botoes->addWidget(b);
    return b;
}

// The stretch pushes the close button to the right edge, so call this after the other buttons are
// in place.
TBotao* TListaClienteFornecedorView::CriaBotaoFechar(const char* nome)
{
    Botoes->addStretch();
    return CriaBotao(nome, QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"));
}

// Replaces the previous titles; a repeated field keeps the last one. Call it before loading: with
// no titles, AjustaColunas hides every column, and a later change affects visibility at the next
// load.
void TListaClienteFornecedorView::DefineTitulos(const QList<QPair<QString, QString>>& titulos)
{
    FTitulos->Titulos.clear();
    for (const auto& t : titulos) FTitulos->Titulos.insert(t.first, t.second);
    FTitulos->Centralizados = QStringList{QStringLiteral("ID"), QStringLiteral("DOCUMENTO")};
}

void TListaClienteFornecedorView::Iniciar()
{
    CarregaDados();
    FrameResize();
}

int TListaClienteFornecedorView::LinhaAtual() const
{
    const QModelIndex i = DBGridDados->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Reads the ID from BufDados by column name, so it works even with that column hidden. No current
// row, no ID column or a value that is not a number all give 0, which callers treat as no record.
int TListaClienteFornecedorView::IDAtual() const
{
    const int linha = LinhaAtual();
    if (linha < 0) return 0;
    for (int c = 0; c < BufDados->columnCount(); ++c) {
        if (BufDados->headerData(c, Qt::Horizontal).toString() == QLatin1String("ID"))
            return BufDados->index(linha, c).data().toInt();
    }
    return 0;
}

void TListaClienteFornecedorView::PosicionaLinha(int linha)
{
    if (linha < 0 || linha >= BufDados->rowCount()) return;
    DBGridDados->setCurrentIndex(FTitulos->index(linha, 0));
    DBGridDados->selectRow(linha);
}

// The order matters: the query rebuilds the columns, so hiding and widths come after it, and the
// cursor is placed once the rows exist. Painting is off meanwhile, so the intermediate states are
// not drawn.
void TListaClienteFornecedorView::CarregaDados()
{
    DBGridDados->setUpdatesEnabled(false);
    Consulta();
    AjustaColunas();
    // A consulta recria as colunas (largura padrão): as larguras da tela voltam.
    FrameResize();
    LabelQTD->setText(Tools->FormataInteiro(BufDados->rowCount()) + QStringLiteral(" registros encontrados."));
    int linha = 0;
    int colunaID = -1;
    for (int c = 0; c < BufDados->columnCount(); ++c) {
        if (BufDados->headerData(c, Qt::Horizontal).toString() == QLatin1String("ID")) colunaID = c;
    }
    // With FIDPosicao 42 and IDs 10, 42, 57, the cursor goes to row 1. Without a match or an ID
    // column it stays at row 0, and on an empty list PosicionaLinha ignores the request.
    for (int r = 0; colunaID >= 0 && r < BufDados->rowCount(); ++r) {
        if (BufDados->index(r, colunaID).data().toInt() == FIDPosicao) {
            linha = r;
            break;
        }
    }
    PosicionaLinha(linha);
    // The request is good for one load; a later search starts again at the first row unless a new
    // ID is set.
    FIDPosicao = 0;
    const bool temLinhas = BufDados->rowCount() > 0;
    btnEditar->setEnabled(temLinhas);
    btnExcluir->setEnabled(temLinhas);
    btnImprimir->setEnabled(temLinhas);
    DBGridDados->setUpdatesEnabled(true);
}

// Runs after every query because the columns may have been recreated and their hidden state lost.
void TListaClienteFornecedorView::AjustaColunas()
{
    for (int c = 0; c < BufDados->columnCount(); ++c) {
        const QString campo = BufDados->headerData(c, Qt::Horizontal).toString();
        DBGridDados->setColumnHidden(c, !FTitulos->Titulos.contains(campo));
    }
}

// Does nothing until FCarregado is set. ID and DOCUMENTO have fixed widths; RAZAO and FANTASIA
// split what is left 55 to 45. A grid 1003 wide leaves 800, giving 440 and 360.
void TListaClienteFornecedorView::FrameResize()
{
    if (!FCarregado) return;
    int cRazao = -1, cFantasia = -1;
    for (int c = 0; c < BufDados->columnCount(); ++c) {
        const QString campo = BufDados->headerData(c, Qt::Horizontal).toString();
        if (campo == QLatin1String("ID")) DBGridDados->setColumnWidth(c, 60);
        if (campo == QLatin1String("DOCUMENTO")) DBGridDados->setColumnWidth(c, 120);
        if (campo == QLatin1String("RAZAO")) cRazao = c;
        if (campo == QLatin1String("FANTASIA")) cFantasia = c;
    }
    const int resto = DBGridDados->width() - 203;
    // A grid too narrow to leave any space keeps the current widths of the two text columns.
    if (resto <= 0) return;
    if (cRazao >= 0) DBGridDados->setColumnWidth(cRazao, resto * 55 / 100);
    if (cFantasia >= 0) DBGridDados->setColumnWidth(cFantasia, resto * 45 / 100);
}

void TListaClienteFornecedorView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

// Runs a full load for each change of the text, so Consulta is executed at every keystroke.
void TListaClienteFornecedorView::LabeledEditBuscaChange()
{
    CarregaDados();
}

// The same button serves both lists: it deactivates in the active list and restores in the
// inactive one. btnExcluirClick reads the same check box, so caption and action stay in step.
void TListaClienteFornecedorView::CheckBoxThemedAtivosChange()
{
    if (CheckBoxThemedAtivos->isChecked()) {
        btnExcluir->SetCaption(QStringLiteral("Excluir"));
        btnExcluir->SetImageIndex(5);
    } else {
        btnExcluir->SetImageIndex(6);
        btnExcluir->SetCaption(QStringLiteral("Restaurar"));
    }
    CarregaDados();
}

void TListaClienteFornecedorView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled()) return;
    const int id = IDAtual();
    if (id == 0) return;
    // Stops here when nothing was saved, keeping the list and cursor as they were.
    if (!MudaAtivo(id, CheckBoxThemedAtivos->isChecked())) return;
    // O cursor fica na linha de cima da que saiu (na nova primeira quando saiu a primeira).
    const int linha = LinhaAtual();
    if (linha > 0) PosicionaLinha(linha - 1);
    // The grid still shows the old rows here. If row 3 left, the cursor is on row 2 and its ID is
    // searched for in the new list. If row 0 left, the ID is that of the record just changed; once
    // it is out of the list, the load falls back to the new first row.
    FIDPosicao = IDAtual();
    CarregaDados();
}
