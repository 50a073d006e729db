/*
 * Feeds the common event screen with what belongs to a CT-e: the title, the event rows, their
 * colours and the way back to the list. FID ties the calls together, since loading, printing,
 * exporting and returning all pass it on. LeDocumento also keeps the model that VoltaParaLista
 * hands to the controller, so it has to run first.
 */
#include "issuing/cte/view.cte_eventos.h"

#include "data/QuorCore.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/cte/model.cte.h"
#include "issuing/cte/model.cte_evento.h"
#include "issuing/cte/view.cte.h"

#include <QLabel>

TCoresEventoCT CoresEventoCT(int tipo)
{
    switch (tipo) {
    // The notes at the end of the line give the same colours in blue-green-red order: 0xF5, 0xA9,
    // 0xA9 is $A9A9F5.
    case tecCancelamento: return {QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0x00, 0x00)};  // $A9A9F5 / $000080
    case tecCartaCorrecao: return {QColor(0xA9, 0xC9, 0xF5), QColor(0x00, 0x00, 0x80)}; // $F5C9A9 / $800000
    default: return {};
    }
}

TCTEventosView::TCTEventosView(QWidget* dono)
    : TDocEventosView({QStringLiteral("TCTEventosView"), QStringLiteral("CTEventosView"),
                       QStringLiteral("Justificativa / Correção")},
                      dono)
{
    // Fills the slot only when it is empty, so a main window already set is kept.
    if (!JanelaCT()) DefineJanelaCT(NovaJanelaCTPrincipal());
}

TCTEventosView::~TCTEventosView() = default;

bool TCTEventosView::LeDocumento()
{
    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(FID, ct);
    // A null pointer and an ID of 0 both count as not found; Modelo then keeps its previous value.
    if (!ct || ct->GetID() == 0) {
        Tools->Aviso(QStringLiteral("%1 - Iniciar: Linha: %2").arg(Tela().Classe).arg(__LINE__),
                     QStringLiteral("CT-e não encontrado!"));
        return false;
    }
    Modelo = ct->GetMODELO();
    LabelTitulo->setText(QStringLiteral("Eventos do CT-e nº %1 - série %2 - modelo %3")
                             .arg(ct->GetNCT())
                             .arg(ct->GetSERIE())
                             .arg(Modelo));
    return true;
}

void TCTEventosView::LeEventos(QStandardItemModel& dados)
{
    NovoCTEventoModel()->get(dados, FID);
}

void TCTEventosView::ImprimeEvento(int idEvento, int tipo)
{
    NovoCTController()->ImprimeEvento(FID, idEvento, tipo);
}

void TCTEventosView::ExportaEvento(int idEvento, int tipo)
{
    NovoCTController()->ExportaEvento(FID, idEvento, tipo);
}

void TCTEventosView::VoltaParaLista()
{
    NovoCTController()->SetID(FID).SetModelo(Modelo).AbreLista();
}
