// DACTE em A4 retrato: os blocos do corpo (partes e tomador, carga pelas
// unidades, componentes do valor, ICMS pela situação, tributos federais do
// CT-e OS), a lista dos documentos originários que continua nas páginas
// seguintes e o carimbo das observações, conferidos nas páginas montadas.
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DACTeRLRetrato.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/PastaTemporaria.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace dac_te_corpo_test {

using namespace cte;

namespace {

// The zone is fixed so that the dates built here, and the keys and printed times that come from
// them, do not depend on the zone of the machine running the tests.
const QTimeZone kSaoPaulo(QByteArrayLiteral("America/Sao_Paulo"));

// Number and model vary while the other arguments are constants, so a key can be rebuilt anywhere
// in the tests from those two values and compared.
QString Chave(int numero, int modelo)
{
    return MontarChaveAcesso(35, QStringLiteral("12345678000195"), 1, QDateTime(QDate(2024, 3, 10), QTime(14, 5), kSaoPaulo),
        numero, 1, 12345678, modelo);
}

// CT-e rodoviário autorizado, leiaute 4.00, com remetente e destinatário.
void Montar(TCTe& c, int modelo = 57)
{
    // The number 321 and the model go both into this key and into nCT and mod further down. Change
    // them together, or the Id will describe a different document from the ide group.
    c.infCTe.Id = QStringLiteral("CTe") + Chave(321, modelo);
    c.infCTe.versao = 4.0;
    c.ide.cUF = 35;
    c.ide.CFOP = 5353;
    c.ide.natOp = QStringLiteral("PRESTACAO DE SERVICO");
    c.ide.mod = modelo;
    c.ide.serie = 1;
    c.ide.nCT = 321;
    c.ide.dhEmi = QDateTime(QDate(2024, 3, 10), QTime(14, 5), kSaoPaulo);
    c.ide.xMunIni = QStringLiteral("CAMPINAS");
    c.ide.UFIni = QStringLiteral("SP");
    c.ide.cMunIni = 3509502;
    c.ide.xMunFim = QStringLiteral("CURITIBA");
    c.ide.UFFim = QStringLiteral("PR");
    c.ide.cMunFim = 4106902;
    // This is the same CNPJ that Chave puts in the key, so issuer and key agree.
    c.Emit.CNPJCPF = QStringLiteral("12345678000195");
    c.Emit.xNome = QStringLiteral("TRANSPORTADORA TESTE LTDA");
    c.rem.xNome = QStringLiteral("REMETENTE SA");
    c.rem.CNPJCPF = QStringLiteral("11222333000181");
    c.rem.enderReme.xLgr = QStringLiteral("RUA A");
    c.rem.enderReme.nro = QStringLiteral("10");
    c.rem.enderReme.xMun = QStringLiteral("CAMPINAS");
    c.rem.enderReme.UF = QStringLiteral("SP");
    c.dest.xNome = QStringLiteral("DESTINATARIO PF");
    c.dest.CNPJCPF = QStringLiteral("52998224725");
    // Total and receivable are different on purpose of the checks: with 1500 and 1400 a swap of
    // the two boxes shows up at once.
    c.vPrest.vTPrest = Currency(1500);
    c.vPrest.vRec = Currency(1400);
    // Status 100 with a protocol makes the document authorised. Tests about the stamp or about
    // contingency have to overwrite both fields, because a leftover protocol changes the text that
    // is expected.
    c.procCTe.cStat = 100;
    c.procCTe.nProt = QStringLiteral("135240000012345");
}

// Textos de um objeto em todas as páginas, com a página ("1:texto").
QStringList Textos(const TRelatorioPreparado& r, const QString& nome, bool comPagina = false)
{
    // Entries come out in page order and, within a page, in the order of the prepared items. An
    // object that was never placed gives an empty list, while one placed with no text gives an
    // entry that is an empty string.
    QStringList t;
    for (size_t p = 0; p < r.Paginas.size(); ++p)
        for (const TItemPreparado& i : r.Paginas[p].Itens)
            if (i.Objeto.Nome == nome) t << (comPagina ? QString::number(p + 1) + QLatin1Char(':') + i.Texto : i.Texto);
    return t;
}

// Tells two outcomes apart that are easy to confuse: "<ausente>" means that no item of that name
// was placed on any page, and an empty result means that it was placed without text. When the
// object appears more than once, the texts are joined with "¦", so a comparison with a single text
// also proves that it was printed once.
QString Texto(const TRelatorioPreparado& r, const QString& nome)
{
    const QStringList t = Textos(r, nome);
    return t.isEmpty() ? QStringLiteral("<ausente>") : t.join(QStringLiteral("¦"));
}

// Googletest builds a new fixture object for each test, so options set on dacte do not pass from
// one test to another. Inside one test they do persist across calls to Preparar.
class DACTeCorpo : public TesteComPasta {
protected:
    // Lays the document out with a new form and keeps the record of its bands after the form is
    // gone. Both bandas and alturas are replaced on each call, so a value needed from an earlier
    // document must be copied before the next one is prepared.
    TRelatorioPreparado Preparar(TCTe& c)
    {
        TfrmDACTeRLRetrato form(dacte, c);
        TRelatorioPreparado r = form.Preparar();
        // Entries take the form "page:band", such as "2:rlb_02_Cabecalho", which lets a test ask
        // whether a band was printed on a given page and how many times.
        bandas.clear();
        for (const TBandaImpressaDACTe& b : form.BandasImpressas())
            bandas << QStringLiteral("%1:%2").arg(b.Pagina).arg(b.Nome);
        alturas.clear();
        // Heights are kept for page 1, and a band name that repeats there keeps the last height.
        // Reading a band that was not printed through operator[] inserts it and gives 0, so check
        // its presence in bandas first when that matters.
        for (const TBandaImpressaDACTe& b : form.BandasImpressas())
            if (b.Pagina == 1) alturas[b.Nome] = b.Altura;
        return r;
    }

    // The printing options live here and not in the TCTe. Whatever a test sets on it applies to
    // each later Preparar in that test until it is set again.
    TDoxCTeDACTeRL dacte;
    QStringList bandas;
    std::map<QString, double> alturas;
};

} // namespace

// ---------------------------------------------------------------------------
// Partes e tomador

TEST_F(DACTeCorpo, PartesDoTransporteETomadorPeloIndicador)
{
    // Here toma goes into toma03, toma4 says whether the separate payer group is filled as well,
    // and tomador is the name that the payer box must show.
    struct Caso {
        TpcteTomador toma;
        bool toma4;
        bool comExpedidor;
        QString tomador;
    };
    // In the fourth row toma03 still points to the sender, yet the name expected is the one in
    // toma4: when that group is filled, it wins over the indicator. The last row expects an empty
    // text and not "<ausente>", since the payer box is still printed.
    const std::vector<Caso> casos = {
        {TpcteTomador::tmRemetente, false, false, QStringLiteral("REMETENTE SA")},
        {TpcteTomador::tmDestinatario, false, false, QStringLiteral("DESTINATARIO PF")},
        {TpcteTomador::tmExpedidor, false, true, QStringLiteral("EXPEDIDOR LTDA")},
        {TpcteTomador::tmRemetente, true, false, QStringLiteral("OUTRO TOMADOR ME")},
        {TpcteTomador::tmOutros, false, false, QString()},  // "outros" sem toma4: em branco
    };
    for (const Caso& caso : casos) {
        // A new document for each row keeps the dispatcher and the toma4 group of one row from
        // leaking into the next.
        TCTe c;
        Montar(c);
        c.ide.toma03.toma = caso.toma;
        if (caso.comExpedidor) {
            c.exped.xNome = QStringLiteral("EXPEDIDOR LTDA");
            c.exped.CNPJCPF = QStringLiteral("11222333000181");
        }
        if (caso.toma4) {
            c.ide.toma4.toma = TpcteTomador::tmOutros;
            c.ide.toma4.xNome = QStringLiteral("OUTRO TOMADOR ME");
            c.ide.toma4.CNPJCPF = QStringLiteral("52998224725");
            c.ide.toma4.enderToma.xLgr = QStringLiteral("AV B");
            c.ide.toma4.enderToma.nro = QStringLiteral("5");
            c.ide.toma4.enderToma.xCpl = QStringLiteral("SALA 2");
            c.ide.toma4.enderToma.xBairro = QStringLiteral("CENTRO");
        }
        const TRelatorioPreparado r = Preparar(c);
        // An empty name would leave the failure message without any hint of the row, so it gets a
        // label of its own.
        const QString rotulo = caso.tomador.isEmpty() ? QStringLiteral("vazio") : caso.tomador;
        EXPECT_EQ(Texto(r, QStringLiteral("rllRazaoToma")), caso.tomador) << rotulo.toStdString();
        EXPECT_EQ(Texto(r, QStringLiteral("rllRazaoRemet")), QStringLiteral("REMETENTE SA"));
        // A document of eleven digits is printed with the CPF mask: 52998224725 becomes
        // 529.982.247-25. The sender's fourteen digits take the CNPJ mask instead.
        EXPECT_EQ(Texto(r, QStringLiteral("rllCnpjDest")), QStringLiteral("529.982.247-25"));
        // expedidor sem nome: o quadro fica em branco
        EXPECT_EQ(Texto(r, QStringLiteral("rllRazaoExped")), caso.comExpedidor ? QStringLiteral("EXPEDIDOR LTDA") : QString());
        // Without a dispatcher the address has to stay blank too. Separators left over from
        // joining empty fields, such as a lone comma, would fail here.
        if (!caso.comExpedidor) {
            EXPECT_EQ(Texto(r, QStringLiteral("rllEndereco1Exped")), QString());
        }
        if (caso.toma4) {
            // Street and number are joined by a comma, complement and district by " - ". The city
            // is not part of this line.
            EXPECT_EQ(Texto(r, QStringLiteral("rllEnderecoToma")), QStringLiteral("AV B, 5 - SALA 2 - CENTRO"));
        }
    }
    TCTe c;
    Montar(c);
    const TRelatorioPreparado r = Preparar(c);
    // From here on the fixed texts are checked once, on the plain document that Montar builds,
    // since they do not depend on the payer.
    EXPECT_EQ(Texto(r, QStringLiteral("rllNatOperacao")), QStringLiteral("5353 - PRESTACAO DE SERVICO"));
    // City, state and municipality code go into one text, joined by " - ". The code is printed as
    // it stands, with no thousands separator.
    EXPECT_EQ(Texto(r, QStringLiteral("rllOrigPrestacao")), QStringLiteral("CAMPINAS - SP - 3509502"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllDestPrestacao")), QStringLiteral("CURITIBA - PR - 4106902"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllEndereco1Remet")), QStringLiteral("RUA A, 10"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllMunRemet")), QStringLiteral("CAMPINAS - SP"));
    // The two versions of band 03 exclude each other: model 57 prints this one, and the CT-e OS
    // test checks the opposite choice.
    EXPECT_TRUE(bandas.contains(QStringLiteral("1:rlb_03_DadosDACTe")));
    EXPECT_FALSE(bandas.contains(QStringLiteral("1:rlb_03_DadosDACTe_OS")));
}

TEST_F(DACTeCorpo, CTeOSSemPartesNemCargaComServicoETributosFederais)
{
    TCTe c;
    // Montar also fills sender and recipient for model 67. The missing parts band is therefore
    // decided by the model and not by a lack of data.
    Montar(c, 67);
    // For the CT-e OS the payer comes from this group at the top of the document, not from toma03
    // or toma4.
    c.toma.xNome = QStringLiteral("TOMADOR DO OS");
    c.toma.CNPJCPF = QStringLiteral("11222333000181");
    // Two states are needed to show the separator and the order: they are printed as they were
    // added, "SC - RS".
    c.ide.infPercurso.New().UFPer = QStringLiteral("SC");
    c.ide.infPercurso.New().UFPer = QStringLiteral("RS");
    // Dividing two whole Currency values gives 9.75 without going through a floating-point
    // literal. It must print as "9,75".
    c.imp.infTribFed.vPIS = Currency(975) / Currency(100);
    c.imp.infTribFed.vCOFINS = Currency(45);
    c.imp.infTribFed.vIR = Currency(12345);
    const TRelatorioPreparado r = Preparar(c);
    // These bands belong to the CT-e with parts and cargo. For model 67 they must be gone from
    // page 1, not just printed empty.
    EXPECT_FALSE(bandas.contains(QStringLiteral("1:rlb_03_DadosDACTe")));
    EXPECT_FALSE(bandas.contains(QStringLiteral("1:rlb_04_DadosNotaFiscal")));
    EXPECT_FALSE(bandas.contains(QStringLiteral("1:rlb_07_HeaderItens")));
    EXPECT_TRUE(bandas.contains(QStringLiteral("1:rlb_03_DadosDACTe_OS")));
    EXPECT_EQ(Texto(r, QStringLiteral("rllRazaoToma1")), QStringLiteral("TOMADOR DO OS"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllCnpjToma1")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllPercursoVeiculo")), QStringLiteral("SC - RS"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllOrigPrestacao1")), QStringLiteral("CAMPINAS - SP - 3509502"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllVlrPIS")), QStringLiteral("9,75"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllVlrCOFINS")), QStringLiteral("45,00"));
    // The thousands point shows here, as 12345 becomes "12.345,00".
    EXPECT_EQ(Texto(r, QStringLiteral("rllVlrIR")), QStringLiteral("12.345,00"));
    // The vCSLL field was never set. A federal tax left at zero still prints "0,00" on the CT-e
    // OS, unlike the blank boxes used for ICMS.
    EXPECT_EQ(Texto(r, QStringLiteral("rllVlrCSLL")), QStringLiteral("0,00"));

    // no CT-e não há tributos federais
    TCTe n;
    Montar(n);
    EXPECT_EQ(Texto(Preparar(n), QStringLiteral("rllVlrPIS")), QStringLiteral("<ausente>"));
}

// ---------------------------------------------------------------------------
// Carga

TEST_F(DACTeCorpo, QuantidadesDaCargaPelaUnidadeEPeloNomeDaMedida)
{
    TCTe c;
    Montar(c);
    TInfCarga& carga = c.infCTeNorm.infCarga;
    carga.proPred = QStringLiteral("GRAOS");
    carga.vCarga = Currency(1234567);
    // Adds one quantity to the cargo. The order of the calls matters, because quantities that land
    // in the same box are listed in the order in which they were added.
    auto q = [&](TUnidMed u, const char* medida, Currency quantidade) {
        auto& i = carga.infQ.New();
        i.cUnid = u;
        i.tpMed = QString::fromUtf8(medida);
        i.qCarga = quantidade;
    };
    const Currency umEMeio = Currency(3) / Currency(2);
    // The name "PESO AFERIDO" has no box of its own among those checked and goes to box 3 with the
    // other weights. The 1.5 t is converted before printing, 1.5 × 1000 = "1.500,0000".
    q(TUnidMed::uTON, "PESO AFERIDO", umEMeio);      // toneladas em quilos
    q(TUnidMed::uKG, " peso bruto ", Currency(10));  // nome sem espaços e em maiúsculas
    // "PESO BC" and "PESO BASE DE CALCULO" are two names for the same box. Together they give two
    // lines in box 2: 8 kg as it is and 2 t as 2.000 kg.
    q(TUnidMed::uKG, "PESO BC", Currency(8));
    q(TUnidMed::uTON, "PESO BASE DE CALCULO", Currency(2));
    // Cubic metres have a box to themselves, number 4, where the number goes without the name of
    // the measure.
    q(TUnidMed::uM3, "CUBAGEM", Currency(3));
    // Units that are neither weight nor volume in cubic metres share box 5. There each line needs
    // the name and a unit suffix, since the box heading cannot tell them apart.
    q(TUnidMed::uUNIDADE, "CAIXAS", Currency(40));
    q(TUnidMed::uLITROS, "TANQUE", Currency(500));
    // A weight in kilos with an unknown name falls into box 3, below the 1.500 kg of the first
    // call.
    q(TUnidMed::uKG, "QUALQUER", Currency(7));
    const TRelatorioPreparado r = Preparar(c);
    // Quantities carry four decimals, unlike the money values with two. Only the entry named "
    // peso bruto " reaches this box.
    EXPECT_EQ(Texto(r, QStringLiteral("rlmQtdUnidMedida1")), QStringLiteral("10,0000"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmQtdUnidMedida2")), QStringLiteral("8,0000\n2.000,0000"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmQtdUnidMedida3")), QStringLiteral("1.500,0000\n7,0000"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmQtdUnidMedida4")), QStringLiteral("3,0000"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmQtdUnidMedida5")),
        QStringLiteral("CAIXAS: 40,0000 UND\nTANQUE: 500,0000 LT"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllProdPredominante")), QStringLiteral("GRAOS"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllVlrTotalMerc")), QStringLiteral("1.234.567,00"));
    // a banda cresce com a coluna mais alta (duas linhas)
    const double comDuas = alturas[QStringLiteral("rlb_04_DadosNotaFiscal")];
    // The comparison needs a second document with fewer lines. The first height was saved before
    // this point because the next Preparar clears alturas.
    TCTe u;
    Montar(u);
    u.infCTeNorm.infCarga.infQ.New().qCarga = Currency(1);
    // The report itself is not needed. The call is made to refill alturas with the heights of the
    // small document.
    Preparar(u);
    EXPECT_GT(comDuas, alturas[QStringLiteral("rlb_04_DadosNotaFiscal")]);
}

// ---------------------------------------------------------------------------
// Valores e ICMS

TEST_F(DACTeCorpo, ComponentesEmTresColunasNoMaximoDoze)
{
    TCTe c;
    Montar(c);
    // Fourteen components are two more than the twelve cells of the table, so C13 and C14 must be
    // left out of it.
    for (int i = 1; i <= 14; ++i) {
        auto& comp = c.vPrest.Comp.New();
        comp.xNome = QStringLiteral("C%1").arg(i);
        // Each value is a thousand times its position, so a value printed beside the wrong name is
        // easy to see: C12 must be "12.000,00".
        comp.vComp = Currency(1000 * i);
    }
    const TRelatorioPreparado r = Preparar(c);
    // The table is filled across the three columns before going down. Component i goes to column
    // (i - 1) % 3 + 1 and row (i - 1) / 3 + 1, so C10 lands in column 1, row 4.
    EXPECT_EQ(Texto(r, QStringLiteral("rlmCompNome1")), QStringLiteral("C1\nC4\nC7\nC10"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmCompNome2")), QStringLiteral("C2\nC5\nC8\nC11"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmCompNome3")), QStringLiteral("C3\nC6\nC9\nC12"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmCompValor3")), QStringLiteral("3.000,00\n6.000,00\n9.000,00\n12.000,00"));
    // The total comes from vTPrest and is not added up from the components. Their sum would be
    // 1000 × (1 + ... + 14) = 105.000,00.
    EXPECT_EQ(Texto(r, QStringLiteral("rllVlrTotServico")), QStringLiteral("1.500,00"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllVlrTotReceber")), QStringLiteral("1.400,00"));
}

TEST_F(DACTeCorpo, CaixasDoICMSPelaSituacaoTributaria)
{
    // Each row gives the tax situation, the layout version and the five texts expected. In the
    // last list an empty text is a box printed blank, and "<ausente>" is a box that was not
    // printed.
    struct Caso {
        TCSTIcms cst;
        double versao;
        QStringList esperado;  // base, alíquota, valor, redução, ST
    };
    const Currency cem = Currency(100);
    // Situation 60 appears twice because the version moves the retained amount: in 4.00 the 153,00
    // goes in the ICMS value box, while in 2.00 that box stays blank and the amount moves to the
    // ST box. Situations 45 and ICMSSN have no amounts to show and leave the four boxes blank.
    const std::vector<Caso> casos = {
        {TCSTIcms::cst00, 4.0, {"1.000,00", "12,00", "120,00", "", "<ausente>"}},
        {TCSTIcms::cst20, 4.0, {"1.000,00", "12,00", "120,00", "10,00", "<ausente>"}},
        {TCSTIcms::cst45, 4.0, {"", "", "", "", "<ausente>"}},
        {TCSTIcms::cstICMSSN, 4.0, {"", "", "", "", "<ausente>"}},
        {TCSTIcms::cst60, 4.0, {"900,00", "17,00", "153,00", "", "<ausente>"}},
        {TCSTIcms::cst60, 2.0, {"900,00", "17,00", "", "", "153,00"}},
        {TCSTIcms::cst90, 4.0, {"800,00", "7,00", "56,00", "5,00", "<ausente>"}},
        {TCSTIcms::cstICMSOutraUF, 4.0, {"700,00", "4,00", "28,00", "1,00", "<ausente>"}},
    };
    for (const Caso& caso : casos) {
        TCTe c;
        Montar(c);
        // This replaces the 4.0 set by Montar and must come after it.
        c.infCTe.versao = caso.versao;
        cte::TICMS& i = c.imp.ICMS;
        // Every row fills all the groups below, whatever the situation. The printed numbers then
        // prove that SituTrib selects the group, and that figures from the others do not slip in.
        i.SituTrib = caso.cst;
        // The values follow the field order of the group: situation, base, rate and amount, with
        // 1000 × 12% = 120. Situation 20 uses the same three figures, so its row is told apart by
        // the reduction of 10,00.
        i.ICMS00 = {TCSTIcms::cst00, Currency(1000), Currency(12), Currency(120)};
        i.ICMS20.vBC = Currency(1000);
        i.ICMS20.pICMS = Currency(12);
        i.ICMS20.vICMS = Currency(120);
        i.ICMS20.pRedBC = Currency(10);
        // The retained figures are distinct from the rest: 900 × 17% = 153.
        i.ICMS60.vBCSTRet = Currency(900);
        i.ICMS60.pICMSSTRet = Currency(17);
        i.ICMS60.vICMSSTRet = Currency(153);
        i.ICMS90.vBC = Currency(800);
        i.ICMS90.pICMS = Currency(7);
        i.ICMS90.vICMS = Currency(56);
        i.ICMS90.pRedBC = Currency(5);
        i.ICMSOutraUF.vBCOutraUF = Currency(700);
        i.ICMSOutraUF.pICMSOutraUF = Currency(4);
        i.ICMSOutraUF.vICMSOutraUF = Currency(28);
        // This comes to 1, printed as "1,00", so the reduction of this group differs from the 10
        // and the 5 used above.
        i.ICMSOutraUF.pRedBCOutraUF = Currency(100) / cem;
        const TRelatorioPreparado r = Preparar(c);
        // The order here has to match the one in Caso: base, rate, amount, reduction and ST. The
        // lists are compared whole, so one failure shows the five boxes together.
        const QStringList obtido = {Texto(r, QStringLiteral("rllBaseCalc")), Texto(r, QStringLiteral("rllAliqICMS")),
            Texto(r, QStringLiteral("rllVlrICMS")), Texto(r, QStringLiteral("rllRedBaseCalc")),
            Texto(r, QStringLiteral("rllICMS_ST"))};
        EXPECT_EQ(obtido, caso.esperado) << CSTIcmsToStr(caso.cst).toStdString() << " " << caso.versao;
        // This compares against the library's own description, so it checks that the right one is
        // chosen and not its wording. The literal wording for situation 00 is checked in the PDF
        // test.
        EXPECT_EQ(Texto(r, QStringLiteral("rllSitTrib")), CSTIcmsToDescricao(caso.cst));
    }
}

// ---------------------------------------------------------------------------
// Documentos originários

TEST_F(DACTeCorpo, VinteECincoDocumentosDezLinhasNaPrimeiraPaginaEORestoNaSegunda)
{
    TCTe c;
    Montar(c);
    // Two documents go on each line, odd numbers on the left and even ones on the right. Ten lines
    // take 1 to 20, and the five left over force a second page.
    for (int i = 1; i <= 25; ++i) {
        auto& nf = c.infCTeNorm.infDoc.infNF.New();
        nf.serie = QStringLiteral("1");
        nf.nDoc = QString::number(i);
    }
    const TRelatorioPreparado r = Preparar(c);
    // ASSERT and not EXPECT, here and on the two sizes below: the code that follows indexes the
    // second page and would read out of range if the list had not continued.
    ASSERT_EQ(r.TotalPaginas(), 2);
    // A count of exactly one per page catches a list split into several bands on the same page,
    // which contains() would let through.
    EXPECT_EQ(bandas.count(QStringLiteral("1:rlb_07_HeaderItens")), 1);
    EXPECT_EQ(bandas.count(QStringLiteral("2:rlb_07_HeaderItens")), 1);
    // The continuation page repeats the document header but not the parts, which belong to the
    // first page.
    EXPECT_TRUE(bandas.contains(QStringLiteral("2:rlb_02_Cabecalho")));
    EXPECT_FALSE(bandas.contains(QStringLiteral("2:rlb_03_DadosDACTe")));
    // The page is asked for because each column is a single text per page. Without the prefix
    // nothing would show which page each half of the list belongs to.
    const QStringList c1 = Textos(r, QStringLiteral("rlDocOrig_tpDoc1"), true);
    const QStringList c2 = Textos(r, QStringLiteral("rlDocOrig_tpDoc2"), true);
    ASSERT_EQ(c1.size(), 2);
    ASSERT_EQ(c2.size(), 2);
    // The call to mid(2) drops the "1:" or "2:" put there by Textos. It counts on a page number of
    // one digit.
    const QStringList p1c1 = c1[0].mid(2).split(QLatin1Char('\n'));
    const QStringList p1c2 = c2[0].mid(2).split(QLatin1Char('\n'));
    const QStringList p2c1 = c1[1].mid(2).split(QLatin1Char('\n'));
    const QStringList p2c2 = c2[1].mid(2).split(QLatin1Char('\n'));
    EXPECT_EQ(p1c1.size(), 10);
    EXPECT_EQ(p1c2.size(), 10);
    // a décima linha tem os documentos 19 e 20; a segunda página, 21 a 25
    EXPECT_TRUE(p1c1.last().endsWith(QStringLiteral("1-19")));
    EXPECT_TRUE(p1c2.last().endsWith(QStringLiteral("1-20")));
    // Five documents remain, so the left column has 21, 23 and 25 and the right one 22 and 24.
    EXPECT_EQ(p2c1.size(), 3);
    EXPECT_EQ(p2c2.size(), 2);
    EXPECT_TRUE(p2c1.last().endsWith(QStringLiteral("1-25")));
    // nota em papel: tipo em 33 colunas e o CNPJ do remetente em 20
    EXPECT_EQ(p1c1.first().toStdString(),
        (QStringLiteral("NF").leftJustified(33) + QStringLiteral("11.222.333/0001-81").leftJustified(20) + QStringLiteral("1-1"))
            .toStdString());
    EXPECT_TRUE(c1[0].startsWith(QStringLiteral("1:")));
    EXPECT_TRUE(c1[1].startsWith(QStringLiteral("2:")));
    // a altura da lista segue as linhas (12 por linha e mais 10, com os títulos)
    EXPECT_EQ(alturas[QStringLiteral("rlb_07_HeaderItens")], 22 + 12 * 10 + 10);
}

TEST_F(DACTeCorpo, ChaveDeNFeComOCampoDe54ColunasEListaCurtaNumaPagina)
{
    TCTe c;
    Montar(c);
    // The key is of model 55, with number 4567. The document gets nothing but this key, so the
    // "000004567" expected below has to be taken out of it.
    const QString chave = MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1,
        QDateTime(QDate(2024, 3, 1), QTime(8, 0), kSaoPaulo), 4567, 1, 87654321, 55);
    // The prefix imitates an Id. It must not reach the printed text, which is expected to hold the
    // formatted key alone.
    c.infCTeNorm.infDoc.infNFe.New().chave = QStringLiteral("NFe") + chave;
    const TRelatorioPreparado r = Preparar(c);
    EXPECT_EQ(r.TotalPaginas(), 1);
    // The type and number are padded to 33 columns, as for paper invoices, but the key takes 54 in
    // place of the 20 used for a CNPJ. Padding does not cut, so the trailing spaces are part of
    // the comparison.
    EXPECT_EQ(Texto(r, QStringLiteral("rlDocOrig_tpDoc1")),
        QStringLiteral("NF-E 000004567").leftJustified(33) + FormatarChaveAcesso(chave).leftJustified(54));
    EXPECT_EQ(Texto(r, QStringLiteral("rlDocOrig_tpDoc2")), QStringLiteral("<ausente>"));  // segunda coluna vazia
}

// ---------------------------------------------------------------------------
// Observações e carimbo

TEST_F(DACTeCorpo, ObservacoesEContingenciaECarimboPelaSituacao)
{
    // The first fields are the state of the document, with cancelada going to the component
    // instead. The last two are the stamp and whether the contingency line must appear among the
    // observations.
    struct Caso {
        const char* nome;
        TDoxTipoAmbiente amb;
        TDoxTipoEmissao emis;
        int cStat;
        QString nProt;
        bool cancelada;
        QString carimbo;  // vazio: sem carimbo
        bool linhaContingencia;
    };
    const QString semValorHom = QStringLiteral("CT-e SEM VALOR FISCAL - AMBIENTE DE HOMOLOGAÇÃO");
    const QString naoEnviadoHom = QStringLiteral("CT-e NÃO ENVIADO, SEM VALOR FISCAL - HOMOLOGAÇÃO");
    // The rows show the precedence. Cancellation flagged on the component stamps even a document
    // with status 100. In homologation the text depends on the protocol. FS-DA adds the
    // contingency line while there is no authorisation and loses it once there is one.
    const std::vector<Caso> casos = {
        {"autorizado", TDoxTipoAmbiente::taProducao, TDoxTipoEmissao::teNormal, 100, "1", false, QString(), false},
        {"autorizado e cancelado no componente", TDoxTipoAmbiente::taProducao, TDoxTipoEmissao::teNormal, 100, "1", true,
            QStringLiteral("CT-e CANCELADO"), false},
        {"cancelado", TDoxTipoAmbiente::taProducao, TDoxTipoEmissao::teNormal, 101, "1", false,
            QStringLiteral("CT-e CANCELADO"), false},
        {"denegado", TDoxTipoAmbiente::taProducao, TDoxTipoEmissao::teNormal, 110, "1", false,
            QStringLiteral("CT-e DENEGADO"), false},
        {"rejeitado", TDoxTipoAmbiente::taProducao, TDoxTipoEmissao::teNormal, 204, "", false,
            QStringLiteral("Rejeicao: Duplicidade de CT-e"), false},
        {"não enviado", TDoxTipoAmbiente::taProducao, TDoxTipoEmissao::teNormal, 0, "", false,
            QStringLiteral("CT-e NÃO ENVIADO, SEM VALOR FISCAL"), false},
        {"FS-DA sem autorização", TDoxTipoAmbiente::taProducao, TDoxTipoEmissao::teFSDA, 0, "", false,
            QStringLiteral("CT-e NÃO ENVIADO, SEM VALOR FISCAL"), true},
        {"FS-DA autorizado", TDoxTipoAmbiente::taProducao, TDoxTipoEmissao::teFSDA, 100, "1", false, QString(), false},
        {"homologação com protocolo", TDoxTipoAmbiente::taHomologacao, TDoxTipoEmissao::teNormal, 100, "1", false,
            semValorHom, false},
        {"homologação sem protocolo", TDoxTipoAmbiente::taHomologacao, TDoxTipoEmissao::teNormal, 0, "", false,
            naoEnviadoHom, false},
    };
    for (const Caso& caso : casos) {
        TCTe c;
        Montar(c);
        c.ide.tpAmb = caso.amb;
        c.ide.tpEmis = caso.emis;
        c.procCTe.cStat = caso.cStat;
        c.procCTe.nProt = caso.nProt;
        // The reason is filled in every row, but must be printed only for the rejection. Another
        // stamp showing it would mean that the status was not looked at.
        c.procCTe.xMotivo = QStringLiteral("Rejeicao: Duplicidade de CT-e");
        // Both "<br>" and "|" are line breaks in the observations, so this text must give three
        // lines.
        c.Compl.xObs = QStringLiteral("PRIMEIRA<br>SEGUNDA|TERCEIRA");
        // The flag belongs to the component, which outlives the document, so it has to be written
        // in each pass and not just in the row that cancels.
        dacte.Cancelada = caso.cancelada;
        const TRelatorioPreparado r = Preparar(c);
        const QString rotulo = QString::fromUtf8(caso.nome);
        EXPECT_EQ(Texto(r, QStringLiteral("rllMsgTeste")), caso.carimbo.isEmpty() ? QStringLiteral("<ausente>") : caso.carimbo)
            << rotulo.toStdString();
        QStringList linhas = Texto(r, QStringLiteral("rlmObs")).split(QLatin1Char('\n'));
        // Only the first three lines are compared, since contingency and padding may add others
        // after them.
        EXPECT_EQ(linhas.mid(0, 3), (QStringList{QStringLiteral("PRIMEIRA"), QStringLiteral("SEGUNDA"), QStringLiteral("TERCEIRA")}))
            << rotulo.toStdString();
        EXPECT_EQ(linhas.contains(QStringLiteral("DACTE em Contingência - Impresso em decorrência de problemas técnicos.")),
            caso.linhaContingencia)
            << rotulo.toStdString();
        // homologação: a observação curta vai a seis linhas
        if (caso.amb == TDoxTipoAmbiente::taHomologacao) {
            // The observation has three lines here, so three more are added to reach six.
            EXPECT_EQ(linhas.size(), 6) << rotulo.toStdString();
        }
        if (!caso.carimbo.isEmpty()) {
            // The stamp needs room: even with few lines of text, the band may not be lower than
            // 68.
            EXPECT_GE(alturas[QStringLiteral("rlb_09_Obs")], 68) << rotulo.toStdString();
        }
    }
    // This keeps the EPEC part independent of whichever row comes last in the table.
    dacte.Cancelada = false;

    // EPEC recebida: as duas linhas
    TCTe e;
    Montar(e);
    e.ide.tpEmis = TDoxTipoEmissao::teDPEC;
    // Montar leaves an authorised document. Status and protocol are wiped so that the contingency
    // text rests on the emission type and on EPECEnviado.
    e.procCTe.cStat = 0;
    e.procCTe.nProt.clear();
    dacte.EPECEnviado = true;
    // No observation was set, so the whole text must be these two lines. An empty line before them
    // would make the comparison fail.
    const QStringList linhas = Texto(Preparar(e), QStringLiteral("rlmObs")).split(QLatin1Char('\n'));
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("DACTE em Contingência - Impresso em decorrência de problemas técnicos."),
                          QStringLiteral("EPEC regularmente recebida pela Receita Federal do Brasil")}));
}

// ---------------------------------------------------------------------------
// PDF de verdade com o corpo preenchido

TEST_F(DACTeCorpo, PDFComPartesValoresListaEmDuasPaginasEObservacoes)
{
    // The other tests look at the prepared pages, whereas this one goes through SalvarPDF and
    // reads the text back from the file. That also covers the drawing of accents and of the second
    // page.
    TCTe c;
    Montar(c);
    // Montar's protocol stays in place, so the stamp expected is "CT-e SEM VALOR FISCAL - AMBIENTE
    // DE HOMOLOGAÇÃO" and not the text for a document that was not sent.
    c.ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
    c.ide.toma03.toma = TpcteTomador::tmDestinatario;
    c.Compl.xObs = QStringLiteral("ENTREGAR NO PORTAO 3");
    c.infCTeNorm.infCarga.proPred = QStringLiteral("GRAOS");
    auto& q = c.infCTeNorm.infCarga.infQ.New();
    q.cUnid = TUnidMed::uKG;
    q.tpMed = QStringLiteral("PESO BRUTO");
    q.qCarga = Currency(2500);
    auto& frete = c.vPrest.Comp.New();
    frete.xNome = QStringLiteral("FRETE PESO");
    frete.vComp = Currency(1500);
    c.imp.ICMS.SituTrib = TCSTIcms::cst00;
    // The amount agrees with base and rate, 1500 × 12% = 180, and "180,00" is looked for in the
    // PDF.
    c.imp.ICMS.ICMS00 = {TCSTIcms::cst00, Currency(1500), Currency(12), Currency(180)};
    // As in the list test, 25 documents need two pages. Finding "1-25" in the file proves that the
    // second one was written.
    for (int i = 1; i <= 25; ++i) {
        auto& nf = c.infCTeNorm.infDoc.infNF.New();
        nf.serie = QStringLiteral("1");
        nf.nDoc = QString::number(i);
    }
    const QString arquivo = pasta.Arquivo(QStringLiteral("corpo.pdf"));
    TfrmDACTeRL::SalvarPDF(dacte, TLeiauteDACTe::Retrato, c, arquivo);
    // Without the file there is nothing for the text extraction to read, so the test stops here.
    ASSERT_TRUE(QFile::exists(arquivo));
    GuardaParaVer(arquivo, QStringLiteral("dacte-retrato-corpo.pdf"));
    const QString texto = TextoPDF(arquivo);
    // These are fragments and not whole lines, because the text taken from a PDF does not keep the
    // layout of the page. On failure the full text is shown.
    for (const QString& esperado :
        {QStringLiteral("REMETENTE SA"), QStringLiteral("DESTINATARIO PF"), QStringLiteral("2.500,0000"),
            QStringLiteral("FRETE PESO"), QStringLiteral("00 - TRIBUTAÇÃO NORMAL DO ICMS"), QStringLiteral("180,00"),
            QStringLiteral("1-25"), QStringLiteral("ENTREGAR NO PORTAO 3"),
            QStringLiteral("CT-e SEM VALOR FISCAL - AMBIENTE DE HOMOLOGAÇÃO")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
}

// ---------------------------------------------------------------------------
// Canhoto

TEST_F(DACTeCorpo, CanhotoPeloDesenhoPelaPosicaoEPeloModal)
{
    // The expected list holds "band+height" in printing order, so one comparison covers which
    // receipt was chosen, its size and its side of the cut line.
    struct Caso {
        const char* nome;
        TPosReciboLayout desenho;
        TPosRecibo posicao;
        bool resumo;
        TModal modal;
        TpcteTipoCTe tipo;
        QStringList esperado;  // bandas do canhoto na primeira página, em ordem, com a altura
        bool noPe;             // a linha de corte e o canhoto no pé da página
    };
    // The cut line is expected in every row with the same height, even in those where no receipt
    // is printed.
    const QString div = QStringLiteral("rlb_DivisaoRecibo+12");
    // At the top the receipt comes before the cut line, and at the foot the order is reversed. The
    // summary adds 20 to the bar layout, from 65 to 85. Air transport has its own band, 116 high,
    // while the substitute and the simplified types keep just the cut line.
    const std::vector<Caso> casos = {
        {"padrão no alto", TPosReciboLayout::prlPadrao, TPosRecibo::prCabecalho, false, TModal::mdRodoviario,
            TpcteTipoCTe::tcNormal, {QStringLiteral("rlb_01_Recibo+72"), div}, false},
        {"padrão no pé", TPosReciboLayout::prlPadrao, TPosRecibo::prRodape, false, TModal::mdRodoviario,
            TpcteTipoCTe::tcNormal, {div, QStringLiteral("rlb_01_Recibo+72")}, true},
        {"barras", TPosReciboLayout::prlBarra, TPosRecibo::prCabecalho, false, TModal::mdRodoviario,
            TpcteTipoCTe::tcNormal, {QStringLiteral("rlb_01_ReciboBarra+65"), div}, false},
        {"barras com resumo", TPosReciboLayout::prlBarra, TPosRecibo::prCabecalho, true, TModal::mdRodoviario,
            TpcteTipoCTe::tcNormal, {QStringLiteral("rlb_01_ReciboBarra+85"), div}, false},
        {"aéreo", TPosReciboLayout::prlPadrao, TPosRecibo::prCabecalho, false, TModal::mdAereo, TpcteTipoCTe::tcNormal,
            {QStringLiteral("rlb_01_Recibo_Aereo+116"), div}, false},
        {"aéreo substituto", TPosReciboLayout::prlPadrao, TPosRecibo::prCabecalho, false, TModal::mdAereo,
            TpcteTipoCTe::tcSubstituto, {div}, false},
        {"simplificado", TPosReciboLayout::prlPadrao, TPosRecibo::prCabecalho, false, TModal::mdRodoviario,
            TpcteTipoCTe::tcCTeSimp, {div}, false},
    };
    for (const Caso& caso : casos) {
        TCTe c;
        Montar(c);
        c.ide.modal = caso.modal;
        c.ide.tpCTe = caso.tipo;
        // All three options are written in each pass because dacte keeps what the previous row
        // left.
        dacte.PosCanhotoLayout = caso.desenho;
        dacte.PosCanhoto = caso.posicao;
        dacte.ExibeResumoCanhoto = caso.resumo;
        // The form is used directly because the test needs the top and the order of the bands,
        // which the fixture's Preparar does not keep. That also means bandas and alturas are not
        // updated here.
        TfrmDACTeRLRetrato form(dacte, c);
        const TRelatorioPreparado r = form.Preparar();
        QStringList canhoto;
        // The value -1 means "not found yet". It cannot be taken for a real position, since 0 is a
        // valid top.
        double topoCabecalho = -1, topoCanhoto = -1;
        for (const TBandaImpressaDACTe& b : form.BandasImpressas()) {
            if (b.Pagina != 1) continue;
            if (b.Nome == QLatin1String("rlb_02_Cabecalho")) topoCabecalho = b.Topo;
            if (b.Nome == QLatin1String("rlb_DivisaoRecibo") || b.Nome.startsWith(QLatin1String("rlb_01_"))) {
                // A whole height is written without decimals, so 72 gives "rlb_01_Recibo+72", the
                // form used in the table.
                canhoto << b.Nome + QLatin1Char('+') + QString::number(b.Altura);
                // Only the first band of the group counts, so this is the top of the whole block,
                // be it the receipt or the cut line.
                if (topoCanhoto < 0) topoCanhoto = b.Topo;
            }
        }
        const std::string rotulo = caso.nome;
        EXPECT_EQ(canhoto, caso.esperado) << rotulo;
        if (caso.noPe) {
            // With the receipt at the foot, nothing comes before the header, which has to start at
            // the top of the page.
            EXPECT_EQ(topoCabecalho, 0) << rotulo;
            // The block must end at the lower margin. Its top is the usable height of the A4
            // sheet, 297 mm less both margins, converted to pixels, minus 84: 12 for the cut line
            // and 72 for the receipt. The tolerance absorbs rounding in the conversion.
            EXPECT_NEAR(topoCanhoto, MmParaPx(297 - dacte.MargemSuperior() - dacte.MargemInferior()) - 84, 0.01) << rotulo;
        } else {
            // This also holds for the rows with no receipt, where the cut line itself starts the
            // page.
            EXPECT_EQ(topoCanhoto, 0) << rotulo;
        }
        if (caso.resumo) {
            EXPECT_NE(Texto(r, QStringLiteral("RLBarraResumo")).indexOf(QStringLiteral("TOMADOR")), -1) << rotulo;
        }
    }
    // The CT-e OS check below needs the standard layout at the top and no summary, whatever the
    // last row of the table was.
    dacte.PosCanhotoLayout = TPosReciboLayout::prlPadrao;
    dacte.PosCanhoto = TPosRecibo::prCabecalho;
    dacte.ExibeResumoCanhoto = false;

    // número, série e a palavra do CT-e OS no canhoto padrão
    TCTe os;
    Montar(os, 67);
    const TRelatorioPreparado r = Preparar(os);
    EXPECT_EQ(Texto(r, QStringLiteral("rllCTe2")), QStringLiteral("CT-E OS"));
    // The number is padded to nine digits and split by points, 321 becoming "000.000.321". The
    // series is printed without padding.
    EXPECT_EQ(Texto(r, QStringLiteral("rllNumCTe2")), QStringLiteral("000.000.321"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllSerie2")), QStringLiteral("1"));
    // With the summary switched off, the object is still placed and its text is empty.
    EXPECT_EQ(Texto(r, QStringLiteral("rllResumoCanhotoCTe")), QString());
}

}  // namespace dac_te_corpo_test
