/*
 * Turns the XML reply of a taxpayer registry query into typed fields and a list of registrations.
 * LerXml loads the text into a DOM, reads the header values of infCons and then adds one InfCad
 * item for each infCad child. The reading helpers give empty or zero values for absent elements
 * and throw on content that does not convert; LerXml turns such an exception into a false result.
 */
#include "fiscal/engine/pcnRetConsCad.h"

#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/engine/pcnLeituraDFe.h"

using namespace DoxDFeLeitura;

namespace {
// Restores leading zeros: "123" with size 11 gets eight zeros in front. Empty text stays empty, so
// an absent number does not become a row of zeros, and text already long enough is not cut.
QString ZerosAEsquerda(const QString& texto, int tamanho)
{
    if (texto.isEmpty() || texto.size() >= tamanho) return texto;
    return QString(tamanho - texto.size(), QLatin1Char('0')) + texto;
}
} // namespace

bool TRetConsCad::LerXml()
{
    if (XML.isEmpty()) return false;
    // Fields are assigned as they are read, so a failure halfway leaves the earlier ones with
    // their new values.
    try {
        TDoxXmlDocument doc;
        doc.LoadFromXml(XML);
        const TDoxXmlNode* raiz = doc.Root();
        if (raiz) {
            versao = Atributo(raiz, QStringLiteral("versao"));
            if (const TDoxXmlNode* inf = Filho(raiz, QStringLiteral("infCons"))) {
                CNPJ = ZerosAEsquerda(Texto(inf, QStringLiteral("CNPJ")), 14);
                CPF = ZerosAEsquerda(Texto(inf, QStringLiteral("CPF")), 11);
                verAplic = Texto(inf, QStringLiteral("verAplic"));
                cStat = Inteiro(inf, QStringLiteral("cStat"));
                xMotivo = Texto(inf, QStringLiteral("xMotivo"));
                UF = Texto(inf, QStringLiteral("UF"));
                IE = Texto(inf, QStringLiteral("IE"));
                dhCons = DataHora(inf, QStringLiteral("dhCons"));
                cUF = Inteiro(inf, QStringLiteral("cUF"));

                // The list is emptied only after the header has been read. A failure before this
                // point keeps the items of the previous call.
                InfCad.Clear();
                for (const TDoxXmlNode* cad : Filhos(inf, QStringLiteral("infCad"))) {
                    // The item enters the list before it is filled, so a conversion failure below
                    // leaves it there half read, and the items after it are not added.
                    TInfCadCollectionItem& item = InfCad.New();
                    item.IE = Texto(cad, QStringLiteral("IE"));
                    item.CNPJ = ZerosAEsquerda(Texto(cad, QStringLiteral("CNPJ")), 14);
                    item.CPF = ZerosAEsquerda(Texto(cad, QStringLiteral("CPF")), 11);
                    item.UF = Texto(cad, QStringLiteral("UF"));
                    item.cSit = Inteiro(cad, QStringLiteral("cSit"));
                    item.indCredNFe = Inteiro(cad, QStringLiteral("indCredNFe"));
                    item.indCredCTe = Inteiro(cad, QStringLiteral("indCredCTe"));
                    item.xNome = Texto(cad, QStringLiteral("xNome"));
                    item.xFant = Texto(cad, QStringLiteral("xFant"));
                    item.xRegApur = Texto(cad, QStringLiteral("xRegApur"));
                    item.CNAE = Inteiro(cad, QStringLiteral("CNAE"));
                    item.dIniAtiv = Data(cad, QStringLiteral("dIniAtiv"));
                    item.dUltSit = Data(cad, QStringLiteral("dUltSit"));
                    item.dBaixa = Data(cad, QStringLiteral("dBaixa"));
                    item.IEUnica = Texto(cad, QStringLiteral("IEUnica"));
                    item.IEAtual = Texto(cad, QStringLiteral("IEAtual"));
                    // Without ender the address fields keep their defaults; the registration
                    // itself is still kept.
                    if (const TDoxXmlNode* ender = Filho(cad, QStringLiteral("ender"))) {
                        item.xLgr = Texto(ender, QStringLiteral("xLgr"));
                        item.nro = Texto(ender, QStringLiteral("nro"));
                        item.xCpl = Texto(ender, QStringLiteral("xCpl"));
                        item.xBairro = Texto(ender, QStringLiteral("xBairro"));
                        item.cMun = Inteiro(ender, QStringLiteral("cMun"));
                        item.xMun = Texto(ender, QStringLiteral("xMun"));
                        item.CEP = Texto(ender, QStringLiteral("CEP"));
                    }
                }
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}
