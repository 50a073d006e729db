/*
 * Shows the product list with its filters and loads it in the background. CarregaDados collects
 * the filters, blocks painting and starts the query; when the rows are in BufDados, the link
 * object calls DadosCarregados, which finishes the screen and turns painting on again. The link is
 * shared by all product lists and points to the latest one created, so rows meant for a list that
 * is gone are not shown. FIDPosicao holds the record to return to after a load, and edit, clone
 * and delete set it before acting. FCriado keeps events from acting before the constructor ends.
 */
#include "masterdata/view.produto.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/QuorRelatorio.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "widgets/QuorNavegador.h"
#include "masterdata/controller.produto.h"
#include "masterdata/libColunasGrade.h"
#include "masterdata/libFiltroProduto.h"
#include "masterdata/model.produto.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Colunas lidas para a grade e para o relatório "produtos.lrf" (o estoque
// valorado pelo custo e pela venda).
const QStringList ColunasLista{QStringLiteral("ID"),      QStringLiteral("CPROD"),   QStringLiteral("XPROD"),
                               QStringLiteral("NCM"),     QStringLiteral("CUSTO"),   QStringLiteral("VENDA"),
                               QStringLiteral("ESTOQUE"), QStringLiteral("CUSTO*ESTOQUE AS VLESTOQUECUSTO"),
                               QStringLiteral("VENDA*ESTOQUE AS VLESTOQUEVENDA")};


// Ligação da carga em segundo plano com a lista de produtos que está aberta.
// Uma só, registrada na primeira lista criada; cada lista nova passa a ser a
// que recebe as linhas. Sem lista (o usuário saiu), as linhas são descartadas
// e a camada "Carregando" sai.
class TLigacaoListaProdutos final : public IJanelaListaProdutos {
public:
    // QPointer becomes null when the screen is destroyed, so this long-lived object never calls a
    // deleted list.
    QPointer<TProdutoView> Tela;

    // True when the rows still have a place to go. The destination must be the BufDados of the
    // current screen: a list closed and opened again has another model, so the late rows of the
    // first are refused. The screen must also be the open frame, unless there is no navigator or
    // it has no frame open.
    bool ListaProdutosMostrando(const QStandardItemModel* destino) override
    {
        if (!Tela || Tela->BufDados != destino) return false;
        INavegador* nav = Navegador();
        return !nav || !nav->FrameAberto() || nav->FrameAberto() == Tela.data();
    }
    void ListaProdutosCarregada() override
    {
        if (Tela) Tela->DadosCarregados();
    }
    void DesligaCarregando() override
    {
        if (IAvisosJanela* avisos = AvisosJanela()) avisos->Carregando(false, false);
    }
};

// The static local is created on the first call and the same object is returned afterwards; new
// lists change just its Tela.
std::shared_ptr<TLigacaoListaProdutos> LigacaoLista()
{
    static const auto ligacao = std::make_shared<TLigacaoListaProdutos>();
    return ligacao;
}

} // namespace

TProdutoView::TProdutoView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("ProdutoView"));
    auto* arranjo = new QVBoxLayout(this);
    LabelTitulo = new QLabel(QStringLiteral("Produtos:"), this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    QFont f = LabelTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    LabelTitulo->setFont(f);
    arranjo->addWidget(LabelTitulo);

    // Filtros.
    auto* filtros = new QGridLayout();
    ComboBoxGrupo = new QComboBox(this);
    ComboBoxGrupo->setObjectName(QStringLiteral("ComboBoxGrupo"));
    ComboBoxOrderBy = new QComboBox(this);
    ComboBoxOrderBy->setObjectName(QStringLiteral("ComboBoxOrderBy"));
    ComboBoxOrderAscDesc = new QComboBox(this);
    ComboBoxOrderAscDesc->setObjectName(QStringLiteral("ComboBoxOrderAscDesc"));
    EditBusca = new QLineEdit(this);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    EditBusca->setToolTip(QStringLiteral("F7 - Buscar"));
    CheckBoxAtivos = new QCheckBox(QStringLiteral("Ativos"), this);
    CheckBoxAtivos->setObjectName(QStringLiteral("CheckBoxAtivos"));
    CheckBoxAtivos->setChecked(true);
    filtros->addWidget(new QLabel(QStringLiteral("Grupo"), this), 0, 0);
    filtros->addWidget(new QLabel(QStringLiteral("Ordenar por"), this), 0, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Ordem"), this), 0, 2);
    filtros->addWidget(new QLabel(QStringLiteral("Busca"), this), 0, 3);
    filtros->addWidget(ComboBoxGrupo, 1, 0);
    filtros->addWidget(ComboBoxOrderBy, 1, 1);
    filtros->addWidget(ComboBoxOrderAscDesc, 1, 2);
    filtros->addWidget(EditBusca, 1, 3);
    filtros->addWidget(CheckBoxAtivos, 1, 4);
    filtros->setColumnStretch(3, 1);
    arranjo->addLayout(filtros);

    RadioGroupFiltroEstoque = new QGroupBox(QStringLiteral("Situação do estoque"), this);
    RadioGroupFiltroEstoque->setObjectName(QStringLiteral("RadioGroupFiltroEstoque"));
    BotoesFiltroEstoque = CriaSituacaoEstoque(RadioGroupFiltroEstoque);
    auto* linhaEstoque = new QHBoxLayout();
    linhaEstoque->addWidget(RadioGroupFiltroEstoque, 1);
    arranjo->addLayout(linhaEstoque);

    // Grade.
    BufDados = new QStandardItemModel(this);
    BufDados->setObjectName(QStringLiteral("BufDados"));
    // Five of the nine fields read get an entry here. The rest stay in BufDados for finding the
    // record and for the report, and AjustaColunas hides them.
    FColunas = new TColunasGrade(this);
    FColunas->Colunas.insert(QStringLiteral("CPROD"), {QStringLiteral("Código"), -1, false});
    FColunas->Colunas.insert(QStringLiteral("XPROD"), {QStringLiteral("Descrição"), -1, false});
    FColunas->Colunas.insert(QStringLiteral("NCM"), {QStringLiteral("NCM"), -1, false});
    FColunas->Colunas.insert(QStringLiteral("VENDA"), {QStringLiteral("Valor"), 2, false});
    FColunas->Colunas.insert(QStringLiteral("ESTOQUE"), {QStringLiteral("Estoque"), 4, false});
    FColunas->setSourceModel(BufDados);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(FColunas);
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    arranjo->addWidget(DBGridDados, 1);

    // Botões, impressão e contador.
    auto* botoes = new QHBoxLayout();
    auto* arranjoBotoes = botoes;
    // Creates the button and places it in the row, so the order of these calls is the order on the
    // screen. An image of -1 leaves the button's image index alone.
    auto cria = [this, arranjoBotoes](const char* nome, const QString& legenda, const QString& dica, int imagem) {
        TBotao* b = CriaBotao(nome, legenda, dica, imagem);
        arranjoBotoes->addWidget(b);
        return b;
    };
    btnClonar = cria("btnClonar", QStringLiteral("Clonar"), QStringLiteral("F10 - Clonar"), -1);
    btnNovo = cria("btnNovo", QStringLiteral("Novo"), QStringLiteral("F1 - Novo"), -1);
    btnEditar = cria("btnEditar", QStringLiteral("Editar"), QStringLiteral("F2 - Editar"), -1);
    btnExcluir = cria("btnExcluir", QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"), 5);
    btnBuscar = cria("btnBuscar", QStringLiteral("Buscar"), QStringLiteral("F12 - Buscar"), -1);
    botoes->addStretch();
    btnImprimir = cria("btnImprimir", QStringLiteral("Imprimir"), QStringLiteral("F6 - Imprimir"), -1);
    dtpInicio = new QDateEdit(this);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpFim = new QDateEdit(this);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    botoes->addWidget(new QLabel(QStringLiteral("Início"), this));
    botoes->addWidget(dtpInicio);
    botoes->addWidget(new QLabel(QStringLiteral("Fim"), this));
    botoes->addWidget(dtpFim);
    LabelQtdReg = new QLabel(QStringLiteral("0 registros encontrados"), this);
    LabelQtdReg->setObjectName(QStringLiteral("LabelQtdReg"));
    botoes->addWidget(LabelQtdReg);
    btnFechar = cria("btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"), -1);
    arranjo->addLayout(botoes);

    btnClonar->OnClick = [this] { btnClonarClick(); };
    btnNovo->OnClick = [this] { btnNovoClick(); };
    btnEditar->OnClick = [this] { btnEditarClick(); };
    btnExcluir->OnClick = [this] { btnExcluirClick(); };
    // Nothing in this constructor connects the text of EditBusca, so typing alone starts no load
    // from here; the text is read by the next CarregaDados.
    btnBuscar->OnClick = [this] { btnBuscarClick(); };
    btnImprimir->OnClick = [this] { btnImprimirClick(); };
    btnFechar->OnClick = [this] { btnFecharClick(); };
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] { Protegido([this] { btnEditarClick(); }); });

    // Create: datas do mês (nada aqui as lê), combos, filtro padrão.
    const QDate hoje = QDate::currentDate();
    dtpInicio->setDate(Tools->PrimeiroDiaMes(hoje));
    dtpFim->setDate(Tools->UltimoDiaMes(hoje).date());
    // The combos need their items before the default filter can select among them. Both steps come
    // before the connections below, so they do not start a load.
    PreencheCombosFiltroProduto(ComboBoxGrupo, ComboBoxOrderBy, ComboBoxOrderAscDesc);
    AplicaFiltroPadrao();

    // These signals also fire when code changes the selection, unlike idClicked below, which
    // answers to clicks.
    for (QComboBox* c : {ComboBoxGrupo, ComboBoxOrderBy, ComboBoxOrderAscDesc})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Protegido([this] { ComboBoxGrupoChange(); }); });
    connect(CheckBoxAtivos, &QCheckBox::toggled, this, [this] { Protegido([this] { ComboBoxGrupoChange(); }); });
    connect(BotoesFiltroEstoque, &QButtonGroup::idClicked, this,
            [this] { Protegido([this] { ComboBoxGrupoChange(); }); });

    // From here on the background load reports to this list and no longer to an earlier one.
    LigacaoLista()->Tela = this;
    DefineJanelaListaProdutos(LigacaoLista());
    // Last step on purpose: resizeEvent and ComboBoxGrupoChange do nothing until the widgets they
    // use exist.
    FCriado = true;
}

TProdutoView::~TProdutoView() = default;

TBotao* TProdutoView::CriaBotao(const char* nome, const QString& legenda, const QString& dica, int imagem)
{
    auto* b = new TBotao(this);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(legenda);
    b->setToolTip(dica);
    b->SetImages(ImagensBotoes24());
    if (imagem >= 0) b->SetImageIndex(imagem);
    return b;
}

// Without a configuration object the default values of TFiltroProduto are applied.
void TProdutoView::AplicaFiltroPadrao()
{
    AplicaFiltroProduto(Config ? Config->GetFiltroProduto() : TFiltroProduto{}, ComboBoxGrupo, ComboBoxOrderBy,
                        ComboBoxOrderAscDesc, BotoesFiltroEstoque);
}

int TProdutoView::FiltroEstoque() const
{
    return SituacaoEstoque(BotoesFiltroEstoque);
}

TFiltroProduto TProdutoView::FiltroAtual() const
{
    return LeFiltroProduto(ComboBoxGrupo, ComboBoxOrderBy, ComboBoxOrderAscDesc, BotoesFiltroEstoque);
}

// The load only starts here; the widths set now serve whatever columns exist, and DadosCarregados
// sets them again when the rows arrive.
void TProdutoView::Iniciar()
{
    CarregaDados();
    FrameResize();
}

// Returns before the rows are there, so code that needs them belongs in DadosCarregados. On
// success painting is left off and the loading layer on, for DadosCarregados to undo.
void TProdutoView::CarregaDados()
{
    if (IAvisosJanela* avisos = AvisosJanela()) {
        avisos->Carregando(true, true);
        avisos->MostraProgresso(0, 0, QStringLiteral("Carregando produtos..."), QString());
    }
    DBGridDados->setUpdatesEnabled(false);
    auto filtro = NovoProduto();
    auto grupo = NovoProdutoGrupo();
    // A negative ID from the combo is sent as 0.
    grupo->SetID(qMax(0, ComboID(ComboBoxGrupo)));
    filtro->SetGrupo(grupo);
    filtro->SetATIVO(CheckBoxAtivos->isChecked());
    // Caption and image follow the list about to be loaded: the button excludes from the active
    // list and restores from the inactive one.
    btnExcluir->SetCaption(CheckBoxAtivos->isChecked() ? QStringLiteral("Excluir") : QStringLiteral("Restaurar"));
    btnExcluir->SetImageIndex(CheckBoxAtivos->isChecked() ? 5 : 6);
    try {
        // The direction is inverted on the way to the model: combo ID 1 is sent as 0 and anything
        // else as 1.
        NovoProdutoModel()
            ->DefinirOrdem(ComboID(ComboBoxOrderBy))
            .DefinirDirecao(ComboID(ComboBoxOrderAscDesc) == 1 ? 0 : 1)
            .DefinirBusca(EditBusca->text())
            .DefinirFiltroEstoque(FiltroEstoque())
            .DefinirProduto(filtro)
            .getEmSegundoPlano(BufDados, ColunasLista);
    } catch (...) {
        // If the load cannot be started, DadosCarregados will not come to clean up, so painting
        // and the loading layer are restored here before the error goes on to the caller.
        DBGridDados->setUpdatesEnabled(true);
        if (IAvisosJanela* avisos = AvisosJanela()) avisos->Carregando(false, false);
        throw;
    }
}

// A field that is not in the data set is skipped, so this can run on any set of columns.
void TProdutoView::AjustaColunas()
{
    for (const QString& oculto : {QStringLiteral("ID"), QStringLiteral("CUSTO"), QStringLiteral("VLESTOQUECUSTO"),
                                  QStringLiteral("VLESTOQUEVENDA")}) {
        const int c = FColunas->Coluna(oculto);
        if (c >= 0) DBGridDados->setColumnHidden(c, true);
    }
}

// Second half of the load, called through the link once the rows are in BufDados. Columns are
// hidden and sized before the cursor is placed, and painting comes back after that, so the user
// sees the finished grid.
void TProdutoView::DadosCarregados()
{
    if (IAvisosJanela* avisos = AvisosJanela()) avisos->Carregando(false, false);
    QtdRegistros = BufDados->rowCount();
    LabelQtdReg->setText(Tools->FormataInteiro(QtdRegistros) + QStringLiteral(" registros encontrados"));
    AjustaColunas();
    FrameResize();
    int linha = 0;
    const int colunaID = FColunas->Coluna(QStringLiteral("ID"));
    // Looks for the row of FIDPosicao; if it is missing, row 0 is used. FIDPosicao is not cleared,
    // so later loads look for the same record until an action changes it.
    for (int r = 0; colunaID >= 0 && r < QtdRegistros; ++r) {
        if (BufDados->index(r, colunaID).data(Qt::EditRole).toInt() == FIDPosicao) {
            linha = r;
            break;
        }
    }
    PosicionaLinha(linha);
    // The actions that need a record are off on an empty list; new, search and close stay
    // available.
    const bool temLinhas = QtdRegistros > 0;
    btnClonar->setEnabled(temLinhas);
    btnEditar->setEnabled(temLinhas);
    btnExcluir->setEnabled(temLinhas);
    btnImprimir->setEnabled(temLinhas);
    DBGridDados->setUpdatesEnabled(true);
    FocaFim(EditBusca);
}

void TProdutoView::PosicionaLinha(int linha)
{
    if (linha < 0 || linha >= BufDados->rowCount()) return;
    // The current cell goes to CPROD because ID, the first column read, is hidden. Without CPROD,
    // the -1 becomes column 0.
    const int coluna = qMax(0, FColunas->Coluna(QStringLiteral("CPROD")));
    DBGridDados->setCurrentIndex(FColunas->index(linha, coluna));
    DBGridDados->selectRow(linha);
}

// Takes the row from the grid and the ID from BufDados, where the hidden column is still present.
// Gives 0 when there is no current row or no ID column.
int TProdutoView::IDAtual() const
{
    const QModelIndex i = DBGridDados->currentIndex();
    const int colunaID = FColunas->Coluna(QStringLiteral("ID"));
    if (!i.isValid() || colunaID < 0) return 0;
    return BufDados->index(i.row(), colunaID).data(Qt::EditRole).toInt();
}

void TProdutoView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    // A resize may arrive while the constructor is still running, when the grid that FrameResize
    // measures may not exist yet.
    if (FCriado) FrameResize();
}

void TProdutoView::FrameResize()
{
    // The description takes the space left by the others, with a minimum of 100. A viewport of
    // 1000 gives it 577, which with the fixed 400 makes 977; a viewport of 500 would leave 77, so
    // it gets 100 and the grid scrolls sideways.
    const QList<QPair<QString, int>> larguras{{QStringLiteral("CPROD"), 100},
                                              {QStringLiteral("XPROD"), qMax(100, DBGridDados->viewport()->width() - 423)},
                                              {QStringLiteral("NCM"), 80},
                                              {QStringLiteral("VENDA"), 110},
                                              {QStringLiteral("ESTOQUE"), 110}};
    for (const auto& l : larguras) {
        const int c = FColunas->Coluna(l.first);
        if (c >= 0) DBGridDados->setColumnWidth(c, l.second);
    }
}

// Shared by the three combos, the active check box and the stock options: a change in any of them
// reloads the whole list.
void TProdutoView::ComboBoxGrupoChange()
{
    if (!FCriado) return;
    CarregaDados();
}

void TProdutoView::btnBuscarClick()
{
    CarregaDados();
}

void TProdutoView::btnNovoClick()
{
    NovoProdutoController()->DefinirOperacao(1).AbreCadastro();
}

void TProdutoView::btnEditarClick()
{
    if (!btnEditar->isEnabled()) return;
    // Kept so that a later load of this screen returns to the record being edited.
    FIDPosicao = IDAtual();
    NovoProdutoController()->DefinirOperacao(2).DefinirID(FIDPosicao).AbreCadastro();
}

void TProdutoView::btnClonarClick()
{
    if (!btnClonar->isEnabled()) return;
    FIDPosicao = IDAtual();
    // Same operation as a new product, but with an ID: the chosen record goes along as the source
    // of the copy.
    NovoProdutoController()->DefinirOperacao(1).DefinirID(FIDPosicao).AbreCadastro();
}

// Excludes or restores the current product according to the check box, then reloads with the
// cursor near where it was. Nothing is reloaded when salvar returns false.
void TProdutoView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled()) return;
    FIDPosicao = IDAtual();
    if (FIDPosicao <= 0) return;
    auto p = NovoProduto();
    p->SetID(FIDPosicao);
    DBGridDados->setUpdatesEnabled(false);
    bool ok = false;
    try {
        // Operation 3 goes with the active list and 4 with the inactive one, matching the caption
        // set in CarregaDados.
        ok = NovoProdutoModel()->DefinirOperacao(CheckBoxAtivos->isChecked() ? 3 : 4).DefinirProduto(p).salvar();
    } catch (...) {
        // Painting must be turned on again before the error leaves, or the grid would stay frozen.
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    if (ok) {
        // O produto sai da lista: a posição fica na linha de antes.
        const QModelIndex i = DBGridDados->currentIndex();
        const int anterior = i.isValid() && i.row() > 0 ? i.row() - 1 : 0;
        PosicionaLinha(anterior);
        // If row 5 left, the cursor goes to row 4 and its ID is kept for the reload. If row 0
        // left, there is no row above, so 0 is stored and the load goes to the first row. The ID
        // must be read before CarregaDados, while the old rows are still in the grid.
        FIDPosicao = anterior == i.row() ? 0 : IDAtual();
        CarregaDados();
    }
    DBGridDados->setUpdatesEnabled(true);
}

void TProdutoView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    // Both paths print the same BufDados, so the report has the rows of the last load, hidden
    // columns included. The window's own service is preferred and the direct call is used when
    // there is none.
    if (IAvisosJanela* avisos = AvisosJanela())
        avisos->ImprimeRelatorio(QStringLiteral("produtos.lrf"), BufDados, 0, 0);
    else
        ImprimeRelatorio(QStringLiteral("produtos.lrf"), BufDados, 0, 0);
}

// Asks just when the filters on the screen differ from the saved ones, and saves them only if the
// user agrees. Without a configuration there is nothing to compare or save, so it leaves silently.
void TProdutoView::PerguntaFiltroPadrao()
{
    if (!Config) return;
    const TFiltroProduto f = FiltroAtual();
    if (!Config->FiltroProdutoMudou(f)) return;
    if (Tools->Confirma(QStringLiteral("Filtro de produtos"),
                        QStringLiteral("Você mudou os filtros desta tela.\r\rQuer que esta combinação passe a ser o "
                                       "padrão, aqui e na busca de produtos?")))
        Config->SetFiltroProduto(f);
}

void TProdutoView::btnFecharClick()
{
    // Must come before the navigation, while the filter widgets this reads are still in place.
    PerguntaFiltroPadrao();
    if (INavegador* nav = Navegador()) nav->MostraInicio();
}
