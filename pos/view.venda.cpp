/*
 * Lists sales in a grid filtered by client, type, situation, payment form, period and active flag,
 * and acts on the sale in focus: print, delete or restore, generate a fiscal note, or link it to
 * the note that opened the screen. Every filter change ends in CarregaDados, which refills
 * BufDados, recomputes the totals and refreshes the fiscal status line. The flag Iniciado blocks
 * reloads and column resizing while several filters are changed in code, so such blocks must set
 * it back to true before they call CarregaDados. Before opening a detail screen the filter is
 * stored in the navigator, and Iniciar restores it on the way back. Emission goes through GeraNF,
 * which decides from the state of the note already linked to the sale.
 */
#include "pos/view.venda.h"
#include <QApplication>
#include "masterdata/view.busca_cliente.h"

#include "data/QuorCore.h"
#include "widgets/QuorRelatorio.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "widgets/QuorNavegador.h"
#include "data/QuorDB.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_venda.h"
#include "masterdata/model.cliente.h"
#include "pos/controller.cupom.h"
#include "pos/controller.venda.h"
#include "pos/model.pagamento.h"
#include "pos/model.parcela.h"
#include "pos/model.venda.h"
#include "pos/model.venda_item.h"
#include "pos/model.pos_comum.h"
#include "widgets/view.vendas_comum.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace VendasTela;

namespace {

const QString ClasseVendasView = QStringLiteral("TVendasView");

// One list serves the delegate, ArrumaGrade and FrameResize, so a column added here reaches all
// three. TIPO and CLIENTE have width 0 because FrameResize works out their real widths from the
// space left.
const QList<TColunaGrade>& Colunas()
{
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("ID"), QStringLiteral("Venda"), {}, 60, true},
        {QStringLiteral("DATA"), QStringLiteral("Data"), {}, 90, true},
        {QStringLiteral("HORA"), QStringLiteral("Hora"), {}, 70, true},
        {QStringLiteral("TIPO"), QStringLiteral("Tipo"), {}, 0, true},
        {QStringLiteral("CLIENTE"), QStringLiteral("Cliente"), {}, 0, false},
        // O que ficou vendido; o que voltou ao cliente, ao lado.
        {QStringLiteral("VALOR"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 110, true},
        {QStringLiteral("ESTORNADO"), QStringLiteral("Estornado"), QStringLiteral("#,##0.00"), 90, true},
        {QStringLiteral("TROCO"), QStringLiteral("Troco"), QStringLiteral("#,##0.00"), 90, true},
    };
    return colunas;
}

// Um campo de grupo com o controle dentro.
QGroupBox* Grupo(QWidget* pai, const QString& titulo, QBoxLayout*& arranjo, bool horizontal = true)
{
    // The box owns the layout, and the caller receives it through the reference, which overwrites
    // whatever the pointer held. The casts give both branches of the conditional the same type,
    // since the two layout classes have no common pointer type of their own there.
    auto* g = new QGroupBox(titulo, pai);
    arranjo = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(g)) : static_cast<QBoxLayout*>(new QVBoxLayout(g));
    return g;
}

// Cliente vazio (ID 0): todos os clientes.
std::shared_ptr<ICliente> ClienteVazio()
{
    return NovoCliente();
}

// Busca padrão enquanto a janela de busca de clientes não está no programa:
// o código do cliente digitado.
int BuscaClientePadrao()
{
    // exec blocks until the window closes, so IDCliente is read only after the user has finished.
    // The caller treats zero or less as no client chosen.
    TBuscaClienteView busca(QApplication::activeWindow());
    busca.exec();
    return busca.IDCliente;
}

} // namespace

// Returns a reference to one static function object, so assigning to it replaces the client search
// for every instance of the view. It starts with BuscaClientePadrao on the first call, and may be
// left empty: btnBuscaClienteClick tests for that.
std::function<int()>& TVendasView::BuscaCliente()
{
    static std::function<int()> busca = BuscaClientePadrao;
    return busca;
}

// The order matters: widgets first, then default filter values, then signal connections, and
// Iniciado last. Setting a default after the connections would call the filter handlers during
// construction. Nothing is loaded here; the first load belongs to Iniciar.
TVendasView::TVendasView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("VendasView"));
    Cliente = ClienteVazio();
    auto* arranjo = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("Vendas:"));
    topo->addWidget(LabelTitulo, 1);
    LabelTotalVendas = CaixaTotal(this, topo, QStringLiteral("Total das Vendas"), QStringLiteral("LabelTotalVendas"));
    LabelTotalPago = CaixaTotal(this, topo, QStringLiteral("Total Pago"), QStringLiteral("LabelTotalPago"),
                                QColor(0x00, 0x80, 0x00));
    LabelTotalRestante = CaixaTotal(this, topo, QStringLiteral("Total Restante"), QStringLiteral("LabelTotalRestante"),
                                    QColor(0xFF, 0x00, 0x00));
    btnFechar = Botao(this, QStringLiteral("btnFechar"), QStringLiteral("Fechar - ESC"), QStringLiteral("Fechar - ESC"),
                      [this] { btnFecharClick(); });
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    // Cliente.
    auto* linhaCliente = new QHBoxLayout();
    // This pointer is reused by every call to Grupo, and each call points it at the layout of the
    // newest box. Widgets must be added before the next call, or they land in the wrong group.
    QBoxLayout* a = nullptr;
    auto* gCliente = Grupo(this, QStringLiteral("F1 - Cód Cliente"), a);
    EditIDCliente = new QLineEdit(gCliente);
    EditIDCliente->setObjectName(QStringLiteral("EditIDCliente"));
    EditIDCliente->setMaximumWidth(90);
    a->addWidget(EditIDCliente);
    btnBuscaCliente = Botao(gCliente, QStringLiteral("btnBuscaCliente"), QStringLiteral("F2 - Buscar Cliente"),
                            QStringLiteral("F2 - Buscar Cliente"), [this] { btnBuscaClienteClick(); });
    btnLimpaCliente = Botao(gCliente, QStringLiteral("btnLimpaCliente"), QStringLiteral("F3 - Limpar Cliente"),
                            QStringLiteral("F3 - Limpar Cliente"), [this] { btnLimpaClienteClick(); });
    LabelCliente = new QLabel(QStringLiteral("Todos"), gCliente);
    LabelCliente->setObjectName(QStringLiteral("LabelCliente"));
    a->addWidget(btnBuscaCliente);
    a->addWidget(btnLimpaCliente);
    a->addWidget(LabelCliente, 1);
    linhaCliente->addWidget(gCliente, 1);
    btnCalc = Botao(this, QStringLiteral("btnCalc"), QStringLiteral("C - Calculadora"), QStringLiteral("C - Calculadora"),
                    [this] { btnCalcClick(); });
    linhaCliente->addWidget(btnCalc);
    arranjo->addLayout(linhaCliente);

    // Filtros.
    auto* filtros = new QHBoxLayout();
    // Em 1024 de largura os filtros cabem numa faixa: as datas uma sobre a
    // outra, as opções em duas linhas, "Ativas" sobre o "Filtrar".
    auto* gPeriodo = Grupo(this, QStringLiteral("F4 - Período"), a, false);
    dtpInicio = new QDateEdit(gPeriodo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new QDateEdit(gPeriodo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    for (QDateEdit* d : {dtpInicio, dtpFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        a->addWidget(d);
    }
    filtros->addWidget(gPeriodo);
    auto* gTipo = new QGroupBox(QStringLiteral("F5 - Tipo Venda"), this);
    gTipo->setObjectName(QStringLiteral("RadioGroupTipoVenda"));
    auto* gradeTipo = new QGridLayout(gTipo);
    // The button id equals its position in RadioGroupTipoVenda, so checkedId can be used directly
    // as list index and as the type passed to the model. Changing the order of the texts changes
    // the meaning of the stored filter. With three columns, id 4 (Irregular) falls in row 1,
    // column 1.
    FGrupoTipo = new QButtonGroup(this);
    int i = 0;
    for (const char* t : {"Todas", "À Vista", "Parcelada", "Consignada", "Irregular"}) {
        auto* r = new QRadioButton(QString::fromUtf8(t), gTipo);
        RadioGroupTipoVenda << r;
        gradeTipo->addWidget(r, i / 3, i % 3);
        FGrupoTipo->addButton(r, i++);
    }
    filtros->addWidget(gTipo);
    auto* gSituacao = new QGroupBox(QStringLiteral("F9 - Situação"), this);
    gSituacao->setObjectName(QStringLiteral("RadioGroupSituacao"));
    auto* gradeSituacao = new QGridLayout(gSituacao);
    FGrupoSituacao = new QButtonGroup(this);
    // The counter restarts so that ids again match list positions. FiltraPorCliente depends on
    // this order, as it selects index 2, Pendentes. With two columns, that index goes to row 1,
    // column 0.
    i = 0;
    for (const char* t : {"Todas", "Pagas", "Pendentes", "Estornadas"}) {
        auto* r = new QRadioButton(QString::fromUtf8(t), gSituacao);
        RadioGroupSituacao << r;
        gradeSituacao->addWidget(r, i / 2, i % 2);
        FGrupoSituacao->addButton(r, i++);
    }
    filtros->addWidget(gSituacao);
    // Both groups get a checked button before idToggled is connected, so these two lines start no
    // load.
    RadioGroupTipoVenda.at(0)->setChecked(true);
    RadioGroupSituacao.at(0)->setChecked(true);
    auto* gForma = Grupo(this, QStringLiteral("F7 - Forma de Pagamento"), a);
    ComboBoxFormaPagamento = new QComboBox(gForma);
    ComboBoxFormaPagamento->setObjectName(QStringLiteral("ComboBoxFormaPagamento"));
    a->addWidget(ComboBoxFormaPagamento);
    filtros->addWidget(gForma);
    CheckBoxAtivos = new QCheckBox(QStringLiteral("F8 - Ativas"), this);
    CheckBoxAtivos->setObjectName(QStringLiteral("CheckBoxAtivos"));
    CheckBoxAtivos->setChecked(true);
    btnFiltrar = Botao(this, QStringLiteral("btnFiltrar"), QStringLiteral("Enter - Filtrar"),
                       QStringLiteral("Enter - Filtrar"), [this] { btnFiltrarClick(); });
    auto* ativasFiltrar = new QVBoxLayout();
    ativasFiltrar->addWidget(CheckBoxAtivos);
    ativasFiltrar->addWidget(btnFiltrar);
    filtros->addLayout(ativasFiltrar);
    filtros->addStretch(1);
    // Legendas inteiras em 1366x768: quem cede a largura é o combo das formas
    // de pagamento (a lista aberta continua com os nomes inteiros).
    for (TBotao* b : {btnBuscaCliente, btnLimpaCliente, btnCalc, btnFiltrar, btnFechar}) b->AjustaLarguraALegenda();
    ComboBoxFormaPagamento->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxFormaPagamento->setMinimumContentsLength(10);
    arranjo->addLayout(filtros);

    // BufDados feeds the grid. The other three have no grid here: btnImprimirClick fills them with
    // the data of one sale just before printing. All four belong to the view and die with it.
    BufDados = new QStandardItemModel(this);
    BufItens = new QStandardItemModel(this);
    BufParcelas = new QStandardItemModel(this);
    BufPagamentos = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    DBGridDados->setItemDelegate(new TDelegadoVendas(DBGridDados, Colunas()));
    arranjo->addWidget(DBGridDados, 1);

    auto* acoes = new QHBoxLayout();
    LabelQtd = new QLabel(QStringLiteral("0 venda(s)"), this);
    LabelQtd->setObjectName(QStringLiteral("LabelQtd"));
    acoes->addWidget(LabelQtd);
    btnImprimir = Botao(this, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), QStringLiteral("F6 - Imprimir"),
                        [this] { btnImprimirClick(); });
    btnItensVenda = Botao(this, QStringLiteral("btnItensVenda"), QStringLiteral("&Itens Venda"),
                          QStringLiteral("I - Itens da venda em foco"), [this] { btnItensVendaClick(); });
    btnParcelas = Botao(this, QStringLiteral("btnParcelas"), QStringLiteral("&Parcelas"),
                        QStringLiteral("P - Parcelas da venda em foco"), [this] { btnParcelasClick(); });
    btnPagamentos = Botao(this, QStringLiteral("btnPagamentos"), QStringLiteral("P&agamentos"),
                          QStringLiteral("A - Pagamentos da venda em foco"), [this] { btnPagamentosClick(); });
    btnExcluirVenda = Botao(this, QStringLiteral("btnExcluirVenda"), QStringLiteral("&Excluir Venda"),
                            QStringLiteral("E - Excluir a Venda em Foco"), [this] { btnExcluirVendaClick(); });
    btnExcluirVenda->SetImageIndex(5);
    btnGerarNFC = Botao(this, QStringLiteral("btnGerarNFC"), QStringLiteral("&Gerar NFC 65"),
                        QStringLiteral("G - Gerar a NFC-e 65 da venda em foco"), [this] { btnGerarNFCClick(); });
    btnGerarNFE = Botao(this, QStringLiteral("btnGerarNFE"), QStringLiteral("Ge&rar NFE 55"),
                        QStringLiteral("R - Gerar a NF-e 55 da venda em foco"), [this] { btnGerarNFEClick(); });
    btnVincular = Botao(this, QStringLiteral("btnVincular"), QStringLiteral("Vincular à NF"),
                        QStringLiteral("Vincula a venda selecionada à NF que abriu esta tela"),
                        [this] { btnVincularClick(); });
    for (TBotao* b : {btnImprimir, btnItensVenda, btnParcelas, btnPagamentos, btnExcluirVenda, btnGerarNFC, btnGerarNFE,
                      btnVincular}) {
        b->AjustaLarguraALegenda();
        acoes->addWidget(b);
    }
    arranjo->addLayout(acoes);
    LabelcStatNF = new QLabel(QStringLiteral("Status Fiscal:"), this);
    LabelcStatNF->setObjectName(QStringLiteral("LabelcStatNF"));
    // O motivo da SEFAZ pode ser comprido: quebra a linha em vez de sair
    // cortado à direita.
    LabelcStatNF->setWordWrap(true);
    arranjo->addWidget(LabelcStatNF);

    // Hidden until Iniciar finds that a fiscal note screen opened this one. The visibility also
    // serves as the mark of linking mode, tested by RestauraFiltro and btnVincularClick.
    btnVincular->setVisible(false);
    // The client code starts locked; AlternaIDCliente unlocks it, and choosing a client locks it
    // again.
    EditIDCliente->setEnabled(false);
    MostraCliente();
    {
        // The block limits the life of the database object to the filling of the combo, so it is
        // gone before the rest of the constructor runs.
        TQuorDB db;
        PoeNoCombo(ComboBoxFormaPagamento, db.CarregaComboBoxFormaPagamentoFiltro());
    }
    // The default period is the whole month of the date given by HojeDoCaixa. For 17/03 it runs
    // from 01/03 to 31/03.
    const QDate hoje = PosComum::HojeDoCaixa();
    dtpInicio->setDate(Tools->PrimeiroDiaMes(hoje));
    dtpFim->setDate(Tools->UltimoDiaMes(hoje).date());

    LigaTecla(EditIDCliente, &TPadraoView::PadraoNumeroKeyPress);
    LigaSaida(EditIDCliente, &TPadraoView::PadraoNumeroExit);
    LigaEntrada(ComboBoxFormaPagamento, &TPadraoView::PadraoComboBoxEnter);
    LigaTecla(ComboBoxFormaPagamento, &TPadraoView::PadraoComboBoxKeyPress);
    // Moving from one option to another emits idToggled twice, once for the button that was
    // cleared and once for the one that was checked. Testing marcado keeps it to one reload per
    // change.
    connect(FGrupoTipo, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado) btnFiltrarClick();
    });
    connect(FGrupoSituacao, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado) btnFiltrarClick();
    });
    connect(CheckBoxAtivos, &QCheckBox::toggled, this, [this] { CheckBoxAtivosChange(); });
    // The connection is to the selection model that exists now. Calling setModel on the grid would
    // create another one and the status line would stop following the row, which is why
    // CarregaDados refills BufDados in place instead of replacing it.
    connect(DBGridDados->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { DataSourceDadosDataChange(); });
    // From here on filter changes reload the list and FrameResize acts.
    Iniciado = true;
}

TVendasView::~TVendasView() = default;

int TVendasView::TipoVenda() const
{
    // checkedId gives -1 when no button is checked; the clamp turns that into 0, Todas, so the
    // result is a valid index.
    return std::max(FGrupoTipo->checkedId(), 0);
}

int TVendasView::Situacao() const
{
    return std::max(FGrupoSituacao->checkedId(), 0);
}

// An index out of range is ignored, so a stored value that no longer fits leaves the current
// choice alone. A real change emits idToggled and reloads the list unless Iniciado is false.
void TVendasView::DefineTipoVenda(int indice)
{
    if (indice >= 0 && indice < RadioGroupTipoVenda.size()) RadioGroupTipoVenda.at(indice)->setChecked(true);
}

void TVendasView::DefineSituacao(int indice)
{
    if (indice >= 0 && indice < RadioGroupSituacao.size()) RadioGroupSituacao.at(indice)->setChecked(true);
}

// Returns 0 when no row is current, and callers use 0 as no sale.
int TVendasView::IDVendaEmFoco()
{
    const int linha = LinhaAtual(DBGridDados);
    return linha < 0 ? 0 : Inteiro(BufDados, linha, QStringLiteral("ID"));
}

// Runs the first load. The return screen has to be read and btnVincular shown or hidden before
// RestauraFiltro is called, because that method looks at the button to decide whether a stored
// filter applies.
void TVendasView::Iniciar()
{
    if (INavegador* nav = Navegador()) {
        TelaRetorno = nav->TelaDeRetorno();
        IDRetorno = nav->IDDeRetorno();
    }
    // Linking mode needs both a fiscal note screen to return to and the ID of a note. With only
    // one of them the screen behaves as the ordinary sales list.
    const bool vincular = (TelaRetorno == TTelaId::NFCe || TelaRetorno == TTelaId::NFe) && IDRetorno > 0;
    btnVincular->setVisible(vincular);
    if (vincular) {
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(IDRetorno, nf);
        LabelTitulo->setText(QStringLiteral("Selecione a venda para vincular à NF nº %1").arg(nf ? nf->GetNNF() : 0));
    }
    // RestauraFiltro loads the list itself when it returns true, so loading here in that case
    // would query twice.
    if (!RestauraFiltro()) CarregaDados();
    FrameResize();
    // A sale passed by the navigator takes the focus, over the one remembered in the filter.
    // Without a navigator the ID set on the view itself is used.
    const int id = Navegador() ? Navegador()->IDPassado() : FIDTela;
    if (id > 0) {
        // If the current filter already shows the sale only the focus moves. Otherwise
        // LocalizaVenda changes the filter to the month of that sale.
        if (LinhaDoID(BufDados, id) >= 0)
            PosicionaVenda(id);
        else
            LocalizaVenda(id);
    }
}

// The single place that fills the grid. It reads all filters straight from the controls, so they
// must hold their final values before the call.
void TVendasView::CarregaDados()
{
    DBGridDados->setUpdatesEnabled(false);
    // The destructor runs on every way out, including an exception from the query, so the grid is
    // never left with painting turned off. It also refreshes the status line after the focus has
    // been settled. Exceptions are swallowed because one escaping a destructor would end the
    // program.
    struct TFinal {
        TVendasView* t;
        ~TFinal()
        {
            t->DBGridDados->setUpdatesEnabled(true);
            try {
                t->AtualizaStatusFiscal();
            } catch (...) {
            }
        }
    } final{this};

    // Must be read before the model is refilled, since the old rows disappear then. If sale 812
    // was in focus and comes back in row 3, row 3 is selected; if the new filter leaves it out,
    // row 0 is used.
    const int lembrada = IDVendaEmFoco();
    NovoVendaModel()->get(*BufDados, TipoVenda(), Situacao(), Cliente ? Cliente->GetID() : 0,
                          ComboID(ComboBoxFormaPagamento), dtpInicio->date(), dtpFim->date(),
                          CheckBoxAtivos->isChecked());
    ArrumaGrade(DBGridDados, BufDados, Colunas());
    QtdRegistros = BufDados->rowCount();
    LabelQtd->setText(QStringLiteral("%1 venda(s)").arg(QtdRegistros));
    // The totals cover the rows now loaded, so they follow the filter. PAGO and RESTANTE are not
    // grid columns, but the model has to supply them in BufDados for these sums, for printing and
    // for the credit check.
    LabelTotalVendas->setText(Dinheiro(Soma(BufDados, QStringLiteral("VALOR"))));
    LabelTotalPago->setText(Dinheiro(Soma(BufDados, QStringLiteral("PAGO"))));
    LabelTotalRestante->setText(Dinheiro(Soma(BufDados, QStringLiteral("RESTANTE"))));
    const int linha = LinhaDoID(BufDados, lembrada);
    PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
    FrameResize();
}

// Does nothing when the sale is not in the list, leaving the focus that CarregaDados chose.
void TVendasView::PosicionaVenda(int idVenda)
{
    const int linha = LinhaDoID(BufDados, idVenda);
    if (linha >= 0) PosicionaLinha(DBGridDados, linha);
}

void TVendasView::MostraCliente()
{
    if (!Cliente || Cliente->GetID() <= 0) {
        LabelCliente->setText(QStringLiteral("Todos"));
        EditIDCliente->clear();
    } else {
        LabelCliente->setText(Cliente->GetNOME_DOCUMENTO());
        EditIDCliente->setText(QString::number(Cliente->GetID()));
    }
}

// Accepts only a positive whole number that matches a client: " 42 " is looked up as 42, while
// "abc", "0" or an unknown code opens the client search instead. Cliente is replaced only after
// the lookup succeeds.
void TVendasView::CarregaClientePorID(const QString& texto)
{
    bool ok = false;
    const int id = texto.trimmed().toInt(&ok);
    std::shared_ptr<ICliente> c;
    if (ok && id > 0) c = NovoClienteModel()->find(id);
    if (!c || c->GetID() <= 0) {
        btnBuscaCliente->Click();
        return;
    }
    Cliente = c;
    MostraCliente();
    EditIDCliente->setEnabled(false);
    FiltraPorCliente();
}

void TVendasView::btnBuscaClienteClick()
{
    // The first pair of parentheses fetches the stored function and the second runs it. An empty
    // function counts as no choice.
    const int id = BuscaCliente() ? BuscaCliente()() : 0;
    std::shared_ptr<ICliente> c;
    if (id > 0) c = NovoClienteModel()->find(id);
    if (!c || c->GetID() <= 0) {
        // Leaving the search without a client clears the one selected before, and also resets the
        // start date and the situation.
        btnLimpaClienteClick();
        return;
    }
    Cliente = c;
    MostraCliente();
    EditIDCliente->setEnabled(false);
    FiltraPorCliente();
}

// Choosing a client shows what is pending since the first purchase. The start date moves back to
// the first sale when there is one, and situation 2, Pendentes, is selected; the end date and the
// other filters stay.
void TVendasView::FiltraPorCliente()
{
    // Without this, DefineSituacao would reload the list through idToggled before the explicit
    // load below, giving two queries for one choice.
    Iniciado = false;
    const QDate primeira = NovoVendaModel()->dataPrimeiraVenda(Cliente ? Cliente->GetID() : 0);
    if (primeira.isValid()) dtpInicio->setDate(primeira);
    DefineSituacao(2);
    Iniciado = true;
    CarregaDados();
}

// Undoes what FiltraPorCliente changed: the client, the start date and the situation. The end
// date, type, payment form and active flag keep the values the user gave them.
void TVendasView::btnLimpaClienteClick()
{
    Cliente = ClienteVazio();
    MostraCliente();
    Iniciado = false;
    dtpInicio->setDate(Tools->PrimeiroDiaMes(PosComum::HojeDoCaixa()));
    DefineSituacao(0);
    Iniciado = true;
    CarregaDados();
}

void TVendasView::AlternaIDCliente()
{
    EditIDCliente->setEnabled(!EditIDCliente->isEnabled());
    // The focus comes after the field is enabled, because a disabled widget cannot take it.
    if (EditIDCliente->isEnabled()) EditIDCliente->setFocus();
}

void TVendasView::ProximoTipoVenda()
{
    RadioGroupTipoVenda.value(TipoVenda())->setFocus();
    // The remainder wraps the choice around: from index 4, (4 + 1) % 5 gives 0, Todas. The reload
    // comes from the signal of the button.
    DefineTipoVenda((TipoVenda() + 1) % int(RadioGroupTipoVenda.size()));
}

void TVendasView::ProximaSituacao()
{
    RadioGroupSituacao.value(Situacao())->setFocus();
    // Same cycle with four options: from 3, Estornadas, it returns to 0.
    DefineSituacao((Situacao() + 1) % int(RadioGroupSituacao.size()));
}

void TVendasView::CheckBoxAtivosChange()
{
    // The caption changes before the filter call, which may return at once. So when RestauraFiltro
    // sets the box with Iniciado false, the button still shows the right action.
    // btnExcluirVendaClick reads the same box, so caption and action agree.
    LegendaExcluir(btnExcluirVenda, CheckBoxAtivos->isChecked(), QStringLiteral("&Excluir Venda"),
                   QStringLiteral("E - Excluir a Venda em Foco"), QStringLiteral("R&estaurar Venda"),
                   QStringLiteral("E - Restaurar a Venda em Foco"));
    btnFiltrarClick();
}

void TVendasView::btnFiltrarClick()
{
    // Lets code change several filters in a row and load once at the end. Signals from the radio
    // groups and from the active box arrive here too.
    if (!Iniciado) return;
    CarregaDados();
}

// Stores the filter and the sale in focus in the navigator. The keys must match those read in
// RestauraFiltro: a key written differently comes back as zero, false or an invalid date without
// an error. Without a navigator nothing is stored.
void TVendasView::SalvaFiltro()
{
    INavegador* nav = Navegador();
    if (!nav) return;
    TFiltroVendas f;
    // Tells a stored filter from an empty one; RestauraFiltro ignores the content when this is
    // false.
    f.Salvo = true;
    f.Valores[QStringLiteral("IDCliente")] = Cliente ? Cliente->GetID() : 0;
    f.Valores[QStringLiteral("TipoVenda")] = TipoVenda();
    f.Valores[QStringLiteral("Situacao")] = Situacao();
    f.Valores[QStringLiteral("IDForma")] = ComboID(ComboBoxFormaPagamento);
    f.Valores[QStringLiteral("Inicio")] = dtpInicio->date();
    f.Valores[QStringLiteral("Fim")] = dtpFim->date();
    f.Valores[QStringLiteral("Ativo")] = CheckBoxAtivos->isChecked();
    f.Valores[QStringLiteral("IDVenda")] = IDVendaEmFoco();
    nav->GuardaFiltroVendas(f);
}

// Returns true only when it has applied the filter and loaded the list, so on false the caller
// must load.
bool TVendasView::RestauraFiltro()
{
    INavegador* nav = Navegador();
    if (!nav) return false;
    const TFiltroVendas f = nav->RetiraFiltroVendas();
    // In linking mode the list starts with the default filter. isVisibleTo is used because it
    // answers for the button within this view even while the view itself is not yet on screen,
    // when isVisible would be false.
    if (!f.Salvo || btnVincular->isVisibleTo(this)) return false;
    Iniciado = false;
    const int idCliente = f.Valores.value(QStringLiteral("IDCliente")).toInt();
    Cliente = idCliente > 0 ? NovoClienteModel()->find(idCliente) : ClienteVazio();
    // find may give no client for the stored ID; the empty client then takes its place, so the
    // list shows all clients.
    if (!Cliente) Cliente = ClienteVazio();
    MostraCliente();
    EditIDCliente->setEnabled(false);
    DefineTipoVenda(f.Valores.value(QStringLiteral("TipoVenda")).toInt());
    DefineSituacao(f.Valores.value(QStringLiteral("Situacao")).toInt());
    dtpInicio->setDate(f.Valores.value(QStringLiteral("Inicio")).toDate());
    dtpFim->setDate(f.Valores.value(QStringLiteral("Fim")).toDate());
    CheckBoxAtivos->setChecked(f.Valores.value(QStringLiteral("Ativo")).toBool());
    // A payment form that the combo no longer offers falls back to the first entry.
    if (!SelecionaComboID(ComboBoxFormaPagamento, f.Valores.value(QStringLiteral("IDForma")).toInt()))
        ComboBoxFormaPagamento->setCurrentIndex(0);
    Iniciado = true;
    CarregaDados();
    const int idVenda = f.Valores.value(QStringLiteral("IDVenda")).toInt();
    // CarregaDados has placed the focus by the row current before it, so the stored sale is
    // selected only afterwards.
    if (idVenda > 0) PosicionaVenda(idVenda);
    return true;
}

// Brings a sale that is outside the current filter into view: the period becomes the month of the
// sale, and type, situation and payment form go back to the first option. A sale dated 17/03 gives
// 01/03 to 31/03. If its header cannot be read or has no valid date, the filter is left untouched.
void TVendasView::LocalizaVenda(int idVenda)
{
    QDate data;
    QTime hora;
    QString tipo, operador;
    int pdv = 0;
    if (!NovoVendaModel()->cabecalhoCupom(idVenda, data, hora, tipo, pdv, operador) || !data.isValid()) return;
    Iniciado = false;
    dtpInicio->setDate(Tools->PrimeiroDiaMes(data));
    dtpFim->setDate(Tools->UltimoDiaMes(data).date());
    DefineTipoVenda(0);
    DefineSituacao(0);
    ComboBoxFormaPagamento->setCurrentIndex(0);
    Iniciado = true;
    CarregaDados();
    PosicionaVenda(idVenda);
}

void TVendasView::btnItensVendaClick()
{
    if (QtdRegistros == 0) return;
    // Stored before the screen changes, so that on return RestauraFiltro finds the same list and
    // row.
    SalvaFiltro();
    if (INavegador* nav = Navegador()) {
        // The ID goes to the navigator before the screen opens, because a screen may read it while
        // starting, as Iniciar does here.
        nav->DefineIDTela(IDVendaEmFoco());
        nav->AbreTela(TTelaId::VendaItens);
    }
}

void TVendasView::btnParcelasClick()
{
    SalvaFiltro();
    if (INavegador* nav = Navegador()) {
        nav->DefineIDTela(IDVendaEmFoco());
        nav->AbreTela(TTelaId::VendaParcelas);
    }
}

void TVendasView::btnPagamentosClick()
{
    if (QtdRegistros == 0) return;
    SalvaFiltro();
    if (INavegador* nav = Navegador()) {
        nav->DefineIDTela(IDVendaEmFoco());
        nav->AbreTela(TTelaId::VendaPagamentos);
    }
}

// Deletes or restores the sale in focus, according to the active box. The steps go from refusal by
// rule, to confirmation, justification, credit check on restoring, and only then the write. Giving
// up or being refused at any of them leaves the sale unchanged by the later ones.
void TVendasView::btnExcluirVendaClick()
{
    if (QtdRegistros <= 0 || BufDados->rowCount() == 0) return;
    const bool excluir = CheckBoxAtivos->isChecked();
    // Row and values are read before any dialog, and nothing reloads the list until the write is
    // done, so the row number stays good for the credit check below.
    const int linha = LinhaAtual(DBGridDados);
    const int id = Inteiro(BufDados, linha, QStringLiteral("ID"));
    const QString cliente = Texto(BufDados, linha, QStringLiteral("CLIENTE"));
    // This is VALOR_VENDA, not the VALOR shown in the grid, which leaves out what went back to the
    // client.
    const Currency valor = Valor(BufDados, linha, QStringLiteral("VALOR_VENDA"));
    // A nota em vigor e o caixa fechado recusam antes de perguntar qualquer
    // coisa ao usuário; a gravação confere de novo.
    auto controle = NovoVendaController();
    if (!controle->PodeExcluirRestaurarVenda(id, excluir)) {
        // A venda de caixa fechado pode ter sido estornada no lugar da exclusão.
        CarregaDados();
        return;
    }
    // Client and amount go in through one arg call, which replaces both marks in a single pass.
    // With separate calls, a client name containing "%4" would receive the amount in its place.
    QString pergunta = QStringLiteral("Confirma %1 da Venda Nº %2 de %3 no valor de R$ %4?")
                           .arg(excluir ? QStringLiteral("a EXCLUSÃO") : QStringLiteral("a RESTAURAÇÃO"))
                           .arg(id)
                           .arg(cliente, valor.ParaTextoBR());
    if (excluir)
        pergunta += QStringLiteral("\r\nAs parcelas e pagamentos dela deixam de contar enquanto a venda estiver excluída.");
    if (!Tools->Confirma(excluir ? QStringLiteral("Excluir Venda") : QStringLiteral("Restaurar Venda"), pergunta)) return;
    QString justificativa;
    if (!Tools->InputTexto(excluir ? QStringLiteral("Justificativa da Exclusão")
                                   : QStringLiteral("Justificativa da Restauração"),
                           justificativa, true, false, false))
        return;
    // Only restoring needs this check: the unpaid part of the sale would count against the client
    // again. RESTANTE is therefore the amount tested, not the full value.
    if (!excluir && !controle->VerificaCredito(Inteiro(BufDados, linha, QStringLiteral("ID_CLIENTE")),
                                               QStringLiteral("Restaurar Venda"),
                                               Valor(BufDados, linha, QStringLiteral("RESTANTE"))))
        return;
    // On false it stops with no success message and no reload.
    if (!controle->ExcluirRestaurarVenda(id, excluir, cliente, valor, justificativa)) return;
    CarregaDados();
    Tools->Sucesso(excluir ? QStringLiteral("Venda excluída!") : QStringLiteral("Venda restaurada!"));
}

void TVendasView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    const QString titulo = QStringLiteral("Imprimir Venda");
    if (BufDados->rowCount() == 0) {
        Tools->Aviso(titulo, QStringLiteral("Selecione uma venda para imprimir."));
        return;
    }
    const int id = IDVendaEmFoco();
    // As handled below, 6 is the first option, the 80mm receipt, and 7 the second, the A4 sheet.
    // Another answer prints nothing.
    const int opcao = Tools->ConfirmaOpcoes(titulo, QStringLiteral("Como imprimir a venda nº %1?").arg(id),
                                            QStringLiteral("Cupom 80mm"), QStringLiteral("Folha A4"), 7);
    if (opcao == 6) {
        NovoCupomController()->ImprimeVenda(id);
        return;
    }
    if (opcao != 7) return;
    // The three buffers are filled again for each A4 print, so nothing from the sale printed
    // before remains in use.
    NovoVendaItemModel()->get(*BufItens, id);
    NovoParcelaModel()->get(*BufParcelas, id, false, true, false);
    NovoPagamentoModel()->get(*BufPagamentos, id, true);
    // Each print starts from the same point of the zebra: the first band is white, whatever the
    // previous print left.
    Zebra = false;
    QVariantMap variaveis;
    // The values are computed now, from the row in focus, and passed ready to the report. A name
    // added here also needs a branch in ReportGetValue, or it goes out as an empty value.
    for (const char* nome :
         {"Numero", "DataVenda", "HoraVenda", "TipoVenda", "Cliente", "ValorTotal", "TotalPago", "Restante", "Troco"})
        variaveis.insert(QString::fromLatin1(nome), ReportGetValue(QString::fromLatin1(nome)));
    ImpressaoRelatorio().ImprimeRelatorio(
        QStringLiteral("venda.lrf"),
        {{QStringLiteral("BufItens"), BufItens},
         {QStringLiteral("BufParcelas"), BufParcelas},
         {QStringLiteral("BufPagamentos"), BufPagamentos}},
        variaveis, 0, 0, [this](TObjetoRelatorio& objeto, TRelatorio&) { ReportEnterRect(objeto); });
}

// Gives the header values of the report, taken from the focused row of BufDados and not from the
// print buffers. Money leaves already formatted as text. An unknown name returns an invalid
// QVariant.
QVariant TVendasView::ReportGetValue(const QString& nome)
{
    const int l = LinhaAtual(DBGridDados);
    if (nome == QLatin1String("Numero")) return Inteiro(BufDados, l, QStringLiteral("ID"));
    if (nome == QLatin1String("DataVenda")) return Texto(BufDados, l, QStringLiteral("DATA"));
    if (nome == QLatin1String("HoraVenda")) return Texto(BufDados, l, QStringLiteral("HORA"));
    if (nome == QLatin1String("TipoVenda")) return Texto(BufDados, l, QStringLiteral("TIPO"));
    if (nome == QLatin1String("Cliente")) return Texto(BufDados, l, QStringLiteral("CLIENTE"));
    if (nome == QLatin1String("ValorTotal")) return Dinheiro(Valor(BufDados, l, QStringLiteral("VALOR_VENDA")));
    if (nome == QLatin1String("TotalPago")) return Dinheiro(Valor(BufDados, l, QStringLiteral("PAGO")));
    if (nome == QLatin1String("Restante")) return Dinheiro(Valor(BufDados, l, QStringLiteral("RESTANTE")));
    if (nome == QLatin1String("Troco")) return Dinheiro(Valor(BufDados, l, QStringLiteral("TROCO")));
    return {};
}

void TVendasView::ReportEnterRect(TObjetoRelatorio& objeto)
{
    // Other shapes leave both colour and flag alone, so the alternation counts only the bands:
    // white, grey, white.
    if (!objeto.Nome.startsWith(QLatin1String("ShapeZebra"))) return;
    objeto.Fundo = Zebra ? QColor(0xF0, 0xF0, 0xF0) : QColor(0xFF, 0xFF, 0xFF);
    Zebra = !Zebra;
}

// Builds the status line for the sale in focus. It runs when the current row changes and at the
// end of each load, and queries the database each time. A full refund without a note in force is
// tested first, then a missing or unanswered note, and last the note with an answer.
void TVendasView::AtualizaStatusFiscal()
{
    QPalette p = LabelcStatNF->palette();
    if (BufDados->rowCount() == 0) {
        LabelcStatNF->setText(QStringLiteral("Status Fiscal:"));
        LabelcStatNF->setToolTip(QString());
        // Back to the colours of the view, otherwise the red or blue of the last sale would stay
        // on an empty list.
        LabelcStatNF->setPalette(palette());
        return;
    }
    const int idVenda = IDVendaEmFoco();
    int numero = 0, cStat = 0;
    QString motivo;
    const bool tem = NovoNFModel()->statusFiscalVenda(idVenda, numero, cStat, motivo);
    motivo = motivo.trimmed();
    // A venda estornada diz isso antes da nota: inteira, sem nota em vigor,
    // ela não está pendente de nada.
    TEstornoDaVenda estorno;
    NovoVendaModel()->dadosEstorno(idVenda, estorno);
    QString estornada = TextoEstornoDaVenda(estorno);
    if (!estornada.isEmpty()) estornada = QStringLiteral("Venda ") + estornada;
    // Purple sets this case apart from the red of a pending note. It comes before the pending test
    // because the same sale would satisfy that one too.
    if (estorno.Devolvida && (!tem || motivo.isEmpty())) {
        LabelcStatNF->setText(QStringLiteral("Status: ") + estornada + QStringLiteral(" - sem NF em vigor"));
        LabelcStatNF->setToolTip(QString());
        p.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x80));
    } else if (!tem || motivo.isEmpty()) {
        QString t = QStringLiteral("Status Fiscal: Pendente de Emissão fiscal");
        // A note that exists but has no reason text is reported as a draft with its number, still
        // pending.
        if (tem) t += QStringLiteral(" (NF nº %1 em rascunho)").arg(numero);
        if (!estornada.isEmpty()) t = estornada + QStringLiteral(" - ") + t;
        LabelcStatNF->setText(t);
        LabelcStatNF->setToolTip(QString());
        p.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    } else {
        // With number 312, reason "Autorizado o uso da NF-e" and cStat 100, the line reads "Status
        // Fiscal: NF nº 312 - Autorizado o uso da NF-e [100]". A partial or full refund is put in
        // front of it.
        LabelcStatNF->setText((estornada.isEmpty() ? QString() : estornada + QStringLiteral(" - ")) +
                              QStringLiteral("Status Fiscal: NF nº %1 - %2 [%3]").arg(numero).arg(motivo).arg(cStat));
        LabelcStatNF->setToolTip(motivo);
        // These three codes paint the line blue; another code paints it red.
        const bool autorizada = cStat == 100 || cStat == 120 || cStat == 150;
        p.setColor(QPalette::WindowText, autorizada ? QColor(0x00, 0x00, 0xFF) : QColor(0xFF, 0x00, 0x00));
    }
    LabelcStatNF->setPalette(p);
}

void TVendasView::DataSourceDadosDataChange()
{
    AtualizaStatusFiscal();
}

// A venda estornada (o dinheiro dela já voltou ao cliente no caixa aberto)
// só ganha nota nova depois de uma pergunta que diz isso.
bool TVendasView::ConfirmaNotaDeVendaEstornada(int idVenda, int modelo, bool& aceita)
{
    // The result says whether to go on, while aceita says whether the user agreed to a question
    // about the refund. A sale with nothing refunded returns true with aceita false, since nothing
    // was asked. Callers pass aceita on to the controller, so the two must not be mixed up.
    aceita = false;
    TEstornoDaVenda estorno;
    if (!NovoVendaModel()->dadosEstorno(idVenda, estorno) || (!estorno.Devolvida && estorno.Estornado <= Currency()))
        return true;
    const QString doc = modelo == 55 ? QStringLiteral("NF-e") : QStringLiteral("NFC-e");
    // The assignment inside the return gives the same answer to both outputs. Devolvida is tested
    // first, so a fully refunded sale gets the stronger text even though its Estornado is also
    // above zero.
    if (estorno.Devolvida)
        return aceita = Tools->Confirma(QStringLiteral("Gerar NF"),
                               QStringLiteral("A Venda Nº %1 foi ESTORNADA inteira: R$ %2 já foram devolvidos ao "
                                              "cliente no caixa, e o que estava em aberto foi cancelado. Uma %3 nova "
                                              "declara à SEFAZ uma venda que foi desfeita.\r\n"
                                              "Emitir a %3 desta venda estornada mesmo assim?")
                                   .arg(idVenda)
                                   .arg(estorno.Estornado.ParaTextoBR(), doc));
    // Reached when only part went back: with 100,00 received and 30,00 returned, the question says
    // R$ 30,00 of the R$ 100,00.
    return aceita = Tools->Confirma(QStringLiteral("Gerar NF"),
                           QStringLiteral("A Venda Nº %1 foi ESTORNADA EM PARTE: R$ %2 dos R$ %3 que ela recebeu já "
                                          "voltaram ao cliente no caixa. Uma %4 nova declara a venda inteira, como "
                                          "se nada tivesse voltado.\r\n"
                                          "Emitir a %4 desta venda estornada em parte mesmo assim?")
                               .arg(idVenda)
                               .arg(estorno.Estornado.ParaTextoBR(), estorno.Recebido.ParaTextoBR(), doc));
}

// Generates note model 65 or 55 for the sale in focus. A sale with a linked note does not simply
// get another one: the state of the existing note decides between resuming it, printing it, or
// unlinking it and issuing anew.
void TVendasView::GeraNF(int modelo)
{
    const QString titulo = QStringLiteral("Gerar NF");
    if (BufDados->rowCount() == 0) {
        Tools->Aviso(titulo, QStringLiteral("Selecione uma venda para gerar a NF."));
        return;
    }
    if (!CheckBoxAtivos->isChecked()) {
        Tools->Aviso(titulo, QStringLiteral("Esta venda está EXCLUÍDA. Restaure a venda antes de gerar a NF."));
        return;
    }
    const int idVenda = IDVendaEmFoco();
    int idNF = 0, modeloNF = 0, numero = 0;
    QDate data;
    if (NovoNFModel()->vendaVinculada(idVenda, idNF, modeloNF, numero, data)) {
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(idNF, nf);
        // A link whose note cannot be loaded gets -1 and falls into the default branch, where it
        // is unlinked and a new note is issued.
        const int situacao = nf ? nf->GetSITUACAO() : -1;
        switch (situacao) {
        case snRascunho:
        case snTransmitindo:
        case snRejeitada:
            ResolveNFPendente(nf);
            // The user may have transmitted or queried the note in that call, so the line is read
            // again. The requested model is not used here: the existing note keeps its own.
            AtualizaStatusFiscal();
            return;
        // An authorised note is only printed again; issuing another would declare the same sale
        // twice.
        case snAutorizada: NovoNFController()->Imprime(idNF, 0); return;
        default:
            bool aceita = false;
            // The question comes before the unlinking, so answering no leaves the sale still tied
            // to its old note. If the unlinking fails, nothing is issued.
            if (!ConfirmaNotaDeVendaEstornada(idVenda, modelo, aceita)) return;
            if (!NovoNFModel()->desvinculaVenda(idNF)) return;
            NovoNFController()->VendaEstornadaAceita(aceita).EmiteDaVenda(idVenda, modelo, QString());
            AtualizaStatusFiscal();
            return;
        }
    }
    // No note is linked to the sale: only the refund question stands between the request and the
    // emission.
    bool aceita = false;
    if (!ConfirmaNotaDeVendaEstornada(idVenda, modelo, aceita)) return;
    NovoNFController()->VendaEstornadaAceita(aceita).EmiteDaVenda(idVenda, modelo, QString());
    AtualizaStatusFiscal();
}

// Takes up a note that is a draft, in transmission or rejected. The pointer must not be null, as
// it is used at once. A draft may be transmitted directly, while one that may have reached SEFAZ
// is queried first.
void TVendasView::ResolveNFPendente(const std::shared_ptr<INF>& nf)
{
    const QString titulo = QStringLiteral("Gerar NF");
    const int id = nf->GetID();
    const QString doc = nf->GetMODELO() == 55 ? QStringLiteral("NF-e") : QStringLiteral("NFC-e");
    auto controle = NovoNFController();

    if (nf->GetSITUACAO() == snRascunho) {
        // A NF-e da venda é completada na edição, quando há a tela dela.
        if (nf->GetMODELO() == 55 && JanelaNF()) {
            // The draft is handed to the edit screen and the method ends; transmission is left to
            // the user there. Without that screen, or for an NFC-e, the question below is asked
            // instead.
            controle->Modo(2).ID(id).Modelo(55).AbreCadastro();
            return;
        }
        if (!Tools->Confirma(titulo, QStringLiteral("A %1 nº %2 desta venda está em RASCUNHO: ainda não foi transmitida."
                                                    "\r\n\r\nTransmitir agora?")
                                         .arg(doc)
                                         .arg(nf->GetNNF())))
            return;
        // The draft is rebuilt from the sale before it goes out, and if that fails nothing is
        // transmitted.
        if (NovoNFVendaModel()->refazDaVenda(id)) controle->Transmite(id);
        return;
    }

    // Gerada de novo pela venda, a NFC-e em rascunho ou rejeitada sai refeita
    // da venda como ela está agora (refazDaVenda): itens e pagamentos mudados
    // depois da primeira tentativa, com os estornos, nunca os de antes.

    // Transmitindo, ou rejeitada depois de enviada: a SEFAZ pode ter
    // autorizado e a resposta não ter chegado. Primeiro a consulta; sem
    // resposta dela (a mensagem já disse o porquê), nada de mandar de novo.
    const bool enviada = nf->GetSITUACAO() == snTransmitindo || !nf->GetCHAVE().trimmed().isEmpty();
    if (enviada && !controle->Consulta(id)) return;
    // The query may have changed the stored note, so it is read again and the object received as
    // parameter is no longer used for the decision. If SEFAZ turns out to have authorised it, the
    // state is no longer rejected and the method ends without sending.
    std::shared_ptr<INF> atual;
    NovoNFModel()->find(id, atual);
    if (!atual || atual->GetSITUACAO() != snRejeitada) return;

    // Na fila da contingência, ou enviada e sem a confirmação da SEFAZ: a nota
    // não está rejeitada, e vai como está (a mesma chave, o mesmo documento).
    if (NFComEnvioPendente(id)) {
        const QString pergunta =
            NFAguardandoConfirmacao(id)
                ? QStringLiteral("A %1 nº %2 desta venda foi ENVIADA à SEFAZ e aguarda a confirmação.\r\n\r\n"
                                 "Transmitir agora? A consulta vem antes, e o MESMO documento vai de novo só se a "
                                 "SEFAZ não o tiver.")
                      .arg(doc)
                      .arg(atual->GetNNF())
                : QStringLiteral("A %1 nº %2 desta venda foi emitida em CONTINGÊNCIA: o DANFCe vale para o "
                                 "consumidor, e a nota aguarda a transmissão, que o programa faz sozinho (a mesma "
                                 "nota, com a mesma chave).\r\n\r\nTransmitir agora?")
                      .arg(doc)
                      .arg(atual->GetNNF());
        // There is no refazDaVenda on this path, on purpose of the rule above: rebuilding would
        // change a document that may already be with SEFAZ or in the hands of the consumer.
        if (Tools->Confirma(titulo, pergunta)) controle->Transmite(id);
        return;
    }

    const QString motivo = atual->GetXMOTIVO().trimmed();
    // Without a reason the message just says REJEITADA, with no empty brackets after it. The text
    // is inserted by the last arg call, so a percent mark inside it is not taken for a
    // placeholder.
    const QString rejeicao = motivo.isEmpty() ? QString()
                                              : QStringLiteral(" (cStat %1 - %2)").arg(atual->GetCSTAT()).arg(motivo);
    if (!Tools->Confirma(titulo, QStringLiteral("A %1 nº %2 desta venda está REJEITADA%3.\r\n\r\nTransmitir de novo "
                                                "agora?\r\n\r\nSe o motivo for um dado da nota (produto, cliente, "
                                                "tributação), transmitir de novo dá a mesma rejeição: corrija a nota na "
                                                "tela de Notas Fiscais ou chame o suporte.")
                                     .arg(doc)
                                     .arg(atual->GetNNF())
                                     .arg(rejeicao)))
        return;
    // Here the rejection is confirmed, so the note can be rebuilt with the present data of the
    // sale. Transmission depends on the rebuild having worked.
    if (NovoNFVendaModel()->refazDaVenda(id)) controle->Transmite(id);
}

void TVendasView::btnGerarNFCClick()
{
    if (btnGerarNFC->isEnabled()) GeraNF(65);
}

void TVendasView::btnGerarNFEClick()
{
    if (btnGerarNFE->isEnabled()) GeraNF(55);
}

void TVendasView::btnVincularClick()
{
    // Outside linking mode the button is hidden and IDRetorno may hold no note, so the action ends
    // here.
    if (!btnVincular->isVisibleTo(this)) return;
    if (QtdRegistros == 0) {
        Tools->Aviso(QStringLiteral("%1 - %2").arg(ClasseVendasView, QStringLiteral("btnVincularClick")),
                     QStringLiteral("Não há venda selecionada para vincular à NF!"));
        return;
    }
    // The screen is left only when the link was made; otherwise the user stays on the list and can
    // choose another sale.
    if (NovoNFController()->VinculaVenda(IDRetorno, IDVendaEmFoco())) VoltaParaNF();
}

// Returns to the fiscal note that opened this screen, passing its ID back first. The result says
// that the return belongs to a note screen, and is true even with no navigator, so btnFecharClick
// does not try a second destination.
bool TVendasView::VoltaParaNF()
{
    if (TelaRetorno != TTelaId::NFCe && TelaRetorno != TTelaId::NFe) return false;
    if (INavegador* nav = Navegador()) {
        nav->DefineIDTela(IDRetorno);
        nav->AbreTela(TelaRetorno);
    }
    return true;
}

void TVendasView::btnFecharClick()
{
    // Closing in linking mode goes back to the note without linking anything. In the other cases
    // the navigator says which screen comes next.
    if (VoltaParaNF()) return;
    if (INavegador* nav = Navegador()) nav->AbreTela(nav->TelaDeVolta());
}

void TVendasView::btnCalcClick()
{
    Tools->Calculadora();
}

void TVendasView::resizeEvent(QResizeEvent* evento)
{
    // The base class handles the event first, then the columns are fitted to the new width.
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

void TVendasView::FrameResize()
{
    // Resize events that arrive while the view is being built, or while filters are being changed
    // in code, are skipped. CarregaDados calls this method again at its end, so the widths catch
    // up.
    if (!Iniciado) return;
    // The fixed columns add up to 510 pixels, so the 533 leaves 23 spare. With a viewport of 1033
    // the rest is 500: TIPO gets 150 and CLIENTE 350. Below 533 the rest is 0 and each of the two
    // gets 1 pixel. A change to a fixed width in Colunas needs the same change here.
    const int resto = std::max(DBGridDados->viewport()->width() - 533, 0);
    // Works on a copy because the list in Colunas is shared and constant; the computed widths
    // apply only to this call.
    QList<TColunaGrade> colunas = Colunas();
    for (TColunaGrade& c : colunas) {
        if (c.Campo == QLatin1String("TIPO")) c.Largura = std::max(int(resto * 0.3), 1);
        if (c.Campo == QLatin1String("CLIENTE")) c.Largura = std::max(int(resto * 0.7), 1);
    }
    AjustaLarguras(DBGridDados, colunas, 0);
}
