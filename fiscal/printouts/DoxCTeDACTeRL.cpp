/*
 * Prints the DACTE of one or more CT-e, and their events and number voidings, to a printer, a PDF
 * file or a stream. The public calls of TDoxCTeDACTeRL pick the documents, the layout and the file
 * name. For a CT-e they hand over to the static functions of TfrmDACTeRL, which create the form,
 * prepare its pages, send them to TDFeReportFortes and give the result back through Guardar.
 * Events and voidings go to forms of their own. The last reports and their bands stay in two
 * parallel vectors, which a new CT-e output clears before it fills them again.
 */
#include "fiscal/printouts/DoxCTeDACTeRL.h"

#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/cte/pcteEventoCTe.h"
#include "fiscal/cte/pcteInutCTe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DACTeEventoRL.h"
#include "fiscal/printouts/DACTeInutRL.h"
#include "fiscal/printouts/DACTeRLRetrato.h"
#include "fiscal/printouts/DACTeRLRetratoA5.h"
#include "fiscal/printouts/DoxNFeDANFeClasses.h"
#include "platform/DocumentosBR.h"

#include <QBuffer>
#include <QFileDevice>
#include <QFileInfo>

namespace cte {

namespace {

// A chave sem prefixo (os documentos podem vir com "NFe", "CTe" na frente).
QString SoChave(const QString& chave)
{
    // The trim comes first because a leading blank would stand before the prefix. Keys compared
    // with each other must both pass through here, as an Id may carry a prefix that chCTe lacks.
    return RetirarPrefixoChave(chave.trimmed());
}

// O número do documento dentro da chave (9 dígitos a partir da posição 26).
QString NumeroNaChave(const QString& chave)
{
    // mid counts from 0, so 25 is the 26th character. A key with fewer than 26 characters gives an
    // empty string, and the row then shows the type without a number.
    return SoChave(chave).mid(25, 9);
}

} // namespace

// A type without a case of its own becomes "Outros". The text lands in a type column that
// PreencherTabelaDocumentos cuts at 15 characters, so a new label should fit in that.
QString TipoDocAnterior(TpcteTipoDocumentoAnterior tipo)
{
    switch (tipo) {
    case TpcteTipoDocumentoAnterior::daCTRC: return QStringLiteral("CTRC");
    case TpcteTipoDocumentoAnterior::daCTAC: return QStringLiteral("CTAC");
    case TpcteTipoDocumentoAnterior::daACT: return QStringLiteral("ACT");
    case TpcteTipoDocumentoAnterior::daNF7: return QStringLiteral("NF M7");
    case TpcteTipoDocumentoAnterior::daNF27: return QStringLiteral("NF M27");
    case TpcteTipoDocumentoAnterior::daCAN: return QStringLiteral("CAN");
    case TpcteTipoDocumentoAnterior::daCTMC: return QStringLiteral("CTMC");
    case TpcteTipoDocumentoAnterior::daATRE: return QStringLiteral("ATRE");
    case TpcteTipoDocumentoAnterior::daDTA: return QStringLiteral("DTA");
    case TpcteTipoDocumentoAnterior::daCAI: return QStringLiteral("CAI");
    case TpcteTipoDocumentoAnterior::daCCPI: return QStringLiteral("CCPI");
    case TpcteTipoDocumentoAnterior::daCA: return QStringLiteral("CA");
    case TpcteTipoDocumentoAnterior::daTIF: return QStringLiteral("TIF");
    default: break;
    }
    return QStringLiteral("Outros");
}

namespace {

// True for the simplified CT-e and for its substitute. In both, the NF-e are read from each det
// item and not from infCTeNorm.infDoc.
bool Simplificado(const TCTe& c)
{
    return c.ide.tpCTe == TpcteTipoCTe::tcCTeSimp || c.ide.tpCTe == TpcteTipoCTe::tcSubstCTeSimpl;
}

} // namespace

// Converts to the offset of the issuing state. Callers do this before taking .date(), because a
// time near midnight can fall on a different day in another offset.
QDateTime DataHoraDoDocumento(const TCTe& cte, const QDateTime& dataHora)
{
    return DataHoraNoFusoUF(dataHora, cte.ide.cUF);
}

QString NumeroCTeFormatado(int numero)
{
    return FormatarNumeroDFe(QString::number(numero));
}

// The key without its prefix, for use as a file name. An Id with other characters stops with an
// exception that quotes it, whereas the names for events and voidings drop such characters
// instead.
QString ChaveCTeParaArquivo(const QString& id)
{
    const QString chave = RetirarPrefixoChave(id);
    const bool ok = TemSoLetrasDigitos(chave);
    // O Id pode vir de um arquivo escolhido pelo usuário: nada de pastas no nome.
    if (!ok) throw EDoxCTeException(QStringLiteral("Chave de acesso inválida para o nome do PDF: ") + id);
    return chave;
}

// Joins folder, name and extension. With folder "C:\pdf", the document name "nota" gives
// "C:/pdf/nota.pdf". An empty or blank document name falls back to nomePadrao, which is used as
// given.
QString DefinirNomeArquivo(const QString& pasta, const QString& nomePadrao, const QString& nomeDocumento,
    const QString& extensao)
{
    QString nome = nomeDocumento.trimmed();
    if (nome.isEmpty()) nome = nomePadrao;
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name that already has a slash counts as a full path, so the folder is left out:
    // "saida/nota" becomes "saida/nota.pdf" whatever pasta holds.
    if (!nome.contains(QLatin1Char('/'))) {
        QString p = pasta;
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // An empty folder gets no slash, otherwise the name would point to the root of the disk.
        if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
        nome = p + nome;
    }
    // The suffix is what follows the last dot. "nota." has none and already ends in a dot, so it
    // only gains "pdf"; "nota.v1" has the suffix "v1" and stays as it is.
    if (QFileInfo(nome).suffix().isEmpty()) {
        if (!nome.endsWith(QLatin1Char('.'))) nome += QLatin1Char('.');
        nome += extensao;
    }
    return nome;
}

// ---------------------------------------------------------------------------
// Formulário base

TfrmDACTeRL::TfrmDACTeRL(TDoxCTeDACTeRL& componente, TCTe& cte) : FDocumento(cte), FComponente(componente) {}

TfrmDACTeRL::~TfrmDACTeRL() = default;

// A name filled in toma4 wins over the role in toma03. Without it, the role says which party of
// the CT-e lends its name; a role outside the four cases gives an empty string.
QString TfrmDACTeRL::NomeTomador() const
{
    const TCTe& c = FDocumento;
    if (!c.ide.toma4.xNome.trimmed().isEmpty()) return c.ide.toma4.xNome;
    switch (c.ide.toma03.toma) {
    case TpcteTomador::tmRemetente: return c.rem.xNome;
    case TpcteTomador::tmExpedidor: return c.exped.xNome;
    case TpcteTomador::tmRecebedor: return c.receb.xNome;
    case TpcteTomador::tmDestinatario: return c.dest.xNome;
    default: break;
    }
    return QString();
}

QString TfrmDACTeRL::ResumoCanhoto() const
{
    const TCTe& c = FDocumento;
    return QStringLiteral("EMIT: ") + c.Emit.xNome + QStringLiteral(" - ") + QStringLiteral("EMISSÃO: ") +
           FormatarData(DataHoraDoDocumento(c, c.ide.dhEmi).date()) + QStringLiteral("  -  TOMADOR: ") + NomeTomador() +
           QStringLiteral(" - VALOR A RECEBER: R$ ") + FComponente.FormatarValorUnitario(c.vPrest.vRec.ParaDouble());
}

// Fills only the title and the keywords; author and creator keep the defaults of TInformacoesPDF.
TInformacoesPDF TfrmDACTeRL::InformacoesPDF() const
{
    const TCTe& c = FDocumento;
    const QString numero = NumeroCTeFormatado(c.ide.nCT);
    TInformacoesPDF info;
    info.Titulo = QStringLiteral("DACTE - Conhecimento nº ") + numero;
    info.PalavrasChave = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") +
                         FormatarData(DataHoraDoDocumento(c, c.ide.dhEmi).date()) + QStringLiteral("; Destinatário: ") + c.dest.xNome +
                         QStringLiteral("; CNPJ: ") + c.dest.CNPJCPF;
    return info;
}

// Rebuilds the document table and its column titles from the CT-e. Each table row holds two
// documents side by side, so three documents take two rows and the right half of the second stays
// blank. The order of the blocks below is the printed order.
void TfrmDACTeRL::PreencherTabelaDocumentos()
{
    const TCTe& c = FDocumento;
    FTabelaDocumentos.clear();
    // Pares na mesma linha: o documento de ordem par abre a linha, o seguinte a completa.
    int contador = 0;
    // Relies on contador and the table moving together: an even count pushes a row, and the next
    // odd count completes that same row through back(). Pushing a row anywhere else would put a
    // document in the wrong half. Texts are cut here to 15, 70 and 43 characters, so callers need
    // not limit them.
    auto adiciona = [&](const QString& tipo1, const QString& tipo2, const QString& cnpjcpf, const QString& documento) {
        if (contador % 2 == 0) {
            TLinhaDocumentosCTe linha;
            linha.TIPO_1 = tipo1.left(15);
            linha.CNPJCPF_1 = cnpjcpf.left(70);
            linha.DOCUMENTO_1 = documento.left(43);
            FTabelaDocumentos.push_back(linha);
        } else {
            TLinhaDocumentosCTe& linha = FTabelaDocumentos.back();
            linha.TIPO_2 = tipo2.left(15);
            linha.CNPJCPF_2 = cnpjcpf.left(70);
            linha.DOCUMENTO_2 = documento.left(43);
        }
        ++contador;
    };
    // For documents whose type reads the same in the left and right halves.
    auto um = [&](const QString& tipo, const QString& cnpjcpf, const QString& documento) {
        adiciona(tipo, tipo, cnpjcpf, documento);
    };
    const TInfDoc& doc = c.infCTeNorm.infDoc;
    const QString cnpjRemetente = FormatarCNPJouCPF(c.rem.CNPJCPF);

    // 1. notas fiscais em papel
    for (int i = 0; i < doc.infNF.Count(); ++i)
        um(QStringLiteral("NF"), cnpjRemetente, doc.infNF[i].serie + QLatin1Char('-') + doc.infNF[i].nDoc);
    // 2. DC-e
    for (int i = 0; i < doc.infDCe.Count(); ++i)
        um(QStringLiteral("DC-E ") + NumeroNaChave(doc.infDCe[i].chave), FormatarChaveAcesso(doc.infDCe[i].chave),
            QString());
    // 3. NF-e (no simplificado, as de cada entrega)
    bool temNFe = false;
    if (Simplificado(c)) {
        for (int d = 0; d < c.det.Count(); ++d)
            for (int i = 0; i < c.det[d].infNFe.Count(); ++i) {
                // Set per NF-e found and not per list, so that empty deliveries do not change the
                // column titles chosen at the end.
                temNFe = true;
                um(QStringLiteral("NF-E ") + NumeroNaChave(c.det[d].infNFe[i].chave),
                    FormatarChaveAcesso(c.det[d].infNFe[i].chave), QString());
            }
    } else {
        for (int i = 0; i < doc.infNFe.Count(); ++i) {
            temNFe = true;
            um(QStringLiteral("NF-E ") + NumeroNaChave(doc.infNFe[i].chave), FormatarChaveAcesso(doc.infNFe[i].chave),
                QString());
        }
    }
    // 4. outros documentos
    for (int i = 0; i < doc.infOutros.Count(); ++i) {
        const TInfOutrosCollectionItem& o = doc.infOutros[i];
        switch (o.tpDoc) {
        case TpcteTipoDocumento::tdDeclaracao:
            um(QStringLiteral("DECLAR"), cnpjRemetente, QStringLiteral("N. Doc.: ") + o.nDoc);
            break;
        case TpcteTipoDocumento::tdDutoviario:
            um(QStringLiteral("DUTO"), cnpjRemetente, QStringLiteral("Dutoviário Doc.: ") + o.nDoc);
            break;
        case TpcteTipoDocumento::tdCFeSAT:
            um(QStringLiteral("CF-e SAT "), cnpjRemetente, QStringLiteral("CF-e SAT.: ") + o.nDoc);
            break;
        case TpcteTipoDocumento::tdNFCe: {
            // For an NFC-e the key comes in descOutros and not in nDoc; its characters 26 to 34
            // are the number. The two halves receive different type texts, which is why this case
            // calls adiciona directly.
            const QString numero = o.descOutros.trimmed().mid(25, 9);
            adiciona(QStringLiteral("NFC-e ") + numero, QStringLiteral("NFC-E ") + numero,
                FormatarChaveAcesso(o.descOutros.trimmed()), QString());
            break;
        }
        default:
            // The description is limited to 25 characters so that the number still fits: 25 plus
            // the 7 of " Doc.: " leave 11 of the 43 characters for nDoc.
            um(QStringLiteral("Outros"), cnpjRemetente,
                o.descOutros.trimmed().left(25) + QStringLiteral(" Doc.: ") + o.nDoc);
            break;
        }
    }
    // 5. documentos de transporte anteriores
    bool temAnteriores = false;
    const TEmiDocAntCollection& emitentes = c.infCTeNorm.docAnt.emiDocAnt;
    // Previous documents are grouped by issuer and then by group, with paper and electronic ones
    // in separate lists. Paper rows show the issuer's CNPJ or CPF with series and number;
    // electronic rows show only the key.
    for (int e = 0; e < emitentes.Count(); ++e) {
        const TEmiDocAntCollectionItem& emitente = emitentes[e];
        for (int g = 0; g < emitente.idDocAnt.Count(); ++g) {
            const TIdDocAntCollectionItem& grupo = emitente.idDocAnt[g];
            for (int i = 0; i < grupo.idDocAntPap.Count(); ++i) {
                temAnteriores = true;
                const TIdDocAntPapCollectionItem& p = grupo.idDocAntPap[i];
                um(TipoDocAnterior(p.tpDoc), FormatarCNPJouCPF(emitente.CNPJCPF), p.serie + QLatin1Char('-') + p.nDoc);
            }
            for (int i = 0; i < grupo.idDocAntEle.Count(); ++i) {
                temAnteriores = true;
                const TIdDocAntEleCollectionItem& el = grupo.idDocAntEle[i];
                // The key sits in chCTe from layout 3.00 on and in chave before that. The limit of
                // 2.999 lets a 3.00 held as a slightly smaller floating-point value still count as
                // 3.00.
                const QString chave = c.infCTe.versao >= 2.999 ? el.chCTe : el.chave;
                um(QStringLiteral("CT-E"), FormatarChaveAcesso(chave), QString());
            }
        }
    }
    // 6. CT-e multimodal vinculados
    const TInfCTeMultimodalCollection& multimodal = c.infCTeNorm.infServVinc.infCTeMultimodal;
    for (int i = 0; i < multimodal.Count(); ++i)
        um(QStringLiteral("CT-E"), FormatarChaveAcesso(multimodal[i].chCTeMultimodal), QString());

    // Títulos das colunas: uma regra seguinte vale sobre a anterior.
    TituloCNPJ1.clear();
    TituloSerie1.clear();
    // The series title set here lasts to the end only when paper notes appear without NF-e, DC-e,
    // previous or other documents, because the rules below clear it for each of those.
    if (doc.infNF.Count() > 0 || temAnteriores) {
        TituloCNPJ1 = QStringLiteral("CNPJ/CPF EMITENTE");
        TituloSerie1 = QStringLiteral("SÉRIE/NRO. DOCUMENTO");
    }
    // Only the first det item is looked at, and the Count test before it keeps det[0] from being
    // read on an empty list.
    if (Simplificado(c) && c.det.Count() > 0 && (c.det[0].infNFe.Count() > 0 || c.det[0].infDocAnt.Count() > 0)) {
        TituloCNPJ1 = QStringLiteral("CHAVE DA NF-e");
        TituloSerie1.clear();
    } else if (temNFe || temAnteriores || doc.infDCe.Count() > 0) {
        TituloCNPJ1 = QStringLiteral("CHAVE DO DF-e");
        TituloSerie1.clear();
    }
    // Comes last and so decides when the kinds are mixed: a CT-e with an NF-e and an item in
    // infOutros first gets "CHAVE DO DF-e" and ends with "CNPJ/CPF EMITENTE".
    if (doc.infOutros.Count() > 0) {
        TituloCNPJ1 = QStringLiteral("CNPJ/CPF EMITENTE");
        TituloSerie1.clear();
    }
    // Both halves of the table share the same titles, so the copy must come after the last rule.
    TituloCNPJ2 = TituloCNPJ1;
    TituloSerie2 = TituloSerie1;
}

// Prepares each CT-e with a form of its own and joins all the pages into one print job. Printing
// happens after the loop, so a failure in the preparation of one CT-e means nothing is printed.
void TfrmDACTeRL::Imprimir(TDoxCTeDACTeRL& componente, TLeiauteDACTe leiaute, const std::vector<TCTe*>& lista)
{
    // Checked before the clearing below, so a call with no documents leaves the reports of the
    // previous output in place.
    if (lista.empty()) throw EDoxCTeException(QStringLiteral("Nenhum relatorio foi inicializado."));
    componente.m_ultimos.clear();
    componente.m_ultimasBandas.clear();
    // Um trabalho só; cada conhecimento numera as suas páginas a partir de 1.
    TRelatorioPreparado trabalho;
    // O nome do trabalho (e do PDF, sem impressora) diz o tipo e o número do
    // primeiro conhecimento: o CT-e OS não sai com o nome de um CT-e.
    QString tituloTrabalho;
    for (TCTe* cte : lista) {
        std::unique_ptr<TfrmDACTeRL> form = componente.CriarFormulario(leiaute, *cte);
        TRelatorioPreparado r = form->Preparar();
        // The pages are copied and not moved, because r still goes whole to Guardar below.
        trabalho.Paginas.insert(trabalho.Paginas.end(), r.Paginas.begin(), r.Paginas.end());
        if (trabalho.Titulo.isEmpty()) trabalho.Titulo = r.Titulo;
        if (tituloTrabalho.isEmpty())
            tituloTrabalho = (cte->ide.mod == 67 ? QStringLiteral("CT-e OS: ") : QStringLiteral("CT-e: ")) +
                             NumeroCTeFormatado(cte->ide.nCT);
        // Must run while the form is alive: Guardar asks it for its bands, and the form is
        // destroyed at the end of each turn. After the move r must not be read again.
        componente.Guardar(*form, std::move(r));
    }
    TDFeReportFortes::Imprimir(trabalho, componente, tituloTrabalho);
}

// Adds its report to those already kept and does not clear them, so that a caller can save several
// CT-e in a row. The caller clears the lists before the first one.
void TfrmDACTeRL::SalvarPDF(TDoxCTeDACTeRL& componente, TLeiauteDACTe leiaute, TCTe& cte, const QString& arquivo)
{
    std::unique_ptr<TfrmDACTeRL> form = componente.CriarFormulario(leiaute, cte);
    // Resolved before the pages are prepared, so an empty name or a folder that cannot be created
    // fails early and leaves nothing written.
    const QString nome = TDFeReportFortes::AjustarFiltroPDF(componente, arquivo);
    TRelatorioPreparado r = form->Preparar();
    TDFeReportFortes::GravarPDF(r, nome, form->InformacoesPDF());
    // Reached only after the PDF is written; if GravarPDF throws, this report is not kept.
    componente.Guardar(*form, std::move(r));
}

// Writes where the stream stands; emptying it beforehand is up to the caller.
void TfrmDACTeRL::SalvarPDF(TDoxCTeDACTeRL& componente, TLeiauteDACTe leiaute, TCTe& cte, QIODevice& stream)
{
    std::unique_ptr<TfrmDACTeRL> form = componente.CriarFormulario(leiaute, cte);
    TRelatorioPreparado r = form->Preparar();
    TDFeReportFortes::GravarPDF(r, &stream, form->InformacoesPDF());
    componente.Guardar(*form, std::move(r));
}

// ---------------------------------------------------------------------------
// Componente

TDoxCTeDACTeRL::TDoxCTeDACTeRL() = default;

TDoxCTeDACTeRL::~TDoxCTeDACTeRL() = default;

// Only tpA5 selects the A5 form; any other paper size uses the portrait one.
TLeiauteDACTe TDoxCTeDACTeRL::LeiauteDACTe() const
{
    return TamanhoPapel == TpcnTamanhoPapel::tpA5 ? TLeiauteDACTe::RetratoA5 : TLeiauteDACTe::Retrato;
}

std::unique_ptr<TfrmDACTeRL> TDoxCTeDACTeRL::CriarFormulario(TLeiauteDACTe leiaute, TCTe& cte)
{
    if (leiaute == TLeiauteDACTe::RetratoA5) return std::make_unique<TfrmDACTeRLRetratoA5>(*this, cte);
    return std::make_unique<TfrmDACTeRLRetrato>(*this, cte);
}

// The name comes from the key plus "-cte.pdf" in PathPDF, unless NomeDocumento replaces it. The
// key is worked out in either case, so an Id with invalid characters throws even when
// NomeDocumento is filled.
QString TDoxCTeDACTeRL::NomeArquivoPDF(TCTe& cte)
{
    return DefinirNomeArquivo(PathPDF(), ChaveCTeParaArquivo(cte.infCTe.Id) + QStringLiteral("-cte.pdf"),
        NomeDocumento(), QStringLiteral("pdf"));
}

// A given CT-e is used alone; otherwise the list covers everything loaded in the component. The
// pointers refer to items of that component, so its list must not change while they are in use.
// Without a component the result is empty, which makes printing throw and the stream output do
// nothing.
std::vector<TCTe*> TDoxCTeDACTeRL::Conhecimentos(TCTe* cte)
{
    if (cte) return {cte};
    std::vector<TCTe*> lista;
    if (DoxCTE())
        for (int i = 0; i < DoxCTE()->Conhecimentos().Count(); ++i)
            lista.push_back(&DoxCTE()->Conhecimentos().Items(i).CTe);
    return lista;
}

// The only place that adds to the two vectors, so the same index in both belongs to the same
// report. Anything that clears one must clear the other.
void TDoxCTeDACTeRL::Guardar(const TfrmDACTeRL& form, TRelatorioPreparado relatorio)
{
    m_ultimos.push_back(std::move(relatorio));
    m_ultimasBandas.push_back(form.BandasImpressas());
}

void TDoxCTeDACTeRL::ImprimirDACTE(TCTe* cte)
{
    TfrmDACTeRL::Imprimir(*this, LeiauteDACTe(), Conhecimentos(cte));
}

// ArquivoPDF is emptied first and set after each successful save. When a save throws, it holds the
// last file written in this call, or nothing. With several CT-e it ends with the last name, while
// each item keeps its own in NomePDF.
void TDoxCTeDACTeRL::ImprimirDACTEPDF(TCTe* cte)
{
    SetArquivoPDF(QString());
    m_ultimos.clear();
    m_ultimasBandas.clear();
    if (cte) {
        const QString nome = NomeArquivoPDF(*cte);
        TfrmDACTeRL::SalvarPDF(*this, LeiauteDACTe(), *cte, nome);
        SetArquivoPDF(nome);
        return;
    }
    if (!DoxCTE()) return;
    TConhecimentos& lista = DoxCTE()->Conhecimentos();
    for (int i = 0; i < lista.Count(); ++i) {
        Conhecimento& item = lista.Items(i);
        const QString nome = NomeArquivoPDF(item.CTe);
        TfrmDACTeRL::SalvarPDF(*this, LeiauteDACTe(), item.CTe, nome);
        SetArquivoPDF(nome);
        item.NomePDF = nome;
    }
}

// Keeps the prepared report of each CT-e in the lists, even though the stream is emptied between
// them.
void TDoxCTeDACTeRL::ImprimirDACTEPDF(QIODevice* stream, TCTe* cte)
{
    if (!stream) throw EDoxCTeException(QStringLiteral("AStream precisa estar definido"));
    m_ultimos.clear();
    m_ultimasBandas.clear();
    for (TCTe* c : Conhecimentos(cte)) {
        // o fluxo é esvaziado antes de cada conhecimento: fica com o último
        if (auto* buffer = qobject_cast<QBuffer*>(stream)) {
            // Clearing the bytes does not move the position of the QBuffer. Without the seek the
            // next PDF would not begin at byte 0.
            buffer->buffer().clear();
            buffer->seek(0);
        } else if (auto* arquivo = qobject_cast<QFileDevice*>(stream)) {
            arquivo->resize(0);
            arquivo->seek(0);
        }
        // o fluxo sempre no retrato
        TfrmDACTeRL::SalvarPDF(*this, TLeiauteDACTe::Retrato, *c, *stream);
    }
}

// ---------------------------------------------------------------------------
// Eventos

TCTe* TDoxCTeDACTeRL::ConhecimentoDoEvento(const QString& chave)
{
    // Returns the first loaded CT-e whose key matches, with both sides reduced by SoChave. A null
    // result is a normal answer and means the event is printed without a CT-e.
    if (!DoxCTE()) return nullptr;
    const QString k = SoChave(chave);
    TConhecimentos& lista = DoxCTE()->Conhecimentos();
    for (int i = 0; i < lista.Count(); ++i)
        if (SoChave(lista.Items(i).CTe.infCTe.Id) == k) return &lista.Items(i).CTe;
    return nullptr;
}

QString TDoxCTeDACTeRL::NomeArquivoPDFEvento(const QString& id, int posicao)
{
    // o Id pode vir de um arquivo escolhido pelo usuário: só letras e dígitos no nome
    QString base = SomenteLetrasDigitos(RetirarPrefixoChave(id.trimmed()));
    // Without a usable Id the position, counted from 1, keeps the names apart: the third event
    // becomes "evento-3-procEventoCTe.pdf".
    if (base.isEmpty()) base = QStringLiteral("evento-%1").arg(posicao);
    return DefinirNomeArquivo(PathPDF(), base + QStringLiteral("-procEventoCTe.pdf"), NomeDocumento(), QStringLiteral("pdf"));
}

void TDoxCTeDACTeRL::ImprimirEVENTO(TCTe* cte)
{
    if (!DoxCTE()) return;
    TInfEventoCollection& eventos = DoxCTE()->EventoCTe().Evento;
    const bool carregados = DoxCTE()->Conhecimentos().Count() > 0;
    for (int i = 0; i < eventos.Count(); ++i) {
        const TInfEventoCollectionItem& e = eventos[i];
        // Once CT-e are loaded, the cte parameter is ignored and an event without a match prints
        // with none. The parameter serves only when nothing is loaded.
        TCTe* doEvento = carregados ? ConhecimentoDoEvento(e.InfEvento.chCTe) : cte;
        TfrmCTeDAEventoRLRetrato::Imprimir(*this, e, doEvento);
    }
}

void TDoxCTeDACTeRL::ImprimirEVENTOPDF(TCTe* cte)
{
    SetArquivoPDF(QString());
    if (!DoxCTE()) return;
    TInfEventoCollection& eventos = DoxCTE()->EventoCTe().Evento;
    // Here a given cte comes first and goes with every event; matching by key happens only without
    // it. This is the reverse of ImprimirEVENTO.
    const bool pareia = !cte && DoxCTE()->Conhecimentos().Count() > 0;
    QStringList arquivos;
    for (int i = 0; i < eventos.Count(); ++i) {
        const TInfEventoCollectionItem& e = eventos[i];
        TCTe* doEvento = pareia ? ConhecimentoDoEvento(e.InfEvento.chCTe) : cte;
        const QString nome = NomeArquivoPDFEvento(e.InfEvento.Id, i + 1);
        TfrmCTeDAEventoRLRetrato::SalvarPDF(*this, e, nome, doEvento);
        arquivos << nome;
        // Updated on each turn, so that if a later event fails ArquivoPDF still names the files
        // already written, one per line.
        SetArquivoPDF(arquivos.join(QStringLiteral("\r\n")));
    }
}

void TDoxCTeDACTeRL::ImprimirEVENTOPDF(QIODevice* stream, TCTe* cte)
{
    if (!stream) throw EDoxCTeException(QStringLiteral("AStream precisa estar definido"));
    if (!DoxCTE()) return;
    TInfEventoCollection& eventos = DoxCTE()->EventoCTe().Evento;
    // With no events the stream is left untouched, and eventos[0] below is not reached.
    if (eventos.Count() == 0) return;
    // With a given CT-e, or with none loaded, exactly one event is written and the method returns.
    if (cte || DoxCTE()->Conhecimentos().Count() == 0) {
        // o primeiro evento da chave do conhecimento; sem nenhum, o primeiro
        // evento sem conhecimento
        const QString chave = cte ? SoChave(cte->infCTe.Id) : QString();
        for (int i = 0; i < eventos.Count(); ++i)
            if (cte && SoChave(eventos[i].InfEvento.chCTe) == chave) {
                TfrmCTeDAEventoRLRetrato::SalvarPDF(*this, eventos[i], *stream, cte);
                return;
            }
        TfrmCTeDAEventoRLRetrato::SalvarPDF(*this, eventos[0], *stream, nullptr);
        return;
    }
    // cada evento com o conhecimento carregado da mesma chave; sem par, sem
    // conhecimento (o fluxo fica com o último escrito)
    for (int i = 0; i < eventos.Count(); ++i) {
        if (auto* buffer = qobject_cast<QBuffer*>(stream)) {
            buffer->buffer().clear();
            buffer->seek(0);
        } else if (auto* arquivo = qobject_cast<QFileDevice*>(stream)) {
            arquivo->resize(0);
            arquivo->seek(0);
        }
        TfrmCTeDAEventoRLRetrato::SalvarPDF(*this, eventos[i], *stream, ConhecimentoDoEvento(eventos[i].InfEvento.chCTe));
    }
}

// ---------------------------------------------------------------------------
// Inutilização

QString TDoxCTeDACTeRL::NomeArquivoPDFInutilizacao(const QString& id)
{
    QString base = SomenteLetrasDigitos(RetirarPrefixoChave(id.trimmed()));
    // An Id with no letters or digits gives "inutilizacao-procInutCTe.pdf".
    if (base.isEmpty()) base = QStringLiteral("inutilizacao");
    return DefinirNomeArquivo(PathPDF(), base + QStringLiteral("-procInutCTe.pdf"), NomeDocumento(), QStringLiteral("pdf"));
}

// The voiding data exists only in the component, so its absence is an error here, while the event
// methods just return.
void TDoxCTeDACTeRL::ImprimirINUTILIZACAO(TCTe* cte)
{
    if (!DoxCTE()) throw EDoxCTeException(QStringLiteral("Componente CT-e não associado."));
    TfrmCTeDAInutRLRetrato::Imprimir(*this, DoxCTE()->InutCTe(), cte);
}

void TDoxCTeDACTeRL::ImprimirINUTILIZACAOPDF(TCTe* cte)
{
    // Emptied before the check, so that a failure does not leave the name of an earlier PDF; the
    // new name is set only after the save succeeds.
    SetArquivoPDF(QString());
    if (!DoxCTE()) throw EDoxCTeException(QStringLiteral("Componente CT-e não associado."));
    const QString nome = NomeArquivoPDFInutilizacao(DoxCTE()->InutCTe().ID);
    TfrmCTeDAInutRLRetrato::SalvarPDF(*this, DoxCTE()->InutCTe(), nome, cte);
    SetArquivoPDF(nome);
}

} // namespace cte
