#pragma once
// A autoridade que demora: a chamada da ponte de mentira fica presa até o
// teste soltá-la (ou até o prazo, quando ninguém solta), e o teste vê o que a
// janela fez enquanto isso: se atendeu, se a caixa de espera estava à vista e
// com que texto, e em que thread a chamada rodou.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class TRespostaPresa {
public:
    explicit TRespostaPresa(int prazoMs = 3000) : m_prazoMs(prazoMs) {}

    // Na chamada da ponte: anota a thread e espera ser solta (no máximo o prazo).
    void Espera()
    {
        std::unique_lock<std::mutex> trava(m_trava);
        m_thread = QThread::currentThread();
        m_comecou = true;
        m_solta.wait_for(trava, std::chrono::milliseconds(m_prazoMs), [this] { return m_soltou; });
        m_respondeu = true;
    }
    void Solta()
    {
        {
            std::lock_guard<std::mutex> trava(m_trava);
            m_soltou = true;
        }
        m_solta.notify_all();
    }
    bool Comecou() const
    {
        std::lock_guard<std::mutex> trava(m_trava);
        return m_comecou;
    }
    bool Respondeu() const
    {
        std::lock_guard<std::mutex> trava(m_trava);
        return m_respondeu;
    }
    QThread* Thread() const
    {
        std::lock_guard<std::mutex> trava(m_trava);
        return m_thread;
    }
    void Reinicia()
    {
        std::lock_guard<std::mutex> trava(m_trava);
        m_thread = nullptr;
        m_comecou = m_soltou = m_respondeu = false;
    }

private:
    mutable std::mutex m_trava;
    std::condition_variable m_solta;
    const int m_prazoMs;
    QThread* m_thread = nullptr;
    bool m_comecou = false;
    bool m_soltou = false;
    bool m_respondeu = false;
};

// O que a janela fez enquanto a autoridade não respondia.
struct TJanelaNaEspera {
    bool Atendeu = false;        // a fila da janela andou com a chamada ainda sem resposta
    bool CaixaAVista = false;    // a caixa de espera estava à vista
    QString TextoDaCaixa;        // o que ela dizia
    bool ForaDaJanela = false;   // a chamada rodou fora da thread da janela
};

// Faz a ação (o clique) com a resposta presa. Um relógio da janela olha a
// cada 20 ms: com a chamada começada e sem resposta, anota a caixa de espera
// e solta a resposta. Se a janela só voltar a atender depois da resposta (a
// chamada na thread dela), nada disso é anotado.
inline TJanelaNaEspera FazComRespostaPresa(TRespostaPresa& resposta, const std::function<void()>& acao)
{
    resposta.Reinicia();
    TJanelaNaEspera visto;
    QTimer relogio;
    relogio.setInterval(20);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (!resposta.Comecou() || resposta.Respondeu()) return;
        visto.Atendeu = true;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("CaixaEspera") || !w->isVisible()) continue;
            visto.CaixaAVista = true;
            if (auto* rotulo = w->findChild<QLabel*>(QStringLiteral("LabelEspera"))) visto.TextoDaCaixa = rotulo->text();
        }
        resposta.Solta();
    });
    relogio.start();
    acao();
    relogio.stop();
    resposta.Solta();
    visto.ForaDaJanela = resposta.Thread() && resposta.Thread() != QCoreApplication::instance()->thread();
    return visto;
}

// A janela esperou como deve: atendeu enquanto a chamada não respondia, a
// chamada rodou fora da thread dela e a caixa de espera estava à vista com
// `texto`.
inline ::testing::AssertionResult EsperouNaCaixa(const TJanelaNaEspera& visto, const QString& texto)
{
    if (!visto.Atendeu) return ::testing::AssertionFailure() << "a janela ficou presa esperando a resposta";
    if (!visto.ForaDaJanela) return ::testing::AssertionFailure() << "a chamada rodou na thread da janela";
    if (!visto.CaixaAVista) return ::testing::AssertionFailure() << "a caixa de espera não estava à vista";
    if (visto.TextoDaCaixa != texto)
        return ::testing::AssertionFailure() << "a caixa dizia \"" << visto.TextoDaCaixa.toStdString()
                                             << "\" em vez de \"" << texto.toStdString() << "\"";
    return ::testing::AssertionSuccess();
}
