// Base dos web services: sequência dos passos, envelope SOAP, ação SOAP,
// arquivos de pedido e resposta, ganchos de transmissão, tempo esgotado,
// validade do certificado e o estado devolvido depois de uma falha.
#include "fiscal/engine/DoxDFeWebService.h"

#include "tests/fiscal_engine/WebServiceApoio.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// The expected envelopes and the saved request and response files start with this declaration,
// while DadosMsg and RespostaServico hold the XML without it.
const QString DECL = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
// Envelopes are compared as whole strings, so the order of these three namespaces and the single
// spaces between them are part of the expected result.
const QString ATRIBUTOS = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                         "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"");
// Serves twice: as the xmlns of nfeDadosMsg and, with "/nfeStatusServicoNF" appended, as the SOAP
// action expected for version 4.00.
const QString WSDL_STATUS4 = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
// Holds while the fixture leaves environment 2 and state code 35 (SP) configured; a test that
// changes either must build its own expected text.
const QString CONS_STAT_400 = QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                             "versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ>"
                                             "</consStatServ>");

// Serviço mínimo sobre a base, com ação SOAP escolhida pelo teste.
class TServicoMinimo : public TDFeWebService {
public:
    // An empty acao is allowed here: it leaves SoapAction blank, which is how
    // AcaoSoapVaziaEPassosNaoImplementados provokes the error for an undefined action.
    TServicoMinimo(TDoxDFe* dono, QString acao)
        : TDFeWebService(dono)
        , m_acao(std::move(acao))
    {
    }

protected:
    void DefinirURL() override { URL = QStringLiteral("https://x.teste/ws"); }
    void DefinirServicoEAction() override
    {
        // In the envelope this value becomes the xmlns of both nfeCabecMsg and nfeDadosMsg.
        Servico = QStringLiteral("http://x.teste/wsdl");
        SoapAction = m_acao;
    }
    // The fragment has no XML declaration because it is placed as it stands inside nfeDadosMsg.
    void DefinirDadosMsg() override { DadosMsg = QStringLiteral("<pedido>1</pedido>"); }
    // Returns a ready XML fragment, not a bare version number; it lands in the header right after
    // cUF.
    QString GerarVersaoDadosSoap() override { return QStringLiteral("<versaoDados>1.00</versaoDados>"); }
    bool TratarResposta() override
    {
        // Takes just the inside of the element: "<env><resultado><r>ok</r></resultado></env>"
        // leaves "<r>ok</r>" in RespostaServico.
        RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("resultado"));
        VerificarResposta();
        return true;
    }

private:
    QString m_acao;
};

// Serviço que nada implementa.
class TServicoIncompleto : public TDFeWebService {
public:
    using TDFeWebService::TDFeWebService;
};

// Status que troca o tipo de SSL e o elemento do cabeçalho durante a chamada.
class TStatusQueTrocaSSL : public TNFeStatusServico {
public:
    using TNFeStatusServico::TNFeStatusServico;

protected:
    // The base step runs first, so the two changes below are made on top of a finished
    // initialisation and are in force when the request is sent.
    void InicializarServico() override
    {
        TNFeStatusServico::InicializarServico();
        // Must differ from the LT_TLSv1_2 that the test sets beforehand, or the test could not
        // tell a restored value from an untouched one.
        FPDoxNFe->SSL().SetSSLType(TSSLType::LT_TLSv1_1);
        // Differs from the default nfeCabecMsg for the same reason.
        ElementoCabecalho = QStringLiteral("outroCabecalho");
    }
};

} // namespace

// Walks a table of lookups. The element name must match whole, so "nfeResult" does not find
// nfeResultMsg, but letter case and a prefix such as "s:" are ignored. A self-closed element, a
// missing end tag and an empty text all give an empty string.
TEST(SeparaDadosArray, AchaOConteudoDoPrimeiroElementoDaLista)
{
    struct Caso {
        // The order of this list decides, not the order in the text: with {"b", "a"} over
        // "<a>1</a><b>2</b>" the result is 2. A name that is not found, like "x", gives way to the
        // next one.
        QStringList nomes;
        QString texto;
        // QString compares null and empty as equal, so the table does not tell "element absent"
        // from "element empty".
        QString esperado;
    } casos[] = {
        {{QStringLiteral("nfeResultMsg")}, QStringLiteral("<a><nfeResultMsg xmlns=\"x\"><r>1</r></nfeResultMsg></a>"),
            QStringLiteral("<r>1</r>")},
        {{QStringLiteral("nfeResultMsg")}, QStringLiteral("<s:NFERESULTMSG><r/></s:NFERESULTMSG>"),
            QStringLiteral("<r/>")},
        {{QStringLiteral("x"), QStringLiteral("nfeResultMsg")}, QStringLiteral("<nfeResultMsg>2</nfeResultMsg>"),
            QStringLiteral("2")},
        {{QStringLiteral("b"), QStringLiteral("a")}, QStringLiteral("<a>1</a><b>2</b>"), QStringLiteral("2")},
        {{QStringLiteral("nfeResult")}, QStringLiteral("<nfeResultMsg>3</nfeResultMsg>"), QString()},
        {{QStringLiteral("nfeResultMsg")}, QStringLiteral("<nfeResultMsg/>"), QString()},
        {{QStringLiteral("nfeResultMsg")}, QStringLiteral("<nfeResultMsg>sem fim"), QString()},
        {{QStringLiteral("nfeResultMsg")}, QString(), QString()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(SeparaDadosArray(c.nomes, c.texto), c.esperado) << c.texto.toStdString();
}

// Runs a complete status query and compares the request byte for byte with a hand-built envelope,
// so an extra space or a soap12:Header in version 4.00 makes it fail.
TEST_F(WebServiceTeste, EnvelopeSemCabecalhoNaVersao400)
{
    // The script replaces the network: each entry gives the HTTP code and the body that the fake
    // transport hands back.
    Transporte().Roteiro = {{200, SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"))}};
    TNFeStatusServico status(nfe.get());

    EXPECT_TRUE(status.Executar());

    // ASSERT ends the test here when nothing was sent, because first() below needs a non-empty
    // list.
    ASSERT_EQ(Transporte().Envios.size(), 1);
    const TEnvioFalso& envio = Transporte().Envios.first();
    const QString esperado = DECL + QStringLiteral("<soap12:Envelope ") + ATRIBUTOS
                             + QStringLiteral("><soap12:Body><nfeDadosMsg xmlns=\"") + WSDL_STATUS4 + QStringLiteral("\">")
                             + CONS_STAT_400 + QStringLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>");
    EXPECT_EQ(QString::fromUtf8(envio.Corpo), esperado);
    // The service keeps the text it sent, which lets other tests compare against EnvelopeSoap
    // instead of rebuilding the envelope.
    EXPECT_EQ(status.EnvelopeSoap, esperado);
    EXPECT_EQ(status.DadosMsg, CONS_STAT_400);
    EXPECT_EQ(envio.URL, QStringLiteral("https://sp.teste/ws/NFeStatusServico4.asmx"));
    EXPECT_EQ(envio.Metodo, QStringLiteral("POST"));
    EXPECT_EQ(envio.SoapAction, WSDL_STATUS4 + QStringLiteral("/nfeStatusServicoNF"));
    // This is the SOAP 1.2 media type and has to go together with the soap12 namespace used in the
    // envelope.
    EXPECT_EQ(envio.MimeType, QStringLiteral("application/soap+xml; charset=utf-8"));
    EXPECT_EQ(status.VersaoServico, QStringLiteral("4.00"));
    // O elemento do cabeçalho volta ao padrão depois da chamada.
    EXPECT_EQ(status.ElementoCabecalho, QStringLiteral("nfeCabecMsg"));
    EXPECT_TRUE(nfe->SSL().UseCertificateHTTP());
}

TEST_F(WebServiceTeste, RespostasSeguintesNaoMontamAsMarcasDeNovo)
{
    // A primeira consulta monta as marcas dos elementos da resposta; as
    // seguintes, com os mesmos nomes, usam as prontas.
    for (int vez = 0; vez < 3; ++vez) {
        Transporte().Roteiro = {{200, SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"))}};
        // The counter is shared by the services, so the test looks at its growth. It is read
        // before the service is built, so marks made during construction would count too.
        const quint64 antes = MarcasSeparaDadosMontadas();
        TNFeStatusServico status(nfe.get());
        EXPECT_TRUE(status.Executar()) << "vez " << vez;
        EXPECT_EQ(status.cStat, 107) << "vez " << vez;
        // The first round is left out because it may have to build the marks; from the second on
        // the growth must be zero.
        if (vez > 0) {
            EXPECT_EQ(MarcasSeparaDadosMontadas() - antes, 0u) << "vez " << vez;
        }
    }
}

// Uses the minimal service to show the envelope when the base header is kept: cUF comes from the
// configuration, followed by the fragment of GerarVersaoDadosSoap, and both parts carry the
// service namespace.
TEST_F(WebServiceTeste, EnvelopeComCabecalhoDaBase)
{
    Transporte().Roteiro = {{200, QByteArrayLiteral("<env><resultado><r>ok</r></resultado></env>")}};
    TServicoMinimo servico(nfe.get(), QStringLiteral("http://x.teste/acao"));

    EXPECT_TRUE(servico.Executar());

    // value(0) yields a default entry when nothing was sent, so that case shows up as a failed
    // comparison instead of an invalid access.
    EXPECT_EQ(QString::fromUtf8(Transporte().Envios.value(0).Corpo),
        DECL + QStringLiteral("<soap12:Envelope ") + ATRIBUTOS
            + QStringLiteral("><soap12:Header><nfeCabecMsg xmlns=\"http://x.teste/wsdl\"><cUF>35</cUF>"
                             "<versaoDados>1.00</versaoDados></nfeCabecMsg></soap12:Header><soap12:Body>"
                             "<nfeDadosMsg xmlns=\"http://x.teste/wsdl\"><pedido>1</pedido></nfeDadosMsg>"
                             "</soap12:Body></soap12:Envelope>"));
    EXPECT_EQ(servico.RespostaServico, QStringLiteral("<r>ok</r>"));
}

// Each row sets state and version, runs the query and checks the address, the service namespace
// and the SOAP action, both in the object and in what reached the transport.
TEST_F(WebServiceTeste, ServicoEAcaoSoapPelaVersaoEPelaTabela)
{
    struct Caso {
        QString uf;
        TpcnVersaoDF versao;
        QString url, servico, acao;
        // Says whether the envelope must have a soap12:Header: true in the 3.10 rows, false in the
        // 4.00 ones.
        bool comCabecalho;
    } casos[] = {
        // 4.00 sem endereço WSDL na tabela: montados do namespace.
        {QStringLiteral("SP"), TpcnVersaoDF::ve400, QStringLiteral("https://sp.teste/ws/NFeStatusServico4.asmx"),
            WSDL_STATUS4, WSDL_STATUS4 + QStringLiteral("/nfeStatusServicoNF"), false},
        // 4.00 com WSDL e ação na tabela: mantidos.
        {QStringLiteral("MG"), TpcnVersaoDF::ve400, QStringLiteral("https://mg.teste/ws/NFeStatusServico4"),
            QStringLiteral("http://mg.teste/wsdl/NFeStatusServico4"), QStringLiteral("http://mg.teste/acao/status"),
            false},
        // "*" na tabela: nenhuma ação SOAP.
        {QStringLiteral("PR"), TpcnVersaoDF::ve400, QStringLiteral("https://pr.teste/ws/NFeStatusServico4"),
            QStringLiteral("http://pr.teste/wsdl/NFeStatusServico4"), QString(), false},
        // 3.10 na Bahia, emissão normal.
        {QStringLiteral("BA"), TpcnVersaoDF::ve310, QStringLiteral("https://ba.teste/ws/NfeStatusServico.asmx"),
            QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico"),
            QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico/NfeStatusServicoNF"), true},
        // 3.10 nos demais.
        {QStringLiteral("SP"), TpcnVersaoDF::ve310, QStringLiteral("https://sp.teste/ws/NfeStatusServico2.asmx"),
            QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2"),
            QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2"), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.uf.toStdString() + " " + c.url.toStdString());
        // State and version are set before the service is constructed, so each row starts from its
        // own configuration.
        nfe->Configuracoes().WebServices().SetUF(c.uf);
        nfe->Configuracoes().Geral().SetVersaoDF(c.versao);
        // Without clearing, the size check and first() below would see the request of the previous
        // row.
        Transporte().Envios.clear();
        Transporte().Roteiro = {{200, SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"))}};
        TNFeStatusServico status(nfe.get());

        EXPECT_TRUE(status.Executar());

        EXPECT_EQ(status.URL, c.url);
        EXPECT_EQ(status.Servico, c.servico);
        EXPECT_EQ(status.SoapAction, c.acao);
        ASSERT_EQ(Transporte().Envios.size(), 1);
        // In the PR row the action is empty and the request still goes out. The "*" in the table
        // is thus a deliberate "no action", unlike an action left undefined, which is an error.
        EXPECT_EQ(Transporte().Envios.first().SoapAction, c.acao);
        const QString corpo = QString::fromUtf8(Transporte().Envios.first().Corpo);
        EXPECT_EQ(corpo.contains(QStringLiteral("<soap12:Header>")), c.comCabecalho);
        if (c.comCabecalho) {
            // The code is asked of the configuration, since the 3.10 rows cover two states and the
            // header must carry the code of the one in use.
            const QString cUF = QString::number(nfe->Configuracoes().WebServices().UFCodigo());
            EXPECT_TRUE(corpo.contains(QStringLiteral("<nfeCabecMsg xmlns=\"") + c.servico + QStringLiteral("\"><cUF>")
                                       + cUF + QStringLiteral("</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg>")))
                << corpo.toStdString();
            // The version has to agree in two places: versaoDados in the header and the versao
            // attribute of the message.
            EXPECT_TRUE(corpo.contains(QStringLiteral("versao=\"3.10\"")));
        }
    }
}

TEST_F(WebServiceTeste, PassosRegistradosNoLogEEstadoDoComponente)
{
    Transporte().Roteiro = {{200, SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"))}};
    TNFeStatusServico status(nfe.get());

    EXPECT_TRUE(status.Executar());

    // A successful call leaves exactly two entries, the start and the summary. The whole log is
    // printed on failure because the next lines index into it.
    ASSERT_EQ(Log.size(), 2) << Log.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Log.at(0), QStringLiteral("Inicio TNFeStatusServico"));
    // Just the start of the summary is compared, so the fields after the environment may vary with
    // the response.
    EXPECT_TRUE(Log.at(1).startsWith(QStringLiteral("Versão Layout: 4.00 \r\nAmbiente: 2\r\n")));
    // The component changes state twice, once on entering the call and once on leaving it; the
    // next check confirms that the last state is idle.
    EXPECT_EQ(Estados, (QList<int>{1, 0}));
    EXPECT_EQ(nfe->Status(), TStatusDoxNFe::stIdle);
}

// The same service runs three times: with display off, with display on, and with the log handler
// claiming the message. The count of displayed summaries goes 0, 1 and stays at 1.
TEST_F(WebServiceTeste, ResumoMostradoSoComVisualizarESemTratamento)
{
    QStringList mostradas;
    // The hook is set through a free function, outside the fixture's component, and the lambda
    // holds a reference to the local list.
    DefinirExibirMensagemWebService([&](const QString& m) { mostradas << m; });
    Transporte().Roteiro = {{200, SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"))}};
    TNFeStatusServico status(nfe.get());

    status.Executar();
    EXPECT_TRUE(mostradas.isEmpty());

    nfe->Configuracoes().WebServices().SetVisualizar(true);
    status.Executar();
    ASSERT_EQ(mostradas.size(), 1);
    EXPECT_TRUE(mostradas.first().startsWith(QStringLiteral("Versão Layout: ")));

    // With this flag the fixture's log handler reports the entry as handled, which suppresses the
    // display even though Visualizar is still on.
    TratarLog = true;
    status.Executar();
    EXPECT_EQ(mostradas.size(), 1);

    // Removes the hook before mostradas goes out of scope, since the lambda refers to it.
    DefinirExibirMensagemWebService(nullptr);
}

TEST_F(WebServiceTeste, ArquivosDePedidoERespostaPelasConfiguracoes)
{
    // Accepts 14 digits followed by one of the four suffixes. The anchors reject names with
    // anything before or after.
    const QRegularExpression nome(QStringLiteral("^\\d{14}-(ped-sta|ped-sta-soap|sta|sta-soap)\\.xml$"));
    Transporte().Roteiro = {{200, SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"))}};
    TNFeStatusServico status(nfe.get());

    // Padrão: gravação geral ligada, a dos web services desligada.
    status.Executar();
    QStringList arquivos = Arquivos();
    ASSERT_EQ(arquivos.size(), 2) << arquivos.join(QLatin1Char(' ')).toStdString();
    for (const QString& a : arquivos) EXPECT_TRUE(nome.match(a).hasMatch()) << a.toStdString();
    const QString pedido = arquivos.filter(QStringLiteral("-ped-sta.xml")).value(0);
    // "-sta.xml" is also the end of "-ped-sta.xml". Requiring a digit just before "-sta" keeps
    // 12345678901234-sta.xml and drops 12345678901234-ped-sta.xml.
    const QString resposta = arquivos.filter(QStringLiteral("-sta.xml")).filter(QRegularExpression(QStringLiteral("\\d-sta"))).value(0);
    // The declaration is added when the file is written; the object keeps its text without it.
    EXPECT_EQ(LerDoc(pedido), DECL + status.DadosMsg);
    EXPECT_EQ(LerDoc(resposta), DECL + status.RespostaServico);
    EXPECT_TRUE(status.RespostaServico.startsWith(QStringLiteral("<retConsStatServ")));

    // As duas: quatro arquivos por chamada.
    QDir(pasta.Arquivo(QStringLiteral("docs"))).removeRecursively();
    // The folder was emptied just above, so the count of four belongs to this call alone.
    nfe->Configuracoes().WebServices().SetSalvar(true);
    status.Executar();
    arquivos = Arquivos();
    ASSERT_EQ(arquivos.size(), 4) << arquivos.join(QLatin1Char(' ')).toStdString();
    for (const QString& a : arquivos) EXPECT_TRUE(nome.match(a).hasMatch()) << a.toStdString();
    // The SOAP files are compared without adding DECL: the envelope already starts with it, and
    // the response is stored as RespostaSoap holds it.
    EXPECT_EQ(LerDoc(arquivos.filter(QStringLiteral("-ped-sta-soap.xml")).value(0)), status.EnvelopeSoap);
    // As before, the digit in the pattern separates the response from the request, whose name also
    // ends in "-sta-soap.xml".
    EXPECT_EQ(LerDoc(arquivos.filter(QStringLiteral("-sta-soap.xml")).filter(QRegularExpression(QStringLiteral("\\d-sta-"))).value(0)),
        status.RespostaSoap);

    // Nenhuma.
    QDir(pasta.Arquivo(QStringLiteral("docs"))).removeRecursively();
    nfe->Configuracoes().WebServices().SetSalvar(false);
    // Both switches have to be off for the folder to stay empty; each of them alone still produces
    // files.
    nfe->Configuracoes().Geral().SetSalvar(false);
    status.Executar();
    EXPECT_TRUE(Arquivos().isEmpty());
}

TEST_F(WebServiceTeste, RespostaSemElementoEsperado)
{
    const QByteArray bruta = QByteArrayLiteral("<html><body>Servidor em manutenção</body></html>");
    Transporte().Roteiro = {{200, bruta}};
    // Turns on the SOAP files so the test can check that the raw response is recorded even though
    // reading it fails.
    nfe->Configuracoes().WebServices().SetSalvar(true);
    TNFeStatusServico status(nfe.get());

    const QString erro = Falha([&] { status.Executar(); });

    // The error text ends with the complete response, which lets the user see what the server sent
    // in place of the expected element.
    EXPECT_EQ(erro, QStringLiteral("Erro ao obter resposta do webservice.\r\n") + QString::fromUtf8(bruta));
    EXPECT_TRUE(Log.contains(QStringLiteral("ERRO: ") + erro));
    // A resposta crua fica gravada e o componente volta ao ocioso.
    EXPECT_EQ(Arquivos().filter(QStringLiteral("-sta-soap.xml")).filter(QRegularExpression(QStringLiteral("\\d-sta-"))).size(), 1);
    EXPECT_EQ(nfe->Status(), TStatusDoxNFe::stIdle);

    // Com o log tratando a falha: falso, sem exceção.
    TratarLog = true;
    EXPECT_FALSE(status.Executar());
}

TEST_F(WebServiceTeste, TempoEsgotado)
{
    // HTTP 0 and an empty body stand for a request without an answer. The third field is the
    // internal error code, and the last one selects the kind of exception the fake transport
    // raises.
    Transporte().Roteiro = {{0, {}, CodigoErroTempoEsgotado, QStringLiteral("dox")}};
    TNFeStatusServico status(nfe.get());

    // EXPECT_THROW would check just the type; the catch is needed to read the message as well. An
    // exception of another type escapes and fails the test.
    try {
        status.Executar();
        ADD_FAILURE() << "sem exceção";
    } catch (const EDoxDFeExceptionTimeOut& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Connection Time Out"));
    }
    EXPECT_TRUE(Log.contains(QStringLiteral("ERRO: Connection Time Out")));

    // Outro erro interno passa como veio.
    Transporte().Roteiro = {{0, {}, 10061, QStringLiteral("dox")}};
    const QString erro = Falha([&] { status.Executar(); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro Interno: 10061"))) << erro.toStdString();

    // Tratado pelo log: falso, sem exceção.
    Transporte().Roteiro = {{0, {}, CodigoErroTempoEsgotado, QStringLiteral("dox")}};
    TratarLog = true;
    EXPECT_FALSE(status.Executar());
}

TEST_F(WebServiceTeste, FalhaInesperadaGanhaOTextoDoServico)
{
    // With "std" the transport raises something that is not an exception of this library, and this
    // is the case that receives the service's own text in front of the original message.
    Transporte().Roteiro = {{0, {}, 0, QStringLiteral("std")}};
    TNFeStatusServico status(nfe.get());

    const QString erro = Falha([&] { status.Executar(); });

    EXPECT_EQ(erro, QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\r\n"
                                   "falha inesperada do transporte"));
    EXPECT_TRUE(Log.contains(QStringLiteral("ERRO: ") + erro));
}

// The failure happens during sending, after TStatusQueTrocaSSL has changed both values, so the
// test covers the restoring on the error path rather than on the normal return.
TEST_F(WebServiceTeste, TipoDeSSLECabecalhoDevolvidosDepoisDaFalha)
{
    Transporte().Roteiro = {{0, {}, 10061, QStringLiteral("dox")}};
    nfe->SSL().SetSSLType(TSSLType::LT_TLSv1_2);
    TStatusQueTrocaSSL status(nfe.get());

    EXPECT_THROW(status.Executar(), EDoxDFeException);

    // One recorded request proves that initialisation had finished and the changes were made
    // before the failure.
    ASSERT_EQ(Transporte().Envios.size(), 1);
    EXPECT_EQ(nfe->SSL().SSLType(), TSSLType::LT_TLSv1_2);
    EXPECT_EQ(status.ElementoCabecalho, QStringLiteral("nfeCabecMsg"));
    EXPECT_EQ(nfe->Status(), TStatusDoxNFe::stIdle);
    EXPECT_EQ(Estados, (QList<int>{1, 0}));
}

TEST_F(WebServiceTeste, FalhaNaInicializacaoNaoMudaNada)
{
    nfe->Configuracoes().WebServices().SetUF(QStringLiteral("AM")); // sem seção na tabela
    nfe->SSL().SetSSLType(TSSLType::LT_TLSv1_2);
    TNFeStatusServico status(nfe.get());

    const QString erro = Falha([&] { status.Executar(); });

    // The message names the table section that was looked up, here the one for AM.
    EXPECT_TRUE(erro.contains(QStringLiteral("NFe_AM_H"))) << erro.toStdString();
    EXPECT_TRUE(Transporte().Envios.isEmpty());
    // The lookup fails before the component enters the working state. A failure during
    // transmission, by contrast, records the pair 1 and 0.
    EXPECT_TRUE(Estados.isEmpty());
    EXPECT_TRUE(Arquivos().isEmpty());
}

TEST_F(WebServiceTeste, OnTransmitSubstituiOTransporte)
{
    QString recebido, url, acao;
    // The handler answers through its last three parameters: response text, HTTP code and internal
    // code.
    nfe->OnTransmit = [&](const QString& dados, const QString& u, const QString& a, const QString&, QString& resposta,
                          int& http, int& interno) {
        recebido = dados;
        url = u;
        acao = a;
        resposta = QString::fromUtf8(SoapRespostaStatus(107, QStringLiteral("Serviço em Operação")));
        http = 200;
        interno = 0;
    };
    QString transmitido;
    // Starts at -1 so that a handler that did not run cannot be mistaken for one that received a
    // code.
    int codigoTransmitido = -1;
    nfe->OnTransmitted = [&](const QString& xml, int http) {
        transmitido = xml;
        codigoTransmitido = http;
    };
    TNFeStatusServico status(nfe.get());

    EXPECT_TRUE(status.Executar());

    // With OnTransmit assigned the transport is bypassed entirely, yet address, action and
    // envelope are the same ones it would have received.
    EXPECT_TRUE(Transporte().Envios.isEmpty());
    EXPECT_EQ(recebido, status.EnvelopeSoap);
    EXPECT_EQ(url, QStringLiteral("https://sp.teste/ws/NFeStatusServico4.asmx"));
    EXPECT_EQ(acao, WSDL_STATUS4 + QStringLiteral("/nfeStatusServicoNF"));
    EXPECT_EQ(transmitido, status.EnvelopeSoap);
    EXPECT_EQ(codigoTransmitido, 200);
    EXPECT_EQ(status.cStat, 107);

    // Código interno diferente de 0: falha de transmissão.
    nfe->OnTransmit = [](const QString&, const QString&, const QString&, const QString&, QString&, int&, int& interno) {
        // A non-zero internal code is enough to fail; the HTTP code and the response are left
        // untouched.
        interno = 5;
    };
    EXPECT_EQ(Falha([&] { status.Executar(); }), QStringLiteral("Erro ao Transmitir"));
}

TEST_F(WebServiceTeste, OnTransmitErrorDecideNovaTentativa)
{
    struct Chamada {
        int http, interno;
        QString url, acao;
    };
    QList<Chamada> chamadas;
    nfe->OnTransmitError = [&](int http, int interno, const QString& url, const QString& dados, const QString& acao,
                               bool& retentar, bool&) {
        EXPECT_FALSE(dados.isEmpty());
        chamadas.append({http, interno, url, acao});
        // The size is read after the append: the first failure gives 1 and asks for a retry, the
        // second gives 2 and does not.
        retentar = chamadas.size() == 1;
    };

    // Falha, nova tentativa, sucesso: dois envios do mesmo envelope.
    Transporte().Roteiro = {{0, {}, 10061, QStringLiteral("dox")},
        {200, SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"))}};
    TNFeStatusServico status(nfe.get());
    EXPECT_TRUE(status.Executar());
    ASSERT_EQ(Transporte().Envios.size(), 2);
    // The retry sends the same bytes, so the envelope is not built differently for the second
    // attempt.
    EXPECT_EQ(Transporte().Envios.at(0).Corpo, Transporte().Envios.at(1).Corpo);
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas.first().interno, 10061);
    EXPECT_EQ(chamadas.first().url, status.URL);

    // Retenta na primeira e não na segunda: exatamente dois envios, e a
    // falha sobe.
    chamadas.clear();
    Transporte().Envios.clear();
    // One script entry serves both sends, so the retry runs into the same timeout.
    Transporte().Roteiro = {{0, {}, CodigoErroTempoEsgotado, QStringLiteral("dox")}};
    EXPECT_THROW(status.Executar(), EDoxDFeExceptionTimeOut);
    EXPECT_EQ(Transporte().Envios.size(), 2);
    EXPECT_EQ(chamadas.size(), 2);

    // Tratada: segue com resposta vazia, e a leitura reclama.
    nfe->OnTransmitError = [](int, int, const QString&, const QString&, const QString&, bool&, bool& tratado) {
        tratado = true;
    };
    Transporte().Envios.clear();
    // The message has no text after it because the response is empty; compare
    // RespostaSemElementoEsperado, where the body follows.
    EXPECT_EQ(Falha([&] { status.Executar(); }), QStringLiteral("Erro ao obter resposta do webservice."));
    EXPECT_EQ(Transporte().Envios.size(), 1);
}

TEST_F(WebServiceTeste, CertificadoVencidoNaoEnvia)
{
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    nfe->Configuracoes().Certificados().SetArquivoPFX(certs.PFXVencido);
    Transporte().Roteiro = {{200, SoapRespostaStatus(107, QStringLiteral("Serviço em Operação"))}};
    TNFeStatusServico status(nfe.get());

    const QString erro = Falha([&] { status.Executar(); });

    // The date is taken from the certificate and converted to local time, so the expected text
    // does not depend on the machine's time zone.
    const QString vencimento = nfe->SSL().CertDataVenc().toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(erro, QStringLiteral("Data de Validade do Certificado já expirou: ") + vencimento);
    EXPECT_TRUE(Transporte().Envios.isEmpty());
    EXPECT_EQ(nfe->Status(), TStatusDoxNFe::stIdle);

    // Sem a verificação, o certificado vencido é usado.
    nfe->Configuracoes().Certificados().SetVerificarValidade(false);
    // The same service object is used again after its failure, so an error must not leave it
    // unable to run.
    EXPECT_TRUE(status.Executar());
    EXPECT_EQ(Transporte().Envios.size(), 1);
}

TEST_F(WebServiceTeste, AcaoSoapVaziaEPassosNaoImplementados)
{
    TServicoMinimo semAcao(nfe.get(), QString());
    EXPECT_EQ(Falha([&] { semAcao.Executar(); }), QStringLiteral("SoapAction não definido para: TServicoMinimo"));

    TServicoIncompleto incompleto(nfe.get());
    // Without a log handler claiming failures, the first missing step ends the call, so DefinirURL
    // is the one reported.
    EXPECT_EQ(Falha([&] { incompleto.Executar(); }), QStringLiteral("DefinirURL não implementado para: TServicoIncompleto"));
    EXPECT_TRUE(Transporte().Envios.isEmpty());

    // Com o log tratando cada falha, a chamada segue até o fim e responde falso.
    Log.clear();
    TratarLog = true;
    EXPECT_FALSE(incompleto.Executar());
    // A missing step can produce two entries: one for the step itself and one for the value it
    // left empty, as with DefinirURL and then the URL. The list also fixes the order in which the
    // steps run.
    const QStringList esperadas{
        QStringLiteral("ERRO: DefinirURL não implementado para: TServicoIncompleto"),
        QStringLiteral("ERRO: URL não definida para: TServicoIncompleto"),
        QStringLiteral("ERRO: DefinirServicoEAction não implementado para: TServicoIncompleto"),
        QStringLiteral("ERRO: Servico não definido para: TServicoIncompleto"),
        QStringLiteral("ERRO: SoapAction não definido para: TServicoIncompleto"),
        QStringLiteral("ERRO: DefinirDadosMsg não implementado para: TServicoIncompleto"),
        QStringLiteral("ERRO: GerarVersaoDadosSoap não implementado para: TServicoIncompleto"),
        QStringLiteral("ERRO: TratarResposta não implementado para: TServicoIncompleto"),
    };
    // The filter drops entries that are not errors; what remains must match in number and order.
    EXPECT_EQ(Log.filter(QStringLiteral("ERRO: ")), esperadas);
}
