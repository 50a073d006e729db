#pragma once
// Tela 11, Regras Fiscais: a lista das regras fiscais, de onde se cria uma
// regra nova (F1) ou se edita a da linha atual (F2, Enter, clique duplo).
#include "widgets/view.padrao.h"

class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

class TTribView : public TPadraoView {
    Q_OBJECT
public:
    explicit TTribView(QWidget* dono = nullptr);

    QLabel* LabelTitulo = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    TBotao* btnNovo = nullptr;
    TBotao* btnEditar = nullptr;
    TBotao* btnFechar = nullptr;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    void Carrega();

public slots:
    void btnNovoClick();
    void btnEditarClick();
    void btnFecharClick();

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void AjustaColunas();
    int FID = 0;
    bool FCriada = false;
};
