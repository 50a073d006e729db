// Impostos de um item de NF a partir de uma regra fiscal.
#include "issuing/nfe/model.nf_item.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"

namespace {

// Percentages are computed in double and come back to Currency through R, so each amount is
// rounded once, at the end of its own expression.
double D(Currency c)
{
    return c.ParaDouble();
}

// Arredondamento de negócio (metade para longe do zero) em n casas.
Currency R(double x, int casas)
{
    return Currency::DeDouble(Tools->Arredonda(x, casas));
}

Currency NaoNegativo(Currency c)
{
    return c < Currency() ? Currency() : c;
}

// The only ANP code for which the GLP, GNN and GNI percentages and VPART are copied from the rule.
constexpr int CodigoGLP = 210203001;

} // namespace

// Overwrites the item in place and reuses the tax records it already has, so it can run again with
// another rule. Values that depend on a condition are zeroed first, otherwise amounts from the
// previous rule would survive. Without an item or a rule nothing changes.
void CalculaImpostosItem(const std::shared_ptr<INFItem>& item, const std::shared_ptr<ITrib>& trib, Currency base,
                         Currency quantidade)
{
    if (!item || !trib) return;
    base = NaoNegativo(base);
    const double b = D(base);

    item->SetCFOP(trib->GetCFOP());
    item->SetORIG(trib->GetICMS_ORIGEM());
    item->SetCSOSN_CST(trib->GetICMS_CST());

    // ICMS próprio e FCP
    auto icms = item->GetICMS();
    if (!icms) {
        icms = NovoNFItemICMS();
        item->SetICMS(icms);
    }
    // The tax is taken from the base already rounded, so VICMS agrees with the VBC stored beside
    // it. With base 1000.00, reduction 33.33 and rate 18: VBC is 666.70 and VICMS is 120.006,
    // stored as 120.01. A reduction above 100 gives a zero base, not a negative one.
    const Currency vBC = NaoNegativo(R(b * (1 - D(trib->GetICMS_RED_BC()) / 100), 2));
    const Currency vICMS = R(D(vBC) * D(trib->GetICMS_PORCENT()) / 100, 2);
    icms->SetVBC(vBC);
    icms->SetPICMS(trib->GetICMS_PORCENT());
    icms->SetVICMS(vICMS);
    icms->SetPREDBC(trib->GetICMS_RED_BC());
    icms->SetPFCP(trib->GetFCP_PORCENT());
    icms->SetVBCFCP(Currency());
    icms->SetVFCP(Currency());
    if (trib->GetFCP_PORCENT() > Currency()) {
        icms->SetVBCFCP(vBC);
        icms->SetVFCP(R(D(vBC) * D(trib->GetFCP_PORCENT()) / 100, 2));
    }

    // ICMS-ST (sem a redução da base própria)
    Currency vBCST;
    icms->SetPMVAST(trib->GetICMS_MVA());
    icms->SetPICMSST(trib->GetICMS_ST_PORCENT());
    icms->SetVICMSST(Currency());
    if (trib->GetICMS_ST_PORCENT() > Currency()) {
        // The margin is applied to the full base b, and the item's own ICMS is then deducted. With
        // base 1000.00, no reduction, MVA 40 and both rates at 18: VBCST is 1400.00 and VICMSST is
        // 252.00 - 180.00 = 72.00. When the own ICMS is the larger one, the result stays at zero.
        vBCST = R(b * (1 + D(trib->GetICMS_MVA()) / 100), 2);
        icms->SetVICMSST(NaoNegativo(R(D(vBCST) * D(trib->GetICMS_ST_PORCENT()) / 100 - D(vICMS), 2)));
    }
    icms->SetVBCST(vBCST);

    // FCP-ST
    icms->SetPFCPST(trib->GetFCP_ST_PORCENT());
    icms->SetVBCFCPST(Currency());
    icms->SetVFCPST(Currency());
    // vBCST is only filled when the rule has an ICMS-ST rate, so an FCP-ST rate alone is recorded
    // in PFCPST but leaves base and amount at zero.
    if (trib->GetFCP_ST_PORCENT() > Currency() && vBCST > Currency()) {
        icms->SetVBCFCPST(vBCST);
        icms->SetVFCPST(R(D(vBCST) * D(trib->GetFCP_ST_PORCENT()) / 100, 2));
    }

    // ICMS monofásico retido anteriormente (CST 61)
    icms->SetQBCMONORET(Currency());
    icms->SetADREMICMSRET(Currency());
    icms->SetVICMSMONORET(Currency());
    if (trib->GetICMS_CST() == 61) {
        // This tax is charged per unit: the amount is quantity times the ad rem rate, and the
        // value of the item plays no part.
        icms->SetQBCMONORET(quantidade);
        icms->SetADREMICMSRET(trib->GetICMS_ADREM_RET());
        icms->SetVICMSMONORET(Tools->Multiplica(quantidade, trib->GetICMS_ADREM_RET()));
    }

    // PIS e COFINS
    auto pis = item->GetPIS();
    if (!pis) {
        pis = NovoNFItemPIS();
        item->SetPIS(pis);
    }
    pis->SetCST(trib->GetPIS_CST());
    // PIS, COFINS, IPI, IBS and CBS use the full base; the ICMS reduction does not reach them.
    pis->SetVBC(base);
    pis->SetPPIS(trib->GetPIS_PORCENT());
    pis->SetVPIS(R(b * D(trib->GetPIS_PORCENT()) / 100, 2));
    auto cofins = item->GetCOFINS();
    if (!cofins) {
        cofins = NovoNFItemCOFINS();
        item->SetCOFINS(cofins);
    }
    cofins->SetCST(trib->GetCOFINS_CST());
    cofins->SetVBC(base);
    cofins->SetPCOFINS(trib->GetCOFINS_PORCENT());
    cofins->SetVCOFINS(R(b * D(trib->GetCOFINS_PORCENT()) / 100, 2));

    // IPI (no próprio item)
    item->SetIPI_CST(trib->GetIPI_CST());
    item->SetIPI_CENQ(trib->GetIPI_CENQ().trimmed());
    item->SetIPI_PORCENT(trib->GetIPI_PORCENT());
    item->SetIPI_VBC(base);
    item->SetIPI_VALOR(R(b * D(trib->GetIPI_PORCENT()) / 100, 2));

    // IBS e CBS
    auto ibs = item->GetIBSCBS();
    if (!ibs) {
        ibs = NovoNFItemIBSCBS();
        item->SetIBSCBS(ibs);
    }
    ibs->SetCST(trib->GetIBSCBS_CST());
    ibs->SetCCLASSTRIB(trib->GetCCLASSTRIB());
    ibs->SetVBC(base);
    ibs->SetPIBSUF(trib->GetIBS_PORCENT());
    ibs->SetPIBSMUN(trib->GetIBS_MUN_PORCENT());
    ibs->SetPCBS(trib->GetCBS_PORCENT());
    ibs->SetPRED_IBS(Currency());
    ibs->SetPRED_CBS(Currency());
    ibs->SetPALIQEFET_IBSUF(Currency());
    ibs->SetPALIQEFET_IBSMUN(Currency());
    ibs->SetPALIQEFET_CBS(Currency());
    Currency aliqUF = trib->GetIBS_PORCENT();
    Currency aliqMun = trib->GetIBS_MUN_PORCENT();
    Currency aliqCBS = trib->GetCBS_PORCENT();
    // The sign is tested before the cast because a negative CST would turn into a large
    // valid-looking uint16_t, such as -1 into 65535.
    if (trib->GetIBSCBS_CST() >= 0 && CSTComReducao(uint16_t(trib->GetIBSCBS_CST()))) {
        ibs->SetPRED_IBS(trib->GetIBS_PREDALIQ());
        ibs->SetPRED_CBS(trib->GetCBS_PREDALIQ());
        // One IBS reduction serves both the state and the municipal rate, while CBS has its own. A
        // rate of 0.9 reduced by 60 becomes 0.36, which on 1000.00 gives 3.60. The effective rates
        // are rounded to 4 places before use, so the amounts match the stored rates.
        aliqUF = R(D(trib->GetIBS_PORCENT()) * (1 - D(trib->GetIBS_PREDALIQ()) / 100), 4);
        aliqMun = R(D(trib->GetIBS_MUN_PORCENT()) * (1 - D(trib->GetIBS_PREDALIQ()) / 100), 4);
        aliqCBS = R(D(trib->GetCBS_PORCENT()) * (1 - D(trib->GetCBS_PREDALIQ()) / 100), 4);
        ibs->SetPALIQEFET_IBSUF(aliqUF);
        ibs->SetPALIQEFET_IBSMUN(aliqMun);
        ibs->SetPALIQEFET_CBS(aliqCBS);
    }
    // Each share is rounded before the sum, so VIBS always equals VIBSUF + VIBSMUN. On 32.00 with
    // both rates at 0.05, each share is 0.016, stored as 0.02, and VIBS is 0.04; rounding only the
    // total would give 0.03.
    const Currency vIBSUF = R(b * D(aliqUF) / 100, 2);
    const Currency vIBSMun = R(b * D(aliqMun) / 100, 2);
    ibs->SetVIBSUF(vIBSUF);
    ibs->SetVIBSMUN(vIBSMun);
    ibs->SetVIBS(vIBSUF + vIBSMun);
    ibs->SetVCBS(R(b * D(aliqCBS) / 100, 2));

    // IS (imposto seletivo)
    ibs->SetIS_CST(trib->GetIS_CST());
    ibs->SetIS_CCLASSTRIB(trib->GetCCLASSTRIB_IS());
    ibs->SetIS_PALIQ(trib->GetIS_PORCENT());
    ibs->SetIS_VBC(Currency());
    ibs->SetIS_VALOR(Currency());
    // Both the CST and the classification are required; otherwise the rate is still recorded, but
    // base and amount remain zero.
    if (trib->GetIS_CST() >= 0 && !trib->GetCCLASSTRIB_IS().trimmed().isEmpty()) {
        ibs->SetIS_VBC(base);
        ibs->SetIS_VALOR(R(b * D(trib->GetIS_PORCENT()) / 100, 2));
    }

    // Combustível: código 0 = o item não é combustível
    auto comb = item->GetComb();
    if (!comb) {
        comb = NovoNFItemComb();
        item->SetComb(comb);
    }
    bool ok = false;
    // Blank or non-numeric text makes the conversion fail and counts as code 0.
    const int codigo = trib->GetCOMB_CPRODANP().trimmed().toInt(&ok);
    const int anp = ok ? codigo : 0;
    comb->SetCPRODANP(anp);
    comb->SetDESCANP(QString());
    comb->SetCODIF(trib->GetCOMB_CODIF().trimmed());
    comb->SetQTEMP(trib->GetCOMB_QTEMP());
    comb->SetUFCONS(trib->GetCOMB_UFCONS().trimmed());
    comb->SetPGLP(Currency());
    comb->SetPGNN(Currency());
    comb->SetPGNI(Currency());
    comb->SetVPART(Currency());
    if (anp == CodigoGLP) {
        comb->SetPGLP(trib->GetCOMB_PGLP());
        comb->SetPGNN(trib->GetCOMB_PGNN());
        comb->SetPGNI(trib->GetCOMB_PGNI());
        comb->SetVPART(trib->GetCOMB_VPART());
    }
}
