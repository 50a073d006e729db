/*
 * Builds the XML of one CT-e event, the one IndiceEvento selects in Evento, and leaves the text in
 * Xml. GerarXml resets the shared state (VersaoDF, the alert list and the document), computes the
 * event's Id, writes the common fields and then attaches the group that GerarDetalhe returns for
 * the event type. VersaoDF must be set before the detail is built, because tags and digits depend
 * on it. Invalid data does not stop generation; it is reported in ListaDeAlertas while the node is
 * still written.
 */
#include "fiscal/cte/pcteEventoCTe.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "platform/DocumentosBR.h"
#include "platform/EstadosBR.h"

namespace cte {

namespace {

using T = TTipoCampoXml;
using No = std::unique_ptr<TDoxXmlNode>;

// Goes word for word into the xCondUso tag of a correction letter and is also what
// CondicaoUsoCCeCTe returns, so both stay identical. The text is kept without accents.
const QString kCondicaoUso = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de "
    "carta de correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais relativos a prestacao "
    "de servico de transporte, desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor "
    "do imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor da prestacao;II - a "
    "correcao de dados cadastrais que implique mudanca do emitente, tomador, remetente ou do destinatario;III - a "
    "data de emissao ou de saida.");

const QString dUF = QStringLiteral("Sigla da UF");
const QString dIE = QStringLiteral("Inscrição Estadual");
// Ends in a space because the limit is appended to it, as in "Máximo 990".
const QString kMaximo = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");

// Wraps the amount in a QVariant, the form in which the decimal fields are handed to AddNode.
QVariant V(const Currency& c)
{
    return QVariant::fromValue(c);
}

} // namespace

QString CondicaoUsoCCeCTe()
{
    return kCondicaoUso;
}

// ---------------------------------------------------------------------------
// TInfEvento

int TInfEvento::GetcOrgao() const
{
    // A value set by the caller wins; 0 means not set and leads to the key.
    if (cOrgao != 0) return cOrgao;
    bool ok = false;
    // The first two digits of an access key are the state code: a key starting with "3524" gives
    // 35. A key that still has a text prefix, or an empty one, fails to convert and gives 0.
    const int uf = chCTe.left(2).toInt(&ok);
    return ok ? uf : 0;
}

QString TInfEvento::TipoEvento() const
{
    return TipoEventoToStr(tpEvento);
}

// The text goes into the descEvento tag, so it is written without accents. The list is wider than
// what GerarDetalhe can build: teEncerramento, for example, has a description here but no detail
// group there.
QString TInfEvento::DescEvento() const
{
    using enum TDoxTipoEvento;
    switch (tpEvento) {
    case teCCe: return QStringLiteral("Carta de Correcao");
    case teCancelamento: return QStringLiteral("Cancelamento");
    case teEPEC: return QStringLiteral("EPEC");
    case teMultiModal: return QStringLiteral("Registro Multimodal");
    case teRegistroPassagem: return QStringLiteral("Registro de Passagem");
    case tePrestDesacordo: return QStringLiteral("Prestacao do Servico em Desacordo");
    case teGTV: return QStringLiteral("Informacoes da GTV");
    case teMDFeAutorizado2: return QStringLiteral("MDF-e Autorizado");
    case teComprEntrega: return QStringLiteral("Comprovante de Entrega do CT-e");
    case teCancComprEntrega: return QStringLiteral("Cancelamento do Comprovante de Entrega do CT-e");
    case teCancPrestDesacordo: return QStringLiteral("Cancelamento Prestacao do Servico em Desacordo");
    case teInsucessoEntregaCTe: return QStringLiteral("Insucesso na Entrega do CT-e");
    case teCancInsucessoEntregaCTe: return QStringLiteral("Cancelamento do Insucesso de Entrega do CT-e");
    case teVinculoPgto: return QStringLiteral("Vinculacao do Pagamento");
    case teCancVinculoPgto: return QStringLiteral("Cancelamento da vinculacao do pagamento");
    case teManifDestConfirmacao: return QStringLiteral("Confirmacao da Operacao");
    case teManifDestCiencia: return QStringLiteral("Ciencia da Operacao");
    case teManifDestDesconhecimento: return QStringLiteral("Resultonhecimento da Operacao");
    case teManifDestOperNaoRealizada: return QStringLiteral("Operacao nao Realizada");
    case teEncerramento: return QStringLiteral("Encerramento");
    case teInclusaoCondutor: return QStringLiteral("Inclusao Condutor");
    case teRegistroPassagemBRId: return QStringLiteral("Registro de Passagem BRId");
    case teEPECNFe: return QStringLiteral("EPEC");
    case teRegistroCTe: return QStringLiteral("CT-e Autorizado para NF-e");
    case teRegistroPassagemNFeCancelado: return QStringLiteral("Registro de Passagem para NF-e Cancelado");
    case teRegistroPassagemNFeRFID: return QStringLiteral("Registro de Passagem para NF-e RFID");
    case teCTeCancelado: return QStringLiteral("CT-e Cancelado");
    case teMDFeCancelado:
    // Both cancellation values of the MDF-e share one description, so the text alone does not tell
    // which type it came from.
    case teMDFeCancelado2: return QStringLiteral("MDF-e Cancelado");
    case teVistoriaSuframa: return QStringLiteral("Vistoria SUFRAMA");
    case teConfInternalizacao: return QStringLiteral("Confirmacao de Internalizacao da Mercadoria na SUFRAMA");
    case teCTeAutorizado: return QStringLiteral("CT-e Autorizado");
    case teMDFeAutorizado: return QStringLiteral("MDF-e Autorizado");
    case teAutCteComplementar: return QStringLiteral("Autorizado CTe Complemetnar");
    case teCancCteComplementar: return QStringLiteral("Cancelado CTe Complementar");
    case teCTeSubstituicao: return QStringLiteral("CTe de Substituicao");
    case teCTeAnulacao: return QStringLiteral("CTe de Anulacao");
    case teLiberacaoEPEC: return QStringLiteral("Liberacao de EPEC");
    case teLiberacaoPrazoCanc: return QStringLiteral("Liberacao Prazo Cancelamento");
    case teAutorizadoRedespacho: return QStringLiteral("Autorizado Redespacho");
    case teautorizadoRedespIntermed: return QStringLiteral("Autorizado Redespacho Intermediario");
    case teAutorizadoSubcontratacao: return QStringLiteral("Autorizado Subcontratacao");
    case teautorizadoServMultimodal: return QStringLiteral("Autorizado Servico Vinculado Multimodal");
    // An event type without a description gives an empty string, not an error.
    default: return QString();
    }
}

// ---------------------------------------------------------------------------
// TEventoCTe

std::unique_ptr<TDoxXmlWriterOptions> TEventoCTe::CreateOptions()
{
    // Returns a fresh options object with default settings, owned by the caller.
    return std::make_unique<TDoxXmlWriterOptions>();
}

QString TEventoCTe::DataHoraDoEstado(const QDateTime& dataHora, const QString& uf) const
{
    // The detail groups carry the state as letters, while the time zone lookup takes the IBGE
    // number, hence the conversion first.
    return DataHoraComFusoUF(dataHora, UFParaCodigoIBGE(uf));
}

// Shared by the tomador group of the EPEC and by the sender and recipient groups of the GTV; id is
// the field code to quote in alerts.
No TEventoCTe::GerarIEParte(const QString& id, const QString& ie, const QString& uf)
{
    const QString valor = ie.trimmed();
    // An empty or blank registration produces no node; the callers pass the null result straight
    // to AppendChild.
    if (valor.isEmpty()) return nullptr;
    // The word "ISENTO" is kept as it is; other values are reduced to digits, so "12.345-6"
    // becomes "123456".
    No no = AddNode(T::tcTexto, id, QStringLiteral("IE"), 0, 14, 0,
        valor == QLatin1String("ISENTO") ? valor : SomenteDigitos(valor), dIE);
    // The check uses the trimmed value together with the state, and a failure adds an alert
    // without withholding the node.
    if (!IEValida(valor, uf)) AdicionarAlerta(id, QStringLiteral("IE"), ERR_MSG_INVALIDO, dIE);
    return no;
}

bool TEventoCTe::GerarXml()
{
    bool ok = false;
    // The result of ok is not consulted: an unrecognised Versao leaves VersaoDF at ve200, the
    // fallback of StrToVersaoCTe, while the attributes below still carry the text of Versao.
    VersaoDF = StrToVersaoCTe(ok, Versao);
    // Alerts, tree and text are cleared together so that a second call on the same object does not
    // mix with the previous event.
    ListaDeAlertas.clear();
    Document().Clear();
    Xml.clear();

    No raiz = CreateElement(QStringLiteral("eventoCTe"), NAME_SPACE_CTE);
    raiz->SetAttribute(QStringLiteral("versao"), Versao);
    // The document takes ownership of the root; r is a borrowed pointer for adding children and
    // must not outlive the tree.
    TDoxXmlNode* r = Document().SetRoot(std::move(raiz));
    // With an index outside the list, the result is an eventoCTe element that has just its
    // attributes, and the method still returns true.
    if (IndiceEvento >= 0 && IndiceEvento < Evento.Count()) {
        TInfEventoCollectionItem& item = Evento.Items(IndiceEvento);
        // A reference, not a copy: the Id computed below is stored in the caller's event.
        TInfEvento& ev = item.InfEvento;
        // Version 4.00 uses three digits for the sequence number in the Id, the others two:
        // sequence 1 becomes "001" or "01".
        const int digitosSeq = VersaoDF == TVersaoCTe::ve400 ? 3 : 2;
        // Joins "ID", the event code, the key without its prefix and the padded sequence. With a
        // six-digit code and a 44-character key this gives 2 + 6 + 44 + 2 = 54 characters, or 55
        // in version 4.00.
        ev.Id = QStringLiteral("ID") + ev.TipoEvento() + RetirarPrefixoChave(ev.chCTe)
            + QString::number(ev.nSeqEvento).rightJustified(digitosSeq, QLatin1Char('0'));

        TDoxXmlNode* inf = r->AddChild(QStringLiteral("infEvento"));
        inf->SetAttribute(QStringLiteral("Id"), ev.Id);
        // 54 is the length of a complete Id with a two-digit sequence; a truncated or missing key
        // makes it shorter. The alert does not interrupt the build.
        if (ev.Id.size() < 54)
            AdicionarAlerta(QStringLiteral("HP07"), QStringLiteral("ID"), QStringLiteral("ID de Evento inválido"));

        // Kept in a variable because the same code fills cOrgao and selects the time zone of
        // dhEvento.
        const int orgao = ev.GetcOrgao();
        inf->AppendChild(AddNode(T::tcInteiro, QStringLiteral("HP08"), QStringLiteral("cOrgao"), 1, 2, 1, orgao));
        inf->AppendChild(AddNode(T::tcTexto, QStringLiteral("HP09"), QStringLiteral("tpAmb"), 1, 1, 1,
            TipoAmbienteToStr(ev.tpAmb), QStringLiteral("Identificação do Ambiente")));
        QString documento = SomenteCaracteresCNPJCPF(ev.CNPJ);
        // Without a document given by the caller, the author is taken to be the issuer whose
        // number is inside the access key.
        if (documento.isEmpty()) documento = ExtrairCNPJCPFChave(ev.chCTe);
        inf->AppendChild(AddNodeCNPJCPF(QStringLiteral("HP10"), QStringLiteral("HP11"), documento, true, false));
        inf->AppendChild(AddNode(T::tcTexto, QStringLiteral("HP12"), QStringLiteral("chCTe"), 44, 44, 1, ev.chCTe,
            QStringLiteral("Chave do DFe")));
        // Validates the key after its node has been added, so an invalid key appears in the XML as
        // well as in the alerts.
        if (!ChaveAcessoValida(ev.chCTe))
            AdicionarAlerta(QStringLiteral("HP12"), QStringLiteral("chCTe"), QStringLiteral("Chave de CT-e inválida"));
        // The offset follows the receiving body's code, unlike the dates in the detail group,
        // which follow the state given in detEvento.
        inf->AppendChild(AddNode(T::tcTexto, QStringLiteral("HP13"), QStringLiteral("dhEvento"), 1, 50, 1,
            DataHoraComFusoUF(ev.dhEvento, orgao)));
        inf->AppendChild(AddNode(T::tcTexto, QStringLiteral("HP14"), QStringLiteral("tpEvento"), 6, 6, 1, ev.TipoEvento()));
        inf->AppendChild(AddNode(T::tcInteiro, QStringLiteral("HP15"), QStringLiteral("nSeqEvento"), 1, 2, 1,
            ev.nSeqEvento));
        TDoxXmlNode* det = inf->AddChild(QStringLiteral("detEvento"));
        // The detail repeats the version text of the root element, so the two cannot differ.
        det->SetAttribute(QStringLiteral("versaoEvento"), Versao);
        // For a type that GerarDetalhe does not support the result is null, and no event group is
        // built for detEvento.
        det->AppendChild(GerarDetalhe(ev));

        // The signature is a sibling of infEvento, not part of it. The digest serves as the sign
        // that the event has been signed; before that, the XML comes out without a signature.
        if (!item.signature.DigestValue.isEmpty()) r->AppendChild(GerarSignature(item.signature));
    }
    Xml = Document().SaveToXml();
    // Line breaks are taken out of the whole serialised text, including any inside field values,
    // which leaves the XML on a single line.
    Xml.remove(QLatin1Char('\n'));
    Xml.remove(QLatin1Char('\r'));
    // Returned on every path; callers find out about problems by looking at ListaDeAlertas.
    return true;
}

// Works in two passes over the event type: the first switch picks the group's tag and the field
// code of descEvento, the second adds the fields. A new type needs a case in both; with the first
// alone, its group would hold nothing but descEvento. Nodes are appended in the order in which
// they should appear, so moving a line changes the XML.
No TEventoCTe::GerarDetalhe(TInfEvento& ev)
{
    using enum TDoxTipoEvento;
    const TDetEvento& d = ev.detEvento;
    QString grupo;
    // The usual field code for descEvento; the cases below replace it where the group is numbered
    // differently.
    QString idDesc = QStringLiteral("EP02");
    switch (ev.tpEvento) {
    case teCCe: grupo = QStringLiteral("evCCeCTe"); idDesc = QStringLiteral("HP19"); break;
    case teCancelamento: grupo = QStringLiteral("evCancCTe"); break;
    case teEPEC: grupo = QStringLiteral("evEPECCTe"); break;
    case teMultiModal: grupo = QStringLiteral("evRegMultimodal"); idDesc = QStringLiteral("HP19"); break;
    case tePrestDesacordo: grupo = QStringLiteral("evPrestDesacordo"); break;
    case teCancPrestDesacordo: grupo = QStringLiteral("evCancPrestDesacordo"); break;
    case teGTV: grupo = QStringLiteral("evGTV"); break;
    case teComprEntrega: grupo = QStringLiteral("evCECTe"); break;
    case teCancComprEntrega: grupo = QStringLiteral("evCancCECTe"); idDesc = QStringLiteral("IP02"); break;
    case teInsucessoEntregaCTe: grupo = QStringLiteral("evIECTe"); break;
    case teCancInsucessoEntregaCTe: grupo = QStringLiteral("evCancIECTe"); idDesc = QStringLiteral("IP02"); break;
    case teVinculoPgto: grupo = QStringLiteral("evVincPgto"); break;
    case teCancVinculoPgto: grupo = QStringLiteral("evCancVincPgto"); break;
    // Leaves before anything is created, so the second switch sees only types that have a group.
    default: return nullptr;
    }
    No no = CreateElement(grupo);
    // Raw pointer for the helpers below; it stays valid when the unique_ptr is returned, because
    // moving the pointer does not move the node.
    TDoxXmlNode* n = no.get();
    // Appends a text field to the group itself; fields of nested groups cannot use it and call
    // AddNode on their own node.
    auto texto = [this, n](const char* id, const char* tag, int min, int max, int occ, const QString& valor,
                     const QString& descricao = QString()) {
        n->AppendChild(AddNode(T::tcTexto, QLatin1String(id), QLatin1String(tag), min, max, occ, valor, descricao));
    };
    // Several events carry the protocol with exactly 15 characters and differ just in the field
    // code, which is the only parameter.
    auto nProt = [&](const char* id) { texto(id, "nProt", 15, 15, 1, d.nProt); };
    // Placed before the second switch so that the description is the first child in every group.
    n->AppendChild(AddNode(T::tcTexto, idDesc, QStringLiteral("descEvento"), 4, 60, 1, ev.DescEvento()));

    switch (ev.tpEvento) {
    case teCCe:
        // One infCorrecao group per correction, in list order; an empty list adds no group and
        // raises no alert here.
        for (const TInfCorrecaoCollectionItem& c : d.infCorrecao) {
            TDoxXmlNode* g = n->AddChild(QStringLiteral("infCorrecao"));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("EP04"), QStringLiteral("grupoAlterado"), 1, 20, 1,
                c.grupoAlterado));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("EP05"), QStringLiteral("campoAlterado"), 1, 20, 1,
                c.campoAlterado));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("EP06"), QStringLiteral("valorAlterado"), 1, 500, 1,
                c.valorAlterado));
            g->AppendChild(AddNode(T::tcInteiro, QStringLiteral("EP07"), QStringLiteral("nroItemAlterado"), 2, 2, 0,
                c.nroItemAlterado));
        }
        // The limit is inclusive: 990 corrections pass and 991 raise the alert. The surplus groups
        // have already been written and stay in the XML.
        if (d.infCorrecao.Count() > 990)
            AdicionarAlerta(QStringLiteral("#1"), QStringLiteral("infCorrecao"), kMaximo + QStringLiteral("990"));
        // The legal text comes from the constant and not from the event data, so the caller cannot
        // change it.
        texto("HP20a", "xCondUso", 1, 5000, 1, kCondicaoUso);
        break;
    case teCancelamento:
        nProt("EP03");
        texto("EP04", "xJust", 15, 255, 1, d.xJust);
        break;
    case teEPEC: {
        texto("EP04", "xJust", 15, 255, 1, d.xJust);
        // The description is decoded as UTF-8 because some have accents, as in "prestação";
        // reading it as Latin-1, as is done for the plain ASCII codes and tags, would garble it.
        auto dec = [this, n](const char* id, const char* tag, const Currency& v, const char* desc) {
            n->AppendChild(AddNode(T::tcDecimal2, QLatin1String(id), QLatin1String(tag), 1, 15, 1, V(v),
                QString::fromUtf8(desc)));
        };
        dec("EP05", "vICMS", d.vICMS, "Valor do ICMS");
        dec("EP05", "vICMSST", d.vICMSST, "Valor do ICMS");
        dec("EP06", "vTPrest", d.vTPrest, "Valor total da prestação do serviço");
        dec("EP07", "vCarga", d.vCarga, "Valor total da mercadoria");
        // The group has a different tag in version 2.00; this is one of the places that need
        // VersaoDF to be set already.
        TDoxXmlNode* t = n->AddChild(VersaoDF == TVersaoCTe::ve200 ? QStringLiteral("toma04") : QStringLiteral("toma4"));
        t->AppendChild(AddNode(T::tcTexto, QStringLiteral("EP09"), QStringLiteral("toma"), 1, 1, 1,
            TomadorCTeToStr(d.toma), QStringLiteral("Tomador do Serviço")));
        t->AppendChild(AddNode(T::tcTexto, QStringLiteral("EP10"), QStringLiteral("UF"), 2, 2, 1, d.UF, dUF));
        // The node has already been added, so an invalid state is both written and reported.
        if (!UFValida(d.UF)) AdicionarAlerta(QStringLiteral("EP10"), QStringLiteral("UF"), ERR_MSG_INVALIDO, dUF);
        t->AppendChild(AddNodeCNPJCPF(QStringLiteral("EP11"), QStringLiteral("EP12"), d.CNPJCPF, true, false));
        // The state goes along because a registration is validated against the rules of its state.
        t->AppendChild(GerarIEParte(QStringLiteral("EP13"), d.IE, d.UF));
        texto("EP14", "modal", 2, 2, 1, ModalToStr(d.modal), QStringLiteral("Tipo de Modal"));
        texto("EP15", "UFIni", 2, 2, 1, d.UFIni, dUF);
        if (!UFValida(d.UFIni)) AdicionarAlerta(QStringLiteral("EP15"), QStringLiteral("UFIni"), ERR_MSG_INVALIDO, dUF);
        texto("EP16", "UFFim", 2, 2, 1, d.UFFim, dUF);
        if (!UFValida(d.UFFim)) AdicionarAlerta(QStringLiteral("EP16"), QStringLiteral("UFFim"), ERR_MSG_INVALIDO, dUF);
        // These two fields belong to versions 3.00 and 4.00 and are left out in 2.00.
        if (VersaoDF != TVersaoCTe::ve200) {
            // Fixed at "0", the code of tcNormal in the CT-e type table.
            texto("EP17", "tpCTe", 1, 1, 1, QStringLiteral("0"), QStringLiteral("Tipo do Conhecimento"));
            // The offset comes from d.UF, the same state written in the tomador group above, and
            // not from UFIni.
            texto("EP18", "dhEmi", 25, 25, 1, DataHoraDoEstado(d.dhEmi, d.UF), QStringLiteral("Data de emissão"));
        }
        break;
    }
    case teMultiModal:
        texto("EP03", "xRegistro", 15, 1000, 1, d.xRegistro);
        texto("EP04", "nDoc", 1, 43, 0, d.nDoc);
        break;
    case tePrestDesacordo:
        // The indicator is constant: sending this event is itself the statement of disagreement,
        // so there is no field for it in the data.
        texto("EP03", "indDesacordoOper", 1, 1, 1, QStringLiteral("1"));
        texto("EP04", "xObs", 15, 255, 1, d.xObs);
        break;
    case teCancPrestDesacordo:
        // Takes the value of nProt but under another tag and with a minimum length of 1, so the
        // nProt helper does not fit.
        texto("EP03", "nProtEvPrestDes", 1, 15, 1, d.nProt);
        break;
    case teGTV:
        for (const TInfGTVCollectionItem& g : d.infGTV) {
            TDoxXmlNode* x = n->AddChild(QStringLiteral("infGTV"));
            // Local counterpart of texto that writes to the current infGTV; it is created anew on
            // each pass because it captures that pass's node.
            auto t = [this, x](const char* id, const char* tag, int min, int max, int occ, const QString& v) {
                x->AppendChild(AddNode(T::tcTexto, QLatin1String(id), QLatin1String(tag), min, max, occ, v));
            };
            t("EP04", "nDoc", 1, 20, 1, g.nDoc);
            t("EP05", "id", 1, 20, 1, g.id);
            t("EP06", "serie", 1, 3, 0, g.serie);
            t("EP07", "subserie", 1, 3, 0, g.subserie);
            x->AppendChild(AddNode(T::tcData, QStringLiteral("EP08"), QStringLiteral("dEmi"), 10, 10, 1, g.dEmi,
                QStringLiteral("Data de emissão")));
            x->AppendChild(AddNode(T::tcInteiro, QStringLiteral("EP09"), QStringLiteral("nDV"), 1, 1, 1, g.nDV));
            // The quantity goes with four decimal places, while the amounts in infEspecie below go
            // with two.
            x->AppendChild(AddNode(T::tcDecimal4, QStringLiteral("EP10"), QStringLiteral("qCarga"), 1, 15, 1, V(g.qCarga)));
            // Nested in infGTV, between qCarga and the sender; a GTV may have several kinds, each
            // with its own value.
            for (const TInfEspecieEventoCollectionItem& e : g.infEspecie) {
                TDoxXmlNode* es = x->AddChild(QStringLiteral("infEspecie"));
                es->AppendChild(AddNode(T::tcTexto, QStringLiteral("EP12"), QStringLiteral("tpEspecie"), 1, 1, 1,
                    EspecieCTeToStr(e.tpEspecie)));
                es->AppendChild(AddNode(T::tcDecimal2, QStringLiteral("EP13"), QStringLiteral("vEspecie"), 1, 15, 0,
                    V(e.vEspecie)));
            }
            // Sender and recipient have the same structure and differ in tag and field codes, so
            // the codes are passed in: EP15 to EP19 for rem, EP21 to EP25 for dest.
            auto parte = [this, x](const QString& tag, const TInfRemDest& p, const char* idCNPJ, const char* idCPF,
                             const char* idIE, const char* idUF, const char* idNome) {
                TDoxXmlNode* g2 = x->AddChild(tag);
                g2->AppendChild(AddNodeCNPJCPF(QLatin1String(idCNPJ), QLatin1String(idCPF), p.CNPJCPF, true, false));
                g2->AppendChild(GerarIEParte(QLatin1String(idIE), p.IE, p.UF));
                g2->AppendChild(AddNode(T::tcTexto, QLatin1String(idUF), QStringLiteral("UF"), 2, 2, 1, p.UF, dUF));
                g2->AppendChild(AddNode(T::tcTexto, QLatin1String(idNome), QStringLiteral("xNome"), 2, 60, 1, p.xNome));
            };
            parte(QStringLiteral("rem"), g.rem, "EP15", "EP16", "EP17", "EP18", "EP19");
            parte(QStringLiteral("dest"), g.dest, "EP21", "EP22", "EP23", "EP24", "EP25");
            t("EP26", "placa", 7, 7, 0, g.placa);
            t("EP27", "UF", 2, 2, 0, g.UF);
            t("EP28", "RNTRC", 6, 8, 0, g.RNTRC);
        }
        // Counts the GTVs of the event, not the kinds inside them; 991 is the first count that
        // raises the alert.
        if (d.infGTV.Count() > 990)
            AdicionarAlerta(QStringLiteral("#1"), QStringLiteral("infGTV"), kMaximo + QStringLiteral("990"));
        break;
    case teComprEntrega:
    case teInsucessoEntregaCTe: {
        nProt("EP03");
        // Delivery and failed delivery share the protocol, the coordinates and the list of
        // invoices; this flag selects the fields where they part.
        const bool entrega = ev.tpEvento == teComprEntrega;
        if (entrega) {
            texto("EP05", "dhEntrega", 25, 25, 1, DataHoraDoEstado(d.dhEntrega, d.UF));
            texto("EP04", "nDoc", 2, 20, 1, d.nDoc);
            texto("EP06", "xNome", 2, 60, 1, d.xNome);
        } else {
            texto("EP05", "dhTentativaEntrega", 25, 25, 1, DataHoraDoEstado(d.dhTentativaEntrega, d.UF));
            n->AppendChild(AddNode(T::tcInteiro, QStringLiteral("EP04"), QStringLiteral("nTentativa"), 3, 3, 0,
                d.nTentativa));
            texto("EP06", "tpMotivo", 1, 1, 1, tpMotivoCTeToStr(d.tpMotivo));
            // The free-text reason goes just with tmOutro, the motive written as "4"; for the
            // others the tag is not created, even if the text is filled in.
            if (d.tpMotivo == TtpMotivo::tmOutro) texto("EP07", "xJustMotivo", 25, 250, 0, d.xJustMotivo);
        }
        // The failed delivery has one more numbered field before this point, so the coordinates
        // move up by one: latitude is EP07 for a delivery and EP08 otherwise.
        n->AppendChild(AddNode(T::tcDecimal6, entrega ? QStringLiteral("EP07") : QStringLiteral("EP08"),
            QStringLiteral("latitude"), 1, 10, 0, d.latitude));
        n->AppendChild(AddNode(T::tcDecimal6, entrega ? QStringLiteral("EP08") : QStringLiteral("EP09"),
            QStringLiteral("longitude"), 1, 11, 0, d.longitude));
        // The hash and its time come after the coordinates in both events, which is why the flag
        // is tested a second time instead of joining this with the block above.
        if (entrega) {
            texto("EP09", "hashEntrega", 28, 28, 1, d.hashEntrega);
            texto("EP10", "dhHashEntrega", 25, 25, 1, DataHoraDoEstado(d.dhHashEntrega, d.UF));
        } else {
            texto("EP10", "hashTentativaEntrega", 28, 28, 0, d.hashTentativaEntrega);
            texto("EP11", "dhHashTentativaEntrega", 25, 25, 0, DataHoraDoEstado(d.dhHashTentativaEntrega, d.UF));
        }
        // Common to both events: one group per invoice key, in list order.
        for (const TInfEntregaCollectionItem& e : d.infEntrega) {
            TDoxXmlNode* g = n->AddChild(QStringLiteral("infEntrega"));
            g->AppendChild(AddNode(T::tcTexto, QStringLiteral("EP12"), QStringLiteral("chNFe"), 44, 44, 1, e.chNFe));
        }
        // As with the other lists, the check comes after writing: 2000 keys pass, 2001 raise the
        // alert.
        if (d.infEntrega.Count() > 2000)
            AdicionarAlerta(QStringLiteral("#1"), QStringLiteral("infEntrega"), kMaximo + QStringLiteral("2000"));
        break;
    }
    case teCancComprEntrega:
        nProt("IP03");
        // The cancellation carries two protocols, nProt first and then nProtCE; swapping them
        // would put each number under the wrong tag.
        texto("IP04", "nProtCE", 15, 15, 1, d.nProtCE);
        break;
    case teCancInsucessoEntregaCTe:
        nProt("IP03");
        // Same layout as the cancellation above, with nProtIE as the second protocol.
        texto("IP04", "nProtIE", 15, 15, 1, d.nProtIE);
        break;
    case teVinculoPgto: {
        nProt("EP03");
        TDoxXmlNode* p = n->AddChild(QStringLiteral("pgto"));
        // The payment number and the transaction id are attributes of pgto, while the remaining
        // payment data are child elements.
        p->SetAttribute(QStringLiteral("nPag"), QString::number(d.pgto.nPag));
        p->SetAttribute(QStringLiteral("idTransacao"), d.pgto.idTransacao);
        p->AppendChild(AddNode(T::tcTexto, QStringLiteral("#44"), QStringLiteral("tpMeioPgto"), 2, 2, 1, d.pgto.tpMeioPgto,
            QStringLiteral("Meio de pagamento utilizado")));
        p->AppendChild(AddNode(T::tcTexto, QStringLiteral("#44"), QStringLiteral("CNPJReceb"), 14, 14, 1,
            SomenteCaracteresCNPJCPF(d.pgto.CNPJReceb), QStringLiteral("CNPJ do recebedor do pagamento")));
        // Eight characters, where CNPJReceb above takes the full fourteen: this field holds the
        // base part of the number.
        p->AppendChild(AddNode(T::tcTexto, QStringLiteral("#44"), QStringLiteral("CNPJBasePSP"), 8, 8, 1,
            SomenteCaracteresCNPJCPF(d.pgto.CNPJBasePSP), QStringLiteral("CNPJ base da instituição financeira")));
        break;
    }
    case teCancVinculoPgto:
        nProt("EP03");
        // Its own tag and field, apart from nProt, which the line above has already written.
        texto("EP04", "nProtVincPgto", 15, 15, 1, d.nProtVincPgto);
        break;
    // Not reached, since each type that passes the first switch has a case here.
    default: break;
    }
    // Ownership passes to the caller, which hangs the group under detEvento.
    return no;
}

} // namespace cte
