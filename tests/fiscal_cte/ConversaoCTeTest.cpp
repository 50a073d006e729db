// Conversores do CT-e: códigos, leitura sem distinguir maiúsculas, textos do
// DACTE, tabelas que lançam e a camada de serviços.
#include "fiscal/cte/pcteConversaoCTe.h"

#include <gtest/gtest.h>

namespace conversao_c_te_test {

using namespace cte;

namespace {

// Ida e volta de cada valor de uma enumeração pelo código.
template <typename E, typename Escreve, typename Le>
void IdaEVolta(const std::vector<std::pair<E, const char*>>& casos, Escreve escreve, Le le)
{
    // Each pair is written and then read back. The flag starts as false, so a reader that forgets
    // to set it on success fails here.
    for (const auto& [valor, codigo] : casos) {
        EXPECT_EQ(escreve(valor), QString::fromUtf8(codigo)) << codigo;
        bool ok = false;
        EXPECT_EQ(le(ok, QString::fromUtf8(codigo)), valor) << codigo;
        EXPECT_TRUE(ok) << codigo;
    }
}

} // namespace

TEST(ConversaoCTe, CodigosDeIdaEVolta)
{
    using enum TpcteTipoServico;
    // The codes do not follow the position in a sequence: tsGTV is "9", while "5" belongs to no
    // service type. They have to come from a table and not from the enum number.
    IdaEVolta<TpcteTipoServico>({{tsNormal, "0"}, {tsMultimodal, "4"}, {tsTranspPessoas, "6"}, {tsGTV, "9"}},
        TipoServicoCTeToStr, StrToTipoServicoCTe);
    IdaEVolta<TpcteTipoCTe>({{TpcteTipoCTe::tcNormal, "0"}, {TpcteTipoCTe::tcGTVe, "4"},
                                {TpcteTipoCTe::tcSubstCTeSimpl, "6"}},
        TipoCTeToStr, StrToTipoCTe);
    // "-1" is an ordinary code in this table, so reading it succeeds and gives tdNaoInformado
    // instead of reporting a failure.
    IdaEVolta<TpcteTipoDataPeriodo>({{TpcteTipoDataPeriodo::tdNoPeriodo, "4"},
                                        {TpcteTipoDataPeriodo::tdNaoInformado, "-1"}},
        TipoDataPeriodoCTeToStr, StrToTipoDataPeriodoCTe);
    // These codes have two digits and are compared as text, so the leading zero of "00" is part of
    // the code.
    IdaEVolta<TpcteTipoDocumento>({{TpcteTipoDocumento::tdDeclaracao, "00"}, {TpcteTipoDocumento::tdCFeSAT, "59"},
                                      {TpcteTipoDocumento::tdOutros, "99"}},
        TipoDocumentoCTeToStr, StrToTipoDocumentoCTe);
    IdaEVolta<TpcteTipoDocumentoAnterior>({{TpcteTipoDocumentoAnterior::daBL, "13"},
                                              {TpcteTipoDocumentoAnterior::daOutros, "99"}},
        TipoDocumentoAnteriorCTeToStr, StrToTipoDocumentoAnteriorCTe);
    IdaEVolta<TpcteRspSeg>({{TpcteRspSeg::rsEmitenteCTe, "4"}, {TpcteRspSeg::rsTomadorServico, "5"}},
        RspSegCTeToStr, StrToRspSegCTe);
    IdaEVolta<TtpComp>({{TtpComp::tcCustodia, "1"}, {TtpComp::tcOutros, "6"}}, TpCompCTeToStr, StrToTpCompCTe);
    // The empty text is the code of crtNenhum. The round trip therefore expects success for an
    // empty string, unlike tables such as the one for Tomador, where it is a failure.
    IdaEVolta<TCRT>({{TCRT::crtNenhum, ""}, {TCRT::crtSimplesNacionalMEI, "4"}}, CRTCTeToStr, StrToCRTCTe);
    IdaEVolta<TtpFretamento>({{TtpFretamento::tfNenhum, ""}, {TtpFretamento::tpContinuo, "2"}},
        TpFretamentoCTeToStr, StrToTpFretamentoCTe);
    IdaEVolta<TVersaoCTe>({{TVersaoCTe::ve200, "2.00"}, {TVersaoCTe::ve400, "4.00"}}, VersaoCTeToStr,
        StrToVersaoCTe);
    IdaEVolta<TpUniMed>({{TpUniMed::umKG, "1"}, {TpUniMed::umUnidades, "5"}}, UniMedCTeToStr, StrToUniMedCTe);
}

// A failed read still returns a usable enum value, the one numbered 0. Callers must look at the
// flag, because the value alone is the same as a valid first entry.
TEST(ConversaoCTe, LeituraSemAcharDaOkFalsoEOPrimeiroValor)
{
    struct Caso {
        const char* texto;
        bool ok;
        int valor;
    };
    // Tomador: "7" não existe; "4" é tmOutros.
    for (const Caso& c : {Caso{"7", false, 0}, Caso{"4", true, 4}, Caso{"", false, 0}}) {
        // Starts as true so that the cases "7" and "" prove that the reader writes false itself.
        bool ok = true;
        EXPECT_EQ(int(StrToTomadorCTe(ok, QLatin1String(c.texto))), c.valor) << c.texto;
        EXPECT_EQ(ok, c.ok) << c.texto;
    }
    // One flag is shared by the calls below. The unknown "5" leaves it false, so the success that
    // follows for "n" shows that a reader also sets it back to true.
    bool ok = true;
    EXPECT_EQ(StrToTipoServicoCTe(ok, QStringLiteral("5")), TpcteTipoServico::tsNormal);
    EXPECT_FALSE(ok);
    // maiúsculas não contam
    EXPECT_EQ(StrToDirecaoCTe(ok, QStringLiteral("n")), TpcteDirecao::drNorte);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTipoPropriedadeCTe(ok, QStringLiteral("p")), TpcteTipoPropriedade::tpProprio);
    EXPECT_TRUE(ok);
    // texto vazio é um código válido onde a tabela o tem
    EXPECT_EQ(StrToCRTCTe(ok, QString()), TCRT::crtNenhum);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpFretamentoCTe(ok, QString()), TtpFretamento::tfNenhum);
    EXPECT_TRUE(ok);
    // valor fora da tabela escreve ""
    EXPECT_EQ(TomadorCTeToStr(TpcteTomador(99)), QString());
    // Writers have no flag to report a bad value, so both the code and the description of an
    // out-of-range number come out as an empty string.
    EXPECT_EQ(TomadorCTeToDescStr(TpcteTomador(99)), QString());
}

TEST(ConversaoCTe, TiposDoCTeDoisEscritoresIguais)
{
    // Compares the two writers with each other and not with fixed codes, so a value for which both
    // return the same wrong text would pass. The loop stops at tcSubstCTeSimpl, and an enumerator
    // added after it would need a new bound.
    for (int i = 0; i <= int(TpcteTipoCTe::tcSubstCTeSimpl); ++i)
        EXPECT_EQ(TipoCTeToStr(TpcteTipoCTe(i)), tpCTeToStr(TpcteTipoCTe(i)));
}

// The texts are compared exactly, with their own mix of case and accents: "ANULAÇÃO" has accents
// and "DESTINATARIO" has none. Tidying the spelling in the tables would change what is printed and
// break this test.
TEST(ConversaoCTe, TextosDoDacte)
{
    EXPECT_EQ(TipoCTeToDescStr(TpcteTipoCTe::tcAnulacao), QStringLiteral("ANULAÇÃO"));
    EXPECT_EQ(TipoCTeToDescStr(TpcteTipoCTe::tcSubstCTeSimpl), QStringLiteral("CTe Simplificado Substituto"));
    EXPECT_EQ(FormaPagamentoCTeToDescStr(TpcteFormaPagamento::fpAPagar), QStringLiteral("A PAGAR"));
    EXPECT_EQ(TipoServicoCTeToDescStr(TpcteTipoServico::tsIntermediario), QStringLiteral("REDESP. INTERMEDIÁRIO"));
    EXPECT_EQ(TipoServicoCTeToDescStr(TpcteTipoServico::tsGTV), QStringLiteral("GTV"));
    EXPECT_EQ(TomadorCTeToDescStr(TpcteTomador::tmDestinatario), QStringLiteral("DESTINATARIO"));
    EXPECT_EQ(RspSegCTeToDescStr(TpcteRspSeg::rsTomadorServico), QStringLiteral("TOMADOR SERVICO"));
    EXPECT_EQ(tpMotivoCTeToDescStr(TtpMotivo::tmNaoEncontrado), QStringLiteral("Não Encontrado"));
}

TEST(ConversaoCTe, ModelosEPrefixos)
{
    // Writing and reading are not symmetric here: moCTeSimp is written as "57", but "57" reads
    // back as moCTe. A simplified document cannot be recognised from its model code.
    EXPECT_EQ(ModeloCTeToStr(TModeloCTe::moCTeSimp), QStringLiteral("57"));
    bool ok = false;
    EXPECT_EQ(StrToModeloCTe(ok, QStringLiteral("57")), TModeloCTe::moCTe);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToModeloCTe(ok, QStringLiteral("64")), TModeloCTe::moGTVe);
    EXPECT_EQ(StrToModeloCTe(ok, QStringLiteral("67")), TModeloCTe::moCTeOS);
    // The unknown "58" returns the same moCTe as the valid "57", and just the flag tells them
    // apart.
    EXPECT_EQ(StrToModeloCTe(ok, QStringLiteral("58")), TModeloCTe::moCTe);
    EXPECT_FALSE(ok);
    // Unlike the codes, the prefixes are distinct for the four models: "CTe" and "CTeSimp"
    // separate the two that share 57.
    const std::pair<TModeloCTe, const char*> prefixos[] = {{TModeloCTe::moCTe, "CTe"}, {TModeloCTe::moGTVe, "GTVe"},
        {TModeloCTe::moCTeOS, "CTeOS"}, {TModeloCTe::moCTeSimp, "CTeSimp"}};
    for (const auto& [m, p] : prefixos) EXPECT_EQ(ModeloCTeToPrefixo(m), QLatin1String(p));
}

TEST(ConversaoCTe, ManuseioAereoEscritaELeituraDiferentes)
{
    // This writer gives unpadded digits, and an empty string for imPI966, while the reader below
    // wants "02". Text written here cannot in general be fed back to the reader; "99" is a form
    // both accept. The XML writer's air cargo test expects 02 and 11 for imAPCDEA and imPI966, so
    // the document does not carry this text as it stands.
    EXPECT_EQ(InfManuCTeToStr(TpInfManu::imAPCDEA), QStringLiteral("2"));
    EXPECT_EQ(InfManuCTeToStr(TpInfManu::imAAGA), QStringLiteral("9"));
    EXPECT_EQ(InfManuCTeToStr(TpInfManu::imPI966), QString());
    EXPECT_EQ(InfManuCTeToStr(TpInfManu::imOUTRO), QStringLiteral("99"));
    bool ok = false;
    EXPECT_EQ(StrToInfManuCTe(ok, QStringLiteral("02")), TpInfManu::imAPCDEA);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToInfManuCTe(ok, QStringLiteral("15")), TpInfManu::imPI970);
    EXPECT_EQ(StrToInfManuCTe(ok, QStringLiteral("99")), TpInfManu::imOUTRO);
    // Without the leading zero the code is not found, so the result falls back to imCEEAV and the
    // flag, true until now, turns false.
    EXPECT_EQ(StrToInfManuCTe(ok, QStringLiteral("2")), TpInfManu::imCEEAV);
    EXPECT_FALSE(ok);
}

// The three readers tested here take no flag and report unknown text by throwing EDoxException.
// Code calling them must be ready to catch it.
TEST(ConversaoCTe, TabelasConstantesLancamComTextoExato)
{
    EXPECT_EQ(StrToModeloNFCTe(QStringLiteral("04")), TpcteModeloNF::moNFProdutor);
    EXPECT_EQ(ModeloNFCTeToStr(TpcteModeloNF::moNF011AAvulsa), QStringLiteral("01"));
    // An empty string is an accepted code for the duct class and gives tcdNenhum without throwing.
    EXPECT_EQ(StrToClassDutoCTe(QString()), TclassDuto::tcdNenhum);
    EXPECT_EQ(StrToTpContratacaoCTe(QStringLiteral("3")), TtpContratacao::tcCapacidadeSaida);
    // The writer does not share the throwing behaviour of its reader: a value outside the table
    // gives an empty string.
    EXPECT_EQ(TpContratacaoCTeToStr(TtpContratacao(9)), QString());

    struct Caso {
        std::function<void()> chamada;
        const char* mensagem;
    };
    // The message holds the type name and the text as received. The input " 1" is not trimmed,
    // which is why two spaces follow the colon in its message. "1" likewise fails for the invoice
    // model, whose codes have two digits.
    const Caso casos[] = {
        {[] { StrToModeloNFCTe(QStringLiteral("1")); }, "Valor string inválido para TpcteModeloNF: 1"},
        {[] { StrToClassDutoCTe(QStringLiteral("4")); }, "Valor string inválido para TclassDuto: 4"},
        {[] { StrToTpContratacaoCTe(QStringLiteral(" 1")); }, "Valor string inválido para TtpContratacao:  1"},
    };
    for (const Caso& c : casos) {
        try {
            c.chamada();
            // Reached when the call returns normally. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "não lançou: " << c.mensagem;
        } catch (const EDoxException& e) {
            EXPECT_EQ(e.Mensagem(), QString::fromUtf8(c.mensagem));
        }
    }
}

TEST(ConversaoCTe, VersoesEModais)
{
    bool ok = true;
    // 3.5 is not rounded to a neighbouring version. It gives ve200 with the flag false, the same
    // enum value that a valid 2 gives with the flag true.
    EXPECT_EQ(DblToVersaoCTe(ok, 3.5), TVersaoCTe::ve200);
    EXPECT_FALSE(ok);
    EXPECT_EQ(DblToVersaoCTe(ok, 4), TVersaoCTe::ve400);
    EXPECT_TRUE(ok);
    EXPECT_EQ(DblToVersaoCTe(ok, 2), TVersaoCTe::ve200);
    EXPECT_TRUE(ok);
    EXPECT_EQ(VersaoCTeToDbl(TVersaoCTe::ve300), 3.0);
    EXPECT_EQ(VersaoModalCTeToStr(TVersaoCTe::ve400, TModal::mdAereo), QStringLiteral("4.00"));
    EXPECT_EQ(VersaoModalCTeToStr(TVersaoCTe::ve200, TModal::mdMultimodal), QStringLiteral("2.00"));
    // A modal number outside the table gives an empty version, even though ve400 itself is valid.
    EXPECT_EQ(VersaoModalCTeToStr(TVersaoCTe::ve400, TModal(6)), QString());
}

TEST(ConversaoCTe, ServicosEEsquemas)
{
    EXPECT_EQ(LayOutToServico(TLayOutCTe::LayCTeConsulta), QStringLiteral("CTeConsultaProtocolo"));
    EXPECT_EQ(LayOutToServico(TLayOutCTe::LayCTeRecepcaoSimp), QStringLiteral("CTeRecepcaoSimp"));
    // The QR code layout has no service name, and its schema is schErro. That schema has the text
    // "Erro", so a test for an empty schema name would not detect it.
    EXPECT_EQ(LayOutToServico(TLayOutCTe::LayCTeURLQRCode), QString());
    EXPECT_EQ(LayOutToSchema(TLayOutCTe::LayCTeURLQRCode), TSchemaCTe::schErro);
    EXPECT_EQ(SchemaCTeToStr(TSchemaCTe::schErro), QStringLiteral("Erro"));
    bool ok = false;
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("RecepcaoEventoAN")), TLayOutCTe::LayCTeEventoAN);
    EXPECT_TRUE(ok);
    // An unknown service name falls back to LayCTeRecepcao, which is also a real layout, so the
    // flag must be checked before the result is used.
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("Nada")), TLayOutCTe::LayCTeRecepcao);
    EXPECT_FALSE(ok);

    const std::pair<TLayOutCTe, const char*> esquemas[] = {{TLayOutCTe::LayCTeRecepcaoSinc, "CTe"},
        {TLayOutCTe::LayCTeRetRecepcao, "consReciCTe"}, {TLayOutCTe::LayCTeCancelamento, "cancCTe"},
        {TLayOutCTe::LayCTeEventoAN, "EventoCTe"}, {TLayOutCTe::LayCTeRecepcaoOS, "CTeOS"},
        {TLayOutCTe::LayCTeRecepcaoGTVe, "GTVe"}, {TLayOutCTe::LayCTeStatusServico, "consStatServCTe"}};
    // Chains the two conversions, so a wrong entry in either table shows up as a wrong schema
    // name.
    for (const auto& [l, nome] : esquemas) EXPECT_EQ(SchemaCTeToStr(LayOutToSchema(l)), QLatin1String(nome));
    EXPECT_EQ(SchemaCTeToStr(TSchemaCTe::schevCCeCTe), QStringLiteral("evCCeCTe"));
    EXPECT_EQ(SchemaCTeToStr(TSchemaCTe::schevCancVincPgto), QStringLiteral("evCancVincPgto"));
}

TEST(ConversaoCTe, EventosPeloRegistroComum)
{
    const std::pair<const char*, TDoxTipoEvento> casos[] = {{"110110", TDoxTipoEvento::teCCe},
        {"110111", TDoxTipoEvento::teCancelamento}, {"610110", TDoxTipoEvento::tePrestDesacordo},
        {"310611", TDoxTipoEvento::teMDFeCancelado2}, {"510630", TDoxTipoEvento::teRegistroPassagemMDFe},
        {"110301", TDoxTipoEvento::teCancVinculoPgto}};
    for (const auto& [codigo, tipo] : casos) {
        bool ok = false;
        EXPECT_EQ(StrToTpEventoCTe(ok, QLatin1String(codigo)), tipo) << codigo;
        EXPECT_TRUE(ok);
        // Cleared again, otherwise the true left by the first reader would hide a second reader
        // that does not set it.
        ok = false;
        EXPECT_EQ(StrToTpEventoDFe(ok, QLatin1String(codigo), QStringLiteral("CTe")), tipo) << codigo;
        EXPECT_TRUE(ok);
    }
    bool ok = true;
    // An unmapped event code gives teNaoMapeado, a value of its own, and not the first entry as in
    // the other flag-based readers.
    EXPECT_EQ(StrToTpEventoCTe(ok, QStringLiteral("310620")), TDoxTipoEvento::teNaoMapeado);
    EXPECT_FALSE(ok);
}

}  // namespace conversao_c_te_test
