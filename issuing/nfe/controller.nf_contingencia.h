#pragma once
// Transmissão em segundo plano das NFC-e emitidas em contingência offline.
// Enquanto o programa roda, um relógio percorre as notas que aguardam (a
// versão assinada guardada, cujo DANFCe já está com o consumidor) e as manda
// pela ponte fiscal: o mesmo texto, nunca um documento montado de novo. A
// posse de cada nota é a trava condicional da transmissão, então várias
// estações podem rodar o envio juntas sem mandar o mesmo documento duas vezes;
// a posse de uma estação que parou no meio é retomada depois do prazo
// (LiberaPosseAbandonada), começando pela consulta da chave.
//
// A rodada roda numa thread de trabalho, sem diálogos e sem a camada da
// janela: a thread da interface só dispara o relógio e recebe o resultado
// (AoTerminarRodada), nunca espera a SEFAZ.
//
// Enquanto a SEFAZ não responde, a espera entre as rodadas dobra (30 s, 1 min,
// 2 min... até 10 min); uma rodada que chega à SEFAZ volta ao começo.
#include "issuing/nfe/controller.nf_substituicao.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

// A espera entre as rodadas do envio em segundo plano.
class TEsperaContingencia {
public:
    static constexpr int InicialMs = 30 * 1000;
    static constexpr int MaximaMs = 10 * 60 * 1000;

    TEsperaContingencia() = default;
    // Outros limites (os testes passam esperas curtas).
    TEsperaContingencia(int inicialMs, int maximaMs) : m_inicial(inicialMs), m_maxima(maximaMs), m_ms(inicialMs) {}

    int Atual() const { return m_ms; }
    int Inicial() const { return m_inicial; }
    // A espera depois de uma rodada: sem comunicação com a SEFAZ dobra (até a
    // máxima); com comunicação (ou nada a mandar) volta à inicial.
    int Depois(bool semComunicacao);

private:
    int m_inicial = InicialMs;
    int m_maxima = MaximaMs;
    int m_ms = InicialMs;
};

// O que uma rodada fez.
struct TRodadaContingencia {
    int Autorizadas = 0;
    int Recusadas = 0;      // a SEFAZ respondeu e não autorizou: a NF mostra a rejeição
    int SemComunicacao = 0; // a nota segue aguardando (ou sem resposta, para a consulta)
    int Ocupadas = 0;       // outra estação está com a nota agora
    // As notas substituídas no caixa, resolvidas depois do envio.
    TResolucaoSubstituicoes Substituicoes;
};

class TEnvioContingencia {
public:
    TEnvioContingencia();
    // Com outra espera entre as rodadas (os testes passam esperas curtas).
    explicit TEnvioContingencia(const TEsperaContingencia& espera);
    // Espera a rodada em andamento terminar (cada conversa com a SEFAZ tem o
    // seu limite): a nota que está saindo fica com o desfecho gravado.
    ~TEnvioContingencia();
    TEnvioContingencia(const TEnvioContingencia&) = delete;
    TEnvioContingencia& operator=(const TEnvioContingencia&) = delete;

    // Liga o relógio: a primeira rodada sai logo, as outras pela espera.
    void Inicia();
    void Para();
    // O fim do envio (a saída do programa): para o relógio e a rodada em
    // andamento, que termina a nota que está saindo (o desfecho dela fica
    // gravado) e não começa outra. depois roda na thread da interface quando
    // nenhuma rodada roda mais: na hora, sem rodada em andamento. Daí em
    // diante, até um novo Inicia, nada do envio usa o banco ou a SEFAZ.
    void Encerra(std::function<void()> depois);
    bool Ligado() const { return m_ligado; }
    // Liga quando a NFC-e está ativa e desliga quando não está (chamado a
    // cada login e a cada mudança das configurações fiscais).
    void Acompanha(bool nfceAtiva);
    // Uma rodada na thread de trabalho está em andamento.
    bool Rodando() const { return m_thread != nullptr; }
    // Uma rodada agora, nesta thread, sobre as notas que aguardam, da mais
    // antiga para a mais nova; para na primeira que não alcança a SEFAZ. A
    // posse abandonada de cada uma é retomada antes.
    TRodadaContingencia Rodada();
    // Espera até a próxima rodada.
    int EsperaAtual() const { return m_espera.Atual(); }
    // O prazo (em segundos) depois do qual a posse de uma nota sem tentativa
    // nova é de uma estação que parou; o padrão é PrazoPosseContingenciaSegundos.
    // Definido antes de Inicia (a rodada o lê na thread de trabalho).
    int PrazoPosse() const { return m_prazoPosse; }
    void DefinePrazoPosse(int segundos) { m_prazoPosse = segundos; }

    // Chamado na thread da interface depois de cada rodada do relógio (a
    // janela refaz o aviso).
    std::function<void(const TRodadaContingencia&)> AoTerminarRodada;

private:
    void Dispara();
    void Terminou(const TRodadaContingencia& rodada);

    QTimer m_relogio;
    // Na thread da interface: recebe o fim da rodada da thread de trabalho.
    QObject m_contexto;
    std::unique_ptr<QThread> m_thread;
    TEsperaContingencia m_espera;
    int m_prazoPosse;
    bool m_ligado = false;
    // Pedido de parada para a rodada na thread de trabalho (entre uma nota e outra).
    std::atomic<bool> m_parar{false};
    std::function<void()> m_depoisDoFim;
};

// "2 NFC-e em contingência aguardando transmissão (a mais antiga há 15 min)";
// vazio quando nenhuma aguarda.
QString TextoContingencia(int quantas, qint64 segundosMaisAntiga);
