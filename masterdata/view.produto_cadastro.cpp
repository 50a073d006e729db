/*
 * Builds the form where one product is added, edited or cloned, and moves its data between the
 * input boxes, the product models and the controller that saves it. The constructor creates the
 * widgets, ties each exit handler to its box and puts in the defaults; Iniciar then uses FModo and
 * FID to pick a clone, a blank product or a load. Exit handlers clean what was typed, and a change
 * of NCM or CEST may lead to an offered tax rule, whose summary is redrawn beside the fields.
 * Saving builds a fresh product from the boxes, while lots go straight to their own model and need
 * a product that already has an ID.
 */
#include "masterdata/view.produto_cadastro.h"
#include "platform/EstadosBR.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "widgets/QuorNavegador.h"
#include "data/QuorDB.h"
#include "masterdata/controller.produto.h"
#include "masterdata/dbo.trib_colunas.h"
#include "masterdata/libColunasGrade.h"
#include "masterdata/libFiltroProduto.h"
#include "masterdata/model.fornecedor.h"
#include "masterdata/model.produto.h"
#include "masterdata/model.produto_lote.h"
#include "platform/ValidaGTIN.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString ClasseProdutoCadastroView = QStringLiteral("TProdutoCadastroView");

// Cores do cadastro ($BBGGRR da biblioteca de telas já convertidas).
const QColor CorAviso{0xF5, 0xE9, 0xA9};     // amarelo claro
// These three text colours pair with the backgrounds that CoresLote picks: expired, close to
// expiry and still good.
const QColor TextoVencido{0x80, 0x00, 0x00};
const QColor TextoVencendo{0xC0, 0x60, 0x00};
const QColor TextoValido{0x00, 0x80, 0x00};
const QColor TextoTrib{0x19, 0x76, 0xD2};


// The set lives in a static local, created on the first call, so it doesn't depend on the order in
// which globals are built. It is handed out by reference because DefineServicosFiscaisProduto
// assigns over it. A service may be unset, which is why callers test each one before calling it.
TServicosFiscaisProduto& Servicos()
{
    static TServicosFiscaisProduto servicos;
    return servicos;
}

// Regra fiscal pelo ID, direto da tabela (quando o módulo fiscal não deu a sua).
std::shared_ptr<ITrib> RegraDaTabela(int id)
{
    // The rule starts as NovoTrib makes it and is returned that way when no row has this ID, so a
    // missing rule shows as a blank one instead of stopping the screen.
    auto t = NovoTrib();
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT * FROM TRIB WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    if (!q.IsEmpty()) {
        t->SetID(q.FieldByName(QStringLiteral("ID")).AsInteger());
        t->SetDESCR(q.FieldByName(QStringLiteral("DESCR")).AsString());
        // PreencheTrib asks for columns by name through these three readers. They hold q by
        // reference, so they are only good while the query is open and standing on its row.
        TLeitorColunasTrib c;
        c.Texto = [&q](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsString(); };
        c.Curto = [&q](const char* n) { return int16_t(q.FieldByName(QString::fromLatin1(n)).AsInteger()); };
        c.Valor = [&q](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsCurrency(); };
        PreencheTrib(*t, c);
    }
    // Closed only after PreencheTrib has finished, since the readers above fetch from the open
    // query.
    q.Close();
    db.Conexao.Commit();
    return t;
}

// GTIN aceito (vazio só quando permitido).
bool GTINValido(const QString& codigo, bool vazioPermitido)
{
    // Empty text is settled here and never reaches ValidarGTIN. For the rest, an empty answer from
    // ValidarGTIN means the code was accepted; any text means it was refused.
    if (codigo.isEmpty()) return vazioPermitido;
    return ValidarGTIN(codigo).isEmpty();
}

// Valor de uma caixa: texto que não é número vale 0.
Currency ValorCaixa(const QLineEdit* e, int casas)
{
    // A failed conversion ends as zero through value_or, so the caller can't tell a typed 0 from
    // unreadable text. Where that matters, as with Qtd. Trib. in btnSalvarClick, the digits of the
    // box are checked separately.
    return Currency::DeTexto(Tools->FormataValorTexto(e->text(), casas, false), QLatin1Char(',')).value_or(Currency());
}

// Writes the values that ValorCaixa reads back later, so both have to keep the comma as the
// decimal separator.
QString Texto(Currency v, int casas)
{
    return v.ParaTextoBR(casas, false);
}

// Centres the cells of the lot grid and colours each row by its expiry date, asking the screen for
// the colours while painting. The screen pointer is only borrowed: the delegate belongs to the
// grid, which belongs to the screen.
class TDelegadoLotes final : public QStyledItemDelegate {
public:
    TDelegadoLotes(const TProdutoCadastroView* tela, QObject* pai) : QStyledItemDelegate(pai), m_tela(tela) {}

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        // The base class comes first because it fills the option from the model; run later, it
        // could undo the alignment and the colours set below.
        QStyledItemDelegate::initStyleOption(opcao, indice);
        opcao->displayAlignment = Qt::AlignCenter;
        QColor fundo, texto;
        // CoresLote expects a row of BufDados but receives a row of the grid's model, so the
        // column layer between them must keep the rows in the same order. When it answers false,
        // the row keeps its normal look.
        if (m_tela->CoresLote(indice.row(), fundo, texto)) TPadraoView::PintaLinhaGrid(*opcao, fundo, texto);
    }

private:
    const TProdutoCadastroView* m_tela;
};

// Hoje no estado da empresa: as datas dos lotes contam de lá, seja qual for
// o fuso da máquina (como no relatório de lotes).
QDate HojeNaEmpresa()
{
    // The state is read again on each call, so a change in the company's settings counts at once.
    // Example: at 01:00 in São Paulo it is still 23:00 of the previous day in Acre, and a company
    // there must not see its lots expire early.
    const TConfigPapeis<IConfigEmpresa> empresa;
    return AgoraNaUF(empresa->GetUF()).date();
}

} // namespace

// Replaces the whole set, not just the services that were filled in: one left empty in the new set
// becomes unset. The set is read at each use, so screens already open follow the change too.
void DefineServicosFiscaisProduto(TServicosFiscaisProduto servicos)
{
    Servicos() = std::move(servicos);
}

// Creation order matters to the caller, because Qt builds the Tab order from it. The screen is the
// first parent; a layout of an inner widget may take the box over later.
QLineEdit* TProdutoCadastroView::CriaEdit(const char* nome)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

TProdutoCadastroView::TProdutoCadastroView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("ProdutoCadastroView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Cadastro de Produto:"), this);
    QFont ft = titulo->font();
    ft.setBold(true);
    ft.setPointSize(ft.pointSize() + 4);
    titulo->setFont(ft);
    arranjo->addWidget(titulo);

    auto* corpo = new QHBoxLayout();
    auto* campos = new QGridLayout();
    int linha = 0;
    int coluna = 0;
    // Fills a grid four columns wide, with the label on one row and its field on the row below,
    // hence the step of 2. Example: Código takes column 0 and Descrição columns 1 to 3, leaving
    // coluna at 4; Custo would need 4 + 1 = 5, so it wraps to column 0 of row 2.
    auto poe = [&](const QString& rotulo, QWidget* w, int largura = 1) {
        if (coluna + largura > 4) {
            coluna = 0;
            linha += 2;
        }
        campos->addWidget(new QLabel(rotulo, this), linha, coluna, 1, largura);
        campos->addWidget(w, linha + 1, coluna, 1, largura);
        coluna += largura;
    };
    // Wraps the field and its search button in one widget, so that poe can place them as a single
    // cell. The button goes out through the reference b, which must be the class member that gets
    // its OnClick further down.
    auto comBotao = [this](QLineEdit* e, TBotao*& b, const char* nome, const QString& dica) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        b = new TBotao(w);
        b->setObjectName(QString::fromLatin1(nome));
        b->SetCaption(QStringLiteral("..."));
        b->setToolTip(dica);
        h->addWidget(e, 1);
        h->addWidget(b);
        return w;
    };

    EditCPROD = CriaEdit("EditCPROD");
    EditXPROD = CriaEdit("EditXPROD");
    // A coluna guarda 120 caracteres: o que passa disso é recusado na hora,
    // com aviso (também ao colar um texto maior), e nunca cortado calado.
    EditXPROD->setMaxLength(TamanhoDescricao);
    connect(EditXPROD, &QLineEdit::inputRejected, this, [this] {
        // Qt also sends inputRejected for other refused input, so the warning is given only when
        // the box is really full.
        if (EditXPROD->text().size() < TamanhoDescricao) return;
        Tools->Aviso(Local(ClasseProdutoCadastroView, QStringLiteral("EditXPROD"), __LINE__),
                     QStringLiteral("A descrição do produto pode ter no máximo %1 caracteres: o que passou disso não "
                                    "entrou. Confira o fim da descrição.")
                         .arg(TamanhoDescricao));
    });
    EditCusto = CriaEdit("EditCusto");
    EditLucro = CriaEdit("EditLucro");
    EditVENDA = CriaEdit("EditVENDA");
    EditESTOQUE = CriaEdit("EditESTOQUE");
    // Criados na ordem da tela (a do Tab): cada botão de busca logo depois
    // do seu campo.
    EditNCM = CriaEdit("EditNCM");
    QWidget* ncm = comBotao(EditNCM, btnBuscaNCM, "btnBuscaNCM", QStringLiteral("Buscar NCM"));
    EditCest = CriaEdit("EditCest");
    QWidget* cest = comBotao(EditCest, btnBuscaCest, "btnBuscaCest", QStringLiteral("Buscar CEST"));
    EditUCOM = CriaEdit("EditUCOM");
    EditQTDMinEstoque = CriaEdit("EditQTDMinEstoque");
    EditINFADPROD = CriaEdit("EditINFADPROD");
    EditCBARRA = CriaEdit("EditCBARRA");
    EditCBARRATRIB = CriaEdit("EditCBARRATRIB");
    EditCEAN = CriaEdit("EditCEAN");
    EditCEANTrib = CriaEdit("EditCEANTrib");
    EditUTRIB = CriaEdit("EditUTRIB");
    EditQTRIB = CriaEdit("EditQTRIB");
    ComboBoxGrupo = new QComboBox(this);
    ComboBoxGrupo->setObjectName(QStringLiteral("ComboBoxGrupo"));
    ComboBoxFornecedor = new QComboBox(this);
    ComboBoxFornecedor->setObjectName(QStringLiteral("ComboBoxFornecedor"));
    ComboBoxTrib = new QComboBox(this);
    ComboBoxTrib->setObjectName(QStringLiteral("ComboBoxTrib"));
    CheckBoxBalanca = new QCheckBox(QStringLiteral("Balança"), this);
    CheckBoxBalanca->setObjectName(QStringLiteral("CheckBoxBalanca"));

    poe(QStringLiteral("Código"), EditCPROD);
    poe(QStringLiteral("Descrição"), EditXPROD, 3);
    poe(QStringLiteral("Custo"), EditCusto);
    poe(QStringLiteral("Margem"), EditLucro);
    poe(QStringLiteral("Valor de Venda"), EditVENDA);
    poe(QStringLiteral("Estoque"), EditESTOQUE);
    poe(QStringLiteral("NCM"), ncm);
    poe(QStringLiteral("Cest"), cest);
    poe(QStringLiteral("Unidade"), EditUCOM);
    poe(QStringLiteral("Qtd Min Estoque"), EditQTDMinEstoque);
    poe(QStringLiteral("Informações adicionais do produto"), EditINFADPROD, 4);
    poe(QStringLiteral("Código Barras"), EditCBARRA);
    poe(QStringLiteral("Código Barras Trib."), EditCBARRATRIB);
    poe(QStringLiteral("CEAN"), EditCEAN);
    poe(QStringLiteral("CEAN Trib."), EditCEANTrib);
    poe(QStringLiteral("Und Trib."), EditUTRIB);
    poe(QStringLiteral("Qtd. Trib."), EditQTRIB);
    poe(QStringLiteral("Grupo"), ComboBoxGrupo, 2);
    poe(QStringLiteral("Fornecedor"), ComboBoxFornecedor, 2);
    poe(QStringLiteral("Tributações"), ComboBoxTrib, 3);
    // Placed by hand in the cell the last poe left free. Tributações needs 3 columns and
    // Fornecedor had already used 2, so it wrapped to row 14, columns 0 to 2; the check box goes
    // to row 15, column 3, and the two descriptions to rows 16 and 17. Adding a field after
    // Tributações would break this.
    campos->addWidget(CheckBoxBalanca, linha + 1, 3);
    LabelNCMDescr = new QLabel(QStringLiteral("NCM:"), this);
    LabelNCMDescr->setObjectName(QStringLiteral("LabelNCMDescr"));
    LabelCestDescr = new QLabel(QStringLiteral("Cest:"), this);
    LabelCestDescr->setObjectName(QStringLiteral("LabelCestDescr"));
    campos->addWidget(LabelNCMDescr, linha + 2, 0, 1, 4);
    campos->addWidget(LabelCestDescr, linha + 3, 0, 1, 4);
    corpo->addLayout(campos, 3);

    // Resumo da regra fiscal.
    auto* rolagem = new QScrollArea(this);
    // Lets the panel follow the width of the scroll area and grow with the number of labels
    // MostraTrib puts in it.
    rolagem->setWidgetResizable(true);
    FlowPanelTrib = new QWidget(rolagem);
    FlowPanelTrib->setObjectName(QStringLiteral("FlowPanelTrib"));
    FArranjoTrib = new QVBoxLayout(FlowPanelTrib);
    FArranjoTrib->setSpacing(3);
    FArranjoTrib->setContentsMargins(5, 5, 5, 5);
    rolagem->setWidget(FlowPanelTrib);
    rolagem->setMinimumWidth(270);
    corpo->addWidget(rolagem, 1);
    arranjo->addLayout(corpo, 1);

    // Lotes.
    GroupBoxLote = new QGroupBox(QStringLiteral("Lotes"), this);
    GroupBoxLote->setObjectName(QStringLiteral("GroupBoxLote"));
    auto* lotes = new QVBoxLayout(GroupBoxLote);
    BufDados = new QStandardItemModel(this);
    auto* colunasLotes = new TColunasGrade(this);
    // The grid shows this layer, not the buffer itself. Captions stay here while BufDados keeps
    // the field names as headers, and CoresLote and btnExcluirLoteClick find their columns by
    // those names.
    colunasLotes->setSourceModel(BufDados);
    colunasLotes->Colunas.insert(QStringLiteral("LOTE"), {QStringLiteral("Lote"), -1, true});
    colunasLotes->Colunas.insert(QStringLiteral("ENTRADA"), {QStringLiteral("Entrada"), -1, true});
    colunasLotes->Colunas.insert(QStringLiteral("VALIDADE"), {QStringLiteral("Validade"), -1, true});
    colunasLotes->Colunas.insert(QStringLiteral("QTD"), {QStringLiteral("Qtd"), 4, true});
    DBGridDados = new QTableView(GroupBoxLote);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(colunasLotes);
    DBGridDados->setItemDelegate(new TDelegadoLotes(this, DBGridDados));
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    // A grade dos lotes cede a altura: em 1366x768 os botões Salvar e Fechar
    // ficam à vista.
    DBGridDados->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    DBGridDados->setMinimumHeight(60);
    lotes->addWidget(DBGridDados, 1);
    auto* entradaLote = new QHBoxLayout();
    EditLote = CriaEdit("EditLote");
    dtpEntradaLote = new QDateEdit(GroupBoxLote);
    dtpEntradaLote->setObjectName(QStringLiteral("dtpEntradaLote"));
    dtpEntradaLote->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpValidadeLote = new QDateEdit(GroupBoxLote);
    dtpValidadeLote->setObjectName(QStringLiteral("dtpValidadeLote"));
    dtpValidadeLote->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EditQtd = CriaEdit("EditQtd");
    auto criaBotao = [this](const char* nome, const QString& legenda, const QString& dica) {
        auto* b = new TBotao(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->SetCaption(legenda);
        b->setToolTip(dica);
        b->SetImages(ImagensBotoes24());
        return b;
    };
    btnAdicionarLote = criaBotao("btnAdicionarLote", QStringLiteral("Adicionar"),
                                 QStringLiteral("Adicionar um lote ao produto"));
    btnExcluirLote = criaBotao("btnExcluirLote", QStringLiteral("Excluir"),
                               QStringLiteral("Excluir o lote selecionado do produto"));
    for (const auto& [rotulo, w] : std::initializer_list<std::pair<QString, QWidget*>>{
             {QStringLiteral("Lote"), EditLote},
             {QStringLiteral("Entrada"), dtpEntradaLote},
             {QStringLiteral("Validade"), dtpValidadeLote},
             {QStringLiteral("Qtd"), EditQtd}}) {
        entradaLote->addWidget(new QLabel(rotulo, GroupBoxLote));
        entradaLote->addWidget(w);
    }
    entradaLote->addWidget(btnAdicionarLote);
    entradaLote->addWidget(btnExcluirLote);
    lotes->addLayout(entradaLote);
    arranjo->addWidget(GroupBoxLote);

    auto* botoes = new QHBoxLayout();
    btnSalvar = criaBotao("btnSalvar", QStringLiteral("Salvar"), QStringLiteral("F3 - Salvar"));
    btnFechar = criaBotao("btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"));
    botoes->addStretch();
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnFechar);
    arranjo->addLayout(botoes);

    // Tratadores.
    ::LigaSaida(EditCPROD, [this](QObject*) { EditCPRODExit(); });
    LigaTecla(EditCPROD, &TPadraoView::PadraoNumeroKeyPress);
    for (QLineEdit* e : {EditXPROD, EditUCOM, EditINFADPROD, EditUTRIB, EditLote})
        LigaSaida(e, &TPadraoView::PadraoTextoExit);
    // The three share one handler because the price may be worked out from cost and margin
    // whichever of them is left last.
    for (QLineEdit* e : {EditCusto, EditLucro, EditVENDA}) {
        ::LigaSaida(e, [this](QObject*) { EditVENDAExit(); });
        LigaTecla(e, &TPadraoView::PadraoValorKeyPress);
    }
    for (QLineEdit* e : {EditESTOQUE, EditQTDMinEstoque, EditQTRIB, EditQtd}) {
        LigaSaida(e, &TPadraoView::PadraoValor4Exit);
        LigaTecla(e, &TPadraoView::PadraoValorKeyPress);
    }
    ::LigaSaida(EditNCM, [this](QObject* s) { EditNCMExit(s); });
    ::LigaSaida(EditCest, [this](QObject* s) { EditCestExit(s); });
    for (QLineEdit* e : {EditNCM, EditCest, EditCBARRA, EditCBARRATRIB, EditCEAN, EditCEANTrib})
        LigaTecla(e, &TPadraoView::PadraoNumeroKeyPress);
    for (QLineEdit* e : {EditCBARRA, EditCBARRATRIB}) LigaSaida(e, &TPadraoView::PadraoNumeroVazioExit);
    // Unlike the two bar code boxes above, these also have their GTIN checked and show the result
    // in the background colour.
    for (QLineEdit* e : {EditCEAN, EditCEANTrib}) ::LigaSaida(e, [this](QObject* s) { EditCEANExit(s); });
    for (QComboBox* c : {ComboBoxGrupo, ComboBoxFornecedor, ComboBoxTrib}) {
        LigaEntrada(c, &TPadraoView::PadraoComboBoxEnter);
        LigaTecla(c, &TPadraoView::PadraoComboBoxKeyPress);
    }
    // toggled also fires when code changes the box, which is why PreencheDoProduto blocks the
    // signal while loading.
    connect(CheckBoxBalanca, &QCheckBox::toggled, this, [this] { Protegido([this] { CheckBoxBalancaChange(); }); });
    btnBuscaNCM->OnClick = [this] { btnBuscaNCMClick(); };
    btnBuscaCest->OnClick = [this] { btnBuscaCestClick(); };
    btnSalvar->OnClick = [this] { btnSalvarClick(); };
    btnFechar->OnClick = [this] { btnFecharClick(); };
    btnAdicionarLote->OnClick = [this] { btnAdicionarLoteClick(); };
    btnExcluirLote->OnClick = [this] { btnExcluirLoteClick(); };

    // Create: os valores de um produto novo.
    EditVENDA->setText(QStringLiteral("0,00"));
    EditCusto->setText(QStringLiteral("0,00"));
    // Without a configuration to read, the margin starts at zero.
    EditLucro->setText(Texto(Config ? Config->GetMargemPadrao() : Currency(), 4));
    EditQTDMinEstoque->setText(QStringLiteral("0,0000"));
    EditESTOQUE->setText(QStringLiteral("0,0000"));
    EditUCOM->setText(QStringLiteral("UN"));
    EditUTRIB->setText(QStringLiteral("UN"));
    EditQTRIB->setText(QStringLiteral("1,0000"));
    {
        TQuorDB db;
        TListaCombo regras = db.CarregaComboBoxTrib();
        // Opens the list on the rule with ID 1, the same one PreencheDoProduto falls back to when
        // a product has no rule.
        regras.Inicio = TListaCombo::TInicio::ID;
        regras.ID = 1;
        PoeNoCombo(ComboBoxTrib, regras);
    }
    PoeNoCombo(ComboBoxGrupo, NovoProdutoModel()->CarregaComboBoxGrupo(false));
    PoeNoCombo(ComboBoxFornecedor, NovoFornecedorModel()->CarregaComboBoxFornecedores());
    // Connected only after the list is filled, so that filling it doesn't trigger a lookup of the
    // rule. The first summary is drawn by Iniciar.
    connect(ComboBoxTrib, &QComboBox::currentIndexChanged, this, [this] { Protegido([this] { ComboBoxTribChange(); }); });
    btnExcluirLote->setEnabled(false);
    MontaGradeLotes();
    LimpaLote();
    // Read once so both dates start from the same day. addMonths moves to the last valid day when
    // needed: from 30 November, three months ahead gives the last day of February.
    const QDate hoje = HojeNaEmpresa();
    dtpEntradaLote->setDate(hoje);
    dtpValidadeLote->setDate(hoje.addMonths(3));
}

TProdutoCadastroView::~TProdutoCadastroView() = default;

// Only the header alignment is set here. Hiding the ID and sizing the columns wait for
// CarregaLotes, since they need the columns to be loaded.
void TProdutoCadastroView::MontaGradeLotes()
{
    DBGridDados->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

// The two dates are kept on purpose of use: several lots of the same delivery can be typed in a
// row without setting them again.
void TProdutoCadastroView::LimpaLote()
{
    EditLote->clear();
    EditQtd->setText(QStringLiteral("0,0000"));
}

// FModo and FID must already be set, because they decide what is loaded here.
void TProdutoCadastroView::Iniciar()
{
    // The return data is kept from the start, since the navigator may hold other values by the
    // time VoltaRetorno needs them. Without a navigator the fields stay as they were.
    if (INavegador* nav = Navegador()) {
        FTelaRetorno = nav->TelaDeRetorno();
        FIDRetorno = nav->IDDeRetorno();
        FIDSelecionado = nav->IDEscolhido();
    }
    // Mode 1 with an ID means a copy of that product, and mode 1 without one a blank product. The
    // blank one needs its own call to MostraTrib, as nothing else would draw the summary of the
    // rule chosen in the constructor. Any other mode loads the product by ID.
    if (FModo == 1 && FID > 0) ClonaProduto();
    else if (FModo == 1) MostraTrib();
    else CarregaProduto();
    EditCPROD->setFocus();
}

// Shared by loading and cloning. A clone skips the product code, the bar codes and the stock,
// which belong to one product only; its stock box therefore keeps the 0,0000 from the constructor.
void TProdutoCadastroView::PreencheDoProduto(const IProduto& p, bool clone)
{
    SelecionaComboID(ComboBoxGrupo, p.GetGrupo() ? p.GetGrupo()->GetID() : 1);
    SelecionaComboID(ComboBoxFornecedor, p.GetFornecedor() ? p.GetFornecedor()->GetID() : 1);
    {
        // With the signal blocked, the summary is drawn once, by the direct call to MostraTrib.
        // That call is needed in any case: if the wanted rule is already selected, the index
        // doesn't change and no signal would come.
        const QSignalBlocker b(ComboBoxTrib);
        SelecionaComboID(ComboBoxTrib, p.GetTrib() ? p.GetTrib()->GetID() : 1);
    }
    MostraTrib();
    if (!clone) {
        EditCPROD->setText(p.GetCPROD());
        EditCBARRA->setText(p.GetCBARRA());
        EditCBARRATRIB->setText(p.GetCBARRATRIB());
        EditCEAN->setText(p.GetCEAN());
        EditCEANTrib->setText(p.GetCEANTRIB());
        EditESTOQUE->setText(Texto(p.GetESTOQUE(), 4));
    }
    EditXPROD->setText(p.GetXPROD());
    EditNCM->setText(p.GetNCM());
    EditCest->setText(p.GetCEST());
    EditINFADPROD->setText(p.GetINFADPROD());
    EditUCOM->setText(p.GetUCOM());
    EditUTRIB->setText(p.GetUTRIB());
    EditQTRIB->setText(Texto(p.GetQTRIB(), 4));
    EditCusto->setText(Texto(p.GetCUSTO(), 2));
    EditLucro->setText(Texto(p.GetLUCRO(), 2));
    EditVENDA->setText(Texto(p.GetVENDA(), 2));
    EditQTDMinEstoque->setText(Texto(p.GetMINIMO(), 4));
    // Otherwise checking the box would run CheckBoxBalancaChange and could show its warning while
    // the product is still being loaded.
    const QSignalBlocker b(CheckBoxBalanca);
    CheckBoxBalanca->setChecked(p.GetBALANCA());
}

void TProdutoCadastroView::CarregaProduto()
{
    std::shared_ptr<IProduto> p;
    NovoProdutoModel()->find(FID, p);
    FProduto = p;
    // Kept to go back with the product in btnSalvarClick, so the save carries the version that was
    // read here.
    FVersao = p->GetVERSAO();
    FID = p->GetID();
    // The starting point for the stock when saving. If 10,0000 was loaded and the box now says
    // 12,0000, this value is what shows that the user changed it by 2.
    FEstoqueCarregado = p->GetEstoqueCarregado();
    PreencheDoProduto(*p, false);
    // A null sender cleans the code and shows its description but skips SugereTrib, so merely
    // opening a product never asks about its tax rule.
    EditNCMExit(nullptr);
    EditCestExit(nullptr);
    CarregaLotes();
}

void TProdutoCadastroView::ClonaProduto()
{
    std::shared_ptr<IProduto> p;
    NovoProdutoModel()->find(FID, p);
    FProduto = p;
    // Only after find, which still needs the ID of the source. From here on the screen holds a new
    // product: saving sends ID 0, and lots are refused until there is a record. The lots of the
    // source are not loaded.
    FID = 0;
    FVersao = 0;
    FEstoqueCarregado.reset();
    PreencheDoProduto(*p, true);
    EditCPROD->clear();
    // Leaves the empty code box on the user's behalf, so that GeraCPROD supplies a code. It must
    // run after FID is zeroed, because the ID goes along in the request.
    EditCPRODExit();
    EditNCMExit(nullptr);
    EditCestExit(nullptr);
}

void TProdutoCadastroView::EditCPRODExit()
{
    // O código não vai sozinho para as caixas de código de barras: cada
    // campo tem só o que o usuário digitou nele.
    const QString d = Tools->SoNumeros(EditCPROD->text(), true);
    QString codigo;
    // The model has the last word on the code: it receives the digits typed, the mode and the ID,
    // and whatever it leaves in codigo replaces the text in the box.
    NovoProdutoModel()->DefinirOperacao(FModo).GeraCPROD(d, FID, codigo);
    EditCPROD->setText(codigo);
    // The order matters: the valid colour goes first, so that the scale check below can still mark
    // the code as invalid. Swapped, this line would wipe that mark.
    DefineCorFundo(EditCPROD, CorCampoValido);
    if (CheckBoxBalanca->isChecked()) CheckBoxBalancaChange();
}

void TProdutoCadastroView::EditCEANExit(QObject* sender)
{
    auto* e = qobject_cast<QLineEdit*>(sender);
    if (!e) return;
    // Cleans the text before it is judged, so the check sees what will stay in the box. A refused
    // code is not erased; only its background changes.
    PadraoNumeroVazioExit(e);
    if (e->text().isEmpty()) DefineCorFundo(e, QColor());
    else DefineCorFundo(e, GTINValido(e->text(), true) ? CorCampoValido : CorCampoInvalido);
}

// Runs when cost, margin or price is left. Example: cost 10,00 and margin 30 with the price at
// zero give 10 * (1 + 30 / 100) = 13,00. If the cost then goes to 12,00 the price stays at 13,00;
// it has to be put back to zero to be worked out again.
void TProdutoCadastroView::EditVENDAExit()
{
    const Currency c = ValorCaixa(EditCusto, 2);
    const Currency m = ValorCaixa(EditLucro, 4);
    Currency v = ValorCaixa(EditVENDA, 2);
    // Só calcula o preço que ainda não foi digitado; a margem nunca sai do preço.
    if (v.EhZero() && c > Currency() && m > Currency()) v = c * (Currency(1) + m / Currency(100));
    // All three are written back even when nothing was calculated, which evens out the decimals
    // and turns unreadable text into a visible zero.
    EditCusto->setText(Texto(c, 2));
    EditLucro->setText(Texto(m, 4));
    EditVENDA->setText(Texto(v, 2));
}

void TProdutoCadastroView::CheckBoxBalancaChange()
{
    // Counts characters, not value: 0012 passes and 12 doesn't. The warning neither clears the
    // check box nor changes the code.
    if (!CheckBoxBalanca->isChecked() || EditCPROD->text().size() == 4) return;
    DefineCorFundo(EditCPROD, CorCampoInvalido);
    Tools->Aviso(Local(ClasseProdutoCadastroView, QStringLiteral("CheckBoxBalancaChange"), __LINE__),
                 QStringLiteral("Para produtos de balança o código do produto precisa ter 4 digitos!"));
}

void TProdutoCadastroView::EditNCMExit(QObject* sender)
{
    EditNCM->setText(Tools->SoNumeros(EditNCM->text(), true));
    // Without the description service the label shows only its prefix.
    const QString descricao = Servicos().DescricaoNCM ? Servicos().DescricaoNCM(EditNCM->text()) : QString();
    LabelNCMDescr->setText(QStringLiteral("NCM: ") + descricao);
    // The sender tells a user's action from a load: only a real one, or a code picked in the
    // search, may bring up the offer of a tax rule.
    if (sender) SugereTrib();
}

// Follows the same path as EditNCMExit, because NCM and CEST together decide which rule is
// offered.
void TProdutoCadastroView::EditCestExit(QObject* sender)
{
    EditCest->setText(Tools->SoNumeros(EditCest->text(), true));
    const QString descricao = Servicos().DescricaoCEST ? Servicos().DescricaoCEST(EditCest->text()) : QString();
    LabelCestDescr->setText(QStringLiteral("CEST: ") + descricao);
    if (sender) SugereTrib();
}

void TProdutoCadastroView::SugereTrib()
{
    // A regra do último produto com o mesmo NCM/CEST é oferecida, nunca posta
    // calada: a caixa da tributação só muda com o Sim do usuário. A mesma
    // sugestão para o mesmo par não volta a ser perguntada.
    const QString ncm = EditNCM->text().trimmed();
    if (ncm.isEmpty()) return;
    const QString cest = EditCest->text().trimmed();
    // Zero or less means there is no rule to offer, and there is also nothing to ask when the rule
    // found is already the selected one.
    const int id = NovoProdutoModel()->UltimaTribPorNCMCest(EditNCM->text(), EditCest->text(), FID);
    if (id <= 0 || id == ComboID(ComboBoxTrib)) return;
    // The separators keep the parts apart even without a CEST: NCM 12345678 with rule 5 gives
    // "12345678||5".
    const QString chave = ncm + QLatin1Char('|') + cest + QLatin1Char('|') + QString::number(id);
    if (chave == FTribOferecida) return;
    // Stored before the question, so a No is remembered as well. Only the latest offer is kept:
    // once another pair has been offered, the earlier one may be asked about again.
    FTribOferecida = chave;
    int indice = -1;
    for (int i = 0; i < ComboBoxTrib->count() && indice < 0; ++i)
        if (ComboBoxTrib->itemData(i).toInt() == id) indice = i;
    // A rule that isn't in the list can't be selected, so the offer is dropped without a word.
    if (indice < 0) return;
    const QString par = cest.isEmpty() ? QStringLiteral("o NCM %1").arg(ncm)
                                       : QStringLiteral("o NCM %1 e o CEST %2").arg(ncm, cest);
    if (!Tools->Confirma(Local(ClasseProdutoCadastroView, QStringLiteral("SugereTrib"), __LINE__),
                         QStringLiteral("O último produto cadastrado com %1 usa a tributação:").arg(par) +
                             QuebraMensagem + ComboBoxTrib->itemText(indice) + QuebraMensagem +
                             QStringLiteral("Usar a mesma tributação neste produto?")))
        return;
    // Blocked so that the summary is drawn once, by the call below, and not a second time through
    // ComboBoxTribChange.
    const QSignalBlocker b(ComboBoxTrib);
    ComboBoxTrib->setCurrentIndex(indice);
    MostraTrib();
}

void TProdutoCadastroView::btnBuscaNCMClick()
{
    if (!Servicos().BuscaNCM) return;
    const QString codigo = Servicos().BuscaNCM(this, EditNCM->text());
    // An empty code leaves the field as it was. A chosen one goes through EditNCMExit with a
    // sender, so it is cleaned, described and followed by the rule offer just like a typed code.
    if (codigo.isEmpty()) return;
    EditNCM->setText(codigo);
    EditNCMExit(EditNCM);
}

void TProdutoCadastroView::btnBuscaCestClick()
{
    // CEST se busca pelo NCM do produto.
    if (!Servicos().BuscaCEST) return;
    const QString codigo = Servicos().BuscaCEST(this, EditNCM->text());
    if (codigo.isEmpty()) return;
    EditCest->setText(codigo);
    EditCestExit(EditCest);
}

void TProdutoCadastroView::ComboBoxTribChange()
{
    MostraTrib();
}

// Produces the summary in display order, and nothing when there is no rule yet. Rates and texts
// are left out when zero or blank, to keep the panel short. The CST codes and the origin are shown
// even at 0, which is a valid code there; only the IBS CBS one has to be above zero.
QStringList TProdutoCadastroView::LinhasTrib() const
{
    QStringList l;
    if (!FTrib) return l;
    const ITrib& t = *FTrib;
    const Currency zero;
    auto taxa = [&](const char* rotulo, Currency v, int casas = 4) {
        if (v > zero) l << QString::fromUtf8(rotulo) + Texto(v, casas);
    };
    auto texto = [&](const char* rotulo, const QString& v) {
        if (!v.trimmed().isEmpty()) l << QString::fromUtf8(rotulo) + v;
    };
    l << QStringLiteral("CFOP: ") + t.GetCFOP();
    l << QStringLiteral("ICMS Origem: ") + QString::number(t.GetICMS_ORIGEM());
    l << QStringLiteral("ICMS CST / CSOSN: ") + QString::number(t.GetICMS_CST());
    taxa("ICMS Alíquota: ", t.GetICMS_PORCENT());
    taxa("ICMS Redução BC: ", t.GetICMS_RED_BC());
    taxa("ICMS MVA: ", t.GetICMS_MVA());
    taxa("ICMS ST Alíquota: ", t.GetICMS_ST_PORCENT());
    taxa("FCP Alíquota: ", t.GetFCP_PORCENT());
    taxa("FCP ST Alíquota: ", t.GetFCP_ST_PORCENT());
    l << QStringLiteral("IPI CST: ") + QString::number(t.GetIPI_CST());
    texto("IPI Enquadramento: ", t.GetIPI_CENQ());
    taxa("IPI Alíquota: ", t.GetIPI_PORCENT());
    l << QStringLiteral("PIS CST: ") + QString::number(t.GetPIS_CST());
    taxa("PIS Alíquota: ", t.GetPIS_PORCENT());
    l << QStringLiteral("COFINS CST: ") + QString::number(t.GetCOFINS_CST());
    taxa("COFINS Alíquota: ", t.GetCOFINS_PORCENT());
    if (t.GetIBSCBS_CST() > 0) l << QStringLiteral("IBS CBS CST: ") + QString::number(t.GetIBSCBS_CST());
    taxa("IBS Alíquota: ", t.GetIBS_PORCENT());
    taxa("CBS Alíquota: ", t.GetCBS_PORCENT());
    l << QStringLiteral("IS CST: ") + QString::number(t.GetIS_CST());
    taxa("IS Alíquota: ", t.GetIS_PORCENT());
    texto("Combustível Cód. ANP: ", t.GetCOMB_CPRODANP());
    taxa("Combustível % Mix GN: ", t.GetCOMB_PMIXGN(), 2);
    texto("Combustível CODIF: ", t.GetCOMB_CODIF());
    taxa("Combustível Qtd. Temp.: ", t.GetCOMB_QTEMP());
    texto("Combustível UF Consumo: ", t.GetCOMB_UFCONS());
    taxa("CIDE Alíquota: ", t.GetCIDE_PORCENT(), 2);
    return l;
}

void TProdutoCadastroView::MostraTrib()
{
    const int id = ComboID(ComboBoxTrib);
    // A rule service, when set, takes the place of the table entirely; the two results are not
    // merged.
    FTrib = Servicos().Regra ? Servicos().Regra(id) : RegraDaTabela(id);
    // takeAt only detaches the item, so both the label and its item have to be deleted here. The
    // stretch at the end has no widget, and deleting a null pointer does nothing. The loop ends
    // when the layout is empty.
    while (QLayoutItem* item = FArranjoTrib->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPointSize(10);
    for (const QString& texto : LinhasTrib()) {
        auto* l = new QLabel(texto, FlowPanelTrib);
        // With the 5 pixel margins on each side this takes 260, which fits the minimum of 270
        // given to the scroll area.
        l->setFixedWidth(250);
        l->setFont(fonte);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, TextoTrib);
        l->setPalette(p);
        FArranjoTrib->addWidget(l);
    }
    // Has to be added again each time, since the loop above removed it too; it holds the labels at
    // the top of the panel.
    FArranjoTrib->addStretch();
}

// Checks the boxes in order and stops at the first problem, with the focus on the field to
// correct. Nothing is built or sent before all the checks pass.
void TProdutoCadastroView::btnSalvarClick()
{
    const QString metodo = QStringLiteral("btnSalvarClick");
    if (EditCPROD->text().trimmed().isEmpty()) {
        Tools->Aviso(Local(ClasseProdutoCadastroView, metodo, __LINE__), QStringLiteral("Informe o código do produto."));
        EditCPROD->setFocus();
        return;
    }
    if (EditXPROD->text().trimmed().isEmpty()) {
        Tools->Aviso(Local(ClasseProdutoCadastroView, metodo, __LINE__), QStringLiteral("Informe a descrição do produto."));
        EditXPROD->setFocus();
        return;
    }
    if (EditXPROD->text().trimmed().size() > TamanhoDescricao) {
        Tools->Aviso(Local(ClasseProdutoCadastroView, metodo, __LINE__),
                     QStringLiteral("A descrição do produto pode ter no máximo %1 caracteres (tem %2).")
                         .arg(TamanhoDescricao)
                         .arg(EditXPROD->text().trimmed().size()));
        EditXPROD->setFocus();
        return;
    }
    // Preço zero existe (a embalagem da pizza), mas quase sempre é esquecimento:
    // pergunta, com o Não como padrão.
    if (ValorCaixa(EditVENDA, 4).EhZero() &&
        !Tools->Confirma(Local(ClasseProdutoCadastroView, metodo, __LINE__),
                         QStringLiteral("O preço de venda está R$ 0,00. Salvar assim mesmo?"))) {
        EditVENDA->setFocus();
        return;
    }
    // A new object is filled instead of changing FProduto, which stays as it was loaded. Any field
    // without a box here would be saved with its default unless copied further down.
    auto p = NovoProduto();
    p->SetID(FID);
    p->SetVERSAO(FVersao);
    p->GetGrupo()->SetID(ComboID(ComboBoxGrupo));
    p->GetFornecedor()->SetID(ComboID(ComboBoxFornecedor));
    p->GetTrib()->SetID(ComboID(ComboBoxTrib));
    p->SetCPROD(EditCPROD->text());
    p->SetXPROD(EditXPROD->text());
    p->SetCBARRA(EditCBARRA->text());
    p->SetCBARRATRIB(EditCBARRATRIB->text());
    p->SetCEAN(EditCEAN->text());
    p->SetCEANTRIB(EditCEANTrib->text());
    p->SetNCM(EditNCM->text());
    p->SetCEST(EditCest->text());
    p->SetINFADPROD(EditINFADPROD->text());
    p->SetUCOM(EditUCOM->text());
    p->SetUTRIB(EditUTRIB->text());
    const Currency qtrib = ValorCaixa(EditQTRIB, 4);
    // Only a box without digits becomes 1: an empty text gives 1, while a typed 0,0000 has digits
    // and stays zero.
    p->SetQTRIB(qtrib.EhZero() && Tools->SoNumeros(EditQTRIB->text(), true).isEmpty() ? Currency(1) : qtrib);
    p->SetCUSTO(ValorCaixa(EditCusto, 4));
    p->SetLUCRO(ValorCaixa(EditLucro, 4));
    p->SetVENDA(ValorCaixa(EditVENDA, 4));
    p->SetESTOQUE(ValorCaixa(EditESTOQUE, 4));
    p->SetMINIMO(ValorCaixa(EditQTDMinEstoque, 4));
    p->SetBALANCA(CheckBoxBalanca->isChecked());
    // Campos sem caixa nesta tela: os do produto carregado seguem como estavam
    // (preço promocional e catálogo não se perdem numa edição).
    if (FProduto && FModo == 2) {
        p->SetVALOR_PROMO(FProduto->GetVALOR_PROMO());
        p->SetCATALOG(FProduto->GetCATALOG());
        p->SetCATALOG_INI(FProduto->GetCATALOG_INI());
        p->SetCATALOG_FIM(FProduto->GetCATALOG_FIM());
    }
    // A gravação soma ao estoque só o que foi mudado aqui desde a carga.
    if (FModo == 2) p->SetEstoqueCarregado(FEstoqueCarregado);

    auto controle = NovoProdutoController();
    // The controller is told to go back to the list only when no return screen was recorded;
    // otherwise VoltaRetorno does the navigation after the save.
    controle->DefinirID(FID).DefinirOperacao(FModo).DefinirProduto(p).DefinirVoltaLista(FTelaRetorno == TTelaId::Nenhuma);
    // On failure the method ends here, with the screen and all that was typed left in place.
    if (!controle->salvar()) return;
    // A new product was sent with ID 0, so the ID is taken from the controller.
    FID = controle->GetID();
    VoltaRetorno();
}

// Answers whether it navigated, so btnFecharClick knows if it still has to open the list.
bool TProdutoCadastroView::VoltaRetorno()
{
    INavegador* nav = Navegador();
    if (FTelaRetorno == TTelaId::Nenhuma || !nav) return false;
    // Both IDs go in before AbreTela, so that they are already there when the screen opens. They
    // are the values read in Iniciar, not the ID of the product just saved.
    nav->DefineIDTela(FIDRetorno);
    nav->DefineIDEscolhido(FIDSelecionado);
    nav->AbreTela(FTelaRetorno);
    return true;
}

void TProdutoCadastroView::btnFecharClick()
{
    // Nothing is saved or asked here: changes still in the boxes are dropped.
    if (VoltaRetorno()) return;
    NovoProdutoController()->DefinirID(FID).AbreLista();
}

void TProdutoCadastroView::CarregaLotes()
{
    if (FID > 0) {
        NovoProdutoLoteModel()->get(*BufDados, FID);
        QtdLotes = BufDados->rowCount();
        // Hidden but still loaded, because btnExcluirLoteClick takes the lot's ID from the buffer.
        DBGridDados->setColumnHidden(0, true); // ID
        // The lot name gets the width left over by the others, with a floor of 80. Example: a
        // viewport of 800 gives 537, while one of 300 would give 37 and so uses 80.
        const int largura = qMax(80, DBGridDados->viewport()->width() - 263);
        DBGridDados->setColumnWidth(1, largura);
        for (int c = 2; c <= 4; ++c) DBGridDados->setColumnWidth(c, 80);
        // Selecting the first row gives the delete button a target right after loading.
        if (QtdLotes > 0) DBGridDados->selectRow(0);
    } else {
        BufDados->clear();
        QtdLotes = 0;
    }
    btnExcluirLote->setEnabled(QtdLotes > 0);
}

// Gives the colours of a lot's row by its expiry date, or false when the row, the column or the
// date is missing. In that case the two colours are left untouched and must not be used.
bool TProdutoCadastroView::CoresLote(int linha, QColor& fundo, QColor& texto) const
{
    if (linha < 0 || linha >= BufDados->rowCount()) return false;
    int coluna = -1;
    for (int c = 0; c < BufDados->columnCount(); ++c)
        if (BufDados->headerData(c, Qt::Horizontal).toString() == QLatin1String("VALIDADE")) coluna = c;
    if (coluna < 0) return false;
    const QDate validade = BufDados->index(linha, coluna).data(Qt::EditRole).toDate();
    if (!validade.isValid()) return false;
    const QDate hoje = HojeNaEmpresa();
    // A lot is still good on its last day. With today at 10 March, 9 March is expired, 10 March to
    // 9 April is the warning range, and 10 April onwards is valid.
    if (validade < hoje) {
        fundo = CorCampoInvalido;
        texto = TextoVencido;
    } else if (validade <= hoje.addDays(30)) {
        fundo = CorAviso;
        texto = TextoVencendo;
    } else {
        fundo = CorCampoValido;
        texto = TextoValido;
    }
    return true;
}

void TProdutoCadastroView::btnAdicionarLoteClick()
{
    const QString metodo = QStringLiteral("btnAdicionarLoteClick");
    // A lot is stored under the product's ID, and a new or cloned product has none until it is
    // saved.
    if (FID <= 0) {
        Tools->Aviso(Local(ClasseProdutoCadastroView, metodo, __LINE__), QStringLiteral("Grave o produto antes de incluir lotes!"));
        return;
    }
    const QDate entrada = dtpEntradaLote->date();
    const QDate validade = dtpValidadeLote->date();
    const Currency q = ValorCaixa(EditQtd, 4);
    // Unreadable text also ends up here, since ValorCaixa turns it into zero.
    if (q <= Currency()) {
        Tools->Aviso(Local(ClasseProdutoCadastroView, metodo, __LINE__), QStringLiteral("Informe a quantidade que entrou neste lote!"));
        EditQtd->setFocus();
        return;
    }
    // The replacement name is only for the question; the model receives the text of the box as
    // typed.
    const QString nome = EditLote->text().trimmed().isEmpty() ? QStringLiteral("(sem lote)") : EditLote->text().trimmed();
    const Currency atual = ValorCaixa(EditESTOQUE, 4);
    // Answering No does not cancel: the lot is still added, and only the product's stock is left
    // alone.
    const bool soma = Tools->Confirma(
        QStringLiteral("Estoque do produto"),
        QStringLiteral("Somar a quantidade deste lote ao estoque do produto?") + QuebraMensagem +
            QStringLiteral("Lote: %1").arg(nome) + QuebraMensagem +
            QStringLiteral("Estoque atual: %1   ->   Ficará: %2").arg(Texto(atual, 4), Texto(atual + q, 4)));
    Currency novo;
    // When the model refuses, the typed lot stays in the boxes so it can be corrected and tried
    // again.
    if (!NovoProdutoLoteModel()->adiciona(FID, EditLote->text(), entrada, validade, q, soma, novo)) return;
    if (soma) {
        EditESTOQUE->setText(Texto(novo, 4));
        // O banco já recebeu a entrada: a gravação do cadastro não a soma outra vez.
        if (FEstoqueCarregado) *FEstoqueCarregado += q;
    }
    // The grid is reloaded from the model before the boxes are cleared, and the focus returns to
    // the lot name, ready for the next one.
    CarregaLotes();
    LimpaLote();
    EditLote->setFocus();
}

void TProdutoCadastroView::btnExcluirLoteClick()
{
    if (FID <= 0 || QtdLotes == 0) return;
    const QModelIndex i = DBGridDados->currentIndex();
    // Without a current row, the first one is taken; the early exit above guarantees that there is
    // at least one. The question shows the lot's name, so the user can see which one it is.
    const int linha = i.isValid() ? i.row() : 0;
    int idLote = 0;
    QString nome;
    // Columns are found by field name, so the order in which the model delivers them doesn't
    // matter.
    for (int c = 0; c < BufDados->columnCount(); ++c) {
        const QString campo = BufDados->headerData(c, Qt::Horizontal).toString();
        if (campo == QLatin1String("ID")) idLote = BufDados->index(linha, c).data(Qt::EditRole).toInt();
        if (campo == QLatin1String("LOTE")) nome = BufDados->index(linha, c).data(Qt::EditRole).toString().trimmed();
    }
    if (nome.isEmpty()) nome = QStringLiteral("selecionado");
    // Without a usable ID there is nothing to remove, so it stops before asking.
    if (idLote <= 0) return;
    if (!Tools->Confirma(QStringLiteral("Excluir lote"), QStringLiteral("O lote \"%1\" será removido deste produto.").arg(nome) +
                                                             QuebraMensagem +
                                                             QStringLiteral("O ESTOQUE do produto não muda. Confirma?")))
        return;
    // Only the lot's ID is sent, and the stock box is not touched, in line with what the question
    // says. The list is reloaded only if the removal worked, which also updates the delete button.
    if (NovoProdutoLoteModel()->remove(idLote)) CarregaLotes();
}
