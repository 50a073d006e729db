/*
 * Turns the XML of CT-e event replies and of the status query into filled objects.
 * TRetEventoCTe::LerXml looks at the root element and hands the request part to LerPedido and the
 * replies to LerResposta; LerPedido picks the detail group from the event type and LerDetalhe
 * reads its fields. TRetConsSitCTe::LerXml reads the query reply and runs a TRetEventoCTe over
 * each processed event in it, while TEventoCTe::LerXMLFromString uses the same reader to append an
 * event to a batch. XmlRetorno must be set before LerXml is called; a failure comes back as false,
 * with the values read so far kept.
 */
#include "fiscal/cte/pcteRetEventoCTe.h"

#include "fiscal/cte/pcteLeituraApoio.h"
#include "fiscal/engine/pcnLeituraDFe.h"
#include "platform/DocumentosBR.h"

namespace cte {

using namespace DoxDFeLeitura;
using namespace cte_leitura;
using No = const TDoxXmlNode*;

namespace {

TDoxTipoEvento TipoEvento(No n)
{
    // The converter needs a flag, but it is not looked at here: an unknown code is not reported,
    // and the caller goes on with whatever type the converter returned.
    bool ok = false;
    return StrToTpEventoCTe(ok, Tx(n, "tpEvento"));
}

// Grupo de detalhe lido para cada tipo de evento.
const char* GrupoDeLeitura(TDoxTipoEvento tipo)
{
    using enum TDoxTipoEvento;
    // A type without a case gives nullptr. LerPedido then skips the detail, so the event keeps its
    // header fields and detEvento stays at its defaults.
    switch (tipo) {
    case teCCe: return "evCCeCTe";
    case teCancelamento: return "evCancCTe";
    case teEPEC: return "evEPECCTe";
    case teMultiModal: return "evRegMultimodal";
    case teRegistroPassagem: return "evCTeRegPassagem";
    case tePrestDesacordo: return "evPrestDesacordo";
    case teGTV: return "evGTV";
    case teMDFeAutorizado2: return "evCTeAutorizadoMDFe";
    case teComprEntrega: return "evCECTe";
    case teCancComprEntrega: return "evCancCECTe";
    case teCancPrestDesacordo: return "evCancPrestDesacordo";
    case teInsucessoEntregaCTe: return "evIECTe";
    case teCancInsucessoEntregaCTe: return "evCancIECTe";
    case teRegistroPassagemMDFe: return "evCTeRegPassagemAutoMDFe";
    case teVinculoPgto: return "evVincPgto";
    case teCancVinculoPgto: return "evCancVincPgto";
    default: return nullptr;
    }
}

void LerRemDest(No n, TInfRemDest& p)
{
    // Lets callers pass the result of F straight in: when the party is missing from the XML, p
    // keeps the values it had.
    if (!n) return;
    p.CNPJCPF = CNPJCPF(n);
    p.IE = Tx(n, "IE");
    p.UF = Tx(n, "UF");
    p.xNome = Tx(n, "xNome");
}

// One reader serves the groups of all event types: it asks for the fields of every layout, and a
// given event fills just those its group carries. g must not be null; LerPedido checks that. The
// lists are appended to and not emptied first, so each read needs a fresh TDetEvento.
void LerDetalhe(No g, TDetEvento& d)
{
    d.descEvento = Tx(g, "descEvento");
    d.nProt = Tx(g, "nProt");
    // A group that names the protocol nProtEvPrestDes has no nProt, so its number ends up in the
    // same field and callers look in one place.
    if (d.nProt.isEmpty()) d.nProt = Tx(g, "nProtEvPrestDes");
    d.xJust = Tx(g, "xJust");
    d.vICMS = Din(g, "vICMS");
    d.vICMSST = Din(g, "vICMSST");
    d.vTPrest = Din(g, "vTPrest");
    d.vCarga = Din(g, "vCarga");
    // tomador do EPEC: dentro de toma4 (toma04 na 2.00)
    No toma = F(g, "toma4");
    if (!toma) toma = F(g, "toma04");
    // With a payer group, UF, document and IE are the payer's. Without one, UF comes from the
    // event group itself, so the meaning of d.UF depends on the event.
    if (toma) {
        bool ok = false;
        d.toma = StrToTomadorCTe(ok, Tx(toma, "toma"));
        d.UF = Tx(toma, "UF");
        d.CNPJCPF = CNPJCPF(toma);
        d.IE = Tx(toma, "IE");
    } else {
        d.UF = Tx(g, "UF");
    }
    const QString modal = Tx(g, "modal");
    // A missing modal keeps the default of TDetEvento instead of sending an empty text to the
    // converter.
    if (!modal.isEmpty()) d.modal = StrToModal(modal);
    d.UFIni = Tx(g, "UFIni");
    d.UFFim = Tx(g, "UFFim");
    d.dhEmi = DtH(g, "dhEmi");
    d.xRegistro = Tx(g, "xRegistro");
    // XML names are case sensitive and both spellings are accepted. The test is on the element,
    // not on its text, so an xOBS that is present but empty still wins over xObs.
    d.xObs = F(g, "xOBS") ? Tx(g, "xOBS") : Tx(g, "xObs");
    d.dhEntrega = DtH(g, "dhEntrega");
    d.nDoc = Tx(g, "nDoc");
    d.xNome = Tx(g, "xNome");
    d.latitude = Decimal(g, QStringLiteral("latitude"), TTipoCampoXml::tcDecimal6);
    d.longitude = Decimal(g, QStringLiteral("longitude"), TTipoCampoXml::tcDecimal6);
    d.hashEntrega = Tx(g, "hashEntrega");
    d.dhHashEntrega = DtH(g, "dhHashEntrega");
    d.nProtCE = Tx(g, "nProtCE");
    d.dhTentativaEntrega = DtH(g, "dhTentativaEntrega");
    d.nTentativa = In(g, "nTentativa");
    bool ok = false;
    d.tpMotivo = StrTotpMotivoCTe(ok, Tx(g, "tpMotivo"));
    d.xJustMotivo = Tx(g, "xJustMotivo");
    d.hashTentativaEntrega = Tx(g, "hashTentativaEntrega");
    d.dhHashTentativaEntrega = DtH(g, "dhHashTentativaEntrega");
    d.nProtIE = Tx(g, "nProtIE");

    for (No c : Filhos(g, QStringLiteral("infCorrecao"))) {
        auto& item = d.infCorrecao.New();
        item.grupoAlterado = Tx(c, "grupoAlterado");
        item.campoAlterado = Tx(c, "campoAlterado");
        item.valorAlterado = Tx(c, "valorAlterado");
        item.nroItemAlterado = In(c, "nroItemAlterado");
    }
    for (No x : Filhos(g, QStringLiteral("infGTV"))) {
        auto& item = d.infGTV.New();
        item.nDoc = Tx(x, "nDoc");
        item.id = Tx(x, "id");
        item.serie = Tx(x, "serie");
        item.subserie = Tx(x, "subserie");
        item.dEmi = Data(x, QStringLiteral("dEmi"));
        item.nDV = In(x, "nDV");
        item.qCarga = Din(x, "qCarga");
        item.placa = Tx(x, "placa");
        item.UF = Tx(x, "UF");
        item.RNTRC = Tx(x, "RNTRC");
        // Species are nested: each one goes to the list of the infGTV being read, not to the
        // event.
        for (No e : Filhos(x, QStringLiteral("infEspecie"))) {
            auto& esp = item.infEspecie.New();
            esp.tpEspecie = StrToEspecieCTe(ok, Tx(e, "tpEspecie"));
            esp.vEspecie = Din(e, "vEspecie");
        }
        LerRemDest(F(x, "rem"), item.rem);
        LerRemDest(F(x, "dest"), item.dest);
    }
    for (No e : Filhos(g, QStringLiteral("infEntrega"))) d.infEntrega.New().chNFe = Tx(e, "chNFe");
    if (No m = F(g, "MDFe")) {
        d.MDFe.chMDFe = Tx(m, "chMDFe");
        const QString modalMDFe = Tx(m, "modal");
        if (!modalMDFe.isEmpty()) d.MDFe.modal = StrToModal(modalMDFe);
        d.MDFe.dhEmi = DtH(m, "dhEmi");
        d.MDFe.nProt = Tx(m, "nProt");
        d.MDFe.dhRecbto = DtH(m, "dhRecbto");
    }
    LerRemDest(F(g, "emit"), d.Emit);
    d.cUFTransito = In(g, "cUFTransito");
    d.cUnidFiscal = In(g, "cUnidFiscal");
    d.xUnidFiscal = Tx(g, "xUnidFiscal");
    d.dhPass = DtH(g, "dhPass");
    d.CPFFunc = Tx(g, "CPFFunc");
    d.xFunc = Tx(g, "xFunc");
    d.tpTransm = Tx(g, "tpTransm");
    d.tpSentido = Tx(g, "tpSentido");
    d.placa = Tx(g, "placa");
    d.SegCodBarras = Tx(g, "SegCodBarras");
    d.chMDFe = Tx(g, "chMDFe");
    d.nProtVincPgto = Tx(g, "nProtVincPgto");
    if (No p = F(g, "pgto")) {
        d.pgto.tpMeioPgto = Tx(p, "tpMeioPgto");
        d.pgto.CNPJReceb = Tx(p, "CNPJReceb");
        d.pgto.CNPJBasePSP = Tx(p, "CNPJBasePSP");
        // nPag is an attribute, not a child element; toInt gives 0 when it is missing or is not a
        // number.
        d.pgto.nPag = Atributo(p, QStringLiteral("nPag")).toInt();
        d.pgto.idTransacao = Atributo(p, QStringLiteral("idTransacao"));
    }
}

// Reads the request part of an event. A null inf leaves ev untouched and is no error, so LerXml
// still returns true for an event without infEvento.
void LerPedido(No inf, TInfEvento& ev)
{
    if (!inf) return;
    ev.Id = Atributo(inf, QStringLiteral("Id"));
    ev.tpAmb = StrToTipoAmbiente(Tx(inf, "tpAmb"));
    ev.cOrgao = In(inf, "cOrgao");
    ev.CNPJ = CNPJCPF(inf);
    ev.chCTe = Tx(inf, "chCTe");
    ev.dhEvento = DtH(inf, "dhEvento");
    ev.tpEvento = TipoEvento(inf);
    ev.nSeqEvento = In(inf, "nSeqEvento");
    No det = F(inf, "detEvento");
    if (!det) return;
    ev.versaoEvento = Atributo(det, QStringLiteral("versaoEvento"));
    // Depends on tpEvento having been read above: the type decides which child of detEvento holds
    // the fields. The null test on the next line keeps a missing group name from reaching F.
    const char* grupo = GrupoDeLeitura(ev.tpEvento);
    if (No g = grupo ? F(det, grupo) : nullptr) LerDetalhe(g, ev.detEvento);
}

// Adds one item to retEvento for each infEvento and copies its environment, status and reason to
// the parent. With several replies the last one wins: statuses 135 and then 136 leave two items
// and r.cStat at 136.
void LerResposta(No inf, TRetEventoCTe& r)
{
    if (!inf) return;
    TRetInfEvento& a = r.retEvento.New().RetInfEvento;
    a.XML = inf->OuterXml();
    a.Id = Atributo(inf, QStringLiteral("Id"));
    a.tpAmb = StrToTipoAmbiente(Tx(inf, "tpAmb"));
    a.verAplic = Tx(inf, "verAplic");
    a.cOrgao = In(inf, "cOrgao");
    a.cStat = In(inf, "cStat");
    a.xMotivo = Tx(inf, "xMotivo");
    a.chCTe = Tx(inf, "chCTe");
    a.tpEvento = TipoEvento(inf);
    a.xEvento = Tx(inf, "xEvento");
    a.nSeqEvento = In(inf, "nSeqEvento");
    a.CNPJDest = Tx(inf, "CNPJDest");
    a.dhRegEvento = DtH(inf, "dhRegEvento");
    a.nProt = Tx(inf, "nProt");
    r.tpAmb = a.tpAmb;
    r.cStat = a.cStat;
    r.xMotivo = a.xMotivo;
}

// O evento processado de um procEventoCTe: ele mesmo, ou o único filho
// procEventoCTe do invólucro que a consulta oficial põe em volta.
No ProcessadoDaConsulta(No proc)
{
    // A direct eventoCTe or evento child means proc already is the processed event. When neither
    // that nor an inner procEventoCTe exists, proc itself comes back, so the result is null just
    // when proc is null.
    if (F(proc, "eventoCTe") || F(proc, "evento")) return proc;
    No dentro = F(proc, "procEventoCTe");
    return dentro ? dentro : proc;
}

} // namespace

// The root's name picks one of three paths: processed event, reply alone or event alone. Any other
// root is not an error: the method returns true and the fields stay as they were. Items are added
// to retEvento without clearing it, so use a new object for each text.
bool TRetEventoCTe::LerXml()
{
    if (XmlRetorno.isEmpty()) return false;
    try {
        TDoxXmlDocument documento;
        documento.LoadFromXml(XmlRetorno);
        No raiz = documento.Root();
        if (!raiz) return false;
        // The local name leaves out a namespace prefix, so a prefixed root takes the same path as
        // a plain one.
        const QString nome = raiz->LocalName();
        auto lerRespostas = [this](No ret) {
            for (No inf : Filhos(ret, QStringLiteral("infEvento"))) LerResposta(inf, *this);
        };
        if (nome == QLatin1String("procEventoCTe")) {
            // The root moves to the inner element when there is a wrapper, so versao and the
            // children below are taken from the processed event and not from the wrapper.
            raiz = ProcessadoDaConsulta(raiz);
            versao = Atributo(raiz, QStringLiteral("versao"));
            No evento = F(raiz, "eventoCTe");
            if (!evento) evento = F(raiz, "evento");
            if (!evento) return false;
            LerSignature(F(evento, "Signature"), signature);
            LerPedido(F(evento, "infEvento"), InfEvento);
            // The reply is optional: a processed event without retEventoCTe still reads as true,
            // with retEvento empty on a new object.
            if (No ret = F(raiz, "retEventoCTe")) lerRespostas(ret);
        } else if (nome == QLatin1String("retEventoCTe")) {
            lerRespostas(raiz);
        } else if (nome == QLatin1String("eventoCTe") || nome == QLatin1String("evento")) {
            LerPedido(F(raiz, "infEvento"), InfEvento);
            LerSignature(F(raiz, "Signature"), signature);
        }
        return true;
    } catch (...) {
        // Catches everything, which keeps the promise that malformed XML gives false and not an
        // exception.
        return false;
    }
}

// Reads one event and appends it to Evento. The item is added even when the text could not be
// read, so after a false result the batch still has one item more, holding the raw text and the
// values read up to the failure.
bool TEventoCTe::LerXMLFromString(const QString& texto)
{
    QString xml = texto;
    // A byte order mark would stand before the XML declaration, which has to come first. It is
    // removed from the copy that is parsed, while item.XML keeps the text as received.
    if (xml.startsWith(QChar(0xFEFF))) xml.remove(0, 1);
    TRetEventoCTe r;
    r.XmlRetorno = xml;
    const bool lido = r.LerXml();

    TInfEventoCollectionItem& item = Evento.New();
    item.XML = texto;
    TInfEvento& ev = item.InfEvento;
    const TInfEvento& li = r.InfEvento;
    ev.Id = li.Id;
    ev.cOrgao = li.GetcOrgao();
    ev.tpAmb = li.tpAmb;
    ev.CNPJ = li.CNPJ;
    ev.chCTe = li.chCTe;
    ev.dhEvento = li.dhEvento;
    ev.tpEvento = li.tpEvento;
    ev.nSeqEvento = li.nSeqEvento;
    ev.versaoEvento = li.versaoEvento;

    TDetEvento& d = ev.detEvento;
    const TDetEvento& o = li.detEvento;
    d.descEvento = o.descEvento;
    d.nProt = o.nProt;
    d.xJust = o.xJust;
    d.xObs = o.xObs;
    d.vICMS = o.vICMS;
    d.vICMSST = o.vICMSST;
    d.vTPrest = o.vTPrest;
    d.vCarga = o.vCarga;
    d.toma = o.toma;
    d.UF = o.UF;
    d.CNPJCPF = o.CNPJCPF;
    d.IE = o.IE;
    d.modal = o.modal;
    d.UFIni = o.UFIni;
    d.UFFim = o.UFFim;
    d.dhEmi = o.dhEmi;
    d.xRegistro = o.xRegistro;
    d.nDoc = o.nDoc;
    d.SetxCondUso(QString());
    d.dhEntrega = o.dhEntrega;
    d.xNome = o.xNome;
    d.latitude = o.latitude;
    d.longitude = o.longitude;
    d.hashEntrega = o.hashEntrega;
    d.dhHashEntrega = o.dhHashEntrega;
    d.nProtCE = o.nProtCE;
    d.dhTentativaEntrega = o.dhTentativaEntrega;
    d.nTentativa = o.nTentativa;
    d.tpMotivo = o.tpMotivo;
    d.xJustMotivo = o.xJustMotivo;
    d.hashTentativaEntrega = o.hashTentativaEntrega;
    d.dhHashTentativaEntrega = o.dhHashTentativaEntrega;
    d.nProtIE = o.nProtIE;
    d.nProtVincPgto = o.nProtVincPgto;
    d.pgto = o.pgto;
    // Must follow the copy of the whole pgto, which would otherwise put the unfiltered numbers
    // back.
    d.pgto.CNPJReceb = SomenteCaracteresCNPJCPF(o.pgto.CNPJReceb);
    d.pgto.CNPJBasePSP = SomenteCaracteresCNPJCPF(o.pgto.CNPJBasePSP);
    for (const TInfCorrecaoCollectionItem& c : o.infCorrecao) d.infCorrecao.New() = c;
    for (const TInfGTVCollectionItem& g : o.infGTV) {
        TInfGTVCollectionItem& n = d.infGTV.New();
        n.nDoc = g.nDoc;
        n.id = g.id;
        n.serie = g.serie;
        n.subserie = g.subserie;
        n.dEmi = g.dEmi;
        n.nDV = g.nDV;
        n.qCarga = g.qCarga;
        for (const TInfEspecieEventoCollectionItem& e : g.infEspecie) n.infEspecie.New() = e;
        n.rem = g.rem;
        n.dest = g.dest;
        n.placa = g.placa;
        n.UF = g.UF;
        n.RNTRC = g.RNTRC;
    }
    for (const TInfEntregaCollectionItem& e : o.infEntrega) d.infEntrega.New() = e;

    // The item has room for one reply, so the first is taken; the count test covers an event that
    // came without any.
    if (r.retEvento.Count() > 0) item.RetInfEvento = r.retEvento.Items(0).RetInfEvento;
    item.signature.URI = r.signature.URI;
    item.signature.DigestValue = r.signature.DigestValue;
    item.signature.SignatureValue = r.signature.SignatureValue;
    item.signature.X509Certificate = r.signature.X509Certificate;
    return lido;
}

TRetConsSitCTe::TRetConsSitCTe(const QString& versaoServico)
    : protCTe(versaoServico, QStringLiteral("xmlns=\"") + NAME_SPACE_CTE + QLatin1Char('"'), QStringLiteral("cteProc"),
          QStringLiteral("CTe"))
{
}

// Reads the query reply in order: general fields, protocol, cancellation and then events. The
// status in the root decides which of the two middle blocks are looked at.
bool TRetConsSitCTe::LerXml()
{
    if (XmlRetorno.isEmpty()) return false;
    try {
        TDoxXmlDocument documento;
        documento.LoadFromXml(XmlRetorno);
        No raiz = documento.Root();
        if (!raiz) return false;
        versao = Atributo(raiz, QStringLiteral("versao"));
        verAplic = Tx(raiz, "verAplic");
        tpAmb = StrToTipoAmbiente(Tx(raiz, "tpAmb"));
        cUF = In(raiz, "cUF");
        nRec = Tx(raiz, "nRec");
        cStat = In(raiz, "cStat");
        xMotivo = Tx(raiz, "xMotivo");
        dhRecbto = DtH(raiz, "dhRecbto");
        chCTe = Tx(raiz, "chCTe");

        // The status tested is the query's own, not the one inside the protocol. With another
        // value, such as 217, a protCTe in the reply is ignored and the protocol fields keep their
        // earlier values.
        if (cStat == 100 || cStat == 101 || cStat == 104 || cStat == 150 || cStat == 151 || cStat == 155) {
            if (No prot = F(raiz, "protCTe")) {
                // Kept before infProt is looked up, so the protocol text is there even when its
                // inner group is missing.
                XMLprotCTe = prot->OuterXml();
                if (No inf = F(prot, "infProt")) {
                    protCTe.tpAmb = StrToTipoAmbiente(Tx(inf, "tpAmb"));
                    protCTe.verAplic = Tx(inf, "verAplic");
                    protCTe.chDFe = Tx(inf, "chCTe");
                    protCTe.dhRecbto = DtH(inf, "dhRecbto");
                    protCTe.nProt = Tx(inf, "nProt");
                    protCTe.digVal = Tx(inf, "digVal");
                    protCTe.cStat = In(inf, "cStat");
                    protCTe.xMotivo = Tx(inf, "xMotivo");
                    No fisco = F(inf, "infFisco");
                    protCTe.cMsg = In(fisco, "cMsg");
                    protCTe.xMsg = Tx(fisco, "xMsg");
                }
            }
        }
        // Reset first so that a status left by an earlier read cannot pass for a cancellation of
        // this document; the other cancellation fields are not reset.
        retCancCTe.cStat = 0;
        // These three statuses are also in the list above, so a cancelled document gets both its
        // protocol and its cancellation data.
        if (cStat == 101 || cStat == 151 || cStat == 155) {
            if (No inf = F(raiz, "infCanc")) {
                retCancCTe.tpAmb = StrToTipoAmbiente(Tx(inf, "tpAmb"));
                retCancCTe.verAplic = Tx(inf, "verAplic");
                retCancCTe.cStat = In(inf, "cStat");
                retCancCTe.xMotivo = Tx(inf, "xMotivo");
                retCancCTe.cUF = In(inf, "cUF");
                retCancCTe.chCTe = Tx(inf, "chCTe");
                retCancCTe.dhRecbto = DtH(inf, "dhRecbto");
                retCancCTe.nProt = Tx(inf, "nProt");
            }
        }
        // Unlike the lists of a single event, this one is emptied, so reading again does not pile
        // up events.
        procEventoCTe.Clear();
        for (No p : Filhos(raiz, QStringLiteral("procEventoCTe"))) {
            TRetEventoCTe& r = procEventoCTe.New().RetEventoCTe;
            // No leiaute oficial cada procEventoCTe da consulta traz um filho
            // só, o evento processado (outro procEventoCTe); na forma antiga,
            // o evento e a resposta vêm direto nele. Guarda-se o processado.
            r.XmlRetorno = ProcessadoDaConsulta(p)->OuterXmlComNameSpace();
            r.XML = r.XmlRetorno;
            // Parses the stored text as a document of its own, which is why it was taken together
            // with its namespaces. The result is not checked: an event that cannot be read stays
            // in the list with its XML and does not make the query fail.
            r.LerXml();
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace cte
