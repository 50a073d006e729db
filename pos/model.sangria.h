#pragma once
// Modelo das sangrias: lista do caixa aberto do terminal, carga e gravação
// (1 inclui no caixa aberto do terminal, 2 altera descrição e valor,
// 3 desativa, 4 reativa). Cada operação usa a sua conexão e confirma na hora.
#include "data/QuorConfigPapel.h"
#include "pos/dbo.sangria.h"

#include <memory>

class QStandardItemModel;

class ISangriaModel {
public:
    virtual ~ISangriaModel() = default;

    virtual ISangriaModel& DefinirModo(int modo) = 0;
    virtual ISangriaModel& DefinirSangria(std::shared_ptr<ISangria> sangria) = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Sempre um objeto novo; ID 0 quando não existe.
    virtual std::shared_ptr<ISangria> find(int id) = 0;
    virtual int CaixaAbertoDoPDV(int pdv) = 0;
    virtual int Quantidade() = 0;
    // ID, DATA, HORA, DESCR, VALOR, ATIVO das sangrias do caixa aberto deste
    // terminal com a situação pedida, das mais novas para as mais antigas.
    virtual void get(QStandardItemModel& dados, bool ativo) = 0;
};

class TSangriaModel final : public ISangriaModel {
public:
    TSangriaModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TSangriaModel(std::shared_ptr<IConfigSessao> sessao) : Config(std::move(sessao)) {}

    ISangriaModel& DefinirModo(int modo) override;
    ISangriaModel& DefinirSangria(std::shared_ptr<ISangria> sangria) override;
    bool salvar(int& id) override;
    bool salvar() override;
    std::shared_ptr<ISangria> find(int id) override;
    int CaixaAbertoDoPDV(int pdv) override;
    int Quantidade() override;
    void get(QStandardItemModel& dados, bool ativo) override;

private:
    int FModo = 0;
    std::shared_ptr<ISangria> FSangria;
    // Configurações que a classe lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};

std::shared_ptr<ISangriaModel> NovoSangriaModel();
