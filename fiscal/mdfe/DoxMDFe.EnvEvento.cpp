/*
 * Builds the XML request for one MDF-e event and reads stored events back into the list. GerarXml
 * creates the root and delegates inwards: GerarInfEvento writes the identification, GerarDetEvento
 * the group specific to the event type, and GerarInfPag each payment inside it. Problems found on
 * the way become alerts and do not stop the generation, so ListaDeAlertas has to be consulted
 * after the call. LerXmlEvento goes the other way, letting TRetEventoMDFe parse the text and
 * copying the result into a new item of Evento.
 */
#include "fiscal/mdfe/DoxMDFe.EnvEvento.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/mdfe/DoxMDFe.RetEnvEvento.h"
#include "platform/DocumentosBR.h"
#include "platform/EstadosBR.h"

namespace mdfe {

namespace {

using T = TTipoCampoXml;
using No = std::unique_ptr<TDoxXmlNode>;

const QString kMsgOcorrencias = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");

QString S(const char* texto)
{
    return QString::fromUtf8(texto);
}

// Wraps the amount in a QVariant through fromValue, which is how a type that Qt does not know
// natively is stored in one.
QVariant V(const Currency& c)
{
    return QVariant::fromValue(c);
}

} // namespace

// When this body runs, the object is already a TEventoMDFe, so a virtual call made inside Opcoes()
// reaches the CreateOptions of this class. From a base class constructor it would reach the base
// version.
TEventoMDFe::TEventoMDFe()
{
    Opcoes();
}

TEventoMDFe::~TEventoMDFe() = default;

std::unique_ptr<TDoxXmlWriterOptions> TEventoMDFe::CreateOptions()
{
    return std::make_unique<TDoxXmlWriterOptions>();
}

// Called after the nodes have been appended, so it only warns: 990 items pass silently, 991 raise
// the alert, and all of them stay in the document.
void TEventoMDFe::AlertaOcorrencias(const QString& tag, int quantidade)
{
    if (quantidade > 990) AdicionarAlerta(S("#1"), tag, kMsgOcorrencias + QStringLiteral("990"));
}

// Alerts, document and text are cleared first so that nothing from an earlier generation remains.
// With an empty Evento list the result is a root holding only its namespace and versao, and the
// return is still true.
bool TEventoMDFe::GerarXml()
{
    ListaDeAlertas.clear();
    Document().Clear();
    XML.clear();
    No raiz = CreateElement(QStringLiteral("eventoMDFe"), NAME_SPACE_MDFE);
    raiz->SetAttribute(QStringLiteral("versao"), Versao);
    TDoxXmlNode* r = Document().SetRoot(std::move(raiz));
    if (Evento.Count() > 0) {
        // Only the first event is written; further items in the list are ignored. The reference is
        // not const because GerarInfEvento stores the computed Id in the item.
        TInfEventoCollectionItem& item = Evento.Items(0);
        r->AppendChild(GerarInfEvento(item));
        // The signature follows infEvento under the root, and only when its URI is filled, as in
        // an event read back from a signed document.
        if (!item.signature.URI.isEmpty()) r->AppendChild(GerarSignature(item.signature));
    }

    TDoxXmlDocument& doc = Document();
    // The document's own save options are kept aside and put back after this one save, so later
    // saves behave as the caller configured them.
    const int opcoes = doc.SaveOptions;
    doc.SaveOptions = DoxXmlSave::AsXml;
    QString texto = doc.SaveToXml();
    doc.SaveOptions = opcoes;
    // Line breaks are removed from the whole text, so a raw one left inside a field's content
    // would disappear as well.
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    XML = texto;
    return true;
}

std::unique_ptr<TDoxXmlNode> TEventoMDFe::GerarInfEvento(TInfEventoCollectionItem& item)
{
    TInfEvento& ev = item.InfEvento;
    // The Id is always recomputed, replacing whatever the item held. It joins "ID", the six-digit
    // type, the key and the sequence padded to two digits: type 110111 with sequence 1 gives
    // "ID110111", the 44 digits of the key and "01".
    ev.Id = QStringLiteral("ID") + ev.TipoEvento() + RetirarPrefixoChave(ev.chMDFe)
        + QString::number(ev.nSeqEvento).rightJustified(2, QLatin1Char('0'));
    // The full length is 2 + 6 + 44 + 2 = 54, so a shorter Id points to an incomplete key or type.
    if (ev.Id.size() < 54) AdicionarAlerta(S("HP07"), S("ID"), S("ID de Evento inválido"));

    No no = CreateElement(QStringLiteral("infEvento"));
    no->SetAttribute(QStringLiteral("Id"), ev.Id);
    TDoxXmlNode* n = no.get();
    auto add = [n](No e) { n->AppendChild(std::move(e)); };

    add(AddNode(T::tcInteiro, S("HP08"), S("cOrgao"), 1, 2, 1, ev.cOrgao()));
    add(AddNode(T::tcTexto, S("HP09"), S("tpAmb"), 1, 1, 1, TipoAmbienteToStr(ev.tpAmb),
        S("Identificação do Ambiente")));

    // A document given in the event takes precedence; the one embedded in the key is used only
    // when nothing is left after filtering.
    QString documento = SomenteCaracteresCNPJCPF(ev.CNPJCPF);
    if (documento.isEmpty()) documento = ExtrairCNPJCPFChave(ev.chMDFe);
    if (documento.size() == 14) {
        const int serie = ExtrairSerieChave(ev.chMDFe);
        // For series 910 to 969, both ends included, the 14 digits are taken as a CPF with padding
        // on the left: "00012345678909" becomes "12345678909". Series 909 or 970 keeps the 14
        // digits. The test also applies to a document given in the event.
        if (serie >= 910 && serie <= 969) documento = documento.right(11);
    }
    // The length alone decides the element: 14 characters go out as CNPJ and any other length as
    // CPF. An invalid number is still written, together with an alert.
    if (documento.size() == 14) {
        add(AddNode(T::tcTexto, S("HP10"), S("CNPJ"), 14, 14, 1, documento, DSC_CNPJ));
        if (!CNPJValido(documento)) AdicionarAlerta(S("HP10"), S("CNPJ"), ERR_MSG_INVALIDO, DSC_CNPJ);
    } else {
        add(AddNode(T::tcTexto, S("HP11"), S("CPF"), 11, 11, 1, documento, S("CPF")));
        if (!CPFValido(documento)) AdicionarAlerta(S("HP11"), S("CPF"), ERR_MSG_INVALIDO, S("CPF"));
    }

    add(AddNode(T::tcTexto, S("HP12"), S("chMDFe"), 44, 44, 1, ev.chMDFe, S("Chave do DFe")));
    if (!ChaveAcessoValida(ev.chMDFe)) AdicionarAlerta(S("HP12"), S("chMDFe"), S("Chave de MDF-e inválida"));

    // O instante do evento no fuso do órgão (ou no deslocamento manual).
    const QDateTime dh = DataHoraNoFusoUF(ev.dhEvento, ev.cOrgao(), TimeZoneConf);
    QString dhTexto = dh.isValid() ? dh.toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss")) : QString();
    // Only layout "3.00" carries the UTC offset, which is why the size limit of the next node
    // changes with the version. The offset comes from dh, already converted to the agency's zone,
    // so the local time and the offset agree.
    if (Versao == QLatin1String("3.00") && dh.isValid()) dhTexto += FormatarDeslocamentoUTC(dh.offsetFromUtc());
    add(AddNode(T::tcTexto, S("HP13"), S("dhEvento"), 1, Versao == QLatin1String("3.00") ? 50 : 25, 1, dhTexto));
    add(AddNode(T::tcInteiro, S("HP14"), S("tpEvento"), 6, 6, 1, ev.TipoEvento().toInt()));
    add(AddNode(T::tcInteiro, S("HP15"), S("nSeqEvento"), 1, 2, 1, ev.nSeqEvento));
    add(GerarDetEvento(ev));
    return no;
}

// A type without a group name yields a detEvento with only its versaoEvento attribute. Otherwise
// the group opens with the description and the protocol, and the switch adds the type's own
// fields. teConfirmaServMDFe has a group but no case, so it carries just those two fields.
std::unique_ptr<TDoxXmlNode> TEventoMDFe::GerarDetEvento(const TInfEvento& ev)
{
    using E = TDoxTipoEvento;
    const TDetEvento& d = ev.detEvento;
    No det = CreateElement(QStringLiteral("detEvento"));
    det->SetAttribute(QStringLiteral("versaoEvento"), Versao);

    const QString grupo = GrupoDetEvento(ev.tpEvento);
    if (grupo.isEmpty()) return det;
    TDoxXmlNode* g = det->AddChild(grupo);
    auto add = [g](No e) { g->AppendChild(std::move(e)); };

    add(AddNode(T::tcTexto, S("EP02"), S("descEvento"), 4, 60, 1, ev.DescEvento()));
    // The driver inclusion group has no protocol number; its description is followed directly by
    // condutor.
    if (ev.tpEvento != E::teInclusaoCondutor) add(AddNode(T::tcTexto, S("EP03"), S("nProt"), 15, 15, 1, d.nProt));

    switch (ev.tpEvento) {
    case E::teCancelamento:
        add(AddNode(T::tcTexto, S("EP04"), S("xJust"), 15, 255, 1, d.xJust));
        break;
    case E::teEncerramento:
        add(AddNode(T::tcData, S("EP04"), S("dtEnc"), 10, 10, 1, d.dtEnc));
        add(AddNode(T::tcInteiro, S("EP05"), S("cUF"), 2, 2, 1, d.cUF));
        add(AddNode(T::tcInteiro, S("EP06"), S("cMun"), 7, 7, 1, d.cMun));
        // The element appears only for tiSim, always with "1"; a negative answer is expressed by
        // leaving it out.
        if (d.indEncPorTerceiro == TIndicador::tiSim)
            add(AddNode(T::tcTexto, S("EP07"), S("indEncPorTerceiro"), 1, 1, 1, S("1")));
        break;
    case E::teInclusaoCondutor: {
        TDoxXmlNode* c = g->AddChild(S("condutor"));
        c->AppendChild(AddNode(T::tcTexto, S("EP04"), S("xNome"), 1, 60, 1, d.xNome));
        c->AppendChild(AddNode(T::tcTexto, S("EP05"), S("CPF"), 11, 11, 1, d.CPF));
        break;
    }
    case E::teInclusaoDFe:
        add(AddNode(T::tcInteiro, S("HP04"), S("cMunCarrega"), 7, 7, 1, d.cMunCarrega));
        add(AddNode(T::tcTexto, S("HP05"), S("xMunCarrega"), 2, 60, 1, d.xMunCarrega));
        for (const auto& doc : d.infDoc) {
            TDoxXmlNode* e = g->AddChild(S("infDoc"));
            e->AppendChild(AddNode(T::tcInteiro, S("HP07"), S("cMunDescarga"), 7, 7, 1, doc.cMunDescarga));
            e->AppendChild(AddNode(T::tcTexto, S("HP08"), S("xMunDescarga"), 2, 60, 1, doc.xMunDescarga));
            e->AppendChild(AddNode(T::tcTexto, S("HP09"), S("chNFe"), 44, 44, 1, doc.chNFe));
        }
        AlertaOcorrencias(S("infDoc"), d.infDoc.Count());
        break;
    case E::tePagamentoOperacao: {
        // The trip numbers come before the payments and belong to this type only; the payment
        // alteration below writes the infPag groups without them.
        TDoxXmlNode* v = g->AddChild(S("infViagens"));
        v->AppendChild(AddNode(T::tcInteiro, S("EP04"), S("qtdViagens"), 5, 5, 1, d.infViagens.qtdViagens));
        v->AppendChild(AddNode(T::tcInteiro, S("EP04"), S("nroViagem"), 5, 5, 1, d.infViagens.nroViagem));
        for (const auto& pag : d.infPag) g->AppendChild(GerarInfPag(pag));
        AlertaOcorrencias(S("infPag"), d.infPag.Count());
        break;
    }
    case E::teAlteracaoPagtoServMDFe:
        for (const auto& pag : d.infPag) g->AppendChild(GerarInfPag(pag));
        AlertaOcorrencias(S("infPag"), d.infPag.Count());
        break;
    default: break;
    }
    return det;
}

// Writes one payment in a fixed order: payee, components, contract values, instalments,
// anticipation and bank data. Both payment event types use it, so a change here affects the two
// documents.
std::unique_ptr<TDoxXmlNode> TEventoMDFe::GerarInfPag(const TinfPagCollectionItem& pag)
{
    No no = CreateElement(QStringLiteral("infPag"));
    TDoxXmlNode* n = no.get();
    auto add = [n](No e) { n->AppendChild(std::move(e)); };

    add(AddNode(T::tcTexto, S("HP07"), S("xNome"), 2, 60, 0, pag.xNome, S("Razão social ou Nome")));
    // The foreign identification replaces the CNPJ or CPF: when both are filled, only
    // idEstrangeiro is written.
    if (!pag.idEstrangeiro.isEmpty())
        add(AddNode(T::tcTexto, S("HP07"), S("idEstrangeiro"), 2, 20, 0, pag.idEstrangeiro,
            S("Identificação do Estrangeiro")));
    else
        add(AddNodeCNPJCPF(S("EP11"), S("EP12"), pag.CNPJCPF, true, true));

    for (const auto& c : pag.Comp) {
        TDoxXmlNode* e = n->AddChild(S("Comp"));
        e->AppendChild(AddNode(T::tcTexto, S("HP07"), S("tpComp"), 2, 2, 1, CompToStr(c.tpComp),
            S("Tipo de Componente de Pagamento do Frete")));
        e->AppendChild(AddNode(T::tcDecimal2, S("HP08"), S("vComp"), 1, 15, 1, V(c.vComp),
            S("Valor do Componente de Pagamento do Frete")));
        e->AppendChild(AddNode(T::tcTexto, S("HP09"), S("xComp"), 2, 60, 0, c.xComp,
            S("Descrição do Componente de Pagamento do Frete (Outros)")));
    }
    AlertaOcorrencias(S("Comp"), pag.Comp.Count());

    add(AddNode(T::tcDecimal2, S("HP08"), S("vContrato"), 1, 15, 1, V(pag.vContrato), S("Valor do Contrato")));
    add(AddNode(T::tcTexto, S("HP09"), S("indPag"), 1, 1, 1, IndPagToStr(pag.indPag),
        S("Indicador da forma de pagamento")));
    add(AddNode(T::tcDecimal2, S("HP08"), S("vAdiant"), 1, 15, 0, V(pag.vAdiant), S("Valor do Adiantamento")));
    if (pag.indAntecipaAdiant == TIndicador::tiSim)
        add(AddNode(T::tcTexto, S("HP08"), S("indAntecipaAdiant"), 1, 1, 1, S("1")));
    // Instalments go out only for payment in instalments; items left in infPrazo are ignored when
    // indPag is ipVista.
    if (pag.indPag == TIndPag::ipPrazo) {
        for (const auto& p : pag.infPrazo) {
            TDoxXmlNode* e = n->AddChild(S("infPrazo"));
            // The number is padded to the three characters the field requires: instalment 1
            // becomes "001".
            e->AppendChild(AddNode(T::tcTexto, S("HP07"), S("nParcela"), 3, 3, 1,
                QString::number(p.nParcela).rightJustified(3, QLatin1Char('0')), S("Numero da Parcela")));
            e->AppendChild(AddNode(T::tcData, S("HP08"), S("dVenc"), 10, 10, 1, p.dVenc, S("Data de vencimento")));
            e->AppendChild(AddNode(T::tcDecimal2, S("HP09"), S("vParcela"), 1, 15, 1, V(p.vParcela),
                S("Valor da Parcela")));
        }
        AlertaOcorrencias(S("infPrazo"), pag.infPrazo.Count());
    }
    // taNenhum becomes "" through its table, unlike taNaoPermiteAntecipar, which is "0".
    add(AddNode(T::tcTexto, S("HP08"), S("tpAntecip"), 1, 1, 0, tpAntecipToStr(pag.tpAntecip),
        S("Tipo de Permissão de Antecipação das parcelas")));

    TDoxXmlNode* banc = n->AddChild(S("infBanc"));
    const TinfBanc& b = pag.infBanc;
    // One form of payment is chosen, in the order PIX, CNPJIPEF, bank and branch. With all of them
    // empty, the bank and branch nodes are the ones produced.
    if (!b.PIX.isEmpty()) {
        banc->AppendChild(AddNode(T::tcTexto, S("HP19"), S("PIX"), 2, 60, 1, b.PIX));
    } else if (!b.CNPJIPEF.isEmpty()) {
        banc->AppendChild(AddNode(T::tcTexto, S("HP19"), S("CNPJIPEF"), 14, 14, 1, b.CNPJIPEF,
            S("CNPJ da Instituição de pagamento Eletrônico do Frete")));
    } else {
        banc->AppendChild(AddNode(T::tcTexto, S("HP19"), S("codBanco"), 3, 5, 1, b.codBanco, S("Código do Banco")));
        banc->AppendChild(AddNode(T::tcTexto, S("HP19"), S("codAgencia"), 1, 10, 1, b.codAgencia,
            S("Código da Agência")));
    }
    return no;
}

// The item is added to Evento whether or not the reading succeeded, holding whatever was parsed
// plus the original text. A caller that gets false therefore still finds a new item at the end of
// the list.
bool TEventoMDFe::LerXmlEvento(const QString& texto)
{
    TRetEventoMDFe ret;
    ret.XmlRetorno = texto;
    const bool ok = ret.LerXml();

    TInfEventoCollectionItem& item = Evento.New();
    item.XML = texto;
    TInfEvento& ev = item.InfEvento;
    const TInfEvento& lido = ret.InfEvento;
    ev.Id = lido.Id;
    // Goes through the getter, so a code derived from the key is now stored. A later change of
    // ev.chMDFe no longer affects cOrgao() unless the stored value is 0.
    ev.SetcOrgao(lido.cOrgao());
    ev.tpAmb = lido.tpAmb;
    ev.CNPJCPF = lido.CNPJCPF;
    ev.chMDFe = lido.chMDFe;
    ev.dhEvento = lido.dhEvento;
    ev.tpEvento = lido.tpEvento;
    ev.nSeqEvento = lido.nSeqEvento;
    ev.VersaoEvento = lido.VersaoEvento;
    TDetEvento& d = ev.detEvento;
    const TDetEvento& dl = lido.detEvento;
    d.descEvento = dl.descEvento;
    d.nProt = dl.nProt;
    d.dtEnc = dl.dtEnc;
    d.cUF = dl.cUF;
    d.cMun = dl.cMun;
    d.xJust = dl.xJust;
    d.xNome = dl.xNome;
    d.CPF = dl.CPF;
    d.indEncPorTerceiro = dl.indEncPorTerceiro;
    d.cMunCarrega = dl.cMunCarrega;
    d.xMunCarrega = dl.xMunCarrega;
    d.infViagens = dl.infViagens;
    item.signature = ret.signature;
    if (ret.retEvento.Count() > 0) {
        // Only the first result is kept, matching the single event per item; its file path is then
        // cleared, so the item does not claim a saved file.
        item.RetInfEvento = ret.retEvento.Items(0).RetInfEvento;
        item.RetInfEvento.ArquivoSalvo.clear();
    }
    // The new item starts with an empty list, so appending copies gives exactly the documents that
    // were read. The same holds for the payments below.
    for (const auto& doc : dl.infDoc) {
        auto& n = d.infDoc.New();
        n.cMunDescarga = doc.cMunDescarga;
        n.xMunDescarga = doc.xMunDescarga;
        n.chNFe = doc.chNFe;
    }
    for (const auto& pag : dl.infPag) CopiarPagamentoEvento(pag, d.infPag.New());
    return ok;
}

} // namespace mdfe
