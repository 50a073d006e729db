/*
 * Prints the loaded MDF-e manifests as one job, or saves them and their events to PDF files or to
 * a stream. The component settles which manifests and file names to use, then calls the static
 * methods of the form base class, which create a form, prepare its pages, send them to the output
 * and store them back in the component. The stored pages and bands are shared state, cleared once
 * per operation and then extended document by document. Events are handed to a separate event
 * form, along with the manifest whose key matches theirs.
 */
#include "fiscal/printouts/DAMDFeRL.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/mdfe/DoxMDFe.EnvEvento.h"
#include "fiscal/mdfe/DoxMDFeManifestos.h"
#include "fiscal/printouts/DAMDFeEventoRL.h"
#include "fiscal/printouts/DAMDFeRLRetrato.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "fiscal/printouts/DoxNFeDANFeClasses.h"
#include "platform/DocumentosBR.h"

#include <QBuffer>
#include <QFileDevice>

namespace mdfe {

namespace {

// Esvazia o fluxo e volta ao começo.
void EsvaziarFluxo(QIODevice* stream)
{
    // Clearing the bytes leaves the buffer's position where it was, so the seek is needed for the
    // next write to begin at 0. A device of neither kind passes through untouched.
    if (auto* buffer = qobject_cast<QBuffer*>(stream)) {
        buffer->buffer().clear();
        buffer->seek(0);
    } else if (auto* arquivo = qobject_cast<QFileDevice*>(stream)) {
        // Shrinking a file does not move its position; without the seek the next write would land
        // at the old offset and leave a gap before it.
        arquivo->resize(0);
        arquivo->seek(0);
    }
}

// A chave sem prefixo, para comparar evento e manifesto.
QString ChaveComparavel(const QString& chave)
{
    return RetirarPrefixoChave(chave.trimmed());
}

} // namespace

QString IdMDFeParaArquivo(const QString& id)
{
    const QString chave = RetirarPrefixoChave(id.trimmed());
    const bool ok = TemSoLetrasDigitos(chave);
    if (!ok) throw EDoxDFeException(QStringLiteral("Identificação inválida para o nome do PDF: ") + id);
    return chave;
}

QDateTime DataHoraMDFe(const QDateTime& dataHora, int cUF)
{
    return DataHoraNoFusoUF(dataHora, cUF);
}

QString NumeroMDFeFormatado(int numero)
{
    return FormatarNumeroDFe(QString::number(numero));
}

// ---------------------------------------------------------------------------
// Formulário base

TfrlDAMDFeRL::TfrlDAMDFeRL(TDoxMDFeDAMDFeClass& componente, TMDFe& mdfe) : FMDFe(mdfe), FDAMDFe(componente) {}

TfrlDAMDFeRL::~TfrlDAMDFeRL() = default;

TInformacoesPDF TfrlDAMDFeRL::InformacoesPDF() const
{
    const TMDFe& m = FMDFe;
    const QString numero = NumeroMDFeFormatado(m.ide.nMDF);
    TInformacoesPDF info;
    info.Titulo = QStringLiteral("DAMDFe - MDFe nº ") + numero;
    // The keyword date is the issue date in the state's zone, which can differ from the UTC one:
    // 01:30 UTC on the 10th is 22:30 on the 9th at UTC-3.
    info.PalavrasChave = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") +
                         FormatarData(DataHoraMDFe(m.ide.dhEmi, m.ide.cUF).date()) + QStringLiteral("; CNPJ: ") +
                         m.Emit.CNPJCPF;
    return info;
}

void TfrlDAMDFeRL::Imprimir(TDoxMDFeDAMDFeRL& componente, const std::vector<TMDFe*>& lista)
{
    // Returning before Limpar means an empty list leaves the pages of the previous operation in
    // place.
    if (lista.empty()) return;
    componente.Limpar();
    // Um trabalho só; cada manifesto numera as suas folhas a partir de 1.
    TRelatorioPreparado trabalho;
    // O nome do trabalho (e do PDF, sem impressora) leva o número do primeiro
    // manifesto; o título do relatório é o mesmo para todos.
    QString tituloTrabalho;
    for (TMDFe* mdfe : lista) {
        std::unique_ptr<TfrlDAMDFeRL> form = componente.CriarFormulario(*mdfe);
        TRelatorioPreparado r = form->Preparar();
        // Pages are copied because r itself is moved into the component at the end of the loop;
        // any use of r has to come before that Guardar.
        trabalho.Paginas.insert(trabalho.Paginas.end(), r.Paginas.begin(), r.Paginas.end());
        if (trabalho.Titulo.isEmpty()) trabalho.Titulo = r.Titulo;
        if (tituloTrabalho.isEmpty()) tituloTrabalho = QStringLiteral("MDF-e: ") + NumeroMDFeFormatado(mdfe->ide.nMDF);
        componente.Guardar(std::move(r), form->BandasImpressas());
    }
    TDFeReportFortes::Imprimir(trabalho, componente, tituloTrabalho);
}

// Stores the result without calling Limpar, so a caller looping over manifests clears once and
// collects an entry for each. Guardar comes after the PDF is written: if writing throws, nothing
// is stored for that manifest.
void TfrlDAMDFeRL::SalvarPDF(TDoxMDFeDAMDFeRL& componente, TMDFe& mdfe, const QString& arquivo)
{
    std::unique_ptr<TfrlDAMDFeRL> form = componente.CriarFormulario(mdfe);
    const QString nome = TDFeReportFortes::AjustarFiltroPDF(componente, arquivo);
    TRelatorioPreparado r = form->Preparar();
    TDFeReportFortes::GravarPDF(r, nome, form->InformacoesPDF());
    componente.Guardar(std::move(r), form->BandasImpressas());
}

void TfrlDAMDFeRL::SalvarPDF(TDoxMDFeDAMDFeRL& componente, TMDFe& mdfe, QIODevice& stream)
{
    std::unique_ptr<TfrlDAMDFeRL> form = componente.CriarFormulario(mdfe);
    TRelatorioPreparado r = form->Preparar();
    TDFeReportFortes::GravarPDF(r, &stream, form->InformacoesPDF());
    componente.Guardar(std::move(r), form->BandasImpressas());
}

// ---------------------------------------------------------------------------
// Componente

TDoxMDFeDAMDFeRL::TDoxMDFeDAMDFeRL() = default;

TDoxMDFeDAMDFeRL::~TDoxMDFeDAMDFeRL() = default;

std::unique_ptr<TfrlDAMDFeRL> TDoxMDFeDAMDFeRL::CriarFormulario(TMDFe& mdfe)
{
    return std::make_unique<TfrlDAMDFeRLRetrato>(*this, mdfe);
}

// The Id is checked only when the name needs it, so a malformed one throws here only if
// NomeDocumento is blank.
QString TDoxMDFeDAMDFeRL::NomeArquivoPDF(const TMDFe& mdfe)
{
    // com o NomeDocumento dado, o Id nem entra no nome
    const QString padrao = NomeDocumento().trimmed().isEmpty()
                               ? IdMDFeParaArquivo(mdfe.infMDFe.Id) + QStringLiteral("-mdfe.pdf")
                               : QString();
    return cte::DefinirNomeArquivo(PathPDF(), padrao, NomeDocumento(), QStringLiteral("pdf"));
}

QString TDoxMDFeDAMDFeRL::NomeArquivoEventoPDF(const TInfEventoCollectionItem& evento)
{
    const QString padrao = NomeDocumento().trimmed().isEmpty()
                               ? IdMDFeParaArquivo(evento.InfEvento.Id) + QStringLiteral("-procEventoMDFe.pdf")
                               : QString();
    return cte::DefinirNomeArquivo(PathPDF(), padrao, NomeDocumento(), QStringLiteral("pdf"));
}

// The pointers refer to manifests owned elsewhere and last only as long as those stay loaded. With
// no manifest given and no linked component the list is empty.
std::vector<TMDFe*> TDoxMDFeDAMDFeRL::Manifestos(TMDFe* mdfe)
{
    if (mdfe) return {mdfe};
    std::vector<TMDFe*> lista;
    if (DoxMDFe())
        for (int i = 0; i < DoxMDFe()->Manifestos().Count(); ++i) lista.push_back(&DoxMDFe()->Manifestos().Items(i).MDFe);
    return lista;
}

TMDFe* TDoxMDFeDAMDFeRL::ManifestoDoEvento(const TInfEventoCollectionItem& evento)
{
    // An event with a blank key matches nothing; without that test it would pair with a loaded
    // manifest whose own Id is blank.
    const QString chave = ChaveComparavel(evento.InfEvento.chMDFe);
    for (TMDFe* m : Manifestos(nullptr))
        if (!chave.isEmpty() && ChaveComparavel(m->infMDFe.Id) == chave) return m;
    return nullptr;
}

void TDoxMDFeDAMDFeRL::Limpar()
{
    // Both lists are cleared and filled together, so the same index in each refers to the same
    // document.
    m_ultimos.clear();
    m_ultimasBandas.clear();
}

void TDoxMDFeDAMDFeRL::Guardar(TRelatorioPreparado relatorio, std::vector<TBandaImpressaDAMDFe> bandas)
{
    m_ultimos.push_back(std::move(relatorio));
    m_ultimasBandas.push_back(std::move(bandas));
}

void TDoxMDFeDAMDFeRL::ImprimirDAMDFe(TMDFe* mdfe)
{
    TfrlDAMDFeRL::Imprimir(*this, Manifestos(mdfe));
}

void TDoxMDFeDAMDFeRL::ImprimirDAMDFePDF(TMDFe* mdfe)
{
    SetArquivoPDF(QString());
    Limpar();
    for (TMDFe* m : Manifestos(mdfe)) {
        const QString nome = NomeArquivoPDF(*m);
        TfrlDAMDFeRL::SalvarPDF(*this, *m, nome);
        // The name is published after the save, so if a later manifest throws, the property still
        // holds the last file written.
        SetArquivoPDF(nome);
    }
}

void TDoxMDFeDAMDFeRL::ImprimirDAMDFePDF(QIODevice* stream, TMDFe* mdfe)
{
    if (!stream) throw EDoxDFeException(QStringLiteral("AStream precisa estar definido"));
    Limpar();
    for (TMDFe* m : Manifestos(mdfe)) {
        // o fluxo é esvaziado antes de cada manifesto: fica com o último
        EsvaziarFluxo(stream);
        TfrlDAMDFeRL::SalvarPDF(*this, *m, *stream);
    }
}

void TDoxMDFeDAMDFeRL::ImprimirEVENTO(TMDFe* mdfe)
{
    if (!DoxMDFe()) return;
    Limpar();
    TInfEventoCollection& eventos = DoxMDFe()->EventoMDFe().Evento;
    for (int i = 0; i < eventos.Count(); ++i) {
        const TInfEventoCollectionItem& evento = eventos[i];
        // A manifest given by the caller goes to every event without comparing keys; otherwise
        // each event gets its own match, or null when there is none.
        TfrmMDFeDAEventoRL::Imprimir(*this, evento, mdfe ? mdfe : ManifestoDoEvento(evento));
    }
}

void TDoxMDFeDAMDFeRL::ImprimirEVENTOPDF(TMDFe* mdfe)
{
    SetArquivoPDF(QString());
    if (!DoxMDFe()) return;
    Limpar();
    // True when mdfe goes through as given, which is null if nothing is loaded. With two manifests
    // loaded and mdfe null it is false, and each event looks up its own.
    const bool comOManifestoDado = mdfe || DoxMDFe()->Manifestos().Count() == 0;
    QStringList nomes;
    TInfEventoCollection& eventos = DoxMDFe()->EventoMDFe().Evento;
    for (int i = 0; i < eventos.Count(); ++i) {
        const TInfEventoCollectionItem& evento = eventos[i];
        const QString nome = NomeArquivoEventoPDF(evento);
        TfrmMDFeDAEventoRL::SalvarPDF(*this, evento, comOManifestoDado ? mdfe : ManifestoDoEvento(evento), nome);
        nomes << nome;
        // Updated inside the loop: if the third event fails, the property lists the first two
        // files, separated by a line break.
        SetArquivoPDF(nomes.join(QStringLiteral("\r\n")));
    }
}

void TDoxMDFeDAMDFeRL::ImprimirEVENTOPDF(QIODevice* stream, TMDFe* mdfe)
{
    if (!stream) throw EDoxDFeException(QStringLiteral("AStream precisa estar definido"));
    if (!DoxMDFe()) return;
    Limpar();
    TInfEventoCollection& eventos = DoxMDFe()->EventoMDFe().Evento;
    if (eventos.Count() == 0) return;
    if (mdfe) {
        // o evento do manifesto dado; nenhum com a chave dele: o primeiro, sem o manifesto
        const QString chave = ChaveComparavel(mdfe->infMDFe.Id);
        for (int i = 0; i < eventos.Count(); ++i)
            if (ChaveComparavel(eventos[i].InfEvento.chMDFe) == chave) {
                TfrmMDFeDAEventoRL::SalvarPDF(*this, eventos[i], mdfe, *stream);
                return;
            }
        TfrmMDFeDAEventoRL::SalvarPDF(*this, eventos[0], nullptr, *stream);
        return;
    }
    // Sem manifesto dado: cada evento, um depois do outro, com o seu manifesto
    // quando carregado (sem nenhum carregado, todos sem os dados do manifesto).
    for (int i = 0; i < eventos.Count(); ++i)
        TfrmMDFeDAEventoRL::SalvarPDF(*this, eventos[i], ManifestoDoEvento(eventos[i]), *stream);
}

} // namespace mdfe
