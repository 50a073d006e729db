#pragma once
// Apoio dos programas de medida da NF-e: documentos como os de uma venda de
// verdade (NF-e com ICMS 00/20/60, IPI e PIS/COFINS; NFC-e do Simples
// Nacional, CSOSN 102, com PIS/COFINS e QR Code), conferidos pelo esquema
// oficial antes de medir; aquecimento, rodadas e medianas; pico de memória.
#include "bench/MedidaMinima.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/nfe/pcnNFeW.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

inline Currency Valor(const char* texto)
{
    return *Currency::DeTexto(QString::fromLatin1(texto));
}

inline void Identificacao(TNFe& nfe, int modelo)
{
    nfe.infNFe.Versao = 4.00;
    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.mod = modelo;
    ide.serie = 1;
    ide.nNF = modelo == 65 ? 456 : 1234;
    ide.dEmi = QDateTime(QDate(2026, 1, 15), QTime(10, 30, 0));
    ide.tpNF = TTipoNFe::tnSaida;
    ide.idDest = TidDest::idDest1;
    ide.cMunFG = 3550308;
    ide.tpImp = modelo == 65 ? TDoxTipoImpressao::tiNFCe : TDoxTipoImpressao::tiRetrato;
    ide.tpEmis = TDoxTipoEmissao::teNormal;
    ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
    ide.finNFe = TpcnFinalidadeNFe::fnNormal;
    ide.indFinal = TindFinal::indFinal1;
    ide.indPres = TindPres::indPres1;
    ide.procEmi = TDoxProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("Balvex 1.0");

    TEmit& e = nfe.Emit;
    e.CNPJCPF = QStringLiteral("12345678000195");
    e.xNome = QStringLiteral("EMPRESA TESTE LTDA");
    e.EnderEmit.xLgr = QStringLiteral("RUA DAS ACÁCIAS");
    e.EnderEmit.nro = QStringLiteral("100");
    e.EnderEmit.xBairro = QStringLiteral("CENTRO");
    e.EnderEmit.cMun = 3550308;
    e.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    e.EnderEmit.UF = QStringLiteral("SP");
    e.EnderEmit.CEP = 1001000;
    e.IE = QStringLiteral("111111111119");
    e.CRT = modelo == 65 ? TCRT::crt1 : TCRT::crt3;

    if (modelo == 55) {
        TDest& d = nfe.Dest;
        d.CNPJCPF = QStringLiteral("11222333000181");
        d.xNome = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
        d.EnderDest.xLgr = QStringLiteral("AVENIDA BRASIL");
        d.EnderDest.nro = QStringLiteral("2000");
        d.EnderDest.xBairro = QStringLiteral("JARDIM");
        d.EnderDest.cMun = 3550308;
        d.EnderDest.xMun = QStringLiteral("SAO PAULO");
        d.EnderDest.UF = QStringLiteral("SP");
        d.EnderDest.CEP = 1430000;
        d.indIEDest = TindIEDest::inNaoContribuinte;
    }
}

// Impostos de uma venda do regime normal: ICMS 00, 20 ou 60 em rodízio, IPI
// em metade dos itens, PIS e COFINS pela alíquota.
inline void ImpostosRegimeNormal(TDetCollectionItem& item, int i, TICMSTot& tot)
{
    TICMS& icms = item.Imposto.ICMS;
    icms.orig = TOrigemMercadoria::oeNacional;
    switch (i % 3) {
    case 0:
        icms.CST = TCSTIcms::cst00;
        icms.modBC = TmodBC::modBC3;
        icms.vBC = Valor("9.98");
        icms.pICMS = Valor("18");
        icms.vICMS = Valor("1.80");
        break;
    case 1:
        icms.CST = TCSTIcms::cst20;
        icms.modBC = TmodBC::modBC3;
        icms.pRedBC = Valor("33.33");
        icms.vBC = Valor("6.65");
        icms.pICMS = Valor("18");
        icms.vICMS = Valor("1.20");
        break;
    default:
        icms.CST = TCSTIcms::cst60;
        break;
    }
    tot.vBC += icms.vBC;
    tot.vICMS += icms.vICMS;
    if (i % 2 == 0) {
        TIPI& ipi = item.Imposto.IPI;
        ipi.cEnq = QStringLiteral("999");
        ipi.CST = TCSTIPI::ipi50;
        ipi.vBC = Valor("9.98");
        ipi.pIPI = Valor("5");
        ipi.vIPI = Valor("0.50");
        tot.vIPI += ipi.vIPI;
    }
    item.Imposto.PIS.CST = TCSTPis::pis01;
    item.Imposto.PIS.vBC = Valor("9.98");
    item.Imposto.PIS.pPIS = Valor("1.65");
    item.Imposto.PIS.vPIS = Valor("0.16");
    item.Imposto.COFINS.CST = TCSTCofins::cof01;
    item.Imposto.COFINS.vBC = Valor("9.98");
    item.Imposto.COFINS.pCOFINS = Valor("7.6");
    item.Imposto.COFINS.vCOFINS = Valor("0.76");
    tot.vPIS += item.Imposto.PIS.vPIS;
    tot.vCOFINS += item.Imposto.COFINS.vCOFINS;
}

// Simples Nacional (CSOSN 102) com PIS e COFINS 99.
inline void ImpostosSimples(TDetCollectionItem& item)
{
    item.Imposto.ICMS.orig = TOrigemMercadoria::oeNacional;
    item.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
    item.Imposto.PIS.CST = TCSTPis::pis99;
    item.Imposto.COFINS.CST = TCSTCofins::cof99;
}

// NF-e (55) ou NFC-e (65) com os itens pedidos, sem assinatura.
inline void Montar(TNFe& nfe, int modelo, int itens)
{
    Identificacao(nfe, modelo);
    TICMSTot& tot = nfe.Total.ICMSTot;
    for (int i = 0; i < itens; ++i) {
        TDetCollectionItem& item = nfe.Det.New();
        TProd& p = item.Prod;
        p.nItem = i + 1;
        p.cProd = QString::number(1000 + i);
        p.cEAN = QStringLiteral("7891000315507");
        p.cEANTrib = p.cEAN;
        p.xProd = QStringLiteral("PRODUTO DE TESTE NÚMERO %1").arg(i + 1);
        p.NCM = QStringLiteral("22021000");
        p.CFOP = QStringLiteral("5102");
        p.uCom = p.uTrib = QStringLiteral("UN");
        p.qCom = p.qTrib = Currency(2);
        p.vUnCom = p.vUnTrib = 4.99;
        p.vProd = Valor("9.98");
        tot.vProd += p.vProd;
        if (modelo == 65)
            ImpostosSimples(item);
        else
            ImpostosRegimeNormal(item, i, tot);
    }
    tot.vNF = tot.vProd + tot.vIPI;
    nfe.Transp.modFrete = TpcnModalidadeFrete::mfSemFrete;
    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = TtPag::tPag01;
    pag.vPag = tot.vNF;
    if (modelo == 65) {
        // O QR Code depende da chave, que é fixa (cNF dado).
        TNFeXmlWriter w(nfe);
        w.ModeloDF = TpcnModeloDF::moNFCe;
        w.GerarXml();
        nfe.infNFeSupl.qrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=")
                                + w.ChaveAcesso + QStringLiteral("|2|2|1|0123456789ABCDEF0123456789ABCDEF01234567");
        nfe.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    }
}

// Valores de forma válida no esquema, para medir a escrita sem assinar.
inline void AssinaturaFicticia(TNFe& nfe)
{
    nfe.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    nfe.signature.SignatureValue = QStringLiteral("QUJDREVGR0g=");
    nfe.signature.X509Certificate = QStringLiteral("QUJDREVGR0g=");
}

// Escreve o documento com um escritor novo (como numa venda) e devolve o
// que gravar(documento) devolve; um alerta do escritor encerra o programa
// com código 1.
template <typename G>
auto EscreverCom(TNFe& nfe, G&& gravar)
{
    TNFeXmlWriter w(nfe);
    w.ModeloDF = nfe.Ide.mod == 65 ? TpcnModeloDF::moNFCe : TpcnModeloDF::moNFe;
    w.GerarXml();
    if (!w.ListaDeAlertas.isEmpty()) {
        std::fprintf(stderr, "o escritor registrou %lld alertas; o primeiro: %s\n",
                     static_cast<long long>(w.ListaDeAlertas.size()), qPrintable(w.ListaDeAlertas.first()));
        std::exit(1);
    }
    return gravar(w.Document());
}

// Texto do documento escrito por um escritor novo.
inline QString Escrever(TNFe& nfe)
{
    return EscreverCom(nfe, [](const TDoxXmlDocument& d) { return d.SaveToXml(); });
}

// O mesmo texto em UTF-8 (o caminho do programa, sem UTF-16).
inline QByteArray EscreverUtf8(TNFe& nfe)
{
    return EscreverCom(nfe, [](const TDoxXmlDocument& d) { return d.SaveToXmlUtf8(); });
}

// Pasta dos esquemas da NF-e: a do argumento, a levada ao lado do programa
// ou a do repositório.
inline QString PastaSchemas(int argc, char** argv)
{
    if (argc > 1) return QString::fromLocal8Bit(argv[1]);
    const QString fontes = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/..");
    for (const QString& c : {QCoreApplication::applicationDirPath() + QStringLiteral("/Schemas/NFe/PL_010b_V1.30"),
                             fontes + QStringLiteral("/data/schemas/NFe/PL_010b_V1.30")})
        if (QFileInfo::exists(c)) return c;
    return QString();
}

// Confere o documento pelo esquema oficial; qualquer falha encerra o
// programa com código 1 (uma medida de documento inválido não vale).
inline void ExigirValido(TDFeSSL& ssl, const QString& pastaSchemas, const QString& xml, const char* nome)
{
    const QString schema = QDir(pastaSchemas).filePath(QStringLiteral("nfe_v4.00.xsd"));
    if (!QFileInfo::exists(schema)) {
        std::fprintf(stderr, "esquema não encontrado: %s\n", qPrintable(schema));
        std::exit(1);
    }
    QString msg;
    if (!ssl.Validar(xml, schema, msg)) {
        std::fprintf(stderr, "o esquema recusou %s:\n%s\n", nome, qPrintable(msg));
        std::exit(1);
    }
}

inline double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Mediana das rodadas, cada uma a mediana de "chamadas" medidas depois de
// "aquecimento" chamadas sem medir. f devolve os milissegundos da parte
// medida (para descontar a preparação de cada chamada). Na medida mínima,
// uma chamada só, sem aquecimento.
template <typename F>
double MedianaDasRodadas(int rodadas, int chamadas, int aquecimento, F&& f)
{
    if (MedidaMinima()) rodadas = chamadas = 1, aquecimento = 0;
    for (int i = 0; i < aquecimento; ++i) f();
    std::vector<double> medianas;
    for (int r = 0; r < rodadas; ++r) {
        std::vector<double> t;
        t.reserve(static_cast<size_t>(chamadas));
        for (int i = 0; i < chamadas; ++i) t.push_back(f());
        medianas.push_back(Mediana(std::move(t)));
    }
    return Mediana(std::move(medianas));
}

// Milissegundos gastos por g().
template <typename G>
double Ms(G&& g)
{
    const auto a = std::chrono::steady_clock::now();
    g();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// Pico de memória residente do processo, em MB.
inline double PicoMemoriaMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

} // namespace bench
