/*
 * Leads the user through choosing a backup, confirming and passing the support check, then hands
 * the work to a TMigracaoThread. Each refusal returns false before anything has started.
 */
#include "app/controller.migracao.h"

#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "data/QuorTypes.h"
#include "app/thread.migracao.h"

#include <QFileInfo>
#include <QStringList>

bool TMigracaoController::Migrar(std::function<void(TMigracaoThread* thread)> fim, std::function<void()> aoIniciar)
{
    QString arquivo;
    if (!Tools->AbreArquivo(QStringLiteral("Escolha o backup (.fbk) do sistema antigo..."),
                            QStringLiteral("Backup do Firebird|*.fbk"), arquivo))
        return false;
    // Only the file name is shown, while the thread gets the full path: for /dados/loja.fbk the
    // text says loja.fbk.
    const QString texto =
        QStringList{QStringLiteral("O backup escolhido será restaurado como ") + QFileInfo(arquivo).fileName() +
                        QStringLiteral(" -> DB_ANTIGO.FDB"),
                    QStringLiteral("e conferido item a item contra o banco deste sistema."), QString(),
                    QStringLiteral("Passando no pré-voo, os dados do cliente serão GRAVADOS neste banco — e tudo que já"),
                    QStringLiteral("existir nas 13 tabelas migradas é APAGADO antes. É uma transação só: dando errado em"),
                    QStringLiteral("qualquer ponto, o banco volta exatamente como está agora."), QString(),
                    QStringLiteral("O cliente precisa estar PARADO e com o caixa FECHADO no sistema antigo. Continuar?")}
            .join(QuebraMensagem);
    if (!Tools->Confirma(QStringLiteral("Migrar dados do sistema antigo"), texto)) return false;
    if (!PodeSuporte(QStringLiteral("migrar os dados do sistema antigo"))) return false;
    // Runs after the last possible refusal, so the screen does not show loading for a migration
    // that will not start.
    if (aoIniciar) aoIniciar();
    auto* t = new TMigracaoThread;
    t->Arquivo = arquivo;
    // The callback must be set before start(), or the thread could end without finding it.
    t->OnTerminate = std::move(fim);
    t->start();
    return true;
}

std::shared_ptr<IMigracaoController> NovoMigracaoController()
{
    return NovaInstancia<IMigracaoController, TMigracaoController>();
}
