#pragma once
// Códigos fixos das vendas: os tipos de venda (linhas de TIPOS_VENDA, o
// ID_TIPO_VENDA de VENDAS) e as formas de pagamento que têm sentido próprio no
// caixa (ids de FORMAS_PAGAMENTO, que são os códigos tPag da NF-e). O banco
// guarda os números; estes nomes são os do código e do esquema.

namespace TiposVenda {

constexpr int AVista = 1;
constexpr int Parcelada = 2;
// Venda com o marcador SEM PAGAMENTO: o que não foi pago fica consignado.
constexpr int Consignada = 3;
// A conta não fecha (sem itens, ou pagamentos e parcelas diferentes do total).
constexpr int Irregular = 4;

} // namespace TiposVenda

namespace FormasPagamento {

// A única que dá troco.
constexpr int Dinheiro = 1;
constexpr int Cheque = 2;
constexpr int CartaoCredito = 3;
constexpr int CartaoDebito = 4;
// O crediário: as parcelas da venda parcelada.
constexpr int CreditoLoja = 5;
// O marcador da venda consignada (valor 0, identificação "CONSIGNADA"); some
// quando a venda recebe outro pagamento ou uma parcela.
constexpr int SemPagamento = 90;
constexpr int Outros = 99;

} // namespace FormasPagamento
