#pragma once
// Autorizadora falsa para a prova de carga: um serviço HTTPS em 127.0.0.1
// que várias estações usam ao mesmo tempo e que, a cada envio de NFC-e,
// sorteia o que acontece: responde na hora, atrasa, diz que o serviço está
// paralisado (108, 109), guarda a nota e fecha a conexão sem responder
// (resposta perdida), guarda a nota e responde HTTP 500, ou fica calada até o
// cliente desistir (guardando a nota ou não). A consulta por chave responde
// com o que ela guarda, e às vezes a resposta dela também se perde.
//
// O sorteio depende só da semente, do número da nota e de quantas vezes
// aquele número já chegou: a mesma semente dá as mesmas falhas para cada
// número, em qualquer ordem de chegada.
#include "tests/support/ServidorHttpsFalso.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <mutex>

class TAutorizadoraCaos {
public:
    // O que ela guarda de uma nota autorizada.
    struct TNotaGuardada {
        QString Digest;
        QString Protocolo;
    };
    // Contagem do que aconteceu, por tipo de resposta.
    struct TContagem {
        int Envios = 0;            // pedidos de autorização que chegaram
        int Autorizadas = 0;       // respondidas com 100
        int Atrasadas = 0;         // respondidas com 100 depois de um atraso
        int Paralisadas = 0;       // 108 e 109
        int Perdidas = 0;          // guardadas e conexão fechada sem resposta
        int Erros500 = 0;          // guardadas e respondidas com HTTP 500
        int Caladas = 0;           // sem resposta até o cliente desistir
        int Repetidas = 0;         // chave que ela já guardava (nota enviada duas vezes)
        int NumeroRepetido = 0;    // mesmo número e série com outra chave
        int Consultas = 0;
        int ConsultasPerdidas = 0; // consultas que ficaram sem resposta
    };

    // Sem falhas, ela responde toda nota na hora (autorizada) e toda consulta.
    explicit TAutorizadoraCaos(quint32 semente, bool comFalhas = true);
    // Para de atender antes de o que ela guarda sumir.
    ~TAutorizadoraCaos() { m_servidor.Parar(); }
    TAutorizadoraCaos(const TAutorizadoraCaos&) = delete;
    TAutorizadoraCaos& operator=(const TAutorizadoraCaos&) = delete;

    bool Ok() const { return m_servidor.Ok(); }
    QString Erro() const { return m_servidor.Erro(); }
    QString Endereco() const { return m_servidor.Endereco(); }

    QMap<QString, TNotaGuardada> Guardadas() const;
    TContagem Contagem() const;

private:
    TRespostaHttps Autoriza(const TRequisicaoHttps& r);
    TRespostaHttps Consulta(const TRequisicaoHttps& r);

    TServidorHttpsFalso m_servidor;
    quint32 m_semente;
    bool m_comFalhas = true;
    mutable std::mutex m_trava;
    QMap<QString, TNotaGuardada> m_guardadas; // chave -> nota
    QMap<QString, QString> m_porNumero;       // série+número -> chave
    QMap<QString, int> m_chegadas;            // série+número -> envios recebidos
    QMap<QString, int> m_consultasDaChave;    // chave -> consultas recebidas
    TContagem m_contagem;
    int m_protocolo = 0;
};
