// Tela de edição da NF: o cenário tributário (venda interna, interestadual
// para consumidor final ou para revenda) que o destino e o consumidor final
// decidem; a troca das regras dos itens já lançados pelas regras
// interestaduais do cenário; a regra escolhida para um item preenchendo os
// seus impostos; as dicas de CFOP e de enquadramento do IPI.
#include "issuing/nfe/view.nf_cadastro.h"

#include "data/QuorCore.h"
#include "issuing/nfe/model.nf_item.h"
#include "issuing/nfe/view.nf_cadastro_apoio.h"
#include "masterdata/dbo.trib.h"
#include "masterdata/model.trib.h"
#include "masterdata/model.trib_inter.h"
#include "widgets/view.vendas_comum.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

using namespace VendasTela;
using namespace NFCadastroTela;

namespace {

// Re-taxes the invoice's saved items when its scenario changes, and copies one tax rule into the
// fields of the item being edited. OfereceAjusteTrib asks the user and, on yes, passes the
// scenario to AjustaTribDosItens, which looks up a replacement rule for the grid rows, saves the
// changed ones and refreshes the grid. On the other path ComboBoxTribChange loads the chosen rule,
// AplicaTribNoItem writes it into combos and edits, and the base calculations run afterwards on
// those fields. The fill ends by rebuilding the CFOP and cEnq tooltips from the code lists.
QString Numero(Currency valor, int casas)
{
    return valor.ParaTextoBR(casas, false);
}

// Descrição do código na lista "código=descrição" (vazia quando não há).
QString DescricaoDaLista(const QStringList& lista, const QString& codigo)
{
    // Without this return an empty code would match a list line that has nothing before its '='.
    if (codigo.isEmpty()) return QString();
    // The comparison is on text, so leading zeros count. Everything after the first '=' is
    // returned, so a line "10=A=B" gives "A=B" for code "10".
    for (const QString& linha : lista)
        if (linha.section(QLatin1Char('='), 0, 0).trimmed() == codigo) return linha.section(QLatin1Char('='), 1);
    return QString();
}

} // namespace

QString TNFCadastroView::TextoCenario(int cenario)
{
    switch (cenario) {
    case 1: return QStringLiteral("Venda interna, dentro do estado");
    case 2: return QStringLiteral("Interestadual para consumidor final");
    case 3: return QStringLiteral("Interestadual para revenda");
    default: return QStringLiteral("Sem cenário definido");
    }
}

void TNFCadastroView::OfereceAjusteTrib()
{
    // The offer needs a saved invoice (FID above 0) with at least one item, and FModoItem at 0;
    // otherwise nothing is asked.
    if (FID <= 0 || FQtdItens <= 0 || FModoItem != 0) return;
    const int cenario = CenarioTrib();
    if (cenario == 0) return;
    const QString quebra = QStringLiteral("\r\n");
    const QString texto = QStringLiteral("A nota passou a ser: %1.").arg(TextoCenario(cenario)) + quebra + quebra +
                          QStringLiteral("Os %1 item(ns) já lançados continuam com a tributação do cenário anterior.")
                              .arg(Tools->FormataInteiro(FQtdItens)) +
                          quebra + QStringLiteral("Ajustar todos agora?") + quebra + quebra +
                          QStringLiteral("O que tiver sido alterado à mão na aba Outras Tributações será refeito.");
    // The adjustment receives the same scenario number the question was worded with, so what the
    // user confirmed is what gets applied.
    if (Tools->Confirma(QStringLiteral("Ajustar a tributação dos itens"), texto)) AjustaTribDosItens(cenario);
}

void TNFCadastroView::AjustaTribDosItens(int cenario)
{
    if (FID <= 0) return;
    // Primeiro o mapa item=regra de todas as linhas; as gravações vêm depois.
    QStringList mapa;
    {
        // The inner braces end the life of suspensa before the saves and the refresh of the grid
        // begin.
        TPinturaSuspensa suspensa(DBGridItens);
        // A row with item 12 and rule 7 goes into the map as "12=7".
        for (int linha = 0; linha < BufItens->rowCount(); ++linha)
            mapa << QStringLiteral("%1=%2")
                        .arg(Inteiro(BufItens, linha, QStringLiteral("ID")))
                        .arg(Inteiro(BufItens, linha, QStringLiteral("ID_TRIB")));
    }
    auto inter = NovoTribInterModel();
    auto itens = NovoNFItemModel();
    int ajustados = 0;
    for (const QString& par : mapa) {
        const int idItem = par.section(QLatin1Char('='), 0, 0).toInt();
        const int idTrib = par.section(QLatin1Char('='), 1).toInt();
        // A row with no item ID or no rule has nothing to resolve and is left as it is.
        if (idItem <= 0 || idTrib <= 0) continue;
        int nova = inter->resolve(idTrib, cenario);
        // A result below 1 means there is no replacement, so the item keeps its rule. Rule 7
        // resolved to 0 stays 7 and nothing is written; resolved to 9 it is saved as 9, and it
        // counts as adjusted only if ajustaTrib returns true.
        if (nova < 1) nova = idTrib;
        if (nova != idTrib && itens->ajustaTrib(idItem, nova)) ++ajustados;
    }
    // Zeroed before AtualizaItens so that the refresh doesn't start from the earlier value. Both
    // steps run even when no item was changed.
    FIDItemTrib = 0;
    AtualizaItens();
    if (ajustados > 0) {
        Tools->Sucesso(QStringLiteral("%1 item(ns) ajustado(s).").arg(Tools->FormataInteiro(ajustados)));
        return;
    }
    const QString quebra = QStringLiteral("\r\n");
    Tools->Aviso(TituloAviso("AjustaTribDosItens"),
                 QStringLiteral("Nenhum item foi ajustado.") + quebra + quebra +
                     QStringLiteral("As tributações usadas nesta nota não têm regra interestadual cadastrada.") +
                     quebra +
                     QStringLiteral("O cadastro fica em Configurações > ADM > Ajustar tributação interestadual."));
}

void TNFCadastroView::ComboBoxTribChange()
{
    // A combo with no selection counts as rule 0, which ends the method with the item fields
    // untouched.
    const int id = ComboBoxTrib->currentIndex() >= 0 ? ComboBoxTrib->currentData().toInt() : 0;
    if (id <= 0) return;
    std::shared_ptr<ITrib> trib;
    NovoTribModel()->DefinirID(id).find(trib);
    // Not found may show up as a null pointer or as an object without an ID, so both are tested
    // before the fields are overwritten.
    if (!trib || trib->GetID() <= 0) return;
    // The fields must be filled before the three calculations, or the bases would be worked out
    // while the previous rule's values were still on screen.
    AplicaTribNoItem(trib);
    CalculaBasesICMS();
    CalculaBasesPISCOFINSIPI();
    AplicaBaseIBSCBS();
}

void TNFCadastroView::AplicaTribNoItem(const std::shared_ptr<ITrib>& trib)
{
    if (!trib || trib->GetID() <= 0) return;
    CarregaCombosFiscais();
    // The selection is dropped first so that the previous rule's code can't stay visible when the
    // new one has no match in the combo.
    auto seleciona = [](QComboBox* c, int valor) {
        c->setCurrentIndex(-1);
        SelecionaComboID(c, valor);
    };
    auto poe = [](QLineEdit* e, Currency v, int casas) { e->setText(Numero(v, casas)); };
    seleciona(ComboBoxICMS_CFOP, trib->GetCFOP().trimmed().toInt());
    seleciona(ComboBoxICMS_CST, trib->GetICMS_CST());
    seleciona(ComboBoxOrigem, trib->GetICMS_ORIGEM());
    poe(EditICMS_PICMS, trib->GetICMS_PORCENT(), 2);
    poe(EditICMS_PRedBC, trib->GetICMS_RED_BC(), 2);
    poe(EditICMS_PMVAST, trib->GetICMS_MVA(), 2);
    poe(EditICMS_PICMSST, trib->GetICMS_ST_PORCENT(), 2);
    poe(EditICMS_PFCP, trib->GetFCP_PORCENT(), 2);
    poe(EditICMS_PFCPST, trib->GetFCP_ST_PORCENT(), 2);
    seleciona(ComboBoxPIS_CST, trib->GetPIS_CST());
    poe(EditPIS_PPIS, trib->GetPIS_PORCENT(), 2);
    // The quantity and per-unit rate are reset instead of read from the rule, so amounts left from
    // an earlier rule don't stay beside the new percentage. COFINS is treated the same way below.
    poe(EditPIS_QBCProd, Currency(), 4);
    poe(EditPIS_VAliqProd, Currency(), 4);
    seleciona(ComboBoxCOFINS_CST, trib->GetCOFINS_CST());
    poe(EditCOFINS_PCOFINS, trib->GetCOFINS_PORCENT(), 2);
    poe(EditCOFINS_QBCProd, Currency(), 4);
    poe(EditCOFINS_VAliqProd, Currency(), 4);
    // An empty cEnq must leave the combo without a choice. Converted directly it would become 0
    // and be searched for as a real code, so the lookup runs only for non-blank text.
    ComboBoxIPI_CEnq->setCurrentIndex(-1);
    seleciona(ComboBoxIPI_CST, trib->GetIPI_CST());
    if (!trib->GetIPI_CENQ().trimmed().isEmpty())
        SelecionaComboID(ComboBoxIPI_CEnq, trib->GetIPI_CENQ().trimmed().toInt());
    poe(EditIPI_PIPI, trib->GetIPI_PORCENT(), 2);
    seleciona(ComboBoxIBSCBS_CST, trib->GetIBSCBS_CST());
    // This sits between choosing the CST and looking up the class: the class has to be searched in
    // the reloaded list, not in the one left from the previous CST.
    CarregaCClassTrib();
    LocalizaNoCombo(ComboBoxIBSCBS_CClassTrib, trib->GetCCLASSTRIB());
    MostraDicaCClassTrib();
    poe(EditIBSCBS_PIBSUF, trib->GetIBS_PORCENT(), 4);
    poe(EditIBSCBS_PIBSMun, trib->GetIBS_MUN_PORCENT(), 4);
    poe(EditIBSCBS_PCBS, trib->GetCBS_PORCENT(), 4);
    poe(EditIBSCBS_PRedIBS, trib->GetIBS_PREDALIQ(), 4);
    poe(EditIBSCBS_PRedCBS, trib->GetCBS_PREDALIQ(), 4);
    seleciona(ComboBoxIS_CST, trib->GetIS_CST());
    EditIS_CClassTrib->setText(trib->GetCCLASSTRIB_IS());
    poe(EditIS_PAliq, trib->GetIS_PORCENT(), 4);
    // A blank or non-numeric product code becomes 0 and so takes the else branch below.
    const int anp = trib->GetCOMB_CPRODANP().trimmed().toInt();
    seleciona(ComboBoxComb_CProdANP, anp);
    LocalizaNoCombo(ComboBoxComb_UFCons, trib->GetCOMB_UFCONS());
    EditComb_CODIF->setText(trib->GetCOMB_CODIF().trimmed());
    poe(EditComb_QTemp, trib->GetCOMB_QTEMP(), 4);
    poe(EditICMS_AdRemRet, trib->GetICMS_ADREM_RET(), 4);
    if (anp == 210203001) {
        // Percentuais de gás já digitados ficam os três; o valor de partida também.
        const bool semGas = LeValor(EditComb_PGLP->text()).EhZero() && LeValor(EditComb_PGNn->text()).EhZero() &&
                            LeValor(EditComb_PGNi->text()).EhZero();
        if (semGas) {
            poe(EditComb_PGLP, trib->GetCOMB_PGLP(), 4);
            poe(EditComb_PGNn, trib->GetCOMB_PGNN(), 4);
            poe(EditComb_PGNi, trib->GetCOMB_PGNI(), 4);
        }
        if (LeValor(EditComb_VPart->text()).EhZero()) poe(EditComb_VPart, trib->GetCOMB_VPART(), 4);
    } else {
        // For any other product code the four gas fields go back to the default value, even if
        // something had been typed in them.
        for (QLineEdit* e : {EditComb_PGLP, EditComb_PGNn, EditComb_PGNi, EditComb_VPart}) poe(e, Currency(), 4);
    }
    AplicaQtdMono();
    CalculaCIDE();
    AtualizaDicasCodigoFiscal();
}

void TNFCadastroView::AtualizaDicasCodigoFiscal()
{
    // The code is cut from the visible text and not taken as a number, because DescricaoDaLista
    // compares text and a code such as "001" would lose its zeros.
    const QString cfop = ComboBoxICMS_CFOP->currentText().section(QLatin1Char('-'), 0, 0).trimmed();
    const QString descrCFOP = DescricaoDaLista(FListaCFOP, cfop);
    // An empty combo or a code missing from the list falls back to the general tooltip, so the
    // previous code's description never remains.
    ComboBoxICMS_CFOP->setToolTip(descrCFOP.isEmpty() ? QStringLiteral("CFOP - código fiscal da operação")
                                                      : QStringLiteral("CFOP - ") + cfop + QStringLiteral(" - ") + descrCFOP);
    const QString cenq = ComboBoxIPI_CEnq->currentText().section(QLatin1Char('-'), 0, 0).trimmed();
    const QString descrCEnq = DescricaoDaLista(FListaCEnqIPI, cenq);
    ComboBoxIPI_CEnq->setToolTip(descrCEnq.isEmpty() ? QStringLiteral("cEnq - código de enquadramento legal do IPI")
                                                     : QStringLiteral("cEnq - ") + cenq + QStringLiteral(" - ") + descrCEnq);
}
