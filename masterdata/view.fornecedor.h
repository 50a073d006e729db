#pragma once
// Lista de fornecedores (tela 6): ativos ou inativos, busca, novo, editar,
// desativar/restaurar e impressão.
#include "masterdata/view.lista_cliente_fornecedor.h"

class TFornecedorView : public TListaClienteFornecedorView {
    Q_OBJECT
public:
    explicit TFornecedorView(QWidget* dono = nullptr);

    TBotao* btnFechar = nullptr;

    void btnNovoClick() override;
    void btnEditarClick() override;
    void btnImprimirClick() override;
    void btnFecharClick();

protected:
    void Consulta() override;
    bool MudaAtivo(int id, bool desativar) override;
    QString NomeClasse() const override { return QStringLiteral("TFornecedorView"); }
};
