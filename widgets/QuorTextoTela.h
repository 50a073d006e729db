#pragma once
// Ferramentas de tela: caixas de texto, combos e o estilo das telas e
// diálogos. Só as telas as usam; as rotinas de texto que as buscas dos combos
// pedem (limpeza, acentos) são as do objeto de ferramentas.
#include <QString>

class QComboBox;
class QLineEdit;
class QStyle;
class QWidget;

// Foco na caixa, sem seleção, com o cursor no fim do texto.
void FocaFim(QLineEdit* edit);

// Texto do controle vazio (só brancos e controles). Nulo conta como vazio.
bool CampoVazio(QWidget* controle);

// Seleciona o primeiro item que começa com o texto (sem acentos e sem
// diferença de caixa); false e nada muda quando nenhum começa.
bool SelecionaComboInicio(QComboBox* combo, const QString& texto);

// Localiza o item do texto: igual sem diferença de caixa de A a Z; senão igual
// depois de limpar e tirar acentos; senão o único que começa com ele. Sem
// achado (ou com mais de um que começa) o combo fica sem seleção e dá false.
bool LocalizaCombo(QComboBox* combo, const QString& texto);

// Seleciona o item cujo dado é o ID; sem ele o combo fica sem seleção. Sempre
// true (as telas contam com isso).
bool SelecionaComboID(QComboBox* combo, int id);

// ID (dado inteiro) do item selecionado; -1 sem seleção, sem dado ou sem combo.
int ComboID(QComboBox* combo);

// Largura mínima do combo em que o maior dos itens que ele tem agora aparece
// inteiro (com a seta e a moldura). Chamar depois de encher o combo.
void ComboComItensInteiros(QComboBox* combo);

// Estilo comum: cores, fontes, caixa alta nas caixas de texto; numa janela de
// diálogo também o tamanho fixo, a posição, a largura do título (a janela
// aparece no mínimo tão larga quanto ele) e as teclas Enter e Esc.
// Em toda grade (também as que nascem depois, pelo estilo que AplicaEstilo
// põe na aplicação) as setas andam entre as células e o Tab e o Shift+Tab
// saem dela para o controle seguinte e o anterior.
void AplicaEstilo(QWidget* tela);

// Janela de tamanho livre (a visualização de relatórios): abre centrada na
// janela principal, inteira na área livre da tela (a barra de título à
// vista), e continua nela quando muda de tamanho.
void MantemNaTela(QWidget* janela);

// Largura de janela em que o título aparece inteiro na barra de título, com o
// ícone e o botão de fechar; 0 sem título.
int LarguraTituloJanela(const QString& titulo);

// O estilo das telas sobre o estilo dado (de que toma posse): desenha como
// ele, mas paletas de mesmo conteúdo chegam a ele como uma só, e a cache de
// desenhos do estilo não cresce a cada tela aberta. AplicaEstilo põe este
// estilo sobre o da aplicação na primeira vez.
QStyle* NovoEstiloTelas(QStyle* base);
