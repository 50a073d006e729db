#include "issuing/mdfe/view.mdf_janela.h"

#include "app/view.principal.h"

#include <QLabel>

namespace {

class TJanelaMDFPrincipal final : public IJanelaMDF {
public:
    void AbreTela(int tela, int id, int modo) override
    {
        if (!PrincipalView) return;
        PrincipalView->IDTela = id;
        PrincipalView->ModoTela = modo;
        PrincipalView->AbreTela(tela);
    }
    void Carregando(bool ligado, const QString& titulo) override
    {
        if (!PrincipalView) return;
        PrincipalView->Carregando(ligado, false);
        if (ligado && PrincipalView->LabelTituloCarregando) PrincipalView->LabelTituloCarregando->setText(titulo);
    }
    void DetalheCarregando(const QString& texto) override
    {
        if (!PrincipalView || !PrincipalView->LabelDescr) return;
        PrincipalView->LabelDescr->setText(texto);
        PrincipalView->LabelDescr->repaint();
    }
    bool PedeEncerramento(int, TEncerramentoMDF&) override { return false; }
};

} // namespace

std::shared_ptr<IJanelaMDF> NovaJanelaMDFPrincipal()
{
    return std::make_shared<TJanelaMDFPrincipal>();
}
