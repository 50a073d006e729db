#pragma once
// Base das listas de clientes e de fornecedores: grade sobre o conjunto de
// dados da tela, busca, ativos/inativos, contador, botões e o posicionamento
// no registro pedido depois de cada carga.
#include "widgets/view.padrao.h"

#include <QStringList>

class QCheckBox;
class QIdentityProxyModel;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QHBoxLayout;
class TBotao;

class TListaClienteFornecedorView : public TPadraoView {
    Q_OBJECT
public:
    explicit TListaClienteFornecedorView(QWidget* dono = nullptr);
    ~TListaClienteFornecedorView() override;

    QLabel* LabelTitulo = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    TBotao* btnNovo = nullptr;
    TBotao* btnEditar = nullptr;
    TBotao* btnExcluir = nullptr;
    TBotao* btnImprimir = nullptr;
    QCheckBox* CheckBoxThemedAtivos = nullptr;
    QLineEdit* LabeledEditBusca = nullptr;
    QLabel* LabelQTD = nullptr;

    int GetID() override { return FIDPosicao; }
    void SetID(int id) override { FIDPosicao = id; }
    void Iniciar() override;

    // Recarrega a lista e posiciona no ID guardado (na primeira linha quando
    // ele não está na lista).
    void CarregaDados();
    void FrameResize();
    void LabeledEditBuscaChange();
    void CheckBoxThemedAtivosChange();
    virtual void btnNovoClick() = 0;
    virtual void btnEditarClick() = 0;
    virtual void btnImprimirClick() = 0;
    void btnExcluirClick();

    // ID da linha atual (0 sem linha).
    int IDAtual() const;
    // Linha atual da grade (-1 sem linha).
    int LinhaAtual() const;
    void PosicionaLinha(int linha);

protected:
    void resizeEvent(QResizeEvent* evento) override;
    // Enche BufDados (o filtro de ativos e a busca vêm da tela).
    virtual void Consulta() = 0;
    // Desativa (ativo = true na lista) ou reativa o registro; true quando salvou.
    virtual bool MudaAtivo(int id, bool desativar) = 0;
    virtual QString NomeClasse() const = 0;
    // Títulos das colunas da grade pelo nome do campo (as sem título ficam escondidas).
    void DefineTitulos(const QList<QPair<QString, QString>>& titulos);
    // Botão de fechar criado pela tela com o seu nome.
    TBotao* CriaBotaoFechar(const char* nome);
    TBotao* CriaBotao(const char* nome, const QString& legenda, const QString& dica);
    QHBoxLayout* Botoes = nullptr;
    bool FCarregado = false;
    int FIDPosicao = 0;

private:
    void AjustaColunas();
    class TTitulosGrade* FTitulos = nullptr;
};
