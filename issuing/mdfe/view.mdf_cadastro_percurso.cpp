// Tela de edição do MDF-e: abas Percurso (municípios de carregamento e UFs de
// percurso) e Veículo (veículo de tração, condutores e reboques).
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "issuing/mdfe/model.mdf_filhos.h"
#include "issuing/mdfe/view.mdf_cadastro.h"
#include "issuing/mdfe/view.mdf_cadastro_apoio.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace VendasTela;
using namespace MDFCadastroTela;

namespace {

// Texto da linha atual (sem espaços nas pontas), ou a palavra quando vazio.
QString TextoOu(QStandardItemModel* dados, int linha, const QString& campo, const QString& palavra)
{
    // Spaces alone count as empty: "  " gives the fallback word, while " Campinas " gives
    // "Campinas". The result only fills the confirmation messages of the delete handlers; the row
    // to remove is found by its ID, so a blank name does not stop a removal.
    const QString t = Texto(dados, linha, campo).trimmed();
    return t.isEmpty() ? palavra : t;
}

} // namespace

// --- montagem -------------------------------------------------------------------------------

QWidget* TMDFCadastroView::MontaPercurso()
{
    // The page is created without a parent and returned, so the caller has to put it in a tab or
    // give it an owner. This method must run before MontaGradeCarrega, MontaGradePercurso and the
    // list loads, because they use the widgets and buffers created here without testing the
    // pointers.
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetPercurso"));
    auto* arranjo = new QHBoxLayout(aba);
    arranjo->setSpacing(6);

    // The zero is only the starting text; CarregaListaCarrega rewrites the whole title with the
    // real count. The 50 is written in both places, so a change of limit has to touch both. The
    // add handler does not compare against it and relies on what adiciona returns.
    GroupBoxCarrega = new QGroupBox(QStringLiteral("Carregamentos (0 de 50)"), aba);
    GroupBoxCarrega->setObjectName(QStringLiteral("GroupBoxCarrega"));
    auto* lc = new QGridLayout(GroupBoxCarrega);
    lc->setVerticalSpacing(2);
    ComboBoxCarregaUF = Combo(GroupBoxCarrega, QStringLiteral("ComboBoxCarregaUF"));
    ComboBoxCarregaUF->setMaximumWidth(80);
    ComboBoxCarregaXMun = Combo(GroupBoxCarrega, QStringLiteral("ComboBoxCarregaXMun"));
    btnCarregaAdicionar = Botao(GroupBoxCarrega, QStringLiteral("btnCarregaAdicionar"), QStringLiteral("Adicionar"),
                                QStringLiteral("Adicionar o município de carregamento"),
                                [this] { btnCarregaAdicionarClick(); });
    btnCarregaExcluir = Botao(GroupBoxCarrega, QStringLiteral("btnCarregaExcluir"), QStringLiteral("Excluir"),
                              QStringLiteral("Excluir o município selecionado"), [this] { btnCarregaExcluirClick(); });
    Campo(lc, QStringLiteral("UF"), ComboBoxCarregaUF, 0, 0);
    Campo(lc, QStringLiteral("Município"), ComboBoxCarregaXMun, 0, 1);
    lc->addWidget(btnCarregaAdicionar, 1, 2);
    lc->addWidget(btnCarregaExcluir, 1, 3);
    lc->setColumnStretch(1, 1);
    // The buffer belongs to the view, not to the group box, and is created once. Later loads
    // refill this same object, so the grid and the handlers can keep their pointers to it.
    BufCarrega = new QStandardItemModel(this);
    DBGridCarrega = GradeLista(GroupBoxCarrega, QStringLiteral("DBGridCarrega"), BufCarrega, ColunasCarrega());
    lc->addWidget(DBGridCarrega, 2, 0, 1, 4);
    // All the stretch goes to the list row, so extra height enlarges the grid while the input row
    // keeps its size.
    lc->setRowStretch(2, 1);
    // Stretch 3 here against 2 for the route group splits the width about 60/40: of 1000 free
    // pixels, some 600 go to the loading list, as far as minimum sizes allow.
    arranjo->addWidget(GroupBoxCarrega, 3);

    GroupBoxPercurso = new QGroupBox(QStringLiteral("UFs de percurso (0 de 25)"), aba);
    GroupBoxPercurso->setObjectName(QStringLiteral("GroupBoxPercurso"));
    auto* lp = new QGridLayout(GroupBoxPercurso);
    lp->setVerticalSpacing(2);
    ComboBoxPercursoUF = Combo(GroupBoxPercurso, QStringLiteral("ComboBoxPercursoUF"));
    ComboBoxPercursoUF->setMaximumWidth(80);
    btnPercursoAdicionar = Botao(GroupBoxPercurso, QStringLiteral("btnPercursoAdicionar"), QStringLiteral("Adicionar"),
                                 QStringLiteral("Adicionar a UF no fim do percurso"),
                                 [this] { btnPercursoAdicionarClick(); });
    btnPercursoExcluir = Botao(GroupBoxPercurso, QStringLiteral("btnPercursoExcluir"), QStringLiteral("Excluir"),
                               QStringLiteral("Excluir a UF selecionada"), [this] { btnPercursoExcluirClick(); });
    // Order matters in this list, so besides adding and removing it has two buttons that swap the
    // selected UF with a neighbour.
    btnPercursoSubir = Botao(GroupBoxPercurso, QStringLiteral("btnPercursoSubir"), QStringLiteral("Subir"),
                             QStringLiteral("A UF selecionada passa antes da anterior"),
                             [this] { btnPercursoSubirClick(); });
    btnPercursoDescer = Botao(GroupBoxPercurso, QStringLiteral("btnPercursoDescer"), QStringLiteral("Descer"),
                              QStringLiteral("A UF selecionada passa depois da seguinte"),
                              [this] { btnPercursoDescerClick(); });
    Campo(lp, QStringLiteral("UF"), ComboBoxPercursoUF, 0, 0);
    lp->addWidget(btnPercursoAdicionar, 1, 1);
    lp->addWidget(btnPercursoExcluir, 1, 2);
    lp->addWidget(btnPercursoSubir, 1, 3);
    lp->addWidget(btnPercursoDescer, 1, 4);
    BufPercurso = new QStandardItemModel(this);
    DBGridPercurso = GradeLista(GroupBoxPercurso, QStringLiteral("DBGridPercurso"), BufPercurso, ColunasPercurso());
    lp->addWidget(DBGridPercurso, 2, 0, 1, 5);
    lp->setRowStretch(2, 1);
    arranjo->addWidget(GroupBoxPercurso, 2);

    ::LigaSaida(ComboBoxCarregaUF, [this](QObject*) { ComboBoxCarregaUFExit(); });
    // The activated signal comes from a choice made by the user, not from setCurrentIndex in code,
    // so filling the form does not reload the municipalities through this connection. Together
    // with the exit handler above, picking a UF and then leaving the combo runs the load twice for
    // the same UF.
    connect(ComboBoxCarregaUF, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxCarregaUFExit(); });
    return aba;
}

// Builds the page for the traction vehicle, the drivers and the trailers, and returns it without a
// parent, as MontaPercurso does. The vehicle is a single set of fields with no buttons here;
// drivers and trailers are lists, each with its own buffer, grid and add and delete handlers. It
// has to run before the driver and trailer lists are reset or loaded.
QWidget* TMDFCadastroView::MontaVeiculo()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetVeiculo"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(4);

    auto* gVeic = new QGroupBox(QStringLiteral("Veículo de tração"), aba);
    auto* lv = new QGridLayout(gVeic);
    lv->setVerticalSpacing(2);
    EditVeicCInt = Edit(gVeic, QStringLiteral("EditVeicCInt"), 10);
    EditVeicPlaca = Edit(gVeic, QStringLiteral("EditVeicPlaca"), 8);
    EditVeicRenavam = Edit(gVeic, QStringLiteral("EditVeicRenavam"), 11);
    EditVeicTara = Edit(gVeic, QStringLiteral("EditVeicTara"), 6);
    EditVeicCapKG = Edit(gVeic, QStringLiteral("EditVeicCapKG"), 6);
    EditVeicCapM3 = Edit(gVeic, QStringLiteral("EditVeicCapM3"), 3);
    ComboBoxVeicTpRod = Combo(gVeic, QStringLiteral("ComboBoxVeicTpRod"));
    ComboBoxVeicTpCar = Combo(gVeic, QStringLiteral("ComboBoxVeicTpCar"));
    ComboBoxVeicUF = Combo(gVeic, QStringLiteral("ComboBoxVeicUF"));
    Campo(lv, QStringLiteral("Cód. interno"), EditVeicCInt, 0, 0);
    Campo(lv, QStringLiteral("Placa"), EditVeicPlaca, 0, 1);
    Campo(lv, QStringLiteral("RENAVAM"), EditVeicRenavam, 0, 2);
    Campo(lv, QStringLiteral("Tara (kg)"), EditVeicTara, 0, 3);
    Campo(lv, QStringLiteral("Cap. (kg)"), EditVeicCapKG, 0, 4);
    Campo(lv, QStringLiteral("Cap. (m³)"), EditVeicCapM3, 0, 5);
    Campo(lv, QStringLiteral("Tipo de rodado"), ComboBoxVeicTpRod, 0, 6);
    Campo(lv, QStringLiteral("Tipo de carroceria"), ComboBoxVeicTpCar, 0, 7);
    Campo(lv, QStringLiteral("UF do veículo"), ComboBoxVeicUF, 0, 8);
    arranjo->addWidget(gVeic);
    LigaSaida(EditVeicCInt, &TPadraoView::PadraoTextoExit);

    auto* listas = new QHBoxLayout();
    GroupBoxCondutor = new QGroupBox(QStringLiteral("Condutores (0 de 10)"), aba);
    GroupBoxCondutor->setObjectName(QStringLiteral("GroupBoxCondutor"));
    auto* lc = new QGridLayout(GroupBoxCondutor);
    lc->setVerticalSpacing(2);
    EditCondutorNome = Edit(GroupBoxCondutor, QStringLiteral("EditCondutorNome"), 60);
    EditCondutorCPF = Edit(GroupBoxCondutor, QStringLiteral("EditCondutorCPF"), 14);
    EditCondutorCPF->setMaximumWidth(130);
    btnCondutorAdicionar = Botao(GroupBoxCondutor, QStringLiteral("btnCondutorAdicionar"), QStringLiteral("Adicionar"),
                                 QStringLiteral("Adicionar o condutor"), [this] { btnCondutorAdicionarClick(); });
    btnCondutorExcluir = Botao(GroupBoxCondutor, QStringLiteral("btnCondutorExcluir"), QStringLiteral("Excluir"),
                               QStringLiteral("Excluir o condutor selecionado"), [this] { btnCondutorExcluirClick(); });
    // O nome com a largura do grupo; o CPF e os botões embaixo.
    Campo(lc, QStringLiteral("Nome"), EditCondutorNome, 0, 0, 4);
    Campo(lc, QStringLiteral("CPF"), EditCondutorCPF, 1, 0);
    // The row given to Campo is not the row given to addWidget. The numbers fit two grid rows for
    // each Campo row, label above field: CPF, in Campo row 1, would take grid rows 2 and 3, which
    // puts these buttons beside it and leaves row 4 for the list. One more line of fields means
    // moving the buttons and the grid down by two.
    lc->addWidget(btnCondutorAdicionar, 3, 2);
    lc->addWidget(btnCondutorExcluir, 3, 3);
    lc->setColumnStretch(1, 1);
    BufCondutor = new QStandardItemModel(this);
    DBGridCondutor = GradeLista(GroupBoxCondutor, QStringLiteral("DBGridCondutor"), BufCondutor, ColunasCondutor());
    lc->addWidget(DBGridCondutor, 4, 0, 1, 4);
    lc->setRowStretch(4, 1);
    // Os reboques têm oito colunas: dois terços da largura.
    listas->addWidget(GroupBoxCondutor, 1);

    GroupBoxReboque = new QGroupBox(QStringLiteral("Reboques (0 de 3)"), aba);
    GroupBoxReboque->setObjectName(QStringLiteral("GroupBoxReboque"));
    auto* lr = new QGridLayout(GroupBoxReboque);
    lr->setVerticalSpacing(2);
    EditReboqueCInt = Edit(GroupBoxReboque, QStringLiteral("EditReboqueCInt"), 10);
    EditReboquePlaca = Edit(GroupBoxReboque, QStringLiteral("EditReboquePlaca"), 8);
    EditReboqueRenavam = Edit(GroupBoxReboque, QStringLiteral("EditReboqueRenavam"), 11);
    EditReboqueTara = Edit(GroupBoxReboque, QStringLiteral("EditReboqueTara"), 6);
    EditReboqueCapKG = Edit(GroupBoxReboque, QStringLiteral("EditReboqueCapKG"), 6);
    EditReboqueCapM3 = Edit(GroupBoxReboque, QStringLiteral("EditReboqueCapM3"), 3);
    ComboBoxReboqueTpCar = Combo(GroupBoxReboque, QStringLiteral("ComboBoxReboqueTpCar"));
    ComboBoxReboqueUF = Combo(GroupBoxReboque, QStringLiteral("ComboBoxReboqueUF"));
    btnReboqueAdicionar = Botao(GroupBoxReboque, QStringLiteral("btnReboqueAdicionar"), QStringLiteral("Adicionar"),
                                QStringLiteral("Adicionar o reboque"), [this] { btnReboqueAdicionarClick(); });
    btnReboqueExcluir = Botao(GroupBoxReboque, QStringLiteral("btnReboqueExcluir"), QStringLiteral("Excluir"),
                              QStringLiteral("Excluir o reboque selecionado"), [this] { btnReboqueExcluirClick(); });
    Campo(lr, QStringLiteral("Cód. int."), EditReboqueCInt, 0, 0);
    Campo(lr, QStringLiteral("Placa"), EditReboquePlaca, 0, 1);
    Campo(lr, QStringLiteral("RENAVAM"), EditReboqueRenavam, 0, 2);
    Campo(lr, QStringLiteral("Tara (kg)"), EditReboqueTara, 0, 3);
    Campo(lr, QStringLiteral("Cap. (kg)"), EditReboqueCapKG, 1, 0);
    Campo(lr, QStringLiteral("Cap. (m³)"), EditReboqueCapM3, 1, 1);
    Campo(lr, QStringLiteral("Carroceria"), ComboBoxReboqueTpCar, 1, 2);
    Campo(lr, QStringLiteral("UF"), ComboBoxReboqueUF, 1, 3);
    // Same arithmetic as in the driver group: the second line of fields is Campo row 1, so the
    // buttons go in grid row 3 and the list in row 4. The fields use columns 0 to 3 and the
    // buttons 4 and 5, hence the span of six for the grid.
    lr->addWidget(btnReboqueAdicionar, 3, 4);
    lr->addWidget(btnReboqueExcluir, 3, 5);
    BufReboque = new QStandardItemModel(this);
    DBGridReboque = GradeLista(GroupBoxReboque, QStringLiteral("DBGridReboque"), BufReboque, ColunasReboque());
    lr->addWidget(DBGridReboque, 4, 0, 1, 6);
    lr->setRowStretch(4, 1);
    listas->addWidget(GroupBoxReboque, 2);
    // Only the two lists get vertical stretch; the vehicle group above them was added without any,
    // so a taller window shows more rows instead of spreading the fields.
    arranjo->addLayout(listas, 1);

    // Both plates share one exit handler, which learns from its argument which field was left. The
    // leading :: picks the global LigaSaida that takes a callable; the unqualified calls nearby
    // pass a pointer to a TPadraoView method instead.
    for (QLineEdit* e : {EditVeicPlaca, EditReboquePlaca}) ::LigaSaida(e, [this](QObject* s) { EditPlacaExit(s); });
    // These eight fields get the same pair of numeric handlers, on key press and on exit. RENAVAM
    // is among them although btnReboqueAdicionarClick sends it on as text: an eleven-digit value
    // such as 12345678901 is above 2147483647 and would not fit a 32-bit int.
    for (QLineEdit* e : {EditVeicRenavam, EditVeicTara, EditVeicCapKG, EditVeicCapM3, EditReboqueRenavam,
                         EditReboqueTara, EditReboqueCapKG, EditReboqueCapM3}) {
        LigaTecla(e, &TPadraoView::PadraoNumeroKeyPress);
        LigaSaida(e, &TPadraoView::PadraoNumeroVazioExit);
    }
    LigaSaida(EditCondutorNome, &TPadraoView::PadraoTextoExit);
    LigaTecla(EditCondutorCPF, &TPadraoView::PadraoDocKeyPress);
    LigaSaida(EditCondutorCPF, &TPadraoView::PadraoCNPJ_CPF_Exit);
    LigaSaida(EditReboqueCInt, &TPadraoView::PadraoTextoExit);
    return aba;
}

// --- grades ---------------------------------------------------------------------------------

void TMDFCadastroView::MontaGradeCarrega()
{
    // Puts the list in its empty state, with columns but no loaded records. Buffer, counter and
    // button change together because btnCarregaExcluirClick trusts FQtdCarrega to know whether
    // there is anything to remove.
    ColunasVazias(BufCarrega, ColunasCarrega());
    MostraLista(DBGridCarrega, BufCarrega, ColunasCarrega());
    FQtdCarrega = 0;
    btnCarregaExcluir->setEnabled(false);
}

// Empties the route list without querying the model. The counter goes to zero as well, which makes
// the delete and both move handlers return at their first test.
void TMDFCadastroView::MontaGradePercurso()
{
    ColunasVazias(BufPercurso, ColunasPercurso());
    MostraLista(DBGridPercurso, BufPercurso, ColunasPercurso());
    FQtdPercurso = 0;
    // All three buttons act on an existing row, so they stay off until CarregaListaPercurso finds
    // enough rows to turn them on again. Adicionar is left alone, since it needs no row.
    for (TBotao* b : {btnPercursoExcluir, btnPercursoSubir, btnPercursoDescer}) b->setEnabled(false);
}

// Empty state of the driver list; CarregaListaCondutor is what later brings the counter and the
// button back in line with the stored rows.
void TMDFCadastroView::MontaGradeCondutor()
{
    ColunasVazias(BufCondutor, ColunasCondutor());
    MostraLista(DBGridCondutor, BufCondutor, ColunasCondutor());
    FQtdCondutor = 0;
    btnCondutorExcluir->setEnabled(false);
}

// Empty state of the trailer list. It clears the grid and its counter only; whatever is typed in
// the trailer fields stays.
void TMDFCadastroView::MontaGradeReboque()
{
    ColunasVazias(BufReboque, ColunasReboque());
    MostraLista(DBGridReboque, BufReboque, ColunasReboque());
    FQtdReboque = 0;
    btnReboqueExcluir->setEnabled(false);
}

// --- cargas ---------------------------------------------------------------------------------

void TMDFCadastroView::CarregaListaCarrega()
{
    // Reads the rows of the current MDF-e, chosen by FID, into the existing buffer. The add and
    // delete handlers call this after each successful change, so the grid shows what the model
    // returns rather than a locally edited copy.
    NovoMDFCarregaModel()->get(*BufCarrega, FID);
    MostraLista(DBGridCarrega, BufCarrega, ColunasCarrega());
    // The count has to be taken after get has filled the buffer; the title and the button state
    // below both derive from it.
    FQtdCarrega = BufCarrega->rowCount();
    // Each reload sends the selection back to the first row. A handler that wants another row
    // selected must position it after calling this method, as the move buttons of the route do.
    PosicionaLinha(DBGridCarrega, 0);
    GroupBoxCarrega->setTitle(QStringLiteral("Carregamentos (%1 de 50)").arg(FQtdCarrega));
    btnCarregaExcluir->setEnabled(FQtdCarrega > 0);
}

// Reloads the route and derives title, counter and button states from the rows returned. Row
// position stands for route order on this screen: the move handlers take the neighbour above or
// below as the previous or next UF, so they depend on get returning the rows in that order.
void TMDFCadastroView::CarregaListaPercurso()
{
    NovoMDFPercursoModel()->get(*BufPercurso, FID);
    MostraLista(DBGridPercurso, BufPercurso, ColunasPercurso());
    FQtdPercurso = BufPercurso->rowCount();
    PosicionaLinha(DBGridPercurso, 0);
    GroupBoxPercurso->setTitle(QStringLiteral("UFs de percurso (%1 de 25)").arg(FQtdPercurso));
    btnPercursoExcluir->setEnabled(FQtdPercurso > 0);
    // A swap needs two rows. With one UF, Excluir is on and both move buttons are off; with two,
    // all three are on. The buttons do not follow the selection, so Subir stays enabled on the
    // first row and the handler itself rejects that case.
    btnPercursoSubir->setEnabled(FQtdPercurso > 1);
    btnPercursoDescer->setEnabled(FQtdPercurso > 1);
}

// Reloads the drivers of the current MDF-e after an addition or a removal, and leaves the input
// fields alone; clearing them is up to the add handler.
void TMDFCadastroView::CarregaListaCondutor()
{
    NovoMDFCondutorModel()->get(*BufCondutor, FID);
    MostraLista(DBGridCondutor, BufCondutor, ColunasCondutor());
    FQtdCondutor = BufCondutor->rowCount();
    PosicionaLinha(DBGridCondutor, 0);
    GroupBoxCondutor->setTitle(QStringLiteral("Condutores (%1 de 10)").arg(FQtdCondutor));
    btnCondutorExcluir->setEnabled(FQtdCondutor > 0);
}

// Reloads the trailers in the same way. The 3 in the title is repeated from MontaVeiculo and is
// only text here: reaching it does not disable Adicionar.
void TMDFCadastroView::CarregaListaReboque()
{
    NovoMDFReboqueModel()->get(*BufReboque, FID);
    MostraLista(DBGridReboque, BufReboque, ColunasReboque());
    FQtdReboque = BufReboque->rowCount();
    PosicionaLinha(DBGridReboque, 0);
    GroupBoxReboque->setTitle(QStringLiteral("Reboques (%1 de 3)").arg(FQtdReboque));
    btnReboqueExcluir->setEnabled(FQtdReboque > 0);
}

// --- carregamentos --------------------------------------------------------------------------

void TMDFCadastroView::ComboBoxCarregaUFExit()
{
    // O município de antes fica só quando é da UF nova (pelo código).
    PoeNoCombo(ComboBoxCarregaXMun, TQuorDB().CarregaComboBoxMunicipios(ComboBoxCarregaUF->currentText()));
}

// Adds the chosen municipality to the MDF-e and reloads the list. The model has the last word:
// when adiciona returns false, the handler leaves at once and the combo keeps its content for
// another try.
void TMDFCadastroView::btnCarregaAdicionarClick()
{
    // Each row is stored under the ID of its MDF-e, so the document has to be saved first. When
    // ExigeMDF returns false nothing is sent to the model.
    if (!ExigeMDF("btnCarregaAdicionarClick",
                  QStringLiteral("Grave o MDF-e antes de incluir municípios de carregamento!")))
        return;
    // ComboID is asked only when an item is selected; otherwise the code goes as -1 along with the
    // text. For example, a second click right after a successful addition sends -1, because the
    // index was reset below.
    const int codigo = ComboBoxCarregaXMun->currentIndex() >= 0 ? ComboID(ComboBoxCarregaXMun) : -1;
    if (!NovoMDFCarregaModel()->adiciona(FID, codigo, ComboBoxCarregaXMun->currentText().trimmed())) return;
    CarregaListaCarrega();
    // Only the municipality is reset. The UF and its loaded list stay, so several municipalities
    // of one state can be added in a row.
    ComboBoxCarregaXMun->setCurrentIndex(-1);
    ComboBoxCarregaXMun->setFocus();
}

void TMDFCadastroView::btnCarregaExcluirClick()
{
    // Repeats the condition that controls the button, and also covers an MDF-e that has no ID yet.
    if (FID <= 0 || FQtdCarrega == 0) return;
    const int l = LinhaAtual(DBGridCarrega);
    // The ID comes from the row in the buffer and identifies the record from here on. Without a
    // positive ID the handler ends before asking anything.
    const int id = Inteiro(BufCarrega, l, QStringLiteral("ID"));
    if (id <= 0) return;
    const QString nome = TextoOu(BufCarrega, l, QStringLiteral("XMUNCARREGA"), QStringLiteral("selecionado"));
    if (!Tools->Confirma(QStringLiteral("Excluir carregamento"),
                         QStringLiteral("O município \"%1\" será removido do MDF-e. Confirma?").arg(nome)))
        return;
    // The list is reloaded only when the removal succeeds; the reload also corrects the title and
    // turns the button off if that was the last row.
    if (NovoMDFCarregaModel()->remove(id)) CarregaListaCarrega();
}

// --- UFs de percurso ------------------------------------------------------------------------

void TMDFCadastroView::btnPercursoAdicionarClick()
{
    if (!ExigeMDF("btnPercursoAdicionarClick", QStringLiteral("Grave o MDF-e antes de incluir UFs de percurso!")))
        return;
    // The UF goes to the model as the text of the combo, with no test for an empty choice here; a
    // false return leaves the combo and the grid as they were.
    if (!NovoMDFPercursoModel()->adiciona(FID, ComboBoxPercursoUF->currentText())) return;
    CarregaListaPercurso();
    ComboBoxPercursoUF->setCurrentIndex(-1);
    ComboBoxPercursoUF->setFocus();
}

// Removes the selected UF after confirmation, using the ID of the row. The reload then selects the
// first UF, not the neighbour of the one removed.
void TMDFCadastroView::btnPercursoExcluirClick()
{
    if (FID <= 0 || FQtdPercurso == 0) return;
    const int l = LinhaAtual(DBGridPercurso);
    const int id = Inteiro(BufPercurso, l, QStringLiteral("ID"));
    if (id <= 0) return;
    const QString uf = TextoOu(BufPercurso, l, QStringLiteral("UFPER"), QStringLiteral("selecionada"));
    if (!Tools->Confirma(QStringLiteral("Excluir UF de percurso"),
                         QStringLiteral("A UF \"%1\" será removida do percurso. Confirma?").arg(uf)))
        return;
    if (NovoMDFPercursoModel()->remove(id)) CarregaListaPercurso();
}

// Moves the selected UF one place earlier by having the model swap it with the row above, then
// reloads. No rows are moved in the buffer itself, so a failed swap leaves the grid unchanged.
void TMDFCadastroView::btnPercursoSubirClick()
{
    if (FID <= 0 || FQtdPercurso < 2) return;
    const int l = LinhaAtual(DBGridPercurso);
    // Covers both no selection (-1) and the first row (0), which has nothing above it.
    if (l < 1) return;
    // Both IDs are read before the reload, which refills the buffer and may put other records in
    // these positions.
    const int atual = Inteiro(BufPercurso, l, QStringLiteral("ID"));
    const int anterior = Inteiro(BufPercurso, l - 1, QStringLiteral("ID"));
    if (!NovoMDFPercursoModel()->troca(atual, anterior)) return;
    CarregaListaPercurso();
    // Must come after the reload, which selects row 0. With SP, MG, BA and BA selected, l is 2;
    // after the swap BA is in row 1 and is selected there, so repeated clicks keep moving the same
    // UF.
    PosicionaLinha(DBGridPercurso, l - 1);
}

// Counterpart of btnPercursoSubirClick: swaps the selected UF with the row below and follows it to
// its new position.
void TMDFCadastroView::btnPercursoDescerClick()
{
    if (FID <= 0 || FQtdPercurso < 2) return;
    const int l = LinhaAtual(DBGridPercurso);
    // The last row has no successor. With three UFs, rows 0 and 1 can move down, while row 2 stops
    // here, before l + 1 would point past the end of the list.
    if (l < 0 || l >= FQtdPercurso - 1) return;
    const int atual = Inteiro(BufPercurso, l, QStringLiteral("ID"));
    const int seguinte = Inteiro(BufPercurso, l + 1, QStringLiteral("ID"));
    if (!NovoMDFPercursoModel()->troca(atual, seguinte)) return;
    CarregaListaPercurso();
    PosicionaLinha(DBGridPercurso, l + 1);
}

// --- condutores -----------------------------------------------------------------------------

void TMDFCadastroView::btnCondutorAdicionarClick()
{
    if (!ExigeMDF("btnCondutorAdicionarClick", QStringLiteral("Grave o MDF-e antes de incluir condutores!"))) return;
    // The name is trimmed here, but the CPF goes exactly as the field shows it, including any
    // punctuation in it. If the model refuses, both fields keep what was typed.
    if (!NovoMDFCondutorModel()->adiciona(FID, EditCondutorNome->text().trimmed(), EditCondutorCPF->text())) return;
    CarregaListaCondutor();
    // Clearing comes after the addition has succeeded, and the focus returns to the name so that
    // the next driver can be typed at once.
    EditCondutorNome->clear();
    EditCondutorCPF->clear();
    EditCondutorNome->setFocus();
}

void TMDFCadastroView::btnCondutorExcluirClick()
{
    if (FID <= 0 || FQtdCondutor == 0) return;
    const int l = LinhaAtual(DBGridCondutor);
    const int id = Inteiro(BufCondutor, l, QStringLiteral("ID"));
    // Stops a row without a stored record from reaching the confirmation and the model.
    if (id <= 0) return;
    const QString nome = TextoOu(BufCondutor, l, QStringLiteral("XNOME"), QStringLiteral("selecionado"));
    if (!Tools->Confirma(QStringLiteral("Excluir condutor"),
                         QStringLiteral("O condutor \"%1\" será removido do MDF-e. Confirma?").arg(nome)))
        return;
    if (NovoMDFCondutorModel()->remove(id)) CarregaListaCondutor();
}

// --- reboques -------------------------------------------------------------------------------

void TMDFCadastroView::btnReboqueAdicionarClick()
{
    if (!ExigeMDF("btnReboqueAdicionarClick", QStringLiteral("Grave o MDF-e antes de incluir reboques!"))) return;
    // Reads a field as a whole number: "7500" gives 7500, while an empty field, "7,5" or a value
    // too large for int gives 0. The model therefore receives the same 0 for a field left blank
    // and for a typed zero.
    auto inteiro = [](const QLineEdit* e) {
        bool ok = false;
        const int n = e->text().trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    // Only the tare and the two capacities are converted. Internal code, plate and RENAVAM go as
    // text, the body type as the code of its combo item, and the UF as the text shown.
    if (!NovoMDFReboqueModel()->adiciona(FID, EditReboqueCInt->text(), EditReboquePlaca->text(),
                                         EditReboqueRenavam->text(), inteiro(EditReboqueTara),
                                         inteiro(EditReboqueCapKG), inteiro(EditReboqueCapM3),
                                         CodigoCombo(ComboBoxReboqueTpCar), ComboBoxReboqueUF->currentText()))
        return;
    CarregaListaReboque();
    for (QLineEdit* e : {EditReboqueCInt, EditReboquePlaca, EditReboqueRenavam, EditReboqueTara, EditReboqueCapKG,
                         EditReboqueCapM3})
        e->clear();
    // The two combos are reset differently: the body type returns to the item with code 0, while
    // the UF is left with nothing selected.
    SelecionaCodigo(ComboBoxReboqueTpCar, 0);
    ComboBoxReboqueUF->setCurrentIndex(-1);
    EditReboquePlaca->setFocus();
}

// Removes the selected trailer after confirmation. The plate appears only in the question; the
// record is removed by the ID read from the same row.
void TMDFCadastroView::btnReboqueExcluirClick()
{
    if (FID <= 0 || FQtdReboque == 0) return;
    const int l = LinhaAtual(DBGridReboque);
    const int id = Inteiro(BufReboque, l, QStringLiteral("ID"));
    if (id <= 0) return;
    const QString placa = TextoOu(BufReboque, l, QStringLiteral("PLACA"), QStringLiteral("selecionado"));
    if (!Tools->Confirma(QStringLiteral("Excluir reboque"),
                         QStringLiteral("O reboque de placa \"%1\" será removido do MDF-e. Confirma?").arg(placa)))
        return;
    if (NovoMDFReboqueModel()->remove(id)) CarregaListaReboque();
}
