#pragma once
// Tela dos relatórios (tela 53): escolhe um dos seis relatórios, monta no
// painel os filtros que ele aceita e imprime com o modelo do relatório. Os
// valores dos filtros ficam na tela enquanto ela está aberta, e passam de um
// relatório a outro.
#include "widgets/view.padrao.h"

#include <QDate>
#include <functional>
#include <memory>

class IProduto;
class QAbstractItemModel;
class QButtonGroup;
class QLabel;
class QRadioButton;
class QStandardItemModel;
class QVBoxLayout;
class TBotao;

class TRelatorioView : public TPadraoView {
    Q_OBJECT
public:
    explicit TRelatorioView(QWidget* dono = nullptr);
    ~TRelatorioView() override;

    int GetID() override { return 0; }
    void SetID(int) override {}
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    // Janelas de escolha dos filtros (os testes as trocam): ID escolhido, 0
    // sem escolha.
    static std::function<std::shared_ptr<IProduto>()>& BuscaProduto();
    static std::function<int()>& BuscaCliente();
    static std::function<int()>& BuscaFornecedor();
    // Impressão do relatório pronto (o padrão é a da janela principal).
    static std::function<void(const QString& modelo, const QAbstractItemModel* dados)>& Imprime();

    void MontaFiltros();
    void RadioGroupRelatoriosSelectionChanged();
    void btnImprimirClick();
    void btnFecharClick();
    int Relatorio() const;
    void SelecionaRelatorio(int indice);

    // Valores dos filtros.
    QDate Inicio;
    QDate Fim;
    int IDVendedor = 0;
    int IDProduto = 0;
    QString TextoProduto;
    int IDFornecedor = 0;
    QString TextoFornecedor;
    int IDCliente = 0;
    QString TextoCliente;
    QDate LotesAte;
    bool SomenteComEstoque = true;
    int OrdemLotes = 0;
    QDate ParcelasAte;
    bool AgruparPorCliente = false;

    QLabel* LabelTitulo = nullptr;
    TBotao* btnFechar = nullptr;
    QList<QRadioButton*> RadioGroupRelatorios;
    TBotao* btnImprimir = nullptr;
    QLabel* LabelAjuda = nullptr;
    QWidget* PanelFiltros = nullptr;
    QStandardItemModel* BufDados = nullptr;

private:
    void BlocoPeriodo();
    void BlocoVendedor();
    void BlocoEscolha(int tipo);
    void BlocoData(QDate& valor);
    void BlocoMarca(const QString& texto, bool& valor);
    void BlocoOrdem();
    QVBoxLayout* FArranjoFiltros = nullptr;
    QButtonGroup* FGrupo = nullptr;
    bool FMontando = true;
};
