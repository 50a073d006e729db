// Produto e grupo de produtos: valores de um objeto novo e normalização dos
// setters.
#include "masterdata/dbo.produto.h"
#include "tests/support/DialogosRoteirizados.h"

#include <gtest/gtest.h>

namespace produto_test {

using Produto = TesteComDialogos;

TEST_F(Produto, ObjetoNovo)
{
    const auto p = NovoProduto();
    EXPECT_EQ(p->GetID(), 0);
    // The ASSERT checks stop the test here if a sub-object is missing, because the lines below
    // dereference all three pointers.
    ASSERT_TRUE(p->GetTrib());
    ASSERT_TRUE(p->GetGrupo());
    ASSERT_TRUE(p->GetFornecedor());
    // The tax record of a new product starts at ID 1, while group and supplier start at 0.
    EXPECT_EQ(p->GetTrib()->GetID(), 1);
    EXPECT_EQ(p->GetGrupo()->GetID(), 0);
    EXPECT_EQ(p->GetFornecedor()->GetID(), 0);
    EXPECT_TRUE(p->GetATIVO());
    EXPECT_FALSE(p->GetBALANCA());
    EXPECT_FALSE(p->GetCATALOG());
    EXPECT_EQ(p->GetDATA_CADASTRO(), QDate::currentDate());
    EXPECT_EQ(p->GetCATALOG_INI(), QDate::currentDate());
    EXPECT_EQ(p->GetCATALOG_FIM(), QDate::currentDate());
    EXPECT_EQ(p->GetVENDA(), Currency());
    // The loaded stock is an optional, so "not loaded yet" stays distinct from a loaded stock of
    // zero.
    EXPECT_FALSE(p->GetEstoqueCarregado().has_value());
}

TEST_F(Produto, SubObjetosSaoOsProprios)
{
    const auto p = NovoProduto();
    // The ID is changed through one GetGrupo call and read through another, so the getter has to
    // hand out the product's own group and not a copy.
    p->GetGrupo()->SetID(5);
    EXPECT_EQ(p->GetGrupo()->GetID(), 5);
    auto t = NovoTrib();
    t->SetID(9);
    p->SetTrib(t);
    // Addresses are compared, not IDs: a SetTrib that copied the record would still show ID 9 but
    // fail here.
    EXPECT_EQ(p->GetTrib().get(), t.get());
}

// Os preços negativos ficam como vieram (a gravação os recusa com o nome do
// produto, em vez de virar 0 ou o preço anterior calado); nas quantidades e
// na margem o negativo é ignorado, menos no estoque.
TEST_F(Produto, ValoresNegativosIgnoradosMenosOEstoqueEOsPrecos)
{
    // Each row pairs a setter with its getter through member pointers, so one loop applies the
    // same steps to every field.
    struct Caso {
        const char* nome;
        void (IProduto::*set)(Currency);
        Currency (IProduto::*get)() const;
        bool aceitaNegativo;
    };
    const Caso casos[] = {
        {"VENDA", &IProduto::SetVENDA, &IProduto::GetVENDA, true},
        {"CUSTO", &IProduto::SetCUSTO, &IProduto::GetCUSTO, true},
        {"LUCRO", &IProduto::SetLUCRO, &IProduto::GetLUCRO, false},
        {"QTRIB", &IProduto::SetQTRIB, &IProduto::GetQTRIB, false},
        {"MINIMO", &IProduto::SetMINIMO, &IProduto::GetMINIMO, false},
        {"VALOR_PROMO", &IProduto::SetVALOR_PROMO, &IProduto::GetVALOR_PROMO, true},
        {"ESTOQUE", &IProduto::SetESTOQUE, &IProduto::GetESTOQUE, true},
    };
    for (const Caso& c : casos) {
        // A fresh product per row keeps one field's values from affecting the next case.
        const auto p = NovoProduto();
        ((*p).*c.set)(Currency::DeBruto(12345));
        ((*p).*c.set)(Currency::DeBruto(-1));
        // The raw value 12345 goes in first so that an ignored negative can be told from one
        // turned into zero. After the raw -1, VENDA reads -1 while LUCRO still reads 12345.
        EXPECT_EQ(((*p).*c.get)(), c.aceitaNegativo ? Currency::DeBruto(-1) : Currency::DeBruto(12345)) << c.nome;
        ((*p).*c.set)(Currency());
        // Zero must replace the earlier value in every field, so a setter that refuses negatives
        // may not refuse zero as well.
        EXPECT_EQ(((*p).*c.get)(), Currency()) << c.nome << " aceita zero";
    }
}

TEST_F(Produto, TextosNormalizados)
{
    struct Caso {
        const char* nome;
        void (IProduto::*set)(const QString&);
        QString (IProduto::*get)() const;
        QString entrada;
        QString esperado;
    };
    // Codes keep only digits, then are cut: the 16 digits of the first CEAN become its first 14.
    // Texts are trimmed, inner blanks collapse to one, letters go to upper case and the length is
    // limited, so "unidade" becomes "UNIDAD" at 6 characters. The long lower-case inputs check
    // case and limit together.
    const Caso casos[] = {
        {"CEAN com traços e 16 dígitos", &IProduto::SetCEAN, &IProduto::GetCEAN, "7891-0001 2345-6789", "78910001234567"},
        {"CEAN só letras", &IProduto::SetCEAN, &IProduto::GetCEAN, "abc", ""},
        {"CEANTRIB", &IProduto::SetCEANTRIB, &IProduto::GetCEANTRIB, "789 1000 123 4567 89", "78910001234567"},
        {"NCM pontuado", &IProduto::SetNCM, &IProduto::GetNCM, "2202.10.00", "22021000"},
        {"CEST pontuado", &IProduto::SetCEST, &IProduto::GetCEST, "03.001.00", "0300100"},
        {"CPROD com brancos", &IProduto::SetCPROD, &IProduto::GetCPROD, "  ab   cd ", "AB CD"},
        {"CPROD longo", &IProduto::SetCPROD, &IProduto::GetCPROD, QString(70, QLatin1Char('a')), QString(60, QLatin1Char('A'))},
        {"CBARRA", &IProduto::SetCBARRA, &IProduto::GetCBARRA, QString(35, QLatin1Char('7')), QString(30, QLatin1Char('7'))},
        {"XPROD", &IProduto::SetXPROD, &IProduto::GetXPROD, "refrigerante  cola 2l", "REFRIGERANTE COLA 2L"},
        {"UCOM", &IProduto::SetUCOM, &IProduto::GetUCOM, "unidade", "UNIDAD"},
        {"UTRIB", &IProduto::SetUTRIB, &IProduto::GetUTRIB, " kg", "KG"},
        {"INFADPROD", &IProduto::SetINFADPROD, &IProduto::GetINFADPROD, QString(600, QLatin1Char('i')), QString(500, QLatin1Char('I'))},
    };
    for (const Caso& c : casos) {
        const auto p = NovoProduto();
        ((*p).*c.set)(c.entrada);
        EXPECT_EQ(((*p).*c.get)(), c.esperado) << c.nome;
    }
}

TEST_F(Produto, FimDoCatalogoNaoAntesDoInicio)
{
    const auto p = NovoProduto();
    const QDate inicio(2026, 3, 10);
    // The start goes in first because the end date is checked against it.
    p->SetCATALOG_INI(inicio);
    p->SetCATALOG_FIM(inicio.addDays(-1));
    EXPECT_EQ(p->GetCATALOG_FIM(), QDate::currentDate()) << "data anterior ao início é ignorada";
    // The limit is inclusive: a catalogue may end on the day it starts.
    p->SetCATALOG_FIM(inicio);
    EXPECT_EQ(p->GetCATALOG_FIM(), inicio);
    p->SetCATALOG_FIM(inicio.addDays(5));
    EXPECT_EQ(p->GetCATALOG_FIM(), inicio.addDays(5));
}

TEST_F(Produto, GrupoDeProdutos)
{
    const auto g = NovoProdutoGrupo();
    EXPECT_EQ(g->GetID(), 0);
    EXPECT_EQ(g->GetDESCR(), QString());
    g->SetDESCR(QStringLiteral("  bebidas   geladas e outras coisas mais ") );
    // Blanks are cleaned before the cut to 30 characters, which falls inside "COISAS" and drops
    // its last letter. Cutting the raw text first would spend part of the 30 on the extra blanks.
    EXPECT_EQ(g->GetDESCR(), QStringLiteral("BEBIDAS GELADAS E OUTRAS COISA"));
}

}  // namespace produto_test
