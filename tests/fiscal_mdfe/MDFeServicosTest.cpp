// Serviços do MDF-e contra uma autorizadora falsa em 127.0.0.1: recepção
// síncrona, consulta da situação e recepção de evento.
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "tests/fiscal_mdfe/MDFeComponenteApoio.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace md_fe_servicos_test {

using namespace mdfe;
using namespace mdfe_teste;

namespace {

// Gives each test its own HTTPS server that plays the authority and demands a client certificate.
// A test sets the reply first and only then calls the service; the component, the folder and the
// log come from the base class.
class MDFeServicos : public ComponenteMDFeTeste {
protected:
    void SetUp() override
    {
        // This override replaces the base SetUp, which would otherwise not run at all, so it is
        // called first.
        ComponenteMDFeTeste::SetUp();
        TServidorHttpsFalso::TOpcoes op;
        op.ExigirCertificadoCliente = true;
        sefaz = std::make_unique<TServidorHttpsFalso>(op);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(sefaz->Ok()) << sefaz->Erro().toStdString();
        Apontar(*sefaz);
    }

    // Resposta síncrona da recepção (retMDFe com protMDFe).
    QByteArray RespostaRecepcao(int cStatLote, int cStatProt, const QString& chave, const QString& digest)
    {
        QString prot;
        // Zero means a reply without protMDFe, as in the rejected lot below; prot then stays empty
        // and adds nothing to the text.
        if (cStatProt > 0)
            prot = QStringLiteral("<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>RS1</verAplic><chMDFe>%1"
                                  "</chMDFe><dhRecbto>2026-01-15T10:31:05-03:00</dhRecbto><nProt>935260000000001</nProt>"
                                  "<digVal>%2</digVal><cStat>%3</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo>"
                                  "</infProt></protMDFe>")
                       .arg(chave, digest, QString::number(cStatProt));
        // The lot status fills both uses of %1, so 204 also gives the reason Motivo 204, the text
        // the failure cases expect. prot is joined after arg has run, so its content is not
        // searched for markers.
        return SoapMDFe(QStringLiteral("mdfeRecepcaoResult"),
            QStringLiteral("<retMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><tpAmb>2</tpAmb><cUF>35"
                           "</cUF><verAplic>RS1</verAplic><cStat>%1</cStat><xMotivo>Motivo %1</xMotivo>")
                    .arg(cStatLote)
                + prot + QStringLiteral("</retMDFe>"));
    }

    // O texto do elemento de dados do envelope enviado.
    static QString Dados(const TRequisicaoHttps& req)
    {
        const QString corpo = QString::fromUtf8(req.Corpo);
        // The search for the closing bracket starts at the tag name, so attributes in the opening
        // tag, such as a namespace, are skipped over; adding 1 gives the first character of the
        // content.
        const qsizetype i = corpo.indexOf(QLatin1Char('>'), corpo.indexOf(QStringLiteral("<mdfeDadosMsg"))) + 1;
        return corpo.mid(i, corpo.indexOf(QStringLiteral("</mdfeDadosMsg>")) - i);
    }

    std::unique_ptr<TServidorHttpsFalso> sefaz;
};

} // namespace

TEST_F(MDFeServicos, RecepcaoAutorizaEGravaOProcessado)
{
    TManifesto& m = Carregar();
    m.Assinar();
    const QString chave = m.NumID();
    // Read after Assinar, so that it belongs to the signed document. It goes back in the reply
    // because the component compares the two and refuses the protocol when they differ.
    const QString digest = m.MDFe.signature.DigestValue;
    TRespostaHttps r;
    r.Corpo = RespostaRecepcao(100, 100, chave, digest);
    sefaz->Responde(r);
    mdfe->Configuracoes().WebServices().SetSalvar(true);

    // The lot number 77 becomes the start of the names of the files saved for this send.
    ASSERT_TRUE(mdfe->Enviar(QStringLiteral("77"), false)) << Log.join(QLatin1Char('\n')).toStdString();
    const TRequisicaoHttps req = sefaz->UltimaRequisicao();
    EXPECT_EQ(req.Rota, QByteArrayLiteral("/ws/recepcao"));
    EXPECT_TRUE(req.ComCertificadoCliente);
    EXPECT_TRUE(QString::fromUtf8(req.Corpo).contains(QStringLiteral("<cUF>35</cUF><versaoDados>3.00</versaoDados>")));
    // O corpo é o MDFe assinado, em gzip e Base64.
    QByteArray descompactado;
    ASSERT_TRUE(DescompactarGZip(QByteArray::fromBase64(Dados(req).toLatin1()), descompactado));
    // After the send XMLTexto holds the manifest inside mdfeProc, so only the part from the MDFe
    // opening tag to its closing tag is compared. The search is case-sensitive and passes over
    // mdfeProc; 7 is the length of the closing tag.
    const QString assinado = m.XMLTexto().mid(m.XMLTexto().indexOf(QStringLiteral("<MDFe")));
    EXPECT_EQ(QString::fromUtf8(descompactado),
        assinado.left(assinado.indexOf(QStringLiteral("</MDFe>")) + 7));

    TMDFeRecepcao& rec = mdfe->WebServices().Enviar();
    EXPECT_EQ(rec.Protocolo, QStringLiteral("935260000000001"));
    EXPECT_EQ(m.MDFe.procMDFe.nProt, QStringLiteral("935260000000001"));
    EXPECT_EQ(m.cStat(), 100);
    EXPECT_TRUE(m.XMLTexto().startsWith(QStringLiteral("<mdfeProc")));
    EXPECT_EQ(ErroSchema(m.XMLTexto(), QStringLiteral("procMDFe_v3.00.xsd")), QString()) << m.XMLTexto().toStdString();
    EXPECT_EQ(mdfe->Status(), TStatusMDFe::smOcioso);

    const QStringList gravados = Gravados();
    EXPECT_TRUE(gravados.contains(QStringLiteral("docs/77-env-lot.xml"))) << gravados.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(gravados.contains(QStringLiteral("docs/77-env-lot-soap.xml")));
    EXPECT_TRUE(gravados.contains(QStringLiteral("docs/77-pro-lot.xml")));
    // filter looks for a part of the path, so the folder is left open, but there must be exactly
    // one such file.
    EXPECT_EQ(gravados.filter(chave + QStringLiteral("-mdfe.xml")).size(), 1);
}

TEST_F(MDFeServicos, RecepcaoRejeitadaOuDigestDiferente)
{
    TManifesto& m = Carregar();
    m.Assinar();
    const QString chave = m.NumID();

    struct Caso {
        int lote, prot;
        QString digest;
        QString falha;
    };
    // Row one has no protocol and fails with the reason of the lot. Row two has a matching digest
    // and protocol status 100, yet lot status 104 is not accepted in this synchronous send. Row
    // three differs from an accepted reply only in the digest.
    const std::vector<Caso> casos = {
        {204, 0, QString(), QStringLiteral("Motivo 204")},
        {104, 100, m.MDFe.signature.DigestValue, QStringLiteral("Motivo 104")},
        {100, 100, QStringLiteral("outro"), QStringLiteral("DigestValue do documento ") + chave + QStringLiteral(" não confere.")},
    };
    for (const Caso& c : casos) {
        TRespostaHttps r;
        r.Corpo = RespostaRecepcao(c.lote, c.prot, chave, c.digest);
        sefaz->Responde(r);
        EXPECT_EQ(Falha([&] { mdfe->Enviar(QStringLiteral("1"), false); }), c.falha) << c.lote;
        EXPECT_EQ(mdfe->Status(), TStatusMDFe::smOcioso);
        // A refused reply must leave no protocol in the manifest; this also gives the next case
        // the same starting point.
        EXPECT_TRUE(m.MDFe.procMDFe.nProt.isEmpty());
    }
}

TEST_F(MDFeServicos, ConsultaDeManifestoEncerrado)
{
    TManifesto& m = Carregar();
    m.Assinar();
    const QString chave = m.NumID();
    // The reply carries two protocol numbers: one ending in 001 in the authorization and one
    // ending in 055 in the closing event. The checks below expect the event's number, both in the
    // service and in the manifest.
    const QString resposta = QStringLiteral(
        "<retConsSitMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>RS1"
        "</verAplic><cStat>132</cStat><xMotivo>Encerrado</xMotivo><cUF>35</cUF><protMDFe versao=\"3.00\"><infProt>"
        "<tpAmb>2</tpAmb><verAplic>RS1</verAplic><chMDFe>%1</chMDFe><dhRecbto>2026-01-15T10:31:05-03:00</dhRecbto>"
        "<nProt>935260000000001</nProt><digVal>%2</digVal><cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt>"
        "</protMDFe><procEventoMDFe versao=\"3.00\"><eventoMDFe versao=\"3.00\"><infEvento Id=\"ID110112%1"
        "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chMDFe>%1</chMDFe><dhEvento>"
        "2026-01-17T09:00:00-03:00</dhEvento><tpEvento>110112</tpEvento><nSeqEvento>1</nSeqEvento></infEvento>"
        "</eventoMDFe><retEventoMDFe versao=\"3.00\"><infEvento><tpAmb>2</tpAmb><cStat>135</cStat><xMotivo>Evento "
        "registrado</xMotivo><chMDFe>%1</chMDFe><tpEvento>110112</tpEvento><dhRegEvento>2026-01-17T09:01:00-03:00"
        "</dhRegEvento><nProt>935260000000055</nProt></infEvento></retEventoMDFe></procEventoMDFe></retConsSitMDFe>")
                                 .arg(chave, m.MDFe.signature.DigestValue);
    TRespostaHttps r;
    r.Corpo = SoapMDFe(QStringLiteral("mdfeConsultaMDFResult"), resposta);
    sefaz->Responde(r);

    TMDFeConsulta& consulta = mdfe->WebServices().Consulta();
    // The key is checked when it is set, before any request, and the message repeats the text as
    // given. The next call shows that the MDFe prefix is accepted and removed.
    EXPECT_EQ(Falha([&] { consulta.SetMDFeChave(QStringLiteral("MDFe123")); }), QStringLiteral("Chave \"MDFe123\" inválida."));
    consulta.SetMDFeChave(QStringLiteral("MDFe") + chave);
    EXPECT_EQ(consulta.MDFeChave(), chave);
    ASSERT_TRUE(consulta.Executar()) << Log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(consulta.cStat, 132);
    EXPECT_EQ(consulta.Protocolo, QStringLiteral("935260000000055"));
    EXPECT_EQ(consulta.procEventoMDFe->Count(), 1);
    EXPECT_EQ(m.MDFe.procMDFe.nProt, QStringLiteral("935260000000055"));
    EXPECT_EQ(m.cStat(), 132);
    EXPECT_TRUE(m.XMLTexto().startsWith(QStringLiteral("<mdfeProc")));
    EXPECT_TRUE(consulta.XMLMDFeDFe.startsWith(QStringLiteral("<MDFeDFe><procMDFe versao=\"3.00\"><MDFe")));
    EXPECT_TRUE(QString::fromUtf8(sefaz->UltimaRequisicao().Corpo).contains(QStringLiteral("<chMDFe>") + chave));

    const QStringList gravados = Gravados();
    EXPECT_TRUE(gravados.contains(QStringLiteral("docs/") + chave + QStringLiteral("-ped-sit.xml")))
        << gravados.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(gravados.contains(QStringLiteral("docs/") + chave + QStringLiteral("-sit.xml")));
    EXPECT_EQ(gravados.filter(chave + QStringLiteral("-MDFeDFe.xml")).size(), 1);

    // Cancelado: só o cStat do manifesto muda.
    QString cancelado = resposta;
    // The other status values in the reply are 100 and 135, so only the overall status changes.
    cancelado.replace(QStringLiteral("<cStat>132</cStat>"), QStringLiteral("<cStat>101</cStat>"));
    r.Corpo = SoapMDFe(QStringLiteral("mdfeConsultaMDFResult"), cancelado);
    sefaz->Responde(r);
    // A marker that differs from both protocol numbers in the reply: if it survives, the query did
    // not touch the protocol.
    m.MDFe.procMDFe.nProt = QStringLiteral("111");
    ASSERT_TRUE(consulta.Executar());
    EXPECT_EQ(m.cStat(), 101);
    EXPECT_EQ(m.MDFe.procMDFe.nProt, QStringLiteral("111"));
    EXPECT_EQ(mdfe->Status(), TStatusMDFe::smOcioso);
}

TEST_F(MDFeServicos, EventoDeCancelamento)
{
    TManifesto& m = Carregar();
    m.Assinar();
    const QString chave = m.NumID();
    // Set in the manifest and not in the event: after the send the same number is expected in
    // detEvento.nProt. The CNPJ and the Id are not given by the test either and are checked below.
    m.MDFe.procMDFe.nProt = QStringLiteral("935260000000001");
    mdfe->Configuracoes().Arquivos().SetSalvarEvento(true);

    TInfEvento& e = mdfe->EventoMDFe().Evento.New().InfEvento;
    e.chMDFe = chave;
    e.dhEvento = QDateTime(QDate(2026, 1, 16), QTime(8, 0));
    e.tpEvento = TDoxTipoEvento::teCancelamento;
    e.detEvento.xJust = QStringLiteral("ERRO NA EMISSAO DO MANIFESTO");

    TRespostaHttps r;
    r.Corpo = SoapMDFe(QStringLiteral("mdfeRecepcaoEventoResult"),
        QStringLiteral("<retEventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><infEvento "
                       "Id=\"ID935260000000088\"><tpAmb>2</tpAmb><verAplic>RS1</verAplic><cOrgao>35</cOrgao><cStat>136"
                       "</cStat><xMotivo>Evento registrado, mas nao vinculado</xMotivo><chMDFe>%1</chMDFe><tpEvento>"
                       "110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-01-16T08:01:00-03:00</dhRegEvento>"
                       "<nProt>935260000000088</nProt></infEvento></retEventoMDFe>")
            .arg(chave));
    sefaz->Responde(r);

    ASSERT_TRUE(mdfe->EnviarEvento(42)) << Log.join(QLatin1Char('\n')).toStdString();
    const TInfEventoCollectionItem& item = mdfe->EventoMDFe().Evento.Items(0);
    EXPECT_EQ(item.InfEvento.nSeqEvento, 1);
    EXPECT_EQ(item.InfEvento.CNPJCPF, QStringLiteral("12345678000195"));
    EXPECT_EQ(item.InfEvento.detEvento.nProt, QStringLiteral("935260000000001"));
    // The text ID, the event type with 6 digits, the key with 44 and the sequence with 2: 54
    // characters in all.
    EXPECT_EQ(item.InfEvento.Id, QStringLiteral("ID110111") + chave + QStringLiteral("01"));
    // Status 136, registered but not linked, counts as success: EnviarEvento returns true and the
    // event gets its protocol.
    EXPECT_EQ(item.RetInfEvento.cStat, 136);
    EXPECT_EQ(item.RetInfEvento.nProt, QStringLiteral("935260000000088"));
    EXPECT_TRUE(item.RetInfEvento.XML.startsWith(QStringLiteral("<procEventoMDFe versao=\"3.00\"")));
    EXPECT_EQ(ErroSchema(item.RetInfEvento.XML, QStringLiteral("procEventoMDFe_v3.00.xsd")), QString())
        << item.RetInfEvento.XML.toStdString();
    EXPECT_TRUE(item.RetInfEvento.ArquivoSalvo.endsWith(QStringLiteral("110111") + chave + QStringLiteral("01-procEventoMDFe.xml")));

    const QStringList gravados = Gravados();
    EXPECT_TRUE(gravados.contains(QStringLiteral("docs/42-ped-eve.xml"))) << gravados.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(gravados.contains(QStringLiteral("docs/42-eve.xml")));
    // Read from the saved file, to see that what was stored is the signed request.
    const QString pedido = QString::fromUtf8(pasta.Le(QStringLiteral("docs/42-ped-eve.xml")));
    EXPECT_TRUE(pedido.contains(QStringLiteral("<Signature")));
    EXPECT_EQ(mdfe->Status(), TStatusMDFe::smOcioso);

    // Resposta de rejeição: falso vira exceção com o motivo.
    r.Corpo.replace("<cStat>136</cStat>", "<cStat>580</cStat>");
    // The reply body is edited in place, so it keeps everything else from the accepted event. The
    // item from the first send is still in the list, so lot 43 needs no new one.
    r.Corpo.replace("Evento registrado, mas nao vinculado", "Rejeicao: evento duplicado");
    sefaz->Responde(r);
    EXPECT_EQ(Falha([&] { mdfe->EnviarEvento(43); }), QStringLiteral("Rejeicao: evento duplicado"));
}

TEST_F(MDFeServicos, NaoEncerradosDistribuicaoEEnvioGenerico)
{
    TRespostaHttps r;
    r.Corpo = SoapMDFe(QStringLiteral("mdfeConsNaoEncResult"),
        QStringLiteral("<retConsMDFeNaoEnc xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><tpAmb>2</tpAmb>"
                       "<verAplic>RS1</verAplic><cStat>111</cStat><xMotivo>Consulta com MDF-e nao encerrado</xMotivo>"
                       "<cUF>35</cUF><infMDFe><chMDFe>%1</chMDFe><nProt>935260000000001</nProt></infMDFe>"
                       "</retConsMDFeNaoEnc>")
            .arg(ChaveCTe()));
    // The reply is bound to a route, so the services called in this test do not receive each
    // other's answers.
    sefaz->Responde("/ws/naoenc", r);
    TMDFeConsultaMDFeNaoEnc& nao = mdfe->WebServices().ConsultaMDFeNaoEnc();
    // Punctuation is allowed in the input; the request carries the 14 digits only.
    nao.CNPJCPF = QStringLiteral("12.345.678/0001-95");
    ASSERT_TRUE(nao.Executar());
    ASSERT_EQ(nao.InfMDFe->Count(), 1);
    EXPECT_EQ(nao.InfMDFe->Items(0).nProt, QStringLiteral("935260000000001"));
    EXPECT_TRUE(nao.DadosMsg.contains(QStringLiteral("<CNPJ>12345678000195</CNPJ>")));
    EXPECT_EQ(ErroSchema(nao.DadosMsg, QStringLiteral("consMDFeNaoEnc_v3.00.xsd")), QString());

    // 112: verdadeiro e lista vazia.
    r.Corpo.replace("<cStat>111</cStat>", "<cStat>112</cStat>");
    // Renaming the tags hides the group while the XML stays well formed. The same nao object is
    // used again, so a count of 0 also shows that the item from the first query was discarded.
    r.Corpo.replace(QByteArray("<infMDFe>"), QByteArray("<x>")).replace(QByteArray("</infMDFe>"), QByteArray("</x>"));
    sefaz->Responde("/ws/naoenc", r);
    ASSERT_TRUE(nao.Executar());
    EXPECT_EQ(nao.InfMDFe->Count(), 0);

    // Distribuição sem documentos (137): verdadeiro.
    TRespostaHttps d;
    d.Corpo = SoapMDFe(QStringLiteral("mdfeDistDFeInteresseResult"),
        QStringLiteral("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"1.00\"><tpAmb>2</tpAmb>"
                       "<verAplic>RS1</verAplic><cStat>137</cStat><xMotivo>Nenhum documento localizado</xMotivo>"
                       "<dhResp>2026-01-15T10:00:00-03:00</dhResp><ultNSU>000000000000000</ultNSU><maxNSU>000000000000000"
                       "</maxNSU></retDistDFeInt>"));
    sefaz->Responde("/ws/dist", d);
    TDistribuicaoDFe& dist = mdfe->WebServices().DistribuicaoDFe();
    dist.CNPJCPF = QStringLiteral("12345678000195");
    dist.ultNSU = QStringLiteral("0");
    EXPECT_TRUE(dist.Executar());
    EXPECT_EQ(dist.Mensagem, QStringLiteral("Nenhum documento localizado"));
    EXPECT_TRUE(dist.ListaArqs.isEmpty());

    // Envio genérico: ação "*" não vai no cabeçalho e nenhum arquivo é gravado.
    QDir(pasta.Arquivo(QStringLiteral("docs"))).removeRecursively();
    // Saving is switched on after the folder has been emptied. Files from the calls above
    // therefore do not count, and finding none cannot be explained by saving being off.
    mdfe->Configuracoes().WebServices().SetSalvar(true);
    TRespostaHttps g;
    g.Corpo = QByteArrayLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                                "<resposta>ok</resposta></soap:Body></soap:Envelope>");
    sefaz->Responde("/ws/generico", g);
    TMDFeEnvioWebService& envio = mdfe->WebServices().EnvioWebService();
    envio.UrlServico = sefaz->Url(QStringLiteral("/ws/generico"));
    envio.SoapAction = QStringLiteral("*");
    envio.Versao = QStringLiteral("3.00");
    envio.XMLEnvio = QStringLiteral("<pedido>1</pedido>");
    ASSERT_TRUE(envio.Executar());
    EXPECT_EQ(envio.RespostaServico, QStringLiteral("<resposta>ok</resposta>"));
    EXPECT_EQ(envio.Servico, QStringLiteral("*"));
    // Passes when the header is absent and also when it is present but empty; only a filled value
    // fails. Servico still keeps the asterisk.
    EXPECT_FALSE(sefaz->UltimaRequisicao().Cabecalhos.contains("soapaction")
        && !sefaz->UltimaRequisicao().Cabecalhos.value("soapaction").isEmpty());
    EXPECT_TRUE(Gravados().filter(QStringLiteral("docs/")).isEmpty());
    EXPECT_EQ(mdfe->Status(), TStatusMDFe::smOcioso);

    // A separate object, because the one from WebServices already has its address. The message
    // names the class of the service.
    TMDFeEnvioWebService semUrl(mdfe.get());
    semUrl.SoapAction = QStringLiteral("x");
    EXPECT_EQ(Falha([&] { semUrl.Executar(); }), QStringLiteral("URL não definida para: TMDFeEnvioWebService"));
}

TEST_F(MDFeServicos, ConsultaDeRecibo)
{
    TRespostaHttps r;
    r.Corpo = SoapMDFe(QStringLiteral("mdfeRetRecepcaoResult"),
        QStringLiteral("<retConsReciMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><tpAmb>2</tpAmb>"
                       "<verAplic>RS1</verAplic><nRec>351000000000001</nRec><cStat>104</cStat><xMotivo>Lote processado"
                       "</xMotivo><cUF>35</cUF></retConsReciMDFe>"));
    sefaz->Responde("/ws/recibo", r);
    TMDFeRecibo& recibo = mdfe->WebServices().Recibo();
    recibo.Recibo = QStringLiteral("351000000000001");
    ASSERT_TRUE(recibo.Executar()) << Log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(recibo.cStat, 104);
    EXPECT_EQ(recibo.Mensagem, QStringLiteral("Lote processado"));
    EXPECT_EQ(ErroSchema(recibo.DadosMsg, QStringLiteral("consReciMDFe_v3.00.xsd")), QString()) << recibo.DadosMsg.toStdString();
    // The name starts with 14 digits and not with the receipt number, which has 15; the anchors in
    // the pattern exclude any longer name.
    EXPECT_EQ(Gravados().filter(QRegularExpression(QStringLiteral("^docs/\\d{14}-ped-rec\\.xml$"))).size(), 1);

    // Manifesto de outro ambiente carregado: recusado antes do envio.
    Carregar().MDFe.ide.tpAmb = TDoxTipoAmbiente::taProducao;
    // The refusal comes from the loaded manifest and not from the query's own data, so the order
    // matters: changing tpAmb before the first query would make that one fail too.
    EXPECT_EQ(Falha([&] { recibo.Executar(); }),
        QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                       "(Configuracoes.WebServices.Ambiente)"));
    EXPECT_EQ(mdfe->Status(), TStatusMDFe::smOcioso);
}

TEST_F(MDFeServicos, RecepcaoRecusaDadosAcimaDe2048KB)
{
    // Texto que o gzip quase não reduz: passa do limite depois de compactado.
    TManifesto& m = Carregar();
    // The fixed seed gives the same text in each run, and so the same size.
    QRandomGenerator gerador(58);
    const QString letras = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString grande;
    grande.reserve(2800000);
    // Each letter, one of 62, carries about 5.95 bits, so 2,800,000 of them cannot be expected to
    // shrink below roughly 2035 KB; Base64 adds a third, giving about 2713 KB. A much shorter text
    // would fall below the limit and be sent.
    for (int i = 0; i < 2800000; ++i) grande += letras.at(int(gerador.bounded(62)));
    m.MDFe.infAdic.infCpl = grande;
    const QString falha = Falha([&] { mdfe->WebServices().Envia(QStringLiteral("9")); });
    const QRegularExpression texto(QStringLiteral("^Tamanho do XML de Dados superior a 2048 Kbytes\\. Tamanho atual: (\\d+) Kbytes$"));
    const QRegularExpressionMatch achou = texto.match(falha);
    // The message is cut to 300 characters in the output, in case it contains the large text.
    ASSERT_TRUE(achou.hasMatch()) << falha.left(300).toStdString();
    EXPECT_GT(achou.captured(1).toInt(), 2048);
    // No request may have arrived: the size has to be checked before anything is sent.
    EXPECT_EQ(sefaz->QuantidadeRequisicoes(), 0);
    EXPECT_EQ(mdfe->Status(), TStatusMDFe::smOcioso);
}

}  // namespace md_fe_servicos_test
