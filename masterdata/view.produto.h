#pragma once
// Tela 8, Produtos: lista os produtos com filtro por grupo, ativos, situação
// do estoque e busca, na ordem escolhida, carregados numa thread; imprime a
// lista, abre o cadastro para incluir, editar ou clonar, desativa e reativa.
// Grupo, ordem, direção e situação do estoque podem virar o padrão desta
// máquina (o mesmo da busca de produtos).
#include "widgets/view.padrao.h"
#include "data/QuorConfigPapel.h"

struct TFiltroProduto;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;
class TColunasGrade;

class TProdutoView : public TPadraoView {
    Q_OBJECT
    Q_PROPERTY(bool BuscaFeita MEMBER BuscaFeita)
public:
    explicit TProdutoView(QWidget* dono = nullptr);
    ~TProdutoView() override;

    int GetID() override { return FIDPosicao; }
    void SetID(int id) override { FIDPosicao = id; }
    void Iniciar() override;

    QLabel* LabelTitulo = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    TBotao* btnClonar = nullptr;
    TBotao* btnNovo = nullptr;
    TBotao* btnEditar = nullptr;
    TBotao* btnExcluir = nullptr;
    QComboBox* ComboBoxGrupo = nullptr;
    QComboBox* ComboBoxOrderBy = nullptr;
    QComboBox* ComboBoxOrderAscDesc = nullptr;
    QLineEdit* EditBusca = nullptr;
    QCheckBox* CheckBoxAtivos = nullptr;
    TBotao* btnBuscar = nullptr;
    QGroupBox* RadioGroupFiltroEstoque = nullptr;
    QButtonGroup* BotoesFiltroEstoque = nullptr;
    TBotao* btnImprimir = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;
    QLabel* LabelQtdReg = nullptr;
    TBotao* btnFechar = nullptr;

    // Só o roteamento de teclas lê e liga: o primeiro Enter busca.
    bool BuscaFeita = false;
    // Quantidade de linhas da última carga.
    int QtdRegistros = 0;

    void CarregaDados();
    // Fim da carga em segundo plano (chamado pelo modelo de produtos).
    void DadosCarregados();
    void FrameResize();
    void ComboBoxGrupoChange();
    void btnClonarClick();
    void btnNovoClick();
    void btnEditarClick();
    void btnExcluirClick();
    void btnBuscarClick();
    void btnImprimirClick();
    void btnFecharClick();
    void PerguntaFiltroPadrao();

    int FiltroEstoque() const;
    TFiltroProduto FiltroAtual() const;
    // ID da linha atual (0 sem linha).
    int IDAtual() const;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    TBotao* CriaBotao(const char* nome, const QString& legenda, const QString& dica, int imagem = -1);
    void AplicaFiltroPadrao();
    void PosicionaLinha(int linha);
    void AjustaColunas();

    TColunasGrade* FColunas = nullptr;
    int FIDPosicao = 0;
    bool FCriado = false;

    // Configurações que a tela lê (preferências); encobre o Config global.
    TConfigPapeis<IConfigPreferencias> Config;
};
