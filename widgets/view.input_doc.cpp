/*
 * Dialog that takes one CPF or CNPJ and hands it back without punctuation. Keys are filtered as
 * they are typed, leaving the box reformats and colours it, and OK validates the document again
 * before closing. The box holds the formatted text, so reading it and confirming it both strip it
 * first. Confirmado is set to true only through OK, so a caller tells a confirmed empty document
 * from a closed window by that flag.
 */
#include "widgets/view.input_doc.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/view.padrao.h"

#include <QLabel>
#include <QLineEdit>

TInputDocView::TInputDocView(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("InputDocView"));
    setWindowTitle(QStringLiteral("Digite o CPF"));
    resize(188, 110);

    LabelDoc = new QLabel(QStringLiteral("Documento"), this);
    LabelDoc->setObjectName(QStringLiteral("LabelDoc"));
    LabelDoc->setGeometry(4, 4, 180, 20);

    EditDoc = new QLineEdit(this);
    EditDoc->setObjectName(QStringLiteral("EditDoc"));
    EditDoc->setGeometry(4, 26, 180, 30);
    // A punctuated CNPJ takes 18 characters, 14 plus 4 separators, so it fits; QLineEdit cuts
    // longer text, typed or set.
    EditDoc->setMaxLength(20);

    btnOK = new TBotao(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetCaption(QStringLiteral("OK"));
    btnOK->setGeometry(34, 68, 120, 34);
    btnOK->SetImages(ImagensBotoes24());
    btnOK->SetImageIndex(0);
    btnOK->SetTextoAguarde(QStringLiteral("Aguarde..."));
    btnOK->OnClick = [this] { btnOKClick(); };

    // The handler gets the character by reference and overwrites it with the filtered one.
    LigaTecla(EditDoc, [this](QObject* s, QChar& t) { EditDocKeyPress(s, t); });
    LigaSaida(EditDoc, [this](QObject* s) { EditDocExit(s); });

    Confirmado = false;
    Obrigatorio = false;
    SoCPF = false;
    AplicaEstilo(this);
}

void TInputDocView::SetTitulo(const QString& texto)
{
    setWindowTitle(texto);
    LabelDoc->setText(texto);
}

QString TInputDocView::GetDocumento() const
{
    return Tools->LimpaDoc(EditDoc->text());
}

void TInputDocView::SetDocumento(const QString& texto)
{
    EditDoc->setText(Tools->FormataCNPJCPF(texto));
}

void TInputDocView::EditDocKeyPress(QObject*, QChar& tecla)
{
    tecla = Tools->FiltraTeclaAlfanumerico(tecla);
}

void TInputDocView::EditDocExit(QObject*)
{
    EditDoc->setText(Tools->FormataCNPJCPF(EditDoc->text()));
    // Blank text is not validated here, so an optional field left empty is not painted as invalid.
    if (EditDoc->text().trimmed().isEmpty()) {
        DefineCorFundo(EditDoc, QColor());
    } else {
        DefineCorFundo(EditDoc, ValidaCNPJCPF(EditDoc->text(), false) ? CorCampoValido : CorCampoInvalido);
    }
}

void TInputDocView::btnOKClick()
{
    const QString d = Tools->LimpaDoc(EditDoc->text());
    if (!d.isEmpty()) {
        // A CPF has 11 characters, so a 14-character CNPJ stops here with its own message even
        // when it is valid.
        if (SoCPF && d.size() != 11) {
            Tools->Aviso(Local(QStringLiteral("TInputDocView"), QStringLiteral("btnOKClick"), __LINE__),
                         QStringLiteral("Informe um CPF! Neste campo o CNPJ não é aceito."));
            return;
        }
        if (ValidaCNPJCPF(d, false)) {
            Confirmado = true;
            accept();
            return;
        }
        Tools->Aviso(Local(QStringLiteral("TInputDocView"), QStringLiteral("btnOKClick"), __LINE__),
                     QStringLiteral("Documento inválido!"));
        return;
    }
    if (Obrigatorio) {
        Tools->Aviso(Local(QStringLiteral("TInputDocView"), QStringLiteral("btnOKClick"), __LINE__),
                     QStringLiteral("Informe o documento!"));
        return;
    }
    // Reached only when the cleaned document is empty and Obrigatorio is false.
    Confirmado = true;
    accept();
}
