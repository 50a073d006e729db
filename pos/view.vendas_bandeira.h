#pragma once
// Bandeira do cartão nas telas de pagamento e de parcelas da venda.
class QComboBox;

namespace VendasTela {

// Bandeira do cartão: só para as formas 3 e 4 (crédito e débito), com a
// primeira bandeira escolhida quando nada estava; nas outras, vazia e
// desligada.
void AjustaBandeira(QComboBox* forma, QComboBox* bandeira);

} // namespace VendasTela
