#pragma once
// Cupons do restaurante na impressora térmica: a comanda de conferência dos
// itens marcados de uma mesa e o cupom de uma pizza montada. As linhas usam a
// linguagem de marcas da impressora e vão para a impressão térmica da ponte
// fiscal.
#include <QString>
#include <QStringList>

class QStandardItemModel;

namespace CupomRestaurante {

// Linhas da comanda da mesa com as linhas marcadas ("X" em SEL) dos dados
// (SEL, CODIGO, DESCR, QTD, VALOR, TOTAL); vazia sem dados.
QStringList LinhasMesa(int mesa, const QStandardItemModel* dados);
// Linhas do cupom da pizza; vazia para um texto em branco.
QStringList LinhasPizza(const QString& texto);

void ImprimeMesa(int mesa, const QStandardItemModel* dados);
void ImprimePizza(const QString& texto);

} // namespace CupomRestaurante
