/*
 * Lays out the voiding of a range of CT-e numbers on A4 pages and prints it or saves it as PDF.
 * Preparar adds a title band and a data frame and sets a footer callback before Finaliza closes
 * the report. Nearly all the printed values come from the reply in RetInutCTe. The CT-e is
 * optional and is used only for the PDF title and keywords, so the page is the same without it.
 */
#include "fiscal/printouts/DACTeInutRL.h"

#include "fiscal/cte/pcteCTe.h"
#include "fiscal/cte/pcteInutCTe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "fiscal/printouts/DoxNFeDANFeClasses.h"

#include <algorithm>

namespace cte {

namespace {

const QString kArial = QStringLiteral("Arial");

// Draws a legend over a value in a bordered cell. Unlike the box of the event report, the value is
// always bold 8 and is not fitted to the width, so a new box must be wide enough for its longest
// content.
void Caixa(TBandaDFe& b, const QString& legenda, const QString& nome, const QString& valor, double x, double y, double w,
    double h, TAlinhamento alinhamento = TAlinhamento::Esquerda)
{
    b.Retangulo(x, y, w, h, 0.5);
    b.Texto(QString(), x + 2, y + 1, w - 4, 8, legenda, Fonte(kArial, 5.5));
    b.Texto(nome, x + 2, y + 10, w - 4, h - 11, valor, Fonte(kArial, 8, true), alinhamento);
}

} // namespace

TInformacoesPDF TfrmCTeDAInutRLRetrato::InformacoesPDF() const
{
    TInformacoesPDF info;
    info.Autor = QStringLiteral("Balvex");
    info.Criador = QStringLiteral("Balvex - Inutilização do CT-e");
    // Author and creator are set before this test, so a PDF made without the CT-e still carries
    // them.
    if (!FCTe) return info;
    const TCTe& c = *FCTe;
    const QString numero = NumeroCTeFormatado(c.ide.nCT);
    info.Titulo = QStringLiteral("Inutilização - Conhecimento nº ") + numero;
    info.PalavrasChave = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") +
                         FormatarData(DataHoraDoDocumento(c, c.ide.dhEmi).date()) + QStringLiteral("; Destinatário: ") +
                         c.dest.xNome + QStringLiteral("; CNPJ: ") + c.dest.CNPJCPF;
    return info;
}

TRelatorioPreparado TfrmCTeDAInutRLRetrato::Preparar()
{
    const TDoxCTeDACTeRL& d = FDACTe;
    TPaginasDFe pg(210, 297, d.MargemEsquerda(), d.MargemDireita(), d.MargemSuperior(), d.MargemInferior());
    const double W = pg.LarguraUtil();
    const TRetInutCTe& ret = FInut.RetInutCTe;

    // título
    {
        TBandaDFe b(QStringLiteral("rlb_01_Titulo"), W, 0);
        // The end of the heading positions everything else in the band: if it ends at 24, the next
        // lines start at 28 and 42 and the band is 58 high. The border is therefore drawn last.
        const double y = b.Memo(QStringLiteral("rllLinha1"), 4, 6, W - 8, QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA CT-E"),
            Fonte(QStringLiteral("Times New Roman"), 14, true), TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllLinha2"), 4, y + 4, W - 8, 12,
            QStringLiteral("Não possui valor fiscal, simples representação do fato indicado abaixo."), Fonte(kArial, 8, true),
            TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllLinha3"), 4, y + 18, W - 8, 12,
            QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."), Fonte(kArial, 8, true),
            TAlinhamento::Centro);
        b.Altura = y + 34;
        b.Retangulo(0, 0, W, b.Altura, 0.5);
        pg.Adiciona(b);
    }

    // quadro da inutilização
    {
        TBandaDFe b(QStringLiteral("rlb_03_Inutilizacao"), W, 0);
        const double L = 26;
        b.Retangulo(0, 0, W, 12, 0.5);
        b.Texto(QStringLiteral("rllTituloEvento"), 2, 1, W - 4, 10, QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO"),
            Fonte(kArial, 7, true));
        Caixa(b, QStringLiteral("ORGÃO"), QStringLiteral("rllOrgao"), QString::number(ret.cUF), 0, 12, W * 0.2, L,
            TAlinhamento::Centro);
        // The environment is read from the request object, not from the reply that supplies the
        // other boxes.
        Caixa(b, QStringLiteral("AMBIENTE"), QStringLiteral("rllTipoAmbiente"),
            FInut.tpAmb == TDoxTipoAmbiente::taHomologacao ? QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL")
                                                            : QStringLiteral("PRODUÇÃO"),
            W * 0.2, 12, W * 0.8, L);
        // Each row starts where the previous one ends, at 12, 38, 64 and 90 with L at 26, so
        // changing L moves all the later rows together.
        const double y2 = 12 + L;
        Caixa(b, QStringLiteral("ANO"), QStringLiteral("rllAno"), QString::number(ret.ano), 0, y2, W * 0.15, L,
            TAlinhamento::Centro);
        Caixa(b, QStringLiteral("MODELO"), QStringLiteral("rllModelo"), QString::number(ret.mod), W * 0.15, y2, W * 0.15, L,
            TAlinhamento::Centro);
        Caixa(b, QStringLiteral("SÉRIE"), QStringLiteral("rllSerie"), QString::number(ret.serie), W * 0.3, y2, W * 0.15, L,
            TAlinhamento::Centro);
        Caixa(b, QStringLiteral("NÚMERAÇÃO INUTILIZADA"), QStringLiteral("rllNumeracao"),
            QString::number(ret.nCTIni) + QStringLiteral(" a ") + QString::number(ret.nCTFin), W * 0.45, y2, W * 0.55, L);
        const double y3 = y2 + L;
        // a hora do recebimento no fuso do estado; sem data (resposta
        // rejeitada), só o número do protocolo
        QString recebimento;
        if (ret.dhRecbto.isValid()) {
            // The time zone follows the state code in the reply; a result of exactly midnight is
            // then printed as a date alone.
            const QDateTime dh = DataHoraNoFusoUF(ret.dhRecbto, ret.cUF);
            recebimento = dh.time() == QTime(0, 0) ? FormatarData(dh.date()) : FormatarDataHora(dh);
        }
        Caixa(b, QStringLiteral("STATUS"), QStringLiteral("rllStatus"),
            QString::number(ret.cStat) + QStringLiteral(" - ") + ret.xMotivo, 0, y3, W * 0.6, L);
        Caixa(b, QStringLiteral("Nº PROTOCOLO"), QStringLiteral("rllProtocolo"), ret.nProt + QLatin1Char(' ') + recebimento,
            W * 0.6, y3, W * 0.4, L, TAlinhamento::Centro);
        const double y4 = y3 + L;
        b.Texto(QString(), 2, y4 + 1, W - 4, 8, QStringLiteral("JUSTIFICATIVA"), Fonte(kArial, 5.5));
        const double fundo = b.Memo(QStringLiteral("rllJustificativa"), 2, y4 + 10, W - 4, ret.xJust, Fonte(kArial, 8, true));
        // The last row grows with the justification but never gets shorter than L. With y4 at 90,
        // a text ending at 130 closes the band at 134, while a short one leaves it at 116.
        b.Altura = std::max(fundo + 4, y4 + L);
        b.Retangulo(0, y4, W, b.Altura - y4, 0.5);
        pg.Adiciona(b);
    }

    // rodapé em toda página
    pg.AoTerminarPagina = [&](TPaginasDFe& p, int) {
        TBandaDFe b(QStringLiteral("rlb_07_Rodape"), W, 14);
        b.Linha(0, 1, W, 1, 0.5);
        b.Texto(QString(), 0, 3, W / 2, 10, QStringLiteral("DATA E HORA DA IMPRESSÃO: "), Fonte(kArial, 6));
        // The built-in system name appears only when system and user are both empty; if just one
        // is set, it is printed with the separator.
        const QString sistema = d.Sistema().isEmpty() && d.Usuario().isEmpty()
                                    ? QStringLiteral("Balvex - Sistema de Gestão")
                                    : d.Sistema() + QStringLiteral(" - ") + d.Usuario();
        b.Texto(QStringLiteral("rllblSistema"), W / 2, 3, W / 2, 10, sistema, Fonte(kArial, 6, false, true),
            TAlinhamento::Direita);
        p.AdicionaEm(b, p.AlturaUtil() - 14);
    };
    return pg.Finaliza(QStringLiteral("Inutilização"));
}

void TfrmCTeDAInutRLRetrato::Imprimir(TDoxCTeDACTeRL& dacte, const TinutCTe& inut, const TCTe* cte)
{
    TfrmCTeDAInutRLRetrato form(dacte, inut, cte);
    // The prepared report is kept in a local because its own title is passed along with it.
    const TRelatorioPreparado r = form.Preparar();
    TDFeReportFortes::Imprimir(r, dacte, r.Titulo);
}

void TfrmCTeDAInutRLRetrato::SalvarPDF(TDoxCTeDACTeRL& dacte, const TinutCTe& inut, const QString& arquivo, const TCTe* cte)
{
    const QString nome = TDFeReportFortes::AjustarFiltroPDF(dacte, arquivo);
    TfrmCTeDAInutRLRetrato form(dacte, inut, cte);
    TDFeReportFortes::GravarPDF(form.Preparar(), nome, form.InformacoesPDF());
}

} // namespace cte
