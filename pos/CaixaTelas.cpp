/*
 * Ties the till and finance screen ids to factories that build their views. RegistraTelasCaixa
 * makes one registration call per id and creates no screen variables of its own, so a new screen
 * needs its header included here and a line added to the function. The table that receives the
 * registrations is kept elsewhere, behind RegistraFabricaTela.
 */
#include "pos/CaixaTelas.h"

#include "pos/view.balanco.h"
#include "pos/view.caixa.h"
#include "pos/view.caixa_fechar_venda.h"
#include "pos/view.caixa_movimento.h"
#include "pos/view.contas_pagar.h"
#include "pos/view.despesa.h"
#include "pos/view.despesa_grupo.h"
#include "pos/view.relatorio.h"
#include "pos/view.sangria.h"
#include "pos/view.venda.h"
#include "pos/view.venda_itens.h"
#include "pos/view.venda_pagamento.h"
#include "pos/view.venda_parcela.h"
#include "widgets/QuorFabricaTelas.h"

void RegistraTelasCaixa()
{
    RegistraFabricaTela(TTelaId::DespesaGrupos, CriaTela<TDespesaGrupoView>());
    RegistraFabricaTela(TTelaId::Despesas, CriaTela<TDespesaView>());
    RegistraFabricaTela(TTelaId::Caixa, CriaTela<TCaixaView>());
    RegistraFabricaTela(TTelaId::Sangrias, CriaTela<TSangriaView>());
    RegistraFabricaTela(TTelaId::Vendas, CriaTela<TVendasView>());
    RegistraFabricaTela(TTelaId::FechamentoVenda, CriaTela<TCaixaFecharVendaView>());
    RegistraFabricaTela(TTelaId::VendaItens, CriaTela<TVendaItensView>());
    RegistraFabricaTela(TTelaId::VendaParcelas, CriaTela<TVendaParcelaView>());
    RegistraFabricaTela(TTelaId::VendaPagamentos, CriaTela<TVendaPagamentoView>());
    // TCaixaMovimentoView serves two ids, and only the second registration passes a callback that
    // sets ModoFechamento. The static_cast in that callback is unchecked, so the factory beside it
    // must go on creating this same class.
    RegistraFabricaTela(TTelaId::CaixaMovimento, CriaTela<TCaixaMovimentoView>());
    // O fechamento de caixa é o movimento do caixa no modo de fechamento.
    RegistraFabricaTela(TTelaId::CaixaFechamento, CriaTela<TCaixaMovimentoView>(),
                        [](TPadraoView* t) { static_cast<TCaixaMovimentoView*>(t)->ModoFechamento = true; });
    RegistraFabricaTela(TTelaId::Balanco, CriaTela<TBalancoView>());
    RegistraFabricaTela(TTelaId::ContasPagar, CriaTela<TContasPagarView>());
    RegistraFabricaTela(TTelaId::Relatorios, CriaTela<TRelatorioView>());
}
