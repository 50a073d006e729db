#pragma once
// DANFE em A4 paisagem: o canhoto de pé ao lado (só na primeira página), os
// títulos dos quadros de pé à esquerda de cada quadro, duplicatas e
// pagamentos em cinco colunas (até 15), e as colunas de EAN e de ICMS ST nos
// itens; da segunda página em diante o cabeçalho e os itens ocupam também a
// largura do canhoto.
#include "fiscal/printouts/DoxNFeDANFeRL.h"

class TfrlDANFeRLPaisagem : public TfrlDANFeRL {
public:
    using TfrlDANFeRL::TfrlDANFeRL;
    TRelatorioPreparado Preparar() override;
};
