#pragma once
// Procura de produto por código numa conexão dada, para quem lê códigos um
// atrás do outro na mesma conexão (a tela do caixa). É a mesma procura de
// IProdutoModel::getPorCodigo, sem confirmar nem desfazer: a transação é de
// quem chama.
#include <QString>

class QStandardItemModel;
class TQuorDB;

// Produtos ativos cujo CPROD, CBARRA (até 30 caracteres) ou CEAN (até 14) é
// igual ao código ou ao código alternativo; colunas ID, CPROD, CBARRA, XPROD,
// VENDA, ESTOQUE e BALANCA. Código com mais de 60 caracteres: nada é feito e
// `dados` fica como estava. Erros do banco sobem como vieram.
void ProdutoPorCodigo(TQuorDB& db, const QString& codigo, QStandardItemModel& dados, const QString& codigoAlternativo);
