/*
 * Checks how the XML writer turns values into elements and which alerts it records on the way. The
 * first tests go through AddNode and its relatives on TEscritorTeste, comparing the element text
 * and the whole ListaDeAlertas, which grows with each call on the same writer. The later ones
 * compare two ways to the same result: AddNode without and with an attribute, then
 * FormatarCampoUtf8 against FormatarCampo. The direct formatter may refuse a value by returning
 * false, and then its result is not looked at. The general one serves as the reference.
 */
#include "fiscal/engine/DoxXmlWriter.h"

#include "platform/Currency.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/TextoNasFalhas.h"

namespace {

// Smallest writer that can be created: GerarXml does nothing because the tests call the AddNode
// functions themselves, and the options start from their defaults. Tests change them through
// Opcoes() before adding the node they should affect.
class TEscritorTeste : public TDoxXmlWriter {
public:
    bool GerarXml() override { return true; }

protected:
    std::unique_ptr<TDoxXmlWriterOptions> CreateOptions() override
    {
        return std::make_unique<TDoxXmlWriterOptions>();
    }
};

// A null pointer becomes "(nada)", which keeps an omitted element apart from one written empty as
// <t></t>.
QString Xml(const std::unique_ptr<TDoxXmlNode>& n)
{
    return n ? n->OuterXml() : QStringLiteral("(nada)");
}

// Builds the expected alert in the default format. QString::arg replaces numbered markers, so
// %TAGNIVEL% stays in the text as it is, which is also how the writer leaves it in the list.
QString Alerta(const char* id, const char* tag, const char* descricao, const char* msg)
{
    return QStringLiteral("TAG:%TAGNIVEL% ID:%1/%2(%3) - %4.")
        .arg(QString::fromUtf8(id), QString::fromUtf8(tag), QString::fromUtf8(descricao), QString::fromUtf8(msg));
}

using T = TTipoCampoXml;

} // namespace

TEST(XmlWriter, AddNodeTiposOcorrenciasETamanhos)
{
    struct Caso {
        T tipo;
        // With ocorrencias 0 the field is optional and an empty text gives no element; with 1 the
        // element is written even when empty. The alert for a missing value also needs a minimum
        // above 0: limits 14 and 14 raise it, 0 and 14 do not.
        int min, max, ocorrencias;
        // The value's own type matters as well as the field type. The int 7 with minimum 3 is
        // padded to 007, "abc" in an integer field counts as 0, and a 0 in an optional integer
        // field is dropped as empty.
        QVariant valor;
        // Drops the decimals when they are all zero: 3.0 becomes 3, but 3.5 stays 3.50. It also
        // affects the size check, as 1234.0 with maximum 4 raises an alert with decimals and none
        // without them.
        bool suprimir;
        const char* xml;       // elemento gerado, "(nada)" quando nenhum
        const char* alerta;    // mensagem do alerta ("" = nenhum)
    };
    const QDateTime momento(QDate(2025, 3, 10), QTime(14, 5, 7));
    // Sizes are taken before accents are removed: "ção" has 2 + 2 + 1 = 5 bytes and exceeds 4,
    // although the "cao" written out has 3. A size alert never shortens the value. For decimals,
    // 2.675 is written as 2.68 and alerted for its third decimal, while 0.1 + 0.2 must come out as
    // 0.30 with no such alert. A negative value that rounds to zero loses its sign.
    const Caso casos[] = {
        // texto: obrigatório vazio, opcional vazio, tamanhos (em bytes UTF-8)
        {T::tcTexto, 14, 14, 1, QString(), false, "<t></t>", "Nenhum valor informado"},
        {T::tcTexto, 0, 14, 1, QString(), false, "<t></t>", ""},
        {T::tcTexto, 2, 14, 0, QString(), false, "(nada)", ""},
        {T::tcTexto, 1, 2, 1, QStringLiteral("SPX"), false, "<t>SPX</t>", "Tamanho maior que o máximo permitido [SPX]"},
        {T::tcTexto, 5, 9, 1, QStringLiteral("ABC"), false, "<t>ABC</t>", "Tamanho menor que o mínimo permitido [ABC]"},
        {T::tcTexto, 2, 9, 1, QStringLiteral("A"), false, "<t>A</t>", ""},   // 1 caractere não conta
        {T::tcTexto, 1, 4, 1, QStringLiteral("ção"), false, "<t>cao</t>", "Tamanho maior que o máximo permitido [ção]"},
        {T::tcTexto, 1, 60, 1, QStringLiteral("  a  b  "), false, "<t>a b</t>", ""},
        // inteiros
        {T::tcInteiro, 3, 3, 1, 7, false, "<t>007</t>", ""},
        {T::tcInteiro, 1, 3, 0, QStringLiteral("abc"), false, "(nada)", ""},
        {T::tcInteiro, 1, 3, 1, QStringLiteral("abc"), false, "<t>0</t>", ""},
        {T::tcInteiro, 1, 3, 0, 0, false, "(nada)", ""},
        {T::tcInteiro, 1, 2, 1, 1234, false, "<t>1234</t>", "Tamanho maior que o máximo permitido [1234]"},
        {T::tcInteiro, 1, 20, 1, QVariant(qint64(5000000000)), false, "<t>0</t>", ""},  // não cabe em 32 bits
        {T::tcInteiro64, 1, 20, 1, QVariant(qint64(5000000000)), false, "<t>5000000000</t>", ""},
        // decimais: +1 nos limites, casas, SuprimirDecimais
        {T::tcDecimal2, 1, 15, 0, 0.0, false, "(nada)", ""},
        {T::tcDecimal2, 1, 15, 1, 0.0, false, "<t>0.00</t>", ""},
        {T::tcDecimal2, 1, 15, 1, 3.5, false, "<t>3.50</t>", ""},
        {T::tcDecimal2, 1, 15, 1, 3.0, true, "<t>3</t>", ""},
        {T::tcDecimal2, 1, 15, 1, 3.5, true, "<t>3.50</t>", ""},
        {T::tcDecimal2, 1, 15, 1, 2.675, false, "<t>2.68</t>", "Numero máximo de casas decimais permitidas 2"},
        {T::tcDecimal2, 1, 4, 1, 1234.0, false, "<t>1234.00</t>", "Tamanho maior que o máximo permitido [1234]"},
        {T::tcDecimal2, 1, 4, 1, 1234.0, true, "<t>1234</t>", ""},
        {T::tcDecimal2, 4, 15, 1, 1.5, false, "<t>01.50</t>", ""},   // mínimo 5 com o separador
        {T::tcDecimal2, 1, 15, 1, 0.1 + 0.2, false, "<t>0.30</t>", ""}, // sem ruído binário
        {T::tcDecimal2, 1, 15, 1, QStringLiteral("abc"), false, "<t>0.00</t>", ""},
        {T::tcDecimal4, 1, 15, 1, QVariant::fromValue(Currency::DeBruto(123456)), false, "<t>12.3456</t>", ""},
        {T::tcDecimal10, 1, 21, 1, 1.25, false, "<t>1.2500000000</t>", ""},
        {T::tcDecimal3, 1, 15, 1, -0.0004, false, "<t>0.000</t>", "Numero máximo de casas decimais permitidas 3"},
        // datas e horas
        {T::tcDataHora, 1, 19, 1, QDateTime(), false, "<t></t>", "Nenhum valor informado"},
        {T::tcDataHora, 0, 19, 1, QDate(1899, 12, 30), false, "<t></t>", ""},
        {T::tcDataHora, 0, 19, 0, QDate(), false, "(nada)", ""},
        {T::tcDataHora, 19, 19, 1, momento, false, "<t>2025-03-10T14:05:07</t>", ""},
        {T::tcData, 10, 10, 1, momento, false, "<t>2025-03-10</t>", ""},
        {T::tcDataCompacta, 8, 8, 1, QDate(2025, 3, 10), false, "<t>20250310</t>", ""},
        {T::tcDataBR, 10, 10, 1, QDate(2025, 3, 10), false, "<t>10/03/2025</t>", ""},
        {T::tcHora, 8, 8, 1, momento, false, "<t>14:05:07</t>", ""},
        {T::tcHoraCompacta, 6, 6, 1, QTime(9, 8, 7), false, "<t>090807</t>", ""},
        {T::tcHora, 8, 8, 0, QTime(0, 0), false, "(nada)", ""},
        // dígitos, booleano, texto numérico e sem ajuste
        {T::tcDigitos, 1, 5, 1, QStringLiteral("12a"), false, "<t>12a</t>", "Conteúdo inválido"},
        {T::tcDigitos, 1, 5, 0, QString(), false, "(nada)", "Conteúdo inválido"},
        {T::tcDigitos, 1, 5, 1, QStringLiteral("123"), false, "<t>123</t>", ""},
        {T::tcBooleano, 1, 5, 0, false, false, "<t>false</t>", ""},
        {T::tcBooleano, 1, 5, 1, true, false, "<t>true</t>", ""},
        {T::tcTextoNumerico, 4, 4, 1, QStringLiteral("12"), false, "<t>0012</t>", ""},
        // tipos só de leitura: elemento sem texto, mesmo opcional
        {T::tcDecimal1, 0, 5, 0, 1.5, false, "<t></t>", ""},
        {T::tcDataUS, 0, 5, 0, QDate(2025, 1, 1), false, "<t></t>", ""},
    };
    for (const auto& c : casos) {
        // A new writer for each row, because alerts left by an earlier row would break the
        // comparison of the whole list.
        TEscritorTeste w;
        w.Opcoes().SuprimirDecimais = c.suprimir;
        auto n = w.AddNode(c.tipo, QStringLiteral("ID1"), QStringLiteral("t"), c.min, c.max, c.ocorrencias, c.valor);
        // The rows share the same assertion lines, so the message has to say which type and value
        // failed.
        const QString ctx = QStringLiteral("tipo %1 valor %2").arg(int(c.tipo)).arg(c.valor.toString());
        EXPECT_EQ(Xml(n), QString::fromUtf8(c.xml)) << qPrintable(ctx);
        QStringList esperado;
        // Tests the first character of the text, so "" in the table means that the list must be
        // empty.
        if (*c.alerta) esperado << Alerta("ID1", "t", "", c.alerta);
        EXPECT_EQ(w.ListaDeAlertas, esperado) << qPrintable(ctx);
    }
}

TEST(XmlWriter, AddNodeAlertasComIdentificadorEDescricao)
{
    TEscritorTeste w;
    // The spaces around the identifier and the tag must disappear from both the alert and the
    // element name.
    auto cnpj = w.AddNode(T::tcTexto, QStringLiteral(" HP28 "), QStringLiteral(" CNPJ "), 14, 14, 1, QString());
    auto uf = w.AddNode(T::tcTexto, QStringLiteral("HP27"), QStringLiteral("UF"), 2, 2, 1, QStringLiteral("SPX"));
    // Here only the alert is of interest, so the returned element is dropped. The description is
    // trimmed like the names.
    w.AddNode(T::tcTexto, QStringLiteral("B01"), QStringLiteral("x"), 2, 2, 1, QStringLiteral("ABCD"),
              QStringLiteral("  Descrição  "));
    EXPECT_EQ(Xml(cnpj), QStringLiteral("<CNPJ></CNPJ>"));
    EXPECT_EQ(Xml(uf), QStringLiteral("<UF>SPX</UF>"));
    // campo sem alerta (caminho direto) com espaços em volta do nome do elemento
    EXPECT_EQ(Xml(w.AddNode(T::tcTexto, QStringLiteral("C03"), QStringLiteral(" xNome\t"), 2, 60, 1,
                            QStringLiteral("EMPRESA"))),
              QStringLiteral("<xNome>EMPRESA</xNome>"));
    // Alerts appear in the order of the calls, and the valid xNome field in between adds none.
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList({QStringLiteral("TAG:%TAGNIVEL% ID:HP28/CNPJ() - Nenhum valor informado."),
                           QStringLiteral("TAG:%TAGNIVEL% ID:HP27/UF() - Tamanho maior que o máximo permitido [SPX]."),
                           QStringLiteral("TAG:%TAGNIVEL% ID:B01/x(Descrição) - Tamanho maior que o máximo permitido [ABCD].")}));

    // formato próprio; ocorrência negativa não faz nada
    TEscritorTeste f;
    // A custom format may use the markers in any order and repeat them: both %TAG% are replaced.
    f.Opcoes().FormatoAlerta = QStringLiteral("[%ID%] %TAG% %MSG% %DESCRICAO% %TAG%");
    EXPECT_EQ(f.AddNode(T::tcTexto, QStringLiteral("A"), QStringLiteral("t"), 5, 5, -1, QStringLiteral("x")), nullptr);
    // Two characters against a minimum of 5 give the single alert expected below, so the call with
    // -1 must have left the list untouched.
    f.AddNode(T::tcTexto, QStringLiteral("A"), QStringLiteral("t"), 5, 5, 1, QStringLiteral("xy"), QStringLiteral("d"));
    EXPECT_EQ(f.ListaDeAlertas, QStringList({QStringLiteral("[A] t Tamanho menor que o mínimo permitido [xy] d t")}));
}

// Campo de texto com acentos: o caminho direto (sem atributo) dá o mesmo
// texto, o mesmo elemento vazio ou ausente e os mesmos alertas que o geral
// (forçado aqui por um atributo), com e sem retirar acentos e espaços, com e
// sem o filtro, em limites que disparam e que não disparam alertas.
TEST(XmlWriter, TextoComAcentosDiretoIgualAoGeral)
{
    const char* textos[] = {"PRODUTO DE TESTE NÚMERO 1", "ação", " Órgão  público ", "AÇÃO  X", "çÇ", "ºª´¨",
        "Ñ ñ Ü ü", "Æ ß Ø ÿ", "½ ¼", "x\u00A0", "a\u00A0b", "€ 10", "São Paulo – SP", "\U0001F600", "a\u0085b",
        "\u00ADhífen", "ascii puro", "", "é"};
    // The ranges make the same text fall on different sides of the limits. "ação" has 4 characters
    // but 6 bytes, so it fits 3 to 8 and exceeds 0 to 4.
    struct Limites { int min, max; };
    for (const char* t : textos)
        for (TTipoCampoXml tipo : {T::tcTexto, T::tcTextoSemAjuste})
            for (bool acentos : {true, false})
                for (bool espacos : {true, false})
                    for (bool filtro : {true, false})
                        for (int ocorrencias : {0, 1})
                            for (Limites l : {Limites{1, 60}, Limites{3, 8}, Limites{0, 4}}) {
                                // Two writers, so that each path fills its own alert list and the
                                // lists can be compared.
                                TEscritorTeste direto;
                                TEscritorTeste geral;
                                for (TEscritorTeste* w : {&direto, &geral}) {
                                    // Both writers must get identical options, otherwise a
                                    // difference would say nothing about the two paths.
                                    w->Opcoes().RetirarAcentos = acentos;
                                    w->Opcoes().RetirarEspacos = espacos;
                                }
                                const QString texto = QString::fromUtf8(t);
                                auto a = direto.AddNode(tipo, QStringLiteral("I04"), QStringLiteral("xProd"), l.min,
                                                        l.max, ocorrencias, texto, QStringLiteral("Descrição"), filtro);
                                // Same arguments as the call above plus an attribute, which is
                                // what sends this one through the general path.
                                auto b = geral.AddNode(tipo, QStringLiteral("I04"), QStringLiteral("xProd"), l.min,
                                                       l.max, ocorrencias, texto, QStringLiteral("Descrição"), filtro,
                                                       QStringLiteral("a=1"));
                                const std::string onde = std::string(t) + (acentos ? " acentos" : "")
                                    + (espacos ? " espaços" : "") + (filtro ? " filtro" : "") + " ocorr "
                                    + std::to_string(ocorrencias) + " min " + std::to_string(l.min) + " tipo "
                                    + std::to_string(int(tipo));
                                // An assertion that stops the test, since the lines below
                                // dereference both pointers and checking one of them is enough
                                // only when they agree.
                                ASSERT_EQ(a == nullptr, b == nullptr) << onde;
                                EXPECT_EQ(direto.ListaDeAlertas, geral.ListaDeAlertas) << onde;
                                if (!a) continue;
                                // Compares the content and not the outer XML, because b carries
                                // the extra attribute and would always differ there.
                                EXPECT_EQ(a->Content(), b->Content()) << onde;
                                EXPECT_EQ(a->Children().Count(), b->Children().Count()) << onde;
                                EXPECT_EQ(a->Attributes().Count(), 0) << onde;
                            }
}

TEST(XmlWriter, AddNodeFiltroEscapeAtributoEPrefixo)
{
    // One writer is used down to the prefix check, so each option changed below stays in force for
    // the calls after it.
    TEscritorTeste w;
    // Three rules at once: the accent is removed, the run of three spaces becomes one, and each
    // line break becomes a semicolon. The pair \r\n counts as one break, so it gives one semicolon
    // and not two.
    EXPECT_EQ(Xml(w.AddNode(T::tcTexto, QStringLiteral("a"), QStringLiteral("t"), 0, 99, 1,
                            QStringLiteral("Olá   mundo\r\nlinha2\rlinha3\nfim"))),
              QStringLiteral("<t>Ola mundo;linha2;linha3;fim</t>"));
    // escapado sempre, também sem o filtro; nunca CDATA por causa do valor
    EXPECT_EQ(Xml(w.AddNode(T::tcTexto, QStringLiteral("a"), QStringLiteral("t"), 0, 99, 1,
                            QStringLiteral("A & B <c>"), QString(), false)),
              QStringLiteral("<t>A &amp; B &lt;c&gt;</t>"));
    // A value that looks like a CDATA section is still plain text and gets escaped, so a parser
    // gives back the same characters. AddNodeCDATA is the way to write a real section.
    EXPECT_EQ(Xml(w.AddNode(T::tcTexto, QStringLiteral("a"), QStringLiteral("t"), 0, 99, 1,
                            QStringLiteral("<![CDATA[x]]>"), QString(), false)),
              QStringLiteral("<t>&lt;![CDATA[x]]&gt;</t>"));
    // The type without adjustment keeps the outer spaces that tcTexto trims.
    EXPECT_EQ(Xml(w.AddNode(T::tcTextoSemAjuste, QStringLiteral("a"), QStringLiteral("t"), 0, 99, 1,
                            QStringLiteral(" a "), QString(), false)),
              QStringLiteral("<t> a </t>"));
    // The attribute arrives as name=value text, and the spaces around the name, the equals sign
    // and the value are dropped.
    EXPECT_EQ(Xml(w.AddNode(T::tcTexto, QStringLiteral("a"), QStringLiteral("det"), 0, 99, 1, QStringLiteral("x"),
                            QString(), true, QStringLiteral(" nItem = \"1\" "))),
              QStringLiteral("<det nItem=\"1\">x</det>"));
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty());

    // With both removals off, the accent and the double space survive. The line break is still
    // replaced, now by the text in QuebraLinha.
    w.Opcoes().RetirarAcentos = false;
    w.Opcoes().RetirarEspacos = false;
    w.Opcoes().QuebraLinha = QStringLiteral("\n");
    w.Opcoes().DecimalChar = QLatin1Char(',');
    EXPECT_EQ(Xml(w.AddNode(T::tcTexto, QStringLiteral("a"), QStringLiteral("t"), 0, 99, 1,
                            QStringLiteral("Olá  x\r\ny"))),
              QStringLiteral("<t>Olá  x\ny</t>"));
    EXPECT_EQ(Xml(w.AddNode(T::tcDecimal2, QStringLiteral("a"), QStringLiteral("t"), 1, 15, 1, 3.5)),
              QStringLiteral("<t>3,50</t>"));

    // The prefix goes on both the opening and the closing tag, and is set last because it would
    // change the elements expected above.
    w.Prefixo = QStringLiteral("nfe");
    EXPECT_EQ(Xml(w.AddNode(T::tcTexto, QStringLiteral("a"), QStringLiteral("t"), 0, 99, 1, QStringLiteral("v"))),
              QStringLiteral("<nfe:t>v</nfe:t>"));

    // só validar: alertas sem elementos
    TEscritorTeste v;
    // No element is built in this mode, but the size check still runs: three characters against a
    // maximum of 2 leave one alert.
    v.Opcoes().SomenteValidar = true;
    EXPECT_EQ(v.AddNode(T::tcTexto, QStringLiteral("a"), QStringLiteral("t"), 2, 2, 1, QStringLiteral("abc")), nullptr);
    EXPECT_EQ(v.ListaDeAlertas.size(), 1);
}

TEST(XmlWriter, CampoCDATAContaOsMarcadores)
{
    TEscritorTeste w;
    // Contains an ampersand on purpose: inside CDATA it must stay as it is, whereas AddNode would
    // write it as &amp;.
    const QString qr = QStringLiteral("https://nfce.sefaz/qrcode?p=1&x=2");
    EXPECT_EQ(Xml(w.AddNodeCDATA(QStringLiteral("ZX02"), QStringLiteral("qrCode"), 20, 1000, 1, qr)),
              QStringLiteral("<qrCode><![CDATA[") + qr + QStringLiteral("]]></qrCode>"));
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty());
    // 10 caracteres + 12 dos marcadores = 22, abaixo do mínimo 30
    w.AddNodeCDATA(QStringLiteral("ZX02"), QStringLiteral("qrCode"), 30, 1000, 1, QStringLiteral("0123456789"));
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList({QStringLiteral("TAG:%TAGNIVEL% ID:ZX02/qrCode() - Tamanho menor que o mínimo permitido "
                                          "[<![CDATA[0123456789]]>].")}));
    // An empty optional value gives no element at all, not one with an empty CDATA section.
    EXPECT_EQ(Xml(w.AddNodeCDATA(QStringLiteral("ZX02"), QStringLiteral("qrCode"), 0, 1000, 0, QString())),
              QStringLiteral("(nada)"));
}

TEST(XmlWriter, CNPJeCPF)
{
    struct Caso {
        const char* valor;
        // obrigatorio asks for an element even without a value, and zeros fills the number with
        // leading zeros up to the full length.
        bool obrigatorio, zeros;
        const char* xml;
        QStringList alertas;
    };
    const QString cpfInvalido = QStringLiteral("TAG:%TAGNIVEL% ID:C03/CPF(CPF) - Conteúdo inválido.");
    const QString cnpjInvalido = QStringLiteral("TAG:%TAGNIVEL% ID:C02/CNPJ(CNPJ) - Conteúdo inválido.");
    // The length alert names both identifiers and comes after the one for the specific document.
    const QString tamanho = QStringLiteral("TAG:%TAGNIVEL% ID:C02-C03/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido.");
    // Punctuation is removed and the digit count picks the element: 9 digits go to CPF, 12 to
    // CNPJ. Padding 123456789 to 11 digits leaves just the invalid content alert; without padding
    // the length alert is added. An empty value gives nothing when optional, even with zeros on,
    // and an alerted CNPJ of 14 zeros when required.
    const Caso casos[] = {
        {"123.456.789-09", true, true, "<CPF>12345678909</CPF>", {}},
        {"11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
        {"123456789", true, true, "<CPF>00123456789</CPF>", {cpfInvalido}},
        {"123456789", true, false, "<CPF>123456789</CPF>", {cpfInvalido, tamanho}},
        {"123456789012", true, false, "<CNPJ>123456789012</CNPJ>", {cnpjInvalido, tamanho}},
        {"", false, true, "(nada)", {}},
        {"", true, true, "<CNPJ>00000000000000</CNPJ>", {cnpjInvalido}},
    };
    for (const auto& c : casos) {
        TEscritorTeste w;
        auto n = w.AddNodeCNPJCPF(QStringLiteral("C02"), QStringLiteral("C03"), QString::fromUtf8(c.valor),
                                  c.obrigatorio, c.zeros);
        EXPECT_EQ(Xml(n), QString::fromUtf8(c.xml)) << c.valor;
        EXPECT_EQ(w.ListaDeAlertas, c.alertas) << c.valor;
    }

    TEscritorTeste w;
    // The third argument decides whether the number is used. With 1058 it is stripped of
    // punctuation and written; with 1600, on the next lines, the tag stays empty and even "123"
    // raises no alert.
    EXPECT_EQ(Xml(w.AddNodeCNPJ(QStringLiteral("C02"), QStringLiteral("11.222.333/0001-81"), 1058, true)),
              QStringLiteral("<CNPJ>11222333000181</CNPJ>"));
    EXPECT_EQ(Xml(w.AddNodeCNPJ(QStringLiteral("C02"), QStringLiteral("123"), 1600, true)), QStringLiteral("<CNPJ></CNPJ>"));
    // Has to come before the next call, which adds an alert on purpose.
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty());
    // Same number as above with the last digit changed from 1 to 0, so just the check digit is
    // wrong.
    w.AddNodeCNPJ(QStringLiteral("C02"), QStringLiteral("11222333000180"), 1058, true);
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList({QStringLiteral("TAG:%TAGNIVEL% ID:C02/CNPJ(CNPJ(MF)) - Conteúdo inválido.")}));
}

TEST(XmlWriter, EsqueletoDaAssinatura)
{
    TEscritorTeste w;
    // Only the reference and the digest are filled. The signature value and the certificate must
    // still appear, as empty elements in their places.
    TSignature s;
    s.URI = QStringLiteral("#NFe1");
    s.DigestValue = QStringLiteral("ZGln");
    auto sig = w.GerarSignature(s);
    // Nodes without content are written as an opening and a closing tag, unlike the short form
    // with a slash that TSignature::GerarXML puts in its text.
    EXPECT_EQ(sig->OuterXml(),
              QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                             "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod>"
                             "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod>"
                             "<Reference URI=\"#NFe1\"><Transforms>"
                             "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
                             "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform>"
                             "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod>"
                             "<DigestValue>ZGln</DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
                             "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>"));
}

// Um valor em Currency sai igual ao mesmo número dado em texto (o caminho
// geral): casas, arredondamento para longe do zero, sinal de zero
// arredondado, casas suprimidas, preenchimento, alerta de casas a mais.
TEST(XmlWriter, DecimalDeCurrencyIgualAoDoTexto)
{
    using namespace DoxXmlValor;
    // Raw units are ten-thousandths, so 12345 is 1.2345. The values sit around the rounding
    // points: with two decimals 49 is 0.0049 and gives 0.00, while 50 is 0.0050 and gives 0.01.
    // 99995 is 9.9995, which carries into the integer part at three decimals. The extremes check
    // for overflow while rounding.
    const int64_t brutos[] = {0, 1, 4, 5, 49, 50, 51, 99, 100, 9999, 10000, 12345, 15000, 99995, 99949,
        -1, -5, -49, -50, -51, -12345, -99995, 1234567890123, -1234567890123,
        std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min() + 1};
    for (int64_t bruto : brutos) {
        const Currency c = Currency::DeBruto(bruto);
        // Adds 1 before negating, because the lowest int64 has no positive counterpart and
        // negating it would overflow. For -5: -(-4) = 4, plus 1 gives 5.
        const uint64_t abs = bruto < 0 ? uint64_t(-(bruto + 1)) + 1 : uint64_t(bruto);
        // The sign is written separately because an integer part of 0 cannot carry it: -5 becomes
        // "-0.0005". The fraction is padded to four digits, without which 5 would read as 0.5.
        const QString texto = QStringLiteral("%1%2.%3")
                                  .arg(bruto < 0 ? QStringLiteral("-") : QString())
                                  .arg(abs / 10000)
                                  .arg(abs % 10000, 4, 10, QLatin1Char('0'));
        // Goes past the four decimals that a Currency holds, so 6 and 10 check the filling with
        // zeros on the right.
        for (int casas : {0, 1, 2, 3, 4, 6, 10})
            for (bool suprimir : {false, true})
                for (int ocorrencias : {0, 1})
                    for (int min : {0, 8}) {
                        const TCampoFormatado a = FormatarCampo(TFormaCampo::Decimal, casas, QVariant::fromValue(c),
                                                                ocorrencias, min, 15, QLatin1Char(','), suprimir);
                        // The input text uses a point although the separator asked for is a comma,
                        // so the separator applies to the output and not to how the value is read.
                        const TCampoFormatado b = FormatarCampo(TFormaCampo::Decimal, casas, texto, ocorrencias, min,
                                                                15, QLatin1Char(','), suprimir);
                        const std::string onde = texto.toStdString() + " casas " + std::to_string(casas)
                                                 + (suprimir ? " suprimir" : "") + " ocorr "
                                                 + std::to_string(ocorrencias) + " min " + std::to_string(min);
                        EXPECT_EQ(a.texto, b.texto) << onde;
                        EXPECT_EQ(a.vazio, b.vazio) << onde;
                        EXPECT_EQ(a.excedeCasas, b.excedeCasas) << onde;
                        // The limits are results as well as arguments, so both paths have to
                        // return the same ones.
                        EXPECT_EQ(a.min, b.min) << onde;
                        EXPECT_EQ(a.max, b.max) << onde;
                    }
    }
}

// Ponto flutuante em massa: valores sorteados (semente fixa) de 1e-30 a 1e18,
// e frações binárias exatas que caem em empate em alguma casa (o caso em que
// as regras de arredondamento dos conversores diferem), com o mesmo campo
// pelos dois caminhos.
TEST(XmlWriter, DecimalDeFlutuanteIgualAoCaminhoGeral)
{
    using namespace DoxXmlValor;
    std::vector<double> valores;
    // The generator works by shifts and exclusive or, so the state must not be zero: it would then
    // stay zero forever. A fixed start makes a failure repeatable.
    uint64_t semente = 0x9E3779B97F4A7C15ull;
    auto sorteio = [&] {
        semente ^= semente << 13;
        semente ^= semente >> 7;
        semente ^= semente << 17;
        return semente;
    };
    for (int i = 0; i < 4000; ++i) {
        // Lies from 0 up to just below 1. The 0.1 added below keeps the value away from zero, so
        // the exponent really sets its size.
        const double mantissa = double(sorteio() % 1000000007ull) / 1000000007.0;
        // The remainder runs from 0 to 48, which gives exponents from -30 to 18.
        const int expoente = int(sorteio() % 49) - 30;
        const double v = (mantissa + 0.1) * std::pow(10.0, expoente);
        valores.push_back(sorteio() % 4 == 0 ? -v : v);
    }
    for (int bits = 1; bits <= 52; ++bits)
        for (uint64_t k : {1ull, 3ull, 5ull, 12345ull, 999999ull, 123456789ull})
            for (double inteiro : {0.0, 1.0, 7.0, 99.0, 12345.0, 1e9, 1e14}) {
                // Divides an odd numerator by 2 to the power of bits, keeping it below that power
                // so the fraction stays under 1. With k = 1, one bit gives 0.5, a tie at zero
                // decimals, and three bits give 0.125, a tie at two. Near 1e14 neighbouring
                // doubles are 1/64 apart, so finer fractions are rounded by the sum itself.
                const double v = inteiro + std::ldexp(double((k % (1ull << std::min(bits, 40))) | 1), -bits);
                valores.push_back(v);
                valores.push_back(-v);
            }
    // Reused for every value, so a field that the direct formatter forgets to reset shows up as a
    // difference.
    TCampoUtf8 r;
    int aceitos = 0;
    for (double v : valores)
        for (int casas : {0, 2, 4, 10})
            for (bool suprimir : {false, true}) {
                // A refusal is allowed here and the value is skipped; the count at the end limits
                // how often that may happen.
                if (!FormatarCampoUtf8(TFormaCampo::Decimal, casas, QVariant(v), 0, 0, 30, QLatin1Char('.'), suprimir,
                                       r))
                    continue;
                ++aceitos;
                const TCampoFormatado g =
                    FormatarCampo(TFormaCampo::Decimal, casas, QVariant(v), 0, 0, 30, QLatin1Char('.'), suprimir);
                // 17 significant digits identify a double exactly, so the failing value can be
                // rebuilt from the message.
                const std::string onde = QString::number(v, 'g', 17).toStdString() + " casas " + std::to_string(casas)
                    + (suprimir ? " suprimir" : "");
                // Stops at the first difference, as one wrong rule could otherwise print thousands
                // of failures.
                ASSERT_EQ(r.texto, g.texto.toStdString()) << onde;
                ASSERT_EQ(r.vazio, g.vazio) << onde;
                ASSERT_EQ(r.excedeCasas, g.excedeCasas) << onde;
            }
    // Each value is tried 4 x 2 = 8 times, so more than 7 acceptances per value means that over
    // 87.5% took the direct path. Without this, a formatter that refuses everything would pass.
    EXPECT_GT(aceitos, int(valores.size()) * 7);
}

// A formatação direta em UTF-8 dá o mesmo campo que FormatarCampo (texto,
// vazio, alertas de dígitos e casas, limites) em todo caso que ela cobre, e
// cobre os valores que os escritores passam: texto ASCII, Currency, inteiros,
// datas e booleanos.
TEST(XmlWriter, FormatacaoDiretaIgualAoCaminhoGeral)
{
    using namespace DoxXmlValor;
    // An invalid QVariant, a null string and an empty one are separate cases. The casts to qint64
    // fix the type held, since a plain 0 is stored as int. Dates include 30/12/1899, which counts
    // as empty, and the years 999 and 1000 on either side of four digits. The 999 milliseconds
    // check that the time is not rounded up.
    QList<QVariant> valores = {
        QVariant(), QString(), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("abc"),
        QStringLiteral("  abc  "), QStringLiteral("a  b"), QStringLiteral("12345"), QStringLiteral("0012"),
        QStringLiteral("-12"), QStringLiteral("ação"), QStringLiteral("a\tb"), QStringLiteral("\tx"),
        QStringLiteral("A & B <c>"), QStringLiteral("3.5"),
        0, 1, -1, 42, 7, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
        QVariant(qint64(0)), QVariant(qint64(5000000000)), QVariant(qint64(-5000000000)),
        QVariant(std::numeric_limits<qint64>::min()), QVariant(std::numeric_limits<qint64>::max()),
        QVariant(uint(4000000000u)), 2.5, true, false,
        QDate(), QDate(1899, 12, 30), QDate(2024, 2, 29), QDate(999, 1, 1), QDate(1000, 1, 1),
        QDate(9999, 12, 31), QDateTime(), QDateTime(QDate(2025, 3, 10), QTime(14, 5, 7, 999)),
        QDateTime(QDate(1899, 12, 30), QTime(10, 0)), QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
        QTime(9, 8, 7)};
    // Besides the values around each rounding point, 5000 and 15000 with their negatives are exact
    // halves when no decimals are asked for: 0.5 and 1.5.
    const int64_t brutos[] = {0, 1, 4, 5, 49, 50, 51, 99, 100, 5000, 9999, 10000, 12345, 15000, 99995, 99949,
        -1, -4, -5, -49, -50, -51, -5000, -12345, -15000, -99995, 1234567890123, -1234567890123,
        std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min() + 1};
    for (int64_t b : brutos) valores << QVariant::fromValue(Currency::DeBruto(b));
    // ponto flutuante (valores unitários): metades de cada casa, ruído binário,
    // vai-um até a parte inteira, muito pequenos e muito grandes, zero com
    // sinal, infinito e NaN
    const double flutuantes[] = {0.0, -0.0, 0.5, 1.5, -2.5, 0.125, 0.0005, 1.005, 2.675, 0.1 + 0.2, 12.3456789012,
        12.34567890125, 9.9999999999, 9.99999999995, 99.5, -0.004, -0.005, -0.0049999, 1e-11, 5e-11, -5e-11, 1e-30,
        1e-300, 123456.789, 1234567890.12345, 1e15, 1125899906842624.5, 9007199254740993.0, 1e22, 1.7976931348623157e308,
        -123.45, 0.999999999999999, 3.14159265358979, std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()};
    for (double d : flutuantes) valores << QVariant(d);
    // fora do ASCII: espaços do Unicode nas pontas e no meio, controles do
    // Latin-1, pares substitutos, área privada, hífen invisível
    for (const char* t : {" ação ", "AÇÃO  X", "x\u00A0", "\u00A0x", "a\u00A0b", "€ 10", "\U0001F600 a", "a\u0085",
                          "ºª´", "\u2003x", "x\u3000", "\uE000", "\u00ADx", "Ñ", "ÿ\u0100"})
        valores << QString::fromUtf8(t);
    // Stored as float and not double, which is a separate type for QVariant. 1.1f widened to
    // double is about 1.10000002, so noise appears much earlier than in a double.
    valores << QVariant(1.1f) << QVariant(-0.3f);

    // The coverage list near the end names these forms by int(forma), so renumbering the enum
    // means updating those keys.
    const TFormaCampo formas[] = {TFormaCampo::Texto, TFormaCampo::TextoSemAjuste, TFormaCampo::TextoNumerico,
        TFormaCampo::Digitos, TFormaCampo::Inteiro32, TFormaCampo::Inteiro64, TFormaCampo::Decimal,
        TFormaCampo::Data, TFormaCampo::DataHora, TFormaCampo::DataCompacta, TFormaCampo::DataBR,
        TFormaCampo::DataHoraCompacta, TFormaCampo::Hora, TFormaCampo::HoraCompacta, TFormaCampo::Booleano,
        TFormaCampo::Nada};
    struct Limites { int min, max; };
    // The wide range rarely interferes, the second forces padding on short numbers, and the third
    // is too narrow for many values.
    const Limites limites[] = {{0, 15}, {8, 20}, {2, 3}};
    // An invalid QVariant has no type name, so it gets a readable one of its own for messages and
    // coverage keys.
    const auto NomeTipo = [](const QVariant& v) {
        return v.isValid() ? QString::fromLatin1(v.metaType().name()) : QStringLiteral("inválido");
    };
    TCampoUtf8 r;
    // Collects form and type pairs that the direct formatter accepted. Checking it at the end
    // keeps the comparisons from passing just because everything was refused.
    QSet<QString> cobertos;
    // Crosses every form with every value, mismatches included, such as a date in a boolean field.
    // The direct formatter may refuse those, but whatever it accepts has to match. The number of
    // decimals varies for the decimal form alone, to avoid repeating equal cases.
    for (TFormaCampo forma : formas)
        for (const QVariant& valor : valores)
            for (int casas : forma == TFormaCampo::Decimal ? std::vector<int>{0, 1, 2, 3, 4, 6, 10}
                                                           : std::vector<int>{0})
                for (bool suprimir : {false, true})
                    for (QChar sep : {QLatin1Char('.'), QLatin1Char(',')})
                        for (int ocorrencias : {0, 1})
                            for (const Limites& l : limites) {
                                // o valor já no tipo (texto, Currency), sem QVariant: quando aceito,
                                // o mesmo resultado que pelo QVariant
                                TCampoUtf8 t;
                                // Stays false for types other than QString and Currency, which
                                // have no typed call in this test.
                                bool tipado = false;
                                if (valor.metaType() == QMetaType::fromType<QString>())
                                    tipado = FormatarCampoUtf8(forma, casas, valor.toString(), ocorrencias, l.min,
                                                               l.max, sep, suprimir, t);
                                else if (valor.metaType() == QMetaType::fromType<Currency>())
                                    tipado = FormatarCampoUtf8(forma, casas, valor.value<Currency>(), ocorrencias,
                                                               l.min, l.max, sep, suprimir, t);
                                const bool aceito = FormatarCampoUtf8(forma, casas, valor, ocorrencias, l.min,
                                                                      l.max, sep, suprimir, r);
                                if (tipado) {
                                    // Acceptance is required in one direction: what the typed call
                                    // takes, the QVariant call must take too. The reverse is not
                                    // checked here.
                                    EXPECT_TRUE(aceito) << int(forma);
                                    EXPECT_EQ(t.texto, r.texto);
                                    EXPECT_EQ(t.vazio, r.vazio);
                                    EXPECT_EQ(t.digitosInvalidos, r.digitosInvalidos);
                                    EXPECT_EQ(t.excedeCasas, r.excedeCasas);
                                    EXPECT_EQ(t.min, r.min);
                                    EXPECT_EQ(t.max, r.max);
                                    // The "tipado" prefix keeps these keys apart from those of the
                                    // QVariant call, so each way is held to its own coverage.
                                    cobertos << QStringLiteral("tipado ") + QString::number(int(forma))
                                                    + QLatin1Char('/') + NomeTipo(valor);
                                }
                                if (!aceito) continue;
                                const TCampoFormatado g = FormatarCampo(forma, casas, valor, ocorrencias, l.min,
                                                                        l.max, sep, suprimir);
                                const std::string onde =
                                    "forma " + std::to_string(int(forma)) + " tipo "
                                    + NomeTipo(valor).toStdString() + " valor " + valor.toString().toStdString()
                                    + " casas " + std::to_string(casas) + (suprimir ? " suprimir" : "") + " sep "
                                    + char(sep.unicode()) + " ocorr " + std::to_string(ocorrencias) + " min "
                                    + std::to_string(l.min);
                                // toStdString gives UTF-8, so the two texts are compared byte by
                                // byte, accents included.
                                EXPECT_EQ(r.texto, g.texto.toStdString()) << onde;
                                EXPECT_EQ(r.vazio, g.vazio) << onde;
                                EXPECT_EQ(r.digitosInvalidos, g.digitosInvalidos) << onde;
                                EXPECT_EQ(r.excedeCasas, g.excedeCasas) << onde;
                                EXPECT_EQ(r.min, g.min) << onde;
                                EXPECT_EQ(r.max, g.max) << onde;
                                // Reached only after an acceptance, so a pair that is always
                                // refused never gets into the set.
                                cobertos << QString::number(int(forma)) + QLatin1Char('/') + NomeTipo(valor);
                            }
    // o que os escritores passam não pode cair sempre no caminho geral
    for (const char* esperado : {"0/QString", "3/QString", "1/QString", "2/QString", "0/int", "4/int",
                                 "5/qlonglong", "5/int", "6/Currency", "6/int", "7/QDate", "8/QDateTime",
                                 "8/QDate", "9/QDate", "10/QDate", "11/QDateTime", "14/bool", "tipado 0/QString",
                                 "tipado 1/QString", "tipado 2/QString", "tipado 3/QString", "tipado 6/Currency", "6/double",
                                 "6/float"})
        EXPECT_TRUE(cobertos.contains(QString::fromLatin1(esperado))) << esperado;
    // texto com acentos vai direto nas formas de texto (não no numérico,
    // preenchido pela contagem de caracteres)
    EXPECT_TRUE(FormatarCampoUtf8(TFormaCampo::Texto, 0, QString::fromUtf8("AÇÃO é"), 1, 1, 60, QLatin1Char('.'),
                                  false, r));
    // The formatter leaves the accents as they came, even though the writer's default options
    // remove them from the element.
    EXPECT_EQ(r.texto, "AÇÃO é");
    EXPECT_FALSE(FormatarCampoUtf8(TFormaCampo::TextoNumerico, 0, QString::fromUtf8("é"), 1, 1, 60, QLatin1Char('.'),
                                   false, r));
}
