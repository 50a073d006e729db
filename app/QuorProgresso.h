#pragma once
// Progresso de uma tarefa (normalmente de uma thread) para a tela de carregamento.
#include <QString>
#include <memory>

class IQuorProgresso {
public:
    virtual ~IQuorProgresso() = default;
    // total, posição, título, texto; o título vem primeiro.
    virtual void Atualiza(int total, int posicao, const QString& titulo, const QString& texto) = 0;
};
