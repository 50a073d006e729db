/*
 * Joins a CT-e document and its authorisation protocol into one processed XML. When neither text
 * is supplied, GerarXML loads the document from disk and obtains the protocol from one of three
 * sources: the object's own fields, a receipt response or a status response. The helpers report
 * problems through Gerador.ListaDeAlertas, and the final text is assembled only if that list is
 * still empty. The key taken from the document links the steps: it selects the protocol in a
 * receipt and later decides which root element is written.
 */
#include "fiscal/cte/pcteProcCTe.h"

#include "fiscal/cte/pcteConversaoCTe.h"
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/engine/pcnLeitor.h"
#include "fiscal/engine/pcnProcDFe.h"

#include <QFile>
#include <QRegularExpression>

namespace cte {

namespace {

const QString ARQUIVO_NAO_ENCONTRADO = QStringLiteral("Arquivo não encontrado");

// Only the value is escaped; the tag goes in as given, so it must already be a valid element name.
QString Elemento(const QString& tag, const QString& valor)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + CodificarEntidadesXml(valor) + QStringLiteral("</") + tag
        + QLatin1Char('>');
}

// Valor (sem o prefixo) do primeiro atributo Id que começa com "CTe".
QString ChaveDoDocumento(const QString& xml)
{
    // The word boundary stops the match from starting inside a longer attribute name. Either quote
    // style is accepted, and Id="CTe3524" yields 3524.
    static const QRegularExpression re(QStringLiteral("\\bId\\s*=\\s*[\"']CTe([^\"']*)[\"']"));
    const QRegularExpressionMatch m = re.match(xml);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Returns false for an empty path or a file that can't be opened, leaving texto untouched. An
// empty file still counts as read.
bool LerArquivo(const QString& caminho, QString& texto)
{
    QFile f(caminho);
    if (caminho.isEmpty() || !f.open(QIODevice::ReadOnly)) return false;
    texto = QString::fromUtf8(f.readAll());
    return true;
}

QString TextoCampo(const TLeitor& leitor, const QString& tag)
{
    return leitor.LerCampo(TTipoCampoPcn::tpTexto, tag).toString();
}

} // namespace

// Rebuilds the protocol from the object's fields, for use when no response file is given. The
// values are not checked here, so an empty field becomes an empty element.
QString TProcCTe::ProtocoloDosCampos() const
{
    QString p = QStringLiteral("<protCTe versao=\"") + CodificarEntidadesXml(Versao) + QStringLiteral("\">");
    p += Id.isEmpty() ? QStringLiteral("<infProt>")
                      : QStringLiteral("<infProt Id=\"") + CodificarEntidadesXml(Id) + QStringLiteral("\">");
    p += Elemento(QStringLiteral("tpAmb"), TipoAmbienteToStr(tpAmb));
    p += Elemento(QStringLiteral("verAplic"), verAplic);
    p += Elemento(QStringLiteral("chCTe"), chCTe);
    // Written without a UTC offset; an invalid date gives an empty element.
    p += Elemento(QStringLiteral("dhRecbto"), dhRecbto.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    p += Elemento(QStringLiteral("nProt"), nProt);
    p += Elemento(QStringLiteral("digVal"), digVal);
    p += Elemento(QStringLiteral("cStat"), QString::number(cStat));
    p += Elemento(QStringLiteral("xMotivo"), xMotivo);
    p += QStringLiteral("</infProt>");
    // Either a code or a text is enough to emit infFisco, which follows infProt as its sibling.
    if (cMsg > 0 || !xMsg.isEmpty())
        p += QStringLiteral("<infFisco>") + Elemento(QStringLiteral("cMsg"), QString::number(cMsg))
            + Elemento(QStringLiteral("xMsg"), xMsg) + QStringLiteral("</infFisco>");
    p += QStringLiteral("</protCTe>");
    return p;
}

// Looks through the receipt response for the protocol whose chCTe equals the document's key, so
// chCTe must be set before the call. The matching group is copied to XML_Prot as it stands, not
// rebuilt.
void TProcCTe::ProtocoloDoRecibo()
{
    QString texto;
    if (!LerArquivo(PathRetConsReciCTe, texto)) {
        Gerador.AdicionarAlerta(QStringLiteral("XR06"), QStringLiteral("PROTOCOLO"), ARQUIVO_NAO_ENCONTRADO);
        return;
    }
    TLeitor leitor;
    leitor.Arquivo = texto;
    // Remembers the alert count so that alerts raised by passed-over groups can be withdrawn. If
    // nProt starts blank and the key is in the second group, the first group adds an alert, the
    // second fills nProt, and the resize drops that alert while keeping the earlier ones.
    const qsizetype antes = Gerador.ListaDeAlertas.size();
    for (int i = 1; !leitor.ExtrairGrupo(1, QStringLiteral("protCTe"), i).isEmpty(); ++i) {
        if (TextoCampo(leitor, QStringLiteral("chCTe")) == chCTe)
            nProt = TextoCampo(leitor, QStringLiteral("nProt"));
        if (!nProt.trimmed().isEmpty()) {
            XML_Prot = leitor.Grupo;
            Gerador.ListaDeAlertas.resize(antes);
            return;
        }
        Gerador.AdicionarAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/CTe"), ERR_MSG_VAZIO,
            QStringLiteral("Numero do protocolo"));
    }
    // Nenhum protCTe no arquivo: sem protocolo não há documento processado.
    if (Gerador.ListaDeAlertas.size() == antes)
        Gerador.AdicionarAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/CTe"), ERR_MSG_VAZIO,
            QStringLiteral("Numero do protocolo"));
}

// Rebuilds a protCTe from the status response, copying the fields of the chosen group into a fresh
// infProt.
void TProcCTe::ProtocoloDaSituacao()
{
    QString texto;
    if (!LerArquivo(PathRetConsSitCTe, texto)) {
        Gerador.AdicionarAlerta(QStringLiteral("XR06"), QStringLiteral("SITUAÇÃO"), ARQUIVO_NAO_ENCONTRADO);
        return;
    }
    TLeitor leitor;
    leitor.Arquivo = texto;
    // No group has been extracted yet, so the whole response serves as the group while cStat is
    // read.
    leitor.Grupo = texto;
    const QString situacao = TextoCampo(leitor, QStringLiteral("cStat"));
    QString tag = QStringLiteral("infProt");
    // The cancellation group is used only when the status is 101 and the group is really there;
    // otherwise infProt remains the source.
    if (situacao == QLatin1String("101") && !leitor.ExtrairGrupo(1, QStringLiteral("infCanc")).isEmpty())
        tag = QStringLiteral("infCanc");
    // Extracted again because the test above may have moved the reader to another group, and the
    // reads below depend on the current one.
    leitor.ExtrairGrupo(1, tag);
    const QString idConteudo = leitor.LerAtributo(QStringLiteral("Id"), tag);

    QString p = QStringLiteral("<protCTe versao=\"") + CodificarEntidadesXml(Versao) + QStringLiteral("\">");
    p += idConteudo.isEmpty()
        ? QStringLiteral("<infProt>")
        : QStringLiteral("<infProt Id=\"") + CodificarEntidadesXml(idConteudo) + QStringLiteral("\">");
    // The order of this list is the order of the elements in the output. The output element is
    // named infProt even when the data came from infCanc.
    for (const char* campo : {"tpAmb", "verAplic", "chCTe", "dhRecbto", "nProt", "digVal", "cStat", "xMotivo"})
        p += Elemento(QLatin1String(campo), TextoCampo(leitor, QLatin1String(campo)));
    p += QStringLiteral("</infProt>");
    const QString msg = TextoCampo(leitor, QStringLiteral("cMsg"));
    if (!msg.isEmpty())
        p += QStringLiteral("<infFisco>") + Elemento(QStringLiteral("cMsg"), msg)
            + Elemento(QStringLiteral("xMsg"), TextoCampo(leitor, QStringLiteral("xMsg"))) + QStringLiteral("</infFisco>");
    p += QStringLiteral("</protCTe>");
    XML_Prot = p;
}

bool TProcCTe::GerarXML()
{
    Gerador.ListaDeAlertas.clear();

    // Files are read only when both texts are empty. Since both are stored below, a later call on
    // the same object reuses them, so clear both to load other files.
    if (XML_CTe.isEmpty() && XML_Prot.isEmpty()) {
        QString documento;
        if (!LerArquivo(PathCTe, documento))
            Gerador.AdicionarAlerta(QStringLiteral("XR04"), QStringLiteral("CTe"), ARQUIVO_NAO_ENCONTRADO);
        // Must come before the protocol is obtained, because ProtocoloDoRecibo compares against
        // this key and ProtocoloDosCampos writes it.
        chCTe = ChaveDoDocumento(documento);
        if (chCTe.trimmed().isEmpty())
            Gerador.AdicionarAlerta(QStringLiteral("XR01"), QStringLiteral("ID/CTe"), ERR_MSG_VAZIO,
                QStringLiteral("Numero da chave do CTe"));

        const bool recibo = !PathRetConsReciCTe.isEmpty();
        const bool situacao = !PathRetConsSitCTe.isEmpty();
        QString protocolo;
        if (!recibo && !situacao) {
            if (!chCTe.trimmed().isEmpty() || !nProt.isEmpty())
                protocolo = ProtocoloDosCampos();
            else
                Gerador.AdicionarAlerta(QStringLiteral("XR06"), QStringLiteral("RECIBO/SITUAÇÃO"),
                    ARQUIVO_NAO_ENCONTRADO);
        } else if (recibo && !situacao) {
            ProtocoloDoRecibo();
            protocolo = XML_Prot;
        } else if (situacao && !recibo) {
            ProtocoloDaSituacao();
            protocolo = XML_Prot;
        }
        XML_CTe = documento;
        XML_Prot = protocolo;
    }

    // With any alert pending, nothing is assembled and ArquivoFormatoXML is left as it was.
    if (Gerador.ListaDeAlertas.isEmpty() && !XML_CTe.isEmpty() && !XML_Prot.isEmpty()) {
        // Read again because the block that sets the key is skipped when the caller supplies the
        // texts.
        chCTe = ChaveDoDocumento(XML_CTe);
        bool numero = false;
        // In the 44-digit access key the model follows the state (2), year and month (4) and CNPJ
        // (14), hence offset 20. A missing or short key gives no number and falls back to 57.
        int modelo = chCTe.mid(20, 2).toInt(&numero);
        if (!numero) modelo = 57;

        QString raiz;
        QString elemento;
        // Requiring a space or > after the name keeps <CTeSimp from being taken for <CTe.
        static const QRegularExpression temCTe(QStringLiteral("<CTe[\\s>]"));
        if (modelo == 64) {
            raiz = QStringLiteral("GTVeProc");
            elemento = QStringLiteral("GTVe");
        } else if (modelo == 67) {
            raiz = QStringLiteral("cteOSProc");
            elemento = QStringLiteral("CTeOS");
        } else if (temCTe.match(XML_CTe).hasMatch()) {
            raiz = QStringLiteral("cteProc");
            elemento = QStringLiteral("CTe");
        } else {
            raiz = QStringLiteral("cteSimpProc");
            elemento = QStringLiteral("CTeSimp");
        }
        // The opening mark stops at xmlns, so the namespace value and other attributes stay in the
        // extracted content. It matches only when xmlns is the first attribute, one space after
        // the name.
        const QString abre = QLatin1Char('<') + elemento + QStringLiteral(" xmlns");
        const QString fecha = QStringLiteral("</") + elemento + QLatin1Char('>');

        Gerador.ArquivoFormatoXML = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        Gerador.GerarGrupo(raiz + QStringLiteral(" versao=\"") + CodificarEntidadesXml(Versao)
            + QStringLiteral("\" xmlns=\"") + NAME_SPACE_CTE + QLatin1Char('"'));
        // Putting the marks back around the content leaves out whatever surrounds the element,
        // such as an XML declaration, which may not appear again inside the new root.
        Gerador.AdicionarTexto(abre + RetornarConteudoEntre(XML_CTe, abre, fecha) + fecha);
        Gerador.AdicionarTexto(XML_Prot);
        Gerador.GerarGrupo(QLatin1Char('/') + raiz);
    }
    return Gerador.ListaDeAlertas.isEmpty();
}

} // namespace cte
