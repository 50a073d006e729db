#pragma once
// Para onde vai uma impressão pronta: a visualização, quando pedida e há
// quem a mostre; a impressora escolhida, quando o sistema a tem, senão a
// padrão do sistema; sem impressora nenhuma, um PDF na pasta dos documentos
// do programa (".\Documentos\Impressos"), com o aviso de onde ele está. Todas
// as impressões do programa (documentos fiscais, eventos, relatórios) passam
// por aqui; o DANFCe do caixa tem a sua pasta (".\Documentos\DANFCe").
#include "platform/RelatorioBandas.h"

#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;

namespace SaidaImpressao {

enum class TDestino { Visualizacao, Impressora, PDF };

struct TPedido {
    // Nome do trabalho na fila da impressora e começo do nome do PDF.
    QString Titulo;
    // A impressora escolhida; vazia ou que o sistema não tem: a padrão.
    QString Impressora;
    // Mostra a visualização em vez de imprimir (quando há quem a mostre).
    bool Visualizar = false;
    // Quem mostra a visualização (vazio: não há).
    std::function<void(const TRelatorioPreparado&)> Visualizador;
    // Imprime na impressora já escolhida; vazio: direto, sem diálogo.
    std::function<void(const TRelatorioPreparado&, QPrinter&)> Imprime;
};

struct TResultado {
    TDestino Destino = TDestino::Visualizacao;
    QString Impressora;  // a que recebeu
    QString ArquivoPDF;  // o PDF gravado sem impressora
};

// Consulta das impressoras instaladas e da padrão (os testes trocam; vazio
// pergunta ao sistema).
extern std::function<QStringList()> ConsultaImpressoras;
extern std::function<QString()> ConsultaImpressoraPadrao;
// Envio de um relatório a uma impressora do sistema (os testes trocam para
// ver o que seria impresso; vazio vai pelo QPrinter).
extern std::function<void(const TRelatorioPreparado&, const QString& impressora)> EnvioImpressora;
// Quem conta ao usuário onde ficou o PDF (título, texto); posto pela camada
// dos diálogos. Vazio: ninguém (o resultado ainda diz o arquivo).
extern std::function<void(const QString& titulo, const QString& texto)> Aviso;

// Impressora padrão do sistema; vazio quando não há uma válida.
QString ImpressoraPadraoSistema();
// A impressora que recebe um pedido: a escolhida, quando instalada; senão a
// padrão do sistema; vazio quando não há nenhuma.
QString ImpressoraDisponivel(const QString& escolhida);

// Pasta dos PDF das impressões sem impressora (sem barra final).
QString PastaImpressos();
// Nome livre para o PDF na pasta: o título sem o que não serve a um nome de
// arquivo, com a data e a hora, e um número quando já existe.
QString ArquivoLivre(const QString& pasta, const QString& titulo);
// Texto do aviso do PDF gravado sem impressora.
QString TextoSalvoEmPDF(const QString& titulo, const QString& arquivo);

// Leva o relatório ao usuário pelo pedido. Falha ao gravar o PDF ou ao
// abrir a impressora lança ERelatorio.
TResultado Entrega(const TRelatorioPreparado& relatorio, const TPedido& pedido);
// Grava o PDF na pasta das impressões e avisa onde ficou; devolve o arquivo.
QString GravaSemImpressora(const TRelatorioPreparado& relatorio, const QString& titulo);

} // namespace SaidaImpressao
