#pragma once
// Cupons do restaurante: a comanda de conferência dos itens marcados de uma
// mesa e o cupom de uma pizza montada. As linhas usam a linguagem de marcas
// da impressora e vão para a impressão térmica da ponte fiscal; sem
// impressora térmica configurada, o mesmo cupom sai numa página da largura
// da bobina pela saída das impressões (visualização, e PDF sem impressora).
#include "platform/RelatorioBandas.h"

#include <QString>
#include <QStringList>

class QStandardItemModel;

namespace CupomRestaurante {

// Linhas da comanda da mesa com as linhas marcadas ("X" em SEL) dos dados
// (SEL, CODIGO, DESCR, QTD, VALOR, TOTAL); vazia sem dados.
QStringList LinhasMesa(int mesa, const QStandardItemModel* dados);
// Linhas do cupom da pizza; vazia para um texto em branco. A pizza de uma
// mesa (acima de 0) leva o número dela no título, para a cozinha saber a
// quem servir.
QStringList LinhasPizza(const QString& texto, int mesa = 0);

// O cupom desenhado numa página da largura da bobina (80 mm), as marcas
// aplicadas (centro, negrito, expandido, linhas separadoras).
TRelatorioPreparado CupomEmPagina(const QStringList& linhas, const QString& titulo);

void ImprimeMesa(int mesa, const QStandardItemModel* dados);
void ImprimePizza(const QString& texto, int mesa = 0);

} // namespace CupomRestaurante
