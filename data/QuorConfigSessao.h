#pragma once
// Quem trabalha e onde: o usuário logado (só em memória), o terminal desta
// máquina e o último vendedor escolhido nele (".\Config.ini"). É o que lê o
// modelo que grava um movimento em nome do usuário e do terminal.
#include <QString>

class IConfigSessao {
public:
    virtual ~IConfigSessao() = default;

    virtual int GetTerminal() = 0;
    virtual void SetTerminal(int valor) = 0;
    virtual int GetUltimoVendedor() = 0;
    virtual void SetUltimoVendedor(int valor) = 0;
    virtual QString GetUsuarioNome() = 0;
    virtual void SetUsuarioNome(const QString& valor) = 0;
    virtual int GetUsuarioID() = 0;
    virtual void SetUsuarioID(int valor) = 0;
};
