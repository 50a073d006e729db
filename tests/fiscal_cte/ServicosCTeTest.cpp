// Serviços do CT-e contra uma autorizadora falsa em 127.0.0.1 (HTTPS com
// certificado de cliente): situação do serviço, recepção síncrona e em lote
// com a consulta do recibo, consulta do protocolo, eventos, inutilização e
// o envio livre. Os pedidos enviados são conferidos pelos schemas oficiais.
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "tests/fiscal_cte/CTeComponenteApoio.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace servicos_c_te_test {

using namespace cte;
using namespace cte_teste;

namespace {

// The attribute has no surrounding spaces, so templates that use it must supply their own.
const QString NS = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/cte\"");

// Fixture that starts a local HTTPS server for the test and points the component at it. Dados and
// Descompactar take requests apart; Prot and RespostaSincrona build the answers.
class ServicosCTe : public ComponenteCTeTeste {
protected:
    // The base setup runs first, and the server must be up before Apontar receives it. If the
    // ASSERT fails, gtest skips the test body, so no test runs against a server that did not
    // start.
    void SetUp() override
    {
        ComponenteCTeTeste::SetUp();
        TServidorHttpsFalso::TOpcoes op;
        // Makes the server demand a client certificate, so a request that gets through also shows
        // that the component presented one.
        op.ExigirCertificadoCliente = true;
        sefaz = std::make_unique<TServidorHttpsFalso>(op);
        ASSERT_TRUE(sefaz->Ok()) << sefaz->Erro().toStdString();
        Apontar(*sefaz);
    }

    // O conteúdo do elemento de dados do envelope enviado.
    static QString Dados(const TRequisicaoHttps& req)
    {
        const QString corpo = QString::fromUtf8(req.Corpo);
        // Finds the opening tag by its name and then the next closing bracket, which skips the
        // xmlns attribute. The element must be cteDadosMsg; the registry query uses another name
        // and is checked on the raw body.
        const qsizetype i = corpo.indexOf(QLatin1Char('>'), corpo.indexOf(QStringLiteral("<cteDadosMsg"))) + 1;
        return corpo.mid(i, corpo.indexOf(QStringLiteral("</cteDadosMsg>")) - i);
    }

    // Reverses the packing of a request: base64, then gzip, then UTF-8. Failure gives an empty
    // string, so the startsWith checks in the tests fail clearly.
    static QString Descompactar(const QString& base64)
    {
        QByteArray saida;
        if (!DescompactarGZip(QByteArray::fromBase64(base64.toLatin1()), saida)) return QString();
        return QString::fromUtf8(saida);
    }

    // Builds a protocol for one key. The reason text is fixed whatever the cStat, and the digest
    // is a parameter because it has to match the signed document for the protocol to be accepted.
    static QString Prot(const QString& chave, int cStat, const QString& nProt, const QString& digest)
    {
        return QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic>"
                              "<chCTe>%1</chCTe><dhRecbto>2024-03-10T14:06:00-03:00</dhRecbto><nProt>%2</nProt>"
                              "<digVal>%3</digVal><cStat>%4</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>"
                              "</infProt></protCTe>")
            .arg(chave, nProt, digest, QString::number(cStat));
    }

    // Wraps an optional protocol in a synchronous answer. %2 serves twice, so 204 gives both the
    // code and the text "Motivo 204" that tests look for. prot is joined after arg has run, so its
    // contents are not scanned for placeholders; an empty one gives an answer without protocol.
    QByteArray RespostaSincrona(int cStat, const QString& prot)
    {
        return SoapCTe(QStringLiteral("cteRecepcaoSincResult"),
            QStringLiteral("<retCTe %1 versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SP-CTe-1</verAplic>"
                           "<cStat>%2</cStat><xMotivo>Motivo %2</xMotivo>")
                    .arg(NS, QString::number(cStat))
                + prot + QStringLiteral("</retCTe>"));
    }

    // gtest builds a new fixture per test and SetUp creates a new server, so request counts start
    // at zero in each test.
    std::unique_ptr<TServidorHttpsFalso> sefaz;
};

} // namespace

// Runs the status query on two layouts and several codes, checking the result, the waiting time
// taken from the answer and the exact shape of the request.
TEST_F(ServicosCTe, StatusDoServicoPorVersaoDoLeiaute)
{
    struct Caso {
        TVersaoCTe versao;
        int cStat;
        bool resultado;
        // Tells whether the request must carry the SOAP header, which here depends on the layout
        // and not on the status code.
        bool cabecalho;
    };
    // 107 is the code that makes Executar return true; 108 and 109 give false, although the answer
    // itself is well formed.
    const Caso casos[] = {
        {TVersaoCTe::ve400, 107, true, false},
        {TVersaoCTe::ve400, 108, false, false},
        {TVersaoCTe::ve300, 107, true, true},
        {TVersaoCTe::ve300, 109, false, true},
    };
    TConfiguracoesCTe& c = comp->Configuracoes();
    // Lets the answer adjust the waiting time, which is checked further down.
    c.WebServices().SetAjustaAguardaConsultaRet(true);
    for (const Caso& caso : casos) {
        c.Geral().SetVersaoDF(caso.versao);
        const QString v = caso.versao == TVersaoCTe::ve400 ? QStringLiteral("4.00") : QStringLiteral("3.00");
        // The answer has to be in place before Executar, which sends the request and reads the
        // reply in one call.
        sefaz->Responde(Resposta(SoapCTe(QStringLiteral("cteStatusServicoCTResult"),
            QStringLiteral("<retConsStatServCTe %1 versao=\"%2\"><tpAmb>2</tpAmb><verAplic>SP-1</verAplic><cStat>%3"
                           "</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF><dhRecbto>2026-01-01T10:00:00-03:00"
                           "</dhRecbto><tMed>3</tMed></retConsStatServCTe>")
                .arg(NS, v, QString::number(caso.cStat)))));
        TCTeStatusServico& s = comp->WebServices().StatusServico();
        EXPECT_EQ(s.Executar(), caso.resultado) << caso.cStat;
        EXPECT_EQ(s.cStat, caso.cStat);
        // The answer brings tMed 3, in seconds, and the setting is in milliseconds: 3 × 1000 =
        // 3000.
        EXPECT_EQ(c.WebServices().AguardarConsultaRet(), 3000u);

        const TRequisicaoHttps req = sefaz->UltimaRequisicao();
        EXPECT_TRUE(req.ComCertificadoCliente);
        const QString corpo = QString::fromUtf8(req.Corpo);
        // The two names differ in more than the V4 suffix: the older one is written Cte, with a
        // small t. This text goes into both the namespace and the SOAPAction.
        const QString wsdl = caso.versao == TVersaoCTe::ve400 ? QStringLiteral("CTeStatusServicoV4")
                                                              : QStringLiteral("CteStatusServico");
        const QString servico = QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/") + wsdl;
        if (caso.cabecalho) {
            // Abaixo do 4.00: cabeçalho com cUF e versaoDados; o pedido sem cUF.
            EXPECT_TRUE(corpo.contains(QStringLiteral("<soap12:Header><cteCabecMsg xmlns=\"") + servico
                + QStringLiteral("\"><cUF>35</cUF><versaoDados>3.00</versaoDados></cteCabecMsg></soap12:Header>")))
                << corpo.toStdString();
            EXPECT_TRUE(Dados(req).startsWith(QStringLiteral("<consStatServCte"))) << Dados(req).toStdString();
            EXPECT_FALSE(Dados(req).contains(QStringLiteral("<cUF>")));
        } else {
            // 4.00: sem cabeçalho; o pedido leva cUF e passa pelo schema oficial.
            EXPECT_EQ(corpo, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "
                                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                            "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                                            "<cteDadosMsg xmlns=\"")
                    + servico + QStringLiteral("\">") + Dados(req)
                    + QStringLiteral("</cteDadosMsg></soap12:Body></soap12:Envelope>"));
            // Together with the check in the other branch, this fixes cUF in the data for 4.00 and
            // in the header for 3.00.
            EXPECT_TRUE(Dados(req).contains(QStringLiteral("<cUF>35</cUF>")));
            // ErrosSchema gives an empty string when the document is valid; comparing with one
            // prints the schema errors on failure.
            EXPECT_EQ(ApoioCTe::ErrosSchema(Dados(req), QStringLiteral("consStatServCTe_v4.00.xsd")), std::string());
        }
        // The action is the service namespace plus the operation, inside quotes. The operation
        // name is the same on both layouts.
        EXPECT_EQ(req.Cabecalhos.value("soapaction"), "\"" + servico.toUtf8() + "/cteStatusServicoCT\"");
    }
    // Estados keeps the states the component went through: the status query comes first, and the
    // component must be idle again at the end.
    EXPECT_EQ(Estados.first(), StatusCTe::stCTeStatusServico);
    EXPECT_EQ(comp->Status(), StatusCTe::stIdle);
}

// Follows a whole synchronous send: request, protocol stored in the document, and the one file
// written at the end.
TEST_F(ServicosCTe, RecepcaoSincronaAutorizaEGravaOProcessado)
{
    comp->Configuracoes().Arquivos().SetSalvar(true);
    // With this on, saving is limited to processed documents, which is why a single file is
    // expected below.
    comp->Configuracoes().Arquivos().SetSalvarApenasCTeProcessados(true);
    Conhecimento& c = Carregar();
    c.Assinar();
    // The key and the digest are echoed in the server answer, so they are read after signing, when
    // both belong to the document that will be sent.
    const QString chave = c.NumID();
    sefaz->Responde(Resposta(RespostaSincrona(100, Prot(chave, 100, QStringLiteral("135240000000001"),
        c.CTe.signature.DigestValue))));

    // Pedido assíncrono no 4.00 vai síncrono, compactado.
    ASSERT_TRUE(comp->Enviar(QStringLiteral("77"), false, false)) << Log.join(QLatin1Char('\n')).toStdString();
    // Looks at what reached the server, so the checks cover the real bytes and not the component's
    // own copy.
    const TRequisicaoHttps req = sefaz->UltimaRequisicao();
    EXPECT_EQ(req.Rota, QByteArrayLiteral("/ws/recepcao"));
    EXPECT_FALSE(QString::fromUtf8(req.Corpo).contains(QStringLiteral("Header")));
    // On this route the data element carries compressed text, so it must be unpacked before any
    // check on the XML.
    const QString enviado = Descompactar(Dados(req));
    // Stops here if unpacking failed or another document was sent, since the schema check would
    // only add noise.
    ASSERT_TRUE(enviado.startsWith(QStringLiteral("<CTe "))) << enviado.left(100).toStdString();
    EXPECT_TRUE(enviado.endsWith(QStringLiteral("</CTe>")));
    EXPECT_EQ(ApoioCTe::ErrosSchema(enviado, QStringLiteral("cte_v4.00.xsd")), std::string());

    // The protocol must reach three places: the document status, the model and the Enviar service.
    EXPECT_EQ(c.cStat(), 100);
    EXPECT_TRUE(c.Confirmado());
    EXPECT_EQ(c.CTe.procCTe.nProt, QStringLiteral("135240000000001"));
    EXPECT_EQ(comp->WebServices().Enviar().Protocolo, QStringLiteral("135240000000001"));
    // The document's current XML now has the envelope, so it is checked against the schema of the
    // processed form and not that of the plain CTe.
    EXPECT_EQ(ApoioCTe::ErrosSchema(c.XMLAtual(), QStringLiteral("procCTe_v4.00.xsd")), std::string());
    // Dos documentos, só o processado foi gravado, com o nome da chave.
    const QStringList gravados = Gravados().filter(QRegularExpression(QStringLiteral("^cte/")));
    // Looks at the cte folder alone. The size is asserted because first() on an empty list is not
    // allowed.
    ASSERT_EQ(gravados.size(), 1) << gravados.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(gravados.first().endsWith(chave + QStringLiteral("-cte.xml")));
    EXPECT_TRUE(pasta.Le(gravados.first()).contains("<cteProc"));
}

// Two answers that must not count as an authorization: one without a protocol and one whose
// protocol has status zero.
TEST_F(ServicosCTe, RecepcaoSincronaRejeitadaOuComProtocoloSemStatus)
{
    Conhecimento& c = Carregar();
    c.Assinar();
    // Rejeição: a recepção devolve falso e o envio levanta com o motivo.
    sefaz->Responde(Resposta(RespostaSincrona(204, QString())));
    // Falha returns the text of the error raised by the call. Here it is the xMotivo that
    // RespostaSincrona builds from the code.
    EXPECT_EQ(Falha([&] { comp->WebServices().Envia(QStringLiteral("1"), true); }), QStringLiteral("Motivo 204"));
    // No protocol came, so the document keeps its initial status instead of taking the 204.
    EXPECT_EQ(c.cStat(), 0);

    // Protocolo com cStat 0: valem o código e o motivo da resposta.
    sefaz->Responde(Resposta(RespostaSincrona(100, QStringLiteral("<protCTe versao=\"4.00\"><infProt><cStat>0</cStat>"
                                                                   "</infProt></protCTe>"))));
    TCTeRecepcao& r = comp->WebServices().Enviar();
    // Clears what the previous send left in the service. Sincrono is set after it, so that Clear
    // cannot undo the choice.
    r.Clear();
    r.Sincrono = true;
    // Calls the service directly, so the refusal comes back as false; through Envia, as above, it
    // comes as an error.
    EXPECT_FALSE(r.Executar());
    // The code is 100 and the result is still false: callers must go by the return value, not by
    // cStat alone.
    EXPECT_EQ(r.cStat, 100);
    EXPECT_EQ(r.xMotivo, QStringLiteral("Motivo 100"));
}

// An answer with the right key and status 100 but another digest must be refused, because it would
// belong to different contents.
TEST_F(ServicosCTe, DigestDiferenteNaoGuardaOProtocolo)
{
    Conhecimento& c = Carregar();
    c.Assinar();
    // Everything but the digest is right, so the digest is the one possible reason for the error.
    sefaz->Responde(Resposta(RespostaSincrona(100, Prot(c.NumID(), 100, QStringLiteral("135240000000001"),
        QStringLiteral("outroDigest=")))));
    EXPECT_EQ(Falha([&] { comp->WebServices().Envia(QStringLiteral("1"), true); }),
        QStringLiteral("DigestValue do documento ") + c.NumID() + QStringLiteral(" não confere."));
    // The check comes before the protocol is stored: the model must show neither the status nor
    // the number after the failure.
    EXPECT_EQ(c.cStat(), 0);
    EXPECT_TRUE(c.CTe.procCTe.nProt.isEmpty());
}

// The environment is compared before the send, so a document meant for production cannot leave
// through a component set for tests.
TEST_F(ServicosCTe, AmbienteDoDocumentoDiferenteNaoEnviaNada)
{
    Conhecimento& c = Carregar();
    c.Assinar();
    // Changed after signing, in the model alone, so the document is otherwise ready to go.
    c.CTe.ide.tpAmb = TDoxTipoAmbiente::taProducao;
    EXPECT_EQ(Falha([&] { comp->WebServices().Envia(QStringLiteral("1"), true); }),
        QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                       "(Configuracoes.WebServices.Ambiente)"));
    // The error alone would not prove that nothing left; the request count does.
    EXPECT_EQ(sefaz->QuantidadeRequisicoes(), 0);
}

// Sends two documents in one batch on the 3.00 layout, gets a receipt and asks for it until the
// answer brings the protocols of both.
TEST_F(ServicosCTe, LoteAssincronoConsultaORecibo)
{
    TConfiguracoesCTe& conf = comp->Configuracoes();
    // The batch route is used on 3.00. With 4.00 even an asynchronous request goes out
    // synchronously, as the synchronous test shows.
    conf.Geral().SetVersaoDF(TVersaoCTe::ve300);
    conf.WebServices().SetTentativas(3);
    // No pause between queries, so the repeated query does not slow the test.
    conf.WebServices().SetIntervaloTentativas(0);
    // The reference stays in use after b is loaded, so the list must not move its items when it
    // grows.
    Conhecimento& a = Carregar(3.00);
    Conhecimento& b = Carregar(3.00);
    // A different number gives the second document its own key. It is set before signing, because
    // the key and the signature depend on it.
    b.CTe.ide.nCT = 124;
    a.Assinar();
    b.Assinar();

    // Status 103 with a receipt number: the batch was received, not yet judged. This nRec is what
    // the next requests must carry.
    sefaz->Responde(QByteArrayLiteral("/ws/lote"), Resposta(SoapCTe(QStringLiteral("cteRecepcaoLoteResult"),
        QStringLiteral("<retEnviCte %1 versao=\"3.00\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SP</verAplic><cStat>103"
                       "</cStat><xMotivo>Lote recebido</xMotivo><infRec><nRec>351000000000001</nRec><dhRecbto>"
                       "2024-03-10T14:06:00-03:00</dhRecbto><tMed>1</tMed></infRec></retEnviCte>")
            .arg(NS))));
    // Template for the receipt answers: %1 is the namespace, %2 the status, used twice, and %3 the
    // protocols, empty while the batch is still pending.
    const QString ret = QStringLiteral("<retConsReciCTe %1 versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                                       "<nRec>351000000000001</nRec><cStat>%2</cStat><xMotivo>Motivo %2</xMotivo>"
                                       "<cUF>35</cUF>%3</retConsReciCTe>");
    // First answer 105, still processing; second 104 with both protocols. A component that stopped
    // at the first answer would leave the documents without a protocol.
    sefaz->RespondeEmSequencia(QByteArrayLiteral("/ws/retrecepcao"),
        {Resposta(SoapCTe(QStringLiteral("cteRetRecepcaoResult"), ret.arg(NS, QStringLiteral("105"), QString()))),
            Resposta(SoapCTe(QStringLiteral("cteRetRecepcaoResult"),
                ret.arg(NS, QStringLiteral("104"),
                    Prot(a.NumID(), 100, QStringLiteral("135240000000011"), a.CTe.signature.DigestValue)
                        + Prot(b.NumID(), 100, QStringLiteral("135240000000012"), b.CTe.signature.DigestValue))))});

    ASSERT_TRUE(comp->WebServices().Envia(QStringLiteral("9"), false)) << Log.join(QLatin1Char('\n')).toStdString();
    const QList<TRequisicaoHttps> reqs = sefaz->Requisicoes();
    // One batch plus two receipt queries make 3 requests. Asserted because the list is indexed
    // below.
    ASSERT_EQ(reqs.size(), 3);
    EXPECT_EQ(reqs[0].Rota, QByteArrayLiteral("/ws/lote"));
    // Um enviCTe com os dois documentos, na ordem da lista, sem compactar.
    const QString lote = Dados(reqs[0]);
    // The data starts directly with enviCTe, so on this route it is not compressed; the lot number
    // 9 passed to Envia appears as idLote.
    EXPECT_TRUE(lote.startsWith(QStringLiteral("<enviCTe ") + NS + QStringLiteral(" versao=\"3.00\"><idLote>9</idLote><CTe ")))
        << lote.left(200).toStdString();
    EXPECT_LT(lote.indexOf(a.NumID()), lote.indexOf(b.NumID()));
    // On 3.00 the envelope carries the header with versaoDados.
    EXPECT_TRUE(QString::fromUtf8(reqs[0].Corpo).contains(QStringLiteral("<versaoDados>3.00</versaoDados>")));
    EXPECT_TRUE(Dados(reqs[1]).contains(QStringLiteral("<nRec>351000000000001</nRec>")));

    // Counts the receipt queries alone: the 105 and the 104, without the batch itself.
    EXPECT_EQ(comp->WebServices().Retorno().Consultas, 2);
    // The protocols end in 11 and 12, so a swap between the two documents would show here.
    EXPECT_EQ(a.CTe.procCTe.nProt, QStringLiteral("135240000000011"));
    EXPECT_EQ(b.CTe.procCTe.nProt, QStringLiteral("135240000000012"));
    // Receiving the protocol also rewrites the document's XML with the envelope.
    EXPECT_TRUE(a.XMLAtual().contains(QStringLiteral("<cteProc")));
    EXPECT_EQ(comp->Status(), StatusCTe::stIdle);
    EXPECT_TRUE(Estados.contains(StatusCTe::stCTeRetRecepcao));
}

// The receipt stays in processing for good, so it is the attempt limit that must end the loop.
TEST_F(ServicosCTe, ConsultaDoReciboParaDepoisDasTentativas)
{
    // Tentativas 1: a consulta inicial e uma repetição.
    comp->Configuracoes().WebServices().SetTentativas(1);
    // Responde gives the same answer to both queries, unlike RespondeEmSequencia, which hands out
    // a list in order.
    sefaz->Responde(Resposta(SoapCTe(QStringLiteral("cteRetRecepcaoResult"),
        QStringLiteral("<retConsReciCTe %1 versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><nRec>1</nRec>"
                       "<cStat>105</cStat><xMotivo>Lote em processamento</xMotivo><cUF>35</cUF></retConsReciCTe>")
            .arg(NS))));
    TCTeRetRecepcao& r = comp->WebServices().Retorno();
    // Set by hand because no batch was sent in this test to provide it.
    r.Recibo = QStringLiteral("351000000000001");
    EXPECT_FALSE(r.Executar());
    // One first query plus one repetition gives 2, and the server count must agree.
    EXPECT_EQ(r.Consultas, 2);
    EXPECT_EQ(sefaz->QuantidadeRequisicoes(), 2);
    EXPECT_EQ(r.Mensagem, QStringLiteral("Lote em processamento"));
}

// Tests both sides of the size limit with a request of exactly 512000 characters (500 × 1024) and
// one with a single character more.
TEST_F(ServicosCTe, TamanhoMaximoDoPedido)
{
    comp->Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
    sefaz->Responde(Resposta(SoapCTe(QStringLiteral("cteRecepcaoLoteResult"),
        QStringLiteral("<retEnviCte %1 versao=\"3.00\"><tpAmb>2</tpAmb><cStat>103</cStat><xMotivo>ok</xMotivo>"
                       "</retEnviCte>")
            .arg(NS))));
    Conhecimento& c = comp->Conhecimentos().Add();
    c.CTe.infCTe.versao = 3.00;
    c.CTe.ide.cUF = 35;
    // Opening text the component puts around a batch with lot 1. It must match exactly, since the
    // filling below is computed from its length.
    const QString inicio = QStringLiteral("<enviCTe ") + NS + QStringLiteral(" versao=\"3.00\"><idLote>1</idLote>");
    const QString fim = QStringLiteral("</enviCTe>");
    // The loop order matters: the first size goes out and the second must not, which is what the
    // final count of 1 relies on.
    for (const int tamanho : {512000, 512001}) {
        // Documento "assinado" de tamanho exato (não passa pela assinatura).
        const QString casca = QStringLiteral("<CTe><Signature/>") + QStringLiteral("</CTe>");
        // Filling = wanted size minus everything fixed. The opening has 84 characters, the closing
        // 10 and the empty document 23, so 512000 needs 511883 characters.
        const int enchimento = tamanho - int(inicio.size() + fim.size() + casca.size());
        c.SetXMLAtual(QStringLiteral("<CTe><Signature/>") + QString(enchimento, QLatin1Char('x')) + QStringLiteral("</CTe>"));
        TCTeRecepcao& r = comp->WebServices().Enviar();
        // The service keeps data between rounds, so it is cleared first and its parameters are set
        // again.
        r.Clear();
        // Asynchronous on 3.00 means the uncompressed batch, so the size measured is that of the
        // plain text.
        r.Sincrono = false;
        r.Lote = QStringLiteral("1");
        const QString erro = Falha([&] { r.Executar(); });
        if (tamanho == 512000) {
            EXPECT_EQ(erro, QString());
            // The limit itself is accepted. The text is plain ASCII, so characters and bytes are
            // the same number.
            EXPECT_EQ(r.DadosMsg.size(), 512000);
        } else {
            // 512001 / 1024 is a little over 500 and shows as 500, so the message gives the limit
            // and the current size as the same number.
            EXPECT_EQ(erro, QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: 500 Kbytes"));
        }
    }
    // The oversized request was stopped before reaching the server.
    EXPECT_EQ(sefaz->QuantidadeRequisicoes(), 1);
}

// The answer to the query brings both the authorization protocol, ending in 01, and a cancellation
// event, ending in 99. The query reports the second while the document keeps the first.
TEST_F(ServicosCTe, ConsultaDeCTeCanceladoTomaOProtocoloDoCancelamento)
{
    TConfiguracoesCTe& conf = comp->Configuracoes();
    conf.Arquivos().SetSalvar(true);
    // Saving events is a separate switch from saving documents; the test expects files of both
    // kinds.
    conf.Arquivos().SetSalvarEvento(true);
    Conhecimento& c = Carregar();
    c.Assinar();
    const QString chave = c.NumID();
    // Uses named marks instead of numbered ones because the whole text is later passed as an
    // argument to another template. The key goes into three places: the event Id, the event and
    // its answer.
    const QString evento = QStringLiteral(
        "<procEventoCTe versao=\"4.00\" {ns}><eventoCTe versao=\"4.00\"><infEvento Id=\"ID110111{chave}001\"><cOrgao>35</cOrgao>"
        "<tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chCTe>{chave}</chCTe><dhEvento>2024-03-11T10:00:00-03:00</dhEvento>"
        "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"4.00\"><evCancCTe>"
        "<descEvento>Cancelamento</descEvento><nProt>135240000000001</nProt><xJust>Erro na digitacao do valor</xJust>"
        "</evCancCTe></detEvento></infEvento></eventoCTe><retEventoCTe versao=\"4.00\"><infEvento><tpAmb>2</tpAmb>"
        "<verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a CT-e"
        "</xMotivo><chCTe>{chave}</chCTe><tpEvento>110111</tpEvento><xEvento>Cancelamento</xEvento><nSeqEvento>1"
        "</nSeqEvento><dhRegEvento>2024-03-11T10:00:05-03:00</dhRegEvento><nProt>135240000000099</nProt></infEvento>"
        "</retEventoCTe></procEventoCTe>")
                                .replace(QStringLiteral("{ns}"), NS).replace(QStringLiteral("{chave}"), chave);
    // Status 101 with the protocol first and the event after it, both for the same key.
    sefaz->Responde(Resposta(SoapCTe(QStringLiteral("cteConsultaCTResult"),
        QStringLiteral("<retConsSitCTe %1 versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>101</cStat>"
                       "<xMotivo>Cancelamento de CT-e homologado</xMotivo><cUF>35</cUF>%2%3</retConsSitCTe>")
            .arg(NS, Prot(chave, 100, QStringLiteral("135240000000001"), c.CTe.signature.DigestValue), evento))));

    TCTeConsulta& q = comp->WebServices().Consulta();
    // The value has the CTe prefix used in the Id attribute; the setter drops it and keeps the
    // bare key.
    q.SetCTeChave(QStringLiteral("CTe") + chave);
    EXPECT_EQ(q.CTeChave(), chave);
    // Asks for the events inside the answer to be processed, which the event list and the event
    // file below depend on.
    q.ExtrairEventos = true;
    ASSERT_TRUE(q.Executar()) << Log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ApoioCTe::ErrosSchema(Dados(sefaz->UltimaRequisicao()), QStringLiteral("consSitCTe_v4.00.xsd")), std::string());

    // The service now shows the cancellation number, so callers who need the authorization number
    // must take it from the document.
    EXPECT_EQ(q.Protocolo, QStringLiteral("135240000000099"));
    // The document was authorized before it was cancelled, and its own protocol still says 100.
    EXPECT_EQ(c.CTe.procCTe.cStat, 100);
    EXPECT_TRUE(c.XMLAtual().contains(QStringLiteral("<nProt>135240000000001</nProt>")));
    EXPECT_TRUE(c.XMLAtual().contains(QStringLiteral("<cteProc")));
    // XMLCTeDFe wraps the processed document in a CTeDFe element, and it is saved in a file of its
    // own.
    EXPECT_TRUE(q.XMLCTeDFe.startsWith(QStringLiteral("<CTeDFe><procCTe versao=\"4.00\">")));
    ASSERT_EQ(q.procEventoCTe->Count(), 1);
    const QStringList gravados = Gravados();
    EXPECT_TRUE(gravados.filter(chave + QStringLiteral("-CTeDFe.xml")).size() == 1) << gravados.join(QLatin1Char(' ')).toStdString();
    // The event file name is the event type, the key and the sequence in three digits: the event
    // Id without its ID prefix.
    EXPECT_TRUE(gravados.filter(QStringLiteral("110111") + chave + QStringLiteral("001-procEventoCTe.xml")).size() == 1)
        << gravados.join(QLatin1Char(' ')).toStdString();
}

// Two refusals at different moments: a malformed key fails in the setter, and an unknown document
// fails after the server has answered.
TEST_F(ServicosCTe, ConsultaRecusaChaveInvalidaERespostaNaoEncontrada)
{
    TCTeConsulta& q = comp->WebServices().Consulta();
    // The error comes from the assignment itself, so no request is needed to find it.
    EXPECT_EQ(Falha([&] { q.SetCTeChave(QStringLiteral("123")); }), QStringLiteral("Chave \"123\" inválida."));
    Conhecimento& c = Carregar();
    c.Assinar();
    sefaz->Responde(Resposta(SoapCTe(QStringLiteral("cteConsultaCTResult"),
        QStringLiteral("<retConsSitCTe %1 versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>217</cStat>"
                       "<xMotivo>CT-e não consta na base de dados da SEFAZ</xMotivo><cUF>35</cUF></retConsSitCTe>")
            .arg(NS))));
    q.SetCTeChave(c.NumID());
    // Not found comes back as false, with the server's reason in Mensagem, and not as an
    // exception.
    EXPECT_FALSE(q.Executar());
    // The status 217 belongs to the query and must not be copied into the document.
    EXPECT_EQ(c.cStat(), 0);
    EXPECT_EQ(q.Mensagem, QStringLiteral("CT-e não consta na base de dados da SEFAZ"));
}

// Sends a cancellation with few fields filled and checks what the component completes, the
// envelope used for MT and the final document made of event plus answer.
TEST_F(ServicosCTe, EventoDeCancelamentoRegistradoViraProcessado)
{
    TConfiguracoesCTe& conf = comp->Configuracoes();
    // The state decides the envelope prefix, so the checks below depend on this line.
    conf.WebServices().SetUF(QStringLiteral("MT"));
    Conhecimento& c = Carregar();
    c.Assinar();
    const QString chave = c.NumID();
    // The sequence, the key and the Id are left unset on purpose; sending has to fill them from
    // the loaded document.
    auto& e = comp->EventoCTe().Evento.New().InfEvento;
    e.tpEvento = TDoxTipoEvento::teCancelamento;
    e.dhEvento = QDateTime(QDate(2024, 3, 11), QTime(10, 0));
    e.detEvento.nProt = QStringLiteral("135240000000001");
    e.detEvento.xJust = QStringLiteral("Erro na digitacao do valor do frete");
    // Status 135 registers the event. The protocol ending in 99 is the event's own, different from
    // the authorization number that the event quotes.
    sefaz->Responde(Resposta(SoapCTe(QStringLiteral("cteRecepcaoEventoResult"),
        QStringLiteral("<retEventoCTe %1 versao=\"4.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35"
                       "</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chCTe>%2</chCTe><tpEvento>110111"
                       "</tpEvento><xEvento>Cancelamento</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>"
                       "2024-03-11T10:00:05-03:00</dhRegEvento><nProt>135240000000099</nProt></infEvento></retEventoCTe>")
            .arg(NS, chave))));

    // The argument is the lot number.
    ASSERT_TRUE(comp->EnviarEvento(5)) << Log.join(QLatin1Char('\n')).toStdString();
    const TRequisicaoHttps req = sefaz->UltimaRequisicao();
    EXPECT_EQ(req.Rota, QByteArrayLiteral("/ws/evento"));
    // MT: prefixo "soap", sem cabeçalho.
    const QString corpo = QString::fromUtf8(req.Corpo);
    EXPECT_TRUE(corpo.contains(QStringLiteral("<soap:Envelope "))) << corpo.left(300).toStdString();
    EXPECT_TRUE(corpo.contains(QStringLiteral("xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"")));
    EXPECT_FALSE(corpo.contains(QStringLiteral("Header")));
    // The schema check covers the fields the component filled in as well as those set above.
    EXPECT_EQ(ApoioCTe::ErrosSchema(Dados(req), QStringLiteral("eventoCTe_v4.00.xsd")), std::string());

    // Reads the item again from the list, since the values were completed there during the send.
    const TInfEventoCollectionItem& item = comp->EventoCTe().Evento.Items(0);
    EXPECT_EQ(item.InfEvento.nSeqEvento, 1);
    EXPECT_EQ(item.InfEvento.chCTe, chave);
    // The Id is made of ID, the type 110111, the key and the sequence 1 padded to 001.
    EXPECT_EQ(item.InfEvento.Id, QStringLiteral("ID110111") + chave + QStringLiteral("001"));
    EXPECT_EQ(item.RetInfEvento.nProt, QStringLiteral("135240000000099"));
    // This XML joins the signed event with the server's answer, so it must hold both the signature
    // and the protocol.
    const QString proc = item.RetInfEvento.XML;
    EXPECT_TRUE(proc.startsWith(QStringLiteral("<procEventoCTe versao=\"4.00\""))) << proc.left(100).toStdString();
    // The signature must keep its own namespace inside the joined document, or its elements would
    // fall into the CT-e namespace.
    EXPECT_TRUE(proc.contains(QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo")));
    EXPECT_TRUE(proc.contains(QStringLiteral("<nProt>135240000000099</nProt>")));
    EXPECT_EQ(ApoioCTe::ErrosSchema(proc, QStringLiteral("procEventoCTe_v4.00.xsd")), std::string());
    // SalvarEvento desligado: nenhum evento processado gravado.
    EXPECT_TRUE(Gravados().filter(QStringLiteral("procEventoCTe")).isEmpty());
}

// Autorizadora que fala SOAP 1.1 ("SOAP=1.1" na sua seção, como MT e MS na
// tabela embutida): envelope de xmlsoap.org, "text/xml" e a ação no
// SOAPAction; as outras continuam no SOAP 1.2.
TEST_F(ServicosCTe, VersaoDoSoapPelaAutorizadora)
{
    // MT com endereços próprios (a versão do SOAP é a da seção do endereço).
    QStringList linhas = comp->Configuracoes().WebServices().Params();
    // Edits the settings as INI lines: finds the section of MT for the test environment and
    // changes just that part. Without the section there is nothing to test, hence the ASSERT.
    const qsizetype mt = linhas.indexOf(QStringLiteral("[CTe_MT_H]"));
    ASSERT_GE(mt, 0);
    // Goes from the line after the section name to the next line that opens a section, so the
    // addresses of other states keep /ws/.
    for (qsizetype i = mt + 1; i < linhas.size() && !linhas[i].startsWith(QLatin1Char('[')); ++i)
        linhas[i].replace(QStringLiteral("/ws/"), QStringLiteral("/ws/mt/"));
    // Inserted right below the section name so that it belongs to this section.
    linhas.insert(mt + 1, QStringLiteral("SOAP=1.1"));
    // The edited lines are handed over before LerParamsIni runs, so that the load finds them.
    comp->Configuracoes().WebServices().SetParams(linhas);
    comp->LerParamsIni(false);
    // The same answer, with cUF 51, serves both states: the test is about the request, and the
    // answer just has to be accepted.
    const QByteArray resposta = SoapCTe(QStringLiteral("cteStatusServicoCTResult"),
        QStringLiteral("<retConsStatServCTe %1 versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>MT-1</verAplic><cStat>107"
                       "</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>51</cUF><dhRecbto>2026-01-01T10:00:00-04:00"
                       "</dhRecbto><tMed>1</tMed></retConsStatServCTe>")
            .arg(NS));
    const struct {
        const char* uf;
        bool soap11;
    } casos[] = {{"MT", true}, {"SP", false}};
    for (const auto& caso : casos) {
        // Adds the state to the text of a failure inside the loop.
        SCOPED_TRACE(caso.uf);
        comp->Configuracoes().WebServices().SetUF(QString::fromLatin1(caso.uf));
        sefaz->Responde(Resposta(resposta));
        TCTeStatusServico& s = comp->WebServices().StatusServico();
        EXPECT_TRUE(s.Executar()) << s.Mensagem.toStdString();
        EXPECT_EQ(s.cStat, 107);
        const TRequisicaoHttps req = sefaz->UltimaRequisicao();
        const QString corpo = QString::fromUtf8(req.Corpo);
        const QByteArray tipo = req.Cabecalhos.value("content-type");
        const QByteArray acao = "\"http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4/cteStatusServicoCT\"";
        if (caso.soap11) {
            // The body follows the envelope tag directly, so there is no header. The prefix soap
            // alone does not mean SOAP 1.1: the cancellation test uses it for MT with the 1.2
            // namespace, so the namespace has to be checked as well.
            EXPECT_TRUE(corpo.contains(QStringLiteral("<soap:Envelope ")) && corpo.contains(QStringLiteral(
                "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><cteDadosMsg")))
                << corpo.left(300).toStdString();
            EXPECT_FALSE(corpo.contains(QStringLiteral("soap12")));
            // The content type must change together with the namespace; a server may refuse a
            // request that mixes the two versions.
            EXPECT_TRUE(tipo.startsWith("text/xml")) << tipo.toStdString();
        } else {
            EXPECT_TRUE(corpo.contains(QStringLiteral("<soap12:Envelope "))) << corpo.left(300).toStdString();
            EXPECT_TRUE(tipo.startsWith("application/soap+xml")) << tipo.toStdString();
        }
        // The mt part of the route proves that the address came from the edited section.
        EXPECT_EQ(req.Rota, caso.soap11 ? QByteArrayLiteral("/ws/mt/status") : QByteArrayLiteral("/ws/status"));
        // The SOAPAction header is sent in both versions with the same value.
        EXPECT_EQ(req.Cabecalhos.value("soapaction"), acao);
        // The code in the request follows the chosen state, 51 for MT and 35 for SP, not the
        // answer.
        EXPECT_TRUE(Dados(req).contains(QStringLiteral("<cUF>%1</cUF>").arg(caso.soap11 ? 51 : 35)));
    }
}

// Two events in one lot become two requests. The first is registered and the second refused, and
// the refusal must not undo the first.
TEST_F(ServicosCTe, CadaEventoDoLoteVaiNoSeuPedido)
{
    comp->Configuracoes().Arquivos().SetSalvarEvento(true);
    Conhecimento& c = Carregar();
    c.Assinar();
    const QString chave = c.NumID();
    // The sequence is what distinguishes two cancellations of the same document, and it also
    // enters their Ids.
    for (int seq : {1, 2}) {
        auto& e = comp->EventoCTe().Evento.New().InfEvento;
        e.tpEvento = TDoxTipoEvento::teCancelamento;
        e.nSeqEvento = seq;
        e.dhEvento = QDateTime(QDate(2024, 3, 11), QTime(10, 0));
        e.detEvento.nProt = QStringLiteral("135240000000001");
        e.detEvento.xJust = QStringLiteral("Erro na digitacao do valor do frete");
    }
    // Template for both answers: %3 fills the code and the reason, so 573 gives the "Motivo 573"
    // expected below.
    const QString ret = QStringLiteral("<retEventoCTe %1 versao=\"4.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP"
                                       "</verAplic><cOrgao>35</cOrgao><cStat>%3</cStat><xMotivo>Motivo %3</xMotivo>"
                                       "<chCTe>%2</chCTe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                                       "<dhRegEvento>2024-03-11T10:00:05-03:00</dhRegEvento><nProt>135240000000099"
                                       "</nProt></infEvento></retEventoCTe>");
    // The answers are used in order, 135 for the first event and 573 for the second.
    sefaz->RespondeEmSequencia(QByteArrayLiteral("/ws/evento"),
        {Resposta(SoapCTe(QStringLiteral("cteRecepcaoEventoResult"), ret.arg(NS, chave, QStringLiteral("135")))),
            Resposta(SoapCTe(QStringLiteral("cteRecepcaoEventoResult"), ret.arg(NS, chave, QStringLiteral("573"))))});

    // The error carries the reason of the event that failed, although an earlier one was accepted.
    EXPECT_EQ(Falha([&] { comp->EnviarEvento(6); }), QStringLiteral("Motivo 573"));
    EXPECT_EQ(sefaz->QuantidadeRequisicoes(), 2);
    // O segundo pedido levou o segundo evento; só o primeiro foi registrado.
    EXPECT_TRUE(Dados(sefaz->UltimaRequisicao()).contains(QStringLiteral("<nSeqEvento>2</nSeqEvento>")));
    EXPECT_EQ(comp->EventoCTe().Evento.Items(0).RetInfEvento.cStat, 135);
    // The refused event keeps an empty return, so a zero status there does not mean that it was
    // not sent.
    EXPECT_EQ(comp->EventoCTe().Evento.Items(1).RetInfEvento.cStat, 0);
    const QStringList gravados = Gravados();
    // One file for two events: a refused event must leave no processed document on disk.
    EXPECT_EQ(gravados.filter(QStringLiteral("-procEventoCTe.xml")).size(), 1) << gravados.join(QLatin1Char(' ')).toStdString();
}

// Checks that the event type picks the address: EPEC goes to the national environment and a
// correction letter to the state's own service.
TEST_F(ServicosCTe, EventoEPECVaiAoAmbienteNacional)
{
    Conhecimento& c = Carregar();
    // Generating the XML is enough to have the key; the document itself is not sent.
    c.GerarXML();
    const QString chave = c.NumID();
    struct Caso {
        TDoxTipoEvento tipo;
        const char* rota;
    };
    for (const Caso& caso : {Caso{TDoxTipoEvento::teEPEC, "eventoan"}, Caso{TDoxTipoEvento::teCCe, "evento"}}) {
        // Leaves one event per round, so the address is chosen for the type under test.
        comp->EventoCTe().Evento.Clear();
        auto& e = comp->EventoCTe().Evento.New().InfEvento;
        e.tpEvento = caso.tipo;
        // This test runs the service directly, so the key, the sequence and the environment are
        // filled here by hand.
        e.chCTe = chave;
        e.CNPJ = QStringLiteral("12345678000195");
        e.nSeqEvento = 1;
        e.tpAmb = TDoxTipoAmbiente::taHomologacao;
        TCTeEnvEvento& s = comp->WebServices().EnvEvento();
        // O evento incompleto não passa pelo schema: nada sai, mas o endereço já foi escolhido.
        EXPECT_TRUE(Falha([&] { s.Executar(); }).startsWith(QStringLiteral("Falha na validação dos dados do Evento: ")));
        // Compared by its end, which tells the two routes apart, because an address ending in
        // eventoan does not end in evento.
        EXPECT_TRUE(s.URL.endsWith(QLatin1String(caso.rota))) << s.URL.toStdString();
    }
    EXPECT_EQ(sefaz->QuantidadeRequisicoes(), 0);
}

// Two refusals that must happen before any request: the layout no longer has the service, and the
// model is not a CT-e one.
TEST_F(ServicosCTe, InutilizacaoRecusadaNo400EParaModeloInvalido)
{
    TCTeInutilizacao& inu = comp->WebServices().Inutilizacao();
    inu.Modelo = 57;
    EXPECT_EQ(Falha([&] { inu.Executar(); }),
        QStringLiteral("A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado."));
    // The layout is still the refused one, yet the message is about the model, so the model is
    // checked before the layout.
    inu.Modelo = 55;
    EXPECT_EQ(Falha([&] { inu.Executar(); }), QStringLiteral("Modelo Inválido: 55"));
    EXPECT_EQ(sefaz->QuantidadeRequisicoes(), 0);
}

// A duplicate answer is handled as a special refusal: the result is false, but the processed
// document is still built and saved.
TEST_F(ServicosCTe, InutilizacaoComRespostaDuplicadaGravaOProcessadoEDevolveFalso)
{
    TConfiguracoesCTe& conf = comp->Configuracoes();
    // The service needs a layout below 4.00, as the previous test shows.
    conf.Geral().SetVersaoDF(TVersaoCTe::ve300);
    conf.Arquivos().SetSalvar(true);
    sefaz->Responde(Resposta(SoapCTe(QStringLiteral("cteInutilizacaoCTResult"),
        QStringLiteral("<retInutCTe %1 versao=\"3.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>682"
                       "</cStat><xMotivo>Rejeicao: Inutilizacao em duplicidade</xMotivo><cUF>35</cUF></infInut>"
                       "</retInutCTe>")
            .arg(NS))));
    TCTeInutilizacao& inu = comp->WebServices().Inutilizacao();
    inu.Modelo = 57;
    inu.Serie = 1;
    inu.CNPJ = QStringLiteral("12345678000195");
    // The year has two digits.
    inu.Ano = 24;
    inu.NumeroInicial = 10;
    inu.NumeroFinal = 12;
    inu.Justificativa = QStringLiteral("Numeracao pulada por falha no sistema");
    // False does not mean that nothing was kept; the checks below look at what remains.
    EXPECT_FALSE(inu.Executar()) << Log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(inu.cStat, 682);
    EXPECT_TRUE(inu.XML_ProcInutCTe.contains(QStringLiteral("<ProcInutCTe versao=\"3.00\"")));
    EXPECT_TRUE(inu.XML_ProcInutCTe.contains(QStringLiteral("<Signature")));
    // NomeArquivo must be usable as a path to the saved file, not just as a name.
    EXPECT_TRUE(QFileInfo::exists(inu.NomeArquivo)) << inu.NomeArquivo.toStdString();
    // The file name takes the request Id without its letter prefix.
    EXPECT_TRUE(inu.NomeArquivo.endsWith(RetirarPrefixoChave(inu.ID) + QStringLiteral("-procInutCTe.xml")));
}

// The free send hands back whatever the server answered, so a SOAP fault is content for the caller
// to examine and not an error.
TEST_F(ServicosCTe, EnvioLivreDevolveOCorpoMesmoComFalhaSOAP)
{
    sefaz->Responde(Resposta(QByteArrayLiteral("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/"
                                               "2003/05/soap-envelope\"><soap:Body><soap:Fault><soap:Reason>x"
                                               "</soap:Reason></soap:Fault></soap:Body></soap:Envelope>")));
    TCTeEnvioWebService& s = comp->WebServices().EnvioWebService();
    // Address, action and XML all come from the caller here; nothing is looked up in the state
    // sections.
    s.UrlServico = sefaz->Url(QStringLiteral("/ws/livre"));
    s.SoapAction = QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4");
    s.XMLEnvio = QStringLiteral("<consStatServCTe versao=\"4.00\" ") + NS
        + QStringLiteral("><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServCTe>");
    EXPECT_TRUE(s.Executar());
    // The version was not set; it is taken from the versao attribute of the XML to send.
    EXPECT_EQ(s.Versao, QStringLiteral("4.00"));
    EXPECT_TRUE(s.RespostaServico.contains(QStringLiteral("soap:Fault")));
}

// The taxpayer registry belongs to the NF-e services, so both the request and the answer use NF-e
// elements and namespaces.
TEST_F(ServicosCTe, ConsultaDeCadastroNoEnvelopeDaNFe)
{
    sefaz->Responde(Resposta(SoapCTe(QStringLiteral("nfeResultMsg"),
        QStringLiteral("<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons><verAplic>SP"
                       "</verAplic><cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrencia</xMotivo><UF>SP</UF>"
                       "<CNPJ>12345678000195</CNPJ><dhCons>2024-03-10T10:00:00-03:00</dhCons><cUF>35</cUF><infCad>"
                       "<IE>123456789012</IE><CNPJ>12345678000195</CNPJ><UF>SP</UF><cSit>1</cSit><xNome>TRANSPORTADORA"
                       "</xNome></infCad></infCons></retConsCad>"))));
    TCTeConsultaCadastro& cad = comp->WebServices().ConsultaCadastro();
    cad.CNPJ = QStringLiteral("12345678000195");
    ASSERT_TRUE(cad.Executar()) << Log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cad.cStat, 111);
    EXPECT_EQ(cad.RetConsCad->InfCad.Count(), 1);
    // Reads the raw body because Dados looks for cteDadosMsg and this request uses nfeDadosMsg.
    const QString corpo = QString::fromUtf8(sefaz->UltimaRequisicao().Corpo);
    EXPECT_TRUE(corpo.contains(QStringLiteral("<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                              "CadConsultaCadastro4\"><ConsCad")))
        << corpo.toStdString();
    EXPECT_FALSE(corpo.contains(QStringLiteral("Header")));

    // Resposta sem o elemento de resultado: falha clara.
    sefaz->Responde(Resposta(SoapCTe(QStringLiteral("outroResult"), QStringLiteral("<x/>"))));
    // The answer is valid SOAP without the expected result element. The error must say so, rather
    // than leave the data of the previous query looking current.
    EXPECT_EQ(Falha([&] { cad.Executar(); }), QStringLiteral("Erro ao obter resposta do webservice."));
}

// The distribution returns two packed documents: a simplified CT-e that must be saved and an event
// whose Id cannot serve as a file name.
TEST_F(ServicosCTe, DistribuicaoGravaOsDocumentosComNomesSeguros)
{
    comp->Configuracoes().Arquivos().SetSalvar(true);
    comp->Configuracoes().Arquivos().SetSalvarEvento(true);
    // One key shared by both documents, so the files can be told apart by their suffix.
    const QString chave = QStringLiteral("35240312345678000195570010000001231123456786");
    // A simplified document has its own root, cteSimpProc, but is saved with the same -cte.xml
    // ending as the others.
    const QString simplificado =
        QStringLiteral("<cteSimpProc versao=\"4.00\" %1><CTeSimp %1><infCte Id=\"CTe%2\" versao=\"4.00\"><ide>"
                       "<dhEmi>2024-03-10T14:05:00-03:00</dhEmi></ide><emit><CNPJ>12345678000195</CNPJ><IE>123456789012"
                       "</IE><xNome>TRANSPORTADORA</xNome></emit></infCte></CTeSimp><protCTe versao=\"4.00\"><infProt>"
                       "<chCTe>%2</chCTe><nProt>135240000000001</nProt><cStat>100</cStat></infProt></protCTe>"
                       "</cteSimpProc>")
            .arg(NS, chave);
    // Event files are named after the Id, and this one has folder steps in it. Used as it stands,
    // it would lead out of the folder for saved files.
    const QString eventoRuim = QStringLiteral(
        "<procEventoCTe versao=\"4.00\" %1><eventoCTe versao=\"4.00\"><infEvento Id=\"ID../../../fora\"><cOrgao>35"
        "</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chCTe>%2</chCTe><dhEvento>2024-03-11T10:00:00-03:00"
        "</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento></infEvento></eventoCTe></procEventoCTe>")
                                   .arg(NS, chave);
    // The reverse of Descompactar: UTF-8, gzip, base64, the form in which docZip carries a
    // document.
    auto zip = [](const QString& xml) { return QString::fromLatin1(CompactarGZip(xml.toUtf8()).toBase64()); };
    sefaz->Responde(Resposta(SoapCTe(QStringLiteral("cteDistDFeInteresseResult"),
        QStringLiteral("<retDistDFeInt %1 versao=\"1.00\"><tpAmb>2</tpAmb><verAplic>AN</verAplic><cStat>138</cStat>"
                       "<xMotivo>Documento localizado</xMotivo><dhResp>2024-03-12T10:00:00-03:00</dhResp><ultNSU>"
                       "000000000000002</ultNSU><maxNSU>000000000000002</maxNSU><loteDistDFeInt><docZip NSU=\""
                       "000000000000001\" schema=\"procCTeSimp_v4.00.xsd\">%2</docZip><docZip NSU=\"000000000000002\" "
                       "schema=\"procEventoCTe_v4.00.xsd\">%3</docZip></loteDistDFeInt></retDistDFeInt>")
            .arg(NS, zip(simplificado), zip(eventoRuim)))));

    TDistribuicaoDFe& dist = comp->WebServices().DistribuicaoDFe();
    dist.cUFAutor = 35;
    dist.CNPJCPF = QStringLiteral("12345678000195");
    dist.ultNSU = QStringLiteral("0");
    // The bad event does not make the whole distribution fail; the other document is still
    // delivered.
    ASSERT_TRUE(dist.Executar()) << Log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sefaz->UltimaRequisicao().Rota, QByteArrayLiteral("/ws/dist"));
    // The exact comparison also shows that the event is absent from the list of files.
    EXPECT_EQ(dist.ListaArqs, QStringList{chave + QStringLiteral("-cte.xml")});
    const QStringList gravados = Gravados();
    EXPECT_EQ(gravados.filter(chave + QStringLiteral("-cte.xml")).size(), 1) << gravados.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(gravados.filter(QStringLiteral("fora")).isEmpty()) << gravados.join(QLatin1Char(' ')).toStdString();
    // Gravados lists what was saved, so the place one level above the folder is checked
    // separately.
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("../fora-procEventoCTe.xml"))));
}

// Table of document type, layout and mode against the route, the action, the root element and
// whether the data is compressed.
TEST_F(ServicosCTe, RecepcaoPorTipoEVersao)
{
    struct Caso {
        TModeloCTe tipo;
        TVersaoCTe versao;
        bool sincrono;
        const char* rota;
        const char* acao;
        const char* raiz;
        // Cannot be derived from the layout alone: on 3.00 the synchronous CT-e and the GTV-e are
        // compressed, while the batch, the OS and the simplified document go as plain text.
        bool compactado;
    };
    const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/");
    // The simplified document uses the V4 service on both layouts, and the CT-e batch is the one
    // row whose root is a wrapper and not the document itself.
    const Caso casos[] = {
        {TModeloCTe::moCTe, TVersaoCTe::ve300, true, "recepcao", "CteRecepcaoSinc/cteRecepcaoSinc", "CTe", true},
        {TModeloCTe::moCTe, TVersaoCTe::ve400, true, "recepcao", "CTeRecepcaoSincV4/cteRecepcao", "CTe", true},
        {TModeloCTe::moCTe, TVersaoCTe::ve300, false, "lote", "CteRecepcao/cteRecepcaoLote", "enviCTe", false},
        {TModeloCTe::moCTeOS, TVersaoCTe::ve300, false, "recepcaoos", "CteRecepcaoOS/cteOSRecepcao", "CTeOS", false},
        {TModeloCTe::moCTeOS, TVersaoCTe::ve400, false, "recepcaoos", "CTeRecepcaoOSV4/cteRecepcaoOS", "CTeOS", true},
        {TModeloCTe::moCTeSimp, TVersaoCTe::ve300, true, "recepcaosimp", "CTeRecepcaoSimpV4/cteRecepcaoSimp", "CTeSimp",
            false},
        {TModeloCTe::moCTeSimp, TVersaoCTe::ve400, true, "recepcaosimp", "CTeRecepcaoSimpV4/cteRecepcaoSimp", "CTeSimp",
            true},
        {TModeloCTe::moGTVe, TVersaoCTe::ve300, true, "recepcaogtve", "CTeRecepcaoGTVe/cteRecepcaoGTVe", "GTVe", true},
        {TModeloCTe::moGTVe, TVersaoCTe::ve400, true, "recepcaogtve", "CTeRecepcaoGTVeV4/cteRecepcaoGTVe", "GTVe", true},
    };
    // One answer for the whole table. It holds no real return, because the checks look at the
    // request and not at the result.
    sefaz->Responde(Resposta(SoapCTe(QStringLiteral("cteRecepcaoResult"), QStringLiteral("<x/>"))));
    for (const Caso& caso : casos) {
        const QString nome = QStringLiteral("%1 %2 %3").arg(int(caso.tipo)).arg(int(caso.versao)).arg(caso.sincrono);
        comp->Configuracoes().Geral().SetModeloDF(caso.tipo);
        comp->Configuracoes().Geral().SetVersaoDF(caso.versao);
        // Removes the document of the previous case, which has another type and layout.
        comp->Conhecimentos().Clear();
        Conhecimento& c = comp->Conhecimentos().Add();
        c.CTe.ide.cUF = 35;
        // Keeps the version of the document equal to the configured one.
        c.CTe.infCTe.versao = VersaoCTeToDbl(caso.versao);
        if (caso.tipo == TModeloCTe::moCTeSimp) c.CTe.ide.tpCTe = TpcteTipoCTe::tcCTeSimp;
        // Documento "assinado" pequeno: a recepção só o recorta e envia.
        const QString raizDoc = caso.tipo == TModeloCTe::moCTe ? QStringLiteral("CTe") : QLatin1String(caso.raiz);
        // For a CT-e the root is CTe even in the batch row, where raiz names the wrapper enviCTe.
        c.SetXMLAtual(QStringLiteral("<%1 %2><infCte/><Signature/></%1>").arg(raizDoc, NS));
        // The server is shared by the cases and keeps counting, so the check below compares with
        // the number before this send.
        const int antes = sefaz->QuantidadeRequisicoes();
        TCTeRecepcao& r = comp->WebServices().Enviar();
        r.Clear();
        r.Sincrono = caso.sincrono;
        r.Lote = QStringLiteral("3");
        // The result is ignored on purpose: the answer cannot be understood as a return, and an
        // error at that point comes after the request was sent.
        Falha([&] { r.Executar(); });
        // Without exactly one new request, UltimaRequisicao would show the one of the previous
        // case, so the test stops here.
        ASSERT_EQ(sefaz->QuantidadeRequisicoes(), antes + 1) << nome.toStdString();
        const TRequisicaoHttps req = sefaz->UltimaRequisicao();
        EXPECT_EQ(req.Rota, QByteArrayLiteral("/ws/") + caso.rota) << nome.toStdString();
        EXPECT_EQ(req.Cabecalhos.value("soapaction"), "\"" + (ns + QLatin1String(caso.acao)).toUtf8() + "\"")
            << nome.toStdString();
        const QString dados = Dados(req);
        // A wrong flag shows up at once: unpacking plain text gives an empty string, and packed
        // text does not start with a tag.
        const QString documento = caso.compactado ? Descompactar(dados) : dados;
        // The space after the name keeps CTeOS or CTeSimp from passing as CTe.
        EXPECT_TRUE(documento.startsWith(QLatin1Char('<') + QLatin1String(caso.raiz) + QLatin1Char(' ')))
            << nome.toStdString() << " " << dados.left(80).toStdString();
    }
}

}  // namespace servicos_c_te_test
