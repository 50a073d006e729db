#pragma once
// Busca de cliente: janela modal que devolve o ID do cliente ativo escolhido
// em IDCliente (0 quando o usuário saiu sem escolher).
#include "masterdata/view.busca_base.h"

class TBuscaClienteView : public TBuscaBaseView {
    Q_OBJECT
public:
    explicit TBuscaClienteView(QWidget* pai = nullptr);
    int IDCliente = 0;

protected:
    void Pesquisa(const QString& texto) override;
    void GuardaEscolha(int linha) override;
};
