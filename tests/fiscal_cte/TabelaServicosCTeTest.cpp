// Tabela de serviços do CT-e embutida: as autorizadoras próprias de MG, MS,
// MT e PR conferidas, linha a linha, com a lista levada em data/referencia
// (endereço, consulta do QR Code e versão do SOAP), e o arquivo de serviços
// da instalação que manda um estado para outra autorizadora ("Usar").
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/engine/DoxExcecao.h"
#include "tests/fiscal_cte/CTeComponenteApoio.h"
#include "tests/support/PastaTemporaria.h"

#include <QFile>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace tabela_servicos_c_te_test {

using namespace cte;

namespace {

const auto P = TDoxTipoAmbiente::taProducao;
const auto H = TDoxTipoAmbiente::taHomologacao;

// Componente só com a tabela embutida (o arquivo de serviços não existe).
class TabelaServicosCTe : public TesteComPasta {
protected:
    void SetUp() override
    {
        comp.Configuracoes().Arquivos().SetPathSchemas(cte_teste::PastaSchemasCTe());
        UsaArquivo(QStringLiteral("nao-existe.ini"));
    }
    void UsaArquivo(const QString& nome)
    {
        comp.Configuracoes().Arquivos().SetIniServicos(pasta.Arquivo(nome));
        comp.Configuracoes().WebServices().LoadParams();
        comp.LerParamsIni(false);
    }
    QString Url(const QString& modelo, const QString& uf, TDoxTipoAmbiente amb, const QString& servico,
                double versao = 4.0)
    {
        return comp.LerURLDeParams(modelo, uf, amb, servico, versao);
    }
    // A chave da seção da autorizadora (sem seguir "Usar").
    QString Chave(const QString& secao, const QString& chave) { return comp.IniParams().LeTexto(secao, chave); }

    TDoxCTe comp;
};

} // namespace

TEST_F(TabelaServicosCTe, AutorizadorasPropriasConferemComALista)
{
    QFile lista(PastaDados() + QStringLiteral("/referencia/cte-4.00-mg-ms-mt-pr.csv"));
    ASSERT_TRUE(lista.open(QIODevice::ReadOnly | QIODevice::Text)) << lista.fileName().toStdString();
    const QMap<QString, QString> chaves{
        {QStringLiteral("CTeStatusServicoV4"), QStringLiteral("CTeStatusServico")},
        {QStringLiteral("CTeConsultaV4"), QStringLiteral("CTeConsultaProtocolo")},
        {QStringLiteral("CTeRecepcaoEventoV4"), QStringLiteral("RecepcaoEvento")},
        {QStringLiteral("CTeRecepcaoOSV4"), QStringLiteral("CTeRecepcaoOS")},
        {QStringLiteral("CTeRecepcaoSincV4"), QStringLiteral("CTeRecepcaoSinc")},
        {QStringLiteral("CTeRecepcaoGTVeV4"), QStringLiteral("CTeRecepcaoGTVe")},
        {QStringLiteral("CTeRecepcaoSimpV4"), QStringLiteral("CTeRecepcaoSimp")},
    };
    QSet<QString> vistos;
    int linhas = 0;
    const QStringList cabecalho = QString::fromUtf8(lista.readLine()).trimmed().split(QLatin1Char(';'));
    ASSERT_EQ(cabecalho, (QStringList{"autorizador", "ambiente", "servico", "url", "soap"}));
    while (!lista.atEnd()) {
        const QString linha = QString::fromUtf8(lista.readLine()).trimmed();
        if (linha.isEmpty()) continue;
        const QStringList c = linha.split(QLatin1Char(';'));
        ASSERT_EQ(c.size(), 5) << linha.toStdString();
        SCOPED_TRACE(linha.toStdString());
        ++linhas;
        const QString& uf = c[0];
        const TDoxTipoAmbiente amb = c[1] == QLatin1String("producao") ? P : H;
        const QString secao = QStringLiteral("CTe_") + uf + (amb == P ? QStringLiteral("_P") : QStringLiteral("_H"));
        vistos << uf;
        if (c[2] == QLatin1String("QRCode")) {
            EXPECT_EQ(Url(QStringLiteral("CTe"), uf, amb, QStringLiteral("URL-QRCode"), 0), c[3]);
        } else {
            ASSERT_TRUE(chaves.contains(c[2]));
            // O pedido vai ao serviço: o endereço sem o "?wsdl" da lista.
            QString esperado = c[3];
            if (esperado.endsWith(QStringLiteral("?wsdl"), Qt::CaseInsensitive)) esperado.chop(5);
            const QString servico = chaves.value(c[2]);
            EXPECT_EQ(Url(QStringLiteral("CTe"), uf, amb, servico), esperado);
            // Os outros modelos do estado vão à mesma autorizadora.
            for (const QString& modelo : {QStringLiteral("CTeOS"), QStringLiteral("GTVe"), QStringLiteral("CTeSimp")})
                EXPECT_EQ(Url(modelo, uf, amb, servico), esperado) << modelo.toStdString();
        }
        // A versão do SOAP de cada autorizadora (sem a chave: 1.2).
        const QString soap = Chave(secao, QStringLiteral("SOAP"));
        EXPECT_EQ(soap.isEmpty() ? QStringLiteral("1.2") : soap, c[4]);
    }
    EXPECT_EQ(linhas, 64);
    EXPECT_EQ(vistos, (QSet<QString>{"MG", "MS", "MT", "PR"}));
    // Os outros estados continuam na SVRS e SP na sua.
    EXPECT_EQ(Url(QStringLiteral("CTe"), QStringLiteral("RS"), H, QStringLiteral("CTeStatusServico")),
              QStringLiteral("https://cte-homologacao.svrs.rs.gov.br/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx"));
    EXPECT_EQ(Url(QStringLiteral("CTe"), QStringLiteral("SP"), P, QStringLiteral("CTeStatusServico")),
              QStringLiteral("https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServicoV4.asmx"));
}

// O arquivo da instalação que redireciona um estado com endereços próprios
// na tabela (SP, MG) vence para a seção inteira; a consulta do estado fica.
TEST_F(TabelaServicosCTe, ArquivoComUsarRedirecionaOEstado)
{
    const QString svrs = Url(QStringLiteral("CTe"), QStringLiteral("SVRS"), H, QStringLiteral("CTeRecepcaoSinc"));
    const QString qrMG = Url(QStringLiteral("CTe"), QStringLiteral("MG"), H, QStringLiteral("URL-QRCode"), 0);
    pasta.Grava(QStringLiteral("servicos.ini"), "[CTe_SP_H]\nUsar=CTe_SVRS_H\n[CTe_MG_H]\nUsar=CTe_SVRS_H\n"
                                                "[CTe_MT_H]\nCTeStatusServico_4.00=https://proxy.empresa/mt\n");
    UsaArquivo(QStringLiteral("servicos.ini"));
    for (const QString& uf : {QStringLiteral("SP"), QStringLiteral("MG")}) {
        EXPECT_EQ(Url(QStringLiteral("CTe"), uf, H, QStringLiteral("CTeRecepcaoSinc")), svrs) << uf.toStdString();
        EXPECT_EQ(Url(QStringLiteral("CTeOS"), uf, H, QStringLiteral("CTeRecepcaoSinc")), svrs) << uf.toStdString();
    }
    EXPECT_EQ(Url(QStringLiteral("CTe"), QStringLiteral("MG"), H, QStringLiteral("URL-QRCode"), 0), qrMG);
    // Sem "Usar", só a chave trazida muda.
    EXPECT_EQ(Url(QStringLiteral("CTe"), QStringLiteral("MT"), H, QStringLiteral("CTeStatusServico")),
              QStringLiteral("https://proxy.empresa/mt"));
    EXPECT_EQ(Url(QStringLiteral("CTe"), QStringLiteral("MT"), H, QStringLiteral("CTeConsultaProtocolo")),
              QStringLiteral("https://homologacao.sefaz.mt.gov.br/ctews2/services/CTeConsultaV4"));
    // A versão do SOAP é da autorizadora: MT continua 1.1.
    EXPECT_EQ(Chave(QStringLiteral("CTe_MT_H"), QStringLiteral("SOAP")), QStringLiteral("1.1"));
}

}  // namespace tabela_servicos_c_te_test
