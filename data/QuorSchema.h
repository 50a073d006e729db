#pragma once
// O esquema do banco: cada tabela com os comandos que a criam (CREATE TABLE,
// índices e linhas padrão), na ordem de criação que satisfaz as chaves estrangeiras.
#include <QString>
#include <QStringList>
#include <vector>

struct TTabelaSchema {
    QString Nome;          // nome da tabela, em maiúsculas
    QStringList Comandos;  // um comando SQL por item, sem ";" final, na ordem de execução
};

// As tabelas do programa, na ordem de criação.
const std::vector<TTabelaSchema>& TabelasDoSchema();
