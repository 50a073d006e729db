#include "issuing/nfe/controller.nf_contingencia.h"

#include "data/QuorSemDialogos.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf_envio.h"

#include <QThread>

#include <algorithm>
#include <exception>

int TEsperaContingencia::Depois(bool semComunicacao)
{
    m_ms = semComunicacao ? std::min(m_ms * 2, m_maxima) : m_inicial;
    return m_ms;
}

TEnvioContingencia::TEnvioContingencia()
    : TEnvioContingencia(TEsperaContingencia())
{
}

TEnvioContingencia::TEnvioContingencia(const TEsperaContingencia& espera)
    : m_espera(espera)
    , m_prazoPosse(PrazoPosseContingenciaSegundos)
{
    m_relogio.setSingleShot(true);
    QObject::connect(&m_relogio, &QTimer::timeout, &m_contexto, [this] { Dispara(); });
}

TEnvioContingencia::~TEnvioContingencia()
{
    m_ligado = false;
    m_parar = true;
    m_relogio.stop();
    // O fim da rodada postado para m_contexto some com ele.
    if (m_thread) m_thread->wait();
}

void TEnvioContingencia::Inicia()
{
    m_ligado = true;
    m_depoisDoFim = nullptr;
    // Uma rodada que ainda termina depois de um Encerra segue parando; a
    // próxima sai do relógio, no fim dela.
    if (!m_thread) {
        m_parar = false;
        m_relogio.start(0);
    }
}

void TEnvioContingencia::Para()
{
    m_ligado = false;
    m_relogio.stop();
}

void TEnvioContingencia::Encerra(std::function<void()> depois)
{
    Para();
    m_parar = true;
    if (m_thread) {
        m_depoisDoFim = std::move(depois);
        return;
    }
    if (depois) depois();
}

void TEnvioContingencia::Acompanha(bool nfceAtiva)
{
    if (nfceAtiva && !m_ligado) Inicia();
    else if (!nfceAtiva && m_ligado) Para();
}

TRodadaContingencia TEnvioContingencia::Rodada()
{
    TRodadaContingencia rodada;
    const auto ponte = PonteNF();
    if (!ponte) return rodada;
    for (const int id : NFsAguardandoTransmissao()) {
        // O programa está saindo: a nota seguinte fica para a próxima vez.
        if (m_parar) break;
        // A posse de uma estação que parou no meio volta a ser livre.
        LiberaPosseAbandonada(id, m_prazoPosse);
        TRetornoNF retorno;
        const bool autorizada = ponte->TransmiteNF(id, retorno);
        if (autorizada) ++rodada.Autorizadas;
        else if (retorno.EmContingencia || retorno.TalvezAutorizada || retorno.NaoEnviada) {
            // A SEFAZ segue fora do alcance: as outras dariam no mesmo, e
            // cada tentativa prende esta estação pelo tempo da conexão.
            ++rodada.SemComunicacao;
            break;
        }
        else if (retorno.cStat > 0) ++rodada.Recusadas;
        else if (NFComEnvioPendente(id)) ++rodada.Ocupadas;
        else ++rodada.Recusadas;
    }
    // Com a SEFAZ ao alcance, as notas que o caixa substituiu (a venda saiu
    // em contingência com o número seguinte) são resolvidas: depois das
    // substitutas, que acabaram de sair, porque o cancelamento cita a chave
    // de uma substituta autorizada.
    if (rodada.SemComunicacao == 0 && !m_parar) rodada.Substituicoes = ResolveSubstituicoesNF();
    return rodada;
}

void TEnvioContingencia::Dispara()
{
    if (!m_ligado || m_thread) return;
    // O usuário está transmitindo ou consultando agora: a rodada fica para
    // depois, sem misturar a conversa com a SEFAZ dele com a do envio.
    if (OperacaoNFEmAndamento()) {
        m_relogio.start(m_espera.Inicial());
        return;
    }
    // A rodada na thread de trabalho: conexões de banco próprias (cada
    // TQuorDB abre a sua), nenhum diálogo e nenhum texto na camada da janela;
    // o resultado volta pela fila da thread da interface.
    QObject* contexto = &m_contexto;
    m_thread.reset(QThread::create([this, contexto] {
        TRodadaContingencia rodada;
        {
            const TSemDialogosNestaThread semDialogos;
            try {
                rodada = Rodada();
            } catch (...) {
                // Banco fora do ar: a próxima rodada tenta de novo, pela espera maior.
                rodada = TRodadaContingencia{};
                rodada.SemComunicacao = 1;
            }
        }
        QMetaObject::invokeMethod(contexto, [this, rodada] { Terminou(rodada); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void TEnvioContingencia::Terminou(const TRodadaContingencia& rodada)
{
    if (m_thread) {
        m_thread->wait(); // já saiu da função da thread: só falta o fim dela
        m_thread.reset();
    }
    const bool chegou = rodada.Autorizadas > 0 || rodada.Recusadas > 0;
    m_espera.Depois(rodada.SemComunicacao > 0 && !chegou);
    if (AoTerminarRodada) {
        try {
            AoTerminarRodada(rodada);
        } catch (...) {
        }
    }
    // Fim pedido por Encerra: quem pediu segue agora, sem rodada nenhuma.
    if (m_depoisDoFim) {
        const std::function<void()> depois = std::move(m_depoisDoFim);
        m_depoisDoFim = nullptr;
        depois();
        return;
    }
    if (m_ligado) {
        // Um Inicia durante a rodada que parava: a próxima vale inteira.
        m_parar = false;
        m_relogio.start(m_espera.Atual());
    }
}

QString TextoContingencia(int quantas, qint64 segundosMaisAntiga)
{
    if (quantas <= 0) return QString();
    const qint64 minutos = std::max<qint64>(0, segundosMaisAntiga) / 60;
    QString idade;
    if (minutos < 1) idade = QStringLiteral("menos de 1 min");
    else if (minutos < 60) idade = QStringLiteral("%1 min").arg(minutos);
    else if (minutos < 48 * 60) idade = QStringLiteral("%1 h %2 min").arg(minutos / 60).arg(minutos % 60);
    else idade = QStringLiteral("%1 dias").arg(minutos / (24 * 60));
    return (quantas == 1 ? QStringLiteral("1 NFC-e em contingência aguardando transmissão")
                         : QStringLiteral("%1 NFC-e em contingência aguardando transmissão").arg(quantas)) +
           QStringLiteral(" (a mais antiga há %1)").arg(idade);
}
