#pragma once
// Peças de tela comuns às telas do restaurante: título, botões, troca de tela
// pela janela principal e a barra de estado.
#include "data/QuorTelaId.h"

#include <QString>

class QLabel;
class QWidget;
class TBotao;

namespace TelaRestaurante {

QLabel* CriaTitulo(QWidget* dono, const QString& texto);
TBotao* CriaBotao(QWidget* dono, const char* nome, const QString& legenda, const QString& dica = QString());
// IDTela := id e abre a tela (sem janela principal, nada).
void AbreTela(TTelaId tela, int id);
// A tela de volta da janela principal (TelaVoltar).
TTelaId TelaVoltar();
// "Vendedor: " + nome no painel 3 da barra de estado.
void MostraVendedor(const QString& nome);
// O número de dentro do texto (0 quando não é número).
int Numero(const QString& texto);

} // namespace TelaRestaurante
