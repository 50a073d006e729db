#pragma once
// Objeto de configuração (global Config): configurações desta máquina
// (".\Config.ini", seção [DADOS]) e configurações da empresa (tabela CONFIG).
#include <QString>

class IConfig {
public:
    virtual ~IConfig() = default;
};

class TConfig final : public IConfig {
public:
    TConfig();
    ~TConfig() override;
};
