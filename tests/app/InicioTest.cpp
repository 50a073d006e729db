// Partida do programa: a janela principal numa pasta do programa vazia, com o
// serviço da Velmarde falso; tabelas de referência por terminal; erros da
// partida e resultado do backup.
#include "data/QuorCore.h"
#include "app/thread.inicio.h"
#include "app/libReiniciador.h"
#include "app/view.login.h"
#include "app/view.principal.h"
#include "data/QuorApi.h"
#include "data/QuorDB.h"
#include "data/BancoDanificado.h"
#include "data/QuorDBReferencia.h"
#include "data/LeitorCSV.h"
#include "platform/Cifra.h"
#include "data/QuorEstacao.h"
#include "platform/IdentidadeMaquina.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/Ferramentas.h"
#include "data/BancoDanificado.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/ServidorFalso.h"
#include "tests/support/ServidorFirebird.h"
#include "data/FirebirdCliente.h"
#include "data/SenhaBanco.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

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

    // A primeira partida cria o banco da loja; a janela e as conexões dela
    // fecham em seguida.
    void CriaBancoEFecha()
    {
        Inicia();
        ASSERT_FALSE(terminou);
        ASSERT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();
        janela.reset();
        Config.reset();
        Dox.reset();
        LiberaConexoesBanco();
    }

    // Uma partida do começo, com a janela e a configuração de antes fechadas.
    void Partida()
    {
        janela.reset();
        Config.reset();
        Dox.reset();
        LiberaConexoesBanco();
        dialogos.Limpa();
        Inicia();
    }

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
        ~TSemSubstituta() { SubstituiFonteDaMaquina(std::nullopt); }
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

    SubstituiFonteDaMaquina(TFonteMaquina{QStringLiteral("maquina-um"), {{QStringLiteral("eth0"), QStringLiteral("02:00:00:00:00:01")}}});
    Inicia();
    const QString primeira = IdDaEstacao();
    EXPECT_NE(primeira, host);
    EXPECT_TRUE(pasta.Le(QStringLiteral("Estacao.id")).contains(primeira.toUtf8()));
    EXPECT_EQ(estacoes(), QStringList{primeira + QLatin1Char('|') + host + QStringLiteral("|maquina-um")});
    Inicia();
    EXPECT_EQ(IdDaEstacao(), primeira);
    EXPECT_EQ(estacoes().size(), 1);

    SubstituiFonteDaMaquina(TFonteMaquina{QStringLiteral("maquina-dois"), {{QStringLiteral("eth0"), QStringLiteral("02:00:00:00:00:02")}}});
    Inicia();
    const QString segunda = IdDaEstacao();
    EXPECT_NE(segunda, primeira);
    EXPECT_TRUE(pasta.Le(QStringLiteral("Estacao.id")).contains(segunda.toUtf8()));
    QStringList esperadas{primeira + QLatin1Char('|') + host + QStringLiteral("|maquina-um"),
                          segunda + QLatin1Char('|') + host + QStringLiteral("|maquina-dois")};
    esperadas.sort();
    EXPECT_EQ(estacoes(), esperadas);
}

// O computador é o mesmo quando uma placa de rede muda: a trocada, uma a
// mais (fixa, USB) ou a de uma VPN ou máquina virtual que aparece. A estação
// segue a mesma, também a instalada por uma versão anterior (o arquivo dela
// como está); só outro computador (outro identificador do sistema) faz outra.
// Onde o sistema não tem identificador, a placa fixa gravada decide, e as
// virtuais, de VPN e USB não contam.
TEST_F(Inicio, PlacaDeRedeQueMudaNaoFazOutraEstacao)
{
    struct TSemSubstituta {
        ~TSemSubstituta() { SubstituiFonteDaMaquina(std::nullopt); }
    } semSubstituta;
    const auto Placa = [](const char* nome, const char* mac, TTipoPlaca tipo = TTipoPlaca::Fixa) {
        return TPlacaDeRede{QString::fromLatin1(nome), QString::fromLatin1(mac), tipo};
    };
    const TPlacaDeRede eth0 = Placa("eth0", "02:00:00:00:00:01");
    const TPlacaDeRede trocada = Placa("eth0", "02:00:00:00:00:0a");
    const TPlacaDeRede usb = Placa("enx0200000000b1", "02:00:00:00:00:b1", TTipoPlaca::USB);
    const TPlacaDeRede vpn = Placa("tun0", "", TTipoPlaca::VPN);
    const TPlacaDeRede virtual_ = Placa("vboxnet0", "0a:00:27:00:00:00", TTipoPlaca::Virtual);
    const QString maquina = QStringLiteral("maquina-loja");

    // A instalação de uma versão anterior: o arquivo gravado por ela, com a
    // placa USB que aquela versão contava.
    const QString antiga = QStringLiteral("5b0e6c2a-9d3f-4f0e-8a51-2f8b3c7d1e90");
    pasta.Grava(QStringLiteral("Estacao.id"),
                ("ID=" + antiga + "\nMAQUINA=" + maquina + "\nREDE=02:00:00:00:00:01,02:00:00:00:00:b1\n").toUtf8());
    SubstituiFonteDaMaquina(TFonteMaquina{maquina, {eth0, usb}});
    Inicia();
    EXPECT_EQ(IdDaEstacao(), antiga) << "a estação instalada antes perdeu a identidade";

    struct TCaso {
        const char* oque;
        TFonteMaquina fonte;
    };
    const TCaso mesmas[] = {
        {"a placa trocada", {maquina, {trocada}}},
        {"uma placa a mais", {maquina, {trocada, Placa("eth1", "02:00:00:00:00:0c")}}},
        {"a placa USB tirada", {maquina, {trocada}}},
        {"uma VPN ligada", {maquina, {trocada, vpn}}},
        {"uma placa virtual", {maquina, {virtual_, trocada}}},
        {"sem nenhuma placa", {maquina, {}}},
    };
    for (const TCaso& c : mesmas) {
        SubstituiFonteDaMaquina(c.fonte);
        EXPECT_EQ(IdDaEstacao(), antiga) << c.oque;
    }
    Inicia();
    EXPECT_EQ(IdDaEstacao(), antiga) << "a partida depois da troca da placa";

    // A pasta copiada para outro computador (outro identificador, a mesma placa).
    SubstituiFonteDaMaquina(TFonteMaquina{QStringLiteral("outra-maquina"), {trocada}});
    const QString copia = IdDaEstacao();
    EXPECT_NE(copia, antiga);

    // Sem identificador do sistema: a placa fixa gravada decide; a virtual, a
    // de VPN e a USB, que vêm e vão, não.
    SubstituiFonteDaMaquina(TFonteMaquina{QString(), {eth0, usb}});
    const QString semId = IdDaEstacao();
    EXPECT_NE(semId, copia);
    SubstituiFonteDaMaquina(TFonteMaquina{QString(), {virtual_, eth0, vpn}});
    EXPECT_EQ(IdDaEstacao(), semId) << "sem a placa USB e com uma virtual";
    SubstituiFonteDaMaquina(TFonteMaquina{QString(), {Placa("eth1", "02:00:00:00:00:0c"), eth0}});
    EXPECT_EQ(IdDaEstacao(), semId) << "com uma placa a mais";
    // Nenhuma placa fixa gravada está aqui: a pasta foi levada a outro computador.
    SubstituiFonteDaMaquina(TFonteMaquina{QString(), {Placa("eth0", "02:00:00:00:00:99"), usb}});
    EXPECT_NE(IdDaEstacao(), semId);
}

// As placas como o Linux as mostra: só as fixas (com dispositivo por trás,
// fora do barramento USB) contam; túneis de VPN, pontes e as de máquinas
// virtuais e contêineres, não.
TEST(IdentidadeDaMaquina, SoAsPlacasFixasContam)
{
    TPastaTemporaria raiz;
    const auto Cria = [&](const QString& nome, const char* mac, const char* dispositivo, bool tunel = false) {
        raiz.Grava("net/" + nome + "/address", mac);
        if (tunel) raiz.Grava("net/" + nome + "/tun_flags", "0x1002");
        if (dispositivo) {
            const QString caminho = raiz.Arquivo(QStringLiteral("dispositivos/%1/%2").arg(QString::fromLatin1(dispositivo), nome));
            QDir().mkpath(caminho);
            QFile::link(caminho, raiz.Arquivo("net/" + nome + "/device"));
        }
    };
    Cria(QStringLiteral("enp3s0"), "52:54:00:12:34:56\n", "pci0000:00");
    Cria(QStringLiteral("enx00e04c680001"), "00:e0:4c:68:00:01\n", "pci0000:00/usb1/1-1");
    Cria(QStringLiteral("lo"), "00:00:00:00:00:00\n", nullptr);
    Cria(QStringLiteral("docker0"), "02:42:ac:11:00:02\n", nullptr);
    Cria(QStringLiteral("tun0"), "\n", nullptr, true);
    Cria(QStringLiteral("wg0"), "\n", nullptr);
    const std::vector<TPlacaDeRede> placas = PlacasDeRedeEm(raiz.Arquivo(QStringLiteral("net")));
    QStringList tipos;
    for (const TPlacaDeRede& p : placas) tipos << p.Nome + QLatin1Char('=') + QString::number(int(p.Tipo));
    EXPECT_EQ(tipos, (QStringList{QStringLiteral("docker0=1"), QStringLiteral("enp3s0=0"),
                                  QStringLiteral("enx00e04c680001=2"), QStringLiteral("lo=1"),
                                  QStringLiteral("tun0=3"), QStringLiteral("wg0=3")}));
    EXPECT_EQ(IdentidadeDaFonte(TFonteMaquina{QStringLiteral("ID"), placas}).Rede,
              QStringList{QStringLiteral("52:54:00:12:34:56")});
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
    const QString esperado = QStringLiteral("O servidor do banco de dados no computador \"127.0.0.1\", porta 1, não atendeu");
    EXPECT_TRUE(dialogos.Erros().first().startsWith(esperado)) << dialogos.Erros().first().toStdString();
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Servidor do banco de dados fora do ar"));
    EXPECT_TRUE(janela->UltimoErro.startsWith(esperado));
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
    EXPECT_TRUE(dialogos.Erros().first().startsWith(QStringLiteral("O servidor do banco de dados no computador ")));
    // O caminho do erro no programa e o texto do servidor ficam no Erros.log.
    EXPECT_FALSE(dialogos.Erros().first().contains(QStringLiteral("TQuorDB - "))) << dialogos.Erros().first().toStdString();
    EXPECT_FALSE(dialogos.Erros().first().contains(QStringLiteral("GDS"))) << dialogos.Erros().first().toStdString();
    EXPECT_TRUE(QString::fromUtf8(pasta.Le("Erros.log")).contains(QStringLiteral("TQuorDB - ")));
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

// A ferramenta que cria o banco derrubada no meio da criação, numa pasta
// nova: uma mensagem só, com o motivo e o que fazer (e não a da conexão a um
// banco que nunca foi feito); nada fica no lugar do banco, o programa termina
// no fim da carga e a abertura seguinte cria o banco e vai até o fim.
TEST_F(Inicio, FerramentaDerrubadaNaCriacaoDizOQueFazerEAProximaAberturaCria)
{
    pasta.Grava("isql-fb", "#!/bin/sh\nARQ=$(sed -n \"s/^CREATE DATABASE '\\(.*\\)'$/\\1/p\")\n"
                           "printf 'pela metade' > \"$ARQ\"\nkill -9 $$\n");
    ASSERT_TRUE(QFile::setPermissions(pasta.Arquivo("isql-fb"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    Inicia();
    EXPECT_TRUE(terminou) << "sem banco o programa termina quando a carga acaba";
    ASSERT_EQ(dialogos.Dialogos().size(), 1) << dialogos.Ultimo().Descricao().toStdString();
    const TDialogoRegistrado d = dialogos.Ultimo();
    EXPECT_EQ(d.Tipo, TTipoDialogo::Erro);
    EXPECT_EQ(d.Titulo, QStringLiteral("Banco de dados não criado"));
    EXPECT_TRUE(d.Texto.startsWith(QStringLiteral("Erro ao criar o banco de dados \"") + pasta.Arquivo("DB.fdb") +
                                   QStringLiteral("\"!") + QuebraMensagem +
                                   QStringLiteral("Motivo: a ferramenta do Firebird que cria o banco (isql) foi "
                                                  "encerrada antes de terminar.")))
        << d.Texto.toStdString();
    EXPECT_TRUE(d.Texto.contains(QStringLiteral("Abra o sistema de novo"))) << d.Texto.toStdString();
    EXPECT_EQ(QDir(pasta.Caminho()).entryList({QStringLiteral("DB.fdb*")}, QDir::Files | QDir::Hidden), QStringList());

    ASSERT_TRUE(QFile::remove(pasta.Arquivo("isql-fb")));
    dialogos.Limpa();
    Inicia();
    EXPECT_FALSE(terminou);
    EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Ultimo().Descricao().toStdString();
    EXPECT_EQ(QDir(pasta.Caminho()).entryList({QStringLiteral("DB.fdb*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("DB.fdb")});
}

namespace {

// Uma porta TCP em 127.0.0.1 escutando (fila do tamanho dado): o socket, e
// a porta em `porta` (0 quando não deu).
int EscutaLocal(int fila, int& porta)
{
    porta = 0;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof(endereco);
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 || ::listen(s, fila) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        return s;
    porta = ntohs(endereco.sin_port);
    return s;
}

// Servidor de banco que aceita a conexão TCP e nunca responde (a porta
// escuta, ninguém atende): a primeira conexão fica esperando até ele fechar.
class TServidorCalado {
public:
    TServidorCalado() { m_socket = EscutaLocal(16, m_porta); }
    ~TServidorCalado() { Fecha(); }
    int Porta() const { return m_porta; }
    // Fecha a porta: quem esperava recebe a conexão desfeita.
    void Fecha()
    {
        if (m_socket >= 0) ::close(m_socket);
        m_socket = -1;
    }

private:
    int m_socket = -1;
    int m_porta = 0;
};

} // namespace

// A primeira conexão da partida sem resposta do banco: passado o prazo, uma
// janela diz o que houve e o que fazer, e a partida continua esperando; quando
// a conexão enfim falha, a partida termina com o erro dela, como sempre.
TEST_F(Inicio, BancoQueNaoRespondeAvisaNoPrazoEAPartidaSegueEsperando)
{
    TServidorCalado calado;
    ASSERT_GT(calado.Porta(), 0);
    GravaConfigIni({{QStringLiteral("Tipo Conexao"), QStringLiteral("3")},
                    {QStringLiteral("IP Servidor Banco"), QStringLiteral("127.0.0.1")},
                    {QStringLiteral("Porta Banco"), QString::number(calado.Porta())},
                    {QStringLiteral("Local Banco"), QStringLiteral("/dados/DB.fdb")}});
    struct TPrazo {
        TPrazo() { TInicioThread::DefinePrazoPrimeiraConexao(1000); }
        ~TPrazo() { TInicioThread::DefinePrazoPrimeiraConexao(0); }
    } prazo;
    janela = std::make_unique<TPrincipalView>();
    janela->AoTerminarAplicacao = [this] { terminou = true; };
    // Limite folgado para uma máquina carregada: o aviso vem 1 s depois do
    // pedido de conexão.
    ASSERT_TRUE(Espera([this] { return !dialogos.Avisos().isEmpty(); }, 60000))
        << "nenhum aviso com a conexão parada; diálogos: " << dialogos.Dialogos().size();
    EXPECT_FALSE(janela->PanelCarregando->isHidden()) << "a partida segue esperando o banco";
    const TDialogoRegistrado aviso = dialogos.DoTipo(TTipoDialogo::Aviso).first();
    EXPECT_EQ(aviso.Titulo, QStringLiteral("O banco de dados não responde"));
    EXPECT_EQ(aviso.Texto, TInicioThread::AvisoBancoSemResposta(3, QStringLiteral("127.0.0.1"), 1));
    EXPECT_TRUE(aviso.Texto.contains(QStringLiteral("Confira se o servidor do banco (127.0.0.1) está ligado")));
    EXPECT_TRUE(aviso.Texto.contains(QStringLiteral("reinicie este computador")));

    calado.Fecha();
    ASSERT_TRUE(Espera([this] { return janela->PanelCarregando->isHidden(); }, 120000)) << "a carga não terminou";
    EXPECT_TRUE(terminou);
    EXPECT_EQ(dialogos.Avisos().size(), 1) << "um aviso só";
    ASSERT_EQ(dialogos.Erros().size(), 1);
    // Quem atendia a porta sem falar o protocolo do Firebird: outro programa.
    EXPECT_TRUE(dialogos.Erros().first().startsWith(QStringLiteral("No computador \"127.0.0.1\", a porta ") +
                                                    QString::number(calado.Porta()) + QStringLiteral(" respondeu")))
        << dialogos.Erros().first().toStdString();
}

namespace {

// O serviço do fornecedor atrás de um firewall que engole os pacotes: aceita
// cada conexão e nunca responde; conta as conexões que recebeu.
class TServicoMudo {
public:
    TServicoMudo()
    {
        m_socket = EscutaLocal(64, m_porta);
        if (m_porta == 0) return;
        m_atende = std::thread([this] {
            while (!m_para) {
                pollfd p{m_socket, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                const int c = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) continue;
                m_abertas.push_back(c);
                ++m_conexoes;
            }
        });
    }
    ~TServicoMudo()
    {
        m_para = true;
        if (m_atende.joinable()) m_atende.join();
        for (const int c : m_abertas) ::close(c);
        if (m_socket >= 0) ::close(m_socket);
    }
    TServicoMudo(const TServicoMudo&) = delete;
    TServicoMudo& operator=(const TServicoMudo&) = delete;
    int Porta() const { return m_porta; }
    int Conexoes() const { return m_conexoes; }

private:
    int m_socket = -1;
    int m_porta = 0;
    std::atomic<bool> m_para{false};
    std::atomic<int> m_conexoes{0};
    std::vector<int> m_abertas;
    std::thread m_atende;
};

// O prazo único dos pedidos da partida ao serviço, enquanto vive.
struct TPrazoDoServico {
    explicit TPrazoDoServico(int ms) { TInicioThread::DefinePrazoServico(ms); }
    ~TPrazoDoServico() { TInicioThread::DefinePrazoServico(0); }
    TPrazoDoServico(const TPrazoDoServico&) = delete;
    TPrazoDoServico& operator=(const TPrazoDoServico&) = delete;
};

} // namespace

// A primeira partida do dia com o serviço do fornecedor mudo (aceita a
// conexão e não responde): a oferta de atualização, as tabelas, os schemas e
// os relatórios têm um prazo só; acabado ele, nenhum pedido sai, e o login
// fica pronto com as tabelas que o programa leva.
TEST_F(Inicio, ServicoMudoNaoSeguraOLogin)
{
    TServicoMudo mudo;
    ASSERT_GT(mudo.Porta(), 0);
    GravaConfigIni({{QStringLiteral("Api Endereco"), QStringLiteral("https://127.0.0.1:%1").arg(mudo.Porta())}});
    const TPrazoDoServico prazo(1500);
    Inicia();
    EXPECT_FALSE(terminou);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
    // Só o pedido que coube no prazo chegou ao serviço; os outros nem saíram.
    EXPECT_EQ(mudo.Conexoes(), 1);
    {
        TQuorDB db;
        for (const char* t : {"MUNICIPIOS", "NCM", "CFOP"}) EXPECT_FALSE(db.TabelaVazia(QString::fromLatin1(t))) << t;
    }
}

// A partida de uma loja atrás de um bloqueio que aceita a conexão e não
// responde, com as tabelas que só o serviço tem vazias e sem os arquivos
// delas ao lado do programa: o pedido de cada arquivo que falta sai pelo
// serviço da partida, no mesmo prazo único; acabado ele, nenhum sai, e o login
// fica pronto com as tabelas que o programa leva.
TEST_F(Inicio, ServicoMudoETabelasSemArquivoNaoSeguramOLogin)
{
    TServicoMudo mudo;
    ASSERT_GT(mudo.Porta(), 0);
    GravaConfigIni({{QStringLiteral("Api Endereco"), QStringLiteral("https://127.0.0.1:%1").arg(mudo.Porta())}});
    const TPrazoDoServico prazo(1500);
    CriaBancoEFecha();
    QDir(pasta.Arquivo("data")).removeRecursively();
    {
        TQuorDB db;
        for (const char* t : {"NCM", "IBPT", "CEST", "ANP", "CBENEF", "CENQ_IPI", "CCLASSTRIB", "CONTABILIDADES"})
            db.ExecuteSQL(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t), true);
    }
    LiberaConexoesBanco();
    const int antes = mudo.Conexoes();
    Partida();
    EXPECT_FALSE(terminou);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
    EXPECT_LE(mudo.Conexoes() - antes, 1) << "pedidos de arquivos fora do prazo da partida";
    {
        TQuorDB db;
        for (const char* t : {"MUNICIPIOS", "CFOP"}) EXPECT_FALSE(db.TabelaVazia(QString::fromLatin1(t))) << t;
    }
}

namespace {

// Tira desta thread, enquanto vive, o poder de ler qualquer arquivo (o do
// root): as permissões dos arquivos valem para ela.
class TSemLerTudo {
public:
    explicit TSemLerTudo(bool ativo)
    {
        if (!ativo || ::geteuid() != 0) return;
        m_cabecalho.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &m_cabecalho, m_antes) != 0) return;
        __user_cap_data_struct depois[2] = {m_antes[0], m_antes[1]};
        depois[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_ativo = ::syscall(SYS_capset, &m_cabecalho, depois) == 0;
    }
    ~TSemLerTudo()
    {
        if (m_ativo) ::syscall(SYS_capset, &m_cabecalho, m_antes);
    }
    TSemLerTudo(const TSemLerTudo&) = delete;
    TSemLerTudo& operator=(const TSemLerTudo&) = delete;

private:
    __user_cap_header_struct m_cabecalho{};
    __user_cap_data_struct m_antes[2]{};
    bool m_ativo = false;
};

} // namespace

// A senha do banco guardada que não se lê nesta instalação (a pasta copiada
// sem o "Banco.chave", o Config.ini de outra instalação, o arquivo da chave ou
// a linha danificados): num banco de servidor a partida para com uma caixa que
// diz a causa e o que fazer; o banco embarcado, que não confere senha, abre
// sem ela e o Erros.log diz o que houve.
TEST_F(Inicio, SenhaDoBancoIlegivelDizACausaEOQueFazer)
{
    const QString selada = Cifra::CifraTexto(QStringLiteral("masterkey"), Cifra::NovaChave(), QStringLiteral("Senha Banco"));
    const QByteArray outraChave = Cifra::ChaveParaTexto(Cifra::NovaChave()).toLatin1() + '\n';
    const QByteArray propria = Cifra::ChaveParaTexto(Cifra::NovaChave()).toLatin1();
    const QString seladaPropria =
        Cifra::CifraTexto(QStringLiteral("masterkey"), *Cifra::ChaveDeTexto(QString::fromLatin1(propria)), QStringLiteral("Senha Banco"));
    const struct {
        const char* nome;
        int tipo;
        QString linha;
        QByteArray chave; // vazio: sem o arquivo "Banco.chave"
        const char* causa;  // nullptr: a partida vai ao login sem caixa de erro
        bool semLeitura = false; // o arquivo da chave sem permissão de leitura
    } casos[] = {
        {"arquivo da chave sem permissão de leitura", 1, seladaPropria, propria + '\n',
         "\"Banco.chave\" da pasta do programa, que guarda a chave da senha do banco, não pode ser lido pelo usuário "
         "que abriu o programa (as permissões do arquivo não deixam)", true},
        {"pasta copiada sem a chave", 1, selada, {}, "falta na pasta do programa"},
        {"Config.ini de outra instalação", 1, selada, outraChave, "foi gravada com a chave de outra instalação"},
        {"arquivo da chave danificado", 1, selada, "nao e uma chave\n", "\"Banco.chave\" da pasta do programa, que guarda a chave da senha do banco, está danificado"},
        {"linha selada cortada", 1, selada.left(20), outraChave, "\"Senha Banco\" do Config.ini está danificada"},
        {"linha antiga danificada", 1, QStringLiteral("ZZZ"), outraChave, "\"Senha Banco\" do Config.ini está danificada"},
        {"embarcado sem a chave", 0, selada, {}, nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        janela.reset();
        Config.reset();
        Dox.reset();
        LiberaConexoesBanco();
        dialogos.Limpa();
        QFile::remove(pasta.Arquivo("Erros.log"));
        QFile::remove(pasta.Arquivo("Banco.chave"));
        if (!caso.chave.isEmpty()) pasta.Grava("Banco.chave", caso.chave);
        if (caso.semLeitura) QFile::setPermissions(pasta.Arquivo("Banco.chave"), QFileDevice::WriteOwner);
        // O banco da loja já existe: a partida vai direto à conexão.
        if (caso.tipo != 0) pasta.Grava("DB.fdb", "banco da loja");
        else QFile::remove(pasta.Arquivo("DB.fdb"));
        GravaConfigIni({{QStringLiteral("Tipo Conexao"), QString::number(caso.tipo)},
                        {QStringLiteral("Senha Banco"), caso.linha}});

        {
            // Quem roda os testes como root lê qualquer arquivo: a leitura
            // das configurações (nesta thread) sem esse poder.
            const TSemLerTudo semLerTudo(caso.semLeitura);
            Inicia();
        }
        if (caso.semLeitura) {
            EXPECT_FALSE(dialogos.Erros().join(" ").contains(QStringLiteral("danificado")))
                << dialogos.Erros().join(" | ").toStdString();
        }
        if (!caso.causa) {
            EXPECT_FALSE(terminou);
            EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();
            QCoreApplication::processEvents();
            EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
            EXPECT_TRUE(QString::fromUtf8(pasta.Le("Erros.log")).contains(QStringLiteral("o banco embarcado abre sem ela")))
                << pasta.Le("Erros.log").constData();
            // A linha fica: a chave certa, copiada de volta, ainda a lê.
            EXPECT_TRUE(pasta.Le("Config.ini").contains("Senha Banco=" + caso.linha.toLatin1()));
            continue;
        }
        EXPECT_TRUE(terminou);
        ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Erros().join(" | ").toStdString();
        const QString caixa = dialogos.Erros().first();
        // A causa logo depois da primeira linha; o caminho do erro no
        // programa fica no Erros.log.
        EXPECT_TRUE(caixa.startsWith(QStringLiteral("Erro: Erro ao conectar ao banco de dados "))) << caixa.toStdString();
        EXPECT_TRUE(caixa.contains(QStringLiteral("!\rMotivo: ") + QString::fromUtf8(caso.causa).left(20)) ||
                    caixa.contains(QStringLiteral("!\rMotivo: a linha")) || caixa.contains(QStringLiteral("!\rMotivo: o arquivo")))
            << caixa.toStdString();
        EXPECT_TRUE(caixa.contains(QString::fromUtf8(caso.causa))) << caixa.toStdString();
        EXPECT_TRUE(caixa.contains(QStringLiteral("apague a linha \"Senha Banco\" do Config.ini"))) << caixa.toStdString();
        EXPECT_EQ(pasta.Le("DB.fdb"), QByteArray("banco da loja"));
    }
}

namespace {
class InicioNoServidor : public Inicio {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }

    // A estação de uma loja com o banco `banco` no servidor de teste (o tipo
    // de conexão dado), com uma tabela cujas páginas de dados a partida não
    // lê; devolve o número dessa tabela.
    int LojaNoServidor(const TServidorFirebird& fb, const TBancoTeste& banco, const QString& tipoConexao)
    {
        banco.Executa(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300) DO BEGIN "
                                     "INSERT INTO VENDEDORES (NOME, ATIVO) VALUES ('VENDEDOR DE NOME LONGO ' || :I, "
                                     "TRUE); I = I + 1; END END"));
        GravaConfigIni({{QStringLiteral("Tipo Conexao"), tipoConexao},
                        {QStringLiteral("IP Servidor Banco"), QStringLiteral("127.0.0.1")},
                        {QStringLiteral("Porta Banco"), QString::number(fb.Porta())},
                        {QStringLiteral("Local Banco"), banco.Caminho()},
                        {QStringLiteral("Usuario Banco"), fb.Usuario()}});
        EXPECT_NO_THROW(GravaSenhaBancoDigitada(fb.Senha()));
        return int(banco.Inteiro(QStringLiteral(
            "SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VENDEDORES'")));
    }
};
} // namespace

// A senha do servidor foi trocada: a partida diz a causa e pede a senha nova;
// a digitada fica guardada selada no Config.ini (nunca em claro) e o sistema
// abre de novo com ela. Uma senha digitada errada é recusada como a antiga,
// com a mesma caixa e o mesmo pedido; a certa leva ao login.
TEST_F(InicioNoServidor, SenhaNovaDigitadaNaPartidaFicaSeladaEAbreOSistema)
{
    QString motivo;
    TServidorFirebird* fb = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(fb, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString();
    const QString arquivo = fb->PastaDados() + QStringLiteral("/SENHA_DIGITADA.fdb");
    ASSERT_TRUE(QDir().mkpath(fb->PastaDados()));
    QFile::remove(arquivo);
    TAcessoBanco acesso;
    acesso.Banco = QStringLiteral("127.0.0.1/") + QString::number(fb->Porta()) + QLatin1Char(':') + arquivo;
    acesso.Usuario = fb->Usuario();
    acesso.Senha = fb->Senha();
    acesso.Embarcado = false;
    ASSERT_NO_THROW(CriaBancoFirebird(acesso));
    GravaConfigIni({{QStringLiteral("Tipo Conexao"), QStringLiteral("3")},
                    {QStringLiteral("IP Servidor Banco"), QStringLiteral("127.0.0.1")},
                    {QStringLiteral("Porta Banco"), QString::number(fb->Porta())},
                    {QStringLiteral("Local Banco"), arquivo},
                    {QStringLiteral("Usuario Banco"), fb->Usuario()}});
    ASSERT_NO_THROW(GravaSenhaBancoDigitada(QStringLiteral("senha-de-antes")));

    QStringList reinicios;
    // Uma partida; `digitada`, quando dada, é a resposta ao pedido da senha.
    const auto partida = [&](const QString& digitada) {
        janela.reset();
        Config.reset();
        Dox.reset();
        LiberaConexoesBanco();
        dialogos.Limpa();
        terminou = false;
        if (!digitada.isEmpty()) dialogos.RespondeTexto(digitada);
        janela = std::make_unique<TPrincipalView>();
        janela->AoTerminarAplicacao = [this] { terminou = true; };
        janela->Reiniciador->IniciaPrograma = [&reinicios](const QString& programa, const QStringList&, const QString&) {
            reinicios << programa;
            return true;
        };
        janela->Reiniciador->TerminaAplicacao = [] {};
        return Espera([this] { return janela->PanelCarregando->isHidden(); }, 240000);
    };
    const QString recusa = QStringLiteral("O servidor Firebird em \"127.0.0.1\" recusou o usuário \"SYSDBA\" com a "
                                          "senha guardada nesta estação");
    const struct {
        const char* nome;
        QString digitada;
    } rodadas[] = {{"senha digitada errada", QStringLiteral("errada-digitada")}, {"senha nova certa", fb->Senha()}};
    for (const auto& rodada : rodadas) {
        SCOPED_TRACE(rodada.nome);
        const QByteArray antes = pasta.Le("Config.ini");
        const qsizetype reiniciosAntes = reinicios.size();
        ASSERT_TRUE(partida(rodada.digitada)) << "a carga não terminou";
        ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Erros().join(" | ").toStdString();
        EXPECT_TRUE(dialogos.Erros().first().contains(recusa)) << dialogos.Erros().first().toStdString();
        EXPECT_FALSE(dialogos.Erros().first().contains(QStringLiteral("TQuorDB - ")))
            << dialogos.Erros().first().toStdString();
        const QList<TDialogoRegistrado> pedidos = dialogos.DoTipo(TTipoDialogo::InputTexto);
        ASSERT_EQ(pedidos.size(), 1);
        EXPECT_TRUE(pedidos.first().Senha) << "a senha digitada aparece na tela";
        EXPECT_EQ(reinicios.size(), reiniciosAntes + 1) << "o sistema não abriu de novo com a senha digitada";
        const QByteArray depois = pasta.Le("Config.ini");
        EXPECT_NE(depois, antes) << "a senha digitada não foi guardada";
        EXPECT_FALSE(depois.contains(rodada.digitada.toUtf8())) << "senha em claro no Config.ini";
        EXPECT_FALSE(depois.contains(fb->Senha().toUtf8())) << "senha em claro no Config.ini";
    }

    // O sistema aberto de novo, com a senha certa guardada: vai ao login.
    ASSERT_TRUE(partida(QString())) << "a carga não terminou";
    EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();
    EXPECT_FALSE(terminou);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
    EXPECT_EQ(Config->SenhaBanco(), fb->Senha());
    EXPECT_EQ(reinicios.size(), 2);
}

namespace {

QByteArray LeArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool GravaArquivo(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dados) == dados.size();
}

// A página de dados (tipo 5) de uma tabela, trocada inteira por bytes ao
// acaso; -1 quando o arquivo não tem página dela.
qint64 EstragaPaginaDaTabela(QByteArray& banco, int relacao)
{
    const qint64 tamanho = qint64(uchar(banco[16])) | (qint64(uchar(banco[17])) << 8);
    for (qint64 pagina = 1; (pagina + 1) * tamanho <= banco.size(); ++pagina) {
        const qint64 inicio = pagina * tamanho;
        const int dono = int(uchar(banco[inicio + 20])) | (int(uchar(banco[inicio + 21])) << 8);
        if (uchar(banco[inicio]) != 5 || dono != relacao) continue;
        QRandomGenerator gerador{quint32(pagina)};
        for (qint64 i = 0; i < tamanho; ++i) banco[inicio + i] = char(gerador.generate() & 0xFF);
        return pagina;
    }
    return -1;
}

} // namespace

// Um banco de servidor com outra estação conectada na saída da estação
// principal: a verificação dela acha danos e os anota ao lado do banco, no
// servidor. A partida seguinte da outra estação não abre o banco (diz a data,
// a estação que verificou, a última cópia boa e que se chame o suporte), e os
// bytes do banco não mudam depois do veredito. O veredito que não se lê é
// dito, com o motivo, e a partida segue; uma verificação seguinte que acha o
// banco sem danos tira o veredito.
TEST_F(InicioNoServidor, DanosAchadosNaSaidaDeUmaEstacaoParamAPartidaDasOutras)
{
    QString motivo;
    TServidorFirebird* fb = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(fb, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString();
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gbak")));
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gfix")));
    TBancoTeste banco(*fb, true);
    const QString arquivo = banco.Caminho();
    const QString lado = QFileInfo(arquivo).path() + QLatin1Char('/') + QFileInfo(arquivo).completeBaseName() +
                         QStringLiteral("-VERIFICACAO.fdb");
    QFile::remove(lado);
    const int relacao = LojaNoServidor(*fb, banco, QStringLiteral("3"));
    DefineLeituraEspacoLivre([](const QString&) { return qint64(10) * 1024 * 1024 * 1024; });
    DefineEsperaBackup([](int) {});
    const auto partida = [&] { Partida(); };
    const auto avisosDaVerificacao = [&] {
        QStringList avisos;
        for (const auto& d : dialogos.DoTipo(TTipoDialogo::Aviso))
            if (d.Titulo == QStringLiteral("Verificação do banco de dados")) avisos << d.Texto;
        return avisos;
    };
    // A estação principal: o servidor na mesma máquina, o banco pelo caminho.
    TParametrosConexao principal = banco.Parametros();
    principal.Tipo = TTipoConexao::tcInstalado;
    const auto saidaDaPrincipal = [&] {
        TQuorDB db(principal);
        try {
            db.BackupLocal();
        } catch (const std::exception&) {
        }
        LiberaConexoesBanco();
        return db.ArquivoBackup;
    };

    // Sem veredito no servidor: a partida abre o banco.
    partida();
    ASSERT_FALSE(terminou) << dialogos.Erros().join(" | ").toStdString();
    EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();
    const QString boa = saidaDaPrincipal();
    ASSERT_EQ(LeVerificacaoBanco().UltimaCopiaBoa, boa);
    EXPECT_FALSE(QFileInfo::exists(lado)) << "veredito de um banco sem danos";

    // Uma página da tabela estragada; a outra estação conectada, com uma
    // transação aberta, na saída da principal.
    janela.reset();
    LiberaConexoesBanco();
    QByteArray original = LeArquivo(arquivo);
    QByteArray estragado = original;
    ASSERT_GT(EstragaPaginaDaTabela(estragado, relacao), 0);
    ASSERT_TRUE(GravaArquivo(arquivo, estragado));
    DefineLimiteVerificacao(60000);
    QByteArray depoisDoVeredito;
    {
        TParametrosConexao p = banco.Parametros();
        TQuorDB outra(p);
        outra.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE"));
        saidaDaPrincipal();
        outra.Conexao.Rollback();
    }
    LiberaConexoesBanco();
    const TVerificacaoBanco v = LeVerificacaoBanco();
    const QString log = QString::fromUtf8(pasta.Le("Backup.log"));
    ASSERT_EQ(v.Situacao, TSituacaoVerificacao::Danos) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Danos anotados no servidor, para a partida das outras estações: ")))
        << log.toStdString();
    depoisDoVeredito = LeArquivo(arquivo);

    // A partida seguinte da outra estação: não abre o banco.
    partida();
    EXPECT_TRUE(terminou) << "a partida abriu um banco com danos";
    EXPECT_NE(janela->TelaAtual, TTelaId::Login);
    ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Erros().join(" | ").toStdString();
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Banco de dados com danos"));
    const QString caixa = dialogos.Erros().first();
    EXPECT_TRUE(caixa.contains(v.Quando.toString(QStringLiteral("dd/MM/yyyy 'às' HH:mm")))) << caixa.toStdString();
    EXPECT_TRUE(caixa.contains(QStringLiteral("na estação \"") + NomeDaEstacao() + QLatin1Char('"')))
        << caixa.toStdString();
    EXPECT_TRUE(caixa.contains(QDir::toNativeSeparators(boa))) << caixa.toStdString();
    EXPECT_TRUE(caixa.contains(QStringLiteral("chame o suporte"))) << caixa.toStdString();
    // Só a estação que verificou confere o arquivo de novo ao abrir: a caixa
    // das outras diz onde abrir primeiro depois do conserto.
    EXPECT_TRUE(caixa.contains(QStringLiteral("abra o sistema primeiro na estação \"") + NomeDaEstacao()))
        << caixa.toStdString();
    EXPECT_TRUE(LeArquivo(arquivo) == depoisDoVeredito) << "o banco com danos foi gravado depois do veredito";

    // O veredito que não se lê (o arquivo dele não é um banco): a caixa diz
    // onde ele está e por quê, e a partida segue.
    const QByteArray veredito = LeArquivo(lado);
    ASSERT_FALSE(veredito.isEmpty());
    ASSERT_TRUE(GravaArquivo(lado, QByteArray(8192, 'x')));
    ASSERT_TRUE(GravaArquivo(arquivo, original));
    partida();
    EXPECT_FALSE(terminou) << dialogos.Erros().join(" | ").toStdString();
    EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();
    QStringList avisos = avisosDaVerificacao();
    ASSERT_EQ(avisos.size(), 1) << dialogos.Avisos().join(" | ").toStdString();
    EXPECT_TRUE(avisos.first().contains(QStringLiteral("não conseguiu ler o resultado da última verificação")))
        << avisos.first().toStdString();
    EXPECT_TRUE(avisos.first().contains(lado)) << avisos.first().toStdString();
    EXPECT_TRUE(avisos.first().contains(QStringLiteral("não é um banco que o servidor abre")))
        << avisos.first().toStdString() << pasta.Le("Erros.log").toStdString();
    EXPECT_FALSE(avisos.first().contains(QStringLiteral("GDS"))) << avisos.first().toStdString();

    // O veredito de volta, e o banco consertado: a verificação seguinte da
    // principal, sem danos, o tira, e a outra estação abre sem caixa.
    janela.reset();
    LiberaConexoesBanco();
    ASSERT_TRUE(GravaArquivo(lado, veredito));
    saidaDaPrincipal();
    EXPECT_EQ(LeVerificacaoBanco().Situacao, TSituacaoVerificacao::SemDanos);
    partida();
    EXPECT_FALSE(terminou) << dialogos.Erros().join(" | ").toStdString();
    EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();
    EXPECT_TRUE(avisosDaVerificacao().isEmpty()) << dialogos.Avisos().join(" | ").toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Login);

    janela.reset();
    LiberaConexoesBanco();
    DefineLimiteVerificacao(0);
    DefineLeituraEspacoLivre({});
    DefineEsperaBackup({});
    QFile::remove(lado);
}

// O servidor Firebird nesta máquina (a estação principal de uma loja com
// servidor): o arquivo em que a conferência da partida acha danos fica com os
// bytes e a data de modificação de antes, como no banco embarcado. Com outra
// estação conectada o servidor tem o arquivo aberto: nada é gravado nele
// pela partida, ela recusa do mesmo jeito e o Erros.log diz por que o
// cabeçalho ficou como a conexão o deixou.
TEST_F(InicioNoServidor, BancoComDanosConferidoNaPartidaFicaComoEstava)
{
    QString motivo;
    TServidorFirebird* fb = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(fb, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString();
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gfix")));
    TBancoTeste banco(*fb, true);
    const QString arquivo = banco.Caminho();
    const int relacao = LojaNoServidor(*fb, banco, QStringLiteral("1"));
    TParametrosConexao principal = banco.Parametros();
    principal.Tipo = TTipoConexao::tcInstalado;
    DefineParametrosConexao(principal);
    const auto partida = [&] {
        Partida();
        QCoreApplication::processEvents();
    };
    partida();
    ASSERT_FALSE(terminou) << dialogos.Erros().join(" | ").toStdString();
    janela.reset();
    Config.reset();
    Dox.reset();
    LiberaConexoesBanco();
    QByteArray estragado = LeArquivo(arquivo);
    ASSERT_GT(EstragaPaginaDaTabela(estragado, relacao), 0);
    ASSERT_TRUE(GravaArquivo(arquivo, estragado));
    const QDateTime modificado(QDate(2026, 12, 1), QTime(18, 0, 0, 123));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modificado, QFileDevice::FileModificationTime));
    }
    TVerificacaoBanco v;
    v.Quando = QDateTime::currentDateTime().addDays(-1);
    v.Banco = TextoConexao(principal);
    v.Resumo = QStringLiteral("Number of data page errors : 1");
    v.Tamanho = estragado.size();
    v.Modificado = modificado.addSecs(-3600);
    DefineLimiteVerificacao(60000);

    // Sozinha no servidor: a conferência acha os danos e o arquivo volta a
    // ser o que era.
    v.Situacao = TSituacaoVerificacao::NaoTerminou;
    ASSERT_TRUE(GravaVerificacaoBanco(v));
    QFile::remove(pasta.Arquivo("Erros.log"));
    partida();
    EXPECT_TRUE(terminou) << "a partida não parou no banco com danos";
    ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Erros().join(" | ").toStdString();
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Banco de dados com danos"));
    EXPECT_EQ(LeVerificacaoBanco().Situacao, TSituacaoVerificacao::Danos);
    EXPECT_TRUE(LeArquivo(arquivo) == estragado) << "a partida gravou no arquivo que recusou: "
                                                 << pasta.Le("Erros.log").toStdString();
    EXPECT_EQ(QFileInfo(arquivo).lastModified(), modificado);

    // Outra estação conectada, com o arquivo mudado desde os danos (que a
    // saída cortada deixou para a partida anotar no servidor): a conferência
    // não roda com ela (o gfix quer o banco só para si), os danos de antes
    // seguem valendo, e nada é gravado de volta no arquivo aberto.
    v.Situacao = TSituacaoVerificacao::Danos;
    v.PendenteNoServidor = true;
    ASSERT_TRUE(GravaVerificacaoBanco(v));
    QFile::remove(pasta.Arquivo("Erros.log"));
    {
        TQuorDB outra(banco.Parametros());
        outra.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE"));
        partida();
        outra.Conexao.Rollback();
    }
    LiberaConexoesBanco();
    EXPECT_TRUE(terminou) << "a partida não parou no banco com danos";
    ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Erros().join(" | ").toStdString();
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Banco de dados com danos"));
    EXPECT_TRUE(pasta.Le("Erros.log").contains("o arquivo está aberto por outro processo"))
        << pasta.Le("Erros.log").toStdString();
    DefineLimiteVerificacao(0);
}

namespace {

// Um banco de servidor com páginas de dados que a partida não lê, a estação
// do computador do servidor (tipo 1, o banco pelo caminho) e as saídas dela.
class TLojaNoServidor {
public:
    explicit TLojaNoServidor(TServidorFirebird& fb) : m_fb(fb), m_banco(fb, true)
    {
        Arquivo = m_banco.Caminho();
        Lado = QFileInfo(Arquivo).path() + QLatin1Char('/') + QFileInfo(Arquivo).completeBaseName() +
               QStringLiteral("-VERIFICACAO.fdb");
        QFile::remove(Lado);
        m_banco.Executa(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300) DO BEGIN "
                                       "INSERT INTO VENDEDORES (NOME, ATIVO) VALUES ('VENDEDOR DE NOME LONGO ' || :I, "
                                       "TRUE); I = I + 1; END END"));
        m_relacao = int(m_banco.Inteiro(QStringLiteral(
            "SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VENDEDORES'")));
        Principal = m_banco.Parametros();
        Principal.Tipo = TTipoConexao::tcInstalado;
        DefineLeituraEspacoLivre([](const QString&) { return qint64(10) * 1024 * 1024 * 1024; });
        DefineEsperaBackup([](int) {});
        DefineLimiteVerificacao(60000);
    }
    ~TLojaNoServidor()
    {
        LiberaConexoesBanco();
        DefineLimiteVerificacao(0);
        DefineLeituraEspacoLivre({});
        DefineEsperaBackup({});
        QFile::remove(Lado);
    }
    // As configurações da estação: o tipo e o banco (caminho ou apelido).
    void Configura(const QString& tipo, const QString& banco) const
    {
        GravaConfigIni({{QStringLiteral("Tipo Conexao"), tipo},
                        {QStringLiteral("IP Servidor Banco"), QStringLiteral("127.0.0.1")},
                        {QStringLiteral("Porta Banco"), QString::number(m_fb.Porta())},
                        {QStringLiteral("Local Banco"), banco},
                        {QStringLiteral("Usuario Banco"), m_fb.Usuario()}});
        GravaSenhaBancoDigitada(m_fb.Senha());
        // A partida lê as configurações, não os parâmetros do banco de teste.
        DefineParametrosConexao(std::nullopt);
    }
    // A saída (backup com a verificação) da estação do servidor.
    void Saida() const
    {
        LiberaConexoesBanco();
        TQuorDB db(Principal);
        try {
            db.BackupLocal();
        } catch (const std::exception&) {
        }
        LiberaConexoesBanco();
    }
    // A saída de outra pasta do programa no computador do servidor (outra
    // instalação): o arquivo de verificação dela é outro, e o desta pasta fica.
    void SaidaDeOutraPasta(const TPastaTemporaria& pasta) const
    {
        const QByteArray desta = pasta.Le("VerificacaoBanco.txt");
        Saida();
        pasta.Grava("VerificacaoBanco.txt", desta);
    }
    // Uma página da tabela estragada; o arquivo de antes de volta (consertado).
    void Estraga()
    {
        LiberaConexoesBanco();
        if (m_original.isEmpty()) m_original = LeArquivo(Arquivo);
        QByteArray estragado = m_original;
        ASSERT_GT(EstragaPaginaDaTabela(estragado, m_relacao), 0);
        ASSERT_TRUE(GravaArquivo(Arquivo, estragado));
    }
    void Conserta() const
    {
        LiberaConexoesBanco();
        ASSERT_TRUE(GravaArquivo(Arquivo, m_original));
    }
    TLeituraVeredito NoServidor() const { return LeVereditoNoServidor(Principal).Leitura; }

    QString Arquivo;
    QString Lado;
    TParametrosConexao Principal;

private:
    TServidorFirebird& m_fb;
    TBancoTeste m_banco;
    int m_relacao = 0;
    QByteArray m_original;
};

} // namespace

// O veredito de um banco de servidor é o do servidor, também na estação que
// verificou: o arquivo dela dizendo danos que outra verificação já tirou do
// servidor (o banco consertado, a saída de outra pasta do programa no mesmo
// computador sem danos) não para a partida, nem com outra estação conectada
// (que impede a conferência de novo pelo gfix), e o veredito não volta ao
// servidor. Os danos do servidor param a partida dela, com o arquivo dela
// dizendo sem danos ou que a verificação não terminou, sem conferir o
// arquivo de novo (os bytes não mudam).
TEST_F(InicioNoServidor, EstacaoQueVerificouSegueOVereditoDoServidor)
{
    QString motivo;
    TServidorFirebird* fb = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(fb, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString();
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gbak")));
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gfix")));
    TLojaNoServidor loja(*fb);
    loja.Configura(QStringLiteral("1"), loja.Arquivo);
    const auto partida = [&] { Partida(); };

    // O arquivo desta estação diz danos; o servidor, não mais.
    loja.Estraga();
    loja.Saida();
    ASSERT_EQ(LeVerificacaoBanco().Situacao, TSituacaoVerificacao::Danos) << pasta.Le("Backup.log").toStdString();
    ASSERT_EQ(loja.NoServidor(), TLeituraVeredito::Danos);
    loja.Conserta();
    loja.SaidaDeOutraPasta(pasta);
    ASSERT_EQ(loja.NoServidor(), TLeituraVeredito::SemVeredito) << pasta.Le("Backup.log").toStdString();
    ASSERT_EQ(LeVerificacaoBanco().Situacao, TSituacaoVerificacao::Danos);
    {
        TQuorDB outra(loja.Principal);
        outra.OpenSQL(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE"));
        partida();
        outra.Conexao.Rollback();
    }
    EXPECT_FALSE(terminou) << "a estação parou pelo veredito que o servidor já tinha tirado: "
                           << dialogos.Erros().join(" | ").toStdString();
    EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
    janela.reset();
    EXPECT_EQ(loja.NoServidor(), TLeituraVeredito::SemVeredito) << "o veredito tirado voltou ao servidor";

    // Os danos no servidor (a saída da outra pasta); o arquivo desta estação
    // com a verificação dela sem danos, ou que não terminou.
    const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    const struct {
        const char* nome;
        bool presa; // a verificação da saída desta estação presa até o limite
        TSituacaoVerificacao local;
    } casos[] = {{"sem danos", false, TSituacaoVerificacao::SemDanos},
                 {"a verificação não terminou", true, TSituacaoVerificacao::NaoTerminou}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        loja.Conserta();
        loja.SaidaDeOutraPasta(pasta);
        const bool semDanos = caso.local == TSituacaoVerificacao::SemDanos;
        if (!semDanos) loja.Estraga();
        {
            std::optional<TFerramentasFalsas> falsas;
            if (caso.presa) {
                falsas.emplace();
                falsas->Cria(QStringLiteral("gfix"), "case \"$1\" in -v) exec sleep 600;; esac\nexec '" +
                                                         QFile::encodeName(gfix) + "' \"$@\"");
                DefineLimiteVerificacao(2000);
            }
            loja.Saida();
            DefineLimiteVerificacao(60000);
        }
        ASSERT_EQ(LeVerificacaoBanco().Situacao, caso.local) << pasta.Le("Backup.log").toStdString();
        if (semDanos) loja.Estraga();
        loja.SaidaDeOutraPasta(pasta);
        ASSERT_EQ(loja.NoServidor(), TLeituraVeredito::Danos) << pasta.Le("Backup.log").toStdString();
        ASSERT_EQ(LeVerificacaoBanco().Situacao, caso.local);
        const QByteArray antes = LeArquivo(loja.Arquivo);
        partida();
        EXPECT_TRUE(terminou) << "a partida abriu um banco com danos";
        ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Erros().join(" | ").toStdString();
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Banco de dados com danos"));
        EXPECT_TRUE(dialogos.Erros().first().contains(QStringLiteral("chame o suporte")))
            << dialogos.Erros().first().toStdString();
        janela.reset();
        LiberaConexoesBanco();
        EXPECT_TRUE(LeArquivo(loja.Arquivo) == antes) << "a partida gravou no banco com danos";
    }
}

// Uma estação que chama o banco por um apelido do servidor e nunca o abriu
// (não sabe o arquivo dele) acha o veredito ao lado do arquivo que o servidor
// diz ser o do apelido: os danos achados na saída da estação do servidor
// param a partida dela, sem um byte gravado no banco; consertado o banco e
// tirado o veredito, ela abre.
TEST_F(InicioNoServidor, EstacaoPeloApelidoAchaOVereditoSemTerAbertoOBanco)
{
    QString motivo;
    TServidorFirebird* fb = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(fb, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString();
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gbak")));
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gfix")));
    TLojaNoServidor loja(*fb);
    const QString apelido = QStringLiteral("LOJA_") + QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    ASSERT_TRUE(fb->DefineApelido(apelido, loja.Arquivo));
    const auto partida = [&] { Partida(); };

    loja.Estraga();
    loja.Saida();
    ASSERT_EQ(loja.NoServidor(), TLeituraVeredito::Danos) << pasta.Le("Backup.log").toStdString();
    QFile::remove(pasta.Caminho() + QStringLiteral("/BancoNoServidor.txt"));
    loja.Configura(QStringLiteral("3"), apelido);
    const QByteArray antes = LeArquivo(loja.Arquivo);
    partida();
    EXPECT_TRUE(terminou) << "a estação do apelido abriu um banco com danos";
    ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Erros().join(" | ").toStdString();
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Banco de dados com danos"));
    EXPECT_TRUE(dialogos.Erros().first().contains(QStringLiteral("chame o suporte")))
        << dialogos.Erros().first().toStdString();
    janela.reset();
    LiberaConexoesBanco();
    EXPECT_TRUE(LeArquivo(loja.Arquivo) == antes) << "a partida gravou no banco com danos";

    loja.Conserta();
    loja.Saida();
    ASSERT_EQ(loja.NoServidor(), TLeituraVeredito::SemVeredito) << pasta.Le("Backup.log").toStdString();
    partida();
    EXPECT_FALSE(terminou) << dialogos.Erros().join(" | ").toStdString();
    EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString() << pasta.Le("Erros.log").toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
    janela.reset();
}

// O banco de uma loja (backups na pasta de backup) cortado (em página inteira
// ou não: o arquivo ficou menor do que o banco diz ter) ou com uma página que
// o banco diz ter zerada: a partida para com a mensagem do banco danificado,
// que começa por não apagar, chamar o suporte e onde estão os backups (nunca
// "Erro ao criar ...", nunca o login), com o detalhe no Erros.log, e o arquivo
// fica byte a byte como estava, com a mesma data de modificação: nada o abre
// antes da recusa.
TEST_F(Inicio, BancoDaLojaCortadoParaAPartidaSemLogin)
{
    ASSERT_NO_FATAL_FAILURE(CriaBancoEFecha());
    pasta.Grava("bkp/2026.12.01_18.00.00.fbk", QByteArray(4096, 'b'));

    const QString banco = pasta.Arquivo("DB.fdb");
    const QByteArray inteiro = pasta.Le("DB.fdb");
    const auto le32 = [&](qsizetype i) {
        return quint32(uchar(inteiro[i])) | (quint32(uchar(inteiro[i + 1])) << 8) |
               (quint32(uchar(inteiro[i + 2])) << 16) | (quint32(uchar(inteiro[i + 3])) << 24);
    };
    const qsizetype pagina = qsizetype(uchar(inteiro[16])) | (qsizetype(uchar(inteiro[17])) << 8);
    ASSERT_GE(pagina, 1024);
    const qsizetype paginas = inteiro.size() / pagina;
    ASSERT_GT(paginas, 8);
    // A última página que o inventário (página 1, bit 1 = livre) marca como usada.
    qsizetype ultimaUsada = -1;
    for (qsizetype i = 28; i < pagina; ++i)
        for (int bit = 0; bit < 8; ++bit)
            if (!(uchar(inteiro[pagina + i]) & (1u << bit))) ultimaUsada = (i - 28) * 8 + bit;
    ASSERT_GT(ultimaUsada, 3);
    ASSERT_LT(ultimaUsada, paginas);
    const qsizetype ponteiros = qsizetype(le32(20));
    const auto zera = [&](qsizetype numero) {
        QByteArray b = inteiro;
        b.replace(numero * pagina, pagina, QByteArray(pagina, '\0'));
        return b;
    };
    // As páginas que só a tabela das páginas do banco aponta, atrás de um
    // cabeçalho do banco intacto: o inventário de transações (tipo 3) com os
    // bits trocados por bytes ao acaso e o cabeçalho da página como estava, e
    // a página dos geradores (tipo 9) inteira ao acaso.
    const auto primeiraDoTipo = [&](uchar tipo) {
        for (qsizetype i = 1; i < paginas; ++i)
            if (uchar(inteiro[i * pagina]) == tipo) return i;
        return qsizetype(-1);
    };
    const qsizetype transacoes = primeiraDoTipo(3), geradores = primeiraDoTipo(9);
    ASSERT_GT(transacoes, 0);
    ASSERT_GT(geradores, 0);
    const auto aoAcaso = [&](qsizetype numero, qsizetype desde) {
        QByteArray b = inteiro;
        QRandomGenerator gerador{quint32(numero)};
        for (qsizetype i = desde; i < pagina; ++i) b[numero * pagina + i] = char(gerador.generate() & 0xFF);
        return b;
    };
    ASSERT_NE(aoAcaso(geradores, 0)[geradores * pagina], char(9));
    const struct {
        const char* nome;
        QByteArray conteudo;
    } casos[] = {
        {"cortado em 3/4, em página inteira", inteiro.left(paginas * 3 / 4 * pagina)},
        {"cortado na metade, em página inteira", inteiro.left(paginas / 2 * pagina)},
        {"sem a última página usada", inteiro.left(ultimaUsada * pagina)},
        {"só o cabeçalho e o inventário de páginas", inteiro.left(2 * pagina)},
        {"só o cabeçalho", inteiro.left(pagina)},
        {"fora de página inteira", inteiro.left(inteiro.size() - 1000)},
        {"inventário de páginas zerado", zera(1)},
        {"primeira página de ponteiros zerada", zera(ponteiros)},
        {"cabeçalho zerado", zera(0)},
        {"inventário de transações com os bits estragados", aoAcaso(transacoes, 20)},
        {"página dos geradores estragada", aoAcaso(geradores, 0)},
    };
    const QDateTime modificado(QDate(2026, 12, 1), QTime(18, 0, 0));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        janela.reset();
        Config.reset();
        Dox.reset();
        LiberaConexoesBanco();
        dialogos.Limpa();
        QFile::remove(pasta.Arquivo("Erros.log"));
        pasta.Grava("DB.fdb", caso.conteudo);
        {
            QFile f(banco);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(modificado, QFileDevice::FileModificationTime));
        }

        Inicia();
        EXPECT_TRUE(terminou) << "a partida não parou no banco danificado";
        QCoreApplication::processEvents();
        EXPECT_NE(janela->TelaAtual, TTelaId::Login);
        ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Erros().join(" | ").toStdString();
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Banco de dados danificado"));
        const QStringList linhas = dialogos.Erros().first().split(QuebraMensagem);
        ASSERT_GE(linhas.size(), 2) << dialogos.Erros().first().toStdString();
        // A caixa começa pelo que fazer; o lugar no programa e o texto do
        // servidor nunca vão para ela.
        EXPECT_FALSE(dialogos.Erros().first().contains(QStringLiteral("Linha:"))) << dialogos.Erros().first().toStdString();
        EXPECT_FALSE(dialogos.Erros().first().contains(QStringLiteral("GDS"))) << dialogos.Erros().first().toStdString();
        EXPECT_FALSE(dialogos.Erros().first().contains(QStringLiteral("SELECT"))) << dialogos.Erros().first().toStdString();
        EXPECT_FALSE(pasta.Le("Erros.log").isEmpty()) << "o detalhe da recusa não foi para o Erros.log";
        EXPECT_TRUE(linhas[0].startsWith(QStringLiteral(
            "Não apague nem substitua o arquivo do banco de dados: chame o suporte; se for preciso voltar uma cópia, os "
            "backups ficam na pasta \"")))
            << dialogos.Erros().first().toStdString();
        EXPECT_FALSE(dialogos.Erros().first().contains(QStringLiteral("apague esse arquivo")));
        EXPECT_TRUE(pasta.Le("DB.fdb") == caso.conteudo) << "a partida gravou no arquivo que recusou";
        EXPECT_EQ(QFileInfo(banco).lastModified(), modificado);
    }
}

// O banco sem danos abre com qualquer tamanho: o que o servidor fez crescer
// com os lançamentos da loja, e o que ele reservou a mais no fim do arquivo
// (páginas ainda livres).
TEST_F(Inicio, BancoSemDanosAbreDepoisDeCrescer)
{
    Inicia();
    ASSERT_FALSE(terminou);
    ASSERT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();
    const QString banco = pasta.Arquivo("DB.fdb");
    const qint64 novo = QFileInfo(banco).size();
    {
        TQuorDB db;
        db.ExecuteSQL(QStringLiteral("CREATE TABLE CRESCIMENTO (ID INTEGER, TEXTO VARCHAR(2000))"), true);
        // Texto que não se comprime: o arquivo cresce de verdade.
        db.ExecuteSQL(QStringLiteral("INSERT INTO CRESCIMENTO SELECT FIRST 6000 A.RDB$RELATION_ID, "
                                     "LPAD('', 2000, UUID_TO_CHAR(GEN_UUID())) FROM RDB$RELATIONS A "
                                     "CROSS JOIN RDB$RELATIONS B CROSS JOIN RDB$RELATIONS C"),
                      true);
    }
    const struct {
        const char* nome;
        int paginasLivres;
    } casos[] = {{"crescido pelo servidor", 0}, {"com espaço reservado no fim", 300}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        janela.reset();
        Config.reset();
        Dox.reset();
        LiberaConexoesBanco();
        dialogos.Limpa();
        if (caso.paginasLivres > 0) {
            QFile f(banco);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray cabecalho = f.read(18);
            const qint64 pagina = qint64(uchar(cabecalho[16])) | (qint64(uchar(cabecalho[17])) << 8);
            f.close();
            ASSERT_TRUE(QFile::resize(banco, QFileInfo(banco).size() + caso.paginasLivres * pagina));
        }
        ASSERT_GT(QFileInfo(banco).size(), novo + 8 * 1024 * 1024);
        Inicia();
        EXPECT_FALSE(terminou);
        EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
    }
}

namespace {

// A saída confirmada depois do login: o backup da saída roda na thread dele
// até a caixa do resultado.
bool SaiComBackup(TPrincipalView& janela, TDialogosRoteirizados& dialogos)
{
    const int antes = int(dialogos.Dialogos().size());
    janela.HouveLogin = true;
    janela.SaiDepoisDaConfirmacao();
    return Espera([&] { return int(dialogos.Dialogos().size()) > antes; }, 120000);
}

} // namespace

// A verificação da saída que não terminou no limite (um disco lento) não é
// veredito: a saída diz que não se sabe, e a partida seguinte confere de novo
// o arquivo, que não mudou, com a espera na tela; sem danos, abre o banco e diz
// o que houve. A conferência da partida que também não termina não fecha a
// loja: avisa, e a próxima saída confere de novo.
TEST_F(Inicio, VerificacaoQueNaoTerminouNaSaidaEConferidaDeNovoNaPartida)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gfix")));
    const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    const QString banco = pasta.Arquivo("DB.fdb");
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), "case \"$1\" in -v) exec sleep 600;; esac\nexec '" + QFile::encodeName(gfix) +
                                            "' \"$@\"");
    Inicia();
    ASSERT_FALSE(terminou);
    ASSERT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();

    DefineLimiteVerificacao(2000);
    dialogos.Limpa();
    ASSERT_TRUE(SaiComBackup(*janela, dialogos));
    ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Ultimo().Texto.toStdString();
    EXPECT_TRUE(dialogos.Erros().first().contains(QStringLiteral("não quer dizer que o banco tem danos")))
        << dialogos.Erros().first().toStdString();
    ASSERT_EQ(LeVerificacaoBanco().Situacao, TSituacaoVerificacao::NaoTerminou);

    const struct {
        const char* nome;
        bool presa;
        const char* aviso;
        TSituacaoVerificacao depois;
    } casos[] = {{"conferência da partida também presa", true, "também não terminou", TSituacaoVerificacao::NaoTerminou},
                 {"conferência da partida sem danos", false, "não achou danos", TSituacaoVerificacao::SemDanos}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        janela.reset();
        Config.reset();
        Dox.reset();
        LiberaConexoesBanco();
        dialogos.Limpa();
        if (!caso.presa) falsas.Cria(QStringLiteral("gfix"), "exec '" + QFile::encodeName(gfix) + "' \"$@\"");
        const int chamadas = int(falsas.Chamadas().size());
        Inicia();
        EXPECT_FALSE(terminou) << "a partida parou sem um veredito";
        EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
        QStringList avisos;
        for (const auto& d : dialogos.DoTipo(TTipoDialogo::Aviso))
            if (d.Titulo == QStringLiteral("Verificação do banco de dados")) avisos << d.Texto;
        ASSERT_EQ(avisos.size(), 1) << dialogos.Avisos().join(" | ").toStdString();
        EXPECT_TRUE(avisos.first().contains(QString::fromUtf8(caso.aviso))) << avisos.first().toStdString();
        EXPECT_EQ(falsas.Chamadas().mid(chamadas).filter(QStringLiteral("gfix -v -full -n")).size(), 1)
            << falsas.Chamadas().join('\n').toStdString();
        EXPECT_EQ(LeVerificacaoBanco().Situacao, caso.depois);
    }
    DefineLimiteVerificacao(0);
}

// Uma página de dados ou de índice estragada, que só a conferência inteira
// acha (a leitura do arquivo antes de abri-lo não a vê): com a verificação da
// última saída sem veredito, ou com o arquivo mudado desde a que achou danos,
// a partida confere o arquivo de novo e o recusa com a caixa dos danos, e o
// arquivo fica como ela o achou: os mesmos bytes e a mesma data de
// modificação (a conexão da conferência grava no cabeçalho). A partida
// seguinte recusa o mesmo arquivo sem conferi-lo outra vez. O banco sem danos
// com a verificação sem veredito abre depois da conferência.
TEST_F(Inicio, BancoComDanosConferidoNaPartidaFicaComoEstava)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gfix")));
    const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    ASSERT_NO_FATAL_FAILURE(CriaBancoEFecha());

    const QString banco = pasta.Arquivo("DB.fdb");
    const QByteArray inteiro = pasta.Le("DB.fdb");
    const qsizetype pagina = qsizetype(uchar(inteiro[16])) | (qsizetype(uchar(inteiro[17])) << 8);
    ASSERT_GE(pagina, 1024);
    const qsizetype paginas = inteiro.size() / pagina;
    // A última página de cada tipo (5: dados, 7: índice): das tabelas da loja.
    const auto ultimaDoTipo = [&](int tipo) {
        for (qsizetype i = paginas - 1; i > 0; --i)
            if (uchar(inteiro[i * pagina]) == tipo) return i;
        return qsizetype(-1);
    };
    const auto estraga = [&](qsizetype numero) {
        QByteArray b = inteiro;
        QRandomGenerator gerador{quint32(numero)};
        for (qsizetype i = 0; i < pagina; ++i) b[numero * pagina + i] = char(gerador.generate() & 0xFF);
        return b;
    };
    const qsizetype dados = ultimaDoTipo(5), indice = ultimaDoTipo(7);
    ASSERT_GT(dados, 3);
    ASSERT_GT(indice, 3);

    const QDateTime modificado(QDate(2026, 12, 1), QTime(18, 0, 0, 123));
    const struct {
        const char* nome;
        QByteArray conteudo;
        TSituacaoVerificacao antes;
        bool danos;
    } casos[] = {
        {"página de dados, verificação que não terminou", estraga(dados), TSituacaoVerificacao::NaoTerminou, true},
        {"página de índice, verificação que não terminou", estraga(indice), TSituacaoVerificacao::NaoTerminou, true},
        {"página de dados, arquivo mudado desde os danos", estraga(dados), TSituacaoVerificacao::Danos, true},
        {"sem danos, verificação que não terminou", inteiro, TSituacaoVerificacao::NaoTerminou, false},
    };
    TFerramentasFalsas falsas;
    falsas.Cria(QStringLiteral("gfix"), "exec '" + QFile::encodeName(gfix) + "' \"$@\"");
    // Uma página estragada que prenda a conferência não segura o teste.
    DefineLimiteVerificacao(60000);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        pasta.Grava("DB.fdb", caso.conteudo);
        {
            QFile f(banco);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(modificado, QFileDevice::FileModificationTime));
        }
        TVerificacaoBanco v;
        v.Situacao = caso.antes;
        v.Quando = QDateTime::currentDateTime().addDays(-1);
        v.Banco = QDir::cleanPath(banco);
        v.Resumo = QStringLiteral("Number of data page errors : 1");
        v.Tamanho = caso.conteudo.size();
        v.Modificado = modificado.addSecs(-3600);
        ASSERT_TRUE(GravaVerificacaoBanco(v));

        const auto partida = [&] {
            Partida();
            QCoreApplication::processEvents();
        };
        int chamadas = int(falsas.Chamadas().size());
        partida();
        EXPECT_EQ(falsas.Chamadas().mid(chamadas).filter(QStringLiteral("gfix -v -full -n")).size(), 1)
            << falsas.Chamadas().join('\n').toStdString();
        if (!caso.danos) {
            EXPECT_FALSE(terminou) << dialogos.Erros().join(" | ").toStdString();
            EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
            EXPECT_EQ(LeVerificacaoBanco().Situacao, TSituacaoVerificacao::SemDanos);
            continue;
        }
        EXPECT_TRUE(terminou) << "a partida não parou no banco com danos";
        EXPECT_NE(janela->TelaAtual, TTelaId::Login);
        ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Erros().join(" | ").toStdString();
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Banco de dados com danos"));
        EXPECT_TRUE(dialogos.Erros().first().contains(QStringLiteral("achou danos")))
            << dialogos.Erros().first().toStdString();
        EXPECT_TRUE(pasta.Le("DB.fdb") == caso.conteudo) << "a partida gravou no arquivo que recusou";
        EXPECT_EQ(QFileInfo(banco).lastModified(), modificado);
        EXPECT_EQ(LeVerificacaoBanco().Situacao, TSituacaoVerificacao::Danos);

        // O veredito vale para o arquivo como ficou: a próxima partida o
        // recusa sem conferir de novo.
        chamadas = int(falsas.Chamadas().size());
        partida();
        EXPECT_TRUE(terminou);
        EXPECT_EQ(dialogos.Erros().size(), 1) << dialogos.Erros().join(" | ").toStdString();
        EXPECT_TRUE(falsas.Chamadas().mid(chamadas).filter(QStringLiteral("gfix -v")).isEmpty())
            << falsas.Chamadas().join('\n').toStdString();
        EXPECT_TRUE(pasta.Le("DB.fdb") == caso.conteudo);
        EXPECT_EQ(QFileInfo(banco).lastModified(), modificado);
    }
    DefineLimiteVerificacao(0);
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

// A loja que atualiza o programa recebe na próxima partida, sem rede, os
// códigos novos e os títulos das tabelas que vão dentro dele; as linhas que
// só o banco dela tem ficam; o arquivo velho ao lado do programa não vale mais
// que a tabela do programa; e a partida seguinte não carrega nada de novo.
TEST_F(InicioTabelas, TabelasDoProgramaChegamAoBancoDeQuemAtualiza)
{
    GravaConfigIni({{QStringLiteral("Api Endereco"), QStringLiteral("https://127.0.0.1:1")}});
    const struct {
        const char* tabela;
        const char* arquivo;
        const char* chave;
        const char* titulo;
        const char* velhas;   // linhas do banco antes da atualização
        int novo;             // código que só a tabela do programa tem
        int atualizado;       // código que o banco tinha com outro título
        const char* tituloAtual;
        int daLoja;           // código que só o banco tem
        QByteArray (*Dados)();
    } casos[] = {
        {"CFOP", "data/CFOP.txt", "COD", "DESCR",
         "INSERT INTO CFOP(COD, DESCR) VALUES(5102, 'VENDA ANTIGA');"
         "INSERT INTO CFOP(COD, DESCR) VALUES(8888, 'CODIGO DA LOJA')",
         5452, 5102, "Venda de mercadoria adquirida ou recebida de terceiros", 8888, &CFOPPadrao},
        {"MUNICIPIOS", "data/municipios.csv", "CODIGO", "NOME",
         "INSERT INTO MUNICIPIOS(CODIGO, NOME, UF) VALUES(3522406, 'ITAPEVA VELHA', 'SP');"
         "INSERT INTO MUNICIPIOS(CODIGO, NOME, UF) VALUES(9999999, 'MUNICIPIO DA LOJA', 'SP')",
         3133600, 3522406, "ITAPEVA", 9999999, &MunicipiosPadrao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabela);
        const QString tabela = QString::fromLatin1(c.tabela);
        const QString chave = QString::fromLatin1(c.chave);
        const QString titulo = QString::fromLatin1(c.titulo);
        banco->Executa(QStringLiteral("DELETE FROM ") + tabela);
        for (const QString& sql : QString::fromLatin1(c.velhas).split(QLatin1Char(';')))
            banco->Executa(sql);
        banco->Executa(QStringLiteral("DELETE FROM CONFIG WHERE CAMPO STARTING WITH 'TABELA DO PROGRAMA'"));
        // O arquivo ao lado do programa é de uma versão anterior.
        const QString arquivo = pasta.Arquivo(QString::fromLatin1(c.arquivo));
        const QByteArray velho = QByteArray(c.tabela == QByteArrayLiteral("CFOP") ? "COD;DESCR\n5102;Venda antiga\n"
                                                                                   : "CODIGO;NOME;UF\n3522406;Itapeva velha;SP\n");
        pasta.Grava(QString::fromLatin1(c.arquivo), velho);
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(8, 0)), QFileDevice::FileModificationTime));
        }
        const auto titulo_ = [&](int codigo) {
            TQuorDB leitura;
            leitura.OpenSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4").arg(titulo, tabela, chave).arg(codigo));
            const QString v = leitura.Query.Eof() ? QString() : leitura.Query.Fields(0).AsString();
            leitura.Query.Close();
            leitura.Conexao.Commit();
            return v;
        };
        const qsizetype doPrograma = LeCSV(c.Dados()).size() - 1;

        // Uma partida que não é a primeira do dia, sem rede.
        const auto partida = [] {
            TInicioThread t(0);
            TQuorDB db;
            TQuorApi api;
            t.CarregaTabelas(db, api, false, false);
        };
        partida();
        EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();
        EXPECT_EQ(banco->Inteiro(QStringLiteral("SELECT COUNT(*) FROM ") + tabela), doPrograma + 1)
            << "a tabela do programa inteira e a linha da loja";
        EXPECT_FALSE(titulo_(c.novo).isEmpty()) << "o código novo entrou";
        EXPECT_EQ(titulo_(c.atualizado), QString::fromUtf8(c.tituloAtual));
        EXPECT_FALSE(titulo_(c.daLoja).isEmpty()) << "a linha da loja ficou";
        EXPECT_EQ(pasta.Le(QString::fromLatin1(c.arquivo)), c.Dados()) << "o arquivo velho deu lugar à tabela do programa";

        // A partida seguinte não mexe em nada: nem no que a loja mudou depois.
        banco->Executa(QStringLiteral("UPDATE %1 SET %2 = 'MUDADO NA LOJA' WHERE %3 = %4")
                           .arg(tabela, titulo, chave)
                           .arg(c.atualizado));
        partida();
        EXPECT_EQ(titulo_(c.atualizado), QStringLiteral("MUDADO NA LOJA"));

        // Um arquivo mais novo que o programa (baixado do serviço) fica como está.
        const QByteArray baixado = velho + QByteArray(c.tabela == QByteArrayLiteral("CFOP") ? "5999;Baixado\n" : "");
        pasta.Grava(QString::fromLatin1(c.arquivo), baixado);
        banco->Executa(QStringLiteral("DELETE FROM ") + tabela);
        partida();
        EXPECT_EQ(pasta.Le(QString::fromLatin1(c.arquivo)), baixado);
    }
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
        QFile::remove(pasta.Arquivo("Erros.log"));
        // O erro como vem do banco: o lugar no programa e o texto do servidor.
        t.Erro = QStringLiteral("Erro ao fazer algo!") + QuebraMensagem +
                 QStringLiteral("TQuorDB - OpenSQL: Linha: 1590") + QuebraMensagem + QStringLiteral("motivo") +
                 QuebraMensagem + QStringLiteral("Erro: (GDS 335544721) Unable to complete network request");
        t.SyncErro();
        EXPECT_EQ(dialogos.Erros().size(), c.mostra ? 1 : 0) << c.codigo;
        if (c.mostra) {
            // Na caixa, só o português; tudo no Erros.log.
            EXPECT_EQ(dialogos.Erros().first(),
                      QStringLiteral("Erro: Erro ao fazer algo!\rmotivo\rO detalhe técnico ficou no arquivo Erros.log "
                                     "da pasta do programa."));
            EXPECT_EQ(dialogos.Ultimo().Titulo, c.codigo == 11 ? QStringLiteral("Backup da saída")
                                                                : QStringLiteral("Abertura do sistema"));
            const QString log = QString::fromUtf8(pasta.Le("Erros.log"));
            EXPECT_TRUE(log.contains(QStringLiteral("TQuorDB - OpenSQL: Linha: 1590"))) << log.toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("(GDS 335544721)"))) << log.toStdString();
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
    EXPECT_EQ(dialogos.Dialogos()[1].Titulo, QStringLiteral("Backup da saída"));
    EXPECT_EQ(dialogos.Dialogos()[2].Titulo, QStringLiteral("Backup da saída"));
    EXPECT_EQ(dialogos.Dialogos()[2].Tipo, TTipoDialogo::Erro);
    EXPECT_EQ(dialogos.Dialogos()[2].Texto, QStringLiteral("O backup falhou!"));
}

// O backup da saída que achou danos no banco e cuja cópia depois falhou: a
// caixa diz os danos e o que fazer, e por que não há cópia nova, em
// português e inteira; o lugar do erro no programa fica só no Erros.log.
class InicioBackupSaida : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        banco = std::make_unique<TBancoTeste>(true);
        IniciaConfig();
        ASSERT_TRUE(ferramentas.isValid());
        path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(ferramentas.path()) + ':' + path);
    }
    void TearDown() override
    {
        qputenv("PATH", path);
        Config.reset();
        banco.reset();
        TesteComDialogos::TearDown();
    }
    void Ferramenta(const QString& nome, const QByteArray& corpo)
    {
        QFile f(ferramentas.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + corpo + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    std::unique_ptr<TBancoTeste> banco;
    QTemporaryDir ferramentas;
    QByteArray path;
};

// Danos achados na saída: nenhuma cópia é tentada (a ferramenta de cópia, que
// falharia, nem roda), e a caixa diz os danos e que não há cópia nova.
TEST_F(InicioBackupSaida, DanosAchadosNaSaidaNaCaixaSemMolduraNemTextoDoServidor)
{
    Ferramenta(QStringLiteral("gfix"), "case \"$1\" in -v) echo 'Summary of validation errors'; "
                                       "echo '        Number of record level errors       : 2';; esac\nexit 0");
    Ferramenta(QStringLiteral("gbak"), "echo 'gbak: ERROR:    No space left on device'\nexit 1");
    LiberaConexoesBanco();
    TInicioThread t(1);
    t.Execute();
    EXPECT_TRUE(t.BackupConcluido);
    ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Ultimo().Descricao().toStdString();
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Backup da saída"));
    const QString texto = dialogos.Erros().first();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("O backup falhou!\r"))) << texto.toStdString();
    // Os danos, com o que fazer, e que nenhuma cópia de backup foi feita.
    EXPECT_TRUE(texto.contains(MensagemVerificacaoBanco(LeVerificacaoBanco()))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Nenhuma cópia de backup nova foi feita: nada grava num banco com danos. "
                                              "As cópias anteriores estão intactas")))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("ficou cheio"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Linha:"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("verifique o log"))) << texto.toStdString();
    const QString log = QString::fromUtf8(pasta.Le("Erros.log"));
    EXPECT_TRUE(log.contains(QStringLiteral("TQuorDB - BackupExtraLocal: Linha: "))) << log.toStdString();
}

// O relógio do computador antes do dia em que esta versão do programa foi
// feita (a bateria da placa-mãe fraca o volta a 01/01/2000), sem cópia na
// pasta com que comparar: a saída faz e guarda a cópia, e a caixa e o
// Backup.log dizem que a data do computador está errada.
TEST_F(InicioBackupSaida, DataDoComputadorAntesDaVersaoDoProgramaEDitaNaSaida)
{
    ASSERT_TRUE(DataDaMontagem().isValid());
    Ferramenta(QStringLiteral("gfix"), "exit 0");
    Ferramenta(QStringLiteral("gbak"), "case \"$1\" in\n"
                                       " -b) head -c 4000 /dev/zero > \"$8\"; echo 'gbak: copia';;\n"
                                       " -c) head -c 3000 /dev/zero > \"$4\"; echo 'gbak: restaurada';;\n"
                                       "esac\nexit 0");
    DefineLeituraEspacoLivre([](const QString&) { return qint64(10) * 1024 * 1024 * 1024; });
    DefineRelogioBackup([] { return QDateTime(QDate(2000, 1, 1), QTime(10, 0, 13)); });
    LiberaConexoesBanco();
    TInicioThread t(1);
    t.Execute();
    DefineRelogioBackup({});
    DefineLeituraEspacoLivre({});
    EXPECT_TRUE(t.BackupConcluido);
    ASSERT_FALSE(dialogos.Dialogos().isEmpty());
    const QString texto = dialogos.Ultimo().Texto;
    const QString montagem = DataDaMontagem().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(texto.contains(QStringLiteral("A data do computador (01/01/2000 10:00) está errada: ela é anterior ao "
                                              "dia em que esta versão do programa foi feita (") + montagem))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Acerte a data e a hora do computador"))) << texto.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pasta.Arquivo("bkp/2000.01.01_10.00.13.fbk")));
    const QString log = QString::fromUtf8(pasta.Le("Backup.log"));
    EXPECT_TRUE(log.contains(QStringLiteral("[AVISO] A data do computador (01/01/2000 10:00) é anterior ao dia em que "
                                            "esta versão do programa foi feita (") + montagem))
        << log.toStdString();
}

// A pasta de backup que não aceita gravação e o disco que enche na
// restauração de teste: a caixa da saída diz a causa e o passo, e o que
// fazer; nunca só que falhou e que se tente de novo.
TEST_F(InicioBackupSaida, PastaSemGravacaoEDiscoCheioNaRestauracaoDizemACausa)
{
    Ferramenta(QStringLiteral("gfix"), "exit 0");
    DefineLeituraEspacoLivre([](const QString&) { return qint64(10) * 1024 * 1024 * 1024; });
    const QString bkp = pasta.Arquivo("bkp");
    ASSERT_TRUE(QDir().mkpath(bkp));
    // Só leitura: sem permissão, e imutável para quem a permissão não barra.
    const auto somenteLeitura = [&](bool liga) {
        QFile::setPermissions(bkp, liga ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#ifdef __linux__
        if (::geteuid() == 0)
            return QProcess::execute(QStringLiteral("chattr"), {liga ? QStringLiteral("+i") : QStringLiteral("-i"), bkp}) == 0;
#endif
        return true;
    };
    const struct {
        const char* nome;
        bool pastaSoLeitura;
        QByteArray gbak;
        const char* causa;
    } casos[] = {
        {"pasta somente leitura", true,
         "case \"$1\" in -b) : > \"$8\" || { echo \"gbak: ERROR:cannot open backup file $8\"; exit 1; }; "
         "head -c 4000 /dev/zero > \"$8\";; -c) head -c 3000 /dev/zero > \"$4\";; esac\nexit 0",
         "a pasta de backup não aceita gravação"},
        {"disco cheio na restauração de teste", false,
         "case \"$1\" in -b) head -c 4000 /dev/zero > \"$8\"; echo 'gbak: copia';; "
         "-c) echo 'gbak: ERROR:No space left on device'; echo 'gbak: ERROR:Exiting before completion due to "
         "errors'; exit 1;; esac\nexit 0",
         "o disco ficou cheio na restauração de teste"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        dialogos.Limpa();
        Ferramenta(QStringLiteral("gbak"), caso.gbak);
        if (caso.pastaSoLeitura) {
            ASSERT_TRUE(somenteLeitura(true)) << "chattr indisponível";
        }
        LiberaConexoesBanco();
        TInicioThread t(1);
        t.Execute();
        if (caso.pastaSoLeitura) somenteLeitura(false);
        EXPECT_TRUE(t.BackupConcluido);
        ASSERT_EQ(dialogos.Erros().size(), 1) << dialogos.Dialogos().size();
        const QString texto = dialogos.Erros().first();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(caso.causa))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Saia do sistema de novo para tentar outra vez"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("ERROR"))) << texto.toStdString();
        EXPECT_TRUE(QDir(bkp).entryList({QStringLiteral("*.fbk")}, QDir::Files).isEmpty());
    }
    DefineLeituraEspacoLivre({});
}

// Uma loja que caiu com uma gravação no meio: a verificação acha só avisos
// (páginas soltas), que a liberação da saída não tira. Não é dano: a cópia é
// feita e é a última cópia boa, e nem esta saída nem a seguinte mostram caixa
// de aviso; o relatório fica no Backup.log.
TEST_F(InicioBackupSaida, AvisosDeUmaQuedaNaoViramCaixaNaSaida)
{
    Ferramenta(QStringLiteral("gfix"), "case \"$1\" in -v) echo 'Summary of validation errors'; "
                                       "echo '        Number of database page warnings    : 1714';; esac\nexit 0");
    Ferramenta(QStringLiteral("gbak"), "case \"$1\" in\n"
                                       " -b) head -c 4000 /dev/zero > \"$8\"; echo 'gbak: copia';;\n"
                                       " -c) head -c 3000 /dev/zero > \"$4\"; echo 'gbak: restaurada';;\n"
                                       "esac\nexit 0");
    DefineLeituraEspacoLivre([](const QString&) { return qint64(10) * 1024 * 1024 * 1024; });
    const QDateTime agora = QDateTime::currentDateTime();
    for (int saida = 1; saida <= 2; ++saida) {
        SCOPED_TRACE(saida);
        // Uma saída por dia, cada uma com a sua cópia.
        DefineRelogioBackup([agora, saida] { return agora.addDays(saida); });
        dialogos.Limpa();
        LiberaConexoesBanco();
        TInicioThread t(1);
        t.Execute();
        EXPECT_TRUE(t.BackupConcluido);
        EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(" | ").toStdString();
        EXPECT_TRUE(dialogos.Erros().isEmpty()) << dialogos.Erros().join(" | ").toStdString();
        EXPECT_EQ(LeVerificacaoBanco().Situacao, TSituacaoVerificacao::Avisos);
        EXPECT_FALSE(LeVerificacaoBanco().UltimaCopiaBoa.isEmpty());
        EXPECT_TRUE(QString::fromUtf8(pasta.Le("Backup.log")).contains(QStringLiteral("database page warnings")));
    }
    DefineRelogioBackup({});
    DefineLeituraEspacoLivre({});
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
