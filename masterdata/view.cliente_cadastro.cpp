/*
 * Provides a date box that can be empty and the client form that uses it. Iniciar prepares the
 * combos and, in mode 2, loads the record through PreencheTela; btnSalvarClick runs the common
 * checks, copies the screen into a new client object and hands it to the controller. FID and
 * FVERSAO travel from the loaded record to the saved one. FTelaRetorno and FIDRetorno, read when
 * the form starts, decide whether leaving goes back to the calling screen or to the list.
 */
#include "masterdata/view.cliente_cadastro.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "masterdata/controller.cliente.h"
#include "masterdata/model.cliente.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// --- TDataOpcional ---------------------------------------------------------------

namespace {
// Stands for "no date", so 01/01/1900 itself can't be entered as a real date.
const QDate DataVazia(1900, 1, 1);
}

TDataOpcional::TDataOpcional(QWidget* pai)
    : QDateEdit(pai)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Qt shows the special text in place of the minimum date, so the minimum has to equal
    // DataVazia for the box to look blank. The text is a space because an empty string would turn
    // this feature off.
    setMinimumDate(DataVazia);
    setSpecialValueText(QStringLiteral(" "));
    setDate(DataVazia);
    // The popup must already be enabled here, since calendarWidget returns null without it.
    if (calendarWidget()) calendarWidget()->installEventFilter(this);
}

QDate TDataOpcional::Data() const
{
    return date() == DataVazia ? QDate() : date();
}

// An invalid date, or one on or before 01/01/1900, empties the box; 02/01/1900 is the first date
// kept.
void TDataOpcional::SetData(const QDate& data)
{
    setDate(data.isValid() && data > DataVazia ? data : DataVazia);
}

void TDataOpcional::keyPressEvent(QKeyEvent* evento)
{
    // Delete clears the whole date rather than the selected part, and the key goes no further.
    if (evento->key() == Qt::Key_Delete) {
        SetData(QDate());
        return;
    }
    QDateEdit::keyPressEvent(evento);
}

bool TDataOpcional::focusNextPrevChild(bool seguinte)
{
    // Vazia, a data não tem partes por onde o Tab ande (só o texto em
    // branco): ele passa ao controle seguinte em vez de ficar preso nela.
    if (Vazia()) return QWidget::focusNextPrevChild(seguinte);
    // With a date present, the base version lets Tab step through day, month and year before
    // leaving the box.
    return QDateEdit::focusNextPrevChild(seguinte);
}

bool TDataOpcional::eventFilter(QObject* alvo, QEvent* evento)
{
    // O calendário de uma data vazia abre no mês de hoje.
    if (alvo == calendarWidget() && evento->type() == QEvent::Show && Vazia())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    // The filter changes only the page shown, not the selected date, and lets the event continue.
    return QDateEdit::eventFilter(alvo, evento);
}

// --- TClienteCadastroView --------------------------------------------------------

TClienteCadastroView::TClienteCadastroView(QWidget* dono)
    : TCadastroClienteFornecedorView(dono)
{
    setObjectName(QStringLiteral("ClienteCadastroView"));
    LabelTitulo->setText(QStringLiteral("Cadastro Cliente:"));

    dtpNascimento = new TDataOpcional(this);
    dtpNascimento->setObjectName(QStringLiteral("dtpNascimento"));
    EditLimite = new QLineEdit(this);
    EditLimite->setObjectName(QStringLiteral("EditLimite"));
    EditLimite->setAlignment(Qt::AlignRight);
    ComboBoxEstadoCivil = new QComboBox(this);
    ComboBoxEstadoCivil->setObjectName(QStringLiteral("ComboBoxEstadoCivil"));
    Grade->addWidget(Campo(QStringLiteral("Nascimento"), dtpNascimento), LinhaExtra, 0);
    Grade->addWidget(Campo(QStringLiteral("Limite"), EditLimite), LinhaExtra, 1);
    Grade->addWidget(Campo(QStringLiteral("Estado Civil"), ComboBoxEstadoCivil), LinhaExtra, 2);
    // A ordem do Tab segue a da tela: os campos novos vão antes das observações.
    setTabOrder(EditEmail, dtpNascimento);
    // Each call places its second widget right after its first, so the pairs must stay in screen
    // order.
    setTabOrder(dtpNascimento, EditLimite);
    setTabOrder(EditLimite, ComboBoxEstadoCivil);
    setTabOrder(ComboBoxEstadoCivil, MemoObs);

    LigaTecla(EditLimite, &TPadraoView::PadraoValorKeyPress);
    LigaSaida(EditLimite, &TPadraoView::PadraoValorExit);
    LigaEntrada(ComboBoxEstadoCivil, &TPadraoView::PadraoComboBoxEnter);
    LigaTecla(ComboBoxEstadoCivil, &TPadraoView::PadraoComboBoxKeyPress);
    ::LigaSaida(EditNumero, [this](QObject*) { EditNumeroExit(); });
    // This signal also fires when code changes the selection, which is why ComboBoxIndIEDestChange
    // looks at AtualizandoIndIEDest.
    connect(ComboBoxIndIEDest, &QComboBox::currentIndexChanged, this, [this] { ComboBoxIndIEDestChange(); });
}

void TClienteCadastroView::Iniciar()
{
    // Kept now for VoltaRetorno, which needs them when the form is saved or closed.
    if (INavegador* nav = Navegador()) {
        FTelaRetorno = nav->TelaDeRetorno();
        FIDRetorno = nav->IDDeRetorno();
    }
    EditLimite->setText(QStringLiteral("0,00"));
    // Sem data escolhida o cliente fica sem data de nascimento.
    dtpNascimento->SetData(QDate());
    btnBuscaCNPJ->setEnabled(false);
    btnBuscaCep->setEnabled(false);
    btnBuscaCEPLogr->setEnabled(false);
    EditCNPJ->setFocus();

    PreencheComboIndIEDest();
    // Saving stores the label text, not the numbers 1 to 5, so rewording a label changes what gets
    // recorded. With index -1 the text is empty, and so is the saved marital status.
    ComboBoxEstadoCivil->clear();
    ComboBoxEstadoCivil->addItem(QStringLiteral("Solteiro(a)"), 1);
    ComboBoxEstadoCivil->addItem(QStringLiteral("Casado(a)"), 2);
    ComboBoxEstadoCivil->addItem(QStringLiteral("Divorciado(a)"), 3);
    ComboBoxEstadoCivil->addItem(QStringLiteral("Viúvo(a)"), 4);
    ComboBoxEstadoCivil->addItem(QStringLiteral("União Estável"), 5);
    ComboBoxEstadoCivil->setCurrentIndex(-1);

    CarregaUF();
    ComboBoxUFExit();

    // Mode 2 needs an ID above zero and mode 1 starts a blank form. Other combinations only give a
    // warning, and the form stays open.
    if (FModo == 2 && FID > 0) {
        auto cliente = NovoClienteModel()->find(FID);
        PreencheTela(cliente);
        LabelTitulo->setText(QStringLiteral("Editando cliente: ") + QString::number(FID) + QStringLiteral(" - ") +
                             cliente->GetNOME());
    } else if (FModo == 2) {
        Tools->Aviso(LocalTela(QStringLiteral("Iniciar"), __LINE__),
                     QStringLiteral("Não foi informado o ID para a alteração do Cliente!"));
    } else if (FModo == 1) {
        LabelTitulo->setText(QStringLiteral("Criando novo cliente..."));
    } else {
        Tools->Aviso(LocalTela(QStringLiteral("Iniciar"), __LINE__), QStringLiteral("Ação inválida!"));
    }
}

void TClienteCadastroView::PreencheTela(const std::shared_ptr<ICliente>& c)
{
    FID = c->GetID();
    FVERSAO = c->GetVERSAO();
    EditCNPJ->setText(Tools->FormataCNPJCPF(c->GetCNPJ()));
    EditCPF->setText(Tools->FormataCNPJCPF(c->GetCPF()));
    EditIE->setText(c->GetIE());
    EditRazao->setText(c->GetRAZAO());
    EditFantasia->setText(c->GetFANTASIA());
    EditLogradouro->setText(c->GetLOGRADOURO());
    EditNumero->setText(c->GetNUMERO());
    EditBairro->setText(c->GetBAIRRO());
    EditComplemento->setText(c->GetCOMPLEMENTO());
    EditCEP->setText(Tools->FormataCEP(c->GetCEP()));
    LocalizaCombo(ComboBoxUF, c->GetUF());
    // Selecting the UF by code causes no focus exit, so its handler is called by hand. It runs
    // before SelecionaMunicipio, which searches the list of that UF.
    ComboBoxUFExit();
    SelecionaMunicipio(c->GetCOD_MUNIC(), c->GetMUNICIPIO());
    // Marks the selection as made by code. Whether the indicator counts as manual is settled by
    // the comparison that follows: saved 1 with computed 1 gives false, saved 1 with computed 2
    // gives true. The UF must already be selected, because CalculaIndIEDest depends on it.
    AtualizandoIndIEDest = true;
    SelecionaComboID(ComboBoxIndIEDest, c->GetINDIEDEST());
    AtualizandoIndIEDest = false;
    // Indicador gravado diferente do calculado: foi escolhido à mão.
    IndIEDestManual = c->GetINDIEDEST() != CalculaIndIEDest();
    EditTel01->setText(Tools->FormataFone(c->GetTEL1()));
    EditTel02->setText(Tools->FormataFone(c->GetTEL2()));
    EditEmail->setText(c->GetEMAIL());
    dtpNascimento->SetData(c->GetNASCIMENTO());
    EditLimite->setText(c->GetLIMITE().ParaTextoFixo(2, QLatin1Char(',')));
    LocalizaCombo(ComboBoxEstadoCivil, c->GetESTADO_CIVIL());
    // Pairs with QuebrasParaBarras in btnSalvarClick; the two conversions have to change together.
    MemoObs->setPlainText(Tools->BarrasParaQuebras(c->GetOBS()));
}

void TClienteCadastroView::ComboBoxIndIEDestChange()
{
    if (!AtualizandoIndIEDest) IndIEDestManual = true;
}

// The empty test comes after the standard exit handling, so it sees the text as that handling left
// it.
void TClienteCadastroView::EditNumeroExit()
{
    PadraoTextoExit(EditNumero);
    if (EditNumero->text().isEmpty()) EditNumero->setText(QStringLiteral("S/N"));
}

// The opening date found for the CNPJ replaces whatever birth date was on the screen; an invalid
// date empties the box.
void TClienteCadastroView::AplicaAbertura(const QDate& data)
{
    dtpNascimento->SetData(data);
}

// FID and the mode go along with the documents so that the model can tell this record from the
// others.
bool TClienteCadastroView::VerificaDoc()
{
    auto c = NovoCliente();
    c->SetID(FID);
    c->SetCNPJ(EditCNPJ->text());
    c->SetCPF(EditCPF->text());
    c->SetIE(EditIE->text());
    return NovoClienteModel()->DefinirCliente(c).DefinirOperacao(FModo).ExisteDoc();
}

bool TClienteCadastroView::VerificaValor(const QString& coluna, const QString& valor)
{
    auto c = NovoCliente();
    c->SetID(FID);
    return NovoClienteModel()->DefinirCliente(c).DefinirOperacao(FModo).ExisteValor(coluna, valor);
}

void TClienteCadastroView::btnSalvarClick()
{
    if (!btnSalvar->isEnabled()) return;
    // A false result has already been explained to the user, so the handler just stops and the
    // form keeps its data.
    if (!ConfereAntesDeSalvar(QStringLiteral("Já existe um cliente cadastrado com essa combinação de CNPJ, CPF e IE!") +
                              QuebraMensagem + QStringLiteral("Confira os campos em vermelho antes de salvar.")))
        return;

    auto c = NovoCliente();
    c->SetID(FID);
    c->SetVERSAO(FVERSAO);
    c->SetCNPJ(EditCNPJ->text());
    c->SetCPF(EditCPF->text());
    c->SetIE(EditIE->text());
    c->SetINDIEDEST(int16_t(ComboID(ComboBoxIndIEDest)));
    c->SetRAZAO(EditRazao->text());
    c->SetFANTASIA(EditFantasia->text());
    c->SetLOGRADOURO(EditLogradouro->text());
    c->SetNUMERO(EditNumero->text());
    c->SetBAIRRO(EditBairro->text());
    c->SetCOMPLEMENTO(EditComplemento->text());
    c->SetCEP(Tools->SoNumerosInt(EditCEP->text()));
    c->SetUF(ComboBoxUF->currentText());
    c->SetMUNICIPIO(ComboBoxMunicipio->currentText());
    c->SetCOD_MUNIC(ComboID(ComboBoxMunicipio));
    c->SetTEL1(EditTel01->text());
    c->SetTEL2(EditTel02->text());
    c->SetEMAIL(EditEmail->text());
    c->SetNASCIMENTO(dtpNascimento->Data());
    // Reads the comma decimal that PreencheTela writes. Text that can't be read becomes a default
    // Currency() and doesn't stop the save.
    c->SetLIMITE(Currency::DeTexto(EditLimite->text().trimmed(), QLatin1Char(',')).value_or(Currency()));
    c->SetESTADO_CIVIL(ComboBoxEstadoCivil->currentText());
    c->SetOBS(Tools->QuebrasParaBarras(MemoObs->toPlainText()));

    auto controle = NovoClienteController();
    // The controller is asked to return to the list only when no calling screen is waiting;
    // otherwise VoltaRetorno does the navigation.
    controle->DefinirCliente(c).DefinirOperacao(FModo).DefinirVoltaLista(FTelaRetorno == TTelaId::Nenhuma);
    if (controle->salvar()) {
        // FID takes the saved ID first because VoltaRetorno passes it on as the chosen client.
        FID = controle->GetID();
        VoltaRetorno();
    }
}

// Returns false when there is no calling screen or no navigator. Otherwise the IDs and the mode
// are set before AbreTela: a form called from record 40 that saves client 15 reopens that screen
// in mode 2 with ID 40 and chosen ID 15.
bool TClienteCadastroView::VoltaRetorno()
{
    INavegador* nav = Navegador();
    if (FTelaRetorno == TTelaId::Nenhuma || !nav) return false;
    nav->DefineIDTela(FIDRetorno);
    nav->DefineIDEscolhido(FID);
    nav->DefineModoTela(2);
    nav->AbreTela(FTelaRetorno);
    return true;
}

void TClienteCadastroView::btnFecharClick()
{
    if (!btnFechar->isEnabled()) return;
    // Closing saves nothing. A calling screen takes priority, and the list opens only when
    // VoltaRetorno had nowhere to go.
    if (!VoltaRetorno()) NovoClienteController()->DefinirID(FID).AbreLista();
}
