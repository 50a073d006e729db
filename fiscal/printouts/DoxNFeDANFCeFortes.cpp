/*
 * Lays out the consumer invoice slip for a paper roll and sends it to the printer, to a PDF file
 * or to a stream. The public print methods first choose the invoice, which stays in m_nfeCorrente,
 * and then call ExecutarRelatorio with flags for the cancelled, short and PDF variants. That
 * method has MontarRelatorio build the pages, keeps them in m_ultimo and picks the destination.
 * MontarRelatorio stacks bands from top to bottom, so the order in which they are added is the
 * order on paper. The free functions at the top turn numbers, keys, phones and addresses into the
 * text that is printed.
 */
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "fiscal/printouts/RelatorioDFe.h"
#include "platform/DocumentosBR.h"
#include "platform/ValidaIE.h"

#include <QFileInfo>

#include <cmath>

namespace {

const QString kArial = QStringLiteral("Arial");
const QColor kVermelho(Qt::red);

QString Juntar(const QStringList& partes)
{
    // Blank parts are dropped before joining, so a missing field leaves no double space: "Rua A",
    // "10", "" and " Centro " give "Rua A 10 Centro".
    QStringList r;
    for (const QString& p : partes)
        if (!p.trimmed().isEmpty()) r << p.trimmed();
    return r.join(QLatin1Char(' '));
}

QString TextoConsumidor(const TNFe& nfe, const QString& rotuloId)
{
    const TDest& d = nfe.Dest;
    // The foreign id wins over CNPJCPF when both are filled. The caller passes the label of the id
    // because the cancellation slip and the sale slip word it differently.
    if (d.idEstrangeiro.isEmpty() && d.CNPJCPF.isEmpty()) return QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
    if (!d.idEstrangeiro.isEmpty()) return QStringLiteral("CONSUMIDOR ") + rotuloId + d.idEstrangeiro;
    // A CPF has 11 digits and a CNPJ has 14, so the length tells them apart. Punctuation would
    // count as well, so the field has to hold the bare number.
    if (d.CNPJCPF.trimmed().size() > 11) return QStringLiteral("CONSUMIDOR CNPJ: ") + FormatarCNPJ(d.CNPJCPF);
    return QStringLiteral("CONSUMIDOR CPF: ") + FormatarCPF(d.CNPJCPF);
}

QString EnderecoConsumidor(const TNFe& nfe)
{
    const TEnderDest& e = nfe.Dest.EnderDest;
    return Juntar({e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun});
}

// Linha do endereço do emitente.
QString MontarEnderecoEmitente(const TNFe& nfe)
{
    const TenderEmit& e = nfe.Emit.EnderEmit;
    // Each separator is added together with the part that follows it, so an empty field leaves no
    // loose comma or dash. Street "Rua A", number "10" and town "Santos" alone give "Rua A, 10 -
    // Santos".
    QString r = e.xLgr;
    if (!e.nro.isEmpty()) r += QStringLiteral(", ") + e.nro;
    if (!e.xCpl.isEmpty()) r += QLatin1Char(' ') + e.xCpl;
    if (!e.xBairro.isEmpty()) r += QLatin1Char(' ') + e.xBairro;
    if (!e.xMun.isEmpty()) r += QStringLiteral(" - ") + e.xMun;
    if (!e.UF.isEmpty()) r += QStringLiteral(" - ") + e.UF;
    if (e.CEP > 0) r += QLatin1Char(' ') + FormatarCEP(e.CEP);
    if (!e.fone.isEmpty()) r += QStringLiteral(" Fone: ") + FormatarFone(e.fone);
    // The state goes along because the layout of a state registration number differs from state to
    // state.
    if (!nfe.Emit.IE.isEmpty()) r += QStringLiteral(" I.E.: ") + FormatarIE(nfe.Emit.IE, e.UF);
    return r;
}

} // namespace

QString NumeroDocumentoDFe(int numero, bool formatar)
{
    // With formatar, 123 becomes "000000123"; a number with more than 9 digits is not cut.
    return formatar ? QString::number(numero).rightJustified(9, QLatin1Char('0')) : QString::number(numero);
}

QString SerieDocumentoDFe(int serie)
{
    // Series 1 comes out as "001".
    return QString::number(serie).rightJustified(3, QLatin1Char('0'));
}

QString ChaveParaArquivo(const QString& id)
{
    // The key becomes part of a file name, so anything but letters and digits, such as a slash
    // that would lead to another folder, stops the run with an exception. The message carries the
    // id as received, prefix included.
    const QString chave = RetirarPrefixoChave(id);
    const bool ok = TemSoLetrasDigitos(chave);
    if (!ok)
        throw EDoxNFeImpressaoException(QStringLiteral("Chave de acesso inválida para o nome do PDF: ") + id);
    return chave;
}

QString FormatarFone(const QString& fone)
{
    // The number of digits chooses the layout: 8 and 9 are local numbers, 10 and 11 start with a
    // two-digit area code. "1133334444" gives "(11)3333-4444". With another length the text
    // returns as it was received, with its own punctuation.
    const QString d = SomenteDigitos(fone);
    switch (d.size()) {
    case 8: return d.left(4) + QLatin1Char('-') + d.mid(4);
    case 9: return d.left(5) + QLatin1Char('-') + d.mid(5);
    case 10: return QLatin1Char('(') + d.left(2) + QLatin1Char(')') + d.mid(2, 4) + QLatin1Char('-') + d.mid(6);
    case 11: return QLatin1Char('(') + d.left(2) + QLatin1Char(')') + d.mid(2, 5) + QLatin1Char('-') + d.mid(7);
    default: return fone;
    }
}

QString FormatarCEP(int cep)
{
    // An int loses the leading zeros of the postal code, so they are put back: 1001000 gives
    // "01001-000".
    const QString d = QString::number(cep).rightJustified(8, QLatin1Char('0'));
    return d.left(5) + QLatin1Char('-') + d.mid(5);
}

// ---------------------------------------------------------------------------

TDoxNFeDANFCeFortes::TDoxNFeDANFCeFortes() : FonteLinhaItem(Fonte(QStringLiteral("Lucida Console"), 7)) {}

void TDoxNFeDANFCeFortes::SelecionarNFe(TNFe* nfe)
{
    // Stores the address of the invoice and not a copy, so the invoice must stay alive until the
    // run that follows has ended. A given invoice needs no DoxNFe component; without one, the
    // component must exist and hold at least one invoice, and the first is taken.
    if (nfe) {
        m_nfeCorrente = nfe;
        return;
    }
    if (!DoxNFeImpressao()) throw EDoxNFeImpressaoException(QStringLiteral("Componente DoxNFe não atribuído"));
    if (DoxNFeImpressao()->QuantidadeNotas() == 0)
        throw EDoxNFeImpressaoException(QStringLiteral("Nenhuma NFC-e carregada para imprimir."));
    m_nfeCorrente = &DoxNFeImpressao()->Nota(0);
}

void TDoxNFeDANFCeFortes::ImprimirDANFE(TNFe* nfe)
{
    SelecionarNFe(nfe);
    // The flags are, in order: cancelled, short form, PDF. The stream comes last and is null when
    // there is none.
    ExecutarRelatorio(false, false, false, nullptr);
}

void TDoxNFeDANFCeFortes::ImprimirDANFECancelado(TNFe* nfe)
{
    SelecionarNFe(nfe);
    // The short form flag makes no difference here, since MontarRelatorio returns the cancellation
    // slip before it looks at it.
    ExecutarRelatorio(true, true, false, nullptr);
}

void TDoxNFeDANFCeFortes::ImprimirDANFEResumido(TNFe* nfe)
{
    SelecionarNFe(nfe);
    ExecutarRelatorio(false, true, false, nullptr);
}

void TDoxNFeDANFCeFortes::ImprimirDANFEPDF(TNFe* nfe)
{
    // Forgets the file of the previous run first, so that a failure does not leave an old path
    // that looks like the result of this one.
    DefinirArquivoPDF(QString());
    if (nfe) {
        SelecionarNFe(nfe);
        ExecutarRelatorio(false, false, true, nullptr);
        return;
    }
    if (!DoxNFeImpressao()) throw EDoxNFeImpressaoException(QStringLiteral("Componente DoxNFe não atribuído"));
    try {
        // Without an invoice this method goes through all the loaded ones, one run each, while the
        // others settle for the first through SelecionarNFe. An empty list ends without output and
        // without an exception. IndiceImpressao tells which invoice is being printed.
        for (int i = 0; i < DoxNFeImpressao()->QuantidadeNotas(); ++i) {
            IndiceImpressao = i;
            m_nfeCorrente = &DoxNFeImpressao()->Nota(i);
            ExecutarRelatorio(false, false, true, nullptr);
        }
    } catch (...) {
        // The index goes back to 0 on failure too; otherwise the next run would start with the
        // position of the invoice that failed.
        IndiceImpressao = 0;
        throw;
    }
    IndiceImpressao = 0;
}

void TDoxNFeDANFCeFortes::ImprimirDANFEPDF(QIODevice* stream, TNFe* nfe)
{
    // With a null invoice the stream receives only the first one loaded, since a stream holds a
    // single PDF here.
    SelecionarNFe(nfe);
    ExecutarRelatorio(false, false, true, stream);
}

void TDoxNFeDANFCeFortes::ImprimirDANFEResumidoPDF(TNFe* nfe)
{
    SelecionarNFe(nfe);
    ExecutarRelatorio(false, true, true, nullptr);
}

void TDoxNFeDANFCeFortes::ImprimirDANFEResumidoPDF(QIODevice* stream, TNFe* nfe)
{
    SelecionarNFe(nfe);
    ExecutarRelatorio(false, true, true, stream);
}

void TDoxNFeDANFCeFortes::ImprimirEVENTO(TNFe* nfe)
{
    // The event is printed as the cancellation slip of the invoice, with the same layout and file
    // name suffix.
    ImprimirDANFECancelado(nfe);
}

void TDoxNFeDANFCeFortes::ImprimirEVENTOPDF(TNFe* nfe)
{
    SelecionarNFe(nfe);
    ExecutarRelatorio(true, true, true, nullptr);
}

void TDoxNFeDANFCeFortes::ImprimirEVENTOPDF(QIODevice* stream, TNFe* nfe)
{
    SelecionarNFe(nfe);
    ExecutarRelatorio(true, true, true, stream);
}

// Common path of the printing methods; m_nfeCorrente must have been set before the call. With
// gerarPDF false the stream is ignored and the pages go to the printer. With gerarPDF true a
// stream receives the PDF, and a null stream means a file in PathPDF.
void TDoxNFeDANFCeFortes::ExecutarRelatorio(bool cancelado, bool resumido, bool gerarPDF, QIODevice* stream)
{
    TNFe& nfe = *m_nfeCorrente;
    // Turning ImprimeItens off gives the short form even when the full slip was asked for. The
    // pages replace those of the previous run.
    m_ultimo = MontarRelatorio(nfe, cancelado, resumido || !ImprimeItens);
    // a via de cancelamento leva "-cancelado" no título e no nome do arquivo,
    // para não gravar por cima do PDF da venda
    const QString sufixo = cancelado ? QStringLiteral("-cancelado") : QString();
    m_titulo = NomeDocumento().trimmed();
    // The title is only text, so the key goes in without the check that the file name needs. A
    // NomeDocumento that is not blank is used as it stands, with no suffix.
    if (m_titulo.isEmpty()) m_titulo = RetirarPrefixoChave(nfe.infNFe.ID) + sufixo + QStringLiteral("-nfe.xml");
    if (!gerarPDF) {
        TDFeReportFortes::Imprimir(m_ultimo, *this, m_titulo);
        return;
    }
    TInformacoesPDF info;
    info.Titulo = m_titulo;
    // On this path ArquivoPDF is not set, because no file was created.
    if (stream) {
        TDFeReportFortes::GravarPDF(m_ultimo, stream, info);
        return;
    }
    QString nome = NomeDocumento().trimmed();
    // For a cancelled invoice the name is the key followed by "-cancelado-nfe.pdf". An invalid key
    // throws here, before a file is written.
    if (nome.isEmpty()) nome = ChaveParaArquivo(nfe.infNFe.ID) + sufixo + QStringLiteral("-nfe.pdf");
    const QString arquivo = TDFeReportFortes::AjustarFiltroPDF(*this, PathPDF() + nome);
    TDFeReportFortes::GravarPDF(m_ultimo, arquivo, info);
    // Recorded only after the PDF was written, and with the adjusted path, which may differ from
    // PathPDF plus the name.
    DefinirArquivoPDF(arquivo);
}

// Builds either the cancellation slip, which returns early, or the sale slip. The sale slip runs
// through issuer, items, totals, payments, key, consumer, QR code and footer. The values worked
// out before the first band serve both, so a change there shows on both slips.
TRelatorioPreparado TDoxNFeDANFCeFortes::MontarRelatorio(TNFe& nfe, bool cancelado, bool resumido)
{
    // papel: a largura da bobina em milímetros inteiros; 400 mm de altura, ou
    // sem limite em formulário contínuo
    const double larguraMm = std::round(PxParaMm(LarguraBobina));
    TPaginasDFe pg(larguraMm, 400, MargemEsquerda(), MargemDireita(), MargemSuperior(), MargemInferior(), FormularioContinuo);
    // Usable width in pixels, with the margins already taken off. The bands take this width and
    // the positions below are worked out from it.
    const double W = pg.LarguraUtil();
    // The same layout serves the NF-e, model 55, and the NFC-e; this flag changes titles, the
    // total lines and some messages.
    const bool modelo55 = nfe.Ide.mod == 55;
    const bool homologacao = nfe.Ide.tpAmb == TDoxTipoAmbiente::taHomologacao;
    const bool normal = nfe.Ide.tpEmis == TDoxTipoEmissao::teNormal;
    // An empty protocol means that the invoice has no authorization yet. The contingency notices
    // and the copy name on the sale slip depend on it.
    const QString nProt = nfe.procNFe.nProt.trimmed();
    const QString marca = QuebraDeLinha();
    const QString chave = RetirarPrefixoChave(nfe.infNFe.ID);
    const QString numero = NumeroDocumentoDFe(nfe.Ide.nNF, FormatarNumeroDocumento);
    const QString serie = SerieDocumentoDFe(nfe.Ide.serie);
    const QString dataHora = FormatarDataHora(nfe.Ide.dEmi);
    const TICMSTot& tot = nfe.Total.ICMSTot;
    const TFonteRelatorio a7b = Fonte(kArial, 7, true), a8 = Fonte(kArial, 8), a8b = Fonte(kArial, 8, true),
                          a9 = Fonte(kArial, 9), a9b = Fonte(kArial, 9, true), a11b = Fonte(kArial, 11, true),
                          a12b = Fonte(kArial, 12, true), a15b = Fonte(kArial, 15, true);
    const TFonteRelatorio sistemaFonte = Fonte(kArial, 8, true, true);
    const QString sistema = Sistema().trimmed().isEmpty() ? QStringLiteral("Balvex") : Sistema() + QString(8, QLatin1Char(' '));

    QString qrTexto = nfe.infNFeSupl.qrCode;
    // The QR code text and the address already in the invoice come first; the component is asked
    // only when they are missing. With neither, the text stays empty and the QR code is not drawn.
    if (qrTexto.trimmed().isEmpty() && DoxNFeImpressao()) qrTexto = DoxNFeImpressao()->GetURLQRCode(nfe);
    QString urlConsulta = nfe.infNFeSupl.urlChave;
    if (urlConsulta.isEmpty() && DoxNFeImpressao()) urlConsulta = DoxNFeImpressao()->GetURLConsulta(nfe.Ide.cUF, nfe.Ide.tpAmb, nfe.infNFe.Versao);
    QString protocolo, dataAutorizacao;
    if (!nProt.isEmpty()) {
        protocolo = QStringLiteral("Protocolo de Autorização: ") + nProt;
        // The date is added only when the reply has a valid one, so the protocol can be printed
        // alone.
        if (nfe.procNFe.dhRecbto.isValid())
            dataAutorizacao = QStringLiteral("Data de Autorização ") + FormatarDataHora(nfe.procNFe.dhRecbto);
    }
    auto semMarcas = [&marca](QString t) {
        // The check on the empty mark matters: QString::replace with an empty search text would
        // put a line break around each character.
        if (!marca.isEmpty()) t.replace(marca, QStringLiteral("\n"));
        return t;
    };

    if (cancelado) {
        // ---- via de cancelamento ----
        TPilhaDFe cab(QStringLiteral("RLBand11"), W);
        cab.Memo(QStringLiteral("lNomeFantasiaCanc"), nfe.Emit.xFant, a15b);
        cab.Memo(QStringLiteral("lRazaoSocialCanc"), nfe.Emit.xNome, a9);
        QString docs = QStringLiteral("CNPJ:") + nfe.Emit.CNPJCPF;
        if (!nfe.Emit.IE.isEmpty()) docs += QStringLiteral(" IE:") + nfe.Emit.IE;
        if (!nfe.Emit.IM.isEmpty()) docs += QStringLiteral(" IM:") + nfe.Emit.IM;
        cab.Memo(QStringLiteral("lEmitCNPJ_IE_IM_Camc"), docs, a9);
        cab.Memo(QStringLiteral("lEnderecoCanc"), MontarEnderecoEmitente(nfe), a9);
        cab.Traco();
        pg.Adiciona(cab.Banda);

        TPilhaDFe tit(QStringLiteral("RLBand10"), W);
        tit.Memo(QStringLiteral("RLLabel1Canc"), QStringLiteral("DANFE NFC-e - Documento Auxiliar"), a11b);
        tit.Memo(QStringLiteral("RLLabel2Canc"), QStringLiteral("da Nota Fiscal Eletrônica para Consumidor Final"), a11b);
        tit.Memo(QStringLiteral("RLLabel3Canc"), QStringLiteral("DOCUMENTO CANCELADO"), a11b);
        pg.Adiciona(tit.Banda);

        if (!nfe.InfAdic.infCpl.isEmpty()) {
            TPilhaDFe obs(QStringLiteral("rlbMensagemContribuinteCanc"), W);
            obs.Traco();
            obs.Memo(QStringLiteral("RLLabelContribCanc"), QStringLiteral("AREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE"), a8b);
            obs.Memo(QStringLiteral("lObservacoesCanc"), semMarcas(nfe.InfAdic.infCpl), a9);
            pg.Adiciona(obs.Banda);
        }

        TPilhaDFe cons(QStringLiteral("rlbConsumidorCanc"), W);
        cons.Traco();
        cons.Memo(QStringLiteral("RLLabelConsumidorCanc"), QStringLiteral("CONSUMIDOR"), a9b);
        // The name follows only an identified consumer. For an anonymous one the line stays
        // "CONSUMIDOR NÃO IDENTIFICADO", even if a name is filled in.
        QString idCons = TextoConsumidor(nfe, QStringLiteral("ID Estrangeiro: "));
        if (!nfe.Dest.idEstrangeiro.isEmpty() || !nfe.Dest.CNPJCPF.isEmpty()) idCons += QLatin1Char(' ') + nfe.Dest.xNome;
        cons.Memo(QStringLiteral("lCPF_CNPJ_ID_Canc"), idCons, a9);
        cons.Memo(QStringLiteral("lEnderecoConsumidorCanc"), EnderecoConsumidor(nfe), a9);
        pg.Adiciona(cons.Banda);

        TPilhaDFe fis(QStringLiteral("rlbMensagemFiscalCanc"), W);
        fis.Traco();
        QString msgFiscal;
        // The test environment wins over contingency: an invoice that is both gets only the notice
        // that it has no fiscal value.
        if (homologacao) msgFiscal = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
        else if (!normal) msgFiscal = QStringLiteral("EMITIDA EM CONTINGÊNCIA");
        fis.Memo(QStringLiteral("lMensagemFiscalCanc"), msgFiscal, a8b);
        fis.Memo(QStringLiteral("lNumeroSerieCanc"), QStringLiteral("Número ") + numero + QStringLiteral(" - ") +
                                                         QStringLiteral("Série ") + serie, a9);
        fis.Memo(QStringLiteral("lEmissaoViaCanc"), QStringLiteral("Emissão ") + dataHora + QStringLiteral(" - ") +
                                                        QStringLiteral("Via ") +
                                                        (ViaConsumidor ? QStringLiteral("Consumidor")
                                                                       : QStringLiteral("Estabelecimento")), a9);
        fis.Traco();
        const QString consulte = QStringLiteral("Consulte pela Chave de Acesso em ") + urlConsulta;
        // The size is adjusted on a copy, so a long address shrinks this line only and the other
        // lines in a9 keep their size.
        TFonteRelatorio fConsulte = a9;
        TDFeReportFortes::AjustarTamanhoFonte(fConsulte, consulte, W, 5);
        fis.Memo(QStringLiteral("lTitConsulteChaveCanc"), consulte, fConsulte);
        fis.Memo(QStringLiteral("RLLabelChaveCanc"), QStringLiteral("CHAVE DE ACESSO"), a9);
        // Status 0 means that no reply from SEFAZ is recorded. The slip then shows a red notice in
        // place of the access key.
        if (nfe.procNFe.cStat == 0)
            fis.Memo(QStringLiteral("lChaveDeAcessoCanc"), QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ"), a9,
                TAlinhamento::Centro, kVermelho);
        else
            fis.Memo(QStringLiteral("lChaveDeAcessoCanc"), FormatarChaveAcesso(chave), a9);
        if (Cancelada()) fis.Memo(QStringLiteral("lCanceladaCanc"), QStringLiteral("NFC-e CANCELADA"), a9);
        fis.Memo(QStringLiteral("rllFisco"), nfe.procNFe.xMsg, a9);
        pg.Adiciona(fis.Banda);

        TPilhaDFe rod(QStringLiteral("rlbRodapeCanc"), W);
        rod.Traco();
        rod.Memo(QStringLiteral("RLLabelQRCanc"), QStringLiteral("Consulta via leitor de QR Code"), a9);
        if (!qrTexto.trimmed().isEmpty()) {
            rod.Banda.QRCode(QStringLiteral("imgQRCodeCanc"), 0, rod.y, W, 137, qrTexto);
            // The QR code is drawn straight on the band, which does not move the writing position.
            // Without this step the protocol would be printed over the code.
            rod.y += 137;
        }
        rod.Memo(QStringLiteral("lProtocoloCanc"), QStringLiteral("Protocolo de Autorização: ") + nfe.procNFe.nProt +
                                                       QLatin1Char(' ') + FormatarDataHora(nfe.procNFe.dhRecbto), a8b);
        MemoInclinado(rod, QStringLiteral("lSistemaCanc"), sistema, sistemaFonte, TAlinhamento::Direita);
        rod.Espaco(EspacoFinal);
        pg.Adiciona(rod.Banda);
        // The cancellation slip ends here; everything below belongs to the sale slip.
        return pg.Finaliza(QString());
    }

    // ---- cabeçalho: emitente ----
    {
        TPilhaDFe cliche(QStringLiteral("rlbDadosCliche"), W);
        QImage logo;
        const bool temLogo = TDFeReportFortes::CarregarLogo(logo, Logo());
        // Left edge and alignment of the issuer texts. They change only when the logo stands at
        // the side; otherwise the texts are centred from the left margin.
        double xTexto = 0;
        TAlinhamento alTexto = TAlinhamento::Centro;
        if (temLogo) {
            double lw = TamanhoLogoWidth, lh = TamanhoLogoHeight;
            if (ExpandeLogoMarca()) {
                // The enlarged logo takes its own width up to the usable width, and the height
                // follows in proportion: 400 by 200 on a width of 280 becomes 280 by 140. An image
                // of zero width keeps the configured height, which avoids a division by zero.
                lw = std::min(W, double(logo.width()));
                lh = logo.width() > 0 ? lw * logo.height() / logo.width() : lh;
            }
            if (ImprimeLogoLateral) {
                cliche.Banda.Imagem(QStringLiteral("imgLogo"), 0, 0, lw, lh, logo, TAjusteImagem::Proporcional);
                // Beside the logo the texts start 2 pixels after it and align left; in the other
                // branch the logo is centred and the texts start 2 pixels below it.
                xTexto = lw + 2;
                alTexto = TAlinhamento::Esquerda;
            } else {
                cliche.Banda.Imagem(QStringLiteral("imgLogo"), (W - lw) / 2, 0, lw, lh, logo, TAjusteImagem::Proporcional);
                cliche.y = lh + 2;
            }
        }
        if (ImprimeNomeFantasia)
            cliche.Memo(QStringLiteral("lNomeFantasia"), nfe.Emit.xFant, a12b, alTexto, Qt::black, xTexto);
        cliche.Memo(QStringLiteral("lRazaoSocial"),
            QStringLiteral("CNPJ: ") + FormatarCNPJ(nfe.Emit.CNPJCPF) + QLatin1Char(' ') + nfe.Emit.xNome, a9, alTexto,
            Qt::black, xTexto);
        cliche.Memo(QStringLiteral("lEndereco"), MontarEnderecoEmitente(nfe), a9, alTexto, Qt::black, xTexto);
        pg.Adiciona(cliche.Banda);

        TPilhaDFe msg(QStringLiteral("rlbMsgDANFe"), W);
        msg.Memo(QStringLiteral("lMsgDANFCe"),
            modelo55 ? QStringLiteral("DANFE Simplificado Tipo 2")
                     : QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL DE CONSUMIDOR ELETRÔNICA"),
            a7b);
        pg.Adiciona(msg.Banda);

        if (!normal || homologacao) {
            TPilhaDFe cont(QStringLiteral("rlbMsgContingencia"), W);
            cont.Banda.Fundo = QColor(0xE0, 0xE0, 0xE0);
            QStringList linhas;
            if (homologacao) linhas << QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO") << QStringLiteral("SEM VALOR FISCAL");
            // The pending notice goes away once the invoice has a protocol, even though it was
            // issued in contingency.
            if (!normal && nProt.isEmpty())
                linhas << QStringLiteral("EMITIDA EM CONTINGÊNCIA") << QStringLiteral("Pendente de Autorização");
            cont.Memo(QStringLiteral("lMsgContingencia"), linhas.join(QLatin1Char('\n')), a9b);
            cont.Espaco(4);
            pg.Adiciona(cont.Banda);
        }

        if (!resumido) {
            TPilhaDFe leg(QStringLiteral("rlbLegenda"), W);
            const QString legenda = TDFeReportFortes::JustificarTexto(QStringLiteral("#|Cód|Descrição|Qtd|Un|Vl Unit.|Vl Total"), W - 10, a9b);
            leg.Memo(QStringLiteral("lLegendaItens"), legenda, a9b, TAlinhamento::Direita);
            pg.Adiciona(leg.Banda);
        }
    }

    // ---- itens ----
    if (!resumido) {
        // Width in pixels kept free at the right of the second line of an item for its total.
        const double wTotal = 44;
        for (int i = 0; i < nfe.Det.Count(); ++i) {
            const TProd& p = nfe.Det[i].Prod;
            TPilhaDFe item(QStringLiteral("rlbDetItem"), W);
            // Uses the number stored in the item and not the loop position: item 7 prints as
            // "007".
            const QString nItem = QString::number(p.nItem).rightJustified(3, QLatin1Char('0'));
            const QString codigo = ObterCodigoProduto(p.cEAN, p.cProd);
            const QString qtd = FormatarQuantidade(p.qCom.ParaDouble());
            const QString vUnit = FormatarValorUnitario(p.vUnCom);
            // Replaces the mark [DesProd] with the description, cut or filled with spaces to the
            // length that makes the line reach the width. If 25 characters fit, a description of
            // 60 is cut to 25 and one of 12 gets 13 spaces, which lines up what comes after it.
            auto ajustarDescricao = [&](const QString& linha) {
                const QString desc = p.xProd.trimmed();
                auto comDescricao = [&](int n) {
                    return QString(linha).replace(QStringLiteral("[DesProd]"), desc.left(n).leftJustified(n, QLatin1Char(' ')));
                };
                // a linha só alarga com a descrição mais comprida: a primeira
                // que alcança a largura sai da busca
                const int n = PrimeiroQueAlcanca(10, 400, [&](int k) { return LarguraTextoPx(comDescricao(k), FonteLinhaItem) >= W - 40; });
                // 400 is the end of the search range and means that no length reached the width;
                // the description then goes in whole, without filling.
                if (n < 400) return comDescricao(n);
                return QString(linha).replace(QStringLiteral("[DesProd]"), desc);
            };
            // Three layouts. In one line, everything shares a fitted line. In two lines, the
            // fitted description is followed by a line with quantity and total. Otherwise the
            // description is printed whole and may wrap, and only this layout adds the additional
            // description of the product.
            if (ImprimeEmUmaLinha()) {
                item.Memo(QStringLiteral("mLinhaItem"),
                    ajustarDescricao(nItem + QLatin1Char(' ') + codigo + QLatin1Char(' ') + QStringLiteral("[DesProd] ") +
                                     qtd + QLatin1Char(' ') + p.uCom.trimmed() + QStringLiteral(" X ") + vUnit +
                                     QLatin1Char(' ') + FormatarMoeda(p.vProd)),
                    FonteLinhaItem, TAlinhamento::Esquerda);
            } else {
                if (ImprimeEmDuasLinhas()) {
                    item.Memo(QStringLiteral("mLinhaItem"),
                        ajustarDescricao(nItem + QLatin1Char(' ') + codigo + QLatin1Char(' ') + QStringLiteral("[DesProd]")),
                        FonteLinhaItem, TAlinhamento::Esquerda);
                } else {
                    QString linha = nItem + QLatin1Char(' ') + codigo + QLatin1Char(' ') + p.xProd.trimmed();
                    const QString adicional = ObterDescricaoAdicionalProduto(nfe, i);
                    if (!adicional.trimmed().isEmpty()) linha += adicional;
                    item.Memo(QStringLiteral("mLinhaItem"), linha, FonteLinhaItem, TAlinhamento::Esquerda);
                }
                const QString total = TDFeReportFortes::JustificarTexto(
                    QStringLiteral("| ") + qtd + QLatin1Char('|') + p.uCom.trimmed() + QStringLiteral(" X ") + vUnit +
                        QLatin1Char('|'),
                    W - wTotal - 10, FonteLinhaItem);
                // "Xg" has a capital and a letter that goes below the baseline, so its height is
                // that of one full line in this font.
                const double h = AlturaTextoPx(QStringLiteral("Xg"), FonteLinhaItem, W);
                // Both texts share the same line: quantity and price fill the left box and the
                // total the 44 pixels at the right. The position moves down once, after both are
                // drawn; moving it between them would split the line in two.
                item.Banda.Texto(QStringLiteral("mLinhaTotalItem"), 0, item.y, W - wTotal, h, total, FonteLinhaItem);
                item.Banda.Texto(QStringLiteral("lTotalItem"), W - wTotal, item.y, wTotal, h, FormatarMoeda(p.vProd),
                    FonteLinhaItem, TAlinhamento::Direita);
                item.y += h;
            }
            pg.Adiciona(std::move(item.Banda));

            // The rows below are optional and follow the item in the order discount, freight,
            // surcharge.
            if (!ImprimeDescAcrescItem) continue;
            const Currency desconto = CalcularDescontoItem(nfe, i);
            // Insurance and other expenses are printed together as one surcharge.
            const Currency outros = p.vSeg + p.vOutro;
            if (desconto > Currency()) {
                TPilhaDFe b(QStringLiteral("rlbDescItem"), W);
                b.Par(QStringLiteral("lTitDesconto"), QStringLiteral("Desconto"), QStringLiteral("lDesconto"),
                    QLatin1Char('-') + FormatarMoeda(desconto), FonteLinhaItem, FonteLinhaItem, 54);
                // The net value appears once per item, in the last adjustment row. Here it is
                // printed only if neither freight nor surcharge follows; with a discount and
                // freight it moves to the freight row.
                if ((p.vFrete + outros) <= Currency())
                    b.Par(QStringLiteral("lTitDescValLiq"), QStringLiteral("Valor Líquido"), QStringLiteral("lDescValLiq"),
                        FormatarMoeda(CalcularValorLiquidoItem(nfe, i, vliDesconto)), FonteLinhaItem, FonteLinhaItem, 54);
                pg.Adiciona(std::move(b.Banda));
            }
            if (p.vFrete > Currency()) {
                TPilhaDFe b(QStringLiteral("rlbFreteItem"), W);
                b.Par(QStringLiteral("lTitFreteItem"), QStringLiteral("Frete"), QStringLiteral("lFreteItem"),
                    QLatin1Char('+') + FormatarMoeda(p.vFrete), a9, a9, 64);
                if (outros <= Currency())
                    b.Par(QStringLiteral("lTitFreteItemValLiq"), QStringLiteral("Valor Líquido"), QStringLiteral("lFreteItemValLiq"),
                        FormatarMoeda(CalcularValorLiquidoItem(nfe, i, vliDesconto | vliFrete | vliSeguro)), a9, a9, 64);
                pg.Adiciona(std::move(b.Banda));
            }
            if (outros > Currency()) {
                TPilhaDFe b(QStringLiteral("rlbOutroItem"), W);
                b.Par(QStringLiteral("lTitOutro"), QStringLiteral("Acréscimo"), QStringLiteral("lOutro"),
                    QLatin1Char('+') + FormatarMoeda(outros), FonteLinhaItem, FonteLinhaItem, 64);
                b.Par(QStringLiteral("lTitOutroValLiq"), QStringLiteral("Valor Líquido"), QStringLiteral("lOutroValLiq"),
                    FormatarMoeda(CalcularValorLiquidoItem(nfe, i, vliDesconto | vliFrete | vliSeguro | vliOutro)),
                    FonteLinhaItem, FonteLinhaItem, 64);
                pg.Adiciona(std::move(b.Banda));
            }
        }
        // Two pixels of blank space between the items and the totals.
        TBandaDFe gap(QStringLiteral("rlbGap"), W, 2);
        pg.Adiciona(gap);
    }

    // ---- totais e pagamentos ----
    {
        TPilhaDFe t(QStringLiteral("rlbTotal"), W);
        // Counts the item lines and not the units sold: one line with a quantity of 5 counts as 1
        // and prints "001".
        t.Par(QStringLiteral("lTitQtdTotalItens"), QStringLiteral("QTD. TOTAL DE ITENS"), QStringLiteral("lQtdTotalItensVal"),
            QString::number(nfe.Det.Count()).rightJustified(3, QLatin1Char('0')), a9b, a9b);
        // Products plus services, before discounts and additions, which get their own rows below.
        t.Par(QStringLiteral("lTitTotal"), QStringLiteral("VALOR TOTAL R$"), QStringLiteral("lTotal"),
            FormatarMoeda(tot.vProd + nfe.Total.ISSQNtot.vServ), a9b, a9b);
        const Currency descontoTotal = CalcularDescontoTotal(nfe);
        if (descontoTotal > Currency())
            t.Par(QStringLiteral("lTitTotalDesconto"), QStringLiteral("Descontos R$"), QStringLiteral("lTotalDesconto"),
                QLatin1Char('-') + FormatarMoeda(descontoTotal), a9, a9b);
        if (tot.vFrete > Currency())
            t.Par(QStringLiteral("lTitTotalFrete"), QStringLiteral("Frete R$"), QStringLiteral("lTotalFrete"),
                QLatin1Char('+') + FormatarMoeda(tot.vFrete), a9, a9b);
        if ((tot.vSeg + tot.vOutro) > Currency())
            t.Par(QStringLiteral("lTitTotalAcrescimo"), QStringLiteral("Acréscimos R$"), QStringLiteral("lTotalAcrescimo"),
                QLatin1Char('+') + FormatarMoeda(tot.vSeg + tot.vOutro), a9, a9b);
        // Model 55 shows the CBS and IBS rows even at zero, IS only when there is some, and the
        // amount to pay in every case, taken from vNFTot.
        if (modelo55) {
            t.Par(QStringLiteral("lTitTotalCBS"), QStringLiteral("(+) CBS R$"), QStringLiteral("lTotalCBS"),
                FormatarMoeda(nfe.Total.IBSCBSTot.gCBS.vCBS), a9, a9b);
            t.Par(QStringLiteral("lTitTotalIBS"), QStringLiteral("(+) IBS R$"), QStringLiteral("lTotalIBS"),
                FormatarMoeda(nfe.Total.IBSCBSTot.gIBS.vIBS), a9, a9b);
            if (nfe.Total.ISTot.vIS > 0)
                t.Par(QStringLiteral("lTitTotalIS"), QStringLiteral("(+) IS R$"), QStringLiteral("lTotalIS"),
                    FormatarMoeda(nfe.Total.ISTot.vIS), a9, a9b);
            t.Par(QStringLiteral("lTitTotalAPagar"), QStringLiteral("VALOR A PAGAR R$"), QStringLiteral("lTotalAPagar"),
                FormatarMoeda(nfe.Total.vNFTot), a9b, a9b);
        } else if ((tot.vFrete + tot.vSeg + tot.vOutro) > Currency() || tot.vDesc > Currency()) {
            t.Par(QStringLiteral("lTitTotalAPagar"), QStringLiteral("VALOR A PAGAR R$"), QStringLiteral("lTotalAPagar"),
                FormatarMoeda(tot.vNF), a9b, a9b);
        }
        t.Par(QStringLiteral("lTitFormaPagamento"), QStringLiteral("FORMA DE PAGAMENTO"), QStringLiteral("lTitValorPago"),
            QStringLiteral("Valor Pago"), a9, a9);
        // Added before the payment loop because its last row is the heading of the payments.
        pg.Adiciona(t.Banda);
        for (int i = 0; i < nfe.pag.Count(); ++i) {
            TPilhaDFe b(QStringLiteral("rlbPagamento"), W);
            b.Par(QStringLiteral("lMeioPagamento"), ObterDescricaoPagamento(nfe.pag[i]), QStringLiteral("lPagamento"),
                FormatarMoeda(nfe.pag[i].vPag), a9, a9, W / 3);
            pg.Adiciona(b.Banda);
        }
        // The change recorded in the invoice wins; the value set on the component is used only
        // when that one is zero.
        const Currency troco = nfe.pag.vTroco.EhZero() ? vTroco : nfe.pag.vTroco;
        if (troco > Currency()) {
            TPilhaDFe b(QStringLiteral("rlbTroco"), W);
            b.Par(QStringLiteral("lTitTroco"), QStringLiteral("Troco R$"), QStringLiteral("lTroco"), FormatarMoeda(troco), a9, a9);
            pg.Adiciona(b.Banda);
        }
    }

    // ---- chave, consumidor, mensagem fiscal e QR code ----
    QString via;
    // The copy name is printed only while there is no protocol. An authorized invoice shows the
    // protocol instead.
    if (nProt.isEmpty())
        via = QStringLiteral(" Via ") + (ViaConsumidor ? QStringLiteral("Consumidor")
                                                       : (modelo55 ? QStringLiteral("do Estabelecimento")
                                                                   : QStringLiteral("Empresa")));
    const QString prefixo = modelo55 ? QStringLiteral("NF-e nº ") : QStringLiteral("NFC-e nº ");
    QStringList mensagemFiscal;
    if (homologacao) mensagemFiscal << QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO") << QStringLiteral("SEM VALOR FISCAL");
    if (!nfe.procNFe.xMsg.isEmpty()) mensagemFiscal << nfe.procNFe.xMsg;
    QStringList contingencia;
    if (!normal && nProt.isEmpty()) contingencia << QStringLiteral("EMITIDA EM CONTINGÊNCIA") << QStringLiteral("Pendente de Autorização");
    QString consumidor = TextoConsumidor(nfe, QStringLiteral("Id. Estrangeiro: "));
    const bool identificado = !nfe.Dest.idEstrangeiro.isEmpty() || !nfe.Dest.CNPJCPF.isEmpty();
    // An anonymous consumer gets no name, but the address is still printed when it is filled in,
    // as for a delivery.
    const QString nomeConsumidor = identificado ? nfe.Dest.xNome.trimmed() : QString();
    const QString enderecoConsumidor = EnderecoConsumidor(nfe);

    {
        TPilhaDFe ch(QStringLiteral("rlbChaveDeAcesso"), W);
        ch.Memo(QStringLiteral("lTitConsulteChave"), QStringLiteral("Consulte pela Chave de Acesso em"), a9b);
        TFonteRelatorio fUrl = Fonte(kArial, 13);
        // The address starts at size 13 and is adjusted to the width of the roll, so long ones
        // come out smaller.
        TDFeReportFortes::AjustarTamanhoFonte(fUrl, urlConsulta, W, 5);
        ch.Memo(QStringLiteral("lURLConsulta"), urlConsulta, fUrl);
        // Unlike the cancellation slip, this one asks for normal issue as well. An invoice issued
        // in contingency has no reply yet and still prints its key.
        if (normal && nfe.procNFe.cStat == 0)
            ch.Memo(QStringLiteral("lChaveDeAcesso"),
                modelo55 ? QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ") : QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ"), a9,
                TAlinhamento::Centro, kVermelho);
        else
            ch.Memo(QStringLiteral("lChaveDeAcesso"), FormatarChaveAcesso(chave), a9);
        pg.Adiciona(ch.Banda);
    }

    // With the QR code at the side, these consumer and protocol lines move to the band beside the
    // code, in smaller fonts.
    if (!ImprimeQRCodeLateral) {
        TPilhaDFe c(QStringLiteral("rlbConsumidor"), W);
        c.Memo(QStringLiteral("lConsumidor"), consumidor, a9b);
        c.Memo(QStringLiteral("lNomeConsumidor"), nomeConsumidor, a9);
        c.Memo(QStringLiteral("lEnderecoConsumidor"), enderecoConsumidor, a9);
        c.Memo(QStringLiteral("lNumeroSerie"),
            prefixo + numero + QLatin1Char(' ') + QStringLiteral("Série ") + serie + QLatin1Char(' ') + dataHora + via, a9b);
        c.Memo(QStringLiteral("lProtocolo"), protocolo, a9);
        c.Memo(QStringLiteral("lDataAutorizacao"), dataAutorizacao, a9);
        c.Memo(QStringLiteral("lContingencia"), contingencia.join(QLatin1Char('\n')), a9b);
        pg.Adiciona(c.Banda);
    }

    {
        TPilhaDFe m(QStringLiteral("rlbMensagemFiscal"), W);
        if (Cancelada())
            m.Memo(QStringLiteral("lCancelada"), modelo55 ? QStringLiteral("NF-e CANCELADA") : QStringLiteral("NFC-e CANCELADA"), a9b);
        m.Memo(QStringLiteral("lMensagemFiscal"), mensagemFiscal.join(QLatin1Char('\n')), a9);
        pg.Adiciona(m.Banda);
    }

    if (!ImprimeQRCodeLateral) {
        // The band keeps its 137 pixels even when there is no QR code text, so the space stays
        // blank.
        TBandaDFe q(QStringLiteral("rlbQRCode"), W, 137);
        if (!qrTexto.trimmed().isEmpty()) q.QRCode(QStringLiteral("imgQRCode"), 0, 0, W, 137, qrTexto);
        pg.Adiciona(q);
    } else {
        // QR code à esquerda; consumidor, número, protocolo e mensagens à direita
        const double wq = 144;
        TPilhaDFe lat(QStringLiteral("rlbQRLateral"), W);
        auto memo = [&](const QString& nome, const QString& texto, const TFonteRelatorio& f) {
            lat.Memo(nome, texto, f, TAlinhamento::Esquerda, Qt::black, wq, W - wq);
        };
        memo(QStringLiteral("lConsumidor1"), consumidor, a8b);
        memo(QStringLiteral("lNomeConsumidor1"), nomeConsumidor, a8b);
        memo(QStringLiteral("lEnderecoConsumidor1"), enderecoConsumidor, a8);
        memo(QStringLiteral("lNumeroSerie1"), prefixo + numero + QStringLiteral(" \r\n") + QStringLiteral("Série ") + serie +
                                                  QStringLiteral(" \r\n") + dataHora + QStringLiteral("\r\n") + via,
            a8b);
        memo(QStringLiteral("lProtocolo1"), protocolo, a8b);
        memo(QStringLiteral("lDataAutorizacao1"), dataAutorizacao, a8b);
        memo(QStringLiteral("lContingencia1"), contingencia.join(QLatin1Char('\n')), a8b);
        memo(QStringLiteral("lMensagemFiscal1"), mensagemFiscal.join(QLatin1Char('\n')), a8);
        if (!qrTexto.trimmed().isEmpty()) lat.Banda.QRCode(QStringLiteral("imgQRCodeLateral"), 0, 0, wq, 120, qrTexto);
        // 120 is the height of the QR code; the texts beside it may take less, and the band still
        // has to hold the code.
        lat.Banda.Cresce(120);
        pg.Adiciona(lat.Banda);
    }

    // ---- rodapé ----
    {
        TPilhaDFe r(QStringLiteral("rlbRodape"), W);
        QStringList obs;
        // ImprimeInfContr controls only the list of taxpayer fields; the complementary text below
        // is printed whenever it is filled in.
        if (ImprimeInfContr)
            for (int i = 0; i < nfe.InfAdic.obsCont.Count(); ++i)
                obs << semMarcas(nfe.InfAdic.obsCont[i].xCampo + QStringLiteral(": ") + nfe.InfAdic.obsCont[i].xTexto);
        if (!nfe.InfAdic.infCpl.isEmpty()) obs << semMarcas(nfe.InfAdic.infCpl);
        const TEntrega& ent = nfe.Entrega;
        // The street decides whether there is a delivery block; a recipient name without a street
        // is not printed.
        if (!ent.xLgr.isEmpty()) {
            obs << QStringLiteral("INFORMAÇÕES SOBRE A ENTREGA");
            if (!ent.xNome.isEmpty()) obs << ent.xNome;
            // A street made only of spaces passes the test above, so it is tested again here: the
            // house number is left out when there is no street to go with it.
            const QString end = Juntar({ent.xLgr, ent.xLgr.trimmed().isEmpty() ? QString() : ent.nro, ent.xCpl, ent.xBairro,
                ent.xMun, ent.UF});
            if (!end.isEmpty()) obs << end;
        }
        r.Memo(QStringLiteral("lObservacoes"), obs.join(QLatin1Char('\n')), a9, TAlinhamento::Esquerda);
        // These three values come from the component and not from the invoice, so the caller sets
        // them for the invoice being printed.
        const Currency somaTrib = vTribFed + vTribEst + vTribMun;
        QString lei;
        // With separate taxes of 3.00, 2.00 and 0.50 the line shows a total of 5.50 and the three
        // parts. If their sum is zero, the next branch falls back to the total in the invoice.
        // With trbNenhum neither branch applies and the text stays empty.
        if (ImprimeTributos == TpcnTributos::trbSeparadamente && somaTrib > Currency())
            lei = QStringLiteral("Tributos Incidentes Lei Federal 12.741/12 - Total R$ %1 Federal R$ %2 Estadual R$ %3 "
                                 "Municipal R$ %4")
                      .arg(FormatarMoeda(somaTrib), FormatarMoeda(vTribFed), FormatarMoeda(vTribEst), FormatarMoeda(vTribMun));
        else if (ImprimeTributos != TpcnTributos::trbNenhum && tot.vTotTrib > Currency())
            lei = QStringLiteral("Tributos Totais Incidentes(Lei Federal 12.741/12): R$ %1").arg(FormatarMoeda(tot.vTotTrib));
        r.Memo(QStringLiteral("lTitLei12741"), lei, a9);
        MemoInclinado(r, QStringLiteral("lSistema"), sistema, sistemaFonte, TAlinhamento::Direita);
        // Leaves the configured blank space after the last line of the slip.
        r.Espaco(EspacoFinal);
        pg.Adiciona(r.Banda);
    }
    return pg.Finaliza(QString());
}
