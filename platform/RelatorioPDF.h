#pragma once
// PDF das páginas preparadas escrito pelo programa, com as fontes embutidas
// só com os glifos usados. O escritor de PDF do Qt monta, a cada documento e
// para cada fonte, o mapa de volta dos 65.536 caracteres e redesenha cada
// glifo com o hinting na escala da fonte: numa nota de poucas linhas isso é
// quase todo o custo do PDF. Aqui a fonte sai das tabelas do arquivo da
// fonte (lidas uma vez por processo) e o mapa de volta vem dos caracteres
// desenhados; a fonte reduzida é a dos glifos já usados na thread, a mesma
// (já pronta e comprimida) de um documento para o outro enquanto não
// aparece glifo novo. As posições dos glifos são as que o Qt dispôs, no
// mesmo dispositivo: o que se vê é o mesmo.
//
// Serve aos desenhos simples (texto sem giro, linhas,
// retângulos, fundos, imagens e QR codes) com fontes TrueType; quem desenha confere
// antes (Serve) e, quando algo não serve (ou Falhou depois), usa o escritor
// do Qt.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

class QGlyphRun;

// PDF das páginas sempre pelo escritor do Qt (para comparar o que se vê).
extern bool PDFSoPeloEscritorDoQt;
// Documentos PDF escritos pelo escritor do Qt neste processo.
quint64 PDFsPeloEscritorDoQt();

class TEscritorPDF {
public:
    // dpi: a resolução do desenho (as coordenadas vêm em pontos do
    // dispositivo, com y para baixo, como no pintor).
    explicit TEscritorPDF(double dpi);
    ~TEscritorPDF();
    TEscritorPDF(const TEscritorPDF&) = delete;
    TEscritorPDF& operator=(const TEscritorPDF&) = delete;

    // Tamanho da página em pontos do PDF.
    void NovaPagina(double largura, double altura);

    void PreencheRetangulo(const QRectF& r, const QColor& cor);
    // Contorno (espessura 0 ou cor inválida: sem contorno) e fundo (cor
    // inválida: sem fundo).
    void Retangulo(const QRectF& r, const QColor& contorno, double espessura, const QColor& fundo);
    void Linha(const QPointF& de, const QPointF& ate, const QColor& cor, double espessura);
    // Os glifos de um trecho de texto a partir da origem da linha; texto é o
    // da linha (dá o caractere de cada glifo para a busca no PDF).
    // inclinacao: tangente da inclinação em torno da linha de base.
    void Glifos(const QGlyphRun& trecho, const QPointF& origem, const QColor& cor, double inclinacao,
        const QString& texto);
    // Imagem de um bit (0 = pinta de preto) esticada no quadro.
    void Mascara(const QRectF& r, const QImage& imagem);
    // Imagem esticada no quadro (sem perdas; a transparência vai junto).
    void Imagem(const QRectF& r, const QImage& imagem);
    // Recorte até o Restaura seguinte.
    void Recorta(const QRectF& r);
    void Restaura();

    // Um desenho que este escritor não faz: o documento vai pelo Qt.
    void NaoServe();
    // Um glifo de fonte que não dá para embutir, ou NaoServe: o documento vai
    // pelo Qt.
    bool Falhou() const;
    // O PDF inteiro.
    QByteArray Termina(const QString& titulo) const;
    // Fontes reduzidas e mapas dos caracteres comprimidos nesta thread (os
    // iguais aos de um documento anterior saem da compressão guardada).
    static quint64 FontesComprimidas();
    // Compressores do zlib montados nesta thread para os fluxos do PDF.
    static quint64 CompressoresIniciados();

private:
    struct TDados;
    std::unique_ptr<TDados> d;
};
