#pragma once
// Tela de usuários (tela 3): lista dos usuários ativos (ou dos inativos),
// criação, troca de nome ou de senha, desativação e restauração, e a
// passagem para as permissões do usuário (tela 35).
//
// As senhas nunca aparecem: a lista não tem coluna de senha e, na edição,
// as caixas de senha começam vazias; vazias ao salvar, a senha não muda.
#include "widgets/view.padrao.h"

class QCheckBox;
class QFrame;
class QIdentityProxyModel;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TUsuarioView : public TPadraoView {
    Q_OBJECT
public:
    explicit TUsuarioView(QWidget* dono = nullptr);
    ~TUsuarioView() override;

    int GetID() override { return IDAtual; }
    void SetID(int id) override { IDAtual = id; }
    int GetModo() override { return Modo; }
    void SetModo(int modo) override { Modo = modo; }
    void Iniciar() override;

    // Recarrega a lista (ativos ou inativos) e posiciona no IDAtual.
    void CarregaLista();

    QFrame* PanelDados = nullptr;
    QLabel* LabelTitulo = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLineEdit* LabeledEditNome = nullptr;
    QLineEdit* LabeledEditSenha = nullptr;
    QLineEdit* LabeledEditConfirmaSenha = nullptr;
    TBotao* btnNovo = nullptr;
    TBotao* btnEditar = nullptr;
    TBotao* btnSalvar = nullptr;
    TBotao* btnCancelar = nullptr;
    TBotao* btnExcluir = nullptr;
    TBotao* btnPermissoes = nullptr;
    TBotao* btnFechar = nullptr;
    QCheckBox* CheckBoxAtivos = nullptr;

    // 0 navegando, 1 novo, 2 editando, 3 desativando, 4 restaurando.
    int Modo = 0;
    int QtdRegistros = 0;
    int IDAtual = 0;
    int VersaoAtual = 0;

    // ID da linha atual da grade (0 sem linha).
    int IDLinhaAtual() const;

public slots:
    // Cada tratador age só com o seu botão habilitado (as teclas chegam direto
    // aos tratadores); btnCancelarClick com o botão desabilitado volta à tela
    // inicial.
    void btnNovoClick();
    void btnEditarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnPermissoesClick();
    void CheckBoxAtivosChange();
    void LabeledEditNomeExit();

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    TBotao* CriaBotao(const char* nome, const QString& legenda, const QString& dica, int imagem);
    void AjustaColunas();
    void PosicionaLinha(int linha);
    int LinhaAtual() const;
    // Estado de edição (novo ou editando): só as caixas, Salvar e Cancelar.
    void Edicao();
    QIdentityProxyModel* FTitulos = nullptr;
};
