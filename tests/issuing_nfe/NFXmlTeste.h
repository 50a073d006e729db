/*
 * Builds the text of an NF-e for the import tests from the few values in TArquivoNF. Xml fills a
 * fixed template, using Chave for the access key and Item for the products, then wraps the note in
 * its protocol unless told not to, and signs last. GravaArquivoNF puts the text on disk and
 * returns the path for the importer. Totals, charges and payments are constant text that agrees
 * with the two default items, so a test that supplies its own items still gets a total of 16.18.
 */
#pragma once
// Arquivos XML de NF pequenos para os testes da importação: um nfeProc (ou
// só o NFe) com dois itens, volume com lacres, duplicata e dois pagamentos,
// assinado de verdade com o certificado de teste.
#include "tests/support/AssinaturaReal.h"

#include <QFile>
#include <QString>

namespace {

const QString CnpjEmpresa = QStringLiteral("11222333000181");
const QString CnpjFornecedor = QStringLiteral("45997418000153");

// The defaults describe an authorized model 55 note. A test changes just the fields it cares about
// and passes the struct to Xml; the texts go into the XML unescaped, so they must already be valid
// there.
struct TArquivoNF {
    QString emitente = CnpjEmpresa;
    int modelo = 55;
    int serie = 1;
    int numero = 120;
    int cStat = 100;
    QString xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    // Needs eight digits, since it is also part of the access key and Chave doesn't pad it.
    QString cnf = QStringLiteral("12345678");
    // Holds the whole element and not just the number, so a test can swap the CPF for a CNPJ.
    QString destDoc = QStringLiteral("<CPF>52998224725</CPF>");
    QString itens;      // det prontos; vazio: dois itens padrão
    QString extrasIde;  // NFref (no fim do ide, onde o leiaute o põe)
    bool semProtocolo = false;
    bool assinada = true; // o NFe com a assinatura de verdade (vazio sem o certificado)
};

// O NFe do texto assinado de verdade sobre o infNFe.
inline QString AssinaNF(const QString& xml)
{
    // O certificado da empresa de teste das notas (CNPJ 11222333000181).
    return AssinaDeVerdade(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"), TCertificadosTeste::Instancia().PFXSoSAN);
}

// Puts together the 44 digits: state 35, year and month 2603 as in dhEmi, CNPJ, model, series in 3
// digits, number in 9, emission type 1, cnf and a final 0 equal to the cDV in Xml. The defaults
// give 35 2603 11222333000181 55 001 000000120 1 12345678 0, without the spaces.
inline QString Chave(const TArquivoNF& a)
{
    return QStringLiteral("35260") + QStringLiteral("3") + a.emitente + QString::number(a.modelo) +
           QStringLiteral("%1").arg(a.serie, 3, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(a.numero, 9, 10, QLatin1Char('0')) + QStringLiteral("1") + a.cnf +
           QStringLiteral("0");
}

// The quantity is fixed at 1, so vprod serves as both unit price and total. The extras go just
// before indTot, which is where the layout expects elements such as vFrete.
inline QString Item(int n, const QString& cprod, const QString& cean, const QString& xprod, const QString& vprod,
             const QString& icms, const QString& extras = QString())
{
    // The number is filled in first and the six texts in a single arg call, so a percent sign
    // followed by a digit inside one of them isn't taken for another placeholder.
    return QStringLiteral(
               "<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>%3</cEAN><xProd>%4</xProd><NCM>22030000</NCM>"
               "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>%5</vUnCom><vProd>%5</vProd>"
               "<cEANTrib>%3</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>%5</vUnTrib>"
               "%7<indTot>1</indTot></prod><imposto><vTotTrib>0.00</vTotTrib><ICMS>%6</ICMS>"
               "<PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>"
               "</imposto></det>")
        .arg(n)
        .arg(cprod, cean, xprod, vprod, icms, extras);
}

inline QString Xml(const TArquivoNF& a)
{
    QString itens = a.itens;
    // The amounts agree with the fixed totals: products 10.00 + 5.00, freight 1.00 and ST 0.18
    // make 16.18. The ST is 18% of 6.00, or 1.08, less the ICMS of 0.90. Payments of 20.00 less
    // 3.82 in change give the same 16.18.
    if (itens.isEmpty())
        itens = Item(1, QStringLiteral("P1"), QStringLiteral("SEM GTIN"), QStringLiteral("Cerveja lata"),
                     QStringLiteral("10.00"),
                     QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>")) +
                Item(2, QStringLiteral("P2"), QStringLiteral("SEM GTIN"), QStringLiteral("Refrigerante"),
                     QStringLiteral("5.00"),
                     QStringLiteral("<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>5.00</vBC>"
                                    "<pICMS>18.00</pICMS><vICMS>0.90</vICMS><modBCST>4</modBCST>"
                                    "<vBCST>6.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>0.18</vICMSST></ICMS10>"),
                     QStringLiteral("<vFrete>1.00</vFrete>"));
    const QString nfe =
        QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe%1\">"
                       "<ide><cUF>35</cUF><cNF>%2</cNF><natOp>Venda de mercadoria</natOp><mod>%3</mod>"
                       "<serie>%4</serie><nNF>%5</nNF><dhEmi>2026-03-10T14:30:05-03:00</dhEmi><tpNF>1</tpNF>"
                       "<idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>0</cDV>"
                       "<tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres>"
                       "<procEmi>0</procEmi><verProc>1.0</verProc>%6</ide>"
                       "<emit><CNPJ>%7</CNPJ><xNome>Distribuidora Exemplo Ltda</xNome><enderEmit>"
                       "<xLgr>Rua A</xLgr><nro>10</nro><xBairro>Centro</xBairro><cMun>3550308</cMun>"
                       "<xMun>Sao Paulo</xMun><UF>SP</UF><CEP>01001000</CEP><fone>1133334444</fone></enderEmit>"
                       "<IE>111111111111</IE><CRT>1</CRT></emit>"
                       "<dest>%8<xNome>Cliente da nota</xNome><enderDest><xLgr>Rua B</xLgr><nro>2</nro>"
                       "<xBairro>Vila</xBairro><cMun>3550308</cMun><xMun>Sao Paulo</xMun><UF>SP</UF>"
                       "<CEP>01002000</CEP></enderDest><indIEDest>9</indIEDest></dest>")
            .arg(Chave(a), a.cnf)
            .arg(a.modelo)
            .arg(a.serie)
            .arg(a.numero)
            .arg(a.extrasIde, a.emitente, a.destDoc) +
        itens +
        QStringLiteral("<total><ICMSTot><vBC>5.00</vBC><vICMS>0.90</vICMS><vICMSDeson>0.00</vICMSDeson>"
                       "<vFCP>0.00</vFCP><vBCST>6.00</vBCST><vST>0.18</vST><vFCPST>0.00</vFCPST>"
                       "<vFCPSTRet>0.00</vFCPSTRet><vProd>15.00</vProd><vFrete>1.00</vFrete><vSeg>0.00</vSeg>"
                       "<vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol>"
                       "<vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>16.18</vNF>"
                       "</ICMSTot></total>"
                       "<transp><modFrete>0</modFrete><vol><qVol>2</qVol><esp>Caixa</esp>"
                       "<lacres><nLacre>L1</nLacre></lacres><lacres><nLacre>L2</nLacre></lacres></vol></transp>"
                       "<cobr><dup><nDup>001</nDup><dVenc>2026-04-10</dVenc><vDup>16.18</vDup></dup></cobr>"
                       "<pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag>"
                       "<detPag><tPag>04</tPag><vPag>10.00</vPag></detPag><vTroco>3.82</vTroco></pag>"
                       "</infNFe></NFe>");
    QString texto;
    // Without the protocol the root is NFe itself, and cStat and xMotivo have no effect.
    if (a.semProtocolo) {
        texto = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + nfe;
    } else {
        // The protocol repeats the key from Chave, the same one as in the Id of infNFe, which is
        // what ties the authorization to this note.
        texto = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">") +
                nfe +
                QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFE</verAplic>"
                               "<chNFe>%1</chNFe><dhRecbto>2026-03-10T14:30:09-03:00</dhRecbto>"
                               "<nProt>135260000012345</nProt><cStat>%2</cStat><xMotivo>%3</xMotivo></infProt>"
                               "</protNFe></nfeProc>")
                    .arg(Chave(a))
                    .arg(a.cStat)
                    .arg(a.xMotivo);
    }
    // Signing comes last because the signature covers the contents of infNFe; changing them
    // afterwards would invalidate it.
    return a.assinada ? AssinaNF(texto) : texto;
}

inline QString GravaArquivoNF(const QString& caminho, const QString& conteudo)
{
    QFile f(caminho);
    // Replaces an existing file and writes UTF-8, as the XML header declares. If the file can't be
    // opened nothing is written and the path is returned all the same; the data is flushed when f
    // goes out of scope.
    if (f.open(QIODevice::WriteOnly)) f.write(conteudo.toUtf8());
    return caminho;
}

} // namespace
