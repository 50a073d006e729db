/*
 * Lays out the landscape A4 DANFE of an NF-e and returns it as a prepared report. The job is done
 * by a set of local functions that each build one band for a given width, and by two page
 * callbacks that decide which bands go on which page. Page 1 gives up a strip at one side for the
 * receipt stub and cut line and carries the fixed footers, so its content is narrower than that of
 * later pages. For that reason widths are passed down as a parameter and an item row is built
 * again when it moves to another page. Footers are measured before the first page starts, since
 * their height is reserved there.
 */
#include "fiscal/printouts/DANFeRLPaisagem.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DANFeRLComum.h"
#include "fiscal/printouts/DANFeRLRetrato.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/RelatorioDFe.h"
#include "platform/DocumentosBR.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Medidas do desenho: a área útil de uma folha A4 deitada com margens de 7 mm.
constexpr double kLarguraDesenho = 1071;
// The side strip of page 1 takes kCanhoto + kDivisao = 73 drawing units, so about 998 of the 1071
// units remain for its content. These horizontal measures go through X() before use.
constexpr double kCanhoto = 57;   // canhoto
constexpr double kDivisao = 16;   // linha de corte ao lado do canhoto
constexpr double kTitulo = 32;    // coluna do título de pé de cada quadro
// A vertical measure, used as it stands without X(): the issuer, identification and access key
// boxes end at this height, and the operation nature row starts there.
constexpr double kTopoEmitente = 105;

// Adds to the common A4 layout what the landscape form needs: a larger data font and the upright
// titles. The base constructor gets 297 by 210 mm and the drawing width, from which X() takes its
// scale.
class TMontagem : public TMontagemDANFe {
public:
    // Dado is replaced after the base constructor has set up the fonts. Boxes drawn later through
    // Caixa and the texts that borrow Dado.Nome therefore depend on this step having run.
    explicit TMontagem(TDoxNFeDANFeRL& d) : TMontagemDANFe(d, 297, 210, kLarguraDesenho)
    {
        // no paisagem os valores saem um ponto maiores que "demais campos"
        Dado = Fonte(D.Fonte.NomeFamilia(), D.Fonte.TamanhoFonteDemaisCampos + 1, D.Fonte.Negrito);
    }

    // Título de pé (90°) na coluna da esquerda do quadro, em uma ou duas linhas.
    void TituloLateral(TBandaDFe& b, double y, double h, const QString& linha1, const QString& linha2 = {}) const
    {
        // With Continuo the column is left blank but still takes up its width, because the fields
        // start after it in both modes. Otherwise the column is split between the lines of the
        // title: with w = 32 a single line gets 28, while two lines get 14 each and the second one
        // starts at x = 16. Text boxes keep the upright proportions of the column, and Rotacao
        // turns the text inside them.
        if (Continuo) return;
        const double w = X(kTitulo);
        b.Retangulo(0, y, w, h, 0.5);
        const double faixa = linha2.isEmpty() ? w - 4 : (w - 4) / 2;
        TObjetoRelatorio& t1 = b.Texto(QString(), 2, y + 2, faixa, h - 4, linha1, Titulo, TAlinhamento::Centro);
        t1.Rotacao = 90;
        if (!linha2.isEmpty()) {
            TObjetoRelatorio& t2 = b.Texto(QString(), 2 + faixa, y + 2, faixa, h - 4, linha2, Titulo, TAlinhamento::Centro);
            t2.Rotacao = 90;
        }
    }
};

// Shared by the identification box and the stub, so both show the series in the same form.
QString Serie(const TNFe& n)
{
    return QStringLiteral("SÉRIE ") + QString::number(n.Ide.serie);
}

// Pedaços [a, b) de uma faixa, por frações.
struct TFaixa {
    // Start and end of the usable strip of a box row, in already scaled coordinates. Em turns a
    // fraction into an x position: for a strip from 32 to 998, Em(0.6) is 32 + 966 * 0.6 = 611.6.
    // Neighbouring fields use the same fraction as end and start, so their borders meet.
    double Inicio, Fim;
    double Em(double fracao) const { return Inicio + (Fim - Inicio) * fracao; }
};

} // namespace

// Builds the whole report in one pass: measures what depends on the text, defines the band
// builders, installs the page callbacks, then adds items and the continuation of the additional
// data. The callbacks and builders capture local variables by reference, so they are valid only
// while this method is running and must not be kept after it returns.
TRelatorioPreparado TfrlDANFeRLPaisagem::Preparar()
{
    TDoxNFeDANFeRL& d = DANFE;
    TNFe& n = NFe;
    TMontagem m(d);
    const double W = m.W;
    const double L = m.Linha;
    const bool continuo = m.Continuo;
    // Set before the first page is opened, because the page start callback reads it to decide
    // whether continuation pages repeat the item header.
    QuantidadeItens = n.Det.Count();
    const QString chave = RetirarPrefixoChave(n.infNFe.ID);
    const TSituacaoDANFe sit = SituacaoDANFe(d, n);
    const QString numero = NumeroDANFe(n, d.FormatarNumeroDocumento);
    const QString serie = Serie(n);
    const double larguraLateral = m.X(kCanhoto + kDivisao);
    // The position named prRodape puts the stub on the right edge in this layout; other values put
    // it on the left.
    const bool canhotoDireita = d.PosCanhoto == TPosRecibo::prRodape;
    const double T = m.X(kTitulo);

    // largura do conteúdo e deslocamento de cada página: a primeira cede a
    // faixa do canhoto
    auto larguraPagina = [&](int pagina) { return pagina == 1 ? W - larguraLateral : W; };
    // Content shifts right only when the stub is on the left of page 1. With the stub on the right
    // the page is narrowed by larguraPagina alone and still starts at 0.
    auto deslocamentoPagina = [&](int pagina) { return pagina == 1 && !canhotoDireita ? larguraLateral : 0.0; };

    // ---- dados adicionais e continuação ----
    const double larguraInfoPagina1 = (larguraPagina(1) - T) * 0.7 - 4;
    // The width just above is that of the complementary information box: 70% of the strip after
    // the title column, less 2 pixels on each side. It has to stay equal to the box drawn in
    // bAdicionais, or the text would be measured for one width and wrapped in another. The split
    // keeps in dadosAdicionais what goes on page 1 and leaves the rest in continuacao, which stays
    // empty when the box is allowed to grow.
    QString dadosAdicionais = d.ObterDadosAdicionais(n), continuacao;
    const double alturaInfoFixa = 124 - 30;
    if (!d.ExpandirDadosAdicionaisAuto)
        TfrlDANFeRLRetrato::DividirDadosAdicionais(dadosAdicionais, m.Info, larguraInfoPagina1, alturaInfoFixa - 12,
            dadosAdicionais, continuacao);
    // The fixed height is 94, of which 82 is offered to the text when splitting. In automatic mode
    // the box follows the text: a text 200 high gives 212, and one 50 high stays at 94.
    const double alturaInfo = d.ExpandirDadosAdicionaisAuto
                                  ? std::max(alturaInfoFixa, AlturaTextoPx(dadosAdicionais, m.Info, larguraInfoPagina1) + 12)
                                  : alturaInfoFixa;

    // ---- colunas dos itens ----
    const bool sn = n.Emit.CRT == TCRT::crt1 || n.Emit.CRT == TCRT::crt4;
    // Decided once from the discount total of the note, so the header and rows on different pages
    // agree on whether the discount column exists.
    const bool comDesconto = d.ExibirDescAcrescItem(n.Total.ICMSTot.vDesc);
    // o percentual vale só para esta impressão: a opção de total líquido do
    // componente não muda
    const bool totalLiquido = d.ImprimeTotalLiquido && !d.ImprimeDescPorPercentual;
    // Computes the item columns for a given content width. Header and rows both call it with the
    // same width, which keeps titles, borders and values aligned. The fiscal columns at the right
    // have fixed widths, the code and EAN sit at the left, and the description takes what is
    // between them. Column names double as keys for the values in linhaItem, so a renamed column
    // must be renamed there too.
    auto colunasDaLargura = [&](double largura) {
        // The right panel takes 634 units. With a code column of 54 and the EAN shown, the
        // description gets 998 - 634 - 54 - 72 = 238 units on page 1 and 311 on later pages.
        std::vector<TColunaDANFe> cols;
        // painel da direita: larguras fixas, alinhado à borda direita
        const double inicioDireita = largura - m.X(634);
        // The configured code width never goes below 10 units. From 114 units up the long title is
        // used; narrower columns get the abbreviated one.
        const double cod = m.X(std::max(10, d.LarguraCodProd));
        double x = 0;
        cols.push_back({QStringLiteral("txtCodigo"), x, x + cod,
            cod < m.X(114) ? QStringLiteral("CÓDIGO DO PROD. / SERV.") : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO"), {},
            TAlinhamento::Esquerda});
        x += cod;
        if (d.ExibeEAN()) {
            cols.push_back({QStringLiteral("txtEAN"), x, x + m.X(72), QStringLiteral("EAN"), {}, TAlinhamento::Centro});
            x += m.X(72);
        }
        const double wDesc = inicioDireita - x;
        cols.push_back({QStringLiteral("rlmDescricao"), x, inicioDireita,
            wDesc < m.X(73) ? QStringLiteral("DESCR. PROD. / SERV.") : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO"), {},
            TAlinhamento::Esquerda});
        x = inicioDireita;
        // Appends a column at the current x and advances it. The real width is w + 2 units, so the
        // literals passed below are 2 less than the space they take; the sums for the panel must
        // count this.
        auto col = [&](const QString& nome, double w, const QString& t1, const QString& t2, TAlinhamento al) {
            cols.push_back({nome, x, x + m.X(w + 2), t1, t2, al});
            x += m.X(w + 2);
        };
        col(QStringLiteral("txtNCM"), 42, QStringLiteral("NCM / SH"), {}, TAlinhamento::Centro);
        col(QStringLiteral("txtCST"), 22, sn ? QStringLiteral("CSOSN") : QStringLiteral("CST"), sn ? QStringLiteral("/ CST") : QString(),
            TAlinhamento::Centro);
        col(QStringLiteral("txtCFOP"), 22, QStringLiteral("CFOP"), {}, TAlinhamento::Centro);
        col(QStringLiteral("txtUnidade"), 25, QStringLiteral("UNID."), {}, TAlinhamento::Centro);
        // With the net total option the last two value columns change meaning while keeping their
        // names: txtValorTotal is titled as the discount and txtValorDesconto as the net value.
        // linhaItem swaps the values in the same way, so the two places must change together.
        const QString tituloTotal2 = totalLiquido ? QStringLiteral("DESCONTO") : QStringLiteral("TOTAL");
        const QString tituloDesc1 = d.ImprimeDescPorPercentual ? QStringLiteral("PERC.(%)") : QStringLiteral("VALOR");
        const QString tituloDesc2 = totalLiquido ? QStringLiteral("LÍQUIDO") : QStringLiteral("DESCONTO");
        if (comDesconto) {
            col(QStringLiteral("txtQuantidade"), 51, QStringLiteral("QUANTIDADE"), {}, TAlinhamento::Direita);
            col(QStringLiteral("txtValorUnitario"), 62, QStringLiteral("VALOR"), QStringLiteral("UNITÁRIO"), TAlinhamento::Direita);
            col(QStringLiteral("txtValorTotal"), 43, QStringLiteral("VALOR"), tituloTotal2, TAlinhamento::Direita);
            col(QStringLiteral("txtValorDesconto"), 53, tituloDesc1, tituloDesc2, TAlinhamento::Direita);
        } else {
            // quantidade, valor unitário e total dividem o espaço do desconto
            const double w = std::trunc((51 + 62 + 43 + 53 + 6 - 12) / 3.0);
            col(QStringLiteral("txtQuantidade"), w + 2, QStringLiteral("QUANTIDADE"), {}, TAlinhamento::Direita);
            col(QStringLiteral("txtValorUnitario"), w + 2, QStringLiteral("VALOR UNITÁRIO"), {}, TAlinhamento::Direita);
            col(QStringLiteral("txtValorTotal"), w + 2, QStringLiteral("VALOR TOTAL"), {}, TAlinhamento::Direita);
        }
        col(QStringLiteral("txtBaseICMS"), 56, QStringLiteral("BASE"), QStringLiteral("CÁLC. ICMS"), TAlinhamento::Direita);
        col(QStringLiteral("txtValorICMS"), 38, QStringLiteral("VALOR"), QStringLiteral("I.C.M.S."), TAlinhamento::Direita);
        col(QStringLiteral("txtBaseICMSST"), 50, QStringLiteral("BASE CALC"), QStringLiteral("ICMS S.T."), TAlinhamento::Direita);
        col(QStringLiteral("txtValorICMSST"), 40, QStringLiteral("VALOR"), QStringLiteral("ICMS S.T."), TAlinhamento::Direita);
        col(QStringLiteral("txtValorIPI"), 38, QStringLiteral("VALOR"), QStringLiteral("I.P.I."), TAlinhamento::Direita);
        col(QStringLiteral("txtAliqICMS"), 24, QStringLiteral("ALÍQUOTAS"), QStringLiteral("ICMS"), TAlinhamento::Direita);
        // The last column runs to the right edge instead of having its own width, so it absorbs
        // what the others leave: 40 units with the discount column and 44 without it. Its first
        // title is empty because the one of txtAliqICMS spans both rate columns.
        cols.push_back({QStringLiteral("txtAliqIPI"), x, largura, QString(), QStringLiteral("IPI"), TAlinhamento::Direita});
        return cols;
    };

    // ---- emitente, identificação e chave (todas as páginas) ----
    auto emitente = [&](int pagina, double Wc) {
        const double topo = kTopoEmitente;
        // The band is fixed in height: the 105 of the top boxes, two field rows and 3 more pixels,
        // or 168 with rows of 30. The boxes for the name, the identification and the key share the
        // top, and the key box takes whatever width is left, so it is wider after page 1.
        TBandaDFe b(QStringLiteral("rlbEmitente"), Wc, topo + 2 * L + 1 + 2);
        const double xId = m.X(465), xChave = m.X(611);
        const double wChave = Wc - xChave;
        if (!continuo) {
            b.Retangulo(0, 0, xId - 2, topo, 0.5);
            b.Texto(QString(), 2, 1, xId - 6, 8, QStringLiteral("IDENTIFICAÇAO DO EMITENTE"), m.Legenda);
        }
        QImage logo;
        const bool temLogo = TDFeReportFortes::CarregarLogo(logo, d.Logo());
        // The enlarged logo replaces the name and address only if an image was really loaded; when
        // loading fails, the text is printed even with the option on.
        if (temLogo && d.ExpandeLogoMarca()) {
            // logotipo ampliado no lugar do nome e do endereço
            b.Imagem(QStringLiteral("rliLogo"), 4, 10, m.X(450), topo - 14, logo);
        } else {
            // With a small logo the text starts at 88, after the 80 pixel image, and its width
            // shrinks to end at the same right limit. Without one it uses the whole box.
            double xTexto = 4, wTexto = xId - 10;
            if (temLogo) {
                b.Imagem(QStringLiteral("rliLogo"), 4, 12, 80, std::min(80.0, topo - 14), logo);
                xTexto = 88;
                wTexto = xId - 6 - xTexto;
            }
            // Memo returns the y where its text ended. A long name that wraps to more lines
            // therefore pushes the address down instead of being overprinted by it.
            const double y = b.Memo(QStringLiteral("rlmEmitente"), xTexto, 12, wTexto,
                d.ObterNomeEmitente(n.Emit.xNome, n.Emit.xFant), Fonte(m.Dado.Nome, d.Fonte.TamanhoFonteRazaoSocial, true),
                TAlinhamento::Centro);
            const TenderEmit& e = n.Emit.EnderEmit;
            QString end = e.xLgr.trimmed();
            // The number "0" is taken as no number and left out of the address. The same test is
            // applied to the recipient and to the pickup and delivery places.
            if (e.nro != QLatin1String("0")) end += QStringLiteral(", ") + e.nro;
            end += QLatin1Char(' ') + e.xCpl.trimmed() + QStringLiteral(" - ") + e.xBairro.trimmed() + QStringLiteral(" CEP:") +
                   FormatarCEP(e.CEP) + QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") + e.UF;
            if (!e.fone.isEmpty()) end += QStringLiteral("\nTEL: ") + FormatarFone(e.fone);
            if (!d.Site().isEmpty()) end += QLatin1Char('\n') + d.Site();
            if (!d.Email().isEmpty()) end += QLatin1Char('\n') + d.Email();
            // A size of zero or less counts as not configured and falls back to 7 points.
            const int tamEnd = d.Fonte.TamanhoFonteEndereco > 0 ? d.Fonte.TamanhoFonteEndereco : 7;
            b.Memo(QStringLiteral("rlmEndereco"), xTexto, y + 2, wTexto, end, Fonte(m.Dado.Nome, tamEnd), TAlinhamento::Centro);
        }
        // The height is set again after the memos, whatever their text needed, because the rows
        // below are drawn at fixed positions and the next band must start right after them.
        b.Altura = topo + 2 * L + 1 + 2;
        // identificação
        if (!continuo) {
            b.Retangulo(xId, 0, xChave - xId - 2, topo, 0.5);
            b.Texto(QString(), xId, 2, xChave - xId - 2, 16, QStringLiteral("DANFE"), Fonte(m.Titulo.Nome, 13, true), TAlinhamento::Centro);
            b.Texto(QString(), xId, 18, xChave - xId - 2, 9, QStringLiteral("DOCUMENTO AUXILIAR DA"), m.Legenda, TAlinhamento::Centro);
            b.Texto(QString(), xId, 26, xChave - xId - 2, 9, QStringLiteral("NOTA FISCAL ELETRÔNICA"), m.Legenda, TAlinhamento::Centro);
            b.Texto(QString(), xId + 4, 38, 60, 9, QStringLiteral("0 - ENTRADA"), m.Legenda);
            b.Texto(QString(), xId + 4, 47, 60, 9, QStringLiteral("1 - SAÍDA"), m.Legenda);
            b.Retangulo(xChave - 26, 38, 18, 18, 0.5);
        }
        b.Texto(QStringLiteral("rllEntradaSaida"), xChave - 26, 38, 18, 18, TipoNFeToStr(n.Ide.tpNF), Fonte(m.Dado.Nome, 10, true),
            TAlinhamento::Centro);
        // Courier gets a smaller size, 7 instead of 9 points, because its fixed-width digits take
        // more room in this narrow box.
        const bool courier = d.Fonte.Nome == TNomeFonte::nfCourierNew;
        b.Texto(QStringLiteral("rllNumNF1"), xId, courier ? 61 : 60, xChave - xId - 2, 13, numero,
            Fonte(m.Dado.Nome, courier ? 7 : 9, true), TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllSERIE1"), xId, 74, xChave - xId - 2, 13, serie, Fonte(m.Dado.Nome, 9, true), TAlinhamento::Centro);
        // The number of pages is not known while this page is being laid out, so a marker takes
        // the place of the total.
        b.Texto(QStringLiteral("rllPageNumber"), xId, 88, xChave - xId - 2, 13,
            QStringLiteral("fl. ") + QString::number(pagina) + QLatin1Char('/') + MarcaTotalPaginasDFe, Fonte(m.Dado.Nome, 8, true),
            TAlinhamento::Centro);
        // chave
        if (!continuo) b.Retangulo(xChave, 0, wChave, topo, 0.5);
        // Module width of the barcode in millimetres: the free width divided by 277 and limited to
        // 0.33. A width of 83.1 mm gives 0.30, and anything from about 91.4 mm up stays at the
        // limit, so the wider key box of later pages does not stretch the bars further.
        const double moduloMm = std::min(0.33, PxParaMm(wChave - 16) / 277.0);
        b.CodigoBarras(QStringLiteral("rlbCodigoBarras"), xChave + 8, 3, wChave - 16, 30, chave, moduloMm);
        if (!continuo) b.Texto(QString(), xChave + 2, 35, wChave - 4, 8, QStringLiteral("CHAVE DE ACESSO"), m.Legenda);
        TFonteRelatorio fChave = Fonte(m.Dado.Nome, 9, true);
        const QString chaveFormatada = FormatarChaveAcesso(chave);
        // The key is fitted to a width 2 pixels smaller than that of its text box, which keeps the
        // last digits from touching the limit. The font is a local copy, so the adjustment does
        // not affect other texts.
        TDFeReportFortes::AjustarTamanhoFonte(fChave, chaveFormatada, wChave - 14, 1);
        b.Texto(QStringLiteral("rllChave"), xChave + 2, 43, wChave - 12, 12, chaveFormatada, fChave, TAlinhamento::Centro);
        // Running position for the optional parts under the key. The status reason moves it from
        // 57 to 74 and the second barcode adds 25 more. The portal lines start wherever it ends;
        // the second line sits 10 below even when the first is not shown.
        double yChave = 57;
        if (sit.MostraXMotivo && !sit.XMotivo.isEmpty()) {
            b.Texto(QStringLiteral("rllXmotivo"), xChave + 2, yChave, wChave - 4, 16, sit.XMotivo, Fonte(m.Dado.Nome, 11, true),
                TAlinhamento::Centro);
            yChave += 17;
        }
        if (sit.BarrasFS) {
            b.CodigoBarras(QStringLiteral("rlbCodigoBarrasFS"), xChave + 8, yChave, wChave - 16, 24, sit.ChaveFS, moduloMm);
            yChave += 25;
        }
        const TFonteRelatorio fPortal = Fonte(m.Dado.Nome, 7);
        if (sit.Portal1)
            b.Texto(QStringLiteral("rllDadosVariaveis1a"), xChave + 2, yChave, wChave - 4, 10,
                QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"), fPortal, TAlinhamento::Centro);
        if (sit.Portal2)
            b.Texto(QStringLiteral("rllDadosVariaveis1b"), xChave + 2, yChave + 10, wChave - 4, 10,
                QStringLiteral("www.nfe.fazenda.gov.br/portal ou no site da Sefaz autorizadora"), fPortal, TAlinhamento::Centro);
        // natureza e protocolo; inscrições e CNPJ
        m.Caixa(b, QStringLiteral("rllNatOperacao"), 0, topo, xChave, L, QStringLiteral("NATUREZA DE OPERAÇÃO"), n.Ide.natOp);
        // Without a protocol to show, the box is still framed so the row keeps its outline.
        if (sit.MostraProtocolo)
            m.Caixa(b, QStringLiteral("rllDadosVariaveis3"), xChave, topo, wChave, L, sit.LegendaProtocolo, sit.Protocolo,
                TAlinhamento::Centro);
        else if (!continuo)
            b.Retangulo(xChave, topo, wChave, L, 0.5);
        // The third box is given the remainder instead of another w3, so the row ends exactly at
        // the content edge. Other rows in this code close their last box in the same way.
        const double w3 = Wc / 3;
        m.Caixa(b, QStringLiteral("rllInscricaoEstadual"), 0, topo + L, w3, L + 1, QStringLiteral("INSCRIÇÃO ESTADUAL"), n.Emit.IE);
        m.Caixa(b, QStringLiteral("rllInscrEstSubst"), w3, topo + L, w3, L + 1, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."),
            n.Emit.IEST);
        m.Caixa(b, QStringLiteral("rllCNPJ"), 2 * w3, topo + L, Wc - 2 * w3, L + 1, QStringLiteral("CNPJ / CPF"),
            FormatarCNPJouCPF(n.Emit.CNPJCPF));
        return b;
    };

    // Quadros com título de pé: os campos vão da coluna do título à borda.
    auto faixaCampos = [&](double Wc) { return TFaixa{T, Wc}; };

    // Three rows of fields placed by fractions of the strip after the title column. The last row
    // is one pixel taller, which matches the height of 3 * L + 1 given to the side title.
    auto destinatario = [&](double Wc) {
        TBandaDFe b(QStringLiteral("rlbDestinatario"), Wc, 3 * L + 1 + 2);
        m.TituloLateral(b, 0, 3 * L + 1, QStringLiteral("DESTINATÁRIO"), QStringLiteral("/ REMETENTE"));
        const TFaixa f = faixaCampos(Wc);
        const TEnderDest& e = n.Dest.EnderDest;
        QString end = e.xLgr;
        if (e.nro != QLatin1String("0")) end += QStringLiteral(", ") + e.nro;
        if (!e.xCpl.isEmpty()) end += QLatin1Char(' ') + e.xCpl;
        QString horaSaida;
        // Layouts above 0 and below 3.0 bring the exit time in its own field; for the others,
        // including an unfilled version 0, it is part of dSaiEnt. Midnight is treated as no time
        // given in both cases: 14:05 prints as 14:05:00, while 00:00 leaves the field blank.
        if (n.infNFe.Versao > 0 && n.infNFe.Versao < 3.0)
            horaSaida = n.Ide.hSaiEnt.isValid() && n.Ide.hSaiEnt != QTime(0, 0) ? n.Ide.hSaiEnt.toString(QStringLiteral("hh:mm:ss")) : QString();
        else if (n.Ide.dSaiEnt.isValid() && n.Ide.dSaiEnt.time() != QTime(0, 0))
            horaSaida = n.Ide.dSaiEnt.time().toString(QStringLiteral("hh:mm:ss"));
        auto caixa = [&](const QString& nome, int linha, double de, double ate, const QString& legenda, const QString& valor) {
            m.Caixa(b, nome, f.Em(de), linha * L, f.Em(ate) - f.Em(de), linha == 2 ? L + 1 : L, legenda, valor);
        };
        caixa(QStringLiteral("rllDestNome"), 0, 0, 0.6, QStringLiteral("NOME / RAZÃO SOCIAL"), n.Dest.xNome);
        // A foreign identification, when present, takes precedence and is printed as it came,
        // without the CNPJ or CPF formatting.
        caixa(QStringLiteral("rllDestCNPJ"), 0, 0.6, 0.8, QStringLiteral("CNPJ / CPF"),
            !n.Dest.idEstrangeiro.isEmpty() ? n.Dest.idEstrangeiro : FormatarCNPJouCPF(n.Dest.CNPJCPF));
        caixa(QStringLiteral("rllEmissao"), 0, 0.8, 1, QStringLiteral("DATA DA EMISSÃO"), FormatarData(n.Ide.dEmi.date()));
        caixa(QStringLiteral("rllDestEndereco"), 1, 0, 0.45, QStringLiteral("ENDEREÇO"), end);
        caixa(QStringLiteral("rllDestBairro"), 1, 0.45, 0.65, QStringLiteral("BAIRRO / DISTRITO"), e.xBairro);
        caixa(QStringLiteral("rllDestCEP"), 1, 0.65, 0.8, QStringLiteral("CEP"), e.CEP > 0 ? FormatarCEP(e.CEP) : QString());
        caixa(QStringLiteral("rllSaida"), 1, 0.8, 1, QStringLiteral("DATA SAÍDA / ENTRADA"),
            n.Ide.dSaiEnt.isValid() ? FormatarData(n.Ide.dSaiEnt.date()) : QString());
        caixa(QStringLiteral("rllDestCidade"), 2, 0, 0.35, QStringLiteral("MUNICÍPIO"), e.xMun);
        caixa(QStringLiteral("rllDestFone"), 2, 0.35, 0.55, QStringLiteral("FONE / FAX"), FormatarFone(e.fone));
        caixa(QStringLiteral("rllDestUF"), 2, 0.55, 0.6, QStringLiteral("UF"), e.UF);
        caixa(QStringLiteral("rllDestIE"), 2, 0.6, 0.8, QStringLiteral("INSCRIÇÃO ESTADUAL"), n.Dest.IE);
        caixa(QStringLiteral("rllHoraSaida"), 2, 0.8, 1, QStringLiteral("HORA DA SAÍDA"), horaSaida);
        return b;
    };

    // Used for both the pickup and the delivery place. The band name is also the prefix of its
    // fields, as in rlbQuandoEntregaNome, so the two bands never share a control name. The second
    // row gets h - L, which is 34 when rows are 30 high, to reach the bottom of the side title.
    auto local = [&](const QString& nome, const QString& titulo2, const TLocal& l, double Wc) {
        TBandaDFe b(nome, Wc, 66);
        const double h = 2 * L + 4;
        m.TituloLateral(b, 0, h, QStringLiteral("INFORMAÇÕES"), titulo2);
        const TFaixa f = faixaCampos(Wc);
        QString end = l.xLgr;
        if (l.nro != QLatin1String("0")) end += QStringLiteral(", ") + l.nro;
        if (!l.xCpl.isEmpty()) end += QStringLiteral(" - ") + l.xCpl;
        auto caixa = [&](const QString& sufixo, int linha, double de, double ate, const QString& legenda, const QString& valor) {
            m.Caixa(b, nome + sufixo, f.Em(de), linha * L, f.Em(ate) - f.Em(de), linha == 1 ? h - L : L, legenda, valor);
        };
        caixa(QStringLiteral("Nome"), 0, 0, 0.5, QStringLiteral("NOME / RAZÃO SOCIAL"), l.xNome);
        caixa(QStringLiteral("CNPJ"), 0, 0.5, 0.7, QStringLiteral("CNPJ / CPF"), FormatarCNPJouCPF(l.CNPJCPF));
        caixa(QStringLiteral("IE"), 0, 0.7, 0.85, QStringLiteral("INSCRIÇÃO ESTADUAL"), l.IE);
        caixa(QStringLiteral("Fone"), 0, 0.85, 1, QStringLiteral("TELEFONE / FAX"), FormatarFone(l.fone));
        caixa(QStringLiteral("Endereco"), 1, 0, 0.45, QStringLiteral("ENDEREÇO"), end);
        caixa(QStringLiteral("Bairro"), 1, 0.45, 0.65, QStringLiteral("BAIRRO / DISTRITO"), l.xBairro);
        caixa(QStringLiteral("CEP"), 1, 0.65, 0.77, QStringLiteral("CEP"), l.CEP > 0 ? FormatarCEP(l.CEP) : QString());
        caixa(QStringLiteral("Municipio"), 1, 0.77, 0.95, QStringLiteral("MUNICÍPIO"), l.xMun);
        caixa(QStringLiteral("UF"), 1, 0.95, 1, QStringLiteral("UF"), l.UF);
        return b;
    };

    // grade de cinco colunas (duplicatas e pagamentos, até 15)
    auto grade5 = [&](const QString& nome, const QString& titulo, const QString& tituloCurto, int total,
                      const std::function<QStringList(int)>& celula, const std::function<QString(int, int)>& nomeCelula,
                      const QStringList& legendas, double Wc) {
        // At most 15 entries are printed, three rows of five. The integer division rounds up: 7
        // entries give (7 + 4) / 5 = 2 rows and a box 27 + 12 = 39 high. Callers add the band only
        // when there is at least one entry, which keeps the row count from being zero.
        const int usados = std::min(total, 15);
        const int linhas = (usados + 4) / 5;
        const double alturaCaixa = 27 + (linhas - 1) * 12;
        TBandaDFe b(nome, Wc, alturaCaixa + 1);
        // Up to five entries make a single row only 27 high, too short for the full upright title,
        // so the short one is used.
        m.TituloLateral(b, 0, alturaCaixa, usados < 6 ? tituloCurto : titulo);
        const TFaixa f = faixaCampos(Wc);
        const double wc = (f.Fim - f.Inicio) / 5;
        if (!continuo) {
            b.Retangulo(f.Inicio, 0, f.Fim - f.Inicio, alturaCaixa, 0.5);
            for (int c = 1; c < 5; ++c) b.Linha(f.Inicio + c * wc, 0, f.Inicio + c * wc, alturaCaixa, 0.5);
            // The captions split each column by the number of legends and the values below by the
            // number of strings returned by celula. Both must have the same count for a value to
            // sit under its caption. The last part is right-aligned in both, as it is the amount.
            for (int c = 0; c < 5; ++c)
                for (int k = 0; k < legendas.size(); ++k)
                    b.Texto(QString(), f.Inicio + c * wc + 2 + k * (wc - 4) / legendas.size(), 1, (wc - 4) / legendas.size(), 8,
                        legendas[k], m.Legenda, k == legendas.size() - 1 ? TAlinhamento::Direita : TAlinhamento::Esquerda);
        }
        for (int i = 0; i < usados; ++i) {
            // Entries fill row by row: index 6, the seventh, falls on row 1, column 1, at y = 10 +
            // 12 = 22.
            const int lin = i / 5, col = i % 5;
            const QStringList v = celula(i);
            for (int k = 0; k < v.size(); ++k)
                b.Texto(nomeCelula(i, k), f.Inicio + col * wc + 2 + k * (wc - 4) / v.size(), 10 + lin * 12, (wc - 4) / v.size(), 12,
                    v[k], Fonte(m.Dado.Nome, 7), k == v.size() - 1 ? TAlinhamento::Direita : TAlinhamento::Esquerda);
        }
        return b;
    };

    // Two rows of totals. The products total keeps its place at X(789) on the first row, and the
    // space before it is divided among four boxes, or five when the approximate taxes are printed.
    auto impostos = [&](double Wc) {
        const TICMSTot& t = n.Total.ICMSTot;
        TBandaDFe b(QStringLiteral("rlbImposto"), Wc, 2 * L + 2);
        m.TituloLateral(b, 0, 2 * L + 1, QStringLiteral("CÁLCULO"), QStringLiteral("DO IMPOSTO"));
        const bool aprox = t.vTotTrib > Currency() && d.ImprimeTributos == TpcnTributos::trbNormal;
        const auto dir = TAlinhamento::Direita;
        // Holds the left borders plus the final one: six values with the approximate taxes and
        // five without them. xs[5] exists only in the first case, so its use has to stay under the
        // same condition. Without that box each column is (789 - 32) / 4 = 189.25 units wide.
        std::vector<double> xs;
        if (aprox)
            xs = {T, m.X(182), m.X(334), m.X(486), m.X(638), m.X(789)};
        else
            for (int c = 0; c < 5; ++c) xs.push_back(T + c * (m.X(789) - T) / 4);
        m.Caixa(b, QStringLiteral("rllBaseICMS"), xs[0], 0, xs[1] - xs[0], L, QStringLiteral("BASE DE CÁLCULO DO ICMS"), FormatarMoeda(t.vBC), dir);
        m.Caixa(b, QStringLiteral("rllValorICMS"), xs[1], 0, xs[2] - xs[1], L, QStringLiteral("VALOR DO ICMS"), FormatarMoeda(t.vICMS), dir);
        m.Caixa(b, QStringLiteral("rllBaseICMST"), xs[2], 0, xs[3] - xs[2], L, QStringLiteral("BASE CÁLC. ICMS SUBSTITUIÇÃO"), FormatarMoeda(t.vBCST), dir);
        m.Caixa(b, QStringLiteral("rllValorICMST"), xs[3], 0, xs[4] - xs[3], L, QStringLiteral("VALOR DO ICMS SUBSTITUIÇÃO"), FormatarMoeda(t.vST), dir);
        if (aprox)
            m.Caixa(b, QStringLiteral("rllTotalTributos"), xs[4], 0, xs[5] - xs[4], L, QStringLiteral("VALOR APROXIMADO DOS TRIBUTOS"),
                FormatarMoeda(t.vTotTrib), dir);
        m.Caixa(b, QStringLiteral("rllTotalProdutos"), m.X(789), 0, Wc - m.X(789), L, QStringLiteral("VALOR TOTAL DOS PRODUTOS"), FormatarMoeda(t.vProd), dir);
        const double w6 = (Wc - T) / 6;
        // The captions have accents and are read as UTF-8, while the control names are plain ASCII
        // and can be read as Latin-1.
        const struct {
            const char* nome;
            const char* legenda;
            Currency valor;
        } linha2[] = {{"rllFrete", "VALOR DO FRETE", t.vFrete}, {"rllSeguro", "VALOR DO SEGURO", t.vSeg},
            {"rllDescontos", "DESCONTO", t.vDesc}, {"rllAcessorias", "OUTRAS DESPESAS ACESSÓRIAS", t.vOutro},
            {"rllValorIPI", "VALOR DO IPI", t.vIPI}, {"rllTotalNF", "VALOR TOTAL DA NOTA", t.vNF}};
        for (int c = 0; c < 6; ++c)
            m.Caixa(b, QString::fromLatin1(linha2[c].nome), T + c * w6, L, c == 5 ? Wc - T - 5 * w6 : w6, L + 1,
                QString::fromUtf8(linha2[c].legenda), FormatarMoeda(linha2[c].valor), dir);
        return b;
    };

    // The third row grows with the number of volumes. One volume, or none, uses the normal height;
    // each further one adds 12, so three volumes with rows of 30 give 90 + 2 + 24 = 116.
    auto transporte = [&](double Wc) {
        const TTransp& tr = n.Transp;
        const int volumes = tr.Vol.Count();
        const double extra = volumes > 1 ? (volumes - 1) * 12 : 0;
        const double h = 3 * L + 2 + extra;
        TBandaDFe b(QStringLiteral("rlbTransp"), Wc, h + 2);
        m.TituloLateral(b, 0, h, QStringLiteral("TRANSPORTADOR"), QStringLiteral("VOL. TRANSP."));
        const TFaixa f = faixaCampos(Wc);
        auto caixa = [&](const QString& nome, int linha, double de, double ate, const QString& legenda, const QString& valor,
                         double altura) { m.Caixa(b, nome, f.Em(de), linha * L, f.Em(ate) - f.Em(de), altura, legenda, valor); };
        caixa(QStringLiteral("rllTransNome"), 0, 0, 0.35, QStringLiteral("RAZÃO SOCIAL"), tr.Transporta.xNome, L);
        caixa(QStringLiteral("rllTransModFrete"), 0, 0.35, 0.5, QStringLiteral("FRETE POR CONTA"),
            ModalidadeFreteToDescStr(tr.modFrete, VersaoLeiauteDANFe(n)), L);
        caixa(QStringLiteral("rllTransCodigoANTT"), 0, 0.5, 0.62, QStringLiteral("CÓDIGO ANTT"), tr.veicTransp.RNTC, L);
        caixa(QStringLiteral("rllTransPlaca"), 0, 0.62, 0.74, QStringLiteral("PLACA DO VEÍCULO"), tr.veicTransp.placa, L);
        caixa(QStringLiteral("rllTransUFPlaca"), 0, 0.74, 0.78, QStringLiteral("UF"), tr.veicTransp.UF, L);
        caixa(QStringLiteral("rllTransCNPJ"), 0, 0.78, 1, QStringLiteral("CNPJ / CPF"),
            tr.Transporta.CNPJCPF.trimmed().isEmpty() ? QString() : FormatarCNPJouCPF(tr.Transporta.CNPJCPF), L);
        caixa(QStringLiteral("rllTransEndereco"), 1, 0, 0.5, QStringLiteral("ENDEREÇO"), tr.Transporta.xEnder, L);
        caixa(QStringLiteral("rllTransCidade"), 1, 0.5, 0.74, QStringLiteral("MUNICÍPIO"), tr.Transporta.xMun, L);
        caixa(QStringLiteral("rllTransUF"), 1, 0.74, 0.78, QStringLiteral("UF"), tr.Transporta.UF, L);
        caixa(QStringLiteral("rllTransIE"), 1, 0.78, 1, QStringLiteral("INSCRIÇÃO ESTADUAL"), tr.Transporta.IE, L);
        // These cuts place both the empty captioned boxes and the volume values written over them,
        // so the two stay aligned if a cut changes.
        const double cortes[7] = {0, 0.12, 0.3, 0.48, 0.66, 0.83, 1};
        const QString legendas[6] = {QStringLiteral("QUANTIDADE"), QStringLiteral("ESPÉCIE"), QStringLiteral("MARCA"),
            QStringLiteral("NUMERAÇÃO"), QStringLiteral("PESO BRUTO (Kg)"), QStringLiteral("PESO LÍQUIDO (Kg)")};
        const QString nomes[6] = {QStringLiteral("rllTransQTDE"), QStringLiteral("rllTransEspecie"), QStringLiteral("rllTransMarca"),
            QStringLiteral("rllTransNumeracao"), QStringLiteral("rllTransPesoBruto"), QStringLiteral("rllTransPesoLiq")};
        // The boxes are drawn once without value and span all volume lines; the loop below writes
        // the values inside them, one line of 12 per volume.
        for (int c = 0; c < 6; ++c) caixa(QString(), 2, cortes[c], cortes[c + 1], legendas[c], QString(), L + 2 + extra);
        for (int v = 0; v < volumes; ++v) {
            const TVolCollectionItem& vol = tr.Vol[v];
            const QString valores[6] = {vol.qVol > 0 ? QString::number(vol.qVol) : QString(), vol.esp, vol.marca, vol.nVol,
                PesoDANFe(vol.pesoB), PesoDANFe(vol.pesoL)};
            // Empty values create no object. The first volume keeps the plain control name and the
            // next ones get a suffix starting at 2, as in rllTransMarca2. Quantity and the two
            // weights are right-aligned, the descriptive fields left-aligned.
            for (int c = 0; c < 6; ++c)
                if (!valores[c].isEmpty())
                    b.Texto(nomes[c] + (v ? QString::number(v + 1) : QString()), f.Em(cortes[c]) + 2, 2 * L + 10 + v * 12,
                        f.Em(cortes[c + 1]) - f.Em(cortes[c]) - 4, 12, valores[c], m.Dado,
                        c == 0 || c >= 4 ? TAlinhamento::Direita : TAlinhamento::Esquerda);
        }
        return b;
    };

    // Section title in the first 10 pixels and the column titles in the grey strip from 10 to 35.
    // It must be built with the width of the page it goes on, since the description column changes
    // size from page 1 to the others.
    auto cabecalhoItens = [&](int pagina, double Wc) {
        const std::vector<TColunaDANFe> colunas = colunasDaLargura(Wc);
        TBandaDFe b(QStringLiteral("rlbCabecalhoItens"), Wc, 35);
        m.TituloSecao(b, 0, pagina == 1 ? QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")
                                        : QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"));
        if (!continuo) {
            b.Retangulo(0, 10, Wc, 25, 0.5, QColor(0xDD, 0xDD, 0xDD));
            for (const TColunaDANFe& c : colunas) {
                // The line between the two rate columns starts at 22 instead of 10, because the
                // upper half of that area holds one title common to both.
                if (c.Esquerda > 0 && c.Nome != QLatin1String("txtAliqIPI")) b.Linha(c.Esquerda, 10, c.Esquerda, 35, 0.5);
                if (c.Nome == QLatin1String("txtAliqIPI")) b.Linha(c.Esquerda, 22, c.Esquerda, 35, 0.5);
                // The upper title of txtAliqICMS spans to the right edge and so also covers the
                // IPI rate column, which has no upper title of its own.
                const double largura = c.Nome == QLatin1String("txtAliqICMS") ? Wc - c.Esquerda : c.Direita - c.Esquerda;
                // o título que não cabe na coluna desce de fonte
                if (!c.Titulo1.isEmpty()) {
                    // A title that does not fit its column goes down in size, here to a floor one
                    // point below that of the values, 4 instead of 5. Titles with no second line
                    // get the full 23 of height and may wrap.
                    const TTextoNaCelula t = EncaixarNaCelula(c.Titulo1, m.Legenda, c.Esquerda, largura, 1, PisoFonteItemDANFe - 1);
                    TObjetoRelatorio& t1 = b.Texto(QStringLiteral("Tit_") + c.Nome, t.X, 11, t.Largura,
                        c.Titulo2.isEmpty() ? 23 : 11, t.Texto, t.Fonte, TAlinhamento::Centro);
                    t1.Quebra = c.Titulo2.isEmpty();
                }
                if (!c.Titulo2.isEmpty()) {
                    // For issuers under the CSOSN titles the second line of the CST column starts
                    // at 4 points already; the other titles start at the size of the captions.
                    const TTextoNaCelula t2 = EncaixarNaCelula(c.Titulo2,
                        Fonte(m.Legenda.Nome, c.Nome == QLatin1String("txtCST") && sn ? 4 : m.Legenda.Tamanho), c.Esquerda,
                        c.Direita - c.Esquerda, 1, PisoFonteItemDANFe - 1);
                    b.Texto(QStringLiteral("Tit2_") + c.Nome, t2.X, 23, t2.Largura, 11, t2.Texto, t2.Fonte, TAlinhamento::Centro);
                }
            }
        }
        return b;
    };

    // Returns no band, one or two, according to the situation of the note. The page start callback
    // adds them on all pages, just before the item header. The contingency band is grey only when
    // it has the main text; with the detail line alone it keeps the plain background.
    auto faixasDeAviso = [&](double Wc) {
        std::vector<TBandaDFe> r;
        if (sit.Barra) {
            TBandaDFe b(QStringLiteral("rlbCanceladaDenegada"), Wc, 30);
            b.Fundo = QColor(0xD0, 0xD0, 0xD0);
            b.Texto(QStringLiteral("rllCanceladaDenegada"), 0, 4, Wc, 22, sit.TextoBarra, Fonte(m.Dado.Nome, 14, true), TAlinhamento::Centro);
            r.push_back(b);
        }
        if (!sit.TextoContingencia.isEmpty() || !sit.LinhaContingencia.isEmpty()) {
            TBandaDFe b(QStringLiteral("rlbAvisoContingencia"), Wc, 28);
            if (!sit.TextoContingencia.isEmpty()) {
                b.Fundo = QColor(0xD0, 0xD0, 0xD0);
                b.Texto(QStringLiteral("rllAvisoContingencia"), 0, 1, Wc, 15, sit.TextoContingencia, Fonte(m.Dado.Nome, 10, true),
                    TAlinhamento::Centro);
            }
            if (!sit.LinhaContingencia.isEmpty())
                b.Texto(QStringLiteral("rllContingencia"), 0, 16, Wc, 12, sit.LinhaContingencia, Fonte(m.Dado.Nome, 7), TAlinhamento::Centro);
            r.push_back(b);
        }
        return r;
    };

    // ---- rodapés da primeira página ----
    const double W1 = larguraPagina(1);
    const TISSQNtot& iss = n.Total.ISSQNtot;
    // The service tax box appears when asked for, or by itself when there is some service amount
    // and the issuer has a municipal registration. The band is built in either case, but it counts
    // in the footer height and is placed on the page only when this is true.
    const bool mostraISSQN = d.ExibeDadosISSQN || ((iss.vServ + iss.vBC + iss.vISS) > Currency() && !n.Emit.IM.isEmpty());
    TBandaDFe bISSQN(QStringLiteral("rlbISSQN"), W1, 29);
    {
        m.TituloLateral(bISSQN, 0, 27, QStringLiteral("ISSQN"));
        const TFaixa f = faixaCampos(W1);
        const double w = (f.Fim - f.Inicio) / 4;
        const auto dir = TAlinhamento::Direita;
        m.Caixa(bISSQN, QStringLiteral("rllISSQNInscricao"), f.Inicio, 0, w, 27, QStringLiteral("INSCRIÇÃO MUNICIPAL"), n.Emit.IM);
        m.Caixa(bISSQN, QStringLiteral("rllISSQNValorServicos"), f.Inicio + w, 0, w, 27, QStringLiteral("VALOR TOTAL DOS SERVIÇOS"),
            FormatarMoeda(iss.vServ), dir);
        m.Caixa(bISSQN, QStringLiteral("rllISSQNBaseCalculo"), f.Inicio + 2 * w, 0, w, 27, QStringLiteral("BASE DE CÁLCULO DO ISSQN"),
            FormatarMoeda(iss.vBC), dir);
        m.Caixa(bISSQN, QStringLiteral("rllISSQNValorISSQN"), f.Inicio + 3 * w, 0, f.Fim - f.Inicio - 3 * w, 27,
            QStringLiteral("VALOR DO ISSQN"), FormatarMoeda(iss.vISS), dir);
    }
    // Created with height zero and completed at the end of the block. The box is alturaInfo + 2
    // high and 12 more are left under it for the user and system line: with the fixed 94 the band
    // ends up 96 + 12 = 108 high.
    TBandaDFe bAdicionais(QStringLiteral("rlbDadosAdicionais"), W1, 0);
    {
        const double caixa = alturaInfo + 2;
        m.TituloLateral(bAdicionais, 0, caixa, QStringLiteral("DADOS"), d.ExpandirDadosAdicionaisAuto ? QStringLiteral("ADIC.") : QStringLiteral("ADICIONAIS"));
        const TFaixa f = faixaCampos(W1);
        const double xFisco = f.Em(0.7);
        if (!continuo) {
            bAdicionais.Retangulo(f.Inicio, 0, xFisco - f.Inicio, caixa, 0.5);
            bAdicionais.Retangulo(xFisco, 0, f.Fim - xFisco, caixa, 0.5);
            bAdicionais.Texto(QString(), f.Inicio + 2, 1, xFisco - f.Inicio - 4, 8, QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), m.Legenda);
            bAdicionais.Texto(QString(), xFisco + 2, 1, f.Fim - xFisco - 4, 8, QStringLiteral("RESERVADO AO FISCO"), m.Legenda);
        }
        if (!dadosAdicionais.isEmpty()) {
            // The text starts at 10, under the caption, and is given alturaInfo - 10. Wrapping and
            // top alignment are set by hand because this is a plain text object and not a memo.
            TObjetoRelatorio& o = bAdicionais.Texto(QStringLiteral("rlmDadosAdicionais"), f.Inicio + 2, 10, larguraInfoPagina1,
                alturaInfo - 10, dadosAdicionais, m.Info);
            o.Quebra = true;
            o.Vertical = TAlinhamentoVertical::Topo;
        }
        if (!n.procNFe.xMsg.isEmpty())
            bAdicionais.Memo(QStringLiteral("rlmDadosFisco"), xFisco + 2, 10, f.Fim - xFisco - 4, n.procNFe.xMsg, m.Info);
        // The homologation notice is drawn over both boxes, across their whole width, after the
        // additional data.
        if (!sit.Homologacao.isEmpty())
            bAdicionais.Texto(QStringLiteral("rllHomologacao"), f.Inicio, 24, f.Fim - f.Inicio, 30, sit.Homologacao,
                Fonte(m.Dado.Nome, 14, true), TAlinhamento::Centro);
        if (!d.Usuario().isEmpty())
            bAdicionais.Texto(QStringLiteral("rllUsuario"), f.Inicio, caixa, (f.Fim - f.Inicio) / 2, 10,
                QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + FormatarDataHora(QDateTime::currentDateTime()) + QStringLiteral(" - ") +
                    d.Usuario(),
                m.Legenda);
        if (!d.Sistema().isEmpty())
            bAdicionais.Texto(QStringLiteral("rllSistema"), f.Em(0.5), caixa, (f.Fim - f.Inicio) / 2, 10, d.Sistema(), m.Legenda,
                TAlinhamento::Direita);
        bAdicionais.Altura = caixa + 12;
    }
    // Height kept free at the foot of page 1. It has to be known before the first page is opened,
    // which is why both footer bands are built earlier than the content above them. With the
    // service tax box and the fixed data box it is 29 + 108 = 137.
    const double rodapePagina1 = (mostraISSQN ? bISSQN.Altura : 0) + bAdicionais.Altura;

    // ---- canhoto de pé e linha de corte (primeira página) ----
    auto canhoto = [&](double H) {
        const double w = m.X(kCanhoto);
        TBandaDFe b(QStringLiteral("pnlCanhoto"), w, H);
        // The inner line moves from 15 to 25 units when the summary is printed, making room for it
        // between the receipt statement and the signature area; the summary occupies the units
        // from 13 to 24.
        const double linha = m.X(d.ExibeResumoCanhoto ? 25 : 15);
        const double caixaNF = 110;  // número e série no pé do canhoto
        if (!continuo) {
            b.Retangulo(0, 0, w, H, 0.5);
            // Positions are counted up from the foot. For H = 740 the number and series box starts
            // at 630, the receipt date area at 500, and the signature takes what remains above
            // that.
            b.Linha(0, H - caixaNF, w, H - caixaNF, 0.5);
            b.Linha(linha, 0, linha, H - caixaNF, 0.5);
            b.Linha(linha, H - caixaNF - 130, w, H - caixaNF - 130, 0.5);
            TObjetoRelatorio& rec = b.Texto(QStringLiteral("rllRecebemosDe"), 1, 2, m.X(12), H - caixaNF - 4,
                QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO").arg(n.Emit.xNome),
                m.Legenda);
            rec.Rotacao = 90;
            TObjetoRelatorio& data = b.Texto(QStringLiteral("rllDataRecebimento"), linha + 3, H - caixaNF - 128, m.X(12), 126,
                QStringLiteral("DATA DE RECEBIMENTO"), m.Legenda);
            data.Rotacao = 90;
            TObjetoRelatorio& ident = b.Texto(QStringLiteral("rllIdentificacao"), linha + 3, 2, m.X(12), H - caixaNF - 134,
                QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), m.Legenda);
            ident.Rotacao = 90;
            TObjetoRelatorio& nfe = b.Texto(QStringLiteral("rllNFe"), 2, H - caixaNF + 2, m.X(18), caixaNF - 4, QStringLiteral("NF-e"),
                Fonte(m.Titulo.Nome, 12, true), TAlinhamento::Centro);
            nfe.Rotacao = 90;
        }
        if (d.ExibeResumoCanhoto) {
            // A configured text replaces the summary entirely; otherwise it is composed from the
            // issue date, the recipient and the total of the note.
            const QString resumo = !d.TextoResumoCanhoto.isEmpty()
                                       ? d.TextoResumoCanhoto
                                       : QStringLiteral("EMISSÃO: ") + FormatarData(n.Ide.dEmi.date()) + QStringLiteral("  -  ") +
                                             QStringLiteral("DEST. / REM.: ") + n.Dest.xNome + QStringLiteral("  -  ") +
                                             QStringLiteral("VALOR TOTAL: R$ ") + FormatarMoeda(n.Total.ICMSTot.vNF);
            TObjetoRelatorio& r = b.Texto(QStringLiteral("rllResumo"), m.X(13), 2, m.X(11), H - caixaNF - 4, resumo, m.Legenda);
            r.Rotacao = 90;
        }
        // The number and the series, like the summary, are printed even when Continuo leaves out
        // the frames and fixed captions.
        TObjetoRelatorio& num = b.Texto(QStringLiteral("rllNumNF0"), m.X(20), H - caixaNF + 2, m.X(17), caixaNF - 4, numero,
            Fonte(m.Titulo.Nome, 8, true), TAlinhamento::Centro);
        num.Rotacao = 90;
        TObjetoRelatorio& ser = b.Texto(QStringLiteral("rllSERIE0"), m.X(38), H - caixaNF + 2, m.X(17), caixaNF - 4, serie,
            Fonte(m.Titulo.Nome, 8, true), TAlinhamento::Centro);
        ser.Rotacao = 90;
        return b;
    };
    auto divisao = [&](double H) {
        const double w = m.X(kDivisao);
        TBandaDFe b(QStringLiteral("pnlDivisao"), w, H);
        // Dashes of 4 pixels every 8, with the last one cut at H so that it does not go past the
        // page.
        if (!continuo)
            for (double y = 0; y < H; y += 8) b.Linha(w / 2, y, w / 2, std::min(H, y + 4), 0.5);
        return b;
    };

    // ---- páginas ----
    m.Pg.AoIniciarPagina = [&](TPaginasDFe& pg) {
        // Position, footer reserve and width depend on the page number and are set before any band
        // is added, because the bands that follow rely on them. Page 2 onwards has no side strip
        // and no reserved footer.
        const int pagina = pg.PaginaAtual();
        const double Wc = larguraPagina(pagina);
        pg.DeslocamentoX = deslocamentoPagina(pagina);
        pg.ReservaRodape = pagina == 1 ? rodapePagina1 : 0;
        // An empty or missing path simply gives no watermark. The band has height zero, is placed
        // first so that the content is drawn after it, and the cursor is then returned to the top
        // so it takes no space. The image is centred on the content width, not on the sheet.
        if (QFileInfo(d.MarcadAgua).isFile()) {
            TBandaDFe marca(QStringLiteral("rliMarcaDagua1"), Wc, 0);
            marca.Imagem(QStringLiteral("rliMarcaDagua1"), Wc / 2 - 168, pagina == 1 ? 427 : 300, 336, 234, QImage(d.MarcadAgua));
            pg.AdicionaEm(marca, 0);
            pg.DefineCursor(0);
        }
        pg.Adiciona(emitente(pagina, Wc));
        if (pagina == 1) {
            pg.Adiciona(destinatario(Wc));
            if (!n.Retirada.xLgr.isEmpty()) pg.Adiciona(local(QStringLiteral("rlbQuandoRetirada"), QStringLiteral("DE RETIRADA"), n.Retirada, Wc));
            if (!n.Entrega.xLgr.isEmpty()) pg.Adiciona(local(QStringLiteral("rlbQuandoEntrega"), QStringLiteral("DE ENTREGA"), n.Entrega, Wc));
            // fatura
            const TFat& fat = n.Cobr.Fat;
            // An unfilled version, 0, is treated like layout 4.0. From that layout on the invoice
            // box needs an invoice number; before it, cash and term payments are shown even
            // without one, and other payment kinds need the number.
            const bool v4 = n.infNFe.Versao >= 4.0 || n.infNFe.Versao == 0;
            bool mostraFatura = d.ExibeCampoFatura;
            QString primeira;
            if (v4) {
                primeira = QStringLiteral("DADOS DA FATURA");
                mostraFatura = mostraFatura && !fat.nFat.isEmpty();
            } else {
                switch (n.Ide.indPag) {
                case TpcnIndicadorPagamento::ipVista: primeira = QStringLiteral("PAGAMENTO À VISTA"); break;
                case TpcnIndicadorPagamento::ipPrazo: primeira = QStringLiteral("PAGAMENTO A PRAZO"); break;
                default:
                    primeira = QStringLiteral("OUTROS");
                    mostraFatura = mostraFatura && !fat.nFat.isEmpty();
                }
            }
            if (mostraFatura) {
                TBandaDFe b(QStringLiteral("RLBFaturaReal"), Wc, L + 4 + 2);
                m.TituloLateral(b, 0, L + 4, QStringLiteral("FATURA"));
                const TFaixa f = faixaCampos(Wc);
                // Without an invoice number the payment kind is the only content of the row. The
                // other boxes are still drawn, but without captions and amounts, so zeros are not
                // printed for data that was not given.
                const bool comNumero = !fat.nFat.isEmpty();
                const auto dir = TAlinhamento::Direita;
                auto caixa = [&](const QString& nome, double de, double ate, const QString& legenda, const QString& valor, TAlinhamento al) {
                    m.Caixa(b, nome, f.Em(de), 0, f.Em(ate) - f.Em(de), L + 4, legenda, valor, al);
                };
                caixa(QStringLiteral("rllFaturaTipo"), 0, 0.35, QStringLiteral("PAGAMENTO"), primeira, TAlinhamento::Esquerda);
                caixa(QStringLiteral("rllFaturaNumero"), 0.35, 0.55, comNumero ? QStringLiteral("NÚMERO") : QString(), fat.nFat,
                    TAlinhamento::Esquerda);
                caixa(QStringLiteral("rllFaturaValorOriginal"), 0.55, 0.7, comNumero ? QStringLiteral("VALOR ORIGINAL") : QString(),
                    comNumero ? FormatarMoeda(fat.vOrig) : QString(), dir);
                caixa(QStringLiteral("rllFaturaValorDesconto"), 0.7, 0.85, comNumero ? QStringLiteral("VALOR DESCONTO") : QString(),
                    comNumero ? FormatarMoeda(fat.vDesc) : QString(), dir);
                caixa(QStringLiteral("rllFaturaValorLiquido"), 0.85, 1, comNumero ? QStringLiteral("VALOR LÍQUIDO") : QString(),
                    comNumero ? FormatarMoeda(fat.vLiq) : QString(), dir);
                pg.Adiciona(b);
            }
            if (d.ExibeCampoDuplicata && n.Cobr.Dup.Count() > 0) {
                const QString partes[3] = {QStringLiteral("rllFatNum"), QStringLiteral("rllFatData"), QStringLiteral("rllFatValor")};
                // The three strings returned for an instalment follow the order of the three
                // captions, and partes supplies their control names in that same order, numbered
                // from 1.
                pg.Adiciona(grade5(QStringLiteral("rlbFatura"), QStringLiteral("DUPLICATA"), QStringLiteral("DUPL"), n.Cobr.Dup.Count(),
                    [&](int i) {
                        const TDupCollectionItem& dp = n.Cobr.Dup[i];
                        return QStringList{dp.nDup, FormatarData(dp.dVenc), FormatarMoeda(dp.vDup)};
                    },
                    [&](int i, int k) { return partes[k] + QString::number(i + 1); },
                    {QStringLiteral("Nº DUPLICATA"), QStringLiteral("VENC."), QStringLiteral("VALOR")}, Wc));
            }
            if (d.ExibeCampoDePagamento == TpcnInformacoesDePagamento::eipQuadro && n.pag.Count() > 0) {
                const QString partes[2] = {QStringLiteral("RLPagDescricao"), QStringLiteral("RLPagValor")};
                // Same grid with two parts per payment. Here the control names are numbered from
                // 0, unlike those of the instalments.
                pg.Adiciona(grade5(QStringLiteral("rlbPagamentoReal"), QStringLiteral("PAGAMENTO"), QStringLiteral("PAGT"), n.pag.Count(),
                    [&](int i) { return QStringList{tPagToDescStr(n.pag[i].tPag, n.pag[i].xPag), FormatarMoeda(n.pag[i].vPag)}; },
                    [&](int i, int k) { return partes[k] + QString::number(i); },
                    {QStringLiteral("DESCRIÇÃO"), QStringLiteral("VALOR")}, Wc));
            }
            pg.Adiciona(impostos(Wc));
            pg.Adiciona(transporte(Wc));
        }
        for (const TBandaDFe& b : faixasDeAviso(Wc)) pg.Adiciona(b);
        // Page 1 shows the item header even for a note without items. Later pages repeat it
        // whenever the note has items, including a page opened just for the continuation of the
        // additional data.
        if (pagina == 1 || QuantidadeItens > 0) pg.Adiciona(cabecalhoItens(pagina, Wc));
    };
    m.Pg.AoTerminarPagina = [&](TPaginasDFe& pg, int pagina) {
        if (pagina != 1) return;
        // The footers are placed from the foot of page 1 upwards by the same sum that was reserved
        // at its start, so they land in the space the items did not use, whatever the number of
        // items.
        double y = pg.AlturaUtil() - rodapePagina1;
        if (mostraISSQN) {
            pg.AdicionaEm(bISSQN, y);
            y += bISSQN.Altura;
        }
        pg.AdicionaEm(bAdicionais, y);
        // canhoto e linha de corte de pé, na borda escolhida
        const double H = pg.AlturaUtil();
        // Stub on the right: the cut line starts 73 units before the edge and the stub 57 units
        // before it. Stub on the left: the stub is at 0 and the cut line at 57. Either way the cut
        // line lies between the stub and the content.
        const double xCanhoto = canhotoDireita ? W - m.X(kCanhoto) : 0;
        const double xDivisao = canhotoDireita ? W - larguraLateral : m.X(kCanhoto);
        // The horizontal offset is borrowed to place the two upright bands outside the content
        // area and then restored, so that nothing added afterwards to this page is drawn over the
        // stub.
        const double deslocamento = pg.DeslocamentoX;
        pg.DeslocamentoX = xCanhoto;
        pg.AdicionaEm(canhoto(H), 0);
        pg.DeslocamentoX = xDivisao;
        pg.AdicionaEm(divisao(H), 0);
        pg.DeslocamentoX = deslocamento;
    };

    // Must come after both callbacks are assigned, because they hold the page contents, and before
    // the items, which ask for the current page to know their width.
    m.Pg.NovaPagina();

    // ---- itens ----
    const int base = d.Fonte.Nome == TNomeFonte::nfCourierNew ? 10 : 11;
    // The configured spacing counts only when it exceeds the base by more than 2. With a base of
    // 11, a spacing of 13 still gives rows of 11, while 14 gives 14.
    const double alturaLinha = base + 2 < d.EspacoEntreProdutos ? d.EspacoEntreProdutos : base;
    // Builds the row of one item. It works in two passes: the first fits all the values in their
    // columns and finds the tallest one, the second draws texts and borders with that common
    // height. Drawing in a single pass would leave borders shorter than a cell that wraps later in
    // the row.
    auto linhaItem = [&](int i, double Wc) {
        const std::vector<TColunaDANFe> colunas = colunasDaLargura(Wc);
        const TDetCollectionItem& det = n.Det[i];
        const TProd& p = det.Prod;
        const TICMS& icms = det.Imposto.ICMS;
        const TUnidadeItemDANFe u = UnidadeItemDANFe(d, p);
        const double desconto = d.CalcularValorDesconto(p.qCom.ParaDouble(), p.vUnCom, p.vDesc.ParaDouble());
        QString total, valorDesconto;
        // With the discount columns shown, a product of 100.00 with 10.00 of discount prints 10.00
        // in txtValorTotal and 90.00 in txtValorDesconto, following the swapped titles; without
        // the net option it prints 100.00 and 10.00.
        if (totalLiquido) {
            total = FormatarMoeda(desconto);
            valorDesconto = FormatarMoeda(p.vProd.ParaDouble() - desconto);
        } else {
            total = FormatarMoeda(p.vProd);
            valorDesconto = FormatarMoeda(desconto);
        }
        // Values are looked up by column name, so the map may hold entries for columns that are
        // not shown, such as the EAN or the discount. A column without an entry here would come
        // out empty, since value() returns an empty string for an unknown key.
        const QMap<QString, QString> valores{{QStringLiteral("txtCodigo"), d.ObterCodigoProduto(p.cEAN, p.cProd)},
            {QStringLiteral("txtEAN"), p.cEAN}, {QStringLiteral("rlmDescricao"), d.ObterDescricaoProduto(n, i)},
            {QStringLiteral("txtNCM"), p.NCM},
            {QStringLiteral("txtCST"), OrigemMercadoriaToStr(icms.orig) + d.ObterCSTouCSOSN(n.Emit.CRT, icms.CSOSN, icms.CST)},
            {QStringLiteral("txtCFOP"), p.CFOP}, {QStringLiteral("txtUnidade"), u.Unidade},
            {QStringLiteral("txtQuantidade"), u.Quantidade}, {QStringLiteral("txtValorUnitario"), u.ValorUnitario},
            {QStringLiteral("txtValorTotal"), total}, {QStringLiteral("txtValorDesconto"), valorDesconto},
            {QStringLiteral("txtBaseICMS"), FormatarMoeda(icms.vBC)}, {QStringLiteral("txtValorICMS"), FormatarMoeda(icms.vICMS)},
            {QStringLiteral("txtBaseICMSST"), FormatarMoeda(icms.vBCST)}, {QStringLiteral("txtValorICMSST"), FormatarMoeda(icms.vICMSST)},
            {QStringLiteral("txtValorIPI"), FormatarMoeda(det.Imposto.IPI.vIPI)},
            {QStringLiteral("txtAliqICMS"), FormatarMoeda(icms.pICMS)}, {QStringLiteral("txtAliqIPI"), FormatarMoeda(det.Imposto.IPI.pIPI)}};
        // cada valor sai inteiro na sua coluna (ver EncaixarNaCelula)
        std::vector<TTextoNaCelula> celulas;
        celulas.reserve(colunas.size());
        // Starts from the minimum row height and grows with the tallest cell, measured with the
        // font and width that EncaixarNaCelula returned and not with the original ones.
        double altura = alturaLinha;
        for (const TColunaDANFe& c : colunas) {
            celulas.push_back(EncaixarNaCelula(valores.value(c.Nome), m.Item, c.Esquerda, c.Direita - c.Esquerda,
                RecuoCelulaItemDANFe, PisoFonteItemDANFe));
            altura = std::max(altura, AlturaTextoPx(celulas.back().Texto, celulas.back().Fonte, celulas.back().Largura) + 1);
        }
        TBandaDFe b(QStringLiteral("rlbItens"), Wc, altura);
        // The index starts at 0, so the shaded rows are the second, the fourth and so on. It
        // follows the item and not the position on the page, so shading continues across page
        // breaks.
        if (d.AlternaCoresProdutos && i % 2 == 1) b.Fundo = CorLinhaAlternada;
        for (size_t k = 0; k < colunas.size(); ++k) {
            const TColunaDANFe& c = colunas[k];
            const TTextoNaCelula& v = celulas[k];
            if (!v.Texto.isEmpty()) {
                TObjetoRelatorio& o = b.Texto(c.Nome, v.X, 0, v.Largura, altura, v.Texto, v.Fonte, c.Alinhamento);
                o.Quebra = true;
                o.Vertical = TAlinhamentoVertical::Topo;
            }
            // Each column draws just its left border, even when its value is empty; the right edge
            // of the row is closed once after the loop.
            if (!continuo) b.Linha(c.Esquerda, 0, c.Esquerda, altura, 0.5);
        }
        if (!continuo) {
            b.Linha(Wc, 0, Wc, altura, 0.5);
            b.Linha(0, altura, Wc, altura, 0.5);
        }
        b.Altura = altura;
        return b;
    };
    // a banda é montada na largura da página em que cai
    auto adicionaNaLargura = [&](const std::function<TBandaDFe(double)>& montar) {
        TBandaDFe b = montar(larguraPagina(m.Pg.PaginaAtual()));
        if (b.Altura > m.Pg.EspacoRestante() && m.Pg.Cursor() > 0) {
            m.Pg.NovaPagina();
            b = montar(larguraPagina(m.Pg.PaginaAtual()));
        }
        m.Pg.Adiciona(std::move(b));
    };
    for (int i = 0; i < n.Det.Count(); ++i) {
        adicionaNaLargura([&](double Wc) { return linhaItem(i, Wc); });
        const TProd& p = n.Det[i].Prod;
        // An item without a product name prints no additional information, even if the field is
        // filled.
        QString infAd = p.xProd.isEmpty() ? QString() : n.Det[i].infAdProd.trimmed();
        // The test for an empty separator is needed: in Qt, replacing an empty string inserts the
        // new text between all the characters.
        if (!d.QuebraDeLinha().isEmpty()) infAd.replace(d.QuebraDeLinha(), QStringLiteral("\r\n"));
        if (!infAd.isEmpty() && d.ExibeInforAdicProduto == TinfAdcProd::infSeparadamente)
            adicionaNaLargura([&](double Wc) {
                // The height follows the text with a minimum of 14, measured at the same width Wc
                // - 4 used by the memo below. Rows of this kind have only outer borders, as the
                // text crosses all the columns.
                const double h = std::max(14.0, AlturaTextoPx(infAd, m.Item, Wc - 4) + 2);
                TBandaDFe bi(QStringLiteral("RLBandInfAd"), Wc, h);
                bi.Memo(QStringLiteral("RLMemoInfAd"), 2, 1, Wc - 4, infAd, m.Item);
                if (!continuo) {
                    bi.Linha(0, 0, 0, h, 0.5);
                    bi.Linha(Wc, 0, Wc, h, 0.5);
                    bi.Linha(0, h, Wc, h, 0.5);
                }
                // Restores the measured height after the memo, so the band ends at the bottom line
                // just drawn.
                bi.Altura = h;
                return bi;
            });
    }

    // ---- continuação dos dados adicionais ----
    if (!continuacao.isEmpty()) {
        // If the items ended on page 1, the rest of the additional data goes to a new page unless
        // the option allows it to follow the items there. When the items already reached a later
        // page, it continues on that one.
        if (m.Pg.PaginaAtual() == 1 && !d.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina) m.Pg.NovaPagina();
        adicionaNaLargura([&](double Wc) {
            TBandaDFe b(QStringLiteral("rlbContinuacaoInformacoesComplementares"), Wc, 0);
            m.TituloSecao(b, 0, QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"));
            // The frame can be drawn only after the memo, because fim, the y where the text ended,
            // gives its height. The font size is kept at 1 point or more in case the setting is
            // zero.
            const double fim = b.Memo(QStringLiteral("rlmContinuacaoDadosAdicionais"), 2, 12, Wc - 4, continuacao,
                Fonte(m.Info.Nome, std::max(1, d.Fonte.TamanhoFonteInformacoesComplementares)));
            if (!continuo) b.Retangulo(0, 10, Wc, fim - 10 + 2, 0.5);
            b.Altura = fim + 2;
            return b;
        });
    }
    // Closes the report after all the bands are in; the callbacks installed above are still valid
    // at this point because their captured variables live until the method returns.
    return m.Pg.Finaliza(chave);
}
