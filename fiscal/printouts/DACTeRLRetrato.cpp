/*
 * Lays out the A4 portrait DACTE as a table of named bands and prints it page by page. Preparar
 * resets the print state, lets RLCTeBeforePrint adjust the table to the document, then walks the
 * table for each page: PreencherBanda fills an output band by name and the page builder places it.
 * Preparation has to come first, because the header band reads the number, series, key and QR flag
 * that it stores in members. Footer bands are placed apart from the flow, against the bottom of
 * the page. Further pages follow while ContinuaNaProximaPagina asks for them.
 */
#include "fiscal/printouts/DACTeRLRetrato.h"

#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/pcnConversao.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/DoxNFeDANFeClasses.h"
#include "platform/CodigoBarras.h"
#include "platform/DocumentosBR.h"

#include <QFileInfo>

#include <algorithm>

namespace cte {

namespace {

const QString kPortalCTe = QStringLiteral("www.cte.fazenda.gov.br/portal");

// Fontes do desenho (Arial; a Liberation Sans tem as mesmas medidas).
const QString kArial = QStringLiteral("Arial");
TFonteRelatorio Legenda() { return Fonte(kArial, 5.5); }
TFonteRelatorio Dado(double tamanho = 7, bool negrito = true) { return Fonte(kArial, tamanho, negrito); }

// Largura das barras do Code 128 (pixels) com o módulo dado em milímetros.
double LarguraBarrasPx(const QString& texto, double moduloMm)
{
    // One entry of ModulosCode128 is one module, so the count times the module width gives the
    // printed width. For instance, 277 modules of 0.33 mm make 91.41 mm, which is then turned into
    // pixels. The header uses the result to centre both barcodes.
    return MmParaPx(double(ModulosCode128(texto).size()) * moduloMm);
}

bool LeiauteDesde300(const TCTe& c)
{
    // The version is a floating-point number, so the limit sits just under 3: a 3.00 that is
    // stored a hair low still passes, while 2.00 does not.
    return c.infCTe.versao >= 2.999;
}

} // namespace

// Medidas e textos do cabeçalho de um conhecimento, montados antes do desenho.
struct TfrmDACTeRLRetrato::TCabecalho {
    // The initial captions are those of layouts before 3.00. From 3.00 on, cabecalhoVersao30
    // replaces them, and the drawing code does not need to know which layout it has.
    QString legendaTomador = QStringLiteral("TOMADOR DO SERVIÇO");   // rlLabel28
    QString legendaPagamento = QStringLiteral("FORMA DE PAGAMENTO"); // rlLabel78
    QString tomaServico;                                             // rllTomaServico
    QString formaPagamento;                                          // rllFormaPagamento
    // When set, the first box takes the full 315 pixels and the payment box is not drawn at all,
    // so legendaPagamento and formaPagamento are ignored.
    bool tomadorLargo = false;  // rllTomaServico na largura das duas caixas (CT-e OS)
};

// The order of the entries is the print order, so moving a line moves the band on paper. An entry
// with two values is enabled and prints on the first page; the longer entries state another page
// rule. The heights are starting values: RLCTeBeforePrint rewrites those of the transport modes
// and of the service values, and zeroes the bands it switches off.
TfrmDACTeRLRetrato::TfrmDACTeRLRetrato(TDoxCTeDACTeRL& componente, TCTe& cte) : TfrmDACTeRL(componente, cte)
{
    using I = TImpressaoBandaDACTe;
    // Ordem de impressão e altura do desenho.
    Bandas = {
        {QStringLiteral("rlb_DivisaoRecibo"), 12},
        {QStringLiteral("rlb_01_ReciboBarra"), 65},
        {QStringLiteral("rlb_01_Recibo"), 72},
        {QStringLiteral("rlb_01_Recibo_Aereo"), 116},
        {QStringLiteral("rlb_02_Cabecalho"), 184, true, I::TodaPagina},
        {QStringLiteral("rlb_03_DadosDACTe"), 202},
        {QStringLiteral("rlb_03_DadosDACTe_OS"), 69},
        {QStringLiteral("rlb_04_DadosNotaFiscal"), 90},
        {QStringLiteral("rlb_05_Complemento"), 81},
        {QStringLiteral("rlb_06_ProdutosPerigosos"), 83},
        {QStringLiteral("rlb_CTeOS_PrestacaoServico"), 77, true, I::TodaPagina},
        {QStringLiteral("rlb_06_ValorPrestacao"), 143},
        {QStringLiteral("rlb_07_HeaderItens"), 81, true, I::Continua},
        {QStringLiteral("rlb_Cte_Anulado_Substituido"), 81, true, I::TodaPagina},
        {QStringLiteral("rlb_Fluxo_Carga"), 44},
        {QStringLiteral("rlb_09_Obs"), 70},
        {QStringLiteral("rlb_06_VeiculosNovos"), 63},
        {QStringLiteral("rlb_Dados_Seguradora"), 44, true, I::TodaPagina},
        {QStringLiteral("rlb_10_ModRodFracionado"), 44},
        {QStringLiteral("rlb_11_ModRodLot103"), 108},
        {QStringLiteral("rlb_11_ModRodLot104"), 107},
        {QStringLiteral("rlb_12_ModAereo"), 97},
        {QStringLiteral("rlb_13_ModAquaviario"), 92},
        {QStringLiteral("rlb_14_ModFerroviario"), 7},
        {QStringLiteral("rlb_15_ModDutoviario"), 7},
        {QStringLiteral("rlb_16_DadosExcEmitente"), 69},
        {QStringLiteral("rlb_17_Sistema"), 16},
    };
}

// Finds a band by its exact name. An unknown name throws instead of returning a dummy, so a
// misspelt name stops the preparation at once. The reference points into the Bandas vector and
// must not be kept across an insertion, removal or reordering there.
TBandaDACTe& TfrmDACTeRLRetrato::Banda(const QString& nome)
{
    for (TBandaDACTe& b : Bandas)
        if (b.Nome == nome) return b;
    throw EDoxCTeException(QStringLiteral("Banda do DACTE desconhecida: ") + nome);
}

void TfrmDACTeRLRetrato::RLCTeBeforePrint()
{
    // Adapts the band table and the derived members to this document. Preparar calls it once,
    // after resetting its counters and before the first page, so whatever is set here holds for
    // all the pages.
    TCTe& c = FDocumento;
    // 1. documentos transportados
    PreencherTabelaDocumentos();
    // 2. produtos perigosos e veículos novos só quando existem
    auto desliga = [this](const QString& nome) {
        TBandaDACTe& b = Banda(nome);
        // Either setting alone keeps the band off the page, since the print loop tests both.
        // Clearing the height as well keeps the band from taking space in a sum of heights.
        b.Habilitada = false;
        b.Altura = 0;
    };
    if (c.infCTeNorm.peri.Count() == 0) desliga(QStringLiteral("rlb_06_ProdutosPerigosos"));
    if (c.infCTeNorm.veicNovos.Count() == 0) desliga(QStringLiteral("rlb_06_VeiculosNovos"));
    // 3. tributos federais do CT-e OS
    TributosFederaisVisivel = c.ide.mod == 67;
    // Model 67 carries the federal taxes in this band and needs 144 pixels; the other models get
    // 117. This replaces the height given in the constructor's table.
    Banda(QStringLiteral("rlb_06_ValorPrestacao")).Altura = TributosFederaisVisivel ? 144 : 117;
    // 4. modais: só o do conhecimento
    for (const char* nome : {"rlb_10_ModRodFracionado", "rlb_11_ModRodLot103", "rlb_11_ModRodLot104",
             "rlb_12_ModAereo", "rlb_13_ModAquaviario", "rlb_14_ModFerroviario", "rlb_15_ModDutoviario"})
        Banda(QString::fromLatin1(nome)).Altura = 0;
    // All the mode bands were just set to height 0, so a case has to give a height back for its
    // band to print. A road document with full-load haulage gets two bands, 44 and 107 pixels
    // high; other road documents get just the first.
    switch (c.ide.modal) {
    case TModal::mdRodoviario:
        Banda(QStringLiteral("rlb_10_ModRodFracionado")).Altura = 44;
        if (c.infCTeNorm.rodo.lota == TpcteLotacao::ltSim) Banda(QStringLiteral("rlb_11_ModRodLot104")).Altura = 107;
        break;
    case TModal::mdAereo: Banda(QStringLiteral("rlb_12_ModAereo")).Altura = 97; break;
    case TModal::mdAquaviario: Banda(QStringLiteral("rlb_13_ModAquaviario")).Altura = 92; break;
    default: break;  // ferroviário e dutoviário ficam em 0; multimodal sem bloco
    }
    // 5. título
    Numero = NumeroCTeFormatado(c.ide.nCT);
    Titulo = QStringLiteral("CT-e: ") + Numero;
    // 6. QR code
    QRCodeVisivel = !c.infCTeSupl.qrCodCTe.trimmed().isEmpty();
    // 7. série, número e chave do código de barras
    Serie = QString::number(c.ide.serie);
    // The Id attribute carries a prefix before the key. It has to go before the key is measured,
    // drawn as a barcode and split into groups for reading.
    ChaveBarras = RetirarPrefixoChave(c.infCTe.Id);
    // 8. canhoto
    PosicionarCanhoto();
}

bool TfrmDACTeRLRetrato::PreencherBanda(TBandaDACTe& banda, TBandaDFe& saida, int pagina)
{
    // Sends a band to the method that fills it, matching on the name in the table. False means
    // that nothing is printed and no space is used on this page. A band added to the table but not
    // here ends at the final return and never appears, with no error, so the two lists must be
    // kept in step.
    const QString& n = banda.Nome;
    if (n == QLatin1String("rlb_02_Cabecalho")) {
        // The header method has no result of its own: once the band is enabled, it prints on each
        // page, and the page number is passed on for the sheet cell.
        rlb_02_CabecalhoBeforePrint(saida, pagina);
        return true;
    }
    if (n == QLatin1String("rlb_03_DadosDACTe")) return rlb_03_DadosDACTeBeforePrint(saida);
    if (n == QLatin1String("rlb_03_DadosDACTe_OS")) return tomadorMod67(saida);
    if (n == QLatin1String("rlb_04_DadosNotaFiscal")) return rlb_04_DadosNotaFiscalBeforePrint(saida);
    if (n == QLatin1String("rlb_06_ValorPrestacao")) return rlb_06_ValorPrestacaoBeforePrint(saida);
    if (n == QLatin1String("rlb_07_HeaderItens")) return rlb_07_HeaderItensBeforePrint(saida, pagina);
    if (n == QLatin1String("rlb_09_Obs")) return rlb_09_ObsBeforePrint(saida);
    if (n == QLatin1String("rlb_DivisaoRecibo")) return rlb_DivisaoReciboBeforePrint(saida);
    if (n == QLatin1String("rlb_01_Recibo")) return rlb_01_ReciboBeforePrint(saida);
    if (n == QLatin1String("rlb_01_ReciboBarra")) return rlb_01_ReciboBarraBeforePrint(saida);
    if (n == QLatin1String("rlb_01_Recibo_Aereo")) return rlb_01_Recibo_AereoBeforePrint(saida);
    if (n == QLatin1String("rlb_05_Complemento")) return rlb_05_ComplementoBeforePrint(saida);
    if (n == QLatin1String("rlb_Cte_Anulado_Substituido")) return rlb_Cte_Anulado_SubstituidoBeforePrint(saida);
    if (n == QLatin1String("rlb_CTeOS_PrestacaoServico")) return prestacaoServicoMod67(saida);
    if (n == QLatin1String("rlb_Dados_Seguradora")) return dadosSeguradoraMod67(saida);
    if (n == QLatin1String("rlb_06_ProdutosPerigosos")) return rlb_06_ProdutosPerigososBeforePrint(saida);
    if (n == QLatin1String("rlb_06_VeiculosNovos")) return rlb_06_VeiculosNovosBeforePrint(saida);
    if (n == QLatin1String("rlb_10_ModRodFracionado")) return rlb_10_ModRodFracionadoBeforePrint(saida);
    if (n == QLatin1String("rlb_11_ModRodLot103")) return rlb_11_ModRodLotBeforePrint(saida, false);
    if (n == QLatin1String("rlb_11_ModRodLot104")) return rlb_11_ModRodLotBeforePrint(saida, true);
    if (n == QLatin1String("rlb_12_ModAereo")) return rlb_12_ModAereoBeforePrint(saida);
    if (n == QLatin1String("rlb_Fluxo_Carga")) return rlb_Fluxo_CargaBeforePrint(saida);
    if (n == QLatin1String("rlb_13_ModAquaviario")) return rlb_13_ModAquaviarioBeforePrint(saida);
    if (n == QLatin1String("rlb_16_DadosExcEmitente")) return rlb_16_DadosExcEmitenteBeforePrint(saida);
    if (n == QLatin1String("rlb_17_Sistema")) return rlb_17_SistemaBeforePrint(saida);
    // ferroviário e dutoviário não têm conteúdo
    return false;
}

TRelatorioPreparado TfrmDACTeRLRetrato::Preparar()
{
    // The same object may be prepared more than once, so the record of printed bands, the position
    // in the document list and the two flags start afresh. Without this, a second run would resume
    // the list where the first one stopped.
    m_bandasImpressas.clear();
    FLinhaDocumentos = 0;
    FListaIniciada = false;
    FValoresImpressos = false;
    RLCTeBeforePrint();
    TDoxCTeDACTeRL& d = FComponente;
    TPaginasDFe pg(LarguraPapel, AlturaPapel, d.MargemEsquerda(), d.MargemDireita(), d.MargemSuperior(),
        d.MargemInferior());
    // limite de segurança: uma continuação que não acaba não prende o laço
    constexpr int kMaximoPaginas = 999;
    int pagina = 0;
    // The loop tests at its end, so a document with nothing to continue still gets its first page.
    do {
        ++pagina;
        if (pagina > 1) pg.NovaPagina();
        // Prints one band, if it applies to this page. With a null topo the band goes at the page
        // cursor; with a pointer it goes at that height, which then moves down by the band's
        // height so that the next footer lands below it.
        auto imprime = [&](TBandaDACTe& banda, double* topo) {
            if (!banda.Habilitada || banda.Altura <= 0) return;
            // Bands marked Continua pass this test on later pages too. For them it is the filling
            // method that decides, by returning false when it has nothing left to print.
            if (pagina > 1 && banda.Impressao == TImpressaoBandaDACTe::PrimeiraPagina) return;
            TBandaDFe saida(banda.Nome, LarguraBanda, banda.Altura);
            // The filling method may change the height of the output band, so the height is tested
            // again here, and it is this final value, not the one in the table, that is recorded
            // and used to advance.
            if (!PreencherBanda(banda, saida, pagina) || saida.Altura <= 0) return;
            // The position is read before the band is added, because adding may move the cursor
            // and the record needs the top of the band.
            const double y = topo ? *topo : pg.Cursor();
            pg.AdicionaEm(saida, y);
            m_bandasImpressas.push_back({banda.Nome, pagina, y, saida.Altura});
            if (topo) *topo += saida.Altura;
        };
        for (TBandaDACTe& banda : Bandas)
            if (!banda.Rodape) imprime(banda, nullptr);
        // rodapés no pé da página, na ordem da tabela
        double alturaRodape = 0;
        // Applies the same conditions as imprime, so that the space reserved matches the footers
        // that will be tried. It adds up table heights, since the bands are not filled yet:
        // footers of 12 and 72 reserve 84 pixels, the first starts 84 above the bottom and the
        // second 12 below the first.
        for (const TBandaDACTe& banda : Bandas)
            if (banda.Rodape && banda.Habilitada && banda.Altura > 0 && (pagina == 1 || banda.Impressao != TImpressaoBandaDACTe::PrimeiraPagina))
                alturaRodape += banda.Altura;
        if (alturaRodape > 0) {
            // Placing the footers must not disturb the normal flow, so the cursor is saved here
            // and put back once they are on the page.
            const double cursor = pg.Cursor();
            double topo = pg.AlturaUtil() - alturaRodape;
            for (TBandaDACTe& banda : Bandas)
                if (banda.Rodape) imprime(banda, &topo);
            pg.DefineCursor(cursor);
        }
    } while (pagina < kMaximoPaginas && ContinuaNaProximaPagina(pagina));
    return pg.Finaliza(Titulo);
}

// ---------------------------------------------------------------------------
// Cabeçalho: emitente, quadro do DACTE, chave, QR code, tipo e protocolo.

void TfrmDACTeRLRetrato::rlb_02_CabecalhoBeforePrint(TBandaDFe& b, int pagina)
{
    TCTe& c = FDocumento;
    TDoxCTeDACTeRL& d = FComponente;
    const double W = LarguraBanda;
    // Kept so that the lower boxes can be sized from the design height, and so that the height can
    // be put back at the end whatever the drawing calls did to it.
    const double alturaBanda = b.Altura;
    const double xR = 315;                         // começo do quadro do DACTE
    const double wR = W - xR;                      // 427
    // With a QR code, the right-hand 100 pixels of the 427 belong to it and 327 remain for the
    // title, the cells and the key. Without one, these stretch over the whole width.
    const double wK = QRCodeVisivel ? wR - 100 : wR;  // quadro da chave (sem QR, alargado)
    const double topo = 112;                       // fim da primeira faixa

    // ---- 1 a 3. emitente, logotipo e marca d'água ----
    b.Retangulo(0, 0, xR, topo, 0.5);
    QImage logo;
    const bool temLogo = TDFeReportFortes::CarregarLogo(logo, d.Logo());
    // The watermark members are cleared before the attempt to load, so a blank path, a missing
    // file or an unreadable image leaves the mark invisible and keeps no image from an earlier
    // page or run.
    MarcaDaguaVisivel = false;
    MarcaDagua = QImage();
    if (!d.MarcadAgua.trimmed().isEmpty() && QFileInfo(d.MarcadAgua.trimmed()).isFile())
        MarcaDaguaVisivel = MarcaDagua.load(d.MarcadAgua.trimmed());
    // An expanded logo takes over the issuer's frame, and the name and address are then not
    // printed as text. The configured adjustment is applied to the box first, and its flags choose
    // the fit: stretching wins over proportional scaling, and centring is what remains.
    if (d.ExpandeLogoMarca()) {
        TImagemLogo caixa{3, 2, 100, 257};
        TDFeReportFortes::AjustarLogo(caixa, d.ExpandeLogoMarcaConfig());
        const TAjusteImagem ajuste = caixa.Esticar      ? TAjusteImagem::Esticar
                                     : caixa.Dimensionar ? TAjusteImagem::Proporcional
                                                         : TAjusteImagem::Centro;
        if (temLogo) b.Imagem(QStringLiteral("rliLogo"), caixa.Esquerda, caixa.Topo, caixa.Largura, caixa.Altura, logo, ajuste);
    } else {
        const double yNome = 4;
        // Memo returns the bottom of the text it wrote. The address block and the logo start 3
        // pixels below that, so a company name that wraps pushes them down instead of being
        // overprinted.
        const double yDados = b.Memo(QStringLiteral("rlmEmitente"), 4, yNome, xR - 8, c.Emit.xNome, Dado(9),
                                  TAlinhamento::Centro) + 3;
        double xDados = 4, wDados = xR - 8;
        if (temLogo) {
            // The logo gets the height left under the name, but at least 20 pixels. With the name
            // ending so that yDados is 30, that is 112 - 30 - 4 = 78.
            b.Imagem(QStringLiteral("rliLogo"), 4, yDados, 86, std::max(20.0, topo - yDados - 4), logo);
            // The logo ends at 4 + 86 = 90, and the text begins 4 pixels after it.
            xDados = 94;
            wDados = xR - xDados - 4;
        }
        const TEnderEmit& e = c.Emit.enderEmit;
        QStringList linhas;
        QString rua = e.xLgr.trimmed();
        // A street number of 0 is taken as no number and is left off, together with its comma.
        if (e.nro.trimmed() != QLatin1String("0")) rua += QStringLiteral(", ") + e.nro.trimmed();
        linhas << rua;
        if (!e.xCpl.trimmed().isEmpty()) linhas << e.xCpl.trimmed();
        if (!e.xBairro.trimmed().isEmpty()) linhas << e.xBairro.trimmed();
        linhas << QStringLiteral("CEP: ") + FormatarCEP(e.CEP) + QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") + e.UF;
        linhas << QStringLiteral("CNPJ: ") + FormatarCNPJouCPF(c.Emit.CNPJCPF);
        linhas << QStringLiteral("INSCRIÇÃO ESTADUAL: ") + c.Emit.IE;
        linhas << QStringLiteral("TELEFONE: ") + FormatarFone(e.fone);
        if (!d.Site().trimmed().isEmpty()) linhas << QStringLiteral("SITE: ") + d.Site().trimmed();
        if (!d.Email().trimmed().isEmpty()) linhas << QStringLiteral("E-MAIL: ") + d.Email().trimmed();
        b.Memo(QStringLiteral("rlmDadosEmitente"), xDados, yDados, wDados, linhas.join(QLatin1Char('\n')), Dado(7, false),
            temLogo ? TAlinhamento::Esquerda : TAlinhamento::Centro);
    }

    // ---- quadro do DACTE: título, modal, modelo, série, número, folha, emissão ----
    b.Retangulo(xR, 0, wK, 30, 0.5);
    const bool os = c.ide.mod == 67;
    b.Texto(QStringLiteral("rlLabel17"), xR, 1, wK, 15, os ? QStringLiteral("DACTE OS") : QStringLiteral("DACTE"),
        Dado(12), TAlinhamento::Centro);
    const QString subtitulo =
        os ? QStringLiteral("Documento Auxiliar do Conhecimento de Transporte Eletrônico para Outros Serviços")
           : QStringLiteral("Documento Auxiliar do Conhecimento de Transporte Eletrônico");
    TFonteRelatorio fSub = Dado(6.5, false);
    // The text for model 67 is longer and the frame is narrower when there is a QR code, so the
    // font is fitted to the width instead of being fixed.
    TDFeReportFortes::AjustarTamanhoFonte(fSub, subtitulo, wK - 6, 4);
    b.Texto(QStringLiteral("rlLabel18"), xR + 2, 16, wK - 4, 12, subtitulo, fSub, TAlinhamento::Centro);

    struct TCelula {
        const char* legenda;
        QString nome;
        QString valor;
        double proporcao;
    };
    // The shares add up to 1. The sheet cell holds the page number and a marker for the total,
    // because the number of pages is not known while this page is being drawn.
    const std::vector<TCelula> celulas = {
        {"MODAL", QStringLiteral("rllModal"), ModalToDescricao(c.ide.modal), 0.19},
        {"MODELO", QStringLiteral("rllModelo"), QString::number(c.ide.mod), 0.11},
        {"SÉRIE", QStringLiteral("rllSerie"), Serie, 0.09},
        {"NÚMERO", QStringLiteral("rllNumCte"), Numero, 0.18},
        {"FL", QStringLiteral("RLSystemInfo1"), QString::number(pagina) + QLatin1Char('/') + MarcaTotalPaginasDFe, 0.10},
        {"DATA E HORA DE EMISSÃO", QStringLiteral("rllEmissao"), FormatarDataHora(DataHoraDoDocumento(c, c.ide.dhEmi)), 0.33},
    };
    double x = xR;
    for (size_t i = 0; i < celulas.size(); ++i) {
        const TCelula& cel = celulas[i];
        // The last cell takes whatever is left, so rounding never opens a gap at the right edge.
        // With wK at 327 the first five cells are 62, 36, 29, 59 and 33 wide, 219 in all, and the
        // last gets 108.
        const double w = i + 1 == celulas.size() ? xR + wK - x : std::round(wK * cel.proporcao);
        b.Retangulo(x, 30, w, 26, 0.5);
        b.Texto(QString(), x + 1, 31, w - 2, 8, QString::fromUtf8(cel.legenda), Legenda(), TAlinhamento::Centro);
        TFonteRelatorio f = Dado(7);
        TDFeReportFortes::AjustarTamanhoFonte(f, cel.valor, w - 4, 4);
        b.Texto(cel.nome, x + 1, 40, w - 2, 14, cel.valor, f, TAlinhamento::Centro);
        x += w;
    }

    // ---- chave de acesso com o código de barras ----
    b.Retangulo(xR, 56, wK, topo - 56, 0.5);
    const double wBarras = wK - 8;
    // A 44-digit key in Code 128 takes 277 modules: start, 22 digit pairs and check digit at 11
    // each, plus 13 for the stop. The module shrinks so that these fit the frame and is held at
    // 0.33 mm, a limit reached when the space is 91.41 mm or wider.
    const double moduloMm = std::min(0.33, PxParaMm(wBarras) / 277.0);
    // Half of the unused width goes to the left of the bars. The lower bound of 0 keeps them from
    // starting outside the frame if they measure wider than expected.
    const double xBarras = xR + 4 + std::max(0.0, (wBarras - LarguraBarrasPx(ChaveBarras, moduloMm)) / 2);
    b.CodigoBarras(QStringLiteral("rlbCodigoBarras"), xBarras, 59, wBarras - (xBarras - xR - 4), 26, ChaveBarras, moduloMm);
    b.Texto(QString(), xR + 2, 86, wK - 4, 8, QStringLiteral("CHAVE DE ACESSO"), Legenda());
    TFonteRelatorio fChave = Dado(8);
    const QString chaveFormatada = FormatarChaveAcesso(ChaveBarras);
    TDFeReportFortes::AjustarTamanhoFonte(fChave, chaveFormatada, wK - 8, 4);
    b.Texto(QStringLiteral("rllChave"), xR + 2, 94, wK - 4, 14, chaveFormatada, fChave, TAlinhamento::Centro);

    // ---- QR code ----
    if (QRCodeVisivel) {
        b.Retangulo(xR + wK, 0, wR - wK, topo, 0.5);
        b.QRCode(QStringLiteral("imgQRCode"), xR + wK + 1, (topo - 75) / 2, 98, 75, c.infCTeSupl.qrCodCTe.trimmed());
    }

    // ---- 4, 5. tipo do CT-e, tipo do serviço, tomador e pagamento ----
    TCabecalho cab;
    if (LeiauteDesde300(c)) {
        cabecalhoVersao30(cab);
    } else {
        // The taker can come in either of two groups. The toma4 group counts as present when it
        // has a name; otherwise the code in toma03 is used.
        const TpcteTomador toma =
            !c.ide.toma4.xNome.trimmed().isEmpty() ? c.ide.toma4.toma : c.ide.toma03.toma;
        cab.tomaServico = TomadorCTeToDescStr(toma);
        cab.formaPagamento = FormaPagamentoCTeToDescStr(c.ide.forPag);
    }
    const double wMeia = xR / 2;
    auto caixa = [&](const QString& nomeLegenda, const QString& legenda, const QString& nome, const QString& valor,
                     double cx, double cy, double cw, double ch) {
        b.Retangulo(cx, cy, cw, ch, 0.5);
        b.Texto(nomeLegenda, cx + 2, cy + 1, cw - 4, 8, legenda, Legenda());
        TFonteRelatorio f = Dado(7);
        TDFeReportFortes::AjustarTamanhoFonte(f, valor, cw - 6, 4);
        b.Texto(nome, cx + 2, cy + 9, cw - 4, ch - 10, valor, f, TAlinhamento::Centro);
    };
    caixa(QString(), QStringLiteral("TIPO DO CT-E"), QStringLiteral("rllTipoCte"), TipoCTeToDescStr(c.ide.tpCTe), 0,
        topo, wMeia, 24);
    caixa(QString(), QStringLiteral("TIPO DO SERVIÇO"), QStringLiteral("rllTipoServico"),
        TipoServicoCTeToDescStr(c.ide.tpServ), wMeia, topo, xR - wMeia, 24);
    if (cab.tomadorLargo) {
        caixa(QStringLiteral("rlLabel28"), cab.legendaTomador, QStringLiteral("rllTomaServico"), cab.tomaServico, 0,
            topo + 24, xR, 24);
    } else {
        caixa(QStringLiteral("rlLabel28"), cab.legendaTomador, QStringLiteral("rllTomaServico"), cab.tomaServico, 0,
            topo + 24, wMeia, 24);
        caixa(QStringLiteral("rlLabel78"), cab.legendaPagamento, QStringLiteral("rllFormaPagamento"), cab.formaPagamento,
            wMeia, topo + 24, xR - wMeia, 24);
    }

    // ---- 6. protocolo, portal ou dados da contingência ----
    const int cStat = c.procCTe.cStat;
    const bool respondido = cStat == 100 || cStat == 101 || cStat == 110;
    bool portal = true;
    QString descricao = QStringLiteral("N. PROTOCOLO");
    QString protocolo;
    QString chaveContingencia;
    // The caption follows the status code, and any code other than these three keeps the general
    // one. The receipt time is added only when valid, so a document without an answer shows no
    // empty date.
    auto comProtocolo = [&]() {
        switch (cStat) {
        case 100: descricao = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"); break;
        case 101: descricao = QStringLiteral("PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO"); break;
        case 110: descricao = QStringLiteral("PROTOCOLO DE DENEGAÇÃO DE USO"); break;
        default: break;
        }
        protocolo = c.procCTe.nProt;
        if (c.procCTe.dhRecbto.isValid())
            protocolo += QStringLiteral("   ") + FormatarDataHora(DataHoraDoDocumento(c, c.procCTe.dhRecbto));
    };
    // Clearing portal swaps the portal text for a second barcode. The contingency key is built
    // once and kept, so that the bars and the printed digits show the same value.
    auto comContingencia = [&]() {
        portal = false;
        chaveContingencia = TDoxCTe::GerarChaveContingencia(c);
        descricao = QStringLiteral("DADOS DO CT-E");
        protocolo = FormatarChaveAcesso(chaveContingencia);
    };
    switch (c.ide.tpEmis) {
    case TDoxTipoEmissao::teNormal:
    case TDoxTipoEmissao::teSCAN:
    case TDoxTipoEmissao::teSVCRS:
    case TDoxTipoEmissao::teSVCSP: comProtocolo(); break;
    case TDoxTipoEmissao::teContingencia:
    case TDoxTipoEmissao::teFSDA:
        // Documents issued on security forms show the contingency data until the authority has
        // answered with 100, 101 or 110. From then on they show the protocol, like a normal issue.
        if (respondido) comProtocolo();
        else comContingencia();
        break;
    case TDoxTipoEmissao::teDPEC: comContingencia(); break;
    default: break;  // as legendas do desenho
    }
    b.Retangulo(xR, topo, wR, 48, 0.5);
    if (portal) {
        b.Texto(QStringLiteral("rllVariavel1"), xR + 2, topo + 6, wR - 4, 14,
            QStringLiteral("Consulta de autenticidade no portal nacional do CT-e, no site da Sefaz"), Dado(7, false),
            TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllVariavel2"), xR + 2, topo + 22, wR - 4, 14, kPortalCTe, Dado(7),
            TAlinhamento::Centro);
    } else {
        // Same reckoning as for the access key, but with 233 modules: 18 digit pairs, start and
        // check digit at 11 each make 220, plus 13 for the stop. The upper limit of 0.33 mm
        // applies here too.
        const double moduloContingencia = std::min(0.33, PxParaMm(wR - 8) / 233.0);
        const double folga = std::max(0.0, (wR - 8 - LarguraBarrasPx(chaveContingencia, moduloContingencia)) / 2);
        b.CodigoBarras(QStringLiteral("RLBarcode1"), xR + 4 + folga, topo + 6, wR - 8 - folga, 36, chaveContingencia,
            moduloContingencia);
    }
    // The lower boxes take what remains of the band: with a height of 184, that is 184 - 112 - 48
    // = 24 pixels.
    b.Retangulo(xR, topo + 48, wR, alturaBanda - topo - 48, 0.5);
    b.Texto(QStringLiteral("rllDescricao"), xR + 2, topo + 49, wR - 4, 8, descricao, Legenda());
    TFonteRelatorio fProtocolo = Dado(8);
    TDFeReportFortes::AjustarTamanhoFonte(fProtocolo, protocolo, wR - 8, 4);
    b.Texto(QStringLiteral("rllProtocolo"), xR + 2, topo + 57, wR - 4, alturaBanda - topo - 58, protocolo, fProtocolo,
        TAlinhamento::Centro);

    // ---- 7. SUFRAMA do destinatário ----
    caixa(QString(), QStringLiteral("INSC. SUFRAMA DO DESTINATÁRIO"), QStringLiteral("rllInscSuframa"), c.dest.ISUF, 0,
        topo + 48, xR, alturaBanda - topo - 48);

    // a banda tem a altura do desenho
    b.Altura = alturaBanda;
}

void TfrmDACTeRLRetrato::cabecalhoVersao30(TCabecalho& c)
{
    // Gives the two boxes under the service type a new meaning for layouts from 3.00 on. Model 67
    // shows the operation code and its description in one wide box; the others show whether the
    // document is a grouped one and, if so, the related note.
    const TCTe& cte = FDocumento;
    if (cte.ide.mod == 67) {
        c.legendaTomador = QStringLiteral("CÓDIGO FISCAL DE OPERAÇÕES E PRESTAÇÕES - NATUREZA DA OPERAÇÃO");
        c.legendaPagamento.clear();
        c.tomadorLargo = true;
        // The code is padded to four digits, so 5353 stays as it is and an unset 0 prints as 0000.
        c.tomaServico = QString::number(cte.ide.CFOP).rightJustified(4, QLatin1Char('0')) + QStringLiteral(" - ") +
                        cte.ide.natOp;
        c.formaPagamento.clear();
        return;
    }
    c.legendaTomador = QStringLiteral("INDICADOR DO CT-E GLOBALIZADO");
    c.legendaPagamento = QStringLiteral("INFORMAÇÕES DO CT-E GLOBALIZADO");
    if (cte.ide.indGlobalizado == TIndicador::tiSim) {
        c.tomaServico = QStringLiteral("SIM");
        // A blank note leaves the second box empty under its caption, as does a document that is
        // not grouped.
        if (!cte.infCTeNorm.infGlobalizado.xObs.trimmed().isEmpty())
            c.formaPagamento = cte.infCTeNorm.infGlobalizado.xObs;
    } else {
        c.tomaServico = QStringLiteral("NÃO");
    }
}

} // namespace cte
