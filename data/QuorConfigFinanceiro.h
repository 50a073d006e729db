#pragma once
// Contas a receber (tabela CONFIG): multa e juros padrão das parcelas em
// atraso, se o acréscimo é cobrado e se o atraso bloqueia a venda a prazo.
#include "platform/Currency.h"

class IConfigFinanceiro {
public:
    virtual ~IConfigFinanceiro() = default;

    virtual Currency GetMultaPadrao() = 0;
    virtual void SetMultaPadrao(Currency valor) = 0;
    virtual Currency GetJurosPadrao() = 0;
    virtual void SetJurosPadrao(Currency valor) = 0;
    virtual bool GetCobrarAcrescimoPadrao() = 0;
    virtual void SetCobrarAcrescimoPadrao(bool valor) = 0;
    virtual bool GetBloqueiaAtraso() = 0;
    virtual void SetBloqueiaAtraso(bool valor) = 0;
};
