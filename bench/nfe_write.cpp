// Mede a geração do XML (GerarXml e o texto do documento) de uma NF-e com
// 990 itens (o máximo do leiaute) e de uma NFC-e com 10 itens.
// Saída: nfe_write_990_items_median <valor> ms e nfce_write_10_items_median <valor> ms.
#include "fiscal/nfe/pcnNFeW.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Montar(TNFe& nfe, int modelo, int itens)
{
    nfe.infNFe.Versao = 4.00;
    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.mod = modelo;
    ide.serie = 1;
    ide.nNF = 1234;
    ide.dEmi = QDateTime(QDate(2025, 3, 10), QTime(14, 5, 0));
    ide.tpNF = TTipoNFe::tnSaida;
    ide.cMunFG = 3550308;
    ide.tpImp = modelo == 65 ? TDoxTipoImpressao::tiNFCe : TDoxTipoImpressao::tiRetrato;
    ide.indFinal = TindFinal::indFinal1;
    ide.indPres = TindPres::indPres1;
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
    e.CRT = TCRT::crt1;

    if (modelo == 55) {
        nfe.Dest.CNPJCPF = QStringLiteral("11222333000181");
        nfe.Dest.xNome = QStringLiteral("CLIENTE TESTE");
        nfe.Dest.EnderDest.xLgr = QStringLiteral("AVENIDA BRASIL");
        nfe.Dest.EnderDest.nro = QStringLiteral("2000");
        nfe.Dest.EnderDest.xBairro = QStringLiteral("JARDIM");
        nfe.Dest.EnderDest.cMun = 3304557;
        nfe.Dest.EnderDest.xMun = QStringLiteral("RIO DE JANEIRO");
        nfe.Dest.EnderDest.UF = QStringLiteral("RJ");
        nfe.Dest.indIEDest = TindIEDest::inNaoContribuinte;
    }

    Currency total;
    for (int i = 0; i < itens; ++i) {
        TProd& p = nfe.Det.New().Prod;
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
        p.vProd = *Currency::DeTexto(QStringLiteral("9.98"));
        total += p.vProd;
    }
    nfe.Total.ICMSTot.vProd = total;
    nfe.Total.ICMSTot.vNF = total;
    nfe.Transp.modFrete = TpcnModalidadeFrete::mfSemFrete;
    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = TtPag::tPag01;
    pag.vPag = total;
}

double Medir(int modelo, int itens, int repeticoes)
{
    TNFe nfe;
    Montar(nfe, modelo, itens);
    TNFeXmlWriter w(nfe);
    std::vector<double> tempos;
    qsizetype tamanho = 0;
    for (int i = 0; i < repeticoes; ++i) {
        const auto inicio = std::chrono::steady_clock::now();
        w.GerarXml();
        tamanho += w.Document().SaveToXml().size();
        tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    if (tamanho == 0) std::fprintf(stderr, "documento vazio\n");
    return Mediana(tempos);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("nfe_write_990_items_median %.3f ms\n", Medir(55, 990, 31));
    std::printf("nfce_write_10_items_median %.3f ms\n", Medir(65, 10, 501));
    return 0;
}
