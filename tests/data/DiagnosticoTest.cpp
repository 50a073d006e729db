// Diagnóstico de conexão: o veredito e os avisos sobre registros de fatos, a
// leitura da hora do servidor, o arquivo hosts, os testes de rede (só em
// 127.0.0.1) e o relatório inteiro com os destinos apontados para esta
// máquina.
#include "data/QuorCore.h"
#include "data/QuorDiagnostico.h"
#include "data/QuorTools.h"
#include "tests/support/PastaTemporaria.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace diagnostico_test {

namespace {

// Servidor HTTP de uma resposta em 127.0.0.1, com o cabeçalho Date dado.
class THttpUmaVez {
public:
    explicit THttpUmaVez(QByteArray data)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 4) != 0) return;
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        Porta = ntohs(a.sin_port);
        m_thread = std::thread([this, data] {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            char buf[4096];
            QByteArray pedido;
            while (!pedido.contains("\r\n\r\n")) {
                const ssize_t r = ::read(c, buf, sizeof buf);
                if (r <= 0) break;
                pedido.append(buf, r);
            }
            const QByteArray resposta = "HTTP/1.1 200 OK\r\nDate: " + data +
                                        "\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
            [[maybe_unused]] const ssize_t w = ::write(c, resposta.constData(), size_t(resposta.size()));
            ::close(c);
        });
    }
    ~THttpUmaVez()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        ::close(m_fd);
    }
    int Porta = 0;

private:
    int m_fd = -1;
    std::thread m_thread;
};

// Porta de 127.0.0.1 que ninguém escuta.
int PortaFechada()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const int p = s.serverPort();
    s.close();
    return p;
}

QString DataHttp(const QDateTime& utc)
{
    return QLocale::c().toString(utc, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QStringLiteral(" GMT");
}

TDiagFatos FatosBons()
{
    TDiagFatos f;
    f.OpenSSLCarregado = true;
    f.VersaoOpenSSL = QStringLiteral("OpenSSL 3.0.15");
    f.NomeVendorResolve = f.OutroNomeResolve = true;
    f.Porta80Vendor = f.Porta443Vendor = f.Porta443Referencia = true;
    f.HTTPVendor = f.HTTPSVendor = f.HTTPSReferencia = true;
    f.ArquivoBancoExiste = true;
    f.FbclientNaPasta = true;
    return f;
}

} // namespace

TEST(Diagnostico, VereditoEscolheOPrimeiroBlocoQueVale)
{
    struct Caso {
        const char* nome;
        std::function<void(TDiagFatos&)> muda;
        const char* titulo; // vazio: sem problema
        QStringList contem;
        QStringList naoContem;
    };
    const Caso casos[] = {
        {"tudo bom", [](TDiagFatos&) {}, "", {}, {}},
        {"sem OpenSSL", [](TDiagFatos& f) { f = TDiagFatos(); }, "PROBLEMA: o OpenSSL não carregou — o sistema não fala HTTPS nenhum.", {}, {}},
        {"OpenSSL antigo", [](TDiagFatos& f) { f.OpenSSLAntigo = true; f.HostsComLinha = true; },
         "PROBLEMA: o OpenSSL carregado é velho demais para os servidores de hoje.", {"  Em uso..: OpenSSL 3.0.15"}, {}},
        {"hosts e nome local", [](TDiagFatos& f) { f.HostsComLinha = f.NomeNaMaquina = true; f.NomeVendorResolve = false; },
         "PROBLEMA: o nome do servidor está PRESO nesta máquina.",
         {"  O arquivo hosts (bloco [C]) tem linha para os nossos endereços.", "  O nome resolveu para a própria máquina (bloco [D])."}, {}},
        {"só nome local", [](TDiagFatos& f) { f.NomeNaMaquina = true; }, "PROBLEMA: o nome do servidor está PRESO nesta máquina.",
         {"  O nome resolveu para a própria máquina (bloco [D])."}, {"  O arquivo hosts (bloco [C]) tem linha para os nossos endereços."}},
        {"sem DNS", [](TDiagFatos& f) { f.NomeVendorResolve = f.OutroNomeResolve = false; f.Porta80Vendor = false; },
         "PROBLEMA: o DNS não resolve nome nenhum.", {}, {}},
        {"só o nosso não resolve", [](TDiagFatos& f) { f.NomeVendorResolve = false; }, "PROBLEMA: só o NOSSO nome não resolve.",
         {"  Os outros nomes viraram endereço e o servicos.exemplo não (bloco [D]), então o"}, {}},
        {"sem porta nenhuma, com proxy",
         [](TDiagFatos& f) { f.Porta80Vendor = f.Porta443Vendor = f.Porta443Referencia = false; f.ProxyLigado = true; },
         "PROBLEMA: a máquina não sai para a internet.",
         {"  Atenção: esta máquina tem PROXY configurado (bloco [C]) — ver o aviso abaixo."}, {}},
        {"443 engolida, referência abre", [](TDiagFatos& f) { f.Porta443Vendor = false; f.Porta443Engolida = true; },
         "PROBLEMA: a porta 443 está bloqueada para este programa.",
         {"  O pacote foi ENGOLIDO (nem resposta veio), que é a assinatura de bloqueio.",
          "  A 443 do Google abriu -> o bloqueio é por DESTINO, não pela porta."}, {}},
        {"443 recusada, referência fechada", [](TDiagFatos& f) { f.Porta443Vendor = f.Porta443Referencia = false; },
         "PROBLEMA: a porta 443 está bloqueada para este programa.", {},
         {"  O pacote foi ENGOLIDO (nem resposta veio), que é a assinatura de bloqueio.",
          "  A 443 do Google abriu -> o bloqueio é por DESTINO, não pela porta."}},
        {"só o nosso HTTPS falha", [](TDiagFatos& f) { f.HTTPSVendor = false; },
         "PROBLEMA: a porta abre, mas a conversa com o NOSSO servidor não fecha.", {}, {}},
        {"nenhum HTTPS, relógio errado",
         [](TDiagFatos& f) { f.HTTPSVendor = f.HTTPSReferencia = false; f.HoraLida = true; f.DiferencaMinutos = 6; },
         "PROBLEMA: a porta 443 abre, mas nenhum HTTPS fecha o handshake.",
         {"  OpenSSL em uso: OpenSSL 3.0.15", "  Primeiro suspeito: o RELÓGIO desta máquina (bloco [G]) — corrigir e repetir."},
         {"  este teste é o que separa as duas coisas."}},
        {"nenhum HTTPS, relógio certo", [](TDiagFatos& f) { f.HTTPSVendor = f.HTTPSReferencia = false; f.HoraLida = true; f.DiferencaMinutos = 5; },
         "PROBLEMA: a porta 443 abre, mas nenhum HTTPS fecha o handshake.", {"  este teste é o que separa as duas coisas."},
         {"  Primeiro suspeito: o RELÓGIO desta máquina (bloco [G]) — corrigir e repetir."}},
        {"80 e 443 fechadas, referência abre", [](TDiagFatos& f) { f.Porta80Vendor = f.Porta443Vendor = false; }, "", {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TDiagFatos f = FatosBons();
        c.muda(f);
        QStringList linhas;
        const bool problema = DiagVeredito(linhas, f, QStringLiteral("servicos.exemplo"));
        const QString titulo = QString::fromUtf8(c.titulo);
        EXPECT_EQ(problema, !titulo.isEmpty());
        if (titulo.isEmpty()) {
            EXPECT_TRUE(linhas.isEmpty()) << linhas.join('\n').toStdString();
            continue;
        }
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_EQ(linhas.first(), titulo);
        for (const QString& l : c.contem) EXPECT_TRUE(linhas.contains(l)) << l.toStdString() << "\n" << linhas.join('\n').toStdString();
        for (const QString& l : c.naoContem) EXPECT_FALSE(linhas.contains(l)) << l.toStdString();
    }
}

TEST(Diagnostico, AvisosEmOrdemCadaUmDepoisDeUmaLinhaVazia)
{
    QStringList linhas;
    DiagAvisos(linhas, FatosBons());
    EXPECT_EQ(linhas, QStringList{QStringLiteral("  Nenhum aviso: OpenSSL, relógio, proxy, hosts e banco estão todos em ordem.")});

    TDiagFatos f = FatosBons();
    f.HoraLida = true;
    f.DiferencaMinutos = 6;
    f.ProxyLigado = true;
    f.ProxyTexto = QStringLiteral("https_proxy=http://***@proxy:3128");
    f.BancoEmRede = true;
    f.FbclientNaPasta = false;
    linhas.clear();
    DiagAvisos(linhas, f);
    QStringList titulos;
    for (int i = 0; i < linhas.size(); ++i) {
        if (!linhas[i].startsWith(QLatin1String("AVISO:"))) continue;
        EXPECT_TRUE(i > 0 && linhas[i - 1].isEmpty()) << linhas[i].toStdString();
        titulos << linhas[i];
    }
    EXPECT_EQ(titulos, (QStringList{
                           QStringLiteral("AVISO: o relógio desta máquina está 6 minutos fora do horário real."),
                           QStringLiteral("AVISO: esta máquina tem PROXY configurado no ambiente."),
                           QStringLiteral("AVISO: o servidor do BANCO não respondeu na porta configurada (bloco [H])."),
                           QStringLiteral("AVISO: a biblioteca cliente do Firebird (libfbclient.so.2) não carregou (bloco [H])."),
                       }));
    EXPECT_TRUE(linhas.contains(QStringLiteral("  Proxy: https_proxy=http://***@proxy:3128")));
    // Banco local sem arquivo: o aviso dele, e não o do servidor.
    f = FatosBons();
    f.ArquivoBancoExiste = false;
    linhas.clear();
    DiagAvisos(linhas, f);
    EXPECT_EQ(linhas, (QStringList{QString(), QStringLiteral("AVISO: o arquivo do banco não foi encontrado no caminho configurado (bloco [H]).")}));
}

TEST(Diagnostico, DiferencaDoRelogioPelaDataHttp)
{
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    int minutos = -1;
    ASSERT_TRUE(DiagDiferencaRelogio(DataHttp(agora.addSecs(-6 * 60 - 30)), minutos));
    EXPECT_EQ(minutos, 6);
    ASSERT_TRUE(DiagDiferencaRelogio(DataHttp(agora.addSecs(10 * 60 + 5)), minutos));
    EXPECT_EQ(minutos, 10); // adiantado também conta, nunca negativo
    for (const char* invalida : {"", "amanhã", "Thu, 32 Dec 2026 06:09:25 GMT", "Sun, 29 Feb 2026 06:09:25 GMT",
                                 "Thu, 10 Xyz 2026 06:09:25 GMT", "Fri, 10 Dec 1999 06:09:25 GMT", "Thu, 10 Dec 2026 24:09:25 GMT",
                                 "Thu, 10 Dec 2026 06:60:25 GMT"}) {
        EXPECT_FALSE(DiagDiferencaRelogio(QString::fromLatin1(invalida), minutos)) << invalida;
    }
}

TEST(Diagnostico, HostsSoLinhasDeVerdadeComNossosNomes)
{
    TPastaTemporaria pasta;
    pasta.Grava(QStringLiteral("hosts"),
                "127.0.0.1 localhost\n"
                "# 127.0.0.1 servicos.velmarde.com.br\n"
                "   #10.0.0.1 nfe.fazenda.gov.br\n"
                "\n"
                "127.0.0.1   servicos.velmarde.com.br  \n"
                "0.0.0.0 publica.cnpj.ws\n");
    QStringList linhas;
    EXPECT_TRUE(DiagConfereHosts(linhas, pasta.Arquivo(QStringLiteral("hosts")), QStringLiteral("CNPJ.WS")));
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("    hosts..........: >>> 127.0.0.1   servicos.velmarde.com.br"),
                                   QStringLiteral("    hosts..........: >>> 0.0.0.0 publica.cnpj.ws")}));

    pasta.Grava(QStringLiteral("hosts"), "127.0.0.1 localhost\n# velmarde\n");
    linhas.clear();
    EXPECT_FALSE(DiagConfereHosts(linhas, pasta.Arquivo(QStringLiteral("hosts")), QStringLiteral("CNPJ.WS")));
    EXPECT_EQ(linhas, QStringList{QStringLiteral("    hosts..........: sem linha para os nossos endereços (correto)")});

    linhas.clear();
    EXPECT_FALSE(DiagConfereHosts(linhas, pasta.Arquivo(QStringLiteral("nao_existe")), QStringLiteral("CNPJ.WS")));
    EXPECT_EQ(linhas, QStringList{QStringLiteral("    hosts..........: não encontrado (") + pasta.Arquivo(QStringLiteral("nao_existe")) + ")"});
}

TEST(Diagnostico, TestesDeRedeEmLoopback)
{
    QStringList linhas;
    bool local = false;
    EXPECT_TRUE(DiagResolveNome(linhas, QStringLiteral("localhost"), local));
    EXPECT_TRUE(local);
    EXPECT_TRUE(linhas.last().startsWith(QStringLiteral("    localhost                ->  "))) << linhas.last().toStdString();
    EXPECT_FALSE(DiagResolveNome(linhas, QStringLiteral("nome-que-nao-existe.invalid"), local));
    EXPECT_EQ(linhas.last(), QStringLiteral("    nome-que-nao-existe.invalid ->  NÃO RESOLVE (o DNS não devolveu endereço)"));

    QTcpServer aberto;
    ASSERT_TRUE(aberto.listen(QHostAddress::LocalHost, 0));
    bool engolido = true;
    EXPECT_TRUE(DiagTestaPorta(linhas, QStringLiteral("127.0.0.1"), aberto.serverPort(), engolido));
    EXPECT_FALSE(engolido);
    EXPECT_TRUE(linhas.last().contains(QStringLiteral("->  CONECTOU (porta aberta)   "))) << linhas.last().toStdString();
    const int fechada = PortaFechada();
    EXPECT_FALSE(DiagTestaPorta(linhas, QStringLiteral("127.0.0.1"), fechada, engolido));
    EXPECT_FALSE(engolido);
    EXPECT_TRUE(linhas.last().startsWith(QStringLiteral("    ") + DiagColuna(QStringLiteral("127.0.0.1:%1").arg(fechada), 24) +
                                         QStringLiteral(" ->  RECUSOU (porta fechada)   ")))
        << linhas.last().toStdString();

    const QString data = QStringLiteral("Thu, 10 Dec 2026 06:09:25 GMT");
    THttpUmaVez http(data.toLatin1());
    ASSERT_GT(http.Porta, 0);
    QString lida;
    const QString endereco = QStringLiteral("http://127.0.0.1:%1/").arg(http.Porta);
    EXPECT_TRUE(DiagTestaHTTP(linhas, endereco, lida));
    EXPECT_EQ(lida, data);
    EXPECT_TRUE(linhas.last().startsWith(QStringLiteral("    ") + DiagColuna(endereco, 46) + QStringLiteral(" ->  HTTP 200, 5 bytes   ")))
        << linhas.last().toStdString();
    EXPECT_FALSE(DiagTestaHTTP(linhas, QStringLiteral("https://127.0.0.1:%1/").arg(fechada), lida));
    EXPECT_TRUE(lida.isEmpty());
    EXPECT_TRUE(linhas.last().contains(QStringLiteral(" ->  FALHOU   "))) << linhas.last().toStdString();
    EXPECT_TRUE(linhas.last().contains(QStringLiteral("[ECurl]")));
}

class DiagnosticoRelatorio : public TesteComPasta {
protected:
    void SetUp() override
    {
        IniciaQuor();
        IniciaConfig();
    }
    void TearDown() override
    {
        DefineDestinosDiagnostico(nullptr);
        qunsetenv("https_proxy");
        Config.reset();
        Tools.reset();
    }
};

// O relatório inteiro, com os destinos nesta máquina: seções em ordem, o
// proxy sem a senha, o banco local, o veredito do nome preso na máquina.
TEST_F(DiagnosticoRelatorio, RelatorioInteiroComDestinosLocais)
{
    const int fechada = PortaFechada();
    TDiagDestinos d;
    d.Vendor = QStringLiteral("127.0.0.1");
    d.Consulta = QStringLiteral("localhost");
    d.NomeConsulta = QStringLiteral("CNPJ.WS");
    d.Referencia = QStringLiteral("127.0.0.1");
    d.PortaHTTP = fechada;
    d.PortaHTTPS = fechada;
    pasta.Grava(QStringLiteral("hosts"), "127.0.0.1 localhost\n");
    d.ArquivoHosts = pasta.Arquivo(QStringLiteral("hosts"));
    DefineDestinosDiagnostico(&d);
    qputenv("https_proxy", "http://fulano:segredo123@proxy.local:3128");

    QStringList linhas;
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(Tools->DiagnosticoConexao(linhas));
    EXPECT_LT(relogio.elapsed(), 60000);
    const QString texto = linhas.join(QLatin1Char('\n'));

    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.first(), QStringLiteral("==================== DIAGNÓSTICO DE CONEXÃO ===================="));
    EXPECT_EQ(linhas[1], QStringLiteral("Sistema....: Velmarde Balvex ") + Tools->VersaoSistema());
    qsizetype anterior = -1;
    for (const char* s : {"[A] ", "[B] ", "[C] ", "[D] ", "[E] ", "[F] ", "[G] ", "[H] ", "=========================== VEREDITO"}) {
        const qsizetype i = texto.indexOf(QString::fromUtf8(s));
        EXPECT_GT(i, anterior) << s;
        anterior = i;
        const int linha = int(linhas.indexOf(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(QString::fromUtf8(s)) + QStringLiteral(".*"))));
        ASSERT_GT(linha, 0) << s;
        EXPECT_TRUE(linhas[linha - 1].isEmpty()) << s;
    }
    EXPECT_TRUE(linhas.contains(QStringLiteral("    Carregou.......: SIM")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("    Proxy..........: LIGADO -> https_proxy=http://***@proxy.local:3128")));
    EXPECT_FALSE(texto.contains(QStringLiteral("segredo123")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("    hosts..........: sem linha para os nossos endereços (correto)")));
    EXPECT_TRUE(texto.contains(QStringLiteral("RECUSOU (porta fechada)")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("    Não deu para conferir: nenhum servidor respondeu para dizer a hora.")));
    // Banco embarcado: arquivo e existência, sem linhas de servidor.
    EXPECT_TRUE(texto.contains(QStringLiteral("    Arquivo........: ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("    Existe.........: NÃO")));
    EXPECT_FALSE(texto.contains(QStringLiteral("    Servidor.......: ")));
    EXPECT_FALSE(texto.contains(QStringLiteral("    Banco no srv...: ")));
    // Os nomes resolvem para a própria máquina.
    EXPECT_TRUE(linhas.contains(QStringLiteral("PROBLEMA: o nome do servidor está PRESO nesta máquina.")));
    EXPECT_FALSE(texto.contains(QStringLiteral("NADA ERRADO.")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("AVISO: o arquivo do banco não foi encontrado no caminho configurado (bloco [H]).")));
}

}  // namespace diagnostico_test
