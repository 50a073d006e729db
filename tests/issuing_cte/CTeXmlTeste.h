/*
 * Builds a signed CT-e document as a string from a handful of public fields. A test changes the
 * fields it cares about and calls Xml(), which derives the access key through Chave() and ComDV(),
 * fills a fixed template, appends the optional groups and signs the result. Nothing is cached, so
 * each call reflects the fields as they are at that moment. Values are neither validated nor
 * escaped, and the parts of the template without a field, such as addresses, taxes and totals,
 * stay the same.
 */
#pragma once
// XML de CT-e processado (cteProc, leiaute 4.00, modal rodoviário) escrito
// pelos testes, com o que cada caso muda: emitente, modelo, série, número,
// protocolo, componentes, NF-e transportadas e documentos anteriores. A chave
// sai dos campos, com o dígito verificador certo.
#include "tests/support/AssinaturaReal.h"

#include <QList>
#include <QPair>
#include <QString>

struct TCTeXmlTeste {
    // Digits only: the length decides between CPF and CNPJ in the XML, and the text goes into the
    // key as it stands.
    QString Emitente = QStringLiteral("12345678000195");
    int Modelo = 57;
    int Serie = 1;
    int Numero = 123;
    // Emissão (a chave leva o ano e o mês dela).
    QString DhEmi = QStringLiteral("2026-03-10T14:05:00-03:00");
    // Changes the modal tag alone; the infModal group written by Xml() is rodo in every case.
    QString Modal = QStringLiteral("01");
    int cStat = 100; // 0: sem protocolo
    QString xMotivo = QStringLiteral("Autorizado o uso do CT-e");
    QString Protocolo = QStringLiteral("135260000000123");
    // The defaults add up to 1200.00 + 300.00 = 1500.00, the amount fixed in vTPrest and vRec.
    // Those totals don't follow this list, so a test that changes it and needs matching sums must
    // keep the 1500.00.
    QList<QPair<QString, QString>> Componentes = {{QStringLiteral("FRETE PESO"), QStringLiteral("1200.00")},
                                                  {QStringLiteral("PEDAGIO"), QStringLiteral("300.00")}};
    // Chave e PIN (vazio: sem PIN).
    QList<QPair<QString, QString>> NFes;
    // Goes in as raw XML, so it must be well formed by itself; DocAntPapelEEletronico() returns a
    // ready value.
    QString DocAnt; // o grupo docAnt inteiro, ou vazio

    // Dígito verificador (módulo 11) das 43 primeiras posições.
    static QString ComDV(const QString& base)
    {
        // Weights run 2 to 9 from the rightmost digit and start again at 2. For base "123" the sum
        // is 3*2 + 2*3 + 1*4 = 16.
        int soma = 0, peso = 2;
        for (int i = base.size() - 1; i >= 0; --i) {
            soma += base.at(i).digitValue() * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int resto = soma % 11;
        // With the sum 16 the remainder is 5 and the digit is 11 - 5 = 6. Remainders 0 and 1 would
        // give 11 and 10, which don't fit in one position, so they become 0. ChaveNFe() takes this
        // path: its sum is 650, remainder 1, digit 0.
        return base + QString::number(resto < 2 ? 0 : 11 - resto);
    }
    // The base must have exactly 43 digits for the result to be a 44-digit key. Positions 21 and
    // 22 carry the model, 55 here and 57 in ChaveCTeAnterior().
    static QString ChaveNFe() { return ComDV(QStringLiteral("3526031122233300018155001000004567187654321")); }
    static QString ChaveCTeAnterior() { return ComDV(QStringLiteral("3526021122233300018157001000000099112345678")); }
    static QString DocAntPapelEEletronico()
    {
        // One issuer with two idDocAnt groups, the first on paper and the second electronic, so a
        // single document exercises both forms.
        return QStringLiteral("<docAnt><emiDocAnt><CNPJ>11222333000181</CNPJ><IE>123456789012</IE><UF>SP</UF>"
                              "<xNome>Transportadora Anterior</xNome><idDocAnt>"
                              "<idDocAntPap><tpDoc>07</tpDoc><serie>1</serie><nDoc>555</nDoc><dEmi>2026-03-01</dEmi>"
                              "</idDocAntPap></idDocAnt>"
                              "<idDocAnt><idDocAntEle><chCTe>%1</chCTe></idDocAntEle>"
                              "</idDocAnt></emiDocAnt></docAnt>")
            .arg(ChaveCTeAnterior());
    }

    QString Chave() const
    {
        // The pieces must total 43 digits: 2 + 2 + 2 + 14 + 2 + 3 + 9 + 1 + 8. With the default
        // date, mid(2, 2) gives "26" and mid(5, 2) gives "03". A CPF gets three zeros on the left
        // to fill the 14 places. Padding never shortens, so a series above 999 or a model without
        // two digits breaks the length. The fixed 35, 1 and 12345678 repeat cUF, tpEmis and cCT of
        // the template and must change together with them.
        return ComDV(QStringLiteral("35") + DhEmi.mid(2, 2) + DhEmi.mid(5, 2) + Emitente.rightJustified(14, QLatin1Char('0')) + QString::number(Modelo) +
                     QString::number(Serie).rightJustified(3, QLatin1Char('0')) +
                     QString::number(Numero).rightJustified(9, QLatin1Char('0')) + QStringLiteral("1") +
                     QStringLiteral("12345678"));
    }

    QString Xml() const
    {
        // Computed once so that the Id, the cDV and the protocol's chCTe all carry the same key.
        const QString chave = Chave();
        QString comps;
        for (const auto& c : Componentes)
            comps += QStringLiteral("<Comp><xNome>%1</xNome><vComp>%2</vComp></Comp>").arg(c.first, c.second);
        QString nfes;
        // An empty PIN leaves the tag out altogether instead of writing an empty one.
        for (const auto& n : NFes)
            nfes += QStringLiteral("<infNFe><chave>%1</chave>%2</infNFe>")
                        .arg(n.first, n.second.isEmpty() ? QString() : QStringLiteral("<PIN>%1</PIN>").arg(n.second));
        const QString grupoEmit = Emitente.size() == 11 ? QStringLiteral("<CPF>%1</CPF>").arg(Emitente)
                                                   : QStringLiteral("<CNPJ>%1</CNPJ>").arg(Emitente);
        // The template ends with infCTeNorm still open, because the previous documents and the
        // modal group are appended later. The last arg() takes five texts at once, filling %5 to
        // %9 in a single pass, so a percent sign followed by a digit inside a component name isn't
        // taken for another place marker.
        QString xml =
            QStringLiteral(
                "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">"
                "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe%1\" versao=\"4.00\"><ide>"
                "<cUF>35</cUF><cCT>12345678</cCT><CFOP>5353</CFOP><natOp>PRESTACAO DE SERVICO DE TRANSPORTE</natOp>"
                "<mod>%2</mod><serie>%3</serie><nCT>%4</nCT><dhEmi>@DHEMI@</dhEmi><tpImp>1</tpImp>"
                "<tpEmis>1</tpEmis><cDV>%5</cDV><tpAmb>2</tpAmb><tpCTe>0</tpCTe><procEmi>0</procEmi>"
                "<verProc>Outro 1.0</verProc><cMunEnv>3550308</cMunEnv><xMunEnv>SAO PAULO</xMunEnv><UFEnv>SP</UFEnv>"
                "<modal>%6</modal><tpServ>0</tpServ><cMunIni>3550308</cMunIni><xMunIni>SAO PAULO</xMunIni>"
                "<UFIni>SP</UFIni><cMunFim>3304557</cMunFim><xMunFim>RIO DE JANEIRO</xMunFim><UFFim>RJ</UFFim>"
                "<retira>1</retira><indIEToma>1</indIEToma><toma3><toma>0</toma></toma3></ide>"
                "<compl><xObs>Entrega em horario comercial</xObs></compl>"
                "<emit>%7<IE>123456789012</IE><xNome>TRANSPORTADORA TESTE LTDA</xNome><enderEmit><xLgr>RUA DAS "
                "ACACIAS</xLgr><nro>200</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun>"
                "<CEP>01001000</CEP><UF>SP</UF></enderEmit><CRT>3</CRT></emit>"
                "<rem><CNPJ>11222333000181</CNPJ><IE>ISENTO</IE><xNome>Remetente Teste Ltda</xNome><enderReme>"
                "<xLgr>AV PAULISTA</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
                "<xMun>SAO PAULO</xMun><CEP>01310100</CEP><UF>SP</UF></enderReme></rem>"
                "<dest><CPF>52998224725</CPF><xNome>DESTINATARIO</xNome><enderDest><xLgr>RUA DO OUVIDOR</xLgr>"
                "<nro>100</nro><xBairro>CENTRO</xBairro><cMun>3304557</cMun><xMun>RIO DE JANEIRO</xMun>"
                "<CEP>20040030</CEP><UF>RJ</UF></enderDest></dest>"
                "<vPrest><vTPrest>1500.00</vTPrest><vRec>1500.00</vRec>%8</vPrest>"
                "<imp><ICMS><ICMS00><CST>00</CST><vBC>1500.00</vBC><pICMS>12.00</pICMS><vICMS>180.00</vICMS></ICMS00>"
                "</ICMS><IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS><vBC>1500.00</vBC><gIBSUF>"
                "<pIBSUF>0.1000</pIBSUF><vIBSUF>1.50</vIBSUF></gIBSUF><gIBSMun><pIBSMun>0.0000</pIBSMun>"
                "<vIBSMun>0.00</vIBSMun></gIBSMun><vIBS>1.50</vIBS><gCBS><pCBS>0.9000</pCBS><vCBS>13.50</vCBS></gCBS>"
                "</gIBSCBS></IBSCBS><vTotDFe>1500.00</vTotDFe></imp>"
                "<infCTeNorm><infCarga><vCarga>50000.00</vCarga><proPred>ELETRONICOS</proPred><infQ><cUnid>01</cUnid>"
                "<tpMed>PESO BRUTO</tpMed><qCarga>1234.5678</qCarga></infQ><infQ><cUnid>01</cUnid><tpMed>ZERO</tpMed>"
                "<qCarga>0</qCarga></infQ></infCarga>"
                "%9")
                .arg(chave)
                .arg(Modelo)
                .arg(Serie)
                .arg(Numero)
                .arg(chave.right(1), Modal, grupoEmit, comps,
                     nfes.isEmpty() ? QString() : QStringLiteral("<infDoc>%1</infDoc>").arg(nfes));
        // The date has its own marker, outside the numbered ones, and is replaced after they are
        // filled.
        xml.replace(QStringLiteral("@DHEMI@"), DhEmi);
        // Falls after infDoc and before infModal, the order the CT-e layout expects inside
        // infCTeNorm.
        xml += DocAnt;
        xml += QStringLiteral("<infModal versaoModal=\"4.00\"><rodo><RNTRC>12345678</RNTRC></rodo></infModal>"
                              "</infCTeNorm></infCte></CTe>");
        // Zero or a negative status yields a cteProc with no protCTe. Any positive value,
        // including a rejection code, writes the protocol group with the number and reason from
        // the fields.
        if (cStat > 0)
            xml += QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe</verAplic>"
                                  "<chCTe>%1</chCTe><dhRecbto>2026-03-10T14:06:00-03:00</dhRecbto><nProt>%2</nProt>"
                                  "<digVal>YWJj</digVal><cStat>%3</cStat><xMotivo>%4</xMotivo></infProt></protCTe>")
                       .arg(chave, Protocolo)
                       .arg(cStat)
                       .arg(xMotivo);
        // The text must be complete before signing: the signature covers infCte, and a later
        // change inside that group would invalidate its digest.
        xml += QStringLiteral("</cteProc>");
        // Assinado de verdade com o certificado de teste: a importação confere a assinatura.
        // Um emitente pessoa física assina com o certificado de pessoa física de teste (o mesmo CPF).
        return AssinaDeVerdade(xml, QStringLiteral("CTe"), QStringLiteral("infCte"),
                               Emitente == TCertificadosTeste::CPFPessoaFisica()
                                   ? TCertificadosTeste::Instancia().PFXPessoaFisica
                                   : QString());
    }
};
