/*
 * Checks the conversions between NF-e enumerations and their code strings, along with versions,
 * service layouts, schemas, events and printed descriptions. Two kinds of reader are covered: some
 * return a fallback value and report success through ok, others throw EDoxException on an unknown
 * code. Most tests walk a table of cases and compare exact results, while IdaEVolta writes a value
 * and reads it back. The tests share no state, so they can run in any order.
 */
#include "fiscal/nfe/pcnConversaoNFe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace n_fe_conversao_test {

namespace {

// Ida e volta pelos conversores da lista antiga (último igual vence, ok).
template <typename E>
void IdaEVolta(const std::vector<E>& valores, QString (*escreve)(E), E (*le)(bool&, const QString&), const char* nome)
{
    // Reading back also exposes two values that write the same code, since the reader can return
    // just one of them. ok starts as false, so a reader that forgets to set it fails. Values are
    // compared as integers so that a failure prints ordinals.
    for (E v : valores) {
        bool ok = false;
        const QString codigo = escreve(v);
        EXPECT_EQ(int(le(ok, codigo)), int(v)) << nome << " código " << codigo.toStdString();
        EXPECT_TRUE(ok) << nome;
    }
}

// Casts 0 to n-1 to the enumeration, so it suits a run of ordinals without gaps. n is a count, not
// the last code: 4 covers ordinals 0 to 3. Values placed apart, such as those at 255, have to be
// listed by hand.
template <typename E>
std::vector<E> Sequencia(int n)
{
    std::vector<E> v;
    for (int i = 0; i < n; ++i)
        v.push_back(E(i));
    return v;
}

// The text returned when nothing is thrown cannot be confused with an empty message. Exceptions of
// other types are not caught here.
QString MensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EDoxException& e) {
        return e.Mensagem();
    }
    return QStringLiteral("<não lançou>");
}

} // namespace

TEST(NFeConversao, IdaEVoltaDasListas)
{
    // The counts follow the declarations: a value added at the end of an enumeration stays
    // untested until its count here grows.
    IdaEVolta(Sequencia<TmodBC>(4), modBCToStr, StrTomodBC, "modBC");
    // A braced list plays no part in template deduction; the type comes from the two function
    // pointers. The values picked include modBCSTNenhum, whose ordinal 255 lies outside any
    // sequence. It writes an empty text, so the reader has to turn empty back into it.
    IdaEVolta({TmodBCST::modBCST0, TmodBCST::modBCST6, TmodBCST::modBCSTNenhum}, modBCSTToStr, StrTomodBCST, "modBCST");
    IdaEVolta({TmotDesICMS::motDesICMS1, TmotDesICMS::motDesICMS16, TmotDesICMS::motDesICMS90,
                  TmotDesICMS::motDesICMSNenhum}, motDesICMSToStr, StrTomotDesICMS, "motDesICMS");
    IdaEVolta(Sequencia<TCSTIPI>(14), CSTIPIToStr, StrToCSTIPI, "CSTIPI");
    IdaEVolta(Sequencia<TCRT>(4), CRTToStr, StrToCRT, "CRT");
    IdaEVolta(Sequencia<TISSQNcSitTrib>(5), ISSQNcSitTribToStr, StrToISSQNcSitTrib, "cSitTrib");
    IdaEVolta(Sequencia<TindISS>(7), indISSToStr, StrToindISS, "indISS");
    IdaEVolta(Sequencia<TtpViaTransp>(13), tpViaTranspToStr, StrTotpViaTransp, "tpViaTransp");
    IdaEVolta(Sequencia<TtPag>(24), tPagToStr, StrTotPag, "tPag");
    // Covers ordinals 0 to 27 and so leaves out tBandNenhum, at 255, whose empty code is checked
    // separately below.
    IdaEVolta(Sequencia<TtBand>(28), tBandToStr, StrTotBand, "tBand");
    IdaEVolta(Sequencia<TtpAutor>(7), tpAutorToStr, StrTotpAutor, "tpAutor");
    IdaEVolta(Sequencia<TindPres>(7), indPresToStr, StrToindPres, "indPres");
    IdaEVolta(Sequencia<TpcnModalidadeFrete>(6), ModalidadeFreteToStr, StrToModalidadeFrete, "modFrete");
    IdaEVolta(Sequencia<TtpAto>(6), tpAtoToStr, StrTotpAto, "tpAto");
    IdaEVolta(Sequencia<TpcnVersaoDF>(4), VersaoDFToStr, +[](bool& ok, const QString& t) {
        bool k = false;
        const auto v = DblToVersaoDF(k, t.toDouble());
        ok = k;
        return v;
    }, "VersaoDF");
}

TEST(NFeConversao, CodigosEOrdinais)
{
    struct Caso { QString obtido; const char* esperado; };
    // Fixes the exact text, including zeros on the left ("06"), decimals ("3.10") and the empty
    // code given by several "none" values. A round trip alone would miss a mistake made equally by
    // writer and reader.
    const Caso casos[] = {
        {tPagToStr(TtPag::tPag99), "99"},
        {tPagToStr(TtPag::tPag24), "24"},
        {tBandToStr(TtBand::tBandNenhum), ""},
        {tBandToStr(TtBand::tBand99), "99"},
        {indTotToStr(TindTot::indTot1), "1"},
        {CRTToStr(TCRT::crt3), "3"},
        {modBCSTToStr(TmodBCST::modBCSTNenhum), ""},
        {motDesICMSToStr(TmotDesICMS::motDesICMS90), "90"},
        {indEscalaToStr(TpcnIndEscala::ieRelevante), "S"},
        {ECFModRefToStr(TECFModRef::ecfModRef2D), "2D"},
        {ModeloDFToStr(TpcnModeloDF::moNFCe), "65"},
        {VersaoDFToStr(TpcnVersaoDF::ve310), "3.10"},
        {tpOPToStr(TpcnTipoOperacao::toOutros), "0"},
        {tpAutorToStr(TtpAutor::tpAutor8), "8"},
        {AutorizacaoToStr(TAutorizacao::taNaoInformar), ""},
        {tpAtoToStr(TtpAto::taConvenioICMS), "15"},
        {indIntermedToStr(TindIntermed::iiSemOperacao), ""},
        {tpNFCreditoToStr(TtpNFCredito::tcRetornoRecusaParcial), "06"},
        {tpGuiaToStr(TtpGuia::tpgGuiaFlorestal), "7"},
        {IndicadorPagamentoToStr(TpcnIndicadorPagamento::ipNenhum), ""},
        {IndicadorPagamentoToStrPcn(TpcnIndicadorPagamento::ipPrazo), "1"},
        {ModeloDFToPrefixo(TpcnModeloDF::moNFCe), "NFCe"},
        {ModeloDFToPrefixo(TpcnModeloDF::moNFe), "NFe"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, QString::fromUtf8(c.esperado)) << c.esperado;
    // The "none" values sit at 255, away from the real codes, so new entries can be added without
    // moving them.
    EXPECT_EQ(int(TtBand::tBandNenhum), 255);
    EXPECT_EQ(int(TmodBCST::modBCSTNenhum), 255);
    EXPECT_EQ(int(TmotDesICMS::motDesICMSNenhum), 255);
    // An ordinal is not a code: indTot1 is 0 but writes "1".
    EXPECT_EQ(int(TindTot::indTot1), 0);
    // Ordinals follow the order of declaration, and tPag20 comes after tPag99. Comparing or
    // casting these values therefore says nothing about the order of their codes.
    EXPECT_GT(int(TtPag::tPag20), int(TtPag::tPag99));
}

// These readers do not throw on an unknown code: they return a fallback and clear ok. For "77" the
// result is tPag01, a real payment type, so a caller that ignores ok would take it for a valid
// reading.
TEST(NFeConversao, LeitoresDaListaAntiga)
{
    struct Caso { std::function<int(bool&)> le; int esperado; bool ok; const char* descricao; };
    // Empty text has no common rule: CRT reads it as crt3 and modBC as modBCNenhum, both with ok
    // true, while idDest gives idDest1 with ok false. Some readers also ignore case, as "2b", "n"
    // and "recepcaoevento" show. "28" is refused for tBand although the enumeration has 28
    // consecutive ordinals, because codes and ordinals differ.
    const Caso casos[] = {
        {[](bool& ok) { return int(StrTotPag(ok, QStringLiteral("20"))); }, int(TtPag::tPag20), true, "tPag 20"},
        {[](bool& ok) { return int(StrTotPag(ok, QStringLiteral("77"))); }, int(TtPag::tPag01), false, "tPag 77"},
        {[](bool& ok) { return int(StrTotBand(ok, QString())); }, int(TtBand::tBandNenhum), true, "tBand vazio"},
        {[](bool& ok) { return int(StrTotBand(ok, QStringLiteral("28"))); }, int(TtBand::tBand01), false, "tBand 28"},
        {[](bool& ok) { return int(StrTomotDesICMS(ok, QStringLiteral("13"))); }, int(TmotDesICMS::motDesICMS1), false, "motDes 13"},
        {[](bool& ok) { return int(StrToCRT(ok, QString())); }, int(TCRT::crt3), true, "CRT vazio"},
        {[](bool& ok) { return int(StrTomodBC(ok, QString())); }, int(TmodBC::modBCNenhum), true, "modBC vazio"},
        {[](bool& ok) { return int(StrToECFModRef(ok, QString())); }, int(TECFModRef::ecfModRefNenhum), true, "ECF vazio"},
        {[](bool& ok) { return int(StrToECFModRef(ok, QStringLiteral("2b"))); }, int(TECFModRef::ecfModRef2B), true, "ECF 2b"},
        {[](bool& ok) { return int(StrToidDest(ok, QString())); }, int(TidDest::idDest1), false, "idDest vazio"},
        {[](bool& ok) { return int(StrToISSQNcSitTrib(ok, QStringLiteral("n"))); }, int(TISSQNcSitTrib::cSitTribN), true, "cSitTrib n"},
        {[](bool& ok) { return int(StrToindEscala(ok, QStringLiteral("s"))); }, int(TpcnIndEscala::ieRelevante), true, "indEscala s"},
        {[](bool& ok) { return int(StrTotpViaTransp(ok, QStringLiteral("13"))); }, int(TtpViaTransp::tpViaTransp13), true, "via 13"},
        {[](bool& ok) { return int(ServicoToLayOut(ok, QStringLiteral("RecepcaoEvento"))); }, int(TLayOut::LayNFeEventoAN), true, "RecepcaoEvento"},
        {[](bool& ok) { return int(ServicoToLayOut(ok, QStringLiteral("recepcaoevento"))); }, int(TLayOut::LayNFeEventoAN), true, "recepcaoevento"},
        {[](bool& ok) { return int(ServicoToLayOut(ok, QStringLiteral("NfeStatusServico"))); }, int(TLayOut::LayNfeStatusServico), true, "status"},
        {[](bool& ok) { return int(StrToModeloDF(ok, QStringLiteral("57"))); }, int(TpcnModeloDF::moNFe), false, "modelo 57"},
    };
    for (const auto& c : casos) {
        // Starts with the opposite of the expected value, so the case passes only if the reader
        // really writes to ok.
        bool ok = !c.ok;
        EXPECT_EQ(c.le(ok), c.esperado) << c.descricao;
        EXPECT_EQ(ok, c.ok) << c.descricao;
    }
}

// These readers have no ok argument: an empty text means "none" and an unknown code throws, with
// the type name and the offending text in the message.
TEST(NFeConversao, LeitoresExatosQueLancam)
{
    EXPECT_EQ(StrTotpGuia(QString()), TtpGuia::tpgNenhum);
    EXPECT_EQ(StrTotpGuia(QStringLiteral("6")), TtpGuia::tpgGTV);
    EXPECT_EQ(StrTotpNFCredito(QStringLiteral("05")), TtpNFCredito::tcTransferenciaCreditoSucessao);
    EXPECT_EQ(StrToIndicadorPagamento(QString()), TpcnIndicadorPagamento::ipNenhum);
    EXPECT_EQ(StrToIndicadorPagamento(QStringLiteral("2")), TpcnIndicadorPagamento::ipOutras);
    EXPECT_EQ(MensagemDe([] { StrTotpGuia(QStringLiteral("8")); }), QStringLiteral("Valor string inválido para TtpGuia: 8"));
    // The comparison is on the exact text: "05" is accepted above, but "5" is not padded and is
    // refused.
    EXPECT_EQ(MensagemDe([] { StrTotpNFCredito(QStringLiteral("5")); }),
        QStringLiteral("Valor string inválido para TtpNFCredito: 5"));
    EXPECT_EQ(MensagemDe([] { StrToIndicadorPagamento(QStringLiteral("3")); }),
        QStringLiteral("Valor string inválido para TpcnIndicadorPagamento: 3"));
}

TEST(NFeConversao, Versoes)
{
    struct Caso { double versao; TpcnVersaoDF esperado; };
    const Caso casos[] = {
        {0, TpcnVersaoDF::ve200}, {2.99, TpcnVersaoDF::ve200}, {3.0, TpcnVersaoDF::ve300},
        {3.09, TpcnVersaoDF::ve300}, {3.1, TpcnVersaoDF::ve310}, {3.99, TpcnVersaoDF::ve310},
        {4.0, TpcnVersaoDF::ve400}, {5.0, TpcnVersaoDF::ve400},
    };
    for (const auto& c : casos) {
        bool ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, c.versao), c.esperado) << c.versao;
        EXPECT_TRUE(ok);
    }
    bool ok = true;
    // NaN compares false with any number, so it belongs to no range. The reader returns ve310 but
    // clears ok, which starts as true here to show the change.
    EXPECT_EQ(DblToVersaoDF(ok, std::numeric_limits<double>::quiet_NaN()), TpcnVersaoDF::ve310);
    EXPECT_FALSE(ok);
    // 3.1 has no exact binary form, so the comparison allows the few units of rounding that
    // EXPECT_DOUBLE_EQ accepts.
    EXPECT_DOUBLE_EQ(VersaoDFToDbl(TpcnVersaoDF::ve310), 3.1);
    EXPECT_DOUBLE_EQ(VersaoDFToDbl(TpcnVersaoDF::ve400), 4.0);
    EXPECT_DOUBLE_EQ(VersaoQrCodeToDbl(TpcnVersaoQrCode::veqr200), 2.0);
}

TEST(NFeConversao, LeiautesServicosEEsquemas)
{
    // A layout that stands for an address rather than a service has no service name, and its
    // schema, checked further down, is schErro.
    EXPECT_EQ(LayOutToServico(TLayOut::LayNFeURLQRCode), QString());
    EXPECT_EQ(LayOutToServico(TLayOut::LayNfeConsulta), QStringLiteral("NfeConsultaProtocolo"));
    EXPECT_EQ(LayOutToServico(TLayOut::LayDistDFeInt), QStringLiteral("NFeDistribuicaoDFe"));
    // Going back does not restore the layout: LayNFeCCe gives "RecepcaoEvento", which
    // ServicoToLayOut reads as LayNFeEventoAN. Event layouts share one service name, so the name
    // cannot tell them apart.
    EXPECT_EQ(LayOutToServico(TLayOut::LayNFeCCe), QStringLiteral("RecepcaoEvento"));
    EXPECT_EQ(LayOutToSchema(TLayOut::LayNfeAutorizacao), TSchemaNFe::schNfe);
    EXPECT_EQ(LayOutToSchema(TLayOut::LayNFeURLQRCode), TSchemaNFe::schErro);
    EXPECT_EQ(LayOutToSchema(TLayOut::LayNfeRetAutorizacao), TSchemaNFe::schretEnviNFe);
    EXPECT_EQ(SchemaNFeToStr(TSchemaNFe::schEnvEPEC), QStringLiteral("EnvEPEC"));
    EXPECT_EQ(SchemaNFeToStr(TSchemaNFe::schconsStatServ), QStringLiteral("consStatServ"));
    EXPECT_EQ(SchemaNFeToStr(TSchemaNFe::schAtualizacaoDataPrevisaoEntrega), QStringLiteral("AtualizacaoDataPrevisaoEntrega"));
    // An empty result marks a schema that does not belong to an event; the loop below depends on
    // this to skip such entries.
    EXPECT_EQ(SchemaEventoToStr(TSchemaNFe::schNfe), QString());
    EXPECT_EQ(SchemaEventoToStr(TSchemaNFe::schcancNFe), QStringLiteral("e110111"));
    EXPECT_EQ(SchemaEventoToStr(TSchemaNFe::schManifPedTransfCredCBSSucessao), QStringLiteral("e212120"));
    // Do nome do serviço ao nome do esquema, como faz o componente.
    bool ok = false;
    // The chain goes from "NfeStatusServico" to LayNfeStatusServico, then to schconsStatServ and
    // finally to the file name. A break in any link shows up here.
    EXPECT_EQ(SchemaNFeToStr(LayOutToSchema(ServicoToLayOut(ok, QStringLiteral("NfeStatusServico")))),
        QStringLiteral("consStatServ"));

    // Cada esquema de evento dá "e" + o código do evento de mesmo nome.
    int eventos = 0;
    // Walks the ordinals 0 to 49 by cast. New schemas that push an event past 49 call for a larger
    // limit, or that event goes unchecked.
    for (int i = 0; i < 50; ++i) {
        const QString s = SchemaEventoToStr(TSchemaNFe(i));
        if (s.isEmpty())
            continue;
        ++eventos;
        bool k = false;
        // Drops the leading "e", so "e110111" is looked up as "110111" and must be known to the
        // NF-e event reader.
        const TDoxTipoEvento e = StrToTpEvento(k, s.mid(1));
        EXPECT_TRUE(k) << s.toStdString();
        EXPECT_NE(e, TDoxTipoEvento::teNaoMapeado) << s.toStdString();
    }
    // The total keeps the loop from passing when a mapping is lost, since a schema that began to
    // return an empty text would be skipped in silence. Adding an event schema changes this
    // number.
    EXPECT_EQ(eventos, 34);
}

TEST(NFeConversao, EventosDaNFe)
{
    bool ok = false;
    EXPECT_EQ(StrToTpEvento(ok, QStringLiteral("110112")), TDoxTipoEvento::teCancSubst);
    EXPECT_TRUE(ok);
    // An unknown code gives teNaoMapeado and clears ok; the valid code read next has to set it
    // again, so an old result cannot remain in the variable.
    EXPECT_EQ(StrToTpEvento(ok, QStringLiteral("110113")), TDoxTipoEvento::teNaoMapeado);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToTpEvento(ok, QStringLiteral("110111")), TDoxTipoEvento::teCancelamento);
    EXPECT_TRUE(ok);
    // Cada código lido volta ao mesmo código pelo escritor comum.
    for (TDoxTipoEvento e : TodosTiposEvento()) {
        const QString codigo = TipoEventoToStr(e);
        bool k = false;
        const TDoxTipoEvento lido = StrToTpEvento(k, codigo);
        // The full list may hold types whose code the NF-e reader does not know, and those are
        // skipped. The comparison is between codes, not enumerators, so two types that write the
        // same code would still pass.
        if (k) {
            EXPECT_EQ(TipoEventoToStr(lido), codigo);
        }
    }
    bool k = false;
    // This reader also takes the name of the document, here "NFE", besides the code.
    EXPECT_EQ(StrToTpEventoDFe(k, QStringLiteral("210210"), QStringLiteral("NFE")),
        TDoxTipoEvento::teManifDestCiencia);
    EXPECT_TRUE(k);
}

// These texts are compared letter by letter, capitals, accents and dashes included, because they
// are what gets printed. A change in wording has to be made here as well.
TEST(NFeConversao, TextosDeImpressao)
{
    struct Caso { QString obtido; const char* esperado; };
    // The free description counts for tPag99 alone: "Vale da casa" is used, an empty one falls
    // back to "Outro", and tPag01 ignores it. The text for freight depends on the version:
    // mfContaEmitente reads "0 - REMETENTE" in 4.00 and "0 - EMITENTE" in 3.10. For unknown codes
    // most functions join the received value to the notice without a dash, as in "5NÃO DEFINIDO",
    // while VinToDescStr leaves the value out. A known species is padded, 5 becoming "05-TRAÇÃO",
    // but an unknown 0 stays as "0".
    const Caso casos[] = {
        {tPagToDescStr(TtPag::tPag99, QStringLiteral("Vale da casa")), "Vale da casa"},
        {tPagToDescStr(TtPag::tPag99, QString()), "Outro"},
        {tPagToDescStr(TtPag::tPag01, QStringLiteral("ignorado")), "Dinheiro"},
        {tPagToDescStr(TtPag::tPag17), "PIX - Dinâmico"},
        {tPagToDescStr(TtPag::tPag24), "TEF - Book Transfer"},
        {tBandToDescStr(TtBand::tBand18), "JcB"},
        {tBandToDescStr(TtBand::tBand99), "Outros"},
        {tBandToDescStr(TtBand::tBandNenhum), ""},
        {indProcToDescStr(TindProc::indProc3), "SECEX / RFB"},
        {ModalidadeFreteToDescStr(TpcnModalidadeFrete::mfContaEmitente, TpcnVersaoDF::ve400), "0 - REMETENTE"},
        {ModalidadeFreteToDescStr(TpcnModalidadeFrete::mfContaEmitente, TpcnVersaoDF::ve310), "0 - EMITENTE"},
        {ModalidadeFreteToDescStr(TpcnModalidadeFrete::mfSemFrete, TpcnVersaoDF::ve400), "9 - SEM FRETE"},
        {TipoOperacaoToDescStr(TpcnTipoOperacao::toOutros), "0-OUTROS"},
        {CondicaoVeiculoToDescStr(TpcnCondicaoVeiculo::cvSemiAcabado), "3-SEMI-ACABADO"},
        {TipoArmaToDescStr(TpcnTipoArma::taUsoRestrito), "1-USO RESTRITO"},
        {RestricaoVeiculoToDescStr(9), "9-OUTRAS"},
        {RestricaoVeiculoToDescStr(5), "5NÃO DEFINIDO"},
        {CorDenatranToDescStr(QStringLiteral("07")), "07-GRENÁ"},
        {CorDenatranToDescStr(QStringLiteral("abc")), "abcNÃO DEFINIDA"},
        {CorDenatranToDescStr(QStringLiteral("17")), "17NÃO DEFINIDA"},
        {VinToDescStr(QStringLiteral("R")), "R-REMARCADO"},
        {VinToDescStr(QStringLiteral("n")), "NÃO DEFINIDA"},
        {EspecieVeiculoToDescStr(5), "05-TRAÇÃO"},
        {EspecieVeiculoToDescStr(0), "0NÃO DEFINIDA"},
        {TipoVeiculoToDescStr(26), "26-MOTOR-CASA"},
        {TipoVeiculoToDescStr(27), "27NÃO DEFINIDO"},
        {CombustivelToDescStr(QStringLiteral("16")), "16-ÁLCOOL/GASOLINA"},
        {CombustivelToDescStr(QStringLiteral("27")), "27-ETANOL/ELÉTRICO"},
        {CombustivelToDescStr(QStringLiteral("X")), "XNÃO DEFINIDO"},
    };
    // The expected texts are narrow literals with accents, so they are read as UTF-8 before being
    // compared with the QString.
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, QString::fromUtf8(c.esperado)) << c.esperado;
}

}  // namespace n_fe_conversao_test
