#pragma once
// Base dos testes do restaurante: a base do caixa (banco com todas as
// tabelas, diálogos roteirizados, terminal 3 e usuário 1) e atalhos para
// itens de mesa e pedidos.
#include "restaurant/dbo.mesa_item.h"
#include "restaurant/model.mesa_item.h"
#include "tests/pos/PosTeste.h"

inline Currency C(const char* texto)
{
    return *Currency::DeTexto(QString::fromUtf8(texto));
}

class TesteRestaurante : public TestePos {
protected:
    int produto = 0;
    void SetUp() override
    {
        TestePos::SetUp();
        produto = Produto(QStringLiteral("10"), C("12.5"));
    }

    std::shared_ptr<IMesaItem> ItemMesa(int mesa, const char* qtd, const char* valor = "12.5", int vendedor = 1)
    {
        auto i = NovoMesaItem();
        i->SetMESA(mesa);
        i->GetProduto()->SetID(produto);
        i->GetVendedor()->SetID(vendedor);
        i->SetDESCR(QStringLiteral("Pizza grande"));
        i->SetVALOR(C(valor));
        i->SetQTD(C(qtd));
        return i;
    }
    // Inclui pelo modelo e devolve o ID (0 quando recusado).
    int IncluiMesa(int mesa, const char* qtd, const char* valor = "12.5")
    {
        int id = 0;
        if (!NovoMesaItemModel()->DefinirOperacao(1).DefinirItem(ItemMesa(mesa, qtd, valor)).salvar(id)) return 0;
        return id;
    }
};
