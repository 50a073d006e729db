// Tela de edição do CT-e: moldura, início (capa e resumo), identificação,
// municípios, informações complementares, carga do cabeçalho e gravação.
#include "issuing/cte/view.cte_cadastro.h"
#include "issuing/documento/view.doc_lista.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "widgets/QuorNavegador.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/cte/dbo.cte.h"
#include "issuing/cte/model.cte.h"
#include "issuing/cte/view.cte_cadastro_apoio.h"
#include "issuing/cte/view.cte.h"
#include "masterdata/view.busca_cliente.h"
#include "masterdata/view.cliente_cadastro.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdlib>

using namespace CTCadastroTela;

namespace {

// Camada "Carregando" da janela enquanto vive; desliga em qualquer saída.
class TCarregandoCT {
public:
    // Callers keep this as a local object, so the overlay lasts exactly as long as the enclosing
    // scope, early returns and exceptions included. When no main window is registered, the overlay
    // is skipped and the work goes on without it.
    explicit TCarregandoCT(const QString& situacao)
    {
        if (JanelaCT()) JanelaCT()->Carregando(true, situacao);
    }
    ~TCarregandoCT()
    {
        // A destructor is noexcept by default, so an exception leaving it would end the program,
        // also while another exception is unwinding. Failing to hide the overlay is therefore
        // swallowed here.
        try {
            if (JanelaCT()) JanelaCT()->Carregando(false, QString());
        } catch (...) {
        }
    }
    // A copy would switch the overlay off when it died, while the first object still needed it, so
    // copying is forbidden.
    TCarregandoCT(const TCarregandoCT&) = delete;
    TCarregandoCT& operator=(const TCarregandoCT&) = delete;
};

// Caption := prefixo + texto; o rótulo só aparece com texto.
void MostraLinha(QLabel* rotulo, const QString& prefixo, const QString& texto)
{
    // The visibility test looks at the trimmed text without the prefix, so "Chave: " followed by
    // blanks hides the row instead of leaving a lone prefix on screen.
    const QString t = texto.trimmed();
    rotulo->setText(prefixo + t);
    rotulo->setVisible(!t.isEmpty());
}

// Reads a whole number leniently: " 12 " gives 12, while an empty field, "12a" or a value too
// large for int gives 0. Callers can't tell a typed 0 from unreadable text.
int InteiroDe(const QLineEdit* edit)
{
    bool ok = false;
    const int n = edit->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Código do município escolhido (0 sem escolha ou abaixo de 0).
int CodigoMunicipio(const QComboBox* combo)
{
    // With no item chosen the text of the combo may still be stored as the name, but the code
    // becomes 0. Negative item data is also raised to 0, so MontaCT never passes on a negative
    // code.
    return combo->currentIndex() >= 0 ? std::max(0, combo->currentData().toInt()) : 0;
}

// Tab numa data ou hora vazia: o campo não tem seção para percorrer, e o foco
// ficaria preso nele; o Tab passa para o controle seguinte (ou o anterior).
class TTabNaDataVazia final : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key and returning false lets the field handle it as usual. Only
    // Tab and Shift+Tab on a blank field are taken over; in a filled field Tab must keep moving
    // between day, month and year, or between hour, minute and second.
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress) return false;
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool tab = tecla->key() == Qt::Key_Tab && !(tecla->modifiers() & Qt::ShiftModifier);
        // Shift+Tab normally arrives as Key_Backtab, but it can also come as Key_Tab with the
        // Shift modifier; both count as going backwards.
        const bool volta = tecla->key() == Qt::Key_Backtab || (tecla->key() == Qt::Key_Tab && !tab);
        if (!tab && !volta) return false;
        auto* campo = qobject_cast<QDateTimeEdit*>(alvo);
        // A blank field shows a special value text made of a single space, as THoraOpcional does,
        // so the text has to be trimmed before it is tested for emptiness.
        if (!campo || !campo->text().trimmed().isEmpty()) return false;
        QWidget* proximo = tab ? campo->nextInFocusChain() : campo->previousInFocusChain();
        // Walks the focus chain past widgets that are disabled, hidden, not reachable by Tab or
        // that hand focus to another one. The proxy test matters because the inner editor of a
        // spin box points back to the spin box itself. The chain is circular, so the limit of 500
        // steps ends the search when nothing qualifies.
        for (int i = 0; proximo && i < 500 && (!proximo->isEnabled() || !proximo->isVisible() ||
                                                !(proximo->focusPolicy() & Qt::TabFocus) || proximo == campo ||
                                                proximo->focusProxy());
             ++i)
            proximo = tab ? proximo->nextInFocusChain() : proximo->previousInFocusChain();
        // The reason passed to setFocus tells the target which way the focus came in, so it can
        // select its contents or its first or last section just as with a native Tab.
        if (proximo && proximo != campo) proximo->setFocus(tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
};

} // namespace

// --- hora opcional ----------------------------------------------------------------------------

THoraOpcional::THoraOpcional(QWidget* pai) : QTimeEdit(pai)
{
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
    setMinimumTime(QTime(0, 0, 0));
    // Qt shows the special text in place of the value whenever the value equals the minimum, which
    // is 00:00:00 here. It has to be a space: an empty string would turn the feature off and the
    // field would show 00:00:00.
    setSpecialValueText(QStringLiteral(" "));
    setTime(QTime(0, 0, 0));
}

QTime THoraOpcional::Hora() const
{
    // Midnight is the mark for "no time", so 00:00:00 comes back as an invalid QTime. Every other
    // time, from 00:00:01 to 23:59:59, is returned as it stands.
    return time() == QTime(0, 0, 0) ? QTime() : time();
}

void THoraOpcional::SetHora(const QTime& hora)
{
    // An invalid time is turned into the minimum, which the field shows as blank; SetHora followed
    // by Hora therefore gives an invalid time back as invalid.
    setTime(hora.isValid() ? hora : QTime(0, 0, 0));
}

void THoraOpcional::keyPressEvent(QKeyEvent* evento)
{
    // Delete clears the whole field, not just the section under the cursor, since this is the
    // quick way back to "no time". The event stops here so that the base class doesn't edit a
    // section as well.
    if (evento->key() == Qt::Key_Delete) {
        SetHora(QTime());
        return;
    }
    QTimeEdit::keyPressEvent(evento);
}

// --- busca de cliente -------------------------------------------------------------------------

std::function<int()>& TCTCadastroView::BuscaCliente()
{
    // The function is returned by reference, so a caller can replace the search for the whole
    // process, for instance to answer with a fixed ID without opening a dialog. The default runs
    // the dialog modally and reads IDCliente while the dialog object is still alive.
    static std::function<int()> busca = [] {
        TBuscaClienteView dialogo(QApplication::activeWindow());
        dialogo.exec();
        return dialogo.IDCliente;
    };
    return busca;
}

// --- construção -------------------------------------------------------------------------------

TCTCadastroView::TCTCadastroView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("CTCadastroView"));
    // The controllers reach the main window through JanelaCT, so one is registered here if nobody
    // did it before. An existing registration is left alone.
    if (!JanelaCT()) DefineJanelaCT(NovaJanelaCTPrincipal());
    FID = 0;
    FModo = 0;
    Modelo = 57;

    auto* arranjo = new QVBoxLayout(this);
    arranjo->setContentsMargins(6, 4, 6, 4);
    arranjo->setSpacing(2);
    arranjo->addLayout(DocLista::MontaTopo(this, QStringLiteral("CT-e (Modelo 57)"), QStringLiteral("btnFechar"),
                                           [this] { btnFecharClick(); }, LabelTitulo, btnFechar));

    PageControlCTe = new QTabWidget(this);
    PageControlCTe->setObjectName(QStringLiteral("PageControlCTe"));
    // All pages are built before any wiring below, because the loops further down use fields that
    // belong to several pages, such as the e-mail fields of the five parties. The pages are
    // created without a parent and get one in addTab.
    TabSheetInicio = MontaInicio();
    TabSheetDadosPrincipais = MontaDadosPrincipais();
    TabSheetPartes = MontaPartes();
    TabSheetServico = MontaServico();
    TabSheetCarga = MontaCarga();
    TabSheetDocumentos = MontaDocumentos();
    TabSheetDocAnt = MontaDocAnt();
    TabSheetValores = MontaValores();
    TabSheetICMS = MontaICMS();
    TabSheetIBSCBS = MontaIBSCBS();
    TabSheetCompl = MontaCompl();
    const QList<std::pair<QWidget*, QString>> abas = {
        {TabSheetInicio, QStringLiteral("Início")},
        {TabSheetDadosPrincipais, QStringLiteral("Dados principais")},
        {TabSheetPartes, QStringLiteral("Participantes")},
        {TabSheetServico, QStringLiteral("Serviço")},
        {TabSheetCarga, QStringLiteral("Carga")},
        {TabSheetDocumentos, QStringLiteral("Documentos")},
        {TabSheetDocAnt, QStringLiteral("Documentos anteriores")},
        {TabSheetValores, QStringLiteral("Valores da prestação")},
        {TabSheetICMS, QStringLiteral("Tributação ICMS")},
        {TabSheetIBSCBS, QStringLiteral("Tributação IBS/CBS")},
        {TabSheetCompl, QStringLiteral("Informações complementares")},
    };
    // Onze abas: as legendas de duas palavras ou mais vão em duas linhas, e
    // todas cabem inteiras numa tela de 1024 pontos.
    for (const auto& [aba, legenda] : abas) PageControlCTe->addTab(aba, legenda);
    AbasEmDuasLinhas(PageControlCTe);
    arranjo->addWidget(PageControlCTe, 1);
    // Connected after the pages are in, because adding the first page to an empty tab widget
    // already emits currentChanged, and the summary has no reason to be computed during
    // construction.
    connect(PageControlCTe, &QTabWidget::currentChanged, this, [this] { PageControlCTeChange(); });

    // E-mails em minúsculas.
    for (TParteCT* p : {&Toma, &Rem, &Dest, &Exp, &Rec}) {
        // textEdited fires for typing but not for setText, so the correction below doesn't call
        // this handler again, and addresses set by code are left as they came.
        connect(p->Email, &QLineEdit::textEdited, p->Email, [e = p->Email](const QString& t) {
            if (t != t.toLower()) {
                // setText moves the cursor to the end. Restoring the position lets the user type
                // in the middle of an address: with the cursor after the third letter, it stays
                // there after the conversion.
                const int pos = e->cursorPosition();
                e->setText(t.toLower());
                e->setCursorPosition(pos);
            }
        });
    }

    // A forma do documento anterior começa em "Papel" sem passar pelo tratador.
    EmCriacao = true;
    try {
        DefineTipoDocAnt(0);
    } catch (...) {
        EmCriacao = false;
        throw;
    }
    EmCriacao = false;
    // Called outside the guarded block, so the fields of the previous document match the initial
    // form before the screen is first shown.
    AtualizaTipoDocAnt();

    // Todo combo da tela: a busca incremental e a entrada padrão.
    for (QComboBox* c : findChildren<QComboBox*>()) {
        LigaEntrada(c, &TPadraoView::PadraoComboBoxEnter);
        LigaTecla(c, &TPadraoView::PadraoComboBoxKeyPress);
    }
    // Nenhuma legenda de botão cortada.
    for (TBotao* b : findChildren<TBotao*>())
        if (b->maximumWidth() == QWIDGETSIZE_MAX)
            b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->Caption()) + 12);

    // One filter object serves the four date and time fields and belongs to the window, so it is
    // destroyed with it. A new optional date or time field has to be added to this list, or Tab
    // will get stuck in it while it is blank.
    auto* filtroTab = new TTabNaDataVazia(this);
    for (QDateTimeEdit* d : QList<QDateTimeEdit*>{dtpDocDPrev, dtpDocAntDEmi, dtpDhViagem, dtpHoraDhViagem})
        d->installEventFilter(filtroTab);

    PageControlCTe->setCurrentWidget(TabSheetInicio);
    DefineHints();
}

TCTCadastroView::~TCTCadastroView() = default;

QString TCTCadastroView::TituloAviso(const char* rotina) const
{
    return QStringLiteral("%1 - %2").arg(ClasseCTCadastro, QString::fromLatin1(rotina));
}

QString TCTCadastroView::TextoTitulo() const
{
    // Any value other than 67 is titled as model 57, the same split that AplicaModelo makes for
    // the pages.
    return Modelo == 67 ? QStringLiteral("CT-e OS (Modelo 67)") : QStringLiteral("CT-e (Modelo 57)");
}

void TCTCadastroView::MostraAba(QWidget* aba, bool visivel)
{
    // A hidden page keeps its place and its widgets, so MontaCT can still read fields on it. An
    // unknown page gives -1 and is ignored.
    const int i = PageControlCTe->indexOf(aba);
    if (i >= 0) PageControlCTe->setTabVisible(i, visivel);
}

QWidget* TCTCadastroView::MontaInicio()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetInicio"));
    auto* arranjo = new QVBoxLayout(aba);

    GroupBoxCapa = new QGroupBox(QStringLiteral("Situação do documento"), aba);
    GroupBoxCapa->setObjectName(QStringLiteral("GroupBoxCapa"));
    auto* lc = new QVBoxLayout(GroupBoxCapa);
    LabelCapaSituacao = Rotulo(GroupBoxCapa, QStringLiteral("LabelCapaSituacao"), QStringLiteral("-"));
    QFont grande = LabelCapaSituacao->font();
    grande.setBold(true);
    grande.setPointSize(grande.pointSize() + 4);
    LabelCapaSituacao->setFont(grande);
    LabelCapaMotivo = Rotulo(GroupBoxCapa, QStringLiteral("LabelCapaMotivo"), QString());
    LabelCapaMotivo->setWordWrap(true);
    LabelCapaChave = Rotulo(GroupBoxCapa, QStringLiteral("LabelCapaChave"), QString());
    // Lets the user select the access key with the mouse and copy it, which a plain label doesn't
    // allow.
    LabelCapaChave->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelCapaProtocolo = Rotulo(GroupBoxCapa, QStringLiteral("LabelCapaProtocolo"), QString());
    LabelAmbiente = Rotulo(GroupBoxCapa, QStringLiteral("LabelAmbiente"), QStringLiteral("-"));
    LabelRegime = Rotulo(GroupBoxCapa, QStringLiteral("LabelRegime"), QStringLiteral("-"));
    LabelModal = Rotulo(GroupBoxCapa, QStringLiteral("LabelModal"), QStringLiteral("Rodoviário"));
    for (QLabel* l : {LabelCapaSituacao, LabelCapaMotivo, LabelCapaChave, LabelCapaProtocolo}) lc->addWidget(l);
    auto* linha = new QHBoxLayout();
    for (const auto& [legenda, rotulo] : QList<std::pair<QString, QLabel*>>{{QStringLiteral("Ambiente:"), LabelAmbiente},
                                                                            {QStringLiteral("Regime:"), LabelRegime},
                                                                            {QStringLiteral("Modal:"), LabelModal}}) {
        linha->addWidget(new QLabel(legenda, GroupBoxCapa));
        linha->addWidget(rotulo);
        linha->addSpacing(24);
    }
    linha->addStretch(1);
    lc->addLayout(linha);
    arranjo->addWidget(GroupBoxCapa);

    GroupBoxResumo = new QGroupBox(QStringLiteral("Resumo do preenchimento"), aba);
    GroupBoxResumo->setObjectName(QStringLiteral("GroupBoxResumo"));
    auto* lr = new QVBoxLayout(GroupBoxResumo);
    // The list holds the addresses of the label members, so the loop below creates each label and
    // stores it in its member in one pass. AtualizaResumo uses those members, so a new summary
    // line needs an entry here.
    const QList<std::pair<QLabel**, const char*>> resumo = {
        {&LabelResumoTomador, "LabelResumoTomador"}, {&LabelResumoCFOP, "LabelResumoCFOP"},
        {&LabelResumoNatOp, "LabelResumoNatOp"},     {&LabelResumoValores, "LabelResumoValores"},
        {&LabelResumoComp, "LabelResumoComp"},       {&LabelResumoCarga, "LabelResumoCarga"},
        {&LabelResumoDoc, "LabelResumoDoc"},         {&LabelResumoDocAnt, "LabelResumoDocAnt"},
    };
    for (const auto& [rotulo, nome] : resumo) {
        *rotulo = Rotulo(GroupBoxResumo, QString::fromLatin1(nome), QString());
        lr->addWidget(*rotulo);
    }
    arranjo->addWidget(GroupBoxResumo);

    auto* rodape = new QHBoxLayout();
    rodape->addStretch(1);
    btnSalvar = VendasTela::Botao(aba, QStringLiteral("btnSalvar"), QStringLiteral("Salvar"), QStringLiteral("Salvar"),
                                  [this] { btnSalvarClick(); });
    rodape->addWidget(btnSalvar);
    arranjo->addLayout(rodape);
    arranjo->addStretch(1);
    return aba;
}

QWidget* TCTCadastroView::MontaDadosPrincipais()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetDadosPrincipais"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(2);
    arranjo->setContentsMargins(4, 2, 4, 2);

    GroupBoxIde = new QGroupBox(QStringLiteral("Identificação do CT-e"), aba);
    GroupBoxIde->setObjectName(QStringLiteral("GroupBoxIde"));
    auto* gi = GradeGrupo(GroupBoxIde);
    EditNatOp = Edit(GroupBoxIde, QStringLiteral("EditNatOp"));
    // The field limits agree with the types MontaCT converts to: three digits for the series reach
    // 999, which fits int16_t, and nine digits for the number reach 999999999, which fits int.
    EditNatOp->setMaxLength(60);
    ComboBoxCFOP = Combo(GroupBoxIde, QStringLiteral("ComboBoxCFOP"));
    EditSerie = Edit(GroupBoxIde, QStringLiteral("EditSerie"));
    EditSerie->setMaxLength(3);
    EditSerie->setMaximumWidth(60);
    EditNCT = Edit(GroupBoxIde, QStringLiteral("EditNCT"));
    EditNCT->setMaxLength(9);
    EditNCT->setMaximumWidth(110);
    ComboBoxTpEmis = Combo(GroupBoxIde, QStringLiteral("ComboBoxTpEmis"));
    ComboBoxTpCTe = Combo(GroupBoxIde, QStringLiteral("ComboBoxTpCTe"));
    ComboBoxIndGlobalizado = Combo(GroupBoxIde, QStringLiteral("ComboBoxIndGlobalizado"));
    ComboBoxForPag = Combo(GroupBoxIde, QStringLiteral("ComboBoxForPag"));
    ComboBoxRetira = Combo(GroupBoxIde, QStringLiteral("ComboBoxRetira"));
    EditXDetRetira = Edit(GroupBoxIde, QStringLiteral("EditXDetRetira"));
    EditXDetRetira->setMaxLength(60);
    Campo(gi, 0, 0, QStringLiteral("Natureza da operação"), EditNatOp, 3);
    Campo(gi, 0, 3, QStringLiteral("CFOP"), ComboBoxCFOP);
    Campo(gi, 0, 4, QStringLiteral("Série"), EditSerie);
    Campo(gi, 0, 5, QStringLiteral("Número"), EditNCT);
    Campo(gi, 0, 6, QStringLiteral("Tipo da emissão"), ComboBoxTpEmis);
    Campo(gi, 0, 7, QStringLiteral("Tipo do Cte"), ComboBoxTpCTe);
    LabelIndGlobalizado = Campo(gi, 1, 0, QStringLiteral("CT-e Globalizado"), ComboBoxIndGlobalizado);
    LabelIndGlobalizado->setObjectName(QStringLiteral("LabelIndGlobalizado"));
    Campo(gi, 1, 1, QStringLiteral("Forma de Pagamento"), ComboBoxForPag);
    LabelRetira = Campo(gi, 1, 2, QStringLiteral("Retira na Filial"), ComboBoxRetira);
    LabelRetira->setObjectName(QStringLiteral("LabelRetira"));
    LabelXDetRetira = Campo(gi, 1, 3, QStringLiteral("Detalhes da Retirada"), EditXDetRetira, 5);
    LabelXDetRetira->setObjectName(QStringLiteral("LabelXDetRetira"));
    gi->setColumnStretch(0, 2);
    gi->setColumnStretch(3, 2);
    arranjo->addWidget(GroupBoxIde);

    GroupBoxMunicipios = new QGroupBox(QStringLiteral("Municípios da prestação"), aba);
    GroupBoxMunicipios->setObjectName(QStringLiteral("GroupBoxMunicipios"));
    auto* gm = GradeGrupo(GroupBoxMunicipios);
    ComboBoxMunEnvUF = Combo(GroupBoxMunicipios, QStringLiteral("ComboBoxMunEnvUF"));
    ComboBoxMunEnvXMun = Combo(GroupBoxMunicipios, QStringLiteral("ComboBoxMunEnvXMun"));
    ComboBoxMunIniUF = Combo(GroupBoxMunicipios, QStringLiteral("ComboBoxMunIniUF"));
    ComboBoxMunIniXMun = Combo(GroupBoxMunicipios, QStringLiteral("ComboBoxMunIniXMun"));
    ComboBoxMunFimUF = Combo(GroupBoxMunicipios, QStringLiteral("ComboBoxMunFimUF"));
    ComboBoxMunFimXMun = Combo(GroupBoxMunicipios, QStringLiteral("ComboBoxMunFimXMun"));
    Campo(gm, 0, 0, QStringLiteral("UF Envio"), ComboBoxMunEnvUF);
    Campo(gm, 0, 1, QStringLiteral("Município Envio"), ComboBoxMunEnvXMun);
    Campo(gm, 0, 2, QStringLiteral("UF Início"), ComboBoxMunIniUF);
    Campo(gm, 0, 3, QStringLiteral("Município Início"), ComboBoxMunIniXMun);
    Campo(gm, 0, 4, QStringLiteral("UF Fim"), ComboBoxMunFimUF);
    Campo(gm, 0, 5, QStringLiteral("Município Fim"), ComboBoxMunFimXMun);
    for (int c : {1, 3, 5}) gm->setColumnStretch(c, 3);
    for (int c : {0, 2, 4}) gm->setColumnStretch(c, 1);
    arranjo->addWidget(GroupBoxMunicipios);

    // MontaParte fills the Toma structure with its widgets and returns the group box. MontaCT and
    // the summary later reach the fields through the structure, not through the box.
    GroupBoxTomador = MontaParte(aba, Toma, QStringLiteral("Toma"), QStringLiteral("Tomador do serviço"));
    arranjo->addWidget(GroupBoxTomador);
    GroupBoxRemetente = MontaParte(aba, Rem, QStringLiteral("Rem"), QStringLiteral("Remetente"));
    arranjo->addWidget(GroupBoxRemetente);
    arranjo->addStretch(1);

    LigaSaida(EditNatOp, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditXDetRetira, &TPadraoView::PadraoTextoExit);
    for (QLineEdit* e : {EditSerie, EditNCT}) {
        LigaSaida(e, &TPadraoView::PadraoNumeroExit);
        LigaTecla(e, &TPadraoView::PadraoNumeroKeyPress);
    }
    // activated fires when the user picks an item, not when code changes the selection. Code that
    // selects a CFOP, such as CarregaCTExistente, has to call AtualizaHintCFOP itself. The state
    // combos below instead react when focus leaves them, so the cities aren't reloaded at each
    // step through the list.
    connect(ComboBoxCFOP, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxCFOPChange(); });
    ::LigaSaida(ComboBoxMunEnvUF, [this](QObject*) { ComboBoxMunEnvUFExit(); });
    ::LigaSaida(ComboBoxMunIniUF, [this](QObject*) { ComboBoxMunIniUFExit(); });
    ::LigaSaida(ComboBoxMunFimUF, [this](QObject*) { ComboBoxMunFimUFExit(); });
    return aba;
}

QWidget* TCTCadastroView::MontaCompl()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetCompl"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(2);

    auto* gCompl = new QGroupBox(QStringLiteral("Complemento (compl)"), aba);
    auto* gc = GradeGrupo(gCompl);
    EditXCaracAd = Edit(gCompl, QStringLiteral("EditXCaracAd"));
    EditXCaracAd->setMaxLength(15);
    EditXCaracSer = Edit(gCompl, QStringLiteral("EditXCaracSer"));
    EditXCaracSer->setMaxLength(30);
    EditXEmi = Edit(gCompl, QStringLiteral("EditXEmi"));
    EditXEmi->setMaxLength(20);
    EditOrigCalc = Edit(gCompl, QStringLiteral("EditOrigCalc"));
    EditOrigCalc->setMaxLength(40);
    EditDestCalc = Edit(gCompl, QStringLiteral("EditDestCalc"));
    EditDestCalc->setMaxLength(40);
    Campo(gc, 0, 0, QStringLiteral("Caract. do transporte"), EditXCaracAd);
    Campo(gc, 0, 1, QStringLiteral("Caract. do serviço"), EditXCaracSer);
    Campo(gc, 0, 2, QStringLiteral("Funcionário emissor"), EditXEmi);
    LabelOrigCalc = Campo(gc, 0, 3, QStringLiteral("Origem do cálculo do frete"), EditOrigCalc);
    LabelOrigCalc->setObjectName(QStringLiteral("LabelOrigCalc"));
    LabelDestCalc = Campo(gc, 0, 4, QStringLiteral("Destino do cálculo do frete"), EditDestCalc);
    LabelDestCalc->setObjectName(QStringLiteral("LabelDestCalc"));
    arranjo->addWidget(gCompl);

    auto* linha = new QHBoxLayout();
    GroupBoxRodo = new QGroupBox(QStringLiteral("Modal rodoviário (rodo)"), aba);
    GroupBoxRodo->setObjectName(QStringLiteral("GroupBoxRodo"));
    auto* gr = GradeGrupo(GroupBoxRodo);
    EditRNTRC = Edit(GroupBoxRodo, QStringLiteral("EditRNTRC"));
    EditRNTRC->setMaxLength(8);
    Campo(gr, 0, 0, QStringLiteral("RNTRC"), EditRNTRC);
    linha->addWidget(GroupBoxRodo, 1);
    auto* gImp = new QGroupBox(QStringLiteral("Totais dos tributos (imp)"), aba);
    auto* gt = GradeGrupo(gImp);
    EditVTotTrib = Edit(gImp, QStringLiteral("EditVTotTrib"));
    EditVTotTrib->setMaxLength(18);
    EditVTotTrib->setAlignment(Qt::AlignRight);
    EditVTotDFe = Edit(gImp, QStringLiteral("EditVTotDFe"));
    EditVTotDFe->setMaxLength(18);
    EditVTotDFe->setAlignment(Qt::AlignRight);
    // The document total can't be typed and Tab skips it, yet MontaCT reads it from this field
    // when saving, so whatever code last wrote here is what gets stored.
    EditVTotDFe->setReadOnly(true);
    EditVTotDFe->setFocusPolicy(Qt::NoFocus);
    Campo(gt, 0, 0, QStringLiteral("Total dos tributos"), EditVTotTrib);
    Campo(gt, 0, 1, QStringLiteral("Total do documento"), EditVTotDFe);
    linha->addWidget(gImp, 2);
    arranjo->addLayout(linha);

    auto* gObs = new QGroupBox(QStringLiteral("Observações gerais (xObs)"), aba);
    auto* lo = new QVBoxLayout(gObs);
    MemoXObs = new QPlainTextEdit(gObs);
    MemoXObs->setObjectName(QStringLiteral("MemoXObs"));
    // By default a text box takes Tab as a character; with this setting Tab moves on to the next
    // field as in the rest of the screen.
    MemoXObs->setTabChangesFocus(true);
    lo->addWidget(MemoXObs);
    arranjo->addWidget(gObs, 2);
    auto* gFisco = new QGroupBox(QStringLiteral("Informações de interesse do Fisco (infAdFisco)"), aba);
    auto* lf = new QVBoxLayout(gFisco);
    MemoInfAdFisco = new QPlainTextEdit(gFisco);
    MemoInfAdFisco->setObjectName(QStringLiteral("MemoInfAdFisco"));
    MemoInfAdFisco->setTabChangesFocus(true);
    lf->addWidget(MemoInfAdFisco);
    arranjo->addWidget(gFisco, 1);

    for (QLineEdit* e : {EditXCaracAd, EditXCaracSer, EditXEmi, EditOrigCalc, EditDestCalc, EditRNTRC})
        LigaSaida(e, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditVTotTrib, &TPadraoView::PadraoValorExit);
    LigaTecla(EditVTotTrib, &TPadraoView::PadraoValorKeyPress);
    // Os memorandos têm no máximo 2000 caracteres; cada linha normalizada por si.
    for (QPlainTextEdit* m : {MemoXObs, MemoInfAdFisco}) {
        // QPlainTextEdit has no length limit of its own, so the text is cut after the change:
        // pasting up to 2100 characters keeps the first 2000. Replacing the text also clears its
        // undo history and moves the cursor, which is then put at the end.
        connect(m, &QPlainTextEdit::textChanged, m, [m] {
            const QString t = m->toPlainText();
            if (t.size() <= 2000) return;
            // setPlainText emits textChanged again; the blocker keeps this handler from being
            // re-entered while it is replacing the text.
            const QSignalBlocker bloqueio(m);
            m->setPlainText(t.left(2000));
            m->moveCursor(QTextCursor::End);
        });
        LigaSaida(m, &TPadraoView::PadraoTextoExit);
    }
    return aba;
}

// --- combos -----------------------------------------------------------------------------------

void TCTCadastroView::CarregaCombosFixos()
{
    // The lists are filled once per window, with the first combo standing for all of them. Modelo
    // must therefore be set before the first Iniciar, since the IBS/CBS list below depends on it
    // and isn't rebuilt later.
    if (ComboBoxTpEmis->count() > 0) return;
    PoeItens(ComboBoxTpEmis, {{QStringLiteral("Normal"), 1},
                              {QStringLiteral("Contingência"), 2},
                              {QStringLiteral("SCAN"), 3},
                              {QStringLiteral("DPEC"), 4},
                              {QStringLiteral("FS-DA"), 5},
                              {QStringLiteral("SVC-AN"), 6},
                              {QStringLiteral("SVC-RS"), 7},
                              {QStringLiteral("SVC-SP"), 8},
                              {QStringLiteral("Contingência Off-line"), 9}});
    PoeItens(ComboBoxTpCTe, {{QStringLiteral("Normal"), 0},
                             {QStringLiteral("Complemento"), 1},
                             {QStringLiteral("Anulação"), 2},
                             {QStringLiteral("Substituto"), 3}});
    PoeItens(ComboBoxIndGlobalizado, {{QStringLiteral("Não"), 0}, {QStringLiteral("Sim"), 1}});
    PoeItens(ComboBoxForPag, {{QStringLiteral("Pago"), 0}, {QStringLiteral("A Pagar"), 1}, {QStringLiteral("Outros"), 2}});
    // The numbers are the stored values, not positions, and here they run the other way from the
    // combo above: for "Retira" 0 means Sim, while for "CT-e Globalizado" 0 means Não.
    PoeItens(ComboBoxRetira, {{QStringLiteral("Sim"), 0}, {QStringLiteral("Não"), 1}});
    PoeItens(ComboBoxIndIEToma, {{QStringLiteral("Contribuinte ICMS"), 1},
                                 {QStringLiteral("Contribuinte isento"), 2},
                                 {QStringLiteral("Não Contribuinte"), 9}});
    ComboComItensInteiros(ComboBoxIndIEToma);
    PoeItens(ComboBoxCUnid, {{QStringLiteral("M3"), 0},
                             {QStringLiteral("KG"), 1},
                             {QStringLiteral("TON"), 2},
                             {QStringLiteral("UNIDADE"), 3},
                             {QStringLiteral("LITROS"), 4},
                             {QStringLiteral("MMBTU"), 5}});
    PoeItens(ComboBoxDocAntTpDoc, {{QStringLiteral("07 - ATRE"), 7},
                                   {QStringLiteral("08 - DTA (Despacho de Trânsito Aduaneiro)"), 8},
                                   {QStringLiteral("09 - Conhecimento Aéreo Internacional"), 9},
                                   {QStringLiteral("10 - Conhecimento/Carta de Porte Internacional"), 10},
                                   {QStringLiteral("11 - Conhecimento Avulso"), 11},
                                   {QStringLiteral("12 - TIF (Transporte Internacional Ferroviário)"), 12},
                                   {QStringLiteral("13 - BL (Bill of Lading)"), 13}});
    // Three entries share the printed code 90, so the ID tells them apart: 90 for others, 91 for
    // ICMS due to the state of origin and 99 for Simples Nacional. Code that reads this combo must
    // not treat 91 and 99 as printed codes.
    PoeItens(ComboBoxICMSCST, {{QStringLiteral("00 - Tributação normal do ICMS"), 0},
                               {QStringLiteral("20 - Tributação com BC reduzida"), 20},
                               {QStringLiteral("40 - ICMS isenção"), 40},
                               {QStringLiteral("41 - ICMS não tributada"), 41},
                               {QStringLiteral("51 - ICMS diferido"), 51},
                               {QStringLiteral("60 - ICMS cobrado por substituição tributária"), 60},
                               {QStringLiteral("90 - ICMS outros"), 90},
                               {QStringLiteral("90 - ICMS devido à UF de origem da prestação"), 91},
                               {QStringLiteral("90 - Simples Nacional"), 99}});
    // The first entry is blank with ID -1, and ZeraCampos relies on it being at position 0.
    // Entries are appended in rising order of code: model 57 ends with four (blank, 000, 200, 410)
    // and model 67 with seven.
    QList<std::pair<QString, int>> cst = {{QString(), -1},
                                          {QStringLiteral("000 - Tributação integral"), 0},
                                          {QStringLiteral("200 - Alíquota reduzida"), 200}};
    if (Modelo == 67)
        cst << std::pair{QStringLiteral("222 - Redução de base de cálculo (transporte internacional)"), 222}
            << std::pair{QStringLiteral("400 - Isenção (transporte público coletivo)"), 400};
    cst << std::pair{QStringLiteral("410 - Imunidade / não incidência"), 410};
    if (Modelo == 67) cst << std::pair{QStringLiteral("820 - Regime específico"), 820};
    PoeItens(ComboBoxIBSCBSCST, cst);
    PoeItens(ComboBoxRodoOSRegistro, {{QStringLiteral("TAF (ANTT)"), 0}, {QStringLiteral("Registro estadual"), 1}});
    PoeItens(ComboBoxTpFretamento,
             {{QStringLiteral("Não informar"), 0}, {QStringLiteral("Eventual"), 1}, {QStringLiteral("Contínuo"), 2}});
}

void TCTCadastroView::CarregaCombosUF()
{
    // Like the fixed lists, these are loaded once per window. On a later Iniciar the states and
    // CFOPs keep their items, and the selections of the previous document are not cleared by this
    // method.
    if (ComboBoxMunEnvUF->count() > 0) return;
    const QList<QComboBox*> ufs = {ComboBoxMunEnvUF, ComboBoxMunIniUF, ComboBoxMunFimUF, Toma.UF,
                                   Rem.UF,           Dest.UF,          Exp.UF,           Rec.UF,
                                   ComboBoxVeicUF,   ComboBoxDocAntUF};
    {
        TQuorDB db;
        // One query serves all ten state combos. The inner block closes the database object as
        // soon as the lists are in memory, before the selections are touched.
        const TListaCombo lista = db.CarregaComboBoxUF();
        for (QComboBox* c : ufs) PoeNoCombo(c, lista);
        DescricoesCFOP.clear();
        // Besides the combo items, the call fills DescricoesCFOP, which AtualizaHintCFOP searches
        // later. It is cleared first so that old lines don't mix with the new ones.
        PoeNoCombo(ComboBoxCFOP, db.CarregaComboBoxCFOP(&DescricoesCFOP));
    }
    // A combo that receives its first items selects the first one by itself. Without this reset, a
    // state nobody chose would be read by MontaCT and saved.
    for (QComboBox* c : ufs) c->setCurrentIndex(-1);
    ComboBoxCFOP->setCurrentIndex(-1);
    for (QComboBox* c : {ComboBoxMunEnvXMun, ComboBoxMunIniXMun, ComboBoxMunFimXMun, Toma.XMun, Rem.XMun, Dest.XMun,
                         Exp.XMun, Rec.XMun})
        c->clear();
}

void TCTCadastroView::CarregaMunicipios(QComboBox* uf, QComboBox* municipios)
{
    NFCadastroTela::RecarregaMunicipios(uf, municipios);
}

void TCTCadastroView::ComboBoxMunEnvUFExit()
{
    CarregaMunicipios(ComboBoxMunEnvUF, ComboBoxMunEnvXMun);
}

void TCTCadastroView::ComboBoxMunIniUFExit()
{
    // The city list depends on the state, so it is reloaded first. The start and end states also
    // affect whether the ICMS sharing fields are enabled, so HabilitaPartilha follows here and in
    // the end state handler, but not for the sending state.
    CarregaMunicipios(ComboBoxMunIniUF, ComboBoxMunIniXMun);
    HabilitaPartilha();
}

void TCTCadastroView::ComboBoxMunFimUFExit()
{
    CarregaMunicipios(ComboBoxMunFimUF, ComboBoxMunFimXMun);
    HabilitaPartilha();
}

void TCTCadastroView::ComboBoxCFOPChange()
{
    AtualizaHintCFOP();
}

void TCTCadastroView::AtualizaHintCFOP()
{
    // The descriptions are lines in the form code=description. The text before the first "=" is
    // compared with the chosen code, and everything after it is kept: "5353=A=B" gives the code
    // 5353 and the description "A=B". With no choice or no match, the general hint is shown.
    const QString codigo = ComboBoxCFOP->currentText().trimmed();
    QString descricao;
    if (!codigo.isEmpty())
        for (const QString& linha : DescricoesCFOP)
            if (linha.section(QLatin1Char('='), 0, 0).trimmed() == codigo) {
                descricao = linha.section(QLatin1Char('='), 1);
                break;
            }
    ComboBoxCFOP->setToolTip(descricao.isEmpty() ? QStringLiteral("CFOP - código fiscal da operação")
                                                 : QStringLiteral("CFOP - ") + codigo + QStringLiteral(" - ") + descricao);
}

// --- início -----------------------------------------------------------------------------------

void TCTCadastroView::ZeraCampos()
{
    ConfiguraGradeCarga();
    ConfiguraGradeDoc();
    ConfiguraGradeDocAnt();
    ConfiguraGradeComp();
    // AtualizaResumo prints these counters, so they start at zero with the emptied grids;
    // otherwise a reused window would show the counts of the previous document.
    QtdCarga = QtdDoc = QtdDocAnt = QtdComp = 0;

    // Money fields start as a formatted zero with two decimals, while quantities and IBS/CBS rates
    // in the next loop use four. Starting from a formatted zero keeps blank text out of fields
    // that are later read as numbers.
    for (QLineEdit* e : {EditVTPrest, EditVRec, EditCompVComp, EditICMSPRedBC, EditICMSVBC, EditICMSPICMS,
                         EditICMSVICMS, EditICMSVCred, EditICMSVBCSTRet, EditICMSPICMSSTRet, EditICMSVICMSSTRet,
                         EditICMSVICMSDeson, EditDifVBCUFFim, EditDifPFCPUFFim, EditDifPICMSUFFim, EditDifPICMSInter,
                         EditDifVFCPUFFim, EditDifVICMSUFFim, EditDifVICMSUFIni, EditVCarga, EditVCargaAverb,
                         EditIBSCBSVBC, EditIBSCBSVIBSUF, EditIBSCBSVIBSMun, EditIBSCBSVIBS, EditIBSCBSVCBS})
        e->setText(Texto(Currency(), 2));
    for (QLineEdit* e : {EditQCarga, EditIBSCBSPIBSUF, EditIBSCBSPIBSMun, EditIBSCBSPCBS})
        e->setText(Texto(Currency(), 4));
    LabelCompTotal->setText(QStringLiteral("Componentes: R$ ") + Currency().ParaTextoBR(2, true));
    ComboBoxICMSCST->setCurrentIndex(-1);
    // The enabling methods come after the CST is cleared, because they work from the current state
    // of the fields. The IBS/CBS part follows the same order: choose the CST, load its
    // classifications, then enable the fields.
    HabilitaICMS();
    HabilitaPartilha();
    ZeraReducoes();
    // Position 0 is the blank entry with ID -1, so CarregaCombosFixos must already have filled
    // this list.
    ComboBoxIBSCBSCST->setCurrentIndex(0);
    CarregaCClassTrib();
    HabilitaIBSCBS();
    dtpDocDPrev->SetData(QDate());
    dtpDocAntDEmi->SetData(QDate::currentDate());
    ComboBoxDocAntTpDoc->setCurrentIndex(-1);
    AtualizaTipoDocAnt();
    EditVTotTrib->setText(Texto(Currency(), 2));
    EditVTotDFe->setText(Texto(Currency(), 2));
}

void TCTCadastroView::AplicaModelo()
{
    // Model 67 shows the service page and loses the parties, cargo, documents and previous
    // documents pages, along with the fields listed below; model 57 is the reverse. Both sets are
    // passed each time, so a window can switch model and get its pages back.
    const bool cte = Modelo != 67;
    MostraAba(TabSheetServico, !cte);
    for (QWidget* aba : {TabSheetPartes, TabSheetCarga, TabSheetDocumentos, TabSheetDocAnt}) MostraAba(aba, cte);
    for (QWidget* w : QList<QWidget*>{GroupBoxRemetente, LabelIndGlobalizado, ComboBoxIndGlobalizado, LabelRetira,
                                      ComboBoxRetira, LabelXDetRetira, EditXDetRetira, LabelOrigCalc, EditOrigCalc,
                                      LabelDestCalc, EditDestCalc, GroupBoxRodo})
        w->setVisible(cte);
}

void TCTCadastroView::Iniciar()
{
    LabelTitulo->setText(TextoTitulo());
    // Lives until the end of the method, so the overlay also covers the loading of the grids and
    // goes away on each exit path.
    TCarregandoCT carregando(QStringLiteral("Carregando o CT-e..."));

    // The order matters: the lists must exist before ZeraCampos selects entries in them, and the
    // fields must be empty before a new or stored document is written over them.
    CarregaCombosFixos();
    CarregaCombosUF();
    ZeraCampos();
    AplicaModelo();

    // Serviço do CT-e OS.
    EditServQCarga->setText(Texto(Currency(), 4));
    SelecionaID(ComboBoxRodoOSRegistro, 0);
    SelecionaID(ComboBoxTpFretamento, 0);
    dtpDhViagem->SetData(QDate());
    dtpHoraDhViagem->SetHora(QTime());
    AtualizaRodoOS();

    // Without a configuration the screen shows the test environment. MontaCT uses the same test
    // and then stores environment 2, so the label and the saved record agree.
    const bool producao = Config && Config->GetNFAmbienteProducao();
    LabelAmbiente->setText(producao ? QStringLiteral("Produção") : QStringLiteral("Homologação"));
    switch (Config ? Config->GetRegime() : 0) {
    case 1: LabelRegime->setText(QStringLiteral("Simples Nacional")); break;
    case 2: LabelRegime->setText(QStringLiteral("Simples Nacional - Excesso")); break;
    case 3: LabelRegime->setText(QStringLiteral("Regime Normal")); break;
    case 4: LabelRegime->setText(QStringLiteral("MEI")); break;
    default: LabelRegime->setText(QStringLiteral("-")); break;
    }
    LabelModal->setText(QStringLiteral("Rodoviário"));
    MostraCapa(nullptr);

    // A new document is saved as a draft right away: defaults go to the controls, MontaCT collects
    // them, and SalvaNovo gives the ID and number. From then on the window works in mode 2, as if
    // an existing document had been opened.
    if (FModo == 1) {
        std::shared_ptr<ICT> novo;
        NovoCTModel()->preparaNovo(Modelo, novo);
        EditSerie->setText(QString::number(novo->GetSERIE()));
        EditNCT->setText(QString::number(novo->GetNCT()));
        SelecionaID(ComboBoxTpEmis, novo->GetTPEMIS());
        SelecionaID(ComboBoxTpCTe, novo->GetTPCTE());
        SelecionaID(ComboBoxIndGlobalizado, novo->GetINDGLOBALIZADO());
        SelecionaID(ComboBoxForPag, novo->GetFORPAG());
        SelecionaID(ComboBoxRetira, novo->GetRETIRA());
        SelecionaID(ComboBoxIndIEToma, novo->GetINDIETOMA());
        SelecionaID(ComboBoxICMSCST, novo->GetICMS_CST());
        EditRNTRC->setText(novo->GetRNTRC());
        // Run again because the ICMS code has just been chosen by code; the calls in ZeraCampos
        // worked with no code selected.
        HabilitaICMS();
        HabilitaPartilha();

        std::shared_ptr<ICT> ct;
        MontaCT(ct);
        try {
            int id = 0;
            if (NovoCTController()->SetCT(ct).SalvaNovo(id) && id > 0) {
                FID = id;
                FModo = 2;
                FSituacao = scRascunho;
                // Keeps the saved object as the source for MantemCamposSemControle. Without it,
                // the next save would lose the values that have no control on the screen.
                FCarregado = ct;
                // The number is read back from the saved object rather than from the prepared one,
                // since the save may have settled on a different number from the one first shown.
                EditNCT->setText(QString::number(ct->GetNCT()));
                LabelTitulo->setText(TextoTitulo() + QStringLiteral(" nº %1 (rascunho)").arg(ct->GetNCT()));
                MostraCapa(ct);
            }
        } catch (const std::exception& e) {
            // The error is reported and the screen stays open with FID at 0, so the typed data
            // isn't lost and btnSalvarClick can try to create the document again.
            Tools->Aviso(TituloAviso("Iniciar"),
                         QStringLiteral("Não foi possível iniciar o CT-e (número não reservado): ") +
                             QString::fromUtf8(e.what()));
        }
    } else if (FModo == 2) {
        std::shared_ptr<ICT> ct;
        NovoCTModel()->find(FID, ct);
        if (!ct || ct->GetID() == 0) {
            Tools->Aviso(TituloAviso("Iniciar"), QStringLiteral("CT-e não encontrado!"));
        } else {
            LabelTitulo->setText(TextoTitulo() + QStringLiteral(" nº %1").arg(ct->GetNCT()));
            CarregaCTExistente();
            MostraCapa(ct);
            // Must come after CarregaCTExistente, which sets FSituacao, and after the title is
            // set, because SomenteLeitura adds its suffix to the current title.
            if (SoConsulta()) SomenteLeitura();
        }
    }

    if (FID > 0) {
        CarregaCarga();
        CarregaDoc();
        CarregaDocAnt();
        CarregaComp();
    }
    // Comes last because the summary is drawn from the fields and counters as they stand at the
    // time of the call.
    AtualizaResumo();
}

// --- carga e coleta do cabeçalho ----------------------------------------------------------------

void TCTCadastroView::CarregaCTExistente()
{
    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(FID, ct);
    if (!ct || ct->GetID() == 0) {
        Tools->Aviso(TituloAviso("CarregaCTExistente"), QStringLiteral("CT-e não encontrado!"));
        return;
    }
    // Later saves take from this object the values that no control shows, and FSituacao decides
    // whether the document can be edited and whether closing saves it.
    FCarregado = ct;
    FSituacao = ct->GetSITUACAO();

    // Dados principais: identificação e municípios.
    EditNatOp->setText(ct->GetNATOP());
    bool ok = false;
    // The CFOP is stored as text but chosen by numeric ID: " 5353 " becomes 5353, and empty or
    // non-numeric text becomes 0.
    const int cfop = ct->GetCFOP().trimmed().toInt(&ok);
    SelecionaID(ComboBoxCFOP, ok ? cfop : 0);
    EditSerie->setText(QString::number(ct->GetSERIE()));
    EditNCT->setText(QString::number(ct->GetNCT()));
    SelecionaID(ComboBoxTpEmis, ct->GetTPEMIS());
    SelecionaID(ComboBoxTpCTe, ct->GetTPCTE());
    SelecionaID(ComboBoxIndGlobalizado, ct->GetINDGLOBALIZADO());
    SelecionaID(ComboBoxForPag, ct->GetFORPAG());
    SelecionaID(ComboBoxRetira, ct->GetRETIRA());
    EditXDetRetira->setText(ct->GetXDETRETIRA());
    // The three steps can't be reordered: the state picks which cities are loaded, and the city
    // can only be chosen once its list is there. Code and name are both passed on to locate the
    // city.
    const auto municipio = [this](QComboBox* uf, QComboBox* mun, const QString& sigla, int codigo, const QString& nome) {
        NFCadastroTela::LocalizaNoCombo(uf, sigla);
        CarregaMunicipios(uf, mun);
        NFCadastroTela::EscolheMunicipio(mun, codigo, nome);
    };
    municipio(ComboBoxMunEnvUF, ComboBoxMunEnvXMun, ct->GetUFENV(), ct->GetCMUNENV(), ct->GetXMUNENV());
    municipio(ComboBoxMunIniUF, ComboBoxMunIniXMun, ct->GetUFINI(), ct->GetCMUNINI(), ct->GetXMUNINI());
    municipio(ComboBoxMunFimUF, ComboBoxMunFimXMun, ct->GetUFFIM(), ct->GetCMUNFIM(), ct->GetXMUNFIM());
    // Needed because selecting the CFOP by code doesn't fire the activated signal that normally
    // updates the hint.
    AtualizaHintCFOP();

    CarregaPartes(ct);
    CarregaServico(ct);
    CarregaValores(ct);

    // Informações complementares.
    EditXCaracAd->setText(ct->GetXCARACAD());
    EditXCaracSer->setText(ct->GetXCARACSER());
    EditXEmi->setText(ct->GetXEMI());
    EditOrigCalc->setText(ct->GetORIGCALC());
    EditDestCalc->setText(ct->GetDESTCALC());
    EditRNTRC->setText(ct->GetRNTRC());
    // O memorando quebra a linha com "\n"; o "\r" da conversão sobraria como caractere.
    MemoXObs->setPlainText(Tools->BarrasParaQuebras(ct->GetXOBS()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EditVTotTrib->setText(Texto(ct->GetVTOTTRIB(), 2));
    MemoInfAdFisco->setPlainText(
        Tools->BarrasParaQuebras(ct->GetINFADFISCO()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // ZeraCampos set the enabled state for an empty document, so it is worked out again now that
    // the stored values are in the fields.
    HabilitaICMS();
    HabilitaPartilha();
    HabilitaIBSCBS();
    AtualizaRodoOS();
}

void TCTCadastroView::MontaCT(std::shared_ptr<ICT>& ct)
{
    // The document is built from scratch at each save, so a field that is neither set here nor in
    // the Monta methods called here nor copied by MantemCamposSemControle goes back to its
    // default.
    ct = NovoCT();
    // The copy runs before the controls are read, so if a field is written in both places the
    // value on the screen wins.
    MantemCamposSemControle(ct);
    ct->SetID(FID);
    ct->SetMODELO(int16_t(Modelo));
    ct->SetTPIMP(1);
    ct->SetTPAMB(Config && Config->GetNFAmbienteProducao() ? 1 : 2);
    ct->SetCRT(int16_t(Config ? Config->GetRegime() : 0));
    ct->SetMODAL(1);
    if (Modelo == 67) ct->SetTPSERV(6);

    ct->SetNATOP(EditNatOp->text());
    // Only a CFOP picked from the list counts; with no selection an empty text is stored, not
    // whatever the combo may be showing.
    ct->SetCFOP(ComboBoxCFOP->currentIndex() >= 0 ? ComboBoxCFOP->currentText().trimmed() : QString());
    ct->SetSERIE(int16_t(InteiroDe(EditSerie)));
    ct->SetNCT(InteiroDe(EditNCT));
    ct->SetTPEMIS(int16_t(IDEscolhido(ComboBoxTpEmis)));
    ct->SetTPCTE(int16_t(IDEscolhido(ComboBoxTpCTe)));
    ct->SetINDGLOBALIZADO(int16_t(IDEscolhido(ComboBoxIndGlobalizado)));
    ct->SetFORPAG(int16_t(IDEscolhido(ComboBoxForPag)));
    ct->SetRETIRA(int16_t(IDEscolhido(ComboBoxRetira)));
    ct->SetXDETRETIRA(EditXDetRetira->text());
    ct->SetUFENV(ComboBoxMunEnvUF->currentText());
    ct->SetXMUNENV(ComboBoxMunEnvXMun->currentText());
    ct->SetCMUNENV(CodigoMunicipio(ComboBoxMunEnvXMun));
    ct->SetUFINI(ComboBoxMunIniUF->currentText());
    ct->SetXMUNINI(ComboBoxMunIniXMun->currentText());
    ct->SetCMUNINI(CodigoMunicipio(ComboBoxMunIniXMun));
    ct->SetUFFIM(ComboBoxMunFimUF->currentText());
    ct->SetXMUNFIM(ComboBoxMunFimXMun->currentText());
    ct->SetCMUNFIM(CodigoMunicipio(ComboBoxMunFimXMun));

    // These three write the parts of the document that belong to the other pages. They run for
    // both models, hidden pages included, because hiding a page doesn't remove its widgets.
    MontaPartes(ct);
    MontaServico(ct);
    MontaValores(ct);

    ct->SetXCARACAD(EditXCaracAd->text());
    ct->SetXCARACSER(EditXCaracSer->text());
    ct->SetXEMI(EditXEmi->text());
    ct->SetORIGCALC(EditOrigCalc->text());
    ct->SetDESTCALC(EditDestCalc->text());
    ct->SetRNTRC(EditRNTRC->text());
    // Undoes the conversion made on loading: line breaks in the box become the stored bar form,
    // which CarregaCTExistente turns back into breaks.
    ct->SetXOBS(Tools->QuebrasParaBarras(MemoXObs->toPlainText()));
    ct->SetVTOTTRIB(Valor(EditVTotTrib));
    ct->SetVTOTDFE(Valor(EditVTotDFe));
    ct->SetINFADFISCO(Tools->QuebrasParaBarras(MemoInfAdFisco->toPlainText()));
}

void TCTCadastroView::MantemCamposSemControle(const std::shared_ptr<ICT>& ct) const
{
    // A document not yet saved has no loaded original, so its uncontrolled fields keep the
    // defaults of the new object. When a stored field has no control on the screen, it belongs in
    // this list, or saving would reset it.
    if (!FCarregado) return;
    const ICT& c = *FCarregado;
    ct->SetCIOT(c.GetCIOT());
    ct->SetLOTA(c.GetLOTA());
    ct->SetDPREV(c.GetDPREV());
    ct->SetVPIS(c.GetVPIS());
    ct->SetVCOFINS(c.GetVCOFINS());
    ct->SetVIR(c.GetVIR());
    ct->SetVINSS(c.GetVINSS());
    ct->SetVCSLL(c.GetVCSLL());
    ct->SetDIF_PICMSINTERPART(c.GetDIF_PICMSINTERPART());
    const auto de = c.GetIBSCBS();
    const auto para = ct->GetIBSCBS();
    // Either object may come without the IBS/CBS part, so the selective tax values are copied only
    // when both sides have one.
    if (de && para) {
        para->SetIS_CST(de->GetIS_CST());
        para->SetIS_CCLASSTRIB(de->GetIS_CCLASSTRIB());
        para->SetIS_VBC(de->GetIS_VBC());
        para->SetIS_PALIQ(de->GetIS_PALIQ());
        para->SetIS_VALOR(de->GetIS_VALOR());
    }
}

// --- gravação ---------------------------------------------------------------------------------

bool TCTCadastroView::SalvaExistente()
{
    std::shared_ptr<ICT> ct;
    MontaCT(ct);
    // Mode, ID and model are set before Salva so that the controller updates the record of this
    // window. The result is the controller's verdict, which btnSalvarClick uses to decide whether
    // to leave the screen.
    return NovoCTController()->SetModo(2).SetID(FID).SetModelo(Modelo).SetCT(ct).Salva();
}

void TCTCadastroView::AbreLista()
{
    NovoCTController()->SetModelo(Modelo).AbreLista();
}

bool TCTCadastroView::SoConsulta() const
{
    // A window without a saved record is never read-only, whatever FSituacao holds. Only the
    // cancelled state blocks editing here; other states are left to the save itself.
    return FID > 0 && FSituacao == scCancelado;
}

void TCTCadastroView::SomenteLeitura()
{
    // O CT-e cancelado abre para consulta: os campos mostram o que foi
    // emitido, sem aceitar mudança, e só o Fechar continua ativo.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // The editors inside date fields, spin boxes and combos are skipped, since the owning
        // widget is disabled as a whole just below. Plain fields become read-only instead of
        // disabled, so their text can still be selected and copied.
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget())) continue;
        e->setReadOnly(true);
    }
    for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>()) m->setReadOnly(true);
    for (QComboBox* c : findChildren<QComboBox*>()) c->setEnabled(false);
    for (QAbstractSpinBox* d : findChildren<QAbstractSpinBox*>()) d->setEnabled(false);
    // The arrows that scroll the tab bar are buttons inside it; disabling them would leave the
    // tabs beyond the edge of a narrow window out of reach.
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (!qobject_cast<QTabBar*>(b->parentWidget())) b->setEnabled(false);
    for (TBotao* b : findChildren<TBotao*>())
        if (b != btnFechar) b->setEnabled(false);
    LabelTitulo->setText(LabelTitulo->text() + QStringLiteral(" (somente consulta)"));
}

void TCTCadastroView::btnSalvarClick()
{
    if (SoConsulta()) return;
    // Reached when Iniciar couldn't save the draft. The record is created now, and after a failure
    // the screen stays open with what was typed; mode 2 then makes any further save an update
    // instead of a second document.
    if (FID <= 0) {
        std::shared_ptr<ICT> ct;
        MontaCT(ct);
        int id = 0;
        if (!NovoCTController()->SetCT(ct).SalvaNovo(id) || id <= 0) return;
        FID = id;
        FModo = 2;
        EditNCT->setText(QString::number(ct->GetNCT()));
    } else if (!SalvaExistente()) {
        return;
    }
    // The list opens only after a successful save, since each failure has returned before this
    // point.
    AbreLista();
}

void TCTCadastroView::btnFecharClick()
{
    // Fechar grava o cabeçalho como o Salvar, sem olhar o resultado (a recusa
    // já foi avisada pelo modelo). Um CT-e que já saiu do rascunho (transmitido,
    // autorizado, cancelado...) não é gravado: não há o que mudar nele, e a
    // tentativa só mostraria a recusa a cada fechamento.
    if (FID > 0 && (FSituacao == scRascunho || FSituacao == scRejeitado)) SalvaExistente();
    AbreLista();
}

// --- capa e resumo ----------------------------------------------------------------------------

void TCTCadastroView::MostraCapa(const std::shared_ptr<ICT>& ct)
{
    if (!ct) {
        LabelCapaSituacao->setText(QStringLiteral("-"));
        // Empty text hides these rows, so details of a document shown earlier don't remain on the
        // cover.
        for (QLabel* l : {LabelCapaMotivo, LabelCapaChave, LabelCapaProtocolo}) MostraLinha(l, QString(), QString());
        return;
    }
    const int situacao = ct->GetSITUACAO();
    QString texto;
    switch (situacao) {
    case 0: texto = QStringLiteral("Rascunho"); break;
    case 1: texto = QStringLiteral("Transmitindo"); break;
    case 2: texto = QStringLiteral("Autorizado"); break;
    case 3: texto = QStringLiteral("Rejeitado"); break;
    case 4: texto = QStringLiteral("Cancelado"); break;
    case 5: texto = QStringLiteral("Denegado"); break;
    default: texto = QStringLiteral("Situação desconhecida"); break;
    }
    LabelCapaSituacao->setText(texto);
    // Green marks authorised, red marks what still needs action (draft or rejected), and dark blue
    // covers the rest: transmitting, cancelled, denied or unknown.
    const QColor cor = situacao == 2                     ? QColor(0, 128, 0)
                       : (situacao == 0 || situacao == 3) ? QColor(255, 0, 0)
                                                          : QColor(0, 0, 128);
    QPalette paleta = LabelCapaSituacao->palette();
    paleta.setColor(QPalette::WindowText, cor);
    LabelCapaSituacao->setPalette(paleta);

    QString motivo = ct->GetXMOTIVO().trimmed();
    // With a status code above 0 the reason gets it as a prefix: code 100 and "Autorizado" give
    // "[100] Autorizado". If the reason is empty, the code alone still keeps the row visible.
    if (ct->GetCSTAT() > 0) motivo = QStringLiteral("[%1] %2").arg(ct->GetCSTAT()).arg(ct->GetXMOTIVO()).trimmed();
    QString protocolo = ct->GetNPROT().trimmed();
    // The date is added only to an existing protocol and only when valid; without a protocol the
    // row stays hidden even if a date is stored.
    if (!protocolo.isEmpty() && ct->GetDATA_AUTORIZACAO().isValid())
        protocolo = QStringLiteral("%1  -  %2").arg(
            protocolo, ct->GetDATA_AUTORIZACAO().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    MostraLinha(LabelCapaMotivo, QString(), motivo);
    MostraLinha(LabelCapaChave, QStringLiteral("Chave: "), ct->GetCHAVE());
    MostraLinha(LabelCapaProtocolo, QStringLiteral("Protocolo: "), protocolo);
}

void TCTCadastroView::PageControlCTeChange()
{
    // The other pages don't update the summary while the user types, so it is rebuilt on each
    // return to the first page.
    if (PageControlCTe->currentWidget() == TabSheetInicio) AtualizaResumo();
}

void TCTCadastroView::AtualizaResumo()
{
    // The summary reads the controls rather than the stored document, so it also shows changes not
    // saved yet. The tax ID is joined to the name only when filled in: "Alfa" and "123" give "Alfa
    // - 123".
    QString tomador = Toma.XNome->text().trimmed();
    if (!Toma.CNPJCPF->text().trimmed().isEmpty())
        tomador = (tomador + QStringLiteral(" - ") + Toma.CNPJCPF->text().trimmed()).trimmed();
    MostraLinha(LabelResumoTomador, QStringLiteral("Tomador: "), tomador);
    MostraLinha(LabelResumoCFOP, QStringLiteral("CFOP: "), ComboBoxCFOP->currentText());
    MostraLinha(LabelResumoNatOp, QStringLiteral("Natureza: "), EditNatOp->text());
    LabelResumoValores->setText(
        QStringLiteral("Prestação: R$ %1     A receber: R$ %2").arg(EditVTPrest->text(), EditVRec->text()));
    LabelResumoComp->setText(QStringLiteral("Componentes: %1").arg(QtdComp));
    LabelResumoCarga->setText(QStringLiteral("Itens de carga: %1").arg(QtdCarga));
    LabelResumoDoc->setText(QStringLiteral("Documentos transportados: %1").arg(QtdDoc));
    LabelResumoDocAnt->setText(QStringLiteral("Documentos anteriores: %1").arg(QtdDocAnt));
    // Model 67 has no cargo or document pages, so their counts are hidden. This follows the same
    // condition as AplicaModelo and has to change with it.
    for (QLabel* l : {LabelResumoCarga, LabelResumoDoc, LabelResumoDocAnt}) l->setVisible(Modelo != 67);
}
