#pragma once
// Página A4 de um evento do CT-e como a autoridade o registrou (carta de
// correção, cancelamento, EPEC, multimodal, prestação em desacordo, GTV,
// comprovante e insucesso de entrega e os seus cancelamentos): títulos, o
// conhecimento com emitente e tomador quando está à mão, os dados do evento,
// as condições ou o detalhe pelo tipo, a tabela da correção e a linha do
// sistema no pé da página.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "fiscal/printouts/RelatorioDFe.h"

#include <QString>

class QIODevice;

namespace cte {

class TCTe;
class TDoxCTeDACTeRL;
struct TInfEventoCollectionItem;

class TfrmCTeDAEventoRLRetrato {
public:
    TfrmCTeDAEventoRLRetrato(TDoxCTeDACTeRL& dacte, const TInfEventoCollectionItem& evento, const TCTe* cte)
        : FDACTe(dacte), FEvento(evento), FCTe(cte)
    {
    }

    TDoxCTeDACTeRL& FDACTe;
    const TInfEventoCollectionItem& FEvento;
    const TCTe* FCTe;

    // Margens do componente (impressão e arquivo) ou as do desenho, 7 mm (fluxo).
    TRelatorioPreparado Preparar(bool margensDoComponente = true);
    // Título e palavras-chave do PDF, só com o conhecimento; o do fluxo tem
    // outro título.
    TInformacoesPDF InformacoesPDF(bool fluxo) const;

    static void Imprimir(TDoxCTeDACTeRL& dacte, const TInfEventoCollectionItem& evento, const TCTe* cte);
    static void SalvarPDF(TDoxCTeDACTeRL& dacte, const TInfEventoCollectionItem& evento, const QString& arquivo,
        const TCTe* cte);
    static void SalvarPDF(TDoxCTeDACTeRL& dacte, const TInfEventoCollectionItem& evento, QIODevice& stream,
        const TCTe* cte);
};

// Título da página e do quadro do evento pelo tipo; outro tipo fica com os
// da carta de correção. Vazio em "conhecido" quando o tipo não é dos onze.
struct TTitulosEventoCTe {
    QString Pagina;
    QString Evento;
    bool Conhecido = false;
};
TTitulosEventoCTe TitulosEventoCTe(TDoxTipoEvento tipo);

} // namespace cte
