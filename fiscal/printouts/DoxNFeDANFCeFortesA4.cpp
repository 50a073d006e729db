/*
 * Lays out an NFC-e on A4 pages as a stack of bands and hands the result to TDFeReportFortes,
 * which prints it or writes it as PDF to a file or a stream. The print methods first put the
 * chosen document in m_nfeCorrente; ExecutarRelatorio then builds the pages, keeps them in
 * m_ultimo and picks the output. MontarRelatorio does the layout from top to bottom, so the order
 * of its blocks is the order on paper. Besides the document it reads settings and amounts held by
 * the component, such as margins, tax values and change, and these must be set before a print
 * call.
 */
#include "fiscal/printouts/DoxNFeDANFCeFortesA4.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/RelatorioDFe.h"
#include "platform/DocumentosBR.h"

#include <QFileInfo>
#include <QLocale>

namespace {

const QString kArial = QStringLiteral("Arial");

// "R$ 1.234,56" e, para negativos, "R$ -1.234,56".
QString Reais(const Currency& v)
{
    return QStringLiteral("R$ ") + FormatarMoeda(v);
}

// Trims each part and drops the blank ones, so missing address fields leave no double spaces:
// {"Rua A", "10", "", " Centro "} gives "Rua A 10 Centro".
QString Juntar(const QStringList& partes)
{
    QStringList r;
    for (const QString& p : partes)
        if (!p.trimmed().isEmpty()) r << p.trimmed();
    return r.join(QLatin1Char(' '));
}

} // namespace

// A document passed in wins over the component's list; without one, the first loaded note is used
// and the others are not touched. Only the pointer is kept, so the document must stay alive while
// m_nfeCorrente is in use. Throws when there is neither a document nor a component with at least
// one note.
void TDoxNFeDANFCeFortesA4::SelecionarNFe(TNFe* nfe)
{
    if (nfe) {
        m_nfeCorrente = nfe;
        return;
    }
    if (!DoxNFeImpressao()) throw EDoxNFeImpressaoException(QStringLiteral("Componente DoxNFe não atribuí\u00ADdo"));
    if (DoxNFeImpressao()->QuantidadeNotas() == 0)
        throw EDoxNFeImpressaoException(QStringLiteral("Nenhuma NFC-e carregada para imprimir."));
    m_nfeCorrente = &DoxNFeImpressao()->Nota(0);
}

void TDoxNFeDANFCeFortesA4::ImprimirDANFE(TNFe* nfe)
{
    SelecionarNFe(nfe);
    ExecutarRelatorio(false, nullptr);
}

// The A4 layout has a single form, so this gives the same pages as ImprimirDANFE.
void TDoxNFeDANFCeFortesA4::ImprimirDANFEResumido(TNFe* nfe)
{
    ImprimirDANFE(nfe);
}

// With a document, writes one PDF; without one, writes a PDF for each loaded note. The component
// is required in both cases. An empty list writes nothing and raises no error, unlike the methods
// that go through SelecionarNFe.
void TDoxNFeDANFCeFortesA4::ImprimirDANFEPDF(TNFe* nfe)
{
    if (!DoxNFeImpressao()) throw EDoxNFeImpressaoException(QStringLiteral("Componente DoxNFe não atribuí\u00ADdo"));
    // Cleared first so that a failure before the first file is written does not leave the path of
    // an earlier run behind.
    DefinirArquivoPDF(QString());
    if (nfe) {
        SelecionarNFe(nfe);
        ExecutarRelatorio(true, nullptr);
        return;
    }
    try {
        for (int i = 0; i < DoxNFeImpressao()->QuantidadeNotas(); ++i) {
            // Tells the rest of the component which note of the batch is being printed. It goes
            // back to 0 on both ways out, after the loop and in the catch, so an exception halfway
            // does not leave a stale index.
            IndiceImpressao = i;
            m_nfeCorrente = &DoxNFeImpressao()->Nota(i);
            ExecutarRelatorio(true, nullptr);
        }
    } catch (...) {
        IndiceImpressao = 0;
        throw;
    }
    IndiceImpressao = 0;
}

// Writes a single document to the stream, even when several notes are loaded.
void TDoxNFeDANFCeFortesA4::ImprimirDANFEPDF(QIODevice* stream, TNFe* nfe)
{
    SelecionarNFe(nfe);
    ExecutarRelatorio(true, stream);
}

void TDoxNFeDANFCeFortesA4::ImprimirDANFEResumidoPDF(TNFe* nfe)
{
    SelecionarNFe(nfe);
    ExecutarRelatorio(true, nullptr);
}

void TDoxNFeDANFCeFortesA4::ImprimirDANFEResumidoPDF(QIODevice* stream, TNFe* nfe)
{
    SelecionarNFe(nfe);
    ExecutarRelatorio(true, stream);
}

// Needs m_nfeCorrente already set, since it is dereferenced without a test. The pages go to
// m_ultimo before any output, so they remain available even if printing or saving then throws. A
// stream matters only when gerarPDF is true; a null stream then means a file.
void TDoxNFeDANFCeFortesA4::ExecutarRelatorio(bool gerarPDF, QIODevice* stream)
{
    TNFe& nfe = *m_nfeCorrente;
    m_ultimo = MontarRelatorio(nfe);
    if (!gerarPDF) {
        TDFeReportFortes::Imprimir(m_ultimo, *this);
        return;
    }
    // The document name set by the user has priority. Otherwise the title is built from the access
    // key, for example "<key>-nfe.xml", or "<key>-cancelado-nfe.xml" for a cancelled note.
    // ChaveParaArquivo throws if the key holds anything but letters and digits, because the title
    // also becomes a file name.
    QString titulo = NomeDocumento().trimmed();
    if (titulo.isEmpty())
        titulo = ChaveParaArquivo(nfe.infNFe.ID) + (Cancelada() ? QStringLiteral("-cancelado") : QString()) +
                 QStringLiteral("-nfe.xml");
    TInformacoesPDF info;
    info.Titulo = titulo;
    // The stream path ends here, so the component's PDF file name is left as it was.
    if (stream) {
        TDFeReportFortes::GravarPDF(m_ultimo, stream, info);
        return;
    }
    // completeBaseName drops any folder and only the last extension: "<key>-nfe.xml" becomes
    // "<key>-nfe.pdf", and "a.b.xml" becomes "a.b.pdf".
    const QString nome = QFileInfo(titulo).completeBaseName() + QStringLiteral(".pdf");
    const QString arquivo = TDFeReportFortes::AjustarFiltroPDF(*this, PathPDF() + nome);
    TDFeReportFortes::GravarPDF(m_ultimo, arquivo, info);
    // Recorded only after GravarPDF returns, so the name never points to a file whose writing
    // threw.
    DefinirArquivoPDF(arquivo);
}

// Builds all the pages and returns them without printing. Every band is W wide and is filled
// completely before pg.Adiciona receives it, because its borders depend on its final height.
TRelatorioPreparado TDoxNFeDANFCeFortesA4::MontarRelatorio(TNFe& nfe)
{
    TPaginasDFe pg(210, 297, MargemEsquerda(), MargemDireita(), MargemSuperior(), MargemInferior());
    const double W = pg.LarguraUtil();
    const TFonteRelatorio a7 = Fonte(kArial, 7), a8 = Fonte(kArial, 8), a8b = Fonte(kArial, 8, true),
                          a9 = Fonte(kArial, 9), a9b = Fonte(kArial, 9, true), a15b = Fonte(kArial, 15, true);
    const TICMSTot& tot = nfe.Total.ICMSTot;
    const QString numero = NumeroDocumentoDFe(nfe.Ide.nNF, FormatarNumeroDocumento);
    const QString serie = SerieDocumentoDFe(nfe.Ide.serie);
    const QString chave = RetirarPrefixoChave(nfe.infNFe.ID);
    const QString marca = QuebraDeLinha();
    // Turns the user's line-break mark into "\r", the break used in the memos below. The test for
    // an empty mark is needed because QString::replace with an empty search text would insert a
    // break around every character.
    auto semMarcas = [&marca](QString t) {
        if (!marca.isEmpty()) t.replace(marca, QStringLiteral("\r"));
        return t;
    };
    // Draws the left and right edges using the band's height at the time of the call, so call it
    // only once Altura is final; otherwise the lines come out too short.
    auto linhasBorda = [&](TBandaDFe& b) {
        b.Linha(0, 0, 0, b.Altura, 0.5);
        b.Linha(W, 0, W, b.Altura, 0.5);
    };

    // canhoto e divisão: só na página 1 e só com destinatário
    pg.AoIniciarPagina = [&](TPaginasDFe& p) {
        // Later pages get no stub, and a note without a recipient name gets none at all.
        if (p.PaginaAtual() != 1 || nfe.Dest.xNome.trimmed().isEmpty()) return;
        TBandaDFe b(QStringLiteral("rlbReciboHeader"), W, 60);
        b.Retangulo(0, 0, W, 56, 0.5);
        // The rightmost 120 units hold the type, number and series; the remaining width is split
        // at half height, with the receipt text above and the date and signature boxes below.
        const double wDir = 120;
        b.Linha(W - wDir, 0, W - wDir, 56, 0.5);
        b.Linha(0, 28, W - wDir, 28, 0.5);
        b.Linha(120, 28, 120, 56, 0.5);
        b.Texto(QStringLiteral("rllRecebemosDe"), 2, 1, W - wDir - 4, 12,
            QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO").arg(nfe.Emit.xNome), a7);
        b.Texto(QStringLiteral("rllResumo"), 2, 14, W - wDir - 4, 12,
            QStringLiteral("EMISSÃO: ") + FormatarData(nfe.Ide.dEmi.date()) + QStringLiteral("  -  ") + QStringLiteral("DEST. / REM.: ") +
                nfe.Dest.xNome + QStringLiteral("  -  ") + QStringLiteral("VALOR TOTAL: R$ ") + FormatarMoeda(tot.vNF),
            a7);
        b.Texto(QString(), 2, 29, 116, 9, QStringLiteral("DATA DE RECEBIMENTO"), a7);
        b.Texto(QString(), 122, 29, W - wDir - 124, 9, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), a7);
        b.Texto(QString(), W - wDir, 2, wDir, 16, QStringLiteral("NFC-e"), Fonte(kArial, 12, true), TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllNumNF0"), W - wDir, 20, wDir, 14, QStringLiteral("Nº ") + numero, a9b, TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllSERIE0"), W - wDir, 36, wDir, 14, QStringLiteral(" Série ") + serie, a9b, TAlinhamento::Centro);
        p.Adiciona(b);
        TBandaDFe div(QStringLiteral("rlbDivisaoRecibo"), W, 10);
        // Dashed tear-off line: dashes of 4 with gaps of 4. std::min cuts the last dash at the
        // border; with a width of 10 the dashes would run 0-4 and 8-10.
        for (double x = 0; x < W; x += 8) div.Linha(x, 5, std::min(W, x + 4), 5, 0.5);
        p.Adiciona(div);
    };
    // Must come after AoIniciarPagina is assigned, otherwise page 1 would start without its stub.
    pg.NovaPagina();

    // emitente
    {
        TPilhaDFe e(QStringLiteral("RLBand1"), W);
        QImage logo;
        double x = 2;
        // The text column starts at 2, or at 80 when a logo was loaded, which clears the image
        // that spans 2 to 77. The memos use W - x - 2 as width, so they stay inside the frame in
        // both cases.
        if (!Logo().isEmpty() && TDFeReportFortes::CarregarLogo(logo, Logo())) {
            e.Banda.Imagem(QStringLiteral("imgLogo"), 2, 2, 75, 70, logo);
            x = 80;
        }
        e.y = 2;
        if (ImprimeNomeFantasia) e.Memo(QStringLiteral("lNomeFantasia"), nfe.Emit.xFant, a15b, TAlinhamento::Centro, Qt::black, x, W - x - 2);
        e.Memo(QStringLiteral("RLLabel1"), nfe.Emit.xNome, a9, TAlinhamento::Centro, Qt::black, x, W - x - 2);
        QStringList docs{QStringLiteral("CNPJ: ") + FormatarCNPJ(nfe.Emit.CNPJCPF)};
        if (!nfe.Emit.IM.trimmed().isEmpty()) docs << QStringLiteral("Inscrição Municipal: ") + nfe.Emit.IM;
        if (!nfe.Emit.IE.trimmed().isEmpty()) docs << QStringLiteral("Inscrição Estadual: ") + nfe.Emit.IE;
        e.Memo(QStringLiteral("RLLabel2"), docs.join(QStringLiteral("   ")), a8, TAlinhamento::Centro, Qt::black, x, W - x - 2);
        const TenderEmit& en = nfe.Emit.EnderEmit;
        // The separators come before each part, so an empty field takes its separator with it. A
        // CEP of 0 counts as not informed.
        QString end = en.xLgr;
        if (!en.nro.isEmpty()) end += QStringLiteral(", ") + en.nro;
        if (!en.xCpl.isEmpty()) end += QStringLiteral(" - ") + en.xCpl;
        if (!en.xBairro.isEmpty()) end += QStringLiteral(" - ") + en.xBairro;
        if (!en.xMun.isEmpty()) end += QStringLiteral(" - ") + en.xMun;
        if (!en.UF.isEmpty()) end += QStringLiteral(" - ") + en.UF;
        if (en.CEP != 0) end += QStringLiteral(" - ") + FormatarCEP(en.CEP);
        if (!en.fone.isEmpty()) end += QStringLiteral(" - TEL: ") + FormatarFone(en.fone);
        e.Memo(QStringLiteral("RLMemo3"), end, a8, TAlinhamento::Centro, Qt::black, x, W - x - 2);
        // The logo ends at 72 (2 + 70), so short text must not make the band smaller than that:
        // text ending at 50 gives 74 with a logo and 52 without, while text ending at 90 gives 92
        // in both cases. The frame is drawn next because it uses this height.
        e.Banda.Cresce(logo.isNull() ? e.y + 2 : std::max(e.y, 72.0) + 2);
        e.Banda.Retangulo(0, 0, W, e.Banda.Altura, 0.5);
        pg.Adiciona(e.Banda);

        TPilhaDFe t(QStringLiteral("RLBand2"), W);
        t.Memo(QStringLiteral("RLLabelTitulo"), QStringLiteral("DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"), a9);
        t.Memo(QStringLiteral("RLLabelCredito"), QStringLiteral("Não permite aproveitamento de crédito de ICMS"), a9b);
        pg.Adiciona(t.Banda);
    }

    // itens
    struct TCol {
        // nome identifies the drawn object, x and w are the column's left edge and width, and al
        // aligns both the title and the values.
        QString nome, titulo;
        double x, w;
        TAlinhamento al;
    };
    // Width of each of the five numeric columns. The description takes what is left, W - 420: with
    // W = 700 it would run from 70 to 350, exactly where the quantity starts.
    const double wv = 70;
    std::vector<TCol> cols{{QStringLiteral("RLLabel13"), QStringLiteral("Produto"), 0, 70, TAlinhamento::Esquerda},
        {QStringLiteral("RLMemo1"), QStringLiteral("Descrição do Produto"), 70, W - 70 - 5 * wv, TAlinhamento::Esquerda},
        {QStringLiteral("RLLabel16"), QStringLiteral("Quantidade"), W - 5 * wv, wv, TAlinhamento::Direita},
        {QStringLiteral("RLLabel17"), QStringLiteral("Vlr.Unitário"), W - 4 * wv, wv, TAlinhamento::Direita},
        {QStringLiteral("RLLabel18"), QStringLiteral("Desconto"), W - 3 * wv, wv, TAlinhamento::Direita},
        {QStringLiteral("RLLabel19"), QStringLiteral("Acrésc/Frete"), W - 2 * wv, wv, TAlinhamento::Direita},
        {QStringLiteral("RLLabel20"), QStringLiteral("Valor Total"), W - wv, wv, TAlinhamento::Direita}};
    {
        TBandaDFe b(QStringLiteral("RLBand3"), W, 16);
        for (const TCol& c : cols) {
            // The titles find the two optional columns by name, while the item rows below skip
            // them by index (4 and 5). Keep both tests in step when changing the order of cols.
            // When they are off, their space stays blank and the other columns do not move.
            const bool ajuste = c.nome == QLatin1String("RLLabel18") || c.nome == QLatin1String("RLLabel19");
            if (ajuste && !ImprimeDescAcrescItem) continue;
            b.Texto(QStringLiteral("Tit_") + c.nome, c.x + 2, 2, c.w - 4, 12, c.titulo, a8b, c.al);
        }
        b.Linha(0, 16, W, 16, 0.5);
        linhasBorda(b);
        pg.Adiciona(b);
    }
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TDetCollectionItem& d = nfe.Det[i];
        const TProd& p = d.Prod;
        QString descricao = p.xProd;
        if (!d.infAdProd.isEmpty()) descricao += QStringLiteral(" - ") + semMarcas(d.infAdProd);
        // Same order as cols, one value per column. The surcharge cell adds freight, insurance and
        // other expenses: 10 + 2 + 3 shows 15,00. The last cell shows vProd as it comes in the
        // document, with no discount taken off here.
        const QString valores[7] = {p.cProd, descricao,
            FormatarQuantidade(p.qCom.ParaDouble(), true) + QLatin1Char(' ') + p.uCom,
            QStringLiteral("R$ ") + FormatarValorUnitario(p.vUnCom), FormatarMoeda(p.vDesc),
            FormatarMoeda(p.vFrete + p.vSeg + p.vOutro), Reais(p.vProd)};
        // The description is measured with the same font and width used to draw it, so the row
        // fits all its wrapped lines. A text 30 high gives a row of 32; a short one still gets the
        // minimum of 14.
        const double h = std::max(14.0, AlturaTextoPx(descricao, a8, cols[1].w - 4) + 2);
        TBandaDFe b(QStringLiteral("RLBand4"), W, h);
        for (size_t c = 0; c < cols.size(); ++c) {
            if ((c == 4 || c == 5) && !ImprimeDescAcrescItem) continue;
            TObjetoRelatorio& o = b.Texto(cols[c].nome, cols[c].x + 2, 1, cols[c].w - 4, h - 2, valores[c], a8, cols[c].al);
            // Only the description wraps, because the row height was computed from it alone.
            o.Quebra = c == 1;
            o.Vertical = TAlinhamentoVertical::Topo;
        }
        b.Altura = h;
        linhasBorda(b);
        pg.Adiciona(b);
    }
    {
        // Item rows have only side edges, so this thin band closes the bottom of the table.
        TBandaDFe fim(QStringLiteral("subItens"), W, 1);
        fim.Linha(0, 0, W, 0, 0.5);
        pg.Adiciona(fim);
    }

    // totais
    auto total = [&](const QString& nome, const QString& titulo, const QString& valor, bool negrito) {
        // One label and value row with side borders. The name gets the suffixes Tit and Val, which
        // keeps the two objects of the row apart.
        TPilhaDFe b(nome, W);
        b.Par(nome + QStringLiteral("Tit"), titulo, nome + QStringLiteral("Val"), valor, negrito ? a9b : a9, negrito ? a9b : a9, 120);
        linhasBorda(b.Banda);
        pg.Adiciona(b.Banda);
    };
    total(QStringLiteral("RLBand5"), QStringLiteral("Quantidade Total de Itens:"), FormatarComMascara(nfe.Det.Count(), QStringLiteral(",0")), false);
    total(QStringLiteral("RLBand5b"), QStringLiteral("Subtotal :"), Reais(tot.vProd), true);
    if (tot.vDesc > Currency()) total(QStringLiteral("RLBand12"), QStringLiteral("Valor Desconto :"), Reais(tot.vDesc), false);
    // Here insurance and other expenses go together and freight has its own row, unlike the item
    // column that adds all three: 10 of freight, 2 of insurance and 3 of other expenses show as
    // 5,00 and 10,00. Rows with a zero amount are left out.
    if ((tot.vSeg + tot.vOutro) > Currency()) total(QStringLiteral("RLBand13"), QStringLiteral("Valor Acréscimo :"), Reais(tot.vSeg + tot.vOutro), false);
    if (tot.vFrete > Currency()) total(QStringLiteral("RLBand17"), QStringLiteral("Valor Frete :"), Reais(tot.vFrete), false);
    total(QStringLiteral("RLBand14"), QStringLiteral("VALOR TOTAL :"), Reais(tot.vNF), true);

    // pagamentos
    {
        TPilhaDFe t(QStringLiteral("RLBand6"), W);
        // A copy, so the underline does not spread to the other rows that use a9b.
        TFonteRelatorio sub = a9b;
        sub.Sublinhado = true;
        t.Par(QStringLiteral("RLLabelForma"), QStringLiteral("Forma de Pagamento"), QStringLiteral("RLLabelValorPago"),
            QStringLiteral("Valor Pago"), sub, sub, 120);
        linhasBorda(t.Banda);
        pg.Adiciona(t.Banda);
        for (int i = 0; i < nfe.pag.Count(); ++i)
            total(QStringLiteral("RLBand7"), tPagToDescStr(nfe.pag[i].tPag, nfe.pag[i].xPag), Reais(nfe.pag[i].vPag), false);
        // The change in the document wins; the component's value is used only when the document
        // has zero. With 0 in the document and 5 in the component, the row shows R$ 5,00; if both
        // are zero there is no row.
        const Currency troco = nfe.pag.vTroco.EhZero() ? vTroco : nfe.pag.vTroco;
        if (troco > Currency()) total(QStringLiteral("RLBand8"), QStringLiteral("Troco :"), Reais(troco), true);
        TBandaDFe fim(QStringLiteral("RLSubDetail1"), W, 1);
        fim.Linha(0, 0, W, 0, 0.5);
        pg.Adiciona(fim);
    }

    // tributos (Lei 12.741/2012)
    const Currency soma = vTribFed + vTribEst + vTribMun;
    {
        TPilhaDFe b(QStringLiteral("RLBand9"), W);
        if (ImprimeTributos != TpcnTributos::trbNenhum) {
            QString texto;
            if (ImprimeTributos == TpcnTributos::trbSeparadamente) {
                texto = QStringLiteral("Você pagou aproximadamente : ");
            } else if (soma > Currency()) {
                // True when state and municipal amounts both follow, and it chooses the joining
                // words. With all three, federal ends in a comma and state in "e"; with federal
                // and just one other, the "e" comes right after federal. Amounts of zero are
                // skipped.
                const bool eM = vTribEst > Currency() && vTribMun > Currency();
                texto = QStringLiteral("Tributos aproxidamente R$:");
                if (vTribFed > Currency()) texto += QLatin1Char(' ') + FormatarMoeda(vTribFed) + (eM ? QStringLiteral(" Federal, ") : QStringLiteral(" Federal e "));
                if (vTribEst > Currency()) texto += QLatin1Char(' ') + FormatarMoeda(vTribEst) + (eM ? QStringLiteral(" Estadual e ") : QStringLiteral(" Estadual"));
                if (vTribMun > Currency()) texto += QLatin1Char(' ') + FormatarMoeda(vTribMun) + QStringLiteral(" municipal");
            }
            b.Memo(QStringLiteral("RLLabel31"), texto, a8, TAlinhamento::Direita);
            pg.Adiciona(b.Banda);
        }
        // In this mode the sentence above is only a heading, and each level of government gets its
        // own row, even when its amount is zero.
        if (ImprimeTributos == TpcnTributos::trbSeparadamente) {
            TPilhaDFe s(QStringLiteral("RLBand15"), W);
            s.Par(QStringLiteral("RLLabel44"), QStringLiteral("Tributos Federais :"), QStringLiteral("RLLabel45"), Reais(vTribFed), a8, a8, 120);
            s.Par(QStringLiteral("RLLabel46"), QStringLiteral("Tributos Estaduais :"), QStringLiteral("RLLabel47"), Reais(vTribEst), a8, a8, 120);
            s.Par(QStringLiteral("RLLabel48"), QStringLiteral("Tributos Municipais :"), QStringLiteral("RLLabel49"), Reais(vTribMun), a8, a8, 120);
            // The label follows which taxes exist: federal and municipal without state means
            // services, federal and state without municipal means products, and any other mix
            // keeps both words.
            const bool f = vTribFed > Currency(), e = vTribEst > Currency(), m = vTribMun > Currency();
            QString pelos = QStringLiteral("pelos produtos/serviços :");
            if (f && m && !e) pelos = QStringLiteral("pelos serviços :");
            else if (f && e && !m) pelos = QStringLiteral("pelos produtos :");
            // What remains for the goods or services after taxes: products 100, discount 10, other
            // expenses 0, freight 5 and taxes 20 give R$ 75,00.
            s.Par(QStringLiteral("RLLabel51"), pelos, QStringLiteral("RlPelosProdutos"),
                Reais((tot.vProd - tot.vDesc + tot.vOutro + tot.vFrete) - soma), a8, a8, 120);
            pg.Adiciona(s.Banda);
        }
        TPilhaDFe t(QStringLiteral("RLBand16"), W);
        QString lei;
        // The component's sum is used only in separate mode and when above zero; in every other
        // case the document's own vTotTrib is used, if above zero. This band is added whatever the
        // value of ImprimeTributos.
        if (ImprimeTributos == TpcnTributos::trbSeparadamente && soma > Currency())
            lei = QStringLiteral("Informação dos Tributos Totais (Lei Federal 12.741/2012 ) ") + Reais(soma);
        else if (tot.vTotTrib > Currency())
            lei = QStringLiteral("Informação dos Tributos Totais (Lei Federal 12.741/2012 ) ") + Reais(tot.vTotTrib);
        if (!FonteTributos.trimmed().isEmpty())
            lei += QStringLiteral("Fonte : ") + FonteTributos + QStringLiteral("  ") + ChaveTributos + QLatin1Char(' ');
        t.Memo(QStringLiteral("RLLabel50"), lei, a8, TAlinhamento::Direita);
        pg.Adiciona(t.Banda);
    }

    // área do contribuinte
    const QString infCpl = semMarcas(nfe.InfAdic.infCpl).trimmed();
    // infCpl decides the whole block: when it is blank, neither the obsCont notes nor the delivery
    // data are printed. The street decides the delivery part in the same way.
    if (!infCpl.isEmpty()) {
        QStringList linhas;
        if (ImprimeInfContr)
            for (int i = 0; i < nfe.InfAdic.obsCont.Count(); ++i)
                linhas << semMarcas(nfe.InfAdic.obsCont[i].xCampo + QStringLiteral(": ") + nfe.InfAdic.obsCont[i].xTexto);
        linhas << semMarcas(nfe.InfAdic.infCpl);
        const TEntrega& ent = nfe.Entrega;
        if (!ent.xLgr.isEmpty()) {
            linhas << QString() << QStringLiteral("INFORMAÇÕES SOBRE A ENTREGA");
            if (!ent.xNome.isEmpty()) linhas << ent.xNome;
            const QString end = Juntar({ent.xLgr, ent.nro, ent.xCpl, ent.xBairro, ent.xMun, ent.UF});
            if (!end.isEmpty()) linhas << end;
        }
        TPilhaDFe b(QStringLiteral("RLBand10"), W);
        b.Memo(QStringLiteral("RLLabelAreaContribuinte"), QStringLiteral("ÁREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE"), a9b);
        // The list is joined with "\r", the same break that semMarcas produces, so the user's own
        // breaks and the lines added here look alike.
        b.Memo(QStringLiteral("RLMemo2"), linhas.join(QLatin1Char('\r')), a8, TAlinhamento::Esquerda);
        pg.Adiciona(b.Banda);
    }

    // área fiscal
    {
        const bool homologacao = nfe.Ide.tpAmb == TDoxTipoAmbiente::taHomologacao;
        const bool normal = nfe.Ide.tpEmis == TDoxTipoEmissao::teNormal;
        // The environment and the emission type select the message: test environment with normal
        // or contingency emission, contingency alone, or the plain heading for a normal note in
        // production.
        QString mensagem = QStringLiteral("ÁREA DE MENSAGEM FISCAL");
        if (homologacao)
            mensagem = normal ? QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL")
                              : QStringLiteral("EMITIDA EM CONTINGÊNCIA - AMBIENTE DE HOMOLOGAÇÃO -  SEM VALOR FISCAL");
        else if (!normal)
            mensagem = QStringLiteral("EMITIDA EM CONTINGÊNCIA");
        QString url = nfe.infNFeSupl.urlChave;
        // The address stored in the document comes first; the component is asked only when it is
        // empty. With neither, the line below is printed without an address.
        if (url.isEmpty() && DoxNFeImpressao()) url = DoxNFeImpressao()->GetURLConsulta(nfe.Ide.cUF, nfe.Ide.tpAmb, nfe.infNFe.Versao);
        TPilhaDFe b(QStringLiteral("RLBand11"), W);
        b.Memo(QStringLiteral("RLLabel32"), mensagem, a9b);
        b.Memo(QStringLiteral("RLLabel33"), QStringLiteral("Número ") + numero + QStringLiteral(" Série ") + serie + QStringLiteral(" Emissão ") +
                                                QLocale().toString(nfe.Ide.dEmi, QStringLiteral("dd/MM/yyyy hh:mm:ss")), a8);
        b.Memo(QStringLiteral("RLLabel35"), QStringLiteral("Consulte pela Chave de Acesso em ") + url, a8);
        b.Memo(QStringLiteral("RLLabelChave"), QStringLiteral("CHAVE DE ACESSO"), a9b);
        // A normal emission with cStat 0 has no recorded answer, so a red notice takes the place
        // of the access key. A contingency note shows its key even with cStat 0.
        if (normal && nfe.procNFe.cStat == 0)
            b.Memo(QStringLiteral("RLLabel37"), QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ"), a8, TAlinhamento::Centro, Qt::red);
        else
            b.Memo(QStringLiteral("RLLabel37"), FormatarChaveAcesso(chave), a8);
        if (Cancelada()) b.Memo(QStringLiteral("lCancelada"), QStringLiteral("NF-e CANCELADA"), a9b);
        b.Memo(QStringLiteral("rllFisco"), nfe.procNFe.xMsg, a8);
        pg.Adiciona(b.Banda);
    }

    // consumidor
    {
        const TDest& d = nfe.Dest;
        QString texto;
        // The foreign id has priority over CNPJCPF when both are filled; the consumer is
        // unidentified only when both are empty.
        if (d.idEstrangeiro.isEmpty() && d.CNPJCPF.isEmpty()) texto = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
        else if (!d.idEstrangeiro.isEmpty())
            texto = QStringLiteral("CNPJ/CPF/ID Estrangeiro -") + d.idEstrangeiro + QLatin1Char(' ') + d.xNome;
        else
            texto = QStringLiteral("CNPJ/CPF/ID Estrangeiro -") +
                    (d.CNPJCPF.trimmed().size() > 11 ? FormatarCNPJ(d.CNPJCPF) : FormatarCPF(d.CNPJCPF)) + QLatin1Char(' ') + d.xNome;
        const TEnderDest& e = d.EnderDest;
        TPilhaDFe b(QStringLiteral("rlbConsumidor"), W);
        b.Memo(QStringLiteral("RLLabelConsumidor"), QStringLiteral("CONSUMIDOR"), a9b);
        b.Memo(QStringLiteral("lCPF_CNPJ_ID"), texto, a8);
        b.Memo(QStringLiteral("lEnderecoConsumidor"), Juntar({e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun}), a8);
        pg.Adiciona(b.Banda);
    }

    // rodapé com o QR code
    {
        TPilhaDFe b(QStringLiteral("rlbRodape"), W);
        b.Memo(QStringLiteral("RLLabelQR"), QStringLiteral("Consulta via leitor de QR Code"), a9);
        // The component builds the QR address when there is one; otherwise the text already stored
        // in the document is used, so the layout also works without a component.
        const QString qr = DoxNFeImpressao() ? DoxNFeImpressao()->GetURLQRCode(nfe) : nfe.infNFeSupl.qrCode;
        if (!qr.trimmed().isEmpty()) {
            b.Banda.QRCode(QStringLiteral("imgQRCode"), 0, b.y, W, 133, qr);
            // The code is drawn straight on the band, outside the stack's own memos, so y is moved
            // by hand past its 133 of height. Without this the protocol line would be printed over
            // it. With no QR text, no space is reserved.
            b.y += 133;
        }
        b.Memo(QStringLiteral("lProtocolo"), QStringLiteral("Protocolo de Autorização: ") + nfe.procNFe.nProt + QLatin1Char(' ') +
                                                 FormatarDataHora(nfe.procNFe.dhRecbto), a8b);
        const TFonteRelatorio fs = Fonte(kArial, 8, true, true);
        MemoInclinado(b, QStringLiteral("lSistema"), Sistema().trimmed().isEmpty() ? QStringLiteral("Balvex") : Sistema().trimmed(), fs,
            TAlinhamento::Direita);
        pg.Adiciona(b.Banda);
    }
    return pg.Finaliza(QString());
}
