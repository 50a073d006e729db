// Eventos do CT-e: Id por versão, documento de cada grupo de detalhe conferido
// pelos esquemas oficiais, condição de uso fixa e alertas.
#include "fiscal/cte/pcteEventoCTe.h"
#include "fiscal/cte/pcteRetEventoCTe.h"
#include "tests/fiscal_cte/CTeApoioTeste.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace evento_c_te_test {

using namespace ApoioCTe;

namespace {

// Its 44 digits split as UF 35, year and month 2403, CNPJ 12345678000195, model 57, series 001,
// number 000000123, then 1, 12345678 and the check digit 6. Assertions below expect that UF and
// CNPJ in the XML, so changing the key means changing those values too.
const QString kChave = QStringLiteral("35240312345678000195570010000001231123456786");

// Appends an event and returns the whole item, which lets a test reach both InfEvento and
// signature. CNPJ and cOrgao stay unset, so GerarXml has to derive them from chCTe. The reference
// points into the list owned by e, so e must outlive it.
TInfEventoCollectionItem& Novo(TEventoCTe& e, TDoxTipoEvento tipo, int seq = 1)
{
    auto& item = e.Evento.New();
    TInfEvento& ev = item.InfEvento;
    ev.tpAmb = TDoxTipoAmbiente::taHomologacao;
    ev.chCTe = kChave;
    // The zone decides the written offset: São Paulo is at -03:00 on this date, and the expected
    // dhEvento ends in exactly that.
    ev.dhEvento = QDateTime(QDate(2024, 3, 11), QTime(10, 0, 0), QTimeZone("America/Sao_Paulo"));
    ev.tpEvento = tipo;
    ev.nSeqEvento = seq;
    return item;
}

// Joining the alerts lets one substring search cover the whole list, and a failing check prints
// them one per line.
QString Alertas(const QStringList& a)
{
    return a.join(QLatin1Char('\n'));
}

} // namespace

// Runs the same cancellation through both layouts, because the width of the sequence number in the
// Id depends on Versao. The Id is "ID", the event type, the key and nSeqEvento.
TEST(EventoCTe, IdPorVersaoEDocumentoDoEmitentePelaChave)
{
    for (const char* versao : {"4.00", "3.00"}) {
        TEventoCTe e;
        e.Versao = QLatin1String(versao);
        Novo(e, TDoxTipoEvento::teCancelamento).InfEvento.detEvento.nProt = QStringLiteral("135240000012345");
        e.Evento.Items(0).InfEvento.detEvento.xJust = QStringLiteral("Erro no valor do frete informado");
        e.GerarXml();
        const bool v4 = QLatin1String(versao) == QLatin1String("4.00");
        // Novo leaves Id empty, so this value was put there by GerarXml. Sequence 1 becomes 001 in
        // 4.00 and 01 in 3.00.
        EXPECT_EQ(e.Evento.Items(0).InfEvento.Id,
            QStringLiteral("ID110111") + kChave + (v4 ? QStringLiteral("001") : QStringLiteral("01")));
        // 2 for "ID", 6 for the type, 44 for the key and 3 for the sequence give 55; with a
        // two-digit sequence the total is 54.
        EXPECT_EQ(e.Evento.Items(0).InfEvento.Id.size(), v4 ? 55 : 54);
        // CNPJ vazio: o documento vem da chave; cOrgao 0: a UF da chave e o seu fuso
        EXPECT_TRUE(e.Xml.contains(QStringLiteral("<cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ>")));
        EXPECT_TRUE(e.Xml.contains(QStringLiteral("<dhEvento>2024-03-11T10:00:00-03:00</dhEvento>")));
        EXPECT_TRUE(e.ListaDeAlertas.isEmpty()) << Alertas(e.ListaDeAlertas).toStdString();
    }
}

// Validates each detail group twice: alone against its own schema, then inside the signed event
// against the event schema. The first pass judges the group's content, the second the envelope
// around it.
TEST(EventoCTe, CadaGrupoValidoPeloSeuEsquemaENoEvento)
{
    struct Caso {
        TDoxTipoEvento tipo;
        const char* grupo;
        const char* esquema;
        std::function<void(TDetEvento&)> preenche;
    };
    // To add an event type, give grupo the element name exactly as it appears in the XML, since
    // the group is extracted by that name, and name the schema file of that same group.
    const Caso casos[] = {
        {TDoxTipoEvento::teCancelamento, "evCancCTe", "evCancCTe_v4.00.xsd",
            [](TDetEvento& d) {
                d.nProt = QStringLiteral("135240000012345");
                d.xJust = QStringLiteral("Erro no valor do frete informado");
            }},
        {TDoxTipoEvento::teCCe, "evCCeCTe", "evCCeCTe_v4.00.xsd",
            [](TDetEvento& d) {
                auto& c = d.infCorrecao.New();
                c.grupoAlterado = QStringLiteral("ide");
                c.campoAlterado = QStringLiteral("natOp");
                c.valorAlterado = QStringLiteral("PRESTACAO DE SERVICO");
            }},
        {TDoxTipoEvento::tePrestDesacordo, "evPrestDesacordo", "evPrestDesacordo_v4.00.xsd",
            [](TDetEvento& d) { d.xObs = QStringLiteral("Servico nao foi prestado conforme contratado"); }},
        {TDoxTipoEvento::teCancPrestDesacordo, "evCancPrestDesacordo", "evCancPrestDesacordo_v4.00.xsd",
            [](TDetEvento& d) { d.nProt = QStringLiteral("135240000012345"); }},
        {TDoxTipoEvento::teComprEntrega, "evCECTe", "evCECTe_v4.00.xsd",
            [](TDetEvento& d) {
                d.nProt = QStringLiteral("135240000012345");
                d.UF = QStringLiteral("RJ");
                d.dhEntrega = QDateTime(QDate(2024, 3, 11), QTime(9, 0), QTimeZone("America/Sao_Paulo"));
                d.nDoc = QStringLiteral("52998224725");
                d.xNome = QStringLiteral("RECEBEDOR");
                // 27 letters plus one padding sign make 28 Base64 characters, which decode to 20
                // bytes, the size of a SHA-1 digest.
                d.hashEntrega = QString(27, QLatin1Char('A')) + QLatin1Char('=');
                d.dhHashEntrega = QDateTime(QDate(2024, 3, 11), QTime(9, 1), QTimeZone("America/Sao_Paulo"));
                d.infEntrega.New().chNFe = ChaveNFe();
            }},
        {TDoxTipoEvento::teInsucessoEntregaCTe, "evIECTe", "evIECTe_v4.00.xsd",
            [](TDetEvento& d) {
                d.nProt = QStringLiteral("135240000012345");
                d.UF = QStringLiteral("RJ");
                d.dhTentativaEntrega = QDateTime(QDate(2024, 3, 11), QTime(9, 0), QTimeZone("America/Sao_Paulo"));
                d.tpMotivo = TtpMotivo::tmRecusa;
                // Filled although the motive is tmRecusa, so that the check at the end of the loop
                // has something to catch: GerarXml must leave this text out for that motive.
                d.xJustMotivo = QStringLiteral("nao deve ser escrito neste motivo");
                d.infEntrega.New().chNFe = ChaveNFe();
            }},
        {TDoxTipoEvento::teCancComprEntrega, "evCancCECTe", "evCancCECTe_v4.00.xsd",
            [](TDetEvento& d) {
                d.nProt = QStringLiteral("135240000012345");
                d.nProtCE = QStringLiteral("135240000012399");
            }},
        {TDoxTipoEvento::teEPEC, "evEPECCTe", "evEPECCTe_v4.00.xsd",
            [](TDetEvento& d) {
                d.xJust = QStringLiteral("Sistema da autorizadora fora do ar");
                d.vICMS = M("180.00");
                d.vTPrest = M("1500.00");
                d.vCarga = M("50000.00");
                d.toma = TpcteTomador::tmRemetente;
                d.UF = QStringLiteral("SP");
                d.CNPJCPF = QStringLiteral("11222333000181");
                d.UFIni = QStringLiteral("SP");
                d.UFFim = QStringLiteral("RJ");
                d.dhEmi = QDateTime(QDate(2024, 3, 11), QTime(8, 0), QTimeZone("America/Sao_Paulo"));
            }},
    };
    // Every case gets a new TEventoCTe, so no detail field leaks into the next one. Versao is not
    // set here, which means the default has to produce a layout the v4.00 schemas accept.
    for (const Caso& c : casos) {
        TEventoCTe e;
        c.preenche(Novo(e, c.tipo).InfEvento.detEvento);
        e.GerarXml();
        EXPECT_TRUE(e.ListaDeAlertas.isEmpty()) << c.grupo << ": " << Alertas(e.ListaDeAlertas).toStdString();
        // Inside the event the group inherits its namespace from an ancestor. Cut out on its own
        // it would lose it and fail validation, hence the namespace passed to the extraction.
        const QString grupo = ExtrairElementoComNameSpace(e.Xml, QLatin1String(c.grupo), NAME_SPACE_CTE);
        EXPECT_EQ(ErrosSchema(grupo, QLatin1String(c.esquema)), "") << c.grupo;
        // The event schema requires a Signature, and GerarXml writes none while DigestValue is
        // empty, so the text is signed before this second validation.
        const QString assinado = ApoioCTe::AssinarEm(e.Xml, QStringLiteral("eventoCTe"), QStringLiteral("infEvento"));
        EXPECT_EQ(ErrosSchema(assinado, QStringLiteral("eventoCTe_v4.00.xsd")), "") << c.grupo;
        if (c.tipo == TDoxTipoEvento::teInsucessoEntregaCTe) {
            EXPECT_FALSE(e.Xml.contains(QStringLiteral("xJustMotivo")));
        }
    }
}

// Overfills one event with corrections and adds a second event. Too many corrections raise an
// alert but are still written, whereas the extra event is left out of the XML.
TEST(EventoCTe, CartaDeCorrecaoComCondicaoFixaEListaAcimaDoMaximo)
{
    TEventoCTe e;
    TDetEvento& d = Novo(e, TDoxTipoEvento::teCCe).InfEvento.detEvento;
    // The argument is ignored: the getter still returns the fixed 572-character text, so callers
    // cannot alter the condition of use.
    d.SetxCondUso(QStringLiteral("qualquer coisa"));
    EXPECT_EQ(d.xCondUso().size(), 572);
    EXPECT_TRUE(d.xCondUso().contains(QStringLiteral("valor da prestacao;II - a correcao")));
    // 991 is one more than the maximum of 990, the smallest count that triggers the alert.
    for (int i = 0; i < 991; ++i) {
        auto& c = d.infCorrecao.New();
        c.grupoAlterado = QStringLiteral("ide");
        c.campoAlterado = QStringLiteral("natOp");
        c.valorAlterado = QStringLiteral("X");
    }
    Novo(e, TDoxTipoEvento::teCancelamento);  // só o primeiro evento é escrito
    e.GerarXml();
    // The list is not cut at 990; the alert is the sole sign that the limit was passed.
    EXPECT_EQ(e.Xml.count(QStringLiteral("<infCorrecao>")), 991);
    // The trailing space in the pattern ties the match to the opening tag with its attributes, so
    // closing tags are not counted.
    EXPECT_EQ(e.Xml.count(QStringLiteral("<infEvento ")), 1);
    EXPECT_TRUE(e.Xml.contains(QStringLiteral("<descEvento>Carta de Correcao</descEvento>")));
    EXPECT_TRUE(e.Xml.contains(QStringLiteral("<xCondUso>") + CondicaoUsoCCeCTe() + QStringLiteral("</xCondUso>")));
    EXPECT_TRUE(Alertas(e.ListaDeAlertas).contains(
        QStringLiteral("ID:#1/infCorrecao() - Número de ocorrências maior que o máximo permitido - Máximo 990")));
}

// Generates the same EPEC event twice, first as 2.00 with bad data and then as 4.00 with a digest,
// to compare the two layouts and the condition for writing the signature.
TEST(EventoCTe, EPECPorVersaoEAlertas)
{
    TEventoCTe e;
    e.Versao = QStringLiteral("2.00");
    TInfEventoCollectionItem& item = Novo(e, TDoxTipoEvento::teEPEC);
    // The length is right, but the check digit is not: 43 ones weighted 2 to 9 from the right add
    // up to 229, the remainder by 11 is 9, and the digit would have to be 2 instead of 1.
    item.InfEvento.chCTe = QString(44, QLatin1Char('1'));
    item.InfEvento.detEvento.UF = QStringLiteral("XX");
    e.GerarXml();
    EXPECT_TRUE(e.Xml.contains(QStringLiteral("<toma04>")));
    EXPECT_FALSE(e.Xml.contains(QStringLiteral("<tpCTe>")));
    EXPECT_FALSE(e.Xml.contains(QStringLiteral("<Signature")));
    // Copied to text before the second GerarXml, so these checks concern the 2.00 run alone.
    const QString a = Alertas(e.ListaDeAlertas);
    EXPECT_TRUE(a.contains(QStringLiteral("ID:HP12/chCTe() - Chave de CT-e inválida"))) << a.toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("ID:EP10/UF(Sigla da UF) - Conteúdo inválido"))) << a.toStdString();

    e.Versao = QStringLiteral("4.00");
    // A non-empty DigestValue is enough to bring the Signature block into the XML, right after
    // infEvento; the other signature fields are not filled.
    item.signature.DigestValue = QStringLiteral("ZA==");
    e.GerarXml();
    EXPECT_TRUE(e.Xml.contains(QStringLiteral("<toma4>")));
    // The event never sets tpCTe, yet 4.00 writes it with 0, directly before dhEmi; the 2.00 run
    // above must not contain the tag.
    EXPECT_TRUE(e.Xml.contains(QStringLiteral("<tpCTe>0</tpCTe><dhEmi>")));
    EXPECT_TRUE(e.Xml.contains(QStringLiteral("</infEvento><Signature")));
}

// Reads one reply template in three settings: a plain event reply, a processed event loaded back
// into TEventoCTe, and events nested in a status query. The text built for one stage is reused in
// the next, so the order of the blocks matters.
TEST(RetEventoCTe, RespostasEventoProcessadoEConsultaDeSituacao)
{
    // %1 is the status, %2 its message and %3 the key. The event type is fixed at 110111, a
    // cancellation, even where the template is later paired with a correction letter.
    const QString resp = QStringLiteral(
        "<infEvento Id=\"ID135240000000001\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao>"
        "<cStat>%1</cStat><xMotivo>%2</xMotivo><chCTe>%3</chCTe><tpEvento>110111</tpEvento>"
        "<nSeqEvento>1</nSeqEvento><dhRegEvento>2024-03-11T10:00:05-03:00</dhRegEvento><nProt>135240000099999</nProt>"
        "</infEvento>");
    TRetEventoCTe duas;
    duas.XmlRetorno = QStringLiteral("<retEventoCTe versao=\"4.00\">") + resp.arg(QStringLiteral("135"), QStringLiteral("Evento registrado"), kChave)
        + resp.arg(QStringLiteral("573"), QStringLiteral("Duplicidade de evento"), kChave) + QStringLiteral("</retEventoCTe>");
    ASSERT_TRUE(duas.LerXml());
    EXPECT_EQ(duas.retEvento.Count(), 2);
    // The reply has no cStat outside its infEvento elements, so the top-level value comes from the
    // entries; with 135 followed by 573, the last one remains.
    EXPECT_EQ(duas.cStat, 573);
    EXPECT_EQ(duas.retEvento.Items(0).RetInfEvento.tpEvento, TDoxTipoEvento::teCancelamento);
    EXPECT_EQ(duas.retEvento.Items(0).RetInfEvento.dhRegEvento.date(), QDate(2024, 3, 11));

    // evento processado (com "evento" no lugar de "eventoCTe") carregado na lista
    TEventoCTe gerado;
    TDetEvento& d = Novo(gerado, TDoxTipoEvento::teCCe).InfEvento.detEvento;
    auto& c = d.infCorrecao.New();
    c.grupoAlterado = QStringLiteral("ide");
    c.campoAlterado = QStringLiteral("natOp");
    c.valorAlterado = QStringLiteral("NOVO");
    gerado.GerarXml();
    QString evento = gerado.Xml;
    // The patterns include the trailing space and the closing bracket so that just the root's
    // opening and closing tags are renamed, not longer names that begin the same way.
    evento.replace(QStringLiteral("<eventoCTe "), QStringLiteral("<evento ")).replace(QStringLiteral("</eventoCTe>"), QStringLiteral("</evento>"));
    const QString proc = QStringLiteral("<procEventoCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">") + evento
        + QStringLiteral("<retEventoCTe versao=\"4.00\">") + resp.arg(QStringLiteral("135"), QStringLiteral("Evento registrado"), kChave)
        + QStringLiteral("</retEventoCTe></procEventoCTe>");
    TEventoCTe carregado;
    ASSERT_TRUE(carregado.LerXMLFromString(proc));
    ASSERT_EQ(carregado.Evento.Count(), 1);
    const TInfEventoCollectionItem& item = carregado.Evento.Items(0);
    EXPECT_EQ(item.InfEvento.tpEvento, TDoxTipoEvento::teCCe);
    EXPECT_EQ(item.InfEvento.detEvento.infCorrecao.Count(), 1);
    EXPECT_EQ(item.InfEvento.detEvento.infCorrecao.Items(0).valorAlterado, QStringLiteral("NOVO"));
    EXPECT_EQ(item.InfEvento.detEvento.xCondUso(), CondicaoUsoCCeCTe());
    // Request and reply end up in the same list item: InfEvento holds what was sent, and
    // RetInfEvento the 135 from the reply part of the text.
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    // The item keeps the full input unchanged, including the procEventoCTe envelope.
    EXPECT_EQ(item.XML, proc);
    EXPECT_FALSE(carregado.LerXMLFromString(QStringLiteral("<não xml")));
    // Reading adds to the list instead of replacing it, and the entry is added even when parsing
    // fails. After a false result, Count() therefore includes an item without usable data.
    EXPECT_EQ(carregado.Evento.Count(), 2);

    // situação: 101 preenche protocolo e cancelamento; 217 lê só os eventos
    const QString sit = QStringLiteral(
        "<retConsSitCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
        "<cStat>%1</cStat><xMotivo>M</xMotivo><cUF>35</cUF>"
        "<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chCTe>%2</chCTe>"
        "<dhRecbto>2024-03-10T14:06:00-03:00</dhRecbto><nProt>135240000012345</nProt><digVal>abc=</digVal>"
        "<cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt></protCTe>"
        "<infCanc><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>101</cStat><xMotivo>Cancelado</xMotivo><cUF>35</cUF>"
        "<chCTe>%2</chCTe><dhRecbto>2024-03-11T10:00:05-03:00</dhRecbto><nProt>135240000099999</nProt></infCanc>%3"
        "</retConsSitCTe>");
    // %2 appears twice in the template, in the protocol and in the cancellation, and arg fills
    // both places with the same key.
    TRetConsSitCTe cancelado(QStringLiteral("4.00"));
    cancelado.XmlRetorno = sit.arg(QStringLiteral("101"), kChave, proc);
    ASSERT_TRUE(cancelado.LerXml());
    EXPECT_EQ(cancelado.protCTe.nProt, QStringLiteral("135240000012345"));
    EXPECT_EQ(cancelado.retCancCTe.cStat, 101);
    EXPECT_EQ(cancelado.retCancCTe.nProt, QStringLiteral("135240000099999"));
    ASSERT_EQ(cancelado.procEventoCTe.Count(), 1);
    // The embedded reply says 110111, but the expected type is the correction letter, so this
    // InfEvento is taken from the request part of the processed event.
    EXPECT_EQ(cancelado.procEventoCTe.Items(0).RetEventoCTe.InfEvento.tpEvento, TDoxTipoEvento::teCCe);

    TRetConsSitCTe outro(QStringLiteral("4.00"));
    // The text still carries protCTe and infCanc; just the status differs. The empty nProt and the
    // zero cStat below thus show that status 217 makes LerXml skip those blocks, not that they
    // were absent.
    outro.XmlRetorno = sit.arg(QStringLiteral("217"), kChave, proc);
    ASSERT_TRUE(outro.LerXml());
    EXPECT_TRUE(outro.protCTe.nProt.isEmpty());
    EXPECT_EQ(outro.retCancCTe.cStat, 0);
    EXPECT_EQ(outro.procEventoCTe.Count(), 1);
}

}  // namespace evento_c_te_test
