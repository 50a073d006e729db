/*
 * Records, changes, reads and reorders the items of an NF together with their tax rows, keeping
 * the note's totals in step. A new item is checked, priced and taxed in memory first, then written
 * with its tax rows, and the record receives its ID and amounts only after the write. Changes go
 * through GravaNaNFEmEdicao or GravaNaNFPeloFilho and, except for renumbering, end in
 * RecalculaTotaisNF inside the same transaction. Reading joins the item and its tax tables in one
 * query and spreads each row over the item's sub-records. A small in-memory list, guarded by a
 * mutex, remembers which note versions already had their totals recalculated.
 */
#include "issuing/nfe/model.nf_item.h"
#include "masterdata/dbo.trib_colunas.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorComandos.h"
#include "data/QuorDB.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_comum.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QMutex>
#include <QStandardItemModel>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

using namespace NFComum;

namespace {

const QString ClasseNFItemModel = QStringLiteral("TNFItemModel");

void Aviso(const QString& metodo, int linha, const QString& mensagem)
{
    AvisoNF(ClasseNFItemModel, metodo, linha, mensagem);
}

// Floors an amount at zero: -3.00 gives 0.00 and 3.00 stays as it is. Tax bases and charge shares
// go through here, so a discount larger than the product value cannot produce a negative base.
Currency NaoNegativo(Currency c)
{
    return c < Currency() ? Currency() : c;
}

Currency Arredonda2(Currency c)
{
    return c.ArredondaCasas(2);
}

// Takes a double because the unit prices that come here are the result of a division. 60 / 18
// becomes 3.3333.
Currency Arredonda4(double x)
{
    return Currency::DeDouble(Tools->Arredonda(x, 4));
}

// Closes the query before changing its text, so one TQuorQuery can run several statements in a row
// inside a transaction. The parameters of the previous statement must not be counted on
// afterwards: each caller sets its own again.
void PoeLinhas(TQuorQuery& q, const QStringList& linhas)
{
    q.Close();
    q.ClearSQL();
    for (const QString& l : linhas) q.AddSQL(l);
}

// Runs on db.Query2, so a statement being prepared or read on db.Query is left untouched. A code
// that is absent from the ANP table gives an empty string and not an error.
QString Descricao(TQuorDB& db, int codigoANP)
{
    TQuorQuery& q = db.Query2;
    q.SetSQL(QStringLiteral("SELECT DESCR FROM ANP WHERE COD = :COD"));
    q.ParamByName(QStringLiteral("COD")).SetInteger(codigoANP);
    q.Open();
    const QString d = q.Eof() ? QString() : q.Fields(0).AsString();
    q.Close();
    return d;
}

// Colunas de impostos copiadas pelo clone.
const QString ColunasItem = QStringLiteral(
    "ID_PRODUTO, ID_TRIB, CPROD, CEAN, CBARRA, XPROD, NCM, CEST, CBENEF, CFOP, UCOM, QCOM, VUNCOM, CEANTRIB, UTRIB, "
    "QTRIB, VUNTRIB, VPROD, VDESC, VFRETE, VSEG, VOUTRO, INDTOT, ORIG, CSOSN_CST, INFADPROD, XPED, NITEMPED, "
    "REF_NITEM, IPI_CST, IPI_CENQ, IPI_PORCENT, IPI_VBC, IPI_VALOR");
// Each list feeds several statements at once: altera updates these columns, clona copies them and
// SQLItensComImpostos selects them. A column added here therefore also needs its p(...) line in
// altera and its setter in LeImpostoItemNF. The lists are split on a comma followed by one space,
// so that separator has to be exact, including at the seam between two literals.
const QString ColunasICMS = QStringLiteral(
    "MODBC, VBC, PICMS, VICMS, PREDBC, PFCP, VFCP, VBCFCP, MODBCST, PMVAST, PREDBCST, VBCST, PICMSST, VICMSST, "
    "VBCFCPST, PFCPST, VFCPST, PST, VBCSTRET, VICMSSTRET, PCREDSN, VCREDICMSSN, VICMSSUBSTITUTO, QBCMONORET, "
    "ADREMICMSRET, VICMSMONORET");
const QString ColunasPIS = QStringLiteral("CST, VBC, PPIS, VPIS, QBCPROD, VALIQPROD");
const QString ColunasCOFINS = QStringLiteral("CST, VBC, PCOFINS, VCOFINS, QBCPROD, VALIQPROD");
// Unlike the ICMS, PIS and COFINS lists, this one also serves the insertion of a new item. A
// column added here needs a value in GravaItemNovo too, under the name with the IBSCBS_ prefix.
const QString ColunasIBSCBS = QStringLiteral(
    "CST, CCLASSTRIB, VBC, PIBSUF, VIBSUF, PIBSMUN, VIBSMUN, VIBS, PCBS, VCBS, PRED_IBS, PALIQEFET_IBSUF, "
    "PALIQEFET_IBSMUN, PRED_CBS, PALIQEFET_CBS, IS_CST, IS_CCLASSTRIB, IS_VBC, IS_PALIQ, IS_VALOR");
// The new item does not use this list: GravaItemNovo names its own shorter one, without PBIO and
// the CIDE_ columns, which are written by altera and copied by clona.
const QString ColunasComb = QStringLiteral(
    "CPRODANP, DESCANP, PGLP, PGNN, PGNI, VPART, PBIO, CODIF, QTEMP, UFCONS, CIDE_QBCPROD, CIDE_VALIQPROD, CIDE_VCIDE");

// "A = :A, B = :B" das colunas.
QString Atribuicoes(const QString& colunas)
{
    // "CST, VBC" becomes "CST = :CST, VBC = :VBC". The parameter has the same name as its column,
    // and that is what lets altera fill the values by column name.
    QStringList partes;
    for (const QString& c : colunas.split(QStringLiteral(", "))) partes << c + QStringLiteral(" = :") + c;
    return partes.join(QStringLiteral(", "));
}

// "CST, VBC" becomes ":CST, :VBC", in the order of the column list, so the VALUES part lines up
// with the columns that were named before it.
QString Parametros(const QString& colunas)
{
    QStringList partes;
    for (const QString& c : colunas.split(QStringLiteral(", "))) partes << QStringLiteral(":") + c;
    return partes.join(QStringLiteral(", "));
}

// As conferências do item novo (avisa e devolve false na recusa).
bool ItemNovoValido(const std::shared_ptr<INFItem>& item)
{
    // The notices carry the name of the method the user called, adiciona, because both adiciona
    // and AdicionaItemNFNaTransacao start with this check.
    const QString m = QStringLiteral("adiciona");
    if (!item) {
        Aviso(m, __LINE__, QStringLiteral("O item da NF não foi informado!"));
        return false;
    }
    if (item->GetID_NF() <= 0) {
        Aviso(m, __LINE__, QStringLiteral("Informe a NF do item!"));
        return false;
    }
    // The product must already be recorded (ID above zero), since the item stores its ID and
    // copies its codes and, where the item has none, its texts.
    const std::shared_ptr<IProduto> produto = item->GetProduto();
    if (!produto || produto->GetID() <= 0) {
        Aviso(m, __LINE__, QStringLiteral("Informe o produto do item!"));
        return false;
    }
    if (item->GetQCOM() <= Currency()) {
        Aviso(m, __LINE__, QStringLiteral("Informe uma quantidade maior que zero!"));
        return false;
    }
    // A discount equal to the total is accepted and leaves a base of zero. With 2 units at 5.00, a
    // discount of 10.00 passes and 10.01 is refused.
    if (item->GetVDESC() > item->GetQCOM() * item->GetVUNCOM()) {
        Aviso(m, __LINE__, QStringLiteral("O desconto é maior que o total do item!"));
        return false;
    }
    return true;
}

// O que o item novo grava: a regra, os textos e os valores calculados.
struct TItemNovo {
    // The product is kept here so that the calculation and the write use the same object, even
    // though the item also gives access to it.
    std::shared_ptr<IProduto> produto;
    // Not null once CalculaItemNovo has finished, which is why GravaItemNovo reads it without a
    // test. Its ID may still not point to a recorded rule when neither the item nor the product
    // had one.
    std::shared_ptr<ITrib> trib;
    QString ucom, utrib, xprod, ncm;
    // vProd is the gross value and base is that value less vDesc, never below zero. qTrib and
    // vUnTrib are the same sale expressed in the taxable unit.
    Currency vProd, vDesc, base, qTrib, vUnTrib;
};

// Regra e valores do item; os impostos ficam no próprio item.
TItemNovo CalculaItemNovo(const std::shared_ptr<INFItem>& item)
{
    // Runs before the writing transaction is opened, so reading the rule and working out the taxes
    // do not lengthen it. The amounts in n are written later exactly as they are here, and the
    // taxes are read back from the item.
    TItemNovo n;
    n.produto = item->GetProduto();
    const std::shared_ptr<IProduto>& produto = n.produto;
    // Regra: a do item, senão a do produto.
    std::shared_ptr<ITrib>& trib = n.trib;
    // CarregaTribNF answers with an ID of zero when the rule does not exist. The reset turns that
    // into "no rule", so that the next step falls back to the product's rule instead of taxing
    // with an empty one.
    if (item->GetID_TRIB() > 0) {
        trib = CarregaTribNF(item->GetID_TRIB());
        if (trib->GetID() <= 0) trib.reset();
    }
    // Last resort is a fresh ITrib, so the code below has an object to read even for a product
    // without a rule.
    if (!trib) trib = produto->GetTrib() ? produto->GetTrib() : NovoTrib();

    // A blank text on the item means "use the product's". The test trims first, so a field holding
    // nothing but spaces also falls back. The taxable unit works the other way round: it comes
    // from the product and falls back to the commercial unit.
    n.ucom = item->GetUCOM().trimmed().isEmpty() ? produto->GetUCOM() : item->GetUCOM().trimmed();
    n.utrib = produto->GetUTRIB().trimmed().isEmpty() ? n.ucom : produto->GetUTRIB().trimmed();
    n.xprod = item->GetXPROD().trimmed().isEmpty() ? produto->GetXPROD() : item->GetXPROD().trimmed();
    n.ncm = item->GetNCM().trimmed().isEmpty() ? produto->GetNCM() : item->GetNCM().trimmed();

    // With 2 boxes at 30.00, a discount of 5.00 and a product QTRIB of 12: vProd is 60.00, base is
    // 55.00, qTrib is 24 and vUnTrib is 60 / 24 = 2.50. The taxable unit price comes from the
    // gross value, so the discount does not lower it.
    n.vProd = Tools->Multiplica(item->GetQCOM(), item->GetVUNCOM());
    n.vDesc = Arredonda2(item->GetVDESC());
    n.base = NaoNegativo(n.vProd - n.vDesc);
    // A product without a positive factor counts as one taxable unit for each commercial unit,
    // which makes qTrib equal to QCOM.
    const Currency fator = produto->GetQTRIB() > Currency() ? produto->GetQTRIB() : Currency(1);
    n.qTrib = item->GetQCOM() * fator;
    // The test protects the division, because a very small quantity times the factor may still
    // come to zero.
    n.vUnTrib = n.qTrib > Currency() ? Arredonda4(n.vProd.ParaDouble() / n.qTrib.ParaDouble()) : item->GetVUNCOM();

    // Leaves the tax amounts in the sub-records of the item. GravaItemNovo reads them from there,
    // so it must not be called for an item that has not been through this calculation with the
    // same rule.
    CalculaImpostosItem(item, trib, n.base, n.qTrib);
    return n;
}

// Comando com as linhas do SQL: o preparado da conexão, quando ela guarda os
// seus (a NF feita de uma venda), senão a consulta padrão do db.
TQuorQuery& Comando(TQuorDB& db, const QStringList& linhas)
{
    // The query returned may or may not be db.Query, so callers keep the reference they receive
    // and do not go on with db.Query.
    return ComandoSQL(db, linhas.join(QLatin1Char('\n')), db.Query);
}

// Colunas que o item novo grava em cada tabela (o ID_ITEM das de impostos
// vem do próprio item).
const QString ColunasItemNovo = QStringLiteral(
    "ID_NF, NITEM, ID_PRODUTO, ID_TRIB, CPROD, CEAN, CBARRA, XPROD, NCM, CEST, CBENEF, CFOP, UCOM, QCOM, VUNCOM, "
    "CEANTRIB, UTRIB, QTRIB, VUNTRIB, VPROD, VDESC, VFRETE, VSEG, VOUTRO, INDTOT, ORIG, CSOSN_CST, INFADPROD, "
    "IPI_CST, IPI_CENQ, IPI_PORCENT, IPI_VBC, IPI_VALOR");
// Shorter than ColunasICMS: MODBC, MODBCST, PREDBCST, PST and others are not named in the
// insertion, so a new row gets whatever the table gives them by default. Each name listed here
// must have its p("ICMS_...") line in GravaItemNovo.
const QString ColunasICMSItemNovo = QStringLiteral(
    "VBC, PICMS, VICMS, PREDBC, VBCFCP, PFCP, VFCP, PMVAST, VBCST, PICMSST, VICMSST, VBCFCPST, PFCPST, VFCPST, "
    "QBCMONORET, ADREMICMSRET, VICMSMONORET");
const QString ColunasPISItemNovo = QStringLiteral("CST, VBC, PPIS, VPIS");
const QString ColunasCOFINSItemNovo = QStringLiteral("CST, VBC, PCOFINS, VCOFINS");

// O bloco que grava o item novo e as linhas de impostos dele: um parâmetro
// por coluna, do tipo da coluna (o valor chega à tabela como chegaria num
// INSERT dela), com o nome da coluna, e o da tabela de impostos na frente
// ("ICMS_VBC"). Devolve o ID do item (ID_ITEM). No corpo do bloco cada
// variável vai com o nome entre aspas (:"ICMS_VBC"): o servidor a lê como a
// variável, e a separação dos parâmetros do comando (":NOME" vira "?") não a
// toma por um parâmetro.
QString SQLGravaItemNovo()
{
    // The prefix keeps parameters apart when tables share a column name: VBC exists in all four
    // tax tables and becomes ICMS_VBC, PIS_VBC, COFINS_VBC and IBSCBS_VBC. NF_ITENS has no prefix.
    struct TTabela {
        QString nome, prefixo, colunas;
    };
    const TTabela tabelas[] = {
        {QStringLiteral("NF_ITENS"), QString(), ColunasItemNovo},
        {QStringLiteral("NF_ITEM_ICMS"), QStringLiteral("ICMS_"), ColunasICMSItemNovo},
        {QStringLiteral("NF_ITEM_PIS"), QStringLiteral("PIS_"), ColunasPISItemNovo},
        {QStringLiteral("NF_ITEM_COFINS"), QStringLiteral("COFINS_"), ColunasCOFINSItemNovo},
        {QStringLiteral("NF_ITEM_IBSCBS"), QStringLiteral("IBSCBS_"), ColunasIBSCBS},
    };
    QStringList declaracoes, insercoes;
    // Each table adds its parameters to one list and its INSERT to another, both in table order.
    // NF_ITENS has to stay first, because its INSERT produces the ID_ITEM that the following ones
    // store.
    for (const TTabela& t : tabelas) {
        const QStringList colunas = t.colunas.split(QStringLiteral(", "));
        QStringList variaveis;
        for (const QString& c : colunas) {
            const QString v = t.prefixo + c;
            // For the column VBC of NF_ITEM_ICMS this gives "ICMS_VBC TYPE OF COLUMN
            // NF_ITEM_ICMS.VBC = :ICMS_VBC". The last part is the real parameter of the command,
            // and the first is the variable the block uses.
            declaracoes << QStringLiteral("  %1 TYPE OF COLUMN %2.%3 = :%1").arg(v, t.nome, c);
            variaveis << QStringLiteral(":\"%1\"").arg(v);
        }
        // The empty prefix marks the item's own table. Its INSERT hands the generated ID to
        // ID_ITEM through RETURNING, and the other tables put that variable in front of their
        // columns.
        if (t.prefixo.isEmpty())
            insercoes << QStringLiteral("  INSERT INTO %1 (%2)\n    VALUES (%3)\n    RETURNING ID INTO :\"ID_ITEM\";")
                             .arg(t.nome, t.colunas, variaveis.join(QStringLiteral(", ")));
        else
            insercoes << QStringLiteral("  INSERT INTO %1 (ID_ITEM, %2)\n    VALUES (:\"ID_ITEM\", %3);")
                             .arg(t.nome, t.colunas, variaveis.join(QStringLiteral(", ")));
    }
    // SUSPEND is what sends the output row to the client. Without it the block would still insert,
    // but Open would find no ID_ITEM to read.
    return QStringLiteral("EXECUTE BLOCK (\n") + declaracoes.join(QStringLiteral(",\n")) +
           QStringLiteral(")\nRETURNS (ID_ITEM TYPE OF COLUMN NF_ITENS.ID)\nAS\nBEGIN\n") +
           insercoes.join(QLatin1Char('\n')) + QStringLiteral("\n  SUSPEND;\nEND");
}

// Grava o item novo e as linhas de impostos na transação aberta do db (não
// confirma nem recalcula os totais); lança no erro do banco. nItem 0: o
// número é o seguinte ao maior já gravado na nota (e volta em nItem).
void GravaItemNovo(TQuorDB& db, const std::shared_ptr<INFItem>& item, const TItemNovo& n, int& id, int& nItem)
{
    TQuorQuery* q = nullptr;
    // The number is read in the same transaction that will insert the item. In a note without
    // items MAX is null and COALESCE makes the first number 1; with numbers 1, 2 and 4 the next is
    // 5, so gaps are not filled.
    if (nItem <= 0) {
        q = &Comando(db, {QStringLiteral("SELECT COALESCE(MAX(NITEM),0)+1 AS PROX FROM NF_ITENS WHERE ID_NF = :IDNF")});
        q->ParamByName(QStringLiteral("IDNF")).SetInteger(item->GetID_NF());
        q->Open();
        nItem = q->FieldByName(QStringLiteral("PROX")).AsInteger();
        q->Close();
    }

    // O item e as quatro linhas de impostos dele num comando só (um bloco
    // com os valores de cada tabela): uma ida ao servidor por item.
    static const QString sqlItemNovo = SQLGravaItemNovo();
    // The text is the same for every item, so it is built once and kept. That also suits
    // connections that keep prepared commands, since an identical text can find the same command
    // again.
    q = &ComandoSQL(db, sqlItemNovo, db.Query);
    // Captures the pointer by reference: when q is pointed at the fuel command further down, the
    // same helper starts filling the parameters of that command.
    auto p = [&q](const char* nome) -> TParametro& { return q->ParamByName(QString::fromLatin1(nome)); };
    p("ID_NF").SetInteger(item->GetID_NF());
    p("NITEM").SetInteger(nItem);
    p("ID_PRODUTO").SetInteger(n.produto->GetID());
    p("ID_TRIB").SetInteger(n.trib->GetID());
    // CPROD, CEAN, CBARRA and CEANTRIB come straight from the product and not from the item. What
    // the caller put in these fields of a new item is not used.
    p("CPROD").SetString(n.produto->GetCPROD());
    p("CEAN").SetString(n.produto->GetCEAN());
    p("CBARRA").SetString(n.produto->GetCBARRA());
    p("XPROD").SetString(n.xprod);
    p("NCM").SetString(n.ncm);
    p("CEST").SetString(item->GetCEST().trimmed());
    // A new item does not take CBENEF from the record; altera is the method that writes it from
    // there.
    p("CBENEF").Clear();
    // The CFOP, the origin and the CSOSN_CST of a new item come from the tax rule, so values set
    // on the item before the insertion are not used. Changing them for one item is done afterwards
    // through altera.
    p("CFOP").SetString(n.trib->GetCFOP());
    p("UCOM").SetString(n.ucom);
    p("QCOM").SetCurrency(item->GetQCOM());
    p("VUNCOM").SetCurrency(item->GetVUNCOM());
    p("CEANTRIB").SetString(n.produto->GetCEANTRIB());
    p("UTRIB").SetString(n.utrib);
    p("QTRIB").SetCurrency(n.qTrib);
    p("VUNTRIB").SetCurrency(n.vUnTrib);
    p("VPROD").SetCurrency(n.vProd);
    p("VDESC").SetCurrency(n.vDesc);
    // Freight, insurance and other expenses start at zero whatever the item holds. They enter
    // later, through altera or shared out by rateiaEncargos.
    p("VFRETE").SetCurrency(Currency());
    p("VSEG").SetCurrency(Currency());
    p("VOUTRO").SetCurrency(Currency());
    p("INDTOT").SetInteger(1);
    p("ORIG").SetInteger(n.trib->GetICMS_ORIGEM());
    p("CSOSN_CST").SetInteger(n.trib->GetICMS_CST());
    p("INFADPROD").SetString(item->GetINFADPROD().trimmed());
    p("IPI_CST").SetInteger(n.trib->GetIPI_CST());
    p("IPI_CENQ").SetString(n.trib->GetIPI_CENQ().trimmed());
    p("IPI_PORCENT").SetCurrency(n.trib->GetIPI_PORCENT());
    // IPI, PIS, COFINS and IBSCBS all store the net base of the item, n.base. ICMS is different:
    // its bases are read from the sub-record, because they depend on what the calculation did with
    // the rule.
    p("IPI_VBC").SetCurrency(n.base);
    p("IPI_VALOR").SetCurrency(item->GetIPI_VALOR());

    // In the tax rows the percentages come mostly from the rule and the amounts from the item's
    // sub-records. Both sides must refer to the same rule, or the stored rate would not explain
    // the stored amount.
    const auto icms = item->GetICMS();
    p("ICMS_VBC").SetCurrency(icms->GetVBC());
    p("ICMS_PICMS").SetCurrency(n.trib->GetICMS_PORCENT());
    p("ICMS_VICMS").SetCurrency(icms->GetVICMS());
    p("ICMS_PREDBC").SetCurrency(n.trib->GetICMS_RED_BC());
    p("ICMS_VBCFCP").SetCurrency(icms->GetVBCFCP());
    p("ICMS_PFCP").SetCurrency(n.trib->GetFCP_PORCENT());
    p("ICMS_VFCP").SetCurrency(icms->GetVFCP());
    p("ICMS_PMVAST").SetCurrency(n.trib->GetICMS_MVA());
    p("ICMS_VBCST").SetCurrency(icms->GetVBCST());
    p("ICMS_PICMSST").SetCurrency(n.trib->GetICMS_ST_PORCENT());
    p("ICMS_VICMSST").SetCurrency(icms->GetVICMSST());
    p("ICMS_VBCFCPST").SetCurrency(icms->GetVBCFCPST());
    p("ICMS_PFCPST").SetCurrency(n.trib->GetFCP_ST_PORCENT());
    p("ICMS_VFCPST").SetCurrency(icms->GetVFCPST());
    p("ICMS_QBCMONORET").SetCurrency(icms->GetQBCMONORET());
    p("ICMS_ADREMICMSRET").SetCurrency(icms->GetADREMICMSRET());
    p("ICMS_VICMSMONORET").SetCurrency(icms->GetVICMSMONORET());

    p("PIS_CST").SetInteger(n.trib->GetPIS_CST());
    p("PIS_VBC").SetCurrency(n.base);
    p("PIS_PPIS").SetCurrency(n.trib->GetPIS_PORCENT());
    p("PIS_VPIS").SetCurrency(item->GetPIS()->GetVPIS());

    p("COFINS_CST").SetInteger(n.trib->GetCOFINS_CST());
    p("COFINS_VBC").SetCurrency(n.base);
    p("COFINS_PCOFINS").SetCurrency(n.trib->GetCOFINS_PORCENT());
    p("COFINS_VCOFINS").SetCurrency(item->GetCOFINS()->GetVCOFINS());

    const auto ibs = item->GetIBSCBS();
    p("IBSCBS_CST").SetInteger(n.trib->GetIBSCBS_CST());
    p("IBSCBS_CCLASSTRIB").SetString(n.trib->GetCCLASSTRIB());
    p("IBSCBS_VBC").SetCurrency(n.base);
    p("IBSCBS_PIBSUF").SetCurrency(n.trib->GetIBS_PORCENT());
    p("IBSCBS_VIBSUF").SetCurrency(ibs->GetVIBSUF());
    p("IBSCBS_PIBSMUN").SetCurrency(n.trib->GetIBS_MUN_PORCENT());
    p("IBSCBS_VIBSMUN").SetCurrency(ibs->GetVIBSMUN());
    p("IBSCBS_VIBS").SetCurrency(ibs->GetVIBS());
    p("IBSCBS_PCBS").SetCurrency(n.trib->GetCBS_PORCENT());
    p("IBSCBS_VCBS").SetCurrency(ibs->GetVCBS());
    // The reduction and effective rate columns are results of the calculation, so they come from
    // the sub-record, while the nominal rates around them come from the rule.
    p("IBSCBS_PRED_IBS").SetCurrency(ibs->GetPRED_IBS());
    p("IBSCBS_PALIQEFET_IBSUF").SetCurrency(ibs->GetPALIQEFET_IBSUF());
    p("IBSCBS_PALIQEFET_IBSMUN").SetCurrency(ibs->GetPALIQEFET_IBSMUN());
    p("IBSCBS_PRED_CBS").SetCurrency(ibs->GetPRED_CBS());
    p("IBSCBS_PALIQEFET_CBS").SetCurrency(ibs->GetPALIQEFET_CBS());
    p("IBSCBS_IS_CST").SetInteger(n.trib->GetIS_CST());
    p("IBSCBS_IS_CCLASSTRIB").SetString(n.trib->GetCCLASSTRIB_IS());
    p("IBSCBS_IS_VBC").SetCurrency(ibs->GetIS_VBC());
    p("IBSCBS_IS_PALIQ").SetCurrency(n.trib->GetIS_PORCENT());
    p("IBSCBS_IS_VALOR").SetCurrency(ibs->GetIS_VALOR());
    // Open and not ExecSQL, because the block returns a row with the ID of the new item.
    q->Open();
    id = q->FieldByName(QStringLiteral("ID_ITEM")).AsInteger();
    q->Close();

    const auto comb = item->GetComb();
    // An item without a positive CPRODANP gets no row in NF_ITEM_COMB. The readers allow for that:
    // a missing fuel row leaves the sub-record as it was created.
    if (comb && comb->GetCPRODANP() > 0) {
        // Only the code 210203001 receives PGLP, PGNN, PGNI and VPART from the rule. For any other
        // code they are written as zero, even if the rule has values in them.
        const bool glp = comb->GetCPRODANP() == 210203001;
        const QString descr = Tools->LimpaTexto(Descricao(db, comb->GetCPRODANP()), true, 95);
        // The command may live in another query object, hence the new assignment to q. The ID from
        // the block above is needed here, so this INSERT cannot be moved before it.
        q = &Comando(db, {QStringLiteral("INSERT INTO NF_ITEM_COMB (ID_ITEM, CPRODANP, DESCANP, PGLP, PGNN, PGNI, VPART, "
                                     "CODIF, QTEMP, UFCONS)"),
                      QStringLiteral("VALUES (:ID_ITEM, :CPRODANP, :DESCANP, :PGLP, :PGNN, :PGNI, :VPART, :CODIF, "
                                     ":QTEMP, :UFCONS)")});
        p("ID_ITEM").SetInteger(id);
        p("CPRODANP").SetInteger(comb->GetCPRODANP());
        p("DESCANP").SetString(descr);
        p("PGLP").SetCurrency(glp ? n.trib->GetCOMB_PGLP() : Currency());
        p("PGNN").SetCurrency(glp ? n.trib->GetCOMB_PGNN() : Currency());
        p("PGNI").SetCurrency(glp ? n.trib->GetCOMB_PGNI() : Currency());
        p("VPART").SetCurrency(glp ? n.trib->GetCOMB_VPART() : Currency());
        p("CODIF").SetString(n.trib->GetCOMB_CODIF().trimmed());
        p("QTEMP").SetCurrency(n.trib->GetCOMB_QTEMP());
        p("UFCONS").SetString(n.trib->GetCOMB_UFCONS().trimmed());
        q->ExecSQL();
        // The record keeps the description in the cleaned form that went to the table.
        comb->SetDESCANP(descr);
    }
}

// O item passa a ter o que foi gravado.
void AplicaItemNovo(const std::shared_ptr<INFItem>& item, const TItemNovo& n, int id, int nItem)
{
    // Callers run this after the write has succeeded, so a failed insertion leaves the item
    // without an ID or number. Only these fields are copied back; a caller who needs the rest of
    // the stored row reads it again with find.
    item->SetID(id);
    item->SetNITEM(nItem);
    item->SetID_TRIB(n.trib->GetID());
    item->SetVPROD(n.vProd);
    item->SetVDESC(n.vDesc);
    item->SetQTRIB(n.qTrib);
    item->SetVUNTRIB(n.vUnTrib);
}

// Campos da linha atual de uma consulta pelo nome; com prefixo, as colunas
// de uma das tabelas de impostos na leitura do item junto com elas
// ("ICMS_VBC" é a coluna VBC de NF_ITEM_ICMS).
class TLinhaItem {
public:
    // Keeps a reference to the query and not a copy of the row. The same object therefore shows
    // the new row after each Next, and the query has to outlive it.
    explicit TLinhaItem(const TQuorQuery& q, QString prefixo = QString()) : m_q(q), m_prefixo(std::move(prefixo)) {}
    const TValorBanco& Valor(const char* nome) const
    {
        return m_q.FieldByName(m_prefixo + QLatin1String(nome)).Valor();
    }
    int i(const char* c) const { return Valor(c).AsInteger(); }
    // Narrows the integer to 16 bits, for the setters of short codes such as CST, ORIG or MODBC.
    int16_t s(const char* c) const { return int16_t(Valor(c).AsInteger()); }
    QString t(const char* c) const { return Valor(c).AsString(); }
    Currency v(const char* c) const { return Valor(c).AsCurrency(); }

private:
    const TQuorQuery& m_q;
    QString m_prefixo;
};

// Tabelas de impostos do item, na ordem de LeImpostoItemNF, com o apelido
// da tabela na leitura do item junto com elas (as colunas dela vêm com o
// apelido e "_" na frente) e as colunas que o item lê dela.
struct TTabelaImpostoItem {
    QString Nome, Apelido, Colunas;
};
// The position in this table is the number LeImpostoItemNF switches on: 0 is ICMS and 4 is the
// fuel row. A new table needs a new case there, since an unknown position is ignored without a
// notice. The column lists must be defined above this point in the file, because constants are
// built in order and this one copies them.
const TTabelaImpostoItem TabelasImpostoItem[] = {
    {QStringLiteral("NF_ITEM_ICMS"), QStringLiteral("ICMS"), ColunasICMS},
    {QStringLiteral("NF_ITEM_PIS"), QStringLiteral("PIS"), ColunasPIS},
    {QStringLiteral("NF_ITEM_COFINS"), QStringLiteral("COFINS"), ColunasCOFINS},
    {QStringLiteral("NF_ITEM_IBSCBS"), QStringLiteral("IBSCBS"), ColunasIBSCBS},
    {QStringLiteral("NF_ITEM_COMB"), QStringLiteral("COMB"), ColunasComb},
};

// O item e as linhas de impostos dele, nas linhas cuja condição vale (um
// parâmetro dela: :ID do item, :IDNF da nota).
QString SQLItensComImpostos(const QString& condicao)
{
    // Parte dos itens (o índice de ID_NF, ou a chave do item) e chega às
    // linhas de impostos de cada um pelo índice da chave estrangeira ID_ITEM.
    // A junção à esquerda fixa essa ordem: numa junção comum o otimizador
    // pode começar por uma tabela de impostos e lê-la inteira a cada nota
    // quando as estatísticas dos índices são as do banco ainda vazio (o banco
    // criado pelo programa nunca as refaz), e a tabela cresce a cada venda.
    // O item tem uma linha em cada tabela (nenhuma na de combustível, o
    // comum): uma linha por item; o que tem mais de uma numa tabela vem uma
    // vez por combinação delas, e a ordem pelos IDs das tabelas põe primeiro,
    // em cada item, a linha de menor ID de cada uma.
    QStringList colunas{QStringLiteral("I.*")}, juncoes, ordem{QStringLiteral("I.NITEM"), QStringLiteral("I.ID")};
    // For the ICMS table the loop adds "ICMS.VBC AS ICMS_VBC" and the like, the join by ID_ITEM
    // and "ICMS.ID" to the ordering. ID is selected too, since LeItensComImpostos uses it to tell
    // whether the item has a row in that table.
    for (const TTabelaImpostoItem& t : TabelasImpostoItem) {
        for (const QString& c : (QStringLiteral("ID, ID_ITEM, ") + t.Colunas).split(QStringLiteral(", ")))
            colunas << QStringLiteral("%1.%2 AS %1_%2").arg(t.Apelido, c);
        juncoes << QStringLiteral("LEFT JOIN %1 %2 ON %2.ID_ITEM = I.ID").arg(t.Nome, t.Apelido);
        ordem << t.Apelido + QStringLiteral(".ID");
    }
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QStringLiteral("\nFROM NF_ITENS I\n") +
           juncoes.join(QLatin1Char('\n')) + QStringLiteral("\nWHERE ") + condicao + QStringLiteral("\nORDER BY ") +
           ordem.join(QStringLiteral(", "));
}

// A linha atual de NF_ITENS no item.
void LeItemNF(const TLinhaItem& l, INFItem* item)
{
    // Short names for the four typed readers: i for int, s for 16 bits, t for text and v for
    // Currency. The choice has to follow the type the setter takes.
    auto i = [&l](const char* c) { return l.i(c); };
    auto s = [&l](const char* c) { return l.s(c); };
    auto t = [&l](const char* c) { return l.t(c); };
    auto v = [&l](const char* c) { return l.v(c); };
    item->SetID(i("ID"));
    item->SetID_NF(i("ID_NF"));
    item->SetID_TRIB(i("ID_TRIB"));
    item->SetNITEM(i("NITEM"));
    // Only the product's ID is filled in. The texts, codes and prices come from the item's own
    // columns, which hold what was recorded for the note and do not follow later changes in the
    // product register.
    item->GetProduto()->SetID(i("ID_PRODUTO"));
    item->SetCPROD(t("CPROD"));
    item->SetCEAN(t("CEAN"));
    item->SetCBARRA(t("CBARRA"));
    item->SetXPROD(t("XPROD"));
    item->SetNCM(t("NCM"));
    item->SetCEST(t("CEST"));
    item->SetCBENEF(t("CBENEF"));
    item->SetCFOP(t("CFOP"));
    item->SetUCOM(t("UCOM"));
    item->SetQCOM(v("QCOM"));
    item->SetVUNCOM(v("VUNCOM"));
    item->SetCEANTRIB(t("CEANTRIB"));
    item->SetUTRIB(t("UTRIB"));
    item->SetQTRIB(v("QTRIB"));
    item->SetVUNTRIB(v("VUNTRIB"));
    item->SetVPROD(v("VPROD"));
    item->SetVDESC(v("VDESC"));
    item->SetVFRETE(v("VFRETE"));
    item->SetVSEG(v("VSEG"));
    item->SetVOUTRO(v("VOUTRO"));
    item->SetINDTOT(s("INDTOT"));
    item->SetORIG(s("ORIG"));
    item->SetCSOSN_CST(i("CSOSN_CST"));
    item->SetINFADPROD(t("INFADPROD"));
    item->SetXPED(t("XPED"));
    item->SetNITEMPED(i("NITEMPED"));
    item->SetREF_NITEM(i("REF_NITEM"));
    item->SetIPI_CST(s("IPI_CST"));
    item->SetIPI_CENQ(t("IPI_CENQ"));
    item->SetIPI_PORCENT(v("IPI_PORCENT"));
    item->SetIPI_VBC(v("IPI_VBC"));
    item->SetIPI_VALOR(v("IPI_VALOR"));
}

// A linha atual de uma das tabelas de impostos (TabelasImpostoItem[tabela]) no item.
void LeImpostoItemNF(const TLinhaItem& l, int tabela, INFItem* item)
{
    auto i = [&l](const char* c) { return l.i(c); };
    auto s = [&l](const char* c) { return l.s(c); };
    auto t = [&l](const char* c) { return l.t(c); };
    auto v = [&l](const char* c) { return l.v(c); };
    // Each case reads names without the prefix, because the TLinhaItem it receives adds it. A
    // column read here must be in the list of its table, as the query selects nothing beyond those
    // lists, ID and ID_ITEM.
    switch (tabela) {
    case 0: {
        auto r = item->GetICMS();
        r->SetID(i("ID"));
        r->SetID_ITEM(i("ID_ITEM"));
        r->SetMODBC(s("MODBC"));
        r->SetVBC(v("VBC"));
        r->SetPICMS(v("PICMS"));
        r->SetVICMS(v("VICMS"));
        r->SetPREDBC(v("PREDBC"));
        r->SetPFCP(v("PFCP"));
        r->SetVFCP(v("VFCP"));
        r->SetVBCFCP(v("VBCFCP"));
        r->SetMODBCST(s("MODBCST"));
        r->SetPMVAST(v("PMVAST"));
        r->SetPREDBCST(v("PREDBCST"));
        r->SetVBCST(v("VBCST"));
        r->SetPICMSST(v("PICMSST"));
        r->SetVICMSST(v("VICMSST"));
        r->SetVBCFCPST(v("VBCFCPST"));
        r->SetPFCPST(v("PFCPST"));
        r->SetVFCPST(v("VFCPST"));
        r->SetPST(v("PST"));
        r->SetVBCSTRET(v("VBCSTRET"));
        r->SetVICMSSTRET(v("VICMSSTRET"));
        r->SetPCREDSN(v("PCREDSN"));
        r->SetVCREDICMSSN(v("VCREDICMSSN"));
        r->SetVICMSSUBSTITUTO(v("VICMSSUBSTITUTO"));
        r->SetQBCMONORET(v("QBCMONORET"));
        r->SetADREMICMSRET(v("ADREMICMSRET"));
        r->SetVICMSMONORET(v("VICMSMONORET"));
        break;
    }
    case 1: {
        auto r = item->GetPIS();
        r->SetID(i("ID"));
        r->SetID_ITEM(i("ID_ITEM"));
        r->SetCST(s("CST"));
        r->SetVBC(v("VBC"));
        r->SetPPIS(v("PPIS"));
        r->SetVPIS(v("VPIS"));
        r->SetQBCPROD(v("QBCPROD"));
        r->SetVALIQPROD(v("VALIQPROD"));
        break;
    }
    case 2: {
        auto r = item->GetCOFINS();
        r->SetID(i("ID"));
        r->SetID_ITEM(i("ID_ITEM"));
        r->SetCST(s("CST"));
        r->SetVBC(v("VBC"));
        r->SetPCOFINS(v("PCOFINS"));
        r->SetVCOFINS(v("VCOFINS"));
        r->SetQBCPROD(v("QBCPROD"));
        r->SetVALIQPROD(v("VALIQPROD"));
        break;
    }
    case 3: {
        auto r = item->GetIBSCBS();
        r->SetID(i("ID"));
        r->SetID_ITEM(i("ID_ITEM"));
        r->SetCST(s("CST"));
        r->SetCCLASSTRIB(t("CCLASSTRIB"));
        r->SetVBC(v("VBC"));
        r->SetPIBSUF(v("PIBSUF"));
        r->SetVIBSUF(v("VIBSUF"));
        r->SetPIBSMUN(v("PIBSMUN"));
        r->SetVIBSMUN(v("VIBSMUN"));
        r->SetVIBS(v("VIBS"));
        r->SetPCBS(v("PCBS"));
        r->SetVCBS(v("VCBS"));
        r->SetPRED_IBS(v("PRED_IBS"));
        r->SetPALIQEFET_IBSUF(v("PALIQEFET_IBSUF"));
        r->SetPALIQEFET_IBSMUN(v("PALIQEFET_IBSMUN"));
        r->SetPRED_CBS(v("PRED_CBS"));
        r->SetPALIQEFET_CBS(v("PALIQEFET_CBS"));
        r->SetIS_CST(s("IS_CST"));
        r->SetIS_CCLASSTRIB(t("IS_CCLASSTRIB"));
        r->SetIS_VBC(v("IS_VBC"));
        r->SetIS_PALIQ(v("IS_PALIQ"));
        r->SetIS_VALOR(v("IS_VALOR"));
        break;
    }
    case 4: {
        auto r = item->GetComb();
        r->SetID(i("ID"));
        r->SetID_ITEM(i("ID_ITEM"));
        r->SetCPRODANP(i("CPRODANP"));
        r->SetDESCANP(t("DESCANP"));
        r->SetPGLP(v("PGLP"));
        r->SetPGNN(v("PGNN"));
        r->SetPGNI(v("PGNI"));
        r->SetVPART(v("VPART"));
        r->SetPBIO(v("PBIO"));
        r->SetCODIF(t("CODIF"));
        r->SetQTEMP(v("QTEMP"));
        r->SetUFCONS(t("UFCONS"));
        r->SetCIDE_QBCPROD(v("CIDE_QBCPROD"));
        r->SetCIDE_VALIQPROD(v("CIDE_VALIQPROD"));
        r->SetCIDE_VCIDE(v("CIDE_VCIDE"));
        break;
    }
    default: break;
    }
}

// As linhas de SQLItensComImpostos no item de cada uma: novo(l) devolve o
// item da primeira linha de cada item, já com as colunas de NF_ITENS. Da
// tabela de impostos em que o item tem mais de uma linha vale a de menor ID
// (a primeira na ordem da consulta), como na leitura de uma tabela de cada
// vez; a tabela em que o item não tem linha deixa no item o que ele já tinha.
template <typename FNovo>
void LeItensComImpostos(TQuorQuery& q, FNovo novo)
{
    const TLinhaItem linha(q);
    std::vector<TLinhaItem> impostos;
    // One reader per tax table over the same query, each with its own prefix. They are created
    // once, before the loop, because they follow the current row by themselves.
    for (const TTabelaImpostoItem& t : TabelasImpostoItem) impostos.emplace_back(q, t.Apelido + QLatin1Char('_'));
    // Comparing with the previous ID is enough to find repeated rows, since the query orders by
    // NITEM and I.ID and so keeps the rows of one item together. A query without that order would
    // produce the same item twice.
    int anterior = 0;
    for (; !q.Eof(); q.Next()) {
        const int id = linha.i("ID");
        // As outras linhas do mesmo item só repetem o item com as linhas de
        // impostos que não valem.
        if (id == anterior) continue;
        anterior = id;
        // The raw pointer is used until the end of this turn, so the callback must leave the item
        // owned by someone else. In itens the list owns it, and the list growing moves the shared
        // pointers but not the item.
        INFItem* item = novo(linha);
        for (int n = 0; n < int(impostos.size()); ++n)
            if (!impostos[size_t(n)].Valor("ID").IsNull()) LeImpostoItemNF(impostos[size_t(n)], n, item);
    }
}

// Holds no state besides Leitura: the writing methods open a TQuorDB of their own on each call.
// Refusals are reported with a notice or just false, while database errors caught by the methods
// go to Falha.
class TNFItemModel final : public INFItemModel {
public:
    // Conexão do chamador para itens e getIBPT (nula: a própria).
    TQuorDB* Leitura = nullptr;

    int quantidade(int idNF) override;
    bool adiciona(const std::shared_ptr<INFItem>& item) override;
    bool altera(const std::shared_ptr<INFItem>& item) override;
    std::shared_ptr<INFItem> find(int id) override;
    std::vector<std::shared_ptr<INFItem>> itens(int idNF) override;
    bool remove(int id) override;
    bool clona(int id, int& idNovo) override;
    bool reordena(int id, bool paraCima) override;
    void get(QStandardItemModel& dados, int idNF) override;
    void getIBPT(QStandardItemModel& dados, int idNF) override;
    bool recalculaTotais(int idNF) override;
    bool ultimoNCMCest(QString& ncm, QString& cest) override;
    bool ajustaTrib(int idItem, int idTrib) override;
    bool rateiaEncargos(int idNF, Currency frete, Currency seguro, Currency outras) override;
};

// A note without items, or an ID that does not exist, gives 0, since COUNT returns a row in both
// cases.
int TNFItemModel::quantidade(int idNF)
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT COUNT(ID) T FROM NF_ITENS WHERE ID_NF = :IDNF"));
    db.Query.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
    db.Query.Open();
    return db.Query.FieldByName(QStringLiteral("T")).AsInteger();
}

bool TNFItemModel::adiciona(const std::shared_ptr<INFItem>& item)
{
    // Validation and calculation come before the connection is opened, so a refused item does not
    // reach the database.
    if (!ItemNovoValido(item)) return false;
    const TItemNovo n = CalculaItemNovo(item);

    TQuorDB db;
    try {
        // Always starts from 0, so an item added on its own goes to the end of the note and the
        // NITEM it carried is ignored. AdicionaItemNFNaTransacao is the path that respects it.
        int id = 0, nItem = 0;
        const bool gravou = GravaNaNFEmEdicao(db, item->GetID_NF(), [&](TTransacao&) {
            GravaItemNovo(db, item, n, id, nItem);
            RecalculaTotaisNF(db, item->GetID_NF());
            return true;
        });
        // Runs only when the write was accepted; otherwise the item keeps its old ID, number and
        // amounts.
        if (gravou) AplicaItemNovo(item, n, id, nItem);
        return gravou;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFItemModel, QStringLiteral("adiciona"), __LINE__, QStringLiteral("Erro ao adicionar o item à NF!"), e);
    }
}

// Writes the item as the caller left it: tax amounts are not worked out again here, only the
// product value and the taxable quantity and price are. Whoever changes the rule or the quantity
// must recalculate the taxes first, as ajustaTrib does.
bool TNFItemModel::altera(const std::shared_ptr<INFItem>& item)
{
    const QString m = QStringLiteral("altera");
    if (!item || item->GetID() <= 0) {
        Aviso(m, __LINE__, QStringLiteral("Informe o item da NF a alterar!"));
        return false;
    }
    if (item->GetQCOM() <= Currency()) {
        Aviso(m, __LINE__, QStringLiteral("Informe uma quantidade maior que zero!"));
        return false;
    }
    if (item->GetVDESC() > item->GetQCOM() * item->GetVUNCOM()) {
        Aviso(m, __LINE__, QStringLiteral("O desconto é maior que o total do item!"));
        return false;
    }
    const Currency vProd = Tools->Multiplica(item->GetQCOM(), item->GetVUNCOM());
    const Currency vDesc = Arredonda2(item->GetVDESC());

    TQuorDB db;
    try {
        // Declared outside the callback so that the values worked out inside the transaction can
        // still reach the item after it has finished.
        Currency qTrib, vUnTrib;
        QString utrib;
        const bool gravou =
            GravaNaNFPeloFilho(db, QStringLiteral("NF_ITENS"), item->GetID(), [&](TTransacao&, int idNF) {
                TQuorQuery& q = db.Query;
                // The factor is read through the product linked to the stored row and not through
                // item->GetProduto(), which after find has little more than its ID.
                PoeLinhas(q, {QStringLiteral("SELECT P.QTRIB FROM NF_ITENS I"),
                              QStringLiteral("  INNER JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO"),
                              QStringLiteral("WHERE I.ID = :ID")});
                q.ParamByName(QStringLiteral("ID")).SetInteger(item->GetID());
                q.Open();
                Currency fator = q.Eof() ? Currency() : q.Fields(0).AsCurrency();
                q.Close();
                // Covers both a missing product and a factor of zero or less. With QCOM 3, VUNCOM
                // 20.00 and factor 6, qTrib is 18 and vUnTrib is 60 / 18 = 3.3333.
                if (fator <= Currency()) fator = Currency(1);
                qTrib = item->GetQCOM() * fator;
                vUnTrib = qTrib > Currency() ? Arredonda4(vProd.ParaDouble() / qTrib.ParaDouble()) : item->GetVUNCOM();
                utrib = item->GetUTRIB().trimmed().isEmpty() ? item->GetUCOM() : item->GetUTRIB().trimmed();

                // A zero ID_TRIB in the record keeps the rule already stored, through NULLIF and
                // COALESCE; any other value replaces it. The other columns listed are overwritten
                // with what the item holds, blank texts included, so the record should come from a
                // full read.
                PoeLinhas(
                    q,
                    {QStringLiteral("UPDATE NF_ITENS SET"),
                     QStringLiteral("  XPROD = :XPROD, NCM = :NCM, CEST = :CEST, CBENEF = :CBENEF, CFOP = :CFOP,"),
                     QStringLiteral(
                         "  UCOM = :UCOM, QCOM = :QCOM, VUNCOM = :VUNCOM, CEANTRIB = :CEANTRIB, UTRIB = :UTRIB,"),
                     QStringLiteral("  QTRIB = :QTRIB, VUNTRIB = :VUNTRIB, VPROD = :VPROD, VDESC = :VDESC,"),
                     QStringLiteral(
                         "  VFRETE = :VFRETE, VSEG = :VSEG, VOUTRO = :VOUTRO, ORIG = :ORIG, CSOSN_CST = :CSOSN_CST,"),
                     QStringLiteral(
                         "  INFADPROD = :INFADPROD, XPED = :XPED, NITEMPED = :NITEMPED, REF_NITEM = :REF_NITEM,"),
                     QStringLiteral("  ID_TRIB = COALESCE(NULLIF(:ID_TRIB, 0), ID_TRIB),"),
                     QStringLiteral("  IPI_CST = :IPI_CST, IPI_CENQ = :IPI_CENQ, IPI_PORCENT = :IPI_PORCENT,"),
                     QStringLiteral("  IPI_VBC = :IPI_VBC, IPI_VALOR = :IPI_VALOR"), QStringLiteral("WHERE ID = :ID")});
                // Bound to db.Query, which is given a new text several times below. Each call
                // finds the parameter in the statement that is current at that moment.
                auto p = [&q](const char* nome) -> TParametro& { return q.ParamByName(QString::fromLatin1(nome)); };
                p("XPROD").SetString(item->GetXPROD());
                p("NCM").SetString(item->GetNCM());
                p("CEST").SetString(item->GetCEST());
                p("CBENEF").SetString(item->GetCBENEF());
                p("CFOP").SetString(item->GetCFOP());
                p("UCOM").SetString(item->GetUCOM());
                p("QCOM").SetCurrency(item->GetQCOM());
                p("VUNCOM").SetCurrency(item->GetVUNCOM());
                p("CEANTRIB").SetString(item->GetCEANTRIB());
                p("UTRIB").SetString(utrib);
                p("QTRIB").SetCurrency(qTrib);
                p("VUNTRIB").SetCurrency(vUnTrib);
                p("VPROD").SetCurrency(vProd);
                p("VDESC").SetCurrency(vDesc);
                p("VFRETE").SetCurrency(Arredonda2(item->GetVFRETE()));
                p("VSEG").SetCurrency(Arredonda2(item->GetVSEG()));
                p("VOUTRO").SetCurrency(Arredonda2(item->GetVOUTRO()));
                p("ORIG").SetInteger(item->GetORIG());
                p("CSOSN_CST").SetInteger(item->GetCSOSN_CST());
                p("INFADPROD").SetString(item->GetINFADPROD());
                p("XPED").SetString(item->GetXPED().trimmed());
                p("NITEMPED").SetInteger(item->GetNITEMPED());
                p("REF_NITEM").SetInteger(item->GetREF_NITEM());
                p("ID_TRIB").SetInteger(item->GetID_TRIB());
                p("IPI_CST").SetInteger(item->GetIPI_CST());
                p("IPI_CENQ").SetString(item->GetIPI_CENQ().trimmed());
                p("IPI_PORCENT").SetCurrency(item->GetIPI_PORCENT());
                p("IPI_VBC").SetCurrency(Arredonda2(item->GetIPI_VBC()));
                p("IPI_VALOR").SetCurrency(Arredonda2(item->GetIPI_VALOR()));
                p("ID").SetInteger(item->GetID());
                q.ExecSQL();

                // A missing sub-record is replaced by a new one, so the row is overwritten with
                // the initial values of that object instead of keeping old amounts. The same is
                // done below for PIS, COFINS and IBSCBS.
                const auto icms = item->GetICMS() ? item->GetICMS() : NovoNFItemICMS();
                // An UPDATE: it changes the row the item received when it was inserted and does
                // not create one. The SET part comes from ColunasICMS, so each name in that list
                // needs a value below.
                PoeLinhas(q, {QStringLiteral("UPDATE NF_ITEM_ICMS SET ") + Atribuicoes(ColunasICMS),
                              QStringLiteral("WHERE ID_ITEM = :ID_ITEM")});
                p("ID_ITEM").SetInteger(item->GetID());
                p("MODBC").SetInteger(icms->GetMODBC());
                p("VBC").SetCurrency(icms->GetVBC());
                p("PICMS").SetCurrency(icms->GetPICMS());
                p("VICMS").SetCurrency(icms->GetVICMS());
                p("PREDBC").SetCurrency(icms->GetPREDBC());
                p("PFCP").SetCurrency(icms->GetPFCP());
                p("VFCP").SetCurrency(icms->GetVFCP());
                p("VBCFCP").SetCurrency(icms->GetVBCFCP());
                p("MODBCST").SetInteger(icms->GetMODBCST());
                p("PMVAST").SetCurrency(icms->GetPMVAST());
                p("PREDBCST").SetCurrency(icms->GetPREDBCST());
                p("VBCST").SetCurrency(icms->GetVBCST());
                p("PICMSST").SetCurrency(icms->GetPICMSST());
                p("VICMSST").SetCurrency(icms->GetVICMSST());
                p("VBCFCPST").SetCurrency(icms->GetVBCFCPST());
                p("PFCPST").SetCurrency(icms->GetPFCPST());
                p("VFCPST").SetCurrency(icms->GetVFCPST());
                p("PST").SetCurrency(icms->GetPST());
                p("VBCSTRET").SetCurrency(icms->GetVBCSTRET());
                p("VICMSSTRET").SetCurrency(icms->GetVICMSSTRET());
                p("PCREDSN").SetCurrency(icms->GetPCREDSN());
                p("VCREDICMSSN").SetCurrency(icms->GetVCREDICMSSN());
                p("VICMSSUBSTITUTO").SetCurrency(icms->GetVICMSSUBSTITUTO());
                p("QBCMONORET").SetCurrency(icms->GetQBCMONORET());
                p("ADREMICMSRET").SetCurrency(icms->GetADREMICMSRET());
                p("VICMSMONORET").SetCurrency(icms->GetVICMSMONORET());
                q.ExecSQL();

                const auto pis = item->GetPIS() ? item->GetPIS() : NovoNFItemPIS();
                PoeLinhas(q, {QStringLiteral("UPDATE NF_ITEM_PIS SET ") + Atribuicoes(ColunasPIS),
                              QStringLiteral("WHERE ID_ITEM = :ID_ITEM")});
                p("ID_ITEM").SetInteger(item->GetID());
                p("CST").SetInteger(pis->GetCST());
                p("VBC").SetCurrency(pis->GetVBC());
                p("PPIS").SetCurrency(pis->GetPPIS());
                p("VPIS").SetCurrency(pis->GetVPIS());
                p("QBCPROD").SetCurrency(pis->GetQBCPROD());
                p("VALIQPROD").SetCurrency(pis->GetVALIQPROD());
                q.ExecSQL();

                const auto cofins = item->GetCOFINS() ? item->GetCOFINS() : NovoNFItemCOFINS();
                PoeLinhas(q, {QStringLiteral("UPDATE NF_ITEM_COFINS SET ") + Atribuicoes(ColunasCOFINS),
                              QStringLiteral("WHERE ID_ITEM = :ID_ITEM")});
                p("ID_ITEM").SetInteger(item->GetID());
                p("CST").SetInteger(cofins->GetCST());
                p("VBC").SetCurrency(cofins->GetVBC());
                p("PCOFINS").SetCurrency(cofins->GetPCOFINS());
                p("VCOFINS").SetCurrency(cofins->GetVCOFINS());
                p("QBCPROD").SetCurrency(cofins->GetQBCPROD());
                p("VALIQPROD").SetCurrency(cofins->GetVALIQPROD());
                q.ExecSQL();

                const auto ibs = item->GetIBSCBS() ? item->GetIBSCBS() : NovoNFItemIBSCBS();
                PoeLinhas(q, {QStringLiteral("UPDATE NF_ITEM_IBSCBS SET ") + Atribuicoes(ColunasIBSCBS),
                              QStringLiteral("WHERE ID_ITEM = :ID_ITEM")});
                p("ID_ITEM").SetInteger(item->GetID());
                p("CST").SetInteger(ibs->GetCST());
                p("CCLASSTRIB").SetString(ibs->GetCCLASSTRIB());
                p("VBC").SetCurrency(ibs->GetVBC());
                p("PIBSUF").SetCurrency(ibs->GetPIBSUF());
                p("VIBSUF").SetCurrency(ibs->GetVIBSUF());
                p("PIBSMUN").SetCurrency(ibs->GetPIBSMUN());
                p("VIBSMUN").SetCurrency(ibs->GetVIBSMUN());
                p("VIBS").SetCurrency(ibs->GetVIBS());
                p("PCBS").SetCurrency(ibs->GetPCBS());
                p("VCBS").SetCurrency(ibs->GetVCBS());
                p("PRED_IBS").SetCurrency(ibs->GetPRED_IBS());
                p("PALIQEFET_IBSUF").SetCurrency(ibs->GetPALIQEFET_IBSUF());
                p("PALIQEFET_IBSMUN").SetCurrency(ibs->GetPALIQEFET_IBSMUN());
                p("PRED_CBS").SetCurrency(ibs->GetPRED_CBS());
                p("PALIQEFET_CBS").SetCurrency(ibs->GetPALIQEFET_CBS());
                p("IS_CST").SetInteger(ibs->GetIS_CST());
                p("IS_CCLASSTRIB").SetString(ibs->GetIS_CCLASSTRIB());
                p("IS_VBC").SetCurrency(ibs->GetIS_VBC());
                p("IS_PALIQ").SetCurrency(ibs->GetIS_PALIQ());
                p("IS_VALOR").SetCurrency(ibs->GetIS_VALOR());
                q.ExecSQL();

                const auto comb = item->GetComb();
                // The fuel row is optional, which is why this one is an UPDATE OR INSERT matched
                // by ID_ITEM. An item that had no fuel data gains a row, and one that had keeps a
                // single row with the new values.
                if (comb && comb->GetCPRODANP() > 0) {
                    QString descr = comb->GetDESCANP();
                    // A description already in the record wins over the ANP table. The lookup uses
                    // Query2, so it does not disturb q.
                    if (descr.trimmed().isEmpty()) descr = Descricao(db, comb->GetCPRODANP());
                    PoeLinhas(q, {QStringLiteral("UPDATE OR INSERT INTO NF_ITEM_COMB (ID_ITEM, ") + ColunasComb +
                                      QStringLiteral(")"),
                                  QStringLiteral("VALUES (:ID_ITEM, ") + Parametros(ColunasComb) + QStringLiteral(")"),
                                  QStringLiteral("MATCHING (ID_ITEM)")});
                    p("ID_ITEM").SetInteger(item->GetID());
                    p("CPRODANP").SetInteger(comb->GetCPRODANP());
                    p("DESCANP").SetString(Tools->LimpaTexto(descr, true, 95));
                    p("PGLP").SetCurrency(comb->GetPGLP());
                    p("PGNN").SetCurrency(comb->GetPGNN());
                    p("PGNI").SetCurrency(comb->GetPGNI());
                    p("VPART").SetCurrency(comb->GetVPART());
                    p("PBIO").SetCurrency(comb->GetPBIO());
                    p("CODIF").SetString(comb->GetCODIF());
                    p("QTEMP").SetCurrency(comb->GetQTEMP());
                    p("UFCONS").SetString(comb->GetUFCONS());
                    p("CIDE_QBCPROD").SetCurrency(comb->GetCIDE_QBCPROD());
                    p("CIDE_VALIQPROD").SetCurrency(comb->GetCIDE_VALIQPROD());
                    p("CIDE_VCIDE").SetCurrency(comb->GetCIDE_VCIDE());
                    q.ExecSQL();
                } else {
                    // Without a positive code the old fuel row has to go, or the item would still
                    // be read back with the fuel data of before. When there was none, the DELETE
                    // simply matches nothing.
                    PoeLinhas(q, {QStringLiteral("DELETE FROM NF_ITEM_COMB WHERE ID_ITEM = :ID_ITEM")});
                    p("ID_ITEM").SetInteger(item->GetID());
                    q.ExecSQL();
                }

                // A nota do item vem do banco (o registro pode ter vindo sem ID_NF).
                RecalculaTotaisNF(db, idNF);
                return true;
            });
        if (!gravou) return false;
        // From here on the write has been accepted, and the item can take the values that were
        // stored, including the unit that replaced a blank UTRIB.
        item->SetVPROD(vProd);
        item->SetVDESC(vDesc);
        item->SetQTRIB(qTrib);
        item->SetVUNTRIB(vUnTrib);
        item->SetUTRIB(utrib);
        return true;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFItemModel, m, __LINE__, QStringLiteral("Erro ao alterar o item da NF!"), e);
    }
}

// Does not return null: an ID of zero or less, or one without a row, gives a newly created item.
// The caller tells the cases apart by GetID(), as ajustaTrib does. There is no catch here, so a
// database error goes up as it came.
std::shared_ptr<INFItem> TNFItemModel::find(int id)
{
    auto item = NovoNFItem();
    if (id <= 0) return item;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    // O item e as linhas de impostos dele numa consulta só.
    static const QString sql = SQLItensComImpostos(QStringLiteral("I.ID = :ID"));
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    if (q.Eof()) return item;
    LeItensComImpostos(q, [&item](const TLinhaItem& l) {
        LeItemNF(l, item.get());
        return item.get();
    });
    q.Close();
    return item;
}

std::vector<std::shared_ptr<INFItem>> TNFItemModel::itens(int idNF)
{
    std::vector<std::shared_ptr<INFItem>> lista;
    if (idNF <= 0) return lista;
    // The local connection is built only when the caller gave none, and the optional keeps it
    // alive until the method returns. With Leitura set, the reading uses the caller's db.Query and
    // replaces whatever was open on it.
    std::optional<TQuorDB> propria;
    TQuorDB& db = Leitura ? *Leitura : propria.emplace();
    try {
        TQuorQuery& q = db.Query;
        // Os itens e as linhas de impostos de cada um numa consulta só.
        static const QString sql = SQLItensDaNFComImpostos();
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
        q.Open();
        LeItensComImpostos(q, [&lista](const TLinhaItem& l) {
            // A new object per item, filled before it enters the list. The pointer is taken from
            // the list afterwards because the local one has been moved from.
            auto item = NovoNFItem();
            LeItemNF(l, item.get());
            lista.push_back(std::move(item));
            return lista.back().get();
        });
        q.Close();
        return lista;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFItemModel, QStringLiteral("itens"), __LINE__, QStringLiteral("Erro ao carregar os itens da NF!"), e);
    }
}

// The other items keep their numbers: removing 2 from 1, 2, 3 leaves 1 and 3, and the next item
// added gets 4. A later reordena that moves an item closes the gap.
bool TNFItemModel::remove(int id)
{
    const QString m = QStringLiteral("remove");
    if (id <= 0) {
        Aviso(m, __LINE__, QStringLiteral("Informe o item da NF a remover!"));
        return false;
    }
    TQuorDB db;
    try {
        return GravaNaNFPeloFilho(db, QStringLiteral("NF_ITENS"), id, [&](TTransacao&, int idNF) {
            TQuorQuery& q = db.Query;
            q.SetSQL(QStringLiteral("DELETE FROM NF_ITENS WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecSQL();
            // The note's ID comes from the helper, which finds it through the item, so the caller
            // does not have to supply it. The totals are refreshed after the DELETE so that the
            // removed item no longer counts.
            RecalculaTotaisNF(db, idNF);
            return true;
        });
    } catch (const std::exception& e) {
        Falha(db, ClasseNFItemModel, m, __LINE__, QStringLiteral("Erro ao remover o item da NF!"), e);
    }
}

// Copies by INSERT ... SELECT in the database, so amounts and taxes go over as stored and are not
// recalculated. idNovo is zero at the start and stays so on any refusal or error.
bool TNFItemModel::clona(int id, int& idNovo)
{
    const QString m = QStringLiteral("clona");
    idNovo = 0;
    if (id <= 0) {
        Aviso(m, __LINE__, QStringLiteral("Informe o item da NF a clonar!"));
        return false;
    }
    TQuorDB db;
    try {
        int novo = 0;
        const bool gravou = GravaNaNFPeloFilho(db, QStringLiteral("NF_ITENS"), id, [&](TTransacao& transacao, int) {
            TQuorQuery& q = db.Query;
            // Gets the note and the next free number in one read. Cloning any item of a note
            // numbered 1 to 4 gives 5: the copy goes to the end and not beside the original.
            PoeLinhas(q, {QStringLiteral("SELECT I.ID_NF, (SELECT COALESCE(MAX(I2.NITEM),0)+1 FROM NF_ITENS I2 WHERE "
                                         "I2.ID_NF = I.ID_NF) AS PROX"),
                          QStringLiteral("FROM NF_ITENS I WHERE I.ID = :ID")});
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.Open();
            if (q.Eof()) {
                // The transaction is ended before the notice, so it is not kept open while the
                // message is dealt with.
                transacao.Desfaz();
                Aviso(m, __LINE__, QStringLiteral("Item da NF não encontrado!"));
                return false;
            }
            const int idNF = q.FieldByName(QStringLiteral("ID_NF")).AsInteger();
            const int prox = q.FieldByName(QStringLiteral("PROX")).AsInteger();
            q.Close();

            // A cópia devolve o próprio ID (dois itens de mesmo NITEM não se confundem).
            PoeLinhas(q, {QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, ") + ColunasItem + QStringLiteral(")"),
                          QStringLiteral("SELECT ID_NF, :NITEM, ") + ColunasItem,
                          QStringLiteral("FROM NF_ITENS WHERE ID = :SRC"), QStringLiteral("RETURNING ID")});
            q.ParamByName(QStringLiteral("NITEM")).SetInteger(prox);
            q.ParamByName(QStringLiteral("SRC")).SetInteger(id);
            q.Open();
            novo = q.Fields(0).AsInteger();
            q.Close();

            const std::pair<QString, QString> tabelas[] = {
                {QStringLiteral("NF_ITEM_ICMS"), ColunasICMS},     {QStringLiteral("NF_ITEM_PIS"), ColunasPIS},
                {QStringLiteral("NF_ITEM_COFINS"), ColunasCOFINS}, {QStringLiteral("NF_ITEM_IBSCBS"), ColunasIBSCBS},
                {QStringLiteral("NF_ITEM_COMB"), ColunasComb},
            };
            // An item without a fuel row selects nothing from NF_ITEM_COMB, so the copy has none
            // either, and no special case is needed.
            for (const auto& [tabela, colunas] : tabelas) {
                PoeLinhas(q, {QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (ID_ITEM, ") + colunas +
                                  QStringLiteral(")"),
                              QStringLiteral("SELECT :NOVOITEM, ") + colunas + QStringLiteral(" FROM ") + tabela,
                              QStringLiteral("WHERE ID_ITEM = :SRC")});
                q.ParamByName(QStringLiteral("NOVOITEM")).SetInteger(novo);
                q.ParamByName(QStringLiteral("SRC")).SetInteger(id);
                q.ExecSQL();
            }
            RecalculaTotaisNF(db, idNF);
            return true;
        });
        // The ID is handed over only after the write was accepted, so the caller cannot receive
        // one that was undone.
        if (gravou) idNovo = novo;
        return gravou;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFItemModel, m, __LINE__, QStringLiteral("Erro ao clonar o item da NF!"), e);
    }
}

// Swaps the item with its neighbour in the reading order and renumbers the whole note from 1.
// Totals are not recalculated, since only the numbers change.
bool TNFItemModel::reordena(int id, bool paraCima)
{
    const QString m = QStringLiteral("reordena");
    if (id <= 0) {
        Aviso(m, __LINE__, QStringLiteral("Informe o item da NF a reordenar!"));
        return false;
    }
    TQuorDB db;
    try {
        return GravaNaNFPeloFilho(db, QStringLiteral("NF_ITENS"), id, [&](TTransacao& transacao, int idNF) {
            TQuorQuery& q = db.Query;
            // Ordered by NITEM and then ID, the same order in which get and itens show the items,
            // so "up" and "down" mean what the user sees even when two items share a number.
            q.SetSQL(QStringLiteral("SELECT ID FROM NF_ITENS WHERE ID_NF = :IDNF ORDER BY NITEM, ID"));
            q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
            q.Open();
            std::vector<int> ids;
            for (; !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsInteger());
            q.Close();
            const auto it = std::find(ids.begin(), ids.end(), id);
            const int p = int(it - ids.begin());
            const int alvo = paraCima ? p - 1 : p + 1;
            // The first item cannot go up (target -1) and the last cannot go down (target equal to
            // the size). Nothing is written and no notice is given; the answer is just false.
            if (alvo < 0 || alvo >= int(ids.size())) {
                transacao.Desfaz();
                return false;
            }
            std::swap(ids[size_t(p)], ids[size_t(alvo)]);
            q.SetSQL(QStringLiteral("UPDATE NF_ITENS SET NITEM = :NITEM WHERE ID = :ID"));
            // Updating all items also removes gaps and repeated numbers. IDs 10, 11, 12 numbered
            // 1, 3, 4, with 12 moved up, end as 10, 12, 11 numbered 1, 2, 3.
            for (size_t i = 0; i < ids.size(); ++i) {
                q.ParamByName(QStringLiteral("NITEM")).SetInteger(int(i) + 1);
                q.ParamByName(QStringLiteral("ID")).SetInteger(ids[i]);
                q.ExecSQL();
            }
            return true;
        });
    } catch (const std::exception& e) {
        Falha(db, ClasseNFItemModel, m, __LINE__, QStringLiteral("Erro ao reordenar o item da NF!"), e);
    }
}

// SEQ counts the rows as they are listed, so it runs without gaps even where NITEM has them.
// VTOTAL is the product value less the discount and leaves out freight, insurance, other expenses
// and IPI.
void TNFItemModel::get(QStandardItemModel& dados, int idNF)
{
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        PoeLinhas(q, {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY NITEM, ID) AS SEQ,"),
                      QStringLiteral("       ID, NITEM, ID_PRODUTO, ID_TRIB, CPROD, XPROD, NCM, CEST, CFOP, UCOM,"),
                      QStringLiteral("       QCOM, VUNCOM, VDESC, VPROD, CSOSN_CST, ORIG, REF_NITEM, INFADPROD,"),
                      QStringLiteral("       (COALESCE(VPROD,0) - COALESCE(VDESC,0)) AS VTOTAL"),
                      QStringLiteral("FROM NF_ITENS"), QStringLiteral("WHERE ID_NF = :IDNF"),
                      QStringLiteral("ORDER BY NITEM, ID")});
        q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        Falha(db, ClasseNFItemModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os itens da NF!"), e);
    }
}

void TNFItemModel::getIBPT(QStandardItemModel& dados, int idNF)
{
    std::optional<TQuorDB> propria;
    TQuorDB& db = Leitura ? *Leitura : propria.emplace();
    try {
        TQuorQuery& q = db.Query;
        // The percentages apply to the gross VPROD, before the discount: 200.00 with FED 13.45
        // gives 26.90. The left join keeps an item whose NCM is not in the IBPT table, with zero
        // in both columns.
        PoeLinhas(q, {QStringLiteral("SELECT N.ID,"),
                      QStringLiteral("       COALESCE(N.VPROD,0) * COALESCE(I.FED,0) / 100 AS VTRIB_FED,"),
                      QStringLiteral("       COALESCE(N.VPROD,0) * COALESCE(I.EST,0) / 100 AS VTRIB_EST"),
                      QStringLiteral("FROM NF_ITENS N"), QStringLiteral("LEFT JOIN IBPT I ON (I.NCM = N.NCM)"),
                      QStringLiteral("WHERE N.ID_NF = :IDNF"), QStringLiteral("ORDER BY N.ID")});
        q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        Falha(db, ClasseNFItemModel, QStringLiteral("getIBPT"), __LINE__,
              QStringLiteral("Erro ao obter o tributo aproximado dos itens da NF!"), e);
    }
}

bool TNFItemModel::recalculaTotais(int idNF)
{
    if (idNF <= 0) return false;
    TQuorDB db;
    try {
        RecalculaTotaisNF(db, idNF);
        // RecalculaTotaisNF leaves the transaction open for its callers, so the commit is needed
        // here for the new totals to stay.
        db.Conexao.Commit();
        return true;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFItemModel, QStringLiteral("recalculaTotais"), __LINE__, QStringLiteral("Erro ao recalcular os totais da NF!"),
              e);
    }
}

// Looks at the item with the highest ID among all notes, not at one note. Both outputs are cleared
// first; the answer depends on the NCM alone, so cest may hold a value even when the result is
// false.
bool TNFItemModel::ultimoNCMCest(QString& ncm, QString& cest)
{
    ncm.clear();
    cest.clear();
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT FIRST 1 NCM, CEST FROM NF_ITENS ORDER BY ID DESC"));
    db.Query.Open();
    if (db.Query.Eof()) return false;
    ncm = db.Query.FieldByName(QStringLiteral("NCM")).AsString().trimmed();
    cest = db.Query.FieldByName(QStringLiteral("CEST")).AsString().trimmed();
    return !ncm.isEmpty();
}

// Applies another rule to a recorded item: reads it, recalculates the taxes over its stored value
// and lets altera write everything. False also covers the case of nothing to do, when the item
// already has that rule.
bool TNFItemModel::ajustaTrib(int idItem, int idTrib)
{
    if (idItem <= 0 || idTrib <= 0) return false;
    const auto item = find(idItem);
    if (item->GetID() <= 0) return false;
    if (item->GetID_TRIB() == idTrib) return false;
    const auto trib = CarregaTribNF(idTrib);
    if (trib->GetID() <= 0) return false;
    // Base and quantity follow the same idea as in CalculaItemNovo, but start from the stored
    // values. An item without a taxable quantity uses the commercial one.
    const Currency base = NaoNegativo(item->GetVPROD() - item->GetVDESC());
    const Currency quantidade = item->GetQTRIB() > Currency() ? item->GetQTRIB() : item->GetQCOM();
    item->SetID_TRIB(idTrib);
    CalculaImpostosItem(item, trib, base, quantidade);
    return altera(item);
}

// Shares the three charges among the items in proportion to their net value, replacing what each
// item had before. The last item takes the remainder, so the shares add up exactly to the amount
// given, and a negative amount counts as zero.
bool TNFItemModel::rateiaEncargos(int idNF, Currency frete, Currency seguro, Currency outras)
{
    const QString m = QStringLiteral("rateiaEncargos");
    if (idNF <= 0) return false;
    const Currency valores[3] = {NaoNegativo(frete), NaoNegativo(seguro), NaoNegativo(outras)};
    TQuorDB db;
    try {
        return GravaNaNFEmEdicao(db, idNF, [&](TTransacao& transacao) {
            TQuorQuery& q = db.Query;
            PoeLinhas(q, {QStringLiteral("SELECT COALESCE(SUM(COALESCE(VPROD,0) - COALESCE(VDESC,0)), 0) AS BASE,"),
                          QStringLiteral("       COUNT(*) AS QTDE,"),
                          QStringLiteral("       COALESCE(MAX(ID), 0) AS ULTIMO"), QStringLiteral("FROM NF_ITENS"),
                          QStringLiteral("WHERE ID_NF = :IDNF")});
            q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
            q.Open();
            double base = q.FieldByName(QStringLiteral("BASE")).AsDouble();
            const int qtde = q.FieldByName(QStringLiteral("QTDE")).AsInteger();
            // The highest ID marks the item that takes the remainder. It has to be the last one
            // visited, which the ORDER BY ID of the second query ensures.
            const int ultimo = q.FieldByName(QStringLiteral("ULTIMO")).AsInteger();
            q.Close();
            if (qtde < 1) {
                transacao.Desfaz();
                Aviso(m, __LINE__,
                      QStringLiteral("Lance os itens da nota antes de informar frete, seguro ou outras despesas!"));
                return false;
            }
            // When the items have no net value, for example all fully discounted, there is nothing
            // to be proportional to. Each then weighs 1 and the base becomes the number of items,
            // which gives equal shares.
            const bool igual = base <= 0;
            if (igual) base = qtde;

            // What has been handed out so far of freight, insurance and other expenses, in that
            // order. It grows with each item and is what the remainder is measured against.
            Currency dados[3];
            PoeLinhas(q, {QStringLiteral("SELECT ID, COALESCE(VPROD,0) - COALESCE(VDESC,0) AS PESO"),
                          QStringLiteral("FROM NF_ITENS"), QStringLiteral("WHERE ID_NF = :IDNF"),
                          QStringLiteral("ORDER BY ID")});
            q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
            q.Open();
            // A second query is needed because q is still open, walking through the items, while
            // each one is updated.
            TQuorQuery& u = db.Query2;
            u.SetSQL(QStringLiteral(
                "UPDATE NF_ITENS SET\n  VFRETE = :VFRETE,\n  VSEG   = :VSEG,\n  VOUTRO = :VOUTRO\nWHERE ID = :ID"));
            for (; !q.Eof(); q.Next()) {
                const int id = q.FieldByName(QStringLiteral("ID")).AsInteger();
                // An item whose discount exceeds its value weighs zero and receives no part of the
                // charges, unless it is the last one and there is a remainder.
                const double peso = igual ? 1.0 : std::max(0.0, q.FieldByName(QStringLiteral("PESO")).AsDouble());
                Currency partes[3];
                for (int k = 0; k < 3; ++k) {
                    // O que ainda não foi distribuído: nenhuma parte passa disso, e a
                    // do último item é exatamente o que sobrou.
                    const Currency resta = NaoNegativo(valores[k] - dados[k]);
                    if (id == ultimo) {
                        partes[k] = resta;
                    } else {
                        // Freight of 10.01 over net values of 60.00 and 40.00: the first gets 60 x
                        // 10.01 / 100 = 6.006, rounded to 6.01, and the last gets the remaining
                        // 4.00.
                        const Currency parte =
                            Currency::DeDouble(Tools->Arredonda(peso * valores[k].ParaDouble() / base, 2));
                        // Rounding up can use the amount before the end. With 0.03 over five equal
                        // items each share is 0.006, rounded to 0.01: three items get 0.01, and
                        // this limit leaves zero for the fourth.
                        partes[k] = std::min(parte, resta);
                    }
                    dados[k] += partes[k];
                }
                u.ParamByName(QStringLiteral("VFRETE")).SetCurrency(partes[0]);
                u.ParamByName(QStringLiteral("VSEG")).SetCurrency(partes[1]);
                u.ParamByName(QStringLiteral("VOUTRO")).SetCurrency(partes[2]);
                u.ParamByName(QStringLiteral("ID")).SetInteger(id);
                u.ExecSQL();
            }
            q.Close();
            RecalculaTotaisNF(db, idNF);
            return true;
        });
    } catch (const std::exception& e) {
        Falha(db, ClasseNFItemModel, m, __LINE__,
              QStringLiteral("Erro ao ratear frete, seguro e outras despesas pelos itens da NF!"), e);
    }
}

} // namespace

// The only parameter of the text is :IDNF. The result has the order and the column names that
// LeItensComImpostos expects.
QString SQLItensDaNFComImpostos()
{
    return SQLItensComImpostos(QStringLiteral("I.ID_NF = :IDNF"));
}

// Reads through the caller's db, so the items come from the same connection the caller is working
// on. It takes over db.Query; a caller still reading from that query has to finish first.
std::vector<std::shared_ptr<INFItem>> ItensDaNF(TQuorDB& db, int idNF)
{
    TNFItemModel m;
    m.Leitura = &db;
    return m.itens(idNF);
}

// Like ItensDaNF, it uses the caller's connection and takes over its db.Query. The temporary model
// does not keep the pointer beyond this call.
void IBPTDaNF(TQuorDB& db, QStandardItemModel& dados, int idNF)
{
    TNFItemModel m;
    m.Leitura = &db;
    m.getIBPT(dados, idNF);
}

// Leaves Leitura null, so each call made on this model opens its own connection.
std::shared_ptr<INFItemModel> NovoNFItemModel()
{
    return std::make_shared<TNFItemModel>();
}

// Rounds the items, adds them up into the note and returns the new VNF. It does not commit: the
// caller owns the transaction, and has to undo it when this throws, because the rounding of the
// items has already been executed by then.
Currency RecalculaTotaisNF(TQuorDB& db, int idNF)
{
    TQuorQuery& q = db.Query;
    // Rounding each item before adding keeps the note equal to the sum of its printed lines. Two
    // items of 10.333 become 10.33 each and add up to 20.66, whereas rounding their raw sum would
    // give 20.67.
    PoeLinhas(q, {QStringLiteral("UPDATE NF_ITENS SET"), QStringLiteral("  VPROD  = ROUND(VPROD, 2),"),
                  QStringLiteral("  VDESC  = ROUND(VDESC, 2),"), QStringLiteral("  VFRETE = ROUND(VFRETE, 2),"),
                  QStringLiteral("  VSEG   = ROUND(VSEG, 2),"), QStringLiteral("  VOUTRO = ROUND(VOUTRO, 2),"),
                  QStringLiteral("  IPI_VBC   = ROUND(IPI_VBC, 2),"), QStringLiteral("  IPI_VALOR = ROUND(IPI_VALOR, 2)"),
                  QStringLiteral("WHERE ID_NF = :IDNF")});
    q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
    q.ExecSQL();
    // Item IPI enters VNF only in model 55. With VPROD 100.00, VDESC 10.00, VFRETE 5.00, IPI 4.00
    // and VICMSST 3.00, the total is 102.00 in model 55 and 98.00 in another. The left join keeps
    // items without an ICMS row in the sum, and a note without items gets zero instead of null.
    PoeLinhas(q, {QStringLiteral("UPDATE NF N SET"),
                  QStringLiteral("  VPROD  = (SELECT COALESCE(SUM(I.VPROD),0)     FROM NF_ITENS I WHERE I.ID_NF = N.ID),"),
                  QStringLiteral("  VDESC  = (SELECT COALESCE(SUM(I.VDESC),0)     FROM NF_ITENS I WHERE I.ID_NF = N.ID),"),
                  QStringLiteral("  VFRETE = (SELECT COALESCE(SUM(I.VFRETE),0)    FROM NF_ITENS I WHERE I.ID_NF = N.ID),"),
                  QStringLiteral("  VSEG   = (SELECT COALESCE(SUM(I.VSEG),0)      FROM NF_ITENS I WHERE I.ID_NF = N.ID),"),
                  QStringLiteral("  VOUTRO = (SELECT COALESCE(SUM(I.VOUTRO),0)    FROM NF_ITENS I WHERE I.ID_NF = N.ID),"),
                  QStringLiteral("  VIPI   = (SELECT COALESCE(SUM(I.IPI_VALOR),0) FROM NF_ITENS I WHERE I.ID_NF = N.ID),"),
                  QStringLiteral("  VNF    = (SELECT COALESCE(SUM(COALESCE(I.VPROD,0) - COALESCE(I.VDESC,0)"),
                  QStringLiteral("                              + COALESCE(I.VFRETE,0) + COALESCE(I.VSEG,0) + COALESCE(I.VOUTRO,0)"),
                  QStringLiteral("                              + CASE WHEN N.MODELO = 55 THEN COALESCE(I.IPI_VALOR,0) ELSE 0 END"),
                  QStringLiteral("                              + COALESCE(M.VICMSST,0) + COALESCE(M.VFCPST,0)), 0)"),
                  QStringLiteral("            FROM NF_ITENS I"),
                  QStringLiteral("            LEFT JOIN NF_ITEM_ICMS M ON M.ID_ITEM = I.ID"),
                  QStringLiteral("            WHERE I.ID_NF = N.ID),"),
                  // O rascunho (e a rejeitada, que vai ser assinada de novo)
                  // sai no regime que a empresa tem hoje: feito antes de uma
                  // troca de regime, ele nunca sairia.
                  QStringLiteral("  CRT = CASE WHEN N.SITUACAO IN (0, 3) THEN :CRT ELSE N.CRT END"),
                  // Só a nota em edição: a que saiu para a SEFAZ (ou aguarda
                  // a transmissão) depois da conferência de quem chama não
                  // muda por baixo de quem a envia.
                  QStringLiteral("WHERE N.ID = :IDNF AND N.SITUACAO IN (0, 3)"),
                  QStringLiteral("  AND NOT EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = N.ID AND E.RESULTADO IN (0, 4))"),
                  QStringLiteral("RETURNING VNF")});
    q.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
    const TConfigPapeis<IConfigEmpresa> Config;
    // The current regime of the company is sent on each call, and the CASE decides whether the
    // note takes it.
    q.ParamByName(QStringLiteral("CRT")).SetInteger(Config->GetRegime());
    q.ExecSQL();
    // An updated row cannot return a null VNF, since the sum goes through COALESCE. No row, or a
    // row with null, therefore means that the WHERE refused the note. A note without items is not
    // confused with that: it returns 0.
    const bool emEdicao = !q.Eof() && !q.Fields(0).IsNull();
    const Currency total = emEdicao ? q.Fields(0).AsCurrency() : Currency();
    q.Close();
    // Throwing, instead of returning zero, makes the caller's whole change fail, including the
    // item it has just written in the same transaction.
    if (!emEdicao)
        throw EQuor(QStringLiteral("A NF saiu da edição enquanto era alterada (foi transmitida, ou outra estação a "
                                   "tomou): nada foi gravado."));
    return total;
}

namespace {

// Records that the totals of a note were recalculated when it was at a given version. It lives in
// the memory of the process, so it is lost when the program closes.
struct TMarcaTotais {
    int IdNF = 0;
    TVersaoNF Versao;
};

// A static local is created at the first use, so the order in which globals are initialised does
// not matter. MarcasTotais must be touched only while this mutex is held.
QMutex& TravaMarcasTotais()
{
    static QMutex trava;
    return trava;
}

// Kept in order of arrival, with the oldest mark at the front, which is the one dropped when the
// list is full.
std::deque<TMarcaTotais>& MarcasTotais()
{
    static std::deque<TMarcaTotais> marcas;
    return marcas;
}

// Basta para as notas feitas e ainda não transmitidas de um caixa.
constexpr size_t MaximoMarcasTotais = 32;

} // namespace

// Leaves the note's mark ready for one later question by TotaisJaRecalculados. An older mark of
// the same note is removed first, so there is one per note and it goes to the end of the queue.
// With 32 marks stored, one for another note drops the oldest; the only effect is that the
// question about that note is answered with false.
void LembraTotaisRecalculados(int idNF, const TVersaoNF& versao)
{
    // A version without a positive Transacao identifies nothing, so it is neither stored nor
    // accepted in the question.
    if (idNF <= 0 || versao.Transacao <= 0) return;
    QMutexLocker trava(&TravaMarcasTotais());
    auto& marcas = MarcasTotais();
    std::erase_if(marcas, [idNF](const TMarcaTotais& m) { return m.IdNF == idNF; });
    marcas.push_back({idNF, versao});
    while (marcas.size() > MaximoMarcasTotais) marcas.pop_front();
}

// True only if the note is still at the version that was marked. The mark is used up by the
// question, matching or not, so a second call with the same arguments returns false until
// LembraTotaisRecalculados runs again.
bool TotaisJaRecalculados(int idNF, const TVersaoNF& versao)
{
    if (idNF <= 0 || versao.Transacao <= 0) return false;
    QMutexLocker trava(&TravaMarcasTotais());
    auto& marcas = MarcasTotais();
    const auto it = std::find_if(marcas.begin(), marcas.end(), [idNF](const TMarcaTotais& m) { return m.IdNF == idNF; });
    if (it == marcas.end()) return false;
    // The comparison has to come before the erase, which invalidates the iterator.
    const bool mesma = it->Versao == versao;
    marcas.erase(it);
    return mesma;
}

// Does not return null. The ID is set to zero at the start and changed only once the row has been
// found, so callers test GetID() to know whether the rule exists. It reads through its own TQuorDB
// and not through one given by the caller.
std::shared_ptr<ITrib> CarregaTribNF(int id)
{
    auto t = NovoTrib();
    t->SetID(0);
    if (id <= 0) return t;
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.SetSQL(QStringLiteral("SELECT * FROM TRIB WHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetInteger(id);
    q.Open();
    if (q.Eof()) return t;
    // These readers look the column up by index and give an empty text or zero when it is not in
    // the table, so a TRIB table without one of the columns can still be loaded.
    auto texto = [&q](const char* c) {
        const int i = q.FieldIndex(QString::fromLatin1(c));
        return i < 0 ? QString() : q.Fields(i).AsString();
    };
    auto curto = [&q](const char* c) {
        const int i = q.FieldIndex(QString::fromLatin1(c));
        return int16_t(i < 0 ? 0 : q.Fields(i).AsInteger());
    };
    auto valor = [&q](const char* c) {
        const int i = q.FieldIndex(QString::fromLatin1(c));
        return i < 0 ? Currency() : q.Fields(i).AsCurrency();
    };
    t->SetID(q.FieldByName(QStringLiteral("ID")).AsInteger());
    t->SetDESCR(texto("DESCR"));
    // The order of the three readers matters: text, short integer and amount. PreencheTrib asks
    // them for the columns, so the list of fields is not repeated here.
    PreencheTrib(*t, {texto, curto, valor});
    return t;
}

// The version of adiciona for a caller that already has a transaction open. It neither commits nor
// recalculates the totals: after the last item the caller runs RecalculaTotaisNF and confirms.
// That way a note with many items is totalled once.
bool AdicionaItemNFNaTransacao(TQuorDB& db, const std::shared_ptr<INFItem>& item)
{
    if (!ItemNovoValido(item)) return false;
    const TItemNovo n = CalculaItemNovo(item);
    // O número que o item já traz vale (quem grava todos os itens de uma nota
    // nova na mesma transação os numera em memória); sem ele, o seguinte ao
    // maior já gravado.
    int id = 0, nItem = std::max(0, item->GetNITEM());
    try {
        GravaItemNovo(db, item, n, id, nItem);
    } catch (const std::exception& e) {
        // The code after the catch treats the item as recorded, so this call has to leave by
        // exception. The transaction belongs to the caller, who decides how to undo it.
        FalhaNaTransacao(ClasseNFItemModel, QStringLiteral("adiciona"), __LINE__, QStringLiteral("Erro ao adicionar o item à NF!"), e);
    }
    // The item gets its ID before the caller has confirmed. If the transaction is undone later,
    // the record still carries an ID and a number that are not in the table.
    AplicaItemNovo(item, n, id, nItem);
    return true;
}
