// Opções e montadores de texto das impressões da NF-e e da NFC-e.
#include "tests/fiscal_printouts/ImpressaoApoio.h"

#include "fiscal/printouts/DoxNFeDANFeClasses.h"

#include <gtest/gtest.h>

namespace textos_impressao_test {

namespace {

// One row of the product code table. The product's own code is fixed as " ABC " in the loop, so an
// esperado of "ABC" means the GTIN was not used.
struct TCodigoCaso {
    bool usaEan;
    QString ean;
    QString esperado;
};

TEST(TextosImpressao, CodigoDoProdutoPelaOpcaoEPeloGTIN)
{
    // A GTIN is returned trimmed. The text "SEM GTIN" and an empty EAN both fall back to the
    // product's own code, and with the option off even a filled GTIN is ignored.
    const TCodigoCaso casos[] = {
        {true, QStringLiteral("SEM GTIN"), QStringLiteral("ABC")},
        {true, QStringLiteral(" 7891234567895 "), QStringLiteral("7891234567895")},
        {true, QStringLiteral(""), QStringLiteral("ABC")},
        {false, QStringLiteral("7891234567895"), QStringLiteral("ABC")},
    };
    TDoxNFeDANFEClass d;
    for (const auto& c : casos) {
        // The same object serves the four rows, so the option is set on every pass and no row
        // inherits the value of the one before.
        d.ImprimeCodigoEan = c.usaEan;
        EXPECT_EQ(d.ObterCodigoProduto(c.ean, QStringLiteral(" ABC ")), c.esperado) << c.ean.toStdString();
    }
}

TEST(TextosImpressao, DocumentoUnidadesQuantidadesENomeDoEmitente)
{
    TDoxNFeDANFEClass d;
    // The leading space and the label are part of the result. The number of digits picks the mask,
    // 11 for CPF and 14 for CNPJ, and an empty document gives an empty text without a label.
    EXPECT_EQ(d.FormatarDocumento(QStringLiteral("12345678909")), QStringLiteral(" CPF: 123.456.789-09"));
    EXPECT_EQ(d.FormatarDocumento(QStringLiteral("11222333000181")), QStringLiteral(" CNPJ: 11.222.333/0001-81"));
    EXPECT_EQ(d.FormatarDocumento(QString()), QString());
    // Both units are trimmed before being joined by CR LF. When the second is blank after
    // trimming, the line break goes away with it.
    EXPECT_EQ(d.ObterUnidades(QStringLiteral(" UN "), QStringLiteral(" CX ")), QStringLiteral("UN\r\nCX"));
    EXPECT_EQ(d.ObterUnidades(QStringLiteral("UN"), QStringLiteral("  ")), QStringLiteral("UN"));
    // The whole number 3 prints without decimals, while 1234.5 gets the thousands point and two
    // decimals. In the unit values below, a second value of zero is dropped together with its line
    // break.
    EXPECT_EQ(d.FormatarQuantidades(3, 1234.5), QStringLiteral("3\r\n1.234,50"));
    EXPECT_EQ(d.FormatarValoresUnitarios(10.6, 0), QStringLiteral("10,60"));
    // This has to run before the option is turned on: a new object prints the legal name even when
    // a trade name exists.
    EXPECT_EQ(d.ObterNomeEmitente(QStringLiteral("RAZAO"), QStringLiteral("FANTASIA")), QStringLiteral("RAZAO"));
    d.ImprimeNomeFantasia = true;
    EXPECT_EQ(d.ObterNomeEmitente(QStringLiteral("RAZAO"), QStringLiteral("FANTASIA")), QStringLiteral("FANTASIA"));
    // With the option on, an empty trade name falls back to the legal name, so the issuer is not
    // left blank.
    EXPECT_EQ(d.ObterNomeEmitente(QStringLiteral("RAZAO"), QString()), QStringLiteral("RAZAO"));
    d.ImprimeTotalLiquido = true;
    // The second amount is taken off the first when the net total is on: 1000 - 1 = 999,00.
    EXPECT_EQ(d.FormatarValorTotalItem(Currency(1000), Currency(1)), QStringLiteral("999,00"));
    EXPECT_EQ(d.FormatarTributosItem(Currency(5)), QStringLiteral("0,00"));
}

TEST(TextosImpressao, ProcessosObservacoesEInformacoesComplementares)
{
    auto n = NFCeTeste();
    TprocRefCollectionItem& p1 = n->InfAdic.procRef.New();
    p1.nProc = QStringLiteral("123");
    p1.indProc = TindProc::indProc0;
    TprocRefCollectionItem& p2 = n->InfAdic.procRef.New();
    p2.nProc = QStringLiteral("456");
    p2.indProc = TindProc::indProc9;
    TDoxNFeDANFEClass d;
    // The two indProc values become SEFAZ and OUTROS. Each process ends with "|", the break mark
    // used while no component is linked, and the list closes with one extra space that is part of
    // the expected text.
    EXPECT_EQ(d.ObterProcessosReferenciados(*n),
        QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: 123 - ORIGEM: SEFAZ|PROCESSO OU ATO CONCESSÓRIO Nº: 456 - "
                       "ORIGEM: OUTROS| "));

    // The two CR LF pairs at the end come out as a single break mark, so trailing blank lines do
    // not pile up in the printed text.
    n->InfAdic.infCpl = QStringLiteral("Obrigado\r\n\r\n");
    EXPECT_EQ(d.ObterInformacoesComplementares(*n), QStringLiteral("Obrigado|"));
    TobsContCollectionItem& o = n->InfAdic.obsCont.New();
    o.xCampo = QStringLiteral("Vendedor");
    o.xTexto = QStringLiteral("Ana");
    EXPECT_EQ(d.ObterObservacoesContribuinte(*n), QStringLiteral("Vendedor: Ana| "));
    // The observation is still in the note at this point, so the empty result comes from the
    // option alone.
    d.ImprimeInfContr = false;
    EXPECT_EQ(d.ObterObservacoesContribuinte(*n), QString());

    // marca do componente da NF-e e troca por CR LF no texto final
    TDoxNFeFalso dox;
    dox.Quebra = QStringLiteral(";");
    // dox is declared after d and is therefore destroyed first. The link must be cleared from the
    // component's side at that moment, which LigacaoComOComponenteDaNFe checks.
    d.SetDoxNFeImpressao(&dox);
    EXPECT_EQ(d.QuebraDeLinha(), QStringLiteral(";"));
    // The note still has the two processes added at the top. The mark between them, now ";", must
    // appear as CR LF in the final text.
    EXPECT_TRUE(d.ObterDadosAdicionais(*n).contains(QStringLiteral("ORIGEM: SEFAZ\r\nPROCESSO")));
}

TEST(TextosImpressao, DocumentosReferenciadosAgrupadosPorRotulo)
{
    auto n = NFCeTeste();
    // The second argument is the document model carried in the key: 55 for NF-e, 57 for CT-e and
    // 65 for NFC-e.
    const QString k1 = ChaveTeste(1, 55), k2 = ChaveTeste(2, 55), k3 = ChaveTeste(3, 57), k4 = ChaveTeste(4, 65);
    n->Ide.NFref.New().refNFe = k1;
    n->Ide.NFref.New().refNFe = k2;
    n->Ide.NFref.New().refCTe = k3;
    TDoxNFeDANFEClass d;
    // Consecutive references with the same label share it, so k1 and k2 sit under one "NFe Ref.:".
    // The label is written again when it changes, as for k3, and the text ends in CR LF instead of
    // the break mark.
    EXPECT_EQ(d.ObterDocumentosReferenciados(*n), QStringLiteral("NFe Ref.:(") + FormatarChaveAcesso(k1) +
                                                      QStringLiteral("), (") + FormatarChaveAcesso(k2) +
                                                      QStringLiteral("), CTe Ref.:(") + FormatarChaveAcesso(k3) +
                                                      QStringLiteral(")\r\n"));
    // The list is emptied so that k4 becomes the first reference and its label can be checked at
    // the start of the text.
    n->Ide.NFref.Clear();
    n->Ide.NFref.New().refNFe = k4;
    // k4 went into refNFe just like k1, yet its label is NFCe. The label therefore depends on the
    // model inside the key, not just on the field that holds it.
    EXPECT_TRUE(d.ObterDocumentosReferenciados(*n).startsWith(QStringLiteral("NFCe Ref.:(")));
    d.ExibeDadosDocReferenciados = false;
    EXPECT_EQ(d.ObterDocumentosReferenciados(*n), QString());
}

TEST(TextosImpressao, TributosDoItemEPercentuais)
{
    auto n = NFCeTeste();
    TDoxNFeDANFEClass d;
    d.ExibeTotalTributosItem = true;
    n->Det[0].Imposto.vTotTrib = Currency::DeDouble(5.18);  // vProd 51,80: 10%
    EXPECT_EQ(d.ObterTributosItem(*n, 0), QStringLiteral("\r\nVal Aprox Tributos: 5,18 (10,00%)"));
    d.SetTributosPercentual(TpcnPercentualTributos::ptValorNF);
    // With the product value at zero there is no percentage to show. The parentheses disappear and
    // the amount is still printed.
    n->Det[0].Prod.vProd = Currency();
    EXPECT_EQ(d.ObterTributosItem(*n, 0), QStringLiteral("\r\nVal Aprox Tributos: 5,18"));
    // An index without an item gives an empty text instead of reading outside the list.
    EXPECT_EQ(d.ObterTributosItem(*n, 7), QString());

    d.SetTributosPercentual(TpcnPercentualTributos::ptValorProdutos);
    // The custom percentage is accepted only while the mode is ptPersonalizado. Set under another
    // mode it is ignored and stays at 0, so the mode must be chosen first.
    d.SetTributosPercentualPersonalizado(5);
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 0);
    d.SetTributosPercentual(TpcnPercentualTributos::ptPersonalizado);
    d.SetTributosPercentualPersonalizado(5);
    // In the custom mode the stored 5 is returned as it is, even with both bases at zero.
    EXPECT_EQ(d.CalcularPercentualTributos(1, 0, 0), 5);
    // Leaving the custom mode clears the stored percentage, so it cannot come back later by
    // surprise.
    d.SetTributosPercentual(TpcnPercentualTributos::ptValorNF);
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 0);
    // Under ptValorNF the third argument is the base. Zero gives 0 instead of a division by zero,
    // and 10 over 200 gives 5. The 50 is not used, since it would have given 20.
    EXPECT_EQ(d.CalcularPercentualTributos(10, 50, 0), 0);
    EXPECT_EQ(d.CalcularPercentualTributos(10, 50, 200), 5);

    d.ImprimeDescPorPercentual = true;
    // The result is a percentage here: a discount of 5 over 2 x 25 = 50 is 10%. When the product
    // of the first two arguments is zero, the result is 0 and nothing is divided.
    EXPECT_DOUBLE_EQ(d.CalcularValorDesconto(2, 25, 5), 10);
    EXPECT_DOUBLE_EQ(d.CalcularValorDesconto(0, 25, 5), 0);
}

TEST(TextosImpressao, DetalhamentosDoItem)
{
    auto n = NFCeTeste();
    TDoxNFeDANFEClass d;
    // Without line breaks the details are separated by " - ", which is what the expected texts
    // below rely on.
    d.QuebraLinhaEmDetalhamentos = false;
    TveicProd& v = n->Det[0].Prod.veicProd;
    v.xCor = QStringLiteral("AZUL");
    EXPECT_EQ(d.ObterDetalhamentoVeiculo(*n, 0), QString()) << "sem chassi não há texto do veículo";
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    // DetVeiculos is a bit mask that chooses the fields to print. The separator also opens and
    // closes the text, not just divides the fields.
    d.DetVeiculos = dv_chassi | dv_xCor;
    EXPECT_EQ(d.ObterDetalhamentoVeiculo(*n, 0), QStringLiteral(" - CHASSI: 9BWZZZ377VT004251 - NOME DA COR: AZUL - "));

    TRastroCollectionItem& r = n->Det[1].Prod.rastro.New();
    r.nLote = QStringLiteral("L1");
    // The lot quantity prints with three decimals, so 2.5 becomes 2,500.
    r.qLote = Currency::DeDouble(2.5);
    r.dVal = QDate(2027, 1, 31);
    EXPECT_EQ(d.ObterDetalhamentoRastro(*n, 1), QStringLiteral(" - LOTE: L1 - QTD: 2,500 - VAL: 31/01/2027 - "));
    // With no bit set the result is empty, without loose separators, although the lot is still in
    // the item.
    d.DetRastros = 0;
    EXPECT_EQ(d.ObterDetalhamentoRastro(*n, 1), QString());

    TComb& c = n->Det[1].Prod.comb;
    c.cProdANP = 320102001;
    c.UFCons = QStringLiteral("SP");
    c.encerrante.nBico = 3;
    c.encerrante.vEncIni = Currency::DeDouble(1000.5);
    const QString comb = d.ObterDetalhamentoCombustivel(*n, 1);
    // The text is checked by its start and by one inner piece, so the other fields of the pump
    // reading are left free.
    EXPECT_TRUE(comb.startsWith(QStringLiteral(" - CÓD. PRODUTO ANP: 320102001 - UF DE CONSUMO: SP - ENCERRANTE")));
    EXPECT_TRUE(comb.contains(QStringLiteral("NO INÍCIO: 1.000,500")));

    // Item 1 still carries the lot and the fuel data from above. Turning the specific details off
    // keeps them out of the description, which can then be compared whole.
    d.ImprimeDetalhamentoEspecifico = false;
    n->Det[1].infAdProd = QStringLiteral("linha1|linha2");
    d.ImprimeXPedNItemPed = true;
    // The order number is set and the order item is not. The "N.Item = " label is printed all the
    // same, with nothing after it.
    n->Det[1].Prod.xPed = QStringLiteral("P9");
    EXPECT_EQ(d.ObterDescricaoProduto(*n, 1),
        QStringLiteral("FEIJAO CARIOCA 1KG - linha1 - linha2 - N.Pedido = P9  N.Item = "));
}

TEST(TextosImpressao, ContingenciaProtocoloSuframaEPagamentos)
{
    auto n = NFCeTeste();
    TDoxNFeDANFEClass d;
    // The note as built by NFCeTeste is not in contingency, so the text is empty until tpEmis
    // changes.
    EXPECT_EQ(d.ObterTextoContingencia(*n), QString());
    n->Ide.tpEmis = TDoxTipoEmissao::teSVCAN;
    EXPECT_EQ(d.ObterTextoContingencia(*n),
        QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS|"));
    n->Ide.tpEmis = TDoxTipoEmissao::teDPEC;
    // The start time and the reason were not filled in. Their labels stay, each followed by a
    // space and the break mark.
    EXPECT_TRUE(d.ObterTextoContingencia(*n).contains(QStringLiteral("DATA/HORA INÍCIO:  |MOTIVO CONTINGÊNCIA:  |")));
    n->Ide.tpEmis = TDoxTipoEmissao::teFSDA;
    EXPECT_EQ(d.ObterProtocoloContingencia(*n),
        QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: 135260000012345 10/03/2026 10:15:40|"));
    n->Dest.ISUF = QStringLiteral("123");
    EXPECT_EQ(d.ObterInscricaoSuframa(*n), QStringLiteral("INSCRIÇÃO SUFRAMA: 123|"));
    // Payments are left out of this text by default. They enter when the option places them in the
    // additional information, joined in one pair of parentheses.
    EXPECT_EQ(d.ObterPagamentos(*n), QString());
    d.ExibeCampoDePagamento = TpcnInformacoesDePagamento::eipAdicionais;
    EXPECT_EQ(d.ObterPagamentos(*n),
        QStringLiteral("Pagamento(s): (Dinheiro R$50,00, Cartão de Crédito R$12,30)\r\n"));
}

TEST(TextosImpressao, OpcoesDaDANFCeEDescricaoDoPagamento)
{
    TDoxNFeDANFCEClass d;
    d.SetImprimeEmDuasLinhas(true);
    // The two layouts exclude each other: turning one on turns the other off. Repeating the call
    // below must keep it on, not toggle it.
    d.SetImprimeEmUmaLinha(true);
    EXPECT_TRUE(d.ImprimeEmUmaLinha());
    EXPECT_FALSE(d.ImprimeEmDuasLinhas());
    d.SetImprimeEmUmaLinha(true);
    EXPECT_TRUE(d.ImprimeEmUmaLinha());

    auto n = NFCeTeste();
    TpagCollectionItem& cartao = n->pag[1];
    cartao.cAut = QStringLiteral("A1");
    // By default the type and the card brand are printed, with a trailing space. The authorization
    // code is filled in but not shown.
    EXPECT_EQ(d.ObterDescricaoPagamento(cartao), QStringLiteral("Cartão de Crédito Visa "));
    // The new mask replaces the default one, so the brand disappears and the authorization comes
    // in. The casts are needed because the flags are combined as plain bits.
    d.DescricaoPagamentos = uint8_t(TDescricaoPagamento::icaTipo) | uint8_t(TDescricaoPagamento::icaAutorizacao);
    EXPECT_EQ(d.ObterDescricaoPagamento(cartao), QStringLiteral("Cartão de Crédito - Aut: A1"));
}

TEST(TextosImpressao, ValorLiquidoEDescontosComICMSDesonerado)
{
    auto n = NFCeTeste();
    n->Det[1].Prod.vFrete = Currency(2);
    n->Det[1].Prod.vOutro = Currency(3);
    n->Det[1].Imposto.ICMS.vICMSDeson = Currency::DeDouble(0.5);
    // The total repeats the 0.50 of the item, so the item and the note discounts can be expected
    // to match at the end.
    n->Total.ICMSTot.vICMSDeson = Currency::DeDouble(0.5);
    TDoxNFeDANFEClass d;
    // The flags choose what enters the net value. The item is worth 7.50 after its discount, and
    // adding freight 2 and other costs 3 gives 12.50. An index without an item gives 0.
    EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(*n, 1, vliDesconto), 7.5);
    EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(*n, 1, vliDesconto | vliFrete | vliOutro), 12.5);
    EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(*n, 9, vliDesconto), 0);
    // The relieved ICMS now counts as a discount: the item's own 1.00 plus 0.50 gives 1.50. The
    // net values above were taken with the option still off.
    d.SetExibeICMSDesoneradoComoDesconto(true);
    EXPECT_EQ(d.CalcularDescontoItem(*n, 1), Currency::DeDouble(1.5));
    EXPECT_EQ(d.CalcularDescontoTotal(*n), Currency::DeDouble(1.5));
}

TEST(TextosImpressao, CSTouCSOSNPeloRegime)
{
    TDoxNFeDANFEClass d;
    // The tax regime decides which code is printed. crt1 takes the CSOSN and crt3 the CST, while
    // crt4 with CST 61 prints the CST even though a CSOSN is also given.
    EXPECT_EQ(d.ObterCSTouCSOSN(TCRT::crt1, TCSOSNIcms::csosn102, TCSTIcms::cst00), QStringLiteral("102"));
    EXPECT_EQ(d.ObterCSTouCSOSN(TCRT::crt4, TCSOSNIcms::csosn102, TCSTIcms::cst61), QStringLiteral("61"));
    EXPECT_EQ(d.ObterCSTouCSOSN(TCRT::crt3, TCSOSNIcms::csosn102, TCSTIcms::cst20), QStringLiteral("20"));
}

// Printing that fails halfway. It notes whether the cancelled mark was on when printing was called
// and then throws, so the cleanup on the error path can be observed.
class TCancelaFalha : public TDoxNFeDANFEClass {
public:
    bool viuCancelada = false;
    void ImprimirDANFE(TNFe*) override
    {
        viuCancelada = Cancelada();
        throw EDoxNFeImpressaoException(QStringLiteral("falhou"));
    }
};

TEST(TextosImpressao, EntradasNaoImplementadasECanceladaVoltaNaFalha)
{
    TDoxNFeDANFEClass d;
    // The exception is caught by hand because its message matters: it must name both the method
    // and the class that lacks it.
    try {
        d.ImprimirDANFEResumido();
        FAIL() << "devia lançar";
    } catch (const EDoxNFeImpressaoException& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("ImprimirDANFEResumido não implementado em: TDoxNFeDANFEClass"));
    }
    TCancelaFalha c;
    // The mark must be on during printing and off again after the exception. If it were reset only
    // on a normal return, the next DANFE from this object would come out as cancelled.
    EXPECT_THROW(c.ImprimirDANFECancelado(), EDoxNFeImpressaoException);
    EXPECT_TRUE(c.viuCancelada);
    EXPECT_FALSE(c.Cancelada());
}

TEST(TextosImpressao, LigacaoComOComponenteDaNFe)
{
    // Both prints are declared outside the inner block so that they outlive the component.
    TDoxNFeDANFCEClass a, b;
    {
        TDoxNFeFalso dox;
        a.SetDoxNFeImpressao(&dox);
        // The link works both ways. Setting it on the print also registers the print in the
        // component, and swapping the print on the component's side releases the previous one.
        EXPECT_EQ(dox.DANFE(), &a);
        dox.SetDANFE(&b);
        EXPECT_EQ(b.DoxNFeImpressao(), &dox);
        EXPECT_EQ(a.DoxNFeImpressao(), nullptr);
    }
    // o componente foi destruído: a impressão fica sem ligação
    EXPECT_EQ(b.DoxNFeImpressao(), nullptr);
    // Without a component the break mark returns to the default "|", so nothing is read from the
    // destroyed object.
    EXPECT_EQ(b.QuebraDeLinha(), QStringLiteral("|"));
}

} // namespace

}  // namespace textos_impressao_test
