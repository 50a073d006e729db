// Distribuição de DF-e pelo componente: pedido por último NSU, NSU ou chave
// ao ambiente nacional, nomes e gravação dos documentos entregues, contra
// uma autorizadora falsa em 127.0.0.1.
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "tests/fiscal_nfe/NFeComponenteApoio.h"
#include "tests/support/ServidorHttpsFalso.h"

#include <QFile>

namespace distribuicao_n_fe_test {

using namespace ApoioComponenteNFe;

namespace {

// Both constants are 44-digit access keys that have to match the keys inside the fixture
// documents, because the expected file names below are built from them. ChaveRes also names the
// event summary and is the key used in the query by key.
const QString ChaveRes = QStringLiteral("35241211111111000191550010000000011000000010");
const QString ChaveProc = QStringLiteral("35241222222222000191550010000000021000000020");

QByteArray Fixture(const QString& nome)
{
    return TCertificadosTeste::LerArquivo(PastaFontes() + QStringLiteral("/tests/fiscal_engine/dados/dfe/") + nome);
}

// The document is gzipped and then Base64-encoded, the form in which a docZip element carries its
// content. Base64 is plain ASCII, so fromLatin1 loses nothing. The three-argument arg replaces the
// markers in a single pass, so inserted text is not searched for markers again.
QString DocZip(const QString& nsu, const QString& schema, const QByteArray& documento)
{
    return QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
        .arg(nsu, schema, QString::fromLatin1(CompactarGZip(documento).toBase64()));
}

TRespostaHttps Resposta(int cStat, const QString& lote)
{
    TRespostaHttps r;
    // Both arg calls bind to the first literal only; the batch is concatenated afterwards and is
    // never scanned for markers. Only 137 selects "Nenhum documento localizado", so every other
    // code carries "Documento localizado". An empty batch leaves out the loteDistDFeInt element
    // altogether.
    r.Corpo = (QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                              "<nfeDistDFeInteresseResponse><nfeDistDFeInteresseResult><retDistDFeInt xmlns=\""
                              "http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb><verAplic>1.5.11"
                              "</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><dhResp>2024-12-12T12:00:00-03:00"
                              "</dhResp><ultNSU>000000000000005</ultNSU><maxNSU>000000000000009</maxNSU>")
                      .arg(cStat)
                      .arg(cStat == 137 ? QStringLiteral("Nenhum documento localizado")
                                        : QStringLiteral("Documento localizado"))
        + (lote.isEmpty() ? QString() : QStringLiteral("<loteDistDFeInt>") + lote + QStringLiteral("</loteDistDFeInt>"))
        + QStringLiteral("</retDistDFeInt></nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse></soap:Body>"
                         "</soap:Envelope>"))
                  .toUtf8();
    return r;
}

class DistribuicaoTeste : public ComponenteNFeTeste {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the lines below use nfe and pasta. The ASSERT on the
        // server stops the setup, and the test body with it, before an address is taken from a
        // server that did not start.
        ComponenteNFeTeste::SetUp();
        RegistrarConversorEventoNFe();
        ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
        TConfiguracoesNFe& c = nfe->Configuracoes();
        c.Geral().SetModeloDF(TpcnModeloDF::moNFe);
        c.WebServices().SetParams(Tabela(sefaz.Endereco()));
        nfe->LerParamsIni(false);
        c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        nfe->SSL().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        nfe->SSL().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        c.WebServices().SetTimeOut(5000);
        c.Arquivos().SetPathSalvar(pasta.Arquivo(QStringLiteral("down")) + QLatin1Char('/'));
    }
    // Each test gets its own fixture object, so replies and recorded requests do not pass from one
    // test to another.
    TServidorHttpsFalso sefaz;
};

} // namespace

TEST_F(DistribuicaoTeste, NenhumDocumentoEPedidoPorChave)
{
    sefaz.Responde(Resposta(137, QString()));
    // The CNPJ is passed with punctuation and must reach the wire as digits only:
    // 12.345.678/0001-95 becomes 12345678000195. Code 137 counts as success with empty lists, not
    // as a failure.
    EXPECT_TRUE(nfe->DistribuicaoDFePorChaveNFe(35, QStringLiteral("12.345.678/0001-95"), ChaveRes));
    TDistribuicaoDFe& d = nfe->WebServices().DistribuicaoDFe();
    EXPECT_EQ(d.retDistDFeInt().docZip.Count(), 0);
    EXPECT_TRUE(d.ListaArqs.isEmpty());
    EXPECT_EQ(d.Mensagem, QStringLiteral("Nenhum documento localizado"));
    const TRequisicaoHttps req = sefaz.UltimaRequisicao();
    // State 35 is passed in the call, yet the request has to go to the AN route.
    EXPECT_EQ(req.Rota, QByteArrayLiteral("/ws/AN/NFeDistribuicaoDFe.asmx"));
    const QString corpo = QString::fromUtf8(req.Corpo);
    EXPECT_TRUE(corpo.contains(QStringLiteral("<nfeDistDFeInteresse"))) << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(QStringLiteral("<consChNFe><chNFe>") + ChaveRes + QStringLiteral("</chNFe></consChNFe>")));
    EXPECT_TRUE(corpo.contains(QStringLiteral("<CNPJ>12345678000195</CNPJ>")));

    // Outro código (limite de consumo) é falha com o motivo.
    TRespostaHttps r656 = Resposta(656, QString());
    // Resposta gives 656 the default text, so the reason is swapped directly in the UTF-8 body.
    r656.Corpo.replace("Documento localizado", "Rejeição: Consumo Indevido");
    sefaz.Responde(r656);
    EXPECT_EQ(Falha([&] { nfe->DistribuicaoDFePorUltNSU(35, QStringLiteral("12345678000195"), QStringLiteral("0")); }),
        QStringLiteral("Rejeição: Consumo Indevido"));
}

TEST_F(DistribuicaoTeste, LoteMistoNomeadoEGravado)
{
    // The order of the three documents fixes the indexes checked below: 0 is the invoice summary,
    // 1 the full invoice, 2 the event summary.
    const QString lote = DocZip("1", "resNFe_v1.01.xsd", Fixture(QStringLiteral("resNFe.xml")))
        + DocZip("2", "procNFe_v4.00.xsd", Fixture(QStringLiteral("procNFe.xml")))
        + DocZip("3", "resEvento_v1.01.xsd", Fixture(QStringLiteral("resEvento.xml")));
    sefaz.Responde(Resposta(138, lote));

    // The false round has to come first: the event file has the same name in both rounds, so once
    // the true round had written it, the check for its absence would fail.
    for (bool salvarEvento : {false, true}) {
        nfe->Configuracoes().Arquivos().SetSalvarEvento(salvarEvento);
        EXPECT_TRUE(nfe->DistribuicaoDFePorUltNSU(35, QStringLiteral("12345678000195"), QStringLiteral("0")));
        TDistribuicaoDFe& d = nfe->WebServices().DistribuicaoDFe();
        // The size must be 3 in both rounds, which shows that the list restarts with each query
        // instead of growing to 6. It also counts the event summary that was named but not saved.
        ASSERT_EQ(d.ListaArqs.size(), 3);
        EXPECT_TRUE(d.ListaArqs.at(0).endsWith(QLatin1Char('/') + ChaveRes + QStringLiteral("-resNFe.xml")));
        EXPECT_TRUE(d.ListaArqs.at(1).endsWith(QLatin1Char('/') + ChaveProc + QStringLiteral("-nfe.xml")));
        // An event name joins the type, the key and a two-digit sequence: 110111, then the 44
        // digits, then 01.
        EXPECT_TRUE(d.ListaArqs.at(2).endsWith(QLatin1Char('/') + QStringLiteral("110111") + ChaveRes
            + QStringLiteral("01-resEventoNFe.xml")))
            << d.ListaArqs.at(2).toStdString();
        EXPECT_TRUE(QFile::exists(d.ListaArqs.at(0)));
        EXPECT_TRUE(QFile::exists(d.ListaArqs.at(1)));
        // O resumo de evento só é gravado com SalvarEvento.
        EXPECT_EQ(QFile::exists(d.ListaArqs.at(2)), salvarEvento);
        EXPECT_EQ(d.retDistDFeInt().docZip.Items(1).NomeArq, d.ListaArqs.at(1));
    }
}

}  // namespace distribuicao_n_fe_test
