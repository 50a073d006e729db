// Campo montado de uma vez (CreateElementComTexto, CreateElement) comparado
// com a montagem nó a nó (AddChild e SetContentUtf8) e com a mesma montagem
// na árvore da libxml2: nomes curtos e longos, em ASCII ou não, com nulo em
// cada posição; textos com nulo, caracteres que viram entidade e acentos em
// cada posição, num quadro de casos e numa varredura sorteada; e o texto do
// campo mexido depois de criado.
#include "fiscal/engine/DoxXmlDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

struct TCampo {
    QString nome;
    std::string texto; // UTF-8
};

enum class TForma { ComTexto, CriarESetContent, NoANo };

// O campo montado de uma das formas como filho de r.
void Montar(TDoxXmlDocument& d, TDoxXmlNode* r, const TCampo& c, TForma forma)
{
    switch (forma) {
    case TForma::ComTexto:
        r->AppendChild(d.CreateElementComTexto(c.nome, c.texto));
        return;
    case TForma::CriarESetContent: {
        auto e = d.CreateElement(c.nome);
        e->SetContentUtf8(c.texto.data(), c.texto.size());
        r->AppendChild(std::move(e));
        return;
    }
    case TForma::NoANo:
        r->AddChild(c.nome)->SetContentUtf8(c.texto.data(), c.texto.size());
        return;
    }
}

QString Gravar(TDoxXmlDocument& d, int opcoes)
{
    d.SaveOptions = opcoes;
    return d.SaveToXml();
}

QString Descrever(const TCampo& c)
{
    QString nome;
    for (QChar q : c.nome) nome += QStringLiteral("%1 ").arg(q.unicode(), 0, 16);
    QString texto;
    for (char b : c.texto) texto += QStringLiteral("%1 ").arg(unsigned(static_cast<unsigned char>(b)), 0, 16);
    return QStringLiteral("nome [") + nome + QStringLiteral("] texto [") + texto + QLatin1Char(']');
}

// Cada campo montado sozinho das quatro formas (a última na árvore da
// libxml2): os mesmos bytes gravados, o mesmo nome e o mesmo conteúdo.
void CompararCampos(const std::vector<TCampo>& campos)
{
    for (const TCampo& c : campos) {
        TDoxXmlDocument comTexto, criar, noANo, arvore;
        arvore.UsarArvoreLibXml2();
        struct {
            TDoxXmlDocument* d;
            TForma forma;
        } formas[] = {{&comTexto, TForma::ComTexto}, {&criar, TForma::CriarESetContent}, {&noANo, TForma::NoANo},
                      {&arvore, TForma::ComTexto}};
        for (auto& f : formas) Montar(*f.d, f.d->SetRoot(f.d->CreateElement(QStringLiteral("r"))), c, f.forma);
        const QString onde = Descrever(c);
        for (int opcoes : {DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty, DoxXmlSave::AsXml}) {
            const QString esperado = Gravar(arvore, opcoes);
            EXPECT_EQ(Gravar(comTexto, opcoes), esperado) << onde.toStdString();
            EXPECT_EQ(Gravar(criar, opcoes), esperado) << onde.toStdString();
            EXPECT_EQ(Gravar(noANo, opcoes), esperado) << onde.toStdString();
        }
        const TDoxXmlNode* referencia = arvore.Root()->Children().Items(0);
        ASSERT_NE(referencia, nullptr) << onde.toStdString();
        for (TDoxXmlDocument* d : {&comTexto, &criar, &noANo}) {
            const TDoxXmlNode* e = d->Root()->Children().Items(0);
            ASSERT_NE(e, nullptr) << onde.toStdString();
            EXPECT_EQ(e->Name(), referencia->Name()) << onde.toStdString();
            EXPECT_EQ(e->Content(), referencia->Content()) << onde.toStdString();
            EXPECT_EQ(e->OuterXml(), referencia->OuterXml()) << onde.toStdString();
        }
    }
}

std::string Utf8(const char* s)
{
    return std::string(s);
}

// Caracteres do nome que saem do caminho curto (ou ficam na beira dele).
const char16_t kForaDoAscii[] = {0x0000, 0x0001, 0x007F, 0x0080, 0x00E9, 0x00FF, 0x0100, 0x017F,
                                 0x07FF, 0x0800, 0x7F7F, 0x8000, 0xFF80, 0xFFFF, 0xD800};

} // namespace

TEST(CampoMontado, NomesEmCadaTamanhoComCadaCaractereEmCadaPosicao)
{
    // O nome curto só em ASCII vai direto para o nó, quatro caracteres por
    // vez, e o resto pela conversão geral: cada caractere de fora (e os da
    // beira do ASCII) em cada posição de nomes de 1 a 19 caracteres.
    std::vector<TCampo> campos;
    for (int tamanho = 0; tamanho <= 19; ++tamanho) {
        QString base;
        for (int i = 0; i < tamanho; ++i) base += QChar(char16_t(u'a' + (i * 7) % 26));
        campos.push_back({base, Utf8("1")});
        for (int posicao = 0; posicao < tamanho; ++posicao)
            for (char16_t c : kForaDoAscii) {
                QString nome = base;
                nome[posicao] = QChar(c);
                campos.push_back({nome, Utf8("v")});
            }
    }
    // par de substitutos (um caractere fora do plano básico) e nomes com prefixo
    campos.push_back({QString::fromUtf8("ab\xF0\x9F\x98\x80" "cd"), Utf8("x")});
    campos.push_back({QStringLiteral("nfe:infNFe"), Utf8("x")});
    campos.push_back({QStringLiteral("ds:SignatureValue"), Utf8("x")});
    CompararCampos(campos);
}

TEST(CampoMontado, TextosEmCadaTamanhoComCadaByteEmCadaPosicao)
{
    // O texto curto é olhado oito bytes por vez (nulo e caracteres que viram
    // entidade), o longo pelo caminho de sempre: cada byte da lista em cada
    // posição de textos de 0 a 33 bytes, com os vizinhos de valor próximo.
    const char bytes[] = {'\0', '<', '>', '&', '\r', '\n', '\t', '=', ';', '?', '%', '\'', '"', '\x0C', '\x0E', 'a', ' '};
    std::vector<TCampo> campos;
    for (int tamanho = 0; tamanho <= 33; ++tamanho) {
        std::string base;
        for (int i = 0; i < tamanho; ++i) base += char('0' + i % 10);
        campos.push_back({QStringLiteral("vProd"), base});
        for (int posicao = 0; posicao < tamanho; ++posicao)
            for (char b : bytes) {
                std::string t = base;
                t[size_t(posicao)] = b;
                campos.push_back({QStringLiteral("xProd"), t});
            }
        // acento de dois, três e quatro bytes em cada posição
        for (const char* acento : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"})
            for (int posicao = 0; posicao <= tamanho; ++posicao)
                campos.push_back({QStringLiteral("xNome"), base.substr(0, size_t(posicao)) + acento + base.substr(size_t(posicao))});
    }
    CompararCampos(campos);
}

TEST(CampoMontado, VarreduraSorteadaDeNomesETextos)
{
    std::mt19937 sorteio(20250125);
    auto ate = [&](int n) { return int(sorteio() % unsigned(n)); };
    const char* pedacos[] = {"a", "Z", "0", "9", ".", " ", "<", ">", "&", "\r", "\n", "\t", "\"", "'", "=",
                             "\x01", "\x1F", "\x7F", "\xC3\xA9", "\xC2\xBA", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    std::vector<TCampo> campos;
    for (int k = 0; k < 3000; ++k) {
        QString nome;
        const int tamanhoNome = 1 + ate(20);
        for (int i = 0; i < tamanhoNome; ++i)
            nome += ate(12) ? QChar(char16_t(u'A' + ate(58))) : QChar(kForaDoAscii[ate(int(std::size(kForaDoAscii)))]);
        std::string texto;
        const int pecas = ate(24);
        for (int i = 0; i < pecas; ++i) {
            const int p = ate(int(std::size(pedacos)) * 3);
            if (p < int(std::size(pedacos))) texto += pedacos[p];
            else texto += char('0' + p % 10);
        }
        if (ate(10) == 0 && !texto.empty()) texto[size_t(ate(int(texto.size())))] = '\0';
        campos.push_back({nome, texto});
    }
    CompararCampos(campos);
}

TEST(CampoMontadoEditado, TextoDoCampoMexidoDepoisDeCriado)
{
    // O campo criado com o texto já conferido recebe mais texto, filhos e
    // percursos depois: a gravação segue igual à da árvore da libxml2.
    struct TEdicao {
        const char* nome;
        const char* texto;
        std::function<void(TDoxXmlDocument&, TDoxXmlNode*)> mexer;
    };
    const std::vector<TEdicao> edicoes = {
        {"acrescenta especial", "limpo", [](TDoxXmlDocument&, TDoxXmlNode* e) { e->SetContent(QStringLiteral("<&>\r")); }},
        {"acrescenta em UTF-8", "123", [](TDoxXmlDocument&, TDoxXmlNode* e) { e->SetContentUtf8("a&b", 3); }},
        {"acrescenta nulo", "ab", [](TDoxXmlDocument&, TDoxXmlNode* e) { e->SetContentUtf8("c\0<", 3); }},
        {"filho depois do texto", "x",
         [](TDoxXmlDocument&, TDoxXmlNode* e) { e->AddChild(QStringLiteral("f"))->SetContent(QStringLiteral("<")); }},
        {"percorre e acrescenta", "0.00",
         [](TDoxXmlDocument&, TDoxXmlNode* e) {
             (void)e->Children().Count();
             e->SetContent(QStringLiteral(">"));
         }},
        {"texto do filho de texto trocado", "abc",
         [](TDoxXmlDocument&, TDoxXmlNode* e) { e->Children().Items(0)->SetContent(QStringLiteral("&")); }},
        {"CDATA depois", "t", [](TDoxXmlDocument&, TDoxXmlNode* e) { e->AddCDATA(QStringLiteral("<c>")); }},
        {"atributo depois", "<v>", [](TDoxXmlDocument&, TDoxXmlNode* e) { e->SetAttribute(QStringLiteral("a"), QStringLiteral("1")); }},
        {"texto longo limpo e depois especial", "0123456789012345678901234",
         [](TDoxXmlDocument&, TDoxXmlNode* e) { e->SetContent(QStringLiteral("&")); }},
        {"vazio que recebe especial", "", [](TDoxXmlDocument&, TDoxXmlNode* e) { e->SetContent(QStringLiteral("<")); }},
        {"anexado a outro elemento", "ok",
         [](TDoxXmlDocument& d, TDoxXmlNode* e) {
             auto g = d.CreateElement(QStringLiteral("g"));
             g->AppendChild(d.CreateElementComTexto(QStringLiteral("h"), "<"));
             e->AppendChild(std::move(g));
         }},
    };
    for (const TEdicao& ed : edicoes) {
        TDoxXmlDocument montado, arvore;
        arvore.UsarArvoreLibXml2();
        for (TDoxXmlDocument* d : {&montado, &arvore}) {
            TDoxXmlNode* r = d->SetRoot(d->CreateElement(QStringLiteral("r")));
            TDoxXmlNode* e = r->AppendChild(d->CreateElementComTexto(QStringLiteral("c"), ed.texto));
            ASSERT_NE(e, nullptr) << ed.nome;
            ed.mexer(*d, e);
        }
        for (int opcoes : {DoxXmlSave::NoDecl | DoxXmlSave::NoEmpty, DoxXmlSave::AsXml, DoxXmlSave::NoDecl})
            EXPECT_EQ(Gravar(montado, opcoes), Gravar(arvore, opcoes)) << ed.nome << " opções " << opcoes;
        EXPECT_EQ(montado.Root()->OuterXml(), arvore.Root()->OuterXml()) << ed.nome;
    }
}
