// DACTE em A4 retrato: as bandas do corpo da primeira página (partes, carga,
// valores e impostos), a lista dos documentos transportados, que continua
// nas páginas seguintes, e as observações com o carimbo do documento.
#include "fiscal/printouts/DACTeRLRetrato.h"

#include "fiscal/cte/pcteCTe.h"
#include "fiscal/engine/DoxDFeReport.h"
#include "fiscal/engine/pcnConversao.h"
#include "fiscal/printouts/DoxNFeDANFCeFortes.h"
#include "platform/DocumentosBR.h"

#include <QRegularExpression>

#include <algorithm>

namespace cte {

namespace {

const QString kArial = QStringLiteral("Arial");
TFonteRelatorio Legenda() { return Fonte(kArial, 5.5); }
TFonteRelatorio Valor(double tamanho = 7, bool negrito = false) { return Fonte(kArial, tamanho, negrito); }

// Máscaras dos valores do DACTE.
const QString M0 = QStringLiteral("#,##0.00");
const QString M2 = QStringLiteral("###,###,##0.00");
const QString M3 = QStringLiteral("#,###,###,##0.00");
const QString M4 = QStringLiteral("#,###,###,###,##0.00");
const QString M5 = QStringLiteral("###,###,###,###,##0.00");
// The one mask here with four decimals. The cargo quantities use it, while money, tax bases and
// rates go through the two-decimal masks above.
const QString M7 = QStringLiteral(",0.0000");

// The value leaves Currency for double only here, at the moment of printing, so sums and
// conversions should be done in Currency before the call, as the tonne conversion in the cargo
// band does.
QString Formata(const Currency& valor, const QString& mascara)
{
    return FormatarComMascara(valor.ParaDouble(), mascara);
}

bool LeiauteDesde300(const TCTe& c)
{
    // The margin below 3 lets a version read as 3.00 pass even if its floating-point value falls
    // slightly short, while 2.00 still counts as the older layout.
    return c.infCTe.versao >= 2.999;
}

// Uma parte do transporte, como o DACTE a mostra.
struct TParteDACTe {
    // The texts are held by value, but the address below is only pointed to, so a part must not
    // outlive the document it was built from.
    QString xNome, CNPJCPF, IE, fone;
    // Not owned. It is null only in a part that was not built by Parte, which always fills it; the
    // tomador block relies on this and dereferences it without a test.
    const TEndereco* ender = nullptr;
};

// Stores the address of e, not a copy. Pass a field of the document, never a temporary, or the
// pointer dangles as soon as the call ends.
TParteDACTe Parte(const QString& nome, const QString& doc, const QString& ie, const QString& fone, const TEndereco& e)
{
    return {nome, doc, ie, fone, &e};
}

// "<BR>" (em qualquer caixa, também escapado) e a marca de quebra viram quebras de linha.
QString TrocaQuebras(QString texto, const QString& marca = QString())
{
    // Static, so the expression is compiled once and not at each call.
    static const QRegularExpression br(QStringLiteral("&lt;BR&gt;|<BR>"), QRegularExpression::CaseInsensitiveOption);
    texto.replace(br, QStringLiteral("\n"));
    // An empty mark has to be skipped: QString::replace with an empty search text would insert a
    // line break around every character.
    if (!marca.isEmpty()) texto.replace(marca, QStringLiteral("\n"));
    return texto;
}

// Caixa com legenda em cima e o valor numa linha.
void Caixa(TBandaDFe& b, const QString& legenda, const QString& nome, const QString& valor, double x, double y,
    double w, double h, TAlinhamento alinhamento = TAlinhamento::Esquerda)
{
    // The caption takes the top 8 pixels and the value gets the height minus 10, so h must be well
    // above 10. With the usual 22 the value has 12 pixels.
    b.Retangulo(x, y, w, h, 0.5);
    b.Texto(QString(), x + 2, y + 1, w - 4, 8, legenda, Legenda());
    b.Texto(nome, x + 2, y + 9, w - 4, h - 10, valor, Valor(7), alinhamento);
}

} // namespace

bool TfrmDACTeRLRetrato::Simplificado() const
{
    // The whole class branches on this test: it decides where cargo, totals and tomador are read
    // from and which blocks are left out.
    const TpcteTipoCTe t = FDocumento.ide.tpCTe;
    return t == TpcteTipoCTe::tcCTeSimp || t == TpcteTipoCTe::tcSubstCTeSimpl;
}

bool TfrmDACTeRLRetrato::ContinuaNaProximaPagina(int /*pagina*/)
{
    // The page number is not needed: the answer comes from the cursor that
    // rlb_07_HeaderItensBeforePrint advances. The band must be enabled, have height and have
    // started its list, because otherwise nothing would move the cursor and the answer would stay
    // true for a non-empty table.
    const TBandaDACTe& lista = Banda(QStringLiteral("rlb_07_HeaderItens"));
    return lista.Habilitada && lista.Altura > 0 && FListaIniciada &&
           FLinhaDocumentos < int(FTabelaDocumentos.size());
}

// ---------------------------------------------------------------------------
// Partes do transporte

bool TfrmDACTeRLRetrato::rlb_03_DadosDACTeBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    // The exact opposite of the test in tomadorMod67, so for a given document just one of the two
    // blocks is drawn. Change both conditions together.
    if (c.ide.mod == 67 || Simplificado()) return false;
    const double W = LarguraBanda;
    const double meia = W / 2;

    // The CFOP is padded to four digits, so an unset 0 prints as 0000. Padding never cuts, so
    // longer numbers such as the municipality codes below come out whole.
    Caixa(b, QStringLiteral("CFOP - NATUREZA DA OPERAÇÃO"), QStringLiteral("rllNatOperacao"),
        QString::number(c.ide.CFOP).rightJustified(4, QLatin1Char('0')) + QStringLiteral(" - ") + c.ide.natOp, 0, 0,
        W, 22);
    Caixa(b, QStringLiteral("INÍCIO DA PRESTAÇÃO"), QStringLiteral("rllOrigPrestacao"),
        c.ide.xMunIni + QStringLiteral(" - ") + c.ide.UFIni + QStringLiteral(" - ") +
            QString::number(c.ide.cMunIni).rightJustified(3, QLatin1Char('0')),
        0, 22, meia, 22);
    Caixa(b, QStringLiteral("TÉRMINO DA PRESTAÇÃO"), QStringLiteral("rllDestPrestacao"),
        c.ide.xMunFim + QStringLiteral(" - ") + c.ide.UFFim + QStringLiteral(" - ") +
            QString::number(c.ide.cMunFim).rightJustified(3, QLatin1Char('0')),
        meia, 22, meia, 22);

    // Bloco de uma parte: nome, endereço em duas linhas, município e CEP,
    // CNPJ/CPF e IE, país e telefone.
    auto bloco = [&](const QString& titulo, const QString& sufixo, const TParteDACTe* p, double x, double y) {
        const double w = meia, h = 62;
        // The frame is drawn for an absent part too, which keeps the form's grid complete with
        // blank values.
        b.Retangulo(x, y, w, h, 0.5);
        auto linha = [&](double ly, const QString& legenda, const QString& nome, const QString& valor, double lx,
                         double lw) {
            // The caption gets at least 62 pixels, or its measured width plus 4 when that is
            // larger. A long caption thus pushes its value to the right instead of running under
            // it.
            const double wl = std::max(62.0, LarguraTextoPx(legenda, Legenda()) + 4);
            b.Texto(QString(), x + lx, ly, wl, 10, legenda, Legenda());
            b.Texto(nome + sufixo, x + lx + wl, ly - 1, lw - wl - 2, 10, valor, Valor(6.5));
        };
        // Stands in for the address of an absent part, so that the expressions below can read e
        // without testing a pointer each time.
        const TEndereco vazio;
        const TEndereco& e = p && p->ender ? *p->ender : vazio;
        const bool tem = p != nullptr;
        // Blanks the finished text and not only the fields. Without it an absent part would still
        // print the fixed separators, such as the comma between street and number.
        auto v = [&](const QString& s) { return tem ? s : QString(); };
        linha(y + 2, titulo, QStringLiteral("rllRazao"), v(p ? p->xNome : QString()), 2, w - 4);
        linha(y + 13, QStringLiteral("ENDEREÇO"), QStringLiteral("rllEndereco1"),
            v(e.xLgr + QStringLiteral(", ") + e.nro), 2, w - 4);
        b.Texto(QStringLiteral("rllEndereco2") + sufixo, x + 64, y + 22, w - 66, 10,
            v(e.xCpl + QStringLiteral(" - ") + e.xBairro), Valor(6.5));
        linha(y + 32, QStringLiteral("MUNICÍPIO"), QStringLiteral("rllMun"), v(e.xMun + QStringLiteral(" - ") + e.UF), 2,
            w * 0.65);
        // Starts at 65% of the block less 30 and is 35% plus 28 wide, so it ends 2 pixels before
        // the right edge whatever the band width.
        linha(y + 32, QStringLiteral("CEP"), QStringLiteral("rllCEP"), v(FormatarCEP(e.CEP)), w * 0.65 - 30, w * 0.35 + 28);
        linha(y + 42, QStringLiteral("CNPJ/CPF"), QStringLiteral("rllCnpj"), v(p ? FormatarCNPJouCPF(p->CNPJCPF) : QString()), 2,
            w * 0.55);
        linha(y + 42, QStringLiteral("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllInscEst"), v(p ? p->IE : QString()),
            w * 0.55, w * 0.45 - 2);
        linha(y + 52, QStringLiteral("PAÍS"), QStringLiteral("rllPais"), v(e.xPais), 2, w * 0.55);
        linha(y + 52, QStringLiteral("FONE"), QStringLiteral("rllFone"), v(p ? FormatarFone(p->fone) : QString()),
            w * 0.55, w * 0.45 - 2);
    };
    // These four parts live on the stack until the method returns, because the tomador block
    // further down may point to one of them.
    const TParteDACTe rem = Parte(c.rem.xNome, c.rem.CNPJCPF, c.rem.IE, c.rem.fone, c.rem.enderReme);
    const TParteDACTe dest = Parte(c.dest.xNome, c.dest.CNPJCPF, c.dest.IE, c.dest.fone, c.dest.enderDest);
    const TParteDACTe exped = Parte(c.exped.xNome, c.exped.CNPJCPF, c.exped.IE, c.exped.fone, c.exped.enderExped);
    const TParteDACTe receb = Parte(c.receb.xNome, c.receb.CNPJCPF, c.receb.IE, c.receb.fone, c.receb.enderReceb);
    // The name alone decides whether the part exists: with a tax number but no name the block
    // stays blank. Remetente and destinatário are passed without this test.
    const bool temExped = !c.exped.xNome.isEmpty();
    const bool temReceb = !c.receb.xNome.isEmpty();
    // Two rows of 22 come first, so the blocks start at 44. Each is 62 high, which puts the second
    // row at 106 and its end at 168, the value of yT below. Changing one height means moving the
    // other positions.
    bloco(QStringLiteral("REMETENTE"), QStringLiteral("Remet"), &rem, 0, 44);
    bloco(QStringLiteral("DESTINATÁRIO"), QStringLiteral("Dest"), &dest, meia, 44);
    bloco(QStringLiteral("EXPEDIDOR"), QStringLiteral("Exped"), temExped ? &exped : nullptr, 0, 106);
    bloco(QStringLiteral("RECEBEDOR"), QStringLiteral("Receb"), temReceb ? &receb : nullptr, meia, 106);

    // Tomador: toma4 quando tem nome, senão a parte indicada em toma3.
    const TParteDACTe toma4 = Parte(c.ide.toma4.xNome, c.ide.toma4.CNPJCPF, c.ide.toma4.IE, c.ide.toma4.fone,
        c.ide.toma4.enderToma);
    // Stays null when no tomador can be determined, and the block is then printed with captions
    // only.
    const TParteDACTe* toma = nullptr;
    // The name is trimmed first, so a toma4 holding only spaces does not hide the part chosen in
    // toma3.
    if (!c.ide.toma4.xNome.trimmed().isEmpty()) {
        toma = &toma4;
    } else {
        switch (c.ide.toma03.toma) {
        case TpcteTomador::tmRemetente: toma = &rem; break;
        // Points to the part even when temExped is false, because the choice made in the document
        // rules here and not the presence of a name.
        case TpcteTomador::tmExpedidor: toma = &exped; break;
        case TpcteTomador::tmRecebedor: toma = &receb; break;
        case TpcteTomador::tmDestinatario: toma = &dest; break;
        default: break;
        }
    }
    const double yT = 168;
    // The frame runs down to the band height, which must already be set on entry and be larger
    // than 168; this method does not compute it.
    b.Retangulo(0, yT, W, b.Altura - yT, 0.5);
    auto t = [&](const QString& legenda, const QString& nome, const QString& valor, double x, double y, double w) {
        // Same rule as in the part blocks, but with a minimum of 70 pixels.
        const double wl = std::max(70.0, LarguraTextoPx(legenda, Legenda()) + 4);
        b.Texto(QString(), x, y, wl, 10, legenda, Legenda());
        b.Texto(nome, x + wl, y - 1, w - wl - 2, 10, valor, Valor(6.5));
    };
    const TEndereco vazio;
    const TEndereco& e = toma ? *toma->ender : vazio;
    // As in the part blocks, drops the separators along with the values when there is no tomador.
    auto v = [&](const QString& s) { return toma ? s : QString(); };
    t(QStringLiteral("TOMADOR DO SERVIÇO"), QStringLiteral("rllRazaoToma"), v(toma ? toma->xNome : QString()), 2, yT + 2,
        W * 0.6);
    t(QStringLiteral("MUNICÍPIO"), QStringLiteral("rllMunToma"), v(e.xMun + QStringLiteral(" - ") + e.UF), W * 0.6, yT + 2,
        W * 0.25);
    t(QStringLiteral("CEP"), QStringLiteral("rllCEPToma"), v(FormatarCEP(e.CEP)), W * 0.85 - 40, yT + 2, W * 0.15 + 38);
    t(QStringLiteral("ENDEREÇO"), QStringLiteral("rllEnderecoToma"),
        v(e.xLgr + QStringLiteral(", ") + e.nro + QStringLiteral(" - ") + e.xCpl + QStringLiteral(" - ") + e.xBairro), 2,
        yT + 12, W * 0.75);
    t(QStringLiteral("PAÍS"), QStringLiteral("rllPaisToma"), v(e.xPais), W * 0.75, yT + 12, W * 0.25 - 2);
    t(QStringLiteral("CNPJ/CPF"), QStringLiteral("rllCnpjToma"), v(toma ? FormatarCNPJouCPF(toma->CNPJCPF) : QString()), 2,
        yT + 22, W * 0.35);
    t(QStringLiteral("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllInscEstToma"), v(toma ? toma->IE : QString()), W * 0.35,
        yT + 22, W * 0.35);
    t(QStringLiteral("FONE"), QStringLiteral("rllFoneToma"), v(toma ? FormatarFone(toma->fone) : QString()), W * 0.7,
        yT + 22, W * 0.3 - 2);
    return true;
}

bool TfrmDACTeRLRetrato::tomadorMod67(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    if (c.ide.mod != 67 && !Simplificado()) return false;
    const double W = LarguraBanda;
    const double terco = W / 3;
    // The simplified document prints only the state at each end; the others replace this with
    // city, state and municipality code.
    QString origem = c.ide.UFIni, destino = c.ide.UFFim;
    if (!Simplificado()) {
        origem = c.ide.xMunIni + QStringLiteral(" - ") + c.ide.UFIni + QStringLiteral(" - ") +
                 QString::number(c.ide.cMunIni).rightJustified(3, QLatin1Char('0'));
        destino = c.ide.xMunFim + QStringLiteral(" - ") + c.ide.UFFim + QStringLiteral(" - ") +
                  QString::number(c.ide.cMunFim).rightJustified(3, QLatin1Char('0'));
    }
    QStringList percurso;
    // Keeps the order of the document: SP followed by MG prints as "SP - MG". With no states the
    // box is drawn empty.
    for (int i = 0; i < c.ide.infPercurso.Count(); ++i) percurso << c.ide.infPercurso[i].UFPer;
    Caixa(b, QStringLiteral("INÍCIO DA PRESTAÇÃO"), QStringLiteral("rllOrigPrestacao1"), origem, 0, 0, terco, 22);
    Caixa(b, QStringLiteral("PERCURSO DO VEÍCULO"), QStringLiteral("rllPercursoVeiculo"),
        percurso.join(QStringLiteral(" - ")), terco, 0, terco, 22);
    // The last column takes what is left of the width, so that its right edge meets the band edge
    // with no rounding gap.
    Caixa(b, QStringLiteral("TÉRMINO DA PRESTAÇÃO"), QStringLiteral("rllDestPrestacao1"), destino, 2 * terco, 0,
        W - 2 * terco, 22);

    // Here the tomador comes straight from its own group, with no choice between toma4 and toma3
    // and no test for absence.
    const TToma& t = c.toma;
    const TEndereco& e = t.enderToma;
    const double y = 22;
    // The last row of texts starts at 51 and is 10 high, so the incoming band height must be at
    // least 61 for the frame to enclose it.
    b.Retangulo(0, y, W, b.Altura - y, 0.5);
    auto l = [&](const QString& legenda, const QString& nome, const QString& valor, double x, double ly, double w) {
        const double wl = std::max(70.0, LarguraTextoPx(legenda, Legenda()) + 4);
        b.Texto(QString(), x, ly, wl, 10, legenda, Legenda());
        b.Texto(nome, x + wl, ly - 1, w - wl - 2, 10, valor, Valor(6.5));
    };
    // The field names end in 1 to stay distinct from those of the tomador block in
    // rlb_03_DadosDACTeBeforePrint.
    l(QStringLiteral("TOMADOR DO SERVIÇO"), QStringLiteral("rllRazaoToma1"), t.xNome, 2, y + 3, W * 0.6);
    l(QStringLiteral("MUNICÍPIO"), QStringLiteral("rllMunToma1"), e.xMun + QStringLiteral(" - ") + e.UF, W * 0.6, y + 3,
        W * 0.25);
    l(QStringLiteral("CEP"), QStringLiteral("rllCEPToma1"), FormatarCEP(e.CEP), W * 0.85 - 40, y + 3, W * 0.15 + 38);
    l(QStringLiteral("ENDEREÇO"), QStringLiteral("rllEnderecoToma1"),
        e.xLgr + QStringLiteral(", ") + e.nro + QStringLiteral(" - ") + e.xCpl + QStringLiteral(" - ") + e.xBairro, 2,
        y + 16, W * 0.75);
    l(QStringLiteral("PAÍS"), QStringLiteral("rllPaisToma1"), e.xPais, W * 0.75, y + 16, W * 0.25 - 2);
    l(QStringLiteral("CNPJ/CPF"), QStringLiteral("rllCnpjToma1"), FormatarCNPJouCPF(t.CNPJCPF), 2, y + 29, W * 0.35);
    l(QStringLiteral("INSCRIÇÃO ESTADUAL"), QStringLiteral("rllInscEstToma1"), t.IE, W * 0.35, y + 29, W * 0.35);
    l(QStringLiteral("FONE"), QStringLiteral("rllFoneToma1"), FormatarFone(t.fone), W * 0.7, y + 29, W * 0.3 - 2);
    return true;
}

// ---------------------------------------------------------------------------
// Carga e quantidades

bool TfrmDACTeRLRetrato::rlb_04_DadosNotaFiscalBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    const TpcteTipoCTe tp = c.ide.tpCTe;
    // A complementary document gets no cargo band, although it does get the list of documents in
    // rlb_07_HeaderItensBeforePrint.
    const bool habilitada = (tp == TpcteTipoCTe::tcNormal || tp == TpcteTipoCTe::tcSubstituto || Simplificado()) &&
                            c.ide.mod != 67;
    if (!habilitada) return false;
    const double W = LarguraBanda;
    // The simplified document keeps its cargo at the root and the others under infCTeNorm. Reading
    // through this reference lets the rest of the method serve both.
    const TInfCarga& carga = Simplificado() ? c.infCarga : c.infCTeNorm.infCarga;
    Caixa(b, QStringLiteral("PRODUTO PREDOMINANTE"), QStringLiteral("rllProdPredominante"), carga.proPred, 0, 0, W * 0.4, 22);
    Caixa(b, QStringLiteral("OUTRAS CARACTERÍSTICAS DA CARGA"), QStringLiteral("rllOutrasCaracCarga"), carga.xOutCat,
        W * 0.4, 0, W * 0.35, 22);
    Caixa(b, QStringLiteral("VALOR TOTAL DA MERCADORIA"), QStringLiteral("rllVlrTotalMerc"), Formata(carga.vCarga, M5),
        W * 0.75, 0, W * 0.25, 22, TAlinhamento::Direita);

    // As quantidades vão para a coluna pela unidade e pelo nome da medida.
    QStringList memos[5];
    // There is no limit on the number of quantities: each adds a line to its column, and the band
    // height follows the tallest column.
    for (int i = 0; i < carga.infQ.Count(); ++i) {
        const TInfQCollectionItem& q = carga.infQ[i];
        switch (q.cUnid) {
        case TUnidMed::uM3: memos[3] << Formata(q.qCarga, M7); break;
        case TUnidMed::uKG:
        case TUnidMed::uTON: {
            // The weight columns are headed in Kg, so tonnes are converted first: 1.5 t is printed
            // as 1500 with four decimals.
            const Currency quantidade = q.cUnid == TUnidMed::uTON ? q.qCarga * Currency(1000) : q.qCarga;
            // Trimming and upper case let "Peso Bruto " match the first column.
            const QString medida = q.tpMed.trimmed().toUpper();
            // The names are compared whole. Whatever does not match, an accented "CÁLCULO"
            // included, goes to column 2, so no weight is lost from the print.
            const int coluna = medida == QLatin1String("PESO BRUTO")                                        ? 0
                               : medida == QLatin1String("PESO BASE DE CALCULO") || medida == QLatin1String("PESO BC") ? 1
                                                                                                              : 2;
            memos[coluna] << Formata(quantidade, M7);
            break;
        }
        case TUnidMed::uUNIDADE:
        case TUnidMed::uLITROS:
        case TUnidMed::uMMBTU:
            // Units, litres and MMBTU share this column, so each line carries the name of the
            // measure and its unit to tell them apart.
            memos[4] << q.tpMed + QStringLiteral(": ") + Formata(q.qCarga, M7) + QLatin1Char(' ') +
                            UnidMedToDescricao(q.cUnid);
            break;
        }
    }
    const bool v30 = LeiauteDesde300(c);
    struct TColuna {
        const char* titulo;
        const char* nome;
        double x, w;
    };
    // In the older layouts the fifth column ends at 596, leaving room for the insurance block that
    // starts at 600. From 3.00 on that block is gone and the column widens to 280.
    const TColuna colunas[5] = {
        {"PESO BRUTO (Kg)", "rlmQtdUnidMedida1", 5, 100},
        {"PESO BASE CÁLC. (Kg)", "rlmQtdUnidMedida2", 118, 100},
        {"PESO AFERIDO (Kg)", "rlmQtdUnidMedida3", 232, 100},
        {"CUBAGEM (M3)", "rlmQtdUnidMedida4", 341, 100},
        {"QTDE. VOLUMES (Unid)", "rlmQtdUnidMedida5", 456, v30 ? 280.0 : 140.0},
    };
    const double yQ = 22;
    // Holds the lowest point reached so far. Each memo may raise it, and it starts at the top of
    // the memos so that empty columns still give the band a valid height.
    double fundo = yQ + 10;
    for (int i = 0; i < 5; ++i) {
        b.Texto(QString(), colunas[i].x, yQ + 1, colunas[i].w, 8, QString::fromUtf8(colunas[i].titulo), Legenda());
        fundo = std::max(fundo, b.Memo(QString::fromLatin1(colunas[i].nome), colunas[i].x, yQ + 10, colunas[i].w,
                                    memos[i].join(QLatin1Char('\n')), Valor(7), TAlinhamento::Direita));
    }
    if (!v30) {
        // leiautes antigos: seguro da carga à direita
        const double xS = 600;
        // Insurers go one per line, while responsible parties, policies and endorsements are
        // joined by commas in the same order, so the nth entry of each belongs to the nth insurer.
        QStringList seg, resp, apol, aver;
        for (int i = 0; i < c.infCTeNorm.seg.Count(); ++i) {
            const TSegCollectionItem& s = c.infCTeNorm.seg[i];
            seg << s.xSeg;
            resp << RspSegCTeToDescStr(s.respSeg);
            apol << s.nApol;
            aver << s.nAver;
        }
        b.Texto(QString(), xS, yQ + 1, W - xS, 8, QStringLiteral("NOME DA SEGURADORA"), Legenda());
        fundo = std::max(fundo, b.Memo(QStringLiteral("rlmNomeSeguradora"), xS, yQ + 10, W - xS,
                                    QStringList{seg.join(QLatin1Char('\n')), QStringLiteral("RESPONSÁVEL: ") + resp.join(QStringLiteral(", ")),
                                        QStringLiteral("NÚMERO DA APÓLICE: ") + apol.join(QStringLiteral(", ")),
                                        QStringLiteral("NÚMERO DA AVERBAÇÃO: ") + aver.join(QStringLiteral(", "))}
                                        .join(QLatin1Char('\n')),
                                    Legenda()));
    }
    // Set only after all the memos, since the frame and the column lines below use it. If the
    // longest text ends at 50, the height is 28 + 40 = 68, which leaves 18 pixels under the text.
    b.Altura = std::max(fundo - yQ, 0.0) + 40;
    b.Retangulo(0, yQ, W, b.Altura - yQ, 0.5);
    // The separators fall just before the starts of columns two to five, at 118, 232, 341 and 456;
    // move them together with the table above.
    for (double x : {112.0, 224.0, 336.0, 448.0}) b.Linha(x, yQ, x, b.Altura, 0.5);
    return true;
}

// ---------------------------------------------------------------------------
// Valor da prestação, ICMS e tributos federais

bool TfrmDACTeRLRetrato::rlb_06_ValorPrestacaoBeforePrint(TBandaDFe& b)
{
    // The band is printed once per run even if it is asked for again on later pages. The flag is
    // not cleared here, so another pass over the same object needs it reset first.
    if (FValoresImpressos) return false;
    FValoresImpressos = true;
    const TCTe& c = FDocumento;
    const double W = LarguraBanda;
    const bool v30 = LeiauteDesde300(c);

    // componentes: três colunas, no máximo doze
    QStringList nomes[3], valores[3];
    // Fills across and then down: components 0, 3, 6 and 9 go to the first column, so twelve give
    // four lines in each. The limit and the index restart at each call, that is, for each det of a
    // simplified document.
    auto poe = [&](const TCompCollection& comp) {
        for (int i = 0; i < comp.Count() && i < 12; ++i) {
            // Name and value are added to the same column together, which keeps the two memos
            // aligned line by line.
            nomes[i % 3] << comp[i].xNome;
            valores[i % 3] << Formata(comp[i].vComp, M3);
        }
    };
    // These totals hold for the ordinary document; the simplified one replaces both with those of
    // its own total group below.
    Currency total = c.vPrest.vTPrest, receber = c.vPrest.vRec;
    if (Simplificado()) {
        for (int d = 0; d < c.det.Count(); ++d) poe(c.det[d].Comp);
        total = c.total.vTPrest;
        receber = c.total.vTRec;
    } else {
        poe(c.vPrest.Comp);
    }
    b.Retangulo(0, 0, W, 12, 0.5);
    b.Texto(QString(), 0, 1, W, 10, QStringLiteral("COMPONENTES DO VALOR DA PRESTAÇÃO DO SERVIÇO"), Valor(6.5, true),
        TAlinhamento::Centro);
    // Three columns of 190 end at 570, and the two total boxes take the rest. Those are 32 high
    // each, together the 64 of the columns, so everything ends at 76, where the tax strip starts.
    const double wCol = 190;
    for (int i = 0; i < 3; ++i) {
        const double x = i * wCol;
        b.Retangulo(x, 12, wCol, 64, 0.5);
        b.Texto(QString(), x + 2, 13, 90, 8, QStringLiteral("NOME"), Legenda());
        b.Texto(QString(), x + 96, 13, 90, 8, QStringLiteral("VALOR"), Legenda(), TAlinhamento::Direita);
        b.Memo(QStringLiteral("rlmCompNome%1").arg(i + 1), x + 2, 22, 100, nomes[i].join(QLatin1Char('\n')), Valor(6.5));
        b.Memo(QStringLiteral("rlmCompValor%1").arg(i + 1), x + 100, 22, wCol - 104, valores[i].join(QLatin1Char('\n')),
            Valor(6.5), TAlinhamento::Direita);
    }
    const double xT = 3 * wCol;
    Caixa(b, QStringLiteral("VALOR TOTAL DO SERVIÇO"), QStringLiteral("rllVlrTotServico"), Formata(total, M4), xT, 12,
        W - xT, 32, TAlinhamento::Direita);
    Caixa(b, QStringLiteral("VALOR A RECEBER"), QStringLiteral("rllVlrTotReceber"), Formata(receber, M4), xT, 44, W - xT,
        32, TAlinhamento::Direita);

    // ICMS pela situação tributária
    const TICMS& icms = c.imp.ICMS;
    // A text not filled by the cases below stays empty, and its box is still drawn with caption
    // and frame.
    QString base, aliquota, valor, reducao, st;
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
    // Here the amounts are those withheld earlier by substitution. From 3.00 on the tax goes to
    // the VALOR ICMS box; in older layouts it goes to the separate ICMS ST box, which is drawn
    // only for them.
    case TCSTIcms::cst60:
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
    default: break;  // 40, 41, 45, 51 e Simples Nacional: caixas vazias
    }
    const double yI = 76;
    b.Retangulo(0, yI, W, 12, 0.5);
    b.Texto(QString(), 0, yI + 1, W, 10, QStringLiteral("INFORMAÇÕES RELATIVAS AO IMPOSTO"), Valor(6.5, true),
        TAlinhamento::Centro);
    Caixa(b, QStringLiteral("SITUAÇÃO TRIBUTÁRIA"), QStringLiteral("rllSitTrib"), CSTIcmsToDescricao(icms.SituTrib), 0,
        yI + 12, 262, 29);
    // From 3.00 on the tax value spans 462 to 654 and the reduction runs to the edge. Before that
    // the value ends at 590, the reduction takes 64 and ICMS ST starts at 654.
    const double xRed = v30 ? 654 : 590;
    Caixa(b, QStringLiteral("BASE DE CÁLCULO"), QStringLiteral("rllBaseCalc"), base, 262, yI + 12, 130, 29, TAlinhamento::Direita);
    Caixa(b, QStringLiteral("ALÍQ. ICMS"), QStringLiteral("rllAliqICMS"), aliquota, 392, yI + 12, 70, 29, TAlinhamento::Direita);
    Caixa(b, QStringLiteral("VALOR ICMS"), QStringLiteral("rllVlrICMS"), valor, 462, yI + 12, (v30 ? xRed : 590) - 462, 29,
        TAlinhamento::Direita);
    Caixa(b, QStringLiteral("% RED.BC.CALC."), QStringLiteral("rllRedBaseCalc"), reducao, xRed, yI + 12,
        v30 ? W - xRed : 64, 29, TAlinhamento::Direita);
    if (!v30)
        Caixa(b, QStringLiteral("ICMS ST"), QStringLiteral("rllICMS_ST"), st, 654, yI + 12, W - 654, 29,
            TAlinhamento::Direita);

    // tributos federais do CT-e OS
    if (TributosFederaisVisivel) {
        const TinfTribFed& f = c.imp.infTribFed;
        // The strip of 12 and the boxes of 29 make the 41 added here, so this row starts at 117
        // and ends at 144. The band height is not adjusted in this method and must already allow
        // for it.
        const double yF = yI + 41;
        const double w = W / 5;
        Caixa(b, QStringLiteral("VALOR DO PIS"), QStringLiteral("rllVlrPIS"), Formata(f.vPIS, M4), 0, yF, w, 27, TAlinhamento::Direita);
        Caixa(b, QStringLiteral("VALOR COFINS"), QStringLiteral("rllVlrCOFINS"), Formata(f.vCOFINS, M4), w, yF, w, 27,
            TAlinhamento::Direita);
        Caixa(b, QStringLiteral("VALOR DO IMPOSTO DE RENDA"), QStringLiteral("rllVlrIR"), Formata(f.vIR, M4), 2 * w, yF, w,
            27, TAlinhamento::Direita);
        Caixa(b, QStringLiteral("VALOR DO INSS"), QStringLiteral("rllVlrINSS"), Formata(f.vINSS, M4), 3 * w, yF, w, 27,
            TAlinhamento::Direita);
        // The fifth box takes the remaining width, so the row closes exactly at the band edge.
        Caixa(b, QStringLiteral("VALOR DO CSLL"), QStringLiteral("rllVlrCSLL"), Formata(f.vCSLL, M4), 4 * w, yF, W - 4 * w,
            27, TAlinhamento::Direita);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Documentos originários (continua nas páginas seguintes)

bool TfrmDACTeRLRetrato::rlb_07_HeaderItensBeforePrint(TBandaDFe& b, int pagina)
{
    const TCTe& c = FDocumento;
    const TpcteTipoCTe tp = c.ide.tpCTe;
    // Complementary documents are accepted here, unlike in the cargo band.
    const bool habilitada = (tp == TpcteTipoCTe::tcNormal || tp == TpcteTipoCTe::tcComplemento ||
                                tp == TpcteTipoCTe::tcSubstituto || Simplificado()) &&
                            c.ide.mod != 67;
    if (!habilitada) return false;
    const int total = int(FTabelaDocumentos.size());
    // Page 1 rewinds the cursor, so laying out the report again starts from the first row. The
    // second test covers a list that begins on a later page.
    if (pagina == 1 || !FListaIniciada) FLinhaDocumentos = 0;
    // With no rows left a continuation page gets no block. On page 1 an empty table still prints
    // the headings and one blank line.
    if (pagina > 1 && FLinhaDocumentos >= total) return false;
    // From here on ContinuaNaProximaPagina may ask for more pages.
    FListaIniciada = true;
    // Continuation pages have their own limit. With 25 rows and limits of 10 and 20, page 1 takes
    // rows 0 to 9 and page 2 rows 10 to 24, after which the cursor equals the total and the list
    // ends.
    const int limite = pagina == 1 ? LinhasPrimeiraPagina : LinhasContinuacao;

    // uma linha por documento: tipo em 33 colunas, CNPJ/CPF em 20 (ou a
    // chave em 54) e o número
    auto linha = [](const QString& tipo, const QString& cnpj, const QString& documento) {
        // A formatted CNPJ of 18 characters is padded to 20, so the number starts at column 53,
        // under its heading. A 44-digit key is padded to 54 and the number starts at column 87.
        // Padding does not cut, so a type longer than 33 shifts the rest of its line.
        return tipo.leftJustified(33, QLatin1Char(' ')) +
               cnpj.leftJustified(cnpj.size() < 19 ? 20 : 54, QLatin1Char(' ')) + documento;
    };
    QStringList coluna1, coluna2;
    // The cursor is a member and moves with n, so the next page resumes exactly where this one
    // stopped.
    for (int n = 0; n < limite && FLinhaDocumentos < total; ++n, ++FLinhaDocumentos) {
        const TLinhaDocumentosCTe& l = FTabelaDocumentos[size_t(FLinhaDocumentos)];
        // Each row holds up to two documents. An empty type marks an unused half, which adds no
        // line, so the columns may differ in length.
        if (!l.TIPO_1.isEmpty()) coluna1 << linha(l.TIPO_1, l.CNPJCPF_1, l.DOCUMENTO_1);
        if (!l.TIPO_2.isEmpty()) coluna2 << linha(l.TIPO_2, l.CNPJCPF_2, l.DOCUMENTO_2);
    }

    const double W = LarguraBanda, meia = W / 2;
    b.Retangulo(0, 0, W, 12, 0.5);
    b.Texto(QString(), 0, 1, W, 10, QStringLiteral("DOCUMENTOS ORIGINÁRIOS"), Valor(6.5, true), TAlinhamento::Centro);
    // The columns are made of spaces, so the font must be fixed-width, and the headings are
    // measured with this same font to land above them.
    const TFonteRelatorio fLinha = Fonte(QStringLiteral("Courier New"), 5.5);
    auto titulos = [&](double x, const QString& cnpj, const QString& serie) {
        b.Texto(QString(), x + 2, 13, 90, 8, QStringLiteral("TIPO DOC"), Legenda());
        b.Texto(QString(), x + 2 + LarguraTextoPx(QString(33, QLatin1Char(' ')), fLinha), 13, 120, 8, cnpj, Legenda());
        // 53 is the 33 of the type plus the 20 of a short CNPJ or CPF, the position built by
        // linha.
        b.Texto(QString(), x + 2 + LarguraTextoPx(QString(53, QLatin1Char(' ')), fLinha), 13, 120, 8, serie, Legenda());
    };
    titulos(0, TituloCNPJ1, TituloSerie1);
    titulos(meia, TituloCNPJ2, TituloSerie2);
    // cada memo com 12 pixels por linha e mais 10
    const double altura = 12.0 * std::max<qsizetype>(std::max(coluna1.size(), coluna2.size()), 1) + 10;
    b.Memo(QStringLiteral("rlDocOrig_tpDoc1"), 2, 22, meia - 4, coluna1.join(QLatin1Char('\n')), fLinha);
    b.Memo(QStringLiteral("rlDocOrig_tpDoc2"), meia + 2, 22, meia - 4, coluna2.join(QLatin1Char('\n')), fLinha);
    // With ten rows in the longer column this gives 22 + 130 = 152; with none, one row is assumed
    // and it gives 44. The frame and the middle line below depend on it.
    b.Altura = 22 + altura;
    b.Retangulo(0, 12, W, b.Altura - 12, 0.5);
    b.Linha(meia, 12, meia, b.Altura, 0.5);
    return true;
}

// ---------------------------------------------------------------------------
// Observações e carimbo

bool TfrmDACTeRLRetrato::rlb_09_ObsBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    const TDoxCTeDACTeRL& d = FComponente;
    QStringList obs;
    // Only "<BR>" is replaced here; the component's own break mark is handled below, over all the
    // notes together.
    if (!c.Compl.xObs.isEmpty()) obs << TrocaQuebras(c.Compl.xObs);
    const int cStat = c.procCTe.cStat;
    // These codes count as a final answer from the tax authority: authorised, cancelled and
    // denied. Any other code keeps the contingency note and lets the reason text become the stamp.
    const bool respondido = cStat == 100 || cStat == 101 || cStat == 110;
    const TDoxTipoEmissao tpEmis = c.ide.tpEmis;
    if ((tpEmis == TDoxTipoEmissao::teContingencia || tpEmis == TDoxTipoEmissao::teDPEC ||
            tpEmis == TDoxTipoEmissao::teFSDA) &&
        !respondido)
        obs << QStringLiteral("DACTE em Contingência - Impresso em decorrência de problemas técnicos.");
    // Needs both the emission type and the flag set on the component, and it is printed whether or
    // not there is an answer.
    if (tpEmis == TDoxTipoEmissao::teDPEC && d.EPECEnviado)
        obs << QStringLiteral("EPEC regularmente recebida pela Receita Federal do Brasil");
    QStringList linhas = TrocaQuebras(obs.join(QLatin1Char('\n')), d.QuebradeLinha()).split(QLatin1Char('\n'));
    // Splitting an empty text still yields one empty line; clearing it makes the list truly empty
    // when there are no notes.
    if (obs.isEmpty()) linhas.clear();

    // carimbo pelo ambiente e pela situação
    QString carimbo;
    // The test environment is checked first and hides the other situations: a cancelled test
    // document still gets the test stamp.
    if (c.ide.tpAmb == TDoxTipoAmbiente::taHomologacao) {
        // Blank lines make room for the stamp. Two lines of notes grow to six, while five or more
        // are left as they are.
        if (linhas.size() < 5)
            while (linhas.size() < 6) linhas << QString();
        carimbo = c.procCTe.nProt.trimmed().isEmpty()
                      ? QStringLiteral("CT-e NÃO ENVIADO, SEM VALOR FISCAL - HOMOLOGAÇÃO")
                      : QStringLiteral("CT-e SEM VALOR FISCAL - AMBIENTE DE HOMOLOGAÇÃO");
    } else if (cStat <= 0) {
        // sem resposta: com ou sem número de protocolo, o documento não tem
        // situação conhecida e não vale como autorizado
        carimbo = QStringLiteral("CT-e NÃO ENVIADO, SEM VALOR FISCAL");
    } else {
        // The order matters, as each later test replaces the earlier one. Denied wins over the
        // Cancelada flag, and a code outside the three answered ones shows its reason text even
        // when the flag is set. Code 100 without the flag leaves no stamp.
        if (cStat == 101 || d.Cancelada) carimbo = QStringLiteral("CT-e CANCELADO");
        if (cStat == 110) carimbo = QStringLiteral("CT-e DENEGADO");
        if (!respondido) carimbo = c.procCTe.xMotivo;
    }

    const double W = LarguraBanda;
    b.Texto(QString(), 2, 1, W - 4, 8, QStringLiteral("OBSERVAÇÕES"), Legenda());
    // The returned bottom of the text is what sizes the band, so the memo has to be written before
    // the height is worked out.
    const double fundo = b.Memo(QStringLiteral("rlmObs"), 4, 10, W - 8, linhas.join(QLatin1Char('\n')), Fonte(kArial, 6));
    double altura = std::max(fundo, 10.0) + 24 - 10;
    if (!carimbo.isEmpty()) {
        // o carimbo fica abaixo da última linha escrita (sobre as linhas em
        // branco, quando há), sem cobrir o texto das observações
        QStringList escritas = linhas;
        while (!escritas.isEmpty() && escritas.last().trimmed().isEmpty()) escritas.removeLast();
        // Measured with the same font and width as the rlmObs memo, so that lines wrap in the same
        // places; change one and the other must follow, or the stamp would land on the text.
        const double yCarimbo =
            10 + AlturaTextoPx(escritas.join(QLatin1Char('\n')), Fonte(kArial, 6), W - 8) + (escritas.isEmpty() ? 4 : 2);
        TFonteRelatorio f = Fonte(kArial, 18, true);
        // The font is adjusted in place before it is used, since the stamp may be the reason text,
        // whose length is not known beforehand.
        TDFeReportFortes::AjustarTamanhoFonte(f, carimbo, W - 8, 8);
        b.Texto(QStringLiteral("rllMsgTeste"), 0, yCarimbo, W, 30, carimbo, f, TAlinhamento::Centro);
        // The stamp box is 30 high, so 32 leaves 2 pixels under it, and a band with a stamp is
        // never lower than 68.
        altura = std::max({altura, yCarimbo + 32, 68.0});
    }
    b.Altura = altura;
    b.Retangulo(0, 0, W, altura, 0.5);
    return true;
}

// ---------------------------------------------------------------------------
// Canhoto

namespace {

// Shared by the three receipt stubs below, so a change of wording reaches them all.
const QString kDeclaracaoRecebimento = QStringLiteral(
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

void TfrmDACTeRLRetrato::PosicionarCanhoto()
{
    // Only switches bands off, sets heights and moves them, and never switches one back on. It has
    // to run before the pages are composed, as a disabled band must already have zero height when
    // space is reserved.
    const TDoxCTeDACTeRL& d = FComponente;
    TBandaDACTe& barra = Banda(QStringLiteral("rlb_01_ReciboBarra"));
    TBandaDACTe& padrao = Banda(QStringLiteral("rlb_01_Recibo"));
    if (d.PosCanhotoLayout == TPosReciboLayout::prlBarra) {
        padrao.Habilitada = false;
        padrao.Altura = 0;
        // The bar stub is 65 high, or 85 with the summary. The 20 extra make up for the lower
        // start of the signature frame in rlb_01_ReciboBarraBeforePrint.
        barra.Altura = 65 + (d.ExibeResumoCanhoto ? 20 : 0);
    } else {
        barra.Habilitada = false;
        barra.Altura = 0;
    }
    // o do aéreo só no aéreo normal ou complementar; o padrão nunca no aéreo
    // nem no simplificado (desligados aqui para não tomarem espaço no pé)
    const TCTe& c = FDocumento;
    TBandaDACTe& aereo = Banda(QStringLiteral("rlb_01_Recibo_Aereo"));
    const bool ehAereo = c.ide.modal == TModal::mdAereo;
    // Same condition as in rlb_01_Recibo_AereoBeforePrint, which would otherwise refuse to draw a
    // band whose space had been reserved.
    if (!ehAereo || (c.ide.tpCTe != TpcteTipoCTe::tcNormal && c.ide.tpCTe != TpcteTipoCTe::tcComplemento)) {
        aereo.Habilitada = false;
        aereo.Altura = 0;
    }
    // Mirrors the refusal at the start of rlb_01_ReciboBeforePrint; keep the two in step.
    if (ehAereo || Simplificado()) {
        padrao.Habilitada = false;
        padrao.Altura = 0;
    }
    // Returns only now because the choice of stub made above applies to every position.
    if (d.PosCanhoto == TPosRecibo::prEsquerda) return;  // como no desenho
    const bool rodape = d.PosCanhoto == TPosRecibo::prRodape;
    // Set to false as well as true, so that choosing the top undoes a footer mark left from
    // before.
    for (const char* nome : {"rlb_DivisaoRecibo", "rlb_01_ReciboBarra", "rlb_01_Recibo", "rlb_01_Recibo_Aereo"})
        Banda(QString::fromLatin1(nome)).Rodape = rodape;
    if (rodape) return;  // no pé: a linha de corte primeiro, o canhoto abaixo
    // no alto: o canhoto primeiro, a linha de corte logo abaixo dele
    const auto divisao = std::find_if(Bandas.begin(), Bandas.end(),
        [](const TBandaDACTe& b) { return b.Nome == QLatin1String("rlb_DivisaoRecibo"); });
    const auto depois = std::find_if(Bandas.begin(), Bandas.end(),
        [](const TBandaDACTe& b) { return b.Nome == QLatin1String("rlb_01_Recibo_Aereo"); });
    // Turns cut line, bar, standard, air into bar, standard, air, cut line. If the line already
    // comes after, nothing moves, so a second call does no harm. Keep it last: it shifts elements,
    // and a reference into Bandas would then name another band.
    if (divisao < depois) std::rotate(divisao, divisao + 1, depois + 1);
}

// Draws 3-pixel dashes every 6 pixels at mid height. The end is clamped to the band: with a width
// of 740 the last dash starts at 738 and stops at 740, not 741.
bool TfrmDACTeRLRetrato::rlb_DivisaoReciboBeforePrint(TBandaDFe& b)
{
    // linha pontilhada de corte: traços curtos na largura da banda
    for (double x = 0; x < LarguraBanda; x += 6) b.Linha(x, b.Altura / 2, std::min(x + 3, LarguraBanda), b.Altura / 2, 0.5);
    return true;
}

bool TfrmDACTeRLRetrato::rlb_01_ReciboBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    if (c.ide.modal == TModal::mdAereo || Simplificado()) return false;
    const double W = LarguraBanda;
    const double wDados = 560;
    b.Retangulo(0, 0, W, b.Altura, 0.5);
    TFonteRelatorio fDeclaracao = Fonte(kArial, 5.5, true);
    // Fitted to the left part of the stub, so the sentence stays clear of the number box that
    // starts at wDados.
    TDFeReportFortes::AjustarTamanhoFonte(fDeclaracao, kDeclaracaoRecebimento, wDados - 6, 4);
    b.Texto(QString(), 2, 1, wDados - 4, 10, kDeclaracaoRecebimento, fDeclaracao);
    // The two rows of boxes end at 12 + 44 = 56 and the summary line below them ends at 67, so the
    // band height must be larger than that.
    const double y = 12, h = 22;
    // Name and value are left empty on purpose, as these boxes are filled in by hand on delivery.
    Caixa(b, QStringLiteral("NOME"), QString(), QString(), 0, y, 200, h);
    Caixa(b, QStringLiteral("RG"), QString(), QString(), 0, y + h, 200, h);
    Caixa(b, QStringLiteral("ASSINATURA / CARIMBO"), QString(), QString(), 200, y, 180, 2 * h);
    Caixa(b, QStringLiteral("CHEGADA DATA/HORA"), QString(), QStringLiteral("__/__/__    __:__"), 380, y, wDados - 380, h);
    Caixa(b, QStringLiteral("SAÍDA DATA/HORA"), QString(), QStringLiteral("__/__/__    __:__"), 380, y + h, wDados - 380, h);
    b.Retangulo(wDados, 0, W - wDados, y + 2 * h, 0.5);
    b.Texto(QStringLiteral("rllCTe2"), wDados + 2, 4, W - wDados - 4, 12,
        c.ide.mod == 67 ? QStringLiteral("CT-E OS") : QStringLiteral("CT-E"), Valor(8, true), TAlinhamento::Centro);
    b.Texto(QString(), wDados + 4, 20, 24, 10, QStringLiteral("N."), Valor(7, true));
    b.Texto(QStringLiteral("rllNumCTe2"), wDados + 28, 20, W - wDados - 32, 10, NumeroCTeFormatado(c.ide.nCT), Valor(7));
    b.Texto(QString(), wDados + 4, 34, 36, 10, QStringLiteral("SÉRIE:"), Valor(7, true));
    b.Texto(QStringLiteral("rllSerie2"), wDados + 40, 34, W - wDados - 44, 10, QString::number(c.ide.serie), Valor(7));
    b.Texto(QString(), 2, y + 2 * h + 2, 40, 8, QStringLiteral("RESUMO"), Legenda());
    // The RESUMO caption is printed in either case; without the option only its value is blank.
    b.Texto(QStringLiteral("rllResumoCanhotoCTe"), 40, y + 2 * h + 1, W - 44, 10,
        FComponente.ExibeResumoCanhoto ? ResumoCanhoto() : QString(), Valor(6.5));
    return true;
}

bool TfrmDACTeRLRetrato::rlb_01_ReciboBarraBeforePrint(TBandaDFe& b)
{
    // Unlike the other two stubs this one never refuses to draw. Whether it appears depends on
    // what PosicionarCanhoto did to its band.
    const TCTe& c = FDocumento;
    const double W = LarguraBanda;
    const bool resumo = FComponente.ExibeResumoCanhoto;
    b.Retangulo(0, 0, W, b.Altura, 0.5);
    // The declaration may wrap, so the rest of the left side is placed from its measured bottom
    // and not from fixed positions.
    const double fundoDeclaracao =
        b.Memo(QStringLiteral("RLBarraRecebemosDe"), 2, 1, 440, kDeclaracaoRecebimento, Fonte(kArial, 5.5, true));
    double yQuadro = fundoDeclaracao + 10;
    if (resumo) {
        // o resumo do canhoto também sai no de barras, como no padrão
        const double yResumo = fundoDeclaracao + 15 - 10;
        const double fundoResumo = b.Memo(QStringLiteral("RLBarraResumo"), 2, yResumo, 440, ResumoCanhoto(), Valor(6));
        // Reserves at least 10 pixels for the summary and leaves 10 below it. If the declaration
        // ends at 20 and the summary at 33, the frame starts at max(33, 35) + 10 = 45, against 30
        // without the summary.
        yQuadro = std::max(fundoResumo, yResumo + 10) + 20 - 10;
    }
    // The left side stops at 446 and the bar code starts at 452, leaving a clear margin between
    // the frame and the bars.
    b.Retangulo(0, yQuadro, 446, b.Altura - yQuadro, 0.5);
    b.Texto(QString(), 2, yQuadro + 1, 140, 8, QStringLiteral("DATA DE RECEBIMENTO"), Legenda());
    b.Texto(QString(), 146, yQuadro + 1, 296, 8, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), Legenda());
    b.Linha(142, yQuadro, 142, b.Altura, 0.5);
    b.Texto(QString(), 450, 2, 38, 12, QStringLiteral("CT-e"), Valor(8));
    b.Texto(QStringLiteral("RLBarraNumero"), 490, 2, 108, 12, QStringLiteral("Nº ") + NumeroCTeFormatado(c.ide.nCT),
        Valor(8, true));
    b.Texto(QStringLiteral("RLBarraSerie"), 600, 2, W - 602, 12, QStringLiteral("Série ") + QString::number(c.ide.serie),
        Valor(8));
    // The height never goes under 16. The last argument is the available width in millimetres
    // divided by 277 and capped at 0.25: 69.25 mm or more gives 0.25, and 55.4 mm gives 0.20, so
    // the code narrows with the band.
    b.CodigoBarras(QStringLiteral("RLBarraBarcode"), 452, yQuadro + 3, W - 456, std::max(16.0, b.Altura - yQuadro - 6),
        ChaveBarras, std::min(0.25, PxParaMm(W - 456) / 277.0));
    return true;
}

bool TfrmDACTeRLRetrato::rlb_01_Recibo_AereoBeforePrint(TBandaDFe& b)
{
    const TCTe& c = FDocumento;
    if (c.ide.modal != TModal::mdAereo) return false;
    // The type is tested again because PosicionarCanhoto only prepares the band; the two
    // conditions must agree.
    if (c.ide.tpCTe != TpcteTipoCTe::tcNormal && c.ide.tpCTe != TpcteTipoCTe::tcComplemento) return false;
    const double W = LarguraBanda, meia = W / 2;
    b.Retangulo(0, 0, W, b.Altura, 0.5);
    b.Texto(QString(), 2, 1, W - 4, 10, kDeclaracaoRecebimento, Fonte(kArial, 5.5, true));
    // Draws one signature block in half the band, at the offset x. Both halves have the same
    // boxes, so they are described once and placed at 0 and meia.
    auto assinatura = [&](const QString& titulo, double x) {
        b.Texto(QString(), x + 2, 12, meia - 4, 9, titulo, Valor(6.5, true), TAlinhamento::Centro);
        Caixa(b, QStringLiteral("NOME"), QString(), QString(), x, 22, meia / 2, 20);
        Caixa(b, QStringLiteral("RG"), QString(), QString(), x + meia / 2, 22, meia / 2, 20);
        Caixa(b, QStringLiteral("DATA / HORA"), QString(), QString(), x, 42, meia / 2, 20);
        Caixa(b, QStringLiteral("ASSINATURA"), QString(), QString(), x + meia / 2, 42, meia / 2, 20);
    };
    assinatura(QStringLiteral("EXPEDIDOR / REMETENTE"), 0);
    assinatura(QStringLiteral("DESTINATÁRIO / RECEBEDOR"), meia);
    // Starts at 64, just under the boxes that end at 62. The text may wrap, but its bottom is not
    // used to size the band, so the height set beforehand has to hold it.
    b.Memo(QStringLiteral("rlmResponsabilidadeAereo"), 2, 64, W - 4, kResponsabilidadeAereo, Fonte(kArial, 5.5));
    return true;
}

} // namespace cte
