// Impressão de relatórios pelo modelo da pasta report: zebra, centralização
// do código de barras e ajustes em milímetros, conferidos nos pixels do PDF
// (pdftoppm); modelo ausente; o modelo da auditoria que o programa traz.
#include "widgets/QuorRelatorio.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/SemImpressora.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <cmath>

namespace relatorio_impressao_test {

namespace {

// Página 100 x 80 mm, margens 10; título de 20 mm com uma marca preta de
// 10 x 5 mm no canto e um EAN-13 num quadro de 60 mm; dados de 6 mm com a
// forma "ShapeZebra" de 80 mm e o nome.
const char* const kModeloZebra = R"({
  "formato": "balvex-relatorio", "versao": 1,
  "paginas": [{ "largura": 100, "altura": 80,
    "margens": {"esquerda": 10, "direita": 10, "topo": 10, "base": 5},
    "bandas": [
      {"tipo": "titulo", "altura": 20, "objetos": [
        {"tipo": "retangulo", "nome": "Marca", "x": 0, "y": 0, "largura": 10, "altura": 5, "fundo": "#000000"},
        {"tipo": "codigo_barras", "nome": "Barras", "x": 0, "y": 8, "largura": 60, "altura": 10,
         "simbologia": "EAN13", "digito": true, "texto": "[CODIGO]"}]},
      {"tipo": "dados", "dataset": "DataSet", "altura": 6, "objetos": [
        {"tipo": "forma", "nome": "ShapeZebra", "forma": "retangulo", "x": 0, "y": 0, "largura": 80, "altura": 6,
         "espessura": 0, "fundo": "#FFFFFF"},
        {"tipo": "texto", "x": 1, "y": 0, "largura": 40, "altura": 6, "texto": "[NOME]"}]}
    ]}]})";

constexpr double kDpi = 254; // 10 pontos por milímetro

class RelatorioImpressao : public TesteComPasta {
protected:
    void SetUp() override
    {
        QDir().mkpath(pasta.Arquivo("report"));
        pasta.Grava("report/zebra.lrf", kModeloZebra);
        dados.setHorizontalHeaderLabels({"NOME", "CODIGO"});
        for (int i = 0; i < 5; ++i)
            dados.appendRow({new QStandardItem(QStringLiteral("Linha %1").arg(i + 1)),
                             new QStandardItem(i == 0 ? QStringLiteral("590123412345") : QString())});
        anterior = ImpressaoRelatorio().Visualizador;
        ImpressaoRelatorio().Visualizador = [this](const TRelatorioPreparado& r) { mostrado = r; ++mostras; };
    }
    void TearDown() override { ImpressaoRelatorio().Visualizador = anterior; }

    // Imprime pelo caminho do programa, grava o PDF e o converte em PNG.
    QImage Renderiza(double x, double y)
    {
        ImprimeRelatorio(QStringLiteral("zebra.lrf"), &dados, x, y);
        const QString pdf = pasta.Arquivo("saida.pdf");
        mostrado.ExportaPDF(pdf);
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), pdf, pasta.Arquivo("saida")});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QImage img(pasta.Arquivo("saida.png"));
        EXPECT_FALSE(img.isNull());
        return img;
    }

    static int Px(double mm) { return int(std::lround(mm * kDpi / 25.4)); }

    // Primeira coluna escura numa linha de pixels (a partir de x0), -1 sem nenhuma.
    static int PrimeiroEscuroX(const QImage& img, int y, int x0 = 0)
    {
        for (int x = x0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 100) return x;
        return -1;
    }
    static int UltimoEscuroX(const QImage& img, int y)
    {
        for (int x = img.width() - 1; x >= 0; --x)
            if (qGray(img.pixel(x, y)) < 100) return x;
        return -1;
    }
    static int PrimeiroEscuroY(const QImage& img, int x)
    {
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 100) return y;
        return -1;
    }

    QStandardItemModel dados;
    TRelatorioPreparado mostrado;
    int mostras = 0;
    std::function<void(const TRelatorioPreparado&)> anterior;
};

} // namespace

TEST(RelatorioDeslocamento, ArredondaComoORelatorio)
{
    struct Caso {
        double x, y;
        int dx, dy;
    } casos[] = {
        {0, 0, 0, 0},
        {25.4, 25.4, 91, 92},     // 91,6 vai para 92
        {-25.4, -25.4, -91, -92},
        {1, 1, 4, 4},             // 3,58 e 3,61
        {0.1, 0.1, 0, 0},
    };
    for (const Caso& c : casos) {
        const TDeslocamentoRelatorio d = CalculaDeslocamento(c.x, c.y);
        EXPECT_EQ(d.DX, c.dx) << c.x;
        EXPECT_EQ(d.DY, c.dy) << c.y;
    }
    // Metade exata vai para o vizinho par: 2,5 unidades dá 2, 3,5 dá 4.
    EXPECT_EQ(CalculaDeslocamento(2.5 * 25.4 / 91, 0).DX, 2);
    EXPECT_EQ(CalculaDeslocamento(3.5 * 25.4 / 91, 0).DX, 4);
}

TEST(RelatorioDeslocamento, PrimeiraPaginaEMargemMinima)
{
    TModeloRelatorio m = TModeloRelatorio::DeTexto(kModeloZebra);
    const TModeloRelatorio original = m;
    AplicaDeslocamento(m, 0, 0);
    EXPECT_EQ(m.ParaTexto(), original.ParaTexto());
    AplicaDeslocamento(m, 25.4, 25.4);
    EXPECT_NEAR(m.Paginas[0].Bandas[0].Objetos[0].X, 91 * UnidadeHorizontalMm, 1e-9);
    EXPECT_NEAR(m.Paginas[0].Bandas[1].Objetos[1].X, 1 + 91 * UnidadeHorizontalMm, 1e-9);
    EXPECT_NEAR(m.Paginas[0].MargemTopo, 10 + 92 * UnidadeVerticalMm, 1e-9);
    m = original;
    AplicaDeslocamento(m, 0, -500);
    EXPECT_NEAR(m.Paginas[0].MargemTopo, 1 * UnidadeVerticalMm, 1e-9);
    TModeloRelatorio vazio;
    AplicaDeslocamento(vazio, 10, 10); // sem páginas: nada
    EXPECT_TRUE(vazio.Paginas.empty());
}

TEST_F(RelatorioImpressao, LinhasZebradasECodigoCentralizadoNoPDF)
{
    const QImage img = Renderiza(0, 0);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(mostras, 1);
    // Linhas de dados a partir de 30 mm, 6 mm cada: branco, cinza, branco, cinza, branco.
    const int esperado[5] = {0xFF, 0xF0, 0xFF, 0xF0, 0xFF};
    for (int i = 0; i < 5; ++i) {
        const QRgb c = img.pixel(Px(80), Px(30 + 6 * i + 3));
        EXPECT_EQ(qRed(c), esperado[i]) << "linha " << i + 1;
        EXPECT_EQ(qGreen(c), esperado[i]) << "linha " << i + 1;
        EXPECT_EQ(qBlue(c), esperado[i]) << "linha " << i + 1;
    }
    // Marca no canto da margem.
    EXPECT_NEAR(PrimeiroEscuroX(img, Px(12.5)), Px(10), 1);
    EXPECT_NEAR(PrimeiroEscuroY(img, Px(15)), Px(10), 1);
    // EAN-13 de 95 módulos de 25,4/91 mm centrado no quadro de 60 mm
    // (215 unidades): (215 - 95) / 2 = 60 unidades para a direita.
    const double inicio = 10 + 60 * UnidadeHorizontalMm;
    const int linhaBarras = Px(10 + 8 + 5);
    EXPECT_NEAR(PrimeiroEscuroX(img, linhaBarras), Px(inicio), 1);
    EXPECT_NEAR(UltimoEscuroX(img, linhaBarras), Px(inicio + 95 * UnidadeHorizontalMm), 2);
}

TEST_F(RelatorioImpressao, AjustesMovemObjetosEMargemNosPixels)
{
    const QImage img = Renderiza(25.4, 25.4);
    ASSERT_FALSE(img.isNull());
    // 91 unidades para a direita (25,4 mm) e 92 unidades de 25,4/91,6 mm para baixo.
    const double topo = 10 + 92 * UnidadeVerticalMm;
    EXPECT_NEAR(PrimeiroEscuroX(img, Px(topo + 2.5)), Px(10 + 25.4), 1);
    EXPECT_NEAR(PrimeiroEscuroY(img, Px(10 + 25.4 + 5)), Px(topo), 1);
    // A zebra desce junto: a segunda linha continua cinza.
    EXPECT_EQ(qRed(img.pixel(Px(95), Px(topo + 20 + 6 + 3))), 0xF0);

    const QImage alto = Renderiza(0, -100);
    // Margem de cima nunca abaixo de 1 unidade.
    EXPECT_NEAR(PrimeiroEscuroY(alto, Px(15)), Px(UnidadeVerticalMm), 1);
}

TEST_F(RelatorioImpressao, CodigoVazioFicaOndeOModeloPos)
{
    ImpressaoRelatorio().ZebraCinza = true; // cada impressão recomeça do branco
    dados.setData(dados.index(0, 1), QString());
    ImprimeRelatorio(QStringLiteral("zebra.lrf"), &dados, 0, 0);
    const TItemPreparado* barras = nullptr;
    const TItemPreparado* primeiraZebra = nullptr;
    for (const TItemPreparado& i : mostrado.Paginas.at(0).Itens) {
        if (i.Objeto.Nome == QLatin1String("Barras")) barras = &i;
        if (i.Objeto.Nome == QLatin1String("ShapeZebra") && !primeiraZebra) primeiraZebra = &i;
    }
    ASSERT_TRUE(barras && primeiraZebra);
    EXPECT_DOUBLE_EQ(barras->Objeto.X, 10);
    EXPECT_EQ(primeiraZebra->Objeto.Fundo, QColor(0xFF, 0xFF, 0xFF));
}

TEST_F(RelatorioImpressao, ModeloAusenteLancaParaQuemChamou)
{
    EXPECT_THROW(ImprimeRelatorio(QStringLiteral("inexistente.lrf"), &dados, 0, 0), ERelatorio);
    EXPECT_EQ(mostras, 0);
}

TEST_F(RelatorioImpressao, ModeloDaAuditoriaEhInstalado)
{
    EXPECT_TRUE(ModeloRelatorioPadrao(QStringLiteral("inexistente.lrf")).isEmpty());

    QStandardItemModel aud;
    aud.setHorizontalHeaderLabels({"DATA", "HORA", "IDENTIFICACAO", "TABELA", "CAMPO", "VALOR_ANTIGO", "VALOR_NOVO",
                                   "USUARIO"});
    for (int i = 0; i < 80; ++i) {
        QList<QStandardItem*> linha;
        linha << new QStandardItem() << new QStandardItem() << new QStandardItem(QString(i % 7 ? 20 : 200, QLatin1Char('a')))
              << new QStandardItem("PRODUTOS") << new QStandardItem("ESTOQUE") << new QStandardItem("1")
              << new QStandardItem("2") << new QStandardItem("ADM");
        linha[0]->setData(QDate(2024, 5, 1), Qt::EditRole);
        linha[1]->setData(QTime(10, 0, i % 60), Qt::EditRole);
        aud.appendRow(linha);
    }
    // Sem a pasta report: o modelo é gravado antes de imprimir.
    ImprimeRelatorio(QStringLiteral("auditoria.lrf"), &aud, 0, 0);
    EXPECT_TRUE(QFile::exists(pasta.Arquivo("report/auditoria.lrf")));
    ASSERT_GE(mostrado.TotalPaginas(), 2);
    EXPECT_EQ(InstalaRelatoriosPadrao(), 0); // já está lá: não regrava
}

TEST_F(RelatorioImpressao, VisualizacaoModalTemZoomImprimirEFechar)
{
    ImpressaoRelatorio().Visualizador = anterior; // a janela de verdade
    QStringList botoes;
    AoAbrirJanelaModal([&](QWidget* janela) {
        for (const char* nome : {"btnPaginaInteira", "btnZoomMais", "btnZoomMenos", "btnImprimir", "btnFechar"})
            if (janela->findChild<QPushButton*>(QString::fromLatin1(nome))) botoes << QString::fromLatin1(nome);
        janela->findChild<QPushButton*>(QStringLiteral("btnZoomMais"))->click();
        janela->findChild<QPushButton*>(QStringLiteral("btnFechar"))->click();
    });
    ImprimeRelatorio(QStringLiteral("zebra.lrf"), &dados, 0, 0);
    EXPECT_EQ(botoes.size(), 5) << botoes.join(',').toStdString();
}

// Sem impressora, o Imprimir da visualização grava o PDF na pasta dos
// impressos e diz onde ele ficou (o diálogo do sistema não teria onde imprimir).
TEST_F(RelatorioImpressao, ImprimirSemImpressoraGravaOPDFEDizOnde)
{
    ImpressaoRelatorio().Visualizador = anterior; // a janela de verdade
    TSemImpressora sem;
    AoAbrirJanelaModal([&](QWidget* janela) {
        janela->findChild<QPushButton*>(QStringLiteral("btnImprimir"))->click();
        janela->findChild<QPushButton*>(QStringLiteral("btnFechar"))->click();
    });
    ImprimeRelatorio(QStringLiteral("zebra.lrf"), &dados, 0, 0);
    const QStringList pdfs = TSemImpressora::PDFs();
    ASSERT_EQ(pdfs.size(), 1);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdfs.first(), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Linha 5")));
    ASSERT_EQ(sem.Avisos.size(), 1);
    EXPECT_TRUE(sem.Avisos.first().contains(QDir::toNativeSeparators(pdfs.first()))) << sem.Avisos.first().toStdString();
}

// As listas de clientes, aniversariantes e fornecedores: o modelo que o
// programa traz é instalado na primeira impressão e sai em
// PDF com o título, as colunas, cada linha e o total.
TEST_F(RelatorioImpressao, ListasDeCadastroSaemEmPDF)
{
    struct TCaso {
        const char* modelo;
        const char* titulo;
        bool nascimento;
        QStringList cabecalhos;
        const char* total;
    };
    const TCaso casos[] = {
        {"clientes.lrf", "Clientes", false, {"Código", "CPF/CNPJ", "Razão Social / Nome", "Nome Fantasia"}, "Total de clientes: 3"},
        {"aniversariantes.lrf", "Aniversariantes do Mês", true,
         {"Nascimento", "Código", "CPF/CNPJ", "Razão Social / Nome", "Nome Fantasia"}, "Total de aniversariantes: 3"},
        {"fornecedores.lrf", "Fornecedores", false, {"Código", "CPF/CNPJ", "Razão Social / Nome", "Nome Fantasia"}, "Total de fornecedores: 3"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.modelo);
        const QString nome = QString::fromLatin1(c.modelo);

        // As colunas que as telas de lista põem nos dados.
        QStandardItemModel lista;
        QStringList colunas = {"ID", "DOCUMENTO", "RAZAO", "FANTASIA"};
        if (c.nascimento) colunas << "NASCIMENTO";
        lista.setHorizontalHeaderLabels(colunas);
        const char* const razoes[] = {"MERCADO BOM PRECO LTDA", "JOSEFA DAS NEVES", "ATACADO ZÊNITE"};
        for (int i = 0; i < 3; ++i) {
            QList<QStandardItem*> linha;
            linha << new QStandardItem(QString::number(10 + i)) << new QStandardItem(QStringLiteral("11.222.333/0001-8%1").arg(i))
                  << new QStandardItem(QString::fromUtf8(razoes[i])) << new QStandardItem(QStringLiteral("FANTASIA %1").arg(i));
            if (c.nascimento) {
                linha << new QStandardItem();
                linha.last()->setData(QDate(1980 + i, 3, 5 + i), Qt::EditRole);
            }
            lista.appendRow(linha);
        }
        ImprimeRelatorio(nome, &lista, 0, 0);
        EXPECT_TRUE(QFile::exists(pasta.Arquivo(QStringLiteral("report/") + nome)));
        const QString pdf = pasta.Arquivo(QStringLiteral("lista.pdf"));
        mostrado.ExportaPDF(pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        ASSERT_FALSE(texto.isEmpty()) << "pdftotext sem saída";
        QStringList esperados = {QString::fromUtf8(c.titulo), QString::fromUtf8(c.total), QStringLiteral("Página 1 de 1")};
        esperados << c.cabecalhos;
        for (const char* r : razoes) esperados << QString::fromUtf8(r);
        esperados << QStringLiteral("11.222.333/0001-82") << QStringLiteral("FANTASIA 1");
        if (c.nascimento) esperados << QStringLiteral("07/03/1982");
        for (const QString& e : esperados) EXPECT_TRUE(texto.contains(e)) << e.toStdString() << "\n" << texto.toStdString();
    }
}

// Relatório de vários conjuntos com variáveis: cada banda lê o conjunto do
// seu nome, a variável vale onde não há campo com o mesmo nome, a seção de um
// conjunto vazio não sai e a zebra alterna por todo objeto "ShapeZebra..."
// desde o branco; a impressão de um conjunto só continua com o nome exato.
TEST_F(RelatorioImpressao, VariosConjuntosComVariaveis)
{
    const char* const modelo = R"({
      "formato": "balvex-relatorio", "versao": 1,
      "paginas": [{ "largura": 100, "altura": 200,
        "bandas": [
          {"tipo": "cabecalho_pagina", "altura": 6, "objetos": [
            {"tipo": "texto", "nome": "Titulo", "x": 0, "y": 0, "largura": 80, "altura": 6, "texto": "[Titulo]"}]},
          {"tipo": "dados", "altura": 6, "se_houver": "Receitas", "objetos": [
            {"tipo": "texto", "x": 0, "y": 0, "largura": 80, "altura": 6, "texto": "Receitas"}]},
          {"tipo": "dados", "dataset": "Receitas", "altura": 6, "objetos": [
            {"tipo": "forma", "nome": "ShapeZebraReceitas", "x": 0, "y": 0, "largura": 80, "altura": 6},
            {"tipo": "texto", "x": 0, "y": 0, "largura": 80, "altura": 6, "texto": "R:[NOME]:[TOTAL]"}]},
          {"tipo": "dados", "altura": 6, "se_houver": "Estornos", "objetos": [
            {"tipo": "texto", "x": 0, "y": 0, "largura": 80, "altura": 6, "texto": "Estornos"}]},
          {"tipo": "dados", "dataset": "Estornos", "altura": 6, "objetos": [
            {"tipo": "forma", "nome": "ShapeZebraEstornos", "x": 0, "y": 0, "largura": 80, "altura": 6},
            {"tipo": "texto", "x": 0, "y": 0, "largura": 80, "altura": 6, "texto": "E:[NOME]"}]},
          {"tipo": "dados", "dataset": "Despesas", "altura": 6, "objetos": [
            {"tipo": "forma", "nome": "ShapeZebra", "x": 0, "y": 0, "largura": 80, "altura": 6},
            {"tipo": "texto", "x": 0, "y": 0, "largura": 80, "altura": 6, "texto": "D:[NOME]"}]},
          {"tipo": "dados", "altura": 6, "objetos": [
            {"tipo": "texto", "x": 0, "y": 0, "largura": 80, "altura": 6, "texto": "Total: [TOTAL]"}]}
        ]}]})";
    pasta.Grava("report/varios.lrf", modelo);
    // O texto do modelo volta igual depois de lido (a nova marca da banda inclusa).
    const TModeloRelatorio lido = TModeloRelatorio::DeTexto(modelo);
    EXPECT_EQ(lido.Paginas[0].Bandas[1].SeHouver, "Receitas");
    EXPECT_EQ(TModeloRelatorio::DeTexto(lido.ParaTexto()).Paginas[0].Bandas[3].SeHouver, "Estornos");

    QStandardItemModel receitas, estornos, despesas;
    receitas.setHorizontalHeaderLabels({"NOME", "TOTAL"});
    for (const char* n : {"ANA", "BIA"})
        receitas.appendRow({new QStandardItem(QString::fromLatin1(n)), new QStandardItem(QStringLiteral("1,00"))});
    estornos.setHorizontalHeaderLabels({"NOME"});
    despesas.setHorizontalHeaderLabels({"NOME"});
    despesas.appendRow(new QStandardItem(QStringLiteral("LUZ")));

    ImpressaoRelatorio().ZebraCinza = true; // cada impressão recomeça do branco
    ImpressaoRelatorio().ImprimeRelatorio(
        QStringLiteral("varios.lrf"),
        {{QStringLiteral("Receitas"), &receitas}, {QStringLiteral("Estornos"), &estornos},
         {QStringLiteral("Despesas"), &despesas}},
        {{QStringLiteral("Titulo"), QStringLiteral("Movimento")}, {QStringLiteral("TOTAL"), QStringLiteral("R$ 9,00")}});
    ASSERT_EQ(mostras, 1);
    QStringList textos, zebras;
    for (const TItemPreparado& i : mostrado.Paginas.at(0).Itens) {
        if (i.Objeto.Tipo == TTipoObjeto::Texto) textos << i.Texto;
        if (i.Objeto.Nome.startsWith(QLatin1String("ShapeZebra"))) zebras << i.Objeto.Fundo.name();
    }
    EXPECT_EQ(textos, (QStringList{"Movimento", "Receitas", "R:ANA:1,00", "R:BIA:1,00", "D:LUZ", "Total: R$ 9,00"}));
    EXPECT_EQ(zebras, (QStringList{"#ffffff", "#f0f0f0", "#ffffff"}));

    // Um conjunto só ("DataSet"): só o objeto de nome exato alterna.
    ImprimeRelatorio(QStringLiteral("zebra.lrf"), &dados, 0, 0);
    EXPECT_FALSE(ImpressaoRelatorio().ZebraPorPrefixo);
    TObjetoRelatorio outro;
    outro.Nome = QStringLiteral("ShapeZebraReceitas");
    ImpressaoRelatorio().PintaZebra(outro, ImpressaoRelatorio().Report);
    EXPECT_FALSE(outro.Fundo.isValid());
}

}  // namespace relatorio_impressao_test
