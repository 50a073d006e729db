// Relatórios em bandas: códigos de barras, modelo em arquivo, expressões,
// grupos, paginação com total de páginas e saída em PDF.
#include "platform/CodigoBarras.h"
#include "platform/Currency.h"
#include "platform/QRCode.h"
#include "platform/RelatorioBandas.h"
#include "platform/RelatorioPDF.h"
#include "tests/support/Ferramentas.h"
#include "tests/support/FolhaAnotada.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/VistaPDF.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <gtest/gtest.h>
#include <zlib.h>

namespace relatorio_bandas_test {

namespace {

QStandardItemModel* Dados(const QStringList& campos, const QList<QVariantList>& linhas, QObject* dono)
{
    auto* m = new QStandardItemModel(int(linhas.size()), int(campos.size()), dono);
    m->setHorizontalHeaderLabels(campos);
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < campos.size(); ++c) m->setData(m->index(r, c), linhas[r][c], Qt::EditRole);
    return m;
}

TObjetoRelatorio Texto(const QString& nome, const QString& texto, double x = 0, double largura = 80)
{
    TObjetoRelatorio o;
    o.Tipo = TTipoObjeto::Texto;
    o.Nome = nome;
    o.Texto = texto;
    o.X = x;
    o.Largura = largura;
    o.Altura = 5;
    return o;
}

TBandaRelatorio Banda(TTipoBanda tipo, double altura, std::vector<TObjetoRelatorio> objetos)
{
    TBandaRelatorio b;
    b.Tipo = tipo;
    b.Altura = altura;
    b.Objetos = std::move(objetos);
    if (tipo == TTipoBanda::Dados) b.DataSet = QStringLiteral("DataSet");
    return b;
}

// Textos preparados de uma página, na ordem.
QStringList Textos(const TPaginaPreparada& p)
{
    QStringList t;
    for (const TItemPreparado& i : p.Itens)
        if (i.Objeto.Tipo == TTipoObjeto::Texto) t << i.Texto;
    return t;
}

} // namespace

TEST(CodigoBarras, EAN13DigitoEModulos)
{
    EXPECT_EQ(DigitoEAN13("590123412345"), 7);
    EXPECT_EQ(DigitoEAN13("789100031550"), 7);
    EXPECT_EQ(DigitoEAN13("12345"), -1);
    QString final;
    const QVector<bool> m = ModulosEAN13("590123412345", true, &final);
    EXPECT_EQ(final, "5901234123457");
    ASSERT_EQ(m.size(), 95);
    // Guardas: 101 nas pontas e 01010 no meio.
    EXPECT_TRUE(m[0] && !m[1] && m[2]);
    EXPECT_TRUE(!m[45] && m[46] && !m[47] && m[48] && !m[49]);
    EXPECT_TRUE(m[92] && !m[93] && m[94]);
    // Mesmo código com 13 dígitos e o verificador certo, sem cálculo.
    EXPECT_EQ(ModulosEAN13("5901234123457", false), m);
    // Verificador errado, letras ou tamanho errado: nada.
    for (const char* ruim : {"5901234123450", "59012341234A", "123", ""})
        EXPECT_TRUE(ModulosEAN13(QString::fromLatin1(ruim), false).isEmpty()) << ruim;
}

TEST(CodigoBarras, Code128ConjuntosEVerificador)
{
    struct Caso {
        const char* texto;
        QVector<int> simbolos;
    } casos[] = {
        {"Wikipedia", {104, 55, 73, 75, 73, 80, 69, 68, 73, 65, 88, 106}},
        {"123456", {105, 12, 34, 56, (105 + 12 + 2 * 34 + 3 * 56) % 103, 106}},
        // Texto e depois 4 dígitos: troca para C.
        {"AB1234", {104, 33, 34, 99, 12, 34, (104 + 33 + 2 * 34 + 3 * 99 + 4 * 12 + 5 * 34) % 103, 106}},
        {"", {}},
    };
    for (const Caso& c : casos) EXPECT_EQ(SimbolosCode128(QString::fromLatin1(c.texto)), c.simbolos) << c.texto;
    EXPECT_TRUE(SimbolosCode128(QStringLiteral("ção")).isEmpty());
    for (int v = 0; v < 106; ++v) {
        int soma = 0;
        for (QChar c : LargurasSimboloCode128(v)) soma += c.digitValue();
        EXPECT_EQ(soma, 11) << v;
    }
    // 11 módulos por símbolo e 13 na parada.
    EXPECT_EQ(ModulosCode128(QStringLiteral("Wikipedia")).size(), 11 * 11 + 13);
}

TEST(CodigoBarras, QRCodeTemMatrizQuadrada)
{
    const auto m = MatrizQRCode("https://exemplo.com.br/?p=1");
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m.size(), m.front().size());
    EXPECT_TRUE(MatrizQRCode(QByteArray()).isEmpty());
}

// O QR code desenhado: cada módulo da matriz no seu lugar, a zona de silêncio
// de um módulo branca, quadrado e centrado na área; no PDF, a imagem dos
// módulos vai sem perdas (uma imagem em JPEG borraria as bordas dos módulos).
TEST(CodigoBarras, QRCodeDesenhadoModuloAModuloESemPerdasNoPDF)
{
    const QByteArray texto = "https://www.fazenda.sp.gov.br/nfce/qrcode?p=35260311222333000181650010000012341123456781|2|1|1|ABCDEF";
    const auto m = MatrizQRCode(texto);
    ASSERT_FALSE(m.isEmpty());
    const int n = int(m.size()), modulo = 6, lado = (n + 2) * modulo;
    // área mais larga que alta: o quadrado fica no meio da largura
    QImage img(lado + 40, lado, QImage::Format_RGB32);
    img.fill(Qt::red);
    {
        QPainter p(&img);
        ASSERT_TRUE(DesenhaQRCode(p, QRectF(0, 0, lado + 40, lado), texto));
    }
    auto escuro = [&](int mx, int my) { return qGray(img.pixel(20 + mx * modulo + modulo / 2, my * modulo + modulo / 2)) < 128; };
    for (int y = -1; y <= n; ++y)
        for (int x = -1; x <= n; ++x) {
            const bool esperado = x >= 0 && y >= 0 && x < n && y < n && m[y][x];
            ASSERT_EQ(escuro(x + 1, y + 1), esperado) << "módulo " << x << "," << y;
        }
    EXPECT_EQ(img.pixel(10, lado / 2), QColor(Qt::red).rgb());
    EXPECT_EQ(img.pixel(lado + 30, lado / 2), QColor(Qt::red).rgb());

    TRelatorioPreparado r;
    TPaginaPreparada pagina;
    TItemPreparado qr;
    qr.Objeto.Tipo = TTipoObjeto::QRCode;
    qr.Objeto.X = qr.Objeto.Y = 10;
    qr.Objeto.Largura = qr.Objeto.Altura = 36;
    qr.Texto = QString::fromUtf8(texto);
    pagina.Itens.push_back(qr);
    r.Paginas.push_back(pagina);
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    r.ExportaPDF(&pdf);
    EXPECT_TRUE(pdf.data().contains("/Subtype /Image"));
    EXPECT_FALSE(pdf.data().contains("/DCTDecode"));
}

// O QR code no PDF: a imagem vai do tamanho da matriz com a zona de silêncio,
// um bit por módulo (não uma imagem de cores que o escritor do PDF converte e
// examina a cada nota), e o que se vê do PDF é o mesmo: cada módulo preto ou
// branco no seu lugar, a zona de silêncio branca.
TEST(CodigoBarras, QRCodeNoPDFComUmBitPorModuloEOsModulosNoLugar)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("pdftoppm")));
    const QByteArray texto = "https://www.fazenda.sp.gov.br/nfce/qrcode?p=35260311222333000181650010000012341123456781|2|1|1|ABCDEF";
    const auto m = MatrizQRCode(texto);
    ASSERT_FALSE(m.isEmpty());
    const int n = int(m.size());
    TRelatorioPreparado r;
    TPaginaPreparada pagina;
    pagina.Largura = pagina.Altura = 60;
    TItemPreparado qr;
    qr.Objeto.Tipo = TTipoObjeto::QRCode;
    qr.Objeto.X = qr.Objeto.Y = 10;
    qr.Objeto.Largura = qr.Objeto.Altura = 36;
    qr.Texto = QString::fromUtf8(texto);
    pagina.Itens.push_back(qr);
    // um texto vermelho antes: a cor da caneta não passa para o QR code
    TItemPreparado aviso;
    aviso.Objeto.X = 10;
    aviso.Objeto.Y = 2;
    aviso.Objeto.Largura = 40;
    aviso.Objeto.Altura = 6;
    aviso.Objeto.Cor = Qt::red;
    aviso.Texto = QStringLiteral("NÃO ENVIADA");
    pagina.Itens.insert(pagina.Itens.begin(), aviso);
    r.Paginas.push_back(pagina);
    TPastaTemporaria pasta;
    const QString pdf = pasta.Arquivo("qr.pdf");
    r.ExportaPDF(pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray dados = f.readAll();
    EXPECT_EQ(dados.count("/Subtype /Image"), 1);
    const QRegularExpression reImagem(QStringLiteral("/Subtype /Image[^>]*/Width (\\d+)[^>]*/Height (\\d+)[^>]*/BitsPerComponent (\\d+)"));
    const auto imagem = reImagem.match(QString::fromLatin1(dados));
    ASSERT_TRUE(imagem.hasMatch()) << dados.left(3000).toStdString();
    EXPECT_EQ(imagem.captured(1).toInt(), n + 2);
    EXPECT_EQ(imagem.captured(2).toInt(), n + 2);
    EXPECT_EQ(imagem.captured(3).toInt(), 1);

    // a página vista a 600 pontos por polegada
    QProcess ppm;
    ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-gray"),
                                              QStringLiteral("-singlefile"), pdf, pasta.Arquivo("qr")});
    ASSERT_TRUE(ppm.waitForFinished(60000));
    const QImage vista(pasta.Arquivo("qr.pgm"));
    ASSERT_FALSE(vista.isNull());
    const double modulo = 36.0 / (n + 2);
    auto nivel = [&](double xmm, double ymm) { return qGray(vista.pixel(int(xmm / 25.4 * 600), int(ymm / 25.4 * 600))); };
    for (int y = -1; y <= n; ++y)
        for (int x = -1; x <= n; ++x) {
            const bool escuro = x >= 0 && y >= 0 && x < n && y < n && m[y][x];
            const int g = nivel(10 + (x + 1.5) * modulo, 10 + (y + 1.5) * modulo);
            ASSERT_EQ(g, escuro ? 0 : 255) << "módulo " << x << "," << y;
        }
    // fora do quadrado do QR code, o papel
    EXPECT_EQ(nivel(5, 30), 255);
    EXPECT_EQ(nivel(50, 30), 255);
}

// O PDF escrito pelo programa (textos alinhados, cortados, quebrados,
// inclinados, sublinhados, coloridos e com fundo e bordas; linhas, retângulos, QR code e
// imagem com transparência; duas páginas de tamanhos diferentes) se vê como o
// do escritor do Qt: cada página igual a um ponto em 300 por polegada, o
// mesmo texto e as mesmas fontes. Uma página com o que ele não escreve (o
// código de barras) vai inteira pelo escritor do Qt.
TEST(RelatorioSaida, PDFDoProgramaSeVeComoODoEscritorDoQt)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("pdftoppm")));
    auto texto = [](const QString& t, double x, double y, double largura, double altura) {
        TItemPreparado i;
        i.Objeto.X = x;
        i.Objeto.Y = y;
        i.Objeto.Largura = largura;
        i.Objeto.Altura = altura;
        i.Texto = t;
        return i;
    };
    TRelatorioPreparado r;
    TPaginaPreparada p1;
    p1.Largura = 80;
    p1.Altura = 120;
    p1.Itens.push_back(texto(QStringLiteral("À esquerda: ção ÇÃO"), 5, 5, 70, 6));
    TItemPreparado centro = texto(QStringLiteral("NO CENTRO, NEGRITO"), 5, 12, 70, 6);
    centro.Objeto.Alinhamento = TAlinhamento::Centro;
    centro.Objeto.Fonte.Negrito = true;
    centro.Objeto.Fundo = QColor(220, 220, 220);
    centro.Objeto.Bordas = QStringLiteral("ETDB");
    p1.Itens.push_back(centro);
    TItemPreparado direita = texto(QStringLiteral("R$ 1.234,56"), 5, 19, 70, 6);
    direita.Objeto.Alinhamento = TAlinhamento::Direita;
    direita.Objeto.Cor = Qt::red;
    direita.Objeto.Fonte.Nome = QStringLiteral("Lucida Console");
    p1.Itens.push_back(direita);
    TItemPreparado sublinhado = texto(QStringLiteral("Forma de Pagamento"), 5, 90, 70, 5);
    sublinhado.Objeto.Fonte.Sublinhado = true;
    p1.Itens.push_back(sublinhado);
    p1.Itens.push_back(texto(QStringLiteral("UM TEXTO MUITO COMPRIDO QUE PASSA DO QUADRO E É CORTADO"), 5, 26, 30, 5));
    TItemPreparado quebra = texto(QStringLiteral("Um texto que quebra em várias linhas dentro do quadro estreito"), 5, 33, 35, 20);
    quebra.Objeto.Quebra = true;
    p1.Itens.push_back(quebra);
    TItemPreparado inclinado = texto(QStringLiteral("Inclinado"), 42, 33, 33, 6);
    inclinado.Objeto.Inclinacao = 0.2;
    inclinado.Objeto.Fonte.Tamanho = 12;
    p1.Itens.push_back(inclinado);
    TItemPreparado linha;
    linha.Objeto.Tipo = TTipoObjeto::Linha;
    linha.Objeto.X = 5;
    linha.Objeto.Y = 56;
    linha.Objeto.Largura = 70;
    linha.Objeto.Espessura = 0.5;
    p1.Itens.push_back(linha);
    TItemPreparado ret;
    ret.Objeto.Tipo = TTipoObjeto::Retangulo;
    ret.Objeto.X = 42;
    ret.Objeto.Y = 60;
    ret.Objeto.Largura = ret.Objeto.Altura = 30;
    ret.Objeto.Fundo = QColor(60, 60, 200);
    p1.Itens.push_back(ret);
    TItemPreparado qr;
    qr.Objeto.Tipo = TTipoObjeto::QRCode;
    qr.Objeto.X = 5;
    qr.Objeto.Y = 60;
    qr.Objeto.Largura = qr.Objeto.Altura = 30;
    qr.Texto = QStringLiteral("https://www.fazenda.sp.gov.br/nfce/qrcode?p=35260311222333000181650010000012341123456781|2|1|1|ABCDEF");
    p1.Itens.push_back(qr);
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    for (int y = 4; y < 16; ++y)
        for (int x = 0; x < 40; ++x) logo.setPixelColor(x, y, x < 20 ? QColor(Qt::black) : QColor(200, 30, 30, 128));
    TItemPreparado imagem;
    imagem.Objeto.Tipo = TTipoObjeto::Imagem;
    imagem.Objeto.X = 5;
    imagem.Objeto.Y = 95;
    imagem.Objeto.Largura = 70;
    imagem.Objeto.Altura = 20;
    imagem.Valor = logo;
    p1.Itens.push_back(imagem);
    TPaginaPreparada p2;
    p2.Largura = 150;
    p2.Altura = 100;
    p2.Itens.push_back(texto(QStringLiteral("Segunda página, deitada"), 10, 10, 130, 8));
    r.Paginas = {p1, p2};

    TPastaTemporaria pasta;
    auto pdf = [&](const TRelatorioPreparado& rel, bool peloQt, const QString& nome) {
        PDFSoPeloEscritorDoQt = peloQt;
        const QString arquivo = pasta.Arquivo(nome);
        rel.ExportaPDF(arquivo);
        PDFSoPeloEscritorDoQt = false;
        return arquivo;
    };
    const quint64 antes = PDFsPeloEscritorDoQt();
    const QString doPrograma = pdf(r, false, QStringLiteral("programa.pdf"));
    EXPECT_EQ(PDFsPeloEscritorDoQt(), antes);
    const QString doQt = pdf(r, true, QStringLiteral("qt.pdf"));
    EXPECT_EQ(PDFsPeloEscritorDoQt(), antes + 1);
    for (int pagina = 1; pagina <= 2; ++pagina) {
        SCOPED_TRACE(pagina);
        const TVistaPDF programa = VistaPDF(doPrograma, pagina), qt = VistaPDF(doQt, pagina);
        ASSERT_FALSE(qt.Pagina.isNull());
        ASSERT_EQ(programa.Pagina.size(), qt.Pagina.size());
        EXPECT_EQ(EscurosSemPar(programa.Pagina, qt.Pagina), 0);
        EXPECT_EQ(EscurosSemPar(qt.Pagina, programa.Pagina), 0);
        EXPECT_EQ(programa.Texto, qt.Texto);
        EXPECT_TRUE(programa.Texto.contains(QStringLiteral("Segunda página, deitada")));
        EXPECT_EQ(programa.Fontes, qt.Fontes);
    }

    TItemPreparado barras;
    barras.Objeto.Tipo = TTipoObjeto::CodigoBarras;
    barras.Objeto.X = barras.Objeto.Y = 5;
    barras.Objeto.Largura = 60;
    barras.Objeto.Altura = 15;
    barras.Texto = QStringLiteral("35260311222333000181650010000012341123456781");
    r.Paginas[1].Itens.push_back(barras);
    pdf(r, false, QStringLiteral("barras.pdf"));
    EXPECT_EQ(PDFsPeloEscritorDoQt(), antes + 2);
}

// Texto inclinado (o itálico desenhado com a face reta): cada linha sai com a
// fonte reta, inclinada em torno da sua linha de base, que fica onde estaria
// o texto reto.
TEST(RelatorioSaida, TextoInclinadoNaLinhaDeBaseComAFaceReta)
{
    TItemPreparado item;
    item.Objeto.Tipo = TTipoObjeto::Texto;
    item.Objeto.X = 20;
    item.Objeto.Y = 30;
    item.Objeto.Largura = 60;
    item.Objeto.Altura = 12;
    item.Objeto.Quebra = true;
    item.Objeto.Alinhamento = TAlinhamento::Direita;
    item.Objeto.Fonte.Tamanho = 8;
    item.Objeto.Fonte.Negrito = true;
    item.Texto = QStringLiteral("Balvex\nSistema de Gestão");
    auto desenha = [](const TItemPreparado& i) {
        TRelatorioPreparado r;
        TPaginaPreparada p;
        p.Itens.push_back(i);
        r.Paginas.push_back(p);
        TFolhaAnotada folha;
        QPainter pintor(&folha);
        r.DesenhaPagina(pintor, 0);
        pintor.end();
        return folha.Motor.Textos;
    };
    const std::vector<TTextoAnotado> reto = desenha(item);
    item.Objeto.Inclinacao = 0.2126;
    const std::vector<TTextoAnotado> inclinado = desenha(item);
    ASSERT_EQ(reto.size(), 2u);
    ASSERT_EQ(inclinado.size(), reto.size());
    for (size_t i = 0; i < reto.size(); ++i) {
        EXPECT_EQ(inclinado[i].Texto, reto[i].Texto);
        // pontos de 600 por polegada: um centésimo é nada
        EXPECT_NEAR(inclinado[i].Base.x(), reto[i].Base.x(), 0.01);
        EXPECT_NEAR(inclinado[i].Base.y(), reto[i].Base.y(), 0.01);
        EXPECT_NEAR(reto[i].Transformacao.m21(), 0, 1e-9);
        // o alto das letras vai para a direita: x' = x + 0,2126 * (base - y)
        EXPECT_NEAR(inclinado[i].Transformacao.m21() / inclinado[i].Transformacao.m22(), -0.2126, 1e-9);
        EXPECT_FALSE(inclinado[i].Cortado);
    }
}

TEST(RelatorioModelo, GravaELeDeVoltaOArquivo)
{
    TPastaTemporaria pasta;
    TModeloRelatorio m;
    m.Titulo = QStringLiteral("Teste");
    TPaginaModelo p;
    p.Largura = 297;
    p.Altura = 210;
    p.MargemTopo = 7.5;
    TObjetoRelatorio barras;
    barras.Tipo = TTipoObjeto::CodigoBarras;
    barras.Texto = QStringLiteral("[CODIGO]");
    barras.Simbologia = QStringLiteral("EAN13");
    barras.Largura = 40;
    TObjetoRelatorio forma;
    forma.Tipo = TTipoObjeto::Forma;
    forma.Nome = QStringLiteral("ShapeZebra");
    forma.Forma = TFormaObjeto::Elipse;
    forma.Fundo = QColor(0xF0, 0xF0, 0xF0);
    TObjetoRelatorio texto = Texto(QStringLiteral("Memo1"), QStringLiteral("Olá [NOME]"));
    texto.Alinhamento = TAlinhamento::Direita;
    texto.Quebra = true;
    texto.Fonte.Negrito = true;
    p.Bandas.push_back(Banda(TTipoBanda::Dados, 6, {forma, texto, barras}));
    m.Paginas.push_back(p);

    const QString arquivo = pasta.Arquivo("t.lrf");
    m.GravaArquivo(arquivo);
    const TModeloRelatorio lido = TModeloRelatorio::CarregaArquivo(arquivo);
    EXPECT_EQ(lido.ParaTexto(), m.ParaTexto());
    ASSERT_EQ(lido.Paginas.size(), 1u);
    const TBandaRelatorio& b = lido.Paginas[0].Bandas.at(0);
    EXPECT_EQ(b.DataSet, "DataSet");
    EXPECT_EQ(b.Objetos.at(0).Nome, "ShapeZebra");
    EXPECT_EQ(b.Objetos.at(0).Forma, TFormaObjeto::Elipse);
    EXPECT_EQ(b.Objetos.at(1).Alinhamento, TAlinhamento::Direita);
    EXPECT_TRUE(b.Objetos.at(1).Fonte.Negrito);
    EXPECT_EQ(b.Objetos.at(2).Simbologia, "EAN13");
}

TEST(RelatorioModelo, ArquivoAusenteOuInvalidoLanca)
{
    TPastaTemporaria pasta;
    EXPECT_THROW(TModeloRelatorio::CarregaArquivo(pasta.Arquivo("nao_existe.lrf")), ERelatorio);
    struct Caso {
        const char* nome;
        QByteArray texto;
    } casos[] = {
        {"nao e json", "<?xml version=\"1.0\"?><x/>"},
        {"outro formato", R"({"formato":"outro","paginas":[]})"},
        {"banda desconhecida", R"({"formato":"balvex-relatorio","paginas":[{"bandas":[{"tipo":"xx"}]}]})"},
        {"objeto desconhecido",
         R"({"formato":"balvex-relatorio","paginas":[{"bandas":[{"tipo":"dados","objetos":[{"tipo":"xx"}]}]}]})"},
        {"cor invalida",
         R"({"formato":"balvex-relatorio","paginas":[{"bandas":[{"tipo":"dados","objetos":[{"tipo":"texto","cor":"azulado"}]}]}]})"},
    };
    for (const Caso& c : casos) {
        pasta.Grava("r.lrf", c.texto);
        EXPECT_THROW(TModeloRelatorio::CarregaArquivo(pasta.Arquivo("r.lrf")), ERelatorio) << c.nome;
    }
}

TEST(RelatorioExpressoes, FormatosBrasileiros)
{
    struct Caso {
        QVariant valor;
        const char* formato;
        const char* esperado;
    } casos[] = {
        {QVariant::fromValue(Currency::DeBruto(12345678)), "", "1.234,57"},
        {QVariant::fromValue(Currency::DeBruto(12345678)), "valor4", "1.234,5678"},
        {QVariant::fromValue(Currency::DeBruto(12345678)), "moeda", "R$ 1.234,57"},
        {QVariant(1234.5), "", "1.234,50"},
        {QVariant(QStringLiteral("1234.5")), "valor", "1.234,50"},
        {QVariant(-1234567), "valor0", "-1.234.567"},
        {QVariant(QDate(2024, 3, 5)), "", "05/03/2024"},
        {QVariant(QTime(7, 8, 9)), "", "07:08:09"},
        {QVariant(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), "data", "05/03/2024"},
        {QVariant(QStringLiteral("abc")), "maiusculas", "ABC"},
        {QVariant(), "moeda", "R$ 0,00"},
        {QVariant(true), "", "SIM"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormataValorRelatorio(c.valor, QString::fromLatin1(c.formato)), QString::fromUtf8(c.esperado))
            << c.esperado;
}

TEST(RelatorioPreparacao, GruposSomasEContagens)
{
    QObject dono;
    auto* dados = Dados({"GRUPO", "NOME", "VALOR"},
                        {{"A", "um", QVariant::fromValue(Currency(10))},
                         {"A", "dois", QVariant::fromValue(Currency::DeBruto(25000))},
                         {"B", "três", QVariant::fromValue(Currency(1))}},
                        &dono);
    TRelatorio r;
    TPaginaModelo p;
    TBandaRelatorio g = Banda(TTipoBanda::CabecalhoGrupo, 5, {Texto("G", "Grupo [GRUPO]")});
    g.Condicao = QStringLiteral("[GRUPO]");
    p.Bandas.push_back(g);
    p.Bandas.push_back(Banda(TTipoBanda::Dados, 5, {Texto("D", "[LINHA] [DataSet.NOME] [VALOR:valor]")}));
    p.Bandas.push_back(Banda(TTipoBanda::RodapeGrupo, 5, {Texto("R", "Soma [SOMA(VALOR):valor] em [CONTAGEM]")}));
    p.Bandas.push_back(Banda(TTipoBanda::Sumario, 5, {Texto("S", "Total [SOMA(VALOR):moeda] [DESCONHECIDO][[x]")}));
    r.Modelo.Paginas.push_back(p);
    r.DefineDados(QStringLiteral("DataSet"), dados);
    const TRelatorioPreparado pr = r.Prepara();
    ASSERT_EQ(pr.TotalPaginas(), 1);
    EXPECT_EQ(Textos(pr.Paginas[0]), (QStringList{"Grupo A", "1 um 10,00", "2 dois 2,50", "Soma 12,50 em 2", "Grupo B",
                                                  "3 três 1,00", "Soma 1,00 em 1", "Total R$ 13,50 [x]"}));
}

TEST(RelatorioPreparacao, GanchosMudamObjetosEEscondemBandas)
{
    QObject dono;
    auto* dados = Dados({"NOME"}, {{"a"}, {"b"}, {"c"}}, &dono);
    TRelatorio r;
    TPaginaModelo p;
    p.Bandas.push_back(Banda(TTipoBanda::Titulo, 5, {Texto("T", "titulo")}));
    p.Bandas.push_back(Banda(TTipoBanda::Dados, 5, {Texto("D", "[NOME]")}));
    r.Modelo.Paginas.push_back(p);
    r.DefineDados(QStringLiteral("DataSet"), dados);
    int entradas = 0;
    r.AoEntrarObjeto = [&](TObjetoRelatorio& o, TRelatorio& rel) {
        ++entradas;
        if (o.Nome == QLatin1String("D")) o.Texto = QStringLiteral("<") + rel.Avalia(QStringLiteral("[NOME]")) + QStringLiteral(">");
    };
    r.AntesDaBanda = [](TBandaRelatorio& b, bool& imprime, TRelatorio&) { imprime = b.Tipo != TTipoBanda::Titulo; };
    const TRelatorioPreparado pr = r.Prepara();
    EXPECT_EQ(Textos(pr.Paginas.at(0)), (QStringList{"<a>", "<b>", "<c>"}));
    EXPECT_EQ(entradas, 3);
}

TEST(RelatorioPreparacao, QuebraPaginasETotalDePaginasNoPDF)
{
    TPastaTemporaria pasta;
    QObject dono;
    QList<QVariantList> linhas;
    for (int i = 1; i <= 50; ++i) linhas.push_back({QStringLiteral("Item %1").arg(i)});
    auto* dados = Dados({"NOME"}, linhas, &dono);
    TRelatorio r;
    TPaginaModelo p;
    p.Largura = 100;
    p.Altura = 100;
    p.Bandas.push_back(Banda(TTipoBanda::CabecalhoPagina, 8, {Texto("H", "Cabecalho")}));
    p.Bandas.push_back(Banda(TTipoBanda::Dados, 5, {Texto("D", "[NOME]")}));
    p.Bandas.push_back(Banda(TTipoBanda::RodapePagina, 6, {Texto("F", "Pagina [PAGINA] de [TOTAL_PAGINAS]")}));
    r.Modelo.Paginas.push_back(p);
    r.DefineDados(QStringLiteral("DataSet"), dados);
    const TRelatorioPreparado pr = r.Prepara();
    // Corpo: 100 - 10 - 10 - 8 (cabeçalho) - 6 (rodapé) = 66 mm: 13 linhas por página.
    ASSERT_EQ(pr.TotalPaginas(), 4);
    EXPECT_EQ(Textos(pr.Paginas[0]).mid(1, 13).first(), "Item 1");
    EXPECT_EQ(Textos(pr.Paginas[1]).at(1), "Item 14");
    // Nenhum item sai abaixo da área do rodapé.
    for (const TPaginaPreparada& pg : pr.Paginas)
        for (const TItemPreparado& i : pg.Itens)
            if (i.Objeto.Nome == QLatin1String("D")) {
                EXPECT_LE(i.Objeto.Y + i.Objeto.Altura, 100 - 10 - 6 + 1e-9);
            }

    const QString pdf = pasta.Arquivo("paginas.pdf");
    pr.ExportaPDF(pdf);
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(20000));
    const QString saida = QString::fromUtf8(texto.readAllStandardOutput());
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(saida.contains(QStringLiteral("Pagina %1 de 4").arg(i))) << i;
    EXPECT_TRUE(saida.contains(QStringLiteral("Item 50")));
}

TEST(RelatorioPreparacao, TextoQueQuebraEsticaABanda)
{
    QObject dono;
    auto* dados = Dados({"NOME"}, {{QString(300, QLatin1Char('x')).replace(QStringLiteral("xxxxx"), QStringLiteral("xxxx "))}, {"curto"}}, &dono);
    TRelatorio r;
    TPaginaModelo p;
    TObjetoRelatorio t = Texto("D", "[NOME]", 0, 40);
    t.Quebra = true;
    t.Estica = true;
    TObjetoRelatorio fundo;
    fundo.Tipo = TTipoObjeto::Forma;
    fundo.Largura = 40;
    fundo.Altura = 5;
    fundo.Estica = true;
    p.Bandas.push_back(Banda(TTipoBanda::Dados, 5, {fundo, t}));
    r.Modelo.Paginas.push_back(p);
    r.DefineDados(QStringLiteral("DataSet"), dados);
    const TRelatorioPreparado pr = r.Prepara();
    const auto& itens = pr.Paginas.at(0).Itens;
    ASSERT_EQ(itens.size(), 4u);
    EXPECT_GT(itens[1].Objeto.Altura, 15);                       // várias linhas
    EXPECT_DOUBLE_EQ(itens[0].Objeto.Altura, itens[1].Objeto.Altura); // o fundo acompanha
    EXPECT_NEAR(itens[2].Objeto.Y, itens[1].Objeto.Y + itens[1].Objeto.Altura, 1e-9);
    EXPECT_DOUBLE_EQ(itens[3].Objeto.Altura, 5);
}

TEST(RelatorioSaida, PDFParaFluxoEDestinoInvalido)
{
    TRelatorio r;
    TPaginaModelo p;
    TObjetoRelatorio qr;
    qr.Tipo = TTipoObjeto::QRCode;
    qr.Texto = QStringLiteral("abc");
    qr.Largura = qr.Altura = 20;
    p.Bandas.push_back(Banda(TTipoBanda::Titulo, 25, {qr}));
    r.Modelo.Paginas.push_back(p);
    const TRelatorioPreparado pr = r.Prepara();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pr.ExportaPDF(&buffer);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_THROW(pr.ExportaPDF(QStringLiteral("/nao/existe/x.pdf")), ERelatorio);
    // O QR code aparece na imagem da página (pixels escuros dentro do quadro).
    const QImage img = pr.ImagemPagina(0, 100);
    int escuros = 0;
    for (int y = 40; y < 118; ++y)
        for (int x = 40; x < 118; ++x) escuros += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(escuros, 500);
}

// Cada DANFCe leva as suas fontes reduzidas, comprimidas a cada venda: o
// nível mais rápido do zlib custa um terço do padrão e o arquivo cresce pouco
// (o cabeçalho zlib de cada fluxo diz o nível: 0x78 0x01).
TEST(RelatorioSaida, PDFDoProgramaComprimeOsFluxosNoNivelMaisRapido)
{
    TRelatorio r;
    TPaginaModelo p;
    TObjetoRelatorio qr;
    qr.Tipo = TTipoObjeto::QRCode;
    qr.Texto = QStringLiteral("abc");
    qr.Largura = qr.Altura = 20;
    qr.Y = 10;
    p.Bandas.push_back(Banda(TTipoBanda::Titulo, 40, {Texto(QStringLiteral("t"), QStringLiteral("Cupom 123 ÁÉ")), qr}));
    r.Modelo.Paginas.push_back(p);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    r.Prepara().ExportaPDF(&buffer);
    int fluxos = 0;
    for (qsizetype i = bytes.indexOf("/FlateDecode"); i >= 0; i = bytes.indexOf("/FlateDecode", i + 1)) {
        const qsizetype ini = bytes.indexOf("stream\n", i) + 7;
        ASSERT_GT(ini, 7);
        ++fluxos;
        EXPECT_EQ(quint8(bytes[ini]), 0x78u) << "fluxo " << fluxos;
        EXPECT_EQ(quint8(bytes[ini + 1]) & 0xC0u, 0u) << "fluxo " << fluxos; // FLEVEL 0: o mais rápido
    }
    EXPECT_GE(fluxos, 4); // a página, a imagem do QR e a fonte com o seu mapa
}

// PDF pelo escritor do programa de uma página com um texto (e, se pedido, um
// QR code).
QByteArray PDFDoTexto(const QString& texto, bool comQR = false)
{
    TRelatorio r;
    TPaginaModelo p;
    std::vector<TObjetoRelatorio> objetos{Texto(QStringLiteral("t"), texto)};
    if (comQR) {
        TObjetoRelatorio qr;
        qr.Tipo = TTipoObjeto::QRCode;
        qr.Texto = texto;
        qr.Largura = qr.Altura = 20;
        qr.Y = 10;
        objetos.push_back(qr);
    }
    p.Bandas.push_back(Banda(TTipoBanda::Titulo, 40, objetos));
    r.Modelo.Paginas.push_back(p);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    r.Prepara().ExportaPDF(&buffer);
    return bytes;
}

// O DANFCe de cada venda usa quase sempre os mesmos glifos: a fonte reduzida
// e o mapa dos caracteres iguais aos de um documento anterior não são
// comprimidos de novo, e o arquivo sai com os mesmos fluxos; um texto com
// outros glifos faz fonte nova.
TEST(RelatorioSaida, PDFDoProgramaNaoComprimeDeNovoAMesmaFonteReduzida)
{
    auto pdf = [](const QString& texto) { return PDFDoTexto(texto); };
    // do primeiro objeto de fonte em diante (a data da criação vem antes)
    auto fontes = [](const QByteArray& b) { return b.mid(b.indexOf("/Type /Font")); };
    const QString texto = QStringLiteral("Cupom 123 ÁÉ");
    const QByteArray primeiro = pdf(texto);
    const quint64 antes = TEscritorPDF::FontesComprimidas();
    const QByteArray segundo = pdf(texto);
    EXPECT_EQ(TEscritorPDF::FontesComprimidas(), antes);
    EXPECT_TRUE(segundo.contains("/FontFile2"));
    EXPECT_EQ(fontes(segundo), fontes(primeiro));

    const QByteArray outro = pdf(texto + QStringLiteral(" xyzw"));
    EXPECT_EQ(TEscritorPDF::FontesComprimidas(), antes + 2); // a fonte e o mapa
    EXPECT_NE(fontes(outro), fontes(primeiro));
}


// O DANFCe de cada venda traz outros dígitos, valores, chave e nomes, em
// outra ordem: a fonte reduzida de um documento é a mesma do anterior (já
// comprimida) enquanto não aparece glifo novo; um glifo novo faz a fonte de
// novo, e um documento depois dele, com os glifos de antes, continua com o
// texto pesquisável e a fonte embutida.
TEST(RelatorioSaida, PDFDoProgramaLevaAMesmaFonteReduzidaEmOutraVenda)
{
    // o fluxo do arquivo da fonte
    auto fonte = [](const QByteArray& b) {
        const qsizetype i = b.indexOf("/Length1");
        return i < 0 ? QByteArray() : b.mid(i, b.indexOf("endstream", i) - i);
    };
    TPastaTemporaria pasta;
    auto texto = [&](const QByteArray& b) {
        pasta.Grava(QStringLiteral("v.pdf"), b);
        const TVistaPDF vista = VistaPDF(pasta.Arquivo(QStringLiteral("v.pdf")));
        EXPECT_EQ(vista.Fontes.size(), 1) << vista.Fontes.join(QLatin1Char('\n')).toStdString();
        // embutida e com o mapa dos caracteres
        for (const QString& f : vista.Fontes)
            EXPECT_TRUE(f.contains(QRegularExpression(QStringLiteral(" yes (yes|no) yes$")))) << f.toStdString();
        return vista.Texto.simplified();
    };
    const QString primeira = QStringLiteral("Venda 1234 total R$ 5,60 Pão");
    const QByteArray primeiro = PDFDoTexto(primeira);
    const quint64 antes = TEscritorPDF::FontesComprimidas();
    const QString segunda = QStringLiteral("Pão R$ 65,01 total Venda 4321");
    const QByteArray segundo = PDFDoTexto(segunda);
    EXPECT_EQ(TEscritorPDF::FontesComprimidas(), antes);
    ASSERT_FALSE(fonte(segundo).isEmpty());
    EXPECT_EQ(fonte(segundo), fonte(primeiro));
    EXPECT_EQ(texto(segundo), segunda);

    const QString terceira = QStringLiteral("Kiwi 7 Wxyz");
    const QByteArray terceiro = PDFDoTexto(terceira);
    EXPECT_EQ(TEscritorPDF::FontesComprimidas(), antes + 2); // a fonte e o mapa
    EXPECT_EQ(texto(terceiro), terceira);
    const QByteArray quarto = PDFDoTexto(segunda);
    EXPECT_EQ(TEscritorPDF::FontesComprimidas(), antes + 2);
    EXPECT_EQ(texto(quarto), segunda);
}

// Os fluxos do PDF (a página, as imagens, a fonte) saem do mesmo compressor
// da thread, recomeçado a cada fluxo: as tabelas do zlib não são montadas de
// novo para cada fluxo pequeno, e cada fluxo é o mesmo que o qCompress no
// nível mais rápido dá.
TEST(RelatorioSaida, PDFDoProgramaNaoMontaOCompressorACadaFluxo)
{
    PDFDoTexto(QStringLiteral("a"), true);
    const quint64 antes = TEscritorPDF::CompressoresIniciados();
    const QByteArray bytes = PDFDoTexto(QStringLiteral("Cupom 987 ÇÃ"), true) + PDFDoTexto(QStringLiteral("Nota 6"), true);
    EXPECT_EQ(TEscritorPDF::CompressoresIniciados(), antes);
    int fluxos = 0;
    for (qsizetype i = bytes.indexOf("/FlateDecode"); i >= 0; i = bytes.indexOf("/FlateDecode", i + 1)) {
        const qsizetype ini = bytes.indexOf("stream\n", i) + 7;
        const qsizetype fim = bytes.indexOf("\nendstream", ini);
        ASSERT_GT(ini, 7);
        ASSERT_GT(fim, ini);
        const QByteArray fluxo = bytes.mid(ini, fim - ini);
        QByteArray dados(4 << 20, Qt::Uninitialized);
        uLongf tamanho = uLongf(dados.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(dados.data()), &tamanho,
                      reinterpret_cast<const Bytef*>(fluxo.constData()), uLong(fluxo.size())),
            Z_OK)
            << "fluxo " << fluxos;
        dados.truncate(qsizetype(tamanho));
        EXPECT_EQ(fluxo, qCompress(dados, 1).mid(4)) << "fluxo " << fluxos;
        ++fluxos;
    }
    EXPECT_GE(fluxos, 8); // em cada PDF a página, a imagem do QR e a fonte com o seu mapa
}

// Banda de dados em colunas (folhas de etiquetas): os registros vão lado a
// lado, a banda desce quando a fileira enche, a página quebra pela fileira
// inteira, o sumário vem depois da última fileira e as colunas sobrevivem à
// gravação do modelo.
TEST(RelatorioPreparacao, DadosEmColunasEnchemAFileiraAntesDeDescer)
{
    QObject dono;
    QList<QVariantList> linhas;
    for (int i = 1; i <= 13; ++i) linhas.push_back({QStringLiteral("E%1").arg(i)});
    auto* dados = Dados({"NOME"}, linhas, &dono);
    TPaginaModelo p;
    p.Largura = 100;
    p.Altura = 55; // corpo de 35 mm: três fileiras de 10 mm e o sumário de 5
    TBandaRelatorio b = Banda(TTipoBanda::Dados, 10, {Texto("D", "[NOME]", 1, 20)});
    b.Colunas = 4;
    p.Bandas.push_back(b);
    p.Bandas.push_back(Banda(TTipoBanda::Sumario, 5, {Texto("S", "[CONTAGEM] etiquetas")}));
    struct TCaso {
        double largura; // 0: a largura útil dividida pelas colunas (80 / 4)
        double passo;
    };
    for (const TCaso c : {TCaso{0, 20}, TCaso{22.5, 22.5}}) {
        SCOPED_TRACE(c.largura);
        TRelatorio r;
        r.Modelo.Paginas.push_back(p);
        r.Modelo.Paginas[0].Bandas[0].LarguraColuna = c.largura;
        r.Modelo = TModeloRelatorio::DeTexto(r.Modelo.ParaTexto()); // colunas gravadas e lidas de volta
        ASSERT_EQ(r.Modelo.Paginas[0].Bandas[0].Colunas, 4);
        r.DefineDados(QStringLiteral("DataSet"), dados);
        const TRelatorioPreparado pr = r.Prepara();
        ASSERT_EQ(pr.TotalPaginas(), 2);
        const auto& p1 = pr.Paginas[0].Itens;
        ASSERT_EQ(p1.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(p1[size_t(i)].Texto, QStringLiteral("E%1").arg(i + 1));
            EXPECT_NEAR(p1[size_t(i)].Objeto.X, 10 + 1 + (i % 4) * c.passo, 1e-9) << i;
            EXPECT_NEAR(p1[size_t(i)].Objeto.Y, 10 + (i / 4) * 10.0, 1e-9) << i;
        }
        // A quarta fileira não cabe: vai inteira para a página 2, e o sumário logo abaixo dela.
        const auto& p2 = pr.Paginas[1].Itens;
        ASSERT_EQ(p2.size(), 2u);
        EXPECT_EQ(p2[0].Texto, QStringLiteral("E13"));
        EXPECT_NEAR(p2[0].Objeto.X, 11, 1e-9);
        EXPECT_NEAR(p2[0].Objeto.Y, 10, 1e-9);
        EXPECT_EQ(p2[1].Texto, QStringLiteral("13 etiquetas"));
        EXPECT_NEAR(p2[1].Objeto.Y, 20, 1e-9);
    }
}

}  // namespace relatorio_bandas_test
