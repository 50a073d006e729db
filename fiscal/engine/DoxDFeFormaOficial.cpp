#include "fiscal/engine/DoxDFeFormaOficial.h"
#include "fiscal/engine/DoxDFeFormaDistribuida.h"

#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxDFeXsLibXml2.h"
#include "fiscal/engine/DoxXmlDocument.h"
#include "platform/PastaPrograma.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <vector>

#include <libxml/tree.h>

namespace {

// Uma forma oficial: o elemento raiz e o schema dele (o nome do arquivo sem
// a versão, como no pacote oficial).
struct TFormaOficial {
    const char* Raiz;
    const char* Schema;
};

struct TPacoteOficial {
    const char* Pasta; // a pasta do tipo dentro de "Schemas"
    const char* Nome;  // como o usuário conhece o documento
    std::vector<TFormaOficial> Formas;
};

const TPacoteOficial& Pacote(TTipoArquivoDFe tipo)
{
    static const TPacoteOficial nfe{"NFe",
                                    "NF-e/NFC-e",
                                    {{"nfeProc", "procNFe"}, {"NFe", "nfe"}, {"procEventoNFe", "procEventoNFe"}}};
    static const TPacoteOficial cte{"CTe",
                                    "CT-e",
                                    {{"cteProc", "procCTe"},
                                     {"cteOSProc", "procCTeOS"},
                                     {"cteSimpProc", "procCTeSimp"},
                                     {"GTVeProc", "procGTVe"},
                                     {"CTe", "cte"},
                                     {"CTeOS", "cteOS"},
                                     {"CTeSimp", "cteSimp"},
                                     {"GTVe", "GTVe"},
                                     {"procEventoCTe", "procEventoCTe"}}};
    static const TPacoteOficial mdfe{
        "MDFe", "MDF-e", {{"mdfeProc", "procMDFe"}, {"MDFe", "mdfe"}, {"procEventoMDFe", "procEventoMDFe"}}};
    switch (tipo) {
    case TTipoArquivoDFe::CTe: return cte;
    case TTipoArquivoDFe::MDFe: return mdfe;
    case TTipoArquivoDFe::NFe: break;
    }
    return nfe;
}

// O que o programa importa do pacote, dito como o usuário conhece.
QString Esperados(const TPacoteOficial& pacote)
{
    const QString pasta = QLatin1String(pacote.Pasta);
    if (pacote.Formas.front().Raiz == QLatin1String("resNFe"))
        return QStringLiteral("da distribuição o programa lê a nota processada, o resumo dela, o resumo de um "
                              "evento e o evento processado");
    if (pasta == QLatin1String("CTe"))
        return QStringLiteral("o arquivo é de outro tipo de documento: o programa importa o CT-e e o CT-e OS, "
                              "assinados ou com o protocolo da SEFAZ, e os eventos deles");
    if (pasta == QLatin1String("MDFe"))
        return QStringLiteral("o arquivo é de outro tipo de documento: o programa importa o MDF-e, assinado ou com o "
                              "protocolo da SEFAZ, e os eventos dele");
    return QStringLiteral("o arquivo é de outro tipo de documento: o programa importa a NF-e e a NFC-e, assinadas ou "
                          "com o protocolo da SEFAZ, e os eventos delas");
}

// A raiz do texto: o nome qualificado, o nome local, o namespace e a versão
// do leiaute (o atributo versao da raiz, ou o do primeiro elemento abaixo
// dela, como no documento sozinho, que a traz no elemento assinado).
struct TRaiz {
    QString Qualificado, Nome, Namespace, Versao;
    QString Erro; // o texto não chegou a mostrar a raiz
};


// A pasta dos schemas do tipo ("Schemas/NFe") a partir da pasta de schemas
// das configurações, a mesma da emissão: ela pode apontar para a raiz
// "Schemas", para a pasta do tipo ou para o pacote de uma versão (o valor
// antigo era um só para todos os tipos). Sem a pasta do tipo nela, nem acima
// dela, vale a que o programa leva, como na emissão.
QString PastaDoTipo(const TPacoteOficial& pacote, const QString& configurada)
{
    const QString tipo = QLatin1String(pacote.Pasta);
    QString p = configurada.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty()) p = QStringLiteral("Schemas");
    if (p.startsWith(QLatin1String("./"))) p.remove(0, 2);
    const bool absoluta = p.startsWith(QLatin1Char('/')) || (p.size() >= 2 && p.at(1) == QLatin1Char(':'));
    const QString dita = QDir::cleanPath(absoluta ? p : QDir(PastaPrograma()).filePath(p));
    QDir acima(dita);
    for (int nivel = 0; nivel < 4; ++nivel) {
        if (acima.dirName().compare(tipo, Qt::CaseInsensitive) == 0 && acima.exists()) return acima.absolutePath();
        for (const QString& nome : {tipo, tipo.toLower()})
            if (QFileInfo(acima.filePath(nome)).isDir()) return acima.filePath(nome);
        if (!acima.cdUp()) break;
    }
    const QString doPrograma = QDir(PastaPrograma()).filePath(QStringLiteral("Schemas/") + tipo);
    return QFileInfo(doPrograma).isDir() ? doPrograma : dita;
}

// As pastas dos pacotes do tipo, a mais nova primeiro.
QStringList PastasDoTipo(const TPacoteOficial& pacote, const QString& configurada)
{
    const QDir pasta(PastaDoTipo(pacote, configurada));
    QStringList r;
    const QStringList subpastas = pasta.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& sub : subpastas) r << pasta.filePath(sub);
    r << pasta.path();
    return r;
}

// As versões de que o programa traz o schema da forma ("4.00, 3.10").
QString VersoesComSchema(const TPacoteOficial& pacote, const TFormaOficial& forma, const QString& configurada)
{
    const QString prefixo = QLatin1String(forma.Schema) + QStringLiteral("_v");
    QStringList versoes;
    for (const QString& pasta : PastasDoTipo(pacote, configurada))
        for (const QString& arquivo : QDir(pasta).entryList({prefixo + QStringLiteral("*.xsd")}, QDir::Files)) {
            const QString v = arquivo.mid(prefixo.size()).chopped(4);
            if (!versoes.contains(v)) versoes << v;
        }
    versoes.sort();
    std::reverse(versoes.begin(), versoes.end());
    return versoes.join(QStringLiteral(", "));
}

// "<a>", "<a> ou <b>", "<a>, <b> ou <c>" dos nomes "{ns}a, {ns}b" da
// mensagem do leitor de XML.
QString NomesEsperados(const QString& lista)
{
    QStringList nomes;
    for (QString nome : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        nome = nome.trimmed();
        nome.remove(QRegularExpression(QStringLiteral("^\\{[^}]*\\}")));
        if (!nome.isEmpty()) nomes << QStringLiteral("<%1>").arg(nome);
    }
    if (nomes.isEmpty()) return QString();
    const QString ultimo = nomes.takeLast();
    return nomes.isEmpty() ? ultimo : nomes.join(QStringLiteral(", ")) + QStringLiteral(" ou ") + ultimo;
}

// A mensagem do leitor de XML sobre o schema dita em português, com o que
// foi achado (o elemento, o namespace dele quando não é o do tipo, o valor);
// a que não se conhece diz só o lugar: nada do texto em inglês do leitor.
QString MotivoDoSchema(const QString& erro, const QString& nsTipo)
{
    static const QRegularExpression elemento(
        QStringLiteral("^Element '(?:\\{([^}]*)\\})?([^']+)'(?:, attribute '([^']+)')?:\\s*(.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = elemento.match(erro);
    if (!m.hasMatch()) return QStringLiteral("o conteúdo do arquivo não é o que o schema pede");
    const QString ns = m.captured(1), nome = m.captured(2), atributo = m.captured(3);
    const QString resto = m.captured(4).trimmed();
    const QString achado = ns.isEmpty() || ns == nsTipo || ns == QLatin1String("http://www.w3.org/2000/09/xmldsig#")
                               ? QStringLiteral("<%1>").arg(nome)
                               : QStringLiteral("<%1> do namespace \"%2\"").arg(nome, ns);
    static const QRegularExpression esperado(QStringLiteral("Expected is (?:one of )?\\(\\s*(.*?)\\s*\\)"));
    const QString esperados = NomesEsperados(esperado.match(resto).captured(1));
    if (resto.startsWith(QLatin1String("This element is not expected")))
        return esperados.isEmpty()
                   ? QStringLiteral("o elemento %1 não é permitido onde está").arg(achado)
                   : QStringLiteral("o elemento %1 não é permitido onde está; ali o schema pede %2").arg(achado, esperados);
    if (resto.startsWith(QLatin1String("Missing child element"))) {
        // A assinatura entre os esperados: o que falta é ela (o outro, como o
        // <infNFeSupl> da NFC-e, é opcional para o schema).
        if (esperados.contains(QLatin1String("<Signature>")))
            return QStringLiteral("falta em %1 a assinatura (o elemento <Signature>)").arg(achado);
        return QStringLiteral("falta em %1 o elemento %2")
            .arg(achado, esperados.isEmpty() ? QStringLiteral("que o schema pede") : esperados);
    }
    const QString de = atributo.isEmpty() ? achado : QStringLiteral("o atributo %1 de %2").arg(atributo, achado);
    const QString em = atributo.isEmpty() ? QStringLiteral("em ") + achado
                                          : QStringLiteral("no atributo %1 de %2").arg(atributo, achado);
    static const QRegularExpression valor(QStringLiteral("The value '([^']*)'|^'([^']*)' is not a valid value"));
    const QRegularExpressionMatch v = valor.match(resto);
    const QString texto = (v.captured(1) + v.captured(2)).left(60);
    if (resto.contains(QLatin1String("[facet 'pattern']")))
        return QStringLiteral("o valor \"%1\" %2 não segue o formato que o schema pede").arg(texto, em);
    if (resto.contains(QLatin1String("[facet 'enumeration']")))
        return QStringLiteral("o valor \"%1\" %2 não é um dos que o schema aceita").arg(texto, em);
    static const QRegularExpression tamanho(
        QStringLiteral("has a length of '(\\d+)'.*(maximum|minimum) length of '(\\d+)'"));
    if (const QRegularExpressionMatch t = tamanho.match(resto); t.hasMatch())
        return QStringLiteral("o texto %1 tem %2 caractere(s), e o schema aceita no %3 %4")
            .arg(em, t.captured(1),
                 t.captured(2) == QLatin1String("maximum") ? QStringLiteral("máximo") : QStringLiteral("mínimo"),
                 t.captured(3));
    if (resto.contains(QLatin1String("[facet 'maxLength']")) || resto.contains(QLatin1String("[facet 'minLength']")) ||
        resto.contains(QLatin1String("[facet 'length']")))
        return QStringLiteral("o texto \"%1\" %2 não tem o tamanho que o schema pede").arg(texto, em);
    if (resto.contains(QLatin1String("is not a valid value")))
        return QStringLiteral("o valor \"%1\" %2 não é válido para o schema").arg(texto, em);
    static const QRegularExpression atributoFalta(QStringLiteral("The attribute '([^']+)' is required but missing"));
    if (const QRegularExpressionMatch a = atributoFalta.match(resto); a.hasMatch())
        return QStringLiteral("falta em %1 o atributo %2").arg(achado, a.captured(1));
    if (resto.contains(QLatin1String("is not allowed")))
        return QStringLiteral("%1 não é permitido pelo schema").arg(de);
    if (resto.contains(QLatin1String("[facet 'maxInclusive']")) || resto.contains(QLatin1String("[facet 'minInclusive']")) ||
        resto.contains(QLatin1String("[facet 'maxExclusive']")) || resto.contains(QLatin1String("[facet 'minExclusive']")))
        return QStringLiteral("o valor \"%1\" %2 está fora da faixa que o schema aceita").arg(texto, em);
    if (resto.contains(QLatin1String("[facet 'totalDigits']")) || resto.contains(QLatin1String("[facet 'fractionDigits']")))
        return QStringLiteral("o valor \"%1\" %2 tem mais dígitos do que o schema aceita").arg(texto, em);
    if (resto.contains(QLatin1String("Character content other than whitespace is not allowed")))
        return QStringLiteral("%1 traz texto solto, onde o schema só aceita elementos").arg(achado);
    if (resto.contains(QLatin1String("Element content is not allowed")))
        return QStringLiteral("%1 traz elementos, onde o schema só aceita texto").arg(achado);
    // o resto das mensagens do leitor: o lugar, sem o texto em inglês
    return QStringLiteral("o conteúdo de %1 não é o que o schema pede").arg(de);
}

} // namespace

namespace {

// A raiz da árvore: o nome como escrito, o nome local, o namespace e a versão
// do leiaute (o atributo versao da raiz, ou o do primeiro elemento abaixo
// dela, como no documento sozinho, que a traz no elemento assinado).
TRaiz RaizDaArvore(_xmlDoc* doc)
{
    TRaiz r;
    const xmlNode* raiz = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!raiz) {
        r.Erro = QStringLiteral("o arquivo não traz nenhum elemento XML");
        return r;
    }
    auto texto = [](const xmlChar* c) { return c ? QString::fromUtf8(reinterpret_cast<const char*>(c)) : QString(); };
    auto versao = [&texto](const xmlNode* n) {
        xmlChar* v = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>("versao"));
        const QString t = texto(v).trimmed();
        if (v) xmlFree(v);
        return t;
    };
    r.Nome = texto(raiz->name);
    r.Qualificado = raiz->ns && raiz->ns->prefix ? texto(raiz->ns->prefix) + QLatin1Char(':') + r.Nome : r.Nome;
    r.Namespace = raiz->ns ? texto(raiz->ns->href) : QString();
    r.Versao = versao(raiz);
    if (r.Versao.isEmpty())
        for (const xmlNode* n = raiz->children; n; n = n->next)
            if (n->type == XML_ELEMENT_NODE) {
                r.Versao = versao(n);
                break;
            }
    return r;
}

// O motivo da leitura do texto que falhou (frase sem ponto final): a DTD
// recusada, mais de um documento no arquivo, ou o erro do leitor.
QString MotivoDaLeitura(const QString& erro)
{
    if (erro.contains(MensagemXmlComDTD())) return MensagemXmlComDTD();
    QString causa = erro.section(QStringLiteral("-->"), 1).trimmed();
    // " código - mensagem": a mensagem do leitor, dita em português
    causa.remove(QRegularExpression(QStringLiteral("^\\d+\\s*-\\s*")));
    if (causa.contains(QLatin1String("Extra content at the end of the document")))
        return QStringLiteral("o arquivo traz mais de um documento depois do primeiro; importe um documento por "
                              "arquivo");
    struct TTraducao {
        const char* padrao;
        const char* frase;
    };
    static const TTraducao traducoes[] = {
        {"^Opening and ending tag mismatch: (\\S+) line (\\d+) and (\\S+)",
         "a marca <%1> (linha %2) é fechada por </%3>"},
        {"^Premature end of data in tag (\\S+) line (\\d+)",
         "o arquivo termina antes de fechar a marca <%1> (aberta na linha %2): está cortado"},
        {"^Document is empty", "o arquivo está vazio"},
        {"^Start tag expected", "o arquivo não começa por um elemento XML"},
        {"^Input is not proper UTF-8", "o texto tem bytes que não são da codificação que ele declara"},
        {"^Namespace prefix (\\S+) on (\\S+) is not defined", "o prefixo \"%1\" de <%2> não foi declarado"},
        {"^Attribute (\\S+) redefined", "o atributo %1 aparece duas vezes no mesmo elemento"},
        {"^Entity '([^']+)' not defined", "a entidade &%1; não existe no XML"},
        {"(?:EntityRef: expecting ';'|xmlParseEntityRef: no name)",
         "um \"&\" solto no texto (no XML ele se escreve &amp;)"},
        {"(?:out of allowed range|invalid xmlChar value|PCDATA invalid Char)",
         "um caractere que o XML não permite"},
        {"(?:AttValue|attributes construct error|Couldn't find end of Start Tag|StartTag|EndTag|expected '>')",
         "uma marca mal escrita (um \"<\", um \">\" ou as aspas de um atributo)"},
    };
    for (const TTraducao& t : traducoes) {
        const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8(t.padrao)).match(causa);
        if (!m.hasMatch()) continue;
        QString frase = QString::fromUtf8(t.frase);
        for (int i = 1; i <= m.lastCapturedIndex(); ++i) frase = frase.arg(m.captured(i));
        return QStringLiteral("não é um XML legível: %1").arg(frase);
    }
    return QStringLiteral("não é um XML legível: o texto não segue as regras de escrita do XML");
}

} // namespace

void TLiberaArvoreDeFora::operator()(_xmlDoc* d) const
{
    if (d) xmlFreeDoc(d);
}

TArvoreDeFora LeArquivoDeFora(const QString& texto, QString& motivo)
{
    motivo.clear();
    // O leitor de XML não lê um documento deste tamanho (sem a opção de
    // entradas enormes): a causa é o tamanho, seja qual for o conteúdo.
    constexpr qsizetype limiteLeitorXml = 10000000;
    if (const qsizetype bytes = texto.toUtf8().size(); bytes > limiteLeitorXml) {
        motivo = QStringLiteral("o arquivo tem %1 bytes e passa do limite do leitor de XML para um documento (%2 bytes)")
                     .arg(bytes)
                     .arg(limiteLeitorXml);
        return nullptr;
    }
    QString erro;
    TArvoreDeFora arvore(LerXmlDeFora(texto, erro));
    if (!arvore || !xmlDocGetRootElement(arvore.get())) {
        motivo = MotivoDaLeitura(erro);
        return nullptr;
    }
    return arvore;
}

QString TextoDaRaiz(_xmlDoc* doc, const QString& texto)
{
    xmlNode* raiz = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!raiz) return QString();
    if (doc->children == raiz && !raiz->next) {
        QString r = texto.trimmed();
        if (r.startsWith(QLatin1String("<?xml"))) r = r.mid(r.indexOf(QLatin1String("?>")) + 2).trimmed();
        return r;
    }
    xmlBuffer* buffer = xmlBufferCreate();
    if (!buffer) return QString();
    xmlNodeDump(buffer, doc, raiz, 0, 0);
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return r;
}

namespace {

// Os documentos que a distribuição de DF-e entrega da NF-e (o docZip
// desempacotado): o resumo da nota, a nota processada, o resumo do evento e o
// evento processado, cada um no schema do pacote da distribuição.
const TPacoteOficial& PacoteDistribuicao()
{
    static const TPacoteOficial distribuicao{"NFe",
                                             "documento da distribuição de DF-e",
                                             {{"resNFe", "resNFe"},
                                              {"nfeProc", "procNFe"},
                                              {"resEvento", "resEvento"},
                                              {"procEventoNFe", "procEventoNFe"}}};
    return distribuicao;
}

QString ConfereFormaDoPacote(_xmlDoc* doc, const TPacoteOficial& pacote, const QString& ns,
                             const QString& pastaSchemas);

} // namespace

QString ConfereFormaOficialDaArvore(_xmlDoc* doc, TTipoArquivoDFe tipo, const QString& pastaSchemas)
{
    return ConfereFormaDoPacote(doc, Pacote(tipo), NamespaceDFe(tipo), pastaSchemas);
}

QString ConfereFormaDistribuidaDaArvore(_xmlDoc* doc, const QString& pastaSchemas)
{
    return ConfereFormaDoPacote(doc, PacoteDistribuicao(), NamespaceDFe(TTipoArquivoDFe::NFe), pastaSchemas);
}

namespace {

QString ConfereFormaDoPacote(_xmlDoc* doc, const TPacoteOficial& pacote, const QString& ns,
                             const QString& pastaSchemas)
{
    const TRaiz raiz = RaizDaArvore(doc);
    if (!raiz.Erro.isEmpty()) return raiz.Erro;

    const TFormaOficial* forma = nullptr;
    for (const TFormaOficial& f : pacote.Formas)
        if (raiz.Nome == QLatin1String(f.Raiz)) forma = &f;
    if (!forma)
        return QStringLiteral("o arquivo começa por <%1>, que não é uma forma de %2 que o programa importa (%3)")
            .arg(raiz.Qualificado, QLatin1String(pacote.Nome), Esperados(pacote));
    if (raiz.Namespace != ns)
        return QStringLiteral("o arquivo começa por <%1> no namespace \"%2\", e não no da %3 (\"%4\")")
            .arg(raiz.Qualificado, raiz.Namespace, QLatin1String(pacote.Nome), ns);

    // A versão vira parte do nome do arquivo do schema: só dígitos e ponto.
    static const QRegularExpression formatoVersao(QStringLiteral("^\\d{1,2}\\.\\d{2}$"));
    if (raiz.Versao.isEmpty())
        return QStringLiteral("<%1> não diz a versão do leiaute (o atributo versao)").arg(raiz.Qualificado);
    if (!formatoVersao.match(raiz.Versao).hasMatch())
        return QStringLiteral("<%1> diz a versão de leiaute \"%2\", que não é uma versão (como 4.00)")
            .arg(raiz.Qualificado, raiz.Versao.left(20));
    const QString nomeSchema = QLatin1String(forma->Schema) + QStringLiteral("_v") + raiz.Versao + QStringLiteral(".xsd");
    QString arquivoSchema;
    for (const QString& pasta : PastasDoTipo(pacote, pastaSchemas)) {
        const QString candidato = QDir(pasta).filePath(nomeSchema);
        if (QFileInfo(candidato).isFile()) {
            arquivoSchema = candidato;
            break;
        }
    }
    if (arquivoSchema.isEmpty()) {
        const QString versoes = VersoesComSchema(pacote, *forma, pastaSchemas);
        if (versoes.isEmpty())
            return QStringLiteral("<%1> é da versão %2 do leiaute, e a pasta de schemas das configurações (%3) não tem "
                                  "nenhum schema de <%1>; confira a pasta em Configurações > Fiscal > Local Schemas")
                .arg(raiz.Qualificado, raiz.Versao, QDir::toNativeSeparators(PastaDoTipo(pacote, pastaSchemas)));
        return QStringLiteral("<%1> é da versão %2 do leiaute, de que o programa não traz o schema (%3 %4)")
            .arg(raiz.Qualificado, raiz.Versao,
                 versoes.contains(QLatin1Char(',')) ? QStringLiteral("traz o das versões")
                                                    : QStringLiteral("traz o da versão"),
                 versoes);
    }

    QString erro;
    try {
        TDFeSSL ssl;
        ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        auto* xs = dynamic_cast<TDFeSSLXmlSignLibXml2*>(ssl.SSLXmlSignClass());
        if (!xs) return QStringLiteral("o arquivo não pôde ser conferido com o schema oficial");
        if (xs->ValidarArvore(doc, arquivoSchema, erro)) return QString();
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    erro = erro.trimmed();
    // " --> código - mensagem": a mensagem, sem o código
    if (erro.startsWith(QStringLiteral("-->"))) erro = erro.mid(3).trimmed();
    erro.remove(QRegularExpression(QStringLiteral("^\\d+\\s*-\\s*")));
    erro = erro.trimmed();
    while (erro.endsWith(QLatin1Char('.'))) erro.chop(1);
    erro = erro.isEmpty() ? QStringLiteral("o leitor de XML não disse o motivo") : MotivoDoSchema(erro, ns);
    return QStringLiteral("o arquivo não segue o schema oficial de <%1> versão %2 (%3): %4")
        .arg(raiz.Qualificado, raiz.Versao, nomeSchema, erro);
}

} // namespace
