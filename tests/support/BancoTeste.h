#pragma once
// Banco de teste: um banco Firebird real, criado pela API do cliente na pasta
// temporária do teste (servidor embarcado, ou o servidor de teste), e
// apontado como o banco do programa enquanto o objeto vive. Com esquema, as
// tabelas vêm de CriaTabelas (feito uma vez por processo e copiado).
//
// O banco de teste grava sem esperar o disco (gravação forçada desligada,
// como "gfix -write async"): cada confirmação deixaria de esperar o disco
// sem mudar o que o teste vê. Quem testa o que sobrevive a uma estação morta,
// a uma queda de energia ou a uma restauração pede TGravacao::Forcada, como
// o banco que o programa cria.
#include "data/QuorDB.h"
#include "tests/support/PastaTemporaria.h"

class TServidorFirebird;

enum class TGravacao { Assincrona, Forcada };

class TBancoTeste {
public:
    // Banco embarcado "DB.fdb" na pasta do programa (a pasta do teste).
    explicit TBancoTeste(bool comSchema = false, TGravacao gravacao = TGravacao::Assincrona);
    // Banco servido pelo servidor de teste (tipo Rede Linux).
    TBancoTeste(TServidorFirebird& servidor, bool comSchema = false, TGravacao gravacao = TGravacao::Assincrona);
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

    // Gravação forçada do banco como o motor a informa (MON$FORCED_WRITES).
    bool GravacaoForcada() const;

private:
    void Cria(bool comSchema, TGravacao gravacao);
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
    explicit TesteComSchema(TGravacao gravacao) : banco(true, gravacao) {}
    TBancoTeste banco;
};

// Liga ou desliga a gravação forçada de um banco (o que "gfix -write sync" e
// "gfix -write async" fazem), por um anexo só para isso.
void DefineGravacaoForcada(const TParametrosConexao& p, bool forcada);
