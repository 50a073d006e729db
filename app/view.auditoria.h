#pragma once
// Tela da auditoria (tela 23): lista as linhas de um período, filtra pela
// identificação e imprime com o modelo "auditoria.lrf".
#include "widgets/view.padrao.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TAuditoriaView : public TPadraoView {
    Q_OBJECT
public:
    explicit TAuditoriaView(QWidget* dono = nullptr);
    ~TAuditoriaView() override;

    int GetID() override { return m_id; }
    void SetID(int id) override { m_id = id; }
    int GetModo() override { return m_modo; }
    void SetModo(int modo) override { m_modo = modo; }
    void Iniciar() override;

    void btnFiltrarClick();
    void btnImprimirClick();
    void btnFecharClick();

    QLabel* lblTitulo = nullptr;
    TBotao* btnFechar = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* Dados = nullptr;
    QDateEdit* DateInicio = nullptr;
    QDateEdit* DateFim = nullptr;
    QLineEdit* EditBusca = nullptr;
    TBotao* btnFiltrar = nullptr;
    TBotao* btnImprimir = nullptr;
    QLabel* lblRegistros = nullptr;

signals:
    // Pede à janela principal a troca de tela (2: início).
    void PedeTela(int tela);

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void AjustaColunas();
    int m_id = 0;
    int m_modo = 0;
};
