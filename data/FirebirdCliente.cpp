#include "data/FirebirdCliente.h"

#include <QUuid>

#include "data/FirebirdStatus.h"
#include "platform/ArquivoPrivado.h"
#include "platform/PastaPrograma.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Firebird;

namespace {

std::once_flag g_ambiente;
QString g_pastaTravas;
// Arquivos que um processo morto no meio deixou na pasta de travas e que
// esta partida apagou (vazio: nada havia).
QStringList g_sobrasTravas;
// A pasta de travas é a da instalação (não uma dada de fora em FIREBIRD_LOCK).
bool g_pastaTravasPropria = false;
// A marca de uso da pasta de travas: fica aberta, com trava compartilhada,
// enquanto o processo vive (o sistema a solta quando ele morre, de qualquer
// jeito que morra).
int g_marcaTravas = -1;

const char* const NomeMarcaTravas = "balvex-em-uso";

// O que o Firebird deixa na pasta mesmo numa saída normal (arquivos vazios
// de coordenação); o resto (tabela de travas, monitoramento, rastreio) só
// fica lá enquanto um processo usa o banco, ou depois de um que morreu.
bool SobraDeSaidaNormal(const QString& nome)
{
    return nome == QLatin1String("fb_init") || nome == QLatin1String("fb_rename_guard");
}

// Ocupa a pasta de travas: a trava compartilhada na marca diz "há um
// processo vivo usando a pasta". Quem consegue a trava exclusiva sabe que
// ninguém vivo a usa: o que houver nela é de um processo que morreu no meio
// (kill -9, queda de energia) e, com `limpa`, sai antes de a biblioteca do
// Firebird a ler.
void OcupaPastaTravas(const QString& pasta, bool limpa)
{
    const QByteArray marca = QFile::encodeName(pasta + QLatin1Char('/') + QLatin1String(NomeMarcaTravas));
    const int fd = ::open(marca.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (limpa && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        QDir d(pasta);
        const QFileInfoList itens =
            d.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& fi : itens) {
            if (fi.fileName() == QLatin1String(NomeMarcaTravas)) continue;
            const bool apagou = fi.isDir() && !fi.isSymLink() ? QDir(fi.absoluteFilePath()).removeRecursively()
                                                             : QFile::remove(fi.absoluteFilePath());
            if (apagou && !SobraDeSaidaNormal(fi.fileName())) g_sobrasTravas << fi.fileName();
        }
    }
    // A troca da exclusiva pela compartilhada (ou a espera de quem limpa
    // agora a pasta terminar).
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    g_marcaTravas = fd;
}

// Pasta própria deste usuário na pasta temporária: o último recurso, quando
// a pasta do programa não aceita a pasta de travas.
QString PastaTravasDoUsuario()
{
    const QString propria = QDir::tempPath() + QStringLiteral("/balvex-firebird-") + QString::number(::getuid());
    QDir().mkpath(propria);
    QFile::setPermissions(propria, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return propria;
}

// O servidor embarcado guarda suas travas (a tabela de travas, a memória
// compartilhada dos bancos abertos) numa pasta; a padrão (/tmp/firebird) é
// de todos os programas do computador, e um processo morto no meio de uma
// conexão pode prender ali todos eles. O programa usa uma pasta dentro da
// sua própria pasta: um processo dele que morra só atinge esta instalação, e
// a partida seguinte limpa o que ele deixou. FIREBIRD_LOCK já definido (os
// testes, o administrador) é respeitado.
void PreparaAmbiente()
{
    const char* atual = std::getenv("FIREBIRD_LOCK");
    if (atual && *atual) {
        g_pastaTravas = QString::fromLocal8Bit(atual);
    } else {
        const QString propria = PastaPrograma() + QStringLiteral("/firebird-travas");
        QDir().mkpath(propria);
        const QFileInfo fi(propria);
        if (fi.isDir() && fi.isWritable()) {
            g_pastaTravas = propria;
            g_pastaTravasPropria = true;
        } else {
            g_pastaTravas = PastaTravasDoUsuario();
            RegistraErrosLog(QStringLiteral("Firebird"),
                             QStringLiteral("a pasta de travas do Firebird não pôde ser criada em ") + propria +
                                 QStringLiteral(" (a pasta do programa não aceita gravação); usada ") + g_pastaTravas);
        }
        ::setenv("FIREBIRD_LOCK", QFile::encodeName(g_pastaTravas).constData(), 1);
    }
    QDir().mkpath(g_pastaTravas);
    // Só a pasta da instalação é limpa: uma dada de fora (a dos testes, a de
    // um administrador) pode ser usada por outros programas, e a limpeza
    // dela é de quem a deu.
    OcupaPastaTravas(g_pastaTravas, g_pastaTravasPropria);
    if (!g_sobrasTravas.isEmpty())
        RegistraErrosLog(QStringLiteral("Firebird"),
                         QStringLiteral("a pasta de travas do Firebird ") + g_pastaTravas +
                             QStringLiteral(" tinha sobras de um processo do programa encerrado no meio (queda de "
                                            "energia ou processo derrubado), sem nenhum processo vivo usando-a; "
                                            "foram apagadas: ") +
                             g_sobrasTravas.join(QStringLiteral(", ")));
    const char* tmp = std::getenv("FIREBIRD_TMP");
    if (!(tmp && *tmp) && ::access("/tmp", W_OK | X_OK) != 0) {
        ::setenv("FIREBIRD_TMP", QDir::tempPath().toLocal8Bit().constData(), 1);
    }
}

// A biblioteca do Firebird põe os tratadores de SIGINT e SIGTERM dela na
// primeira conexão do processo; o dela derruba as conexões numa outra thread,
// no meio do que a conexão estiver fazendo (a criação do banco, por exemplo).
// O programa que já tinha os seus tratadores fica com eles desde o fim da
// chamada; o que não tinha (SIG_DFL) fica com os da biblioteca, como sempre.
class TMantemTratadoresSinal {
public:
    TMantemTratadoresSinal()
    {
        for (size_t i = 0; i < Quantos; ++i) m_lidos[i] = ::sigaction(Sinais[i], nullptr, &m_antes[i]) == 0;
    }
    ~TMantemTratadoresSinal()
    {
        for (size_t i = 0; i < Quantos; ++i) {
            if (!m_lidos[i] || !Proprio(m_antes[i])) continue;
            struct sigaction agora {};
            if (::sigaction(Sinais[i], nullptr, &agora) != 0) continue;
            if (Mesmo(agora, m_antes[i])) continue;
            ::sigaction(Sinais[i], &m_antes[i], nullptr);
        }
    }
    TMantemTratadoresSinal(const TMantemTratadoresSinal&) = delete;
    TMantemTratadoresSinal& operator=(const TMantemTratadoresSinal&) = delete;

private:
    static constexpr size_t Quantos = 2;
    static constexpr int Sinais[Quantos] = {SIGINT, SIGTERM};
    static bool Proprio(const struct sigaction& a)
    {
        if (a.sa_flags & SA_SIGINFO) return a.sa_sigaction != nullptr;
        return a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN;
    }
    static bool Mesmo(const struct sigaction& a, const struct sigaction& b)
    {
        if ((a.sa_flags & SA_SIGINFO) != (b.sa_flags & SA_SIGINFO)) return false;
        return (a.sa_flags & SA_SIGINFO) ? a.sa_sigaction == b.sa_sigaction : a.sa_handler == b.sa_handler;
    }
    struct sigaction m_antes[Quantos] {};
    bool m_lidos[Quantos] {};
};

// Erro lançado pelo próprio programa (sem status do Firebird).
[[noreturn]] void LancaErroInterno(const QString& texto)
{
    throw EBanco(texto, {});
}

using TStatus = TStatusFirebird;

// Monta o bloco de parâmetros de anexação/criação.
QByteArray MontaDPB(const TAcessoBanco& acesso, bool criacao, int tamanhoPagina)
{
    TStatus st;
    IXpbBuilder* dpb = UtilFirebird()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.Verifica();
    if (!acesso.Usuario.isEmpty()) dpb->insertString(&st, isc_dpb_user_name, acesso.Usuario.toUtf8().constData());
    if (!acesso.Senha.isEmpty()) dpb->insertString(&st, isc_dpb_password, acesso.Senha.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    if (criacao) {
        dpb->insertInt(&st, isc_dpb_page_size, tamanhoPagina);
        dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
    }
    if (acesso.Embarcado) {
        // O caminho sem servidor vai sempre para o motor dentro do processo.
        dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
    }
    if (st.Erro()) {
        dpb->dispose();
        st.Verifica();
    }
    QByteArray bloco(reinterpret_cast<const char*>(dpb->getBuffer(&st)), int(dpb->getBufferLength(&st)));
    dpb->dispose();
    st.Verifica();
    return bloco;
}

// Reservatório de anexos ociosos, por banco/usuário.
struct TAnexoOcioso {
    IAttachment* Anexo;
    std::chrono::steady_clock::time_point Desde;
};

constexpr size_t MaximoOciososPorBanco = 4;
// Espera máxima do fim da biblioteca pelas conexões que ainda trabalham.
constexpr unsigned PrazoEncerramentoMs = 10000;
constexpr auto MaximoOciosidade = std::chrono::seconds(60);

std::mutex g_travaPool;
std::map<QString, std::deque<TAnexoOcioso>>* g_pool = nullptr;
std::atomic<bool> g_encerrando{false};
// A biblioteca já foi chamada neste processo; o fim dela já começou.
std::atomic<bool> g_bibliotecaUsada{false};
std::atomic<bool> g_clienteEncerrado{false};
std::atomic<int> g_anexosEmUso{0};

// Comandos preparados guardados por anexo. Preparar o mesmo texto SQL de
// novo para cada objeto TQuorDB custa caro; o comando preparado fica com o
// anexo (que volta ao reservatório) e serve ao próximo objeto que pegar o
// mesmo anexo. Cada comando serve a uma consulta por vez. Um comando
// preparado prende a estrutura das tabelas que usa: os guardados saem quando
// o anexo fecha e antes de qualquer comando de estrutura do processo.
struct TComandoGuardado {
    QByteArray Texto;
    IStatement* Comando = nullptr;
    bool EmUso = false;
    std::chrono::steady_clock::time_point Preparado;
    std::shared_ptr<const void> Dados; // de quem executa (DadosDoComando)
};
using TComandosDoAnexo = std::list<TComandoGuardado>; // o mais recente na frente

constexpr size_t MaximoComandosPorAnexo = 96;
// Outra estação que muda uma tabela não invalida os comandos já preparados
// aqui (o Firebird segue com a estrutura de quando foram preparados): um
// SELECT * guardado não veria a coluna nova. Passado este tempo da
// preparação, o comando é preparado de novo.
constexpr auto MaximaIdadeComando = std::chrono::minutes(5);

std::mutex g_travaComandos;
std::unordered_map<IAttachment*, TComandosDoAnexo>* g_comandos = nullptr;
quint64 g_geracaoComandos = 0; // muda a cada liberação geral
std::atomic<quint64> g_preparos{0};
std::atomic<quint64> g_execucoes{0};
std::atomic<quint64> g_monitoramento{0};
std::atomic<quint64> g_anexosAbertos{0};
std::atomic<quint64> g_anexosRespondidos{0};
std::atomic<quint64> g_transacoes{0};
std::atomic<quint64> g_confirmadas{0};

// A transação de leitura guardada de cada anexo (TransacaoDeLeitura), com a
// geração dos comandos de quando começou (sob g_travaComandos). Só quem tem o
// anexo a usa; a trava é do mapa.
struct TLeituraDoAnexo {
    ITransaction* Transacao = nullptr;
    quint64 Geracao = 0;
};
std::unordered_map<IAttachment*, TLeituraDoAnexo>* g_leituras = nullptr;

// Encerra uma transação de leitura (só leitura: nada a gravar); sem
// resposta do servidor, só solta a referência.
void EncerraLeitura(ITransaction* tx)
{
    if (!tx) return;
    TStatus st;
    tx->commit(&st);
    if (st.Erro()) tx->release();
}

// Tira do mapa a transação de leitura do anexo (nula quando não há).
ITransaction* TiraLeituraDoAnexo(IAttachment* anexo)
{
    std::lock_guard<std::mutex> trava(g_travaComandos);
    if (!g_leituras) return nullptr;
    auto it = g_leituras->find(anexo);
    if (it == g_leituras->end()) return nullptr;
    ITransaction* tx = it->second.Transacao;
    g_leituras->erase(it);
    return tx;
}

void LiberaComando(IStatement* comando)
{
    TStatus st;
    comando->free(&st);
    if (st.Erro()) comando->release();
}

// Solta os comandos guardados do anexo, antes de ele fechar. Os em uso só
// saem do guardado (quem os usa os libera ao devolver).
void LiberaComandosDoAnexo(IAttachment* anexo)
{
    std::vector<IStatement*> liberar;
    {
        std::lock_guard<std::mutex> trava(g_travaComandos);
        if (!g_comandos) return;
        auto it = g_comandos->find(anexo);
        if (it == g_comandos->end()) return;
        for (const auto& c : it->second) {
            if (!c.EmUso) liberar.push_back(c.Comando);
        }
        g_comandos->erase(it);
    }
    for (IStatement* c : liberar) LiberaComando(c);
}

void FechaSemErro(IAttachment* anexo)
{
    if (!anexo) return;
    LiberaComandosDoAnexo(anexo);
    // O anexo não fecha com uma transação aberta nele.
    EncerraLeitura(TiraLeituraDoAnexo(anexo));
    TStatus st;
    anexo->detach(&st);
    if (st.Erro()) {
        // Anexo já perdido (rede caída): só solta a referência.
        anexo->release();
    }
}

void EncerraPool()
{
    LiberaConexoesOciosas();
    std::lock_guard<std::mutex> trava(g_travaPool);
    g_encerrando = true;
}

QString MensagemClienteEncerrado()
{
    return QStringLiteral("O programa está encerrando: o banco de dados não pode mais ser aberto.");
}

// Tira do reservatório os anexos ociosos há muito tempo (chamado com a trava).
void ColheVencidos(std::vector<IAttachment*>& fechar)
{
    if (!g_pool) return;
    const auto agora = std::chrono::steady_clock::now();
    for (auto it = g_pool->begin(); it != g_pool->end();) {
        auto& fila = it->second;
        while (!fila.empty() && agora - fila.front().Desde > MaximoOciosidade) {
            fechar.push_back(fila.front().Anexo);
            fila.pop_front();
        }
        it = fila.empty() ? g_pool->erase(it) : std::next(it);
    }
}

} // namespace

void PreparaAmbienteFirebird()
{
    std::call_once(g_ambiente, PreparaAmbiente);
}

IMaster* MasterFirebird()
{
    std::call_once(g_ambiente, PreparaAmbiente);
    g_bibliotecaUsada = true;
    return fb_get_master_interface();
}

IUtil* UtilFirebird()
{
    return MasterFirebird()->getUtilInterface();
}

QString PastaTravasFirebird()
{
    PreparaAmbienteFirebird();
    return g_pastaTravas;
}

QString TextoErroFirebird(IStatus* status, QList<qint64>* codigos)
{
    QList<qint64> lista;
    const intptr_t* v = status->getErrors();
    while (v && *v != isc_arg_end) {
        const intptr_t tipo = v[0];
        if (tipo == isc_arg_gds) {
            if (v[1] != 0) lista.append(qint64(v[1]));
            v += 2;
        } else if (tipo == isc_arg_cstring) {
            v += 3;
        } else {
            v += 2;
        }
    }
    char buffer[4096];
    const unsigned tamanho = UtilFirebird()->formatStatus(buffer, sizeof(buffer) - 1, status);
    buffer[qMin<unsigned>(tamanho, sizeof(buffer) - 1)] = 0;
    QStringList linhas;
    for (QString linha : QString::fromUtf8(buffer).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        linha = linha.trimmed();
        if (linha.startsWith(QLatin1Char('-'))) linha.remove(0, 1);
        if (!linha.isEmpty()) linhas.append(linha);
    }
    QStringList textosCodigos;
    for (qint64 c : lista) textosCodigos.append(QString::number(c));
    if (codigos) *codigos = lista;
    QString texto = linhas.join(QStringLiteral("; "));
    if (!textosCodigos.isEmpty()) texto = QStringLiteral("(GDS ") + textosCodigos.join(QStringLiteral(", ")) + QStringLiteral(") ") + texto;
    return texto;
}

void LancaErroFirebird(IStatus* status)
{
    QList<qint64> codigos;
    const QString texto = TextoErroFirebird(status, &codigos);
    throw EBanco(texto, codigos);
}

bool BancoEmUsoPorOutroPrograma(const QString& texto, const QList<qint64>& codigos)
{
    // O motor embarcado trava o arquivo para o processo que o abriu: o
    // segundo processo recebe um erro de E/S na operação "lock" ("Database
    // already opened with engine instance, incompatible with current").
    if (texto.contains(QLatin1String("already opened with engine instance"), Qt::CaseInsensitive)) return true;
    return codigos.contains(CodigoFirebird::BancoNaoEncontrado) &&
           texto.contains(QLatin1String("\"lock\" operation"), Qt::CaseInsensitive);
}

QString MensagemBancoEmUso(const QString& banco)
{
    return QStringLiteral(
               "O banco de dados \"%1\" está aberto em outro programa (outra estação ou outra cópia do Balvex). "
               "Com o tipo de conexão \"Local embarcado\", só um programa por vez pode abrir o banco.\r\n\r\n"
               "Para usar várias estações, o banco precisa ficar num servidor Firebird: na máquina que guarda o banco, "
               "instale o servidor Firebird e escolha \"Local instalado\"; nas outras estações, escolha \"Rede Windows "
               "local\" ou \"Rede Linux online (servidor)\" com o IP / nome do servidor. Isso fica em Configurações > "
               "Dados > Banco de Dados > Tipo de conexão (ou no Config.ini da estação, chaves \"Tipo Conexao\" e \"IP "
               "Servidor Banco\").\r\n\r\n"
               "Se só esta máquina usa o banco, feche o outro programa que o tem aberto e abra o Balvex de novo.")
        .arg(QDir::toNativeSeparators(banco));
}

QString TAcessoBanco::Chave() const
{
    return Banco + QChar(0) + Usuario + QChar(0) + Senha + QChar(0) + (Embarcado ? QLatin1Char('E') : QLatin1Char('S'));
}

IAttachment* PegaAnexo(const TAcessoBanco& acesso, bool& reaproveitado)
{
    reaproveitado = false;
    std::vector<IAttachment*> vencidos;
    IAttachment* anexo = nullptr;
    {
        std::lock_guard<std::mutex> trava(g_travaPool);
        ColheVencidos(vencidos);
        if (g_pool) {
            auto it = g_pool->find(acesso.Chave());
            if (it != g_pool->end() && !it->second.empty()) {
                anexo = it->second.back().Anexo; // o mais recente: ainda quente
                it->second.pop_back();
                if (it->second.empty()) g_pool->erase(it);
            }
        }
    }
    for (IAttachment* a : vencidos) FechaSemErro(a);
    if (anexo) {
        reaproveitado = true;
        ++g_anexosEmUso;
        return anexo;
    }

    if (acesso.Banco.trimmed().isEmpty()) LancaErroInterno(QStringLiteral("O caminho do banco de dados não foi informado."));
    if (g_clienteEncerrado) LancaErroInterno(MensagemClienteEncerrado());
    const QByteArray dpb = MontaDPB(acesso, false, 0);
    TStatus st;
    const TMantemTratadoresSinal tratadores;
    IProvider* prov = MasterFirebird()->getDispatcher();
    anexo = prov->attachDatabase(&st, acesso.Banco.toUtf8().constData(), unsigned(dpb.size()),
                                 reinterpret_cast<const unsigned char*>(dpb.constData()));
    prov->release();
    ++g_anexosRespondidos;
    if (st.Erro()) {
        QList<qint64> codigos;
        const QString texto = TextoErroFirebird(&st, &codigos);
        if (acesso.Embarcado && BancoEmUsoPorOutroPrograma(texto, codigos))
            throw EBancoEmUso(MensagemBancoEmUso(acesso.Banco), codigos);
        throw EBanco(texto, codigos);
    }
    ++g_anexosAbertos;
    ++g_anexosEmUso;
    return anexo;
}

void DevolveAnexo(const TAcessoBanco& acesso, IAttachment* anexo, bool saudavel)
{
    if (!anexo) return;
    --g_anexosEmUso;
    std::vector<IAttachment*> fechar;
    {
        std::lock_guard<std::mutex> trava(g_travaPool);
        if (saudavel && !g_encerrando) {
            static std::once_flag registro;
            std::call_once(registro, [] { std::atexit(EncerraPool); });
            if (!g_pool) g_pool = new std::map<QString, std::deque<TAnexoOcioso>>();
            auto& fila = (*g_pool)[acesso.Chave()];
            fila.push_back({anexo, std::chrono::steady_clock::now()});
            while (fila.size() > MaximoOciososPorBanco) {
                fechar.push_back(fila.front().Anexo);
                fila.pop_front();
            }
            anexo = nullptr;
        }
        ColheVencidos(fechar);
    }
    if (anexo) fechar.push_back(anexo);
    for (IAttachment* a : fechar) FechaSemErro(a);
}

namespace {
std::mutex g_travaVida;
IAttachment* g_anexoVida = nullptr;
QString g_chaveVida;
QString g_marcaVida;
// Os textos gravados no anexo de vida aberto (valem enquanto ele vive).
QList<QPair<QString, QString>> g_textosVida;

IAttachment* TiraAnexoDeVida()
{
    std::lock_guard<std::mutex> trava(g_travaVida);
    IAttachment* a = g_anexoVida;
    g_anexoVida = nullptr;
    g_chaveVida.clear();
    g_marcaVida.clear();
    g_textosVida.clear();
    return a;
}

QString Literal(const QString& texto)
{
    return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Um anexo novo, só do de vida: nunca um ocioso que outro objeto usou.
IAttachment* AnexoNovo(const TAcessoBanco& acesso)
{
    std::vector<IAttachment*> ociosos;
    IAttachment* novo = nullptr;
    try {
        for (;;) {
            bool reaproveitado = false;
            IAttachment* a = PegaAnexo(acesso, reaproveitado);
            if (!reaproveitado) {
                novo = a;
                break;
            }
            ociosos.push_back(a);
        }
    } catch (...) {
        for (IAttachment* a : ociosos) DevolveAnexo(acesso, a, true);
        throw;
    }
    for (IAttachment* a : ociosos) DevolveAnexo(acesso, a, true);
    // Fora da conta dos anexos em uso por objetos.
    --g_anexosEmUso;
    return novo;
}
} // namespace

QString MarcaDoAnexoDeVida(const TAcessoBanco& acesso,
                           const std::function<QList<QPair<QString, QString>>(const QString& marca)>& textos,
                           QString* erro)
{
    std::lock_guard<std::mutex> trava(g_travaVida);
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            if (g_anexoVida && g_chaveVida != acesso.Chave()) {
                FechaSemErro(g_anexoVida);
                g_anexoVida = nullptr;
            }
            if (!g_anexoVida) {
                g_anexoVida = AnexoNovo(acesso);
                g_chaveVida = acesso.Chave();
                g_marcaVida = QUuid::createUuid().toString(QUuid::Id128);
                g_textosVida.clear();
            }
            const QList<QPair<QString, QString>> pedidos = textos(g_marcaVida);
            if (pedidos == g_textosVida) {
                // Os mesmos textos já estão no anexo: basta saber que ele
                // vive (uma ida ao servidor, sem comando nem transação).
                TStatus st;
                g_anexoVida->ping(&st);
                st.Verifica();
                return g_marcaVida;
            }
            g_textosVida.clear();
            QString sql = QStringLiteral("EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN ");
            for (const auto& [nome, valor] : pedidos)
                sql += QStringLiteral("X = RDB$SET_CONTEXT('USER_SESSION', %1, %2); ").arg(Literal(nome), Literal(valor));
            sql += QStringLiteral("END");
            const QByteArray texto = sql.toUtf8();
            TStatus st;
            ITransaction* tx = g_anexoVida->startTransaction(&st, 0, nullptr);
            st.Verifica();
            g_anexoVida->execute(&st, tx, 0, texto.constData(), 3, nullptr, nullptr, nullptr, nullptr);
            if (st.Erro()) {
                TStatus desfaz;
                tx->rollback(&desfaz);
                if (desfaz.Erro()) tx->release();
                st.Verifica();
            }
            tx->commit(&st);
            if (st.Erro()) tx->release();
            st.Verifica();
            g_textosVida = pedidos;
            return g_marcaVida;
        } catch (const std::exception& e) {
            // Perdido (o servidor reiniciado, a rede): a segunda volta abre outro.
            FechaSemErro(g_anexoVida);
            g_anexoVida = nullptr;
            g_chaveVida.clear();
            g_marcaVida.clear();
            g_textosVida.clear();
            if (erro) *erro = QString::fromUtf8(e.what());
        }
    }
    return QString();
}

void FechaAnexo(IAttachment* anexo)
{
    if (anexo) --g_anexosEmUso;
    FechaSemErro(anexo);
}

int AnexosEmUso()
{
    return g_anexosEmUso;
}

void EncerraClienteFirebird()
{
    if (g_clienteEncerrado.exchange(true)) return;
    EncerraPool();
    // Sem nenhuma chamada antes, a biblioteca nem foi iniciada: nada a encerrar.
    if (!g_bibliotecaUsada) return;
    // O fim do motor embarcado (e das conexões com o servidor) agora, com os
    // tratadores de sinal do programa no lugar: nada mais dele roda depois.
    const TMantemTratadoresSinal tratadores;
    fb_shutdown(PrazoEncerramentoMs, fb_shutrsn_app_stopped);
}

void LiberaConexoesOciosas()
{
    std::vector<IAttachment*> fechar;
    {
        std::lock_guard<std::mutex> trava(g_travaPool);
        if (g_pool) {
            for (auto& [chave, fila] : *g_pool) {
                for (const auto& o : fila) fechar.push_back(o.Anexo);
            }
            g_pool->clear();
        }
    }
    for (IAttachment* a : fechar) FechaSemErro(a);
    FechaSemErro(TiraAnexoDeVida());
    // Os anexos em uso ficam abertos, mas sem comandos guardados.
    LiberaComandosGuardados();
}

int ConexoesOciosas()
{
    std::lock_guard<std::mutex> trava(g_travaPool);
    int n = 0;
    if (g_pool) {
        for (const auto& [chave, fila] : *g_pool) n += int(fila.size());
    }
    return n;
}

IStatement* PreparaComando(IAttachment* anexo, ITransaction* transacao, const QByteArray& texto, bool* reaproveitado)
{
    if (reaproveitado) *reaproveitado = false;
    quint64 geracao = 0;
    std::vector<IStatement*> vencidos;
    IStatement* guardado = nullptr;
    const auto agora = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> trava(g_travaComandos);
        if (g_comandos) {
            auto it = g_comandos->find(anexo);
            if (it != g_comandos->end()) {
                auto& lista = it->second;
                for (auto c = lista.begin(); c != lista.end();) {
                    if (c->EmUso || c->Texto != texto) {
                        ++c;
                        continue;
                    }
                    if (agora - c->Preparado > MaximaIdadeComando) {
                        vencidos.push_back(c->Comando);
                        c = lista.erase(c);
                        continue;
                    }
                    c->EmUso = true;
                    lista.splice(lista.begin(), lista, c); // o mais recente na frente
                    guardado = c->Comando;
                    break;
                }
            }
        }
        geracao = g_geracaoComandos;
    }
    for (IStatement* c : vencidos) LiberaComando(c);
    if (guardado) {
        if (reaproveitado) *reaproveitado = true;
        return guardado;
    }

    TStatus st;
    IStatement* cmd = anexo->prepare(&st, transacao, unsigned(texto.size()), texto.constData(), 3,
                                     IStatement::PREPARE_PREFETCH_METADATA);
    st.Verifica();
    ++g_preparos;
    const unsigned tipo = cmd->getType(&st);
    if (st.Erro()) {
        LiberaComando(cmd);
        st.Verifica();
    }
    if (tipo == isc_info_sql_stmt_ddl) {
        // Comando de estrutura: os comandos guardados prendem as tabelas que
        // usam e teriam as colunas de antes. Saem todos antes de ele rodar; ele
        // mesmo não é guardado.
        LiberaComandosGuardados();
        return cmd;
    }

    std::vector<IStatement*> liberar;
    {
        std::lock_guard<std::mutex> trava(g_travaComandos);
        // Uma liberação geral durante a preparação (estrutura mudando): o
        // comando serve só a quem o pediu.
        if (geracao == g_geracaoComandos && !g_encerrando) {
            if (!g_comandos) g_comandos = new std::unordered_map<IAttachment*, TComandosDoAnexo>();
            auto& lista = (*g_comandos)[anexo];
            lista.push_front({texto, cmd, true, agora, nullptr});
            for (auto c = lista.end(); lista.size() > MaximoComandosPorAnexo && c != lista.begin();) {
                --c;
                if (c->EmUso) continue;
                liberar.push_back(c->Comando);
                c = lista.erase(c);
            }
        }
    }
    for (IStatement* c : liberar) LiberaComando(c);
    return cmd;
}

void DevolveComando(IAttachment* anexo, IStatement* comando, bool reutilizavel)
{
    if (!comando) return;
    {
        std::lock_guard<std::mutex> trava(g_travaComandos);
        if (g_comandos) {
            auto it = g_comandos->find(anexo);
            if (it != g_comandos->end()) {
                auto& lista = it->second;
                for (auto c = lista.begin(); c != lista.end(); ++c) {
                    if (c->Comando != comando) continue;
                    if (reutilizavel) {
                        c->EmUso = false;
                        return;
                    }
                    lista.erase(c);
                    break;
                }
            }
        }
    }
    // Fora do guardado (anexo fechado, estrutura mudou, falha): é liberado.
    LiberaComando(comando);
}

namespace {
TComandoGuardado* AchaGuardado(IAttachment* anexo, IStatement* comando)
{
    if (!g_comandos || !comando) return nullptr;
    auto it = g_comandos->find(anexo);
    if (it == g_comandos->end()) return nullptr;
    for (TComandoGuardado& c : it->second)
        if (c.Comando == comando) return &c;
    return nullptr;
}
} // namespace

std::shared_ptr<const void> DadosDoComando(IAttachment* anexo, IStatement* comando)
{
    std::lock_guard<std::mutex> trava(g_travaComandos);
    const TComandoGuardado* c = AchaGuardado(anexo, comando);
    return c ? c->Dados : nullptr;
}

void GuardaDadosDoComando(IAttachment* anexo, IStatement* comando, std::shared_ptr<const void> dados)
{
    std::lock_guard<std::mutex> trava(g_travaComandos);
    if (TComandoGuardado* c = AchaGuardado(anexo, comando)) c->Dados = std::move(dados);
}

void LiberaComandosGuardados()
{
    std::vector<IStatement*> liberar;
    {
        std::lock_guard<std::mutex> trava(g_travaComandos);
        ++g_geracaoComandos;
        if (g_comandos) {
            // Os em uso saem do guardado também: voltam liberados ao fim do uso.
            for (auto& [anexo, lista] : *g_comandos) {
                for (const auto& c : lista) {
                    if (!c.EmUso) liberar.push_back(c.Comando);
                }
            }
            g_comandos->clear();
        }
    }
    for (IStatement* c : liberar) LiberaComando(c);
}

ITransaction* TransacaoDeLeitura(IAttachment* anexo)
{
    // Só quem tem o anexo mexe na transação dele: a trava é do mapa.
    ITransaction* guardada = nullptr;
    ITransaction* velha = nullptr;
    quint64 geracao = 0;
    {
        std::lock_guard<std::mutex> trava(g_travaComandos);
        geracao = g_geracaoComandos;
        if (g_leituras) {
            auto it = g_leituras->find(anexo);
            if (it != g_leituras->end()) {
                if (it->second.Geracao == geracao) {
                    guardada = it->second.Transacao;
                } else {
                    // A estrutura mudou desde que ela começou: sai, e outra
                    // começa no lugar dela.
                    velha = it->second.Transacao;
                    g_leituras->erase(it);
                }
            }
        }
    }
    if (guardada) return guardada;
    EncerraLeitura(velha);
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                        isc_tpb_nowait};
    TStatus st;
    ITransaction* tx = anexo->startTransaction(&st, unsigned(sizeof(tpb)), tpb);
    st.Verifica();
    ContaTransacaoIniciada();
    std::lock_guard<std::mutex> trava(g_travaComandos);
    if (!g_leituras) g_leituras = new std::unordered_map<IAttachment*, TLeituraDoAnexo>();
    (*g_leituras)[anexo] = {tx, geracao};
    return tx;
}

int TransacoesDeLeituraGuardadas()
{
    std::lock_guard<std::mutex> trava(g_travaComandos);
    return g_leituras ? int(g_leituras->size()) : 0;
}

int ComandosGuardados()
{
    std::lock_guard<std::mutex> trava(g_travaComandos);
    int n = 0;
    if (g_comandos) {
        for (const auto& [anexo, lista] : *g_comandos) n += int(lista.size());
    }
    return n;
}

quint64 ComandosPreparados()
{
    return g_preparos.load();
}

quint64 AnexosAbertos()
{
    return g_anexosAbertos.load();
}

quint64 AnexosRespondidos()
{
    return g_anexosRespondidos.load();
}

quint64 TransacoesConfirmadas()
{
    return g_confirmadas.load();
}

void ContaTransacaoConfirmada()
{
    ++g_confirmadas;
}

quint64 TransacoesIniciadas()
{
    return g_transacoes.load();
}

void ContaTransacaoIniciada()
{
    ++g_transacoes;
}

quint64 ComandosExecutados()
{
    return g_execucoes.load(std::memory_order_relaxed);
}

void ContaComandoExecutado()
{
    g_execucoes.fetch_add(1, std::memory_order_relaxed);
}

quint64 ConsultasAoMonitoramento()
{
    return g_monitoramento.load(std::memory_order_relaxed);
}

void ContaConsultaAoMonitoramento()
{
    g_monitoramento.fetch_add(1, std::memory_order_relaxed);
}

quint64 PaginasGravadas(IAttachment* anexo)
{
    if (!anexo) return 0;
    const unsigned char pedido[] = {isc_info_writes, isc_info_end};
    unsigned char resposta[32] = {};
    TStatus st;
    anexo->getInfo(&st, sizeof(pedido), pedido, sizeof(resposta), resposta);
    st.Verifica();
    if (resposta[0] != isc_info_writes) return 0;
    const short tamanho = short(isc_portable_integer(resposta + 1, 2));
    if (tamanho <= 0 || tamanho > 8) return 0;
    return quint64(isc_portable_integer(resposta + 3, tamanho));
}

void CriaBancoFirebird(const TAcessoBanco& acesso, int tamanhoPagina)
{
    if (acesso.Banco.trimmed().isEmpty()) LancaErroInterno(QStringLiteral("O caminho do banco de dados não foi informado."));
    if (g_clienteEncerrado) LancaErroInterno(MensagemClienteEncerrado());
    if (acesso.Embarcado) {
        const QString pasta = QFileInfo(acesso.Banco).absolutePath();
        QDir().mkpath(pasta);
    }
    const QByteArray dpb = MontaDPB(acesso, true, tamanhoPagina);
    TStatus st;
    const TMantemTratadoresSinal tratadores;
    IProvider* prov = MasterFirebird()->getDispatcher();
    IAttachment* anexo = prov->createDatabase(&st, acesso.Banco.toUtf8().constData(), unsigned(dpb.size()),
                                              reinterpret_cast<const unsigned char*>(dpb.constData()));
    prov->release();
    st.Verifica();
    FechaSemErro(anexo);
}
