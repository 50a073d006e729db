/*
 * Keeps the widgets, the list buffer and the edit state of one screen together. The get and set
 * overrides are plain access to IDAtual and Modo, and those fields are public too, so the state
 * can change without passing through them.
 */
#pragma once
// Tela 14, Grupos de Despesas: lista, cria, renomeia e exclui os grupos.
#include "app/view.padrao.h"

// Declared by name only, since the class holds just pointers to them.
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TDespesaGrupoView : public TPadraoView {
    Q_OBJECT
public:
    explicit TDespesaGrupoView(QWidget* dono = nullptr);
    ~TDespesaGrupoView() override;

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
    QLabel* LabelDescr = nullptr;
    QLineEdit* EditDescr = nullptr;
    TBotao* btnNovo = nullptr;
    TBotao* btnEditar = nullptr;
    TBotao* btnSalvar = nullptr;
    TBotao* btnCancelar = nullptr;
    TBotao* btnExcluir = nullptr;
    TBotao* btnFechar = nullptr;

    int Modo = 0;
    int IDAtual = 0;
    int QtdRegistros = 0;

public slots:
    void btnNovoClick();
    void btnEditarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void EditDescrExit();

private:
    TBotao* CriaBotao(const char* nome, const QString& legenda, const QString& dica);
    void Edicao();
    void PosicionaLinha(int linha);
};
