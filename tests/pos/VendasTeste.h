#pragma once
// Base dos testes do escritório de vendas: o banco do caixa com um caixa
// aberto no terminal 3, a janela principal (sem a partida) com as telas de
// vendas na tabela, e atalhos para montar vendas direto pelos modelos.
#include "app/QuorTelas.h"
#include "data/QuorConfig.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"
#include "pos/model.pagamento.h"
#include "pos/model.parcela.h"
#include "pos/model.venda.h"
#include "tests/pos/PosTeste.h"
#include "tests/pos/ValorTeste.h"

#include <QApplication>
#include <QTest>
#include <memory>

// Tela de volta dos testes (a lista de vendas quando ela não está em teste).
class TTelaVoltaVendas : public TPadraoView {
public:
    using TPadraoView::TPadraoView;
    int GetID() override { return 0; }
    void SetID(int) override {}
    // Guarda o ID que a janela passou na troca.
    void Iniciar() override { IDRecebido = PrincipalView ? PrincipalView->IDTela : -1; }
    int IDRecebido = -1;
};

class TesteVendas : public TestePos {
protected:
    int caixa = 0;
    int produto = 0;
    std::unique_ptr<TPrincipalView> janela;

    void SetUp() override
    {
        TestePos::SetUp();
        caixa = AbreCaixa(3);
        produto = Produto(QStringLiteral("P1"), Currency(10));
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        janela->setEnabled(true);
        janela->Logado = true;
        janela->resize(1366, 768);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        // A janela cria os objetos de serviço dela: terminal e usuário de novo.
        if (Config) {
            Config->SetTerminal(3);
            Config->SetUsuarioID(1);
            Config->SetUsuarioNome(QStringLiteral("GERENTE"));
        }
    }
    void TearDown() override
    {
        for (TTelaId t : {TTelaId::Vendas, TTelaId::VendaItens, TTelaId::VendaParcelas, TTelaId::VendaPagamentos})
            DefineFabricaTela(t, {});
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TestePos::TearDown();
    }

    // Roda as trocas de tela enfileiradas.
    static void Processa()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Abre a tela como a janela faz, com o ID de passagem; os botões da tela
    // aceitam cliques seguidos (o teste não espera o intervalo do botão).
    template <class T>
    T* Abre(TTelaId tela, int id = 0)
    {
        janela->IDTela = id;
        janela->TrocaTela(tela);
        Processa();
        auto* t = qobject_cast<T*>(janela->FrameAtual.data());
        if (t)
            for (TBotao* b : t->template findChildren<TBotao*>()) b->SetIntervaloClique(0);
        return t;
    }
    // Tecla na janela principal (roteada pelo número da tela).
    void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QTest::keyClick(janela.get(), tecla, mod);
        Processa();
    }

    int NovaVenda(int cliente = 1)
    {
        int id = 0;
        EXPECT_TRUE(NovoVendaModel()->grava(cliente, 1, 1, caixa, id));
        return id;
    }
    void Item(int venda, const char* valor, const char* qtd, const char* desconto = "0")
    {
        banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, "
                                     "DESCONTO) VALUES (%1, %2, 1, 'ITEM', %3, %4, %5)")
                          .arg(venda)
                          .arg(produto)
                          .arg(QString::fromUtf8(valor), QString::fromUtf8(qtd), QString::fromUtf8(desconto)));
    }
    int Pagamento(int venda, int forma, const char* valor, int parcela = 0)
    {
        int id = 0;
        if (parcela > 0)
            NovoPagamentoModel()->recebeParcela(venda, caixa, forma, 1, 0, parcela, C(valor), Currency(), Currency(),
                                                Currency(), QString(), id);
        else
            NovoPagamentoModel()->grava(venda, caixa, forma, 1, 0, C(valor), Currency(), QString(), id);
        NovoVendaModel()->reanalisa(venda);
        return id;
    }
    int Parcela(int venda, const char* valor, const QDate& venc, const char* descr = "1/1")
    {
        int id = 0;
        NovoParcelaModel()->grava(venda, 1, 1, QString::fromUtf8(descr), C(valor), venc, id);
        NovoVendaModel()->reanalisa(venda);
        return id;
    }
};
