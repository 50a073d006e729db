#pragma once
// Cadastro de cliente (tela 5): novo (modo 1) ou alteração (modo 2). Salvo o
// cliente, volta à tela que chamou (quando houver) com o ID escolhido, ou
// abre a lista no cliente salvo.
#include "masterdata/view.cadastro_cliente_fornecedor.h"

#include <QDateEdit>

class QComboBox;
class QLineEdit;
class ICliente;

// Data que pode ficar sem valor: vazia aparece em branco e vale data inválida.
// Delete apaga a data.
class TDataOpcional : public QDateEdit {
    Q_OBJECT
public:
    explicit TDataOpcional(QWidget* pai = nullptr);
    QDate Data() const;
    void SetData(const QDate& data);
    bool Vazia() const { return !Data().isValid(); }

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    bool focusNextPrevChild(bool seguinte) override;
};

class TClienteCadastroView : public TCadastroClienteFornecedorView {
    Q_OBJECT
public:
    explicit TClienteCadastroView(QWidget* dono = nullptr);

    TDataOpcional* dtpNascimento = nullptr;
    QLineEdit* EditLimite = nullptr;
    QComboBox* ComboBoxEstadoCivil = nullptr;

    void Iniciar() override;
    void PreencheTela(const std::shared_ptr<ICliente>& cliente);

    void ComboBoxIndIEDestChange();
    void EditNumeroExit();
    void btnSalvarClick() override;
    void btnFecharClick() override;
    // Volta à tela que chamou o cadastro; false quando não havia tela de volta.
    bool VoltaRetorno();

    bool VerificaDoc() override;
    bool VerificaValor(const QString& coluna, const QString& valor) override;

    TTelaId TelaRetorno() const { return FTelaRetorno; }
    int IDRetorno() const { return FIDRetorno; }

protected:
    QString NomeClasse() const override { return QStringLiteral("TClienteCadastroView"); }
    void AplicaAbertura(const QDate& data) override;

private:
    TTelaId FTelaRetorno = TTelaId::Nenhuma;
    int FIDRetorno = 0;
};
