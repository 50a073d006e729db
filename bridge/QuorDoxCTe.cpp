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

#include <QFileInfo>
#include <QLocale>

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

std::shared_ptr<ICT> CarregaCTe(int id, QString& mensagem)
{
    std::shared_ptr<ICT> ct;
    if (id > 0) NovoCTModel()->find(id, ct);
    if (ct && ct->GetID() != 0) return ct;
    mensagem = QStringLiteral("CT-e não encontrado.");
    return nullptr;
}

std::unique_ptr<cte::TDoxCTe> NovoComponenteCTe(int modelo)
{
    auto c = std::make_unique<cte::TDoxCTe>();
    ConfiguraCTe(*c, modelo);
    c->Configuracoes().Arquivos().SetSalvar(false);
    return c;
}

TSoltaCertificadoCTe::~TSoltaCertificadoCTe()
{
    if (!cte) return;
    try {
        cte->SSL().DescarregarCertificado();
    } catch (...) {
    }
}

void ConfiguraDACTE(cte::TDoxCTeDACTeRL& dacte)
{
    const QString logo = CaminhoPrograma(Config->GetNFLogoNFe());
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
    texto = ImpedimentoStatusServico(PastaSchemasCTe(Config->GetNFLocalSchemas()), QStringLiteral("CTe"));
    if (!texto.isEmpty()) return false;
    try {
        cte::TDoxCTe componente;
        TSoltaCertificadoCTe solta{&componente};
        ConfiguraCTe(componente, modelo);
        cte::TCTeStatusServico& s = componente.WebServices().StatusServico();
        s.Executar();
        texto = TextoStatusServico(s, QString::number(modelo));
        return s.cStat == 107;
    } catch (const std::exception& e) {
        texto = FalhaStatusServico(e);
        return false;
    }
}
