#pragma once
// Itens de uma venda fechada (tela 21): acrescentar um item, tirar uma
// quantidade ou o item todo, dar desconto ou acréscimo (no item em foco ou
// repartido na venda toda) com justificativa, ou limpá-los. Cada mudança passa
// pelo modelo dos itens e é seguida da reanálise da venda; o que aumenta a
// dívida do cliente passa antes pela conferência de crédito. Volta sempre à
// lista de vendas (tela 19).
#include "widgets/view.padrao.h"
#include "platform/Currency.h"
#include "data/QuorConfigPapel.h"

#include <functional>
#include <memory>

class IProduto;
class IVendedor;
class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

// Escolha feita na janela de ajuste de preço (desconto ou acréscimo).
struct TAjusteEscolhido {
    bool Aplicado = false;
    int Forma = 0;      // 0 a 5
    Currency Valor;
    QString Descricao;  // a frase que descreve a escolha, para a auditoria
};

class TVendaItensView : public TPadraoView {
    Q_OBJECT
public:
    explicit TVendaItensView(QWidget* dono = nullptr);
    ~TVendaItensView() override;

    int GetID() override { return FIDVenda; }
    void SetID(int id) override { FIDVenda = id; }
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    // Janelas de escolha usadas pela tela (os testes as trocam): o produto a
    // acrescentar (ID 0 sem escolha), o vendedor (ID 0 sem escolha) e o ajuste
    // de preço (tipo 0 desconto, 1 acréscimo).
    static std::function<std::shared_ptr<IProduto>()>& BuscaProduto();
    static std::function<int()>& BuscaVendedor();
    static std::function<TAjusteEscolhido(int tipo)>& EscolheAjuste();

    void CarregaDados();
    void DataSourceDadosDataChange();
    void btnAddItemClick();
    void btnRemoverItemClick();
    void btnDescontoClick();
    void btnAcrescimoClick();
    void btnCalcClick();
    void btnFecharClick();

    // Estado da tela.
    int QtdItens = 0;
    int IDCliente = 0;

    QLabel* LabelTitulo = nullptr;
    QLabel* LabelTotalVendas = nullptr;
    QLabel* LabelTotalPago = nullptr;
    QLabel* LabelTotalRestante = nullptr;
    QLabel* LabelCliente = nullptr;
    QLabel* LabelVenda = nullptr;
    QLabel* LabelQtdItem = nullptr;
    QLabel* LabelVendedor = nullptr;
    TBotao* btnAddItem = nullptr;
    TBotao* btnRemoverItem = nullptr;
    TBotao* btnDesconto = nullptr;
    TBotao* btnAcrescimo = nullptr;
    TBotao* btnCalc = nullptr;
    TBotao* btnFechar = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void FrameResize();
    void PosicionaItem(int idItem);
    void Audita(const QString& campo, Currency antigo, Currency novo, const QString& descricao,
                const QString& item, const QString& justificativa);
    int FIDVenda = 0;
    bool FIniciado = false;

    // Configurações que a tela lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};
