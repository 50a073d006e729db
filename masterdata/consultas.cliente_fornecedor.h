#pragma once
// Consultas de empresa (CNPJ) e de CEP usadas pelos cadastros de clientes e
// fornecedores. Elas pertencem à ponte fiscal (Dox); enquanto a ponte não as
// oferece, as telas chamam a implementação registrada aqui. Sem nenhuma
// registrada, as consultas conferem os argumentos e dizem que não acharam.
#include <QDate>
#include <QString>
#include <memory>

// Dados de uma empresa ou endereço achados numa consulta.
struct TDadosEmpresa {
    QString Razao;
    QString Fantasia;
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString UF;
    QString Municipio;
    QString Telefone;
    QString Email;
    int CEP = 0;        // 0 quando não se sabe
    QDate Abertura;     // data de abertura da empresa; inválida quando não veio
    int CRT = 0;        // regime tributário (1 a 4) quando se sabe
};

class IConsultasCadastro {
public:
    virtual ~IConsultasCadastro() = default;
    // Dados da empresa do CNPJ. Falha: avisa e leva o usuário ao site da Receita.
    virtual void ConsultaCNPJ(const QString& cnpj, TDadosEmpresa& dados) = 0;
    // Endereço do CEP (logradouro, bairro, município e UF).
    virtual void ConsultaCEP(const QString& cep, TDadosEmpresa& dados) = 0;
    // CEP e endereço pelo município, logradouro, bairro e UF.
    virtual void ConsultaCEP(const QString& municipio, const QString& logradouro, TDadosEmpresa& dados,
                             const QString& bairro, const QString& uf) = 0;
};

// A implementação em uso (a registrada, ou a que só confere e não acha nada).
IConsultasCadastro& ConsultasCadastro();
// Registra a implementação (nulo volta à padrão).
void DefineConsultasCadastro(std::shared_ptr<IConsultasCadastro> consultas);

// Inscrição estadual válida para a UF (conferência dos dígitos).
bool ValidaIECadastro(const QString& uf, const QString& ie);
