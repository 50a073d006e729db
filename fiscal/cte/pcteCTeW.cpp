/*
 * Builds the XML tree of a transport document from the TCTe model, for the CT-e, CT-e OS, GTV-e
 * and simplified layouts. GerarXml runs first: it sets ModeloDF, VersaoDF and ChaveCTe, and the
 * group builders choose their tags and fields from these. A builder returns its subtree, or
 * nullptr when its group has nothing to write, and the caller hands the result to AppendChild in
 * the order the layout demands. Field problems are gathered as alerts while the tree goes on being
 * built. The run also writes into the model: the Id, cDV, cCT, the signature URI and default
 * country codes.
 */
#include "fiscal/cte/pcteCTeW.h"

#include "fiscal/cte/pcteCTeWApoio.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "platform/DocumentosBR.h"
#include "platform/EstadosBR.h"

#include <cmath>

namespace cte {

using namespace cte_escrita;

namespace {

// These descriptions go to AddNode and to the alerts, so they are text for whoever reads an alert
// and not part of the XML. Those shared by several groups are kept here so that the same field is
// described in the same words.
const QString dUF = QStringLiteral("Código IBGE da UF");
const QString dMunEnv = QStringLiteral("Código do Município onde o CT-e está sendo emitido");
const QString dNomeMun = QStringLiteral("Nome do município");
const QString dSiglaUF = QStringLiteral("Sigla da UF");
const QString dFant = QStringLiteral("Nome fantasia");
const QString dFone = QStringLiteral("Telefone");
const QString dEmail = QStringLiteral("Endereço de E-mail");
const QString dTomador = QStringLiteral("Tomador do Serviço");
const QString dIndIEToma = QStringLiteral("Indicador de I.E. do tomador");
// Compared with the trimmed registration exactly, capitals included. It is the one registration
// value that GerarIE writes as text and not as digits.
const QString kIsento = QStringLiteral("ISENTO");
// Names written in place of the real one in the test environment. They differ only in the hyphen
// of "CT-E", and NomeParte picks one by layout version, so they must not be merged into one
// constant.
const QString kHomolog400 = QStringLiteral("CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString kHomolog300 = QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

} // namespace

TCTeXmlWriter::TCTeXmlWriter(TCTe& cte) : CTe(cte) {}

TCTeXmlWriter::~TCTeXmlWriter() = default;

// The options object must be a TCTeXmlWriterOptions, because Opcoes() casts the base reference to
// that type without checking it. A subclass that overrides this has to return a type derived from
// it.
std::unique_ptr<TDoxXmlWriterOptions> TCTeXmlWriter::CreateOptions()
{
    return std::make_unique<TCTeXmlWriterOptions>();
}

// Hides the base method of the same name to give access to the CT-e options. The static_cast is
// valid only while the stored object is the one made by CreateOptions.
TCTeXmlWriterOptions& TCTeXmlWriter::Opcoes()
{
    return static_cast<TCTeXmlWriterOptions&>(TDoxXmlWriter::Opcoes());
}

// ---------------------------------------------------------------------------
// Apoio

QString TCTeXmlWriter::VersaoTexto() const
{
    // Fixed notation with two decimals, so a version held as 4 comes out as "4.00" and 3 as
    // "3.00". QString::number ignores the user's locale, which keeps the decimal separator a
    // point.
    return QString::number(CTe.infCTe.versao, 'f', 2);
}

// The offset comes from the state in ide.cUF and not from the machine's time zone. The protocol's
// receipt time and the GTV-e departure and arrival times go through here too, so they follow that
// same state.
QString TCTeXmlWriter::DataHoraComFuso(const QDateTime& dataHora) const
{
    return DataHoraComFusoUF(dataHora, CTe.ide.cUF);
}

// Writes an access key of exactly 44 characters. The prefix is removed first, so both the size
// limits and the validity check see the bare key. An invalid key is still written; the alert is
// what reports it.
No TCTeXmlWriter::AddNodeChave(const QString& id, const QString& tag, const QString& chave, int ocorrencias,
                               const QString& descricao, const QString& descricaoAlerta)
{
    const QString valor = RetirarPrefixoChave(chave);
    No no = AddNode(T::tcTexto, id, tag, 44, 44, ocorrencias, valor, descricao);
    // An empty key gets no validity alert here: whether it may be missing is decided by
    // ocorrencias, already passed to AddNode. Without its own alert text, the alert reuses the
    // field description.
    if (!valor.isEmpty() && !ChaveAcessoValida(valor))
        AdicionarAlerta(id, tag, ERR_MSG_INVALIDO, descricaoAlerta.isEmpty() ? descricao : descricaoAlerta);
    return no;
}

No TCTeXmlWriter::GerarIE(const QString& ie, const QString& uf)
{
    const QString valor = ie.trimmed();
    const QString dIE = QStringLiteral("Inscrição Estadual");
    No no;
    if (valor == kIsento)
        no = AddNode(T::tcTexto, QStringLiteral("#041"), QStringLiteral("IE"), 0, 14, 1, valor, dIE);
    else
        no = AddNode(T::tcTexto, QStringLiteral("#041"), QStringLiteral("IE"), 0, 14, 0, SomenteDigitos(valor), dIE);
    // The check receives the trimmed value as typed, punctuation included, together with the
    // party's state, since the rule for a registration depends on the state. It runs only when
    // ValidarInscricoes is on.
    if (Opcoes().ValidarInscricoes && !valor.isEmpty() && !IEValida(valor, uf))
        AdicionarAlerta(QStringLiteral("#041"), QStringLiteral("IE"), ERR_MSG_INVALIDO, dIE);
    return no;
}

// Only adds an alert. The field has been appended by the caller, and it stays in the XML whatever
// the result, so id and tag must repeat those of that AddNode call for the alert to point to it.
void TCTeXmlWriter::ConferirUF(const QString& id, const QString& tag, const QString& uf, const QString& descricao)
{
    if (!UFValida(uf)) AdicionarAlerta(id, tag, ERR_MSG_INVALIDO, descricao);
}

// Companion of ConferirUF for city codes, with the same effect: an alert and no change to the
// tree.
void TCTeXmlWriter::ConferirMunicipio(const QString& id, const QString& tag, int cMun, const QString& descricao)
{
    if (!CodigoMunicipioValido(cMun)) AdicionarAlerta(id, tag, ERR_MSG_INVALIDO, descricao);
}

// Appends the address fields shared by the address groups straight into pai, without creating an
// element. The callers add what differs afterwards: country code and name in GerarEndereco, phone
// in GerarEnderecoComFone.
void TCTeXmlWriter::GerarCamposEndereco(TDoxXmlNode* pai, const TEnderecoBase& e, int cPais)
{
    TCTeXmlWriterOptions& op = Opcoes();
    int cMun = e.cMun;
    QString xMun = e.xMun;
    QString UF = e.UF;
    // Works on local copies, so what it changes reaches the XML and leaves the model's address
    // alone. It has to run before the cMun, xMun and UF nodes and their checks, which must see the
    // adjusted values.
    AjustarMunicipioUFDFe(cMun, xMun, UF, cPais, op.NormatizarMunicipios, op.PathArquivoMunicipios);
    pai->AppendChild(AddNode(T::tcTexto, QStringLiteral("C05"), QStringLiteral("xLgr"), 2, 60, 1, e.xLgr,
        QStringLiteral("Logradouro")));
    pai->AppendChild(AddNode(T::tcTexto, QStringLiteral("C06"), QStringLiteral("nro"), 1, 60, 1,
        AjustarNumeroEndereco(op.AjustarTagNro, e.nro), QStringLiteral("Número")));
    pai->AppendChild(AddNode(T::tcTexto, QStringLiteral("C07"), QStringLiteral("xCpl"), 1, 60, 0, e.xCpl,
        QStringLiteral("Complemento")));
    pai->AppendChild(AddNode(T::tcTexto, QStringLiteral("C08"), QStringLiteral("xBairro"), 2, 60, 1, e.xBairro,
        QStringLiteral("Bairro")));
    pai->AppendChild(AddNode(T::tcInteiro, QStringLiteral("C09"), QStringLiteral("cMun"), 7, 7, 1, cMun,
        QStringLiteral("Código do município")));
    ConferirMunicipio(QStringLiteral("C09"), QStringLiteral("cMun"), cMun);
    pai->AppendChild(AddNode(T::tcTexto, QStringLiteral("C10"), QStringLiteral("xMun"), 2, 60, 1, xMun,
        QStringLiteral("Nome do município")));
    // The ids are labels for alerts and do not set the order; the output follows the order of the
    // calls. CEP (C12) therefore goes before UF (C11), and sorting these calls by id would change
    // the XML sequence.
    pai->AppendChild(AddNode(T::tcInteiro, QStringLiteral("C12"), QStringLiteral("CEP"), 8, 8, 1, e.CEP,
        QStringLiteral("CEP")));
    pai->AppendChild(AddNode(T::tcTexto, QStringLiteral("C11"), QStringLiteral("UF"), 2, 2, 1, UF, dSiglaUF));
    ConferirUF(QStringLiteral("C11"), QStringLiteral("UF"), UF);
}

// Address with country, for parties that may be abroad. The parameter is not const because a
// missing country code is filled in on the model itself.
No TCTeXmlWriter::GerarEndereco(const QString& tag, TEndereco& e)
{
    // Zero means the country was not informed. The default must be set before GerarCamposEndereco,
    // which receives the code for the city adjustment, and it stays in the model after the XML is
    // built.
    if (e.cPais == 0) e.cPais = 1058;
    No no = CreateElement(tag);
    GerarCamposEndereco(no.get(), e, e.cPais);
    no->AppendChild(AddNode(T::tcInteiro, QStringLiteral("C13"), QStringLiteral("cPais"), 4, 4, 0, e.cPais,
        QStringLiteral("Código do país")));
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("C15"), QStringLiteral("xPais"), 2, 60, 0, e.xPais,
        QStringLiteral("Nome do país")));
    return no;
}

// Address without country fields, used for the issuer and for the GTV-e origin and destination.
// The country is fixed at 1058 for the city adjustment, and idFone lets each caller give the phone
// its own alert id.
No TCTeXmlWriter::GerarEnderecoComFone(const QString& tag, const TEnderEmit& e, const QString& idFone)
{
    No no = CreateElement(tag);
    GerarCamposEndereco(no.get(), e, 1058);
    // Only digits are counted against the 7 to 12 limit: "(11) 3333-4444" becomes "1133334444",
    // which has 10.
    no->AppendChild(AddNode(T::tcTexto, idFone, QStringLiteral("fone"), 7, 12, 0, SomenteDigitos(e.fone), dFone));
    return no;
}

// Chooses the party's document by the country of its address. With 1058 or an uninformed country
// the value goes out as CNPJ or CPF; with any other country the documento argument is ignored.
No TCTeXmlWriter::GerarDocumentoParte(const QString& idCNPJ, const QString& idCPF, const QString& documento,
                                      const TEndereco& endereco)
{
    if (endereco.cPais == 1058 || endereco.cPais == 0) return AddNodeCNPJCPF(idCNPJ, idCPF, documento, true, true);
    // A party abroad still needs the CNPJ element in this position, so it is filled with 14 zeros
    // to meet the fixed size.
    return AddNode(T::tcTexto, idCNPJ, QStringLiteral("CNPJ"), 14, 14, 1, QStringLiteral("00000000000000"),
        DSC_CNPJ);
}

// In the test environment the real name gives way to the fixed text of the layout version; in
// production it passes unchanged. GerarParte applies this to sender, dispatcher, receiver and
// recipient, while GerarToma has its own rule.
QString TCTeXmlWriter::NomeParte(const QString& nome) const
{
    if (CTe.ide.tpAmb != TDoxTipoAmbiente::taHomologacao) return nome;
    return Versao400() ? kHomolog400 : kHomolog300;
}

// ---------------------------------------------------------------------------
// Quadro do documento

bool TCTeXmlWriter::GerarXml()
{
    // Alerts accumulate during the whole run, so a second call on the same writer would otherwise
    // repeat those of the first.
    ListaDeAlertas.clear();
    TIde& ide = CTe.ide;

    // The layout comes from the fiscal model number. Anything other than 64 and 67 takes the
    // ordinary CT-e path, which includes an unset value.
    switch (ide.mod) {
    case 64: ModeloDF = TModeloCTe::moGTVe; break;
    case 67: ModeloDF = TModeloCTe::moCTeOS; break;
    default: ModeloDF = TModeloCTe::moCTe; break;
    }
    // The version is scaled and rounded before the comparison, so a floating point residue cannot
    // miss its case: 3.00 gives 300 and 4.00 gives 400. Any other number, such as 310 from 3.10,
    // selects the 2.00 layout.
    switch (int(std::lround(CTe.infCTe.versao * 100))) {
    case 300: VersaoDF = TVersaoCTe::ve300; break;
    case 400: VersaoDF = TVersaoCTe::ve400; break;
    default: VersaoDF = TVersaoCTe::ve200; break;
    }
    // The simplified CT-e is recognised by its type and not by its model number, so this has to
    // come after the switch on mod and override it. The access key still uses ide.mod as it
    // stands.
    if (ide.tpCTe == TpcteTipoCTe::tcCTeSimp || ide.tpCTe == TpcteTipoCTe::tcSubstCTeSimpl)
        ModeloDF = TModeloCTe::moCTeSimp;

    // Chave: o mês do instante da emissão no fuso do estado (o mesmo de dhEmi).
    ChaveCTe = MontarChaveAcesso(ide.cUF, CTe.Emit.CNPJCPF, ide.serie, ide.dhEmi, ide.nCT,
        TipoEmissaoToStr(ide.tpEmis).toInt(), ide.cCT, ide.mod);
    // The Id attribute is the key with its letters in front. The signature URI is later derived
    // from this field, so it must be set before the signature group is built.
    CTe.infCTe.Id = QStringLiteral("CTe") + ChaveCTe;
    // Both values are read back from the finished key, so the ide group shows the same digits as
    // the Id. This has to happen before GerarIde runs, and it overwrites what the model held.
    ide.cDV = ExtrairDigitoChave(ChaveCTe);
    ide.cCT = ExtrairCodigoChave(ChaveCTe);

    // Drops the tree of an earlier run before a new root is set.
    Document().Clear();
    QString nomeRaiz;
    QString nomeEnvelope;
    switch (ModeloDF) {
    case TModeloCTe::moGTVe: nomeRaiz = QStringLiteral("GTVe"); nomeEnvelope = QStringLiteral("GTVeProc"); break;
    case TModeloCTe::moCTeOS: nomeRaiz = QStringLiteral("CTeOS"); nomeEnvelope = QStringLiteral("cteOSProc"); break;
    case TModeloCTe::moCTeSimp:
        nomeRaiz = QStringLiteral("CTeSimp");
        nomeEnvelope = QStringLiteral("cteSimpProc");
        break;
    default: nomeRaiz = QStringLiteral("CTe"); nomeEnvelope = QStringLiteral("cteProc"); break;
    }
    No raizDoc = CreateElement(nomeRaiz, NAME_SPACE_CTE);
    // These two layouts carry the version on the root element as well. In the other two it appears
    // only on infCte and, when authorised, on the envelope and the protocol.
    if (ModeloDF == TModeloCTe::moGTVe || ModeloDF == TModeloCTe::moCTeOS)
        raizDoc->SetAttribute(QStringLiteral("versao"), VersaoTexto());

    // A protocol number that is not blank is what marks the document as authorised. It decides
    // both the envelope around the document and the protocol group at the end, so the two always
    // go together.
    const bool autorizado = !CTe.procCTe.nProt.trimmed().isEmpty();
    TDoxXmlNode* documento = nullptr;
    if (autorizado) {
        No envelope = CreateElement(nomeEnvelope, NAME_SPACE_CTE);
        envelope->SetAttribute(QStringLiteral("versao"), VersaoTexto());
        // Ownership moves into the tree here, so from this point the nodes are reached only
        // through the pointers that SetRoot and AppendChild return. The local envelope and raizDoc
        // must not be used again.
        TDoxXmlNode* env = Document().SetRoot(std::move(envelope));
        documento = env->AppendChild(std::move(raizDoc));
    } else {
        documento = Document().SetRoot(std::move(raizDoc));
    }

    // infCte, supplement and signature are siblings under the document element and must go out in
    // this order, whether or not there is an envelope.
    documento->AppendChild(GerarInfCTe());
    documento->AppendChild(GerarInfCTeSupl());

    TSignature& sig = CTe.signature;
    bool assinatura = false;
    // The conditional modes look at digest, signature value and certificate together: maSeAssinada
    // needs all three filled and maSeNaoAssinada needs all three empty. A model with only the
    // digest filled therefore gets no signature group in either mode.
    switch (Opcoes().GerarTagAssinatura) {
    case TModoAssinatura::maSempre: assinatura = true; break;
    case TModoAssinatura::maNunca: assinatura = false; break;
    case TModoAssinatura::maSeAssinada:
        assinatura = !sig.DigestValue.isEmpty() && !sig.SignatureValue.isEmpty() && !sig.X509Certificate.isEmpty();
        break;
    case TModoAssinatura::maSeNaoAssinada:
        assinatura = sig.DigestValue.isEmpty() && sig.SignatureValue.isEmpty() && sig.X509Certificate.isEmpty();
        break;
    }
    if (assinatura) {
        // The URI must point to the Id attribute of infCte. The prefix is removed and put back so
        // that it appears exactly once: "CTe35..." becomes "35..." and then "#CTe35...".
        sig.URI = QStringLiteral("#CTe") + RetirarPrefixoChave(CTe.infCTe.Id);
        documento->AppendChild(GerarSignature(sig));
    }
    // When authorised the root is the envelope, so the protocol lands beside the document and not
    // inside it. Being appended last, it follows the signed document.
    if (autorizado) Document().Root()->AppendChild(GerarProtCTe());
    // True says that the tree was built, not that the fields are valid: alerts do not change the
    // result, so the caller has to look at ListaDeAlertas.
    return true;
}

No TCTeXmlWriter::GerarInfCTe()
{
    No inf = CreateElement(QStringLiteral("infCte"));
    inf->SetAttribute(QStringLiteral("Id"), CTe.infCTe.Id);
    inf->SetAttribute(QStringLiteral("versao"), VersaoTexto());
    TDoxXmlNode* n = inf.get();
    // Linked payments are tested here and not by the usual nullptr from the builder. The GTV-e
    // branch has no such group and ignores the flag.
    const bool comPgto = CTe.pgtoVinc.pgto.Count() > 0;
    // Complement groups differ by version: 4.00 accepts a list of them, earlier versions a single
    // one followed by the cancellation group. The lambda keeps the raw pointer n, so it is valid
    // only while inf is alive in this method.
    auto complementos = [this, n] {
        if (Versao400()) {
            AnexarTodos(n, GerarInfCteCompLista());
        } else {
            n->AppendChild(GerarInfCteComp());
            n->AppendChild(GerarInfCteAnu());
        }
    };

    n->AppendChild(GerarIde());
    n->AppendChild(GerarCompl());
    n->AppendChild(GerarEmit());
    // Each branch lists the groups of one layout in output order. A new group has to be placed at
    // its exact position in the branch, since AppendChild adds at the end.
    switch (ModeloDF) {
    case TModeloCTe::moCTeOS:
        n->AppendChild(GerarToma());
        n->AppendChild(GerarVPrest());
        n->AppendChild(GerarImp());
        if (comPgto) n->AppendChild(GerarPgtoVinc());
        n->AppendChild(GerarInfCTeNorm());
        complementos();
        break;
    case TModeloCTe::moGTVe:
        n->AppendChild(GerarRem());
        n->AppendChild(GerarDest());
        n->AppendChild(GerarOrigem());
        n->AppendChild(GerarDestino());
        n->AppendChild(GerarDetGTV());
        break;
    // Here cargo, modal, billing and substitution hang directly from infCte, where the ordinary
    // CT-e calls GerarInfCTeNorm. The details come after the cargo, and the totals close the
    // branch.
    case TModeloCTe::moCTeSimp:
        n->AppendChild(GerarToma());
        n->AppendChild(GerarInfCarga(CTe.infCarga));
        AnexarTodos(n, GerarDet());
        n->AppendChild(GerarInfModalSimp(CTe.infModal));
        n->AppendChild(GerarCobr(CTe.cobr));
        n->AppendChild(GerarInfCteSub(CTe.infCteSub));
        n->AppendChild(GerarImp());
        if (comPgto) n->AppendChild(GerarPgtoVinc());
        n->AppendChild(GerarTotal());
        break;
    default:
        n->AppendChild(GerarRem());
        n->AppendChild(GerarExped());
        n->AppendChild(GerarReceb());
        n->AppendChild(GerarDest());
        n->AppendChild(GerarVPrest());
        n->AppendChild(GerarImp());
        if (comPgto) n->AppendChild(GerarPgtoVinc());
        n->AppendChild(GerarInfCTeNorm());
        complementos();
        break;
    }
    // Common ending of the four layouts, which is why it stays outside the switch. The technical
    // contact group exists only from 3.00 on.
    AnexarTodos(n, GerarAutXML());
    if (DesdeVersao300()) n->AppendChild(GerarInfRespTec());
    return inf;
}

// Only the QR Code text matters here: without it the whole supplement is left out, and GerarXml
// goes on to the signature.
No TCTeXmlWriter::GerarInfCTeSupl()
{
    if (CTe.infCTeSupl.qrCodCTe.isEmpty()) return nullptr;
    No no = CreateElement(QStringLiteral("infCTeSupl"));
    // The QR Code text is normally a web address with query parameters, and CDATA lets it carry
    // characters such as "&" without escaping.
    no->AppendChild(AddNodeCDATA(QStringLiteral("ZX02"), QStringLiteral("qrCodCTe"), 50, 1000, 1,
        CTe.infCTeSupl.qrCodCTe, QStringLiteral("Texto com o QR-Code impresso no DACTE")));
    return no;
}

// Copies the stored authorisation into the envelope. The values come from procCTe, including the
// environment and the key, and are not compared with those of ide or with ChaveCTe.
No TCTeXmlWriter::GerarProtCTe()
{
    const TProcCTe& p = CTe.procCTe;
    No prot = CreateElement(QStringLiteral("protCTe"));
    prot->SetAttribute(QStringLiteral("versao"), VersaoTexto());
    TDoxXmlNode* inf = prot->AddChild(QStringLiteral("infProt"));
    // Creates the element directly and not through AddNode, so the protocol goes through no size
    // checks, raises no alerts here, and an empty value still produces its tag.
    auto filho = [inf](const char* nome, const QString& valor) {
        inf->AddChild(QLatin1String(nome))->SetContent(valor);
    };
    filho("tpAmb", TipoAmbienteToStr(p.tpAmb));
    filho("verAplic", p.verAplic);
    filho("chCTe", p.chCTe);
    filho("dhRecbto", DataHoraComFuso(p.dhRecbto));
    filho("nProt", p.nProt);
    filho("digVal", p.digVal);
    filho("cStat", QString::number(p.cStat));
    filho("xMotivo", p.xMotivo);
    return prot;
}

// ---------------------------------------------------------------------------
// ide

No TCTeXmlWriter::GerarIde()
{
    TIde& ide = CTe.ide;
    No no = CreateElement(QStringLiteral("ide"));
    TDoxXmlNode* n = no.get();
    // Takes the node by value and moves it in, so optional builders that return nullptr, such as
    // GerarToma3 and GerarGCompraGov, can be passed in the same way as AddNode results.
    auto add = [n](No e) { n->AppendChild(std::move(e)); };
    // ModeloDF has a single value, so exactly one of these flags is true. They read better than
    // repeated comparisons in the conditions below, where most fields depend on layout and version
    // together.
    const bool cte = ModeloDF == TModeloCTe::moCTe;
    const bool os = ModeloDF == TModeloCTe::moCTeOS;
    const bool gtve = ModeloDF == TModeloCTe::moGTVe;
    const bool simp = ModeloDF == TModeloCTe::moCTeSimp;

    add(AddNode(T::tcInteiro, QStringLiteral("#005"), QStringLiteral("cUF"), 2, 2, 1, ide.cUF, dUF));
    if (!CodigoUFValido(ide.cUF)) AdicionarAlerta(QStringLiteral("#005"), QStringLiteral("cUF"), ERR_MSG_INVALIDO, dUF);
    add(AddNode(T::tcInteiro, QStringLiteral("#006"), QStringLiteral("cCT"), 8, 8, 1, ide.cCT,
        QStringLiteral("Código do Documento Fiscal")));
    add(AddNode(T::tcInteiro, QStringLiteral("#007"), QStringLiteral("CFOP"), 4, 4, 1, ide.CFOP, QStringLiteral("CFOP")));
    add(AddNode(T::tcTexto, QStringLiteral("#008"), QStringLiteral("natOp"), 1, 60, 1, ide.natOp,
        QStringLiteral("Descrição da Natureza da Operação")));
    // The payment form belongs to the 2.00 layout only, and refCTE further down follows the same
    // rule.
    if (VersaoDF == TVersaoCTe::ve200)
        add(AddNode(T::tcTexto, QStringLiteral("#009"), QStringLiteral("forPag"), 1, 1, 1,
            FormaPagamentoCTeToStr(ide.forPag), QStringLiteral("Indicador da forma de pagamento")));
    add(AddNode(T::tcInteiro, QStringLiteral("#010"), QStringLiteral("mod"), 2, 2, 1, ide.mod));
    add(AddNode(T::tcInteiro, QStringLiteral("#011"), QStringLiteral("serie"), 1, 3, 1, ide.serie,
        QStringLiteral("Série do Documento Fiscal")));
    add(AddNode(T::tcInteiro, QStringLiteral("#012"), QStringLiteral("nCT"), 1, 9, 1, ide.nCT,
        QStringLiteral("Numero do Documento Fiscal")));
    // From 3.00 on the date carries the time zone offset, hence the size: 19 characters for
    // "2024-05-10T08:00:00" plus 6 for "-03:00" make 25. In 2.00 it goes without offset, and
    // dhCont follows the same split.
    if (DesdeVersao300())
        add(AddNode(T::tcTexto, QStringLiteral("#013"), QStringLiteral("dhEmi"), 25, 25, 1, DataHoraComFuso(ide.dhEmi),
            dDataEmissao));
    else
        add(AddNode(T::tcDataHora, QStringLiteral("#013"), QStringLiteral("dhEmi"), 19, 19, 1, ide.dhEmi, dDataEmissao));
    add(AddNode(T::tcTexto, QStringLiteral("#014"), QStringLiteral("tpImp"), 1, 1, 1, TipoImpressaoToStr(ide.tpImp),
        QStringLiteral("Formato de Impressão do Documento Auxiliar")));
    add(AddNode(T::tcTexto, QStringLiteral("#015"), QStringLiteral("tpEmis"), 1, 1, 1, TipoEmissaoToStr(ide.tpEmis),
        QStringLiteral("Tipo de Emissão")));
    add(AddNode(T::tcInteiro, QStringLiteral("#016"), QStringLiteral("cDV"), 1, 1, 1, ide.cDV,
        QStringLiteral("Digito Verificador")));
    add(AddNode(T::tcTexto, QStringLiteral("#017"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(ide.tpAmb),
        QStringLiteral("Identificação do Ambiente")));
    add(AddNode(T::tcTexto, QStringLiteral("#018"), QStringLiteral("tpCTe"), 1, 1, 1, TipoCTeToStr(ide.tpCTe),
        QStringLiteral("Tipo do Conhecimento")));
    if (!gtve)
        add(AddNode(T::tcTexto, QStringLiteral("#019"), QStringLiteral("procEmi"), 1, 1, 1,
            ProcessoEmissaoToStr(ide.procEmi), QStringLiteral("Processo de emissão do DF-e")));
    add(AddNode(T::tcTexto, QStringLiteral("#020"), QStringLiteral("verProc"), 1, 20, 1, ide.verProc,
        QStringLiteral("Versão do processo de emissão")));
    // Presence is the information: the tag goes out with "1" or does not go out at all, so there
    // is no value for "no".
    if (DesdeVersao300() && cte && ide.indGlobalizado == TIndicador::tiSim)
        add(AddNode(T::tcTexto, QStringLiteral("#020"), QStringLiteral("indGlobalizado"), 1, 1, 1, QStringLiteral("1"),
            QStringLiteral("Indicador de CT-e Globalizado")));
    if (VersaoDF == TVersaoCTe::ve200)
        add(AddNodeChave(QStringLiteral("#021"), QStringLiteral("refCTE"), ide.refCTE, 0,
            QStringLiteral("Chave de acesso do CT-e referenciado")));
    add(AddNode(T::tcInteiro, QStringLiteral("#022"), QStringLiteral("cMunEnv"), 7, 7, 1, ide.cMunEnv, dMunEnv));
    ConferirMunicipio(QStringLiteral("#022"), QStringLiteral("cMunEnv"), ide.cMunEnv, dMunEnv);
    add(AddNode(T::tcTexto, QStringLiteral("#023"), QStringLiteral("xMunEnv"), 2, 60, 1, ide.xMunEnv, dNomeMun));
    add(AddNode(T::tcTexto, QStringLiteral("#024"), QStringLiteral("UFEnv"), 2, 2, 1, ide.UFEnv, dSiglaUF));
    ConferirUF(QStringLiteral("#024"), QStringLiteral("UFEnv"), ide.UFEnv);
    add(AddNode(T::tcTexto, QStringLiteral("#025"), QStringLiteral("modal"), 2, 2, 1, ModalToStr(ide.modal),
        QStringLiteral("Tipo de Modal")));
    add(AddNode(T::tcTexto, QStringLiteral("#026"), QStringLiteral("tpServ"), 1, 1, 1, TipoServicoCTeToStr(ide.tpServ),
        QStringLiteral("Tipo do Serviço")));
    // The same indicator has a different place in each layout: here for the CT-e OS, after the
    // pickup fields for the CT-e and GTV-e, and inside the toma group for the simplified one. The
    // separate conditions keep it from going out twice.
    if (DesdeVersao300() && os)
        add(AddNode(T::tcTexto, QStringLiteral("#027"), QStringLiteral("indIEToma"), 1, 1, 1,
            indIEDestToStr(ide.indIEToma), dIndIEToma));

    if (cte || os) {
        // The start and end of the service are required in the CT-e and optional in the CT-e OS.
        // For that reason the city and state checks below run only for the CT-e: an empty code is
        // acceptable in the other.
        const int occ = cte ? 1 : 0;
        add(AddNode(T::tcInteiro, QStringLiteral("#028"), QStringLiteral("cMunIni"), 7, 7, occ, ide.cMunIni, dMunEnv));
        if (cte) ConferirMunicipio(QStringLiteral("#028"), QStringLiteral("cMunIni"), ide.cMunIni, dMunEnv);
        add(AddNode(T::tcTexto, QStringLiteral("#029"), QStringLiteral("xMunIni"), 2, 60, occ, ide.xMunIni, dNomeMun));
        add(AddNode(T::tcTexto, QStringLiteral("#030"), QStringLiteral("UFIni"), 2, 2, occ, ide.UFIni, dSiglaUF));
        if (cte) ConferirUF(QStringLiteral("#030"), QStringLiteral("UFIni"), ide.UFIni);
        add(AddNode(T::tcInteiro, QStringLiteral("#031"), QStringLiteral("cMunFim"), 7, 7, occ, ide.cMunFim, dMunEnv));
        if (cte) ConferirMunicipio(QStringLiteral("#031"), QStringLiteral("cMunFim"), ide.cMunFim, dMunEnv);
        add(AddNode(T::tcTexto, QStringLiteral("#032"), QStringLiteral("xMunFim"), 2, 60, occ, ide.xMunFim, dNomeMun));
        add(AddNode(T::tcTexto, QStringLiteral("#033"), QStringLiteral("UFFim"), 2, 2, occ, ide.UFFim, dSiglaUF));
        if (cte) ConferirUF(QStringLiteral("#033"), QStringLiteral("UFFim"), ide.UFFim);
    } else if (simp) {
        // The simplified layout gives only the states here, without cities. Its alert ids #028 and
        // #029 are the ones the CT-e uses for cMunIni and xMunIni, so an alert has to be read by
        // tag as well as by id.
        add(AddNode(T::tcTexto, QStringLiteral("#028"), QStringLiteral("UFIni"), 2, 2, 1, ide.UFIni, dSiglaUF));
        ConferirUF(QStringLiteral("#028"), QStringLiteral("UFIni"), ide.UFIni);
        add(AddNode(T::tcTexto, QStringLiteral("#029"), QStringLiteral("UFFim"), 2, 2, 1, ide.UFFim, dSiglaUF));
        ConferirUF(QStringLiteral("#029"), QStringLiteral("UFFim"), ide.UFFim);
    }

    if (cte || simp) {
        add(AddNode(T::tcTexto, QStringLiteral("#034"), QStringLiteral("retira"), 1, 1, 1, RetiraCTeToStr(ide.retira),
            QStringLiteral("Recebedor retira na Filial?")));
        add(AddNode(T::tcTexto, QStringLiteral("#035"), QStringLiteral("xDetRetira"), 1, 160, 0, ide.xDetRetira,
            QStringLiteral("Detalhes da Retirada")));
    }
    if (DesdeVersao300() && (cte || gtve))
        add(AddNode(T::tcTexto, QStringLiteral("#036"), QStringLiteral("indIEToma"), 1, 1, 1,
            indIEDestToStr(ide.indIEToma), dIndIEToma));
    if (gtve) {
        add(AddNode(T::tcTexto, QStringLiteral("#037"), QStringLiteral("dhSaidaOrig"), 25, 25, 1,
            DataHoraComFuso(ide.dhSaidaOrig), dDataEmissao));
        add(AddNode(T::tcTexto, QStringLiteral("#038"), QStringLiteral("dhChegadaDest"), 25, 25, 1,
            DataHoraComFuso(ide.dhChegadaDest), dDataEmissao));
    }

    if (cte || gtve) {
        // Both builders are called and each decides from the toma4 data whether it writes
        // anything: a name in toma4 silences toma3.
        add(GerarToma3());
        add(GerarToma4());
    } else if (os) {
        // The CT-e OS identifies its customer in the separate toma group, so what goes in this
        // place is the list of states along the route.
        AnexarTodos(n, GerarInfPercurso());
    }

    // Entry time and justification of the contingency are written only for this emission type; for
    // the others the model's values are ignored. The justification needs 15 to 256 characters.
    if (ide.tpEmis == TDoxTipoEmissao::teFSDA) {
        const QString dCont = QStringLiteral("Data e Hora da entrada em contingência");
        if (DesdeVersao300())
            add(AddNode(T::tcTexto, QStringLiteral("#057"), QStringLiteral("dhCont"), 25, 25, 1,
                DataHoraComFuso(ide.dhCont), dCont));
        else
            add(AddNode(T::tcDataHora, QStringLiteral("#057"), QStringLiteral("dhCont"), 19, 19, 1, ide.dhCont, dCont));
        add(AddNode(T::tcTexto, QStringLiteral("#058"), QStringLiteral("xJust"), 15, 256, 1, ide.xJust,
            QStringLiteral("Justificativa da entrada em contingência")));
    }
    add(GerarGCompraGov());
    return no;
}

// Customer given by role, one of the parties already in the document. It gives way as soon as
// toma4 has a name, because then the customer is a third party described in full.
No TCTeXmlWriter::GerarToma3()
{
    if (!Vazio(CTe.ide.toma4.xNome)) return nullptr;
    // The tag depends on version and layout: "toma03" in 2.00, and from 3.00 on "toma3" in the
    // CT-e or "toma" in the GTV-e. The inner field is called toma in all of them.
    QString nome = QStringLiteral("toma03");
    if (DesdeVersao300()) nome = ModeloDF == TModeloCTe::moCTe ? QStringLiteral("toma3") : QStringLiteral("toma");
    No no = CreateElement(nome);
    no->AppendChild(AddNode(T::tcTexto, QStringLiteral("#036"), QStringLiteral("toma"), 1, 1, 1,
        TomadorCTeToStr(CTe.ide.toma03.toma), dTomador));
    return no;
}

// Customer that is none of the other parties, with its own document, name and address. Either a
// registration or a name is enough to create the group; a document number alone is not.
No TCTeXmlWriter::GerarToma4()
{
    TToma4& t = CTe.ide.toma4;
    if (Vazio(t.IE) && Vazio(t.xNome)) return nullptr;
    if (t.enderToma.cPais == 0) t.enderToma.cPais = 1058;
    // GerarIde calls this for the CT-e and the GTV-e, so the second tag is the GTV-e one.
    No no = CreateElement(ModeloDF == TModeloCTe::moCTe ? QStringLiteral("toma4") : QStringLiteral("tomaTerceiro"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#038"), QStringLiteral("toma"), 1, 1, 1,
        TomadorCTeToStr(t.toma), dTomador));
    n->AppendChild(GerarDocumentoParte(QStringLiteral("#039"), QStringLiteral("#040"), t.CNPJCPF, t.enderToma));
    n->AppendChild(GerarIE(t.IE, t.enderToma.UF));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#042"), QStringLiteral("xNome"), 2, 60, 1, t.xNome, dNome));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#043"), QStringLiteral("xFant"), 2, 60, 0, t.xFant, dFant));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#044"), QStringLiteral("fone"), 7, 12, 0,
        SomenteDigitos(t.fone), dFone));
    n->AppendChild(GerarEndereco(QStringLiteral("enderToma"), t.enderToma));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#056"), QStringLiteral("email"), 1, 60, 0, t.email, dEmail));
    return no;
}

// One element per state crossed, returned as a list because they are siblings directly under ide
// with no element around them.
TListaElementos TCTeXmlWriter::GerarInfPercurso()
{
    TListaElementos lista;
    for (const TinfPercursoCollectionItem& p : CTe.ide.infPercurso) {
        No no = CreateElement(QStringLiteral("infPercurso"));
        no->AppendChild(AddNode(T::tcTexto, QStringLiteral("#024"), QStringLiteral("UFPer"), 2, 2, 1, p.UFPer,
            QStringLiteral("Sigla da UF do percurso do veículo")));
        lista.push_back(std::move(no));
    }
    // The limit is only reported: an eleventh state raises the alert and is still in the list. The
    // other occurrence limits in these builders work the same way.
    if (CTe.ide.infPercurso.Count() > 10)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#023"), QStringLiteral("infPercurso"), QString(), 10);
    return lista;
}

// The reduction percentage decides the group: at zero or below nothing is written, even if the
// kind of government body or operation is filled in.
No TCTeXmlWriter::GerarGCompraGov()
{
    const TgCompraGovReduzido& g = CTe.ide.gCompraGov;
    if (!(g.pRedutor > 0)) return nullptr;
    No no = CreateElement(QStringLiteral("gCompraGov"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("B32"), QStringLiteral("tpEnteGov"), 1, 1, 1,
        tpEnteGovToStr(g.tpEnteGov), QStringLiteral("Tipo de Ente governamental")));
    n->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("B33"), QStringLiteral("pRedutor"), 1, 7, 1, g.pRedutor,
        QStringLiteral("Percentual de redução de aliquota em compra governamental")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("B34"), QStringLiteral("tpOperGov"), 1, 1, 1,
        tpOperGovToStr(g.tpOperGov), QStringLiteral("Tipo de Operação com o ente governamental")));
    // One refDFeAnt element per earlier document, directly in the group. An empty list simply
    // leaves the tag out.
    for (const TrefDFeCollectionItem& r : g.refDFeAnt)
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("B35"), QStringLiteral("refDFeAnt"), 44, 44, 1, r.refDFeAnt,
            QStringLiteral("Chave do DFe")));
    return no;
}

// ---------------------------------------------------------------------------
// compl

No TCTeXmlWriter::GerarCompl()
{
    const TCompl& c = CTe.Compl;
    // Has to stay equal to the test at the top of GerarFluxo. If it were wider, compl could be
    // created only to receive an empty result.
    const bool fluxo = !Vazio(c.fluxo.xOrig) || !Vazio(c.fluxo.xDest) || !Vazio(c.fluxo.xRota) || c.fluxo.pass.Count() > 0;
    // Both the date type and the time type must be informed. With only one of them the delivery
    // group is left out, since it needs a date part and a time part.
    const bool entrega = c.Entrega.TipoData != TpcteTipoDataPeriodo::tdNaoInformado
        && c.Entrega.TipoHora != TpcteTipoHorarioIntervalo::thNaoInformado;
    const bool comuns = !Vazio(c.xCaracAd) || !Vazio(c.xCaracSer) || !Vazio(c.xObs) || c.ObsCont.Count() > 0
        || c.ObsFisco.Count() > 0;
    // The test counts only what the current layout will write, so a field foreign to it cannot
    // produce an empty compl. A GTV-e with nothing but the route filled gets no group, for
    // example. A field added below must be added to its layout's case here too.
    bool presente = comuns;
    switch (ModeloDF) {
    case TModeloCTe::moCTe:
        presente = comuns || !Vazio(c.xEmi) || fluxo || entrega || !Vazio(c.origCalc) || !Vazio(c.destCalc);
        break;
    case TModeloCTe::moCTeOS: presente = comuns || !Vazio(c.xEmi) || fluxo; break;
    case TModeloCTe::moCTeSimp: presente = comuns || fluxo; break;
    case TModeloCTe::moGTVe: presente = comuns || !Vazio(c.xEmi); break;
    }
    if (!presente) return nullptr;

    No no = CreateElement(QStringLiteral("compl"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#060"), QStringLiteral("xCaracAd"), 1, 15, 0, c.xCaracAd,
        QStringLiteral("Caracteristica adicional do transporte")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#061"), QStringLiteral("xCaracSer"), 1, 30, 0, c.xCaracSer,
        QStringLiteral("Caracteristica adicional do serviço")));
    if (ModeloDF != TModeloCTe::moCTeSimp)
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#062"), QStringLiteral("xEmi"), 1, 20, 0, c.xEmi,
            QStringLiteral("Funcionário emissor do CTe")));
    if (ModeloDF != TModeloCTe::moGTVe) n->AppendChild(GerarFluxo());
    // The observation's alert id moves with the layout: #063 normally, but #065 in the CT-e, where
    // origCalc and destCalc take #063 and #064.
    QString idObs = QStringLiteral("#063");
    if (ModeloDF == TModeloCTe::moCTe) {
        if (entrega) n->AppendChild(GerarEntrega());
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#063"), QStringLiteral("origCalc"), 2, 40, 0, c.origCalc,
            QStringLiteral("Município origem para efeito de cálculo do frete")));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#064"), QStringLiteral("destCalc"), 2, 40, 0, c.destCalc,
            QStringLiteral("Município destino para efeito de cálculo do frete")));
        idObs = QStringLiteral("#065");
    }
    n->AppendChild(AddNode(T::tcTexto, idObs, QStringLiteral("xObs"), 1, 2000, 0, c.xObs,
        QStringLiteral("Observações Gerais")));
    AnexarTodos(n, GerarObsCont());
    AnexarTodos(n, GerarObsFisco());
    return no;
}

No TCTeXmlWriter::GerarFluxo()
{
    const TFluxo& f = CTe.Compl.fluxo;
    // Tested again although GerarCompl has looked at the same fields, because compl may exist for
    // other reasons, such as an observation, while the route is empty.
    if (Vazio(f.xOrig) && Vazio(f.xDest) && Vazio(f.xRota) && f.pass.Count() == 0) return nullptr;
    No no = CreateElement(QStringLiteral("fluxo"));
    TDoxXmlNode* n = no.get();
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#064"), QStringLiteral("xOrig"), 1, 60, 0, f.xOrig,
        QStringLiteral("Sigla ou código interno de Origem")));
    // Passages go between origin and destination, in the order of the collection. AddChild creates
    // each one already inside fluxo, so there is no element to move.
    for (const TPassCollectionItem& p : f.pass) {
        TDoxXmlNode* pass = n->AddChild(QStringLiteral("pass"));
        pass->AppendChild(AddNode(T::tcTexto, QStringLiteral("#066"), QStringLiteral("xPass"), 1, 15, 1, p.xPass,
            QStringLiteral("Sigla ou código interno da Passagem")));
    }
    // The 990th passage is accepted without an alert, and the 991st raises it; none is cut from
    // the XML.
    if (f.pass.Count() > 990)
        AdicionarAlertaOcorrenciasMaximo(QStringLiteral("#065"), QStringLiteral("pass"), QString(), 990);
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#067"), QStringLiteral("xDest"), 1, 60, 0, f.xDest,
        QStringLiteral("Sigla ou código interno do Destino")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#068"), QStringLiteral("xRota"), 1, 10, 0, f.xRota,
        QStringLiteral("Código da Rota de Entrega")));
    return no;
}

No TCTeXmlWriter::GerarEntrega()
{
    // GerarCompl calls this only with both types informed, so no emptiness test is made here. A
    // call without that check could produce an Entrega with no content.
    const TEntrega& e = CTe.Compl.Entrega;
    No no = CreateElement(QStringLiteral("Entrega"));
    TDoxXmlNode* n = no.get();
    const QString dTpPer = QStringLiteral("Tipo de data/período programado para entrega");
    const QString dTpHor = QStringLiteral("Tipo de hora para entrega");
    // An invalid time becomes empty text, so the required field reaches AddNode as empty and not
    // as a made-up hour. Without AM/PM in the format Qt uses 24 hours, and 8:05 gives "08:05:00",
    // the 8 characters demanded.
    auto hora = [](const QTime& t) { return t.isValid() ? t.toString(QStringLiteral("hh:mm:ss")) : QString(); };

    // The branch depends on the numeric order of the enumeration, so reordering its values would
    // change the group written. TipoData picks the group, but tpPer comes from that group's own
    // record, and the two must agree in the model.
    switch (int(e.TipoData)) {
    case 0: {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("semData"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#071"), QStringLiteral("tpPer"), 1, 1, 1,
            TipoDataPeriodoCTeToStr(e.semData.tpPer), dTpPer));
        break;
    }
    // The three kinds of fixed date share one group and one date; only tpPer tells them apart.
    case 1:
    case 2:
    case 3: {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("comData"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#073"), QStringLiteral("tpPer"), 1, 1, 1,
            TipoDataPeriodoCTeToStr(e.comData.tpPer), dTpPer));
        g->AppendChild(AddNode(T::tcData, QStringLiteral("#074"), QStringLiteral("dProg"), 10, 10, 1, e.comData.dProg,
            QStringLiteral("Data programada")));
        break;
    }
    case 4: {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("noPeriodo"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#076"), QStringLiteral("tpPer"), 1, 1, 1,
            TipoDataPeriodoCTeToStr(e.noPeriodo.tpPer), dTpPer));
        g->AppendChild(AddNode(T::tcData, QStringLiteral("#077"), QStringLiteral("dIni"), 10, 10, 1, e.noPeriodo.dIni,
            QStringLiteral("Data inicial")));
        g->AppendChild(AddNode(T::tcData, QStringLiteral("#078"), QStringLiteral("dFim"), 10, 10, 1, e.noPeriodo.dFim,
            QStringLiteral("Data final")));
        break;
    }
    default: break;
    }
    // Chosen independently of the date, with the same numbering: 0 has no time, 1 to 3 share a
    // single time, and 4 is an interval. A fixed date with a time interval, for example, gives
    // comData followed by noInter.
    switch (int(e.TipoHora)) {
    case 0: {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("semHora"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#080"), QStringLiteral("tpHor"), 1, 1, 1,
            TipoHorarioIntervaloCTeToStr(e.semHora.tpHor), dTpHor));
        break;
    }
    case 1:
    case 2:
    case 3: {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("comHora"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#082"), QStringLiteral("tpHor"), 1, 1, 1,
            TipoHorarioIntervaloCTeToStr(e.comHora.tpHor), dTpHor));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#083"), QStringLiteral("hProg"), 8, 8, 1,
            hora(e.comHora.hProg), QStringLiteral("Hora programada")));
        break;
    }
    case 4: {
        TDoxXmlNode* g = n->AddChild(QStringLiteral("noInter"));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#085"), QStringLiteral("tpHor"), 1, 1, 1,
            TipoHorarioIntervaloCTeToStr(e.noInter.tpHor), dTpHor));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#086"), QStringLiteral("hIni"), 8, 8, 1,
            hora(e.noInter.hIni), QStringLiteral("Hora inicial")));
        g->AppendChild(AddNode(T::tcTexto, QStringLiteral("#087"), QStringLiteral("hFim"), 8, 8, 1,
            hora(e.noInter.hFim), QStringLiteral("Hora final")));
        break;
    }
    default: break;
    }
    return no;
}

namespace {

// ObsCont e ObsFisco: o atributo xCampo e o filho xTexto.
TListaElementos GerarObservacoes(TCTeXmlWriter& w, const TObsContCollection& lista, const QString& grupo,
                                 const QString& descricaoLista)
{
    TListaElementos r;
    for (const TObsContCollectionItem& o : lista) {
        No no = w.CreateElement(grupo);
        // o atributo sai como a conferência o lê: filtrado e aparado
        const QString campo = w.FiltrarTextoCampo(QStringLiteral("ZO5"), QStringLiteral("xCampo"), o.xCampo,
                                                  QStringLiteral("Identificação do Campo"));
        no->SetAttribute(QStringLiteral("xCampo"), campo);
        // Measured on the filtered text, the same one written in the attribute: 20 characters pass
        // and 21 raise the alert, without being cut. The check is made by hand because an
        // attribute does not go through AddNode.
        if (campo.size() > 20)
            w.AdicionarAlerta(QStringLiteral("ZO5"), QStringLiteral("xCampo"), ERR_MSG_MAIOR,
                QStringLiteral("Identificação do Campo"));
        else if (campo.isEmpty())
            w.AdicionarAlerta(QStringLiteral("ZO5"), QStringLiteral("xCampo"), ERR_MSG_VAZIO,
                QStringLiteral("Identificação do Campo"));
        no->AppendChild(w.AddNode(T::tcTexto, QStringLiteral("Z06"), QStringLiteral("xTexto"), 1, 160, 1, o.xTexto,
            QStringLiteral("Conteúdo do Campo")));
        r.push_back(std::move(no));
    }
    // Checked once after the loop, so each list gives at most one such alert, however far beyond
    // 10 it goes. The limit applies to each of the two lists on its own.
    if (lista.Count() > 10) w.AdicionarAlertaOcorrenciasMaximo(QStringLiteral("F01"), grupo, descricaoLista, 10);
    return r;
}

} // namespace

// Taxpayer and tax authority observations have the same structure, so both methods use
// GerarObservacoes and differ only in source list, tag and alert text.
TListaElementos TCTeXmlWriter::GerarObsCont()
{
    return GerarObservacoes(*this, CTe.Compl.ObsCont, QStringLiteral("ObsCont"),
        QStringLiteral("Observações de interesse do Contribuite"));
}

TListaElementos TCTeXmlWriter::GerarObsFisco()
{
    return GerarObservacoes(*this, CTe.Compl.ObsFisco, QStringLiteral("ObsFisco"),
        QStringLiteral("Observações de interesse do Fisco"));
}

// ---------------------------------------------------------------------------
// Partes

No TCTeXmlWriter::GerarEmit()
{
    const TEmit& e = CTe.Emit;
    No no = CreateElement(QStringLiteral("emit"));
    TDoxXmlNode* n = no.get();
    const QString dIE = QStringLiteral("Inscrição Estadual");
    // The issuer is always identified by CNPJ, without the CPF or foreign alternatives that
    // GerarDocumentoParte offers the other parties.
    n->AppendChild(AddNodeCNPJ(QStringLiteral("#098"), e.CNPJCPF, 1058, true));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#099"), QStringLiteral("IE"), 2, 14, 1, SomenteDigitos(e.IE), dIE));
    // Unlike GerarIE, this has no exception for an empty value, because the issuer's registration
    // is a required field. The check sees the trimmed text, while the XML receives only its
    // digits.
    if (Opcoes().ValidarInscricoes && !IEValida(e.IE.trimmed(), e.enderEmit.UF))
        AdicionarAlerta(QStringLiteral("#099"), QStringLiteral("IE"), ERR_MSG_INVALIDO, dIE);
    if (DesdeVersao300() && ModeloDF == TModeloCTe::moCTe)
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#100"), QStringLiteral("IEST"), 2, 14, 0,
            SomenteDigitos(e.IEST), QStringLiteral("Inscrição Estadual do Substituto tributário")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#101"), QStringLiteral("xNome"), 2, 60, 1, e.xNome, dNome));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#102"), QStringLiteral("xFant"), 2, 60, 0, e.xFant, dFant));
    n->AppendChild(GerarEnderEmit());
    // The tax regime is required in 4.00 and optional in earlier versions; the GTV-e does not have
    // the field.
    if (ModeloDF != TModeloCTe::moGTVe)
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#103"), QStringLiteral("CRT"), 1, 1, Versao400() ? 1 : 0,
            CRTCTeToStr(e.CRT), QStringLiteral("Código do Regime Tributário")));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#104"), QStringLiteral("ISUFEmit"), 8, 9, 0, e.ISUFEmit,
        QStringLiteral("Inscrição do emitente da Suframa")));
    return no;
}

No TCTeXmlWriter::GerarEnderEmit()
{
    return GerarEnderecoComFone(QStringLiteral("enderEmit"), CTe.Emit.enderEmit, QStringLiteral("C15"));
}

// Builds the customer group of the CT-e OS and of the simplified CT-e. As in GerarToma4,
// registration and name decide whether it exists, and a missing country code is filled in on the
// model.
No TCTeXmlWriter::GerarToma()
{
    TToma& t = CTe.toma;
    if (Vazio(t.IE) && Vazio(t.xNome)) return nullptr;
    if (t.enderToma.cPais == 0) t.enderToma.cPais = 1058;
    const bool simp = ModeloDF == TModeloCTe::moCTeSimp;
    No no = CreateElement(QStringLiteral("toma"));
    TDoxXmlNode* n = no.get();
    // Only the simplified layout repeats the customer's role and registration indicator here, and
    // they must come before the document number.
    if (simp) {
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#036"), QStringLiteral("toma"), 1, 1, 1,
            TomadorCTeToStr(t.toma), dTomador));
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#037"), QStringLiteral("indIEToma"), 1, 1, 1,
            indIEDestToStr(t.indIEToma), dIndIEToma));
    }
    n->AppendChild(GerarDocumentoParte(QStringLiteral("#064"), QStringLiteral("#065"), t.CNPJCPF, t.enderToma));
    n->AppendChild(GerarIE(t.IE, t.enderToma.UF));
    // The substitute name applies only to the simplified layout, and always in its 4.00 wording.
    // The CT-e OS keeps the real customer name even in the test environment.
    const bool homologacao = simp && CTe.ide.tpAmb == TDoxTipoAmbiente::taHomologacao;
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#068"), QStringLiteral("xNome"), 2, 60, 1,
        homologacao ? kHomolog400 : t.xNome, dNome));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#069"), QStringLiteral("xFant"), 2, 60, 0, t.xFant, dFant));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#070"), QStringLiteral("fone"), 7, 12, 0,
        SomenteDigitos(t.fone), dFone));
    n->AppendChild(GerarEndereco(QStringLiteral("enderToma"), t.enderToma));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#082"), QStringLiteral("email"), 1, 60, 0, t.email, dEmail));
    return no;
}

// Common body of sender, dispatcher, receiver and recipient. For xFant and ISUF a null pointer
// means that the party has no such field, which differs from a pointer to an empty text, passed on
// to AddNode as an optional field.
No TCTeXmlWriter::GerarParte(const QString& grupo, const QString& tagEndereco, const QString& CNPJCPF,
                             const QString& IE, const QString& xNome, const QString* xFant, const QString& fone,
                             const QString* ISUF, TEndereco& endereco, const QString& email)
{
    // A document number or a name is enough, so a foreign party known only by name is still
    // written. With neither, the whole party is left out and its address is not looked at.
    if (Vazio(CNPJCPF) && Vazio(xNome)) return nullptr;
    if (endereco.cPais == 0) endereco.cPais = 1058;
    No no = CreateElement(grupo);
    TDoxXmlNode* n = no.get();
    n->AppendChild(GerarDocumentoParte(QStringLiteral("#039"), QStringLiteral("#040"), CNPJCPF, endereco));
    n->AppendChild(GerarIE(IE, endereco.UF));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#042"), QStringLiteral("xNome"), 2, 60, 1, NomeParte(xNome),
        dNome));
    if (xFant)
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#117"), QStringLiteral("xFant"), 2, 60, 0, *xFant, dFant));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#044"), QStringLiteral("fone"), 7, 12, 0, SomenteDigitos(fone),
        dFone));
    if (ISUF) {
        const QString dSuframa = QStringLiteral("Inscrição na SUFRAMA");
        n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#184"), QStringLiteral("ISUF"), 8, 9, 0, *ISUF, dSuframa));
        // The check is optional like that of the state registration, and a blank SUFRAMA number is
        // skipped because the field is not required.
        if (Opcoes().ValidarInscricoes && !Vazio(*ISUF) && !InscricaoSUFRAMAValida(ISUF->trimmed()))
            AdicionarAlerta(QStringLiteral("#184"), QStringLiteral("ISUF"), ERR_MSG_INVALIDO, dSuframa);
    }
    n->AppendChild(GerarEndereco(tagEndereco, endereco));
    n->AppendChild(AddNode(T::tcTexto, QStringLiteral("#056"), QStringLiteral("email"), 1, 60, 0, email, dEmail));
    return no;
}

// The only party that passes the trade name. Its address goes by reference so that the default
// country reaches the model.
No TCTeXmlWriter::GerarRem()
{
    TRem& r = CTe.rem;
    return GerarParte(QStringLiteral("rem"), QStringLiteral("enderReme"), r.CNPJCPF, r.IE, r.xNome, &r.xFant, r.fone,
        nullptr, r.enderReme, r.email);
}

// Neither trade name nor SUFRAMA registration exists for this party, hence the two null pointers;
// GerarReceb does the same.
No TCTeXmlWriter::GerarExped()
{
    TExped& r = CTe.exped;
    return GerarParte(QStringLiteral("exped"), QStringLiteral("enderExped"), r.CNPJCPF, r.IE, r.xNome, nullptr,
        r.fone, nullptr, r.enderExped, r.email);
}

No TCTeXmlWriter::GerarReceb()
{
    TReceb& r = CTe.receb;
    return GerarParte(QStringLiteral("receb"), QStringLiteral("enderReceb"), r.CNPJCPF, r.IE, r.xNome, nullptr,
        r.fone, nullptr, r.enderReceb, r.email);
}

// The only party with a SUFRAMA registration, which goes between the phone and the address.
No TCTeXmlWriter::GerarDest()
{
    TDest& r = CTe.dest;
    return GerarParte(QStringLiteral("dest"), QStringLiteral("enderDest"), r.CNPJCPF, r.IE, r.xNome, nullptr, r.fone,
        &r.ISUF, r.enderDest, r.email);
}

// The street alone decides whether the GTV-e pickup place exists; an address with only a city
// filled is left out. GerarDestino follows the same rule for the delivery place.
No TCTeXmlWriter::GerarOrigem()
{
    if (Vazio(CTe.origem.xLgr)) return nullptr;
    return GerarEnderecoComFone(QStringLiteral("origem"), CTe.origem, QStringLiteral("126"));
}

No TCTeXmlWriter::GerarDestino()
{
    if (Vazio(CTe.destino.xLgr)) return nullptr;
    return GerarEnderecoComFone(QStringLiteral("destino"), CTe.destino, QStringLiteral("126"));
}

} // namespace cte
