/*
 * Builds the form of one tax rule, loads it and saves it. The constructor creates the fields and
 * lists every decimal box in FValores, which later drives the clearing, loading and saving of
 * those boxes. Iniciar fills the fixed combos and asks the controller for the reference lists;
 * PreencheReferencias puts these in their combos and has to run before MostraCadastro, which
 * selects the saved values in them. FCarregando silences the combo handlers while code, not the
 * user, changes them. Saving copies the fields to a new rule object and hands it to the
 * controller.
 */
#include "masterdata/view.trib_cadastro.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "widgets/QuorNavegador.h"
#include "masterdata/model.trib.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString ClasseTribCadastroView = QStringLiteral("TTribCadastroView");
// Also the fallback of AtualizaDicaCClassTrib, shown when the chosen code has no description in
// the list.
const QString DicaCClassTrib =
    QStringLiteral("cClassTrib - código de classificação tributária do IBS/CBS; sem ele o grupo não sai no XML");

// A janela principal vista pela carga das referências.
class TJanelaTribPrincipal final : public IJanelaTrib {
public:
    // Gives the form that should receive the reference lists, looked up at the time of the call.
    // It is null when there is no navigator, when another screen is open or when the open frame is
    // not this form, so lists that arrive after the user has left find no target.
    IDestinoReferenciasTrib* CadastroTribAtual() override
    {
        INavegador* nav = Navegador();
        if (!nav || nav->TelaAberta() != TTelaId::RegraFiscalCadastro) return nullptr;
        return qobject_cast<TTribCadastroView*>(nav->FrameAberto());
    }
    void DesligaCarregando() override
    {
        if (IAvisosJanela* avisos = AvisosJanela()) avisos->Carregando(false, false);
    }
};

QString Texto4(Currency v)
{
    // Must produce text that LeValor can read back, with a comma before the decimals, in the same
    // shape as the "0,0000" set by the constructor.
    return v.ParaTextoBR(4, false);
}

} // namespace

std::shared_ptr<IJanelaTrib> NovaJanelaTribPrincipal()
{
    return std::make_shared<TJanelaTribPrincipal>();
}

TTribCadastroView::TTribCadastroView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("TribCadastroView"));
    // Registers the main window only when no window has been defined, so one set earlier by other
    // code stays in use.
    if (!JanelaTrib()) DefineJanelaTrib(NovaJanelaTribPrincipal());

    auto* arranjo = new QVBoxLayout(this);
    LabelTitulo = new QLabel(QStringLiteral("Cadastro de regras fiscais:"), this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    arranjo->addWidget(LabelTitulo);
    PageControlCampos = new QTabWidget(this);
    PageControlCampos->setObjectName(QStringLiteral("PageControlCampos"));
    arranjo->addWidget(PageControlCampos, 1);

    auto* basicos = new QWidget();
    basicos->setObjectName(QStringLiteral("TabBasicos"));
    auto* combustiveis = new QWidget();
    combustiveis->setObjectName(QStringLiteral("TabCombustiveis"));
    PageControlCampos->addTab(basicos, QStringLiteral("Básicos"));
    PageControlCampos->addTab(combustiveis, QStringLiteral("Combustíveis e Lubrificantes"));
    auto* gradeB = new QGridLayout(basicos);
    auto* gradeC = new QGridLayout(combustiveis);

    // Cada campo ocupa uma célula (rótulo em cima); quatro por linha.
    struct TPosicao {
        // n counts grid cells, not fields: a field two cells wide adds 2, and cells skipped at the
        // end of a line count too.
        QGridLayout* grade;
        int n = 0;
    };
    TPosicao pb{gradeB}, pc{gradeC};
    // Places a label and its field in the next free cells and returns the label, which the
    // constructor needs later to hide some pairs. The field must already have its object name,
    // because the label's name is made from it.
    auto poe = [](TPosicao& p, const QString& rotulo, QWidget* campo, int largura = 1) -> QLabel* {
        auto* l = new QLabel(rotulo);
        // Cuts the prefix "Edit" (4 letters) or "ComboBox" (8) and puts "Label" in its place:
        // EditMVA gives LabelMVA and ComboBoxCFOP gives LabelCFOP. A field with another prefix
        // would lose 8 letters.
        l->setObjectName(QStringLiteral("Label") + campo->objectName().mid(campo->objectName().startsWith(QLatin1String("Edit")) ? 4 : 8));
        // The buddy is also the way back from a label to its field when the hidden pairs are
        // treated below.
        l->setBuddy(campo);
        // Um campo largo que não cabe no fim da linha começa a seguinte.
        if (p.n % 4 + largura > 4) p.n += 4 - p.n % 4;
        // Each line of fields uses two grid rows, labels above and fields below. The IBS / CBS CST
        // combo, two cells wide, comes when n is 23: 3 + 2 passes 4, so n moves to 24, the label
        // goes to row 12, column 0, and the field to row 13.
        const int linha = (p.n / 4) * 2;
        const int coluna = p.n % 4;
        p.grade->addWidget(l, linha, coluna, 1, largura);
        p.grade->addWidget(campo, linha + 1, coluna, 1, largura);
        p.n += largura;
        return l;
    };
    auto combo = [this](QComboBox*& c, const char* nome) {
        c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->setEditable(false);
        return c;
    };
    auto edit = [this](QLineEdit*& e, const char* nome, int limite) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        // A limit of 0 leaves the default maximum length of QLineEdit in place.
        if (limite > 0) e->setMaxLength(limite);
        return e;
    };
    // Caixa de valor: só teclas de número e 4 casas ao sair.
    auto valor = [&](TPosicao& p, QLineEdit*& e, const char* nome, const QString& rotulo,
                     Currency (ITrib::*get)() const, void (ITrib::*set)(Currency), int limite = 10) -> QLabel* {
        edit(e, nome, limite);
        LigaTecla(e, &TPadraoView::PadraoValorKeyPress);
        LigaSaida(e, &TPadraoView::PadraoValor4Exit);
        // Ties the box to its getter and setter in ITrib. A decimal box created without this entry
        // would be neither loaded nor saved, and the order of the entries is the order in which
        // btnSalvarClick checks the boxes.
        FValores.push_back({e, rotulo, get, set});
        return poe(p, rotulo, e);
    };

    poe(pb, QStringLiteral("Descrição"), edit(EditDescr, "EditDescr", 128), 2);
    poe(pb, QStringLiteral("CFOP"), combo(ComboBoxCFOP, "ComboBoxCFOP"), 2);
    poe(pb, QStringLiteral("ICMS CST / CSOSN"), combo(ComboBoxCSTCSOSN, "ComboBoxCSTCSOSN"), 2);
    poe(pb, QStringLiteral("Origem"), combo(ComboBoxOrigem, "ComboBoxOrigem"), 2);
    valor(pb, EditAliqICMS, "EditAliqICMS", QStringLiteral("Aliq. ICMS %"), &ITrib::GetICMS_PORCENT, &ITrib::SetICMS_PORCENT);
    valor(pb, EditAliqICMSRedBC, "EditAliqICMSRedBC", QStringLiteral("ICMS Red Base"), &ITrib::GetICMS_RED_BC,
          &ITrib::SetICMS_RED_BC, 0);
    valor(pb, EditMVA, "EditMVA", QStringLiteral("MVA %"), &ITrib::GetICMS_MVA, &ITrib::SetICMS_MVA);
    valor(pb, EditAliqICMSST, "EditAliqICMSST", QStringLiteral("Aliq. ICMS ST %"), &ITrib::GetICMS_ST_PORCENT,
          &ITrib::SetICMS_ST_PORCENT);
    valor(pb, EditAliqFCP, "EditAliqFCP", QStringLiteral("Aliq. FCP %"), &ITrib::GetFCP_PORCENT, &ITrib::SetFCP_PORCENT);
    valor(pb, EditAliqFCPST, "EditAliqFCPST", QStringLiteral("Aliq. FCP ST %"), &ITrib::GetFCP_ST_PORCENT,
          &ITrib::SetFCP_ST_PORCENT);
    poe(pb, QStringLiteral("IPI CST"), combo(ComboBoxIPICST, "ComboBoxIPICST"));
    poe(pb, QStringLiteral("IPI Cod. Enquad."), combo(ComboBoxIPICodEnq, "ComboBoxIPICodEnq"));
    valor(pb, EditAliqIPI, "EditAliqIPI", QStringLiteral("Aliq. IPI %"), &ITrib::GetIPI_PORCENT, &ITrib::SetIPI_PORCENT);
    poe(pb, QStringLiteral("PIS CST"), combo(ComboBoxPISCST, "ComboBoxPISCST"), 2);
    valor(pb, EditAliqPIS, "EditAliqPIS", QStringLiteral("Aliq. PIS %"), &ITrib::GetPIS_PORCENT, &ITrib::SetPIS_PORCENT);
    poe(pb, QStringLiteral("COFINS CST"), combo(ComboBoxCOFINSCST, "ComboBoxCOFINSCST"), 2);
    valor(pb, EditAliqCOFINS, "EditAliqCOFINS", QStringLiteral("Aliq. COFINS %"), &ITrib::GetCOFINS_PORCENT,
          &ITrib::SetCOFINS_PORCENT);
    poe(pb, QStringLiteral("IBS / CBS CST"), combo(ComboBoxIBSCBSCST, "ComboBoxIBSCBSCST"), 2);
    valor(pb, EditAliqIBS, "EditAliqIBS", QStringLiteral("Aliq. IBS UF %"), &ITrib::GetIBS_PORCENT, &ITrib::SetIBS_PORCENT);
    valor(pb, EditAliqIBSMun, "EditAliqIBSMun", QStringLiteral("Aliq. IBS Mun %"), &ITrib::GetIBS_MUN_PORCENT,
          &ITrib::SetIBS_MUN_PORCENT);
    valor(pb, EditAliqCBS, "EditAliqCBS", QStringLiteral("Aliq. CBS %"), &ITrib::GetCBS_PORCENT, &ITrib::SetCBS_PORCENT);
    poe(pb, QStringLiteral("C Class Trib"), combo(ComboBoxCClassTrib, "ComboBoxCClassTrib"));
    valor(pb, EditPRedIBS, "EditPRedIBS", QStringLiteral("Red. Aliq. IBS %"), &ITrib::GetIBS_PREDALIQ,
          &ITrib::SetIBS_PREDALIQ);
    valor(pb, EditPRedCBS, "EditPRedCBS", QStringLiteral("Red. Aliq. CBS %"), &ITrib::GetCBS_PREDALIQ,
          &ITrib::SetCBS_PREDALIQ);
    poe(pb, QStringLiteral("IS CST"), combo(ComboBoxISCST, "ComboBoxISCST"), 2);
    valor(pb, EditAliqIS, "EditAliqIS", QStringLiteral("Aliq. IS %"), &ITrib::GetIS_PORCENT, &ITrib::SetIS_PORCENT);
    poe(pb, QStringLiteral("Class Trib IS"), edit(EditCClassTribIS, "EditCClassTribIS", 0));
    // rowCount() is one past the last used row, so the spare height goes to an empty row and the
    // fields stay together at the top.
    gradeB->setRowStretch(gradeB->rowCount(), 1);

    poe(pc, QStringLiteral("ANP"), combo(ComboBoxCOMB_CPRODANP, "ComboBoxCOMB_CPRODANP"), 3);
    poe(pc, QStringLiteral("UF de consumo"), combo(ComboBoxCOMB_UFCONS, "ComboBoxCOMB_UFCONS"));
    valor(pc, EditICMS_ADREM_RET, "EditICMS_ADREM_RET", QStringLiteral("ICMS Ad Rem Ret"), &ITrib::GetICMS_ADREM_RET,
          &ITrib::SetICMS_ADREM_RET);
    valor(pc, EditCOMB_PGLP, "EditCOMB_PGLP", QStringLiteral("GLP %"), &ITrib::GetCOMB_PGLP, &ITrib::SetCOMB_PGLP);
    valor(pc, EditCOMB_PGNN, "EditCOMB_PGNN", QStringLiteral("GN nacional %"), &ITrib::GetCOMB_PGNN, &ITrib::SetCOMB_PGNN);
    valor(pc, EditCOMB_PGNI, "EditCOMB_PGNI", QStringLiteral("GN importado %"), &ITrib::GetCOMB_PGNI, &ITrib::SetCOMB_PGNI);
    valor(pc, EditCOMB_VPART, "EditCOMB_VPART", QStringLiteral("Valor de Partida"), &ITrib::GetCOMB_VPART,
          &ITrib::SetCOMB_VPART);
    // These fields are hidden but still created, and they take part in loading and saving. Their
    // stored values therefore survive when a rule is opened and saved again; removing the widgets
    // would break that.
    QList<QLabel*> ocultos;
    edit(EditCOMB_CODIF, "EditCOMB_CODIF", 21);
    LigaTecla(EditCOMB_CODIF, &TPadraoView::PadraoNumeroKeyPress);
    ocultos << poe(pc, QStringLiteral("CODIF"), EditCOMB_CODIF);
    ocultos << valor(pc, EditCOMB_PMIXGN, "EditCOMB_PMIXGN", QStringLiteral("PMIXGN"), &ITrib::GetCOMB_PMIXGN,
                     &ITrib::SetCOMB_PMIXGN);
    ocultos << valor(pc, EditCOMB_QTEMP, "EditCOMB_QTEMP", QStringLiteral("QTEMP"), &ITrib::GetCOMB_QTEMP,
                     &ITrib::SetCOMB_QTEMP);
    ocultos << valor(pc, EditCIDE_PORCENT, "EditCIDE_PORCENT", QStringLiteral("CIDE %"), &ITrib::GetCIDE_PORCENT,
                     &ITrib::SetCIDE_PORCENT);
    gradeC->setRowStretch(gradeC->rowCount(), 1);
    for (QLabel* l : ocultos) {
        l->hide();
        l->buddy()->hide();
    }

    auto* botoes = new QHBoxLayout();
    btnSalvar = new TBotao(this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnSalvar->SetCaption(QStringLiteral("Salvar"));
    btnSalvar->setToolTip(QStringLiteral("F3 - Salvar"));
    btnFechar = new TBotao(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->SetCaption(QStringLiteral("Fechar"));
    btnFechar->setToolTip(QStringLiteral("Fechar - ESC"));
    botoes->addWidget(btnSalvar);
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    arranjo->addLayout(botoes);
    btnSalvar->OnClick = [this] { btnSalvarClick(); };
    btnFechar->OnClick = [this] { btnFecharClick(); };

    PageControlCampos->setCurrentIndex(0);
    // A new rule starts from these zeros, since MostraCadastro loads nothing unless the mode is 2.
    for (const TCampoValor& c : FValores) c.Edit->setText(QStringLiteral("0,0000"));
    EditCClassTribIS->clear();
    EditCOMB_CODIF->clear();
    DefineDicas();

    // Runs a handler's body and passes any exception to the common handler, so that none leaves
    // through Qt's signal delivery.
    auto protegido = [](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    };
    connect(ComboBoxIBSCBSCST, &QComboBox::currentIndexChanged, this, [this, protegido] {
        // While code fills or selects in the combos this must do nothing; otherwise opening a rule
        // would replace its saved reductions.
        if (FCarregando) return;
        protegido([this] {
            // The list of classes depends on the CST, so it is rebuilt first. That rebuild
            // silences the class combo's own handler, which is why the reductions are applied
            // explicitly afterwards, once, for the class that ended up selected.
            CarregaCClassTrib();
            AplicaReducoes();
        });
    });
    connect(ComboBoxCClassTrib, &QComboBox::currentIndexChanged, this, [this, protegido] {
        if (FCarregando) return;
        protegido([this] {
            AtualizaDicaCClassTrib();
            // Picking another class overwrites both reduction boxes, including values the user
            // typed in them.
            AplicaReducoes();
        });
    });
}

TTribCadastroView::~TTribCadastroView() = default;

void TTribCadastroView::DefineDicas()
{
    const QList<QPair<QWidget*, QString>> dicas{
        {EditDescr, QStringLiteral("Nome da regra como aparece no combo TRIB do item da NF")},
        {ComboBoxCFOP, QStringLiteral("CFOP - código fiscal da operação sugerido para o item")},
        {ComboBoxCSTCSOSN, QStringLiteral("CST / CSOSN - situação tributária do ICMS (CSOSN no Simples Nacional)")},
        {ComboBoxOrigem, QStringLiteral("orig - origem da mercadoria (0 a 8)")},
        {EditAliqICMS, QStringLiteral("pICMS - alíquota do ICMS (%)")},
        {EditAliqICMSRedBC, QStringLiteral("pRedBC - percentual de redução da base do ICMS (%)")},
        {EditMVA, QStringLiteral("pMVAST - margem de valor agregado do ICMS ST (%)")},
        {EditAliqICMSST, QStringLiteral("pICMSST - alíquota do ICMS ST (%)")},
        {EditAliqFCP, QStringLiteral("pFCP - alíquota do Fundo de Combate à Pobreza (%)")},
        {EditAliqFCPST, QStringLiteral("pFCPST - alíquota do FCP retido por ST (%)")},
        {ComboBoxIPICST, QStringLiteral("CST - situação tributária do IPI")},
        {ComboBoxIPICodEnq, QStringLiteral("cEnq - código de enquadramento legal do IPI (3 dígitos, com zeros à esquerda)")},
        {EditAliqIPI, QStringLiteral("pIPI - alíquota do IPI (%)")},
        {ComboBoxPISCST, QStringLiteral("CST - situação tributária do PIS")},
        {EditAliqPIS, QStringLiteral("pPIS - alíquota do PIS (%)")},
        {ComboBoxCOFINSCST, QStringLiteral("CST - situação tributária da COFINS")},
        {EditAliqCOFINS, QStringLiteral("pCOFINS - alíquota da COFINS (%)")},
        {ComboBoxIBSCBSCST, QStringLiteral("IBSCBS/CST - situação tributária do IBS/CBS (reforma tributária)")},
        {EditAliqIBS, QStringLiteral("pIBSUF - alíquota do IBS da parte do ESTADO (%). Em 2026 = 0,1000; em 2027/2028 = 0,0500")},
        {EditAliqIBSMun,
         QStringLiteral("pIBSMun - alíquota do IBS da parte do MUNICÍPIO (%). Em 2026 = 0,0000; em 2027/2028 = 0,0500")},
        {EditAliqCBS, QStringLiteral("pCBS - alíquota da CBS (%)")},
        {EditPRedIBS, QStringLiteral("pRedAliq - % de redução da alíquota do IBS (grupo gRed). Vem do cClassTrib; só o CST "
                                     "200 (e o 515 na NF-e) tem redução. 100 = alíquota zero (cesta básica)")},
        {EditPRedCBS, QStringLiteral("pRedAliq - % de redução da alíquota da CBS (grupo gRed). Pode ser diferente do IBS: o "
                                     "cClassTrib 200025 é 60 no IBS e 100 na CBS")},
        {ComboBoxCClassTrib, DicaCClassTrib},
        {ComboBoxISCST, QStringLiteral("CST do Imposto Seletivo; hoje só é gravado no cadastro e no item, ainda não vai no XML")},
        {EditAliqIS, QStringLiteral("Alíquota do Imposto Seletivo (%), gravada no item como IS_PALIQ")},
        {EditCClassTribIS, QStringLiteral("Classificação tributária do Imposto Seletivo, gravada no item como IS_CCLASSTRIB")},
        {ComboBoxCOMB_CPRODANP, QStringLiteral("cProdANP - código do produto na ANP; a descANP vai junto no XML")},
        {ComboBoxCOMB_UFCONS, QStringLiteral("UFCons - sigla da UF de consumo do combustível")},
        {EditICMS_ADREM_RET, QStringLiteral("adRemICMSRet - alíquota ad rem retida pela distribuidora, em reais por unidade "
                                            "(CST 61); sugerida no item e editável lá")},
        {EditCOMB_PGLP, QStringLiteral("pGLP - percentual de GLP derivado de petróleo no produto (%)")},
        {EditCOMB_PGNN, QStringLiteral("pGNn - percentual de gás natural nacional no produto (%)")},
        {EditCOMB_PGNI, QStringLiteral("pGNi - percentual de gás natural importado no produto (%)")},
        {EditCOMB_VPART, QStringLiteral("vPart - valor de partida do produto, exigido nos itens de GLP")},
    };
    for (const auto& d : dicas) d.first->setToolTip(d.second);
    AtivaHints(this);
}

void TTribCadastroView::Iniciar()
{
    try {
        if (IAvisosJanela* avisos = AvisosJanela()) {
            avisos->Carregando(true, false);
            avisos->MostraProgresso(1, 0, QStringLiteral("Carregando tributação..."), QString());
            avisos->Redesenha();
        }
        auto c = NovoFiscalController();
        // Filling a combo changes its current index, which would run the IBS/CBS handlers before
        // all the lists are in place.
        FCarregando = true;
        PoeNoCombo(ComboBoxCSTCSOSN, c->CarregaComboBoxCSTICMS());
        PoeNoCombo(ComboBoxOrigem, c->CarregaComboBoxOrigem());
        PoeNoCombo(ComboBoxIPICST, c->CarregaComboBoxCSTIPI());
        PoeNoCombo(ComboBoxPISCST, c->CarregaComboBoxCSTPISCOFINS());
        PoeNoCombo(ComboBoxCOFINSCST, c->CarregaComboBoxCSTPISCOFINS());
        PoeNoCombo(ComboBoxIBSCBSCST, c->CarregaComboBoxCSTIBSCBS());
        PoeNoCombo(ComboBoxISCST, c->CarregaComboBoxCSTIS());
        FCarregando = false;
        // Reads the CST selected in ComboBoxIBSCBSCST, so it can only come after that combo has
        // been filled.
        CarregaCClassTrib();
        // The waiting notice stays on when this call returns normally; MostraCadastro turns it off
        // at the end, or DesligaCarregando does.
        c->CarregaReferencias();
    } catch (const std::exception& e) {
        // If the flag stayed raised after a failure, the two combo handlers would remain silent
        // for as long as the form lives.
        FCarregando = false;
        if (IAvisosJanela* avisos = AvisosJanela()) avisos->Carregando(false, false);
        Tools->Erro(Local(ClasseTribCadastroView, QStringLiteral("Iniciar"), __LINE__),
                    QStringLiteral("Erro ao carregar a tela de tributação!") + QuebraMensagem + QStringLiteral("Erro: ") +
                        TextoErro(e));
    }
}

// FCarregando is not needed here because none of these four combos has a change handler connected
// by the constructor. They must be filled before CarregaCadastro runs, since it selects the rule's
// values among their items.
void TTribCadastroView::PreencheReferencias(const TListaCombo& cfop, const TListaCombo& cenq, const TListaCombo& anp,
                                            const TListaCombo& uf)
{
    PoeNoCombo(ComboBoxCFOP, cfop);
    PoeNoCombo(ComboBoxIPICodEnq, cenq);
    PoeNoCombo(ComboBoxCOMB_CPRODANP, anp);
    PoeNoCombo(ComboBoxCOMB_UFCONS, uf);
}

void TTribCadastroView::MostraCadastro()
{
    try {
        // Mode 2 is editing. In other modes the boxes keep the values from the constructor.
        if (FModo == 2) CarregaCadastro();
    } catch (const std::exception& e) {
        FCarregando = false;
        Tools->Erro(Local(ClasseTribCadastroView, QStringLiteral("MostraCadastro"), __LINE__),
                    QStringLiteral("Erro ao finalizar a tela de tributação!") + QuebraMensagem + QStringLiteral("Erro: ") +
                        TextoErro(e));
    }
    // Placed after the try block so that the waiting notice goes away whether the load worked or
    // failed.
    if (IAvisosJanela* avisos = AvisosJanela()) avisos->Carregando(false, false);
    // Com a tela como contexto: a chamada some se a tela for destruída antes.
    QTimer::singleShot(0, this, [this] { FocaDescricao(); });
}

void TTribCadastroView::FocaDescricao()
{
    // The call comes through the event loop, and by then the user may have opened another screen
    // or another instance of this form, from which the focus must not be taken. Without a
    // navigator the check is skipped.
    if (INavegador* nav = Navegador(); nav && (nav->TelaAberta() != TTelaId::RegraFiscalCadastro || nav->FrameAberto() != this)) return;
    PageControlCampos->setCurrentIndex(0);
    if (EditDescr->isEnabled()) EditDescr->setFocus();
}

void TTribCadastroView::CarregaCadastro()
{
    std::shared_ptr<ITrib> t;
    NovoTribModel()->DefinirID(FID).find(t);
    // Kept so that btnSalvarClick can send back the version the user actually opened, not one read
    // at the time of saving.
    VersaoCarregada = t->GetVERSAO();

    // Has to be raised before the IBS/CBS combos are touched, because their handlers would write
    // the reductions of the class over the saved ones.
    FCarregando = true;
    // Turns a stored text code into a combo ID. " 5102 " gives 5102, while an empty text or one
    // with letters gives the fallback, which is 5102 for the CFOP and 0 for the other codes.
    auto numero = [](const QString& texto, int seNao) {
        bool ok = false;
        const int n = texto.trimmed().toInt(&ok);
        return ok ? n : seNao;
    };
    EditDescr->setText(t->GetDESCR());
    SelecionaComboID(ComboBoxCFOP, numero(t->GetCFOP(), 5102));
    SelecionaComboID(ComboBoxOrigem, t->GetICMS_ORIGEM());
    SelecionaComboID(ComboBoxCSTCSOSN, t->GetICMS_CST());
    SelecionaComboID(ComboBoxIPICST, t->GetIPI_CST());
    SelecionaComboID(ComboBoxPISCST, t->GetPIS_CST());
    SelecionaComboID(ComboBoxCOFINSCST, t->GetCOFINS_CST());
    SelecionaComboID(ComboBoxISCST, t->GetIS_CST());
    SelecionaComboID(ComboBoxIPICodEnq, numero(t->GetIPI_CENQ(), 0));
    SelecionaComboID(ComboBoxCOMB_CPRODANP, numero(t->GetCOMB_CPRODANP(), 0));
    LocalizaCombo(ComboBoxCOMB_UFCONS, t->GetCOMB_UFCONS());
    // Get is a pointer to a member function of ITrib, called on the loaded rule, so each box shows
    // the value of the getter it was registered with.
    for (const TCampoValor& c : FValores) c.Edit->setText(Texto4(((*t).*c.Get)()));
    EditCClassTribIS->setText(t->GetCCLASSTRIB_IS());
    EditCOMB_CODIF->setText(t->GetCOMB_CODIF());

    // As reduções gravadas ficam como estão: não são recalculadas ao abrir.
    SelecionaComboID(ComboBoxIBSCBSCST, t->GetIBSCBS_CST());
    // The classes are listed for the CST selected just above, so the saved class can be found only
    // after this rebuild. FCarregando comes back from the call still true, because
    // CarregaCClassTrib restores the value it found.
    CarregaCClassTrib();
    LocalizaCombo(ComboBoxCClassTrib, t->GetCCLASSTRIB());
    AtualizaDicaCClassTrib();
    FCarregando = false;
}

void TTribCadastroView::CarregaCClassTrib()
{
    // Saves the flag instead of simply lowering it at the end, since this also runs in the middle
    // of CarregaCadastro, where the handlers must stay silent after the return.
    const bool carregando = FCarregando;
    FCarregando = true;
    // Read before the list is replaced, so that the user's class is kept when the new CST also has
    // it.
    const QString atual = ComboBoxCClassTrib->currentText().trimmed();
    PoeNoCombo(ComboBoxCClassTrib, NovoFiscalController()->CarregaComboBoxCClassTrib(ComboID(ComboBoxIBSCBSCST),
                                                                                     55, &DescricoesCClassTrib));
    // findText returns -1 when the old class is not in the new list, and the first item is then
    // selected. With an empty list, index 0 does not exist and nothing is selected.
    const int i = atual.isEmpty() ? -1 : ComboBoxCClassTrib->findText(atual);
    ComboBoxCClassTrib->setCurrentIndex(i >= 0 ? i : 0);
    FCarregando = carregando;
    // The combo's handler was silenced during the rebuild, so the tip has to be updated by hand.
    AtualizaDicaCClassTrib();
}

void TTribCadastroView::AtualizaDicaCClassTrib()
{
    const QString cod = ComboBoxCClassTrib->currentText().trimmed();
    // The "=" is part of the search so that a code does not match a longer one that starts with
    // it: "2000=" does not match a line starting with "200025=".
    const QString prefixo = cod + QLatin1Char('=');
    QString descricao;
    bool achou = false;
    if (!cod.isEmpty()) {
        for (const QString& l : DescricoesCClassTrib) {
            if (!l.startsWith(prefixo)) continue;
            // What follows the "=" is the description. A line "200025=Texto" gives the tip
            // "cClassTrib - 200025 - Texto", and the first matching line wins.
            descricao = l.mid(prefixo.size());
            achou = true;
            break;
        }
    }
    ComboBoxCClassTrib->setToolTip(achou ? QStringLiteral("cClassTrib - ") + cod + QStringLiteral(" - ") + descricao
                                         : DicaCClassTrib);
}

void TTribCadastroView::AplicaReducoes()
{
    Currency ibs, cbs;
    // The controller returns the two percentages through ibs and cbs. They are kept apart because
    // the IBS and the CBS can have different reductions for the same class.
    NovoFiscalController()->ReducoesCClassTrib(ComboBoxCClassTrib->currentText().trimmed(), ibs, cbs);
    EditPRedIBS->setText(Texto4(ibs));
    EditPRedCBS->setText(Texto4(cbs));
}

bool TTribCadastroView::LeValor(QLineEdit* edit, const QString& rotulo, Currency& valor)
{
    QString t = edit->text().trimmed();
    // Dots are taken as thousands separators and the comma as the decimal mark, so "1.250,75" is
    // converted as "1250,75".
    t.remove(QLatin1Char('.'));
    if (t.isEmpty()) {
        // An empty box counts as zero and is accepted without a warning.
        valor = Currency();
        return true;
    }
    const std::optional<Currency> v = Currency::DeTexto(t, QLatin1Char(','));
    if (v) {
        valor = *v;
        return true;
    }
    Tools->Aviso(Local(ClasseTribCadastroView, QStringLiteral("btnSalvarClick"), __LINE__),
                 QStringLiteral("Informe um valor numérico válido em \"") + rotulo + QStringLiteral("\"!"));
    // A box on the tab that is not showing, or one of the hidden boxes, is not visible and does
    // not get the focus.
    if (edit->isVisible()) edit->setFocus();
    return false;
}

void TTribCadastroView::btnSalvarClick()
{
    // Sem CFOP escolhido (a regra tinha um CFOP fora da tabela) a regra não é
    // gravada: o CFOP vai para cada item das notas emitidas com ela.
    if (ComboID(ComboBoxCFOP) < 1) {
        Tools->Aviso(Local(ClasseTribCadastroView, QStringLiteral("btnSalvarClick"), __LINE__),
                     QStringLiteral("Selecione um CFOP da lista para a regra fiscal!"));
        // The CFOP combo is on the first tab, which must be in front before the combo can take the
        // focus.
        PageControlCampos->setCurrentIndex(0);
        ComboBoxCFOP->setFocus();
        return;
    }
    // The values go to a new object, so giving up halfway because of an invalid box leaves nothing
    // changed outside this method.
    auto t = NovoTrib();
    t->SetID(FID);
    t->SetVERSAO(VersaoCarregada);
    for (const TCampoValor& c : FValores) {
        Currency v;
        // Stops at the first invalid box. LeValor has already shown the warning, so the user sees
        // one message at a time.
        if (!LeValor(c.Edit, c.Rotulo, v)) return;
        ((*t).*c.Set)(v);
    }
    t->SetDESCR(EditDescr->text());
    t->SetCFOP(QString::number(ComboID(ComboBoxCFOP)));
    t->SetICMS_CST(int16_t(ComboID(ComboBoxCSTCSOSN)));
    t->SetICMS_ORIGEM(int16_t(ComboID(ComboBoxOrigem)));
    t->SetIPI_CST(int16_t(ComboID(ComboBoxIPICST)));
    // Saves the displayed text, not the ID: the code has leading zeros, and a number would lose
    // them, turning "001" into 1. CarregaCadastro does the reverse and converts the text to a
    // number to find the item.
    t->SetIPI_CENQ(ComboBoxIPICodEnq->currentText());
    t->SetPIS_CST(int16_t(ComboID(ComboBoxPISCST)));
    t->SetCOFINS_CST(int16_t(ComboID(ComboBoxCOFINSCST)));
    t->SetIBSCBS_CST(int16_t(ComboID(ComboBoxIBSCBSCST)));
    t->SetCCLASSTRIB(ComboBoxCClassTrib->currentText().trimmed());
    t->SetIS_CST(int16_t(ComboID(ComboBoxISCST)));
    t->SetCCLASSTRIB_IS(EditCClassTribIS->text());
    t->SetCOMB_CPRODANP(QString::number(ComboID(ComboBoxCOMB_CPRODANP)));
    t->SetCOMB_UFCONS(ComboBoxCOMB_UFCONS->currentText());
    t->SetCOMB_CODIF(EditCOMB_CODIF->text());
    // FModo goes along with the rule, so the controller knows whether the form was opened for a
    // new rule or to edit one.
    NovoFiscalController()->DefinirModo(FModo).DefinirTrib(t).SalvaTributacao();
}

void TTribCadastroView::btnFecharClick()
{
    // Sends the rule's ID with the request, as the list places its current row by ID when it
    // loads.
    NovoFiscalController()->DefinirID(FID).AbreTributacoes();
}
