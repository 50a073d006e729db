// Grupos de detalhe do produto no XML da NF-e: DI com adições, detExport,
// rastro, veicProd, med, arma e comb. Regras de versão, conferências,
// limites de ocorrência, leitura de volta e documentos validados pelo
// esquema oficial.
#include "fiscal/engine/DoxDFeSSL.h"
#include "tests/fiscal_nfe/NFeXmlApoioTeste.h"
#include "tests/support/CertificadosTeste.h"

#include <gtest/gtest.h>

#include <functional>

namespace n_fe_produto_detalhe_test {

using namespace ApoioNFeXml;

namespace {

using No = std::unique_ptr<TDoxXmlNode>;

// Opens the protected group generators of TNFeXmlWriter to the tests, so one group can be produced
// and compared alone instead of being searched for in the full document. A test builds the model,
// creates the writer over it, calls Preparar and then a generator with the zero-based item index.
// The generators read the model when they are called: later changes to the same TNFe, even to its
// version, show up in the next call without a new writer.
class TEscritorProduto : public TEscritorTeste {
public:
    using TEscritorTeste::TEscritorTeste;
    using TNFeXmlWriter::GerarDetProdArma;
    using TNFeXmlWriter::GerarDetProdComb;
    using TNFeXmlWriter::GerarDetProdDI;
    using TNFeXmlWriter::GerarDetProddetExport;
    using TNFeXmlWriter::GerarDetProdMed;
    using TNFeXmlWriter::GerarDetProdRastro;
    using TNFeXmlWriter::GerarDetProdVeicProd;

    // Runs one whole generation before the generators are called directly, then throws its alerts
    // away. The clearing has to come last: the full pass also visits the group under test, so its
    // alerts would otherwise sit beside those of the direct call and the exact list comparisons
    // would fail. A test that wants the alerts of the full pass must call GerarXml itself.
    void Preparar()
    {
        // The expected alerts are written in this shape, for example "I22|UFDesemb|Conteúdo
        // inválido", so the format has to be in place before any alert is raised.
        Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
        GerarXml();
        ListaDeAlertas.clear();
    }

    // A generator that leaves its group out returns a null node, which becomes an empty string
    // here; an omitted group can then be checked by comparing with QString().
    static QString Texto(const No& no) { return no ? no->OuterXml() : QString(); }
    // Joins the nodes in list order with nothing between them, so a generator that returns a list
    // is compared in the same way as one that returns a single node. An empty list gives an empty
    // text.
    static QString Texto(const TListaElementos& lista)
    {
        QString t;
        // Every entry is dereferenced, so a list must hold real nodes only; an absent group has to
        // be left out of it, not added as null.
        for (const No& n : lista) t += n->OuterXml();
        return t;
    }
};

using TLeitorProduto = TLeitorTeste;

// Documento de um item na versão dada (datas da DI, do lote etc. em 2025).
TDetCollectionItem& Documento(TNFe& nfe, double versao)
{
    // The base document comes with several items and is cut from the end, so the one that stays is
    // the first. That is why the tests pass index 0 to the generators.
    MontarNFe(nfe);
    while (nfe.Det.Count() > 1) nfe.Det.Delete(nfe.Det.Count() - 1);
    // Set after MontarNFe, so that nothing done while building the base document can replace the
    // version under test.
    nfe.infNFe.Versao = versao;
    // The reference points into nfe, which must outlive it; the tests use it to fill the product
    // before generating.
    return nfe.Det.Items(0);
}

// Appends a complete DI with one addition, all with values accepted at 4.00 without alerts. A test
// case can then change a single field through the returned reference and be sure that any
// difference comes from that change. Each call adds another DI, which the limit test uses to build
// long lists.
TDICollectionItem& DI(TProd& p)
{
    TDICollectionItem& di = p.DI.New();
    di.nDI = QStringLiteral("2512345678");
    di.dDI = QDate(2025, 2, 20);
    di.xLocDesemb = QStringLiteral("PORTO DE SANTOS");
    di.UFDesemb = QStringLiteral("SP");
    di.dDesemb = QDate(2025, 2, 25);
    // With this transport code vAFRMM is written even when it is zero; with tpViaTransp4 a zero
    // value is dropped. The first two cases of DIRegrasPorCaso depend on this difference.
    di.tpViaTransp = TtpViaTransp::tpViaTransp1;
    di.vAFRMM = M("12.5");
    di.tpIntermedio = TtpIntermedio::tpIntermedio2;
    // This one field holds either kind of document number: these 14 digits come out as CNPJ, while
    // the 11 digits used in a later case come out as CPF.
    di.CNPJ = QStringLiteral("11222333000181");
    di.UFTerceiro = QStringLiteral("RJ");
    di.cExportador = QStringLiteral("EXP-01");
    TAdiCollectionItem& a = di.adi.New();
    a.nAdicao = 1;
    a.nSeqAdic = 1;
    a.cFabricante = QStringLiteral("FAB-01");
    // nDraw is left empty on purpose of the cases below: an addition without it raises no alert
    // and has no nDraw element, so a test that needs one fills it with Drawback().
    a.vDescDI = M("1.5");
    return di;
}

// Número de drawback válido: ano corrente e dígito módulo 11 dos oito
// primeiros (pesos 2 a 9 da direita para a esquerda).
QString Drawback()
{
    // The year is padded to two digits, so the base always has eight. With year 25 the base is
    // "25123456", and the code below turns it into "251234568".
    const QString base = QStringLiteral("%1").arg(QDate::currentDate().year() % 100, 2, 10, QLatin1Char('0'))
        + QStringLiteral("123456");
    int soma = 0;
    int peso = 2;
    // For "25123456" the products from right to left are 12, 15, 16, 15, 12, 7, 40 and 18, which
    // add up to 135.
    for (int i = base.size() - 1; i >= 0; --i) {
        soma += base.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0. In
    // the example 135 % 11 is 3 and the digit is 11 - 3 = 8.
    const int dv = resto < 2 ? 0 : 11 - resto;
    return base + QString::number(dv);
}

// Registro de exportação do ano corrente deslocado de "anos".
QString RegistroExportacao(int anos)
{
    // The year is taken from the clock because the writer accepts the current year and rejects one
    // two years old; a fixed text would start to fail with time. In 2025, an offset of 0 gives
    // "251234567001" and -2 gives "231234567001".
    return QStringLiteral("%1%2").arg((QDate::currentDate().year() + anos) % 100, 2, 10, QLatin1Char('0'))
        .arg(QStringLiteral("1234567001"));
}

} // namespace

// ---------------------------------------------------------------------------
// Importação

TEST(NFeProdutoDetalhe, DIComAdicaoNa400)
{
    TNFe nfe;
    TDetCollectionItem& item = Documento(nfe, 4.00);
    TDICollectionItem& di = DI(item.Prod);
    di.adi.Items(0).nDraw = Drawback();
    TEscritorProduto w(nfe);
    w.Preparar();
    // Compares the whole text, which fixes the order of the elements and the decimals as well as
    // the values: 12.5 must come out as 12.50 and 1.5 as 1.50. The number from Drawback() is
    // joined in because it changes with the year.
    EXPECT_EQ(w.Texto(w.GerarDetProdDI(0)),
              QStringLiteral("<DI><nDI>2512345678</nDI><dDI>2025-02-20</dDI><xLocDesemb>PORTO DE SANTOS</xLocDesemb>"
                             "<UFDesemb>SP</UFDesemb><dDesemb>2025-02-25</dDesemb><tpViaTransp>1</tpViaTransp>"
                             "<vAFRMM>12.50</vAFRMM><tpIntermedio>2</tpIntermedio><CNPJ>11222333000181</CNPJ>"
                             "<UFTerceiro>RJ</UFTerceiro><cExportador>EXP-01</cExportador><adi><nAdicao>1</nAdicao>"
                             "<nSeqAdic>1</nSeqAdic><cFabricante>FAB-01</cFabricante><vDescDI>1.50</vDescDI>"
                             "<nDraw>")
                  + Drawback() + QStringLiteral("</nDraw></adi></DI>"));
    // An empty list also shows that the generated drawback number passes the writer's check. The
    // alerts are printed on failure, since the size alone would not tell which field was refused.
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
}

TEST(NFeProdutoDetalhe, DIRegrasPorCaso)
{
    // contem and naoContem only look for fragments, and empty lists check nothing, but alertas is
    // compared whole: a row with no alerts listed demands that none appear.
    struct Caso {
        const char* nome;
        double versao;
        std::function<void(TDICollectionItem&)> ajustar;
        std::vector<const char*> contem;
        std::vector<const char*> naoContem;
        QStringList alertas;
    };
    // Two rules run through the rows. A field that does not belong to the version or the transport
    // code disappears without an alert, even when filled. A value that fails a check is still
    // written as given and only adds an alert, as with UFDesemb "XX" or the drawback "123456789".
    // "EX" is accepted in UFDesemb although it is not a state.
    const Caso casos[] = {
        {"maritimo sem AFRMM", 4.00, [](TDICollectionItem& d) { d.vAFRMM = Currency(); }, {"<vAFRMM>0.00</vAFRMM>"},
         {}, {}},
        {"rodoviario sem AFRMM", 4.00,
         [](TDICollectionItem& d) {
             d.vAFRMM = Currency();
             d.tpViaTransp = TtpViaTransp::tpViaTransp4;
         },
         {"<tpViaTransp>4</tpViaTransp><tpIntermedio>"}, {"vAFRMM"}, {}},
        {"2.00 sem os campos novos", 2.00, [](TDICollectionItem&) {}, {"<dDesemb>2025-02-25</dDesemb><cExportador>"},
         {"tpViaTransp", "vAFRMM", "tpIntermedio", "CNPJ", "UFTerceiro"}, {}},
        {"CPF do adquirente", 4.00, [](TDICollectionItem& d) { d.CNPJ = QStringLiteral("52998224725"); },
         {"<CPF>52998224725</CPF>"}, {"<CNPJ>"}, {}},
        {"sem adquirente", 4.00,
         [](TDICollectionItem& d) {
             // Both fields are emptied together, and the row expects neither an element nor an
             // alert, so the buyer's data is optional in this DI.
             d.CNPJ.clear();
             d.UFTerceiro.clear();
         },
         {"<tpIntermedio>2</tpIntermedio><cExportador>"}, {"CNPJ", "CPF", "UFTerceiro"}, {}},
        {"UF do desembaraco invalida", 4.00, [](TDICollectionItem& d) { d.UFDesemb = QStringLiteral("XX"); },
         {"<UFDesemb>XX</UFDesemb>"}, {}, {QStringLiteral("I22|UFDesemb|Conteúdo inválido")}},
        {"desembaraco no exterior", 4.00, [](TDICollectionItem& d) { d.UFDesemb = QStringLiteral("EX"); },
         {"<UFDesemb>EX</UFDesemb>"}, {}, {}},
        {"UF do terceiro invalida", 4.00, [](TDICollectionItem& d) { d.UFTerceiro = QStringLiteral("ZZ"); }, {}, {},
         {QStringLiteral("I23e|UFTerceiro|Conteúdo inválido")}},
        {"drawback invalido", 4.00, [](TDICollectionItem& d) { d.adi.Items(0).nDraw = QStringLiteral("123456789"); },
         {"<nDraw>123456789</nDraw>"}, {}, {QStringLiteral("I29a|nDraw|Conteúdo inválido")}},
        {"adicao sem numero", 4.00, [](TDICollectionItem& d) { d.adi.Items(0).nAdicao = 0; },
         {"<adi><nSeqAdic>1</nSeqAdic>"}, {"nAdicao"}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        TDetCollectionItem& item = Documento(nfe, c.versao);
        // The DI is added to the document first and then changed in place through the reference.
        // As document, DI and writer are new in each turn, no change leaks into the next case.
        c.ajustar(DI(item.Prod));
        TEscritorProduto w(nfe);
        w.Preparar();
        const QString xml = w.Texto(w.GerarDetProdDI(0));
        for (const char* t : c.contem) EXPECT_TRUE(xml.contains(QLatin1String(t))) << xml.toStdString();
        for (const char* t : c.naoContem) EXPECT_FALSE(xml.contains(QLatin1String(t))) << xml.toStdString();
        EXPECT_EQ(w.ListaDeAlertas, c.alertas);
    }
}

// Going over a limit does not cut the list: all the occurrences are written and a single alert is
// raised for the whole list. Each row is run twice, once with one occurrence too many and once
// with exactly the maximum, to catch a comparison that is off by one.
TEST(NFeProdutoDetalhe, ListasAlemDoLimiteSaoEscritasInteirasComUmAlerta)
{
    // quantidade is the maximum plus one, such as 101 for a limit of 100. novo adds one occurrence
    // per call and is called that many times; gerar chooses the generator that writes the group.
    struct Caso {
        const char* grupo;
        double versao;
        int quantidade;
        std::function<void(TProd&)> novo;
        std::function<TListaElementos(TEscritorProduto&)> gerar;
        const char* alerta;
    };
    const Caso casos[] = {
        {"DI", 4.00, 101, [](TProd& p) { DI(p); }, [](TEscritorProduto& w) { return w.GerarDetProdDI(0); },
         "I18|DI|Número de ocorrências maior que o máximo permitido - Máximo 100"},
        {"adi", 4.00, 1000,
         [](TProd& p) {
             // DI() brings an addition of its own, so the first call removes it and the count
             // depends on these calls alone. If it stayed, the first run would have 1001 additions
             // instead of 1000, and the second would have 1000 and go over the limit of 999. Later
             // calls find the DI already there and only append.
             if (p.DI.Count() == 0) DI(p).adi.Clear();
             TAdiCollectionItem& a = p.DI.Items(0).adi.New();
             a.nSeqAdic = 1;
             a.cFabricante = QStringLiteral("F");
         },
         [](TEscritorProduto& w) { return w.GerarDetProdDI(0); },
         "I25|adi|Número de ocorrências maior que o máximo permitido - Máximo 999"},
        {"detExport", 4.00, 501, [](TProd& p) { p.detExport.New(); },
         [](TEscritorProduto& w) { return w.GerarDetProddetExport(0); },
         "I50|detExport|Número de ocorrências maior que o máximo permitido - Máximo 500"},
        {"rastro", 4.00, 501,
         [](TProd& p) {
             TRastroCollectionItem& r = p.rastro.New();
             r.nLote = QStringLiteral("L");
             r.dFab = QDate(2025, 1, 1);
             r.dVal = QDate(2026, 1, 1);
         },
         [](TEscritorProduto& w) { return w.GerarDetProdRastro(0); },
         "I80|rastro|Número de ocorrências maior que o máximo permitido - Máximo 500"},
        {"med 4.00", 4.00, 2, [](TProd& p) { p.med.New().cProdANVISA = QStringLiteral("1234567890123"); },
         [](TEscritorProduto& w) { return w.GerarDetProdMed(0); },
         "K01|med|Número de ocorrências maior que o máximo permitido - Máximo 1"},
        {"arma", 4.00, 501,
         [](TProd& p) {
             TArmaCollectionItem& a = p.arma.New();
             a.nSerie = QStringLiteral("S");
             a.nCano = QStringLiteral("C");
             a.descr = QStringLiteral("D");
         },
         [](TEscritorProduto& w) { return w.GerarDetProdArma(0); },
         "L01|arma|Número de ocorrências maior que o máximo permitido - Máximo 500"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.grupo);
        TNFe nfe;
        TDetCollectionItem& item = Documento(nfe, c.versao);
        for (int i = 0; i < c.quantidade; ++i) c.novo(item.Prod);
        TEscritorProduto w(nfe);
        w.Preparar();
        const TListaElementos lista = c.gerar(w);
        // Takes the part before the first space, so the label "med 4.00" gives the tag "med"; a
        // label without a space is used whole.
        const QString grupo = QString::fromLatin1(c.grupo).section(QLatin1Char(' '), 0, 0);
        const QString xml = w.Texto(lista);
        // Counting the opening tag with both brackets avoids matching a longer name that begins in
        // the same way. It proves that the occurrences beyond the limit were written too.
        EXPECT_EQ(int(xml.count(QStringLiteral("<") + grupo + QStringLiteral(">"))), c.quantidade);
        // Only the alerts about occurrences are kept, because the items here are barely filled and
        // other checks are not the subject. The comparison with a list of one rejects an alert per
        // extra item. fromUtf8 is needed for the accented text.
        EXPECT_EQ(w.ListaDeAlertas.filter(QStringLiteral("ocorrências")), QStringList(QString::fromUtf8(c.alerta)));
        // Na divisa não há alerta.
        TNFe nfe2;
        TDetCollectionItem& item2 = Documento(nfe2, c.versao);
        // Stops one short of quantidade: 100 DIs, 999 additions or a single med, which is exactly
        // the maximum.
        for (int i = 0; i + 1 < c.quantidade; ++i) c.novo(item2.Prod);
        TEscritorProduto w2(nfe2);
        w2.Preparar();
        c.gerar(w2);
        EXPECT_TRUE(w2.ListaDeAlertas.filter(QStringLiteral("ocorrências")).isEmpty());
    }
}

// ---------------------------------------------------------------------------
// Exportação e rastreabilidade

TEST(NFeProdutoDetalhe, DetExport)
{
    const QString chave = ApoioNFe::Chave(55);
    struct Caso {
        const char* nome;
        QString nDraw, nRE, chNFe;
        const char* qExport;
        QString esperado;
        QStringList alertas;
    };
    // A drawback alone gives no exportInd, while a filled nRE or chNFe brings the inner group with
    // all its elements, even an empty nRE. The "NFe" prefix is removed from the key. An nRE made
    // of zeros passes the check. The key "123" raises two alerts, one for its length and one for
    // its content, and is written all the same.
    const Caso casos[] = {
        {"so drawback", Drawback(), {}, {}, "0", QStringLiteral("<detExport><nDraw>") + Drawback()
                                                     + QStringLiteral("</nDraw></detExport>"),
         {}},
        {"chave com prefixo", {}, QStringLiteral("000000000000"), QStringLiteral("NFe") + chave, "10.5",
         QStringLiteral("<detExport><exportInd><nRE>000000000000</nRE><chNFe>") + chave
             + QStringLiteral("</chNFe><qExport>10.5000</qExport></exportInd></detExport>"),
         {}},
        {"registro do ano corrente", {}, RegistroExportacao(0), chave, "1",
         QStringLiteral("<detExport><exportInd><nRE>") + RegistroExportacao(0) + QStringLiteral("</nRE><chNFe>")
             + chave + QStringLiteral("</chNFe><qExport>1.0000</qExport></exportInd></detExport>"),
         {}},
        {"registro de dois anos atras", {}, RegistroExportacao(-2), chave, "1",
         QStringLiteral("<detExport><exportInd><nRE>") + RegistroExportacao(-2) + QStringLiteral("</nRE><chNFe>")
             + chave + QStringLiteral("</chNFe><qExport>1.0000</qExport></exportInd></detExport>"),
         {QStringLiteral("I53|nRE|Conteúdo inválido")}},
        {"chave e drawback invalidos", QStringLiteral("111111111"), {}, QStringLiteral("123"), "1",
         QStringLiteral("<detExport><nDraw>111111111</nDraw><exportInd><nRE></nRE><chNFe>123</chNFe><qExport>1.0000"
                        "</qExport></exportInd></detExport>"),
         {QStringLiteral("I51|nDraw|Conteúdo inválido"), QStringLiteral("I54|chNFe|Tamanho menor que o mínimo "
                                                                        "permitido [123]"),
          QStringLiteral("I54|chNFe|Conteúdo inválido")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        TDetCollectionItem& item = Documento(nfe, 4.00);
        TdetExportCollectionItem& e = item.Prod.detExport.New();
        e.nDraw = c.nDraw;
        e.nRE = c.nRE;
        e.chNFe = c.chNFe;
        e.qExport = M(c.qExport);
        TEscritorProduto w(nfe);
        w.Preparar();
        EXPECT_EQ(w.Texto(w.GerarDetProddetExport(0)), c.esperado);
        // The order counts as well: in the last case the nDraw alert must come before the two for
        // chNFe, just as the elements are written.
        EXPECT_EQ(w.ListaDeAlertas, c.alertas);
    }
}

// Looks at the full document and not at GerarDetProdRastro, so the test holds wherever the writer
// applies the version rule. The same filled rastro is used in both versions.
TEST(NFeProdutoDetalhe, RastroSoDa400EmDiante)
{
    for (const double versao : {3.10, 4.00}) {
        TNFe nfe;
        TDetCollectionItem& item = Documento(nfe, versao);
        TRastroCollectionItem& r = item.Prod.rastro.New();
        r.nLote = QStringLiteral("LOTE-9");
        r.qLote = M("12.5");
        r.dFab = QDate(2025, 1, 10);
        r.dVal = QDate(2026, 1, 10);
        r.cAgreg = QStringLiteral("AG1");
        TEscritorProduto w(nfe);
        w.Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
        w.GerarXml();
        const QString esperado = QStringLiteral("<rastro><nLote>LOTE-9</nLote><qLote>12.500</qLote>"
                                                "<dFab>2025-01-10</dFab><dVal>2026-01-10</dVal><cAgreg>AG1</cAgreg>"
                                                "</rastro>");
        // One comparison covers both turns: the group must be there at 4.00 and must be missing at
        // 3.10.
        EXPECT_EQ(w.Xml().contains(esperado), versao >= 4.00);
    }
}

// ---------------------------------------------------------------------------
// Veículos, medicamentos e armas

TEST(NFeProdutoDetalhe, VeiculoNovo)
{
    TNFe nfe;
    TDetCollectionItem& item = Documento(nfe, 4.00);
    TveicProd& v = item.Prod.veicProd;
    // A chassi made only of spaces counts as empty, and without a chassi the whole group is left
    // out.
    v.chassi = QStringLiteral("   ");
    TEscritorProduto w(nfe);
    w.Preparar();
    EXPECT_EQ(w.Texto(w.GerarDetProdVeicProd(0)), QString());

    // From here on the same writer is used again. v refers to the product inside nfe, so these
    // values reach the next generator call without another Preparar.
    v.tpOp = TpcnTipoOperacao::toFaturamentoDireto;
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    v.cCor = QStringLiteral("01");
    v.xCor = QStringLiteral("PRATA");
    v.pot = QStringLiteral("80");
    v.cilin = QStringLiteral("1598");
    v.pesoL = QStringLiteral("1.1");
    v.pesoB = QStringLiteral("1.5");
    v.nSerie = QStringLiteral("123");
    v.tpComb = QStringLiteral("16");
    v.nMotor = QStringLiteral("MOTOR123");
    // Several measures of the vehicle are text fields and come out exactly as typed, so
    // "1.5000000" keeps its seven decimals and "1.1" gets none added.
    v.CMT = QStringLiteral("1.5000000");
    v.dist = QStringLiteral("2.50");
    v.anoMod = 2025;
    v.anoFab = 2024;
    v.tpPint = QStringLiteral("S");
    v.tpVeic = 6;
    v.espVeic = 1;
    v.VIN = QStringLiteral("N");
    v.condVeic = TpcnCondicaoVeiculo::cvAcabado;
    v.cMod = QStringLiteral("123456");
    v.cCorDENATRAN = QStringLiteral("10");
    v.lota = 5;
    // Zero is a real code here and must be written as 0, not dropped as an empty value.
    v.tpRest = 0;
    EXPECT_EQ(w.Texto(w.GerarDetProdVeicProd(0)),
              QStringLiteral("<veicProd><tpOp>2</tpOp><chassi>9BWZZZ377VT004251</chassi><cCor>01</cCor>"
                             "<xCor>PRATA</xCor><pot>80</pot><cilin>1598</cilin><pesoL>1.1</pesoL><pesoB>1.5</pesoB>"
                             "<nSerie>123</nSerie><tpComb>16</tpComb><nMotor>MOTOR123</nMotor><CMT>1.5000000</CMT>"
                             "<dist>2.50</dist><anoMod>2025</anoMod><anoFab>2024</anoFab><tpPint>S</tpPint>"
                             "<tpVeic>6</tpVeic><espVeic>1</espVeic><VIN>N</VIN><condVeic>1</condVeic>"
                             "<cMod>123456</cMod><cCorDENATRAN>10</cCorDENATRAN><lota>5</lota><tpRest>0</tpRest>"
                             "</veicProd>"));
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();

    // Leiaute anterior à 2.00: nomes antigos e sem os três campos do fim.
    nfe.infNFe.Versao = 1.10;
    // The group is generated again from the same data after the version alone has changed, so the
    // differences come from the layout: cilin is now written as CM3 and CMT as CMKG.
    const QString antigo = w.Texto(w.GerarDetProdVeicProd(0));
    EXPECT_TRUE(antigo.contains(QStringLiteral("<CM3>1598</CM3>")));
    EXPECT_TRUE(antigo.contains(QStringLiteral("<CMKG>1.5000000</CMKG>")));
    // Checking the end of the text proves that cCorDENATRAN, lota and tpRest are gone although
    // they are still filled.
    EXPECT_TRUE(antigo.endsWith(QStringLiteral("<cMod>123456</cMod></veicProd>")));
}

TEST(NFeProdutoDetalhe, MedicamentoPorVersaoEArma)
{
    // The med is filled with the fields of both layouts, and the version decides which are used.
    // At 3.10 the batch, its quantity and dates are written; at 4.00 the registration code and the
    // exemption reason take their place. vPMC appears in both. The fields that are not used simply
    // stay out.
    for (const double versao : {3.10, 4.00}) {
        TNFe nfe;
        TDetCollectionItem& item = Documento(nfe, versao);
        TMedCollectionItem& m = item.Prod.med.New();
        m.cProdANVISA = QStringLiteral("1234567890123");
        m.xMotivoIsencao = QStringLiteral("ISENTO POR PORTARIA");
        m.nLote = QStringLiteral("L1");
        m.qLote = M("10");
        m.dFab = QDate(2025, 1, 1);
        m.dVal = QDate(2027, 1, 1);
        m.vPMC = M("25.9");
        TEscritorProduto w(nfe);
        w.Preparar();
        EXPECT_EQ(w.Texto(w.GerarDetProdMed(0)),
                  versao >= 4.00
                      ? QStringLiteral("<med><cProdANVISA>1234567890123</cProdANVISA><xMotivoIsencao>ISENTO POR "
                                       "PORTARIA</xMotivoIsencao><vPMC>25.90</vPMC></med>")
                      : QStringLiteral("<med><nLote>L1</nLote><qLote>10.000</qLote><dFab>2025-01-01</dFab>"
                                       "<dVal>2027-01-01</dVal><vPMC>25.90</vPMC></med>"));
    }
    TNFe nfe;
    TDetCollectionItem& item = Documento(nfe, 4.00);
    TArmaCollectionItem& a = item.Prod.arma.New();
    a.tpArma = TpcnTipoArma::taUsoRestrito;
    a.nSerie = QStringLiteral("SER1");
    a.nCano = QStringLiteral("CAN1");
    a.descr = QStringLiteral("PISTOLA CAL .380");
    TEscritorProduto w(nfe);
    w.Preparar();
    EXPECT_EQ(w.Texto(w.GerarDetProdArma(0)),
              QStringLiteral("<arma><tpArma>1</tpArma><nSerie>SER1</nSerie><nCano>CAN1</nCano>"
                             "<descr>PISTOLA CAL .380</descr></arma>"));
}

// ---------------------------------------------------------------------------
// Combustíveis

TEST(NFeProdutoDetalhe, PercentuaisDoGLP)
{
    struct Caso {
        int cProdANP;
        const char* pGLP;
        const char* pGNn;
        const char* pGNi;
        const char* vPart;
        const char* esperado;  // trecho depois de descANP
    };
    // A share of exactly 100 is written with two decimals and any other with four, so 100 gives
    // "100.00" while 60.5 gives "60.5000" and zero gives "0.0000". The three shares come out even
    // when zero, but vPart only when it has a value. With product code 320102001 none of the four
    // is written, though pGLP and vPart are filled.
    const Caso casos[] = {
        {210203001, "100", "0", "0", "0", "<pGLP>100.00</pGLP><pGNn>0.0000</pGNn><pGNi>0.0000</pGNi><UFCons>"},
        {210203001, "60.5", "39.5", "0", "4.5",
         "<pGLP>60.5000</pGLP><pGNn>39.5000</pGNn><pGNi>0.0000</pGNi><vPart>4.50</vPart><UFCons>"},
        {210203001, "0", "100", "0", "0", "<pGLP>0.0000</pGLP><pGNn>100.00</pGNn><pGNi>0.0000</pGNi><UFCons>"},
        {320102001, "100", "0", "0", "4.5", "<UFCons>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        TNFe nfe;
        TComb& comb = Documento(nfe, 4.00).Prod.comb;
        comb.cProdANP = c.cProdANP;
        comb.descANP = QStringLiteral("GLP");
        comb.pGLP = M(c.pGLP);
        comb.pGNn = M(c.pGNn);
        comb.pGNi = M(c.pGNi);
        comb.vPart = M(c.vPart);
        comb.UFCons = QStringLiteral("SP");
        TEscritorProduto w(nfe);
        w.Preparar();
        const QString xml = w.Texto(w.GerarDetProdComb(0));
        // Joining descANP to the expected part leaves no room between them, so a share that should
        // have been omitted makes the search fail.
        EXPECT_TRUE(xml.contains(QStringLiteral("<descANP>GLP</descANP>") + QString::fromLatin1(c.esperado)))
            << xml.toStdString();
        EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(NFeProdutoDetalhe, CombustivelCompletoESuasRegras)
{
    TNFe nfe;
    TComb& comb = Documento(nfe, 4.00).Prod.comb;
    TEscritorProduto w(nfe);
    w.Preparar();
    comb.descANP = QStringLiteral("GASOLINA C COMUM");
    EXPECT_EQ(w.Texto(w.GerarDetProdComb(0)), QString());  // sem cProdANP, nada

    comb.cProdANP = 320102001;
    // A CODIF made only of spaces is treated as empty and brings no element, unlike UFCons, which
    // is written even without a value.
    comb.CODIF = QStringLiteral("  ");
    EXPECT_EQ(w.Texto(w.GerarDetProdComb(0)),
              QStringLiteral("<comb><cProdANP>320102001</cProdANP><descANP>GASOLINA C COMUM</descANP><UFCons></UFCons></comb>"));
    // An empty UFCons is reported twice, once as a missing value and once as invalid content. The
    // two alerts spell the tag differently, and the comparison is case sensitive.
    EXPECT_EQ(w.ListaDeAlertas, QStringList({QStringLiteral("L120|UFCons|Nenhum valor informado"),
                                             QStringLiteral("L120|UFcons|Conteúdo inválido")}));

    // The writer keeps its alerts between direct calls, so the two above must be removed before
    // the complete group is expected to raise none.
    w.ListaDeAlertas.clear();
    comb.CODIF = QStringLiteral("123456789");
    comb.qTemp = M("40.5");
    comb.UFCons = QStringLiteral("SP");
    comb.CIDE.qBCProd = M("40");
    comb.CIDE.vAliqProd = M("0.1");
    comb.CIDE.vCIDE = M("4");
    // nBomba is not set, and the expected text has no element for it, so the pump number is
    // optional between nBico and nTanque.
    comb.encerrante.nBico = 2;
    comb.encerrante.nTanque = 1;
    comb.encerrante.vEncIni = M("1000.5");
    comb.encerrante.vEncFin = M("1041");
    comb.pBio = M("14");
    for (int i = 0; i < 2; ++i) {
        TorigCombCollectionItem& o = comb.origComb.New();
        o.indImport = i ? TindImport::iiImportado : TindImport::iiNacional;
        o.cUFOrig = 35;
        o.pOrig = M("50");
    }
    EXPECT_EQ(w.Texto(w.GerarDetProdComb(0)),
              QStringLiteral("<comb><cProdANP>320102001</cProdANP><descANP>GASOLINA C COMUM</descANP>"
                             "<CODIF>123456789</CODIF><qTemp>40.5000</qTemp><UFCons>SP</UFCons><CIDE>"
                             "<qBCProd>40.0000</qBCProd><vAliqProd>0.1000</vAliqProd><vCIDE>4.00</vCIDE></CIDE>"
                             "<encerrante><nBico>2</nBico><nTanque>1</nTanque><vEncIni>1000.500</vEncIni>"
                             "<vEncFin>1041.000</vEncFin></encerrante><pBio>14.0000</pBio><origComb>"
                             "<indImport>0</indImport><cUFOrig>35</cUFOrig><pOrig>50.0000</pOrig></origComb>"
                             "<origComb><indImport>1</indImport><cUFOrig>35</cUFOrig><pOrig>50.0000</pOrig>"
                             "</origComb></comb>"));
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();

    // 31 origens: todas escritas e um alerta.
    for (int i = 0; i < 29; ++i) comb.origComb.New().cUFOrig = 35;
    // The 29 added to the 2 already there make 31, one more than the maximum. The list was empty
    // before this call, so the comparison below also shows that the origins with a zero share
    // raise no alert of their own.
    const QString xml = w.Texto(w.GerarDetProdComb(0));
    EXPECT_EQ(int(xml.count(QStringLiteral("<origComb>"))), 31);
    EXPECT_EQ(w.ListaDeAlertas,
              QStringList(QStringLiteral("LA18|origComb|Número de ocorrências maior que o máximo permitido - Máximo 30")));

    // 3.10: pMixGN no lugar de descANP e das parcelas.
    nfe.infNFe.Versao = 3.10;
    // At this version pMixGN follows cProdANP directly and CODIF comes right after it, although
    // descANP is still filled. Only the beginning of the text is compared.
    comb.origComb.Clear();
    comb.pMixGN = M("12.5");
    EXPECT_TRUE(w.Texto(w.GerarDetProdComb(0)).startsWith(QStringLiteral(
        "<comb><cProdANP>320102001</cProdANP><pMixGN>12.5000</pMixGN><CODIF>")));
}

TEST(NFeProdutoDetalhe, CombustivelDoLeiauteAntigoComICMS)
{
    TNFe nfe;
    TComb& comb = Documento(nfe, 1.10).Prod.comb;
    comb.cProdANP = 320102001;
    comb.UFCons = QStringLiteral("SP");
    comb.ICMSComb.vBCICMS = M("100");
    comb.ICMSComb.vICMS = M("18");
    comb.ICMSCons.UFcons = QStringLiteral("XX");
    comb.encerrante.nBico = 1;
    TEscritorProduto w(nfe);
    w.Preparar();
    // In the 1.10 layout the state is taken from ICMSCons, and neither the UFCons of comb nor the
    // encerrante is written although both are filled. The tax groups come out with all their
    // values, zeros included, and the invalid "XX" is written along with its alert.
    EXPECT_EQ(w.Texto(w.GerarDetProdComb(0)),
              QStringLiteral("<comb><cProdANP>320102001</cProdANP><ICMSComb><vBCICMS>100.00</vBCICMS>"
                             "<vICMS>18.00</vICMS><vBCICMSST>0.00</vBCICMSST><vICMSST>0.00</vICMSST></ICMSComb>"
                             "<ICMSCons><vBCICMSSTCons>0.00</vBCICMSSTCons><vICMSSTCons>0.00</vICMSSTCons>"
                             "<UFCons>XX</UFCons></ICMSCons></comb>"));
    EXPECT_EQ(w.ListaDeAlertas, QStringList(QStringLiteral("L120|UFcons|Conteúdo inválido")));
}

// ---------------------------------------------------------------------------
// Leitura

TEST(NFeProdutoDetalhe, LeituraDeFormasAntigas)
{
    TNFe nfe;
    nfe.infNFe.Versao = 2.00;
    TDoxXmlDocument doc;
    doc.LoadFromXml(QStringLiteral(
        "<prod><veicProd><tpOp>9</tpOp><chassi>X</chassi><CM3>1000</CM3></veicProd>"
        "<comb><cProdANP>320102001</cProdANP><UFcons>MG</UFcons><CODIF>0123</CODIF></comb>"
        "<DI><nDI>1</nDI><tpViaTransp>07</tpViaTransp><tpIntermedio>3</tpIntermedio><CPF>52998224725</CPF></DI>"
        "</prod>"));
    // A local type is enough to open the three readers needed here. Each takes the product to fill
    // and the node of its own group.
    struct TLeitorAberto : TNFeXmlReader {
        using TNFeXmlReader::TNFeXmlReader;
        using TNFeXmlReader::LerDetProdComb;
        using TNFeXmlReader::LerDetProdDI;
        using TNFeXmlReader::LerDetProdVeicProd;
    } leitor(&nfe);
    TProd p;
    const TDoxXmlNode* prod = doc.Root();
    leitor.LerDetProdVeicProd(p, prod->Children().Find(QStringLiteral("veicProd")));
    // The document is at version 2.00, where the old name CM3 is not taken as cilin, so the field
    // stays empty.
    EXPECT_EQ(p.veicProd.cilin, QString());
    EXPECT_EQ(p.veicProd.chassi, QStringLiteral("X"));
    EXPECT_EQ(p.veicProd.tpOp, TpcnTipoOperacao::toVendaConcessionaria);  // código desconhecido: o primeiro
    leitor.LerDetProdComb(p, prod->Children().Find(QStringLiteral("comb")));
    // The names are told apart by case alone: UFcons directly under comb goes to ICMSCons, and
    // UFCons of comb stays empty.
    EXPECT_EQ(p.comb.ICMSCons.UFcons, QStringLiteral("MG"));
    EXPECT_EQ(p.comb.UFCons, QString());
    // The code is kept as text, so the leading zero survives. The transport code below is
    // converted instead, and "07" is read as 7.
    EXPECT_EQ(p.comb.CODIF, QStringLiteral("0123"));
    leitor.LerDetProdDI(p, prod->Children().Find(QStringLiteral("DI")));
    ASSERT_EQ(p.DI.Count(), 1);
    EXPECT_EQ(p.DI.Items(0).tpViaTransp, TtpViaTransp::tpViaTransp7);
    EXPECT_EQ(p.DI.Items(0).tpIntermedio, TtpIntermedio::tpIntermedio3);
    // The CPF goes into the CNPJ field, the reverse of what the writer does with an 11-digit
    // number there, so a document can be read and written again without loss.
    EXPECT_EQ(p.DI.Items(0).CNPJ, QStringLiteral("52998224725"));
    leitor.LerDetProdDI(p, nullptr);  // nó ausente: nada
    EXPECT_EQ(p.DI.Count(), 1);
}

// ---------------------------------------------------------------------------
// Documentos completos

namespace {

// NF-e 4.00 de importação e venda: um item importado com DI e rastro, um
// exportado, um veículo, um medicamento, armas e um combustível.
void MontarNFeDetalhes(TNFe& nfe)
{
    // MontarNFe supplies the first three items, which receive the import, export and vehicle data;
    // three more are added for the medicine, the weapons and the fuel.
    // DocumentoCompletoValidaNoEsquemaEVoltaIgual looks the groups up by these positions, so the
    // order of the items must not change.
    MontarNFe(nfe);
    TDetCollectionItem& i1 = nfe.Det.Items(0);
    DI(i1.Prod).adi.Items(0).nDraw = Drawback();
    TRastroCollectionItem& r = i1.Prod.rastro.New();
    r.nLote = QStringLiteral("L-77");
    r.qLote = M("2");
    r.dFab = QDate(2025, 1, 2);
    r.dVal = QDate(2026, 1, 2);

    TDetCollectionItem& i2 = nfe.Det.Items(1);
    TdetExportCollectionItem& e = i2.Prod.detExport.New();
    e.nDraw = Drawback();
    e.nRE = RegistroExportacao(0);
    e.chNFe = ApoioNFe::Chave(55);
    e.qExport = M("1");
    TveicProd& v = nfe.Det.Items(2).Prod.veicProd;
    v.tpOp = TpcnTipoOperacao::toVendaConcessionaria;
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    v.cCor = QStringLiteral("01");
    v.xCor = QStringLiteral("PRATA");
    v.pot = QStringLiteral("80");
    v.cilin = QStringLiteral("1598");
    v.pesoL = QStringLiteral("1.1");
    v.pesoB = QStringLiteral("1.5");
    v.nSerie = QStringLiteral("123");
    v.tpComb = QStringLiteral("16");
    v.nMotor = QStringLiteral("MOTOR123");
    v.CMT = QStringLiteral("1.5000000");
    v.dist = QStringLiteral("2.50");
    v.anoMod = 2025;
    v.anoFab = 2024;
    v.tpPint = QStringLiteral("S");
    v.tpVeic = 6;
    v.espVeic = 1;
    v.VIN = QStringLiteral("N");
    v.condVeic = TpcnCondicaoVeiculo::cvAcabado;
    v.cMod = QStringLiteral("123456");
    v.cCorDENATRAN = QStringLiteral("10");
    v.lota = 5;
    v.tpRest = 0;

    TDetCollectionItem& i4 = Item(nfe, "004", "DIPIRONA 500MG", "30049099", "1", 9.9, "9.9");
    TMedCollectionItem& m = i4.Prod.med.New();
    m.cProdANVISA = QStringLiteral("1234567890123");
    m.vPMC = M("12.5");
    TDetCollectionItem& i5 = Item(nfe, "005", "PISTOLA", "93020000", "2", 5000, "10000");
    // The item sells two units, 2 x 5000 = 10000, and has one arma entry for each, with the serial
    // numbers SER0 and SER1.
    for (int k = 0; k < 2; ++k) {
        TArmaCollectionItem& a = i5.Prod.arma.New();
        a.tpArma = TpcnTipoArma::taUsoPermitido;
        a.nSerie = QStringLiteral("SER%1").arg(k);
        a.nCano = QStringLiteral("CANO%1").arg(k);
        a.descr = QStringLiteral("PISTOLA CAL .380");
    }
    TDetCollectionItem& i6 = Item(nfe, "006", "GLP P13", "27111910", "1", 100, "100");
    TComb& c = i6.Prod.comb;
    // This product code makes the writer include the GLP shares and vPart. The remaining figures
    // agree with each other: 113 - 100 gives the 13 used as quantity, and 13 x 0.01 gives the CIDE
    // of 0.13.
    c.cProdANP = 210203001;
    c.descANP = QStringLiteral("GLP");
    c.pGLP = M("100");
    c.vPart = M("7.5");
    c.CODIF = QStringLiteral("123456789");
    c.qTemp = M("13");
    c.UFCons = QStringLiteral("SP");
    c.CIDE.qBCProd = M("13");
    c.CIDE.vAliqProd = M("0.01");
    c.CIDE.vCIDE = M("0.13");
    c.encerrante.nBico = 1;
    c.encerrante.nBomba = 2;
    c.encerrante.nTanque = 3;
    c.encerrante.vEncIni = M("100");
    c.encerrante.vEncFin = M("113");
    c.pBio = M("10");
    TorigCombCollectionItem& o = c.origComb.New();
    o.indImport = TindImport::iiImportado;
    o.cUFOrig = 35;
    o.pOrig = M("100");
}

} // namespace

TEST(NFeProdutoDetalhe, DocumentoCompletoValidaNoEsquemaEVoltaIgual)
{
    TDFeSSL ssl;
    // Signing needs a test certificate, so the test stops here with the certificate error if none
    // can be prepared.
    ASSERT_TRUE(PreparaAssinaturaTeste(ssl)) << TCertificadosTeste::Instancia().Erro().toStdString();

    TNFe nfe;
    MontarNFeDetalhes(nfe);
    TEscritorProduto w(nfe);
    // Preparar is not used because it would discard the alerts of the full generation, and those
    // are what must be empty here.
    w.Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
    w.GerarXml();
    EXPECT_TRUE(w.ListaDeAlertas.isEmpty()) << w.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    const QString xml = w.Xml();
    for (const char* grupo : {"DI", "adi", "detExport", "exportInd", "rastro", "veicProd", "med", "arma", "comb",
                              "CIDE", "encerrante", "origComb"})
        EXPECT_TRUE(xml.contains(QStringLiteral("<") + QLatin1String(grupo) + QStringLiteral(">"))) << grupo;

    // The signed text is used for the schema check alone. The reading below starts from the
    // unsigned xml, so that the rewritten document can be compared with it directly.
    const QString assinado = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    ASSERT_FALSE(assinado.isEmpty());
    EXPECT_EQ(ApoioNFe::ErrosSchema(assinado, QStringLiteral("nfe_v4.00.xsd")), QString());

    TNFe lida;
    TLeitorProduto r(&lida);
    // The reader takes the document as text through Arquivo, which has to be filled before LerXml.
    // The checks that follow take one or two values from each group.
    r.Arquivo = xml;
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(lida.Det.Count(), 6);
    const TProd& p1 = lida.Det.Items(0).Prod;
    ASSERT_EQ(p1.DI.Count(), 1);
    EXPECT_EQ(p1.DI.Items(0).dDesemb, QDate(2025, 2, 25));
    EXPECT_EQ(p1.DI.Items(0).adi.Items(0).nDraw, Drawback());
    EXPECT_EQ(p1.rastro.Items(0).qLote, M("2"));
    EXPECT_EQ(lida.Det.Items(1).Prod.detExport.Items(0).chNFe, ApoioNFe::Chave(55));
    EXPECT_EQ(lida.Det.Items(2).Prod.veicProd.lota, 5);
    EXPECT_EQ(lida.Det.Items(3).Prod.med.Items(0).vPMC, M("12.5"));
    EXPECT_EQ(lida.Det.Items(4).Prod.arma.Count(), 2);
    const TComb& c = lida.Det.Items(5).Prod.comb;
    EXPECT_EQ(c.pGLP, M("100"));
    EXPECT_EQ(c.encerrante.vEncFin, M("113"));
    EXPECT_EQ(c.origComb.Items(0).indImport, TindImport::iiImportado);
    TEscritorProduto w2(lida);
    w2.GerarXml();
    // The equality with the first text covers the fields not checked one by one: a value lost or
    // changed in reading would come out different here.
    EXPECT_EQ(w2.Xml(), xml);
}

}  // namespace n_fe_produto_detalhe_test
