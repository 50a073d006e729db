/*
 * Reads an NF-e event from XmlRetorno, whether it comes as a sent event, a lot, a lot response or
 * a processed event holding both halves. LerXml picks the path from the root's name: the request
 * half goes through LerInfEvento and LerDetEvento into InfEvento, and the answer half through
 * LerRetEnvEvento and LerRetEvento into the retEvento list. The detail step depends on the event
 * type that LerInfEvento stores just before calling it. Conversion errors surface as exceptions,
 * which LerXml turns into false.
 */
#include "fiscal/nfe/pcnRetEnvEventoNFe.h"

#include "fiscal/nfe/pcnLeituraNFe.h"

using namespace DoxNFeLeitura;

namespace {

const QString kEvento = QStringLiteral("evento");
// The same element name occurs in both halves: under evento it holds the request and under
// retEvento the answer, so the parent decides which reader gets it.
const QString kInfEvento = QStringLiteral("infEvento");

// Drops the ok flag, so callers get whatever type StrToTpEvento returns for a text it does not
// recognise.
TDoxTipoEvento LerTipoEvento(const TDoxXmlNode* node)
{
    bool ok = false;
    return StrToTpEvento(ok, Texto(node, QStringLiteral("tpEvento")));
}

} // namespace

// Dispatches on the local name of the root. A root name that matches no branch reads neither half,
// yet still returns true with an empty retEvento list, so true alone does not prove that an event
// was found.
bool TRetEventoNFe::LerXml()
{
    if (XmlRetorno.isEmpty()) return false;
    try {
        TDoxXmlDocument documento;
        documento.LoadFromXml(XmlRetorno);
        const TDoxXmlNode* raiz = documento.Root();
        if (!raiz) return false;

        // Cleared here and not in LerRetEnvEvento, because the branch for a loose evento never
        // calls that method and must still end with an empty list.
        retEvento.Clear();
        const QString nome = raiz->LocalName();
        if (nome == QLatin1String("procEventoNFe") || nome == QLatin1String("envEvento")) {
            versao = Atributo(raiz, QStringLiteral("versao"));
            // One evento is taken, even when an envEvento lot carries several, since InfEvento has
            // room for a single request.
            const TDoxXmlNode* evento = Filho(raiz, kEvento);
            if (!evento) return false;
            LerInfEvento(Filho(evento, kInfEvento));
            // The answers, if present, are retEvento children of this same root, next to evento. A
            // sent lot without them simply leaves the retEvento list empty.
            LerRetEnvEvento(raiz);
        } else if (nome == QLatin1String("NFeDFe")) {
            // O evento processado fica logo abaixo da raiz (como o motor
            // monta o NFeDFe) ou, em arquivos antigos, dentro de outro
            // procEventoNFe.
            const TDoxXmlNode* proc = Filho(raiz, QStringLiteral("procEventoNFe"));
            if (!proc) return false;
            // Steps down one level when the wrapper contains another procEventoNFe. From here on
            // proc is the element that directly holds evento and retEvento, so both layouts share
            // the lines below.
            if (const TDoxXmlNode* interno = Filho(proc, QStringLiteral("procEventoNFe"))) proc = interno;
            const TDoxXmlNode* evento = Filho(proc, kEvento);
            if (!evento) return false;
            LerInfEvento(Filho(evento, kInfEvento));
            // Passes proc and not raiz, because versao and the retEvento groups are looked up
            // directly on the node received.
            LerRetEnvEvento(proc);
        } else if (nome == QLatin1String("retEnvEvento")) {
            // A lot response has no request half, so InfEvento keeps what it held before.
            LerRetEnvEvento(raiz);
        } else if (nome == QLatin1String("evento")) {
            LerInfEvento(Filho(raiz, kInfEvento));
        }
        // A assinatura só de um filho "Signature" da raiz (evento solto).
        LerSignature(raiz->Children().Find(QStringLiteral("Signature")), signature);
        return true;
    } catch (...) {
        // Fields are assigned as the reading goes on, so after a failure the object may be partly
        // filled: earlier retEvento items can be present while later ones are missing.
        return false;
    }
}

// Reads the answer header from the given node, then its retEvento groups. The node may be a real
// lot response or a procEventoNFe.
void TRetEventoNFe::LerRetEnvEvento(const TDoxXmlNode* node)
{
    versao = Atributo(node, QStringLiteral("versao"));
    idLote = Inteiro64(node, QStringLiteral("idLote"));
    const QString amb = Texto(node, QStringLiteral("tpAmb"));
    // The conversion rejects a text other than "1" or "2" with an exception, so converting an
    // absent tpAmb would make the whole read fail. A node without the tag keeps the previous value
    // instead.
    if (!amb.isEmpty()) tpAmb = StrToTipoAmbiente(amb);
    verAplic = Texto(node, QStringLiteral("verAplic"));
    cOrgao = Inteiro(node, QStringLiteral("cOrgao"));
    cStat = Inteiro(node, QStringLiteral("cStat"));
    xMotivo = Texto(node, QStringLiteral("xMotivo"));
    // A retEvento without infEvento adds no item, so the list can be shorter than the number of
    // retEvento groups in the XML.
    for (const TDoxXmlNode* ret : Filhos(node, QStringLiteral("retEvento")))
        if (const TDoxXmlNode* inf = Filho(ret, kInfEvento)) LerRetEvento(inf);
}

// Appends one answer to the retEvento list and fills it from its infEvento. The caller has already
// checked that the node exists.
void TRetEventoNFe::LerRetEvento(const TDoxXmlNode* infEvento)
{
    TRetInfEvento& r = retEvento.New().RetInfEvento;
    r.XML = infEvento->OuterXml();
    r.Id = Atributo(infEvento, QStringLiteral("Id"));
    // Not guarded like the header's tpAmb: an answer without a valid environment makes LerXml
    // return false.
    r.tpAmb = StrToTipoAmbiente(Texto(infEvento, QStringLiteral("tpAmb")));
    r.verAplic = Texto(infEvento, QStringLiteral("verAplic"));
    r.cOrgao = Inteiro(infEvento, QStringLiteral("cOrgao"));
    r.cStat = Inteiro(infEvento, QStringLiteral("cStat"));
    r.xMotivo = Texto(infEvento, QStringLiteral("xMotivo"));
    r.chNFe = Texto(infEvento, QStringLiteral("chNFe"));
    r.tpEvento = LerTipoEvento(infEvento);
    r.xEvento = Texto(infEvento, QStringLiteral("xEvento"));
    r.nSeqEvento = Inteiro(infEvento, QStringLiteral("nSeqEvento"));
    r.CNPJDest = Texto(infEvento, QStringLiteral("CNPJDest"));
    // The recipient is identified by one of two tags, and both end up in CNPJDest. With no
    // CNPJDest and a CPFDest of 11 digits, the field holds those 11 digits, so its length cannot
    // be assumed.
    if (r.CNPJDest.isEmpty()) r.CNPJDest = Texto(infEvento, QStringLiteral("CPFDest"));
    r.emailDest = Texto(infEvento, QStringLiteral("emailDest"));
    r.cOrgaoAutor = Inteiro(infEvento, QStringLiteral("cOrgaoAutor"));
    r.dhRegEvento = DataHora(infEvento, QStringLiteral("dhRegEvento"));
    r.nProt = Texto(infEvento, QStringLiteral("nProt"));
    r.chNFePend.Clear();
    // chNFePend may repeat, and each key is the text of the element itself, not of a child. That
    // is why ObterValorNode is called on the node directly.
    for (const TDoxXmlNode* pend : Filhos(infEvento, QStringLiteral("chNFePend")))
        r.chNFePend.New().chNFePend = ObterValorNode(pend, TTipoCampoXml::tcTexto).toString();
}

// Reads the request half into InfEvento and ends with the event detail.
void TRetEventoNFe::LerInfEvento(const TDoxXmlNode* node)
{
    // Callers pass the result of a lookup unchecked. An evento without infEvento therefore leaves
    // InfEvento unchanged and does not make the read fail.
    if (!node) return;
    InfEvento.Id = Atributo(node, QStringLiteral("Id"));
    InfEvento.SetcOrgao(Inteiro(node, QStringLiteral("cOrgao")));
    InfEvento.tpAmb = StrToTipoAmbiente(Texto(node, QStringLiteral("tpAmb")));
    InfEvento.CNPJ = CNPJCPF(node);
    InfEvento.chNFe = Texto(node, QStringLiteral("chNFe"));
    InfEvento.dhEvento = DataHora(node, QStringLiteral("dhEvento"));
    // Must be set before LerDetEvento runs, because its switch uses this type to choose which
    // groups to read. Called earlier, it would use the type left by a previous read.
    InfEvento.tpEvento = LerTipoEvento(node);
    InfEvento.nSeqEvento = Inteiro(node, QStringLiteral("nSeqEvento"));
    InfEvento.verEvento = Texto(node, QStringLiteral("verEvento"));
    LerDetEvento(Filho(node, QStringLiteral("detEvento")));
}

namespace {

// Número do item: o atributo "nItem" do grupo; sem ele, a posição (base 1).
int NumeroItem(const TDoxXmlNode* grupo, int posicao)
{
    const QString n = Atributo(grupo, QStringLiteral("nItem"));
    bool ok = false;
    const int v = n.toInt(&ok);
    // An empty or non-numeric attribute fails the conversion and gives the position. The second
    // group with nItem "7" yields 7, and without the attribute it yields 2; an explicit "0" is a
    // valid number and is returned as 0.
    return ok ? v : posicao;
}

double Valor(const TDoxXmlNode* node, const QString& nome)
{
    // Amounts, and the pCredPres rates below, are read as tcDecimal2.
    return Decimal(node, nome, TTipoCampoXml::tcDecimal2);
}

double Quantidade(const TDoxXmlNode* node, const QString& nome)
{
    // Stock quantities use tcDecimal4, not the tcDecimal2 of the amounts.
    return Decimal(node, nome, TTipoCampoXml::tcDecimal4);
}

// Lê os grupos de item de nome "elemento" numa lista de itens com vIBS, vCBS
// e um grupo de controle de estoque; "estoque" lê o grupo de controle.
template <class Lista, class LerEstoque>
void LerItensEstoque(const TDoxXmlNode* det, const QString& elemento, Lista& lista, LerEstoque estoque)
{
    int posicao = 0;
    for (const TDoxXmlNode* g : Filhos(det, elemento)) {
        auto& item = lista.New();
        // The position advances for every group, including those with their own nItem. Three
        // groups with nItem "5", none and none give 5, 2 and 3.
        item.nItem = NumeroItem(g, ++posicao);
        item.vIBS = Valor(g, QStringLiteral("vIBS"));
        item.vCBS = Valor(g, QStringLiteral("vCBS"));
        // The callback runs just when the control group exists; otherwise the item keeps its
        // initial stock fields. Callbacks take the item as auto& because each list has its own
        // item type and field names.
        if (const TDoxXmlNode* ce = Filho(g, QStringLiteral("gControleEstoque"))) estoque(ce, item);
    }
}

} // namespace

// Fills InfEvento.detEvento in two passes: first the fields and groups looked up for every event,
// then those that belong to the event type.
void TRetEventoNFe::LerDetEvento(const TDoxXmlNode* node)
{
    // Without a detEvento element the detail is left as it was, lists included, because this
    // return comes before the clearing.
    if (!node) return;
    TDetEvento& d = InfEvento.detEvento;

    // As listas do detalhe recebem só os grupos deste documento.
    d.itemPedido.Clear();
    d.autXML.Clear();
    d.detPag.Clear();
    d.gCredPres.Clear();
    d.gConsumo.Clear();
    d.gPerecimento.Clear();
    d.gImobilizacao.Clear();
    d.gConsumoComb.Clear();
    d.gCredito.Clear();
    d.gConsumoZFM.Clear();
    d.gPerecimentoForn.Clear();
    d.gItemNaoFornecido.Clear();

    d.descEvento = Texto(node, QStringLiteral("descEvento"));
    d.xCorrecao = Texto(node, QStringLiteral("xCorrecao"));
    d.SetxCondUso(Texto(node, QStringLiteral("xCondUso")));
    d.nProt = Texto(node, QStringLiteral("nProt"));
    d.xJust = Texto(node, QStringLiteral("xJust"));
    d.cOrgaoAutor = Inteiro(node, QStringLiteral("cOrgaoAutor"));
    bool ok = false;
    const QString autor = Texto(node, QStringLiteral("tpAutor"));
    // Several coded fields here are converted just when their tag has text, so an absent tag keeps
    // the current value. The ok flag is shared by these calls and is not checked after this one.
    if (!autor.isEmpty()) d.tpAutor = StrTotpAutor(ok, autor);
    d.verAplic = Texto(node, QStringLiteral("verAplic"));
    d.dhEmi = DataHora(node, QStringLiteral("dhEmi"));
    const QString tpNF = Texto(node, QStringLiteral("tpNF"));
    if (!tpNF.isEmpty()) d.tpNF = StrToTipoNFe(tpNF);
    d.IE = Texto(node, QStringLiteral("IE"));
    d.dhEntrega = DataHora(node, QStringLiteral("dhEntrega"));
    d.nDoc = Texto(node, QStringLiteral("nDoc"));
    d.xNome = Texto(node, QStringLiteral("xNome"));
    // Coordinates use six decimals, more than the amounts and quantities.
    d.latGPS = Decimal(node, QStringLiteral("latGPS"), TTipoCampoXml::tcDecimal6);
    d.longGPS = Decimal(node, QStringLiteral("longGPS"), TTipoCampoXml::tcDecimal6);
    d.hashComprovante = Texto(node, QStringLiteral("hashComprovante"));
    d.dhHashComprovante = DataHora(node, QStringLiteral("dhHashComprovante"));
    d.nProtEvento = Texto(node, QStringLiteral("nProtEvento"));
    d.idPedidoCancelado = Texto(node, QStringLiteral("idPedidoCancelado"));
    const QString autorizacao = Texto(node, QStringLiteral("tpAutorizacao"));
    if (!autorizacao.isEmpty()) d.tpAutorizacao = StrToAutorizacao(ok, autorizacao);
    d.dhTentativaEntrega = DataHora(node, QStringLiteral("dhTentativaEntrega"));
    d.nTentativa = Inteiro(node, QStringLiteral("nTentativa"));
    d.tpMotivo = StrTotpMotivo(ok, Texto(node, QStringLiteral("tpMotivo")));
    // Here ok does matter: when the conversion fails, its return value is replaced by
    // tmNaoEncontrado, so a reason left by an earlier read does not survive.
    if (!ok) d.tpMotivo = TtpMotivo::tmNaoEncontrado;
    d.xJustMotivo = Texto(node, QStringLiteral("xJustMotivo"));
    d.hashTentativaEntrega = Texto(node, QStringLiteral("hashTentativaEntrega"));
    d.dhHashTentativaEntrega = DataHora(node, QStringLiteral("dhHashTentativaEntrega"));

    // The totals vNF, vICMS and vST sit inside dest in the XML but are stored in the detail
    // itself, not in d.dest. Without dest, these three and the recipient's data keep their values.
    if (const TDoxXmlNode* dest = Filho(node, QStringLiteral("dest"))) {
        d.dest.UF = Texto(dest, QStringLiteral("UF"));
        d.dest.CNPJCPF = CNPJCPF(dest);
        d.dest.idEstrangeiro = Texto(dest, QStringLiteral("idEstrangeiro"));
        d.dest.IE = Texto(dest, QStringLiteral("IE"));
        d.vNF = Moeda(dest, QStringLiteral("vNF"));
        d.vICMS = Moeda(dest, QStringLiteral("vICMS"));
        d.vST = Moeda(dest, QStringLiteral("vST"));
    }

    // Takes a single autXML, so after the clearing above this list holds at most one entry.
    if (const TDoxXmlNode* aut = Filho(node, QStringLiteral("autXML")))
        d.autXML.New().CNPJCPF = CNPJCPF(aut);

    for (const TDoxXmlNode* item : Filhos(node, QStringLiteral("itemPedido"))) {
        auto& ip = d.itemPedido.New();
        // A missing or non-numeric numItem becomes 0, since toInt returns 0 on failure. Unlike
        // NumeroItem, there is no fallback to the position.
        ip.numItem = Atributo(item, QStringLiteral("numItem")).toInt();
        ip.qtdeItem = Moeda(item, QStringLiteral("qtdeItem"));
    }

    for (const TDoxXmlNode* pg : Filhos(node, QStringLiteral("detPag"))) {
        auto& p = d.detPag.New();
        const QString indPag = Texto(pg, QStringLiteral("indPag"));
        // Absence has its own value here: no indPag gives ipNenhum, so it can be told apart from a
        // payment indicator that was sent.
        p.indPag = indPag.isEmpty() ? TpcnIndicadorPagamento::ipNenhum : StrToIndicadorPagamento(indPag);
        const QString tPag = Texto(pg, QStringLiteral("tPag"));
        if (!tPag.isEmpty()) p.tPag = StrTotPag(ok, tPag);
        p.xPag = Texto(pg, QStringLiteral("xPag"));
        p.vPag = Moeda(pg, QStringLiteral("vPag"));
        p.dPag = Data(pg, QStringLiteral("dPag"));
        p.CNPJPag = Texto(pg, QStringLiteral("CNPJPag"));
        p.UFPag = Texto(pg, QStringLiteral("UFPag"));
        p.CNPJIF = Texto(pg, QStringLiteral("CNPJIF"));
        const QString tBand = Texto(pg, QStringLiteral("tBand"));
        if (!tBand.isEmpty()) p.tBand = StrTotBand(ok, tBand);
        p.cAut = Texto(pg, QStringLiteral("cAut"));
        p.CNPJReceb = Texto(pg, QStringLiteral("CNPJReceb"));
        p.UFReceb = Texto(pg, QStringLiteral("UFReceb"));
    }

    using E = TDoxTipoEvento;
    // Handles groups whose meaning depends on the event. The tag gConsumo goes to gConsumoZFM or
    // gConsumo, and gPerecimento to gPerecimentoForn or gPerecimento, so the name alone cannot
    // choose the list. A new event type with its own groups needs a case here; otherwise it gets
    // the common fields alone.
    switch (InfEvento.tpEvento) {
    case E::teCancSubst:
        d.chNFeRef = Texto(node, QStringLiteral("chNFeRef"));
        break;
    case E::teCancGenerico:
        d.tpEventoAut = Texto(node, QStringLiteral("tpEventoAut"));
        d.nProtEvento = Texto(node, QStringLiteral("nProtEvento"));
        break;
    case E::teImporALCZFM:
        LerItensEstoque(node, QStringLiteral("gConsumo"), d.gConsumoZFM, [](const TDoxXmlNode* ce, auto& i) {
            i.gControleEstoque.qtde = Quantidade(ce, QStringLiteral("qtde"));
            i.gControleEstoque.unidade = Texto(ce, QStringLiteral("unidade"));
        });
        break;
    case E::tePerecPerdaRouboFurtoTranspContratFornec:
        LerItensEstoque(node, QStringLiteral("gPerecimento"), d.gPerecimentoForn,
                        [](const TDoxXmlNode* ce, auto& i) {
                            i.gControleEstoque.qPerecimento = Quantidade(ce, QStringLiteral("qPerecimento"));
                            i.gControleEstoque.uPerecimento = Texto(ce, QStringLiteral("uPerecimento"));
                            // In this event the control group carries its own vIBS and vCBS
                            // besides those of the item. They are separate fields, and neither
                            // pair overwrites the other.
                            i.gControleEstoque.vIBS = Valor(ce, QStringLiteral("vIBS"));
                            i.gControleEstoque.vCBS = Valor(ce, QStringLiteral("vCBS"));
                        });
        break;
    case E::teFornecNaoRealizPagAntec:
        LerItensEstoque(node, QStringLiteral("gItemNaoFornecido"), d.gItemNaoFornecido,
                        [](const TDoxXmlNode* ce, auto& i) {
                            i.gControleEstoque.qNaoFornecida = Quantidade(ce, QStringLiteral("qNaoFornecida"));
                            i.gControleEstoque.uNaoFornecida = Texto(ce, QStringLiteral("uNaoFornecida"));
                        });
        break;
    case E::teSolicApropCredPres: {
        int posicao = 0;
        // The tag is gCredPresOper while the list is gCredPres. The loop is written out because
        // these items have a base, a code and two credit groups in place of the fields
        // LerItensEstoque reads.
        for (const TDoxXmlNode* g : Filhos(node, QStringLiteral("gCredPresOper"))) {
            auto& item = d.gCredPres.New();
            item.nItem = NumeroItem(g, ++posicao);
            item.vBCCredPres = Valor(g, QStringLiteral("vBCCredPres"));
            item.cCredPres = StrTocCredPres(Texto(g, QStringLiteral("cCredPres")));
            // The IBS and CBS groups are independent and use the same inner tag names, so each
            // must be read from its own node.
            if (const TDoxXmlNode* ibs = Filho(g, QStringLiteral("gIBSCredPres"))) {
                item.gIBSCredPres.pCredPres = Valor(ibs, QStringLiteral("pCredPres"));
                item.gIBSCredPres.vCredPres = Valor(ibs, QStringLiteral("vCredPres"));
            }
            if (const TDoxXmlNode* cbs = Filho(g, QStringLiteral("gCBSCredPres"))) {
                item.gCBSCredPres.pCredPres = Valor(cbs, QStringLiteral("pCredPres"));
                item.gCBSCredPres.vCredPres = Valor(cbs, QStringLiteral("vCredPres"));
            }
        }
        break;
    }
    case E::teDestItemConsPessoal: {
        int posicao = 0;
        // Same item fields as LerItensEstoque reads, but written out because each group may also
        // hold DFeReferenciado, which sits beside the stock control and is out of reach of that
        // callback.
        for (const TDoxXmlNode* g : Filhos(node, QStringLiteral("gConsumo"))) {
            auto& item = d.gConsumo.New();
            item.nItem = NumeroItem(g, ++posicao);
            item.vIBS = Valor(g, QStringLiteral("vIBS"));
            item.vCBS = Valor(g, QStringLiteral("vCBS"));
            if (const TDoxXmlNode* ce = Filho(g, QStringLiteral("gControleEstoque"))) {
                item.gControleEstoque.qConsumo = Quantidade(ce, QStringLiteral("qConsumo"));
                item.gControleEstoque.uConsumo = Texto(ce, QStringLiteral("uConsumo"));
            }
            if (const TDoxXmlNode* ref = Filho(g, QStringLiteral("DFeReferenciado"))) {
                // This nItem is a child element of the reference, whereas the item's own number
                // comes from an attribute with the position as fallback. The two numbers can
                // differ.
                item.DFeReferenciado.nItem = Inteiro(ref, QStringLiteral("nItem"));
                item.DFeReferenciado.chaveAcesso = Texto(ref, QStringLiteral("chaveAcesso"));
            }
        }
        break;
    }
    case E::tePerecPerdaRouboFurtoTranspContratAqu:
        LerItensEstoque(node, QStringLiteral("gPerecimento"), d.gPerecimento, [](const TDoxXmlNode* ce, auto& i) {
            i.gControleEstoque.qPerecimento = Quantidade(ce, QStringLiteral("qPerecimento"));
            i.gControleEstoque.uPerecimento = Texto(ce, QStringLiteral("uPerecimento"));
        });
        break;
    // These three events share a single answer field, indAceitacao, so one case serves them.
    case E::teAceiteDebitoApuracaoNotaCredito:
    case E::teManifPedTransfCredIBSSucessao:
    case E::teManifPedTransfCredCBSSucessao:
        d.indAceitacao = StrToIndAceitacao(Texto(node, QStringLiteral("indAceitacao")));
        break;
    case E::teImobilizacaoItem:
        LerItensEstoque(node, QStringLiteral("gImobilizacao"), d.gImobilizacao, [](const TDoxXmlNode* ce, auto& i) {
            i.gControleEstoque.qImobilizado = Quantidade(ce, QStringLiteral("qImobilizado"));
            i.gControleEstoque.uImobilizado = Texto(ce, QStringLiteral("uImobilizado"));
        });
        break;
    case E::teSolicApropCredCombustivel:
        LerItensEstoque(node, QStringLiteral("gConsumoComb"), d.gConsumoComb, [](const TDoxXmlNode* ce, auto& i) {
            i.gControleEstoque.qComb = Quantidade(ce, QStringLiteral("qComb"));
            i.gControleEstoque.uComb = Texto(ce, QStringLiteral("uComb"));
        });
        break;
    case E::teSolicApropCredBensServicos: {
        int posicao = 0;
        // Written out because the amounts are named vCredIBS and vCredCBS and there is no stock
        // control group, so LerItensEstoque does not fit.
        for (const TDoxXmlNode* g : Filhos(node, QStringLiteral("gCredito"))) {
            auto& item = d.gCredito.New();
            item.nItem = NumeroItem(g, ++posicao);
            item.vCredIBS = Valor(g, QStringLiteral("vCredIBS"));
            item.vCredCBS = Valor(g, QStringLiteral("vCredCBS"));
        }
        break;
    }
    case E::teAtualizacaoDataPrevisaoEntrega:
        d.dPrevEntrega = Data(node, QStringLiteral("dPrevEntrega"));
        break;
    // Types without a case are not an error: the fields read above the switch are kept, and LerXml
    // can still return true.
    default:
        break;
    }
}
