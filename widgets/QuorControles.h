#pragma once
// Regras de todos os controles do programa, num lugar só (um filtro de
// eventos da aplicação, ligado na partida e pelos testes do mesmo jeito):
// - a roda do mouse só muda o valor do controle em que o usuário está: sobre
//   uma caixa de escolha, um número ou uma data sem o foco, ela rola a página
//   (a área com barra de rolagem em volta) e o valor fica como está;
// - o Tab sai de uma caixa de texto de várias linhas (o texto das caixas do
//   programa não leva tabulação): todo controle fica ao alcance do teclado.

class QObject;
class QWidget;

// Liga as regras no programa inteiro, uma vez por processo. false só sem
// QApplication.
bool InstalaRegrasDosControles();

// O controle de valor (caixa de escolha, número, data) a que o widget
// pertence, ou nullptr: o próprio widget ou um dos seus pais até a janela.
QWidget* ControleDeValorDaRoda(QObject* alvo);
