// Leitor do XML do CT-e: volta do que o escritor gravou, escolha do tipo pelo
// conteúdo de ide (não pelo nome da raiz) e os casos de borda da leitura.
#include "fiscal/cte/pcteCTeR.h"
#include "tests/fiscal_cte/CTeApoioTeste.h"

#include <gtest/gtest.h>

namespace leitura_c_te_test {

using namespace ApoioCTe;

namespace {

// Runs the writer in its required order: GerarXml builds the text and Xml returns it. The
// reference is mutable, so callers need a document they can change.
QString Escrever(TCTe& cte)
{
    TEscritorTeste w(cte);
    w.GerarXml();
    return w.Xml();
}

// Fills destino from the text. ASSERT_TRUE needs a void function and leaves just this helper when
// it fails, so the calling test goes on with whatever was read.
void Ler(TCTe& destino, const QString& xml)
{
    TCTeXmlReader r(&destino);
    r.Arquivo = xml;
    ASSERT_TRUE(r.LerXml());
}

// O mesmo documento escrito de novo depois de lido dá o mesmo texto.
void ConfereVolta(TCTe& original)
{
    // Compares two written texts instead of two models, so it covers what the writer puts out. A
    // field the writer leaves out would pass here unnoticed and needs its own expectation.
    const QString xml = Escrever(original);
    TCTe lido;
    Ler(lido, xml);
    EXPECT_EQ(Escrever(lido).toStdString(), xml.toStdString());
}

} // namespace

// Runs ConfereVolta on a road document with optional groups filled, on a CT-e OS and on a
// simplified one, because each of them takes its own set of groups through the reader.
TEST(LeituraCTe, CadaTipoVoltaIgualPeloEscritor)
{
    TCTe rodo;
    MontarCTeRodo(rodo);
    // The choice is stored twice, in TipoData and in the tpPer of the chosen group. Both get the
    // same value, and the two dates belong to that period group.
    rodo.Compl.Entrega.TipoData = TpcteTipoDataPeriodo::tdNoPeriodo;
    rodo.Compl.Entrega.noPeriodo.tpPer = TpcteTipoDataPeriodo::tdNoPeriodo;
    rodo.Compl.Entrega.noPeriodo.dIni = QDate(2024, 3, 11);
    rodo.Compl.Entrega.noPeriodo.dFim = QDate(2024, 3, 12);
    // Same pairing as for the date: TipoHora and tpHor agree, and hProg is the time that goes with
    // a fixed hour.
    rodo.Compl.Entrega.TipoHora = TpcteTipoHorarioIntervalo::thNoHorario;
    rodo.Compl.Entrega.comHora.tpHor = TpcteTipoHorarioIntervalo::thNoHorario;
    rodo.Compl.Entrega.comHora.hProg = QTime(9, 30, 0);
    // New appends an item and returns a reference to it, so filling obs fills the item inside the
    // list.
    auto& obs = rodo.Compl.ObsCont.New();
    obs.xCampo = QStringLiteral("PEDIDO");
    obs.xTexto = QStringLiteral("12345");
    rodo.autXML.New().CNPJCPF = QStringLiteral("11222333000181");
    rodo.infCTeSupl.qrCodCTe = QStringLiteral("https://homologacao.nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe=1");
    ConfereVolta(rodo);

    TCTe os;
    MontarCTeOS(os);
    ConfereVolta(os);

    TCTe simp;
    MontarCTeRodo(simp);
    // Starts from the road document and turns it into the simplified type through tpCTe, then
    // fills the groups set below: toma, det and infModal.
    simp.ide.tpCTe = TpcteTipoCTe::tcCTeSimp;
    simp.toma.xNome = QStringLiteral("TOMADOR");
    simp.toma.IE = QStringLiteral("ISENTO");
    simp.toma.CNPJCPF = QStringLiteral("11222333000181");
    Endereco(simp.toma.enderToma, "AV PAULISTA", 3550308, "SAO PAULO", "SP", 1310100);
    simp.det.New().infNFe.New().chave = ChaveNFe();
    // Goes into infModal.rodo, which is a different object from infCTeNorm.rodo; a value set in
    // the latter would not show up here.
    simp.infModal.rodo.RNTRC = QStringLiteral("12345678");
    ConfereVolta(simp);
}

// Writes a document that has protocol data, reads it back with its envelope, then reads the inner
// CTe alone to show that the protocol comes from the envelope.
TEST(LeituraCTe, ProcessadoTrazOProtocoloEOQRCodeSemCDATA)
{
    TCTe cte;
    MontarCTeRodo(cte);
    // The ampersand cannot stand bare in XML text, so the address must be protected when written
    // and come back as the plain character.
    cte.infCTeSupl.qrCodCTe = QStringLiteral("https://exemplo/qrCode?chCTe=1&tpAmb=2");
    cte.procCTe.nProt = QStringLiteral("135240000012345");
    cte.procCTe.cStat = 100;
    cte.procCTe.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
    cte.procCTe.tpAmb = TDoxTipoAmbiente::taHomologacao;
    cte.procCTe.dhRecbto = QDateTime(QDate(2024, 3, 10), QTime(14, 6));
    const QString xml = Escrever(cte);
    // The rest of the test depends on the envelope, so a document written without it ends the test
    // here.
    ASSERT_TRUE(xml.startsWith(QStringLiteral("<cteProc")));

    TCTe lido;
    Ler(lido, xml);
    EXPECT_EQ(lido.procCTe.nProt, QStringLiteral("135240000012345"));
    EXPECT_EQ(lido.procCTe.cStat, 100);
    // Compares the date alone; the time of 14:06 is not covered by this check.
    EXPECT_EQ(lido.procCTe.dhRecbto.date(), QDate(2024, 3, 10));
    EXPECT_EQ(lido.infCTeSupl.qrCodCTe, QStringLiteral("https://exemplo/qrCode?chCTe=1&tpAmb=2"));
    EXPECT_EQ(lido.infCTe.Id, cte.infCTe.Id);
    EXPECT_EQ(lido.vPrest.vTPrest, M("1500.00"));
    EXPECT_EQ(lido.infCTeNorm.infDoc.infNFe.Items(0).chave, ChaveNFe());

    // o mesmo documento sem o envelope não mexe no protocolo
    TCTe sozinho;
    // The second argument of mid is a length, hence the end position minus the start. The space in
    // "<CTe " ties the match to the opening tag with attributes, and the cut stops right before
    // protCTe.
    Ler(sozinho, xml.mid(xml.indexOf(QStringLiteral("<CTe ")), xml.indexOf(QStringLiteral("<protCTe")) - xml.indexOf(QStringLiteral("<CTe "))));
    EXPECT_TRUE(sozinho.procCTe.nProt.isEmpty());
}

// Changes the root name and tpCTe separately in a written text, to show which of them decides the
// groups that are read.
TEST(LeituraCTe, TipoPeloConteudoDeIde)
{
    // raiz CTeOS com mod 57: lido como CT-e (rem e dest)
    TCTe cte;
    MontarCTeRodo(cte);
    QString xml = Escrever(cte);
    // Renames the root alone; ide still says mod 57. The space after CTe keeps longer tag names
    // that begin the same way out of the replacement.
    xml.replace(QStringLiteral("<CTe "), QStringLiteral("<CTeOS ")).replace(QStringLiteral("</CTe>"), QStringLiteral("</CTeOS>"));
    TCTe lido;
    Ler(lido, xml);
    // The sender is filled although the root says CTeOS, so the CT-e groups were the ones read.
    EXPECT_EQ(lido.rem.CNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(lido.ide.mod, 57);

    // tpCTe 4 lê os grupos da GTV-e (detGTV), mesmo com mod 57
    QString gtve = xml;
    gtve.replace(QStringLiteral("<tpCTe>0</tpCTe>"), QStringLiteral("<tpCTe>4</tpCTe>"));
    // Adds the detGTV group in front of vPrest, so the text holds the groups of both types at
    // once.
    gtve.replace(QStringLiteral("<vPrest>"), QStringLiteral("<detGTV><qCarga>7.0000</qCarga></detGTV><vPrest>"));
    TCTe g;
    Ler(g, gtve);
    // 7.0 has an exact double value, so plain equality works here.
    EXPECT_EQ(g.detGTV.qCarga, 7.0);
    // vPrest is still in the text, yet it stays zero: with tpCTe 4 the reader does not go through
    // that group.
    EXPECT_TRUE(g.vPrest.vTPrest.EhZero());
}

// Table of small edits to one good document. muda alters the text and confere checks the model
// read from it.
TEST(LeituraCTe, CasosDeBordaDaLeitura)
{
    TCTe base;
    MontarCTeRodo(base);
    const QString xml = Escrever(base);

    struct Caso {
        const char* nome;
        // Takes the text by value, so an edit works on its own copy and the base stays intact for
        // the next case. QString::replace is silent when it finds nothing, so the tags named in
        // the edits must keep matching what the writer produces.
        std::function<QString(QString)> muda;
        std::function<void(const TCTe&)> confere;
    };
    const Caso casos[] = {
        {"indGlobalizado 1", [](QString x) { return x.replace(QStringLiteral("</verProc>"), QStringLiteral("</verProc><indGlobalizado>1</indGlobalizado>")); },
            [](const TCTe& c) { EXPECT_EQ(c.ide.indGlobalizado, TIndicador::tiSim); }},
        {"indGlobalizado 2", [](QString x) { return x.replace(QStringLiteral("</verProc>"), QStringLiteral("</verProc><indGlobalizado>2</indGlobalizado>")); },
            [](const TCTe& c) { EXPECT_EQ(c.ide.indGlobalizado, TIndicador::tiNao); }},
        {"toma3 e toma4", [](QString x) {
             return x.replace(QStringLiteral("</toma3>"), QStringLiteral("</toma3><toma4><toma>4</toma><CNPJ>11222333000181</CNPJ><xNome>OUTRO</xNome></toma4>"));
         },
            [](const TCTe& c) {
                // With both groups present, the value 4 from toma4 replaces the one read from
                // toma3, and it ends up in toma03.toma.
                EXPECT_EQ(c.ide.toma03.toma, TpcteTomador::tmOutros);
                EXPECT_EQ(c.ide.toma4.xNome, QStringLiteral("OUTRO"));
            }},
        {"ICMS45 com CST 41", [](QString x) {
             const qsizetype a = x.indexOf(QStringLiteral("<ICMS00>"));
             // The 9 is the length of the closing tag, so the range from a to b covers the whole
             // ICMS00 group and nothing of it is left beside ICMS45.
             const qsizetype b = x.indexOf(QStringLiteral("</ICMS00>")) + 9;
             return x.replace(a, b - a, QStringLiteral("<ICMS45><CST>41</CST></ICMS45>"));
         },
            [](const TCTe& c) { EXPECT_EQ(c.imp.ICMS.SituTrib, TCSTIcms::cst41); }},
        {"versão com vírgula", [](QString x) { return x.replace(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"4,00\"")); },
            [](const TCTe& c) { EXPECT_EQ(c.infCTe.versao, 4.0); }},
        {"chave vazia e chNFe", [](QString x) {
             // Leaves chave present but empty and puts the key in chNFe, so the reader has to fall
             // through to the second tag.
             const QString chave = QStringLiteral("<chave>") + ChaveNFe() + QStringLiteral("</chave>");
             return x.replace(chave, QStringLiteral("<chave></chave><chNFe>") + ChaveNFe() + QStringLiteral("</chNFe>"));
         },
            [](const TCTe& c) { EXPECT_EQ(c.infCTeNorm.infDoc.infNFe.Items(0).chave, ChaveNFe()); }},
    };
    for (const Caso& c : casos) {
        // A new model per case, so a value read in one case cannot satisfy the check of another.
        TCTe lido;
        TCTeXmlReader r(&lido);
        r.Arquivo = c.muda(xml);
        // An exception ends the test and prints the case name, because confere would otherwise
        // look at a half-read model.
        ASSERT_NO_THROW(r.LerXml()) << c.nome;
        c.confere(lido);
    }
}

// Pairs bad texts with the message expected from the reader. The second and third cases show that
// a missing infCte and a prefixed root give the same message.
TEST(LeituraCTe, FalhasComAsMensagensDoLeitor)
{
    TCTe base;
    MontarCTeRodo(base);
    const QString xml = Escrever(base);
    struct Caso {
        QString texto;
        // Holds the start of the message, not the whole of it; see the startsWith below.
        const char* mensagem;
    };
    // The two attribute cases leave out one attribute each, so each message can be tied to its
    // cause. The last two spoil a single value in a good document; the rejected text closes the
    // message, which is why the tpAmb case ends in a colon and a space.
    const Caso casos[] = {
        {QString(), "Arquivo Xml do CTe não carregado."},
        {QStringLiteral("<CTe><outro/></CTe>"), "Arquivo Xml incorreto."},
        {QStringLiteral("<x:cteProc xmlns:x=\"urn:a\"><CTe><infCte/></CTe></x:cteProc>"), "Arquivo Xml incorreto."},
        {QStringLiteral("<CTe><infCte versao=\"4.00\"/></CTe>"), "Não encontrei o atributo: Id."},
        {QStringLiteral("<CTe><infCte Id=\"CTe1\"/></CTe>"), "Não encontrei o atributo: versão."},
        {QString(xml).replace(QStringLiteral("<tpAmb>2</tpAmb>"), QStringLiteral("<tpAmb></tpAmb>")),
            "Valor string inválido para TDoxTipoAmbiente: "},
        {QString(xml).replace(QStringLiteral("<modal>01</modal>"), QStringLiteral("<modal>7</modal>")),
            "Valor string inválido para TModal: 7"},
    };
    for (const Caso& c : casos) {
        TCTe lido;
        TCTeXmlReader r(&lido);
        r.Arquivo = c.texto;
        try {
            r.LerXml();
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
            // still run.
            ADD_FAILURE() << "não lançou: " << c.mensagem;
        } catch (const EDoxException& e) {
            // The expected text has accents, so it is decoded as UTF-8 before the comparison.
            EXPECT_TRUE(e.Mensagem().startsWith(QString::fromUtf8(c.mensagem))) << e.Mensagem().toStdString();
        }
    }
    // Building the reader without a destination is accepted; the error comes from LerXml, even
    // though the text itself is good.
    TCTeXmlReader semDestino(nullptr);
    semDestino.Arquivo = xml;
    EXPECT_THROW(semDestino.LerXml(), EDoxException);
}

}  // namespace leitura_c_te_test
