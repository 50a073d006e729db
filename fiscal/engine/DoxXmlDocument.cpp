#include "fiscal/engine/DoxXmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <atomic>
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

// Texto em UTF-8 para um nó montado. Como na libxml2 (que guarda textos
// terminados em zero), o que vem depois de um caractere nulo não conta.
std::string ParaUtf8(const QString& s)
{
    const qsizetype n = s.size();
    const QChar* c = s.constData();
    std::string r;
    r.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u == 0) {
            r.resize(size_t(i));
            return r;
        }
        if (u >= 0x80) {
            const QByteArray b = s.toUtf8();
            const qsizetype fim = b.indexOf('\0');
            return std::string(b.constData(), size_t(fim >= 0 ? fim : b.size()));
        }
        r[size_t(i)] = char(u);
    }
    return r;
}

QString DeUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

const xmlChar* X(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

// Texto de um nó: só "<", ">", "&" e CR viram entidades (a libxml2 com a
// codificação definida).
void EscaparTexto(std::string& saida, const std::string& texto)
{
    const char* p = texto.data();
    const char* fim = p + texto.size();
    const char* inicio = p;
    for (; p < fim; ++p) {
        const char* troca;
        size_t n;
        switch (*p) {
        case '<': troca = "&lt;"; n = 4; break;
        case '>': troca = "&gt;"; n = 4; break;
        case '&': troca = "&amp;"; n = 5; break;
        case '\r': troca = "&#13;"; n = 5; break;
        default: continue;
        }
        saida.append(inicio, size_t(p - inicio));
        saida.append(troca, n);
        inicio = p + 1;
    }
    saida.append(inicio, size_t(fim - inicio));
}

// "&#x" + hexadecimal em maiúsculas, sem zeros à esquerda, + ";".
void ReferenciaHex(std::string& saida, unsigned valor)
{
    char digitos[8];
    int n = 0;
    do {
        digitos[n++] = "0123456789ABCDEF"[valor & 0xF];
        valor >>= 4;
    } while (valor && n < 8);
    saida += "&#x";
    while (n > 0) saida += digitos[--n];
    saida += ';';
}

bool CaractereXml(unsigned c)
{
    return (c >= 0x20 && c <= 0xD7FF) || c == 0x9 || c == 0xA || c == 0xD || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Valor de atributo entre aspas duplas. referencias: os caracteres fora do
// ASCII saem como referências (gravação de um nó sem a codificação do
// documento), como a libxml2 faz.
void EscaparAtributo(std::string& saida, const std::string& texto, bool referencias)
{
    const unsigned char* cur = reinterpret_cast<const unsigned char*>(texto.c_str());
    const unsigned char* base = cur;
    auto antes = [&] { saida.append(reinterpret_cast<const char*>(base), size_t(cur - base)); };
    while (*cur) {
        const char* troca = nullptr;
        size_t n = 0;
        switch (*cur) {
        case '\n': troca = "&#10;"; n = 5; break;
        case '\r': troca = "&#13;"; n = 5; break;
        case '\t': troca = "&#9;"; n = 4; break;
        case '"': troca = "&quot;"; n = 6; break;
        case '<': troca = "&lt;"; n = 4; break;
        case '>': troca = "&gt;"; n = 4; break;
        case '&': troca = "&amp;"; n = 5; break;
        default: break;
        }
        if (troca) {
            antes();
            saida.append(troca, n);
            base = ++cur;
            continue;
        }
        if (referencias && *cur >= 0x80 && cur[1] != 0) {
            antes();
            unsigned val = 0;
            int l = 1;
            if (*cur < 0xC0) {
                ReferenciaHex(saida, *cur);
                base = ++cur;
                continue;
            } else if (*cur < 0xE0) {
                val = ((cur[0] & 0x1Fu) << 6) | (cur[1] & 0x3Fu);
                l = 2;
            } else if (*cur < 0xF0 && cur[2] != 0) {
                val = ((cur[0] & 0x0Fu) << 12) | ((cur[1] & 0x3Fu) << 6) | (cur[2] & 0x3Fu);
                l = 3;
            } else if (*cur < 0xF8 && cur[2] != 0 && cur[3] != 0) {
                val = ((cur[0] & 0x07u) << 18) | ((cur[1] & 0x3Fu) << 12) | ((cur[2] & 0x3Fu) << 6)
                    | (cur[3] & 0x3Fu);
                l = 4;
            }
            if (l == 1 || !CaractereXml(val)) {
                ReferenciaHex(saida, *cur);
                base = ++cur;
                continue;
            }
            ReferenciaHex(saida, val);
            cur += l;
            base = cur;
            continue;
        }
        ++cur;
    }
    antes();
}

// Endereço de namespace: entre aspas duplas; com aspas duplas dentro, entre
// apóstrofos; com os dois, aspas duplas e &quot;.
void AspasNamespace(std::string& saida, const std::string& texto)
{
    if (texto.find('"') == std::string::npos) {
        saida += '"';
        saida += texto;
        saida += '"';
    } else if (texto.find('\'') == std::string::npos) {
        saida += '\'';
        saida += texto;
        saida += '\'';
    } else {
        saida += '"';
        for (char c : texto) {
            if (c == '"') saida += "&quot;";
            else saida += c;
        }
        saida += '"';
    }
}

// Seção CDATA; um "]]>" de dentro divide a seção em duas.
void GravarCDATA(std::string& saida, const std::string& texto)
{
    if (texto.empty()) {
        saida += "<![CDATA[]]>";
        return;
    }
    const char* start = texto.c_str();
    const char* end = start;
    while (*end) {
        if (end[0] == ']' && end[1] == ']' && end[2] == '>') {
            end += 2;
            saida += "<![CDATA[";
            saida.append(start, size_t(end - start));
            saida += "]]>";
            start = end;
        }
        ++end;
    }
    if (start != end) {
        saida += "<![CDATA[";
        saida.append(start, size_t(end - start));
        saida += "]]>";
    }
}

const std::string XML_NS_XML = "http://www.w3.org/XML/1998/namespace";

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
    for (TDoxXmlNode* n : *this)
        if (n->Name() == nome) return n;
    return nullptr;
}

std::vector<TDoxXmlNode*> TDoxXMLNodeList::FindAll(const QString& nome) const
{
    std::vector<TDoxXmlNode*> r;
    for (TDoxXmlNode* n : *this)
        if (n->Name() == nome) r.push_back(n);
    return r;
}

TDoxXmlNode* TDoxXMLNodeList::FindAnyNs(const QString& nome) const
{
    for (TDoxXmlNode* n : *this)
        if (n->LocalName() == nome) return n;
    return nullptr;
}

std::vector<TDoxXmlNode*> TDoxXMLNodeList::FindAllAnyNs(const QString& nome) const
{
    std::vector<TDoxXmlNode*> r;
    for (TDoxXmlNode* n : *this)
        if (n->LocalName() == nome) r.push_back(n);
    return r;
}

TDoxXmlAttribute* TDoxXMLAttributeList::Items(const QString& nome) const
{
    for (TDoxXmlAttribute* a : *this)
        if (a->Name() == nome) return a;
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
    if (!m_ns) return m_prefixo.empty() ? QString() : DeUtf8(m_prefixo);
    return DeXml(m_ns->prefix);
}

QString TDoxXmlNamespace::Uri() const
{
    return m_ns ? DeXml(m_ns->href) : DeUtf8(m_uri);
}

// ---------------------------------------------------------------- atributo

TDoxXmlAttribute::~TDoxXmlAttribute()
{
    if (m_attr) xmlRemoveProp(m_attr);
    m_attr = nullptr;
}

QString TDoxXmlAttribute::Name() const
{
    if (!m_attr) return DeUtf8(m_nome);
    QString nome = DeXml(m_attr->name);
    if (m_attr->ns && m_attr->ns->prefix && !nome.contains(QLatin1Char(':')))
        nome = DeXml(m_attr->ns->prefix) + QLatin1Char(':') + nome;
    return nome;
}

QString TDoxXmlAttribute::Content() const
{
    if (!m_attr) return DeUtf8(m_valor);
    return TomarXml(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(m_attr)));
}

// ---------------------------------------------------------------- blocos de nós

namespace {

// Os nós montados são cortados em sequência de blocos de cada thread, sem uma
// alocação do sistema por nó. Cada nó leva antes de si o endereço do seu
// bloco; o bloco conta os nós liberados e volta ao sistema quando o último
// sai (em qualquer thread) e a thread já passou para outro bloco. Liberar um
// documento então só devolve blocos inteiros, e um nó que sobrevive ao
// documento segura apenas o seu bloco.
constexpr size_t TAMANHO_BLOCO_NOS = 64 * 1024;
// Enquanto a thread corta nós do bloco, o contador guarda esta reserva menos
// os nós já liberados; ao trocar de bloco a thread tira a reserva e põe os
// nós que cortou, e quem levar o contador a zero devolve o bloco.
constexpr int64_t RESERVA_BLOCO = int64_t(1) << 48;

struct TBlocoNos {
    std::atomic<int64_t> contador{RESERVA_BLOCO};
};

constexpr size_t CABECALHO_NO = 16;   // endereço do bloco, nó alinhado em 16

void DevolverAoBloco(TBlocoNos* bloco, int64_t quantos)
{
    if (bloco->contador.fetch_sub(quantos, std::memory_order_acq_rel) == quantos) {
        bloco->~TBlocoNos();
        std::free(bloco);
    }
}

struct TCorteNos {
    TBlocoNos* bloco = nullptr;
    char* livre = nullptr;
    char* fim = nullptr;
    int64_t cortados = 0;
    // Nós liberados por esta thread ainda não descontados do bloco deles: os
    // nós de um documento saem em sequência do mesmo bloco, e o desconto vai
    // de uma vez quando a liberação passa a outro bloco. Só atrasa a volta
    // do bloco (no máximo um por thread), nunca a antecipa.
    TBlocoNos* pendente = nullptr;
    int64_t liberadosPendentes = 0;

    ~TCorteNos()
    {
        DescontarPendentes();
        Aposentar();
    }
    void DescontarPendentes()
    {
        if (!pendente) return;
        TBlocoNos* b = pendente;
        pendente = nullptr;
        DevolverAoBloco(b, liberadosPendentes);
        liberadosPendentes = 0;
    }
    void Aposentar()
    {
        if (!bloco) return;
        TBlocoNos* b = bloco;
        bloco = nullptr;
        livre = fim = nullptr;
        DevolverAoBloco(b, RESERVA_BLOCO - cortados);
    }
};

thread_local TCorteNos t_corteNos;

} // namespace

void* TDoxXmlNode::operator new(size_t tamanho)
{
    const size_t passo = (CABECALHO_NO + tamanho + 15) & ~size_t(15);
    TCorteNos& c = t_corteNos;
    if (size_t(c.fim - c.livre) < passo) {
        c.Aposentar();
        void* memoria = std::malloc(TAMANHO_BLOCO_NOS);
        if (!memoria) throw std::bad_alloc();
        c.bloco = new (memoria) TBlocoNos;
        c.livre = static_cast<char*>(memoria) + ((sizeof(TBlocoNos) + 15) & ~size_t(15));
        c.fim = static_cast<char*>(memoria) + TAMANHO_BLOCO_NOS;
        c.cortados = 0;
    }
    char* p = c.livre;
    c.livre += passo;
    ++c.cortados;
    *reinterpret_cast<TBlocoNos**>(p) = c.bloco;
    return p + CABECALHO_NO;
}

void TDoxXmlNode::operator delete(void* p) noexcept
{
    if (!p) return;
    TBlocoNos* bloco = *reinterpret_cast<TBlocoNos**>(static_cast<char*>(p) - CABECALHO_NO);
    TCorteNos& c = t_corteNos;
    if (bloco != c.pendente) {
        c.DescontarPendentes();
        c.pendente = bloco;
    }
    ++c.liberadosPendentes;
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

TDoxXmlNode::TDoxXmlNode(TDoxXmlDocument* document, TForma forma, std::string valor)
    : m_document(document), m_forma(forma), m_valor(std::move(valor))
{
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
    if (m_children.m_n) TDoxXMLNodeList::Trazer(m_children.m_dados[m_children.m_n - 1]);
    if (m_node) Liberar();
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
    while (TDoxXmlNode* ultimo = m_children.Ultima()) {
        ultimo->Soltar();
        m_children.TirarUltima();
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
    if (Montado()) {
        if (m_forma == TForma::Elemento) return DeUtf8(m_valor);
        return m_forma == TForma::Texto ? QStringLiteral("text") : QString();
    }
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
    if (Montado()) {
        if (m_forma != TForma::Elemento) return DeUtf8(m_valor);
        std::string texto;
        JuntarConteudo(texto);
        return DeUtf8(texto);
    }
    if (!m_node) return QString();
    return TomarXml(xmlNodeGetContent(m_node));
}

void TDoxXmlNode::JuntarConteudo(std::string& saida) const
{
    if (m_forma != TForma::Elemento) {
        saida += m_valor;
        return;
    }
    for (const TDoxXmlNode* f : m_children) f->JuntarConteudo(saida);
}

void TDoxXmlNode::SetContent(const QString& valor)
{
    if (valor.isEmpty()) return;
    if (Montado()) {
        if (m_forma != TForma::Elemento) {
            m_valor += ParaUtf8(valor);
            return;
        }
        AppendChild(std::unique_ptr<TDoxXmlNode>(new TDoxXmlNode(m_document, TForma::Texto, ParaUtf8(valor))));
        return;
    }
    if (!m_node) return;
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

void TDoxXmlNode::SetContentUtf8(const char* texto, size_t tamanho)
{
    if (!Montado()) {
        SetContent(QString::fromUtf8(texto, qsizetype(tamanho)));
        return;
    }
    if (tamanho == 0) return;
    // como em ParaUtf8: o que vem depois de um caractere nulo não conta
    if (const void* nulo = std::memchr(texto, 0, tamanho)) tamanho = size_t(static_cast<const char*>(nulo) - texto);
    if (m_forma != TForma::Elemento) {
        m_valor.append(texto, tamanho);
        return;
    }
    AppendChild(std::unique_ptr<TDoxXmlNode>(new TDoxXmlNode(m_document, TForma::Texto, std::string(texto, tamanho))));
}

TDoxXmlNode* TDoxXmlNode::AddCDATA(const QString& texto)
{
    if (!m_node && !Montado()) return nullptr;
    if (texto.contains(QStringLiteral("]]>"))) {
        SetContent(texto);
        return m_children.Count() ? m_children.Items(m_children.Count() - 1) : nullptr;
    }
    return AppendChild(m_document->CreateCDATA(texto));
}

QString TDoxXmlNode::OuterXml() const
{
    if (Montado()) {
        std::string texto;
        Gravar(texto, false, true);
        return DeUtf8(texto);
    }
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
    if (!filho || (!filho->m_node && !filho->Montado())) return nullptr;
    if (Montado()) {
        // Nó da libxml2 (de um documento lido) entra como cópia montada.
        if (!filho->Montado()) filho = Copiar(m_document, filho->m_node);
        if (!filho) return nullptr;
        if (filho->m_forma == TForma::Texto) {
            // Texto seguido de texto vira um nó só, como na libxml2.
            if (m_forma == TForma::Texto) {
                m_valor += filho->m_valor;
                return nullptr;
            }
            TDoxXmlNode* ultimo = m_children.Ultima();
            if (ultimo && ultimo->m_forma == TForma::Texto) {
                ultimo->m_valor += filho->m_valor;
                return ultimo;
            }
        }
        if (m_forma != TForma::Elemento) return nullptr;
        if (filho->m_document != m_document) filho->DefinirDocumento(m_document);
        return m_children.Add(std::move(filho));
    }
    if (!m_node) return nullptr;
    // Nó montado anexado a um documento lido: vira nó da libxml2.
    if (filho->Montado()) filho = std::make_unique<TDoxXmlNode>(m_document, filho->Materializar(m_node->doc));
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
    if (Montado()) {
        if (m_forma != TForma::Elemento) throw EDoxXmlException(QStringLiteral("Erro ao adicionar atributo"));
        std::string n = ParaUtf8(nome);
        for (auto* w : m_attributes)
            if (w->m_nome == n) {
                w->m_valor = ParaUtf8(valor);
                return w;
            }
        return m_attributes.Add(std::make_unique<TDoxXmlAttribute>(this, std::move(n), ParaUtf8(valor)));
    }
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
    if (Montado()) {
        std::string u = ParaUtf8(uri);
        std::string p = ParaUtf8(prefixo.trimmed());
        bool aceito = m_forma == TForma::Elemento && !(p == "xml" && u == XML_NS_XML);
        for (auto* d : m_namespaces)
            if (d->m_prefixo == p) aceito = false;
        if (!aceito) throw EDoxXmlException(QStringLiteral("Erro ao adicionar namespace"));
        return m_namespaces.Add(std::make_unique<TDoxXmlNamespace>(this, std::move(u), std::move(p)));
    }
    const QByteArray u = uri.toUtf8();
    const QByteArray p = prefixo.trimmed().toUtf8();
    xmlNsPtr ns = nullptr;
    if (m_node && m_node->type == XML_ELEMENT_NODE)
        ns = xmlNewNs(m_node, reinterpret_cast<const xmlChar*>(u.constData()),
                      p.isEmpty() ? nullptr : reinterpret_cast<const xmlChar*>(p.constData()));
    if (!ns) throw EDoxXmlException(QStringLiteral("Erro ao adicionar namespace"));
    return m_namespaces.Add(std::make_unique<TDoxXmlNamespace>(this, ns));
}

void TDoxXmlNode::Gravar(std::string& saida, bool abreviarVazio, bool referenciasNoAtributo) const
{
    switch (m_forma) {
    case TForma::Texto: EscaparTexto(saida, m_valor); return;
    case TForma::CDATA: GravarCDATA(saida, m_valor); return;
    case TForma::Elemento: break;
    case TForma::Arvore: return;
    }
    saida += '<';
    saida += m_valor;
    for (const TDoxXmlNamespace* ns : m_namespaces) {
        if (ns->m_prefixo == "xml") continue; // já declarado em todo documento
        if (ns->m_prefixo.empty()) {
            saida += " xmlns=";
        } else {
            saida += " xmlns:";
            saida += ns->m_prefixo;
            saida += '=';
        }
        AspasNamespace(saida, ns->m_uri);
    }
    for (const TDoxXmlAttribute* a : m_attributes) {
        saida += ' ';
        saida += a->m_nome;
        saida += "=\"";
        EscaparAtributo(saida, a->m_valor, referenciasNoAtributo);
        saida += '"';
    }
    if (m_children.Count() == 0) {
        if (abreviarVazio) {
            saida += "/>";
        } else {
            saida += "></";
            saida += m_valor;
            saida += '>';
        }
        return;
    }
    saida += '>';
    for (const TDoxXmlNode* f : m_children) f->Gravar(saida, abreviarVazio, referenciasNoAtributo);
    saida += "</";
    saida += m_valor;
    saida += '>';
}

_xmlNode* TDoxXmlNode::Materializar(_xmlDoc* doc) const
{
    switch (m_forma) {
    case TForma::Texto: return xmlNewDocTextLen(doc, X(m_valor), int(m_valor.size()));
    case TForma::CDATA: return xmlNewCDataBlock(doc, X(m_valor), int(m_valor.size()));
    case TForma::Elemento: break;
    case TForma::Arvore: return nullptr;
    }
    xmlNodePtr no = xmlNewDocNode(doc, nullptr, X(m_valor), nullptr);
    if (!no) throw EDoxXmlException(MensagemErro(nullptr));
    for (const TDoxXmlNamespace* ns : m_namespaces)
        xmlNewNs(no, X(ns->m_uri), ns->m_prefixo.empty() ? nullptr : X(ns->m_prefixo));
    for (const TDoxXmlAttribute* a : m_attributes) xmlSetProp(no, X(a->m_nome), X(a->m_valor));
    for (const TDoxXmlNode* f : m_children)
        if (xmlNodePtr c = f->Materializar(doc)) xmlAddChild(no, c);
    return no;
}

std::unique_ptr<TDoxXmlNode> TDoxXmlNode::Copiar(TDoxXmlDocument* document, const _xmlNode* no)
{
    auto texto = [](const xmlChar* t) {
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    auto comPrefixo = [&](const xmlChar* nome, const xmlNs* ns) {
        std::string r;
        if (ns && ns->prefix && !xmlStrchr(nome, ':')) r = texto(ns->prefix) + ':';
        return r + texto(nome);
    };
    switch (no->type) {
    case XML_TEXT_NODE:
        return std::unique_ptr<TDoxXmlNode>(new TDoxXmlNode(document, TForma::Texto, texto(no->content)));
    case XML_CDATA_SECTION_NODE:
        return std::unique_ptr<TDoxXmlNode>(new TDoxXmlNode(document, TForma::CDATA, texto(no->content)));
    case XML_ELEMENT_NODE: break;
    default: return nullptr;
    }
    std::unique_ptr<TDoxXmlNode> e(new TDoxXmlNode(document, TForma::Elemento, comPrefixo(no->name, no->ns)));
    for (const xmlNs* ns = no->nsDef; ns; ns = ns->next)
        e->m_namespaces.Add(std::make_unique<TDoxXmlNamespace>(e.get(), texto(ns->href), texto(ns->prefix)));
    for (const xmlAttr* a = no->properties; a; a = a->next) {
        xmlChar* v = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
        e->m_attributes.Add(std::make_unique<TDoxXmlAttribute>(e.get(), comPrefixo(a->name, a->ns), texto(v)));
        if (v) xmlFree(v);
    }
    for (const xmlNode* f = no->children; f; f = f->next)
        e->AppendChild(Copiar(document, f));
    return e;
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
    if (raiz && m_arvore && raiz->Montado())
        raiz = std::make_unique<TDoxXmlNode>(this, raiz->Materializar(m_doc));
    else if (raiz && !m_arvore && !raiz->Montado())
        raiz = raiz->m_node ? TDoxXmlNode::Copiar(this, raiz->m_node) : nullptr;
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
    if (!m_arvore) {
        std::unique_ptr<TDoxXmlNode> e(new TDoxXmlNode(this, TDoxXmlNode::TForma::Elemento, ParaUtf8(nome)));
        if (!ns.isEmpty()) e->SetNamespace(ns, prefixo);
        return e;
    }
    xmlNodePtr no = xmlNewDocNode(m_doc, nullptr, TUtf8(nome).X(), nullptr);
    auto w = std::make_unique<TDoxXmlNode>(this, no);
    if (!ns.isEmpty()) w->SetNamespace(ns, prefixo);
    return w;
}

std::unique_ptr<TDoxXmlNode> TDoxXmlDocument::CreateCDATA(const QString& texto)
{
    if (!m_arvore)
        return std::unique_ptr<TDoxXmlNode>(new TDoxXmlNode(this, TDoxXmlNode::TForma::CDATA, ParaUtf8(texto)));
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
    m_arvore = true;
    m_root = std::make_unique<TDoxXmlNode>(this, raiz);
}

namespace {

// Opções que a gravação direta atende; as outras (recuo, HTML) passam pela
// libxml2.
constexpr int kOpcoesDiretas =
    DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty | DoxXmlSave::AsXml | DoxXmlSave::NoXhtml;

// Maior espaço de gravação guardado entre um documento e outro.
constexpr std::size_t kEspacoGuardado = std::size_t(8) << 20;

} // namespace

QString TDoxXmlDocument::SaveToXml() const
{
    if (!m_arvore && (!m_root || m_root->Montado()) && (SaveOptions & ~kOpcoesDiretas) == 0) {
        // O espaço do texto fica para a próxima gravação desta linha de
        // execução: crescer um texto de 1 MB do zero a cada documento custa
        // mais que escrevê-lo.
        thread_local std::string texto;
        texto.clear();
        if (!(SaveOptions & DoxXmlSave::NoDecl)) texto += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        if (m_root) {
            m_root->Gravar(texto, !(SaveOptions & DoxXmlSave::NoEmpty), false);
            texto += '\n';
        }
        const QString r = DeUtf8(texto);
        if (texto.capacity() > kEspacoGuardado) std::string().swap(texto);
        return r;
    }
    return QString::fromUtf8(GravarPelaLibXml2(SaveOptions));
}

QByteArray TDoxXmlDocument::GravarPelaLibXml2(int opcoes) const
{
    // Documento montado: uma árvore da libxml2 só para esta gravação.
    xmlDocPtr doc = m_doc;
    xmlDocPtr temporario = nullptr;
    if (!m_arvore || (m_root && m_root->Montado())) {
        temporario = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        if (!temporario) throw EDoxXmlException(MensagemErro(nullptr));
        if (m_root) {
            try {
                if (xmlNodePtr raiz = m_root->Materializar(temporario)) xmlDocSetRootElement(temporario, raiz);
            } catch (...) {
                xmlFreeDoc(temporario);
                throw;
            }
        }
        doc = temporario;
    }
    auto liberar = [&] {
        if (temporario) xmlFreeDoc(temporario);
    };
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) {
        liberar();
        throw EDoxXmlException(MensagemErro(nullptr));
    }
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", opcoes);
    if (!ctx) {
        xmlBufferFree(buf);
        liberar();
        throw EDoxXmlException(MensagemErro(nullptr));
    }
    const long r = xmlSaveDoc(ctx, doc);
    xmlSaveClose(ctx);
    liberar();
    if (r == -1) {
        xmlBufferFree(buf);
        throw EDoxXmlException(MensagemErro(nullptr));
    }
    QByteArray texto(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return texto;
}
