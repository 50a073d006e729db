/*
 * Shows the list of purchase notes read from supplier XML and hands the chosen note to the
 * controller for viewing its items, printing, deletion or a SEFAZ query. Iniciar sets the period,
 * loads the grid and then lands on the note in FID, so SetID has to come before it. Carrega is the
 * one path here that fills BufDados: it reads the filters, refreshes count and total, and puts the
 * current row back by its ID. Title, buttons and row colours are then worked out from BufDados.
 * FPronto keeps date changes made by the code itself from starting a reload.
 */
#include "purchases/view.importa_estoque_xml.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "widgets/view.vendas_comum.h"
#include "issuing/nfe/model.nf_comum.h"
#include "purchases/controller.entrada_xml.h"
#include "purchases/model.entrada_xml.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace VendasTela;

namespace {

// Largura 0: a do fornecedor, que fica com o resto da grade.
QList<TColunaGrade> Colunas()
{
    // The fixed widths add up to 675, and AjustaColunas subtracts 698 to find the supplier's
    // share, so a width changed here has to be changed there too. ID, IMPORTADO, CONFERIR and
    // CNPJ_EMIT are not listed but are still read from the model by name, so the query must go on
    // returning them.
    return {
        {QStringLiteral("DATA"), QStringLiteral("Emissão"), {}, 90, true},
        {QStringLiteral("NNF"), QStringLiteral("Número"), {}, 80, true},
        {QStringLiteral("SERIE"), QStringLiteral("Série"), {}, 55, true},
        {QStringLiteral("RAZAO_EMIT"), QStringLiteral("Fornecedor"), {}, 0, false},
        {QStringLiteral("ITENS"), QStringLiteral("Itens"), {}, 60, true},
        {QStringLiteral("PENDENTES"), QStringLiteral("Pendentes"), {}, 80, true},
        {QStringLiteral("VNF"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 110, true},
        {QStringLiteral("STATUS"), QStringLiteral("Situação"), {}, 100, true},
        {QStringLiteral("SEFAZ"), QStringLiteral("SEFAZ"), {}, 100, true},
    };
}

const QString Separador = QStringLiteral("   -   ");

} // namespace

// Builds the widgets without touching the data; loading waits for Iniciar. The signals are
// connected while FPronto is still false and some buttons do not exist yet, so nothing in here may
// fill the model or move the current row before the buttons are created.
TImportaEstoqueXmlView::TImportaEstoqueXmlView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("ImportaEstoqueXmlView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("XMLs dos Fornecedores:"));
    topo->addWidget(LabelTitulo, 1);
    btnFecha = Botao(this, QStringLiteral("btnFecha"), QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"),
                     [this] { btnFechaClick(); });
    topo->addWidget(btnFecha);
    arranjo->addLayout(topo);

    auto* filtros = new QHBoxLayout();
    filtros->setObjectName(QStringLiteral("PanelFiltros"));
    GroupBoxPeriodo = new QGroupBox(QStringLiteral("Período"), this);
    GroupBoxPeriodo->setObjectName(QStringLiteral("GroupBoxPeriodo"));
    auto* aPeriodo = new QHBoxLayout(GroupBoxPeriodo);
    dtpInicio = new QDateEdit(GroupBoxPeriodo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new QDateEdit(GroupBoxPeriodo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    for (QDateEdit* d : {dtpInicio, dtpFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        aPeriodo->addWidget(d);
        // Changing a date reloads at once, as does the situation below. The search text does not:
        // it is read at the next reload, whatever starts it.
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (FPronto) Carrega();
        });
    }
    filtros->addWidget(GroupBoxPeriodo);

    auto* aSituacao = new QVBoxLayout();
    auto* LabelSituacao = new QLabel(QStringLiteral("Situação"), this);
    LabelSituacao->setObjectName(QStringLiteral("LabelSituacao"));
    ComboBoxSituacao = new QComboBox(this);
    ComboBoxSituacao->setObjectName(QStringLiteral("ComboBoxSituacao"));
    // The position in this list is what Carrega sends to the model (0, 1 or 2), not the text.
    // Reordering or inserting an entry changes the meaning of the filter unless the model follows.
    ComboBoxSituacao->addItems({QStringLiteral("Todas"), QStringLiteral("A lançar"), QStringLiteral("No estoque")});
    ComboBoxSituacao->setCurrentIndex(0);
    LabelSituacao->setBuddy(ComboBoxSituacao);
    aSituacao->addWidget(LabelSituacao);
    aSituacao->addWidget(ComboBoxSituacao);
    connect(ComboBoxSituacao, &QComboBox::currentIndexChanged, this, [this] {
        if (FPronto) Carrega();
    });
    filtros->addLayout(aSituacao);

    auto* aBusca = new QVBoxLayout();
    auto* LabelBusca = new QLabel(QStringLiteral("Busca (fornecedor, CNPJ, nº ou chave)"), this);
    LabelBusca->setObjectName(QStringLiteral("LabelBusca"));
    EditBusca = new QLineEdit(this);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    LabelBusca->setBuddy(EditBusca);
    aBusca->addWidget(LabelBusca);
    aBusca->addWidget(EditBusca);
    filtros->addLayout(aBusca, 1);
    btnFiltrar = Botao(this, QStringLiteral("btnFiltrar"), QStringLiteral("F4 - Filtrar"), QString(),
                       [this] { btnFiltrarClick(); });
    filtros->addWidget(btnFiltrar, 0, Qt::AlignBottom);
    arranjo->addLayout(filtros);

    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    auto* delegado = new TDelegadoVendas(DBGridDados, Colunas());
    // The first test that matches decides the colour, so the order matters. The SEFAZ status comes
    // before IMPORTADO: the other way round, a cancelled note already in stock would come out
    // green like a good one.
    delegado->CorLinha = [this](int linha) -> TCoresLinha {
        // A nota que a SEFAZ cancelou, negou ou autorizou com outro conteúdo:
        // cinza fora do estoque; no estoque, vermelha até ser estornada.
        if (!EntradaXml::ValeParaEstoque(Celula(BufDados, linha, QStringLiteral("SEFAZ")).toString())) {
            if (Celula(BufDados, linha, QStringLiteral("IMPORTADO")).toBool())
                return {QColor(245, 169, 169), QColor(128, 0, 0)};
            return {QColor(214, 214, 214), QColor(128, 128, 128)};
        }
        if (Celula(BufDados, linha, QStringLiteral("IMPORTADO")).toBool())
            return {QColor(239, 251, 239), QColor(0, 128, 0)};
        // Pending wins over items to check: a note with 1 pending and 3 to check is painted red,
        // and turns orange once PENDENTES drops to 0.
        if (Inteiro(BufDados, linha, QStringLiteral("PENDENTES")) > 0)
            return {QColor(245, 169, 169), QColor(128, 0, 0)};
        if (Inteiro(BufDados, linha, QStringLiteral("CONFERIR")) > 0)
            return {QColor(245, 201, 169), QColor(192, 48, 0)};
        return {QColor(245, 233, 169), QColor(192, 96, 0)};
    };
    DBGridDados->setItemDelegate(delegado);
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] { btnItensClick(); });
    // This selection model goes with the model the grid has now. A later setModel on the grid
    // would create another one, and title and buttons would stop following the row.
    connect(DBGridDados->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        AtualizaBotoes();
        AtualizaTitulo();
    });
    arranjo->addWidget(DBGridDados, 1);

    auto* rodape = new QHBoxLayout();
    LabelQtdReg = new QLabel(QStringLiteral("0 Registros encontrados"), this);
    LabelQtdReg->setObjectName(QStringLiteral("LabelQtdReg"));
    rodape->addWidget(LabelQtdReg, 1);
    LabelTotal = new QLabel(QStringLiteral("Total: R$ 0,00"), this);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    rodape->addWidget(LabelTotal);
    arranjo->addLayout(rodape);

    auto* botoes = new QHBoxLayout();
    botoes->setObjectName(QStringLiteral("PanelBtn"));
    btnImportar = Botao(this, QStringLiteral("btnImportar"), QStringLiteral("F1 - Importar XMLs"),
                        QStringLiteral("Importa os XMLs de compra do fornecedor"), [this] { btnImportarClick(); });
    btnItens = Botao(this, QStringLiteral("btnItens"), QStringLiteral("F2 - Ver Itens"),
                     QStringLiteral("Itens da nota selecionada - Enter"), [this] { btnItensClick(); });
    btnDanfe = Botao(this, QStringLiteral("btnDanfe"), QStringLiteral("F3 - Imprimir Selecionado"),
                     QStringLiteral("Imprime o DANFE da nota do fornecedor"), [this] { btnDANFEClick(); });
    btnExcluir = Botao(this, QStringLiteral("btnExcluir"), QStringLiteral("F5 - Excluir"), QString(),
                       [this] { btnExcluirClick(); });
    btnConsultar = Botao(this, QStringLiteral("btnConsultar"), QStringLiteral("F6 - Consultar SEFAZ"),
                         QStringLiteral("Confirma na SEFAZ, pela chave, a situação da nota do fornecedor"),
                         [this] { btnConsultarClick(); });
    for (TBotao* b : {btnImportar, btnItens, btnDanfe, btnExcluir, btnConsultar}) botoes->addWidget(b);
    // Goes through the view's children instead of the list above, so Filtrar and Fechar, created
    // earlier, are sized as well.
    for (TBotao* b : findChildren<TBotao*>()) b->AjustaLarguraALegenda();
    botoes->addStretch(1);
    arranjo->addLayout(botoes);

    setTabOrder(dtpInicio, dtpFim);
    setTabOrder(dtpFim, ComboBoxSituacao);
    setTabOrder(ComboBoxSituacao, EditBusca);
    setTabOrder(EditBusca, btnFiltrar);
    setTabOrder(btnFiltrar, DBGridDados);
    setTabOrder(DBGridDados, btnImportar);
    setTabOrder(btnImportar, btnItens);
    setTabOrder(btnItens, btnDanfe);
    setTabOrder(btnDanfe, btnExcluir);
    setTabOrder(btnExcluir, btnConsultar);
    setTabOrder(btnConsultar, btnFecha);
    // With no rows yet, this leaves Importar as the one footer button enabled.
    AtualizaBotoes();
    FPronto = true;
}

TImportaEstoqueXmlView::~TImportaEstoqueXmlView() = default;

// The order counts: the period must be set before Carrega reads it, and the row can be looked up
// by ID only after the load.
void TImportaEstoqueXmlView::Iniciar()
{
    DefinePeriodo();
    Carrega();
    AjustaColunas();
    if (FID > 0) {
        const int linha = LinhaDoID(BufDados, FID);
        // A note outside the period or filter is not found (negative row), and the row Carrega
        // chose stays.
        if (linha >= 0) PosicionaLinha(DBGridDados, linha);
        AtualizaBotoes();
        AtualizaTitulo();
    }
    if (BufDados->rowCount() > 0) DBGridDados->setFocus();
}

// Opens the period wide enough to reach the oldest pending note. With today at 10 March and the
// first pending date at 20 January, it runs from 1 January to 31 March. With nothing pending it is
// the current month.
void TImportaEstoqueXmlView::DefinePeriodo()
{
    const QDate hoje = NFComum::AgoraNaUFDaEmpresa().date();
    QDate data = NovoEntradaXmlModel()->primeiraDataPendente();
    if (!data.isValid()) data = hoje;
    // Sem recarregar a cada data: quem chama recarrega.
    FPronto = false;
    dtpInicio->setDate(Tools->PrimeiroDiaMes(data));
    // The later of the two dates sets the end. If the pending date were 5 April with today at 10
    // March, the period would be 1 to 30 April, never an end before the start.
    dtpFim->setDate(Tools->UltimoDiaMes(data > hoje ? data : hoje).date());
    FPronto = true;
}

// Rereads the list with the filters on screen. The ID of the current row is taken before the model
// is refilled, because row numbers mean nothing afterwards.
void TImportaEstoqueXmlView::Carrega()
{
    const int atual = IDAtual();
    {
        TPinturaSuspensa pintura(DBGridDados);
        NovoEntradaXmlModel()->get(*BufDados, ComboBoxSituacao->currentIndex(), dtpInicio->date(), dtpFim->date(),
                                   EditBusca->text().trimmed());
        ArrumaGrade(DBGridDados, BufDados, Colunas());
    }
    const int linhas = BufDados->rowCount();
    LabelQtdReg->setText(QStringLiteral("%1 nota(s) encontrada(s)").arg(linhas));
    LabelTotal->setText(QStringLiteral("Total: R$ ") +
                        Soma(BufDados, QStringLiteral("VNF")).ParaTextoBR(2, true));
    // A note that left the list, for instance after being deleted or filtered out, gives way to
    // the first row.
    const int linha = LinhaDoID(BufDados, atual);
    PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
    AtualizaBotoes();
    AtualizaTitulo();
}

int TImportaEstoqueXmlView::IDAtual() const
{
    const int l = LinhaAtual(DBGridDados);
    return l < 0 ? 0 : Inteiro(BufDados, l, QStringLiteral("ID"));
}

void TImportaEstoqueXmlView::AtualizaBotoes()
{
    const int l = LinhaAtual(DBGridDados);
    const bool tem = BufDados->rowCount() > 0 && l >= 0;
    btnItens->setEnabled(tem);
    btnDanfe->setEnabled(tem);
    // A note already in stock cannot be deleted from here. btnExcluirClick relies on this state
    // and does not test IMPORTADO again.
    btnExcluir->setEnabled(tem && !Celula(BufDados, l, QStringLiteral("IMPORTADO")).toBool());
    btnConsultar->setEnabled(tem);
    btnImportar->setEnabled(true);
}

// Joins the screen name, supplier, formatted CNPJ and note value with Separador. An empty supplier
// or CNPJ is skipped together with its separator, so no double dash is left; without a current row
// just the screen name remains.
void TImportaEstoqueXmlView::AtualizaTitulo()
{
    QString titulo = QStringLiteral("Entrada de XML no Estoque");
    const int l = LinhaAtual(DBGridDados);
    if (l >= 0 && BufDados->rowCount() > 0) {
        const QString razao = Texto(BufDados, l, QStringLiteral("RAZAO_EMIT")).trimmed();
        const QString cnpj = Texto(BufDados, l, QStringLiteral("CNPJ_EMIT")).trimmed();
        if (!razao.isEmpty()) titulo += Separador + razao;
        if (!cnpj.isEmpty()) titulo += Separador + Tools->FormataCNPJCPF(cnpj);
        titulo += Separador + QStringLiteral("R$ ") +
                  Valor(BufDados, l, QStringLiteral("VNF")).ParaTextoBR(2, true);
    }
    LabelTitulo->setText(titulo);
}

void TImportaEstoqueXmlView::btnFiltrarClick()
{
    Carrega();
}

void TImportaEstoqueXmlView::btnImportarClick()
{
    if (!btnImportar->isEnabled()) return;
    if (NovoEntradaXmlController()->Importa()) {
        // The import may bring an older pending note, so the period is worked out again before the
        // reload. This replaces the dates the user had chosen; situation and search text stay.
        DefinePeriodo();
        Carrega();
    }
}

// Also reached by double click on the grid, which does not pass through the button, hence the test
// of its enabled state.
void TImportaEstoqueXmlView::btnItensClick()
{
    if (!btnItens->isEnabled()) return;
    const int id = IDAtual();
    if (id <= 0) {
        Tools->Aviso(QStringLiteral("TImportaEstoqueXmlView - btnItensClick"), QStringLiteral("Selecione uma nota."));
        return;
    }
    NovoEntradaXmlController()->DefinirID(id).AbreItens();
}

void TImportaEstoqueXmlView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled()) return;
    const int id = IDAtual();
    if (id <= 0) return;
    if (NovoEntradaXmlController()->Exclui(id)) Carrega();
}

void TImportaEstoqueXmlView::btnDANFEClick()
{
    if (!btnDanfe->isEnabled()) return;
    const int id = IDAtual();
    if (id > 0) NovoEntradaXmlController()->ImprimeDANFE(id);
}

void TImportaEstoqueXmlView::btnConsultarClick()
{
    if (!btnConsultar->isEnabled()) return;
    const int id = IDAtual();
    // The reload brings in the new SEFAZ status, and with it the row colour. It is skipped when
    // the controller returns false.
    if (id > 0 && NovoEntradaXmlController()->ConsultaSefaz(id)) Carrega();
}

void TImportaEstoqueXmlView::btnFechaClick()
{
    if (INavegador* nav = Navegador()) nav->MostraInicio();
}

void TImportaEstoqueXmlView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    AjustaColunas();
}

// Gives the supplier column what the fixed ones leave, with a floor of 200. A viewport of 1000
// gives 1000 - 698 = 302; one of 800 would give 102, so 200 is used and the columns add up to more
// than the viewport.
void TImportaEstoqueXmlView::AjustaColunas()
{
    const int largura = DBGridDados->viewport()->width();
    AjustaLarguras(DBGridDados, Colunas(), std::max(200, largura - 698));
}
