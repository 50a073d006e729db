#pragma once
// Partes comuns das listas de documentos fiscais (NF, CT-e, MDF-e): o grupo
// "Período" com os passos de um mês inteiro, a linha de status do
// selecionado e os avisos dos botões quando falta a linha ou a situação não
// serve. Cada lista guarda as suas colunas, cores, botões e operações.
#include "data/QuorTelaId.h"
#include "widgets/QuorNavegador.h"
#include "widgets/view.vendas_comum.h"

#include <QList>
#include <QString>

#include <functional>

class QColor;
class QDate;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QStandardItemModel;
class QTableView;
class QWidget;
class TBotao;

namespace DocLista {

// Monta na tela o grupo "Período" (< início fim >) e devolve os controles
// nos membros da tela; "<" pede passo -1 e ">" passo +1.
QGroupBox* MontaPeriodo(QWidget* tela, const std::function<void(int passo)>& passo, TBotao*& anterior,
                        QDateEdit*& inicio, QDateEdit*& fim, TBotao*& proximo);

// Do primeiro ao último dia do mês do dia.
void DefinePeriodo(QDateEdit* inicio, QDateEdit* fim, const QDate& dia);

// O mês ao lado do início; as duas datas mudam com a lista parada (pronto
// fica false no meio) e a lista recarrega uma vez no fim.
void AndaPeriodo(QDateEdit* inicio, QDateEdit* fim, int passo, bool& pronto, const std::function<void()>& recarrega);

// "Status:" na cor padrão, sem dica (nenhuma linha).
void LimpaStatus(QLabel* status, const QColor& padrao);
// "Status: <status> - <motivo>" na cor dada, com o motivo na dica.
void MostraStatus(QLabel* status, const QString& texto, const QString& motivo, const QColor& cor);

// "<classe> - <tratador>", o título dos avisos dos botões.
QString TituloAviso(const QString& classe, const char* tratador);
// Avisa e devolve false quando a condição não vale.
bool Exige(bool condicao, const QString& classe, const char* tratador, const QString& aviso);

// A fileira do topo de uma tela de documento (lista ou edição): o título
// (estica) e o botão "Fechar - ESC" com o nome dado, devolvidos nos membros
// da tela.
QHBoxLayout* MontaTopo(QWidget* tela, const QString& titulo, const QString& nomeFechar,
                       const std::function<void()>& fechar, QLabel*& rotulo, TBotao*& botao);

// O grupo "Período" (MontaPeriodo) numa fileira própria, encostado à esquerda.
QHBoxLayout* MontaFileiraPeriodo(QWidget* tela, const std::function<void(int passo)>& passo, TBotao*& anterior,
                                 QDateEdit*& inicio, QDateEdit*& fim, TBotao*& proximo);

// A grade da lista sobre um buffer novo, com o delegado das colunas e a cor
// de cada linha.
QTableView* MontaGrade(QWidget* tela, const QList<VendasTela::TColunaGrade>& colunas,
                       std::function<VendasTela::TCoresLinha(int linha)> cor, QStandardItemModel*& dados);

// O rodapé com a contagem à esquerda e a linha de status (estica) à direita.
QHBoxLayout* MontaRodape(QWidget* tela, const QString& contagem, QLabel*& quantos, QLabel*& status);

// Quem cria os botões das operações da tela: botao(nome, legenda, tratador),
// com a legenda também como dica quando pedido.
template <class TTela>
auto FabricaDeBotoes(TTela* tela, bool dicaDaLegenda)
{
    return [tela, dicaDaLegenda](const char* nome, const char* legenda, void (TTela::*tratador)()) {
        const QString texto = QString::fromUtf8(legenda);
        return VendasTela::Botao(tela, QString::fromLatin1(nome), texto, dicaDaLegenda ? texto : QString(),
                                 [tela, tratador] { (tela->*tratador)(); });
    };
}

// Nenhuma legenda cortada: a largura mínima de cada botão de largura livre
// cabe a legenda.
void LegendasInteiras(QWidget* tela);

// Os textos de espera dos botões das operações demoradas.
void TextosDeEspera(TBotao* excluir, TBotao* transmitir, TBotao* consultar, TBotao* cancelar);

// Liga a troca de uma das datas e a troca da linha atual aos tratadores.
void LigaPeriodoEGrade(QWidget* tela, QDateEdit* inicio, QDateEdit* fim, QTableView* grade,
                       const std::function<void()>& periodoMudou, const std::function<void()>& linhaMudou);

// Recarrega a grade (preenche lê o período no buffer), conta "N registro(s)"
// e volta à linha do ID que estava selecionado (sem ela, a primeira).
void RecarregaGrade(QTableView* grade, QStandardItemModel* dados, const QList<VendasTela::TColunaGrade>& colunas,
                    QLabel* quantos, const std::function<void()>& preenche);

// Linha atual da grade; -1 sem linhas.
int LinhaSelecionada(QTableView* grade, const QStandardItemModel* dados);
// ID da linha atual; 0 sem linhas.
int IDSelecionado(QTableView* grade, const QStandardItemModel* dados);

// Larguras das colunas a cada medida: largura(coluna, resto) com o resto da
// grade depois das colunas fixas (200 no mínimo).
void AjustaLarguras(QTableView* grade, const QStandardItemModel* dados, const QList<VendasTela::TColunaGrade>& colunas,
                    int fixas, const std::function<int(const VendasTela::TColunaGrade&, int resto)>& largura);

// Fundo e texto da linha pela situação comum aos documentos (1 transmitindo,
// 2 autorizado, 3 rejeitado, 4 cancelado, 5 denegado); false nas outras.
bool CoresDaSituacao(int situacao, QColor& fundo, QColor& texto);
// Cor da linha de status: vermelho sem envio ou rejeitado, verde
// autorizado, marinho no resto.
QColor CorDoStatus(int situacao);

// A janela principal como o controlador de um documento a vê (IJanela: a
// interface do controlador): troca de tela com ID e modo e a camada
// "Carregando" com a linha de detalhe.
template <class IJanela>
class TJanelaPrincipalDocumento : public IJanela {
public:
    void AbreTela(TTelaId tela, int id, int modo) override
    {
        if (INavegador* nav = Navegador()) nav->AbreTelaCom(tela, id, modo);
    }
    void Carregando(bool ligado, const QString& titulo) override { MostraCarregando(ligado, titulo); }
    void DetalheCarregando(const QString& texto) override { MostraDetalheCarregando(texto); }
};

// A tela de eventos do documento.
void AbreEventos(TTelaId tela, int id);
// Fecha a lista: volta à tela de onde veio (sem navegador, ao início).
void FechaLista();

} // namespace DocLista
