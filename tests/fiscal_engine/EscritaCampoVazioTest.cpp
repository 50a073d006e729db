// Atalhos do escritor: o campo opcional vazio que AddNode devolve sem
// formatar, os literais convertidos uma vez (Fixo), as conferências de texto
// sem cópia e a versão do leiaute guardada entre gerações. Cada atalho é
// comparado com o caminho que ele evita.
#include "fiscal/engine/DoxXmlWriter.h"
#include "fiscal/nfe/pcnNFeWApoio.h"
#include "platform/Currency.h"
#include "platform/DocumentosBR.h"
#include "tests/fiscal_nfe/NFeXmlApoioTeste.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace escrita_campo_vazio {

class TEscritor : public TDoxXmlWriter {
public:
    bool GerarXml() override { return true; }

protected:
    std::unique_ptr<TDoxXmlWriterOptions> CreateOptions() override
    {
        return std::make_unique<TDoxXmlWriterOptions>();
    }
};

struct TOpcoesCaso {
    QChar separador;
    bool suprimir;
    bool somenteValidar;
};

struct TResultado {
    bool existe = false;
    QString conteudo;
    QStringList alertas;
};

// Os três caminhos de um mesmo campo: o tipado (com o atalho), o do QVariant
// (caminho direto sem o atalho) e o geral (forçado pelo atributo).
template <class TValor>
void Comparar(TTipoCampoXml tipo, int min, int max, int ocorrencias, const TValor& valor, bool filtro,
              const TOpcoesCaso& o, const std::string& onde)
{
    TResultado r[3];
    for (int k = 0; k < 3; ++k) {
        TEscritor w;
        w.Opcoes().DecimalChar = o.separador;
        w.Opcoes().SuprimirDecimais = o.suprimir;
        w.Opcoes().SomenteValidar = o.somenteValidar;
        const QString id = QStringLiteral("X01");
        const QString tag = QStringLiteral("campo");
        const QString desc = QStringLiteral("Descrição");
        std::unique_ptr<TDoxXmlNode> n;
        if (k == 0)
            n = w.AddNode(tipo, id, tag, min, max, ocorrencias, valor, desc, filtro);
        else if (k == 1)
            n = w.AddNode(tipo, id, tag, min, max, ocorrencias, QVariant::fromValue(valor), desc, filtro);
        else
            n = w.AddNode(tipo, id, tag, min, max, ocorrencias, valor, desc, filtro, QStringLiteral("a=1"));
        r[k].existe = n != nullptr;
        if (n) r[k].conteudo = n->Content();
        r[k].alertas = w.ListaDeAlertas;
    }
    for (int k = 0; k < 2; ++k) {
        const std::string caminho = k == 0 ? " (tipado)" : " (QVariant)";
        ASSERT_EQ(r[k].existe, r[2].existe) << onde << caminho;
        EXPECT_EQ(r[k].alertas, r[2].alertas) << onde << caminho;
        EXPECT_EQ(r[k].conteudo, r[2].conteudo) << onde << caminho;
    }
}

std::string Descrever(int tipo, int min, int max, int ocorrencias, bool filtro, const TOpcoesCaso& o)
{
    return "tipo " + std::to_string(tipo) + " min " + std::to_string(min) + " max " + std::to_string(max)
        + " ocorr " + std::to_string(ocorrencias) + (filtro ? " filtro" : "") + " sep "
        + std::to_string(int(o.separador.unicode())) + (o.suprimir ? " suprimir" : "")
        + (o.somenteValidar ? " validar" : "");
}

const TOpcoesCaso kOpcoes[] = {
    {QLatin1Char('.'), false, false}, {QLatin1Char(','), true, false}, {QLatin1Char('.'), false, true},
    {QLatin1Char(' '), false, false}, {QChar(0x09), false, false},    {QChar(0x7F), false, false},
    {QChar(0xE9), true, false},       {QChar(0x7E), false, false},
};

struct TLimites {
    int min, max;
};
// limites que comportam o zero formatado e os que não comportam (máximo
// menor que o mínimo, negativo, menor que "0.00")
const TLimites kLimites[] = {{0, 15}, {1, 15}, {0, 0},  {0, 1},  {1, 3},  {0, 3},  {0, 4},  {4, 4}, {0, 5},
                             {0, 6}, {0, 11}, {0, 12}, {5, 3},  {2, 1},  {0, -1}, {-1, 2}, {14, 14}, {16, 15}};

} // namespace escrita_campo_vazio

using namespace escrita_campo_vazio;

// Texto vazio, em branco ou curto em todos os tipos, ocorrências e limites:
// o elemento (ou a falta dele) e os alertas são os mesmos nos três caminhos.
TEST(EscritaCampoVazio, TextoVazioIgualAoCaminhoGeral)
{
    const QString textos[] = {QString(), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("  "),
                              QStringLiteral("a"), QStringLiteral("0"), QString::fromUtf8("é")};
    for (int t = 0; t <= int(TTipoCampoXml::tcDataCompactaBR); ++t)
        for (const QString& texto : textos)
            for (int ocorrencias : {-1, 0, 1, 2})
                for (const TLimites& l : kLimites)
                    for (bool filtro : {true, false})
                        for (const TOpcoesCaso& o : {kOpcoes[0], kOpcoes[2]})
                            Comparar(TTipoCampoXml(t), l.min, l.max, ocorrencias, texto, filtro, o,
                                     Descrever(t, l.min, l.max, ocorrencias, filtro, o) + " texto ["
                                         + texto.toStdString() + "]");
}

// Decimal zero (e vizinhos) em todos os tipos, separadores aceitos e
// recusados, com e sem suprimir as casas: idem.
TEST(EscritaCampoVazio, DecimalZeroIgualAoCaminhoGeral)
{
    const Currency valores[] = {Currency(), Currency::DeBruto(1), Currency::DeBruto(-1), Currency::DeBruto(10000),
                                Currency::DeBruto(-5000)};
    for (int t = 0; t <= int(TTipoCampoXml::tcDataCompactaBR); ++t)
        for (const Currency& valor : valores)
            for (int ocorrencias : {-1, 0, 1, 2})
                for (const TLimites& l : kLimites)
                    for (bool filtro : {true, false})
                        for (const TOpcoesCaso& o : kOpcoes)
                            Comparar(TTipoCampoXml(t), l.min, l.max, ocorrencias, valor, filtro, o,
                                     Descrever(t, l.min, l.max, ocorrencias, filtro, o) + " bruto "
                                         + std::to_string(valor.Bruto()));
}

// Fixo: o mesmo texto para o mesmo literal, referências que não mudam com o
// uso de muitos outros endereços (posições repetidas na tabela de atalhos) e
// um endereço reaproveitado com outro texto.
TEST(EscritaCampoVazio, LiteralFixoConfereEnderecoETexto)
{
    using nfe_escrita::Fixo;
    const QString& vbc = Fixo("vBC");
    const QString& n12 = Fixo("N12");
    EXPECT_EQ(vbc, QStringLiteral("vBC"));
    EXPECT_EQ(n12, QStringLiteral("N12"));
    EXPECT_EQ(&Fixo("vBC"), &vbc);

    // muitos endereços diferentes: todas as posições da tabela são disputadas
    std::list<std::string> textos;
    std::vector<std::pair<const char*, const QString*>> vistos;
    for (int i = 0; i < 3000; ++i) {
        textos.push_back("campo" + std::to_string(i));
        const char* p = textos.back().c_str();
        vistos.emplace_back(p, &Fixo(p));
    }
    EXPECT_EQ(vbc, QStringLiteral("vBC"));
    EXPECT_EQ(n12, QStringLiteral("N12"));
    for (int volta = 0; volta < 2; ++volta)
        for (size_t i = 0; i < vistos.size(); ++i) {
            const QString& f = Fixo(vistos[i].first);
            EXPECT_EQ(&f, vistos[i].second) << i;
            EXPECT_EQ(f, QStringLiteral("campo%1").arg(i)) << i;
        }

    // o mesmo endereço com outro texto (mais curto, mais longo, prefixo)
    char buffer[32];
    for (const char* t : {"pICMS", "pICMSST", "pICMS", "pIC", "", "vICMS", "vICMS"}) {
        std::strcpy(buffer, t);
        EXPECT_EQ(Fixo(buffer), QString::fromLatin1(t)) << t;
    }
}

// EmBranco comparado com trimmed().isEmpty(), e SomenteDigitos (que devolve o
// próprio texto quando ele já é só de algarismos) com o filtro letra a letra.
TEST(EscritaCampoVazio, ConferenciasDeTextoIguaisAsDoQt)
{
    const QString textos[] = {QString(),
                              QStringLiteral(""),
                              QStringLiteral(" "),
                              QStringLiteral("\t\n\r\v\f "),
                              QString(QChar(0x00A0)),
                              QString(QChar(0x2003)) + QChar(0x3000),
                              QString(QChar(0x0085)),
                              QStringLiteral(" a "),
                              QStringLiteral("5102"),
                              QStringLiteral("5.102"),
                              QStringLiteral(" 5102"),
                              QStringLiteral("0"),
                              QStringLiteral("12a"),
                              QString::fromUtf8("١٢٣"),
                              QStringLiteral("0123456789"),
                              QStringLiteral("SEM GTIN")};
    for (const QString& t : textos) {
        EXPECT_EQ(nfe_escrita::EmBranco(t), t.trimmed().isEmpty()) << t.toStdString();
        const QString d = SomenteDigitos(t);
        QString esperado;
        for (QChar c : t)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) esperado += c;
        EXPECT_EQ(d, esperado) << t.toStdString();
        EXPECT_EQ(d.isNull(), esperado.isNull()) << t.toStdString();
    }
}

// O mesmo escritor gerando o documento de novo depois de trocar a versão do
// leiaute escreve o mesmo que um escritor novo para cada versão.
TEST(EscritaCampoVazio, VersaoTrocadaEntreGeracoes)
{
    TNFe nfe;
    ApoioNFeXml::MontarNFe(nfe);
    ApoioNFeXml::TEscritorTeste reaproveitado(nfe);
    for (double versao : {4.0, 3.10, 4.0, 2.0, 3.0, 4.0}) {
        nfe.infNFe.Versao = versao;
        reaproveitado.GerarXml();
        ApoioNFeXml::TEscritorTeste novo(nfe);
        novo.GerarXml();
        EXPECT_EQ(reaproveitado.Xml(), novo.Xml()) << versao;
        EXPECT_EQ(reaproveitado.ListaDeAlertas, novo.ListaDeAlertas) << versao;
    }
}

namespace escrita_campo_vazio {

// A conferência do GTIN em duas passadas (algarismos, tamanho, dígito), como
// referência da passada única de ValidarGTIN.
QString GTINReferencia(const QString& gtin)
{
    const QString t = gtin.trimmed();
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("Código GTIN inválido, o código GTIN deve conter somente números.");
    const qsizetype n = t.size();
    if (n != 8 && n != 12 && n != 13 && n != 14)
        return QStringLiteral("Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.");
    int soma = 0;
    int peso = 3;
    for (qsizetype i = n - 2; i >= 0; --i) {
        soma += (t.at(i).unicode() - '0') * peso;
        peso = peso == 3 ? 1 : 3;
    }
    const int dv = (10 - soma % 10) % 10;
    if (dv != t.at(n - 1).unicode() - '0') return QStringLiteral("Código GTIN inválido.");
    return QString();
}

} // namespace escrita_campo_vazio

// GTIN: tabela de casos difíceis e uma varredura pseudoaleatória (tamanhos de
// 0 a 16, dígitos certos e errados, letras, brancos nas pontas e no meio).
TEST(EscritaCampoVazio, GTINIgualAConferenciaEmDuasPassadas)
{
    std::vector<QString> casos = {QString(), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("SEM GTIN"),
        QStringLiteral("7891234567895"), QStringLiteral("7891234567890"), QStringLiteral("78912345"),
        QStringLiteral("12345670"), QStringLiteral("012345678905"), QStringLiteral("17891234567892"),
        QStringLiteral(" 7891234567895 "), QStringLiteral("789123456789A"), QStringLiteral("A891234567895"),
        QStringLiteral("7891 34567895"), QStringLiteral("\t7891234567895\n"), QStringLiteral("0"),
        QStringLiteral("00000000"), QStringLiteral("0000000000000"), QString::fromUtf8("７８９１２３４５"),
        QString(20000, QLatin1Char('9')), QString(20000, QLatin1Char('9')) + QLatin1Char('x')};
    uint32_t x = 12345;
    auto proximo = [&x]() {
        x = x * 1103515245u + 12345u;
        return x >> 16;
    };
    const char extras[] = {'a', ' ', '-', '/', ':', '\t'};
    for (int i = 0; i < 20000; ++i) {
        const int tamanho = int(proximo() % 17);
        QString t;
        for (int k = 0; k < tamanho; ++k) {
            const uint32_t r = proximo() % 100;
            t += r < 97 ? QChar(char16_t('0' + r % 10)) : QChar(char16_t(extras[r % 6]));
        }
        casos.push_back(t);
    }
    int validos = 0;
    for (const QString& c : casos) {
        const QString esperado = GTINReferencia(c);
        EXPECT_EQ(ValidarGTIN(c), esperado) << c.left(40).toStdString();
        if (esperado.isEmpty()) ++validos;
    }
    // a varredura passa pelos códigos válidos, não só pelos recusados
    EXPECT_GT(validos, 100);
}
