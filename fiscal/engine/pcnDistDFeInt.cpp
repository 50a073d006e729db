/*
 * Builds the distDFeInt request as a single XML string. The caller fills the public fields and
 * then calls GerarXML, which joins the environment, the optional author state, the taxpayer number
 * and one query. That call also writes the normalized number back into CNPJCPF, so it changes the
 * object.
 */
#include "fiscal/engine/pcnDistDFeInt.h"

#include "fiscal/engine/DoxXmlBase.h"
#include "platform/DocumentosBR.h"

namespace {
// NSU em 15 dígitos; texto que não é número conta como 0.
QString NSU15(const QString& texto)
{
    // "12" becomes "000000000000012". The width is a minimum, so a longer number is not cut.
    bool ok = false;
    qlonglong n = texto.trimmed().toLongLong(&ok);
    if (!ok || n < 0) n = 0;
    return QStringLiteral("%1").arg(n, 15, 10, QLatin1Char('0'));
}
} // namespace

TDistDFeInt::TDistDFeInt(const QString& versao, const QString& nameSpace, const QString& tagGrupoMsg,
    const QString& tagconsChDFe, const QString& tagchDFe, bool gerarcUFAutor)
    : Versao(versao), NameSpace(nameSpace), TagGrupoMsg(tagGrupoMsg), TagconsChDFe(tagconsChDFe), TagchDFe(tagchDFe),
      GerarcUFAutor(gerarcUFAutor)
{
}

QString TDistDFeInt::GerarXML()
{
    QString grupoIni, grupoFim;
    if (!TagGrupoMsg.isEmpty()) {
        grupoIni = QLatin1Char('<') + TagGrupoMsg + QLatin1Char('>');
        grupoFim = QStringLiteral("</") + TagGrupoMsg + QLatin1Char('>');
    }

    QString uf;
    if (GerarcUFAutor && cUFAutor > 0)
        uf = QStringLiteral("<cUFAutor>") + QString::number(cUFAutor) + QStringLiteral("</cUFAutor>");

    // The size tests below decide between CPF and CNPJ, so the text must be normalized before
    // them.
    CNPJCPF = SomenteCaracteresCNPJCPF(CNPJCPF.trimmed());
    QString parte;
    if (CNPJCPF.isEmpty()) {
        parte = QStringLiteral("<CPF></CPF>");
    } else if (CNPJCPF.size() <= 11) {
        // Up to 11 characters count as a CPF: "123456789" becomes "00123456789".
        CNPJCPF = CNPJCPF.rightJustified(11, QLatin1Char('0'));
        parte = QStringLiteral("<CPF>") + CNPJCPF + QStringLiteral("</CPF>");
    } else {
        // 12 or 13 characters are padded to 14, and longer text keeps its first 14.
        CNPJCPF = CNPJCPF.size() > 14 ? CNPJCPF.left(14) : CNPJCPF.rightJustified(14, QLatin1Char('0'));
        parte = QStringLiteral("<CNPJ>") + CNPJCPF + QStringLiteral("</CNPJ>");
    }

    QString consulta;
    // The order sets the priority: NSU wins over chDFe, and ultNSU is used when both are empty. An
    // empty ultNSU goes out as fifteen zeros.
    if (!NSU.isEmpty()) {
        consulta = QStringLiteral("<consNSU><NSU>") + NSU15(NSU) + QStringLiteral("</NSU></consNSU>");
    } else if (!chDFe.isEmpty()) {
        consulta = QLatin1Char('<') + TagconsChDFe + QStringLiteral("><") + TagchDFe + QLatin1Char('>')
                   + CodificarEntidadesXml(chDFe.trimmed()) + QStringLiteral("</") + TagchDFe + QStringLiteral("></")
                   + TagconsChDFe + QLatin1Char('>');
    } else {
        consulta = QStringLiteral("<distNSU><ultNSU>") + NSU15(ultNSU) + QStringLiteral("</ultNSU></distNSU>");
    }

    return grupoIni + QStringLiteral("<distDFeInt ") + NameSpace + QStringLiteral(" versao=\"") + Versao
           + QStringLiteral("\">") + QStringLiteral("<tpAmb>") + TipoAmbienteToStr(tpAmb) + QStringLiteral("</tpAmb>")
           + uf + parte + consulta + QStringLiteral("</distDFeInt>") + grupoFim;
}
