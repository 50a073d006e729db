#pragma once
// Modelo de objetos sobre a árvore da libxml2.
//
// TDoxXmlDocument é dono do documento da libxml2 e do invólucro da raiz; cada
// nó, atributo e declaração de namespace encontrado ou criado ganha um
// invólucro próprio. Liberar um invólucro libera a estrutura da libxml2 que
// ele envolve, então a árvore de objetos e a da libxml2 vivem e morrem juntas.
//
// Posse: o documento é dono da raiz; cada nó é dono das suas três listas, que
// são donas das entradas. Elementos criados com CreateElement/CreateCDATA são
// do chamador (std::unique_ptr) até serem anexados com AppendChild ou Root.
//
// XML de fora é lido sem entidades externas, sem carregar DTD e sem rede,
// com as opções passadas a cada leitura (nunca pelas variáveis globais da
// libxml2).
#include "fiscal/engine/DoxExcecao.h"

#include <QString>
#include <memory>
#include <vector>

struct _xmlDoc;
struct _xmlNode;
struct _xmlNs;
struct _xmlAttr;

class TDoxXmlDocument;
class TDoxXmlNode;
class TDoxXmlNamespace;
class TDoxXmlAttribute;

// Garante que a libxml2 foi iniciada (uma vez por processo).
void IniciarLibXml2();

// Mensagem de um XML recusado por trazer DTD.
QString MensagemXmlComDTD();

// Lê XML de fora com as opções dadas (nunca NOENT/DTDLOAD), recusando o
// documento que traz DTD (<!DOCTYPE) assim que ela aparece, antes de qualquer
// declaração de entidade ser lida. Devolve o documento (o chamador libera com
// xmlFreeDoc) ou nullptr, com o motivo em erro.
_xmlDoc* LerXmlSemDTD(const QByteArray& xml, const char* codificacao, int opcoes, QString& erro);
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

// Lista de invólucros em ordem de documento; dona das entradas.
template <class T>
class TDoxXmlLista {
public:
    int Count() const { return int(m_itens.size()); }
    T* Items(int indice) const
    {
        return (indice >= 0 && indice < Count()) ? m_itens[size_t(indice)].get() : nullptr;
    }
    T* Add(std::unique_ptr<T> item)
    {
        T* p = item.get();
        if (p) m_itens.push_back(std::move(item));
        return p;
    }

    // Percurso com for (T* x : lista).
    class Iterador {
    public:
        explicit Iterador(typename std::vector<std::unique_ptr<T>>::const_iterator i) : m_i(i) {}
        T* operator*() const { return m_i->get(); }
        Iterador& operator++() { ++m_i; return *this; }
        bool operator!=(const Iterador& o) const { return m_i != o.m_i; }
    private:
        typename std::vector<std::unique_ptr<T>>::const_iterator m_i;
    };
    Iterador begin() const { return Iterador(m_itens.cbegin()); }
    Iterador end() const { return Iterador(m_itens.cend()); }

protected:
    // Libera as entradas do fim para o começo e esvazia a lista.
    void Limpar()
    {
        while (!m_itens.empty()) m_itens.pop_back();
    }
    std::vector<std::unique_ptr<T>> m_itens;

    friend class TDoxXmlNode;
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

class TDoxXmlNamespace {
public:
    TDoxXmlNamespace(TDoxXmlNode* node, _xmlNs* xmlNs) : m_node(node), m_ns(xmlNs) {}
    // Tira a declaração da cadeia do nó e a libera.
    ~TDoxXmlNamespace();
    TDoxXmlNamespace(const TDoxXmlNamespace&) = delete;
    TDoxXmlNamespace& operator=(const TDoxXmlNamespace&) = delete;

    TDoxXmlNode* Node() const { return m_node; }
    _xmlNs* XmlNs() const { return m_ns; }
    QString Prefixo() const;
    QString Uri() const;

private:
    friend class TDoxXmlNode;
    TDoxXmlNode* m_node;
    _xmlNs* m_ns;
};

class TDoxXmlAttribute {
public:
    TDoxXmlAttribute(TDoxXmlNode* node, _xmlAttr* xmlAttr) : m_node(node), m_attr(xmlAttr) {}
    // Remove o atributo do nó (xmlRemoveProp).
    ~TDoxXmlAttribute();
    TDoxXmlAttribute(const TDoxXmlAttribute&) = delete;
    TDoxXmlAttribute& operator=(const TDoxXmlAttribute&) = delete;

    TDoxXmlNode* Node() const { return m_node; }
    _xmlAttr* XmlAttr() const { return m_attr; }
    QString Name() const;
    QString Content() const;

private:
    friend class TDoxXmlNode;
    TDoxXmlNode* m_node;
    _xmlAttr* m_attr;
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

    _xmlNode* XmlNode() const { return m_node; }
    TDoxXmlDocument* Document() const { return m_document; }
    TDoxXMLNamespaceList& Namespaces() { return m_namespaces; }
    TDoxXMLNodeList& Children() { return m_children; }
    TDoxXMLAttributeList& Attributes() { return m_attributes; }
    const TDoxXMLNamespaceList& Namespaces() const { return m_namespaces; }
    const TDoxXMLNodeList& Children() const { return m_children; }
    const TDoxXMLAttributeList& Attributes() const { return m_attributes; }

    // Lido por ObterValorNode: decimais gravados só com dígitos.
    bool FloatIsIntString = false;

    // Nome qualificado como escrito (com o prefixo); nós de texto chamam "text".
    QString Name() const;
    // Nome sem o prefixo (a parte depois do primeiro ":").
    QString LocalName() const;
    // Texto do nó e de todos os descendentes, em UTF-8.
    QString Content() const;
    // Acrescenta texto ao nó (não substitui o que já existe). O texto é sempre
    // guardado como texto: na gravação, os caracteres de marcação saem como
    // entidades. Seção CDATA só com AddCDATA.
    void SetContent(const QString& valor);
    // Acrescenta uma seção CDATA com o texto. Um texto que contenha "]]>" não
    // cabe numa seção CDATA e é guardado como texto comum.
    TDoxXmlNode* AddCDATA(const QString& texto);
    // O nó e a sua subárvore serializados, sem recuo e sem elementos vazios
    // abreviados.
    QString OuterXml() const;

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
    void Envolver();
    void Liberar();
    // Desliga este invólucro e os de dentro da estrutura da libxml2, sem
    // liberá-la (quem chama libera a subárvore de uma vez).
    void Soltar();
    void DefinirDocumento(TDoxXmlDocument* documento);

    _xmlNode* m_node = nullptr;
    TDoxXmlDocument* m_document = nullptr;
    TDoxXMLNamespaceList m_namespaces;
    TDoxXMLNodeList m_children;
    TDoxXMLAttributeList m_attributes;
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
    // Seção CDATA nova, ainda não anexada.
    std::unique_ptr<TDoxXmlNode> CreateCDATA(const QString& texto);

    // Lê o texto. Em erro lança EDoxXmlException com a mensagem da libxml2 e
    // mantém o conteúdo anterior.
    void LoadFromXml(const QString& xml);
    // O documento em UTF-8 com as opções de SaveOptions.
    QString SaveToXml() const;

private:
    _xmlDoc* m_doc = nullptr;
    std::unique_ptr<TDoxXmlNode> m_root;
};
