// Impressão da NF (DANFE A4, DANFCe em bobina ou A4) e do DANFE de um XML.
#include "app/QuorCore.h"
#include "data/QuorDB.h"
#include "fiscal/bridge/QuorDox.h"
#include "fiscal/bridge/QuorDoxConfigura.h"
#include "fiscal/bridge/QuorDoxPreencheNF.h"
#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/pcnNFe.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/DoxNFeDANFCeFortesA4.h"
#include "fiscal/printouts/DoxNFeDANFeRL.h"
#include "fiscal/printouts/DoxNFeImpressaoComponente.h"
#include "issuing/nfe/model.nf.h"
#include "platform/PastaPrograma.h"

#include <QFileInfo>

#include <memory>

namespace {

// Linha de crédito das impressões ("Velmarde - " e o endereço do fabricante,
// configurável no CONFIG "SITE_FABRICANTE").
QString LinhaCredito()
{
    // Starts empty and stays so if the database fails: the print then carries only the fixed name.
    // The result is the same for a setting that has nothing but spaces.
    QString site;
    try {
        TQuorDB db;
        db.getConfig(QStringLiteral("SITE_FABRICANTE"), site);
    } catch (const std::exception&) {
    }
    site = site.trimmed();
    return site.isEmpty() ? QStringLiteral("Velmarde") : QStringLiteral("Velmarde - ") + site;
}

// Gives an empty string when the configured path is not an existing file, so the value can go
// straight to SetLogo without another check.
QString LogoConfigurado()
{
    const QString logo = CaminhoPrograma(Config->GetNFLogoNFe());
    return QFileInfo(logo).isFile() ? logo : QString();
}

// The pointer form of dynamic_cast yields null for other exception types instead of throwing.
// Those fall back to what(), read as UTF-8.
QString TextoExcecao(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const EDoxException*>(&e)) return d->Mensagem();
    return QString::fromUtf8(e.what());
}

// Componente de impressão de uma chamada, ligado ao componente da NF-e e
// solto antes dele.
struct TImpressao {
    // Members are destroyed in reverse order, so ligacao goes before the danfe it was linked to.
    // Keep danfe declared first.
    std::unique_ptr<TDoxDFeDANFeTextos> danfe;
    std::unique_ptr<TDoxNFeImpressaoComponente> ligacao;
};

// Desliga a impressão e solta o certificado antes de o componente sair.
void SoltaComponente(TDoxNFe* nfe)
{
    // The component may never have been created, when its own constructor threw. Otherwise the
    // DANFE is unlinked first, so that nfe keeps no pointer to a printout owned by TImpressao. A
    // failed unload is ignored, because it must not change the result of a print that is already
    // done.
    if (!nfe) return;
    nfe->SetDANFE(nullptr);
    try {
        nfe->SSL().DescarregarCertificado();
    } catch (...) {
    }
}

// Liga o componente de impressão ao da NF-e e imprime todas as notas.
void LigaEImprime(TImpressao& impressao, TDoxNFe& nfe, bool cancelada)
{
    // impressao.danfe must already be set, since it is dereferenced on the next line. The link is
    // stored in impressao and not in a local, so it outlives this call and lasts until the caller
    // has run SoltaComponente.
    impressao.ligacao = std::make_unique<TDoxNFeImpressaoComponente>(nfe);
    impressao.ligacao->Ligar(*impressao.danfe);
    if (cancelada)
        nfe.NotasFiscais().ImprimirCancelado();
    else
        nfe.NotasFiscais().Imprimir();
}

} // namespace

// Used for the company's own notes and for XML from other issuers; the second caller clears the
// logo afterwards.
void ConfiguraDANFeA4(TDoxNFeDANFeRL& danfe)
{
    danfe.SetLogo(LogoConfigurado());
    danfe.SetMargemSuperior(7);
    danfe.SetMargemDireita(7);
    danfe.SetMargemInferior(7);
    danfe.SetMargemEsquerda(7);
    danfe.LarguraCodProd = 100;
    danfe.SetSistema(LinhaCredito());
}

void ConfiguraDANFCeA4(TDoxNFeDANFCeFortesA4& danfce)
{
    danfce.SetSistema(LinhaCredito());
}

// Width and margins come from the configuration, unlike the fixed margins of the A4 DANFE.
void ConfiguraDANFCeBobina(TDoxNFeDANFCeFortes& danfce)
{
    danfce.SetLogo(LogoConfigurado());
    danfce.LarguraBobina = Config->GetNFCupomLargura();
    danfce.SetMargemEsquerda(Config->GetNFCupomMargEsq());
    danfce.SetMargemDireita(Config->GetNFCupomMargDir());
    danfce.SetMargemSuperior(Config->GetNFCupomMargCima());
    danfce.SetMargemInferior(Config->GetNFCupomMargBaixo());
    danfce.FormularioContinuo = true;
    danfce.SetSistema(LinhaCredito());
}

// Prints the stored XML or, for a draft without one, a preview built on the spot. A tipo of 0 lets
// the model choose, 1 asks for the receipt roll and other values mean A4. Returns true only after
// the print call has come back without an exception; otherwise mensagem says why. The lookup of
// the note is outside the try, so a database error there goes up to the caller.
bool TDoxTools::ImprimeNF(int id, int tipo, QString& mensagem)
{
    mensagem.clear();
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    if (!nf || nf->GetID() == 0) {
        mensagem = QStringLiteral("NF não encontrada.");
        return false;
    }
    const bool semXml = Tools->TextoVazio(nf->GetXML());
    // Only a draft (SITUACAO 0) may be printed without XML. In any other situation a document
    // rebuilt from the tables could differ from the one that was issued.
    if (semXml && nf->GetSITUACAO() != 0) {
        mensagem = QStringLiteral("Esta NF não tem documento para imprimir.");
        return false;
    }
    TImpressao impressao;
    // Declared outside the try so that SoltaComponente runs after success and after failure alike.
    std::unique_ptr<TDoxNFe> nfe;
    bool ok = false;
    try {
        nfe = std::make_unique<TDoxNFe>();
        ConfiguraNFe(*nfe, nf->GetMODELO());
        if (semXml) {
            // The preview exists only in this component: nothing here writes it back to the NF.
            // The XML has to be generated by hand because there was no text to load.
            PreencheNFe(*nfe, nf, QDateTime::currentDateTime());
            for (int i = 0; i < nfe->NotasFiscais().Count(); ++i) nfe->NotasFiscais().Items(i).GerarXML();
        } else {
            nfe->NotasFiscais().LoadFromString(nf->GetXML());
        }
        if (nfe->NotasFiscais().Count() == 0) {
            mensagem = semXml ? QStringLiteral("Não foi possível montar a pré-visualização desta NF.")
                              : QStringLiteral("Não foi possível ler o XML da NF.");
        } else {
            // The model is taken from the loaded document, not from the table row, so the layout
            // follows what will be printed.
            const int modelo = nfe->NotasFiscais().Items(0).NFe().Ide.mod;
            // With tipo 0, model 65 becomes 1 (roll) and model 55 becomes 2 (A4). Resolving it
            // here means the refusal below can hit only an explicit request for the roll.
            if (tipo == 0) tipo = modelo == 65 ? 1 : 2;
            if (tipo == 1 && modelo != 65) {
                mensagem = QStringLiteral("A NF-e modelo 55 não pode ser impressa em cupom — use a folha A4.");
            } else {
                if (modelo == 55) {
                    auto d = std::make_unique<TDoxNFeDANFeRL>();
                    ConfiguraDANFeA4(*d);
                    impressao.danfe = std::move(d);
                } else if (tipo == 1) {
                    auto d = std::make_unique<TDoxNFeDANFCeFortes>();
                    ConfiguraDANFCeBobina(*d);
                    impressao.danfe = std::move(d);
                } else {
                    auto d = std::make_unique<TDoxNFeDANFCeFortesA4>();
                    ConfiguraDANFCeA4(*d);
                    impressao.danfe = std::move(d);
                }
                // SITUACAO 4 selects the cancelled print.
                LigaEImprime(impressao, *nfe, nf->GetSITUACAO() == 4);
                ok = true;
            }
        }
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao imprimir o documento: ") + TextoExcecao(e);
        ok = false;
    }
    SoltaComponente(nfe.get());
    return ok;
}

// Prints a note for which there is only the XML, with no NF row behind it. Model 65 goes to the A4
// DANFCe, never to the roll, and any other model goes to the DANFE.
bool TDoxTools::ImprimeDANFeXML(const QString& xml, QString& mensagem)
{
    mensagem.clear();
    if (Tools->TextoVazio(xml)) {
        mensagem = QStringLiteral("Esta nota não tem XML guardado para imprimir.");
        return false;
    }
    TImpressao impressao;
    std::unique_ptr<TDoxNFe> nfe;
    bool ok = false;
    try {
        nfe = std::make_unique<TDoxNFe>();
        // Loading comes before ConfiguraNFe, the reverse of ImprimeNF: here the model is known
        // only after the XML has been read.
        nfe->NotasFiscais().LoadFromString(xml);
        if (nfe->NotasFiscais().Count() == 0) {
            mensagem = QStringLiteral("Não foi possível ler o XML desta nota.");
        } else {
            const int modelo = nfe->NotasFiscais().Items(0).NFe().Ide.mod;
            ConfiguraNFe(*nfe, modelo);
            if (modelo == 65) {
                auto d = std::make_unique<TDoxNFeDANFCeFortesA4>();
                ConfiguraDANFCeA4(*d);
                impressao.danfe = std::move(d);
            } else {
                auto d = std::make_unique<TDoxNFeDANFeRL>();
                // This call sets the company logo, so the clearing on the next line must stay
                // after it.
                ConfiguraDANFeA4(*d);
                d->SetLogo(QString()); // nota de outro emitente nunca leva o logo desta empresa
                impressao.danfe = std::move(d);
            }
            // No situation is looked up here, so the note is always printed as not cancelled.
            LigaEImprime(impressao, *nfe, false);
            ok = true;
        }
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao imprimir o DANFE: ") + TextoExcecao(e);
        ok = false;
    }
    SoltaComponente(nfe.get());
    return ok;
}
