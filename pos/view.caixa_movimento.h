#pragma once
// Telas 25 (movimento) e 26 (fechamento) do caixa aberto do terminal:
// receitas, despesas, estornos e sangrias em quatro grades, os sete totais,
// extrato e resumo no cupom, relatório A4 e, na 26, o fechamento do caixa.
#include "widgets/view.padrao.h"
#include "platform/Currency.h"
#include "data/QuorConfigPapel.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

class TCaixaMovimentoView : public TPadraoView {
    Q_OBJECT
public:
    explicit TCaixaMovimentoView(QWidget* dono = nullptr);
    ~TCaixaMovimentoView() override;

    int GetID() override { return 0; }
    void SetID(int) override {}
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    // Verdadeiro na tela 26 (a troca de tela liga antes de Iniciar).
    bool ModoFechamento = false;
    int IDAbertura = 0;
    Currency ReceitasLiquidas;
    Currency Despesas;
    Currency EmCaixa;
    // O que a gaveta deve ter (só dinheiro) e o recebido em cada forma.
    Currency DinheiroGaveta;
    QStringList PorForma;

    QLabel *LabelTitulo = nullptr, *LabelReceitas = nullptr, *LabelDespesas = nullptr, *LabelEstornos = nullptr,
           *LabelSangrias = nullptr, *LabelTroco = nullptr, *LabelSaldo = nullptr, *LabelEmCaixa = nullptr,
           *LabelDinheiroGaveta = nullptr, *LabelPorForma = nullptr,
           *LabelCliente = nullptr, *LabelVenda = nullptr;
    QTableView *DBGridReceitas = nullptr, *DBGridDespesas = nullptr, *DBGridEstornos = nullptr,
               *DBGridSangrias = nullptr;
    QStandardItemModel *BufReceitas = nullptr, *BufDespesas = nullptr, *BufEstornos = nullptr,
                       *BufSangrias = nullptr;
    QComboBox* ComboBoxFormaPagamento = nullptr;
    TBotao *btnFechar = nullptr, *btnCalc = nullptr, *btnA4 = nullptr, *btnCupomDetalhada = nullptr,
           *btnCupomResumida = nullptr;

    void CarregaDados();
    void AtualizaTotais();
    void MostraDescricao(const QStandardItemModel* dados, int linha);
    void FrameResize();
    void btnFecharClick();
    void btnCalcClick();
    void btnA4Click();
    // Variáveis do relatório A4 (título, cabeçalho e os sete totais da tela).
    QVariant ReportGetValue(const QString& nome) const;
    void btnCupomDetalhadaClick();
    void btnCupomResumidaClick();

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    bool FIniciado = false;

    // Configurações que a tela lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};
