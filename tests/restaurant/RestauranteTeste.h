#pragma once
// Base dos testes do restaurante: a base do caixa (banco com todas as
// tabelas, diálogos roteirizados, terminal 3 e usuário 1) e atalhos para
// itens de mesa e pedidos.
#include "restaurant/dbo.item_restaurante.h"
#include "restaurant/model.item_restaurante.h"
#include "app/view.principal.h"
#include "restaurant/libBuscasRestaurante.h"
#include "tests/pos/PosTeste.h"

#include <QApplication>
#include <QTest>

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

    std::shared_ptr<IItemRestaurante> ItemMesa(int mesa, const char* qtd, const char* valor = "12.5", int vendedor = 1)
    {
        auto i = NovoItemRestaurante(TTipoItemRestaurante::Mesa);
        i->SetDONO(mesa);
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
        if (!NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->DefinirOperacao(1).DefinirItem(ItemMesa(mesa, qtd, valor)).salvar(id)) return 0;
        return id;
    }
};

// Base dos testes das telas: a janela principal sem a partida, logada, com o
// terminal e o usuário de novo (a janela refaz as configurações).
class TesteTelasRestaurante : public TesteRestaurante {
protected:
    std::unique_ptr<TPrincipalView> janela;

    void SetUp() override
    {
        TesteRestaurante::SetUp();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        janela->Logado = true;
        Config->SetTerminal(3);
        Config->SetUsuarioID(1);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    }
    void TearDown() override
    {
        BuscasRestaurante::DefineBuscaProduto({});
        BuscasRestaurante::DefineBuscaVendedor({});
        BuscasRestaurante::DefineBuscaCliente({});
        BuscasRestaurante::DefineMontaPizza({});
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TesteRestaurante::TearDown();
    }
    // Troca de tela como a janela faz e devolve a tela nova.
    template <class T>
    T* Abre(TTelaId tela, int id = 0)
    {
        janela->IDTela = id;
        janela->TrocaTela(tela);
        return qobject_cast<T*>(janela->FrameAtual.data());
    }
    // Roda as trocas de tela enfileiradas.
    void Processa()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};
