#pragma once
// Operações do modelo de produtos que servem aos relatórios e às ferramentas
// de regra fiscal (lista de compras, listas por NCM/CEST e por regra,
// atribuição de regra em lote) e o arquivo de itens da balança. O modelo de
// produtos as chama; ninguém mais precisa deste cabeçalho.
#include <QString>
#include <QStringList>

class QStandardItemModel;

namespace ProdutoListas {

void getListaCompras(QStandardItemModel& dados, int idFornecedor);
void getPorNCMCest(QStandardItemModel& dados, const QString& ncm, const QString& cest);
void getPorTrib(QStandardItemModel& dados, int idTrib);
int AtribuiTrib(const QStringList& ids, int idTrib);
bool GerarArquivoBalanca(QString& arquivo, int& quantidade);

// Descrição para a balança: só ASCII (acentos e símbolos trocados por letras
// simples; o que não tem equivalente vira "?"), no máximo 25 caracteres.
QString DescricaoBalanca(const QString& descricao);

} // namespace ProdutoListas
