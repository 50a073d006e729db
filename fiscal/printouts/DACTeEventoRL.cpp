/*
 * Lays out a CT-e event as a stack of bands on A4 pages, then prints the result or writes it as
 * PDF. Preparar fills the bands from top to bottom and hands each one to TPaginasDFe, whose
 * Finaliza yields the prepared report that the static entry points pass on. The form holds only
 * references to the component and the event and a pointer to the CT-e, so these must outlive it.
 * Without the CT-e, the bands for the document, issuer and taker and the PDF title are left out.
 * TitulosEventoCTe supplies the headings, and its Conhecido flag also decides whether the detail
 * text of section 6 is written.
 */
#include "fiscal/printouts/DACTeEventoRL.h"

#include "fiscal/cte/pcteCTe.h"
#include "fiscal/cte/pcteEventoCTe.h"
#include "fiscal/engine/DoxDFeReport.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/DoxNFeDANFeClasses.h"
#include "platform/DocumentosBR.h"

#include <QFileInfo>
#include <QImage>

#include <algorithm>

namespace cte {

namespace {

const QString kArial = QStringLiteral("Arial");
TFonteRelatorio Legenda() { return Fonte(kArial, 5.5); }
TFonteRelatorio Valor(double tamanho = 8, bool negrito = false) { return Fonte(kArial, tamanho, negrito); }
TFonteRelatorio Secao() { return Fonte(kArial, 7, true); }

// Margens do desenho do evento (mm).
constexpr double kMargemDesenho = 7;

// Draws one bordered cell: a small legend in the top 8 units and the value from y + 9 down, both
// inset by 2 on each side. Coordinates are in the band's own units, not millimetres, which is why
// the barcode code has to call PxParaMm. The legend gets an empty name; only the value carries the
// name passed in.
void Caixa(TBandaDFe& b, const QString& legenda, const QString& nome, const QString& valor, double x, double y, double w,
    double h, TAlinhamento alinhamento = TAlinhamento::Esquerda, const TFonteRelatorio& fonte = Valor())
{
    b.Retangulo(x, y, w, h, 0.5);
    b.Texto(QString(), x + 2, y + 1, w - 4, 8, legenda, Legenda());
    // Works on a copy because the fitting changes the font, while the parameter is a const
    // reference that may be the default Valor().
    TFonteRelatorio f = fonte;
    TDFeReportFortes::AjustarTamanhoFonte(f, valor, w - 4, 5);
    b.Texto(nome, x + 2, y + 9, w - 4, h - 10, valor, f, alinhamento);
}

// Uma parte (emitente ou tomador) em três linhas de caixas.
struct TParteEvento {
    QString xNome, CNPJCPF, IE, fone;
    // Borrowed pointer into the CT-e, null when there is no address; the pointed object must live
    // until BlocoParte returns.
    const TEnderecoBase* ender = nullptr;
};

// Draws a 12-high title strip and three rows of 22, so the band ends up 12 + 3 * 22 = 78 high. The
// caller creates the band with height 0 and the real height is set on the last line, so the band
// can only be added to the page after this call. A null p keeps the whole grid but leaves the
// values blank. The suffix keeps the field names of issuer and taker apart.
void BlocoParte(TBandaDFe& b, const QString& titulo, const QString& sufixo, const QString& legendaDocumento,
    const TParteEvento* p)
{
    const double W = b.Largura, L = 22;
    b.Retangulo(0, 0, W, 12, 0.5);
    b.Texto(QString(), 2, 1, W - 4, 10, titulo, Secao());
    const TEnderecoBase vazio;
    // The empty local address lets e refer to a live object even when the party or its address is
    // missing, so the boxes below need no null checks for it.
    const TEnderecoBase& e = p && p->ender ? *p->ender : vazio;
    // Blanks the value when there is no party; otherwise the separators ", " and " - " would be
    // printed by themselves. The argument is evaluated before v runs, so expressions that read p->
    // still need their own null test.
    auto v = [&](const QString& s) { return p ? s : QString(); };
    Caixa(b, QStringLiteral("NOME / RAZÃO SOCIAL"), QStringLiteral("rllRazao") + sufixo, v(p ? p->xNome : QString()), 0, 12,
        W * 0.7, L);
    Caixa(b, legendaDocumento, QStringLiteral("rllCNPJ") + sufixo, v(p ? FormatarCNPJouCPF(p->CNPJCPF) : QString()),
        W * 0.7, 12, W * 0.3, L);
    Caixa(b, QStringLiteral("ENDEREÇO"), QStringLiteral("rllEndereco") + sufixo, v(e.xLgr + QStringLiteral(", ") + e.nro),
        0, 12 + L, W * 0.5, L);
    Caixa(b, QStringLiteral("BAIRRO"), QStringLiteral("rllBairro") + sufixo, v(e.xBairro), W * 0.5, 12 + L, W * 0.3, L);
    Caixa(b, QStringLiteral("CEP"), QStringLiteral("rllCEP") + sufixo, v(FormatarCEP(e.CEP)), W * 0.8, 12 + L, W * 0.2, L);
    Caixa(b, QStringLiteral("MUNICÍPIO"), QStringLiteral("rllMun") + sufixo, v(e.xMun + QStringLiteral(" - ") + e.UF), 0,
        12 + 2 * L, W * 0.5, L);
    Caixa(b, QStringLiteral("FONE / FAX"), QStringLiteral("rllFone") + sufixo, v(p ? FormatarFone(p->fone) : QString()),
        W * 0.5, 12 + 2 * L, W * 0.25, L);
    Caixa(b, QStringLiteral("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllInscEst") + sufixo, v(p ? p->IE : QString()),
        W * 0.75, 12 + 2 * L, W * 0.25, L);
    b.Altura = 12 + 3 * L;
}

QString Dinheiro(const Currency& v)
{
    return FormatarComMascara(v.ParaDouble(), QStringLiteral("#0.00"));
}

QString Coordenada(double v)
{
    return FormatarComMascara(v, QStringLiteral("#0.000000"));
}

} // namespace

// Page and frame headings are the same text except for EPEC, where the page title also carries the
// acronym. A new event type needs a case here and another in the switch of section 6 in Preparar:
// with only this one, the section would appear with its default title and no lines.
TTitulosEventoCTe TitulosEventoCTe(TDoxTipoEvento tipo)
{
    // The literals arrive as plain char pointers with accented letters, so they must be decoded as
    // UTF-8; reading them as Latin-1 would garble the headings.
    auto t = [](const char* pagina, const char* evento) {
        return TTitulosEventoCTe{QString::fromUtf8(pagina), QString::fromUtf8(evento), true};
    };
    switch (tipo) {
    case TDoxTipoEvento::teCCe: return t("CARTA DE CORREÇÃO ELETRÔNICA", "CARTA DE CORREÇÃO ELETRÔNICA");
    case TDoxTipoEvento::teCancelamento: return t("CANCELAMENTO", "CANCELAMENTO");
    case TDoxTipoEvento::teEPEC:
        return t("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC", "EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA");
    case TDoxTipoEvento::teMultiModal: return t("REGISTROS DO MULTIMODAL", "REGISTROS DO MULTIMODAL");
    case TDoxTipoEvento::tePrestDesacordo:
        return t("PRESTAÇÃO DE SERVIÇO EM DESACORDO", "PRESTAÇÃO DE SERVIÇO EM DESACORDO");
    case TDoxTipoEvento::teGTV: return t("INFORMAÇÕES DA GTV", "INFORMAÇÕES DA GTV");
    case TDoxTipoEvento::teComprEntrega: return t("COMPROVANTE DE ENTREGA", "COMPROVANTE DE ENTREGA");
    case TDoxTipoEvento::teCancComprEntrega:
        return t("CANCELAMENTO DO COMPROVANTE DE ENTREGA", "CANCELAMENTO DO COMPROVANTE DE ENTREGA");
    case TDoxTipoEvento::teCancPrestDesacordo:
        return t("CANCELAMENTO PRESTAÇÃO DE SERVIÇO EM DESACORDO", "CANCELAMENTO PRESTAÇÃO DE SERVIÇO EM DESACORDO");
    case TDoxTipoEvento::teInsucessoEntregaCTe: return t("INSUCESSO NA ENTREGA", "INSUCESSO NA ENTREGA");
    case TDoxTipoEvento::teCancInsucessoEntregaCTe:
        return t("CANCELAMENTO DO INSUCESSO NA ENTREGA", "CANCELAMENTO DO INSUCESSO NA ENTREGA");
    default: break;
    }
    // Unlisted types borrow the correction letter headings, but the false flag keeps Preparar from
    // writing any detail text for them.
    return {QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA"), QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA"), false};
}

// The fluxo flag changes only the prefix of the title; the number, keywords and creator are the
// same for file and stream.
TInformacoesPDF TfrmCTeDAEventoRLRetrato::InformacoesPDF(bool fluxo) const
{
    TInformacoesPDF info;
    info.Criador = QStringLiteral("Balvex - Eventos do CT-e");
    if (!FCTe) return info;
    const TCTe& c = *FCTe;
    const QString numero = NumeroCTeFormatado(c.ide.nCT);
    info.Titulo = (fluxo ? QStringLiteral("Evento - Nota fiscal nº ") : QStringLiteral("DACTE - Conhecimento nº ")) + numero;
    // The day is taken after DataHoraDoDocumento, the same conversion used for the emission box on
    // the page, so the keywords and the printed page agree on the date.
    info.PalavrasChave = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") +
                         FormatarData(DataHoraDoDocumento(c, c.ide.dhEmi).date()) + QStringLiteral("; Destinatário: ") +
                         c.dest.xNome + QStringLiteral("; CNPJ: ") + c.dest.CNPJCPF;
    return info;
}

// Builds the report in page order. Sections 2 to 4 need the CT-e, section 6 needs a known type or
// the homologation environment, and section 7 is drawn only for a correction letter. Bands whose
// height depends on their text start at 0 and receive their height just before being added.
TRelatorioPreparado TfrmCTeDAEventoRLRetrato::Preparar(bool margensDoComponente)
{
    const TDoxCTeDACTeRL& d = FDACTe;
    TPaginasDFe pg = margensDoComponente
                         ? TPaginasDFe(210, 297, d.MargemEsquerda(), d.MargemDireita(), d.MargemSuperior(), d.MargemInferior())
                         : TPaginasDFe(210, 297, kMargemDesenho, kMargemDesenho, kMargemDesenho, kMargemDesenho);
    const double W = pg.LarguraUtil();
    const TInfEvento& ev = FEvento.InfEvento;
    const TRetInfEvento& ret = FEvento.RetInfEvento;
    const TDetEvento& det = ev.detEvento;
    const TTitulosEventoCTe titulos = TitulosEventoCTe(ev.tpEvento);
    const bool homologacao = ev.tpAmb == TDoxTipoAmbiente::taHomologacao;
    // os instantes do evento no fuso do estado da chave
    const int cUF = RetirarPrefixoChave(ev.chCTe).left(2).toInt();
    auto dataHora = [cUF](const QDateTime& dh) { return FormatarDataHora(DataHoraNoFusoUF(dh, cUF)); };

    // 1. títulos
    {
        TBandaDFe b(QStringLiteral("rlb_01_Titulo"), W, 56);
        b.Retangulo(0, 0, W, 56, 0.5);
        TFonteRelatorio f = Valor(13, true);
        // The headings range from one word to a long phrase, so the 13-point title is fitted to
        // the band width before it is drawn.
        TDFeReportFortes::AjustarTamanhoFonte(f, titulos.Pagina, W - 8, 8);
        b.Texto(QStringLiteral("rllLinha1"), 4, 4, W - 8, 20, titulos.Pagina, f, TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllLinha2"), 4, 26, W - 8, 12,
            QStringLiteral("Não possui valor fiscal, simples representação do evento indicado abaixo."), Valor(8),
            TAlinhamento::Centro);
        b.Texto(QStringLiteral("rllLinha3"), 4, 40, W - 8, 12,
            QStringLiteral("CONSULTE A AUTENTICIDADE DO EVENTO NO SITE DA SEFAZ AUTORIZADORA."), Valor(8),
            TAlinhamento::Centro);
        pg.Adiciona(b);
    }

    // 2 a 4. o conhecimento, o emitente e o tomador (só com o CT-e)
    if (FCTe) {
        const TCTe& c = *FCTe;
        {
            // The height is fixed at 70: a strip of 12, a row of 24 and the key box with the
            // remaining 34 on the left half, against a single 58-high barcode frame on the right
            // half.
            TBandaDFe b(QStringLiteral("rlb_02_Documento"), W, 70);
            b.Retangulo(0, 0, W, 70, 0.5);
            b.Texto(QString(), 2, 1, W - 4, 10, QStringLiteral("CONHECIMENTO DE TRANSPORTE ELETRÔNICO - CT-e"), Secao());
            const double meia = W / 2, L = 24;
            // The four boxes of this row take 0.15, 0.15, 0.3 and 0.4 of the left half; the shares
            // must keep adding up to 1 to meet the barcode frame.
            Caixa(b, QStringLiteral("MODELO"), QStringLiteral("rllModelo"), QString::number(c.ide.mod), 0, 12, meia * 0.15,
                L, TAlinhamento::Centro);
            Caixa(b, QStringLiteral("SÉRIE"), QStringLiteral("rllSerie"), QString::number(c.ide.serie), meia * 0.15, 12,
                meia * 0.15, L, TAlinhamento::Centro);
            Caixa(b, QStringLiteral("NÚMERO"), QStringLiteral("rllNumCte"), NumeroCTeFormatado(c.ide.nCT), meia * 0.3, 12,
                meia * 0.3, L, TAlinhamento::Direita, Valor(9, true));
            Caixa(b, QStringLiteral("DATA E HORA DE EMISSÃO"), QStringLiteral("rllEmissao"),
                FormatarDataHora(DataHoraDoDocumento(c, c.ide.dhEmi)), meia * 0.6, 12, meia * 0.4, L);
            // The key is stripped once and used twice: grouped by FormatarChaveAcesso for reading,
            // and bare for the barcode, which must not receive the formatting.
            const QString chave = RetirarPrefixoChave(c.infCTe.Id);
            Caixa(b, QStringLiteral("Chave de acesso"), QStringLiteral("rllChave"), FormatarChaveAcesso(chave), 0, 12 + L,
                meia, 70 - 12 - L, TAlinhamento::Centro);
            b.Retangulo(meia, 12, meia, 58, 0.5);
            // Spreads the available width, converted to millimetres, over 277 parts and caps each
            // part at 0.3 mm. A width of 55.4 mm gives 0.2, while anything above 83.1 mm stays at
            // 0.3, so the barcode shrinks on narrow pages but does not grow without limit.
            const double modulo = std::min(0.3, PxParaMm(meia - 16) / 277.0);
            b.CodigoBarras(QStringLiteral("rliBarCode"), meia + 8, 18, meia - 16, 46, chave, modulo);
            pg.Adiciona(b);
        }
        {
            TBandaDFe b(QStringLiteral("rlb_03_Emitente"), W, 0);
            // Aggregate initialisation follows the field order of TParteEvento. The first four
            // fields are all strings, so swapping two of them would still compile. The issuer's
            // phone is read from its address, whereas the taker candidates below carry it on the
            // party itself.
            const TParteEvento emitente{c.Emit.xNome, c.Emit.CNPJCPF, c.Emit.IE, c.Emit.enderEmit.fone, &c.Emit.enderEmit};
            BlocoParte(b, QStringLiteral("EMITENTE"), QStringLiteral("Emitente"), QStringLiteral("CNPJ"), &emitente);
            pg.Adiciona(b);
        }
        {
            TBandaDFe b(QStringLiteral("rlb_04_Tomador"), W, 0);
            TParteEvento toma;
            bool tem = true;
            // Finds who the taker is. In model 57 a toma4 with a name wins; otherwise the toma03
            // code points to one of four parties already in the CT-e, so tmDestinatario prints the
            // data of c.dest. Model 67 has its own toma group. Any other model or code clears tem,
            // and the block is drawn with empty boxes.
            if (c.ide.mod == 57) {
                if (!c.ide.toma4.xNome.isEmpty()) {
                    toma = {c.ide.toma4.xNome, c.ide.toma4.CNPJCPF, c.ide.toma4.IE, c.ide.toma4.fone, &c.ide.toma4.enderToma};
                } else {
                    switch (c.ide.toma03.toma) {
                    case TpcteTomador::tmRemetente: toma = {c.rem.xNome, c.rem.CNPJCPF, c.rem.IE, c.rem.fone, &c.rem.enderReme}; break;
                    case TpcteTomador::tmExpedidor:
                        toma = {c.exped.xNome, c.exped.CNPJCPF, c.exped.IE, c.exped.fone, &c.exped.enderExped};
                        break;
                    case TpcteTomador::tmRecebedor:
                        toma = {c.receb.xNome, c.receb.CNPJCPF, c.receb.IE, c.receb.fone, &c.receb.enderReceb};
                        break;
                    case TpcteTomador::tmDestinatario:
                        toma = {c.dest.xNome, c.dest.CNPJCPF, c.dest.IE, c.dest.fone, &c.dest.enderDest};
                        break;
                    default: tem = false; break;
                    }
                }
            } else if (c.ide.mod == 67) {
                toma = {c.toma.xNome, c.toma.CNPJCPF, c.toma.IE, c.toma.fone, &c.toma.enderToma};
            } else {
                tem = false;
            }
            // The watermark is optional: an empty path, a path that is not a file or an image that
            // fails to load just leaves it out. It is put in the band before BlocoParte so that
            // the boxes and texts come after it.
            const QString marca = d.MarcadAgua.trimmed();
            QImage imagem;
            // The image height repeats the 12 + 3 * 22 of BlocoParte, because the band has no
            // height yet at this point; a change to the row height there must be made here too.
            if (!marca.isEmpty() && QFileInfo(marca).isFile() && imagem.load(marca))
                b.Imagem(QStringLiteral("rliMarcadAgua"), 0, 0, W, 12 + 3 * 22, imagem);
            BlocoParte(b, QStringLiteral("TOMADOR DO SERVIÇO"), QStringLiteral("Tomador"), QStringLiteral("CNPJ / CPF"),
                tem ? &toma : nullptr);
            pg.Adiciona(b);
        }
    }

    // 5. o evento
    {
        // A title strip of 12 and three rows of 24 give a height of 84. In each row the width
        // fractions add up to 1, for example 0.15 + 0.5 + 0.35 in the first, so widening one box
        // means narrowing a neighbour.
        TBandaDFe b(QStringLiteral("rlb_05_Evento"), W, 0);
        const double L = 24;
        b.Retangulo(0, 0, W, 12, 0.5);
        b.Texto(QStringLiteral("rllTituloEvento"), 2, 1, W - 4, 10, titulos.Evento, Secao());
        Caixa(b, QStringLiteral("ORGÃO"), QStringLiteral("rllOrgao"), QString::number(ev.GetcOrgao()), 0, 12, W * 0.15, L,
            TAlinhamento::Centro);
        Caixa(b, QStringLiteral("AMBIENTE"), QStringLiteral("rllTipoAmbiente"),
            homologacao ? QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL") : QStringLiteral("PRODUÇÃO"), W * 0.15, 12,
            W * 0.5, L);
        Caixa(b, QStringLiteral("DATA E HORA DE EMISSÃO DO EVENTO"), QStringLiteral("rllEmissaoEvento"),
            dataHora(ev.dhEvento), W * 0.65, 12, W * 0.35, L);
        Caixa(b, QStringLiteral("EVENTO"), QStringLiteral("rllTipoEvento"), ev.TipoEvento(), 0, 12 + L, W * 0.15, L,
            TAlinhamento::Centro);
        Caixa(b, QStringLiteral("DESCRIÇÃO DO EVENTO"), QStringLiteral("rllDescricaoEvento"), ev.DescEvento(), W * 0.15,
            12 + L, W * 0.65, L);
        Caixa(b, QStringLiteral("SEQUÊNCIA DO EVENTO"), QStringLiteral("rllSeqEvento"), QString::number(ev.nSeqEvento),
            W * 0.8, 12 + L, W * 0.2, L);
        // Status and protocol come from RetInfEvento, the registered result, while the other boxes
        // of this band show what InfEvento holds.
        Caixa(b, QStringLiteral("STATUS"), QStringLiteral("rllStatus"),
            QString::number(ret.cStat) + QStringLiteral(" - ") + ret.xMotivo, 0, 12 + 2 * L, W * 0.6, L);
        Caixa(b, QStringLiteral("N° PROTOCOLO"), QStringLiteral("rllProtocolo"),
            ret.nProt + QLatin1Char(' ') + dataHora(ret.dhRegEvento), W * 0.6, 12 + 2 * L, W * 0.4, L,
            TAlinhamento::Centro);
        b.Altura = 12 + 3 * L;
        pg.Adiciona(b);
    }

    // 6. condições ou detalhe pelo tipo
    if (titulos.Conhecido || homologacao) {
        QString titulo = QStringLiteral("CONDICÕES DE USO");
        QStringList linhas;
        // Each entry added to linhas becomes one line of the memo below, and titulo replaces the
        // default heading.
        switch (ev.tpEvento) {
        case TDoxTipoEvento::teCCe:
            titulo = QStringLiteral("CONDIÇÕES DE USO");
            linhas = QStringList{
                QStringLiteral("A Carta de Correção e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica "
                               "permitida a utilizacao de carta de correcao, para regularização"),
                QStringLiteral("de erro ocorrido na emissão de documentos fiscais relativos a prestação de serviço de "
                               "transporte, desde que o erro nao esteja relacionado com:"),
                QStringLiteral("I - as variaveis que determinam o valor do imposto tais como: base de calculo, alíquota, "
                               "diferença de preço, quantidade, valor da prestação;"),
                QStringLiteral("II - a correção de dados cadastrais que implique mudanca do emitente, tomador, remetente "
                               "ou do destinatário;"),
                QStringLiteral("III - a data de emissão ou de saída."),
            };
            break;
        case TDoxTipoEvento::teCancelamento:
            titulo = QStringLiteral("DESCRIÇÃO");
            // The labels are padded with spaces so that the colons line up, which works only
            // because the memo is set in the fixed-pitch Courier New.
            linhas << QStringLiteral("Protocolo do CTe Cancelado: ") + det.nProt
                   << QStringLiteral("Motivo do Cancelamento    : ") + det.xJust
                   << QStringLiteral("Chave do CTe Cancelado    : ") + ev.chCTe;
            break;
        case TDoxTipoEvento::teEPEC:
            titulo = QStringLiteral("DESCRIÇÃO");
            linhas << QStringLiteral("Motivo do EPEC     : ") + det.xJust
                   << QStringLiteral("Valor do ICMS      : ") + Dinheiro(det.vICMS)
                   << QStringLiteral("Valor da Prestação : ") + Dinheiro(det.vTPrest)
                   << QStringLiteral("Valor da Carga     : ") + Dinheiro(det.vCarga)
                   << QStringLiteral("UF de inicio/fim da prestação: ") + det.UFIni + QStringLiteral(" / ") + det.UFFim;
            break;
        case TDoxTipoEvento::teMultiModal:
            titulo = QStringLiteral("DESCRIÇÃO");
            linhas << QStringLiteral("Registro : ") + det.xRegistro << QStringLiteral("Documento: ") + det.nDoc;
            break;
        case TDoxTipoEvento::tePrestDesacordo:
            titulo = QStringLiteral("JUSTIFICATIVA");
            // The observation is a single entry, so any line breaks it contains pass unchanged
            // into the memo text.
            linhas << det.xObs;
            break;
        case TDoxTipoEvento::teCancPrestDesacordo:
            titulo = QStringLiteral("DESCRIÇÃO");
            linhas << QStringLiteral("Protocolo do Evento de Prestação Cancelado: ") + det.nProt;
            break;
        case TDoxTipoEvento::teGTV:
            titulo = QStringLiteral("INFORMAÇÕES DO GTV");
            // The list may be empty, so the count is tested before index 0 is read; the band then
            // keeps its heading and frame without any lines. Only the first entry is printed.
            if (det.infGTV.Count() > 0)
                linhas << QStringLiteral("Documento    : ") + det.infGTV[0].nDoc
                       << QStringLiteral("Identificador: ") + det.infGTV[0].id;
            break;
        case TDoxTipoEvento::teComprEntrega:
            titulo = QStringLiteral("DESCRIÇÃO");
            linhas << QStringLiteral("Documento: ") + det.nDoc << QStringLiteral("Nome     : ") + det.xNome
                   << QStringLiteral("Latitude : ") + Coordenada(det.latitude)
                   << QStringLiteral("Longitude: ") + Coordenada(det.longitude);
            break;
        case TDoxTipoEvento::teCancComprEntrega:
            titulo = QStringLiteral("DESCRIÇÃO");
            // The protocol is read from nProtCE here, while the cancellation of a failed delivery
            // prints the same label with nProt, so the two cases cannot share one branch.
            linhas << QStringLiteral("Protocolo do Evento de Cancelamento: ") + det.nProtCE;
            break;
        case TDoxTipoEvento::teInsucessoEntregaCTe:
            titulo = QStringLiteral("DESCRIÇÃO");
            // The attempt time goes through the state's time zone like the other event times. For
            // the reason tmOutro the text comes from xJustMotivo; every other reason is printed
            // with its standard description.
            linhas << QStringLiteral("Protocolo: ") + det.nProt
                   << QStringLiteral("Data/Hora: ") + dataHora(det.dhTentativaEntrega)
                   << QStringLiteral("Tentativa: ") + QString::number(det.nTentativa)
                   << QStringLiteral("Latitude : ") + Coordenada(det.latitude)
                   << QStringLiteral("Longitude: ") + Coordenada(det.longitude)
                   << QStringLiteral("Motivo   : ") +
                          (det.tpMotivo == TtpMotivo::tmOutro ? det.xJustMotivo : tpMotivoCTeToDescStr(det.tpMotivo));
            break;
        case TDoxTipoEvento::teCancInsucessoEntregaCTe:
            titulo = QStringLiteral("DESCRIÇÃO");
            linhas << QStringLiteral("Protocolo do Evento de Cancelamento: ") + det.nProt;
            break;
        // Reached only by unlisted types in homologation, since the switch covers the same eleven
        // types that TitulosEventoCTe marks as known.
        default: break;
        }
        TBandaDFe b(QStringLiteral("rlb_06_Condicoes"), W, 0);
        b.Retangulo(0, 0, W, 12, 0.5);
        b.Texto(QStringLiteral("lblTitulo_06"), 2, 1, W - 4, 10, titulo, Secao());
        // The frame ends at 52 at least. The value returned by Memo is used as the lower edge of
        // the text, plus 4 of padding: text ending at 70 moves the frame to 74, while text ending
        // at 40 leaves it at 52.
        double fundo = 12 + 40;
        if (titulos.Conhecido)
            fundo = std::max(fundo, b.Memo(QStringLiteral("rlmCondicoes"), 4, 16, W - 8, linhas.join(QLatin1Char('\n')),
                                        Fonte(QStringLiteral("Courier New"), 7)) + 4);
        if (homologacao) {
            TFonteRelatorio f = Valor(18, true);
            TDFeReportFortes::AjustarTamanhoFonte(f, QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"), W - 8, 8);
            // Centres a 30-high line in the area below the title strip. With the minimum frame of
            // 52 it starts at 12 + 5 = 17 and ends at 47, leaving 5 above and below, so it has to
            // come after fundo is final.
            b.Texto(QStringLiteral("rllMsgTeste"), 0, 12 + (fundo - 12 - 30) / 2, W, 30,
                QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"), f, TAlinhamento::Centro);
        }
        b.Altura = fundo;
        b.Retangulo(0, 12, W, fundo - 12, 0.5);
        pg.Adiciona(b);
    }

    // 7. tabela da correção (carta de correção)
    if (ev.tpEvento == TDoxTipoEvento::teCCe) {
        // Four parallel columns: every correction adds exactly one entry to each list, even when a
        // text is empty. Skipping an empty one would move the later rows of that column up against
        // the wrong item.
        QStringList item, grupo, campo, valor;
        for (int i = 0; i < det.infCorrecao.Count(); ++i) {
            const TInfCorrecaoCollectionItem& c = det.infCorrecao[i];
            item << QString::number(c.nroItemAlterado);
            grupo << c.grupoAlterado;
            campo << c.campoAlterado;
            valor << c.valorAlterado;
        }
        TBandaDFe b(QStringLiteral("rlb_07_Correcao"), W, 0);
        b.Retangulo(0, 0, W, 12, 0.5);
        b.Texto(QString(), 2, 1, W - 4, 10, QStringLiteral("CORREÇÃO"), Secao());
        struct TColuna {
            const char* legenda;
            const char* nome;
            double x, w;
            // Points to one of the local lists above, which must be filled before the columns are
            // drawn.
            QStringList* linhas;
            TAlinhamento alinhamento;
        };
        // The columns touch each other: each x is the previous x plus its width (0, 40, 190, 340),
        // and the last one takes whatever remains of the band. The dividers drawn further down
        // rely on these same x values.
        const TColuna colunas[] = {
            {"ITEM", "rlmNumItemAlterado", 0, 40, &item, TAlinhamento::Direita},
            {"GRUPO", "rlmGrupoAlterado", 40, 150, &grupo, TAlinhamento::Esquerda},
            {"CAMPO", "rlmCampoAlterado", 190, 150, &campo, TAlinhamento::Esquerda},
            {"VALOR", "rlmValorAlterado", 340, W - 340, &valor, TAlinhamento::Esquerda},
        };
        // Holds the lowest edge over all the columns, with 42 as the minimum. If the texts end at
        // 50, 50, 80 and 110, the frame closes at 114, so the longest column sets the height for
        // the others.
        double fundo = 12 + 30;
        for (const TColuna& c : colunas) {
            b.Texto(QString(), c.x + 2, 13, c.w - 4, 8, QString::fromUtf8(c.legenda), Legenda(), c.alinhamento);
            fundo = std::max(fundo, b.Memo(QString::fromLatin1(c.nome), c.x + 2, 22, c.w - 4,
                                        c.linhas->join(QLatin1Char('\n')), Valor(7), c.alinhamento) + 4);
        }
        b.Altura = fundo;
        b.Retangulo(0, 12, W, fundo - 12, 0.5);
        // Starts at the second column because the frame already draws the left edge of the first.
        // The dividers wait for the loop above to end, as they run down to the final fundo.
        for (size_t i = 1; i < std::size(colunas); ++i) b.Linha(colunas[i].x, 12, colunas[i].x, fundo, 0.5);
        pg.Adiciona(b);
    }

    // 10. data da impressão e sistema, no pé da página
    pg.AoTerminarPagina = [&](TPaginasDFe& p, int) {
        TBandaDFe b(QStringLiteral("rlb_10_Sistema"), W, 12);
        // The print time is shown in the zone of the event's state, not in that of the machine, to
        // match the event times above it.
        const QDateTime agora = DataHoraNoFusoUF(QDateTime::currentDateTime(), cUF);
        // A time of exactly midnight is taken as a date without a time and printed as the date
        // alone.
        const QString quando = agora.time() == QTime(0, 0) ? FormatarData(agora.date()) : FormatarDataHora(agora);
        b.Texto(QStringLiteral("rllblDataHora"), 0, 0, W / 2, 12, QStringLiteral("DATA E HORA DA IMPRESSÃO: ") + quando,
            Legenda());
        b.Texto(QStringLiteral("rllblSistema"), W / 2, 0, W / 2, 12, d.Sistema() + QStringLiteral(" - ") + d.Usuario(),
            Legenda(), TAlinhamento::Direita);
        p.AdicionaEm(b, p.AlturaUtil() - 12);
    };
    // The report is named after the sequence number of the event; Imprimir passes this title on,
    // while the PDF paths take theirs from InformacoesPDF.
    return pg.Finaliza(QStringLiteral("Evento: ") + FormatarNumeroDFe(QString::number(ev.nSeqEvento)));
}

void TfrmCTeDAEventoRLRetrato::Imprimir(TDoxCTeDACTeRL& dacte, const TInfEventoCollectionItem& evento, const TCTe* cte)
{
    TfrmCTeDAEventoRLRetrato form(dacte, evento, cte);
    const TRelatorioPreparado r = form.Preparar();
    TDFeReportFortes::Imprimir(r, dacte, r.Titulo);
}

void TfrmCTeDAEventoRLRetrato::SalvarPDF(TDoxCTeDACTeRL& dacte, const TInfEventoCollectionItem& evento,
    const QString& arquivo, const TCTe* cte)
{
    // The name written to is the one returned by AjustarFiltroPDF, not the argument as received.
    const QString nome = TDFeReportFortes::AjustarFiltroPDF(dacte, arquivo);
    TfrmCTeDAEventoRLRetrato form(dacte, evento, cte);
    TDFeReportFortes::GravarPDF(form.Preparar(), nome, form.InformacoesPDF(false));
}

// Differs from the file version in two ways: Preparar(false) applies the fixed 7 mm margins
// instead of the component's, and InformacoesPDF(true) selects the other title. The stream belongs
// to the caller.
void TfrmCTeDAEventoRLRetrato::SalvarPDF(TDoxCTeDACTeRL& dacte, const TInfEventoCollectionItem& evento,
    QIODevice& stream, const TCTe* cte)
{
    TfrmCTeDAEventoRLRetrato form(dacte, evento, cte);
    TDFeReportFortes::GravarPDF(form.Preparar(false), &stream, form.InformacoesPDF(true));
}

} // namespace cte
