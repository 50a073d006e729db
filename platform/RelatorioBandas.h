#pragma once
// Relatórios em bandas: modelo (lido de arquivo), preparação em páginas e
// saída para PDF, impressora e visualização.
//
// Medidas sempre em milímetros (posições, tamanhos, margens, espessuras);
// fontes por nome e tamanho em pontos. Os dados vêm de modelos de itens do Qt
// (QAbstractItemModel): cada coluna é um campo, cujo nome é o texto do
// cabeçalho horizontal (ou, quando a tela mostra outro título, o texto do
// papel Qt::UserRole do cabeçalho); os valores são os do papel Qt::EditRole (QString,
// int, double, QDate, QTime, QDateTime, bool, QByteArray, Currency ...).
//
// Uso:
//   TRelatorio r;
//   r.Modelo = TModeloRelatorio::CarregaArquivo(caminho);  // lança ERelatorio
//   r.DefineDados("DataSet", &modeloDeItens);
//   TRelatorioPreparado p = r.Prepara();
//   p.ExportaPDF("saida.pdf");   // ou p.Imprime(printer), ou VisualizaRelatorio(p, ...)
//                                // (RelatorioVisualizador.h, só nas telas)
//
// ---------------------------------------------------------------------------
// Formato do arquivo de modelo
//
// Texto JSON em UTF-8. A raiz é um objeto:
//   { "formato": "balvex-relatorio", "versao": 1, "titulo": "...",
//     "paginas": [ PAGINA, ... ] }
// Cada página do modelo é impressa em sequência (com as suas bandas e dados).
//
// PAGINA:
//   { "nome": "Pagina1",
//     "largura": 210, "altura": 297,                 (mm; padrão A4 retrato)
//     "margens": { "esquerda": 10, "direita": 10, "topo": 10, "base": 10 },
//     "bandas": [ BANDA, ... ] }
//
// BANDA:
//   { "tipo": um de "cabecalho_pagina", "titulo", "cabecalho_colunas",
//             "cabecalho_grupo", "dados", "rodape_grupo", "sumario",
//             "rodape_pagina",
//     "nome": "...", "altura": 6,                    (mm)
//     "dataset": "DataSet",   (só "dados": o nome dos dados ligados; vazio =
//                              a banda sai uma vez, sem registros)
//     "condicao": "[CAMPO]",  (só "cabecalho_grupo": um grupo novo começa
//                              quando o valor da expressão muda)
//     "nova_pagina": false,   (só "cabecalho_grupo": cada grupo numa página)
//     "estica": false,        (a banda cresce com os textos que quebram linha)
//     "se_houver": "Nome",    (a banda só sai quando os dados com esse nome
//                              têm registros: o título de uma seção de dados)
//     "colunas": 1,           (só "dados" sem grupos: registros lado a lado,
//                              da esquerda para a direita, e a banda desce
//                              quando a fileira enche: folhas de etiquetas)
//     "largura_coluna": 0,    (mm entre o começo de uma coluna e o da outra;
//                              0 = a largura útil da página dividida pelas colunas)
//     "objetos": [ OBJETO, ... ] }
// A ordem de uma página: cabeçalho da página (toda página), título (só na
// primeira), cabeçalho de colunas (toda página), para cada registro os
// cabeçalhos de grupo que mudaram e a banda de dados, rodapés de grupo, o
// sumário no fim dos dados e o rodapé de página no pé de toda página.
// Cabeçalhos e rodapés de grupo valem para a primeira banda de dados.
//
// OBJETO (posição "x", "y" relativa ao canto da banda, dentro das margens):
//   comuns: "tipo", "nome", "x", "y", "largura", "altura", "visivel" (true),
//           "fundo" ("#RRGGBB"; ausente = transparente),
//           "borda": { "cor": "#000000", "espessura": 0.2,
//                      "lados": "ETDB" (esquerda, topo, direita, base) }
//   "texto":  "texto": "Cliente: [NOME]", "fonte": { "nome": "Arial",
//             "tamanho": 9, "negrito": false, "italico": false,
//             "sublinhado": false }, "cor": "#000000",
//             "alinhamento": "esquerda" | "centro" | "direita" | "justificado",
//             "vertical": "topo" | "meio" | "base", "quebra": false,
//             "estica": false (cresce com o texto quebrado; nos outros
//             objetos, acompanha a altura final da banda), "rotacao": 0
//             (0, 90, 180 ou 270 graus, sentido anti-horário)
//   "linha":  de (x, y) até (x + largura, y + altura); "cor", "espessura"
//   "retangulo": moldura; "cor", "espessura", "fundo"
//   "forma":  "forma": "retangulo" | "retangulo_arredondado" | "elipse" |
//             "triangulo" | "losango"; "cor" (contorno), "espessura"
//             (0 = sem contorno), "fundo" (preenchimento)
//   "imagem": "arquivo" (caminho ".\x" relativo à pasta do programa), ou
//             "dados" (imagem em base64), ou "texto" (expressão cujo valor é
//             os bytes da imagem ou o caminho do arquivo);
//             "ajuste": "esticar" | "proporcional" | "centro"
//   "codigo_barras": "texto" (expressão), "simbologia": "EAN13" | "CODE128",
//             "digito": true (calcula o verificador do EAN-13),
//             "modulo": 0.2791 (mm por módulo; o padrão é 25,4/91, uma
//             unidade de relatório), "zoom": 1, "mostra_texto": false, "fonte"
//             As barras saem a partir do canto esquerdo, na largura natural.
//   "qrcode": "texto" (expressão); quadrado, centralizado, zona de um módulo.
//
// Expressões: dentro de textos, cada "[...]" é trocado pelo valor:
//   [CAMPO] ou [DataSet.CAMPO]  o campo do registro atual (nome sem
//                               diferença de maiúsculas)
//   [CAMPO:formato]             com formato: "valor" (1.234,56), "valor0" a
//                               "valor4", "moeda" (R$ 1.234,56), "data"
//                               (dd/mm/aaaa), "hora" (hh:mm:ss), "datahora",
//                               "inteiro", "maiusculas"
//   [PAGINA] [TOTAL_PAGINAS]    número da página e total de páginas
//   [DATA_ATUAL] [HORA_ATUAL]   data e hora da preparação
//   [LINHA]                     número do registro na banda de dados (1, 2 ...)
//   [SOMA(CAMPO)] [CONTAGEM]    soma e contagem dos registros do grupo (num
//                               rodapé de grupo) ou de todos (no sumário); a
//                               soma aceita o formato: [SOMA(VALOR):moeda]
//   [VARIAVEL]                  variáveis definidas pelo programa
// Um campo dos dados vale antes dos nomes acima e das variáveis. Um nome que
// não é campo nem variável dá texto vazio. "[[" escreve "[".
// ---------------------------------------------------------------------------
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QAbstractItemModel;
class QFontMetricsF;
class QIODevice;
class QPainter;
class QPrinter;

// Erro do relatório: modelo ausente, ilegível ou inválido; falha de saída.
class ERelatorio : public std::runtime_error {
public:
    explicit ERelatorio(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& Mensagem() const noexcept { return m_mensagem; }

private:
    QString m_mensagem;
};

// Uma unidade de relatório na horizontal (o módulo padrão dos códigos de
// barras): 25,4 mm / 91.
inline constexpr double UnidadeRelatorioMm = 25.4 / 91.0;
// Folga de cada lado entre a borda de um objeto de texto e o texto (mm): quem
// encaixa um texto num quadro mede com a largura do quadro menos as duas.
inline constexpr double FolgaTextoMm = 0.5;

enum class TTipoBanda {
    CabecalhoPagina,
    Titulo,
    CabecalhoColunas,
    CabecalhoGrupo,
    Dados,
    RodapeGrupo,
    Sumario,
    RodapePagina,
};

enum class TTipoObjeto {
    Texto,
    Linha,
    Retangulo,
    Forma,
    Imagem,
    CodigoBarras,
    QRCode,
};

enum class TFormaObjeto { Retangulo, RetanguloArredondado, Elipse, Triangulo, Losango };
enum class TAlinhamento { Esquerda, Centro, Direita, Justificado };
enum class TAlinhamentoVertical { Topo, Meio, Base };
enum class TAjusteImagem { Esticar, Proporcional, Centro };

struct TFonteRelatorio {
    QString Nome = QStringLiteral("Arial");
    double Tamanho = 9;
    bool Negrito = false;
    bool Italico = false;
    bool Sublinhado = false;
};

// A mesma fonte: nome, tamanho e estilo (medidas e desenhos guardados por fonte).
inline bool MesmaFonte(const TFonteRelatorio& a, const TFonteRelatorio& b)
{
    return a.Tamanho == b.Tamanho && a.Negrito == b.Negrito && a.Italico == b.Italico &&
           a.Sublinhado == b.Sublinhado && a.Nome == b.Nome;
}

struct TObjetoRelatorio {
    TTipoObjeto Tipo = TTipoObjeto::Texto;
    QString Nome;
    double X = 0, Y = 0, Largura = 0, Altura = 0;
    bool Visivel = true;
    QString Texto;                    // texto com expressões (texto, código, QR, imagem)
    TFonteRelatorio Fonte;
    QColor Cor = Qt::black;           // texto, linha ou contorno
    QColor Fundo;                     // inválida = transparente
    double Espessura = 0.2;           // linha, retângulo, contorno da forma
    QColor CorBorda = Qt::black;
    double EspessuraBorda = 0.2;
    QString Bordas;                   // "ETDB" (vazio = sem borda)
    TAlinhamento Alinhamento = TAlinhamento::Esquerda;
    TAlinhamentoVertical Vertical = TAlinhamentoVertical::Topo;
    bool Quebra = false;
    bool Estica = false;
    int Rotacao = 0;
    // Texto inclinado para a direita (tangente do ângulo; 0 = reto): o
    // itálico de uma fonte desenhado com a face reta dela, que o PDF já leva,
    // em vez de embutir mais uma face para poucas letras. Só pelo programa
    // (não vai para o arquivo do modelo).
    double Inclinacao = 0;
    TFormaObjeto Forma = TFormaObjeto::Retangulo;
    QString Arquivo;                  // imagem
    QByteArray Dados;                 // imagem embutida
    TAjusteImagem Ajuste = TAjusteImagem::Proporcional;
    QString Simbologia = QStringLiteral("CODE128");
    bool Digito = true;
    double Modulo = UnidadeRelatorioMm;
    double Zoom = 1;
    bool MostraTexto = false;

    bool EhCodigoBarras() const { return Tipo == TTipoObjeto::CodigoBarras; }
};

struct TBandaRelatorio {
    TTipoBanda Tipo = TTipoBanda::Dados;
    QString Nome;
    double Altura = 5;
    QString DataSet;
    QString Condicao;
    bool NovaPagina = false;
    bool Estica = false;
    QString SeHouver;
    int Colunas = 1;
    double LarguraColuna = 0;
    std::vector<TObjetoRelatorio> Objetos;
};

struct TPaginaModelo {
    QString Nome;
    double Largura = 210, Altura = 297;
    double MargemEsquerda = 10, MargemDireita = 10, MargemTopo = 10, MargemBase = 10;
    std::vector<TBandaRelatorio> Bandas;
};

class TModeloRelatorio {
public:
    QString Titulo;
    std::vector<TPaginaModelo> Paginas;

    // Lê o arquivo; ausente, ilegível ou com conteúdo inválido lança ERelatorio.
    static TModeloRelatorio CarregaArquivo(const QString& caminho);
    // Lê o texto do modelo; origem só entra nas mensagens de erro.
    static TModeloRelatorio DeTexto(const QByteArray& texto, const QString& origem = QString());
    // Texto do modelo no formato do arquivo.
    QByteArray ParaTexto() const;
    void GravaArquivo(const QString& caminho) const;
};

// Nomes dos tipos no arquivo.
QString NomeTipoBanda(TTipoBanda tipo);
QString NomeTipoObjeto(TTipoObjeto tipo);

// Texto de um valor de campo na forma brasileira (datas dd/mm/aaaa, números
// com vírgula), com um formato opcional (ver o formato do arquivo).
QString FormataValorRelatorio(const QVariant& valor, const QString& formato = QString());

// ---------------------------------------------------------------------------
// Relatório preparado: a lista de páginas, pronta para desenhar.

struct TItemPreparado {
    TObjetoRelatorio Objeto;      // posição absoluta na folha (mm)
    QString Texto;                // texto final (o total de páginas entra no desenho)
    QVariant Valor;               // imagem: o valor da expressão
};

struct TPaginaPreparada {
    double Largura = 210, Altura = 297;
    std::vector<TItemPreparado> Itens;
};

class TRelatorioPreparado {
public:
    QString Titulo;
    std::vector<TPaginaPreparada> Paginas;

    int TotalPaginas() const { return int(Paginas.size()); }
    // Desenha a página (0 ...) com o pintor já aberto no dispositivo; a escala
    // vem da resolução lógica do dispositivo (milímetros para pontos).
    void DesenhaPagina(QPainter& pintor, int pagina) const;
    // Imagem de uma página na resolução pedida (pontos por polegada).
    QImage ImagemPagina(int pagina, double dpi) const;
    // PDF num arquivo ou num dispositivo aberto para escrita; erro lança ERelatorio.
    void ExportaPDF(const QString& arquivo) const;
    void ExportaPDF(QIODevice* destino) const;
    // PDF com outro título no documento (o relatório não muda nem é copiado).
    void ExportaPDF(QIODevice* destino, const QString& titulo) const;
    // Imprime na impressora já configurada (papel inteiro, margens do modelo).
    void Imprime(QPrinter& impressora) const;
};

// ---------------------------------------------------------------------------
// O relatório: modelo, dados ligados e ganchos da preparação.

class TRelatorio;

// Entrada em cada objeto antes de ele ir para a página (como o evento de
// entrada dos objetos dos geradores de relatório): o gancho pode mudar a
// cópia do objeto (cor, posição, texto, visibilidade) e avaliar expressões
// no registro atual com relatorio.Avalia.
using TAoEntrarObjeto = std::function<void(TObjetoRelatorio& objeto, TRelatorio& relatorio)>;
// Antes de cada banda: o gancho pode escondê-la (imprime = false) ou mudá-la.
using TAntesDaBanda = std::function<void(TBandaRelatorio& banda, bool& imprime, TRelatorio& relatorio)>;

class TRelatorio {
public:
    TRelatorio();
    ~TRelatorio();

    TModeloRelatorio Modelo;
    TAoEntrarObjeto AoEntrarObjeto;
    TAntesDaBanda AntesDaBanda;

    // Liga um modelo de itens a um nome de dados (o das bandas); o modelo
    // continua do chamador e deve viver até a preparação acabar.
    void DefineDados(const QString& nome, const QAbstractItemModel* dados);
    void DefineVariavel(const QString& nome, const QVariant& valor);
    // Esquece modelo, dados e variáveis.
    void Limpa();

    // Monta as páginas (duas passagens: as páginas, depois o total nelas).
    TRelatorioPreparado Prepara();

    // Durante a preparação: texto com as expressões do registro atual.
    QString Avalia(const QString& texto);
    // Valor de uma expressão sem colchetes ("CAMPO", "PAGINA" ...).
    QVariant ValorExpressao(const QString& expressao);

    struct TEstado; // estado interno da preparação

private:
    std::unique_ptr<TEstado> m_estado;
    QMap<QString, const QAbstractItemModel*> m_dados;
    QMap<QString, QVariant> m_variaveis;
};

// Largura natural (mm) das barras de um código, sem zoom; 0 quando o texto
// não é aceito pela simbologia.
double LarguraCodigoBarrasMm(const TObjetoRelatorio& objeto, const QString& texto);

// Métricas de uma fonte de relatório no dispositivo de medida (600 pontos por
// polegada, o mesmo das alturas dos textos), guardadas por fonte em cada
// thread: as medidas da preparação não montam a fonte a cada texto.
const QFontMetricsF& MetricasFonteRelatorio(const TFonteRelatorio& fonte);
