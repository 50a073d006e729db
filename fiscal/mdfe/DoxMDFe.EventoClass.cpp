/*
 * Supplies the rules that depend on the event type and the helpers for event data. Three switches
 * turn a type into its description, its detail element and its schema, and the request writer uses
 * the first two to fill detEvento. The agency code is resolved from a stored value or from the
 * access key. A copy function transfers payments between events field by field. A new event type
 * with a detail group needs an entry in all three switches.
 */
#include "fiscal/mdfe/DoxMDFe.EventoClass.h"

namespace mdfe {

// Zero means that no code was stored, so the first two characters of the key are used: a key
// starting with "35" gives 35. An empty key, or one beginning with letters, fails the conversion
// and gives 0.
int TInfEvento::cOrgao() const
{
    if (cOrgaoGuardado != 0) return cOrgaoGuardado;
    bool ok = false;
    const int codigo = chMDFe.left(2).toInt(&ok);
    return ok ? codigo : 0;
}

QString TInfEvento::TipoEvento() const
{
    return TipoEventoToStr(tpEvento);
}

QString TInfEvento::DescEvento() const
{
    return DescricaoEventoMDFe(tpEvento);
}

// Covers more types than the two switches below: teEncerramentoFisco, for instance, has a
// description but no detail group. The texts carry no accents and go into descEvento as they are,
// so changing one changes the document.
QString DescricaoEventoMDFe(TDoxTipoEvento tipo)
{
    using E = TDoxTipoEvento;
    switch (tipo) {
    case E::teCancelamento: return QStringLiteral("Cancelamento");
    case E::teEncerramento: return QStringLiteral("Encerramento");
    case E::teInclusaoCondutor: return QStringLiteral("Inclusao Condutor");
    case E::teInclusaoDFe: return QStringLiteral("Inclusao DF-e");
    case E::tePagamentoOperacao: return QStringLiteral("Pagamento Operacao MDF-e");
    case E::teConfirmaServMDFe: return QStringLiteral("Confirmacao Servico Transporte");
    case E::teAlteracaoPagtoServMDFe: return QStringLiteral("Alteracao Pagamento Servico MDFe");
    case E::teEncerramentoFisco: return QStringLiteral("Encerramento Fisco");
    case E::teCCe: return QStringLiteral("Carta de Correcao");
    case E::teManifDestConfirmacao: return QStringLiteral("Confirmacao da Operacao");
    case E::teManifDestCiencia: return QStringLiteral("Ciencia da Operacao");
    case E::teManifDestDesconhecimento: return QStringLiteral("Desconhecimento da Operacao");
    case E::teManifDestOperNaoRealizada: return QStringLiteral("Operacao nao Realizada");
    case E::teEPEC:
    case E::teEPECNFe: return QStringLiteral("EPEC");
    case E::teMultiModal: return QStringLiteral("Registro Multimodal");
    case E::teRegistroPassagem: return QStringLiteral("Registro de Passagem");
    case E::teRegistroPassagemBRId: return QStringLiteral("Registro de Passagem BRId");
    case E::teRegistroCTe: return QStringLiteral("CT-e Autorizado para NF-e");
    case E::teRegistroPassagemNFeCancelado: return QStringLiteral("Registro de Passagem para NF-e Cancelado");
    case E::teRegistroPassagemNFeRFID: return QStringLiteral("Registro de Passagem para NF-e RFID");
    case E::teCTeCancelado: return QStringLiteral("CT-e Cancelado");
    case E::teMDFeCancelado:
    case E::teMDFeCancelado2: return QStringLiteral("MDF-e Cancelado");
    case E::teVistoriaSuframa: return QStringLiteral("Vistoria SUFRAMA");
    case E::teConfInternalizacao: return QStringLiteral("Confirmacao de Internalizacao da Mercadoria na SUFRAMA");
    case E::teCTeAutorizado: return QStringLiteral("CT-e Autorizado");
    case E::teMDFeAutorizado:
    case E::teMDFeAutorizado2: return QStringLiteral("MDF-e Autorizado");
    default: return QString();
    }
}

// The empty result is a signal: GerarDetEvento stops there and leaves detEvento without a group.
QString GrupoDetEvento(TDoxTipoEvento tipo)
{
    using E = TDoxTipoEvento;
    switch (tipo) {
    case E::teCancelamento: return QStringLiteral("evCancMDFe");
    case E::teEncerramento: return QStringLiteral("evEncMDFe");
    case E::teInclusaoCondutor: return QStringLiteral("evIncCondutorMDFe");
    // The element name is shorter than the name of the matching schema, "evInclusaoDFeMDFe", so
    // one cannot be derived from the other.
    case E::teInclusaoDFe: return QStringLiteral("evIncDFeMDFe");
    case E::tePagamentoOperacao: return QStringLiteral("evPagtoOperMDFe");
    case E::teConfirmaServMDFe: return QStringLiteral("evConfirmaServMDFe");
    case E::teAlteracaoPagtoServMDFe: return QStringLiteral("evAlteracaoPagtoServMDFe");
    default: return QString();
    }
}

// Has a schema for the same seven types that have a group in GrupoDetEvento; keep both lists in
// step, since other types end in schErro.
TSchemaMDFe SchemaDetEvento(TDoxTipoEvento tipo)
{
    using E = TDoxTipoEvento;
    switch (tipo) {
    case E::teCancelamento: return TSchemaMDFe::schevCancMDFe;
    case E::teEncerramento: return TSchemaMDFe::schevEncMDFe;
    case E::teInclusaoCondutor: return TSchemaMDFe::schevIncCondutorMDFe;
    case E::teInclusaoDFe: return TSchemaMDFe::schevInclusaoDFeMDFe;
    case E::tePagamentoOperacao: return TSchemaMDFe::schevPagtoOperMDFe;
    case E::teConfirmaServMDFe: return TSchemaMDFe::schevConfirmaServMDFe;
    case E::teAlteracaoPagtoServMDFe: return TSchemaMDFe::schevAlteracaoPagtoServMDFe;
    default: return TSchemaMDFe::schErro;
    }
}

// Simple fields are overwritten, but components and instalments are appended to what the
// destination already holds. Pass a newly created item, as LerXmlEvento does, or the lists will
// accumulate.
void CopiarPagamentoEvento(const TinfPagCollectionItem& o, TinfPagCollectionItem& d)
{
    d.xNome = o.xNome;
    d.idEstrangeiro = o.idEstrangeiro;
    d.CNPJCPF = o.CNPJCPF;
    for (const auto& c : o.Comp) {
        auto& n = d.Comp.New();
        n.tpComp = c.tpComp;
        n.vComp = c.vComp;
        n.xComp = c.xComp;
    }
    d.vContrato = o.vContrato;
    d.indPag = o.indPag;
    d.vAdiant = o.vAdiant;
    d.indAntecipaAdiant = o.indAntecipaAdiant;
    d.tpAntecip = o.tpAntecip;
    // Applies the same condition as GerarInfPag: instalments are carried over only for ipPrazo. A
    // cash payment with leftover instalments arrives without them.
    if (o.indPag == TIndPag::ipPrazo) {
        for (const auto& p : o.infPrazo) {
            auto& n = d.infPrazo.New();
            n.nParcela = p.nParcela;
            n.dVenc = p.dVenc;
            n.vParcela = p.vParcela;
        }
    }
    // Bank data is assigned as a whole, so PIX, CNPJIPEF and the bank fields all travel; the
    // choice between them is made only when writing.
    d.infBanc = o.infBanc;
}

} // namespace mdfe
