#pragma once
// Base das telas de cadastro de uma coluna de texto (grupos, vendedores):
// grade com código e texto, caixa de edição e os botões Novo, Editar,
// Salvar, Cancelar, Excluir e Fechar, com os modos 0 (navegando), 1 (novo),
// 2 (editando), 3 e 4 (excluindo, restaurando). Cada tela diz como lê, grava,
// exclui e confere repetição.
#include "widgets/view.padrao.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TCadastroSimplesView : public TPadraoView {
    Q_OBJECT
public:
    TCadastroSimplesView(QWidget* dono, const QString& titulo, const QString& rotulo, const QString& nomeEdit);
    ~TCadastroSimplesView() override;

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
    QLabel* LabelTexto = nullptr;
    QLineEdit* EditTexto = nullptr;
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
    void EditTextoExit();

protected:
    // Linhas ID e texto da grade.
    virtual void LeDados(QStandardItemModel& dados) = 0;
    // Grava pelo modo (1, 2, 3 ou 4); id entra com o registro e sai com o gravado.
    virtual bool Grava(int modo, int& id, const QString& texto) = 0;
    virtual bool Existe(int modo, int id, const QString& texto) = 0;
    virtual QString TituloTexto() const = 0;
    virtual QString AvisoTextoVazio() const = 0;
    // Liga ou desliga os controles próprios da tela durante a edição.
    virtual void HabilitaExtras(bool /*navegando*/) {}

    // Grava o modo para a linha atual e recarrega na linha anterior.
    void ExcluiLinhaAtual(int modo);
    QHBoxLayout* Botoes = nullptr;

private:
    TBotao* CriaBotao(const char* nome, const QString& legenda, const QString& dica);
    void Edicao();
    void PosicionaLinha(int linha);
};
