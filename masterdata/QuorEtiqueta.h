#pragma once
// Desenho das etiquetas de gôndola direto na impressora de etiquetas (ou numa
// prévia): formatos conhecidos, milímetros em pontos do dispositivo, leiaute
// da etiqueta (nome fantasia, descrição, barras Code 39, código e aba
// destacável com código e preço), folha de calibração com réguas e a
// conferência da impressora e do papel antes de imprimir. Formatos com
// modelo de relatório não são desenhados aqui (a tela de etiquetas os
// imprime pelo relatório).
#include "platform/Currency.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QStandardItemModel;

struct TFormatoEtiqueta {
    int ID = 0;
    QString Nome;
    QString Papel;     // papel do driver; vazio = o que estiver
    QString Relatorio; // modelo de relatório; não vazio = não se desenha aqui
    int Colunas = 0;
    int Linhas = 0;
    double Largura = 0, Altura = 0;
    double MargemX = 0, MargemY = 0;
    double EspacoX = 0, EspacoY = 0;
    double Aba = 0; // altura da aba destacável; 0 = sem aba
    bool AbaTopo = false;
    bool Promocao = false;
};

// Onde a etiqueta é desenhada, em pontos do dispositivo.
class ICanvasEtiqueta {
public:
    virtual ~ICanvasEtiqueta() = default;
    // Altura do caractere em pontos (sem o espaço entre linhas).
    virtual void Fonte(int alturaPontos, bool negrito) = 0;
    virtual int LarguraTexto(const QString& texto) = 0;
    // Texto com o topo em y.
    virtual void Texto(int x, int y, const QString& texto) = 0;
    virtual void Caneta(const QColor& cor, int largura) = 0;
    virtual void Retangulo(int x1, int y1, int x2, int y2) = 0;
    virtual void Linha(int x1, int y1, int x2, int y2) = 0;
    virtual void Preenche(int x1, int y1, int x2, int y2, const QColor& cor) = 0;
    // Barra cheia (código de barras).
    virtual void Barra(int x, int y, int largura, int altura) = 0;
};

// A impressora de etiquetas do sistema (a camada de impressão registra a sua).
class IImpressoraEtiqueta {
public:
    virtual ~IImpressoraEtiqueta() = default;
    virtual QStringList Impressoras() = 0;
    virtual QStringList Papeis(const QString& impressora) = 0;
    // Escolhe a impressora, o papel pelo nome (vazio: o do driver) e retrato.
    virtual bool Seleciona(const QString& impressora, const QString& papel) = 0;
    // Começa o documento; o canvas vale até Termina.
    virtual ICanvasEtiqueta* Inicia(const QString& titulo) = 0;
    virtual void NovaPagina() = 0;
    virtual void Termina() = 0;
    virtual int DpiX() = 0;
    virtual int DpiY() = 0;
};
using TFabricaImpressoraEtiqueta = std::function<std::unique_ptr<IImpressoraEtiqueta>()>;
void DefineImpressoraEtiqueta(TFabricaImpressoraEtiqueta fabrica);

// Módulos (true = barra) de um texto em Code 39 com "*" de partida e parada,
// sem dígito verificador; barra larga = 2 estreitas, intervalo de uma estreita
// entre caracteres. Caracteres fora do Code 39 são pulados (minúsculas viram
// maiúsculas); sem nenhum caractere válido, vazio.
QVector<bool> ModulosCode39(const QString& texto);

class IEtiquetaDesenho {
public:
    virtual ~IEtiquetaDesenho() = default;
    virtual TFormatoEtiqueta Formato(int id) = 0;
    // Nome e ID de cada formato, na ordem da lista.
    virtual QList<QPair<QString, int>> ListaFormatos() = 0;
    // Ajuste em décimos de milímetro; move a página inteira.
    virtual void DefinirAjuste(int x, int y) = 0;
    virtual bool Imprime(const TFormatoEtiqueta& formato, const QStandardItemModel* dados, const QString& impressora) = 0;
    virtual bool Calibra(const TFormatoEtiqueta& formato, const QString& impressora) = 0;
    // A primeira página (ou a calibração, sem dados) na área dada.
    virtual void DesenhaPreview(const TFormatoEtiqueta& formato, const QStandardItemModel* dados, ICanvasEtiqueta& canvas,
                                int largura, int altura) = 0;
    virtual double LarguraPagina(const TFormatoEtiqueta& formato) = 0;
    virtual double AlturaPagina(const TFormatoEtiqueta& formato) = 0;

    // Peças do leiaute (também para quem confere o desenho).
    virtual void DefineCanvas(ICanvasEtiqueta* canvas, int dpiX, int dpiY) = 0;
    virtual int PontosX(double mm) const = 0;
    virtual int PontosY(double mm) const = 0;
    virtual QStringList QuebraLinhas(const QString& texto, int maximo, double largura) = 0;
    // Uma etiqueta com a linha `linha` dos dados, origem em mm.
    virtual void DesenhaEtiqueta(const TFormatoEtiqueta& formato, const QStandardItemModel& dados, int linha, double x,
                                 double y) = 0;
};

std::shared_ptr<IEtiquetaDesenho> NovoEtiquetaDesenho();
