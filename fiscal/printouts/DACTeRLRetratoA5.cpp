/*
 * Lays out the half-size portrait DACTE, stacking bands from top to bottom in fixed order.
 * Preparar first builds the document table and then calls Montar twice, as the header prints the
 * total number of pages, which is known only after a full layout. Montar creates each band with
 * its starting height, has a method fill it and passes it to Adiciona, which places and records
 * it. Several filling methods raise or lower the band's height to fit their text, so a band must
 * be filled before it is added. A page callback repeats the header and list titles on later pages.
 */
#include "fiscal/printouts/DACTeRLRetratoA5.h"

#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/engine/DoxDFeReport.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/pcnConversao.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/DoxNFeDANFeClasses.h"
#include "platform/DocumentosBR.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace cte {

namespace {

const QString kArial = QStringLiteral("Arial");
TFonteRelatorio Legenda() { return Fonte(kArial, 5); }
TFonteRelatorio Valor(double tamanho = 6.5, bool negrito = true) { return Fonte(kArial, tamanho, negrito); }

// The digit in these names is not the number of decimals: M0, M2, M3 and M4 all give two and
// differ in how many digit groups they spell out, while M7 gives four, for the cargo quantities.
const QString M0 = QStringLiteral("#,##0.00");
const QString M2 = QStringLiteral("###,###,##0.00");
const QString M3 = QStringLiteral("#,###,###,##0.00");
const QString M4 = QStringLiteral("#,###,###,###,##0.00");
const QString M7 = QStringLiteral(",0.0000");

QString Formata(const Currency& v, const QString& mascara)
{
    // The mask function works on a double, so the amount is converted here, at the moment of
    // printing, and not earlier in a calculation.
    return FormatarComMascara(v.ParaDouble(), mascara);
}

bool LeiauteDesde300(const TCTe& c)
{
    // The limit lies a little under 3 because the version is a floating-point value: a 3.00 stored
    // slightly low still counts as the newer layout.
    return c.infCTe.versao >= 2.999;
}

QString TrocaBR(QString texto)
{
    // Accepts the line-break tag both as plain text and with its angle brackets escaped, in upper
    // or lower case. The expression is static so that it is built on the first call and reused.
    // The text comes in by value because replace changes it in place.
    static const QRegularExpression br(QStringLiteral("&lt;BR&gt;|<BR>"), QRegularExpression::CaseInsensitiveOption);
    return texto.replace(br, QStringLiteral("\n"));
}

void Caixa(TBandaDFe& b, const QString& legenda, const QString& nome, const QString& valor, double x, double y, double w,
    double h, TAlinhamento alinhamento = TAlinhamento::Esquerda)
{
    // Draws a framed field: a 7-pixel caption strip at the top and the value below it, from y + 8
    // down to 1 pixel above the bottom edge. A box 19 pixels high thus leaves 10 for the value.
    // Caption and value are each fitted to the width of the box, so a long text gets a smaller
    // font rather than running into the next box.
    b.Retangulo(x, y, w, h, 0.5);
    TFonteRelatorio fl = Legenda();
    TDFeReportFortes::AjustarTamanhoFonte(fl, legenda, w - 4, 3);
    b.Texto(QString(), x + 2, y + 1, w - 4, 7, legenda, fl);
    TFonteRelatorio f = Valor();
    TDFeReportFortes::AjustarTamanhoFonte(f, valor, w - 4, 4);
    b.Texto(nome, x + 2, y + 8, w - 4, h - 9, valor, f, alinhamento);
}

const QString kDeclaracao = QStringLiteral(
    "DECLARO QUE RECEBI OS VOLUMES DESTE CONHECIMENTO EM PERFEITO ESTADO PELO QUE DOU POR CUMPRIDO O PRESENTE "
    "CONTRATO DE TRANSPORTE");

const QString kResponsabilidadeAereo = QStringLiteral(
    "O Transporte coberto por este conhecimento se rege pelo código Brasileiro de Aeronáutica (Lei 7.565 de "
    "19/12/1986), especificamente pelas regras relativas a responsabilidade Civil prevista nos artigos 193, 241, 244, "
    "262 e 264, de cujo teor o Expedidor / Remetente declara concordar e ter plena ciência. O Expedidor / Remetente "
    "aceita como corretas todas as especificações impressas, manuscritas, datilografadas ou carimbadas neste "
    "conhecimento, certificando que os artigos perigosos descritos pela regulamentação da I.C.A.O. foram devidamente "
    "informados e acondicionados para transporte Aéreo.");

} // namespace

TfrmDACTeRLRetratoA5::TfrmDACTeRLRetratoA5(TDoxCTeDACTeRL& componente, TCTe& cte) : TfrmDACTeRL(componente, cte) {}

void TfrmDACTeRLRetratoA5::PreencherTabelaDocumentosA5()
{
    // Turns the document lists into printable rows with two documents in each. The order is paper
    // invoices, electronic invoices, other documents and then earlier transport documents. The
    // table is cleared first, so preparing again does not repeat the rows.
    const TCTe& c = FDocumento;
    FTabelaDocumentos.clear();
    int contador = 0;
    auto adiciona = [&](const QString& tipo, const QString& cnpjcpf, const QString& documento) {
        // An even count opens a row and fills its left half; an odd count fills the right half of
        // that same row. Five documents therefore give three rows, the last with an empty right
        // half. back() has a row to return, since the first call always opens one.
        if (contador % 2 == 0) {
            TLinhaDocumentosCTe linha;
            // The texts are cut to 15, 70 and 43 characters on both sides of the row.
            linha.TIPO_1 = tipo.left(15);
            linha.CNPJCPF_1 = cnpjcpf.left(70);
            linha.DOCUMENTO_1 = documento.left(43);
            FTabelaDocumentos.push_back(linha);
        } else {
            TLinhaDocumentosCTe& linha = FTabelaDocumentos.back();
            linha.TIPO_2 = tipo.left(15);
            linha.CNPJCPF_2 = cnpjcpf.left(70);
            linha.DOCUMENTO_2 = documento.left(43);
        }
        ++contador;
    };
    const TInfDoc& doc = c.infCTeNorm.infDoc;
    const QString remetente = FormatarCNPJouCPF(c.rem.CNPJCPF);
    for (int i = 0; i < doc.infNF.Count(); ++i)
        adiciona(QStringLiteral("NF"), remetente, doc.infNF[i].serie + QLatin1Char('-') + doc.infNF[i].nDoc);
    // Characters 26 to 34 of the key hold the invoice number, so the type column reads NF-E plus
    // nine digits, 14 characters and within the limit of 15. The key goes in the issuer column and
    // the document is left empty, which tells rlb_08_Itens to print the key over both columns.
    for (int i = 0; i < doc.infNFe.Count(); ++i)
        adiciona(QStringLiteral("NF-E ") + doc.infNFe[i].chave.mid(25, 9), FormatarChaveAcesso(doc.infNFe[i].chave),
            QString());
    for (int i = 0; i < doc.infOutros.Count(); ++i) {
        const TInfOutrosCollectionItem& o = doc.infOutros[i];
        switch (o.tpDoc) {
        case TpcteTipoDocumento::tdDeclaracao:
            adiciona(QStringLiteral("DECLAR"), remetente, QStringLiteral("Declaração Doc.: ") + o.nDoc);
            break;
        case TpcteTipoDocumento::tdDutoviario:
            adiciona(QStringLiteral("DUTO"), remetente, QStringLiteral("Dutoviário Doc.: ") + o.nDoc);
            break;
        case TpcteTipoDocumento::tdCFeSAT:
        // The blank entry still advances the count, so it takes up half a row and the next
        // document goes to the following half.
        case TpcteTipoDocumento::tdNFCe: adiciona(QString(), QString(), QString()); break;  // célula vazia
        default:
            // The description is cut to 20 characters and the fixed text adds 7, which leaves 16
            // of the 43 allowed for the document number.
            adiciona(QStringLiteral("Outros"), remetente, o.descOutros.trimmed().left(20) + QStringLiteral(" Doc.: ") + o.nDoc);
            break;
        }
    }
    const TEmiDocAntCollection& emitentes = c.infCTeNorm.docAnt.emiDocAnt;
    for (int e = 0; e < emitentes.Count(); ++e) {
        const TEmiDocAntCollectionItem& emitente = emitentes[e];
        // Each issuer's paper documents are listed in full before its electronic ones, hence two
        // separate loops over the same groups.
        for (int g = 0; g < emitente.idDocAnt.Count(); ++g)
            for (int i = 0; i < emitente.idDocAnt[g].idDocAntPap.Count(); ++i) {
                const TIdDocAntPapCollectionItem& p = emitente.idDocAnt[g].idDocAntPap[i];
                adiciona(TipoDocAnterior(p.tpDoc), FormatarCNPJouCPF(emitente.CNPJCPF), p.serie + QLatin1Char('-') + p.nDoc);
            }
        for (int g = 0; g < emitente.idDocAnt.Count(); ++g)
            for (int i = 0; i < emitente.idDocAnt[g].idDocAntEle.Count(); ++i) {
                const TIdDocAntEleCollectionItem& el = emitente.idDocAnt[g].idDocAntEle[i];
                // The key of an earlier electronic document is read from chCTe in layouts from
                // 3.00 on and from chave in older ones.
                adiciona(QStringLiteral("CT-E"), FormatarChaveAcesso(LeiauteDesde300(c) ? el.chCTe : el.chave), QString());
            }
    }
}

TRelatorioPreparado TfrmDACTeRLRetratoA5::Preparar()
{
    // The table has to be ready before either layout pass, since both read it and the number of
    // its rows decides how many pages there are.
    PreencherTabelaDocumentosA5();
    // duas passagens: a primeira conta as páginas para a caixa "FOLHA"
    const int total = Montar(0).TotalPaginas();
    // The total changes only the text in the sheet box, not the height of a band, so this pass
    // breaks pages at the same places as the first. Montar clears the record of printed bands when
    // it starts, so just this pass remains in it.
    return Montar(total);
}

void TfrmDACTeRLRetratoA5::Adiciona(TPaginasDFe& pg, TBandaDFe& banda)
{
    // A band without height is neither placed nor recorded.
    if (banda.Altura <= 0) return;
    pg.Adiciona(banda);
    // The cursor already stands below the band by now, so the top is found by subtracting the
    // height: a cursor at 166 after a band of 120 gives 46.
    m_bandasImpressas.push_back({banda.Nome, pg.PaginaAtual(), pg.Cursor() - banda.Altura, banda.Altura});
}

TRelatorioPreparado TfrmDACTeRLRetratoA5::Montar(int totalPaginas)
{
    // Builds the whole report once. A totalPaginas of 0 means that the total is still unknown.
    // Apart from the record of bands, the state of a pass is local, which is what allows it to run
    // twice in a row.
    m_bandasImpressas.clear();
    const TCTe& c = FDocumento;
    const TDoxCTeDACTeRL& d = FComponente;
    const bool normal = c.ide.tpCTe == TpcteTipoCTe::tcNormal;
    const bool aereo = c.ide.modal == TModal::mdAereo;
    TPaginasDFe pg(LarguraPapel, AlturaPapel, d.MargemEsquerda(), d.MargemDireita(), d.MargemSuperior(), d.MargemInferior());
    const double W = LarguraBanda;
    auto banda = [&](const QString& nome, double altura) { return TBandaDFe(nome, W, altura); };
    // cabeçalho e títulos da lista nas páginas seguintes
    pg.AoIniciarPagina = [&](TPaginasDFe& p) {
        // The first page is left to the code below, because a receipt may have to go above its
        // header. On later pages the header and titles come from here, before anything else is
        // placed.
        if (p.PaginaAtual() == 1) return;
        TBandaDFe cab = banda(QStringLiteral("rlb_02_Cabecalho"), 120);
        rlb_02_Cabecalho(cab, p.PaginaAtual(), totalPaginas);
        Adiciona(p, cab);
        // Only normal documents have a list, so only for them are the column titles repeated.
        if (normal) {
            TBandaDFe h = banda(QStringLiteral("rlb_07_HeaderItens"), 11);
            rlb_07_HeaderItens(h);
            Adiciona(p, h);
        }
    };

    // 1, 2. canhoto no alto (ou o do aéreo)
    if (normal && aereo) {
        // Air cargo has its own receipt, which goes at the top whatever position is set for the
        // receipt.
        TBandaDFe b = banda(QStringLiteral("rlb_01_Recibo_Aereo"), 100);
        rlb_01_Recibo_Aereo(b);
        Adiciona(pg, b);
    } else if (normal && d.PosCanhoto == TPosRecibo::prCabecalho) {
        // The suffix becomes part of the field names, so that the receipt at the top and the one
        // at the foot, drawn by the same method, can be told apart.
        TBandaDFe b = banda(QStringLiteral("rlb_01_Recibo"), 46);
        rlb_01_Recibo(b, QStringLiteral("2"));
        Adiciona(pg, b);
    }
    // 3. cabeçalho
    {
        TBandaDFe b = banda(QStringLiteral("rlb_02_Cabecalho"), 120);
        rlb_02_Cabecalho(b, 1, totalPaginas);
        Adiciona(pg, b);
    }
    // 4 a 8. dados da primeira página
    {
        TBandaDFe b = banda(QStringLiteral("rlb_03_DadosDACTe"), 81);
        rlb_03_DadosDACTe(b);
        Adiciona(pg, b);
    }
    // One name is enough to print the band. The method then draws the missing party as a frame
    // with captions and no values.
    if (!c.exped.xNome.isEmpty() || !c.receb.xNome.isEmpty()) {
        TBandaDFe b = banda(QStringLiteral("rlb_03_DadosRedespachoExpedidor"), 65);
        rlb_03_DadosRedespachoExpedidor(b);
        Adiciona(pg, b);
    }
    if (normal) {
        TBandaDFe b = banda(QStringLiteral("rlb_04_DadosNotaFiscal"), 65);
        rlb_04_DadosNotaFiscal(b);
        Adiciona(pg, b);
    }
    {
        TBandaDFe b = banda(QStringLiteral("rlb_06_ValorPrestacao"), 40);
        rlb_06_ValorPrestacao(b);
        Adiciona(pg, b);
    }
    {
        TBandaDFe b = banda(QStringLiteral("rlb_09_Obs"), 44);
        rlb_09_Obs(b);
        Adiciona(pg, b);
    }
    // 9, 10. lista dos documentos: quatro linhas por página
    if (normal) {
        TBandaDFe h = banda(QStringLiteral("rlb_07_HeaderItens"), 11);
        rlb_07_HeaderItens(h);
        Adiciona(pg, h);
        // Counts the rows on the current page and returns to 0 at each break. A new page is opened
        // only if rows remain, so a list that ends exactly at the limit leaves no empty page
        // behind. With a limit of four rows, eight documents fill one page, while ten make five
        // rows and send the last to a second page.
        int naPagina = 0;
        bool aereoImpresso = false;
        for (size_t i = 0; i < FTabelaDocumentos.size(); ++i) {
            TBandaDFe b = banda(QStringLiteral("rlb_08_Itens"), 16);
            rlb_08_Itens(b, FTabelaDocumentos[i]);
            Adiciona(pg, b);
            // o bloco do aéreo fecha as linhas da primeira folha da lista
            if (++naPagina > LinhasPorPagina - 1 && i + 1 < FTabelaDocumentos.size()) {
                // The flag lets the air block print once: before the first page break or, when the
                // list needs no break, after its last row.
                if (aereo && !aereoImpresso) {
                    aereoImpresso = true;
                    TBandaDFe a = banda(QStringLiteral("rlb_12_ModAereo"), 83);
                    rlb_12_ModAereo(a);
                    Adiciona(pg, a);
                }
                naPagina = 0;
                // Opening the page triggers the callback set above, so the header and the list
                // titles are already in place when the next row is added.
                pg.NovaPagina();
            }
        }
        // Reached with the flag still clear when the list is empty or fits on one page.
        if (aereo && !aereoImpresso) {
            TBandaDFe a = banda(QStringLiteral("rlb_12_ModAereo"), 83);
            rlb_12_ModAereo(a);
            Adiciona(pg, a);
        }
    }
    // 12, 13. canhoto no pé e linha do sistema, só num relatório de uma página
    if (pg.PaginaAtual() == 1) {
        // Air documents are left out because their receipt is already at the top. This one goes
        // right after the last band, at the cursor, and is not anchored to the bottom of the
        // sheet.
        if (normal && !aereo && d.PosCanhoto == TPosRecibo::prRodape) {
            TBandaDFe b = banda(QStringLiteral("rlb_18_Recibo"), 46);
            rlb_01_Recibo(b, QStringLiteral("3"));
            Adiciona(pg, b);
        }
        TBandaDFe s = banda(QStringLiteral("rlb_17_Sistema"), 13);
        rlb_17_Sistema(s);
        Adiciona(pg, s);
    }
    return pg.Finaliza(QStringLiteral("CT-e: ") + NumeroCTeFormatado(c.ide.nCT));
}

// ---------------------------------------------------------------------------
// Canhotos

void TfrmDACTeRLRetratoA5::rlb_01_Recibo(TBandaDFe& b, const QString& sufixo)
{
    const TCTe& c = FDocumento;
    // The declaration takes the top 12 pixels and the rest is split into two equal rows: a height
    // of 46 gives (46 - 12) / 2 = 17 each. The left 580 pixels are for the recipient to fill in,
    // and the remainder identifies the document.
    const double W = LarguraBanda, wDados = 580, h = (b.Altura - 12) / 2;
    b.Retangulo(0, 0, W, b.Altura, 0.5);
    TFonteRelatorio f = Fonte(kArial, 5.5, true);
    TDFeReportFortes::AjustarTamanhoFonte(f, kDeclaracao, wDados - 6, 4);
    b.Texto(QString(), 2, 1, wDados - 4, 10, kDeclaracao, f);
    Caixa(b, QStringLiteral("NOME"), QString(), QString(), 0, 12, 200, h);
    Caixa(b, QStringLiteral("RG"), QString(), QString(), 0, 12 + h, 200, h);
    // The signature box spans both rows, while its neighbours take one each.
    Caixa(b, QStringLiteral("ASSINATURA / CARIMBO"), QString(), QString(), 200, 12, 200, 2 * h);
    Caixa(b, QStringLiteral("CHEGADA DATA/HORA"), QString(), QStringLiteral("__/__/__    __:__"), 400, 12, wDados - 400, h);
    Caixa(b, QStringLiteral("SAÍDA DATA/HORA"), QString(), QStringLiteral("__/__/__    __:__"), 400, 12 + h, wDados - 400, h);
    b.Retangulo(wDados, 0, W - wDados, b.Altura, 0.5);
    b.Texto(QString(), wDados + 2, 4, W - wDados - 4, 12, QStringLiteral("CT-E"), Valor(8), TAlinhamento::Centro);
    b.Texto(QString(), wDados + 4, 20, 24, 10, sufixo == QLatin1String("3") ? QStringLiteral("N° ") : QStringLiteral("No "),
        Valor(7));
    // The suffix is joined to the field name, giving rllNumCTe2 at the top and rllNumCTe3 at the
    // foot.
    b.Texto(QStringLiteral("rllNumCTe") + sufixo, wDados + 28, 20, W - wDados - 32, 10, NumeroCTeFormatado(c.ide.nCT), Valor(7));
    b.Texto(QString(), wDados + 4, 34, 36, 10, QStringLiteral("SÉRIE:"), Valor(7));
    b.Texto(QStringLiteral("rllSerie") + sufixo, wDados + 40, 34, W - wDados - 44, 10,
        QString::number(c.ide.serie).rightJustified(3, QLatin1Char('0')), Valor(7));
}

void TfrmDACTeRLRetratoA5::rlb_01_Recibo_Aereo(TBandaDFe& b)
{
    const double W = LarguraBanda, meia = W / 2;
    b.Retangulo(0, 0, W, b.Altura, 0.5);
    b.Texto(QString(), 2, 1, W - 4, 10, kDeclaracao, Fonte(kArial, 5.5, true));
    // The text starts at 11 and the signature titles are fixed at 44, so a longer wording or a
    // larger font has to fit in the 33 pixels between them.
    b.Memo(QStringLiteral("rlmResponsabilidadeAereo"), 2, 11, W - 4, kResponsabilidadeAereo, Fonte(kArial, 5, false));
    // Draws one signature block, half the band wide, with two rows of 23 pixels under its title.
    // The last row ends at 77 + 23 = 100, the height that Montar gives the band, so the two must
    // change together.
    auto assinatura = [&](const QString& titulo, double x) {
        b.Texto(QString(), x + 2, 44, meia - 4, 9, titulo, Valor(6.5), TAlinhamento::Centro);
        Caixa(b, QStringLiteral("NOME"), QString(), QString(), x, 54, meia / 2, 23);
        Caixa(b, QStringLiteral("RG"), QString(), QString(), x + meia / 2, 54, meia / 2, 23);
        Caixa(b, QStringLiteral("DATA / HORA"), QString(), QString(), x, 77, meia / 2, 23);
        Caixa(b, QStringLiteral("ASSINATURA"), QString(), QString(), x + meia / 2, 77, meia / 2, 23);
    };
    assinatura(QStringLiteral("EXPEDIDOR / REMETENTE"), 0);
    assinatura(QStringLiteral("DESTINATÁRIO / RECEBEDOR"), meia);
}

// ---------------------------------------------------------------------------
// Cabeçalho

void TfrmDACTeRLRetratoA5::rlb_02_Cabecalho(TBandaDFe& b, int pagina, int total)
{
    const TCTe& c = FDocumento;
    TDoxCTeDACTeRL& d = FComponente;
    const double W = LarguraBanda, xR = 335, wR = W - xR;
    b.Retangulo(0, 0, xR, 92, 0.5);
    QImage logo;
    // The path is tested first, so that no load is attempted when no logo is configured.
    const bool temLogo = !d.Logo().trimmed().isEmpty() && TDFeReportFortes::CarregarLogo(logo, d.Logo().trimmed());
    // An expanded logo replaces the issuer's name and address in the left frame; otherwise the
    // logo is a small picture beside the text.
    if (d.ExpandeLogoMarca()) {
        TImagemLogo caixa{3, 2, 88, 329};
        TDFeReportFortes::AjustarLogo(caixa, d.ExpandeLogoMarcaConfig());
        if (temLogo) b.Imagem(QStringLiteral("rliLogo"), caixa.Esquerda, caixa.Topo, caixa.Largura, caixa.Altura, logo);
    } else {
        double xDados = 4;
        if (temLogo) {
            b.Imagem(QStringLiteral("rliLogo"), 4, 4, 80, 84, logo);
            // The picture ends at 4 + 80 = 84, and the text starts 4 pixels further on. Without a
            // logo the text keeps the full width.
            xDados = 88;
        }
        // The returned value is the bottom of the name, so the address block moves down when a
        // long name takes more than one line.
        const double y = b.Memo(QStringLiteral("rlmEmitente"), xDados, 4, xR - xDados - 4, c.Emit.xNome, Valor(8),
                             TAlinhamento::Centro);
        const TEnderEmit& e = c.Emit.enderEmit;
        QStringList linhas;
        // A street number of 0 stands for an address without one, and is left out with its comma.
        linhas << (e.nro == QLatin1String("0") ? e.xLgr : e.xLgr + QStringLiteral(", ") + e.nro);
        if (!e.xCpl.isEmpty()) linhas << e.xCpl;
        if (!e.xBairro.isEmpty()) linhas << e.xBairro;
        linhas << QStringLiteral("CEP: ") + FormatarCEP(e.CEP) + QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") + e.UF;
        linhas << QStringLiteral("CNPJ: ") + FormatarCNPJ(c.Emit.CNPJCPF);
        linhas << QStringLiteral("INSCRIÇÃO ESTADUAL: ") + c.Emit.IE;
        linhas << QStringLiteral("TELEFONE: ") + FormatarFone(e.fone);
        if (!d.Site().trimmed().isEmpty()) linhas << d.Site();
        b.Memo(QStringLiteral("rlmDadosEmitente"), xDados, y + 2, xR - xDados - 4, linhas.join(QLatin1Char('\n')),
            Valor(6, false), TAlinhamento::Centro);
    }
    // quadro do DACTE
    b.Retangulo(xR, 0, wR, 22, 0.5);
    b.Texto(QString(), xR, 0, wR, 12, QStringLiteral("DACTE"), Valor(9), TAlinhamento::Centro);
    b.Texto(QString(), xR, 12, wR, 9, QStringLiteral("Documento Auxiliar do Conhecimento de Transporte Eletrônico"),
        Valor(6, false), TAlinhamento::Centro);
    // Both numbers are padded to two digits, as in 02/03. In the first pass the total is 0, and
    // taking the larger value gives 01/01 on page one instead of a total below the page number.
    const QString folha = QStringLiteral("%1/%2").arg(pagina, 2, 10, QLatin1Char('0')).arg(std::max(total, pagina), 2, 10, QLatin1Char('0'));
    struct TCel {
        const char* legenda;
        QString nome, valor;
        double w;
    };
    // The last value is the width in pixels. A 0 means the rest of the line, so it belongs to the
    // last cell alone: the fixed ones take 255 pixels, and the date gets whatever the frame has
    // left.
    const std::vector<TCel> cels = {
        {"MODAL", QStringLiteral("rllModal"), ModalToDescricao(c.ide.modal), 70},
        {"MODELO", QStringLiteral("rllModelo"), QString::number(c.ide.mod), 40},
        {"SÉRIE", QStringLiteral("rllSerie"), QString::number(c.ide.serie).rightJustified(3, QLatin1Char('0')), 35},
        {"NÚMERO", QStringLiteral("rllNumCte"), NumeroCTeFormatado(c.ide.nCT), 70},
        {"FOLHA", QStringLiteral("rllPageNumber"), folha, 40},
        {"DATA E HORA DE EMISSÃO", QStringLiteral("rllEmissao"), FormatarDataHora(DataHoraDoDocumento(c, c.ide.dhEmi)), 0},
    };
    double x = xR;
    for (const TCel& cel : cels) {
        const double w = cel.w > 0 ? cel.w : W - x;
        Caixa(b, QString::fromUtf8(cel.legenda), cel.nome, cel.valor, x, 22, w, 20, TAlinhamento::Centro);
        x += w;
    }
    const QString chave = RetirarPrefixoChave(c.infCTe.Id);
    b.Retangulo(xR, 42, wR, 50, 0.5);
    // The module is the largest that lets the 277 modules of a 44-digit key fit the frame, up to
    // 0.3 mm. That limit is reached when the space is at least 277 x 0.3 = 83.1 mm.
    b.CodigoBarras(QStringLiteral("rliBarCode"), xR + 8, 44, wR - 16, 26, chave, std::min(0.3, PxParaMm(wR - 16) / 277.0));
    b.Texto(QString(), xR + 2, 71, wR - 4, 7, QStringLiteral("Chave de acesso"), Legenda());
    b.Texto(QStringLiteral("rllChave"), xR + 2, 78, wR - 4, 12, FormatarChaveAcesso(chave), Valor(8), TAlinhamento::Centro);

    // tipo, serviço, tomador, protocolo, SUFRAMA
    const TpcteTomador toma = !c.ide.toma4.xNome.isEmpty() ? c.ide.toma4.toma : c.ide.toma03.toma;
    // The left side is split into thirds, and the third box is measured up to xR rather than given
    // a width, so it closes flush with the frame on its right.
    const double t = xR / 3;
    Caixa(b, QStringLiteral("TIPO DO CT-E"), QStringLiteral("rllTipoCte"), TipoCTeToDescStr(c.ide.tpCTe), 0, 92, t, 28);
    Caixa(b, QStringLiteral("TIPO DO SERVIÇO"), QStringLiteral("rllTipoServico"), TipoServicoCTeToDescStr(c.ide.tpServ), t,
        92, t, 28);
    Caixa(b, QStringLiteral("TOMADOR DO SERVIÇO"), QStringLiteral("rllTomaServico"), TomadorCTeToDescStr(toma), 2 * t, 92,
        xR - 2 * t, 28);
    QString descricao = QStringLiteral("N° PROTOCOLO"), protocolo;
    const int cStat = c.procCTe.cStat;
    // These are the three answers that come with a caption of their own: authorised, cancelled and
    // denied. They decide whether a contingency document shows its protocol.
    const bool respondido = cStat == 100 || cStat == 101 || cStat == 110;
    auto comProtocolo = [&] {
        if (cStat == 100) descricao = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
        if (cStat == 101) descricao = QStringLiteral("PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO");
        if (cStat == 110) descricao = QStringLiteral("PROTOCOLO DE DENEGAÇÃO DE USO");
        protocolo = c.procCTe.nProt;
        if (c.procCTe.dhRecbto.isValid()) {
            const QDateTime dh = DataHoraDoDocumento(c, c.procCTe.dhRecbto);
            // A receipt time of exactly midnight is treated as a date without a time, and only the
            // date is printed. With other times, the hour follows the date.
            protocolo += QStringLiteral("   ") + (dh.time() == QTime(0, 0) ? FormatarData(dh.date()) : FormatarDataHora(dh));
        }
    };
    switch (c.ide.tpEmis) {
    case TDoxTipoEmissao::teNormal:
    case TDoxTipoEmissao::teSCAN: comProtocolo(); break;
    case TDoxTipoEmissao::teContingencia:
    case TDoxTipoEmissao::teFSDA:
        // Once the authority has answered, the protocol takes the place of the contingency data.
        // Until then the box shows the contingency key in groups, as digits only and with no
        // second barcode.
        if (respondido) {
            comProtocolo();
        } else {
            descricao = QStringLiteral("DADOS DO CT-E");
            protocolo = FormatarChaveAcesso(TDoxCTe::GerarChaveContingencia(c));
        }
        break;
    case TDoxTipoEmissao::teDPEC: descricao = QStringLiteral("NÚMERO DE REGISTRO DPEC"); break;
    default: break;
    }
    // The right side is shared 70 to 30 between the protocol and the registration number. Both
    // boxes end at 92 + 28 = 120, the height given to the band.
    b.Retangulo(xR, 92, wR * 0.7, 28, 0.5);
    b.Texto(QStringLiteral("rllDescricao"), xR + 2, 93, wR * 0.7 - 4, 7, descricao, Legenda());
    b.Texto(QStringLiteral("rllProtocolo"), xR + 2, 101, wR * 0.7 - 4, 17, protocolo, Valor(8), TAlinhamento::Centro);
    Caixa(b, QStringLiteral("INSC. SUFRAMA DO DESTINATÁRIO"), QStringLiteral("rllInscSuframa"), c.dest.ISUF, xR + wR * 0.7,
        92, wR * 0.3, 28);
}

// ---------------------------------------------------------------------------
// Partes, carga e valores

namespace {

struct TParteA5 {
    QString xNome, CNPJCPF, IE, fone;
    // Not owned: it points into the document, which has to outlive the drawing. It must be set in
    // any party handed to BlocoParteA5, which dereferences it without a test.
    const TEndereco* ender;
};

// Uma parte em cinco linhas: nome, endereço em duas, município e CEP,
// CNPJ/CPF e IE, país e fone.
void BlocoParteA5(TBandaDFe& b, const QString& titulo, const TParteA5* p, const QString& razao, const QString& endereco,
    const QString& sufixo, double x, double y, double w)
{
    // The frame is 62 pixels high whether or not there is a party, so two blocks side by side stay
    // level. The rows below are set for that height, the last one starting at 51.
    b.Retangulo(x, y, w, 62, 0.5);
    // Gives the address reference something valid to bind to when the party is absent, so the
    // lines below can read its fields without testing the pointer each time.
    const TEndereco vazio;
    const TEndereco& e = p ? *p->ender : vazio;
    auto linha = [&](double ly, const QString& legenda, const QString& nome, const QString& valor, double lx, double lw) {
        // The value starts after the caption, which takes at least 60 pixels. Short captions thus
        // keep their values aligned, and a longer one pushes its value right by its own width plus
        // 3.
        const double wl = std::max(60.0, LarguraTextoPx(legenda, Legenda()) + 3);
        b.Texto(QString(), x + lx, ly + 1, wl, 8, legenda, Legenda());
        b.Texto(nome, x + lx + wl, ly, lw - wl - 2, 9, valor, Valor(6));
    };
    // Without this filter an absent party would still print the separators of the joined texts,
    // such as a lone comma or dash. The argument is worked out before the call, so anything read
    // through p needs its own test as well.
    auto v = [&](const QString& s) { return p ? s : QString(); };
    // The field names take three separate endings, because the name and address fields of some
    // parties do not share the ending of the rest.
    linha(y + 1, titulo, QStringLiteral("rllRazao") + razao, v(p ? p->xNome : QString()), 2, w - 4);
    linha(y + 12, QStringLiteral("ENDEREÇO"), QStringLiteral("rllEndereco") + endereco + QLatin1Char('1'),
        v(e.xLgr + QStringLiteral(", ") + e.nro), 2, w - 4);
    b.Texto(QStringLiteral("rllEndereco") + endereco + QLatin1Char('2'), x + 62, y + 21, w - 64, 9,
        v(e.xCpl + QStringLiteral(" - ") + e.xBairro), Valor(6));
    linha(y + 31, QStringLiteral("MUNICÍPIO"), QStringLiteral("rllMun") + sufixo, v(e.xMun + QStringLiteral(" - ") + e.UF),
        2, w * 0.6);
    linha(y + 31, QStringLiteral("CEP"), QStringLiteral("rllCEP") + sufixo, v(FormatarCEP(e.CEP)), w * 0.6, w * 0.4 - 2);
    linha(y + 41, QStringLiteral("CNPJ/CPF"), QStringLiteral("rllCnpj") + sufixo, v(p ? FormatarCNPJouCPF(p->CNPJCPF) : QString()),
        2, w * 0.5);
    linha(y + 41, QStringLiteral("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllInscEst") + sufixo, v(p ? p->IE : QString()),
        w * 0.5, w * 0.5 - 2);
    linha(y + 51, QStringLiteral("PAIS"), QStringLiteral("rllPais") + sufixo, v(e.xPais), 2, w * 0.5);
    linha(y + 51, QStringLiteral("FONE"), QStringLiteral("rllFone") + sufixo, v(p ? FormatarFone(p->fone) : QString()), w * 0.5,
        w * 0.5 - 2);
}

} // namespace

void TfrmDACTeRLRetratoA5::rlb_03_DadosDACTe(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    const double W = LarguraBanda, t = W / 3, meia = W / 2;
    const QString marca = FComponente.MarcadAgua.trimmed();
    QImage imagem;
    // The watermark is drawn before the boxes, so that frames and text come out on top of it. A
    // blank path or a file that does not load simply leaves the band without it.
    if (!marca.isEmpty() && QFileInfo(marca).isFile() && imagem.load(marca))
        b.Imagem(QStringLiteral("rliMarcadAgua"), 0, 0, W, b.Altura, imagem);
    // The operation code is padded with zeros to four digits, so an unset code prints as 0000.
    Caixa(b, QStringLiteral("CFOP - NATUREZA DA OPERAÇÃO"), QStringLiteral("rllNatOperacao"),
        QString::number(c.ide.CFOP).rightJustified(4, QLatin1Char('0')) + QStringLiteral(" - ") + c.ide.natOp, 0, 0, t, 19);
    Caixa(b, QStringLiteral("ORIGEM DA PRESTAÇÃO"), QStringLiteral("rllOrigPrestacao"),
        c.ide.xMunIni + QStringLiteral(" - ") + c.ide.UFIni + QStringLiteral(" - ") +
            QString::number(c.ide.cMunIni).rightJustified(3, QLatin1Char('0')),
        t, 0, t, 19);
    Caixa(b, QStringLiteral("DESTINO DA PRESTAÇÃO"), QStringLiteral("rllDestPrestacao"),
        c.ide.xMunFim + QStringLiteral(" - ") + c.ide.UFFim + QStringLiteral(" - ") +
            QString::number(c.ide.cMunFim).rightJustified(3, QLatin1Char('0')),
        2 * t, 0, W - 2 * t, 19);
    // These locals copy the texts but only point at the addresses in the document. They are passed
    // by address and used during the calls below, not kept.
    const TParteA5 rem{c.rem.xNome, c.rem.CNPJCPF, c.rem.IE, c.rem.fone, &c.rem.enderReme};
    const TParteA5 dest{c.dest.xNome, c.dest.CNPJCPF, c.dest.IE, c.dest.fone, &c.dest.enderDest};
    BlocoParteA5(b, QStringLiteral("REMETENTE"), &rem, QStringLiteral("Remet"), QStringLiteral("Remet"),
        QStringLiteral("Remet"), 0, 19, meia);
    BlocoParteA5(b, QStringLiteral("DESTINATÁRIO"), &dest, QStringLiteral("Dest"), QStringLiteral("Dest"),
        QStringLiteral("Dest"), meia, 19, meia);
}

void TfrmDACTeRLRetratoA5::rlb_03_DadosRedespachoExpedidor(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    const double meia = LarguraBanda / 2;
    const TParteA5 exped{c.exped.xNome, c.exped.CNPJCPF, c.exped.IE, c.exped.fone, &c.exped.enderExped};
    const TParteA5 receb{c.receb.xNome, c.receb.CNPJCPF, c.receb.IE, c.receb.fone, &c.receb.enderReceb};
    // A null pointer stands for a party without a name and leaves its half with the captions only.
    // Montar calls this method when at least one of the two has a name.
    BlocoParteA5(b, QStringLiteral("EXPEDIDOR"), c.exped.xNome.isEmpty() ? nullptr : &exped, QStringLiteral("Resdes"),
        QStringLiteral("Redes"), QStringLiteral("Redes"), 0, 0, meia);
    BlocoParteA5(b, QStringLiteral("RECEBEDOR"), c.receb.xNome.isEmpty() ? nullptr : &receb, QStringLiteral("Receb"),
        QStringLiteral("Recebe"), QStringLiteral("Receb"), meia, 0, meia);
    // Closes the band at the height of the frames, below the 65 pixels it was created with, so the
    // next band follows without a gap.
    b.Altura = 62;
}

void TfrmDACTeRLRetratoA5::rlb_04_DadosNotaFiscal(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    const double W = LarguraBanda;
    const TInfCarga& carga = c.infCTeNorm.infCarga;
    Caixa(b, QStringLiteral("PRODUTO PREDOMINANTE"), QStringLiteral("rllProdPredominante"), carga.proPred, 0, 0, 240, 19);
    Caixa(b, QStringLiteral("OUTRAS CARACTERÍSTICAS DA CARGA"), QStringLiteral("rllOutrasCaracCarga"), carga.xOutCat, 240, 0,
        200, 19);
    // o desenho não preenche o valor da mercadoria; o conhecimento o tem
    Caixa(b, QStringLiteral("VALOR TOTAL DA MERCADORIA"), QStringLiteral("rllVlrTotalMerc"),
        Formata(carga.vCarga, QStringLiteral("###,###,###,###,##0.00")), 440, 0, 120, 19, TAlinhamento::Direita);
    QString seg, resp, apol, aver;
    // The band has room for one insurance entry, so the first is shown. With none, the four fields
    // stay blank.
    if (c.infCTeNorm.seg.Count() > 0) {
        const TSegCollectionItem& s = c.infCTeNorm.seg[0];
        seg = s.xSeg;
        resp = RspSegCTeToDescStr(s.respSeg);
        apol = s.nApol;
        aver = s.nAver;
    }
    Caixa(b, QStringLiteral("NOME DA SEGURADORA"), QStringLiteral("rllNomeSeguradora"), seg, 560, 0, W - 560, 19);

    // One list of lines for each of the five columns: gross weight, calculation weight, checked
    // weight, volume and packages. Several quantities of the same kind are stacked one under
    // another in their column.
    QStringList memos[5];
    for (int i = 0; i < carga.infQ.Count(); ++i) {
        const TInfQCollectionItem& q = carga.infQ[i];
        switch (q.cUnid) {
        case TUnidMed::uM3: memos[3] << Formata(q.qCarga, M7); break;
        case TUnidMed::uKG:
        case TUnidMed::uTON: {
            // The weight columns are in kilograms, so tonnes are multiplied by 1000: 2.5 t is
            // shown as 2500 kg.
            const Currency quantidade = q.cUnid == TUnidMed::uTON ? q.qCarga * Currency(1000) : q.qCarga;
            const QString medida = q.tpMed.trimmed().toUpper();
            // The column is chosen from the free-text measure type, trimmed and in capitals, so
            // Peso Bruto and PESO BRUTO both go to the first. The two spellings of the calculation
            // weight go to the second, and any other weight lands in the third.
            const int coluna = medida == QLatin1String("PESO BRUTO") ? 0
                               : medida == QLatin1String("PESO BASE DE CALCULO") || medida == QLatin1String("PESO BC") ? 1
                                                                                                              : 2;
            memos[coluna] << Formata(quantidade, M7);
            break;
        }
        case TUnidMed::uUNIDADE:
        case TUnidMed::uLITROS:
        case TUnidMed::uMMBTU:
            // These units share a column, so each entry takes two lines, first the kind of measure
            // and then the quantity with its unit. Without the unit, litres and pieces would look
            // alike.
            memos[4] << q.tpMed << Formata(q.qCarga, M7) + QLatin1Char(' ') + UnidMedToDescricao(q.cUnid);
            break;
        }
    }
    const char* titulos[5] = {"PESO BRUTO (Kg)", "PESO BASE CÁLC. (Kg)", "PESO AFERIDO (Kg)", "CUBAGEM (M3)", "QTDE. VOLUMES (Unid)"};
    // Holds the lowest point reached by the five columns, starting from the bottom of their frames
    // at 19 + 21 = 40. The tax row is placed from it.
    double fundo = 40;
    for (int i = 0; i < 5; ++i) {
        const double x = i * 90.0;
        b.Retangulo(x, 19, 90, 21, 0.5);
        b.Texto(QString(), x + 2, 20, 86, 7, QString::fromUtf8(titulos[i]), Legenda());
        fundo = std::max(fundo, b.Memo(QStringLiteral("rlmQtdUnidMedida%1").arg(i + 1), x + 2, 27, 86,
                                    memos[i].join(QLatin1Char('\n')), Valor(6), TAlinhamento::Direita));
    }
    Caixa(b, QStringLiteral("RESPONSÁVEL"), QStringLiteral("rllRespSeguroMerc"), resp, 450, 19, 95, 21);
    Caixa(b, QStringLiteral("NÚMERO DA APÓLICE"), QStringLiteral("rllNroApolice"), apol, 545, 19, 100, 21);
    Caixa(b, QStringLiteral("NÚMERO DA AVERBAÇÃO"), QStringLiteral("rllNroAverbacao"), aver, 645, 19, W - 645, 21);

    // ICMS pela situação
    const bool v30 = LeiauteDesde300(c);
    const TICMS& icms = c.imp.ICMS;
    QString base, aliquota, valor, reducao, st;
    // Each tax situation keeps its figures in its own group, so the group has to match the code.
    // Fields that a case does not set stay empty and print as blank boxes; the same goes for
    // situations without a case here.
    switch (icms.SituTrib) {
    case TCSTIcms::cst00:
        base = Formata(icms.ICMS00.vBC, M2);
        aliquota = Formata(icms.ICMS00.pICMS, M0);
        valor = Formata(icms.ICMS00.vICMS, M0);
        break;
    case TCSTIcms::cst20:
        base = Formata(icms.ICMS20.vBC, M2);
        aliquota = Formata(icms.ICMS20.pICMS, M0);
        valor = Formata(icms.ICMS20.vICMS, M0);
        reducao = Formata(icms.ICMS20.pRedBC, M0);
        break;
    case TCSTIcms::cst60:
        // This situation prints the base, rate and amount withheld earlier by substitution. From
        // layout 3.00 on the amount goes in the ordinary tax box; older layouts put it in the
        // separate substitution box, which they alone draw.
        base = Formata(icms.ICMS60.vBCSTRet, M2);
        aliquota = Formata(icms.ICMS60.pICMSSTRet, M0);
        (v30 ? valor : st) = Formata(icms.ICMS60.vICMSSTRet, M2);
        break;
    case TCSTIcms::cst90:
        base = Formata(icms.ICMS90.vBC, M2);
        aliquota = Formata(icms.ICMS90.pICMS, M0);
        valor = Formata(icms.ICMS90.vICMS, M2);
        reducao = Formata(icms.ICMS90.pRedBC, M0);
        break;
    case TCSTIcms::cstICMSOutraUF:
        base = Formata(icms.ICMSOutraUF.vBCOutraUF, M2);
        aliquota = Formata(icms.ICMSOutraUF.pICMSOutraUF, M0);
        valor = Formata(icms.ICMSOutraUF.vICMSOutraUF, M2);
        reducao = Formata(icms.ICMSOutraUF.pRedBCOutraUF, M0);
        break;
    default: break;
    }
    // The tax row starts 1 pixel below the longest column. If the columns end at 40 it starts at
    // 41 and the band becomes 62 high; if one runs down to 58, the row starts at 59 and the height
    // is 80.
    const double yI = std::max(40.0, fundo + 1);
    Caixa(b, QStringLiteral("SITUAÇÃO TRIBUTÁRIA"), QStringLiteral("rllSitTrib"), CSTIcmsToDescricao(icms.SituTrib), 0, yI,
        250, 21);
    Caixa(b, QStringLiteral("BASE DE CÁLCULO"), QStringLiteral("rllBaseCalc"), base, 250, yI, 110, 21, TAlinhamento::Direita);
    Caixa(b, QStringLiteral("ALÍQ. ICMS"), QStringLiteral("rllAliqICMS"), aliquota, 360, yI, 70, 21, TAlinhamento::Direita);
    // Without the substitution box, the amount and reduction boxes widen to fill the row. The
    // amount is 654 - 4 - 430 = 220 wide in the newer layout and 156 in the older, where the
    // reduction ends at 652 and the extra box starts at 656.
    const double xRed = v30 ? 654 : 590;
    Caixa(b, QStringLiteral("VALOR ICMS"), QStringLiteral("rllVlrICMS"), valor, 430, yI, xRed - 4 - 430, 21,
        TAlinhamento::Direita);
    Caixa(b, QStringLiteral("% RED.BC.CALC."), QStringLiteral("rllRedBaseCalc"), reducao, xRed - 4, yI,
        v30 ? W - xRed + 4 : 66, 21, TAlinhamento::Direita);
    if (!v30) Caixa(b, QStringLiteral("ICMS ST"), QStringLiteral("rllICMS_ST"), st, 656, yI, W - 656, 21, TAlinhamento::Direita);
    // The height follows from where the tax row ended up, so Adiciona must receive the band after
    // this point.
    b.Altura = yI + 21;
}

void TfrmDACTeRLRetratoA5::rlb_06_ValorPrestacao(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    const double W = LarguraBanda, wCol = 190;
    QStringList nomes[3], valores[3];
    // At most twelve components are listed, dealt across three columns: the first, fourth, seventh
    // and tenth go to the left one. That makes four lines a column, read from left to right and
    // then down. The totals at the right come from the document and are not added up from this
    // list.
    for (int i = 0; i < c.vPrest.Comp.Count() && i < 12; ++i) {
        nomes[i % 3] << c.vPrest.Comp[i].xNome;
        valores[i % 3] << Formata(c.vPrest.Comp[i].vComp, M3);
    }
    // Starts at the height given by Montar, so short lists keep the designed size, and grows when
    // the names in a column run lower.
    double fundo = b.Altura;
    for (int i = 0; i < 3; ++i) {
        const double x = i * wCol;
        b.Texto(QString(), x + 2, 1, 90, 7, QStringLiteral("NOME"), Legenda());
        b.Texto(QString(), x + 96, 1, 90, 7, QStringLiteral("VALOR"), Legenda(), TAlinhamento::Direita);
        fundo = std::max(fundo, b.Memo(QStringLiteral("rlmCompNome%1").arg(i + 1), x + 2, 8, 100,
                                    nomes[i].join(QLatin1Char('\n')), Valor(6)) + 2);
        b.Memo(QStringLiteral("rlmCompValor%1").arg(i + 1), x + 100, 8, wCol - 104, valores[i].join(QLatin1Char('\n')),
            Valor(6), TAlinhamento::Direita);
    }
    b.Altura = fundo;
    // The frames wait until the three columns have been written, since only then is their common
    // height known.
    for (int i = 0; i < 3; ++i) b.Retangulo(i * wCol, 0, wCol, fundo, 0.5);
    // The two totals stand one above the other and share the height equally: 20 pixels each in a
    // band of 40, and more when the component list makes it taller.
    Caixa(b, QStringLiteral("VALOR TOTAL DO SERVIÇO"), QStringLiteral("rllVlrTotServico"), Formata(c.vPrest.vTPrest, M4),
        3 * wCol, 0, W - 3 * wCol, fundo / 2, TAlinhamento::Direita);
    Caixa(b, QStringLiteral("VALOR A RECEBER"), QStringLiteral("rllVlrTotReceber"), Formata(c.vPrest.vRec, M4), 3 * wCol,
        fundo / 2, W - 3 * wCol, fundo / 2, TAlinhamento::Direita);
}

// ---------------------------------------------------------------------------
// Observações com os dados do rodoviário e o carimbo

void TfrmDACTeRLRetratoA5::rlb_09_Obs(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    const double W = LarguraBanda;
    const TRodo& rodo = c.infCTeNorm.rodo;
    QStringList obs;
    // The text is gathered in a set order: the general note, the taxpayer's own fields as name and
    // content, and last any contingency notice.
    if (!c.Compl.xObs.isEmpty()) obs << TrocaBR(c.Compl.xObs);
    for (int i = 0; i < c.Compl.ObsCont.Count(); ++i)
        obs << TrocaBR(c.Compl.ObsCont[i].xCampo + QStringLiteral(": ") + c.Compl.ObsCont[i].xTexto);
    const int cStat = c.procCTe.cStat;
    const TDoxTipoEmissao tpEmis = c.ide.tpEmis;
    // The notice belongs to a contingency issue that the authority has not yet answered. With 100,
    // 101 or 110 the document has a protocol and the notice is dropped.
    if ((tpEmis == TDoxTipoEmissao::teContingencia || tpEmis == TDoxTipoEmissao::teFSDA) && cStat != 100 && cStat != 101 &&
        cStat != 110)
        obs << QStringLiteral("DACTE em Contingência - Impresso em decorrência de problemas técnicos.");
    if (tpEmis == TDoxTipoEmissao::teDPEC)
        obs << QStringLiteral("DACTE em Contingência - DPEC regularmente recebida pela Receita Federal do Brasil");
    const QString quebra = FComponente.QuebradeLinha();
    QString textoObs = obs.join(QLatin1Char('\n'));
    // The component may define its own mark for a line break, which is replaced after the parts
    // are joined. The test for an empty mark matters: replacing an empty text in a QString would
    // insert a line break around every character.
    if (!quebra.isEmpty()) textoObs.replace(quebra, QStringLiteral("\n"));
    QStringList fisco;
    for (int i = 0; i < c.Compl.ObsFisco.Count(); ++i)
        fisco << TrocaBR(c.Compl.ObsFisco[i].xCampo + QStringLiteral(": ") + c.Compl.ObsFisco[i].xTexto);
    QString textoFisco = fisco.join(QLatin1Char('\n'));
    if (!quebra.isEmpty()) textoFisco.replace(quebra, QStringLiteral("\n"));

    QString carimbo;
    // The order of the tests decides which stamp wins. A test environment comes before any status,
    // so even an authorised document issued there is marked as having no fiscal value. A status
    // below 1 means no answer yet. In the production environment, 100 gives no stamp, and codes
    // not named here print the reason sent by the authority.
    if (c.ide.tpAmb == TDoxTipoAmbiente::taHomologacao) carimbo = QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
    else if (cStat < 1) carimbo = QStringLiteral("CT-E NÃO ENVIADO PARA SEFAZ");
    else if (cStat == 101) carimbo = QStringLiteral("CT-e CANCELADO");
    else if (cStat == 110) carimbo = QStringLiteral("CT-e DENEGADO");
    else if (cStat != 100) carimbo = c.procCTe.xMotivo;

    // The notes take 440 pixels and the road data at the right a fixed 150, so a change in the
    // band width is absorbed by the tax office's column alone.
    const double wObs = 440, wFisco = W - wObs - 150;
    b.Texto(QString(), 2, 1, wObs - 4, 7, QStringLiteral("Observações - Informações Complementares"), Legenda());
    double fundo = b.Memo(QStringLiteral("rlmObs"), 2, 8, wObs - 4, textoObs, Fonte(kArial, 5.5, false));
    b.Texto(QString(), wObs + 2, 1, wFisco - 4, 7, QStringLiteral("RESERVADO AO FISCO"), Legenda());
    // The band must hold the longer of the two texts, so the lower of their bottoms is kept.
    fundo = std::max(fundo, b.Memo(QStringLiteral("rlmObsFisco"), wObs + 2, 8, wFisco - 4, textoFisco, Fonte(kArial, 5.5, false)));
    // dados do rodoviário, qualquer que seja o modal
    const double xR = wObs + wFisco, wR = W - xR;
    Caixa(b, QStringLiteral("RNTRC DA EMPRESA"), QStringLiteral("rllRntrcEmpresa"), rodo.RNTRC, xR, 0, wR / 2, 18);
    Caixa(b, QStringLiteral("CIOT"), QStringLiteral("rllCIOT"), rodo.CIOT, xR + wR / 2, 0, wR / 2, 18);
    Caixa(b, QStringLiteral("LOTAÇÃO"), QStringLiteral("rllLotacao"),
        rodo.lota == TpcteLotacao::ltSim ? QStringLiteral("SIM") : QStringLiteral("NÃO"), xR, 18, wR / 2, 18);
    Caixa(b, QStringLiteral("DATA PREVISTA DE ENTREGA"), QStringLiteral("rllDtPrevEntrega"),
        rodo.dPrev.isValid() ? FormatarData(rodo.dPrev) : QString(), xR + wR / 2, 18, wR / 2, 18);
    b.Memo(QString(), xR + 2, 37, wR - 4, QStringLiteral("ESSE CT-e DE TRANSP. ATENDE LEGISLAÇÃO DE TRANSP. RODO.EM VIGOR"),
        Fonte(kArial, 4.5), TAlinhamento::Centro);
    // The height is settled before the stamp and the frames, because both are measured from it. It
    // never falls below the height given by Montar.
    b.Altura = std::max(b.Altura, fundo + 2);
    if (!carimbo.isEmpty()) {
        TFonteRelatorio f = Fonte(kArial, 14, true);
        TDFeReportFortes::AjustarTamanhoFonte(f, carimbo, xR - 8, 6);
        // The stamp sits on the bottom edge, over the first two columns: in a band of 44 it starts
        // at 22 and ends 2 pixels above the border. Its font starts at 14 and is reduced if a long
        // reason would not fit the width.
        b.Texto(QStringLiteral("rllMsgTeste"), 0, b.Altura - 22, xR, 20, carimbo, f, TAlinhamento::Centro);
    }
    b.Retangulo(0, 0, wObs, b.Altura, 0.5);
    b.Retangulo(wObs, 0, wFisco, b.Altura, 0.5);
    b.Retangulo(xR, 0, wR, b.Altura, 0.5);
}

// ---------------------------------------------------------------------------
// Lista dos documentos

void TfrmDACTeRLRetratoA5::rlb_07_HeaderItens(TBandaDFe& b)
{
    // Draws the same three titles over each half of the list. The offsets 2, 64 and 196 match the
    // columns of rlb_08_Itens, so a column has to be moved in both methods.
    const double meia = LarguraBanda / 2;
    for (double x : {0.0, meia}) {
        b.Retangulo(x, 0, meia, b.Altura, 0.5);
        b.Texto(QString(), x + 2, 2, 60, 8, QStringLiteral("TP DOC."), Legenda());
        b.Texto(QString(), x + 64, 2, 128, 8, QStringLiteral("CNPJ/CPF EMITENTE"), Legenda());
        b.Texto(QString(), x + 196, 2, meia - 198, 8, QStringLiteral("SÉRIE/NRO. DOCUMENTO"), Legenda());
    }
}

void TfrmDACTeRLRetratoA5::rlb_08_Itens(TBandaDFe& b, const TLinhaDocumentosCTe& l)
{
    const double meia = LarguraBanda / 2;
    // Prints one of the two documents in a row. The frame is drawn even when the half is empty, so
    // an odd number of documents still closes the table on the right. The suffix keeps the field
    // names of the two halves apart.
    auto metade = [&](double x, const QString& sufixo, const QString& tipo, const QString& cnpj, const QString& documento) {
        b.Retangulo(x, 0, meia, b.Altura, 0.5);
        b.Texto(QStringLiteral("rldbtTpDoc") + sufixo, x + 2, 3, 60, 10, tipo, Valor(6));
        // a chave (documento vazio) usa a largura das duas colunas
        const double w = documento.trimmed().isEmpty() ? 290 : 128;
        b.Texto(QStringLiteral("rldbtCnpjEmitente") + sufixo, x + 64, 3, w, 10, cnpj, Valor(6));
        if (!documento.trimmed().isEmpty())
            b.Texto(QStringLiteral("rldbtDocumento") + sufixo, x + 196, 3, meia - 198, 10, documento, Valor(6));
    };
    metade(0, QStringLiteral("1"), l.TIPO_1, l.CNPJCPF_1, l.DOCUMENTO_1);
    metade(meia, QStringLiteral("2"), l.TIPO_2, l.CNPJCPF_2, l.DOCUMENTO_2);
}

// ---------------------------------------------------------------------------
// Aéreo e sistema

void TfrmDACTeRLRetratoA5::rlb_12_ModAereo(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    const TAereo& a = c.infCTeNorm.aereo;
    // The block is built on quarters of the width, in rows that add up to the final height: a
    // title of 12, then 21, 29 and 21, which makes 83.
    const double W = LarguraBanda, q = W / 4;
    b.Retangulo(0, 0, W, 12, 0.5);
    b.Texto(QString(), 0, 1, W, 10, QStringLiteral("INFORMAÇÕES ESPECÍFICAS DO MODAL AÉREO"), Valor(6.5), TAlinhamento::Centro);
    Caixa(b, QStringLiteral("CARACTERISTICAS ADICIONAIS DO SERVIÇO"), QStringLiteral("rllCaracAdServico"), c.Compl.xCaracSer,
        0, 12, 2 * q, 21);
    Caixa(b, QStringLiteral("CARACTERISTICAS ADICIONAIS DO TRANSPORTE"), QStringLiteral("rllCaracAdTransporte"),
        c.Compl.xCaracAd, 2 * q, 12, W - 2 * q, 21);
    Caixa(b, QStringLiteral("NÚMERO OPERACIONAL"), QStringLiteral("rllAWB"), a.nOCA, 0, 33, q, 21);
    b.Texto(QString(), q + 2, 34, q, 7, QStringLiteral("DADOS DA TARIFA"), Legenda());
    // The rate data share the second quarter. Their caption stands alone at 34, and the four boxes
    // below it, each a quarter of that quarter, end at 41 + 21 = 62, level with the taller boxes
    // to the right.
    Caixa(b, QStringLiteral("CL"), QStringLiteral("rllTarifaCL"), a.tarifa.CL, q, 41, q / 4, 21);
    Caixa(b, QStringLiteral("CÓDIGO"), QStringLiteral("rllTarifaCodigo"), a.tarifa.cTar, q + q / 4, 41, q / 4, 21);
    Caixa(b, QStringLiteral("VALOR"), QStringLiteral("rllTarifaValor"), Formata(a.tarifa.vTar, QStringLiteral(",0.00")),
        q + q / 2, 41, q / 4, 21, TAlinhamento::Direita);
    Caixa(b, QStringLiteral("TRECHO"), QStringLiteral("rllTrecho"), QString(), q + 3 * q / 4, 41, q / 4, 21);
    Caixa(b, QStringLiteral("CONTA CORRENTE"), QStringLiteral("rllContaCorrente"), QString(), 2 * q, 33, q, 29);
    // The number is filled with zeros to ten digits, so 123 prints as 0000000123.
    Caixa(b, QStringLiteral("NÚMERO DA MINUTA"), QStringLiteral("rllMinuta"),
        QString::number(a.nMinu).rightJustified(10, QLatin1Char('0')), 3 * q, 33, W - 3 * q, 29);
    Caixa(b, QStringLiteral("RETIRA"), QStringLiteral("rllRetira"),
        c.ide.retira == TpcteRetira::rtSim ? QStringLiteral("SIM") : QStringLiteral("NÃO"), 0, 62, q / 2, 21);
    Caixa(b, QStringLiteral("DADOS RELATIVOS A RETIRADA DA CARGA"), QStringLiteral("rllDadosRetira"), c.ide.xDetRetira, q / 2,
        62, 2 * q, 21);
    // The retrieval flag takes half a quarter and its details two quarters, so this box starts at
    // two and a half and runs to the right edge.
    Caixa(b, QStringLiteral("LOJA OU AGENTE EMISSOR"), QStringLiteral("rllLojaAgenteEmissor"), a.xLAgEmi, 2 * q + q / 2, 62,
        W - 2 * q - q / 2, 21);
    b.Altura = 83;
}

void TfrmDACTeRLRetratoA5::rlb_17_Sistema(TBandaDFe& b)
{
    const TDoxCTeDACTeRL& d = FComponente;
    const double W = LarguraBanda;
    b.Texto(QString(), 0, 1, W / 2, 10, QStringLiteral("DATA E HORA DA IMPRESSÃO: "), Fonte(kArial, 5.5));
    // The system and user names come from the component and are aligned to the right edge, in the
    // half that the print date caption leaves free.
    b.Texto(QStringLiteral("rllblSistema"), W / 2, 1, W / 2, 10, d.Sistema() + QStringLiteral(" - ") + d.Usuario(),
        Fonte(kArial, 5.5, false, true), TAlinhamento::Direita);
}

} // namespace cte
