/*
 * Writes an XML signature block from four texts supplied by the caller: URI, digest, signature
 * value and certificate. No hash or signature is computed here. GerarXML resets the generator held
 * in the object, then opens and closes the groups in document order, and the result stays in that
 * generator's text.
 */
#include "fiscal/engine/pcnSignature.h"

#include "fiscal/engine/DoxXmlBase.h"

namespace pcnSignature {

// The generator is not copied, so text already written in this object stays as it was until
// GerarXML runs again.
void TSignature::Assign(const TSignature& origem)
{
    URI = origem.URI;
    DigestValue = origem.DigestValue;
    SignatureValue = origem.SignatureValue;
    X509Certificate = origem.X509Certificate;
}

bool TSignature::GerarXML()
{
    // Clearing both text and alerts lets the same object be generated repeatedly, without old
    // output or old alerts affecting the result.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
    // grupos vazios (terminados em "/") sobem o recuo como os abertos; estes
    // prefixos o trazem de volta
    Gerador.PrefixosBaixamRecuo = QStringLiteral("|Reference URI|SignatureMethod|Transform Algorithm=\"")
                                  + QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n|/Transforms|/Reference|");

    // Builds an empty element whose closing slash is part of the group name. For element E and
    // algorithm A it gives E Algorithm="A" / with espaco true, and the same without the space
    // before the slash with false.
    const auto alg = [](const QString& elemento, const QString& algoritmo, bool espaco) {
        return elemento + QStringLiteral(" Algorithm=\"") + algoritmo + QLatin1Char('"')
               + (espaco ? QStringLiteral(" /") : QStringLiteral("/"));
    };
    TGerador& g = Gerador;
    g.GerarGrupo(QStringLiteral("Signature xmlns=\"") + DSIG_NS + QLatin1Char('"'), QStringLiteral("XS01"));
    g.GerarGrupo(QStringLiteral("SignedInfo"), QStringLiteral("XS02"));
    g.GerarGrupo(alg(QStringLiteral("CanonicalizationMethod"), DSIG_C14N, true), QStringLiteral("XS03"));
    g.GerarGrupo(alg(QStringLiteral("SignatureMethod"), DSIG_RSA_SHA1, true), QStringLiteral("XS05"));
    // The URI goes inside a quoted attribute, so its special characters are turned into entities
    // first.
    g.GerarGrupo(QStringLiteral("Reference URI=\"") + CodificarEntidadesXml(URI) + QLatin1Char('"'),
                 QStringLiteral("XS07"));
    g.GerarGrupo(QStringLiteral("Transforms"), QStringLiteral("XS10"));
    // Transforms apply in the order listed: the enveloped one takes the Signature element out of
    // the data before canonicalization fixes the bytes to be hashed.
    g.GerarGrupo(alg(QStringLiteral("Transform"), DSIG_ENVELOPED, true), QStringLiteral("SX12"));
    g.GerarGrupo(alg(QStringLiteral("Transform"), DSIG_C14N, true), QStringLiteral("SX12"));
    g.GerarGrupo(QStringLiteral("/Transforms"));
    g.GerarGrupo(alg(QStringLiteral("DigestMethod"), DSIG_SHA1, false), QStringLiteral("XS15"));
    g.GerarCampo(TTipoCampoPcn::tpTexto, QStringLiteral("XS17"), QStringLiteral("DigestValue"), 0, 999, 1,
                 DigestValue, QStringLiteral("Digest Value"), false);
    g.GerarGrupo(QStringLiteral("/Reference"));
    g.GerarGrupo(QStringLiteral("/SignedInfo"));
    g.GerarCampo(TTipoCampoPcn::tpTexto, QStringLiteral("XS18"), QStringLiteral("SignatureValue"), 0, 999, 1,
                 SignatureValue, QStringLiteral("Signature Value"), false);
    g.GerarGrupo(QStringLiteral("KeyInfo"), QStringLiteral("XS19"));
    g.GerarGrupo(QStringLiteral("X509Data"), QStringLiteral("XS20"));
    g.GerarCampo(TTipoCampoPcn::tpTexto, QStringLiteral("XS21"), QStringLiteral("X509Certificate"), 0, 999, 1,
                 X509Certificate, QStringLiteral("X509 Certificate"), false);
    g.GerarGrupo(QStringLiteral("/X509Data"));
    g.GerarGrupo(QStringLiteral("/KeyInfo"));
    g.GerarGrupo(QStringLiteral("/Signature"));
    // Alerts do not stop the writing: the text is complete even when the result is false.
    return g.ListaDeAlertas.isEmpty();
}

} // namespace pcnSignature
