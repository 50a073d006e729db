#pragma once
// Documento de um evento do MDF-e registrado pela autorizadora
// (cancelamento, encerramento, inclusão de condutor ou de documentos,
// pagamento, confirmação e alteração do pagamento do serviço), numa página
// A4 retrato: título do evento, o manifesto e o emitente quando o MDF-e está
// à mão, os dados do evento com a resposta e a descrição do conteúdo.
#include "fiscal/printouts/DAMDFeRL.h"

namespace mdfe {

class TfrmMDFeDAEventoRL {
public:
    // mdfe nulo: sai sem as bandas do documento e do emitente.
    TfrmMDFeDAEventoRL(TDoxMDFeDAMDFeClass& componente, const TInfEventoCollectionItem& evento, TMDFe* mdfe)
        : FDAMDFe(componente), FEvento(evento), FMDFe(mdfe)
    {
    }

    TDoxMDFeDAMDFeClass& FDAMDFe;
    const TInfEventoCollectionItem& FEvento;
    TMDFe* FMDFe;

    static constexpr double LarguraBanda = 742;

    TRelatorioPreparado Preparar();
    const std::vector<TBandaImpressaDAMDFe>& BandasImpressas() const { return m_bandasImpressas; }
    // Título ("DAMDFe EVENTO - MDFe <chave>") e palavras-chave do PDF.
    TInformacoesPDF InformacoesPDF() const;
    // Linhas da descrição do conteúdo do evento (vazia para tipos sem descrição).
    QStringList LinhasDescricao() const;

    static void Imprimir(TDoxMDFeDAMDFeRL& componente, const TInfEventoCollectionItem& evento, TMDFe* mdfe);
    static void SalvarPDF(TDoxMDFeDAMDFeRL& componente, const TInfEventoCollectionItem& evento, TMDFe* mdfe,
        const QString& arquivo);
    static void SalvarPDF(TDoxMDFeDAMDFeRL& componente, const TInfEventoCollectionItem& evento, TMDFe* mdfe,
        QIODevice& stream);

private:
    std::vector<TBandaImpressaDAMDFe> m_bandasImpressas;
};

// Tipos de evento com título e descrição próprios no documento.
bool EventoMDFeConhecido(TDoxTipoEvento tipo);

} // namespace mdfe
