/*
 * Supplies the NF-specific parts of the common events screen: loading the note, listing its
 * events, choosing row colours, and printing or exporting an event. The note's ID in FID ties
 * these steps together. LeDocumento also keeps the note's model, which VoltaParaLista needs to
 * reopen the matching list.
 */
#include "issuing/nfe/view.nf_eventos.h"

#include "data/QuorCore.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_ref.h"
#include "issuing/nfe/view.nf_lista.h"

#include <QLabel>

TCoresEventoNF CoresEventoNF(int tipo)
{
    switch (tipo) {
    case 1: return {QColor(245, 169, 169), QColor(128, 0, 0)};
    case 2: return {QColor(169, 201, 245), QColor(0, 0, 128)};
    case 3: return {QColor(214, 214, 214), QColor(128, 128, 128)};
    default: return {};
    }
}

TNFEventosView::TNFEventosView(QWidget* dono)
    : TDocEventosView({QStringLiteral("TNFEventosView"), QStringLiteral("NFEventosView"),
                       QStringLiteral("Justificativa / Correção")},
                      dono)
{
    // Creates the NF window only if none is defined yet, so an existing one is kept.
    if (!JanelaNF()) DefineJanelaNF(NovaJanelaNFPrincipal());
}

TNFEventosView::~TNFEventosView() = default;

bool TNFEventosView::LeDocumento()
{
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(FID, nf);
    // A missing object and one with ID 0 both count as not found; returning false reports the
    // failure to the caller.
    if (!nf || nf->GetID() == 0) {
        Tools->Aviso(QStringLiteral("%1 - Iniciar").arg(Tela().Classe), QStringLiteral("NF não encontrada!"));
        return false;
    }
    FModelo = nf->GetMODELO();
    LabelTitulo->setText(QStringLiteral("Eventos da NF nº %1 - série %2 - modelo %3")
                             .arg(nf->GetNNF())
                             .arg(nf->GetSERIE().trimmed())
                             .arg(FModelo));
    return true;
}

void TNFEventosView::LeEventos(QStandardItemModel& dados)
{
    NovoNFEventoModel()->get(dados, FID);
}

void TNFEventosView::ImprimeEvento(int idEvento, int tipo)
{
    NovoNFController()->ImprimeEvento(FID, idEvento, tipo);
}

void TNFEventosView::ExportaEvento(int idEvento, int tipo)
{
    NovoNFController()->ExportaEvento(FID, idEvento, tipo);
}

void TNFEventosView::VoltaParaLista()
{
    // Passing the ID along with the model lets the list open on this same note.
    NovoNFController()->ID(FID).Modelo(FModelo).AbreLista();
}
