#pragma once
// Montagem das páginas das impressões fiscais: bandas desenhadas pelo código
// (não por modelo em arquivo), empilhadas de cima para baixo, com quebra de
// página, sobre as páginas preparadas do relatório em bandas da plataforma
// (que as desenha em PDF, impressora ou visualização).
//
// As medidas das bandas são pixels a 96 por polegada, como os desenhos das
// impressões (uma folha A4 tem 794 x 1123); tamanhos de fonte em pontos.
// Cada objeto leva o nome do seu controle: a lista de objetos das páginas é o
// que os testes conferem.
#include "platform/RelatorioBandas.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Marca trocada pelo total de páginas do documento ("fl. 1/3").
inline const QString MarcaTotalPaginasDFe = QStringLiteral("\uF8FE");

constexpr double PxParaMm(double px) { return px * 25.4 / 96.0; }
constexpr double MmParaPx(double mm) { return mm * 96.0 / 25.4; }

TFonteRelatorio Fonte(const QString& nome, double tamanho, bool negrito = false, bool italico = false);
// Largura do texto numa linha, em pixels.
double LarguraTextoPx(const QString& texto, const TFonteRelatorio& fonte);
// Altura que o texto ocupa quebrado na largura (pixels); 0 para texto vazio.
double AlturaTextoPx(const QString& texto, const TFonteRelatorio& fonte, double largura, bool quebra = true);
// O texto quebrado na largura cabe na altura, sem palavra mais larga que o quadro.
bool TextoCabe(const QString& texto, const TFonteRelatorio& fonte, double largura, double altura);
// Texto de uma célula estreita (as colunas dos itens dos DANFE) posto para
// sair inteiro, sem corte: o quadro do texto (x e largura, pixels), a fonte e
// o texto. Ver EncaixarNaCelula.
struct TTextoNaCelula {
    QString Texto;
    TFonteRelatorio Fonte;
    double X = 0, Largura = 0;
};
// Encaixa o texto na célula que vai de x a x + largura, com o quadro do texto
// recuado `recuo` de cada lado (o desenho ainda tira a sua folga lá dentro).
// Cada palavra tem de caber numa linha; quando uma não cabe:
// 1. o quadro avança sobre a folga do desenho, e o texto chega a `recuo` das
//    bordas da célula;
// 2. a fonte desce de quarto em quarto de ponto até caber, no mínimo até `piso`;
// 3. no piso, a palavra que ainda passa da largura é partida em linhas.
// O texto que já cabe sai como antes: mesmo quadro, mesma fonte.
TTextoNaCelula EncaixarNaCelula(const QString& texto, const TFonteRelatorio& fonte, double x, double largura, double recuo,
    double piso);

// O primeiro n de [de, ate) em que alcanca(n) é verdadeiro, para um alcanca
// que, verdadeiro num n, é verdadeiro em todos os seguintes (a largura de um
// texto que só cresce com n); ate quando nenhum. Por saltos e metades: poucas
// medidas de texto, em vez de uma por n.
int PrimeiroQueAlcanca(int de, int ate, const std::function<bool(int)>& alcanca);

class TBandaDFe {
public:
    TBandaDFe(const QString& nome, double largura, double altura = 0);

    QString Nome;
    double Largura = 0;
    double Altura = 0;
    QColor Fundo;  // inválida = sem fundo

    // Rótulo de uma linha (não cresce).
    TObjetoRelatorio& Texto(const QString& nome, double x, double y, double w, double h, const QString& texto,
        const TFonteRelatorio& fonte, TAlinhamento alinhamento = TAlinhamento::Esquerda);
    // Texto que quebra e cresce; a banda cresce junto. Devolve o fundo (y + altura).
    double Memo(const QString& nome, double x, double y, double w, const QString& texto, const TFonteRelatorio& fonte,
        TAlinhamento alinhamento = TAlinhamento::Esquerda, QColor cor = Qt::black);
    void Linha(double x1, double y1, double x2, double y2, double espessura = 1);
    void Retangulo(double x, double y, double w, double h, double espessura = 1, QColor fundo = QColor());
    void Imagem(const QString& nome, double x, double y, double w, double h, const QImage& imagem,
        TAjusteImagem ajuste = TAjusteImagem::Proporcional);
    void QRCode(const QString& nome, double x, double y, double w, double h, const QString& texto);
    // Code 128; modulo em milímetros.
    void CodigoBarras(const QString& nome, double x, double y, double w, double h, const QString& texto,
        double moduloMm = UnidadeRelatorioMm);

    const std::vector<TItemPreparado>& Itens() const { return m_itens; }
    // O último objeto posto na banda (para um ajuste que as chamadas acima
    // não têm); a banda não pode estar vazia.
    TObjetoRelatorio& Ultimo() { return m_itens.back().Objeto; }
    // Espaço para n objetos, para quem sabe quantos a banda terá (as linhas
    // dos itens): os objetos não são movidos a cada vez que a lista cresce.
    void Reserva(size_t n) { m_itens.reserve(n); }
    // Os objetos saem da banda (ela fica vazia): para quem a põe na página e
    // não a usa mais.
    std::vector<TItemPreparado> TiraItens() { return std::exchange(m_itens, {}); }
    // A banda cresce para conter o fundo dado.
    void Cresce(double fundo) { if (fundo > Altura) Altura = fundo; }

private:
    TObjetoRelatorio& Novo(TTipoObjeto tipo, const QString& nome, double x, double y, double w, double h);
    std::vector<TItemPreparado> m_itens;
};

// Pilha de textos de cima para baixo dentro de uma banda.
class TPilhaDFe {
public:
    TPilhaDFe(const QString& nome, double largura) : Banda(nome, largura) {}

    void Memo(const QString& nome, const QString& texto, const TFonteRelatorio& fonte,
        TAlinhamento alinhamento = TAlinhamento::Centro, QColor cor = Qt::black, double x = 0, double w = -1)
    {
        if (texto.trimmed().isEmpty()) return;
        y = Banda.Memo(nome, x, y, w < 0 ? Banda.Largura - x : w, texto, fonte, alinhamento, cor);
    }
    // Título à esquerda e valor à direita numa linha.
    void Par(const QString& nomeTitulo, const QString& titulo, const QString& nomeValor, const QString& valor,
        const TFonteRelatorio& fonteTitulo, const TFonteRelatorio& fonteValor, double larguraValor = 0)
    {
        const double h = std::max(AlturaTextoPx(QStringLiteral("Xg"), fonteTitulo, Banda.Largura),
                                  AlturaTextoPx(QStringLiteral("Xg"), fonteValor, Banda.Largura));
        const double wv = larguraValor > 0 ? larguraValor
                                            : std::min(Banda.Largura / 2, LarguraTextoPx(valor, fonteValor) + 8);
        Banda.Texto(nomeTitulo, 0, y, Banda.Largura - wv, h, titulo, fonteTitulo, TAlinhamento::Esquerda);
        Banda.Texto(nomeValor, Banda.Largura - wv, y, wv, h, valor, fonteValor, TAlinhamento::Direita);
        y += h;
    }
    void Traco(double altura = 8, double espessura = 2)
    {
        Banda.Linha(0, y + altura / 2, Banda.Largura, y + altura / 2, espessura);
        y += altura;
    }
    void Espaco(double altura)
    {
        y += altura;
        Banda.Cresce(y);
    }

    TBandaDFe Banda;
    double y = 0;
};

// Inclinação do itálico do Arial (12 graus), como tangente.
inline constexpr double InclinacaoItalicoArial = 0.2126;
// Memo em itálico desenhado com a face reta da fonte, inclinada no ângulo do
// itálico: o crédito do rodapé dos cupons ("Balvex" em negrito itálico) sai
// igual sem que o PDF embuta uma face inteira só para ele.
inline void MemoInclinado(TPilhaDFe& pilha, const QString& nome, const QString& texto, TFonteRelatorio fonte,
    TAlinhamento alinhamento)
{
    fonte.Italico = false;
    const size_t antes = pilha.Banda.Itens().size();
    pilha.Memo(nome, texto, fonte, alinhamento);
    if (pilha.Banda.Itens().size() > antes) pilha.Banda.Ultimo().Inclinacao = InclinacaoItalicoArial;
}

class TPaginasDFe {
public:
    // Papel e margens em milímetros; alturaIlimitada: uma só página, da altura
    // do conteúdo (bobina).
    TPaginasDFe(double larguraMm, double alturaMm, double margemEsquerda, double margemDireita, double margemTopo,
        double margemBase, bool alturaIlimitada = false);

    // Largura útil em pixels.
    double LarguraUtil() const;
    // Altura útil da página em pixels (sem as margens).
    double AlturaUtil() const;
    // Espaço guardado no pé da página atual para os rodapés (pixels).
    double ReservaRodape = 0;
    // Distância da margem esquerda em que as bandas entram (pixels).
    double DeslocamentoX = 0;
    // Espaço que resta na página atual (pixels), sem a reserva do rodapé.
    double EspacoRestante() const;
    int PaginaAtual() const { return int(m_paginas.size()); }

    // Chamado a cada página nova (cabeçalhos que se repetem).
    std::function<void(TPaginasDFe&)> AoIniciarPagina;
    // Chamado antes de fechar cada página (rodapés); recebe o número da página.
    std::function<void(TPaginasDFe&, int)> AoTerminarPagina;

    // Põe a banda na página; quando não cabe, abre outra antes. A banda
    // passada como temporária (ou com std::move) tem os objetos movidos para a
    // página em vez de copiados.
    void Adiciona(const TBandaDFe& banda);
    void Adiciona(TBandaDFe&& banda);
    // Põe a banda numa posição da página atual (pixels a partir da margem).
    void AdicionaEm(const TBandaDFe& banda, double y);
    void AdicionaEm(TBandaDFe&& banda, double y);
    void NovaPagina();
    double Cursor() const { return m_cursor; }
    void DefineCursor(double y) { m_cursor = y; }

    // Fecha as páginas; a marca MarcaTotalPaginasDFe dos textos vira o total
    // de páginas deste documento.
    TRelatorioPreparado Finaliza(const QString& titulo);

private:
    void Garante();
    // A página atual, com o fundo da banda já posto; a origem dela em x0, y0 (mm).
    TPaginaPreparada& PaginaDaBanda(const TBandaDFe& banda, double y, double& x0, double& y0);
    // O objeto da banda levado à posição da página.
    static void PosicionaItem(TItemPreparado& item, double x0, double y0);
    void FechaBanda(TPaginaPreparada& p, const TBandaDFe& banda, double y);
    double m_largura, m_altura, m_esq, m_dir, m_topo, m_base;
    bool m_ilimitada;
    double m_cursor = 0;
    bool m_abrindo = false;
    std::vector<TPaginaPreparada> m_paginas;
};

// Textos de todos os objetos de texto das páginas, na ordem (para conferência).
QStringList TextosDasPaginas(const TRelatorioPreparado& r);
// O primeiro objeto com o nome, ou nulo.
const TItemPreparado* ObjetoPorNome(const TRelatorioPreparado& r, const QString& nome, int* pagina = nullptr);
