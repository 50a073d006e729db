// Códigos das enumerações do MDF-e, serviços, schemas e versões.
#include "fiscal/mdfe/DoxMDFe.Conversao.h"

#include <gtest/gtest.h>

namespace md_fe_conversao_test {

using namespace mdfe;

namespace {

// Ida e volta de todos os valores e os códigos esperados, na ordem.
template <typename E>
void Confere(const char* nome, QString (*escreve)(E), E (*le)(bool&, const QString&),
    std::initializer_list<const char*> codigos)
{
    // Codes are matched to values by position, so the enumeration must start at zero without gaps
    // and the list must follow its order. With {"1", "2", "3"}, value 0 writes "1" and value 2
    // writes "3"; the loop ends with i at 3, the first value past the table.
    int i = 0;
    for (const char* c : codigos) {
        const E v = E(i++);
        // The counter has already moved on, so the message subtracts one to name the value being
        // tested.
        EXPECT_EQ(escreve(v), QString::fromUtf8(c)) << nome << " valor " << i - 1;
        bool ok = false;
        // Reads the code back and compares as integers, which also lets a failure print the number
        // of the value.
        EXPECT_EQ(int(le(ok, QString::fromUtf8(c))), int(v)) << nome << " código " << c;
        EXPECT_TRUE(ok) << nome << " código " << c;
    }
    // Um valor além da tabela escreve vazio.
    EXPECT_EQ(escreve(E(i)), QString()) << nome;
}

template <typename E>
void Recusa(const char* nome, E (*le)(bool&, const QString&), const char* codigo)
{
    // Starts as true so that the reader has to clear it. A refused code also returns value 0,
    // which is a real member of these enumerations, so a caller must look at ok and not at the
    // result alone.
    bool ok = true;
    EXPECT_EQ(int(le(ok, QString::fromUtf8(codigo))), 0) << nome << " código " << codigo;
    EXPECT_FALSE(ok) << nome << " código " << codigo;
}

} // namespace

TEST(MDFeConversao, CodigosDeTodasAsEnumeracoes)
{
    Confere("TpEmitente", &TpEmitenteToStr, &StrToTpEmitente, {"1", "2", "3"});
    Confere("Modal", &ModalMDFeToStr, &StrToModalMDFe, {"1", "2", "3", "4"});
    Confere("Transportador", &TransportadorToStr, &StrToTransportador, {"0", "1", "2", "3"});
    Confere("RspSeg", &RspSegMDFeToStr, &StrToRspSegMDFe, {"1", "2"});
    Confere("Carga", &CargaToStr, &StrToCarga,
        {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"});
    Confere("IndPag", &IndPagToStr, &StrToIndPag, {"0", "1"});
    Confere("Comp", &CompToStr, &StrToComp, {"01", "02", "03", "04", "99"});
    // An empty code is a valid entry here, in the second position, while in the tables below it
    // comes first. Reading an empty text therefore succeeds for these types.
    Confere("IndAltoDesemp", &IndAltoDesempToStr, &StrToIndAltoDesemp, {"1", ""});
    Confere("tpValePed", &tpValePedToStr, &StrTotpValePed, {"", "01", "02", "03", "04"});
    // The codes skip 03, 05 and 09, so the number in the code is not the position: "06" is value
    // 3.
    Confere("categCombVeic", &categCombVeicToStr, &StrTocategCombVeic,
        {"", "02", "04", "06", "07", "08", "10", "11", "12", "13", "14"});
    Confere("tpAntecip", &tpAntecipToStr, &StrTotpAntecip, {"", "0", "1", "2"});

    EXPECT_EQ(RspSegMDFeToDescStr(TRspSegMDFe::rsEmitente), QStringLiteral("EMITENTE"));
    EXPECT_EQ(RspSegMDFeToDescStr(TRspSegMDFe::rsTomadorServico), QStringLiteral("TOMADOR SERVICO"));
    // One past the last member gives an empty description, as with the codes.
    EXPECT_EQ(RspSegMDFeToDescStr(TRspSegMDFe(2)), QString());
}

TEST(MDFeConversao, CodigosRecusados)
{
    Recusa("Carga", &StrToCarga, "13");
    // The leading zero is part of the code: "01" is accepted and "1" is not.
    Recusa("Carga", &StrToCarga, "1");
    Recusa("Comp", &StrToComp, "05");
    Recusa("categCombVeic", &StrTocategCombVeic, "03");
    // Codes missing from the middle of the table must be refused and not rounded to a neighbour.
    Recusa("categCombVeic", &StrTocategCombVeic, "05");
    Recusa("categCombVeic", &StrTocategCombVeic, "09");
    // Spaces are not trimmed before the comparison.
    Recusa("Modal", &StrToModalMDFe, " 1");
    // Unlike the tables that have an empty entry, this one refuses an empty text.
    Recusa("Transportador", &StrToTransportador, "");
    Recusa("IndPag", &StrToIndPag, "2");

    // Sem distinguir maiúsculas.
    bool ok = false;
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("mdfeconsultaprotocolo")), TLayOutMDFe::LayMDFeConsulta);
    EXPECT_TRUE(ok);
}

TEST(MDFeConversao, ServicosSchemasEEventos)
{
    // Two layouts share the MDFe schema, so a schema does not identify its layout. The last two
    // are addresses rather than services: they have an empty name and the error schema.
    const std::vector<std::tuple<TLayOutMDFe, const char*, TSchemaMDFe>> casos = {
        {TLayOutMDFe::LayMDFeRecepcao, "MDFeRecepcao", TSchemaMDFe::schMDFe},
        {TLayOutMDFe::LayMDFeRetRecepcao, "MDFeRetRecepcao", TSchemaMDFe::schconsReciMDFe},
        {TLayOutMDFe::LayMDFeConsulta, "MDFeConsultaProtocolo", TSchemaMDFe::schconsSitMDFe},
        {TLayOutMDFe::LayMDFeStatusServico, "MDFeStatusServico", TSchemaMDFe::schconsStatServMDFe},
        {TLayOutMDFe::LayMDFeEvento, "RecepcaoEvento", TSchemaMDFe::schEventoMDFe},
        {TLayOutMDFe::LayMDFeConsNaoEnc, "MDFeConsNaoEnc", TSchemaMDFe::schconsMDFeNaoEnc},
        {TLayOutMDFe::LayMDFeDistDFeInt, "MDFeDistDFeInt", TSchemaMDFe::schdistDFeInt},
        {TLayOutMDFe::LayMDFeRecepcaoSinc, "MDFeRecepcaoSinc", TSchemaMDFe::schMDFe},
        {TLayOutMDFe::LayMDFeURLQRCode, "", TSchemaMDFe::schErro},
        {TLayOutMDFe::LayURLConsultaMDFe, "", TSchemaMDFe::schErro},
    };
    for (const auto& [layout, servico, schema] : casos) {
        EXPECT_EQ(LayOutToServico(layout), QString::fromLatin1(servico));
        EXPECT_EQ(LayOutToSchema(layout), schema) << servico;
        // Skips the empty names when reading back: two layouts have one, so there is no single
        // answer, and an empty name is refused below.
        if (*servico) {
            bool ok = false;
            EXPECT_EQ(ServicoToLayOut(ok, QString::fromLatin1(servico)), layout);
            EXPECT_TRUE(ok);
        }
    }
    bool ok = true;
    // The returned layout is ignored, since just the cleared flag has a meaning for an unknown
    // service.
    ServicoToLayOut(ok, QString());
    EXPECT_FALSE(ok);

    // The text is the name of the member without its "sch" prefix, with upper and lower case kept
    // as they are.
    EXPECT_EQ(SchemaMDFeToStr(TSchemaMDFe::schconsSitMDFe), QStringLiteral("consSitMDFe"));
    EXPECT_EQ(SchemaMDFeToStr(TSchemaMDFe::schmdfeModalRodoviario), QStringLiteral("mdfeModalRodoviario"));
    EXPECT_EQ(SchemaMDFeToStr(TSchemaMDFe::schevAlteracaoPagtoServMDFe), QStringLiteral("evAlteracaoPagtoServMDFe"));
    EXPECT_EQ(SchemaMDFeToStr(TSchemaMDFe::schMDFe), QStringLiteral("MDFe"));

    const std::vector<std::pair<const char*, TDoxTipoEvento>> eventos = {
        {"110111", TDoxTipoEvento::teCancelamento}, {"110112", TDoxTipoEvento::teEncerramento},
        {"110114", TDoxTipoEvento::teInclusaoCondutor}, {"110115", TDoxTipoEvento::teInclusaoDFe},
        {"110116", TDoxTipoEvento::tePagamentoOperacao}, {"310112", TDoxTipoEvento::teEncerramentoFisco},
        {"510620", TDoxTipoEvento::teRegistroPassagemBRId}, {"110117", TDoxTipoEvento::teConfirmaServMDFe},
        {"110118", TDoxTipoEvento::teAlteracaoPagtoServMDFe},
    };
    for (const auto& [codigo, tipo] : eventos) {
        // Cleared on each turn so that a success left over from the previous code cannot hide a
        // failure.
        ok = false;
        EXPECT_EQ(StrToTpEventoMDFe(ok, QString::fromLatin1(codigo)), tipo) << codigo;
        EXPECT_TRUE(ok);
        // A maquinaria comum de eventos conhece os códigos do MDF-e.
        ok = false;
        EXPECT_EQ(StrToTpEventoDFe(ok, QString::fromLatin1(codigo), QStringLiteral("MDFe")), tipo) << codigo;
        EXPECT_TRUE(ok);
    }
    ok = true;
    // An unknown event has a value of its own, teNaoMapeado, unlike the readers checked by Recusa,
    // which fall back to value 0.
    EXPECT_EQ(StrToTpEventoMDFe(ok, QStringLiteral("110110")), TDoxTipoEvento::teNaoMapeado);
    EXPECT_FALSE(ok);
}

TEST(MDFeConversao, Versoes)
{
    // Both modals tested write the version with two decimals.
    EXPECT_EQ(VersaoModalToStr(TVersaoMDFe::ve300, TModalMDFe::moFerroviario), QStringLiteral("3.00"));
    EXPECT_EQ(VersaoModalToStr(TVersaoMDFe::ve100, TModalMDFe::moRodoviario), QStringLiteral("1.00"));
    // A value outside the enumeration gives an empty text here and 0.0 in the numeric conversion
    // below.
    EXPECT_EQ(VersaoModalToStr(TVersaoMDFe(7), TModalMDFe::moRodoviario), QString());
    EXPECT_EQ(VersaoMDFeToDbl(TVersaoMDFe::ve100), 1.0);
    EXPECT_EQ(VersaoMDFeToDbl(TVersaoMDFe::ve300), 3.0);
    EXPECT_EQ(VersaoMDFeToDbl(TVersaoMDFe(7)), 0.0);

    // The numbers 1.0 and 3.0 are recognised. Others, even a close one such as 3.1, return ve100
    // with the flag false, so ve100 alone does not prove that version 1.00 was read.
    const std::vector<std::tuple<double, TVersaoMDFe, bool>> casos = {
        {1.0, TVersaoMDFe::ve100, true}, {3.0, TVersaoMDFe::ve300, true}, {3.1, TVersaoMDFe::ve100, false},
        {0.0, TVersaoMDFe::ve100, false}, {2.0, TVersaoMDFe::ve100, false}};
    for (const auto& [numero, versao, esperado] : casos) {
        // Starts with the opposite of the expected result, so the conversion has to write the flag
        // both when it succeeds and when it fails.
        bool ok = !esperado;
        EXPECT_EQ(DblToVersaoMDFe(ok, numero), versao) << numero;
        EXPECT_EQ(ok, esperado) << numero;
    }
}

}  // namespace md_fe_conversao_test
