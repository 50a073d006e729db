/*
 * Checks the converters between enum values and the short codes used in fiscal documents, in both
 * directions and on bad input. A round-trip helper walks whole enums, while tables of literal
 * codes catch a table that is consistent with itself but wrong. Strict readers throw, and their
 * messages are compared through a helper that turns the exception into text; the older readers
 * report through a bool and fall back to a value. The registry of event converters is shared by
 * the process, so what one test registers there stays for the rest of the run.
 */
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/pcnConversao.h"
#include "fiscal/nfe/pcnConversaoNFe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Ida e volta de todos os valores de uma enumeração (pega tabela desalinhada
// ou com tamanho errado): o leitor devolve o valor que o escritor escreveu.
template <typename E>
void IdaEVolta(int quantidade, QString (*escreve)(E), E (*le)(const QString&), const char* nome)
{
    // The enum must be numbered from zero without gaps, because each value is built from the loop
    // counter.
    for (int i = 0; i < quantidade; ++i) {
        const E v = E(i);
        const QString codigo = escreve(v);
        // The numbers are compared instead of the enum values, so a failure shows the position in
        // the table. An exception from the reader is not caught here: it ends the calling test,
        // and the families after it are not checked.
        EXPECT_EQ(int(le(codigo)), i) << nome << " valor " << i << " código " << codigo.toStdString();
    }
    // One past the end must write empty text. This also catches a count that is too small, since
    // the writer would then still return a real code for this position.
    EXPECT_EQ(escreve(E(quantidade)), QString()) << nome << ": valor fora da tabela";
}

// Runs the function and returns the message of the EDoxException it throws, or a marker text when
// nothing is thrown, so both outcomes can be compared as strings. Exceptions of other types pass
// through to the test.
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

// Each count must equal the number of values in the enum, so adding a value means raising its
// count here. TCSTIcms cannot join this list: cst10 and cstPart10 both write "10", so its codes do
// not lead back to a single value.
TEST(ConversaoDFe, IdaEVoltaDeCadaFamilia)
{
    IdaEVolta<TDoxTipoImpressao>(7, TipoImpressaoToStr, StrToTipoImpressao, "TipoImpressao");
    IdaEVolta<TDoxTipoEmissao>(9, TipoEmissaoToStr, StrToTipoEmissao, "TipoEmissao");
    // With a count of 2, values 0 and 1 must survive the round trip and value 2 must write empty
    // text.
    IdaEVolta<TDoxTipoAmbiente>(2, TipoAmbienteToStr, StrToTipoAmbiente, "TipoAmbiente");
    IdaEVolta<TDoxProcessoEmissao>(5, ProcessoEmissaoToStr, StrToProcessoEmissao, "ProcessoEmissao");
    IdaEVolta<TModal>(6, ModalToStr, StrToModal, "Modal");
    IdaEVolta<TIndicador>(2, IndicadorToStr, StrToIndicador, "Indicador");
    IdaEVolta<TIndicadorEx>(3, IndicadorExToStr, StrToIndicadorEx, "IndicadorEx");
    IdaEVolta<TTipoNFe>(2, TipoNFeToStr, StrToTipoNFe, "TipoNFe");
    // One of the eleven values, oeVazio, writes empty text, so the reader has to accept an empty
    // string for this family.
    IdaEVolta<TOrigemMercadoria>(11, OrigemMercadoriaToStr, StrToOrigemMercadoria, "OrigemMercadoria");
    IdaEVolta<TCSOSNIcms>(11, CSOSNIcmsToStr, StrToCSOSNIcms, "CSOSNIcms");
    IdaEVolta<TCSTPis>(33, CSTPisToStr, StrToCSTPis, "CSTPis");
    IdaEVolta<TCSTCofins>(33, CSTCofinsToStr, StrToCSTCofins, "CSTCofins");
    IdaEVolta<TTipoRodado>(7, TipoRodadoToStr, StrToTipoRodado, "TipoRodado");
    IdaEVolta<TTipoCarroceria>(6, TipoCarroceriaToStr, StrToTipoCarroceria, "TipoCarroceria");
    IdaEVolta<TtpIntegra>(3, tpIntegraToStr, StrTotpIntegra, "tpIntegra");
    IdaEVolta<TUnidTransp>(7, UnidTranspToStr, StrToUnidTransp, "UnidTransp");
    IdaEVolta<TUnidCarga>(4, UnidCargaToStr, StrToUnidCarga, "UnidCarga");
    IdaEVolta<TtpProp>(3, tpPropToStr, StrTotpProp, "tpProp");
    IdaEVolta<TUnidMed>(6, UnidMedToStr, StrToUnidMed, "UnidMed");
    IdaEVolta<TTipoNavegacao>(2, TipoNavegacaoToStr, StrToTipoNavegacao, "TipoNavegacao");
    IdaEVolta<TindIEDest>(3, indIEDestToStr, StrToindIEDest, "indIEDest");
    IdaEVolta<TRegTribISSQN>(7, RegTribISSQNToStr, StrToRegTribISSQN, "RegTribISSQN");
    IdaEVolta<TindIncentivo>(2, indIncentivoToStr, StrToindIncentivo, "indIncentivo");
    IdaEVolta<TtpNFDebito>(9, tpNFDebitoToStr, StrTotpNFDebito, "tpNFDebito");
    IdaEVolta<TtpEnteGov>(7, tpEnteGovToStr, StrTotpEnteGov, "tpEnteGov");
    IdaEVolta<TtpOperGov>(5, tpOperGovToStr, StrTotpOperGov, "tpOperGov");
    IdaEVolta<TCSTIBSCBS>(19, CSTIBSCBSToStr, StrToCSTIBSCBS, "CSTIBSCBS");
    IdaEVolta<TcCredPres>(14, cCredPresToStr, StrTocCredPres, "cCredPres");
    IdaEVolta<TIndAceitacao>(2, IndAceitacaoToStr, StrToIndAceitacao, "IndAceitacao");
    IdaEVolta<TTpCredPresIBSZFM>(6, TpCredPresIBSZFMToStr, StrToTpCredPresIBSZFM, "TpCredPresIBSZFM");
    IdaEVolta<TtpALCZFMCBS>(2, tpALCZFMCBSToStr, StrTotpALCZFMCBS, "tpALCZFMCBS");
}

// Pins literal codes. The round trip alone would still pass if two entries were swapped for writer
// and reader alike.
TEST(ConversaoDFe, CodigosEscritos)
{
    // The converted text is stored when the table is built, so all the conversions run before the
    // first comparison.
    struct Caso { QString obtido; const char* esperado; };
    const Caso casos[] = {
        {TipoAmbienteToStr(TDoxTipoAmbiente::taHomologacao), "2"},
        {TipoImpressaoToStr(TDoxTipoImpressao::tiSimplificadoTipo2), "6"},
        {TipoEmissaoToStr(TDoxTipoEmissao::teOffLine), "9"},
        {ModalToStr(TModal::mdRodoviario), "01"},
        {IndicadorToStr(TIndicador::tiNao), "0"},
        {OrigemMercadoriaToStr(TOrigemMercadoria::oeVazio), ""},
        {OrigemMercadoriaToStr(TOrigemMercadoria::oeNacionalConteudoImportacaoSuperior70), "8"},
        {CSTPisToStr(TCSTPis::pis49), "49"},
        {CSTCofinsToStr(TCSTCofins::cof75), "75"},
        {CSTCofinsToStr(TCSTCofins::cof99), "99"},
        {UnidMedToStr(TUnidMed::uM3), "00"},
        {indIEDestToStr(TindIEDest::inNaoContribuinte), "9"},
        {RegTribISSQNToStr(TRegTribISSQN::RTISSNenhum), "0"},
        {tpNFDebitoToStr(TtpNFDebito::tdDesenquadramentodoSN), "08"},
        {CSTIBSCBSToStr(TCSTIBSCBS::cst830), "830"},
        {cCredPresToStr(TcCredPres::cp13), "13"},
        {TpCredPresIBSZFMToStr(TTpCredPresIBSZFM::tcpSemCredito), "0"},
        {tpALCZFMCBSToStr(TtpALCZFMCBS::tpALCZFMCBSOpInd), "2"},
    };
    // An empty expected text matches both a null and an empty QString, since Qt treats the two as
    // equal when comparing.
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, QString::fromUtf8(c.esperado));
}

// Readers match the text exactly: "02" and " 2" are refused although "2" is valid, so there is no
// trimming and no dropping of zeros. Empty text also throws for the types tested here that have no
// empty value. The refused text must appear unchanged at the end of the message, even when it is
// "%1", which looks like a QString placeholder.
TEST(ConversaoDFe, LeitoresLancamComOTexto)
{
    // The call is kept as a function so that it throws inside MensagemDe and not while the table
    // is being built. The type name in the message is compared letter by letter, including
    // TCSTPIS, which is spelled unlike the enum.
    struct Caso { std::function<void()> f; const char* mensagem; };
    const Caso casos[] = {
        {[] { StrToTipoAmbiente(QStringLiteral("02")); }, "Valor string inválido para TDoxTipoAmbiente: 02"},
        {[] { StrToTipoAmbiente(QStringLiteral(" 2")); }, "Valor string inválido para TDoxTipoAmbiente:  2"},
        {[] { StrToTipoAmbiente(QString()); }, "Valor string inválido para TDoxTipoAmbiente: "},
        {[] { StrToModal(QString()); }, "Valor string inválido para TModal: "},
        {[] { StrToModal(QStringLiteral("1")); }, "Valor string inválido para TModal: 1"},
        {[] { StrToCSTPis(QStringLiteral("100")); }, "Valor string inválido para TCSTPIS: 100"},
        {[] { StrToCSTCofins(QStringLiteral("48")); }, "Valor string inválido para TCSTCofins: 48"},
        {[] { StrToCSTIcms(QStringLiteral("sn")); }, "Valor string inválido para TCSTIcms: sn"},
        {[] { StrToSituacaoDFe(QStringLiteral("5")); }, "Valor string inválido para TSituacaoDFe: 5"},
        {[] { StrTotpNFDebito(QStringLiteral("1")); }, "Valor string inválido para TtpNFDebito: 1"},
        {[] { StrToTpCredPresIBSZFM(QStringLiteral("5")); }, "Valor string inválido para TTpCredPresIBSZFM: 5"},
        {[] { StrTotpALCZFMCBS(QString()); }, "Valor string inválido para TtpALCZFMCBS: "},
        {[] { StrToIndAceitacao(QStringLiteral("%1")); }, "Valor string inválido para TIndAceitacao: %1"},
        {[] { StrToTipoEmissao(QStringLiteral("0")); }, "Valor string inválido para TDoxTipoEmissao: 0"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MensagemDe(c.f), QString::fromUtf8(c.mensagem));
}

// Where an enum has an empty or "none" value, empty text reads as that value instead of throwing.
TEST(ConversaoDFe, VazioEhONenhumOndeExiste)
{
    EXPECT_EQ(StrToIndicadorEx(QString()), TIndicadorEx::tieNenhum);
    EXPECT_EQ(StrToCSTIBSCBS(QString()), TCSTIBSCBS::cstNenhum);
    EXPECT_EQ(StrToOrigemMercadoria(QString()), TOrigemMercadoria::oeVazio);
    EXPECT_EQ(StrToCSOSNIcms(QString()), TCSOSNIcms::csosnVazio);
    EXPECT_EQ(StrTotpNFDebito(QString()), TtpNFDebito::tdNenhum);
    EXPECT_EQ(StrToCSTIcms(QString()), TCSTIcms::cstVazio);
    // "4" is accepted here, while the test of the throwing readers shows "5" being refused.
    EXPECT_EQ(StrToSituacaoDFe(QStringLiteral("4")), TSituacaoDFe::snEncerrado);
    // Starts from the value that the successful read below does not return, so that read has to
    // write the variable to pass.
    TDoxTipoAmbiente amb = TDoxTipoAmbiente::taProducao;
    EXPECT_FALSE(TryStrToTipoAmbiente(QStringLiteral("3"), amb));
    EXPECT_EQ(amb, TDoxTipoAmbiente::taProducao);   // valor intocado na falha
    EXPECT_TRUE(TryStrToTipoAmbiente(QStringLiteral("2"), amb));
    EXPECT_EQ(amb, TDoxTipoAmbiente::taHomologacao);
}

// Writing and reading are not inverse for this enum. The writer gives the bare code, while the
// reader tells the variants apart by a suffix: cstPart10 writes "10" but is read from "10part".
// cstICMSOutraUF writes "90" and is read from "91".
TEST(ConversaoDFe, CSTIcmsEscritoELido)
{
    // escrito is what the writer must return and lido is what the reader must accept for the same
    // value.
    struct Caso { TCSTIcms valor; const char* escrito; const char* lido; };
    const Caso casos[] = {
        {TCSTIcms::cstVazio, "", ""},
        {TCSTIcms::cst10, "10", "10"},
        {TCSTIcms::cstICMSOutraUF, "90", "91"},
        {TCSTIcms::cstICMSSN, "SN", "SN"},
        {TCSTIcms::cstPart10, "10", "10part"},
        {TCSTIcms::cstPart90, "90", "90part"},
        {TCSTIcms::cstRep41, "41", "41rep"},
        {TCSTIcms::cstRep60, "60", "60rep"},
        {TCSTIcms::cst61, "61", "61"},
        {TCSTIcms::cst74, "74", "74"},
        {TCSTIcms::cstPart20, "20", "20part"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(CSTIcmsToStr(c.valor), QString::fromUtf8(c.escrito)) << c.lido;
        EXPECT_EQ(StrToCSTIcms(QString::fromUtf8(c.lido)), c.valor) << c.lido;
    }
    // Fixes the numeric positions, so a value inserted ahead of these in the enum fails here
    // instead of silently shifting whatever is indexed by number.
    EXPECT_EQ(int(TCSTIcms::cstICMSOutraUF), 15);
    EXPECT_EQ(int(TCSTIcms::cstICMSSN), 16);
    EXPECT_EQ(int(TCSTIcms::cstPart20), 33);
    // A bare code shared by several values reads as the plain one. Writing cstPart10 and reading
    // the result back therefore gives cst10, and the variant is lost.
    EXPECT_EQ(StrToCSTIcms(QStringLiteral("10")), TCSTIcms::cst10);
    EXPECT_EQ(StrToCSTIcms(QStringLiteral("90")), TCSTIcms::cst90);
}

// Several codes share one group: 102, 103, 300 and 400 fall under "102", and 202 and 203 under
// "202". The other codes form their own group, and the empty value has none.
TEST(ConversaoDFe, GrupoDoCSOSN)
{
    struct Caso { TCSOSNIcms valor; const char* grupo; };
    const Caso casos[] = {
        {TCSOSNIcms::csosnVazio, ""}, {TCSOSNIcms::csosn101, "101"}, {TCSOSNIcms::csosn102, "102"},
        {TCSOSNIcms::csosn103, "102"}, {TCSOSNIcms::csosn300, "102"}, {TCSOSNIcms::csosn400, "102"},
        {TCSOSNIcms::csosn201, "201"}, {TCSOSNIcms::csosn202, "202"}, {TCSOSNIcms::csosn203, "202"},
        {TCSOSNIcms::csosn500, "500"}, {TCSOSNIcms::csosn900, "900"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CSOSNIcmsToGrupo(c.valor), QString::fromUtf8(c.grupo)) << c.grupo;
    // The form with an output parameter leaves the text alone when there is no group, unlike the
    // returning form, which gives empty text. A caller that reuses the variable keeps its previous
    // content.
    QString texto = QStringLiteral("anterior");
    CSOSNIcmsToGrupo(TCSOSNIcms::csosnVazio, texto);
    EXPECT_EQ(texto, QStringLiteral("anterior"));
    CSOSNIcmsToGrupo(TCSOSNIcms::csosn203, texto);
    EXPECT_EQ(texto, QStringLiteral("202"));
}

// Event codes are not unique, so the code alone does not identify the event: "110112" belongs to
// both teEncerramento and teCancSubst. The names are checked next to the codes because they
// separate such pairs.
TEST(ConversaoDFe, TiposDeEvento)
{
    // The size and the number of teCancVinculoPgto belong together: 96 entries numbered from zero
    // end at 95. A new event type changes the size and may shift the numbers.
    ASSERT_EQ(TodosTiposEvento().size(), 96u);
    EXPECT_EQ(int(TDoxTipoEvento::teCancVinculoPgto), 95);
    struct Caso { TDoxTipoEvento valor; const char* codigo; const char* nome; };
    const Caso casos[] = {
        {TDoxTipoEvento::teNaoMapeado, "-99999", "NaoMapeado"},
        {TDoxTipoEvento::teCCe, "110110", "CCe"},
        {TDoxTipoEvento::teEncerramento, "110112", "Encerramento"},
        {TDoxTipoEvento::teCancSubst, "110112", "CancelamentoPorSubstituicao"},
        {TDoxTipoEvento::teautorizadoRedespIntermed, "440140", "AutorizadoRedespIntermed"},
        {TDoxTipoEvento::teautorizadoServMultimodal, "440160", "AutorizadoServMultimodal"},
        {TDoxTipoEvento::teVinculoPgto, "110300", "VinculoPagamento"},
        {TDoxTipoEvento::teCTeAutorizado, "000000", "CTeAutorizado"},
        {TDoxTipoEvento::teAtualizacaoDataPrevisaoEntrega, "112150", "AtualizacaoDataPrevisaoEntrega"},
        {TDoxTipoEvento::teCancVinculoPgto, "110301", "CancVinculoPgto"},
    };
    for (const auto& c : casos) {
        // The plain and the Pcn functions must agree on each case, for the code and for the name.
        EXPECT_EQ(TipoEventoToStr(c.valor), QString::fromUtf8(c.codigo)) << c.nome;
        EXPECT_EQ(TipoEventoToStrPcn(c.valor), QString::fromUtf8(c.codigo)) << c.nome;
        EXPECT_EQ(TipoEventoToNome(c.valor), QString::fromUtf8(c.nome));
        EXPECT_EQ(TipoEventoToNomePcn(c.valor), QString::fromUtf8(c.nome));
    }
    // Os sete códigos repetidos, e nenhum outro.
    QMap<QString, int> contagem;
    // QMap creates a missing entry with zero, so the first sight of a code leaves it at 1 and any
    // further one raises it above 1.
    for (TDoxTipoEvento e : TodosTiposEvento())
        ++contagem[TipoEventoToStr(e)];
    QStringList repetidos;
    // QMap iterates in ascending key order, so the expected list must be sorted, and a code
    // appears once however many events share it.
    for (auto it = contagem.cbegin(); it != contagem.cend(); ++it)
        if (it.value() > 1)
            repetidos << it.key();
    EXPECT_EQ(repetidos, (QStringList{"110112", "110115", "110116", "110117", "240140", "240150", "240170"}));
}

// The reader accepts a schema file name as well as an enum name. "resNFe_v1.01.xsd" loses its
// version part and gains the "sch" prefix, giving "schresNFe"; a name that already has the prefix
// is taken as it is, and case does not matter.
TEST(ConversaoDFe, EsquemaDosDocumentosDistribuidos)
{
    struct Caso { const char* texto; TSchemaDFe esperado; };
    const Caso casos[] = {
        {"resNFe_v1.01.xsd", TSchemaDFe::schresNFe},
        {"resEvento_v1.01.xsd", TSchemaDFe::schresEvento},
        {"procNFe_v4.00.xsd", TSchemaDFe::schprocNFe},
        {"procEventoNFe_v1.00.xsd", TSchemaDFe::schprocEventoNFe},
        {"schresEvento", TSchemaDFe::schresEvento},
        {"RESNFE", TSchemaDFe::schresNFe},
        {"procCTeSimp_v4.00.xsd", TSchemaDFe::schprocCTeSimp},
    };
    for (const auto& c : casos)
        EXPECT_EQ(StrToSchemaDFe(QString::fromUtf8(c.texto)), c.esperado) << c.texto;
    // The message quotes the name after the version is cut and the prefix added, "schxyz", and not
    // the text that was passed in.
    EXPECT_EQ(MensagemDe([] { StrToSchemaDFe(QStringLiteral("xyz_v1.00.xsd")); }),
        QStringLiteral("\"schxyz\" não é um valor TSchemaDFe válido."));
    EXPECT_EQ(SchemaDFeToNome(TSchemaDFe::schprocGTVe), QStringLiteral("schprocGTVe"));
}

TEST(ConversaoDFe, BuscasGenericas)
{
    // "A" appears twice on purpose, to show which match each search returns.
    const QStringList textos{"A", "B", "A"};
    const std::vector<int> valores{1, 2, 3};
    bool ok = false;
    // The plain search returns the first match, index 0 with value 1, while the Pcn search below
    // returns the last, index 2 with value 3. Both ignore case.
    EXPECT_EQ(StrToValorLista(ok, QStringLiteral("a"), textos, valores), 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToValorListaPcn(ok, QStringLiteral("a"), textos, valores), 3);
    EXPECT_TRUE(ok);
    // Without a match both searches return the first value of the list, so only ok separates this
    // from a real hit on that value.
    EXPECT_EQ(StrToValorLista(ok, QStringLiteral("C"), textos, valores), 1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToValorListaPcn(ok, QStringLiteral("C"), textos, valores), 1);
    EXPECT_FALSE(ok);
    // With a repeated value the writer takes the last position: 2 is at indexes 0 and 1, and the
    // text at index 1 is "y".
    EXPECT_EQ(ValorListaToStr(2, QStringList{"x", "y"}, std::vector<int>{2, 2}), QStringLiteral("y"));
    EXPECT_EQ(ValorListaToStrPcn(9, QStringList{"x", "y"}, std::vector<int>{2, 2}), QString());
    // Lista de textos mais curta que a de valores: não lê fora da lista.
    EXPECT_EQ(ValorListaToStr(3, QStringList{"x"}, std::vector<int>{1, 3}), QString());
    // Acentos e maiúsculas na comparação sem distinção de caixa.
    EXPECT_EQ(StrToValorListaPcn(ok, QStringLiteral("ÁGUA"), QStringList{"água"}, std::vector<int>{7}), 7);
    EXPECT_TRUE(ok);
}

// The Pcn readers report failure through ok and do not throw, so a caller has to test ok before
// using the value.
TEST(ConversaoDFe, ConversoresAntigos)
{
    bool ok = false;
    EXPECT_EQ(StrToTipoAmbientePcn(ok, QStringLiteral("2")), TDoxTipoAmbiente::taHomologacao);
    EXPECT_TRUE(ok);
    // An unknown code returns taProducao, a usable value. ok is still true from the previous call,
    // so this also proves that a failure clears it.
    EXPECT_EQ(StrToTipoAmbientePcn(ok, QStringLiteral("7")), TDoxTipoAmbiente::taProducao);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToModalPcn(ok, QStringLiteral("06")), TModal::mdMultimodal);
    EXPECT_TRUE(ok);
    EXPECT_EQ(TipoAmbienteToStrPcn(TDoxTipoAmbiente::taProducao), QStringLiteral("1"));
    EXPECT_EQ(TipoEmissaoToStrPcn(TDoxTipoEmissao::teSVCSP), QStringLiteral("8"));
    EXPECT_EQ(ModalToStrPcn(TModal::mdDutoviario), QStringLiteral("05"));

    EXPECT_EQ(ModalToDescricao(TModal::mdAquaviario), QStringLiteral("AQUAVIÁRIO"));
    EXPECT_EQ(UnidMedToDescricao(TUnidMed::uUNIDADE), QStringLiteral("UND"));
    // 9 lies outside the six values of the enum, and the description falls back to a fixed text.
    EXPECT_EQ(UnidMedToDescricao(TUnidMed(9)), QStringLiteral("NÃO DEFINIDO"));
    EXPECT_EQ(CSTIcmsToDescricao(TCSTIcms::cstVazio), QStringLiteral("VAZIO"));
    EXPECT_EQ(CSTIcmsToDescricao(TCSTIcms::cst80),
        QStringLiteral("80 - RESPONSABILIDADE DO RECOLHIMENTO DO ICMS ATRIBUÍDO AO TOMADOR OU 3° POR ST"));
    EXPECT_EQ(CSTIcmsToDescricao(TCSTIcms::cst61),
        QStringLiteral("61 - Tributação monofásica sobre combustíveis cobrada anteriormente"));
    EXPECT_TRUE(CSTIcmsToDescricao(TCSTIcms::cst72).startsWith(QStringLiteral("72")));
}

TEST(ConversaoDFe, RegistroDeConversoresDeEvento)
{
    // O conversor da NF-e fica sob "NFe" (registrado ao carregar; de novo não muda
    // nada); outro sob "nfe" é ignorado.
    RegistrarConversorEventoNFe();
    // This converter would answer teCCe for any code. Getting teCancSubst below proves that the
    // first registration is kept and that document names are compared without regard to case.
    RegistrarConversorEvento([](bool& ok, const QString&) { ok = true; return TDoxTipoEvento::teCCe; },
        QStringLiteral("nfe"));
    bool ok = false;
    // The same code has a different meaning per document: teCancSubst here, teEncerramento in the
    // converter registered further down.
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110112"), QStringLiteral("nfe")), TDoxTipoEvento::teCancSubst);
    EXPECT_TRUE(ok);

    // Documento sem conversor.
    ok = true;
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("110112"), QStringLiteral("BPE")), TDoxTipoEvento::teNaoMapeado);
    EXPECT_FALSE(ok);

    // Conversor próprio de um documento de teste, com uso de várias threads.
    RegistrarConversorEvento(
        [](bool& ok2, const QString& codigo) {
            ok2 = codigo == QLatin1String("110112");
            return ok2 ? TDoxTipoEvento::teEncerramento : TDoxTipoEvento::teNaoMapeado;
        },
        QStringLiteral("TesteMDF"));
    // The threads only count failures, and the single check is made after they end.
    std::atomic<int> erros{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it, while erros is shared by
        // reference and outlives the threads.
        threads.emplace_back([&erros, t] {
            for (int i = 0; i < 500; ++i) {
                // Each thread cycles through ten names of its own, for example OUTRO2000 to
                // OUTRO2009 when t is 2. The first ten rounds add entries while other threads look
                // up, and the later ones take the path of a name already registered.
                RegistrarConversorEvento(nullptr, QStringLiteral("OUTRO%1").arg(t * 1000 + i % 10));
                bool k = false;
                if (StrToTpEventoDFe(k, QStringLiteral("110112"), QStringLiteral("testemdf"))
                        != TDoxTipoEvento::teEncerramento || !k)
                    ++erros;
            }
        });
    }
    // Joining comes before the counter is read, and destroying a thread that was not joined would
    // end the program.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(erros.load(), 0);
    // Um conversor vazio registrado responde como não mapeado.
    ok = true;
    // OUTRO0 was registered by thread 0 in its first round, so this check depends on the loop
    // above.
    EXPECT_EQ(StrToTpEventoDFe(ok, QStringLiteral("1"), QStringLiteral("OUTRO0")), TDoxTipoEvento::teNaoMapeado);
    EXPECT_FALSE(ok);
}

// The two lists run in parallel: the position of a state in one is the position of its code in the
// other. Reordering one alone would break the lookup of SP, which must give 35.
TEST(ConversaoDFe, ListaDeUFs)
{
    // The sizes are asserted first because first() and last() need a list that is not empty.
    ASSERT_EQ(SiglasUF().size(), 27);
    ASSERT_EQ(CodigosIBGEUF().size(), 27);
    EXPECT_EQ(SiglasUF().first(), QStringLiteral("AC"));
    EXPECT_EQ(CodigosIBGEUF().first(), 12);
    EXPECT_EQ(SiglasUF().last(), QStringLiteral("TO"));
    EXPECT_EQ(CodigosIBGEUF().last(), 17);
    EXPECT_EQ(CodigosIBGEUF().at(SiglasUF().indexOf(QStringLiteral("SP"))), 35);
}
