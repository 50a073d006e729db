#pragma once
// Impressão dos relatórios do programa (listas, carnê, pedidos, etiquetas):
// um modelo de ".\report\" com os dados da tela, mostrado na visualização
// modal (zoom, imprimir, fechar).
//
// A janela principal tem um TImpressaoRelatorio e o seu ImprimeRelatorio
// chama o deste objeto; enquanto ela não existe (e nos testes) as telas usam
// a função ImprimeRelatorio abaixo, que usa a instância do programa.
#include "platform/RelatorioBandas.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

class QAbstractItemModel;

// Deslocamento em unidades de relatório de um ajuste em milímetros: na
// horizontal 91 unidades por 25,4 mm, na vertical 91,6; o inteiro mais
// próximo, com a metade indo para o vizinho par.
struct TDeslocamentoRelatorio {
    int DX = 0;
    int DY = 0;
};
TDeslocamentoRelatorio CalculaDeslocamento(double xMm, double yMm);

// Milímetros de uma unidade de relatório em cada eixo.
inline constexpr double UnidadeHorizontalMm = 25.4 / 91.0;
inline constexpr double UnidadeVerticalMm = 25.4 / 91.6;

// Aplica o ajuste à primeira página do modelo: cada objeto vai DX unidades
// para a direita e a margem de cima ganha DY unidades (nunca menos que 1).
// Sem páginas, ou com os dois ajustes 0, nada muda.
void AplicaDeslocamento(TModeloRelatorio& modelo, double xMm, double yMm);

// Um conjunto de dados do relatório com o nome que as bandas do modelo usam.
struct TDadosRelatorio {
    QString Nome;
    const QAbstractItemModel* Dados = nullptr;
};
using TListaDadosRelatorio = std::vector<TDadosRelatorio>;

class TImpressaoRelatorio {
public:
    TImpressaoRelatorio();

    // O próximo objeto "ShapeZebra" sai cinza.
    bool ZebraCinza = false;
    // Nas impressões com vários conjuntos, todo objeto cujo nome começa por
    // "ShapeZebra" alterna a cor (nas demais, só o de nome "ShapeZebra").
    bool ZebraPorPrefixo = false;
    // O relatório da impressão atual (modelo e dados são trocados a cada chamada).
    TRelatorio Report;
    // Mostra o relatório pronto; o padrão é a visualização modal. Os testes trocam.
    std::function<void(const TRelatorioPreparado&)> Visualizador;

    // Carrega ".\report\" + nome, liga os dados ao nome "DataSet", aplica os
    // ajustes e mostra. Modelo ausente ou ilegível lança ERelatorio para quem
    // chamou. Os dados continuam do chamador e devem viver até a volta.
    void ImprimeRelatorio(const QString& nome, const QAbstractItemModel* dados, double x, double y);
    // O mesmo, devolvendo as páginas prontas em vez de mostrar.
    TRelatorioPreparado PreparaRelatorio(const QString& nome, const QAbstractItemModel* dados, double x, double y);

    // Relatório das telas com vários conjuntos (cada um pelo nome da banda) e
    // variáveis do programa ("Titulo", totais ...), lidas como [Nome] nos
    // textos. A tela pode dar a sua própria entrada nos objetos (no lugar da
    // zebra daqui). O resto como acima.
    void ImprimeRelatorio(const QString& nome, const TListaDadosRelatorio& dados, const QVariantMap& variaveis,
                          double x = 0, double y = 0, const TAoEntrarObjeto& aoEntrar = nullptr);
    TRelatorioPreparado PreparaRelatorio(const QString& nome, const TListaDadosRelatorio& dados,
                                         const QVariantMap& variaveis, double x = 0, double y = 0,
                                         const TAoEntrarObjeto& aoEntrar = nullptr);

    // Entrada em cada objeto: zebra e centralização dos códigos de barras.
    void PintaZebra(TObjetoRelatorio& memo, TRelatorio& view);
    void CentraCodigoBarras(TObjetoRelatorio& memo, TRelatorio& view);

private:
    void Carrega(const QString& nome, const TListaDadosRelatorio& dados, const QVariantMap& variaveis, double x,
                 double y);
};

// A instância do programa.
TImpressaoRelatorio& ImpressaoRelatorio();
// Atalho: ImpressaoRelatorio().ImprimeRelatorio(...).
void ImprimeRelatorio(const QString& nome, const QAbstractItemModel* dados, double x = 0, double y = 0);

// Modelos que o programa traz consigo ("auditoria.lrf"), lidos dos recursos
// (report/*.lrf do projeto): o texto do modelo, vazio quando o nome não é um
// deles. A lista sai em ordem de nome.
QByteArray ModeloRelatorioPadrao(const QString& nome);
QStringList ModelosRelatorioPadrao();
// Grava em ".\report\" os modelos do programa que faltam; devolve quantos gravou.
int InstalaRelatoriosPadrao();
