#pragma once
// Itens de uma nota de compra importada por XML (tela 37): vincular,
// cadastrar, desvincular, ignorar, fracionar e restaurar cada item, ir ao
// produto, ajustar a venda pela margem, dar entrada no estoque e estornar.
// Cinza: ignorado; vermelho: pendente; laranja: embalagem para conferir;
// amarelo: custo acima da venda.
#include "widgets/view.padrao.h"
#include "data/QuorConfigPapel.h"

#include <functional>

class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

class TImportaEstoqueXmlCadastroView : public TPadraoView {
    Q_OBJECT
public:
    explicit TImportaEstoqueXmlCadastroView(QWidget* dono = nullptr);
    ~TImportaEstoqueXmlCadastroView() override;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    void Iniciar() override;

    void CarregaCabecalho();
    void Carrega();
    // ID do item da linha atual; 0 sem linhas.
    int IDItemAtual() const;
    bool NoEstoque() const { return FNoEstoque; }

    // Escolha do produto para vincular (a busca de produto, modal); 0 quando
    // o usuário não escolheu. Trocável nos testes.
    std::function<int()> EscolheProduto;

    // F1 a F10, chamados pela janela principal.
    Q_INVOKABLE void TeclaFuncao(int n);

    void btnVincularClick();
    void btnCadastrarClick();
    void btnIrProdutoClick();
    void btnDesvincularClick();
    void btnIgnorarClick();
    void btnFracionarClick();
    void btnRestaurarClick();
    void btnAjustarVendaClick();
    void btnAdicionarClick();
    void btnEstornarClick();
    void btnFechaClick();

    QLabel* LabelTitulo = nullptr;
    TBotao* btnFecha = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    TBotao* btnIrProduto = nullptr;
    TBotao* btnAjustarVenda = nullptr;
    TBotao* btnAdicionar = nullptr;
    TBotao* btnEstornar = nullptr;
    TBotao* btnVincular = nullptr;
    TBotao* btnCadastrar = nullptr;
    TBotao* btnDesvincular = nullptr;
    TBotao* btnIgnorar = nullptr;
    TBotao* btnFracionar = nullptr;
    TBotao* btnRestaurar = nullptr;
    QLabel* LabelQtdReg = nullptr;
    QLabel* LabelItem = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void AtualizaBotoes();
    void AtualizaItem();
    void AjustaColunas();
    int FID = 0;
    bool FNoEstoque = false;
    bool FPronto = false;

    // Configurações que a tela lê (estoque); encobre o Config global.
    TConfigPapeis<IConfigEstoque> Config;
};
