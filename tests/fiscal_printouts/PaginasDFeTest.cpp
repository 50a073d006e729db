// Montagem das páginas das impressões: a banda posta na página por cópia ou
// movida (a temporária, ou com std::move) deixa as mesmas páginas.
#include "fiscal/printouts/RelatorioDFe.h"

#include <QImage>

#include <gtest/gtest.h>

#include <utility>

namespace paginas_d_fe_test {

namespace {

// Uma banda com um objeto de cada tipo, a cor de fundo e o texto com o total
// de páginas (trocado só no fim).
TBandaDFe BandaDeTeste(int n)
{
    TBandaDFe b(QStringLiteral("rlbItem%1").arg(n), 700, 0);
    if (n % 2) b.Fundo = QColor(0xEE, 0xEE, 0xEE);
    TObjetoRelatorio& t = b.Texto(QStringLiteral("txtCodigo"), 1.5, 0.5, 60, 12, QStringLiteral("COD%1").arg(n),
                                  Fonte(QStringLiteral("Arial"), 7), TAlinhamento::Direita);
    t.Quebra = true;
    b.Memo(QStringLiteral("rlmDescricao"), 62, 0.5, 200,
           QStringLiteral("DESCRIÇÃO DO PRODUTO %1 COM TEXTO QUE QUEBRA EM MAIS DE UMA LINHA NA COLUNA").arg(n),
           Fonte(QStringLiteral("Arial"), 7));
    b.Texto(QStringLiteral("rllFolha"), 300, 0.5, 80, 12, QStringLiteral("FOLHA %1/").arg(n) + MarcaTotalPaginasDFe,
            Fonte(QStringLiteral("Arial"), 7, true));
    b.Linha(0, 0, 0, b.Altura, 0.5);
    b.Retangulo(400, 0, 50, 10, 0.5, QColor(Qt::gray));
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::red);
    b.Imagem(QStringLiteral("rliImagem"), 460, 0, 10, 10, img);
    b.QRCode(QStringLiteral("rliQR"), 480, 0, 10, 10, QStringLiteral("http://qr/%1").arg(n));
    b.CodigoBarras(QStringLiteral("rliBarras"), 500, 0, 150, 10, QStringLiteral("3526%1").arg(n));
    b.Linha(0, b.Altura, 700, b.Altura, 0.5);
    return b;
}

// Páginas de A4 com cabeçalho e rodapé repetidos; movendo ou copiando cada banda.
TRelatorioPreparado Monta(bool mover, int bandas)
{
    TPaginasDFe pg(210, 297, 7, 7, 7, 7);
    pg.AoIniciarPagina = [mover](TPaginasDFe& p) {
        TBandaDFe cab(QStringLiteral("rlbCabecalho"), p.LarguraUtil(), 40);
        cab.Texto(QStringLiteral("rllTitulo"), 0, 0, p.LarguraUtil(), 20, QStringLiteral("DANFE"),
                  Fonte(QStringLiteral("Arial"), 12, true), TAlinhamento::Centro);
        if (mover) p.Adiciona(std::move(cab));
        else p.Adiciona(cab);
    };
    const TBandaDFe rodape = BandaDeTeste(-1);
    pg.AoTerminarPagina = [&rodape](TPaginasDFe& p, int) {
        // O rodapé é o mesmo em toda página: sempre copiado.
        p.AdicionaEm(rodape, p.AlturaUtil() - rodape.Altura);
    };
    for (int i = 0; i < bandas; ++i) {
        TBandaDFe b = BandaDeTeste(i);
        if (i % 3 == 0) {
            // Numa posição dada (sem quebra de página).
            const double y = pg.Cursor();
            if (mover) pg.AdicionaEm(std::move(b), y);
            else pg.AdicionaEm(b, y);
        } else if (mover) {
            pg.Adiciona(std::move(b));
        } else {
            pg.Adiciona(b);
        }
    }
    return pg.Finaliza(QStringLiteral("teste"));
}

bool MesmoObjeto(const TItemPreparado& a, const TItemPreparado& b)
{
    const TObjetoRelatorio &x = a.Objeto, &y = b.Objeto;
    return x.Tipo == y.Tipo && x.Nome == y.Nome && x.X == y.X && x.Y == y.Y && x.Largura == y.Largura &&
           x.Altura == y.Altura && x.Fundo == y.Fundo && x.Cor == y.Cor && x.Espessura == y.Espessura &&
           x.Quebra == y.Quebra && x.Alinhamento == y.Alinhamento && x.Vertical == y.Vertical &&
           x.Fonte.Nome == y.Fonte.Nome && x.Fonte.Tamanho == y.Fonte.Tamanho && x.Fonte.Negrito == y.Fonte.Negrito &&
           x.Simbologia == y.Simbologia && a.Texto == b.Texto && a.Valor == b.Valor;
}

TEST(PaginasDFe, BandaMovidaDeixaAsMesmasPaginasQueACopiada)
{
    // Poucas bandas (uma página) e muitas (quebras de página, com o total de
    // páginas trocado nos textos).
    for (const int bandas : {3, 120}) {
        const TRelatorioPreparado copiado = Monta(false, bandas);
        const TRelatorioPreparado movido = Monta(true, bandas);
        ASSERT_EQ(copiado.TotalPaginas(), movido.TotalPaginas()) << bandas;
        if (bandas > 3) {
            EXPECT_GT(copiado.TotalPaginas(), 1);
        }
        for (int p = 0; p < copiado.TotalPaginas(); ++p) {
            const auto& a = copiado.Paginas[size_t(p)].Itens;
            const auto& b = movido.Paginas[size_t(p)].Itens;
            ASSERT_EQ(a.size(), b.size()) << "página " << p + 1;
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_TRUE(MesmoObjeto(a[i], b[i])) << "página " << p + 1 << " objeto " << i << " "
                                                     << a[i].Objeto.Nome.toStdString();
        }
        const QString total = QString::number(copiado.TotalPaginas());
        EXPECT_TRUE(TextosDasPaginas(movido).contains(QStringLiteral("FOLHA 0/") + total)) << bandas;
    }
}

TEST(PaginasDFe, BandaMovidaFicaVaziaEACopiadaIntacta)
{
    TPaginasDFe pg(80, 297, 2, 2, 2, 2, true);
    TBandaDFe copiada = BandaDeTeste(1);
    const size_t objetos = copiada.Itens().size();
    const double altura = copiada.Altura;
    pg.Adiciona(copiada);
    EXPECT_EQ(copiada.Itens().size(), objetos);
    TBandaDFe movida = BandaDeTeste(2);
    const double alturaMovida = movida.Altura;
    pg.Adiciona(std::move(movida));
    EXPECT_TRUE(movida.Itens().empty());
    // A altura da banda movida continua valendo para o cursor da bobina.
    EXPECT_DOUBLE_EQ(pg.Cursor(), altura + alturaMovida);
    const TRelatorioPreparado r = pg.Finaliza(QStringLiteral("bobina"));
    ASSERT_EQ(r.TotalPaginas(), 1);
    // Só a banda ímpar tem fundo: um retângulo a mais.
    EXPECT_EQ(r.Paginas[0].Itens.size(), 2 * objetos + 1);
}

} // namespace

}  // namespace paginas_d_fe_test
