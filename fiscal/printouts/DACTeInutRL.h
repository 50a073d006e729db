#pragma once
// Página A4 da inutilização de uma faixa de números do CT-e como a
// autoridade respondeu: título sem valor fiscal, quadro com órgão, ambiente,
// ano, modelo, série, faixa, situação, protocolo e justificativa, e o rodapé
// com o sistema e o usuário.
#include "fiscal/printouts/DFeReportFortes.h"
#include "fiscal/printouts/RelatorioDFe.h"

#include <QString>

namespace cte {

class TCTe;
class TDoxCTeDACTeRL;
class TinutCTe;

class TfrmCTeDAInutRLRetrato {
public:
    TfrmCTeDAInutRLRetrato(TDoxCTeDACTeRL& dacte, const TinutCTe& inut, const TCTe* cte)
        : FDACTe(dacte), FInut(inut), FCTe(cte)
    {
    }

    TDoxCTeDACTeRL& FDACTe;
    const TinutCTe& FInut;
    const TCTe* FCTe;  // só para as informações do PDF

    TRelatorioPreparado Preparar();
    // Título e palavras-chave do PDF, só com o conhecimento.
    TInformacoesPDF InformacoesPDF() const;

    static void Imprimir(TDoxCTeDACTeRL& dacte, const TinutCTe& inut, const TCTe* cte = nullptr);
    static void SalvarPDF(TDoxCTeDACTeRL& dacte, const TinutCTe& inut, const QString& arquivo, const TCTe* cte = nullptr);
};

} // namespace cte
