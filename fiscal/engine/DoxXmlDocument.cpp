#include "fiscal/engine/DoxXmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <mutex>

namespace {

std::once_flag g_iniciaLibXml;
bool g_libXmlIniciada = false;

QString DeXml(const xmlChar* texto)
{
    return texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto)) : QString();
}

// Texto devolvido pela libxml2 que precisa de xmlFree.
QString TomarXml(xmlChar* texto)
{
    QString r = DeXml(texto);
    if (texto) xmlFree(texto);
    return r;
}

// Texto em UTF-8 para a libxml2: os curtos só em ASCII (nomes de elementos e
// a maioria dos valores) ficam num espaço da pilha, sem alocar; os outros
// passam pela conversão do Qt.
class TUtf8 {
public:
    explicit TUtf8(const QString& s)
    {
        const qsizetype n = s.size();
        if (n < qsizetype(sizeof(m_buf))) {
            const QChar* c = s.constData();
            qsizetype i = 0;
            for (; i < n; ++i) {
                const char16_t u = c[i].unicode();
                if (u >= 0x80) break;
                m_buf[i] = char(u);
            }
            if (i == n) {
                m_buf[n] = 0;
                m_dados = m_buf;
                m_tamanho = n;
                return;
            }
        }
        m_outro = s.toUtf8();
        m_dados = m_outro.constData();
        m_tamanho = m_outro.size();
    }
    const xmlChar* X() const { return reinterpret_cast<const xmlChar*>(m_dados); }
    int Tamanho() const { return int(m_tamanho); }

private:
    char m_buf[256];
    QByteArray m_outro;
    const char* m_dados = nullptr;
    qsizetype m_tamanho = 0;
};

QString MensagemErro(const xmlError* erro)
{
    if (erro && erro->message) {
        const QString msg = QString::fromUtf8(erro->message).trimmed();
        if (!msg.isEmpty()) return msg;
    }
    const xmlError* ultimo = xmlGetLastError();
    if (ultimo && ultimo->message) {
        const QString msg = QString::fromUtf8(ultimo->message).trimmed();
        if (!msg.isEmpty()) return msg;
    }
    return QStringLiteral("Erro desconhecido da biblioteca LibXml2.");
}

// Só elementos têm filhos, atributos e declarações próprios. Os filhos de uma
// referência de entidade pertencem à entidade, não ao nó.
bool TemEstrutura(const xmlNode* n)
{
    return n && n->type == XML_ELEMENT_NODE;
}

} // namespace

void IniciarLibXml2()
{
    std::call_once(g_iniciaLibXml, [] {
        LIBXML_TEST_VERSION
        xmlInitParser();
        g_libXmlIniciada = true;
    });
}

bool LibXml2Carregada()
{
    return g_libXmlIniciada;
}

// ---------------------------------------------------------------- listas

TDoxXmlNode* TDoxXMLNodeList::Find(const QString& nome) const
{
    for (const auto& n : m_itens)
        if (n->Name() == nome) return n.get();
    return nullptr;
}

std::vector<TDoxXmlNode*> TDoxXMLNodeList::FindAll(const QString& nome) const
{
    std::vector<TDoxXmlNode*> r;
    for (const auto& n : m_itens)
        if (n->Name() == nome) r.push_back(n.get());
    return r;
}

TDoxXmlNode* TDoxXMLNodeList::FindAnyNs(const QString& nome) const
{
    for (const auto& n : m_itens)
        if (n->LocalName() == nome) return n.get();
    return nullptr;
}

std::vector<TDoxXmlNode*> TDoxXMLNodeList::FindAllAnyNs(const QString& nome) const
{
    std::vector<TDoxXmlNode*> r;
    for (const auto& n : m_itens)
        if (n->LocalName() == nome) r.push_back(n.get());
    return r;
}

TDoxXmlAttribute* TDoxXMLAttributeList::Items(const QString& nome) const
{
    for (const auto& a : m_itens)
        if (a->Name() == nome) return a.get();
    return nullptr;
}

// ---------------------------------------------------------------- namespace

TDoxXmlNamespace::~TDoxXmlNamespace()
{
    if (!m_ns) return;
    xmlNodePtr no = m_node ? m_node->XmlNode() : nullptr;
    if (no && no->type == XML_ELEMENT_NODE) {
        // tira da cadeia nsDef do nó
        if (no->nsDef == m_ns) {
            no->nsDef = m_ns->next;
        } else {
            for (xmlNsPtr p = no->nsDef; p; p = p->next) {
                if (p->next == m_ns) {
                    p->next = m_ns->next;
                    break;
                }
            }
        }
        if (no->ns == m_ns) no->ns = nullptr;
    }
    m_ns->next = nullptr;
    xmlFreeNs(m_ns);
    m_ns = nullptr;
}

QString TDoxXmlNamespace::Prefixo() const
{
    return m_ns ? DeXml(m_ns->prefix) : QString();
}

QString TDoxXmlNamespace::Uri() const
{
    return m_ns ? DeXml(m_ns->href) : QString();
}

// ---------------------------------------------------------------- atributo

TDoxXmlAttribute::~TDoxXmlAttribute()
{
    if (m_attr) xmlRemoveProp(m_attr);
    m_attr = nullptr;
}

QString TDoxXmlAttribute::Name() const
{
    if (!m_attr) return QString();
    QString nome = DeXml(m_attr->name);
    if (m_attr->ns && m_attr->ns->prefix && !nome.contains(QLatin1Char(':')))
        nome = DeXml(m_attr->ns->prefix) + QLatin1Char(':') + nome;
    return nome;
}

QString TDoxXmlAttribute::Content() const
{
    if (!m_attr) return QString();
    return TomarXml(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(m_attr)));
}

// ---------------------------------------------------------------- nó

TDoxXmlNode::TDoxXmlNode(TDoxXmlDocument* document, _xmlNode* xmlNode)
{
    if (!document) throw EDoxXmlException(QStringLiteral("XmlDocument não pode ser nulo."));
    if (!xmlNode) throw EDoxXmlException(QStringLiteral("XmlNode não pode ser nulo."));
    m_document = document;
    m_node = xmlNode;
    Envolver();
}

void TDoxXmlNode::Envolver()
{
    if (!TemEstrutura(m_node)) return;
    for (xmlNsPtr ns = m_node->nsDef; ns; ns = ns->next)
        m_namespaces.Add(std::make_unique<TDoxXmlNamespace>(this, ns));
    for (xmlNodePtr filho = m_node->children; filho; filho = filho->next)
        m_children.Add(std::make_unique<TDoxXmlNode>(m_document, filho));
    for (xmlAttrPtr a = m_node->properties; a; a = a->next)
        if (a->type == XML_ATTRIBUTE_NODE)
            m_attributes.Add(std::make_unique<TDoxXmlAttribute>(this, a));
}

TDoxXmlNode::~TDoxXmlNode()
{
    Liberar();
}

void TDoxXmlNode::Liberar()
{
    if (!m_node) return;
    // A subárvore sai da libxml2 de uma vez; os invólucros de dentro só
    // são desligados e apagados (liberar nó a nó custava uma desvinculação
    // por nó).
    xmlNodePtr no = m_node;
    Soltar();
    xmlUnlinkNode(no);
    xmlFreeNode(no);
}

void TDoxXmlNode::Soltar()
{
    // Numa passada só: cada invólucro de dentro é desligado e apagado logo
    // (o destrutor dele já não acha nó a liberar).
    m_node = nullptr;
    for (auto* a : m_attributes) a->m_attr = nullptr;
    for (auto* ns : m_namespaces) ns->m_ns = nullptr;
    auto& filhos = m_children.m_itens;
    while (!filhos.empty()) {
        filhos.back()->Soltar();
        filhos.pop_back();
    }
    m_attributes.Limpar();
    m_namespaces.Limpar();
}

void TDoxXmlNode::DefinirDocumento(TDoxXmlDocument* documento)
{
    m_document = documento;
    for (auto* filho : m_children) filho->DefinirDocumento(documento);
}

QString TDoxXmlNode::Name() const
{
    if (!m_node) return QString();
    QString nome = DeXml(m_node->name);
    if (m_node->type == XML_ELEMENT_NODE && m_node->ns && m_node->ns->prefix
        && !nome.contains(QLatin1Char(':')))
        nome = DeXml(m_node->ns->prefix) + QLatin1Char(':') + nome;
    return nome;
}

QString TDoxXmlNode::LocalName() const
{
    const QString nome = Name();
    const int p = nome.indexOf(QLatin1Char(':'));
    return p >= 0 ? nome.mid(p + 1) : nome;
}

QString TDoxXmlNode::Content() const
{
    if (!m_node) return QString();
    return TomarXml(xmlNodeGetContent(m_node));
}

void TDoxXmlNode::SetContent(const QString& valor)
{
    if (!m_node || valor.isEmpty()) return;
    const TUtf8 utf8(valor);
    if (m_node->type != XML_ELEMENT_NODE) {
        // nó de texto, CDATA ou comentário: o texto é acrescentado ao dele
        xmlNodeAddContentLen(m_node, utf8.X(), utf8.Tamanho());
        return;
    }
    xmlNodePtr novo = xmlNewDocTextLen(m_node->doc, utf8.X(), utf8.Tamanho());
    if (!novo) return;
    auto w = std::unique_ptr<TDoxXmlNode>(new TDoxXmlNode(m_document, novo));
    AppendChild(std::move(w));
}

TDoxXmlNode* TDoxXmlNode::AddCDATA(const QString& texto)
{
    if (!m_node) return nullptr;
    if (texto.contains(QStringLiteral("]]>"))) {
        SetContent(texto);
        return m_children.Count() ? m_children.Items(m_children.Count() - 1) : nullptr;
    }
    return AppendChild(m_document->CreateCDATA(texto));
}

QString TDoxXmlNode::OuterXml() const
{
    if (!m_node) return QString();
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) return QString();
    QString r;
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY);
    if (ctx) {
        xmlSaveTree(ctx, m_node);
        xmlSaveClose(ctx);
        r = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    }
    xmlBufferFree(buf);
    return r;
}

TDoxXmlNode* TDoxXmlNode::AddChild(const QString& nome, const QString& ns, const QString& prefixo)
{
    return AppendChild(m_document->CreateElement(nome, ns, prefixo));
}

TDoxXmlNode* TDoxXmlNode::AppendChild(std::unique_ptr<TDoxXmlNode> filho)
{
    if (!filho || !filho->m_node || !m_node) return nullptr;
    xmlNodePtr original = filho->m_node;
    xmlNodePtr anexado = xmlAddChild(m_node, original);
    if (!anexado) return nullptr; // continua do chamador; o unique_ptr o libera
    if (anexado != original) {
        // texto fundido com o último filho de texto: a libxml2 já liberou o nó
        filho->m_node = nullptr;
        for (auto* n : m_children)
            if (n->m_node == anexado) return n;
        return nullptr;
    }
    // Só uma subárvore vinda de outro documento precisa ser percorrida: a
    // escrita monta de baixo para cima, e percorrer a cada anexação refazia
    // o caminho de todos os níveis de baixo.
    if (filho->m_document != m_document) filho->DefinirDocumento(m_document);
    return m_children.Add(std::move(filho));
}

TDoxXmlAttribute* TDoxXmlNode::SetAttribute(const QString& nome, const QString& valor)
{
    xmlAttrPtr a = nullptr;
    if (m_node && m_node->type == XML_ELEMENT_NODE)
        a = xmlSetProp(m_node, TUtf8(nome).X(), TUtf8(valor).X());
    if (!a) throw EDoxXmlException(QStringLiteral("Erro ao adicionar atributo"));
    for (auto* w : m_attributes)
        if (w->XmlAttr() == a) return w;
    return m_attributes.Add(std::make_unique<TDoxXmlAttribute>(this, a));
}

TDoxXmlNamespace* TDoxXmlNode::SetNamespace(const QString& uri, const QString& prefixo)
{
    if (uri.trimmed().isEmpty())
        throw EDoxXmlException(QStringLiteral("Erro Namespace não pode ser vazio ou nulo"));
    const QByteArray u = uri.toUtf8();
    const QByteArray p = prefixo.trimmed().toUtf8();
    xmlNsPtr ns = nullptr;
    if (m_node && m_node->type == XML_ELEMENT_NODE)
        ns = xmlNewNs(m_node, reinterpret_cast<const xmlChar*>(u.constData()),
                      p.isEmpty() ? nullptr : reinterpret_cast<const xmlChar*>(p.constData()));
    if (!ns) throw EDoxXmlException(QStringLiteral("Erro ao adicionar namespace"));
    return m_namespaces.Add(std::make_unique<TDoxXmlNamespace>(this, ns));
}

// ---------------------------------------------------------------- documento

TDoxXmlDocument::TDoxXmlDocument(const QString& rootName, const QString& ns, const QString& prefixo)
{
    IniciarLibXml2();
    m_doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!rootName.isEmpty()) {
        auto raiz = CreateElement(rootName);
        if (!ns.isEmpty()) raiz->SetNamespace(ns, prefixo);
        SetRoot(std::move(raiz));
    }
}

TDoxXmlDocument::~TDoxXmlDocument()
{
    m_root.reset();
    if (m_doc) xmlFreeDoc(m_doc);
    m_doc = nullptr;
}

TDoxXmlNode* TDoxXmlDocument::SetRoot(std::unique_ptr<TDoxXmlNode> raiz)
{
    if (raiz && raiz.get() == m_root.get()) return m_root.get();
    m_root.reset();
    m_root = std::move(raiz);
    if (m_root && m_root->m_node) {
        xmlDocSetRootElement(m_doc, m_root->m_node);
        m_root->DefinirDocumento(this);
    }
    return m_root.get();
}

void TDoxXmlDocument::Clear()
{
    m_root.reset();
}

std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::CreateElement(const QString& nome, const QString& ns,
                                                            const QString& prefixo)
{
    xmlNodePtr no = xmlNewDocNode(m_doc, nullptr, TUtf8(nome).X(), nullptr);
    auto w = std::make_unique<TDoxXmlNode>(this, no);
    if (!ns.isEmpty()) w->SetNamespace(ns, prefixo);
    return w;
}

std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::CreateCDATA(const QString& texto)
{
    const QByteArray t = texto.toUtf8();
    xmlNodePtr no = xmlNewCDataBlock(m_doc, reinterpret_cast<const xmlChar*>(t.constData()), t.size());
    return std::make_unique<TDoxXmlNode>(this, no);
}

namespace {

// Marca posta no contexto quando a DTD aparece.
char g_marcaDTD;

// Chamado pela libxml2 ao ler o nome do <!DOCTYPE>, antes do subconjunto
// interno: para a leitura ali mesmo.
void RecusarDTD(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* c = static_cast<xmlParserCtxtPtr>(ctx);
    c->_private = &g_marcaDTD;
    xmlStopParser(c);
}

} // namespace

QString MensagemXmlComDTD()
{
    return QStringLiteral("XML recusado: documentos com DTD (<!DOCTYPE) não são aceitos.");
}

_xmlDoc* LerXmlSemDTD(const QByteArray& xml, const char* codificacao, int opcoes, QString& erro)
{
    erro.clear();
    IniciarLibXml2();
    opcoes &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
    xmlParserCtxtPtr ctx = xmlNewParserCtxt();
    if (!ctx) {
        erro = MensagemErro(nullptr);
        return nullptr;
    }
    ctx->sax->internalSubset = RecusarDTD;
    ctx->sax->externalSubset = RecusarDTD;
    ctx->_private = nullptr;
    xmlDocPtr doc = xmlCtxtReadMemory(ctx, xml.constData(), int(xml.size()), nullptr, codificacao, opcoes);
    if (ctx->_private == &g_marcaDTD) {
        if (doc) xmlFreeDoc(doc);
        doc = nullptr;
        erro = MensagemXmlComDTD();
    } else if (!doc) {
        erro = MensagemErro(xmlCtxtGetLastError(ctx));
    }
    xmlFreeParserCtxt(ctx);
    return doc;
}

void TDoxXmlDocument::LoadFromXml(const QString& xml)
{
    IniciarLibXml2();
    if (!LibXml2Carregada())
        throw EDoxXmlException(QStringLiteral("Não foi possível carregar a biblioteca LibXml2."));

    // O texto já está em UTF-8: a declaração de codificação não vale.
    // Sem NOENT, DTDLOAD, DTDATTR e DTDVALID: entidades externas não são
    // carregadas nem expandidas; NONET: nada vem da rede.
    const QByteArray utf8 = xml.toUtf8();
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;

    QString erro;
    xmlDocPtr novo = LerXmlSemDTD(utf8, "UTF-8", opcoes, erro);
    if (!novo) throw EDoxXmlException(erro);
    xmlNodePtr raiz = xmlDocGetRootElement(novo);
    if (!raiz) {
        xmlFreeDoc(novo);
        throw EDoxXmlException(MensagemErro(nullptr));
    }

    m_root.reset();
    if (m_doc) xmlFreeDoc(m_doc);
    m_doc = novo;
    m_root = std::make_unique<TDoxXmlNode>(this, raiz);
}

QString TDoxXmlDocument::SaveToXml() const
{
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) throw EDoxXmlException(MensagemErro(nullptr));
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", SaveOptions);
    if (!ctx) {
        xmlBufferFree(buf);
        throw EDoxXmlException(MensagemErro(nullptr));
    }
    const long r = xmlSaveDoc(ctx, m_doc);
    xmlSaveClose(ctx);
    if (r == -1) {
        xmlBufferFree(buf);
        throw EDoxXmlException(MensagemErro(nullptr));
    }
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return texto;
}
