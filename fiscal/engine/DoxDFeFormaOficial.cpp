#include "fiscal/engine/DoxDFeFormaOficial.h"

#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxDFeXsLibXml2.h"
#include "fiscal/engine/DoxXmlDocument.h"
#include "platform/PastaPrograma.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <exception>
#include <vector>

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

// "<nfeProc>, <NFe> ou <procEventoNFe>".
QString Esperados(const TPacoteOficial& pacote)
{
    QStringList nomes;
    for (const TFormaOficial& f : pacote.Formas) nomes << QStringLiteral("<%1>").arg(QLatin1String(f.Raiz));
    const QString ultimo = nomes.takeLast();
    return nomes.isEmpty() ? ultimo : nomes.join(QStringLiteral(", ")) + QStringLiteral(" ou ") + ultimo;
}

// A raiz do texto: o nome qualificado, o nome local, o namespace e a versão
// do leiaute (o atributo versao da raiz, ou o do primeiro elemento abaixo
// dela, como no documento sozinho, que a traz no elemento assinado).
struct TRaiz {
    QString Qualificado, Nome, Namespace, Versao;
    QString Erro; // o texto não chegou a mostrar a raiz
};

TRaiz LeRaiz(const QString& texto)
{
    TRaiz r;
    QXmlStreamReader leitor(texto);
    int profundidade = 0;
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isDTD()) {
            r.Erro = MensagemXmlComDTD();
            return r;
        }
        if (leitor.hasError()) break;
        if (!leitor.isStartElement()) continue;
        ++profundidade;
        const QString versao = leitor.attributes().value(QStringLiteral("versao")).toString().trimmed();
        if (profundidade == 1) {
            r.Qualificado = leitor.qualifiedName().toString();
            r.Nome = leitor.name().toString();
            r.Namespace = leitor.namespaceUri().toString();
            r.Versao = versao;
            if (!r.Versao.isEmpty()) return r;
        } else {
            r.Versao = versao;
            return r;
        }
    }
    if (r.Nome.isEmpty()) {
        const QString erro = leitor.errorString().trimmed();
        r.Erro = erro.isEmpty() ? QStringLiteral("o arquivo não traz nenhum elemento XML")
                                : QStringLiteral("o arquivo não pôde ser lido como XML (%1, linha %2)")
                                      .arg(erro)
                                      .arg(leitor.lineNumber());
    }
    return r;
}

// As pastas dos pacotes do tipo, a mais nova primeiro.
QStringList PastasDoTipo(const TPacoteOficial& pacote)
{
    const QDir pasta(QDir(PastaPrograma()).filePath(QStringLiteral("Schemas/") + QLatin1String(pacote.Pasta)));
    QStringList r;
    const QStringList subpastas = pasta.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& sub : subpastas) r << pasta.filePath(sub);
    r << pasta.path();
    return r;
}

// As versões de que o programa traz o schema da forma ("4.00, 3.10").
QString VersoesComSchema(const TPacoteOficial& pacote, const TFormaOficial& forma)
{
    const QString prefixo = QLatin1String(forma.Schema) + QStringLiteral("_v");
    QStringList versoes;
    for (const QString& pasta : PastasDoTipo(pacote))
        for (const QString& arquivo : QDir(pasta).entryList({prefixo + QStringLiteral("*.xsd")}, QDir::Files)) {
            const QString v = arquivo.mid(prefixo.size()).chopped(4);
            if (!versoes.contains(v)) versoes << v;
        }
    versoes.sort();
    std::reverse(versoes.begin(), versoes.end());
    return versoes.isEmpty() ? QStringLiteral("nenhuma") : versoes.join(QStringLiteral(", "));
}

} // namespace

QString ConfereFormaOficial(const QString& texto, TTipoArquivoDFe tipo)
{
    // O leitor de XML não lê um documento deste tamanho (sem a opção de
    // entradas enormes): a causa é o tamanho, seja qual for o conteúdo.
    constexpr qsizetype limiteLeitorXml = 10000000;
    if (const qsizetype bytes = texto.toUtf8().size(); bytes > limiteLeitorXml)
        return QStringLiteral("o arquivo tem %1 bytes e passa do limite do leitor de XML para um documento (%2 bytes)")
            .arg(bytes)
            .arg(limiteLeitorXml);
    const TPacoteOficial& pacote = Pacote(tipo);
    const TRaiz raiz = LeRaiz(texto);
    if (!raiz.Erro.isEmpty()) return raiz.Erro;

    const TFormaOficial* forma = nullptr;
    for (const TFormaOficial& f : pacote.Formas)
        if (raiz.Nome == QLatin1String(f.Raiz)) forma = &f;
    if (!forma)
        return QStringLiteral("o arquivo começa por <%1>, que não é uma forma de %2 que o programa importa; esperado %3")
            .arg(raiz.Qualificado, QLatin1String(pacote.Nome), Esperados(pacote));
    const QString ns = NamespaceDFe(tipo);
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
    for (const QString& pasta : PastasDoTipo(pacote)) {
        const QString candidato = QDir(pasta).filePath(nomeSchema);
        if (QFileInfo(candidato).isFile()) {
            arquivoSchema = candidato;
            break;
        }
    }
    if (arquivoSchema.isEmpty())
        return QStringLiteral("<%1> é da versão %2 do leiaute, de que o programa não traz o schema (traz o das versões "
                              "%3)")
            .arg(raiz.Qualificado, raiz.Versao, VersoesComSchema(pacote, *forma));

    QString erro;
    try {
        TDFeSSL ssl;
        ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        auto* xs = dynamic_cast<TDFeSSLXmlSignLibXml2*>(ssl.SSLXmlSignClass());
        if (!xs) return QStringLiteral("o arquivo não pôde ser conferido com o schema oficial");
        if (xs->Validar(texto, arquivoSchema, erro)) return QString();
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    erro = erro.trimmed();
    // o texto nem chegou a ser lido inteiro (cortado, ou mal formado adiante)
    if (erro.startsWith(QStringLiteral("Erro: Falha ao interpretar o XML"))) {
        const QString causa = erro.section(QStringLiteral("-->"), 1).trimmed();
        if (causa.contains(QLatin1String("Extra content at the end of the document")))
            return QStringLiteral("o arquivo traz mais de um documento (%1); importe um documento por arquivo").arg(causa);
        return QStringLiteral("não é um XML legível (%1)").arg(causa);
    }
    if (erro.startsWith(QStringLiteral("-->"))) erro = erro.mid(3).trimmed();
    while (erro.endsWith(QLatin1Char('.'))) erro.chop(1);
    if (erro.isEmpty()) erro = QStringLiteral("erro sem descrição do leitor de XML");
    return QStringLiteral("o arquivo não segue o schema oficial de <%1> versão %2 (%3): %4")
        .arg(raiz.Qualificado, raiz.Versao, nomeSchema, erro);
}
