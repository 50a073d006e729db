#pragma once
// Busca de produto: janela modal com que as telas escolhem um produto (caixa,
// relatórios, mesas, pedidos, itens da NF, etiquetas...). Busca enquanto o
// usuário digita (300 ms depois da última tecla), filtra por grupo e situação
// do estoque, ordena pela coluna escolhida e oferece guardar a combinação de
// filtros como padrão desta janela e da lista de produtos.
//
// Uso: criar, DefinirBusca (opcional), exec, ProdutoSelecionado. Saindo com
// Esc (sem escolher) o produto devolvido tem ID 0.
#include "masterdata/dbo.produto.h"
#include "data/QuorConfigPapel.h"

#include <QDialog>
#include <memory>

struct TFiltroProduto;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QTimer;
class TBotao;
class TColunasGrade;

class TBuscaProdutoView : public QDialog {
    Q_OBJECT
public:
    explicit TBuscaProdutoView(QWidget* pai = nullptr);
    ~TBuscaProdutoView() override;

    QLineEdit* EditBusca = nullptr;
    QComboBox* ComboBoxGrupo = nullptr;
    QComboBox* ComboBoxOrderBy = nullptr;
    QComboBox* ComboBoxOrderAscDesc = nullptr;
    QGroupBox* RadioGroupFiltroEstoque = nullptr;
    QButtonGroup* BotoesFiltroEstoque = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    TBotao* btnSelecionar = nullptr;
    QTimer* TimerBusca = nullptr;

    // Põe o texto na busca e busca na hora.
    void DefinirBusca(const QString& texto);
    void ProdutoSelecionado(std::shared_ptr<IProduto>& produto) const;

    void Busca();
    // Índice do item marcado da situação do estoque (0 a 4).
    int FiltroEstoque() const;
    void DefineFiltroEstoque(int indice);
    // true quando tratou a tecla.
    bool FormKeyDown(int tecla);
    void btnSelecionarClick();
    void FiltrosChange();
    void TimerBuscaTimer();

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void FormCreate();
    void AplicaFiltroSalvo();
    void OfereceSalvarFiltro();
    TFiltroProduto FiltroAtual() const;
    void MoveLinha(int passo);

    TColunasGrade* FColunas = nullptr;
    bool FFiltrosProntos = false;
    bool FFiltroOferecido = false;
    int FIDSelecionado = 0;
    // O usuário andou pela lista com as setas: a linha atual foi escolhida.
    bool FLinhaEscolhida = false;
    std::shared_ptr<IProduto> FSelecionado;

    // Configurações que a tela lê (preferências); encobre o Config global.
    TConfigPapeis<IConfigPreferencias> Config;
};
