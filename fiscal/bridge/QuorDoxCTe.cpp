// Componente do CT-e da ponte, o DACTE preparado e o status do serviço.
#include "fiscal/bridge/QuorDoxCTe.h"

#include "app/QuorCore.h"
#include "app/QuorTypes.h"
#include "data/QuorDB.h"
#include "fiscal/bridge/QuorDox.h"
#include "fiscal/bridge/QuorDoxConfigura.h"
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeWebServices.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "issuing/cte/model.cte.h"
#include "platform/PastaPrograma.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// CR LF joins the lines of the status texts below.
const QString CRLF = QStringLiteral("\r\n");

} // namespace

// Returns the CT-e, or nullptr with mensagem filled in. An id of zero or less never reaches the
// database. A record whose ID is 0 counts as not found, so callers need to test only the pointer.
// On success mensagem is left as it was.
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
    // Set after ConfiguraCTe so that this value has the last word over whatever the general
    // configuration chose.
    c->Configuracoes().Arquivos().SetSalvar(false);
    return c;
}

// Destructors are noexcept by default, so an exception leaving this one would end the program.
// That is why every failure to unload is swallowed. A null cte is accepted and does nothing.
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
    // Without an existing file the logo already in dacte is left alone, not cleared.
    if (QFileInfo(logo).isFile()) dacte.SetLogo(logo);
    dacte.SetMargemSuperior(7);
    dacte.SetMargemDireita(7);
    dacte.SetMargemInferior(7);
    dacte.SetMargemEsquerda(7);
    dacte.TamanhoPapel = cte::TpcnTamanhoPapel::tpA4;
    // Linha de crédito das impressões ("Velmarde - " e o endereço do
    // fabricante, configurável no CONFIG "SITE_FABRICANTE").
    QString site;
    // The credit line is not worth losing a print for: if the database fails, site stays empty and
    // only the fixed name is printed. A setting made of spaces ends the same way after trimmed().
    try {
        TQuorDB db;
        db.getConfig(QStringLiteral("SITE_FABRICANTE"), site);
    } catch (const std::exception&) {
    }
    site = site.trimmed();
    dacte.SetSistema(site.isEmpty() ? QStringLiteral("Velmarde") : QStringLiteral("Velmarde - ") + site);
}

// ---------------------------------------------------------------- status do serviço

bool TDoxTools::StatusServicoCTe(int modelo, QString& texto)
{
    texto.clear();
    // The UF and the schema folder are checked before the component exists, so a setup mistake
    // gives the user an instruction and not a communication error.
    if (Config->GetUF().trimmed().isEmpty()) {
        texto = QStringLiteral("A UF da empresa não está preenchida em Configurações.");
        return false;
    }
    const QString pasta = PastaSchemasCTe(Config->GetNFLocalSchemas());
    if (!ExisteSchema(pasta)) {
        texto = QStringList{QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em:"), pasta,
                            QStringLiteral("Copie a pasta Schemas\\CTe do Dox e confira o caminho em Configurações > "
                                           "Fiscal.")}
                    .join(CRLF);
        return false;
    }
    try {
        cte::TDoxCTe componente;
        // Declared after componente, hence destroyed before it: the certificate is unloaded while
        // the component is still alive, also when an exception leaves the block.
        TSoltaCertificadoCTe solta{&componente};
        ConfiguraCTe(componente, modelo);
        cte::TCTeStatusServico& s = componente.WebServices().StatusServico();
        s.Executar();
        // Only 107 returns true, but texto is filled for any answer, so the caller can show it in
        // both cases.
        const bool ok = s.cStat == 107;
        QStringList linhas{
            QStringLiteral("cStat %1 - %2").arg(s.cStat).arg(s.xMotivo),
            QStringLiteral("Ambiente: ") + (s.tpAmb == TDoxTipoAmbiente::taProducao ? QStringLiteral("PRODUÇÃO")
                                                                                     : QStringLiteral("HOMOLOGAÇÃO")),
            QStringLiteral("UF: ") + Config->GetUF() + QStringLiteral("   Modelo: ") + QString::number(modelo),
            QStringLiteral("Versão do aplicativo: ") + s.verAplic,
            QStringLiteral("Tempo médio de resposta: ") + QString::number(s.TMed) + QStringLiteral("s")};
        // The forecast is optional. The pattern is explicit, so 5 March 2024 at 14:07:09 comes out
        // as 05/03/2024 14:07:09.
        if (s.dhRetorno.isValid())
            linhas << QStringLiteral("Previsão de retorno: ") +
                          QLocale(QLocale::Portuguese, QLocale::Brazil)
                              .toString(s.dhRetorno, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!s.xObs.trimmed().isEmpty()) linhas << QStringLiteral("Observação: ") + s.xObs;
        texto = linhas.join(CRLF);
        return ok;
    } catch (const std::exception& e) {
        // Errors raised by ConfiguraCTe also end here, under the same heading; the detail comes
        // from TextoErro.
        texto = QStringLiteral("Não foi possível falar com a SEFAZ.") + CRLF + TextoErro(e);
        return false;
    }
}
