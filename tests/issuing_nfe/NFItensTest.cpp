// Itens da NF: impostos pela regra fiscal, gravação dos itens e das linhas de
// impostos, totais do cabeçalho, rateio de frete, seguro e outras despesas e
// o tributo aproximado.
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_item.h"
#include "data/FirebirdCliente.h"
#include "data/FirebirdStatus.h"
#include "tests/issuing_nfe/NFTeste.h"

#include <QRegularExpression>
#include <QStandardItemModel>

namespace nf_itens_test {

namespace {

// Builds an amount from its raw integer, where 1 stands for 0.0001. The tests use C(-1) to
// recognise the raw -1 that ValorItem returns when a row does not exist.
Currency C(int64_t bruto)
{
    return Currency::DeBruto(bruto);
}

// Valor com 4 casas a partir de "12.3456".
Currency V(const char* texto)
{
    // value() has no fallback, so a literal that does not parse cannot slip through as zero and
    // make an expectation pass by accident.
    return Currency::DeTexto(QString::fromLatin1(texto)).value();
}

// The cases here run on a rule and an item held in memory and handed straight to
// CalculaImpostosItem, so they need none of the rows that NFItens inserts.
class ImpostosItem : public TesteComDialogos {};

TEST_F(ImpostosItem, CasosDaRegra)
{
    // One row of the table: regra fills a fresh tax rule, base and quantidade go to
    // CalculaImpostosItem as they are, and confere reads the result from the item. Percentages
    // work on base; quantidade matters only for the tax charged per unit.
    struct TCaso {
        const char* nome;
        std::function<void(ITrib&)> regra;
        Currency base, quantidade;
        std::function<void(const INFItem&)> confere;
    };
    const std::vector<TCaso> casos = {
        {"ICMS, PIS, COFINS e IPI simples",
         [](ITrib& t) {
             t.SetICMS_PORCENT(V("18"));
             t.SetPIS_PORCENT(V("1.65"));
             t.SetCOFINS_PORCENT(V("7.6"));
             t.SetIPI_PORCENT(V("10"));
             // The spaces are deliberate: the item must receive the code trimmed, as "999".
             t.SetIPI_CENQ(QStringLiteral(" 999 "));
             t.SetCFOP(QStringLiteral("5102"));
             t.SetICMS_CST(102);
             t.SetICMS_ORIGEM(2);
         },
         V("100"), V("1"),
         [](const INFItem& i) {
             EXPECT_EQ(i.GetICMS()->GetVBC(), V("100"));
             EXPECT_EQ(i.GetICMS()->GetVICMS(), V("18"));
             EXPECT_EQ(i.GetPIS()->GetVPIS(), V("1.65"));
             EXPECT_EQ(i.GetCOFINS()->GetVCOFINS(), V("7.6"));
             EXPECT_EQ(i.GetIPI_VBC(), V("100"));
             EXPECT_EQ(i.GetIPI_VALOR(), V("10"));
             EXPECT_EQ(i.GetIPI_CENQ(), QStringLiteral("999"));
             EXPECT_EQ(i.GetCFOP(), QStringLiteral("5102"));
             EXPECT_EQ(i.GetCSOSN_CST(), 102);
             EXPECT_EQ(i.GetORIG(), 2);
             EXPECT_EQ(i.GetICMS()->GetVICMSST(), Currency());
             EXPECT_EQ(i.GetComb()->GetCPRODANP(), 0);
         }},
        {"redução de base",
         [](ITrib& t) {
             // The base falls by 33.33%, so 100 becomes 66.67. The tax is then 66.67 x 18% =
             // 12.0006, stored as 12.00, which shows that the result is rounded to cents.
             t.SetICMS_PORCENT(V("18"));
             t.SetICMS_RED_BC(V("33.33"));
         },
         V("100"), V("1"),
         [](const INFItem& i) {
             EXPECT_EQ(i.GetICMS()->GetVBC(), V("66.67"));
             EXPECT_EQ(i.GetICMS()->GetVICMS(), V("12"));
             EXPECT_EQ(i.GetICMS()->GetPREDBC(), V("33.33"));
         }},
        {"ST com MVA e FCP-ST",
         [](ITrib& t) {
             // The ST base is 100 plus the 40% MVA, so 140. ST is 140 x 18% = 25.20 less the
             // item's own ICMS of 12.00, which gives 13.20. FCP-ST uses the same 140 at 2% and has
             // nothing deducted, so 2.80.
             t.SetICMS_PORCENT(V("12"));
             t.SetICMS_MVA(V("40"));
             t.SetICMS_ST_PORCENT(V("18"));
             t.SetFCP_ST_PORCENT(V("2"));
         },
         V("100"), V("1"),
         [](const INFItem& i) {
             EXPECT_EQ(i.GetICMS()->GetVBCST(), V("140"));
             EXPECT_EQ(i.GetICMS()->GetVICMSST(), V("13.2"));
             EXPECT_EQ(i.GetICMS()->GetVBCFCPST(), V("140"));
             EXPECT_EQ(i.GetICMS()->GetVFCPST(), V("2.8"));
         }},
        {"ST menor que o ICMS próprio",
         [](ITrib& t) {
             // With no MVA the ST base stays at 100, and 18.00 less the own ICMS of 25.00 would be
             // -7.00. The result is held at zero, so ST can never lower the total of the note.
             t.SetICMS_PORCENT(V("25"));
             t.SetICMS_ST_PORCENT(V("18"));
         },
         V("100"), V("1"), [](const INFItem& i) { EXPECT_EQ(i.GetICMS()->GetVICMSST(), Currency()); }},
        {"FCP-ST sem ST",
         [](ITrib& t) { t.SetFCP_ST_PORCENT(V("2")); }, V("100"), V("1"),
         [](const INFItem& i) {
             // FCP-ST depends on there being an ST rate. With only the FCP-ST percentage filled
             // in, the base stays at zero as well as the value.
             EXPECT_EQ(i.GetICMS()->GetVBCFCPST(), Currency());
             EXPECT_EQ(i.GetICMS()->GetVFCPST(), Currency());
         }},
        {"FCP próprio",
         [](ITrib& t) {
             // FCP is worked out on the ICMS base and kept in fields of its own: 50 x 2% = 1.00.
             t.SetICMS_PORCENT(V("18"));
             t.SetFCP_PORCENT(V("2"));
         },
         V("50"), V("1"),
         [](const INFItem& i) {
             EXPECT_EQ(i.GetICMS()->GetVBCFCP(), V("50"));
             EXPECT_EQ(i.GetICMS()->GetVFCP(), V("1"));
         }},
        {"monofásico CST 61",
         [](ITrib& t) {
             // This tax is an amount per unit, not a percentage: 50 units x 1.47 = 73.50. The base
             // is zero on purpose, to show that it plays no part.
             t.SetICMS_CST(61);
             t.SetICMS_ADREM_RET(V("1.47"));
         },
         V("0"), V("50"),
         [](const INFItem& i) {
             EXPECT_EQ(i.GetICMS()->GetQBCMONORET(), V("50"));
             EXPECT_EQ(i.GetICMS()->GetADREMICMSRET(), V("1.47"));
             EXPECT_EQ(i.GetICMS()->GetVICMSMONORET(), V("73.5"));
         }},
        {"monofásico só no CST 61",
         [](ITrib& t) {
             // The same rate per unit as the case before, but under CST 60. The CST switches this
             // calculation on; a filled-in rate is not enough.
             t.SetICMS_CST(60);
             t.SetICMS_ADREM_RET(V("1.47"));
         },
         V("10"), V("50"), [](const INFItem& i) { EXPECT_EQ(i.GetICMS()->GetVICMSMONORET(), Currency()); }},
        {"IBS/CBS com redução (CST 200)",
         [](ITrib& t) {
             // A 60% reduction leaves 40% of each rate: 0.1 becomes 0.04 and 0.9 becomes 0.36. On
             // a base of 100 the amounts equal the effective rates. Here the IBS total is the same
             // as its UF part.
             t.SetIBSCBS_CST(200);
             t.SetIBS_PORCENT(V("0.1"));
             t.SetCBS_PORCENT(V("0.9"));
             t.SetIBS_PREDALIQ(V("60"));
             t.SetCBS_PREDALIQ(V("60"));
             t.SetCCLASSTRIB(QStringLiteral("200001"));
         },
         V("100"), V("1"),
         [](const INFItem& i) {
             const auto r = i.GetIBSCBS();
             EXPECT_EQ(r->GetPALIQEFET_IBSUF(), V("0.04"));
             EXPECT_EQ(r->GetPALIQEFET_CBS(), V("0.36"));
             EXPECT_EQ(r->GetVIBSUF(), V("0.04"));
             EXPECT_EQ(r->GetVIBS(), V("0.04"));
             EXPECT_EQ(r->GetVCBS(), V("0.36"));
             EXPECT_EQ(r->GetPRED_IBS(), V("60"));
             EXPECT_EQ(r->GetCCLASSTRIB(), QStringLiteral("200001"));
             EXPECT_EQ(r->GetVBC(), V("100"));
         }},
        {"IBS/CBS sem redução (CST 0)",
         [](ITrib& t) {
             // Under CST 0 the reductions in the rule are ignored: the reduction and
             // effective-rate fields stay at zero and the full rates apply, 0.10 and 0.90 on 100.
             // An effective rate of zero therefore does not mean that no tax is due.
             t.SetIBSCBS_CST(0);
             t.SetIBS_PORCENT(V("0.1"));
             t.SetCBS_PORCENT(V("0.9"));
             t.SetIBS_PREDALIQ(V("60"));
             t.SetCBS_PREDALIQ(V("60"));
         },
         V("100"), V("1"),
         [](const INFItem& i) {
             const auto r = i.GetIBSCBS();
             EXPECT_EQ(r->GetPRED_IBS(), Currency());
             EXPECT_EQ(r->GetPALIQEFET_IBSUF(), Currency());
             EXPECT_EQ(r->GetVIBSUF(), V("0.1"));
             EXPECT_EQ(r->GetVCBS(), V("0.9"));
         }},
        {"IS com classificação",
         [](ITrib& t) {
             // CST 0 is a real code and not a missing one, so the tax is calculated: 80 x 2% =
             // 1.60. The value that means "no group" is -1, as the next case shows.
             t.SetIS_CST(0);
             t.SetCCLASSTRIB_IS(QStringLiteral("000001"));
             t.SetIS_PORCENT(V("2"));
         },
         V("80"), V("1"),
         [](const INFItem& i) {
             EXPECT_EQ(i.GetIBSCBS()->GetIS_VBC(), V("80"));
             EXPECT_EQ(i.GetIBSCBS()->GetIS_VALOR(), V("1.6"));
         }},
        {"IS sem grupo (CST -1)",
         [](ITrib& t) {
             // The classification and rate are filled in exactly as before; CST -1 alone is enough
             // to leave the value at zero.
             t.SetIS_CST(-1);
             t.SetCCLASSTRIB_IS(QStringLiteral("000001"));
             t.SetIS_PORCENT(V("2"));
         },
         V("80"), V("1"), [](const INFItem& i) { EXPECT_EQ(i.GetIBSCBS()->GetIS_VALOR(), Currency()); }},
        {"GLP copia as partes do gás",
         [](ITrib& t) {
             // The ANP code arrives as text with spaces and must reach the item as the number
             // 210203001, with the UF trimmed too. For this code the gas shares and the value of
             // the part are copied from the rule.
             t.SetCOMB_CPRODANP(QStringLiteral(" 210203001 "));
             t.SetCOMB_PGLP(V("60"));
             t.SetCOMB_PGNN(V("25"));
             t.SetCOMB_PGNI(V("15"));
             t.SetCOMB_VPART(V("3.5"));
             t.SetCOMB_UFCONS(QStringLiteral(" SP "));
         },
         V("10"), V("1"),
         [](const INFItem& i) {
             EXPECT_EQ(i.GetComb()->GetCPRODANP(), 210203001);
             EXPECT_EQ(i.GetComb()->GetPGLP(), V("60"));
             EXPECT_EQ(i.GetComb()->GetVPART(), V("3.5"));
             EXPECT_EQ(i.GetComb()->GetUFCONS(), QStringLiteral("SP"));
         }},
        {"outro combustível sem as partes",
         [](ITrib& t) {
             // Another valid code is copied, but its PGLP of 60 is not: the gas shares go to the
             // item only for the GLP code. The next case shows that text which is not a number
             // becomes code 0, which the model treats as an item without fuel.
             t.SetCOMB_CPRODANP(QStringLiteral("320102001"));
             t.SetCOMB_PGLP(V("60"));
         },
         V("10"), V("1"),
         [](const INFItem& i) {
             EXPECT_EQ(i.GetComb()->GetCPRODANP(), 320102001);
             EXPECT_EQ(i.GetComb()->GetPGLP(), Currency());
         }},
        {"código ANP que não é número",
         [](ITrib& t) { t.SetCOMB_CPRODANP(QStringLiteral("ABC")); }, V("10"), V("1"),
         [](const INFItem& i) { EXPECT_EQ(i.GetComb()->GetCPRODANP(), 0); }},
        {"base negativa zera tudo menos o monofásico",
         [](ITrib& t) {
             // A base of -5 is treated as zero, so no percentage tax comes out negative. The tax
             // per unit does not look at the base and is still due: 3 units x 2 = 6.00.
             t.SetICMS_PORCENT(V("18"));
             t.SetPIS_PORCENT(V("1.65"));
             t.SetIPI_PORCENT(V("10"));
             t.SetICMS_CST(61);
             t.SetICMS_ADREM_RET(V("2"));
         },
         V("-5"), V("3"),
         [](const INFItem& i) {
             EXPECT_EQ(i.GetICMS()->GetVBC(), Currency());
             EXPECT_EQ(i.GetICMS()->GetVICMS(), Currency());
             EXPECT_EQ(i.GetPIS()->GetVBC(), Currency());
             EXPECT_EQ(i.GetIPI_VALOR(), Currency());
             EXPECT_EQ(i.GetICMS()->GetVICMSMONORET(), V("6"));
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto trib = NovoTrib();
        // Both groups start switched off, so a case that does not mention IBS/CBS or IS runs
        // without them. This has to come before c.regra, which may set its own CST over these
        // values.
        trib->SetIBSCBS_CST(-1);
        trib->SetIS_CST(-1);
        c.regra(*trib);
        auto item = NovoNFItem();
        CalculaImpostosItem(item, trib, c.base, c.quantidade);
        c.confere(*item);
    }
    // There is nothing to expect afterwards: the check is that the call returns instead of using
    // the null item.
    CalculaImpostosItem(nullptr, NovoTrib(), V("1"), V("1")); // sem item: nada
}

// ---------------------------------------------------------------------------

class NFItens : public TesteNF {
protected:
    int produto = 0;
    int tribPadrao = 0;

    // Adds the rules, products and rate rows that the tests refer to by fixed ID: rules 900 and
    // 901, products 500 and 501. The expected amounts throughout the fixture come from these
    // percentages, so a change here changes them too.
    void SetUp() override
    {
        TesteNF::SetUp();
        banco.Executa(QStringLiteral(
            "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, PIS_CST, PIS_PORCENT, COFINS_CST, "
            "COFINS_PORCENT, IPI_CST, IPI_PORCENT, IBSCBS_CST, IS_CST, COMB_CPRODANP) VALUES (900, 'TESTE', '5102', 0, "
            "0, 18, 1, 1.65, 1, 7.6, 50, 10, -1, -1, '') "));
        // Rule 901 carries ST and the GLP code. On an item of 50.00: the own ICMS is 6.00, the ST
        // base is 50 + 40% = 70.00, and the ST is 12.60 - 6.00 = 6.60. It has no IPI percentage,
        // so its items add none to the note.
        banco.Executa(QStringLiteral(
            "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, PIS_CST, COFINS_CST, IPI_CST, "
            "IBSCBS_CST, IS_CST, ICMS_ST_PORCENT, ICMS_MVA, COMB_CPRODANP) VALUES (901, 'ST', '5405', 0, 10, 12, 1, 1, 99, -1, -1, 18, 40, '210203001')"));
        // Source of the "GLP" description that the tests expect in DESCANP; rule 901 itself holds
        // only the code.
        banco.Executa(QStringLiteral("INSERT INTO ANP (COD, DESCR) VALUES (210203001, 'GLP')"));
        banco.Executa(QStringLiteral(
            "INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CEAN, XPROD, NCM, UCOM, UTRIB, QTRIB, VENDA, "
            "ATIVO) VALUES (500, 1, 1, 900, 'P1', '7891234567895', 'PRODUTO UM', '22030000', 'UN', '', 1, 10, TRUE)"));
        // Sold by the box and taxed by the unit: QTRIB 12 turns each box sold into 12 taxable
        // units. Product 500, with UTRIB empty and QTRIB 1, is the plain case in which both
        // quantities agree.
        banco.Executa(QStringLiteral(
            "INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, UCOM, UTRIB, QTRIB, VENDA, ATIVO) "
            "VALUES (501, 1, 1, 900, 'CX', 'CAIXA COM 12', '22030000', 'CX', 'UN', 12, 25, TRUE)"));
        banco.Executa(QStringLiteral("INSERT INTO IBPT (NCM, DESCR, FED, EST) VALUES ('22030000', 'CERVEJA', 13.45, 18)"));
        produto = 500;
        tribPadrao = 900;
    }

    // Builds in memory the same product that SetUp wrote, so the two must be kept in step. An id
    // other than 500 gets the data of the box. Rule 900 goes along with the product and is what an
    // item without a rule of its own falls back on.
    std::shared_ptr<IProduto> Produto(int id)
    {
        auto p = NovoProduto();
        p->SetID(id);
        p->SetCPROD(id == 500 ? QStringLiteral("P1") : QStringLiteral("CX"));
        p->SetXPROD(id == 500 ? QStringLiteral("PRODUTO UM") : QStringLiteral("CAIXA COM 12"));
        p->SetNCM(QStringLiteral("22030000"));
        p->SetUCOM(id == 500 ? QStringLiteral("UN") : QStringLiteral("CX"));
        p->SetUTRIB(id == 500 ? QString() : QStringLiteral("UN"));
        p->SetQTRIB(id == 500 ? Currency(1) : Currency(12));
        p->SetTrib(CarregaTribNF(900));
        return p;
    }

    // Item novo pelo modelo; devolve o ID (0 quando recusado).
    int Adiciona(int idNF, Currency qtd, Currency valor, Currency desconto = Currency(), int idTrib = 0, int idProduto = 500)
    {
        auto item = NovoNFItem();
        item->SetID_NF(idNF);
        item->SetProduto(Produto(idProduto));
        item->SetQCOM(qtd);
        item->SetVUNCOM(valor);
        item->SetVDESC(desconto);
        // Zero means that the item brings no rule, in which case the model takes the one from the
        // product.
        item->SetID_TRIB(idTrib);
        // The model writes the new ID into the item it was given, which is why it can be read here
        // after the insert.
        return NovoNFItemModel()->adiciona(item) ? item->GetID() : 0;
    }

    // Reads one header column straight from the table, past the model under test. The column name
    // is put into the text because SQL parameters can only stand for values. The note must exist,
    // as there is no result for a missing row.
    Currency ValorNF(int id, const QString& coluna)
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT %1 FROM NF WHERE ID = :ID").arg(coluna));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        return db.Query.Fields(0).AsCurrency();
    }
    // By default it reads the item's own row. For a tax table, pass the table and ID_ITEM as the
    // key. A missing row gives the raw value -1, compared with C(-1), so that it cannot be
    // mistaken for a stored zero.
    Currency ValorItem(int id, const QString& coluna, const QString& tabela = QStringLiteral("NF_ITENS"),
                       const QString& chave = QStringLiteral("ID"))
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(coluna, tabela, chave));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        return db.Query.Eof() ? Currency::DeBruto(-1) : db.Query.Fields(0).AsCurrency();
    }
    // Item gravado direto com os valores dados (sem o modelo).
    int ItemDireto(int idNF, const char* vprod, const char* vdesc = "0", const char* ipi = "0")
    {
        // The quantity is 1 and the unit price equals the total, so VPROD keeps all its decimals,
        // which the rounding test relies on. Each item gets NITEM 1 and no tax rows. The first arg
        // uses up %1, and the three texts then fill %2 (twice), %3 and %4.
        banco.Executa(QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, QCOM, VUNCOM, VPROD, VDESC, IPI_VALOR) VALUES (%1, 1, 1, %2, %2, %3, %4)")
                          .arg(idNF).arg(QString::fromLatin1(vprod), QString::fromLatin1(vdesc), QString::fromLatin1(ipi)));
        // Generated IDs grow, so the highest one in the note belongs to the row just inserted.
        return int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM NF_ITENS WHERE ID_NF = %1").arg(idNF)));
    }
};

TEST_F(NFItens, AdicionaCalculaEGravaOsImpostos)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 1);
    // 3 x 3.3333 = 9.9999, which must be stored as 10.00. The taxes below start from that rounded
    // total: ICMS 1.80, IPI 1.00, and PIS 0.165, which rounds up to 0.17.
    const int id = Adiciona(nf, V("3"), V("3.3333"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(ValorItem(id, QStringLiteral("VPROD")), V("10"));
    EXPECT_EQ(ValorItem(id, QStringLiteral("VUNTRIB")), V("3.3333"));
    EXPECT_EQ(ValorItem(id, QStringLiteral("NITEM")), Currency(1));
    EXPECT_EQ(ValorItem(id, QStringLiteral("ID_TRIB")), Currency(900)); // regra do produto
    EXPECT_EQ(ValorItem(id, QStringLiteral("VICMS"), QStringLiteral("NF_ITEM_ICMS"), QStringLiteral("ID_ITEM")), V("1.8"));
    EXPECT_EQ(ValorItem(id, QStringLiteral("VPIS"), QStringLiteral("NF_ITEM_PIS"), QStringLiteral("ID_ITEM")), V("0.17"));
    EXPECT_EQ(ValorItem(id, QStringLiteral("VCOFINS"), QStringLiteral("NF_ITEM_COFINS"), QStringLiteral("ID_ITEM")), V("0.76"));
    // The rule has IBS/CBS switched off (CST -1), yet the item still gets its row there, with the
    // base filled in. The fuel table differs: without an ANP code no row is written at all.
    EXPECT_EQ(ValorItem(id, QStringLiteral("VBC"), QStringLiteral("NF_ITEM_IBSCBS"), QStringLiteral("ID_ITEM")), V("10"));
    EXPECT_EQ(ValorItem(id, QStringLiteral("ID"), QStringLiteral("NF_ITEM_COMB"), QStringLiteral("ID_ITEM")), C(-1));
    EXPECT_EQ(ValorItem(id, QStringLiteral("IPI_VALOR")), V("1"));
    // NF-e: o IPI entra no total da nota.
    EXPECT_EQ(ValorNF(nf, QStringLiteral("VPROD")), V("10"));
    EXPECT_EQ(ValorNF(nf, QStringLiteral("VIPI")), V("1"));
    EXPECT_EQ(ValorNF(nf, QStringLiteral("VNF")), V("11"));

    // Caixa com 12, vendida por caixa; a regra do item (ST e GLP) no lugar da do produto.
    const int cx = Adiciona(nf, V("2"), V("25"), Currency(), 901, 501);
    ASSERT_GT(cx, 0);
    // 2 boxes x 12 = 24 taxable units. Their price is 50.00 / 24 = 2.08333..., kept with four
    // decimals because it is a unit price and not a total in cents.
    EXPECT_EQ(ValorItem(cx, QStringLiteral("QTRIB")), V("24"));
    EXPECT_EQ(ValorItem(cx, QStringLiteral("VUNTRIB")), V("2.0833"));
    EXPECT_EQ(ValorItem(cx, QStringLiteral("NITEM")), Currency(2));
    EXPECT_EQ(ValorItem(cx, QStringLiteral("ID_TRIB")), Currency(901));
    // Base 50.00 x 1.40 = 70.00; 18% of it is 12.60, less the own ICMS of 6.00 (12% of 50.00).
    EXPECT_EQ(ValorItem(cx, QStringLiteral("VICMSST"), QStringLiteral("NF_ITEM_ICMS"), QStringLiteral("ID_ITEM")), V("6.6"));
    EXPECT_EQ(ValorItem(cx, QStringLiteral("CPRODANP"), QStringLiteral("NF_ITEM_COMB"), QStringLiteral("ID_ITEM")),
              Currency(210203001));
    const auto lido = NovoNFItemModel()->find(cx);
    EXPECT_EQ(lido->GetComb()->GetDESCANP(), QStringLiteral("GLP"));
    EXPECT_EQ(lido->GetUTRIB(), QStringLiteral("UN"));
    EXPECT_EQ(lido->GetProduto()->GetID(), 501);
    EXPECT_EQ(lido->GetICMS()->GetPICMSST(), V("18"));
    // Os itens da nota lidos juntos: o combustível só no item que o tem.
    const auto itens = NovoNFItemModel()->itens(nf);
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(itens[0]->GetComb()->GetCPRODANP(), 0);
    EXPECT_EQ(itens[1]->GetComb()->GetCPRODANP(), 210203001);
    EXPECT_EQ(itens[1]->GetComb()->GetDESCANP(), QStringLiteral("GLP"));
    EXPECT_EQ(itens[1]->GetICMS()->GetVICMSST(), V("6.6"));
    // 10 + 1 (IPI) + 50 + 6,60 (ST)
    EXPECT_EQ(ValorNF(nf, QStringLiteral("VNF")), V("67.6"));
}

TEST_F(NFItens, AdicionaConfereAntes)
{
    const int nf = InsereNF(65, QStringLiteral("1"), 1);
    // This is the limit that is still accepted: 10.00 off a total of 10.00. The table below goes
    // one cent beyond it and must be refused.
    EXPECT_GT(Adiciona(nf, V("2"), V("5"), V("10")), 0); // desconto igual ao total
    const struct {
        int nf;
        Currency qtd, valor, desconto;
        QString mensagem;
    } recusas[] = {
        {0, V("1"), V("1"), Currency(), QStringLiteral("Informe a NF do item!")},
        {nf, Currency(), V("1"), Currency(), QStringLiteral("Informe uma quantidade maior que zero!")},
        {nf, V("2"), V("5"), V("10.01"), QStringLiteral("O desconto é maior que o total do item!")},
    };
    // The dialogs are cleared on each turn, so the comparison proves that a refusal shows exactly
    // one message and stops at the first problem found.
    for (const auto& r : recusas) {
        dialogos.Limpa();
        EXPECT_EQ(Adiciona(r.nf, r.qtd, r.valor, r.desconto), 0);
        EXPECT_EQ(dialogos.Avisos(), QStringList{r.mensagem});
    }
    dialogos.Limpa();
    // Both calls below share one list of messages, so their order matters: the missing product
    // first, then the null item.
    auto semProduto = NovoNFItem();
    semProduto->SetID_NF(nf);
    semProduto->SetQCOM(Currency(1));
    EXPECT_FALSE(NovoNFItemModel()->adiciona(semProduto));
    EXPECT_FALSE(NovoNFItemModel()->adiciona(nullptr));
    EXPECT_EQ(dialogos.Avisos(), (QStringList{QStringLiteral("Informe o produto do item!"),
                                              QStringLiteral("O item da NF não foi informado!")}));
}

TEST_F(NFItens, ArredondamentoETotaisPorModelo)
{
    // Both models have the same items and differ only in IPI: it enters the total of model 55 and
    // stays out of model 65. The 1.70 of ST and FCP-ST counts in both and is added in the
    // expectation, giving 32.71 and 31.71.
    const struct {
        int modelo;
        Currency vnf;
    } casos[] = {{55, V("31.01")}, {65, V("30.01")}};
    for (const auto& c : casos) {
        const int nf = InsereNF(c.modelo, QStringLiteral("1"), c.modelo);
        const int a = ItemDireto(nf, "10.0049", "0", "1");
        const int b = ItemDireto(nf, "20.0051");
        const int d = ItemDireto(nf, "0.0040");
        banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_ICMS (ID_ITEM, VICMSST, VFCPST) VALUES (%1, 1.5, 0.2)").arg(b));
        // Besides the header, this call rewrites the items with cents: 10.0049 becomes 10.00,
        // 20.0051 becomes 20.01 and 0.0040 becomes 0. The header's 30.01 is then the sum of
        // exactly what the items show.
        ASSERT_TRUE(NovoNFItemModel()->recalculaTotais(nf));
        EXPECT_EQ(ValorItem(a, QStringLiteral("VPROD")), V("10"));
        EXPECT_EQ(ValorItem(b, QStringLiteral("VPROD")), V("20.01"));
        EXPECT_EQ(ValorItem(d, QStringLiteral("VPROD")), Currency());
        EXPECT_EQ(ValorNF(nf, QStringLiteral("VPROD")), V("30.01"));
        // The header records the IPI for both models; only its part in VNF depends on the model.
        EXPECT_EQ(ValorNF(nf, QStringLiteral("VIPI")), V("1"));
        EXPECT_EQ(ValorNF(nf, QStringLiteral("VNF")), c.vnf + V("1.7")) << c.modelo;
    }
    EXPECT_FALSE(NovoNFItemModel()->recalculaTotais(0));
}

TEST_F(NFItens, RateioSomaSempreOValorDigitado)
{
    // liquidos are the item totals that act as weights, valor is the amount to spread, and
    // esperado holds the share of each item in the order of insertion.
    struct TCaso {
        const char* nome;
        std::vector<const char*> liquidos;
        const char* valor;
        std::vector<const char*> esperado;
    };
    // Shares are rounded to cents and the last item settles the difference: 10 in three gives
    // 3.33, 3.33 and 3.34. For 0.05 in two, 0.025 rounds up to 0.03 and leaves 0.02. For 0.01 over
    // 1, 1 and 0, the first item takes the whole cent, so the second gets nothing and no share
    // turns negative. When the weights are all zero, the amount is split in equal parts.
    const std::vector<TCaso> casos = {
        {"10 em três iguais", {"100", "100", "100"}, "10", {"3.33", "3.33", "3.34"}},
        {"0,05 em dois", {"1", "1"}, "0.05", {"0.03", "0.02"}},
        {"0,01 em 1, 1 e 0", {"1", "1", "0"}, "0.01", {"0.01", "0", "0"}},
        {"todos zerados: partes iguais", {"0", "0", "0"}, "1", {"0.33", "0.33", "0.34"}},
        {"100 em sete", {"1", "2", "3", "4", "5", "6", "7"}, "100",
         {"3.57", "7.14", "10.71", "14.29", "17.86", "21.43", "25"}},
        {"0,07 em sete desiguais", {"1", "1", "1", "1", "1", "1", "100"}, "0.07",
         {"0", "0", "0", "0", "0", "0", "0.07"}},
    };
    int numero = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new number on every turn keeps the notes apart, since they all share model and series.
        const int nf = InsereNF(55, QStringLiteral("1"), ++numero);
        std::vector<int> ids;
        for (const char* l : c.liquidos) ids.push_back(ItemDireto(nf, l));
        // Freight and insurance receive the same amount so that both columns can be held against
        // one list. The third charge is zero and must leave VOUTRO at zero in the header.
        ASSERT_TRUE(NovoNFItemModel()->rateiaEncargos(nf, V(c.valor), V(c.valor), Currency()));
        Currency soma;
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(ValorItem(ids[i], QStringLiteral("VFRETE")), V(c.esperado[i])) << i;
            EXPECT_EQ(ValorItem(ids[i], QStringLiteral("VSEG")), V(c.esperado[i])) << i;
            soma += ValorItem(ids[i], QStringLiteral("VFRETE"));
        }
        // The rule that matters most: whatever the rounding did, the items add up to the amount
        // that was typed, to the cent.
        EXPECT_EQ(soma, V(c.valor));
        EXPECT_EQ(ValorNF(nf, QStringLiteral("VFRETE")), V(c.valor));
        EXPECT_EQ(ValorNF(nf, QStringLiteral("VOUTRO")), Currency());
    }
}

TEST_F(NFItens, RateioRecusadoOuNegativo)
{
    // Without items there is nothing to spread the charge over, so the call is refused with a
    // message and does not leave a header value that no item accounts for.
    const int vazia = InsereNF(55, QStringLiteral("1"), 1);
    EXPECT_FALSE(NovoNFItemModel()->rateiaEncargos(vazia, V("10"), Currency(), Currency()));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Lance os itens da nota antes de informar frete, seguro ou outras despesas!")});
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TNFItemModel - rateiaEncargos: Linha: ")));

    const int nf = InsereNF(55, QStringLiteral("1"), 2);
    const int id = ItemDireto(nf, "10");
    // A negative charge counts as zero, but it does not cancel the call: the 2.00 of other
    // expenses is still spread.
    ASSERT_TRUE(NovoNFItemModel()->rateiaEncargos(nf, V("-5"), Currency(), V("2")));
    EXPECT_EQ(ValorItem(id, QStringLiteral("VFRETE")), Currency());
    EXPECT_EQ(ValorItem(id, QStringLiteral("VOUTRO")), V("2"));
}

TEST_F(NFItens, NotaAutorizadaNaoMudaNemOsTotais)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 1);
    const int id = Adiciona(nf, V("1"), V("10"));
    ASSERT_GT(id, 0);
    int copia = 0;
    // The copy has to be made before the note is authorised, because cloning is one of the refused
    // operations. It also gives reordena a second item that could otherwise move up.
    ASSERT_TRUE(NovoNFItemModel()->clona(id, copia));
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 2 WHERE ID = %1").arg(nf));
    const Currency vnf = ValorNF(nf, QStringLiteral("VNF"));
    // Each item is worth 10.00 plus 1.00 of IPI, so two of them make 22.00. This is the total that
    // every refused operation must leave alone.
    ASSERT_EQ(vnf, V("22"));

    auto m = NovoNFItemModel();
    auto item = m->find(id);
    item->SetQCOM(V("5"));
    // Every way of changing the items, each reduced to a yes or no. The arguments are ones that
    // the status alone should refuse: the copy has room to move up, and rule 901 differs from the
    // current one. A new write operation on the model belongs in this list.
    const std::vector<std::pair<const char*, std::function<bool()>>> escritas = {
        {"adiciona", [&] { return Adiciona(nf, V("1"), V("1")) > 0; }},
        {"altera", [&] { return m->altera(item); }},
        {"remove", [&] { return m->remove(id); }},
        {"clona", [&] { int n = 0; return m->clona(id, n); }},
        {"reordena", [&] { return m->reordena(copia, true); }},
        {"rateio", [&] { return m->rateiaEncargos(nf, V("5"), Currency(), Currency()); }},
        {"ajustaTrib", [&] { return m->ajustaTrib(id, 901); }},
    };
    for (const auto& [nome, escreve] : escritas) {
        dialogos.Limpa();
        EXPECT_FALSE(escreve()) << nome;
        EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Esta NF está autorizada e não pode mais ser alterada!")})
            << nome;
        EXPECT_EQ(ValorNF(nf, QStringLiteral("VNF")), vnf) << nome;
    }
    // Neither the addition nor the clone left a row behind, and the removal took none away.
    EXPECT_EQ(m->quantidade(nf), 2);
}

TEST_F(NFItens, AlteraClonaReordenaERemove)
{
    const int nf = InsereNF(65, QStringLiteral("1"), 1);
    const int a = Adiciona(nf, V("1"), V("10"));
    const int b = Adiciona(nf, V("1"), V("20"), Currency(), 901);
    const int c = Adiciona(nf, V("1"), V("30"));
    auto m = NovoNFItemModel();

    // Altera sem regra mantém a gravada; combustível sem código perde a linha.
    auto item = m->find(b);
    // Makes sure that the fuel row is there to begin with; otherwise its absence after the change
    // would prove nothing.
    ASSERT_EQ(item->GetComb()->GetCPRODANP(), 210203001);
    // On a change, zero means "keep the stored rule". This differs from adding an item, where zero
    // takes the rule of the product.
    item->SetID_TRIB(0);
    item->SetQCOM(V("2"));
    item->GetComb()->SetCPRODANP(0);
    ASSERT_TRUE(m->altera(item));
    EXPECT_EQ(ValorItem(b, QStringLiteral("ID_TRIB")), Currency(901));
    EXPECT_EQ(ValorItem(b, QStringLiteral("VPROD")), V("40"));
    EXPECT_EQ(ValorItem(b, QStringLiteral("ID"), QStringLiteral("NF_ITEM_COMB"), QStringLiteral("ID_ITEM")), C(-1));

    // Clone vai para o fim, com os impostos.
    int copia = 0;
    ASSERT_TRUE(m->clona(c, copia));
    // Three items exist, so the clone is number 4. Its ICMS of 5.40 is 18% of 30.00, the same as
    // in the item it came from.
    EXPECT_EQ(ValorItem(copia, QStringLiteral("NITEM")), Currency(4));
    EXPECT_EQ(ValorItem(copia, QStringLiteral("VICMS"), QStringLiteral("NF_ITEM_ICMS"), QStringLiteral("ID_ITEM")), V("5.4"));

    // Remover o 2 deixa buraco; o próximo item ganha 5; mover renumera 1..n.
    ASSERT_TRUE(m->remove(b));
    // The numbers left are 1, 3 and 4. The new item gets the highest plus one, not the count plus
    // one, which would repeat the 4.
    const int d = Adiciona(nf, V("1"), V("1"));
    EXPECT_EQ(ValorItem(d, QStringLiteral("NITEM")), Currency(5));
    // The first item cannot go up and the last cannot go down; both calls return false and change
    // nothing.
    EXPECT_FALSE(m->reordena(a, true));
    EXPECT_FALSE(m->reordena(d, false));
    // Item d changes places with the copy just above it, and the whole note is numbered again from
    // 1, which closes the gap left by b.
    ASSERT_TRUE(m->reordena(d, true));
    QStandardItemModel dados;
    // In the table that get fills, column 1 holds the item's ID and column 2 its NITEM.
    m->get(dados, nf);
    QList<int> ordem;
    for (int r = 0; r < dados.rowCount(); ++r) ordem << dados.data(dados.index(r, 1)).toInt();
    EXPECT_EQ(ordem, (QList<int>{a, c, d, copia}));
    for (int r = 0; r < dados.rowCount(); ++r) EXPECT_EQ(dados.data(dados.index(r, 2)).toInt(), r + 1);
    // 10 + 30 + 1 + 30, the last being the copy of c; the 40.00 of the removed item is gone.
    EXPECT_EQ(ValorNF(nf, QStringLiteral("VPROD")), V("71"));

    // Remover tudo zera o cabeçalho.
    for (int id : {a, c, d, copia}) ASSERT_TRUE(m->remove(id));
    for (const char* col : {"VPROD", "VDESC", "VFRETE", "VSEG", "VOUTRO", "VIPI", "VNF"})
        EXPECT_EQ(ValorNF(nf, QString::fromLatin1(col)), Currency()) << col;
    // Looking for an item that does not exist gives an empty item with ID 0 and not a null
    // pointer, so callers must test the ID.
    EXPECT_EQ(m->find(a)->GetID(), 0);
}

TEST_F(NFItens, AjustaTribETributoAproximado)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 1);
    const int id = Adiciona(nf, V("1"), V("100"), V("10"));
    auto m = NovoNFItemModel();
    // A refusal returns false both when the item already has that rule and when the rule does not
    // exist.
    EXPECT_FALSE(m->ajustaTrib(id, 900)); // a mesma regra
    EXPECT_FALSE(m->ajustaTrib(id, 12345));
    ASSERT_TRUE(m->ajustaTrib(id, 901));
    EXPECT_EQ(ValorItem(id, QStringLiteral("ID_TRIB")), Currency(901));
    EXPECT_EQ(ValorItem(id, QStringLiteral("CSOSN_CST")), Currency(10));
    // The taxes are worked out again under the new rule on the total less the discount: 100 - 10 =
    // 90.
    EXPECT_EQ(ValorItem(id, QStringLiteral("VBC"), QStringLiteral("NF_ITEM_ICMS"), QStringLiteral("ID_ITEM")), V("90"));

    QStandardItemModel dados;
    // The product's NCM leads to the IBPT row inserted in SetUp. Column 1 carries the FED figure
    // and column 2 the EST one.
    m->getIBPT(dados, nf);
    ASSERT_EQ(dados.rowCount(), 1);
    EXPECT_EQ(Currency::DeTexto(dados.data(dados.index(0, 1)).toString()), V("13.45"));
    EXPECT_EQ(Currency::DeTexto(dados.data(dados.index(0, 2)).toString()), V("18"));

    QString ncm, cest;
    EXPECT_TRUE(m->ultimoNCMCest(ncm, cest));
    EXPECT_EQ(ncm, QStringLiteral("22030000"));
}

} // namespace

// Os itens da nota de uma vez: os mesmos que find lê um a um, na ordem de
// NITEM, só os da nota, com as linhas de impostos de cada item (e sem as que
// o item não tem).
TEST_F(NFItens, ItensDaNotaDeUmaVezIguaisAosLidosUmAUm)
{
    const int nf = InsereNF(65, QStringLiteral("1"), 1);
    const int a = Adiciona(nf, V("1"), V("10"));
    const int b = Adiciona(nf, V("2"), V("25"), Currency(), 901, 501);
    const int c = Adiciona(nf, V("3"), V("3.3333"), V("0.5"));
    const int outra = InsereNF(65, QStringLiteral("1"), 2);
    // An item in another note, which must not turn up among the items of the first.
    ASSERT_GT(Adiciona(outra, V("1"), V("99")), 0);
    auto m = NovoNFItemModel();
    // Moving c above b makes the NITEM order differ from the ID order, so a reading sorted by ID
    // would be noticed.
    ASSERT_TRUE(m->reordena(c, true)); // NITEM: a, c, b
    // Leaves item a without its IBS/CBS row, to show that such an item is still listed and gets an
    // empty group with ID 0.
    banco.Executa(QStringLiteral("DELETE FROM NF_ITEM_IBSCBS WHERE ID_ITEM = %1").arg(a));

    // Puts the fields of an item and of its taxes into one line of text, so that a single
    // comparison covers them all and a failure shows where the two readings differ. A field added
    // to the item is covered only if it is added here.
    auto resumo = [](const INFItem& i) {
        QStringList r;
        r << QString::number(i.GetID()) << QString::number(i.GetID_NF()) << QString::number(i.GetNITEM())
          << QString::number(i.GetProduto()->GetID()) << i.GetCPROD() << i.GetXPROD() << i.GetUTRIB()
          << i.GetQCOM().ParaTexto() << i.GetVPROD().ParaTexto() << i.GetVDESC().ParaTexto()
          << QString::number(i.GetCSOSN_CST()) << QString::number(i.GetICMS()->GetID())
          << i.GetICMS()->GetVICMS().ParaTexto() << i.GetICMS()->GetVICMSST().ParaTexto()
          << i.GetPIS()->GetVPIS().ParaTexto() << i.GetCOFINS()->GetVCOFINS().ParaTexto()
          << QString::number(i.GetIBSCBS()->GetID()) << i.GetIBSCBS()->GetVBC().ParaTexto()
          << QString::number(i.GetComb()->GetCPRODANP()) << i.GetComb()->GetDESCANP();
        return r.join(QLatin1Char('|'));
    };
    const auto todos = m->itens(nf);
    ASSERT_EQ(todos.size(), 3u);
    QList<int> ordem;
    for (const auto& i : todos) ordem << i->GetID();
    EXPECT_EQ(ordem, (QList<int>{a, c, b}));
    for (const auto& i : todos) EXPECT_EQ(resumo(*i), resumo(*m->find(i->GetID())));
    EXPECT_EQ(todos[0]->GetIBSCBS()->GetID(), 0);
    EXPECT_EQ(todos[2]->GetComb()->GetDESCANP(), QStringLiteral("GLP"));
    EXPECT_EQ(todos[2]->GetICMS()->GetVICMSST(), V("6.6"));

    // A note without items and a note ID of zero both give an empty list, not an error.
    EXPECT_TRUE(m->itens(InsereNF(65, QStringLiteral("1"), 3)).empty());
    EXPECT_TRUE(m->itens(0).empty());
}

// Os itens da nota, e o item sozinho, com as linhas de impostos deles numa
// ida ao servidor, em qualquer forma que as linhas tenham: o item sem linha
// numa tabela fica sem ela; o que tem duas numa tabela (nada no banco o
// impede) fica com a de menor ID, mesmo com duas em outra tabela; o de
// combustível com a dele; e nenhum item aparece duas vezes.
TEST_F(NFItens, ItensDaNotaEImpostosNumaIdaAoServidorEmQualquerFormaDasLinhas)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 1);
    const int a = Adiciona(nf, V("1"), V("10"));
    const int b = Adiciona(nf, V("2"), V("25"), Currency(), 901, 501);
    const int c = Adiciona(nf, V("3"), V("3.3333"), V("0.5"));
    ASSERT_GT(Adiciona(InsereNF(55, QStringLiteral("1"), 2), V("1"), V("99")), 0);
    // a: uma linha de ICMS depois da sua e uma de PIS antes (ID menor).
    banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_ICMS (ID_ITEM, VICMS) VALUES (%1, 999)").arg(a));
    // The ID is negative so that it is certain to come before the generated one, which makes this
    // the row that must win. The ICMS row above is the opposite case and must lose. With two rows
    // in each of two tables, a plain join would return item a four times.
    banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_PIS (ID, ID_ITEM, VPIS, CST) VALUES (-7, %1, 7.77, 49)").arg(a));
    // c: sem COFINS e sem IBS/CBS.
    banco.Executa(QStringLiteral("DELETE FROM NF_ITEM_COFINS WHERE ID_ITEM = %1").arg(c));
    banco.Executa(QStringLiteral("DELETE FROM NF_ITEM_IBSCBS WHERE ID_ITEM = %1").arg(c));

    // O que o banco tem: a linha de menor ID de cada tabela ("-": nenhuma).
    auto primeira = [](const char* tabela, const char* coluna, int item) {
        // Works out the expected row with a simple query per table, apart from the single large
        // query under test. Both must agree on "lowest ID" and on what a missing row looks like.
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT FIRST 1 %2 FROM %1 WHERE ID_ITEM = :ID ORDER BY ID")
                            .arg(QString::fromLatin1(tabela), QString::fromLatin1(coluna)));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(item);
        db.Query.Open();
        return db.Query.Eof() ? QStringLiteral("-") : db.Query.Fields(0).AsString();
    };
    auto resumo = [](const INFItem& i) {
        // A group whose ID is 0 has no row in the database. It becomes "-", the same mark that
        // primeira uses, so an absent row is never confused with a stored zero.
        auto valor = [](int id, const QString& v) { return id ? v : QStringLiteral("-"); };
        return QStringList{QString::number(i.GetID()), QString::number(i.GetNITEM()), i.GetVPROD().ParaTexto(),
                           valor(i.GetICMS()->GetID(), i.GetICMS()->GetVICMS().ParaTexto()),
                           valor(i.GetPIS()->GetID(), i.GetPIS()->GetVPIS().ParaTexto()),
                           valor(i.GetPIS()->GetID(), QString::number(i.GetPIS()->GetCST())),
                           valor(i.GetCOFINS()->GetID(), i.GetCOFINS()->GetVCOFINS().ParaTexto()),
                           valor(i.GetIBSCBS()->GetID(), i.GetIBSCBS()->GetVBC().ParaTexto()),
                           valor(i.GetComb()->GetID(), i.GetComb()->GetDESCANP())}
            .join(QLatin1Char('|'));
    };
    // Builds the same line as resumo, but from direct queries. The fields must stay in the same
    // order in both, or every comparison fails.
    auto esperado = [&](int item) {
        const auto texto = [](const QString& v) {
            // Amounts go through Currency and back so that both sides are written the same way;
            // without it the same value could differ only in its decimals. The CST and the fuel
            // description are not amounts and are compared as they come.
            return v == QStringLiteral("-") ? v : Currency::DeTexto(v).value_or(Currency()).ParaTexto();
        };
        return QStringList{QString::number(item),
                           QString::number(
                               banco.Inteiro(QStringLiteral("SELECT NITEM FROM NF_ITENS WHERE ID = %1").arg(item))),
                           ValorItem(item, QStringLiteral("VPROD")).ParaTexto(),
                           texto(primeira("NF_ITEM_ICMS", "VICMS", item)), texto(primeira("NF_ITEM_PIS", "VPIS", item)),
                           primeira("NF_ITEM_PIS", "CST", item), texto(primeira("NF_ITEM_COFINS", "VCOFINS", item)),
                           texto(primeira("NF_ITEM_IBSCBS", "VBC", item)), primeira("NF_ITEM_COMB", "DESCANP", item)}
            .join(QLatin1Char('|'));
    };
    const QStringList esperados = {esperado(a), esperado(b), esperado(c)};
    // Os casos montados acima estão mesmo no banco.
    EXPECT_EQ(primeira("NF_ITEM_PIS", "CST", a), QStringLiteral("49"));
    EXPECT_EQ(
        banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ITEM_ICMS WHERE ID_ITEM = %1 AND VICMS = 999").arg(a)), 1);
    // Confirms that the row with 999 is really the second one; if it had the lower ID, the case
    // would not test what it sets out to.
    EXPECT_NE(Currency::DeTexto(primeira("NF_ITEM_ICMS", "VICMS", a)), Currency(999));
    EXPECT_EQ(primeira("NF_ITEM_COFINS", "VCOFINS", c), QStringLiteral("-"));
    EXPECT_EQ(primeira("NF_ITEM_COMB", "DESCANP", b), QStringLiteral("GLP"));

    TQuorDB db;
    // A throwaway query, so that whatever the first use of the connection costs is over before the
    // counter is read.
    db.Query.SetSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    db.Query.Open();
    db.Query.Close();
    quint64 antes = ComandosExecutados();
    const auto todos = ItensDaNF(db, nf);
    // One command for the whole note, however many items and tax tables it has. A query per item
    // or per table would break this before it became slow in use.
    EXPECT_EQ(ComandosExecutados() - antes, 1u);
    db.Conexao.Commit();
    QStringList lidos;
    for (const auto& i : todos) lidos << resumo(*i);
    EXPECT_EQ(lidos, esperados);

    auto m = NovoNFItemModel();
    lidos.clear();
    for (int item : {a, b, c}) {
        // The counter is read again for each item, because the limit of one command applies to
        // every find and not to the three together.
        antes = ComandosExecutados();
        const auto i = m->find(item);
        EXPECT_EQ(ComandosExecutados() - antes, 1u) << item;
        lidos << resumo(*i);
    }
    EXPECT_EQ(lidos, esperados);
}

namespace {

// Plano que o Firebird escolhe para o texto preparado (":NOME" vira "?").
QString PlanoDe(const QString& sql)
{
    QString texto = sql;
    // Firebird's own interface takes only "?" as a parameter mark. The pattern covers capital
    // letters and underscores, so a parameter name with digits or small letters would not be
    // replaced properly.
    texto.replace(QRegularExpression(QStringLiteral(":[A-Z_]+")), QStringLiteral("?"));
    const QByteArray utf8 = texto.toUtf8();
    TQuorDB db;
    TStatusFirebird st;
    Firebird::IStatement* cmd =
        db.Conexao.Anexo()->prepare(&st, db.Conexao.Transacao(), unsigned(utf8.size()), utf8.constData(), 3, 0);
    st.Verifica();
    // The plan and the release each have a status of their own. An error while reading the plan
    // then does not prevent the statement from being released, and the release does not wipe out
    // that error.
    TStatusFirebird stPlano;
    const char* plano = cmd->getPlan(&stPlano, false);
    // The text is copied before the statement is freed, since the pointer refers to memory that
    // the statement owns.
    const QString r = stPlano.Erro() || !plano ? QString() : QString::fromUtf8(plano);
    TStatusFirebird stFim;
    cmd->free(&stFim);
    // Checked only now, after the release: raising the error earlier would leave the statement
    // open.
    stPlano.Verifica();
    // Puts the plan on one line with single spaces, which the searches for "ALIAS INDEX" count on.
    return r.simplified();
}

} // namespace

// A leitura dos impostos dos itens de uma nota chega a cada tabela pelo índice
// do item, com as estatísticas dos índices do banco recém-criado (calculadas
// com as tabelas vazias e nunca refeitas) e com elas refeitas sobre milhares
// de notas: ler a tabela inteira a cada nota cresceria a cada venda.
TEST_F(NFItens, ImpostosDaNotaPeloIndiceComQualquerEstatistica)
{
    // The block runs on the server as one command, instead of thousands of separate inserts. Every
    // note gets one item and one row in each tax table, so no table is small enough for a full
    // reading to be a sensible choice.
    banco.Executa(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE N INTEGER = 1; DECLARE NF INTEGER; DECLARE IT INTEGER; BEGIN "
        "WHILE (N <= 2000) DO BEGIN "
        "INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, DATA_CADASTRO, HORA_CADASTRO) "
        "VALUES (65, '7', :N, 0, CURRENT_DATE, CURRENT_TIME) RETURNING ID INTO :NF; "
        "INSERT INTO NF_ITENS (ID_NF, NITEM, QCOM, VUNCOM, VPROD) VALUES (:NF, 1, 1, 10, 10) RETURNING ID INTO :IT; "
        "INSERT INTO NF_ITEM_ICMS (ID_ITEM, VBC) VALUES (:IT, 10); "
        "INSERT INTO NF_ITEM_PIS (ID_ITEM, VBC) VALUES (:IT, 10); "
        "INSERT INTO NF_ITEM_COFINS (ID_ITEM, VBC) VALUES (:IT, 10); "
        "INSERT INTO NF_ITEM_IBSCBS (ID_ITEM, VBC) VALUES (:IT, 10); "
        "INSERT INTO NF_ITEM_COMB (ID_ITEM) VALUES (:IT); "
        "N = N + 1; END END"));
    // Os apelidos das tabelas de impostos na consulta.
    const QStringList tabelas = {QStringLiteral("ICMS"), QStringLiteral("PIS"), QStringLiteral("COFINS"),
                                 QStringLiteral("IBSCBS"), QStringLiteral("COMB")};
    // In a Firebird plan, NATURAL means reading a table from end to end. Its absence is not
    // enough: the plan must also name an index for the items (alias I) and for each tax table. The
    // word boundary stops a longer alias ending in the same letters from matching. Renaming an
    // alias in the query means changing it here.
    auto confere = [&](const char* estatisticas) {
        const QString plano = PlanoDe(SQLItensDaNFComImpostos());
        EXPECT_FALSE(plano.contains(QStringLiteral("NATURAL"))) << estatisticas << ": " << qPrintable(plano);
        EXPECT_TRUE(plano.contains(QRegularExpression(QStringLiteral("\\bI INDEX"))))
            << estatisticas << ": " << qPrintable(plano);
        for (const QString& tabela : tabelas)
            EXPECT_TRUE(plano.contains(QRegularExpression(QStringLiteral("\\b") + tabela + QStringLiteral(" INDEX"))))
                << estatisticas << ", " << qPrintable(tabela) << ": " << qPrintable(plano);
    };
    // This has to run before the statistics are redone below. Inserting the rows did not update
    // them, so the planner still sees the figures of empty tables.
    confere("estatísticas do banco vazio");

    TQuorDB db;
    // The names come from the system tables, so indexes created later are included too. TRIM
    // removes the padding of these fixed-width names, which are joined to a command further down.
    db.Query.SetSQL(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
                                   "('NF_ITENS', 'NF_ITEM_ICMS', 'NF_ITEM_PIS', 'NF_ITEM_COFINS', 'NF_ITEM_IBSCBS', "
                                   "'NF_ITEM_COMB')"));
    db.Query.Open();
    QStringList indices;
    for (; !db.Query.Eof(); db.Query.Next()) indices << db.Query.Fields(0).AsString();
    db.Query.Close();
    db.Conexao.Commit();
    // With an empty list the loop below would do nothing and the second check would merely repeat
    // the first.
    ASSERT_FALSE(indices.isEmpty());
    for (const QString& indice : indices) banco.Executa(QStringLiteral("SET STATISTICS INDEX ") + indice);
    confere("estatísticas refeitas");

    // A leitura continua a mesma: cada item com a sua linha de cada tabela.
    const int nf = int(banco.Inteiro(QStringLiteral("SELECT ID FROM NF WHERE SERIE = '7' AND NNF = 1234")));
    const auto itens = NovoNFItemModel()->itens(nf);
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0]->GetICMS()->GetID_ITEM(), itens[0]->GetID());
    EXPECT_EQ(itens[0]->GetIBSCBS()->GetVBC(), Currency(10));
}

// O banco de antes perde na partida a chave primária dos impostos do item
// (cada item lançado gravava uma entrada no índice dela em cada tabela), com
// o nome que tiver (a do programa ou a que o servidor deu). Uma partida
// cortada no meio (uma chave ainda lá) termina na seguinte; os itens da nota
// são lidos, copiados e apagados como antes.
TEST_F(NFItens, BancoAntigoTiraAChavePrimariaDosImpostosDoItem)
{
    // Gives the tables that have a primary key as a single sorted text, so that one comparison
    // shows both what is missing and what is left over. It looks at the kind of constraint and not
    // at its name, since the names vary.
    const QString chaves = QStringLiteral(
        "SELECT LIST(TRIM(RDB$RELATION_NAME), ',') FROM (SELECT RDB$RELATION_NAME FROM RDB$RELATION_CONSTRAINTS "
        "WHERE RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND RDB$RELATION_NAME IN ('NF_ITEM_ICMS', 'NF_ITEM_PIS', "
        "'NF_ITEM_COFINS', 'NF_ITEM_IBSCBS', 'NF_ITEM_COMB', 'NF_ITENS') ORDER BY RDB$RELATION_NAME)");
    auto texto = [](const QString& sql) {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        const QString r = db.Query.Eof() ? QString() : db.Query.Fields(0).AsString();
        db.Query.Close();
        db.Conexao.Commit();
        return r;
    };
    // Banco novo: só o item e o combustível têm a chave.
    EXPECT_EQ(texto(chaves), QStringLiteral("NF_ITEM_COMB,NF_ITENS"));
    // Como os bancos de antes eram: a chave com o nome do programa, ou sem nome.
    for (const char* sql : {"ALTER TABLE NF_ITEM_ICMS ADD CONSTRAINT PK_NF_ITEM_ICMS PRIMARY KEY (ID)",
                            "ALTER TABLE NF_ITEM_PIS ADD PRIMARY KEY (ID)",
                            "ALTER TABLE NF_ITEM_COFINS ADD CONSTRAINT PK_NF_ITEM_COFINS PRIMARY KEY (ID)",
                            "ALTER TABLE NF_ITEM_IBSCBS ADD PRIMARY KEY (ID)"})
        banco.Executa(QString::fromLatin1(sql));
    const QString todas = QStringLiteral("NF_ITEM_COFINS,NF_ITEM_COMB,NF_ITEM_IBSCBS,NF_ITEM_ICMS,NF_ITEM_PIS,NF_ITENS");
    // Confirms that the old layout was really put together before the startup that has to undo it.
    ASSERT_EQ(texto(chaves), todas);

    const int nf = InsereNF(55, QStringLiteral("1"), 41);
    const int a = Adiciona(nf, V("1"), V("10"));
    const int b = Adiciona(nf, V("2"), V("25"), Currency(), 901, 501);
    auto m = NovoNFItemModel();
    // Reads the note again at every call, so the same lambda serves as the picture before and
    // after each change of structure.
    auto resumo = [&] {
        QStringList r;
        for (const auto& i : m->itens(nf))
            r << QStringList{QString::number(i->GetID()), i->GetVPROD().ParaTexto(), i->GetICMS()->GetVICMS().ParaTexto(),
                             i->GetICMS()->GetVICMSST().ParaTexto(), i->GetPIS()->GetVPIS().ParaTexto(),
                             i->GetCOFINS()->GetVCOFINS().ParaTexto(), i->GetIBSCBS()->GetVBC().ParaTexto()}
                     .join(QLatin1Char('|'));
        return r;
    };
    const QStringList antes = resumo();
    ASSERT_EQ(antes.size(), 2);

    // The first turn removes all four keys. One is then put back, as if the work had stopped
    // halfway, and the second turn has to finish it. The third finds nothing to do and must leave
    // both structure and data as they are.
    for (int partida = 0; partida < 3; ++partida) {
        SCOPED_TRACE(partida);
        {
            // The inner block ends this connection object before the checks and before the ALTER
            // TABLE that follows.
            TQuorDB db;
            db.AtualizaEstrutura(); // como em cada partida
        }
        EXPECT_EQ(texto(chaves), QStringLiteral("NF_ITEM_COMB,NF_ITENS"));
        EXPECT_EQ(resumo(), antes);
        // A partida seguinte é cortada antes da última chave sair.
        if (partida == 0) banco.Executa(QStringLiteral("ALTER TABLE NF_ITEM_PIS ADD PRIMARY KEY (ID)"));
    }
    // A chave estrangeira do item continua: o imposto de item que não existe é recusado.
    EXPECT_THROW(banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_ICMS (ID_ITEM) VALUES (999999)")), EQuor);

    // A cópia do item leva os impostos dele, com IDs novos; apagar o item leva os dele.
    int copia = 0;
    ASSERT_TRUE(m->clona(b, copia));
    for (const char* tabela : {"NF_ITEM_ICMS", "NF_ITEM_PIS", "NF_ITEM_COFINS", "NF_ITEM_IBSCBS"}) {
        SCOPED_TRACE(tabela);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_ITEM = %2").arg(QLatin1String(tabela)).arg(copia)), 1);
        // Without a primary key the table no longer refuses repeated IDs, so the check is made
        // here. The difference is zero only if every ID is filled in and none is repeated.
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT ID) FROM %1").arg(QLatin1String(tabela))), 0);
    }
    ASSERT_TRUE(m->remove(a));
    ASSERT_TRUE(m->remove(copia));
    // Only item b is left, and it must read exactly as it did at the start: removing its copy must
    // not touch the taxes of the original.
    EXPECT_EQ(resumo(), QStringList{antes.value(1)});
    for (const char* tabela : {"NF_ITEM_ICMS", "NF_ITEM_PIS", "NF_ITEM_COFINS", "NF_ITEM_IBSCBS"})
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_ITEM IN (%2, %3)")
                                    .arg(QLatin1String(tabela))
                                    .arg(a)
                                    .arg(copia)),
                  0)
            << tabela;
}

namespace {

class EnviosAguardando : public TesteNF {};

// Linhas lidas em sequência (sem índice) no banco inteiro até agora.
int64_t LeiturasSequenciais()
{
    // Firebird keeps the monitoring tables fixed for the length of a transaction. The commit at
    // the end is therefore needed: without it, a later reading in the same transaction would show
    // the old count and the difference would always be zero.
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT R.MON$RECORD_SEQ_READS FROM MON$DATABASE D "
                                   "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = D.MON$STAT_ID"));
    db.Query.Open();
    const int64_t lidas = db.Query.Fields(0).AsInt64();
    db.Query.Close();
    db.Conexao.Commit();
    return lidas;
}

} // namespace

// A fila da contingência e o resumo da janela principal rodam o tempo todo:
// com milhares de envios já resolvidos, nenhum dos dois lê NF_ENVIOS inteira
// (as estatísticas dos índices são as do banco recém-criado).
TEST_F(EnviosAguardando, FilaEResumoNaoLeemTodosOsEnvios)
{
    // Also serves as the limit further down: one full reading of NF_ENVIOS would pass over at
    // least this many rows.
    constexpr int resolvidos = 2000;
    banco.Executa(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE N INTEGER = 1; DECLARE NF INTEGER; BEGIN "
        "WHILE (N <= %1) DO BEGIN "
        "INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, DATA_CADASTRO, HORA_CADASTRO) "
        "VALUES (65, '7', :N, 2, CURRENT_DATE, CURRENT_TIME) RETURNING ID INTO :NF; "
        "INSERT INTO NF_ENVIOS (ID_NF, CHAVE, DIGEST, XML, RESULTADO, TPEMIS, REGISTRO) "
        "VALUES (:NF, 'C', 'D', 'X', 1, 1, CURRENT_TIMESTAMP); "
        "N = N + 1; END END").arg(resolvidos));
    // The only note still waiting, numbered just after the others. Its submission has RESULTADO 4
    // and TPEMIS 9, while the others have 1 in both, and the queue must find it among them.
    const int id = InsereNF(65, QStringLiteral("7"), resolvidos + 1, 1);
    banco.Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, DIGEST, XML, RESULTADO, TPEMIS, REGISTRO) "
                                 "VALUES (%1, 'C', 'D', 'X', 4, 9, CURRENT_TIMESTAMP)").arg(id));

    int quantas = 0;
    // Starts at -1 so that the check for zero or more also proves that the summary filled in the
    // value.
    qint64 segundos = -1;
    for (int vez = 0; vez < 2; ++vez) {
        // A primeira vez carrega o que a conexão ainda não conhece; conta a segunda.
        const int64_t antes = LeiturasSequenciais();
        EXPECT_EQ(NFsAguardandoTransmissao(), std::vector<int>{id});
        ResumoContingencia(quantas, segundos);
        EXPECT_EQ(quantas, 1);
        EXPECT_GE(segundos, 0);
        if (vez == 1) {
            // The limit is loose on purpose: the count covers the whole database, so system tables
            // and the monitoring query itself add a few rows. What it must rule out is a reading
            // that grows with the number of resolved submissions.
            EXPECT_LT(LeiturasSequenciais() - antes, resolvidos);
        }
    }
}

}  // namespace nf_itens_test
