/*
 * Lays out two narrow printouts of an NF-e as stacks of bands. Both Preparar methods take the
 * usable width from TPaginasDFe, hand it to TBlocos together with the settings and the note, and
 * add their bands from top to bottom, so the order of the Adiciona calls is the order on paper.
 * TBlocos holds what the two layouts share: the key block, the document data and the texts of
 * issuer and recipient. Inside a band, y of TPilhaDFe is the cursor, and code that draws straight
 * on Banda moves y itself before the next piece. Finaliza comes last and gives the report that is
 * returned.
 */
#include "fiscal/printouts/DANFeRLSimplificado.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DANFeRLComum.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/RelatorioDFe.h"
#include "platform/DocumentosBR.h"

#include <QLocale>

namespace {

const QString kTimes = QStringLiteral("Times New Roman");

// Without formatting the number is printed as it is. With it, 1234 is padded to 000001234 and cut
// into groups of three, giving 000.001.234 where the separator of the default locale is a dot. A
// longer number would keep just its last nine digits.
QString NumeroMascara(const TNFe& n, bool formatar)
{
    if (!formatar) return QString::number(n.Ide.nNF);
    const QString d = QString::number(n.Ide.nNF).rightJustified(9, QLatin1Char('0')).right(9);
    const QString sep = QLocale().groupSeparator();
    return d.left(3) + sep + d.mid(3, 3) + sep + d.mid(6);
}

// Joins the address in one line, such as "Rua A, 10, Centro, Recife/ PE". A number of "0" counts
// as no number and is left out, as are an empty complement and an empty district; city and state
// are added without a test.
QString Endereco(const TEndereco& e)
{
    QString r = e.xLgr;
    if (e.nro != QLatin1String("0")) r += QStringLiteral(", ") + e.nro;
    if (!e.xCpl.isEmpty()) r += QStringLiteral(", ") + e.xCpl;
    if (!e.xBairro.isEmpty()) r += QStringLiteral(", ") + e.xBairro;
    return r + QStringLiteral(", ") + e.xMun + QStringLiteral("/ ") + e.UF;
}

// Blocos comuns aos dois leiautes.
struct TBlocos {
    // D and N are references, so the settings and the note must outlive this object. The struct is
    // filled by position (D, N, W) in both Preparar methods; changing the order of the fields
    // means changing those two places.
    TDoxNFeDANFeRL& D;
    TNFe& N;
    // Usable width of the page in pixels; every block measures its columns and right edges from
    // it.
    double W;

    // Chave: um código de barras para chave só de dígitos, dois de 22 quando há letras.
    TBandaDFe Chave(const QString& titulo, bool barraTitulo) const
    {
        // The key without its prefix. The barcodes take this bare text, while the printed line
        // takes the version from FormatarChaveAcesso.
        const QString chave = RetirarPrefixoChave(N.infNFe.ID);
        TPilhaDFe b(QStringLiteral("rlb01_Chave"), W);
        if (barraTitulo) {
            // The bar is 18 high and is drawn on Banda, so y is set to 20 by hand to leave 2
            // pixels below it.
            b.Banda.Retangulo(0, 0, W, 18, 0, Qt::black);
            TObjetoRelatorio& t = b.Banda.Texto(QStringLiteral("RLLabelChave"), 0, 0, W, 18, titulo, Fonte(kTimes, 11, true),
                TAlinhamento::Centro);
            t.Cor = Qt::white;
            b.y = 20;
        } else {
            b.Memo(QStringLiteral("RLLabel17"), titulo, Fonte(kTimes, 12, true));
            b.Memo(QStringLiteral("RLLabelChave"), QStringLiteral("CHAVE DE ACESSO"), Fonte(kTimes, 8, true));
        }
        b.Memo(QStringLiteral("RLlChave"), FormatarChaveAcesso(chave), Fonte(kTimes, 9, true));
        // The bar module is at most 0.3 mm and shrinks on narrow paper: 277 modules of 0.3 need
        // 83.1 mm, and with 72 mm available the module falls to about 0.26. Both the single and
        // the split barcode use this value.
        const double modulo = std::min(0.3, PxParaMm(W - 10) / 277.0);
        if (TemSoDigitos(chave)) {
            b.Banda.CodigoBarras(QStringLiteral("RLBarcode1"), 5, b.y + 2, W - 10, 40, chave, modulo);
            // 2 above, 40 of bars and 2 below.
            b.y += 44;
        } else {
            // The first 22 characters go in the upper code and the next 22 in the lower one, so a
            // reader needs both, in this order, to rebuild a key of 44.
            b.Banda.CodigoBarras(QStringLiteral("RLBarcode1"), 5, b.y + 2, W - 10, 36, chave.left(22), modulo);
            b.Banda.CodigoBarras(QStringLiteral("RLBarcode2"), 5, b.y + 42, W - 10, 36, chave.mid(22, 22), modulo);
            // The second code starts at 42 and is 36 high, so it ends at 78; 80 leaves 2 free.
            b.y += 80;
        }
        b.y += 4;
        // This caption stays for the other emission types and for any status not listed below.
        QString legenda = QStringLiteral("Protocolo de Autorização:");
        // The status of the authorization refines the caption just for these two emission types:
        // 100 is authorized, 101, 151 and 155 are cancelled and 110 is denied.
        if (N.Ide.tpEmis == TDoxTipoEmissao::teNormal || N.Ide.tpEmis == TDoxTipoEmissao::teSCAN) {
            const int c = N.procNFe.cStat;
            if (c == 100) legenda = QStringLiteral("Protocolo de Autorização");
            else if (c == 101 || c == 151 || c == 155) legenda = QStringLiteral("Protocolo de Homologação de Cancelamento");
            else if (c == 110) legenda = QStringLiteral("Protocolo de Denegação de Uso");
        }
        b.Memo(QStringLiteral("RLlDescricao"), legenda, Fonte(kTimes, 8, true));
        b.y += 2;
        // A protocol given in the settings wins over the one in the note. The trim serves the test
        // alone, so a text of blanks falls back to the note's number and receipt time, while a
        // filled one is printed with its own blanks.
        const QString protocolo = !D.Protocolo.trimmed().isEmpty()
                                      ? D.Protocolo
                                      : N.procNFe.nProt + QLatin1Char(' ') + FormatarDataHora(N.procNFe.dhRecbto);
        b.Memo(QStringLiteral("RLlProtocolo"), protocolo, Fonte(kTimes, 9));
        b.Espaco(2);
        return b.Banda;
    }

    // Each "\n" starts a new line inside a single Memo, so name, address and tax numbers flow
    // together and the band needs no position for each of them.
    QString LinhasEmitente() const
    {
        return D.ObterNomeEmitente(N.Emit.xNome, N.Emit.xFant) + QLatin1Char('\n') + Endereco(N.Emit.EnderEmit) + QLatin1Char('\n') +
               QStringLiteral("CNPJ: ") + FormatarCNPJouCPF(N.Emit.CNPJCPF) + QStringLiteral(" IE: ") + N.Emit.IE;
    }

    // Dados do documento: tipo de emissão, entrada/saída, número e emissão.
    void DadosDocumento(TPilhaDFe& b, double x) const
    {
        const bool fs = N.Ide.tpEmis == TDoxTipoEmissao::teContingencia || N.Ide.tpEmis == TDoxTipoEmissao::teFSDA;
        // x is where the block starts: 0 in the strip, and the right side of the logo in the 110
        // mm label. The block always runs to the right edge W.
        const double w = W - x;
        b.Memo(QStringLiteral("RLlTipoEmissao"), fs ? QStringLiteral("CONTINGENCIA FS-DA") : QStringLiteral("EMISSÃO NORMAL"),
            Fonte(kTimes, 11, true), TAlinhamento::Centro, Qt::black, x, w);
        // The text ends at W - 24, which leaves 4 pixels before the small box that starts at W -
        // 20.
        b.Banda.Texto(QString(), x, b.y, w - 24, 14, QStringLiteral("0 - ENTRADA / 1 - SAÍDA"), Fonte(kTimes, 8));
        b.Banda.Retangulo(W - 20, b.y, 16, 14, 0.5);
        b.Banda.Texto(QStringLiteral("RLlEntradaSaida"), W - 20, b.y, 16, 14, TipoNFeToStr(N.Ide.tpNF), Fonte(kTimes, 9, true),
            TAlinhamento::Centro);
        // Box and caption were drawn on Banda at the same y; this single step passes both, 14 of
        // height plus 2.
        b.y += 16;
        b.Memo(QStringLiteral("lblNumero"),
            QStringLiteral("Número: ") + NumeroMascara(N, D.FormatarNumeroDocumento) + QStringLiteral(" - Série: ") +
                QString::number(N.Ide.serie).rightJustified(3, QLatin1Char('0')),
            Fonte(kTimes, 9, true), TAlinhamento::Esquerda, Qt::black, x, w);
        b.Memo(QStringLiteral("RLlEmissao"), QStringLiteral("Emissão: ") + FormatarDataHora(N.Ide.dEmi), Fonte(kTimes, 9),
            TAlinhamento::Esquerda, Qt::black, x, w);
    }

    // Mensagem do destinatário: a última regra que se aplica é a impressa.
    QString MensagemDestinatario() const
    {
        // The order of the tests is the priority, from weakest to strongest. A note in the test
        // environment with status 101 reads as cancelled, and the same note issued as FS-DA reads
        // as contingency. Moving a test changes which message wins. With no match the text is
        // empty.
        QString m;
        if (N.Ide.tpAmb == TDoxTipoAmbiente::taHomologacao) m = QStringLiteral("HOMOLOGAÇÂO - SEM VALOR FISCAL");
        const int c = N.procNFe.cStat;
        // Zero means there is no status to judge, so D.Cancelada() also counts just when a status
        // is present.
        if (c > 0) {
            if (D.Cancelada() || c == 101 || c == 151 || c == 155) m = QStringLiteral("NF-e CANCELADA");
            if (c == 110) m = QStringLiteral("NF-e DENEGADA");
            // Any other status prints the reason that came with it, replacing even a cancellation
            // text set through D.Cancelada() above.
            if (c != 100 && c != 101 && c != 110 && c != 151 && c != 155) m = N.procNFe.xMotivo;
        }
        if (N.Ide.tpEmis == TDoxTipoEmissao::teContingencia || N.Ide.tpEmis == TDoxTipoEmissao::teFSDA)
            m = QStringLiteral("DANFE em Contingencia - impresso em decorrencia de problemas tecnicos");
        return m;
    }

    QString LinhasDestinatario() const
    {
        return N.Dest.xNome + QLatin1Char('\n') + Endereco(N.Dest.EnderDest) + QLatin1Char('\n') + QStringLiteral("CPF/CNPJ: ") +
               FormatarCNPJouCPF(N.Dest.CNPJCPF) + QStringLiteral(" IE: ") + N.Dest.IE;
    }
};

QString TituloNumero(const TNFe& n, bool formatar)
{
    return QStringLiteral("NF-e: ") + NumeroMascara(n, formatar);
}

} // namespace

TRelatorioPreparado TfrlDANFeRLSimplificado::Preparar()
{
    TDoxNFeDANFeRL& d = DANFE;
    TNFe& n = NFe;
    QuantidadeItens = n.Det.Count();
    TPaginasDFe pg(90, 500, d.MargemEsquerda(), d.MargemDireita(), d.MargemSuperior(), d.MargemInferior(), true);
    const double W = pg.LarguraUtil();
    TBlocos blocos{d, n, W};
    // The label variant shares the key, issuer, document, recipient and additional information
    // bands, but skips items, invoice, instalments and taxes; of the amounts it prints just the
    // note total.
    const bool etiqueta = d.Etiqueta;
    const TFonteRelatorio t8 = Fonte(kTimes, 8), t8b = Fonte(kTimes, 8, true), t9 = Fonte(kTimes, 9), a7 = Fonte(QStringLiteral("Arial"), 7);
    const TICMSTot& tot = n.Total.ICMSTot;

    pg.Adiciona(blocos.Chave(etiqueta ? QStringLiteral("DANFE Simplificado - Etiqueta") : QStringLiteral("DANFE Simplificado da NF-e"), false));
    {
        TPilhaDFe b(QStringLiteral("RLb02_Emitente"), W);
        b.Banda.Linha(0, 0, W, 0, 0.5);
        b.y = 3;
        QImage logo;
        // The logo may be a file path or the image bytes held as text. When nothing loads, y stays
        // at 3 and the issuer text takes the place of the picture.
        if (TDFeReportFortes::CarregarLogo(logo, d.Logo())) {
            const double h = d.ExpandeLogoMarca() ? 108 : 60;
            b.Banda.Imagem(QStringLiteral("RLiLogo"), 2, b.y, W - 4, h, logo);
            b.y += h + 3;
        }
        b.Memo(QStringLiteral("RLmEmitente"), blocos.LinhasEmitente(), t9);
        b.Espaco(2);
        pg.Adiciona(b.Banda);
    }
    {
        TPilhaDFe b(QStringLiteral("RLb03_DadosGerais"), W);
        b.Banda.Linha(0, 0, W, 0, 0.5);
        // Leaves room below the rule drawn at the top of the band; the same step opens most bands
        // here.
        b.y = 2;
        blocos.DadosDocumento(b, 0);
        b.Espaco(2);
        pg.Adiciona(b.Banda);
    }
    {
        TPilhaDFe b(QStringLiteral("RLb04_Destinatario"), W);
        b.Banda.Linha(0, 0, W, 0, 0.5);
        b.y = 2;
        b.Memo(QStringLiteral("RLLabelDestinatario"), QStringLiteral("DESTINATÁRIO"), t8b);
        b.Memo(QStringLiteral("RLlMsgTipoEmissao"), blocos.MensagemDestinatario(), Fonte(kTimes, 9, true));
        b.Memo(QStringLiteral("RLmDestinatario"), blocos.LinhasDestinatario(), t9, TAlinhamento::Esquerda);
        b.Espaco(2);
        pg.Adiciona(b.Banda);
    }
    if (!etiqueta) {
        // CRT 1 and 4 use the CSOSN code and the others the CST. The flag picks both the column
        // heading and the value of each item, so the two must keep using the same one.
        const bool sn = n.Emit.CRT == TCRT::crt1 || n.Emit.CRT == TCRT::crt4;
        // Width of the product code column, never under 20 pixels. The description starts 2 pixels
        // after it, at 26 + cod + 2, and so has W - cod - 28 left.
        const double cod = std::max(20, d.LarguraCodProd);
        TBandaDFe cab(QStringLiteral("rlb05a_Cab_Itens"), W, 30);
        cab.Linha(0, 0, W, 0, 0.5);
        cab.Texto(QString(), 0, 2, 24, 12, QStringLiteral("Item"), t8b);
        cab.Texto(QString(), 26, 2, cod, 12, QStringLiteral("Codigo"), t8b);
        cab.Texto(QString(), 26 + cod + 2, 2, W - cod - 28, 12, QStringLiteral("Descrição do Produto"), t8b);
        const QStringList titulos{QStringLiteral("Cfop"), sn ? QStringLiteral("Csosn/Cst") : QStringLiteral("Cst"), QStringLiteral("Qtd"),
            QStringLiteral("Und"), QStringLiteral("V.Unit. (R$)"), QStringLiteral("V.Item (R$)")};
        // Fractions of W for the six columns; they add up to 1. Headings and item values both use
        // them, which keeps the columns aligned, so a change here must preserve the sum.
        const double ws[6] = {0.12, 0.16, 0.14, 0.1, 0.24, 0.24};
        double x = 0;
        for (int c = 0; c < 6; ++c) {
            // o título que não cabe na coluna ("Csosn/Cst") desce de fonte
            const TTextoNaCelula t = EncaixarNaCelula(titulos[c], t8b, x, W * ws[c], 0, PisoFonteItemDANFe);
            cab.Texto(c == 1 ? QStringLiteral("rlCST") : QString(), t.X, 15, t.Largura, 12, t.Texto, t.Fonte,
                c >= 4 ? TAlinhamento::Direita : TAlinhamento::Esquerda);
            x += W * ws[c];
        }
        cab.Linha(0, 29, W, 29, 0.5);
        pg.Adiciona(cab);
        // Each item becomes two bands, one with sequence, code and description and one with the
        // six values, added one after the other.
        for (int i = 0; i < n.Det.Count(); ++i) {
            const TDetCollectionItem& det = n.Det[i];
            const TProd& p = det.Prod;
            QString descricao = p.xProd;
            const QString adicional = d.ObterDescricaoAdicionalProduto(n, i);
            // The additional text of the product goes in the same Memo as the name, after a blank
            // line, so it wraps in the description column.
            if (!adicional.isEmpty()) descricao += QStringLiteral("\r\n\r\n InfAd: ") + adicional;
            TBandaDFe l1(QStringLiteral("rlb05b_Desc_Itens"), W, 0);
            l1.Texto(QStringLiteral("rlmProdutoItem"), 0, 1, 24, 12, QString::number(i + 1).rightJustified(3, QLatin1Char('0')), t8);
            // código, valores e títulos saem inteiros nas suas colunas (ver EncaixarNaCelula)
            const TTextoNaCelula codigo = EncaixarNaCelula(d.ObterCodigoProduto(p.cEAN, p.cProd), t8, 26, cod, 0, PisoFonteItemDANFe);
            // The code wraps in its column, so its height is measured with the font and width that
            // EncaixarNaCelula chose; 12 is the least, for a single line.
            l1.Texto(QStringLiteral("rlmProdutoCodigo"), codigo.X, 1, codigo.Largura,
                  std::max(12.0, AlturaTextoPx(codigo.Texto, codigo.Fonte, codigo.Largura)), codigo.Texto, codigo.Fonte)
                .Quebra = true;
            l1.Memo(QStringLiteral("rlmProdutoDescricao"), 26 + cod + 2, 1, W - cod - 28, descricao, t8);
            pg.Adiciona(l1);
            const TICMS& icms = det.Imposto.ICMS;
            // The origin digit comes first: origin 0 with CSOSN 102 gives 0102, and with CST 00
            // gives 000.
            const QString cst = OrigemMercadoriaToStr(icms.orig) + (sn ? CSOSNIcmsToStr(icms.CSOSN) : CSTIcmsToStr(icms.CST));
            const QString valores[6] = {p.CFOP, cst, d.FormatarQuantidade(p.qCom.ParaDouble()), p.uCom,
                d.FormatarValorUnitario(p.vUnCom), FormatarMoeda(p.vProd)};
            const QString nomes[6] = {QStringLiteral("rlmProdutoCFOP"), QStringLiteral("rlmProdutoCST"), QStringLiteral("rlmProdutoQTDE"),
                QStringLiteral("rlmProdutoUnidade"), QStringLiteral("rlmProdutoValor"), QStringLiteral("rlmProdutoTotal")};
            TTextoNaCelula celulas[6];
            // The cells are fitted and measured before the band exists, because its height depends
            // on the tallest one. If one value needs 26 and the others 13, all six get 26 and the
            // rule below them is drawn at 27.
            double xx = 0, altura = 13;
            for (int c = 0; c < 6; ++c) {
                celulas[c] = EncaixarNaCelula(valores[c], t8, xx, W * ws[c], 0, PisoFonteItemDANFe);
                altura = std::max(altura, AlturaTextoPx(celulas[c].Texto, celulas[c].Fonte, celulas[c].Largura));
                xx += W * ws[c];
            }
            TBandaDFe l2(QStringLiteral("rlb05b_Desc_Itens_Cont"), W, altura + 1);
            for (int c = 0; c < 6; ++c)
                l2.Texto(nomes[c], celulas[c].X, 0, celulas[c].Largura, altura, celulas[c].Texto, celulas[c].Fonte,
                      c >= 2 && c != 3 ? TAlinhamento::Direita : TAlinhamento::Esquerda)
                    .Quebra = true;
            l2.Linha(0, altura + 1, W, altura + 1, 0.5);
            pg.Adiciona(l2);
        }
        TPilhaDFe t(QStringLiteral("rlb06a_Totais"), W);
        t.Par(QStringLiteral("rlmPagDesc1"), QStringLiteral("Qtde Total de Itens"), QStringLiteral("rlmPagValor1"),
            QString::number(n.Det.Count()), t9, t9, W / 2);
        t.Par(QStringLiteral("rlmPagDesc2"), QStringLiteral("Desconto"), QStringLiteral("rlmPagValor2"), FormatarMoeda(tot.vDesc), t9, t9, W / 2);
        t.Par(QStringLiteral("rlmPagDesc3"), QStringLiteral("Valor Total"), QStringLiteral("rlmPagValor3"), FormatarMoeda(tot.vNF), t9, t9, W / 2);
        t.Traco(4, 0.5);
        pg.Adiciona(t.Banda);

        // fatura
        const TFat& fat = n.Cobr.Fat;
        bool mostra = d.ExibeCampoFatura;
        QString pagamento;
        // From version 4.0, or with the version unset (0), the invoice band needs an invoice
        // number. Below that, indPag decides: cash and term payments are shown even without a
        // number, and other kinds need one. ExibeCampoFatura turned off hides the band in every
        // case.
        if (n.infNFe.Versao >= 4.0 || n.infNFe.Versao == 0) {
            pagamento = QStringLiteral("Fatura");
            mostra = mostra && !fat.nFat.trimmed().isEmpty();
        } else {
            switch (n.Ide.indPag) {
            case TpcnIndicadorPagamento::ipVista: pagamento = QStringLiteral("PAGAMENTO A VISTA"); break;
            case TpcnIndicadorPagamento::ipPrazo: pagamento = QStringLiteral("PAGAMENTO A PRAZO"); break;
            default:
                pagamento = QStringLiteral("OUTROS");
                mostra = mostra && !fat.nFat.trimmed().isEmpty();
            }
        }
        if (mostra) {
            // Without a number just the payment column is filled. The other four keep their places
            // with empty captions and values, so the first column does not move.
            const bool comNumero = !fat.nFat.trimmed().isEmpty();
            TBandaDFe b(QStringLiteral("rlbFaturaReal"), W, 37);
            b.Texto(QString(), 0, 0, W, 10, QStringLiteral("FATURA"), Fonte(QStringLiteral("Arial"), 7, true));
            const QString legendas[5] = {QStringLiteral("PAGAMENTO"), comNumero ? QStringLiteral("NÚMERO") : QString(),
                comNumero ? QStringLiteral("Valor") : QString(), comNumero ? QStringLiteral("Desconto") : QString(),
                comNumero ? QStringLiteral("Valor Liquido") : QString()};
            const QString valores[5] = {pagamento, comNumero ? fat.nFat : QString(), comNumero ? FormatarMoeda(fat.vOrig) : QString(),
                comNumero ? FormatarMoeda(fat.vDesc) : QString(), comNumero ? FormatarMoeda(fat.vLiq) : QString()};
            const QString nomes[5] = {QStringLiteral("RlbDadoPagamento"), QStringLiteral("RlbDadoNumero"), QStringLiteral("RlbDadoValorOriginal"),
                QStringLiteral("RlbDadoValorDesconto"), QStringLiteral("RlbDadoValorLiquido")};
            // Five columns of equal width W / 5, with captions at 11 and values at 22, both above
            // the closing rule at 36.
            for (int c = 0; c < 5; ++c) {
                b.Texto(QString(), c * W / 5, 11, W / 5, 10, legendas[c], a7);
                b.Texto(nomes[c], c * W / 5, 22, W / 5, 12, valores[c], a7);
            }
            b.Linha(0, 36, W, 36, 0.5);
            pg.Adiciona(b);
        }
        // duplicatas: até 15, uma por linha
        if (n.Cobr.Dup.Count() > 0 && d.ExibeCampoDuplicata) {
            const int usados = std::min(15, n.Cobr.Dup.Count());
            TBandaDFe b(QStringLiteral("rlbFatura"), W, 28.0 * usados);
            b.Texto(QString(), 0, 0, W, 10, QStringLiteral("DUPLICATAS"), Fonte(QStringLiteral("Arial"), 7, true));
            b.Texto(QString(), 0, 11, W / 3, 10, QStringLiteral("Nº DUPLICATA"), a7);
            b.Texto(QString(), W / 3, 11, W / 3, 10, QStringLiteral("VENC."), a7);
            b.Texto(QString(), 2 * W / 3, 11, W / 3, 10, QStringLiteral("VALOR"), a7, TAlinhamento::Direita);
            for (int i = 0; i < usados; ++i) {
                const TDupCollectionItem& dp = n.Cobr.Dup[i];
                // The object names count from 1, so the first row has rllFatNum1, rllFatData1 and
                // rllFatValor1.
                const QString k = QString::number(i + 1);
                // Rows start at 22, under the title and the headings, and advance 13 each: the
                // third one is at 48.
                b.Texto(QStringLiteral("rllFatNum") + k, 0, 22 + i * 13, W / 3, 12, dp.nDup, a7);
                b.Texto(QStringLiteral("rllFatData") + k, W / 3, 22 + i * 13, W / 3, 12, FormatarData(dp.dVenc), a7);
                b.Texto(QStringLiteral("rllFatValor") + k, 2 * W / 3, 22 + i * 13, W / 3, 12, FormatarMoeda(dp.vDup), a7,
                    TAlinhamento::Direita);
            }
            b.Altura = 28.0 * usados;
            pg.Adiciona(b);
        }
        TPilhaDFe t2(QStringLiteral("rlb06b_Tributos"), W);
        t2.Banda.Linha(0, 0, W, 0, 0.5);
        t2.y = 2;
        // The test avoids a division by zero when the note has no value, and the share is then 0.
        // Taxes of 31.20 in a note of 120.00 give 26.
        const double pct = tot.vNF > Currency() ? tot.vTotTrib.ParaDouble() / tot.vNF.ParaDouble() * 100 : 0;
        t2.Memo(QStringLiteral("rllTributos"), QStringLiteral("Valor aprox. dos tributos: ") + FormatarMoeda(tot.vTotTrib) +
                                                   QStringLiteral("(") + FormatarMoeda(pct) + QStringLiteral("%)(Fonte: IBPT)"),
            t8);
        pg.Adiciona(t2.Banda);
    } else {
        TPilhaDFe t(QStringLiteral("rlb06a_Totais_Etiqueta"), W);
        t.Banda.Linha(0, 0, W, 0, 0.5);
        t.y = 2;
        t.Par(QStringLiteral("RLLabelTotalEtiqueta"), QStringLiteral("VALOR TOTAL DA NOTA FISCAL:"), QStringLiteral("rllValorTotalNotaFiscal"),
            FormatarMoeda(tot.vNF), Fonte(kTimes, 9, true), Fonte(kTimes, 9, true), W / 3);
        pg.Adiciona(t.Banda);
    }
    {
        TPilhaDFe b(QStringLiteral("RLBand1"), W);
        b.Banda.Linha(0, 0, W, 0, 0.5);
        b.y = 2;
        // The heading is printed even when there is no additional information.
        QString texto = QStringLiteral("Informações Adicionais:");
        QString infCpl = n.InfAdic.infCpl.trimmed();
        if (!infCpl.isEmpty()) {
            // The configured mark, for example ";", becomes a line break. The test for an empty
            // mark matters because QString::replace with an empty search text would insert a break
            // around each character.
            if (!d.QuebraDeLinha().isEmpty()) infCpl.replace(d.QuebraDeLinha(), QStringLiteral("\r\n"));
            texto += QStringLiteral("\r\n") + infCpl;
        }
        b.Memo(QStringLiteral("rlmDadosAdicionais"), texto, t8, TAlinhamento::Esquerda);
        b.Espaco(2);
        if (!etiqueta) b.Traco(2, 0.5);
        pg.Adiciona(b.Banda);
    }
    // The title carries the same number as the document block, masked or not by the same setting.
    return pg.Finaliza(TituloNumero(n, d.FormatarNumeroDocumento));
}

TRelatorioPreparado TfrlDANFeRLEtiqueta::Preparar()
{
    TDoxNFeDANFeRL& d = DANFE;
    TNFe& n = NFe;
    // This layout works on a 110 wide page and opens with the issuer and document data; the key
    // block follows, now with its title in a black bar.
    TPaginasDFe pg(110, 160, d.MargemEsquerda(), d.MargemDireita(), d.MargemSuperior(), d.MargemInferior(), true);
    const double W = pg.LarguraUtil();
    TBlocos blocos{d, n, W};
    // Draws a section title as white text over a black bar at the current y and steps 20 down, 18
    // of bar and 2 of gap. It changes the stack it receives, so whatever comes next is placed
    // below the bar.
    auto barra = [&](TPilhaDFe& b, const QString& nome, const QString& texto, double x, double w) {
        b.Banda.Retangulo(x, b.y, w, 18, 0, Qt::black);
        TObjetoRelatorio& t = b.Banda.Texto(nome, x, b.y, w, 18, texto, Fonte(kTimes, 11, true), TAlinhamento::Centro);
        t.Cor = Qt::white;
        b.y += 20;
    };
    {
        TPilhaDFe b(QStringLiteral("RLb02_Emitente"), W);
        b.Banda.Linha(0, 0, W, 0, 0.5);
        b.y = 3;
        QImage logo;
        // Left edge of the title bar and document data: 5 without a logo, otherwise 4 pixels past
        // the logo. A logo at left 5 and 90 wide moves it to 99, and the column then has W - 99.
        double x = 5;
        const bool temLogo = TDFeReportFortes::CarregarLogo(logo, d.Logo());
        if (temLogo) {
            // Sizes not set, or zero and below, fall back to 70 high and 90 wide.
            TImagemLogo caixa{3, 5, double(d.TamanhoLogoHeight > 0 ? d.TamanhoLogoHeight : 70),
                double(d.TamanhoLogoWidth > 0 ? d.TamanhoLogoWidth : 90), false, false};
            // Must run before the image is drawn and x is computed, since it may change the box.
            // One position or size of 1 or more in the configuration replaces all four together,
            // so the configuration has to describe the whole box.
            TDFeReportFortes::AjustarLogo(caixa, d.ExpandeLogoMarcaConfig());
            b.Banda.Imagem(QStringLiteral("RLiLogo"), caixa.Esquerda, caixa.Topo, caixa.Largura, caixa.Altura, logo);
            x = caixa.Esquerda + caixa.Largura + 4;
        }
        barra(b, QStringLiteral("RLLabel17"), d.Etiqueta ? QStringLiteral("DANFE Etiqueta") : QStringLiteral("DANFE Simplificada"), x, W - x);
        blocos.DadosDocumento(b, x);
        // The issuer text spans the full width again, so with a logo it starts no higher than 80,
        // even when the data beside the logo took less. A logo from 3 with 70 of height ends at
        // 73.
        if (temLogo) b.y = std::max(b.y, 80.0);
        b.Memo(QStringLiteral("RLmEmitente"), blocos.LinhasEmitente(), Fonte(kTimes, 9), TAlinhamento::Esquerda, Qt::black, 5, W - 10);
        b.Espaco(2);
        pg.Adiciona(b.Banda);
    }
    pg.Adiciona(blocos.Chave(QStringLiteral("Chave de Acesso para Consulta"), true));
    {
        TPilhaDFe b(QStringLiteral("RLb04_Destinatario"), W);
        b.Banda.Linha(0, 0, W, 0, 0.5);
        b.y = 2;
        barra(b, QStringLiteral("RLLabelDestinatario"), QStringLiteral("Destinatário"), 0, W);
        b.Memo(QStringLiteral("RLlMsgTipoEmissao"), blocos.MensagemDestinatario(), Fonte(kTimes, 9, true));
        b.Memo(QStringLiteral("RLmDestinatario"), blocos.LinhasDestinatario(), Fonte(kTimes, 9), TAlinhamento::Esquerda);
        b.Espaco(2);
        pg.Adiciona(b.Banda);
    }
    {
        TPilhaDFe b(QStringLiteral("RLBand1"), W);
        b.Banda.Linha(0, 0, W, 0, 0.5);
        b.y = 2;
        barra(b, QStringLiteral("RLLabelDadosAdicionais"), QStringLiteral("Dados Adicionais"), 0, W);
        b.Memo(QStringLiteral("rlmDadosAdicionais"), QStringLiteral("Informações Adicionais:\r\n") + n.InfAdic.infCpl, Fonte(kTimes, 8),
            TAlinhamento::Esquerda);
        b.Memo(QStringLiteral("RLLabelPonto"), QStringLiteral("."), Fonte(kTimes, 8), TAlinhamento::Esquerda);
        b.Traco(2, 0.5);
        pg.Adiciona(b.Banda);
    }
    return pg.Finaliza(TituloNumero(n, d.FormatarNumeroDocumento));
}
