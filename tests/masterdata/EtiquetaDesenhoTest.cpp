// Desenho das etiquetas: pontos, leiaute 40x55 mm, nome fantasia que
// diminui, quebra da descrição, Code 39, promoção, ajuste, impressão por
// páginas e as conferências da impressora.
#include "data/QuorConfig.h"
#include "masterdata/QuorEtiqueta.h"
#include "tests/masterdata/ProdutosTeste.h"

namespace etiqueta_desenho_test {

namespace {

// Canvas que grava o que foi desenhado; cada caractere tem a largura de meia
// altura da fonte (medidas previsíveis).
struct TCanvasGravado final : ICanvasEtiqueta {
    // Each record keeps the font that was current when the text was drawn, so a later Fonte call
    // does not change earlier entries.
    struct TTexto {
        int x, y, altura;
        bool negrito;
        QString texto;
    };
    QList<TTexto> Textos;
    QList<QRect> Barras;
    QList<QRect> Retangulos;
    // Current font, changed by Fonte and read by both LarguraTexto and Texto. A height of 10
    // applies until the first Fonte call.
    int Altura = 10;
    bool Negrito = false;

    void Fonte(int altura, bool negrito) override
    {
        Altura = altura;
        Negrito = negrito;
    }
    // Multiplies before halving, in integers: 3 characters at height 19 give 57 / 2 = 28. The
    // centring expectations below repeat this same order, so a change here must be made there too.
    int LarguraTexto(const QString& t) override { return int(t.size()) * Altura / 2; }
    void Texto(int x, int y, const QString& t) override { Textos.append({x, y, Altura, Negrito, t}); }
    void Caneta(const QColor&, int) override {}
    // The two-point QRect constructor takes inclusive corners, so topLeft() returns exactly x1,
    // y1. Barra instead receives a position and a size.
    void Retangulo(int x1, int y1, int x2, int y2) override { Retangulos.append(QRect(QPoint(x1, y1), QPoint(x2, y2))); }
    void Linha(int, int, int, int) override {}
    void Preenche(int, int, int, int, const QColor&) override {}
    void Barra(int x, int y, int l, int a) override { Barras.append(QRect(x, y, l, a)); }

    // Returns the first exact match, or null. The pointer goes into Textos, so it holds only while
    // nothing else is drawn on this canvas.
    const TTexto* Acha(const QString& t) const
    {
        for (const TTexto& x : Textos)
            if (x.texto == t) return &x;
        return nullptr;
    }
};

// O que a impressora de teste recebeu (fica com o teste depois que ela some).
struct TEstadoImpressora {
    // Kept outside the printer because Imprime gets its printer from a factory, and the counts
    // must still be readable after that object is destroyed.
    int Paginas = 0;
    int Terminos = 0;
    QString Titulo;
};

struct TImpressoraGravada final : IImpressoraEtiqueta {
    // Without an outside state the printer counts in its own Proprio. Estado then points inside
    // the object itself, so a copy would still write to the original.
    explicit TImpressoraGravada(TEstadoImpressora* estado = nullptr) : Estado(estado ? estado : &Proprio) {}
    TEstadoImpressora Proprio;
    TEstadoImpressora* Estado;
    QStringList Nomes{QStringLiteral("Argox")};
    QStringList Folhas{QStringLiteral("Etiqueta 80x60")};
    TCanvasGravado Canvas;
    QStringList Impressoras() override { return Nomes; }
    QStringList Papeis(const QString&) override { return Folhas; }
    // Accepts whatever it is given, so a refusal by Imprime in these tests comes from the lists of
    // printers and papers, not from this call.
    bool Seleciona(const QString&, const QString&) override { return true; }
    ICanvasEtiqueta* Inicia(const QString& t) override
    {
        Estado->Titulo = t;
        // Starting the document already counts as page one; NovaPagina adds only the following
        // ones.
        Estado->Paginas = 1;
        return &Canvas;
    }
    void NovaPagina() override { ++Estado->Paginas; }
    void Termina() override { ++Estado->Terminos; }
    int DpiX() override { return 203; }
    int DpiY() override { return 203; }
};

class EtiquetaDesenho : public TesteProdutos {
protected:
    // Builds rows that are all alike, in the column order of the header. A promo of "0" stands for
    // a product without a promotion.
    std::unique_ptr<QStandardItemModel> Dados(int linhas, const QString& cprod = QStringLiteral("123"),
                                              const QString& xprod = QStringLiteral("ARROZ"), const char* promo = "0")
    {
        auto d = std::make_unique<QStandardItemModel>();
        d->setHorizontalHeaderLabels({QStringLiteral("CPROD"), QStringLiteral("XPROD"), QStringLiteral("VENDA"),
                                     QStringLiteral("VALOR_PROMO")});
        for (int i = 0; i < linhas; ++i) {
            QList<QStandardItem*> l;
            for (const QVariant& v : {QVariant(cprod), QVariant(xprod),
                                      QVariant::fromValue(Currency::DeTexto(QStringLiteral("4.5")).value()),
                                      QVariant::fromValue(Currency::DeTexto(QString::fromLatin1(promo)).value())}) {
                auto* it = new QStandardItem();
                // The price columns hold Currency values rather than text, so the drawing code has
                // to format them itself, as in 4.5 becoming "R$ 4,50".
                it->setData(v, Qt::EditRole);
                l << it;
            }
            // appendRow hands the items over to the model, which deletes them; that is why they
            // are created with plain new.
            d->appendRow(l);
        }
        return d;
    }
};

TEST_F(EtiquetaDesenho, PontosELeiauteDe40x55)
{
    Config->SetFantasia(QStringLiteral("LOJA"));
    auto d = NovoEtiquetaDesenho();
    TCanvasGravado c;
    d->DefineCanvas(&c, 203, 203);
    EXPECT_EQ(d->PontosX(40), 320);
    EXPECT_EQ(d->PontosY(1.5), 12);

    const TFormatoEtiqueta f = d->Formato(30);
    ASSERT_EQ(f.Nome, QStringLiteral("Argox - 2x 40x55mm"));
    // Two 40 mm columns side by side make the 80 mm page; the 55 mm are the 40 mm body plus the 15
    // mm flap.
    EXPECT_EQ(d->LarguraPagina(f), 80.0);
    EXPECT_EQ(d->AlturaPagina(f), 55.0);
    const auto dados = Dados(1);
    d->DesenhaEtiqueta(f, *dados, 0, 0, 0);

    struct TEsperado {
        QString texto;
        int y, altura;
        bool negrito;
    };
    // Corpo de 40 mm e aba de 15 mm embaixo.
    const TEsperado esperados[] = {
        {QStringLiteral("LOJA"), d->PontosY(4.24), d->PontosY(3.04), true},
        {QStringLiteral("ARROZ"), d->PontosY(9.16), d->PontosY(2.6), true},
        {QStringLiteral("123"), d->PontosY(31.68), d->PontosY(2.4), false},
        {QStringLiteral("Cod: 123"), d->PontosY(40 + 2.595), d->PontosY(3.435), false},
        {QStringLiteral("R$ 4,50"), d->PontosY(40 + 8.205), d->PontosY(3.435), true},
    };
    for (const TEsperado& e : esperados) {
        const auto* t = c.Acha(e.texto);
        // Stops the test here because the next checks dereference the pointer.
        ASSERT_NE(t, nullptr) << e.texto.toStdString();
        EXPECT_EQ(t->y, e.y) << e.texto.toStdString();
        EXPECT_EQ(t->altura, e.altura) << e.texto.toStdString();
        EXPECT_EQ(t->negrito, e.negrito) << e.texto.toStdString();
    }
    EXPECT_EQ(c.Acha(QStringLiteral("ARROZ"))->x, d->PontosX(1.5)); // descrição à esquerda
    // Centrado na largura útil de 37 mm.
    const auto* codigo = c.Acha(QStringLiteral("123"));
    // With a text height of 19 dots, "123" is 28 wide, so it starts at 12 + (296 - 28) / 2 = 146.
    EXPECT_EQ(codigo->x, d->PontosX(1.5) + (d->PontosX(37) - 3 * codigo->altura / 2) / 2);

    // Barras: "*123*" tem 64 módulos; 296 pontos dão módulo 4, centradas.
    EXPECT_EQ(ModulosCode39(QStringLiteral("123")).size(), 64);
    ASSERT_FALSE(c.Barras.isEmpty());
    // 296 / 64 leaves room for 4 whole dots per module. The code is then 256 wide, the margin is
    // 20, and the first bar starts at 12 + 20 = 32.
    EXPECT_EQ(c.Barras.first().x(), d->PontosX(1.5) + (296 - 64 * 4) / 2);
    EXPECT_EQ(c.Barras.first().y(), d->PontosY(20.68));
    EXPECT_EQ(c.Barras.first().height(), d->PontosY(11));
    // A bar must span whole modules; a width that is no multiple of 4 would mean uneven scaling.
    EXPECT_EQ(c.Barras.first().width() % 4, 0);
}

// Covers what happens when name, description and code are all too big for the label: the name
// stops shrinking, the description loses its tail and the code runs over the edges.
TEST_F(EtiquetaDesenho, NomeLongoDiminuiAteMetadeEDescricaoEmDuasLinhas)
{
    Config->SetFantasia(QStringLiteral("SUPERMERCADO E PADARIA NOSSA SENHORA APARECIDA LTDA"));
    auto d = NovoEtiquetaDesenho();
    TCanvasGravado c;
    d->DefineCanvas(&c, 203, 203);
    const auto dados =
        Dados(1, QStringLiteral("123456789012345678901234567890"),
              QStringLiteral("BISCOITO RECHEADO SABOR CHOCOLATE COM MORANGO PACOTE GRANDE DE QUATROCENTOS GRAMAS"));
    d->DesenhaEtiqueta(d->Formato(40), *dados, 0, 0, 0);
    // Não coube nem no mínimo: para em 1,52 mm e passa da largura.
    EXPECT_EQ(c.Textos.first().altura, d->PontosY(1.52));
    EXPECT_EQ(c.Textos.first().texto, QStringLiteral("SUPERMERCADO E PADARIA NOSSA SENHORA APARECIDA LTDA"));
    // Só duas linhas da descrição, com as palavras do começo.
    QStringList linhas;
    // Description lines are told apart by their 2.6 mm height, as the recorder does not know which
    // field a text came from.
    for (const auto& t : c.Textos)
        if (t.altura == d->PontosY(2.6)) linhas << t.texto;
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("BISCOITO")));
    EXPECT_FALSE(linhas.join(QLatin1Char(' ')).contains(QStringLiteral("GRAMAS")));
    // Código que não cabe: módulo 1, mais largo que a etiqueta, centrado.
    const int w = int(ModulosCode39(QStringLiteral("123456789012345678901234567890")).size());
    EXPECT_GT(w, d->PontosX(37));
    // The 30 digits plus the two asterisks make 415 modules. The centring term becomes negative,
    // (296 - 415) / 2 = -59, so the first bar starts at -47, left of the label.
    EXPECT_EQ(c.Barras.first().x(), d->PontosX(1.5) + (d->PontosX(37) - w) / 2);

    // Quebra: palavra maior que a largura sai inteira.
    c.Fonte(20, false);
    // At height 20 each character measures 10 dots. Repeated, leading and trailing spaces vanish,
    // and the long word takes a line of its own without being cut.
    EXPECT_EQ(d->QuebraLinhas(QStringLiteral("  A   BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB C "), 5, 10),
              (QStringList{QStringLiteral("A"), QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"), QStringLiteral("C")}));
}

TEST_F(EtiquetaDesenho, PromocaoAjusteEImpressaoPorPaginas)
{
    auto d = NovoEtiquetaDesenho();
    TFormatoEtiqueta f = d->Formato(40);
    // The promotional price is drawn only if the format asks for it and the value is not zero; the
    // other two combinations fall back to the sale price.
    for (const auto& [promocao, promo, esperado] :
         {std::tuple{true, "3.99", "R$ 3,99"}, std::tuple{true, "0", "R$ 4,50"}, std::tuple{false, "3.99", "R$ 4,50"}}) {
        // A fresh canvas for each round, otherwise a price recorded earlier could satisfy Acha. It
        // lives for one round only, so DefineCanvas has to be called again before drawing.
        TCanvasGravado c;
        d->DefineCanvas(&c, 203, 203);
        f.Promocao = promocao;
        d->DesenhaEtiqueta(f, *Dados(1, QStringLiteral("1"), QStringLiteral("X"), promo), 0, 0, 0);
        EXPECT_NE(c.Acha(QString::fromLatin1(esperado)), nullptr) << esperado;
    }

    // Ajuste de 1,5 mm à direita e 0,5 mm para cima move a página inteira.
    f = d->Formato(40);
    TCanvasGravado sem, com;
    d->DesenhaPreview(f, nullptr, sem, 640, 440);
    auto d2 = NovoEtiquetaDesenho();
    // The adjustment is given in tenths of a millimetre, with negative Y meaning up: 15 and -5
    // move the cell by 12 and -4 dots.
    d2->DefinirAjuste(15, -5);
    d2->DesenhaPreview(f, nullptr, com, 640, 440);
    ASSERT_EQ(sem.Retangulos.size(), com.Retangulos.size());
    // Guards the index 1 used below.
    ASSERT_GE(sem.Retangulos.size(), 2);
    EXPECT_EQ(sem.Retangulos[1].topLeft(), QPoint(0, 0)); // célula da coluna 1 (o 0 é a borda da página)
    EXPECT_EQ(com.Retangulos[1].topLeft(), QPoint(12, -4));
    EXPECT_NE(com.Acha(QStringLiteral("COL 2")), nullptr);

    // Três etiquetas, duas por página: duas páginas, documento terminado.
    TEstadoImpressora estado;
    TEstadoImpressora* gravada = &estado;
    DefineImpressoraEtiqueta(
        [&]() -> std::unique_ptr<IImpressoraEtiqueta> { return std::make_unique<TImpressoraGravada>(&estado); });
    const auto tres = Dados(3);
    // Formatos de relatório não são desenhados aqui; ID 0 avisa.
    EXPECT_FALSE(d->Imprime(d->Formato(10), tres.get(), QStringLiteral("Argox")));
    EXPECT_FALSE(d->Imprime(d->Formato(0), tres.get(), QStringLiteral("Argox")));
    // Only one warning after two refusals: format 10 is turned down silently, format 0 with this
    // message.
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O formato de etiqueta selecionado não existe!")});
    ASSERT_TRUE(d->Imprime(f, tres.get(), QStringLiteral("Argox")));
    EXPECT_EQ(gravada->Titulo, QStringLiteral("Etiquetas"));
    EXPECT_EQ(gravada->Paginas, 2);
    // Also shows that the two refused calls never finished a document, since the count would be
    // higher.
    EXPECT_EQ(gravada->Terminos, 1);
    // The factory holds a reference to the local estado, so it must be removed before the test
    // ends.
    DefineImpressoraEtiqueta(nullptr);
}

// Each case fails at a later check than the one before: no printer chosen, printer unknown, paper
// missing from the driver. An exact one-item list shows that the first failure ends the checking.
TEST_F(EtiquetaDesenho, ConferenciaDaImpressoraEDoPapel)
{
    auto d = NovoEtiquetaDesenho();
    const auto dados = Dados(1);
    struct TCaso {
        QString impressora;
        QStringList papeis;
        QString aviso;
    };
    const TCaso casos[] = {
        {QStringLiteral("  "), {}, QStringLiteral("Escolha a impressora da etiqueta!")},
        {QStringLiteral("Zebra"), {}, QStringLiteral("Impressora de etiqueta não encontrada: Zebra")},
        {QStringLiteral("Argox"), {QStringLiteral("A4")},
         QStringLiteral("O papel [Etiqueta 80x60] não está na lista do driver da impressora Argox.\rCrie ou confira o "
                        "nome nas Preferências de impressão dela.")},
    };
    for (const TCaso& c : casos) {
        dialogos.Limpa();
        DefineImpressoraEtiqueta([&]() -> std::unique_ptr<IImpressoraEtiqueta> {
            auto i = std::make_unique<TImpressoraGravada>();
            // The Zebra case has no papers either, yet warns only about the printer, because that
            // check comes first.
            i->Folhas = c.papeis;
            return i;
        });
        EXPECT_FALSE(d->Imprime(d->Formato(30), dados.get(), c.impressora));
        EXPECT_EQ(dialogos.Avisos(), QStringList{c.aviso});
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Etiquetas"));
    }
    DefineImpressoraEtiqueta(nullptr);
}

} // namespace

}  // namespace etiqueta_desenho_test
