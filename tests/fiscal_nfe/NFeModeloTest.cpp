// Modelo da NF-e em memória, grupos da reforma tributária e dados de evento:
// padrões dos construtores, listas donas dos itens e as regras derivadas.
#include "fiscal/nfe/pcnEventoNFe.h"
#include "fiscal/nfe/pcnNFe.h"
#include "tests/fiscal_nfe/EventoApoioTeste.h"

#include <gtest/gtest.h>
#include <memory>

namespace n_fe_modelo_test {

// Fixes the values that code may rely on before anything is filled in. Changing a default in a
// constructor changes what a new document holds, so it has to be changed here as well.
TEST(NFeModelo, PadroesDeUmDocumentoNovo)
{
    TNFe nfe;
    EXPECT_EQ(nfe.infNFe.Versao, 0.0);
    EXPECT_EQ(nfe.Det.Count(), 0);
    EXPECT_EQ(nfe.pag.Count(), 0);
    EXPECT_EQ(nfe.Ide.NFref.Count(), 0);
    EXPECT_EQ(nfe.autXML.Count(), 0);
    EXPECT_EQ(nfe.Emit.CRT, TCRT::crt3);
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(nfe.Dest.EnderDest.cPais, 1058);
    EXPECT_EQ(nfe.Dest.EnderDest.xPais, QStringLiteral("BRASIL"));
    // Unlike the addresses of Emit and Dest, which start with country 1058 and BRASIL, the pickup
    // and delivery places start without a country. Code that fills them must set it.
    EXPECT_EQ(nfe.Retirada.cPais, 0);
    EXPECT_TRUE(nfe.Entrega.xPais.isEmpty());
    EXPECT_EQ(nfe.agropecuario.guiaTransito.tpGuia, TtpGuia::tpgNenhum);
    EXPECT_TRUE(nfe.Total.ICMSTot.vNF.EhZero());
    EXPECT_TRUE(nfe.Transp.Transporta.CNPJCPF.isEmpty());
    EXPECT_TRUE(nfe.pag.vTroco.EhZero());
    EXPECT_TRUE(nfe.procNFe.Versao.isEmpty());
    EXPECT_TRUE(nfe.procNFe.TagProc.isEmpty());
    EXPECT_TRUE(nfe.procNFe.nProt.isEmpty());

    // linha nova: produto e impostos existem, vazios; nItem fica 0
    TDetCollectionItem& det = nfe.Det.New();
    // New does not number the item, so whoever adds it has to assign nItem.
    EXPECT_EQ(det.Prod.nItem, 0);
    EXPECT_EQ(det.Prod.indEscala, TpcnIndEscala::ieNenhum);
    EXPECT_EQ(det.Imposto.ICMS.indDeduzDeson, TIndicadorEx::tieNenhum);
    EXPECT_EQ(det.Prod.DI.Count(), 0);
    EXPECT_EQ(det.Prod.comb.origComb.Count(), 0);
    EXPECT_TRUE(det.Imposto.IBSCBS.cClassTrib.isEmpty());

    // pagamento novo: sem indicador e sem bandeira; o troco é da lista
    TpagCollectionItem& pag = nfe.pag.New();
    EXPECT_EQ(pag.indPag, TpcnIndicadorPagamento::ipNenhum);
    EXPECT_EQ(pag.tBand, TtBand::tBandNenhum);
    // Currency(5) goes to the list object itself, and the item created above must keep a zero
    // vPag.
    nfe.pag.vTroco = Currency(5);
    EXPECT_TRUE(pag.vPag.EhZero());

    // grupos da reforma tributária
    const TIBSCBS& ibs = det.Imposto.IBSCBS;
    EXPECT_EQ(ibs.CST, TCSTIBSCBS::cstNenhum);
    EXPECT_EQ(ibs.indDoacao, TIndicadorEx::tieNenhum);
    // This default is a real option and not a "none" value: it converts to "1", so a group nobody
    // filled already has a text for this field.
    EXPECT_EQ(ibs.gIBSCBS.gCBS.gALCZFMCBS.tpALCZFMCBS, TtpALCZFMCBS::tpALCZFMCBSnOpInd);
    EXPECT_EQ(tpALCZFMCBSToStr(ibs.gIBSCBS.gCBS.gALCZFMCBS.tpALCZFMCBS), QStringLiteral("1"));
    EXPECT_EQ(ibs.gIBSCBSMono.gCBSMonoAdValorem.gpBioDiferenca.vCBSDiferenca, 0.0);
    EXPECT_EQ(nfe.Ide.gCompraGov.tpEnteGov, TtpEnteGov::tcgNenhum);
    EXPECT_EQ(nfe.Total.IBSCBSTot.gMono.vIBSMono, 0.0);
}

// Access by index never creates an item. With one item in Det only index 0 is valid; 1 and -1
// throw, and the counts afterwards show that the failed accesses added nothing.
TEST(NFeModelo, IndicesForaDaListaELeituraNaoCria)
{
    TNFe nfe;
    nfe.Det.New();
    EXPECT_THROW(nfe.Det.Items(1), std::out_of_range);
    EXPECT_THROW(nfe.Det.Items(-1), std::out_of_range);
    EXPECT_THROW(nfe.pag.Items(0), std::out_of_range);
    EXPECT_EQ(nfe.Det.Count(), 1);
    EXPECT_EQ(nfe.pag.Count(), 0);

    // referências continuam válidas quando a lista cresce
    TDetCollectionItem& primeiro = nfe.Det.Items(0);
    primeiro.Prod.cProd = QStringLiteral("A");
    // Takes the list from 1 to 101 items while a reference to the first is held. Storage that
    // moved the items as it grew would leave that reference dangling.
    for (int i = 0; i < 100; ++i) nfe.Det.New();
    EXPECT_EQ(primeiro.Prod.cProd, QStringLiteral("A"));
    // Removes the item that primeiro refers to, leaving 100. The reference must not be used from
    // here on.
    nfe.Det.Delete(0);
    EXPECT_EQ(nfe.Det.Count(), 100);
    nfe.Det.Clear();
    EXPECT_EQ(nfe.Det.Count(), 0);
}

// Uma árvore cheia montada e liberada (rodar com AddressSanitizer para ver
// que nada vaza e nada é liberado duas vezes).
TEST(NFeModelo, ArvoreCompletaMontadaELiberada)
{
    // Held by pointer so that the whole tree can be released at a chosen point inside the test.
    auto nfe = std::make_unique<TNFe>();
    nfe->infNFe.Versao = 4.0;
    nfe->Ide.NFref.New().RefNF.nNF = 1;
    nfe->Ide.gCompraGov.DFeref.New().refDFeAnt = ApoioNFe::Chave(55);
    nfe->Ide.gPagAntecipado.refNFe.New().refNFe = ApoioNFe::Chave(55);
    for (int i = 1; i <= 3; ++i) {
        TDetCollectionItem& det = nfe->Det.New();
        det.Prod.nItem = i;
        // The raw integer counts ten-thousandths, so 12345 becomes 1.2345, as the ParaTexto check
        // below confirms.
        det.Prod.qCom = Currency::DeBruto(12345);  // 1,2345
        // Ten decimal places, more than the four of qCom, so the unit price must stay a double to
        // keep them.
        det.Prod.vUnCom = 0.1234567891;
        TDICollectionItem& di = det.Prod.DI.New();
        // Third level of lists: each of the 3 items owns one DI with 3 adi, 9 in total, and all of
        // them must go when the root is released.
        for (int a = 0; a < 3; ++a) di.adi.New().nAdicao = a;
        det.Prod.detExport.New();
        det.Prod.rastro.New();
        det.Prod.med.New();
        det.Prod.arma.New();
        det.Prod.NVE.New();
        det.Prod.CredPresumido.New().pCredPresumido = 1.23456;
        det.Prod.comb.origComb.New();
        det.Imposto.IBSCBS.gIBSCBS.vBC = 100;
    }
    TVolCollectionItem& vol = nfe->Transp.Vol.New();
    vol.Lacres.New().nLacre = QStringLiteral("L1");
    vol.Lacres.New().nLacre = QStringLiteral("L2");
    nfe->Transp.Reboque.New();
    nfe->Cobr.Dup.New().dVenc = QDate(2025, 4, 10);
    nfe->pag.New();
    nfe->InfAdic.obsCont.New();
    nfe->InfAdic.obsFisco.New();
    nfe->InfAdic.procRef.New();
    nfe->cana.fordia.New().dia = 1;
    nfe->cana.deduc.New();
    nfe->autXML.New();
    nfe->agropecuario.defensivo.New();

    EXPECT_EQ(nfe->Det.Items(2).Prod.DI.Items(0).adi.Count(), 3);
    EXPECT_EQ(nfe->Det.Items(0).Prod.qCom.ParaTexto(), QStringLiteral("1.2345"));
    EXPECT_DOUBLE_EQ(nfe->Det.Items(0).Prod.vUnCom, 0.1234567891);
    EXPECT_EQ(nfe->Transp.Vol.Items(0).Lacres.Items(1).nLacre, QStringLiteral("L2"));
    // Frees the tree, which also ends the life of the references taken above, so the value checks
    // have to come before it.
    nfe.reset();
    SUCCEED();
}

// cOrgao is derived on reading: a value that was set wins, otherwise the first two characters of
// the key are used, and 0 is returned when they give no number. The key starting with 35 therefore
// yields 35.
TEST(NFeModelo, DadosDoEvento)
{
    TInfEvento ev;
    EXPECT_EQ(ev.cOrgao(), 0);  // sem órgão e sem chave
    ev.chNFe = QStringLiteral("35250312345678000195550010000001231123456780");
    EXPECT_EQ(ev.cOrgao(), 35);
    ev.chNFe = QStringLiteral("NFe35250312345678000195550010000001231123456780");
    EXPECT_EQ(ev.cOrgao(), 0);  // os dois primeiros caracteres não são dígitos
    ev.SetcOrgao(91);
    // The key is still filled in at this point, so this shows that the assigned body takes
    // priority over it.
    EXPECT_EQ(ev.cOrgao(), 91);

    // condições de uso: vazio vale o texto fixo de 525 caracteres
    TDetEvento& d = ev.detEvento;
    EXPECT_EQ(d.xCondUso().size(), 525);
    d.SetxCondUso(QStringLiteral("abc"));
    EXPECT_EQ(d.xCondUso(), QStringLiteral("abc"));
    // Empty means "use the fixed text", so this field cannot be made to return an empty string.
    d.SetxCondUso(QString());
    EXPECT_EQ(d.xCondUso(), CondicaoUsoCCe());
    EXPECT_EQ(d.gCredPres.Count(), 0);
    EXPECT_TRUE(d.dest.UF.isEmpty());

    ev.tpEvento = TDoxTipoEvento::teCancSubst;
    EXPECT_EQ(ev.TipoEvento(), QStringLiteral("110112"));
    EXPECT_EQ(ev.DescEvento(), QStringLiteral("Cancelamento por substituicao"));
    // This description carries accents while the one above does not. The texts are compared
    // exactly, so they must not be normalised to one style.
    EXPECT_EQ(DescricaoEventoNFe(TDoxTipoEvento::teCancConcFinanceira),
              QStringLiteral("Cancelamento Conciliação Financeira"));
    // Types without a description give an empty string and no exception, so callers have to allow
    // for it.
    EXPECT_TRUE(DescricaoEventoNFe(TDoxTipoEvento::teVinculoPgto).isEmpty());
    EXPECT_TRUE(DescricaoEventoNFe(TDoxTipoEvento::teNaoMapeado).isEmpty());

    // os 51 códigos da NF-e vão e voltam
    const QStringList codigos = QStringLiteral(
        "-99999 110110 110111 110112 110140 111500 111501 111502 111503 210200 210210 210220 210240 610600 "
        "610614 790700 990900 990910 110180 610554 610510 610615 610610 110130 110131 110150 610130 610131 "
        "610601 110192 110193 610514 610500 110750 110751 510630 110001 112110 112120 112130 112140 211110 "
        "211120 211124 211128 211130 211140 211150 212110 212120 112150").split(QLatin1Char(' '));
    // Guards the list itself: the literals are joined by the compiler, and a missing space at the
    // end of one would merge two codes and change the count.
    ASSERT_EQ(codigos.size(), 51);
    int reforma = 0;
    for (const QString& codigo : codigos) {
        // Starts as false so that the true has to come from StrToTpEvento.
        bool ok = false;
        const TDoxTipoEvento tipo = StrToTpEvento(ok, codigo);
        EXPECT_TRUE(ok) << codigo.toStdString();
        TInfEvento e;
        e.tpEvento = tipo;
        EXPECT_EQ(e.TipoEvento(), codigo);
        if (EventoReformaTributaria(tipo)) ++reforma;
    }
    // 14 of the 51 codes count as tax reform events. Adding one to EventoReformaTributaria and to
    // the list above changes this number.
    EXPECT_EQ(reforma, 14);
    // Starts as true this time, so the false checked below must be set by the function. An unknown
    // code gives teNaoMapeado and does not throw, so callers need to test ok.
    bool ok = true;
    EXPECT_EQ(StrToTpEvento(ok, QStringLiteral("110300")), TDoxTipoEvento::teNaoMapeado);
    EXPECT_FALSE(ok);
}

}  // namespace n_fe_modelo_test
