// Medida da assinatura de NF-e/NFC-e: assinar uma NFC-e de 10 itens; assinar,
// conferir a assinatura e validar no schema a mesma NFC-e (schema carregado
// uma vez); assinar uma NF-e de 990 itens. Imprime a mediana de cada uma.
//
// Uso: bench_sign_nfe [pasta dos schemas NF-e]
// O certificado de teste é feito na hora com o comando "openssl".
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxDFeXsLibXml2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

bool Rodar(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "openssl falhou: %s\n%s\n", qPrintable(args.join(' ')), p.readAll().constData());
        return false;
    }
    return true;
}

QString Item(int n)
{
    return QStringLiteral(
        "<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>SEM GTIN</cEAN><xProd>PRODUTO DE TESTE NÚMERO %1</xProd>"
        "<NCM>09012100</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>1.0000000000</vUnCom>"
        "<vProd>1.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib>"
        "<vUnTrib>1.0000000000</vUnTrib><indTot>1</indTot></prod><imposto><ICMS><ICMSSN102><orig>0</orig>"
        "<CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISOutr><CST>99</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS>"
        "<vPIS>0.00</vPIS></PISOutr></PIS><COFINS><COFINSOutr><CST>99</CST><vBC>0.00</vBC><pCOFINS>0.0000</pCOFINS>"
        "<vCOFINS>0.00</vCOFINS></COFINSOutr></COFINS></imposto></det>")
        .arg(n)
        .arg(n, 6, 10, QLatin1Char('0'));
}

QString Documento(int modelo, int itens)
{
    const QString id = modelo == 65 ? QStringLiteral("NFe35260112345678000195650010000004561123456793")
                                    : QStringLiteral("NFe35260112345678000195550010000001231123456785");
    QString det;
    for (int i = 1; i <= itens; ++i) det += Item(i);
    const QString total = QStringLiteral("%1.00").arg(itens);
    QString dest;
    if (modelo == 55)
        dest = QStringLiteral(
            "<dest><CNPJ>11222333000181</CNPJ><xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"
            "<enderDest><xLgr>AVENIDA BRASIL</xLgr><nro>2000</nro><xBairro>JARDIM</xBairro><cMun>3550308</cMun>"
            "<xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01430000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderDest>"
            "<indIEDest>9</indIEDest></dest>");
    return QStringLiteral(
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"%1\"><ide><cUF>35</cUF>"
        "<cNF>12345678</cNF><natOp>VENDA</natOp><mod>%2</mod><serie>1</serie><nNF>%3</nNF>"
        "<dhEmi>2026-01-15T10:30:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG>"
        "<tpImp>%4</tpImp><tpEmis>1</tpEmis><cDV>%5</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal>"
        "<indPres>1</indPres><procEmi>0</procEmi><verProc>Balvex 1.0</verProc></ide><emit><CNPJ>12345678000195</CNPJ>"
        "<xNome>EMPRESA TESTE LTDA</xNome><enderEmit><xLgr>RUA DAS ACÁCIAS</xLgr><nro>100</nro><xBairro>CENTRO</xBairro>"
        "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP><cPais>1058</cPais>"
        "<xPais>BRASIL</xPais></enderEmit><IE>111111111119</IE><CRT>1</CRT></emit>%6%7<total><ICMSTot><vBC>0.00</vBC>"
        "<vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST>"
        "<vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>%8</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg>"
        "<vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS>"
        "<vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>%8</vNF></ICMSTot></total><transp><modFrete>9</modFrete>"
        "</transp><pag><detPag><tPag>01</tPag><vPag>%8</vPag></detPag></pag></infNFe></NFe>")
        .arg(id)
        .arg(modelo)
        .arg(modelo == 65 ? 456 : 123)
        .arg(modelo == 65 ? 4 : 1)
        .arg(id.right(1))
        .arg(dest, det, total);
}

template <typename F>
double Mediana(int vezes, F&& f)
{
    std::vector<double> t;
    t.reserve(static_cast<size_t>(vezes));
    for (int i = 0; i < vezes; ++i) {
        const auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString pastaSchemas = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (pastaSchemas.isEmpty()) {
        const QString fontes = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/..");
        for (const QString& c : {QCoreApplication::applicationDirPath() + QStringLiteral("/Schemas/NFe/PL_010b_V1.30"),
                 fontes + QStringLiteral("/data/schemas/NFe/PL_010b_V1.30")})
            if (QFileInfo::exists(c)) {
                pastaSchemas = c;
                break;
            }
    }
    const QString schema = QDir(pastaSchemas).filePath(QStringLiteral("nfe_v4.00.xsd"));

    QTemporaryDir dir;
    const QString d = dir.path();
    if (!Rodar({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/k.pem", "-out", d + "/c.pem", "-days",
            "365", "-subj", "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE:12345678000195"})
        || !Rodar({"pkcs12", "-export", "-inkey", d + "/k.pem", "-in", d + "/c.pem", "-out", d + "/c.pfx", "-passout",
            "pass:1234"}))
        return 1;

    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetArquivoPFX(d + "/c.pfx");
    ssl.SetSenha(QStringLiteral("1234"));
    ssl.CarregarCertificado();

    const QString nfce = Documento(65, 10);
    const QString nfe = Documento(55, 990);
    const QString nfeAssinada = ssl.Assinar(nfe, QStringLiteral("NFe"), QStringLiteral("infNFe"));

    // Confere uma vez que tudo funciona antes de medir.
    QString msg;
    const QString nfceAssinada = ssl.Assinar(nfce, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    if (!ssl.SSLXmlSignClass()->ValidarAssinatura(nfceAssinada, msg, QStringLiteral("infNFe"))) {
        std::fprintf(stderr, "assinatura não confere: %s\n", qPrintable(msg));
        return 1;
    }
    const bool temSchema = QFileInfo::exists(schema);
    if (temSchema && !ssl.Validar(nfceAssinada, schema, msg)) {
        std::fprintf(stderr, "schema recusou a NFC-e: %s\n", qPrintable(msg));
        return 1;
    }
    if (temSchema && !ssl.Validar(nfeAssinada, schema, msg)) {
        std::fprintf(stderr, "schema recusou a NF-e: %s\n", qPrintable(msg));
        return 1;
    }
    if (!temSchema) std::fprintf(stderr, "schemas não encontrados em %s: validação fora da medida\n", qPrintable(pastaSchemas));

    const double t1 = Mediana(301, [&] { ssl.Assinar(nfce, QStringLiteral("NFe"), QStringLiteral("infNFe")); });
    const double t2 = Mediana(301, [&] {
        QString m;
        const QString a = ssl.Assinar(nfce, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        ssl.SSLXmlSignClass()->ValidarAssinatura(a, m, QStringLiteral("infNFe"));
        if (temSchema) ssl.Validar(a, schema, m);
    });
    const double t3 = Mediana(41, [&] { ssl.Assinar(nfe, QStringLiteral("NFe"), QStringLiteral("infNFe")); });

    std::printf("sign_nfce_median %.3f ms\n", t1);
    std::printf("sign_verify_validate_nfce_median %.3f ms\n", t2);
    std::printf("sign_nfe_990_items_median %.3f ms\n", t3);
    return 0;
}
