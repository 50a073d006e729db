// Preparo dos componentes, pastas de schemas, certificados, status do serviço
// e as rotinas pequenas da ponte (situação pelo cStat, UTF-8 duplo, espera).
#include "tests/bridge/PonteApoio.h"
#include "tests/support/ServidorFalso.h"

#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/nfe/DoxNFe.h"
#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "platform/ArquivoIni.h"
#include "platform/Cifra.h"
#include "platform/PastaPrograma.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <thread>

namespace configuracao_ponte_test {

namespace {

// Tests how the bridge turns the configuration into a ready component, and the smaller routines
// around it. Most tests change Config, then call ConfiguraNFe on a new TDoxNFe or go through dox,
// and look at the component, the returned text or the recorded dialogs. Those that edit the ini
// file must run IniciaConfig and then CarregaConfig before the change counts. For the service
// status, a local HTTPS server plays the authority: this function builds its SOAP answer, Soap
// wraps it, and it is handed to the server before the call.
QByteArray RespostaStatus(int cStat, const QString& xMotivo, const QString& extra = QString())
{
    // The three values go in through a single arg call, which replaces them in one pass, so a
    // percent sign inside xMotivo is not taken for another marker. The extra text enters as raw
    // XML after tMed and has to be well formed.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
               "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\"><retConsStatServ versao=\"4.00\" "
               "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
               "<cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF><dhRecbto>2026-12-10T10:20:30-03:00</dhRecbto>"
               "<tMed>3</tMed>%3</retConsStatServ></nfeResultMsg></soap:Body></soap:Envelope>")
        .arg(QString::number(cStat), xMotivo, extra)
        .toUtf8();
}

TRespostaHttps Soap(const QByteArray& corpo)
{
    // Only the body is set; the rest of the answer keeps the defaults of TRespostaHttps.
    TRespostaHttps r;
    r.Corpo = corpo;
    return r;
}

} // namespace

// ------------------------------------------------------------------ preparo

TEST_F(TestePonte, ConfiguraNFePorModeloContingenciaEAmbiente)
{
    // The two environments get different tokens, so a component that picked the wrong one would be
    // noticed.
    GravaCSRT(true, QStringLiteral("PRODUCAOABCDEFGHIJKLMNOPQRSTUVWXYZ01"));
    GravaCSRT(false, QStringLiteral("HOMOLOGACAOABCDEFGHIJKLMNOPQRSTUVWX1"));
    struct Caso {
        int modelo;
        bool contingencia;
        bool producao;
        TDoxTipoEmissao forma;
        TpcnModeloDF modeloDF;
    };
    // Contingency changes the emission form only for model 65, which goes to teOffLine. Model 55
    // stays in teNormal with the flag on or off, in both environments.
    const Caso casos[] = {
        {55, false, false, TDoxTipoEmissao::teNormal, TpcnModeloDF::moNFe},
        {55, true, false, TDoxTipoEmissao::teNormal, TpcnModeloDF::moNFe},
        {55, true, true, TDoxTipoEmissao::teNormal, TpcnModeloDF::moNFe},
        {65, false, true, TDoxTipoEmissao::teNormal, TpcnModeloDF::moNFCe},
        {65, true, false, TDoxTipoEmissao::teOffLine, TpcnModeloDF::moNFCe},
        {65, true, true, TDoxTipoEmissao::teOffLine, TpcnModeloDF::moNFCe},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.modelo << " contingencia " << c.contingencia << " producao "
                                        << c.producao);
        // Config is set before ConfiguraNFe because the component takes its values at that call; a
        // later change would not reach it.
        Config->SetNFContingencia(c.contingencia);
        Config->SetNFAmbienteProducao(c.producao);
        // A new component for each case keeps a setting left by the previous one from hiding
        // something ConfiguraNFe failed to fill.
        TDoxNFe nfe;
        ConfiguraNFe(nfe, c.modelo);
        const TConfiguracoesNFe& cf = nfe.Configuracoes();
        EXPECT_EQ(cf.Geral().ModeloDF(), c.modeloDF);
        EXPECT_EQ(cf.Geral().FormaEmissao(), c.forma);
        EXPECT_EQ(cf.WebServices().Ambiente(),
                  c.producao ? TDoxTipoAmbiente::taProducao : TDoxTipoAmbiente::taHomologacao);
        // The identifier follows the environment, 1 for production and 2 for homologation, and
        // must travel with the token of the same environment.
        EXPECT_EQ(cf.RespTec().IdCSRT(), c.producao ? 1 : 2);
        EXPECT_EQ(cf.RespTec().CSRT(), c.producao ? QStringLiteral("PRODUCAOABCDEFGHIJKLMNOPQRSTUVWXYZ01")
                                                  : QStringLiteral("HOMOLOGACAOABCDEFGHIJKLMNOPQRSTUVWX1"));
        EXPECT_EQ(cf.WebServices().TimeOut(), 30000);
        EXPECT_EQ(cf.WebServices().UF(), QStringLiteral("SP"));
        EXPECT_EQ(cf.Geral().CSC(), ApoioComponenteNFe::CSCTeste);
        EXPECT_EQ(cf.WebServices().SSLType(), TSSLType::LT_TLSv1_2);
        EXPECT_EQ(cf.Geral().SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
    }
}

TEST_F(TestePonte, TokenDoResponsavelTecnicoFicaCifradoENaoTemValorEmbutido)
{
    // Sem token configurado a nota sai sem o hash do CSRT.
    {
        TDoxNFe nfe;
        ConfiguraNFe(nfe, 65);
        // The identifier is filled even without a token, so it cannot be used to tell whether one
        // is configured; the empty CSRT is what shows it.
        EXPECT_EQ(nfe.Configuracoes().RespTec().IdCSRT(), 2);
        EXPECT_TRUE(nfe.Configuracoes().RespTec().CSRT().isEmpty());
    }
    const QString token = QStringLiteral("HOMOLOGACAOABCDEFGHIJKLMNOPQRSTUVWX1");
    GravaCSRT(false, token);
    // Not containing the token would also be true of an empty field, so the next check demands
    // that something was stored.
    EXPECT_FALSE(ValorConfig(QStringLiteral("NF_CSRT_HOMOLOGACAO")).contains(token));
    EXPECT_FALSE(ValorConfig(QStringLiteral("NF_CSRT_HOMOLOGACAO")).isEmpty());
    EXPECT_EQ(CSRTConfigurado(false), token);
    // Saving the homologation token must leave production empty; one environment never lends its
    // token to the other.
    EXPECT_TRUE(CSRTConfigurado(true).isEmpty());
}

TEST_F(TestePonte, TokenNaCodificacaoAntigaVoltaCifradoEOutraInstalacaoNaoLe)
{
    const QString token = QStringLiteral("PRODUCAOABCDEFGHIJKLMNOPQRSTUVWXYZ01");
    const QString antigo = Tools->Codifica(token);
    {
        TQuorDB db;
        // Writes the old encoding straight into the table, since GravaCSRT would already store the
        // value encrypted.
        db.setConfig(QStringLiteral("NF_CSRT_PRODUCAO"), antigo);
    }
    // a primeira leitura lê o valor antigo e já o grava cifrado
    EXPECT_EQ(CSRTConfigurado(true), token);
    const QString cifrado = ValorConfig(QStringLiteral("NF_CSRT_PRODUCAO"));
    EXPECT_TRUE(cifrado.startsWith(QStringLiteral("$gcm1$"))) << cifrado.toStdString();
    // The second reading finds the encrypted form. It must return the same token and leave the
    // stored text as it was, so the conversion happens once and not at every reading.
    EXPECT_EQ(CSRTConfigurado(true), token);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_CSRT_PRODUCAO")), cifrado);
    // o valor cifrado de um ambiente não vale no campo do outro
    EXPECT_TRUE(CSRTDoValorGuardado(CampoConfigCSRT(false), cifrado).isEmpty());

    // Nada do que vai na cópia do banco traz o token, em claro ou codificado.
    {
        TQuorDB db;
        // Goes through every column of every row, looking for both the plain token and its old
        // encoding, so a leftover copy in another field would also be caught. The count at the end
        // keeps an empty table from passing.
        db.Query.SetSQL(QStringLiteral("SELECT * FROM CONFIG"));
        db.Query.Open();
        int linhas = 0;
        for (; !db.Query.Eof(); db.Query.Next(), ++linhas)
            for (int i = 0; i < db.Query.FieldCount(); ++i) {
                const QString v = db.Query.Fields(i).AsString();
                EXPECT_FALSE(v.contains(token) || v.contains(antigo)) << v.toStdString();
            }
        EXPECT_GT(linhas, 0);
    }

    // outra instalação (o banco copiado, outra "Chave Cifra"): nada se lê
    {
        TArquivoIni ini(TConfig::CaminhoArquivo());
        // Only the key in the ini file changes; the database stays the same. This reproduces a
        // database copied to another installation.
        ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"), Cifra::ChaveParaTexto(Cifra::NovaChave()));
        ini.Salva();
    }
    IniciaConfig();
    Config->CarregaConfig();
    EXPECT_TRUE(CSRTConfigurado(true).isEmpty());
    TDoxNFe nfe;
    // The stored value belongs to production, so the component has to be in that environment for
    // its empty CSRT to mean that the value could not be read.
    Config->SetNFAmbienteProducao(true);
    ConfiguraNFe(nfe, 55);
    EXPECT_TRUE(nfe.Configuracoes().RespTec().CSRT().isEmpty());
    // Failing to decrypt must not touch the field. If the reading cleared or rewrote it, the value
    // would be lost for the installation that holds the right key.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_CSRT_PRODUCAO")), cifrado);
}

TEST_F(TestePonte, PastasDosDocumentosPelaPastaDosXml)
{
    const QString xmls = pasta.Arquivo(QStringLiteral("XMLs"));
    {
        TDoxNFe nfe;
        ConfiguraNFe(nfe, 55);
        const TArquivosConfNFe& a = nfe.Configuracoes().Arquivos();
        EXPECT_EQ(a.PathNFe(), xmls);
        EXPECT_EQ(a.PathEvento(), xmls);
        EXPECT_EQ(a.PathInu(), xmls);
        // Only this folder gets the Docs subfolder; notes, events and voided numbers share the
        // configured folder itself.
        EXPECT_EQ(a.PathSalvar(), xmls + QStringLiteral("/Docs/"));
        EXPECT_TRUE(a.SepararPorMes() && a.SepararPorModelo() && a.EmissaoPathNFe() && a.SalvarEvento());
        EXPECT_FALSE(a.SepararPorCNPJ());
        EXPECT_EQ(a.PathSchemas(), PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30/"));
    }
    // Spaces alone count as no folder. The three document paths are then empty, while PathSalvar
    // keeps what the component already had.
    Config->SetNFLocalArquivos(QStringLiteral("   "));
    TDoxNFe nfe;
    // The default is read from this same component before it is configured, so the test does not
    // depend on what that default is.
    const QString padrao = nfe.Configuracoes().Arquivos().PathSalvar();
    ConfiguraNFe(nfe, 55);
    const TArquivosConfNFe& a = nfe.Configuracoes().Arquivos();
    EXPECT_TRUE(a.PathNFe().isEmpty());
    EXPECT_TRUE(a.PathEvento().isEmpty());
    EXPECT_TRUE(a.PathInu().isEmpty());
    EXPECT_EQ(a.PathSalvar(), padrao);
}

// Duas estações gravando a senha do certificado ao mesmo tempo: a segunda
// espera a gravação da outra terminar e grava a sua, sem erro do banco.
TEST_F(TestePonte, SenhaDoCertificadoGravadaJuntoComOutraEstacao)
{
    TQuorDB outra;
    // The update is not committed yet, so this connection holds the row that SetNFSenhaCert needs
    // next.
    outra.Query.SetSQL(QStringLiteral("UPDATE CONFIG SET VALOR = 'DA OUTRA' WHERE CAMPO = 'NF_SENHA_CERT'"));
    outra.Query.ExecSQL();
    // Without an affected row there would be nothing to wait for, and the rest of the test would
    // prove nothing.
    ASSERT_EQ(outra.Query.RowsAffected(), 1);
    QElapsedTimer relogio;
    relogio.start();
    {
        // The commit has to come from another thread because this one is held in SetNFSenhaCert.
        // The jthread joins at the end of the block, so the commit has finished before the test
        // goes on and before the connection is destroyed.
        std::jthread confirma([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            outra.Conexao.Commit();
        });
        EXPECT_NO_THROW(Config->SetNFSenhaCert(QStringLiteral("4321")));
    }
    EXPECT_GE(relogio.elapsed(), 250);
    // Reloading makes the next check read what the database holds and not the copy in memory. The
    // password must be the last value written, over the other station's.
    IniciaConfig();
    Config->CarregaConfig();
    EXPECT_EQ(Config->GetNFSenhaCert(), QStringLiteral("4321"));
}

TEST_F(TestePonte, PastasDeSchemas)
{
    const QString prog = PastaPrograma() + QLatin1Char('/');
    struct Caso {
        QString configurada, esperada;
    };
    // Relative values are placed under the program folder with their backslashes turned into
    // slashes, as in dados\xsd. Drive, network and root paths keep their own separators and only
    // gain a final slash when they do not end in one. "C:" alone has no separator after it and is
    // treated as relative.
    const Caso casos[] = {
        {QStringLiteral(".\\schemas"), prog + QStringLiteral("schemas/")},
        {QStringLiteral("  "), prog + QStringLiteral("Schemas/")},
        {QStringLiteral("C:\\Dox\\Schemas"), QStringLiteral("C:\\Dox\\Schemas/")},
        {QStringLiteral("\\\\servidor\\schemas\\"), QStringLiteral("\\\\servidor\\schemas\\")},
        {QStringLiteral("C:"), prog + QStringLiteral("C:/")},
        {QStringLiteral("/opt/dox/schemas"), QStringLiteral("/opt/dox/schemas/")},
        {QStringLiteral("dados\\xsd"), prog + QStringLiteral("dados/xsd/")},
    };
    for (const Caso& c : casos) EXPECT_EQ(PastaSchemas(c.configurada), c.esperada) << c.configurada.toStdString();

    // Raiz sem ".xsd" e com a subpasta "NFe": a NF-e usa a subpasta; o CT-e,
    // sem "CTe", fica na raiz.
    QDir(prog).mkpath(QStringLiteral("raiz/NFe"));
    EXPECT_EQ(PastaSchemasNFe(QStringLiteral("raiz")), prog + QStringLiteral("raiz/NFe/"));
    EXPECT_EQ(PastaSchemasCTe(QStringLiteral("raiz")), prog + QStringLiteral("raiz/"));
    // The folder exists and has a subfolder, but no .xsd directly inside, and that is what counts.
    EXPECT_FALSE(ExisteSchema(prog + QStringLiteral("raiz/")));
    // Com ".xsd" na raiz, a raiz vale para todos.
    pasta.Grava(QStringLiteral("raiz/a.xsd"), "<xs:schema/>");
    // The same path answered false a moment ago, so the folder is looked at again on each call and
    // not remembered.
    EXPECT_TRUE(ExisteSchema(prog + QStringLiteral("raiz/")));
    EXPECT_EQ(PastaSchemasNFe(QStringLiteral("raiz")), prog + QStringLiteral("raiz/"));
}

// Cada tipo de documento acha o seu pacote de schemas com o valor que o
// Config.ini tiver, do padrão do programa aos valores antigos (um só para
// todos os tipos): a raiz, a pasta de um tipo ou o pacote de qualquer tipo.
TEST_F(TestePonte, CadaTipoAchaOSeuPacoteDeSchemasComQualquerValorAntigo)
{
    const QString prog = PastaPrograma() + QLatin1Char('/');
    // Each package holds a single .xsd, enough to be recognised. Eventos_v1.00 also sits under NFe
    // and has a schema, so the search must choose the note package and not just any folder with an
    // .xsd.
    pasta.Grava(QStringLiteral("Schemas/NFe/PL_010b_V1.30/nfe_v4.00.xsd"), "<xs:schema/>");
    pasta.Grava(QStringLiteral("Schemas/NFe/Eventos_v1.00/e110110_v1.00.xsd"), "<xs:schema/>");
    pasta.Grava(QStringLiteral("Schemas/CTe/PL_CTe_400/cte_v4.00.xsd"), "<xs:schema/>");
    pasta.Grava(QStringLiteral("Schemas/MDFe/PL_MDFe_300/mdfe_v3.00.xsd"), "<xs:schema/>");
    const QString nfe = prog + QStringLiteral("Schemas/NFe/PL_010b_V1.30/");
    const QString cte = prog + QStringLiteral("Schemas/CTe/PL_CTe_400/");
    const QString mdfe = prog + QStringLiteral("Schemas/MDFe/PL_MDFe_300/");
    // Twelve values that must all lead to the same three packages: the root, a type's folder, a
    // package of any type, a different letter case, empty text, and a folder that does not exist.
    const QString configuradas[] = {
        PastaSchemasNFePadrao,
        QStringLiteral(".\\Schemas"),
        QStringLiteral("Schemas\\"),
        QString(),
        QStringLiteral(".\\schemas"),
        QStringLiteral(".\\Schemas\\NFe"),
        QStringLiteral(".\\Schemas\\CTe\\PL_CTe_400"),
        QStringLiteral(".\\Schemas\\MDFe\\PL_MDFe_300\\"),
        QStringLiteral(".\\Schemas\\CTe"),
        QStringLiteral(".\\Schemas\\NFe\\Eventos_v1.00"),
        prog + QStringLiteral("Schemas/MDFe"),
        QStringLiteral("vazia"),
    };
    for (const QString& c : configuradas) {
        EXPECT_EQ(PastaSchemasNFe(c), nfe) << c.toStdString();
        EXPECT_EQ(PastaSchemasCTe(c), cte) << c.toStdString();
        EXPECT_EQ(PastaSchemasMDFe(c), mdfe) << c.toStdString();
    }

    // Outra árvore de schemas configurada vale para todos os tipos que tiver;
    // o que falta nela vem do programa.
    pasta.Grava(QStringLiteral("outra/xsd/NFe/PL_010b_V1.30/nfe_v4.00.xsd"), "<xs:schema/>");
    pasta.Grava(QStringLiteral("outra/xsd/CTe/PL_CTe_400/cte_v4.00.xsd"), "<xs:schema/>");
    // This second tree has packages for NFe and CTe only. The MDFe one must therefore come from
    // the program folder, even though the configured tree is valid for the other two.
    const QString outra = prog + QStringLiteral("outra/xsd/");
    // The tree is reached from an NF-e package, from its root without the final slash, and from
    // the folder of another type; the starting point must not matter.
    for (const QString& c : {outra + QStringLiteral("NFe/PL_010b_V1.30"), outra.chopped(1), outra + QStringLiteral("CTe")}) {
        EXPECT_EQ(PastaSchemasNFe(c), outra + QStringLiteral("NFe/PL_010b_V1.30/")) << c.toStdString();
        EXPECT_EQ(PastaSchemasCTe(c), outra + QStringLiteral("CTe/PL_CTe_400/")) << c.toStdString();
        EXPECT_EQ(PastaSchemasMDFe(c), mdfe) << c.toStdString();
    }
}

TEST(SituacaoPorCStat, AutorizadaDenegadaOuRejeitada)
{
    // 100, 120 and 150 give 2; 110 and 301 to 303 give 5. The other codes tried give 3, among them
    // 0 and also 101 and 135, so this function must not be used to judge the answer to a
    // cancellation or an event.
    const std::pair<int, int> casos[] = {{100, 2}, {120, 2}, {150, 2}, {110, 5}, {301, 5}, {302, 5}, {303, 5},
                                         {0, 3},   {204, 3}, {539, 3}, {108, 3}, {101, 3}, {135, 3}};
    for (const auto& [cStat, situacao] : casos) EXPECT_EQ(SituacaoPorCStat(cStat), situacao) << cStat;
}

// ------------------------------------------------------------------ certificados

TEST_F(TestePonte, LerCertificadoDoArquivoA1)
{
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    TDadosCert dados;
    // Mode 0 reads the file with its password and needs no serial number; mode 1, used further
    // down, goes by the serial number instead.
    EXPECT_TRUE(dox->LerCertificado(0, certs.PFXEmpresa, certs.Senha, QString(), dados));
    EXPECT_EQ(dados.CNPJ, TCertificadosTeste::CNPJEmpresa());
    EXPECT_TRUE(dados.RazaoSocial.startsWith(QStringLiteral("EMPRESA TESTE"))) << dados.RazaoSocial.toStdString();
    EXPECT_FALSE(dados.NumeroSerie.isEmpty());
    EXPECT_GT(dados.DataVenc, QDateTime::currentDateTime());
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // CNPJ só no nome alternativo ICP-Brasil também vale.
    EXPECT_TRUE(dox->LerCertificado(0, certs.PFXSoSAN, certs.Senha, QString(), dados));
    EXPECT_EQ(dados.CNPJ, TCertificadosTeste::CNPJSoSAN());
}

TEST_F(TestePonte, LerCertificadoRecusaSemAvisoOuComOAvisoDaSenha)
{
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    TDadosCert dados;
    // Starts with rubbish so the test can tell a cleared result from one left untouched: after a
    // refusal the caller must not find data of an earlier certificate.
    dados.CNPJ = QStringLiteral("lixo");
    // Senha em branco: aviso, mesmo que o arquivo abrisse.
    EXPECT_FALSE(dox->LerCertificado(0, certs.PFXEmpresa, QStringLiteral("   "), QString(), dados));
    ASSERT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Senha do certificado não informada!")});
    // Only the start of the title is compared, because a line number follows it.
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TDoxTools - LerCertificado: Linha: ")));
    EXPECT_TRUE(dados.CNPJ.isEmpty());
    // The recorded warning is discarded here so that the final check covers only the three silent
    // refusals below.
    dialogos.Limpa();
    // Arquivo que não existe, senha errada, repositório sem número de série:
    // false sem mensagem (quem chamou redige).
    EXPECT_FALSE(dox->LerCertificado(0, pasta.Arquivo(QStringLiteral("nao-existe.pfx")), certs.Senha, {}, dados));
    EXPECT_FALSE(dox->LerCertificado(0, certs.PFXEmpresa, QStringLiteral("errada"), {}, dados));
    EXPECT_FALSE(dox->LerCertificado(1, QString(), certs.Senha, QStringLiteral("  "), dados));
    EXPECT_TRUE(dados.CNPJ.isEmpty());
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(TestePonte, ListaCertificadosSemRepositorioMostraOErro)
{
    // Módulo do cartão configurado que não existe nesta máquina.
    const QString modulo = pasta.Arquivo(QStringLiteral("nao-existe-pkcs11.so"));
    GravaConfigIni({{QStringLiteral("NF Modulo PKCS11"), modulo}});
    IniciaConfig();
    Config->CarregaConfig();
    ASSERT_EQ(Config->GetNFModuloPKCS11(), modulo);
    // Both outputs arrive with old content. After the failure the list must hold one empty item
    // and the selection must be 0, so an index such as 5 never points past the end.
    QStringList itens{QStringLiteral("velho")};
    int selecionado = 5;
    dox->ListaCertificados(itens, selecionado);
    EXPECT_EQ(itens, QStringList{QString()});
    EXPECT_EQ(selecionado, 0);
    ASSERT_EQ(dialogos.Erros().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Certificados do Windows"));
    EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(
        QStringLiteral("Não foi possível listar os certificados instalados.\r\n")));
    EXPECT_TRUE(dialogos.Ultimo().Texto.contains(
        QStringLiteral("Não foi possível carregar o módulo PKCS#11 do certificado A3: ") + modulo));
}

// ------------------------------------------------------------------ status do serviço

TEST_F(TestePonte, StatusServicoContraAAutorizadora)
{
    TServidorHttpsFalso::TOpcoes op;
    // With the client certificate required, the call succeeds only if the configured certificate
    // really reaches the TLS connection.
    op.ExigirCertificadoCliente = true;
    TServidorHttpsFalso sefaz(op);
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    UsaSefaz(sefaz);

    sefaz.Responde(Soap(RespostaStatus(107, QStringLiteral("Serviço em Operação"))));
    QString texto;
    EXPECT_TRUE(dox->StatusServicoNF(65, texto));
    EXPECT_EQ(texto, QStringLiteral("cStat 107 - Serviço em Operação\r\n"
                                    "Ambiente: HOMOLOGAÇÃO\r\n"
                                    "UF: SP   Modelo: 65\r\n"
                                    "Versão do aplicativo: SP_NFE_PL009_V4\r\n"
                                    "Tempo médio de resposta: 3s"));
    EXPECT_TRUE(sefaz.UltimaRequisicao().ComCertificadoCliente);
    EXPECT_TRUE(sefaz.UltimaRequisicao().Rota.startsWith("/ws/NFeStatusServico4.asmx"));

    // Paralisado: false, mas o relatório inteiro, com a previsão e a observação.
    sefaz.Responde(Soap(RespostaStatus(108, QStringLiteral("Serviço Paralisado Momentaneamente"),
                                       QStringLiteral("<dhRetorno>2026-12-10T12:00:00-03:00</dhRetorno>"
                                                      "<xObs>Manutenção</xObs>"))));
    // The return value tells whether the service is operating, not whether the query worked: the
    // authority did answer, so the text is filled even though the result is false.
    EXPECT_FALSE(dox->StatusServicoNF(55, texto));
    const QStringList linhas = texto.split(QStringLiteral("\r\n"));
    // Five fixed lines plus the forecast and the observation make seven. It is an ASSERT because
    // the indexes below go up to 6.
    ASSERT_EQ(linhas.size(), 7) << texto.toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("cStat 108 - Serviço Paralisado Momentaneamente"));
    EXPECT_EQ(linhas[2], QStringLiteral("UF: SP   Modelo: 55"));
    EXPECT_TRUE(linhas[5].startsWith(QStringLiteral("Previsão de retorno: 10/12/2026"))) << linhas[5].toStdString();
    EXPECT_EQ(linhas[6], QStringLiteral("Observação: Manutenção"));
}

// As autoridades extras desta máquina chegam ao transporte: sem elas a
// autorizadora (com certificado de uma AC que o sistema não conhece) é
// recusada; com o arquivo configurado, atende.
TEST_F(TestePonte, AutoridadesExtrasDaMaquinaChegamAoTransporte)
{
    TServidorHttpsFalso sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    UsaSefaz(sefaz);
    // Só a tabela de serviços vem do teste; a AC, das configurações.
    DefinePreparoComponente([this](TDoxDFe& c) {
        // Fills in just the service table. If the authority file were also set here, the first two
        // cases would be accepted without the configuration having any part in it.
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(enderecoSefaz));
    });
    // One answer is enough for the three cases: in the first two the connection is refused before
    // any request is served.
    sefaz.Responde(Soap(RespostaStatus(107, QStringLiteral("Serviço em Operação"))));

    const QString arquivoCA = TServidorHttpsFalso::ArquivoCAServidor();
    const struct {
        QString configurado;
        QString noComponente;
        bool atende;
    } casos[] = {
        {QString(), QString(), false},
        {QStringLiteral("   "), QString(), false},
        {arquivoCA, arquivoCA, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.configurado.toStdString());
        Config->SetNFArquivoCA(c.configurado);
        TDoxNFe nfe;
        ConfiguraNFe(nfe, 65);
        EXPECT_EQ(nfe.Configuracoes().WebServices().ArquivoCA(), c.noComponente);
        QString texto;
        EXPECT_EQ(dox->StatusServicoNF(65, texto), c.atende) << texto.toStdString();
    }
    // Caminho relativo: à pasta do programa, como o do certificado.
    Config->SetNFArquivoCA(QStringLiteral(".\\ac-extra.pem"));
    TDoxNFe nfe;
    ConfiguraNFe(nfe, 65);
    // The expected value goes through CaminhoPrograma, so the test follows the same rule for
    // relative paths wherever the program folder is.
    EXPECT_EQ(nfe.Configuracoes().WebServices().ArquivoCA(), CaminhoPrograma(QStringLiteral(".\\ac-extra.pem")));
}

TEST_F(TestePonte, StatusServicoExplicaOQueFalta)
{
    QString texto;
    // Ninguém atende: a mensagem da falha depois da frase.
    EXPECT_FALSE(dox->StatusServicoNF(65, texto));
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Não foi possível falar com a SEFAZ.\r\n"))) << texto.toStdString();
    // The opening sentence with its CRLF takes 37 characters, so more than 40 means that the
    // reason for the failure really follows it.
    EXPECT_GT(texto.size(), 40);

    // The schemas are checked before any connection is tried: the text now speaks only of the
    // missing files, though there is still nobody to answer.
    Config->SetNFLocalSchemas(QStringLiteral("vazia"));
    EXPECT_FALSE(dox->StatusServicoNF(65, texto));
    EXPECT_EQ(texto, QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em:\r\n") + PastaPrograma() +
                         QStringLiteral("/vazia/\r\nCopie a pasta Schemas\\NFe do Dox e confira o caminho em "
                                        "Configurações > Fiscal."));

    // The schema folder is still wrong at this point, yet only the state is mentioned, so the UF
    // is checked first. Changing that order would change the message the user sees.
    Config->SetUF(QString());
    EXPECT_FALSE(dox->StatusServicoNF(65, texto));
    EXPECT_EQ(texto, QStringLiteral("A UF da empresa não está preenchida em Configurações."));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// ------------------------------------------------------------------ rotinas pequenas

TEST(TextosDaPonte, UTF8DuploEPaginaWindows1252)
{
    const QString nao = QStringLiteral("Não");
    // "Não" codificado duas vezes: N, Ã, £, o.
    const QString duplo = QString::fromLatin1(nao.toUtf8());
    ASSERT_EQ(duplo, QStringLiteral("NÃ£o"));
    EXPECT_EQ(CorrigeUTF8Duplo(duplo), nao);
    // Text that is already right has to come back unchanged. Its accented letters, taken as single
    // bytes, do not form valid UTF-8, so there is nothing to undo.
    EXPECT_EQ(CorrigeUTF8Duplo(QStringLiteral("Rejeição: Duplicidade")), QStringLiteral("Rejeição: Duplicidade"));
    EXPECT_EQ(CorrigeUTF8Duplo(QString::fromLatin1(QStringLiteral("Rejeição: Duplicidade").toUtf8())),
              QStringLiteral("Rejeição: Duplicidade"));
    EXPECT_EQ(CorrigeUTF8Duplo(nao), nao);
    // Ã is byte C3, which announces a second byte between 80 and BF; the letter a is 61, so the
    // sequence is invalid and the text stays.
    EXPECT_EQ(CorrigeUTF8Duplo(QStringLiteral("Ãa")), QStringLiteral("Ãa"));
    // The euro sign is byte 80 in Windows-1252. Alone between two letters it is a continuation
    // byte without a start, so nothing is converted.
    EXPECT_EQ(CorrigeUTF8Duplo(QStringLiteral("a€b")), QStringLiteral("a€b"));
    // Caractere fora da página: fica como veio.
    EXPECT_EQ(CorrigeUTF8Duplo(QStringLiteral("NÃ£o ✓")), QStringLiteral("NÃ£o ✓"));

    // Up to 7F and from A0 to FF the code is its own byte. The positions 80 to 9F belong to other
    // characters, such as U+20AC at 128 and U+0178 at 159, so the control codes with those numbers
    // give -1, as does U+0100, which the page lacks.
    const std::pair<char16_t, int> pagina[] = {{u'A', 65},   {0x7F, 127},  {0x80, -1},  {0x9F, -1},
                                               {0xA0, 160},  {0xFF, 255},  {0x20AC, 128}, {0x201C, 147},
                                               {0x2122, 153}, {0x0178, 159}, {0x0192, 131}, {0x0100, -1}};
    for (const auto& [c, b] : pagina) EXPECT_EQ(UnicodeParaCP1252(c), b) << int(c);

    EXPECT_EQ(GaranteUTF8(QStringLiteral("Não").toUtf8()), QStringLiteral("Não"));
    // E3 would open a three-byte sequence, but the letter o follows, so this is not UTF-8 and is
    // read as Windows-1252, where 80 is the euro sign. The length 5 counts the bytes after the
    // escapes.
    EXPECT_EQ(GaranteUTF8(QByteArray("N\xE3o \x80", 5)), QStringLiteral("Não €"));
}

TEST(TextosDaPonte, AguardaEmFatiasDe200ms)
{
    QElapsedTimer t;
    t.start();
    // Zero and negative times return at once; a negative value must not turn into a long wait.
    Aguarda(0);
    Aguarda(-5);
    EXPECT_LT(t.elapsed(), 100);
    t.restart();
    Aguarda(1);
    // One millisecond already costs a whole slice of 200. The limit is 190 to leave room for the
    // precision of the timer.
    EXPECT_GE(t.elapsed(), 190);
    t.restart();
    Aguarda(201);
    // 201 does not fit in one slice and takes two, about 400 ms, so the real wait can exceed the
    // request by almost a slice.
    EXPECT_GE(t.elapsed(), 390);
}

}  // namespace configuracao_ponte_test
