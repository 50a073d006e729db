// Componente do CT-e da ponte, o DACTE preparado e o status do serviço.
#include "bridge/QuorDoxCTe.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxConfigura.h"
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeWebServices.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "issuing/cte/model.cte.h"
#include "platform/PastaPrograma.h"
#include "data/QuorConfigPapel.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// Builds CT-e objects for the other bridge operations: it loads the stored record, hands out a
// freshly configured component the caller owns, and prepares the DACTE printout. The service
// status check passes its CT-e specifics to a shared template routine instead of using that
// component factory.
const QString CRLF = QStringLiteral("\r\n");

} // namespace

std::shared_ptr<ICT> CarregaCTe(int id, QString& mensagem)
{
    std::shared_ptr<ICT> ct;
    // An id of zero or less skips the lookup, and a record whose ID is 0 also counts as not found;
    // mensagem is written only on failure.
    if (id > 0) NovoCTModel()->find(id, ct);
    if (ct && ct->GetID() != 0) return ct;
    mensagem = QStringLiteral("CT-e não encontrado.");
    return nullptr;
}

std::unique_ptr<cte::TDoxCTe> NovoComponenteCTe(int modelo)
{
    auto c = std::make_unique<cte::TDoxCTe>();
    ConfiguraCTe(*c, modelo);
    // Must follow ConfiguraCTe, so that no setting applied there can turn file saving back on.
    c->Configuracoes().Arquivos().SetSalvar(false);
    return c;
}

void ConfiguraDACTE(cte::TDoxCTeDACTeRL& dacte)
{
    // Configurações que a função lê (impressão); encobre o Config global.
    const TConfigPapeis<IConfigImpressao> Config;
    const QString logo = CaminhoPrograma(Config->GetNFLogoNFe());
    // Without an existing file, SetLogo is not called and the report keeps its current logo.
    if (QFileInfo(logo).isFile()) dacte.SetLogo(logo);
    dacte.SetMargemSuperior(7);
    dacte.SetMargemDireita(7);
    dacte.SetMargemInferior(7);
    dacte.SetMargemEsquerda(7);
    dacte.TamanhoPapel = cte::TpcnTamanhoPapel::tpA4;
    dacte.SetSistema(LinhaCreditoImpressoes());
}

// ---------------------------------------------------------------- status do serviço

bool TDoxTools::StatusServicoCTe(int modelo, QString& texto)
{
    // The lambda returns a reference, so the shared routine works on the component's own status
    // service, not a copy.
    return ConsultaStatusServico<cte::TDoxCTe>(
        PastaSchemasCTe(Config->GetNFLocalSchemas()), QStringLiteral("CTe"), QString::number(modelo),
        [modelo](cte::TDoxCTe& c) { ConfiguraCTe(c, modelo); },
        [](cte::TDoxCTe& c) -> cte::TCTeStatusServico& { return c.WebServices().StatusServico(); }, texto);
}
