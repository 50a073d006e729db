#include "issuing/mdfe/view.mdf_janela.h"

#include "widgets/QuorNavegador.h"
#include "issuing/mdfe/view.mdf_encerra.h"

#include <QApplication>
#include <QLabel>

namespace {

class TJanelaMDFPrincipal final : public IJanelaMDF {
public:
    void AbreTela(TTelaId tela, int id, int modo) override
    {
        INavegador* nav = Navegador();
        if (!nav) return;
        nav->DefineIDTela(id);
        nav->DefineModoTela(modo);
        nav->AbreTela(tela);
    }
    void Carregando(bool ligado, const QString& titulo) override
    {
        IAvisosJanela* avisos = AvisosJanela();
        if (!avisos) return;
        avisos->Carregando(ligado, false);
        if (ligado) avisos->MostraTituloCarregando(titulo);
    }
    void DetalheCarregando(const QString& texto) override
    {
        if (IAvisosJanela* avisos = AvisosJanela()) avisos->MostraDescricaoCarregando(texto);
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
