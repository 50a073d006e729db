#pragma once
// Ajustes da janela principal ao ambiente: os textos do próprio Qt em
// português e o tamanho da janela na tela em que ela abre.
#include <QRect>
#include <QSize>

class QWidget;

// Carrega as traduções pt_BR do Qt (diálogos de impressão, de arquivo e de
// cor, menus de contexto, calendário), que o programa leva consigo, uma vez
// por processo, qualquer que seja o idioma da máquina; o idioma padrão passa
// a ser pt_BR. false só quando o arquivo embutido não carrega.
bool InstalaTraducoesQt();

// Geometria da janela (sem a moldura) numa área livre da tela: o tamanho de
// projeto (1000 x 670) quando cabe com a moldura; senão o que cabe, para que
// a barra de título e o menu fiquem sempre à vista. Centrada.
QRect GeometriaNaTela(const QRect& livre, const QSize& moldura);

// Tela pequena (área livre abaixo de 1280x800, como 1024x768 e 1366x768): a
// janela principal abre maximizada.
bool MaximizaNaTela(const QRect& livre);

// Aplica GeometriaNaTela à janela na tela dela (também o tamanho mínimo);
// com a janela já aberta numa tela pequena, a maximiza.
void AjustaJanelaNaTela(QWidget* janela);
