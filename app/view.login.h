#pragma once
// Tela de login (tela 1): o usuário escolhe o nome na lista dos usuários
// ativos e digita a senha. Com o login certo a janela principal passa ao
// estado logado (AtualizaLogin(true): direitos, menus e a tela inicial).
#include "widgets/view.padrao.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class TBotao;

// Caixa de senha: mostra "#" no lugar de cada caractere e aceita só maiúsculas.
void MascaraSenha(QLineEdit* edit);

class TLoginView : public TPadraoView {
    Q_OBJECT
public:
    explicit TLoginView(QWidget* dono = nullptr);
    ~TLoginView() override;

    int GetID() override { return 0; }
    void SetID(int) override {}
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    QFrame* PanelLogin = nullptr;
    QLabel* LabelTitulo = nullptr;
    QGroupBox* GroupBoxUsuario = nullptr;
    QComboBox* ComboBoxUsuario = nullptr;
    QGroupBox* GroupBoxSenha = nullptr;
    QLineEdit* EditSenha = nullptr;
    TBotao* btnEntrar = nullptr;
    TBotao* btnFechar = nullptr;

public slots:
    // Cada tratador age só com o seu botão habilitado (as teclas chegam
    // direto aos tratadores).
    void btnEntrarClick();
    void btnFecharClick();

private:
    // Primeiro acesso do GERENTE com a senha padrão: pede e confere a senha
    // nova; true com a senha nova em novaSenha.
    bool PedeNovaSenha(const QString& senhaAtual, QString& novaSenha);
};
