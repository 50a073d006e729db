// Autorização de NFC-e (síncrona) e de lote de NF-e (assíncrono, com a
// consulta do recibo), e a consulta da situação pela chave, contra uma
// autorizadora falsa em 127.0.0.1 com respostas roteirizadas.
#include "tests/fiscal_nfe/NFeComponenteApoio.h"
#include "tests/support/ServidorHttpsFalso.h"

#include <QFile>
#include <QRegularExpression>

namespace autorizacao_n_fe_test {

using namespace ApoioComponenteNFe;

namespace {

// The fake server files its scripted replies under these paths, and the receipt test also compares
// them with the Rota of the recorded requests. The service table that Preparar installs has to
// lead to the same paths, or a scripted reply is not found.
const QByteArray RotaAutorizacao = QByteArrayLiteral("/ws/NFeAutorizacao4.asmx");
const QByteArray RotaRetorno = QByteArrayLiteral("/ws/NFeRetAutorizacao4.asmx");
const QByteArray RotaConsulta = QByteArrayLiteral("/ws/NFeConsultaProtocolo4.asmx");

// Wraps a reply body in a SOAP 1.2 envelope and encodes it as UTF-8. The nfeResultMsg namespace is
// the one of NFeAutorizacao4 even when the body answers a receipt or key query, so these tests do
// not check a per-service namespace in the reply.
TRespostaHttps Soap(const QString& corpo)
{
    TRespostaHttps r;
    r.Corpo = (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
                              "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">")
                  + corpo + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>"))
                  .toUtf8();
    return r;
}

// Builds the protocol of one note. The texts are pasted in without escaping, so callers must pass
// content that is already valid inside XML.
QString ProtNFe(const QString& chave, int cStat, const QString& motivo, const QString& digVal,
    const QString& nProt = QStringLiteral("135250000000001"))
{
    // The nProt element goes out only with cStat 100: a call with 302 or 539 drops the nProt
    // argument, default included. The digVal element is written in every case, so an empty digest
    // yields an empty element and not a missing one.
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>")
        + chave + QStringLiteral("</chNFe><dhRecbto>2025-07-01T09:31:00-03:00</dhRecbto>")
        + (cStat == 100 ? QStringLiteral("<nProt>") + nProt + QStringLiteral("</nProt>") : QString())
        + QStringLiteral("<digVal>") + digVal + QStringLiteral("</digVal><cStat>") + QString::number(cStat)
        + QStringLiteral("</cStat><xMotivo>") + motivo + QStringLiteral("</xMotivo></infProt></protNFe>");
}

// Synchronous reply with two levels of status: cStat here is the one of the batch (104 by
// default), while the result of the note sits inside protNFe. The tests expect the component to
// expose the inner one, such as 100 or 539.
QString RetEnviSincrono(const QString& protNFe, int cStat = 104)
{
    // The arg call binds to the literal before the concatenation, so a percent sign inside protNFe
    // would not be taken for a placeholder.
    return QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>Lote processado</xMotivo>"
                          "<cUF>35</cUF><dhRecbto>2025-07-01T09:31:00-03:00</dhRecbto>")
               .arg(cStat)
        + protNFe + QStringLiteral("</retEnviNFe>");
}

// Asynchronous reply: status 103 with a receipt number and no protocol, which forces the component
// to go on to the receipt query to learn the result of the notes.
QString RetEnviRecibo(const QString& nRec)
{
    return QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>103</cStat><xMotivo>Lote recebido com sucesso"
                          "</xMotivo><cUF>35</cUF><dhRecbto>2025-07-01T09:31:00-03:00</dhRecbto><infRec><nRec>")
        + nRec + QStringLiteral("</nRec><tMed>1</tMed></infRec></retEnviNFe>");
}

// Reply to the receipt query. With 105 the batch is still being processed and protocolos stays
// empty; any other code gets the text of a processed batch. The nRec is fixed at 351000000000001,
// so a test should hand that same number to RetEnviRecibo.
QString RetConsReci(int cStat, const QString& protocolos = QString())
{
    return QStringLiteral("<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><nRec>351000000000001</nRec><cStat>%1</cStat>"
                          "<xMotivo>%2</xMotivo><cUF>35</cUF><dhRecbto>2025-07-01T09:31:00-03:00</dhRecbto>")
               .arg(cStat)
               .arg(cStat == 105 ? QStringLiteral("Lote em processamento") : QStringLiteral("Lote processado"))
        + protocolos + QStringLiteral("</retConsReciNFe>");
}

// Fixture that joins the component of the base class to a fake authorizer. GoogleTest builds a new
// object for each test, so scripted replies and request counts start from zero. Preparar is called
// by the test and not by SetUp, because the test first asserts sefaz.Ok() and stops there if the
// server did not start.
class AutorizacaoTeste : public ComponenteNFeTeste {
protected:
    void Preparar(const TServidorHttpsFalso& sefaz)
    {
        TConfiguracoesNFe& c = nfe->Configuracoes();
        // The table with the fake server's address is set before LerParamsIni, which makes the
        // component take up the services from it. In the opposite order the component would go on
        // with what it had read before.
        c.WebServices().SetParams(Tabela(sefaz.Endereco()));
        nfe->LerParamsIni(false);
        // The HTTP library is set both in the configuration and on the live SSL object, so the two
        // agree when the request is made. The CA file is the one supplied by the fake server,
        // which lets the client check the certificate presented on the local address.
        c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        nfe->SSL().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        nfe->SSL().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        c.WebServices().SetTimeOut(5000);
        // With both waits at zero, the tests that query a receipt three times do not pause between
        // one query and the next.
        c.WebServices().SetAguardarConsultaRet(0);
        c.WebServices().SetIntervaloTentativas(0);
    }

    // Lote de NF-e modelo 55 com as notas dadas (números diferentes).
    void UsarNFe(std::initializer_list<int> numeros)
    {
        // The model is switched before the notes are added, so the batch is handled as NF-e, with
        // its limit of 50 notes and the receipt route, and not as NFC-e, which is limited to one
        // note.
        nfe->Configuracoes().Geral().SetModeloDF(TpcnModeloDF::moNFe);
        for (int n : numeros) {
            NotaFiscal& nota = nfe->NotasFiscais().Add();
            ApoioNFeXml::MontarNFe(nota.NFe());
            // MontarNFe fills each note with the same sample data, so the number is what tells
            // them apart. It is part of the access key: 123 and 124 give two keys, and each
            // protocol can find its own note.
            nota.NFe().Ide.nNF = n;
            // The environment of the note must equal the one in the configuration.
            // LoteZipadoEAmbienteDiferente shows the error raised when they differ.
            nota.NFe().Ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
        }
    }

    // Being a member of the derived class, the server is destroyed before the members of the base
    // fixture.
    TServidorHttpsFalso sefaz;
};

} // namespace

// Uses the base fixture, since both failures must come up before any connection and no server is
// needed.
TEST_F(ComponenteNFeTeste, LimitesDoLoteAntesDeAssinar)
{
    EXPECT_EQ(Falha([&] { nfe->Enviar(QStringLiteral("1")); }), QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
    // The message already begins with "ERRO: " and the log puts its own prefix in front, which is
    // why it appears twice.
    EXPECT_EQ(Log.last(), QStringLiteral("ERRO: ERRO: Nenhuma NF-e adicionada ao Lote"));
    // These 51 notes are one above the limit and are left unfilled. If signing or validation ran
    // before the count, a different error would come out.
    for (int i = 0; i < 51; ++i) nfe->NotasFiscais().Add();
    EXPECT_EQ(Falha([&] { nfe->Enviar(QStringLiteral("1")); }),
        QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51"));
    // Nada foi assinado.
    EXPECT_TRUE(nfe->NotasFiscais().Items(0).XMLAssinadoAtual().isEmpty());
}

TEST_F(AutorizacaoTeste, NFCeSincronaAutorizadaViraNfeProcGravado)
{
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    Preparar(sefaz);
    NotaFiscal& nota = NotaNFCe();
    nota.Assinar();  // para saber o digest que a autorizadora devolve
    const QString chave = nota.NumID();
    const QString digest = nota.NFe().signature.DigestValue;
    // The reply is built with the digest taken before Enviar. That works because the content of
    // the note does not change in between, so signing it again yields the same digest.
    sefaz.Responde(RotaAutorizacao, Soap(RetEnviSincrono(ProtNFe(chave, 100, QStringLiteral("Autorizado o uso da NF-e"), digest))));

    // Síncrono mesmo sem pedir: NFC-e vai sempre com indSinc 1.
    EXPECT_TRUE(nfe->Enviar(QStringLiteral("42"), false, false));

    ASSERT_EQ(sefaz.QuantidadeRequisicoes(), 1);
    const QString pedido = QString::fromUtf8(sefaz.UltimaRequisicao().Corpo);
    // Matching this whole stretch also fixes the order of the elements and proves that the note
    // follows indSinc directly, with no XML declaration in the middle of the batch.
    EXPECT_TRUE(pedido.contains(QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                               "<idLote>42</idLote><indSinc>1</indSinc><NFe xmlns")))
        << pedido.toStdString();
    // The quotes are part of the header value, and the header name is looked up in lower case.
    EXPECT_EQ(sefaz.UltimaRequisicao().Cabecalhos.value("soapaction"),
        QByteArrayLiteral("\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote\""));

    TNFeRecepcao& envio = nfe->WebServices().NFeRecepcao();
    // This is the status of the note's protocol; the batch status in the same reply was 104.
    EXPECT_EQ(envio.cStat, 100);
    EXPECT_EQ(envio.Protocolo, QStringLiteral("135250000000001"));
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(nota.NFe().procNFe.nProt, QStringLiteral("135250000000001"));
    EXPECT_TRUE(nota.XMLAtual().contains(QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe xmlns")));
    EXPECT_TRUE(nota.XMLAtual().contains(QStringLiteral("</NFe><protNFe")));
    // After authorization the signed text is replaced too, so both accessors return the nfeProc
    // and not the bare NFe.
    EXPECT_EQ(nota.XMLAssinadoAtual(), nota.XMLAtual());

    // O nfeProc gravado com o nome da chave é o que os esquemas aceitam.
    QFile f(nota.CalcularNomeArquivoCompleto());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The trim allows for a line break at the end of the file; the rest must match the text in
    // memory exactly.
    const QString gravado = QString::fromUtf8(f.readAll()).trimmed();
    EXPECT_EQ(gravado, nota.XMLAtual());
    QString erro;
    EXPECT_TRUE(nfe->SSL().Validar(gravado, nfe->Configuracoes().Arquivos().PathSchemas() + QStringLiteral("procNFe_v4.00.xsd"), erro))
        << erro.toStdString();
    // A assinatura continua valendo dentro do nfeProc.
    const QString xs = Xmlsec(pasta, gravado, QStringLiteral("infNFe"));
    // The value "pular" means the external check was skipped, and then nothing is asserted.
    // Otherwise an empty result is a valid signature, and any other text is printed as the reason
    // of the failure.
    if (xs != QLatin1String("pular")) { EXPECT_EQ(xs, QString()) << xs.toStdString(); }
}

TEST_F(AutorizacaoTeste, EnviarAssinadasMandaOTextoJaAssinado)
{
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    Preparar(sefaz);
    NotaFiscal& nota = NotaNFCe();
    nota.Assinar();
    ASSERT_TRUE(nota.Validar());
    const QString assinado = nota.XMLAssinadoAtual();
    // Kept before the note is changed. Finding this same value in the request proves that
    // EnviarAssinadas did not sign the note again with the new infCpl.
    const QString assinatura = nota.NFe().signature.SignatureValue;
    sefaz.Responde(RotaAutorizacao, Soap(RetEnviSincrono(ProtNFe(nota.NumID(), 100, QStringLiteral("Autorizado o uso da NF-e"),
                                                                 nota.NFe().signature.DigestValue))));
    // Mudança depois de assinar não entra: vai o texto assinado guardado.
    nota.NFe().InfAdic.infCpl = QStringLiteral("MUDOU DEPOIS");

    EXPECT_TRUE(nfe->EnviarAssinadas(QStringLiteral("43"), true));
    ASSERT_EQ(sefaz.QuantidadeRequisicoes(), 1);
    const QString pedido = QString::fromUtf8(sefaz.UltimaRequisicao().Corpo);
    EXPECT_TRUE(pedido.contains(QStringLiteral("<idLote>43</idLote><indSinc>1</indSinc><NFe xmlns"))) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains(QStringLiteral("<SignatureValue>") + assinatura));
    EXPECT_FALSE(pedido.contains(QStringLiteral("MUDOU DEPOIS")));
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(nfe->WebServices().NFeRecepcao().cStat, 100);
    EXPECT_FALSE(assinado.isEmpty());
}

TEST_F(AutorizacaoTeste, EnviarAssinadasAssinaANotaQueAindaNaoFoi)
{
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    Preparar(sefaz);
    NotaFiscal& nota = NotaNFCe();
    // Sem assinatura: é assinada e validada antes de ir.
    sefaz.RespondeCom(RotaAutorizacao, [&nota](const TRequisicaoHttps&) {
        return Soap(RetEnviSincrono(ProtNFe(nota.NumID(), 100, QStringLiteral("Autorizado o uso da NF-e"),
                                            nota.NFe().signature.DigestValue)));
    });
    EXPECT_TRUE(nfe->EnviarAssinadas(QStringLiteral("44"), true));
    ASSERT_EQ(sefaz.QuantidadeRequisicoes(), 1);
    EXPECT_FALSE(nota.NFe().signature.SignatureValue.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(sefaz.UltimaRequisicao().Corpo)
                    .contains(QStringLiteral("<SignatureValue>") + nota.NFe().signature.SignatureValue));
    EXPECT_TRUE(nota.Confirmada());

    // Sem nota nenhuma: o mesmo erro de Enviar, nada enviado.
    nfe->NotasFiscais().Clear();
    EXPECT_EQ(Falha([&] { nfe->EnviarAssinadas(QStringLiteral("45")); }), QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 1);
}

TEST_F(AutorizacaoTeste, NFCeRejeitadaDeixaANotaComoEstavaEFalso)
{
    ASSERT_TRUE(sefaz.Ok());
    Preparar(sefaz);
    NotaFiscal& nota = NotaNFCe();
    nota.Assinar();
    const QString antes = nota.XMLAtual();
    // The digest "x" does not match the note, yet the expected error is the rejection text: for a
    // refused note the reason given by the authorizer prevails over the digest check.
    sefaz.Responde(RotaAutorizacao, Soap(RetEnviSincrono(ProtNFe(nota.NumID(), 539,
        QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso"), QStringLiteral("x")))));

    // Sem tratamento: a falha chega ao chamador com o motivo.
    EXPECT_EQ(Falha([&] { nfe->Enviar(QStringLiteral("1")); }),
        QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso"));

    // Com o log tratando a falha, a resposta é falso (nunca sucesso).
    TratarLog = true;
    EXPECT_FALSE(nfe->Enviar(QStringLiteral("2")));
    TNFeRecepcao& envio = nfe->WebServices().NFeRecepcao();
    EXPECT_EQ(envio.cStat, 539);
    EXPECT_EQ(envio.Mensagem, QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso"));
    EXPECT_EQ(nota.XMLAtual(), antes);
    // Zero shows that the protocol was not copied into the note, so the rejection leaves no trace
    // that could pass for an authorization.
    EXPECT_EQ(nota.NFe().procNFe.cStat, 0);
    EXPECT_FALSE(nota.Confirmada());
    // Sem consulta de recibo numa resposta síncrona.
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 2);
}

TEST_F(AutorizacaoTeste, DigestDiferenteNaoLevaOProtocolo)
{
    ASSERT_TRUE(sefaz.Ok());
    Preparar(sefaz);
    NotaFiscal& nota = NotaNFCe();
    nota.Assinar();
    // Um digest que contém o da nota, com bytes a mais, também não confere.
    const QString digest = nota.NFe().signature.DigestValue;
    // The first value is unrelated to the note; the second contains the right digest after "xx"
    // and would pass a comparison that merely searched for it. Both replies say 100, so the digest
    // alone causes the refusal. The same note serves both rounds, which also requires the first
    // failure to leave it unchanged.
    for (const QString& outro : {QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA="), QStringLiteral("xx") + digest}) {
        sefaz.Responde(RotaAutorizacao,
            Soap(RetEnviSincrono(ProtNFe(nota.NumID(), 100, QStringLiteral("Autorizado o uso da NF-e"), outro))));
        EXPECT_EQ(Falha([&] { nfe->Enviar(QStringLiteral("1")); }),
            QStringLiteral("DigestValue do documento ") + nota.NumID() + QStringLiteral(" não confere."));
        EXPECT_EQ(nota.NFe().procNFe.cStat, 0);
        EXPECT_FALSE(nota.XMLAtual().contains(QStringLiteral("nfeProc")));
    }
}

TEST_F(AutorizacaoTeste, LoteAssincronoConsultaORecidoAteProcessar)
{
    ASSERT_TRUE(sefaz.Ok());
    Preparar(sefaz);
    UsarNFe({123, 124});
    // Signing ahead of Enviar makes the keys and digests available for the scripted protocols.
    nfe->NotasFiscais().Assinar();
    NotaFiscal& a = nfe->NotasFiscais().Items(0);
    const NotaFiscal& b = nfe->NotasFiscais().Items(1);
    // One note is authorized and the other denied in the same batch. The denied one has no nProt,
    // because its code is not 100, and an empty digest.
    const QString protocolos =
        ProtNFe(a.NumID(), 100, QStringLiteral("Autorizado o uso da NF-e"), a.NFe().signature.DigestValue)
        + ProtNFe(b.NumID(), 302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário"), QString());
    sefaz.Responde(RotaAutorizacao, Soap(RetEnviRecibo(QStringLiteral("351000000000001"))));
    // The answers are consumed in order: 105, 105 and then 104 with the protocols, so the
    // component must query three times before it gets a result.
    sefaz.RespondeEmSequencia(
        RotaRetorno, {Soap(RetConsReci(105)), Soap(RetConsReci(105)), Soap(RetConsReci(104, protocolos))});

    // The result is true although note 124 was denied; the denial is reported through Mensagem and
    // the status of that note.
    EXPECT_TRUE(nfe->Enviar(QStringLiteral("7"), false, false));

    TNFeRetRecepcao& ret = nfe->WebServices().NFeRetRecepcao();
    EXPECT_EQ(ret.Consultas(), 3);
    int consultas = 0;
    // Counts the queries on the server's side, to confirm the component's own counter. The
    // authorization request is in the same list and is skipped by its route.
    for (const TRequisicaoHttps& r : sefaz.Requisicoes()) {
        if (r.Rota != RotaRetorno) continue;
        ++consultas;
        EXPECT_TRUE(QString::fromUtf8(r.Corpo).contains(QStringLiteral("<nRec>351000000000001</nRec>")));
    }
    EXPECT_EQ(consultas, 3);
    const QString envio = QString::fromUtf8(sefaz.Requisicoes().first().Corpo);
    EXPECT_TRUE(envio.contains(QStringLiteral("<idLote>7</idLote><indSinc>0</indSinc>"))) << envio.toStdString();

    EXPECT_TRUE(a.Confirmada());
    EXPECT_TRUE(a.XMLAtual().contains(QStringLiteral("<nfeProc")));
    EXPECT_EQ(b.cStat(), 302);
    EXPECT_FALSE(b.XMLAtual().contains(QStringLiteral("<nfeProc")));
    // Each unconfirmed note takes one line in the form number->status-reason, closed by a line
    // break. Note 123 was authorized and is not listed.
    EXPECT_EQ(ret.Mensagem, QStringLiteral("Nota(s) não confirmadas:\n124->302-Uso Denegado: Irregularidade fiscal do destinatário\n"));
    EXPECT_EQ(ret.Protocolo, QStringLiteral("135250000000001"));
    // The final status and protocol come from the authorized note, not from the 104 of the batch
    // or the 302 of the other note.
    EXPECT_EQ(ret.cStat, 100);
    EXPECT_TRUE(QFile::exists(a.CalcularNomeArquivoCompleto()));
}

TEST_F(AutorizacaoTeste, RetornoDesisteDepoisDasTentativas)
{
    ASSERT_TRUE(sefaz.Ok());
    Preparar(sefaz);
    nfe->Configuracoes().WebServices().SetTentativas(2);
    UsarNFe({123});
    sefaz.Responde(RotaAutorizacao, Soap(RetEnviRecibo(QStringLiteral("351000000000001"))));
    sefaz.Responde(RotaRetorno, Soap(RetConsReci(105)));
    TratarLog = true;
    EXPECT_FALSE(nfe->Enviar(QStringLiteral("8"), false, false));
    // The value 2 leads to three queries, one more than the number configured. The server answers
    // 105 to them all, so the limit is what ends the loop.
    EXPECT_EQ(nfe->WebServices().NFeRetRecepcao().Consultas(), 3);
    EXPECT_FALSE(nfe->NotasFiscais().Items(0).Confirmada());
}

TEST_F(AutorizacaoTeste, LoteZipadoEAmbienteDiferente)
{
    ASSERT_TRUE(sefaz.Ok());
    Preparar(sefaz);
    UsarNFe({123});
    sefaz.Responde(RotaAutorizacao, Soap(RetEnviRecibo(QStringLiteral("351000000000001"))));
    // The condition is evaluated first, so XMLAssinado() has already run when NumID() is read for
    // the protocol. The digest is left empty and the send still returns true, unlike a digest that
    // is filled in and different.
    sefaz.Responde(RotaRetorno, Soap(RetConsReci(104, ProtNFe(nfe->NotasFiscais().Items(0).XMLAssinado().isEmpty()
                                                               ? QString()
                                                               : nfe->NotasFiscais().Items(0).NumID(),
        100, QStringLiteral("Autorizado o uso da NF-e"), QString()))));
    EXPECT_TRUE(nfe->Enviar(QStringLiteral("9"), false, false, true));
    const TRequisicaoHttps env = sefaz.Requisicoes().first();
    const QString corpo = QString::fromUtf8(env.Corpo);
    EXPECT_TRUE(corpo.contains(QStringLiteral("<nfeDadosMsgZip"))) << corpo.toStdString();
    EXPECT_TRUE(env.Cabecalhos.value("soapaction").endsWith("nfeAutorizacaoLoteZIP\""));
    // The extracted stretch may begin at an earlier tag, so the part after the last '>' is taken.
    // For example, a"><nfeDadosMsgZip>H4sI becomes H4sI. Base64 has no '>' character, so nothing
    // of the content is lost.
    const QString b64 = RetornarConteudoEntre(corpo, QStringLiteral("\">"), QStringLiteral("</nfeDadosMsgZip>"));
    const QByteArray gz = QByteArray::fromBase64(b64.section(QLatin1Char('>'), -1).toLatin1());
    // Stops the test here if decoding gave fewer than two bytes, since at() below needs both. The
    // bytes 1f 8b are the signature that opens a gzip stream.
    ASSERT_GE(gz.size(), 2);
    EXPECT_EQ(uchar(gz.at(0)), 0x1f);
    EXPECT_EQ(uchar(gz.at(1)), 0x8b);

    // Nota de homologação com o componente em produção: nada é enviado.
    const int antes = sefaz.QuantidadeRequisicoes();
    nfe->Configuracoes().WebServices().SetAmbiente(TDoxTipoAmbiente::taProducao);
    // Calls EnviarLote directly, without the steps of Enviar, so the note keeps its homologation
    // tpAmb and meets the configuration just switched to production.
    EXPECT_EQ(Falha([&] { nfe->WebServices().EnviarLote(QStringLiteral("10")); }),
        QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)"));
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), antes);
}

TEST_F(AutorizacaoTeste, DuasNFCeNoLoteFalhamAntesDeEnviar)
{
    ASSERT_TRUE(sefaz.Ok());
    Preparar(sefaz);
    // Each call adds a note to the list, so the batch has two, one above the limit for NFC-e. The
    // zero count at the end shows the check comes before the connection.
    NotaNFCe();
    NotaNFCe();
    EXPECT_EQ(Falha([&] { nfe->Enviar(QStringLiteral("1")); }),
        QStringLiteral("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: 2"));
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 0);
}

// ---------------------------------------------------------------- consulta

namespace {

// The outer cStat gives the present situation of the note, while the protocol inside always keeps
// the original authorization, 100 with nProt ending in 777. A cancelled note therefore comes as
// 101 outside and 100 inside. The cancellation record, old or by event, goes in extra.
QString RetConsSit(const QString& chave, int cStat, const QString& digest, const QString& extra)
{
    return QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2025-07-03T08:00:00-03:00</dhRecbto><chNFe>")
               .arg(cStat)
               .arg(cStat == 101 ? QStringLiteral("Cancelamento de NF-e homologado")
                                 : QStringLiteral("Autorizado o uso da NF-e"))
        + chave + QStringLiteral("</chNFe>")
        + ProtNFe(chave, 100, QStringLiteral("Autorizado o uso da NF-e d'Oeste"), digest, QStringLiteral("135250000000777"))
        + extra + QStringLiteral("</retConsSitNFe>");
}

// Cancellation by event, with request and reply together. The Id joins the event type 110111, the
// key and the sequence 01, the same parts found in the name of the saved file. There are two
// protocol numbers: 777 is the authorization being cancelled, and 888 is the registration of the
// event.
QString EventoCancelamento(const QString& chave)
{
    return QStringLiteral("<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111")
        + chave + QStringLiteral("01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>") + chave
        + QStringLiteral("</chNFe><dhEvento>2025-07-02T14:05:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                         "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>"
                         "Cancelamento</descEvento><nProt>135250000000777</nProt><xJust>Erro de digitacao no valor"
                         "</xJust></detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
                         "<verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e "
                         "vinculado a NF-e</xMotivo><chNFe>")
        + chave
        + QStringLiteral("</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>"
                         "2025-07-02T14:06:00-03:00</dhRegEvento><nProt>135250000000888</nProt></infEvento></retEvento>"
                         "</procEventoNFe>");
}

} // namespace

TEST_F(AutorizacaoTeste, ConsultaComCancelamentoAntigo)
{
    ASSERT_TRUE(sefaz.Ok());
    Preparar(sefaz);
    NotaFiscal& nota = NotaNFCe();
    nota.Assinar();
    const QString chave = nota.NumID();
    const QString cancel = QStringLiteral("<retCancNFe versao=\"4.00\"><infCanc><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                                          "<cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo><cUF>35</cUF><chNFe>")
        + chave + QStringLiteral("</chNFe><dhRecbto>2025-07-02T14:06:00-03:00</dhRecbto><nProt>135250000000999</nProt>"
                                 "</infCanc></retCancNFe>");
    sefaz.Responde(RotaConsulta, Soap(RetConsSit(chave, 101, nota.NFe().signature.DigestValue, cancel)));

    TNFeConsulta& c = nfe->WebServices().NFeConsulta();
    // The key is given with the "NFe" prefix used in the Id attribute, and the setter must keep
    // just the digits.
    c.SetNFeChave(QStringLiteral("NFe") + chave);
    EXPECT_EQ(c.NFeChave(), chave);
    EXPECT_TRUE(c.Executar());
    EXPECT_EQ(c.cStat, 101);
    // The number ending in 999 and the date of July 2 come from retCancNFe. They take precedence
    // over the 777 of the authorization and over the date of the query itself, July 3.
    EXPECT_EQ(c.Protocolo, QStringLiteral("135250000000999"));
    // The zone is an offset in seconds: -3 * 3600 is -10800, the -03:00 of the reply.
    EXPECT_EQ(c.dhRecbto, QDateTime(QDate(2025, 7, 2), QTime(14, 6), QTimeZone(-3 * 3600)));
    const QString pedido = QString::fromUtf8(sefaz.UltimaRequisicao().Corpo);
    EXPECT_TRUE(pedido.contains(QStringLiteral("<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>") + chave)) << pedido.toStdString();
    // Sem AtualizarXMLCancelado, só o código da nota muda... mas o protocolo
    // de autorização da resposta (100) ainda atualiza o XML.
    EXPECT_EQ(nota.NFe().procNFe.cStat, 100);
    EXPECT_TRUE(nota.XMLAtual().contains(QStringLiteral("<nfeProc")));
    // O protocolo entra como veio (apóstrofo no texto mantido).
    EXPECT_TRUE(nota.XMLAtual().contains(QStringLiteral("Autorizado o uso da NF-e d'Oeste")));
    // The joined document stays empty because this test does not turn on ExtrairEventos, as the
    // next one does.
    EXPECT_TRUE(c.RetNFeDFe.isEmpty());

    // Chave com dígito errado.
    QString errada = chave;
    // Position 43 is the last of the 44 digits, the check digit. A 1 becomes 2 and anything else
    // becomes 1, so the digit always changes and the key cannot remain valid.
    errada[43] = errada[43] == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
    EXPECT_EQ(Falha([&] { c.SetNFeChave(errada); }), QStringLiteral("Chave \"") + errada + QStringLiteral("\" inválida."));
    // A refused key does not overwrite the one accepted earlier.
    EXPECT_EQ(c.NFeChave(), chave);
}

TEST_F(AutorizacaoTeste, ConsultaAutorizadaComEventoDeCancelamento)
{
    ASSERT_TRUE(sefaz.Ok());
    Preparar(sefaz);
    // Event saving is turned on before the query, as the check of the "evento" folder at the end
    // depends on it.
    nfe->Configuracoes().Arquivos().SetSalvarEvento(true);
    NotaFiscal& nota = NotaNFCe();
    nota.Assinar();
    const QString chave = nota.NumID();
    sefaz.Responde(RotaConsulta, Soap(RetConsSit(chave, 100, nota.NFe().signature.DigestValue, EventoCancelamento(chave))));

    TNFeConsulta& c = nfe->WebServices().NFeConsulta();
    c.SetNFeChave(chave);
    c.ExtrairEventos = true;
    EXPECT_TRUE(c.Executar());
    // Although the reply says 100, the protocol and message exposed are those of the cancellation
    // event, 888 and not the 777 of the authorization.
    EXPECT_EQ(c.Protocolo, QStringLiteral("135250000000888"));
    EXPECT_EQ(c.Mensagem, QStringLiteral("Evento registrado e vinculado a NF-e"));
    // The joined document starts with the note and its protocol and ends with the events, under a
    // single NFeDFe root and one XML declaration.
    EXPECT_TRUE(c.RetNFeDFe.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"4.00\"><NFe")));
    EXPECT_TRUE(c.RetNFeDFe.endsWith(QStringLiteral("</procEventoNFe></NFeDFe>")));

    const QStringList nfeArqs = ArquivosEm(QStringLiteral("nfe"));
    EXPECT_TRUE(nfeArqs.contains(chave + QStringLiteral("-NFeDFe.xml"))) << nfeArqs.join(',').toStdString();
    EXPECT_TRUE(nfeArqs.contains(chave + QStringLiteral("-nfe.xml")));
    // Comparing the whole list, and not just looking for the name, also proves that no other file
    // was saved in the folder.
    EXPECT_EQ(ArquivosEm(QStringLiteral("evento")),
        QStringList{QStringLiteral("110111") + chave + QStringLiteral("01-procEventoNFe.xml")});
}

}  // namespace autorizacao_n_fe_test
