#pragma once
// Envio à contabilidade (tabela CONFIG): o contador e o seu e-mail.
#include <QString>

class IConfigContabilidade {
public:
    virtual ~IConfigContabilidade() = default;

    virtual int GetContabilidadeID() = 0;
    virtual void SetContabilidadeID(int valor) = 0;
    virtual QString GetContabilidadeEmail() = 0;
    virtual void SetContabilidadeEmail(const QString& valor) = 0;
};
