// Entrada hostil e servidores que se comportam mal: XML com DTD recusado por
// todo leitor antes de expandir entidades; transporte HTTPS que só fala
// HTTPS, tem prazo total, teto de resposta e mostra a falha SOAP; base dos
// web services que diz quando o retorno não pode ser lido; AC extra e tabela
// de serviços parcial pelas configurações.
#include "fiscal/engine/DoxDFeHttpOpenSSL.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/engine/pcnRetConsStatServ.h"
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "fiscal/nfe/pcnNFeR.h"
#include "fiscal/nfe/pcnRetEnvEventoNFe.h"
#include "fiscal/nfe/pcnRetInutNFe.h"
#include "platform/ArquivoIni.h"
#include "tests/fiscal_engine/WebServiceApoio.h"
#include "tests/support/ServidorHttpsFalso.h"
#include "tests/support/TempoTeste.h"

#include <chrono>
#include <functional>

namespace {

using Relogio = std::chrono::steady_clock;

// Uses the steady clock, which adjustments to the system time do not affect, so the limits below
// measure elapsed time only.
qint64 MsDesde(Relogio::time_point inicio)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio).count();
}

// Entidades encadeadas: cada uma repete dez vezes a anterior (10^9 "lol"
// expandidos), e o corpo de um documento de cada tipo usa a última.
QString ComDTD(const QString& raiz, const QString& corpo)
{
    // Builds the chain level by level: l1 is ten times &l0; and so on up to l9. The text itself
    // stays under a kilobyte plus the body, yet a reader that expanded &l9; would produce about 3
    // GB. The root name must be the one used in the body, as a DOCTYPE names the document's root
    // element.
    QString dtd = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE ") + raiz + QStringLiteral(" [<!ENTITY l0 \"lol\">");
    for (int i = 1; i <= 9; ++i) {
        dtd += QStringLiteral("<!ENTITY l%1 \"").arg(i);
        for (int j = 0; j < 10; ++j) dtd += QStringLiteral("&l%1;").arg(i - 1);
        dtd += QStringLiteral("\">");
    }
    return dtd + QStringLiteral("]>") + corpo;
}

// Resposta SOAP com o conteúdo dado dentro de nfeResultMsg.
QByteArray SoapCom(const QString& conteudo)
{
    // The content goes in without escaping, which lets the tests place loose text, broken XML or a
    // DTD inside an otherwise normal envelope.
    return (QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                           "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">")
            + conteudo + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>"))
        .toUtf8();
}

// Transporte real que confia na AC do servidor falso.
std::unique_ptr<TDFeSSL> NovoSSLReal(int tempoLimiteMs)
{
    // Goes through the OpenSSL transport over a local connection. The client certificate is turned
    // off, so no key or PIN is needed. The time given is the limit without data; the limit for the
    // whole answer comes out at twice that, as the dripping server test checks.
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl->SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
    ssl->SetUseCertificateHTTP(false);
    ssl->SetTimeOut(tempoLimiteMs);
    return ssl;
}

// Returns the error message, or an empty string on success. The optional answer is written only on
// success, so after a failure the caller's string keeps the value it had.
QString EnviaEnvelope(TDFeSSL& ssl, const QString& url, QString* resposta = nullptr)
{
    QString envelope = QStringLiteral("<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                                      "<soap12:Body><x/></soap12:Body></soap12:Envelope>");
    try {
        const QString r = ssl.Enviar(envelope, url, QStringLiteral("acao"));
        if (resposta) *resposta = r;
    } catch (const EDoxException& e) {
        return e.Mensagem();
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------------------
// XML com DTD

TEST(XmlComDTD, CadaLeitorRecusaAntesDeExpandir)
{
    // Gives the readers one common form, whether they throw, return false or fill in an error
    // text, so a single loop can check them all. An empty result means that the text was accepted,
    // which is the failure being looked for.
    struct Caso {
        const char* leitor;
        QString xml;
        // Lê o texto; devolve a mensagem de falha ("" quando leu) ou, para os
        // leitores que só respondem falso, "falso".
        std::function<QString(const QString&)> ler;
    };
    // Turns the readers that throw into the common form; those that return a bool do the
    // conversion in their own lambda.
    const auto mensagem = [](const std::function<void()>& f) -> QString {
        try {
            f();
        } catch (const EDoxException& e) {
            return e.Mensagem();
        }
        return {};
    };
    // The entity sits in an ordinary text field of each document type, with valid content around
    // it where the reader needs some, so that the DTD is the reason for the refusal.
    const Caso casos[] = {
        {"documento XML", ComDTD("NFe", "<NFe>&l9;</NFe>"),
         [&](const QString& x) { return mensagem([&] { TDoxXmlDocument d; d.LoadFromXml(x); }); }},
        {"NF-e", ComDTD("nfeProc", "<nfeProc><protNFe><infProt><tpAmb>1</tpAmb><xMotivo>&l9;</xMotivo></infProt>"
                                   "</protNFe><NFe><infNFe Id=\"NFe1\" versao=\"4.00\"/></NFe></nfeProc>"),
         [&](const QString& x) {
             TNFe nfe;
             TNFeXmlReader r(&nfe);
             r.Arquivo = x;
             return mensagem([&] { r.LerXml(); });
         }},
        {"status", ComDTD("retConsStatServ", "<retConsStatServ><cStat>107</cStat><xMotivo>&l9;</xMotivo></retConsStatServ>"),
         [](const QString& x) {
             TRetConsStatServ r;
             r.XmlRetorno = x;
             return r.LerXml() ? QString() : QStringLiteral("falso");
         }},
        {"evento", ComDTD("retEnvEvento", "<retEnvEvento><cStat>128</cStat><xMotivo>&l9;</xMotivo></retEnvEvento>"),
         [](const QString& x) {
             TRetEventoNFe r;
             r.XmlRetorno = x;
             return r.LerXml() ? QString() : QStringLiteral("falso");
         }},
        {"inutilização", ComDTD("retInutNFe", "<retInutNFe><infInut><tpAmb>2</tpAmb><xMotivo>&l9;</xMotivo>"
                                               "</infInut></retInutNFe>"),
         [](const QString& x) {
             TRetInutNFe r;
             r.XmlRetorno = x;
             return r.LerXml() ? QString() : QStringLiteral("falso");
         }},
        {"distribuição", ComDTD("retDistDFeInt", "<retDistDFeInt><cStat>138</cStat><xMotivo>&l9;</xMotivo>"
                                                  "</retDistDFeInt>"),
         [](const QString& x) {
             TRetDistDFeInt r(nullptr, QStringLiteral("NFe"));
             r.XmlRetorno = x;
             return r.LerXml() ? QString() : QStringLiteral("falso");
         }},
        {"assinatura e esquema", ComDTD("NFe", "<NFe>&l9;</NFe>"),
         [](const QString& x) {
             TDFeSSL ssl;
             ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
             QString erro;
             // The schema named here does not exist. Since the message expected below is the one
             // about the DTD, the refusal has to come before any attempt to open the schema.
             return ssl.SSLXmlSignClass()->Validar(x, QStringLiteral("nao-usado.xsd"), erro) ? QString() : erro;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.leitor);
        const auto inicio = Relogio::now();
        const QString r = c.ler(c.xml);
        // Refusing takes a moment, while expanding a thousand million repetitions would not fit in
        // a second. The limit therefore catches a reader that refuses only after expanding.
        EXPECT_LT(MsDesde(inicio), 1000);
        // Readers that answer just false carry no text to compare; the others must give the common
        // DTD message, not some other parsing error.
        if (r != QLatin1String("falso")) {
            EXPECT_TRUE(r.contains(MensagemXmlComDTD())) << r.toStdString();
        }
        EXPECT_FALSE(r.isEmpty());
    }

    // Sem DTD o mesmo texto segue lido normalmente.
    TDoxXmlDocument d;
    // A declaration and a comment before the root must not be confused with a DOCTYPE, so the
    // refusal cannot rest on anything unusual coming before the root element.
    d.LoadFromXml(QStringLiteral("<?xml version=\"1.0\"?><!-- comentário --><NFe>ok</NFe>"));
    EXPECT_EQ(d.Root()->Content(), QStringLiteral("ok"));
}

// ---------------------------------------------------------------------------
// Transporte HTTPS

TEST(TransporteHttpsRobusto, EnderecoHttpRecusadoSemEnviar)
{
    auto ssl = NovoSSLReal(2000);
    // The scheme is compared without regard to case, and what is accepted is HTTPS alone: ftp is
    // refused in the same way as http.
    for (const char* url : {"http://127.0.0.1:9/ws", "HTTP://sefaz.teste/ws", "ftp://sefaz.teste/ws"}) {
        SCOPED_TRACE(url);
        const QString erro = EnviaEnvelope(*ssl, QString::fromLatin1(url));
        EXPECT_TRUE(erro.contains(QStringLiteral("só HTTPS é aceito"))) << erro.toStdString();
        // Zero means that no HTTP status was received, which fits a refusal made before
        // connecting.
        EXPECT_EQ(ssl->HTTPResultCode(), 0);
    }
}

TEST(TransporteHttpsRobusto, ServidorQueGotejaTerminaNoPrazoTotal)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    TRespostaHttps gota;
    gota.Corpo = QByteArray(400, 'a'); // 400 bytes, um a cada 50 ms: 20 s
    const int f = FatorTempoTeste();
    // The pause grows with the same factor as the limits, so on a slow machine the proportions
    // between them stay the same.
    gota.GotejarMs = 50 * f;
    sefaz.Responde(gota);
    // With f = 1, a byte every 50 ms never leaves the line silent for 2000 ms, so the limit
    // without data does not normally trigger. What ends the call is the total limit of 4000 ms,
    // when about 80 of the 400 bytes have been sent.
    auto ssl = NovoSSLReal(2000 * f); // folga para o aperto de mão TLS numa máquina carregada
    const auto inicio = Relogio::now();
    const QString erro = EnviaEnvelope(*ssl, sefaz.Url(QStringLiteral("/ws")));
    const qint64 ms = MsDesde(inicio);
    // Going past 2000 ms shows that arriving bytes do extend the wait; the upper bound shows that
    // they cannot do so without end.
    EXPECT_GE(ms, 3000 * f);
    EXPECT_LT(ms, 15000 * f); // o gotejamento inteiro levaria 20 s
    EXPECT_EQ(ssl->InternalErrorCode(), TDFeHttpOpenSSL::CodigoTempoEsgotado);
    // Num sistema muito carregado a pausa entre dois bytes pode passar do
    // tempo sem dados; o que importa é a chamada acabar bem antes do fim do
    // gotejamento.
    EXPECT_TRUE(erro.contains(QStringLiteral("Resposta incompleta em %1 ms").arg(4000 * f))
                || erro.contains(QStringLiteral("Nenhum dado em %1 ms").arg(2000 * f)))
        << erro.toStdString();
}

TEST(TransporteHttpsRobusto, RespostaGrandeDemaisInterrompida)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    TRespostaHttps enorme;
    // At 100 MB the answer is five times the limit. With no length announced, the transport cannot
    // refuse it from the headers and has to count the bytes as they arrive.
    enorme.BytesGerados = qint64(100) * 1024 * 1024; // sem Content-Length
    sefaz.Responde(enorme);
    auto ssl = NovoSSLReal(10000);
    QString resposta;
    const QString erro = EnviaEnvelope(*ssl, sefaz.Url(QStringLiteral("/ws")), &resposta);
    EXPECT_TRUE(erro.contains(QStringLiteral("Resposta do servidor maior que o limite de 20 MB"))) << erro.toStdString();
    EXPECT_LT(erro.size(), 500); // nada da resposta na mensagem
    EXPECT_TRUE(resposta.isEmpty());
    // The part received before the cut is discarded as well, so nobody can take a truncated answer
    // for a complete one.
    EXPECT_TRUE(ssl->SSLHttpClass()->DataResp.isEmpty());
}

TEST(TransporteHttpsRobusto, FalhaSoapComStatusDeErroMostraOMotivo)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    struct Caso {
        const char* nome;
        QByteArray corpo;
        QString esperado;
    };
    // Each case is compared as a whole message. SOAP 1.2 carries the reason in Reason/Text and
    // SOAP 1.1 in faultstring, and both must be found whatever prefix is used. Entities are
    // decoded, so ---&gt; is shown as --->. A body that is not a fault adds nothing to the general
    // message, and its content is not quoted.
    const Caso casos[] = {
        {"SOAP 1.2",
         "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
         "<soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt\">"
         "Server was unable to process request. ---&gt; Certificado inválido</soap:Text></soap:Reason>"
         "</soap:Fault></soap:Body></soap:Envelope>",
         QStringLiteral("Retorno diferente de 200-202\r\nHTTP 500 - Falha SOAP: Server was unable to process request. "
                        "---> Certificado inválido")},
        {"SOAP 1.1",
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>s:Client"
         "</faultcode><faultstring>Versao do leiaute invalida</faultstring></s:Fault></s:Body></s:Envelope>",
         QStringLiteral("Retorno diferente de 200-202\r\nHTTP 500 - Falha SOAP: Versao do leiaute invalida")},
        {"sem falha SOAP", "<html>erro interno</html>", QStringLiteral("Retorno diferente de 200-202")},
    };
    // One component serves all the cases, so the message of one call must not carry over to the
    // next.
    auto ssl = NovoSSLReal(5000);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TRespostaHttps r;
        r.Status = 500;
        r.Corpo = c.corpo;
        sefaz.Responde(r);
        EXPECT_EQ(EnviaEnvelope(*ssl, sefaz.Url(QStringLiteral("/ws"))), c.esperado);
        // The status remains available even though the call ended in an exception.
        EXPECT_EQ(ssl->HTTPResultCode(), 500);
    }
}

// ---------------------------------------------------------------------------
// Base dos web services

TEST_F(WebServiceTeste, RetornoIlegivelDizQueARespostaEInvalida)
{
    // Only the start of the message is fixed, because after it may come the parser's own
    // explanation, whose wording is not under the engine's control.
    struct Caso {
        const char* nome;
        QByteArray soap;
        QString inicio; // começo da mensagem
    };
    // In the second case retConsStatServ is left open, which breaks the envelope around it too. In
    // the third the DTD is in the middle of the envelope and not at its start, and it must still
    // be recognised.
    const Caso casos[] = {
        {"texto solto", SoapCom(QStringLiteral("Servico indisponivel")),
         QStringLiteral("Retorno da SEFAZ inválido: a resposta não é um XML.")},
        {"XML quebrado", SoapCom(QStringLiteral("<retConsStatServ><cStat>107</cStat>")),
         QStringLiteral("Retorno da SEFAZ inválido: ")},
        {"com DTD", SoapCom(QStringLiteral("<!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>")),
         QStringLiteral("Retorno da SEFAZ inválido: ") + MensagemXmlComDTD()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Scripts a single answer with status 200, so the failure can come only from the content
        // and not from the transport.
        Transporte().Roteiro = {{200, c.soap, 0, {}}};
        TNFeStatusServico status(nfe.get());
        const QString erro = Falha([&] { status.Executar(); });
        EXPECT_TRUE(erro.startsWith(c.inicio)) << erro.toStdString();
        // The 107 inside the broken answer must not leak into the result: cStat stays at zero, so
        // a caller cannot read an unreadable reply as a success.
        EXPECT_EQ(status.cStat, 0);
        // The log entry is the same message with the prefix, so what the user sees can be found in
        // the log.
        EXPECT_TRUE(Log.contains(QStringLiteral("ERRO: ") + erro));
    }
}

TEST_F(WebServiceTeste, RespostaEnormeNaoVaiInteiraParaAMensagem)
{
    // The body has 5 * 1024 * 1024 letters plus 13 characters of tags, 5242893 in all, and this is
    // the total that the end of the message has to state.
    const QByteArray pagina = "<html>" + QByteArray(5 * 1024 * 1024, 'z') + "</html>";
    Transporte().Roteiro = {{200, pagina, 0, {}}};
    TNFeStatusServico status(nfe.get());
    const QString erro = Falha([&] { status.Executar(); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao obter resposta do webservice.\r\n<html>zzz")));
    // The message keeps the beginning of the page for diagnosis and cuts the rest, leaving room
    // for the text around it.
    EXPECT_LT(erro.size(), 1200);
    EXPECT_TRUE(erro.endsWith(QStringLiteral("(%1 caracteres ao todo)").arg(pagina.size()))) << erro.right(80).toStdString();
    // The log is bound by the same rule, so one bad answer cannot fill it with megabytes.
    for (const QString& linha : Log) EXPECT_LT(linha.size(), 2000);
}

// ---------------------------------------------------------------------------
// Configurações: AC extra e tabela de serviços parcial

TEST_F(WebServiceTeste, ACExtraPelasConfiguracoesEPeloIni)
{
    TConfiguracoesNFe& c = nfe->Configuracoes();
    // Setting the value in the configuration must reach the SSL component at once, with no
    // separate step to apply it.
    c.WebServices().SetArquivoCA(QStringLiteral("/etc/ac-da-empresa.pem"));
    EXPECT_EQ(nfe->SSL().ArquivoCA(), QStringLiteral("/etc/ac-da-empresa.pem"));

    TArquivoIni ini;
    c.GravarIni(ini);
    EXPECT_TRUE(ini.Texto().contains(QStringLiteral("ArquivoCA=/etc/ac-da-empresa.pem")));

    TDoxNFe outro;
    // A new component that only reads the INI must end up with the file in its SSL part as well,
    // not just in the configuration.
    outro.Configuracoes().LerIni(ini);
    EXPECT_EQ(outro.Configuracoes().WebServices().ArquivoCA(), QStringLiteral("/etc/ac-da-empresa.pem"));
    EXPECT_EQ(outro.SSL().ArquivoCA(), QStringLiteral("/etc/ac-da-empresa.pem"));
}

TEST_F(WebServiceTeste, IniDeServicosTrocaSoOQueTraz)
{
    TDoxNFe dfe;
    TConfiguracoesNFe& c = dfe.Configuracoes();
    c.Arquivos().SetPathSchemas(::PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30/"));
    // Embutida pura: o endereço de SP.
    c.Arquivos().SetIniServicos(pasta.Arquivo(QStringLiteral("nao-existe.ini")));
    // Changing the path of the file is not enough: LoadParams and LerParamsIni have to run again
    // before the addresses reflect it. The same sequence follows each change below.
    c.WebServices().LoadParams();
    dfe.LerParamsIni(false);
    const QString spOriginal = dfe.LerURLDeParams(QStringLiteral("NFe"), QStringLiteral("SP"),
                                                  TDoxTipoAmbiente::taHomologacao, QStringLiteral("NfeStatusServico"), 4);
    const QString baOriginal = dfe.LerURLDeParams(QStringLiteral("NFe"), QStringLiteral("BA"),
                                                  TDoxTipoAmbiente::taHomologacao, QStringLiteral("NfeStatusServico"), 4);
    // Guards the comparisons that follow: if the built-in table gave an empty address, finding it
    // unchanged later would prove nothing.
    ASSERT_FALSE(spOriginal.isEmpty());
    ASSERT_FALSE(baOriginal.isEmpty());

    // Um arquivo que troca só o status de SP e cria uma seção nova.
    pasta.Grava(QStringLiteral("parcial.ini"), "[NFe_SP_H]\nNfeStatusServico_4.00=https://proxy.empresa/sp-status\n"
                                               "[NFe_XX_H]\nNfeStatusServico_4.00=https://xx.teste/ws\n");
    c.Arquivos().SetIniServicos(pasta.Arquivo(QStringLiteral("parcial.ini")));
    c.WebServices().LoadParams();
    dfe.LerParamsIni(false);
    // Fixes the model, the environment and the version, which together with the state form the
    // lookup: SP leads to the section NFe_SP_H, and version 4 to a key ending in _4.00.
    auto url = [&](const char* uf, const char* servico) {
        return dfe.LerURLDeParams(QStringLiteral("NFe"), QString::fromLatin1(uf), TDoxTipoAmbiente::taHomologacao,
                                  QString::fromLatin1(servico), 4);
    };
    EXPECT_EQ(url("SP", "NfeStatusServico"), QStringLiteral("https://proxy.empresa/sp-status"));
    // BA is not in the file, so its address must be exactly the one read before.
    EXPECT_EQ(url("BA", "NfeStatusServico"), baOriginal);
    EXPECT_FALSE(url("SP", "NFeAutorizacao").isEmpty()); // o resto de SP continua da tabela
    // A section unknown to the built-in table is accepted, so the file can add entries as well as
    // replace them.
    EXPECT_EQ(url("XX", "NfeStatusServico"), QStringLiteral("https://xx.teste/ws"));
}

// Um estado que o arquivo manda para outra autorizadora ("Usar") vai para lá
// em todos os serviços, mesmo tendo endereços próprios na tabela embutida; os
// endereços de consulta do estado continuam os dele.
TEST_F(WebServiceTeste, IniDeServicosComUsarRedirecionaOEstado)
{
    TDoxNFe dfe;
    TConfiguracoesNFe& c = dfe.Configuracoes();
    c.Arquivos().SetPathSchemas(::PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30/"));
    c.Arquivos().SetIniServicos(pasta.Arquivo(QStringLiteral("nao-existe.ini")));
    c.WebServices().LoadParams();
    dfe.LerParamsIni(false);
    const auto H = TDoxTipoAmbiente::taHomologacao;
    // The version is a parameter because the QR code address is looked up with 2, while the
    // services use 4.
    auto url = [&](const char* modelo, const char* uf, const char* servico, double versao = 4) {
        return dfe.LerURLDeParams(QString::fromLatin1(modelo), QString::fromLatin1(uf), H, QString::fromLatin1(servico),
                                  versao);
    };
    // These addresses are read while only the built-in table is loaded, so they serve as the
    // reference after the file is applied.
    const QString qrSP = url("NFCe", "SP", "URL-QRCode", 2);
    const QString svrsStatus = url("NFCe", "SVRS", "NfeStatusServico");
    const QString svrsAutorizacao = url("NFCe", "SVRS", "NFeAutorizacao");
    // SP and SVRS must start with different addresses; if they were equal, the checks after the
    // change would pass even without any redirection.
    ASSERT_NE(url("NFCe", "SP", "NfeStatusServico"), svrsStatus);
    ASSERT_FALSE(qrSP.isEmpty());

    // Covers two kinds of destination: SVRS, which comes from the built-in table, and XX, which
    // exists only in this same file and offers a single service.
    pasta.Grava(QStringLiteral("usar.ini"), "[NFCe_SP_H]\nUsar=NFCe_SVRS_H\n"
                                            "[NFe_SP_H]\nUsar=NFe_XX_H\n"
                                            "[NFe_XX_H]\nNfeStatusServico_4.00=https://xx.teste/status\n");
    c.Arquivos().SetIniServicos(pasta.Arquivo(QStringLiteral("usar.ini")));
    c.WebServices().LoadParams();
    dfe.LerParamsIni(false);
    // The redirected state gives the same answers as SVRS for both services, although the file
    // names neither of them.
    EXPECT_EQ(url("NFCe", "SP", "NfeStatusServico"), svrsStatus);
    EXPECT_EQ(url("NFCe", "SP", "NFeAutorizacao"), svrsAutorizacao);
    // The QR code address belongs to the state's consultation pages and not to the authoriser, so
    // the redirection must leave it as it was.
    EXPECT_EQ(url("NFCe", "SP", "URL-QRCode", 2), qrSP);
    EXPECT_EQ(url("NFe", "SP", "NfeStatusServico"), QStringLiteral("https://xx.teste/status"));
    // O destino não tem o serviço: erro, nunca o endereço antigo do estado.
    EXPECT_THROW(url("NFe", "SP", "NFeAutorizacao"), EDoxDFeException);
}
