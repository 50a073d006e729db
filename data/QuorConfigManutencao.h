#pragma once
// Manutenção desta máquina (".\Config.ini"): a pasta e o modo do backup, a
// atualização dos relatórios, a última verificação das tabelas e o hash do
// sistema instalado.
#include <QDateTime>
#include <QString>

class IConfigManutencao {
public:
    virtual ~IConfigManutencao() = default;

    virtual QString GetLocalBackup() = 0;
    virtual void SetLocalBackup(const QString& valor) = 0;
    virtual bool GetBackupOnline() = 0;
    virtual void SetBackupOnline(bool valor) = 0;
    virtual bool GetAtualizarReports() = 0;
    virtual void SetAtualizarReports(bool valor) = 0;
    virtual QDateTime GetUltimaVerificacaoTabelas() = 0;
    virtual void SetUltimaVerificacaoTabelas(const QDateTime& valor) = 0;
    virtual QString GetHashSistema() = 0;
    virtual void SetHashSistema(const QString& valor) = 0;
};
