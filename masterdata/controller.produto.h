#pragma once
// Controlador de produtos: abre a lista (tela 8) e o cadastro (tela 9) pela
// janela principal e salva um produto pelo modelo; depois de incluir ou
// alterar, volta para a lista no produto salvo (a menos que o cadastro tenha
// uma tela de retorno).
#include "masterdata/dbo.produto.h"

#include <memory>

class IProdutoController {
public:
    virtual ~IProdutoController() = default;
    // 1 novo, 2 edição.
    virtual IProdutoController& DefinirOperacao(int operacao) = 0;
    virtual IProdutoController& DefinirProduto(std::shared_ptr<IProduto> produto) = 0;
    virtual IProdutoController& DefinirID(int id) = 0;
    virtual void AbreCadastro() = 0;
    // O ID sai com o do produto salvo.
    virtual bool salvar() = 0;
    virtual IProdutoController& DefinirVoltaLista(bool volta) = 0;
    virtual void AbreLista() = 0;
    virtual int GetID() const = 0;
};

class TProdutoController final : public IProdutoController {
public:
    IProdutoController& DefinirOperacao(int operacao) override;
    IProdutoController& DefinirProduto(std::shared_ptr<IProduto> produto) override;
    IProdutoController& DefinirID(int id) override;
    void AbreCadastro() override;
    bool salvar() override;
    IProdutoController& DefinirVoltaLista(bool volta) override;
    void AbreLista() override;
    int GetID() const override { return FID; }

private:
    int FID = 0;
    int FOperacao = 0;
    std::shared_ptr<IProduto> FProduto;
    bool FVoltaLista = true;
};

std::shared_ptr<IProdutoController> NovoProdutoController();

