/*
 * Modal dialog that asks for a model, series, number and month, and has the NF controller generate
 * the fiscal key for them. The constructor builds the widgets and then fills them from the
 * configuration; the button handler checks the input, calls the controller and closes the dialog
 * only on success. The result travels through the dialog's own fields, which the free function at
 * the end copies to its caller once the modal loop ends.
 */
#include "issuing/nfe/view.gerador_chaves_fiscais.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/QuorTextoTela.h"
#include "issuing/nfe/controller.nf.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString ClasseGeradorChavesFiscaisView = QStringLiteral("TGeradorChavesFiscaisView");
}

TGeradorChavesFiscaisView::TGeradorChavesFiscaisView(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("GeradorChavesFiscaisView"));
    setWindowTitle(QStringLiteral("Gerador de Chaves Fiscais"));
    setModal(true);
    auto* arranjo = new QVBoxLayout(this);
    auto* campos = new QFormLayout();
    LabelModelo = new QLabel(QStringLiteral("Modelo"), this);
    cbModelo = new QComboBox(this);
    cbModelo->setObjectName(QStringLiteral("cbModelo"));
    LabelSerie = new QLabel(QStringLiteral("Série"), this);
    edtSerie = new QSpinBox(this);
    edtSerie->setObjectName(QStringLiteral("edtSerie"));
    LabelNumero = new QLabel(QStringLiteral("Número"), this);
    edtNumero = new QSpinBox(this);
    edtNumero->setObjectName(QStringLiteral("edtNumero"));
    LabelMesAno = new QLabel(QStringLiteral("Mês / Ano"), this);
    dtpMesAno = new QDateEdit(this);
    dtpMesAno->setObjectName(QStringLiteral("dtpMesAno"));
    dtpMesAno->setDisplayFormat(QStringLiteral("MM/yyyy"));
    dtpMesAno->setCalendarPopup(true);
    campos->addRow(LabelModelo, cbModelo);
    campos->addRow(LabelSerie, edtSerie);
    campos->addRow(LabelNumero, edtNumero);
    campos->addRow(LabelMesAno, dtpMesAno);
    arranjo->addLayout(campos);
    btnGerar = new TBotao(this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnGerar->SetCaption(QStringLiteral("Gerar"));
    btnGerar->SetTextoAguarde(QStringLiteral("Gerando..."));
    btnGerar->OnClick = [this] { btnGerarClick(); };
    arranjo->addWidget(btnGerar);
    // Must stay last: it dereferences the widgets created above.
    FormCreate();
}

void TGeradorChavesFiscaisView::FormCreate()
{
    cbModelo->clear();
    // The item data carries the model number read back on click. With no configuration, or both
    // models inactive, the list stays empty and the click is refused.
    if (Config && Config->GetNFAtiva55()) cbModelo->addItem(QStringLiteral("55 - NF-e"), 55);
    if (Config && Config->GetNFAtiva65()) cbModelo->addItem(QStringLiteral("65 - NFC-e"), 65);
    if (cbModelo->count() > 0) cbModelo->setCurrentIndex(0);
    edtSerie->setRange(0, 999);
    // The minimum of 1 also moves the box off its initial 0, so number 0 cannot be requested.
    edtNumero->setRange(1, 999999999);
    dtpMesAno->setDate(QDate::currentDate());
    AplicaEstilo(this);
}

void TGeradorChavesFiscaisView::btnGerarClick()
{
    const QString local = QStringLiteral("%1 - %2").arg(ClasseGeradorChavesFiscaisView, QStringLiteral("btnGerarClick"));
    Modelo = cbModelo->currentIndex() >= 0 ? cbModelo->currentData().toInt() : 0;
    if (Modelo != 55 && Modelo != 65) {
        Tools->Aviso(local, QStringLiteral("Escolha o modelo do documento!"));
        cbModelo->setFocus();
        return;
    }
    const QDate data = dtpMesAno->date();
    if (!data.isValid() || data <= QDate(1899, 12, 30)) {
        Tools->Aviso(local, QStringLiteral("Informe o mês/ano da numeração!"));
        dtpMesAno->setFocus();
        return;
    }
    // The day is dropped: 17/03/2025 becomes 01/03/2025.
    Periodo = QDate(data.year(), data.month(), 1);
    int id = 0;
    // On failure the dialog stays open with ID unchanged, so the user can adjust the fields and
    // try again.
    if (!NovoNFController()->GeraChave(Modelo, edtSerie->value(), edtNumero->value(), Periodo, id)) return;
    ID = id;
    accept();
}

// Success is judged by the ID, not by the exec result. Both outputs are overwritten even on
// cancel, and modelo may hold the choice of a failed attempt, so use them only when this returns
// true.
bool ExecutaGeradorChavesFiscais(int& id, int& modelo, QWidget* pai)
{
    TGeradorChavesFiscaisView tela(pai);
    tela.exec();
    id = tela.ID;
    modelo = tela.Modelo;
    return id > 0;
}
