#pragma once
// A identidade do computador em que o programa roda, para saber se a pasta do
// programa foi copiada ou clonada para outro: no Linux o /etc/machine-id (o
// /var/lib/dbus/machine-id quando ele falta), no Windows o MachineGuid do
// registro; e, como segunda testemunha, os endereços das placas de rede.
// O nome da máquina não entra: máquinas clonadas de uma imagem o repetem.
#include <QString>
#include <QStringList>

#include <optional>

struct TIdentidadeMaquina {
    QString Maquina;   // identificador do sistema ("" quando não foi possível ler)
    QStringList Rede;  // endereços físicos das placas de rede, em minúsculas e em ordem
};

// A identidade deste computador (lida uma vez por processo).
TIdentidadeMaquina IdentidadeDaMaquina();

// A identidade gravada (maquina, rede) é a deste computador? O identificador
// do sistema decide quando os dois lados o têm; o endereço de rede gravado
// precisa ser de uma das placas de agora (uma placa a mais não muda nada).
// Sem nenhuma testemunha dos dois lados, não é.
bool MesmaMaquina(const TIdentidadeMaquina& gravada, const TIdentidadeMaquina& atual);

// Só para os testes: faz o processo se ver como outro computador (nullopt
// volta à identidade verdadeira).
void SubstituiIdentidadeDaMaquina(const std::optional<TIdentidadeMaquina>& identidade);
