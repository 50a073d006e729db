#pragma once
// Busca de CEST: janela modal que devolve o código escolhido em
// CodigoSelecionado (vazio quando o usuário saiu sem escolher). Um NCM como
// texto inicial lista os CESTs daquele NCM.
#include "masterdata/view.busca_base.h"

class TBuscaCestView : public TBuscaBaseView {
    Q_OBJECT
public:
    explicit TBuscaCestView(QWidget* pai = nullptr);
    QString CodigoSelecionado;

protected:
    void Pesquisa(const QString& texto) override;
    void GuardaEscolha(int linha) override;
    QString AvisoTabelaVazia() override;
};
