// Tela de edição da NF: a aba "Itens da Nota" como lista dos itens gravados
// (grade só de leitura, total dos itens e os encargos da nota) e a aba
// "Outras Tributações". O editor de itens e os impostos do item entram nos
// seus próprios arquivos e montam os controles nas duas páginas.
#include "issuing/nfe/view.nf_cadastro.h"

#include "app/QuorCore.h"
#include "issuing/nfe/dbo.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_item.h"
#include "issuing/nfe/view.nf_cadastro_apoio.h"
#include "pos/view.vendas_comum.h"

#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace VendasTela;
using namespace NFCadastroTela;

namespace {

const QList<TColunaGrade>& ColunasItens()
{
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("SEQ"), QStringLiteral("N"), {}, 35, true},
        {QStringLiteral("CPROD"), QStringLiteral("Código"), {}, 110, true},
        {QStringLiteral("XPROD"), QStringLiteral("Descrição"), {}, 0, false},
        {QStringLiteral("NCM"), QStringLiteral("NCM"), {}, 80, true},
        {QStringLiteral("CFOP"), QStringLiteral("CFOP"), {}, 50, true},
        {QStringLiteral("CSOSN_CST"), QStringLiteral("CST"), {}, 45, true},
        {QStringLiteral("UCOM"), QStringLiteral("Unid."), {}, 50, true},
        {QStringLiteral("QCOM"), QStringLiteral("Qtd"), QStringLiteral("#,##0.0000"), 90, false},
        {QStringLiteral("VUNCOM"), QStringLiteral("V. Un."), QStringLiteral("#,##0.0000"), 100, false},
        {QStringLiteral("VDESC"), QStringLiteral("Desc."), QStringLiteral("#,##0.00"), 80, false},
        {QStringLiteral("VTOTAL"), QStringLiteral("Total"), QStringLiteral("#,##0.00"), 100, false},
    };
    return colunas;
}

} // namespace

QWidget* TNFCadastroView::MontaItens()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetNFItens"));
    auto* arranjo = new QVBoxLayout(aba);
    BufItens = new QStandardItemModel(this);
    DBGridItens = Grade(aba, BufItens);
    DBGridItens->setObjectName(QStringLiteral("DBGridItens"));
    ConfiguraGrade(DBGridItens, ColunasItens());
    arranjo->addWidget(DBGridItens, 1);
    LabelItemTotal = Rotulo(aba, QStringLiteral("LabelItemTotal"), QStringLiteral("Total dos itens: R$ 0,00"));
    arranjo->addWidget(LabelItemTotal);
    arranjo->addWidget(Rotulo(aba, QStringLiteral("LabelItensSomenteLeitura"),
                              QStringLiteral("O lançamento de itens nesta tela ainda não está disponível.")));
    return aba;
}

QWidget* TNFCadastroView::MontaTributacao()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetTributacao"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->addWidget(Rotulo(aba, QStringLiteral("LabelTributacaoSomenteLeitura"),
                              QStringLiteral("A tributação do item ainda não pode ser editada nesta tela.")));
    arranjo->addStretch(1);
    return aba;
}

void TNFCadastroView::AtualizaItens()
{
    BufItens->clear();
    if (FID > 0) NovoNFItemModel()->get(*BufItens, FID);
    FQtdItens = BufItens->rowCount();
    MostraAba(TabSheetTributacao, FQtdItens > 0);
    MostraGrade(DBGridItens, BufItens, ColunasItens());
    std::shared_ptr<INF> nf;
    if (FID > 0) NovoNFModel()->find(FID, nf);
    if (!nf) nf = NovoNF();
    LabelItemTotal->setText(QStringLiteral("Total dos itens: ") + Dinheiro(nf->GetVPROD() - nf->GetVDESC()));
    MostraEncargos(nf);
    FModoItem = 0;
}

void TNFCadastroView::MostraEncargos(const std::shared_ptr<INF>& nf)
{
    FFrete = nf ? nf->GetVFRETE() : Currency();
    FSeguro = nf ? nf->GetVSEG() : Currency();
    FOutro = nf ? nf->GetVOUTRO() : Currency();
    EditTotalFrete->setText(ValorCaixa(FFrete));
    EditTotalSeg->setText(ValorCaixa(FSeguro));
    EditTotalOutro->setText(ValorCaixa(FOutro));
}
