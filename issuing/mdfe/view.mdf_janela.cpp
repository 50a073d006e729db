#include "issuing/mdfe/view.mdf_janela.h"

#include "app/view.principal.h"
#include "issuing/mdfe/view.mdf_encerra.h"

#include <QApplication>
#include <QLabel>

namespace {

class TJanelaMDFPrincipal final : public IJanelaMDF {
public:
    void AbreTela(TTelaId tela, int id, int modo) override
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
    bool PedeEncerramento(int idMDF, TEncerramentoMDF& dados) override
    {
        TMDFEncerraView janela(QApplication::activeWindow());
        janela.IdMDF = idMDF;
        janela.exec();
        if (!janela.Confirmado) return false;
        dados.Data = janela.DataEnc;
        dados.CodUF = janela.CodUF;
        dados.CodMunicipio = janela.CodMunicipio;
        dados.UF = janela.UFEncerramento;
        dados.Municipio = janela.MunicipioEncerramento;
        return true;
    }
};

} // namespace

std::shared_ptr<IJanelaMDF> NovaJanelaMDFPrincipal()
{
    return std::make_shared<TJanelaMDFPrincipal>();
}
