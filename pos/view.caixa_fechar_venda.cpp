/*
 * Settles the terminal's cart: shows its totals, picks the customer, collects payments or
 * instalments and chooses the document to issue. Iniciar() reads the cart and fills the combos.
 * From then on the in-memory grids BufPagamentos and BufParcelas hold what was launched, and
 * AtualizaTotais() derives from them the amount left and the state of the controls. Choices
 * cascade: the customer decides the sale types, the sale type decides the payment forms, and the
 * form decides the card brand and value boxes. The sale is recorded from btnFecharVendaClick(),
 * which copies both grids into lists and passes them to FechaVendaComNF().
 */
#include "pos/view.caixa_fechar_venda.h"

#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "widgets/QuorNavegador.h"
#include "widgets/QuorTeclado.h"
#include "data/QuorDB.h"
#include "masterdata/controller.cliente.h"
#include "masterdata/dbo.cliente.h"
#include "masterdata/model.cliente.h"
#include "platform/DocumentosBR.h"
#include "platform/ValorDigitado.h"
#include "pos/controller.cupom.h"
#include "issuing/nfe/controller.nf.h"
#include "pos/controller.venda.h"
#include "pos/model.caixa_item.h"
#include "pos/model.parcela.h"
#include "pos/view.janelas_caixa.h"
#include "pos/model.pos_comum.h"

#include <QApplication>
#include <QCheckBox>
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
#include <QVBoxLayout>

namespace {

const QString ClasseCaixaFecharVendaView = QStringLiteral("TCaixaFecharVendaView");
const QString Titulo = QStringLiteral("Fechar Venda");

// Colunas dos conjuntos em memória.
enum { cTipo, cIdent, cValor, cTroco, cForma, cBandeira };
// Both enums follow the order of the header labels in MontaGrades() and of the items in each
// appendRow(). Moving a column means changing all three places together.
enum { pVencimento, pParcela, pValor };

// Reads the value kept under Qt::UserRole, not the text on show, so the Brazilian formatting never
// enters the sums. Text that does not parse counts as zero. The item must exist, since the pointer
// is used unchecked.
Currency Celula(const QStandardItemModel* d, int linha, int coluna)
{
    return Currency::DeTexto(d->item(linha, coluna)->data(Qt::UserRole).toString()).value_or(Currency());
}

// An empty grid adds up to zero, which is why the totals need no special case before the first
// payment.
Currency Soma(const QStandardItemModel* d, int coluna)
{
    Currency s;
    for (int i = 0; i < d->rowCount(); ++i) s += Celula(d, i, coluna);
    return s;
}

// Stores the amount twice: ParaTextoBR() for the eye and ParaTexto() under Qt::UserRole, the form
// that Celula() parses back. A cell built without the second one would be summed as zero.
QStandardItem* ItemValor(Currency v)
{
    auto* i = new QStandardItem(v.ParaTextoBR());
    i->setData(v.ParaTexto(), Qt::UserRole);
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// Keeps the number itself under Qt::UserRole, where the closing step reads the codes of the hidden
// columns.
QStandardItem* ItemInteiro(int v)
{
    auto* i = new QStandardItem(QString::number(v));
    i->setData(v, Qt::UserRole);
    return i;
}

void Cor(QLabel* l, const char* cor)
{
    l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QString::fromLatin1(cor)));
}

QLabel* Rotulo(QWidget* dono, const QString& nome, const QString& texto = {})
{
    auto* l = new QLabel(texto, dono);
    l->setObjectName(nome);
    return l;
}

} // namespace

// Builds the whole screen with an empty sale. Customer 1 is set here so that Cliente is never null
// for the methods that read its ID; cart totals and combo contents come later, in Iniciar().
TCaixaFecharVendaView::TCaixaFecharVendaView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("CaixaFecharVendaView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    auto* titulo = new QLabel(QStringLiteral("Fechar Venda:"), this);
    QFont f = titulo->font();
    f.setPointSize(16);
    f.setBold(true);
    titulo->setFont(f);
    btnFechar = new TBotao(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->SetCaption(QStringLiteral("X"));
    btnFechar->setToolTip(QStringLiteral("Fechar - ESC"));
    btnFechar->setFixedWidth(40);
    btnFechar->OnClick = [this] { btnFecharClick(); };
    topo->addWidget(titulo, 1);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    // Totais.
    auto* totais = new QHBoxLayout();
    // Takes the label pointer by reference, so the group box, its label and the class member are
    // all set up by one call. Each group is added to the row in the order of the calls below.
    auto totalEm = [&](const QString& grupo, QLabel*& rotulo, const QString& nome) {
        auto* g = new QGroupBox(grupo, this);
        auto* l = new QVBoxLayout(g);
        rotulo = Rotulo(g, nome, QStringLiteral("R$ 0,00"));
        QFont fv = rotulo->font();
        fv.setPointSize(16);
        rotulo->setFont(fv);
        rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->addWidget(rotulo);
        totais->addWidget(g);
    };
    totalEm(QStringLiteral("Total da Venda"), LabelTotalVenda, QStringLiteral("LabelTotalVenda"));
    totalEm(QStringLiteral("Total Pago"), LabelTotalPago, QStringLiteral("LabelTotalPago"));
    totalEm(QStringLiteral("Troco"), LabelTroco, QStringLiteral("LabelTroco"));
    totalEm(QStringLiteral("Total dos Descontos"), LabelTotalDescontos, QStringLiteral("LabelTotalDescontos"));
    totalEm(QStringLiteral("Restante"), LabelRestante, QStringLiteral("LabelRestante"));
    arranjo->addLayout(totais);

    // Common recipe for the action buttons. The handler arrives as a member pointer and is
    // captured by value, because the parameter is gone by the time the click happens.
    auto botao = [this](const QString& nome, const QString& legenda, void (TCaixaFecharVendaView::*t)()) {
        auto* b = new TBotao(this);
        b->setObjectName(nome);
        b->SetCaption(legenda);
        b->AjustaLarguraALegenda(); // a tecla de atalho da legenda inteira à vista
        b->setToolTip(legenda);
        b->SetIntervaloClique(0);
        // No Tab, como todo botão; o Enter dos campos segue de campo em campo.
        b->setProperty(ForaDaVoltaDoEnter, true);
        b->OnClick = [this, t] { (this->*t)(); };
        return b;
    };

    // Cliente.
    auto* cliente = new QGridLayout();
    EditIDCliente = new QLineEdit(this);
    EditIDCliente->setObjectName(QStringLiteral("EditIDCliente"));
    EditIDCliente->setFixedWidth(90);
    btnBuscaCliente = botao(QStringLiteral("btnBuscaCliente"), QStringLiteral("F2 - Buscar Cliente"),
                            &TCaixaFecharVendaView::btnBuscaClienteClick);
    btnLimpaCliente = botao(QStringLiteral("btnLimpaCliente"), QStringLiteral("F3 - Limpar Cliente"),
                            &TCaixaFecharVendaView::btnLimpaClienteClick);
    btnEditaDadosCliente = botao(QStringLiteral("btnEditaDadosCliente"), QStringLiteral("F4 - Cadastrar / Editar Cliente"),
                                 &TCaixaFecharVendaView::btnEditaDadosClienteClick);
    LabelCliente = Rotulo(this, QStringLiteral("LabelCliente"), QStringLiteral("Consumidor sem cadastro"));
    // Numa janela de 1024 de largura a linha do cliente cabe inteira: o nome
    // quebra em duas linhas em vez de empurrar o documento e o resto da tela
    // para fora da vista.
    LabelCliente->setWordWrap(true);
    // With word wrap on, this floor keeps the first two words of the default text on one line; the
    // rest may wrap below them.
    LabelCliente->setMinimumWidth(LabelCliente->fontMetrics().horizontalAdvance(QStringLiteral("Consumidor sem")) + 4);
    EditDocCliente = new QLineEdit(this);
    EditDocCliente->setObjectName(QStringLiteral("EditDocCliente"));
    // O documento é CPF ou CNPJ: o campo mostra o CNPJ com a máscara inteiro.
    EditDocCliente->setMinimumWidth(EditDocCliente->fontMetrics().horizontalAdvance(QStringLiteral("00.000.000/0000-00")) +
                                    16);
    cliente->addWidget(new QLabel(QStringLiteral("F1 - Cód Cliente"), this), 0, 0);
    cliente->addWidget(EditIDCliente, 1, 0);
    cliente->addWidget(LabelCliente, 1, 1);
    cliente->addWidget(btnBuscaCliente, 1, 2);
    cliente->addWidget(btnLimpaCliente, 1, 3);
    cliente->addWidget(btnEditaDadosCliente, 1, 4);
    cliente->addWidget(new QLabel(QStringLiteral("Documento do Cliente"), this), 0, 5);
    cliente->addWidget(EditDocCliente, 1, 5);
    arranjo->addLayout(cliente);

    // Pagamento.
    auto* pagamento = new QGridLayout();
    auto combo = [this](const QString& nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(nome);
        return c;
    };
    ComboBoxTipoVenda = combo(QStringLiteral("ComboBoxTipoVenda"));
    // Largo para o tipo mais comprido ("PARCELADA", "CONSIGNADA") inteiro.
    ComboBoxTipoVenda->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBoxFormaPagamento = combo(QStringLiteral("ComboBoxFormaPagamento"));
    ComboBoxNumParcelas = combo(QStringLiteral("ComboBoxNumParcelas"));
    ComboBoxBandeiraCartao = combo(QStringLiteral("ComboBoxBandeiraCartao"));
    EditValor = new QLineEdit(this);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    EditValor->setAlignment(Qt::AlignRight);
    EditIdentificacaoPagamento = new QLineEdit(this);
    EditIdentificacaoPagamento->setObjectName(QStringLiteral("EditIdentificacaoPagamento"));
    // The position in this list is the grid column: the loop puts the label in row 0 and the
    // control in row 1 of the same column. Reordering the entries reorders the screen and nothing
    // else.
    const QList<QPair<QString, QWidget*>> campos = {
        {QStringLiteral("Tipo de Venda"), ComboBoxTipoVenda},
        {QStringLiteral("Forma de Pagamento"), ComboBoxFormaPagamento},
        {QStringLiteral("N. Parcelas"), ComboBoxNumParcelas},
        {QStringLiteral("Bandeira do Cartão"), ComboBoxBandeiraCartao},
        {QStringLiteral("Valor"), EditValor},
        {QStringLiteral("Identificação do Pagamento"), EditIdentificacaoPagamento},
    };
    for (int i = 0; i < campos.size(); ++i) {
        pagamento->addWidget(new QLabel(campos.at(i).first, this), 0, i);
        pagamento->addWidget(campos.at(i).second, 1, i);
    }
    arranjo->addLayout(pagamento);

    auto* acoes = new QHBoxLayout();
    btnRegistrarPagamento = botao(QStringLiteral("btnRegistrarPagamento"), QStringLiteral("F5 - Adicionar Pagamento"),
                                  &TCaixaFecharVendaView::btnRegistrarPagamentoClick);
    btnExcluirPagamento = botao(QStringLiteral("btnExcluirPagamento"), QStringLiteral("F6 - Excluir Pagamento"),
                                &TCaixaFecharVendaView::btnExcluirPagamentoClick);
    btnLimparParcelas = botao(QStringLiteral("btnLimparParcelas"), QStringLiteral("F7 - Limpar Parcelas"),
                              &TCaixaFecharVendaView::btnLimparParcelasClick);
    CheckBoxGerarCarne = new QCheckBox(QStringLiteral("F8 - Gerar Carnê"), this);
    CheckBoxGerarCarne->setObjectName(QStringLiteral("CheckBoxGerarCarne"));
    acoes->addWidget(btnRegistrarPagamento);
    acoes->addWidget(btnExcluirPagamento);
    acoes->addWidget(btnLimparParcelas);
    acoes->addWidget(CheckBoxGerarCarne);
    arranjo->addLayout(acoes);

    auto* grades = new QHBoxLayout();
    GroupBoxPagamentos = new QGroupBox(QStringLiteral("Pagamentos"), this);
    GroupBoxPagamentos->setObjectName(QStringLiteral("GroupBoxPagamentos"));
    GroupBoxParcelas = new QGroupBox(QStringLiteral("Parcelas"), this);
    GroupBoxParcelas->setObjectName(QStringLiteral("GroupBoxParcelas"));
    DBGridPagamentos = new QTableView(GroupBoxPagamentos);
    DBGridPagamentos->setObjectName(QStringLiteral("DBGridPagamentos"));
    DBGridParcelas = new QTableView(GroupBoxParcelas);
    DBGridParcelas->setObjectName(QStringLiteral("DBGridParcelas"));
    (new QVBoxLayout(GroupBoxPagamentos))->addWidget(DBGridPagamentos);
    (new QVBoxLayout(GroupBoxParcelas))->addWidget(DBGridParcelas);
    grades->addWidget(GroupBoxPagamentos, 1);
    grades->addWidget(GroupBoxParcelas);
    arranjo->addLayout(grades, 1);

    auto* fim = new QHBoxLayout();
    RadioGroupEmitir = new QGroupBox(QStringLiteral("Emitir"), this);
    RadioGroupEmitir->setObjectName(QStringLiteral("RadioGroupEmitir"));
    auto* emitir = new QHBoxLayout(RadioGroupEmitir);
    // The order of these texts fixes the document index used all over the class: 0 none, 1
    // non-fiscal, 2 NFC-e model 65, 3 NF-e model 55. DocumentoHabilitado(), the stored default and
    // the closing step all rely on it.
    for (const QString& t : {QStringLiteral("F9 - Nenhum"), QStringLiteral("F10 - Não Fiscal"),
                             QStringLiteral("F11 - NFC 65"), QStringLiteral("F12 - NFE 55")}) {
        auto* r = new QRadioButton(t, RadioGroupEmitir);
        // The size is read before the button joins the list, so the name carries the button's own
        // index, from Emitir0 to Emitir3.
        r->setObjectName(QStringLiteral("Emitir%1").arg(OpcoesEmitir.size()));
        connect(r, &QRadioButton::clicked, this, [this] { RadioGroupEmitirClick(); });
        emitir->addWidget(r);
        OpcoesEmitir << r;
    }
    btnFecharVenda = botao(QStringLiteral("btnFecharVenda"), QStringLiteral("Ctrl + Enter - Fechar Venda"),
                           &TCaixaFecharVendaView::btnFecharVendaClick);
    // Undoes the property that the helper sets on its buttons: this one stays in the Enter tour,
    // so that Enter can lead from the fields to closing the sale.
    btnFecharVenda->setProperty(ForaDaVoltaDoEnter, false);
    btnFecharVenda->setMinimumHeight(48);
    fim->addWidget(RadioGroupEmitir, 1);
    fim->addWidget(btnFecharVenda);
    arranjo->addLayout(fim);

    // Ligações.
    for (QComboBox* c : {ComboBoxTipoVenda, ComboBoxFormaPagamento, ComboBoxNumParcelas, ComboBoxBandeiraCartao}) {
        TPadraoView::LigaEntrada(c, &TPadraoView::PadraoComboBoxEnter);
        TPadraoView::LigaTecla(c, &TPadraoView::PadraoComboBoxKeyPress);
    }
    // The activated signal comes from a choice by the user, not from setCurrentIndex(). Code that
    // changes these combos therefore has to call the matching Change method itself, as
    // CarregaTiposVenda() and ReiniciaTipoVenda() do.
    connect(ComboBoxTipoVenda, &QComboBox::activated, this, [this] { ComboBoxTipoVendaChange(); });
    connect(ComboBoxFormaPagamento, &QComboBox::activated, this, [this] { ComboBoxFormaPagamentoChange(); });
    TPadraoView::LigaTecla(EditValor, &TPadraoView::PadraoValorKeyPress);
    ::LigaSaida(EditValor, [this](QObject*) { EditValorExit(); });
    TPadraoView::LigaSaida(EditIdentificacaoPagamento, &TPadraoView::PadraoTextoExit);
    TPadraoView::LigaSaida(EditDocCliente, &TPadraoView::PadraoCNPJ_CPF_Exit);
    TPadraoView::LigaTecla(EditDocCliente, &TPadraoView::PadraoDocKeyPress);
    TPadraoView::LigaSaida(EditIDCliente, &TPadraoView::PadraoNumeroExit);
    TPadraoView::LigaTecla(EditIDCliente, &TPadraoView::PadraoNumeroKeyPress);
    // O Enter na caixa do código do cliente é desta tela (antes do Enter-passa-campo).
    qApp->installEventFilter(this);

    // The code box starts locked; AlternaIDCliente() or clearing the customer unlocks it.
    EditIDCliente->setEnabled(false);
    Cliente = NovoCliente();
    // ID 1 stands for the consumer without registration. Tests of the form GetID() > 1 in this
    // class mean "a registered customer".
    Cliente->SetID(1);
    Restante = Currency();
    MostraCliente();
    Cor(LabelTotalVenda, "blue");
    Cor(LabelTotalPago, "navy");
    Cor(LabelTroco, "green");
    Cor(LabelTotalDescontos, "maroon");
    Cor(LabelRestante, "red");
    // Has to run before anything calls AtualizaTotais() or the combo handlers, as those read the
    // two models created here.
    MontaGrades();
}

TCaixaFecharVendaView::~TCaixaFecharVendaView() = default;

// Creates both models, ties them to their views and hides the two code columns. Those columns are
// still needed: the payment form and card brand go from them into the sale.
void TCaixaFecharVendaView::MontaGrades()
{
    BufPagamentos = new QStandardItemModel(0, 6, this);
    BufPagamentos->setHorizontalHeaderLabels({QStringLiteral("Tipo Pagamento"), QStringLiteral("Identificação"),
                                              QStringLiteral("Valor"), QStringLiteral("Troco"),
                                              QStringLiteral("ID_FORMA_PAGAMENTO"), QStringLiteral("ID_BANDEIRA")});
    BufParcelas = new QStandardItemModel(0, 3, this);
    BufParcelas->setHorizontalHeaderLabels(
        {QStringLiteral("Vencimento"), QStringLiteral("Parcela"), QStringLiteral("Valor")});
    for (QTableView* g : {DBGridPagamentos, DBGridParcelas}) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->verticalHeader()->hide();
        // The grids take focus by click and not by Tab, so keyboard entry goes from field to field
        // without stopping on them.
        g->setFocusPolicy(Qt::ClickFocus);
    }
    DBGridPagamentos->setModel(BufPagamentos);
    // A identificação fica com o que sobra da largura da grade, qualquer que
    // seja o momento em que a grade ganha o seu tamanho.
    QHeaderView* cabecalho = DBGridPagamentos->horizontalHeader();
    cabecalho->setSectionResizeMode(cIdent, QHeaderView::Stretch);
    cabecalho->setMinimumSectionSize(cabecalho->fontMetrics().horizontalAdvance(QStringLiteral("Identificação")) + 16);
    DBGridPagamentos->setColumnHidden(cForma, true);
    DBGridPagamentos->setColumnHidden(cBandeira, true);
    DBGridParcelas->setModel(BufParcelas);
    // Set only after both models are attached, since FrameResize() reads header texts from
    // BufPagamentos. A resize event that comes earlier is ignored, and the direct call below makes
    // up for it.
    GradesProntas = true;
    FrameResize();
}

void TCaixaFecharVendaView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

// Shares out the column widths of both grids. Called on each resize and once at the end of
// MontaGrades().
void TCaixaFecharVendaView::FrameResize()
{
    if (!GradesProntas) return;
    GroupBoxParcelas->setFixedWidth(293 + 24);
    for (int c = 0; c < 3; ++c) DBGridParcelas->setColumnWidth(c, 90);
    DBGridPagamentos->setColumnWidth(cValor, 90);
    DBGridPagamentos->setColumnWidth(cTroco, 90);
    // Width left for the type and identification columns, with a floor of 100. A grid 603 wide
    // gives 400, so the type column gets 30%, that is 120, unless its title needs more.
    const int resto = std::max(DBGridPagamentos->width() - 203, 100);
    // Nenhuma coluna mais estreita que o seu título (a grade rola se faltar espaço).
    const auto titulo = [this](int coluna) {
        const QString texto = BufPagamentos->headerData(coluna, Qt::Horizontal).toString();
        return DBGridPagamentos->horizontalHeader()->fontMetrics().horizontalAdvance(texto) + 16;
    };
    DBGridPagamentos->setColumnWidth(cTipo, std::max(resto * 30 / 100, titulo(cTipo)));
    DBGridPagamentos->setColumnWidth(cIdent, std::max(resto * 70 / 100, titulo(cIdent)));
}

QString TCaixaFecharVendaView::Dinheiro(Currency v) const
{
    return QStringLiteral("R$ ") + v.ParaTextoBR();
}

// Returns the code held in the combo's item data, not the position in the list, so it can be
// compared with the TiposVenda constants. Gives 0 when nothing is selected.
int TCaixaFecharVendaView::TipoVenda() const
{
    return ComboBoxTipoVenda->currentIndex() >= 0 ? ComboBoxTipoVenda->currentData().toInt() : 0;
}

// Same reading as TipoVenda(), for the FormasPagamento codes; 0 when nothing is selected.
int TCaixaFecharVendaView::FormaPagamento() const
{
    return ComboBoxFormaPagamento->currentIndex() >= 0 ? ComboBoxFormaPagamento->currentData().toInt() : 0;
}

// Returns the index of the checked option, or -1 when none is checked. Callers that use it as a
// list index must rule out -1 first.
int TCaixaFecharVendaView::EmitirSelecionado() const
{
    for (int i = 0; i < OpcoesEmitir.size(); ++i)
        if (OpcoesEmitir.at(i)->isChecked()) return i;
    return -1;
}

// The order matters. Cart totals come first because the combo handlers look at TotalVenda; the
// card brands come before the sale types because the form handler may select one; and the customer
// must be settled before CarregaTiposVenda(), whose list depends on it.
void TCaixaFecharVendaView::Iniciar()
{
    CarregaTotais();
    PoeNoCombo(ComboBoxBandeiraCartao, TQuorDB().CarregaComboBoxBandeiraCartao());
    // O cliente escolhido antes de abrir esta tela; senão o do pedido ou
    // orçamento faturado no carrinho, que vai com ele para a venda e o documento.
    int idCliente = Navegador() ? Navegador()->IDEscolhido() : 0;
    // The navigator's choice wins. The customer of the billed order or quote is looked up only
    // when that gives no positive ID.
    if (idCliente <= 0) idCliente = NovoCaixaItemModel()->ClienteDaOrigemPDV(Config->GetTerminal());
    if (idCliente > 0) {
        auto c = NovoClienteModel()->find(idCliente);
        // A customer that is not found, or ID 1, leaves the unregistered consumer set by the
        // constructor in place.
        if (c && c->GetID() > 1) {
            Cliente = c;
            MostraCliente();
            EditIDCliente->setEnabled(false);
        }
    }
    CarregaTiposVenda();
    // First point where Restante gets the cart's value; until here it is zero and the controls
    // enabled by the combo handlers are provisional.
    AtualizaTotais();
    LabelTroco->setText(QStringLiteral("R$ 0,00"));
    HabilitaEmitir();
    // Runs after HabilitaEmitir() and applies the same DocumentoHabilitado() test, so the option
    // checked is one the user could also pick.
    SelecionaEmitirPadrao();
    // Venda de R$ 0,00: fecha sem documento fiscal (não há nota sem valor).
    if (VendaSemValor() && (EmitirSelecionado() == 2 || EmitirSelecionado() == 3)) {
        // Changes the option for this sale alone. The question about a new default is not asked,
        // so the stored preference stays as it was.
        MudandoEmitir = true;
        OpcoesEmitir.at(0)->setChecked(true);
        MudandoEmitir = false;
    }
    // Comes last because the choice of field depends on the amount left and on whether the close
    // button ended up enabled.
    DefineFoco();
}

// Tells a sale worth zero from an empty cart: two items with TOTAL 0,00 give true, no items give
// false. Only the first may be closed without payment.
bool TCaixaFecharVendaView::VendaSemValor() const
{
    return ItensNoCarrinho > 0 && TotalVenda.EhZero();
}

// Shows the message and changes nothing; the callers return right after it, leaving the selected
// document as it was.
void TCaixaFecharVendaView::AvisaVendaSemValor()
{
    Tools->Aviso(Titulo,
                 QStringLiteral("Esta venda soma R$ 0,00: não há o que pagar, e a SEFAZ não autoriza NFC-e nem NF-e "
                                "sem valor.\r\n\r\nPara fechá-la sem pagamento, escolha \"F9 - Nenhum\" ou \"F10 - "
                                "Não Fiscal\" e tecle Ctrl + Enter.\r\nSe ela não deve existir, saia (Esc) e limpe a "
                                "venda no caixa (F4 - Limpar Venda): os itens de mesa, pedido ou orçamento voltam para "
                                "a origem."));
}

// Sums the cart of this terminal again from the database. It does not touch Restante, so
// AtualizaTotais() has to follow for the rest of the screen to agree with the new total.
void TCaixaFecharVendaView::CarregaTotais()
{
    QStandardItemModel carrinho;
    NovoCaixaItemModel()->get(carrinho, Config->GetTerminal());
    // Columns are found by header name, so the query may reorder them. Both names must be present
    // whenever there are rows, because the cells are used without a null check.
    int cTotal = -1, cDesconto = -1;
    for (int c = 0; c < carrinho.columnCount(); ++c) {
        const QString n = carrinho.headerData(c, Qt::Horizontal).toString();
        if (n == QLatin1String("TOTAL")) cTotal = c;
        if (n == QLatin1String("DESCONTO")) cDesconto = c;
    }
    // Zeroed before the loop, which adds to the members directly; otherwise a second call would
    // double the totals.
    TotalVenda = Currency();
    TotalDescontos = Currency();
    ItensNoCarrinho = carrinho.rowCount();
    for (int i = 0; i < carrinho.rowCount(); ++i) {
        TotalVenda += Currency::DeTexto(carrinho.item(i, cTotal)->data(Qt::EditRole).toString()).value_or(Currency());
        TotalDescontos +=
            Currency::DeTexto(carrinho.item(i, cDesconto)->data(Qt::EditRole).toString()).value_or(Currency());
    }
    LabelTotalVenda->setText(Dinheiro(TotalVenda));
    LabelTotalDescontos->setText(Dinheiro(TotalDescontos));
}

// Reloads the sale types for the current customer and selects the first one, which also resets
// payment form and instalment count through ComboBoxTipoVendaChange(). Must be called after each
// change of Cliente.
void TCaixaFecharVendaView::CarregaTiposVenda()
{
    PoeNoCombo(ComboBoxTipoVenda, TQuorDB().CarregaComboBoxTipoVenda(Cliente->GetID() > 1));
    if (ComboBoxTipoVenda->count() > 0) ComboBoxTipoVenda->setCurrentIndex(0);
    ComboBoxTipoVendaChange();
    // Instalments need a registered customer, so going back to ID 1 drops them; payments already
    // launched stay. The totals are redone because the dropped amount is owed again.
    if (Cliente->GetID() <= 1 && BufParcelas->rowCount() > 0) {
        BufParcelas->removeRows(0, BufParcelas->rowCount());
        AtualizaTotais();
    }
}

// Second step of the cascade: reloads the payment forms allowed for the type, sets the instalment
// combo and then runs the form handler, since setting the index by code does not trigger it.
void TCaixaFecharVendaView::ComboBoxTipoVendaChange()
{
    const int tipo = TipoVenda();
    PoeNoCombo(ComboBoxFormaPagamento, TQuorDB().CarregaComboBoxFormaPagamento(tipo));
    if (ComboBoxFormaPagamento->count() > 0) ComboBoxFormaPagamento->setCurrentIndex(0);
    ComboBoxNumParcelas->clear();
    // Just the instalment sale offers a choice, from 1 to 60. Other types get a locked "1", so the
    // combo still holds a valid number.
    if (tipo == TiposVenda::Parcelada) {
        for (int i = 1; i <= 60; ++i) ComboBoxNumParcelas->addItem(QString::number(i));
        ComboBoxNumParcelas->setEnabled(true);
    } else {
        ComboBoxNumParcelas->addItem(QStringLiteral("1"));
        ComboBoxNumParcelas->setEnabled(false);
    }
    ComboBoxNumParcelas->setCurrentIndex(0);
    bool apagou = false;
    // A consigned sale carries no payment, so choosing it erases what was launched in both grids.
    // The flag puts off the new totals until the payment form has been settled.
    if (tipo == TiposVenda::Consignada && (BufPagamentos->rowCount() > 0 || BufParcelas->rowCount() > 0)) {
        BufPagamentos->removeRows(0, BufPagamentos->rowCount());
        BufParcelas->removeRows(0, BufParcelas->rowCount());
        apagou = true;
    }
    ComboBoxFormaPagamentoChange();
    // Needed only after erasing: the form handler has just worked with the old Restante, and this
    // recomputes it and refreshes the controls again.
    if (apagou) AtualizaTotais();
}

// Last step of the cascade. Enables the brand combo for credit and debit cards only; for other
// forms it is set to no selection, which is stored as brand 0.
void TCaixaFecharVendaView::ComboBoxFormaPagamentoChange()
{
    const int forma = FormaPagamento();
    if (forma == FormasPagamento::CartaoCredito || forma == FormasPagamento::CartaoDebito) {
        ComboBoxBandeiraCartao->setEnabled(true);
        if (ComboBoxBandeiraCartao->currentIndex() < 0 && ComboBoxBandeiraCartao->count() > 0)
            ComboBoxBandeiraCartao->setCurrentIndex(0);
    } else {
        ComboBoxBandeiraCartao->setCurrentIndex(-1);
        ComboBoxBandeiraCartao->setEnabled(false);
    }
    PreencheValor();
    HabilitaFecharVenda();
    HabilitaControles();
}

// Single place where Restante is computed; call it after any change to the grids. With a total of
// 100, payments of 60 and instalments of 30, it shows 90 paid and 10 left.
void TCaixaFecharVendaView::AtualizaTotais()
{
    const Currency pago = Soma(BufPagamentos, cValor);
    const Currency parcelas = Soma(BufParcelas, pValor);
    // Change is summed apart because the value column already excludes it: 50 in cash for a sale
    // of 40 is kept as 40 paid and 10 change.
    const Currency troco = Soma(BufPagamentos, cTroco);
    Restante = TotalVenda - pago - parcelas;
    if (Restante < Currency()) Restante = Currency();
    LabelTotalPago->setText(Dinheiro(pago + parcelas));
    LabelRestante->setText(Dinheiro(Restante));
    LabelTroco->setText(Dinheiro(troco));
    PreencheValor();
    HabilitaFecharVenda();
    HabilitaControles();
}

// Suggests the whole amount left as the next payment, replacing whatever was typed. With the
// no-payment form the box shows 0,00 and is locked.
void TCaixaFecharVendaView::PreencheValor()
{
    if (FormaPagamento() == FormasPagamento::SemPagamento) {
        EditValor->setText(QStringLiteral("0,00"));
        EditValor->setEnabled(false);
        return;
    }
    EditValor->setText(Restante.ParaTextoBR(2, false));
    EditValor->setEnabled(Restante > Currency());
}

// Two conditions must hold: the cart is worth something or is a zero-value sale with items, and
// nothing is left to pay. The no-payment form waives the second one, so a consigned sale of 50 can
// close with 50 still open.
void TCaixaFecharVendaView::HabilitaFecharVenda()
{
    // Uma venda de R$ 0,00 com itens fecha sem pagamento; o carrinho vazio não.
    btnFecharVenda->setEnabled((TotalVenda > Currency() || VendaSemValor())
                               && (Restante.EhZero() || FormaPagamento() == FormasPagamento::SemPagamento));
}

// Once the sale is covered, the type and form combos lock along with the add button. To change the
// form the operator has to remove a payment or the instalments first, and those buttons follow the
// grids' row counts.
void TCaixaFecharVendaView::HabilitaControles()
{
    const bool falta = Restante > Currency();
    btnRegistrarPagamento->setEnabled(falta);
    ComboBoxTipoVenda->setEnabled(falta);
    ComboBoxFormaPagamento->setEnabled(falta);
    EditIdentificacaoPagamento->setEnabled(falta && FormaPagamento() != FormasPagamento::CreditoLoja);
    btnExcluirPagamento->setEnabled(BufPagamentos->rowCount() > 0);
    btnLimparParcelas->setEnabled(BufParcelas->rowCount() > 0);
    CheckBoxGerarCarne->setEnabled(BufParcelas->rowCount() > 0);
}

// Goes to the close button when the sale is covered and can be closed; otherwise back to the sale
// type, to start the next payment.
void TCaixaFecharVendaView::DefineFoco()
{
    if (Restante > Currency() || !btnFecharVenda->isEnabled()) ComboBoxTipoVenda->setFocus();
    else btnFecharVenda->setFocus();
}

// Prepares the fields for another payment. The cascade it starts still sees the old Restante, so
// callers run AtualizaTotais() afterwards.
void TCaixaFecharVendaView::ReiniciaTipoVenda()
{
    if (ComboBoxTipoVenda->count() > 0) ComboBoxTipoVenda->setCurrentIndex(0);
    ComboBoxTipoVendaChange();
    EditIdentificacaoPagamento->clear();
}

// Works out the open amount straight from the grids instead of trusting the stored Restante, so
// the limit on a new payment reflects the rows present now. Never negative.
Currency TCaixaFecharVendaView::ValorALancar() const
{
    const Currency v = TotalVenda - Soma(BufPagamentos, cValor) - Soma(BufParcelas, pValor);
    return v < Currency() ? Currency() : v;
}

// Cash only, and just a preview: with 37,50 left and 50 typed, the label shows 12,50. No row is
// created, and the next AtualizaTotais() replaces the label with the change actually recorded.
void TCaixaFecharVendaView::EditValorExit()
{
    // Prévia do troco só enquanto há o que pagar (a caixa desabilitada perde o foco sozinha).
    if (FormaPagamento() != FormasPagamento::Dinheiro || !EditValor->isEnabled()) return;
    const Currency valor = LeValorDigitado(EditValor->text()).value_or(Currency());
    Currency troco = valor - Restante;
    if (troco < Currency()) troco = Currency();
    EditValor->setText(Tools->FormataValorTexto(EditValor->text(), 2, false));
    LabelTroco->setText(Dinheiro(troco));
}

// Checks the button's state again, so that a call that does not come from a click obeys the same
// rule. Store credit goes to instalments, other paying forms become a payment row.
void TCaixaFecharVendaView::btnRegistrarPagamentoClick()
{
    if (!btnRegistrarPagamento->isEnabled()) return;
    const int forma = FormaPagamento();
    if (forma == FormasPagamento::CreditoLoja) GeraCrediario();
    else if (forma == FormasPagamento::SemPagamento)
        Tools->Aviso(Titulo, QStringLiteral("Venda consignada não registra pagamento."));
    else RegistraPagamento();
}

// Validates the typed value and adds one payment row. Rounding to two places comes before the
// tests, so 0,004 becomes zero and is refused rather than stored.
void TCaixaFecharVendaView::RegistraPagamento()
{
    // Caixa vazia ou texto que não é número: vale zero (aviso, nada lançado).
    const Currency valor = LeValorDigitado(EditValor->text()).value_or(Currency()).ArredondaPar(2);
    if (valor <= Currency()) {
        Tools->Aviso(Titulo, QStringLiteral("Informe um valor de pagamento maior que zero."));
        EditValor->setFocus();
        return;
    }
    const Currency cobrir = ValorALancar();
    if (cobrir <= Currency()) {
        Tools->Aviso(Titulo, QStringLiteral("A venda já está totalmente coberta."));
        return;
    }
    const int forma = FormaPagamento();
    Currency v = valor, troco;
    // Only cash may exceed what is open. With 80 left and 100 in cash, 80 is recorded as value and
    // 20 as change; the same 100 on a card is refused and nothing is added.
    if (valor > cobrir) {
        if (forma != FormasPagamento::Dinheiro) {
            Tools->Aviso(Titulo, QStringLiteral("O valor informado (R$ ") + valor.ParaTextoBR() +
                                     QStringLiteral(") excede o restante da venda (R$ ") + cobrir.ParaTextoBR() +
                                     QStringLiteral(")."));
            EditValor->setFocus();
            return;
        }
        v = cobrir;
        troco = valor - cobrir;
    }
    QString ident = EditIdentificacaoPagamento->text().trimmed();
    // The identification is never left blank: the name of the payment form takes its place.
    if (ident.isEmpty()) ident = ComboBoxFormaPagamento->currentText();
    const int bandeira = ComboBoxBandeiraCartao->currentIndex() >= 0 ? ComboBoxBandeiraCartao->currentData().toInt() : 0;
    // The six items follow the order of the column enum, hidden codes last. The row must be added
    // before the fields are reset, because it reads the form and brand from the combos.
    BufPagamentos->appendRow({new QStandardItem(ComboBoxFormaPagamento->currentText()), new QStandardItem(ident),
                              ItemValor(v), ItemValor(troco), ItemInteiro(forma), ItemInteiro(bandeira)});
    ReiniciaTipoVenda();
    AtualizaTotais();
    DefineFoco();
}

// Turns the typed value into instalments. Unlike cash, a value above the open amount is refused,
// since financing gives no change. Each refusal before the replacement question leaves the grids
// untouched.
void TCaixaFecharVendaView::GeraCrediario()
{
    const Currency valor = LeValorDigitado(EditValor->text()).value_or(Currency());
    if (valor <= Currency()) {
        Tools->Aviso(Titulo, QStringLiteral("Informe o valor a financiar maior que zero."));
        EditValor->setFocus();
        return;
    }
    const Currency cobrir = ValorALancar();
    if (cobrir <= Currency()) {
        Tools->Aviso(Titulo, QStringLiteral("A venda já está totalmente coberta."));
        return;
    }
    if (valor > cobrir) {
        Tools->Aviso(Titulo, QStringLiteral("O valor a financiar (R$ ") + valor.ParaTextoBR() +
                                 QStringLiteral(") excede o restante da venda (R$ ") + cobrir.ParaTextoBR() +
                                 QStringLiteral(")."));
        EditValor->setFocus();
        return;
    }
    bool ok = false;
    // The count comes from the combo's text, so an empty combo fails the conversion and is refused
    // here, before it can reach the division by n.
    const int n = ComboBoxNumParcelas->currentText().toInt(&ok);
    if (!ok || n < 1) {
        Tools->Aviso(Titulo, QStringLiteral("Selecione o número de parcelas."));
        ComboBoxNumParcelas->setFocus();
        return;
    }
    if (BufParcelas->rowCount() > 0) {
        if (!Tools->Confirma(Titulo, QStringLiteral("Já existem parcelas geradas. Deseja substituí-las?"))) return;
        BufParcelas->removeRows(0, BufParcelas->rowCount());
    }
    // The date offered first is one month after the till's current day.
    QDate primeiro = PosComum::HojeDoCaixa().addMonths(1);
    if (!Tools->InputData(QStringLiteral("Vencimento da 1ª parcela"), primeiro)) return;
    GeraParcelas(n, primeiro, valor);
    ReiniciaTipoVenda();
    AtualizaTotais();
    DefineFoco();
}

// Appends n rows, due one month apart, labelled "1/3", "2/3", "3/3" for n = 3. Expects n of at
// least 1 and existing rows already removed, since it only adds.
void TCaixaFecharVendaView::GeraParcelas(int n, const QDate& primeiro, Currency valor)
{
    // Painting is held back while the rows go in and must be turned on again at the end, or the
    // grid would stay frozen.
    DBGridParcelas->setUpdatesEnabled(false);
    // Must give one part per instalment, as the loop reads index 0 to n - 1.
    const QList<Currency> partes = DivideParcelas(valor, n);
    for (int i = 0; i < n; ++i) {
        // Counts months from the first due date, not from the previous one. Starting on 31/01, the
        // second falls on the last day of February and the third returns to 31/03 instead of
        // sticking to the shorter day.
        const QDate venc = primeiro.addMonths(i);
        auto* v = new QStandardItem(venc.toString(QStringLiteral("dd/MM/yyyy")));
        // The real date goes along with the text, so closing the sale reads a QDate and does not
        // have to parse the cell.
        v->setData(venc, Qt::UserRole);
        BufParcelas->appendRow({v, new QStandardItem(QStringLiteral("%1/%2").arg(i + 1).arg(n)), ItemValor(partes.at(i))});
    }
    DBGridParcelas->setUpdatesEnabled(true);
}

// Removes one payment and reopens its amount. The totals must be redone before the focus moves,
// because the sale type combo may be locked until then and a disabled widget takes no focus.
void TCaixaFecharVendaView::btnExcluirPagamentoClick()
{
    if (!btnExcluirPagamento->isEnabled() || BufPagamentos->rowCount() == 0) return;
    int r = DBGridPagamentos->currentIndex().row();
    // With no row selected the current index gives -1, and the most recent payment is the one
    // removed.
    if (r < 0) r = BufPagamentos->rowCount() - 1;
    BufPagamentos->removeRow(r);
    AtualizaTotais();
    ComboBoxTipoVenda->setFocus();
}

// Instalments come out as a set, since each row is a share of one financed value and carries the
// count in its label.
void TCaixaFecharVendaView::btnLimparParcelasClick()
{
    if (!btnLimparParcelas->isEnabled() || BufParcelas->rowCount() == 0) return;
    BufParcelas->removeRows(0, BufParcelas->rowCount());
    AtualizaTotais();
    ComboBoxTipoVenda->setFocus();
}

// --- cliente --------------------------------------------------------------------

void TCaixaFecharVendaView::MostraCliente()
{
    // Writes the customer to the fields without reloading the sale types; that is left to the
    // caller. For ID 1 the document box is cleared, so a number typed for the previous customer is
    // not carried over.
    if (Cliente->GetID() > 1) {
        LabelCliente->setText(Cliente->GetRAZAO());
        EditDocCliente->setText(Cliente->GetDOCUMENTO());
        // Uses the handler that runs when the field loses focus, so a loaded document and a typed
        // one look the same.
        PadraoCNPJ_CPF_Exit(EditDocCliente);
        EditIDCliente->setText(QString::number(Cliente->GetID()));
    } else {
        LabelCliente->setText(QStringLiteral("Consumidor sem cadastro"));
        EditDocCliente->clear();
        EditIDCliente->setText(QStringLiteral("1"));
    }
}

// Common path for a customer found by code or search. Expects a non-null pointer. Besides showing
// the data it resets the sale type, and drops the instalments if the new customer is ID 1.
void TCaixaFecharVendaView::DefineCliente(std::shared_ptr<ICliente> cliente)
{
    Cliente = std::move(cliente);
    MostraCliente();
    CarregaTiposVenda();
    EditIDCliente->setEnabled(false);
}

// Locks or unlocks the code box. Focus is requested only after enabling, because a disabled field
// would not accept it.
void TCaixaFecharVendaView::AlternaIDCliente()
{
    EditIDCliente->setEnabled(!EditIDCliente->isEnabled());
    if (EditIDCliente->isEnabled()) EditIDCliente->setFocus();
}

// Resolves a typed code. Empty text, letters, zero or a negative number open the search, and so
// does a code that is not found.
void TCaixaFecharVendaView::CarregaClientePorID(const QString& texto)
{
    bool ok = false;
    const int id = texto.trimmed().toInt(&ok);
    if (!ok || id <= 0) {
        btnBuscaClienteClick();
        return;
    }
    // The unregistered consumer is built on the spot, without a database lookup.
    if (id == 1) {
        auto c = NovoCliente();
        c->SetID(1);
        DefineCliente(c);
        return;
    }
    auto c = NovoClienteModel()->find(id);
    if (c && c->GetID() != 0) DefineCliente(c);
    else btnBuscaClienteClick();
}

void TCaixaFecharVendaView::btnBuscaClienteClick()
{
    const int id = JanelasCaixa().ChamaBuscaCliente(this);
    // Zero means nobody was chosen, and the present customer stays.
    if (id == 0) return;
    auto c = NovoClienteModel()->find(id);
    if (c) DefineCliente(c);
}

// Does by hand what DefineCliente() does, but ends with the code box open and focused, ready for
// another code.
void TCaixaFecharVendaView::btnLimpaClienteClick()
{
    Cliente = NovoCliente();
    Cliente->SetID(1);
    MostraCliente();
    CarregaTiposVenda();
    EditIDCliente->setEnabled(true);
    EditIDCliente->setFocus();
}

void TCaixaFecharVendaView::btnEditaDadosClienteClick()
{
    // The return screen is registered before the customer form opens, so that leaving the form can
    // lead back to this closing screen.
    if (INavegador* nav = Navegador()) {
        nav->DefineRetorno(TTelaId::FechamentoVenda, 0);
    }
    auto c = NovoClienteController();
    // Operation 2 goes with the ID of the customer to edit; without a registered customer,
    // operation 1 starts a new record.
    if (Cliente->GetID() > 1) c->DefinirOperacao(2).DefinirID(Cliente->GetID());
    else c->DefinirOperacao(1);
    c->AbreCadastro();
}

// --- documento ------------------------------------------------------------------

bool TCaixaFecharVendaView::DocumentoHabilitado(int indice) const
{
    // Indexes 0 and 1 need no fiscal setup; 2 and 3 depend on the model being active in the
    // configuration. Anything else, including the -1 of "nothing checked", is refused.
    switch (indice) {
    case 0:
    case 1: return true;
    case 2: return Config->GetNFAtiva65();
    case 3: return Config->GetNFAtiva55();
    default: return false;
    }
}

void TCaixaFecharVendaView::HabilitaEmitir()
{
    for (int i = 0; i < OpcoesEmitir.size(); ++i) OpcoesEmitir.at(i)->setEnabled(DocumentoHabilitado(i));
}

// Starts from the default stored for this till, falling back to 0 if it is out of range or
// switched off. A stored 3 with NF-e 55 inactive selects "none", and the stored value is not
// rewritten.
void TCaixaFecharVendaView::SelecionaEmitirPadrao()
{
    MudandoEmitir = true;
    const int padrao = Config->GetCaixaEmitirDocumento();
    const int i = padrao >= 0 && padrao < OpcoesEmitir.size() && DocumentoHabilitado(padrao) ? padrao : 0;
    OpcoesEmitir.at(i)->setChecked(true);
    MudandoEmitir = false;
}

// Selects a document by index with the checks a disabled radio button would otherwise make. An
// invalid index or the one already checked does nothing, so the default question is not repeated.
void TCaixaFecharVendaView::DefineEmitir(int indice)
{
    if (indice < 0 || indice >= OpcoesEmitir.size() || indice == EmitirSelecionado()) return;
    // Tested before the configuration, so a zero-value sale gets the message that explains its own
    // case even when the model is inactive.
    if (VendaSemValor() && (indice == 2 || indice == 3)) {
        AvisaVendaSemValor();
        return;
    }
    if (DocumentoHabilitado(indice)) {
        MudandoEmitir = true;
        OpcoesEmitir.at(indice)->setChecked(true);
        MudandoEmitir = false;
        PerguntaEmitirPadrao();
        return;
    }
    Tools->Aviso(QStringLiteral("Emitir"), QStringLiteral("O documento \"") + OpcoesEmitir.at(indice)->text() +
                                              QStringLiteral("\" está desativado na Configuração (aba Fiscal) e não "
                                                             "pode ser emitido neste caixa."));
}

void TCaixaFecharVendaView::RadioGroupEmitirClick()
{
    // The flag marks a selection made by the code itself; only a change by the user may lead to
    // the question.
    if (!MudandoEmitir) PerguntaEmitirPadrao();
}

// Offers to save the new choice as the till's default. Silent if it already is the default; a "no"
// keeps the choice for this sale only.
void TCaixaFecharVendaView::PerguntaEmitirPadrao()
{
    const int i = EmitirSelecionado();
    if (i < 0 || i == Config->GetCaixaEmitirDocumento()) return;
    if (Tools->Confirma(QStringLiteral("Emitir"), QStringLiteral("Você mudou o documento a emitir para \"") +
                                                      OpcoesEmitir.at(i)->text() +
                                                      QStringLiteral("\".\r\rQuer que esta passe a ser a opção "
                                                                     "padrão deste caixa?")))
        Config->SetCaixaEmitirDocumento(i);
}

// --- saída e fechamento ---------------------------------------------------------

void TCaixaFecharVendaView::btnFecharClick()
{
    // The target comes from the navigator, so this screen need not know where it was opened from.
    // Without a navigator nothing happens.
    if (INavegador* nav = Navegador()) nav->AbreTela(nav->TelaDeVolta());
}

// Closes the sale in a fixed order: block re-entry, check the document, copy the grids, prepare
// the fiscal step, record, then leave the screen. Each early return leaves the payments on screen
// for another try.
void TCaixaFecharVendaView::btnFecharVendaClick()
{
    if (!btnFecharVenda->isEnabled() || Fechando) return;
    Fechando = true;
    int idVenda = 0;
    // Releases the lock on every way out while idVenda is still zero, so a cancelled or failed
    // closing can be repeated. After success the lock stays on, and a second Ctrl + Enter cannot
    // record the same sale twice. It holds references, so it sees the value at the moment of
    // leaving.
    struct TLibera {
        bool& fechando;
        const int& venda;
        ~TLibera()
        {
            if (venda == 0) fechando = false;
        }
    } libera{Fechando, idVenda};

    int documento = EmitirSelecionado();
    if (VendaSemValor() && (documento == 2 || documento == 3)) {
        AvisaVendaSemValor();
        return;
    }
    // Asks for confirmation only for NFC-e above 3000; exactly 3000 passes without a question. The
    // dialog is the last operand, so it opens only when the other two conditions hold.
    if (documento == 2 && TotalVenda > Currency(3000) &&
        !Tools->Confirma(Titulo, QStringLiteral("Confirma o fechamento da venda no valor de R$ %1 com emissão fiscal?")
                                     .arg(TotalVenda.ParaTextoBR())))
        return;

    // From here on the data is in plain lists, independent of the grids. Amounts go through
    // Celula() and codes come from the hidden columns, so nothing is parsed from formatted money
    // text.
    QList<TPagamentoFechamento> pagamentos;
    for (int i = 0; i < BufPagamentos->rowCount(); ++i) {
        TPagamentoFechamento p;
        p.IDENTIFICACAO = BufPagamentos->item(i, cIdent)->text();
        p.VALOR = Celula(BufPagamentos, i, cValor);
        p.TROCO = Celula(BufPagamentos, i, cTroco);
        p.ID_FORMA_PAGAMENTO = BufPagamentos->item(i, cForma)->data(Qt::UserRole).toInt();
        p.ID_BANDEIRA = BufPagamentos->item(i, cBandeira)->data(Qt::UserRole).toInt();
        pagamentos << p;
    }
    QList<TParcelaFechamento> parcelas;
    for (int i = 0; i < BufParcelas->rowCount(); ++i) {
        TParcelaFechamento p;
        p.VENCIMENTO = BufParcelas->item(i, pVencimento)->data(Qt::UserRole).toDate();
        p.PARCELA = BufParcelas->item(i, pParcela)->text();
        p.VALOR = Celula(BufParcelas, i, pValor);
        parcelas << p;
    }
    // Covers an option that is inactive and also the -1 of no selection: the sale goes on without
    // a document, and the screen is updated to show it.
    if (!DocumentoHabilitado(documento)) {
        documento = 0;
        OpcoesEmitir.at(0)->setChecked(true);
    }
    // A document that does not pass the CPF/CNPJ check is sent as empty text, without stopping the
    // sale.
    const QString doc = ValidaCNPJCPF(EditDocCliente->text(), false) ? EditDocCliente->text() : QString();
    TNFDoFechamento nf;
    // Maps the option index to the fiscal model: 2 becomes 65, 3 becomes 55, and 0 means no fiscal
    // note, in which case no controller is requested either.
    nf.Modelo = documento == 2 ? 65 : documento == 3 ? 55 : 0;
    nf.Documento = doc;
    nf.Controlador = nf.Modelo != 0 ? JanelasCaixa().ControladorNF() : nullptr;
    nf.Emite = JanelasCaixa().EmiteNF;
    // Printing that depends on the sale number, which does not exist yet, so it is handed over as
    // a function. The document index is captured by value, so it keeps the choice made at closing
    // time.
    nf.DepoisDaVenda = [this, documento](int venda) {
        if (CheckBoxGerarCarne->isChecked()) {
            QStandardItemModel carne;
            NovoParcelaModel()->getCarne(carne, venda);
            // Printed only when the recorded sale has instalment rows and a window is there to run
            // the report; a ticked box on a cash sale prints nothing.
            if (carne.rowCount() > 0 && AvisosJanela()) AvisosJanela()->ImprimeRelatorio(QStringLiteral("carne.lrf"), &carne, 0, 0);
        }
        auto cupom = NovoCupomController();
        // Next to a fiscal document, the receipt is printed only if the configuration asks for it
        // and a thermal printer is set. The non-fiscal option below needs neither; the two tests
        // exclude each other, so at most one receipt comes out here.
        if (Config->GetCupomComFiscal() && !Config->GetTermicaImpressora().trimmed().isEmpty() &&
            (documento == 2 || documento == 3))
            cupom->ImprimeVenda(venda);
        if (documento == 1) cupom->ImprimeVenda(venda);
    };
    int venda = 0;
    bool emitida = false;
    // Fills venda and emitida by reference. On false the screen stays open and idVenda is still
    // zero, so the guard unlocks the button.
    if (!FechaVendaComNF(*NovoVendaController(), Cliente->GetID(), TipoVenda(), pagamentos, parcelas, nf, venda, emitida))
        return;
    // Set only after success; from this line on the guard keeps the closing locked.
    idVenda = venda;
    // A NF-e aberta para completar já é a próxima tela.
    if (nf.Modelo == 55 && emitida) return;
    if (INavegador* nav = Navegador()) nav->AbreTela(nav->TelaDeVolta());
}

// Installed on the application, so it sees the events of all widgets and has to test the target
// first. Enter without modifiers in the code box loads the customer and is consumed, so the focus
// does not also jump to the next field. Ctrl + Enter is passed on to the base class.
bool TCaixaFecharVendaView::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == EditIDCliente && evento->type() == QEvent::KeyPress && EditIDCliente->hasFocus()) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) &&
            static_cast<QKeyEvent*>(evento)->modifiers() == Qt::NoModifier) {
            CarregaClientePorID(EditIDCliente->text());
            return true;
        }
    }
    return TPadraoView::eventFilter(alvo, evento);
}
