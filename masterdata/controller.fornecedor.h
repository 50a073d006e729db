/*
 * Declares the chainable supplier interface and its one implementation, whose fields carry the
 * values from the setters to the later open or save call.
 */
#pragma once
// Controlador de fornecedores: abre a lista (tela 6) e o cadastro (tela 7)
// pela janela principal e salva um fornecedor pelo modelo.
#include "masterdata/dbo.fornecedor.h"

#include <memory>

class IFornecedorController {
public:
    virtual ~IFornecedorController() = default;
    virtual void AbreLista() = 0;
    virtual void AbreCadastro() = 0;
    virtual IFornecedorController& DefinirID(int id) = 0;
    virtual IFornecedorController& DefinirOperacao(int operacao) = 0;
    virtual IFornecedorController& DefinirFornecedor(std::shared_ptr<IFornecedor> fornecedor) = 0;
    virtual bool salvar() = 0;
};

class TFornecedorController final : public IFornecedorController {
public:
    void AbreLista() override;
    void AbreCadastro() override;
    IFornecedorController& DefinirID(int id) override;
    IFornecedorController& DefinirOperacao(int operacao) override;
    IFornecedorController& DefinirFornecedor(std::shared_ptr<IFornecedor> fornecedor) override;
    bool salvar() override;

private:
    // Values 1 and 2 make a successful save reopen the list. The initial 0 matches neither, so a
    // save without DefinirOperacao stays on the current screen.
    int FOperacao = 0;
    int FID = 0;
    std::shared_ptr<IFornecedor> FFornecedor;
};

std::shared_ptr<IFornecedorController> NovoFornecedorController();

