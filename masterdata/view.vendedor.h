#pragma once
// Tela 17, Vendedores: lista, cria, renomeia, desativa e reativa os vendedores.
#include "app/view.padrao.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TVendedorView : public TPadraoView {
    Q_OBJECT
public:
    explicit TVendedorView(QWidget* dono = nullptr);
    ~TVendedorView() override;

    int GetID() override { return IDAtual; }
    void SetID(int id) override { IDAtual = id; }
    int GetModo() override { return Modo; }
    void SetModo(int modo) override { Modo = modo; }
    void Iniciar() override;

    void CarregaLista();
    int IDLinhaAtual() const;

    QLabel* LabelTitulo = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelNome = nullptr;
    QLineEdit* EditNome = nullptr;
    TBotao* btnNovo = nullptr;
    TBotao* btnEditar = nullptr;
    TBotao* btnSalvar = nullptr;
    TBotao* btnCancelar = nullptr;
    TBotao* btnExcluir = nullptr;
    TBotao* btnFechar = nullptr;
    QCheckBox* CheckBoxAtivos = nullptr;

    int Modo = 0;
    int IDAtual = 0;
    int QtdRegistros = 0;

public slots:
    void btnNovoClick();
    void btnEditarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void EditNomeExit();
    void CheckBoxAtivosChange();

private:
    TBotao* CriaBotao(const char* nome, const QString& legenda, const QString& dica);
    void Edicao();
    void PosicionaLinha(int linha);
};
