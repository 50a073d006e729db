#include "issuing/mdfe/model.mdf_evento.h"

#include "issuing/documento/model.doc_evento.h"

// A tabela MDFE_EVENTOS com o que é dela; o resto é o modelo comum de eventos.
std::shared_ptr<IMDFEventoModel> NovoMDFEventoModel()
{
    return std::make_shared<documento::TEventosDoTipo<IMDFEventoModel>>(
        documento::TTabelaEventos{QStringLiteral("MDFE_EVENTOS"), QStringLiteral("ID_MDFE"), QStringLiteral("TMDFEventoModel"),
                                  QStringLiteral("MDF-e"), QStringLiteral("Encerramento")});
}
