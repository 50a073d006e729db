#pragma once
// Rotinas comuns a todas as impressões fiscais: aplicar as configurações da
// impressão (impressora, cópias, diálogos, margens), o nome do arquivo PDF,
// o logotipo e os ajustes de texto da bobina; e a saída de um relatório
// preparado para a impressora, a visualização, um arquivo PDF ou um fluxo.
#include "fiscal/engine/DoxDFeReport.h"
#include "fiscal/engine/DoxExcecao.h"
#include "platform/RelatorioBandas.h"
#include "platform/SaidaImpressao.h"

#include <QImage>
#include <QString>

#include <functional>
#include <stdexcept>

class QIODevice;
class QPrinter;

// Falha de arquivo ou pasta do PDF.
class EDFeReport : public EDoxException {
public:
    using EDoxException::EDoxException;
};

// Caixa de uma imagem do relatório (pixels) e o seu modo de ajuste.
struct TImagemLogo {
    double Topo = 0, Esquerda = 0, Altura = 0, Largura = 0;
    bool Dimensionar = false;  // ajusta ao quadro mantendo a proporção
    bool Esticar = false;      // estica ao quadro
};

// Informações do documento PDF.
struct TInformacoesPDF {
    QString Titulo;
    QString PalavrasChave;
    QString Autor = QStringLiteral("Balvex");
    QString Criador = QStringLiteral("Balvex");
};

namespace TDFeReportFortes {

// Diálogo de impressão instalado pela camada de telas (devolve false quando o
// usuário desiste); sem ele, imprime direto.
extern std::function<bool(QPrinter&)> DialogoImpressao;
// Janela de visualização das impressões; posta pela biblioteca das telas. Sem
// ela (programa sem telas, testes), pedir a visualização não mostra nada.
extern std::function<void(const TRelatorioPreparado&)> VisualizadorImpressao;
// Consulta da impressora padrão do sistema (nome; vazio quando não há uma
// válida). Sem ela, pergunta ao sistema; os testes a trocam. É a da saída
// das impressões (platform/SaidaImpressao.h).
inline std::function<QString()>& ConsultaImpressoraPadrao = SaidaImpressao::ConsultaImpressoraPadrao;
// Envio de um relatório a uma impressora do sistema. Sem ele, vai pelo
// QPrinter; os testes o trocam para ver o que seria impresso.
inline std::function<void(const TRelatorioPreparado&, const QString& impressora)>& EnvioImpressora =
    SaidaImpressao::EnvioImpressora;

// Nome da impressora padrão do sistema, vazio quando o sistema não tem uma
// válida (sem ela, o que vai para o QPrinter se perde).
QString ImpressoraPadraoSistema();

// Impressora, cópias e frente só (simplex) quando NumCopias > 0. Devolve se o
// diálogo de impressão deve aparecer (MostraSetup sem MostraPreview).
bool AjustarReport(QPrinter& impressora, const TDoxDFeReport& config);
// Nome do arquivo PDF: aparado; vazio lança "Erro ao gerar PDF. Arquivo não
// informado"; sem pasta vai para a pasta do programa; a pasta é criada
// (falha: "Erro ao gerar PDF. Diretório: <pasta> não pode ser criado").
QString AjustarFiltroPDF(const TDoxDFeReport& config, const QString& arquivo);
// Logotipo de um arquivo, ou do próprio texto tomado como os bytes da imagem;
// falha dá imagem vazia e false, sem erro.
bool CarregarLogo(QImage& imagem, const QString& logo);
void AjustarLogo(TImagemLogo& imagem, const TExpandeLogoMarcaConfig& config);
// Diminui a fonte (até o mínimo, nunca abaixo de 1) até o texto caber na largura (pixels).
// O tamanho achado para a mesma fonte, texto e largura é guardado (o endereço
// da consulta de cada DANFCe é sempre o mesmo).
void AjustarTamanhoFonte(TFonteRelatorio& fonte, const QString& texto, double largura, int minimo);
// Textos medidos por AjustarTamanhoFonte nesta thread.
quint64 MedidasAjusteFonte();
// Preenche um texto com marcas "|" até a largura (pixels): as marcas viram brancos.
// O mesmo texto, largura e fonte saem do preenchimento guardado.
QString JustificarTexto(const QString& texto, double largura, const TFonteRelatorio& fonte);
// Textos medidos por JustificarTexto nesta thread.
quint64 TextosJustificadosMedidos();
// O texto com marcas preenchido até n caracteres.
QString PreencherTexto(const QString& texto, int n);

// Saídas de um relatório preparado. Imprimir: a visualização quando pedida
// (e há quem a mostre); senão a impressora escolhida ou a padrão; sem
// impressora, o PDF na pasta dos impressos com o aviso de onde ficou.
void Imprimir(const TRelatorioPreparado& relatorio, const TDoxDFeReport& config, const QString& tituloTrabalho = {});
void GravarPDF(const TRelatorioPreparado& relatorio, const QString& arquivo, const TInformacoesPDF& info);
void GravarPDF(const TRelatorioPreparado& relatorio, QIODevice* destino, const TInformacoesPDF& info);

} // namespace TDFeReportFortes
