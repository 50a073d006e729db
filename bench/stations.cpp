// Mede várias estações vendendo ao mesmo tempo num só servidor: sobe um
// servidor Firebird próprio numa porta livre (banco com gravação forçada, como
// o que o programa cria) e uma autorizadora falsa em 127.0.0.1 que autoriza
// na hora, e roda 1, 2, 4 e 8 estações, cada uma um processo (este mesmo
// programa com --estacao) com o seu terminal e o seu caixa, fechando vendas
// com NFC-e pelo caminho da tela de fechamento (FechaVendaComNF: a venda, a
// NFC-e dela, a transmissão e o DANFCe, sem impressora) o mais rápido que
// consegue. Cada rodada tem o seu banco novo.
//
// As rodadas de 1 e de 8 estações se alternam (1, 8, 1, 8, 1, 8): cada par
// dá uma razão medida nos mesmos minutos, e a mediana delas não depende de
// um minuto carregado da máquina. Depois, uma rodada de 2 e uma de 4.
//
// O que limita as 8 estações: os núcleos ocupados pelas estações e pelo
// servidor (a CPU delas dividida pelo tempo da rodada; a máquina tem
// nproc) e um par a mais de 1 e 8 estações num banco sem gravação forçada
// (só na medida: o banco do programa grava sempre forçado). Quando a razão
// desse par sobe muito acima da dos pares de verdade, a espera do disco nas
// confirmações é o limite; quando fica igual, é a CPU (ou uma trava).
//
// O custo de uma venda para a loja, sem o da autorizadora (que na loja é
// outro computador; aqui ela roda no processo da medida, fora das contas): a
// CPU das estações (cada uma conta a sua, usuário mais sistema, do começo ao
// fim das vendas) e a do servidor Firebird (lida em /proc do processo dele)
// por venda, e as páginas que o servidor gravou no arquivo do banco por
// venda (cada uma, com a gravação forçada, uma espera do disco).
//
// O servidor sozinho, antes das rodadas: 1 e n processos (alternados, um
// par por par de rodadas), cada um com a sua conexão, sem nada além de
// perguntar: leituras de uma linha pela chave (uma ida cada) e transações que
// gravam uma linha própria e confirmam (três idas cada). A razão de n para 1
// das respostas por segundo diz quanto o servidor deixa crescer o que uma
// venda espera dele (as idas de uma venda), na máquina de agora.
//
// Saída (NOME VALOR UNIDADE), para cada n, a mediana das rodadas de n:
// stations_<n>_sales_per_second, stations_<n>_p95 (ms, do fechamento à NFC-e
// autorizada, uma venda), stations_<n>_retries_per_sale (pausas por linha
// presa), stations_<n>_sleep_per_sale (ms dormidos nelas),
// stations_<n>_station_cpu_per_sale, stations_<n>_server_cpu_per_sale e
// stations_<n>_program_cpu_per_sale (a soma das duas) em ms,
// stations_<n>_page_writes_per_sale, stations_<n>_transactions_per_sale e
// stations_<n>_statements_per_sale (transações e comandos SQL das estações);
// stations_<n>_round_trips_per_sale (as idas das estações ao servidor: as
// respostas dele que elas esperaram, contadas nas conexões TCP delas);
// stations_<n>_prepares_per_sale e stations_<n>_attachments_per_sale
// (comandos preparados no servidor e conexões abertas pelas estações);
// stations_<n>_cores_busy (núcleos ocupados pelas estações e pelo servidor
// durante a rodada); stations_<n>_late_to_early (a mediana do tempo de uma
// venda no último quarto das vendas de cada estação sobre a do segundo
// quarto: perto de 1 quando a venda não fica mais cara com o banco crescendo
// durante a rodada); stations_8_to_1_ratio_pair_<k> de cada par e
// stations_8_to_1_ratio, a mediana delas; do par sem gravação forçada,
// stations_unforced_<n>_sales_per_second, stations_unforced_<n>_cores_busy,
// stations_unforced_<n>_page_writes_per_sale e stations_unforced_8_to_1_ratio;
// stations_machine_cores (nproc) e stations_machine_load (carga média de um
// minuto da máquina no fim, de todos os programas dela);
// do servidor sozinho, para leituras (reads) e gravações (writes) com 1 e n
// processos: stations_server_alone_<tipo>_<n>_answers_per_second,
// stations_server_alone_<tipo>_<n>_answer_wait (µs, a espera média de uma
// resposta), stations_server_alone_<tipo>_<n>_answers_per_question,
// stations_server_alone_<tipo>_<n>_server_cpu_per_answer (µs),
// stations_server_alone_<tipo>_<n>_server_cores_busy e
// stations_server_alone_<tipo>_<n>_to_1_ratio;
// stations_machine_sync_writes_1 e stations_machine_sync_writes_<m> (o disco
// sozinho, antes das rodadas: gravações forçadas de uma página de 8 KB por
// segundo, com 1 e com m threads gravando ao mesmo tempo num arquivo da pasta
// temporária, o disco do banco). Confere no fim de cada rodada: toda venda gravada com uma
// NFC-e autorizada, nenhum número repetido e todo número da série usado uma
// vez ou inutilizado; sai com código 1 quando não. Alvo numa máquina de 8
// núcleos: a razão de 8 para 1 de pelo menos 6 e o p95 de 8 estações abaixo
// de 0,5 s.
//
// --vendas N: vendas por estação (padrão 40); --pares P: pares de 1 e 8
// estações (padrão 3); --muitas M: as estações do par (padrão 8);
// --sem-forcada S: pares sem gravação forçada (padrão 1, 0 para nenhum);
// --estacoes "2 4": as rodadas avulsas depois dos pares ("" para nenhuma).
// BALVEX_ESTACOES_ANTES="valgrind --tool=callgrind" roda cada estação sob
// esse programa (as instruções de uma venda: a diferença de duas rodadas com
// --vendas diferentes, dividida pelas vendas a mais).
// Na medida mínima da suíte: 2 vendas, um par de 1 e 2 estações e nenhuma
// rodada avulsa.
#include "bench/ApoioBench.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxNF.h"
#include "data/FirebirdCliente.h"
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "data/QuorDBConflitos.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "issuing/nfe/controller.nf.h"
#include "masterdata/dbo.vendedor.h"
#include "masterdata/model.produto.h"
#include "platform/ArquivoIni.h"
#include "platform/RelatorioBandas.h"
#include "pos/controller.venda.h"
#include "pos/dbo.caixa_item.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_item.h"
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/ServidorFirebird.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int Produtos = 5;
constexpr int PrimeiroProduto = 501;
constexpr int ItensPorVenda = 3;

const char* const VarBanco = "BALVEX_ESTACOES_BANCO";
const char* const VarPorta = "BALVEX_ESTACOES_PORTA";
const char* const VarSenha = "BALVEX_ESTACOES_SENHA";
const char* const VarEstacao = "BALVEX_ESTACOES_ESTACAO";
const char* const VarVendas = "BALVEX_ESTACOES_VENDAS";
const char* const VarSefaz = "BALVEX_ESTACOES_SEFAZ";
const char* const VarCA = "BALVEX_ESTACOES_CA";
const char* const VarPFX = "BALVEX_ESTACOES_PFX";
const char* const VarSenhaPFX = "BALVEX_ESTACOES_SENHA_PFX";
const char* const VarChaveCifra = "BALVEX_ESTACOES_CHAVE_CIFRA";
const char* const VarLargada = "BALVEX_ESTACOES_LARGADA";
const char* const VarModo = "BALVEX_ESTACOES_MODO";

using Relogio = std::chrono::steady_clock;

// Uma falha da medida sobe até main: o servidor Firebird, as estações e as
// pastas temporárias saem pelos destrutores (um exit() no meio deixaria o
// servidor rodando sozinho).
struct EFalhaMedida {
    QString Texto;
};

[[noreturn]] void Falha(const QString& texto)
{
    throw EFalhaMedida{texto};
}

// Pedido de parada (Ctrl-C, TERM, HUP): as esperas da medida o conferem e
// saem pelo mesmo caminho da falha.
volatile std::sig_atomic_t g_sinal = 0;

void AoSinal(int sinal)
{
    g_sinal = sinal;
}

void InstalaSinais()
{
    struct sigaction acao {};
    acao.sa_handler = AoSinal;
    sigemptyset(&acao.sa_mask);
    for (int sinal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sinal, &acao, nullptr);
}

void ConfereSinal()
{
    if (g_sinal) Falha(QStringLiteral("interrompida pelo sinal %1").arg(int(g_sinal)));
}

QString Env(const char* nome)
{
    return QString::fromUtf8(qgetenv(nome));
}

// O operador: mensagens na saída de erro, "não" a toda pergunta, sem CPF.
class TOperador final : public TApresentadorSemResposta {
public:
    int Mensagens = 0;
    void Mensagem(TTipoDialogo, const QString& legenda, const QString& titulo, const QString& texto) override
    {
        ++Mensagens;
        std::fprintf(stderr, "%s %s: %s\n", legenda.toUtf8().constData(), titulo.toUtf8().constData(),
                     texto.toUtf8().constData());
    }
};

// CPU deste processo até agora (usuário mais sistema, todas as threads), em ms.
double CpuDesteProcessoMs()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// CPU de outro processo até agora (usuário mais sistema, de /proc), em ms.
double CpuDoProcessoMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly)) Falha(QStringLiteral("a CPU do processo %1 não foi lida").arg(pid));
    const QByteArray linha = f.readAll();
    // Depois do nome (entre parênteses, pode ter espaços): o campo 3 em diante.
    const int fecha = linha.lastIndexOf(')');
    const QList<QByteArray> campos = linha.mid(fecha + 2).split(' ');
    // utime e stime são os campos 14 e 15 (11 e 12 contando do campo 3).
    if (fecha < 0 || campos.size() < 13) Falha(QStringLiteral("/proc/%1/stat sem os tempos").arg(pid));
    const double tiques = double(::sysconf(_SC_CLK_TCK));
    return (campos[11].toDouble() + campos[12].toDouble()) * 1000.0 / tiques;
}

int Inteiro(TQuorDB& db, const QString& sql)
{
    db.OpenSQL(sql);
    const int v = db.Query.Eof() ? 0 : db.Query.Fields(0).AsInteger();
    db.Query.Close();
    return v;
}

// Num filho: as conexões do programa vão ao servidor da medida.
void ConectaAoServidorDaMedida()
{
    TParametrosConexao p;
    p.Tipo = TTipoConexao::tcRedeLinux;
    p.Servidor = QStringLiteral("127.0.0.1");
    p.Porta = qEnvironmentVariableIntValue(VarPorta);
    p.LocalBanco = Env(VarBanco);
    p.Usuario = QStringLiteral("SYSDBA");
    p.Senha = Env(VarSenha);
    DefineParametrosConexao(p);
}

// Num filho: diz que está pronto e espera a largada, que a medida dá quando
// todos estão prontos.
void EsperaLargada()
{
    const QString largada = Env(VarLargada);
    {
        QFile pronta(largada + QStringLiteral(".pronta%1").arg(qEnvironmentVariableIntValue(VarEstacao)));
        if (!pronta.open(QIODevice::WriteOnly)) Falha(QStringLiteral("sem a pasta da largada"));
    }
    QElapsedTimer espera;
    espera.start();
    while (!QFile::exists(largada)) {
        if (espera.elapsed() > 300000) Falha(QStringLiteral("a largada não veio"));
        QThread::msleep(1);
    }
}

// Uma estação (processo filho): abre o seu caixa, espera a largada, fecha as
// suas vendas e imprime o tempo de cada uma e as pausas por linha presa.
int Estacao()
{
    TPastaTemporaria pasta;
    const int estacao = qEnvironmentVariableIntValue(VarEstacao);
    const int vendas = qEnvironmentVariableIntValue(VarVendas);
    ConectaAoServidorDaMedida();
    auto operador = std::make_shared<TOperador>();
    DefineApresentadorPadrao(nullptr);
    DefineApresentador(operador);
    {
        TArquivoIni ini(TConfig::CaminhoArquivo());
        ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"), Env(VarChaveCifra));
        ini.Salva();
    }
    IniciaQuor();
    IniciaConfig();
    Config->CarregaConfig();
    Config->SetTerminal(estacao);
    Config->SetUsuarioID(1);
    Config->SetNFCertificadoA1(Env(VarPFX));
    Config->SetNFSenhaCert(Env(VarSenhaPFX));
    Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30"));
    Config->SetNFLocalArquivos(pasta.Arquivo(QStringLiteral("XMLs")));
    // Sob outro programa (o valgrind, dezenas de vezes mais lento), o maior
    // prazo do envio no caixa: a venda contada passa pelo mesmo caminho.
    if (!qEnvironmentVariableIsEmpty("BALVEX_ESTACOES_ANTES")) Config->SetNFCePrazoBalcao(IConfigFiscal::PrazoBalcaoMaximo);
    const QString endereco = Env(VarSefaz);
    const QString ca = Env(VarCA);
    DefinePreparoComponente([endereco, ca](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(ca);
    });
    // O DANFCe vai para a pré-visualização (nenhuma) em vez da impressora.
    TDFeReportFortes::VisualizadorImpressao = [](const TRelatorioPreparado&) {};
    RegistraPonteNF();

    int idCaixa = 0;
    if (!NovoAberturaCaixaModel()->Abrir(estacao, Currency(100), idCaixa)) Falha(QStringLiteral("o caixa não abriu"));
    int tipoVenda = 0;
    {
        TQuorDB db;
        tipoVenda = Inteiro(db, QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA"));
    }
    auto vendedor = NovoVendedor();
    vendedor->SetID(1);
    std::vector<std::shared_ptr<IProduto>> produtos;
    for (int i = 0; i < Produtos; ++i) {
        std::shared_ptr<IProduto> produto;
        NovoProdutoModel()->find(PrimeiroProduto + i, produto);
        produtos.push_back(produto);
    }

    EsperaLargada();

    const quint64 pausasAntes = PausasPorConflito();
    const quint64 dormidosAntes = MsDormidosEmConflito();
    const quint64 transacoesAntes = TransacoesIniciadas();
    const quint64 comandosAntes = ComandosExecutados();
    const quint64 preparosAntes = ComandosPreparados();
    const quint64 anexosAntes = AnexosAbertos();
    const int portaServidor = qEnvironmentVariableIntValue(VarPorta);
    const quint64 idasAntes = IdasAoServidor(portaServidor);
    const double cpuAntes = CpuDesteProcessoMs();
    int autorizadas = 0;
    for (int v = 0; v < vendas; ++v) {
        for (int i = 0; i < ItensPorVenda; ++i) {
            auto item = NovoCaixaItem();
            item->SetProduto(produtos[size_t((v + i) % Produtos)]);
            item->SetVendedor(vendedor);
            item->SetDESCR(QStringLiteral("E%1 V%2 I%3").arg(estacao).arg(v).arg(i));
            item->SetVALOR(produtos[size_t((v + i) % Produtos)]->GetVENDA());
            item->SetQTD(Currency(1 + i));
            if (!NovoCaixaItemModel()->DefinirModo(1).DefinirItem(item).salvar())
                Falha(QStringLiteral("o item não entrou no carrinho"));
        }
        const Currency total = NovoCaixaItemModel()->TotalPDV(estacao);
        TNFDoFechamento nf;
        nf.Modelo = 65;
        nf.Controlador = NovoNFController();
        int idVenda = 0;
        bool emitida = false;
        const auto inicio = Relogio::now();
        const bool fechou = FechaVendaComNF(*NovoVendaController(), 1, tipoVenda,
                                            {{1, 0, total, Currency(), QString()}}, {}, nf, idVenda, emitida);
        const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
        if (!fechou) Falha(QStringLiteral("a venda não fechou na estação %1").arg(estacao));
        if (emitida) ++autorizadas;
        std::printf("estacao_venda %d %.3f\n", estacao, ms);
    }
    const double cpu = CpuDesteProcessoMs() - cpuAntes;
    std::printf("estacao_fim %d autorizadas %d pausas %llu dormidos %llu mensagens %d cpu %.3f transacoes %llu "
                "comandos %llu preparos %llu anexos %llu idas %llu\n",
                estacao, autorizadas, static_cast<unsigned long long>(PausasPorConflito() - pausasAntes),
                static_cast<unsigned long long>(MsDormidosEmConflito() - dormidosAntes), operador->Mensagens, cpu,
                static_cast<unsigned long long>(TransacoesIniciadas() - transacoesAntes),
                static_cast<unsigned long long>(ComandosExecutados() - comandosAntes),
                static_cast<unsigned long long>(ComandosPreparados() - preparosAntes),
                static_cast<unsigned long long>(AnexosAbertos() - anexosAntes),
                static_cast<unsigned long long>(IdasAoServidor(portaServidor) - idasAntes));
    std::fflush(stdout);
    TDFeReportFortes::VisualizadorImpressao = nullptr;
    DefinePreparoComponente(nullptr);
    DefinePonteNF(nullptr);
    Config.reset();
    Tools.reset();
    DefineApresentador(nullptr);
    DefineParametrosConexao(std::nullopt);
    LiberaConexoesBanco();
    return 0;
}

// O servidor sozinho (processo filho): faz `VarVendas` vezes, sem nada entre
// uma vez e outra, uma leitura de uma linha do CONFIG pela chave (uma ida ao
// servidor, como as leituras de uma venda) ou, com VarModo "gravacao", uma
// transação que grava a linha própria desta estação no CONFIG e confirma
// (começo, comando e confirmação, como as gravações de uma venda);
// imprime o tempo e as respostas do servidor que esperou.
int Perguntas()
{
    const int perguntas = qEnvironmentVariableIntValue(VarVendas);
    const bool gravacao = Env(VarModo) == QLatin1String("gravacao");
    const QString campo = QStringLiteral("MEDIDA_%1").arg(qEnvironmentVariableIntValue(VarEstacao));
    ConectaAoServidorDaMedida();
    IniciaQuor();
    int vez = 0;
    auto pergunta = [&] {
        if (gravacao) {
            TQuorDB db;
            TTransacao transacao(db);
            db.Query.SetSQL(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES (:CAMPO, :VALOR) MATCHING (CAMPO)"));
            db.Query.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
            db.Query.ParamByName(QStringLiteral("VALOR")).SetString(QString::number(++vez));
            db.Query.ExecSQL();
            transacao.Confirma();
            return;
        }
        TQuorDB db(SoLeitura);
        db.Query.SetSQL(QStringLiteral("SELECT VALOR FROM CONFIG WHERE CAMPO = :CAMPO"));
        db.Query.ParamByName(QStringLiteral("CAMPO")).SetString(QStringLiteral("NF_NUMERO_65"));
        db.Query.Open();
        if (db.Query.Eof()) Falha(QStringLiteral("a linha do CONFIG não foi lida"));
        db.Query.Close();
    };
    pergunta(); // a conexão e o comando preparado, fora da conta
    EsperaLargada();
    const int porta = qEnvironmentVariableIntValue(VarPorta);
    const quint64 idasAntes = IdasAoServidor(porta);
    const auto inicio = Relogio::now();
    for (int i = 0; i < perguntas; ++i) pergunta();
    const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
    std::printf("perguntas_fim %.3f %llu\n", ms, static_cast<unsigned long long>(IdasAoServidor(porta) - idasAntes));
    std::fflush(stdout);
    Tools.reset();
    DefineParametrosConexao(std::nullopt);
    LiberaConexoesBanco();
    return 0;
}

struct TRodada {
    double VendasPorSegundo = 0;
    double P95 = 0;
    double PausasPorVenda = 0;
    double DormidoPorVenda = 0;
    double CpuEstacoesPorVenda = 0;
    double CpuServidorPorVenda = 0;
    double PaginasPorVenda = 0;
    double TransacoesPorVenda = 0;
    double ComandosPorVenda = 0;
    double IdasPorVenda = 0; // idas das estações ao servidor (as respostas dele que elas esperaram)
    double PreparosPorVenda = 0; // comandos SQL preparados (no servidor) pelas estações
    double AnexosPorVenda = 0;   // conexões abertas pelas estações
    double NucleosOcupados = 0; // CPU das estações e do servidor / tempo da rodada
    double FimSobreComeco = 0;  // tempo de uma venda no fim da rodada / no começo
};

// A saída e a saída de erro da estação i numa rodada.
QString SaidaDaEstacao(const QString& pastaRodada, int i)
{
    return pastaRodada + QStringLiteral("/estacao%1.saida").arg(i);
}

QString ErrosDaEstacao(const QString& pastaRodada, int i)
{
    return pastaRodada + QStringLiteral("/estacao%1.erros").arg(i);
}

QString LeArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

double Percentil(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = size_t(std::ceil(p * double(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

// O ambiente de um filho: o banco da rodada no servidor da medida, quantas
// vezes ele faz o que faz (vendas, perguntas) e a largada que ele espera.
QProcessEnvironment AmbienteDoFilho(const TServidorFirebird& servidor, const TBancoTeste& banco, int vezes,
                                    const QString& largada)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(VarVendas), QString::number(vezes));
    env.insert(QString::fromLatin1(VarLargada), largada);
    env.insert(QString::fromLatin1(VarBanco), banco.Caminho());
    env.insert(QString::fromLatin1(VarPorta), QString::number(servidor.Porta()));
    env.insert(QString::fromLatin1(VarSenha), servidor.Senha());
    return env;
}

// Um filho deste programa num modo (--estacao, --perguntas), com a saída e a
// saída de erro em arquivos da pasta da largada, lidos no fim: um cano que
// ninguém lê enquanto a medida espera o primeiro filho enche (o aviso do
// DANFCe de cada venda vai para a saída de erro) e para os outros no meio.
std::unique_ptr<QProcess> IniciaFilho(const QString& modo, QProcessEnvironment env, const QString& pastaLargada, int i)
{
    auto p = std::make_unique<QProcess>();
    env.insert(QString::fromLatin1(VarEstacao), QString::number(i));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    FilhoSemBuscaDeVazamentos(env);
    p->setProcessEnvironment(env);
    p->setStandardOutputFile(SaidaDaEstacao(pastaLargada, i));
    p->setStandardErrorFile(ErrosDaEstacao(pastaLargada, i));
    // O filho não sobrevive à medida (morta por um sinal que não se trata,
    // como o KILL).
    const pid_t pai = ::getpid();
    p->setChildProcessModifier([pai] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != pai) ::_exit(1);
    });
    // BALVEX_ESTACOES_ANTES: um programa (e os seus argumentos) que roda a
    // estação, como o valgrind para contar as instruções de uma venda.
    QStringList comando;
    if (modo == QLatin1String("--estacao"))
        comando = QString::fromLocal8Bit(qgetenv("BALVEX_ESTACOES_ANTES")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    comando << QCoreApplication::applicationFilePath() << modo;
    const QString programa = comando.takeFirst();
    p->start(programa, comando);
    return p;
}

// Espera cada filho dizer que está pronto (o arquivo <largada>.pronta<i>).
void EsperaProntos(const std::vector<std::unique_ptr<QProcess>>& filhos, const QString& pastaLargada,
                   const QString& largada)
{
    QElapsedTimer espera;
    espera.start();
    for (int i = 1; i <= int(filhos.size()); ++i)
        while (!QFile::exists(largada + QStringLiteral(".pronta%1").arg(i))) {
            if (espera.elapsed() > 300000 || filhos[size_t(i - 1)]->state() == QProcess::NotRunning)
                Falha(QStringLiteral("a estação %1 não ficou pronta: %2")
                          .arg(i)
                          .arg(LeArquivo(ErrosDaEstacao(pastaLargada, i))));
            ConfereSinal();
            QThread::msleep(5);
        }
}

// Espera o filho i terminar; devolve a saída dele (e a de erro em `erros`).
QString EsperaFim(QProcess& p, const QString& pastaLargada, int i, QString& erros)
{
    QElapsedTimer rodando;
    rodando.start();
    while (!p.waitForFinished(200)) {
        ConfereSinal();
        if (rodando.elapsed() > 3600000 || p.state() == QProcess::NotRunning) break;
    }
    if (p.state() != QProcess::NotRunning) Falha(QStringLiteral("estação parada"));
    erros = LeArquivo(ErrosDaEstacao(pastaLargada, i));
    if (p.exitCode() != 0) Falha(QStringLiteral("estação saiu com %1: %2").arg(p.exitCode()).arg(erros));
    return LeArquivo(SaidaDaEstacao(pastaLargada, i));
}

// O servidor sozinho com n processos, cada um com a sua conexão perguntando
// sem parar: respostas por segundo de todos juntos e o tempo médio de uma
// resposta (o que cada ida custa a quem espera, sem o trabalho da venda).
struct TServidorSozinho {
    double RespostasPorSegundo = 0;
    double MicrossegundosPorResposta = 0;
    double RespostasPorPergunta = 0;
    double CpuServidorPorResposta = 0; // µs
    double NucleosServidor = 0;        // CPU do servidor / tempo
};

TServidorSozinho ServidorSozinho(TServidorFirebird& servidor, const TBancoTeste& banco, const TPastaTemporaria& pasta,
                                 bool gravacao, int processos, int perguntas)
{
    static int vez = 0;
    const QString pastaLargada = pasta.Arquivo(QStringLiteral("perguntas%1_%2").arg(processos).arg(++vez));
    QDir().mkpath(pastaLargada);
    const QString largada = pastaLargada + QStringLiteral("/largada");
    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int i = 1; i <= processos; ++i) {
        QProcessEnvironment env = AmbienteDoFilho(servidor, banco, perguntas, largada);
        env.insert(QString::fromLatin1(VarModo), gravacao ? QStringLiteral("gravacao") : QStringLiteral("leitura"));
        filhos.push_back(IniciaFilho(QStringLiteral("--perguntas"), env, pastaLargada, i));
    }
    EsperaProntos(filhos, pastaLargada, largada);
    const double cpuServidorAntes = CpuDoProcessoMs(servidor.Pid());
    QElapsedTimer relogio;
    relogio.start();
    {
        QFile f(largada);
        if (!f.open(QIODevice::WriteOnly)) Falha(QStringLiteral("a largada não foi criada"));
    }
    quint64 respostas = 0;
    double ms = 0;
    for (size_t k = 0; k < filhos.size(); ++k) {
        QString erros;
        const QStringList c = EsperaFim(*filhos[k], pastaLargada, int(k) + 1, erros).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (c.size() != 3 || c[0] != QLatin1String("perguntas_fim")) Falha(QStringLiteral("as perguntas não terminaram: ") + erros);
        ms += c[1].toDouble();
        respostas += c[2].toULongLong();
    }
    const double segundos = double(relogio.elapsed()) / 1000.0;
    const double cpuServidor = CpuDoProcessoMs(servidor.Pid()) - cpuServidorAntes;
    TServidorSozinho r;
    r.RespostasPorSegundo = segundos > 0 ? double(respostas) / segundos : 0;
    r.MicrossegundosPorResposta = respostas ? ms * 1000.0 / double(respostas) : 0;
    r.RespostasPorPergunta = double(respostas) / (double(processos) * perguntas);
    r.CpuServidorPorResposta = respostas ? cpuServidor * 1000.0 / double(respostas) : 0;
    r.NucleosServidor = segundos > 0 ? cpuServidor / 1000.0 / segundos : 0;
    return r;
}

// Uma rodada de n estações num banco novo do servidor.
TRodada Roda(TServidorFirebird& servidor, SefazFalsa::TAutorizadora& sefaz, const TPastaTemporaria& pasta,
             int estacoes, int vendas, TGravacao gravacao)
{
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    TBancoTeste banco(servidor, true, gravacao);
    // Em qualquer saída da rodada (também por uma falha) as conexões deste
    // processo fecham antes de o banco sair.
    struct TFechaConexoes {
        ~TFechaConexoes()
        {
            Config.reset();
            LiberaConexoesBanco();
        }
    } fechaConexoes;
    IniciaConfig();
    NFeDeTesteNasConfiguracoes(pasta.Arquivo(QStringLiteral("XMLs")));
    Config->SetNFAtiva65(true);
    EmpresaTesteNasConfiguracoes();
    banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') MATCHING (CAMPO)"));
    for (int p = 0; p < Produtos; ++p)
        banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, UCOM, "
                                     "QTRIB, VENDA, CUSTO, ESTOQUE, MINIMO, ATIVO, BALANCA) VALUES (%1, 1, 1, 1, '%1', "
                                     "'PRODUTO %1', '22021000', 'UN', 1, %2, 0, 1000000, 0, TRUE, FALSE)")
                          .arg(PrimeiroProduto + p)
                          .arg(QStringLiteral("%1.%2").arg(3 + p).arg(p * 17 % 100, 2, 10, QLatin1Char('0'))));
    const QString chaveCifra =
        TArquivoIni(TConfig::CaminhoArquivo()).LeTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"));
    Config.reset();
    LiberaConexoesBanco();

    static int rodada = 0;
    const QString pastaLargada = pasta.Arquivo(QStringLiteral("largada%1_%2").arg(estacoes).arg(++rodada));
    QDir().mkpath(pastaLargada);
    const QString largada = pastaLargada + QStringLiteral("/largada");
    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int i = 1; i <= estacoes; ++i) {
        QProcessEnvironment env = AmbienteDoFilho(servidor, banco, vendas, largada);
        env.insert(QString::fromLatin1(VarSefaz), sefaz.servidor.Endereco());
        env.insert(QString::fromLatin1(VarCA), TServidorHttpsFalso::ArquivoCAServidor());
        env.insert(QString::fromLatin1(VarPFX), certs.PFXEmpresa);
        env.insert(QString::fromLatin1(VarSenhaPFX), certs.Senha);
        env.insert(QString::fromLatin1(VarChaveCifra), chaveCifra);
        filhos.push_back(IniciaFilho(QStringLiteral("--estacao"), env, pastaLargada, i));
    }
    EsperaProntos(filhos, pastaLargada, largada);
    // As páginas gravadas no arquivo do banco (as do banco inteiro, de todas
    // as conexões), por um anexo só de consulta aberto durante a rodada.
    TAcessoBanco acessoMedida;
    acessoMedida.Banco = TextoConexao(banco.Parametros());
    acessoMedida.Usuario = banco.Parametros().Usuario;
    acessoMedida.Senha = banco.Parametros().Senha;
    acessoMedida.Embarcado = banco.Parametros().Tipo == TTipoConexao::tcEmbarcado;
    bool reaproveitado = false;
    Firebird::IAttachment* anexoMedida = PegaAnexo(acessoMedida, reaproveitado);
    struct TDevolveAnexo {
        TAcessoBanco& acesso;
        Firebird::IAttachment*& anexo;
        ~TDevolveAnexo()
        {
            if (anexo) DevolveAnexo(acesso, std::exchange(anexo, nullptr), true);
        }
    } devolveAnexo{acessoMedida, anexoMedida};
    const quint64 paginasAntes = PaginasGravadas(anexoMedida);
    const double cpuServidorAntes = CpuDoProcessoMs(servidor.Pid());
    QElapsedTimer relogio;
    relogio.start();
    {
        QFile f(largada);
        if (!f.open(QIODevice::WriteOnly)) Falha(QStringLiteral("a largada não foi criada"));
    }
    std::vector<double> tempos;
    // De cada estação, as vendas do segundo quarto (o primeiro tem o
    // aquecimento do processo) e as do último: com o banco crescendo na
    // rodada, uma venda que fica mais cara a cada venda guardada aparece na
    // razão das medianas.
    std::vector<double> comeco, fim;
    quint64 pausas = 0, dormidos = 0, transacoes = 0, comandos = 0, preparos = 0, anexos = 0, idas = 0;
    double cpuEstacoes = 0;
    int autorizadas = 0;
    QString mensagens; // o que as estações disseram (as caixas do operador)
    for (size_t k = 0; k < filhos.size(); ++k) {
        QString erros;
        const QString saida = EsperaFim(*filhos[k], pastaLargada, int(k) + 1, erros);
        mensagens += erros;
        std::vector<double> daEstacao;
        for (const QString& linha : saida.split(QLatin1Char('\n'))) {
            const QStringList c = linha.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (c.size() == 3 && c[0] == QLatin1String("estacao_venda")) daEstacao.push_back(c[2].toDouble());
            if (c.size() >= 22 && c[0] == QLatin1String("estacao_fim")) {
                idas += c[21].toULongLong();
                preparos += c[17].toULongLong();
                anexos += c[19].toULongLong();
                autorizadas += c[3].toInt();
                pausas += c[5].toULongLong();
                dormidos += c[7].toULongLong();
                cpuEstacoes += c[11].toDouble();
                transacoes += c[13].toULongLong();
                comandos += c[15].toULongLong();
            }
        }
        const size_t quarto = std::max<size_t>(1, daEstacao.size() / 4);
        if (daEstacao.size() >= 2 * quarto) {
            comeco.insert(comeco.end(), daEstacao.begin() + std::ptrdiff_t(quarto),
                          daEstacao.begin() + std::ptrdiff_t(2 * quarto));
            fim.insert(fim.end(), daEstacao.end() - std::ptrdiff_t(quarto), daEstacao.end());
        }
        tempos.insert(tempos.end(), daEstacao.begin(), daEstacao.end());
    }
    const double segundos = double(relogio.elapsed()) / 1000.0;
    const double cpuServidor = CpuDoProcessoMs(servidor.Pid()) - cpuServidorAntes;
    const quint64 paginas = PaginasGravadas(anexoMedida) - paginasAntes;
    DevolveAnexo(acessoMedida, std::exchange(anexoMedida, nullptr), true);

    // As contas do banco: toda venda com uma NFC-e autorizada, nenhum número
    // repetido e todo número da série usado uma vez ou inutilizado.
    const int total = estacoes * vendas;
    if (int(tempos.size()) != total || autorizadas != total)
        Falha(QStringLiteral("%1 estações: %2 vendas medidas e %3 autorizadas de %4\n%5")
                  .arg(estacoes)
                  .arg(tempos.size())
                  .arg(autorizadas)
                  .arg(total)
                  .arg(mensagens.left(4000)));
    if (banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS")) != total ||
        banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE MODELO = 65 AND SITUACAO = 2 AND ID_VENDA IS NOT NULL")) !=
            total)
        Falha(QStringLiteral("vendas ou NFC-e autorizadas faltando no banco"));
    if (banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM (SELECT SERIE, NNF FROM NF WHERE MODELO = 65 GROUP BY SERIE, "
                                     "NNF HAVING COUNT(*) > 1)")) != 0)
        Falha(QStringLiteral("número usado duas vezes"));
    const int64_t contador =
        banco.Inteiro(QStringLiteral("SELECT CAST(VALOR AS INTEGER) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'"));
    const int64_t usados = banco.Inteiro(
        QStringLiteral("SELECT COUNT(DISTINCT NNF) FROM NF WHERE MODELO = 65 AND NNF BETWEEN 1 AND %1").arg(contador - 1));
    if (usados != contador - 1)
        Falha(QStringLiteral("números da série sem uso nem inutilização: %1 de %2").arg(contador - 1 - usados).arg(contador - 1));
    if (banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")) != 0) Falha(QStringLiteral("carrinho sobrando"));
    Config.reset();
    LiberaConexoesBanco();

    TRodada r;
    r.VendasPorSegundo = segundos > 0 ? double(total) / segundos : 0;
    r.P95 = Percentil(tempos, 0.95);
    r.PausasPorVenda = double(pausas) / total;
    r.DormidoPorVenda = double(dormidos) / total;
    r.CpuEstacoesPorVenda = cpuEstacoes / total;
    r.CpuServidorPorVenda = cpuServidor / total;
    r.PaginasPorVenda = double(paginas) / total;
    r.TransacoesPorVenda = double(transacoes) / total;
    r.ComandosPorVenda = double(comandos) / total;
    r.IdasPorVenda = double(idas) / total;
    r.PreparosPorVenda = double(preparos) / total;
    r.AnexosPorVenda = double(anexos) / total;
    r.NucleosOcupados = segundos > 0 ? (cpuEstacoes + cpuServidor) / 1000.0 / segundos : 0;
    const double medianaComeco = comeco.empty() ? 0 : bench::Mediana(comeco);
    r.FimSobreComeco = medianaComeco > 0 ? bench::Mediana(fim) / medianaComeco : 0;
    return r;
}

// Quantas gravações forçadas de 8 KB (a página do banco, com O_DSYNC como o
// servidor grava com a gravação forçada) o disco da pasta faz por segundo,
// com `escritores` threads gravando ao mesmo tempo em pontos sorteados de um
// arquivo já todo escrito. A 1 e a n escritores, diz quanto o disco sozinho
// deixa as n estações crescerem: cada venda espera as suas páginas.
double GravacoesForcadasPorSegundo(const QString& pasta, int escritores)
{
    constexpr qint64 Pagina = 8192;
    const qint64 tamanho = (bench::MedidaMinima() ? 4 : 64) * 1024 * 1024;
    const auto duracao = std::chrono::milliseconds(bench::MedidaMinima() ? 50 : 2000);
    const QByteArray caminho = QDir(pasta).filePath(QStringLiteral("disco.dat")).toLocal8Bit();
    const int fd = ::open(caminho.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Falha(QStringLiteral("não foi possível criar o arquivo da medida do disco"));
    const std::string bloco(size_t(1024 * 1024), 'x');
    bool ok = true;
    for (qint64 feito = 0; ok && feito < tamanho; feito += qint64(bloco.size()))
        ok = ::pwrite(fd, bloco.data(), bloco.size(), feito) == ssize_t(bloco.size());
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    const int forcado = ok ? ::open(caminho.constData(), O_RDWR | O_DSYNC | O_CLOEXEC) : -1;
    if (forcado < 0) {
        ::unlink(caminho.constData());
        Falha(QStringLiteral("não foi possível preparar o arquivo da medida do disco"));
    }
    std::atomic<qint64> gravadas{0};
    std::atomic<bool> falhou{false};
    const auto fim = Relogio::now() + duracao;
    std::vector<std::thread> threads;
    for (int t = 0; t < escritores; ++t)
        threads.emplace_back([&, t] {
            const std::string pagina(size_t(Pagina), char('a' + t % 26));
            quint64 sorteio = 0x9E3779B97F4A7C15ull * quint64(t + 1);
            qint64 minhas = 0;
            while (Relogio::now() < fim) {
                sorteio ^= sorteio << 13;
                sorteio ^= sorteio >> 7;
                sorteio ^= sorteio << 17;
                const qint64 onde = qint64(sorteio % quint64(tamanho / Pagina)) * Pagina;
                if (::pwrite(forcado, pagina.data(), pagina.size(), onde) != Pagina) {
                    falhou = true;
                    break;
                }
                ++minhas;
            }
            gravadas += minhas;
        });
    for (std::thread& t : threads) t.join();
    ::close(forcado);
    ::unlink(caminho.constData());
    if (falhou) Falha(QStringLiteral("uma gravação da medida do disco falhou"));
    return double(gravadas.load()) / std::chrono::duration<double>(duracao).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    int vendas = bench::Tamanho(40, 2);
    int pares = bench::Tamanho(3, 1);
    int muitas = bench::Tamanho(8, 2);
    int semForcada = 1;
    std::vector<int> avulsas;
    if (!bench::MedidaMinima()) avulsas = {2, 4};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--estacao") {
            try {
                return Estacao();
            } catch (const EFalhaMedida& f) {
                std::fprintf(stderr, "stations: %s\n", f.Texto.toUtf8().constData());
                return 1;
            }
        }
        if (a == "--perguntas") {
            try {
                return Perguntas();
            } catch (const EFalhaMedida& f) {
                std::fprintf(stderr, "stations: %s\n", f.Texto.toUtf8().constData());
                return 1;
            }
        }
        if (a == "--vendas" && i + 1 < argc) vendas = std::atoi(argv[++i]);
        if (a == "--pares" && i + 1 < argc) pares = std::atoi(argv[++i]);
        if (a == "--muitas" && i + 1 < argc) muitas = std::atoi(argv[++i]);
        if (a == "--sem-forcada" && i + 1 < argc) semForcada = std::atoi(argv[++i]);
        if (a == "--estacoes" && i + 1 < argc) {
            avulsas.clear();
            for (const QString& n : QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                avulsas.push_back(n.toInt());
        }
    }
    if (vendas <= 0 || pares <= 0 || muitas <= 1 || semForcada < 0) {
        std::fprintf(stderr, "stations: --vendas e --pares pedem números positivos, --muitas um número maior que 1, "
                             "--sem-forcada zero ou mais\n");
        return 1;
    }
    for (int n : avulsas)
        if (n <= 0) {
            std::fprintf(stderr, "stations: --estacoes pede números positivos\n");
            return 1;
        }
    // Os pares alternados, depois as rodadas avulsas.
    std::vector<int> rodadas;
    for (int p = 0; p < pares; ++p) rodadas.insert(rodadas.end(), {1, muitas});
    rodadas.insert(rodadas.end(), avulsas.begin(), avulsas.end());
    InstalaSinais();
    DefineApresentadorPadrao(nullptr);
    DefineApresentador(nullptr);
    std::map<int, std::vector<TRodada>> medidas;
    std::vector<TRodada> sozinhas, juntas; // as rodadas dos pares, na ordem
    std::map<int, std::vector<TRodada>> semForca; // as do par sem gravação forçada
    std::vector<TRodada> sozinhasSemForca, juntasSemForca;
    std::map<int, double> gravacoesForcadas; // do disco sozinho, por escritores
    // O servidor só respondendo, por {gravação, processos}.
    std::map<std::pair<bool, int>, std::vector<TServidorSozinho>> sozinho;
    try {
        TPastaTemporaria pasta;
        for (int n : {1, muitas}) gravacoesForcadas[n] = GravacoesForcadasPorSegundo(pasta.Caminho(), n);
        const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
        if (!certs.Ok()) Falha(QStringLiteral("certificados de teste: ") + certs.Erro());
        TServidorFirebird servidor;
        QString erro;
        if (!servidor.Inicia(erro)) Falha(QStringLiteral("servidor Firebird: ") + erro);
        TServidorHttpsFalso::TOpcoes opcoes;
        opcoes.LimiteSegundos = 0;
        opcoes.RequisicoesGuardadas = 16;
        opcoes.Simultaneas = true;
        SefazFalsa::TAutorizadora sefaz(opcoes);
        if (!sefaz.servidor.Ok()) Falha(QStringLiteral("autorizadora falsa: ") + sefaz.servidor.Erro());
        sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
        IniciaQuor();
        {
            TBancoTeste banco(servidor, true, TGravacao::Forcada);
            banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') MATCHING (CAMPO)"));
            LiberaConexoesBanco();
            for (int p = 0; p < pares; ++p)
                for (const bool gravacao : {false, true})
                    for (int n : {1, muitas}) {
                        ConfereSinal();
                        sozinho[{gravacao, n}].push_back(ServidorSozinho(
                            servidor, banco, pasta, gravacao, n, bench::Tamanho(gravacao ? 1000 : 4000, 20)));
                    }
        }
        for (size_t i = 0; i < rodadas.size(); ++i) {
            ConfereSinal();
            const int n = rodadas[i];
            const TRodada r = Roda(servidor, sefaz, pasta, n, vendas, TGravacao::Forcada);
            medidas[n].push_back(r);
            if (i < size_t(2 * pares)) (i % 2 == 0 ? sozinhas : juntas).push_back(r);
        }
        for (int p = 0; p < semForcada; ++p)
            for (int n : {1, muitas}) {
                ConfereSinal();
                const TRodada r = Roda(servidor, sefaz, pasta, n, vendas, TGravacao::Assincrona);
                semForca[n].push_back(r);
                (n == 1 ? sozinhasSemForca : juntasSemForca).push_back(r);
            }
        Tools.reset();
        LiberaConexoesBanco();
        servidor.Para();
    } catch (const EFalhaMedida& f) {
        Tools.reset();
        Config.reset();
        LiberaConexoesBanco();
        std::fprintf(stderr, "stations: %s\n", f.Texto.toUtf8().constData());
        return 1;
    } catch (const std::exception& e) {
        Tools.reset();
        Config.reset();
        LiberaConexoesBanco();
        std::fprintf(stderr, "stations: %s\n", TextoErro(e).toUtf8().constData());
        return 1;
    }
    for (const auto& [n, rs] : medidas) {
        auto mediana = [&rs](double TRodada::*campo) {
            std::vector<double> v;
            for (const TRodada& r : rs) v.push_back(r.*campo);
            return bench::Mediana(v);
        };
        const double cpuEstacoes = mediana(&TRodada::CpuEstacoesPorVenda);
        const double cpuServidor = mediana(&TRodada::CpuServidorPorVenda);
        std::printf("stations_%d_sales_per_second %.2f sales/s\n", n, mediana(&TRodada::VendasPorSegundo));
        std::printf("stations_%d_p95 %.0f ms\n", n, mediana(&TRodada::P95));
        std::printf("stations_%d_retries_per_sale %.2f per_sale\n", n, mediana(&TRodada::PausasPorVenda));
        std::printf("stations_%d_sleep_per_sale %.1f ms\n", n, mediana(&TRodada::DormidoPorVenda));
        std::printf("stations_%d_station_cpu_per_sale %.1f ms\n", n, cpuEstacoes);
        std::printf("stations_%d_server_cpu_per_sale %.1f ms\n", n, cpuServidor);
        std::printf("stations_%d_program_cpu_per_sale %.1f ms\n", n, cpuEstacoes + cpuServidor);
        std::printf("stations_%d_page_writes_per_sale %.1f per_sale\n", n, mediana(&TRodada::PaginasPorVenda));
        std::printf("stations_%d_transactions_per_sale %.2f per_sale\n", n, mediana(&TRodada::TransacoesPorVenda));
        std::printf("stations_%d_statements_per_sale %.1f per_sale\n", n, mediana(&TRodada::ComandosPorVenda));
        std::printf("stations_%d_round_trips_per_sale %.1f per_sale\n", n, mediana(&TRodada::IdasPorVenda));
        std::printf("stations_%d_prepares_per_sale %.1f per_sale\n", n, mediana(&TRodada::PreparosPorVenda));
        std::printf("stations_%d_attachments_per_sale %.2f per_sale\n", n, mediana(&TRodada::AnexosPorVenda));
        std::printf("stations_%d_cores_busy %.2f cores\n", n, mediana(&TRodada::NucleosOcupados));
        std::printf("stations_%d_late_to_early %.2f x\n", n, mediana(&TRodada::FimSobreComeco));
    }
    std::vector<double> razoes;
    for (size_t k = 0; k < juntas.size(); ++k) {
        if (sozinhas[k].VendasPorSegundo <= 0) continue;
        razoes.push_back(juntas[k].VendasPorSegundo / sozinhas[k].VendasPorSegundo);
        std::printf("stations_%d_to_1_ratio_pair_%zu %.2f x\n", muitas, k + 1, razoes.back());
    }
    if (!razoes.empty()) std::printf("stations_%d_to_1_ratio %.2f x\n", muitas, bench::Mediana(razoes));
    for (const auto& [n, rs] : semForca) {
        auto mediana = [&rs](double TRodada::*campo) {
            std::vector<double> v;
            for (const TRodada& r : rs) v.push_back(r.*campo);
            return bench::Mediana(v);
        };
        std::printf("stations_unforced_%d_sales_per_second %.2f sales/s\n", n, mediana(&TRodada::VendasPorSegundo));
        std::printf("stations_unforced_%d_p95 %.0f ms\n", n, mediana(&TRodada::P95));
        std::printf("stations_unforced_%d_page_writes_per_sale %.1f per_sale\n", n, mediana(&TRodada::PaginasPorVenda));
        std::printf("stations_unforced_%d_cores_busy %.2f cores\n", n, mediana(&TRodada::NucleosOcupados));
    }
    std::vector<double> razoesSemForca;
    for (size_t k = 0; k < juntasSemForca.size(); ++k)
        if (sozinhasSemForca[k].VendasPorSegundo > 0)
            razoesSemForca.push_back(juntasSemForca[k].VendasPorSegundo / sozinhasSemForca[k].VendasPorSegundo);
    if (!razoesSemForca.empty())
        std::printf("stations_unforced_%d_to_1_ratio %.2f x\n", muitas, bench::Mediana(razoesSemForca));
    for (const auto& [chave, vezes] : sozinho) {
        const char* modo = chave.first ? "writes" : "reads";
        const int n = chave.second;
        auto mediana = [&vezes = vezes](double TServidorSozinho::*campo) {
            std::vector<double> v;
            for (const TServidorSozinho& s : vezes) v.push_back(s.*campo);
            return bench::Mediana(v);
        };
        std::printf("stations_server_alone_%s_%d_answers_per_second %.0f answers/s\n", modo, n,
                    mediana(&TServidorSozinho::RespostasPorSegundo));
        std::printf("stations_server_alone_%s_%d_answer_wait %.0f us\n", modo, n,
                    mediana(&TServidorSozinho::MicrossegundosPorResposta));
        std::printf("stations_server_alone_%s_%d_answers_per_question %.2f per_question\n", modo, n,
                    mediana(&TServidorSozinho::RespostasPorPergunta));
        std::printf("stations_server_alone_%s_%d_server_cpu_per_answer %.0f us\n", modo, n,
                    mediana(&TServidorSozinho::CpuServidorPorResposta));
        std::printf("stations_server_alone_%s_%d_server_cores_busy %.2f cores\n", modo, n,
                    mediana(&TServidorSozinho::NucleosServidor));
        if (n != muitas || !sozinho.count({chave.first, 1})) continue;
        const std::vector<TServidorSozinho>& um = sozinho[{chave.first, 1}];
        std::vector<double> razoesSozinho;
        for (size_t k = 0; k < um.size() && k < vezes.size(); ++k)
            if (um[k].RespostasPorSegundo > 0) razoesSozinho.push_back(vezes[k].RespostasPorSegundo / um[k].RespostasPorSegundo);
        if (!razoesSozinho.empty())
            std::printf("stations_server_alone_%s_%d_to_1_ratio %.2f x\n", modo, muitas, bench::Mediana(razoesSozinho));
    }
    std::printf("stations_machine_cores %ld cores\n", ::sysconf(_SC_NPROCESSORS_ONLN));
    for (const auto& [n, porSegundo] : gravacoesForcadas)
        std::printf("stations_machine_sync_writes_%d %.0f writes/s\n", n, porSegundo);
    double carga[1] = {0};
    if (::getloadavg(carga, 1) == 1) std::printf("stations_machine_load %.2f load\n", carga[0]);
    return 0;
}
