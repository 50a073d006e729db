#pragma once
// O banco que não se abre ou não se lê inteiro (arquivo que não é banco,
// arquivo menor do que o banco diz ter, página estragada): como reconhecer o
// erro em qualquer leitura e o que dizer ao usuário.
#include "data/QuorDB.h"

#include <exception>

// A mensagem já é a do usuário (o que houve e o que fazer) e passa adiante
// sem outra moldura.
class EBancoDanificado : public EQuor {
public:
    using EQuor::EQuor;
};

// O erro é de um banco danificado (em qualquer leitura, não só na abertura)?
bool BancoDanificado(const std::exception& e);

// O que dizer do banco danificado: o que houve e o que fazer. Numa pasta que
// guarda uma loja (backups, ou dados lançados no banco `db`, quando ele ainda
// responde) a mensagem começa por não apagar, chamar o suporte e onde estão
// os backups; num servidor, nunca manda apagar. Sem `db`, o arquivo nem abriu.
QString MensagemBancoDanificado(const TParametrosConexao& p, const std::exception& e, TQuorDB* db = nullptr);
