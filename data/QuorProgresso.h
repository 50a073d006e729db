#pragma once
// Progresso de uma tarefa (normalmente de uma thread) para a tela de carregamento.
#include <QString>
#include <functional>
#include <memory>

class QThread;

class IQuorProgresso {
public:
    virtual ~IQuorProgresso() = default;
    // total, posição, título, texto; o título vem primeiro.
    virtual void Atualiza(int total, int posicao, const QString& titulo, const QString& texto) = 0;
};

// O painel de carregamento da janela principal, visto pelo progresso: a barra
// (máximo, depois a posição), o título e a linha de situação. A janela
// principal se registra ao ser criada e se retira ao ser destruída; sem
// painel registrado os relatórios de progresso não mostram nada.
class IPainelCarregando {
public:
    virtual ~IPainelCarregando() = default;
    virtual void MostraProgresso(int maximo, int posicao, const QString& titulo, const QString& texto) = 0;
};

// Registra (ou retira, com nullptr) o painel. Chamado na thread da interface.
void DefinePainelCarregando(IPainelCarregando* painel);
IPainelCarregando* PainelCarregando();

// Leva o progresso de uma thread para o painel de carregamento, numa chamada
// sincronizada com a thread da interface: Atualiza só volta depois que o
// painel mostrou. Chamado na própria thread da interface, mostra direto.
// Não mostra o painel: quem começa a tarefa o mostra antes.
class TQuorProgressoUI final : public IQuorProgresso {
public:
    // Textos cortados neste número de caracteres.
    static constexpr int TamanhoTexto = 100;

    explicit TQuorProgressoUI(QThread* thread = nullptr);

    // Guarda os números e os textos (cortados nos primeiros 100 caracteres e
    // sem brancos e controles nas pontas) e mostra, sincronizado.
    void Atualiza(int total, int posicao, const QString& titulo, const QString& texto) override;
    // Na thread da interface: barra com máximo = total (pelo menos 1) e a
    // posição entre 0 e o máximo; título e texto.
    void Mostra();

    QThread* Thread() const { return m_thread; }
    int Total() const { return m_total; }
    int Posicao() const { return m_posicao; }
    const QString& Titulo() const { return m_titulo; }
    const QString& Texto() const { return m_texto; }

    // Os primeiros 100 caracteres (pontos de código, não bytes), sem os
    // caracteres abaixo de 33 nas pontas.
    static QString AjustaTexto(const QString& texto);

private:
    QThread* m_thread;
    int m_total = 0;
    int m_posicao = 0;
    QString m_titulo;
    QString m_texto;
};

// Quem espera um trabalho demorado (uma chamada à rede) com uma caixa à vista
// que diz o texto, rodando o trabalho fora da thread da janela enquanto a
// janela continua desenhando e atendendo (sem aceitar outro comando). A
// janela principal se registra ao ser criada e se retira ao ser destruída.
using TEsperaForaDaJanela = std::function<void(const QString& texto, const std::function<void()>& trabalho)>;
void DefineEsperaForaDaJanela(TEsperaForaDaJanela espera);

// Roda o trabalho e volta quando ele termina; uma exceção dele sobe aqui.
// Pedido na thread da janela, com quem espera registrado, roda fora dela e os
// diálogos do trabalho abrem na janela. Sem quem espere, fora da thread da
// janela ou com os diálogos desta thread retidos (guardados para depois de
// uma transação, ou sem janela), roda aqui mesmo.
void EsperaForaDaJanela(const QString& texto, const std::function<void()>& trabalho);
