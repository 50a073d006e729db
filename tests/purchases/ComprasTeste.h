#pragma once
// Base dos testes de compras: banco embarcado com todas as tabelas, Tools com
// diálogos roteirizados, o Config com o CNPJ da loja, e notas de fornecedor
// pequenas montadas aqui (um item por linha da lista).
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "masterdata/model.produto_vinculo.h"
#include "purchases/model.entrada_xml.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace {

const QString CnpjLoja = QStringLiteral("11222333000181");
const QString CnpjFornecedor = QStringLiteral("45997418000153");
const QString GtinValido = QStringLiteral("7891000315507");
const QString GtinValido2 = QStringLiteral("7891000315514");

inline Currency C(const char* texto)
{
    return *Currency::DeTexto(QString::fromUtf8(texto));
}

struct TItemNota {
    QString cProd = QStringLiteral("A1");
    QString cEAN = QStringLiteral("SEM GTIN");
    QString xProd = QStringLiteral("Produto do fornecedor");
    QString CFOP = QStringLiteral("5102");
    QString uCom = QStringLiteral("UN");
    QString qCom = QStringLiteral("1.0000");
    QString vUnCom = QStringLiteral("10.00");
    QString vProd = QStringLiteral("10.00");
    QString extrasProd;  // vFrete, vDesc ... depois de vUnTrib
    QString vICMSST;     // vazio: ICMS do Simples sem ST
    QString vIPI;        // vazio: sem IPI
};

struct TNotaFornecedor {
    QString emitente = CnpjFornecedor;
    QString razao = QStringLiteral("Distribuidora Exemplo Ltda");
    QString destDoc = QStringLiteral("<CNPJ>") + CnpjLoja + QStringLiteral("</CNPJ>");
    int modelo = 55;
    int serie = 1;
    int numero = 321;
    int cStat = 100;
    QString xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    bool semProtocolo = false;
    QString dhEmi = QStringLiteral("2026-03-10T14:30:05-03:00");
    QList<TItemNota> itens = {TItemNota()};
};

inline QString ChaveNota(const TNotaFornecedor& n)
{
    const QString doc = n.emitente.rightJustified(14, QLatin1Char('0'));
    return QStringLiteral("352603") + doc + QString::number(n.modelo).rightJustified(2, QLatin1Char('0')) +
           QString::number(n.serie).rightJustified(3, QLatin1Char('0')) +
           QString::number(n.numero).rightJustified(9, QLatin1Char('0')) + QStringLiteral("1") +
           QStringLiteral("12345678") + QStringLiteral("0");
}

inline QString XmlItem(int n, const TItemNota& i)
{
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

inline QString XmlNota(const TNotaFornecedor& n)
{
    QString itens;
    for (int i = 0; i < n.itens.size(); ++i) itens += XmlItem(i + 1, n.itens.at(i));
    const QString emitDoc = n.emitente.size() == 14 ? QStringLiteral("<CNPJ>%1</CNPJ>").arg(n.emitente)
                                                    : QStringLiteral("<CPF>%1</CPF>").arg(n.emitente);
    const QString nfe =
        QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe%1\">"
                       "<ide><cUF>35</cUF><cNF>12345678</cNF><natOp>Venda de mercadoria</natOp><mod>%2</mod>"
                       "<serie>%3</serie><nNF>%4</nNF><dhEmi>%5</dhEmi><tpNF>1</tpNF>"
                       "<idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>0</cDV>"
                       "<tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres>"
                       "<procEmi>0</procEmi><verProc>1.0</verProc></ide>")
            .arg(ChaveNota(n))
            .arg(n.modelo)
            .arg(n.serie)
            .arg(n.numero)
            .arg(n.dhEmi) +
        QStringLiteral("<emit>%1<xNome>%2</xNome><enderEmit>"
                       "<xLgr>Rua A</xLgr><nro>10</nro><xBairro>Centro</xBairro><cMun>3550308</cMun>"
                       "<xMun>Sao Paulo</xMun><UF>SP</UF><CEP>01001000</CEP><fone>(11) 3333-4444</fone></enderEmit>"
                       "<IE>111.111.111.111</IE><CRT>1</CRT></emit>")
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
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">") +
           nfe +
           QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFE</verAplic>"
                          "<chNFe>%1</chNFe><dhRecbto>2026-03-10T14:30:09-03:00</dhRecbto>"
                          "<nProt>135260000012345</nProt><cStat>%2</cStat><xMotivo>  %3  </xMotivo></infProt>"
                          "</protNFe></nfeProc>")
               .arg(ChaveNota(n))
               .arg(n.cStat)
               .arg(n.xMotivo);
}

class TesteCompras : public TesteComDialogos {
protected:
    TBancoTeste banco{true};

    void SetUp() override
    {
        TesteComDialogos::SetUp();
        IniciaConfig();
        Config->SetCNPJ(CnpjLoja);
        Config->SetUsuarioID(1);
    }
    void TearDown() override
    {
        Config.reset();
        TesteComDialogos::TearDown();
    }

    int Conta(const QString& sql) { return int(banco.Inteiro(sql)); }
    // Um valor da primeira linha de uma consulta, como texto ("" para NULL).
    QString Texto(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        const QString t = db.Query.IsEmpty() || db.Query.Fields(0).IsNull() ? QString() : db.Query.Fields(0).AsString();
        db.Conexao.Commit();
        return t;
    }
    bool Booleano(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        const bool b = !db.Query.IsEmpty() && db.Query.Fields(0).AsBoolean();
        db.Conexao.Commit();
        return b;
    }
    Currency Valor(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        const Currency v = db.Query.IsEmpty() ? Currency() : db.Query.Fields(0).AsCurrency();
        db.Conexao.Commit();
        return v;
    }

    int Produto(const QString& cprod, Currency venda, Currency estoque = Currency(), const QString& cean = {})
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral(
            "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CEAN, XPROD, UCOM, VENDA, CUSTO, "
            "ESTOQUE, MINIMO, ATIVO, BALANCA) VALUES (1, 1, 1, :C, :EAN, :X, 'UN', :V, 1, :E, 0, TRUE, FALSE) "
            "RETURNING ID"));
        db.Query.ParamByName(QStringLiteral("C")).SetString(cprod);
        db.Query.ParamByName(QStringLiteral("EAN")).SetString(cean);
        db.Query.ParamByName(QStringLiteral("X")).SetString(QStringLiteral("PRODUTO ") + cprod);
        db.Query.ParamByName(QStringLiteral("V")).SetCurrency(venda);
        db.Query.ParamByName(QStringLiteral("E")).SetCurrency(estoque);
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return id;
    }

    QString Arquivo(const QString& nome, const QString& conteudo)
    {
        const QString caminho = pasta.Arquivo(nome);
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly)) f.write(conteudo.toUtf8());
        return caminho;
    }
    TRetornoEntradaXml Importa(const TNotaFornecedor& n)
    {
        TRetornoEntradaXml r;
        NovoEntradaXmlModel()->importaXml(XmlNota(n), r);
        return r;
    }
};

} // namespace
