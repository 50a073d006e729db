#pragma once
// Modelo das regras fiscais (tabela TRIB): carrega uma regra, lista as regras
// e grava uma regra (1 inclui, 2 altera) com trava otimista pela VERSAO. Não
// calcula imposto. Cada chamada abre a sua conexão e confirma na hora.
#include "masterdata/dbo.trib.h"

#include <QString>
#include <QStringList>
#include <memory>

class QStandardItemModel;

class ITribModel {
public:
    virtual ~ITribModel() = default;

    // A regra do ID definido, sempre num objeto novo (ID 0 quando não existe).
    virtual void find(std::shared_ptr<ITrib>& trib) = 0;
    // As colunas pedidas de todas as regras, por descrição.
    virtual void get(QStandardItemModel& dados, const QStringList& campos) = 0;
    virtual ITribModel& DefinirModo(int modo) = 0;
    virtual ITribModel& DefinirID(int id) = 0;
    virtual ITribModel& DefinirTrib(std::shared_ptr<ITrib> trib) = 0;
    // true quando a linha foi gravada; id = o ID gravado (0 quando recusou
    // antes de tentar; o ID da regra num conflito de versão).
    virtual bool salvar(int& id) = 0;
};

class TTribModel final : public ITribModel {
public:
    void find(std::shared_ptr<ITrib>& trib) override;
    void get(QStandardItemModel& dados, const QStringList& campos) override;
    ITribModel& DefinirModo(int modo) override;
    ITribModel& DefinirID(int id) override;
    ITribModel& DefinirTrib(std::shared_ptr<ITrib> trib) override;
    bool salvar(int& id) override;

private:
    int FModo = 0;
    int FID = 0;
    std::shared_ptr<ITrib> FTrib;
};

std::shared_ptr<ITribModel> NovoTribModel();

// Texto do aviso de conflito de versão ou de trava (outro usuário gravou ou
// está gravando o mesmo registro).
QString AvisoConflitoTrib();
