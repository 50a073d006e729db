// QR-Code da NFC-e (e do DANFE simplificado tipo 2) e URL de consulta pela
// chave: três leiautes do texto do QR-Code, escolhidos pela versão do QR
// configurada e pela versão do leiaute da nota.
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/pcnNFe.h"
#include "platform/EstadosBR.h"

#include <QCryptographicHash>

namespace {

// Cada byte do texto (UTF-8) em dois dígitos hexadecimais maiúsculos.
QString Hexa(const QString& texto)
{
    // The conversion works on the UTF-8 bytes, so an ASCII text of n characters gives 2n digits:
    // "2024" becomes "32303234".
    return QString::fromLatin1(texto.toUtf8().toHex().toUpper());
}

// Hashes the UTF-8 bytes of the text and returns 40 uppercase digits. Both callers use the result
// as it is: the lowercase rule of HexaMinusculo is applied to the hexadecimal fields inside the
// QR-Code text, not to this closing hash.
QString Sha1Hexa(const QString& texto)
{
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

// Estados cuja autorizadora pede o hexadecimal em minúsculas.
bool HexaMinusculo(int cUF)
{
    // These are IBGE state codes: 35 is São Paulo, 41 is Paraná and 50 is Mato Grosso do Sul. The
    // V1 and V2 layouts ask this before they compute the hash, because the hash covers the fields
    // in the letter case in which they are sent.
    return cUF == 35 || cUF == 41 || cUF == 50;
}

// Identifies the buyer for the QR-Code text. A foreign identifier wins over CNPJ/CPF and goes out
// exactly as typed, while CNPJ/CPF loses its punctuation. The result is empty when neither is
// filled in: V1 then leaves out the whole cDest parameter, and V3 keeps the field but leaves it
// empty.
QString Destinatario(const TNFe& nfe)
{
    if (!nfe.Dest.idEstrangeiro.isEmpty()) return nfe.Dest.idEstrangeiro;
    return SomenteLetrasDigitos(nfe.Dest.CNPJCPF).trimmed();
}

// Builds the emission time as date, "T", time and UTC offset, the form that V1 turns into
// hexadecimal. An invalid date gives an empty text instead of an error, so the dhEmi parameter
// would then be sent without a value.
QString DataHoraEmissao(const TNFe& nfe)
{
    const QDateTime& dh = nfe.Ide.dEmi;
    if (!dh.isValid()) return QString();
    // Only the date and the clock time are taken from dEmi, and any offset it carries is dropped.
    // The offset in the text is the one that the issuer's state has at that clock time, so it does
    // not depend on the time zone of the machine.
    const QDateTime relogio(dh.date(), dh.time());
    return dh.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
        + dh.time().toString(QStringLiteral("hh:mm:ss"))
        + DeslocamentoUTCdaUFNaHoraLocal(CodigoIBGEParaUF(nfe.Ide.cUF), relogio);
}

QString Ambiente(const TNFe& nfe)
{
    return TipoAmbienteToStr(nfe.Ide.tpAmb);
}

// Reads the CSC identifier as a number, so leading zeros do not matter: "000001" and " 1 " both
// give 1. Blank, non-numeric or too large for an int gives 0, which ConferirCSC treats as not
// configured. Each layout then formats the number in its own way.
int NumeroToken(const QString& idCSC)
{
    bool ok = false;
    const int n = idCSC.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Turns the numeric layout version of the note into the enumeration that AjustarVersaoQRCode
// compares.
TpcnVersaoDF VersaoDaNota(const TNFe& nfe)
{
    bool ok = false;
    return DblToVersaoDF(ok, nfe.infNFe.Versao);
}

} // namespace

// Reconciles the configured QR-Code version with the layout of the note. Notes up to ve310 get
// veqr000 whatever the configuration says, and newer notes do not stay at veqr000 but rise to
// veqr100. So veqr200 configured with a ve310 note gives veqr000, and veqr000 configured with a
// newer note gives veqr100. The test with <= relies on the TpcnVersaoDF values being declared in
// ascending order.
TpcnVersaoQrCode TDoxNFe::AjustarVersaoQRCode(TpcnVersaoQrCode versaoQR, TpcnVersaoDF versaoDF)
{
    if (versaoDF <= TpcnVersaoDF::ve310) return TpcnVersaoQrCode::veqr000;
    return versaoQR == TpcnVersaoQrCode::veqr000 ? TpcnVersaoQrCode::veqr100 : versaoQR;
}

// Looks up the base address by the model, state and environment of the note itself, not by the
// model set in the configuration. Each layout passes its own version number, so the lookup can
// tell the versions apart.
QString TDoxNFe::URLQRCode(const TNFe& nfe, double versao)
{
    const QString modelo = nfe.Ide.mod == 55 ? QStringLiteral("NFe") : QStringLiteral("NFCe");
    return LerURLDeParams(modelo, CodigoIBGEParaUF(nfe.Ide.cUF), nfe.Ide.tpAmb, QStringLiteral("URL-QRCode"), versao);
}

// V1 and V2 call this before building anything, since both hash the CSC and send its identifier.
// V3 uses neither and therefore does not call it.
void TDoxNFe::ConferirCSC() const
{
    // Sem o CSC e o seu identificador a autorizadora recusa o QR-Code: melhor
    // parar aqui do que autorizar uma nota que não pode ser impressa.
    const TGeralConfNFe& g = Configuracoes().Geral();
    // NumeroToken returns 0 for a blank identifier, for one that is not a number and for "000000",
    // so the single comparison covers all three cases.
    if (g.CSC().trimmed().isEmpty() || NumeroToken(g.IdCSC()) == 0)
        throw EDoxNFeException(QStringLiteral(
            "CSC não configurado: informe o Código de Segurança do Contribuinte (CSC) e o seu "
            "identificador (IdCSC) fornecidos pela SEFAZ para gerar o QR-Code da NFC-e."));
}

// Entry point that picks one of the three layouts. Model 55 goes straight to V3 without looking at
// the configured version; for the other models the version adjusted to the layout of the note
// decides. Where QRCodeLevaDigest is true, the signature digest must already be in the model when
// this is called, because V1 and offline V2 read it from there.
QString TDoxNFe::GetURLQRCode(const TNFe& nfe)
{
    if (nfe.Ide.mod == 55) return GerarURLQRCodeV3(nfe);
    switch (AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode(), VersaoDaNota(nfe))) {
    case TpcnVersaoQrCode::veqr200: return GerarURLQRCodeV2(nfe);
    case TpcnVersaoQrCode::veqr300: return GerarURLQRCodeV3(nfe);
    // Both veqr000 and veqr100 end here, so the old notes and the newer ones at version 1.00 share
    // the V1 layout.
    default: return GerarURLQRCodeV1(nfe);
    }
}

// Tells whether the QR-Code text will contain the digest of the signature, that is, whether it can
// be built only after the note has been signed. It repeats the choice made in GetURLQRCode and the
// conditions inside each layout, so a change in either place has to be made here too. For V2 the
// digest appears only with emission type 9, the offline issue.
bool TDoxNFe::QRCodeLevaDigest(const TNFe& nfe)
{
    if (nfe.Ide.mod == 55) return false;
    switch (AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode(), VersaoDaNota(nfe))) {
    // a chave que o escritor monta leva o tipo de emissão do modelo
    case TpcnVersaoQrCode::veqr200: return TipoEmissaoToStr(nfe.Ide.tpEmis).toInt() == 9;
    // V3 does not read DigestValue even offline: there it signs its own text instead.
    case TpcnVersaoQrCode::veqr300: return false;
    // V1 puts digVal in every QR-Code, online or offline.
    default: return true;
    }
}

// Looks up the address where a consumer types in the access key. No note is passed, so the model
// comes from the configuration, unlike URLQRCode, which reads it from the note. Any configured
// model other than NFC-e takes the NF-e entry.
QString TDoxNFe::GetURLConsulta(int cUF, TDoxTipoAmbiente ambiente, double versao)
{
    bool ok = false;
    const TpcnVersaoQrCode efetiva =
        AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode(), DblToVersaoDF(ok, versao));
    // The lookup uses the number of the effective QR-Code version, not the layout version received
    // as the parameter. The services table has, for instance, both a plain URL-ConsultaNFCe entry
    // and one ending in _2.00.
    const double numero = VersaoQrCodeToDbl(efetiva);
    const QString uf = CodigoIBGEParaUF(cUF);
    if (Configuracoes().Geral().ModeloDF() == TpcnModeloDF::moNFCe)
        return LerURLDeParams(QStringLiteral("NFCe"), uf, ambiente, QStringLiteral("URL-ConsultaNFCe"), numero);
    return LerURLDeParams(QStringLiteral("NFe"), uf, ambiente, QStringLiteral("URL-ConsultaNFe"), numero);
}

// Builds the layout made of named parameters: key, version, environment, buyer, date, totals,
// digest, CSC identifier and hash. The hash is taken over the parameter text exactly as it is
// sent, so neither the order nor the format of a field may change after it is computed. The note
// has to be signed first, otherwise digVal goes out empty.
QString TDoxNFe::GerarURLQRCodeV1(const TNFe& nfe)
{
    ConferirCSC();
    const QString base = URLQRCode(nfe, 1.00);
    // Applies only to dhEmi and digVal. The final hash stays uppercase for these states as well.
    const bool minusculo = HexaMinusculo(nfe.Ide.cUF);
    QString dhEmi = Hexa(DataHoraEmissao(nfe));
    // The digest is converted as text, character by character, and is not decoded from Base64
    // first. A SHA-1 digest, 28 characters in Base64, therefore becomes 56 hexadecimal digits.
    QString digVal = Hexa(nfe.signature.DigestValue);
    if (minusculo) {
        dhEmi = dhEmi.toLower();
        digVal = digVal.toLower();
    }
    // This layout sends the identifier padded with zeros to six digits: 1 becomes "000001". V2
    // sends the same identifier without the zeros.
    const QString token =
        QStringLiteral("%1").arg(NumeroToken(Configuracoes().Geral().IdCSC()), 6, 10, QLatin1Char('0'));

    // nVersao is fixed at 100, also for the notes whose adjusted version is veqr000. The key goes
    // without the prefix that infNFe.ID carries.
    QString params = QStringLiteral("chNFe=") + RetirarPrefixoChave(nfe.infNFe.ID) + QStringLiteral("&nVersao=100&tpAmb=")
        + Ambiente(nfe);
    const QString dest = Destinatario(nfe);
    // With no buyer identified the parameter disappears completely, name included, and the hash is
    // then computed without it.
    if (!dest.isEmpty()) params += QStringLiteral("&cDest=") + dest;
    // Both totals are written with two fixed decimal places, so the hashed text does not vary with
    // the number of decimals held in the model. cIdToken closes the part covered by the hash.
    params += QStringLiteral("&dhEmi=") + dhEmi + QStringLiteral("&vNF=") + nfe.Total.ICMSTot.vNF.ParaTextoFixo(2)
        + QStringLiteral("&vICMS=") + nfe.Total.ICMSTot.vICMS.ParaTextoFixo(2) + QStringLiteral("&digVal=") + digVal
        + QStringLiteral("&cIdToken=") + token;

    // The CSC is a secret shared with the tax authority: it is appended only to the text being
    // hashed and does not appear in the address. cIdToken tells the authority which CSC to use
    // when it repeats the calculation.
    const QString hash = Sha1Hexa(params + Configuracoes().Geral().CSC());
    // A base address that already has a query string is continued with "&"; otherwise "?" opens
    // one. cHashQRCode comes last because it is not part of the hashed text.
    return base + (base.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) + params
        + QStringLiteral("&cHashQRCode=") + hash;
}

// Builds the compact layout, with fields separated by "|" in a single parameter p. Online it is
// key, 2, environment, CSC identifier and hash; offline, the day, total and digest come between
// the environment and the identifier. The fields have no names, so their order is what gives them
// meaning.
QString TDoxNFe::GerarURLQRCodeV2(const TNFe& nfe)
{
    ConferirCSC();
    const QString base = URLQRCode(nfe, 2.00);
    const QString chave = RetirarPrefixoChave(nfe.infNFe.ID);
    // The text ends in a separator on purpose, so that either the offline fields or the CSC
    // identifier can follow directly.
    QString params = chave + QStringLiteral("|2|") + Ambiente(nfe) + QLatin1Char('|');
    // The emission type is read from the access key itself, while QRCodeLevaDigest reads it from
    // the model. The two agree as long as the key was built from the same model. Type 9 is the
    // offline issue, where the consumer may scan the code before the authority has received the
    // note, so the text carries some of its data.
    if (ExtrairTipoEmissaoChave(chave) == 9) {
        QString digVal = Hexa(nfe.signature.DigestValue);
        if (HexaMinusculo(nfe.Ide.cUF)) digVal = digVal.toLower();
        // Only the day of the month goes in, with two digits. A note of the 5th with a total of
        // 150.00 adds "05|150.00|", then the hexadecimal digest and a final separator.
        params += nfe.Ide.dEmi.toString(QStringLiteral("dd")) + QLatin1Char('|') + nfe.Total.ICMSTot.vNF.ParaTextoFixo(2)
            + QLatin1Char('|') + digVal + QLatin1Char('|');
    }
    // Without leading zeros here: an identifier configured as "000001" is sent as "1".
    const QString token = QString::number(NumeroToken(Configuracoes().Geral().IdCSC()));
    // The CSC follows the identifier with no separator between them. The "|" placed before the
    // hash in the address is not part of the hashed text either, so the authority hashes
    // everything up to the identifier and then adds the CSC.
    const QString hash = Sha1Hexa(params + token + Configuracoes().Geral().CSC());
    // Some base addresses may already include "?p=", and adding it again would break the
    // parameter.
    return base + (base.contains(QStringLiteral("?p=")) ? QString() : QStringLiteral("?p=")) + params + token
        + QLatin1Char('|') + hash;
}

// Builds the layout that does without the CSC, used for version 3.00 of the NFC-e and for every
// model 55 note. Online it is just key, 3 and environment, with no hash. Offline it adds the day,
// total, buyer type and buyer, and a signature made with the certificate, so in that case the
// certificate must be available.
QString TDoxNFe::GerarURLQRCodeV3(const TNFe& nfe)
{
    const QString chave = RetirarPrefixoChave(nfe.infNFe.ID);
    QString params = chave + QStringLiteral("|3|") + Ambiente(nfe);
    // An online note stops at the three fields above, with no separator at the end; this is why
    // each offline field below brings its own "|" in front.
    if (ExtrairTipoEmissaoChave(chave) == 9) {
        const QString doc = SomenteLetrasDigitos(nfe.Dest.CNPJCPF);
        // Type of the buyer's document: "1" for 14 characters (CNPJ), "2" for 11 (CPF) and "3" for
        // a foreign identifier. The later tests overwrite the earlier ones, and without a buyer
        // the type stays empty.
        QString tipo;
        if (!nfe.Dest.idEstrangeiro.isEmpty()) tipo = QStringLiteral("3");
        if (doc.size() == 11) tipo = QStringLiteral("2");
        if (doc.size() == 14) tipo = QStringLiteral("1");
        // The type and buyer separators are written even when both fields are empty, so the
        // positions stay fixed. A note of the 5th, total 150.00, without a buyer, adds
        // "|05|150.00||"; with a CPF it adds "|05|150.00|2|" and the 11 digits.
        params += QLatin1Char('|') + nfe.Ide.dEmi.toString(QStringLiteral("dd")) + QLatin1Char('|')
            + nfe.Total.ICMSTot.vNF.ParaTextoFixo(2) + QLatin1Char('|') + tipo + QLatin1Char('|') + Destinatario(nfe);
        // Nota emitida sem conexão: o próprio texto vai assinado com o certificado.
        const QByteArray assinatura = SSL().CalcHash(params, TSSLDgst::dgstSHA1, TDFeSaidaHash::shBase64, true);
        // The signature covers the text from the key to the buyer, without the base address and
        // without "?p=". It is appended only after being computed, so it must remain the last
        // field, and no earlier field may change from here on. Base64 is plain ASCII, so Latin-1
        // converts it without loss.
        params += QLatin1Char('|') + QString::fromLatin1(assinatura);
    }
    const QString base = URLQRCode(nfe, 3.00);
    // As in V2, "?p=" is added only when the base address does not already bring it.
    return base + (base.contains(QStringLiteral("?p=")) ? QString() : QStringLiteral("?p=")) + params;
}
