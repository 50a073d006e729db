// DACTE em A4 retrato: os blocos que dependem do tipo do conhecimento e do
// modal (complemento, anulação e substituição, serviço e seguro do CT-e OS,
// rodoviário, aéreo com o fluxo da carga, aquaviário), os produtos perigosos,
// os veículos novos, o quadro do emissor e do fisco e a linha do sistema.
#include "fiscal/printouts/DACTeRLRetrato.h"

#include "fiscal/cte/pcteCTe.h"
#include "fiscal/engine/DoxDFeReport.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "fiscal/printouts/DoxNFeDANFeClasses.h"
#include "platform/DocumentosBR.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace cte {

namespace {

const QString kArial = QStringLiteral("Arial");
TFonteRelatorio Legenda() { return Fonte(kArial, 5.5); }
TFonteRelatorio Valor(double tamanho = 7, bool negrito = false) { return Fonte(kArial, tamanho, negrito); }

// The limit sits just under 3 so that a version held as a double still passes when 3.00 comes out
// slightly low; 2.00 gives false, 3.00 and 4.00 give true.
bool LeiauteDesde300(const TCTe& c)
{
    return c.infCTe.versao >= 2.999;
}

QString Formata(const Currency& valor, const QString& mascara)
{
    return FormatarComMascara(valor.ParaDouble(), mascara);
}

// Número decimal simples, com vírgula ("1234,5").
QString DecimalComVirgula(const Currency& valor)
{
    // Only the decimal point changes: no mask is applied here, so the number of decimals is
    // whatever ParaTexto wrote, unlike in Formata.
    return valor.ParaTexto().replace(QLatin1Char('.'), QLatin1Char(','));
}

// Turns <BR>, in any letter case and also in its escaped form, into line feeds, and then does the
// same for an optional extra marker. The text comes in by value, so the caller's string stays as
// it was.
QString TrocaQuebras(QString texto, const QString& marca = QString())
{
    static const QRegularExpression br(QStringLiteral("&lt;BR&gt;|<BR>"), QRegularExpression::CaseInsensitiveOption);
    texto.replace(br, QStringLiteral("\n"));
    // The guard matters: QString::replace with an empty search string would insert a line feed
    // around every character.
    if (!marca.isEmpty()) texto.replace(marca, QStringLiteral("\n"));
    return texto;
}

// Título centrado, em negrito, numa faixa de 12 pixels com moldura.
void FaixaTitulo(TBandaDFe& b, const QString& nome, const QString& texto, double y = 0)
{
    b.Retangulo(0, y, b.Largura, 12, 0.5);
    b.Texto(nome, 0, y + 1, b.Largura, 10, texto, Valor(6.5, true), TAlinhamento::Centro);
}

// Caixa com legenda em cima e o valor numa linha.
void Caixa(TBandaDFe& b, const QString& legenda, const QString& nome, const QString& valor, double x, double y,
    double w, double h, TAlinhamento alinhamento = TAlinhamento::Esquerda)
{
    // The legend takes the strip from y + 1 to y + 9 and the value gets the h - 10 that remain, so
    // h must be above 10; a box 22 high leaves 12 for the value. The band's height is not touched,
    // so the caller has to make it reach y + h.
    b.Retangulo(x, y, w, h, 0.5);
    b.Texto(QString(), x + 2, y + 1, w - 4, 8, legenda, Legenda());
    b.Texto(nome, x + 2, y + 9, w - 4, h - 10, valor, Valor(7), alinhamento);
}

// Colunas com legenda e um memo de uma linha por item; devolve o fundo do
// memo mais alto.
struct TColunaMemo {
    // x is measured from the left edge of the band and w is the full column width, from which
    // Colunas takes a margin of 2 on each side. Entry i of linhas must describe the same item in
    // every column of a table, because the columns are printed as independent memos.
    QString legenda;
    QString nome;
    double x = 0, w = 0;
    QStringList linhas;
};

// Draws only the legends, at y + 1, and the memos, at y + 10. It neither draws a frame nor changes
// the band's height: callers use the returned bottom to set the height and then draw borders that
// reach it.
double Colunas(TBandaDFe& b, const std::vector<TColunaMemo>& colunas, double y)
{
    double fundo = y + 10;
    for (const TColunaMemo& c : colunas) {
        // A fresh copy for each column, so a legend shrunk to fit a narrow column does not shrink
        // the ones after it.
        TFonteRelatorio f = Legenda();
        TDFeReportFortes::AjustarTamanhoFonte(f, c.legenda, c.w - 4, 4);
        b.Texto(QString(), c.x + 2, y + 1, c.w - 4, 8, c.legenda, f);
        fundo = std::max(fundo, b.Memo(c.nome, c.x + 2, y + 10, c.w - 4, c.linhas.join(QLatin1Char('\n')), Valor(6.5)));
    }
    return fundo;
}

// Linha de uma chave anulada ou substituída: o número (9 dígitos da posição
// 26) em 17 colunas e a chave em grupos de quatro.
QString LinhaChave(const QString& chave)
{
    // Position 26 is index 25 here. A 44-digit key becomes 17 columns with its number padded by
    // blanks, followed by 11 groups of four joined by spaces, 71 characters in all. An empty key
    // gives just the 17 blanks.
    QStringList grupos;
    for (int i = 0; i < chave.size(); i += 4) grupos << chave.mid(i, 4);
    return chave.mid(25, 9).leftJustified(17, QLatin1Char(' ')) + grupos.join(QLatin1Char(' '));
}

// A value outside the listed cases yields an empty string. dadosSeguradoraMod67 still adds it to
// its list, so the line stays blank and the insurer and policy beside it keep their row.
QString ResponsavelSeguro(TpcteRspSeg r)
{
    switch (r) {
    case TpcteRspSeg::rsRemetente: return QStringLiteral("Remetente");
    case TpcteRspSeg::rsExpedidor: return QStringLiteral("Expedidor");
    case TpcteRspSeg::rsRecebedor: return QStringLiteral("Recebedor");
    case TpcteRspSeg::rsDestinatario: return QStringLiteral("Destinatário");
    case TpcteRspSeg::rsEmitenteCTe: return QStringLiteral("Emitente");
    case TpcteRspSeg::rsTomadorServico: return QStringLiteral("Tomador");
    }
    return QString();
}

} // namespace

// ---------------------------------------------------------------------------
// Complemento, anulação e substituição

bool TfrmDACTeRLRetrato::rlb_05_ComplementoBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    if (c.ide.tpCTe != TpcteTipoCTe::tcComplemento) return false;
    QStringList coluna1, coluna2;
    // Up to version 3.00 there is a single complemented key, printed on the left; later versions
    // carry a list. The small tolerance keeps 3.00 itself on the old side, so this boundary
    // differs from LeiauteDesde300, which counts 3.00 as new.
    if (c.infCTe.versao <= 3.0 + 1e-9) {
        coluna1 << c.infCteComp.chCTe;
    } else {
        // Keys alternate between the halves, even indexes on the left and odd ones on the right:
        // with three keys, the first and third go left and the second goes right.
        for (int i = 0; i < c.infCteCompLista.Count(); ++i)
            (i % 2 == 0 ? coluna1 : coluna2) << c.infCteCompLista[i].chCTe;
    }
    const double W = LarguraBanda, meia = W / 2;
    FaixaTitulo(b, QString(), QStringLiteral("DETALHAMENTO DO CT-E COMPLEMENTADO"));
    b.Texto(QString(), 2, 13, meia - 4, 8, QStringLiteral("CHAVE DO CT-E COMPLEMENTADO"), Legenda());
    b.Texto(QString(), meia + 2, 13, meia - 4, 8, QStringLiteral("CHAVE DO CT-E COMPLEMENTADO"), Legenda());
    // Both memos are drawn before the frame because the taller one decides the height. A bottom at
    // 50 gives a band of 54, while short lists stop at the minimum of 40; the border and the
    // centre divider then use that final height.
    const double fundo = std::max(b.Memo(QStringLiteral("rlmComplChave1"), 2, 22, meia - 4,
                                      coluna1.join(QLatin1Char('\n')), Valor(7)),
        b.Memo(QStringLiteral("rlmComplChave2"), meia + 2, 22, meia - 4, coluna2.join(QLatin1Char('\n')), Valor(7)));
    b.Altura = std::max(fundo + 4, 40.0);
    b.Retangulo(0, 12, W, b.Altura - 12, 0.5);
    b.Linha(meia, 12, meia, b.Altura, 0.5);
    return true;
}

// An annulment prints one key and a substitution prints two, the replaced one and the annulment
// one; any other type returns false with nothing drawn.
bool TfrmDACTeRLRetrato::rlb_Cte_Anulado_SubstituidoBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    const bool anulacao = c.ide.tpCTe == TpcteTipoCTe::tcAnulacao;
    if (!anulacao && c.ide.tpCTe != TpcteTipoCTe::tcSubstituto) return false;
    const QString palavra = c.ide.mod == 67 ? QStringLiteral("CT-E OS") : QStringLiteral("CT-E");
    const double W = LarguraBanda;
    // A fixed-width font is required: LinhaChave separates the number from the key with blanks,
    // which only line up when all characters have the same width.
    const TFonteRelatorio fChave = Fonte(QStringLiteral("Courier New"), 7);
    double y = 0;
    // y is captured by reference and moves down 24 with each call, so the order of the calls is
    // the order on paper and y ends as the band's height: 24 for an annulment, 48 for a
    // substitution.
    auto bloco = [&](const QString& nomeLegenda, const QString& legenda, const QString& nome, const QString& chave) {
        b.Retangulo(0, y, W, 24, 0.5);
        b.Texto(nomeLegenda, 2, y + 1, W - 4, 8, legenda, Legenda());
        b.Texto(nome, 2, y + 10, W - 4, 12, LinhaChave(chave), fChave);
        y += 24;
    };
    if (anulacao) {
        bloco(QStringLiteral("rlblChaveCteSubstituido"), QStringLiteral("CHAVE  ") + palavra + QStringLiteral("  ANUALADO"),
            QStringLiteral("rlChaveCteSerAnulSubst"), c.infCteAnu.chCte);
    } else {
        bloco(QStringLiteral("rlblChaveCteSubstituido"),
            QStringLiteral("CHAVE  ") + palavra + QStringLiteral("  SUBSTITUÍDO"), QStringLiteral("rlChaveCteSerAnulSubst"),
            c.infCTeNorm.infCteSub.chCte);
        // This block is drawn even when refCteAnu is empty; the legend then stands over a blank
        // line and the height stays at 48.
        bloco(QStringLiteral("rlblChaveCteAnulacao"), QStringLiteral("CHAVE  ") + palavra + QStringLiteral("  DE ANULAÇÃO"),
            QStringLiteral("rlChaveCteAnulacao"), c.infCTeNorm.infCteSub.refCteAnu);
    }
    b.Altura = y;
    return true;
}

// ---------------------------------------------------------------------------
// CT-e OS: serviço prestado e seguro da viagem

bool TfrmDACTeRLRetrato::prestacaoServicoMod67(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    if (c.ide.mod != 67) return false;
    const TInfServico& s = c.infCTeNorm.infServico;
    // A quantity equal to the default Currency is left blank instead of being printed as a zero
    // with four decimals.
    const QString quantidade = s.qCarga == Currency() ? QString() : FormatarComMascara(s.qCarga.ParaDouble(), QStringLiteral(",0.0000"));
    // Quantity and description share one memo line, held apart by 25 blanks, rather than being two
    // separate fields under their legends.
    const QString linha = QStringLiteral("  ") + quantidade + QString(25, QLatin1Char(' ')) + s.xDescServ;
    const double W = LarguraBanda;
    FaixaTitulo(b, QString(), QStringLiteral("INFORMAÇÕES DA PRESTAÇÃO DO SERVIÇO"));
    b.Texto(QString(), 4, 13, 120, 8, QStringLiteral("QUANTIDADE"), Legenda());
    b.Texto(QString(), 160, 13, 300, 8, QStringLiteral("DESCRIÇÃO DO SERVIÇO PRESTADO"), Legenda());
    const double fundo =
        b.Memo(QStringLiteral("rlDocOrig_tpDoc3"), 2, 22, W - 4, linha, Fonte(QStringLiteral("Courier New"), 6.5));
    b.Altura = std::max(fundo + 4, 40.0);
    b.Retangulo(0, 12, W, b.Altura - 12, 0.5);
    return true;
}

bool TfrmDACTeRLRetrato::dadosSeguradoraMod67(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    // Either condition is enough: model 67 passes whatever its modal, and a multimodal document
    // passes whatever its model. Only a document that meets neither is refused.
    if (c.ide.mod != 67 && c.ide.modal != TModal::mdMultimodal) return false;
    QStringList resp, seg, apol;
    // The three lists grow together, one entry per insurance, which is what keeps responsible
    // party, insurer and policy on the same row.
    for (int i = 0; i < c.infCTeNorm.seg.Count(); ++i) {
        const TSegCollectionItem& s = c.infCTeNorm.seg[i];
        resp << ResponsavelSeguro(s.respSeg);
        seg << s.xSeg;
        apol << s.nApol;
    }
    const double W = LarguraBanda;
    FaixaTitulo(b, QString(), QStringLiteral("INFORMAÇÕES DO SEGURO DA VIAGEM"));
    const double fundo = Colunas(b,
        {{QStringLiteral("RESPONSÁVEL"), QStringLiteral("rlmRespSeguroMod67"), 0, 180, resp},
            {QStringLiteral("NOME DA SEGURADORA"), QStringLiteral("rlmNomeSeguradoraMod67"), 180, 342, seg},
            {QStringLiteral("NÚMERO DA APÓLICE"), QStringLiteral("rlmNroApoliceMod67"), 522, W - 522, apol}},
        12);
    // The band may grow beyond its current height but does not shrink below it.
    b.Altura = std::max(fundo + 4, b.Altura);
    b.Retangulo(0, 12, W, b.Altura - 12, 0.5);
    // The dividers repeat the x of the second and third columns above (180, and 180 + 342 = 522),
    // so a change in those widths has to be made here too.
    for (double x : {180.0, 522.0}) b.Linha(x, 12, x, b.Altura, 0.5);
    return true;
}

// ---------------------------------------------------------------------------
// Modal rodoviário

bool TfrmDACTeRLRetrato::rlb_10_ModRodFracionadoBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    // Both lot bands are switched off before any test, so that an early return or a document
    // without full load cannot leave one enabled by an earlier call. Only the branch for layouts
    // before 3.00 switches one back on.
    Banda(QStringLiteral("rlb_11_ModRodLot103")).Habilitada = false;
    Banda(QStringLiteral("rlb_11_ModRodLot104")).Habilitada = false;
    const bool habilitada = (c.ide.tpCTe == TpcteTipoCTe::tcNormal || c.ide.tpCTe == TpcteTipoCTe::tcCTeSimp) &&
                            c.ide.modal == TModal::mdRodoviario;
    if (!habilitada) return false;
    // A simplified document keeps its road data directly under infModal, the others under
    // infCTeNorm; what follows reads RNTRC, CIOT, lot and date through this one reference.
    const TRodo& rodo = Simplificado() ? c.infModal.rodo : c.infCTeNorm.rodo;
    const double W = LarguraBanda;
    QString titulo, lotacao, ciot = rodo.CIOT, previsao;
    bool comCIOT = true;
    // From 3.00 on there is no CIOT column, the lot text stays empty, neither lot band is enabled,
    // and the forecast date comes only from the delivery data in Compl.
    if (LeiauteDesde300(c)) {
        titulo = QStringLiteral("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO");
        comCIOT = false;
        ciot.clear();
        if (c.Compl.Entrega.comData.dProg.isValid()) previsao = FormatarData(c.Compl.Entrega.comData.dProg);
    } else {
        // Before 3.00 a full load changes the title and also enables exactly one vehicle band:
        // level 103 selects its own, and every other level uses the 104 one.
        if (rodo.lota == TpcteLotacao::ltSim) {
            titulo = QStringLiteral("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO - LOTAÇÃO");
            lotacao = QStringLiteral("SIM");
            Banda(FNivelLeiaute == 103 ? QStringLiteral("rlb_11_ModRodLot103") : QStringLiteral("rlb_11_ModRodLot104"))
                .Habilitada = true;
        } else {
            titulo = QStringLiteral("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO - CARGA FRACIONADA");
            lotacao = QStringLiteral("NÃO");
        }
        // The road group's own date has priority; the scheduled delivery date is the fallback, and
        // the box stays blank when neither is valid.
        if (rodo.dPrev.isValid()) previsao = FormatarData(rodo.dPrev);
        else if (c.Compl.Entrega.comData.dProg.isValid()) previsao = FormatarData(c.Compl.Entrega.comData.dProg);
    }
    FaixaTitulo(b, QStringLiteral("rllTituloLotacao"), titulo);
    // The boxes fill what is left between the 12 of the title and the 10 of the legal notice: a
    // band 44 high gives h = 22. This method does not change the height, so the band must come in
    // tall enough for Caixa.
    const double y = 12, h = b.Altura - 12 - 10;

    if (LeiauteDesde300(c) && c.ide.mod == 67) {
        // CT-e OS: fretamento, registro estadual, placa, RENAVAM e o CNPJ/CPF do proprietário
        const TRodoOS& os = c.infCTeNorm.rodoOS;
        const TPropOS& prop = os.veic.prop;
        // The owner counts as absent only when both of its registrations are empty. All three
        // values then come from the service data and the issuer; if even one registration is
        // filled, all three come from the owner, blanks included, so data of two parties is not
        // mixed.
        const bool semProprietario = prop.TAF.isEmpty() && prop.NroRegEstadual.isEmpty();
        const QString taf = semProprietario ? os.TAF : prop.TAF;
        const QString registro = semProprietario ? os.NroRegEstadual : prop.NroRegEstadual;
        const QString documento = semProprietario ? c.Emit.CNPJCPF : prop.CNPJCPF;
        // These boxes reuse the field names of the ordinary road layout, so here rllCIOT carries
        // the state registration, rllLotacao the plate and rllDtPrevEntrega the RENAVAM.
        Caixa(b, QStringLiteral("TERMO AUTORIZAÇÃO DE FRETAMENTO"), QStringLiteral("rllRntrcEmpresa"), taf, 0, y, 148, h);
        Caixa(b, QStringLiteral("Nº DE REGISTRO ESTADUAL"), QStringLiteral("rllCIOT"), registro, 148, y, 148, h);
        Caixa(b, QStringLiteral("PLACA DO VEÍCULO"), QStringLiteral("rllLotacao"), os.veic.placa, 296, y, 148, h);
        Caixa(b, QStringLiteral("RENAVAM DO VEÍCULO"), QStringLiteral("rllDtPrevEntrega"), os.veic.RENAVAM, 444, y, 148, h);
        Caixa(b, QStringLiteral("CNPJ/CPF"), QStringLiteral("rllCnpjProprietario"), documento, 592, y, W - 592, h);
    } else {
        // Four columns with CIOT, three without it. The running x places each box, and the last
        // one takes W - x so that the row ends exactly at the right edge.
        const double wCol = comCIOT ? W / 4 : W / 3;
        double x = 0;
        Caixa(b, QStringLiteral("RNTRC DA EMPRESA"), QStringLiteral("rllRntrcEmpresa"), rodo.RNTRC, x, y, wCol, h);
        x += wCol;
        if (comCIOT) {
            Caixa(b, QStringLiteral("CIOT"), QStringLiteral("rllCIOT"), ciot, x, y, wCol, h);
            x += wCol;
        }
        // Without CIOT this box is still drawn, but with neither legend nor value, which keeps an
        // empty middle column between RNTRC and the date.
        Caixa(b, comCIOT ? QStringLiteral("LOTAÇÃO") : QString(), QStringLiteral("rllLotacao"), lotacao, x, y, wCol, h);
        x += wCol;
        Caixa(b, QStringLiteral("DATA PREVISTA DE ENTREGA"), QStringLiteral("rllDtPrevEntrega"), previsao, x, y, W - x, h);
    }
    b.Retangulo(0, b.Altura - 10, W, 10, 0.5);
    b.Texto(QString(), 0, b.Altura - 9, W, 8,
        QStringLiteral("ESTE CONHECIMENTO DE TRANSPORTE ATENDE À LEGISLAÇÃO DE TRANSPORTE RODOVIÁRIO EM VIGOR"),
        Legenda(), TAlinhamento::Centro);
    return true;
}

// Serves both lot variants; comValePedagio adds the toll voucher columns on the right half. It
// does not test the document itself: rlb_10_ModRodFracionadoBeforePrint makes that choice when it
// enables one of the two bands.
bool TfrmDACTeRLRetrato::rlb_11_ModRodLotBeforePrint(TBandaDFe& b, bool comValePedagio)
{
    const TCTe& c = FDocumento;
    const TRodo& rodo = c.infCTeNorm.rodo;
    QStringList tipo, placa, uf, rntrc;
    for (int i = 0; i < rodo.veic.Count(); ++i) {
        const TVeicCollectionItem& v = rodo.veic[i];
        // Everything other than a trailer is printed as a traction vehicle.
        tipo << (v.tpVeic == TpcteTipoVeiculo::tvReboque ? QStringLiteral("Reboque") : QStringLiteral("Tração"));
        placa << v.placa;
        uf << v.UF;
        rntrc << v.prop.RNTRC;
    }
    QString lacres;
    // Each seal is followed by a slash, the last one included: A1 and B2 print as "A1/B2/".
    for (int i = 0; i < rodo.lacRodo.Count(); ++i) lacres += rodo.lacRodo[i].nLacre + QLatin1Char('/');
    const double W = LarguraBanda, meia = W / 2;
    double fundo = Colunas(b,
        {{QStringLiteral("TIPO"), QStringLiteral("rlmTipo"), 0, 90, tipo},
            {QStringLiteral("PLACA"), QStringLiteral("rlmPlaca"), 90, 90, placa},
            {QStringLiteral("UF"), QStringLiteral("rlmUF"), 180, 40, uf},
            {QStringLiteral("RNTRC"), QStringLiteral("rlmRNTRC"), 220, meia - 220, rntrc}},
        0);
    if (comValePedagio) {
        QStringList fornecedor, comprovante, responsavel;
        for (int i = 0; i < rodo.valePed.Count(); ++i) {
            const TValePedCollectionItem& v = rodo.valePed[i];
            fornecedor << FormatarCNPJouCPF(v.CNPJForn);
            comprovante << v.nCompra;
            responsavel << FormatarCNPJouCPF(v.CNPJPg);
        }
        const double wv = meia / 3;
        fundo = std::max(fundo, Colunas(b,
                                    {{QStringLiteral("CNPJ FORNECEDOR"), QStringLiteral("rlmCNPJForn"), meia, wv, fornecedor},
                                        {QStringLiteral("NÚMERO COMPROVANTE"), QStringLiteral("rlmNumCompra"), meia + wv,
                                            wv, comprovante},
                                        {QStringLiteral("CNPJ RESPONSÁVEL"), QStringLiteral("rlmCNPJPg"), meia + 2 * wv,
                                            W - meia - 2 * wv, responsavel}},
                                    0));
    }
    // The driver row starts below the longer of the two halves, but not above 60. Lists ending at
    // 75 put it at 77, and the band then needs at least 99, since the row is 22 high.
    const double yM = std::max(fundo + 2, 60.0);
    // Only the first driver is printed; with no driver on the list both fields stay blank.
    const QString motorista = rodo.moto.Count() > 0 ? rodo.moto[0].xNome : QString();
    const QString cpf = rodo.moto.Count() > 0 ? FormatarCPF(rodo.moto[0].CPF) : QString();
    Caixa(b, QStringLiteral("NOME DO MOTORISTA"), QStringLiteral("rllNomeMotorista"), motorista, 0, yM, meia * 0.6, 22);
    Caixa(b, QStringLiteral("CPF DO MOTORISTA"), QStringLiteral("rllCPFMotorista"), cpf, meia * 0.6, yM, meia * 0.4, 22);
    Caixa(b, QStringLiteral("IDENTIFICAÇÃO DOS LACRES EM TRANSITO"), QStringLiteral("rllLacres"), lacres, meia, yM,
        W - meia, 22);
    b.Altura = std::max(b.Altura, yM + 22);
    // The frame and the divider stop at yM because the three boxes of the driver row draw their
    // own borders.
    b.Retangulo(0, 0, W, yM, 0.5);
    b.Linha(meia, 0, meia, yM, 0.5);
    return true;
}

// ---------------------------------------------------------------------------
// Modal aéreo e fluxo da carga

bool TfrmDACTeRLRetrato::rlb_12_ModAereoBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    if (c.ide.tpCTe != TpcteTipoCTe::tcNormal || c.ide.modal != TModal::mdAereo) return false;
    const TAereo& a = c.infCTeNorm.aereo;
    const double W = LarguraBanda;
    FaixaTitulo(b, QString(), QStringLiteral("INFORMAÇÕES ESPECÍFICAS DO MODAL AÉREO"));
    // The grid is built on quarters of the width, with some halved for short values; the last box
    // of each row takes the remaining width. Three rows of 22 under the title of 12 give the fixed
    // height of 78 set at the end.
    const double q = W / 4;
    Caixa(b, QStringLiteral("CARACTERÍSTICAS ADICIONAIS DO SERVIÇO"), QStringLiteral("rllCaracAdServico"),
        c.Compl.xCaracSer, 0, 12, 2 * q, 22);
    Caixa(b, QStringLiteral("CARACTERÍSTICAS ADICIONAIS DO TRANSPORTE"), QStringLiteral("rllCaracAdTransporte"),
        c.Compl.xCaracAd, 2 * q, 12, W - 2 * q, 22);
    Caixa(b, QStringLiteral("NÚMERO OPERACIONAL"), QStringLiteral("rllAWB"), a.nOCA, 0, 34, q, 22);
    Caixa(b, QStringLiteral("CLASSE"), QStringLiteral("rllTrecho"), a.tarifa.CL, q, 34, q / 2, 22);
    Caixa(b, QStringLiteral("CÓDIGO DA TARIFA"), QStringLiteral("rllTarifaCodigo"), a.tarifa.cTar, q + q / 2, 34, q / 2, 22);
    Caixa(b, QStringLiteral("VALOR DA TARIFA"), QStringLiteral("rllTarifaValor"), Formata(a.tarifa.vTar, QStringLiteral(",0.00")),
        2 * q, 34, q, 22, TAlinhamento::Direita);
    Caixa(b, QStringLiteral("CONTA CORRENTE"), QStringLiteral("rllContaCorrente"), a.IdT, 3 * q, 34, W - 3 * q, 22);
    // Padded with zeros on the left to ten digits: 1234 prints as 0000001234, and a number of zero
    // prints as ten zeros rather than a blank.
    Caixa(b, QStringLiteral("MINUTA"), QStringLiteral("rllMinuta"), QString::number(a.nMinu).rightJustified(10, QLatin1Char('0')),
        0, 56, q, 22);
    Caixa(b, QStringLiteral("LOJA OU AGENTE EMISSOR"), QStringLiteral("rllLojaAgenteEmissor"), a.xLAgEmi, q, 56, q, 22);
    Caixa(b, QStringLiteral("RETIRA"), QStringLiteral("rllRetira"),
        c.ide.retira == TpcteRetira::rtSim ? QStringLiteral("SIM") : QStringLiteral("NÃO"), 2 * q, 56, q / 2, 22);
    Caixa(b, QStringLiteral("DADOS RELATIVOS À RETIRADA DA CARGA"), QStringLiteral("rllDadosRetira"), c.ide.xDetRetira,
        2 * q + q / 2, 56, W - 2 * q - q / 2, 22);
    b.Altura = 78;
    return true;
}

bool TfrmDACTeRLRetrato::rlb_Fluxo_CargaBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    // Unlike rlb_12_ModAereoBeforePrint, this does not look at the document type: layout, model 57
    // and the air modal are what count.
    if (!LeiauteDesde300(c) || c.ide.mod != 57 || c.ide.modal != TModal::mdAereo) return false;
    const TFluxo& f = c.Compl.fluxo;
    QStringList passagens;
    for (int i = 0; i < f.pass.Count(); ++i) passagens << f.pass[i].xPass;
    const double W = LarguraBanda, t = W / 3;
    FaixaTitulo(b, QString(), QStringLiteral("PREVISÃO DO FLUXO DA CARGA"));
    auto legenda = [&](double x, const QString& texto) {
        // This f is a local font that hides the cargo flow f of the enclosing method; each long
        // legend is shrunk on its own to fit a third of the width.
        TFonteRelatorio f = Legenda();
        TDFeReportFortes::AjustarTamanhoFonte(f, texto, t - 4, 3);
        b.Texto(QString(), x + 2, 13, t - 4, 8, texto, f);
    };
    legenda(0, QStringLiteral("SIGLA OU CÓDIGO INTERNO DA FILIAL/PORTO/ESTAÇÃO/AEROPORTO DE ORIGEM"));
    b.Texto(QStringLiteral("rllSiglaOrigem"), 2, 22, t - 4, 10, f.xOrig, Valor(7));
    legenda(t, QStringLiteral("SIGLA OU CÓDIGO INTERNO DA FILIAL/PORTO/ESTAÇÃO/AEROPORTO DE PASSAGEM"));
    // Passage points are the only part with several lines, one per point, so this memo alone
    // decides whether the band has to grow.
    const double fundo = b.Memo(QStringLiteral("rllSiglaPassagem"), t + 2, 22, t - 4, passagens.join(QLatin1Char('\n')), Valor(7));
    legenda(2 * t, QStringLiteral("SIGLA OU CÓDIGO INTERNO DA FILIAL/PORTO/ESTAÇÃO/AEROPORTO DE DESTINO"));
    b.Texto(QStringLiteral("rllSiglaDestino"), 2 * t + 2, 22, t - 4, 10, f.xDest, Valor(7));
    b.Altura = std::max(b.Altura, fundo + 4);
    b.Retangulo(0, 12, W, b.Altura - 12, 0.5);
    for (double x : {t, 2 * t}) b.Linha(x, 12, x, b.Altura, 0.5);
    return true;
}

// ---------------------------------------------------------------------------
// Modal aquaviário

bool TfrmDACTeRLRetrato::rlb_13_ModAquaviarioBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    if (c.ide.tpCTe != TpcteTipoCTe::tcNormal || c.ide.modal != TModal::mdAquaviario) return false;
    const TAquav& a = c.infCTeNorm.aquav;
    QStringList balsas;
    for (int i = 0; i < a.balsa.Count(); ++i) balsas << a.balsa[i].xBalsa;
    // The entry is picked by the numeric value of direc, so the order of these names has to match
    // the order of that enumeration.
    static const char* direcoes[] = {"NORTE", "LESTE", "SUL", "OESTE"};
    const double W = LarguraBanda, q = W / 4;
    FaixaTitulo(b, QString(), QStringLiteral("INFORMAÇÕES ESPECÍFICAS DO MODAL AQUAVIÁRIO"));
    Caixa(b, QStringLiteral("PORTO DE EMBARQUE"), QStringLiteral("rllPortoEmbarque"), a.prtEmb, 0, 12, 2 * q, 20);
    Caixa(b, QStringLiteral("PORTO DE DESTINO"), QStringLiteral("rllPortoDestino"), a.prtDest, 2 * q, 12, W - 2 * q, 20);
    Caixa(b, QStringLiteral("IDENTIFICAÇÃO DO NAVIO / REBOCADOR"), QStringLiteral("rllIndNavioRebocador"), a.xNavio, 0, 32,
        2 * q, 20);
    Caixa(b, QStringLiteral("VR DA B. DE CALC. AFRMM"), QStringLiteral("rllBCAFRMM"), Formata(a.vPrest, QStringLiteral(",0.00")),
        2 * q, 32, q, 20, TAlinhamento::Direita);
    Caixa(b, QStringLiteral("VLR DO AFRMM"), QStringLiteral("rllValorAFRMM"), Formata(a.vAFRMM, QStringLiteral(",0.00")), 3 * q,
        32, W - 3 * q, 20, TAlinhamento::Direita);
    // Barges are joined with a slash only between the names, so one barge prints without any
    // slash.
    Caixa(b, QStringLiteral("IDENTIFICAÇÃO DA(S) BALSA(S)"), QStringLiteral("rllIndBalsas"), balsas.join(QLatin1Char('/')), 0,
        52, 2 * q, 20);
    // Everything other than cabotage is printed as inland navigation.
    Caixa(b, QStringLiteral("TIPO DE NAVEGAÇÃO"), QStringLiteral("rllTipoNav"),
        a.tpNav == TTipoNavegacao::tnCabotagem ? QStringLiteral("CABOTAGEM") : QStringLiteral("INTERIOR"), 2 * q, 52, q, 20);
    Caixa(b, QStringLiteral("DIREÇÃO"), QStringLiteral("rllDirecao"), QString::fromLatin1(direcoes[int(a.direc) % 4]), 3 * q,
        52, W - 3 * q, 20);
    Caixa(b, QStringLiteral("IDENTIFICAÇÃO DOS CONTEINERS"), QStringLiteral("rlmIdContainers"), QString(), 0, 72, W, 20);
    // The title of 12 plus four rows of 20; nothing here varies in height, so long values do not
    // make the band grow.
    b.Altura = 92;
    return true;
}

// ---------------------------------------------------------------------------
// Produtos perigosos e veículos novos

bool TfrmDACTeRLRetrato::rlb_06_ProdutosPerigososBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    const TPeriCollection& peri = c.infCTeNorm.peri;
    if (peri.Count() == 0) return false;
    // The loop below fills these columns by position, so reordering them means changing the
    // indexes there as well. The last width is whatever the band has left after 620.
    std::vector<TColunaMemo> colunas = {
        {QStringLiteral("NRO. ONU"), QStringLiteral("rlmNumONU"), 0, 70, {}},
        {QStringLiteral("NOME APROPRIADO"), QStringLiteral("rlmNomeApropriado"), 70, 260, {}},
        {QStringLiteral("CLASSE/SUBCLASSE E RISCO SUBSIDIÁRIO"), QStringLiteral("rlmClasse"), 330, 190, {}},
        {QStringLiteral("GRUPO DE EMBALAGEM"), QStringLiteral("rlmGrupoEmbalagem"), 520, 100, {}},
        {QStringLiteral("QTDE TOTAL PRODUTO"), QStringLiteral("rlmQtdeProduto"), 620, LarguraBanda - 620, {}},
    };
    for (int i = 0; i < peri.Count(); ++i) {
        const TPeriCollectionItem& p = peri[i];
        colunas[0].linhas << p.nONU;
        colunas[1].linhas << p.xNomeAE;
        colunas[2].linhas << p.xClaRisco;
        colunas[3].linhas << p.grEmb;
        colunas[4].linhas << p.qTotProd;
    }
    FaixaTitulo(b, QString(), QStringLiteral("INFORMAÇÕES SOBRE OS PRODUTOS PERIGOSOS"));
    const double fundo = Colunas(b, colunas, 12);
    // The height is set outright, so the band shrinks or grows to fit the list; the frame and
    // dividers must therefore come after this line.
    b.Altura = fundo + 4;
    b.Retangulo(0, 12, LarguraBanda, b.Altura - 12, 0.5);
    // Starts at the second column because the frame already draws the left edge of the first. The
    // positions come from the column table itself, so the dividers follow any change in it.
    for (size_t i = 1; i < colunas.size(); ++i) b.Linha(colunas[i].x, 12, colunas[i].x, b.Altura, 0.5);
    return true;
}

// Built like the dangerous goods table, with one row per vehicle in parallel lists and the borders
// drawn after the height is known. It returns false, with nothing drawn, when the document lists
// no new vehicles.
bool TfrmDACTeRLRetrato::rlb_06_VeiculosNovosBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    const TVeicNovosCollection& veiculos = c.infCTeNorm.veicNovos;
    if (veiculos.Count() == 0) return false;
    std::vector<TColunaMemo> colunas = {
        {QStringLiteral("CHASSI"), QStringLiteral("rlmChassi"), 0, 170, {}},
        {QStringLiteral("COR"), QStringLiteral("rlmCor"), 170, 150, {}},
        {QStringLiteral("MARCA/MODELO"), QStringLiteral("rlmMarcaModelo"), 320, 190, {}},
        {QStringLiteral("VR. UNIT. DO VEÍCULO"), QStringLiteral("rlmVrUnitario"), 510, 116, {}},
        {QStringLiteral("FRETE UNITARIO"), QStringLiteral("rlmFreteUnitario"), 626, LarguraBanda - 626, {}},
    };
    for (int i = 0; i < veiculos.Count(); ++i) {
        const TVeicNovosCollectionItem& v = veiculos[i];
        colunas[0].linhas << v.chassi;
        // The separator is always added, so a colour code without a description prints as the code
        // followed by a dash.
        colunas[1].linhas << v.cCor + QStringLiteral(" - ") + v.xCor;
        colunas[2].linhas << v.cMod;
        colunas[3].linhas << DecimalComVirgula(v.vUnit);
        colunas[4].linhas << DecimalComVirgula(v.vFrete);
    }
    FaixaTitulo(b, QString(), QStringLiteral("INFORMAÇÕES SOBRE OS VEÍCULOS NOVOS TRANSPORTADOS"));
    const double fundo = Colunas(b, colunas, 12);
    b.Altura = fundo + 5;
    b.Retangulo(0, 12, LarguraBanda, b.Altura - 12, 0.5);
    for (size_t i = 1; i < colunas.size(); ++i) b.Linha(colunas[i].x, 12, colunas[i].x, b.Altura, 0.5);
    return true;
}

// ---------------------------------------------------------------------------
// Uso exclusivo do emissor e reservado ao fisco; linha do sistema

bool TfrmDACTeRLRetrato::rlb_16_DadosExcEmitenteBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    const QString quebra = FComponente.QuebradeLinha();
    QStringList emitente, fisco;
    // Line break tags are replaced here in each entry, while the configurable marker from
    // QuebradeLinha is handled later, once the entries have been joined into one text.
    for (int i = 0; i < c.Compl.ObsCont.Count(); ++i)
        emitente << TrocaQuebras(c.Compl.ObsCont[i].xCampo + QStringLiteral(": ") + c.Compl.ObsCont[i].xTexto);
    // The additional tax information, when there is any, goes ahead of the individual observations
    // in the tax authority's column.
    if (!c.imp.infAdFisco.isEmpty()) fisco << TrocaQuebras(c.imp.infAdFisco);
    for (int i = 0; i < c.Compl.ObsFisco.Count(); ++i)
        fisco << TrocaQuebras(c.Compl.ObsFisco[i].xCampo + QStringLiteral(": ") + c.Compl.ObsFisco[i].xTexto);
    const QString textoEmitente = TrocaQuebras(emitente.join(QLatin1Char('\n')), quebra);
    const QString textoFisco = TrocaQuebras(fisco.join(QLatin1Char('\n')), quebra);
    const double W = LarguraBanda, meia = W / 2;
    b.Texto(QString(), 2, 1, meia - 4, 9, QStringLiteral("USO EXCLUSIVO DO EMISSOR DO CT-E"), Valor(6, true));
    b.Texto(QString(), meia + 2, 1, meia - 4, 9, QStringLiteral("RESERVADO AO FISCO"), Valor(6, true));
    const double fundo = std::max(b.Memo(QStringLiteral("rlmObsExcEmitente"), 2, 11, meia - 4, textoEmitente, Fonte(kArial, 6)),
        b.Memo(QStringLiteral("rlmObsFisco"), meia + 2, 11, meia - 4, textoFisco, Fonte(kArial, 6)));
    // Only a band with some text may grow, and it does so to 20 below the longer column. With both
    // lists empty it keeps its current height, and the empty frame is still printed.
    if (!emitente.isEmpty() || !fisco.isEmpty()) b.Altura = std::max(b.Altura, fundo + 20);
    b.Retangulo(0, 0, W, b.Altura, 0.5);
    b.Linha(meia, 0, meia, b.Altura, 0.5);
    return true;
}

bool TfrmDACTeRLRetrato::rlb_17_SistemaBeforePrint(TBandaDFe& b)
{
    const TDoxCTeDACTeRL& d = FComponente;
    const double W = LarguraBanda;
    // Records whether either half received text; with no print time requested and a blank system
    // name the method returns false.
    bool algo = false;
    if (d.ImprimirHoraSaida) {
        QString texto = QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + FormatarDataHora(DataHoraDoDocumento(FDocumento, QDateTime::currentDateTime()));
        if (!d.Usuario().isEmpty()) texto += QStringLiteral(" - ") + d.Usuario();
        b.Texto(QStringLiteral("rlLabel15"), 0, 2, W / 2, 10, texto, Fonte(kArial, 6));
        algo = true;
    }
    // Trimming is used only for the test, so a name made of spaces counts as empty, while a real
    // name is printed exactly as given. It takes the right half, opposite the print time and user.
    if (!d.Sistema().trimmed().isEmpty()) {
        b.Texto(QStringLiteral("rllblSistema"), W / 2, 2, W / 2, 10, d.Sistema(), Fonte(kArial, 6, false, true),
            TAlinhamento::Direita);
        algo = true;
    }
    return algo;
}

} // namespace cte
