#pragma once
// O que se vê de um PDF, pelo poppler: a página a 300 pontos por polegada
// (pdftoppm, em tons de cinza), o texto (pdftotext) e a lista das fontes
// (pdffonts, sem o número do objeto); e a comparação de duas páginas vistas.
#include <QImage>
#include <QString>
#include <QStringList>

struct TVistaPDF {
    QImage Pagina;
    QString Texto;
    QStringList Fontes;
};

// A página (1 ...) do PDF; o texto e as fontes são do documento inteiro.
TVistaPDF VistaPDF(const QString& arquivo, int pagina = 1);

// Pontos escuros da página a sem um ponto escuro a até um ponto de distância
// na página b (do mesmo tamanho): 0 quando as duas se veem iguais a um ponto.
int EscurosSemPar(const QImage& a, const QImage& b);
