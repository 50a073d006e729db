/*
 * Converts the MDF-e enumerations to and from the codes used in the XML. Most conversions share
 * one path: a constant table pairs a list of texts with the enumerators in declaration order, and
 * the small public functions pass it to ValorListaToStr or StrToValorLista. Event codes use two
 * explicit parallel lists instead, and their reader is registered under "MDFe" while the program's
 * static objects are being built. Layouts map to a service name through a table and to a schema
 * through a switch, and versions are converted by direct comparison. Readers report failure only
 * through ok, so callers have to test it before using the value.
 */
#include "fiscal/mdfe/DoxMDFe.Conversao.h"

#include <QStringList>
#include <vector>

namespace mdfe {

namespace {

// Tabela de códigos de uma enumeração: códigos na ordem dos valores.
template <typename E>
struct TTabela {
    QStringList textos;
    std::vector<E> valores;

    // Builds the values by casting the positions 0, 1, 2... to E, so the codes must follow the
    // order in which the enumerators are declared. In tComp, "99" sits at position 4 and therefore
    // means tcOutros. A new enumerator in the middle of an enum needs its code at the same
    // position here, or each later code shifts to the wrong value.
    TTabela(std::initializer_list<const char*> codigos)
    {
        int i = 0;
        for (const char* c : codigos) {
            textos << QString::fromUtf8(c);
            valores.push_back(E(i++));
        }
    }
    QString Escreve(E valor) const { return ValorListaToStr(valor, textos, valores); }
    E Le(bool& ok, const QString& texto) const { return StrToValorLista(ok, texto, textos, valores); }
};

const TTabela<TTpEmitenteMDFe> tTpEmitente{"1", "2", "3"};
const TTabela<TModalMDFe> tModal{"1", "2", "3", "4"};
const TTabela<TTransportadorMDFe> tTransportador{"0", "1", "2", "3"};
const TTabela<TRspSegMDFe> tRspSeg{"1", "2"};
const TTabela<TRspSegMDFe> tRspSegDesc{"EMITENTE", "TOMADOR SERVICO"};
const TTabela<TCarga> tCarga{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};
const TTabela<TIndPag> tIndPag{"0", "1"};
const TTabela<TComp> tComp{"01", "02", "03", "04", "99"};
// iadNao has the empty text as its code: it is written as "", and an empty text read back gives
// iadNao with ok true.
const TTabela<TIndAltoDesemp> tIndAltoDesemp{"1", ""};
// The empty first code keeps tvpNenhum at position 0, so "01" lands on position 1, tvpTAG. The two
// tables below open with "" for the same reason.
const TTabela<TtpValePed> tTpValePed{"", "01", "02", "03", "04"};
const TTabela<TcategCombVeic> tCategCombVeic{"", "02", "04", "06", "07", "08", "10", "11", "12", "13", "14"};
const TTabela<TtpAntecip> tTpAntecip{"", "0", "1", "2"};
// The two empty texts at the end stand for the URL layouts and keep the table as long as
// TLayOutMDFe.
const TTabela<TLayOutMDFe> tServico{"MDFeRecepcao", "MDFeRetRecepcao", "MDFeConsultaProtocolo",
    "MDFeStatusServico", "RecepcaoEvento", "MDFeConsNaoEnc", "MDFeDistDFeInt", "MDFeRecepcaoSinc", "", ""};
const TTabela<TSchemaMDFe> tSchema{"Erro", "MDFe", "eventoMDFe", "consReciMDFe", "consSitMDFe",
    "consStatServMDFe", "mdfeModalAereo", "mdfeModalAquaviario", "mdfeModalFerroviario", "mdfeModalRodoviario",
    "evCancMDFe", "evEncMDFe", "evIncCondutorMDFe", "distDFeInt", "consMDFeNaoEnc", "evInclusaoDFeMDFe",
    "evPagtoOperMDFe", "evConfirmaServMDFe", "evAlteracaoPagtoServMDFe"};

// Eventos do MDF-e: código e tipo.
const QStringList kCodigosEvento = {QStringLiteral("-99999"), QStringLiteral("110111"), QStringLiteral("110112"),
    QStringLiteral("110114"), QStringLiteral("110115"), QStringLiteral("110116"), QStringLiteral("310112"),
    QStringLiteral("510620"), QStringLiteral("110117"), QStringLiteral("110118")};
// Matched with kCodigosEvento position by position: "110114" is at position 3, as is
// teInclusaoCondutor. Add or remove entries in both lists together.
const std::vector<TDoxTipoEvento> kTiposEvento = {TDoxTipoEvento::teNaoMapeado, TDoxTipoEvento::teCancelamento,
    TDoxTipoEvento::teEncerramento, TDoxTipoEvento::teInclusaoCondutor, TDoxTipoEvento::teInclusaoDFe,
    TDoxTipoEvento::tePagamentoOperacao, TDoxTipoEvento::teEncerramentoFisco, TDoxTipoEvento::teRegistroPassagemBRId,
    TDoxTipoEvento::teConfirmaServMDFe, TDoxTipoEvento::teAlteracaoPagtoServMDFe};

// O conversor de código de evento do MDF-e fica registrado para a maquinaria
// comum de eventos desde o início do programa.
const bool kConversorRegistrado = [] {
    // Objects in one source file are initialised from top to bottom, so both event lists already
    // exist when this registration runs. Keep it below them.
    RegistrarConversorEvento([](bool& ok, const QString& codigo) { return StrToTpEventoMDFe(ok, codigo); },
        QStringLiteral("MDFe"));
    return true;
}();

} // namespace

QString TpEmitenteToStr(TTpEmitenteMDFe valor) { return tTpEmitente.Escreve(valor); }
TTpEmitenteMDFe StrToTpEmitente(bool& ok, const QString& texto) { return tTpEmitente.Le(ok, texto); }
QString ModalMDFeToStr(TModalMDFe valor) { return tModal.Escreve(valor); }
TModalMDFe StrToModalMDFe(bool& ok, const QString& texto) { return tModal.Le(ok, texto); }
QString TransportadorToStr(TTransportadorMDFe valor) { return tTransportador.Escreve(valor); }
TTransportadorMDFe StrToTransportador(bool& ok, const QString& texto) { return tTransportador.Le(ok, texto); }
QString RspSegMDFeToStr(TRspSegMDFe valor) { return tRspSeg.Escreve(valor); }
TRspSegMDFe StrToRspSegMDFe(bool& ok, const QString& texto) { return tRspSeg.Le(ok, texto); }
// Uses a second table over the same enumeration, for writing only; StrToRspSegMDFe accepts the
// codes "1" and "2", not these descriptions.
QString RspSegMDFeToDescStr(TRspSegMDFe valor) { return tRspSegDesc.Escreve(valor); }
QString CargaToStr(TCarga valor) { return tCarga.Escreve(valor); }
TCarga StrToCarga(bool& ok, const QString& texto) { return tCarga.Le(ok, texto); }
QString IndPagToStr(TIndPag valor) { return tIndPag.Escreve(valor); }
TIndPag StrToIndPag(bool& ok, const QString& texto) { return tIndPag.Le(ok, texto); }
QString CompToStr(TComp valor) { return tComp.Escreve(valor); }
TComp StrToComp(bool& ok, const QString& texto) { return tComp.Le(ok, texto); }
QString IndAltoDesempToStr(TIndAltoDesemp valor) { return tIndAltoDesemp.Escreve(valor); }
TIndAltoDesemp StrToIndAltoDesemp(bool& ok, const QString& texto) { return tIndAltoDesemp.Le(ok, texto); }
QString tpValePedToStr(TtpValePed valor) { return tTpValePed.Escreve(valor); }
TtpValePed StrTotpValePed(bool& ok, const QString& texto) { return tTpValePed.Le(ok, texto); }
QString categCombVeicToStr(TcategCombVeic valor) { return tCategCombVeic.Escreve(valor); }
TcategCombVeic StrTocategCombVeic(bool& ok, const QString& texto) { return tCategCombVeic.Le(ok, texto); }
QString tpAntecipToStr(TtpAntecip valor) { return tTpAntecip.Escreve(valor); }
TtpAntecip StrTotpAntecip(bool& ok, const QString& texto) { return tTpAntecip.Le(ok, texto); }

QString LayOutToServico(TLayOutMDFe valor) { return tServico.Escreve(valor); }

TLayOutMDFe ServicoToLayOut(bool& ok, const QString& servico)
{
    // Os dois leiautes de URL não têm serviço: um texto vazio não os acha.
    if (servico.isEmpty()) {
        // Without this return, "" would match position 8 of tServico and come back as
        // LayMDFeURLQRCode with ok true. The layout returned here is just a filler, equal to a
        // valid answer, so only ok tells them apart.
        ok = false;
        return TLayOutMDFe::LayMDFeRecepcao;
    }
    return tServico.Le(ok, servico);
}

// Both reception layouts share the manifest schema, so the mapping cannot be reversed. The two URL
// layouts have no message to validate and end in schErro.
TSchemaMDFe LayOutToSchema(TLayOutMDFe valor)
{
    switch (valor) {
    case TLayOutMDFe::LayMDFeRecepcao:
    case TLayOutMDFe::LayMDFeRecepcaoSinc: return TSchemaMDFe::schMDFe;
    case TLayOutMDFe::LayMDFeRetRecepcao: return TSchemaMDFe::schconsReciMDFe;
    case TLayOutMDFe::LayMDFeConsulta: return TSchemaMDFe::schconsSitMDFe;
    case TLayOutMDFe::LayMDFeStatusServico: return TSchemaMDFe::schconsStatServMDFe;
    case TLayOutMDFe::LayMDFeEvento: return TSchemaMDFe::schEventoMDFe;
    case TLayOutMDFe::LayMDFeConsNaoEnc: return TSchemaMDFe::schconsMDFeNaoEnc;
    case TLayOutMDFe::LayMDFeDistDFeInt: return TSchemaMDFe::schdistDFeInt;
    default: return TSchemaMDFe::schErro;
    }
}

QString SchemaMDFeToStr(TSchemaMDFe valor) { return tSchema.Escreve(valor); }

TDoxTipoEvento StrToTpEventoMDFe(bool& ok, const QString& texto)
{
    return StrToValorLista(ok, texto, kCodigosEvento, kTiposEvento);
}

// The modal parameter is unnamed because the result depends on the version alone. The return after
// the switch serves values cast from outside the enumeration.
QString VersaoModalToStr(TVersaoMDFe versao, TModalMDFe)
{
    switch (versao) {
    case TVersaoMDFe::ve100: return QStringLiteral("1.00");
    case TVersaoMDFe::ve300: return QStringLiteral("3.00");
    }
    return QString();
}

double VersaoMDFeToDbl(TVersaoMDFe versao)
{
    switch (versao) {
    case TVersaoMDFe::ve100: return 1.0;
    case TVersaoMDFe::ve300: return 3.0;
    }
    return 0;
}

// Exact comparison works because 1.0 and 3.0 have exact binary representations; 3.01 or a slightly
// rounded result is refused. A refusal also returns ve100, so check ok.
TVersaoMDFe DblToVersaoMDFe(bool& ok, double versao)
{
    ok = true;
    if (versao == 1.0) return TVersaoMDFe::ve100;
    if (versao == 3.0) return TVersaoMDFe::ve300;
    ok = false;
    return TVersaoMDFe::ve100;
}

} // namespace mdfe
