#pragma once
// A identidade do computador em que o programa roda, para saber se a pasta do
// programa foi copiada ou clonada para outro: no Linux o /etc/machine-id (o
// /var/lib/dbus/machine-id quando ele falta), no Windows o MachineGuid do
// registro; e, só onde ele falta, os endereços das placas de rede fixas do
// computador. O nome da máquina não entra: máquinas clonadas de uma imagem o
// repetem. Placas virtuais, de VPN e USB não entram nunca: aparecem e somem
// no dia a dia de uma loja sem que o computador seja outro.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct TIdentidadeMaquina {
    QString Maquina;   // identificador do sistema ("" quando não foi possível ler)
    QStringList Rede;  // endereços físicos das placas fixas, em minúsculas e em ordem
};

// Uma placa de rede como o sistema a mostra.
enum class TTipoPlaca { Fixa, Virtual, USB, VPN };
struct TPlacaDeRede {
    QString Nome;
    QString Endereco; // endereço físico ("aa:bb:..."), como o sistema o dá
    TTipoPlaca Tipo = TTipoPlaca::Fixa;
};

// O que o sistema diz do computador: o identificador dele e as placas.
struct TFonteMaquina {
    QString Maquina;
    std::vector<TPlacaDeRede> Placas;
};

// A identidade que essa fonte dá: só as placas fixas, com endereço.
TIdentidadeMaquina IdentidadeDaFonte(const TFonteMaquina& fonte);

// As placas de uma pasta no formato de /sys/class/net (uma subpasta por
// placa), com o tipo de cada uma.
std::vector<TPlacaDeRede> PlacasDeRedeEm(const QString& pastaClasseNet);

// A identidade deste computador (a fonte verdadeira é lida uma vez por
// processo).
TIdentidadeMaquina IdentidadeDaMaquina();

// A identidade gravada (maquina, rede) é a deste computador? O identificador
// do sistema decide sozinho quando os dois lados o têm: uma placa trocada ou
// acrescentada não faz do computador outro. Sem ele, um endereço de rede
// gravado precisa ser de uma das placas de agora. Sem nenhuma testemunha dos
// dois lados, não é.
bool MesmaMaquina(const TIdentidadeMaquina& gravada, const TIdentidadeMaquina& atual);

// Troca a fonte do que o sistema diz (nullopt volta à verdadeira): os testes
// fazem o processo se ver com outra placa ou em outro computador.
void SubstituiFonteDaMaquina(const std::optional<TFonteMaquina>& fonte);
