#pragma once
// Produtos e estoque (tabela CONFIG): margem padrão, etiqueta automática
// na entrada e a etiqueta de balança lida no código de barras.
#include "platform/Currency.h"

#include <QString>

class IConfigEstoque {
public:
    virtual ~IConfigEstoque() = default;

    virtual Currency GetMargemPadrao() = 0;
    virtual void SetMargemPadrao(Currency valor) = 0;
    virtual bool GetEtiquetaAuto() = 0;
    virtual void SetEtiquetaAuto(bool valor) = 0;
    // Etiqueta de balança: 0 sem etiquetas, 1 valor em R$, 2 peso em kg.
    virtual int GetBalancaConteudo() = 0;
    virtual void SetBalancaConteudo(int valor) = 0;
    virtual QString GetBalancaPrefixo() = 0;
    virtual void SetBalancaPrefixo(const QString& valor) = 0;
    virtual int GetBalancaDigitos() = 0;
    virtual void SetBalancaDigitos(int valor) = 0;
    virtual int GetBalancaValor() = 0;
    virtual void SetBalancaValor(int valor) = 0;
};
