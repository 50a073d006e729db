/*
 * Adds the closing dialog of the MDF-e to the shared main-window implementation and hands it out
 * as IJanelaMDF.
 */
#include "issuing/mdfe/view.mdf_janela.h"

#include "issuing/documento/view.doc_lista.h"
#include "widgets/QuorNavegador.h"
#include "issuing/mdfe/view.mdf_encerra.h"

#include <QApplication>
#include <QLabel>

namespace {

class TJanelaMDFPrincipal final : public DocLista::TJanelaPrincipalDocumento<IJanelaMDF> {
public:
    bool PedeEncerramento(int idMDF, TEncerramentoMDF& dados) override
    {
        TMDFEncerraView janela(QApplication::activeWindow());
        janela.IdMDF = idMDF;
        janela.exec();
        // On refusal dados stays untouched. The values are copied here because the dialog, a local
        // object, is destroyed on return.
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
