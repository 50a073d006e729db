// A autorizadora falsa estrita da aceitação: recusa o que a de verdade
// recusa (fora do esquema, sem assinatura, assinatura que não confere) sem
// guardar nada, e responde pelo que guarda (duplicidade, faixa já
// inutilizada, consulta de chave que ela tem ou não tem).
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "tests/support/AutorizadoraEstrita.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/PastaTemporaria.h"

#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace aceitacao_autorizadora_estrita_test {

namespace {

// SOAP 1.2 envelope for the NF-e messages. Batch, query and inutilização all travel under the same
// NFeAutorizacao4 namespace, so the tests count on the authorizer telling the service by the
// message inside. The message must come without an XML declaration, which is only allowed at the
// start of a document.
QByteArray Envelope(const QString& mensagem)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeDadosMsg "
                           "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">") +
            mensagem + QStringLiteral("</nfeDadosMsg></soap:Body></soap:Envelope>"))
        .toUtf8();
}

// O último valor da tag (no lote, o do protocolo da nota).
QString Tag(const QByteArray& corpo, const QString& nome)
{
    // Stays empty when the tag is missing, so a comparison with an expected code fails instead of
    // passing by chance.
    QString valor;
    // Matches only tags without attributes and with plain text inside. In a reply with cStat 104
    // for the batch and then 100 for the note, the result is 100.
    auto it = QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(nome)).globalMatch(QString::fromUtf8(corpo));
    while (it.hasNext()) valor = it.next().captured(1);
    return valor;
}

// Cuts the declaration up to and including its closing mark, plus the blanks around the text, so
// signed XML can be placed inside a batch or an envelope. Text without a declaration is only
// trimmed.
QString SemDeclaracao(QString xml)
{
    if (xml.startsWith(QStringLiteral("<?xml"))) xml = xml.mid(xml.indexOf(QStringLiteral("?>")) + 2);
    return xml.trimmed();
}

// GoogleTest builds a new fixture for each test, so documents, ranges and refusals start empty and
// one test cannot disturb another. The builders that sign need ssl and are ordinary methods; those
// that only assemble text are static.
class AutorizadoraEstrita : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a missing certificate or schema
    // shows its own message instead of a chain of failed replies. PreparaAssinaturaTeste must run
    // before the builders that sign.
    void SetUp() override
    {
        ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
        ASSERT_TRUE(PreparaAssinaturaTeste(ssl)) << TCertificadosTeste::Instancia().Erro().toStdString();
    }

    // Pedido de inutilização da faixa, assinado.
    QString Inutilizacao(int inicio, int fim, const QString& justificativa)
    {
        const QString id = QStringLiteral("ID3526%1550010%2%3")
                               .arg(TCertificadosTeste::CNPJEmpresa())
                               .arg(inicio, 9, 10, QLatin1Char('0'))
                               .arg(fim, 9, 10, QLatin1Char('0'));
        // Model 55 and series 1 are fixed, so two requests of a test can clash only through their
        // number ranges.
        const QString xml = QStringLiteral("<inutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut "
                                           "Id=\"%1\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>26</ano>"
                                           "<CNPJ>%2</CNPJ><mod>55</mod><serie>1</serie><nNFIni>%3</nNFIni><nNFFin>%4"
                                           "</nNFFin><xJust>%5</xJust></infInut></inutNFe>")
                                .arg(id, TCertificadosTeste::CNPJEmpresa())
                                .arg(inicio)
                                .arg(fim)
                                .arg(justificativa);
        return SemDeclaracao(ssl.Assinar(xml, QStringLiteral("inutNFe"), QStringLiteral("infInut")));
    }
    // Signs the sample note from the source tree. The tests take the access key from the signed
    // text instead of repeating it, so the sample can change its key without breaking them.
    QString NFeAssinada()
    {
        const QString nfe = QString::fromUtf8(
            TCertificadosTeste::LerArquivo(PastaFontes() + QStringLiteral("/tests/fiscal_engine/dados/nfe_teste.xml")));
        return SemDeclaracao(ssl.Assinar(nfe, QStringLiteral("NFe"), QStringLiteral("infNFe")));
    }
    // Carries a single note and asks for a synchronous answer (indSinc 1), which is why the tests
    // can read the protocol in the reply to the sending itself.
    static QString Lote(const QString& nfe)
    {
        return QStringLiteral("<enviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1</idLote>"
                              "<indSinc>1</indSinc>") +
               nfe + QStringLiteral("</enviNFe>");
    }
    static QString Consulta(const QString& chave)
    {
        return QStringLiteral("<consSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                              "<xServ>CONSULTAR</xServ><chNFe>%1</chNFe></consSitNFe>")
            .arg(chave);
    }

    // O envelope da recepção síncrona do CT-e e do MDF-e: o documento em gzip e Base64.
    static QByteArray EnvelopeComprimido(const QString& familia, const QString& documento)
    {
        // gzip yields binary data, so the Base64 step has to come after it for the document to fit
        // as text inside the XML.
        const QString base64 = QString::fromLatin1(CompactarGZip(documento.toUtf8()).toBase64());
        // Opening and closing tags are filled in separately and the content is joined between
        // them, so arg() never searches the content for place markers.
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                               "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><%1DadosMsg "
                               "xmlns=\"http://www.portalfiscal.inf.br/%1/wsdl/%2RecepcaoSinc\">")
                    .arg(familia.toLower(), familia) +
                base64 + QStringLiteral("</%1DadosMsg></soap:Body></soap:Envelope>").arg(familia.toLower()))
            .toUtf8();
    }
    // O envelope de um pedido da família (evento, consulta), sem compressão.
    static QByteArray EnvelopeDe(const QString& familia, const QString& mensagem)
    {
        // The namespace ends in the family name alone, whether the message is an event or a query;
        // only the message inside differs.
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                               "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><%1DadosMsg "
                               "xmlns=\"http://www.portalfiscal.inf.br/%1/wsdl/%2\">")
                    .arg(familia.toLower(), familia) +
                mensagem + QStringLiteral("</%1DadosMsg></soap:Body></soap:Envelope>").arg(familia.toLower()))
            .toUtf8();
    }
    // O documento de teste (sem assinatura), com a troca dada, assinado.
    QString Assinado(const QString& arquivo, const QString& raiz, const QString& inf,
                     const std::function<void(QString&)>& troca = {})
    {
        QString xml = QString::fromUtf8(TCertificadosTeste::LerArquivo(PastaFontes() + arquivo));
        // The class [\s\S] also crosses line breaks, which a plain dot would not, so an old
        // signature spread over several lines goes away whole before the new one is made.
        xml.remove(QRegularExpression(QStringLiteral("<Signature[\\s\\S]*</Signature>")));
        // The change comes before signing, so the signature matches the changed text and a refusal
        // can only come from the schema. Changing after signing would test the signature instead.
        if (troca) troca(xml);
        return SemDeclaracao(ssl.Assinar(xml, raiz, inf));
    }
    // O evento de cancelamento assinado (CT-e 4.00 ou MDF-e 3.00).
    QString Cancelamento(const QString& familia, const QString& chave, const QString& protocolo,
                         const QString& justificativa)
    {
        // A family other than CTe is treated as MDF-e, with version 3.00.
        const bool cte = familia == QLatin1String("CTe");
        const QString versao = cte ? QStringLiteral("4.00") : QStringLiteral("3.00");
        // The event Id joins 110111, the 44-digit key and the sequence number, which has three
        // digits for CT-e and two for MDF-e: 53 digits after the letters in the first, 52 in the
        // second. A sequence of the wrong width would fail the schema before the case under test
        // is reached.
        const QString xml =
            QStringLiteral("<evento%1 versao=\"%2\" xmlns=\"http://www.portalfiscal.inf.br/%3\"><infEvento "
                           "Id=\"ID110111%4%5\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>%6</CNPJ><ch%1>%4</ch%1>"
                           "<dhEvento>2026-12-15T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1"
                           "</nSeqEvento><detEvento versaoEvento=\"%2\"><evCanc%1><descEvento>Cancelamento"
                           "</descEvento><nProt>%7</nProt><xJust>%8</xJust></evCanc%1></detEvento></infEvento>"
                           "</evento%1>")
                .arg(familia, versao, familia.toLower(), chave, cte ? QStringLiteral("001") : QStringLiteral("01"),
                     TCertificadosTeste::CNPJEmpresa(), protocolo, justificativa);
        // The root name carries the family, as in eventoCTe, while the signed element is infEvento
        // in both.
        return SemDeclaracao(ssl.Assinar(xml, QStringLiteral("evento") + familia, QStringLiteral("infEvento")));
    }
    // Queries are not signed, so this only needs the version of the family: 4.00 for CTe, 3.00
    // otherwise.
    static QString ConsultaDe(const QString& familia, const QString& chave)
    {
        const QString versao = familia == QLatin1String("CTe") ? QStringLiteral("4.00") : QStringLiteral("3.00");
        return QStringLiteral("<consSit%1 versao=\"%2\" xmlns=\"http://www.portalfiscal.inf.br/%3\"><tpAmb>2"
                              "</tpAmb><xServ>CONSULTAR</xServ><ch%1>%4</ch%1></consSit%1>")
            .arg(familia, versao, familia.toLower(), chave);
    }

    TDFeSSL ssl;
    // Keeps its state between the requests of one test; duplicates, overlaps and queries depend on
    // what earlier requests left in it.
    TAutorizadoraEstrita sefaz;
};

} // namespace

// Sends six requests in a fixed order to the same authorizer. The refused ones come first, while
// nothing is stored, so one kept by mistake would show at once as a range count other than 0.
TEST_F(AutorizadoraEstrita, InutilizacaoGuardaAFaixaERecusaSemGuardarOQueNaoPassa)
{
    const QString boa = Inutilizacao(10, 12, QStringLiteral("NUMEROS PULADOS POR FALHA NO SISTEMA"));
    QString adulterada = Inutilizacao(20, 20, QStringLiteral("NUMERO PULADO POR FALHA NO SISTEMA"));
    // Changed after signing: 29 is as valid for the schema as 20, so only the signature can give
    // the request away.
    adulterada.replace(QStringLiteral("<nNFFin>20</nNFFin>"), QStringLiteral("<nNFFin>29</nNFFin>"));
    QString semAssinatura = boa;
    semAssinatura.remove(QRegularExpression(QStringLiteral("<Signature.*</Signature>")));
    struct Caso {
        const char* nome;
        QString pedido;
        int http;
        QString cStat;      // vazio: recusado
        QString recusa;     // trecho do motivo guardado
        int faixas;         // inutilizações guardadas depois
    };
    // The order matters, because faixas is the running total: 0 for the three refusals, 1 after
    // the new range 10 to 12, and still 1 after the repeat and after 12 to 14, which shares number
    // 12 with the stored range.
    const Caso casos[] = {
        {"assinatura que não confere", adulterada, 500, QString(), QStringLiteral("não confere"), 0},
        {"sem assinatura (o esquema a exige)", semAssinatura, 500, QString(), QStringLiteral("Signature"), 0},
        {"justificativa curta (esquema)", Inutilizacao(30, 30, QStringLiteral("CURTA")), 500, QString(),
         QStringLiteral("inválido"), 0},
        {"faixa nova", boa, 200, QStringLiteral("102"), QString(), 1},
        {"a mesma faixa de novo", boa, 200, QStringLiteral("563"), QString(), 1},
        {"faixa que cruza a guardada", Inutilizacao(12, 14, QStringLiteral("NUMEROS PULADOS POR FALHA NO SISTEMA")),
         200, QStringLiteral("563"), QString(), 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Recusas grows through the whole test, so each case compares with the count taken just
        // before it.
        const int recusasAntes = int(sefaz.Recusas().size());
        const TRespostaHttps r = sefaz.Responde(Envelope(c.pedido));
        EXPECT_EQ(r.Status, c.http) << r.Corpo.toStdString();
        // A refusal gives HTTP 500 and leaves its reason in Recusas, so that is where the reason
        // is checked.
        if (c.cStat.isEmpty()) {
            // Must be fatal: last() on an empty list is not allowed, so the test has to stop here
            // if nothing was recorded.
            ASSERT_EQ(sefaz.Recusas().size(), recusasAntes + 1);
            EXPECT_TRUE(sefaz.Recusas().last().contains(c.recusa)) << sefaz.Recusas().last().toStdString();
        } else {
            EXPECT_EQ(Tag(r.Corpo, QStringLiteral("cStat")), c.cStat) << r.Corpo.toStdString();
            // A 563 is a normal answer with HTTP 200, not a refusal, so the list must not grow.
            EXPECT_EQ(sefaz.Recusas().size(), recusasAntes) << sefaz.Recusas().join('\n').toStdString();
        }
        EXPECT_EQ(sefaz.Inutilizacoes().size(), c.faixas);
    }
    // value(0) gives a default entry when the list is empty, so the checks below fail with a
    // message instead of crashing. They show that the stored range is the first good one, not the
    // crossing one.
    const TAutorizadoraEstrita::TInutilizacao guardada = sefaz.Inutilizacoes().value(0);
    EXPECT_EQ(guardada.Modelo, 55);
    EXPECT_EQ(guardada.Inicio, 10);
    EXPECT_EQ(guardada.Fim, 12);
    EXPECT_EQ(guardada.Protocolo.size(), 15);
}

// Follows one note through its life: unknown, refused when altered, authorized, duplicated and
// queried. Each step relies on the state left by the one before.
TEST_F(AutorizadoraEstrita, NFeAutorizadaUmaVezEConsultadaPeloQueGuarda)
{
    const QString nfe = NFeAssinada();
    const QString chave = QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(nfe).captured(1);
    // Takes the digest from the signed note, to be compared later with the digVal of the
    // authorization and of the query.
    const QString digest = QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>")).match(nfe).captured(1);
    ASSERT_EQ(chave.size(), 44);

    // Consulta antes de ela ter a nota; a nota com um valor trocado depois de assinada.
    TRespostaHttps r = sefaz.Responde(Envelope(Consulta(chave)));
    // 217 says the authorizer does not have the note; it is an ordinary answer and does not enter
    // Recusas.
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("cStat")), QStringLiteral("217"));
    QString adulterada = nfe;
    adulterada.replace(QStringLiteral("<natOp>VENDA DE MERCADORIA</natOp>"), QStringLiteral("<natOp>VENDA</natOp>"));
    // Proves that the replacement found its text. Otherwise the intact note would be sent and
    // authorized, and the steps after it would fail for a misleading reason.
    ASSERT_NE(adulterada, nfe);
    r = sefaz.Responde(Envelope(Lote(adulterada)));
    EXPECT_EQ(r.Status, 500);
    EXPECT_TRUE(sefaz.Documentos().isEmpty());

    // Autorizada com o digest dela; o mesmo envio outra vez é duplicidade.
    r = sefaz.Responde(Envelope(Lote(nfe)));
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("cStat")), QStringLiteral("100")) << r.Corpo.toStdString();
    // The equal digest ties the protocol to this exact signed content, not just to the key.
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("digVal")), digest);
    const QString protocolo = Tag(r.Corpo, QStringLiteral("nProt"));
    EXPECT_EQ(protocolo.size(), 15);
    r = sefaz.Responde(Envelope(Lote(nfe)));
    // The second sending gets 204 and stores nothing, so the count below stays at 1.
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("cStat")), QStringLiteral("204")) << r.Corpo.toStdString();
    EXPECT_EQ(sefaz.Documentos().size(), 1);

    // A consulta responde pelo que ela guarda.
    r = sefaz.Responde(Envelope(Consulta(chave)));
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("cStat")), QStringLiteral("100"));
    // The query must return the protocol given at authorization, not a newly made one.
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("nProt")), protocolo);
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("digVal")), digest);
    const TAutorizadoraEstrita::TDocumento d = sefaz.Documento(chave);
    EXPECT_EQ(d.Situacao, 100);
    EXPECT_EQ(d.Modelo, 55);
    // ConfereAssinaturasDoXml returns the problem found, so empty means that the stored text still
    // matches its signature and was not altered when saved.
    EXPECT_TRUE(ConfereAssinaturasDoXml(d.Assinado).isEmpty()) << ConfereAssinaturasDoXml(d.Assinado).toStdString();
    // Only the altered note counts as a refusal; the 217 and the 204 were normal answers.
    EXPECT_EQ(sefaz.Recusas().size(), 1) << sefaz.Recusas().join('\n').toStdString();
}

// As interferências das provas de falha: antes de gravar, a resposta troca o
// atendimento e nada fica guardado; depois de gravar, a nota fica guardada e
// a resposta é a que a prova pediu (aqui, perdida no caminho).
TEST_F(AutorizadoraEstrita, InterferenciasAntesEDepoisDeGravar)
{
    const QString nfe = NFeAssinada();
    const QString chave = QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(nfe).captured(1);
    QStringList vistos;
    // Returning a response replaces the normal handling; returning nullopt lets the request go on.
    // The hook holds a reference to vistos, so it must not be called after that list is gone.
    sefaz.AntesDeGravar = [&vistos](const TAutorizadoraEstrita::TPedido& p) -> std::optional<TRespostaHttps> {
        vistos << p.Chave;
        if (p.Servico != TAutorizadoraEstrita::TServico::Autorizacao) return std::nullopt;
        TRespostaHttps r;
        r.Status = 503;
        return r;
    };
    TRespostaHttps r = sefaz.Responde(Envelope(Lote(nfe)));
    EXPECT_EQ(r.Status, 503);
    EXPECT_TRUE(sefaz.Documentos().isEmpty());
    // One entry with the right key shows that the hook ran once and that the key had already been
    // read from the request.
    EXPECT_EQ(vistos, QStringList{chave});

    // Without this, the second sending would also end in 503 and never reach the storing step.
    sefaz.AntesDeGravar = nullptr;
    // Acts on authorizations only, so the query further down still gets its answer.
    sefaz.DepoisDeGravar = [](const TAutorizadoraEstrita::TPedido& p, TRespostaHttps& resposta) {
        if (p.Servico == TAutorizadoraEstrita::TServico::Autorizacao) resposta.FecharSemResposta = true;
    };
    r = sefaz.Responde(Envelope(Lote(nfe)));
    EXPECT_TRUE(r.FecharSemResposta);
    // The client got no reply, yet the note is stored as authorized: the state in which a sender
    // must query before sending again.
    EXPECT_EQ(sefaz.Documento(chave).Situacao, 100);
    // A consulta seguinte (sem interferência) acha a nota gravada.
    r = sefaz.Responde(Envelope(Consulta(chave)));
    EXPECT_FALSE(r.FecharSemResposta);
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("nProt")), sefaz.Documento(chave).Protocolo);
    // Both sendings count, including the one answered with 503 that stored nothing; the query does
    // not.
    EXPECT_EQ(sefaz.Quantos(TAutorizadoraEstrita::TServico::Autorizacao), 2);
}

// CT-e e MDF-e: o documento, o modal e o detalhe do evento que não passam no
// esquema oficial, ou a assinatura que não confere, são recusados sem nada
// guardado; o que passa é autorizado, o cancelamento registrado, e a
// consulta responde no leiaute oficial (cada procEvento... com um filho só,
// o evento processado), conferida pelo esquema dela.
TEST_F(AutorizadoraEstrita, CTeEMDFeRecusadosPeloEsquemaDoDocumentoDoModalEDoEvento)
{
    struct Familia {
        const char* nome;
        QString arquivo, raiz, inf;
        QString trocaDocumento[2]; // campo do documento fora do esquema
        QString trocaModal[2];     // campo do modal fora do esquema do modal
    };
    // Each change breaks one format rule: a CFOP of five digits instead of four, an RNTRC of four
    // digits instead of eight, a state code XX and a plate starting with an asterisk. The original
    // texts must exist in the sample files.
    const Familia familias[] = {
        {"CTe", QStringLiteral("/tests/fiscal_cte/dados/cte-rodo-400.xml"), QStringLiteral("CTe"),
         QStringLiteral("infCte"), {QStringLiteral("<CFOP>5353</CFOP>"), QStringLiteral("<CFOP>53530</CFOP>")},
         {QStringLiteral("<RNTRC>12345678</RNTRC>"), QStringLiteral("<RNTRC>1234</RNTRC>")}},
        {"MDFe", QStringLiteral("/tests/fiscal_mdfe/dados/rodo_completo.xml"), QStringLiteral("MDFe"),
         QStringLiteral("infMDFe"), {QStringLiteral("<UFIni>SP</UFIni>"), QStringLiteral("<UFIni>XX</UFIni>")},
         {QStringLiteral("<placa>"), QStringLiteral("<placa>*")}},
    };
    for (const Familia& f : familias) {
        const QString familia = QString::fromLatin1(f.nome);
        SCOPED_TRACE(f.nome);
        const auto troca = [](const QString de, const QString para) {
            // Copies both texts into the returned function, which runs after this call has ended
            // and its parameters are gone.
            return [de, para](QString& xml) {
                // If the sample file no longer has the text, the case would send a good document;
                // this check points to the real cause.
                EXPECT_TRUE(xml.contains(de)) << de.toStdString();
                xml.replace(de, para);
            };
        };
        const QString bom = Assinado(f.arquivo, f.raiz, f.inf);
        const QString chave =
            QRegularExpression(QStringLiteral("Id=\"%1(\\d{44})\"").arg(f.raiz)).match(bom).captured(1);
        ASSERT_EQ(chave.size(), 44);
        QString adulterado = bom;
        // Changed after signing and still valid for the schema, so the refusal has to come from
        // the signature.
        adulterado.replace(QStringLiteral("<serie>1</serie>"), QStringLiteral("<serie>2</serie>"));
        ASSERT_NE(adulterado, bom);
        struct Caso {
            const char* nome;
            QByteArray pedido;
            QString recusa; // vazio: aceito
        };
        // The good document comes fourth on purpose: the refused ones before it must leave nothing
        // behind, and the cancellation after it needs a stored document, so that its refusal comes
        // from the short justification.
        const Caso casos[] = {
            {"documento fora do esquema",
             EnvelopeComprimido(familia, Assinado(f.arquivo, f.raiz, f.inf, troca(f.trocaDocumento[0], f.trocaDocumento[1]))),
             QStringLiteral("inválido")},
            {"modal fora do esquema do modal",
             EnvelopeComprimido(familia, Assinado(f.arquivo, f.raiz, f.inf, troca(f.trocaModal[0], f.trocaModal[1]))),
             QStringLiteral("inválido")},
            {"assinatura que não confere", EnvelopeComprimido(familia, adulterado), QStringLiteral("não confere")},
            {"documento bom", EnvelopeComprimido(familia, bom), QString()},
            {"cancelamento com o detalhe fora do esquema",
             EnvelopeDe(familia, Cancelamento(familia, chave, QStringLiteral("135260000000001"), QStringLiteral("CURTA"))),
             QStringLiteral("inválido")},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            const int recusasAntes = int(sefaz.Recusas().size());
            const TRespostaHttps r = sefaz.Responde(c.pedido);
            if (c.recusa.isEmpty()) {
                EXPECT_EQ(r.Status, 200) << r.Corpo.toStdString();
                EXPECT_EQ(sefaz.Recusas().size(), recusasAntes) << sefaz.Recusas().join('\n').toStdString();
            } else {
                EXPECT_EQ(r.Status, 500);
                ASSERT_EQ(sefaz.Recusas().size(), recusasAntes + 1);
                EXPECT_TRUE(sefaz.Recusas().last().contains(c.recusa)) << sefaz.Recusas().last().toStdString();
            }
        }
        // Só o documento bom ficou, sem evento.
        const TAutorizadoraEstrita::TDocumento d = sefaz.Documento(chave);
        // Fatal because the cancellation below uses the protocol of this document.
        ASSERT_EQ(d.Chave, chave);
        EXPECT_EQ(d.Situacao, 100);
        EXPECT_TRUE(d.Eventos.isEmpty());

        // O cancelamento bom, e a consulta no leiaute oficial.
        const int recusasAntes = int(sefaz.Recusas().size());
        TRespostaHttps r = sefaz.Responde(EnvelopeDe(
            familia, Cancelamento(familia, chave, d.Protocolo, QStringLiteral("FRETE CANCELADO PELO TOMADOR"))));
        EXPECT_EQ(Tag(r.Corpo, QStringLiteral("cStat")), QStringLiteral("135")) << r.Corpo.toStdString();
        // Asked again because d is a copy taken before the cancellation and still says 100.
        EXPECT_EQ(sefaz.Documento(chave).Situacao, 101);
        r = sefaz.Responde(EnvelopeDe(familia, ConsultaDe(familia, chave)));
        const QString corpo = QString::fromUtf8(r.Corpo);
        EXPECT_EQ(sefaz.Recusas().size(), recusasAntes) << sefaz.Recusas().join('\n').toStdString();
        // The official layout uses the same tag name twice, an outer element and the processed
        // event directly inside it.
        const QString tag = QStringLiteral("procEvento") + familia;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("<%1 versao=\"[0-9.]+\"><%1 versao=\"[0-9.]+\" xmlns=").arg(tag))
                        .match(corpo)
                        .hasMatch())
            << corpo.toStdString();
        // Closing tags start with a slash and are not counted, so 2 means one outer and one inner
        // element, that is, a single event.
        EXPECT_EQ(corpo.count(QStringLiteral("<") + tag), 2) << corpo.toStdString();
    }
}

}  // namespace aceitacao_autorizadora_estrita_test
