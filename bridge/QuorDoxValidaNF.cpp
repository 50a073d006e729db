/*
 * Checks an NF before it is transmitted and gathers the problems found into one message for the
 * user, instead of stopping at the first. The shorter ValidaNF forms load what the caller lacks
 * and end in the last one, which runs the checks in turn: header, items, payments, billing,
 * referenced documents, recipient, carrier and company. Each check appends lines to the same list,
 * and the note is valid only if that list ends empty. Amounts are compared with a tolerance of
 * half a cent. The note itself is not changed.
 */
#include "bridge/QuorDoxValidaNF.h"

#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxDadosNF.h"
#include "bridge/QuorDoxListas.h"
#include "issuing/nfe/dbo.nf.h"
#include "issuing/nfe/dbo.nf_item.h"
#include "issuing/nfe/model.nf_item.h"
#include "issuing/nfe/model.nf_pag.h"
#include "issuing/nfe/model.nf_ref.h"
#include "platform/Currency.h"
#include "data/QuorConfigPapel.h"

#include <QStandardItemModel>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Currency counts in ten-thousandths, so 50 raw units are 0.005 and one cent is 100.
const Currency MeioCentavo = Currency::DeBruto(50); // 0,005

// Valores que diferem em meio centavo ou mais.
bool Difere(Currency a, Currency b)
{
    const Currency d = a - b;
    // Compares the absolute difference: 10.0049 against 10.00 counts as equal, 10.005 against
    // 10.00 does not.
    return (d < Currency() ? -d : d) >= MeioCentavo;
}

Currency Dois(Currency v)
{
    return v.ArredondaCasas(2);
}

QString Valor(Currency v)
{
    return Tools->FormataValor(v.ParaDouble(), 2, true);
}

bool Vazio(const QString& s)
{
    return s.trimmed().isEmpty();
}

QString Digitos(const QString& s)
{
    return Tools->SoNumeros(s, true);
}

QString Limpo(const QString& s)
{
    return Tools->LimpaDoc(s);
}

using TLista = TListaNF;

// Tests only the length, 11 for CPF or 14 for CNPJ. An empty document passes, so a caller that
// requires one has to test for that separately.
bool CPFouCNPJInvalido(const QString& doc)
{
    const QString d = Limpo(doc);
    return !d.isEmpty() && d.size() != 11 && d.size() != 14;
}

} // namespace

// True only if there is at least one CFOP and all of them are on the list. 1202 with 1411 is
// exempt; 1202 with 5202 is not, because one ordinary item is enough to require the origin
// document. A note without CFOPs is not exempt.
bool DispensaReferencia(const QStringList& cfops)
{
    if (cfops.isEmpty()) return false;
    static const QStringList dispensam{QStringLiteral("1201"), QStringLiteral("1202"), QStringLiteral("1410"),
                                       QStringLiteral("1411"), QStringLiteral("5921"), QStringLiteral("6921")};
    for (const QString& c : cfops)
        if (!dispensam.contains(Digitos(c))) return false;
    return true;
}

void ValidaLocal(QStringList& lista, const QString& nome, const QString& cnpjCpf, const QString& ie,
                 const QString& xLgr, const QString& nro, const QString& xBairro, const QString& xMun, const QString& uf,
                 int cMun)
{
    // The street decides whether the place exists at all. Without it the other fields are ignored,
    // even if filled in.
    if (Vazio(xLgr)) return;
    auto l = [&](const QString& t) { lista << t.arg(nome); };
    if (Vazio(nro)) l(QStringLiteral("- Local de %1: número não informado."));
    if (Vazio(xBairro)) l(QStringLiteral("- Local de %1: bairro não informado."));
    if (cMun < 1) l(QStringLiteral("- Local de %1: município não informado."));
    if (Vazio(xMun)) l(QStringLiteral("- Local de %1: nome do município não informado."));
    const QString u = uf.trimmed();
    if (u.size() != 2) l(QStringLiteral("- Local de %1: UF não informada."));
    if (CPFouCNPJInvalido(cnpjCpf)) l(QStringLiteral("- Local de %1: CPF/CNPJ inválido."));
    // The state registration follows rules that differ by UF, so it is checked only when the UF
    // has two letters. A missing UF has already produced its own message above.
    if (!Limpo(ie).isEmpty() && u.size() == 2 && !TDoxTools().ValidaIE(u, Limpo(ie)))
        lista << QStringLiteral("- Local de %1: inscrição estadual inválida para a UF %2.").arg(nome, u);
}

bool ValidaNF(const std::shared_ptr<INF>& nf, QString& mensagem)
{
    // Reads the items from the database by the note's ID; a caller that already holds them should
    // use one of the other forms and spare the query.
    return ValidaNF(nf, NovoNFItemModel()->itens(nf->GetID()), mensagem);
}

bool ValidaNF(const std::shared_ptr<INF>& nf, const std::vector<std::shared_ptr<INFItem>>& itensNF, QString& mensagem)
{
    // The null makes the full form read payments, duplicatas and referenced documents itself.
    return ValidaNF(nf, itensNF, nullptr, mensagem);
}

namespace {

using TItensNF = std::vector<std::shared_ptr<INFItem>>;

void ValidaCabecalho(QStringList& r, const INF& nf)
{
    const int modelo = nf.GetMODELO();
    if (Vazio(nf.GetNATOP())) r << QStringLiteral("- Natureza da operação não preenchida.");
    if (modelo != 55 && modelo != 65) r << QStringLiteral("- Modelo da NF inválido (só 55 ou 65).");
    // Text that is not a number becomes series 0, which lies outside both ranges and so gets the
    // same message. Series 900 is refused too, since it falls between 889 and 920.
    bool ok = false;
    int serie = nf.GetSERIE().trimmed().toInt(&ok);
    if (!ok) serie = 0;
    if (!((serie >= 1 && serie <= 889) || (serie >= 920 && serie <= 969)))
        r << QStringLiteral("- Série da NF fora da faixa do contribuinte (1 a 889 ou 920 a 969) — rejeição 244.");
    if (nf.GetNNF() < 1) r << QStringLiteral("- Número da NF (nNF) inválido.");
    if (nf.GetVNF() <= Currency()) r << QStringLiteral("- Valor total da NF tem que ser maior que zero.");
}

// O código do ICMS do item tem que ser do regime da empresa: CSOSN no
// Simples (salvo os CST aceitos nele), CST no Regime Normal.
void ValidaCodigoDoRegime(QStringList& r, int n, int cst, int regime)
{
    // CSOSN codes have three digits and CST of the ICMS at most two, so 99 is the dividing line.
    // Regime 3 with code 102 is refused, as is regime 1 with code 0, while regime 1 with 61
    // passes. A negative code, meaning not informed, matches neither branch, so ValidaProduto's
    // own message is not doubled.
    if ((regime == 2 || regime == 3) && cst > 99) {
        r << QStringLiteral("- Item %1: código %2 é CSOSN (Simples Nacional), mas a empresa está como Regime "
                            "Normal / excesso de sublimite (Configurações > Regime). Ajuste o Regime ou a "
                            "regra fiscal do produto.")
                 .arg(n)
                 .arg(cst);
    } else if ((regime == 1 || regime == 4) && cst >= 0 && cst <= 99 && cst != 2 && cst != 15 && cst != 53 &&
               cst != 61) {
        r << QStringLiteral("- Item %1: código %2 é CST (Regime Normal), mas a empresa está como Simples "
                            "Nacional / MEI (Configurações > Regime). Ajuste o Regime ou a regra fiscal do "
                            "produto.")
                 .arg(n)
                 .arg(cst, 2, 10, QLatin1Char('0'));
    }
}

// Produto do item n: descrição, NCM, CFOP, código do ICMS, unidade,
// quantidade, IPI na NFC-e e os GTIN.
void ValidaProduto(QStringList& r, int n, const INFItem& it, int modelo, int regime)
{
    // Puts the item number in place of %1, so the texts passed to it must have no other marker to
    // fill.
    auto item = [&](const QString& t) { r << t.arg(n); };
    if (Vazio(it.GetXPROD())) item(QStringLiteral("- Item %1: descrição do produto vazia."));
    if (Digitos(it.GetNCM()).size() != 8) item(QStringLiteral("- Item %1: NCM tem que ter 8 dígitos."));
    if (Digitos(it.GetCFOP()).size() != 4) item(QStringLiteral("- Item %1: CFOP tem que ter 4 dígitos."));
    const int cst = it.GetCSOSN_CST();
    if (cst < 0) item(QStringLiteral("- Item %1: CST/CSOSN do ICMS não informado."));
    ValidaCodigoDoRegime(r, n, cst, regime);
    if (Vazio(it.GetUCOM())) item(QStringLiteral("- Item %1: unidade comercial não informada."));
    if (it.GetQCOM() <= Currency()) item(QStringLiteral("- Item %1: quantidade tem que ser maior que zero."));
    // TotalDoItem leaves the IPI out for NFC-e, so the tax is reported here, not as a difference
    // in the total.
    if (modelo == 65 && it.GetIPI_VALOR() > Currency())
        item(QStringLiteral("- Item %1: NFC-e não aceita IPI. Use uma regra fiscal sem IPI ou emita NF-e "
                            "(modelo 55)."));
    if (!TDoxTools().ValidaGTIN(it.GetCEAN(), true))
        item(QStringLiteral("- Item %1: código de barras (cEAN) inválido — rejeição 611."));
    if (!TDoxTools().ValidaGTIN(it.GetCEANTRIB(), true))
        item(QStringLiteral("- Item %1: código de barras tributável (cEANTrib) inválido — rejeição 611."));
}

// Combustível do item n (só com o código ANP); no GLP, os percentuais e o
// valor de partida.
void ValidaCombustivel(QStringList& r, int n, const INFItemComb& comb)
{
    auto item = [&](const QString& t) { r << t.arg(n); };
    if (comb.GetUFCONS().trimmed().size() != 2)
        item(QStringLiteral("- Item %1: UF de consumo não informada (obrigatória para combustível)."));
    if (Vazio(comb.GetDESCANP())) item(QStringLiteral("- Item %1: descrição ANP não informada."));
    // The remaining rules belong to GLP, so other fuels end here.
    if (comb.GetCPRODANP() != 210203001) return;
    const Currency soma = comb.GetPGLP() + comb.GetPGNN() + comb.GetPGNI();
    // The comparison is exact, without the half-cent tolerance: 70 + 20 + 10 passes, but three
    // times 33.3333 gives 99.9999 and is refused. The message shows four decimals so that such a
    // small gap can be seen.
    if (soma != Currency(100))
        r << QStringLiteral("- Item %1: % GLP + % GN nacional + % GN importado tem que somar 100 "
                            "(hoje soma %2). Ajuste na sub-aba Combustível ou na regra fiscal.")
                 .arg(n)
                 .arg(Tools->FormataValor(soma.ParaDouble(), 4, false));
    if (comb.GetVPART() <= Currency())
        item(QStringLiteral("- Item %1: valor de partida (vPart) não informado — obrigatório no GLP."));
}

// Redução de alíquota do IBS/CBS: obrigatória nos CST de alíquota reduzida,
// proibida nos demais.
void ValidaReducaoIBSCBS(QStringList& r, int n, const INFItemIBSCBS& ibs)
{
    const int c = ibs.GetCST();
    const Currency zero;
    // The conversion to unsigned relies on the caller having excluded negative CST values; -1
    // would become 65535.
    if (CSTComReducao(uint16_t(c))) {
        // IBS and CBS must each show a reduction, given either as a percentage or as an effective
        // rate. A 60% reduction on IBS with nothing on CBS still gets the message.
        if ((ibs.GetPRED_IBS() <= zero && ibs.GetPALIQEFET_IBSUF() <= zero) ||
            (ibs.GetPRED_CBS() <= zero && ibs.GetPALIQEFET_CBS() <= zero))
            r << QStringLiteral("- Item %1: o CST %2 do IBS/CBS é de alíquota reduzida e a redução "
                                "não foi informada. Preencha a redução na regra fiscal ou na sub-aba "
                                "IBS/CBS.")
                     .arg(n)
                     .arg(c, 3, 10, QLatin1Char('0'));
    } else if (ibs.GetPRED_IBS() > zero || ibs.GetPRED_CBS() > zero || ibs.GetPALIQEFET_IBSUF() > zero ||
               ibs.GetPALIQEFET_IBSMUN() > zero || ibs.GetPALIQEFET_CBS() > zero) {
        r << QStringLiteral("- Item %1: o CST %2 do IBS/CBS não aceita redução de alíquota (gRed). "
                            "Zere a redução e as alíquotas efetivas na sub-aba IBS/CBS.")
                 .arg(n)
                 .arg(c, 3, 10, QLatin1Char('0'));
    }
}

// IBS/CBS do item n (só com o CST): redução, soma UF + Município e o CST
// 620, que o sistema ainda não emite.
void ValidaIBSCBS(QStringList& r, int n, const INFItemIBSCBS& ibs)
{
    // All the checks here wait for the cClassTrib to be filled in. Without it the item gets no
    // IBS/CBS message, not even for CST 620.
    const bool classificado = !Vazio(ibs.GetCCLASSTRIB());
    if (classificado) {
        ValidaReducaoIBSCBS(r, n, ibs);
        // Each part is rounded before adding. UF 1.004 and Município 1.004 become 1.00 + 1.00 =
        // 2.00, so an IBS of 2.008, rounded to 2.01, is refused.
        if (Difere(Dois(ibs.GetVIBSUF()) + Dois(ibs.GetVIBSMUN()), Dois(ibs.GetVIBS())))
            r << QStringLiteral("- Item %1: o valor do IBS (%2) não é a soma de UF (%3) + Município (%4) "
                                "— rejeição 1150. Saia do campo UF ou Município na sub-aba IBS/CBS para "
                                "ressomar.")
                     .arg(n)
                     .arg(Valor(ibs.GetVIBS()), Valor(ibs.GetVIBSUF()), Valor(ibs.GetVIBSMUN()));
    }
    if (ibs.GetCST() == 620 && classificado)
        r << QStringLiteral("- Item %1: o CST 620 do IBS/CBS (monofásico de combustível) ainda não é "
                            "emitido pelo sistema — rejeição 1230/1260. Deixe o CST do IBS/CBS em "
                            "\"Selecione...\" na sub-aba IBS/CBS do item (e na regra fiscal do "
                            "produto, para as próximas notas).")
                 .arg(n);
}

// Total do item como a SEFAZ o soma (cada parcela em 2 casas): produto
// menos desconto, mais frete, seguro, outras, ST, FCP-ST e, na NF-e, IPI.
Currency TotalDoItem(const INFItem& it, int modelo)
{
    // Example: product 100.00, discount 10.00, freight 5.00, ST 8.00 and IPI 3.00 give 106.00 on
    // an NF-e and 103.00 on an NFC-e.
    Currency total = Dois(it.GetVPROD()) - Dois(it.GetVDESC()) + Dois(it.GetVFRETE()) + Dois(it.GetVSEG()) +
                     Dois(it.GetVOUTRO());
    // An item without an ICMS record simply adds no ST or FCP-ST.
    if (const auto icms = it.GetICMS()) total += Dois(icms->GetVICMSST()) + Dois(icms->GetVFCPST());
    if (modelo == 55) total += Dois(it.GetIPI_VALOR());
    return total;
}

// Regras de cada item e os totais da nota contra a soma dos itens.
void ValidaItens(QStringList& r, const INF& nf, const TItensNF& itensNF, int regime)
{
    // Stops here because comparing the totals with an empty sum would only add misleading
    // differences.
    if (itensNF.empty()) {
        r << QStringLiteral("- A NF não tem nenhum item.");
        return;
    }
    const int modelo = nf.GetMODELO();
    Currency somaProd, somaDesc, somaTotal;
    // Counts from 1 because n is the item number shown to the user; the index in the vector is one
    // less. The pointers are used without a test, so the list must not contain nulls.
    for (int n = 1; n <= int(itensNF.size()); ++n) {
        const INFItem& it = *itensNF[size_t(n - 1)];
        ValidaProduto(r, n, it, modelo, regime);
        if (const auto comb = it.GetComb(); comb && comb->GetCPRODANP() > 0) ValidaCombustivel(r, n, *comb);
        // A negative CST means the group was not chosen. Skipping it here also keeps the unsigned
        // conversion in ValidaReducaoIBSCBS valid.
        if (const auto ibs = it.GetIBSCBS(); ibs && ibs->GetCST() >= 0) ValidaIBSCBS(r, n, *ibs);
        somaProd += Dois(it.GetVPROD());
        somaDesc += Dois(it.GetVDESC());
        somaTotal += TotalDoItem(it, modelo);
    }
    // The note's total is held against the sum of rounded items. Three items of 3.334 add up to
    // 9.99, so a total of 10.00 is reported as different.
    if (Difere(nf.GetVPROD(), somaProd))
        r << QStringLiteral("- Total dos produtos (R$ %1) difere da soma dos itens (R$ %2) — rejeição 564. "
                            "Reabra e grave um item para os totais serem recalculados.")
                 .arg(Valor(nf.GetVPROD()), Valor(somaProd));
    if (Difere(nf.GetVDESC(), somaDesc))
        r << QStringLiteral("- Total dos descontos (R$ %1) difere da soma dos itens (R$ %2).")
                 .arg(Valor(nf.GetVDESC()), Valor(somaDesc));
    if (Difere(nf.GetVNF(), somaTotal))
        r << QStringLiteral("- Total da NF (R$ %1) difere da soma dos itens (R$ %2) — rejeição 610.")
                 .arg(Valor(nf.GetVNF()), Valor(somaTotal));
}

// Formas de pagamento: SEM PAGAMENTO na devolução e nunca na NFC-e,
// pagamentos contra o total e o troco.
void ValidaPagamentos(QStringList& r, const INF& nf, const TLista& pags)
{
    // Returning here matters for the flags below: with no rows, soSemPagamento would stay true as
    // if all the payments were of that kind.
    if (pags.Linhas() == 0) {
        r << QStringLiteral("- A NF não tem forma de pagamento informada.");
        return;
    }
    const int modelo = nf.GetMODELO();
    const int finNFe = nf.GetFINNFE();
    const Currency vNF = nf.GetVNF();
    Currency somaPag, somaTroco;
    bool soSemPagamento = true, algumSemPagamento = false;
    for (int i = 0; i < pags.Linhas(); ++i) {
        somaPag += pags.Dinheiro(i, QStringLiteral("VPAG"));
        somaTroco += pags.Dinheiro(i, QStringLiteral("VTROCO"));
        const int tPag = pags.Inteiro(i, QStringLiteral("TPAG"));
        soSemPagamento = soSemPagamento && tPag == FormasPagamento::SemPagamento;
        algumSemPagamento = algumSemPagamento || tPag == FormasPagamento::SemPagamento;
    }
    // One ordinary payment among the rows is enough to break the rule for a devolução.
    if (finNFe == 4 && !soSemPagamento)
        r << QStringLiteral("- Devolução: todas as formas de pagamento têm de ser SEM PAGAMENTO — rejeição 871.");
    if (modelo == 65 && finNFe != 4) {
        if (algumSemPagamento) r << QStringLiteral("- A NFC-e não aceita a forma SEM PAGAMENTO — rejeição 899.");
        // Looks only at the shortfall, and only on the NFC-e: 99.99 paid for 100.00 is refused. An
        // NF-e may have payments below its total.
        if (vNF - somaPag >= MeioCentavo)
            r << QStringLiteral("- Pagamentos (R$ %1) menores que o total da NF (R$ %2) — rejeição 865.")
                     .arg(Valor(somaPag), Valor(vNF));
    }
    // Paying 120.00 for a note of 100.00 with no change recorded stops here. With change of 20.00
    // the next test finds 120 - 20 = 100 and accepts; with 15.00 it finds 105 and refuses. The two
    // tests cannot both fire, since one needs zero change and the other a positive amount.
    if (somaTroco == Currency() && somaPag - vNF >= MeioCentavo)
        r << QStringLiteral("- Pagamentos (R$ %1) maiores que o total da NF (R$ %2) e o troco não foi informado "
                            "— rejeição 866.")
                 .arg(Valor(somaPag), Valor(vNF));
    if (somaTroco > Currency() && Difere(vNF, somaPag - somaTroco))
        r << QStringLiteral("- Troco (R$ %1) incorreto: pagamentos (R$ %2) menos o troco tem de dar o total da NF "
                            "(R$ %3) — rejeição 869.")
                 .arg(Valor(somaTroco), Valor(somaPag), Valor(vNF));
}

// Fatura da NF-e: com qualquer dado de cobrança, número e valores; líquido
// é o original menos o desconto.
void ValidaFatura(QStringList& r, const INF& nf, bool comDuplicatas)
{
    const Currency zero;
    // Any one of these fields, or a single duplicata, makes the whole invoice block mandatory.
    // With none of them the note has no billing and nothing is required.
    const bool cobranca = !Vazio(nf.GetFAT_NFAT()) || nf.GetFAT_VORIG() > zero || nf.GetFAT_VDESC() > zero ||
                          nf.GetFAT_VLIQ() > zero || comDuplicatas;
    if (!cobranca) return;
    if (Vazio(nf.GetFAT_NFAT())) r << QStringLiteral("- Cobrança: número da fatura não informado (rejeição 905).");
    if (nf.GetFAT_VORIG() <= zero)
        r << QStringLiteral("- Cobrança: valor original da fatura não informado (rejeição 905).");
    if (nf.GetFAT_VLIQ() <= zero)
        r << QStringLiteral("- Cobrança: valor líquido da fatura não informado (rejeição 905).");
    // Original 500.00 less discount 50.00 requires a net value of 450.00.
    if (Difere(nf.GetFAT_VLIQ(), nf.GetFAT_VORIG() - nf.GetFAT_VDESC()))
        r << QStringLiteral("- Cobrança: valor líquido da fatura (R$ %1) tem que ser o original menos o "
                            "desconto (R$ %2).")
                 .arg(Valor(nf.GetFAT_VLIQ()), Valor(nf.GetFAT_VORIG() - nf.GetFAT_VDESC()));
}

// Cobrança (só na NF-e): a fatura e as duplicatas, no máximo 120, somando
// o líquido da fatura.
void ValidaCobranca(QStringList& r, const INF& nf, const TLista& dups)
{
    if (nf.GetMODELO() != 55) return;
    // Runs before the test for an empty list, because an invoice can have data of its own without
    // any duplicata.
    ValidaFatura(r, nf, dups.Linhas() > 0);
    if (dups.Linhas() == 0) return;
    if (dups.Linhas() > 120)
        r << QStringLiteral("- Cobrança: a NF-e aceita no máximo 120 duplicatas (a nota tem %1).").arg(dups.Linhas());
    Currency somaDup;
    for (int i = 0; i < dups.Linhas(); ++i) somaDup += dups.Dinheiro(i, QStringLiteral("VDUP"));
    // The instalments must close to the cent: three of 33.33 give 99.99 and are refused for a net
    // value of 100.00, so one of them has to be 33.34.
    if (Difere(somaDup, nf.GetFAT_VLIQ()))
        r << QStringLiteral("- Cobrança: soma das duplicatas (R$ %1) difere do valor líquido da fatura (R$ %2) "
                            "— rejeição 851.")
                 .arg(Valor(somaDup), Valor(nf.GetFAT_VLIQ()));
}

// Quantos referenciados o modelo aceita: nenhum na NFC-e (que também só
// aceita a finalidade normal), até 999 na NF-e.
void ValidaQuantosReferenciados(QStringList& r, const INF& nf, int nRefs)
{
    if (nf.GetMODELO() == 65) {
        if (nRefs > 0)
            r << QStringLiteral("- A NFC-e (modelo 65) não aceita documento referenciado (rejeição 370). Apague os "
                                "documentos da aba Referenciados ou emita uma NF-e (modelo 55).");
        if (nf.GetFINNFE() != 1)
            r << QStringLiteral("- A NFC-e (modelo 65) só aceita a finalidade \"1 - normal\" (rejeição 715).");
    } else if (nRefs > 999) {
        r << QStringLiteral("- A NF-e aceita no máximo 999 documentos referenciados (a nota tem %1).").arg(nRefs);
    }
}

// Chave referenciada (tipo 1): NFC-e não na remessa 5.929/6.929; NFC-e e
// CF-e SAT só na complementar ou na devolução.
void ValidaChaveReferenciada(QStringList& r, const INF& nf, int seq, const QString& chaveGravada, bool cfopRemessa)
{
    const int finNFe = nf.GetFINNFE();
    const QString chave = TDoxTools().ExtraiChave(chaveGravada);
    // In the 44-digit access key the model follows the state, year and month, and CNPJ (2 + 4 + 14
    // digits), hence offset 20. A key too short for that gives an empty text, which matches no
    // model and produces no message.
    const QString mod = chave.mid(20, 2);
    // Tested first, so an NFC-e referenced from a 5.929/6.929 note gets this one message even if
    // the rule below would also apply.
    if (nf.GetMODELO() != 65 && mod == QLatin1String("65") && cfopRemessa) {
        r << QStringLiteral("- Referenciado %1: NF-e com CFOP 5.929/6.929 não pode referenciar NFC-e — "
                            "rejeição 375.")
                 .arg(seq);
    } else if ((mod == QLatin1String("65") || mod == QLatin1String("59")) && nf.GetTPNF() == 1 &&
               (finNFe == 1 || finNFe == 3)) {
        r << QStringLiteral("- Referenciado %1: NF-e de saída não pode referenciar %2 — rejeição 679. Só a "
                            "NF-e complementar ou de devolução referencia esse documento.")
                 .arg(seq)
                 .arg(mod == QLatin1String("65") ? QStringLiteral("NFC-e") : QStringLiteral("CF-e SAT"));
    }
}

// Cada referenciado pelo tipo: a chave conferida; papel, produtor rural e
// ECF, que a SEFAZ não aceita mais.
void ValidaTiposReferenciados(QStringList& r, const INF& nf, const TLista& refs, const QStringList& cfops)
{
    // One item with either CFOP marks the whole note as remessa, and the restriction then applies
    // to each referenced key.
    bool cfopRemessa = false;
    for (const QString& c : cfops)
        cfopRemessa = cfopRemessa || Digitos(c) == QLatin1String("5929") || Digitos(c) == QLatin1String("6929");
    for (int i = 0; i < refs.Linhas(); ++i) {
        // Position in the list counted from 1, used to tell the user which row to correct.
        const int seq = i + 1;
        const int tipo = refs.Inteiro(i, QStringLiteral("TIPO"));
        if (tipo == 1) {
            ValidaChaveReferenciada(r, nf, seq, refs.Texto(i, QStringLiteral("CHAVE")), cfopRemessa);
        } else if (tipo == 2) {
            r << QStringLiteral("- Referenciado %1: NF de papel (modelo 1/1A ou 2) não é mais aceita pela SEFAZ — "
                                "rejeição 681. Exclua-o na aba Referenciados.")
                     .arg(seq);
        } else if (tipo == 3) {
            r << QStringLiteral("- Referenciado %1: NF de produtor rural não é mais aceita pela SEFAZ — rejeição 682. "
                                "Exclua-o na aba Referenciados.")
                     .arg(seq);
        } else if (tipo == 5) {
            r << QStringLiteral("- Referenciado %1: cupom fiscal de ECF não é mais aceito — rejeição 924. Exclua-o na "
                                "aba Referenciados.")
                     .arg(seq);
        }
    }
}

// Devolução da NF-e (salvo retornos que dispensam a origem): o documento de
// origem e, com o referenciamento por item, uma só NF-e e o item de origem
// em cada item.
void ValidaOrigemDaDevolucao(QStringList& r, const TLista& refs, const TItensNF& itensNF)
{
    // Configurações que a função lê (emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigFiscal> Config;
    const int nRefs = refs.Linhas();
    // From here on there is at least one row, which the readings of row 0 below depend on.
    if (nRefs == 0) {
        r << QStringLiteral("- NF-e de devolução/retorno exige o documento de origem na aba Referenciados "
                            "(rejeição 321).");
        return;
    }
    const int porItem = Config->GetNFDevolucaoRef();
    if ((porItem == 1 || porItem == 2) && (nRefs > 1 || refs.Inteiro(0, QStringLiteral("TIPO")) != 1))
        r << QStringLiteral("- Com o referenciamento por item ligado, a devolução aceita UM único documento "
                            "referenciado, e ele tem que ser NF-e (chave de 44). Separe a devolução em uma "
                            "nota por documento de origem.");
    // The item check needs one origin note identified by key; with several, an item number would
    // not say which note it belongs to. It runs whatever the value of porItem.
    if (nRefs != 1 || refs.Inteiro(0, QStringLiteral("TIPO")) != 1) return;
    int semOrigem = 0;
    for (const auto& it : itensNF)
        if (it->GetREF_NITEM() < 1) ++semOrigem;
    // Gives one message with the count instead of one per item: origin numbers 1, 0 and 2 report
    // one item missing.
    if (semOrigem > 0)
        r << QStringLiteral("- Devolução: %1 item(ns) sem o número do item na nota de origem. Preencha "
                            "\"Item na origem\" na aba Outras Tributações de cada item (rejeição 321).")
                 .arg(semOrigem);
}

void ValidaReferenciados(QStringList& r, const INF& nf, const TLista& refs, const TItensNF& itensNF,
                         const QStringList& cfops)
{
    const int modelo = nf.GetMODELO();
    const int finNFe = nf.GetFINNFE();
    const int nRefs = refs.Linhas();
    // Quantity and type are checked for all purposes of issue; the demands that follow depend on
    // the purpose, and a note is either complementary (2) or devolução (4), never both.
    ValidaQuantosReferenciados(r, nf, nRefs);
    ValidaTiposReferenciados(r, nf, refs, cfops);
    if (finNFe == 2 && modelo != 65) {
        if (nRefs == 0)
            r << QStringLiteral("- NF-e complementar exige o documento de origem na aba Referenciados (rejeição 254).");
        else if (nRefs > 1)
            r << QStringLiteral("- NF-e complementar aceita UM único documento referenciado (a nota tem %1) — "
                                "rejeição 255.")
                     .arg(nRefs);
    }
    if (finNFe == 4 && modelo != 65 && !DispensaReferencia(cfops)) ValidaOrigemDaDevolucao(r, refs, itensNF);
}

// Destinatário e os locais de retirada e de entrega.
void ValidaDestinatario(QStringList& r, const INF& nf)
{
    const int modelo = nf.GetMODELO();
    const QString dest = Limpo(nf.GetDEST_CNPJCPF());
    // The limit is exclusive: a note of exactly 10,000.00 may go without the document.
    if (modelo == 65 && nf.GetVNF() > Currency(10000) && dest.isEmpty())
        r << QStringLiteral("- NFC-e acima de R$ 10.000,00 exige o CPF/CNPJ do destinatário.");
    if (modelo == 55 && dest.isEmpty()) r << QStringLiteral("- A NF-e (modelo 55) exige o destinatário identificado.");
    // An empty document passes here, so a missing recipient is not reported a second time as
    // invalid.
    if (CPFouCNPJInvalido(dest)) r << QStringLiteral("- CPF/CNPJ do destinatário inválido.");
    if (nf.GetDEST_INDIEDEST() == 1 && Digitos(nf.GetDEST_IE()).isEmpty())
        r << QStringLiteral("- Destinatário marcado como Contribuinte (IndIE) mas sem inscrição estadual.");

    // Both places are optional: ValidaLocal adds nothing when the street is blank.
    ValidaLocal(r, QStringLiteral("retirada"), nf.GetRETIRADA_CNPJCPF(), nf.GetRETIRADA_IE(), nf.GetRETIRADA_XLGR(),
                nf.GetRETIRADA_NRO(), nf.GetRETIRADA_XBAIRRO(), nf.GetRETIRADA_XMUN(), nf.GetRETIRADA_UF(),
                nf.GetRETIRADA_CMUN());
    ValidaLocal(r, QStringLiteral("entrega"), nf.GetENTREGA_CNPJCPF(), nf.GetENTREGA_IE(), nf.GetENTREGA_XLGR(),
                nf.GetENTREGA_NRO(), nf.GetENTREGA_XBAIRRO(), nf.GetENTREGA_XMUN(), nf.GetENTREGA_UF(),
                nf.GetENTREGA_CMUN());
}

// Transportadora da NF-e: documento e, com a inscrição, a UF que a valida.
void ValidaTransportadora(QStringList& r, const INF& nf)
{
    // The name decides whether there is a carrier to check.
    if (nf.GetMODELO() != 55 || Vazio(nf.GetTRANSP_XNOME())) return;
    if (CPFouCNPJInvalido(nf.GetTRANSP_CNPJCPF())) r << QStringLiteral("- Transportadora: CPF/CNPJ inválido.");
    if (Vazio(nf.GetTRANSP_IE())) return;
    const QString uf = nf.GetTRANSP_UF().trimmed();
    // Without a two-letter UF the registration cannot be checked, so the user is asked for the UF
    // instead of being told the number is wrong.
    if (uf.size() != 2)
        r << QStringLiteral("- Transportadora: informe a UF para que a inscrição estadual possa ser validada.");
    else if (!TDoxTools().ValidaIE(uf, nf.GetTRANSP_IE()))
        r << QStringLiteral("- Transportadora: inscrição estadual inválida para a UF %1.").arg(uf);
}

// Dados da empresa de que a nota precisa, nas Configurações.
void ValidaEmpresa(QStringList& r)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    if (Vazio(Config->GetUF())) r << QStringLiteral("- UF da empresa não preenchida em Configurações.");
    if (Config->GetCodMunic() < 1)
        r << QStringLiteral("- Código IBGE do município da empresa não preenchido em Configurações.");
    // Either document is enough, since the issuer may be a company or an individual.
    if (Vazio(Config->GetCNPJ()) && Vazio(Config->GetCPF()))
        r << QStringLiteral("- CNPJ/CPF da empresa não preenchido em Configurações.");
    if (Vazio(Config->GetRazao())) r << QStringLiteral("- Razão social da empresa não preenchida em Configurações.");
}

} // namespace

// The items and lists given must belong to this same note, as nothing here compares them with its
// ID.
bool ValidaNF(const std::shared_ptr<INF>& nf, const std::vector<std::shared_ptr<INFItem>>& itensNF,
              const TListasNF* listas, QString& mensagem)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    // Clears any earlier text, so the message is empty when the result is true.
    mensagem.clear();
    QStringList r;
    const int id = nf->GetID();
    // The regime stored in the note takes precedence, and the company's setting is used only when
    // the note has none. A note with CRT 0 in a company set to 3 is checked as regime 3.
    int regime = nf->GetCRT();
    if (regime < 1) regime = Config->GetRegime();
    QStringList cfops;
    for (const auto& it : itensNF) cfops << it->GetCFOP();

    // The order of the calls is the order in which the problems appear to the user.
    ValidaCabecalho(r, *nf);
    ValidaItens(r, *nf, itensNF, regime);

    // Filled only when the caller gave no lists; otherwise they stay empty and no query is made.
    QStandardItemModel lidoPag, lidoDup, lidoRef;
    if (!listas) NovoNFPagModel()->get(lidoPag, id);
    ValidaPagamentos(r, *nf, TLista(listas ? listas->Pag : lidoPag));
    if (!listas) NovoNFDupModel()->get(lidoDup, id);
    ValidaCobranca(r, *nf, TLista(listas ? listas->Dup : lidoDup));
    if (!listas) NovoNFRefModel()->get(lidoRef, id);
    ValidaReferenciados(r, *nf, TLista(listas ? listas->Ref : lidoRef), itensNF, cfops);

    ValidaDestinatario(r, *nf);
    ValidaTransportadora(r, *nf);
    ValidaEmpresa(r);

    // Success depends only on this list, so a new check needs no more than to append its line to r
    // before this point.
    if (r.isEmpty()) return true;
    mensagem = QStringLiteral("A NF não pode ser transmitida:") + CRLF + CRLF;
    for (const QString& l : r) mensagem += l + CRLF;
    return false;
}
