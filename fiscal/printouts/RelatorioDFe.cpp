#include "fiscal/printouts/RelatorioDFe.h"

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

// Da plataforma: a altura do texto quebrado, a mesma que o desenho usa.
double AlturaTextoMm(const TObjetoRelatorio& o, const QString& texto);

TFonteRelatorio Fonte(const QString& nome, double tamanho, bool negrito, bool italico)
{
    TFonteRelatorio f;
    f.Nome = nome;
    f.Tamanho = tamanho;
    f.Negrito = negrito;
    f.Italico = italico;
    return f;
}

double LarguraTextoPx(const QString& texto, const TFonteRelatorio& fonte)
{
    return MetricasFonteRelatorio(fonte).horizontalAdvance(texto) / 600.0 * 96.0;
}

double AlturaTextoPx(const QString& texto, const TFonteRelatorio& fonte, double largura, bool quebra)
{
    if (texto.isEmpty()) return 0;
    TObjetoRelatorio o;
    o.Fonte = fonte;
    o.Largura = PxParaMm(largura);
    o.Quebra = quebra;
    return MmParaPx(AlturaTextoMm(o, texto));
}

bool TextoCabe(const QString& texto, const TFonteRelatorio& fonte, double largura, double altura)
{
    if (texto.isEmpty()) return true;
    if (AlturaTextoPx(texto, fonte, largura) > altura) return false;
    const QFontMetricsF& m = MetricasFonteRelatorio(fonte);
    const double w = largura / 96.0 * 600.0;
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QRectF r = m.boundingRect(QRectF(0, 0, w, 1e7), Qt::TextWordWrap, t);
    return r.width() <= w + 0.5;
}

int PrimeiroQueAlcanca(int de, int ate, const std::function<bool(int)>& alcanca)
{
    if (de >= ate) return ate;
    // Saltos que dobram a partir de de, até o primeiro que alcança; o
    // primeiro de todos fica entre o último salto que não alcançou e ele.
    int baixo = de, passo = 1;
    int alto = de;
    while (alto < ate && !alcanca(alto)) {
        baixo = alto + 1;
        alto = std::min(ate, de + passo);
        passo *= 2;
    }
    if (alto >= ate) alto = ate;
    while (baixo < alto) {
        const int meio = baixo + (alto - baixo) / 2;
        if (alcanca(meio)) alto = meio;
        else baixo = meio + 1;
    }
    return baixo;
}

namespace {

// Larguras numa fonte para o encaixe das células: a de cada caractere ASCII
// (a soma delas decide, sem medir, que uma palavra cabe com sobra) e as das
// palavras já medidas (as colunas dos itens repetem os mesmos valores linha
// após linha, e numa nota de mil itens medir cada célula custava mais que
// montar a página).
struct TLargurasDaFonte {
    TFonteRelatorio Fonte;
    std::array<double, 128> Caractere{};
    double Outro = 0;  // teto para os demais caracteres
    QHash<QString, double> Palavras;
};

TLargurasDaFonte& LargurasDaFonte(const TFonteRelatorio& f)
{
    thread_local std::vector<std::unique_ptr<TLargurasDaFonte>> fontes;
    for (const auto& l : fontes)
        if (l->Fonte.Tamanho == f.Tamanho && l->Fonte.Negrito == f.Negrito && l->Fonte.Italico == f.Italico &&
            l->Fonte.Nome == f.Nome)
            return *l;
    if (fontes.size() >= 32) fontes.clear();
    auto l = std::make_unique<TLargurasDaFonte>();
    l->Fonte = f;
    const QFontMetricsF& m = MetricasFonteRelatorio(f);
    for (int c = 0; c < 128; ++c) l->Caractere[size_t(c)] = m.horizontalAdvance(QChar(c)) / 600.0 * 96.0;
    l->Outro = m.maxWidth() / 600.0 * 96.0;
    fontes.push_back(std::move(l));
    return *fontes.back();
}

// Largura de uma palavra, medida uma vez por fonte.
double LarguraPalavraPx(TLargurasDaFonte& l, const QString& palavra)
{
    if (const auto achada = l.Palavras.constFind(palavra); achada != l.Palavras.constEnd()) return *achada;
    if (l.Palavras.size() >= 20000) l.Palavras.clear();
    const double w = LarguraTextoPx(palavra, l.Fonte);
    l.Palavras.insert(palavra, w);
    return w;
}

// Largura da palavra mais larga do texto que passa de `limite` (pixels), ou
// 0 quando todas cabem nele. As palavras se separam por brancos e quebras de
// linha, onde o desenho pode quebrar a linha; a que cabe com sobra pela soma
// das larguras dos caracteres nem é medida.
double MaiorPalavraAlemPx(const QString& texto, const TFonteRelatorio& fonte, double limite)
{
    TLargurasDaFonte& l = LargurasDaFonte(fonte);
    double maior = 0, soma = 0;
    qsizetype ini = -1;
    for (qsizetype i = 0; i <= texto.size(); ++i) {
        const bool separa = i == texto.size() || texto.at(i).isSpace();
        if (!separa) {
            if (ini < 0) ini = i;
            const char16_t c = texto.at(i).unicode();
            soma += c < 128 ? l.Caractere[c] : l.Outro;
            continue;
        }
        // a sobra cobre o acerto entre pares de letras que a soma não vê
        if (ini >= 0 && soma * 1.02 + 0.5 > limite) {
            const double w = LarguraPalavraPx(l, texto.mid(ini, i - ini));
            if (w > limite) maior = std::max(maior, w);
        }
        ini = -1;
        soma = 0;
    }
    return maior;
}

// Onde partir a palavra que cabe até `cabe` caracteres: depois do último
// separador de milhar, barra, hífen ou sublinhado que cabe ("1.234." e
// "567,89"), ou onde a largura acaba quando não há nenhum.
qsizetype CortePalavra(const QString& palavra, qsizetype cabe)
{
    for (qsizetype i = cabe - 1; i > 0; --i) {
        const QChar c = palavra.at(i - 1);
        if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('_')) return i;
    }
    return cabe;
}

// Cada palavra mais larga que a largura é partida em linhas que cabem nela
// (ao menos um caractere por linha).
QString PartirPalavrasLongas(const QString& texto, const TFonteRelatorio& fonte, double largura)
{
    QString r;
    r.reserve(texto.size() + 8);
    qsizetype ini = -1;
    for (qsizetype i = 0; i <= texto.size(); ++i) {
        const bool separa = i == texto.size() || texto.at(i).isSpace();
        if (!separa) {
            if (ini < 0) ini = i;
            continue;
        }
        if (ini >= 0) {
            QString palavra = texto.mid(ini, i - ini);
            while (LarguraTextoPx(palavra, fonte) > largura && palavra.size() > 1) {
                const int n = PrimeiroQueAlcanca(2, int(palavra.size()) + 1,
                    [&](int k) { return LarguraTextoPx(palavra.left(k), fonte) > largura; });
                const qsizetype cabe = CortePalavra(palavra, std::max(1, n - 1));
                r += palavra.left(cabe);
                r += QLatin1Char('\n');
                palavra.remove(0, cabe);
            }
            r += palavra;
            ini = -1;
        }
        if (i < texto.size()) r += texto.at(i);
    }
    return r;
}

} // namespace

TTextoNaCelula EncaixarNaCelula(const QString& texto, const TFonteRelatorio& fonte, double x, double largura, double recuo,
    double piso)
{
    TTextoNaCelula c{texto, fonte, x + recuo, largura - 2 * recuo};
    const double folga = MmParaPx(FolgaTextoMm);
    // margem para as diferenças de arredondamento entre a medida e o desenho
    constexpr double kTolerancia = 0.25;
    const double util = c.Largura - 2 * folga - kTolerancia;
    double maior = MaiorPalavraAlemPx(texto, fonte, util);
    if (maior <= 0) return c;
    // 1. o texto vai até o recuo, sobre a folga do desenho
    c.X -= folga;
    c.Largura += 2 * folga;
    const double larguraTexto = util + 2 * folga;
    if (maior <= larguraTexto) return c;
    // 2. a fonte desce até a palavra mais larga caber, não abaixo do piso
    const double minimo = std::min(piso, fonte.Tamanho);
    double tamanho = std::max(minimo, std::floor(fonte.Tamanho * larguraTexto / maior * 4) / 4);
    for (;;) {
        c.Fonte.Tamanho = tamanho;
        maior = MaiorPalavraAlemPx(texto, c.Fonte, larguraTexto);
        if (maior <= 0 || tamanho <= minimo) break;
        tamanho = std::max(minimo, tamanho - 0.25);
    }
    // 3. no piso, a palavra que ainda não cabe é partida
    if (maior > 0) c.Texto = PartirPalavrasLongas(texto, c.Fonte, larguraTexto);
    return c;
}

// ---------------------------------------------------------------------------

TBandaDFe::TBandaDFe(const QString& nome, double largura, double altura) : Nome(nome), Largura(largura), Altura(altura)
{
}

TObjetoRelatorio& TBandaDFe::Novo(TTipoObjeto tipo, const QString& nome, double x, double y, double w, double h)
{
    TItemPreparado item;
    item.Objeto.Tipo = tipo;
    item.Objeto.Nome = nome;
    item.Objeto.X = x;
    item.Objeto.Y = y;
    item.Objeto.Largura = w;
    item.Objeto.Altura = h;
    m_itens.push_back(std::move(item));
    Cresce(y + h);
    return m_itens.back().Objeto;
}

TObjetoRelatorio& TBandaDFe::Texto(const QString& nome, double x, double y, double w, double h, const QString& texto,
    const TFonteRelatorio& fonte, TAlinhamento alinhamento)
{
    TObjetoRelatorio& o = Novo(TTipoObjeto::Texto, nome, x, y, w, h);
    o.Fonte = fonte;
    o.Alinhamento = alinhamento;
    o.Vertical = TAlinhamentoVertical::Meio;
    m_itens.back().Texto = texto;
    return o;
}

double TBandaDFe::Memo(const QString& nome, double x, double y, double w, const QString& texto,
    const TFonteRelatorio& fonte, TAlinhamento alinhamento, QColor cor)
{
    const double h = AlturaTextoPx(texto, fonte, w);
    if (h <= 0) return y;
    TObjetoRelatorio& o = Novo(TTipoObjeto::Texto, nome, x, y, w, h);
    o.Fonte = fonte;
    o.Alinhamento = alinhamento;
    o.Quebra = true;
    o.Cor = cor;
    m_itens.back().Texto = texto;
    return y + h;
}

void TBandaDFe::Linha(double x1, double y1, double x2, double y2, double espessura)
{
    TObjetoRelatorio& o = Novo(TTipoObjeto::Linha, QString(), x1, y1, x2 - x1, y2 - y1);
    o.Espessura = PxParaMm(espessura);
}

void TBandaDFe::Retangulo(double x, double y, double w, double h, double espessura, QColor fundo)
{
    TObjetoRelatorio& o = Novo(TTipoObjeto::Retangulo, QString(), x, y, w, h);
    o.Espessura = PxParaMm(espessura);
    o.Fundo = fundo;
}

void TBandaDFe::Imagem(const QString& nome, double x, double y, double w, double h, const QImage& imagem,
    TAjusteImagem ajuste)
{
    TObjetoRelatorio& o = Novo(TTipoObjeto::Imagem, nome, x, y, w, h);
    o.Ajuste = ajuste;
    m_itens.back().Valor = imagem;
}

void TBandaDFe::QRCode(const QString& nome, double x, double y, double w, double h, const QString& texto)
{
    Novo(TTipoObjeto::QRCode, nome, x, y, w, h);
    m_itens.back().Texto = texto;
}

void TBandaDFe::CodigoBarras(const QString& nome, double x, double y, double w, double h, const QString& texto,
    double moduloMm)
{
    TObjetoRelatorio& o = Novo(TTipoObjeto::CodigoBarras, nome, x, y, w, h);
    o.Simbologia = QStringLiteral("CODE128");
    o.Modulo = moduloMm;
    o.Digito = false;
    m_itens.back().Texto = texto;
}

// ---------------------------------------------------------------------------

TPaginasDFe::TPaginasDFe(double larguraMm, double alturaMm, double margemEsquerda, double margemDireita,
    double margemTopo, double margemBase, bool alturaIlimitada)
    : m_largura(larguraMm), m_altura(alturaMm), m_esq(margemEsquerda), m_dir(margemDireita), m_topo(margemTopo),
      m_base(margemBase), m_ilimitada(alturaIlimitada)
{
}

double TPaginasDFe::LarguraUtil() const
{
    return MmParaPx(m_largura - m_esq - m_dir);
}

double TPaginasDFe::AlturaUtil() const
{
    return MmParaPx(m_altura - m_topo - m_base);
}

double TPaginasDFe::EspacoRestante() const
{
    if (m_ilimitada) return 1e9;
    if (m_paginas.empty()) return AlturaUtil() - ReservaRodape;
    return AlturaUtil() - ReservaRodape - m_cursor;
}

void TPaginasDFe::NovaPagina()
{
    if (!m_paginas.empty() && AoTerminarPagina) AoTerminarPagina(*this, int(m_paginas.size()));
    TPaginaPreparada p;
    p.Largura = m_largura;
    p.Altura = m_altura;
    // As páginas de um documento têm quase os mesmos objetos (cabeçalho e
    // linhas de itens): a nova já nasce com o espaço da anterior.
    if (!m_paginas.empty()) p.Itens.reserve(m_paginas.back().Itens.size());
    m_paginas.push_back(std::move(p));
    m_cursor = 0;
    if (AoIniciarPagina && !m_abrindo) {
        m_abrindo = true;
        AoIniciarPagina(*this);
        m_abrindo = false;
    }
}

void TPaginasDFe::Garante()
{
    if (m_paginas.empty()) NovaPagina();
}

TPaginaPreparada& TPaginasDFe::PaginaDaBanda(const TBandaDFe& banda, double y, double& x0, double& y0)
{
    Garante();
    TPaginaPreparada& p = m_paginas.back();
    x0 = m_esq + PxParaMm(DeslocamentoX);
    y0 = m_topo + PxParaMm(y);
    if (banda.Fundo.isValid()) {
        TItemPreparado f;
        f.Objeto.Tipo = TTipoObjeto::Retangulo;
        f.Objeto.Nome = banda.Nome;
        f.Objeto.X = x0;
        f.Objeto.Y = y0;
        f.Objeto.Largura = PxParaMm(banda.Largura);
        f.Objeto.Altura = PxParaMm(banda.Altura);
        f.Objeto.Espessura = 0;
        f.Objeto.Fundo = banda.Fundo;
        p.Itens.push_back(std::move(f));
    }
    return p;
}

void TPaginasDFe::PosicionaItem(TItemPreparado& item, double x0, double y0)
{
    TObjetoRelatorio& o = item.Objeto;
    o.X = x0 + PxParaMm(o.X);
    o.Y = y0 + PxParaMm(o.Y);
    o.Largura = PxParaMm(o.Largura);
    o.Altura = PxParaMm(o.Altura);
}

void TPaginasDFe::FechaBanda(TPaginaPreparada& p, const TBandaDFe& banda, double y)
{
    m_cursor = std::max(m_cursor, y + banda.Altura);
    if (m_ilimitada) p.Altura = std::max(p.Altura, m_topo + PxParaMm(m_cursor) + m_base);
}

void TPaginasDFe::AdicionaEm(const TBandaDFe& banda, double y)
{
    double x0 = 0, y0 = 0;
    TPaginaPreparada& p = PaginaDaBanda(banda, y, x0, y0);
    for (const TItemPreparado& original : banda.Itens()) {
        p.Itens.push_back(original);
        PosicionaItem(p.Itens.back(), x0, y0);
    }
    FechaBanda(p, banda, y);
}

void TPaginasDFe::AdicionaEm(TBandaDFe&& banda, double y)
{
    double x0 = 0, y0 = 0;
    TPaginaPreparada& p = PaginaDaBanda(banda, y, x0, y0);
    for (TItemPreparado& item : banda.TiraItens()) {
        PosicionaItem(item, x0, y0);
        p.Itens.push_back(std::move(item));
    }
    FechaBanda(p, banda, y);
}

void TPaginasDFe::Adiciona(const TBandaDFe& banda)
{
    Garante();
    if (!m_ilimitada && banda.Altura > EspacoRestante() && m_cursor > 0) NovaPagina();
    AdicionaEm(banda, m_cursor);
}

void TPaginasDFe::Adiciona(TBandaDFe&& banda)
{
    Garante();
    if (!m_ilimitada && banda.Altura > EspacoRestante() && m_cursor > 0) NovaPagina();
    AdicionaEm(std::move(banda), m_cursor);
}

TRelatorioPreparado TPaginasDFe::Finaliza(const QString& titulo)
{
    Garante();
    if (AoTerminarPagina) AoTerminarPagina(*this, int(m_paginas.size()));
    if (m_ilimitada && !m_paginas.empty())
        m_paginas.back().Altura = m_topo + PxParaMm(m_cursor) + m_base;
    const QString total = QString::number(m_paginas.size());
    for (TPaginaPreparada& p : m_paginas)
        for (TItemPreparado& i : p.Itens)
            if (i.Texto.contains(MarcaTotalPaginasDFe)) i.Texto.replace(MarcaTotalPaginasDFe, total);
    TRelatorioPreparado r;
    r.Titulo = titulo;
    r.Paginas = std::move(m_paginas);
    m_paginas.clear();
    return r;
}

QStringList TextosDasPaginas(const TRelatorioPreparado& r)
{
    QStringList textos;
    for (const TPaginaPreparada& p : r.Paginas)
        for (const TItemPreparado& i : p.Itens)
            if (i.Objeto.Tipo == TTipoObjeto::Texto && !i.Texto.isEmpty()) textos << i.Texto;
    return textos;
}

const TItemPreparado* ObjetoPorNome(const TRelatorioPreparado& r, const QString& nome, int* pagina)
{
    for (size_t n = 0; n < r.Paginas.size(); ++n)
        for (const TItemPreparado& i : r.Paginas[n].Itens)
            if (i.Objeto.Nome == nome) {
                if (pagina) *pagina = int(n);
                return &i;
            }
    return nullptr;
}
