/*
 * Lays out the A4 report of a voided range of NF-e numbers and prints it or writes it as PDF. Each
 * static entry point builds a short-lived form that only refers to the caller's settings, reply
 * and optional NFe. Preparar draws a title band and a data band from the reply, hangs the footer
 * on the end-of-page callback and finishes the pages. The PDF routes also take document properties
 * from InformacoesPDF, the one place here that reads the NFe.
 */
#include "fiscal/printouts/DAInutRL.h"

#include "fiscal/nfe/pcnInutNFe.h"
#include "fiscal/printouts/RelatorioDFe.h"

#include <QLocale>

TInformacoesPDF TfrmNFeDAInutRLRetrato::InformacoesPDF() const
{
    // Without an NFe the properties go back at their defaults; the page is unaffected, since
    // Preparar takes its data from InutNFe.
    TInformacoesPDF info;
    if (!NFe) return info;
    // Pads to nine digits, then keeps the last nine: 1234 becomes 000001234, and a longer number
    // would lose its leading digits. The fixed length is what lets the slices below cut three
    // groups of three.
    const QString d = QString::number(NFe->Ide.nNF).rightJustified(9, QLatin1Char('0')).right(9);
    // The default locale supplies the separator, so 000001234 reads 000.001.234 under Brazilian
    // settings and differently under others.
    const QString sep = QLocale().groupSeparator();
    const QString numero = d.left(3) + sep + d.mid(3, 3) + sep + d.mid(6);
    info.Titulo = QStringLiteral("Inutilização - Nota fiscal nº ") + numero;
    info.PalavrasChave = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") +
                         FormatarData(NFe->Ide.dEmi.date()) + QStringLiteral("; Destinatário: ") + NFe->Dest.xNome +
                         QStringLiteral("; CNPJ: ") + NFe->Dest.CNPJCPF;
    return info;
}

TRelatorioPreparado TfrmNFeDAInutRLRetrato::Preparar()
{
    TDoxNFeDANFeRL& d = DANFE;
    const TRetInutNFe& r = InutNFe.RetInutNFe;
    TPaginasDFe pg(210, 297, d.MargemEsquerda(), d.MargemDireita(), d.MargemSuperior(), d.MargemInferior());
    const double W = pg.LarguraUtil();
    const bool courier = d.Fonte.Nome == TNomeFonte::nfCourierNew;
    const QString familia = d.Fonte.NomeFamilia();
    // Courier New has wide fixed-pitch glyphs, so each size asked for drops by one: f(10) gives 9
    // and f(6) gives 5.
    auto f = [&](double tamanho, bool negrito = false) { return Fonte(familia, tamanho - (courier ? 1 : 0), negrito); };

    {
        TBandaDFe b(QStringLiteral("rlb_01_Titulo"), W, 61);
        b.Retangulo(0, 0, W, 61, 1);
        b.Texto(QStringLiteral("rllLinha1"), 0, 4, W, 20, QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E"), f(12, true),
            TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllLinha2"), 0, 24, W, 16,
            QStringLiteral("Não possui valor fiscal, simples representação do fato indicado abaixo."), f(10), TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllLinha3"), 0, 40, W, 16, QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."),
            f(10), TAlinhamento::Centro);
        pg.Adiciona(b);
    }
    {
        // A copy, because the reply is const and the line marks are replaced below.
        QString justificativa = r.xJust;
        const QString marca = d.QuebraDeLinha();
        // The empty test is needed: QString::replace with an empty search text would insert a
        // newline around every character.
        if (!marca.isEmpty()) justificativa.replace(marca, QStringLiteral("\n"));
        TBandaDFe b(QStringLiteral("rlb_03_Inutilizacao"), W, 220);
        // Draws one framed cell: a small caption at the top and the value from y + 11, with h - 12
        // of height. A cell 32 high thus leaves 20 for the value.
        auto celula = [&](const QString& nome, double x, double y, double w, double h, const QString& legenda, const QString& valor,
                          TAlinhamento al = TAlinhamento::Esquerda, bool negrito = false) {
            b.Retangulo(x, y, w, h, 1);
            b.Texto(QString(), x + 2, y + 1, w - 4, 10, legenda, f(6));
            TObjetoRelatorio& o = b.Texto(nome, x + 2, y + 11, w - 4, h - 12, valor, f(10, negrito), al);
            o.Vertical = TAlinhamentoVertical::Topo;
        };
        b.Texto(QStringLiteral("rllTituloEvento"), 4, 2, W - 8, 14, QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO"), f(9, true));
        celula(QStringLiteral("rllOrgao"), 0, 18, 60, 32, QStringLiteral("ORGÃO"), QString::number(r.cUF), TAlinhamento::Centro);
        // Only taProducao prints as production; any other value gets the text without fiscal
        // value.
        celula(QStringLiteral("rllTipoAmbiente"), 60, 18, W - 60, 32, QStringLiteral("AMBIENTE"),
            r.tpAmb == TDoxTipoAmbiente::taProducao ? QStringLiteral("PRODUÇÃO") : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"),
            TAlinhamento::Esquerda, true);
        // Model and series take 0.6 of a nominal third each and the range takes the rest. With W =
        // 740, w is 220: two cells of 132, then the range from 344 with a width of 396.
        const double w = (W - 80) / 3;
        celula(QStringLiteral("rllAno"), 0, 50, 80, 33, QStringLiteral("ANO"), QString::number(r.ano), TAlinhamento::Centro);
        celula(QStringLiteral("rllModelo"), 80, 50, w * 0.6, 33, QStringLiteral("MODELO"), QString::number(r.mod), TAlinhamento::Centro);
        celula(QStringLiteral("rllSerie"), 80 + w * 0.6, 50, w * 0.6, 33, QStringLiteral("SÉRIE"), QString::number(r.serie),
            TAlinhamento::Centro);
        celula(QStringLiteral("rllNumeracao"), 80 + w * 1.2, 50, W - 80 - w * 1.2, 33, QStringLiteral("NÚMERAÇÃO INUTILIZADA"),
            QString::number(r.nNFIni) + QStringLiteral(" a ") + QString::number(r.nNFFin));
        // Keeps the 446 to 718 proportion at any usable width; the protocol cell takes W - xp, so
        // the row closes on the right edge.
        const double xp = W * 446 / 718;
        celula(QStringLiteral("rllStatus"), 0, 83, xp, 32, QStringLiteral("STATUS"),
            QString::number(r.cStat) + QStringLiteral(" - ") + r.xMotivo);
        celula(QStringLiteral("rllProtocolo"), xp, 83, W - xp, 32, QStringLiteral("Nº PROTOCOLO"),
            r.nProt + QLatin1Char(' ') + FormatarDataHora(r.dhRecbto), TAlinhamento::Centro);
        // The rows stack without gaps: 18 + 32 = 50, 50 + 33 = 83, 83 + 32 = 115, and 115 + 105 =
        // 220, the band height. Changing one height means moving everything below it.
        b.Retangulo(0, 115, W, 105, 1);
        b.Texto(QString(), 2, 116, W - 4, 10, QStringLiteral("JUSTIFICATIVA"), f(6));
        TObjetoRelatorio& j = b.Texto(QStringLiteral("rllJustificativa"), 4, 127, W - 8, 87, justificativa, f(10));
        j.Quebra = true;
        j.Vertical = TAlinhamentoVertical::Topo;
        b.Retangulo(0, 0, W, 220, 1);
        pg.Adiciona(b);
    }
    // The callback captures locals by reference, so it is valid only while this call runs;
    // Finaliza must therefore stay in this method.
    pg.AoTerminarPagina = [&](TPaginasDFe& p, int) {
        TBandaDFe b(QStringLiteral("rlb_07_Rodape"), W, 32);
        b.Linha(0, 0, W, 0, 1);
        b.Texto(QStringLiteral("rllDataHoraImpressao"), 0, 4, W - 291, 14,
            QStringLiteral("DATA E HORA DA IMPRESSÃO: ") + FormatarDataHora(QDateTime::currentDateTime()), f(7));
        QString sistema = d.Sistema().trimmed();
        // The separator appears only when both parts exist; a lone system or user stands by
        // itself, and a fixed name fills in when both are empty.
        if (!d.Usuario().isEmpty()) sistema = sistema.isEmpty() ? d.Usuario() : sistema + QStringLiteral(" - ") + d.Usuario();
        if (sistema.isEmpty()) sistema = QStringLiteral("Balvex");
        b.Texto(QStringLiteral("rllblSistema"), W - 291, 4, 291, 14, sistema, f(7), TAlinhamento::Direita);
        // The 32 must match the band height above, so that the footer ends at the bottom of the
        // usable area.
        p.AdicionaEm(b, p.AlturaUtil() - 32);
    };
    return pg.Finaliza(QStringLiteral("Inutilização"));
}

void TfrmNFeDAInutRLRetrato::Imprimir(TDoxNFeDANFeRL& danfe, const TinutNFe& inut, TNFe* nfe)
{
    TfrmNFeDAInutRLRetrato form(danfe, inut, nfe);
    TDFeReportFortes::Imprimir(form.Preparar(), danfe, QStringLiteral("Inutilização"));
}

void TfrmNFeDAInutRLRetrato::SalvarPDF(TDoxNFeDANFeRL& danfe, const TinutNFe& inut, TNFe* nfe, const QString& arquivo)
{
    const QString nome = TDFeReportFortes::AjustarFiltroPDF(danfe, arquivo);
    TfrmNFeDAInutRLRetrato form(danfe, inut, nfe);
    TDFeReportFortes::GravarPDF(form.Preparar(), nome, form.InformacoesPDF());
}

void TfrmNFeDAInutRLRetrato::SalvarPDF(TDoxNFeDANFeRL& danfe, const TinutNFe& inut, TNFe* nfe, QIODevice* stream)
{
    // The caller's device is handed on as it is, so there is no file name to adjust as in the
    // other overload.
    TfrmNFeDAInutRLRetrato form(danfe, inut, nfe);
    TDFeReportFortes::GravarPDF(form.Preparar(), stream, form.InformacoesPDF());
}
