// Leitor do MDF-e: ida e volta escritor -> leitor -> escritor nos dois
// leiautes e as regras próprias do leitor.
#include "fiscal/mdfe/DoxMDFe.XmlReader.h"
#include "tests/fiscal_mdfe/MDFeApoioTeste.h"

#include <gtest/gtest.h>

#include <functional>

namespace md_fe_leitura_test {

using namespace mdfe;
using namespace mdfe_teste;

namespace {

QString Gerar(TMDFe& m)
{
    TEscritor w(m);
    return w.Xml();
}

// Has to return void because ASSERT_TRUE expands to a plain return. A failed read therefore ends
// only this helper: the failure is recorded, but the calling test goes on with whatever was read.
void Ler(TMDFe& m, const QString& xml)
{
    TMDFeXmlReader r(&m);
    r.Arquivo = xml;
    ASSERT_TRUE(r.LerXml());
}

// Turns a thrown EDoxException into its text so that EXPECT_EQ can compare it. When f does not
// throw, the fixed text at the end matches none of the expected messages and the test fails; an
// exception of another type passes through to the test framework.
QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EDoxException& e) {
        return e.Mensagem();
    }
    return QStringLiteral("<não lançou>");
}

} // namespace

TEST(MDFeLeitura, IdaEVoltaNosDoisLeiautes)
{
    for (double versao : {3.0, 1.0}) {
        TMDFe original;
        PreencherRodoCompleto(original);
        AssinaturaFalsa(original);
        original.infMDFe.versao = versao;
        if (versao < 3.0) {
            // O leiaute antigo não tem infANTT: o valePed vem de rodo.
            original.rodo.infANTT.valePed.disp.Clear();
            original.rodo.infANTT.valePed.categCombVeic = TcategCombVeic::tcNenhum;
            original.rodo.valePed.disp.New().CNPJForn = QStringLiteral("11222333000181");
        }
        original.rodo.RNTRC = QStringLiteral("12345678");
        original.infMDFeSupl.qrCodMDFe =
            QStringLiteral("https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=%1&tpAmb=2").arg(QString(44, QLatin1Char('3')));
        original.procMDFe.nProt = QStringLiteral("935260000000001");
        original.procMDFe.cStat = 100;
        original.procMDFe.dhRecbto = QDateTime(QDate(2026, 1, 15), QTime(10, 31, 5));
        const QString xml = Gerar(original);

        TMDFe lido;
        Ler(lido, xml);
        // The comparison is between texts: a field that the reader loses is missing from the
        // second writing. A field that the writer itself never wrote would go unnoticed, which is
        // why the protocol, QR code and digest are also compared one by one.
        EXPECT_EQ(Gerar(lido), xml) << "versão " << versao;
        EXPECT_EQ(lido.procMDFe.nProt, QStringLiteral("935260000000001"));
        EXPECT_EQ(lido.procMDFe.cStat, 100);
        EXPECT_EQ(lido.infMDFeSupl.qrCodMDFe, original.infMDFeSupl.qrCodMDFe);
        EXPECT_EQ(lido.signature.DigestValue, original.signature.DigestValue);
        EXPECT_EQ(lido.ide.mod, QStringLiteral("58"));
    }
}

TEST(MDFeLeitura, OutrosModaisIdaEVolta)
{
    for (TModalMDFe modal : {TModalMDFe::moAereo, TModalMDFe::moAquaviario, TModalMDFe::moFerroviario}) {
        TMDFe original;
        PreencherMinimoRodo(original);
        original.ide.modal = modal;
        original.aereo.nac = QStringLiteral("PR");
        original.aereo.dVoo = QDate(2026, 1, 20);
        original.aquav.nViagem = QStringLiteral("V9");
        original.aquav.tpNav = TTipoNavegacao::tnCabotagem;
        original.aquav.infUnidTranspVazia.New().idUnidTranspVazia = QStringLiteral("U1");
        // Exactly 14 characters, the length the writer asks of xPref.
        original.ferrov.xPref = QStringLiteral("PREFIXODOTREM1");
        original.ferrov.dhTrem = QDateTime(QDate(2026, 1, 15), QTime(7, 0));
        original.ferrov.vag.New().TU = M("12.5");
        const QString xml = Gerar(original);
        TMDFe lido;
        Ler(lido, xml);
        EXPECT_EQ(Gerar(lido), xml) << int(modal);
    }
}

TEST(MDFeLeitura, RegrasDoLeitor)
{
    TMDFe base;
    PreencherRodoCompleto(base);
    base.ide.indCanalVerde = TIndicador::tiSim;
    // The edited cases below work on copies of this text. A search text that is not found leaves
    // the copy untouched without warning, so these strings must follow the writer's output
    // exactly.
    const QString xml = Gerar(base);

    // Documento sem mdfeProc não mexe no protocolo.
    TMDFe m;
    m.procMDFe.nProt = QStringLiteral("111");
    Ler(m, xml);
    EXPECT_EQ(m.procMDFe.nProt, QStringLiteral("111"));
    EXPECT_EQ(m.ide.indCanalVerde, TIndicador::tiSim);

    // Versão 1.00: os indicadores não são lidos.
    QString antigo = xml;
    antigo.replace(QStringLiteral("versao=\"3.00\""), QStringLiteral("versao=\"1.00\""));
    TMDFe v1;
    Ler(v1, antigo);
    EXPECT_EQ(v1.ide.indCanalVerde, TIndicador::tiNao);

    // veicPrincipal preenche veicTracao; o modal aéreo não é lido num rodoviário.
    QString principal = xml;
    // Without its opening bracket the search text matches the opening and the closing tag alike,
    // so one call renames the pair and the XML stays well formed.
    principal.replace(QStringLiteral("veicTracao>"), QStringLiteral("veicPrincipal>"));
    principal.replace(QStringLiteral("</rodo>"), QStringLiteral("</rodo><aereo><nac>XX</nac></aereo>"));
    TMDFe vp;
    Ler(vp, principal);
    EXPECT_EQ(vp.rodo.veicTracao.placa, QStringLiteral("ABC1D23"));
    EXPECT_EQ(vp.aereo.nac, QString());

    // nAver fica sem aparar; pagamento à vista recebe as parcelas; sem
    // indAntecipaAdiant fica tiNao.
    QString aver = xml;
    aver.replace(QStringLiteral("<nAver>AV-1</nAver>"), QStringLiteral("<nAver>  AV-1 </nAver>"));
    // The writer leaves the instalments out for payment at sight, so this combination has to be
    // made by editing the text; infPrazo stays in it and the reader must still collect it.
    aver.replace(QStringLiteral("<indPag>1</indPag>"), QStringLiteral("<indPag>0</indPag>"));
    TMDFe a;
    Ler(a, aver);
    EXPECT_EQ(a.seg.Items(0).aver.Items(0).nAver, QStringLiteral("  AV-1 "));
    EXPECT_EQ(a.rodo.infANTT.infPag.Items(0).infPrazo.Count(), 1);
    EXPECT_EQ(a.rodo.infANTT.infPag.Items(0).indAntecipaAdiant, TIndicador::tiNao);

    // Segunda leitura: listas trocadas, grupo ausente mantém o que havia.
    QString segundo = xml;
    // Both tags are renamed so that the XML stays well formed while the reader finds no tot group.
    segundo.replace(QStringLiteral("<tot>"), QStringLiteral("<totX>")).replace(QStringLiteral("</tot>"),
        QStringLiteral("</totX>"));
    // The replacement closes the first municipality and opens a second one, which the original
    // closing tag then ends. The count must be 2: adding to the list from the first reading would
    // give 3.
    segundo.replace(QStringLiteral("<xMunCarrega>SAO PAULO</xMunCarrega>"),
        QStringLiteral("<xMunCarrega>SAO PAULO</xMunCarrega></infMunCarrega><infMunCarrega><cMunCarrega>3509502"
                       "</cMunCarrega><xMunCarrega>CAMPINAS</xMunCarrega>"));
    TMDFe dois;
    Ler(dois, xml);
    // A value the XML does not contain, to tell a kept total from one that was read again or
    // reset.
    dois.tot.vCarga = M("99");
    Ler(dois, segundo);
    EXPECT_EQ(dois.ide.infMunCarrega.Count(), 2);
    EXPECT_EQ(dois.tot.vCarga, M("99"));
}

TEST(MDFeLeitura, MensagensDeFalha)
{
    TMDFe m;
    TMDFeXmlReader semDestino(nullptr);
    semDestino.Arquivo = QStringLiteral("<MDFe/>");
    EXPECT_EQ(Mensagem([&] { semDestino.LerXml(); }),
        QStringLiteral("Destino não informado, informe a classe [TMDFe] de destino."));

    // The last two rows each give one of the two required attributes and omit the other.
    const std::vector<std::pair<const char*, const char*>> casos = {
        {"", "Arquivo xml da MDFe não carregado."},
        {"<nfeProc><NFe/></nfeProc>", "Arquivo xml incorreto."},
        {"<MDFe><infMDFe versao=\"3.00\"/></MDFe>", "Não encontrei o atributo: Id"},
        {"<MDFe><infMDFe Id=\"MDFe1\"/></MDFe>", "Não encontrei o atributo: versao"},
    };
    for (const auto& [xml, msg] : casos) {
        TMDFeXmlReader r(&m);
        r.Arquivo = QString::fromUtf8(xml);
        EXPECT_EQ(Mensagem([&] { r.LerXml(); }), QString::fromUtf8(msg)) << xml;
    }

    // mdfeProc sem protMDFe: lido como manifesto sem protocolo.
    TMDFe base;
    PreencherMinimoRodo(base);
    const QString xml = QStringLiteral("<mdfeProc versao=\"3.00\">") + Gerar(base) + QStringLiteral("</mdfeProc>");
    TMDFe p;
    Ler(p, xml);
    EXPECT_EQ(p.procMDFe.nProt, QString());
    // The number comes from the inner manifest, so the wrapper did not keep the reader from
    // reaching it.
    EXPECT_EQ(p.ide.nMDF, 123);
}

}  // namespace md_fe_leitura_test
