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

namespace QuorSchema {

// Uma referência conferida sem índice: a coluna, a tabela cujo ID ela nomeia
// e a chave estrangeira que os bancos de antes tinham no lugar dela.
struct TReferenciaConferida {
    const char* Coluna;
    const char* Tabela;
    const char* ChaveAntiga;
};

// A conferência das referências de uma tabela da venda: uma restrição do
// banco, como a chave estrangeira (a linha que aponta para o que não existe é
// recusada na inclusão e na alteração), mas sem índice. Cada índice de chave
// custava uma página gravada a cada linha incluída (e outra a cada linha
// apagada, no carrinho), e nenhuma busca procura essas linhas por essas
// colunas sem outro filtro que já as delimita (a venda, o caixa, o período).
// Nenhum caminho do programa apaga usuário, vendedor, produto, tipo de venda
// ou forma de pagamento, nem muda o ID deles (saem pelo ATIVO), e só a
// exclusão do pai pedia o índice da chave.
struct TConferenciaReferencias {
    const char* Tabela;
    const char* Restricao;
    std::vector<TReferenciaConferida> Referencias;
};

// As conferências do esquema, na ordem em que a partida as põe nos bancos de antes.
const std::vector<TConferenciaReferencias>& ConferenciasSemIndice();

// "CONSTRAINT <restrição> CHECK (...)" da conferência.
QString RestricaoReferencias(const TConferenciaReferencias& c);

// As tabelas sem chave primária, com o ID do gerador e nada que aponte para
// elas: o carrinho (CAIXA_ITENS), que só guarda as linhas das vendas em curso
// e é lido inteiro pelo terminal ou pela linha; e os impostos do item da NF,
// sempre buscados pelo item (ID_ITEM).
const QStringList& TabelasSemChavePrimaria();

// A do carrinho (CAIXA_ITENS), que entra e sai a cada venda.
inline constexpr const char* kRestricaoCarrinho = "CK_CAIXA_ITENS_REFERENCIAS";
}  // namespace QuorSchema
