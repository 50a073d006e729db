/*
 * Derives the brand combo's state from the payment form's id on each call, so a brand already
 * picked survives a switch between forms 3 and 4.
 */
#include "pos/view.vendas_bandeira.h"

#include "widgets/view.vendas_comum.h"

#include <QComboBox>

namespace VendasTela {

void AjustaBandeira(QComboBox* forma, QComboBox* bandeira)
{
    const int id = IDCombo(forma);
    if (id == 3 || id == 4) {
        bandeira->setEnabled(true);
        if (bandeira->currentIndex() < 0 && bandeira->count() > 0) bandeira->setCurrentIndex(0);
    } else {
        bandeira->setCurrentIndex(-1);
        bandeira->setEnabled(false);
    }
}

} // namespace VendasTela
