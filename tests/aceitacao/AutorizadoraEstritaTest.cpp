// A autorizadora falsa estrita da aceitação: recusa o que a de verdade
// recusa (fora do esquema, sem assinatura, assinatura que não confere) sem
// guardar nada, e responde pelo que guarda (duplicidade, faixa já
// inutilizada, consulta de chave que ela tem ou não tem).
#include "fiscal/engine/DoxDFeSSL.h"
#include "tests/support/AutorizadoraEstrita.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/PastaTemporaria.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace aceitacao_autorizadora_estrita_test {

namespace {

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
    QString valor;
    auto it = QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(nome)).globalMatch(QString::fromUtf8(corpo));
    while (it.hasNext()) valor = it.next().captured(1);
    return valor;
}

QString SemDeclaracao(QString xml)
{
    if (xml.startsWith(QStringLiteral("<?xml"))) xml = xml.mid(xml.indexOf(QStringLiteral("?>")) + 2);
    return xml.trimmed();
}

class AutorizadoraEstrita : public ::testing::Test {
protected:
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
    QString NFeAssinada()
    {
        const QString nfe = QString::fromUtf8(
            TCertificadosTeste::LerArquivo(PastaFontes() + QStringLiteral("/tests/fiscal_engine/dados/nfe_teste.xml")));
        return SemDeclaracao(ssl.Assinar(nfe, QStringLiteral("NFe"), QStringLiteral("infNFe")));
    }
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

    TDFeSSL ssl;
    TAutorizadoraEstrita sefaz;
};

} // namespace

TEST_F(AutorizadoraEstrita, InutilizacaoGuardaAFaixaERecusaSemGuardarOQueNaoPassa)
{
    const QString boa = Inutilizacao(10, 12, QStringLiteral("NUMEROS PULADOS POR FALHA NO SISTEMA"));
    QString adulterada = Inutilizacao(20, 20, QStringLiteral("NUMERO PULADO POR FALHA NO SISTEMA"));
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
        const int recusasAntes = int(sefaz.Recusas().size());
        const TRespostaHttps r = sefaz.Responde(Envelope(c.pedido));
        EXPECT_EQ(r.Status, c.http) << r.Corpo.toStdString();
        if (c.cStat.isEmpty()) {
            ASSERT_EQ(sefaz.Recusas().size(), recusasAntes + 1);
            EXPECT_TRUE(sefaz.Recusas().last().contains(c.recusa)) << sefaz.Recusas().last().toStdString();
        } else {
            EXPECT_EQ(Tag(r.Corpo, QStringLiteral("cStat")), c.cStat) << r.Corpo.toStdString();
            EXPECT_EQ(sefaz.Recusas().size(), recusasAntes) << sefaz.Recusas().join('\n').toStdString();
        }
        EXPECT_EQ(sefaz.Inutilizacoes().size(), c.faixas);
    }
    const TAutorizadoraEstrita::TInutilizacao guardada = sefaz.Inutilizacoes().value(0);
    EXPECT_EQ(guardada.Modelo, 55);
    EXPECT_EQ(guardada.Inicio, 10);
    EXPECT_EQ(guardada.Fim, 12);
    EXPECT_EQ(guardada.Protocolo.size(), 15);
}

TEST_F(AutorizadoraEstrita, NFeAutorizadaUmaVezEConsultadaPeloQueGuarda)
{
    const QString nfe = NFeAssinada();
    const QString chave = QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(nfe).captured(1);
    const QString digest = QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>")).match(nfe).captured(1);
    ASSERT_EQ(chave.size(), 44);

    // Consulta antes de ela ter a nota; a nota com um valor trocado depois de assinada.
    TRespostaHttps r = sefaz.Responde(Envelope(Consulta(chave)));
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("cStat")), QStringLiteral("217"));
    QString adulterada = nfe;
    adulterada.replace(QStringLiteral("<natOp>VENDA DE MERCADORIA</natOp>"), QStringLiteral("<natOp>VENDA</natOp>"));
    ASSERT_NE(adulterada, nfe);
    r = sefaz.Responde(Envelope(Lote(adulterada)));
    EXPECT_EQ(r.Status, 500);
    EXPECT_TRUE(sefaz.Documentos().isEmpty());

    // Autorizada com o digest dela; o mesmo envio outra vez é duplicidade.
    r = sefaz.Responde(Envelope(Lote(nfe)));
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("cStat")), QStringLiteral("100")) << r.Corpo.toStdString();
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("digVal")), digest);
    const QString protocolo = Tag(r.Corpo, QStringLiteral("nProt"));
    EXPECT_EQ(protocolo.size(), 15);
    r = sefaz.Responde(Envelope(Lote(nfe)));
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("cStat")), QStringLiteral("204")) << r.Corpo.toStdString();
    EXPECT_EQ(sefaz.Documentos().size(), 1);

    // A consulta responde pelo que ela guarda.
    r = sefaz.Responde(Envelope(Consulta(chave)));
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("cStat")), QStringLiteral("100"));
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("nProt")), protocolo);
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("digVal")), digest);
    const TAutorizadoraEstrita::TDocumento d = sefaz.Documento(chave);
    EXPECT_EQ(d.Situacao, 100);
    EXPECT_EQ(d.Modelo, 55);
    EXPECT_TRUE(ConfereAssinaturasDoXml(d.Assinado).isEmpty()) << ConfereAssinaturasDoXml(d.Assinado).toStdString();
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
    EXPECT_EQ(vistos, QStringList{chave});

    sefaz.AntesDeGravar = nullptr;
    sefaz.DepoisDeGravar = [](const TAutorizadoraEstrita::TPedido& p, TRespostaHttps& resposta) {
        if (p.Servico == TAutorizadoraEstrita::TServico::Autorizacao) resposta.FecharSemResposta = true;
    };
    r = sefaz.Responde(Envelope(Lote(nfe)));
    EXPECT_TRUE(r.FecharSemResposta);
    EXPECT_EQ(sefaz.Documento(chave).Situacao, 100);
    // A consulta seguinte (sem interferência) acha a nota gravada.
    r = sefaz.Responde(Envelope(Consulta(chave)));
    EXPECT_FALSE(r.FecharSemResposta);
    EXPECT_EQ(Tag(r.Corpo, QStringLiteral("nProt")), sefaz.Documento(chave).Protocolo);
    EXPECT_EQ(sefaz.Quantos(TAutorizadoraEstrita::TServico::Autorizacao), 2);
}

}  // namespace aceitacao_autorizadora_estrita_test
