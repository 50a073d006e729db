#pragma once
// Partes comuns das listas de documentos fiscais (NF, CT-e, MDF-e): o grupo
// "Período" com os passos de um mês inteiro, a linha de status do
// selecionado e os avisos dos botões quando falta a linha ou a situação não
// serve. Cada lista guarda as suas colunas, cores, botões e operações.
#include <QString>

#include <functional>

class QColor;
class QDate;
class QDateEdit;
class QGroupBox;
class QLabel;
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

} // namespace DocLista
