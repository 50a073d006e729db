// Impressão e exportação do CT-e pela ponte fiscal: o DACTE de um CT-e
// guardado (o rascunho sai montado das linhas, como pré-visualização), o
// documento de um evento guardado e os XML com o PDF numa pasta. Cada
// operação cria e solta os seus componentes; nenhuma mostra diálogo.
#include "data/QuorCore.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxCTe.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxNF.h"
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/cte/pcteEventoCTe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "issuing/cte/dbo.cte.h"
#include "issuing/cte/model.cte.h"
#include "issuing/cte/model.cte_evento.h"
#include "platform/EstadosBR.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// O componente do CT-e e o do DACTE de uma chamada, ligados; desligados na
// saída, aconteça o que acontecer.
struct TImpressaoCTe {
    // The component gets a raw pointer to dacte, while this struct owns both. The destructor body
    // runs before either member is destroyed, which is what lets it undo the link first.
    std::unique_ptr<cte::TDoxCTe> componente;
    std::unique_ptr<cte::TDoxCTeDACTeRL> dacte;

    explicit TImpressaoCTe(int modelo) : componente(NovoComponenteCTe(modelo)) {}
    // Creates the DACTE, configures it and attaches it. Until this runs dacte is null, so it must
    // be called before any use of dacte and before printing.
    void Liga()
    {
        dacte = std::make_unique<cte::TDoxCTeDACTeRL>();
        ConfiguraDACTE(*dacte);
        componente->SetDACTE(dacte.get());
    }
    ~TImpressaoCTe()
    {
        if (componente) {
            // The link is cut before dacte is destroyed, so the component does not keep a dangling
            // pointer. The certificate guard then ends with this block, while the component still
            // exists.
            componente->SetDACTE(nullptr);
            TSoltaCertificadoDFe solta{componente.get()};
        }
    }
};

// Lê o evento guardado para o componente e, quando o CT-e tem XML, também o
// CT-e (para o documento mostrar os dados dele).
bool CarregaEventoCTe(cte::TDoxCTe& componente, const ICT& ct, int idEvento, QString& mensagem)
{
    mensagem.clear();
    const QString xml = NovoCTEventoModel()->xml(idEvento);
    if (Tools->TextoVazio(xml)) {
        mensagem = QStringLiteral("Este evento não tem o XML guardado — não há documento para gerar.");
        return false;
    }
    cte::TInfEventoCollection& eventos = componente.EventoCTe().Evento;
    // Emptied first so that index 0, which this function and its caller read, is the event from
    // the stored XML and not an earlier one.
    eventos.Clear();
    componente.EventoCTe().LerXMLFromString(xml);
    // Reading may leave no event, or one without a CT-e key. Both count as unreadable, and the
    // emptiness test comes first because it protects the access to index 0.
    if (eventos.Count() == 0 || eventos[0].InfEvento.chCTe.trimmed().isEmpty()) {
        mensagem = QStringLiteral("Não foi possível ler o XML deste evento.");
        return false;
    }
    // Optional: without the CT-e's XML the function still succeeds and the document is made from
    // the event alone.
    if (!Tools->TextoVazio(ct.GetXML())) componente.Conhecimentos().LoadFromString(ct.GetXML());
    return true;
}

// Documento do evento: impresso (pasta vazia) ou exportado com o XML.
bool GeraDocumentoEventoCTe(int id, int idEvento, int tipo, QString& mensagem, const QString& pasta)
{
    mensagem.clear();
    const std::shared_ptr<ICT> ct = CarregaCTe(id, mensagem);
    if (!ct) return false;
    try {
        TImpressaoCTe impressao(ct->GetMODELO());
        if (!CarregaEventoCTe(*impressao.componente, *ct, idEvento, mensagem)) return false;
        // Attached after the event is loaded, so a missing or unreadable XML leaves without
        // creating a DACTE.
        impressao.Liga();
        // An empty folder selects printing. Otherwise file names are appended directly to it, so
        // it must already end with a separator.
        if (!pasta.isEmpty()) {
            const cte::TInfEventoCollectionItem& evento = impressao.componente->EventoCTe().Evento[0];
            QString nome = NomeArquivoDaChave(evento.InfEvento.Id);
            const bool semId = nome.isEmpty();
            // An event without a usable Id is named after its row: idEvento 37 gives
            // "evento-37-procEventoCTe.xml".
            if (semId) nome = QStringLiteral("evento-%1").arg(idEvento);
            SalvaTextoEmArquivo(pasta + nome + QStringLiteral("-procEventoCTe.xml"), evento.XML);
            // For tipo 1 the export also carries the cancelled CT-e XML, when the row has one. Its
            // file is named by the CT-e key, taken from the event or, failing that, from the row.
            if (tipo == 1 && !Tools->TextoVazio(ct->GetXML_CANCELADO())) {
                QString chave = NomeArquivoDaChave(evento.InfEvento.chCTe);
                if (chave.isEmpty()) chave = Tools->LimpaDoc(ct->GetCHAVE());
                SalvaTextoEmArquivo(pasta + chave + QStringLiteral("-cte-cancelado.xml"), ct->GetXML_CANCELADO());
            }
            impressao.dacte->SetPathPDF(pasta);
            // sem Id, o PDF leva o mesmo nome do XML
            if (semId) impressao.dacte->SetNomeDocumento(nome + QStringLiteral("-procEventoCTe.pdf"));
            impressao.componente->ImprimirEventoPDF();
        } else {
            impressao.componente->ImprimirEvento();
        }
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao gerar o documento do evento: ") + TextoExcecaoNF(e);
    }
    return false;
}

// O CT-e autorizado (ou cancelado, que guarda o autorizado) com o protocolo:
// a cópia dele na pasta dos XML volta do banco quando falta ou está vazia.
void RegravaCopiaCTe(cte::TDoxCTe& componente, const ICT& ct)
{
    // Leaves quietly when there is nothing fit to restore. The protocol is looked for as text in
    // the stored XML, so an authorized situation alone is not enough. The count test also makes
    // Items(0) below valid.
    if ((ct.GetSITUACAO() != 2 && ct.GetSITUACAO() != 4) || !ct.GetXML().contains(QStringLiteral("<protCTe")) ||
        componente.Conhecimentos().Count() == 0)
        return;
    cte::Conhecimento& doc = componente.Conhecimentos().Items(0);
    const QString chave = NomeArquivoDaChave(doc.CTe.infCTe.Id);
    // The key inside the XML must equal the key of the row; otherwise one CT-e's content could be
    // filed as the copy of another.
    if (chave.isEmpty() || chave != Tools->LimpaDoc(ct.GetCHAVE())) return;
    RegravaCopiaQueFalta(componente, ProcuraArquivoXML(chave, QStringLiteral("-cte.xml")),
                         doc.CalcularNomeArquivoCompleto(), ct.GetXML());
}

} // namespace

// Prints the DACTE from the stored XML or, for a draft, from the database rows. Both branches end
// with documents loaded in the component, and the rest of the path is shared.
bool TDoxTools::ImprimeCTe(int id, QString& mensagem)
{
    mensagem.clear();
    const std::shared_ptr<ICT> ct = CarregaCTe(id, mensagem);
    if (!ct) return false;
    if (ct->GetSITUACAO() == scOutroConteudo) {
        mensagem = MensagemSemImpressaoOutroConteudo(QStringLiteral("Este CT-e"), QStringLiteral("autorizado"));
        return false;
    }
    const bool semXML = Tools->TextoVazio(ct->GetXML());
    // Situation 0 is the one case that may go on without XML, since the draft can be assembled as
    // a preview.
    if (semXML && ct->GetSITUACAO() != 0) {
        mensagem = QStringLiteral("Este CT-e não tem documento para imprimir.");
        return false;
    }
    try {
        TImpressaoCTe impressao(ct->GetMODELO());
        if (semXML) {
            // Pré-visualização do rascunho: o documento montado das linhas do
            // banco, sem assinar nem gravar nada.
            MontaCTe(*impressao.componente, *ct, AgoraNoFusoUF(UFParaCodigoIBGE(Config->GetUF())));
            impressao.componente->Conhecimentos().GerarCTe();
        } else {
            impressao.componente->Conhecimentos().LoadFromString(ct->GetXML());
            RegravaCopiaCTe(*impressao.componente, *ct);
        }
        // Checked after both branches, because loading or assembling can end with no document and
        // without an exception.
        if (impressao.componente->Conhecimentos().Count() == 0) {
            mensagem = semXML ? QStringLiteral("Não foi possível montar a pré-visualização deste CT-e.")
                              : QStringLiteral("Não foi possível ler o XML do CT-e.");
            return false;
        }
        impressao.Liga();
        // Must come after Liga, which creates dacte. Situation 4 marks the printout as cancelled.
        impressao.dacte->Cancelada = ct->GetSITUACAO() == 4;
        impressao.componente->Conhecimentos().Imprimir();
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao imprimir o DACTE: ") + TextoExcecaoNF(e);
    }
    return false;
}

// Writes the stored XML, the cancelled XML when there is one, and the PDF to the chosen folder.
// Unlike ImprimeCTe it has no draft path: without stored XML it refuses.
bool TDoxTools::ExportaCTe(int id, const QString& pasta, QString& mensagem)
{
    mensagem.clear();
    QString destino;
    if (!PastaDeExportacao(pasta, QStringLiteral("Escolha a pasta para onde exportar o CT-e."), destino, mensagem))
        return false;
    const std::shared_ptr<ICT> ct = CarregaCTe(id, mensagem);
    if (!ct) return false;
    if (ct->GetSITUACAO() == scOutroConteudo) {
        mensagem = MensagemSemImpressaoOutroConteudo(QStringLiteral("Este CT-e"), QStringLiteral("autorizado"),
                                                     QStringLiteral("exportado"));
        return false;
    }
    if (Tools->TextoVazio(ct->GetXML())) {
        mensagem = QStringLiteral("Este CT-e não tem o XML guardado, e é ele que vai exportado.\r\nRode o Consultar no "
                                  "CT-e: ele recupera o arquivo.");
        return false;
    }
    try {
        TImpressaoCTe impressao(ct->GetMODELO());
        impressao.componente->Conhecimentos().LoadFromString(ct->GetXML());
        // Has to come before Items(0) is read below for the file name.
        if (impressao.componente->Conhecimentos().Count() == 0) {
            mensagem = QStringLiteral("Não foi possível ler o XML do CT-e.");
            return false;
        }
        RegravaCopiaCTe(*impressao.componente, *ct);
        impressao.Liga();
        QString chave = NomeArquivoDaChave(impressao.componente->Conhecimentos().Items(0).CTe.infCTe.Id);
        if (chave.isEmpty()) chave = Tools->LimpaDoc(ct->GetCHAVE());
        // The text goes out as stored in the database; the loaded document serves for the name and
        // the PDF.
        SalvaTextoEmArquivo(destino + chave + QStringLiteral("-cte.xml"), ct->GetXML());
        const bool cancelado = ct->GetSITUACAO() == 4;
        if (cancelado && !Tools->TextoVazio(ct->GetXML_CANCELADO()))
            SalvaTextoEmArquivo(destino + chave + QStringLiteral("-cte-cancelado.xml"), ct->GetXML_CANCELADO());
        impressao.dacte->SetPathPDF(destino);
        impressao.dacte->Cancelada = cancelado;
        impressao.componente->Conhecimentos().ImprimirPDF();
        // On success the message is also filled, with the folder as the caller gave it rather than
        // the prepared destino.
        mensagem = QStringLiteral("CT-e nº %1 exportado (XML e PDF) para:").arg(ct->GetNCT()) +
                   QStringLiteral("\r\n") + pasta;
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao exportar o CT-e: ") + TextoExcecaoNF(e);
    }
    return false;
}

// The empty folder is what tells GeraDocumentoEventoCTe to print.
bool TDoxTools::ImprimeEventoCTe(int id, int idEvento, int tipo, QString& mensagem)
{
    return GeraDocumentoEventoCTe(id, idEvento, tipo, mensagem, QString());
}

bool TDoxTools::ExportaEventoCTe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem)
{
    mensagem.clear();
    QString destino;
    // Besides refusing a bad folder, this fills destino, which must not be empty: the shared
    // function would print instead of exporting.
    if (!PastaDeExportacao(pasta, QStringLiteral("Escolha a pasta para onde exportar o evento."), destino, mensagem))
        return false;
    if (!GeraDocumentoEventoCTe(id, idEvento, tipo, mensagem, destino)) return false;
    mensagem = QStringLiteral("Evento exportado (XML e PDF) para:\r\n") + pasta;
    return true;
}
