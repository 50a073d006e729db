// Modelo do CT-e: tudo existe num documento novo, padrões, listas donas dos
// itens (a liberação é conferida pelo ASan/valgrind).
#include "fiscal/cte/pcteCTe.h"

#include <gtest/gtest.h>

#include <memory>

namespace modelo_c_te_test {

using namespace cte;

// Checks a document nobody has touched: indicators start at no, lists empty, money zero and dates
// null.
TEST(ModeloCTe, DocumentoNovoTemGruposListasVaziasEPadroes)
{
    TCTe cte;
    EXPECT_EQ(cte.ide.indGlobalizado, TIndicador::tiNao);
    EXPECT_EQ(cte.infCTeNorm.infCteSub.indAlteraToma, TIndicador::tiNao);
    EXPECT_EQ(cte.infCteSub.indAlteraToma, TIndicador::tiNao);
    EXPECT_EQ(cte.ide.infPercurso.Count(), 0);
    EXPECT_EQ(cte.vPrest.Comp.Count(), 0);
    EXPECT_EQ(cte.infCTeNorm.infDoc.infNFe.Count(), 0);
    EXPECT_EQ(cte.infCTeNorm.ferrov.detVag.Count(), 0);
    EXPECT_EQ(cte.det.Count(), 0);
    EXPECT_EQ(cte.pgtoVinc.pgto.Count(), 0);
    EXPECT_TRUE(cte.vPrest.vTPrest.EhZero());
    // An unset date is a null QDateTime, not the current moment.
    EXPECT_TRUE(cte.ide.dhEmi.isNull());
    // escrever no fundo da árvore não precisa de preparo
    cte.ide.toma4.enderToma.xMun = QStringLiteral("CAMPINAS");
    EXPECT_EQ(cte.ide.toma4.enderToma.xMun, QStringLiteral("CAMPINAS"));
    EXPECT_TRUE(cte.procCTe.XML_CTe.isEmpty());
    EXPECT_TRUE(cte.signature.DigestValue.isEmpty());
}

// Writes to the road group of infCTeNorm and checks that the one in infModal stays empty, so the
// two cannot share storage.
TEST(ModeloCTe, ModaisDoSimplificadoSaoOutrosObjetos)
{
    TCTe cte;
    // Comparing addresses proves they are separate objects even while their contents are still
    // equal.
    EXPECT_NE(&cte.infCTeNorm.rodo, &cte.infModal.rodo);
    EXPECT_NE(&cte.infCTeNorm.aereo, &cte.infModal.aereo);
    EXPECT_NE(&cte.infCTeNorm.aquav, &cte.infModal.aquav);
    cte.infCTeNorm.rodo.RNTRC = QStringLiteral("12345678");
    cte.infCTeNorm.rodo.lacRodo.New().nLacre = QStringLiteral("L1");
    EXPECT_TRUE(cte.infModal.rodo.RNTRC.isEmpty());
    EXPECT_EQ(cte.infModal.rodo.lacRodo.Count(), 0);
}

// Checks that a new item starts at zero with empty lists of its own, also when it sits several
// levels deep.
TEST(ModeloCTe, NewDevolveItemVazioComListasProprias)
{
    TCTe cte;
    TdetCollectionItem& det = cte.det.New();
    EXPECT_EQ(cte.det.Count(), 1);
    EXPECT_EQ(det.cMunIni, 0);
    EXPECT_TRUE(det.vPrest.EhZero());
    EXPECT_EQ(det.Comp.Count(), 0);
    EXPECT_EQ(det.infNFe.Count(), 0);
    EXPECT_EQ(det.infDocAnt.Count(), 0);
    // Same address, so New returns the stored item and not a copy; changes made through det reach
    // the list.
    EXPECT_EQ(&cte.det.Items(0), &det);

    TinfUnidTranspCollectionItem& ut = cte.infCTeNorm.infDoc.infNF.New().infUnidTransp.New();
    EXPECT_EQ(ut.lacUnidTransp.Count(), 0);
    EXPECT_EQ(ut.infUnidCarga.Count(), 0);
    EXPECT_EQ(ut.qtdRat, 0.0);
}

// With one item the valid index is 0, so 1 is the first one past the end. A negative index must
// throw too, and GetItem on an empty list keeps the same limit.
TEST(ModeloCTe, IndiceForaDosLimitesLanca)
{
    TCTe cte;
    cte.autXML.New();
    EXPECT_THROW(cte.autXML.Items(1), std::out_of_range);
    EXPECT_THROW(cte.autXML.Items(-1), std::out_of_range);
    EXPECT_THROW(cte.infCTeNorm.ferrov.detVag.GetItem(0), std::out_of_range);
}

// Fills nested lists several levels deep and then frees them in two ways, by Clear and by
// destroying the document.
TEST(ModeloCTe, DocumentoCheioELiberadoComTudo)
{
    // Held by pointer so that the document can be destroyed inside the test body.
    auto cte = std::make_unique<TCTe>();
    // Three rounds, so that clearing and destroying meet lists with several items.
    for (int i = 0; i < 3; ++i) {
        auto& nf = cte->infCTeNorm.infDoc.infNF.New();
        auto& ut = nf.infUnidTransp.New();
        ut.lacUnidTransp.New().nLacre = QStringLiteral("L%1").arg(i);
        ut.infUnidCarga.New().lacUnidCarga.New();
        auto& ant = cte->infCTeNorm.docAnt.emiDocAnt.New().idDocAnt.New();
        ant.idDocAntPap.New();
        ant.idDocAntEle.New().chCTe = QString(44, QLatin1Char('1'));
        cte->infCTeNorm.aquav.detCont.New().infDoc.infNFe.New();
        cte->det.New().infDocAnt.New().infNFeTranspParcial.New();
        cte->infCTeNorm.infGTVe.New().Comp.New();
        cte->ide.gCompraGov.refDFeAnt.New();
    }
    EXPECT_EQ(cte->infCTeNorm.infDoc.infNF.Count(), 3);
    // Clear takes the nested transport units, seals and cargo units away with the invoices.
    // References obtained from those items must not be used after it.
    cte->infCTeNorm.infDoc.infNF.Clear();
    EXPECT_EQ(cte->infCTeNorm.infDoc.infNF.Count(), 0);
    cte.reset(); // o resto é liberado aqui
}

}  // namespace modelo_c_te_test
