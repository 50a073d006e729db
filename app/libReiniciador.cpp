/*
 * Restarts the program by launching a new copy whose first argument is a marker with the current
 * process id, then ending this one. The new copy reads that id in its constructor and, through
 * Loaded, waits for the old process to end.
 */
#include "app/libReiniciador.h"

#include "platform/Processos.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>

namespace {
std::atomic<bool> g_esperaFeita{false};
}

TReiniciador::TReiniciador(QObject* dono)
    : TReiniciador(QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList(), dono)
{
}

TReiniciador::TReiniciador(const QStringList& argumentos, QObject* dono)
    : QObject(dono)
    , m_argumentos(argumentos)
{
    setObjectName(QStringLiteral("Reiniciador"));
    PIDAnterior = LePidAnterior();
    IniciaPrograma = [](const QString& programa, const QStringList& args, const QString& pasta) {
        return IniciaDesanexado(programa, args, pasta);
    };
    TerminaAplicacao = [] { QCoreApplication::quit(); };
    if (QCoreApplication::instance()) Executavel = QCoreApplication::applicationFilePath();
}

bool TReiniciador::TemMarcador(const QString& parametro)
{
    return parametro.startsWith(Marcador, Qt::CaseInsensitive);
}

// Index 0 is the program name. The last marker wins: one ending in 4120 gives 4120, and one ending
// in abc gives 0, meaning no wait.
int TReiniciador::LePidAnterior() const
{
    int pid = 0;
    for (int i = 1; i < m_argumentos.size(); ++i) {
        const QString& p = m_argumentos.at(i);
        if (!TemMarcador(p)) continue;
        bool ok = false;
        const int valor = p.mid(Marcador.size()).toInt(&ok);
        pid = ok ? valor : 0;
    }
    return pid;
}

QStringList TReiniciador::ListaParametros() const
{
    QStringList lista{Marcador + QString::number(IdProcessoAtual())};
    if (RepassarParametros) {
        for (int i = 1; i < m_argumentos.size(); ++i) {
            // Old markers are dropped; passed on, one would come after the new marker and win in
            // LePidAnterior.
            if (!TemMarcador(m_argumentos.at(i))) lista << m_argumentos.at(i);
        }
    }
    return lista;
}

QString TReiniciador::MontaParametros() const
{
    const QStringList lista = ListaParametros();
    QString texto = lista.first();
    for (int i = 1; i < lista.size(); ++i) {
        const QString& p = lista.at(i);
        texto += QLatin1Char(' ');
        // A value such as a b becomes "a b"; one already starting with a quote is left alone.
        if (p.contains(QLatin1Char(' ')) && !p.startsWith(QLatin1Char('"'))) {
            texto += QLatin1Char('"') + p + QLatin1Char('"');
        } else {
            texto += p;
        }
    }
    return texto;
}

void TReiniciador::Loaded()
{
    AguardaAnterior();
}

void TReiniciador::AguardaAnterior()
{
    // The flag is shared by the whole process, so only the first call can wait, even if it had no
    // id.
    if (g_esperaFeita.exchange(true)) return;
    if (PIDAnterior <= 0) return;
    // Processo que já não existe: nada a esperar.
    if (EsperaProcesso(PIDAnterior, TempoEspera) != TEsperaProcesso::TempoEsgotado) return;
    if (ForcarFechamento && TerminaProcesso(PIDAnterior)) EsperaProcesso(PIDAnterior, 5000);
}

bool TReiniciador::Reinicia()
{
    // Runs before Executavel is read, so the callback can still change it.
    if (OnAntesReiniciar) OnAntesReiniciar(this);
    const QString programa = Executavel;
    const QString pasta = QFileInfo(programa).absolutePath();
    // If the launch fails, this process keeps running.
    if (!IniciaPrograma || !IniciaPrograma(programa, ListaParametros(), pasta)) return false;
    if (TerminaAplicacao) TerminaAplicacao();
    return true;
}

bool TReiniciador::EsperaFeita()
{
    return g_esperaFeita.load();
}

void TReiniciador::EsqueceEspera()
{
    g_esperaFeita.store(false);
}
