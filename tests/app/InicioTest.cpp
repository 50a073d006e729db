// Partida do programa: a janela principal numa pasta do programa vazia, com o
// serviço da Velmarde falso; tabelas de referência por terminal; erros da
// partida e resultado do backup.
#include "data/QuorCore.h"
#include "app/thread.inicio.h"
#include "app/view.login.h"
#include "app/view.principal.h"
#include "data/QuorApi.h"
#include "data/QuorDB.h"
#include "data/QuorEstacao.h"
#include "platform/IdentidadeMaquina.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/ServidorFalso.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace inicio_test {

namespace {

// Arquivos de referência mínimos, na pasta ".\data" do programa.
void GravaDadosReferencia(const TPastaTemporaria& pasta)
{
    pasta.Grava("data/municipios.csv", "CODIGO;NOME;UF\n3550308;São Paulo;SP\n3304557;Rio de Janeiro;RJ\n");
    pasta.Grava("data/NCMs.txt", "Codigo;Descricao;Inicio;Fim;Ato;Numero;Ano\n01012100;Reprodutores;01/04/2022;31/12/9999;Res;272;2021\n");
    pasta.Grava("data/ibpt.csv", "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal\n"
                                 "01012100;;0;Cavalos;13.45;15.45;18.00;0\n");
    pasta.Grava("data/cest.csv", "CEST;DESCR;NCM\n0100100;Cerveja;2203.00.00\n");
    pasta.Grava("data/anp.csv", "COD;DESCR\n210203001;GLP\n");
    pasta.Grava("data/cbenef.txt", "COD;CSTS\nSP000001;00\n");
    pasta.Grava("data/CFOP.txt", "COD;DESCR\n5102;Venda de mercadoria\n");
    pasta.Grava("data/cEnq_IPI.csv", "COD;GRUPO;CST;DESCR\n001;Imunidade;52;Livros\n");
    pasta.Grava("data/cclasstrib.csv",
                "Código da Situação Tributária;código da classificação tributária;Descrição do Código da Classificação Tributária\n"
                "000;000001;Tributação integral\n");
    pasta.Grava("data/Contabilidade.txt", "1;Escritório Um;um@x.com\n");
    pasta.Grava("report/teste.lrf", "modelo");
}

// Roda o laço de eventos até a condição ou o limite.
bool Espera(const std::function<bool()>& condicao, int limiteMs)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > limiteMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

class Inicio : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        ASSERT_TRUE(servidor.Ok()) << servidor.Erro().toStdString();
        servidor.ConfiguraPrograma();
        GravaDadosReferencia(pasta);
    }
    void TearDown() override
    {
        janela.reset();
        Config.reset();
        Dox.reset();
        LiberaConexoesBanco();
        TesteComDialogos::TearDown();
    }

    // Cria a janela (que roda a partida) e espera a carga terminar.
    void Inicia()
    {
        janela.reset();
        terminou = false;
        janela = std::make_unique<TPrincipalView>();
        janela->AoTerminarAplicacao = [this] { terminou = true; };
        ASSERT_TRUE(Espera([this] { return janela->PanelCarregando->isHidden(); }, 90000)) << "a carga não terminou";
    }

    int Requisicoes() const { return int(servidor.Requisicoes().size()); }

    TServidorFalso servidor;
    std::unique_ptr<TPrincipalView> janela;
    bool terminou = false;
};

} // namespace

TEST_F(Inicio, PrimeiraESegundaPartidaDoDia)
{
    // Um arquivo mais novo no serviço: a primeira partida do dia baixa e carrega (terminal 1).
    servidor.Publica(QStringLiteral("CFOP.txt"), "COD;DESCR\n1102;Compra para comercializacao\n");

    Inicia();
    EXPECT_FALSE(terminou);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Ultimo().Descricao().toStdString();
    EXPECT_TRUE(QFileInfo::exists(pasta.Arquivo("Config.ini")));
    EXPECT_TRUE(QFileInfo::exists(pasta.Arquivo("DB.fdb")));
    EXPECT_TRUE(janela->isEnabled());
    EXPECT_TRUE(janela->TimerVirada->isActive());
    // A partida termina na tela de login, sem esperar um Enter, com o GERENTE escolhido.
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
    auto* login = qobject_cast<TLoginView*>(janela->FrameAtual.data());
    ASSERT_NE(login, nullptr) << "a primeira partida terminou sem a tela de login";
    EXPECT_EQ(login->ComboBoxUsuario->currentText(), QStringLiteral("GERENTE"));
    EXPECT_FALSE(janela->Logado);
    EXPECT_TRUE(janela->UltimoErro.isEmpty()) << janela->UltimoErro.toStdString();
    const QRegularExpression titulo(QStringLiteral("^Velmarde Balvex 2027 - Versão: \\d+\\.\\d+\\.\\d+\\.\\d+ - Firebird: \\d+\\.\\d+"));
    EXPECT_TRUE(titulo.match(janela->windowTitle()).hasMatch()) << janela->windowTitle().toStdString();
    EXPECT_TRUE(janela->windowTitle().contains(Tools->VersaoSistema()));
    EXPECT_EQ(Config->GetUltimaVerificacaoTabelas().date(), QDate::currentDate());
    EXPECT_EQ(servidor.Contagem("/api/download/hash/" + TQuorApi::PacoteSistema().toUtf8()), 1) << "oferta de atualização";
    EXPECT_EQ(servidor.Contagem("/api/download/CFOP.txt"), 1);
    {
        TQuorDB db;
        EXPECT_TRUE(db.TabelaExiste(QStringLiteral("CONFIG")));
        EXPECT_TRUE(db.TabelaExiste(QStringLiteral("PRODUTOS")));
        for (const char* t : {"MUNICIPIOS", "NCM", "IBPT", "CEST", "ANP", "CBENEF", "CFOP", "CENQ_IPI", "CCLASSTRIB",
                              "CONTABILIDADES"}) {
            EXPECT_FALSE(db.TabelaVazia(QString::fromLatin1(t))) << t;
        }
        db.OpenSQL(QStringLiteral("SELECT COD FROM CFOP"));
        EXPECT_EQ(db.Query.FieldByName(QStringLiteral("COD")).AsInteger(), 1102);
    }

    // Segunda partida no mesmo dia: nenhuma chamada ao serviço.
    const int antes = Requisicoes();
    ASSERT_GT(antes, 0);
    Inicia();
    EXPECT_FALSE(terminou);
    EXPECT_EQ(Requisicoes(), antes);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_TRUE(titulo.match(janela->windowTitle()).hasMatch());
}

// A partida registra esta estação no banco com um identificador feito aqui
// e guardado na pasta do programa; outra partida no mesmo computador fica com
// ele. A pasta copiada para outro computador (outra identidade de máquina,
// o mesmo nome) faz e registra o seu na primeira partida de lá.
TEST_F(Inicio, PastaCopiadaParaOutroComputadorGanhaOutraEstacao)
{
    struct TSemSubstituta {
        ~TSemSubstituta() { SubstituiIdentidadeDaMaquina(std::nullopt); }
    } semSubstituta;
    const auto estacoes = [] {
        QStringList lista;
        TQuorDB db;
        db.OpenSQL(QStringLiteral("SELECT ID, NOME, MAQUINA FROM ESTACOES"));
        for (; !db.Query.Eof(); db.Query.Next())
            lista << db.Query.Fields(0).AsString() + QLatin1Char('|') + db.Query.Fields(1).AsString() +
                         QLatin1Char('|') + db.Query.Fields(2).AsString();
        db.Query.Close();
        db.Conexao.Commit();
        lista.sort();
        return lista;
    };
    const QString host = QSysInfo::machineHostName();

    SubstituiIdentidadeDaMaquina(TIdentidadeMaquina{QStringLiteral("maquina-um"), {QStringLiteral("02:00:00:00:00:01")}});
    Inicia();
    const QString primeira = IdDaEstacao();
    EXPECT_NE(primeira, host);
    EXPECT_TRUE(pasta.Le(QStringLiteral("Estacao.id")).contains(primeira.toUtf8()));
    EXPECT_EQ(estacoes(), QStringList{primeira + QLatin1Char('|') + host + QStringLiteral("|maquina-um")});
    Inicia();
    EXPECT_EQ(IdDaEstacao(), primeira);
    EXPECT_EQ(estacoes().size(), 1);

    SubstituiIdentidadeDaMaquina(TIdentidadeMaquina{QStringLiteral("maquina-dois"), {QStringLiteral("02:00:00:00:00:02")}});
    Inicia();
    const QString segunda = IdDaEstacao();
    EXPECT_NE(segunda, primeira);
    EXPECT_TRUE(pasta.Le(QStringLiteral("Estacao.id")).contains(segunda.toUtf8()));
    QStringList esperadas{primeira + QLatin1Char('|') + host + QStringLiteral("|maquina-um"),
                          segunda + QLatin1Char('|') + host + QStringLiteral("|maquina-dois")};
    esperadas.sort();
    EXPECT_EQ(estacoes(), esperadas);
}

TEST_F(Inicio, ConexaoQueFalhaTerminaOProgramaNoFimDaCarga)
{
    // Servidor em rede que não responde: o banco nunca é criado pelo programa.
    GravaConfigIni({{QStringLiteral("Tipo Conexao"), QStringLiteral("3")},
                    {QStringLiteral("IP Servidor Banco"), QStringLiteral("127.0.0.1")},
                    {QStringLiteral("Porta Banco"), QStringLiteral("1")},
                    {QStringLiteral("Local Banco"), QStringLiteral("/dados/DB.fdb")}});
    Inicia();
    EXPECT_TRUE(terminou) << "a aplicação termina quando a carga acaba";
    EXPECT_TRUE(janela->FecharAoCarregar);
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo("DB.fdb")));
    ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Ultimo().Descricao().toStdString();
    const QString esperado = QStringLiteral("Erro: Erro ao conectar ao banco de dados /dados/DB.fdb!") + QuebraMensagem;
    EXPECT_TRUE(dialogos.Erros().first().startsWith(esperado)) << dialogos.Erros().first().toStdString();
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TInicioThread - SyncErro: Linha: ")));
    EXPECT_TRUE(janela->UltimoErro.startsWith(QStringLiteral("Erro ao conectar ao banco de dados ")));
    EXPECT_FALSE(janela->TimerVirada->isActive()) << "sem avisos nem relógio";
    EXPECT_NE(Config->GetUltimaVerificacaoTabelas().date(), QDate::currentDate()) << "o dia não fica registrado";
}

// O programa de verdade (sem trocar AoTerminarAplicacao): o banco que não
// abre termina o laço de eventos com status de erro, depois da mensagem.
TEST_F(Inicio, ConexaoQueFalhaSaiDoProgramaComStatusDeErro)
{
    GravaConfigIni({{QStringLiteral("Tipo Conexao"), QStringLiteral("3")},
                    {QStringLiteral("IP Servidor Banco"), QStringLiteral("127.0.0.1")},
                    {QStringLiteral("Porta Banco"), QStringLiteral("1")},
                    {QStringLiteral("Local Banco"), QStringLiteral("/dados/DB.fdb")}});
    janela = std::make_unique<TPrincipalView>();
    // Limite da espera: a partida acaba bem antes (a conexão é recusada na hora).
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    limite.start(90000);
    const int status = QCoreApplication::exec();
    limite.stop();
    EXPECT_EQ(status, 1);
    ASSERT_EQ(dialogos.Erros().size(), 1);
    EXPECT_TRUE(dialogos.Erros().first().startsWith(QStringLiteral("Erro: Erro ao conectar ao banco de dados ")));
}

// "Local Banco" com um arquivo que não existe numa pasta que existe (um erro
// de digitação, um disco que não montou): a partida pergunta antes de criar
// um banco vazio ali. Com o Não, nenhum banco nasce em lugar nenhum e a
// mensagem diz o que conferir; com o Sim, o banco é criado no local escolhido.
TEST_F(Inicio, LocalDoBancoQueNaoExistePerguntaAntesDeCriar)
{
    const QString escolhido = pasta.Arquivo("LOJA.fdb");
    GravaConfigIni({{QStringLiteral("Local Banco"), escolhido}});

    dialogos.RespondeConfirma(false);
    Inicia();
    EXPECT_TRUE(terminou) << "sem banco o programa termina quando a carga acaba";
    EXPECT_FALSE(QFileInfo::exists(escolhido));
    EXPECT_FALSE(QFileInfo::exists(pasta.Arquivo("DB.fdb")));
    const auto perguntas = dialogos.DoTipo(TTipoDialogo::Confirma);
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas.first().Texto.contains(QStringLiteral("\"") + escolhido + QStringLiteral("\" não existe.")))
        << perguntas.first().Texto.toStdString();
    ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Ultimo().Descricao().toStdString();
    EXPECT_EQ(dialogos.Erros().first(), QStringLiteral("O banco de dados \"") + escolhido +
                                            QStringLiteral("\" não existe, e nenhum banco novo foi criado.") +
                                            QuebraMensagem +
                                            QStringLiteral("Confira o \"Local Banco\" na configuração (ou se o disco "
                                                           "ou a pasta do banco está disponível) e abra o sistema de novo."));

    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    Inicia();
    EXPECT_FALSE(terminou);
    EXPECT_TRUE(QFileInfo::exists(escolhido));
    EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Ultimo().Descricao().toStdString();
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
}

// --- tabelas de referência por terminal --------------------------------------------

class InicioTabelas : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        banco = std::make_unique<TBancoTeste>(true);
        ASSERT_TRUE(servidor.Ok());
        servidor.ConfiguraPrograma();
        // Arquivos locais pequenos: as tabelas vazias carregam rápido.
        GravaDadosReferencia(pasta);
        IniciaConfig();
    }
    void TearDown() override
    {
        Config.reset();
        banco.reset();
        TesteComDialogos::TearDown();
    }
    QString PrimeiroNCM() const
    {
        TQuorDB db;
        db.OpenSQL(QStringLiteral("SELECT COD FROM NCM ORDER BY COD"));
        return db.Query.Eof() ? QString() : db.Query.Fields(0).AsString();
    }

    TServidorFalso servidor;
    std::unique_ptr<TBancoTeste> banco;
};

TEST_F(InicioTabelas, ArquivoNovoSoRecarregaTabelaCheiaNoTerminal1OuForcado)
{
    struct Caso {
        int terminal;
        bool verificar, forcar;
        const char* esperado;
    };
    const Caso casos[] = {
        {1, true, false, "02011000"},  // terminal 1: o arquivo novo entra
        {2, true, false, "99999999"},  // terminal 2: baixa, mas a tabela cheia fica
        {2, true, true, "02011000"},   // forçado (tela de configurações): entra em qualquer terminal
        {2, false, false, "99999999"}, // não é a primeira do dia: nada muda
    };
    for (const Caso& c : casos) {
        banco->Executa(QStringLiteral("DELETE FROM NCM"));
        banco->Executa(QStringLiteral("INSERT INTO NCM(COD, DESCR) VALUES('99999999', 'ANTIGA')"));
        QFile::remove(pasta.Arquivo("data/NCMs.txt"));
        // Arquivo local diferente do publicado a cada caso.
        servidor.Publica(QStringLiteral("NCMs.txt"), "Codigo;Descricao;Inicio;Fim;Ato;Numero;Ano\n"
                                                     "02011000;Carne;01/04/2022;31/12/9999;Res;272;2021\n");
        Config->SetTerminal(c.terminal);
        TInicioThread t(0);
        TQuorDB db;
        TQuorApi api;
        t.CarregaTabelas(db, api, c.verificar, c.forcar);
        EXPECT_EQ(PrimeiroNCM(), QString::fromLatin1(c.esperado)) << "terminal " << c.terminal << " forçar " << c.forcar;
        EXPECT_EQ(QFileInfo::exists(pasta.Arquivo("data/NCMs.txt")), c.verificar) << "o download acontece em todo terminal";
    }
}

TEST_F(InicioTabelas, FalhaDeUmaTabelaAvisaESegueParaAProxima)
{
    GravaConfigIni({{QStringLiteral("Api Endereco"), QStringLiteral("https://127.0.0.1:1")}});
    pasta.Grava("data/CFOP.txt", "COD;DESCR\nXYZ;Ruim\n");
    pasta.Grava("data/cEnq_IPI.csv", "COD;GRUPO;CST;DESCR\n001;Imunidade;52;Livros\n");
    banco->Executa(QStringLiteral("DELETE FROM CFOP"));
    banco->Executa(QStringLiteral("DELETE FROM CENQ_IPI"));
    TInicioThread t(0);
    TQuorDB db;
    TQuorApi api;
    t.CarregaTabelas(db, api, false, false);
    const QString inicio = QStringLiteral("Erro: Erro ao criar CFOP!") + QuebraMensagem;
    int erros = 0;
    for (const QString& e : dialogos.Erros()) {
        if (e.startsWith(inicio) && e.size() > inicio.size()) ++erros;
    }
    EXPECT_EQ(erros, 1) << dialogos.Erros().join(" | ").toStdString();
    EXPECT_FALSE(db.TabelaVazia(QStringLiteral("CENQ_IPI"))) << "a tabela seguinte foi carregada";
}

// Instalação nova, sem rede: municípios e CFOP vêm com o programa; as tabelas
// que só o serviço tem ficam vazias e a partida diz quais.
TEST_F(InicioTabelas, SemRedeCarregaOQueOProgramaLevaEDizQuaisFicaramVazias)
{
    GravaConfigIni({{QStringLiteral("Api Endereco"), QStringLiteral("https://127.0.0.1:1")}});
    QDir(pasta.Arquivo("data")).removeRecursively();
    for (const char* t : {"MUNICIPIOS", "NCM", "IBPT", "CEST", "ANP", "CBENEF", "CFOP", "CENQ_IPI", "CCLASSTRIB",
                          "CONTABILIDADES"})
        banco->Executa(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    TInicioThread t(0);
    TQuorDB db;
    TQuorApi api;
    t.CarregaTabelas(db, api, false, false);
    dialogos.Limpa();
    t.AvisaTabelasVazias(db);
    db.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM CFOP"));
    EXPECT_EQ(db.Query.Fields(0).AsInteger(), 623);
    EXPECT_FALSE(db.TabelaVazia(QStringLiteral("MUNICIPIOS")));
    ASSERT_EQ(dialogos.Dialogos().size(), 1) << dialogos.Ultimo().Descricao().toStdString();
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Aviso);
    const QString texto = dialogos.Ultimo().Texto;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Estas tabelas de referência estão vazias: NCM, IBPT (impostos "
                                                "aproximados), CEST, ANP (combustíveis), CBENEF, Enquadramento do "
                                                "IPI, cClassTrib, Contabilidades.")))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("CFOP")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Configurações > Dados > Atualizar Dados")));

    // Com todas cheias, nada a dizer.
    GravaDadosReferencia(pasta);
    t.CarregaTabelas(db, api, false, false);
    dialogos.Limpa();
    t.AvisaTabelasVazias(db);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Ultimo().Descricao().toStdString();
}

// --- erros e resultado do backup ------------------------------------------------------

class InicioMensagens : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
    }
    void TearDown() override
    {
        janela.reset();
        Config.reset();
        Dox.reset();
        TesteComDialogos::TearDown();
    }
    std::unique_ptr<TPrincipalView> janela;
};

TEST_F(InicioMensagens, SyncErroPorCodigo)
{
    struct Caso {
        int codigo;
        bool mostra, fecha;
    };
    const Caso casos[] = {{1, true, false}, {2, true, false}, {3, true, true},   {4, true, false},  {11, true, false},
                          {12, true, false}, {18, true, false}, {19, true, false}, {20, true, false}, {21, true, false},
                          {22, false, false}, {23, true, false}, {24, true, false}, {25, true, false}, {0, false, false},
                          {5, false, false}};
    for (const Caso& c : casos) {
        dialogos.Limpa();
        janela->FecharAoCarregar = false;
        janela->UltimoErro.clear();
        TInicioThread t(0);
        t.Principal = janela.get();
        t.CodigoErro = c.codigo;
        t.Erro = QStringLiteral("Erro ao fazer algo!") + QuebraMensagem + QStringLiteral("motivo");
        t.SyncErro();
        EXPECT_EQ(dialogos.Erros().size(), c.mostra ? 1 : 0) << c.codigo;
        if (c.mostra) {
            EXPECT_EQ(dialogos.Erros().first(), QStringLiteral("Erro: ") + t.Erro);
            EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TInicioThread - SyncErro: Linha: ")));
            EXPECT_EQ(janela->UltimoErro, t.Erro);
        } else {
            EXPECT_TRUE(janela->UltimoErro.isEmpty());
        }
        EXPECT_EQ(janela->FecharAoCarregar, c.fecha) << c.codigo;
    }
}

TEST_F(InicioMensagens, ResultadoDoBackupPorTipo)
{
    TInicioThread t(1);
    t.MensagemBackup = QStringLiteral("Backup realizado com sucesso!");
    t.TipoMensagemBackup = 0;
    t.SyncResultadoBackup();
    t.TipoMensagemBackup = 1;
    t.MensagemBackup = QStringLiteral("Backup local: OK.") + QuebraMensagem + QStringLiteral("Backup online: FALHOU!");
    t.SyncResultadoBackup();
    t.TipoMensagemBackup = 2;
    t.MensagemBackup = QStringLiteral("O backup falhou!");
    t.SyncResultadoBackup();
    ASSERT_EQ(dialogos.Dialogos().size(), 3);
    EXPECT_EQ(dialogos.Dialogos()[0].Tipo, TTipoDialogo::Sucesso);
    EXPECT_EQ(dialogos.Dialogos()[0].Texto, QStringLiteral("Backup realizado com sucesso!"));
    EXPECT_EQ(dialogos.Dialogos()[1].Tipo, TTipoDialogo::Aviso);
    EXPECT_TRUE(dialogos.Dialogos()[1].Titulo.startsWith(QStringLiteral("TInicioThread - SyncResultadoBackup: Linha: ")));
    EXPECT_EQ(dialogos.Dialogos()[2].Tipo, TTipoDialogo::Erro);
    EXPECT_EQ(dialogos.Dialogos()[2].Texto, QStringLiteral("O backup falhou!"));
}

TEST_F(InicioMensagens, PerguntaDeAtualizacao)
{
    dialogos.RespondeConfirma(false);
    TInicioThread t(0);
    t.AtualizarAgora = true;
    t.SyncPerguntaAtualizacao();
    EXPECT_FALSE(t.AtualizarAgora);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Atualização disponível"));
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Existe uma versão nova do sistema.\rEle será fechado e reaberto "
                                                      "automaticamente ao final.\r\rAtualizar agora?"));
}

}  // namespace inicio_test
