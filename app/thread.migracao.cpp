/*
 * Takes a migration through the model's phases on a worker thread, so the interface stays
 * responsive. run() hands the model the backup path and a pointer to Relatorio, and turns a
 * std::exception into report lines and a dialog shown through Sincroniza. Arquivo must be set
 * before start().
 */
#include "app/thread.migracao.h"

#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/QuorTypes.h"
#include "app/model.migracao.h"

#include <QCoreApplication>

#include <memory>

TMigracaoThread::TMigracaoThread()
{
    // Termina: o tratador do criador e depois a liberação, na thread da interface.
    connect(this, &QThread::finished, this, [this] {
        // The handler runs before deleteLater(), so the pointer it receives is still valid.
        if (OnTerminate) OnTerminate(this);
        deleteLater();
    });
}

TMigracaoThread::~TMigracaoThread()
{
    // Destroying a QThread that is still running aborts the program.
    wait();
}

void TMigracaoThread::Sincroniza(const std::function<void()>& funcao)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the current thread would deadlock, so the function is called
    // directly here.
    if (!app || QThread::currentThread() == app->thread()) {
        funcao();
        return;
    }
    QMetaObject::invokeMethod(app, funcao, Qt::BlockingQueuedConnection);
}

void TMigracaoThread::run()
{
    auto progresso = std::make_shared<TQuorProgressoUI>(this);
    std::shared_ptr<IMigracaoModel> modelo = NovoMigracaoModel();
    modelo->Progresso(progresso).Backup(Arquivo).Relatorio(&Relatorio);
    try {
        modelo->RestauraAntigo();
        const bool ok = modelo->PreVoo();
        modelo->ResgataXMLs();
        // When PreVoo() returns false, the XML rescue has still run and Erro stays empty.
        if (ok) {
            modelo->Bombeia();
            modelo->PosProcessa();
            modelo->Conferencia();
        }
    } catch (const std::exception& e) {
        Erro = TextoErro(e);
        Relatorio << QString();
        // Uma linha do relatório para cada linha da mensagem.
        const QStringList partes = Erro.split(QuebraMensagem);
        // A message in three parts gives one [FALHA] line and two indented ones.
        Relatorio << QStringLiteral("  [FALHA] ") + partes.value(0);
        for (qsizetype i = 1; i < partes.size(); ++i) Relatorio << QStringLiteral("          ") + partes[i];
        if (!modelo->Confirmado())
            Relatorio << QStringLiteral("  A migração PAROU aqui. Nada foi gravado no banco de destino.");
        Sincroniza([this] { onSyncErro(); });
    }
    modelo->SalvaRelatorio();
    // As conexões do modelo fecham aqui, ainda nesta thread.
    modelo.reset();
}

void TMigracaoThread::onSyncErro()
{
    Tools->Erro(Local(QStringLiteral("TMigracaoThread"), QStringLiteral("onSyncErro"), __LINE__),
                QStringLiteral("Erro ao migrar os dados!") + QuebraMensagem + QStringLiteral("Erro: ") + Erro);
}
