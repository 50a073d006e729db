// Impressão e exportação do MDF-e pela ponte fiscal: o DAMDFE de um
// manifesto guardado, o documento de um evento guardado (cancelamento ou
// encerramento) e os XML com o PDF numa pasta. Cada operação cria e solta o
// seu componente; nenhuma mostra diálogo.
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxMDFe.h"
#include "bridge/QuorDoxNF.h"
#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/mdfe/DoxMDFe.EnvEvento.h"
#include "fiscal/mdfe/DoxMDFe.h"
#include "fiscal/mdfe/DoxMDFeManifestos.h"
#include "fiscal/printouts/DAMDFeRL.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/mdfe/model.mdf_evento.h"
#include "platform/PastaPrograma.h"
#include "data/QuorConfigPapel.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

using namespace mdfe;

namespace {

// Logotipo, margens, município de descarregamento e crédito do DAMDFE.
void ConfiguraDAMDFE(TDoxMDFeDAMDFeRL& damdfe)
{
    // Configurações que a função lê (impressão); encobre o Config global.
    const TConfigPapeis<IConfigImpressao> Config;
    const QString logo = QFileInfo(CaminhoPrograma(Config->GetNFLogoNFe())).canonicalFilePath();
    if (!logo.isEmpty() && QFileInfo(logo).isFile()) damdfe.SetLogo(logo);
    damdfe.SetMargemSuperior(7.0);
    damdfe.SetMargemDireita(7.0);
    damdfe.SetMargemInferior(7.0);
    damdfe.SetMargemEsquerda(7.0);
    damdfe.ExibirMunicipioDescarregamento = true;
    damdfe.SetSistema(LinhaCreditoImpressoes());
}

// Componente do MDF-e de uma impressão: o estado da empresa e nenhuma
// gravação de arquivos por conta própria (imprimir não assina nem envia).
std::unique_ptr<TDoxMDFe> NovoComponenteImpressao()
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    auto componente = std::make_unique<TDoxMDFe>();
    componente->Configuracoes().WebServices().SetUF(Config->GetUF());
    componente->Configuracoes().Arquivos().SetSalvar(false);
    return componente;
}

// O componente de impressão e o do MDF-e ligados; desligados na saída.
struct TImpressaoMDFe {
    std::unique_ptr<TDoxMDFe> mdfe = NovoComponenteImpressao();
    std::unique_ptr<TDoxMDFeDAMDFeRL> damdfe;

    void Liga()
    {
        damdfe = std::make_unique<TDoxMDFeDAMDFeRL>();
        ConfiguraDAMDFE(*damdfe);
        damdfe->SetDoxMDFe(mdfe.get());
    }
    ~TImpressaoMDFe()
    {
        if (mdfe) mdfe->SetDAMDFE(nullptr);
    }
};

std::shared_ptr<IMDF> CarregaMDF(int id, QString& mensagem)
{
    std::shared_ptr<IMDF> mdf = NovoMDFModel()->find(id);
    if (mdf && mdf->GetID() != 0) return mdf;
    mensagem = QStringLiteral("MDF-e não encontrado.");
    return nullptr;
}

// Lê o evento guardado para o componente e, quando o manifesto tem XML,
// também o manifesto (para o documento mostrar os dados dele).
bool CarregaEventoMDFe(TDoxMDFe& componente, const IMDF& mdf, int idEvento, QString& mensagem)
{
    const QString xml = NovoMDFEventoModel()->xml(idEvento);
    if (xml.trimmed().isEmpty()) {
        mensagem = QStringLiteral("Este evento não tem o XML guardado — não há documento para gerar.");
        return false;
    }
    TInfEventoCollection& eventos = componente.EventoMDFe().Evento;
    eventos.Clear();
    componente.EventoMDFe().LerXmlEvento(xml);
    bool temChave = false;
    for (int i = 0; i < eventos.Count(); ++i)
        if (!eventos[i].InfEvento.chMDFe.trimmed().isEmpty()) temChave = true;
    if (!temChave) {
        mensagem = QStringLiteral("Não foi possível ler o XML deste evento.");
        return false;
    }
    if (!mdf.GetXML().trimmed().isEmpty()) componente.Manifestos().LoadFromString(mdf.GetXML());
    return true;
}

// Documento do evento: impresso (pasta vazia) ou exportado com o XML.
bool ProcessaEventoMDFe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem)
{
    mensagem.clear();
    const std::shared_ptr<IMDF> mdf = CarregaMDF(id, mensagem);
    if (!mdf) return false;
    try {
        TImpressaoMDFe impressao;
        if (!CarregaEventoMDFe(*impressao.mdfe, *mdf, idEvento, mensagem)) return false;
        impressao.Liga();
        if (!pasta.isEmpty()) {
            const TInfEventoCollectionItem& evento = impressao.mdfe->EventoMDFe().Evento[0];
            const QString nome = evento.InfEvento.Id.trimmed().isEmpty()
                                     ? QStringLiteral("evento-%1").arg(idEvento)
                                     : IdMDFeParaArquivo(evento.InfEvento.Id);
            SalvaTextoEmArquivo(pasta + nome + QStringLiteral("-procEventoMDFe.xml"), evento.XML);
            const QString chave = IdMDFeParaArquivo(evento.InfEvento.chMDFe);
            if (tipo == 1 && !mdf->GetXML_CANCELADO().trimmed().isEmpty())
                SalvaTextoEmArquivo(pasta + chave + QStringLiteral("-mdfe-cancelado.xml"), mdf->GetXML_CANCELADO());
            if (tipo == 2 && !mdf->GetXML_ENCERRADO().trimmed().isEmpty())
                SalvaTextoEmArquivo(pasta + chave + QStringLiteral("-mdfe-encerrado.xml"), mdf->GetXML_ENCERRADO());
            impressao.damdfe->SetPathPDF(pasta);
            // sem Id, o PDF leva o mesmo nome do XML
            if (evento.InfEvento.Id.trimmed().isEmpty())
                impressao.damdfe->SetNomeDocumento(nome + QStringLiteral("-procEventoMDFe.pdf"));
            impressao.mdfe->ImprimirEventoPDF();
        } else {
            impressao.mdfe->ImprimirEvento();
        }
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao gerar o documento do evento: ") + TextoExcecaoNF(e);
    }
    return false;
}

// O MDF-e autorizado (cancelado ou encerrado, que guardam o autorizado) com
// o protocolo: a cópia dele na pasta dos XML volta do banco quando falta ou
// está vazia.
void RegravaCopiaMDFe(const IMDF& mdf)
{
    const int s = mdf.GetSITUACAO();
    if ((s != 2 && s != 4 && s != 6) || !mdf.GetXML().contains(QStringLiteral("<protMDFe"))) return;
    try {
        TDoxMDFe componente;
        TSoltaCertificadoDFe solta{&componente};
        ConfiguraMDFe(componente);
        componente.Manifestos().LoadFromString(mdf.GetXML());
        if (componente.Manifestos().Count() == 0) return;
        TManifesto& m = componente.Manifestos().Items(0);
        const QString chave = IdMDFeParaArquivo(m.MDFe.infMDFe.Id);
        if (chave.isEmpty() || chave != Tools->LimpaDoc(mdf.GetCHAVE())) return;
        RegravaCopiaQueFalta(componente, ProcuraArquivoXML(chave, QStringLiteral("-mdfe.xml")),
                             m.CalcularNomeArquivoCompleto(), mdf.GetXML());
    } catch (const std::exception&) {
        // A cópia é só cópia: a impressão e a exportação seguem do banco.
    }
}

} // namespace

bool TDoxTools::ImprimeMDFe(int id, QString& mensagem)
{
    mensagem.clear();
    const std::shared_ptr<IMDF> mdf = CarregaMDF(id, mensagem);
    if (!mdf) return false;
    if (mdf->GetSITUACAO() == smOutroConteudo) {
        mensagem = MensagemSemImpressaoOutroConteudo(QStringLiteral("Este MDF-e"), QStringLiteral("autorizado"));
        return false;
    }
    const bool rascunho = mdf->GetXML().trimmed().isEmpty();
    if (rascunho && mdf->GetSITUACAO() != 0) {
        mensagem = QStringLiteral("Este MDF-e não tem documento para imprimir.");
        return false;
    }
    try {
        TImpressaoMDFe impressao;
        if (rascunho) {
            // Pré-visualização do rascunho: o documento montado das linhas do
            // banco, no ambiente configurado, sem assinar nem gravar nada.
            impressao.mdfe->Configuracoes().WebServices().SetAmbiente(
                Config->GetNFAmbienteProducao() ? TDoxTipoAmbiente::taProducao : TDoxTipoAmbiente::taHomologacao);
            MontaMDFe(*impressao.mdfe, mdf, AgoraNaUF());
            for (int i = 0; i < impressao.mdfe->Manifestos().Count(); ++i) impressao.mdfe->Manifestos().Items(i).GerarXML();
        } else {
            impressao.mdfe->Manifestos().LoadFromString(mdf->GetXML());
            RegravaCopiaMDFe(*mdf);
        }
        if (impressao.mdfe->Manifestos().Count() == 0) {
            mensagem = rascunho ? QStringLiteral("Não foi possível montar a pré-visualização deste MDF-e.")
                                : QStringLiteral("Não foi possível ler o XML do MDF-e.");
            return false;
        }
        impressao.Liga();
        impressao.damdfe->Cancelada = mdf->GetSITUACAO() == 4;
        impressao.damdfe->Encerrado = mdf->GetSITUACAO() == 6;
        impressao.mdfe->Manifestos().Imprimir();
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao imprimir o DAMDFE: ") + TextoExcecaoNF(e);
    }
    return false;
}

bool TDoxTools::ExportaMDFe(int id, const QString& pasta, QString& mensagem)
{
    mensagem.clear();
    QString destino;
    if (!PastaDeExportacao(pasta, QStringLiteral("Escolha a pasta para onde exportar o MDF-e."), destino, mensagem))
        return false;
    const std::shared_ptr<IMDF> mdf = CarregaMDF(id, mensagem);
    if (!mdf) return false;
    if (mdf->GetSITUACAO() == smOutroConteudo) {
        mensagem = MensagemSemImpressaoOutroConteudo(QStringLiteral("Este MDF-e"), QStringLiteral("autorizado"),
                                                     QStringLiteral("exportado"));
        return false;
    }
    if (mdf->GetXML().trimmed().isEmpty()) {
        mensagem = QStringLiteral("Este MDF-e não tem o XML guardado, e é ele que vai exportado.\r\nRode o Consultar no "
                                  "MDF-e: ele recupera o arquivo.");
        return false;
    }
    try {
        TImpressaoMDFe impressao;
        impressao.mdfe->Manifestos().LoadFromString(mdf->GetXML());
        if (impressao.mdfe->Manifestos().Count() == 0) {
            mensagem = QStringLiteral("Não foi possível ler o XML do MDF-e.");
            return false;
        }
        RegravaCopiaMDFe(*mdf);
        impressao.Liga();
        // o Id vem do XML guardado: só letras e dígitos entram no nome
        const QString chave = IdMDFeParaArquivo(impressao.mdfe->Manifestos().Items(0).MDFe.infMDFe.Id);
        SalvaTextoEmArquivo(destino + chave + QStringLiteral("-mdfe.xml"), mdf->GetXML());
        const int situacao = mdf->GetSITUACAO();
        if (situacao == 4 && !mdf->GetXML_CANCELADO().trimmed().isEmpty())
            SalvaTextoEmArquivo(destino + chave + QStringLiteral("-mdfe-cancelado.xml"), mdf->GetXML_CANCELADO());
        if (situacao == 6 && !mdf->GetXML_ENCERRADO().trimmed().isEmpty())
            SalvaTextoEmArquivo(destino + chave + QStringLiteral("-mdfe-encerrado.xml"), mdf->GetXML_ENCERRADO());
        impressao.damdfe->SetPathPDF(destino);
        impressao.damdfe->Cancelada = situacao == 4;
        impressao.damdfe->Encerrado = situacao == 6;
        impressao.mdfe->Manifestos().ImprimirPDF();
        mensagem = QStringLiteral("MDF-e nº %1 exportado (XML e PDF) para:").arg(mdf->GetNMDF()) +
                   QStringLiteral("\r\n") + pasta;
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao exportar o MDF-e: ") + TextoExcecaoNF(e);
    }
    return false;
}

bool TDoxTools::ImprimeEventoMDFe(int id, int idEvento, int tipo, QString& mensagem)
{
    return ProcessaEventoMDFe(id, idEvento, tipo, QString(), mensagem);
}

bool TDoxTools::ExportaEventoMDFe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem)
{
    mensagem.clear();
    QString destino;
    if (!PastaDeExportacao(pasta, QStringLiteral("Escolha a pasta para onde exportar o evento."), destino, mensagem))
        return false;
    if (!ProcessaEventoMDFe(id, idEvento, tipo, destino, mensagem)) return false;
    mensagem = QStringLiteral("Evento exportado (XML e PDF) para:\r\n") + pasta;
    return true;
}
