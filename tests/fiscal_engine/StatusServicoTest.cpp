// Serviço de status da NF-e: leitura da resposta (107, 108), mensagem, tempo
// médio, correção da hora da SVRS, modelo pela chave e uma chamada completa
// por TLS contra uma autorizadora falsa em 127.0.0.1.
#include "fiscal/nfe/DoxNFeWebServices.h"

#include "tests/fiscal_engine/WebServiceApoio.h"
#include "tests/support/ServidorHttpsFalso.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// The service namespace. The SOAP action is this text followed by a slash and the operation name.
const QString WSDL_STATUS4 = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");

// Writes the instant with a fixed -03:00 offset, so the text doesn't depend on the time zone of
// the machine. The ISO format used has no milliseconds, which matters to whoever compares the time
// read back.
QString HoraComFuso(const QDateTime& dh)
{
    return dh.toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate);
}

} // namespace

TEST_F(WebServiceTeste, Status107EmOperacaoComTempoMedio)
{
    // The scripted transport answers with this HTTP status and body, so nothing goes over the
    // network. The observation is written already escaped for XML, and the test expects it back as
    // a plain &.
    Transporte().Roteiro = {{200, SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"), 3,
                                      QStringLiteral("Tudo certo &amp; estável"),
                                      QStringLiteral("2026-12-10T10:20:30-03:00"))}};
    // Without this option the average time in the answer is read but not applied to the wait
    // before the next query.
    nfe->Configuracoes().WebServices().SetAjustaAguardaConsultaRet(true);
    TNFeStatusServico status(nfe.get());

    EXPECT_TRUE(status.Executar());

    EXPECT_EQ(status.cStat, 107);
    EXPECT_EQ(status.xMotivo, QStringLiteral("Serviço em Operação"));
    EXPECT_EQ(status.xObs, QStringLiteral("Tudo certo & estável"));
    // The message joins the reason and the observation with a line break between them.
    EXPECT_EQ(status.Mensagem, QStringLiteral("Serviço em Operação\r\nTudo certo & estável"));
    EXPECT_EQ(status.versao, QStringLiteral("4.00"));
    EXPECT_EQ(status.verAplic, QStringLiteral("SP_NFE_PL009_V4"));
    EXPECT_EQ(status.tpAmb, TDoxTipoAmbiente::taHomologacao);
    EXPECT_EQ(status.cUF, 35);
    EXPECT_EQ(status.TMed, 3);
    // Compared as instants, so the same moment held in another time zone still counts as equal.
    EXPECT_EQ(status.dhRecbto.toMSecsSinceEpoch(),
        QDateTime::fromString(QStringLiteral("2026-12-10T10:20:30-03:00"), Qt::ISODate).toMSecsSinceEpoch());
    // The answer gives the average time in seconds and the setting is in milliseconds: 3 becomes
    // 3000.
    EXPECT_EQ(nfe->Configuracoes().WebServices().AguardarConsultaRet(), 3000u);

    // O resumo registrado no log.
    EXPECT_EQ(Log.value(1), QStringLiteral("Versão Layout: 4.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SP_NFE_PL009_V4 \r\n"
                                           "Status Código: 107\r\nStatus Descrição: Serviço em Operação\r\nUF: SP\r\n"
                                           "Recebimento: 10/12/2026 10:20:30\r\nTempo Médio: 3\r\nRetorno: \r\n"
                                           "Observação: Tudo certo & estável\r\n"));
}

TEST_F(WebServiceTeste, TempoMedioSoAjustaComAConfiguracao)
{
    // A value that the answer can't produce by chance: the average time of 7 would turn it into
    // 7000 if it were applied.
    nfe->Configuracoes().WebServices().SetAguardarConsultaRet(500);
    Transporte().Roteiro = {{200, SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"), 7)}};
    TNFeStatusServico status(nfe.get());

    EXPECT_TRUE(status.Executar());
    EXPECT_EQ(nfe->Configuracoes().WebServices().AguardarConsultaRet(), 500u);
}

TEST_F(WebServiceTeste, OutrosCodigosRespondemFalsoSemFalha)
{
    // The 109 row has no observation on purpose. Its expected message still ends with the line
    // break, because the separator is added whether or not there is text after it.
    struct Caso {
        int cStat;
        QString xMotivo, xObs;
    } casos[] = {
        {108, QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)"),
            QStringLiteral("Retorno previsto em 30 minutos")},
        {109, QStringLiteral("Serviço Paralisado sem Previsão"), QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cStat);
        Transporte().Roteiro = {{200, SoapRespostaStatus(c.cStat, c.xMotivo, 0, c.xObs)}};
        TNFeStatusServico status(nfe.get());

        // False means that the service is not in operation, not that the call failed: no exception
        // is thrown and the fields are filled from the answer.
        EXPECT_FALSE(status.Executar());
        EXPECT_EQ(status.cStat, c.cStat);
        EXPECT_EQ(status.Mensagem, c.xMotivo + QStringLiteral("\r\n") + c.xObs);
    }
    // A paused service is a valid answer, so nothing may be logged as an error.
    EXPECT_FALSE(Log.join(QLatin1Char('\n')).contains(QStringLiteral("ERRO:")));
}

TEST_F(WebServiceTeste, ClearVoltaAosValoresDoPedido)
{
    // The state has to be set before the service object is created, because the constructor
    // already takes cUF from the configuration: 31 for MG. The answer brings 35, so the two
    // sources can be told apart.
    nfe->Configuracoes().WebServices().SetUF(QStringLiteral("MG"));
    nfe->Configuracoes().WebServices().SetAmbiente(TDoxTipoAmbiente::taHomologacao);
    Transporte().Roteiro = {{200, SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"))}};
    TNFeStatusServico status(nfe.get());
    EXPECT_EQ(status.cUF, 31);
    EXPECT_EQ(status.SufixoEnvio, QStringLiteral("ped-sta"));
    EXPECT_EQ(status.SufixoResposta, QStringLiteral("sta"));

    // The result doesn't matter here; the call is made to have the answer overwrite the fields
    // that Clear must restore.
    status.Executar();
    EXPECT_EQ(status.cUF, 35); // o da resposta
    // Clear doesn't just zero everything: cUF returns to the configured 31, while what came from
    // the answer becomes 0, empty or invalid.
    status.Clear();
    EXPECT_EQ(status.cUF, 31);
    EXPECT_EQ(status.cStat, 0);
    EXPECT_TRUE(status.xMotivo.isEmpty());
    EXPECT_FALSE(status.dhRecbto.isValid());
    EXPECT_TRUE(status.RespostaSoap.isEmpty());
}

TEST_F(WebServiceTeste, HoraDeRecebimentoDaSVRS)
{
    const QString urlSVRS =
        QStringLiteral("https://nfe-homologacao.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx");
    // Taken once so that all rows share the same base. The differences are far from the 50 minute
    // limit, so the time the test itself takes doesn't move a row to the other side.
    const QDateTime agora = QDateTime::currentDateTime();
    // A positive difference means that the answer is ahead of the local clock. The correction
    // takes one hour off in either direction: 65 minutes ahead becomes 5 ahead, and 70 behind
    // becomes 130 behind.
    struct Caso {
        QString uf;
        qint64 diferencaMin; // da hora da resposta para agora
        qint64 correcaoSeg;  // aplicada à hora da resposta
    } casos[] = {
        {QStringLiteral("RS"), 65, -3600},  // SVRS, uma hora adiantada: corrigida
        {QStringLiteral("RS"), -70, -3600}, // atrasada também (qualquer direção)
        {QStringLiteral("RS"), 30, 0},      // até 50 minutos: mantida
        {QStringLiteral("SP"), 65, 0},      // outra autorizadora: mantida
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.uf.toStdString() + " " + std::to_string(c.diferencaMin));
        // The state decides which address the service resolves to, so it is set before the service
        // object of each row is created.
        nfe->Configuracoes().WebServices().SetUF(c.uf);
        const QDateTime hora = agora.addSecs(c.diferencaMin * 60);
        Transporte().Roteiro = {
            {200, SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"), 1, {}, HoraComFuso(hora))}};
        TNFeStatusServico status(nfe.get());

        EXPECT_TRUE(status.Executar());

        // Makes sure that the row reached the authorizer it is meant to test; otherwise the SP row
        // could pass for the wrong reason.
        EXPECT_EQ(status.URL.contains(QStringLiteral("svrs.rs.gov.br")), c.uf == QLatin1String("RS"));
        // The expected time goes through the same text as the answer, which drops the
        // milliseconds, before the correction is added.
        const qint64 esperado = QDateTime::fromString(HoraComFuso(hora), Qt::ISODate).toSecsSinceEpoch() + c.correcaoSeg;
        EXPECT_EQ(status.dhRecbto.toSecsSinceEpoch(), esperado);
    }
}

TEST_F(WebServiceTeste, ModeloPelaChave)
{
    TNFeStatusServico status(nfe.get());
    // The model is in digits 21 and 22 of the key, after the state (2), the year and month (4) and
    // the CNPJ (14). These two keys have 65 and 55 there.
    const QString chave65 = QStringLiteral("35241212345678000195650010000000011000000017");
    const QString chave55 = QStringLiteral("35241212345678000195550010000000011000000010");

    // The configured model is the opposite of the one in the key, so a right answer can only come
    // from the key. With an empty key there is nothing to read and the configured model is
    // returned.
    nfe->Configuracoes().Geral().SetModeloDF(TpcnModeloDF::moNFe);
    EXPECT_EQ(status.ModeloPelaChave(chave65), TpcnModeloDF::moNFCe);
    EXPECT_EQ(status.ModeloPelaChave(QStringLiteral("  ") + chave65 + QStringLiteral(" ")), TpcnModeloDF::moNFCe);
    EXPECT_EQ(status.ModeloPelaChave(QString()), TpcnModeloDF::moNFe);

    // Changed after the service object was created: the fallback reads the current configuration
    // at each call. A key of nothing but spaces counts as empty.
    nfe->Configuracoes().Geral().SetModeloDF(TpcnModeloDF::moNFCe);
    EXPECT_EQ(status.ModeloPelaChave(chave55), TpcnModeloDF::moNFe);
    EXPECT_EQ(status.ModeloPelaChave(QStringLiteral("   ")), TpcnModeloDF::moNFCe);
    EXPECT_EQ(status.ModeloPelaChave(QStringLiteral("35241212345678000195570010000000011000000010")),
        TpcnModeloDF::moNFCe); // modelo 57 não é da NF-e: o configurado
}

// ---------------------------------------------------------------- por TLS

class StatusServicoTLS : public WebServiceTeste {
protected:
    // Componente com o transporte libcurl/OpenSSL e a tabela apontando para o servidor.
    void Preparar(const TServidorHttpsFalso& sefaz)
    {
        // The table is given the address of the running server, so the server has to be up before
        // this. The reread on the next line is what makes the new Params take effect.
        nfe->Configuracoes().WebServices().SetParams(TabelaServicosTeste(sefaz.Url(QStringLiteral("/ws/NFeStatusServico4.asmx"))));
        nfe->LerParamsIni(false);
        // The library is set in the configuration and also directly in the SSL object that will
        // make the call.
        nfe->Configuracoes().Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        nfe->SSL().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        // The fake server's certificate comes from a test authority, which has to be added or the
        // connection would be refused.
        nfe->SSL().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        nfe->Configuracoes().WebServices().SetTimeOut(5000);
    }
};

TEST_F(StatusServicoTLS, ConsultaComCertificadoDoCliente)
{
    TServidorHttpsFalso::TOpcoes op;
    // The options are read when the server is created, so this has to come first. A request that
    // arrives therefore already proves that a client certificate was presented.
    op.ExigirCertificadoCliente = true;
    TServidorHttpsFalso sefaz(op);
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    TRespostaHttps r107;
    r107.Corpo = SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"), 2);
    sefaz.Responde(r107);
    Preparar(sefaz);
    nfe->Configuracoes().WebServices().SetAjustaAguardaConsultaRet(true);
    TNFeStatusServico status(nfe.get());

    EXPECT_TRUE(status.Executar());

    // Has to stop the test if it fails, since the checks below read the last request.
    ASSERT_EQ(sefaz.QuantidadeRequisicoes(), 1);
    const TRequisicaoHttps req = sefaz.UltimaRequisicao();
    EXPECT_EQ(req.Metodo, QByteArrayLiteral("POST"));
    EXPECT_EQ(req.Rota, QByteArrayLiteral("/ws/NFeStatusServico4.asmx"));
    // What arrived must be the same envelope that the service keeps in EnvelopeSoap, encoded as
    // UTF-8.
    EXPECT_EQ(QString::fromUtf8(req.Corpo), status.EnvelopeSoap);
    EXPECT_TRUE(status.EnvelopeSoap.contains(QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">")));
    // The action travels between double quotes, which the transport adds.
    EXPECT_EQ(req.Cabecalhos.value("soapaction"),
        (QStringLiteral("\"") + WSDL_STATUS4 + QStringLiteral("/nfeStatusServicoNF\"")).toUtf8());
    EXPECT_TRUE(req.Cabecalhos.value("content-type").startsWith("application/soap+xml; charset=utf-8"))
        << req.Cabecalhos.value("content-type").toStdString();
    EXPECT_TRUE(req.ComCertificadoCliente);
    EXPECT_TRUE(req.SujeitoCertificadoCliente.contains(TCertificadosTeste::CNPJEmpresa()));
    EXPECT_EQ(status.cStat, 107);
    EXPECT_EQ(nfe->Configuracoes().WebServices().AguardarConsultaRet(), 2000u);
    // The request and the answer are each saved under a name that starts with 14 digits. The
    // patterns are anchored at both ends, so the request file isn't counted as an answer: after
    // the digits it has -ped-sta and not -sta.
    EXPECT_EQ(Arquivos().filter(QRegularExpression(QStringLiteral("^\\d{14}-ped-sta\\.xml$"))).size(), 1);
    EXPECT_EQ(Arquivos().filter(QRegularExpression(QStringLiteral("^\\d{14}-sta\\.xml$"))).size(), 1);
}

TEST_F(StatusServicoTLS, ServicoParalisado108)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    TRespostaHttps r108;
    r108.Corpo = SoapRespostaStatus(108, QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)"), 0,
        QStringLiteral("Manutenção programada"));
    sefaz.Responde(r108);
    Preparar(sefaz);
    TNFeStatusServico status(nfe.get());

    // Same result as with the scripted transport: a paused service returns false, without an
    // exception, when the answer comes over TLS too.
    EXPECT_FALSE(status.Executar());
    EXPECT_EQ(status.Mensagem,
        QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)\r\nManutenção programada"));
}

TEST_F(StatusServicoTLS, ServidorQueNuncaRespondeEsgotaOTempo)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    sefaz.NuncaResponder();
    Preparar(sefaz);
    // Has to come after Preparar, which sets 5000 and would undo it.
    nfe->Configuracoes().WebServices().SetTimeOut(1000);
    nfe->SSL().SetSSLType(TSSLType::LT_TLSv1_2);
    TNFeStatusServico status(nfe.get());

    try {
        // Only the timeout exception is caught. Any other type leaves the block and fails the
        // test, so the type is checked along with the text.
        status.Executar();
        ADD_FAILURE() << "sem exceção";
    } catch (const EDoxDFeExceptionTimeOut& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Connection Time Out"));
    }
    // After the failure the component must be ready for another call: the TLS version chosen above
    // is kept and the status is back to idle, even though Executar was left through an exception.
    EXPECT_EQ(nfe->SSL().SSLType(), TSSLType::LT_TLSv1_2);
    EXPECT_EQ(nfe->Status(), TStatusDoxNFe::stIdle);
}

TEST_F(StatusServicoTLS, ServidorNaoConfiavelERecusado)
{
    TServidorHttpsFalso::TOpcoes op;
    op.CertificadoNaoConfiavel = true;
    TServidorHttpsFalso sefaz(op);
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    TRespostaHttps r107;
    r107.Corpo = SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"));
    // A good answer is ready on purpose: if the certificate were accepted, the call would end with
    // 107 and the checks below would notice.
    sefaz.Responde(r107);
    Preparar(sefaz);
    TNFeStatusServico status(nfe.get());

    // Falha gives back the message but not the exception's type. The inner catch notes a timeout
    // and throws it again, so Falha still sees it; a refused certificate must not be reported as a
    // server that is slow to answer.
    bool tempoEsgotado = false;
    const QString erro = Falha([&] {
        try {
            status.Executar();
        } catch (const EDoxDFeExceptionTimeOut&) {
            tempoEsgotado = true;
            throw;
        }
    });

    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(tempoEsgotado);
    // The refusal comes during the TLS handshake, before any fiscal data is sent.
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 0);
    EXPECT_EQ(status.cStat, 0);
}
