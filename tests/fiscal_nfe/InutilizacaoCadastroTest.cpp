// Inutilização de numeração (assinatura conferida por xmlsec1, ProcInutNFe
// gravado) e consulta ao cadastro (com o invólucro de Mato Grosso), contra
// uma autorizadora falsa em 127.0.0.1.
#include "tests/fiscal_nfe/NFeComponenteApoio.h"
#include "tests/support/ServidorHttpsFalso.h"
#include "tests/support/ValidaPedidoSefaz.h"

#include <QFile>
#include <QRegularExpression>

namespace inutilizacao_cadastro_test {

using namespace ApoioComponenteNFe;

namespace {

// Must equal the path Tabela appends for NfeInutilizacao_4.00. The server picks its answer by this
// route, so the two have to change together.
const QByteArray RotaInutilizacao = QByteArrayLiteral("/ws/NFeInutilizacao4.asmx");
const QByteArray RotaCadastro = QByteArrayLiteral("/ws/CadConsultaCadastro4.asmx");

// Builds the reply the component expects to unpack: corpo goes unescaped inside nfeResultMsg in a
// SOAP 1.2 envelope, so it has to be well-formed XML already. Conversion to UTF-8 happens once,
// after joining, which keeps accents such as those in xMotivo intact.
TRespostaHttps Soap(const QString& corpo)
{
    TRespostaHttps r;
    r.Corpo = (QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                              "<nfeResultMsg>")
                  + corpo + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>"))
                  .toUtf8();
    return r;
}

// The value 102 selects both the approval text and the nProt element; any other value gives the
// rejection text and no protocol at all. The state, year, CNPJ, model, series and range 10 to 12
// are fixed and repeat what the range test sends, so changing one side means changing the other.
QString RetInut(int cStat)
{
    return QStringLiteral("<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut><tpAmb>2"
                          "</tpAmb><verAplic>SP_NFE</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
                          "<ano>25</ano><CNPJ>12345678000195</CNPJ><mod>65</mod><serie>2</serie><nNFIni>10</nNFIni>"
                          "<nNFFin>12</nNFFin><dhRecbto>2025-07-02T10:00:00-03:00</dhRecbto>%3</infInut></retInutNFe>")
        .arg(cStat)
        .arg(cStat == 102 ? QStringLiteral("Inutilização de número homologado")
                          : QStringLiteral("Rejeição: Faixa de inutilização já inutilizada anteriormente"))
        .arg(cStat == 102 ? QStringLiteral("<nProt>135250000000321</nProt>") : QString());
}

// Adds a fake HTTPS server to the base fixture and points the component at it. Each test gets its
// own server and component, so request counts and registered answers start fresh.
class InutilizacaoTeste : public ComponenteNFeTeste {
protected:
    void SetUp() override
    {
        // The base goes first because it creates nfe, which the lines below configure.
        ComponenteNFeTeste::SetUp();
        ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
        TConfiguracoesNFe& c = nfe->Configuracoes();
        // The extra section is appended after the last one of Tabela, so its key belongs to
        // [NFe_MT_H]. Mato Grosso gets a path of its own, different from the one the SP sections
        // use for the same service.
        c.WebServices().SetParams(Tabela(sefaz.Endereco()) << QStringLiteral("[NFe_MT_H]")
                                                            << QStringLiteral("NfeConsultaCadastro_4.00=")
                                                                   + sefaz.Url(QStringLiteral("/ws/MT/CadConsultaCadastro4")));
        // Handing over the table and reading it are two steps, in this order; a test that changes
        // the table later repeats both.
        nfe->LerParamsIni(false);
        c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        nfe->SSL().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        // The fake server's certificate comes from a test authority, so the client needs that
        // authority's file to accept the TLS connection.
        nfe->SSL().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        c.WebServices().SetTimeOut(5000);
    }
    TServidorHttpsFalso sefaz;
};

} // namespace

// Bad input has to be refused before anything reaches the network, which the request count at the
// end confirms. Each refusal is recognised by its exact message.
TEST_F(InutilizacaoTeste, JustificativaEModeloConferidos)
{
    TNFeInutilizacao& inu = nfe->WebServices().NFeInutilizacao();
    // The raw text has 17 characters, two spaces on each side of 13, so it would pass the minimum
    // of 15 if the length were taken before trimming.
    const QString curta = QStringLiteral("  Erro no caixa  ");  // 13 depois de aparar
    EXPECT_EQ(Falha([&] { inu.SetJustificativa(curta); }),
        QStringLiteral("A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres"));
    // Exactly at the limit: "Numeração" has 9 characters, the space makes 10 and "pulad" makes 15,
    // so no exception is expected.
    EXPECT_EQ(Falha([&] { inu.SetJustificativa(QStringLiteral("Numeração pulad")); }), QString());  // 15, com acento
    // Blanks trim down to nothing, and that case has its own message instead of the minimum-length
    // one.
    EXPECT_EQ(Falha([&] { inu.SetJustificativa(QStringLiteral("   ")); }),
        QStringLiteral("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica"));

    // The check digits are 00 where 95 would be right for this number. The message shows the CNPJ
    // with its punctuation already removed.
    EXPECT_EQ(Falha([&] {
        nfe->WebServices().InutilizarNumeracao(QStringLiteral("12.345.678/0001-00"), QStringLiteral("Numeracao pulada no caixa"),
            25, 65, 2, 10, 12);
    }),
        QStringLiteral("CNPJ: 12345678000100, inválido."));
    // Here the CNPJ is valid, so the refusal can be put down to the model alone.
    EXPECT_EQ(Falha([&] {
        nfe->WebServices().InutilizarNumeracao(QStringLiteral("12.345.678/0001-95"), QStringLiteral("Numeracao pulada no caixa"),
            25, 57, 2, 10, 12);
    }),
        QStringLiteral("Modelo Inválido: 57"));
    EXPECT_EQ(sefaz.QuantidadeRequisicoes(), 0);
}

TEST_F(InutilizacaoTeste, FaixaInutilizadaAssinadaEGravada)
{
    struct Caso {
        int cStat;
        bool sucesso;
    };
    // A autorizadora confere o envelope e o pedido como a de verdade: uma só
    // declaração XML, SOAP 1.2, inutNFe válido pelo esquema.
    sefaz.ConfereCom(ConfereRequisicaoSefaz);
    // Both outcomes run on the same component and server, so the second pass also shows that
    // results of the first, such as cStat, are replaced.
    for (const Caso c : {Caso{102, true}, Caso{563, false}}) {
        sefaz.Responde(RotaInutilizacao, Soap(RetInut(c.cStat)));
        // The log handler copies this flag into its tratado argument, so the expected rejection is
        // marked as handled. The call below is not wrapped in Falha, and an exception escaping
        // from it would fail the test.
        TratarLog = !c.sucesso;
        nfe->WebServices().InutilizarNumeracao(QStringLiteral("12.345.678/0001-95"),
            QStringLiteral("Numeração pulada no caixa"), 2025, 65, 2, 10, 12);
        TNFeInutilizacao& inu = nfe->WebServices().NFeInutilizacao();
        EXPECT_EQ(sefaz.Recusas(), QList<QString>());
        EXPECT_EQ(inu.cStat, c.cStat);
        EXPECT_EQ(inu.CNPJ, QStringLiteral("12345678000195"));
        // The parts are ID, state 35, year 25, the 14 digits of the CNPJ, model 65, series 002,
        // then 000000010 and 000000012. The year was passed as 2025 but enters with two digits;
        // series and numbers are padded to 3 and 9.
        EXPECT_EQ(inu.ID, QStringLiteral("ID35251234567800019565002000000010000000012"));
        const QString pedido = QString::fromUtf8(sefaz.UltimaRequisicao().Corpo);
        // The opening mark leaves out the closing bracket because the tag may carry attributes.
        // What is left of that tag is cut on the next line, after the first '>', so that xmlsec1
        // receives the signed document alone.
        const QString inut = RetornarConteudoEntre(pedido, QStringLiteral("<nfeDadosMsg"), QStringLiteral("</nfeDadosMsg>"));
        const QString xs = Xmlsec(pasta, inut.mid(inut.indexOf(QLatin1Char('>')) + 1), QStringLiteral("infInut"));
        // Without xmlsec1 installed the signature check is skipped and the rest of the test still
        // runs.
        if (xs != QLatin1String("pular")) { EXPECT_EQ(xs, QString()) << xs.toStdString(); }

        // Same digits as the ID above, without its two leading letters.
        const QString nome = QStringLiteral("35251234567800019565002000000010000000012-procInutNFe.xml");
        EXPECT_TRUE(inu.NomeArquivo.endsWith(QLatin1Char('/') + nome)) << inu.NomeArquivo.toStdString();
        EXPECT_TRUE(QFile::exists(inu.NomeArquivo));
        QString erro;
        // Runs in both passes: a rejected request is also recorded, and its file has to satisfy
        // the schema even without a protocol number.
        EXPECT_TRUE(nfe->SSL().Validar(inu.XML_ProcInutNFe,
            nfe->Configuracoes().Arquivos().PathSchemas() + QStringLiteral("procInutNFe_v4.00.xsd"), erro))
            << erro.toStdString();
        if (c.sucesso) { EXPECT_EQ(inu.Protocolo, QStringLiteral("135250000000321")); }
        if (!c.sucesso) { EXPECT_EQ(Log.last(), QStringLiteral("ERRO: Rejeição: Faixa de inutilização já inutilizada anteriormente")); }
    }
}

// Covers the extra consultaCadastro level that Mato Grosso requires around nfeDadosMsg, and that
// it does not leak into the next call made on the same object.
TEST_F(InutilizacaoTeste, CadastroDeMatoGrossoUmNivelAbaixo)
{
    const QString ret = QStringLiteral("<retConsCad versao=\"2.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infCons>"
                                       "<verAplic>MT</verAplic><cStat>111</cStat><xMotivo>Consulta cadastro com uma "
                                       "ocorrência</xMotivo><UF>MT</UF><IE>131234567</IE><dhCons>2025-07-02T10:00:00-04:00"
                                       "</dhCons><cUF>51</cUF></infCons></retConsCad>");
    // Registered without a route, so the same answer serves the MT path and, later, the SP path.
    sefaz.Responde(Soap(ret));
    // The base fixture leaves the model at NFC-e, while the table has an MT section for NF-e only.
    nfe->Configuracoes().Geral().SetModeloDF(TpcnModeloDF::moNFe);
    TNFeConsultaCadastro& cad = nfe->WebServices().NFeConsultaCadastro();
    // Lower case on purpose: the state still has to be recognised as Mato Grosso.
    cad.UF = QStringLiteral("mt");
    cad.IE = QStringLiteral("131234567");
    // IE and CNPJ are both filled in to check precedence: the request must carry the IE and leave
    // the CNPJ out.
    cad.CNPJ = QStringLiteral("12345678000195");
    bool ok = false;
    EXPECT_EQ(Falha([&] { ok = cad.Executar(); }), QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(cad.cStat, 111);
    const QString mt = QString::fromUtf8(sefaz.UltimaRequisicao().Corpo);
    // The pattern demands a bare nfeDadosMsg directly inside consultaCadastro; attributes are
    // allowed on the outer element alone. The SP check further down allows them on nfeDadosMsg
    // itself.
    EXPECT_TRUE(mt.contains(QRegularExpression(QStringLiteral("<consultaCadastro[^>]*><nfeDadosMsg><ConsCad"))))
        << mt.toStdString();
    EXPECT_TRUE(mt.contains(QStringLiteral("<IE>131234567</IE>")));
    EXPECT_FALSE(mt.contains(QStringLiteral("<CNPJ>")));

    // A próxima chamada volta a nfeDadosMsg.
    cad.UF = QStringLiteral("SP");
    EXPECT_TRUE(cad.Executar());
    const QString sp = QString::fromUtf8(sefaz.UltimaRequisicao().Corpo);
    EXPECT_TRUE(sp.contains(QRegularExpression(QStringLiteral("<nfeDadosMsg[^>]*><ConsCad")))) << sp.toStdString();
    EXPECT_FALSE(sp.contains(QStringLiteral("consultaCadastro")));
}

TEST_F(InutilizacaoTeste, AdministracaoDoCSCEChamadaGenerica)
{
    // A chave vai na seção NFCe_SP_H, a primeira da tabela.
    QStringList t = Tabela(sefaz.Endereco());
    // Index 0 holds the [NFCe_SP_H] header, so index 1 is the first key under it. Appended at the
    // end, the key would fall into [NFe_AN_H].
    t.insert(1, QStringLiteral("AdministrarCSCNFCe_1.00=") + sefaz.Url(QStringLiteral("/ws/csc")));
    nfe->Configuracoes().WebServices().SetParams(t);
    nfe->LerParamsIni(false);
    TRespostaHttps r;
    // Written by hand because this service answers inside admCscNFCeResult, whereas Soap wraps its
    // text in nfeResultMsg.
    r.Corpo = QByteArrayLiteral(
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><admCscNFCeResult>"
        "<retAdmCscNFCe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb><indOp>3</indOp>"
        "<cStat>152</cStat><xMotivo>CSC revogado</xMotivo></retAdmCscNFCe></admCscNFCeResult></soap:Body></soap:Envelope>");
    sefaz.Responde(QByteArrayLiteral("/ws/csc"), r);
    TAdministrarCSCNFCe& csc = nfe->WebServices().AdministrarCSCNFCe();
    csc.RaizCNPJ = QStringLiteral("12345678");
    csc.indOp = TindOp::indOp3;
    // The number 1 has to leave as 000001, padded to six digits, as checked below.
    csc.idCsc = 1;
    csc.codigoCsc = CSCTeste;
    EXPECT_TRUE(csc.Executar());
    EXPECT_EQ(csc.Mensagem, QStringLiteral("CSC revogado"));
    const QString pedido = QString::fromUtf8(sefaz.UltimaRequisicao().Corpo);
    EXPECT_TRUE(pedido.contains(QStringLiteral("<idCsc>000001</idCsc>"))) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains(QStringLiteral("nfeCabecMsg"))) << pedido.toStdString();

    // Chamada genérica: a mensagem vai como está; volta o corpo SOAP.
    TRespostaHttps g;
    g.Corpo = QByteArrayLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                                "<qualquer>ok</qualquer></soap:Body></soap:Envelope>");
    sefaz.Responde(QByteArrayLiteral("/ws/generico"), g);
    TNFeEnvioWebService& env = nfe->WebServices().NFeEnvioWebService();
    // The address is given directly to the service object, so this call needs no entry in the
    // table.
    env.URLEnvio = sefaz.Url(QStringLiteral("/ws/generico"));
    env.SoapAction = QStringLiteral("http://teste/acao");
    env.XMLEnvio = QStringLiteral("<pedido>1</pedido>");
    EXPECT_TRUE(env.Executar());
    // What comes back is the content of Body, with the envelope and the Body tags removed.
    EXPECT_EQ(env.RespostaServico, QStringLiteral("<qualquer>ok</qualquer>"));
    EXPECT_TRUE(QString::fromUtf8(sefaz.UltimaRequisicao().Corpo).contains(QStringLiteral("<pedido>1</pedido>")));
}

}  // namespace inutilizacao_cadastro_test
