#pragma once
// Usuário: uma linha da tabela USUARIOS levada entre as telas de login e de
// usuários e o modelo. Cada setter normaliza o valor.
//
// SENHA guarda o registro da senha como está no banco (resumo salgado
// "PBKDF2-SHA256$..." ou, numa linha antiga ainda não convertida, a forma
// codificada) quando o objeto vem do banco; para o login e para salvar uma
// senha nova leva a senha digitada, que o modelo confere ou transforma em
// resumo: a senha digitada nunca é gravada nem mostrada.
#include <QDateTime>
#include <QString>
#include <memory>

class IUsuario {
public:
    virtual ~IUsuario() = default;

    virtual bool GetATIVO() const = 0;
    virtual int GetID() const = 0;
    virtual QString GetNOME() const = 0;
    virtual QString GetSENHA() const = 0;
    virtual QDateTime GetULTIMO_ACESSO() const = 0;

    virtual void SetATIVO(bool valor) = 0;
    virtual void SetID(int valor) = 0;
    // LimpaTexto em maiúsculas, até 30 caracteres.
    virtual void SetNOME(const QString& valor) = 0;
    // Aparada dos caracteres abaixo de 33 nas pontas, até 100 caracteres.
    virtual void SetSENHA(const QString& valor) = 0;
    // Um momento depois de agora é ignorado (fica o anterior).
    virtual void SetULTIMO_ACESSO(const QDateTime& valor) = 0;

    virtual int GetVERSAO() const = 0;
    virtual void SetVERSAO(int valor) = 0;
};

class TUsuario final : public IUsuario {
public:
    bool GetATIVO() const override { return FATIVO; }
    int GetID() const override { return FID; }
    QString GetNOME() const override { return FNOME; }
    QString GetSENHA() const override { return FSENHA; }
    QDateTime GetULTIMO_ACESSO() const override { return FULTIMO_ACESSO; }

    void SetATIVO(bool valor) override { FATIVO = valor; }
    void SetID(int valor) override { FID = valor; }
    void SetNOME(const QString& valor) override;
    void SetSENHA(const QString& valor) override;
    void SetULTIMO_ACESSO(const QDateTime& valor) override;

    int GetVERSAO() const override { return FVERSAO; }
    void SetVERSAO(int valor) override { FVERSAO = valor; }

private:
    bool FATIVO = true;
    int FID = 0;
    QString FNOME;
    QString FSENHA;
    QDateTime FULTIMO_ACESSO = QDateTime::currentDateTime();
    int FVERSAO = 0;
};

std::shared_ptr<IUsuario> NovoUsuario();
