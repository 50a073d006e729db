#include "fiscal/engine/DoxDFeFormas.h"

#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/engine/DoxXmlDocument.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <libxml/tree.h>

namespace {

TFormaDFe Forma(const char* involucro, const char* documento, const char* protocolo, const char* inf)
{
    return {QString::fromLatin1(involucro), QString::fromLatin1(documento), QString::fromLatin1(protocolo),
            QString::fromLatin1(inf)};
}

} // namespace

QString NamespaceDFe(TTipoArquivoDFe tipo)
{
    switch (tipo) {
    case TTipoArquivoDFe::CTe: return QStringLiteral("http://www.portalfiscal.inf.br/cte");
    case TTipoArquivoDFe::MDFe: return QStringLiteral("http://www.portalfiscal.inf.br/mdfe");
    case TTipoArquivoDFe::NFe: break;
    }
    return QStringLiteral("http://www.portalfiscal.inf.br/nfe");
}

const std::vector<TFormaDFe>& FormasDFe(TTipoArquivoDFe tipo)
{
    // A forma oficial primeiro; depois a antiga, que ainda se acha em
    // arquivos guardados.
    static const std::vector<TFormaDFe> nfe{Forma("nfeProc", "NFe", "protNFe", "infNFe"),
                                            Forma("procNFe", "NFe", "protNFe", "infNFe")};
    static const std::vector<TFormaDFe> cte{
        Forma("cteProc", "CTe", "protCTe", "infCte"),         Forma("procCTe", "CTe", "protCTe", "infCte"),
        Forma("cteOSProc", "CTeOS", "protCTe", "infCte"),     Forma("procCTeOS", "CTeOS", "protCTe", "infCte"),
        Forma("cteSimpProc", "CTeSimp", "protCTe", "infCte"), Forma("procCTeSimp", "CTeSimp", "protCTe", "infCte"),
        Forma("GTVeProc", "GTVe", "protCTe", "infCte"),       Forma("procGTVe", "GTVe", "protCTe", "infCte"),
    };
    static const std::vector<TFormaDFe> mdfe{Forma("mdfeProc", "MDFe", "protMDFe", "infMDFe"),
                                             Forma("MDFeProc", "MDFe", "protMDFe", "infMDFe"),
                                             Forma("procMDFe", "MDFe", "protMDFe", "infMDFe")};
    switch (tipo) {
    case TTipoArquivoDFe::CTe: return cte;
    case TTipoArquivoDFe::MDFe: return mdfe;
    case TTipoArquivoDFe::NFe: break;
    }
    return nfe;
}

const TFormaDFe* FormaDoInvolucro(TTipoArquivoDFe tipo, const QString& nome)
{
    for (const TFormaDFe& f : FormasDFe(tipo))
        if (f.Involucro == nome) return &f;
    return nullptr;
}

const TFormaDFe* FormaDoDocumento(TTipoArquivoDFe tipo, const QString& nome)
{
    for (const TFormaDFe& f : FormasDFe(tipo))
        if (f.Documento == nome) return &f;
    return nullptr;
}

const TFormaDFe* FormaDaRaiz(TTipoArquivoDFe tipo, const TDoxXmlNode* raiz)
{
    if (!raiz) return nullptr;
    const QString nome = raiz->Name(), local = raiz->LocalName();
    if (nome == local) return FormaDoInvolucro(tipo, nome);
    const _xmlNode* no = raiz->XmlNode();
    const QString ns = no && no->ns && no->ns->href ? QString::fromUtf8(reinterpret_cast<const char*>(no->ns->href))
                                                    : QString();
    return ns == NamespaceDFe(tipo) ? FormaDoInvolucro(tipo, local) : nullptr;
}

std::vector<TTrechoDFe> DocumentosDoTexto(const QString& texto, TTipoArquivoDFe tipo)
{
    std::vector<TTrechoDFe> achados;
    // O texto é lido dentro de um elemento de fora, para que vários
    // documentos seguidos sejam um XML só; as declarações XML (a do início e
    // as dos documentos juntados) viram espaços do mesmo tamanho, e as
    // posições de um valem no outro.
    QString lido = texto;
    static const QRegularExpression declaracao(QStringLiteral("<\\?xml\\s[^>]*\\?>"));
    for (auto i = declaracao.globalMatch(texto); i.hasNext();) {
        const QRegularExpressionMatch m = i.next();
        lido.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), QLatin1Char(' ')));
    }
    if (lido.startsWith(QChar(0xFEFF))) lido[0] = QLatin1Char(' ');
    const QString abre = QStringLiteral("<textoDFe>");
    const QString inteiro = abre + lido + QStringLiteral("</textoDFe>");
    QXmlStreamReader r(inteiro);

    const TFormaDFe* forma = nullptr;
    bool involucro = false;
    qsizetype inicio = -1;
    int profundidade = 0, profundidadeDoAchado = 0;
    while (!r.atEnd()) {
        const qsizetype antes = qsizetype(r.characterOffset());
        r.readNext();
        if (r.isDTD()) throw EDoxXmlException(MensagemXmlComDTD());
        if (r.hasError()) {
            // o texto acabou com um elemento aberto (cortado): valem os que
            // se fecharam antes; outro erro é do próprio texto
            if (qsizetype(r.characterOffset()) > abre.size() + lido.size()) break;
            throw EDoxXmlException(r.errorString());
        }
        if (r.isStartElement()) {
            ++profundidade;
            // Só os elementos do primeiro nível do texto: abaixo de uma raiz
            // que não é de nenhuma forma do tipo não se procura documento.
            if (forma || profundidade != 2) continue;
            const QString nome = r.name().toString();
            involucro = true;
            forma = FormaDoInvolucro(tipo, nome);
            if (!forma) {
                involucro = false;
                forma = FormaDoDocumento(tipo, nome);
            }
            if (forma) {
                // a leitura já passou do "<" quando o elemento vem depois de
                // um texto: o início é o último "<" até ali, o da abertura
                const qsizetype abertura = inteiro.lastIndexOf(QLatin1Char('<'), antes);
                const QString qualificado = r.qualifiedName().toString();
                inicio = abertura >= 0 && inteiro.mid(abertura + 1, qualificado.size()) == qualificado
                             ? abertura - abre.size()
                             : -1;
                profundidadeDoAchado = profundidade;
            }
        } else if (r.isEndElement()) {
            if (forma && profundidade == profundidadeDoAchado) {
                const qsizetype fim = qsizetype(r.characterOffset()) - abre.size();
                // a leitura deu as posições do elemento no próprio texto
                if (inicio >= 0 && fim <= texto.size() && fim > inicio && texto.at(fim - 1) == QLatin1Char('>'))
                    achados.push_back({forma, involucro, texto.mid(inicio, fim - inicio)});
                forma = nullptr;
            }
            --profundidade;
        }
    }
    return achados;
}
