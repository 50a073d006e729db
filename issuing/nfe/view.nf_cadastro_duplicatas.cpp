// Tela de edição da NF: a aba "Duplicatas" (fatura e parcelas, com a geração
// das parcelas) e a aba "Referenciados" (chaves de NF-e/NFC-e e CT-e a que a
// nota se refere). Só na NF-e.
#include "issuing/nfe/view.nf_cadastro.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "issuing/nfe/dbo.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_pag.h"
#include "issuing/nfe/model.nf_ref.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "issuing/nfe/view.nf_cadastro_apoio.h"
#include "widgets/view.vendas_comum.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace VendasTela;
using namespace NFCadastroTela;

namespace {

// Both limits are repeated as plain text in the warnings of btnDupAdicionarClick, btnDupGerarClick
// and btnRefAdicionarClick, so a change here must be made in those messages too. The counts
// compared with them are FQtdDup and FQtdRef, taken from the grid buffers at the last refresh.
constexpr int MaximoDuplicatas = 120;
constexpr int MaximoReferenciados = 999;

// Columns shown in the duplicatas grid, in this order. The names have to match the columns that
// the model's get puts in BufDup. ID is not listed, yet btnDupExcluirClick reads it from the same
// buffer, so the query must keep bringing it even though the grid does not declare it.
const QList<TColunaGrade>& ColunasDup()
{
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("SEQ"), QStringLiteral("N"), {}, 35, true},
        {QStringLiteral("NDUP"), QStringLiteral("Duplicata"), {}, 0, false},
        {QStringLiteral("DVENC"), QStringLiteral("Vencimento"), {}, 110, true},
        {QStringLiteral("VDUP"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 110, false},
    };
    return colunas;
}

// Same arrangement for the referenced documents: btnRefExcluirClick needs ID and DESCRICAO from
// BufRef, and of these two just DESCRICAO is a declared grid column. The list is static, so it is
// built on the first call and later calls return a reference to that same object.
const QList<TColunaGrade>& ColunasRef()
{
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("SEQ"), QStringLiteral("N"), {}, 35, true},
        {QStringLiteral("TIPO_DESCR"), QStringLiteral("Tipo"), {}, 160, false},
        {QStringLiteral("DESCRICAO"), QStringLiteral("Documento referenciado"), {}, 0, false},
    };
    return colunas;
}

} // namespace

// --- montagem ---------------------------------------------------------------------------------------

QWidget* TNFCadastroView::MontaDuplicatas()
{
    // Builds the tab once and hands it to the caller without a parent; whoever receives it must
    // place it in the window. Nothing is read from the database here: PreparaDuplicatas and
    // AtualizaFatura put in the contents later.
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetDuplicatas"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(4);

    GroupBoxFatura = new QGroupBox(QStringLiteral("Fatura"), aba);
    GroupBoxFatura->setObjectName(QStringLiteral("GroupBoxFatura"));
    auto* lf = new QGridLayout(GroupBoxFatura);
    lf->setVerticalSpacing(2);
    EditFatNFat = Edit(GroupBoxFatura, QStringLiteral("EditFatNFat"));
    EditFatNFat->setMaxLength(60);
    EditFatVOrig = Edit(GroupBoxFatura, QStringLiteral("EditFatVOrig"));
    EditFatVDesc = Edit(GroupBoxFatura, QStringLiteral("EditFatVDesc"));
    EditFatVLiq = Edit(GroupBoxFatura, QStringLiteral("EditFatVLiq"));
    const QList<std::pair<QString, QLineEdit*>> fatura = {
        {QStringLiteral("Número da Fatura"), EditFatNFat},
        {QStringLiteral("Valor Original"), EditFatVOrig},
        {QStringLiteral("Valor do Desconto"), EditFatVDesc},
        {QStringLiteral("Valor Líquido"), EditFatVLiq},
    };
    for (int i = 0; i < fatura.size(); ++i) {
        lf->addWidget(new QLabel(fatura[i].first, GroupBoxFatura), 0, i);
        lf->addWidget(fatura[i].second, 1, i);
        // Index 0 is the invoice number, which is free text of up to 60 characters. The other
        // three are money boxes, so they start at 0,00, align right and filter the keys.
        if (i > 0) {
            fatura[i].second->setText(QStringLiteral("0,00"));
            fatura[i].second->setAlignment(Qt::AlignRight);
            LigaTecla(fatura[i].second, &TPadraoView::PadraoValorKeyPress);
        }
    }
    arranjo->addWidget(GroupBoxFatura);

    auto* gDup = new QGroupBox(QStringLiteral("Duplicatas"), aba);
    auto* ld = new QVBoxLayout(gDup);
    auto* entrada = new QGridLayout();
    entrada->setVerticalSpacing(2);
    EditDupNDup = Edit(gDup, QStringLiteral("EditDupNDup"));
    EditDupNDup->setMaxLength(60);
    dtpDupDVenc = new QDateEdit(gDup);
    dtpDupDVenc->setObjectName(QStringLiteral("dtpDupDVenc"));
    dtpDupDVenc->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpDupDVenc->setCalendarPopup(true);
    EditDupVDup = Edit(gDup, QStringLiteral("EditDupVDup"));
    EditDupVDup->setAlignment(Qt::AlignRight);
    EditDupVDup->setText(QStringLiteral("0,00"));
    btnDupAdicionar = Botao(gDup, QStringLiteral("btnDupAdicionar"), QStringLiteral("Adicionar"),
                            QStringLiteral("F1 - Adicionar"), [this] { btnDupAdicionarClick(); });
    btnDupGerar = Botao(gDup, QStringLiteral("btnDupGerar"), QStringLiteral("Gerar"),
                        QStringLiteral("F2 - Gerar duplicatas"), [this] { btnDupGerarClick(); });
    btnDupExcluir = Botao(gDup, QStringLiteral("btnDupExcluir"), QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"),
                          [this] { btnDupExcluirClick(); });
    btnDupAdicionar->SetTextoAguarde(QStringLiteral("Adicionando..."));
    btnDupGerar->SetTextoAguarde(QStringLiteral("Gerando..."));
    btnDupExcluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    entrada->addWidget(new QLabel(QStringLiteral("Duplicata"), gDup), 0, 0);
    entrada->addWidget(EditDupNDup, 1, 0);
    entrada->addWidget(new QLabel(QStringLiteral("Vencimento"), gDup), 0, 1);
    entrada->addWidget(dtpDupDVenc, 1, 1);
    entrada->addWidget(new QLabel(QStringLiteral("Valor"), gDup), 0, 2);
    entrada->addWidget(EditDupVDup, 1, 2);
    entrada->addWidget(btnDupAdicionar, 1, 3);
    entrada->addWidget(btnDupGerar, 1, 4);
    entrada->addWidget(btnDupExcluir, 1, 5);
    entrada->setColumnStretch(0, 1);
    ld->addLayout(entrada);
    // The buffer belongs to the view, not to the tab, and is refilled in place by
    // AtualizaDuplicatas. The grid stays tied to this one object for the life of the screen.
    BufDup = new QStandardItemModel(this);
    DBGridDup = Grade(gDup, BufDup);
    DBGridDup->setObjectName(QStringLiteral("DBGridDup"));
    ConfiguraGrade(DBGridDup, ColunasDup());
    ld->addWidget(DBGridDup, 1);
    arranjo->addWidget(gDup, 1);

    // Leaving the original value or the discount recalculates the net value. The net value box
    // below is merely formatted on exit, so a net amount typed by hand stands until one of these
    // two boxes is left again.
    for (QLineEdit* e : {EditFatVOrig, EditFatVDesc}) ::LigaSaida(e, [this](QObject* s) { EditFaturaExit(s); });
    LigaSaida(EditFatVLiq, &TPadraoView::PadraoValorExit);
    LigaTecla(EditDupVDup, &TPadraoView::PadraoValorKeyPress);
    LigaSaida(EditDupVDup, &TPadraoView::PadraoValorExit);
    return aba;
}

QWidget* TNFCadastroView::MontaReferenciados()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetReferenciados"));
    auto* arranjo = new QVBoxLayout(aba);
    auto* entrada = new QGridLayout();
    entrada->setVerticalSpacing(2);
    ComboBoxRefTipo = Combo(aba, QStringLiteral("ComboBoxRefTipo"));
    LabelRefChave = Rotulo(aba, QStringLiteral("LabelRefChave"), QStringLiteral("Chave de acesso"));
    EditRefChave = Edit(aba, QStringLiteral("EditRefChave"));
    // The limit is wider than the 44 digits of an access key so that a key with separators still
    // fits: eleven groups of four digits with ten spaces take 54 characters. EditRefChaveExit then
    // replaces the text with the extracted key.
    EditRefChave->setMaxLength(60);
    // Campos dos documentos sem chave: escondidos enquanto só há tipos por chave.
    ComboBoxRefUF = Combo(aba, QStringLiteral("ComboBoxRefUF"));
    // The UF combo and the IE box are children of the tab but are not added to the entrada layout.
    // If they were made visible as they are, they would sit at the top left corner over the other
    // fields, so showing them also requires giving them a cell.
    ComboBoxRefUF->setVisible(false);
    EditRefIE = Edit(aba, QStringLiteral("EditRefIE"));
    EditRefIE->setVisible(false);
    btnRefAdicionar = Botao(aba, QStringLiteral("btnRefAdicionar"), QStringLiteral("Adicionar"),
                            QStringLiteral("F1 - Adicionar"), [this] { btnRefAdicionarClick(); });
    btnRefExcluir = Botao(aba, QStringLiteral("btnRefExcluir"), QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"),
                          [this] { btnRefExcluirClick(); });
    btnRefAdicionar->SetTextoAguarde(QStringLiteral("Adicionando..."));
    btnRefExcluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    entrada->addWidget(new QLabel(QStringLiteral("Tipo do documento"), aba), 0, 0);
    entrada->addWidget(ComboBoxRefTipo, 1, 0);
    entrada->addWidget(LabelRefChave, 0, 1);
    entrada->addWidget(EditRefChave, 1, 1);
    entrada->addWidget(btnRefAdicionar, 1, 2);
    entrada->addWidget(btnRefExcluir, 1, 3);
    entrada->setColumnStretch(1, 1);
    arranjo->addLayout(entrada);
    BufRef = new QStandardItemModel(this);
    DBGridRef = Grade(aba, BufRef);
    DBGridRef->setObjectName(QStringLiteral("DBGridRef"));
    ConfiguraGrade(DBGridRef, ColunasRef());
    arranjo->addWidget(DBGridRef, 1);

    ::LigaSaida(EditRefChave, [this](QObject*) { EditRefChaveExit(); });
    ::LigaSaida(EditRefIE, [this](QObject* s) {
        // The number is normalised before it is checked. ValidaIE also receives the UF combo
        // because the format of a state registration differs from state to state.
        PadraoNumeroExit(s);
        ValidaIE(EditRefIE, ComboBoxRefUF);
    });
    connect(ComboBoxRefTipo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { AjustaCamposRef(); });
    return aba;
}

// --- fatura ------------------------------------------------------------------------------------------

void TNFCadastroView::AtualizaFatura()
{
    // Completes the fatura fields from the saved NF without touching what the user has already
    // filled. It runs after duplicatas are added or generated. An unsaved NF has nothing to read,
    // so the method leaves the fields alone.
    if (FID <= 0) return;
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(FID, nf);
    if (EditFatNFat->text().trimmed().isEmpty()) EditFatNFat->setText(EditNumero->text().trimmed());
    // Zero counts as "not filled in". With a VNF of 250,00, a box showing 0,00 becomes 250,00,
    // while a box showing 200,00 stays as it is. For the same reason a value filled once is not
    // refreshed here when the NF changes later.
    auto completa = [](QLineEdit* e, Currency valor) {
        if (LeValor(e->text()) == Currency()) e->setText(ValorCaixa(valor));
    };
    completa(EditFatVOrig, nf->GetVPROD());
    completa(EditFatVDesc, nf->GetVDESC());
    completa(EditFatVLiq, nf->GetVNF());
}

// Formats the box just left and then derives the net value as original minus discount, for example
// 1.000,00 - 150,00 = 850,00. A discount larger than the original gives 0,00, not a negative
// amount. The result matters beyond the display, because btnDupGerarClick splits this net value.
void TNFCadastroView::EditFaturaExit(QObject* sender)
{
    if (auto* e = qobject_cast<QLineEdit*>(sender)) e->setText(ValorCaixa(LeValor(e->text())));
    Currency liquido = LeValor(EditFatVOrig->text()) - LeValor(EditFatVDesc->text());
    if (liquido < Currency()) liquido = Currency();
    EditFatVLiq->setText(ValorCaixa(liquido));
}

// --- duplicatas --------------------------------------------------------------------------------------

void TNFCadastroView::PreparaDuplicatas()
{
    // The suggested due date is one month from today. The number suggestion is not set here,
    // because AtualizaDuplicatas derives it from the rows it loads.
    dtpDupDVenc->setDate(QDate::currentDate().addMonths(1));
    EditDupVDup->setText(QStringLiteral("0,00"));
    AtualizaDuplicatas();
}

// Reloads the grid and everything derived from it: the row count, the state of the delete button
// and the next suggested number. Code that changes the duplicatas must call it afterwards, since
// the other methods rely on FQtdDup and do not count again.
void TNFCadastroView::AtualizaDuplicatas()
{
    // Clearing a QStandardItemModel also drops its columns and headers, which is why MostraGrade
    // is called with the column list after each load. With no saved NF the buffer stays empty and
    // the count is zero.
    BufDup->clear();
    if (FID > 0) NovoNFDupModel()->get(*BufDup, FID);
    FQtdDup = BufDup->rowCount();
    MostraGrade(DBGridDup, BufDup, ColunasDup());
    btnDupExcluir->setEnabled(FQtdDup > 0);
    // The suggestion is the row count plus one, padded to three digits: with 2 rows it is 003, and
    // with an empty grid 001. It is a proposal in an editable box, so the user can type another
    // number.
    EditDupNDup->setText(QStringLiteral("%1").arg(FQtdDup + 1, 3, 10, QLatin1Char('0')));
}

// Adds one duplicata from the entry fields and prepares them for the next one. The row is written
// straight to the database under FID, so the NF must already have been saved.
void TNFCadastroView::btnDupAdicionarClick()
{
    const QString titulo = TituloAviso("btnDupAdicionarClick");
    if (FID == 0) {
        Tools->Aviso(titulo, QStringLiteral("Grave a NF antes de incluir duplicatas!"));
        return;
    }
    if (FQtdDup >= MaximoDuplicatas) {
        Tools->Aviso(titulo, QStringLiteral("A NF-e aceita no máximo 120 duplicatas!"));
        return;
    }
    // When the model refuses the data the method stops here, with the typed number, date and value
    // still on screen to be corrected.
    if (!NovoNFDupModel()->adiciona(FID, EditDupNDup->text(), dtpDupDVenc->date(), LeValor(EditDupVDup->text())))
        return;
    AtualizaDuplicatas();
    AtualizaFatura();
    // The next due date counts from the date just used, not from today, so successive additions
    // walk month by month. QDate cuts to the last day of a shorter month: after 31/01 comes 28/02
    // in a common year, and from there 28/03.
    dtpDupDVenc->setDate(dtpDupDVenc->date().addMonths(1));
    EditDupVDup->setText(QStringLiteral("0,00"));
    EditDupNDup->setFocus();
}

// Deletes the selected row after confirmation. The fatura fields are not recalculated; just the
// grid, the count and the suggested number are refreshed.
void TNFCadastroView::btnDupExcluirClick()
{
    if (FID <= 0 || FQtdDup == 0) return;
    const int l = LinhaAtual(DBGridDup);
    const int id = Inteiro(BufDup, l, QStringLiteral("ID"));
    QString numero = Texto(BufDup, l, QStringLiteral("NDUP")).trimmed();
    if (numero.isEmpty()) numero = QStringLiteral("selecionada");
    // The database ID identifies the row, not the NDUP shown to the user. A row that gives no
    // positive ID ends here, before the question is asked. The substitute word above merely keeps
    // the question readable when the number is blank.
    if (id <= 0) return;
    if (!Tools->Confirma(QStringLiteral("Excluir duplicata"),
                         QStringLiteral("A duplicata \"%1\" será removida da NF. Confirma?").arg(numero)))
        return;
    if (NovoNFDupModel()->remove(id)) AtualizaDuplicatas();
}

// Generates the whole set of instalments in one step: finds the amount, asks for quantity and
// first due date, confirms, and lets the model do the split. Cancelling at any of the three
// dialogs leaves the existing duplicatas as they were, because nothing is written before gera.
void TNFCadastroView::btnDupGerarClick()
{
    const QString titulo = TituloAviso("btnDupGerarClick");
    if (FID == 0) {
        Tools->Aviso(titulo, QStringLiteral("Grave a NF antes de gerar as duplicatas!"));
        return;
    }
    Currency valor = LeValor(EditFatVLiq->text());
    // The net value of the fatura comes first, so an amount typed there decides what is split.
    // When it is zero or less, the total of the saved NF takes its place; if that is not positive
    // either, there is nothing to divide.
    if (valor <= Currency()) {
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(FID, nf);
        valor = nf->GetVNF();
    }
    if (valor <= Currency()) {
        Tools->Aviso(titulo, QStringLiteral("A NF não tem valor a parcelar!"));
        return;
    }
    int quantidade = 1;
    if (!Tools->InputInteiro(QStringLiteral("Quantidade de duplicatas"), quantidade)) return;
    if (quantidade < 1 || quantidade > MaximoDuplicatas) {
        Tools->Aviso(QStringLiteral("Gerar duplicatas"), QStringLiteral("Informe uma quantidade entre 1 e 120."));
        return;
    }
    // Starts from the date in the entry field, so a date already typed there is offered as the
    // default.
    QDate primeiro = dtpDupDVenc->date();
    if (!Tools->InputData(QStringLiteral("Vencimento da 1ª duplicata"), primeiro)) return;
    // The question states that the existing rows will be replaced, and shows quantity, amount and
    // first date exactly as they are passed to gera.
    if (!Tools->Confirma(QStringLiteral("Gerar duplicatas"),
                         QStringLiteral("As duplicatas existentes serão SUBSTITUÍDAS por %1 duplicata(s) sobre R$ %2, "
                                        "com 1º vencimento em %3. Confirma?")
                             .arg(quantidade)
                             .arg(ValorMilhar(valor), primeiro.toString(QStringLiteral("dd/MM/yyyy")))))
        return;
    if (!NovoNFDupModel()->gera(FID, quantidade, valor, primeiro)) return;
    AtualizaDuplicatas();
    AtualizaFatura();
    Tools->Sucesso(QStringLiteral("Duplicatas geradas!"));
}

// --- referenciados -----------------------------------------------------------------------------------

void TNFCadastroView::PreparaReferenciados()
{
    // Fills the combo on the first call alone, so that coming back to the tab neither duplicates
    // the items nor loses the choice. The item data 1 and 4 are the codes passed to the model, and
    // btnRefAdicionarClick rejects other codes; a new type has to be added in both places.
    if (ComboBoxRefTipo->count() == 0) {
        ComboBoxRefTipo->addItem(QStringLiteral("NF-e / NFC-e (chave de acesso)"), 1);
        ComboBoxRefTipo->addItem(QStringLiteral("CT-e (chave de acesso)"), 4);
        ComboBoxRefTipo->setCurrentIndex(0);
    }
    if (ComboBoxRefUF->count() == 0) {
        // The UF list comes from the database, so it is loaded when the tab is prepared and not
        // while the screen is being built. It starts with nothing selected.
        PoeNoCombo(ComboBoxRefUF, TQuorDB().CarregaComboBoxUF());
        ComboBoxRefUF->setCurrentIndex(-1);
    }
    AjustaCamposRef();
    AtualizaReferenciados();
}

void TNFCadastroView::AjustaCamposRef()
{
    // Os dois tipos oferecidos são por chave: só a chave aparece.
    LabelRefChave->setVisible(true);
    EditRefChave->setVisible(true);
    ComboBoxRefUF->setVisible(false);
    EditRefIE->setVisible(false);
}

// Cleans the key when the user leaves the field and shows by colour whether it is valid. An
// invalid key is not erased or blocked here; the background merely warns.
void TNFCadastroView::EditRefChaveExit()
{
    // Dox may be absent, and then ExtraiChaveNF does the extraction. In that case there is nothing
    // to validate with, so the method returns below without colouring the field.
    const QString chave = Dox ? Dox->ExtraiChave(EditRefChave->text()) : ExtraiChaveNF(EditRefChave->text());
    EditRefChave->setText(chave);
    if (chave.trimmed().isEmpty()) {
        DefineCorFundo(EditRefChave, QColor());
        return;
    }
    if (!Dox) return;
    DefineCorFundo(EditRefChave, Dox->ValidaChave(chave, false) ? CorCampoValido : CorCampoInvalido);
}

// Counterpart of AtualizaDuplicatas for the references. FQtdRef feeds both the 999 limit and the
// rule of one document for the complementary NF, so it has to be refreshed after each insertion or
// removal.
void TNFCadastroView::AtualizaReferenciados()
{
    BufRef->clear();
    if (FID > 0) NovoNFRefModel()->get(*BufRef, FID);
    FQtdRef = BufRef->rowCount();
    MostraGrade(DBGridRef, BufRef, ColunasRef());
    btnRefExcluir->setEnabled(FQtdRef > 0);
}

// Clearing the text from code does not go through the exit handlers that paint the boxes, so the
// colour is reset here as well. Otherwise an empty box would keep the green or red of the previous
// key.
void TNFCadastroView::LimpaReferenciado()
{
    for (QLineEdit* e : {EditRefChave, EditRefIE}) {
        e->clear();
        DefineCorFundo(e, QColor());
    }
}

void TNFCadastroView::btnRefAdicionarClick()
{
    const QString titulo = TituloAviso("btnRefAdicionarClick");
    if (FID == 0) {
        Tools->Aviso(titulo, QStringLiteral("Grave a NF antes de incluir documentos referenciados!"));
        return;
    }
    if (FQtdRef >= MaximoReferenciados) {
        Tools->Aviso(titulo, QStringLiteral("A NF-e aceita no máximo 999 documentos referenciados!"));
        return;
    }
    // Finalidade 2 is the complementary NF, which takes a single reference: the first one passes
    // because FQtdRef is still 0, the second is refused. The check uses what the combo shows now,
    // even if that choice has not been saved.
    if (CodigoCombo(ComboBoxFinalidade) == 2 && FQtdRef > 0) {
        Tools->Aviso(titulo, QStringLiteral("A NF-e COMPLEMENTAR aceita apenas UM documento referenciado!"));
        return;
    }
    const int tipo = CodigoCombo(ComboBoxRefTipo);
    if (tipo != 1 && tipo != 4) {
        Tools->Aviso(titulo, QStringLiteral("Selecione o tipo do documento referenciado!"));
        ComboBoxRefTipo->setFocus();
        return;
    }
    // If the model refuses the key, the text stays in the box for correction. On success the
    // fields are emptied before the reload, and the focus returns to the type for the next
    // document.
    if (!NovoNFRefModel()->adicionaChave(FID, tipo, EditRefChave->text())) return;
    LimpaReferenciado();
    AtualizaReferenciados();
    ComboBoxRefTipo->setFocus();
}

void TNFCadastroView::btnRefExcluirClick()
{
    if (FID <= 0 || FQtdRef == 0) return;
    const int l = LinhaAtual(DBGridRef);
    const int id = Inteiro(BufRef, l, QStringLiteral("ID"));
    QString descricao = Texto(BufRef, l, QStringLiteral("DESCRICAO")).trimmed();
    if (descricao.isEmpty()) descricao = QStringLiteral("selecionado");
    // As with the duplicatas, the row is removed by its database ID; without a positive one there
    // is nothing to confirm.
    if (id <= 0) return;
    if (!Tools->Confirma(QStringLiteral("Excluir documento referenciado"),
                         QStringLiteral("O documento \"%1\" será removido da NF. Confirma?").arg(descricao)))
        return;
    if (NovoNFRefModel()->remove(id)) AtualizaReferenciados();
}
