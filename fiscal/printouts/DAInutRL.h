#pragma once
// Página A4 da inutilização de uma faixa de números da NF-e: título sem valor
// fiscal, quadro com órgão, ambiente, ano, modelo, série, faixa, situação,
// protocolo e justificativa, e o rodapé com a hora da impressão.
#include "fiscal/printouts/DoxNFeDANFeRL.h"

class TinutNFe;

class TfrmNFeDAInutRLRetrato {
public:
    TfrmNFeDAInutRLRetrato(TDoxNFeDANFeRL& danfe, const TinutNFe& inut, TNFe* nfe) : DANFE(danfe), InutNFe(inut), NFe(nfe) {}

    TDoxNFeDANFeRL& DANFE;
    const TinutNFe& InutNFe;
    TNFe* NFe;

    TRelatorioPreparado Preparar();
    TInformacoesPDF InformacoesPDF() const;

    static void Imprimir(TDoxNFeDANFeRL& danfe, const TinutNFe& inut, TNFe* nfe);
    static void SalvarPDF(TDoxNFeDANFeRL& danfe, const TinutNFe& inut, TNFe* nfe, const QString& arquivo);
    static void SalvarPDF(TDoxNFeDANFeRL& danfe, const TinutNFe& inut, TNFe* nfe, QIODevice* stream);
};
