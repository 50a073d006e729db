#include "fiscal/engine/DoxDFeXsLibXml2.h"
#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/engine/DoxXmlTextoGravado.h"

#include <QFile>
#include <QIODevice>
#include <QFileInfo>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

const char* const NS_DSIG = "http://www.w3.org/2000/09/xmldsig#";
const char* const ALG_C14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
const char* const ALG_C14N_EXC = "http://www.w3.org/2001/10/xml-exc-c14n#";
const char* const ALG_ENVELOPED = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";

// Opções de leitura: sem rede, sem expandir entidades externas, sem carregar
// DTD; os erros ficam no registro de erros (não vão para a saída padrão).
constexpr int OPCOES_LEITURA = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const xmlChar* X(const QByteArray& s) { return reinterpret_cast<const xmlChar*>(s.constData()); }

struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, LiberaDoc>;

QString Aspas(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

QByteArray ParteLocal(const QString& nome)
{
    const int p = nome.indexOf(QLatin1Char(':'));
    return (p < 0 ? nome : nome.mid(p + 1)).toUtf8();
}

// prefixo + " --> " + código + " - " + mensagem, quando há erro registrado.
QString TextoErro(const QString& prefixo, const xmlError* erro)
{
    if (!erro || erro->code == 0) return prefixo;
    QString r = prefixo + QStringLiteral(" --> ") + QString::number(erro->code);
    if (erro->message) {
        const QString msg = QString::fromUtf8(erro->message).trimmed();
        if (!msg.isEmpty()) r += QStringLiteral(" - ") + msg;
    }
    return r;
}

QString TextoErroUltimo(const QString& prefixo) { return TextoErro(prefixo, xmlGetLastError()); }

QByteArray Declaracao(const QByteArray& xml);
bool DeclaraUTF8(const QByteArray& xml);

// O texto vem sempre de QString, portanto em UTF-8, diga o que disser a
// declaração (só uma declaração de outra codificação precisa ser contrariada).
// A última leitura desta thread foi recusada por trazer DTD.
thread_local bool t_recusaDTD = false;

DocPtr Ler(const QByteArray& xml)
{
    xmlResetLastError();
    const QByteArray decl = Declaracao(xml);
    const char* codificacao = nullptr;
    if (!decl.isEmpty() && decl.contains("encoding") && !DeclaraUTF8(decl)) codificacao = "UTF-8";
    QString erro;
    DocPtr doc(LerXmlSemDTD(xml, codificacao, OPCOES_LEITURA, erro));
    t_recusaDTD = !doc && erro == MensagemXmlComDTD();
    return doc;
}

// Mensagem da última leitura que falhou.
QString ErroLeitura()
{
    const QString prefixo = QStringLiteral("Erro: Falha ao interpretar o XML ") + Aspas(QStringLiteral("xmlParseDoc"));
    return t_recusaDTD ? prefixo + QStringLiteral(" --> ") + MensagemXmlComDTD() : TextoErroUltimo(prefixo);
}

bool Casa(const xmlNode* n, const QByteArray& nome, const QByteArray& ns)
{
    if (!n || n->type != XML_ELEMENT_NODE) return false;
    if (!xmlStrEqual(n->name, X(nome))) return false;
    return ns.isEmpty() || (n->ns && n->ns->href && xmlStrEqual(n->ns->href, X(ns)));
}

// O próprio nó (nome vazio ou que casa), senão o primeiro descendente que
// casa, em profundidade e na ordem do documento.
xmlNode* LocalizarNode(xmlNode* inicio, const QByteArray& nome, const QByteArray& ns = {})
{
    if (!inicio) return nullptr;
    if (nome.trimmed().isEmpty() || Casa(inicio, nome, ns)) return inicio;
    xmlNode* n = inicio->children;
    while (n) {
        if (Casa(n, nome, ns)) return n;
        if (n->children && n->type == XML_ELEMENT_NODE) {
            n = n->children;
            continue;
        }
        while (n && !n->next) {
            n = n->parent;
            if (n == inicio) return nullptr;
        }
        if (n) n = n->next;
    }
    return nullptr;
}

QByteArray Conteudo(xmlNode* n)
{
    if (!n) return {};
    xmlChar* c = xmlNodeGetContent(n);
    QByteArray r(reinterpret_cast<const char*>(c));
    xmlFree(c);
    return r;
}

xmlNode* LocalizarSignature(xmlDoc* doc, const QString& infElement)
{
    xmlNode* raiz = xmlDocGetRootElement(doc);
    if (!raiz) return nullptr;
    const QByteArray nome("Signature");
    const QByteArray ns(NS_DSIG);

    xmlNode* assinado = nullptr;
    xmlNode* pai = nullptr;
    const QByteArray inf = ParteLocal(infElement);
    if (!inf.trimmed().isEmpty()) {
        assinado = LocalizarNode(raiz, inf);
        if (assinado && assinado->parent && assinado->parent->type == XML_ELEMENT_NODE && assinado->parent->name)
            pai = assinado->parent;
    }
    if (pai) {
        for (xmlNode* n = pai->last; n && n != assinado; n = n->prev)
            if (Casa(n, nome, ns)) return n;
    }
    if (assinado) {
        for (xmlNode* n = assinado->next; n; n = n->next)
            if (Casa(n, nome, ns)) return n;
    }
    xmlNode* ultimo = raiz->last;
    while (ultimo && ultimo->type != XML_ELEMENT_NODE) ultimo = ultimo->prev;
    if (Casa(ultimo, nome, ns)) return ultimo;
    return nullptr;
}

// --- o elemento assinado de um XML de fora
//
// A assinatura só vale para o que ela cobre: a referência nomeia um elemento
// pelo Id, e esse elemento precisa ser o único do arquivo com esse Id e o
// mesmo que o leitor do documento lê (o filho da raiz, ou o filho do
// documento que vem logo abaixo do invólucro processado). Uma cópia assinada
// guardada em outro lugar do arquivo não cobre o que o leitor lê.

// Os filhos elementos de "pai" com o nome local dado.
std::vector<xmlNode*> FilhosComNome(xmlNode* pai, const QByteArray& nome)
{
    std::vector<xmlNode*> r;
    if (!pai) return r;
    for (xmlNode* n = pai->children; n; n = n->next)
        if (Casa(n, nome, {})) r.push_back(n);
    return r;
}

QString NomeDoNo(const xmlNode* n)
{
    return n && n->name ? QString::fromUtf8(reinterpret_cast<const char*>(n->name)) : QString();
}

// O único filho com o nome local; nullptr sem ele (erro vazio) ou com mais
// de um (erro com o motivo).
xmlNode* FilhoUnico(xmlNode* pai, const QByteArray& nome, QString& erro)
{
    const std::vector<xmlNode*> filhos = FilhosComNome(pai, nome);
    if (filhos.size() > 1) {
        erro = QStringLiteral("Erro: o elemento <%1> traz mais de um <%2>")
                   .arg(NomeDoNo(pai), QString::fromUtf8(nome));
        return nullptr;
    }
    return filhos.empty() ? nullptr : filhos.front();
}

// O elemento que o leitor lê. infElement é um nome ("infNFe": o filho da
// raiz, ou o filho do primeiro elemento abaixo dela quando a raiz é o
// invólucro) ou um caminho de nomes locais a partir da raiz
// ("nfeProc/protNFe/infProt"), em que cada passo é o único filho com o nome.
xmlNode* ElementoDoLeitor(xmlDoc* doc, const QString& infElement, QString& erro)
{
    erro.clear();
    xmlNode* raiz = xmlDocGetRootElement(doc);
    if (!raiz) {
        erro = QStringLiteral("Erro: Falha ao localizar o nó Raiz");
        return nullptr;
    }
    auto naoAchou = [&erro, &infElement] {
        if (erro.isEmpty())
            erro = QStringLiteral("Erro: o elemento assinado <%1> não está onde o leitor do documento o lê")
                       .arg(infElement);
        return nullptr;
    };
    if (infElement.contains(QLatin1Char('/'))) {
        const QStringList passos = infElement.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (passos.isEmpty() || !Casa(raiz, ParteLocal(passos.first()), {})) return naoAchou();
        xmlNode* no = raiz;
        for (qsizetype i = 1; i < passos.size() && no; ++i) no = FilhoUnico(no, ParteLocal(passos.at(i)), erro);
        return no ? no : naoAchou();
    }
    const QByteArray local = ParteLocal(infElement);
    if (Casa(raiz, local, {})) return raiz;
    if (xmlNode* filho = FilhoUnico(raiz, local, erro)) return filho;
    if (!erro.isEmpty()) return nullptr;
    // o documento no invólucro (ou o evento no lote que o leva): o único
    // filho da raiz que tem o elemento como filho
    xmlNode* achado = nullptr;
    for (xmlNode* documento = raiz->children; documento; documento = documento->next) {
        if (documento->type != XML_ELEMENT_NODE) continue;
        xmlNode* no = FilhoUnico(documento, local, erro);
        if (!erro.isEmpty()) return nullptr;
        if (!no) continue;
        if (achado) {
            erro = QStringLiteral("Erro: o arquivo traz mais de um <%1> onde o leitor do documento o lê").arg(infElement);
            return nullptr;
        }
        achado = no;
    }
    return achado ? achado : naoAchou();
}

// A assinatura do elemento que o leitor lê: a que está ao lado dele (uma só),
// senão, quando não se exige que esteja ao lado, a que é o último filho da
// raiz.
xmlNode* AssinaturaDoElemento(xmlDoc* doc, xmlNode* assinado, bool soAoLado, QString& erro)
{
    const QByteArray nome("Signature"), ns(NS_DSIG);
    std::vector<xmlNode*> aoLado;
    if (assinado && assinado->parent && assinado->parent->type == XML_ELEMENT_NODE)
        for (xmlNode* n = assinado->parent->children; n; n = n->next)
            if (Casa(n, nome, ns)) aoLado.push_back(n);
    if (aoLado.size() > 1) {
        erro = QStringLiteral("Erro: o elemento <%1> traz mais de uma assinatura").arg(NomeDoNo(assinado->parent));
        return nullptr;
    }
    if (aoLado.size() == 1) return aoLado.front();
    xmlNode* ultimo = !soAoLado && xmlDocGetRootElement(doc) ? xmlDocGetRootElement(doc)->last : nullptr;
    while (ultimo && ultimo->type != XML_ELEMENT_NODE) ultimo = ultimo->prev;
    if (Casa(ultimo, nome, ns)) return ultimo;
    erro = QStringLiteral("Erro: Falha ao localizar o nó de Assinatura");
    return nullptr;
}

// O primeiro filho elemento com o nome local no namespace da assinatura.
xmlNode* FilhoDSig(xmlNode* pai, const char* nome)
{
    if (!pai) return nullptr;
    for (xmlNode* n = pai->children; n; n = n->next)
        if (Casa(n, QByteArray(nome), QByteArray(NS_DSIG))) return n;
    return nullptr;
}

// Quantos elementos do documento têm o Id (atributo Id, ID ou id) dado.
int ElementosComId(xmlNode* inicio, const QByteArray& id)
{
    int total = 0;
    for (xmlNode* n = inicio; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        for (xmlAttr* a = n->properties; a; a = a->next) {
            if (a->ns || !a->name || xmlStrcasecmp(a->name, X("Id")) != 0) continue;
            xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
            if (v && xmlStrEqual(v, X(id))) ++total;
            if (v) xmlFree(v);
        }
        total += ElementosComId(n->children, id);
    }
    return total;
}

// As partes de uma assinatura conferida: o elemento assinado que o leitor
// lê, a assinatura dele e a referência (vazia: o documento inteiro).
struct TAssinaturaDoLeitor {
    xmlNode* assinado = nullptr;
    xmlNode* assinatura = nullptr;
    xmlNode* signedInfo = nullptr;
    QByteArray uri;
    QString erro;
};

TAssinaturaDoLeitor LocalizarAssinaturaDoLeitor(xmlDoc* doc, const QString& infElement)
{
    TAssinaturaDoLeitor r;
    r.assinado = ElementoDoLeitor(doc, infElement, r.erro);
    if (!r.assinado) return r;
    // pelo caminho (a conferência de um arquivo de fora), a assinatura só vale
    // ao lado do elemento, onde o schema a põe
    r.assinatura = AssinaturaDoElemento(doc, r.assinado, infElement.contains(QLatin1Char('/')), r.erro);
    if (!r.assinatura) return r;
    r.signedInfo = FilhoDSig(r.assinatura, "SignedInfo");
    std::vector<xmlNode*> referencias;
    for (xmlNode* n = r.signedInfo ? r.signedInfo->children : nullptr; n; n = n->next)
        if (Casa(n, "Reference", NS_DSIG)) referencias.push_back(n);
    if (referencias.size() != 1) {
        r.erro = QStringLiteral("Erro: a assinatura deve trazer uma referência, e traz %1").arg(referencias.size());
        r.assinatura = nullptr;
        return r;
    }
    if (xmlChar* u = xmlGetProp(referencias.front(), X("URI"))) {
        r.uri = QByteArray(reinterpret_cast<const char*>(u));
        xmlFree(u);
    }
    if (r.uri.isEmpty()) return r;
    const QString lido = NomeDoNo(r.assinado);
    if (!r.uri.startsWith('#') || r.uri.size() < 2) {
        r.erro = QStringLiteral("Erro: a referência da assinatura (%1) não é um elemento do arquivo")
                     .arg(Aspas(QString::fromUtf8(r.uri)));
        r.assinatura = nullptr;
        return r;
    }
    const QByteArray id = r.uri.mid(1);
    xmlChar* proprio = xmlGetNoNsProp(r.assinado, X("Id"));
    const bool doLido = proprio && xmlStrEqual(proprio, X(id));
    if (proprio) xmlFree(proprio);
    const int comId = ElementosComId(xmlDocGetRootElement(doc), id);
    if (!doLido) {
        r.erro = QStringLiteral("Erro: a assinatura se refere a %1, que não é o elemento <%2> lido do arquivo")
                     .arg(Aspas(QString::fromUtf8(r.uri)), lido);
        r.assinatura = nullptr;
    } else if (comId != 1) {
        r.erro = QStringLiteral("Erro: o arquivo traz %1 elementos com o Id %2").arg(comId).arg(Aspas(QString::fromUtf8(id)));
        r.assinatura = nullptr;
    }
    return r;
}

int GravaEmQByteArray(void* destino, const char* dados, int tam)
{
    static_cast<QByteArray*>(destino)->append(dados, tam);
    return tam;
}

// Nó dentro da subárvore de "apice" (namespaces e atributos pelo elemento dono).
int NaSubarvore(void* apice, xmlNode* no, xmlNode* pai)
{
    xmlNode* n = (no && no->type != XML_NAMESPACE_DECL && no->type != XML_ATTRIBUTE_NODE) ? no : pai;
    for (; n; n = n->parent)
        if (n == apice) return 1;
    return 0;
}

// C14N do documento inteiro (sem apice) ou só da subárvore de um elemento,
// no seu contexto: as declarações de namespace em vigor saem no elemento.
QByteArray C14N(xmlDoc* doc, xmlNode* apice, int modo)
{
    QByteArray r;
    r.reserve(apice ? 4096 : 65536);
    xmlOutputBuffer* saida = xmlOutputBufferCreateIO(GravaEmQByteArray, nullptr, &r, nullptr);
    if (!saida) throw EDoxDFeException(QStringLiteral("Erro ao aplicar transformação C14N"));
    const int rc = xmlC14NExecute(doc, apice ? NaSubarvore : nullptr, apice, modo, nullptr, 0, saida);
    xmlOutputBufferClose(saida);
    if (rc < 0 || r.isEmpty()) throw EDoxDFeException(QStringLiteral("Erro ao aplicar transformação C14N"));
    return r;
}

// Forma canônica de um elemento (ou do documento, sem elemento ou na raiz):
// C14N 1.0 para o documento inteiro; para um elemento, a do modo pedido.
QByteArray CanonizarNode(xmlDoc* doc, xmlNode* no, TSSLC14NMode modo)
{
    xmlNode* raiz = xmlDocGetRootElement(doc);
    if (!no || no == raiz) return C14N(doc, nullptr, XML_C14N_1_0);
    return C14N(doc, no, modo == TSSLC14NMode::cmC14N_EXCLUSIVE ? XML_C14N_EXCLUSIVE_1_0 : XML_C14N_1_0);
}

QByteArray CanonizarElemento(xmlDoc* doc, const QString& elemento, TSSLC14NMode modo)
{
    const QByteArray local = ParteLocal(elemento);
    xmlNode* no = nullptr;
    if (!local.trimmed().isEmpty()) {
        xmlNode* raiz = xmlDocGetRootElement(doc);
        if (!raiz) throw EDoxDFeException(QStringLiteral("Erro: Falha ao localizar o nó Raiz"));
        no = LocalizarNode(raiz, local);
        if (!no) throw EDoxDFeException(QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"));
    }
    return CanonizarNode(doc, no, modo);
}

// Valor do atributo de Id depois de "<" + docElement.
QByteArray ExtraiURI(const QByteArray& xml, const QString& docElement, const QString& IdAttr)
{
    const QByteArray atributo = (IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr).toUtf8() + '=';
    qsizetype inicio = 0;
    if (!docElement.isEmpty()) {
        inicio = xml.indexOf('<' + docElement.toUtf8());
        if (inicio < 0) inicio = 0;
    }
    const qsizetype p = xml.indexOf(atributo, inicio);
    if (p < 0) return {};
    const qsizetype a = xml.indexOf('"', p);
    if (a < 0) throw EDoxDFeException(QStringLiteral("Não encontrei inicio do URI: aspas inicial"));
    const qsizetype f = xml.indexOf('"', a + 1);
    if (f < 0) throw EDoxDFeException(QStringLiteral("Não encontrei inicio do URI: aspas final"));
    return xml.mid(a + 1, f - a - 1);
}

struct Algoritmos {
    QByteArray c14n, assinatura, digest;
};

Algoritmos AlgoritmosDe(TSSLDgst dgst, TSSLC14NMode modo)
{
    Algoritmos a;
    a.c14n = modo == TSSLC14NMode::cmC14N_EXCLUSIVE ? ALG_C14N_EXC : ALG_C14N;
    switch (dgst) {
    case TSSLDgst::dgstSHA256:
        a.assinatura = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
        a.digest = "http://www.w3.org/2001/04/xmlenc#sha256";
        break;
    case TSSLDgst::dgstSHA512:
        a.assinatura = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
        a.digest = "http://www.w3.org/2001/04/xmlenc#sha512";
        break;
    default:
        a.assinatura = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
        a.digest = "http://www.w3.org/2000/09/xmldsig#sha1";
        break;
    }
    return a;
}

QByteArray Modelo(const QByteArray& id, const QString& idSignature, const QString& idSignatureValue, TSSLDgst dgst,
    TSSLC14NMode modo)
{
    const Algoritmos alg = AlgoritmosDe(dgst, modo);
    QByteArray r;
    r.reserve(1024);
    r += "<Signature xmlns=\"" + QByteArray(NS_DSIG) + '"' + idSignature.toUtf8() + '>';
    r += "<SignedInfo>";
    r += "<CanonicalizationMethod Algorithm=\"" + alg.c14n + "\" />";
    r += "<SignatureMethod Algorithm=\"" + alg.assinatura + "\" />";
    r += "<Reference URI=\"" + (id.isEmpty() ? QByteArray() : '#' + id) + "\">";
    r += "<Transforms><Transform Algorithm=\"" + QByteArray(ALG_ENVELOPED) + "\" />";
    r += "<Transform Algorithm=\"" + alg.c14n + "\" /></Transforms>";
    r += "<DigestMethod Algorithm=\"" + alg.digest + "\" />";
    r += "<DigestValue></DigestValue></Reference></SignedInfo>";
    r += "<SignatureValue" + idSignatureValue.toUtf8() + "></SignatureValue>";
    r += "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>";
    return r;
}

// Só letras, dígitos e os sinais que não mudam entre o texto e a árvore.
bool TextoSimples(const QByteArray& s, const char* sinais)
{
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr(sinais, c)))
            return false;
    return true;
}

// Filhos de SignedInfo como a árvore os grava (tags vazias por extenso).
QByteArray FilhosSignedInfo(const QByteArray& id, const QByteArray& digest, const Algoritmos& alg)
{
    QByteArray r;
    r.reserve(640);
    r += "<CanonicalizationMethod Algorithm=\"" + alg.c14n + "\"></CanonicalizationMethod>";
    r += "<SignatureMethod Algorithm=\"" + alg.assinatura + "\"></SignatureMethod>";
    r += "<Reference URI=\"#" + id + "\">";
    r += "<Transforms><Transform Algorithm=\"" + QByteArray(ALG_ENVELOPED) + "\"></Transform>";
    r += "<Transform Algorithm=\"" + alg.c14n + "\"></Transform></Transforms>";
    r += "<DigestMethod Algorithm=\"" + alg.digest + "\"></DigestMethod>";
    r += "<DigestValue>" + digest + "</DigestValue></Reference>";
    return r;
}

// Acrescenta o modelo como últimos filhos do elemento docElement.
xmlNode* AdicionarNode(xmlDoc* doc, const QByteArray& modelo, const QString& docElement)
{
    DocPtr tmp = Ler("<a>" + modelo + "</a>");
    xmlNode* a = tmp ? xmlDocGetRootElement(tmp.get()) : nullptr;
    if (!a) throw EDoxDFeException(ErroLeitura());
    xmlNode* raiz = xmlDocGetRootElement(doc);
    const QByteArray local = ParteLocal(docElement);
    xmlNode* alvo = local.isEmpty() ? raiz : LocalizarNode(raiz, local);
    if (!alvo) throw EDoxDFeException(QStringLiteral("Nenhum elemento encontrado"));
    xmlNode* primeiro = nullptr;
    for (xmlNode* n = a->children; n; n = n->next) {
        xmlNode* c = xmlDocCopyNode(n, doc, 1);
        if (!c) throw EDoxDFeException(QStringLiteral("Erro ao selecionar os elementos do XML."));
        xmlAddChild(alvo, c);
        if (!primeiro && c->type == XML_ELEMENT_NODE) primeiro = c;
    }
    return primeiro;
}

// Documento em UTF-8, sem declaração e sem tags vazias autofechadas.
QByteArray Serializar(xmlDoc* doc, qsizetype tamanhoPrevisto)
{
    // Com a codificação do documento em UTF-8 o texto sai como está (sem
    // referências numéricas); a declaração que vem junto é descartada.
    if (doc->encoding) xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = xmlStrdup(X("UTF-8"));
    QByteArray r;
    r.reserve(tamanhoPrevisto + 8192);
    xmlSaveCtxt* ctxt = xmlSaveToIO(GravaEmQByteArray, nullptr, &r, nullptr, XML_SAVE_NO_EMPTY);
    if (!ctxt) throw EDoxDFeException(QStringLiteral("Erro ao gravar o XML"));
    xmlSaveDoc(ctxt, doc);
    xmlSaveClose(ctxt);
    if (r.startsWith("<?xml")) {
        qsizetype f = r.indexOf("?>");
        if (f >= 0) {
            f += 2;
            while (f < r.size() && (r.at(f) == '\n' || r.at(f) == '\r')) ++f;
            r.remove(0, f);
        }
    }
    return r;
}

QByteArray SerializarNo(xmlNode* no)
{
    xmlBuffer* buf = xmlBufferCreate();
    xmlSaveCtxt* ctxt = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY);
    if (!ctxt) {
        xmlBufferFree(buf);
        return {};
    }
    xmlSaveTree(ctxt, no);
    xmlSaveClose(ctxt);
    QByteArray r(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return r;
}

// Leitura de pedaços de texto seguidos, como um texto só, sem juntá-los
// (quem lê copia aos blocos). Os pedaços precisam viver mais que o objeto.
class TLeituraEmPedacos : public QIODevice {
public:
    explicit TLeituraEmPedacos(std::initializer_list<QByteArrayView> pedacos) : m_pedacos(pedacos)
    {
        for (const QByteArrayView& p : m_pedacos) m_total += p.size();
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return m_total; }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char* destino, qint64 maximo) override
    {
        qint64 posicao = pos();
        qint64 lidos = 0;
        for (const QByteArrayView& p : m_pedacos) {
            if (lidos >= maximo) break;
            if (posicao >= p.size()) {
                posicao -= p.size();
                continue;
            }
            const qint64 n = std::min<qint64>(p.size() - posicao, maximo - lidos);
            std::memcpy(destino + lidos, p.data() + posicao, size_t(n));
            lidos += n;
            posicao = 0;
        }
        return lidos;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::vector<QByteArrayView> m_pedacos;
    qint64 m_total = 0;
};

void RemoverQuebras(QByteArray& s)
{
    while (!s.isEmpty() && (s.back() == '\n' || s.back() == '\r')) s.chop(1);
    if (s.contains('\n') || s.contains('\r')) s.removeIf([](char c) { return c == '\n' || c == '\r'; });
}

// Tamanho do texto sem as quebras de linha do fim, quando não há outras
// (o texto que a gravação entrega acaba numa quebra); -1 quando há.
qsizetype TamanhoSemQuebrasNoFim(const QByteArray& s)
{
    qsizetype n = s.size();
    while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r')) --n;
    const QByteArrayView resto(s.constData(), n);
    return resto.contains('\n') || resto.contains('\r') ? -1 : n;
}

// Declaração XML no início do texto ("<?xml ... ?>"), ou vazio.
QByteArray Declaracao(const QByteArray& xml)
{
    qsizetype i = 0;
    while (i < xml.size() && (xml.at(i) == ' ' || xml.at(i) == '\t')) ++i;
    if (!xml.mid(i, 5).startsWith("<?xml")) return {};
    const qsizetype f = xml.indexOf("?>", i);
    if (f < 0) return {};
    return xml.left(f + 2);
}

bool DeclaraUTF8(const QByteArray& xml)
{
    const QByteArray ini = xml.left(50).toLower();
    const qsizetype e = ini.indexOf("encoding");
    return e >= 0 && ini.indexOf("utf-8", e) > e;
}

// Schemas compilados, por arquivo; refeitos quando o arquivo muda.
struct SchemaGuardado {
    QDateTime modificado;
    qint64 tamanho = -1;
    xmlSchema* schema = nullptr;
};
std::mutex& MutexSchemas()
{
    static std::mutex m;
    return m;
}
// O cache vive até o fim do processo e então libera os schemas.
struct CacheSchemas {
    std::map<QString, SchemaGuardado> itens;
    ~CacheSchemas()
    {
        for (auto& [arq, s] : itens)
            if (s.schema) xmlSchemaFree(s.schema);
    }
};
std::map<QString, SchemaGuardado>& Schemas()
{
    static CacheSchemas s;
    return s.itens;
}

struct ErroCapturado {
    int codigo = 0;
    QString mensagem;
};

void CapturaErro(void* ctx, xmlError* erro)
{
    if (!ctx || !erro) return;
    auto* c = static_cast<ErroCapturado*>(ctx);
    if (erro->level < XML_ERR_ERROR) return; // avisos não contam
    c->codigo = erro->code;
    c->mensagem = erro->message ? QString::fromUtf8(erro->message).trimmed() : QString();
}

QString TextoCapturado(const QString& prefixo, const ErroCapturado& e)
{
    if (e.codigo == 0) return prefixo;
    QString r = prefixo + QStringLiteral(" --> ") + QString::number(e.codigo);
    if (!e.mensagem.isEmpty()) r += QStringLiteral(" - ") + e.mensagem;
    return r;
}

} // namespace

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL* aDFeSSL)
    : TDFeSSLXmlSignClass(aDFeSSL)
{
}

TDFeSSLXmlSignLibXml2::~TDFeSSLXmlSignLibXml2() = default;

void TDFeSSLXmlSignLibXml2::Iniciar()
{
    if (m_LibXml2Iniciada) return;
    // uma vez por processo, com o carregador de entidades sem rede
    IniciarLibXml2();
    // As demais escolhas (sem tags vazias autofechadas, sem entidades externas)
    // são passadas em cada chamada, não pelas variáveis globais da biblioteca.
    m_LibXml2Iniciada = true;
}

void TDFeSSLXmlSignLibXml2::VerificarValoresPadrao(QString& SignatureNode, QString& SelectionNamespaces)
{
    SignatureNode = QStringLiteral("Signature");
    SelectionNamespaces = QString::fromLatin1(NS_DSIG);
}

void TDFeSSLXmlSignLibXml2::LimparCacheSchemas()
{
    std::lock_guard<std::mutex> g(MutexSchemas());
    for (auto& [arq, s] : Schemas())
        if (s.schema) xmlSchemaFree(s.schema);
    Schemas().clear();
}

QByteArray TDFeSSLXmlSignLibXml2::Canonizar(const QString& ConteudoXML, const QString& elemento)
{
    Iniciar();
    DocPtr doc = Ler(ConteudoXML.toUtf8());
    if (!doc)
        throw EDoxDFeException(
            ErroLeitura());
    return CanonizarElemento(doc.get(), elemento, FpDFeSSL->SSLC14NMode());
}

QByteArray TDFeSSLXmlSignLibXml2::AssinarUtf8(QByteArray ConteudoXML, const QString& docElement,
    const QString& infElement, const QString& SignatureNode, const QString& SelectionNamespaces,
    const QString& IdSignature, const QString& IdAttr, const QString& IdSignatureValue)
{
    Iniciar();
    QByteArray xml = std::move(ConteudoXML);
    // O resultado sai sem quebras de linha; tirá-las antes faz o digest valer
    // para o texto devolvido. Um texto cuja memória está também com outro
    // (o que a gravação do escritor entregou e ainda guarda) e que só tem
    // quebras no fim é lido sem elas, na mesma memória, sem cópia: "dono"
    // a segura enquanto xml a lê.
    QByteArray dono;
    const qsizetype semQuebras = !xml.isEmpty() && !xml.isDetached() ? TamanhoSemQuebrasNoFim(xml) : -1;
    if (semQuebras >= 0) {
        dono = std::move(xml);
        xml = QByteArray::fromRawData(dono.constData(), semQuebras);
    } else {
        RemoverQuebras(xml);
    }

    QByteArray declaracao;
    bool declaracaoAcrescentada = false;
    if (DeclaraUTF8(xml)) {
        declaracao = Declaracao(xml);
    } else {
        // Declaração de outra codificação (o texto já é UTF-8) sai; sem
        // declaração o XML já é lido como UTF-8, e o resultado sai sem ela.
        const QByteArray antiga = Declaracao(xml);
        if (!antiga.isEmpty()) xml.remove(0, antiga.size());
        declaracaoAcrescentada = true;
    }

    const QByteArray id = ExtraiURI(xml, docElement, IdAttr);

    // Texto já na forma gravada (o do escritor): a forma canônica sai do
    // próprio texto e a assinatura entra nele, sem árvore; o resultado é o
    // mesmo do caminho pela árvore, byte a byte.
    if (AtalhoDoTexto && IdSignature.isEmpty() && IdSignatureValue.isEmpty() && !id.isEmpty()
        && TextoSimples(id, "_.-")) {
        // O texto que o escritor acabou de gravar já vem com as marcas da
        // gravação; o de fora é lido.
        TXmlTextoGravado texto;
        const QByteArray assinado = ParteLocal(infElement), destino = ParteLocal(docElement);
        if (texto.DoEscritor(xml, assinado, destino) || texto.Analisar(xml, assinado, destino)) {
            const TSSLDgst dgst = FpDFeSSL->SSLDgst();
            const Algoritmos alg = AlgoritmosDe(dgst, FpDFeSSL->SSLC14NMode());
            // a forma canônica lida em dois pedaços, sem uma cópia do documento
            const QByteArray abertura = texto.AberturaCanonica();
            TLeituraEmPedacos canonico({QByteArrayView(abertura), texto.CorpoCanonico()});
            const QByteArray digest = FpDFeSSL->CalcHash(&canonico, dgst, TDFeSaidaHash::shBase64, false);
            const QByteArray filhos = FilhosSignedInfo(id, digest, alg);
            const QByteArray valor = FpDFeSSL->CalcHash(
                "<SignedInfo xmlns=\"" + QByteArray(NS_DSIG) + "\">" + filhos + "</SignedInfo>", dgst,
                TDFeSaidaHash::shBase64, true);
            const QByteArray certificado = FpDFeSSL->DadosCertificado().DERBase64().toLatin1();
            if (TextoSimples(digest, "+/=") && TextoSimples(valor, "+/=") && TextoSimples(certificado, "+/=")) {
                QByteArray assinatura;
                assinatura.reserve(filhos.size() + valor.size() + certificado.size() + 256);
                assinatura += "<Signature xmlns=\"" + QByteArray(NS_DSIG) + "\"><SignedInfo>" + filhos;
                assinatura += "</SignedInfo><SignatureValue>" + valor;
                assinatura += "</SignatureValue><KeyInfo><X509Data><X509Certificate>" + certificado;
                assinatura += "</X509Certificate></X509Data></KeyInfo></Signature>";
                // o texto que só este chamador tem (também o que a gravação
                // entregou e ainda guarda para a próxima) recebe a assinatura
                // na própria memória
                QByteArray& memoria = dono.isNull() ? xml : dono;
                SoltarTextoGravado(memoria);
                return texto.MontarNaMemoria(memoria, assinatura);
            }
        }
    }

    DocPtr doc = Ler(xml);
    if (!doc)
        throw EDoxDFeException(
            ErroLeitura());
    // daqui em diante vale a árvore: o texto sai da memória
    const qsizetype tamanhoPrevisto = xml.size();
    xml = QByteArray();
    dono = QByteArray();

    QString sigNode = SignatureNode, selNs = SelectionNamespaces;
    VerificarValoresPadrao(sigNode, selNs);
    if (xmlNode* antiga = LocalizarSignature(doc.get(), infElement)) {
        xmlUnlinkNode(antiga);
        xmlFreeNode(antiga);
    }

    const TSSLC14NMode modo = FpDFeSSL->SSLC14NMode();
    const TSSLDgst dgst = FpDFeSSL->SSLDgst();
    const QByteArray canonico = id.isEmpty() ? CanonizarNode(doc.get(), nullptr, modo)
                                             : CanonizarElemento(doc.get(), infElement, modo);

    xmlNode* assinatura = AdicionarNode(doc.get(), Modelo(id, IdSignature, IdSignatureValue, dgst, modo), docElement);

    xmlNode* digestValue = LocalizarNode(assinatura, "DigestValue");
    if (!digestValue) throw EDoxDFeException(QStringLiteral("Node DigestValue não encontrado"));
    const QByteArray digest = FpDFeSSL->CalcHash(canonico, dgst, TDFeSaidaHash::shBase64, false);
    xmlNodeSetContent(digestValue, X(digest));

    xmlNode* signedInfo = LocalizarNode(assinatura, "SignedInfo");
    if (!signedInfo) throw EDoxDFeException(QStringLiteral("Node SignedInfo não encontrado"));
    const QByteArray canonicoSI = CanonizarNode(doc.get(), signedInfo, modo);

    xmlNode* signatureValue = LocalizarNode(assinatura, "SignatureValue");
    if (!signatureValue) throw EDoxDFeException(QStringLiteral("Node SignatureValue não encontrado"));
    const QByteArray valor = FpDFeSSL->CalcHash(canonicoSI, dgst, TDFeSaidaHash::shBase64, true);
    xmlNodeSetContent(signatureValue, X(valor));

    xmlNode* x509 = LocalizarNode(assinatura, "X509Certificate");
    if (!x509) throw EDoxDFeException(QStringLiteral("Node X509Certificate não encontrado"));
    xmlNodeSetContent(x509, X(FpDFeSSL->DadosCertificado().DERBase64().toLatin1()));

    QByteArray saida = Serializar(doc.get(), tamanhoPrevisto);
    RemoverQuebras(saida);
    if (!declaracaoAcrescentada && !declaracao.isEmpty()) saida.prepend(declaracao);
    return saida;
}

bool TDFeSSLXmlSignLibXml2::Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro)
{
    Iniciar();
    MsgErro.clear();

    DocPtr doc = Ler(ConteudoXML.toUtf8());
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        MsgErro = ErroLeitura();
        return false;
    }
    return ValidarArvore(doc.get(), ArqSchema, MsgErro);
}

bool TDFeSSLXmlSignLibXml2::ValidarArvore(_xmlDoc* doc, const QString& ArqSchema, QString& MsgErro)
{
    Iniciar();
    MsgErro.clear();
    if (!doc || !xmlDocGetRootElement(doc)) {
        MsgErro = QStringLiteral("Erro: Falha ao localizar o nó Raiz");
        return false;
    }

    xmlSchema* schema = nullptr;
    {
        std::lock_guard<std::mutex> g(MutexSchemas());
        const QFileInfo info(ArqSchema);
        const QString chave = info.absoluteFilePath();
        auto& guardado = Schemas()[chave];
        if (!guardado.schema || guardado.modificado != info.lastModified() || guardado.tamanho != info.size()) {
            if (guardado.schema) {
                xmlSchemaFree(guardado.schema);
                guardado.schema = nullptr;
            }
            xmlResetLastError();
            xmlSchemaParserCtxt* pctxt = xmlSchemaNewParserCtxt(QFile::encodeName(ArqSchema).constData());
            if (!pctxt) {
                MsgErro = TextoErroUltimo(
                    QStringLiteral("Error: não foi possivel criar um contexto de validação para o Schema"));
                Schemas().erase(chave);
                return false;
            }
            ErroCapturado erroSchema;
            xmlSchemaSetParserStructuredErrors(pctxt, CapturaErro, &erroSchema);
            guardado.schema = xmlSchemaParse(pctxt);
            xmlSchemaFreeParserCtxt(pctxt);
            if (!guardado.schema) {
                MsgErro = TextoCapturado(QStringLiteral("Erro: Schema inválido"), erroSchema);
                Schemas().erase(chave);
                return false;
            }
            guardado.modificado = info.lastModified();
            guardado.tamanho = info.size();
        }
        schema = guardado.schema;
    }

    xmlSchemaValidCtxt* vctxt = xmlSchemaNewValidCtxt(schema);
    if (!vctxt) {
        MsgErro = TextoErroUltimo(QStringLiteral("Erro: Não foi possivel criar um contexto para o Schema"));
        return false;
    }
    ErroCapturado erro;
    xmlSchemaSetValidStructuredErrors(vctxt, CapturaErro, &erro);
    const int rc = xmlSchemaValidateDoc(vctxt, doc);
    xmlSchemaFreeValidCtxt(vctxt);
    if (rc == 0) return true;
    MsgErro = TextoCapturado(QString(), erro);
    if (MsgErro.isEmpty()) MsgErro = QStringLiteral("Erro indefinido, ao validar o Documento com o Schema");
    return false;
}

bool TDFeSSLXmlSignLibXml2::ValidarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement,
    const QString&, const QString&, const QString&, const QString&)
{
    const TAssinaturaConferida conferida = ConferirAssinatura(ConteudoXML, infElement);
    MsgErro = conferida.Erro;
    return conferida.Valida;
}

TAssinaturaConferida TDFeSSLXmlSignLibXml2::ConferirAssinatura(const QString& ConteudoXML, const QString& infElement)
{
    Iniciar();
    TAssinaturaConferida r;
    DocPtr doc = Ler(ConteudoXML.toUtf8());
    if (!doc) {
        r.Erro = ErroLeitura();
        return r;
    }
    r = ConferirAssinaturaNaArvore(doc.get(), infElement);
    r.Elemento = nullptr;
    return r;
}

_xmlDoc* LerXmlDeFora(const QString& ConteudoXML, QString& erro)
{
    IniciarLibXml2();
    DocPtr doc = Ler(ConteudoXML.toUtf8());
    if (!doc) {
        erro = ErroLeitura();
        return nullptr;
    }
    erro.clear();
    return doc.release();
}

TAssinaturaConferida TDFeSSLXmlSignLibXml2::ConferirAssinaturaNaArvore(_xmlDoc* documento, const QString& infElement)
{
    Iniciar();
    TAssinaturaConferida r;
    // No fim, sempre: o certificado do documento sai; o de assinar volta no próximo uso.
    struct Descarrega {
        TDFeSSL* ssl;
        ~Descarrega() { ssl->DescarregarCertificado(); }
    } descarrega{FpDFeSSL};
    // a árvore é de quem chama
    struct NaoLibera {
        xmlDoc* d;
        xmlDoc* get() const { return d; }
    } doc{documento};
    if (!documento || !xmlDocGetRootElement(doc.get())) {
        r.Erro = QStringLiteral("Erro: Falha ao localizar o nó Raiz");
        return r;
    }
    // O elemento que o leitor lê, a assinatura dele e a referência a ele; a
    // conferência é feita no próprio documento, sem copiar o elemento.
    const TAssinaturaDoLeitor partes = LocalizarAssinaturaDoLeitor(doc.get(), infElement);
    if (!partes.assinatura) {
        r.Erro = partes.erro;
        return r;
    }
    xmlNode* assinatura = partes.assinatura;
    xmlNode* signedInfo = partes.signedInfo;
    if (!signedInfo) {
        r.Erro = QStringLiteral("Node SignedInfo não encontrado");
        return r;
    }

    const QString textoAssinatura = QString::fromUtf8(SerializarNo(assinatura));
    const QByteArray digestTexto = Conteudo(FilhoDSig(FilhoDSig(signedInfo, "Reference"), "DigestValue")).trimmed();
    const QByteArray digestValue = QByteArray::fromBase64(digestTexto);
    const TSSLDgst dgst = ObterDigestDoXML(textoAssinatura);
    const TSSLC14NMode modo = FpDFeSSL->SSLC14NMode();

    QByteArray canonico;
    if (!partes.uri.isEmpty()) {
        canonico = CanonizarNode(doc.get(), partes.assinado, modo);
    } else {
        xmlNode* pai = assinatura->parent;
        xmlNode* seguinte = assinatura->next;
        xmlUnlinkNode(assinatura);
        canonico = CanonizarNode(doc.get(), nullptr, modo);
        if (seguinte) xmlAddPrevSibling(seguinte, assinatura);
        else xmlAddChild(pai, assinatura);
    }

    if (digestValue.isEmpty() || !FpDFeSSL->ValidarHash(canonico, dgst, digestValue, false)) {
        r.Erro = QStringLiteral("DigestValue não confere. Conteúdo de ") + Aspas(infElement) + QStringLiteral(" foi alterado");
        return r;
    }

    // O certificado vem na própria assinatura; sem ele não há o que conferir
    // (e o certificado de assinar da máquina não entra no lugar dele).
    const QByteArray certificado =
        Conteudo(FilhoDSig(FilhoDSig(FilhoDSig(assinatura, "KeyInfo"), "X509Data"), "X509Certificate")).trimmed();
    if (certificado.isEmpty()) {
        r.Erro = QStringLiteral("a assinatura não traz o certificado de quem assinou");
        return r;
    }
    FpDFeSSL->CarregarCertificadoPublico(certificado);
    // SignedInfo da mesma assinatura cujo digest foi conferido, no seu lugar.
    const QByteArray canonicoSI = CanonizarNode(doc.get(), signedInfo, modo);
    const QByteArray signatureValue = QByteArray::fromBase64(Conteudo(FilhoDSig(assinatura, "SignatureValue")).trimmed());
    if (signatureValue.isEmpty() || !FpDFeSSL->ValidarHash(canonicoSI, dgst, signatureValue, true)) return r;
    r.Valida = true;
    r.DigestValue = QString::fromLatin1(digestTexto);
    r.Certificado = QString::fromLatin1(certificado);
    r.Elemento = partes.assinado;
    return r;
}

QString TDFeSSLXmlSignLibXml2::CertificadoDaAssinatura(const QString& ConteudoXML, const QString& infElement)
{
    Iniciar();
    DocPtr doc = Ler(ConteudoXML.toUtf8());
    if (!doc) return {};
    const TAssinaturaDoLeitor partes = LocalizarAssinaturaDoLeitor(doc.get(), infElement);
    if (!partes.assinatura) return {};
    return QString::fromLatin1(
        Conteudo(FilhoDSig(FilhoDSig(FilhoDSig(partes.assinatura, "KeyInfo"), "X509Data"), "X509Certificate")).trimmed());
}

QString TDFeSSLXmlSignLibXml2::ExtrairElemento(const QString& ConteudoXML, const QString& elemento, const QString& depois)
{
    IniciarLibXml2();
    DocPtr doc = Ler(ConteudoXML.toUtf8());
    if (!doc) return {};
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    xmlNode* inicio = raiz;
    if (!depois.isEmpty()) {
        // O elemento procurado vem depois deste (um irmão seguinte, ou
        // abaixo de um irmão seguinte).
        xmlNode* antes = LocalizarNode(raiz, ParteLocal(depois));
        if (!antes) return {};
        for (xmlNode* n = antes->next; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (xmlNode* achado = LocalizarNode(n, ParteLocal(elemento))) {
                inicio = achado;
                break;
            }
        }
        if (inicio == raiz) return {};
    }
    xmlNode* no = LocalizarNode(inicio, ParteLocal(elemento));
    if (!no) return {};
    DocPtr novo(xmlNewDoc(X("1.0")));
    xmlNode* copia = xmlDocCopyNode(no, novo.get(), 1);
    if (!copia) return {};
    xmlDocSetRootElement(novo.get(), copia);
    // As declarações herdadas dos ancestrais passam para a cópia.
    for (xmlNode* a = no->parent; a && a->type == XML_ELEMENT_NODE; a = a->parent) {
        for (xmlNs* ns = a->nsDef; ns; ns = ns->next) {
            if (!xmlSearchNs(novo.get(), copia, ns->prefix)) xmlNewNs(copia, ns->href, ns->prefix);
        }
    }
    xmlReconciliateNs(novo.get(), copia);
    return QString::fromUtf8(SerializarNo(copia));
}
