/*
 * Supplies what the shared event screen needs to work on an MDF-e: loading the manifest and its
 * events, the row colours, printing, exporting and the way back to the list. All the overrides
 * work on the inherited FID, and those that act on an event or leave the screen go through a new
 * MDF-e controller.
 */
#include "issuing/mdfe/view.mdf_eventos.h"

#include "data/QuorCore.h"
#include "issuing/mdfe/controller.mdf.h"
#include "issuing/mdfe/dbo.mdf.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/mdfe/model.mdf_evento.h"
#include "issuing/mdfe/view.mdf_janela.h"

#include <QLabel>

TCoresEventoMDF CoresEventoMDF(int tipo)
{
    // Cores em $BBGGRR convertidas para RGB.
    switch (tipo) {
    // The bytes swap ends: $A9A9F5 is blue A9, green A9, red F5, so QColor receives F5, A9, A9.
    case 1: return {QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0x00, 0x00)}; // $A9A9F5 / $000080
    case 2: return {QColor(0xD6, 0xD6, 0xD6), QColor(0x00, 0x80, 0x80)}; // $D6D6D6 / $808000
    default: return {};
    }
}

TMDFEventosView::TMDFEventosView(QWidget* dono)
    : TDocEventosView({QStringLiteral("TMDFEventosView"), QStringLiteral("MDFEventosView"),
                       QStringLiteral("Justificativa / Encerramento"), true},
                      dono)
{
    // A window that is already registered stays in use; this one is only the fallback.
    if (!JanelaMDF()) DefineJanelaMDF(NovaJanelaMDFPrincipal());
}

TMDFEventosView::~TMDFEventosView() = default;

bool TMDFEventosView::LeDocumento()
{
    const std::shared_ptr<IMDF> mdf = NovoMDFModel()->find(FID);
    // A manifest that was not found is recognised by ID 0, not by a null pointer. Returning false
    // leaves the title unchanged.
    if (mdf->GetID() == 0) {
        Tools->Aviso(QStringLiteral("%1 - Iniciar: Linha: 169").arg(Tela().Classe),
                     QStringLiteral("MDF-e não encontrado!"));
        return false;
    }
    LabelTitulo->setText(QStringLiteral("Eventos do MDF-e nº %1 - série %2").arg(mdf->GetNMDF()).arg(mdf->GetSERIE()));
    return true;
}

void TMDFEventosView::LeEventos(QStandardItemModel& dados)
{
    NovoMDFEventoModel()->get(dados, FID);
}

void TMDFEventosView::ImprimeEvento(int idEvento, int tipo)
{
    NovoMDFController()->ImprimeEvento(FID, idEvento, tipo);
}

void TMDFEventosView::ExportaEvento(int idEvento, int tipo)
{
    NovoMDFController()->ExportaEvento(FID, idEvento, tipo);
}

void TMDFEventosView::VoltaParaLista()
{
    NovoMDFController()->ID(FID).AbreLista();
}
