#include "platform/RelatorioPDF.h"

#include <QDateTime>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QSet>

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

quint16 Le16(const QByteArray& b, qsizetype pos)
{
    if (pos < 0 || pos + 2 > b.size()) return 0;
    return quint16((uchar(b[pos]) << 8) | uchar(b[pos + 1]));
}

qint16 Le16s(const QByteArray& b, qsizetype pos)
{
    return qint16(Le16(b, pos));
}

quint32 Le32(const QByteArray& b, qsizetype pos)
{
    return (quint32(Le16(b, pos)) << 16) | Le16(b, pos + 2);
}

void Poe16(QByteArray& b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xff));
}

void Poe32(QByteArray& b, quint32 v)
{
    Poe16(b, quint16(v >> 16));
    Poe16(b, quint16(v & 0xffff));
}

void Troca16(QByteArray& b, qsizetype pos, quint16 v)
{
    b[pos] = char(v >> 8);
    b[pos + 1] = char(v & 0xff);
}

// Número do PDF: até 5 casas, sem zeros à direita, escrito em buf (cabem
// 64 caracteres); devolve o fim.
char* EscreveN(char* buf, double v)
{
    // Múltiplo de 1/64 (as posições dos glifos, que o Qt põe em 1/64 de
    // ponto, e as distâncias entre elas): as cinco casas saem da conta
    // inteira (v * 100000 = n * 3125 / 2), arredondadas como na conversão
    // geral abaixo (a metade exata vai para o par).
    const double n64 = v * 64;
    if (std::fabs(n64) < 1e15 && n64 == std::trunc(n64)) {
        const qint64 n = qint64(n64);
        const quint64 q = quint64(n < 0 ? -n : n) * 3125;
        quint64 r = q / 2;
        if ((q & 1) && (r & 1)) ++r;
        char* p = buf;
        if (n < 0 && r) *p++ = '-';
        p = std::to_chars(p, buf + 32, r / 100000).ptr;
        unsigned fracao = unsigned(r % 100000);
        if (fracao) {
            *p++ = '.';
            for (unsigned casa = 10000; fracao; casa /= 10) {
                *p++ = char('0' + fracao / casa);
                fracao %= casa;
            }
        }
        return p;
    }
    if (std::fabs(v) < 0.000005) v = 0;
    auto [fim, erro] = std::to_chars(buf, buf + 64, v, std::chars_format::fixed, 5);
    if (erro != std::errc()) {
        *buf = '0';
        return buf + 1;
    }
    char* p = fim;
    if (std::find(buf, fim, '.') != fim) {
        while (p > buf && p[-1] == '0') --p;
        if (p > buf && p[-1] == '.') --p;
    }
    if (p - buf == 2 && buf[0] == '-' && buf[1] == '0') {
        *buf = '0';
        return buf + 1;
    }
    return p;
}

// Número do PDF no fim do texto.
void PoeN(QByteArray& b, double v)
{
    char buf[64];
    b.append(buf, EscreveN(buf, v) - buf);
}

// Um pedaço fixo do texto em p; devolve o fim.
template <size_t N>
char* Escreve(char* p, const char (&s)[N])
{
    std::memcpy(p, s, N - 1);
    return p + N - 1;
}

QByteArray N(double v)
{
    QByteArray r;
    PoeN(r, v);
    return r;
}

// Quatro dígitos hexadecimais em p; devolve o fim.
char* EscreveHex16(char* p, quint32 v)
{
    static const char digitos[] = "0123456789ABCDEF";
    p[0] = digitos[(v >> 12) & 15];
    p[1] = digitos[(v >> 8) & 15];
    p[2] = digitos[(v >> 4) & 15];
    p[3] = digitos[v & 15];
    return p + 4;
}

// Quatro dígitos hexadecimais.
void PoeHex16(QByteArray& b, quint32 v)
{
    char s[4];
    EscreveHex16(s, v);
    b.append(s, 4);
}

QByteArray Cor(const QColor& c)
{
    // a cor anterior (quase sempre o preto do texto) sai do texto já feito
    thread_local QColor anterior;
    thread_local QByteArray texto;
    if (texto.isEmpty() || c != anterior) {
        texto = N(c.redF()) + ' ' + N(c.greenF()) + ' ' + N(c.blueF());
        anterior = c;
    }
    return texto;
}

thread_local quint64 t_compressoresIniciados = 0;

// O compressor do zlib da thread: montá-lo (a janela e as tabelas de busca)
// custa mais que comprimir os fluxos pequenos de um DANFCe; entre um fluxo e
// outro ele só recomeça.
struct TCompressor {
    z_stream Z{};
    bool Pronto = false;
    TCompressor()
    {
        // o nível mais rápido, com os padrões do compress2 que o qCompress usa
        Pronto = deflateInit(&Z, 1) == Z_OK;
        ++t_compressoresIniciados;
    }
    ~TCompressor()
    {
        if (Pronto) deflateEnd(&Z);
    }
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;
};

QByteArray Comprime(const QByteArray& dados)
{
    // O nível mais rápido: cada DANFCe leva as suas fontes reduzidas e o
    // padrão do zlib custa o triplo para arquivos poucos por cento menores.
    // O fluxo é o do zlib, o mesmo do qCompress sem os 4 bytes do tamanho.
    thread_local TCompressor compressor;
    z_stream& z = compressor.Z;
    if (compressor.Pronto && dados.size() < 0x40000000 && deflateReset(&z) == Z_OK) {
        QByteArray r(qsizetype(deflateBound(&z, uLong(dados.size()))), Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
        z.avail_in = uInt(dados.size());
        z.next_out = reinterpret_cast<Bytef*>(r.data());
        z.avail_out = uInt(r.size());
        if (deflate(&z, Z_FINISH) == Z_STREAM_END) {
            r.truncate(qsizetype(z.total_out));
            return r;
        }
    }
    ++t_compressoresIniciados;
    return qCompress(dados, 1).mid(4);
}

thread_local quint64 t_fontesComprimidas = 0;

// A fonte reduzida ou o mapa dos caracteres, contados (a fonte pronta é
// guardada e só volta aqui quando aparece um glifo novo).
QByteArray ComprimeFonte(const QByteArray& dados)
{
    ++t_fontesComprimidas;
    return Comprime(dados);
}

// Tabelas do arquivo de uma fonte TrueType, lidas uma vez por processo.
struct TArquivoFonte {
    // a fonte: família, estilo, peso e inclinação
    QString Familia, NomeEstilo;
    int Peso = 0, Estilo = 0;
    bool Serve = false;
    QByteArray Head, Hhea, Maxp, Loca, Glyf, Hmtx;
    int Unidades = 1000;
    bool LocaLonga = false;
    int Glifos = 0;
    int Metricas = 0;
    QByteArray NomePS;
    // caractere -> glifo, já buscados na fonte
    std::unordered_map<char16_t, quint32> GlifoDoCaractere;

    quint32 Glifo(const QRawFont& fonte, QChar c)
    {
        const auto achado = GlifoDoCaractere.find(c.unicode());
        if (achado != GlifoDoCaractere.end()) return achado->second;
        const QList<quint32> g = fonte.glyphIndexesForString(QString(c));
        const quint32 r = g.size() == 1 ? g.front() : 0;
        GlifoDoCaractere.emplace(c.unicode(), r);
        return r;
    }
    quint32 Inicio(int g) const { return LocaLonga ? Le32(Loca, 4 * g) : quint32(Le16(Loca, 2 * g)) * 2; }
    int Avanco(int g) const
    {
        if (Metricas <= 0) return 0;
        return Le16(Hmtx, 4 * std::min(g, Metricas - 1));
    }
    int Mil(int v) const { return int(std::lround(v * 1000.0 / Unidades)); }

    // Os glifos já postos nos documentos desta thread, numerados na ordem em
    // que apareceram (o 0 é o glifo que falta), e o caractere de cada um. A
    // numeração é da thread e não de cada documento: o DANFCe de cada venda
    // traz outros dígitos, valores e nomes, em outra ordem, e com ela a fonte
    // reduzida só muda quando aparece um glifo que nenhum documento usou; cada
    // documento leva todos os glifos conhecidos até ele. Cresce até os glifos
    // da fonte, no máximo.
    std::vector<quint32> Originais{0};                    // número -> glifo da fonte
    std::vector<char16_t> Caracteres{0};                  // número -> caractere (0: nenhum)
    std::unordered_map<quint32, quint16> Numeros{{0, 0}}; // glifo da fonte -> número
    // muda a cada glifo ou caractere novo
    quint64 Versao = 1;

    quint16 NumeroDe(quint32 original)
    {
        const auto achado = Numeros.find(original);
        if (achado != Numeros.end()) return achado->second;
        const quint16 n = quint16(Originais.size());
        Originais.push_back(original);
        Caracteres.push_back(0);
        Numeros.emplace(original, n);
        ++Versao;
        return n;
    }

    // As tabelas dos glifos já feitas (dos primeiros Feitos glifos da lista).
    QByteArray GlyfFeita, LocaFeita, HmtxFeita;
    size_t Feitos = 0;
    // A fonte pronta para o PDF na versão VersaoPronta: as larguras, o objeto
    // do arquivo da fonte e o do mapa dos caracteres (comprimidos).
    quint64 VersaoPronta = 0;
    QByteArray Larguras, ObjetoArquivo, ObjetoMapa;
};

QByteArray NomePostScript(const QByteArray& name, const QString& reserva)
{
    const int n = Le16(name, 2);
    const int base = Le16(name, 4);
    for (int i = 0; i < n; ++i) {
        const qsizetype r = 6 + 12 * i;
        const int plataforma = Le16(name, r), id = Le16(name, r + 6), tam = Le16(name, r + 8), pos = Le16(name, r + 10);
        if (id != 6 || base + pos + tam > name.size()) continue;
        const QByteArray bruto = name.mid(base + pos, tam);
        QByteArray nome;
        if (plataforma == 3 || plataforma == 0) {
            for (int k = 0; k + 1 < bruto.size(); k += 2) nome.append(bruto[k + 1]);
        } else {
            nome = bruto;
        }
        QByteArray limpo;
        for (const char c : nome)
            if (c > 32 && c < 127 && !QByteArray("[](){}<>/%#").contains(c)) limpo.append(c);
        if (!limpo.isEmpty()) return limpo;
    }
    QByteArray limpo;
    for (const QChar c : reserva)
        if (c.unicode() > 32 && c.unicode() < 127 && c.isLetterOrNumber()) limpo.append(char(c.unicode()));
    return limpo.isEmpty() ? QByteArray("Fonte") : limpo;
}

std::shared_ptr<TArquivoFonte> ArquivoDaFonte(const QRawFont& fonte)
{
    const QString familia = fonte.familyName(), nomeEstilo = fonte.styleName();
    const int peso = fonte.weight(), estilo = int(fonte.style());
    // Por thread, como as fontes do Qt.
    // (o documento que usa uma fonte a mantém, mesmo quando a lista recomeça)
    thread_local std::vector<std::shared_ptr<TArquivoFonte>> arquivos;
    for (auto& a : arquivos)
        if (a->Peso == peso && a->Estilo == estilo && a->Familia == familia && a->NomeEstilo == nomeEstilo) return a;
    auto a = std::make_shared<TArquivoFonte>();
    a->Familia = familia;
    a->NomeEstilo = nomeEstilo;
    a->Peso = peso;
    a->Estilo = estilo;
    a->Head = fonte.fontTable("head");
    a->Hhea = fonte.fontTable("hhea");
    a->Maxp = fonte.fontTable("maxp");
    a->Loca = fonte.fontTable("loca");
    a->Glyf = fonte.fontTable("glyf");
    a->Hmtx = fonte.fontTable("hmtx");
    if (a->Head.size() >= 54 && a->Hhea.size() >= 36 && a->Maxp.size() >= 6 && !a->Loca.isEmpty() &&
        !a->Glyf.isEmpty() && !a->Hmtx.isEmpty()) {
        a->Unidades = std::max<int>(16, Le16(a->Head, 18));
        a->LocaLonga = Le16s(a->Head, 50) == 1;
        a->Glifos = Le16(a->Maxp, 4);
        a->Metricas = Le16(a->Hhea, 34);
        const qsizetype locaPrecisa = qsizetype(a->Glifos + 1) * (a->LocaLonga ? 4 : 2);
        // a licença da fonte que não deixa embuti-la (ou só os bitmaps) fica
        // com o escritor do Qt, que a desenha em contornos
        const quint16 licenca = Le16(fonte.fontTable("OS/2"), 8);
        a->Serve = a->Glifos > 0 && a->Metricas > 0 && a->Loca.size() >= locaPrecisa &&
                   a->Hmtx.size() >= qsizetype(a->Metricas) * 4 && licenca != 2 && !(licenca & 0x200);
        a->NomePS = NomePostScript(fonte.fontTable("name"), familia + nomeEstilo);
    }
    if (arquivos.size() >= 32) arquivos.clear();
    arquivos.push_back(a);
    return a;
}

// Uma fonte num documento (os glifos e a numeração são os do arquivo da
// fonte na thread).
struct TFonteDocumento {
    std::shared_ptr<TArquivoFonte> Arquivo;
    int Numero = 0;
};

quint32 SomaTabela(const QByteArray& t)
{
    quint32 soma = 0;
    const uchar* p = reinterpret_cast<const uchar*>(t.constData());
    const qsizetype inteiros = t.size() / 4;
    for (qsizetype i = 0; i < inteiros; ++i, p += 4)
        soma += (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
    quint32 resto = 0;
    for (qsizetype i = inteiros * 4; i < t.size(); ++i) resto |= quint32(uchar(t[i])) << (24 - 8 * (i % 4));
    return soma + resto;
}

// O glifo para o documento: sem as instruções de hinting (o PDF leva os
// contornos, como o do Qt, sem os programas da fonte que elas chamam) e, no
// composto, com os componentes pelos seus números na fonte reduzida (os que
// ainda não estavam entram no fim da lista).
QByteArray GlifoDoDocumento(const QByteArray& g, TArquivoFonte& a)
{
    if (g.size() < 10) return g;
    const qint16 contornos = Le16s(g, 0);
    if (contornos >= 0) {
        const qsizetype posTam = 10 + 2 * qsizetype(contornos);
        const qsizetype tam = Le16(g, posTam);
        if (posTam + 2 + tam > g.size()) return g;
        QByteArray r = g.left(posTam);
        Poe16(r, 0);
        r.append(g.constData() + posTam + 2 + tam, g.size() - (posTam + 2 + tam));
        return r;
    }
    QByteArray r = g;
    qsizetype p = 10;
    for (int guarda = 0; guarda < 64 && p + 4 <= r.size(); ++guarda) {
        const quint16 flags = Le16(r, p);
        const quint16 componente = Le16(r, p + 2);
        if (componente < a.Glifos) Troca16(r, p + 2, a.NumeroDe(componente));
        qsizetype prox = p + 4 + ((flags & 0x1) ? 4 : 2);
        if (flags & 0x8) prox += 2;
        else if (flags & 0x40) prox += 4;
        else if (flags & 0x80) prox += 8;
        if (!(flags & 0x20)) {
            if (flags & 0x100) {
                Troca16(r, p, quint16(flags & ~0x100));
                r.truncate(prox);
            }
            break;
        }
        p = prox;
    }
    return r;
}

// A fonte reduzida: só os glifos usados, na ordem em que apareceram, sem
// hinting. Os glifos já feitos para uma versão anterior ficam.
QByteArray FonteReduzida(TArquivoFonte& a)
{
    QByteArray& glyf = a.GlyfFeita;
    QByteArray& hmtx = a.HmtxFeita;
    // a lista cresce com os componentes dos glifos compostos
    for (; a.Feitos < a.Originais.size(); ++a.Feitos) {
        const quint32 g = a.Originais[a.Feitos];
        Poe32(a.LocaFeita, quint32(glyf.size()));
        const quint32 ini = a.Inicio(int(g)), fim = a.Inicio(int(g) + 1);
        if (fim > ini && fim <= quint32(a.Glyf.size())) {
            glyf.append(GlifoDoDocumento(a.Glyf.mid(ini, fim - ini), a));
            while (glyf.size() % 4) glyf.append('\0');
        }
        const int metrica = std::min(int(g), a.Metricas - 1);
        Poe16(hmtx, Le16(a.Hmtx, 4 * metrica));
        const qsizetype posLado = int(g) < a.Metricas ? 4 * qsizetype(g) + 2
                                                       : 4 * qsizetype(a.Metricas) + 2 * (qsizetype(g) - a.Metricas);
        Poe16(hmtx, Le16(a.Hmtx, posLado));
    }
    QByteArray loca = a.LocaFeita;
    Poe32(loca, quint32(glyf.size()));
    const quint16 glifos = quint16(a.Originais.size());
    QByteArray hhea = a.Hhea;
    Troca16(hhea, 34, glifos);
    QByteArray maxp = a.Maxp;
    Troca16(maxp, 4, glifos);
    QByteArray head = a.Head;
    Troca16(head, 8, 0);
    Troca16(head, 10, 0); // checkSumAdjustment
    Troca16(head, 50, 1); // loca longa
    const std::vector<std::pair<QByteArray, QByteArray>> tabelas = {
        {"glyf", glyf}, {"head", head}, {"hhea", hhea}, {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp}};
    const quint16 n = quint16(tabelas.size());
    quint16 potencia = 1, expoente = 0;
    while (potencia * 2 <= n) {
        potencia *= 2;
        ++expoente;
    }
    QByteArray r;
    Poe32(r, 0x00010000);
    Poe16(r, n);
    Poe16(r, quint16(potencia * 16));
    Poe16(r, expoente);
    Poe16(r, quint16(n * 16 - potencia * 16));
    quint32 pos = 12 + 16 * n;
    for (const auto& [tag, dados] : tabelas) {
        r.append(tag);
        Poe32(r, SomaTabela(dados));
        Poe32(r, pos);
        Poe32(r, quint32(dados.size()));
        pos += quint32((dados.size() + 3) & ~qsizetype(3));
    }
    for (const auto& t : tabelas) {
        r.append(t.second);
        while (r.size() % 4) r.append('\0');
    }
    return r;
}

QByteArray MapaDeVolta(const TArquivoFonte& f)
{
    QByteArray pares;
    int n = 0;
    QByteArray r = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto fecha = [&] {
        if (!n) return;
        r += QByteArray::number(n) + " beginbfchar\n" + pares + "endbfchar\n";
        pares.clear();
        n = 0;
    };
    for (size_t k = 0; k < f.Caracteres.size(); ++k) {
        if (!f.Caracteres[k]) continue;
        pares += '<';
        PoeHex16(pares, quint32(k));
        pares += "> <";
        PoeHex16(pares, f.Caracteres[k]);
        pares += ">\n";
        if (++n == 100) fecha();
    }
    fecha();
    r += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return r;
}

QByteArray TextoPdf(const QString& texto)
{
    QByteArray r("<FEFF");
    for (const QChar c : texto) PoeHex16(r, c.unicode());
    return r + '>';
}

struct TPaginaPDF {
    double Largura = 0, Altura = 0; // pontos do PDF
    QByteArray Conteudo;
    QSet<int> Fontes;
    QList<int> Imagens;
};

} // namespace

struct TEscritorPDF::TDados {
    double Dpi = 600;
    std::vector<TPaginaPDF> Paginas;
    std::vector<std::unique_ptr<TFonteDocumento>> Fontes;
    // Cada imagem: o dicionário (sem o fim), o fluxo e a máscara de
    // transparência (o número dela nesta lista, 0 sem).
    struct TImagem {
        QByteArray Dicionario, Fluxo;
        int Mascara = 0;
    };
    std::vector<TImagem> Imagens;
    QHash<qint64, int> ImagemJaPosta; // a mesma imagem vai uma vez por documento
    bool Falhou = false;

    QByteArray& C() { return Paginas.back().Conteudo; }

    TFonteDocumento* Fonte(const QRawFont& raw)
    {
        std::shared_ptr<TArquivoFonte> a = ArquivoDaFonte(raw);
        if (!a->Serve) return nullptr;
        for (auto& f : Fontes)
            if (f->Arquivo == a) return f.get();
        auto f = std::make_unique<TFonteDocumento>();
        f->Arquivo = a;
        f->Numero = int(Fontes.size()) + 1;
        Fontes.push_back(std::move(f));
        return Fontes.back().get();
    }
};

TEscritorPDF::TEscritorPDF(double dpi) : d(std::make_unique<TDados>())
{
    d->Dpi = dpi;
}

TEscritorPDF::~TEscritorPDF() = default;

quint64 TEscritorPDF::FontesComprimidas()
{
    return t_fontesComprimidas;
}

quint64 TEscritorPDF::CompressoresIniciados()
{
    return t_compressoresIniciados;
}

bool TEscritorPDF::Falhou() const
{
    return d->Falhou;
}

void TEscritorPDF::NaoServe()
{
    d->Falhou = true;
}

void TEscritorPDF::NovaPagina(double largura, double altura)
{
    TPaginaPDF p;
    p.Largura = largura;
    p.Altura = altura;
    // pontos do dispositivo, com y para baixo, como no pintor
    const double escala = 72.0 / d->Dpi;
    p.Conteudo = N(escala) + " 0 0 " + N(-escala) + " 0 " + N(p.Altura) + " cm\n";
    d->Paginas.push_back(std::move(p));
}

void TEscritorPDF::PreencheRetangulo(const QRectF& r, const QColor& cor)
{
    if (d->Paginas.empty() || !cor.isValid() || cor.alpha() == 0) return;
    d->C() += Cor(cor) + " rg\n" + N(r.x()) + ' ' + N(r.y()) + ' ' + N(r.width()) + ' ' + N(r.height()) + " re f\n";
}

void TEscritorPDF::Retangulo(const QRectF& r, const QColor& contorno, double espessura, const QColor& fundo)
{
    if (d->Paginas.empty()) return;
    const bool traco = espessura > 0 && contorno.isValid() && contorno.alpha() > 0;
    const bool enche = fundo.isValid() && fundo.alpha() > 0;
    if (!traco && !enche) return;
    QByteArray& c = d->C();
    if (traco) c += Cor(contorno) + " RG " + N(espessura) + " w 0 J 0 j\n";
    if (enche) c += Cor(fundo) + " rg\n";
    c += N(r.x()) + ' ' + N(r.y()) + ' ' + N(r.width()) + ' ' + N(r.height()) + " re " +
         (traco && enche ? "B" : (traco ? "S" : "f")) + '\n';
}

void TEscritorPDF::Linha(const QPointF& de, const QPointF& ate, const QColor& cor, double espessura)
{
    if (d->Paginas.empty() || espessura <= 0 || !cor.isValid() || cor.alpha() == 0) return;
    d->C() += Cor(cor) + " RG " + N(espessura) + " w 0 J 0 j\n" + N(de.x()) + ' ' + N(de.y()) + " m " + N(ate.x()) +
              ' ' + N(ate.y()) + " l S\n";
}

void TEscritorPDF::Glifos(const QGlyphRun& trecho, const QPointF& origem, const QColor& cor, double inclinacao,
    const QString& texto)
{
    if (d->Paginas.empty() || cor.alpha() == 0) return;
    const QRawFont raw = trecho.rawFont();
    TFonteDocumento* f = d->Fonte(raw);
    if (!f) {
        d->Falhou = true;
        return;
    }
    const QList<quint32> glifos = trecho.glyphIndexes();
    const QList<QPointF> posicoes = trecho.positions();
    if (glifos.isEmpty()) return;
    TArquivoFonte& a = *f->Arquivo;
    for (const quint32 g : glifos)
        if (g >= quint32(a.Glifos) || a.Originais.size() >= 0xfff0) {
            d->Falhou = true;
            return;
        }
    QByteArray& c = d->C();
    c += Cor(cor);
    c += " rg\nBT /F";
    c += QByteArray::number(f->Numero);
    c += ' ';
    PoeN(c, raw.pixelSize());
    c += " Tf\n";
    // o primeiro glifo pela matriz do texto; os seguintes na mesma linha de
    // base pelo avanço do anterior
    double xAntes = 0, yAntes = 0;
    // as linhas dos glifos juntas aqui e postas de uma vez na página
    thread_local std::string linhas;
    linhas.clear();
    for (qsizetype i = 0; i < glifos.size() && i < posicoes.size(); ++i) {
        const quint16 numero = a.NumeroDe(glifos[i]);
        // em 1/64 de ponto, como o Qt põe os glifos
        const QPointF p = origem + posicoes[i];
        const double x = std::round(p.x() * 64) / 64, y = std::round(p.y() * 64) / 64;
        char linha[256];
        char* l = linha;
        if (i == 0 || y != yAntes) {
            l = Escreve(l, "1 0 ");
            l = EscreveN(l, inclinacao);
            l = Escreve(l, " -1 ");
            l = EscreveN(l, x);
            *l++ = ' ';
            l = EscreveN(l, y);
            l = Escreve(l, " Tm <");
        } else {
            l = EscreveN(l, x - xAntes);
            l = Escreve(l, " 0 Td <");
        }
        l = EscreveHex16(l, numero);
        l = Escreve(l, "> Tj\n");
        linhas.append(linha, size_t(l - linha));
        xAntes = x;
        yAntes = y;
    }
    c.append(linhas.data(), qsizetype(linhas.size()));
    // o caractere de cada glifo, para a busca e a cópia do texto no PDF: o
    // menor caractere do texto que dá o glifo
    for (const QChar ch : texto) {
        if (ch.isSurrogate() || ch.unicode() < 32) continue;
        const quint32 g = a.Glifo(raw, ch);
        const auto achado = g ? a.Numeros.find(g) : a.Numeros.end();
        if (achado == a.Numeros.end()) continue;
        char16_t& cc = a.Caracteres[achado->second];
        if (!cc || ch.unicode() < cc) {
            cc = ch.unicode();
            ++a.Versao;
        }
    }
    c += "ET\n";
    d->Paginas.back().Fontes.insert(f->Numero);
}

void TEscritorPDF::Mascara(const QRectF& r, const QImage& imagem)
{
    if (d->Paginas.empty() || imagem.isNull()) return;
    const QImage mono = imagem.format() == QImage::Format_Mono ? imagem : imagem.convertToFormat(QImage::Format_Mono);
    const int porLinha = (mono.width() + 7) / 8;
    QByteArray bits;
    bits.reserve(porLinha * mono.height());
    for (int y = 0; y < mono.height(); ++y) bits.append(reinterpret_cast<const char*>(mono.constScanLine(y)), porLinha);
    // índice 0 da tabela é o preto (o que pinta na máscara)
    if (mono.colorCount() == 2 && qGray(mono.color(0)) > qGray(mono.color(1)))
        for (char& b : bits) b = char(~uchar(b));
    d->Imagens.push_back({"<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(mono.width()) + " /Height " +
                              QByteArray::number(mono.height()) + " /ImageMask true /BitsPerComponent 1",
        Comprime(bits)});
    const int numero = int(d->Imagens.size());
    d->Paginas.back().Imagens.append(numero);
    d->C() += "q 0 0 0 rg " + N(r.width()) + " 0 0 " + N(-r.height()) + ' ' + N(r.x()) + ' ' + N(r.y() + r.height()) +
              " cm /Im" + QByteArray::number(numero) + " Do Q\n";
}

void TEscritorPDF::Imagem(const QRectF& r, const QImage& imagem)
{
    if (d->Paginas.empty() || imagem.isNull() || r.isEmpty()) return;
    int numero = d->ImagemJaPosta.value(imagem.cacheKey(), 0);
    if (!numero) {
        const QImage rgb = imagem.convertToFormat(QImage::Format_RGB888);
        const bool transparente = imagem.hasAlphaChannel();
        QByteArray pontos, alfa;
        pontos.reserve(rgb.width() * rgb.height() * 3);
        for (int y = 0; y < rgb.height(); ++y)
            pontos.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
        bool temAlfa = false;
        if (transparente) {
            const QImage a = imagem.convertToFormat(QImage::Format_Alpha8);
            alfa.reserve(a.width() * a.height());
            for (int y = 0; y < a.height(); ++y) {
                const char* l = reinterpret_cast<const char*>(a.constScanLine(y));
                alfa.append(l, a.width());
                for (int x = 0; x < a.width() && !temAlfa; ++x) temAlfa = uchar(l[x]) != 255;
            }
        }
        const QByteArray tamanho = "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(rgb.width()) +
                                   " /Height " + QByteArray::number(rgb.height()) + " /BitsPerComponent 8";
        int mascara = 0;
        if (temAlfa) {
            d->Imagens.push_back({tamanho + " /ColorSpace /DeviceGray", Comprime(alfa)});
            mascara = int(d->Imagens.size());
        }
        d->Imagens.push_back({tamanho + " /ColorSpace /DeviceRGB", Comprime(pontos), mascara});
        numero = int(d->Imagens.size());
        d->ImagemJaPosta.insert(imagem.cacheKey(), numero);
    }
    if (!d->Paginas.back().Imagens.contains(numero)) d->Paginas.back().Imagens.append(numero);
    QByteArray& c = d->C();
    c += "q ";
    PoeN(c, r.width());
    c += " 0 0 ";
    PoeN(c, -r.height());
    c += ' ';
    PoeN(c, r.x());
    c += ' ';
    PoeN(c, r.y() + r.height());
    c += " cm /Im" + QByteArray::number(numero) + " Do Q\n";
}

void TEscritorPDF::Recorta(const QRectF& r)
{
    if (d->Paginas.empty()) return;
    d->C() += "q " + N(r.x()) + ' ' + N(r.y()) + ' ' + N(r.width()) + ' ' + N(r.height()) + " re W n\n";
}

void TEscritorPDF::Restaura()
{
    if (d->Paginas.empty()) return;
    d->C() += "Q\n";
}

QByteArray TEscritorPDF::Termina(const QString& titulo) const
{
    QByteArray pdf("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    std::vector<qsizetype> posicoes(1, 0);
    auto objeto = [&](const QByteArray& corpo) {
        posicoes.push_back(pdf.size());
        const int n = int(posicoes.size()) - 1;
        pdf += QByteArray::number(n) + " 0 obj\n" + corpo + "\nendobj\n";
        return n;
    };
    // 1 catálogo, 2 árvore de páginas, 3 informações; depois fontes, imagens e páginas
    const int nPaginas = int(d->Paginas.size());
    const int primeiraFonte = 4;
    const int objetosFonte = 5; // Type0, CIDFont, descritor, arquivo, mapa de volta
    const int primeiraImagem = primeiraFonte + objetosFonte * int(d->Fontes.size());
    const int primeiraPagina = primeiraImagem + int(d->Imagens.size());
    QByteArray filhos;
    for (int i = 0; i < nPaginas; ++i) filhos += QByteArray::number(primeiraPagina + 2 * i) + " 0 R ";
    objeto("<< /Type /Catalog /Pages 2 0 R >>");
    objeto("<< /Type /Pages /Kids [ " + filhos + "] /Count " + QByteArray::number(nPaginas) + " >>");
    // a data da criação em UTC, como o escritor do Qt a põe
    const QByteArray criacao =
        "(D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
    objeto("<< /Title " + TextoPdf(titulo) + " /Creator " + TextoPdf(QStringLiteral("Balvex")) + " /Producer " +
           TextoPdf(QStringLiteral("Balvex")) + " /CreationDate " + criacao + " >>");
    for (const auto& f : d->Fontes) {
        TArquivoFonte& a = *f->Arquivo;
        const int base = int(posicoes.size());
        if (a.VersaoPronta != a.Versao) {
            // a fonte primeiro: os componentes dos glifos compostos entram na lista
            const QByteArray fonte = FonteReduzida(a);
            a.Larguras = "0 [";
            for (const quint32 g : a.Originais) a.Larguras += ' ' + QByteArray::number(a.Mil(a.Avanco(int(g))));
            a.Larguras += " ]";
            const QByteArray fluxo = ComprimeFonte(fonte);
            a.ObjetoArquivo = "<< /Length " + QByteArray::number(fluxo.size()) + " /Length1 " +
                              QByteArray::number(fonte.size()) + " /Filter /FlateDecode >>\nstream\n" + fluxo +
                              "\nendstream";
            const QByteArray mapa = ComprimeFonte(MapaDeVolta(a));
            a.ObjetoMapa = "<< /Length " + QByteArray::number(mapa.size()) + " /Filter /FlateDecode >>\nstream\n" +
                           mapa + "\nendstream";
            a.VersaoPronta = a.Versao;
        }
        const QByteArray nome = '/' + a.NomePS;
        objeto("<< /Type /Font /Subtype /Type0 /BaseFont " + nome + " /Encoding /Identity-H /DescendantFonts [ " +
               QByteArray::number(base + 1) + " 0 R ] /ToUnicode " + QByteArray::number(base + 4) + " 0 R >>");
        objeto("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + nome +
               " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
               QByteArray::number(base + 2) + " 0 R /DW 0 /W [ " + a.Larguras + " ] /CIDToGIDMap /Identity >>");
        const int ascende = a.Mil(Le16s(a.Hhea, 4)), descende = a.Mil(Le16s(a.Hhea, 6));
        objeto("<< /Type /FontDescriptor /FontName " + nome + " /Flags 4 /FontBBox [ " +
               QByteArray::number(a.Mil(Le16s(a.Head, 36))) + ' ' + QByteArray::number(a.Mil(Le16s(a.Head, 38))) + ' ' +
               QByteArray::number(a.Mil(Le16s(a.Head, 40))) + ' ' + QByteArray::number(a.Mil(Le16s(a.Head, 42))) +
               " ] /ItalicAngle 0 /Ascent " + QByteArray::number(ascende) + " /Descent " +
               QByteArray::number(descende) + " /CapHeight " + QByteArray::number(ascende) + " /StemV 80 /FontFile2 " +
               QByteArray::number(base + 3) + " 0 R >>");
        objeto(a.ObjetoArquivo);
        objeto(a.ObjetoMapa);
    }
    for (const TDados::TImagem& imagem : d->Imagens)
        objeto(imagem.Dicionario +
               (imagem.Mascara ? " /SMask " + QByteArray::number(primeiraImagem + imagem.Mascara - 1) + " 0 R"
                               : QByteArray()) +
               " /Filter /FlateDecode /Length " + QByteArray::number(imagem.Fluxo.size()) + " >>\nstream\n" +
               imagem.Fluxo + "\nendstream");
    for (int i = 0; i < nPaginas; ++i) {
        const TPaginaPDF& p = d->Paginas[size_t(i)];
        QByteArray fontes, imagens;
        QList<int> numeros(p.Fontes.begin(), p.Fontes.end());
        std::sort(numeros.begin(), numeros.end());
        for (const int n : numeros)
            fontes += "/F" + QByteArray::number(n) + ' ' +
                      QByteArray::number(primeiraFonte + objetosFonte * (n - 1)) + " 0 R ";
        for (const int n : p.Imagens)
            imagens += "/Im" + QByteArray::number(n) + ' ' + QByteArray::number(primeiraImagem + n - 1) + " 0 R ";
        objeto("<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 " + N(p.Largura) + ' ' + N(p.Altura) +
               " ] /Resources << /ProcSet [ /PDF /Text /ImageB /ImageC ] /Font << " + fontes + ">> /XObject << " + imagens +
               ">> >> /Contents " + QByteArray::number(primeiraPagina + 2 * i + 1) + " 0 R >>");
        const QByteArray conteudo = Comprime(p.Conteudo);
        objeto("<< /Length " + QByteArray::number(conteudo.size()) + " /Filter /FlateDecode >>\nstream\n" + conteudo +
               "\nendstream");
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(qulonglong(posicoes.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < posicoes.size(); ++i)
        pdf += QByteArray::number(qlonglong(posicoes[i])).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(qulonglong(posicoes.size())) +
           " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
    return pdf;
}
