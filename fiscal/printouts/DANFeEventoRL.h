#pragma once
// Página A4 de um evento da NF-e (carta de correção, cancelamento,
// manifestação, EPEC, comprovante de entrega ...): identificação da NF-e pela
// chave, dados e resultado do evento, emitente e destinatário quando a NF-e
// está à mão, e o texto próprio de cada tipo de evento.
#include "fiscal/printouts/DoxNFeDANFeRL.h"

class TInfEvento;
class TRetInfEvento;

class TfrlDANFeEventoRLRetrato {
public:
    TfrlDANFeEventoRLRetrato(TDoxNFeDANFeRL& danfe, const TInfEvento& evento, const TRetInfEvento* resultado, TNFe* nfe)
        : DANFE(danfe), Evento(evento), Resultado(resultado), NFe(nfe)
    {
    }

    TDoxNFeDANFeRL& DANFE;
    const TInfEvento& Evento;
    const TRetInfEvento* Resultado;
    TNFe* NFe;

    TRelatorioPreparado Preparar();
    // Título e palavras-chave (só com a NF-e).
    TInformacoesPDF InformacoesPDF() const;

    static void Imprimir(TDoxNFeDANFeRL& danfe, const TInfEvento& evento, const TRetInfEvento* resultado, TNFe* nfe);
    static void SalvarPDF(TDoxNFeDANFeRL& danfe, const TInfEvento& evento, const TRetInfEvento* resultado, TNFe* nfe,
        const QString& arquivo);
    static void SalvarPDF(TDoxNFeDANFeRL& danfe, const TInfEvento& evento, const TRetInfEvento* resultado, TNFe* nfe,
        QIODevice* stream);
};
