#pragma once
// Controlador de clientes: abre a lista (tela 4) e o cadastro (tela 5) pela
// janela principal e salva um cliente pelo modelo.
#include "masterdata/dbo.cliente.h"

#include <memory>

class IClienteController {
public:
    virtual ~IClienteController() = default;
    virtual void AbreLista() = 0;
    virtual void AbreCadastro() = 0;
    virtual IClienteController& DefinirOperacao(int operacao) = 0;
    virtual IClienteController& DefinirID(int id) = 0;
    virtual IClienteController& DefinirCliente(std::shared_ptr<ICliente> cliente) = 0;
    // Depois de inserir ou alterar, abre a lista no cliente salvo (padrão: sim).
    virtual IClienteController& DefinirVoltaLista(bool voltaLista) = 0;
    virtual bool salvar() = 0;
    // ID salvo pelo último salvar.
    virtual int GetID() = 0;
};

class TClienteController final : public IClienteController {
public:
    void AbreLista() override;
    void AbreCadastro() override;
    IClienteController& DefinirOperacao(int operacao) override;
    IClienteController& DefinirID(int id) override;
    IClienteController& DefinirCliente(std::shared_ptr<ICliente> cliente) override;
    IClienteController& DefinirVoltaLista(bool voltaLista) override;
    bool salvar() override;
    int GetID() override { return FID; }

private:
    int FOperacao = 0;
    int FID = 0;
    std::shared_ptr<ICliente> FCliente;
    bool FVoltaLista = true;
};

std::shared_ptr<IClienteController> NovoClienteController();

