/*
 * Plays the tax authority's web services in process for the tests: it takes a SOAP request, checks
 * it the way the real service would, keeps what it accepted and answers with an official-looking
 * return. A request passes through Atende in a fixed order: envelope, document and schema, free
 * groups, signatures, choice of service, then the rules that depend on earlier requests. Accepted
 * documents, events and voided ranges live in TEstado, guarded by one mutex, so a later query or
 * cancellation sees what an earlier request stored. A refused request gets a SOAP fault and leaves
 * its reason in the refusal list. Replies are checked against the official schemas too, before
 * they are wrapped in an envelope.
 */
#include "tests/support/AutorizadoraEstrita.h"

#include "fiscal/cte/DoxCTeServicos.h"
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "fiscal/mdfe/DoxMDFeServicos.h"
#include "fiscal/nfe/DoxNFeServicos.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/ValidaPedidoSefaz.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimeZone>
#include <QUrl>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

// Atende compares the envelope's namespace with this, so a SOAP 1.1 envelope is refused even when
// its element names match.
const char* const NsSoap12 = "http://www.w3.org/2003/05/soap-envelope";
// A Signature element counts for a nested signed element only in this namespace; the local name
// alone is not enough.
const char* const NsDsig = "http://www.w3.org/2000/09/xmldsig#";

// --- leitura do pedido (libxml2, sem rede e sem entidades) --------------------

struct TXml {
    // Owned here; null for a default object or when the text could not be parsed, which callers
    // notice through a null Raiz().
    xmlDocPtr doc = nullptr;
    TXml() = default;
    explicit TXml(const QByteArray& bytes)
    {
        // There is no recovery flag, so malformed XML yields null instead of a partial tree. The
        // error flags only keep libxml2 from printing to the console; the caller reports the
        // failure in its own words.
        doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "pedido.xml", "UTF-8",
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    }
    ~TXml()
    {
        if (doc) xmlFreeDoc(doc);
    }
    // A copy would make two destructors free the same tree.
    TXml(const TXml&) = delete;
    TXml& operator=(const TXml&) = delete;
    // The node belongs to the document: every xmlNode* taken from here is dangling once the TXml
    // goes out of scope, so the TXml must outlive all use of its nodes.
    xmlNode* Raiz() const { return doc ? xmlDocGetRootElement(doc) : nullptr; }
};

// Gives the local name without prefix, so "soap:Envelope" and "Envelope" compare equal; the
// namespace has to be checked apart. Null gives an empty string, which lets callers chain lookups
// without testing each step.
QString Nome(const xmlNode* n) { return n ? QString::fromUtf8(reinterpret_cast<const char*>(n->name)) : QString(); }

// The namespace the parser resolved for the element, whether declared on it or inherited; empty
// when it has none.
QString NameSpace(const xmlNode* n)
{
    return n && n->ns && n->ns->href ? QString::fromUtf8(reinterpret_cast<const char*>(n->ns->href)) : QString();
}

QString Atributo(xmlNode* n, const char* nome)
{
    // xmlGetProp returns an allocated copy, so it is converted and freed here. A missing attribute
    // and an empty one both read as empty text to callers that test isEmpty().
    if (!n) return QString();
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nome));
    const QString r = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
    if (v) xmlFree(v);
    return r;
}

// Only element children, in document order. Indentation and comments between tags are dropped, so
// "first child" and "how many children" mean elements. Null gives an empty list, and callers rely
// on that with value(0) to get a null node instead of a crash.
QList<xmlNode*> Filhos(xmlNode* n)
{
    QList<xmlNode*> r;
    for (xmlNode* f = n ? n->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE) r << f;
    return r;
}

// Looks at direct children only, unlike Busca. This matters for Signature: it must belong to the
// element being checked, not to something nested deeper.
xmlNode* Filho(xmlNode* n, const QString& nome)
{
    for (xmlNode* f : Filhos(n))
        if (Nome(f) == nome) return f;
    return nullptr;
}

// Primeiro elemento com o nome, em qualquer profundidade (a partir de n).
xmlNode* Busca(xmlNode* n, const QString& nome)
{
    // Depth first and including n itself, so the result is the first match in document order. When
    // a name can occur in several places, narrow n first, as the event code does by searching from
    // infEvento.
    if (!n) return nullptr;
    if (n->type == XML_ELEMENT_NODE && Nome(n) == nome) return n;
    for (xmlNode* f = n->children; f; f = f->next)
        if (xmlNode* achado = Busca(f, nome)) return achado;
    return nullptr;
}

// Joins the text of the element and all its descendants and trims it, so line breaks around a
// Base64 block or a number do no harm. Null gives an empty string, which toInt() then turns into
// 0.
QString Texto(xmlNode* n)
{
    if (!n) return QString();
    xmlChar* v = xmlNodeGetContent(n);
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(v)).trimmed();
    xmlFree(v);
    return r;
}

// Texto do primeiro elemento com o nome, em qualquer profundidade.
QString TextoDe(xmlNode* n, const QString& nome) { return Texto(Busca(n, nome)); }

// O elemento num documento só dele (namespaces herdados declarados), em texto.
QByteArray Solto(xmlNode* elemento)
{
    // Works on a deep copy, so the original tree keeps its node. The copy is written without
    // reindenting: added whitespace would change the canonical form and the signature digest would
    // no longer match.
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlDocSetRootElement(doc, xmlDocCopyNode(elemento, doc, 1));
    xmlChar* mem = nullptr;
    int tam = 0;
    xmlDocDumpMemoryEnc(doc, &mem, &tam, "UTF-8");
    QByteArray r(reinterpret_cast<const char*>(mem), tam);
    xmlFree(mem);
    xmlFreeDoc(doc);
    return r;
}

// O mesmo, sem a declaração XML (para ir dentro de outro documento).
QString SoltoSemDeclaracao(xmlNode* elemento)
{
    // An XML declaration is allowed only at the very start of a document, so it has to go before
    // the text is embedded; trimming removes the line break the dump adds around the element.
    QString r = QString::fromUtf8(Solto(elemento));
    if (r.startsWith(QStringLiteral("<?xml"))) r = r.mid(r.indexOf(QStringLiteral("?>")) + 2);
    return r.trimmed();
}

// --- conferências ---------------------------------------------------------------

QString PastaEsquemas(const QString& familia)
{
    // Anything other than "CTe" or "MDFe" falls to the NF-e folder, an empty family included, so
    // callers settle the family first.
    if (familia == QLatin1String("CTe")) return PastaDados() + QStringLiteral("/schemas/CTe/PL_CTe_400/");
    if (familia == QLatin1String("MDFe")) return PastaDados() + QStringLiteral("/schemas/MDFe/PL_MDFe_300/");
    return PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30/");
}

// The family comes from the namespace and not from the element name, since names such as "evento"
// do not tell it. Empty means the document is not one of the three, and Atende refuses it.
QString FamiliaDoNameSpace(const QString& ns)
{
    if (ns == QLatin1String("http://www.portalfiscal.inf.br/cte")) return QStringLiteral("CTe");
    if (ns == QLatin1String("http://www.portalfiscal.inf.br/mdfe")) return QStringLiteral("MDFe");
    if (ns == QLatin1String("http://www.portalfiscal.inf.br/nfe")) return QStringLiteral("NFe");
    return QString();
}

// O elemento dentro de um grupo "xs:any" (modal, detalhe do evento) pelo seu
// esquema; "" quando é válido.
QString ConfereConteudoLivre(xmlNode* elemento, const QString& arquivo, const QString& onde)
{
    // An empty return means valid. Both an absent element and an absent schema file count as
    // errors, so content that nobody could check is refused and not let through; that also catches
    // unknown element names and versions, because the file name is built from them.
    if (!elemento) return onde + QStringLiteral(" vazio");
    if (!QFile::exists(arquivo))
        return QStringLiteral("<%1> em %2 sem esquema oficial (%3)").arg(Nome(elemento), onde, arquivo);
    const QString erros = ErrosPeloEsquema(QString::fromUtf8(Solto(elemento)), arquivo);
    return erros.isEmpty() ? QString() : QStringLiteral("<%1> inválido: %2").arg(Nome(elemento), erros);
}

// Esquema do modal pelo nome do elemento de infModal.
QString EsquemaDoModal(const QString& familia, const QString& modal, const QString& versao)
{
    // Element names and schema file names do not follow one rule, hence the tables. For example,
    // "CTe", "rodo" and version "4.00" give cteModalRodoviario_v4.00.xsd in the CT-e folder. An
    // unknown modal gives an empty path, which ConfereConteudoLivre reports as having no official
    // schema.
    static const QMap<QString, QString> cte{{QStringLiteral("rodo"), QStringLiteral("cteModalRodoviario")},
                                            {QStringLiteral("rodoOS"), QStringLiteral("cteModalRodoviarioOS")},
                                            {QStringLiteral("aereo"), QStringLiteral("cteModalAereo")},
                                            {QStringLiteral("aquav"), QStringLiteral("cteModalAquaviario")},
                                            {QStringLiteral("ferrov"), QStringLiteral("cteModalFerroviario")},
                                            {QStringLiteral("duto"), QStringLiteral("cteModalDutoviario")},
                                            {QStringLiteral("multimodal"), QStringLiteral("cteMultiModal")}};
    static const QMap<QString, QString> mdfe{{QStringLiteral("rodo"), QStringLiteral("mdfeModalRodoviario")},
                                             {QStringLiteral("aereo"), QStringLiteral("mdfeModalAereo")},
                                             {QStringLiteral("aquav"), QStringLiteral("mdfeModalAquaviario")},
                                             {QStringLiteral("ferrov"), QStringLiteral("mdfeModalFerroviario")}};
    const QString base = (familia == QLatin1String("CTe") ? cte : mdfe).value(modal);
    if (base.isEmpty()) return QString();
    return PastaEsquemas(familia) + base + QStringLiteral("_v") + versao + QStringLiteral(".xsd");
}

// Assinatura de um elemento assinado (o que tem ds:Signature como filho),
// conferida pelo xmlsec1 contra a AC dos certificados A1 de teste.
QString ConfereAssinatura(xmlNode* assinado)
{
    // xmlsec1 reads from disk, so the element goes to a temporary file that is deleted when this
    // function returns.
    QTemporaryFile arquivo(QDir::tempPath() + QStringLiteral("/assinado-XXXXXX.xml"));
    if (!arquivo.open()) return QStringLiteral("sem arquivo temporário para conferir a assinatura");
    arquivo.write(Solto(assinado));
    // Without the flush the bytes could still be in Qt's buffer when the other process opens the
    // file.
    arquivo.flush();
    // The certificate chain is checked against the test CA only, and references may point only
    // inside the same document.
    QStringList args{QStringLiteral("--verify"), QStringLiteral("--trusted-pem"),
                     TCertificadosTeste::Instancia().CAPem, QStringLiteral("--enabled-reference-uris"),
                     QStringLiteral("same-doc")};
    // The signature refers to its target as "#" plus the Id value. With no DTD, xmlsec1 does not
    // know which attribute is an identifier, so each signed element name is declared; a new kind
    // of signed document needs its name added here.
    for (const char* id : {"infNFe", "infEvento", "infInut", "infCte", "infMDFe"})
        args << QStringLiteral("--id-attr:Id") << QString::fromLatin1(id);
    args << arquivo.fileName();
    QByteArray saida;
    const int rc = TCertificadosTeste::Rodar(QStringLiteral("xmlsec1"), args, &saida, 30000);
    if (rc == 0) return QString();
    return QStringLiteral("assinatura de <%1> não confere: %2").arg(Nome(assinado), QString::fromUtf8(saida).trimmed());
}

// Todo elemento assinado do documento tem a assinatura conferida; o
// documento que deveria estar assinado e não está é recusado.
QString ConfereAssinaturas(xmlNode* raiz, const QStringList& exigidos)
{
    // Returns empty when every listed element found has a valid signature. A listed root is
    // checked directly; otherwise the tree is walked, so enviNFe leads to each NFe in it and
    // errors pile up for the whole lot. A tree with no listed element also gives empty, so callers
    // must know that one is expected.
    QString erros;
    // A std::function and not a plain lambda, because the visitor has to call itself.
    std::function<void(xmlNode*)> visita = [&](xmlNode* n) {
        for (xmlNode* f : Filhos(n)) {
            if (exigidos.contains(Nome(f))) {
                xmlNode* sig = Filho(f, QStringLiteral("Signature"));
                if (!sig || NameSpace(sig) != QLatin1String(NsDsig)) {
                    erros += QStringLiteral("<%1> sem assinatura; ").arg(Nome(f));
                    continue;
                }
                const QString e = ConfereAssinatura(f);
                if (!e.isEmpty()) erros += e + QStringLiteral("; ");
                // A signed element is not searched further: its own signature already covers what
                // is inside it.
                continue;
            }
            visita(f);
        }
    };
    if (exigidos.contains(Nome(raiz))) {
        xmlNode* sig = Filho(raiz, QStringLiteral("Signature"));
        if (!sig) return QStringLiteral("<%1> sem assinatura").arg(Nome(raiz));
        return ConfereAssinatura(raiz);
    }
    visita(raiz);
    return erros;
}

// --- respostas ------------------------------------------------------------------

// A hora da autorizadora: o instante de agora em -03:00.
QString Agora()
{
    // The conversion moves the clock and the suffix is added by hand, as the format has no zone.
    // For example 13:00:00 UTC becomes 10:00:00-03:00, whatever the time zone of the machine
    // running the tests.
    return QDateTime::currentDateTimeUtc().toOffsetFromUtc(-3 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("-03:00");
}

// Wraps a service's result element. The content is joined with "+" and not passed through arg(),
// so a percent sign coming from a document is not taken for a placeholder.
TRespostaHttps Envelope(const QString& familia, const QString& resultado, const QString& conteudo)
{
    const QString ns = familia == QLatin1String("NFe") ? QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/x")
                       : familia == QLatin1String("CTe") ? QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/x")
                                                         : QStringLiteral("http://www.portalfiscal.inf.br/mdfe/wsdl/x");
    TRespostaHttps r;
    r.Corpo = (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><%1 xmlns=\"%2\">")
                   .arg(resultado, ns) +
               conteudo + QStringLiteral("</%1></soap:Body></soap:Envelope>").arg(resultado))
                  .toUtf8();
    return r;
}

// A refusal before any business rule is an HTTP 500 with a SOAP fault, unlike a fiscal rejection,
// which is a normal reply with its own cStat. The reason is escaped because it usually quotes tags
// such as <NFe>, which would otherwise break the XML.
TRespostaHttps Falha(const QString& motivo)
{
    TRespostaHttps r;
    r.Status = 500;
    r.Corpo = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
              "<soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt\">" +
              motivo.toHtmlEscaped().toUtf8() + "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
    return r;
}

const QString VerAplic = QStringLiteral("SVFALSA-1");

// Uma resposta pelo esquema oficial do seu elemento. Na consulta do CT-e e do
// MDF-e, cada evento processado dentro do grupo livre procEvento... também
// passa pelo esquema dele (o do CT-e exige a declaração do elemento: a
// resposta é conferida pelos dois esquemas do pacote juntos).
QString ErrosDaResposta(const QString& conteudo, xmlNode* raiz)
{
    const QString nome = Nome(raiz);
    const QString familia = FamiliaDoNameSpace(NameSpace(raiz));
    // Only the CT-e and MDF-e queries carry the free group; any other reply needs just the one
    // schema pass.
    if (!nome.startsWith(QLatin1String("retConsSit")) || familia == QLatin1String("NFe") || familia.isEmpty())
        return ErrosPeloEsquemaDoDocumento(conteudo);
    QString erros;
    const QString tag = QStringLiteral("procEvento") + familia;
    for (xmlNode* grupo : Filhos(raiz)) {
        if (Nome(grupo) != tag) continue;
        const QList<xmlNode*> dentro = Filhos(grupo);
        // The outer element is the wrapper that the query's layout defines and the inner one, with
        // the same name, is the processed event. Only the inner one is checked by the event
        // schema; the reply as a whole is checked further down.
        if (dentro.size() != 1 || Nome(dentro.first()) != tag) {
            erros += QStringLiteral("<%1> da consulta deve ter um filho só, o <%1> processado; ").arg(tag);
            continue;
        }
        const QString e = ErrosPeloEsquemaDoDocumento(QString::fromUtf8(Solto(dentro.first())));
        if (!e.isEmpty()) erros += e + QStringLiteral("; ");
    }
    // The two schemas are joined by a small generated one that includes both. An include requires
    // the same target namespace, so it is taken from the reply itself. The file must be flushed
    // before the validator opens it by name.
    const QString principal = EsquemaOficial(nome, NameSpace(raiz), Atributo(raiz, "versao"));
    const QString doEvento = EsquemaOficial(tag, NameSpace(raiz), Atributo(raiz, "versao"));
    if (doEvento.isEmpty()) return erros + QStringLiteral("sem o esquema de <%1>").arg(tag);
    QTemporaryFile juntos(QDir::tempPath() + QStringLiteral("/consulta-XXXXXX.xsd"));
    if (!juntos.open()) return erros + QStringLiteral("sem arquivo temporário para o esquema");
    juntos.write(QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"%1\" "
                                "elementFormDefault=\"qualified\"><xs:include schemaLocation=\"%2\"/><xs:include "
                                "schemaLocation=\"%3\"/></xs:schema>")
                     .arg(NameSpace(raiz), QUrl::fromLocalFile(principal).toString(),
                          QUrl::fromLocalFile(doEvento).toString())
                     .toUtf8());
    juntos.flush();
    return erros + ErrosPeloEsquema(conteudo, juntos.fileName());
}

// Série e número de uma chave de acesso (modelo|série|número).
QString NumeroDaChave(const QString& chave)
{
    // The key has fixed positions: model at 20 (2 digits), series at 22 (3) and number at 25 (9).
    // With "55", "001" and "000000123" there, the result is "55|1|123"; going through toInt()
    // drops the leading zeros. Two keys that differ elsewhere, such as in the random code, give
    // the same text.
    return chave.mid(20, 2) + QLatin1Char('|') + QString::number(chave.mid(22, 3).toInt()) + QLatin1Char('|') +
           QString::number(chave.mid(25, 9).toInt());
}

// Display name for messages. It overloads the Nome that takes a node; the argument type picks
// which one is meant.
QString Nome(const QString& familia)
{
    return familia == QLatin1String("NFe") ? QStringLiteral("NF-e")
           : familia == QLatin1String("CTe") ? QStringLiteral("CT-e")
                                             : QStringLiteral("MDF-e");
}

} // namespace

// --- estado ---------------------------------------------------------------------

struct TAutorizadoraEstrita::TEstado {
    // Keyed by the 44-digit access key. Only authorised documents enter; a rejected one leaves no
    // trace here.
    QMap<QString, TDocumento> documentos;
    // Only approved ranges, so each entry blocks its numbers for later authorisations.
    QList<TInutilizacao> inutilizacoes;
    // Holds the reasons of refused requests and also the schema errors of replies, so a test that
    // expects none covers both directions.
    QStringList recusas;
    // Counts requests that passed the format and signature checks, whatever the fiscal outcome.
    QMap<TServico, int> quantos;
    // One sequence for all models and for documents, events and voided ranges alike, so no
    // protocol number repeats within one instance.
    int protocolo = 0;

    QString NovoProtocolo(int modelo)
    {
        // 15 dígitos: tipo (1 NF-e, 3 CT-e, 9 MDF-e), UF, ano e a sequência.
        const QChar tipo = modelo == 57 || modelo == 67 ? QLatin1Char('3') : modelo == 58 ? QLatin1Char('9')
                                                                                          : QLatin1Char('1');
        // The counter is padded to 10 digits: the first NF-e protocol is "1" + "3526" +
        // "0000000001", that is 135260000000001.
        return QString(tipo) + QStringLiteral("3526%1").arg(++protocolo, 10, 10, QLatin1Char('0'));
    }
    bool Inutilizado(const QString& chave) const
    {
        // The model, series and number are read from the key and compared with each approved
        // range, both ends included: a range from 10 to 12 blocks 10, 11 and 12 but not 13.
        const int modelo = chave.mid(20, 2).toInt(), serie = chave.mid(22, 3).toInt(), n = chave.mid(25, 9).toInt();
        for (const TInutilizacao& i : inutilizacoes)
            if (i.Modelo == modelo && i.Serie == serie && n >= i.Inicio && n <= i.Fim) return true;
        return false;
    }
    QString OutraChaveDoNumero(const QString& chave) const
    {
        // Finds a stored document with the same model, series and number under a different key.
        // The same key is skipped, since that is plain duplication with its own rejection code.
        // Empty means the number is free.
        for (auto it = documentos.cbegin(); it != documentos.cend(); ++it)
            if (it.key() != chave && NumeroDaChave(it.key()) == NumeroDaChave(chave)) return it.key();
        return QString();
    }
};

// The options are built in a lambda because the server member must receive them while it is being
// constructed.
TAutorizadoraEstrita::TAutorizadoraEstrita()
    : m_servidor([] {
        TServidorHttpsFalso::TOpcoes op;
        op.ExigirCertificadoCliente = true;
        op.LimiteSegundos = 600;
        return op;
    }())
    , m_estado(std::make_unique<TEstado>())
{
    // Toda rota das tabelas de serviços cai no mesmo atendimento, que olha o
    // pedido (como cada serviço só aceita a sua mensagem, o nome da rota não
    // importa).
    QSet<QString> rotas;
    // A line counts as a service when its value starts with "http" and its name does not start
    // with "URL-"; section titles and other settings fall out. The set is needed because the same
    // name recurs in several sections and one route serves them all.
    for (const QByteArray& tabela : {DoxNFeServicosIni(), cte::DoxCTeServicosIni(), mdfe::DoxMDFeServicosIni()})
        for (const QString& linha : QString::fromUtf8(tabela).split(QLatin1Char('\n'))) {
            const qsizetype igual = linha.indexOf(QLatin1Char('='));
            const QString chave = linha.left(igual).trimmed();
            if (igual > 0 && linha.mid(igual + 1).trimmed().startsWith(QStringLiteral("http")) &&
                !chave.startsWith(QStringLiteral("URL-"), Qt::CaseInsensitive))
                rotas.insert(QStringLiteral("/ws/") + chave);
        }
    // The handler keeps a pointer to this object, so the server has to be stopped before the
    // object goes away; the destructor sees to that.
    for (const QString& rota : rotas)
        m_servidor.RespondeCom(rota.toUtf8(), [this](const TRequisicaoHttps& r) { return Atende(r); });
}

TAutorizadoraEstrita::~TAutorizadoraEstrita()
{
    // Para antes de o estado sumir (a thread do servidor o usa).
    m_servidor.Parar();
}

QString TAutorizadoraEstrita::ArquivoCA() { return TServidorHttpsFalso::ArquivoCAServidor(); }

QString TAutorizadoraEstrita::TabelaServicos(const QString& tabelaEmbutida) const
{
    QStringList saida;
    for (const QString& linha : tabelaEmbutida.split(QLatin1Char('\n'))) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        const QString chave = linha.left(igual).trimmed();
        if (igual > 0 && linha.mid(igual + 1).trimmed().startsWith(QStringLiteral("http")) &&
            !chave.startsWith(QStringLiteral("URL-"), Qt::CaseInsensitive))
            saida << chave + QLatin1Char('=') + m_servidor.Url(QStringLiteral("/ws/") + chave);
        else
            saida << linha;
    }
    return saida.join(QLatin1Char('\n'));
}

void TAutorizadoraEstrita::GravaArquivosServicos(const QString& pasta) const
{
    // Writes the redirected tables under the names of the three service files, replacing what is
    // there. The folder must already exist, as QFile does not create it.
    const QList<QPair<QString, QByteArray>> tabelas{
        {QStringLiteral("DoxNFeServicos.ini"), DoxNFeServicosIni()},
        {QStringLiteral("DoxCTeServicos.ini"), cte::DoxCTeServicosIni()},
        {QStringLiteral("DoxMDFeServicos.ini"), mdfe::DoxMDFeServicosIni()}};
    for (const auto& [nome, tabela] : tabelas) {
        QFile f(QDir(pasta).filePath(nome));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(TabelaServicos(QString::fromUtf8(tabela)).toUtf8());
    }
}

QMap<QString, TAutorizadoraEstrita::TDocumento> TAutorizadoraEstrita::Documentos() const
{
    // The server answers on its own thread, so the state is read under the same lock as Atende
    // uses and returned by value. A caller keeps a snapshot that later requests do not change.
    std::lock_guard<std::mutex> g(m_trava);
    return m_estado->documentos;
}

TAutorizadoraEstrita::TDocumento TAutorizadoraEstrita::Documento(const QString& chave) const
{
    std::lock_guard<std::mutex> g(m_trava);
    // An unknown key gives a default document and adds nothing to the map, so test its Chave to
    // tell the two apart.
    return m_estado->documentos.value(chave);
}

QList<TAutorizadoraEstrita::TInutilizacao> TAutorizadoraEstrita::Inutilizacoes() const
{
    std::lock_guard<std::mutex> g(m_trava);
    return m_estado->inutilizacoes;
}

QStringList TAutorizadoraEstrita::Recusas() const
{
    std::lock_guard<std::mutex> g(m_trava);
    return m_estado->recusas;
}

int TAutorizadoraEstrita::Quantos(TServico servico) const
{
    std::lock_guard<std::mutex> g(m_trava);
    return m_estado->quantos.value(servico);
}

// --- atendimento ------------------------------------------------------------------

TRespostaHttps TAutorizadoraEstrita::Responde(const QByteArray& envelope)
{
    // Feeds an envelope straight into the service without the network. It takes the same path as a
    // real request, so it counts, stores and refuses in the same way.
    TRequisicaoHttps r;
    r.Metodo = QByteArrayLiteral("POST");
    r.Corpo = envelope;
    r.ComCertificadoCliente = true;
    return Atende(r);
}

TRespostaHttps TAutorizadoraEstrita::Atende(const TRequisicaoHttps& requisicao)
{
    // Held for the whole request, so requests are served one at a time and checks and storage form
    // one step. The two hooks also run under it: a hook that calls Documentos(), Recusas() or
    // Responde() would block forever, because the mutex is not recursive.
    std::lock_guard<std::mutex> g(m_trava);
    TEstado& e = *m_estado;
    // Records the reason and builds the fault together, so no refusal goes unrecorded. Returning
    // it ends the request before any document is touched.
    const auto recusa = [&](const QString& motivo) {
        e.recusas << motivo;
        return Falha(motivo);
    };

    // 1. O envelope e a mensagem.
    TXml envelope(requisicao.Corpo);
    xmlNode* raizEnvelope = envelope.Raiz();
    if (!raizEnvelope || Nome(raizEnvelope) != QLatin1String("Envelope") ||
        NameSpace(raizEnvelope) != QLatin1String(NsSoap12))
        return recusa(QStringLiteral("o pedido não é um envelope SOAP 1.2 bem formado"));
    xmlNode* mensagem = nullptr;
    // Each service names the element differently but with the same ending, so the ending is what
    // is matched. A missing Body gives an empty loop and then the refusal below.
    for (xmlNode* f : Filhos(Filho(raizEnvelope, QStringLiteral("Body"))))
        if (Nome(f).endsWith(QLatin1String("DadosMsg"))) mensagem = f;
    if (!mensagem) return recusa(QStringLiteral("envelope sem o elemento da mensagem (...DadosMsg)"));

    // 2. O documento: dentro da mensagem, ou comprimido nela (recepção síncrona).
    std::unique_ptr<TXml> documento;
    // A message with no child element can only hold text, which is read as Base64 of a gzip. An
    // empty message takes this path as well and is refused when it fails to decompress.
    const bool comprimido = Filhos(mensagem).isEmpty();
    if (comprimido) {
        QByteArray xml;
        if (!DescompactarGZip(QByteArray::fromBase64(Texto(mensagem).toLatin1()), xml) || xml.isEmpty())
            return recusa(QStringLiteral("a mensagem não traz um documento em gzip e Base64"));
        documento = std::make_unique<TXml>(xml);
        if (!documento->Raiz()) return recusa(QStringLiteral("o documento comprimido não é XML bem formado"));
        const QString raiz = Nome(documento->Raiz());
        const QString familia = FamiliaDoNameSpace(NameSpace(documento->Raiz()));
        // O CT-e e o MDF-e trazem a versão no elemento inf...; o CT-e OS, na raiz também.
        QString versao = Atributo(documento->Raiz(), "versao");
        // Without this step a CT-e or MDF-e would look for a schema with an empty version and be
        // refused.
        if (versao.isEmpty()) versao = Atributo(Filhos(documento->Raiz()).value(0), "versao");
        QString esquema;
        if (raiz == QLatin1String("CTe") && familia == QLatin1String("CTe"))
            esquema = PastaEsquemas(familia) + QStringLiteral("cte_v%1.xsd").arg(versao);
        else if (raiz == QLatin1String("CTeOS") && familia == QLatin1String("CTe"))
            esquema = PastaEsquemas(familia) + QStringLiteral("cteOS_v%1.xsd").arg(versao);
        else if (raiz == QLatin1String("MDFe") && familia == QLatin1String("MDFe"))
            esquema = PastaEsquemas(familia) + QStringLiteral("mdfe_v%1.xsd").arg(versao);
        // Covers both an unexpected root and a version with no schema in the folder. From here on,
        // a compressed document is known to be a CTe, CTeOS or MDFe, and later steps depend on
        // that.
        if (esquema.isEmpty() || !QFile::exists(esquema))
            return recusa(QStringLiteral("documento comprimido sem esquema oficial: <%1> versão %2").arg(raiz, versao));
        const QString erros = ErrosPeloEsquema(QString::fromUtf8(xml), esquema);
        if (!erros.isEmpty()) return recusa(QStringLiteral("<%1> inválido: %2").arg(raiz, erros));
        // The general schema accepts anything inside infModal, so its content gets its own pass.
        // An empty group gives a null element, which is refused.
        xmlNode* infModal = Busca(documento->Raiz(), QStringLiteral("infModal"));
        if (infModal) {
            const QList<xmlNode*> modal = Filhos(infModal);
            const QString arquivo = modal.isEmpty() ? QString()
                                                    : EsquemaDoModal(familia, Nome(modal.first()),
                                                                     Atributo(infModal, "versaoModal"));
            if (const QString m = ConfereConteudoLivre(modal.value(0), arquivo, QStringLiteral("infModal"));
                !m.isEmpty())
                return recusa(m);
        }
    } else {
        if (Filhos(mensagem).size() != 1) return recusa(QStringLiteral("a mensagem deve ter um só documento"));
        const QString erros = ConferePedidoSefaz(requisicao.Corpo);
        if (!erros.isEmpty()) return recusa(erros);
        // The document is cut out of the envelope so that both paths leave the same thing behind:
        // a tree whose root is the fiscal document itself.
        documento = std::make_unique<TXml>(Solto(Filhos(mensagem).first()));
    }
    xmlNode* raiz = documento->Raiz();
    const QString nomeRaiz = Nome(raiz);
    // Versão do leiaute: na raiz, ou no elemento inf... (CT-e, MDF-e).
    QString versaoDoc = Atributo(raiz, "versao");
    // Needed again because this version serves both paths and is repeated in the replies.
    if (versaoDoc.isEmpty()) versaoDoc = Atributo(Filhos(raiz).value(0), "versao");
    const QString familia = FamiliaDoNameSpace(NameSpace(raiz));
    if (familia.isEmpty()) return recusa(QStringLiteral("documento fora dos namespaces fiscais: <%1>").arg(nomeRaiz));

    // 3. O detalhe dos eventos do CT-e e do MDF-e (grupo livre no esquema geral).
    if (nomeRaiz == QLatin1String("eventoCTe") || nomeRaiz == QLatin1String("eventoMDFe")) {
        // The schema name comes from the element and its version: evCancMDFe with versaoEvento
        // "3.00" gives evCancMDFe_v3.00.xsd. An event type with no such file is refused.
        xmlNode* det = Busca(raiz, QStringLiteral("detEvento"));
        xmlNode* dentro = Filhos(det).value(0);
        const QString arquivo = PastaEsquemas(familia) + Nome(dentro) + QStringLiteral("_v") +
                                Atributo(det, "versaoEvento") + QStringLiteral(".xsd");
        if (const QString m = ConfereConteudoLivre(dentro, arquivo, QStringLiteral("detEvento")); !m.isEmpty())
            return recusa(m);
    }

    // 4. As assinaturas.
    static const QStringList assinados{QStringLiteral("NFe"),       QStringLiteral("evento"),
                                       QStringLiteral("inutNFe"),   QStringLiteral("CTe"),
                                       QStringLiteral("CTeOS"),     QStringLiteral("MDFe"),
                                       QStringLiteral("eventoCTe"), QStringLiteral("eventoMDFe")};
    // enviNFe and envEvento are not signed themselves but carry signed elements, so they are named
    // apart from the list. Status and query messages carry no signature and skip this step.
    const bool precisaAssinatura = nomeRaiz == QLatin1String("enviNFe") || nomeRaiz == QLatin1String("envEvento") ||
                                   assinados.contains(nomeRaiz);
    if (precisaAssinatura) {
        if (const QString m = ConfereAssinaturas(raiz, assinados); !m.isEmpty()) return recusa(m);
    }

    // 5. O serviço.
    TPedido pedido;
    pedido.Familia = familia;
    pedido.Corpo = QString::fromUtf8(requisicao.Corpo);
    const QString nsDoc = NameSpace(raiz);
    // Prefixes are used where the name ends with the family, as in consSitNFe. The compressed test
    // comes with enviNFe because only authorisations arrive that way; a CTe or MDFe sent
    // uncompressed matches no branch and is refused.
    if (nomeRaiz.startsWith(QLatin1String("consStatServ"))) pedido.Servico = TServico::Status;
    else if (nomeRaiz == QLatin1String("enviNFe") || comprimido) pedido.Servico = TServico::Autorizacao;
    else if (nomeRaiz.startsWith(QLatin1String("consSit"))) pedido.Servico = TServico::Consulta;
    else if (nomeRaiz == QLatin1String("envEvento") || nomeRaiz.startsWith(QLatin1String("evento")))
        pedido.Servico = TServico::Evento;
    else if (nomeRaiz == QLatin1String("inutNFe")) pedido.Servico = TServico::Inutilizacao;
    else return recusa(QStringLiteral("mensagem que esta autorizadora não atende: <%1>").arg(nomeRaiz));
    // For queries and events the key is an element of the message. An authorisation replaces it
    // below with the last 44 characters of the Id, since a key found inside a document may belong
    // to another one it refers to. In a lot, this is the key of the first invoice.
    pedido.Chave = TextoDe(raiz, QStringLiteral("ch") + familia);
    if (pedido.Servico == TServico::Autorizacao) {
        const QString id = Atributo(Busca(raiz, familia == QLatin1String("NFe")    ? QStringLiteral("infNFe")
                                                : familia == QLatin1String("CTe") ? QStringLiteral("infCte")
                                                                                   : QStringLiteral("infMDFe")),
                                    "Id");
        pedido.Chave = id.right(44);
    }
    pedido.TipoEvento = TextoDe(raiz, QStringLiteral("tpEvento"));
    ++e.quantos[pedido.Servico];
    // Lets a test answer in place of the service. When it returns a reply, nothing is stored and
    // the later hook does not run, though the request has already been counted.
    if (AntesDeGravar) {
        if (std::optional<TRespostaHttps> r = AntesDeGravar(pedido)) return *r;
    }

    const QString cUF = QStringLiteral("35");
    const QString dh = Agora();
    QString resultado, conteudo;

    switch (pedido.Servico) {
    case TServico::Status: {
        // The return's root is "ret" plus the request's name with a capital: consStatServMDFe
        // gives retConsStatServMDFe.
        const QString raizRet = nomeRaiz == QLatin1String("consStatServ") ? QStringLiteral("retConsStatServ")
                                                                          : QStringLiteral("ret") + nomeRaiz.mid(0, 1).toUpper() + nomeRaiz.mid(1);
        resultado = familia == QLatin1String("NFe") ? QStringLiteral("nfeResultMsg")
                                                    : familia.toLower() + QStringLiteral("StatusServicoResult");
        conteudo = QStringLiteral("<%1 versao=\"%2\" xmlns=\"%3\"><tpAmb>2</tpAmb><verAplic>%4</verAplic><cStat>107"
                                  "</cStat><xMotivo>Serviço em Operação</xMotivo><cUF>%5</cUF><dhRecbto>%6</dhRecbto>"
                                  "<tMed>1</tMed></%1>")
                       .arg(raizRet, Atributo(raiz, "versao"), nsDoc, VerAplic, cUF, dh);
        break;
    }
    case TServico::Autorizacao: {
        // Cada documento do pedido (o enviNFe pode trazer vários; a recepção síncrona, um).
        QList<xmlNode*> docs;
        if (comprimido) docs << raiz;
        else
            for (xmlNode* f : Filhos(raiz))
                if (Nome(f) == QLatin1String("NFe")) docs << f;
        QString protocolos;
        // An NF-e lot reports 104 (processed) whatever happened to its invoices; a synchronous
        // request has one document, whose own code replaces this value.
        int cStatLote = 104;
        for (xmlNode* d : docs) {
            xmlNode* inf = Filhos(d).value(0);
            const QString chave = Atributo(inf, "Id").right(44);
            // Taken from the document's direct Signature child, then stored and echoed as digVal,
            // which lets the client match the protocol to what it signed.
            const QString digest = TextoDe(Filho(d, QStringLiteral("Signature")), QStringLiteral("DigestValue"));
            const int modelo = chave.mid(20, 2).toInt();
            int cStat = 100;
            QString motivo = QStringLiteral("Autorizado o uso da %1").arg(Nome(familia));
            QString nProt;
            // The order decides the code: the same key again gives 204 with the first protocol, a
            // voided number 206, and the same number under another key 539. Only what passes all
            // three is stored. As storage happens inside the loop, a repeated invoice in one lot
            // is rejected the second time.
            if (e.documentos.contains(chave)) {
                cStat = 204;
                motivo = QStringLiteral("Rejeição: Duplicidade de %1 [nProt:%2]")
                             .arg(Nome(familia), e.documentos[chave].Protocolo);
            } else if (e.Inutilizado(chave)) {
                cStat = 206;
                motivo = QStringLiteral("Rejeição: %1 já está inutilizada na Base de dados da SEFAZ").arg(Nome(familia));
            } else if (const QString outra = e.OutraChaveDoNumero(chave); !outra.isEmpty()) {
                cStat = 539;
                motivo = QStringLiteral("Rejeição: Duplicidade de %1 com diferença na Chave de Acesso [ch%2:%3]")
                             .arg(Nome(familia), familia, outra);
            } else {
                TDocumento novo;
                novo.Chave = chave;
                novo.Modelo = modelo;
                novo.Digest = digest;
                novo.Protocolo = e.NovoProtocolo(modelo);
                // Kept without the XML declaration so that a test can embed it in a processed
                // document.
                novo.Assinado = SoltoSemDeclaracao(d);
                e.documentos.insert(chave, novo);
                nProt = novo.Protocolo;
            }
            const QString tagProt = QStringLiteral("prot") + familia;
            const QString versaoProt = familia == QLatin1String("NFe") ? QStringLiteral("4.00") : versaoDoc;
            // The protocol number appears only for an authorised document; an empty nProt drops
            // the element instead of writing it blank.
            protocolos += QStringLiteral("<%1 versao=\"%2\"><infProt><tpAmb>2</tpAmb><verAplic>%3</verAplic><ch%4>%5"
                                         "</ch%4><dhRecbto>%6</dhRecbto>")
                              .arg(tagProt, versaoProt, VerAplic, familia, chave, dh) +
                          (nProt.isEmpty() ? QString() : QStringLiteral("<nProt>%1</nProt>").arg(nProt)) +
                          QStringLiteral("<digVal>%1</digVal><cStat>%2</cStat><xMotivo>%3</xMotivo></infProt></%4>")
                              .arg(digest, QString::number(cStat), motivo, tagProt);
            if (comprimido) cStatLote = cStat;
        }
        if (familia == QLatin1String("NFe")) {
            resultado = QStringLiteral("nfeResultMsg");
            conteudo = QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"%1\"><tpAmb>2</tpAmb><verAplic>%2</verAplic>"
                                      "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>%3</cUF><dhRecbto>%4"
                                      "</dhRecbto>")
                           .arg(nsDoc, VerAplic, cUF, dh) +
                       protocolos + QStringLiteral("</retEnviNFe>");
        } else {
            const QString raizRet = nomeRaiz == QLatin1String("CTeOS") ? QStringLiteral("retCTeOS")
                                    : familia == QLatin1String("CTe")  ? QStringLiteral("retCTe")
                                                                       : QStringLiteral("retMDFe");
            resultado = familia == QLatin1String("CTe") ? QStringLiteral("cteRecepcaoSincResult")
                                                        : QStringLiteral("mdfeRecepcaoResult");
            // Here the outer code and text repeat the document's result: 100 for an authorised
            // one, or for example 204 with a plain "Rejeição", while the full reason stays in the
            // protocol.
            const QString motivoLote = cStatLote == 100 ? QStringLiteral("Autorizado o uso do %1").arg(Nome(familia))
                                                        : QStringLiteral("Rejeição");
            conteudo = QStringLiteral("<%1 versao=\"%2\" xmlns=\"%3\"><tpAmb>2</tpAmb><cUF>%4</cUF><verAplic>%5"
                                      "</verAplic><cStat>%6</cStat><xMotivo>%7</xMotivo>")
                           .arg(raizRet, versaoDoc, nsDoc, cUF, VerAplic, QString::number(cStatLote),
                                motivoLote) +
                       protocolos + QStringLiteral("</%1>").arg(raizRet);
        }
        break;
    }
    case TServico::Consulta: {
        const QString versao = Atributo(raiz, "versao");
        const QString chave = pedido.Chave;
        const QString tagProt = QStringLiteral("prot") + familia;
        resultado = familia == QLatin1String("NFe") ? QStringLiteral("nfeResultMsg")
                    : familia == QLatin1String("CTe") ? QStringLiteral("cteConsultaCTResult")
                                                      : QStringLiteral("mdfeConsultaMDFResult");
        const QString raizRet = QStringLiteral("retConsSit") + familia;
        // An unknown key is answered with 217, a normal reply and not a fault. Only the NF-e
        // layout has the receipt time and the key at this level, hence the conditional part.
        if (!e.documentos.contains(chave)) {
            conteudo = QStringLiteral("<%1 versao=\"%2\" xmlns=\"%3\"><tpAmb>2</tpAmb><verAplic>%4</verAplic><cStat>217"
                                      "</cStat><xMotivo>Rejeição: %5 não consta na base de dados da SEFAZ</xMotivo>"
                                      "<cUF>%6</cUF>")
                           .arg(raizRet, versao, nsDoc, VerAplic, Nome(familia), cUF) +
                       (familia == QLatin1String("NFe") ? QStringLiteral("<dhRecbto>%1</dhRecbto><chNFe>%2</chNFe>")
                                                              .arg(dh, chave)
                                                        : QString()) +
                       QStringLiteral("</%1>").arg(raizRet);
            break;
        }
        const TDocumento& d = e.documentos[chave];
        // The stored situation is itself the reply code: 101 after a cancellation and 132 after a
        // closing.
        const int cStat = d.Situacao;
        const QString motivo = cStat == 101   ? QStringLiteral("Cancelamento de %1 homologado").arg(Nome(familia))
                               : cStat == 132 ? QStringLiteral("Encerramento de MDF-e homologado")
                                              : QStringLiteral("Autorizado o uso da %1").arg(Nome(familia));
        const QString versaoProt = familia == QLatin1String("NFe") ? QStringLiteral("4.00") : versao;
        // The protocol keeps code 100 even for a cancelled document: it proves the authorisation,
        // and the outer cStat tells the current situation.
        const QString prot = QStringLiteral("<%1 versao=\"%2\"><infProt><tpAmb>2</tpAmb><verAplic>%3</verAplic><ch%4>"
                                            "%5</ch%4><dhRecbto>%6</dhRecbto><nProt>%7</nProt><digVal>%8</digVal>"
                                            "<cStat>100</cStat><xMotivo>Autorizado o uso da %9</xMotivo></infProt>"
                                            "</%1>")
                                 .arg(tagProt, versaoProt, VerAplic, familia, chave, dh, d.Protocolo, d.Digest,
                                      Nome(familia));
        // NF-e: cada procEventoNFe direto na resposta. CT-e e MDF-e: cada
        // procEvento... da resposta com um filho só, o evento processado (o
        // grupo livre dos esquemas da consulta).
        QString eventos;
        // The extra wrapper for CT-e and MDF-e is the shape ErrosDaResposta demands; without it
        // the reply would be noted as outside its schema.
        for (const TEvento& ev : d.Eventos)
            eventos += familia == QLatin1String("NFe")
                           ? ev.Processado
                           : QStringLiteral("<procEvento%1 versao=\"%2\">").arg(familia, ev.Versao) + ev.Processado +
                                 QStringLiteral("</procEvento%1>").arg(familia);
        conteudo = QStringLiteral("<%1 versao=\"%2\" xmlns=\"%3\"><tpAmb>2</tpAmb><verAplic>%4</verAplic><cStat>%5"
                                  "</cStat><xMotivo>%6</xMotivo><cUF>%7</cUF>")
                       .arg(raizRet, versao, nsDoc, VerAplic, QString::number(cStat), motivo, cUF) +
                   (familia == QLatin1String("NFe") ? QStringLiteral("<dhRecbto>%1</dhRecbto><chNFe>%2</chNFe>")
                                                          .arg(dh, chave)
                                                    : QString()) +
                   prot + eventos + QStringLiteral("</%1>").arg(raizRet);
        break;
    }
    case TServico::Evento: {
        // NF-e: envEvento com um ou mais "evento"; CT-e e MDF-e: um evento só.
        QList<xmlNode*> eventos;
        if (nomeRaiz == QLatin1String("envEvento")) {
            for (xmlNode* f : Filhos(raiz))
                if (Nome(f) == QLatin1String("evento")) eventos << f;
        } else {
            eventos << raiz;
        }
        const bool nfe = familia == QLatin1String("NFe");
        // The version returned is that of the event and not of the lot, as envEvento has a version
        // of its own.
        const QString versaoRet = Atributo(nfe ? eventos.value(0) : raiz, "versao");
        QString retornos;
        for (xmlNode* ev : eventos) {
            xmlNode* inf = Filho(ev, QStringLiteral("infEvento"));
            const QString chave = TextoDe(inf, QStringLiteral("ch") + familia);
            const QString tipo = TextoDe(inf, QStringLiteral("tpEvento"));
            const int seq = TextoDe(inf, QStringLiteral("nSeqEvento")).toInt();
            const QString cOrgao = TextoDe(inf, QStringLiteral("cOrgao"));
            const bool cancelamento = tipo == QLatin1String("110111");
            const bool encerramento = familia == QLatin1String("MDFe") && tipo == QLatin1String("110112");
            int cStat = 135;
            QString motivo = QStringLiteral("Evento registrado e vinculado a %1").arg(Nome(familia));
            // The key is tested first because operator[] would insert an empty document for an
            // unknown one. The pointer stays good through the iteration, since nothing is inserted
            // in the map here.
            TDocumento* d = e.documentos.contains(chave) ? &e.documentos[chave] : nullptr;
            bool repetido = false;
            if (d)
                for (const TEvento& x : d->Eventos)
                    if (x.Tipo == tipo && x.Sequencia == seq) repetido = true;
            // Repetition is tested before the situation. A second cancellation with the same
            // sequence therefore gives 573 (631 for CT-e and MDF-e), while one with a new sequence
            // gives 218. A closed MDF-e refuses only cancellation and closing; other events still
            // go in.
            if (!d) {
                cStat = 217;
                motivo = QStringLiteral("Rejeição: %1 não consta na base de dados da SEFAZ").arg(Nome(familia));
            } else if (repetido) {
                cStat = nfe ? 573 : 631;
                motivo = QStringLiteral("Rejeição: Duplicidade de evento");
            } else if (d->Situacao == 101) {
                cStat = 218;
                motivo = QStringLiteral("Rejeição: %1 já está cancelada na base de dados da SEFAZ").arg(Nome(familia));
            } else if (d->Situacao == 132 && (cancelamento || encerramento)) {
                cStat = 609;
                motivo = QStringLiteral("Rejeição: MDF-e já encerrado");
            }
            // Taken only on success, so rejected events leave no gap in the sequence.
            const QString nProt = cStat == 135 ? e.NovoProtocolo(d->Modelo) : QString();
            const QString tagRet = nfe ? QStringLiteral("retEvento") : QStringLiteral("retEvento") + familia;
            // The NF-e return sits inside retEnvEvento and inherits its namespace; the other two
            // are the root of the reply and must declare it. The Id is written only for an
            // accepted CT-e or MDF-e event. The key is joined with "+" because all nine
            // placeholders are in use.
            const QString ret = QStringLiteral("<%1 versao=\"%2\"%3><infEvento%4><tpAmb>2</tpAmb><verAplic>%5</verAplic>"
                                               "<cOrgao>%6</cOrgao><cStat>%7</cStat><xMotivo>%8</xMotivo><ch%9>")
                                    .arg(tagRet, versaoRet, nfe ? QString() : QStringLiteral(" xmlns=\"%1\"").arg(nsDoc),
                                         nProt.isEmpty() || nfe ? QString() : QStringLiteral(" Id=\"ID%1\"").arg(nProt),
                                         VerAplic, cOrgao, QString::number(cStat), motivo, familia) +
                                chave +
                                QStringLiteral("</ch%1><tpEvento>%2</tpEvento><nSeqEvento>%3</nSeqEvento><dhRegEvento>"
                                               "%4</dhRegEvento>")
                                    .arg(familia, tipo, QString::number(seq), dh) +
                                (nProt.isEmpty() ? QString() : QStringLiteral("<nProt>%1</nProt>").arg(nProt)) +
                                QStringLiteral("</infEvento></%1>").arg(tagRet);
            retornos += ret;
            // A rejected event is still answered, but it is not stored and does not change the
            // document, so the same event can be sent again later.
            if (cStat != 135) continue;
            TEvento guardado;
            guardado.Tipo = tipo;
            guardado.Sequencia = seq;
            guardado.Protocolo = nProt;
            guardado.Versao = versaoRet;
            QString retComNs = ret;
            // Rewrites the opening tag up to, but not including, its first ">" so that the stored
            // return declares its own namespace.
            if (nfe)
                retComNs.replace(0, ret.indexOf(QLatin1Char('>')),
                                 QStringLiteral("<retEvento versao=\"%1\" xmlns=\"%2\"").arg(versaoRet, nsDoc));
            // The signed event comes first and its return second, as a later query will hand it
            // back.
            guardado.Processado = QStringLiteral("<procEvento%1 versao=\"%2\" xmlns=\"%3\">")
                                      .arg(familia, versaoRet, nsDoc) +
                                  SoltoSemDeclaracao(ev) + retComNs + QStringLiteral("</procEvento%1>").arg(familia);
            d->Eventos << guardado;
            // From now on a query shows this situation and the tests above use it to refuse
            // further events.
            if (cancelamento) d->Situacao = 101;
            else if (encerramento) d->Situacao = 132;
        }
        if (nfe) {
            resultado = QStringLiteral("nfeResultMsg");
            // The lot reports 128 even if all its events were rejected; each retEvento inside
            // carries its own result.
            conteudo = QStringLiteral("<retEnvEvento versao=\"%1\" xmlns=\"%2\"><idLote>%3</idLote><tpAmb>2</tpAmb>"
                                      "<verAplic>%4</verAplic><cOrgao>%5</cOrgao><cStat>128</cStat><xMotivo>Lote de "
                                      "evento processado</xMotivo>")
                           .arg(Atributo(raiz, "versao"), nsDoc, TextoDe(raiz, QStringLiteral("idLote")), VerAplic,
                                TextoDe(raiz, QStringLiteral("cOrgao"))) +
                       retornos + QStringLiteral("</retEnvEvento>");
        } else {
            resultado = familia.toLower() + QStringLiteral("RecepcaoEventoResult");
            conteudo = retornos;
        }
        break;
    }
    case TServico::Inutilizacao: {
        xmlNode* inf = Busca(raiz, QStringLiteral("infInut"));
        TInutilizacao inut;
        inut.Modelo = TextoDe(inf, QStringLiteral("mod")).toInt();
        inut.Serie = TextoDe(inf, QStringLiteral("serie")).toInt();
        inut.Inicio = TextoDe(inf, QStringLiteral("nNFIni")).toInt();
        inut.Fim = TextoDe(inf, QStringLiteral("nNFFin")).toInt();
        int cStat = 102;
        QString motivo = QStringLiteral("Inutilização de número homologado");
        // Two ranges overlap when each starts no later than the other ends. With 10 to 20
        // approved, 20 to 25 is refused (10 <= 25 and 20 <= 20), while 21 to 25 passes because 21
        // <= 20 is false.
        for (const TInutilizacao& i : e.inutilizacoes)
            if (i.Modelo == inut.Modelo && i.Serie == inut.Serie && i.Inicio <= inut.Fim && inut.Inicio <= i.Fim) {
                cStat = 563;
                motivo = QStringLiteral("Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização");
            }
        // Runs only if no range clashed and stops at the first authorised number inside the
        // requested range, both ends included.
        for (auto it = e.documentos.cbegin(); cStat == 102 && it != e.documentos.cend(); ++it) {
            const int n = it.key().mid(25, 9).toInt();
            if (it->Modelo == inut.Modelo && it.key().mid(22, 3).toInt() == inut.Serie && n >= inut.Inicio &&
                n <= inut.Fim) {
                cStat = 241;
                motivo = QStringLiteral("Rejeição: Um número da faixa já foi utilizado");
            }
        }
        // Only an approved range is stored, and it then makes Inutilizado() refuse its numbers
        // with 206.
        if (cStat == 102) {
            inut.Protocolo = e.NovoProtocolo(inut.Modelo);
            e.inutilizacoes << inut;
        }
        resultado = QStringLiteral("nfeResultMsg");
        // The request's fields are echoed as the text that came, not from the converted integers,
        // so their format is preserved.
        conteudo = QStringLiteral("<retInutNFe versao=\"%1\" xmlns=\"%2\"><infInut><tpAmb>2</tpAmb><verAplic>%3"
                                  "</verAplic><cStat>%4</cStat><xMotivo>%5</xMotivo><cUF>%6</cUF><ano>%7</ano>")
                       .arg(Atributo(raiz, "versao"), nsDoc, VerAplic, QString::number(cStat), motivo,
                            TextoDe(inf, QStringLiteral("cUF")), TextoDe(inf, QStringLiteral("ano"))) +
                   QStringLiteral("<CNPJ>%1</CNPJ><mod>%2</mod><serie>%3</serie><nNFIni>%4</nNFIni><nNFFin>%5</nNFFin>"
                                  "<dhRecbto>%6</dhRecbto>")
                       .arg(TextoDe(inf, QStringLiteral("CNPJ")), TextoDe(inf, QStringLiteral("mod")),
                            TextoDe(inf, QStringLiteral("serie")), TextoDe(inf, QStringLiteral("nNFIni")),
                            TextoDe(inf, QStringLiteral("nNFFin")), dh) +
                   (cStat == 102 ? QStringLiteral("<nProt>%1</nProt>").arg(inut.Protocolo) : QString()) +
                   QStringLiteral("</infInut></retInutNFe>");
        break;
    }
    case TServico::Desconhecido: break;
    }

    // A resposta passa pelo esquema oficial do retorno, quando há um: uma
    // resposta fora dele é falha desta autorizadora, e fica nas recusas.
    {
        TXml ret(conteudo.toUtf8());
        xmlNode* r = ret.Raiz();
        // A reply with no known schema is not checked. Errors go to the refusal list, but the
        // reply is still sent, so a test sees them only if it looks at Recusas().
        if (r && !EsquemaOficial(Nome(r), NameSpace(r), Atributo(r, "versao")).isEmpty()) {
            QString erros = ErrosDaResposta(conteudo, r);
            if (!erros.isEmpty())
                e.recusas << QStringLiteral("resposta da autorizadora <%1> fora do esquema: %2").arg(Nome(r), erros);
        }
    }
    TRespostaHttps resposta = Envelope(familia, resultado, conteudo);
    // Runs when the state has already changed, unlike the earlier hook: whatever it does to the
    // exchange, the document or event stays stored, as when an authority processes a request whose
    // answer gets lost.
    if (DepoisDeGravar) DepoisDeGravar(pedido, resposta);
    return resposta;
}

QString ConfereAssinaturasDoXml(const QString& xml)
{
    // Checks signatures in any XML text without the service or its state; empty means every listed
    // element was verified.
    TXml doc(xml.toUtf8());
    if (!doc.Raiz()) return QStringLiteral("XML mal formado");
    // The same names as in Atende; a new signed document type has to enter both lists.
    static const QStringList assinados{QStringLiteral("NFe"),   QStringLiteral("evento"), QStringLiteral("inutNFe"),
                                       QStringLiteral("CTe"),   QStringLiteral("CTeOS"),  QStringLiteral("MDFe"),
                                       QStringLiteral("eventoCTe"), QStringLiteral("eventoMDFe")};
    // Tested beforehand because a text with none of the listed elements would otherwise come back
    // as having no errors.
    if (!Busca(doc.Raiz(), QStringLiteral("Signature"))) return QStringLiteral("XML sem assinatura");
    return ConfereAssinaturas(doc.Raiz(), assinados);
}
