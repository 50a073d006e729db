// Lote de eventos da NF-e/NFC-e: limites, roteamento pelo tipo do primeiro
// evento, assinatura de cada evento (conferida por xmlsec1), resultados de
// cada evento e o procEventoNFe gravado, contra uma autorizadora falsa.
#include "tests/fiscal_nfe/NFeComponenteApoio.h"
#include "tests/support/ServidorHttpsFalso.h"

#include <QFile>
#include <QRegularExpression>

namespace eventos_n_fe_test {

using namespace ApoioComponenteNFe;

namespace {

// Path the fake server listens for when an event lot is sent. It is the same path the routing
// cases expect at the end of the state's own address, so a lot sent elsewhere would not get the
// prepared answer.
const QByteArray RotaEventoSP = QByteArrayLiteral("/ws/NFeRecepcaoEvento4.asmx");

// Wraps a result in the SOAP 1.2 envelope and the nfeResultMsg element of the event service. The
// text is pasted in unescaped, so corpo must already be well-formed XML. It is encoded as UTF-8
// because the refusal reason has accented letters.
TRespostaHttps SoapEvento(const QString& corpo)
{
    TRespostaHttps r;
    r.Corpo = (QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                              "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\">")
                  + corpo + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>"))
                  .toUtf8();
    return r;
}

// Builds the result of one event. cStat also picks the reason: 135 gives the "registrado" text,
// any other number gives the duplicate refusal. An empty nProt leaves the whole element out, as
// for a refused event, instead of writing an empty tag.
QString RetEvento(const QString& chave, const QString& tpEvento, int seq, int cStat, const QString& nProt)
{
    return QStringLiteral("<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35"
                          "</cOrgao><cStat>%1</cStat><xMotivo>%2</xMotivo><chNFe>")
               .arg(cStat)
               .arg(cStat == 135 ? QStringLiteral("Evento registrado e vinculado a NF-e")
                                 : QStringLiteral("Rejeição: Duplicidade de evento"))
        + chave + QStringLiteral("</chNFe><tpEvento>") + tpEvento + QStringLiteral("</tpEvento><nSeqEvento>")
        + QString::number(seq) + QStringLiteral("</nSeqEvento><dhRegEvento>2025-07-02T14:06:00-03:00</dhRegEvento>")
        + (nProt.isEmpty() ? QString() : QStringLiteral("<nProt>") + nProt + QStringLiteral("</nProt>"))
        + QStringLiteral("</infEvento></retEvento>");
}

// Joins the event results under the status of the lot, which is separate from the cStat inside
// each result. The default 128 means the lot was processed; the refusal test passes 489 with no
// results. The results are appended after arg() has run, so a percent sign in them is never taken
// for a placeholder.
QString RetEnvEvento(const QString& resultados, int cStat = 128)
{
    return QStringLiteral("<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>5</idLote>"
                          "<tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>%1</cStat>"
                          "<xMotivo>Lote de evento processado</xMotivo>")
               .arg(cStat)
        + resultados + QStringLiteral("</retEnvEvento>");
}

// Expõe a busca do endereço para conferir o roteamento.
class Roteador : public TNFeEnvEvento {
public:
    using TNFeEnvEvento::TNFeEnvEvento;
    // Stops at the choice of address, so routing can be checked without a server. Clear() runs
    // first because the routing test reuses one object for all its cases, and layout and URL must
    // come from the current event.
    void Rotear()
    {
        Clear();
        DefinirURL();
    }
};

// Fixture for the tests that talk to the fake server. Preparar() is called by hand rather than
// from SetUp, because the routing test shares NovoEvento() but needs its own address table.
class EventosTeste : public ComponenteNFeTeste {
protected:
    // Points the component at the fake server. Call it before sending anything. It has to return
    // void, since ASSERT_TRUE leaves the function with a plain return.
    void Preparar()
    {
        ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
        TConfiguracoesNFe& c = nfe->Configuracoes();
        c.WebServices().SetParams(Tabela(sefaz.Endereco()));
        // Comes after SetParams, so the addresses are read with the fake server's table already in
        // place.
        nfe->LerParamsIni(false);
        // The HTTP library is set in the configuration and again on the SSL object, so both agree
        // on OpenSSL before the first request.
        c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        nfe->SSL().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        // The fake server's certificate is issued by a test CA, so the client needs this file to
        // verify the TLS connection.
        nfe->SSL().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        c.WebServices().SetTimeOut(5000);
        // The tests look for procEventoNFe files in the "evento" folder, which depend on this
        // option.
        c.Arquivos().SetSalvarEvento(true);
    }

    // NFC-e assinada e com protocolo de autorização.
    NotaFiscal& NotaAutorizada()
    {
        NotaFiscal& n = NotaNFCe();
        n.Assinar();
        // No authorisation request is made here, so the protocol is filled in by hand after
        // signing. The cancellation test looks for this same number in the request, which shows
        // that it was taken from the note.
        n.NFe().procNFe.nProt = QStringLiteral("135250000000001");
        n.NFe().procNFe.cStat = 100;
        return n;
    }

    // Adds an event to the lot and returns a reference to it, so the caller can go on to fill in
    // detEvento. An empty key and sequence 0 are left for the sending to complete: the
    // cancellation test passes neither and still gets an Id with the note's key and "01".
    TInfEvento& NovoEvento(TDoxTipoEvento tipo, const QString& chave = QString(), int seq = 0)
    {
        TInfEvento& inf = nfe->EventoNFe().Evento.New().InfEvento;
        inf.tpEvento = tipo;
        inf.chNFe = chave;
        inf.nSeqEvento = seq;
        // A fixed time with an explicit offset of -10800 seconds (-03:00) keeps the event
        // independent of the clock and time zone of the machine.
        inf.dhEvento = QDateTime(QDate(2025, 7, 2), QTime(14, 5), QTimeZone(-3 * 3600));
        return inf;
    }

    // Cada evento do pedido conferido por xmlsec1 ("" = todos conferem).
    QString ConferirAssinaturas(const QString& pedido)
    {
        // The lazy match ends at the first closing tag, so a lot with two events gives two matches
        // and not one long one. The dot also has to match line breaks, in case the XML contains
        // any.
        const QRegularExpression re(QStringLiteral("<evento [^>]*>.*?</evento>"),
            QRegularExpression::DotMatchesEverythingOption);
        auto it = re.globalMatch(pedido);
        int n = 0;
        while (it.hasNext()) {
            QString ev = it.next().captured(0);
            // An event cut out of the lot loses the default namespace it inherited from the parent
            // element, and the digest would then be computed over different bytes. Position 8 is
            // just after "<evento ". Events that already declare the namespace are left alone, as
            // a repeated attribute is not valid XML.
            if (!ev.startsWith(QStringLiteral("<evento xmlns=")))
                ev.insert(8, QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\" "));
            const QString r = Xmlsec(pasta, ev, QStringLiteral("infEvento"));
            // "pular" means the check was skipped, so it ends here with the empty string and does
            // not fail the test.
            if (r == QLatin1String("pular")) return QString();
            if (!r.isEmpty()) return r;
            ++n;
        }
        // A request where no event was found must not pass as if every signature had been checked.
        return n == 0 ? QStringLiteral("nenhum evento") : QString();
    }

    // GoogleTest builds a new fixture for each test, so the request count and prepared answers
    // start afresh every time.
    TServidorHttpsFalso sefaz;
};

} // namespace

TEST_F(ComponenteNFeTeste, LimitesDoLoteDeEventos)
{
    // Falha runs the call and gives back its error text, or an empty string if nothing failed. The
    // cases in this test are stopped by checks on the lot, so no server is prepared.
    EXPECT_EQ(Falha([&] { nfe->EnviarEvento(1); }), QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    for (int i = 0; i < 21; ++i) nfe->EventoNFe().Evento.New();
    EXPECT_EQ(Falha([&] { nfe->EnviarEvento(1); }),
        QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21"));
    // Back to 20, the largest lot allowed. These events are blank and may still fail for another
    // reason, so only the absence of the limit message is checked.
    nfe->EventoNFe().Evento.Delete(0);
    EXPECT_FALSE(Falha([&] { nfe->EnviarEvento(1); }).contains(QStringLiteral("máximo de 20")));

    // Chave que nenhuma nota carregada tem.
    nfe->EventoNFe().Evento.Clear();
    NotaNFCe().GerarXML();
    TInfEvento& inf = nfe->EventoNFe().Evento.New().InfEvento;
    // The loaded note is an NFC-e while this key is built for model 55, so the two cannot match.
    inf.chNFe = ApoioNFe::Chave(55);
    EXPECT_EQ(Falha([&] { nfe->EnviarEvento(1); }),
        QStringLiteral("Não existe NFe com a chave [") + ApoioNFe::Chave(55) + QStringLiteral("] carregada"));
}

TEST_F(EventosTeste, RoteamentoPeloTipoDoPrimeiroEvento)
{
    // Adds SVRS addresses for both models. No case expects the /nfce one, so a model 65 event
    // wrongly sent to SVRS would show up in the URL comparison.
    nfe->Configuracoes().WebServices().SetParams(
        Tabela() << QStringLiteral("[NFe_SVRS_H]") << QStringLiteral("RecepcaoEvento_1.00=https://svrs.teste/evento")
                 << QStringLiteral("[NFCe_SVRS_H]") << QStringLiteral("RecepcaoEvento_1.00=https://svrs.teste/nfce"));
    nfe->LerParamsIni(false);
    struct Caso {
        TDoxTipoEvento tipo;
        int modelo;
        TLayOut layout;
        const char* url;
    };
    // The model comes from the event's key and can change the route for the same type:
    // teConcFinanceira goes to SVRS with a model 55 key, but to the state's own address with a
    // model 65 key.
    const Caso casos[] = {
        {TDoxTipoEvento::teCancelamento, 65, TLayOut::LayNFeEvento, "https://127.0.0.1:9/ws/NFeRecepcaoEvento4.asmx"},
        {TDoxTipoEvento::teCCe, 55, TLayOut::LayNFeEvento, "https://127.0.0.1:9/ws/NFeRecepcaoEvento4.asmx"},
        {TDoxTipoEvento::teManifDestCiencia, 55, TLayOut::LayNFeEventoAN, "https://127.0.0.1:9/ws/AN/RecepcaoEvento4.asmx"},
        {TDoxTipoEvento::teEPECNFe, 65, TLayOut::LayNFCeEPEC, "https://sp.teste/epec"},
        {TDoxTipoEvento::teCancGenerico, 55, TLayOut::LayNFeEvento, "https://svrs.teste/evento"},
        {TDoxTipoEvento::teInsucessoEntregaNFe, 55, TLayOut::LayNFeEvento, "https://svrs.teste/evento"},
        {TDoxTipoEvento::teConcFinanceira, 55, TLayOut::LayNFeEvento, "https://svrs.teste/evento"},
        {TDoxTipoEvento::teConcFinanceira, 65, TLayOut::LayNFeEvento, "https://127.0.0.1:9/ws/NFeRecepcaoEvento4.asmx"},
        {TDoxTipoEvento::teVinculoPgto, 55, TLayOut::LayNFeEventoAN, "https://127.0.0.1:9/ws/AN/RecepcaoEvento4.asmx"},
    };
    Roteador r(nfe.get(), &nfe->EventoNFe());
    for (const Caso& c : casos) {
        // The route follows the first event of the lot, so the previous case has to be removed
        // before the new one is added.
        nfe->EventoNFe().Evento.Clear();
        NovoEvento(c.tipo, ApoioNFe::Chave(c.modelo)).tpAmb = TDoxTipoAmbiente::taHomologacao;
        const QString erro = Falha([&] { r.Rotear(); });
        EXPECT_EQ(erro, QString()) << TipoEventoToStr(c.tipo).toStdString();
        EXPECT_EQ(r.Layout(), c.layout) << TipoEventoToStr(c.tipo).toStdString() << " " << c.modelo;
        EXPECT_EQ(r.URL, QString::fromLatin1(c.url)) << TipoEventoToStr(c.tipo).toStdString() << " " << c.modelo;
    }
}

TEST_F(EventosTeste, CancelamentoAssinadoRegistradoEGravado)
{
    Preparar();
    NotaFiscal& nota = NotaAutorizada();
    const QString chave = nota.NumID();
    NovoEvento(TDoxTipoEvento::teCancelamento).detEvento.xJust = QStringLiteral("Cliente desistiu da compra & voltou");
    // The answer is prepared before sending. It carries the key, type and sequence of the event,
    // which tie the result to its item in the lot.
    sefaz.Responde(RotaEventoSP, SoapEvento(RetEnvEvento(RetEvento(chave, QStringLiteral("110111"), 1, 135,
                                                     QStringLiteral("135250000000888")))));

    EXPECT_TRUE(nfe->EnviarEvento(5));

    // Fatal on purpose: the next lines read the last request, which must exist.
    ASSERT_EQ(sefaz.QuantidadeRequisicoes(), 1);
    const QString pedido = QString::fromUtf8(sefaz.UltimaRequisicao().Corpo);
    EXPECT_TRUE(pedido.contains(QStringLiteral("<idLote>5</idLote>")));
    EXPECT_TRUE(pedido.contains(QStringLiteral("<nProt>135250000000001</nProt>")));  // protocolo da nota
    EXPECT_TRUE(pedido.contains(QStringLiteral("Cliente desistiu da compra &amp; voltou")));
    EXPECT_EQ(ConferirAssinaturas(pedido), QString());

    const TInfEventoCollectionItem& ev = nfe->EventoNFe().Evento.Items(0);
    // The Id is "ID", the type, the 44-digit key and the sequence in two digits: 2 + 6 + 44 + 2 =
    // 54 characters. The event was created with sequence 0, so "01" shows that sending numbered
    // it.
    EXPECT_EQ(ev.InfEvento.Id, QStringLiteral("ID110111") + chave + QStringLiteral("01"));
    EXPECT_EQ(ev.InfEvento.CNPJ, QStringLiteral("12345678000195"));
    EXPECT_EQ(ev.RetInfEvento.cStat, 135);
    EXPECT_EQ(ev.RetInfEvento.nProt, QStringLiteral("135250000000888"));
    EXPECT_TRUE(ev.RetInfEvento.XML.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe versao=\"1.00\"")));

    const QString nomeArq = QStringLiteral("110111") + chave + QStringLiteral("01-procEventoNFe.xml");
    EXPECT_EQ(ArquivosEm(QStringLiteral("evento")), QStringList{nomeArq});
    EXPECT_TRUE(ev.RetInfEvento.NomeArquivo.endsWith(QLatin1Char('/') + nomeArq));
    QFile f(ev.RetInfEvento.NomeArquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString proc = QString::fromUtf8(f.readAll()).trimmed();
    QString erro;
    // The file as read from disk is validated, not the text in memory, so an error in joining
    // event and result or in writing it would be caught.
    EXPECT_TRUE(nfe->SSL().Validar(proc, nfe->Configuracoes().Arquivos().PathSchemas() + QStringLiteral("procEventoCancNFe_v1.00.xsd"), erro))
        << erro.toStdString();
    // The signature must still verify once the event sits inside procEventoNFe, which shows that
    // the signed part was stored unchanged.
    const QString xs = Xmlsec(pasta, proc, QStringLiteral("infEvento"));
    if (xs != QLatin1String("pular")) { EXPECT_EQ(xs, QString()) << xs.toStdString(); }
}

TEST_F(EventosTeste, DoisEventosDaMesmaChaveComResultadosProprios)
{
    Preparar();
    const QString chave = NotaAutorizada().NumID();
    // Both events share key and type, so the sequence is all that tells them apart, in the Id and
    // in the answer.
    NovoEvento(TDoxTipoEvento::teCCe, chave, 1).detEvento.xCorrecao = QStringLiteral("Endereco de entrega: Rua A, 10");
    NovoEvento(TDoxTipoEvento::teCCe, chave, 2).detEvento.xCorrecao = QStringLiteral("Endereco de entrega: Rua B, 20");
    // A resposta traz os resultados fora de ordem; o segundo foi recusado.
    sefaz.Responde(RotaEventoSP,
        SoapEvento(RetEnvEvento(RetEvento(chave, QStringLiteral("110110"), 2, 573, QString())
            + RetEvento(chave, QStringLiteral("110110"), 1, 135, QStringLiteral("135250000000901")))));

    EXPECT_TRUE(nfe->EnviarEvento(6));
    EXPECT_EQ(ConferirAssinaturas(QString::fromUtf8(sefaz.UltimaRequisicao().Corpo)), QString());

    // Results must be matched by sequence. Taken by position, the first event would receive 573
    // and the second 135.
    const TRetInfEvento& r1 = nfe->EventoNFe().Evento.Items(0).RetInfEvento;
    const TRetInfEvento& r2 = nfe->EventoNFe().Evento.Items(1).RetInfEvento;
    EXPECT_EQ(r1.cStat, 135);
    EXPECT_EQ(r1.nProt, QStringLiteral("135250000000901"));
    EXPECT_FALSE(r1.XML.isEmpty());
    EXPECT_EQ(r2.cStat, 573);
    EXPECT_TRUE(r2.nProt.isEmpty());
    // A refused event gets its status but no procEventoNFe, neither in memory nor on disk; the
    // folder holds just the file ending in 01.
    EXPECT_TRUE(r2.XML.isEmpty());
    EXPECT_EQ(ArquivosEm(QStringLiteral("evento")),
        QStringList{QStringLiteral("110110") + chave + QStringLiteral("01-procEventoNFe.xml")});
}

TEST_F(EventosTeste, LoteRecusadoEEventoSemSchema)
{
    Preparar();
    const QString chave = NotaAutorizada().NumID();
    NovoEvento(TDoxTipoEvento::teCancelamento).detEvento.xJust = QStringLiteral("Cliente desistiu da compra");
    sefaz.Responde(RotaEventoSP, SoapEvento(RetEnvEvento(QString(), 489)));
    // With TratarLog on, the refused lot is reported by a false return. It is switched off below,
    // where Falha needs the error text.
    TratarLog = true;
    EXPECT_FALSE(nfe->EnviarEvento(7));
    // The lot's 489 is not copied to the event, which had no result of its own and stays at 0.
    EXPECT_EQ(nfe->EventoNFe().Evento.Items(0).RetInfEvento.cStat, 0);
    EXPECT_TRUE(ArquivosEm(QStringLiteral("evento")).isEmpty());

    // Tipo sem schema de detalhe: recusado antes de enviar.
    TratarLog = false;
    // The earlier lot already reached the server, so the count is compared with this value and not
    // with zero.
    const int antes = sefaz.QuantidadeRequisicoes();
    nfe->EventoNFe().Evento.Clear();
    NovoEvento(TDoxTipoEvento::teVinculoPgto, chave);
    const QString msg = Falha([&] { nfe->EnviarEvento(8); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Falha na validação da Mensagem do Evento: "))) << msg.toStdString();
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), antes);
}

// Cada evento que tem esquema de detalhe acha o seu: sem ele, o pedido é
// recusado antes de sair ("Schema do Evento não foi definido"), como foi o
// cancelamento por substituição da NFC-e, cujo nome não é o do esquema.
TEST(EventosEsquemas, CadaTipoComEsquemaDeDetalheAchaOSeu)
{
    QStringList semEsquema;
    // Starts at 1, skipping the enum's zero value, and ends at the last schema named here. A
    // schema added after that one is not covered until this limit is moved.
    for (int i = 1; i <= int(TSchemaNFe::schAtualizacaoDataPrevisaoEntrega); ++i) {
        const auto esquema = TSchemaNFe(i);
        const QString arquivo = SchemaEventoToStr(esquema);
        if (arquivo.isEmpty()) continue;
        // O tipo da NF-e com o código do esquema (o mesmo código pode ser
        // outro evento no MDF-e).
        bool ok = false;
        // Drops the first character of the schema's text to leave the event code. The path is
        // schema to code to type and back to schema, and it must end where it began.
        const TDoxTipoEvento tipo = StrToTpEvento(ok, arquivo.mid(1));
        if (!ok) continue;
        const TSchemaNFe achado = TNFeEnvEvento::SchemaDoEvento(tipo);
        // Mismatches are collected so that one run lists them all.
        if (achado != esquema)
            semEsquema << QStringLiteral("%1 (%2) -> %3").arg(arquivo, TipoEventoToNome(tipo), SchemaNFeToStr(achado));
    }
    EXPECT_TRUE(semEsquema.isEmpty()) << semEsquema.join(QStringLiteral("; ")).toStdString();
}

}  // namespace eventos_n_fe_test
