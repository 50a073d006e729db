// Pedido de evento do MDF-e, respostas (evento, situação, não encerrados) e
// os pedidos de consulta.
#include "fiscal/mdfe/DoxMDFe.ConsSit.h"
#include "fiscal/mdfe/DoxMDFe.EnvEvento.h"
#include "fiscal/mdfe/DoxMDFe.RetConsSit.h"
#include "tests/fiscal_mdfe/MDFeApoioTeste.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace md_fe_evento_test {

using namespace mdfe;
using namespace mdfe_teste;

namespace {

// Chave de um MDF-e do emitente de teste.
QString ChaveMDFe(int serie = 1)
{
    // All values but the series are fixed, so repeated calls give the same key and tests can
    // rebuild it for their expected texts. The key starts with 35, 2601 and the CNPJ; the series
    // is open because one test needs 920.
    return MontarChaveAcesso(35, QDateTime(QDate(2026, 1, 15), QTime(10, 0), QTimeZone("America/Sao_Paulo")), QStringLiteral("12345678000195"), serie,
        123, 1, 12345670, 58);
}

// Adds one event with a complete header to the list and returns a reference into it, so the
// reference must not outlive ev. Calling it again on the same object appends a second event and
// sets the version back to 3.00. The Id is left empty because GerarXml builds it.
TInfEvento& NovoEvento(TEventoMDFe& ev, TDoxTipoEvento tipo)
{
    ev.Versao = QStringLiteral("3.00");
    // Bars between the three parts keep the expected alerts short, for example "HP12|chMDFe|...".
    ev.Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
    TInfEvento& e = ev.Evento.New().InfEvento;
    e.tpAmb = TDoxTipoAmbiente::taHomologacao;
    e.CNPJCPF = QStringLiteral("12345678000195");
    e.chMDFe = ChaveMDFe();
    e.dhEvento = QDateTime(QDate(2026, 1, 16), QTime(8, 15, 0), QTimeZone("America/Sao_Paulo"));
    e.tpEvento = tipo;
    e.nSeqEvento = 1;
    return e;
}

// O documento com uma assinatura de mentira (o schema exige Signature).
QString ComAssinatura(TEventoMDFe& ev)
{
    // Just the first event is signed, which is also the one GerarXml writes.
    TSignature& s = ev.Evento.Items(0).signature;
    // The reference uses the Id as it stands now, so GerarXml has to run before this helper when
    // the reference must match the written Id.
    s.URI = QStringLiteral("#") + ev.Evento.Items(0).InfEvento.Id;
    s.DigestValue = QStringLiteral("ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk=");
    s.SignatureValue = QStringLiteral("YXNzaW5hdHVyYQ==");
    s.X509Certificate = QStringLiteral("Y2VydGlmaWNhZG8=");
    // Generated again because the signature was added after the earlier text was built.
    ev.GerarXml();
    // The result is compared with bare elements and placed inside another document, where an XML
    // declaration would not be allowed.
    return SemDeclaracao(ev.XML);
}

} // namespace

TEST(MDFeEvento, CancelamentoIgualAoArquivoEValido)
{
    TEventoMDFe ev;
    TInfEvento& e = NovoEvento(ev, TDoxTipoEvento::teCancelamento);
    e.detEvento.nProt = QStringLiteral("935260000000001");
    e.detEvento.xJust = QStringLiteral("ERRO NA DIGITACAO DO MANIFESTO");
    // Stops the test on failure, since the checks below use the Id and text that this call builds.
    ASSERT_TRUE(ev.GerarXml());
    EXPECT_TRUE(ev.ListaDeAlertas.isEmpty()) << ev.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    // The Id is made of "ID", the event type 110111, the 44-digit key and the sequence in two
    // digits: 2 + 6 + 44 + 2 = 54 characters.
    EXPECT_EQ(e.Id, QStringLiteral("ID110111") + ChaveMDFe() + QStringLiteral("01"));
    EXPECT_EQ(e.Id.size(), 54);
    // The test never sets cOrgao; the 35 expected here comes from the first two digits of the key.
    const QString esperado = QStringLiteral(
        "<eventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><infEvento Id=\"%1\"><cOrgao>35"
        "</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chMDFe>%2</chMDFe><dhEvento>2026-01-16T08:15:00-03:00"
        "</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"3.00\"><evCancMDFe>"
        "<descEvento>Cancelamento</descEvento><nProt>935260000000001</nProt><xJust>ERRO NA DIGITACAO DO MANIFESTO"
        "</xJust></evCancMDFe></detEvento></infEvento></eventoMDFe>")
                                .arg(e.Id, ChaveMDFe());
    EXPECT_EQ(SemDeclaracao(ev.XML), esperado);
    // The text has to stay on one line, with no breaks added for reading.
    EXPECT_FALSE(ev.XML.contains(QLatin1Char('\n')));

    const QString assinado = ComAssinatura(ev);
    EXPECT_EQ(ErroSchema(assinado, QStringLiteral("eventoMDFe_v3.00.xsd")), QString()) << assinado.toStdString();
    // The cancellation group is cut out to be checked against its own schema, apart from the event
    // that surrounds it.
    const qsizetype i = assinado.indexOf(QStringLiteral("<evCancMDFe>"));
    // 13 is the length of the closing tag, so the cut includes it.
    const qsizetype f = assinado.indexOf(QStringLiteral("</evCancMDFe>")) + 13;
    // Inside the event the group inherits the namespace from the root. Cut out, it would have none
    // and the schema would not recognise it, so the declaration is added.
    const QString det = assinado.mid(i, f - i).replace(QStringLiteral("<evCancMDFe>"),
        QStringLiteral("<evCancMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\">"));
    EXPECT_EQ(ErroSchema(det, QStringLiteral("evCancMDFe_v3.00.xsd")), QString()) << det.toStdString();
}

TEST(MDFeEvento, EncerramentoIgualAoArquivoEValido)
{
    TEventoMDFe ev;
    TInfEvento& e = NovoEvento(ev, TDoxTipoEvento::teEncerramento);
    e.detEvento.nProt = QStringLiteral("935260000000001");
    e.detEvento.dtEnc = QDate(2026, 1, 17);
    // State and municipality of the closing are set separately from the issuer's: 33 is written
    // here, although the key begins with 35.
    e.detEvento.cUF = 33;
    e.detEvento.cMun = 3304557;
    ev.GerarXml();
    // The absence of indEncPorTerceiro between cMun and the closing tag shows that the unset
    // indicator is left out.
    EXPECT_TRUE(ev.XML.contains(QStringLiteral(
        "<detEvento versaoEvento=\"3.00\"><evEncMDFe><descEvento>Encerramento</descEvento><nProt>935260000000001"
        "</nProt><dtEnc>2026-01-17</dtEnc><cUF>33</cUF><cMun>3304557</cMun></evEncMDFe></detEvento>")))
        << ev.XML.toStdString();
    EXPECT_EQ(ErroSchema(ComAssinatura(ev), QStringLiteral("eventoMDFe_v3.00.xsd")), QString());

    // The same event is changed and generated again. The indicator now follows cMun, and state 5
    // is padded to 05.
    e.detEvento.indEncPorTerceiro = TIndicador::tiSim;
    e.detEvento.cUF = 5;
    ev.GerarXml();
    EXPECT_TRUE(ev.XML.contains(QStringLiteral("<cUF>05</cUF><cMun>3304557</cMun><indEncPorTerceiro>1</indEncPorTerceiro>"
                                               "</evEncMDFe>")));
}

TEST(MDFeEvento, CabecalhoDoEvento)
{
    // Prefixo na chave: Id com 54, chMDFe como guardada (48) e alerta de tamanho.
    TEventoMDFe ev;
    TInfEvento& e = NovoEvento(ev, TDoxTipoEvento::teConfirmaServMDFe);
    // The prefix makes the key 48 characters long. The Id still uses the 44 digits, while chMDFe
    // goes out as stored and raises the length alert.
    e.chMDFe = QStringLiteral("MDFe") + ChaveMDFe();
    // A zero sequence is not replaced: the Id ends in 00.
    e.nSeqEvento = 0;
    e.CNPJCPF.clear();
    ev.GerarXml();
    EXPECT_EQ(e.Id.size(), 54);
    EXPECT_TRUE(e.Id.endsWith(QStringLiteral("00")));
    EXPECT_TRUE(ev.XML.contains(QStringLiteral("<chMDFe>MDFe") + ChaveMDFe()));
    EXPECT_TRUE(ev.ListaDeAlertas.join(QLatin1Char('\n')).contains(QStringLiteral("HP12|chMDFe|Tamanho maior que o máximo")));
    // CNPJ vazio: tirado da chave.
    EXPECT_TRUE(ev.XML.contains(QStringLiteral("<CNPJ>12345678000195</CNPJ>")));

    // Série 920: o CNPJ de 14 vira CPF com os últimos 11.
    TEventoMDFe ev2;
    TInfEvento& e2 = NovoEvento(ev2, TDoxTipoEvento::teConfirmaServMDFe);
    // The series inside the key makes the difference. With series 1, a 14-digit document was
    // written as CNPJ above; with 920, 00012345678909 loses its first three digits and becomes the
    // CPF 12345678909.
    e2.chMDFe = ChaveMDFe(920);
    e2.CNPJCPF = QStringLiteral("00012345678909");
    ev2.GerarXml();
    EXPECT_TRUE(ev2.XML.contains(QStringLiteral("<CPF>12345678909</CPF>")));

    // cOrgao guardado vence a chave; versão 1.00 sem fuso; tipo sem grupo.
    TEventoMDFe ev3;
    TInfEvento& e3 = NovoEvento(ev3, TDoxTipoEvento::teEncerramentoFisco);
    // Once set through this call, 91 takes the place of the 35 that the key would give.
    e3.SetcOrgao(91);
    // Set after NovoEvento, which would otherwise put 3.00 back. The version also appears in
    // versaoEvento and decides whether the time carries an offset.
    ev3.Versao = QStringLiteral("1.00");
    ev3.GerarXml();
    EXPECT_TRUE(ev3.XML.contains(QStringLiteral("<cOrgao>91</cOrgao>")));
    EXPECT_TRUE(ev3.XML.contains(QStringLiteral("<dhEvento>2026-01-16T08:15:00</dhEvento>")));
    // This type writes no inner group, so detEvento is empty; both XML spellings of an empty
    // element are accepted.
    EXPECT_TRUE(ev3.XML.contains(QStringLiteral("<detEvento versaoEvento=\"1.00\"></detEvento>"))
        || ev3.XML.contains(QStringLiteral("<detEvento versaoEvento=\"1.00\"/>")));

    // Dois eventos na lista: só o primeiro vai.
    NovoEvento(ev3, TDoxTipoEvento::teCancelamento);
    ev3.GerarXml();
    // The search text has no closing bracket because infEvento carries an Id attribute.
    EXPECT_EQ(ev3.XML.count(QStringLiteral("<infEvento")), 1);
}

TEST(MDFeEvento, PagamentoInclusaoECondutor)
{
    TEventoMDFe ev;
    TInfEvento& e = NovoEvento(ev, TDoxTipoEvento::tePagamentoOperacao);
    e.detEvento.nProt = QStringLiteral("935260000000001");
    // Trip counts are padded to five digits: 3 is expected as 00003 and 1 as 00001.
    e.detEvento.infViagens.qtdViagens = 3;
    e.detEvento.infViagens.nroViagem = 1;
    // Document and expected element. Nine digits are padded to 11 as CPF, 13 are padded to 14 as
    // CNPJ, 11 stay a CPF, and an empty document becomes a CNPJ of zeros.
    const std::vector<std::pair<const char*, const char*>> documentos = {
        {"123456789", "<CPF>00123456789</CPF>"}, {"1234567890123", "<CNPJ>01234567890123</CNPJ>"},
        {"", "<CNPJ>00000000000000</CNPJ>"}, {"12345678909", "<CPF>12345678909</CPF>"}};
    for (const auto& [doc, esperado] : documentos) {
        // The four documents go into one event as four payments, so a single generation covers the
        // table.
        auto& p = e.detEvento.infPag.New();
        p.CNPJCPF = QString::fromLatin1(doc);
        p.vContrato = M("100");
        // Paid at once, so the instalment added on the next line must not appear in the text.
        p.indPag = TIndPag::ipVista;
        p.infPrazo.New().nParcela = 1;
        // Both PIX and a bank code are filled to show which one wins: infBanc comes out with PIX
        // alone.
        p.infBanc.PIX = QStringLiteral("pix");
        p.infBanc.codBanco = QStringLiteral("001");
    }
    ev.GerarXml();
    EXPECT_TRUE(ev.XML.contains(QStringLiteral("<infViagens><qtdViagens>00003</qtdViagens><nroViagem>00001</nroViagem>"
                                               "</infViagens>")));
    for (const auto& [doc, esperado] : documentos)
        EXPECT_TRUE(ev.XML.contains(QString::fromLatin1(esperado))) << doc;
    EXPECT_FALSE(ev.XML.contains(QStringLiteral("infPrazo")));
    // The advance and its type were never filled, so neither may appear, not even as a zero value.
    EXPECT_FALSE(ev.XML.contains(QStringLiteral("vAdiant")));
    EXPECT_FALSE(ev.XML.contains(QStringLiteral("tpAntecip")));
    EXPECT_FALSE(ev.XML.contains(QStringLiteral("codBanco")));
    // One match for each of the four payments; the closing tag right after PIX proves that nothing
    // else is in the group.
    EXPECT_EQ(ev.XML.count(QStringLiteral("<infBanc><PIX>pix</PIX></infBanc>")), 4);

    // Inclusão de documentos: 991 entradas, todas escritas, alerta "#1".
    TEventoMDFe inc;
    TInfEvento& ei = NovoEvento(inc, TDoxTipoEvento::teInclusaoDFe);
    ei.detEvento.nProt = QStringLiteral("935260000000001");
    ei.detEvento.cMunCarrega = 3550308;
    ei.detEvento.xMunCarrega = QStringLiteral("SAO PAULO");
    // 991 is one above the maximum of 990. As with the municipalities of the manifest, the excess
    // is reported and not cut.
    for (int i = 0; i < 991; ++i) {
        auto& d = ei.detEvento.infDoc.New();
        d.cMunDescarga = 3304557;
        d.xMunDescarga = QStringLiteral("RIO DE JANEIRO");
        d.chNFe = ChaveCTe();
    }
    inc.GerarXml();
    EXPECT_EQ(inc.XML.count(QStringLiteral("<infDoc>")), 991);
    // Compares a complete alert, so the identifier, the tag and the limit all have to match.
    EXPECT_TRUE(inc.ListaDeAlertas.contains(
        QStringLiteral("#1|infDoc|Número de ocorrências maior que o máximo permitido - Máximo 990")));

    TEventoMDFe cond;
    TInfEvento& ec = NovoEvento(cond, TDoxTipoEvento::teInclusaoCondutor);
    // The driver event needs no protocol number here: the expected text goes from the description
    // straight to the driver.
    ec.detEvento.xNome = QStringLiteral("MARIA SOUZA");
    ec.detEvento.CPF = QStringLiteral("12345678909");
    cond.GerarXml();
    EXPECT_TRUE(cond.XML.contains(QStringLiteral("<evIncCondutorMDFe><descEvento>Inclusao Condutor</descEvento><condutor>"
                                                 "<xNome>MARIA SOUZA</xNome><CPF>12345678909</CPF></condutor>")));
    // The signature helper can refer to the right Id because GerarXml already ran above.
    EXPECT_EQ(ErroSchema(ComAssinatura(cond), QStringLiteral("eventoMDFe_v3.00.xsd")), QString());
}

TEST(MDFeEvento, LeituraDeVoltaDoEventoProcessado)
{
    TEventoMDFe ev;
    TInfEvento& e = NovoEvento(ev, TDoxTipoEvento::teAlteracaoPagtoServMDFe);
    e.detEvento.nProt = QStringLiteral("935260000000001");
    // A payment with nested lists and bank data is used so that the reading is tested on several
    // levels, not just on the header.
    auto& p = e.detEvento.infPag.New();
    p.xNome = QStringLiteral("CONTRATANTE");
    p.CNPJCPF = QStringLiteral("11222333000181");
    p.Comp.New().vComp = M("10.5");
    p.vContrato = M("10.5");
    // Paid in instalments, the counterpart of the cash case: here infPrazo is written, so it can
    // be read back.
    p.indPag = TIndPag::ipPrazo;
    auto& pr = p.infPrazo.New();
    pr.nParcela = 2;
    pr.dVenc = QDate(2026, 3, 1);
    pr.vParcela = M("10.5");
    p.indAntecipaAdiant = TIndicador::tiSim;
    p.infBanc.CNPJIPEF = QStringLiteral("11222333000181");
    const QString pedido = ComAssinatura(ev);
    // The signed request is placed unchanged inside a processed event, next to an answer built by
    // hand. That answer holds two infEvento, with status 135 and 136, to show which one the reader
    // takes.
    const QString proc = QStringLiteral("<procEventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\">")
        + pedido + QStringLiteral(
            "<retEventoMDFe versao=\"3.00\"><infEvento Id=\"ID935260000000099\"><tpAmb>2</tpAmb><verAplic>RS1</verAplic>"
            "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chMDFe>%1</chMDFe><tpEvento>110118"
            "</tpEvento><xEvento>Alteracao</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-01-16T08:16:00-03:00"
            "</dhRegEvento><nProt>935260000000099</nProt></infEvento><infEvento><tpAmb>2</tpAmb><cStat>136</cStat>"
            "<xMotivo>Segundo</xMotivo></infEvento></retEventoMDFe></procEventoMDFe>")
                              .arg(ChaveMDFe());

    TEventoMDFe lido;
    ASSERT_TRUE(lido.LerXmlEvento(proc));
    ASSERT_EQ(lido.Evento.Count(), 1);
    const TInfEventoCollectionItem& item = lido.Evento.Items(0);
    // The item keeps the full text it was read from, wrapper included.
    EXPECT_EQ(item.XML, proc);
    EXPECT_EQ(item.InfEvento.tpEvento, TDoxTipoEvento::teAlteracaoPagtoServMDFe);
    EXPECT_EQ(item.InfEvento.VersaoEvento, QStringLiteral("3.00"));
    EXPECT_EQ(item.InfEvento.detEvento.descEvento, QStringLiteral("Alteracao Pagamento Servico MDFe"));
    // The first infEvento of the answer fills the item: 135 and not 136. TRetEventoMDFe behaves
    // differently and shows the last one at its top level.
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    EXPECT_EQ(item.RetInfEvento.nProt, QStringLiteral("935260000000099"));
    EXPECT_EQ(item.signature.DigestValue, QStringLiteral("ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk="));
    ASSERT_EQ(item.InfEvento.detEvento.infPag.Count(), 1);
    const TinfPagCollectionItem& pl = item.InfEvento.detEvento.infPag.Items(0);
    EXPECT_EQ(pl.infPrazo.Count(), 1);
    // The amount is compared as a decimal value, so it does not depend on how many decimals the
    // text carries.
    EXPECT_EQ(pl.infPrazo.Items(0).vParcela, M("10.5"));
    EXPECT_EQ(pl.indAntecipaAdiant, TIndicador::tiSim);
    EXPECT_EQ(pl.infBanc.CNPJIPEF, QStringLiteral("11222333000181"));

    // Texto ilegível: entra um item vazio e o resultado é falso.
    EXPECT_FALSE(lido.LerXmlEvento(QStringLiteral("<quebrado")));
    // Reading appends to the list and does not clear it: the good event stays and the failed
    // reading adds the second item. Callers that reuse the object need to take that into account.
    EXPECT_EQ(lido.Evento.Count(), 2);
}

// O pedido assinado lido sozinho (sem o retorno) traz a assinatura, como o
// processado: gerado de novo, sai com ela, igual ao lido.
TEST(MDFeEvento, LeituraDoPedidoAssinadoSemRetorno)
{
    TEventoMDFe ev;
    TInfEvento& e = NovoEvento(ev, TDoxTipoEvento::teCancelamento);
    e.detEvento.nProt = QStringLiteral("935260000000001");
    e.detEvento.xJust = QStringLiteral("ERRO NA DIGITACAO DO MANIFESTO");
    ASSERT_TRUE(ev.GerarXml()); // o Id, que a assinatura referencia
    const QString pedido = ComAssinatura(ev);

    TEventoMDFe lido;
    ASSERT_TRUE(lido.LerXmlEvento(pedido));
    ASSERT_EQ(lido.Evento.Count(), 1);
    const TSignature& s = lido.Evento.Items(0).signature;
    // The reference survives the reading, hash sign included, and still points to the Id of the
    // original event.
    EXPECT_EQ(s.URI, QStringLiteral("#") + e.Id);
    EXPECT_EQ(s.DigestValue, QStringLiteral("ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk="));
    EXPECT_EQ(s.SignatureValue, QStringLiteral("YXNzaW5hdHVyYQ=="));
    EXPECT_EQ(s.X509Certificate, QStringLiteral("Y2VydGlmaWNhZG8="));
    EXPECT_EQ(lido.Evento.Items(0).InfEvento.detEvento.xJust, QStringLiteral("ERRO NA DIGITACAO DO MANIFESTO"));
    // Set before generating, because the version is part of the text compared below.
    lido.Versao = QStringLiteral("3.00");
    ASSERT_TRUE(lido.GerarXml());
    // Full equality checks reader and writer together: a field lost in reading or written in
    // another way would show here.
    EXPECT_EQ(SemDeclaracao(lido.XML), pedido);
}

TEST(MDFeRespostas, TabelaDeRespostasDeEvento)
{
    // The two answers differ in environment, status and message, so the checks can tell which one
    // reached the top-level fields.
    TRetEventoMDFe dois;
    dois.XmlRetorno = QStringLiteral(
        "<retEventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><infEvento><tpAmb>2</tpAmb>"
        "<cStat>135</cStat><xMotivo>Primeiro</xMotivo></infEvento><infEvento><tpAmb>1</tpAmb><cStat>573</cStat>"
        "<xMotivo>Duplicidade</xMotivo></infEvento></retEventoMDFe>");
    ASSERT_TRUE(dois.LerXml());
    EXPECT_EQ(dois.retEvento.Count(), 2);
    // Both answers stay in retEvento, while the top-level status, message and environment come
    // from the last one: 573, not 135.
    EXPECT_EQ(dois.cStat, 573);
    EXPECT_EQ(dois.xMotivo, QStringLiteral("Duplicidade"));
    EXPECT_EQ(dois.tpAmb, TDoxTipoAmbiente::taProducao);
    // Each answer also keeps its own piece of the XML, starting at its infEvento tag.
    EXPECT_TRUE(dois.retEvento.Items(0).RetInfEvento.XML.startsWith(QStringLiteral("<infEvento")));

    // Raiz com prefixo, pedido puro, ambiente inválido, texto vazio.
    TRetEventoMDFe prefixo;
    prefixo.XmlRetorno = QStringLiteral("<ns:retEventoMDFe xmlns:ns=\"http://www.portalfiscal.inf.br/mdfe\"><ns:infEvento>"
                                        "<ns:tpAmb>2</ns:tpAmb><ns:cStat>135</ns:cStat></ns:infEvento></ns:retEventoMDFe>");
    // Elements are found although their names carry the ns prefix.
    EXPECT_TRUE(prefixo.LerXml());
    EXPECT_EQ(prefixo.cStat, 135);

    TRetEventoMDFe puro;
    puro.XmlRetorno = QStringLiteral("<eventoMDFe><infEvento Id=\"X\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><tpEvento>110112"
                                     "</tpEvento></infEvento></eventoMDFe>");
    // A request without an answer is accepted: the event data is filled, the answer list stays
    // empty and the status stays 0.
    EXPECT_TRUE(puro.LerXml());
    EXPECT_EQ(puro.InfEvento.tpEvento, TDoxTipoEvento::teEncerramento);
    EXPECT_EQ(puro.retEvento.Count(), 0);
    EXPECT_EQ(puro.cStat, 0);

    TRetEventoMDFe ruim;
    // 7 is not a known environment, and this alone makes the reading return false.
    ruim.XmlRetorno = QStringLiteral("<retEventoMDFe><infEvento><tpAmb>7</tpAmb></infEvento></retEventoMDFe>");
    EXPECT_FALSE(ruim.LerXml());
    TRetEventoMDFe vazio;
    EXPECT_FALSE(vazio.LerXml());
    TRetEventoMDFe semPedido;
    semPedido.XmlRetorno = QStringLiteral("<procEventoMDFe versao=\"3.00\"><retEventoMDFe/></procEventoMDFe>");
    // The wrapper has no eventoMDFe, so the result is false; yet the version was already read from
    // the root. A false result therefore does not mean that the object is untouched.
    EXPECT_FALSE(semPedido.LerXml());
    EXPECT_EQ(semPedido.versao, QStringLiteral("3.00"));
}

TEST(MDFeRespostas, SituacaoENaoEncerrados)
{
    const QString chave = ChaveMDFe();
    // Besides the usual protocol fields, this one carries a message from the tax office and a
    // procInfraSA group, which are read into separate places.
    const QString prot = QStringLiteral(
        "<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>RS1</verAplic><chMDFe>%1</chMDFe><dhRecbto>"
        "2026-01-15T10:31:05-03:00</dhRecbto><nProt>935260000000001</nProt><digVal>ZGln</digVal><cStat>100</cStat>"
        "<xMotivo>Autorizado</xMotivo><infFisco><cMsg>7</cMsg><xMsg>Aviso</xMsg></infFisco></infProt><procInfraSA>"
        "<nProtDTe>DTE1</nProtDTe><dhProt>2026-01-15T10:32:00-03:00</dhProt></procInfraSA></protMDFe>")
                             .arg(chave);
    const QString evento = QStringLiteral(
        "<procEventoMDFe versao=\"3.00\"><eventoMDFe><infEvento Id=\"E\"><tpAmb>2</tpAmb><tpEvento>110111</tpEvento>"
        "</infEvento></eventoMDFe><retEventoMDFe><infEvento><tpAmb>2</tpAmb><cStat>135</cStat><nProt>935260000000077"
        "</nProt></infEvento></retEventoMDFe></procEventoMDFe>");
    // Builds an answer with the chosen status, with or without the protocol. The event is always
    // included, so the list of events can be checked apart from the protocol.
    auto resposta = [&](int cStat, bool comProt) {
        return QStringLiteral("<retConsSitMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><tpAmb>2"
                              "</tpAmb><verAplic>RS1</verAplic><cStat>%1</cStat><xMotivo>M</xMotivo><cUF>35</cUF>")
                   .arg(cStat)
            + (comProt ? prot : QString()) + evento + QStringLiteral("</retConsSitMDFe>");
    };

    TRetConsSitMDFe r;
    // With status 101 the protocol is still read, although its own status inside is 100.
    r.XmlRetorno = resposta(101, true);
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.protMDFe.nProt, QStringLiteral("935260000000001"));
    // cMsg sits one level deeper, in infFisco, but is offered directly on the protocol.
    EXPECT_EQ(r.protMDFe.cMsg, 7);
    EXPECT_EQ(r.procInfraSA.nProt, QStringLiteral("DTE1"));
    EXPECT_TRUE(r.XMLprotMDFe.startsWith(QStringLiteral("<protMDFe")));
    ASSERT_EQ(r.procEventoMDFe->Count(), 1);
    // Each processed event is split in two: the request gives the type, 110111, and the answer
    // list gives the protocol number.
    EXPECT_EQ(r.procEventoMDFe->Items(0).RetEventoMDFe.InfEvento.tpEvento, TDoxTipoEvento::teCancelamento);
    EXPECT_EQ(r.procEventoMDFe->Items(0).RetEventoMDFe.retEvento.Items(0).RetInfEvento.nProt,
        QStringLiteral("935260000000077"));

    // Lida de novo: só os eventos da segunda resposta.
    r.XmlRetorno = resposta(132, false);
    ASSERT_TRUE(r.LerXml());
    // The same object is read twice and still holds one event, so the list is rebuilt on each
    // reading; appending would give 2.
    EXPECT_EQ(r.procEventoMDFe->Count(), 1);
    EXPECT_EQ(r.cStat, 132);

    // 100 sem protMDFe: protocolo vazio; 217 com protMDFe: não lido.
    TRetConsSitMDFe sem;
    sem.XmlRetorno = resposta(100, false);
    // A missing protocol is not an error: the reading succeeds and the protocol number is empty.
    ASSERT_TRUE(sem.LerXml());
    EXPECT_EQ(sem.protMDFe.nProt, QString());
    TRetConsSitMDFe outro;
    outro.XmlRetorno = resposta(217, true);
    ASSERT_TRUE(outro.LerXml());
    EXPECT_EQ(outro.protMDFe.nProt, QString());
    // For this status the raw protocol text is left empty too, so a caller cannot take the
    // protocol from there either.
    EXPECT_EQ(outro.XMLprotMDFe, QString());

    TRetConsMDFeNaoEnc n;
    // The second infMDFe has a prefix bound to another namespace. It must not be counted, which is
    // why one entry is expected and not two.
    n.XmlRetorno = QStringLiteral(
        "<retConsMDFeNaoEnc xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><tpAmb>2</tpAmb><cStat>111"
        "</cStat><infMDFe><chMDFe>%1</chMDFe><nProt>935260000000001</nProt></infMDFe><ns:infMDFe xmlns:ns=\"x\">"
        "<ns:chMDFe>1</ns:chMDFe></ns:infMDFe></retConsMDFeNaoEnc>")
                      .arg(chave);
    ASSERT_TRUE(n.LerXml());
    ASSERT_EQ(n.InfMDFe->Count(), 1);
    EXPECT_EQ(n.InfMDFe->Items(0).chMDFe, chave);
    n.XmlRetorno = QStringLiteral("<retConsMDFeNaoEnc versao=\"3.00\"><tpAmb>2</tpAmb><cStat>112</cStat>"
                                  "</retConsMDFeNaoEnc>");
    ASSERT_TRUE(n.LerXml());
    // Reading an answer without manifests into the same object empties the list left by the
    // previous one.
    EXPECT_EQ(n.InfMDFe->Count(), 0);
}

TEST(MDFeRespostas, PedidosDeConsulta)
{
    TConsSitMDFe sit;
    sit.tpAmb = TDoxTipoAmbiente::taHomologacao;
    // A value with a space and letters shows that the key is written exactly as given, without
    // filtering or checking.
    sit.chMDFe = QStringLiteral("35 KEY");
    sit.versao = QStringLiteral("3.00");
    EXPECT_EQ(sit.GerarXML(), QStringLiteral("<consSitMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\">"
                                             "<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chMDFe>35 KEY</chMDFe></consSitMDFe>"));
    // The real key is needed from here on, since the schema check would not accept the text used
    // above.
    sit.chMDFe = ChaveMDFe();
    EXPECT_EQ(ErroSchema(sit.GerarXML(), QStringLiteral("consSitMDFe_v3.00.xsd")), QString());

    TConsMDFeNaoEnc nao;
    nao.tpAmb = TDoxTipoAmbiente::taProducao;
    nao.versao = QStringLiteral("3.00");
    // Punctuation goes and letters stay; 14 characters give a CNPJ, and the shorter values here
    // give a CPF. Nothing is padded: 123 stays 123 and an empty document gives an empty CPF,
    // unlike the payments of the event, which are filled with zeros.
    const std::vector<std::pair<const char*, const char*>> casos = {
        {"12.345.678/0001-95", "<CNPJ>12345678000195</CNPJ>"}, {"123.456.789-09", "<CPF>12345678909</CPF>"},
        {"", "<CPF></CPF>"}, {"12ABC34500DE35", "<CNPJ>12ABC34500DE35</CNPJ>"}, {"123", "<CPF>123</CPF>"}};
    for (const auto& [doc, grupo] : casos) {
        nao.CNPJCPF = QString::fromUtf8(doc);
        EXPECT_EQ(nao.GerarXML(),
            QStringLiteral("<consMDFeNaoEnc xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><tpAmb>1</tpAmb>"
                           "<xServ>CONSULTAR NÃO ENCERRADOS</xServ>")
                + QString::fromUtf8(grupo) + QStringLiteral("</consMDFeNaoEnc>"));
    }
    // The loop ended with the document 123, so a complete CNPJ is set before the schema check.
    nao.CNPJCPF = QStringLiteral("12345678000195");
    EXPECT_EQ(ErroSchema(nao.GerarXML(), QStringLiteral("consMDFeNaoEnc_v3.00.xsd")), QString());
}

}  // namespace md_fe_evento_test
