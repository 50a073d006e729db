/*
 * Lays out the portrait DAMDFE in bands drawn in pixels. Preparar first turns the manifest into
 * ready texts held in member fields, then builds the observations band, whose height must be known
 * before the first page opens. Two callbacks drive the pages: one draws the heading bands when a
 * page starts, the other puts the observations at the foot of page one when it ends. The document
 * list flows line by line in between, and the page totals are written in after the last page
 * closes. The band methods read the prepared fields, so they depend on that first step.
 */
#include "fiscal/printouts/DAMDFeRLRetrato.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "fiscal/printouts/DoxNFeDANFeClasses.h"
#include "platform/CodigoBarras.h"
#include "platform/DocumentosBR.h"

#include <QRegularExpression>

#include <algorithm>

namespace mdfe {

const QString TfrlDAMDFeRLRetrato::PortalConsulta = QStringLiteral("https://dfe-portal.svrs.rs.gov.br/MDFE/Consulta");

namespace {

// Fontes do desenho (Arial; a Liberation Sans tem as mesmas medidas).
const QString kArial = QStringLiteral("Arial");
TFonteRelatorio Legenda() { return Fonte(kArial, 5.5); }
TFonteRelatorio Dado(double tamanho = 7, bool negrito = true) { return Fonte(kArial, tamanho, negrito); }
// A relação dos documentos em letra de largura fixa: as colunas se alinham pelos brancos.
TFonteRelatorio FonteRelacao() { return Fonte(QStringLiteral("Courier New"), 6); }

const QColor kAzulCeu(0xA6, 0xCA, 0xF0);
const QColor kCaixaClara(0xF2, 0xF2, 0xF2);
const QColor kCinzaMensagem(0x80, 0x80, 0x80);

double LarguraBarrasPx(const QString& texto, double moduloMm)
{
    return MmParaPx(double(ModulosCode128(texto).size()) * moduloMm);
}

// Entrada da relação: o tipo em 14 posições e o valor.
QString Entrada(const QString& tipo, const QString& valor)
{
    // leftJustified pads but does not cut, so a type must stay under 14 characters to keep a gap:
    // "NF-e" gets 10 blanks and its value starts in column 15.
    return tipo.leftJustified(14, QLatin1Char(' ')) + valor;
}

// Caixa com a legenda em cima e o valor centrado.
void Caixa(TBandaDFe& b, const QString& legenda, const QString& nome, const QString& valor, double x, double y, double w,
    double h, QColor fundo = QColor(), const QString& nomeLegenda = QString())
{
    b.Retangulo(x, y, w, h, 0.5, fundo);
    b.Texto(nomeLegenda, x + 2, y + 1, w - 4, 9, legenda, Legenda());
    TFonteRelatorio f = Dado(8);
    TDFeReportFortes::AjustarTamanhoFonte(f, valor, w - 6, 4);
    b.Texto(nome, x + 2, y + 10, w - 4, h - 11, valor, f, TAlinhamento::Centro);
}

// Coluna de uma tabela de memos: título e as linhas abaixo; devolve o fundo.
double Coluna(TBandaDFe& b, const QString& titulo, const QString& nome, const QStringList& linhas, double x, double y,
    double w)
{
    b.Texto(QString(), x + 2, y, w - 4, 10, titulo, Legenda());
    const double fim = b.Memo(nome, x + 2, y + 10, w - 4, linhas.join(QLatin1Char('\n')), Dado(7, false));
    // An empty column still reports the bottom of its title: at y = 14 the result is at least 24,
    // so what is placed below cannot overlap the heading.
    return std::max(fim, y + 10);
}

} // namespace

QString FormatarPlaca(const QString& placa)
{
    const QString p = placa.trimmed().toUpper();
    // The fifth character tells the two plate patterns apart: ABC1234 has a digit there and
    // becomes ABC-1234, while ABC1D23 has a letter and stays whole, as does text of another
    // length.
    if (p.size() == 7 && p.at(4).isDigit()) return p.left(3) + QLatin1Char('-') + p.mid(3);
    return p;
}

TfrlDAMDFeRLRetrato::TfrlDAMDFeRLRetrato(TDoxMDFeDAMDFeClass& componente, TMDFe& mdfe) : TfrlDAMDFeRL(componente, mdfe)
{
}

void TfrlDAMDFeRLRetrato::Registrar(const TBandaDFe& banda, int pagina, double topo)
{
    // Copies the height as it is now, so a band has to be drawn and grown before it is registered.
    m_bandasImpressas.push_back({banda.Nome, pagina, topo, banda.Altura});
}

// Preparo do manifesto, uma vez antes das folhas.
void TfrlDAMDFeRLRetrato::RLMDFeBeforePrint()
{
    const TMDFe& m = FMDFe;
    const TDoxMDFeDAMDFeClass& d = FDAMDFe;
    Titulo = QStringLiteral("Manifesto Eletrônico de Documentos Fiscais - MDF-e");
    QRCodeVisivel = !m.infMDFeSupl.qrCodMDFe.trimmed().isEmpty();

    // emitente, linha a linha
    const TenderEmit& e = m.Emit.enderEmit;
    // Emptied first because lines are appended; preparing the same form twice would otherwise
    // repeat the address.
    DadosEmitente.clear();
    QString rua = e.xLgr;
    if (!e.xBairro.trimmed().isEmpty()) rua += QStringLiteral(", ") + e.xBairro;
    if (e.nro.trimmed() != QLatin1String("0")) rua += QStringLiteral(", ") + e.nro;
    DadosEmitente << rua;
    if (!e.xCpl.trimmed().isEmpty()) DadosEmitente << e.xCpl;
    DadosEmitente << e.xMun + QStringLiteral(" - ") + e.UF + QStringLiteral("   CEP: ") + FormatarCEP(e.CEP);
    // Counts digits alone, since punctuation would mislead: 000.000.000-00 has 14 characters but
    // 11 digits and is labelled CPF, while a CNPJ has 14 digits.
    const bool cnpj = SomenteDigitos(m.Emit.CNPJCPF).size() > 11;
    DadosEmitente << (cnpj ? QStringLiteral("CNPJ: ") : QStringLiteral("CPF: ")) + FormatarCNPJouCPF(m.Emit.CNPJCPF) +
                         QStringLiteral("   IE: ") + m.Emit.IE;
    DadosEmitente << QStringLiteral("TEL.: ") + FormatarFone(e.fone);
    QStringList contato;
    if (!d.Site().trimmed().isEmpty()) contato << d.Site().trimmed();
    if (!d.Email().trimmed().isEmpty()) contato << d.Email().trimmed();
    if (!contato.isEmpty()) DadosEmitente << contato.join(QStringLiteral("  "));

    // chave
    Chave = m.infMDFe.Id.mid(4, 44);
    // The cut above relies on the Id carrying a four-character prefix, as in "MDFe" followed by
    // the 44 characters of the key; the bar code and the printed key both come from this result.
    ChaveFormatada = FormatarChaveAcesso(Chave);

    // protocolo ou contingência
    Contingencia = false;
    auto linhaProtocolo = [&]() {
        QString p = m.procMDFe.nProt + QStringLiteral("   ");
        if (m.procMDFe.dhRecbto.isValid()) p += FormatarDataHora(DataHoraMDFe(m.procMDFe.dhRecbto, m.ide.cUF));
        return p;
    };
    // A protocol set on the component overrides the manifest's, but only for normal emission.
    // Under another emission type the manifest's own protocol is shown once it exists, and until
    // then the contingency notice takes its place.
    if (m.ide.tpEmis == TDoxTipoEmissao::teNormal) {
        Protocolo = !d.Protocolo.isEmpty() ? d.Protocolo : linhaProtocolo();
    } else if (!m.procMDFe.nProt.isEmpty()) {
        Protocolo = linhaProtocolo();
    } else {
        Contingencia = true;
        Protocolo = QStringLiteral("EMISSÃO EM CONTINGÊNCIA. Obrigatória a autorização em 168 horas após esta Emissão (") +
                    DataHoraMDFe(m.ide.dhEmi, m.ide.cUF).toString(QStringLiteral("dd/MM/yyyy hh:mm")) +
                    QLatin1Char(')');
    }

    // modal e totais
    switch (m.ide.modal) {
    case TModalMDFe::moRodoviario: Modal = QStringLiteral("MODAL RODOVIÁRIO DE CARGA"); break;
    case TModalMDFe::moAereo: Modal = QStringLiteral("MODAL AÉREO DE CARGA"); break;
    case TModalMDFe::moAquaviario: Modal = QStringLiteral("MODAL AQUAVIÁRIO DE CARGA"); break;
    case TModalMDFe::moFerroviario: Modal = QStringLiteral("MODAL FERROVIÁRIO DE CARGA"); break;
    }
    QtdeCTe = QString::number(m.tot.qCTe);
    // NF-e and MDF-e counts share one box, and MDF-e wins: with qMDFe = 3 and qNFe = 12 the box
    // reads 3 under "QTDE MDF-e".
    if (m.tot.qMDFe > 0) {
        LegendaQtdeNFeMDFe = QStringLiteral("QTDE MDF-e");
        QtdeNFeMDFe = QString::number(m.tot.qMDFe);
    } else {
        LegendaQtdeNFeMDFe = QStringLiteral("QTDE NF-e");
        QtdeNFeMDFe = QString::number(m.tot.qNFe);
    }
    // Only the label follows the unit; the amount is printed as stored, with no conversion, and a
    // unit other than uTON is labelled Kg.
    LegendaPeso = m.tot.cUnid == TUnidMed::uTON ? QStringLiteral("PESO TOTAL (Ton)") : QStringLiteral("PESO TOTAL (Kg)");
    PesoTotal = FormatarComMascara(m.tot.qCarga.ParaDouble(), QStringLiteral(",0.0000"));

    // observações e mensagens
    Observacao = m.infAdic.infCpl;
    Observacao.replace(QRegularExpression(QStringLiteral("&lt;BR&gt;"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("\r\n"));
    const QString quebra = d.QuebradeLinha();
    // QString::replace with an empty search text would insert the break around every character,
    // hence the guard. Either style of break left here is reduced to a plain newline in
    // rlb_6_ObservacaoBeforePrint.
    if (!quebra.isEmpty()) Observacao.replace(quebra, QStringLiteral("\r"));
    Msg1.clear();
    Msg2.clear();
    const int cStat = m.procMDFe.cStat;
    // Without a status the "not sent" notice stands alone: the test-environment warning and the
    // Cancelada and Encerrado flags are not looked at.
    if (cStat < 1) {
        Msg1 = QStringLiteral("MDF-E NÃO ENVIADO PARA SEFAZ");
    } else {
        // uma regra seguinte vale sobre a anterior
        if (m.ide.tpAmb == TDoxTipoAmbiente::taHomologacao) Msg1 = QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
        if (cStat == 101 || d.Cancelada) Msg2 = QStringLiteral("MDF-e CANCELADO");
        // With cStat 100 and both flags set, this line replaces CANCELADO with ENCERRADO; a status
        // outside 100, 101 and 110 ends up showing xMotivo, even when Cancelada is set.
        if (cStat == 100 && d.Encerrado) Msg2 = QStringLiteral("MDF-e ENCERRADO");
        if (cStat == 110) Msg2 = QStringLiteral("MDF-e DENEGADO");
        if (cStat != 100 && cStat != 101 && cStat != 110) Msg2 = m.procMDFe.xMotivo;
    }
}

QStringList TfrlDAMDFeRLRetrato::LinhasMunicipio(int indice) const
{
    const TMDFe& m = FMDFe;
    const TinfMunDescargaCollectionItem& mun = m.infDoc.infMunDescarga[indice];
    QStringList entradas;
    for (int i = 0; i < mun.infCTe.Count(); ++i)
        entradas << Entrada(QStringLiteral("CT-e"), FormatarChaveAcesso(mun.infCTe[i].chCTe));
    for (int i = 0; i < mun.infCT.Count(); ++i)
        entradas << Entrada(QStringLiteral("CT"), FormatarCNPJouCPF(m.Emit.CNPJCPF) + QStringLiteral(" - ") +
                                                     QString::number(mun.infCT[i].serie) + QLatin1Char('-') +
                                                     mun.infCT[i].nCT);
    for (int i = 0; i < mun.infNFe.Count(); ++i)
        entradas << Entrada(QStringLiteral("NF-e"), FormatarChaveAcesso(mun.infNFe[i].chNFe));
    for (int i = 0; i < mun.infNF.Count(); ++i)
        entradas << Entrada(QStringLiteral("NF"), FormatarCNPJouCPF(mun.infNF[i].CNPJ) + QStringLiteral(" - ") +
                                                     QString::number(mun.infNF[i].serie) + QLatin1Char('-') +
                                                     QString::number(mun.infNF[i].nNF));
    for (int i = 0; i < mun.infMDFeTransp.Count(); ++i)
        entradas << Entrada(QStringLiteral("MDF-e"), FormatarChaveAcesso(mun.infMDFeTransp[i].chMDFe));

    QStringList linhas;
    if (FDAMDFe.ExibirMunicipioDescarregamento)
        linhas << QStringLiteral("Município de Descarregamento: %1 ").arg(mun.xMunDescarga);
    // duas colunas: as entradas de ordem par à esquerda, as ímpares à direita
    for (qsizetype i = 0; i < entradas.size(); i += 2) {
        // An odd count leaves the last right half empty: 5 entries make 3 lines. Types are not
        // kept apart, so the last CT-e and the first NF-e can share a line.
        const QString direita = i + 1 < entradas.size() ? entradas[i + 1] : QString();
        linhas << entradas[i] + QStringLiteral("         ") + direita;
    }
    // The single blank separates one municipality from the next, and it means the result always
    // has at least one line.
    linhas << QStringLiteral(" ");
    return linhas;
}

// ---------------------------------------------------------------------------
// Bandas

void TfrlDAMDFeRLRetrato::rlb_1_DadosManifestoBeforePrint(TBandaDFe& b, int pagina)
{
    const TMDFe& m = FMDFe;
    TDoxMDFeDAMDFeClass& d = FDAMDFe;
    const double W = LarguraBanda;
    const double xT = 420;                     // quadro do DAMDFE
    // With no QR code the width is zero and the title spreads over the freed space, since wTitulo
    // is what remains after xT and wQR.
    const double wQR = QRCodeVisivel ? 122 : 0;
    const double topoCaixas = 132;

    // emitente e logotipo
    b.Retangulo(0, 0, xT, topoCaixas - 2, 0.5);
    QImage logo;
    const bool temLogo = TDFeReportFortes::CarregarLogo(logo, d.Logo());
    // With the expanded logo the frame holds just the picture; the name and DadosEmitente are not
    // written on this path.
    if (d.ExpandeLogoMarca()) {
        TImagemLogo caixa{3, 2, 163, 317};
        TDFeReportFortes::AjustarLogo(caixa, d.ExpandeLogoMarcaConfig());
        const TAjusteImagem ajuste = caixa.Esticar      ? TAjusteImagem::Esticar
                                     : caixa.Dimensionar ? TAjusteImagem::Proporcional
                                                         : TAjusteImagem::Centro;
        // Whatever the configuration asks for, the size is capped at 416 by 126 pixels to suit the
        // frame. Stretching was tested first above, so it prevails if both flags are set.
        if (temLogo)
            b.Imagem(QStringLiteral("rliLogo"), caixa.Esquerda, caixa.Topo, std::min(caixa.Largura, xT - 4),
                std::min(caixa.Altura, topoCaixas - 6), logo, ajuste);
    } else {
        double xDados = 4;
        if (temLogo) {
            b.Imagem(QStringLiteral("rliLogo"), 4, 4, 110, topoCaixas - 10, logo);
            xDados = 120;
        }
        // With the logo the text starts at 120 and has 296 pixels; without it, the text starts at
        // 4 and has 412.
        const double wDados = xT - xDados - 4;
        const double yDados = b.Memo(QStringLiteral("rlmEmitente"), xDados, 6, wDados, m.Emit.xNome, Dado(9)) + 4;
        b.Memo(QStringLiteral("rlmDadosEmitente"), xDados, yDados, wDados, DadosEmitente.join(QLatin1Char('\n')),
            Dado(7, false));
    }

    // título e QR code
    const double wTitulo = W - xT - wQR;
    b.Retangulo(xT, 0, W - xT, topoCaixas - 2, 0.5);
    b.Texto(QStringLiteral("rlLabel17"), xT + 4, 30, wTitulo - 8, 22, QStringLiteral("DAMDFE"), Dado(16),
        TAlinhamento::Centro);
    b.Memo(QStringLiteral("RLMemo1"), xT + 8, 58, wTitulo - 16,
        QStringLiteral("Documento Auxiliar de Manifesto Eletrônico de Documentos Fiscais"), Dado(6, false),
        TAlinhamento::Centro);
    if (QRCodeVisivel)
        b.QRCode(QStringLiteral("imgQRCode"), W - wQR + 2, 4, wQR - 6, wQR - 6, m.infMDFeSupl.qrCodMDFe.trimmed());

    // caixas de identificação
    struct TCelula {
        const char* legenda;
        QString nome;
        QString valor;
        double largura;
    };
    // The widths add up to 742 pixels and the boxes are laid side by side, so widening one means
    // taking from another to keep the row's length. The name RLSystemInfo1 is also the key by
    // which Preparar finds the page number to rewrite.
    const std::vector<TCelula> celulas = {
        {"MODELO", QStringLiteral("rllModelo"), m.ide.mod, 70},
        {"SÉRIE", QStringLiteral("rllSerie"), QString::number(m.ide.serie).rightJustified(3, QLatin1Char('0')), 70},
        {"NÚMERO", QStringLiteral("rllNumMDFe"), NumeroMDFeFormatado(m.ide.nMDF), 110},
        // o total de folhas entra depois de montadas todas
        {"FOLHA", QStringLiteral("RLSystemInfo1"), QString::number(pagina), 70},
        {"DATA E HORA DE EMISSÃO", QStringLiteral("rllEmissao"), FormatarDataHora(DataHoraMDFe(m.ide.dhEmi, m.ide.cUF)),
            212},
        {"UF Carrega", QStringLiteral("rllUFCarrega"), m.ide.UFIni, 105},
        {"UF Descar.", QStringLiteral("rllUFDescarrega"), m.ide.UFFim, 105},
    };
    double x = 0;
    for (const TCelula& c : celulas) {
        Caixa(b, QString::fromUtf8(c.legenda), c.nome, c.valor, x, topoCaixas, c.largura, b.Altura - topoCaixas - 2,
            kAzulCeu);
        x += c.largura;
    }
}

void TfrlDAMDFeRLRetrato::rlb_2BeforePrint(TBandaDFe& b)
{
    const double W = LarguraBanda;
    const double wEsq = 370;
    b.Texto(QStringLiteral("rllModal"), 0, 0, W, 16, Modal, Dado(10), TAlinhamento::Centro);

    // totais
    const double wCaixa = wEsq / 3;
    Caixa(b, QStringLiteral("QTDE CT-e"), QStringLiteral("rllqCTe"), QtdeCTe, 0, 18, wCaixa, 32, kCaixaClara);
    Caixa(b, LegendaQtdeNFeMDFe, QStringLiteral("rllqNFeMDFe"), QtdeNFeMDFe, wCaixa, 18, wCaixa, 32, kCaixaClara,
        QStringLiteral("lblQTDENFeMDFe"));
    Caixa(b, LegendaPeso, QStringLiteral("rllPesoTotal"), PesoTotal, 2 * wCaixa, 18, wEsq - 2 * wCaixa, 32, kCaixaClara,
        QStringLiteral("rlLabel12"));

    // protocolo (ou o aviso da contingência, em preto)
    b.Retangulo(0, 52, wEsq, 52, 0.5);
    b.Texto(QString(), 2, 53, wEsq - 4, 9, QStringLiteral("Protocolo de autorização de uso"), Legenda());
    if (Contingencia) {
        b.Retangulo(2, 62, wEsq - 4, 40, 0, Qt::black);
        b.Memo(QStringLiteral("rllProtocolo"), 4, 64, wEsq - 8, Protocolo, Dado(8), TAlinhamento::Centro, Qt::white);
    } else {
        b.Memo(QStringLiteral("rllProtocolo"), 4, 68, wEsq - 8, Protocolo, Dado(8), TAlinhamento::Centro);
    }

    // controle do fisco: código de barras e chave
    const double xD = wEsq + 4;
    const double wD = W - xD;
    b.Retangulo(xD, 18, wD, 86, 0.5);
    b.Texto(QString(), xD + 2, 19, wD - 4, 9, QStringLiteral("Controle do Fisco"), Legenda());
    const double wBarras = wD - 10;
    // A 44-digit key in Code 128 set C takes 277 modules: start 11, 22 pairs of digits at 11 each,
    // check 11 and stop 13. The module is the largest that fits the box, up to 0.33 mm.
    const double moduloMm = std::min(0.33, PxParaMm(wBarras) / 277.0);
    // Half of the unused width goes before the bars. If the key encodes to more modules than fit,
    // the slack would be negative; the floor at zero keeps the left edge inside the box.
    const double folga = std::max(0.0, (wBarras - LarguraBarrasPx(Chave, moduloMm)) / 2);
    b.CodigoBarras(QStringLiteral("RLBarcode1"), xD + 5 + folga, 29, wBarras - folga, 40, Chave, moduloMm);
    b.Texto(QString(), xD + 2, 72, wD - 4, 9, QStringLiteral("Chave de acesso"), Legenda());
    TFonteRelatorio fChave = Dado(9);
    TDFeReportFortes::AjustarTamanhoFonte(fChave, ChaveFormatada, wD - 8, 5);
    b.Texto(QStringLiteral("rllChave"), xD + 2, 82, wD - 4, 18, ChaveFormatada, fChave, TAlinhamento::Centro);

    // portal de consulta
    b.Texto(QString(), 0, 108, 80, 14, QStringLiteral("Consulte em:"), Dado(7));
    b.Texto(QStringLiteral("RLLabel23"), 80, 108, W - 80, 14, PortalConsulta, Dado(7, false));
}

void TfrlDAMDFeRLRetrato::rlb_2_RodoBeforePrint(TBandaDFe& b)
{
    const TMDFe& m = FMDFe;
    const Trodo& r = m.rodo;
    const double W = LarguraBanda;
    const double wEsq = 370;

    // veículos: tração e reboques
    QStringList placas, rntrc;
    // The vehicle's own RNTRC comes first; if it is blank, the general one is used, which sits in
    // infANTT from layout version 3.0 on and directly in rodo before that.
    auto rntrcDoVeiculo = [&](const Tprop& prop) {
        if (!prop.RNTRC.trimmed().isEmpty()) return prop.RNTRC;
        return m.infMDFe.versao >= 3.0 ? r.infANTT.RNTRC : r.RNTRC;
    };
    // Plates and registrations are separate columns whose rows match only by position, so the two
    // lists must grow together, even when a value is blank. The CPF and name lists below follow
    // the same rule.
    placas << FormatarPlaca(r.veicTracao.placa) + QStringLiteral(" - ") + r.veicTracao.UF;
    rntrc << rntrcDoVeiculo(r.veicTracao.prop);
    for (int i = 0; i < r.veicReboque.Count(); ++i) {
        placas << FormatarPlaca(r.veicReboque[i].placa) + QStringLiteral(" - ") + r.veicReboque[i].UF;
        rntrc << rntrcDoVeiculo(r.veicReboque[i].prop);
    }
    // condutores
    QStringList cpfs, nomes;
    for (int i = 0; i < r.veicTracao.condutor.Count(); ++i) {
        cpfs << FormatarCPF(r.veicTracao.condutor[i].CPF);
        nomes << r.veicTracao.condutor[i].xNome;
    }
    // vale-pedágio: o do leiaute antigo quando tem, senão o da ANTT
    const TdispCollection& disp = r.valePed.disp.Count() > 0 ? r.valePed.disp : r.infANTT.valePed.disp;
    QStringList respCNPJ, fornCNPJ, comprovantes;
    for (int i = 0; i < disp.Count(); ++i) {
        respCNPJ << FormatarCNPJouCPF(disp[i].CNPJPg);
        fornCNPJ << FormatarCNPJ(disp[i].CNPJForn);
        comprovantes << disp[i].nCompra;
    }
    // seguro
    QString responsavel;
    QStringList seguradoras, apolices;
    if (m.seg.Count() > 0) responsavel = RspSegMDFeToDescStr(m.seg[0].respSeg);
    for (int i = 0; i < m.seg.Count(); ++i) {
        seguradoras << m.seg[i].xSeg;
        apolices << m.seg[i].nApol;
    }

    // lado esquerdo: veículo e condutor
    b.Texto(QString(), 2, 2, wEsq - 4, 11, QStringLiteral("Veículo"), Dado(8));
    double fimVeiculo = Coluna(b, QStringLiteral("Placa"), QStringLiteral("rlmPlaca"), placas, 0, 14, 150);
    fimVeiculo = std::max(fimVeiculo, Coluna(b, QStringLiteral("RNTRC"), QStringLiteral("rlmRNTRC"), rntrc, 150, 14,
                                          wEsq - 150));
    // The driver block starts at 80 or further down: a vehicle block ending at 40 leaves it at 80,
    // one ending at 95 pushes it to 101. The right side applies the same rule on its own, so the
    // two dividing lines may differ in height.
    const double yCondutor = std::max(fimVeiculo + 6, 80.0);
    b.Linha(0, yCondutor - 2, wEsq, yCondutor - 2, 0.5);
    b.Texto(QString(), 2, yCondutor, wEsq - 4, 11, QStringLiteral("Condutor"), Dado(8));
    double fimEsq = Coluna(b, QStringLiteral("CPF"), QStringLiteral("rlmCPF"), cpfs, 0, yCondutor + 12, 110);
    fimEsq = std::max(fimEsq, Coluna(b, QStringLiteral("Nome"), QStringLiteral("rlmCondutor"), nomes, 110,
                                  yCondutor + 12, wEsq - 110));

    // lado direito: vale-pedágio e seguro
    const double xD = wEsq + 4;
    const double wD = W - xD;
    b.Texto(QString(), xD + 2, 2, wD - 4, 11, QStringLiteral("Vale Pedágio"), Dado(8));
    const double wC = wD / 3;
    double fimVale = Coluna(b, QStringLiteral("Responsável CNPJ"), QStringLiteral("rlmRespCNPJ"), respCNPJ, xD, 14, wC);
    fimVale = std::max(fimVale, Coluna(b, QStringLiteral("Fornecedor CNPJ"), QStringLiteral("rlmFornCNPJ"), fornCNPJ,
                                    xD + wC, 14, wC));
    fimVale = std::max(fimVale, Coluna(b, QStringLiteral("N. Comprovante"), QStringLiteral("rlmNumComprovante"),
                                    comprovantes, xD + 2 * wC, 14, wD - 2 * wC));
    const double ySeguro = std::max(fimVale + 6, 80.0);
    b.Linha(xD, ySeguro - 2, W, ySeguro - 2, 0.5);
    b.Texto(QString(), xD + 2, ySeguro, 150, 11, QStringLiteral("Responsável pelo Seguro - "), Dado(8));
    b.Texto(QStringLiteral("rlmRespSeguro"), xD + 152, ySeguro, wD - 154, 11, responsavel, Dado(8, false));
    double fimDir = Coluna(b, QStringLiteral("Nome da Seguradora"), QStringLiteral("rlmRespSeguradora"), seguradoras, xD,
        ySeguro + 12, wD / 2);
    fimDir = std::max(fimDir, Coluna(b, QStringLiteral("Número da Apólice"), QStringLiteral("rlmRespApolice"), apolices,
                                  xD + wD / 2, ySeguro + 12, wD / 2));

    // The taller side sets the height, and growth comes before the two frames because they are
    // drawn to b.Altura; framed earlier, they would stop short of long lists.
    b.Cresce(std::max(fimEsq, fimDir) + 4);
    b.Retangulo(0, 0, wEsq, b.Altura - 2, 0.5);
    b.Retangulo(xD, 0, wD, b.Altura - 2, 0.5);
}

void TfrlDAMDFeRLRetrato::rlb_4_AquavBeforePrint(TBandaDFe& b)
{
    const Taquav& a = FMDFe.aquav;
    const double W = LarguraBanda;
    b.Texto(QString(), 2, 2, 150, 10, QStringLiteral("Código da Embarcação"), Legenda());
    b.Texto(QStringLiteral("rllCodEmbar"), 2, 12, 150, 12, a.cEmbar, Dado(8, false));
    b.Texto(QString(), 160, 2, W - 162, 10, QStringLiteral("Nome da Embarcação"), Legenda());
    b.Texto(QStringLiteral("rllNomeEmbar"), 160, 12, W - 162, 12, a.xEmbar, Dado(8, false));
    QStringList codCarreg, nomeCarreg, codDescarreg, nomeDescarreg;
    for (int i = 0; i < a.infTermCarreg.Count(); ++i) {
        codCarreg << a.infTermCarreg[i].cTermCarreg;
        nomeCarreg << a.infTermCarreg[i].xTermCarreg;
    }
    for (int i = 0; i < a.infTermDescarreg.Count(); ++i) {
        codDescarreg << a.infTermDescarreg[i].cTermDescarreg;
        nomeDescarreg << a.infTermDescarreg[i].xTermDescarreg;
    }
    const double meia = W / 2;
    // Codes and names sit in adjacent columns, loading on the left half and unloading on the
    // right; the longest of the four fixes the height of the band.
    double fim = Coluna(b, QStringLiteral("Código"), QStringLiteral("rlmCodCarreg"), codCarreg, 0, 30, 80);
    fim = std::max(fim, Coluna(b, QStringLiteral("Nome do Terminal de Carregamento"), QStringLiteral("rlmNomeCarreg"),
                            nomeCarreg, 80, 30, meia - 80));
    fim = std::max(fim, Coluna(b, QStringLiteral("Código"), QStringLiteral("rlmCodDescarreg"), codDescarreg, meia, 30, 80));
    fim = std::max(fim, Coluna(b, QStringLiteral("Nome do Terminal de Descarregamento"),
                            QStringLiteral("rlmNomeDescarreg"), nomeDescarreg, meia + 80, 30, meia - 80));
    b.Cresce(fim + 4);
    b.Retangulo(0, 0, W, b.Altura - 2, 0.5);
}

void TfrlDAMDFeRLRetrato::rlb_7_Documentos_TitulosBeforePrint(TBandaDFe& b)
{
    const double W = LarguraBanda;
    b.Retangulo(0, 0, W, b.Altura - 2, 0.5);
    b.Texto(QString(), 0, 4, W, 14, QStringLiteral("Relação dos Documentos Fiscais Eletrônicos"), Dado(9),
        TAlinhamento::Centro);
    const double meia = W / 2;
    for (int lado = 0; lado < 2; ++lado) {
        const double x = lado * meia + 2;
        b.Texto(QString(), x, 26, 60, 12, lado == 0 ? QStringLiteral("Tp. Doc.") : QStringLiteral("Tp Doc."), Dado(7));
        b.Texto(QString(), x + 60, 26, 140, 12, QStringLiteral("CNPJ/CPF Emitente"), Dado(7));
        b.Texto(QString(), x + 200, 26, meia - 204, 12, QStringLiteral("Série/Nro. Documento"), Dado(7));
    }
}

void TfrlDAMDFeRLRetrato::rlb_6_ObservacaoBeforePrint(TBandaDFe& b)
{
    const double W = LarguraBanda;
    TDoxMDFeDAMDFeClass& d = FDAMDFe;
    b.Texto(QString(), 2, 2, W - 4, 11, QStringLiteral("Observação"), Dado(8));
    QString obs = Observacao;
    // The pair goes first: replacing lone carriage returns before it would turn each CR LF into
    // two newlines and double the spacing.
    obs.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    obs.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // From here y tracks the bottom of what is drawn, with 16 as the least value for a short or
    // empty text, and each message that exists pushes it down.
    double y = std::max(16.0, b.Memo(QStringLiteral("rlmObservacao"), 4, 14, W - 8, obs, Dado(7, false)));
    y += 4;
    if (!Msg1.isEmpty())
        y = b.Memo(QStringLiteral("rllMsg1"), 0, y, W, Msg1, Dado(14), TAlinhamento::Centro, kCinzaMensagem);
    if (!Msg2.isEmpty())
        y = b.Memo(QStringLiteral("rllMsg2"), 0, y, W, Msg2, Dado(14), TAlinhamento::Centro, kCinzaMensagem);
    // data da impressão e crédito no pé da banda
    const double yPe = std::max(y + 4, b.Altura - 14);
    // A hora da impressão no fuso do estado do emitente, como as do documento.
    QString impressao = QStringLiteral("DATA / HORA DA IMPRESSÃO: ") +
                        DataHoraMDFe(QDateTime::currentDateTime(), FMDFe.ide.cUF)
                            .toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (!d.Usuario().isEmpty()) impressao += QStringLiteral(" - ") + d.Usuario();
    b.Texto(QStringLiteral("rllDataHoraImpressao"), 2, yPe, W / 2 - 4, 12, impressao, Dado(6, false));
    b.Texto(QStringLiteral("rllSistema"), W / 2, yPe, W / 2 - 2, 12, d.Sistema(), Dado(6, false), TAlinhamento::Direita);
    // The footer sits 14 above the bottom, or lower when the text needs it. In the 152-pixel band,
    // y = 100 puts it at 138 and asks for 150; y = 200 puts it at 204 and asks for 216.
    b.Cresce(yPe + 12);
    b.Retangulo(0, 0, W, b.Altura, 0.5);
}

// ---------------------------------------------------------------------------
// Folhas

TRelatorioPreparado TfrlDAMDFeRLRetrato::Preparar()
{
    m_bandasImpressas.clear();
    // Has to run before any band method, as these draw from the fields it fills.
    RLMDFeBeforePrint();
    TDoxMDFeDAMDFeClass& d = FDAMDFe;
    const TMDFe& m = FMDFe;
    const double W = LarguraBanda;
    const bool relacao = d.ImprimeDadosExtras.Contem(TDadosExtrasMDFe::deRelacaoDFe);

    TPaginasDFe pg(210, 297, d.MargemEsquerda(), d.MargemDireita(), d.MargemSuperior(), d.MargemInferior());
    // as observações vão no pé da primeira folha
    TBandaDFe observacao(QStringLiteral("rlb_6_Observacao"), W, 152);
    rlb_6_ObservacaoBeforePrint(observacao);
    // Keeps room at the foot of page one while the list is filled in. It needs the final height,
    // which is known only after the band has been drawn and grown.
    pg.ReservaRodape = observacao.Altura;

    pg.AoIniciarPagina = [&](TPaginasDFe& p) {
        const int pagina = p.PaginaAtual();
        // The observations go on the first page alone, so later pages give the reserved space back
        // to the list.
        if (pagina > 1) p.ReservaRodape = 0;
        auto poe = [&](TBandaDFe& banda) {
            const double y = p.Cursor();
            p.AdicionaEm(banda, y);
            Registrar(banda, pagina, y);
        };
        TBandaDFe cabecalho(QStringLiteral("rlb_1_DadosManifesto"), W, 187);
        rlb_1_DadosManifestoBeforePrint(cabecalho, pagina);
        poe(cabecalho);
        // totais, chave, protocolo e dados do rodoviário só na primeira folha
        if (pagina == 1) {
            TBandaDFe totais(QStringLiteral("rlb_2"), W, 128);
            rlb_2BeforePrint(totais);
            poe(totais);
            if (m.ide.modal == TModalMDFe::moRodoviario) {
                TBandaDFe rodo(QStringLiteral("rlb_2_Rodo"), W, 208);
                rlb_2_RodoBeforePrint(rodo);
                poe(rodo);
            }
        }
        // Unlike the road band, this one is repeated on every page of the manifest.
        if (m.ide.modal == TModalMDFe::moAquaviario) {
            TBandaDFe aquav(QStringLiteral("rlb_4_Aquav"), W, 121);
            rlb_4_AquavBeforePrint(aquav);
            poe(aquav);
        }
        if (relacao) {
            TBandaDFe titulos(QStringLiteral("rlb_7_Documentos_Titulos"), W, 46);
            rlb_7_Documentos_TitulosBeforePrint(titulos);
            poe(titulos);
        }
    };
    pg.AoTerminarPagina = [&](TPaginasDFe& p, int pagina) {
        if (pagina != 1) return;
        const double cursor = p.Cursor();
        // At the foot of the usable height, or right below the content when that already reaches
        // further: with 1000 usable and a height of 152, a cursor at 500 gives 848 and one at 900
        // gives 900.
        const double topo = std::max(cursor, p.AlturaUtil() - observacao.Altura);
        p.AdicionaEm(observacao, topo);
        Registrar(observacao, pagina, topo);
        // The foot band must not count as progress of the page's content, so the cursor returns to
        // where that ended.
        p.DefineCursor(cursor);
    };
    // Both callbacks must be assigned by now, because opening the page draws its headings through
    // them. They hold references to local variables, so the pages also have to be finished before
    // this method returns.
    pg.NovaPagina();

    // relação dos documentos: uma banda por linha, para quebrar a folha entre linhas
    if (relacao) {
        for (int i = 0; i < m.infDoc.infMunDescarga.Count(); ++i) {
            const QStringList linhas = LinhasMunicipio(i);
            for (qsizetype l = 0; l < linhas.size(); ++l) {
                const bool municipio = l == 0 && d.ExibirMunicipioDescarregamento;
                TBandaDFe linha(QStringLiteral("rlbItens"), W);
                linha.Memo(municipio ? QStringLiteral("rlbMunicipio") : QStringLiteral("rlmChave1"), 2, 0, W - 4,
                    linhas[l], municipio ? Dado(7) : FonteRelacao());
                // The band starts without a height. One text line is the least it may take, which
                // keeps the blank separator from collapsing.
                linha.Cresce(AlturaTextoPx(QStringLiteral("Xg"), FonteRelacao(), W));
                pg.Adiciona(linha);
                // Page and cursor are read after Adiciona, which may have moved to a new page; the
                // top is then the cursor less the band's height.
                Registrar(linha, pg.PaginaAtual(), pg.Cursor() - linha.Altura);
            }
        }
    }

    TRelatorioPreparado r = pg.Finaliza(Titulo);
    // FOLHA "0#/0#": a folha e o total de folhas deste manifesto
    const QString total = QString::number(r.Paginas.size()).rightJustified(2, QLatin1Char('0'));
    // The total exists only now, so the page box is rewritten by name: page 2 of 3 reads 02/03.
    // Padding does not cut, so page 100 keeps its three digits.
    for (size_t n = 0; n < r.Paginas.size(); ++n)
        for (TItemPreparado& i : r.Paginas[n].Itens)
            if (i.Objeto.Nome == QLatin1String("RLSystemInfo1"))
                i.Texto = QString::number(n + 1).rightJustified(2, QLatin1Char('0')) + QLatin1Char('/') + total;
    return r;
}

} // namespace mdfe
