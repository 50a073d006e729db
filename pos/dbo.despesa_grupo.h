/*
 * Pairs an interface with its final implementation for a small record, an ID plus a cleaned
 * description, which an expense holds as a sub-object.
 */
#pragma once
// Grupo de despesas: uma linha de DESPESA_GRUPOS.
#include <QString>
#include <memory>

class IDespesaGrupo {
public:
    virtual ~IDespesaGrupo() = default;

    virtual QString GetDESCR() const = 0;
    virtual int GetID() const = 0;
    // LimpaTexto em maiúsculas, até 30 caracteres.
    virtual void SetDESCR(const QString& valor) = 0;
    virtual void SetID(int valor) = 0;
};

class TDespesaGrupo final : public IDespesaGrupo {
public:
    QString GetDESCR() const override { return FDESCR; }
    int GetID() const override { return FID; }
    void SetDESCR(const QString& valor) override;
    void SetID(int valor) override { FID = valor; }

private:
    QString FDESCR;
    // Stays 0 until SetID, which accepts any integer.
    int FID = 0;
};

std::shared_ptr<IDespesaGrupo> NovoDespesaGrupo();
