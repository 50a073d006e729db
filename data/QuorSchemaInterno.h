#pragma once
// Peças internas do esquema: cada área monta as suas tabelas e QuorSchema.cpp
// as junta na ordem de criação.
#include "data/QuorSchema.h"

#include <initializer_list>
#include <utility>

namespace QuorSchema {

// Texto do tipo de uma coluna VARCHAR "ci": compara sem caixa e sem acento.
inline constexpr const char* kColacaoCI = "CHARACTER SET UTF8 COLLATE UNICODE_CI_AI";

// Monta "CREATE TABLE <nome> (<colunas>)". Nas colunas, "VARCHAR(n) CI" é
// abreviação de "VARCHAR(n) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI".
QString CriaTabela(const QString& nome, const QString& colunas);

// Monta "CREATE INDEX <indice> ON <tabela> (<colunas>)".
QString CriaIndice(const QString& indice, const QString& tabela, const QString& colunas);

// Uma tabela com o seu CREATE TABLE, os índices (nome, colunas) na ordem dada
// e as linhas padrão (INSERTs) na ordem dada.
TTabelaSchema Tabela(const QString& nome, const QString& colunas,
                     std::initializer_list<std::pair<const char*, const char*>> indices = {},
                     const QStringList& linhasPadrao = {});

// Texto entre aspas simples, com as aspas internas dobradas.
QString Aspas(const QString& texto);

// As tabelas de cada área (cada lista na ordem em que a área as cria).
std::vector<TTabelaSchema> TabelasCadastros();   // configuração, usuários, cadastros, produtos
std::vector<TTabelaSchema> TabelasVendas();      // caixa, vendas, financeiro, restaurante
std::vector<TTabelaSchema> TabelasNF();          // NF-e e NFC-e
std::vector<TTabelaSchema> TabelasCTeMDFe();     // CT-e e MDF-e
std::vector<TTabelaSchema> TabelasCompras();     // entrada por XML e distribuição DF-e
std::vector<TTabelaSchema> TabelasReferencia();  // tabelas de referência carregadas de arquivos

// Nomes das tabelas na ordem de criação (satisfaz as chaves estrangeiras).
const QStringList& OrdemDeCriacao();

}  // namespace QuorSchema
