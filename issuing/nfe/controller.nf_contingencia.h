#pragma once
// Transmissão em segundo plano das NFC-e emitidas em contingência offline.
// Enquanto o programa roda, um relógio percorre as notas que aguardam (a
// versão assinada guardada, cujo DANFCe já está com o consumidor) e as manda
// pela ponte fiscal: o mesmo texto, nunca um documento montado de novo. A
// posse de cada nota é a trava condicional da transmissão, então várias
// estações podem rodar o envio juntas sem mandar o mesmo documento duas vezes.
//
// Enquanto a SEFAZ não responde, a espera entre as rodadas dobra (30 s, 1 min,
// 2 min... até 10 min); uma rodada que chega à SEFAZ volta ao começo.
#include <QTimer>

#include <functional>

// A espera entre as rodadas do envio em segundo plano.
class TEsperaContingencia {
public:
    static constexpr int InicialMs = 30 * 1000;
    static constexpr int MaximaMs = 10 * 60 * 1000;

    int Atual() const { return m_ms; }
    // A espera depois de uma rodada: sem comunicação com a SEFAZ dobra (até a
    // máxima); com comunicação (ou nada a mandar) volta à inicial.
    int Depois(bool semComunicacao);

private:
    int m_ms = InicialMs;
};

// O que uma rodada fez.
struct TRodadaContingencia {
    int Autorizadas = 0;
    int Recusadas = 0;      // a SEFAZ respondeu e não autorizou: a NF mostra a rejeição
    int SemComunicacao = 0; // a nota segue aguardando (ou sem resposta, para a consulta)
    int Ocupadas = 0;       // outra estação está com a nota agora
};

class TEnvioContingencia {
public:
    TEnvioContingencia();
    ~TEnvioContingencia();
    TEnvioContingencia(const TEnvioContingencia&) = delete;
    TEnvioContingencia& operator=(const TEnvioContingencia&) = delete;

    // Liga o relógio: a primeira rodada sai logo, as outras pela espera.
    void Inicia();
    void Para();
    bool Ligado() const { return m_ligado; }
    // Uma rodada agora, sobre as notas que aguardam, da mais antiga para a
    // mais nova; para na primeira que não alcança a SEFAZ.
    TRodadaContingencia Rodada();
    // Espera até a próxima rodada.
    int EsperaAtual() const { return m_espera.Atual(); }

    // Chamado depois de cada rodada do relógio (a janela refaz o aviso).
    std::function<void(const TRodadaContingencia&)> AoTerminarRodada;

private:
    void Dispara();

    QTimer m_relogio;
    TEsperaContingencia m_espera;
    bool m_ligado = false;
    bool m_rodando = false;
};

// "2 NFC-e em contingência aguardando transmissão (a mais antiga há 15 min)";
// vazio quando nenhuma aguarda.
QString TextoContingencia(int quantas, qint64 segundosMaisAntiga);
