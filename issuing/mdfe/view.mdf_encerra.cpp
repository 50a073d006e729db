/*
 * Builds a modal dialog in code, fills its state and municipality lists from the database and
 * hands the checked choice back through public fields. The constructor selects the company's
 * state, while the place of unloading waits for the first show, because IdMDF is assigned only
 * after construction. A change of state reloads the municipalities through CarregaMunicipios,
 * which remembers the state it loaded last. Enter and Esc reach FormKeyDown either from the
 * dialog's own key handler or from the event filter on the two combos; Enter and the button both
 * end in btnEncerrarClick, the only place that sets Confirmado.
 */
#include "issuing/mdfe/view.mdf_encerra.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "data/QuorDB.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/mdfe/model.mdf_filhos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

const QString ClasseView = QStringLiteral("TMDFEncerraView");

// Coluna do conjunto de dados pelo nome do cabeçalho (-1 sem ela).
int ColunaDoCampo(const QStandardItemModel& dados, const QString& campo)
{
    // The header text is compared with its case, and the first match wins if two columns share a
    // name.
    for (int c = 0; c < dados.columnCount(); ++c)
        if (dados.headerData(c, Qt::Horizontal).toString() == campo) return c;
    return -1;
}

} // namespace

TMDFEncerraView::TMDFEncerraView(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("TMDFEncerraView"));
    setWindowTitle(QStringLiteral("Encerramento do MDF-e"));
    setModal(true);

    auto* arranjo = new QVBoxLayout(this);
    auto* grade = new QGridLayout();
    LabelData = new QLabel(QStringLiteral("Data"), this);
    LabelData->setObjectName(QStringLiteral("LabelData"));
    dtpData = new QDateEdit(this);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    dtpData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpData->setCalendarPopup(true);
    dtpData->setDate(Hoje());
    LabelData->setBuddy(dtpData);

    LabelUF = new QLabel(QStringLiteral("UF"), this);
    LabelUF->setObjectName(QStringLiteral("LabelUF"));
    ComboBoxUF = new QComboBox(this);
    ComboBoxUF->setObjectName(QStringLiteral("ComboBoxUF"));
    ComboBoxUF->setMinimumWidth(70);
    LabelUF->setBuddy(ComboBoxUF);

    LabelMunicipio = new QLabel(QStringLiteral("Município"), this);
    LabelMunicipio->setObjectName(QStringLiteral("LabelMunicipio"));
    ComboBoxMunicipio = new QComboBox(this);
    ComboBoxMunicipio->setObjectName(QStringLiteral("ComboBoxMunicipio"));
    ComboBoxMunicipio->setMinimumWidth(300);
    ComboBoxMunicipio->setMaxVisibleItems(20);
    LabelMunicipio->setBuddy(ComboBoxMunicipio);

    grade->addWidget(LabelData, 0, 0);
    grade->addWidget(LabelUF, 0, 1);
    grade->addWidget(LabelMunicipio, 0, 2);
    grade->addWidget(dtpData, 1, 0);
    grade->addWidget(ComboBoxUF, 1, 1);
    grade->addWidget(ComboBoxMunicipio, 1, 2);
    grade->setColumnStretch(2, 1);
    arranjo->addLayout(grade);

    Label1 = new QLabel(QStringLiteral("O encerramento é DEFINITIVO e informa à SEFAZ que a viagem terminou."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    arranjo->addWidget(Label1);

    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    btnEncerrar = new TBotao(this);
    btnEncerrar->setObjectName(QStringLiteral("btnEncerrar"));
    btnEncerrar->SetCaption(QStringLiteral("Encerrar"));
    btnEncerrar->SetTextoAguarde(QStringLiteral("Aguarde..."));
    btnEncerrar->setToolTip(QStringLiteral("Enter"));
    btnEncerrar->AjustaLarguraALegenda();
    botoes->addWidget(btnEncerrar);
    arranjo->addLayout(botoes);

    setTabOrder(dtpData, ComboBoxUF);
    setTabOrder(ComboBoxUF, ComboBoxMunicipio);
    setTabOrder(ComboBoxMunicipio, btnEncerrar);

    AplicaEstilo(this);

    // A lista de UFs e a da empresa escolhida; os municípios dela.
    {
        TQuorDB db;
        const QSignalBlocker bloqueia(ComboBoxUF);
        PoeNoCombo(ComboBoxUF, db.CarregaComboBoxUF());
        if (Config) LocalizaCombo(ComboBoxUF, Config->GetUF().trimmed());
    }
    // The handler that follows the state combo is connected further down, so this first load has
    // to be called by hand.
    CarregaMunicipios();

    btnEncerrar->OnClick = [this] { btnEncerrarClick(); };
    // Os municípios acompanham a UF escolhida (pela busca, pelo mouse ou na saída).
    connect(ComboBoxUF, &QComboBox::currentIndexChanged, this, [this] {
        // Exceptions must not travel through Qt's signal and event dispatch, so each handler
        // catches its own and passes it to TrataExcecaoEvento.
        try {
            CarregaMunicipios();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    // The filter sees the keys before the combos do. Without it QComboBox would apply its own
    // keyboard search, and Enter or Esc could be used up before reaching the dialog.
    ComboBoxUF->installEventFilter(this);
    ComboBoxMunicipio->installEventFilter(this);
}

TMDFEncerraView::~TMDFEncerraView() = default;

// Serves both the initial date and the check on confirmation, so the two always use the same
// clock.
QDate TMDFEncerraView::Hoje()
{
    return AgoraNaUF().date();
}

void TMDFEncerraView::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    try {
        FormActivate();
    } catch (...) {
        TrataExcecaoEvento(std::current_exception());
    }
}

void TMDFEncerraView::FormActivate()
{
    // The proposal is made on the first show only, so showing the window again keeps what the user
    // has chosen. The flag is set before the load: a load that throws is not tried again.
    if (!Ativado) {
        Ativado = true;
        CarregaLocalDescarga();
    }
    if (ComboBoxMunicipio->isEnabled()) ComboBoxMunicipio->setFocus();
}

void TMDFEncerraView::CarregaMunicipios()
{
    const QString uf = ComboBoxUF->currentText().trimmed();
    // The same state is not queried twice, but an empty list is, so a load that brought nothing
    // gets another chance.
    if (uf == m_ufMunicipios && ComboBoxMunicipio->count() > 0) return;
    TQuorDB db;
    PoeNoCombo(ComboBoxMunicipio, db.CarregaComboBoxMunicipios(uf));
    // A municipality of the previous state must not stay chosen; index -1 makes btnEncerrarClick
    // ask for a new choice.
    if (uf != m_ufMunicipios) ComboBoxMunicipio->setCurrentIndex(-1);
    // Stored only after the list is in place, so a query that throws does not mark the new state
    // as loaded.
    m_ufMunicipios = uf;
}

void TMDFEncerraView::CarregaLocalDescarga()
{
    // Each early return in this method leaves the company's state selected and the municipality
    // open.
    if (IdMDF <= 0) return;
    QStandardItemModel descargas;
    NovoMDFDescargaModel()->get(descargas, IdMDF);
    if (descargas.rowCount() == 0) return;
    const int coluna = ColunaDoCampo(descargas, QStringLiteral("CMUNDESCARGA"));
    if (coluna < 0) return;
    const int proposta = descargas.data(descargas.index(0, coluna)).toInt();
    // The code needs at least seven digits, because the division below takes the state from the
    // leading ones: 3550308 / 100000 = 35. A null or non-numeric cell becomes 0 in toInt and stops
    // here.
    if (proposta <= 999999) return;
    SelecionaComboID(ComboBoxUF, proposta / 100000);
    // The municipality can only be selected once its own state's list is loaded. If the change of
    // state has already loaded it, this call returns at once.
    CarregaMunicipios();
    SelecionaComboID(ComboBoxMunicipio, proposta);
}

bool TMDFEncerraView::FormKeyDown(int tecla)
{
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        btnEncerrarClick();
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

void TMDFEncerraView::keyPressEvent(QKeyEvent* evento)
{
    try {
        if (FormKeyDown(evento->key())) {
            evento->accept();
            return;
        }
    } catch (...) {
        TrataExcecaoEvento(std::current_exception());
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool TMDFEncerraView::eventFilter(QObject* alvo, QEvent* evento)
{
    auto* combo = qobject_cast<QComboBox*>(alvo);
    if (combo && (combo == ComboBoxUF || combo == ComboBoxMunicipio)) {
        if (evento->type() == QEvent::FocusIn) {
            // Entering a combo starts a new search, even when it is the same combo as before.
            BuscaCombo.clear();
            m_comboDaBusca = combo;
        }
        if (evento->type() == QEvent::KeyPress) {
            auto* tecla = static_cast<QKeyEvent*>(evento);
            if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter || tecla->key() == Qt::Key_Escape) {
                try {
                    FormKeyDown(tecla->key());
                } catch (...) {
                    TrataExcecaoEvento(std::current_exception());
                }
                // The key counts as consumed even when the handler failed; otherwise it would go
                // on to the combo and perhaps to keyPressEvent for a second run.
                return true;
            }
            return ComboBoxKeyPress(combo, tecla);
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

bool TMDFEncerraView::ComboBoxKeyPress(QComboBox* combo, QKeyEvent* evento)
{
    // Tested before the printable check, which would reject Backspace as a control character. In
    // the state combo, clearing the choice also empties the state name, so the municipalities are
    // loaded again for an empty name.
    if (evento->key() == Qt::Key_Backspace) {
        BuscaCombo.clear();
        combo->setCurrentIndex(-1);
        return true;
    }
    // Tab, setas e atalhos seguem o caminho normal; só o texto busca.
    const QString texto = evento->text();
    // Tab does carry text, but not printable text, so it still moves the focus. A space is
    // printable and joins the search, which lets names of several words be typed.
    if (texto.isEmpty() || !texto.at(0).isPrint() || (evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // A busca é de um combo só: a tecla em outro combo começa outra.
    if (combo != m_comboDaBusca) {
        BuscaCombo.clear();
        m_comboDaBusca = combo;
    }
    // The text grows with each key and has no time limit: S then P searches for SP. Backspace, a
    // focus change or a key in the other combo starts it again.
    BuscaCombo += texto;
    SelecionaComboInicio(combo, BuscaCombo);
    return true;
}

void TMDFEncerraView::btnEncerrarClick()
{
    const QString titulo = QStringLiteral("%1 - %2").arg(ClasseView, QStringLiteral("btnEncerrarClick"));
    if (ComboBoxUF->currentIndex() < 0) {
        Tools->Aviso(titulo, QStringLiteral("Escolha a UF de encerramento!"));
        return;
    }
    if (ComboBoxMunicipio->currentIndex() < 0) {
        Tools->Aviso(titulo, QStringLiteral("Escolha o município de encerramento!"));
        return;
    }
    // Today itself is accepted. The clock is read again here because the window may have stayed
    // open past midnight.
    if (dtpData->date() > Hoje()) {
        Tools->Aviso(titulo, QStringLiteral("A data do encerramento não pode ser no futuro!"));
        return;
    }
    // The output fields are filled only after the three checks pass, and Confirmado comes last, so
    // a caller that sees it true finds all of them set.
    DataEnc = dtpData->date();
    CodUF = ComboID(ComboBoxUF);
    CodMunicipio = ComboID(ComboBoxMunicipio);
    UFEncerramento = ComboBoxUF->currentText().trimmed();
    MunicipioEncerramento = ComboBoxMunicipio->currentText().trimmed();
    Confirmado = true;
    accept();
}
