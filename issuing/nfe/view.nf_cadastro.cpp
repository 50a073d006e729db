// Tela de edição da NF: moldura, início, abas, teclas, encargos da nota,
// intermediador, carga do cabeçalho, pendências e gravação.
#include "issuing/nfe/view.nf_cadastro.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/documento/view.doc_lista.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/dbo.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_item.h"
#include "issuing/nfe/view.nf_cadastro_apoio.h"
#include "issuing/nfe/view.nf_lista.h"
#include "masterdata/dbo.cliente.h"
#include "masterdata/model.cliente.h"
#include "masterdata/view.busca_cliente.h"
#include "widgets/view.vendas_comum.h"
#include "widgets/QuorTextoTela.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace VendasTela;
using namespace NFCadastroTela;

namespace {

// Prefix of the warning titles, both in TituloAviso and in the warning Iniciar writes by hand.
const QString ClasseNFCadastro = QStringLiteral("TNFCadastroView");

// Camada "Carregando" da janela enquanto vive; desliga em qualquer saída.
class TCarregandoCadastro {
public:
    // Turns the layer on through JanelaNF(), which is asked again in the destructor. Neither end
    // keeps a pointer, so with no window defined both do nothing.
    explicit TCarregandoCadastro(const QString& situacao)
    {
        if (JanelaNF()) JanelaNF()->Carregando(true, situacao);
    }
    ~TCarregandoCadastro()
    {
        // The destructor also runs while another exception is unwinding the stack, and an
        // exception leaving it would end the program. A failure to turn the layer off is therefore
        // swallowed.
        try {
            if (JanelaNF()) JanelaNF()->Carregando(false, QString());
        } catch (...) {
        }
    }
    // A copy would have its own destructor and would turn the layer off while the first object is
    // still alive.
    TCarregandoCadastro(const TCarregandoCadastro&) = delete;
    TCarregandoCadastro& operator=(const TCarregandoCadastro&) = delete;
};

// Models other than 55 and 65 get the plain title "NF", including a screen whose model has not
// been set yet.
QString TituloModelo(int modelo)
{
    if (modelo == 55) return QStringLiteral("NF-e (Modelo 55)");
    if (modelo == 65) return QStringLiteral("NFC-e (Modelo 65)");
    return QStringLiteral("NF");
}

} // namespace

// --- busca de cliente e de transportadora ---------------------------------------------------

std::function<int()>& TNFCadastroView::BuscaCliente()
{
    // The search lives in a static that is returned by reference, so a caller can put another
    // function in its place, and it stays in place for the rest of the run. The default opens the
    // modal dialog over the active window and returns IDCliente as the dialog left it, without
    // looking at the result of exec.
    static std::function<int()> busca = [] {
        TBuscaClienteView dialogo(QApplication::activeWindow());
        dialogo.exec();
        return dialogo.IDCliente;
    };
    return busca;
}

std::function<TDadosTransportadora()>& TNFCadastroView::BuscaTransportadora()
{
    // Same arrangement as BuscaCliente, but it returns the whole carrier record instead of an id,
    // so the caller needs no second lookup.
    static std::function<TDadosTransportadora()> busca = [] {
        TBuscaTransportadoraView dialogo(QApplication::activeWindow());
        dialogo.exec();
        return dialogo.Transportadora;
    };
    return busca;
}

// --- construção -----------------------------------------------------------------------------

TNFCadastroView::TNFCadastroView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("NFCadastroView"));
    // The window must be defined before Iniciar, because the loading layer and its step texts go
    // through JanelaNF(). One that already exists is kept.
    if (!JanelaNF()) DefineJanelaNF(NovaJanelaNFPrincipal());
    // Starts with a new client object instead of a null pointer. Iniciar replaces it with client
    // 1, and CarregaNFExistente with the client of the note.
    FCliente = NovoCliente();

    auto* arranjo = new QVBoxLayout(this);
    arranjo->setContentsMargins(6, 6, 6, 6);
    arranjo->setSpacing(4);
    arranjo->addLayout(DocLista::MontaTopo(this, QStringLiteral("NF"), QStringLiteral("btnFechar"),
                                           [this] { btnFecharClick(); }, LabelTitulo, btnFechar));

    PageControlNF = new QTabWidget(this);
    PageControlNF->setObjectName(QStringLiteral("PageControlNF"));
    // The Monta methods create the controls and store them in the members. All of them must run
    // before the rest of the constructor, since LimpaItem, HabilitaEdicaoItem and the connections
    // below use those controls.
    TabSheetDadosPrincipais = MontaDadosPrincipais();
    TabSheetNFItens = MontaItens();
    TabSheetTributacao = MontaTributacao();
    TabSheetPagamentos = MontaPagamentos();
    TabSheetInfoAdicionais = MontaInfoAdicionais();
    TabSheetTransporte = MontaTransporte();
    TabSheetEntregaRetirada = MontaEntregaRetirada();
    TabSheetDuplicatas = MontaDuplicatas();
    TabSheetReferenciados = MontaReferenciados();
    const QList<std::pair<QWidget*, QString>> abas = {
        {TabSheetDadosPrincipais, QStringLiteral("Dados Principais")},
        {TabSheetNFItens, QStringLiteral("Itens da Nota")},
        {TabSheetTributacao, QStringLiteral("Outras Tributações")},
        {TabSheetPagamentos, QStringLiteral("Pagamentos")},
        {TabSheetInfoAdicionais, QStringLiteral("Informações Adicionais")},
        {TabSheetTransporte, QStringLiteral("Transporte")},
        {TabSheetEntregaRetirada, QStringLiteral("Entrega / Retirada")},
        {TabSheetDuplicatas, QStringLiteral("Duplicatas")},
        {TabSheetReferenciados, QStringLiteral("Referenciados")},
    };
    for (const auto& [aba, legenda] : abas) PageControlNF->addTab(aba, legenda);
    // Nove abas (com "Outras Tributações"): as legendas compridas em duas
    // linhas, para todas caberem inteiras numa tela de 1024 pontos.
    AbasEmDuasLinhas(PageControlNF);
    arranjo->addWidget(PageControlNF, 1);

    // Outras Tributações só com itens; a tela abre em Dados Principais.
    MostraAba(TabSheetTributacao, false);
    PageControlNF->setCurrentWidget(TabSheetDadosPrincipais);
    // O editor de itens usa controles das duas abas: começa parado e vazio.
    LimpaItem();
    // Comes after LimpaItem, so the editor is first emptied and then locked until an item is
    // opened.
    HabilitaEdicaoItem(false);
    // Destino e consumidor final escolhidos pelo usuário decidem o cenário dos itens.
    for (QComboBox* c : {ComboBoxDestino, ComboBoxConsumidorFinal})
        connect(c, qOverload<int>(&QComboBox::activated), this, [this] { OfereceAjusteTrib(); });
    // Connected after the tabs were added and the first one chosen. QTabWidget emits
    // currentChanged during those steps too, and an earlier connection would refresh lists before
    // Iniciar has set up the note.
    connect(PageControlNF, &QTabWidget::currentChanged, this, [this] { PageControlNFChange(); });

    // Nenhuma legenda cortada.
    for (TBotao* b : findChildren<TBotao*>())
        if (b->maximumWidth() == QWIDGETSIZE_MAX)
            b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->Caption()) + 12);
    AtribuiDicas();
    AtivaHints(this);
}

TNFCadastroView::~TNFCadastroView() = default;

// Builds the title from the class and the routine that warns: TituloAviso("CarregaNFExistente")
// gives "TNFCadastroView - CarregaNFExistente".
QString TNFCadastroView::TituloAviso(const char* rotina) const
{
    return QStringLiteral("%1 - %2").arg(ClasseNFCadastro, QString::fromLatin1(rotina));
}

void TNFCadastroView::MostraAba(QWidget* aba, bool visivel)
{
    // Hiding keeps the page, its controls and its position in the tab widget, so the values of a
    // hidden tab are still read by PreencheNF. A page that is not in the tab widget gives index -1
    // and is ignored.
    const int i = PageControlNF->indexOf(aba);
    if (i >= 0) PageControlNF->setTabVisible(i, visivel);
}

bool TNFCadastroView::event(QEvent* evento)
{
    // The base class handles the event first, so the focus policy written below is the last one
    // and wins over the common style. The pointer test covers an event that arrives before the
    // check box has been built.
    const bool tratado = TPadraoView::event(evento);
    // O estilo comum deixa as caixas de marcar fora do Tab; esta tela não tem
    // tecla para a marca, então ela volta ao Tab (e se marca com a barra de espaço).
    if (evento->type() == QEvent::Polish && CheckBoxLeiTranspFiscal)
        CheckBoxLeiTranspFiscal->setFocusPolicy(Qt::StrongFocus);
    return tratado;
}

QWidget* TNFCadastroView::MontaDadosPrincipais()
{
    // Created without a parent: addTab in the constructor takes ownership of the page, and the
    // page owns the controls created on it.
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetDadosPrincipais"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(4);

    // Destinatário: código, botões e o resumo.
    auto* gCliente = new QGroupBox(QStringLiteral("Destinatário"), aba);
    auto* lc = new QGridLayout(gCliente);
    lc->setVerticalSpacing(2);
    EditIDCliente = Edit(gCliente, QStringLiteral("EditIDCliente"));
    EditIDCliente->setMaximumWidth(90);
    // The code box starts locked. In the tabs that have no keys of their own, F1 goes to
    // AlternaIDCliente, and Enter in the box loads the client with the typed code.
    EditIDCliente->setEnabled(false);
    EditIDCliente->setToolTip(QStringLiteral("F1 - Cód Cliente"));
    btnBuscaCliente = Botao(gCliente, QStringLiteral("btnBuscaCliente"), QStringLiteral("F2 - Buscar Cliente"),
                            QStringLiteral("F2 - Buscar Cliente"), [this] { btnBuscaClienteClick(); });
    btnLimpaCliente = Botao(gCliente, QStringLiteral("btnLimpaCliente"), QStringLiteral("F3 - Limpar Cliente"),
                            QStringLiteral("F3 - Limpar Cliente"), [this] { btnLimpaClienteClick(); });
    btnEditaDadosCliente = Botao(gCliente, QStringLiteral("btnEditaDadosCliente"),
                                 QStringLiteral("F4 - Cadastrar / Editar Cliente"),
                                 QStringLiteral("F4 - Cadastrar / Editar Cliente"), [this] { btnEditaDadosClienteClick(); });
    btnCalc = Botao(gCliente, QStringLiteral("btnCalc"), QStringLiteral("C - Calculadora"), QStringLiteral("C - Calculadora"),
                    [this] { btnCalcClick(); });
    LabelCliente = Rotulo(gCliente, QStringLiteral("LabelCliente"), QStringLiteral("Sem destinatário"));
    QFont negrito = LabelCliente->font();
    negrito.setBold(true);
    LabelCliente->setFont(negrito);
    // O nome fica na linha de baixo dos botões, com a largura toda do grupo
    // (ao lado deles, numa tela de 1024 pontos, sobravam poucos pontos e ele
    // saía cortado); um nome comprido quebra a linha.
    LabelCliente->setWordWrap(true);
    auto* linhaBotoes = new QHBoxLayout();
    linhaBotoes->setSpacing(4);
    linhaBotoes->addWidget(new QLabel(QStringLiteral("F1 - Cód Cliente"), gCliente));
    linhaBotoes->addWidget(EditIDCliente);
    for (TBotao* b : {btnBuscaCliente, btnLimpaCliente, btnEditaDadosCliente, btnCalc}) linhaBotoes->addWidget(b);
    linhaBotoes->addStretch(1);
    lc->addLayout(linhaBotoes, 0, 0, 1, 4);
    lc->addWidget(LabelCliente, 1, 0, 1, 4);
    // Pairs the address of each label member with its object name, so the loop below can create
    // the label and fill the member in one step.
    const QList<std::pair<QLabel**, const char*>> rotulos = {
        {&LabelDestFantasia, "LabelDestFantasia"}, {&LabelDestDoc, "LabelDestDoc"},
        {&LabelDestIE, "LabelDestIE"},             {&LabelDestIndIE, "LabelDestIndIE"},
        {&LabelDestLogradouro, "LabelDestLogradouro"}, {&LabelDestNumero, "LabelDestNumero"},
        {&LabelDestComplemento, "LabelDestComplemento"}, {&LabelDestBairro, "LabelDestBairro"},
        {&LabelDestMunicipio, "LabelDestMunicipio"}, {&LabelDestUF, "LabelDestUF"},
        {&LabelDestCEP, "LabelDestCEP"},           {&LabelDestFone, "LabelDestFone"},
        {&LabelDestEmail, "LabelDestEmail"},
    };
    for (int i = 0; i < rotulos.size(); ++i) {
        *rotulos[i].first = Rotulo(gCliente, QString::fromLatin1(rotulos[i].second), QString());
        // Four labels per row, starting at row 2, below the buttons and the name. Label 5
        // (LabelDestNumero) goes to row 2 + 5/4 = 3, column 5%4 = 1; the last one, index 12, ends
        // up alone in row 5.
        lc->addWidget(*rotulos[i].first, 2 + i / 4, i % 4);
    }
    arranjo->addWidget(gCliente);

    // Identificação da nota.
    auto* gNota = new QGroupBox(QStringLiteral("Identificação"), aba);
    auto* ln = new QGridLayout(gNota);
    ln->setVerticalSpacing(2);
    EditSerie = Edit(gNota, QStringLiteral("EditSerie"));
    EditSerie->setMaxLength(3);
    EditSerie->setMaximumWidth(70);
    EditNumero = Edit(gNota, QStringLiteral("EditNumero"));
    EditNumero->setMaximumWidth(120);
    EditNatOp = Edit(gNota, QStringLiteral("EditNatOp"));
    EditNatOp->setMaxLength(60);
    ComboBoxTipoNF = Combo(gNota, QStringLiteral("ComboBoxTipoNF"));
    ComboBoxFinalidade = Combo(gNota, QStringLiteral("ComboBoxFinalidade"));
    ComboBoxConsumidorFinal = Combo(gNota, QStringLiteral("ComboBoxConsumidorFinal"));
    ComboBoxDestino = Combo(gNota, QStringLiteral("ComboBoxDestino"));
    ComboBoxPresenca = Combo(gNota, QStringLiteral("ComboBoxPresenca"));
    ComboBoxTipoEmissao = Combo(gNota, QStringLiteral("ComboBoxTipoEmissao"));
    dtpSaidaEntrada = new QDateEdit(gNota);
    dtpSaidaEntrada->setObjectName(QStringLiteral("dtpSaidaEntrada"));
    dtpSaidaEntrada->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpSaidaEntrada->setCalendarPopup(true);
    dtpHoraSaidaEntrada = new QTimeEdit(gNota);
    dtpHoraSaidaEntrada->setObjectName(QStringLiteral("dtpHoraSaidaEntrada"));
    dtpHoraSaidaEntrada->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    LabelAmbiente = Rotulo(gNota, QStringLiteral("LabelAmbiente"), QStringLiteral("-"));
    LabelRegime = Rotulo(gNota, QStringLiteral("LabelRegime"), QStringLiteral("-"));
    // Next free grid column, shared by reference with campo: each call moves it forward by the
    // width used, so the order of the calls is the order on the screen.
    int c = 0;
    auto campo = [&](const QString& legenda, QWidget* w, int linha, int largura = 1) {
        ln->addWidget(new QLabel(legenda, gNota), linha * 2, c, 1, largura);
        ln->addWidget(w, linha * 2 + 1, c, 1, largura);
        c += largura;
    };
    campo(QStringLiteral("Série"), EditSerie, 0);
    campo(QStringLiteral("Número"), EditNumero, 0);
    campo(QStringLiteral("Natureza da Operação"), EditNatOp, 0, 2);
    // Columns 2 and 3 are the two taken by Natureza da Operação, so the spare width of the group
    // goes to that text.
    ln->setColumnStretch(2, 2);
    ln->setColumnStretch(3, 1);
    campo(QStringLiteral("Tipo da Nota Fiscal"), ComboBoxTipoNF, 0);
    campo(QStringLiteral("Finalidade"), ComboBoxFinalidade, 0);
    campo(QStringLiteral("Consumidor Final"), ComboBoxConsumidorFinal, 0);
    // Back to the first column for the second line; without this its fields would continue to the
    // right of Consumidor Final.
    c = 0;
    campo(QStringLiteral("Destino"), ComboBoxDestino, 1, 2);
    campo(QStringLiteral("Presença"), ComboBoxPresenca, 1);
    campo(QStringLiteral("Tipo da Emissão"), ComboBoxTipoEmissao, 1);
    campo(QStringLiteral("Data Saída / Entrada"), dtpSaidaEntrada, 1);
    campo(QStringLiteral("Hora Saída / Entrada"), dtpHoraSaidaEntrada, 1);
    auto* ambReg = new QVBoxLayout();
    ambReg->addWidget(LabelAmbiente);
    ambReg->addWidget(LabelRegime);
    // The second line used 2+1+1+1+1 columns, so c is 6 here. Environment and tax regime share
    // that cell, which spans both rows of the line (2 and 3).
    ln->addLayout(ambReg, 2, c, 2, 1);
    arranjo->addWidget(gNota);

    // Intermediador, encargos da nota e o Salvar.
    auto* linha = new QHBoxLayout();
    auto* gInter = new QGroupBox(QStringLiteral("Intermediador"), aba);
    auto* li = new QGridLayout(gInter);
    li->setVerticalSpacing(2);
    ComboBoxindIntermed = Combo(gInter, QStringLiteral("ComboBoxindIntermed"));
    ComboBoxindIntermed->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    EditinfIntermed_CNPJ = Edit(gInter, QStringLiteral("EditinfIntermed_CNPJ"));
    EditidCadIntTran = Edit(gInter, QStringLiteral("EditidCadIntTran"));
    EditidCadIntTran->setMaxLength(60);
    EditidCadIntTran->setToolTip(
        QStringLiteral("Identificação do vendedor no intermediador\r\n(ex.: nome do perfil da loja no marketplace)"));
    // A escolha com a largura do grupo (o texto inteiro numa tela de 1024
    // pontos); o CNPJ e a identificação na linha de baixo.
    li->addWidget(new QLabel(QStringLiteral("Intermediador"), gInter), 0, 0, 1, 2);
    li->addWidget(ComboBoxindIntermed, 1, 0, 1, 2);
    li->addWidget(new QLabel(QStringLiteral("CNPJ do Intermed."), gInter), 2, 0);
    li->addWidget(EditinfIntermed_CNPJ, 3, 0);
    li->addWidget(new QLabel(QStringLiteral("Ident. Cad. Interno"), gInter), 2, 1);
    li->addWidget(EditidCadIntTran, 3, 1);
    linha->addWidget(gInter, 3);

    auto* gEnc = new QGroupBox(QStringLiteral("Encargos da Nota"), aba);
    auto* le = new QGridLayout(gEnc);
    le->setVerticalSpacing(2);
    EditTotalFrete = Edit(gEnc, QStringLiteral("EditTotalFrete"));
    EditTotalSeg = Edit(gEnc, QStringLiteral("EditTotalSeg"));
    EditTotalOutro = Edit(gEnc, QStringLiteral("EditTotalOutro"));
    const QStringList legendas = {QStringLiteral("Total do Frete"), QStringLiteral("Total do Seguro"),
                                  QStringLiteral("Total de Outros")};
    // Must keep the same order as legendas, since the loop pairs captions and boxes by index.
    const QList<QLineEdit*> encargos = {EditTotalFrete, EditTotalSeg, EditTotalOutro};
    for (int i = 0; i < encargos.size(); ++i) {
        encargos[i]->setText(QStringLiteral("0,00"));
        encargos[i]->setAlignment(Qt::AlignRight);
        encargos[i]->setToolTip(QStringLiteral("O total da nota TEM de ser a soma dos itens: o valor é rateado entre os itens."));
        le->addWidget(new QLabel(legendas[i], gEnc), 1, i);
        le->addWidget(encargos[i], 2, i);
        // The key filter acts while typing. On leaving a box, all three go to
        // EditTotalEncargoExit, which reads the three values together, so it does not matter which
        // box was changed.
        LigaTecla(encargos[i], &TPadraoView::PadraoValorKeyPress);
        ::LigaSaida(encargos[i], [this](QObject* s) { EditTotalEncargoExit(s); });
    }
    // Os encargos na altura do intermediador, com os campos embaixo.
    le->setRowStretch(0, 1);
    linha->addWidget(gEnc, 2);
    btnSalvar = Botao(aba, QStringLiteral("btnSalvar"), QStringLiteral("Salvar"), QStringLiteral("Ctrl+Enter - Salvar"),
                      [this] { btnSalvarClick(); });
    linha->addWidget(btnSalvar, 0, Qt::AlignBottom);
    arranjo->addLayout(linha);
    arranjo->addStretch(1);

    LigaTecla(EditIDCliente, &TPadraoView::PadraoNumeroKeyPress);
    LigaTecla(EditNumero, &TPadraoView::PadraoNumeroKeyPress);
    LigaTecla(EditinfIntermed_CNPJ, &TPadraoView::PadraoDocKeyPress);
    LigaSaida(EditinfIntermed_CNPJ, &TPadraoView::PadraoCNPJ_CPF_Exit);
    LigaSaida(EditNatOp, &TPadraoView::PadraoTextoExit);
    // Enter loads the client by the typed code, the same result the F2 search reaches through its
    // dialog.
    connect(EditIDCliente, &QLineEdit::returnPressed, this, [this] { CarregaClientePorID(EditIDCliente->text()); });
    // currentIndexChanged also fires when the code changes the selection, not just the user. It
    // stays silent when the index does not move, which is why Iniciar calls AplicaIntermediador
    // itself at the end.
    connect(ComboBoxindIntermed, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { ComboBoxindIntermedChange(); });
    return aba;
}

QWidget* TNFCadastroView::MontaInfoAdicionais()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetInfoAdicionais"));
    auto* arranjo = new QVBoxLayout(aba);
    MemoInfCPL = new QPlainTextEdit(aba);
    MemoInfCPL->setObjectName(QStringLiteral("MemoInfCPL"));
    // Tab leaves the box and goes to the next control instead of typing a tab character into the
    // text of the note.
    MemoInfCPL->setTabChangesFocus(true);
    MemoInfAdFisco = new QPlainTextEdit(aba);
    MemoInfAdFisco->setObjectName(QStringLiteral("MemoInfAdFisco"));
    MemoInfAdFisco->setTabChangesFocus(true);
    CheckBoxLeiTranspFiscal = new QCheckBox(QStringLiteral("Lei da Transparência Fiscal (tributos aproximados)"), aba);
    CheckBoxLeiTranspFiscal->setObjectName(QStringLiteral("CheckBoxLeiTranspFiscal"));
    arranjo->addWidget(new QLabel(QStringLiteral("Informações Complementares"), aba));
    arranjo->addWidget(MemoInfCPL, 2);
    arranjo->addWidget(new QLabel(QStringLiteral("Informações de interesse do Fisco"), aba));
    arranjo->addWidget(MemoInfAdFisco, 1);
    arranjo->addWidget(CheckBoxLeiTranspFiscal);
    return aba;
}

// --- modelo, listas e início ------------------------------------------------------------------

void TNFCadastroView::SetModelo(int modelo)
{
    // FModelo goes into the note in PreencheNF and also decides which lists Iniciar prepares and
    // whether VerificaPendencias asks for a recipient. Change it through here so that the title
    // and the tabs follow.
    FModelo = modelo;
    LabelTitulo->setText(TituloModelo(modelo));
    // Duplicatas and Referenciados exist for model 55 alone. Iniciar follows the same rule when it
    // prepares them, so the two places must change together.
    MostraAba(TabSheetDuplicatas, modelo == 55);
    MostraAba(TabSheetReferenciados, modelo == 55);
}

void TNFCadastroView::CarregaListas()
{
    // The lists have to be filled before Iniciar or CarregaNFExistente selects anything in them,
    // because a code can be selected only if its item is already there.
    PoeCodigos(ComboBoxTipoNF, {QStringLiteral("0 - Entrada"), QStringLiteral("1 - Saída")});
    PoeCodigos(ComboBoxFinalidade, {QStringLiteral("1 - NF-e normal"), QStringLiteral("2 - NF-e complementar"),
                                    QStringLiteral("3 - NF-e de ajuste"), QStringLiteral("4 - Devolução / Retorno")});
    PoeCodigos(ComboBoxConsumidorFinal, {QStringLiteral("0 - Não"), QStringLiteral("1 - Sim")});
    PoeCodigos(ComboBoxDestino,
               {QStringLiteral("1 - Interna"), QStringLiteral("2 - Interestadual"), QStringLiteral("3 - Exterior")});
    // The codes jump from 5 to 9, so the position of an item is not its code: the last item is at
    // index 6. Read these boxes by code, not by index.
    PoeCodigos(ComboBoxPresenca,
               {QStringLiteral("0 - Não se aplica"), QStringLiteral("1 - Operação presencial"),
                QStringLiteral("2 - Não presencial, internet"), QStringLiteral("3 - Não presencial, teleatendimento"),
                QStringLiteral("4 - NFC-e entrega em domicílio"), QStringLiteral("5 - Presencial, fora do estabelecimento"),
                QStringLiteral("9 - Não presencial, outros")});
    // Here too the numbering has a gap: code 8 is absent and code 9 is at index 7.
    PoeCodigos(ComboBoxTipoEmissao,
               {QStringLiteral("1 - Normal"), QStringLiteral("2 - Contingência FS-IA"), QStringLiteral("3 - Contingência SCAN"),
                QStringLiteral("4 - Contingência DPEC"), QStringLiteral("5 - Contingência FS-DA"),
                QStringLiteral("6 - Contingência SVC-AN"), QStringLiteral("7 - Contingência SVC-RS"),
                QStringLiteral("9 - Contingência offline NFC-e")});
    PoeCodigos(ComboBoxindIntermed, {QStringLiteral("0 - Sem intermediador (site/plataforma própria)"),
                                     QStringLiteral("1 - Site ou plataforma de terceiros")});
    ComboComItensInteiros(ComboBoxindIntermed);
}

void TNFCadastroView::Etapa(const QString& texto)
{
    // Changes the detail text of the loading layer that Iniciar keeps open; with no window defined
    // the step goes unreported and the load carries on.
    if (JanelaNF()) JanelaNF()->DetalheCarregando(texto);
}

void TNFCadastroView::Iniciar()
{
    // Lives until the end of Iniciar, so the layer also goes away on an exception. The order below
    // matters: lists, defaults, the note itself, the client chosen elsewhere, and then the lists
    // that depend on the note.
    TCarregandoCadastro carregando(QStringLiteral("Carregando a NF..."));

    Etapa(QStringLiteral("Listas e combos..."));
    CarregaListas();
    CarregaComboModFrete();
    CarregaCombosUFEntregaRetirada();

    Etapa(QStringLiteral("Regras fiscais..."));
    CarregaComboTrib();
    CarregaCombosFiscais();

    // Padrões de uma nota nova (a nota gravada troca tudo no passo da carga).
    std::shared_ptr<INF> nova;
    // novaNF hands back the defaults for the current model. They are shown in both modes, and in
    // mode 1 they are also what PreencheNF reads back from the screen for the insert below.
    NovoNFModel()->novaNF(FModelo, nova);
    SelecionaCodigo(ComboBoxTipoNF, nova->GetTPNF());
    SelecionaCodigo(ComboBoxFinalidade, nova->GetFINNFE());
    SelecionaCodigo(ComboBoxConsumidorFinal, nova->GetINDFINAL());
    SelecionaCodigo(ComboBoxDestino, nova->GetIDDEST());
    SelecionaCodigo(ComboBoxPresenca, nova->GetINDPRES());
    SelecionaCodigo(ComboBoxTipoEmissao, nova->GetTPEMIS());
    SelecionaCodigo(ComboBoxindIntermed, 0);
    EditNatOp->setText(nova->GetNATOP());
    // An invalid date or time in the note leaves the control with the value it already has.
    if (nova->GetDATA_SAI_ENT().isValid()) dtpSaidaEntrada->setDate(nova->GetDATA_SAI_ENT());
    if (nova->GetHORA_SAI_ENT().isValid()) dtpHoraSaidaEntrada->setTime(nova->GetHORA_SAI_ENT());
    EditIDCliente->setEnabled(false);
    EditSerie->setText(nova->GetSERIE());
    // In mode 1 this number is provisional: after the insert the box is filled again with the
    // number left in the note object.
    EditNumero->setText(QString::number(nova->GetNNF()));

    // The condition groups as (Config && production) ? ... : ..., so without a configuration the
    // label shows Homologação.
    LabelAmbiente->setText(Config && Config->GetNFAmbienteProducao() ? QStringLiteral("Produção")
                                                                     : QStringLiteral("Homologação"));
    // Without a configuration the value is 0 and falls in the default, shown as "-".
    switch (Config ? Config->GetRegime() : 0) {
    case 1: LabelRegime->setText(QStringLiteral("Simples Nacional")); break;
    case 2: LabelRegime->setText(QStringLiteral("Simples Nacional - Excesso")); break;
    case 3: LabelRegime->setText(QStringLiteral("Regime Normal")); break;
    case 4: LabelRegime->setText(QStringLiteral("MEI")); break;
    default: LabelRegime->setText(QStringLiteral("-")); break;
    }

    Etapa(QStringLiteral("Destinatário..."));
    // Client 1 stands for "no identified recipient": elsewhere in this class only ids above 1
    // count as a real client. The loose consumer document and name are cleared with it, before the
    // summary is drawn.
    FCliente = NovoClienteModel()->find(1);
    FDocConsumidor.clear();
    FNomeConsumidor.clear();
    MostraDestinatario();
    SetModelo(FModelo);

    // Mode 1 writes the note as soon as the screen opens. This reserves the number and gives the
    // note an id, which the charges and the saving of the header depend on.
    if (FModo == 1) {
        Etapa(QStringLiteral("Reservando o número da NF..."));
        try {
            // Reads the controls, so the defaults, the client and the model must already be in
            // place; otherwise the inserted row would be missing them.
            auto nf = PreencheNF();
            int id = 0;
            if (NovoNFController()->NF(nf).Insere(id) && id > 0) {
                // From here on the note exists: mode 2 and a non-zero FID make Salvar and Fechar
                // update this row instead of inserting another.
                FID = id;
                FModo = 2;
                EditNumero->setText(QString::number(nf->GetNNF()));
            }
        } catch (const std::exception& e) {
            // The screen stays open without a note. FID at 0 makes EditTotalEncargoExit do nothing
            // beyond formatting, Fechar leave without saving, and Salvar try the insert again.
            FID = 0;
            Tools->Aviso(QStringLiteral("%1 - Iniciar").arg(ClasseNFCadastro),
                         QStringLiteral("Não foi possível iniciar a NF (número não reservado): ") +
                             QString::fromUtf8(e.what()));
        }
    } else if (FModo == 2) {
        Etapa(QStringLiteral("Dados da nota..."));
        CarregaNFExistente();
    }

    // Cliente escolhido em outra tela (o cadastro de clientes volta com ele).
    const int selecionado = Navegador() ? Navegador()->IDEscolhido() : 0;
    // Done after the load, so the client chosen in the other screen replaces the one stored in the
    // note. Zero means that nobody was chosen.
    if (selecionado > 0) {
        auto cliente = NovoClienteModel()->find(selecionado);
        // Client 1 does not count as a choice, and an id that is not found leaves the current
        // recipient as it was.
        if (cliente && cliente->GetID() > 1) {
            DefineCliente(cliente);
            EditIDCliente->setEnabled(false);
        }
    }

    Etapa(QStringLiteral("Itens..."));
    // From here on the lists are those of the note, so FID must be final: set by the insert in
    // mode 1, already known in mode 2.
    AtualizaItens();
    Etapa(QStringLiteral("Pagamentos..."));
    IniciaPagamentos();
    Etapa(QStringLiteral("Transporte..."));
    LimpaVolume();
    // FModelo may have changed during the load, since CarregaNFExistente takes the model from the
    // stored note. That is why the test is made here and not at the start.
    if (FModelo == 55) {
        Etapa(QStringLiteral("Cobrança..."));
        PreparaDuplicatas();
        Etapa(QStringLiteral("Documentos referenciados..."));
        PreparaReferenciados();
    }
    AplicaIntermediador();
}

// --- intermediador -----------------------------------------------------------------------------

void TNFCadastroView::ComboBoxindIntermedChange()
{
    AplicaIntermediador();
}

void TNFCadastroView::AplicaIntermediador()
{
    // Looks at the code stored in the item, not at its position. With nothing selected (index -1)
    // the answer is false and both boxes are locked.
    const bool terceiros = ComboBoxindIntermed->currentIndex() >= 0 && ComboBoxindIntermed->currentData().toInt() == 1;
    for (QLineEdit* e : {EditinfIntermed_CNPJ, EditidCadIntTran}) {
        e->setEnabled(terceiros);
        // Emptied as well as locked, so that a CNPJ or identification typed earlier does not
        // remain under the choice "sem intermediador". Going back to option 1 means typing them
        // again.
        if (!terceiros) e->clear();
    }
}

// --- abas e teclas -----------------------------------------------------------------------------

void TNFCadastroView::PageControlNFChange()
{
    // These three tabs are refreshed on entry, because work done in other tabs may have changed
    // what they show; a new item, for example, changes the total to be paid. Programmatic tab
    // changes, like the one in ConfereMunicipios, pass through here too.
    QWidget* aba = PageControlNF->currentWidget();
    if (aba == TabSheetPagamentos) AtualizaPagamentos();
    else if (aba == TabSheetTransporte) AtualizaVolumes();
    else if (aba == TabSheetDuplicatas) AtualizaDuplicatas();
}

void TNFCadastroView::TeclaFuncao(int tecla)
{
    // Nas abas de lista a tecla só aperta o botão habilitado.
    auto aperta = [](TBotao* b) {
        // A disabled button ignores its key, so the keys follow the same state rules as the mouse,
        // such as not saving an item when none is open.
        if (b && b->isEnabled() && b->OnClick) b->Click();
    };
    QWidget* aba = PageControlNF->currentWidget();
    if (aba == TabSheetNFItens) {
        switch (tecla) {
        case 1: aperta(btnItemNovo); break;
        case 2: aperta(btnItemEditar); break;
        case 3: aperta(btnItemSalvar); break;
        case 4: aperta(btnItemCancelar); break;
        case 5: aperta(btnItemExcluir); break;
        case 10: aperta(btnItemClonar); break;
        default: break;
        }
        // Leaves even when the key did nothing. Otherwise F2 in the items tab would go on to the
        // recipient keys below and open the client search.
        return;
    }
    // Impostos do item aberto: F3 grava e F4 cancela o item, como na aba dos itens.
    if (aba == TabSheetTributacao) {
        if (tecla == 3) aperta(btnItemSalvar);
        else if (tecla == 4) aperta(btnItemCancelar);
        return;
    }
    if (aba == TabSheetPagamentos || aba == TabSheetTransporte || aba == TabSheetDuplicatas ||
        aba == TabSheetReferenciados) {
        // The last branch of each choice stands for Referenciados, which holds because the if
        // above lets in just these four tabs. A new tab in that condition needs its own branch
        // here and in excluir.
        TBotao* adicionar = aba == TabSheetPagamentos   ? btnPagAdicionar
                            : aba == TabSheetTransporte ? btnVolAdicionar
                            : aba == TabSheetDuplicatas ? btnDupAdicionar
                                                        : btnRefAdicionar;
        TBotao* excluir = aba == TabSheetPagamentos   ? btnPagExcluir
                          : aba == TabSheetTransporte ? btnVolExcluir
                          : aba == TabSheetDuplicatas ? btnDupExcluir
                                                      : btnRefExcluir;
        // In these lists F1 adds and F5 deletes. F2 means something in Duplicatas alone, where it
        // generates the instalments.
        if (tecla == 1) aperta(adicionar);
        else if (tecla == 5) aperta(excluir);
        else if (tecla == 2 && aba == TabSheetDuplicatas) aperta(btnDupGerar);
        return;
    }
    // As demais abas: o destinatário (F2 a F4 sem olhar o estado do botão).
    switch (tecla) {
    // Reached from Dados Principais, Informações Adicionais and Entrega / Retirada, so in those
    // tabs the keys act on the recipient even when its controls are not in view.
    case 1: AlternaIDCliente(); break;
    case 2: btnBuscaClienteClick(); break;
    case 3: btnLimpaClienteClick(); break;
    case 4: btnEditaDadosClienteClick(); break;
    default: break;
    }
}

// --- encargos da nota ----------------------------------------------------------------------------

void TNFCadastroView::RestauraEncargos()
{
    // Reads the note again and shows the stored charges, which discards what was typed. It is the
    // way out of the branches of EditTotalEncargoExit that do not apply the new values.
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(FID, nf);
    MostraEncargos(nf);
}

void TNFCadastroView::EditTotalEncargoExit(QObject* sender)
{
    // Formats the text first, so the values read below come from the box in its final form.
    PadraoValorExit(sender);
    if (FID == 0) return;
    const Currency frete = LeValor(EditTotalFrete->text());
    const Currency seguro = LeValor(EditTotalSeg->text());
    const Currency outro = LeValor(EditTotalOutro->text());
    // Passing through the box without changing a value stops here. With a freight of 100,00
    // already known, leaving 100,00 does nothing, while 150,00 goes on to the apportionment.
    if (frete == FFrete && seguro == FSeguro && outro == FOutro) return;
    const QString titulo = TituloAviso("EditTotalEncargoExit");
    // An item open in the editor blocks the change: the apportionment rewrites the items of the
    // note, and the editor would still hold values from before it.
    if (FModoItem != 0) {
        Tools->Aviso(titulo, QStringLiteral("Termine ou cancele o lançamento do item antes de informar frete, seguro ou "
                                            "outras despesas!"));
        RestauraEncargos();
        return;
    }
    if (FQtdItens > 0) {
        // The model divides the three totals among the items of the note. All three are sent even
        // if one changed, so the items end up matching what the screen shows.
        if (NovoNFItemModel()->rateiaEncargos(FID, frete, seguro, outro)) {
            // Forgets which item has its taxes loaded, since the apportionment has just changed
            // the items. Items and payments are then reread, because the charges are part of the
            // note's total.
            FIDItemTrib = 0;
            AtualizaItens();
            AtualizaPagamentos();
        } else {
            RestauraEncargos();
        }
        return;
    }
    // With no items there is nothing to receive the charges, so the typed values are dropped
    // rather than left on the screen as if they applied.
    Tools->Aviso(titulo, QStringLiteral("Lance os itens da nota antes de informar frete, seguro ou outras despesas!"));
    RestauraEncargos();
}

// --- carga, pendências e gravação ------------------------------------------------------------------

void TNFCadastroView::CarregaNFExistente()
{
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(FID, nf);
    // Covers both a null result and an object without an id. The return leaves the new-note
    // defaults on the screen, and Iniciar goes on with its remaining steps.
    if (!nf || nf->GetID() <= 0) {
        Tools->Aviso(TituloAviso("CarregaNFExistente"), QStringLiteral("NF não encontrada!"));
        return;
    }
    // Comes first because the stored model replaces the one the screen was opened with, and the
    // consumer test near the end of this method depends on FModelo.
    SetModelo(nf->GetMODELO());
    EditSerie->setText(nf->GetSERIE());
    EditNumero->setText(QString::number(nf->GetNNF()));
    EditNatOp->setText(nf->GetNATOP());
    SelecionaCodigo(ComboBoxTipoNF, nf->GetTPNF());
    SelecionaCodigo(ComboBoxDestino, nf->GetIDDEST());
    SelecionaCodigo(ComboBoxFinalidade, nf->GetFINNFE());
    SelecionaCodigo(ComboBoxConsumidorFinal, nf->GetINDFINAL());
    SelecionaCodigo(ComboBoxPresenca, nf->GetINDPRES());
    SelecionaCodigo(ComboBoxTipoEmissao, nf->GetTPEMIS());
    if (nf->GetDATA_SAI_ENT().isValid()) dtpSaidaEntrada->setDate(nf->GetDATA_SAI_ENT());
    if (nf->GetHORA_SAI_ENT().isValid()) dtpHoraSaidaEntrada->setTime(nf->GetHORA_SAI_ENT());
    // The texts are stored with bars in place of line breaks; PreencheNF does the opposite
    // conversion, so the two must stay paired.
    MemoInfAdFisco->setPlainText(Tools->BarrasParaQuebras(nf->GetINFADFISCO()));
    MemoInfCPL->setPlainText(Tools->BarrasParaQuebras(nf->GetINFCPL()));
    CheckBoxLeiTranspFiscal->setChecked(nf->GetLEI_TRANSP_FISCAL());

    SelecionaCodigo(ComboBoxModFrete, nf->GetMODFRETE());
    EditTranspCNPJCPF->setText(nf->GetTRANSP_CNPJCPF());
    EditTranspIE->setText(nf->GetTRANSP_IE());
    EditTranspXNome->setText(nf->GetTRANSP_XNOME());
    EditTranspXEnder->setText(nf->GetTRANSP_XENDER());
    // The order matters: the state is selected first, then the municipality list is loaded for it,
    // and only then is the municipality looked up. Looked up earlier, it would be searched in the
    // list of another state.
    LocalizaNoCombo(ComboBoxTranspUF, nf->GetTRANSP_UF());
    CarregaMunicipios(ComboBoxTranspUF, ComboBoxTranspXMun);
    LocalizaNoCombo(ComboBoxTranspXMun, nf->GetTRANSP_XMUN());
    EditVeicPlaca->setText(nf->GetVEIC_PLACA());
    LocalizaNoCombo(ComboBoxVeicUF, nf->GetVEIC_UF());
    EditVeicRNTC->setText(nf->GetVEIC_RNTC());
    // After the freight mode and the carrier fields are in place, since it settles the state of
    // those controls.
    HabilitaTransporte();

    EditFatNFat->setText(nf->GetFAT_NFAT());
    EditFatVOrig->setText(ValorCaixa(nf->GetFAT_VORIG()));
    EditFatVDesc->setText(ValorCaixa(nf->GetFAT_VDESC()));
    EditFatVLiq->setText(ValorCaixa(nf->GetFAT_VLIQ()));

    // The arguments go by position and several have the same type, so a swap would compile and put
    // the data in the wrong box. Keep both calls in the same order.
    CarregaLocal(Entrega, nf->GetENTREGA_CNPJCPF(), nf->GetENTREGA_XNOME(), nf->GetENTREGA_IE(), nf->GetENTREGA_CEP(),
                 nf->GetENTREGA_XLGR(), nf->GetENTREGA_NRO(), nf->GetENTREGA_XCPL(), nf->GetENTREGA_XBAIRRO(),
                 nf->GetENTREGA_UF(), nf->GetENTREGA_XMUN(), nf->GetENTREGA_FONE(), nf->GetENTREGA_EMAIL());
    CarregaLocal(Retirada, nf->GetRETIRADA_CNPJCPF(), nf->GetRETIRADA_XNOME(), nf->GetRETIRADA_IE(),
                 nf->GetRETIRADA_CEP(), nf->GetRETIRADA_XLGR(), nf->GetRETIRADA_NRO(), nf->GetRETIRADA_XCPL(),
                 nf->GetRETIRADA_XBAIRRO(), nf->GetRETIRADA_UF(), nf->GetRETIRADA_XMUN(), nf->GetRETIRADA_FONE(),
                 nf->GetRETIRADA_EMAIL());

    // A note without a client (id 0) uses client 1, the one that stands for no identified
    // recipient.
    FCliente = NovoClienteModel()->find(nf->GetID_CLIENTE() < 1 ? 1 : nf->GetID_CLIENTE());
    FDocConsumidor.clear();
    FNomeConsumidor.clear();
    const QString doc = Tools->LimpaDoc(nf->GetDEST_CNPJCPF());
    // An NFC-e can carry the consumer's document without a registered client. In that case the
    // document and name come from the note itself and are kept apart from FCliente, which is
    // client 1. With a registered client, or in model 55, both stay empty.
    if (FModelo == 65 && nf->GetID_CLIENTE() <= 1 && !doc.isEmpty()) {
        FDocConsumidor = doc;
        FNomeConsumidor = nf->GetDEST_XNOME();
    }
    MostraDestinatario();
}

// Builds a new note object from the controls on every call and writes nothing to the database;
// inserting or saving is up to the caller. A field missing here is left out of what this screen
// sends, even if CarregaNFExistente shows it.
std::shared_ptr<INF> TNFCadastroView::PreencheNF()
{
    auto nf = NovoNF();
    // Zero while the note has not been inserted yet.
    nf->SetID(FID);
    nf->SetID_CLIENTE(FCliente ? FCliente->GetID() : 0);
    nf->SetMODELO(int16_t(FModelo));
    nf->SetSERIE(EditSerie->text());
    bool ok = false;
    // Empty or non-numeric text gives 0 instead of an error: " 123 " becomes 123, and "12A"
    // becomes 0.
    const int numero = EditNumero->text().trimmed().toInt(&ok);
    nf->SetNNF(ok ? numero : 0);
    nf->SetNATOP(EditNatOp->text());
    nf->SetTPNF(int16_t(CodigoCombo(ComboBoxTipoNF)));
    nf->SetIDDEST(int16_t(CodigoCombo(ComboBoxDestino)));
    nf->SetFINNFE(int16_t(CodigoCombo(ComboBoxFinalidade)));
    nf->SetINDFINAL(int16_t(CodigoCombo(ComboBoxConsumidorFinal)));
    nf->SetINDPRES(int16_t(CodigoCombo(ComboBoxPresenca)));
    nf->SetTPEMIS(int16_t(CodigoCombo(ComboBoxTipoEmissao)));
    nf->SetDATA_SAI_ENT(dtpSaidaEntrada->date());
    nf->SetHORA_SAI_ENT(dtpHoraSaidaEntrada->time());
    nf->SetINFADFISCO(Tools->QuebrasParaBarras(MemoInfAdFisco->toPlainText()));
    nf->SetINFCPL(Tools->QuebrasParaBarras(MemoInfCPL->toPlainText()));
    nf->SetLEI_TRANSP_FISCAL(CheckBoxLeiTranspFiscal->isChecked());
    const int modFrete = CodigoCombo(ComboBoxModFrete);
    // CodigoCombo gives a negative value when nothing is selected, and the note then goes with
    // freight mode 9. Code 0 is a valid choice and passes unchanged.
    nf->SetMODFRETE(int16_t(modFrete < 0 ? 9 : modFrete));
    nf->SetTRANSP_CNPJCPF(EditTranspCNPJCPF->text());
    nf->SetTRANSP_IE(EditTranspIE->text());
    nf->SetTRANSP_XNOME(EditTranspXNome->text());
    nf->SetTRANSP_XENDER(EditTranspXEnder->text());
    nf->SetTRANSP_UF(ComboBoxTranspUF->currentText());
    nf->SetTRANSP_XMUN(ComboBoxTranspXMun->currentText());
    nf->SetVEIC_PLACA(EditVeicPlaca->text());
    nf->SetVEIC_UF(ComboBoxVeicUF->currentText());
    nf->SetVEIC_RNTC(EditVeicRNTC->text());
    nf->SetFAT_NFAT(EditFatNFat->text());
    nf->SetFAT_VORIG(LeValor(EditFatVOrig->text()));
    nf->SetFAT_VDESC(LeValor(EditFatVDesc->text()));
    nf->SetFAT_VLIQ(LeValor(EditFatVLiq->text()));

    // Município digitado fora da lista: código 0 com o texto como nome.
    auto cmun = [](QComboBox* c) {
        // While the user types in an editable box, currentIndex can still point to the item chosen
        // before. Comparing the texts detects this: with "Campinas" selected and "Campinass"
        // typed, the result is 0 and not the code of Campinas.
        const int i = c->currentIndex();
        if (i < 0 || c->itemText(i) != c->currentText()) return 0;
        // An item without a usable code gives 0 as well, so the result is never negative.
        return std::max(0, c->itemData(i).toInt());
    };
    nf->SetENTREGA_CNPJCPF(Entrega.CNPJCPF->text());
    nf->SetENTREGA_XNOME(Entrega.XNome->text());
    nf->SetENTREGA_IE(Entrega.IE->text());
    nf->SetENTREGA_XLGR(Entrega.XLgr->text());
    nf->SetENTREGA_NRO(Entrega.Nro->text());
    nf->SetENTREGA_XCPL(Entrega.XCpl->text());
    nf->SetENTREGA_XBAIRRO(Entrega.XBairro->text());
    nf->SetENTREGA_CEP(Tools->SoNumerosInt(Entrega.CEP->text()));
    nf->SetENTREGA_UF(Entrega.UF->currentText());
    nf->SetENTREGA_CMUN(cmun(Entrega.XMun));
    nf->SetENTREGA_XMUN(Entrega.XMun->currentText());
    nf->SetENTREGA_FONE(Entrega.Fone->text());
    nf->SetENTREGA_EMAIL(Entrega.Email->text());
    nf->SetRETIRADA_CNPJCPF(Retirada.CNPJCPF->text());
    nf->SetRETIRADA_XNOME(Retirada.XNome->text());
    nf->SetRETIRADA_IE(Retirada.IE->text());
    nf->SetRETIRADA_XLGR(Retirada.XLgr->text());
    nf->SetRETIRADA_NRO(Retirada.Nro->text());
    nf->SetRETIRADA_XCPL(Retirada.XCpl->text());
    nf->SetRETIRADA_XBAIRRO(Retirada.XBairro->text());
    nf->SetRETIRADA_CEP(Tools->SoNumerosInt(Retirada.CEP->text()));
    nf->SetRETIRADA_UF(Retirada.UF->currentText());
    nf->SetRETIRADA_CMUN(cmun(Retirada.XMun));
    nf->SetRETIRADA_XMUN(Retirada.XMun->currentText());
    nf->SetRETIRADA_FONE(Retirada.Fone->text());
    nf->SetRETIRADA_EMAIL(Retirada.Email->text());

    // Must come before the lines below: it fills the recipient from FCliente, and the loose
    // consumer data then replaces the document and name. In the opposite order client 1 would
    // overwrite the consumer's document.
    NovoNFModel()->preencheDestinatario(nf, FCliente);
    if (!FDocConsumidor.isEmpty()) {
        nf->SetDEST_CNPJCPF(FDocConsumidor);
        nf->SetDEST_XNOME(FNomeConsumidor);
    }
    return nf;
}

bool TNFCadastroView::VerificaPendencias(QString& texto)
{
    // Refreshes the totals and counts used below, since items or charges may have changed after
    // the last visit to the payments tab.
    AtualizaPagamentos();
    QStringList linhas;
    if (FQtdItens == 0) linhas << QStringLiteral("- A NF não tem nenhum item.");
    // A note with total zero needs no payment, so it does not raise this line.
    if (FTotalNF > Currency() && FQtdPagamentos == 0) linhas << QStringLiteral("- Nenhum pagamento foi lançado.");
    // Change given back is not payment. For a total of 100, paid 120 with change 20 leaves 0 and
    // no pending line; paid 80 leaves 20 missing; paid 120 with change 10 leaves -10, an excess.
    const Currency falta = FTotalNF - (FTotalPago - FTotalTroco);
    // Asks for at least one payment, so a note with none gets the line above and not two lines
    // about the same gap.
    if (FQtdPagamentos > 0 && falta > Currency())
        linhas << QStringLiteral("- Falta lançar R$ %1 em pagamento.").arg(ValorMilhar(falta));
    // The value is negative here, and the sign is turned around for the message: -10 is shown as
    // an excess of 10.
    if (falta < Currency())
        linhas << QStringLiteral("- Os pagamentos passam o total da NF em R$ %1 (rejeição 866).").arg(ValorMilhar(-falta));
    // Model 55 needs a client above 1 or a loose document. An NFC-e may go without a recipient, so
    // it is not tested.
    if (FModelo == 55 && (!FCliente || FCliente->GetID() <= 1) && FDocConsumidor.trimmed().isEmpty())
        linhas << QStringLiteral("- NF-e (modelo 55) sem destinatário identificado.");
    texto.clear();
    for (const QString& l : linhas) texto += l + QStringLiteral("\r\n");
    // True means there is something pending, and texto then has one line for each. The caller
    // decides whether to go on; nothing is blocked here.
    return !linhas.isEmpty();
}

bool TNFCadastroView::ConfereMunicipios()
{
    struct TCampo {
        QComboBox* uf;
        QComboBox* mun;
        QWidget* aba;
        const char* quem;
    };
    // One row for each place with a municipality, with the tab where it lives and the words used
    // in the message. Rows are tested in this order, and the first refusal ends the check.
    const TCampo campos[] = {
        {ComboBoxTranspUF, ComboBoxTranspXMun, TabSheetTransporte, "da transportadora"},
        {Entrega.UF, Entrega.XMun, TabSheetEntregaRetirada, "do local de entrega"},
        {Retirada.UF, Retirada.XMun, TabSheetEntregaRetirada, "do local de retirada"},
    };
    for (const TCampo& c : campos) {
        if (!c.mun) continue;
        const QString texto = c.mun->currentText().trimmed();
        // An empty municipality is accepted: this check is about text that does not match the
        // list, not about required fields.
        if (texto.isEmpty()) continue;
        const int i = c.mun->currentIndex();
        // The text equals the selected item, so it came from the list. This is the same comparison
        // PreencheNF uses to decide whether there is a municipality code.
        if (i >= 0 && c.mun->itemText(i) == c.mun->currentText()) continue;
        // Typed by hand but present in the list: the lookup accepts it and the check moves on to
        // the next place.
        if (LocalizaCombo(c.mun, texto)) continue;
        // Leaves the typed text in the box, so the user corrects what they wrote instead of
        // finding it gone.
        c.mun->setEditText(texto);
        const QString uf = c.uf ? c.uf->currentText().trimmed() : QString();
        // The tab comes to the front before the warning and the focus, so the user sees the field
        // the message is about.
        if (c.aba) PageControlNF->setCurrentWidget(c.aba);
        Tools->Aviso(TituloAviso("ConfereMunicipios"),
                     uf.isEmpty()
                         ? QStringLiteral("O município %1 (%2) não está na lista: escolha primeiro a UF e depois o "
                                          "município na lista dela.")
                               .arg(QString::fromLatin1(c.quem), texto)
                         : QStringLiteral("O município %1 (%2) não está na lista de municípios de %3: escolha o "
                                          "município na lista (digite o começo do nome).")
                               .arg(QString::fromLatin1(c.quem), texto, uf));
        c.mun->setFocus();
        return false;
    }
    return true;
}

bool TNFCadastroView::SalvaCabecalho()
{
    // Repeats the check made by btnSalvarClick because btnFecharClick comes straight here. When
    // everything matches the list it shows nothing.
    if (!ConfereMunicipios()) return false;
    auto nf = PreencheNF();
    // Always mode 2, an update of the row in FID. Callers must therefore have a note already
    // inserted.
    return NovoNFController()->Modo(2).ID(FID).Modelo(FModelo).NF(nf).Salva();
}

void TNFCadastroView::btnSalvarClick()
{
    // Comes before the pending items because a wrong municipality cannot be confirmed away, so
    // there is no point in asking the other question first.
    if (!ConfereMunicipios()) return;
    if (FID > 0) {
        QString pendencias;
        // The question appears only when there are pending items; answering no returns to the
        // screen with nothing saved.
        if (VerificaPendencias(pendencias) &&
            !Tools->Confirma(QStringLiteral("Salvar a NF assim mesmo?"),
                             QStringLiteral("A NF tem pendências:\r\r") + pendencias +
                                 QStringLiteral("\rDeseja salvar assim mesmo?")))
            return;
        // A refused save keeps the screen open with everything that was typed.
        if (!SalvaCabecalho()) return;
    } else {
        // Reached when the insert in Iniciar did not go through. The note is created now with what
        // is on the screen, and a new refusal leaves the user here to try again.
        auto nf = PreencheNF();
        int id = 0;
        if (!NovoNFController()->NF(nf).Insere(id) || id <= 0) return;
        // Recorded before the list opens, so this screen already treats the note as existing and
        // another save would update it.
        FID = id;
        FModo = 2;
        EditNumero->setText(QString::number(nf->GetNNF()));
    }
    NovoNFController()->Modelo(FModelo).ID(FID).AbreLista();
}

// The conditions run in order: without a note nothing is saved and the list opens at once; with a
// note the save is tried, and AguardaResposta is asked just when the save was refused. If the note
// is waiting for an answer, the screen closes without those edits being saved.
void TNFCadastroView::btnFecharClick()
{
    // Fechar grava o cabeçalho como o Salvar, sem as pendências. Uma gravação
    // recusada (o modelo já disse por quê) deixa a tela aberta com o que foi
    // digitado, para o usuário corrigir em vez de perder a edição.
    if (FID > 0 && !SalvaCabecalho() && !AguardaResposta(FID)) return;
    NovoNFController()->Modelo(FModelo).AbreLista();
}

// Asks for the stored situation by id at that moment and uses nothing kept on the screen, since
// the situation may have changed while the note was open. Either condition is enough to let the
// screen close.
bool TNFCadastroView::AguardaResposta(int id)
{
    // Nota transmitindo, ou com versão enviada (ou em contingência) à espera
    // do desfecho: nada desta tela pode ser gravado até a resposta vir, e o
    // aviso da recusa já disse o que fazer. Ficar na tela só repetiria a
    // recusa a cada Esc.
    return DocumentoComum::SituacaoDoDocumento(QStringLiteral("NF"), id) == snTransmitindo || NFComEnvioPendente(id);
}
