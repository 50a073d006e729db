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

// A conferência das referências de uma linha do carrinho (CAIXA_ITENS): o
// usuário, o vendedor e o produto dela existem. Uma restrição do banco, como
// a chave estrangeira, mas sem índice: o carrinho entra e sai a cada venda, e
// cada índice custava uma página gravada na entrada e outra na saída de cada
// linha. Nenhum caminho do programa apaga usuário, vendedor ou produto (saem
// pelo ATIVO).
namespace QuorSchema {
inline constexpr const char* kRestricaoCarrinho = "CK_CAIXA_ITENS_REFERENCIAS";
QString RestricaoReferenciasCarrinho();
}  // namespace QuorSchema
