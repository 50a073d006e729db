#pragma once
// Tela de permissões de um usuário (tela 35): os cinco direitos com "SIM" ou
// "NÃO" e o botão que alterna o direito da linha atual.
#include "widgets/view.padrao.h"

class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

class TPermissaoView : public TPadraoView {
    Q_OBJECT
public:
    explicit TPermissaoView(QWidget* dono = nullptr);
    ~TPermissaoView() override;

    int GetID() override { return m_id; }
    void SetID(int id) override { m_id = id; }
    int GetModo() override { return m_modo; }
    void SetModo(int modo) override { m_modo = modo; }
    void Iniciar() override;

    void btnAlternarClick();
    void btnFecharClick();

    QLabel* lblTitulo = nullptr;
    TBotao* btnFechar = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* Dados = nullptr;
    QLabel* lblRegistros = nullptr;
    TBotao* btnAlternar = nullptr;

signals:
    // Pede à janela principal a troca de tela (3: usuários).
    void PedeTela(int tela);

protected:
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void CarregaGrid();
    void AtualizaContagem();
    void AjustaColunas();
    int m_id = 0;
    int m_modo = 0;
    QString m_nome;
};
