/*
 * Draws product labels in millimetres on an abstract canvas, for printing, for a calibration page
 * and for an on-screen preview. All three choose a resolution with DefineCanvas and then go
 * through Pagina, which walks the cells of a page and draws either a product label or a
 * calibration grid in each. The positions of a label come from fractions of its height, so one
 * routine serves several sizes. Formats that name a report are listed here but not drawn here. The
 * printer comes from a factory that must be set beforehand, and the canvas, the resolution and the
 * fine offset are state shared by the drawing methods.
 */
#include "masterdata/QuorEtiqueta.h"
#include "data/QuorConfigPapel.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"

#include <QHash>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

namespace {

const QString ClasseEtiquetaDesenho = QStringLiteral("TEtiquetaDesenho");

// One slot for the whole program, created on first use so that it exists whenever
// DefineImpressoraEtiqueta is called. While it is empty, Imprime and Calibra return false.
TFabricaImpressoraEtiqueta& FabricaImpressora()
{
    static TFabricaImpressoraEtiqueta fabrica;
    return fabrica;
}

// Barras e espaços de cada caractere (9 elementos, começando por barra; 1 = largo).
const QHash<QChar, const char*>& TabelaCode39()
{
    // Each pattern has three wide elements out of nine, so with a wide element worth two modules
    // each character takes 12 modules.
    static const QHash<QChar, const char*> t{
        {u'0', "000110100"}, {u'1', "100100001"}, {u'2', "001100001"}, {u'3', "101100000"}, {u'4', "000110001"},
        {u'5', "100110000"}, {u'6', "001110000"}, {u'7', "000100101"}, {u'8', "100100100"}, {u'9', "001100100"},
        {u'A', "100001001"}, {u'B', "001001001"}, {u'C', "101001000"}, {u'D', "000011001"}, {u'E', "100011000"},
        {u'F', "001011000"}, {u'G', "000001101"}, {u'H', "100001100"}, {u'I', "001001100"}, {u'J', "000011100"},
        {u'K', "100000011"}, {u'L', "001000011"}, {u'M', "101000010"}, {u'N', "000010011"}, {u'O', "100010010"},
        {u'P', "001010010"}, {u'Q', "000000111"}, {u'R', "100000110"}, {u'S', "001000110"}, {u'T', "000010110"},
        {u'U', "110000001"}, {u'V', "011000001"}, {u'W', "111000000"}, {u'X', "010010001"}, {u'Y', "110010000"},
        {u'Z', "011010000"}, {u'-', "010000101"}, {u'.', "110000100"}, {u' ', "011000100"}, {u'*', "010010100"},
        {u'$', "010101000"}, {u'/', "010100010"}, {u'+', "010001010"}, {u'%', "000101010"}};
    return t;
}

// The data model carries the field names as its visible headers. The match is exact, capitals
// included, and -1 means the field is absent.
int Coluna(const QStandardItemModel& dados, const QString& campo)
{
    for (int c = 0; c < dados.columnCount(); ++c)
        if (dados.headerData(c, Qt::Horizontal).toString() == campo) return c;
    return -1;
}

// An absent column gives an invalid value, which callers read as an empty text or zero, so a model
// without VALOR_PROMO still works.
QVariant Valor(const QStandardItemModel& dados, int linha, const QString& campo)
{
    const int c = Coluna(dados, campo);
    return c < 0 ? QVariant() : dados.index(linha, c).data(Qt::EditRole);
}

// A value already held as Currency is taken as it is; anything else goes through its text, and
// text that is not a number counts as zero.
Currency ValorCurrency(const QStandardItemModel& dados, int linha, const QString& campo)
{
    const QVariant v = Valor(dados, linha, campo);
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    return Currency::DeTexto(v.toString()).value_or(Currency());
}

// One margin serves both directions. The gaps between labels and the tab position are not set here
// and keep the defaults of TFormatoEtiqueta.
TFormatoEtiqueta Fmt(int id, const char* nome, const char* papel, const char* relatorio, int colunas, int linhas,
                     double largura, double altura, double margem, double aba, bool promocao)
{
    TFormatoEtiqueta f;
    f.ID = id;
    f.Nome = QString::fromUtf8(nome);
    f.Papel = QString::fromUtf8(papel);
    f.Relatorio = QString::fromUtf8(relatorio);
    f.Colunas = colunas;
    f.Linhas = linhas;
    f.Largura = largura;
    f.Altura = altura;
    f.MargemX = f.MargemY = margem;
    f.Aba = aba;
    f.Promocao = promocao;
    return f;
}

// The list order is the one ListaFormatos returns. An ID must be unique, since Formato returns the
// first match, and must not be 0, which the drawing methods take as "no such format".
const QList<TFormatoEtiqueta>& Formatos()
{
    static const QList<TFormatoEtiqueta> f{
        Fmt(10, "A4 5x3 cm, max Cód 8 caracteres", "", "etiqueta_a4.lrf", 4, 9, 47.5, 29.1, 10, 0, false),
        Fmt(20, "A4 5x3 cm c/ promoção, max Cód 8 caracteres", "", "etiqueta_a4_promo.lrf", 4, 9, 47.5, 29.1, 10, 0,
            true),
        Fmt(40, "Oasis OIA-8370 - 2x 40x55mm", "Etiqueta 80x60", "", 2, 1, 40, 55, 0, 15, false),
        Fmt(30, "Argox - 2x 40x55mm", "Etiqueta 80x60", "", 2, 1, 40, 55, 0, 15, false)};
    return f;
}

// FCanvas starts null and is not owned: DefineCanvas must run before anything is measured or
// drawn, and the canvas must outlive that drawing.
class TEtiquetaDesenho final : public IEtiquetaDesenho {
public:
    TEtiquetaDesenho() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TEtiquetaDesenho(std::shared_ptr<IConfigEmpresa> empresa) : Config(std::move(empresa)) {}

    TFormatoEtiqueta Formato(int id) override
    {
        for (const TFormatoEtiqueta& f : Formatos())
            if (f.ID == id) return f;
        return {};
    }
    QList<QPair<QString, int>> ListaFormatos() override
    {
        QList<QPair<QString, int>> r;
        for (const TFormatoEtiqueta& f : Formatos()) r.append({f.Nome, f.ID});
        return r;
    }
    // The offsets arrive in tenths of a millimetre: 15 moves everything by 1.5 mm. They shift
    // positions and leave sizes alone.
    void DefinirAjuste(int x, int y) override
    {
        FAjusteX = x / 10.0;
        FAjusteY = y / 10.0;
    }
    bool Imprime(const TFormatoEtiqueta& formato, const QStandardItemModel* dados, const QString& impressora) override;
    bool Calibra(const TFormatoEtiqueta& formato, const QString& impressora) override;
    void DesenhaPreview(const TFormatoEtiqueta& formato, const QStandardItemModel* dados, ICanvasEtiqueta& canvas,
                        int largura, int altura) override;
    double LarguraPagina(const TFormatoEtiqueta& f) override
    {
        // Gaps lie only between labels, hence one fewer than the columns. Four columns of 47.5 mm
        // with 10 mm margins and no gap give 210 mm.
        return f.Colunas * f.Largura + 2 * f.MargemX + (f.Colunas - 1) * f.EspacoX;
    }
    double AlturaPagina(const TFormatoEtiqueta& f) override
    {
        return f.Linhas * f.Altura + 2 * f.MargemY + (f.Linhas - 1) * f.EspacoY;
    }
    void DefineCanvas(ICanvasEtiqueta* canvas, int dpiX, int dpiY) override
    {
        FCanvas = canvas;
        FDpiX = dpiX;
        FDpiY = dpiY;
    }
    // Metade para o vizinho par, como o arredondamento padrão.
    int PontosX(double mm) const override { return int(std::nearbyint(FDpiX * mm / 25.4)); }
    // An inch is 25.4 mm, so at 203 dpi a height of 55 mm is 439.57 and becomes 440 dots.
    int PontosY(double mm) const override { return int(std::nearbyint(FDpiY * mm / 25.4)); }
    QStringList QuebraLinhas(const QString& texto, int maximo, double largura) override;
    void DesenhaEtiqueta(const TFormatoEtiqueta& formato, const QStandardItemModel& dados, int linha, double x,
                         double y) override;

private:
    // For positions only: a size passed through here would grow by the offset.
    int PosX(double mm) const { return PontosX(mm + FAjusteX); }
    int PosY(double mm) const { return PontosY(mm + FAjusteY); }
    void Fonte(double mm, bool negrito) { FCanvas->Fonte(PontosY(mm), negrito); }
    void TextoCentrado(const QString& texto, double x, double y, double largura)
    {
        if (texto.isEmpty()) return;
        // The width depends on the current font, so Fonte must be called first. A text wider than
        // the box gives a negative remainder and sticks out equally on both sides.
        FCanvas->Texto(PosX(x) + (PontosX(largura) - FCanvas->LarguraTexto(texto)) / 2, PosY(y), texto);
    }
    void CodigoBarras(const QString& texto, double x, double y, double largura, double altura);
    void CelulaCalibracao(const TFormatoEtiqueta& f, int n, double x, double y);
    // Desenha uma página a partir de `linha` (que avança); sem dados, calibração.
    void Pagina(const TFormatoEtiqueta& f, const QStandardItemModel* dados, int& linha, bool calibracao);
    bool PreparaImpressora(IImpressoraEtiqueta& imp, const QString& impressora, const QString& papel);

    ICanvasEtiqueta* FCanvas = nullptr;
    int FDpiX = 203;
    int FDpiY = 203;
    double FAjusteX = 0;
    double FAjusteY = 0;
    // Configurações que a classe lê (dados da empresa); encobre o Config global.
    TConfigPapeis<IConfigEmpresa> Config;
};

// Fills each line with as many whole words as fit in the current font, up to `maximo` lines. A
// single word wider than the line is kept whole rather than cut.
QStringList TEtiquetaDesenho::QuebraLinhas(const QString& texto, int maximo, double largura)
{
    QStringList linhas;
    QString atual;
    const int limite = PontosX(largura);
    for (const QString& palavra : texto.trimmed().split(QLatin1Char(' '))) {
        // Repeated spaces produce empty pieces, which would otherwise count as words.
        if (palavra.isEmpty()) continue;
        const QString candidata = (atual + QLatin1Char(' ') + palavra).trimmed();
        if (!atual.isEmpty() && FCanvas->LarguraTexto(candidata) > limite) {
            linhas << atual;
            // The limit is reached with words still left, and those are dropped.
            if (linhas.size() >= maximo) return linhas;
            atual = palavra;
        } else {
            atual = candidata;
        }
    }
    if (!atual.isEmpty() && linhas.size() < maximo) linhas << atual;
    return linhas;
}

// Centres the bars in the box. An 8-character code has 10 characters with its start and stop
// marks, so 10 × 12 modules plus 9 gaps make 129. In 44.5 mm at 203 dpi there are 356 dots, giving
// 2 dots per module, 258 dots of bars and 49 free on the left.
void TEtiquetaDesenho::CodigoBarras(const QString& texto, double x, double y, double largura, double altura)
{
    if (texto.trimmed().isEmpty()) return;
    const QVector<bool> modulos = ModulosCode39(texto);
    const int w = int(modulos.size());
    if (w <= 0) return;
    // A whole number of dots keeps all modules equally wide, which readers depend on. The lower
    // limit of 1 keeps a long code visible, though it may then pass the edges of the box.
    const int modulo = std::clamp(PontosX(largura) / w, 1, 49);
    const int esquerda = PosX(x) + (PontosX(largura) - w * modulo) / 2;
    const int topo = PosY(y);
    const int alturaBarras = PontosY(altura);
    for (int i = 0; i < w;) {
        if (!modulos[i]) {
            ++i;
            continue;
        }
        // Neighbouring bar modules are joined into one rectangle, so a wide bar is drawn in one
        // piece with no seam.
        int fim = i;
        while (fim < w && modulos[fim]) ++fim;
        FCanvas->Barra(esquerda + i * modulo, topo, (fim - i) * modulo, alturaBarras);
        i = fim;
    }
}

// Splits the label into a body of height c and an optional tab of height a, and places everything
// by fractions of those heights. A 40 × 55 mm label with a 15 mm tab has a 40 mm body and, with
// 1.5 mm kept free on each side, 37 mm of usable width.
void TEtiquetaDesenho::DesenhaEtiqueta(const TFormatoEtiqueta& f, const QStandardItemModel& dados, int linha, double x,
                                       double y)
{
    const double a = f.Aba;
    const double c = f.Altura - a;
    const double u = f.Largura - 3;
    const double xt = x + 1.5;
    // A tab as tall as the label leaves no body to scale from.
    if (c <= 0) return;
    const double corpo = f.AbaTopo ? y + a : y;
    const double aba = f.AbaTopo ? y : y + c;

    Currency preco = ValorCurrency(dados, linha, QStringLiteral("VENDA"));
    const Currency promo = ValorCurrency(dados, linha, QStringLiteral("VALOR_PROMO"));
    // The promotional price replaces the normal one only in a promotion format and when it is
    // above zero, so a product without a promotion keeps its sale price.
    if (f.Promocao && promo > Currency()) preco = promo;
    const QString textoPreco = QStringLiteral("R$ ") + preco.ParaTextoBR(2, true);
    const QString cprod = Valor(dados, linha, QStringLiteral("CPROD")).toString();
    const QString xprod = Valor(dados, linha, QStringLiteral("XPROD")).toString();

    // Nome fantasia: diminui 0,2 mm por vez até caber, nunca abaixo da metade.
    const QString fantasia = Config ? Config->GetFantasia().trimmed() : QString();
    // With a 40 mm body the letters start at 3.04 mm and stop at 1.52 mm. The font is set again at
    // each step because the next width test measures with it.
    double h = 0.076 * c;
    const double minimo = 0.038 * c;
    Fonte(h, true);
    while (!fantasia.isEmpty() && FCanvas->LarguraTexto(fantasia) > PontosX(u) && h > minimo) {
        h = std::max(h - 0.2, minimo);
        Fonte(h, true);
    }
    TextoCentrado(fantasia, xt, corpo + 0.106 * c, u);

    // Set before QuebraLinhas, which measures with the current font. In a 40 mm body the two lines
    // start 9.16 mm and 13.64 mm from its top.
    Fonte(0.065 * c, true);
    const QStringList linhas = QuebraLinhas(xprod, 2, u);
    for (int i = 0; i < linhas.size(); ++i) FCanvas->Texto(PosX(xt), PosY(corpo + 0.229 * c + i * 0.112 * c), linhas[i]);

    // The bars end at 0.792 of the body, exactly where the readable code below begins, so the two
    // values must change together.
    CodigoBarras(cprod, xt, corpo + 0.517 * c, u, 0.275 * c);

    Fonte(0.06 * c, false);
    TextoCentrado(cprod, xt, corpo + 0.792 * c, u);

    if (a > 0) {
        Fonte(0.229 * a, false);
        TextoCentrado(QStringLiteral("Cod: ") + cprod, xt, aba + 0.173 * a, u);
        Fonte(0.229 * a, true);
        TextoCentrado(textoPreco, xt, aba + 0.547 * a, u);
    }
}

// Draws the outline, the tab fold, millimetre rulers down the left side and along the top, and the
// column number, so that a printed sheet shows how far the printer is off.
void TEtiquetaDesenho::CelulaCalibracao(const TFormatoEtiqueta& f, int n, double x, double y)
{
    FCanvas->Caneta(Qt::black, 2);
    Fonte(2.5, false);
    FCanvas->Retangulo(PosX(x), PosY(y), PosX(x + f.Largura), PosY(y + f.Altura));
    if (f.Aba > 0) {
        const double ya = f.AbaTopo ? y + f.Aba : y + f.Altura - f.Aba;
        FCanvas->Linha(PosX(x), PosY(ya), PosX(x + f.Largura), PosY(ya));
    }
    const int altura = int(f.Altura);
    // A tick every 5 mm, and a longer one with its number every 10 mm.
    for (int i = 0; i <= altura; i += 5) {
        const double tamanho = i % 10 == 0 ? 4 : 2;
        FCanvas->Linha(PosX(x), PosY(y + i), PosX(x + tamanho), PosY(y + i));
        if (i % 10 == 0) FCanvas->Texto(PosX(x + tamanho + 0.5), PosY(y + i), QString::number(i));
    }
    const int largura = int(f.Largura);
    for (int i = 0; i <= largura; i += 5) {
        const double tamanho = i % 10 == 0 ? 4 : 2;
        FCanvas->Linha(PosX(x + i), PosY(y), PosX(x + i), PosY(y + tamanho));
        // Zero is already written by the vertical ruler, and a number at the right edge would fall
        // outside the cell: a 40 mm label shows 10, 20 and 30.
        if (i % 10 == 0 && i > 0 && i < largura)
            FCanvas->Texto(PosX(x + i + 0.5), PosY(y + tamanho + 0.5), QString::number(i));
    }
    FCanvas->Texto(PosX(x + f.Largura / 3), PosY(y + f.Altura / 2), QStringLiteral("COL ") + QString::number(n));
}

// Fills the page row by row, from left to right. A calibration page fills all its cells and leaves
// `linha` untouched.
void TEtiquetaDesenho::Pagina(const TFormatoEtiqueta& f, const QStandardItemModel* dados, int& linha, bool calibracao)
{
    for (int l = 0; l < f.Linhas; ++l) {
        for (int c = 0; c < f.Colunas; ++c) {
            // When the records run out the rest of the page stays blank; `linha` then equals the
            // row count, which ends the loop in Imprime.
            if (!calibracao && (!dados || linha >= dados->rowCount())) return;
            const double x = c * (f.EspacoX + f.Largura) + f.MargemX;
            const double y = l * (f.EspacoY + f.Altura) + f.MargemY;
            if (calibracao) {
                CelulaCalibracao(f, c + 1, x, y);
            } else {
                DesenhaEtiqueta(f, *dados, linha, x, y);
                ++linha;
            }
        }
    }
}

// Checks the printer and then the paper before selecting them, and tells the user which one is
// wrong. A format without a paper name skips the paper check.
bool TEtiquetaDesenho::PreparaImpressora(IImpressoraEtiqueta& imp, const QString& impressora, const QString& papel)
{
    const QString titulo = QStringLiteral("Etiquetas");
    if (impressora.trimmed().isEmpty()) {
        Tools->Aviso(titulo, QStringLiteral("Escolha a impressora da etiqueta!"));
        return false;
    }
    if (!imp.Impressoras().contains(impressora)) {
        Tools->Aviso(titulo, QStringLiteral("Impressora de etiqueta não encontrada: ") + impressora);
        return false;
    }
    if (!papel.trimmed().isEmpty() && !imp.Papeis(impressora).contains(papel)) {
        Tools->Aviso(titulo, QStringLiteral("O papel [") + papel + QStringLiteral("] não está na lista do driver da impressora ") +
                                 impressora + QStringLiteral(".") + QuebraMensagem +
                                 QStringLiteral("Crie ou confira o nome nas Preferências de impressão dela."));
        return false;
    }
    return imp.Seleciona(impressora, papel.trimmed());
}

// Prints one label per record and returns false when nothing was sent. Only an unknown format or a
// printer problem found by PreparaImpressora brings a message from here; a report format or an
// empty list returns false in silence.
bool TEtiquetaDesenho::Imprime(const TFormatoEtiqueta& formato, const QStandardItemModel* dados, const QString& impressora)
{
    if (formato.ID == 0) {
        Tools->Aviso(QStringLiteral("Etiquetas"), QStringLiteral("O formato de etiqueta selecionado não existe!"));
        return false;
    }
    if (!formato.Relatorio.isEmpty() || !dados || dados->rowCount() == 0) return false;
    if (!FabricaImpressora()) return false;
    std::unique_ptr<IImpressoraEtiqueta> imp = FabricaImpressora()();
    if (!imp || !PreparaImpressora(*imp, impressora, formato.Papel)) return false;
    ICanvasEtiqueta* canvas = imp->Inicia(QStringLiteral("Etiquetas"));
    // O documento termina em qualquer caso.
    struct TTermina {
        IImpressoraEtiqueta& i;
        ~TTermina() { i.Termina(); }
    } termina{*imp};
    // Checked after `termina` exists, so Termina runs even when Inicia gives no canvas. Being
    // declared after `imp`, `termina` is also destroyed first, while the printer object is still
    // alive.
    if (!canvas) return false;
    DefineCanvas(canvas, imp->DpiX(), imp->DpiY());
    int linha = 0;
    bool primeira = true;
    // Five records on a format of two labels per page make three pages, the last with one label.
    // NovaPagina runs before each page but the first, so no blank page is left at the end.
    while (linha < dados->rowCount()) {
        if (!primeira) imp->NovaPagina();
        primeira = false;
        const int antes = linha;
        Pagina(formato, dados, linha, false);
        if (linha == antes) break; // formato sem células
    }
    return true;
}

// Prints a single page of calibration cells with the current offsets applied, so a second print
// shows the effect of an adjustment.
bool TEtiquetaDesenho::Calibra(const TFormatoEtiqueta& formato, const QString& impressora)
{
    if (formato.ID == 0 || !formato.Relatorio.isEmpty() || !FabricaImpressora()) return false;
    std::unique_ptr<IImpressoraEtiqueta> imp = FabricaImpressora()();
    if (!imp || !PreparaImpressora(*imp, impressora, formato.Papel)) return false;
    ICanvasEtiqueta* canvas = imp->Inicia(QStringLiteral("Calibracao etiqueta"));
    // O documento termina em qualquer caso.
    struct TTermina {
        IImpressoraEtiqueta& i;
        ~TTermina() { i.Termina(); }
    } termina{*imp};
    if (!canvas) return false;
    DefineCanvas(canvas, imp->DpiX(), imp->DpiY());
    int linha = 0;
    Pagina(formato, nullptr, linha, true);
    return true;
}

// Uses the same Pagina as printing, so the preview follows the printed layout, offsets included.
// The page outline is drawn without the offset, which makes the shift visible.
void TEtiquetaDesenho::DesenhaPreview(const TFormatoEtiqueta& formato, const QStandardItemModel* dados,
                                      ICanvasEtiqueta& canvas, int largura, int altura)
{
    if (formato.ID == 0 || !formato.Relatorio.isEmpty() || largura <= 0 || altura <= 0) return;
    const double pl = LarguraPagina(formato);
    const double pa = AlturaPagina(formato);
    if (pl <= 0 || pa <= 0) return;
    // The smaller resolution makes the page fit both ways without distortion. A page of 80 × 55 mm
    // in 400 × 300 pixels allows 127 across and 138 down, so 127 is used.
    const int dpi = std::min(int(largura * 25.4 / pl), int(altura * 25.4 / pa));
    // Below this the page would be too small to read, and the canvas is left untouched.
    if (dpi < 10) return;
    DefineCanvas(&canvas, dpi, dpi);
    canvas.Preenche(0, 0, largura, altura, Qt::white);
    canvas.Caneta(QColor(0xC0, 0xC0, 0xC0), 1);
    canvas.Retangulo(0, 0, PontosX(pl), PontosY(pa));
    canvas.Caneta(Qt::black, 1);
    int linha = 0;
    // With no records the preview shows the calibration grid instead of an empty page.
    const bool semDados = !dados || dados->rowCount() == 0;
    Pagina(formato, dados, linha, semDados);
}

} // namespace

// A later call replaces the earlier factory; an empty one turns printing off.
void DefineImpressoraEtiqueta(TFabricaImpressoraEtiqueta fabrica)
{
    FabricaImpressora() = std::move(fabrica);
}

// Turns a text into modules, true for bar and false for space. Letters become capitals and
// characters outside the table are dropped, as is '*', which is reserved for the start and stop
// marks. "a1" becomes "*A1*", which is 4 × 12 modules plus 3 gaps, 51 in all; a text with nothing
// valid gives an empty list.
QVector<bool> ModulosCode39(const QString& texto)
{
    QString valido;
    for (QChar ch : texto.toUpper())
        if (ch != QLatin1Char('*') && TabelaCode39().contains(ch)) valido += ch;
    if (valido.isEmpty()) return {};
    QVector<bool> m;
    const QString completo = QLatin1Char('*') + valido + QLatin1Char('*');
    for (int i = 0; i < completo.size(); ++i) {
        // Each character begins and ends with a bar, so without this space two neighbours would
        // merge.
        if (i > 0) m << false; // intervalo entre caracteres
        // Not null here: `valido` holds only characters from the table, and '*' is in it too.
        const char* padrao = TabelaCode39().value(completo[i]);
        for (int e = 0; e < 9; ++e) {
            const bool barra = e % 2 == 0;
            const int largura = padrao[e] == '1' ? 2 : 1;
            for (int k = 0; k < largura; ++k) m << barra;
        }
    }
    return m;
}

std::shared_ptr<IEtiquetaDesenho> NovoEtiquetaDesenho()
{
    return NovaInstancia<IEtiquetaDesenho, TEtiquetaDesenho>();
}
