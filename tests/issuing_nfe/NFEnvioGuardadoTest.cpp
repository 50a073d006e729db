// Versões enviadas da NF (NF_ENVIOS): a gravação antes do envio é também a
// trava da transmissão; uma versão sem desfecho segura a nota (sem outra
// versão, sem edição, exclusão ou inutilização); uma versão autorizada não
// volta atrás. O diário é o mesmo código do diário dos documentos de
// transporte (DOC_ENVIOS).
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "tests/issuing_nfe/NFTeste.h"

#include <functional>

namespace nf_envio_guardado_test {

namespace {

class NFEnvioGuardado : public TesteNF {
protected:
    TEnvioNF Versao(int id, const QString& digest, int tpEmis = 1)
    {
        TEnvioNF e;
        e.IDNF = id;
        e.Chave = QStringLiteral("3526121234567800019565001000000101%1").arg(tpEmis == 9 ? QStringLiteral("9") : QStringLiteral("1")) +
                  QStringLiteral("12345678") + QStringLiteral("0");
        e.CNF = 12345678;
        e.TpEmis = tpEmis;
        e.Emissao = QDateTime(QDate(2026, 12, 14), QTime(10, 30));
        e.Digest = digest;
        e.XML = QStringLiteral("<NFe><DigestValue>%1</DigestValue></NFe>").arg(digest);
        return e;
    }
    int Situacao(int id) { return int(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id))); }
};

} // namespace

// A nota presa por uma versão sem desfecho diz o caminho que vale: a
// substituída na venda não vai mais à SEFAZ (Transmitir a recusa), e o aviso
// da edição não oferece Transmitir; a outra é consultada (ou transmitida, que
// consulta antes).
TEST_F(NFEnvioGuardado, EdicaoRecusadaDizOCaminhoDaNotaSubstituida)
{
    struct TCaso {
        const char* nome;
        bool substituida;
        const char* dito;
    };
    const TCaso casos[] = {
        {"enviada sem resposta", false, "ou Transmitir, que consulta antes"},
        {"substituída na venda", true, "foi substituída na venda pela nº 302"},
    };
    int numero = 201;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto envios = NovoNFEnvioModel();
        const int id = InsereNF(65, QStringLiteral("1"), numero++);
        ASSERT_GT(envios->registra(Versao(id, QStringLiteral("AAA=")), QDateTime()), 0);
        banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 3 WHERE ID = %1").arg(id));
        if (c.substituida) {
            const int nova = InsereNF(65, QStringLiteral("1"), 302);
            banco.Executa(QStringLiteral("INSERT INTO NF_SUBSTITUICOES (ID_NF, ID_NF_SUBSTITUTA, REGISTRO, SITUACAO) "
                                         "VALUES (%1, %2, CURRENT_TIMESTAMP, 0)")
                              .arg(id)
                              .arg(nova));
        }
        dialogos.Limpa();
        EXPECT_FALSE(NFEmEdicao(id));
        const QString dito = dialogos.Mensagens().join('|');
        EXPECT_TRUE(dito.contains(QString::fromUtf8(c.dito))) << dito.toStdString();
        EXPECT_EQ(dito.contains(QStringLiteral("Transmitir")), !c.substituida) << dito.toStdString();
    }
}

TEST_F(NFEnvioGuardado, GravacaoAntesDoEnvioTravaANotaEGuardaODocumento)
{
    auto envios = NovoNFEnvioModel();
    const int id = InsereNF(65, QStringLiteral("1"), 101);
    const int v1 = envios->registra(Versao(id, QStringLiteral("AAA="), 9), QDateTime());
    ASSERT_GT(v1, 0);
    EXPECT_EQ(Situacao(id), 1);
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    EXPECT_EQ(nf->GetCHAVE().size(), 44);
    EXPECT_EQ(nf->GetTPEMIS(), 9);
    EXPECT_EQ(nf->GetDATA_EMISSAO(), QDate(2026, 12, 14));
    EXPECT_EQ(envios->codigoNumerico(id), 12345678);

    // A mesma nota não é registrada de novo: nem travada, nem com versão pendente.
    EXPECT_EQ(envios->registra(Versao(id, QStringLiteral("BBB=")), QDateTime()), 0);
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 3 WHERE ID = %1").arg(id));
    EXPECT_EQ(envios->registra(Versao(id, QStringLiteral("BBB=")), QDateTime()), 0);
    TEnvioNF pendente;
    ASSERT_TRUE(envios->pendente(id, pendente));
    EXPECT_EQ(pendente.ID, v1);
    EXPECT_EQ(pendente.XML, QStringLiteral("<NFe><DigestValue>AAA=</DigestValue></NFe>"));

    // Enquanto pendente, a nota (situação 3) não muda, não some e não é inutilizada.
    EXPECT_FALSE(NFEmEdicao(id));
    EXPECT_FALSE(NovoNFModel()->exclui(id));
    EXPECT_FALSE(NovoNFModel()->marcaInutilizada(id, 102, QStringLiteral("1"), QStringLiteral("X")));
    EXPECT_FALSE(NovoNFModel()->gravaDestinatario(id, QStringLiteral("52998224725"), QStringLiteral("MARIA")));
    EXPECT_FALSE(NovoNFModel()->marcaTransmitindo(id, QDateTime::currentDateTime(), QDateTime()));

    // Recusada: libera a nota para uma versão nova; as duas ficam guardadas.
    EXPECT_TRUE(envios->gravaResultado(v1, reRecusado, 225, QStringLiteral("Rejeição"), QString()));
    EXPECT_TRUE(NFEmEdicao(id));
    const int v2 = envios->registra(Versao(id, QStringLiteral("BBB=")), QDateTime());
    ASSERT_GT(v2, v1);
    EXPECT_EQ(envios->daNF(id).size(), 2u);
    TEnvioNF achada;
    EXPECT_TRUE(envios->porChave(id, Versao(id, QString(), 9).Chave, QStringLiteral("AAA="), achada));
    EXPECT_EQ(achada.ID, v1);
    EXPECT_FALSE(envios->porChave(id, Versao(id, QString(), 9).Chave, QStringLiteral("BBB="), achada));
    EXPECT_FALSE(envios->porChave(id + 1, Versao(id, QString(), 9).Chave, QString(), achada));

    // Autorizada não volta: nem a pendente, nem recusada.
    EXPECT_TRUE(envios->gravaResultado(v2, reAutorizado, 100, QStringLiteral("Autorizado"), QStringLiteral("135")));
    EXPECT_FALSE(envios->marcaReenvio(v2));
    EXPECT_FALSE(envios->gravaResultado(v2, reRecusado, 217, QString(), QString()));
    ASSERT_TRUE(envios->ultimo(id, achada));
    EXPECT_EQ(achada.Resultado, reAutorizado);
    EXPECT_EQ(achada.NProt, QStringLiteral("135"));
}

TEST_F(NFEnvioGuardado, RegistroRecusaVersaoIncompleta)
{
    auto envios = NovoNFEnvioModel();
    const int id = InsereNF(65, QStringLiteral("1"), 102);
    TEnvioNF semXML = Versao(id, QStringLiteral("AAA="));
    semXML.XML.clear();
    TEnvioNF semDigest = Versao(id, QString());
    TEnvioNF semChave = Versao(id, QStringLiteral("AAA="));
    semChave.Chave = QStringLiteral("123");
    for (const TEnvioNF& e : {semXML, semDigest, semChave}) {
        EXPECT_EQ(envios->registra(e, QDateTime()), 0);
        EXPECT_EQ(dialogos.Mensagens().size() > 0, true);
    }
    EXPECT_EQ(Situacao(id), 0);
    EXPECT_TRUE(envios->daNF(id).empty());
}

// O diário de envios é o mesmo código para a NF (NF_ENVIOS) e para o CT-e, o
// CT-e OS e o MDF-e (DOC_ENVIOS): as mesmas regras do desfecho e do reenvio,
// e cada documento só vê as próprias versões. O que muda é a posse: o
// desfecho solta a do transporte (a posse é da versão); a da NF é a situação
// dela, e a hora da tentativa fica.
TEST_F(NFEnvioGuardado, DiarioDeEnviosTemAsMesmasRegrasParaTodosOsTipos)
{
    const int id = InsereNF(55, QStringLiteral("1"), 103);
    auto nf = NovoNFEnvioModel();
    const int vNF = nf->registra(Versao(id, QStringLiteral("NF=")), QDateTime());
    ASSERT_GT(vNF, 0);
    // O CT-e e o CT-e OS dividem a tabela do documento; o MDF-e com o mesmo
    // ID é outro documento.
    auto versaoDoc = [this, id](int modelo) {
        banco.Executa(QStringLiteral("INSERT INTO DOC_ENVIOS (MODELO, ID_DOC, CHAVE, REGISTRO, TENTATIVA, DIGEST, XML) "
                                     "VALUES (%1, %2, '%3', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 'D%1=', 'x')")
                          .arg(modelo)
                          .arg(id)
                          .arg(QString(44, QLatin1Char('1'))));
        return int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM DOC_ENVIOS")));
    };
    const int vCTe = versaoDoc(57), vCTeOS = versaoDoc(67), vMDFe = versaoDoc(58);
    auto ids = [](const auto& versoes) {
        std::vector<int> lista;
        for (const auto& v : versoes) lista.push_back(v.ID);
        return lista;
    };
    EXPECT_EQ(ids(nf->daNF(id)), std::vector<int>{vNF});
    EXPECT_EQ(ids(EnviosDoDocumento(57, id)), (std::vector<int>{vCTe, vCTeOS}));
    EXPECT_EQ(ids(EnviosDoDocumento(67, id)), (std::vector<int>{vCTe, vCTeOS}));
    EXPECT_EQ(ids(EnviosDoDocumento(58, id)), std::vector<int>{vMDFe});

    const auto desfechoNF = [&nf](int v, int resultado, int cStat) {
        return nf->gravaResultado(v, resultado, cStat, QStringLiteral("Motivo"), QStringLiteral("135"));
    };
    const auto desfechoDoc = [](int v, int resultado, int cStat) {
        return GravaResultadoEnvioDocumento(v, resultado, cStat, QStringLiteral("Motivo"), QStringLiteral("135"));
    };
    const auto reenvioNF = [&nf](int v) { return nf->marcaReenvio(v); };
    const struct {
        const char* caso;
        int versao;
        std::function<bool(int, int, int)> desfecho;
        std::function<bool(int)> reenvio;
        QString tabela;
        bool soltaPosse;
    } casos[] = {
        {"NF-e", vNF, desfechoNF, reenvioNF, QStringLiteral("NF_ENVIOS"), false},
        {"CT-e", vCTe, desfechoDoc, MarcaReenvioDocumento, QStringLiteral("DOC_ENVIOS"), true},
        {"MDF-e", vMDFe, desfechoDoc, MarcaReenvioDocumento, QStringLiteral("DOC_ENVIOS"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        auto conta = [&](const QString& condicao) {
            return int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2 AND %3")
                                         .arg(c.tabela)
                                         .arg(c.versao)
                                         .arg(condicao)));
        };
        // Recusada: o mesmo texto pode ir de novo, sem o desfecho anterior.
        EXPECT_TRUE(c.desfecho(c.versao, rdRecusado, 225));
        EXPECT_EQ(conta(QStringLiteral("RESULTADO = 3 AND CSTAT = 225 AND NPROT = '135'")), 1);
        EXPECT_TRUE(c.reenvio(c.versao));
        EXPECT_EQ(conta(QStringLiteral("RESULTADO = 0 AND CSTAT IS NULL AND NPROT IS NULL AND TENTATIVA IS NOT NULL")),
                  1);
        // Autorizada não volta atrás.
        EXPECT_TRUE(c.desfecho(c.versao, rdAutorizado, 100));
        EXPECT_EQ(conta(QStringLiteral("TENTATIVA IS NULL")), c.soltaPosse ? 1 : 0);
        EXPECT_FALSE(c.reenvio(c.versao));
        EXPECT_FALSE(c.desfecho(c.versao, rdRecusado, 217));
        EXPECT_EQ(conta(QStringLiteral("RESULTADO = 2 AND CSTAT = 100")), 1);
    }
    // O desfecho de uma versão não toca nas outras.
    EXPECT_EQ(int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM DOC_ENVIOS WHERE ID = %1 AND RESULTADO = 0").arg(vCTeOS))),
              1);
}

}  // namespace nf_envio_guardado_test
