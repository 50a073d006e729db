#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "data/QuorDB.h"

#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace quor_config_test {

namespace {

// O arquivo que a primeira partida grava: as 30 chaves, na ordem, com os
// padrões. A senha do banco vai selada com a chave da instalação (muda de uma
// instalação para outra): a linha dela é conferida à parte.
const QByteArray LinhaSenhaBanco = "Senha Banco=";
const QByteArray ArquivoPadrao =
    "[DADOS]\n"
    "IP Servidor Banco=\n"
    "Porta Banco=0\n"
    "Local Banco=.\\DB.fdb\n"
    "Usuario Banco=sysdba\n"
    "Tipo Conexao=0\n"
    "Local Backup=.\\bkp\n"
    "Backup Online=0\n"
    "Atualizar Reports=1\n"
    "Terminal=1\n"
    "Ultimo Vendedor=0\n"
    "Ultima Verificacao Tabelas=0\n"
    "Hash Sistema=\n"
    "Termica Impressora=\n"
    "Termica Colunas=48\n"
    "Termica Corta Papel=1\n"
    "Termica Condensada=0\n"
    "Termica Linhas Inicio=0\n"
    "Termica Linhas Fim=5\n"
    "Termica Abrir Gaveta=0\n"
    "Termica Sem Acento=0\n"
    "Etiqueta Modelo=40\n"
    "Etiqueta Impressora=\n"
    "Etiqueta Papel=\n"
    "Etiqueta Ajuste X=0\n"
    "Etiqueta Ajuste Y=0\n"
    "Filtro Produto Grupo=0\n"
    "Filtro Produto Ordenar Por=1\n"
    "Filtro Produto Ordem=1\n"
    "Filtro Produto Estoque=0\n";

// A linha "Senha Banco=..." de um Config.ini (vazia quando não há).
QByteArray LinhaSenha(const QByteArray& arquivo)
{
    for (const QByteArray& linha : arquivo.split('\n'))
        if (linha.startsWith(LinhaSenhaBanco)) return linha;
    return {};
}

// O Config.ini sem a linha da senha do banco.
QByteArray SemLinhaSenha(const QByteArray& arquivo)
{
    const QByteArray linha = LinhaSenha(arquivo);
    QByteArray r = arquivo;
    return linha.isEmpty() ? r : r.replace(linha + '\n', QByteArray());
}

class QuorConfig : public TesteComPasta {
protected:
    QByteArray arquivo() const { return pasta.Le(QStringLiteral("Config.ini")); }
    void grava(const QByteArray& conteudo) const { pasta.Grava(QStringLiteral("Config.ini"), conteudo); }
};

} // namespace

TEST_F(QuorConfig, SemArquivoGravaAs30ChavesDaPartidaNaOrdem)
{
    TConfig config;
    // A senha do banco é a primeira linha, selada; as outras 29 com os padrões.
    EXPECT_TRUE(arquivo().startsWith("[DADOS]\nSenha Banco=$gcm1$")) << arquivo().constData();
    EXPECT_EQ(SemLinhaSenha(arquivo()), ArquivoPadrao);
    // Os padrões em memória, inclusive os das chaves que não vão ao arquivo.
    EXPECT_EQ(config.GetLocalBanco(), QStringLiteral(".\\DB.fdb"));
    EXPECT_EQ(config.GetUsuarioBanco(), QStringLiteral("sysdba"));
    EXPECT_EQ(config.GetTipoConexao(), TTipoConexao::tcEmbarcado);
    EXPECT_EQ(config.GetTerminal(), 1);
    EXPECT_TRUE(config.GetAtualizarReports());
    EXPECT_TRUE(config.GetTermicaCortaPapel());
    EXPECT_EQ(config.GetTermicaColunas(), 48);
    EXPECT_EQ(config.GetTermicaLinhasFim(), 5);
    EXPECT_EQ(config.GetEtiquetaModelo(), 40);
    EXPECT_EQ(config.GetFiltroProduto(), (TFiltroProduto{0, 1, 1, 0}));
    EXPECT_TRUE(config.GetEtiquetaAbaTopo());
    EXPECT_EQ(config.GetNFCertificadoA1(), QStringLiteral(".\\cert.pfx"));
    EXPECT_EQ(config.GetNFLocalSchemas(), QStringLiteral(".\\Schemas\\NFe\\PL_010b_V1.30"));
    EXPECT_EQ(config.GetNFLogoNFe(), QStringLiteral(".\\logoNFE.png"));
    EXPECT_EQ(config.GetNFLocalArquivos(), QStringLiteral(".\\XMLs"));
    EXPECT_EQ(config.GetNFLocalExportModelos(), QStringLiteral("55,65"));
    EXPECT_EQ(config.GetUltimaVerificacaoTabelas(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(config.GetUsuarioNome(), QString());
    EXPECT_EQ(config.GetUsuarioID(), 0);
    // A senha padrão do banco é gravada selada.
    EXPECT_EQ(config.SenhaBanco(), QStringLiteral("masterkey"));

    // Uma segunda partida não muda nada.
    const QByteArray primeiro = arquivo();
    TConfig outra;
    EXPECT_EQ(arquivo(), primeiro);
}

TEST_F(QuorConfig, ChavesQueFaltamSaoAcrescentadasSemMexerNasOutras)
{
    grava("[DADOS]\nLocal Banco=\nSenha Banco = $gcm1$5EA\nTerminal=7\n");
    TConfig config;
    // Presente com valor vazio: fica vazio; presente com outro valor: fica.
    EXPECT_EQ(config.GetLocalBanco(), QString());
    EXPECT_EQ(config.GetSenhaBanco(), QStringLiteral("$gcm1$5EA"));
    EXPECT_EQ(config.GetTerminal(), 7);
    const QByteArray a = arquivo();
    EXPECT_TRUE(a.startsWith("[DADOS]\nLocal Banco=\nSenha Banco = $gcm1$5EA\nTerminal=7\nIP Servidor Banco=\nPorta Banco=0\n"
                             "Usuario Banco=sysdba\n"));
    EXPECT_EQ(a.count("Terminal="), 1);
    EXPECT_TRUE(a.endsWith("Filtro Produto Estoque=0\n"));
}

TEST_F(QuorConfig, ValoresIlegiveisDaoOPadrao)
{
    struct Caso {
        const char* linha;
        std::function<QString(TConfig&)> le;
        QString esperado;
    };
    auto n = [](int v) { return QString::number(v); };
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    const Caso casos[] = {
        {"Termica Corta Papel=true", [&](TConfig& c) { return b(c.GetTermicaCortaPapel()); }, "false"},
        {"Termica Corta Papel=", [&](TConfig& c) { return b(c.GetTermicaCortaPapel()); }, "true"},
        {"Termica Corta Papel=10", [&](TConfig& c) { return b(c.GetTermicaCortaPapel()); }, "true"},
        {"Backup Online=1", [&](TConfig& c) { return b(c.GetBackupOnline()); }, "true"},
        {"Atualizar Reports=sim", [&](TConfig& c) { return b(c.GetAtualizarReports()); }, "false"},
        {"Etiqueta Aba Topo=0", [&](TConfig& c) { return b(c.GetEtiquetaAbaTopo()); }, "false"},
        {"Tipo Conexao=7", [&](TConfig& c) { return n(int(c.GetTipoConexao())); }, "0"},
        {"Tipo Conexao=-2", [&](TConfig& c) { return n(int(c.GetTipoConexao())); }, "0"},
        {"Tipo Conexao=3", [&](TConfig& c) { return n(int(c.GetTipoConexao())); }, "3"},
        {"Tipo Conexao=x", [&](TConfig& c) { return n(int(c.GetTipoConexao())); }, "0"},
        {"Termica Colunas=abc", [&](TConfig& c) { return n(c.GetTermicaColunas()); }, "48"},
        {"Termica Colunas=", [&](TConfig& c) { return n(c.GetTermicaColunas()); }, "48"},
        {"Termica Colunas=99999999999", [&](TConfig& c) { return n(c.GetTermicaColunas()); }, "48"},
        {"Termica Colunas=-3", [&](TConfig& c) { return n(c.GetTermicaColunas()); }, "-3"},
        {"Terminal=2,5", [&](TConfig& c) { return n(c.GetTerminal()); }, "1"},
        {"Filtro Produto Ordem=z", [&](TConfig& c) { return n(c.GetFiltroProduto().Ordem); }, "1"},
        {"Caixa Emitir Documento=2", [&](TConfig& c) { return n(c.GetCaixaEmitirDocumento()); }, "2"},
        {"Ultima Verificacao Tabelas=45292",
         [&](TConfig& c) { return c.GetUltimaVerificacaoTabelas().toString(Qt::ISODate); }, "2024-01-01T00:00:00"},
        {"NF Certificado Vencimento=ontem",
         [&](TConfig& c) { return c.GetNFCertificadoVencimento().toString(Qt::ISODate); }, "1899-12-30T00:00:00"},
        {"Local Banco=  /dados/DB.fdb  ", [&](TConfig& c) { return c.GetLocalBanco(); }, "/dados/DB.fdb"},
    };
    for (const Caso& caso : casos) {
        grava(QByteArray("[DADOS]\n") + caso.linha + "\n");
        TConfig config;
        EXPECT_EQ(caso.le(config), caso.esperado) << caso.linha;
    }
}

TEST_F(QuorConfig, CadaSetterGravaASuaChaveNaHora)
{
    TConfig config;
    config.SetTerminal(3);
    config.SetTermicaCortaPapel(false);
    config.SetTermicaImpressora(QStringLiteral("  EPSON TM-T20  "));
    config.SetHashSistema(QStringLiteral(" abc "));
    config.SetUltimaPasta(QStringLiteral(" /home/caixa/notas "));
    config.SetNFLocalExportModelos(QStringLiteral("55"));
    config.SetEtiquetaAbaTopo(false);
    config.SetFiltroProduto(TFiltroProduto{4, 2, 0, 1});

    EXPECT_EQ(config.GetTermicaImpressora(), QStringLiteral("EPSON TM-T20"));
    EXPECT_EQ(config.GetHashSistema(), QStringLiteral(" abc ")); // sem normalização em memória
    EXPECT_EQ(config.GetUltimaPasta(), QStringLiteral("/home/caixa/notas"));

    const QByteArray a = arquivo();
    EXPECT_TRUE(a.contains("\nTerminal=3\n"));
    EXPECT_TRUE(a.contains("\nTermica Corta Papel=0\n"));
    EXPECT_TRUE(a.contains("\nTermica Impressora=EPSON TM-T20\n"));
    EXPECT_TRUE(a.contains("\nHash Sistema= abc \n")); // o texto vai como está
    EXPECT_TRUE(a.contains("\nFiltro Produto Grupo=4\nFiltro Produto Ordenar Por=2\nFiltro Produto Ordem=0\n"
                           "Filtro Produto Estoque=1\n"));
    // As chaves que não são da partida entram no fim, quando gravadas.
    EXPECT_TRUE(a.endsWith("Ultima Pasta=/home/caixa/notas\nNF Local Export Modelos=55\nEtiqueta Aba Topo=0\n"));

    TConfig relida;
    EXPECT_EQ(relida.GetTerminal(), 3);
    EXPECT_FALSE(relida.GetTermicaCortaPapel());
    EXPECT_EQ(relida.GetHashSistema(), QStringLiteral("abc")); // o arquivo não guarda brancos nas pontas
    EXPECT_EQ(relida.GetUltimaPasta(), QStringLiteral("/home/caixa/notas"));
    EXPECT_EQ(relida.GetNFLocalExportModelos(), QStringLiteral("55"));
    EXPECT_FALSE(relida.GetEtiquetaAbaTopo());
    EXPECT_EQ(relida.GetFiltroProduto(), (TFiltroProduto{4, 2, 0, 1}));
}

TEST_F(QuorConfig, FiltroProdutoMudou)
{
    TConfig config;
    config.SetFiltroProduto(TFiltroProduto{3, 2, 1, 0});
    EXPECT_FALSE(config.FiltroProdutoMudou(TFiltroProduto{3, 2, 1, 0}));
    EXPECT_TRUE(config.FiltroProdutoMudou(TFiltroProduto{3, 2, 1, 1}));
    EXPECT_TRUE(config.FiltroProdutoMudou(TFiltroProduto{0, 2, 1, 0}));
}

TEST_F(QuorConfig, DatasGuardamODiaNoArquivo)
{
    TConfig config;
    const QDateTime tarde(QDate(2024, 1, 1), QTime(15, 30));
    config.SetUltimaVerificacaoTabelas(tarde);
    EXPECT_EQ(config.GetUltimaVerificacaoTabelas(), tarde);
    config.SetNFCertificadoVencimento(tarde);
    EXPECT_EQ(config.GetNFCertificadoVencimento(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    const QByteArray a = arquivo();
    EXPECT_TRUE(a.contains("\nUltima Verificacao Tabelas=45292\n"));
    EXPECT_TRUE(a.contains("\nNF Certificado Vencimento=45292\n"));

    TConfig relida;
    EXPECT_EQ(relida.GetUltimaVerificacaoTabelas(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
}

TEST_F(QuorConfig, SalvaConexaoGravaCincoChavesENuncaASenha)
{
    grava("[DADOS]\nSenha Banco=$gcm1$ABCDEF\n");
    TConfig config;
    config.SalvaConexao(TTipoConexao::tcRedeLinux, QStringLiteral(" 192.168.0.10 "), QStringLiteral(" /srv/DB.fdb "),
                        QStringLiteral(" SYSDBA "), 3050);
    EXPECT_EQ(config.GetTipoConexao(), TTipoConexao::tcRedeLinux);
    EXPECT_EQ(config.GetIPServidorBanco(), QStringLiteral("192.168.0.10"));
    EXPECT_EQ(config.GetLocalBanco(), QStringLiteral("/srv/DB.fdb"));
    EXPECT_EQ(config.GetUsuarioBanco(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(config.GetPortaBanco(), 3050);
    EXPECT_TRUE(config.ConexaoEmRede());

    TConfig relida;
    EXPECT_EQ(relida.GetSenhaBanco(), QStringLiteral("$gcm1$ABCDEF"));
    EXPECT_EQ(relida.GetTipoConexao(), TTipoConexao::tcRedeLinux);
    EXPECT_EQ(relida.GetIPServidorBanco(), QStringLiteral("192.168.0.10"));
    EXPECT_EQ(relida.GetPortaBanco(), 3050);
    EXPECT_EQ(relida.GetLocalBanco(), QStringLiteral("/srv/DB.fdb"));
    EXPECT_EQ(relida.GetUsuarioBanco(), QStringLiteral("SYSDBA"));
}

TEST_F(QuorConfig, ConversoesDoTipoDeConexao)
{
    TConfig c;
    struct Caso {
        TTipoConexao tipo;
        const char* texto;
        int inteiro;
        bool rede;
    };
    const Caso casos[] = {
        {TTipoConexao::tcEmbarcado, "Embarcado", 0, false},
        {TTipoConexao::tcInstalado, "Instalado", 1, false},
        {TTipoConexao::tcRedeWindows, "Rede Windows", 2, true},
        {TTipoConexao::tcRedeLinux, "Rede Linux", 3, true},
        {static_cast<TTipoConexao>(9), "", -1, false},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(c.TipoConexaoParaTexto(caso.tipo), QString::fromUtf8(caso.texto));
        EXPECT_EQ(c.TipoConexaoParaInteiro(caso.tipo), caso.inteiro);
        EXPECT_EQ(c.ConexaoEmRede(caso.tipo), caso.rede);
    }
    for (int v : {-1, 4, 7}) EXPECT_EQ(c.InteiroParaTipoConexao(v), TTipoConexao::tcEmbarcado);
    EXPECT_EQ(c.InteiroParaTipoConexao(2), TTipoConexao::tcRedeWindows);

    EXPECT_TRUE(CSTComReducao(200));
    EXPECT_TRUE(CSTComReducao(515));
    for (uint16_t cst : {0, 201, 510}) EXPECT_FALSE(CSTComReducao(cst));
}

TEST_F(QuorConfig, UsuarioFicaSoEmMemoria)
{
    TConfig config;
    config.SetUsuarioNome(QStringLiteral("MARIA"));
    config.SetUsuarioID(5);
    EXPECT_EQ(config.GetUsuarioNome(), QStringLiteral("MARIA"));
    EXPECT_EQ(config.GetUsuarioID(), 5);
    EXPECT_EQ(SemLinhaSenha(arquivo()), ArquivoPadrao);
}

TEST_F(QuorConfig, ChaveDeCodificacaoConfigurada)
{
    TChaveCodificacao propria = TChaveCodificacao::Padrao();
    propria.Multiplicador[0] = 3;
    propria.Soma[0] = 7;
    grava("[DADOS]\nChave Codificacao=" + propria.ParaTexto().toUtf8() + "\n");
    TConfig config;
    EXPECT_EQ(config.GetChaveCodificacao(), propria);

    // Chave inválida (um par estoura três dígitos, ou falta número): as tabelas padrão.
    for (const QByteArray& ruim : {QByteArray("1,2,3"), QByteArray("17") + propria.ParaTexto().toUtf8().mid(1)}) {
        grava("[DADOS]\nChave Codificacao=" + ruim + "\n");
        TConfig outra;
        EXPECT_EQ(outra.GetChaveCodificacao(), TChaveCodificacao::Padrao()) << ruim.constData();
    }
}

TEST_F(QuorConfig, ArquivoQueNaoSeLeLevantaEQuor)
{
    ASSERT_TRUE(QDir().mkpath(pasta.Arquivo(QStringLiteral("Config.ini"))));
    try {
        TConfig config;
        FAIL() << "esperava EQuor";
    } catch (const EQuor& e) {
        EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("Erro ao carregar as configurações desta máquina!")));
    }
}

// O Config.ini guarda a senha do banco: só o dono o lê, seja ele criado na
// primeira partida, seja um arquivo antigo, aberto a todos, regravado.
TEST_F(QuorConfig, ArquivoSoDoDono)
{
    constexpr QFileDevice::Permissions DoDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString caminho = pasta.Arquivo(QStringLiteral("Config.ini"));
    // Dono, grupo e outros (as de "User" repetem as do usuário que roda o teste).
    auto permissoes = [&] {
        return QFile::permissions(caminho) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    {
        TConfig config;
        EXPECT_EQ(permissoes(), DoDono);
    }

    grava("[DADOS]\nTerminal=4\n");
    ASSERT_TRUE(QFile::setPermissions(caminho, DoDono | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    TConfig antigo; // faltam chaves da partida: o arquivo é regravado
    EXPECT_EQ(permissoes(), DoDono);

    ASSERT_TRUE(QFile::setPermissions(caminho, DoDono | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    antigo.SetTerminal(5);
    EXPECT_EQ(permissoes(), DoDono);
    EXPECT_EQ(TConfig().GetTerminal(), 5);
}

// A senha do banco vai selada (AES-256-GCM) com uma chave feita em cada
// instalação, guardada fora do Config.ini num arquivo só do dono: a mesma
// senha dá linhas diferentes em duas instalações, e o Config.ini copiado de
// uma para a outra não se decifra lá (a mensagem diz o que fazer).
TEST(QuorConfigInstalacoes, SenhaDoBancoSeladaComAChaveDeCadaInstalacao)
{
    constexpr QFileDevice::Permissions DoDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto soDoDono = [&](const QString& caminho) {
        return (QFile::permissions(caminho) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser)) ==
               DoDono;
    };
    QByteArray configA;
    QByteArray chaveA;
    {
        TPastaTemporaria a;
        TConfig config;
        EXPECT_EQ(config.SenhaBanco(), QStringLiteral("masterkey"));
        configA = a.Le(QStringLiteral("Config.ini"));
        const QByteArray chave = a.Le(QStringLiteral("Banco.chave")).trimmed();
        EXPECT_EQ(chave.size(), 44); // 32 bytes em Base64
        chaveA = a.Le(QStringLiteral("Banco.chave"));
        EXPECT_FALSE(configA.contains(chave));
        EXPECT_TRUE(soDoDono(a.Arquivo(QStringLiteral("Banco.chave"))));
        // Uma partida seguinte decifra com a chave guardada.
        EXPECT_EQ(TConfig().SenhaBanco(), QStringLiteral("masterkey"));
    }
    TPastaTemporaria b;
    {
        TConfig config;
        EXPECT_EQ(config.SenhaBanco(), QStringLiteral("masterkey"));
    }
    const QByteArray linhaA = LinhaSenha(configA);
    const QByteArray linhaB = LinhaSenha(b.Le(QStringLiteral("Config.ini")));
    EXPECT_TRUE(linhaA.startsWith("Senha Banco=$gcm1$")) << linhaA.constData();
    EXPECT_NE(linhaA, linhaB);

    // O Config.ini da instalação A copiado para B: a linha fica, e não se
    // decifra (nem com a chave de B, nem sem chave nenhuma).
    b.Grava(QStringLiteral("Config.ini"), configA);
    for (bool comChave : {true, false}) {
        SCOPED_TRACE(comChave);
        if (!comChave) {
            ASSERT_TRUE(QFile::remove(b.Arquivo(QStringLiteral("Banco.chave"))));
        }
        TConfig copiado;
        EXPECT_EQ(LinhaSenha(b.Le(QStringLiteral("Config.ini"))), linhaA);
        QString erro;
        try {
            const QString senha = copiado.SenhaBanco();
            ADD_FAILURE() << "decifrou noutra instalação: " << senha.toStdString();
        } catch (const EQuor& e) {
            erro = e.Mensagem();
        }
        EXPECT_TRUE(erro.contains(QStringLiteral("Erro ao decifrar a senha do banco de dados!"))) << erro.toStdString();
        EXPECT_TRUE(erro.contains(QStringLiteral("Copie o arquivo \"Banco.chave\""))) << erro.toStdString();
    }
    // Com o arquivo de chave da instalação A copiado junto (uma segunda
    // estação montada a partir da primeira), o Config.ini copiado vale.
    b.Grava(QStringLiteral("Banco.chave"), chaveA);
    EXPECT_EQ(TConfig().SenhaBanco(), QStringLiteral("masterkey"));
}

// Um Config.ini de antes (a senha na codificação reversível, com as tabelas
// padrão ou com as da "Chave Codificacao" da máquina) continua abrindo o
// banco: a senha é lida uma vez e a linha regravada selada; o resto do
// arquivo fica como estava, e a partida seguinte não regrava nada.
TEST_F(QuorConfig, SenhaDoBancoDaFormaAntigaELidaERegravadaSelada)
{
    TChaveCodificacao propria = TChaveCodificacao::Padrao();
    propria.Multiplicador[2] = 5;
    propria.Soma[2] = 11;
    const struct {
        QByteArray chaveCodificacao;
        QByteArray antiga;
        QString senha;
    } casos[] = {
        {QByteArray(), "8BAB4C78CB6BBD173B68972C963", QStringLiteral("masterkey")},
        {"Chave Codificacao=" + propria.ParaTexto().toUtf8() + "\n",
         CodificaComChave(QStringLiteral("S3nh@Forte"), propria).toUtf8(), QStringLiteral("S3nh@Forte")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.antiga.constData());
        QFile::remove(pasta.Arquivo(QStringLiteral("Banco.chave")));
        const QByteArray antes = "[DADOS]\nTerminal=3\n" + caso.chaveCodificacao + "Senha Banco=" + caso.antiga +
                                 "\nLocal Banco=.\\DB.fdb\n";
        grava(antes);
        {
            TConfig config;
            EXPECT_EQ(config.SenhaBanco(), caso.senha);
            EXPECT_TRUE(config.GetSenhaBanco().startsWith(QStringLiteral("$gcm1$")));
        }
        const QByteArray depois = arquivo();
        const QByteArray linha = LinhaSenha(depois);
        EXPECT_TRUE(linha.startsWith("Senha Banco=$gcm1$")) << depois.constData();
        EXPECT_FALSE(depois.contains(caso.antiga));
        EXPECT_TRUE(depois.startsWith("[DADOS]\nTerminal=3\n" + caso.chaveCodificacao + linha +
                                      "\nLocal Banco=.\\DB.fdb\n"))
            << depois.constData();

        // A conexão usa a senha decifrada; a partida seguinte não regrava.
        IniciaConfig();
        EXPECT_EQ(ParametrosConexaoDoConfig().Senha, caso.senha);
        Config.reset();
        EXPECT_EQ(arquivo(), depois);
    }
}

}  // namespace quor_config_test
