/*
 * Builds a processed document by joining the signed document and its protocol as plain strings.
 * Nothing is parsed or written out again, so the signed content keeps its exact text.
 */
#include "fiscal/engine/pcnProcDFe.h"

#include "fiscal/engine/DoxExcecao.h"
#include "platform/DocumentosBR.h"

QString RetornarConteudoEntre(const QString& texto, const QString& inicio, const QString& fim)
{
    const int i = texto.indexOf(inicio);
    if (i < 0) return QString();
    // The closing mark is searched only after the opening one, so an earlier match cannot give a
    // negative length.
    const int de = i + inicio.size();
    const int f = texto.indexOf(fim, de);
    if (f < 0) return QString();
    return texto.mid(de, f - de);
}

QString TProcDFe::GerarXML()
{
    const bool semDFe = XmlDFe.isEmpty();
    const bool semProt = XmlProt.isEmpty();
    if (semDFe && semProt) {
        nProt = SomenteDigitos(nProt);
        throw EDoxException(QStringLiteral("Arquivo não encontrado"));
    }
    if (semDFe || semProt) return QString();

    // With TagDFe "NFe" the cut runs from "<NFe xmlns" to "</NFe>". A declaration before the
    // document is left out, and both marks are put back around the piece.
    const QString abre = QLatin1Char('<') + TagDFe + QStringLiteral(" xmlns");
    const QString fecha = QStringLiteral("</") + TagDFe + QLatin1Char('>');
    return QLatin1Char('<') + TagProc + QLatin1Char(' ') + NameSpace + QStringLiteral(" versao=\"") + Versao
           + QStringLiteral("\">") + abre + RetornarConteudoEntre(XmlDFe, abre, fecha) + fecha + XmlProt
           + QStringLiteral("</") + TagProc + QLatin1Char('>');
}
