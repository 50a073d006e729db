// Tela de edição do CT-e: valores da prestação e os seus componentes, ICMS
// (os campos ligados pelo CST), a partilha para a UF de término e o grupo
// IBS/CBS com as contas feitas enquanto o usuário digita.
#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "issuing/cte/dbo.cte.h"
#include "issuing/cte/model.cte_filhos.h"
#include "issuing/cte/view.cte_cadastro.h"
#include "issuing/cte/view.cte_cadastro_apoio.h"
#include "masterdata/controller.fiscal.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace CTCadastroTela;

namespace {

// Builds the right-aligned edit shared by the amounts and rates of the three tabs. The limit
// counts characters, separators included, and QLineEdit also applies it to text set by code, so it
// must leave room for formatted values: 100 with four decimals takes 8 of the 10 given to rates.
QLineEdit* EditValor(QWidget* pai, const QString& nome, int tamanho)
{
    QLineEdit* e = Edit(pai, nome);
    e->setMaxLength(tamanho);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// A function-local static is built on the first call and lives until the program ends, so handing
// out a reference is fine. XNOME and VCOMP are also the names used to read the buffer when summing
// and deleting, so a rename here has to be followed there. The ID read on deletion has no column
// in this list.
const QList<VendasTela::TColunaGrade>& ColunasComp()
{
    static const QList<VendasTela::TColunaGrade> colunas = {
        {QStringLiteral("SEQ"), QStringLiteral("N"), QString(), 40, true},
        {QStringLiteral("XNOME"), QStringLiteral("Componente"), QString(), 0, false},
        {QStringLiteral("VCOMP"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 150, false},
    };
    return colunas;
}

} // namespace

// --- montagem ---------------------------------------------------------------------------------

QWidget* TCTCadastroView::MontaValores()
{
    // The page is created without a parent, so whoever receives it has to put it in a container
    // that takes ownership. Everything built below hangs from the page, apart from the component
    // buffer.
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetValores"));
    auto* arranjo = new QVBoxLayout(aba);

    GroupBoxVPrest = new QGroupBox(QStringLiteral("Valores da prestação"), aba);
    GroupBoxVPrest->setObjectName(QStringLiteral("GroupBoxVPrest"));
    auto* gv = GradeGrupo(GroupBoxVPrest);
    EditVTPrest = EditValor(GroupBoxVPrest, QStringLiteral("EditVTPrest"), 18);
    EditVRec = EditValor(GroupBoxVPrest, QStringLiteral("EditVRec"), 18);
    LabelCompTotal = Rotulo(GroupBoxVPrest, QStringLiteral("LabelCompTotal"), QStringLiteral("Componentes: R$ 0,00"));
    Campo(gv, 0, 0, QStringLiteral("Valor total da prestação"), EditVTPrest);
    Campo(gv, 0, 1, QStringLiteral("Valor a Receber"), EditVRec);
    gv->addWidget(LabelCompTotal, 1, 2);
    gv->setColumnStretch(2, 1);
    arranjo->addWidget(GroupBoxVPrest);

    GroupBoxComp = new QGroupBox(QStringLiteral("Componentes do valor da prestação"), aba);
    GroupBoxComp->setObjectName(QStringLiteral("GroupBoxComp"));
    auto* lc = new QVBoxLayout(GroupBoxComp);
    // The buffer belongs to the view and not to the page, because CarregaComp, ConfiguraGradeComp
    // and the two buttons keep using it after this method ends.
    BufComp = new QStandardItemModel(this);
    DBGridComp = VendasTela::Grade(GroupBoxComp, BufComp);
    DBGridComp->setObjectName(QStringLiteral("DBGridComp"));
    NFCadastroTela::ConfiguraGrade(DBGridComp, ColunasComp());
    lc->addWidget(DBGridComp, 1);
    auto* linha = new QGridLayout();
    EditCompXNome = Edit(GroupBoxComp, QStringLiteral("EditCompXNome"));
    EditCompXNome->setMaxLength(15);
    EditCompVComp = EditValor(GroupBoxComp, QStringLiteral("EditCompVComp"), 18);
    btnCompAdicionar = VendasTela::Botao(GroupBoxComp, QStringLiteral("btnCompAdicionar"), QStringLiteral("Adicionar"),
                                         QStringLiteral("Adicionar"), [this] { btnCompAdicionarClick(); });
    btnCompExcluir = VendasTela::Botao(GroupBoxComp, QStringLiteral("btnCompExcluir"), QStringLiteral("Excluir"),
                                       QStringLiteral("Excluir"), [this] { btnCompExcluirClick(); });
    Campo(linha, 0, 0, QStringLiteral("Nome do componente"), EditCompXNome);
    Campo(linha, 0, 1, QStringLiteral("Valor"), EditCompVComp);
    linha->addWidget(btnCompAdicionar, 1, 2);
    linha->addWidget(btnCompExcluir, 1, 3);
    linha->setColumnStretch(0, 2);
    linha->setColumnStretch(1, 1);
    lc->addLayout(linha);
    arranjo->addWidget(GroupBoxComp, 1);

    ::LigaSaida(EditVTPrest, [this](QObject*) { EditVTPrestExit(); });
    LigaSaida(EditCompXNome, &TPadraoView::PadraoTextoExit);
    for (QLineEdit* e : {EditVTPrest, EditVRec, EditCompVComp}) LigaTecla(e, &TPadraoView::PadraoValorKeyPress);
    // EditVTPrest is left out on purpose: its own exit handler already calls PadraoValorExit
    // before it refreshes the IBS/CBS base and the document total.
    for (QLineEdit* e : {EditVRec, EditCompVComp}) LigaSaida(e, &TPadraoView::PadraoValorExit);
    return aba;
}

// Builds the ICMS tab with each field that some CST can need. Which of them accept input is
// decided later by HabilitaICMS for the upper group and by HabilitaPartilha for the lower one, so
// a new field here must also be handled there, in CarregaValores and in the MontaValores that
// takes the CT-e.
QWidget* TCTCadastroView::MontaICMS()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetICMS"));
    auto* arranjo = new QVBoxLayout(aba);

    GroupBoxICMS = new QGroupBox(QStringLiteral("ICMS"), aba);
    GroupBoxICMS->setObjectName(QStringLiteral("GroupBoxICMS"));
    auto* gi = GradeGrupo(GroupBoxICMS);
    ComboBoxICMSCST = Combo(GroupBoxICMS, QStringLiteral("ComboBoxICMSCST"));
    EditICMSPRedBC = EditValor(GroupBoxICMS, QStringLiteral("EditICMSPRedBC"), 10);
    EditICMSVBC = EditValor(GroupBoxICMS, QStringLiteral("EditICMSVBC"), 18);
    EditICMSPICMS = EditValor(GroupBoxICMS, QStringLiteral("EditICMSPICMS"), 10);
    EditICMSVICMS = EditValor(GroupBoxICMS, QStringLiteral("EditICMSVICMS"), 18);
    EditICMSVCred = EditValor(GroupBoxICMS, QStringLiteral("EditICMSVCred"), 18);
    EditICMSVBCSTRet = EditValor(GroupBoxICMS, QStringLiteral("EditICMSVBCSTRet"), 18);
    EditICMSPICMSSTRet = EditValor(GroupBoxICMS, QStringLiteral("EditICMSPICMSSTRet"), 10);
    EditICMSVICMSSTRet = EditValor(GroupBoxICMS, QStringLiteral("EditICMSVICMSSTRet"), 18);
    EditICMSVICMSDeson = EditValor(GroupBoxICMS, QStringLiteral("EditICMSVICMSDeson"), 18);
    EditICMSCBenef = Edit(GroupBoxICMS, QStringLiteral("EditICMSCBenef"));
    EditICMSCBenef->setMaxLength(10);
    Campo(gi, 0, 0, QStringLiteral("Classificação tributária (CST)"), ComboBoxICMSCST, 3);
    Campo(gi, 1, 0, QStringLiteral("% redução da BC"), EditICMSPRedBC);
    Campo(gi, 1, 1, QStringLiteral("Valor da BC do ICMS"), EditICMSVBC);
    Campo(gi, 1, 2, QStringLiteral("Alíquota do ICMS (%)"), EditICMSPICMS);
    Campo(gi, 1, 3, QStringLiteral("Valor do ICMS"), EditICMSVICMS);
    Campo(gi, 2, 0, QStringLiteral("Crédito outorgado/presumido"), EditICMSVCred);
    Campo(gi, 2, 1, QStringLiteral("Valor da BC do ICMS ST retido"), EditICMSVBCSTRet);
    Campo(gi, 2, 2, QStringLiteral("Alíquota do ICMS ST (%)"), EditICMSPICMSSTRet);
    Campo(gi, 2, 3, QStringLiteral("Valor do ICMS ST retido"), EditICMSVICMSSTRet);
    Campo(gi, 3, 0, QStringLiteral("Valor do ICMS desonerado"), EditICMSVICMSDeson);
    Campo(gi, 3, 1, QStringLiteral("Código de benefício fiscal"), EditICMSCBenef);
    for (int c = 0; c < 4; ++c) gi->setColumnStretch(c, 1);
    arranjo->addWidget(GroupBoxICMS);

    GroupBoxICMSUFFim = new QGroupBox(QStringLiteral("Partilha do ICMS - UF de término (ICMSUFFim) - Só nas prestações "
                                                     "interestaduais para não contribuinte do ICMS."),
                                      aba);
    GroupBoxICMSUFFim->setObjectName(QStringLiteral("GroupBoxICMSUFFim"));
    auto* gp = GradeGrupo(GroupBoxICMSUFFim);
    EditDifVBCUFFim = EditValor(GroupBoxICMSUFFim, QStringLiteral("EditDifVBCUFFim"), 18);
    EditDifPFCPUFFim = EditValor(GroupBoxICMSUFFim, QStringLiteral("EditDifPFCPUFFim"), 10);
    EditDifPICMSUFFim = EditValor(GroupBoxICMSUFFim, QStringLiteral("EditDifPICMSUFFim"), 10);
    EditDifPICMSInter = EditValor(GroupBoxICMSUFFim, QStringLiteral("EditDifPICMSInter"), 10);
    EditDifVFCPUFFim = EditValor(GroupBoxICMSUFFim, QStringLiteral("EditDifVFCPUFFim"), 18);
    EditDifVICMSUFFim = EditValor(GroupBoxICMSUFFim, QStringLiteral("EditDifVICMSUFFim"), 18);
    EditDifVICMSUFIni = EditValor(GroupBoxICMSUFFim, QStringLiteral("EditDifVICMSUFIni"), 18);
    Campo(gp, 0, 0, QStringLiteral("VBC na UF de término"), EditDifVBCUFFim);
    Campo(gp, 0, 1, QStringLiteral("Alíquota do FCP (%)"), EditDifPFCPUFFim);
    Campo(gp, 0, 2, QStringLiteral("Alíq int UF término (%)"), EditDifPICMSUFFim);
    Campo(gp, 0, 3, QStringLiteral("Alíq interestadual (%)"), EditDifPICMSInter);
    Campo(gp, 1, 0, QStringLiteral("Valor do FCP"), EditDifVFCPUFFim);
    Campo(gp, 1, 1, QStringLiteral("Valor ICMS UF término"), EditDifVICMSUFFim);
    Campo(gp, 1, 2, QStringLiteral("Valor ICMS UF início"), EditDifVICMSUFIni);
    for (int c = 0; c < 4; ++c) gp->setColumnStretch(c, 1);
    arranjo->addWidget(GroupBoxICMSUFFim);
    arranjo->addStretch(1);

    for (QLineEdit* e : {EditICMSPRedBC, EditICMSVBC, EditICMSPICMS, EditICMSVICMS, EditICMSVCred, EditICMSVBCSTRet,
                         EditICMSPICMSSTRet, EditICMSVICMSSTRet, EditICMSVICMSDeson, EditDifVBCUFFim, EditDifPFCPUFFim,
                         EditDifPICMSUFFim, EditDifPICMSInter, EditDifVFCPUFFim, EditDifVICMSUFFim, EditDifVICMSUFIni}) {
        LigaSaida(e, &TPadraoView::PadraoValorExit);
        LigaTecla(e, &TPadraoView::PadraoValorKeyPress);
    }
    for (QLineEdit* e : {EditICMSVBC, EditICMSPICMS})
        ::LigaSaida(e, [this](QObject* s) { EditICMSBaseAliquotaExit(s); });
    // The activated signal fires only when the user picks an item, not when code changes the
    // index. Loading a CT-e can therefore select its CST without running HabilitaICMS, which would
    // zero fields. With currentIndexChanged the selection made during loading would trigger it.
    connect(ComboBoxICMSCST, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxICMSCSTChange(); });
    return aba;
}

// Builds the IBS/CBS tab. The edits are more than display: the calculation methods read their
// operands from the text of these fields and write the results back to them, so the screen itself
// holds the state of the calculation.
QWidget* TCTCadastroView::MontaIBSCBS()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetIBSCBS"));
    auto* arranjo = new QVBoxLayout(aba);

    GroupBoxIBSCBS = new QGroupBox(QStringLiteral("IBS / CBS"), aba);
    GroupBoxIBSCBS->setObjectName(QStringLiteral("GroupBoxIBSCBS"));
    auto* gc = GradeGrupo(GroupBoxIBSCBS);
    ComboBoxIBSCBSCST = Combo(GroupBoxIBSCBS, QStringLiteral("ComboBoxIBSCBSCST"));
    ComboBoxIBSCBSCClassTrib = Combo(GroupBoxIBSCBS, QStringLiteral("ComboBoxIBSCBSCClassTrib"));
    Campo(gc, 0, 0, QStringLiteral("CST"), ComboBoxIBSCBSCST);
    Campo(gc, 0, 1, QStringLiteral("Classificação (cClassTrib)"), ComboBoxIBSCBSCClassTrib);
    gc->setColumnStretch(0, 1);
    gc->setColumnStretch(1, 1);
    arranjo->addWidget(GroupBoxIBSCBS);

    GroupBoxIBSCBSValores = new QGroupBox(QStringLiteral("Base, alíquotas e valores"), aba);
    GroupBoxIBSCBSValores->setObjectName(QStringLiteral("GroupBoxIBSCBSValores"));
    auto* gv = GradeGrupo(GroupBoxIBSCBSValores);
    EditIBSCBSVBC = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSVBC"), 18);
    EditIBSCBSPIBSUF = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSPIBSUF"), 10);
    EditIBSCBSPRedIBS = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSPRedIBS"), 10);
    EditIBSCBSPAliqEfetIBSUF = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSPAliqEfetIBSUF"), 10);
    EditIBSCBSVIBSUF = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSVIBSUF"), 18);
    EditIBSCBSPIBSMun = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSPIBSMun"), 10);
    EditIBSCBSPAliqEfetIBSMun = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSPAliqEfetIBSMun"), 10);
    EditIBSCBSVIBSMun = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSVIBSMun"), 18);
    EditIBSCBSVIBS = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSVIBS"), 18);
    EditIBSCBSPCBS = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSPCBS"), 10);
    EditIBSCBSPRedCBS = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSPRedCBS"), 10);
    EditIBSCBSPAliqEfetCBS = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSPAliqEfetCBS"), 10);
    EditIBSCBSVCBS = EditValor(GroupBoxIBSCBSValores, QStringLiteral("EditIBSCBSVCBS"), 18);
    Campo(gv, 0, 0, QStringLiteral("Base de cálculo"), EditIBSCBSVBC);
    Campo(gv, 1, 0, QStringLiteral("% IBS UF"), EditIBSCBSPIBSUF);
    Campo(gv, 1, 1, QStringLiteral("% redução IBS"), EditIBSCBSPRedIBS);
    Campo(gv, 1, 2, QStringLiteral("% efetiva IBS UF"), EditIBSCBSPAliqEfetIBSUF);
    Campo(gv, 1, 3, QStringLiteral("Valor IBS UF"), EditIBSCBSVIBSUF);
    Campo(gv, 2, 0, QStringLiteral("% IBS Município"), EditIBSCBSPIBSMun);
    Campo(gv, 2, 2, QStringLiteral("% efetiva IBS Mun."), EditIBSCBSPAliqEfetIBSMun);
    Campo(gv, 2, 3, QStringLiteral("Valor IBS Município"), EditIBSCBSVIBSMun);
    Campo(gv, 2, 4, QStringLiteral("Valor total do IBS"), EditIBSCBSVIBS);
    Campo(gv, 3, 0, QStringLiteral("% CBS"), EditIBSCBSPCBS);
    Campo(gv, 3, 1, QStringLiteral("'% redução CBS"), EditIBSCBSPRedCBS);
    Campo(gv, 3, 2, QStringLiteral("% efetiva CBS"), EditIBSCBSPAliqEfetCBS);
    Campo(gv, 3, 3, QStringLiteral("Valor da CBS"), EditIBSCBSVCBS);
    for (int c = 0; c < 5; ++c) gv->setColumnStretch(c, 1);
    arranjo->addWidget(GroupBoxIBSCBSValores);
    arranjo->addStretch(1);

    // The search finds each QLineEdit under the group, so it has to run after they are created. An
    // edit added to this group above gets the key handler with no change here, but its exit
    // handler still has to be chosen below.
    for (QLineEdit* e : GroupBoxIBSCBSValores->findChildren<QLineEdit*>()) LigaTecla(e, &TPadraoView::PadraoValorKeyPress);
    // The exit handlers differ in how far a change travels. Base, nominal rates and reductions may
    // redo effective rates and then the amounts; an effective rate redoes only the amounts; the UF
    // and municipality amounts redo only the IBS sum and the document total; VIBS and VCBS are
    // just formatted.
    for (QLineEdit* e : {EditIBSCBSVBC, EditIBSCBSPIBSUF, EditIBSCBSPRedIBS, EditIBSCBSPIBSMun, EditIBSCBSPCBS,
                         EditIBSCBSPRedCBS})
        ::LigaSaida(e, [this](QObject* s) { EditIBSCBSExit(s); });
    for (QLineEdit* e : {EditIBSCBSPAliqEfetIBSUF, EditIBSCBSPAliqEfetIBSMun, EditIBSCBSPAliqEfetCBS})
        ::LigaSaida(e, [this](QObject* s) { EditIBSCBSAliqEfetExit(s); });
    for (QLineEdit* e : {EditIBSCBSVIBSUF, EditIBSCBSVIBSMun})
        ::LigaSaida(e, [this](QObject* s) { EditIBSCBSValorExit(s); });
    for (QLineEdit* e : {EditIBSCBSVIBS, EditIBSCBSVCBS}) LigaSaida(e, &TPadraoView::PadraoValorExit);
    // Here too activated limits the handlers to choices made by the user. CarregaCClassTrib
    // changes the index of the second combo by code, and that must not start
    // ComboBoxIBSCBSCClassTribChange in the middle of a CST change.
    connect(ComboBoxIBSCBSCST, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxIBSCBSCSTChange(); });
    connect(ComboBoxIBSCBSCClassTrib, qOverload<int>(&QComboBox::activated), this,
            [this] { ComboBoxIBSCBSCClassTribChange(); });
    return aba;
}

// --- valores da prestação e componentes -------------------------------------------------------

void TCTCadastroView::EditVTPrestExit()
{
    PadraoValorExit(EditVTPrest);
    // Copies the total into the IBS/CBS base with no test for a change, so leaving the field also
    // replaces a base typed by hand. The formatting comes first because the base is read from the
    // text of this edit.
    CarregaBaseIBSCBS();
    // Needed although the calculation above also ends in this total: CarregaBaseIBSCBS returns at
    // once when the values group is disabled, and the document total would then keep the old
    // VTPrest.
    AtualizaTotalDocumento();
}

void TCTCadastroView::ConfiguraGradeComp()
{
    // QStandardItemModel::clear drops the headers along with the rows, so the columns have to be
    // applied to the grid again.
    BufComp->clear();
    NFCadastroTela::MostraGrade(DBGridComp, BufComp, ColunasComp());
}

void TCTCadastroView::CarregaComp()
{
    // Reads the components of the current CT-e again and derives the count, the total and the
    // state of the delete button from the buffer. It runs after each successful inclusion or
    // deletion, so these three follow the stored rows.
    NovoCTCompModel()->get(*BufComp, FID);
    NFCadastroTela::MostraGrade(DBGridComp, BufComp, ColunasComp());
    QtdComp = BufComp->rowCount();
    // The sum is only shown for comparison. It is not copied to EditVTPrest, so components of
    // 100,00 and 50,00 show 150,00 here while the total of the service stays as typed.
    const Currency total = VendasTela::Soma(BufComp, QStringLiteral("VCOMP"));
    LabelCompTotal->setText(QStringLiteral("Componentes: R$ ") + total.ParaTextoBR(2, true));
    btnCompExcluir->setEnabled(QtdComp > 0);
}

void TCTCadastroView::btnCompAdicionarClick()
{
    // Components go to the model straight away under FID, unlike the other fields of the tab,
    // which wait for MontaValores to collect them. A CT-e not yet saved has no positive FID to
    // attach them to.
    if (FID <= 0) {
        Tools->Aviso(TituloAviso("btnCompAdicionarClick"), QStringLiteral("Grave o CT-e antes de incluir componentes do valor!"));
        return;
    }
    // When the inclusion is refused, the method leaves before clearing the edits, so what the user
    // typed stays on screen to be corrected.
    if (!NovoCTCompModel()->adiciona(FID, EditCompXNome->text(), Valor(EditCompVComp))) return;
    CarregaComp();
    EditCompXNome->clear();
    EditCompVComp->setText(Texto(Currency(), 2));
    // Focus returns to the name so that several components can be entered in a row.
    EditCompXNome->setFocus();
}

void TCTCadastroView::btnCompExcluirClick()
{
    if (FID <= 0 || QtdComp <= 0) return;
    // With no current row the index falls back to 0, the first row. The confirmation below shows
    // the component's name, so the user sees which one was taken.
    const int linha = std::max(0, VendasTela::LinhaAtual(DBGridComp));
    const int id = VendasTela::Inteiro(BufComp, linha, QStringLiteral("ID"));
    // A row without a positive ID cannot be identified for removal, so nothing is asked or
    // deleted.
    if (id <= 0) return;
    QString nome = VendasTela::Texto(BufComp, linha, QStringLiteral("XNOME")).trimmed();
    if (nome.isEmpty()) nome = QStringLiteral("selecionado");
    if (!Tools->Confirma(QStringLiteral("Excluir componente"),
                         QStringLiteral("O componente \"%1\" será removido do CT-e. Confirma?").arg(nome)))
        return;
    // The grid is reloaded only when the removal is reported as done; otherwise the rows, the
    // count and the total stay as they were.
    if (NovoCTCompModel()->remove(id)) CarregaComp();
}

// --- ICMS e partilha --------------------------------------------------------------------------

void TCTCadastroView::ComboBoxICMSCSTChange()
{
    HabilitaICMS();
}

void TCTCadastroView::HabilitaICMS()
{
    // A negative ID means that no CST is chosen. None of the tests below accepts it, so all the
    // fields end up disabled and cleared.
    const int cst = IDEscolhido(ComboBoxICMSCST);
    // Switching a field off also zeroes it. MontaValores reads the edits whether or not they are
    // enabled, so an amount left from the previous CST would otherwise be stored with the new one.
    auto liga = [](QLineEdit* e, bool ligado) {
        e->setEnabled(ligado);
        if (!ligado) e->setText(Texto(Currency(), 2));
    };
    // For example, 20 opens base, rate, amount and base reduction; 60 opens VCred and the three
    // retained ST fields; 90 opens the first four plus VCred; 40 opens none of these. All four
    // also get the desoneration and benefit fields handled below.
    const bool proprio = cst == 0 || cst == 20 || cst == 90 || cst == 91;
    for (QLineEdit* e : {EditICMSVBC, EditICMSPICMS, EditICMSVICMS}) liga(e, proprio);
    liga(EditICMSPRedBC, cst == 20 || cst == 90 || cst == 91);
    liga(EditICMSVCred, cst == 60 || cst == 90);
    for (QLineEdit* e : {EditICMSVBCSTRet, EditICMSPICMSSTRet, EditICMSVICMSSTRet}) liga(e, cst == 60);
    // 99 is treated like no choice, which agrees with MontaValores: it stores 99 when nothing is
    // selected. The benefit code is text, so it is cleared instead of going through the lambda,
    // which writes a formatted zero.
    const bool deson = cst >= 0 && cst != 99;
    liga(EditICMSVICMSDeson, deson);
    EditICMSCBenef->setEnabled(deson);
    if (!deson) EditICMSCBenef->clear();
}

void TCTCadastroView::HabilitaPartilha()
{
    const QString ini = ComboBoxMunIniUF->currentText().trimmed();
    const QString fim = ComboBoxMunFimUF->currentText().trimmed();
    // The conditions follow the title of the group: an interstate service, so both UFs are filled
    // and differ, and a taker with indicator 9. SP to RJ with 9 opens the group; SP to SP, or a UF
    // still blank, closes it.
    const bool ligado = !ini.isEmpty() && !fim.isEmpty() && ini != fim && IDEscolhido(ComboBoxIndIEToma) == 9;
    GroupBoxICMSUFFim->setEnabled(ligado);
    // Disabling the group box blocks input but keeps the text, and MontaValores would still
    // collect it. The seven fields are zeroed so that no share is stored for a service that has
    // none.
    if (!ligado)
        for (QLineEdit* e : {EditDifVBCUFFim, EditDifPFCPUFFim, EditDifPICMSUFFim, EditDifPICMSInter, EditDifVFCPUFFim,
                             EditDifVICMSUFFim, EditDifVICMSUFIni})
            e->setText(Texto(Currency(), 2));
}

// --- IBS/CBS ----------------------------------------------------------------------------------

bool TCTCadastroView::CSTIBSCBSTemGrupo(int cst) const
{
    // CST 0 has the values group in every Modelo. Beyond it, 200 counts only in Modelo 57 and 222
    // only in 67, so 200 in Modelo 67 answers false, as does a negative CST.
    if (cst == 0) return true;
    if (Modelo == 57) return cst == 200;
    if (Modelo == 67) return cst == 222;
    return false;
}

void TCTCadastroView::HabilitaIBSCBS()
{
    const int cst = IDEscolhido(ComboBoxIBSCBSCST);
    // Three things must hold: a CST is chosen, a cClassTrib is present, and the pair of CST and
    // Modelo carries values. A missing cClassTrib closes the group even for CST 0.
    const bool ativo =
        cst >= 0 && !ComboBoxIBSCBSCClassTrib->currentText().trimmed().isEmpty() && CSTIBSCBSTemGrupo(cst);
    // Testing ativo first keeps a negative ID away from the cast, where -1 would turn into 65535.
    const bool reducao = ativo && CSTComReducao(uint16_t(cst));
    // CarregaBaseIBSCBS looks at this enabled state to decide whether to calculate, so the callers
    // run this method before it.
    GroupBoxIBSCBSValores->setEnabled(ativo);
    for (QLineEdit* e : {EditIBSCBSPRedIBS, EditIBSCBSPRedCBS, EditIBSCBSPAliqEfetIBSUF, EditIBSCBSPAliqEfetIBSMun,
                         EditIBSCBSPAliqEfetCBS})
        e->setEnabled(reducao);
    // Also applies to an active CST without reduction: the group stays open with base and nominal
    // rates, but reductions and effective rates go back to zero.
    if (!reducao) ZeraReducoes();
    // Without the group nothing may remain to be collected by MontaValores. Amounts are shown with
    // two decimals and rates with four, the same scales used on exit and on loading.
    if (!ativo) {
        for (QLineEdit* e : {EditIBSCBSVBC, EditIBSCBSVIBSUF, EditIBSCBSVIBSMun, EditIBSCBSVCBS, EditIBSCBSVIBS})
            e->setText(Texto(Currency(), 2));
        for (QLineEdit* e : {EditIBSCBSPIBSUF, EditIBSCBSPIBSMun, EditIBSCBSPCBS}) e->setText(Texto(Currency(), 4));
    }
    // The IBS and CBS amounts may just have been zeroed, and they are part of the document total.
    AtualizaTotalDocumento();
}

void TCTCadastroView::ZeraReducoes()
{
    for (QLineEdit* e : {EditIBSCBSPRedIBS, EditIBSCBSPRedCBS, EditIBSCBSPAliqEfetIBSUF, EditIBSCBSPAliqEfetIBSMun,
                         EditIBSCBSPAliqEfetCBS})
        e->setText(Texto(Currency(), 4));
}

void TCTCadastroView::CarregaCClassTrib()
{
    // The current code is kept before the list is replaced, so that a change of CST preserves the
    // cClassTrib when the new list also has it.
    const QString atual = ComboBoxIBSCBSCClassTrib->currentText().trimmed();
    // Emptied before being handed over to be filled, so that the tooltip cannot find descriptions
    // from the previous CST.
    DescricoesCClassTrib.clear();
    TListaCombo lista =
        NovoFiscalController()->CarregaComboBoxCClassTrib(IDEscolhido(ComboBoxIBSCBSCST), Modelo, &DescricoesCClassTrib);
    lista.Inicio = TListaCombo::TInicio::Nenhum;
    PoeNoCombo(ComboBoxIBSCBSCClassTrib, lista);
    NFCadastroTela::LocalizaNoCombo(ComboBoxIBSCBSCClassTrib, atual);
    if (ComboBoxIBSCBSCClassTrib->currentIndex() < 0) {
        const int n = ComboBoxIBSCBSCClassTrib->count();
        // Fallback when the earlier code is not in the new list: exactly two entries select the
        // second, any other non-empty list selects the first, and an empty list selects nothing.
        // So 2 entries give index 1, 5 give 0 and none gives -1.
        ComboBoxIBSCBSCClassTrib->setCurrentIndex(n == 2 ? 1 : (n > 0 ? 0 : -1));
    }
    AtualizaHintCClassTrib();
}

void TCTCadastroView::AtualizaHintCClassTrib()
{
    const QString codigo = ComboBoxIBSCBSCClassTrib->currentText().trimmed();
    QString descricao;
    if (!codigo.isEmpty())
        for (const QString& linha : DescricoesCClassTrib)
            if (linha.section(QLatin1Char('='), 0, 0).trimmed() == codigo) {
                // Each line has the form code=description. Only the first equals sign separates
                // them: section from 1 onwards returns the whole remainder, so in "X=a=b" the code
                // is X and the description is "a=b".
                descricao = linha.section(QLatin1Char('='), 1);
                break;
            }
    ComboBoxIBSCBSCClassTrib->setToolTip(
        descricao.isEmpty() ? QStringLiteral("cClassTrib - classificação tributária do IBS/CBS; sem ela o grupo não sai no XML")
                            : QStringLiteral("cClassTrib - ") + codigo + QStringLiteral(" - ") + descricao);
}

void TCTCadastroView::AplicaReducoesCClassTrib()
{
    Currency redIBS;
    Currency redCBS;
    // The reductions belong to the cClassTrib and replace whatever is in the two edits. This has
    // to run before HabilitaIBSCBS, which zeroes them again when the CST admits no reduction.
    NovoFiscalController()->ReducoesCClassTrib(ComboBoxIBSCBSCClassTrib->currentText().trimmed(), redIBS, redCBS);
    EditIBSCBSPRedIBS->setText(Texto(redIBS, 4));
    EditIBSCBSPRedCBS->setText(Texto(redCBS, 4));
}

void TCTCadastroView::CarregaBaseIBSCBS()
{
    // A closed group keeps the zeros written by HabilitaIBSCBS. In Qt a widget also reports itself
    // disabled when a parent is, so a disabled page stops the recalculation as well.
    if (!GroupBoxIBSCBSValores->isEnabled()) return;
    EditIBSCBSVBC->setText(Texto(Valor(EditVTPrest), 2));
    // Starts the whole chain: effective rates, the three amounts, the IBS sum and, at its end, the
    // document total.
    AtualizaAliqEfetivas();
}

void TCTCadastroView::AtualizaAliqEfetivas()
{
    // With no CST selected the ID is negative, and the cast to uint16_t would turn it into a large
    // code. Raising it to 0 makes "none" follow the path of CST 0.
    if (CSTComReducao(uint16_t(std::max(0, IDEscolhido(ComboBoxIBSCBSCST))))) {
        CalculaAliqEfetiva(EditIBSCBSPIBSUF, EditIBSCBSPRedIBS, EditIBSCBSPAliqEfetIBSUF);
        CalculaAliqEfetiva(EditIBSCBSPIBSMun, EditIBSCBSPRedIBS, EditIBSCBSPAliqEfetIBSMun);
        CalculaAliqEfetiva(EditIBSCBSPCBS, EditIBSCBSPRedCBS, EditIBSCBSPAliqEfetCBS);
    } else {
        ZeraReducoes();
    }
    CalculaValoresIBSCBS();
}

// Applies the reduction as a percentage of the rate, not as points taken from it: a rate of 0,1000
// with a reduction of 60 gives 0,1000 x (1 - 0,60) = 0,0400. Zero keeps the rate and 100 cancels
// it. The result is stored as text with four decimals, and CalculaValoresIBSCBS starts from that
// text.
void TCTCadastroView::CalculaAliqEfetiva(QLineEdit* aliquota, QLineEdit* reducao, QLineEdit* resultado)
{
    const Currency cem(100);
    resultado->setText(Texto(Valor(aliquota) * (Currency(1) - Valor(reducao) / cem), 4));
}

void TCTCadastroView::CalculaValoresIBSCBS()
{
    const Currency base = Valor(EditIBSCBSVBC);
    const bool reducao = CSTComReducao(uint16_t(std::max(0, IDEscolhido(ComboBoxIBSCBSCST))));
    // With a reduction the effective rates are used, otherwise the nominal ones. ZeraReducoes
    // leaves the effective rates at zero when there is no reduction, so reading them in that case
    // would zero all the amounts.
    const Currency uf = Valor(reducao ? EditIBSCBSPAliqEfetIBSUF : EditIBSCBSPIBSUF);
    const Currency mun = Valor(reducao ? EditIBSCBSPAliqEfetIBSMun : EditIBSCBSPIBSMun);
    const Currency cbs = Valor(reducao ? EditIBSCBSPAliqEfetCBS : EditIBSCBSPCBS);
    const Currency cem(100);
    // With a base of 1000,00, an IBS UF rate of 0,1000 and a CBS rate of 0,9000, the amounts are
    // 1,00 and 9,00. Any amounts typed by hand are overwritten here.
    EditIBSCBSVIBSUF->setText(Texto(uf * base / cem, 2));
    EditIBSCBSVIBSMun->setText(Texto(mun * base / cem, 2));
    EditIBSCBSVCBS->setText(Texto(cbs * base / cem, 2));
    SomaIBS();
}

void TCTCadastroView::SomaIBS()
{
    // Adds the amounts as shown, already with two decimals, so the total always matches the two
    // parts on screen. It is also the entry point when only one of those parts was edited.
    EditIBSCBSVIBS->setText(Texto(Valor(EditIBSCBSVIBSUF) + Valor(EditIBSCBSVIBSMun), 2));
    AtualizaTotalDocumento();
}

void TCTCadastroView::AtualizaTotalDocumento()
{
    // IBS and CBS are added on top of the service: 1000,00 + 1,00 + 9,00 gives 1010,00. A CST
    // without values still totals 1000,00, because its amounts are zero, but with no CST or no
    // cClassTrib the field shows zero and not VTPrest.
    if (IDEscolhido(ComboBoxIBSCBSCST) >= 0 && !ComboBoxIBSCBSCClassTrib->currentText().trimmed().isEmpty())
        EditVTotDFe->setText(Texto(Valor(EditVTPrest) + Valor(EditIBSCBSVIBS) + Valor(EditIBSCBSVCBS), 2));
    else
        EditVTotDFe->setText(Texto(Currency(), 2));
}

void TCTCadastroView::ComboBoxIBSCBSCSTChange()
{
    // The order matters: the list depends on the CST, the reductions on the code selected in that
    // list, HabilitaIBSCBS may zero those reductions, and the base is copied only if the group
    // ended up enabled.
    CarregaCClassTrib();
    AplicaReducoesCClassTrib();
    HabilitaIBSCBS();
    CarregaBaseIBSCBS();
}

void TCTCadastroView::ComboBoxIBSCBSCClassTribChange()
{
    // The list depends on the CST and the Modelo, not on this choice, so it is not reloaded. The
    // remaining steps keep the order used for a change of CST.
    AtualizaHintCClassTrib();
    AplicaReducoesCClassTrib();
    HabilitaIBSCBS();
    CarregaBaseIBSCBS();
}

void TCTCadastroView::EditIBSCBSExit(QObject* sender)
{
    auto* e = qobject_cast<QLineEdit*>(sender);
    if (!e) return;
    // The base is an amount with two decimals; the other fields wired to this handler are
    // percentages with four.
    e->setText(Tools->FormataValorTexto(e->text(), e == EditIBSCBSVBC ? 2 : 4, false));
    if (CSTComReducao(uint16_t(std::max(0, IDEscolhido(ComboBoxIBSCBSCST))))) {
        // Only the effective rates that depend on the edited field are redone, so one adjusted by
        // hand in another line survives. The IBS reduction serves both UF and municipality and
        // redoes two; the base redoes none.
        if (e == EditIBSCBSPIBSUF || e == EditIBSCBSPRedIBS)
            CalculaAliqEfetiva(EditIBSCBSPIBSUF, EditIBSCBSPRedIBS, EditIBSCBSPAliqEfetIBSUF);
        if (e == EditIBSCBSPIBSMun || e == EditIBSCBSPRedIBS)
            CalculaAliqEfetiva(EditIBSCBSPIBSMun, EditIBSCBSPRedIBS, EditIBSCBSPAliqEfetIBSMun);
        if (e == EditIBSCBSPCBS || e == EditIBSCBSPRedCBS)
            CalculaAliqEfetiva(EditIBSCBSPCBS, EditIBSCBSPRedCBS, EditIBSCBSPAliqEfetCBS);
    } else {
        ZeraReducoes();
    }
    // Runs on every exit, with or without a change, and replaces the three amounts.
    CalculaValoresIBSCBS();
}

void TCTCadastroView::EditICMSBaseAliquotaExit(QObject* sender)
{
    auto* e = qobject_cast<QLineEdit*>(sender);
    if (!e) return;
    // Só o que o usuário digitou agora refaz o valor: abrir um CT-e e passar
    // pela base não desfaz o valor do ICMS acertado à mão.
    const bool digitado = e->isModified();
    PadraoValorExit(e);
    if (!digitado) return;
    // A base of 1000,00 at 12,00 gives 120,00. EditICMSPRedBC takes no part in the sum: the base
    // is used as it stands in the field.
    EditICMSVICMS->setText(Texto(Valor(EditICMSVBC) * Valor(EditICMSPICMS) / Currency(100), 2));
}

void TCTCadastroView::EditIBSCBSAliqEfetExit(QObject* sender)
{
    auto* e = qobject_cast<QLineEdit*>(sender);
    if (!e) return;
    e->setText(Tools->FormataValorTexto(e->text(), 4, false));
    // The typed effective rate is accepted as it is, and the nominal rate and the reduction are
    // not worked back from it. Calling AtualizaAliqEfetivas here would overwrite what the user has
    // just entered.
    CalculaValoresIBSCBS();
}

void TCTCadastroView::EditIBSCBSValorExit(QObject* sender)
{
    auto* e = qobject_cast<QLineEdit*>(sender);
    if (!e) return;
    e->setText(Tools->FormataValorTexto(e->text(), 2, false));
    // A hand-adjusted amount changes only the sum and the document total. Recalculating from base
    // and rate would undo the adjustment.
    SomaIBS();
}

// --- carga e coleta ---------------------------------------------------------------------------

void TCTCadastroView::CarregaValores(const std::shared_ptr<ICT>& ct)
{
    EditVTPrest->setText(Texto(ct->GetVTPREST(), 2));
    EditVRec->setText(Texto(ct->GetVREC(), 2));

    SelecionaID(ComboBoxICMSCST, ct->GetICMS_CST());
    // CST 91 keeps its reduction, base, rate and amount in separate OUTRAUF fields, but the screen
    // has one set of edits for both cases. MontaValores makes the same split when storing, and the
    // two must stay in step.
    const bool outraUF = ct->GetICMS_CST() == 91;
    EditICMSPRedBC->setText(Texto(outraUF ? ct->GetICMS_PREDBC_OUTRAUF() : ct->GetICMS_PREDBC(), 2));
    EditICMSVBC->setText(Texto(outraUF ? ct->GetICMS_VBC_OUTRAUF() : ct->GetICMS_VBC(), 2));
    EditICMSPICMS->setText(Texto(outraUF ? ct->GetICMS_PICMS_OUTRAUF() : ct->GetICMS_PICMS(), 2));
    EditICMSVICMS->setText(Texto(outraUF ? ct->GetICMS_VICMS_OUTRAUF() : ct->GetICMS_VICMS(), 2));
    EditICMSVCred->setText(Texto(ct->GetICMS_VCRED(), 2));
    EditICMSVBCSTRet->setText(Texto(ct->GetICMS_VBCSTRET(), 2));
    EditICMSPICMSSTRet->setText(Texto(ct->GetICMS_PICMSSTRET(), 2));
    EditICMSVICMSSTRet->setText(Texto(ct->GetICMS_VICMSSTRET(), 2));
    EditICMSVICMSDeson->setText(Texto(ct->GetICMS_VICMSDESON(), 2));
    EditICMSCBenef->setText(ct->GetICMS_CBENEF());
    EditDifVBCUFFim->setText(Texto(ct->GetDIF_VBCUFFIM(), 2));
    EditDifPFCPUFFim->setText(Texto(ct->GetDIF_PFCPUFFIM(), 2));
    EditDifPICMSUFFim->setText(Texto(ct->GetDIF_PICMSUFFIM(), 2));
    EditDifPICMSInter->setText(Texto(ct->GetDIF_PICMSINTER(), 2));
    EditDifVFCPUFFim->setText(Texto(ct->GetDIF_VFCPUFFIM(), 2));
    EditDifVICMSUFFim->setText(Texto(ct->GetDIF_VICMSUFFIM(), 2));
    EditDifVICMSUFIni->setText(Texto(ct->GetDIF_VICMSUFINI(), 2));

    // A CT-e without the group is shown from a newly created one. It serves only for reading here
    // and is not attached to the CT-e; MontaValores does that when collecting.
    const auto g = ct->GetIBSCBS() ? ct->GetIBSCBS() : NovoCTIBSCBS();
    SelecionaID(ComboBoxIBSCBSCST, g->GetCST());
    // A stored CST that is not in the combo falls back to the first item, so that the list below
    // is loaded for a selection that exists.
    if (ComboBoxIBSCBSCST->currentIndex() < 0) ComboBoxIBSCBSCST->setCurrentIndex(0);
    // Clears the code of the CT-e shown before. CarregaCClassTrib tries to keep the current code,
    // and without this it could carry one over from another document.
    ComboBoxIBSCBSCClassTrib->setCurrentIndex(-1);
    CarregaCClassTrib();
    // The list had to be loaded first for the stored code to be found in it. This replaces the
    // fallback choice made by CarregaCClassTrib, and so the tooltip is refreshed again.
    NFCadastroTela::LocalizaNoCombo(ComboBoxIBSCBSCClassTrib, g->GetCCLASSTRIB());
    AtualizaHintCClassTrib();
    // The stored figures are shown without recalculating, which keeps amounts that were adjusted
    // by hand. Calling CarregaBaseIBSCBS or AtualizaAliqEfetivas here would replace them.
    EditIBSCBSVBC->setText(Texto(g->GetVBC(), 2));
    EditIBSCBSPIBSUF->setText(Texto(g->GetPIBSUF(), 4));
    EditIBSCBSPRedIBS->setText(Texto(g->GetPRED_IBS(), 4));
    EditIBSCBSPAliqEfetIBSUF->setText(Texto(g->GetPALIQEFET_IBSUF(), 4));
    EditIBSCBSVIBSUF->setText(Texto(g->GetVIBSUF(), 2));
    EditIBSCBSPIBSMun->setText(Texto(g->GetPIBSMUN(), 4));
    EditIBSCBSPAliqEfetIBSMun->setText(Texto(g->GetPALIQEFET_IBSMUN(), 4));
    EditIBSCBSVIBSMun->setText(Texto(g->GetVIBSMUN(), 2));
    EditIBSCBSVIBS->setText(Texto(g->GetVIBS(), 2));
    EditIBSCBSPCBS->setText(Texto(g->GetPCBS(), 4));
    EditIBSCBSPRedCBS->setText(Texto(g->GetPRED_CBS(), 4));
    EditIBSCBSPAliqEfetCBS->setText(Texto(g->GetPALIQEFET_CBS(), 4));
    EditIBSCBSVCBS->setText(Texto(g->GetVCBS(), 2));
}

// Counterpart of CarregaValores: moves the screen into the CT-e. It reads every field whether or
// not it is enabled and relies on the Habilita methods having zeroed those that do not apply.
void TCTCadastroView::MontaValores(const std::shared_ptr<ICT>& ct)
{
    ct->SetVTPREST(Valor(EditVTPrest));
    ct->SetVREC(Valor(EditVRec));

    const int escolhido = IDEscolhido(ComboBoxICMSCST);
    // No selection is stored as 99, and INDSN becomes 1 in exactly that case. An ID of 0 is a real
    // CST, so the test is for negative and not for zero.
    const int cst = escolhido < 0 ? 99 : escolhido;
    ct->SetICMS_CST(int16_t(cst));
    ct->SetICMS_INDSN(cst == 99 ? 1 : 0);
    const Currency predbc = Valor(EditICMSPRedBC);
    const Currency vbc = Valor(EditICMSVBC);
    const Currency picms = Valor(EditICMSPICMS);
    const Currency vicms = Valor(EditICMSVICMS);
    if (cst == 91) {
        ct->SetICMS_PREDBC_OUTRAUF(predbc);
        ct->SetICMS_VBC_OUTRAUF(vbc);
        ct->SetICMS_PICMS_OUTRAUF(picms);
        ct->SetICMS_VICMS_OUTRAUF(vicms);
    } else {
        ct->SetICMS_PREDBC(predbc);
        ct->SetICMS_VBC(vbc);
        ct->SetICMS_PICMS(picms);
        ct->SetICMS_VICMS(vicms);
    }
    ct->SetICMS_VCRED(Valor(EditICMSVCred));
    ct->SetICMS_VBCSTRET(Valor(EditICMSVBCSTRet));
    ct->SetICMS_VICMSSTRET(Valor(EditICMSVICMSSTRet));
    ct->SetICMS_PICMSSTRET(Valor(EditICMSPICMSSTRet));
    ct->SetICMS_VICMSDESON(Valor(EditICMSVICMSDeson));
    ct->SetICMS_CBENEF(EditICMSCBenef->text().trimmed());
    ct->SetDIF_VBCUFFIM(Valor(EditDifVBCUFFim));
    ct->SetDIF_PFCPUFFIM(Valor(EditDifPFCPUFFim));
    ct->SetDIF_PICMSUFFIM(Valor(EditDifPICMSUFFim));
    ct->SetDIF_PICMSINTER(Valor(EditDifPICMSInter));
    ct->SetDIF_VFCPUFFIM(Valor(EditDifVFCPUFFim));
    ct->SetDIF_VICMSUFFIM(Valor(EditDifVICMSUFFim));
    ct->SetDIF_VICMSUFINI(Valor(EditDifVICMSUFIni));

    // An existing group is reused, so whatever it holds beyond the fields set below is kept. A
    // CT-e without one receives a new group even when no CST was chosen.
    auto g = ct->GetIBSCBS();
    if (!g) {
        g = NovoCTIBSCBS();
        ct->SetIBSCBS(g);
    }
    g->SetCST(int16_t(IDEscolhido(ComboBoxIBSCBSCST)));
    g->SetCCLASSTRIB(ComboBoxIBSCBSCClassTrib->currentText().trimmed());
    g->SetVBC(Valor(EditIBSCBSVBC));
    g->SetPIBSUF(Valor(EditIBSCBSPIBSUF));
    g->SetPRED_IBS(Valor(EditIBSCBSPRedIBS));
    g->SetPALIQEFET_IBSUF(Valor(EditIBSCBSPAliqEfetIBSUF));
    g->SetVIBSUF(Valor(EditIBSCBSVIBSUF));
    g->SetPIBSMUN(Valor(EditIBSCBSPIBSMun));
    g->SetPALIQEFET_IBSMUN(Valor(EditIBSCBSPAliqEfetIBSMun));
    g->SetVIBSMUN(Valor(EditIBSCBSVIBSMun));
    g->SetVIBS(Valor(EditIBSCBSVIBS));
    g->SetPCBS(Valor(EditIBSCBSPCBS));
    g->SetPRED_CBS(Valor(EditIBSCBSPRedCBS));
    g->SetPALIQEFET_CBS(Valor(EditIBSCBSPAliqEfetCBS));
    g->SetVCBS(Valor(EditIBSCBSVCBS));
}
