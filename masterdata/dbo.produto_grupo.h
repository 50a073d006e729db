/*
 * Holds a product group's description and number, with IProdutoGrupo as the type callers use and
 * TProdutoGrupo as its storage.
 */
#pragma once
// Grupo de produtos: uma linha da tabela PRODUTOS_GRUPOS.
#include <QString>
#include <memory>

class IProdutoGrupo {
public:
    virtual ~IProdutoGrupo() = default;

    virtual QString GetDESCR() const = 0;
    virtual int GetID() const = 0;
    virtual void SetDESCR(const QString& valor) = 0;
    virtual void SetID(int valor) = 0;
};

class TProdutoGrupo final : public IProdutoGrupo {
public:
    QString GetDESCR() const override { return FDESCR; }
    int GetID() const override { return FID; }
    // LimpaTexto em maiúsculas, até 30 caracteres.
    void SetDESCR(const QString& valor) override;
    void SetID(int valor) override { FID = valor; }

private:
    QString FDESCR;
    int FID = 0;
};

// TProduto's constructor calls this, so a new product starts with its own group, with ID 0 and no
// description.
std::shared_ptr<IProdutoGrupo> NovoProdutoGrupo();
