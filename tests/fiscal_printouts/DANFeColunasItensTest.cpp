// Grade dos itens dos DANFE (retrato, paisagem e simplificado): cada valor sai
// inteiro dentro da sua coluna, sem corte, mesmo os mais largos que o leiaute
// da NF-e admite; os valores de todo dia ficam na fonte do desenho. Cada
// texto da linha do item é desenhado sozinho numa folha que anota o que o
// pintor desenha: os pedaços, a posição, a fonte e se havia corte.
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/FolhaAnotada.h"

#include "fiscal/printouts/DANFeRLComum.h"
#include "fiscal/printouts/DANFeRLPaisagem.h"
#include "fiscal/printouts/DANFeRLRetrato.h"
#include "fiscal/printouts/DANFeRLSimplificado.h"
#include "fiscal/printouts/RelatorioDFe.h"
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace dan_fe_colunas_itens_test {

namespace {

constexpr double kPxPorMm = TFolhaAnotada::Dpi / 25.4;

enum class TLeiaute { Retrato, Paisagem, Simplificado };

const char* NomeLeiaute(TLeiaute l)
{
    switch (l) {
    case TLeiaute::Retrato: return "retrato";
    case TLeiaute::Paisagem: return "paisagem";
    case TLeiaute::Simplificado: return "simplificado";
    }
    return "";
}

// O texto sem brancos nem quebras de linha (um valor partido em linhas volta
// a ser o valor).
QString SemBrancos(QString t)
{
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

// Os pedaços de texto do objeto desenhado sozinho na folha anotada.
std::vector<TTextoAnotado> DesenhoDoObjeto(const TItemPreparado& item)
{
    TRelatorioPreparado r;
    TPaginaPreparada p;
    p.Itens.push_back(item);
    r.Paginas.push_back(p);
    TFolhaAnotada folha;
    QPainter pintor(&folha);
    r.DesenhaPagina(pintor, 0);
    pintor.end();
    return folha.Motor.Textos;
}

// As bordas da coluna do objeto (mm): as linhas verticais da grade que
// cruzam a linha do item, a mais próxima de cada lado; sem linhas (o
// simplificado), as bordas da página.
std::pair<double, double> BordasDaColuna(const TPaginaPreparada& p, const TObjetoRelatorio& o)
{
    const double meio = o.X + o.Largura / 2, y = o.Y + 0.2;
    double esq = 0, dir = p.Largura;
    for (const TItemPreparado& i : p.Itens) {
        const TObjetoRelatorio& l = i.Objeto;
        if (l.Tipo != TTipoObjeto::Linha || std::abs(l.Largura) > 1e-6) continue;
        if (y < std::min(l.Y, l.Y + l.Altura) || y > std::max(l.Y, l.Y + l.Altura)) continue;
        if (l.X <= meio) esq = std::max(esq, l.X);
        else dir = std::min(dir, l.X);
    }
    return {esq, dir};
}

// O valor sai inteiro, sem corte, dentro da coluna, na fonte do piso ou
// maior (e na fonte dada, quando `fonte` > 0).
::testing::AssertionResult SaiInteiro(const TRelatorioPreparado& r, const QString& nome, const QString& valor, double fonte = 0)
{
    for (const TPaginaPreparada& p : r.Paginas)
        for (const TItemPreparado& item : p.Itens) {
            if (item.Objeto.Nome != nome) continue;
            const std::vector<TTextoAnotado> pedacos = DesenhoDoObjeto(item);
            const auto [esq, dir] = BordasDaColuna(p, item.Objeto);
            QString desenhado;
            for (const TTextoAnotado& t : pedacos) {
                desenhado += t.Texto;
                if (t.Cortado)
                    return ::testing::AssertionFailure() << nome.toStdString() << ": \"" << t.Texto.toStdString() << "\" cortado";
                const double x0 = t.Base.x() / kPxPorMm, x1 = (t.Base.x() + t.Largura) / kPxPorMm;
                if (x0 < esq || x1 > dir)
                    return ::testing::AssertionFailure() << nome.toStdString() << ": \"" << t.Texto.toStdString() << "\" de "
                                                         << x0 << " a " << x1 << " mm fora da coluna de " << esq << " a "
                                                         << dir << " mm";
                if (t.Tamanho < PisoFonteItemDANFe - 1e-6 || (fonte > 0 && std::abs(t.Tamanho - fonte) > 1e-6))
                    return ::testing::AssertionFailure() << nome.toStdString() << ": \"" << t.Texto.toStdString()
                                                         << "\" em " << t.Tamanho << " pt";
            }
            if (SemBrancos(desenhado) != SemBrancos(valor))
                return ::testing::AssertionFailure() << nome.toStdString() << ": desenhou \"" << desenhado.toStdString()
                                                     << "\" em vez de \"" << valor.toStdString() << "\"";
            return ::testing::AssertionSuccess();
        }
    return ::testing::AssertionFailure() << nome.toStdString() << " ausente";
}

// Um campo da linha do item: o nome do controle em cada leiaute (vazio quando
// o leiaute não tem a coluna) e o valor que ele mostra.
struct TCampoItem {
    const char* Retrato;
    const char* Paisagem;
    const char* Simplificado;
    QString Valor;
    const char* Campo(TLeiaute l) const
    {
        return l == TLeiaute::Retrato ? Retrato : l == TLeiaute::Paisagem ? Paisagem : Simplificado;
    }
};

class DANFeColunasItens : public ::testing::Test {
protected:
    void SetUp() override
    {
        danfe.SetMostraPreview(false);
        nfe = NFeTeste(4321, 1);
    }
    TRelatorioPreparado Montar(TLeiaute leiaute)
    {
        switch (leiaute) {
        case TLeiaute::Retrato: danfe.SetTipoDANFE(TDoxTipoImpressao::tiRetrato); break;
        case TLeiaute::Paisagem: danfe.SetTipoDANFE(TDoxTipoImpressao::tiPaisagem); break;
        case TLeiaute::Simplificado: danfe.SetTipoDANFE(TDoxTipoImpressao::tiSimplificado); break;
        }
        danfe.SetExibeEAN(leiaute == TLeiaute::Paisagem);
        return TfrlDANFeRL::Criar(danfe, *nfe)->Preparar();
    }
    // Cada leiaute, com e sem a coluna de desconto (que muda as larguras de
    // quantidade, valor unitário e total) e, na paisagem, com o EAN.
    void ConfereEmTodos(const std::vector<TCampoItem>& campos, double fonte = 0)
    {
        for (const TLeiaute leiaute : {TLeiaute::Retrato, TLeiaute::Paisagem, TLeiaute::Simplificado})
            for (const auto desconto : {TpcnImprimeDescAcrescItem::idaiSempre, TpcnImprimeDescAcrescItem::idaiNunca}) {
                danfe.ImprimeDescAcrescItem = desconto;
                const TRelatorioPreparado r = Montar(leiaute);
                for (const TCampoItem& c : campos) {
                    const QString nome = QString::fromLatin1(c.Campo(leiaute));
                    if (nome.isEmpty()) continue;
                    if (desconto == TpcnImprimeDescAcrescItem::idaiNunca && nome == QLatin1String("txtValorDesconto")) continue;
                    EXPECT_TRUE(SaiInteiro(r, nome, c.Valor, fonte))
                        << NomeLeiaute(leiaute) << (desconto == TpcnImprimeDescAcrescItem::idaiSempre ? ", com desconto" : ", sem desconto");
                }
            }
    }
    TDoxNFeDANFeRL danfe;
    std::unique_ptr<TNFe> nfe;
};

// Os maiores tamanhos do leiaute: código de 60 caracteres, descrição de 120
// com uma palavra de 60, unidade de 6, quantidade 11v4, valores 13v2,
// alíquotas de 100 %, CSOSN com a origem; letras das mais largas da fonte.
TEST_F(DANFeColunasItens, ValoresMaisLargosDoLeiauteSaemInteirosNaColuna)
{
    TDetCollectionItem& det = nfe->Det[0];
    TProd& p = det.Prod;
    nfe->Emit.CRT = TCRT::crt1;
    const QString palavra = QStringLiteral("WMWMWMWMWM").repeated(6);
    p.cProd = palavra;
    p.cEAN = QStringLiteral("17891234567895");
    p.xProd = QStringLiteral("REFRIGERANTE ") + palavra + QStringLiteral(" GARRAFA PET 2 LITROS SABOR GUARANA ZERO ACUCAR");
    ASSERT_EQ(p.xProd.size(), 120);
    p.NCM = QStringLiteral("22021000");
    p.CFOP = QStringLiteral("6949");
    p.uCom = QStringLiteral("MWMWMW");
    p.uTrib = p.uCom;
    p.qCom = *Currency::DeTexto(QStringLiteral("99999999999.9999"));
    p.vUnCom = 9999999999.99;
    const Currency maximo = *Currency::DeTexto(QStringLiteral("9999999999999.99"));
    p.vProd = maximo;
    p.vDesc = maximo;
    nfe->Total.ICMSTot.vDesc = maximo;
    TICMS& icms = det.Imposto.ICMS;
    icms.orig = TOrigemMercadoria::oeNacionalConteudoImportacaoSuperior70;
    icms.CSOSN = TCSOSNIcms::csosn900;
    icms.vBC = icms.vICMS = icms.vBCST = icms.vICMSST = maximo;
    icms.pICMS = Currency(100);
    det.Imposto.IPI.vIPI = maximo;
    det.Imposto.IPI.pIPI = Currency(100);
    const QString dinheiro = FormatarMoeda(maximo);
    ASSERT_EQ(dinheiro, QStringLiteral("9.999.999.999.999,99"));
    const QString quantidade = danfe.FormatarQuantidade(p.qCom.ParaDouble());
    const QString unitario = danfe.FormatarValorUnitario(p.vUnCom);
    ConfereEmTodos({
        {"txtCodigo", "txtCodigo", "rlmProdutoCodigo", palavra},
        {"rlmDescricao", "rlmDescricao", "", p.xProd},
        {"", "txtEAN", "", p.cEAN},
        {"txtNCM", "txtNCM", "", p.NCM},
        {"txtCST", "txtCST", "rlmProdutoCST", QStringLiteral("8900")},
        {"txtCFOP", "txtCFOP", "rlmProdutoCFOP", p.CFOP},
        {"txtUnidade", "txtUnidade", "rlmProdutoUnidade", p.uCom},
        {"txtQuantidade", "txtQuantidade", "rlmProdutoQTDE", quantidade},
        {"txtValorUnitario", "txtValorUnitario", "rlmProdutoValor", unitario},
        {"txtValorTotal", "txtValorTotal", "rlmProdutoTotal", dinheiro},
        {"txtValorDesconto", "", "", dinheiro},
        {"txtBaseICMS", "txtBaseICMS", "", dinheiro},
        {"txtValorICMS", "txtValorICMS", "", dinheiro},
        {"", "txtBaseICMSST", "", dinheiro},
        {"", "txtValorICMSST", "", dinheiro},
        {"txtValorIPI", "txtValorIPI", "", dinheiro},
        {"txtAliqICMS", "txtAliqICMS", "", QStringLiteral("100,00")},
        {"txtAliqIPI", "txtAliqIPI", "", QStringLiteral("100,00")},
    });
}

// Os valores de uma nota comum (o NCM de 8 dígitos, o CFOP, o CST com a
// origem, alíquotas como 12 e 18 %) cabem na fonte do desenho: saem inteiros
// sem diminuir a letra.
TEST_F(DANFeColunasItens, ValoresComunsSaemInteirosNaFonteDoDesenho)
{
    TDetCollectionItem& det = nfe->Det[0];
    TProd& p = det.Prod;
    nfe->Emit.CRT = TCRT::crt1;
    p.cProd = QStringLiteral("7891234567");
    p.NCM = QStringLiteral("22021000");
    p.CFOP = QStringLiteral("5102");
    p.vProd = *Currency::DeTexto(QStringLiteral("1234.56"));
    TICMS& icms = det.Imposto.ICMS;
    icms.orig = TOrigemMercadoria::oeNacional;
    icms.CSOSN = TCSOSNIcms::csosn102;
    icms.vBC = p.vProd;
    icms.vICMS = *Currency::DeTexto(QStringLiteral("222.22"));
    icms.pICMS = Currency(18);
    det.Imposto.IPI.pIPI = Currency(12);
    ConfereEmTodos(
        {
            {"txtCodigo", "txtCodigo", "", p.cProd},
            {"txtNCM", "txtNCM", "", p.NCM},
            {"txtCST", "txtCST", "", QStringLiteral("0102")},
            {"txtCFOP", "txtCFOP", "", p.CFOP},
            {"txtValorTotal", "txtValorTotal", "", QStringLiteral("1.234,56")},
            {"txtValorICMS", "txtValorICMS", "", QStringLiteral("222,22")},
            {"txtAliqICMS", "txtAliqICMS", "", QStringLiteral("18,00")},
            {"txtAliqIPI", "txtAliqIPI", "", QStringLiteral("12,00")},
        },
        6);
}

} // namespace

}  // namespace dan_fe_colunas_itens_test
