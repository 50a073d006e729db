/*
 * Edits one supplier on the screen whose fields and shared behaviour come from the client/supplier
 * base. Iniciar picks the path from FModo: for an alteration it fetches the record by FID and
 * PreencheTela copies it into the widgets, while for a new one only the title changes. On saving,
 * the checks of the base run first, then a fresh supplier object is built from the widgets and
 * given to the controller. FID and FVERSAO are the state carried from load to save.
 */
#include "masterdata/view.fornecedor_cadastro.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "masterdata/controller.fornecedor.h"
#include "masterdata/model.fornecedor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

TFornecedorCadastroView::TFornecedorCadastroView(QWidget* dono)
    : TCadastroClienteFornecedorView(dono)
{
    setObjectName(QStringLiteral("FornecedorCadastroView"));
    LabelTitulo->setText(QStringLiteral("Cadastro Fornecedor:"));
    btnBuscaCNPJ->setEnabled(false);
    btnBuscaCep->setEnabled(false);
    btnBuscaCEPLogr->setEnabled(false);
    // O indicador vem antes da carga das UFs para que a saída da UF já o escolha.
    PreencheComboIndIEDest();
    CarregaUF();
    ComboBoxUFExit();
}

// Mode 2 needs a non-zero FID, so that case is tested first and stops with a warning before the
// search. Mode 1 just sets the title; other modes get the invalid action warning.
void TFornecedorCadastroView::Iniciar()
{
    EditCNPJ->setFocus();
    if (FModo == 2 && FID == 0) {
        Tools->Aviso(LocalTela(QStringLiteral("Iniciar"), __LINE__),
                     QStringLiteral("Não foi informado o ID para a alteração do Fornecedor!"));
    } else if (FModo == 2) {
        auto f = NovoFornecedorModel()->DefinirID(FID).find();
        PreencheTela(f);
        LabelTitulo->setText(QStringLiteral("Editando Fornecedor: ") + QString::number(FID) + QStringLiteral(" - ") +
                             f->GetNOME());
    } else if (FModo == 1) {
        LabelTitulo->setText(QStringLiteral("Criando novo Fornecedor..."));
    } else {
        Tools->Aviso(LocalTela(QStringLiteral("Iniciar"), __LINE__), QStringLiteral("Ação inválida!"));
    }
}

void TFornecedorCadastroView::PreencheTela(const std::shared_ptr<IFornecedor>& f)
{
    FID = f->GetID();
    FVERSAO = f->GetVERSAO();
    EditCNPJ->setText(Tools->FormataCNPJCPF(f->GetCNPJ()));
    EditCPF->setText(Tools->FormataCNPJCPF(f->GetCPF()));
    EditIE->setText(f->GetIE());
    // The flag is up just around this selection, marking the indicator as set by the program and
    // not by the user.
    AtualizandoIndIEDest = true;
    SelecionaComboID(ComboBoxIndIEDest, f->GetINDIEDEST());
    AtualizandoIndIEDest = false;
    EditRazao->setText(f->GetRAZAO());
    EditFantasia->setText(f->GetFANTASIA());
    EditLogradouro->setText(f->GetLOGRADOURO());
    EditNumero->setText(f->GetNUMERO());
    EditBairro->setText(f->GetBAIRRO());
    EditComplemento->setText(f->GetCOMPLEMENTO());
    EditCEP->setText(Tools->FormataCEP(f->GetCEP()));
    // State first, then its exit step, then the city: whatever ComboBoxUFExit does to the city
    // list is done before the stored city is selected.
    LocalizaCombo(ComboBoxUF, f->GetUF());
    ComboBoxUFExit();
    SelecionaMunicipio(f->GetCOD_MUNIC(), f->GetMUNICIPIO());
    EditTel01->setText(Tools->FormataFone(f->GetTEL1()));
    EditTel02->setText(Tools->FormataFone(f->GetTEL2()));
    EditEmail->setText(f->GetEMAIL());
    MemoObs->setPlainText(Tools->BarrasParaQuebras(f->GetOBS()));
}

// The three documents are tested together as one combination. FID and FModo go along so the model
// knows which record is being edited and in which operation.
bool TFornecedorCadastroView::VerificaDoc()
{
    auto f = NovoFornecedor();
    f->SetCNPJ(EditCNPJ->text());
    f->SetCPF(EditCPF->text());
    f->SetIE(EditIE->text());
    return NovoFornecedorModel()->DefinirID(FID).DefinirOperacao(FModo).DefinirFornecedor(f).ExisteDoc();
}

bool TFornecedorCadastroView::VerificaValor(const QString& coluna, const QString& valor)
{
    return NovoFornecedorModel()->DefinirID(FID).DefinirOperacao(FModo).ExisteValor(coluna, valor);
}

void TFornecedorCadastroView::btnSalvarClick()
{
    if (!btnSalvar->isEnabled()) return;
    if (!ConfereAntesDeSalvar(
            QStringLiteral("Já existe um fornecedor cadastrado com essa combinação de CNPJ, CPF e IE!") +
            QuebraMensagem + QStringLiteral("Confira os campos em vermelho antes de salvar.")))
        return;

    auto f = NovoFornecedor();
    f->SetID(FID);
    // Sends back the version read by PreencheTela, so the save refers to the state of the record
    // that was loaded.
    f->SetVERSAO(FVERSAO);
    f->SetCNPJ(EditCNPJ->text());
    f->SetCPF(EditCPF->text());
    f->SetIE(EditIE->text());
    f->SetINDIEDEST(int16_t(ComboID(ComboBoxIndIEDest)));
    f->SetRAZAO(EditRazao->text());
    f->SetFANTASIA(EditFantasia->text());
    f->SetLOGRADOURO(EditLogradouro->text());
    f->SetNUMERO(EditNumero->text());
    f->SetBAIRRO(EditBairro->text());
    f->SetCOMPLEMENTO(EditComplemento->text());
    f->SetCEP(Tools->SoNumerosInt(EditCEP->text()));
    f->SetUF(ComboBoxUF->currentText());
    f->SetMUNICIPIO(ComboBoxMunicipio->currentText());
    f->SetCOD_MUNIC(ComboID(ComboBoxMunicipio));
    f->SetTEL1(EditTel01->text());
    f->SetTEL2(EditTel02->text());
    f->SetEMAIL(EditEmail->text());
    // Reverses the BarrasParaQuebras done on load; the two conversions must stay paired or line
    // breaks in the notes would change at each edit.
    f->SetOBS(Tools->QuebrasParaBarras(MemoObs->toPlainText()));

    NovoFornecedorController()->DefinirFornecedor(f).DefinirOperacao(FModo).salvar();
}

void TFornecedorCadastroView::btnFecharClick()
{
    if (!btnFechar->isEnabled()) return;
    NovoFornecedorController()->DefinirID(FID).AbreLista();
}
