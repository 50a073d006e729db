/*
 * Builds and reads the request that voids a range of invoice numbers. GerarXML turns the fields
 * into one line of XML and writes ID and ano back to the object. LerXML fills the same fields from
 * a bare request or from its processed envelope, then gives the same text to a TRetInutNFe and
 * copies the answer into RetInutNFe.
 */
#include "fiscal/nfe/pcnInutNFe.h"

#include "fiscal/nfe/pcnEventoNFe.h"
#include "fiscal/nfe/pcnLeituraNFe.h"
#include "platform/DocumentosBR.h"

using namespace DoxNFeLeitura;

namespace {

// Pads on the left with zeros and never cuts: Zeros(7, 3) gives "007", while Zeros(1234, 3) stays
// "1234". A value too wide for its slot would therefore lengthen the ID.
QString Zeros(int valor, int tamanho)
{
    return QString::number(valor).rightJustified(tamanho, QLatin1Char('0'));
}

QString Elemento(const QString& tag, const QString& valor)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + CodificarEntidadesXml(valor) + QStringLiteral("</") + tag
        + QLatin1Char('>');
}

QString Elemento(const QString& tag, int valor)
{
    return Elemento(tag, QString::number(valor));
}

} // namespace

QString TinutNFe::GerarXML()
{
    QString documento = SomenteCaracteresCNPJCPF(CNPJ);
    // An 11-digit CPF in state 51 grows to 14 digits, so the ID has the same length as with a
    // CNPJ.
    if (cUF == 51 && documento.size() == 11) documento = QStringLiteral("000") + documento;

    // With cUF 35, ano 2024, modelo 55, serie 1 and numbers 10 to 12, "ID" is followed by 35, 24,
    // the document, 55, 001, 000000010 and 000000012. A year already cut to 24 becomes "0024" and
    // yields the same "24", so a second call repeats the ID.
    ID = QStringLiteral("ID") + Zeros(cUF, 2) + Zeros(ano, 4).mid(2, 2) + documento + Zeros(modelo, 2)
        + Zeros(serie, 3) + Zeros(nNFIni, 9) + Zeros(nNFFin, 9);

    if (ano > 2000) ano -= 2000;

    // Read again without the zero padding, because the tag carries the bare document: 11 digits go
    // under CPF, the rest under CNPJ.
    const QString doc = SomenteCaracteresCNPJCPF(CNPJ);
    const QString tagDoc = (cUF == 51 && doc.size() == 11) ? QStringLiteral("CPF") : QStringLiteral("CNPJ");

    QString texto = QStringLiteral("<inutNFe xmlns=\"") + NFeNameSpaceURI + QStringLiteral("\" versao=\"")
        + CodificarEntidadesXml(Versao) + QStringLiteral("\">") + QStringLiteral("<infInut Id=\"")
        + CodificarEntidadesXml(ID) + QStringLiteral("\">") + Elemento(QStringLiteral("tpAmb"), TipoAmbienteToStr(tpAmb))
        + Elemento(QStringLiteral("xServ"), QStringLiteral("INUTILIZAR")) + Elemento(QStringLiteral("cUF"), cUF)
        + Elemento(QStringLiteral("ano"), ano) + Elemento(tagDoc, doc) + Elemento(QStringLiteral("mod"), modelo)
        + Elemento(QStringLiteral("serie"), serie) + Elemento(QStringLiteral("nNFIni"), nNFIni)
        + Elemento(QStringLiteral("nNFFin"), nNFFin) + Elemento(QStringLiteral("xJust"), xJust)
        + QStringLiteral("</infInut>");
    // The signature block is written only once its URI is filled, so an unsigned request comes out
    // without it.
    if (!signature.URI.isEmpty()) texto += signature.GerarXML();
    texto += QStringLiteral("</inutNFe>");
    return texto;
}

bool TinutNFe::LerXML(const QString& xml)
{
    try {
        TDoxXmlDocument documento;
        documento.LoadFromXml(xml);
        const TDoxXmlNode* raiz = documento.Root();
        if (raiz) {
            XML = xml;
            const TDoxXmlNode* pedido = raiz;
            if (raiz->LocalName().toLower() == QLatin1String("procinutnfe")) {
                Versao = Atributo(raiz, QStringLiteral("versao"));
                pedido = Filho(raiz, QStringLiteral("inutNFe"));
            }
            if (pedido) {
                if (const TDoxXmlNode* inf = Filho(pedido, QStringLiteral("infInut"))) {
                    ID = Atributo(inf, QStringLiteral("Id"));
                    tpAmb = StrToTipoAmbiente(Texto(inf, QStringLiteral("tpAmb")));
                    cUF = Inteiro(inf, QStringLiteral("cUF"));
                    ano = Inteiro(inf, QStringLiteral("ano"));
                    modelo = Inteiro(inf, QStringLiteral("mod"));
                    serie = Inteiro(inf, QStringLiteral("serie"));
                    nNFIni = Inteiro(inf, QStringLiteral("nNFIni"));
                    nNFFin = Inteiro(inf, QStringLiteral("nNFFin"));
                    CNPJ = CNPJCPF(inf);
                    xJust = Texto(inf, QStringLiteral("xJust"));
                    LerSignature(pedido->Children().Find(QStringLiteral("Signature")), signature);
                }
            }
        }

        TRetInutNFe resposta;
        resposta.XmlRetorno = xml;
        if (resposta.LerXml()) {
            // The answer supplies ID and tpAmb only when no request was found above; a request's
            // own values win.
            if (ID.isEmpty()) {
                ID = resposta.Id;
                tpAmb = resposta.tpAmb;
            }
            RetInutNFe.Id = resposta.Id;
            RetInutNFe.tpAmb = resposta.tpAmb;
            RetInutNFe.verAplic = resposta.verAplic;
            RetInutNFe.cStat = resposta.cStat;
            RetInutNFe.xMotivo = resposta.xMotivo;
            RetInutNFe.xJust = resposta.xJust;
            RetInutNFe.cUF = resposta.cUF;
            RetInutNFe.ano = resposta.ano;
            RetInutNFe.CNPJ = resposta.CNPJ;
            RetInutNFe.mod = resposta.mod;
            RetInutNFe.serie = resposta.serie;
            RetInutNFe.nNFIni = resposta.nNFIni;
            RetInutNFe.nNFFin = resposta.nNFFin;
            RetInutNFe.dhRecbto = resposta.dhRecbto;
            RetInutNFe.nProt = resposta.nProt;
            // Falls back to the justification read from the request when the answer carries none.
            if (RetInutNFe.xJust.isEmpty()) RetInutNFe.xJust = xJust;
        }
        return true;
    } catch (...) {
        // Fields assigned before the exception keep their new values, so after false the object
        // may be half filled.
        return false;
    }
}
