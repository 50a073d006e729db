/*
 * Checks how the component turns a model, a state, an environment, a service and a version into a
 * web service address. The lookups go from the raw section read (LerChaveServico) through the full
 * search with redirection, SOAP action and WSDL (LerServicoIni) to the call that raises the user's
 * error messages (LerServico). Version parameters are in and out: a lookup may write back the
 * version it settled on, so the tests reset them before reusing them. The table is loaded once and
 * kept, and a change of source takes effect after LerParamsIni(false). The last test leaves the
 * fixture table aside and reads the embedded one.
 */
#include "fiscal/engine/DoxDFe.h"
#include "fiscal/nfe/DoxNFeServicos.h"
#include "platform/EstadosBR.h"

#include "tests/fiscal_engine/DFeBaseApoio.h"

#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/TextoNasFalhas.h"

namespace {

// Componente com a tabela de teste como arquivo de serviços.
class ServicosTabela : public TesteComPasta {
protected:
    // Runs before each test, so every test starts with a new component that has read nothing yet.
    // The tests may still change the source before their first lookup.
    void SetUp() override { dfe.Configuracoes().Arquivos().SetIniServicos(CaminhoFixtureDFe("servicos-teste.ini")); }

    // Returns the exception's text so a test can compare it in one line. When nothing is thrown it
    // returns a marked text with the address found, which can't equal an expected message and
    // shows in the failure what came back instead. The version is a by-value copy, so what the
    // lookup writes into it is dropped.
    QString Falha(const QString& uf, TDoxTipoAmbiente amb, const QString& servico, double versao = 4.0)
    {
        QString url;
        try {
            dfe.LerServico(QStringLiteral("NFe"), uf, amb, servico, versao, url);
        } catch (const EDoxDFeException& e) {
            return e.Mensagem();
        }
        return QStringLiteral("(sem erro) ") + url;
    }

    TDoxDFeTeste dfe;
};

const auto H = TDoxTipoAmbiente::taHomologacao;
const auto P = TDoxTipoAmbiente::taProducao;

} // namespace

TEST_F(ServicosTabela, ChavesComVersao)
{
    // pedida goes in and achada is what must be in the same variable afterwards. 0 there means
    // that no key with a version was used, either because the plain key answered or because
    // nothing did.
    struct Caso {
        QString secao;
        QString servico;
        double pedida;
        double achada;
        QString valor;
    };
    // The rule is the highest version not above the one asked for: 3.50 takes the 3.10 key, and
    // 9.00 takes 4.00. Below the lowest versioned key the plain key answers, as for 3.00 in
    // NFe_SP_P; NFe_SP_H has none for this service, so the same request gives an empty value. The
    // second row also shows that letter case in the service name doesn't matter.
    const Caso casos[] = {
        {"NFe_SP_H", "NFeAutorizacao", 4.00, 4.00, "https://sp.teste/aut400"},
        {"NFe_SP_H", "nfeautorizacao", 3.50, 3.10, "https://sp.teste/aut310"},
        {"NFe_SP_H", "NFeAutorizacao", 3.10, 3.10, "https://sp.teste/aut310"},
        {"NFe_SP_H", "NFeAutorizacao", 3.00, 0, ""},
        {"NFe_SP_P", "NFeAutorizacao", 3.00, 0, "https://sp.teste/p/aut"},
        {"NFe_SP_P", "NFeAutorizacao", 9.00, 4.00, "https://sp.teste/p/aut400"},
        {"NFe_SP_P", "URL-ConsultaNFCe", 2.00, 2.00, "https://sp.teste/consulta200"},
        {"NFe_SP_P", "URL-ConsultaNFCe", 1.00, 0, "https://sp.teste/consulta"},
        {"NFe_SP_P", "URL-ConsultaNFCe", 0, 0, "https://sp.teste/consulta"},
    };
    for (const Caso& c : casos) {
        // A copy is needed because the call overwrites it, while the failure messages still have
        // to show the version asked for.
        double v = c.pedida;
        QString valor;
        dfe.LerChaveServico(c.secao, c.servico, v, valor);
        EXPECT_EQ(valor, c.valor) << c.secao.toStdString() << " " << c.pedida;
        EXPECT_DOUBLE_EQ(v, c.achada) << c.secao.toStdString() << " " << c.pedida;
    }
    // Seção que não existe: versão inalterada, valor vazio.
    double v = 4.0;
    // Filled beforehand so that the empty result proves the call clears the output, instead of
    // merely leaving it untouched. Compare the 3.00 row above: a section that exists but has no
    // matching key sets the version to 0, a missing section leaves it at 4.0.
    QString valor = QStringLiteral("x");
    dfe.LerChaveServico(QStringLiteral("NFe_ZZ_H"), QStringLiteral("NFeAutorizacao"), v, valor);
    EXPECT_TRUE(valor.isEmpty());
    EXPECT_DOUBLE_EQ(v, 4.0);
}

TEST_F(ServicosTabela, BuscaComRedirecionamentoAcaoEWsdl)
{
    double v = 4.0;
    QString url, wsdl, soap;
    dfe.LerServicoIni(QStringLiteral("NFe"), QStringLiteral("SP"), H, QStringLiteral("NfeStatusServico"), v, url, wsdl,
        soap);
    EXPECT_EQ(url, "https://sp.teste/sta400");
    EXPECT_EQ(wsdl, "http://wsdl.teste/NFeStatusServico4");
    EXPECT_EQ(soap, "*");  // "*" = sem ação SOAP (tratado pelo web service)
    EXPECT_DOUBLE_EQ(v, 4.0);

    // Set again because each lookup may write to it. 3.5 falls to the 3.10 address, and the action
    // search finds nothing that low.
    v = 3.5;
    dfe.LerServicoIni(QStringLiteral("NFe"), QStringLiteral("SP"), H, QStringLiteral("NFeAutorizacao"), v, url, wsdl,
        soap);
    EXPECT_EQ(url, "https://sp.teste/aut310");
    EXPECT_DOUBLE_EQ(v, 3.10);
    EXPECT_TRUE(soap.isEmpty());  // a seção de ações só tem a 4.00

    // Estado só com "Usar": tudo vem de SVRS, sem ação nem WSDL.
    v = 4.0;
    // The output strings still hold what earlier calls put there; the first call had filled the
    // WSDL, so finding it empty here shows that old results don't leak into a new lookup.
    dfe.LerServicoIni(QStringLiteral("NFe"), QStringLiteral("AC"), H, QStringLiteral("NFeAutorizacao"), v, url, wsdl,
        soap);
    EXPECT_EQ(url, "https://svrs.teste/aut400");
    EXPECT_TRUE(wsdl.isEmpty());
    EXPECT_TRUE(soap.isEmpty());
    // A chave própria do estado continua sendo lida na sua seção.
    EXPECT_EQ(dfe.LerURLDeParams(QStringLiteral("NFe"), QStringLiteral("AC"), H, QStringLiteral("URL-ConsultaNFe"), 0),
        "https://ac.teste/consulta");

    // Chave sem versão: o endereço vem dela e a versão pedida fica.
    v = 3.0;
    // LerChaveServico reports 0 when the plain key answers; at this level that 0 must not reach
    // the caller, who goes on using the 3.0 asked for.
    dfe.LerServico(QStringLiteral("NFe"), QStringLiteral("SP"), P, QStringLiteral("NFeAutorizacao"), v, url);
    EXPECT_EQ(url, "https://sp.teste/p/aut");
    EXPECT_DOUBLE_EQ(v, 3.0);
    // The version comes back as the result here. 3.5 gives 3.10 because this section also has a
    // 3.10 key, which wins over the plain one.
    EXPECT_DOUBLE_EQ(
        dfe.LerVersaoDeParams(QStringLiteral("NFe"), QStringLiteral("SP"), P, QStringLiteral("NFeAutorizacao"), 3.5),
        3.10);
}

TEST_F(ServicosTabela, MensagensDeErro)
{
    // Só a tabela de teste, sem a embutida por baixo (o arquivo de serviços
    // só troca as chaves que traz).
    QFile f(CaminhoFixtureDFe("servicos-teste.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The fixture goes in as lines of text through Params. Params stands for the whole table,
    // whereas the services file is laid over the embedded one, where the missing entries expected
    // below could be found after all.
    dfe.Configuracoes().WebServices().SetParams(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')));
    dfe.LerParamsIni(false);
    // Following the redirection comes back to a section already visited. The search must stop with
    // an error there, or it would never end.
    EXPECT_EQ(Falha("XA", H, "NfeStatusServico"),
        "Redirecionamento circular detectado: Sessão \"NFe_XA_H\" no arquivo \"DoxNFeServicos\"");
    // The message names the section where the search ended after the redirection, NFe_SEMSERV_H,
    // and not the one of MG where it began.
    EXPECT_EQ(Falha("MG", H, "NFeAutorizacao"),
        "URL para o serviço \"NFeAutorizacao\" não encontrada na sessão \"NFe_SEMSERV_H\" no arquivo "
        "\"DoxNFeServicos\"");
    EXPECT_EQ(Falha("SP", H, "NfeConsultaCadastro"),
        "URL para o serviço \"NfeConsultaCadastro\" não encontrada na sessão \"NFe_SP_H\" no arquivo "
        "\"DoxNFeServicos\"");
    // A section that doesn't exist has its own message, different from a section that exists
    // without the service, as in the SP case above.
    EXPECT_EQ(Falha("ZZ", H, "NfeStatusServico"), "Sessão \"NFe_ZZ_H\", não encontrada no arquivo \"DoxNFeServicos\"");
    EXPECT_EQ(Falha("", H, "NfeStatusServico"), "UF não pode ser vazia");
    QString url;
    double v = 4;
    // Falha fixes the model as NFe, so the empty model needs its own call. ADD_FAILURE is there
    // because a call that didn't throw would otherwise let the test pass.
    try {
        dfe.LerServico(QString(), QStringLiteral("SP"), H, QStringLiteral("NfeStatusServico"), v, url);
        ADD_FAILURE();
    } catch (const EDoxDFeException& e) {
        EXPECT_EQ(e.Mensagem(), "ModeloDFe não pode ser vazio");
    }
}

TEST_F(ServicosTabela, TabelaLidaUmaVezEReleitura)
{
    // The first call loads the table; the same call further down must find it loaded and leave it
    // alone, even though Params has changed in between.
    dfe.LerParamsIni();
    EXPECT_TRUE(dfe.IniParams().ExisteSecao(QStringLiteral("NFe_SVRS_H")));
    // Trocar Params só vale com a releitura pedida.
    dfe.Configuracoes().WebServices().SetParams({QStringLiteral("[NFe_SP_H]"), QStringLiteral("NfeStatusServico_4.00=x")});
    dfe.LerParamsIni();
    EXPECT_TRUE(dfe.IniParams().ExisteSecao(QStringLiteral("NFe_SVRS_H")));
    dfe.LerParamsIni(false);
    EXPECT_FALSE(dfe.IniParams().ExisteSecao(QStringLiteral("NFe_SVRS_H")));
    EXPECT_EQ(dfe.LerURLDeParams(QStringLiteral("NFe"), QStringLiteral("SP"), H, QStringLiteral("NfeStatusServico"), 4),
        "x");
}

TEST_F(ServicosTabela, VersaoRefinadaPeloSchema)
{
    // A component of its own, built with the schema lookup on; the fixture's dfe is built without
    // that argument.
    TDoxDFeTeste comSchemas(true);
    comSchemas.Configuracoes().Arquivos().SetIniServicos(CaminhoFixtureDFe("servicos-teste.ini"));
    // The bodies are stubs with no schema in them, so the version has to come from the file names.
    // For 4.5 the candidates are 3.10 and 4.00, and the higher one not above the request is
    // chosen.
    pasta.Grava(QStringLiteral("Schemas/consStatServ_v3.10.xsd"), "<x/>");
    pasta.Grava(QStringLiteral("Schemas/consStatServ_v4.00.xsd"), "<x/>");
    comSchemas.Configuracoes().Arquivos().SetPathSchemas(pasta.Arquivo(QStringLiteral("Schemas")));
    double v = 4.5;
    QString url;
    comSchemas.LerServico(QStringLiteral("NFe"), QStringLiteral("SP"), H, QStringLiteral("NfeStatusServico"), v, url);
    EXPECT_EQ(url, "https://sp.teste/sta400");
    EXPECT_DOUBLE_EQ(v, 4.0);

    // Pasta de schemas vazia: toda busca de serviço com schema falha.
    comSchemas.Configuracoes().Arquivos().SetPathSchemas(pasta.Arquivo(QStringLiteral("Vazia")));
    // The folder has to exist but be empty by the time of the lookup; creating it after setting
    // the path is enough, because the files are looked for during LerServico.
    QDir().mkpath(pasta.Arquivo(QStringLiteral("Vazia")));
    try {
        v = 4.0;
        comSchemas.LerServico(QStringLiteral("NFe"), QStringLiteral("SP"), H, QStringLiteral("NfeStatusServico"), v, url);
        ADD_FAILURE() << "sem erro";
    } catch (const EDoxDFeException& e) {
        // The folder appears in the message with a slash at the end, although the path was
        // configured without one.
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n")
                                    + pasta.Arquivo(QStringLiteral("Vazia")) + QLatin1Char('/'));
    }
}

// A tabela embutida (endereços reais; nenhum é chamado).
TEST_F(ServicosTabela, TabelaEmbutidaSVRSeSP)
{
    TDoxDFeTeste nfe;
    // A path with no file behind it leaves the embedded table as it is, with nothing laid over it.
    nfe.Configuracoes().Arquivos().SetIniServicos(pasta.Arquivo(QStringLiteral("nao-existe.ini")));
    struct Caso {
        QString modelo;
        QString uf;
        TDoxTipoAmbiente amb;
        QString servico;
        QString url;
    };
    // AC for NFe and RJ for NFCe have to come out with SVRS addresses, so these rows go through
    // the redirection as well. The two models use different hosts even within the same state.
    const Caso casos[] = {
        {"NFe", "AC", H, "NfeStatusServico", "https://nfe-homologacao.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx"},
        {"NFe", "AC", P, "NfeStatusServico", "https://nfe.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx"},
        {"NFe", "SVRS", P, "NFeAutorizacao", "https://nfe.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"},
        {"NFe", "SP", H, "NfeStatusServico", "https://homologacao.nfe.fazenda.sp.gov.br/ws/nfestatusservico4.asmx"},
        {"NFe", "SP", P, "NfeStatusServico", "https://nfe.fazenda.sp.gov.br/ws/nfestatusservico4.asmx"},
        {"NFe", "SP", P, "NfeConsultaCadastro", "https://nfe.fazenda.sp.gov.br/ws/cadconsultacadastro4.asmx"},
        {"NFCe", "SP", H, "NFeAutorizacao", "https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx"},
        {"NFCe", "SP", P, "NFeAutorizacao", "https://nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx"},
        {"NFCe", "RJ", H, "NfeStatusServico", "https://nfce-homologacao.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx"},
        {"NFCe", "RJ", P, "NfeStatusServico", "https://nfce.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx"},
        {"NFe", "AN", P, "NFeDistribuicaoDFe", "https://www1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx"},
    };
    for (const Caso& c : casos) {
        double v = 4.0;
        QString url;
        nfe.LerServico(c.modelo, c.uf, c.amb, c.servico, v, url);
        EXPECT_EQ(url, c.url) << c.modelo.toStdString() << "_" << c.uf.toStdString();
    }
    double v = 4.0;
    QString url;
    // This service has its own numbering: asking for 4.0 gives back 1.01, the highest version in
    // the table not above it. A caller has to use the returned version in its request.
    nfe.LerServico(QStringLiteral("NFe"), QStringLiteral("AN"), P, QStringLiteral("NFeDistribuicaoDFe"), v, url);
    EXPECT_DOUBLE_EQ(v, 1.01);
    // Cada estado de cada modelo tem as duas seções.
    const QStringList secoes = nfe.IniParams().Secoes();
    // Every section name is built from model, state and environment, such as NFe_SP_H. A state
    // added to SiglasUF without its sections in the table fails here, and the message says which
    // one.
    for (const QString& uf : SiglasUF())
        for (const QString& m : {QStringLiteral("NFe"), QStringLiteral("NFCe")})
            for (const QString& a : {QStringLiteral("P"), QStringLiteral("H")})
                EXPECT_TRUE(secoes.contains(m + '_' + uf + '_' + a)) << (m + uf + a).toStdString();
    EXPECT_EQ(nfe.LerURLDeParams(QStringLiteral("NFCe"), QStringLiteral("SP"), P, QStringLiteral("URL-QRCode"), 2.0),
        "https://www.nfce.fazenda.sp.gov.br/qrcode");
}
