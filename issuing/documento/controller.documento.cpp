#include "issuing/documento/controller.documento.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"

#include <QDir>
#include <QStringList>

namespace {

QString Linhas(const QStringList& linhas)
{
    return linhas.join(QStringLiteral("\r\n"));
}

} // namespace

void AvisaTransmissaoNaoAutorizada(const QString& titulo, const QString& documento, int cStat, int situacao,
                                   const QString& chave, const QString& motivo)
{
    if (cStat > 0) {
        // A SEFAZ respondeu e recusou.
        Tools->Erro(titulo, QStringLiteral("cStat %1 - %2").arg(cStat).arg(motivo));
    } else if (chave.trimmed().isEmpty()) {
        // Nada foi montado nem enviado (a conferência recusou, por exemplo).
        Tools->Aviso(titulo, motivo);
    } else if (situacao == 1) {
        // Enviado sem desfecho: travado até a consulta, e o motivo diz o que fazer.
        Tools->Erro(titulo, motivo);
    } else {
        Tools->Erro(titulo, Linhas({motivo, QString(),
                                    QStringLiteral("O %1 NÃO foi transmitido e voltou para REJEITADO — dá para "
                                                   "corrigir e transmitir de novo.")
                                        .arg(documento),
                                    QStringLiteral("Confira a internet antes de tentar. Se o erro se repetir, avise o "
                                                   "suporte.")}));
    }
}

void ExportaAutomaticoDocumento(const QString& pasta, const QString& modelos, int modelo, const QString& documento,
                                const TMostraCarregando& carregando, const TExportaDocumento& exporta)
{
    const QString destino = pasta.trimmed();
    if (destino.isEmpty()) return;
    if (!(QStringLiteral(",") + modelos.trimmed() + QStringLiteral(",")).contains(QStringLiteral(",%1,").arg(modelo)))
        return;
    QString problema;
    carregando(true, QStringLiteral("Exportando o XML e o PDF do %1...").arg(documento));
    try {
        if (!QDir().mkpath(destino)) {
            problema = QStringLiteral("Não foi possível usar a pasta: ") + destino;
        } else {
            QString mensagem;
            if (!exporta(destino, mensagem)) problema = mensagem;
        }
    } catch (...) {
        problema = TextoDaExcecao(std::current_exception());
    }
    try {
        carregando(false, QString());
    } catch (...) {
    }
    if (!problema.isEmpty())
        Tools->Aviso(QStringLiteral("Exportação automática"),
                     Linhas({QStringLiteral("O %1 foi AUTORIZADO normalmente, mas a cópia automática do XML/PDF "
                                            "não saiu:")
                                 .arg(documento),
                             problema, QString(),
                             QStringLiteral("Confira a pasta da exportação automática na aba Fiscal da Configuração.")}));
}
