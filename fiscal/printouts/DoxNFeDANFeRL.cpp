/*
 * Turns loaded fiscal notes, their events and number-range voidings into printed pages or PDFs.
 * The component's entry points first settle which notes or events to handle, then pass them to a
 * layout form, which prepares the pages before they are printed or written. For notes, the
 * prepared reports are collected in m_ultimos, a list shared between the component and the form
 * base class; the public entry points empty it and the save helpers only append to it. File-based
 * PDF calls also publish the resulting names through DefinirArquivoPDF, joined by CR LF when there
 * are several.
 */
#include "fiscal/printouts/DoxNFeDANFeRL.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DAInutRL.h"
#include "fiscal/printouts/DANFeEventoRL.h"
#include "fiscal/printouts/DANFeRLPaisagem.h"
#include "fiscal/printouts/DANFeRLRetrato.h"
#include "fiscal/printouts/DANFeRLSimplificado.h"
#include "fiscal/nfe/pcnEventoNFe.h"
#include "fiscal/nfe/pcnInutNFe.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"

#include <QBuffer>
#include <QFileDevice>
#include <QLocale>

// Times New Roman is both the nfTimesNewRoman result and the fallback for a value outside the
// enum, which is why that case only breaks out of the switch.
QString TFonte::NomeFamilia() const
{
    switch (Nome) {
    case TNomeFonte::nfCourierNew: return QStringLiteral("Courier New");
    case TNomeFonte::nfArial: return QStringLiteral("Arial");
    case TNomeFonte::nfTimesNewRoman: break;
    }
    return QStringLiteral("Times New Roman");
}

// ---------------------------------------------------------------------------
// Formulários

TInformacoesPDF TfrlDANFeRL::AdicionarInformacoesPDF() const
{
    QString numero = QString::number(NFe.Ide.nNF);
    // Zero-padding to nine digits makes the three fixed slices valid: 1234 becomes 000001234 and,
    // with a dot as separator, 000.001.234. A longer number would keep only its last nine digits.
    // With the option off, the plain number goes into both the title and the keywords.
    if (DANFE.FormatarNumeroDocumento) {
        // "000,000,000" com o separador de milhar da máquina
        const QString d = numero.rightJustified(9, QLatin1Char('0')).right(9);
        const QString sep = QLocale().groupSeparator();
        numero = d.left(3) + sep + d.mid(3, 3) + sep + d.mid(6);
    }
    TInformacoesPDF info;
    info.Titulo = QStringLiteral("DANFE - Nota fiscal nº ") + numero;
    info.PalavrasChave = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") +
                         FormatarData(NFe.Ide.dEmi.date()) + QStringLiteral("; Destinatário: ") + NFe.Dest.xNome +
                         QStringLiteral("; CNPJ: ") + NFe.Dest.CNPJCPF + QStringLiteral("; Valor total: ") +
                         FormatarMoeda(NFe.Total.ICMSTot.vNF);
    return info;
}

// The print type is tested before Etiqueta, so the label layout is chosen only when the type is
// neither landscape nor simplified. NomeFormulario repeats this order, and the two must change
// together or the reported form name will not match the form built.
std::unique_ptr<TfrlDANFeRL> TfrlDANFeRL::Criar(TDoxNFeDANFeRL& danfe, TNFe& nfe)
{
    switch (danfe.TipoDANFE()) {
    case TDoxTipoImpressao::tiPaisagem:
        return std::make_unique<TfrlDANFeRLPaisagem>(danfe, nfe);
    case TDoxTipoImpressao::tiSimplificado: return std::make_unique<TfrlDANFeRLSimplificado>(danfe, nfe);
    default: break;
    }
    if (danfe.Etiqueta) return std::make_unique<TfrlDANFeRLEtiqueta>(danfe, nfe);
    return std::make_unique<TfrlDANFeRLRetrato>(danfe, nfe);
}

void TfrlDANFeRL::Imprimir(TDoxNFeDANFeRL& danfe, const std::vector<TNFe*>& notas)
{
    // um trabalho só; a numeração das páginas recomeça em cada nota
    danfe.m_ultimos.clear();
    TRelatorioPreparado trabalho;
    for (TNFe* nfe : notas) {
        auto form = Criar(danfe, *nfe);
        form->AjustePDF = 0;
        TRelatorioPreparado r = form->Preparar();
        // Pages are copied into the joint job because the same report is moved into m_ultimos at
        // the end of the loop. Nothing may read r after that move.
        for (TPaginaPreparada& p : r.Paginas) trabalho.Paginas.push_back(p);
        // The job takes the first non-empty title, so with several notes it normally carries the
        // title of the first one.
        if (trabalho.Titulo.isEmpty()) trabalho.Titulo = r.Titulo;
        danfe.m_ultimos.push_back(std::move(r));
    }
    TDFeReportFortes::Imprimir(trabalho, danfe, trabalho.Titulo);
}

// Appends to m_ultimos without clearing it, so that a caller looping over notes ends with one
// report for each; the caller must clear the list beforehand.
void TfrlDANFeRL::SalvarPDF(TDoxNFeDANFeRL& danfe, TNFe& nfe, const QString& arquivo)
{
    auto form = Criar(danfe, nfe);
    const QString nome = TDFeReportFortes::AjustarFiltroPDF(danfe, arquivo);
    // Must be set before Preparar, since the layout can only take the adjustment into account
    // while it builds the pages.
    form->AjustePDF = 10;
    danfe.m_ultimos.push_back(form->Preparar());
    TDFeReportFortes::GravarPDF(danfe.m_ultimos.back(), nome, form->AdicionarInformacoesPDF());
}

void TfrlDANFeRL::SalvarPDF(TDoxNFeDANFeRL& danfe, TNFe& nfe, QIODevice* stream)
{
    auto form = Criar(danfe, nfe);
    form->AjustePDF = 10;
    danfe.m_ultimos.push_back(form->Preparar());
    TDFeReportFortes::GravarPDF(danfe.m_ultimos.back(), stream, form->AdicionarInformacoesPDF());
}

// ---------------------------------------------------------------------------
// Componente

void TDoxNFeDANFeRL::SetExibeEAN(bool v)
{
    // The result depends on the type in force at the time of the call, so choose the layout first.
    // A true value given while in portrait is dropped, not remembered, and has to be set again
    // after switching to another type.
    m_exibeEAN = TipoDANFE() == TDoxTipoImpressao::tiRetrato ? false : v;
}

void TDoxNFeDANFeRL::SetTipoDANFE(TDoxTipoImpressao valor)
{
    TDoxNFeDANFEClass::SetTipoDANFE(valor);
    if (valor == TDoxTipoImpressao::tiRetrato) m_exibeEAN = false;
}

QString TDoxNFeDANFeRL::NomeFormulario() const
{
    if (TipoDANFE() == TDoxTipoImpressao::tiPaisagem) return QStringLiteral("TfrlDANFeRLPaisagem");
    if (TipoDANFE() == TDoxTipoImpressao::tiSimplificado) return QStringLiteral("TfrlDANFeRLSimplificado");
    return Etiqueta ? QStringLiteral("TfrlDANFeRLEtiqueta") : QStringLiteral("TfrlDANFeRLRetrato");
}

// A given note wins and needs no linked component. Otherwise the pointers refer to notes held by
// the component, which must stay loaded while the list is in use. The result is never empty,
// because having no notes raises an exception.
std::vector<TNFe*> TDoxNFeDANFeRL::Notas(TNFe* nfe)
{
    if (nfe) return {nfe};
    if (!DoxNFeImpressao()) throw EDoxNFeImpressaoException(QStringLiteral("Componente DoxNFe não atribuído"));
    std::vector<TNFe*> notas;
    for (int i = 0; i < DoxNFeImpressao()->QuantidadeNotas(); ++i) notas.push_back(&DoxNFeImpressao()->Nota(i));
    if (notas.empty()) throw EDoxNFeImpressaoException(QStringLiteral("Nenhuma NF-e carregada para imprimir."));
    return notas;
}

QString TDoxNFeDANFeRL::NomeArquivo(TNFe& nfe)
{
    return MontarNomeArquivoPDF(ChaveParaArquivo(nfe.infNFe.ID) + QStringLiteral("-nfe.pdf"));
}

void TDoxNFeDANFeRL::ImprimirDANFE(TNFe* nfe)
{
    TfrlDANFeRL::Imprimir(*this, Notas(nfe));
}

// ImprimirDANFEMarcaCancelada also arrives here through the virtual call, and both simply go on to
// the inherited entry point.
void TDoxNFeDANFeRL::ImprimirDANFECancelado(TNFe* nfe)
{
    TDoxNFeDANFEClass::ImprimirDANFECancelado(nfe);
}

void TDoxNFeDANFeRL::ImprimirDANFEPDF(TNFe* nfe)
{
    // Cleared first so that a failure before any file is saved does not leave the names of an
    // earlier run.
    DefinirArquivoPDF(QString());
    m_ultimos.clear();
    if (nfe) {
        const QString nome = NomeArquivo(*nfe);
        TfrlDANFeRL::SalvarPDF(*this, *nfe, nome);
        DefinirArquivoPDF(nome);
        return;
    }
    const std::vector<TNFe*> notas = Notas(nullptr);
    QStringList nomes;
    try {
        for (size_t i = 0; i < notas.size(); ++i) {
            // Set before the name is built and the note is saved, so code reached from either step
            // can tell which note is current. Both exits from the loop put it back to 0.
            IndiceImpressao = int(i);
            const QString nome = NomeArquivo(*notas[i]);
            TfrlDANFeRL::SalvarPDF(*this, *notas[i], nome);
            // Added only after the save succeeds. If the third of three notes fails, the handler
            // publishes the first two names and rethrows the exception.
            nomes << nome;
        }
    } catch (...) {
        IndiceImpressao = 0;
        DefinirArquivoPDF(nomes.join(QStringLiteral("\r\n")));
        throw;
    }
    IndiceImpressao = 0;
    DefinirArquivoPDF(nomes.join(QStringLiteral("\r\n")));
}

void TDoxNFeDANFeRL::ImprimirDANFEPDF(QIODevice* stream, TNFe* nfe)
{
    if (!stream) throw EDoxNFeImpressaoException(QStringLiteral("AStream precisa estar definido"));
    m_ultimos.clear();
    for (TNFe* n : Notas(nfe)) {
        // o fluxo fica com o PDF da última nota
        if (stream->isSequential() == false && stream->size() > 0) {
            // Whatever the caller already had in a random-access stream is discarded, even before
            // the first note. Rewinding comes before truncating so that writing starts at offset 0
            // and not beyond the new end. Sequential streams skip this step, as they cannot seek.
            stream->seek(0);
            if (auto* arquivo = qobject_cast<QFileDevice*>(stream)) arquivo->resize(0);
            else if (auto* buffer = qobject_cast<QBuffer*>(stream)) buffer->buffer().clear();
        }
        TfrlDANFeRL::SalvarPDF(*this, *n, stream);
    }
}

// ---------------------------------------------------------------------------
// Eventos e inutilização

std::vector<TDoxNFeDANFeRL::TParEvento> TDoxNFeDANFeRL::ParesDeEventos(TNFe* nfe)
{
    if (!DoxNFeImpressao()) throw EDoxNFeImpressaoException(QStringLiteral("Componente DoxNFe não atribuído"));
    if (DoxNFeImpressao()->QuantidadeEventos() == 0)
        throw EDoxNFeImpressaoException(QStringLiteral("Nenhum evento carregado para imprimir."));
    std::vector<TParEvento> pares;
    for (int i = 0; i < DoxNFeImpressao()->QuantidadeEventos(); ++i) {
        // A note supplied by the caller is paired with every event without comparing keys; callers
        // that need a real match must check it themselves. With no note supplied, an event whose
        // key matches no loaded note keeps a null pointer.
        TNFe* par = nfe;
        if (!nfe) {
            // a primeira nota carregada com a chave do evento
            const QString chave = RetirarPrefixoChave(DoxNFeImpressao()->Evento(i)->chNFe);
            // The prefix is removed from both keys so that they compare equal whether or not
            // either one carries it. The !par condition ends the search at the first match.
            for (int n = 0; n < DoxNFeImpressao()->QuantidadeNotas() && !par; ++n)
                if (RetirarPrefixoChave(DoxNFeImpressao()->Nota(n).infNFe.ID) == chave) par = &DoxNFeImpressao()->Nota(n);
        }
        pares.push_back({i, par});
    }
    return pares;
}

void TDoxNFeDANFeRL::ImprimirEVENTO(TNFe* nfe)
{
    for (const TParEvento& p : ParesDeEventos(nfe))
        TfrlDANFeEventoRLRetrato::Imprimir(*this, *DoxNFeImpressao()->Evento(p.Indice), DoxNFeImpressao()->RetEvento(p.Indice), p.NFe);
}

void TDoxNFeDANFeRL::ImprimirEVENTOPDF(TNFe* nfe)
{
    DefinirArquivoPDF(QString());
    QStringList nomes;
    for (const TParEvento& p : ParesDeEventos(nfe)) {
        const TInfEvento& ev = *DoxNFeImpressao()->Evento(p.Indice);
        const QString nome = MontarNomeArquivoPDF(ChaveParaArquivo(ev.Id) + QStringLiteral("-procEventoNFe.pdf"));
        TfrlDANFeEventoRLRetrato::SalvarPDF(*this, ev, DoxNFeImpressao()->RetEvento(p.Indice), p.NFe, nome);
        nomes << nome;
        // Published again after each saved event, so if a later one fails the property still lists
        // the files already written, without needing a catch block.
        DefinirArquivoPDF(nomes.join(QStringLiteral("\r\n")));
    }
}

void TDoxNFeDANFeRL::ImprimirEVENTOPDF(QIODevice* stream, TNFe* nfe)
{
    if (!stream) throw EDoxNFeImpressaoException(QStringLiteral("AStream precisa estar definido"));
    const std::vector<TParEvento> pares = ParesDeEventos(nfe);
    // ParesDeEventos has attached this note to all events, so the key comparison has to be made
    // here.
    if (nfe) {
        // o primeiro evento da nota; sem nenhum, o primeiro evento sem a nota
        const QString chave = RetirarPrefixoChave(nfe->infNFe.ID);
        for (const TParEvento& p : pares)
            if (RetirarPrefixoChave(DoxNFeImpressao()->Evento(p.Indice)->chNFe) == chave) {
                TfrlDANFeEventoRLRetrato::SalvarPDF(*this, *DoxNFeImpressao()->Evento(p.Indice), DoxNFeImpressao()->RetEvento(p.Indice), nfe, stream);
                return;
            }
        // Index 0 exists because ParesDeEventos throws when there are no events. The note is
        // passed as null since this event belongs to another key.
        TfrlDANFeEventoRLRetrato::SalvarPDF(*this, *DoxNFeImpressao()->Evento(0), DoxNFeImpressao()->RetEvento(0), nullptr, stream);
        return;
    }
    for (const TParEvento& p : pares)
        TfrlDANFeEventoRLRetrato::SalvarPDF(*this, *DoxNFeImpressao()->Evento(p.Indice), DoxNFeImpressao()->RetEvento(p.Indice), p.NFe, stream);
}

// The reference points to an object held by the component, so it must not outlive it.
const TinutNFe& TDoxNFeDANFeRL::Inutilizacao()
{
    if (!DoxNFeImpressao()) throw EDoxNFeImpressaoException(QStringLiteral("Componente DoxNFe não atribuído"));
    if (!DoxNFeImpressao()->InutNFe())
        throw EDoxNFeImpressaoException(QStringLiteral("Nenhuma inutilização carregada para imprimir."));
    return *DoxNFeImpressao()->InutNFe();
}

void TDoxNFeDANFeRL::ImprimirINUTILIZACAO(TNFe* nfe)
{
    TfrmNFeDAInutRLRetrato::Imprimir(*this, Inutilizacao(), nfe);
}

void TDoxNFeDANFeRL::ImprimirINUTILIZACAOPDF(TNFe* nfe)
{
    // Fetched before the file name is cleared: with no voiding loaded, the exception leaves the
    // previous name in place, while a later failure in saving leaves it empty.
    const TinutNFe& inut = Inutilizacao();
    DefinirArquivoPDF(QString());
    const QString nome = MontarNomeArquivoPDF(ChaveParaArquivo(inut.ID) + QStringLiteral("-procInutNFe.pdf"));
    TfrmNFeDAInutRLRetrato::SalvarPDF(*this, inut, nfe, nome);
    DefinirArquivoPDF(nome);
}

void TDoxNFeDANFeRL::ImprimirINUTILIZACAOPDF(QIODevice* stream, TNFe* nfe)
{
    if (!stream) throw EDoxNFeImpressaoException(QStringLiteral("AStream precisa estar definido"));
    TfrmNFeDAInutRLRetrato::SalvarPDF(*this, Inutilizacao(), nfe, stream);
}
