#pragma once
// Banco de teste: um banco Firebird real, criado pela API do cliente na pasta
// temporária do teste (servidor embarcado, ou o servidor de teste), e
// apontado como o banco do programa enquanto o objeto vive. Com esquema, as
// tabelas vêm de CriaTabelas (feito uma vez por processo e copiado).
#include "data/QuorDB.h"
#include "tests/support/PastaTemporaria.h"

class TServidorFirebird;

class TBancoTeste {
public:
    // Banco embarcado "DB.fdb" na pasta do programa (a pasta do teste).
    explicit TBancoTeste(bool comSchema = false);
    // Banco servido pelo servidor de teste (tipo Rede Linux).
    TBancoTeste(TServidorFirebird& servidor, bool comSchema = false);
    ~TBancoTeste();
    TBancoTeste(const TBancoTeste&) = delete;
    TBancoTeste& operator=(const TBancoTeste&) = delete;

    // Caminho do arquivo do banco.
    QString Caminho() const { return m_caminho; }
    const TParametrosConexao& Parametros() const { return m_parametros; }
    // Roda um comando e confirma (preparação de dados do teste).
    void Executa(const QString& sql) const;
    // Um valor inteiro de uma consulta (primeira coluna da primeira linha).
    int64_t Inteiro(const QString& sql) const;

private:
    void Cria(bool comSchema);
    QString m_caminho;
    TParametrosConexao m_parametros;
};

// Base de testes com pasta própria e banco vazio.
class TesteComBanco : public TesteComPasta {
protected:
    TBancoTeste banco;
};

// Base de testes com pasta própria e banco com todas as tabelas.
class TesteComSchema : public TesteComPasta {
protected:
    TesteComSchema() : banco(true) {}
    TBancoTeste banco;
};
