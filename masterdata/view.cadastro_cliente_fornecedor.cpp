/*
 * Lays out and runs an entry form for the documents, names, address and contacts of a person or
 * company. Leaving a field tidies its text, checks it and shows the result in its background
 * colour; documents are also checked for duplicates. UF, IE and CNPJ together decide the IE
 * indicator, so a change of UF runs the IE check again. The lookup buttons fill fields from code
 * and then call the exit handlers directly, because setting text does not move the focus.
 * ConfereAntesDeSalvar repeats the document checks and tells whether saving may go on.
 */
#include "masterdata/view.cadastro_cliente_fornecedor.h"
#include "widgets/QuorForaDaTela.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "data/QuorDB.h"
#include "masterdata/consultas.cliente_fornecedor.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// O que passa do limite (digitado ou colado) é recusado na hora.
void LimitaTexto(QPlainTextEdit* memo, int maximo)
{
    // Trims right after the change, taking the excess from the end of what was just inserted so
    // that the text around it survives. With a limit of 10 and 8 characters present, pasting 5 at
    // position 3 gives 13: the excess is 3, the insertion ends at 8, and characters 5 to 7 are
    // removed. The removal fires this signal again, but the excess is then 0 and it returns.
    QObject::connect(memo->document(), &QTextDocument::contentsChange, memo, [memo, maximo](int posicao, int, int inseridos) {
        // O documento tem um parágrafo final a mais que o texto.
        const int tamanho = memo->document()->characterCount() - 1;
        const int excesso = tamanho - maximo;
        if (excesso <= 0) return;
        // Qt can count the final paragraph among the inserted characters, so the end is held
        // within the text.
        const int fim = std::min(posicao + std::max(inseridos, 0), tamanho);
        QTextCursor c(memo->document());
        c.setPosition(std::max(0, fim - excesso));
        c.setPosition(fim, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
}

QLineEdit* NovoEdit(QWidget* pai, const char* nome, int maximo = 60)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    // QLineEdit applies this limit to setText too, so values filled in by a lookup are cut in the
    // same way as typed ones.
    e->setMaxLength(maximo);
    return e;
}

QComboBox* NovoCombo(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setEditable(false);
    return c;
}

TBotao* NovoBotao(QWidget* pai, const char* nome, const QString& legenda, const QString& dica)
{
    auto* b = new TBotao(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(legenda);
    b->setToolTip(dica);
    return b;
}

} // namespace

// Creates the controls first and connects the handlers afterwards, because the handlers use
// several controls at once. The combos are left empty here; PreencheComboIndIEDest, CarregaUF and
// ComboBoxUFExit fill them.
TCadastroClienteFornecedorView::TCadastroClienteFornecedorView(QWidget* dono)
    : TPadraoView(dono)
{
    auto* arranjo = new QVBoxLayout(this);
    LabelTitulo = new QLabel(this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    QFont f = LabelTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    LabelTitulo->setFont(f);
    arranjo->addWidget(LabelTitulo);

    Grade = new QGridLayout();
    arranjo->addLayout(Grade);

    // Documentos.
    EditCNPJ = NovoEdit(this, "EditCNPJ", 18);
    btnBuscaCNPJ = NovoBotao(this, "btnBuscaCNPJ", QStringLiteral("Buscar"), QStringLiteral("Buscar dados de uma empresa pelo CNPJ"));
    // 14 characters hold a punctuated CPF, 000.000.000-00. They also hold the 14 bare characters
    // of a CNPJ, the case that EditCPFExit moves to the other box.
    EditCPF = NovoEdit(this, "EditCPF", 14);
    EditIE = NovoEdit(this, "EditIE", 20);
    ComboBoxIndIEDest = NovoCombo(this, "ComboBoxIndIEDest");
    Grade->addWidget(Campo(QStringLiteral("CNPJ"), EditCNPJ, btnBuscaCNPJ), 0, 0);
    Grade->addWidget(Campo(QStringLiteral("CPF"), EditCPF), 0, 1);
    Grade->addWidget(Campo(QStringLiteral("IE"), EditIE), 0, 2);
    Grade->addWidget(Campo(QStringLiteral("Indicador da IE"), ComboBoxIndIEDest), 0, 3);

    // Nomes.
    EditRazao = NovoEdit(this, "EditRazao");
    EditFantasia = NovoEdit(this, "EditFantasia");
    Grade->addWidget(Campo(QStringLiteral("Razão"), EditRazao), 1, 0, 1, 2);
    Grade->addWidget(Campo(QStringLiteral("Fantasia"), EditFantasia), 1, 2, 1, 2);

    // Endereço.
    EditLogradouro = NovoEdit(this, "EditLogradouro");
    btnBuscaCEPLogr = NovoBotao(this, "btnBuscaCEPLogr", QStringLiteral("CEP"), QStringLiteral("Busca o CEP pelo nome do logradouro"));
    EditNumero = NovoEdit(this, "EditNumero");
    EditBairro = NovoEdit(this, "EditBairro");
    EditComplemento = NovoEdit(this, "EditComplemento");
    Grade->addWidget(Campo(QStringLiteral("Logradouro"), EditLogradouro, btnBuscaCEPLogr), 2, 0);
    Grade->addWidget(Campo(QStringLiteral("Número"), EditNumero), 2, 1);
    Grade->addWidget(Campo(QStringLiteral("Bairro"), EditBairro), 2, 2);
    Grade->addWidget(Campo(QStringLiteral("Complemento"), EditComplemento), 2, 3);

    EditCEP = NovoEdit(this, "EditCEP", 10);
    btnBuscaCep = NovoBotao(this, "btnBuscaCep", QStringLiteral("Buscar"), QStringLiteral("Busca endereço pelo CEP"));
    ComboBoxUF = NovoCombo(this, "ComboBoxUF");
    ComboBoxMunicipio = NovoCombo(this, "ComboBoxMunicipio");
    LabelCodMunicValor = new QLabel(this);
    LabelCodMunicValor->setObjectName(QStringLiteral("LabelCodMunicValor"));
    Grade->addWidget(Campo(QStringLiteral("CEP"), EditCEP, btnBuscaCep), 3, 0);
    Grade->addWidget(Campo(QStringLiteral("UF"), ComboBoxUF), 3, 1);
    Grade->addWidget(Campo(QStringLiteral("Município"), ComboBoxMunicipio), 3, 2);
    Grade->addWidget(Campo(QStringLiteral("Código Município"), LabelCodMunicValor), 3, 3);

    // Contato.
    EditTel01 = NovoEdit(this, "EditTel01", 20);
    EditTel02 = NovoEdit(this, "EditTel02", 20);
    EditEmail = NovoEdit(this, "EditEmail");
    Grade->addWidget(Campo(QStringLiteral("Telefone Principal"), EditTel01), 4, 0);
    Grade->addWidget(Campo(QStringLiteral("Telefone Adicional"), EditTel02), 4, 1);
    Grade->addWidget(Campo(QStringLiteral("Email"), EditEmail), 4, 2, 1, 2);
    // Row 5 of Grade is left empty between the contacts in row 4 and the notes in row 6;
    // LinhaExtra keeps its number for extra fields.
    LinhaExtra = 5;

    MemoObs = new QPlainTextEdit(this);
    MemoObs->setObjectName(QStringLiteral("MemoObs"));
    MemoObs->setToolTip(QStringLiteral("Ctrl + Enter quebra a linha"));
    MemoObs->setMaximumHeight(90);
    // Campo hands back the label it creates because MemoObsChange rewrites its text. LabelObs must
    // therefore be set before that method first runs.
    Grade->addWidget(Campo(QStringLiteral("Observações"), MemoObs, nullptr, &LabelObs), 6, 0, 1, 4);
    LabelObs->setObjectName(QStringLiteral("LabelObs"));

    auto* botoes = new QHBoxLayout();
    btnSalvar = NovoBotao(this, "btnSalvar", QStringLiteral("Salvar"), QStringLiteral("F3 - Salvar"));
    btnFechar = NovoBotao(this, "btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"));
    botoes->addStretch();
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnFechar);
    arranjo->addLayout(botoes);
    arranjo->addStretch();

    // Ligações.
    LigaEntrada(EditCNPJ, &TPadraoView::PadraoColaCNPJ_CPF);
    LigaEntrada(EditCPF, &TPadraoView::PadraoColaCNPJ_CPF);
    LigaTecla(EditCNPJ, &TPadraoView::PadraoDocKeyPress);
    LigaTecla(EditCPF, &TPadraoView::PadraoDocKeyPress);
    // A IE aceita letras para que "ISENTO" possa ser digitado.
    LigaTecla(EditIE, &TPadraoView::PadraoDocKeyPress);
    LigaTecla(EditCEP, &TPadraoView::PadraoNumeroKeyPress);
    LigaTecla(EditTel01, &TPadraoView::PadraoNumeroKeyPress);
    LigaTecla(EditTel02, &TPadraoView::PadraoNumeroKeyPress);
    LigaSaida(EditCEP, &TPadraoView::PadraoCEP_Exit);
    LigaSaida(EditTel01, &TPadraoView::PadraoFoneExit);
    LigaSaida(EditTel02, &TPadraoView::PadraoFoneExit);
    LigaSaida(EditLogradouro, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditBairro, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditComplemento, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditEmail, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditNumero, &TPadraoView::PadraoTextoExit);
    LigaSaida(MemoObs, &TPadraoView::PadraoTextoLivreExit);
    for (QComboBox* c : {ComboBoxIndIEDest, ComboBoxUF, ComboBoxMunicipio}) {
        LigaEntrada(c, &TPadraoView::PadraoComboBoxEnter);
        LigaTecla(c, &TPadraoView::PadraoComboBoxKeyPress);
    }
    ::LigaSaida(EditCNPJ, [this](QObject*) { EditCNPJExit(); });
    ::LigaSaida(EditCPF, [this](QObject*) { EditCPFExit(); });
    ::LigaSaida(EditIE, [this](QObject*) { EditIEExit(); });
    ::LigaSaida(EditRazao, [this](QObject*) { EditRazaoExit(); });
    ::LigaSaida(EditFantasia, [this](QObject*) { EditFantasiaExit(); });
    ::LigaSaida(ComboBoxUF, [this](QObject*) { ComboBoxUFExit(); });
    ::LigaSaida(ComboBoxMunicipio, [this](QObject*) { ComboBoxMunicipioExit(); });
    // textChanged fires for typed text and for setText alike, so the lookup buttons also follow
    // values that code puts in the fields.
    connect(EditCNPJ, &QLineEdit::textChanged, this, [this] { EditCNPJChange(); });
    connect(EditCEP, &QLineEdit::textChanged, this, [this] { EditCEPChange(); });
    connect(EditLogradouro, &QLineEdit::textChanged, this, [this] { EditLogradouroChange(); });
    connect(EditBairro, &QLineEdit::textChanged, this, [this] { EditLogradouroChange(); });
    // The limit and the countdown in MemoObsChange share TamanhoObs, so the label reaches 0
    // exactly when further text starts being refused.
    LimitaTexto(MemoObs, TamanhoObs);
    connect(MemoObs, &QPlainTextEdit::textChanged, this, [this] { MemoObsChange(); });
    // O e-mail se digita em minúsculas.
    connect(EditEmail, &QLineEdit::textChanged, this, [this](const QString& t) {
        const QString m = t.toLower();
        if (m == t) return;
        // setText sends the cursor to the end, so its position is kept and restored. Typing B
        // between a and c gives aBc with the cursor at 2; after the change to abc it is put back
        // at 2 instead of jumping to 3.
        const int pos = EditEmail->cursorPosition();
        // Without the blocker, setText would fire textChanged again from inside its own handler.
        QSignalBlocker b(EditEmail);
        EditEmail->setText(m);
        EditEmail->setCursorPosition(pos);
    });
    btnBuscaCNPJ->OnClick = [this] { btnBuscaCNPJClick(); };
    btnBuscaCep->OnClick = [this] { btnBuscaCepClick(); };
    btnBuscaCEPLogr->OnClick = [this] { btnBuscaCEPLogrClick(); };
    btnSalvar->OnClick = [this] { btnSalvarClick(); };
    btnFechar->OnClick = [this] { btnFecharClick(); };
    // Nothing has changed the notes yet, so the countdown is written once by hand.
    MemoObsChange();
    CaixaMista();
}

bool TCadastroClienteFornecedorView::event(QEvent* evento)
{
    const bool r = TPadraoView::event(evento);
    // The base class handles the event first, so whatever it does to these properties during
    // Polish is overridden afterwards.
    if (evento->type() == QEvent::Polish) CaixaMista();
    return r;
}

void TCadastroClienteFornecedorView::CaixaMista()
{
    // These are properties looked up by name: setProperty accepts a misspelled name without
    // complaint, so the text must match exactly wherever it is read.
    EditEmail->setProperty("balvexMaiusculo", false);
    MemoObs->setProperty("balvexMaiusculo", false);
}

TCadastroClienteFornecedorView::~TCadastroClienteFornecedorView()
{
    // Destruindo os controles o foco sai do campo atual: nenhum tratador de
    // saída pode rodar numa tela pela metade.
    const auto controles = findChildren<QWidget*>();
    // The child widgets are destroyed only later, in the QWidget destructor, when the methods that
    // the handlers call belong to an object already taken apart. The links are therefore emptied
    // here, while this class is still whole.
    for (QWidget* w : controles) {
        // Only direct children are searched; otherwise a container would match because of a linked
        // control nested inside it.
        if (w->findChild<QObject*>(QStringLiteral("balvexLigacoes"), Qt::FindDirectChildrenOnly)) {
            ::LigaSaida(w, {});
            ::LigaEntrada(w, {});
        }
    }
}

QString TCadastroClienteFornecedorView::LocalTela(const QString& metodo, int linha) const
{
    return Local(NomeClasse(), metodo, linha);
}

// Stacks a label over the field, with an optional button beside it, in one widget that fills a
// single grid cell. The layouts make that container the new parent of the field and the button, so
// they are no longer direct children of the form. When given, label receives the created QLabel,
// which the container owns.
QWidget* TCadastroClienteFornecedorView::Campo(const QString& rotulo, QWidget* campo, QWidget* botao, QLabel** label)
{
    auto* caixa = new QWidget(this);
    auto* v = new QVBoxLayout(caixa);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* l = new QLabel(rotulo, caixa);
    v->addWidget(l);
    if (botao) {
        auto* h = new QHBoxLayout();
        h->addWidget(campo, 1);
        botao->setFixedWidth(70);
        h->addWidget(botao);
        v->addLayout(h);
    } else {
        v->addWidget(campo);
    }
    if (label) *label = l;
    return caixa;
}

void TCadastroClienteFornecedorView::PreencheComboIndIEDest()
{
    // The flag is up while code changes the combo, which sets these changes apart from a choice by
    // the user. AplicaIndIEDest does the same.
    AtualizandoIndIEDest = true;
    ComboBoxIndIEDest->clear();
    // The values 1, 2 and 9 are the ones CalculaIndIEDest returns and must stay equal to them,
    // since the combo is selected by value.
    ComboBoxIndIEDest->addItem(QStringLiteral("Contribuinte"), 1);
    ComboBoxIndIEDest->addItem(QStringLiteral("Isento"), 2);
    ComboBoxIndIEDest->addItem(QStringLiteral("Não Contribuinte"), 9);
    // A combo selects its first item when it stops being empty, so the selection is cleared to
    // avoid showing Contribuinte before anything was decided.
    ComboBoxIndIEDest->setCurrentIndex(-1);
    AtualizandoIndIEDest = false;
}

void TCadastroClienteFornecedorView::CarregaUF()
{
    TQuorDB db;
    PoeNoCombo(ComboBoxUF, db.CarregaComboBoxUF());
    // Um cadastro novo começa no estado da empresa (o de um cadastro aberto
    // para alteração vem depois, com os dados dele).
    const QString uf = Config ? Config->GetUF().trimmed() : QString();
    // This only selects the UF. The municipality list is loaded by ComboBoxUFExit, which a
    // selection made from code does not trigger.
    if (!uf.isEmpty()) LocalizaCombo(ComboBoxUF, uf);
}

// --- documentos ---------------------------------------------------------------

void TCadastroClienteFornecedorView::EditCNPJChange()
{
    btnBuscaCNPJ->setEnabled(ValidaCNPJCPF(EditCNPJ->text(), false));
}

void TCadastroClienteFornecedorView::EditCNPJExit()
{
    // The cleaned text decides everything below: empty removes the colour, invalid marks the field
    // and leaves the text for the user to correct, and a valid document is sorted by length.
    // ValidaCNPJCPF accepts both kinds, so 11 characters mean a CPF in the wrong box and 14 a
    // CNPJ, which is rewritten with punctuation.
    const QString d = Tools->LimpaDoc(EditCNPJ->text());
    if (d.isEmpty()) {
        DefineCorFundo(EditCNPJ, QColor());
    } else if (ValidaCNPJCPF(d, true)) {
        if (d.size() == 11) {
            // CPF digitado na caixa do CNPJ: vai para a caixa do CPF.
            EditCPF->setText(Tools->FormataCNPJCPF(d));
            // Clearing fires EditCNPJChange, so the state of the CNPJ lookup button is worked out
            // again for the empty box.
            EditCNPJ->clear();
            DefineCorFundo(EditCNPJ, QColor());
            DefineCorFundo(EditCPF, CorCampoValido);
        } else if (d.size() == 14) {
            DefineCorFundo(EditCNPJ, CorCampoValido);
            EditCNPJ->setText(Tools->FormataCNPJCPF(d));
        }
    } else {
        DefineCorFundo(EditCNPJ, CorCampoInvalido);
    }
    // Runs after the colours are set because a duplicate has to replace the valid colour just
    // given.
    VerificaDuplicidade();
}

void TCadastroClienteFornecedorView::EditCPFExit()
{
    // Mirrors EditCNPJExit with the lengths swapped: 14 characters go to the CNPJ box and 11 stay
    // here. Filling EditCNPJ fires its change handler, so the lookup button follows the moved
    // number.
    const QString d = Tools->LimpaDoc(EditCPF->text());
    if (d.isEmpty()) {
        DefineCorFundo(EditCPF, QColor());
    } else if (ValidaCNPJCPF(d, true)) {
        if (d.size() == 14) {
            // CNPJ digitado na caixa do CPF: vai para a caixa do CNPJ.
            EditCNPJ->setText(Tools->FormataCNPJCPF(d));
            DefineCorFundo(EditCNPJ, CorCampoValido);
            EditCPF->clear();
            DefineCorFundo(EditCPF, QColor());
        } else if (d.size() == 11) {
            EditCPF->setText(Tools->FormataCNPJCPF(d));
            DefineCorFundo(EditCPF, CorCampoValido);
        }
    } else {
        DefineCorFundo(EditCPF, CorCampoInvalido);
    }
    VerificaDuplicidade();
}

void TCadastroClienteFornecedorView::VerificaDuplicidade()
{
    // VerificaDoc tests the documents as a set and does not say which one matched, so each filled
    // box is marked. This method only adds the invalid colour and never takes it away; the exit
    // handlers set the normal colour beforehand.
    if (VerificaDoc()) {
        for (QLineEdit* e : {EditCNPJ, EditCPF, EditIE}) {
            if (!e->text().trimmed().isEmpty()) DefineCorFundo(e, CorCampoInvalido);
        }
        return;
    }
    // Reached only when the set as a whole raised no match. Each filled document is then looked up
    // alone, without punctuation, and an empty box is not looked up.
    if (!EditCNPJ->text().trimmed().isEmpty() &&
        VerificaValor(QStringLiteral("CNPJ"), Tools->LimpaDoc(EditCNPJ->text())))
        DefineCorFundo(EditCNPJ, CorCampoInvalido);
    if (!EditCPF->text().trimmed().isEmpty() &&
        VerificaValor(QStringLiteral("CPF"), Tools->SoNumeros(EditCPF->text(), true)))
        DefineCorFundo(EditCPF, CorCampoInvalido);
}

// --- nomes, números e observações ----------------------------------------------

void TCadastroClienteFornecedorView::EditRazaoExit()
{
    // The cleaned text goes back into the box before the lookup, so what is compared is exactly
    // what the user sees.
    EditRazao->setText(Tools->LimpaTexto(EditRazao->text(), true, 0));
    // A repeated name only changes the colour; ConfereAntesDeSalvar does not refuse it.
    DefineCorFundo(EditRazao, VerificaValor(QStringLiteral("RAZAO"), EditRazao->text()) ? CorCampoInvalido
                                                                                         : CorCampoValido);
    EditFantasiaExit();
}

void TCadastroClienteFornecedorView::EditFantasiaExit()
{
    EditFantasia->setText(Tools->LimpaTexto(EditFantasia->text(), true, 60));
    DefineCorFundo(EditFantasia, VerificaValor(QStringLiteral("FANTASIA"), EditFantasia->text()) ? CorCampoInvalido
                                                                                                 : CorCampoValido);
}

void TCadastroClienteFornecedorView::MemoObsChange()
{
    // The floor at 0 keeps the countdown from ever showing a negative number.
    const int restam = std::max(0, TamanhoObs - int(MemoObs->toPlainText().size()));
    LabelObs->setText(QStringLiteral("Observações: Restam ") + Tools->FormataInteiro(restam) +
                      QStringLiteral(" caracteres."));
}

void TCadastroClienteFornecedorView::EditLogradouroChange()
{
    // The lookup by address sends both street and district, so both are required. Trimming keeps a
    // box holding only spaces from enabling the button.
    btnBuscaCEPLogr->setEnabled(!EditLogradouro->text().trimmed().isEmpty() &&
                                !EditBairro->text().trimmed().isEmpty());
}

void TCadastroClienteFornecedorView::EditCEPChange()
{
    // Counts raw characters: 8 bare digits enable the button, and so does 00000-000 with 9, while
    // 7 do not.
    btnBuscaCep->setEnabled(EditCEP->text().size() > 7);
}

void TCadastroClienteFornecedorView::ComboBoxUFExit()
{
    TQuorDB db;
    // The municipality list depends on the UF, so it is replaced each time this runs, even if the
    // UF is the same.
    PoeNoCombo(ComboBoxMunicipio, db.CarregaComboBoxMunicipios(ComboBoxUF->currentText()));
    // O código mostrado é o do município que ficou escolhido (nenhum, quando
    // o de antes não é da UF nova).
    ComboBoxMunicipioExit();
    // The IE is validated against the UF, so a number accepted before may now be invalid, and the
    // indicator may change with it.
    EditIEExit();
}

void TCadastroClienteFornecedorView::ComboBoxMunicipioExit()
{
    // Sem município escolhido não há código a mostrar.
    const int codigo = ComboID(ComboBoxMunicipio);
    LabelCodMunicValor->setText(codigo > 0 ? QString::number(codigo) : QString());
}

void TCadastroClienteFornecedorView::SelecionaMunicipio(int codigo, const QString& nome)
{
    // The code is tried first and the combo is read back to see whether it was found. If 3550308
    // is not in the loaded list, ComboID differs and the name is tried; a code of 0 goes straight
    // to the name. The list must already belong to the right UF.
    if (codigo > 0) SelecionaComboID(ComboBoxMunicipio, codigo);
    if (codigo <= 0 || ComboID(ComboBoxMunicipio) != codigo) LocalizaCombo(ComboBoxMunicipio, nome);
    ComboBoxMunicipioExit();
}

// --- IE e o seu indicador --------------------------------------------------------

int TCadastroClienteFornecedorView::CalculaIndIEDest()
{
    // The order of the tests decides the result. Without a UF it is -1, which AplicaIndIEDest
    // ignores; ISENTO gives 2 before any validation; an IE valid for the UF gives 1. Failing
    // these, a valid document in the CNPJ box gives 2 and anything else 9. With the UF set, an
    // empty IE and only a CPF filled in, the result is 9.
    const QString uf = ComboBoxUF->currentText().trimmed();
    const QString e = Tools->LimpaDoc(EditIE->text());
    if (uf.isEmpty()) return -1;
    if (e == QLatin1String("ISENTO")) return 2;
    if (!e.isEmpty() && ValidaIECadastro(uf, e)) return 1;
    if (ValidaCNPJCPF(EditCNPJ->text(), false)) return 2;
    return 9;
}

void TCadastroClienteFornecedorView::AplicaIndIEDest(int valor)
{
    // With IndIEDestManual set, the calculated value is discarded and the combo keeps its current
    // choice.
    if (IndIEDestManual || valor < 0) return;
    AtualizandoIndIEDest = true;
    SelecionaComboID(ComboBoxIndIEDest, valor);
    AtualizandoIndIEDest = false;
}

void TCadastroClienteFornecedorView::EditIEExit()
{
    const QString uf = ComboBoxUF->currentText().trimmed();
    const QString e = Tools->LimpaDoc(EditIE->text());
    // An IE cannot be checked without its UF, so the colour is removed and the indicator stays as
    // it was.
    if (uf.isEmpty()) {
        DefineCorFundo(EditIE, QColor());
        return;
    }
    if (e.isEmpty()) {
        DefineCorFundo(EditIE, QColor());
        // Even with no IE the indicator can change, because it also depends on the CNPJ box.
        AplicaIndIEDest(CalculaIndIEDest());
        return;
    }
    // ISENTO is a word and not a registration number, so this path returns before the duplicate
    // check.
    if (e == QLatin1String("ISENTO")) {
        DefineCorFundo(EditIE, CorCampoValido);
        AplicaIndIEDest(CalculaIndIEDest());
        return;
    }
    DefineCorFundo(EditIE, ValidaIECadastro(uf, e) ? CorCampoValido : CorCampoInvalido);
    AplicaIndIEDest(CalculaIndIEDest());
    VerificaDuplicidade();
}

// --- consultas -----------------------------------------------------------------

void TCadastroClienteFornecedorView::SelecionaUFMunicipio(const QString& uf, const QString& municipio)
{
    // The order matters: the UF is chosen, ComboBoxUFExit loads its municipalities, and only then
    // can the municipality be found. The last call refreshes the code shown, which ComboBoxUFExit
    // had set for the earlier selection.
    LocalizaCombo(ComboBoxUF, uf);
    ComboBoxUFExit();
    LocalizaCombo(ComboBoxMunicipio, municipio);
    ComboBoxMunicipioExit();
}

void TCadastroClienteFornecedorView::btnBuscaCNPJClick()
{
    // The button state doubles as the precondition, so a call that does not come from a click
    // follows the same rule.
    if (!btnBuscaCNPJ->isEnabled()) return;
    TDadosEmpresa d;
    // The text is copied beforehand so that the lambda touches no widget. It fills d by reference,
    // and the code below counts on d being complete when EsperaForaDaTela returns.
    const QString cnpj = EditCNPJ->text();
    EsperaForaDaTela(this, QStringLiteral("Consultando o CNPJ..."),
                     [&d, cnpj] { ConsultasCadastro().ConsultaCNPJ(cnpj, d); });
    // Blank answers are skipped, so the lookup replaces what the user typed only where it has
    // something to offer.
    auto poe = [](QLineEdit* e, const QString& v) {
        if (!v.trimmed().isEmpty()) e->setText(v);
    };
    poe(EditRazao, d.Razao);
    poe(EditFantasia, d.Fantasia);
    poe(EditLogradouro, d.Logradouro);
    poe(EditNumero, d.Numero);
    poe(EditComplemento, d.Complemento);
    poe(EditBairro, d.Bairro);
    if (d.CEP > 0) EditCEP->setText(Tools->FormataCEP(d.CEP));
    // A municipality that comes without its UF is ignored, because there would be no matching list
    // to find it in.
    if (!d.UF.trimmed().isEmpty()) SelecionaUFMunicipio(d.UF, d.Municipio);
    if (!d.Telefone.trimmed().isEmpty()) EditTel01->setText(Tools->FormataFone(d.Telefone));
    // 30 December 1899 is day zero of TDateTime and OLE dates, so a date that arrives as zero is
    // ignored just like an invalid one.
    if (d.Abertura.isValid() && d.Abertura > QDate(1899, 12, 30)) AplicaAbertura(d.Abertura);
    poe(EditEmail, d.Email);
    // Called once the UF is in place, since validating the IE needs it. EditRazaoExit then tidies
    // and checks both names, as it calls EditFantasiaExit itself.
    EditIEExit();
    EditRazaoExit();
}

void TCadastroClienteFornecedorView::btnBuscaCepClick()
{
    if (!btnBuscaCep->isEnabled()) return;
    TDadosEmpresa d;
    const QString cep = EditCEP->text();
    EsperaForaDaTela(this, QStringLiteral("Consultando o CEP..."), [&d, cep] { ConsultasCadastro().ConsultaCEP(cep, d); });
    // Only street, district, UF and municipality are taken from the answer; number and complement
    // stay as typed.
    if (!d.Logradouro.trimmed().isEmpty()) EditLogradouro->setText(d.Logradouro);
    if (!d.Bairro.trimmed().isEmpty()) EditBairro->setText(d.Bairro);
    if (!d.UF.trimmed().isEmpty()) SelecionaUFMunicipio(d.UF, d.Municipio);
    EditIEExit();
}

void TCadastroClienteFornecedorView::btnBuscaCEPLogrClick()
{
    if (!btnBuscaCEPLogr->isEnabled()) return;
    TDadosEmpresa d;
    // The lambda captures these locals by reference, so they must stay alive until the lookup
    // ends. Reading the widgets here also keeps them out of the lambda.
    const QString municipio = ComboBoxMunicipio->currentText(), logradouro = EditLogradouro->text(),
                  bairro = EditBairro->text(), uf = ComboBoxUF->currentText();
    EsperaForaDaTela(this, QStringLiteral("Procurando o CEP..."),
                     [&] { ConsultasCadastro().ConsultaCEP(municipio, logradouro, d, bairro, uf); });
    if (!d.Logradouro.trimmed().isEmpty()) EditLogradouro->setText(d.Logradouro);
    if (!d.Bairro.trimmed().isEmpty()) EditBairro->setText(d.Bairro);
    if (!d.UF.trimmed().isEmpty()) SelecionaUFMunicipio(d.UF, d.Municipio);
    if (d.CEP > 0) EditCEP->setText(Tools->FormataCEP(d.CEP));
    EditIEExit();
}

// --- salvar ----------------------------------------------------------------------

bool TCadastroClienteFornecedorView::ConfereAntesDeSalvar(const QString& mensagemRepetido)
{
    // An empty trade name takes the Razão text. This happens before the checks, so the copy stays
    // in the box even when they refuse the save.
    if (EditFantasia->text().trimmed().isEmpty()) EditFantasia->setText(EditRazao->text());

    const QString c = Tools->LimpaDoc(EditCNPJ->text());
    // Unlike the exit handler, this accepts only the kind that belongs to the box: a valid
    // 11-digit CPF left in the CNPJ box is refused, not moved. An empty box passes, so no document
    // is required here.
    if (!c.isEmpty() && (c.size() != 14 || !ValidaCNPJCPF(c, false))) {
        DefineCorFundo(EditCNPJ, CorCampoInvalido);
        Tools->Aviso(LocalTela(QStringLiteral("btnSalvarClick"), __LINE__),
                     QStringLiteral("O CNPJ informado não é válido!") + QuebraMensagem +
                         QStringLiteral("Confira o número antes de salvar."));
        EditCNPJ->setFocus();
        return false;
    }
    const QString p = Tools->SoNumeros(EditCPF->text(), true);
    // The same rule for the CPF: 11 digits or nothing, so 14 digits are refused even when they
    // form a valid CNPJ.
    if (!p.isEmpty() && (p.size() != 11 || !ValidaCNPJCPF(p, false))) {
        DefineCorFundo(EditCPF, CorCampoInvalido);
        Tools->Aviso(LocalTela(QStringLiteral("btnSalvarClick"), __LINE__),
                     QStringLiteral("O CPF informado não é válido!") + QuebraMensagem +
                         QStringLiteral("Confira o número antes de salvar."));
        EditCPF->setFocus();
        return false;
    }
    VerificaDuplicidade();
    // VerificaDuplicidade only colours the boxes and returns nothing, so VerificaDoc is asked
    // again for the decision. A match found by VerificaValor on a single field leaves its colour
    // but does not stop the save.
    if (VerificaDoc()) {
        Tools->Aviso(LocalTela(QStringLiteral("btnSalvarClick"), __LINE__), mensagemRepetido);
        return false;
    }
    return true;
}
