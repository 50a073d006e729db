/*
 * Builds small supplier invoices as XML text for the tests, from structs whose defaults already
 * describe a complete invoice. A test changes the fields it cares about and calls XmlNota, which
 * has XmlNotaSemAssinatura assemble the document and then signs it if asked. The assembly turns
 * each item into its det through XmlItem and takes from ChaveNota the access key that ties the Id,
 * the cDV and the protocol together. Values enter the XML as given, with no escaping and no
 * arithmetic, so related fields must be kept in step by the test.
 */
#pragma once
// Notas de fornecedor pequenas para os testes (um item por linha da lista),
// no schema oficial da NF-e 4.00: a nota processada com o protocolo da SEFAZ
// (ou a nota sozinha), assinada pelo fornecedor com o certificado de teste
// dele (da AC de teste) e com o protocolo ligado à assinatura.
#include "platform/DocumentosBR.h"
#include "tests/support/AssinaturaReal.h"
#include "tests/support/AssinaturaXmlsec.h"

#include <QList>
#include <QString>

namespace {

// Digits only, as the XML carries them: nothing in this header strips punctuation, and the
// emitter's tag is chosen by the length of this text.
const QString CnpjLoja = QStringLiteral("11222333000181");
const QString CnpjFornecedor = QStringLiteral("45997418000153");
// The last digit closes the GTIN-13 sum: weights 1 and 3 over 789100031550 give 73, and 7 more
// reach 80.
const QString GtinValido = QStringLiteral("7891000315507");
// The twelfth digit goes from 0 to 1 with weight 3, so the sum is 76 and the check digit 4.
const QString GtinValido2 = QStringLiteral("7891000315514");


// Quantities and prices are text so that a test controls the exact decimals in the XML. vProd
// isn't computed from qCom and vUnCom: for 2 units at 10.00, vProd has to be set to 20.00 as well.
struct TItemNota {
    QString cProd = QStringLiteral("A1");
    QString cEAN = QStringLiteral("SEM GTIN");
    QString xProd = QStringLiteral("Produto do fornecedor");
    QString CFOP = QStringLiteral("5102");
    QString uCom = QStringLiteral("UN");
    QString qCom = QStringLiteral("1.0000");
    QString vUnCom = QStringLiteral("10.00");
    QString vProd = QStringLiteral("10.00");
    // Ready XML with its tags, since the schema fixes the order of the elements inside prod.
    QString extrasProd;  // vFrete, vDesc ... depois de vUnTrib
    QString vICMSST;     // vazio: ICMS do Simples sem ST
    QString vIPI;        // vazio: sem IPI
};

struct TNotaFornecedor {
    QString emitente = CnpjFornecedor;
    QString razao = QStringLiteral("Distribuidora Exemplo Ltda");
    // The whole element, tag included, so a test can use another kind of document; when empty, the
    // entire dest block is left out.
    QString destDoc = QStringLiteral("<CNPJ>") + CnpjLoja + QStringLiteral("</CNPJ>");
    int modelo = 55;
    int serie = 1;
    int numero = 321;
    // Goes out only inside the protocol, like xMotivo, so neither has an effect when semProtocolo
    // is set.
    int cStat = 100;
    QString xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    bool semProtocolo = false;
    // A nota assinada pelo fornecedor (o certificado de teste dele, da AC de
    // teste), com o protocolo ligado à assinatura, como ele a manda.
    bool assinada = true;
    // ChaveNota fixes the year and month of the key at 2603, which matches this date; another
    // month here doesn't change the key.
    QString dhEmi = QStringLiteral("2026-03-10T14:30:05-03:00");
    QList<TItemNota> itens = {TItemNota()};
};

// Concatenates 6 + 14 + 2 + 3 + 9 + 1 + 8 = 43 digits and appends the modulo 11 check digit, which
// makes 44. With the defaults, series 1 becomes 001 and number 321 becomes 000000321.
inline QString ChaveNota(const TNotaFornecedor& n)
{
    // An 11-digit CPF gets three zeros on the left to fill the 14 positions. The padding never
    // cuts, so a longer value would lengthen the key.
    const QString doc = n.emitente.rightJustified(14, QLatin1Char('0'));
    const QString base = QStringLiteral("352603") + doc + QString::number(n.modelo).rightJustified(2, QLatin1Char('0')) +
                         QString::number(n.serie).rightJustified(3, QLatin1Char('0')) +
                         QString::number(n.numero).rightJustified(9, QLatin1Char('0')) + QStringLiteral("1") +
                         QStringLiteral("12345678");
    return base + QString::number(DigitoModulo11(base));
}

inline QString XmlItem(int n, const TItemNota& i)
{
    // A filled vICMSST switches the item to the ICMS10 group, where the tax value is the only
    // amount that isn't zero.
    const QString icms =
        i.vICMSST.isEmpty()
            ? QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>")
            : QStringLiteral("<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>0.00</vBC><pICMS>0.00</pICMS>"
                             "<vICMS>0.00</vICMS><modBCST>4</modBCST><vBCST>0.00</vBCST><pICMSST>0.00</pICMSST>"
                             "<vICMSST>%1</vICMSST></ICMS10>")
                  .arg(i.vICMSST);
    const QString ipi = i.vIPI.isEmpty() ? QString()
                                         : QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>0.00</vBC>"
                                                          "<pIPI>0.00</pIPI><vIPI>%1</vIPI></IPITrib></IPI>")
                                               .arg(i.vIPI);
    // The texts go in through one arg call with several values, so a percent sign followed by a
    // digit in a product name isn't taken for a placeholder.
    return QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>%3</cEAN><xProd>%4</xProd><NCM>22030000</NCM>"
                          "<CFOP>%5</CFOP><uCom>%6</uCom><qCom>%7</qCom><vUnCom>%8</vUnCom><vProd>%9</vProd>")
               .arg(n)
               .arg(i.cProd, i.cEAN, i.xProd, i.CFOP, i.uCom, i.qCom, i.vUnCom, i.vProd) +
           QStringLiteral("<cEANTrib>%1</cEANTrib><uTrib>%2</uTrib><qTrib>%3</qTrib><vUnTrib>%4</vUnTrib>%5"
                          "<indTot>1</indTot></prod><imposto><ICMS>%6</ICMS>%7"
                          "<PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>"
                          "</imposto></det>")
               .arg(i.cEAN, i.uCom, i.qCom, i.vUnCom, i.extrasProd, icms, ipi);
}

inline QString XmlNotaSemAssinatura(const TNotaFornecedor& n)
{
    QString itens;
    // nItem counts from 1 while the list counts from 0.
    for (int i = 0; i < n.itens.size(); ++i) itens += XmlItem(i + 1, n.itens.at(i));
    // Fourteen characters make a CNPJ; any other length is written as a CPF.
    const QString emitDoc = n.emitente.size() == 14 ? QStringLiteral("<CNPJ>%1</CNPJ>").arg(n.emitente)
                                                    : QStringLiteral("<CPF>%1</CPF>").arg(n.emitente);
    // The totals are constants and don't follow the items. They agree among themselves: 100.00 -
    // 4.00 + 1.50 + 2.00 + 0.30 + 5.00 + 0.20 = 105.00.
    const QString nfe =
        QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe%1\">"
                       "<ide><cUF>35</cUF><cNF>12345678</cNF><natOp>Venda de mercadoria</natOp><mod>%2</mod>"
                       "<serie>%3</serie><nNF>%4</nNF><dhEmi>%5</dhEmi><tpNF>1</tpNF>"
                       "<idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>%6</cDV>"
                       "<tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres>"
                       "<procEmi>0</procEmi><verProc>1.0</verProc></ide>")
            .arg(ChaveNota(n))
            .arg(n.modelo)
            .arg(n.serie)
            .arg(n.numero)
            .arg(n.dhEmi, ChaveNota(n).right(1)) +
        QStringLiteral("<emit>%1<xNome>%2</xNome><enderEmit>"
                       "<xLgr>Rua A</xLgr><nro>10</nro><xBairro>Centro</xBairro><cMun>3550308</cMun>"
                       "<xMun>Sao Paulo</xMun><UF>SP</UF><CEP>01001000</CEP><fone>1133334444</fone></enderEmit>"
                       "<IE>111111111111</IE><CRT>1</CRT></emit>")
            .arg(emitDoc, n.razao) +
        (n.destDoc.isEmpty()
             ? QString()
             : QStringLiteral("<dest>%1<xNome>Loja Compradora</xNome><enderDest><xLgr>Rua B</xLgr><nro>2</nro>"
                              "<xBairro>Vila</xBairro><cMun>3550308</cMun><xMun>Sao Paulo</xMun><UF>SP</UF>"
                              "<CEP>01002000</CEP></enderDest><indIEDest>1</indIEDest><IE>222222222222</IE></dest>")
                   .arg(n.destDoc)) +
        itens +
        QStringLiteral("<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson>"
                       "<vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>1.50</vST><vFCPST>0.00</vFCPST>"
                       "<vFCPSTRet>0.00</vFCPSTRet><vProd>100.00</vProd><vFrete>2.00</vFrete><vSeg>0.30</vSeg>"
                       "<vDesc>4.00</vDesc><vII>0.00</vII><vIPI>5.00</vIPI><vIPIDevol>0.00</vIPIDevol>"
                       "<vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.20</vOutro><vNF>105.00</vNF>"
                       "</ICMSTot></total><transp><modFrete>9</modFrete></transp>"
                       "<pag><detPag><tPag>90</tPag><vPag>0.00</vPag></detPag></pag></infNFe></NFe>");
    if (n.semProtocolo) return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + nfe;
    // The protocol repeats the key of the Id, which is how it refers to this invoice.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">") +
           nfe +
           QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFE</verAplic>"
                          "<chNFe>%1</chNFe><dhRecbto>2026-03-10T14:30:09-03:00</dhRecbto>"
                          "<nProt>135260000012345</nProt><cStat>%2</cStat><xMotivo>%3</xMotivo></infProt>"
                          "</protNFe></nfeProc>")
               .arg(ChaveNota(n))
               .arg(n.cStat)
               .arg(n.xMotivo);
}

// A nota como o fornecedor a manda: assinada por ele (quando assinada), com o
// protocolo da SEFAZ ligado à assinatura (a chave e o digVal), sem a
// assinatura da SEFAZ no protocolo.
inline QString XmlNota(const TNotaFornecedor& n)
{
    // Signing comes after the whole document is built, because the signature covers the content of
    // infNFe: a later change there would invalidate it.
    const QString xml = XmlNotaSemAssinatura(n);
    if (!n.assinada) return xml;
    return AssinaDeVerdade(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"), EmpresaDeTeste(n.emitente));
}

} // namespace
