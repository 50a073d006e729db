#pragma once
// Lista de pedidos (tela 50) ou de orçamentos (tela 51): por período,
// situação e cliente, com quantidade de itens, total e situação; novo,
// abrir, cancelar e imprimir.
#include "widgets/view.padrao.h"
#include "masterdata/dbo.cliente.h"
#include "data/QuorConfigPapel.h"

#include <cstdint>
#include <memory>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TPedidoListaView : public TPadraoView {
    Q_OBJECT
public:
    explicit TPedidoListaView(QWidget* dono = nullptr);

    // 1 pedidos, 0 orçamentos (posto pela troca de tela antes de Iniciar).
    int16_t Tipo = 1;

    QLabel* LabelTitulo = nullptr;
    TBotao* btnFechar = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;
    QButtonGroup* RadioGroupSituacao = nullptr;
    TBotao* btnFiltrar = nullptr;
    QLineEdit* EditIDCliente = nullptr;
    TBotao* btnBuscaCliente = nullptr;
    TBotao* btnLimpaCliente = nullptr;
    QLabel* LabelCliente = nullptr;
    TBotao* btnCalc = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QStandardItemModel* BufImpressao = nullptr;
    TBotao* btnNovo = nullptr;
    TBotao* btnAbrir = nullptr;
    TBotao* btnCancelar = nullptr;
    TBotao* btnImprimir = nullptr;
    QLabel* LabelQtd = nullptr;
    QLabel* LabelTotal = nullptr;

    int GetID() override;
    void SetID(int id) override;
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    QString TipoDescr() const;
    int Situacao() const;
    std::shared_ptr<ICliente> ClienteFiltro() const { return FCliente; }

    void Carrega();
    void AtualizaEstado();
    void MostraCliente();
    Q_INVOKABLE void ProximaSituacao();
    Q_INVOKABLE void CarregaClientePorID(const QString& texto);
    Q_INVOKABLE void AlternaIDCliente();
    Q_INVOKABLE void btnBuscaClienteClick();
    Q_INVOKABLE void btnLimpaClienteClick();
    Q_INVOKABLE void btnFiltrarClick();
    Q_INVOKABLE void btnNovoClick();
    Q_INVOKABLE void btnAbrirClick();
    Q_INVOKABLE void btnCancelarClick();
    Q_INVOKABLE void btnImprimirClick();
    Q_INVOKABLE void btnCalcClick();
    Q_INVOKABLE void btnFecharClick();

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void AjustaColunas();
    int LinhaAtual() const;

    std::shared_ptr<ICliente> FCliente;
    bool FConstruida = false;
    int FLinhas = 0;

    // Configurações que a tela lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};
