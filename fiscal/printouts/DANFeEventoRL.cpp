/*
 * Builds the A4 printout of one NF-e event and hands it over for printing or as a PDF to a file or
 * stream. The static entry points each create a short-lived form over the caller's objects, let
 * Preparar turn it into a prepared report and pass that to TDFeReportFortes; the PDF ones add the
 * metadata from InformacoesPDF. Preparar first settles the texts and box flags by event type, then
 * adds the bands from top to bottom, so the order of its blocks is the order on paper. The event
 * is required, while the result and the NF-e may be null, and their fields or bands then stay
 * empty or are left out.
 */
#include "fiscal/printouts/DANFeEventoRL.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/nfe/pcnEventoNFe.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/RelatorioDFe.h"
#include "platform/DocumentosBR.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// The frame and legend are drawn even for an empty value, so the grid stays whole and callers pass
// an empty QString for missing data. The value starts 10 below the top, just under the legend, and
// gets h - 11: with h = 30 it spans y + 10 to y + 29 and sits on the base. A height of 11 or less
// leaves no room for it.
void Caixa(TBandaDFe& b, const QString& nome, double x, double y, double w, double h, const QString& legenda,
    const QString& valor, const TFonteRelatorio& fl, const TFonteRelatorio& fv)
{
    b.Retangulo(x, y, w, h, 0.5);
    b.Texto(QString(), x + 2, y + 1, w - 4, 9, legenda, fl);
    if (!valor.isEmpty()) {
        TObjetoRelatorio& o = b.Texto(nome, x + 2, y + 10, w - 4, h - 11, valor, fv);
        o.Vertical = TAlinhamentoVertical::Base;
    }
}

// With formatar the number is padded to nine digits and split in threes by the default locale's
// group separator: 1234 becomes 000001234 and then 000.001.234 where that separator is a dot. A
// ten-digit number keeps only its last nine digits. Without formatar it stays 1234.
QString NumeroMascara(int numero, bool formatar)
{
    if (!formatar) return QString::number(numero);
    const QString d = QString::number(numero).rightJustified(9, QLatin1Char('0')).right(9);
    const QString sep = QLocale().groupSeparator();
    return d.left(3) + sep + d.mid(3, 3) + sep + d.mid(6);
}

} // namespace

// Without the NF-e the default, unfilled structure is returned, since the title and keywords come
// from its fields. It depends only on NFe and DANFE, not on anything Preparar has done.
TInformacoesPDF TfrlDANFeEventoRLRetrato::InformacoesPDF() const
{
    TInformacoesPDF info;
    if (!NFe) return info;
    const QString numero = NumeroMascara(NFe->Ide.nNF, DANFE.FormatarNumeroDocumento);
    info.Titulo = QStringLiteral("Evento - Nota fiscal nº ") + numero;
    info.PalavrasChave = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") +
                         FormatarData(NFe->Ide.dEmi.date()) + QStringLiteral("; Destinatário: ") + NFe->Dest.xNome +
                         QStringLiteral("; CNPJ: ") + NFe->Dest.CNPJCPF + QStringLiteral("; Valor total: ") +
                         FormatarMoeda(NFe->Total.ICMSTot.vNF);
    return info;
}

// Paper size and margins are given in millimetres, but band coordinates are pixels, which is why
// the barcode width below goes through PxParaMm. The pages live in a local object and nothing is
// stored in the form's own members.
TRelatorioPreparado TfrlDANFeEventoRLRetrato::Preparar()
{
    TDoxNFeDANFeRL& d = DANFE;
    TPaginasDFe pg(210, 297, d.MargemEsquerda(), d.MargemDireita(), d.MargemSuperior(), d.MargemInferior());
    const double W = pg.LarguraUtil();
    const QString familia = d.Fonte.NomeFamilia();
    // Courier New takes one size off each font created below, so the title goes from 12 to 11 and
    // the legends from 6 to 5.
    const double menos = d.Fonte.Nome == TNomeFonte::nfCourierNew ? 1 : 0;
    const TFonteRelatorio secao = Fonte(familia, 7 - menos, true), legenda = Fonte(familia, 6 - menos),
                          valor = Fonte(familia, 9 - menos), memo = Fonte(familia, 9 - menos, d.Fonte.Negrito),
                          titulo = Fonte(familia, 12 - menos, true);
    const TDetEvento& det = Evento.detEvento;
    const TDoxTipoEvento tipo = Evento.tpEvento;
    const QString marca = d.QuebraDeLinha();
    const double L = 30;

    // texto próprio de cada tipo de evento
    QString tituloEvento = det.descEvento;
    QString tituloCondicao = QStringLiteral("CONDIÇÕES DE USO");
    QString condicao, correcao, justificativa;
    // The flags start on and each case switches off the boxes it has no use for. A type that
    // leaves a flag on gets that box even when its text is empty, and a type without a case prints
    // the three boxes under the event's own descEvento.
    bool mostraJust = true, mostraCond = true, mostraCorr = true;
    switch (tipo) {
    case TDoxTipoEvento::teCCe:
        mostraJust = false;
        condicao = det.xCondUso();
        // The test for an empty marker matters: QString::replace with an empty search text would
        // insert the line break around every character.
        if (!marca.isEmpty()) condicao.replace(marca, QStringLiteral("\r\n"));
        // Puts the first roman-numeral item on its own line: "com: I - x" becomes "com:" followed
        // by "I - x" on the next line. It matches any colon, space and capital I, so other text
        // with that sequence is broken too.
        condicao.replace(QStringLiteral(": I"), QStringLiteral(":\r\nI"));
        correcao = det.xCorrecao;
        if (!marca.isEmpty()) correcao.replace(marca, QStringLiteral("\r\n"));
        break;
    case TDoxTipoEvento::teCancelamento:
    case TDoxTipoEvento::teManifDestOperNaoRealizada:
        mostraCond = mostraCorr = false;
        justificativa = det.xJust;
        break;
    case TDoxTipoEvento::teCancSubst:
        mostraCond = mostraCorr = false;
        // The substitution cancellation has no box of its own for the referenced key, so chNFeRef
        // goes on the line below the justification.
        justificativa = det.xJust + QStringLiteral("\r\n") + det.chNFeRef;
        break;
    case TDoxTipoEvento::teManifDestConfirmacao:
    case TDoxTipoEvento::teManifDestCiencia:
    case TDoxTipoEvento::teManifDestDesconhecimento:
        mostraCond = mostraCorr = false;
        break;
    case TDoxTipoEvento::teEPECNFe: {
        mostraJust = mostraCorr = false;
        tituloCondicao = QStringLiteral("DESCRIÇÃO");
        tituloEvento = QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC");
        const QString m = QStringLiteral("#,###,###,###,##0.00");
        // The labels are padded to 16 characters before the colon, the length of "Valor do ICMS
        // ST", so the colons line up in a fixed-width font. Keep the padding when changing a
        // label.
        condicao = QStringLiteral("Destinatário    : ") + det.dest.CNPJCPF + QStringLiteral("\r\n") +
                   QStringLiteral("Valor da Nota   : ") + FormatarComMascara(det.vNF.ParaDouble(), m) + QStringLiteral("\r\n") +
                   QStringLiteral("Valor do ICMS   : ") + FormatarComMascara(det.vICMS.ParaDouble(), m) + QStringLiteral("\r\n") +
                   QStringLiteral("Valor do ICMS ST: ") + FormatarComMascara(det.vST.ParaDouble(), m);
        break;
    }
    case TDoxTipoEvento::teCanPedProrrog1:
    case TDoxTipoEvento::teCanPedProrrog2:
        tituloCondicao = QStringLiteral("Identificação do Pedido Cancelado");
        condicao = det.idPedidoCancelado;
        break;
    case TDoxTipoEvento::teComprEntregaNFe:
        tituloCondicao = QStringLiteral("DESCRIÇÃO");
        condicao = QStringLiteral("Destinatário: ") + det.xNome + QStringLiteral("\r\n") + QStringLiteral("Data/Hora   : ") +
                   det.dhEntrega.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")) + QStringLiteral("\r\n") +
                   QStringLiteral("Num. Doc.   : ") + det.nDoc;
        break;
    case TDoxTipoEvento::teAtorInteressadoNFe: {
        tituloCondicao = QStringLiteral("ATOR");
        QStringList linhas;
        // One line per authorised party; an empty list gives an empty text, and the box still
        // prints at its minimum height.
        for (int i = 0; i < det.autXML.Count(); ++i) linhas << QStringLiteral("CNPJ/CPF: ") + det.autXML[i].CNPJCPF;
        condicao = linhas.join(QStringLiteral("\r\n"));
        break;
    }
    case TDoxTipoEvento::teInsucessoEntregaNFe:
    case TDoxTipoEvento::teCancInsucessoEntregaNFe:
        justificativa = det.xJustMotivo;
        mostraCond = mostraCorr = false;
        break;
    case TDoxTipoEvento::teConcFinanceira:
    case TDoxTipoEvento::teCancConcFinanceira: mostraCond = mostraCorr = false; break;
    default: break;
    }

    // cabeçalho
    {
        TBandaDFe b(QStringLiteral("rlbCabecalho"), W, 98);
        QImage logo;
        double x = 8, w = W - 16;
        // With a logo the texts start at 88 instead of 8 and are narrower by 80, so in both cases
        // they end at W - 8 and are centred in the space that is left.
        if (TDFeReportFortes::CarregarLogo(logo, d.Logo())) {
            b.Imagem(QStringLiteral("rliLogo"), 2, 2, 78, 78, logo);
            x = 88;
            w = W - 96;
        }
        b.Memo(QStringLiteral("rllTitulo"), x, 8, w, tituloEvento, titulo, TAlinhamento::Centro);
        b.Texto(QString(), x, 50, w, 12, QStringLiteral("Não possui valor fiscal. Simples representação do evento indicado abaixo."),
            valor, TAlinhamento::Centro);
        b.Texto(QString(), x, 64, w, 12, QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."), valor,
            TAlinhamento::Centro);
        b.Altura = 98;
        pg.Adiciona(b);
    }
    // NF-e pela chave
    {
        // Everything in this band is cut from the event's key, so it prints even when NFe is null.
        // The slices count from 0 and need the bare digits, hence the prefix is removed first.
        const QString chave = RetirarPrefixoChave(Evento.chNFe);
        TBandaDFe b(QStringLiteral("rlbNFe"), W, 98);
        b.Texto(QString(), 0, 0, W, 10, QStringLiteral("NOTA FISCAL ELETRÔNICA"), secao);
        const double w4 = W / 2 / 4;
        Caixa(b, QStringLiteral("rllModeloNF"), 0, 12, w4, L, QStringLiteral("MODELO"), chave.mid(20, 2), legenda, valor);
        Caixa(b, QStringLiteral("rllSerieNF"), w4, 12, w4, L, QStringLiteral("SÉRIE"), chave.mid(22, 3), legenda, valor);
        // The length is checked because the dots are added by hand: a short key would otherwise
        // print stray dots. Digits 25 to 33 hold the number, so 000001234 prints as 000.001.234.
        // Model and series need no such check, as mid past the end just gives an empty text.
        Caixa(b, QStringLiteral("rllNumNF"), 2 * w4, 12, w4, L, QStringLiteral("NÚMERO"),
            chave.size() >= 34 ? chave.mid(25, 3) + QLatin1Char('.') + chave.mid(28, 3) + QLatin1Char('.') + chave.mid(31, 3) : QString(),
            legenda, valor);
        // The key stores the year before the month, so the two pairs are swapped: 2403 at position
        // 2 prints as 03/24.
        Caixa(b, QStringLiteral("rllMesAnoEmissaoNF"), 3 * w4, 12, w4, L, QStringLiteral("MÊS / ANO DA EMISSÃO"),
            chave.size() >= 6 ? chave.mid(4, 2) + QLatin1Char('/') + chave.mid(2, 2) : QString(), legenda, valor);
        Caixa(b, QStringLiteral("rllChaveNFe"), 0, 12 + L, W / 2, L, QStringLiteral("CHAVE DE ACESSO"), FormatarChaveAcesso(chave),
            legenda, valor);
        b.Retangulo(W / 2, 12, W / 2, 2 * L, 0.5);
        // The last argument is at most 0.3 and shrinks with the space available: 0.3 x 277 is 83.1
        // mm, so a narrower area takes its width divided by 277 instead. A 55.4 mm area, for
        // example, gives 0.2.
        b.CodigoBarras(QStringLiteral("rlbCodigoBarras"), W / 2 + 10, 18, W / 2 - 20, 2 * L - 12, chave,
            std::min(0.3, PxParaMm(W / 2 - 20) / 277.0));
        b.Altura = 98;
        pg.Adiciona(b);
    }
    // evento e resultado
    {
        TBandaDFe b(QStringLiteral("rlbEvento"), W, 111);
        b.Texto(QStringLiteral("rllNomeEvento"), 0, 0, W, 10, tituloEvento, secao);
        const double w = W / 4;
        Caixa(b, QStringLiteral("rllOrgao"), 0, 12, w, L, QStringLiteral("ORGÃO"), QString::number(Evento.cOrgao()), legenda, valor);
        // Any environment other than production is labelled as having no fiscal value.
        Caixa(b, QStringLiteral("rllAmbiente"), w, 12, w, L, QStringLiteral("AMBIENTE"),
            Evento.tpAmb == TDoxTipoAmbiente::taProducao ? QStringLiteral("PRODUÇÃO")
                                                          : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"),
            legenda, valor);
        Caixa(b, QStringLiteral("rllDataHoraEvento"), 2 * w, 12, w, L, QStringLiteral("DATA / HORA DO EVENTO"),
            FormatarDataHora(Evento.dhEvento), legenda, valor);
        Caixa(b, QStringLiteral("rllEvento"), 3 * w, 12, W - 3 * w, L, QStringLiteral("EVENTO"), Evento.TipoEvento(), legenda, valor);
        Caixa(b, QStringLiteral("rllDescrEvento"), 0, 12 + L, 2 * w, L, QStringLiteral("DESCRIÇÃO DO EVENTO"), Evento.DescEvento(),
            legenda, valor);
        Caixa(b, QStringLiteral("rllSeqEvento"), 2 * w, 12 + L, w, L, QStringLiteral("SEQUÊNCIA DO EVENTO"),
            QString::number(Evento.nSeqEvento), legenda, valor);
        Caixa(b, QStringLiteral("rllVersaoEvento"), 3 * w, 12 + L, W - 3 * w, L, QStringLiteral("VERSÃO DO EVENTO"), Evento.verEvento,
            legenda, valor);
        // Zero stands for no result as well as for a result without status, and both leave the box
        // empty. The test on cStat also protects the read of Resultado->xMotivo, because a
        // non-zero cStat implies a non-null Resultado.
        const int cStat = Resultado ? Resultado->cStat : 0;
        Caixa(b, QStringLiteral("rllStatusEvento"), 0, 12 + 2 * L, 2 * w, L, QStringLiteral("STATUS"),
            cStat != 0 ? QString::number(cStat) + QStringLiteral(" - ") + Resultado->xMotivo : QString(), legenda, valor);
        Caixa(b, QStringLiteral("rllProtocoloEvento"), 2 * w, 12 + 2 * L, w, L, QStringLiteral("PROTOCOLO"),
            Resultado ? Resultado->nProt : QString(), legenda, valor);
        // A date before 1900 counts as not filled in, even when Qt considers it valid, and the box
        // is left empty.
        const bool registro = Resultado && Resultado->dhRegEvento.isValid() && Resultado->dhRegEvento.date() >= QDate(1900, 1, 1);
        Caixa(b, QStringLiteral("rllDataHoraRegistro"), 3 * w, 12 + 2 * L, W - 3 * w, L, QStringLiteral("DATA / HORA DO REGISTRO"),
            registro ? FormatarDataHora(Resultado->dhRegEvento) : QString(), legenda, valor);
        b.Altura = 111;
        pg.Adiciona(b);
    }
    if (mostraJust) {
        TBandaDFe b(QStringLiteral("rlbJustificativa"), W, 47);
        b.Texto(QString(), 0, 0, W, 10, QStringLiteral("JUSTIFICATIVA"), secao);
        // The memo returns the y used here as the end of its text, and the frame grows from it: an
        // end at 60 gives a height of 50, closing at 62, two below the text. Short or empty text
        // keeps the minimum of 33. The frame has to come after the memo for this reason.
        const double fim = b.Memo(QStringLiteral("rlmJustificativa"), 4, 14, W - 8, justificativa, memo);
        b.Retangulo(0, 12, W, std::max(33.0, fim - 12 + 2), 0.5);
        pg.Adiciona(b);
    }
    // emitente e destinatário
    auto partes = [&](const QString& nome, const QString& tituloSecao, const QString& prefixo, const QString& xNome,
                      const QString& doc, const TEndereco& e, const QString& ie) {
        // Shared by issuer and recipient; prefixo keeps the object names of the two bands apart,
        // such as rllEmitNome and rllDestNome.
        TBandaDFe b(nome, W, 127);
        b.Texto(QString(), 0, 0, W, 10, tituloSecao, secao);
        QString end = e.xLgr + QStringLiteral(", ") + e.nro;
        if (!e.xCpl.trimmed().isEmpty()) end += QLatin1Char(' ') + e.xCpl;
        const double w = W / 4;
        Caixa(b, prefixo + QStringLiteral("Nome"), 0, 12, 3 * w, L, QStringLiteral("NOME / RAZÃO SOCIAL"), xNome, legenda, valor);
        Caixa(b, prefixo + QStringLiteral("CNPJ"), 3 * w, 12, W - 3 * w, L, QStringLiteral("CNPJ / CPF"), FormatarCNPJouCPF(doc), legenda, valor);
        Caixa(b, prefixo + QStringLiteral("Endereco"), 0, 12 + L, 2 * w, L, QStringLiteral("ENDEREÇO"), end, legenda, valor);
        Caixa(b, prefixo + QStringLiteral("Bairro"), 2 * w, 12 + L, w, L, QStringLiteral("BAIRRO / DISTRITO"), e.xBairro, legenda, valor);
        // A CEP of zero means not informed and prints as an empty box rather than as formatted
        // zeros.
        Caixa(b, prefixo + QStringLiteral("CEP"), 3 * w, 12 + L, W - 3 * w, L, QStringLiteral("CEP"), e.CEP > 0 ? FormatarCEP(e.CEP) : QString(),
            legenda, valor);
        Caixa(b, prefixo + QStringLiteral("Cidade"), 0, 12 + 2 * L, 2 * w, L, QStringLiteral("MUNICÍPIO"), e.xMun, legenda, valor);
        Caixa(b, prefixo + QStringLiteral("Fone"), 2 * w, 12 + 2 * L, w * 0.6, L, QStringLiteral("FONE / FAX"), FormatarFone(e.fone), legenda, valor);
        // Phone and UF share one column: 0.6 w plus 0.4 w end exactly at 3 w, where the state
        // registration box begins. Change both widths together.
        Caixa(b, prefixo + QStringLiteral("UF"), 2.6 * w, 12 + 2 * L, w * 0.4, L, QStringLiteral("UF"), e.UF, legenda, valor);
        Caixa(b, prefixo + QStringLiteral("IE"), 3 * w, 12 + 2 * L, W - 3 * w, L, QStringLiteral("INSCRIÇÃO ESTADUAL"), ie, legenda, valor);
        b.Altura = 127;
        pg.Adiciona(b);
    };
    // The parties are known only through the NF-e, so both bands are skipped without it.
    if (NFe) {
        partes(QStringLiteral("rlbEmitente"), QStringLiteral("EMITENTE"), QStringLiteral("rllEmit"), NFe->Emit.xNome,
            NFe->Emit.CNPJCPF, NFe->Emit.EnderEmit, NFe->Emit.IE);
        partes(QStringLiteral("rlbDestinatario"), QStringLiteral("DESTINATÁRIO / REMETENTE"), QStringLiteral("rllDest"),
            NFe->Dest.xNome, NFe->Dest.CNPJCPF, NFe->Dest.EnderDest, NFe->Dest.IE);
    }
    if (mostraCond) {
        TBandaDFe b(QStringLiteral("rlbCondUso"), W, 0);
        b.Texto(QStringLiteral("RLLabel21"), 0, 0, W, 10, tituloCondicao, secao);
        const double fim = b.Memo(QStringLiteral("rlmCondUso"), 4, 14, W - 8, condicao, memo);
        // Same growth as in the justification box, with a margin of 4 and a minimum of 60: an end
        // at 100 gives 92, closing at 104, while an end at 50 would give 42 and is raised to 60.
        b.Retangulo(0, 12, W, std::max(60.0, fim - 12 + 4), 0.5);
        pg.Adiciona(b);
    }
    if (mostraCorr) {
        TBandaDFe b(QStringLiteral("rlbCorrecao"), W, 0);
        b.Texto(QStringLiteral("RLLabel6"), 0, 0, W, 10, QStringLiteral("CORREÇÃO"), secao);
        const double fim = b.Memo(QStringLiteral("rlmCorrecao"), 4, 14, W - 8, correcao, memo);
        b.Retangulo(0, 12, W, std::max(59.0, fim - 12 + 4), 0.5);
        pg.Adiciona(b);
    }
    // rodapé: data da impressão e sistema, no pé da página
    pg.AoTerminarPagina = [&](TPaginasDFe& p, int) {
        // The callback captures W, d and the fonts by reference, so it may run only while Preparar
        // is active. The print date appears only together with a user name; a blank user leaves
        // out both.
        TBandaDFe b(QStringLiteral("rlbUsuario"), W, 12);
        if (!d.Usuario().trimmed().isEmpty())
            b.Texto(QStringLiteral("rllUsuario"), 0, 0, W / 2, 12,
                QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + FormatarDataHora(QDateTime::currentDateTime()) + QStringLiteral(" - ") +
                    d.Usuario(), legenda);
        if (!d.Sistema().trimmed().isEmpty())
            b.Texto(QStringLiteral("rllSistema"), W / 2, 0, W / 2, 12, d.Sistema(), legenda, TAlinhamento::Direita);
        // Placed at a fixed height, its own 12 up from the bottom of the usable area, instead of
        // following the last band.
        p.AdicionaEm(b, p.AlturaUtil() - 12);
    };
    // The id goes without its prefix, and is empty when there is no NF-e.
    return pg.Finaliza(NFe ? RetirarPrefixoChave(NFe->infNFe.ID) : QString());
}

void TfrlDANFeEventoRLRetrato::Imprimir(TDoxNFeDANFeRL& danfe, const TInfEvento& evento, const TRetInfEvento* resultado,
    TNFe* nfe)
{
    TfrlDANFeEventoRLRetrato form(danfe, evento, resultado, nfe);
    // The report is kept in a variable because its title is also passed on to the print call.
    const TRelatorioPreparado r = form.Preparar();
    TDFeReportFortes::Imprimir(r, danfe, r.Titulo);
}

void TfrlDANFeEventoRLRetrato::SalvarPDF(TDoxNFeDANFeRL& danfe, const TInfEvento& evento, const TRetInfEvento* resultado,
    TNFe* nfe, const QString& arquivo)
{
    const QString nome = TDFeReportFortes::AjustarFiltroPDF(danfe, arquivo);
    TfrlDANFeEventoRLRetrato form(danfe, evento, resultado, nfe);
    // C++ does not fix which of the two arguments is evaluated first, so InformacoesPDF must not
    // come to rely on state set by Preparar, nor the reverse.
    TDFeReportFortes::GravarPDF(form.Preparar(), nome, form.InformacoesPDF());
}

// Same path as the file variant, but no file name is adjusted; the stream remains the caller's
// object.
void TfrlDANFeEventoRLRetrato::SalvarPDF(TDoxNFeDANFeRL& danfe, const TInfEvento& evento, const TRetInfEvento* resultado,
    TNFe* nfe, QIODevice* stream)
{
    TfrlDANFeEventoRLRetrato form(danfe, evento, resultado, nfe);
    TDFeReportFortes::GravarPDF(form.Preparar(), stream, form.InformacoesPDF());
}
