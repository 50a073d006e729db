// Resposta perdida no envio da NFC-e: a nota só é mandada de novo quando a
// consulta da chave responde que a SEFAZ não a tem. Se a consulta também fica
// sem resposta, mandar de novo poderia entregar a mesma nota duas vezes.
#include "issuing/nfe/model.nf.h"
#include "tests/bridge/PonteApoio.h"

#include <QRegularExpression>

namespace reenvio_sem_resposta_test {

namespace {

const QByteArray RotaAutorizacao = QByteArrayLiteral("/ws/NFeAutorizacao4.asmx");
const QByteArray RotaConsulta = QByteArrayLiteral("/ws/NFeConsultaProtocolo4.asmx");

// Stands for a connection closed with no reply, so the caller cannot tell whether the note was
// received.
TRespostaHttps Perdida()
{
    TRespostaHttps r;
    r.FecharSemResposta = true;
    return r;
}

// Builds the reply from the request itself: the 44 digits inside chNFe are captured and put back
// through %1, so the answer names the key that was asked about. If the body holds no such key, the
// capture is empty and so is the chNFe returned.
TRespostaHttps NaoConsta(const TRequisicaoHttps& req)
{
    const QString chave =
        QRegularExpression(QStringLiteral("<chNFe>(\\d{44})</chNFe>")).match(QString::fromUtf8(req.Corpo)).captured(1);
    TRespostaHttps r;
    r.Corpo = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                             "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
                             "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\"><retConsSitNFe "
                             "versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb><verAplic>SP"
                             "</verAplic><cStat>217</cStat><xMotivo>Rejeição: NF-e não consta na base de dados da "
                             "SEFAZ</xMotivo><cUF>35</cUF><dhRecbto>2026-12-13T09:40:00-03:00</dhRecbto><chNFe>%1"
                             "</chNFe></retConsSitNFe></nfeResultMsg></soap:Body></soap:Envelope>")
                  .arg(chave)
                  .toUtf8();
    return r;
}

class ReenvioSemResposta : public TestePonte {
protected:
    void SetUp() override
    {
        // The base setup runs first. A failed ASSERT_TRUE below leaves SetUp early, and GoogleTest
        // then skips the test body.
        TestePonte::SetUp();
        ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
        EmpresaCompleta();
        UsaSefaz(sefaz);
        // Both tests start from a lost authorization and differ only in what the consulta route
        // answers.
        sefaz.Responde(RotaAutorizacao, Perdida());
    }
    // Counts authorization requests by route prefix, so consultas are left out and text after the
    // route does not matter.
    int Envios() const
    {
        int n = 0;
        for (const TRequisicaoHttps& r : sefaz.Requisicoes())
            if (r.Rota.startsWith(RotaAutorizacao)) ++n;
        return n;
    }
    TServidorHttpsFalso sefaz;
};

} // namespace

TEST_F(ReenvioSemResposta, ConsultaSemRespostaNaoReenviaEDizParaConsultar)
{
    sefaz.Responde(RotaConsulta, Perdida());
    const int id = NFCe();
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    EXPECT_EQ(Envios(), 1);
    // An empty list shows that no wait for a second attempt took place.
    EXPECT_TRUE(Esperas.isEmpty());
    EXPECT_EQ(r.cStat, 0);
    EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("consulte a NF antes de transmitir outra vez"))) << r.xMotivo.toStdString();
    EXPECT_TRUE(r.TalvezAutorizada);
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    EXPECT_EQ(nf->GetSITUACAO(), 3);
    EXPECT_EQ(nf->GetCHAVE().size(), 44); // a chave fica para a consulta achar a nota
    // DigestValue belongs to the XML signature, so this checks that the signed document was kept
    // along with its key.
    EXPECT_TRUE(nf->GetXML().contains(QStringLiteral("<DigestValue>")));
}

TEST_F(ReenvioSemResposta, ConsultaQueNaoAchaANotaLiberaOReenvio)
{
    // A function is registered instead of a fixed reply because the key is not known yet at this
    // point.
    sefaz.RespondeCom(RotaConsulta, NaoConsta);
    const int id = NFCe();
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    // First send lost, consulta answers 217, second send: two in total, with the single wait of
    // 7000 checked below.
    EXPECT_EQ(Envios(), 2);
    EXPECT_EQ(Esperas, QList<int>{7000});
    EXPECT_FALSE(r.xMotivo.contains(QStringLiteral("consulte a NF"))) << r.xMotivo.toStdString();
    // Unlike the other test, the 217 reply settles the doubt that a lost answer leaves.
    EXPECT_FALSE(r.TalvezAutorizada);
}

}  // namespace reenvio_sem_resposta_test
