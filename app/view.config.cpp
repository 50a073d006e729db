// Tela de configurações: moldura, carga e a aba "Emissor".
#include "app/view.config.h"
#include "widgets/QuorForaDaTela.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/libCombos.h"
#include "app/view.config_apoio.h"
#include "app/view.principal.h"
#include "bridge/QuorDox.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ConfigTela;

namespace {

// Minúsculas enquanto se digita.
void LigaMinusculo(QLineEdit* e)
{
    // Using the edit itself as context ends the connection with the edit. The signal also fires
    // for text set by code, so an e-mail loaded from the configuration or brought by a search is
    // lowered too.
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& t) {
        const QString m = t.toLower();
        if (m == t) return;
        // Setting the text sends the cursor to the end, so its position is kept first: typing a
        // capital as the third character of a longer text leaves the cursor at 3, ready for the
        // next key.
        const int pos = e->cursorPosition();
        // While this blocker lives, the second setText does not emit textChanged, so the handler
        // does not call itself and other listeners do not hear of the lowered text.
        QSignalBlocker b(e);
        e->setText(m);
        e->setCursorPosition(pos);
    });
}

} // namespace

// Builds the widgets and wiring; the stored values arrive later, in Iniciar. The tabs must exist
// before the Monta methods run, since each fills its own tab, and the list of mixed-case boxes
// must come after them, because it copies the pointers they set.
TConfigView::TConfigView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("ConfigView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = Rotulo(this, "LabelTitulo", QStringLiteral("Configurações:"));
    QFont f = LabelTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    LabelTitulo->setFont(f);
    btnFechar = Botao(this, "btnFechar", QStringLiteral("X"), QStringLiteral("Fechar - ESC"));
    btnFechar->setFixedSize(34, 34);
    btnFechar->OnClick = [this] { btnFecharClick(); };
    topo->addWidget(LabelTitulo, 1);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    PageControlConfig = new QTabWidget(this);
    PageControlConfig->setObjectName(QStringLiteral("PageControlConfig"));
    // Cada aba rola dentro da tela quando a janela é mais baixa que ela (os
    // botões do pé da aba Fiscal numa tela de 768 linhas); com espaço, não há
    // barra nenhuma. A página da aba é a área de rolagem e o TabSheet, o
    // conteúdo dela.
    // Embaixo da área de rolagem, fora dela, o rodapé da aba com os botões
    // que gravam: sempre à vista, qualquer que seja a altura da tela.
    auto aba = [this](const char* nome, const QString& titulo) {
        auto* pagina = new QWidget(PageControlConfig);
        pagina->setObjectName(QStringLiteral("Pagina") + QString::fromLatin1(nome));
        auto* v = new QVBoxLayout(pagina);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* rolagem = new QScrollArea(pagina);
        rolagem->setObjectName(QStringLiteral("Rolagem") + QString::fromLatin1(nome));
        rolagem->setFrameShape(QFrame::NoFrame);
        // Lets the content grow with the area. Without it the fields would keep their own size
        // instead of filling the tab.
        rolagem->setWidgetResizable(true);
        // A área não é uma parada do Tab: o foco vai direto aos campos.
        rolagem->setFocusPolicy(Qt::NoFocus);
        // Created without a parent because setWidget hands it over to the scroll area, which then
        // owns it.
        auto* w = new QWidget();
        w->setObjectName(QString::fromLatin1(nome));
        rolagem->setWidget(w);
        v->addWidget(rolagem, 1);
        auto* rodape = new QWidget(pagina);
        rodape->setObjectName(QStringLiteral("Rodape") + QString::fromLatin1(nome));
        auto* h = new QHBoxLayout(rodape);
        h->setContentsMargins(9, 4, 9, 6);
        // Stays hidden until RodapeDaAba is asked for it, so a tab without footer buttons shows no
        // empty strip.
        rodape->hide();
        v->addWidget(rodape);
        // The key is the content, not the page, because the content is what this lambda returns
        // and what the TabSheet fields hold. For the same reason, looking up a TabSheet directly
        // in the tab widget would not find it.
        m_rodape.insert(w, rodape);
        PageControlConfig->addTab(pagina, titulo);
        return w;
    };
    TabSheetPadrao = aba("TabSheetPadrao", QStringLiteral("Padrões"));
    TabSheetADM = aba("TabSheetADM", QStringLiteral("ADM"));
    TabSheetDados = aba("TabSheetDados", QStringLiteral("Dados"));
    TabSheetEmissor = aba("TabSheetEmissor", QStringLiteral("Emissor"));
    TabSheetImpressao = aba("TabSheetImpressao", QStringLiteral("Impressão"));
    TabSheetFiscal = aba("TabSheetFiscal", QStringLiteral("Fiscal"));
    arranjo->addWidget(PageControlConfig, 1);

    // Each Monta method relies on the tab and the hidden footer created above.
    MontaEmissor();
    MontaPadrao();
    MontaImpressao();
    MontaDados();
    MontaADM();
    MontaFiscal();

    PageControlConfig->setCurrentIndex(0); // Padrões
    // O que se digita nestas caixas fica como foi digitado.
    m_caixaMista = {EditCertificadoA1, EditLocalSchemas, EditLogoNFE,       EditArquivosFiscais,
                    EditSenhaCertificado, EditPastaBackupLocal, EditLocalExportXml, EditLocalBanco,
                    EditIPServidorBanco, EditCSC,          MemoMigracao,       MemoMSGInicio,
                    MemoMSGFim,        EditEmail,            EditEmailContabilidade, EditArquivoCA};
    LigaMinusculo(EditEmail);
    LigaMinusculo(EditEmailContabilidade);
    CaixaMista();
}

TConfigView::~TConfigView() = default;

// Besides returning the row, this makes the footer visible, so call it only for a tab that will
// put something there. A widget that is not the content of a tab gives null. The cast holds
// because every footer is created with a QHBoxLayout.
QHBoxLayout* TConfigView::RodapeDaAba(QWidget* aba)
{
    QWidget* rodape = m_rodape.value(aba);
    if (!rodape) return nullptr;
    rodape->show();
    return static_cast<QHBoxLayout*>(rodape->layout());
}

bool TConfigView::event(QEvent* evento)
{
    // The base class handles the event first, so on a Polish event the property written by
    // CaixaMista is applied after whatever the base class did with it.
    const bool r = TPadraoView::event(evento);
    if (evento->type() == QEvent::Polish) CaixaMista();
    return r;
}

void TConfigView::CaixaMista()
{
    // Every pointer in the list is used without a test, so a box added to it must already have
    // been created by its Monta method.
    for (QWidget* w : m_caixaMista) w->setProperty("balvexMaiusculo", false);
}

// Creates the fields, lays them out in two columns, then connects keys, exits, changes and clicks.
// It reads nothing from the configuration; CarregaEmissor does that after Iniciar has filled the
// combos.
void TConfigView::MontaEmissor()
{
    QWidget* t = TabSheetEmissor;
    auto* g = new QGridLayout(t);
    EditCNPJ = Edit(t, "EditCNPJ", 18);
    btnBuscaCNPJ = Botao(t, "btnBuscaCNPJ", QStringLiteral("Buscar"), QStringLiteral("Buscar dados de uma empresa pelo CNPJ"));
    EditCPF = Edit(t, "EditCPF", 14);
    EditIE = Edit(t, "EditIE", 20);
    ComboBoxIndIEDest = Combo(t, "ComboBoxIndIEDest");
    EditRazao = Edit(t, "EditRazao", 60);
    EditFantasia = Edit(t, "EditFantasia", 60);
    EditLogradouro = Edit(t, "EditLogradouro", 60);
    btnBuscaCEPLogr = Botao(t, "btnBuscaCEPLogr", QStringLiteral("Buscar"), QStringLiteral("Busca o CEP pelo nome do logradouro"));
    EditNumero = Edit(t, "EditNumero", 60);
    EditBairro = Edit(t, "EditBairro", 60);
    EditComplemento = Edit(t, "EditComplemento", 60);
    EditCEP = Edit(t, "EditCEP", 10);
    btnBuscaCep = Botao(t, "btnBuscaCep", QStringLiteral("Buscar"), QStringLiteral("Busca endereço pelo CEP"));
    ComboBoxUF = Combo(t, "ComboBoxUF");
    ComboBoxMunicipio = Combo(t, "ComboBoxMunicipio");
    // The zeros are only an initial text; ComboBoxMunicipioExit replaces them with the id of the
    // selected item.
    LabelCodMunicValor = Rotulo(t, "LabelCodMunicValor", QStringLiteral("0000000"));
    EditTel01 = Edit(t, "EditTel01", 20);
    EditEmail = Edit(t, "EditEmail", 60);
    ComboBoxRegime = Combo(t, "ComboBoxRegime");
    btnSalvarEmissor = Botao(t, "btnSalvarEmissor", QStringLiteral("Salvar"));

    int linha = 0;
    // Each logical column takes two grid columns, label and field: column 1 puts the label in grid
    // column 2 and the field in 3. The row is captured by reference, so each increment below moves
    // the next calls down.
    auto poe = [&](const QString& rotulo, QWidget* campo, int coluna) {
        g->addWidget(new QLabel(rotulo, t), linha, coluna * 2);
        g->addWidget(campo, linha, coluna * 2 + 1);
    };
    poe(QStringLiteral("CNPJ"), ComBotao(t, EditCNPJ, btnBuscaCNPJ), 0);
    poe(QStringLiteral("CPF"), EditCPF, 1);
    ++linha;
    poe(QStringLiteral("IE"), EditIE, 0);
    poe(QStringLiteral("Indicador da IE"), ComboBoxIndIEDest, 1);
    ++linha;
    poe(QStringLiteral("Razão"), EditRazao, 0);
    poe(QStringLiteral("Fantasia"), EditFantasia, 1);
    ++linha;
    poe(QStringLiteral("Logradouro"), ComBotao(t, EditLogradouro, btnBuscaCEPLogr), 0);
    poe(QStringLiteral("Número"), EditNumero, 1);
    ++linha;
    poe(QStringLiteral("Bairro"), EditBairro, 0);
    poe(QStringLiteral("Complemento"), EditComplemento, 1);
    ++linha;
    poe(QStringLiteral("CEP"), ComBotao(t, EditCEP, btnBuscaCep), 0);
    poe(QStringLiteral("UF"), ComboBoxUF, 1);
    ++linha;
    poe(QStringLiteral("Município"), ComboBoxMunicipio, 0);
    poe(QStringLiteral("Código Município"), LabelCodMunicValor, 1);
    ++linha;
    poe(QStringLiteral("Telefone Principal"), EditTel01, 0);
    poe(QStringLiteral("Email"), EditEmail, 1);
    ++linha;
    poe(QStringLiteral("Regime"), ComboBoxRegime, 0);
    // The last row used is 8, so row 9 takes the spare height and the fields stay together at the
    // top.
    g->setRowStretch(linha + 1, 1);
    QHBoxLayout* rodape = RodapeDaAba(t);
    rodape->addStretch(1);
    rodape->addWidget(btnSalvarEmissor);

    LigaTecla(EditCNPJ, &TPadraoView::PadraoDocKeyPress);
    LigaTecla(EditCPF, &TPadraoView::PadraoDocKeyPress);
    LigaTecla(EditIE, &TPadraoView::PadraoNumeroKeyPress);
    LigaTecla(EditCEP, &TPadraoView::PadraoNumeroKeyPress);
    LigaTecla(EditTel01, &TPadraoView::PadraoNumeroKeyPress);
    for (QComboBox* c : {ComboBoxIndIEDest, ComboBoxUF, ComboBoxMunicipio, ComboBoxRegime})
        LigaTecla(c, &TPadraoView::PadraoComboBoxKeyPress);
    // These calls use the member that takes a TPadraoView method. The ones below need the leading
    // :: to reach the free function that takes a lambda, since the member of the same name hides
    // it.
    LigaSaida(EditLogradouro, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditBairro, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditComplemento, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditEmail, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditCEP, &TPadraoView::PadraoCEP_Exit);
    LigaSaida(EditTel01, &TPadraoView::PadraoFoneExit);
    ::LigaSaida(EditCNPJ, [this](QObject*) { EditCNPJExit(); });
    ::LigaSaida(EditCPF, [this](QObject*) { EditCPFExit(); });
    ::LigaSaida(EditIE, [this](QObject*) { EditIEExit(); });
    ::LigaSaida(EditRazao, [this](QObject*) { EditRazaoExit(); });
    ::LigaSaida(EditFantasia, [this](QObject*) { EditFantasiaExit(); });
    ::LigaSaida(EditNumero, [this](QObject*) { EditNumeroExit(); });
    ::LigaSaida(ComboBoxUF, [this](QObject*) { ComboBoxUFExit(); });
    ::LigaSaida(ComboBoxMunicipio, [this](QObject*) { ComboBoxMunicipioExit(); });
    // textChanged also reports text changed by code, so the search buttons follow loaded and
    // fetched values as well as typing.
    connect(EditCNPJ, &QLineEdit::textChanged, this, [this] { EditCNPJChange(); });
    connect(EditCEP, &QLineEdit::textChanged, this, [this] { EditCEPChange(); });
    connect(EditLogradouro, &QLineEdit::textChanged, this, [this] { EditLogradouroChange(); });
    // The street and the district share one handler because the search by street needs both.
    connect(EditBairro, &QLineEdit::textChanged, this, [this] { EditLogradouroChange(); });
    // Updates the code label as soon as another municipality is chosen, without waiting for the
    // focus to leave. During loading the combo is still being refilled, so the signal is ignored
    // and CarregaEmissor updates the label itself at the end.
    connect(ComboBoxMunicipio, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_carregando) ComboBoxMunicipioExit();
    });
    btnBuscaCNPJ->OnClick = [this] { btnBuscaCNPJClick(); };
    btnBuscaCep->OnClick = [this] { btnBuscaCepClick(); };
    btnBuscaCEPLogr->OnClick = [this] { btnBuscaCEPLogrClick(); };
    btnSalvarEmissor->OnClick = [this] { btnSalvarEmissorClick(); };
}

// The order matters: the combos get their items first, then the Carrega methods select the stored
// values in them, and the snapshots used to detect unsaved changes come last.
void TConfigView::Iniciar()
{
    m_carregando = true;
    // Clears the loading flag when the function ends, even through an exception. If it stayed
    // true, the municipality combo would stop updating its code label.
    struct TFim {
        bool& f;
        ~TFim() { f = false; }
    } fim{m_carregando};

    CarregaDados();
    btnBuscaCNPJ->setEnabled(false);
    btnBuscaCep->setEnabled(false);
    btnBuscaCEPLogr->setEnabled(false);
    {
        // The block ends the life of this database object before CarregaMunicipios creates its
        // own.
        TQuorDB db;
        PoeNoCombo(ComboBoxUF, db.CarregaComboBoxUF());
    }
    // Fills the list for the UF selected at this moment; CarregaEmissor fills it again once the
    // stored UF is selected.
    CarregaMunicipios();
    // Emptied first so that calling Iniciar again does not repeat the items. The numbers are the
    // ids used in selecting and saving, not positions: "Não Contribuinte" has id 9 but sits at
    // index 2.
    ComboBoxIndIEDest->clear();
    ComboBoxIndIEDest->addItem(QStringLiteral("Contribuinte"), 1);
    ComboBoxIndIEDest->addItem(QStringLiteral("Isento"), 2);
    ComboBoxIndIEDest->addItem(QStringLiteral("Não Contribuinte"), 9);
    ComboBoxRegime->clear();
    ComboBoxRegime->addItem(QStringLiteral("Simples Nacional"), 1);
    ComboBoxRegime->addItem(QStringLiteral("Simples Nacional - excesso de sublimite"), 2);
    ComboBoxRegime->addItem(QStringLiteral("Regime Normal"), 3);
    ComboBoxRegime->addItem(QStringLiteral("MEI"), 4);
    CarregaEmissor();
    CarregaPadrao();
    CarregaImpressao();
    CarregaFiscal();
    // Taken after all the loading, otherwise the loaded values themselves would count as changes.
    // The ADM tab gets no snapshot here, and AbasNaoSalvas compares only tabs that have one.
    for (const QWidget* aba : {TabSheetPadrao, TabSheetDados, TabSheetEmissor, TabSheetImpressao, TabSheetFiscal})
        GuardaAba(aba);
}

// Walks through all descendants of the tab and maps each object name to its value as text. Names
// must be unique within a tab: with two equal names the later value replaces the earlier one, and
// a change could go unseen. A null tab gives an empty map.
TConfigView::TFotoAba TConfigView::FotoDaAba(const QWidget* aba)
{
    TFotoAba foto;
    if (!aba) return foto;
    for (const QWidget* w : aba->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty()) continue;
        // A caixa de texto de dentro de um combo ou de um número é do dono.
        if (qobject_cast<const QComboBox*>(w->parentWidget()) || qobject_cast<const QAbstractSpinBox*>(w->parentWidget()))
            continue;
        // Combos keep index and text, so "MEI" in the regime combo becomes "3|MEI" and a change
        // between items with equal text still shows. Checkable buttons become "1" or "0"; labels
        // and plain buttons are left out because they hold no input.
        QString valor;
        if (auto* e = qobject_cast<const QLineEdit*>(w)) valor = e->text();
        else if (auto* c = qobject_cast<const QComboBox*>(w)) valor = QString::number(c->currentIndex()) + QLatin1Char('|') + c->currentText();
        else if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) valor = m->toPlainText();
        else if (auto* n = qobject_cast<const QAbstractSpinBox*>(w)) valor = n->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable()) valor = b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        else continue;
        foto.insert(w->objectName(), valor);
    }
    return foto;
}

void TConfigView::GuardaAba(const QWidget* aba)
{
    // Inserting replaces the previous snapshot of the same tab, so this serves both loading and
    // saving.
    if (aba) m_salvo.insert(aba, FotoDaAba(aba));
}

// Compares each snapshot with what the tab shows now. A value changed and then put back as it was
// does not count. Going through the tabs by index gives the names in the order of the tab bar,
// whatever the order of the hash.
QStringList TConfigView::AbasNaoSalvas() const
{
    QStringList abas;
    for (int i = 0; i < PageControlConfig->count(); ++i) {
        // A página da aba rola: a aba é a que está dentro dela.
        for (auto it = m_salvo.cbegin(); it != m_salvo.cend(); ++it) {
            // The key is normally the content inside the page. The second test also accepts a page
            // used as its own key, because a widget is not its own ancestor.
            if (!PageControlConfig->widget(i)->isAncestorOf(it.key()) && PageControlConfig->widget(i) != it.key()) continue;
            // The & marks a keyboard shortcut in a tab title and is removed so that it does not
            // appear in the message.
            if (FotoDaAba(it.key()) != it.value()) abas << PageControlConfig->tabText(i).remove(QLatin1Char('&'));
        }
    }
    return abas;
}

// Leaves at once when no tab has changes; otherwise asks first, and a negative answer keeps the
// screen open with everything typed still there.
void TConfigView::btnFecharClick()
{
    if (!PrincipalView) return;
    if (const QStringList abas = AbasNaoSalvas(); !abas.isEmpty()) {
        // One tab reads "na aba Dados"; three read "nas abas Padrões, Dados e Fiscal": all but the
        // last are joined by commas and the last follows " e ".
        const QString onde = abas.size() == 1 ? QStringLiteral("na aba ") + abas.front()
                                              : QStringLiteral("nas abas ") + abas.mid(0, abas.size() - 1).join(QStringLiteral(", ")) +
                                                    QStringLiteral(" e ") + abas.back();
        if (!Tools->Confirma(QStringLiteral("Alterações não salvas"),
                             QStringLiteral("Há alterações não salvas ") + onde + QStringLiteral(".\n\n") +
                                 QStringLiteral("Sair sem salvar? O que foi mudado e não salvo será perdido.\n") +
                                 QStringLiteral("Para guardar, responda Não e use o botão Salvar da aba.")))
            return;
    }
    // The destination depends on the login, because this screen can also be closed with nobody
    // logged in.
    if (PrincipalView->Logado) PrincipalView->MostraInicio();
    else PrincipalView->AtualizaLogin(false);
}

// --- Emissor --------------------------------------------------------------

void TConfigView::CarregaMunicipios()
{
    TQuorDB db;
    // The list is looked up by the UF text, not by an id. Whoever changes the UF must call this
    // before locating a municipality, or the search runs over the list of the previous state.
    PoeNoCombo(ComboBoxMunicipio, db.CarregaComboBoxMunicipios(ComboBoxUF->currentText().trimmed()));
}

void TConfigView::CarregaEmissor()
{
    EditCNPJ->setText(Tools->FormataCNPJCPF(Config->GetCNPJ()));
    EditCPF->setText(Tools->FormataCNPJCPF(Config->GetCPF()));
    EditIE->setText(Config->GetIE());
    EditRazao->setText(Config->GetRazao());
    EditFantasia->setText(Config->GetFantasia());
    EditLogradouro->setText(Config->GetLogradouro());
    EditNumero->setText(Config->GetNumero());
    EditBairro->setText(Config->GetBairro());
    EditComplemento->setText(Config->GetComplemento());
    // The CEP is kept as a number, and zero means none, so the box stays empty instead of showing
    // formatted zeros.
    EditCEP->setText(Config->GetCEP() > 0 ? Tools->FormataCEP(Config->GetCEP()) : QString());
    // UF, list, municipality and code label depend on each other in this order.
    LocalizaCombo(ComboBoxUF, Config->GetUF());
    CarregaMunicipios();
    LocalizaCombo(ComboBoxMunicipio, Config->GetMunicipios());
    ComboBoxMunicipioExit();
    SelecionaComboID(ComboBoxIndIEDest, Config->GetIndIEDest());
    SelecionaComboID(ComboBoxRegime, Config->GetRegime());
    EditTel01->setText(Tools->FormataFone(Config->GetTelefone()));
    EditEmail->setText(Config->GetEmail());
}

void TConfigView::EditCNPJChange()
{
    // With no Dox the button simply stays disabled.
    btnBuscaCNPJ->setEnabled(Dox && Dox->ValidaCNPJCPF(EditCNPJ->text(), false));
}

// Accepts either document: a valid one with 11 characters after cleaning is moved to the CPF box
// and this one is emptied, while one with 14 stays here and is formatted. A document accepted with
// any other length only returns the background to neutral.
void TConfigView::EditCNPJExit()
{
    const QString d = Tools->LimpaDoc(EditCNPJ->text());
    if (Dox->ValidaCNPJCPF(d, true)) {
        if (d.size() == 11) {
            EditCPF->setText(Tools->FormataCNPJCPF(d));
            DefineCorFundo(EditCPF, CorCampoValido);
            EditCNPJ->clear();
            DefineCorFundo(EditCNPJ, QColor());
        } else if (d.size() == 14) {
            EditCNPJ->setText(Tools->FormataCNPJCPF(d));
            DefineCorFundo(EditCNPJ, CorCampoValido);
        } else {
            DefineCorFundo(EditCNPJ, QColor());
        }
    } else {
        DefineCorFundo(EditCNPJ, CorCampoInvalido);
    }
    // Runs on every path, even for an invalid or moved document, since the text to compare with
    // the certificate may have changed in any of them.
    ConfereCNPJCertificado(true);
}

// The mirror of EditCNPJExit: a valid document with 14 characters goes to the CNPJ box.
void TConfigView::EditCPFExit()
{
    const QString d = Tools->LimpaDoc(EditCPF->text());
    if (Dox->ValidaCNPJCPF(d, true)) {
        if (d.size() == 14) {
            EditCNPJ->setText(Tools->FormataCNPJCPF(d));
            DefineCorFundo(EditCNPJ, CorCampoValido);
            EditCPF->clear();
            DefineCorFundo(EditCPF, QColor());
            // Needed only in this branch, the only one here that changes the CNPJ.
            ConfereCNPJCertificado(true);
        } else if (d.size() == 11) {
            EditCPF->setText(Tools->FormataCNPJCPF(d));
            DefineCorFundo(EditCPF, CorCampoValido);
        } else {
            DefineCorFundo(EditCPF, QColor());
        }
    } else {
        DefineCorFundo(EditCPF, CorCampoInvalido);
    }
}

void TConfigView::EditIEExit()
{
    // A limpeza do texto passa a caixa alta ("isento" vale "ISENTO").
    const QString ie = Tools->LimpaDoc(EditIE->text()).toUpper();
    const QString uf = ComboBoxUF->currentText().trimmed();
    // The IE is validated by state, so without a UF there is nothing to check it against, and the
    // indicator keeps its current choice.
    if (uf.isEmpty()) {
        DefineCorFundo(EditIE, QColor());
        return;
    }
    // Chooses the indicator when there is no usable IE: 2 (Isento) with a valid CNPJ, 9 (Não
    // Contribuinte) with an empty or invalid one.
    auto semIE = [this] {
        const QString doc = Tools->LimpaDoc(EditCNPJ->text());
        SelecionaComboID(ComboBoxIndIEDest, !doc.isEmpty() && Dox->ValidaCNPJCPF(doc, false) ? 2 : 9);
    };
    if (ie.isEmpty()) {
        DefineCorFundo(EditIE, QColor());
        semIE();
        return;
    }
    // Treated before the validation because this word is a declaration, not a number to be
    // checked.
    if (ie == QLatin1String("ISENTO")) {
        EditIE->setText(ie);
        DefineCorFundo(EditIE, CorCampoValido);
        SelecionaComboID(ComboBoxIndIEDest, 2);
        return;
    }
    if (Dox->ValidaIE(uf, ie)) {
        DefineCorFundo(EditIE, CorCampoValido);
        SelecionaComboID(ComboBoxIndIEDest, 1);
    } else {
        // The rejected text stays in the box, marked as invalid, while the indicator is chosen as
        // if there were no IE.
        DefineCorFundo(EditIE, CorCampoInvalido);
        semIE();
    }
}

// A fantasia não é preenchida com a razão: o que se digitasse nela iria
// depois da razão. Sem fantasia, os impressos usam a razão.
void TConfigView::EditRazaoExit()
{
    EditRazao->setText(Tools->LimpaTexto(EditRazao->text(), true, 0));
}

void TConfigView::EditFantasiaExit()
{
    EditFantasia->setText(Tools->LimpaTexto(EditFantasia->text(), true, 0));
}

void TConfigView::EditNumeroExit()
{
    // The common cleaning runs first; a box left blank, or with spaces only, then receives "S/N".
    PadraoTextoExit(EditNumero);
    if (EditNumero->text().trimmed().isEmpty()) EditNumero->setText(QStringLiteral("S/N"));
}

void TConfigView::EditCEPChange()
{
    // Counts the characters shown, punctuation included: "1234567" leaves the button off and
    // "12345678" turns it on.
    btnBuscaCep->setEnabled(EditCEP->text().size() > 7);
}

void TConfigView::EditLogradouroChange()
{
    btnBuscaCEPLogr->setEnabled(!EditLogradouro->text().trimmed().isEmpty() &&
                                !EditBairro->text().trimmed().isEmpty());
}

// The municipality list and the IE rule both depend on the UF, so both are redone. The code label
// is updated after the list, when the selection is already the new one.
void TConfigView::ComboBoxUFExit()
{
    CarregaMunicipios();
    ComboBoxMunicipioExit();
    EditIEExit();
}

void TConfigView::ComboBoxMunicipioExit()
{
    // With nothing selected the index is -1 and there is no id to read, so the code becomes 0.
    const int codigo = ComboBoxMunicipio->currentIndex() >= 0 ? ComboID(ComboBoxMunicipio) : 0;
    LabelCodMunicValor->setText(QString::number(codigo));
}

namespace {

// A blank in the answer does not erase what the user had already typed.
void PoeSeVeio(QLineEdit* e, const QString& v)
{
    if (!v.trimmed().isEmpty()) e->setText(v);
}

} // namespace

void TConfigView::btnBuscaCNPJClick()
{
    TDadosEmpresa d;
    // Read before the query so that the lambda touches no widget. The answer is written by
    // reference into the local d, so the wait must end only after the query has finished.
    const QString cnpj = EditCNPJ->text();
    EsperaForaDaTela(this, QStringLiteral("Consultando o CNPJ..."), [&d, cnpj] { Dox->ConsultaCNPJ(cnpj, d); });
    PoeSeVeio(EditRazao, d.Razao);
    PoeSeVeio(EditFantasia, d.Fantasia);
    PoeSeVeio(EditLogradouro, d.Logradouro);
    PoeSeVeio(EditNumero, d.Numero);
    PoeSeVeio(EditComplemento, d.Complemento);
    PoeSeVeio(EditBairro, d.Bairro);
    if (d.CEP > 0) EditCEP->setText(Tools->FormataCEP(d.CEP));
    // The municipality is located only when a UF came, because the list has to be that of the UF
    // in the answer.
    if (!d.UF.trimmed().isEmpty()) {
        LocalizaCombo(ComboBoxUF, d.UF);
        CarregaMunicipios();
        LocalizaCombo(ComboBoxMunicipio, d.Municipio);
        ComboBoxMunicipioExit();
    }
    if (!d.Telefone.trimmed().isEmpty()) EditTel01->setText(Tools->FormataFone(d.Telefone));
    PoeSeVeio(EditEmail, d.Email);
    // 1 to 4 are the ids given to the regime combo in Iniciar; any other value leaves the current
    // choice.
    if (d.CRT >= 1 && d.CRT <= 4) SelecionaComboID(ComboBoxRegime, d.CRT);
    // Filling the boxes by code does not trigger their exit handlers, and the UF may be another
    // now, so the IE is checked again here.
    EditIEExit();
}

void TConfigView::btnBuscaCepClick()
{
    TDadosEmpresa d;
    const QString cep = EditCEP->text();
    EsperaForaDaTela(this, QStringLiteral("Consultando o CEP..."), [&d, cep] { Dox->ConsultaCEP(cep, d); });
    PoeSeVeio(EditLogradouro, d.Logradouro);
    PoeSeVeio(EditBairro, d.Bairro);
    if (!d.UF.trimmed().isEmpty()) {
        LocalizaCombo(ComboBoxUF, d.UF);
        CarregaMunicipios();
    }
    // Unlike the CNPJ search, the municipality is located even when no UF came, in the list
    // already loaded.
    if (!d.Municipio.trimmed().isEmpty()) LocalizaCombo(ComboBoxMunicipio, d.Municipio);
    ComboBoxMunicipioExit();
    EditIEExit();
}

void TConfigView::btnBuscaCEPLogrClick()
{
    TDadosEmpresa d;
    // All four texts are copied before the query; the lambda captures these locals by reference,
    // and they outlive it for as long as the wait blocks this function.
    const QString municipio = ComboBoxMunicipio->currentText(), logradouro = EditLogradouro->text(),
                  uf = ComboBoxUF->currentText(), bairro = EditBairro->text();
    EsperaForaDaTela(this, QStringLiteral("Procurando o CEP..."),
                     [&] { Dox->ConsultaCEP(municipio, logradouro, uf, bairro, d); });
    PoeSeVeio(EditLogradouro, d.Logradouro);
    PoeSeVeio(EditBairro, d.Bairro);
    if (!d.UF.trimmed().isEmpty()) {
        LocalizaCombo(ComboBoxUF, d.UF);
        CarregaMunicipios();
    }
    if (!d.Municipio.trimmed().isEmpty()) LocalizaCombo(ComboBoxMunicipio, d.Municipio);
    ComboBoxMunicipioExit();
    // The CEP is the result sought here; with none found, the one in the box remains.
    if (d.CEP > 0) EditCEP->setText(Tools->FormataCEP(d.CEP));
    EditIEExit();
}

// Passes what the boxes show to the configuration without validating again; the exit handlers only
// colour an invalid document, so it does not block saving.
void TConfigView::btnSalvarEmissorClick()
{
    Config->SetCNPJ(EditCNPJ->text());
    Config->SetCPF(EditCPF->text());
    Config->SetIE(EditIE->text());
    Config->SetIndIEDest(ComboID(ComboBoxIndIEDest));
    Config->SetRazao(EditRazao->text());
    Config->SetFantasia(EditFantasia->text());
    Config->SetLogradouro(EditLogradouro->text());
    Config->SetNumero(EditNumero->text());
    Config->SetBairro(EditBairro->text());
    Config->SetComplemento(EditComplemento->text());
    // Back from masked text to the number that CarregaEmissor expects, so "12345-678" is stored as
    // 12345678.
    Config->SetCEP(Tools->SoNumerosInt(EditCEP->text()));
    Config->SetUF(ComboBoxUF->currentText());
    Config->SetMunicipios(ComboBoxMunicipio->currentText());
    // Name and code are stored separately: CarregaEmissor finds the item by name, and the code is
    // taken from the selected item, or 0 when there is none.
    Config->SetCodMunic(ComboBoxMunicipio->currentIndex() >= 0 ? ComboID(ComboBoxMunicipio) : 0);
    Config->SetTelefone(EditTel01->text());
    Config->SetEmail(EditEmail->text());
    Config->SetRegime(ComboID(ComboBoxRegime));
    // Renews the snapshot; without it the tab would still be reported as unsaved when the screen
    // is closed.
    GuardaAba(TabSheetEmissor);
    if (PrincipalView) PrincipalView->AtualizaTitulo();
    Tools->Sucesso(QStringLiteral("Dados do emissor salvos com sucesso!"));
}
