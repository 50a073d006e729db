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
        if (INavegador* nav = Navegador()) nav->AbreTelaCom(tela, id, modo);
    }
    void Carregando(bool ligado, const QString& titulo) override { MostraCarregando(ligado, titulo); }
    void DetalheCarregando(const QString& texto) override { MostraDetalheCarregando(texto); }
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
