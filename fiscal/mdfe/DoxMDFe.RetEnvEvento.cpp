/*
 * Reads one MDF-e event in any of three shapes: the processed pair of request and reply, the reply
 * alone, or the signed request alone. LerXml picks the path from the local name of the root. The
 * request side goes through LerInfEvento and LerDetEvento into InfEvento, and the reply side
 * through LerResultado, which adds to retEvento and copies the status to the object itself. The
 * lists are appended to and not cleared here, so the code expects a fresh object for each
 * document.
 */
#include "fiscal/mdfe/DoxMDFe.RetEnvEvento.h"

#include "fiscal/engine/pcnLeituraDFe.h"

namespace mdfe {

using namespace DoxDFeLeitura;

namespace {

QString S(const char* texto)
{
    return QString::fromUtf8(texto);
}

// The conversion flag is dropped, so the caller gets whatever type the converter returns for an
// unknown or missing code, with no error.
TDoxTipoEvento TipoEvento(const TDoxXmlNode* node)
{
    bool ok = false;
    return StrToTpEventoMDFe(ok, Texto(node, S("tpEvento")));
}

// Filhos com o nome exato (sem prefixo).
std::vector<TDoxXmlNode*> FilhosExatos(const TDoxXmlNode* node, const QString& nome)
{
    return node ? node->Children().FindAll(nome) : std::vector<TDoxXmlNode*>();
}

} // namespace

bool TRetEventoMDFe::LerXml()
{
    if (XmlRetorno.isEmpty()) return false;
    try {
        TDoxXmlDocument documento;
        documento.LoadFromXml(XmlRetorno);
        const TDoxXmlNode* raiz = documento.Root();
        if (!raiz) return true;

        const QString nome = raiz->LocalName();
        if (nome == QLatin1String("procEventoMDFe")) {
            // O invólucro da consulta oficial: o processado é o único filho.
            if (!Filho(raiz, S("eventoMDFe")) && !Filho(raiz, S("evento")))
                if (const TDoxXmlNode* dentro = Filho(raiz, S("procEventoMDFe"))) raiz = dentro;
            // Read after the wrapper is opened, so with nested procEventoMDFe elements the version
            // is that of the inner one.
            versao = Atributo(raiz, S("versao"));
            const TDoxXmlNode* pedido = Filho(raiz, S("eventoMDFe"));
            if (!pedido) pedido = Filho(raiz, S("evento"));
            // A processed event must hold its request. Without one the read fails, though versao
            // has already been set.
            if (!pedido) return false;
            LerInfEvento(Filho(pedido, S("infEvento")));
            LerSignature(Filho(pedido, S("Signature")), signature);
            // The reply is optional here: without it retEvento gets no new item and the status
            // fields keep their values.
            if (const TDoxXmlNode* ret = Filho(raiz, S("retEventoMDFe")))
                for (const TDoxXmlNode* inf : Filhos(ret, S("infEvento"))) LerResultado(inf);
        } else if (nome == QLatin1String("retEventoMDFe")) {
            for (const TDoxXmlNode* inf : Filhos(raiz, S("infEvento"))) LerResultado(inf);
        } else if (nome == QLatin1String("eventoMDFe") || nome == QLatin1String("evento")) {
            // O pedido assinado, sem o retorno: a assinatura vem junto.
            LerInfEvento(Filho(raiz, S("infEvento")));
            LerSignature(Filho(raiz, S("Signature")), signature);
        }
        // A root with some other name also ends here: the result is true and no field has been
        // filled.
        return true;
    } catch (...) {
        return false;
    }
}

void TRetEventoMDFe::LerInfEvento(const TDoxXmlNode* inf)
{
    if (!inf) return;
    InfEvento.Id = Atributo(inf, S("Id"));
    InfEvento.SetcOrgao(Inteiro(inf, S("cOrgao")));
    InfEvento.tpAmb = StrToTipoAmbiente(Texto(inf, S("tpAmb")));
    InfEvento.CNPJCPF = Texto(inf, S("CNPJ"));
    // CPF is only looked up when CNPJ is empty, so a document holding both keeps the CNPJ.
    if (InfEvento.CNPJCPF.isEmpty()) InfEvento.CNPJCPF = Texto(inf, S("CPF"));
    InfEvento.chMDFe = Texto(inf, S("chMDFe"));
    InfEvento.dhEvento = DataHora(inf, S("dhEvento"));
    // Must come before LerDetEvento, which picks the name of the detail group from this type.
    InfEvento.tpEvento = TipoEvento(inf);
    InfEvento.nSeqEvento = Inteiro(inf, S("nSeqEvento"));
    InfEvento.VersaoEvento = Texto(inf, S("verEvento"));
    LerDetEvento(Filho(inf, S("detEvento")));
}

void TRetEventoMDFe::LerDetEvento(const TDoxXmlNode* det)
{
    if (!det) return;
    // Replaces the verEvento value that LerInfEvento has just stored, whenever detEvento is
    // present.
    InfEvento.VersaoEvento = Atributo(det, S("versaoEvento"));

    // The details sit in a child of detEvento whose name depends on the event type. A type without
    // a group name, or a group missing from the XML, leaves detEvento untouched and is not an
    // error.
    const QString grupo = GrupoDetEvento(InfEvento.tpEvento);
    if (grupo.isEmpty()) return;
    const TDoxXmlNode* g = Filho(det, grupo);
    if (!g) return;

    TDetEvento& d = InfEvento.detEvento;
    // One list of reads serves all event types. Each type carries just some of these elements, and
    // the others are looked up all the same.
    d.descEvento = Texto(g, S("descEvento"));
    d.nProt = Texto(g, S("nProt"));
    d.xJust = Texto(g, S("xJust"));
    d.xMunCarrega = Texto(g, S("xMunCarrega"));
    d.dtEnc = Data(g, S("dtEnc"));
    d.cUF = Inteiro(g, S("cUF"));
    d.cMun = Inteiro(g, S("cMun"));
    d.cMunCarrega = Inteiro(g, S("cMunCarrega"));
    if (const TDoxXmlNode* c = Filho(g, S("condutor"))) {
        d.xNome = Texto(c, S("xNome"));
        d.CPF = Texto(c, S("CPF"));
    }
    if (const TDoxXmlNode* v = Filho(g, S("infViagens"))) {
        d.infViagens.qtdViagens = Inteiro(v, S("qtdViagens"));
        d.infViagens.nroViagem = Inteiro(v, S("nroViagem"));
    }
    // Only the text 1 changes the field; any other text, or no element, leaves the value it
    // already had.
    if (Texto(g, S("indEncPorTerceiro")) == QLatin1String("1")) d.indEncPorTerceiro = TIndicador::tiSim;

    for (const TDoxXmlNode* doc : FilhosExatos(g, S("infDoc"))) {
        auto& item = d.infDoc.New();
        item.cMunDescarga = Inteiro(doc, S("cMunDescarga"));
        item.xMunDescarga = Texto(doc, S("xMunDescarga"));
        item.chNFe = Texto(doc, S("chNFe"));
    }
    for (const TDoxXmlNode* p : FilhosExatos(g, S("infPag"))) {
        auto& pag = d.infPag.New();
        bool ok = false;
        pag.xNome = Texto(p, S("xNome"));
        pag.idEstrangeiro = Texto(p, S("idEstrangeiro"));
        pag.CNPJCPF = CNPJCPF(p);
        pag.vContrato = Moeda(p, S("vContrato"));
        pag.indPag = StrToIndPag(ok, Texto(p, S("indPag")));
        pag.vAdiant = Moeda(p, S("vAdiant"));
        const QString antecipa = Texto(p, S("indAntecipaAdiant"));
        // Converted only when the element has text, so an absent one keeps the field's initial
        // value instead of being turned into a code.
        if (!antecipa.isEmpty()) pag.indAntecipaAdiant = StrToIndicador(antecipa);
        pag.tpAntecip = StrTotpAntecip(ok, Texto(p, S("tpAntecip")));
        for (const TDoxXmlNode* c : FilhosExatos(p, S("Comp"))) {
            auto& comp = pag.Comp.New();
            comp.tpComp = StrToComp(ok, Texto(c, S("tpComp")));
            comp.vComp = Moeda(c, S("vComp"));
            comp.xComp = Texto(c, S("xComp"));
        }
        // Instalments are read only for payment by terms. With another indPag, infPrazo elements
        // in the XML are skipped, so indPag has to be set before this test.
        if (pag.indPag == TIndPag::ipPrazo) {
            for (const TDoxXmlNode* pr : FilhosExatos(p, S("infPrazo"))) {
                auto& prazo = pag.infPrazo.New();
                prazo.nParcela = Inteiro(pr, S("nParcela"));
                prazo.dVenc = Data(pr, S("dVenc"));
                prazo.vParcela = Moeda(pr, S("vParcela"));
            }
        }
        if (const TDoxXmlNode* b = Filho(p, S("infBanc"))) {
            pag.infBanc.PIX = Texto(b, S("PIX"));
            pag.infBanc.CNPJIPEF = Texto(b, S("CNPJIPEF"));
            pag.infBanc.codBanco = Texto(b, S("codBanco"));
            pag.infBanc.codAgencia = Texto(b, S("codAgencia"));
        }
    }
}

void TRetEventoMDFe::LerResultado(const TDoxXmlNode* inf)
{
    if (!inf) return;
    TRetInfEvento& r = retEvento.New().RetInfEvento;
    r.XML = inf->OuterXml();
    r.Id = Atributo(inf, S("Id"));
    r.tpAmb = StrToTipoAmbiente(Texto(inf, S("tpAmb")));
    r.verAplic = Texto(inf, S("verAplic"));
    r.cOrgao = Inteiro(inf, S("cOrgao"));
    r.cStat = Inteiro(inf, S("cStat"));
    r.xMotivo = Texto(inf, S("xMotivo"));
    r.chMDFe = Texto(inf, S("chMDFe"));
    r.tpEvento = TipoEvento(inf);
    r.xEvento = Texto(inf, S("xEvento"));
    r.nSeqEvento = Inteiro(inf, S("nSeqEvento"));
    r.dhRegEvento = DataHora(inf, S("dhRegEvento"));
    r.nProt = Texto(inf, S("nProt"));
    // The object's own status mirrors the result read last: with two infEvento elements, retEvento
    // gains two items, while tpAmb, cStat and xMotivo hold those of the second.
    tpAmb = r.tpAmb;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
}

} // namespace mdfe
