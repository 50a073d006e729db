/*
 * Builds the page for one MDF-e event and prints it or writes it as PDF. Preparar stacks the bands
 * from the page cursor: title, manifest and issuer if there is an MDF-e, event data, then the
 * description where it applies, with the system line fixed at the foot. The event type picks the
 * titles and the description lines, and the event's state goes along with its dates when they are
 * converted. Each band's position is recorded as it is placed, and the static entry points hand
 * the finished report and that record to the component after output.
 */
#include "fiscal/printouts/DAMDFeEventoRL.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/mdfe/DoxMDFe.EnvEvento.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/DoxNFeDANFeClasses.h"
#include "platform/CodigoBarras.h"
#include "platform/DocumentosBR.h"

#include <QDateTime>

#include <algorithm>

namespace mdfe {

namespace {

const QString kArial = QStringLiteral("Arial");
// Caption and value fonts use a fixed family, not one read from the component's settings.
TFonteRelatorio Legenda() { return Fonte(kArial, 5.5); }
TFonteRelatorio Dado(double tamanho = 7, bool negrito = false) { return Fonte(kArial, tamanho, negrito); }

// The three lines go in the title band, while TituloEvento heads the event data band.
struct TTitulosEvento {
    QString Linha1, Linha2, Linha3, TituloEvento;
};

// Títulos do documento por tipo de evento; os outros tipos ficam com os do cancelamento.
TTitulosEvento TitulosEvento(TDoxTipoEvento tipo)
{
    // Cancellation has no case of its own: it leaves through the final return, together with
    // unknown types. A new type also needs entries in EventoMDFeConhecido and LinhasDescricao,
    // otherwise it gets titles but no description.
    switch (tipo) {
    case TDoxTipoEvento::teEncerramento:
        return {QStringLiteral("ENCERRAMENTO"),
            QStringLiteral("Não possui valor fiscal, simples representação do Encerramento indicado abaixo."),
            QStringLiteral("CONSULTE A AUTENTICIDADE DO ENCERRAMENTO NO SITE DA SEFAZ AUTORIZADORA."),
            QStringLiteral("ENCERRAMENTO")};
    case TDoxTipoEvento::teInclusaoCondutor:
        return {QStringLiteral("INCLUSÃO DE CONDUTOR"),
            QStringLiteral("Não possui valor fiscal, simples representação da Inclusão de Condutor indicada abaixo."),
            QStringLiteral("CONSULTE A AUTENTICIDADE DA INCLUSÃO DE CONDUTOR NO SITE DA SEFAZ AUTORIZADORA."),
            QStringLiteral("INCLUSÃO DE CONDUTOR")};
    case TDoxTipoEvento::teInclusaoDFe:
        return {QStringLiteral("INCLUSÃO DE DOCUMENTOS FISCAIS ELETRÔNICOS"),
            QStringLiteral("Não possui valor fiscal, simples representação da Inclusão de DF-e indicada abaixo."),
            QStringLiteral("CONSULTE A AUTENTICIDADE DA INCLUSÃO DE DF-e NO SITE DA SEFAZ AUTORIZADORA."),
            QStringLiteral("INCLUSÃO DE DF-e")};
    case TDoxTipoEvento::tePagamentoOperacao:
        return {QStringLiteral("PAGAMENTO DA OPERAÇÃO DE TRANSPORTE"),
            QStringLiteral("Não possui valor fiscal, simples representação do Pagamento da Operação de Transporte "
                           "indicada abaixo."),
            QStringLiteral("CONSULTE A AUTENTICIDADE DO PAGAMENTO DA OPERAÇÃO NO SITE DA SEFAZ AUTORIZADORA."),
            QStringLiteral("PAGAMENTO DA OPERAÇÃO DE TRANSPORTE")};
    case TDoxTipoEvento::teConfirmaServMDFe:
        return {QStringLiteral("CONFIRMAÇÃO DO SERVIÇO DE TRANSPORTE"),
            QStringLiteral("Não possui valor fiscal, simples representação da Confirmação do Serviço de Transp. "
                           "indicada abaixo."),
            QStringLiteral("CONSULTE A AUTENTICIDADE DA CONFIRMAÇÃO DO SERVIÇO DE TRANSPORTE NO SITE DA SEFAZ "
                           "AUTORIZADORA."),
            QStringLiteral("CONFIRMAÇÃO DO SERVIÇO DE TRANSPORTE")};
    case TDoxTipoEvento::teAlteracaoPagtoServMDFe:
        return {QStringLiteral("CANCELAMENTO DO PAGAMENTO DA OPERAÇÃO DE TRANSPORTE"),
            QStringLiteral("Não possui valor fiscal, simples representação do Cancelamento do Pag. da Operação de "
                           "Transp. indicada abaixo."),
            QStringLiteral("CONSULTE A AUTENTICIDADE DO CANCELAMENTO DO PAG. DA OPERAÇÃO NO SITE DA SEFAZ "
                           "AUTORIZADORA."),
            QStringLiteral("CANCELAMENTO DO PAG. DA OPERAÇÃO DE TRANSP.")};
    default: break;
    }
    return {QStringLiteral("CANCELAMENTO"),
        QStringLiteral("Não possui valor fiscal, simples representação do Cancelamento indicado abaixo."),
        QStringLiteral("CONSULTE A AUTENTICIDADE DO CANCELAMENTO NO SITE DA SEFAZ AUTORIZADORA."),
        QStringLiteral("CANCELAMENTO")};
}

// Campo com a legenda em cima e o valor embaixo, num quadro.
void Campo(TBandaDFe& b, const QString& legenda, const QString& nome, const QString& valor, double x, double y, double w,
    double h = 26)
{
    b.Retangulo(x, y, w, h, 0.5);
    b.Texto(QString(), x + 2, y + 1, w - 4, 9, legenda, Legenda());
    // The font is a local copy fitted to this value, so a long text in one field does not change
    // the size in the next. Fitting uses w - 6, slightly less than the w - 4 of the text box,
    // which leaves some slack. At the default height of 26 the value has 14 to itself.
    TFonteRelatorio f = Dado(8);
    TDFeReportFortes::AjustarTamanhoFonte(f, valor, w - 6, 4);
    b.Texto(nome, x + 2, y + 11, w - 4, h - 12, valor, f);
}

// O estado do instante: o do órgão do evento, ou o da chave.
int UFDoEvento(const TInfEvento& evento)
{
    const int orgao = evento.cOrgao();
    // Codes 1 to 89 count as a state. With 35 the answer is 35; with 0 or 91 it comes from the
    // first two digits of the access key, so a key starting with 3524 also gives 35. An empty or
    // non-numeric key gives 0, because toInt returns 0 on failure.
    if (orgao > 0 && orgao < 90) return orgao;
    return RetirarPrefixoChave(evento.chMDFe).left(2).toInt();
}

} // namespace

bool EventoMDFeConhecido(TDoxTipoEvento tipo)
{
    // Must list the same types that LinhasDescricao handles, since Preparar asks here whether to
    // draw the description text. Cancellation is listed explicitly, which separates it from the
    // unknown types that merely borrow its titles.
    switch (tipo) {
    case TDoxTipoEvento::teCancelamento:
    case TDoxTipoEvento::teEncerramento:
    case TDoxTipoEvento::teInclusaoCondutor:
    case TDoxTipoEvento::teInclusaoDFe:
    case TDoxTipoEvento::tePagamentoOperacao:
    case TDoxTipoEvento::teConfirmaServMDFe:
    case TDoxTipoEvento::teAlteracaoPagtoServMDFe: return true;
    default: return false;
    }
}

TInformacoesPDF TfrmMDFeDAEventoRL::InformacoesPDF() const
{
    // Key, sequence and registration date come from the authority's reply; the CNPJ and the state
    // used for the date come from the event as sent.
    const TRetInfEvento& ret = FEvento.RetInfEvento;
    const int uf = UFDoEvento(FEvento.InfEvento);
    TInformacoesPDF info;
    info.Titulo = QStringLiteral("DAMDFe EVENTO - MDFe %1").arg(ret.chMDFe);
    // The three strings go into a single arg call, which replaces all markers in one pass; chained
    // calls could expand a percent marker contained in a value.
    info.PalavrasChave = QStringLiteral("Número: %1; Data de emissão: %2; CNPJ: %3")
                             .arg(NumeroMDFeFormatado(ret.nSeqEvento),
                                 FormatarData(DataHoraMDFe(ret.dhRegEvento, uf).date()), FEvento.InfEvento.CNPJCPF);
    return info;
}

QStringList TfrmMDFeDAEventoRL::LinhasDescricao() const
{
    const TInfEvento& e = FEvento.InfEvento;
    const TDetEvento& det = e.detEvento;
    QStringList l;
    // Labels within a case are padded to the same length, 27 characters for cancellation and
    // closing, so the colons line up in the fixed-pitch font Preparar uses for this text. Keep the
    // padding when changing a label.
    switch (e.tpEvento) {
    case TDoxTipoEvento::teCancelamento:
        l << QStringLiteral("Protocolo do MDFe Cancelado: ") + det.nProt;
        l << QStringLiteral("Motivo do Cancelamento     : ") + det.xJust;
        break;
    case TDoxTipoEvento::teEncerramento:
        l << QStringLiteral("Protocolo do MDFe Encerrado: ") + det.nProt;
        l << QStringLiteral("Data do Encerramento       : ") + FormatarData(det.dtEnc);
        l << QStringLiteral("Código da UF               : ") + QString::number(det.cUF);
        l << QStringLiteral("Código do Município        : ") + QString::number(det.cMun);
        break;
    case TDoxTipoEvento::teInclusaoCondutor:
        l << QStringLiteral("Dados do Motorista");
        l << QStringLiteral("CPF : ") + det.CPF;
        l << QStringLiteral("Nome: ") + det.xNome;
        break;
    case TDoxTipoEvento::teInclusaoDFe:
        l << QStringLiteral("Chaves das NF-e - Local de Carregamento: ") + det.xMunCarrega;
        // One line per document, with its key and unloading municipality; an empty collection
        // leaves just the heading line with the loading place.
        for (int i = 0; i < det.infDoc.Count(); ++i)
            l << det.infDoc[i].chNFe + QStringLiteral(" - ") + det.infDoc[i].xMunDescarga;
        break;
    case TDoxTipoEvento::tePagamentoOperacao: l << QStringLiteral("Protocolo do MDFe Pago: ") + det.nProt; break;
    case TDoxTipoEvento::teAlteracaoPagtoServMDFe:
        l << QStringLiteral("Protocolo de Alteração do MDFe Pago: ") + det.nProt;
        break;
    case TDoxTipoEvento::teConfirmaServMDFe:
        l << QStringLiteral("Protocolo de Confirmação do Serviço: ") + det.nProt;
        break;
    // Types without a description leave the list empty, and Preparar does not ask for it in that
    // case.
    default: break;
    }
    return l;
}

TRelatorioPreparado TfrmMDFeDAEventoRL::Preparar()
{
    // Starts the record afresh, so preparing the same form twice does not list its bands twice.
    m_bandasImpressas.clear();
    TDoxMDFeDAMDFeClass& d = FDAMDFe;
    const TInfEvento& e = FEvento.InfEvento;
    const TRetInfEvento& ret = FEvento.RetInfEvento;
    // A fixed 742 instead of the usable width of the page, so the field coordinates below do not
    // follow the margins.
    const double W = LarguraBanda;
    const int uf = UFDoEvento(e);
    TPaginasDFe pg(210, 297, d.MargemEsquerda(), d.MargemDireita(), d.MargemSuperior(), d.MargemInferior());
    // Reads the cursor before placing the band, because the record needs the top where the band
    // starts. The height is recorded at the same moment, so a band must have its final size before
    // it comes here. The page number is always noted as 1.
    auto poe = [&](TBandaDFe& banda) {
        const double y = pg.Cursor();
        pg.AdicionaEm(banda, y);
        m_bandasImpressas.push_back({banda.Nome, 1, y, banda.Altura});
    };
    const TTitulosEvento titulos = TitulosEvento(e.tpEvento);

    // título
    TBandaDFe titulo(QStringLiteral("rlb_01_Titulo"), W, 73);
    // The frame stops at 70 in a band 73 high, which leaves a gap of 3 before the next band.
    titulo.Retangulo(0, 0, W, 70, 1);
    titulo.Texto(QStringLiteral("rllLinha1"), 0, 4, W, 24, titulos.Linha1, Dado(16, true), TAlinhamento::Centro);
    titulo.Texto(QStringLiteral("rllLinha2"), 0, 30, W, 16, titulos.Linha2, Dado(8), TAlinhamento::Centro);
    titulo.Texto(QStringLiteral("rllLinha3"), 0, 48, W, 16, titulos.Linha3, Dado(8), TAlinhamento::Centro);
    poe(titulo);

    // The manifest and issuer bands need the MDF-e itself; the rest of the page draws on the event
    // and its reply alone.
    if (FMDFe) {
        const TMDFe& m = *FMDFe;
        // documento
        TBandaDFe doc(QStringLiteral("rlb_02_Documento"), W, 90);
        doc.Texto(QString(), 0, 2, W, 12, QStringLiteral("MANIFESTO ELETRÔNICO DE DOCUMENTOS FISCAIS- MDF-e"),
            Dado(8, true));
        // Skips the four-letter MDFe prefix of the Id and takes the 44 digits of the key. An Id
        // with nothing after the prefix gives an empty key.
        const QString chave = m.infMDFe.Id.mid(4, 44);
        // Width of the left column: the first row fills it with 60 + 60 + 100 + 180, the key spans
        // it whole, and the bar code takes what is left.
        const double wEsq = 400;
        Campo(doc, QStringLiteral("MODELO"), QStringLiteral("rllModelo"), m.ide.mod, 0, 16, 60);
        Campo(doc, QStringLiteral("SÉRIE"), QStringLiteral("rllSerie"), QString::number(m.ide.serie), 60, 16, 60);
        Campo(doc, QStringLiteral("NÚMERO"), QStringLiteral("rllNumMDFe"), NumeroMDFeFormatado(m.ide.nMDF), 120, 16, 100);
        Campo(doc, QStringLiteral("DATA E HORA DE EMISSÃO"), QStringLiteral("rllEmissao"),
            FormatarDataHora(DataHoraMDFe(m.ide.dhEmi, m.ide.cUF)), 220, 16, wEsq - 220);
        Campo(doc, QStringLiteral("Chave de acesso"), QStringLiteral("rllChave"), FormatarChaveAcesso(chave), 0, 44, wEsq);
        // With W at 742 this gives 330. The bars start at 408 and their box ends at 738, so the 12
        // taken off is 8 before and 4 after.
        const double wBarras = W - wEsq - 12;
        // Picks the module width in millimetres so that 277 modules fit the box, but never above
        // 0.3. At that ceiling they take 83.1 mm; a narrower box brings the module down in
        // proportion.
        const double moduloMm = std::min(0.3, PxParaMm(wBarras) / 277.0);
        doc.CodigoBarras(QStringLiteral("RLBarcode1"), wEsq + 8, 18, wBarras, 50, chave, moduloMm);
        poe(doc);

        // emitente
        const TenderEmit& en = m.Emit.enderEmit;
        // Fields are 26 high and the rows start at 16, 44 and 72, so 2 is left between rows. The
        // last field of each row takes W minus its own start, which closes the row at the right
        // edge: 500 + 242, 400 + 220 + 122 and 400 + 160 + 182.
        TBandaDFe emitente(QStringLiteral("rlb_03_Emitente"), W, 120);
        emitente.Texto(QString(), 0, 2, W, 12, QStringLiteral("EMITENTE"), Dado(8, true));
        Campo(emitente, QStringLiteral("NOME / RAZÃO SOCIAL"), QStringLiteral("rllRazaoEmitente"), m.Emit.xNome, 0, 16, 500);
        Campo(emitente, QStringLiteral("CNPJ"), QStringLiteral("rllCNPJEmitente"), FormatarCNPJouCPF(m.Emit.CNPJCPF), 500, 16,
            W - 500);
        Campo(emitente, QStringLiteral("ENDEREÇO"), QStringLiteral("rllEnderecoEmitente"), en.xLgr + QStringLiteral(", ") + en.nro,
            0, 44, 400);
        Campo(emitente, QStringLiteral("BAIRRO"), QStringLiteral("rllBairroEmitente"), en.xBairro, 400, 44, 220);
        Campo(emitente, QStringLiteral("CEP"), QStringLiteral("rllCEPEmitente"), FormatarCEP(en.CEP), 620, 44, W - 620);
        Campo(emitente, QStringLiteral("MUNICÍPIO"), QStringLiteral("rllMunEmitente"), en.xMun + QStringLiteral(" - ") + en.UF,
            0, 72, 400);
        Campo(emitente, QStringLiteral("FONE / FAX"), QStringLiteral("rllFoneEmitente"), FormatarFone(en.fone), 400, 72, 160);
        Campo(emitente, QStringLiteral("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllInscEstEmitente"), m.Emit.IE, 560, 72, W - 560);
        poe(emitente);
    }

    // evento
    TBandaDFe ev(QStringLiteral("rlb_05_Evento"), W, 120);
    ev.Texto(QStringLiteral("rllTituloEvento"), 0, 2, W, 14, titulos.TituloEvento, Dado(9, true));
    // Shows the event's own code unchanged, even when UFDoEvento takes the state from the key.
    Campo(ev, QStringLiteral("ORGÃO"), QStringLiteral("rllOrgao"), QString::number(e.cOrgao()), 0, 18, 80);
    // Only taHomologacao prints as test here; any other value reads as production. The same
    // comparison decides on the grey notice in the description band.
    Campo(ev, QStringLiteral("AMBIENTE"), QStringLiteral("rllTipoAmbiente"),
        e.tpAmb == TDoxTipoAmbiente::taHomologacao ? QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL")
                                                    : QStringLiteral("PRODUÇÃO"),
        80, 18, 300);
    Campo(ev, QStringLiteral("DATA E HORA DE EMISSÃO DO EVENTO"), QStringLiteral("rllEmissaoEvento"),
        FormatarDataHora(DataHoraMDFe(e.dhEvento, uf)), 380, 18, W - 380);
    Campo(ev, QStringLiteral("EVENTO"), QStringLiteral("rllTipoEvento"), e.TipoEvento(), 0, 46, 80);
    Campo(ev, QStringLiteral("DESCRIÇÃO DO EVENTO"), QStringLiteral("rllDescricaoEvento"), e.DescEvento(), 80, 46, 460);
    Campo(ev, QStringLiteral("SEQUÊNCIA DO EVENTO"), QStringLiteral("rllSeqEvento"), QString::number(e.nSeqEvento), 540,
        46, W - 540);
    // Stays blank only when the code is 0 and the reason is empty, so an event without a reply
    // does not print a bare zero. A code of 135 with a reason prints as 135, a dash and that
    // reason.
    const QString status = ret.cStat != 0 || !ret.xMotivo.isEmpty()
                               ? QString::number(ret.cStat) + QStringLiteral(" - ") + ret.xMotivo
                               : QString();
    Campo(ev, QStringLiteral("STATUS"), QStringLiteral("rllStatus"), status, 0, 74, 460);
    // Number and date share one field; it is blank only when both are absent, and either one is
    // enough for the text to be built.
    const QString protocolo = ret.nProt.isEmpty() && !ret.dhRegEvento.isValid()
                                  ? QString()
                                  : ret.nProt + QLatin1Char(' ') + FormatarDataHora(DataHoraMDFe(ret.dhRegEvento, uf));
    Campo(ev, QStringLiteral("Nº PROTOCOLO"), QStringLiteral("rllProtocolo"), protocolo, 460, 74, W - 460);
    poe(ev);

    // descrição
    const bool conhecido = EventoMDFeConhecido(e.tpEvento);
    const bool homologacao = e.tpAmb == TDoxTipoAmbiente::taHomologacao;
    // A test event gets this band even when its type is unknown, because the notice without fiscal
    // value is drawn in it. An unknown type in production gets no band at all.
    if (conhecido || homologacao) {
        TBandaDFe desc(QStringLiteral("rlb_06_Descricao"), W, 112);
        desc.Texto(QString(), 0, 2, W, 12, QStringLiteral("DESCRIÇÃO"), Dado(8, true));
        // Where the content ends, starting from a value for a band without a memo; the memo
        // replaces it with its own result, which depends on the number of lines.
        double fim = 16;
        if (conhecido)
            fim = desc.Memo(QStringLiteral("rlmDescricao"), 4, 18, W - 8, LinhasDescricao().join(QLatin1Char('\n')),
                Fonte(QStringLiteral("Courier New"), 8));
        // Added after the memo and at a fixed height, so it can share the area with the
        // description lines; the grey keeps it apart from the black text. It spans 40 to 66,
        // inside the initial 112 of the band.
        if (homologacao)
            desc.Texto(QStringLiteral("rllMsgTeste"), 0, 40, W, 26,
                    QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"), Dado(16, true), TAlinhamento::Centro)
                .Cor = QColor(0x80, 0x80, 0x80);
        // Has to come before the frame and before poe, since both read Altura: the frame to reach
        // the bottom of the band and poe to record it. A memo ending at 150 asks for 154, which
        // leaves 4 below the last line.
        desc.Cresce(fim + 4);
        desc.Retangulo(0, 14, W, desc.Altura - 14, 0.5);
        poe(desc);
    }

    // sistema, no pé da página
    TBandaDFe sistema(QStringLiteral("rlb_10_Sistema"), W, 19);
    sistema.Linha(0, 1, W, 1, 0.5);
    sistema.Texto(QString(), 0, 4, 135, 12, QStringLiteral("DATA E HORA DA IMPRESSÃO: "), Dado(6));
    // The current time is converted with the same state as the event's dates, so the printing time
    // can be compared with them on the page.
    sistema.Texto(QStringLiteral("rlSysData1"), 135, 4, 125, 12,
        DataHoraMDFe(QDateTime::currentDateTime(), UFDoEvento(FEvento.InfEvento))
            .toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
        Dado(6));
    sistema.Texto(QStringLiteral("rllblSistema"), 260, 4, W - 260, 12, d.Sistema() + QStringLiteral(" - ") + d.Usuario(),
        Dado(6), TAlinhamento::Direita);
    // This band does not go through poe, which would put it right after the previous one. Its top
    // is the usable height less its own 19, so it sits at the foot however long the content is,
    // and its record is added by hand.
    const double topo = pg.AlturaUtil() - sistema.Altura;
    pg.AdicionaEm(sistema, topo);
    m_bandasImpressas.push_back({sistema.Nome, 1, topo, sistema.Altura});

    return pg.Finaliza(QStringLiteral("Evento: ") + NumeroMDFeFormatado(e.nSeqEvento));
}

void TfrmMDFeDAEventoRL::Imprimir(TDoxMDFeDAMDFeRL& componente, const TInfEventoCollectionItem& evento, TMDFe* mdfe)
{
    TfrmMDFeDAEventoRL form(componente, evento, mdfe);
    TRelatorioPreparado r = form.Preparar();
    // Output must come before Guardar: the report is moved there, and r should not be read
    // afterwards, its title included.
    TDFeReportFortes::Imprimir(r, componente, r.Titulo);
    // BandasImpressas returns a reference to a member of the local form, which is gone when this
    // method returns; whatever is to be kept must be copied during the call.
    componente.Guardar(std::move(r), form.BandasImpressas());
}

void TfrmMDFeDAEventoRL::SalvarPDF(TDoxMDFeDAMDFeRL& componente, const TInfEventoCollectionItem& evento, TMDFe* mdfe,
    const QString& arquivo)
{
    TfrmMDFeDAEventoRL form(componente, evento, mdfe);
    const QString nome = TDFeReportFortes::AjustarFiltroPDF(componente, arquivo);
    TRelatorioPreparado r = form.Preparar();
    // The properties are read from the event alone, so they do not depend on Preparar having run;
    // the report does, and has to be ready here.
    TDFeReportFortes::GravarPDF(r, nome, form.InformacoesPDF());
    componente.Guardar(std::move(r), form.BandasImpressas());
}

void TfrmMDFeDAEventoRL::SalvarPDF(TDoxMDFeDAMDFeRL& componente, const TInfEventoCollectionItem& evento, TMDFe* mdfe,
    QIODevice& stream)
{
    TfrmMDFeDAEventoRL form(componente, evento, mdfe);
    TRelatorioPreparado r = form.Preparar();
    // The stream comes as a reference, so the pointer passed on is not null, and no file name has
    // to be adjusted.
    TDFeReportFortes::GravarPDF(r, &stream, form.InformacoesPDF());
    componente.Guardar(std::move(r), form.BandasImpressas());
}

} // namespace mdfe
