#pragma once
// Peças comuns das mesas, dos pedidos e dos orçamentos: leitura das células
// do conjunto em memória pelo nome do campo, textos repetidos e o teste do
// RETURNING de uma gravação condicional.
#include "masterdata/dbo.produto.h"
#include "platform/Currency.h"

#include <QList>
#include <QString>
#include <QVariant>

class QStandardItemModel;
class TQuorQuery;

namespace RestauranteComum {

inline const QString Travessao = QStringLiteral("\u2014");
// Aviso de uma alteração ou exclusão que achou o item já fechado (excluído
// ou faturado em outro terminal).
inline const QString AvisoItemFechado =
    QStringLiteral("O item não está mais em aberto: foi excluído ou faturado em outro terminal. Nada foi alterado.");

// "%.2d": ao menos dois dígitos (7 → "07").
QString DoisDigitos(int n);
// O comando com RETURNING achou linha (um UPDATE que não acha devolve NULLs).
bool Retornou(const TQuorQuery& q);
// :DATA e :HORA com agora no relógio do estado da empresa (lançamento e baixa
// de pedidos e itens), e não no fuso da máquina.
void PoeDataHoraNaUF(TQuorQuery& q);

// Coluna do campo pelo cabeçalho; -1 quando não há.
int Coluna(const QStandardItemModel& dados, const QString& campo);
QVariant Valor(const QStandardItemModel& dados, int linha, const QString& campo);
QString Texto(const QStandardItemModel& dados, int linha, const QString& campo);
int Inteiro(const QStandardItemModel& dados, int linha, const QString& campo);
Currency Dinheiro(const QStandardItemModel& dados, int linha, const QString& campo);
void DefineTexto(QStandardItemModel& dados, int linha, const QString& campo, const QString& texto);

// Produto de uma linha de TProdutoModel.getPorCodigo (ID, CPROD, CBARRA,
// XPROD, VENDA, ESTOQUE e BALANCA).
std::shared_ptr<IProduto> ProdutoDaLinha(const QStandardItemModel& dados, int linha);

// Linha marcada com "X" na coluna SEL.
bool Marcada(const QStandardItemModel& dados, int linha);

} // namespace RestauranteComum
