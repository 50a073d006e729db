#pragma once
// Restaurante (tabela CONFIG): o produto que leva os sabores da pizza.
#include <QString>

class IConfigRestaurante {
public:
    virtual ~IConfigRestaurante() = default;

    virtual QString GetPizzaCProd() = 0;
    virtual void SetPizzaCProd(const QString& valor) = 0;
};
