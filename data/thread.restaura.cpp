/*
 * Runs a database restore on a worker thread and shows the outcome on the interface thread. The
 * caller fills Origem and Destino before start, since run reads them without a lock. Dialogs go
 * through Sincroniza, which makes the worker wait until they close.
 */
#include "data/thread.restaura.h"

#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/QuorDB.h"

#include <QCoreApplication>

#include <memory>

TRestauraThread::TRestauraThread()
{
    // Libera-se sozinha quando termina.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TRestauraThread::~TRestauraThread() = default;

void TRestauraThread::Sincroniza(const std::function<void()>& funcao)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the thread it is made from would deadlock, so the function runs
    // directly there, and also when no application object exists.
    if (!app || QThread::currentThread() == app->thread()) {
        funcao();
        return;
    }
    QMetaObject::invokeMethod(app, funcao, Qt::BlockingQueuedConnection);
}

void TRestauraThread::run()
{
    const QString titulo = QStringLiteral("Restaurando Backup...");
    try {
        auto progresso = std::make_shared<TQuorProgressoUI>(this);
        TQuorDB db;
        db.Progresso = progresso;
        progresso->Atualiza(2, 1, titulo, QStringLiteral("Executando o gbak, aguarde..."));
        QString retorno;
        db.Restaura(Origem, Destino, retorno);
        progresso->Atualiza(2, 2, titulo, QStringLiteral("Concluído!"));
        const QString mensagem = QStringLiteral("Restauração concluída com sucesso!") + QuebraMensagem +
                                 QStringLiteral("Banco gerado em: ") + Destino;
        // Capturing the local by reference works because Sincroniza returns only after the dialog
        // has used it.
        Sincroniza([&mensagem] { Tools->Sucesso(mensagem); });
    } catch (const EQuor& e) {
        MensagemErro = e.Mensagem();
        Sincroniza([this] { onSyncErro(); });
    } catch (const std::exception& e) {
        MensagemErro = QString::fromUtf8(e.what());
        Sincroniza([this] { onSyncErro(); });
    }
}

void TRestauraThread::onSyncErro()
{
    Tools->Erro(Local(QStringLiteral("TRestauraThread"), QStringLiteral("onSyncErro"), __LINE__),
                QStringLiteral("Erro ao restaurar o backup!") + QuebraMensagem + QStringLiteral("Erro: ") + MensagemErro);
}
