// Desenho dos textos do relatório: cada texto é disposto em linhas uma vez só
// e desenhado com essas linhas. As linhas, as posições e o corte têm de ser
// os do drawText do Qt (o caminho de antes: medir, decidir o corte e desenhar
// de novo), num dispositivo que anota o que o pintor manda desenhar.
#include "platform/RelatorioBandas.h"
#include "tests/support/FolhaAnotada.h"

#include <QPainter>
#include <gtest/gtest.h>

// Draws one text object in two ways onto a recording paint device and compares the two recorded
// lists of strings. The reference path measures and calls QPainter::drawText itself, while the
// other puts the object on a prepared page and lets DesenhaPagina draw it. A table of cases feeds
// both paths with the same object. The page holds that object twice, 40 units of Y apart, so the
// reference is run once for each position and its two logs are joined in the same order.
QFont FonteQt(const TFonteRelatorio& f);

namespace relatorio_texto_disposto_test {

namespace {

constexpr int kDpi = TFolhaAnotada::Dpi;

// O caminho de antes, como era: o texto medido no quadro (para decidir o
// corte nas bordas do quadro) e desenhado pelo drawText.
QStringList DesenhoAntigo(const TObjetoRelatorio& o, QString texto)
{
    // CRLF must be replaced before the lone CR. In the opposite order "A\r\nB" would become
    // "A\n\nB" and gain an empty line.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TFolhaAnotada folha;
    QPainter p(&folha);
    // Device units per millimetre: a frame 25.4 wide spans exactly kDpi units.
    const double fx = kDpi / 25.4;
    p.setFont(FonteQt(o.Fonte));
    p.setPen(o.Cor);
    int flags = 0;
    switch (o.Alinhamento) {
    case TAlinhamento::Esquerda: flags |= Qt::AlignLeft; break;
    case TAlinhamento::Centro: flags |= Qt::AlignHCenter; break;
    case TAlinhamento::Direita: flags |= Qt::AlignRight; break;
    case TAlinhamento::Justificado: flags |= Qt::AlignJustify; break;
    }
    switch (o.Vertical) {
    case TAlinhamentoVertical::Topo: flags |= Qt::AlignTop; break;
    case TAlinhamentoVertical::Meio: flags |= Qt::AlignVCenter; break;
    case TAlinhamentoVertical::Base: flags |= Qt::AlignBottom; break;
    }
    if (o.Quebra) flags |= Qt::TextWordWrap;
    const QRectF r(o.X * fx, o.Y * fx, o.Largura * fx, o.Altura * fx);
    bool guardado = false;
    QRectF area = r;
    if (o.Rotacao) {
        p.save();
        guardado = true;
        // With the origin at the frame's centre, the rectangle below is built around (0, 0).
        // QPainter turns clockwise for positive angles, so the minus sign makes Rotacao
        // counter-clockwise.
        p.translate(r.center());
        p.rotate(-o.Rotacao);
        area = (o.Rotacao == 90 || o.Rotacao == 270) ? QRectF(-r.height() / 2, -r.width() / 2, r.height(), r.width())
                                                     : QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    }
    // The 0.5 mm inset applies to the left and right only. A frame 0.8 mm wide therefore ends up
    // with an inner width of -0.2 mm, which one of the cases exercises.
    const QRectF interna = area.adjusted(0.5 * fx, 0, -0.5 * fx, 0);
    // Measuring uses a rectangle rounded to whole units, but drawing uses the unrounded one.
    const QRectF precisa = p.fontMetrics().boundingRect(interna.toRect(), flags, texto);
    // Half a device unit of excess is tolerated before clipping. Width is checked against the
    // inset rectangle, yet the clip is the whole frame, so long text may still run into the side
    // margins.
    if (precisa.width() > interna.width() + 0.5 || precisa.height() > area.height() + 0.5) {
        // Rotated text has already saved the painter state. Saving only when needed keeps the
        // single restore at the end balanced.
        if (!guardado) p.save();
        guardado = true;
        p.setClipRect(area, Qt::IntersectClip);
    }
    p.drawText(interna, flags, texto);
    if (guardado) p.restore();
    p.end();
    return folha.Motor.Anotado;
}

QStringList DesenhoAtual(const TObjetoRelatorio& o, const QString& texto)
{
    TRelatorioPreparado r;
    TPaginaPreparada pagina;
    TItemPreparado item;
    item.Objeto = o;
    item.Texto = texto;
    // push_back stores a copy, so moving item afterwards leaves this first entry at its original
    // Y.
    pagina.Itens.push_back(item);
    // O mesmo texto duas vezes: a segunda vem das linhas já dispostas.
    item.Objeto.Y += 40;
    pagina.Itens.push_back(item);
    r.Paginas.push_back(pagina);
    TFolhaAnotada folha;
    QPainter p(&folha);
    r.DesenhaPagina(p, 0);
    p.end();
    return folha.Motor.Anotado;
}

// Rows are filled by position and may stop early to take the defaults, so a row that sets Rotacao
// must also spell out Tamanho and Negrito.
struct TCasoTexto {
    const char* Caso;
    QString Texto;
    double Largura, Altura;
    TAlinhamento Alinhamento;
    TAlinhamentoVertical Vertical;
    bool Quebra;
    double Tamanho = 7;
    bool Negrito = false;
    int Rotacao = 0;
};

} // namespace

TEST(RelatorioTextoDisposto, LinhasPosicoesECorteIguaisAosDoDrawText)
{
    using A = TAlinhamento;
    using V = TAlinhamentoVertical;
    const QString longa = QStringLiteral(
        "REFRIGERANTE DE GUARANÁ ZERO AÇÚCAR GARRAFA PET 2 LITROS - EMBALAGEM COM 6 UNIDADES - LOTE 123/ABC "
        "VALIDADE 12/2027 INFORMAÇÕES ADICIONAIS DO PRODUTO: CONSERVAR EM LOCAL SECO E AREJADO");
    const std::vector<TCasoTexto> casos = {
        {"descrição longa que quebra", longa, 60, 40, A::Esquerda, V::Topo, true},
        {"descrição longa cortada na altura", longa, 60, 6, A::Esquerda, V::Topo, true},
        {"descrição longa cortada, centrada no meio", longa, 60, 6, A::Centro, V::Meio, true},
        {"acentos e cedilha", QStringLiteral("AÇÃO ÉÊÍÓÔÕÚÜ àèìòù ñ ç – “aspas” ª º"), 80, 10, A::Esquerda, V::Topo, true},
        {"quebras de linha LF, CRLF e CR", QStringLiteral("LINHA 1\nLINHA 2\r\nLINHA 3\rLINHA 4\n\nLINHA 6"), 50, 40,
            A::Esquerda, V::Topo, true},
        {"quebras de linha sem quebra por palavra", QStringLiteral("PRIMEIRA\nSEGUNDA MAIS LONGA"), 30, 10, A::Direita,
            V::Meio, false},
        {"número maior que a coluna estreita", QStringLiteral("22021000"), 8.5, 3, A::Centro, V::Topo, true, 6},
        {"valor à direita em coluna estreita", QStringLiteral("1.234.567,89"), 9, 3, A::Direita, V::Topo, true, 6},
        {"rótulo de uma linha maior que o quadro", QStringLiteral("CONSULTA DE AUTENTICIDADE NO PORTAL NACIONAL"), 20, 4,
            A::Centro, V::Meio, false, 8, true},
        {"rótulo na base", QStringLiteral("VALOR TOTAL DA NOTA"), 40, 8, A::Direita, V::Base, false},
        {"espaços no fim e tabulação", QStringLiteral("CÓDIGO\t123   "), 30, 5, A::Direita, V::Meio, false},
        {"espaços no fim com quebra", QStringLiteral("PALAVRA   OUTRA   "), 12, 12, A::Direita, V::Topo, true},
        {"justificado", longa, 70, 30, A::Justificado, V::Topo, true, 8},
        {"palavra única maior que a largura", QStringLiteral("HTTPS://WWW.NFCE.FAZENDA.SP.GOV.BR/CONSULTA"), 25, 20,
            A::Esquerda, V::Topo, true},
        {"girado 90 graus", QStringLiteral("CANHOTO DO RECEBEDOR"), 6, 40, A::Centro, V::Meio, false, 7, false, 90},
        {"girado 270 graus e cortado", longa, 6, 30, A::Esquerda, V::Topo, true, 6, false, 270},
        {"quadro mais estreito que a folga", QStringLiteral("X"), 0.8, 4, A::Centro, V::Meio, true},
    };
    for (const TCasoTexto& c : casos) {
        // Names the case in failure messages, since the loop goes on after a failed EXPECT.
        SCOPED_TRACE(c.Caso);
        TObjetoRelatorio o;
        o.Tipo = TTipoObjeto::Texto;
        o.X = 12.3;
        o.Y = 20.7;
        o.Largura = c.Largura;
        o.Altura = c.Altura;
        o.Alinhamento = c.Alinhamento;
        o.Vertical = c.Vertical;
        o.Quebra = c.Quebra;
        o.Rotacao = c.Rotacao;
        o.Fonte.Nome = QStringLiteral("Arial");
        o.Fonte.Tamanho = c.Tamanho;
        o.Fonte.Negrito = c.Negrito;
        const QStringList antes = DesenhoAntigo(o, c.Texto);
        // Two empty logs would compare equal and prove nothing. A failure here ends the whole
        // test, including the remaining cases.
        ASSERT_FALSE(antes.isEmpty());
        TObjetoRelatorio abaixo = o;
        // Must be the same shift that DesenhoAtual gives its second item: Y goes from 20.7 to 60.7
        // in both.
        abaixo.Y += 40;
        const QStringList antesAbaixo = DesenhoAntigo(abaixo, c.Texto);
        // Uma linha por pedaço de texto desenhado: texto, posição e corte.
        EXPECT_EQ(DesenhoAtual(o, c.Texto).join(QLatin1Char('\n')), (antes + antesAbaixo).join(QLatin1Char('\n')));
    }
}

}  // namespace relatorio_texto_disposto_test
