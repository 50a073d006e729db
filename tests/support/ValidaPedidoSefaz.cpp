/*
 * Judges an XML document or a whole SOAP request against the official XSD files on disk and
 * answers with a text: empty means accepted, anything else is the reason for refusal. Text is
 * parsed strictly by Le, the root's name, namespace, version and event type pick a file in
 * EsquemaOficial, and Valida runs the compiled schema over the tree. ConferePedidoSefaz first
 * peels the envelope and validates a detached copy of the inner document. The compiled schemas are
 * the state shared between calls, kept behind a mutex for the life of the process.
 */
#include "tests/support/ValidaPedidoSefaz.h"

#include "tests/support/PastaTemporaria.h"
#include "tests/support/ServidorHttpsFalso.h"

#include <QFile>
#include <QMap>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <memory>
#include <mutex>

namespace {

const char* const NsSoap12 = "http://www.w3.org/2003/05/soap-envelope";

// Erros da libxml2 juntados num texto.
void JuntaErro(void* ctx, const xmlError* erro)
{
    // ctx must point to a live QString, the one handed over when the handler was registered.
    // Several errors end up one per line, and trimmed() drops the line break libxml2 puts at the
    // end of its messages.
    auto* texto = static_cast<QString*>(ctx);
    if (!erro || !erro->message) return;
    if (!texto->isEmpty()) *texto += QLatin1Char('\n');
    *texto += QString::fromUtf8(erro->message).trimmed();
    if (erro->line > 0) *texto += QStringLiteral(" (linha %1)").arg(erro->line);
}

// Owns the tree and frees it on each early return. Node pointers taken from the tree are valid
// only while this object lives, and it must not be copied, since both copies would free the same
// tree.
struct TDocumento {
    xmlDocPtr doc = nullptr;
    ~TDocumento()
    {
        if (doc) xmlFreeDoc(doc);
    }
};

// Lê sem recuperar nada, sem rede e sem entidades externas, como um servidor.
xmlDocPtr Le(const QByteArray& bytes, QString& erros)
{
    xmlParserCtxtPtr ctx = xmlNewParserCtxt();
    if (!ctx) {
        erros = QStringLiteral("sem memória para ler o XML");
        return nullptr;
    }
    // This handler is registered outside the parser context and keeps the address of the caller's
    // string, so it has to be cleared right after parsing, or a later libxml2 error would write to
    // a dead variable. A handler that was set before is not put back.
    xmlSetStructuredErrorFunc(&erros, reinterpret_cast<xmlStructuredErrorFunc>(JuntaErro));
    // The encoding given here prevails over the one in the XML declaration, so the bytes must be
    // UTF-8.
    xmlDocPtr doc = xmlCtxtReadMemory(ctx, bytes.constData(), int(bytes.size()), "pedido.xml", "UTF-8",
                                      XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // The flag lives in the context, so it is read before the context is freed.
    const bool bemFormado = ctx->wellFormed != 0;
    xmlFreeParserCtxt(ctx);
    if (!doc || !bemFormado) {
        if (doc) xmlFreeDoc(doc);
        // Callers may show this text as the whole reason, so a failure never leaves it empty.
        if (erros.isEmpty()) erros = QStringLiteral("XML mal formado");
        return nullptr;
    }
    return doc;
}

// The local name, without prefix: for <soap:Body> it gives "Body". That is why callers compare the
// namespace separately.
QString Nome(const xmlNode* n) { return QString::fromUtf8(reinterpret_cast<const char*>(n->name)); }

QString NameSpace(const xmlNode* n)
{
    return n->ns && n->ns->href ? QString::fromUtf8(reinterpret_cast<const char*>(n->ns->href)) : QString();
}

QString Atributo(xmlNode* n, const char* nome)
{
    // xmlGetProp returns a copy that has to be released with xmlFree. An absent attribute and an
    // empty one both come back as an empty string.
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nome));
    const QString r = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
    if (v) xmlFree(v);
    return r;
}

// Direct children only, in document order. A null node gives an empty list, and the pointers still
// belong to the document.
QList<xmlNode*> FilhosElementos(xmlNode* n)
{
    QList<xmlNode*> r;
    for (xmlNode* f = n ? n->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE) r << f;
    return r;
}

// Complements FilhosElementos, which skips loose text silently. Elements, comments and blank text
// pass; CDATA, even blank, entity references and processing instructions do not.
bool SoBrancos(xmlNode* n)
{
    for (xmlNode* f = n ? n->children : nullptr; f; f = f->next) {
        if (f->type == XML_TEXT_NODE) {
            if (!QString::fromUtf8(reinterpret_cast<const char*>(f->content)).trimmed().isEmpty()) return false;
        } else if (f->type != XML_ELEMENT_NODE && f->type != XML_COMMENT_NODE) {
            return false;
        }
    }
    return true;
}

// O tipo do primeiro evento (tpEvento) do envEvento, se houver.
QString TipoEvento(xmlNode* raiz)
{
    // Walks evento, then any child of it, then tpEvento, and stops at the first found. A root with
    // no evento gives an empty string, which leads EsquemaOficial to the file named after the
    // element.
    for (xmlNode* ev : FilhosElementos(raiz)) {
        if (Nome(ev) != QLatin1String("evento")) continue;
        for (xmlNode* inf : FilhosElementos(ev))
            for (xmlNode* c : FilhosElementos(inf))
                if (Nome(c) == QLatin1String("tpEvento")) {
                    xmlChar* v = xmlNodeGetContent(c);
                    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(v)).trimmed();
                    xmlFree(v);
                    return t;
                }
    }
    return QString();
}

// Esquemas compilados uma vez por arquivo (a compilação leva tempo). Vivem
// até o fim do processo: o mapa nunca é destruído (destruído na saída, ele
// deixaria os esquemas sem dono antes da busca de vazamentos do sanitizador).
xmlSchemaPtr Esquema(const QString& arquivo, QString& erro)
{
    static std::mutex trava;
    static auto* const guardados = new std::map<QString, xmlSchemaPtr>;
    std::map<QString, xmlSchemaPtr>& cache = *guardados;
    // The lock is held during compilation too, so two threads asking for the same file do not
    // compile it twice.
    std::lock_guard<std::mutex> g(trava);
    auto it = cache.find(arquivo);
    if (it != cache.end()) return it->second;
    xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(QFile::encodeName(arquivo).constData());
    xmlSchemaPtr s = nullptr;
    if (p) {
        xmlSchemaSetParserStructuredErrors(p, reinterpret_cast<xmlStructuredErrorFunc>(JuntaErro), &erro);
        s = xmlSchemaParse(p);
        xmlSchemaFreeParserCtxt(p);
    }
    if (!s) {
        // A failed compilation is not stored, so the next call for the same file tries again.
        if (erro.isEmpty()) erro = QStringLiteral("esquema ilegível: ") + arquivo;
        return nullptr;
    }
    // The map keeps ownership: callers use the pointer but must not free it.
    cache[arquivo] = s;
    return s;
}

QString Valida(xmlDocPtr doc, const QString& arquivo)
{
    QString erro;
    xmlSchemaPtr s = Esquema(arquivo, erro);
    if (!s) return erro;
    xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(s);
    if (!v) return QStringLiteral("sem memória para validar");
    xmlSchemaSetValidStructuredErrors(v, reinterpret_cast<xmlStructuredErrorFunc>(JuntaErro), &erro);
    // Zero means valid, a positive value is a validation error and -1 an internal failure. Only
    // zero yields the empty string; text gathered along the way is dropped in that case, and a
    // silent failure gets a generic message.
    const int rc = xmlSchemaValidateDoc(v, doc);
    xmlSchemaFreeValidCtxt(v);
    if (rc != 0 && erro.isEmpty()) erro = QStringLiteral("documento inválido pelo esquema ") + arquivo;
    return rc == 0 ? QString() : erro;
}

// O elemento copiado para um documento só dele (com os namespaces herdados).
xmlDocPtr Solto(xmlNode* elemento)
{
    // Needed because xmlSchemaValidateDoc starts at the document's root, which in a request is the
    // envelope. The caller frees the new document.
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr copia = xmlDocCopyNode(elemento, doc, 1);
    xmlDocSetRootElement(doc, copia);
    return doc;
}

} // namespace

QString EsquemaOficial(const QString& nome, const QString& nameSpace, const QString& versao, const QString& tipoEvento)
{
    QString pasta;
    if (nameSpace == QLatin1String("http://www.portalfiscal.inf.br/nfe"))
        pasta = QStringLiteral("/schemas/NFe/PL_010b_V1.30/");
    else if (nameSpace == QLatin1String("http://www.portalfiscal.inf.br/cte"))
        pasta = QStringLiteral("/schemas/CTe/PL_CTe_400/");
    else if (nameSpace == QLatin1String("http://www.portalfiscal.inf.br/mdfe"))
        pasta = QStringLiteral("/schemas/MDFe/PL_MDFe_300/");
    else
        return QString();
    pasta = PastaDados() + pasta;
    // Candidates go from the most specific to the most general, and the first file that exists
    // wins. Example: envEvento of type 110111 tries envEventoCancNFe_v1.00.xsd and then
    // envEvento_v%2.xsd with the version received.
    QStringList candidatos;
    if (pasta.contains(QLatin1String("/NFe/"))) {
        // Eventos da NF-e: o esquema do tipo, quando o pacote tem um.
        const bool envio = nome == QLatin1String("envEvento");
        const bool proc = nome == QLatin1String("procEventoNFe");
        if (tipoEvento == QLatin1String("110111")) {
            if (envio) candidatos << QStringLiteral("envEventoCancNFe_v1.00.xsd");
            if (proc) candidatos << QStringLiteral("procEventoCancNFe_v1.00.xsd");
        } else if (tipoEvento == QLatin1String("110112")) {
            if (envio) candidatos << QStringLiteral("envEventoCancSubst_v1.00.xsd");
            if (proc) candidatos << QStringLiteral("procEventoCancSubst_v1.00.xsd");
        } else if (tipoEvento == QLatin1String("110110")) {
            if (envio) candidatos << QStringLiteral("envCCe_v1.00.xsd");
            if (proc) candidatos << QStringLiteral("procCCeNFe_v1.00.xsd");
        }
        if (nome == QLatin1String("nfeProc")) candidatos << QStringLiteral("procNFe_v%1.xsd").arg(versao);
        if (nome == QLatin1String("ProcInutNFe")) candidatos << QStringLiteral("procInutNFe_v%1.xsd").arg(versao);
    }
    // Documentos e processados cujo arquivo não segue o nome do elemento.
    static const QMap<QString, QString> arquivos{
        {QStringLiteral("NFe"), QStringLiteral("nfe")},          {QStringLiteral("CTe"), QStringLiteral("cte")},
        {QStringLiteral("CTeOS"), QStringLiteral("cteOS")},      {QStringLiteral("MDFe"), QStringLiteral("mdfe")},
        {QStringLiteral("cteProc"), QStringLiteral("procCTe")},  {QStringLiteral("cteOSProc"), QStringLiteral("procCTeOS")},
        {QStringLiteral("mdfeProc"), QStringLiteral("procMDFe")}};
    // CTe with version 4.00 tries cte_v4.00.xsd before CTe_v4.00.xsd.
    if (arquivos.contains(nome)) candidatos << QStringLiteral("%1_v%2.xsd").arg(arquivos.value(nome), versao);
    candidatos << QStringLiteral("%1_v%2.xsd").arg(nome, versao);
    for (const QString& c : candidatos)
        if (QFile::exists(pasta + c)) return pasta + c;
    return QString();
}

QString ErrosPeloEsquema(const QString& xml, const QString& arquivoEsquema)
{
    QString erros;
    TDocumento d;
    // toUtf8 matches the encoding Le imposes, whatever the declaration inside the text says.
    d.doc = Le(xml.toUtf8(), erros);
    if (!d.doc) return erros;
    return Valida(d.doc, arquivoEsquema);
}

QString ErrosPeloEsquemaDoDocumento(const QString& xml)
{
    QString erros;
    TDocumento d;
    d.doc = Le(xml.toUtf8(), erros);
    if (!d.doc) return erros;
    xmlNode* raiz = xmlDocGetRootElement(d.doc);
    QString tipo;
    // Only this root fills the type here; with any other it stays empty. The loops do not stop at
    // the first tpEvento, so the last one prevails, unlike in TipoEvento.
    if (Nome(raiz) == QLatin1String("procEventoNFe")) {
        for (xmlNode* f : FilhosElementos(raiz))
            if (Nome(f) == QLatin1String("evento")) {
                for (xmlNode* inf : FilhosElementos(f))
                    for (xmlNode* c : FilhosElementos(inf))
                        if (Nome(c) == QLatin1String("tpEvento")) {
                            xmlChar* v = xmlNodeGetContent(c);
                            tipo = QString::fromUtf8(reinterpret_cast<const char*>(v)).trimmed();
                            xmlFree(v);
                        }
            }
    }
    // O documento assinado sozinho (NF-e, CT-e, CT-e OS, MDF-e) traz a versão
    // no grupo inf... dele.
    QString versao = Atributo(raiz, "versao");
    static const QStringList assinados{QStringLiteral("NFe"), QStringLiteral("CTe"), QStringLiteral("CTeOS"),
                                       QStringLiteral("MDFe")};
    // For <NFe><infNFe versao="4.00"> the root has no version, so 4.00 comes from infNFe and the
    // schema becomes nfe_v4.00.xsd. The inner test keeps the first version found.
    if (versao.isEmpty() && assinados.contains(Nome(raiz)))
        for (xmlNode* f : FilhosElementos(raiz))
            if (versao.isEmpty() && Nome(f).startsWith(QLatin1String("inf"))) versao = Atributo(f, "versao");
    const QString esquema = EsquemaOficial(Nome(raiz), NameSpace(raiz), versao, tipo);
    if (esquema.isEmpty())
        return QStringLiteral("sem esquema oficial para <%1> (namespace \"%2\", versão \"%3\")")
            .arg(Nome(raiz), NameSpace(raiz), Atributo(raiz, "versao"));
    return Valida(d.doc, esquema);
}

QString ConferePedidoSefaz(const QByteArray& corpoSoap)
{
    QString erros;
    TDocumento d;
    d.doc = Le(corpoSoap, erros);
    if (!d.doc) return QStringLiteral("XML mal formado: ") + erros;
    xmlNode* envelope = xmlDocGetRootElement(d.doc);
    // The checks go from the outside in and the first failure is returned, so each step can rely
    // on the previous ones.
    if (Nome(envelope) != QLatin1String("Envelope") || NameSpace(envelope) != QLatin1String(NsSoap12))
        return QStringLiteral("o documento não é um envelope SOAP 1.2");
    xmlNode* corpo = nullptr;
    for (xmlNode* f : FilhosElementos(envelope)) {
        if (NameSpace(f) != QLatin1String(NsSoap12))
            return QStringLiteral("elemento fora do SOAP no envelope: ") + Nome(f);
        if (Nome(f) == QLatin1String("Body")) corpo = f;
        else if (Nome(f) != QLatin1String("Header")) return QStringLiteral("elemento estranho no envelope: ") + Nome(f);
    }
    if (!corpo) return QStringLiteral("envelope SOAP sem Body");
    const QList<xmlNode*> noCorpo = FilhosElementos(corpo);
    // Exactly one element, with no loose text around it; this also makes first() below valid.
    if (noCorpo.size() != 1 || !SoBrancos(corpo)) return QStringLiteral("o Body deve ter só o elemento da mensagem");
    xmlNode* mensagem = noCorpo.first();
    // The suffix covers the message element of each service. Its namespace must exist, but which
    // one it is does not get compared.
    if (!Nome(mensagem).endsWith(QLatin1String("DadosMsg")) || NameSpace(mensagem).isEmpty())
        return QStringLiteral("elemento da mensagem inesperado no Body: ") + Nome(mensagem);
    const QList<xmlNode*> dados = FilhosElementos(mensagem);
    if (dados.size() != 1 || !SoBrancos(mensagem))
        return QStringLiteral("o elemento %1 deve ter um só documento").arg(Nome(mensagem));
    xmlNode* raiz = dados.first();
    // The version comes only from the root's own attribute here, with no search in an inner group
    // as in ErrosPeloEsquemaDoDocumento.
    const QString esquema =
        EsquemaOficial(Nome(raiz), NameSpace(raiz), Atributo(raiz, "versao"), TipoEvento(raiz));
    if (esquema.isEmpty())
        return QStringLiteral("sem esquema oficial para <%1> (namespace \"%2\", versão \"%3\")")
            .arg(Nome(raiz), NameSpace(raiz), Atributo(raiz, "versao"));
    TDocumento solto;
    solto.doc = Solto(raiz);
    const QString invalido = Valida(solto.doc, esquema);
    if (!invalido.isEmpty()) return QStringLiteral("<%1> inválido: %2").arg(Nome(raiz), invalido);
    return QString();
}

QString ConfereRequisicaoSefaz(const TRequisicaoHttps& requisicao)
{
    // Only the body decides; nothing else in the request is looked at.
    return ConferePedidoSefaz(requisicao.Corpo);
}
