#pragma once
// O estorno de uma venda, lido das linhas dele a cada leitura: as linhas de
// PAGAMENTOS com ESTORNO_VENDA (valor negativo, no caixa aberto em que o
// estorno foi feito) contra o que a venda recebeu (as outras linhas ativas
// dela). Nenhuma marca guardada decide: excluir uma linha do estorno devolve
// à venda o que ela tirou, e a leitura seguinte já vê o estorno em parte (ou
// nenhum). VENDAS.ESTORNADO e VENDAS.DEVOLVIDA são cópias refeitas por
// IVendaModel.reanalisa na mesma transação de cada mudança de pagamento, só
// para quem ainda lê as colunas (uma estação com o programa antigo); o
// programa lê estas expressões.
//
// `venda` é a expressão SQL do ID da venda na consulta (por exemplo "V.ID").
// As subconsultas vão pelo índice de PAGAMENTOS.ID_VENDA.

#include <QString>

namespace EstornoVendaSQL {

// O que já voltou ao cliente (positivo; 0 sem estorno).
inline QString Estornado(const QString& venda)
{
    return QStringLiteral("COALESCE((SELECT -SUM(PGEST.VALOR) FROM PAGAMENTOS PGEST\n"
                          "           WHERE PGEST.ID_VENDA = %1 AND PGEST.ATIVO = TRUE\n"
                          "             AND PGEST.ESTORNO_VENDA = TRUE), 0)")
        .arg(venda);
}

// Devolvida inteira: há linha de estorno ativa e o estornado cobre tudo o que
// a venda recebeu (a soma das linhas ativas não passa de zero). A venda que
// nada recebeu e teve as parcelas canceladas pelo estorno tem a linha de
// 0,00 dele.
inline QString Devolvida(const QString& venda)
{
    return QStringLiteral("COALESCE((SELECT IIF(SUM(IIF(PGDEV.ESTORNO_VENDA = TRUE, 1, 0)) > 0\n"
                          "                     AND SUM(PGDEV.VALOR) <= 0, TRUE, FALSE)\n"
                          "           FROM PAGAMENTOS PGDEV\n"
                          "           WHERE PGDEV.ID_VENDA = %1 AND PGDEV.ATIVO = TRUE), FALSE)")
        .arg(venda);
}

} // namespace EstornoVendaSQL
