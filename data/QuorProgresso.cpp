/*
 * Carries progress figures from a working thread to the registered loading panel, and lets slow
 * work run while the window stays alive. Atualiza stores the values, then has Mostra run on the
 * interface thread and waits for it. EsperaForaDaJanela hands the work to the registered waiter,
 * or runs it on the spot when the conditions for waiting aren't met.
 */
#include "data/QuorProgresso.h"
#include "data/QuorSemDialogos.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<IPainelCarregando*> g_painel{nullptr};
// Só a thread da janela registra e usa.
TEsperaForaDaJanela g_espera;
} // namespace

void DefineEsperaForaDaJanela(TEsperaForaDaJanela espera)
{
    g_espera = std::move(espera);
}

void EsperaForaDaJanela(const QString& texto, const std::function<void()>& trabalho)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || !g_espera || DialogosRetidosNestaThread()) {
        trabalho();
        return;
    }
    // Uma cópia: a janela pode se retirar no meio.
    const TEsperaForaDaJanela espera = g_espera;
    espera(texto, trabalho);
}

void DefinePainelCarregando(IPainelCarregando* painel)
{
    g_painel.store(painel);
}

IPainelCarregando* PainelCarregando()
{
    return g_painel.load();
}

TQuorProgressoUI::TQuorProgressoUI(QThread* thread)
    : m_thread(thread)
{
}

QString TQuorProgressoUI::AjustaTexto(const QString& texto)
{
    // Conta pontos de código: um par substituto é um caractere só.
    int fim = 0;
    int caracteres = 0;
    while (fim < texto.size() && caracteres < TamanhoTexto) {
        // A pair takes two units but counts once: 99 letters and one emoji are 100 characters in
        // 101 units, and the cut can't fall inside the pair.
        if (texto[fim].isHighSurrogate() && fim + 1 < texto.size() && texto[fim + 1].isLowSurrogate()) {
            fim += 2;
        } else {
            fim += 1;
        }
        ++caracteres;
    }
    int ini = 0;
    while (ini < fim && texto[ini].unicode() < 33) ++ini;
    while (fim > ini && texto[fim - 1].unicode() < 33) --fim;
    return texto.mid(ini, fim - ini);
}

void TQuorProgressoUI::Atualiza(int total, int posicao, const QString& titulo, const QString& texto)
{
    // The fields are written before the blocking call, so Mostra reads them while this thread
    // stands still and they need no lock.
    m_total = total;
    m_posicao = posicao;
    m_titulo = AjustaTexto(titulo);
    m_texto = AjustaTexto(texto);

    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        Mostra();
        return;
    }
    // A thread que trabalha espera a interface mostrar.
    QMetaObject::invokeMethod(app, [this] { Mostra(); }, Qt::BlockingQueuedConnection);
}

void TQuorProgressoUI::Mostra()
{
    IPainelCarregando* painel = PainelCarregando();
    if (!painel) return;
    // The maximum is at least 1, so a total of 0 with position 5 shows as 1 of 1.
    const int maximo = std::max(m_total, 1);
    const int posicao = std::clamp(m_posicao, 0, maximo);
    painel->MostraProgresso(maximo, posicao, m_titulo, m_texto);
}
