#pragma once
// DANFE simplificado (tira de 90 mm, com a variante etiqueta sem itens e sem
// valores) e DANFE etiqueta (110 mm): chave com código de barras, protocolo,
// emitente, dados do documento, destinatário e informações adicionais.
#include "fiscal/printouts/DoxNFeDANFeRL.h"

class TfrlDANFeRLSimplificado : public TfrlDANFeRL {
public:
    using TfrlDANFeRL::TfrlDANFeRL;
    TRelatorioPreparado Preparar() override;
};

class TfrlDANFeRLEtiqueta : public TfrlDANFeRL {
public:
    using TfrlDANFeRL::TfrlDANFeRL;
    TRelatorioPreparado Preparar() override;
};
