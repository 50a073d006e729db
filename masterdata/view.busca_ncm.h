#pragma once
// Busca de NCM: janela modal que devolve o código escolhido em
// CodigoSelecionado (vazio quando o usuário saiu sem escolher).
//
//   TBuscaNCMView busca(this);
//   busca.EditBusca->setText(ncmDigitado);
//   busca.exec();
//   if (!busca.CodigoSelecionado.isEmpty()) ...
#include "masterdata/view.busca_base.h"

class TBuscaNCMView : public TBuscaBaseView {
    Q_OBJECT
public:
    explicit TBuscaNCMView(QWidget* pai = nullptr);
    QString CodigoSelecionado;

protected:
    void Pesquisa(const QString& texto) override;
    void GuardaEscolha(int linha) override;
    QString AvisoTabelaVazia() override;
};
