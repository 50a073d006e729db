#pragma once
// Outra estação segurando uma linha bem na primeira tentativa de gravar na
// tabela: um gatilho BEFORE INSERT da tabela mexe, só na primeira vez (contada
// por uma sequência, que não volta atrás com o desfazer), numa linha que uma
// conexão à parte mantém presa sem confirmar. A gravação esbarra na trava uma
// vez, sem depender de relógio nem de threads; quem espera e tenta de novo
// grava na segunda tentativa, quem não espera falha.
#include "data/QuorDB.h"
#include "data/FirebirdCliente.h"
#include "tests/support/BancoTeste.h"

#include <QString>

class TLinhaPresaUmaVez {
public:
    TLinhaPresaUmaVez(const TBancoTeste& banco, const QString& tabela) : m_banco(banco)
    {
        banco.Executa(QStringLiteral("CREATE TABLE TESTE_PRESA (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)"));
        banco.Executa(QStringLiteral("INSERT INTO TESTE_PRESA (ID, V) VALUES (1, 0)"));
        banco.Executa(QStringLiteral("CREATE SEQUENCE TESTE_TENTATIVAS"));
        banco.Executa(QStringLiteral("CREATE TRIGGER TESTE_ESBARRA FOR ") + tabela +
                      QStringLiteral(" BEFORE INSERT AS BEGIN "
                                     "IF (GEN_ID(TESTE_TENTATIVAS, 1) = 1) THEN "
                                     "UPDATE TESTE_PRESA SET V = V + 1 WHERE ID = 1; END"));
        m_outra.Query.SetSQL(QStringLiteral("UPDATE TESTE_PRESA SET V = 9 WHERE ID = 1"));
        m_outra.Query.ExecSQL();
    }
    ~TLinhaPresaUmaVez() { DesfazTransacao(m_outra); }
    TLinhaPresaUmaVez(const TLinhaPresaUmaVez&) = delete;
    TLinhaPresaUmaVez& operator=(const TLinhaPresaUmaVez&) = delete;

    // Quantas vezes o gatilho rodou (tentativas de gravar na tabela).
    int Tentativas() const
    {
        return int(m_banco.Inteiro(QStringLiteral("SELECT GEN_ID(TESTE_TENTATIVAS, 0) FROM RDB$DATABASE")));
    }

private:
    const TBancoTeste& m_banco;
    TQuorDB m_outra;
};
