#pragma once
// Lista de clientes (tela 4): ativos ou inativos, busca, novo, editar,
// desativar/restaurar, impressão da lista e dos aniversariantes do mês e o
// cliente feito a partir de um fornecedor.
#include "masterdata/view.lista_cliente_fornecedor.h"

class TClienteView : public TListaClienteFornecedorView {
    Q_OBJECT
public:
    explicit TClienteView(QWidget* dono = nullptr);

    TBotao* btnAniversariantes = nullptr;
    TBotao* btnClonarFornecedor = nullptr;
    TBotao* btnFecha = nullptr;

    void btnNovoClick() override;
    void btnEditarClick() override;
    void btnImprimirClick() override;
    void btnAniversariantesClick();
    void btnClonarFornecedorClick();
    void btnFechaClick();

    bool Aniversariantes() const { return FAniversariantes; }

protected:
    void Consulta() override;
    bool MudaAtivo(int id, bool desativar) override;
    QString NomeClasse() const override { return QStringLiteral("TClienteView"); }

private:
    bool FAniversariantes = false;
};
