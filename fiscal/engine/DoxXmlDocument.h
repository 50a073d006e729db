#pragma once
// Modelo de objetos dos documentos XML.
//
// Há duas formas de nó. O documento lido (LoadFromXml) fica na árvore da
// libxml2: cada nó, atributo e declaração de namespace ganha um invólucro, e
// liberar o invólucro libera a estrutura da libxml2 que ele envolve. O
// documento montado aqui (os escritores) guarda nome, texto, atributos e
// declarações no próprio nó, sem árvore da libxml2, e é gravado direto num
// texto com os mesmos bytes que a libxml2 gravaria; uma árvore da libxml2 só
// é feita quando a gravação pede recuo ou quando o nó montado é anexado a um
// documento lido.
//
// Posse: o documento é dono da raiz; cada nó é dono das suas três listas, que
// são donas das entradas. Elementos criados com CreateElement/CreateCDATA são
// do chamador (std::unique_ptr) até serem anexados com AppendChild ou Root.
//
// XML de fora é lido sem entidades externas, sem carregar DTD e sem rede,
// com as opções passadas a cada leitura (nunca pelas variáveis globais da
// libxml2).
#include "fiscal/engine/DoxExcecao.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;
struct _xmlNs;
struct _xmlAttr;

class TDoxXmlDocument;
class TDoxXmlNode;
class TDoxXmlNamespace;
class TDoxXmlAttribute;
class TArenaNos;
class TSaidaXml;

// Memória dos textos e das listas de um nó montado: da arena do documento
// (liberada com ele) ou, sem arena, do sistema.
void* AlocarNoNo(TArenaNos* arena, size_t tamanho);
void LiberarDoNo(TArenaNos* arena, void* p) noexcept;

// Cópia de até 16 bytes sem chamar memcpy, lendo só dentro de [p, p + n)
// (nomes e valores dos campos, quase todos curtos).
[[gnu::always_inline]] inline void CopiarAte16(char* d, const char* p, size_t n)
{
    if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else {
        for (size_t i = 0; i < n; ++i) d[i] = p[i];
    }
}

// Texto de um nó montado (nome do elemento, texto de um campo, nome e valor
// de um atributo) em 16 bytes: até 15 bytes no próprio objeto; maior, na
// memória do nó (a arena dele, ou o sistema sem arena), que quem acrescenta
// informa e o nó devolve com Liberar. Sempre terminado em zero.
//
// Curto: os bytes ficam em m_b[0..15) e m_b[15] guarda 15 menos o tamanho
// (com 15 bytes é zero, que é também o terminador). Longo: ponteiro (8
// bytes), tamanho e capacidade (4 cada), com o bit alto da capacidade aceso,
// que é o bit alto de m_b[15] (x86 e ARM guardam o byte baixo primeiro).
// Nos dois casos há 16 bytes para ler a partir de data() quando o texto é
// curto. O objeto não se move (nem cópia nem movimento).
class TTextoNo {
public:
    TTextoNo() { ZerarInterno(); }
    TTextoNo(const char* p, size_t n, TArenaNos* arena)
    {
        if (n < CAPACIDADE_INTERNA + 1) {
            CopiarInterno(p, n);
        } else {
            ZerarInterno();
            append(p, n, arena);
        }
    }
    TTextoNo(const TTextoNo&) = delete;
    TTextoNo& operator=(const TTextoNo&) = delete;
    // Devolve a memória de fora do objeto (a mesma arena de quem acrescentou).
    void Liberar(TArenaNos* arena) noexcept
    {
        if (Externo()) LiberarDoNo(arena, Ponteiro());
        ZerarInterno();
    }
    bool Externo() const { return static_cast<unsigned char>(m_b[15]) & 0x80u; }

    const char* data() const { return Externo() ? Ponteiro() : m_b; }
    const char* c_str() const { return data(); }
    size_t size() const { return Externo() ? TamanhoExterno() : size_t(CAPACIDADE_INTERNA - m_b[15]); }
    bool empty() const { return size() == 0; }
    std::string_view view() const { return std::string_view(data(), size()); }
    bool operator==(std::string_view v) const { return view() == v; }
    void clear()
    {
        if (Externo()) {
            GuardarTamanho(0);
            Ponteiro()[0] = 0;
        } else {
            ZerarInterno();
        }
    }
    // Troca o texto quando ele cabe no próprio objeto; false: use assign.
    bool AssignCurto(const char* p, size_t n)
    {
        if (Externo() || n > CAPACIDADE_INTERNA) return false;
        CopiarInterno(p, n);
        return true;
    }
    void assign(const char* p, size_t n, TArenaNos* arena)
    {
        if (AssignCurto(p, n)) return;
        clear();
        append(p, n, arena);
    }
    void append(const char* p, size_t n, TArenaNos* arena)
    {
        if (!Externo()) {
            const size_t atual = size();
            if (n <= CAPACIDADE_INTERNA - atual) {
                if (n) std::memcpy(m_b + atual, p, n);
                const size_t total = atual + n;
                m_b[total < CAPACIDADE_INTERNA ? total : 15] = 0;
                m_b[15] = char(CAPACIDADE_INTERNA - total);
                return;
            }
        } else if (n <= Capacidade() - TamanhoExterno()) {
            char* d = Ponteiro();
            const size_t atual = TamanhoExterno();
            if (n) std::memcpy(d + atual, p, n);
            d[atual + n] = 0;
            GuardarTamanho(uint32_t(atual + n));
            return;
        }
        Crescer(p, n, arena);
    }
    // Texto novo vindo de um QString (o nome de um elemento) convertido direto
    // para o próprio objeto, quatro caracteres por vez, quando é curto (até
    // 15) e só tem ASCII sem caractere nulo. false: nada mudou, use a
    // conversão geral. Lê só dentro de [s, s + n).
    bool AssignAsciiCurto(const char16_t* s, size_t n)
    {
        if (Externo() || n > CAPACIDADE_INTERNA) return false;
        char buf[16];
        if (n < 4) {
            for (size_t i = 0; i < n; ++i)
                if (unsigned(s[i]) - 1u >= 0x7Fu) return false;
            for (size_t i = 0; i < n; ++i) buf[i] = char(s[i]);
        } else if (n <= 8) {
            const uint64_t a = Carregar4(s), b = Carregar4(s + n - 4);
            if (ForaDoAscii4(a) | ForaDoAscii4(b)) return false;
            Guardar4(buf, a);
            Guardar4(buf + n - 4, b);
        } else {
            const uint64_t a = Carregar4(s), b = Carregar4(s + 4), c = Carregar4(s + n - 8),
                           d = Carregar4(s + n - 4);
            if (ForaDoAscii4(a) | ForaDoAscii4(b) | ForaDoAscii4(c) | ForaDoAscii4(d)) return false;
            Guardar4(buf, a);
            Guardar4(buf + 4, b);
            Guardar4(buf + n - 8, c);
            Guardar4(buf + n - 4, d);
        }
        CopiarInterno(buf, n);
        return true;
    }

private:
    static constexpr size_t CAPACIDADE_INTERNA = 15;
    static constexpr uint32_t EXTERNO = 0x80000000u;
    // Quatro caracteres UTF-16 num inteiro de 64 bits (um por 16 bits).
    static uint64_t Carregar4(const char16_t* s)
    {
        uint64_t v;
        std::memcpy(&v, s, 8);
        return v;
    }
    // Diferente de zero se algum dos quatro não está em 1..0x7F: acima de
    // 0x7F acende os bits altos de algum; de 1 a 0x7F, somar 0x7F acende o
    // bit 7 (sem vai-um para o vizinho), o zero não.
    static uint64_t ForaDoAscii4(uint64_t v)
    {
        return (v & 0xFF80FF80FF80FF80ull) | (~(v + 0x007F007F007F007Full) & 0x0080008000800080ull);
    }
    // Os quatro caracteres (já em ASCII) como quatro bytes seguidos.
    static void Guardar4(char* d, uint64_t v)
    {
        v |= v >> 8;
        v &= 0x0000FFFF0000FFFFull;
        v |= v >> 16;
        const uint32_t r = uint32_t(v);
        std::memcpy(d, &r, 4);
    }
    void ZerarInterno()
    {
        m_b[0] = 0;
        m_b[15] = char(CAPACIDADE_INTERNA);
    }
    // Cópia curta (n <= 15) sem chamar memcpy, sempre no próprio objeto.
    void CopiarInterno(const char* p, size_t n)
    {
        CopiarAte16(m_b, p, n);
        m_b[n < CAPACIDADE_INTERNA ? n : 15] = 0;
        m_b[15] = char(CAPACIDADE_INTERNA - n);
    }
    char* Ponteiro() const
    {
        char* p;
        std::memcpy(&p, m_b, sizeof(p));
        return p;
    }
    size_t TamanhoExterno() const
    {
        uint32_t n;
        std::memcpy(&n, m_b + 8, 4);
        return n;
    }
    size_t Capacidade() const
    {
        uint32_t c;
        std::memcpy(&c, m_b + 12, 4);
        return c & ~EXTERNO;
    }
    void GuardarTamanho(uint32_t n) { std::memcpy(m_b + 8, &n, 4); }
    void Crescer(const char* p, size_t n, TArenaNos* arena);

    alignas(8) char m_b[16];
};
static_assert(sizeof(TTextoNo) == 16);
static_assert(std::endian::native == std::endian::little, "TTextoNo lê a capacidade pelo último byte");

// Contagem da memória dos nós montados (conferência de que nada fica para
// trás quando um documento é liberado).
struct TMemoriaNos {
    int64_t blocosDeNos = 0;     // blocos de onde os nós são cortados
    int64_t blocosDeDados = 0;   // blocos dos textos e listas das arenas
    int64_t arenas = 0;          // arenas de documentos ainda vivas
    int64_t extras = 0;          // atributos e declarações de nós montados
    int64_t largadas = 0;        // arenas devolvidas de uma vez, sem visitar os nós
};
TMemoriaNos MemoriaNos();

// Garante que a libxml2 foi iniciada (uma vez por processo).
void IniciarLibXml2();

// Mensagem de um XML recusado por trazer DTD.
QString MensagemXmlComDTD();

// Lê XML de fora com as opções dadas (nunca NOENT/DTDLOAD), recusando o
// documento que traz DTD (<!DOCTYPE) assim que ela aparece, antes de qualquer
// declaração de entidade ser lida. Devolve o documento (o chamador libera com
// xmlFreeDoc) ou nullptr, com o motivo em erro.
_xmlDoc* LerXmlSemDTD(const QByteArray& xml, const char* codificacao, int opcoes, QString& erro);
// Vazio quando o texto se lê como um documento XML pelo mesmo leitor da
// conferência de assinaturas (sem DTD, sem rede, com os limites da libxml2
// para entradas grandes); senão, a mensagem do leitor ("Extra content at
// the end of the document", "internal error: Huge input lookup"...).
QString ErroLeituraXml(const QString& xml);
// A libxml2 está carregada e iniciada.
bool LibXml2Carregada();

// Opções de gravação (mesmos valores das opções da libxml2).
namespace DoxXmlSave {
constexpr int Format = 1;    // XML_SAVE_FORMAT: recuo
constexpr int NoDecl = 2;    // XML_SAVE_NO_DECL: sem declaração XML
constexpr int NoEmpty = 4;   // XML_SAVE_NO_EMPTY: sem <x/>
constexpr int NoXhtml = 8;
constexpr int Xhtml = 16;
constexpr int AsXml = 32;    // XML_SAVE_AS_XML
constexpr int AsHtml = 64;
constexpr int WsNonSig = 128;
}

// Lista de nós, atributos ou declarações em ordem de documento; dona das
// entradas. Guarda a primeira entrada no lugar do ponteiro das entradas: um
// elemento com um só filho (o texto de um campo) não aloca nada além dos nós.
template <class T>
class TDoxXmlLista {
public:
    TDoxXmlLista() = default;
    TDoxXmlLista(const TDoxXmlLista&) = delete;
    TDoxXmlLista& operator=(const TDoxXmlLista&) = delete;

    int Count() const { return int(m_n); }
    T* Items(int indice) const
    {
        return (indice >= 0 && indice < Count()) ? Dados()[indice] : nullptr;
    }
    T* Add(std::unique_ptr<T> item) { return Add(std::move(item), nullptr); }
    // arena: a lista que crescer fica na arena (liberada com ela).
    T* Add(std::unique_ptr<T> item, TArenaNos* arena)
    {
        T* p = item.get();
        if (!p) return nullptr;
        if (m_n == Capacidade()) Crescer(arena);
        Dados()[m_n++] = item.release();
        return p;
    }

    // Percurso com for (T* x : lista).
    T* const* begin() const { return Dados(); }
    T* const* end() const { return Dados() + m_n; }

protected:
    ~TDoxXmlLista()
    {
        if (Capacidade() > 1 && !(m_capacidade & NA_ARENA)) std::free(m_dados);
    }
    static constexpr uint32_t NA_ARENA = 0x80000000u;
    uint32_t Capacidade() const { return m_capacidade & ~NA_ARENA; }
    // Com capacidade 1 a entrada fica no próprio objeto (m_unico).
    T* const* Dados() const { return m_capacidade == 1 ? &m_unico : m_dados; }
    T** Dados() { return m_capacidade == 1 ? &m_unico : m_dados; }
    // Libera as entradas do fim para o começo e esvazia a lista.
    void Limpar()
    {
        T* const* dados = Dados();
        while (m_n) {
            T* p = dados[--m_n];
            // a próxima entrada a sair já vem da memória enquanto esta é liberada
            if (m_n) Trazer(dados[m_n - 1]);
            delete p;
        }
    }
    static void Trazer(const T* p)
    {
        __builtin_prefetch(p);
        __builtin_prefetch(reinterpret_cast<const char*>(p) + 64);
    }
    void TirarUltima()
    {
        T* p = Dados()[--m_n];
        delete p;
    }
    T* Ultima() const { return m_n ? Dados()[m_n - 1] : nullptr; }
    [[gnu::noinline]] void Crescer(TArenaNos* arena)
    {
        // de um para oito de uma vez: os grupos dos escritores têm quase
        // sempre de dois a oito filhos (uma cópia só, no máximo)
        const uint32_t atual = Capacidade();
        const uint32_t nova = atual < 8 ? 8 : atual * 2;
        auto** dados = static_cast<T**>(arena ? AlocarNoNo(arena, sizeof(T*) * nova)
                                              : std::malloc(sizeof(T*) * nova));
        if (!dados) throw std::bad_alloc();
        std::memcpy(dados, Dados(), sizeof(T*) * m_n);
        if (atual > 1 && !(m_capacidade & NA_ARENA)) std::free(m_dados);
        m_dados = dados;
        m_capacidade = nova | (arena ? NA_ARENA : 0);
    }

    union {
        T** m_dados;
        T* m_unico = nullptr;
    };
    uint32_t m_n = 0;
    uint32_t m_capacidade = 1;

    friend class TDoxXmlNode;
    friend class TArenaNos;
};

class TDoxXMLNodeList : public TDoxXmlLista<TDoxXmlNode> {
public:
    ~TDoxXMLNodeList() { Limpar(); }
    // Comparações exatas (maiúsculas contam), em ordem de documento.
    TDoxXmlNode* Find(const QString& nome) const;
    std::vector<TDoxXmlNode*> FindAll(const QString& nome) const;
    // Pelo nome local (sem o prefixo).
    TDoxXmlNode* FindAnyNs(const QString& nome) const;
    std::vector<TDoxXmlNode*> FindAllAnyNs(const QString& nome) const;
};

class TDoxXMLAttributeList : public TDoxXmlLista<TDoxXmlAttribute> {
public:
    ~TDoxXMLAttributeList() { Limpar(); }
    using TDoxXmlLista<TDoxXmlAttribute>::Items;
    // Primeiro atributo com esse nome, ou nullptr.
    TDoxXmlAttribute* Items(const QString& nome) const;
};

class TDoxXMLNamespaceList : public TDoxXmlLista<TDoxXmlNamespace> {
public:
    ~TDoxXMLNamespaceList() { Limpar(); }
};

// Declarações e atributos de um nó montado ficam na memória dele (a arena do
// documento, liberada com ela sem visitar cada um); os de um documento lido
// envolvem a estrutura da libxml2.
class TDoxXmlNamespace {
public:
    TDoxXmlNamespace(TDoxXmlNode* node, _xmlNs* xmlNs) : m_node(node), m_ns(xmlNs) {}
    // Tira a declaração da cadeia do nó e a libera.
    ~TDoxXmlNamespace();
    TDoxXmlNamespace(const TDoxXmlNamespace&) = delete;
    TDoxXmlNamespace& operator=(const TDoxXmlNamespace&) = delete;
    // Construtor que falhou (só os da libxml2 vêm do sistema com new).
    static void operator delete(void* p) noexcept { ::operator delete(p); }
    static void operator delete(TDoxXmlNamespace* p, std::destroying_delete_t) noexcept;

    TDoxXmlNode* Node() const { return m_node; }
    _xmlNs* XmlNs() const { return m_ns; }
    QString Prefixo() const;
    QString Uri() const;

private:
    friend class TDoxXmlNode;
    // Declaração de um elemento montado (prefixo vazio = namespace padrão),
    // na memória da arena (ou do sistema, sem arena).
    TDoxXmlNamespace(TDoxXmlNode* node, std::string_view uri, std::string_view prefixo, TArenaNos* arena);
    static std::unique_ptr<TDoxXmlNamespace> Montado(TDoxXmlNode* node, std::string_view uri,
                                                     std::string_view prefixo, TArenaNos* arena);
    TDoxXmlNode* m_node;
    _xmlNs* m_ns = nullptr;
    TArenaNos* m_arena = nullptr;
    TTextoNo m_uri;
    TTextoNo m_prefixo;
    bool m_montado = false;
};

class TDoxXmlAttribute {
public:
    TDoxXmlAttribute(TDoxXmlNode* node, _xmlAttr* xmlAttr) : m_node(node), m_attr(xmlAttr) {}
    // Remove o atributo do nó (xmlRemoveProp).
    ~TDoxXmlAttribute();
    TDoxXmlAttribute(const TDoxXmlAttribute&) = delete;
    TDoxXmlAttribute& operator=(const TDoxXmlAttribute&) = delete;
    // Construtor que falhou (só os da libxml2 vêm do sistema com new).
    static void operator delete(void* p) noexcept { ::operator delete(p); }
    static void operator delete(TDoxXmlAttribute* p, std::destroying_delete_t) noexcept;

    TDoxXmlNode* Node() const { return m_node; }
    _xmlAttr* XmlAttr() const { return m_attr; }
    QString Name() const;
    QString Content() const;

private:
    friend class TDoxXmlNode;
    // Atributo de um elemento montado (nome e valor em UTF-8), na memória da
    // arena (ou do sistema, sem arena).
    TDoxXmlAttribute(TDoxXmlNode* node, std::string_view nome, std::string_view valor, TArenaNos* arena);
    static std::unique_ptr<TDoxXmlAttribute> Montado(TDoxXmlNode* node, std::string_view nome,
                                                     std::string_view valor, TArenaNos* arena);
    TDoxXmlNode* m_node;
    _xmlAttr* m_attr = nullptr;
    TArenaNos* m_arena = nullptr;
    TTextoNo m_nome;
    TTextoNo m_valor;
    bool m_montado = false;
};

class TDoxXmlNode {
public:
    // Envolve o nó da libxml2 e, recursivamente, os filhos, atributos e
    // declarações de namespace. Lança EDoxXmlException com documento ou nó nulo.
    TDoxXmlNode(TDoxXmlDocument* document, _xmlNode* xmlNode);
    // Libera filhos, atributos, namespaces e o próprio nó da libxml2.
    ~TDoxXmlNode();
    TDoxXmlNode(const TDoxXmlNode&) = delete;
    TDoxXmlNode& operator=(const TDoxXmlNode&) = delete;
    // Os nós vêm de blocos (sem uma alocação do sistema por nó): os montados,
    // da arena do seu documento; os outros, de blocos cortados por thread. O
    // bloco volta ao sistema quando o último nó dele é liberado, ou de uma vez
    // com a arena quando o documento é liberado sem nó dela fora da árvore.
    static void* operator new(size_t tamanho);
    static void operator delete(void* p) noexcept;
    static void operator delete(TDoxXmlNode* p, std::destroying_delete_t) noexcept;

    _xmlNode* XmlNode() const { return m_node; }
    TDoxXmlDocument* Document() const { return m_document; }
    TDoxXMLNamespaceList& Namespaces() { return Extras().namespaces; }
    TDoxXMLNodeList& Children()
    {
        AbrirGravado();
        if (m_textoProprio) Desdobrar();
        return m_children;
    }
    TDoxXMLAttributeList& Attributes() { return Extras().attributes; }
    const TDoxXMLNamespaceList& Namespaces() const
    {
        AbrirGravado();
        return ExtrasOuVazio().namespaces;
    }
    const TDoxXMLNodeList& Children() const { return const_cast<TDoxXmlNode*>(this)->Children(); }
    const TDoxXMLAttributeList& Attributes() const
    {
        AbrirGravado();
        return ExtrasOuVazio().attributes;
    }

    // Lido por ObterValorNode: decimais gravados só com dígitos. (Junto das
    // marcas do nó, no fim da classe, sem aumentar o nó.)

    // Nome qualificado como escrito (com o prefixo); nós de texto chamam "text".
    QString Name() const;
    // Nome sem o prefixo (a parte depois do primeiro ":").
    QString LocalName() const;
    // LocalName() == nome, sem montar o texto do nome quando o nó é montado
    // e o nome dele é ASCII (a busca pelo nome local nas listas).
    bool TemNomeLocal(const QString& nome) const;
    // Nomes de nó transformados em texto (Name e LocalName) nesta thread.
    static quint64 NomesEmTexto();
    // Texto do nó e de todos os descendentes, em UTF-8.
    QString Content() const;
    // Acrescenta texto ao nó (não substitui o que já existe). O texto é sempre
    // guardado como texto: na gravação, os caracteres de marcação saem como
    // entidades. Seção CDATA só com AddCDATA.
    void SetContent(const QString& valor);
    // O mesmo que SetContent, com o texto já em UTF-8.
    void SetContentUtf8(const char* texto, size_t tamanho);
    // Acrescenta uma seção CDATA com o texto. Um texto que contenha "]]>" não
    // cabe numa seção CDATA e é guardado como texto comum.
    TDoxXmlNode* AddCDATA(const QString& texto);
    // O nó e a sua subárvore serializados, sem recuo e sem elementos vazios
    // abreviados.
    QString OuterXml() const;
    // O mesmo, com as declarações de namespace herdadas dos ancestrais postas
    // no próprio nó: o texto fica um documento completo por si (um elemento
    // tirado de uma resposta e gravado sozinho não perde o seu namespace).
    QString OuterXmlComNameSpace() const;

    // Cria um elemento do documento e o anexa como último filho.
    TDoxXmlNode* AddChild(const QString& nome, const QString& ns = QString(),
                          const QString& prefixo = QString());
    // Anexa o nó como último filho; nullptr é ignorado. Devolve o filho anexado
    // (ou o nó de texto com que ele foi fundido), ou nullptr.
    TDoxXmlNode* AppendChild(std::unique_ptr<TDoxXmlNode> filho);
    // Cria ou troca o valor do atributo.
    TDoxXmlAttribute* SetAttribute(const QString& nome, const QString& valor);
    // Declara o namespace no nó (sem prefixo = namespace padrão do elemento).
    TDoxXmlNamespace* SetNamespace(const QString& uri, const QString& prefixo = QString());

private:
    friend class TDoxXmlDocument;
    friend class TArenaNos;
    // Forma do nó montado (Arvore = invólucro de um nó da libxml2). Gravado:
    // um elemento e a sua subárvore guardados só como o texto que a gravação
    // dá a eles (em m_valor), sem nós; quem percorre ou muda o nó o faz
    // voltar a elemento com filhos (AbrirGravado), lendo o próprio texto.
    enum class TForma : uint8_t { Arvore, Elemento, Texto, CDATA, Gravado };
    TDoxXmlNode(TDoxXmlDocument* document, TForma forma, std::string_view valor, TArenaNos* arena);
    // Nó montado com o valor vazio (quem cria preenche o nome depois).
    TDoxXmlNode(TDoxXmlDocument* document, TForma forma) noexcept : m_document(document), m_forma(forma) {}
    bool Montado() const { return m_forma != TForma::Arvore; }
    // Grava o nó montado e a sua subárvore como a libxml2 gravaria.
    // abreviarVazio: <x/>; referenciasNoAtributo: fora do UTF-8 vira &#x..;
    // nos atributos (gravação de um nó solto, sem a codificação do documento).
    void Gravar(TSaidaXml& saida, bool abreviarVazio, bool referenciasNoAtributo) const;
    inline bool GravarCampoCurto(TSaidaXml& saida) const;
    // AppendChild fora do caso dos escritores (elemento montado em elemento
    // montado do mesmo documento), à parte para o caso comum ficar curto.
    [[gnu::noinline]] TDoxXmlNode* AnexarGeral(std::unique_ptr<TDoxXmlNode> filho);
    void JuntarConteudo(std::string& saida) const;
    // Cópia do nó montado (e da subárvore) na árvore da libxml2 do documento.
    _xmlNode* Materializar(_xmlDoc* doc) const;
    // Cópia montada de um nó da libxml2 (elemento, texto e CDATA).
    static std::unique_ptr<TDoxXmlNode> Copiar(TDoxXmlDocument* document, const _xmlNode* no);
    // O texto guardado no próprio elemento vira o nó de texto filho (quem
    // percorre ou mexe nos filhos vê a lista como sempre foi).
    void Desdobrar();
    // Troca a lista de filhos (vazia) pelo texto próprio, vazio.
    void ComecarTextoProprio() noexcept;
    // Texto acrescentado a um elemento montado: fica no próprio elemento
    // enquanto ele não tem filhos; senão vai para a lista, fundido com o
    // último texto.
    void AcrescentarTexto(std::string_view texto);
    // Nó montado novo para ser filho deste: do documento enquanto a arena
    // deste nó é a dele; de um nó que sobreviveu ao documento (ou ao Clear
    // dele), da memória da thread, sem passar pelo documento.
    std::unique_ptr<TDoxXmlNode> NovoFilho(TForma forma, std::string_view valor);
    // Arena, ArenaViva, Anexado, NovoNo e ArenaAtual: inline, no caminho de
    // cada nó criado e anexado, e só usadas na implementação do documento.
    inline bool ArenaViva() const;
    void Envolver();
    void Liberar();
    // Desliga este invólucro e os de dentro da estrutura da libxml2, sem
    // liberá-la (quem chama libera a subárvore de uma vez).
    void Soltar();
    void DefinirDocumento(TDoxXmlDocument* documento);
    // O filho (ou a raiz) entra numa árvore: sai da conta dos soltos da arena
    // dele, ou marca a arena deste nó como misturada.
    static inline void Anexado(TDoxXmlNode* filho, TArenaNos* destino);
    inline TArenaNos* Arena() const;
    // Atributos e declarações ficam num objeto à parte, criado no primeiro
    // uso (quase todo elemento dos escritores não tem nenhum).
    struct TExtras {
        TDoxXMLNamespaceList namespaces;
        TDoxXMLAttributeList attributes;
    };
    TExtras& Extras()
    {
        AbrirGravado();
        if (!m_extras) CriarExtras();
        return *m_extras;
    }
    const TExtras& ExtrasOuVazio() const;
    void CriarExtras();
    void LiberarExtras() noexcept;
    // O nó gravado volta a ser elemento com filhos, atributos e textos (os
    // ponteiros para ele continuam valendo).
    void AbrirGravado() const
    {
        if (m_forma == TForma::Gravado) [[unlikely]]
            const_cast<TDoxXmlNode*>(this)->Reler();
    }
    void Reler();
    // Lê em p (um '<' do texto gravado) o elemento que começa ali, e os
    // filhos dele, para este nó; p fica depois do fechamento.
    void LerElementoGravado(const char*& p, const char* fim);
    bool SemExtras() const
    {
        return !m_extras || (m_extras->namespaces.Count() == 0 && m_extras->attributes.Count() == 0);
    }

    _xmlNode* m_node = nullptr;
    TDoxXmlDocument* m_document = nullptr;
    TForma m_forma = TForma::Arvore;
    // Cortado da arena e ainda não anexado (conta nos soltos dela).
    bool m_solto = false;
    // Elemento montado cujo único filho é um texto guardado em m_texto, sem
    // nó próprio (o campo comum dos escritores); a lista de filhos fica vazia
    // até alguém percorrê-la ou mexer nela.
    bool m_textoProprio = false;
    // m_texto (o texto próprio) sabidamente sem byte que vire entidade: a
    // gravação o copia sem procurar. Falso também quando não se sabe.
    bool m_textoLimpo = false;

public:
    bool FloatIsIntString = false;

private:
    // Nó gravado: quantos níveis de elementos abertos a subárvore tem abaixo
    // dele (a gravação do documento confere o máximo).
    uint8_t m_profundidadeGravada = 0;
    // Nó montado: nome do elemento, ou o texto (sem entidades) do texto e do CDATA.
    TTextoNo m_valor;
    // O texto próprio e a lista de filhos nunca valem juntos: dividem o
    // mesmo espaço. Com m_textoProprio vale m_texto; sem ele, m_children.
    union {
        TDoxXMLNodeList m_children{};
        TTextoNo m_texto;
    };
    TExtras* m_extras = nullptr;
};

class TDoxXmlDocument {
public:
    explicit TDoxXmlDocument(const QString& rootName = QString(), const QString& ns = QString(),
                             const QString& prefixo = QString());
    ~TDoxXmlDocument();
    TDoxXmlDocument(const TDoxXmlDocument&) = delete;
    TDoxXmlDocument& operator=(const TDoxXmlDocument&) = delete;

    _xmlDoc* XmlDoc() const { return m_doc; }
    TDoxXmlNode* Root() const { return m_root.get(); }
    // Libera a raiz anterior e instala a nova como elemento do documento.
    TDoxXmlNode* SetRoot(std::unique_ptr<TDoxXmlNode> raiz);
    // Libera a raiz; Root() passa a ser nullptr.
    void Clear();

    // Opções de gravação (DoxXmlSave); padrão Format | AsXml.
    int SaveOptions = DoxXmlSave::Format | DoxXmlSave::AsXml;

    // Elemento novo deste documento, ainda não anexado.
    std::unique_ptr<TDoxXmlNode> CreateElement(const QString& nome, const QString& ns = QString(),
                                               const QString& prefixo = QString());
    // Elemento novo com um texto só, já em UTF-8 (o campo comum dos
    // escritores): o mesmo que CreateElement seguido de SetContent.
    std::unique_ptr<TDoxXmlNode> CreateElementComTexto(const QString& nome, std::string_view texto);
    // Seção CDATA nova, ainda não anexada.
    std::unique_ptr<TDoxXmlNode> CreateCDATA(const QString& texto);

    // Lê o texto. Em erro lança EDoxXmlException com a mensagem da libxml2 e
    // mantém o conteúdo anterior.
    void LoadFromXml(const QString& xml);
    // Fica com a árvore já lida (e conferida) por quem chama, no lugar de ler
    // o texto de novo: os nós são os dela. Lança EDoxXmlException sem raiz
    // (a árvore é liberada do mesmo jeito).
    void AdotarArvore(_xmlDoc* arvore);
    // O documento com as opções de SaveOptions.
    QString SaveToXml() const;
    // O mesmo texto em UTF-8, sem passar por UTF-16, com "prefixo" (uma
    // declaração XML, por exemplo) posto antes dele na mesma alocação.
    QByteArray SaveToXmlUtf8(QByteArrayView prefixo = {}) const;

    // Daqui em diante os nós criados ficam na árvore da libxml2, como os de
    // um documento lido (a forma de antes, guardada para comparação).
    void UsarArvoreLibXml2() { m_arvore = true; }

    // Grupo grande e repetido (cada item de um documento) gravado como texto
    // assim que montado: enquanto o objeto vive, os nós montados do
    // documento vêm de uma memória só do grupo, devolvida inteira quando
    // Gravar troca a subárvore por um nó com o texto dela. A árvore do
    // documento fica com o texto de cada item, não com os nós dele. Clear e
    // LoadFromXml não são chamados enquanto o grupo vive.
    class TGrupoGravado {
    public:
        explicit TGrupoGravado(TDoxXmlDocument& documento);
        ~TGrupoGravado();
        TGrupoGravado(const TGrupoGravado&) = delete;
        TGrupoGravado& operator=(const TGrupoGravado&) = delete;
        // O elemento montado (solto) trocado pelo nó gravado com o mesmo
        // texto, da memória do documento. A subárvore que sai da forma
        // simples da gravação (declaração de namespace, CDATA, entidade além
        // de &amp; &lt; &gt;, elemento vazio, nome com prefixo...) volta como
        // cópia em nós, para que a gravação continue igual em qualquer opção.
        // Outro nó (de fora do grupo, da árvore da libxml2) volta como veio.
        std::unique_ptr<TDoxXmlNode> Gravar(std::unique_ptr<TDoxXmlNode> no);

    private:
        TDoxXmlDocument& m_documento;
        TArenaNos* m_principal = nullptr;
        TArenaNos* m_grupo = nullptr;
    };

private:
    friend class TDoxXmlNode;
    QByteArray GravarPelaLibXml2(int opcoes) const;
    // As opções e a árvore permitem a gravação direta (sem a libxml2).
    bool GravacaoDireta() const;
    // Grava direto no espaço desta linha de execução e entrega o texto a
    // "entregar", que devolve a cópia pedida por quem chama.
    template <typename F>
    auto GravarDireto(F&& entregar) const -> decltype(entregar(std::string_view()));
    // Nó montado novo, cortado da arena do documento.
    inline std::unique_ptr<TDoxXmlNode> NovoNo(TDoxXmlNode::TForma forma, std::string_view valor);
    // Elemento montado novo com o nome (o caminho de cada campo dos escritores).
    inline std::unique_ptr<TDoxXmlNode> NovoElemento(const QString& nome);
    inline TArenaNos* ArenaAtual();
    // O nó gravado com o texto do elemento (na arena atual), ou nullptr
    // quando a subárvore sai da forma simples da gravação.
    std::unique_ptr<TDoxXmlNode> NoGravado(const TDoxXmlNode& elemento);
    // Libera a raiz: a arena inteira de uma vez quando nenhum nó dela está
    // fora da árvore; senão nó a nó, e a arena segue até o último nó dela.
    void LiberarRaiz();
    _xmlDoc* m_doc = nullptr;
    TArenaNos* m_arena = nullptr;
    // Nós criados na árvore da libxml2 (documento lido) ou montados aqui.
    bool m_arvore = false;
    std::unique_ptr<TDoxXmlNode> m_root;
};
