#pragma once
// Cadastro de fornecedor (tela 7): novo (modo 1) ou alteração (modo 2).
// Salvo o fornecedor, a lista abre nele.
#include "masterdata/view.cadastro_cliente_fornecedor.h"

class IFornecedor;

class TFornecedorCadastroView : public TCadastroClienteFornecedorView {
    Q_OBJECT
public:
    explicit TFornecedorCadastroView(QWidget* dono = nullptr);

    void Iniciar() override;
    void PreencheTela(const std::shared_ptr<IFornecedor>& fornecedor);

    void btnSalvarClick() override;
    void btnFecharClick() override;

    bool VerificaDoc() override;
    bool VerificaValor(const QString& coluna, const QString& valor) override;

protected:
    QString NomeClasse() const override { return QStringLiteral("TFornecedorCadastroView"); }
};
