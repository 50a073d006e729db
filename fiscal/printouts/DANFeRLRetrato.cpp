/*
 * Lays out the DANFE of an NF-e on portrait A4 pages and also builds the numeric contingency key
 * from the note's data. Preparar turns the note and the print options into bands through small
 * local lambdas, and hands them to the paginator held by the TMontagem helper. Two page callbacks,
 * set before the first page is opened, place what belongs to the start and the foot of a page,
 * while the item loop just adds rows. DividirDadosAdicionais cuts the complementary text into the
 * part that fits on page 1 and a remainder printed after the items. The callbacks and lambdas
 * share Preparar's local variables by reference, so the report has to be finished before that
 * method returns.
 */
#include "fiscal/printouts/DANFeRLRetrato.h"

#include "fiscal/printouts/DANFeRLComum.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/RelatorioDFe.h"
#include "platform/DocumentosBR.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const QString kPortal = QStringLiteral("www.nfe.fazenda.gov.br/portal");

class TMontagem : public TMontagemDANFe {
public:
    // The sheet is 210 by 297 mm, and 742 is the same width on which Preparar lays out its
    // columns, whose last edge is 742 before m.X converts it. The form and the note are kept as
    // references, so the object must not outlive them; Preparar holds it as a local.
    TMontagem(TfrlDANFeRL& form, TDoxNFeDANFeRL& d, TNFe& n) : TMontagemDANFe(d, 210, 297, 742), F(form), N(n) {}

    TfrlDANFeRL& F;
    TNFe& N;
};

QString MascaraDoc(const QString& doc)
{
    return FormatarCNPJouCPF(doc);
}

// Pads the series to at least three digits: 1 becomes "SÉRIE 001". rightJustified does not
// truncate by default, so a longer series is kept whole.
QString Serie(const TNFe& n)
{
    return QStringLiteral("SÉRIE ") + QString::number(n.Ide.serie).rightJustified(3, QLatin1Char('0'));
}

} // namespace

// Concatenates fixed-width fields and appends a modulo 11 check digit: state (2), emission type,
// recipient document (14), total in cents (14), ICMS flag, ST flag and day of issue (2). The order
// and the zero padding are part of the key, and the check digit is computed over exactly this
// string, so no field may change width or place.
QString GerarChaveContingencia(const TNFe& nfe)
{
    QString doc = SomenteDigitos(nfe.Dest.CNPJCPF);
    // A foreign recipient has no CNPJ or CPF to encode, so the document is emptied and its field
    // becomes fourteen zeros.
    if (!nfe.Dest.idEstrangeiro.isEmpty()) doc.clear();
    QString r = QString::number(nfe.Ide.cUF).rightJustified(2, QLatin1Char('0'));
    r += TipoEmissaoToStr(nfe.Ide.tpEmis);
    // An 11-digit CPF gains three leading zeros; right(14) keeps the field at 14 characters even
    // if the source has more digits.
    r += doc.rightJustified(14, QLatin1Char('0')).right(14);
    // The total goes in as whole cents: 1234.56 gives 123456 and then "00000000123456". Rounding
    // matters because the product in double can land just below the integer, and plain truncation
    // would then lose a cent.
    r += QString::number(std::llround(nfe.Total.ICMSTot.vNF.ParaDouble() * 100)).rightJustified(14, QLatin1Char('0'));
    // The flag is "1" when the note has an ICMS amount above zero and "2" otherwise; the next line
    // does the same for the ICMS ST amount.
    r += nfe.Total.ICMSTot.vICMS > Currency() ? QStringLiteral("1") : QStringLiteral("2");
    r += nfe.Total.ICMSTot.vST > Currency() ? QStringLiteral("1") : QStringLiteral("2");
    r += QString::number(nfe.Ide.dEmi.date().day()).rightJustified(2, QLatin1Char('0'));
    const int dv = DigitoModulo11(r, 9);
    // A negative result from the check digit routine is written as 0, so that a minus sign never
    // enters the key.
    return r + QString::number(dv < 0 ? 0 : dv);
}

// Returns the whole text in cabe when it fits the box, and otherwise looks for the longest prefix
// ending before a blank or line break that still fits. Words are not split. With "AA BB CC" the
// cuts are at 2 and 5; if "AA BB" fits and the full text does not, cabe gets "AA BB" and resto
// gets "CC".
void TfrlDANFeRLRetrato::DividirDadosAdicionais(const QString& textoOriginal, const TFonteRelatorio& fonte,
    double largura, double altura, QString& cabe, QString& resto)
{
    const QString texto = textoOriginal;  // cabe pode ser o próprio texto de entrada
    cabe = texto;
    resto.clear();
    if (TextoCabe(texto, fonte, largura, altura)) return;
    // posições de corte: cada branco, CR ou LF; cabe o maior pedaço antes de um corte
    QList<int> cortes;
    for (int i = 0; i < texto.size(); ++i)
        if (texto.at(i) == QLatin1Char(' ') || texto.at(i) == QLatin1Char('\r') || texto.at(i) == QLatin1Char('\n'))
            cortes << i;
    // Binary search over the cut positions, which are in ascending order. It relies on a longer
    // prefix never needing less room than a shorter one, and it keeps the number of text
    // measurements small on long texts. melhor holds the last cut known to fit, and stays -1 if
    // none did.
    int ini = 0, fim = int(cortes.size()) - 1, melhor = -1;
    while (ini <= fim) {
        const int meio = (ini + fim) / 2;
        if (TextoCabe(texto.left(cortes[meio]), fonte, largura, altura)) {
            // This prefix fits, so it is remembered and the search moves on to longer ones; in the
            // other branch the search moves to shorter ones.
            melhor = meio;
            ini = meio + 1;
        } else {
            fim = meio - 1;
        }
    }
    // Reached when even the first piece is too tall, and also when the text has no blank or line
    // break at all, since the loop then does not run.
    if (melhor < 0) {
        // sem corte possível: tudo vai para a continuação
        cabe.clear();
        resto = texto;
        return;
    }
    cabe = texto.left(cortes[melhor]);
    // The +1 drops the blank or line break at the cut, so the continuation does not begin with the
    // separator.
    resto = texto.mid(cortes[melhor] + 1);
}

// Works in a strict order: read the situation of the note, split the additional data, define the
// columns, build the footer bands, install the page callbacks, open page 1, add the items and then
// the continuation. The footer heights must be known before page 1 opens, because that is when
// their space is reserved.
TRelatorioPreparado TfrlDANFeRLRetrato::Preparar()
{
    TMontagem m(*this, DANFE, NFe);
    TDoxNFeDANFeRL& d = DANFE;
    TNFe& n = NFe;
    const double W = m.W;
    const double L = m.Linha;
    // Must be set before the first page opens, because the barras lambda reads it to decide
    // whether a page gets the item header.
    QuantidadeItens = n.Det.Count();
    const QString chave = RetirarPrefixoChave(n.infNFe.ID);
    // When this is set, the frames, rules and captions drawn directly in this method are left out
    // and the values are still placed. Any new line or caption drawn straight on a band needs the
    // same test; Caixa and TituloSecao are called without it.
    const bool continuo = m.Continuo;

    // ---- marcas de situação, protocolo, portal e contingência ----
    TSituacaoDANFe sit = SituacaoDANFe(d, n);
    // These names are references into sit, and the lambdas below capture them by reference, so sit
    // has to stay alive until the report is finished.
    const QString& xMotivo = sit.XMotivo;
    const bool mostraXMotivo = sit.MostraXMotivo, mostraProtocolo = sit.MostraProtocolo, barra = sit.Barra;
    const QString &textoBarra = sit.TextoBarra, &homologacao = sit.Homologacao;
    const QString &legendaProtocolo = sit.LegendaProtocolo, &protocolo = sit.Protocolo;
    const bool portal1 = sit.Portal1, portal2 = sit.Portal2, portal3 = sit.Portal3, barrasFS = sit.BarrasFS;
    const QString &chaveFS = sit.ChaveFS, &textoContingencia = sit.TextoContingencia, &linhaContingencia = sit.LinhaContingencia;

    // ---- dados adicionais e continuação ----
    const double larguraInfo = W * 0.68 - 4;
    QString dadosAdicionais = d.ObterDadosAdicionais(n), continuacao;
    // The same variable is both the input and the part that fits. With automatic expansion on,
    // nothing is split, continuacao stays empty and the box grows instead.
    if (!d.ExpandirDadosAdicionaisAuto)
        DividirDadosAdicionais(dadosAdicionais, m.Info, larguraInfo, 120, dadosAdicionais, continuacao);
    // The box is 120 high, or taller when expansion is on and the text measures more. For a text
    // 200 high the result is 200, and the page 1 footer grows with it, leaving less room for
    // items.
    const double alturaInfo =
        d.ExpandirDadosAdicionaisAuto ? std::max(120.0, AlturaTextoPx(dadosAdicionais, m.Info, larguraInfo)) : 120;

    // ---- colunas dos itens ----
    std::vector<TColunaDANFe> colunas;
    {
        // The code column takes at least 10 units and the description gets the rest up to 243, so
        // widening one narrows the other. The headings follow the widths: with 60 the description
        // keeps 183 units and its long heading, while with 180 it keeps 63, below the limit of 73,
        // and gets the short one.
        const double cod = std::max(10, d.LarguraCodProd);
        // Emitters with tax regime codes 1 and 4 use CSOSN instead of CST, so the heading of that
        // column changes for them.
        const bool sn = n.Emit.CRT == TCRT::crt1 || n.Emit.CRT == TCRT::crt4;
        // Decides whether the discount column exists; if it does, the quantity, unit value and
        // total columns are squeezed to make room for it.
        const bool comDesconto = d.ExibirDescAcrescItem(n.Total.ICMSTot.vDesc);
        // Each entry holds name, left edge, right edge, two heading lines and alignment. The name
        // is also the key by which the item rows find the value for the column, so it must match
        // an entry of campos further down. Each left edge repeats the previous right edge, which
        // keeps the grid free of gaps.
        colunas.push_back({QStringLiteral("txtCodigo"), 0, cod,
            cod < 114 ? QStringLiteral("CÓDIGO DO PROD. / SERV.") : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO"), {},
            TAlinhamento::Esquerda});
        colunas.push_back({QStringLiteral("rlmDescricao"), cod, 243,
            (243 - cod) < 73 ? QStringLiteral("DESCR. PROD. / SERV.") : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO"),
            {}, TAlinhamento::Esquerda});
        colunas.push_back({QStringLiteral("txtNCM"), 243, 282, QStringLiteral("NCM / SH"), {}, TAlinhamento::Centro});
        colunas.push_back({QStringLiteral("txtCST"), 282, 307, sn ? QStringLiteral("CSOSN") : QStringLiteral("CST"),
            sn ? QStringLiteral("/ CST") : QString(), TAlinhamento::Centro});
        colunas.push_back({QStringLiteral("txtCFOP"), 307, 330, QStringLiteral("CFOP"), {}, TAlinhamento::Centro});
        colunas.push_back({QStringLiteral("txtUnidade"), 330, 359, QStringLiteral("UNID."), {}, TAlinhamento::Centro});
        double qIni = 359, qFim, uIni, uFim, tIni, tFim;
        if (comDesconto) {
            // With a discount column the three columns end at 404, 455 and 508, and the discount
            // takes 508 to 554.
            qFim = 404; uIni = 404; uFim = 455; tIni = 455; tFim = 508;
        } else {
            // Without a discount the three columns share 359 to 554. Here w is (554 - 359 - 12) /
            // 3 = 61, so quantity runs from 359 to 422, unit value from 422 to 487 and total from
            // 487 to 554. The total takes whatever is left, so its right edge stays joined to the
            // ICMS base column.
            const double w = std::trunc((554.0 - 359 - 12) / 3);
            qFim = qIni + w + 2; uIni = qFim; uFim = uIni + w + 4; tIni = uFim; tFim = 554;
        }
        // Picks the one-line long heading when the column is wide enough, and otherwise the short
        // one, which may use two lines. An empty second string later means a single heading line
        // that may wrap.
        auto titulo = [](double largura, double limite, const QString& curto1, const QString& curto2, const QString& longo) {
            return largura < limite ? std::pair<QString, QString>(curto1, curto2) : std::pair<QString, QString>(longo, QString());
        };
        // Without a discount the widths compared are 61, 63 and 65, all at or above their limits,
        // so the long headings are used. With a discount they are 43, 49 and 51, all below, so the
        // short ones are used.
        const auto tq = titulo(qFim - qIni - 2, 48, QStringLiteral("QUANT."), QString(), QStringLiteral("QUANTIDADE"));
        const auto tu = titulo(uFim - uIni - 2, 62, QStringLiteral("VALOR"), QStringLiteral("UNITÁRIO"), QStringLiteral("VALOR UNITÁRIO"));
        const auto tt = titulo(tFim - tIni - 2, 53, QStringLiteral("VALOR"), QStringLiteral("TOTAL"), QStringLiteral("VALOR TOTAL"));
        colunas.push_back({QStringLiteral("txtQuantidade"), qIni, qFim, tq.first, tq.second, TAlinhamento::Direita});
        colunas.push_back({QStringLiteral("txtValorUnitario"), uIni, uFim, tu.first, tu.second, TAlinhamento::Direita});
        colunas.push_back({QStringLiteral("txtValorTotal"), tIni, tFim, tt.first, tt.second, TAlinhamento::Direita});
        if (comDesconto)
            colunas.push_back({QStringLiteral("txtValorDesconto"), 508, 554, QStringLiteral("VALOR"),
                sn ? QStringLiteral("DESCONTO") : QStringLiteral("DESCONTO"), TAlinhamento::Direita});
        colunas.push_back({QStringLiteral("txtBaseICMS"), 554, 609, QStringLiteral("BASE"), QStringLiteral("CÁLC. ICMS"), TAlinhamento::Direita});
        colunas.push_back({QStringLiteral("txtValorICMS"), 609, 650, QStringLiteral("VALOR"), QStringLiteral("I.C.M.S."), TAlinhamento::Direita});
        colunas.push_back({QStringLiteral("txtValorIPI"), 650, 690, QStringLiteral("VALOR"), QStringLiteral("I.P.I."), TAlinhamento::Direita});
        colunas.push_back({QStringLiteral("txtAliqICMS"), 690, 714, QStringLiteral("ALÍQ."), QStringLiteral("ICMS"), TAlinhamento::Direita});
        colunas.push_back({QStringLiteral("txtAliqIPI"), 714, 742, QStringLiteral("ALÍQ."), QStringLiteral("IPI"), TAlinhamento::Direita});
        // Converts the edges from layout units to page units once for the whole document. From
        // here on they are used as they are; passing them through m.X again would scale them
        // twice.
        for (TColunaDANFe& c : colunas) {
            c.Esquerda = m.X(c.Esquerda);
            c.Direita = m.X(c.Direita);
        }
    }

    // ---- bandas fixas ----
    const QString numero = NumeroDANFe(n, d.FormatarNumeroDocumento);
    const QString serie = Serie(n);

    const QString textoRecebemos =
        QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO").arg(n.Emit.xNome);
    // A text given in the options replaces the summary entirely; the issue date, recipient and
    // total are joined only when that text is empty.
    const QString textoResumo = !d.TextoResumoCanhoto.isEmpty()
                                    ? d.TextoResumoCanhoto
                                    : QStringLiteral("EMISSÃO: ") + FormatarData(n.Ide.dEmi.date()) + QStringLiteral("  -  ") +
                                          QStringLiteral("DEST. / REM.: ") + n.Dest.xNome + QStringLiteral("  -  ") +
                                          QStringLiteral("VALOR TOTAL: R$ ") + FormatarMoeda(n.Total.ICMSTot.vNF);
    // Canhoto em barra: a frase e o resumo em cima, à direita a faixa com
    // "NF-e", o número e a série; abaixo da linha, os campos do recebedor e
    // o código de barras da chave, na mesma borda esquerda do código do quadro
    // da chave.
    auto canhotoBarra = [&]() {
        // The summary needs a second text line, so the upper strip is 25 high instead of 15 and
        // the band 85 instead of 65. The frame ends 7 above the band's bottom, at 78 or 58, which
        // leaves a gap before whatever follows.
        const double linha = d.ExibeResumoCanhoto ? 25 : 15;
        TBandaDFe b(QStringLiteral("rlbReciboHeaderBarra"), W, d.ExibeResumoCanhoto ? 85 : 65);
        const double fim = b.Altura - 7;
        const double wDir = m.X(120);
        // m.X(400) is also the left edge of the key frame in the emitente lambda, and both
        // barcodes add 8 to it. Change the two together or the barcodes stop lining up.
        const double xBarras = m.X(400) + 8;
        if (!continuo) {
            b.Retangulo(0, 0, W, fim, 0.5);
            b.Linha(0, linha, W, linha, 0.5);
            b.Linha(W - wDir, 0, W - wDir, linha, 0.5);
            b.Linha(xBarras - 6, linha, xBarras - 6, fim, 0.5);
            // Halves the area below the strip between the receipt date and the signature. With the
            // summary that area is 78 - 25 = 53 high, so each field gets 26.5.
            b.Linha(0, linha + (fim - linha) / 2, xBarras - 6, linha + (fim - linha) / 2, 0.5);
            b.Texto(QStringLiteral("rllRecebemosDeBarra"), 2, 1, W - wDir - 4, 12, textoRecebemos, m.Legenda);
            if (d.ExibeResumoCanhoto)
                b.Texto(QStringLiteral("rllResumoBarra"), 2, 13, W - wDir - 4, 11, textoResumo, m.Legenda);
            b.Texto(QString(), 2, linha + 1, xBarras - 10, 8, QStringLiteral("DATA DE RECEBIMENTO"), m.Legenda);
            b.Texto(QString(), 2, linha + (fim - linha) / 2 + 1, xBarras - 10, 8,
                QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), m.Legenda);
        }
        const TFonteRelatorio fonteNFe = Fonte(m.Titulo.Nome, 8, true);
        // The right-hand strip is split into three equal parts for "NF-e", the number and the
        // series. The last two lie outside the test on continuo because they are data of the note
        // and not part of the form.
        const double wFaixa = wDir / 3;
        if (!continuo)
            b.Texto(QString(), W - wDir, 1, wFaixa, linha - 2, QStringLiteral("NF-e"), fonteNFe, TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllNumNFBarra"), W - wDir + wFaixa, 1, wFaixa, linha - 2, numero, fonteNFe, TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllSERIEBarra"), W - wDir + 2 * wFaixa, 1, wFaixa, linha - 2, serie,
            Fonte(m.Titulo.Nome, 8), TAlinhamento::Centro);
        const double wBarras = W - xBarras - 4;
        // The module width is chosen so that 277 modules fill the available width, but it does not
        // go above 0.33 mm. A width of 80 mm gives about 0.289 mm, while 110 mm would give 0.397
        // and is held at 0.33.
        const double moduloMm = std::min(0.33, PxParaMm(wBarras) / 277.0);
        b.CodigoBarras(QStringLiteral("rlbCodigoBarrasCanhoto"), xBarras, linha + 3, wBarras, fim - linha - 6, chave, moduloMm);
        return b;
    };
    auto canhoto = [&]() {
        // The bar layout is a complete replacement with its own height. Both variants return a
        // band, so the code that reserves and places the stub does not need to know which one it
        // has.
        if (d.PosCanhotoLayout == TPosReciboLayout::prlBarra) return canhotoBarra();
        TBandaDFe b(QStringLiteral("rlbReciboHeader"), W, 57);
        const double wDir = m.X(120);
        if (!continuo) {
            b.Retangulo(0, 0, W, 50, 0.5);
            b.Linha(W - wDir, 0, W - wDir, 50, 0.5);
            b.Linha(0, 25, W - wDir, 25, 0.5);
            b.Linha(m.X(120), 25, m.X(120), 50, 0.5);
            b.Texto(QString(), 2, 26, m.X(118), 8, QStringLiteral("DATA DE RECEBIMENTO"), m.Legenda);
            b.Texto(QString(), m.X(122), 26, W - wDir - m.X(124), 8, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), m.Legenda);
            b.Texto(QStringLiteral("rllRecebemosDe"), 2, 1, W - wDir - 4, 12, textoRecebemos, m.Legenda);
            b.Texto(QString(), W - wDir, 2, wDir, 14, QStringLiteral("NF-e"), Fonte(m.Titulo.Nome, 12, true), TAlinhamento::Centro);
        }
        // The summary is outside the test on continuo, so in this layout it is printed in
        // continuous mode too. It ends at 24, just above the rule at 25.
        if (d.ExibeResumoCanhoto) b.Texto(QStringLiteral("rllResumo"), 2, 13, W - wDir - 4, 11, textoResumo, m.Legenda);
        b.Texto(QStringLiteral("rllNumNF0"), W - wDir, 18, wDir, 12, numero, Fonte(m.Titulo.Nome, 8, true), TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllSERIE0"), W - wDir, 32, wDir, 12, serie, Fonte(m.Titulo.Nome, 8, true), TAlinhamento::Centro);
        return b;
    };
    auto divisao = [&]() {
        TBandaDFe b(QStringLiteral("rlbDivisaoRecibo"), W, 16);
        if (!continuo)
            for (double x = 0; x < W; x += 8) b.Linha(x, 8, std::min(W, x + 4), 8, 0.5);
        return b;
    };
    // Called again for every page because the page number is part of the band. The three frames
    // share the height topo, with two rows of boxes of height L below them.
    auto emitente = [&](int pagina) {
        const double topo = 126;  // quadro do emitente, da identificação e da chave
        TBandaDFe b(QStringLiteral("rlbEmitente"), W, topo + 2 * L + 2);
        const double xId = m.X(280), xChave = m.X(400);
        // emitente
        if (!continuo) {
            b.Retangulo(0, 0, xId - 2, topo, 0.5);
            b.Texto(QString(), 2, 1, xId - 6, 8, QStringLiteral("IDENTIFICAÇAO DO EMITENTE"), m.Legenda);
        }
        QImage logo;
        const bool temLogo = TDFeReportFortes::CarregarLogo(logo, d.Logo());
        double yTexto = 12 + d.RecuoEmpresa;
        double xTexto = 4, wTexto = xId - 10;
        if (temLogo) {
            // A logo on top takes the full width of the frame from 10 to 51, and the text then
            // starts at 54. Beside the text, the logo is 80 by 80 unless the options give a size,
            // and its height is limited to 112 so that from 12 it ends at 124, inside the 126
            // frame. These figures are before the configured offsets.
            if (d.LogoemCima) {
                b.Imagem(QStringLiteral("rliLogo"), 4, 10 + d.RecuoLogo, xId - 10, 41, logo);
                yTexto = 54 + d.RecuoEmpresa;
            } else {
                const double lw = d.TamanhoLogoWidth > 0 ? d.TamanhoLogoWidth : 80;
                const double lh = d.TamanhoLogoHeight > 0 ? d.TamanhoLogoHeight : 80;
                b.Imagem(QStringLiteral("rliLogo"), 4, 12 + d.RecuoLogo, lw, std::min(lh, topo - 14), logo);
                // The text column begins 8 past the logo's width and loses the same amount of
                // width, so it still ends inside the frame.
                xTexto = lw + 8;
                wTexto = xId - 6 - xTexto;
            }
        }
        // Memo returns where the text ended, so a company name that wraps to several lines pushes
        // the address down instead of being printed over.
        double y = b.Memo(QStringLiteral("rlmEmitente"), xTexto, yTexto, wTexto, d.ObterNomeEmitente(n.Emit.xNome, n.Emit.xFant),
            Fonte(m.Dado.Nome, d.Fonte.TamanhoFonteRazaoSocial, true), TAlinhamento::Centro);
        const TenderEmit& e = n.Emit.EnderEmit;
        QString end = e.xLgr.trimmed();
        // A street number of "0" stands for no number and is left out; the recipient and the
        // pickup and delivery addresses follow the same rule.
        if (e.nro != QLatin1String("0")) end += QStringLiteral(", ") + e.nro;
        end += QLatin1Char(' ') + e.xCpl.trimmed() + QStringLiteral(" - ") + e.xBairro.trimmed() + QStringLiteral(" - CEP:") +
               FormatarCEP(e.CEP) + QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") + e.UF;
        if (!e.fone.isEmpty()) end += QStringLiteral("\nTEL: ") + FormatarFone(e.fone);
        if (!d.Site().isEmpty()) end += QLatin1Char('\n') + d.Site();
        if (!d.Email().isEmpty()) end += QLatin1Char('\n') + d.Email();
        const int tamEnd = d.Fonte.TamanhoFonteEndereco > 0 ? d.Fonte.TamanhoFonteEndereco : 7;
        b.Memo(QStringLiteral("rlmEndereco"), xTexto, y + 2 + d.RecuoEndereco, wTexto, end, Fonte(m.Dado.Nome, tamEnd),
            TAlinhamento::Centro);
        // The band height is fixed by the frames and not by the length of the address, so the
        // bands that follow start at the same distance on every page.
        b.Altura = topo + 2 * L + 2;
        // identificação
        if (!continuo) {
            b.Retangulo(xId, 0, xChave - xId - 2, topo, 0.5);
            b.Texto(QString(), xId, 4, xChave - xId - 2, 16, QStringLiteral("DANFE"), Fonte(m.Titulo.Nome, 13, true), TAlinhamento::Centro);
            b.Texto(QString(), xId, 20, xChave - xId - 2, 9, QStringLiteral("DOCUMENTO AUXILIAR"), m.Legenda, TAlinhamento::Centro);
            b.Texto(QString(), xId, 28, xChave - xId - 2, 9, QStringLiteral("DA NOTA FISCAL"), m.Legenda, TAlinhamento::Centro);
            b.Texto(QString(), xId, 36, xChave - xId - 2, 9, QStringLiteral("ELETRÔNICA"), m.Legenda, TAlinhamento::Centro);
            b.Texto(QString(), xId + 4, 50, 60, 9, QStringLiteral("0 - ENTRADA"), m.Legenda);
            b.Texto(QString(), xId + 4, 59, 60, 9, QStringLiteral("1 - SAÍDA"), m.Legenda);
            b.Retangulo(xChave - 26, 50, 18, 18, 0.5);
        }
        // Uses the same position and size as the square drawn just above, and stays outside the
        // test so that the digit is printed in continuous mode too.
        b.Texto(QStringLiteral("rllEntradaSaida"), xChave - 26, 50, 18, 18, TipoNFeToStr(n.Ide.tpNF), Fonte(m.Dado.Nome, 10, true),
            TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllNumNF1"), xId, 74, xChave - xId - 2, 13, numero, Fonte(m.Dado.Nome, 9, true), TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllSERIE1"), xId, 88, xChave - xId - 2, 13, serie, Fonte(m.Dado.Nome, 9, true), TAlinhamento::Centro);
        // The total number of pages is not known while pages are still being added, so a marker is
        // written in its place, to be replaced once the report is complete.
        b.Texto(QStringLiteral("rllPageNumber"), xId, 104, xChave - xId - 2, 13,
            QStringLiteral("fl. ") + QString::number(pagina) + QLatin1Char('/') + MarcaTotalPaginasDFe, Fonte(m.Dado.Nome, 8, true),
            TAlinhamento::Centro);
        // chave
        const double wChave = W - xChave;
        if (!continuo) b.Retangulo(xChave, 0, wChave, topo, 0.5);
        // Same rule as in the stub, with the width of this frame; the second barcode below reuses
        // this module width.
        const double moduloMm = std::min(0.33, PxParaMm(wChave - 16) / 277.0);
        b.CodigoBarras(QStringLiteral("rlbCodigoBarras"), xChave + 8, 3, wChave - 16, 34, chave, moduloMm);
        if (!continuo) b.Texto(QString(), xChave + 2, 40, wChave - 4, 8, QStringLiteral("CHAVE DE ACESSO"), m.Legenda);
        // a chave diminui até caber com folga de 10 no quadro
        TFonteRelatorio fChave = Fonte(m.Dado.Nome, 9, true);
        const QString chaveFormatada = FormatarChaveAcesso(chave);
        // Adjusts the font in place, so it has to run before the text is added with that same
        // font.
        TDFeReportFortes::AjustarTamanhoFonte(fChave, chaveFormatada, wChave - 14, 1);
        b.Texto(QStringLiteral("rllChave"), xChave + 2, 48, wChave - 12, 12, chaveFormatada, fChave, TAlinhamento::Centro);
        // Running position below the key. The reason text moves it by 20 and the second barcode by
        // 32, so with just a reason the portal lines start at 82. Those lines use fixed offsets of
        // 0, 10 and 20 from here, and so each keeps its place when another is switched off.
        double yChave = 62;
        if (mostraXMotivo && !xMotivo.isEmpty()) {
            b.Texto(QStringLiteral("rllXmotivo"), xChave + 2, yChave, wChave - 4, 18, xMotivo, Fonte(m.Dado.Nome, 11, true),
                TAlinhamento::Centro);
            yChave += 20;
        }
        if (barrasFS) {
            b.CodigoBarras(QStringLiteral("rlbCodigoBarrasFS"), xChave + 8, yChave, wChave - 16, 30, chaveFS, moduloMm);
            yChave += 32;
        }
        const TFonteRelatorio fPortal = Fonte(m.Dado.Nome, 7);
        if (portal1) b.Texto(QStringLiteral("rllDadosVariaveis1a"), xChave + 2, yChave, wChave - 4, 10,
            QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"), fPortal, TAlinhamento::Centro);
        if (portal2) b.Texto(QStringLiteral("rllDadosVariaveis1b"), xChave + 2, yChave + 10, wChave - 4, 10, kPortal, fPortal,
            TAlinhamento::Centro);
        if (portal3) b.Texto(QStringLiteral("rllDadosVariaveis1c"), xChave + 2, yChave + 20, wChave - 4, 10,
            QStringLiteral("ou no site da Sefaz Autorizadora"), fPortal, TAlinhamento::Centro);
        // natureza e protocolo
        m.Caixa(b, QStringLiteral("rllNatOperacao"), 0, topo, xChave, L, QStringLiteral("NATUREZA DE OPERAÇÃO"), n.Ide.natOp);
        if (mostraProtocolo)
            m.Caixa(b, QStringLiteral("rllDadosVariaveis3"), xChave, topo, wChave, L, legendaProtocolo, protocolo, TAlinhamento::Centro);
        else if (!continuo)
            b.Retangulo(xChave, topo, wChave, L, 0.5);
        const double w3 = W / 3;
        m.Caixa(b, QStringLiteral("rllInscricaoEstadual"), 0, topo + L, w3, L, QStringLiteral("INSCRIÇÃO ESTADUAL"), n.Emit.IE);
        m.Caixa(b, QStringLiteral("rllInscrEstSubst"), w3, topo + L, w3, L, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), n.Emit.IEST);
        // The last box takes W minus the two others instead of a third, so its right edge meets
        // the frame exactly despite rounding. The other rows of boxes do the same.
        m.Caixa(b, QStringLiteral("rllCNPJ"), 2 * w3, topo + L, W - 2 * w3, L, QStringLiteral("CNPJ / CPF"), MascaraDoc(n.Emit.CNPJCPF));
        return b;
    };

    // Builds either the pickup or the delivery section; nome names the band and is the prefix of
    // its fields, so the two sections do not share object names.
    auto local = [&](const QString& nome, const QString& titulo, const TLocal& l) {
        TBandaDFe b(nome, W, 10 + 3 * L + 2);
        m.TituloSecao(b, 0, titulo);
        const double y = 10;
        QString end = l.xLgr;
        if (l.nro != QLatin1String("0")) end += QStringLiteral(", ") + l.nro;
        if (!l.xCpl.isEmpty()) end += QStringLiteral(" - ") + l.xCpl;
        m.Caixa(b, nome + QStringLiteral("Nome"), 0, y, m.X(460), L, QStringLiteral("NOME / RAZÃO SOCIAL"), l.xNome);
        m.Caixa(b, nome + QStringLiteral("CNPJ"), m.X(460), y, m.X(160), L, QStringLiteral("CNPJ / CPF"), MascaraDoc(l.CNPJCPF));
        m.Caixa(b, nome + QStringLiteral("IE"), m.X(620), y, W - m.X(620), L, QStringLiteral("INSCRIÇÃO ESTADUAL"), l.IE);
        m.Caixa(b, nome + QStringLiteral("Endereco"), 0, y + L, m.X(400), L, QStringLiteral("ENDEREÇO"), end);
        m.Caixa(b, nome + QStringLiteral("Bairro"), m.X(400), y + L, m.X(230), L, QStringLiteral("BAIRRO / DISTRITO"), l.xBairro);
        // A postal code of zero means it was not given and leaves the box blank.
        m.Caixa(b, nome + QStringLiteral("CEP"), m.X(630), y + L, W - m.X(630), L, QStringLiteral("CEP"), l.CEP > 0 ? FormatarCEP(l.CEP) : QString());
        m.Caixa(b, nome + QStringLiteral("Municipio"), 0, y + 2 * L, m.X(400), L, QStringLiteral("MUNICÍPIO"), l.xMun);
        m.Caixa(b, nome + QStringLiteral("UF"), m.X(400), y + 2 * L, m.X(40), L, QStringLiteral("UF"), l.UF);
        m.Caixa(b, nome + QStringLiteral("Fone"), m.X(440), y + 2 * L, W - m.X(440), L, QStringLiteral("TELEFONE / FAX"), FormatarFone(l.fone));
        return b;
    };

    // The band is 31 high: 10 for the section title and 21 for the shaded heading row. The column
    // rules run the full height of that row so that they meet the rules of the item rows below.
    auto cabecalhoItens = [&](int pagina) {
        TBandaDFe b(QStringLiteral("rlbCabecalhoItens"), W, 31);
        m.TituloSecao(b, 0, pagina == 1 ? QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")
                                        : QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"));
        if (!continuo) {
            b.Retangulo(0, 10, W, 21, 0.5, QColor(0xDD, 0xDD, 0xDD));
            for (const TColunaDANFe& c : colunas) {
                // The first column starts at 0, where the frame already has its left side.
                if (c.Esquerda > 0) b.Linha(c.Esquerda, 10, c.Esquerda, 31, 0.5);
                // o título que não cabe na coluna ("CSOSN") desce de fonte
                const TTextoNaCelula t =
                    EncaixarNaCelula(c.Titulo1, m.Legenda, c.Esquerda, c.Direita - c.Esquerda, 1, PisoFonteItemDANFe - 1);
                // A single heading gets the full 19 and may wrap; a heading in two parts gets 9
                // for each line, at 11 and at 20, without wrapping.
                TObjetoRelatorio& t1 = b.Texto(QStringLiteral("Tit_") + c.Nome, t.X, 11, t.Largura, c.Titulo2.isEmpty() ? 19 : 9,
                    t.Texto, t.Fonte, TAlinhamento::Centro);
                t1.Quebra = c.Titulo2.isEmpty();
                if (!c.Titulo2.isEmpty()) {
                    const TTextoNaCelula t2 =
                        EncaixarNaCelula(c.Titulo2, m.Legenda, c.Esquerda, c.Direita - c.Esquerda, 1, PisoFonteItemDANFe - 1);
                    b.Texto(QStringLiteral("Tit2_") + c.Nome, t2.X, 20, t2.Largura, 9, t2.Texto, t2.Fonte, TAlinhamento::Centro);
                }
            }
        }
        return b;
    };

    // Adds the bands that come last before the items: the situation bar, the contingency notice
    // and the item header. They are added straight to the current page, so the order of the three
    // blocks is the order on paper.
    auto barras = [&](int pagina) {
        if (barra) {
            TBandaDFe b(QStringLiteral("rlbCanceladaDenegada"), W, 30);
            b.Fundo = QColor(0xD0, 0xD0, 0xD0);
            b.Texto(QStringLiteral("rllCanceladaDenegada"), 0, 4, W, 22, textoBarra, Fonte(m.Dado.Nome, 14, true), TAlinhamento::Centro);
            m.Pg.Adiciona(b);
        }
        if (!textoContingencia.isEmpty() || !linhaContingencia.isEmpty()) {
            TBandaDFe b(QStringLiteral("rlbAvisoContingencia"), W, 36);
            if (!textoContingencia.isEmpty()) {
                // The shading belongs to the large notice; when there is just the small
                // contingency line the band stays without it.
                b.Fundo = QColor(0xD0, 0xD0, 0xD0);
                b.Texto(QStringLiteral("rllAvisoContingencia"), 0, 2, W, 18, textoContingencia, Fonte(m.Dado.Nome, 10, true), TAlinhamento::Centro);
            }
            if (!linhaContingencia.isEmpty())
                b.Texto(QStringLiteral("rllContingencia"), 0, 22, W, 12, linhaContingencia, Fonte(m.Dado.Nome, 7), TAlinhamento::Centro);
            m.Pg.Adiciona(b);
        }
        // Page 1 shows the item header even for a note without items, while later pages need at
        // least one. QuantidadeItens is the total of the note and not the number of items still to
        // print.
        if (pagina == 1 || QuantidadeItens > 0) m.Pg.Adiciona(cabecalhoItens(pagina));
    };

    // rodapés da página 1: ISSQN e dados adicionais (com o canhoto no pé, se pedido)
    const TISSQNtot& iss = n.Total.ISSQNtot;
    // The ISSQN block appears when the option forces it, or when the note has some ISSQN amount
    // and the emitter has a municipal registration. Its height enters the space reserved at the
    // foot of page 1.
    const bool mostraISSQN = d.ExibeDadosISSQN || ((iss.vServ + iss.vBC + iss.vISS) > Currency() && !n.Emit.IM.isEmpty());
    const bool canhotoNoPe = d.PosCanhoto == TPosRecibo::prRodape;
    auto rodapeISSQN = [&]() {
        TBandaDFe b(QStringLiteral("rlbISSQN"), W, 10 + L + 2);
        m.TituloSecao(b, 0, QStringLiteral("CÁLCULO DO ISSQN"));
        const double w = W / 4;
        m.Caixa(b, QStringLiteral("rllISSQNInscricao"), 0, 10, w, L, QStringLiteral("INSCRIÇÃO MUNICIPAL"), n.Emit.IM);
        m.Caixa(b, QStringLiteral("rllISSQNValorServicos"), w, 10, w, L, QStringLiteral("VALOR TOTAL DOS SERVIÇOS"), FormatarMoeda(iss.vServ), TAlinhamento::Direita);
        m.Caixa(b, QStringLiteral("rllISSQNBaseCalculo"), 2 * w, 10, w, L, QStringLiteral("BASE DE CÁLCULO DO ISSQN"), FormatarMoeda(iss.vBC), TAlinhamento::Direita);
        m.Caixa(b, QStringLiteral("rllISSQNValorISSQN"), 3 * w, 10, W - 3 * w, L, QStringLiteral("VALOR DO ISSQN"), FormatarMoeda(iss.vISS), TAlinhamento::Direita);
        return b;
    };
    auto rodapeAdicionais = [&]() {
        TBandaDFe b(QStringLiteral("rlbDadosAdicionais"), W, alturaInfo + 49);
        m.TituloSecao(b, 0, QStringLiteral("DADOS ADICIONAIS"));
        // Must stay equal to the 0.68 used for larguraInfo: the text was split and measured for
        // this width less 4, and drawn any narrower it would need more lines than the box has.
        const double wInfo = W * 0.68;
        if (!continuo) {
            b.Retangulo(0, 10, wInfo, alturaInfo + 14, 0.5);
            b.Retangulo(wInfo, 10, W - wInfo, alturaInfo + 14, 0.5);
            b.Texto(QString(), 2, 11, wInfo - 4, 8, QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), m.Legenda);
            b.Texto(QString(), wInfo + 2, 11, W - wInfo - 4, 8, QStringLiteral("RESERVADO AO FISCO"), m.Legenda);
        }
        if (!dadosAdicionais.isEmpty()) {
            // Texto returns a reference to the stored object. Wrapping has to be on and the text
            // aligned to the top, because the box height was worked out for wrapped text of this
            // width.
            TObjetoRelatorio& o = b.Texto(QStringLiteral("rlmDadosAdicionais"), 2, 20, wInfo - 4, alturaInfo, dadosAdicionais, m.Info);
            o.Quebra = true;
            o.Vertical = TAlinhamentoVertical::Topo;
        }
        if (!n.procNFe.xMsg.isEmpty()) b.Memo(QStringLiteral("rlmDadosFisco"), wInfo + 2, 20, W - wInfo - 4, n.procNFe.xMsg, m.Info);
        // The homologation notice spans the whole band and lies across both boxes, over the
        // complementary text.
        if (!homologacao.isEmpty())
            b.Texto(QStringLiteral("rllHomologacao"), 0, 30, W, 30, homologacao, Fonte(m.Dado.Nome, 14, true), TAlinhamento::Centro);
        const double yLinha = alturaInfo + 26;
        if (!d.Usuario().isEmpty())
            b.Texto(QStringLiteral("rllUsuario"), 0, yLinha, W / 2, 10,
                QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + FormatarDataHora(QDateTime::currentDateTime()) +
                    QStringLiteral(" - ") + d.Usuario(), m.Legenda);
        if (!d.Sistema().isEmpty())
            b.Texto(QStringLiteral("rllSistema"), W / 2, yLinha, W / 2, 10, d.Sistema(), m.Legenda, TAlinhamento::Direita);
        // Replaces the height given when the band was created. With alturaInfo at 120 the print
        // line is at 146 and the band ends at 158; this is the value that the footer reservation
        // reads.
        b.Altura = yLinha + 12;
        return b;
    };

    // ---- páginas ----
    TBandaDFe bISSQN = rodapeISSQN();
    TBandaDFe bAdicionais = rodapeAdicionais();
    TBandaDFe bCanhoto = canhoto();
    TBandaDFe bDivisao = divisao();
    // Sum of exactly the bands that AoTerminarPagina places at the foot of page 1; a band added
    // there must also be added here. With the 120 box, the stub of 57 and the cut line of 16 at
    // the foot and no ISSQN, it is 158 + 73 = 231.
    const double rodapePagina1 = (mostraISSQN ? bISSQN.Altura : 0) + bAdicionais.Altura +
                                 (canhotoNoPe ? bCanhoto.Altura + bDivisao.Altura : 0);
    // Builds the top of each page. Captures by reference, which works because m and all the
    // captured locals live until Finaliza has returned.
    m.Pg.AoIniciarPagina = [&](TPaginasDFe& pg) {
        const int pagina = pg.PaginaAtual();
        // Set before any band is added to the page, so that items break to the next page before
        // reaching the footer. Later pages have no footer and use their full height.
        pg.ReservaRodape = pagina == 1 ? rodapePagina1 : 0;
        // An empty path or a file that does not exist simply gives no watermark.
        if (QFileInfo(d.MarcadAgua).isFile()) {
            TBandaDFe marca(QStringLiteral("rliMarcaDagua1"), W, 0);
            marca.Imagem(QStringLiteral("rliMarcaDagua1"), (W - 327) / 2, pagina == 1 ? 420 : 300, 327, 234, QImage(d.MarcadAgua));
            // The image goes in ahead of the other bands and at a fixed position; the cursor is
            // then put back to the top so that the watermark takes no room from the content.
            pg.AdicionaEm(marca, 0);
            pg.DefineCursor(0);
        }
        // At the top the stub comes first and the cut line after it, and at the foot the other way
        // round, so the line lies between the stub and the note in both cases.
        if (pagina == 1 && !canhotoNoPe) {
            pg.Adiciona(bCanhoto);
            pg.Adiciona(bDivisao);
        }
        pg.Adiciona(emitente(pagina));
        if (pagina == 1) {
            // títulos: só na primeira página
            TBandaDFe dest(QStringLiteral("rlbDestinatario"), W, 10 + 3 * L + 2);
            m.TituloSecao(dest, 0, QStringLiteral("DESTINATÁRIO / REMETENTE"));
            const TEnderDest& e = n.Dest.EnderDest;
            QString end = e.xLgr;
            if (e.nro != QLatin1String("0")) end += QStringLiteral(", ") + e.nro;
            if (!e.xCpl.isEmpty()) end += QLatin1Char(' ') + e.xCpl;
            QString horaSaida;
            // Notes with a version above 0 and below 3.0 carry the exit time in its own field; the
            // others, including those with version 0, carry it inside the exit date. Midnight
            // counts as not given in both cases and leaves the box blank.
            if (n.infNFe.Versao > 0 && n.infNFe.Versao < 3.0) horaSaida = n.Ide.hSaiEnt.isValid() && n.Ide.hSaiEnt != QTime(0, 0) ? n.Ide.hSaiEnt.toString(QStringLiteral("hh:mm:ss")) : QString();
            else if (n.Ide.dSaiEnt.isValid() && n.Ide.dSaiEnt.time() != QTime(0, 0)) horaSaida = n.Ide.dSaiEnt.time().toString(QStringLiteral("hh:mm:ss"));
            const double y = 10;
            m.Caixa(dest, QStringLiteral("rllDestNome"), 0, y, m.X(460), L, QStringLiteral("NOME / RAZÃO SOCIAL"), n.Dest.xNome);
            // A foreign identifier takes the place of the CNPJ or CPF and is printed without the
            // mask.
            m.Caixa(dest, QStringLiteral("rllDestCNPJ"), m.X(460), y, m.X(160), L, QStringLiteral("CNPJ / CPF"),
                !n.Dest.idEstrangeiro.isEmpty() ? n.Dest.idEstrangeiro : MascaraDoc(n.Dest.CNPJCPF));
            m.Caixa(dest, QStringLiteral("rllEmissao"), m.X(620), y, W - m.X(620), L, QStringLiteral("DATA DA EMISSÃO"), FormatarData(n.Ide.dEmi.date()));
            m.Caixa(dest, QStringLiteral("rllDestEndereco"), 0, y + L, m.X(380), L, QStringLiteral("ENDEREÇO"), end);
            m.Caixa(dest, QStringLiteral("rllDestBairro"), m.X(380), y + L, m.X(160), L, QStringLiteral("BAIRRO / DISTRITO"), e.xBairro);
            m.Caixa(dest, QStringLiteral("rllDestCEP"), m.X(540), y + L, m.X(80), L, QStringLiteral("CEP"), e.CEP > 0 ? FormatarCEP(e.CEP) : QString());
            m.Caixa(dest, QStringLiteral("rllSaida"), m.X(620), y + L, W - m.X(620), L, QStringLiteral("DATA SAÍDA / ENTRADA"),
                n.Ide.dSaiEnt.isValid() ? FormatarData(n.Ide.dSaiEnt.date()) : QString());
            m.Caixa(dest, QStringLiteral("rllDestCidade"), 0, y + 2 * L, m.X(300), L, QStringLiteral("MUNICÍPIO"), e.xMun);
            m.Caixa(dest, QStringLiteral("rllDestFone"), m.X(300), y + 2 * L, m.X(140), L, QStringLiteral("FONE / FAX"), FormatarFone(e.fone));
            m.Caixa(dest, QStringLiteral("rllDestUF"), m.X(440), y + 2 * L, m.X(40), L, QStringLiteral("UF"), e.UF);
            m.Caixa(dest, QStringLiteral("rllDestIE"), m.X(480), y + 2 * L, m.X(140), L, QStringLiteral("INSCRIÇÃO ESTADUAL"), n.Dest.IE);
            m.Caixa(dest, QStringLiteral("rllHoraSaida"), m.X(620), y + 2 * L, W - m.X(620), L, QStringLiteral("HORA DA SAÍDA"), horaSaida);
            pg.Adiciona(dest);
            // The street decides whether the pickup section exists; if it is empty the section is
            // left out even when other fields are filled. Delivery works the same way.
            if (!n.Retirada.xLgr.isEmpty())
                pg.Adiciona(local(QStringLiteral("rlbRetirada"), QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA"), n.Retirada));
            if (!n.Entrega.xLgr.isEmpty())
                pg.Adiciona(local(QStringLiteral("rlbEntrega"), QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA"), n.Entrega));
            // fatura
            const TFat& fat = n.Cobr.Fat;
            // A version of 0 means it was not filled in and is treated like 4.0.
            const bool v4 = n.infNFe.Versao >= 4.0 || n.infNFe.Versao == 0;
            bool mostraFatura = d.ExibeCampoFatura;
            QString primeira;
            if (v4) {
                primeira = QStringLiteral("DADOS DA FATURA");
                // From version 4.0 on, the frame needs an invoice number. In older notes cash and
                // term payment are worth printing by themselves, so the number is required just
                // for the default case, "OUTROS".
                mostraFatura = mostraFatura && !fat.nFat.isEmpty();
            } else {
                switch (n.Ide.indPag) {
                case TpcnIndicadorPagamento::ipVista: primeira = QStringLiteral("PAGAMENTO A VISTA"); break;
                case TpcnIndicadorPagamento::ipPrazo: primeira = QStringLiteral("PAGAMENTO A PRAZO"); break;
                default:
                    primeira = QStringLiteral("OUTROS");
                    mostraFatura = mostraFatura && !fat.nFat.isEmpty();
                }
            }
            if (mostraFatura) {
                TBandaDFe b(QStringLiteral("rlbFaturaReal"), W, 10 + L + 2);
                m.TituloSecao(b, 0, QStringLiteral("FATURA"));
                // Without an invoice number the boxes are still drawn but their captions and
                // amounts stay blank, so that zeros are not printed as if they were invoice
                // values.
                const bool comNumero = !fat.nFat.isEmpty();
                m.Caixa(b, QStringLiteral("rllFaturaTipo"), 0, 10, m.X(262), L, QString(), primeira);
                m.Caixa(b, QStringLiteral("rllFaturaNumero"), m.X(262), 10, m.X(175), L, comNumero ? QStringLiteral("NÚMERO") : QString(), fat.nFat);
                m.Caixa(b, QStringLiteral("rllFaturaValorOriginal"), m.X(437), 10, m.X(102), L, comNumero ? QStringLiteral("VALOR ORIGINAL") : QString(),
                    comNumero ? FormatarMoeda(fat.vOrig) : QString(), TAlinhamento::Direita);
                m.Caixa(b, QStringLiteral("rllFaturaValorDesconto"), m.X(539), 10, m.X(111), L, comNumero ? QStringLiteral("VALOR DESCONTO") : QString(),
                    comNumero ? FormatarMoeda(fat.vDesc) : QString(), TAlinhamento::Direita);
                m.Caixa(b, QStringLiteral("rllFaturaValorLiquido"), m.X(650), 10, W - m.X(650), L, comNumero ? QStringLiteral("VALOR LÍQUIDO") : QString(),
                    comNumero ? FormatarMoeda(fat.vLiq) : QString(), TAlinhamento::Direita);
                pg.Adiciona(b);
            }
            // grade de 4 colunas: duplicatas (até 60) e pagamentos (até 16)
            auto grade = [&](const QString& nome, const QString& titulo, int total, int limite,
                             const std::function<QStringList(int)>& celula, const QStringList& legendas) {
                // Entries beyond the limit are not printed: 65 duplicates with a limit of 60 show
                // the first 60.
                const int usados = std::min(total, limite);
                // Rounds up to full rows of four: 5 entries give 2 rows, a frame of 27 + 13 = 40
                // and a band of 57. Both callers check that there is at least one entry, so there
                // is at least one row.
                const int linhas = (usados + 3) / 4;
                const double alturaCaixa = 27 + (linhas - 1) * 13;
                TBandaDFe b(nome, W, alturaCaixa + 17);
                m.TituloSecao(b, 0, titulo);
                const double wc = W / 4;
                if (!continuo) {
                    b.Retangulo(0, 10, W, alturaCaixa, 0.5);
                    for (int c = 1; c < 4; ++c) b.Linha(c * wc, 10, c * wc, 10 + alturaCaixa, 0.5);
                    // Repeats the captions over each of the four columns. They are spaced by the
                    // number of captions and the values by the number of strings from celula, so
                    // the two counts have to match for them to line up.
                    for (int c = 0; c < 4; ++c)
                        for (int k = 0; k < legendas.size(); ++k)
                            b.Texto(QString(), c * wc + 2 + k * (wc - 4) / legendas.size(), 11, (wc - 4) / legendas.size(), 8,
                                legendas[k], m.Legenda, k == legendas.size() - 1 ? TAlinhamento::Direita : TAlinhamento::Esquerda);
                }
                for (int i = 0; i < usados; ++i) {
                    // Fills row by row: entry 5, the sixth, goes to row 1, column 1.
                    const int lin = i / 4, col = i % 4;
                    const QStringList v = celula(i);
                    for (int k = 0; k < v.size(); ++k)
                        b.Texto(nome + QStringLiteral("Celula") + QString::number(i + 1) + QLatin1Char('_') + QString::number(k),
                            col * wc + 2 + k * (wc - 4) / v.size(), 20 + lin * 13, (wc - 4) / v.size(), 12, v[k], Fonte(m.Dado.Nome, 7),
                            k == v.size() - 1 ? TAlinhamento::Direita : TAlinhamento::Esquerda);
                }
                return b;
            };
            if (d.ExibeCampoDuplicata && n.Cobr.Dup.Count() > 0)
                pg.Adiciona(grade(QStringLiteral("rlbFatura"), QStringLiteral("DUPLICATAS"), n.Cobr.Dup.Count(), 60,
                    [&](int i) {
                        const TDupCollectionItem& dp = n.Cobr.Dup[i];
                        return QStringList{dp.nDup, FormatarData(dp.dVenc), FormatarMoeda(dp.vDup)};
                    },
                    {QStringLiteral("Nº DUPLICATA"), QStringLiteral("VENC."), QStringLiteral("VALOR")}));
            if (d.ExibeCampoDePagamento == TpcnInformacoesDePagamento::eipQuadro && n.pag.Count() > 0)
                pg.Adiciona(grade(QStringLiteral("rlbPagamentoReal"), QStringLiteral("PAGAMENTO"), n.pag.Count(), 16,
                    [&](int i) { return QStringList{tPagToDescStr(n.pag[i].tPag, n.pag[i].xPag), FormatarMoeda(n.pag[i].vPag)}; },
                    {QStringLiteral("DESCRIÇÃO"), QStringLiteral("VALOR")}));
            // impostos
            {
                const TICMSTot& t = n.Total.ICMSTot;
                TBandaDFe b(QStringLiteral("rlbImposto"), W, 10 + 2 * L + 2);
                m.TituloSecao(b, 0, QStringLiteral("CÁLCULO DO IMPOSTO"));
                // The approximate tax total gets a fifth box in the first row when it is above
                // zero and the option asks for it; the other boxes shrink to make room.
                const bool aprox = t.vTotTrib > Currency() && d.ImprimeTributos == TpcnTributos::trbNormal;
                const double wp = W - m.X(573);
                if (aprox) {
                    // Three boxes of 112 reach 336, the fourth runs from there to 460 and the
                    // fifth from 460 to 573. Without the fifth box, four boxes of 573 / 4 fill the
                    // same span, so the products total begins at 573 either way.
                    const double w = m.X(112);
                    m.Caixa(b, QStringLiteral("rllBaseICMS"), 0, 10, w, L, QStringLiteral("BASE DE CÁLCULO DO ICMS"), FormatarMoeda(t.vBC), TAlinhamento::Direita);
                    m.Caixa(b, QStringLiteral("rllValorICMS"), w, 10, w, L, QStringLiteral("VALOR DO ICMS"), FormatarMoeda(t.vICMS), TAlinhamento::Direita);
                    m.Caixa(b, QStringLiteral("rllBaseICMST"), 2 * w, 10, w, L, QStringLiteral("BASE CÁLC. ICMS SUBST."), FormatarMoeda(t.vBCST), TAlinhamento::Direita);
                    m.Caixa(b, QStringLiteral("rllValorICMST"), 3 * w, 10, m.X(460) - 3 * w, L, QStringLiteral("VALOR DO ICMS SUBST."), FormatarMoeda(t.vST), TAlinhamento::Direita);
                    m.Caixa(b, QStringLiteral("rllTotalTributos"), m.X(460), 10, m.X(573) - m.X(460), L, QStringLiteral("VALOR APROX. DOS TRIBUTOS"), FormatarMoeda(t.vTotTrib), TAlinhamento::Direita);
                } else {
                    const double w = m.X(573) / 4;
                    m.Caixa(b, QStringLiteral("rllBaseICMS"), 0, 10, w, L, QStringLiteral("BASE DE CÁLCULO DO ICMS"), FormatarMoeda(t.vBC), TAlinhamento::Direita);
                    m.Caixa(b, QStringLiteral("rllValorICMS"), w, 10, w, L, QStringLiteral("VALOR DO ICMS"), FormatarMoeda(t.vICMS), TAlinhamento::Direita);
                    m.Caixa(b, QStringLiteral("rllBaseICMST"), 2 * w, 10, w, L, QStringLiteral("BASE CÁLC. ICMS SUBST."), FormatarMoeda(t.vBCST), TAlinhamento::Direita);
                    m.Caixa(b, QStringLiteral("rllValorICMST"), 3 * w, 10, w, L, QStringLiteral("VALOR DO ICMS SUBST."), FormatarMoeda(t.vST), TAlinhamento::Direita);
                }
                m.Caixa(b, QStringLiteral("rllTotalProdutos"), m.X(573), 10, wp, L, QStringLiteral("VALOR TOTAL DOS PRODUTOS"), FormatarMoeda(t.vProd), TAlinhamento::Direita);
                const double w2 = W / 6;
                m.Caixa(b, QStringLiteral("rllFrete"), 0, 10 + L, w2, L, QStringLiteral("VALOR DO FRETE"), FormatarMoeda(t.vFrete), TAlinhamento::Direita);
                m.Caixa(b, QStringLiteral("rllSeguro"), w2, 10 + L, w2, L, QStringLiteral("VALOR DO SEGURO"), FormatarMoeda(t.vSeg), TAlinhamento::Direita);
                m.Caixa(b, QStringLiteral("rllDescontos"), 2 * w2, 10 + L, w2, L, QStringLiteral("DESCONTO"), FormatarMoeda(t.vDesc), TAlinhamento::Direita);
                m.Caixa(b, QStringLiteral("rllAcessorias"), 3 * w2, 10 + L, w2, L, QStringLiteral("OUTRAS DESP. ACESS."), FormatarMoeda(t.vOutro), TAlinhamento::Direita);
                m.Caixa(b, QStringLiteral("rllValorIPI"), 4 * w2, 10 + L, w2, L, QStringLiteral("VALOR DO IPI"), FormatarMoeda(t.vIPI), TAlinhamento::Direita);
                m.Caixa(b, QStringLiteral("rllTotalNF"), 5 * w2, 10 + L, W - 5 * w2, L, QStringLiteral("VALOR TOTAL DA NOTA"), FormatarMoeda(t.vNF), TAlinhamento::Direita);
                pg.Adiciona(b);
            }
            // transporte
            {
                const TTransp& tr = n.Transp;
                TBandaDFe b(QStringLiteral("rlbTransp"), W, 10 + 3 * L + 2);
                m.TituloSecao(b, 0, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
                // The freight description depends on the layout version of the note, because the
                // meaning of the codes differs between versions.
                const TpcnVersaoDF versao = VersaoLeiauteDANFe(n);
                const double y = 10;
                m.Caixa(b, QStringLiteral("rllTransNome"), 0, y, m.X(260), L, QStringLiteral("RAZÃO SOCIAL"), tr.Transporta.xNome);
                m.Caixa(b, QStringLiteral("rllTransModFrete"), m.X(260), y, m.X(110), L, QStringLiteral("FRETE POR CONTA"),
                    ModalidadeFreteToDescStr(tr.modFrete, versao));
                m.Caixa(b, QStringLiteral("rllTransCodigoANTT"), m.X(370), y, m.X(80), L, QStringLiteral("CÓDIGO ANTT"), tr.veicTransp.RNTC);
                m.Caixa(b, QStringLiteral("rllTransPlaca"), m.X(450), y, m.X(80), L, QStringLiteral("PLACA DO VEÍCULO"), tr.veicTransp.placa);
                m.Caixa(b, QStringLiteral("rllTransUFPlaca"), m.X(530), y, m.X(30), L, QStringLiteral("UF"), tr.veicTransp.UF);
                m.Caixa(b, QStringLiteral("rllTransCNPJ"), m.X(560), y, W - m.X(560), L, QStringLiteral("CNPJ / CPF"), MascaraDoc(tr.Transporta.CNPJCPF));
                m.Caixa(b, QStringLiteral("rllTransEndereco"), 0, y + L, m.X(370), L, QStringLiteral("ENDEREÇO"), tr.Transporta.xEnder);
                m.Caixa(b, QStringLiteral("rllTransCidade"), m.X(370), y + L, m.X(160), L, QStringLiteral("MUNICÍPIO"), tr.Transporta.xMun);
                m.Caixa(b, QStringLiteral("rllTransUF"), m.X(530), y + L, m.X(30), L, QStringLiteral("UF"), tr.Transporta.UF);
                m.Caixa(b, QStringLiteral("rllTransIE"), m.X(560), y + L, W - m.X(560), L, QStringLiteral("INSCRIÇÃO ESTADUAL"), tr.Transporta.IE);
                // Seven edges for six columns: column c runs from xs[c] to xs[c + 1], so the last
                // entry has to be W.
                const double xs[7] = {0, m.X(90), m.X(220), m.X(350), m.X(480), m.X(611), W};
                const QString legendas[6] = {QStringLiteral("QUANTIDADE"), QStringLiteral("ESPÉCIE"), QStringLiteral("MARCA"),
                    QStringLiteral("NUMERAÇÃO"), QStringLiteral("PESO LÍQUIDO (Kg)"), QStringLiteral("PESO BRUTO (Kg)")};
                const QString nomes[6] = {QStringLiteral("rllTransQTDE"), QStringLiteral("rllTransEspecie"), QStringLiteral("rllTransMarca"),
                    QStringLiteral("rllTransNumeracao"), QStringLiteral("rllTransPesoLiq"), QStringLiteral("rllTransPesoBruto")};
                // The boxes are drawn once with captions and no values; the volumes are then
                // written over them as loose text. A note without volumes therefore still shows
                // the empty frames.
                for (int c = 0; c < 6; ++c) m.Caixa(b, QString(), xs[c], y + 2 * L, xs[c + 1] - xs[c], L, legendas[c], QString());
                for (int v = 0; v < tr.Vol.Count(); ++v) {
                    const TVolCollectionItem& vol = tr.Vol[v];
                    // A quantity of zero is turned into an empty string, and empty strings are
                    // skipped below.
                    const QString valores[6] = {vol.qVol > 0 ? QString::number(vol.qVol) : QString(), vol.esp, vol.marca, vol.nVol,
                        PesoDANFe(vol.pesoL), PesoDANFe(vol.pesoB)};
                    // cada volume a mais fica uma altura de campo abaixo do anterior
                    for (int c = 0; c < 6; ++c)
                        if (!valores[c].isEmpty())
                            b.Texto(nomes[c] + (v ? QString::number(v + 1) : QString()), xs[c] + 2, y + 2 * L + 18 + v * 12,
                                xs[c + 1] - xs[c] - 4, 12, valores[c], m.Dado, c == 0 || c >= 4 ? TAlinhamento::Direita : TAlinhamento::Esquerda);
                }
                b.Altura = 10 + 3 * L + 2;
                pg.Adiciona(b);
            }
        }
        // Comes last so that the item header is directly above the first item row of the page.
        barras(pagina);
    };
    // Only page 1 has a foot. The bands are placed by absolute position, starting where the
    // reserved space begins, and do not depend on where the items stopped.
    m.Pg.AoTerminarPagina = [&](TPaginasDFe& pg, int pagina) {
        if (pagina != 1) return;
        double y = pg.AlturaUtil() - rodapePagina1;
        if (mostraISSQN) {
            pg.AdicionaEm(bISSQN, y);
            y += bISSQN.Altura;
        }
        pg.AdicionaEm(bAdicionais, y);
        y += bAdicionais.Altura;
        if (canhotoNoPe) {
            pg.AdicionaEm(bDivisao, y);
            pg.AdicionaEm(bCanhoto, y + bDivisao.Altura);
        }
    };

    // Has to come after both callbacks are assigned, since page 1 gets its header, recipient and
    // tax sections from them.
    m.Pg.NovaPagina();

    // ---- itens ----
    const double alturaLinha = d.EspacoEntreProdutos > 12 ? d.EspacoEntreProdutos : 12;
    // Os valores de uma linha vêm na ordem destes campos; cada coluna acha o
    // seu campo uma vez por documento, e não pelo nome a cada linha.
    const QStringList campos = {QStringLiteral("txtCodigo"), QStringLiteral("rlmDescricao"), QStringLiteral("txtNCM"),
        QStringLiteral("txtCST"), QStringLiteral("txtCFOP"), QStringLiteral("txtUnidade"), QStringLiteral("txtQuantidade"),
        QStringLiteral("txtValorUnitario"), QStringLiteral("txtValorTotal"), QStringLiteral("txtValorDesconto"),
        QStringLiteral("txtBaseICMS"), QStringLiteral("txtValorICMS"), QStringLiteral("txtValorIPI"),
        QStringLiteral("txtAliqICMS"), QStringLiteral("txtAliqIPI")};
    std::vector<qsizetype> campoDaColuna;
    campoDaColuna.reserve(colunas.size());
    // A column whose name is not in campos gets -1 and is printed blank through valorDaColuna.
    for (const TColunaDANFe& c : colunas) campoDaColuna.push_back(campos.indexOf(c.Nome));
    std::vector<QString> valores(size_t(campos.size()));
    std::vector<TTextoNaCelula> celulas(colunas.size());
    const QString vazio;
    // Returns a reference and copies nothing, so vazio has to live outside the lambda, and the
    // result is valid just until the next item overwrites valores.
    auto valorDaColuna = [&](size_t k) -> const QString& {
        return campoDaColuna[k] < 0 ? vazio : valores[size_t(campoDaColuna[k])];
    };
    for (int i = 0; i < n.Det.Count(); ++i) {
        const TDetCollectionItem& det = n.Det[i];
        const TProd& p = det.Prod;
        const TICMS& icms = det.Imposto.ICMS;
        TUnidadeItemDANFe u = UnidadeItemDANFe(d, p);
        // For a service item, recognised by its service list code, the column stays blank; for
        // goods it is the origin followed by the CST or CSOSN.
        QString cst = det.Imposto.ISSQN.cListServ.isEmpty()
                          ? OrigemMercadoriaToStr(icms.orig) + d.ObterCSTouCSOSN(n.Emit.CRT, icms.CSOSN, icms.CST)
                          : QString();
        // The order must be exactly that of campos, fifteen entries in both. The discount is
        // filled even when its column is missing, because columns look values up by position. cst
        // and the texts of u are moved from and must not be read after this.
        valores = {d.ObterCodigoProduto(p.cEAN, p.cProd), d.ObterDescricaoProduto(n, i), p.NCM, std::move(cst), p.CFOP,
            std::move(u.Unidade), std::move(u.Quantidade), std::move(u.ValorUnitario), FormatarMoeda(p.vProd),
            FormatarMoeda(p.vDesc), FormatarMoeda(icms.vBC), FormatarMoeda(icms.vICMS), FormatarMoeda(det.Imposto.IPI.vIPI),
            FormatarMoeda(icms.pICMS), FormatarMoeda(det.Imposto.IPI.pIPI)};
        // cada valor sai inteiro na sua coluna (ver EncaixarNaCelula)
        double altura = alturaLinha;
        // First pass: fits and measures each cell. The row height is that of the tallest cell plus
        // 1, so nothing can be drawn until all cells are measured. A description 30 high gives a
        // row of 31.
        for (size_t k = 0; k < colunas.size(); ++k) {
            const TColunaDANFe& c = colunas[k];
            celulas[k] = EncaixarNaCelula(valorDaColuna(k), m.Item, c.Esquerda, c.Direita - c.Esquerda, RecuoCelulaItemDANFe,
                PisoFonteItemDANFe);
            altura = std::max(altura, AlturaTextoPx(celulas[k].Texto, celulas[k].Fonte, celulas[k].Largura) + 1);
        }
        TBandaDFe b(QStringLiteral("rlbItens"), W, altura);
        // Room for a text and a rule per column plus the right and bottom rules: with all 15
        // columns that is 32 objects.
        b.Reserva(2 * colunas.size() + 2);
        // Shades the second, fourth and following even rows; the index counts over the whole note,
        // so the pattern does not restart on a new page.
        if (d.AlternaCoresProdutos && i % 2 == 1) b.Fundo = CorLinhaAlternada;
        for (size_t k = 0; k < colunas.size(); ++k) {
            const TColunaDANFe& c = colunas[k];
            const TTextoNaCelula& v = celulas[k];
            // An empty value adds no text object, but its column rule is still drawn below.
            if (!v.Texto.isEmpty()) {
                TObjetoRelatorio& o = b.Texto(c.Nome, v.X, 0.5, v.Largura, altura - 1, v.Texto, v.Fonte, c.Alinhamento);
                o.Quebra = true;
                o.Vertical = TAlinhamentoVertical::Topo;
            }
            if (!continuo) b.Linha(c.Esquerda, 0, c.Esquerda, altura, 0.5);
        }
        if (!continuo) {
            b.Linha(W, 0, W, altura, 0.5);
            b.Linha(0, altura, W, altura, 0.5);
        }
        b.Altura = altura;
        // The loop opens no pages itself: adding a row that does not fit is what leads to the next
        // page. The band is moved and must not be used afterwards.
        m.Pg.Adiciona(std::move(b));
        QString infAd = p.xProd.isEmpty() ? QString() : det.infAdProd.trimmed();
        // The test for an empty marker is needed because QString::replace with an empty search
        // string would insert a line break between all the characters.
        if (!d.QuebraDeLinha().isEmpty()) infAd.replace(d.QuebraDeLinha(), QStringLiteral("\r\n"));
        // The extra band is printed just in the option that shows the item's information
        // separately.
        if (!infAd.isEmpty() && d.ExibeInforAdicProduto == TinfAdcProd::infSeparadamente) {
            // At least 14 high, otherwise the measured text plus 2. It is measured with the same
            // width, W - 4, with which it is drawn.
            const double h = std::max(14.0, AlturaTextoPx(infAd, m.Item, W - 4) + 2);
            TBandaDFe bi(QStringLiteral("RLBandInfAd"), W, h);
            bi.Memo(QStringLiteral("RLMemoInfAd"), 2, 1, W - 4, infAd, m.Item);
            if (!continuo) {
                // Draws the left, right and bottom sides; the bottom rule of the item row above
                // serves as the top.
                bi.Linha(0, 0, 0, h, 0.5);
                bi.Linha(W, 0, W, h, 0.5);
                bi.Linha(0, h, W, h, 0.5);
            }
            bi.Altura = h;
            m.Pg.Adiciona(std::move(bi));
        }
    }

    // ---- continuação dos dados adicionais ----
    if (!continuacao.isEmpty()) {
        TBandaDFe b(QStringLiteral("rlbContinuacaoInformacoesComplementares"), W, 0);
        m.TituloSecao(b, 0, QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"));
        // The band starts with height 0 because its size is known only after the text is laid out.
        // If the text ends at 52, the frame runs from 10 to 54 and the band is 54 high.
        const double fim = b.Memo(QStringLiteral("rlmContinuacaoDadosAdicionais"), 2, 12, W - 4, continuacao,
            Fonte(m.Info.Nome, std::max(1, d.Fonte.TamanhoFonteInformacoesComplementares)));
        if (!continuo) b.Retangulo(0, 10, W, fim - 10 + 2, 0.5);
        b.Altura = fim + 2;
        // If the items ended on page 1, the continuation goes to a new page unless the option
        // allows it there; if they already went past page 1, it follows directly after them.
        if (m.Pg.PaginaAtual() == 1 && !d.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina) m.Pg.NovaPagina();
        m.Pg.Adiciona(b);
    }
    // Completes the document while the locals captured by the callbacks still exist; the access
    // key goes along with the finished report.
    return m.Pg.Finaliza(chave);
}
