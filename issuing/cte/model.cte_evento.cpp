#include "issuing/cte/model.cte_evento.h"

#include "issuing/documento/model.doc_evento.h"

// A tabela CTE_EVENTOS com o que é dela; o resto é o modelo comum de eventos.
std::shared_ptr<ICTEventoModel> NovoCTEventoModel()
{
    return std::make_shared<documento::TEventosDoTipo<ICTEventoModel>>(
        documento::TTabelaEventos{QStringLiteral("CTE_EVENTOS"), QStringLiteral("ID_CTE"), QStringLiteral("TCTEventoModel"),
                                  QStringLiteral("CT-e"), QStringLiteral("Carta de Correção")});
}
