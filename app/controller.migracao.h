#pragma once
// Controlador da migração do sistema antigo: escolhe o backup, confirma,
// confere a senha do suporte e põe a thread de migração para rodar.
#include <functional>
#include <memory>

class TMigracaoThread;

class IMigracaoController {
public:
    virtual ~IMigracaoController() = default;
    // fim: chamado na thread da interface quando a migração termina (a
    // thread ainda vive: o relatório está nela). aoIniciar: chamado logo
    // antes de a thread começar (a tela mostra o carregando). true quando uma
    // migração começou; cancelar a escolha, responder não ou errar a senha do
    // suporte não começa nada.
    virtual bool Migrar(std::function<void(TMigracaoThread* thread)> fim,
                        std::function<void()> aoIniciar = {}) = 0;
};

class TMigracaoController final : public IMigracaoController {
public:
    bool Migrar(std::function<void(TMigracaoThread* thread)> fim, std::function<void()> aoIniciar = {}) override;
};

std::shared_ptr<IMigracaoController> NovoMigracaoController();
