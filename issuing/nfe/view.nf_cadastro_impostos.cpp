// Tela de edição da NF: a aba "Outras Tributações" com os impostos de um item
// (ICMS com FCP, ST, ST retido, crédito do Simples e o monofásico; PIS,
// COFINS e IPI; combustível e CIDE; pedido, devolução, unidade tributável e
// encargos do item; IBS/CBS e IS). A aba mostra o item selecionado na grade
// e só é editável com um item gravado aberto para edição; as contas entre os
// campos correm enquanto o usuário digita e o que a tela mostra é o que se
// grava.
#include "issuing/nfe/view.nf_cadastro.h"

#include "data/QuorCore.h"
#include "widgets/libCombos.h"
#include "data/QuorDB.h"
#include "issuing/nfe/dbo.nf_item.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "issuing/nfe/view.nf_cadastro_apoio.h"
#include "masterdata/controller.fiscal.h"
#include "widgets/view.vendas_comum.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace VendasTela;
using namespace NFCadastroTela;

namespace {

// Text form used by the tax boxes. The boxes are also the working memory of the calculations: one
// method writes with Numero and the next reads with LeValor. The number of decimals chosen here is
// therefore the precision that the next step sees.
QString Numero(Currency valor, int casas)
{
    return valor.ParaTextoBR(casas, false);
}

// n ÷ d (d > 0) em inteiro; a metade vai para longe do zero ou, com `par`,
// para o vizinho par.
int64_t Divide(__int128 n, __int128 d, bool par)
{
    // Integer division truncates toward zero, so the remainder has the sign of n and is compared
    // by its absolute value. Doubling it avoids a fraction: 5 ÷ 2 leaves 1, and 1 × 2 equals the
    // divisor, so it is an exact half. With par it stays 2, and 7 ÷ 2 goes from 3 to 4; without
    // par, 5 ÷ 2 gives 3 and -5 ÷ 2 gives -3.
    __int128 q = n / d;
    const __int128 r = n % d;
    const __int128 dobro = (r < 0 ? -r : r) * 2;
    // The direction comes from n and not from q, because a small negative such as -1 ÷ 2 truncates
    // to a q of 0, which has lost the sign.
    if (dobro > d || (dobro == d && (!par || (q % 2) != 0))) q += n < 0 ? -1 : 1;
    return int64_t(q);
}

// taxa% da base, sem arredondar no meio, com 2 casas (metade para longe do zero).
Currency PercentualDe(Currency taxa, Currency base)
{
    // Bruto holds the value times 10,000, so the product of two raw values divided by 100,000,000
    // is the percentage in cents; the final × 100 returns to the raw scale. For 18% of 100,03:
    // 180000 × 1000300 ÷ 100000000 = 1800,54, rounded to 1801 cents, or 18,01. The product is
    // taken in 128 bits because it can exceed 64.
    return Currency::DeBruto(Divide(__int128(base.Bruto()) * taxa.Bruto(), __int128(100000000), false) * 100);
}

// taxa% da base com 4 casas (metade para o par).
Currency PercentualDe4(Currency taxa, Currency base)
{
    // Dividing by 1,000,000 keeps four decimals: 18% of 100,03 gives 18,0054 here against 18,01 in
    // PercentualDe. CalculaICMSST needs this because it still subtracts another amount before
    // showing two decimals.
    return Currency::DeBruto(Divide(__int128(base.Bruto()) * taxa.Bruto(), __int128(1000000), true));
}

// base × (1 + sinal × pct ÷ 100) com 4 casas (metade para o par).
Currency AplicaFator(Currency base, Currency pct, int sinal)
{
    // cem is 100% in raw units, so no fraction appears before the single rounding. A base of
    // 1.000,00 with 40 and sinal 1 becomes 1.400,00; with 10 and sinal -1 it becomes 900,00. A
    // reduction above 100 would give a negative result, which is why the callers that reduce a
    // base wrap it in NaoNegativo.
    const __int128 cem = __int128(100) * Currency::Escala;
    return Currency::DeBruto(Divide(__int128(base.Bruto()) * (cem + sinal * __int128(pct.Bruto())), cem, true));
}

// Turns a negative amount into zero, for bases and taxes that cannot go below it.
Currency NaoNegativo(Currency v)
{
    return v < Currency() ? Currency() : v;
}

// CSTs do IBS/CBS com redução de alíquota.
bool CSTComReducao(int cst)
{
    // This test decides which set of rates is in force. With these codes the effective rates are
    // used; with other codes the nominal rates are used and the reduction fields are zeroed.
    // CalculaAliquotasIBSCBS, CalculaValoresIBSCBS and EditIBSCBSExit must agree on it.
    return cst == 200 || cst == 515;
}

// Monta os campos de um grupo em linhas de `porLinha` colunas (rótulo em cima).
class TMontaGrupo {
public:
    // The object is a short-lived helper on the stack of MontaTributacao, but the group box it
    // creates belongs to its Qt parent, so the widgets outlive it. Fields appear in the order in
    // which the methods are called.
    TMontaGrupo(QWidget* pai, const QString& titulo, int porLinha) : m_porLinha(porLinha)
    {
        Grupo = new QGroupBox(titulo, pai);
        m_grade = new QGridLayout(Grupo);
        m_grade->setVerticalSpacing(2);
    }
    // The right alignment is more than appearance: MontaTributacao finds the numeric boxes by it
    // and gives them the key filter and the formatting on exit. A numeric field created through
    // Texto would miss both.
    QLineEdit* Valor(const QString& nome, const QString& legenda)
    {
        auto* e = Edit(Grupo, nome);
        e->setAlignment(Qt::AlignRight);
        e->setText(QStringLiteral("0,00"));
        Poe(legenda, e);
        return e;
    }
    QLineEdit* Texto(const QString& nome, const QString& legenda)
    {
        auto* e = Edit(Grupo, nome);
        Poe(legenda, e);
        return e;
    }
    QComboBox* Lista(const QString& nome, const QString& legenda, int largura = 1)
    {
        auto* c = Combo(Grupo, nome);
        // Without this policy the combo would ask for the width of its longest item, and the long
        // fiscal descriptions would stretch the tab. Twelve characters is the minimum; the layout
        // can still give it more.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(12);
        Poe(legenda, c, largura);
        return c;
    }
    // Places a label and, right below it, its field. When the width does not fit in what is left
    // of the line, the field moves to the next one: in a group of 4, two combos of width 2 fill
    // the first line and the third opens the second.
    void Poe(const QString& legenda, QWidget* w, int largura = 1)
    {
        if (m_coluna + largura > m_porLinha) {
            m_coluna = 0;
            ++m_linha;
        }
        auto* rotulo = new QLabel(legenda, Grupo);
        // The buddy link is also how MontaTributacao later finds the label of a field that has to
        // be hidden.
        rotulo->setBuddy(w);
        m_grade->addWidget(rotulo, m_linha * 2, m_coluna, 1, largura);
        m_grade->addWidget(w, m_linha * 2 + 1, m_coluna, 1, largura);
        m_coluna += largura;
    }
    QGroupBox* Grupo = nullptr;

private:
    QGridLayout* m_grade = nullptr;
    int m_porLinha = 4;
    int m_linha = 0;
    int m_coluna = 0;
};

} // namespace

// --- montagem --------------------------------------------------------------------------------------

QWidget* TNFCadastroView::MontaTributacao()
{
    // Builds the tab in a fixed sequence: create the groups, place them on the pages, then connect
    // the handlers, and finally leave the fields disabled. The connections search for the boxes
    // already created, so a new group has to come before them.
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetTributacao"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(4);
    auto* topo = new QHBoxLayout();
    topo->addWidget(new QLabel(QStringLiteral("Base de Cálculo"), aba));
    EditTribBase = Edit(aba, QStringLiteral("EditTribBase"));
    EditTribBase->setAlignment(Qt::AlignRight);
    EditTribBase->setMaximumWidth(120);
    // The base is not typed here. It is the starting point from which AplicaBaseTributos and the
    // methods it calls rebuild the bases of the taxes, so it is read-only and out of the tab
    // order.
    EditTribBase->setReadOnly(true);
    EditTribBase->setFocusPolicy(Qt::NoFocus);
    EditTribBase->setText(QStringLiteral("0,00"));
    topo->addWidget(EditTribBase);
    topo->addStretch(1);
    topo->addWidget(Rotulo(aba, QStringLiteral("LabelTribTeclas"),
                           QStringLiteral("Item em edição: F3 - Salvar o item    F4 - Cancelar")));
    arranjo->addLayout(topo);
    PageControlTrib = new QTabWidget(aba);
    PageControlTrib->setObjectName(QStringLiteral("PageControlTrib"));
    arranjo->addWidget(PageControlTrib, 1);

    // Adds a page and returns its grid. The groups are created as children of the tab as a whole
    // and pass to the page when they are added to this grid.
    auto pagina = [&](const QString& nome, const QString& legenda) {
        auto* p = new QWidget();
        p->setObjectName(nome);
        auto* l = new QGridLayout(p);
        l->setSpacing(4);
        PageControlTrib->addTab(p, legenda);
        return l;
    };

    // ICMS Próprio.
    QGridLayout* icms = pagina(QStringLiteral("TabSheetICMS"), QStringLiteral("ICMS Próprio"));
    TMontaGrupo gICMS(aba, QStringLiteral("ICMS"), 4);
    ComboBoxICMS_CFOP = gICMS.Lista(QStringLiteral("ComboBoxICMS_CFOP"), QStringLiteral("CFOP"), 2);
    ComboBoxICMS_CST = gICMS.Lista(QStringLiteral("ComboBoxICMS_CST"), QStringLiteral("CST / CSOSN"), 2);
    ComboBoxOrigem = gICMS.Lista(QStringLiteral("ComboBoxOrigem"), QStringLiteral("Origem"), 2);
    ComboBoxICMS_ModBC = gICMS.Lista(QStringLiteral("ComboBoxICMS_ModBC"), QStringLiteral("Modalidade da Base de Cálculo"), 2);
    EditICMS_PRedBC = gICMS.Valor(QStringLiteral("EditICMS_PRedBC"), QStringLiteral("% Red. BC"));
    EditICMS_VBC = gICMS.Valor(QStringLiteral("EditICMS_VBC"), QStringLiteral("Base de Cálculo"));
    EditICMS_PICMS = gICMS.Valor(QStringLiteral("EditICMS_PICMS"), QStringLiteral("Aliquota %"));
    EditICMS_VICMS = gICMS.Valor(QStringLiteral("EditICMS_VICMS"), QStringLiteral("Valor do ICMS"));
    TMontaGrupo gFCP(aba, QStringLiteral("ICMS FCP"), 3);
    EditICMS_VBCFCP = gFCP.Valor(QStringLiteral("EditICMS_VBCFCP"), QStringLiteral("Base FCP"));
    EditICMS_PFCP = gFCP.Valor(QStringLiteral("EditICMS_PFCP"), QStringLiteral("% FCP"));
    EditICMS_VFCP = gFCP.Valor(QStringLiteral("EditICMS_VFCP"), QStringLiteral("Valor do FCP"));
    TMontaGrupo gST(aba, QStringLiteral("ICMS ST"), 3);
    ComboBoxICMS_ModBCST =
        gST.Lista(QStringLiteral("ComboBoxICMS_ModBCST"), QStringLiteral("Modalidade da Base de Cálculo do ST"), 3);
    EditICMS_PMVAST = gST.Valor(QStringLiteral("EditICMS_PMVAST"), QStringLiteral("% MVA"));
    EditICMS_PRedBCST = gST.Valor(QStringLiteral("EditICMS_PRedBCST"), QStringLiteral("% Red. BC"));
    EditICMS_VBCST = gST.Valor(QStringLiteral("EditICMS_VBCST"), QStringLiteral("Base do ST"));
    EditICMS_PICMSST = gST.Valor(QStringLiteral("EditICMS_PICMSST"), QStringLiteral("Aliquota ST %"));
    EditICMS_VICMSST = gST.Valor(QStringLiteral("EditICMS_VICMSST"), QStringLiteral("Valor do ICMS ST"));
    TMontaGrupo gFCPST(aba, QStringLiteral("ICMS FCP ST"), 3);
    EditICMS_VBCFCPST = gFCPST.Valor(QStringLiteral("EditICMS_VBCFCPST"), QStringLiteral("Base FCP ST"));
    EditICMS_PFCPST = gFCPST.Valor(QStringLiteral("EditICMS_PFCPST"), QStringLiteral("% FCP ST"));
    EditICMS_VFCPST = gFCPST.Valor(QStringLiteral("EditICMS_VFCPST"), QStringLiteral("Valor do FCP ST"));
    TMontaGrupo gRet(aba, QStringLiteral("ICMS ST Retido"), 5);
    EditICMS_VBCSTRet = gRet.Valor(QStringLiteral("EditICMS_VBCSTRet"), QStringLiteral("Base do ST Retido"));
    EditICMS_PST = gRet.Valor(QStringLiteral("EditICMS_PST"), QStringLiteral("Aliq. C. Final %"));
    EditICMS_VICMSSTRet = gRet.Valor(QStringLiteral("EditICMS_VICMSSTRet"), QStringLiteral("Valor do ST Retido"));
    EditICMS_PCredSN = gRet.Valor(QStringLiteral("EditICMS_PCredSN"), QStringLiteral("% Créd. Simples"));
    EditICMS_VCredICMSSN = gRet.Valor(QStringLiteral("EditICMS_VCredICMSSN"), QStringLiteral("Valor do Crédito"));
    icms->addWidget(gICMS.Grupo, 0, 0, 2, 1);
    icms->addWidget(gFCP.Grupo, 0, 1);
    icms->addWidget(gFCPST.Grupo, 1, 1);
    icms->addWidget(gST.Grupo, 0, 2, 2, 1);
    icms->addWidget(gRet.Grupo, 2, 0, 1, 3);
    icms->setRowStretch(3, 1);

    // PIS / COFINS / IPI.
    QGridLayout* pci = pagina(QStringLiteral("TabSheetPISCOFINSIPI"), QStringLiteral("PIS / COFINS / IPI"));
    TMontaGrupo gPIS(aba, QStringLiteral("PIS"), 3);
    ComboBoxPIS_CST = gPIS.Lista(QStringLiteral("ComboBoxPIS_CST"), QStringLiteral("CST"), 3);
    EditPIS_VBC = gPIS.Valor(QStringLiteral("EditPIS_VBC"), QStringLiteral("Base de Cálculo"));
    EditPIS_PPIS = gPIS.Valor(QStringLiteral("EditPIS_PPIS"), QStringLiteral("Alíquota %"));
    EditPIS_VPIS = gPIS.Valor(QStringLiteral("EditPIS_VPIS"), QStringLiteral("Valor do PIS"));
    EditPIS_QBCProd = gPIS.Valor(QStringLiteral("EditPIS_QBCProd"), QStringLiteral("Qtd. Vendida"));
    EditPIS_VAliqProd = gPIS.Valor(QStringLiteral("EditPIS_VAliqProd"), QStringLiteral("Aliq. R$ / Unid."));
    TMontaGrupo gCOFINS(aba, QStringLiteral("COFINS"), 3);
    ComboBoxCOFINS_CST = gCOFINS.Lista(QStringLiteral("ComboBoxCOFINS_CST"), QStringLiteral("CST"), 3);
    EditCOFINS_VBC = gCOFINS.Valor(QStringLiteral("EditCOFINS_VBC"), QStringLiteral("Base de Cálculo"));
    EditCOFINS_PCOFINS = gCOFINS.Valor(QStringLiteral("EditCOFINS_PCOFINS"), QStringLiteral("Alíquota %"));
    EditCOFINS_VCOFINS = gCOFINS.Valor(QStringLiteral("EditCOFINS_VCOFINS"), QStringLiteral("Valor do COFINS"));
    EditCOFINS_QBCProd = gCOFINS.Valor(QStringLiteral("EditCOFINS_QBCProd"), QStringLiteral("Qtd. Vendida"));
    EditCOFINS_VAliqProd = gCOFINS.Valor(QStringLiteral("EditCOFINS_VAliqProd"), QStringLiteral("Aliq. R$ / Unid."));
    TMontaGrupo gIPI(aba, QStringLiteral("IPI"), 3);
    ComboBoxIPI_CST = gIPI.Lista(QStringLiteral("ComboBoxIPI_CST"), QStringLiteral("CST"), 3);
    ComboBoxIPI_CEnq = gIPI.Lista(QStringLiteral("ComboBoxIPI_CEnq"), QStringLiteral("Cód. de Enq."), 3);
    EditIPI_VBC = gIPI.Valor(QStringLiteral("EditIPI_VBC"), QStringLiteral("Base de Cálculo"));
    EditIPI_PIPI = gIPI.Valor(QStringLiteral("EditIPI_PIPI"), QStringLiteral("Alíquota %"));
    EditIPI_VIPI = gIPI.Valor(QStringLiteral("EditIPI_VIPI"), QStringLiteral("Valor do IPI"));
    pci->addWidget(gPIS.Grupo, 0, 0);
    pci->addWidget(gCOFINS.Grupo, 0, 1);
    pci->addWidget(gIPI.Grupo, 0, 2);
    pci->setRowStretch(1, 1);

    // Combustível.
    QGridLayout* comb = pagina(QStringLiteral("TabSheetCombustivel"), QStringLiteral("Combustível"));
    TMontaGrupo gComb(aba, QStringLiteral("Combustível"), 4);
    ComboBoxComb_CProdANP = gComb.Lista(QStringLiteral("ComboBoxComb_CProdANP"), QStringLiteral("ANP"), 3);
    ComboBoxComb_UFCons = gComb.Lista(QStringLiteral("ComboBoxComb_UFCons"), QStringLiteral("UF Consumo"));
    // The two-letter UF needs less room than the 12 characters that Lista reserves.
    ComboBoxComb_UFCons->setMinimumContentsLength(3);
    EditComb_CODIF = gComb.Texto(QStringLiteral("EditComb_CODIF"), QStringLiteral("CODIF"));
    EditComb_QTemp = gComb.Valor(QStringLiteral("EditComb_QTemp"), QStringLiteral("Qtd. a 20ºC"));
    EditComb_PGLP = gComb.Valor(QStringLiteral("EditComb_PGLP"), QStringLiteral("% GLP"));
    EditComb_PGNn = gComb.Valor(QStringLiteral("EditComb_PGNn"), QStringLiteral("% GN Nacional"));
    EditComb_PGNi = gComb.Valor(QStringLiteral("EditComb_PGNi"), QStringLiteral("% GN Importado"));
    EditComb_VPart = gComb.Valor(QStringLiteral("EditComb_VPart"), QStringLiteral("Valor de Partida"));
    EditComb_PBio = gComb.Valor(QStringLiteral("EditComb_PBio"), QStringLiteral("% Biodiesel"));
    TMontaGrupo gMono(aba, QStringLiteral("ICMS Monofásico Retido (CST 61) / ST Retido (CSOSN 500)"), 4);
    EditICMS_QBCMonoRet = gMono.Valor(QStringLiteral("EditICMS_QBCMonoRet"), QStringLiteral("Qtd. Tributada"));
    EditICMS_AdRemRet = gMono.Valor(QStringLiteral("EditICMS_AdRemRet"), QStringLiteral("Aliq. ad rem R$"));
    EditICMS_VICMSMonoRet = gMono.Valor(QStringLiteral("EditICMS_VICMSMonoRet"), QStringLiteral("ICMS Mono Ret"));
    EditICMS_VICMSSubstituto = gMono.Valor(QStringLiteral("EditICMS_VICMSSubstituto"), QStringLiteral("ICMS Substituto"));
    TMontaGrupo gCIDE(aba, QStringLiteral("CIDE (combustível líquido)"), 3);
    EditComb_CIDE_QBCProd = gCIDE.Valor(QStringLiteral("EditComb_CIDE_QBCProd"), QStringLiteral("Qtd. BC CIDE"));
    EditComb_CIDE_VAliqProd = gCIDE.Valor(QStringLiteral("EditComb_CIDE_VAliqProd"), QStringLiteral("Aliq. R$/un."));
    EditComb_CIDE_VCIDE = gCIDE.Valor(QStringLiteral("EditComb_CIDE_VCIDE"), QStringLiteral("Valor do CIDE"));
    // Kept as a member, unlike the other groups, which are reachable just through GruposTrib.
    GroupBoxCIDE = gCIDE.Grupo;
    comb->addWidget(gComb.Grupo, 0, 0);
    comb->addWidget(gMono.Grupo, 0, 1);
    comb->addWidget(gCIDE.Grupo, 1, 0);
    comb->setRowStretch(2, 1);
    // CODIF, temperatura e CIDE ficam guardados com o item, mas fora da vista.
    for (QWidget* w : {static_cast<QWidget*>(EditComb_CODIF), static_cast<QWidget*>(EditComb_QTemp)}) {
        w->setVisible(false);
        // Hiding a field does not hide its label. The label has no member of its own, so it is
        // found by the buddy that Poe set.
        for (QLabel* l : gComb.Grupo->findChildren<QLabel*>())
            if (l->buddy() == w) l->setVisible(false);
    }
    GroupBoxCIDE->setVisible(false);

    // Outros.
    QGridLayout* outros = pagina(QStringLiteral("TabSheetOutros"), QStringLiteral("Outros"));
    TMontaGrupo gPed(aba, QStringLiteral("Pedido"), 2);
    EditOutros_XPed = gPed.Texto(QStringLiteral("EditOutros_XPed"), QStringLiteral("Pedido de compra"));
    EditOutros_XPed->setMaxLength(15);
    EditOutros_NItemPed = gPed.Texto(QStringLiteral("EditOutros_NItemPed"), QStringLiteral("Item do pedido"));
    TMontaGrupo gDev(aba, QStringLiteral("Devolução"), 1);
    EditOutros_RefNItem = gDev.Texto(QStringLiteral("EditOutros_RefNItem"), QStringLiteral("Item na origem"));
    TMontaGrupo gTrib(aba, QStringLiteral("Tributável"), 2);
    EditOutros_UTrib = gTrib.Texto(QStringLiteral("EditOutros_UTrib"), QStringLiteral("Unidade"));
    EditOutros_UTrib->setMaxLength(6);
    EditOutros_CEANTRIB = gTrib.Texto(QStringLiteral("EditOutros_CEANTRIB"), QStringLiteral("CEAN"));
    EditOutros_CEANTRIB->setMaxLength(14);
    TMontaGrupo gOut(aba, QStringLiteral("Outros"), 3);
    // Created by hand because Texto places its field in a single column, and this one takes the
    // full width of three. It keeps the default alignment, so the loop over the numeric boxes
    // passes it by.
    EditItemInfAdProd = Edit(gOut.Grupo, QStringLiteral("EditItemInfAdProd"));
    EditItemInfAdProd->setMaxLength(500);
    gOut.Poe(QStringLiteral("Informações Adicionais"), EditItemInfAdProd, 3);
    EditFrete = gOut.Valor(QStringLiteral("EditFrete"), QStringLiteral("Frete"));
    EditSeg = gOut.Valor(QStringLiteral("EditSeg"), QStringLiteral("Seguro"));
    EditOutro = gOut.Valor(QStringLiteral("EditOutro"), QStringLiteral("Outros"));
    outros->addWidget(gPed.Grupo, 0, 0);
    outros->addWidget(gDev.Grupo, 0, 1);
    outros->addWidget(gTrib.Grupo, 0, 2);
    outros->addWidget(gOut.Grupo, 1, 0, 1, 3);
    outros->setRowStretch(2, 1);

    // IBS / CBS / IS.
    QGridLayout* ibs = pagina(QStringLiteral("TabSheetIBSCBS"), QStringLiteral("IBS / CBS / IS"));
    TMontaGrupo gIBS(aba, QStringLiteral("IBS / CBS"), 4);
    ComboBoxIBSCBS_CST = gIBS.Lista(QStringLiteral("ComboBoxIBSCBS_CST"), QStringLiteral("CST"), 2);
    ComboBoxIBSCBS_CClassTrib =
        gIBS.Lista(QStringLiteral("ComboBoxIBSCBS_CClassTrib"), QStringLiteral("Class. Tributária"), 2);
    EditIBSCBS_VBC = gIBS.Valor(QStringLiteral("EditIBSCBS_VBC"), QStringLiteral("Base de Cálculo"));
    EditIBSCBS_PIBSUF = gIBS.Valor(QStringLiteral("EditIBSCBS_PIBSUF"), QStringLiteral("IBS UF %"));
    EditIBSCBS_PIBSMun = gIBS.Valor(QStringLiteral("EditIBSCBS_PIBSMun"), QStringLiteral("IBS Mun %"));
    EditIBSCBS_PCBS = gIBS.Valor(QStringLiteral("EditIBSCBS_PCBS"), QStringLiteral("CBS %"));
    EditIBSCBS_PRedIBS = gIBS.Valor(QStringLiteral("EditIBSCBS_PRedIBS"), QStringLiteral("Red. Aliq. IBS %"));
    EditIBSCBS_PRedCBS = gIBS.Valor(QStringLiteral("EditIBSCBS_PRedCBS"), QStringLiteral("Red. Aliq. CBS %"));
    EditIBSCBS_PAliqEfetIBSUF = gIBS.Valor(QStringLiteral("EditIBSCBS_PAliqEfetIBSUF"), QStringLiteral("Aliq. Efet. UF %"));
    EditIBSCBS_PAliqEfetIBSMun =
        gIBS.Valor(QStringLiteral("EditIBSCBS_PAliqEfetIBSMun"), QStringLiteral("Aliq. Efet. Mun %"));
    EditIBSCBS_PAliqEfetCBS = gIBS.Valor(QStringLiteral("EditIBSCBS_PAliqEfetCBS"), QStringLiteral("Aliq. Efet. CBS %"));
    EditIBSCBS_VIBSUF = gIBS.Valor(QStringLiteral("EditIBSCBS_VIBSUF"), QStringLiteral("Valor IBS UF"));
    EditIBSCBS_VIBSMun = gIBS.Valor(QStringLiteral("EditIBSCBS_VIBSMun"), QStringLiteral("Valor IBS Mun"));
    EditIBSCBS_VIBS = gIBS.Valor(QStringLiteral("EditIBSCBS_VIBS"), QStringLiteral("Valor IBS"));
    EditIBSCBS_VCBS = gIBS.Valor(QStringLiteral("EditIBSCBS_VCBS"), QStringLiteral("Valor CBS"));
    TMontaGrupo gIS(aba, QStringLiteral("IS - Imposto Seletivo"), 2);
    ComboBoxIS_CST = gIS.Lista(QStringLiteral("ComboBoxIS_CST"), QStringLiteral("CST"), 2);
    EditIS_CClassTrib = gIS.Texto(QStringLiteral("EditIS_CClassTrib"), QStringLiteral("Class. Tributária"));
    EditIS_CClassTrib->setMaxLength(6);
    EditIS_VBC = gIS.Valor(QStringLiteral("EditIS_VBC"), QStringLiteral("Base de Cálculo"));
    EditIS_PAliq = gIS.Valor(QStringLiteral("EditIS_PAliq"), QStringLiteral("Aliquota %"));
    EditIS_Valor = gIS.Valor(QStringLiteral("EditIS_Valor"), QStringLiteral("Valor"));
    ibs->addWidget(gIBS.Grupo, 0, 0);
    ibs->addWidget(gIS.Grupo, 0, 1);
    ibs->setColumnStretch(0, 3);
    ibs->setColumnStretch(1, 1);
    ibs->setRowStretch(1, 1);

    // Groups that HabilitaTributos switches as a block. gOut is left out on purpose of the list:
    // its three money boxes are switched individually there, and EditItemInfAdProd keeps its own
    // state.
    GruposTrib = {gICMS.Grupo, gFCP.Grupo, gST.Grupo, gFCPST.Grupo, gRet.Grupo, gPIS.Grupo, gCOFINS.Grupo,
                  gIPI.Grupo,  gComb.Grupo, gMono.Grupo, gCIDE.Grupo, gPed.Grupo, gDev.Grupo, gTrib.Grupo,
                  gIBS.Grupo,  gIS.Grupo};

    // Saídas: as caixas de valor só se formatam; as das contas refazem o grupo.
    const QList<QLineEdit*> quatroCasas = {EditPIS_QBCProd, EditPIS_VAliqProd, EditCOFINS_QBCProd, EditCOFINS_VAliqProd,
                                           EditComb_QTemp, EditComb_PGLP, EditComb_PGNn, EditComb_PGNi, EditComb_VPart,
                                           EditComb_PBio, EditICMS_QBCMonoRet, EditICMS_AdRemRet, EditComb_CIDE_QBCProd,
                                           EditComb_CIDE_VAliqProd, EditIBSCBS_PIBSUF, EditIBSCBS_PIBSMun,
                                           EditIBSCBS_PCBS, EditIBSCBS_PRedIBS, EditIBSCBS_PRedCBS,
                                           EditIBSCBS_PAliqEfetIBSUF, EditIBSCBS_PAliqEfetIBSMun,
                                           EditIBSCBS_PAliqEfetCBS, EditIS_PAliq};
    for (QLineEdit* e : aba->findChildren<QLineEdit*>()) {
        // Right alignment marks the boxes that came from Valor. EditTribBase is aligned the same
        // way but cannot be edited, so it is skipped by name.
        if (e == EditTribBase || e->alignment() != Qt::AlignRight) continue;
        LigaTecla(e, &TPadraoView::PadraoValorKeyPress);
        const int casas = quatroCasas.contains(e) ? 4 : 2;
        ::LigaSaida(e, [e, casas](QObject*) { e->setText(Numero(LeValor(e->text()), casas)); });
    }
    // Ties a group of boxes to one calculation. The text is formatted first because the
    // calculation reads it from the screen: what enters the account is the rounded value that the
    // user sees, not the extra decimals that were typed.
    auto liga = [this](const QList<QLineEdit*>& caixas, int casas, std::function<void()> conta) {
        for (QLineEdit* e : caixas)
            ::LigaSaida(e, [e, casas, conta](QObject*) {
                e->setText(Numero(LeValor(e->text()), casas));
                conta();
            });
    };
    liga({EditICMS_VBC, EditICMS_PICMS, EditICMS_VBCFCP, EditICMS_PFCP}, 2, [this] { CalculaICMSProprio(); });
    // These percentages change the bases themselves, so the calculation starts again from
    // EditTribBase, and bases typed by hand are replaced. The boxes of the lines above and below
    // this one keep the typed base and redo just the tax.
    liga({EditICMS_PRedBC, EditICMS_PMVAST, EditICMS_PRedBCST}, 2, [this] { CalculaBasesICMS(); });
    liga({EditICMS_VBCST, EditICMS_PICMSST, EditICMS_VBCFCPST, EditICMS_PFCPST}, 2, [this] { CalculaICMSST(); });
    liga({EditICMS_VBCSTRet, EditICMS_PST}, 2, [this] { CalculaICMSSTRet(); });
    liga({EditICMS_PCredSN}, 2, [this] { CalculaCreditoSN(); });
    liga({EditPIS_VBC, EditPIS_PPIS}, 2, [this] { CalculaPIS(); });
    // The quantity and the per-unit rate go to the same method as the percentage; CalculaPIS
    // decides which of the two forms applies. They are linked separately because they use four
    // decimals.
    liga({EditPIS_QBCProd, EditPIS_VAliqProd}, 4, [this] { CalculaPIS(); });
    liga({EditCOFINS_VBC, EditCOFINS_PCOFINS}, 2, [this] { CalculaCOFINS(); });
    liga({EditCOFINS_QBCProd, EditCOFINS_VAliqProd}, 4, [this] { CalculaCOFINS(); });
    liga({EditIPI_VBC, EditIPI_PIPI}, 2, [this] { CalculaIPI(); });
    liga({EditICMS_QBCMonoRet, EditICMS_AdRemRet}, 4, [this] { CalculaICMSMono(); });
    liga({EditComb_CIDE_QBCProd, EditComb_CIDE_VAliqProd}, 4, [this] { CalculaCIDE(); });
    // Values of the two parts typed by hand are accepted and just the total is redone. The rates
    // are not consulted, otherwise the typed amount would be overwritten.
    liga({EditIBSCBS_VIBSUF, EditIBSCBS_VIBSMun}, 2, [this] {
        EditIBSCBS_VIBS->setText(
            Numero(LeValor(EditIBSCBS_VIBSUF->text()) + LeValor(EditIBSCBS_VIBSMun->text()), 2));
    });
    // An effective rate typed by hand goes straight to the values. Passing through
    // CalculaAliquotasIBSCBS would derive it again from the nominal rate and lose what was typed.
    liga({EditIBSCBS_PAliqEfetIBSUF, EditIBSCBS_PAliqEfetIBSMun, EditIBSCBS_PAliqEfetCBS}, 4,
         [this] { CalculaValoresIBSCBS(); });
    liga({EditIS_VBC}, 2, [this] { CalculaIS(); });
    liga({EditIS_PAliq}, 4, [this] { CalculaIS(); });
    // These six share one handler that receives the box just left, because the rates to be redone
    // depend on which one it was.
    for (QLineEdit* e : {EditIBSCBS_VBC, EditIBSCBS_PIBSUF, EditIBSCBS_PIBSMun, EditIBSCBS_PCBS, EditIBSCBS_PRedIBS,
                         EditIBSCBS_PRedCBS})
        ::LigaSaida(e, [this](QObject* s) { EditIBSCBSExit(s); });
    // Both are whole numbers where blank means none: CarregaTribItem shows zero as blank, and
    // LeTribItem turns blank back into zero.
    for (QLineEdit* e : {EditOutros_NItemPed, EditOutros_RefNItem}) {
        LigaTecla(e, &TPadraoView::PadraoNumeroKeyPress);
        LigaSaida(e, &TPadraoView::PadraoNumeroVazioExit);
    }
    LigaTecla(EditOutros_CEANTRIB, &TPadraoView::PadraoNumeroKeyPress);
    // GTIN da unidade tributável: só a cor diz se vale; nada é recusado.
    ::LigaSaida(EditOutros_CEANTRIB, [this](QObject* s) {
        PadraoNumeroVazioExit(s);
        const QString gtin = EditOutros_CEANTRIB->text().trimmed();
        // An empty field or the lack of Dox restores the neutral background, so the colour of an
        // earlier code does not remain.
        if (gtin.isEmpty() || !Dox) DefineCorFundo(EditOutros_CEANTRIB, QColor());
        else DefineCorFundo(EditOutros_CEANTRIB, Dox->ValidaGTIN(gtin, true) ? QColor(0xEF, 0xFB, 0xEF) : QColor(0xF5, 0xA9, 0xA9));
    });
    for (QLineEdit* e : {EditOutros_XPed, EditOutros_UTrib, EditComb_CODIF, EditIS_CClassTrib})
        LigaSaida(e, &TPadraoView::PadraoTextoExit);
    // The activated signal comes from a choice made by the user and not from a selection made in
    // code. That is what allows CarregaTribItem to select the stored CST and class without
    // recalculating the stored reductions and taxes. With currentIndexChanged, just opening an
    // item would alter it.
    connect(ComboBoxIBSCBS_CST, qOverload<int>(&QComboBox::activated), this, [this] {
        // The order matters: the new CST changes the list of classes, and possibly the selected
        // one, and the reductions are then looked up for the class that ended up selected.
        CarregaCClassTrib();
        AplicaReducoesCClassTrib();
    });
    connect(ComboBoxIBSCBS_CClassTrib, qOverload<int>(&QComboBox::activated), this, [this] {
        MostraDicaCClassTrib();
        AplicaReducoesCClassTrib();
    });
    // Here the other signal is the right one: a tooltip has to follow the selection even when the
    // code makes it, and updating it changes no value.
    for (QComboBox* c : {ComboBoxICMS_CFOP, ComboBoxIPI_CEnq})
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { AtualizaDicasCodigoFiscal(); });
    AtualizaDicasCodigoFiscal();
    MostraDicaCClassTrib();
    // The tab opens locked; the fields are released by another call to HabilitaTributos.
    HabilitaTributos(false);
    return aba;
}

void TNFCadastroView::CarregaCombosFiscais()
{
    // Each block is guarded by its first combo, so the lists are loaded once and later calls cost
    // nothing. If a load leaves that combo empty, the next call tries its block again.
    // CarregaTribItem depends on this running before it selects codes.
    if (ComboBoxICMS_CST->count() == 0) {
        auto fiscal = NovoFiscalController();
        PoeNoCombo(ComboBoxICMS_CST, fiscal->CarregaComboBoxCSTICMS());
        PoeNoCombo(ComboBoxIPI_CST, fiscal->CarregaComboBoxCSTIPI());
        // PIS and COFINS use the same table, so it is fetched once and placed in both combos.
        const TListaCombo pisCofins = fiscal->CarregaComboBoxCSTPISCOFINS();
        PoeNoCombo(ComboBoxPIS_CST, pisCofins);
        PoeNoCombo(ComboBoxCOFINS_CST, pisCofins);
        PoeNoCombo(ComboBoxIBSCBS_CST, fiscal->CarregaComboBoxCSTIBSCBS());
        PoeNoCombo(ComboBoxIS_CST, fiscal->CarregaComboBoxCSTIS());
        // Nothing stays selected, because LeTribItem treats the lack of a choice as "keep what the
        // item has". The first code of a list left selected by accident would be saved as if the
        // user had chosen it.
        for (QComboBox* c : {ComboBoxICMS_CST, ComboBoxIPI_CST, ComboBoxPIS_CST, ComboBoxCOFINS_CST})
            c->setCurrentIndex(-1);
    }
    if (ComboBoxICMS_CFOP->count() == 0) {
        TQuorDB db;
        PoeNoCombo(ComboBoxICMS_CFOP, db.CarregaComboBoxCFOP(&FListaCFOP));
        PoeNoCombo(ComboBoxIPI_CEnq, db.CarregaComboBoxCENQ_IPI(&FListaCEnqIPI));
        PoeNoCombo(ComboBoxComb_CProdANP, db.CarregaComboBoxANP());
        PoeNoCombo(ComboBoxComb_UFCons, db.CarregaComboBoxUF());
        for (QComboBox* c : {ComboBoxICMS_CFOP, ComboBoxIPI_CEnq, ComboBoxComb_UFCons}) c->setCurrentIndex(-1);
    }
    // These lists are written in the code and need neither the controller nor the database.
    // LeTribItem stores the item data of the chosen line, so the texts have to remain in the order
    // of their codes.
    if (ComboBoxICMS_ModBC->count() == 0) {
        PoeCodigos(ComboBoxICMS_ModBC, {QStringLiteral("0 - Margem Valor Agregado (%)"), QStringLiteral("1 - Pauta (valor)"),
                                        QStringLiteral("2 - Preço tabelado máximo"), QStringLiteral("3 - Valor da operação")});
        PoeCodigos(ComboBoxICMS_ModBCST,
                   {QStringLiteral("0 - Preço tabelado/máximo sugerido"), QStringLiteral("1 - Lista negativa (valor)"),
                    QStringLiteral("2 - Lista positiva (valor)"), QStringLiteral("3 - Lista neutra (valor)"),
                    QStringLiteral("4 - Margem Valor Agregado (%)"), QStringLiteral("5 - Pauta (valor)"),
                    QStringLiteral("6 - Valor da operação")});
        PoeCodigos(ComboBoxOrigem,
                   {QStringLiteral("0 - Nacional"), QStringLiteral("1 - Estrangeira, importação direta"),
                    QStringLiteral("2 - Estrangeira, mercado interno"), QStringLiteral("3 - Nacional, importação > 40%"),
                    QStringLiteral("4 - Nacional, processos produtivos básicos"),
                    QStringLiteral("5 - Nacional, importação <= 40%"),
                    QStringLiteral("6 - Estrangeira, importação direta sem similar"),
                    QStringLiteral("7 - Estrangeira, mercado interno sem similar"),
                    QStringLiteral("8 - Nacional, importação > 70%")});
    }
}

// Switches the editing of the tab as a whole. Freight, insurance and other charges are named one
// by one because their group is not part of GruposTrib.
void TNFCadastroView::HabilitaTributos(bool ligado)
{
    for (QGroupBox* g : GruposTrib) g->setEnabled(ligado);
    for (QLineEdit* e : {EditFrete, EditSeg, EditOutro}) e->setEnabled(ligado);
}

// --- carga e leitura ------------------------------------------------------------------------------

void TNFCadastroView::CarregaTribItem(const std::shared_ptr<INFItem>& item)
{
    // Copies the item to the screen without calculating: taxes and bases appear as they were
    // stored, even if they differ from what the formulas would give. Without an item the screen
    // stays as it was.
    if (!item) return;
    CarregaCombosFiscais();
    // The selection is cleared before the search so that a code missing from the list does not
    // leave the choice of the previously shown item in place.
    auto seleciona = [](QComboBox* c, int valor) {
        c->setCurrentIndex(-1);
        SelecionaComboID(c, valor);
    };
    auto poe = [](QLineEdit* e, Currency v, int casas) { e->setText(Numero(v, casas)); };
    // Products minus discount, for example 1.000,00 - 50,00 = 950,00. Freight, insurance and other
    // charges do not enter this base.
    EditTribBase->setText(Numero(item->GetVPROD() - item->GetVDESC(), 2));

    // An item may not have the record of a tax yet. A new one is used just to fill the boxes and
    // is not attached to the item, so viewing an item does not change it; LeTribItem is what
    // attaches it. The same holds for PIS, COFINS, fuel and IBS/CBS below.
    auto icms = item->GetICMS() ? item->GetICMS() : NovoNFItemICMS();
    // The item stores the CFOP as text and the combo searches by number; a blank text converts to
    // 0.
    seleciona(ComboBoxICMS_CFOP, item->GetCFOP().trimmed().toInt());
    seleciona(ComboBoxICMS_CST, item->GetCSOSN_CST());
    seleciona(ComboBoxOrigem, item->GetORIG());
    seleciona(ComboBoxICMS_ModBC, icms->GetMODBC());
    poe(EditICMS_PRedBC, icms->GetPREDBC(), 2);
    poe(EditICMS_VBC, icms->GetVBC(), 2);
    poe(EditICMS_PICMS, icms->GetPICMS(), 2);
    poe(EditICMS_VICMS, icms->GetVICMS(), 2);
    poe(EditICMS_VBCFCP, icms->GetVBCFCP(), 2);
    poe(EditICMS_PFCP, icms->GetPFCP(), 2);
    poe(EditICMS_VFCP, icms->GetVFCP(), 2);
    seleciona(ComboBoxICMS_ModBCST, icms->GetMODBCST());
    poe(EditICMS_PMVAST, icms->GetPMVAST(), 2);
    poe(EditICMS_PRedBCST, icms->GetPREDBCST(), 2);
    poe(EditICMS_VBCST, icms->GetVBCST(), 2);
    poe(EditICMS_PICMSST, icms->GetPICMSST(), 2);
    poe(EditICMS_VICMSST, icms->GetVICMSST(), 2);
    poe(EditICMS_VBCFCPST, icms->GetVBCFCPST(), 2);
    poe(EditICMS_PFCPST, icms->GetPFCPST(), 2);
    poe(EditICMS_VFCPST, icms->GetVFCPST(), 2);
    poe(EditICMS_VBCSTRet, icms->GetVBCSTRET(), 2);
    poe(EditICMS_PST, icms->GetPST(), 2);
    poe(EditICMS_VICMSSTRet, icms->GetVICMSSTRET(), 2);
    poe(EditICMS_PCredSN, icms->GetPCREDSN(), 2);
    poe(EditICMS_VCredICMSSN, icms->GetVCREDICMSSN(), 2);

    auto pis = item->GetPIS() ? item->GetPIS() : NovoNFItemPIS();
    seleciona(ComboBoxPIS_CST, pis->GetCST());
    poe(EditPIS_VBC, pis->GetVBC(), 2);
    poe(EditPIS_PPIS, pis->GetPPIS(), 2);
    poe(EditPIS_VPIS, pis->GetVPIS(), 2);
    poe(EditPIS_QBCProd, pis->GetQBCPROD(), 4);
    poe(EditPIS_VAliqProd, pis->GetVALIQPROD(), 4);
    auto cofins = item->GetCOFINS() ? item->GetCOFINS() : NovoNFItemCOFINS();
    seleciona(ComboBoxCOFINS_CST, cofins->GetCST());
    poe(EditCOFINS_VBC, cofins->GetVBC(), 2);
    poe(EditCOFINS_PCOFINS, cofins->GetPCOFINS(), 2);
    poe(EditCOFINS_VCOFINS, cofins->GetVCOFINS(), 2);
    poe(EditCOFINS_QBCProd, cofins->GetQBCPROD(), 4);
    poe(EditCOFINS_VAliqProd, cofins->GetVALIQPROD(), 4);
    seleciona(ComboBoxIPI_CST, item->GetIPI_CST());
    ComboBoxIPI_CEnq->setCurrentIndex(-1);
    // A blank code leaves the combo unselected. Without the test, the conversion would give 0 and
    // search for a code that the item does not have.
    if (!item->GetIPI_CENQ().trimmed().isEmpty()) SelecionaComboID(ComboBoxIPI_CEnq, item->GetIPI_CENQ().trimmed().toInt());
    poe(EditIPI_VBC, item->GetIPI_VBC(), 2);
    poe(EditIPI_PIPI, item->GetIPI_PORCENT(), 2);
    poe(EditIPI_VIPI, item->GetIPI_VALOR(), 2);

    auto combustivel = item->GetComb() ? item->GetComb() : NovoNFItemComb();
    seleciona(ComboBoxComb_CProdANP, combustivel->GetCPRODANP());
    LocalizaNoCombo(ComboBoxComb_UFCons, combustivel->GetUFCONS());
    EditComb_CODIF->setText(combustivel->GetCODIF());
    poe(EditComb_QTemp, combustivel->GetQTEMP(), 4);
    poe(EditComb_PGLP, combustivel->GetPGLP(), 4);
    poe(EditComb_PGNn, combustivel->GetPGNN(), 4);
    poe(EditComb_PGNi, combustivel->GetPGNI(), 4);
    poe(EditComb_VPart, combustivel->GetVPART(), 4);
    poe(EditComb_PBio, combustivel->GetPBIO(), 4);
    // These four boxes are shown on the fuel page, but the values belong to the ICMS record and
    // not to the fuel one.
    poe(EditICMS_QBCMonoRet, icms->GetQBCMONORET(), 4);
    poe(EditICMS_AdRemRet, icms->GetADREMICMSRET(), 4);
    poe(EditICMS_VICMSMonoRet, icms->GetVICMSMONORET(), 2);
    poe(EditICMS_VICMSSubstituto, icms->GetVICMSSUBSTITUTO(), 2);
    poe(EditComb_CIDE_QBCProd, combustivel->GetCIDE_QBCPROD(), 4);
    poe(EditComb_CIDE_VAliqProd, combustivel->GetCIDE_VALIQPROD(), 4);
    poe(EditComb_CIDE_VCIDE, combustivel->GetCIDE_VCIDE(), 2);

    EditOutros_XPed->setText(item->GetXPED());
    EditOutros_NItemPed->setText(item->GetNITEMPED() > 0 ? QString::number(item->GetNITEMPED()) : QString());
    EditOutros_RefNItem->setText(item->GetREF_NITEM() > 0 ? QString::number(item->GetREF_NITEM()) : QString());
    EditOutros_UTrib->setText(item->GetUTRIB());
    EditOutros_CEANTRIB->setText(item->GetCEANTRIB());
    EditItemInfAdProd->setText(item->GetINFADPROD());
    poe(EditFrete, item->GetVFRETE(), 2);
    poe(EditSeg, item->GetVSEG(), 2);
    poe(EditOutro, item->GetVOUTRO(), 2);
    AtualizaDicasCodigoFiscal();

    auto ibs = item->GetIBSCBS() ? item->GetIBSCBS() : NovoNFItemIBSCBS();
    // The sequence is required: CarregaCClassTrib filters the classes by the CST selected on the
    // previous line, and it may select the first class by itself. The stored class is looked for
    // afterwards so that it prevails over that default.
    seleciona(ComboBoxIBSCBS_CST, ibs->GetCST());
    CarregaCClassTrib();
    LocalizaNoCombo(ComboBoxIBSCBS_CClassTrib, ibs->GetCCLASSTRIB());
    poe(EditIBSCBS_VBC, ibs->GetVBC(), 2);
    poe(EditIBSCBS_PIBSUF, ibs->GetPIBSUF(), 4);
    poe(EditIBSCBS_PIBSMun, ibs->GetPIBSMUN(), 4);
    poe(EditIBSCBS_PCBS, ibs->GetPCBS(), 4);
    poe(EditIBSCBS_PRedIBS, ibs->GetPRED_IBS(), 4);
    poe(EditIBSCBS_PRedCBS, ibs->GetPRED_CBS(), 4);
    poe(EditIBSCBS_PAliqEfetIBSUF, ibs->GetPALIQEFET_IBSUF(), 4);
    poe(EditIBSCBS_PAliqEfetIBSMun, ibs->GetPALIQEFET_IBSMUN(), 4);
    poe(EditIBSCBS_PAliqEfetCBS, ibs->GetPALIQEFET_CBS(), 4);
    poe(EditIBSCBS_VIBSUF, ibs->GetVIBSUF(), 2);
    poe(EditIBSCBS_VIBSMun, ibs->GetVIBSMUN(), 2);
    poe(EditIBSCBS_VIBS, ibs->GetVIBS(), 2);
    poe(EditIBSCBS_VCBS, ibs->GetVCBS(), 2);
    seleciona(ComboBoxIS_CST, ibs->GetIS_CST());
    EditIS_CClassTrib->setText(ibs->GetIS_CCLASSTRIB());
    poe(EditIS_VBC, ibs->GetIS_VBC(), 2);
    poe(EditIS_PAliq, ibs->GetIS_PALIQ(), 4);
    poe(EditIS_Valor, ibs->GetIS_VALOR(), 2);
    // Selecting the class from code does not fire the activated signal, so the tooltip is
    // refreshed by hand after the final selection.
    MostraDicaCClassTrib();
}

// Reverse path of CarregaTribItem: takes what is on the screen to the item in memory, with no
// calculation and no writing to the database. A box or combo added to one of the two methods has
// to be added to the other, or the value is lost between showing and saving.
void TNFCadastroView::LeTribItem(const std::shared_ptr<INFItem>& item)
{
    if (!item) return;
    auto le = [](QLineEdit* e) { return LeValor(e->text()); };
    auto escolhido = [](QComboBox* c) { return c->currentIndex() >= 0; };
    auto dado = [](QComboBox* c) { return c->currentData().toInt(); };

    // A combo with nothing selected keeps the value the item already had, which also preserves a
    // stored code that is not in the list. The CFOP additionally requires a positive code.
    if (escolhido(ComboBoxICMS_CFOP) && dado(ComboBoxICMS_CFOP) > 0)
        item->SetCFOP(QString::number(dado(ComboBoxICMS_CFOP)));
    if (escolhido(ComboBoxICMS_CST)) item->SetCSOSN_CST(dado(ComboBoxICMS_CST));
    if (escolhido(ComboBoxOrigem)) item->SetORIG(int16_t(dado(ComboBoxOrigem)));

    // Creates the record when it is missing, so that the setters below have where to write. From
    // here on the item has an ICMS record even if its values are zero.
    if (!item->GetICMS()) item->SetICMS(NovoNFItemICMS());
    auto icms = item->GetICMS();
    // Unlike the CSTs, the two modalities do not keep the old value when nothing is chosen: the
    // own ICMS takes 3, value of the operation, and the ST takes 4, the added value margin.
    icms->SetMODBC(int16_t(escolhido(ComboBoxICMS_ModBC) ? dado(ComboBoxICMS_ModBC) : 3));
    icms->SetPREDBC(le(EditICMS_PRedBC));
    icms->SetVBC(le(EditICMS_VBC));
    icms->SetPICMS(le(EditICMS_PICMS));
    icms->SetVICMS(le(EditICMS_VICMS));
    icms->SetVBCFCP(le(EditICMS_VBCFCP));
    icms->SetPFCP(le(EditICMS_PFCP));
    icms->SetVFCP(le(EditICMS_VFCP));
    icms->SetMODBCST(int16_t(escolhido(ComboBoxICMS_ModBCST) ? dado(ComboBoxICMS_ModBCST) : 4));
    icms->SetPMVAST(le(EditICMS_PMVAST));
    icms->SetPREDBCST(le(EditICMS_PRedBCST));
    icms->SetVBCST(le(EditICMS_VBCST));
    icms->SetPICMSST(le(EditICMS_PICMSST));
    icms->SetVICMSST(le(EditICMS_VICMSST));
    icms->SetVBCFCPST(le(EditICMS_VBCFCPST));
    icms->SetPFCPST(le(EditICMS_PFCPST));
    icms->SetVFCPST(le(EditICMS_VFCPST));
    icms->SetVBCSTRET(le(EditICMS_VBCSTRet));
    icms->SetPST(le(EditICMS_PST));
    icms->SetVICMSSTRET(le(EditICMS_VICMSSTRet));
    icms->SetPCREDSN(le(EditICMS_PCredSN));
    icms->SetVCREDICMSSN(le(EditICMS_VCredICMSSN));
    icms->SetQBCMONORET(le(EditICMS_QBCMonoRet));
    icms->SetADREMICMSRET(le(EditICMS_AdRemRet));
    icms->SetVICMSMONORET(le(EditICMS_VICMSMonoRet));
    icms->SetVICMSSUBSTITUTO(le(EditICMS_VICMSSubstituto));

    if (!item->GetPIS()) item->SetPIS(NovoNFItemPIS());
    auto pis = item->GetPIS();
    if (escolhido(ComboBoxPIS_CST)) pis->SetCST(int16_t(dado(ComboBoxPIS_CST)));
    pis->SetVBC(le(EditPIS_VBC));
    pis->SetPPIS(le(EditPIS_PPIS));
    pis->SetVPIS(le(EditPIS_VPIS));
    pis->SetQBCPROD(le(EditPIS_QBCProd));
    pis->SetVALIQPROD(le(EditPIS_VAliqProd));
    if (!item->GetCOFINS()) item->SetCOFINS(NovoNFItemCOFINS());
    auto cofins = item->GetCOFINS();
    if (escolhido(ComboBoxCOFINS_CST)) cofins->SetCST(int16_t(dado(ComboBoxCOFINS_CST)));
    cofins->SetVBC(le(EditCOFINS_VBC));
    cofins->SetPCOFINS(le(EditCOFINS_PCOFINS));
    cofins->SetVCOFINS(le(EditCOFINS_VCOFINS));
    cofins->SetQBCPROD(le(EditCOFINS_QBCProd));
    cofins->SetVALIQPROD(le(EditCOFINS_VAliqProd));
    if (escolhido(ComboBoxIPI_CST)) item->SetIPI_CST(int16_t(dado(ComboBoxIPI_CST)));
    // The code is taken from the first three characters of the text shown, so the items of this
    // combo must begin with it. A blank text keeps the stored code.
    const QString cenq = ComboBoxIPI_CEnq->currentText().trimmed();
    if (!cenq.isEmpty()) item->SetIPI_CENQ(cenq.left(3));
    item->SetIPI_VBC(le(EditIPI_VBC));
    item->SetIPI_PORCENT(le(EditIPI_PIPI));
    item->SetIPI_VALOR(le(EditIPI_VIPI));

    // Combustível: só quem tem o registro ou acabou de escolher um código ANP.
    const int anp = escolhido(ComboBoxComb_CProdANP) ? dado(ComboBoxComb_CProdANP) : -1;
    if (!item->GetComb() && anp > 0) item->SetComb(NovoNFItemComb());
    if (auto combustivel = item->GetComb()) {
        // The stored description belongs to the previous ANP code, so it is cleared when the code
        // changes. If the code is the same, or nothing is selected, both are preserved.
        if (anp >= 0 && anp != combustivel->GetCPRODANP()) {
            combustivel->SetDESCANP(QString());
            combustivel->SetCPRODANP(anp);
        }
        combustivel->SetUFCONS(ComboBoxComb_UFCons->currentText().trimmed());
        combustivel->SetCODIF(EditComb_CODIF->text().trimmed());
        combustivel->SetQTEMP(le(EditComb_QTemp));
        // GLP e gás natural só valem para o GLP (ANP 210203001).
        const bool glp = combustivel->GetCPRODANP() == 210203001;
        combustivel->SetPGLP(glp ? le(EditComb_PGLP) : Currency());
        combustivel->SetPGNN(glp ? le(EditComb_PGNn) : Currency());
        combustivel->SetPGNI(glp ? le(EditComb_PGNi) : Currency());
        combustivel->SetVPART(glp ? le(EditComb_VPart) : Currency());
        combustivel->SetPBIO(le(EditComb_PBio));
        combustivel->SetCIDE_QBCPROD(le(EditComb_CIDE_QBCProd));
        combustivel->SetCIDE_VALIQPROD(le(EditComb_CIDE_VAliqProd));
        combustivel->SetCIDE_VCIDE(le(EditComb_CIDE_VCIDE));
    }

    item->SetXPED(EditOutros_XPed->text().trimmed());
    item->SetNITEMPED(EditOutros_NItemPed->text().trimmed().toInt());
    item->SetREF_NITEM(EditOutros_RefNItem->text().trimmed().toInt());
    item->SetUTRIB(EditOutros_UTrib->text().trimmed());
    item->SetCEANTRIB(EditOutros_CEANTRIB->text().trimmed());
    item->SetINFADPROD(EditItemInfAdProd->text().trimmed());
    item->SetVFRETE(le(EditFrete));
    item->SetVSEG(le(EditSeg));
    item->SetVOUTRO(le(EditOutro));

    if (!item->GetIBSCBS()) item->SetIBSCBS(NovoNFItemIBSCBS());
    auto ibs = item->GetIBSCBS();
    if (escolhido(ComboBoxIBSCBS_CST)) ibs->SetCST(int16_t(dado(ComboBoxIBSCBS_CST)));
    // The class is written even when blank, unlike the CST just above, so leaving it empty clears
    // the one the item had.
    ibs->SetCCLASSTRIB(ComboBoxIBSCBS_CClassTrib->currentText().trimmed());
    ibs->SetVBC(le(EditIBSCBS_VBC));
    ibs->SetPIBSUF(le(EditIBSCBS_PIBSUF));
    ibs->SetPIBSMUN(le(EditIBSCBS_PIBSMun));
    ibs->SetPCBS(le(EditIBSCBS_PCBS));
    ibs->SetPRED_IBS(le(EditIBSCBS_PRedIBS));
    ibs->SetPRED_CBS(le(EditIBSCBS_PRedCBS));
    ibs->SetPALIQEFET_IBSUF(le(EditIBSCBS_PAliqEfetIBSUF));
    ibs->SetPALIQEFET_IBSMUN(le(EditIBSCBS_PAliqEfetIBSMun));
    ibs->SetPALIQEFET_CBS(le(EditIBSCBS_PAliqEfetCBS));
    ibs->SetVIBSUF(le(EditIBSCBS_VIBSUF));
    ibs->SetVIBSMUN(le(EditIBSCBS_VIBSMun));
    ibs->SetVIBS(le(EditIBSCBS_VIBS));
    ibs->SetVCBS(le(EditIBSCBS_VCBS));
    if (escolhido(ComboBoxIS_CST)) ibs->SetIS_CST(int16_t(dado(ComboBoxIS_CST)));
    ibs->SetIS_CCLASSTRIB(EditIS_CClassTrib->text().trimmed());
    ibs->SetIS_VBC(le(EditIS_VBC));
    ibs->SetIS_PALIQ(le(EditIS_PAliq));
    ibs->SetIS_VALOR(le(EditIS_Valor));
}

// --- contas ---------------------------------------------------------------------------------------

void TNFCadastroView::CalculaICMSProprio()
{
    // Redoes the ICMS and the FCP from the bases on the screen. With a base of 1.000,00, 18% of
    // ICMS and 2% of FCP the results are 180,00 and 20,00.
    const Currency vbc = LeValor(EditICMS_VBC->text());
    EditICMS_VICMS->setText(Numero(PercentualDe(LeValor(EditICMS_PICMS->text()), vbc), 2));
    const Currency pfcp = LeValor(EditICMS_PFCP->text());
    // The FCP base is copied from the ICMS base just when it is zero and there is a rate, so a
    // different base typed by hand is respected. It is written before the next line, which reads
    // it back from the box.
    if (LeValor(EditICMS_VBCFCP->text()).EhZero() && pfcp > Currency()) EditICMS_VBCFCP->setText(Numero(vbc, 2));
    EditICMS_VFCP->setText(Numero(PercentualDe(pfcp, LeValor(EditICMS_VBCFCP->text())), 2));
}

// The ST is the full tax on the ST base minus the own ICMS shown on the screen, so
// CalculaICMSProprio must have run before when both change. With a base of 1.400,00 at 18% the
// full tax is 252,00; less 180,00 of own ICMS, 72,00 remain.
void TNFCadastroView::CalculaICMSST()
{
    const Currency vbcst = LeValor(EditICMS_VBCST->text());
    const Currency cheio = PercentualDe4(LeValor(EditICMS_PICMSST->text()), vbcst);
    // The subtraction is made with four decimals and the result is cut to two just when shown.
    // When the own ICMS is larger than the full tax, the ST is zero.
    EditICMS_VICMSST->setText(Numero(NaoNegativo(cheio - LeValor(EditICMS_VICMS->text())), 2));
    const Currency pfcpst = LeValor(EditICMS_PFCPST->text());
    // Same rule as the own FCP, with one more condition: without an ST base there is nothing to
    // copy.
    if (LeValor(EditICMS_VBCFCPST->text()).EhZero() && pfcpst > Currency() && vbcst > Currency())
        EditICMS_VBCFCPST->setText(Numero(vbcst, 2));
    EditICMS_VFCPST->setText(Numero(PercentualDe(pfcpst, LeValor(EditICMS_VBCFCPST->text())), 2));
}

// Rebuilds the ICMS bases from the item base and then the taxes that depend on them. Bases typed
// by hand are replaced, so it is called when the item base, a reduction or the margin changes, and
// not when a rate changes.
void TNFCadastroView::CalculaBasesICMS()
{
    const Currency base = LeValor(EditTribBase->text());
    EditICMS_VBC->setText(Numero(NaoNegativo(AplicaFator(base, LeValor(EditICMS_PRedBC->text()), -1)), 2));
    // Without an ST rate there is no ST base, even if a margin is filled in.
    if (LeValor(EditICMS_PICMSST->text()) <= Currency()) {
        EditICMS_VBCST->setText(Numero(Currency(), 2));
    } else {
        // The margin is added first and the reduction falls on the enlarged base: 1.000,00 with
        // 40% gives 1.400,00, and a reduction of 10% takes it to 1.260,00. The step in between is
        // kept with four decimals.
        const Currency comMVA = AplicaFator(base, LeValor(EditICMS_PMVAST->text()), 1);
        EditICMS_VBCST->setText(Numero(NaoNegativo(AplicaFator(comMVA, LeValor(EditICMS_PRedBCST->text()), -1)), 2));
    }
    // Zeroing the FCP bases is what makes the next two calls fill them again. If the old values
    // remained, the calculations would take them as typed by hand and keep the FCP on the previous
    // base.
    EditICMS_VBCFCP->setText(Numero(Currency(), 2));
    EditICMS_VBCFCPST->setText(Numero(Currency(), 2));
    // The own ICMS goes first because the ST subtracts its value.
    CalculaICMSProprio();
    CalculaICMSST();
    CalculaCreditoSN();
}

// The withheld ST is a plain percentage of its own base, with no subtraction: 18% of 200,00 gives
// 36,00. It does not depend on EditTribBase, so AplicaBaseTributos does not touch it.
void TNFCadastroView::CalculaICMSSTRet()
{
    EditICMS_VICMSSTRet->setText(
        Numero(PercentualDe(LeValor(EditICMS_PST->text()), LeValor(EditICMS_VBCSTRet->text())), 2));
}

// The Simples credit is taken on the item base and not on the ICMS base, so a base reduction does
// not lower it: 1,25% of 1.000,00 gives 12,50.
void TNFCadastroView::CalculaCreditoSN()
{
    EditICMS_VCredICMSSN->setText(
        Numero(PercentualDe(LeValor(EditICMS_PCredSN->text()), LeValor(EditTribBase->text())), 2));
}

void TNFCadastroView::CalculaPIS()
{
    // A positive per-unit rate takes precedence over the percentage. With 50 units at 0,10 the tax
    // is 5,00, whatever the percentage says; with that rate at zero, 1,65% of 1.000,00 gives
    // 16,50. To return to the percentage the per-unit rate has to be cleared.
    const Currency porUnidade = LeValor(EditPIS_VAliqProd->text());
    const Currency valor = porUnidade > Currency()
                               ? Tools->Multiplica(LeValor(EditPIS_QBCProd->text()), porUnidade)
                               : PercentualDe(LeValor(EditPIS_PPIS->text()), LeValor(EditPIS_VBC->text()));
    EditPIS_VPIS->setText(Numero(valor, 2));
}

void TNFCadastroView::CalculaCOFINS()
{
    // Same precedence as in CalculaPIS, on the COFINS boxes: with no per-unit rate, 7,6% of
    // 1.000,00 gives 76,00. The two methods should be changed together.
    const Currency porUnidade = LeValor(EditCOFINS_VAliqProd->text());
    const Currency valor = porUnidade > Currency()
                               ? Tools->Multiplica(LeValor(EditCOFINS_QBCProd->text()), porUnidade)
                               : PercentualDe(LeValor(EditCOFINS_PCOFINS->text()), LeValor(EditCOFINS_VBC->text()));
    EditCOFINS_VCOFINS->setText(Numero(valor, 2));
}

void TNFCadastroView::CalculaIPI()
{
    // The IPI has just the percentage form on this screen: 5% of 1.000,00 gives 50,00.
    EditIPI_VIPI->setText(Numero(PercentualDe(LeValor(EditIPI_PIPI->text()), LeValor(EditIPI_VBC->text())), 2));
}

// Takes the item base to the three taxes and redoes them, replacing bases typed by hand. The base
// is filled even when PIS or COFINS is charged per unit, although the value does not come from it
// in that case.
void TNFCadastroView::CalculaBasesPISCOFINSIPI()
{
    const QString base = Numero(LeValor(EditTribBase->text()), 2);
    for (QLineEdit* e : {EditPIS_VBC, EditCOFINS_VBC, EditIPI_VBC}) e->setText(base);
    CalculaPIS();
    CalculaCOFINS();
    CalculaIPI();
}

namespace {

// Alíquota × (1 − redução ÷ 100), com o fator em 4 casas (metade para o par).
Currency AliquotaEfetiva(Currency aliquota, Currency reducao)
{
    // A reduction of 60 gives a factor of 0,4, so a rate of 10 becomes 4; a reduction of 100 gives
    // zero. The division is rounded before it is subtracted: 33,3333 ÷ 100 is kept as 0,3333 and
    // the factor is 0,6667.
    const Currency fator = Currency(1) - reducao / Currency(100);
    return aliquota * fator;
}

} // namespace

// Derives the three effective rates and goes on to the values. It overwrites effective rates typed
// by hand, so it serves for a change of CST, class or base, while the exit of a single field uses
// EditIBSCBSExit.
void TNFCadastroView::CalculaAliquotasIBSCBS()
{
    if (CSTComReducao(CodigoCombo(ComboBoxIBSCBS_CST))) {
        // One IBS reduction applies to both the state and the municipal rate; the CBS has its own.
        const Currency redIBS = LeValor(EditIBSCBS_PRedIBS->text());
        const Currency redCBS = LeValor(EditIBSCBS_PRedCBS->text());
        EditIBSCBS_PAliqEfetIBSUF->setText(Numero(AliquotaEfetiva(LeValor(EditIBSCBS_PIBSUF->text()), redIBS), 4));
        EditIBSCBS_PAliqEfetIBSMun->setText(Numero(AliquotaEfetiva(LeValor(EditIBSCBS_PIBSMun->text()), redIBS), 4));
        EditIBSCBS_PAliqEfetCBS->setText(Numero(AliquotaEfetiva(LeValor(EditIBSCBS_PCBS->text()), redCBS), 4));
    } else {
        // With a CST that has no reduction, the reductions and effective rates go to zero so that
        // leftovers from a previous CST are not saved with the item. The nominal rates are kept,
        // since they are the ones in use.
        for (QLineEdit* e : {EditIBSCBS_PRedIBS, EditIBSCBS_PRedCBS, EditIBSCBS_PAliqEfetIBSUF,
                             EditIBSCBS_PAliqEfetIBSMun, EditIBSCBS_PAliqEfetCBS})
            e->setText(Numero(Currency(), 4));
    }
    CalculaValoresIBSCBS();
}

// Applies to the base the rates that are in force for the CST: effective when there is a
// reduction, nominal otherwise. It trusts the effective rates on the screen and does not derive
// them, so they must be up to date when it is called.
void TNFCadastroView::CalculaValoresIBSCBS()
{
    const bool reduz = CSTComReducao(CodigoCombo(ComboBoxIBSCBS_CST));
    const Currency v = LeValor(EditIBSCBS_VBC->text());
    const Currency uf = LeValor((reduz ? EditIBSCBS_PAliqEfetIBSUF : EditIBSCBS_PIBSUF)->text());
    const Currency mun = LeValor((reduz ? EditIBSCBS_PAliqEfetIBSMun : EditIBSCBS_PIBSMun)->text());
    const Currency cbs = LeValor((reduz ? EditIBSCBS_PAliqEfetCBS : EditIBSCBS_PCBS)->text());
    EditIBSCBS_VIBSUF->setText(Numero(PercentualDe(uf, v), 2));
    EditIBSCBS_VIBSMun->setText(Numero(PercentualDe(mun, v), 2));
    EditIBSCBS_VCBS->setText(Numero(PercentualDe(cbs, v), 2));
    // The total adds the two amounts already rounded, so it matches the parts shown. With a base
    // of 110,00 and 0,05% for each part, 0,055 becomes 0,06 twice and the total is 0,12, while
    // 0,10% applied at once would give 0,11.
    EditIBSCBS_VIBS->setText(
        Numero(LeValor(EditIBSCBS_VIBSUF->text()) + LeValor(EditIBSCBS_VIBSMun->text()), 2));
}

// Recalculates just the effective rates that depend on the box left, and keeps the others, which
// may have been typed by hand. Leaving the base changes no rate; leaving the IBS reduction changes
// both the state and the municipal ones. The values are redone in every case.
void TNFCadastroView::EditIBSCBSExit(QObject* sender)
{
    auto* e = qobject_cast<QLineEdit*>(sender);
    if (!e) return;
    // The base is money with two decimals; the other five boxes of this handler are rates with
    // four.
    e->setText(Numero(LeValor(e->text()), e == EditIBSCBS_VBC ? 2 : 4));
    if (CSTComReducao(CodigoCombo(ComboBoxIBSCBS_CST))) {
        const Currency redIBS = LeValor(EditIBSCBS_PRedIBS->text());
        if (e == EditIBSCBS_PIBSUF || e == EditIBSCBS_PRedIBS)
            EditIBSCBS_PAliqEfetIBSUF->setText(Numero(AliquotaEfetiva(LeValor(EditIBSCBS_PIBSUF->text()), redIBS), 4));
        if (e == EditIBSCBS_PIBSMun || e == EditIBSCBS_PRedIBS)
            EditIBSCBS_PAliqEfetIBSMun->setText(
                Numero(AliquotaEfetiva(LeValor(EditIBSCBS_PIBSMun->text()), redIBS), 4));
        if (e == EditIBSCBS_PCBS || e == EditIBSCBS_PRedCBS)
            EditIBSCBS_PAliqEfetCBS->setText(
                Numero(AliquotaEfetiva(LeValor(EditIBSCBS_PCBS->text()), LeValor(EditIBSCBS_PRedCBS->text())), 4));
    } else {
        // Without a reduction in the CST, a percentage typed in the reduction boxes is discarded
        // right on exit, as CalculaAliquotasIBSCBS also does.
        for (QLineEdit* z : {EditIBSCBS_PRedIBS, EditIBSCBS_PRedCBS, EditIBSCBS_PAliqEfetIBSUF,
                             EditIBSCBS_PAliqEfetIBSMun, EditIBSCBS_PAliqEfetCBS})
            z->setText(Numero(Currency(), 4));
    }
    CalculaValoresIBSCBS();
}

void TNFCadastroView::CalculaIS()
{
    // Percentage of the IS base, rounded to cents: 2% of 1.000,00 gives 20,00.
    EditIS_Valor->setText(Numero(PercentualDe(LeValor(EditIS_PAliq->text()), LeValor(EditIS_VBC->text())), 2));
}

void TNFCadastroView::AplicaBaseIBSCBS()
{
    EditIBSCBS_VBC->setText(Numero(LeValor(EditTribBase->text()), 2));
    // The IS receives a base only when it has both a CST and a class. Lacking one of them the base
    // is zero, and so the tax is zero even if a rate remains filled in.
    const bool comIS = ComboBoxIS_CST->currentIndex() >= 0 && !EditIS_CClassTrib->text().trimmed().isEmpty();
    EditIS_VBC->setText(comIS ? EditIBSCBS_VBC->text() : Numero(Currency(), 2));
    // Both calculations come last because they read the bases written above; the IS copy also
    // needs the IBS/CBS base to be in place.
    CalculaAliquotasIBSCBS();
    CalculaIS();
}

// The single-phase ICMS is charged by quantity, not by value. With a rate filled in, the quantity
// of the item is converted by FFatorTrib: 100 with a factor of 2 gives 200. Without a rate the
// quantity goes to zero, and the tax follows it.
void TNFCadastroView::AplicaQtdMono()
{
    const Currency qtd = LeValor(EditICMS_AdRemRet->text()) > Currency() ? LeValor(EditQtd->text()) * FFatorTrib
                                                                          : Currency();
    EditICMS_QBCMonoRet->setText(Numero(qtd, 4));
    CalculaICMSMono();
}

// Quantity times an amount in reais per unit, so there is no division by 100: 1.000 at 1,50 gives
// 1.500,00. A quantity typed by hand is used as it stands; just AplicaQtdMono replaces it.
void TNFCadastroView::CalculaICMSMono()
{
    EditICMS_VICMSMonoRet->setText(
        Numero(Tools->Multiplica(LeValor(EditICMS_QBCMonoRet->text()), LeValor(EditICMS_AdRemRet->text())), 2));
}

// Also an amount per unit: 100 at 0,05 gives 5,00.
void TNFCadastroView::CalculaCIDE()
{
    EditComb_CIDE_VCIDE->setText(Numero(
        Tools->Multiplica(LeValor(EditComb_CIDE_QBCProd->text()), LeValor(EditComb_CIDE_VAliqProd->text())), 2));
}

// Redoes the taxes that start from the item base or quantity. EditTribBase, EditQtd and FFatorTrib
// must already hold the new values, because the four steps read them from there. They do not
// depend on one another, but each replaces bases or quantities that were typed by hand.
void TNFCadastroView::AplicaBaseTributos()
{
    CalculaBasesICMS();
    CalculaBasesPISCOFINSIPI();
    AplicaBaseIBSCBS();
    AplicaQtdMono();
}

// --- cClassTrib ------------------------------------------------------------------------------------

void TNFCadastroView::CarregaCClassTrib()
{
    // Saved before the combo is refilled, since refilling discards the text. If the same class
    // exists under the new CST, it is selected again.
    const QString atual = ComboBoxIBSCBS_CClassTrib->currentText().trimmed();
    FListaCClassTrib.clear();
    TListaCombo lista =
        NovoFiscalController()->CarregaComboBoxCClassTrib(CodigoCombo(ComboBoxIBSCBS_CST), 55, &FListaCClassTrib);
    // The list has no opening line, so index 0 is a real class. The fallback below relies on that
    // when it selects the first item in place of a class that does not exist under the new CST.
    lista.Inicio = TListaCombo::TInicio::Nenhum;
    PoeNoCombo(ComboBoxIBSCBS_CClassTrib, lista);
    LocalizaNoCombo(ComboBoxIBSCBS_CClassTrib, atual);
    if (ComboBoxIBSCBS_CClassTrib->currentIndex() < 0 && ComboBoxIBSCBS_CClassTrib->count() > 0)
        ComboBoxIBSCBS_CClassTrib->setCurrentIndex(0);
    // The list of descriptions and possibly the selection have changed, so the tooltip is redone
    // here; a selection made in code does not fire the handler that would do it.
    MostraDicaCClassTrib();
}

void TNFCadastroView::MostraDicaCClassTrib()
{
    const QString codigo = ComboBoxIBSCBS_CClassTrib->currentText().trimmed();
    QString descricao;
    // The lines have the form code=description. Just the first equals sign separates them, so a
    // description that contains another one stays whole: in "X=A=B" the description is "A=B".
    // Without a class, or when its code is not in the list, the general text is shown.
    for (const QString& linha : FListaCClassTrib)
        if (!codigo.isEmpty() && linha.section(QLatin1Char('='), 0, 0).trimmed() == codigo) {
            descricao = linha.section(QLatin1Char('='), 1);
            break;
        }
    ComboBoxIBSCBS_CClassTrib->setToolTip(
        descricao.isEmpty() ? QStringLiteral("cClassTrib - classificação tributária do IBS/CBS; sem ela o grupo não sai no XML")
                            : QStringLiteral("cClassTrib - ") + codigo + QStringLiteral(" - ") + descricao);
}

// Brings the reductions of the selected class to the screen and recalculates from them. It
// replaces reductions typed by hand, which is why it is tied to the user's choice and is not
// called when an item is loaded.
void TNFCadastroView::AplicaReducoesCClassTrib()
{
    // Both start at zero, so the boxes receive zero when the lookup does not fill them in.
    Currency redIBS;
    Currency redCBS;
    NovoFiscalController()->ReducoesCClassTrib(ComboBoxIBSCBS_CClassTrib->currentText().trimmed(), redIBS, redCBS);
    EditIBSCBS_PRedIBS->setText(Numero(redIBS, 4));
    EditIBSCBS_PRedCBS->setText(Numero(redCBS, 4));
    // Comes after both boxes are written, because it reads them from there. If the CST has no
    // reduction, this call sets them back to zero.
    CalculaAliquotasIBSCBS();
}
