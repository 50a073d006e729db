#pragma once
// Lista de notas de um modelo (tela 29 NFC-e, tela 30 NF-e): as notas do
// período e do cliente escolhidos, os totais do que está listado (entradas,
// saídas, devoluções e os pagamentos), a cor da linha pela situação, e os
// botões de todos os fluxos de uma nota gravada: nova, editar, clonar,
// excluir, transmitir, imprimir, consultar, cancelar, inutilizar, carta de
// correção, eventos, e-mail, o envio do mês à contabilidade, XMLs e o
// vínculo com a venda. Cada fluxo vai por um controlador de NF novo; depois
// dos que mudam a nota a lista é recarregada e volta à nota que estava
// selecionada.
#include "widgets/view.padrao.h"
#include "platform/Currency.h"

#include <QColor>
#include <functional>
#include <memory>

class ICliente;
class IJanelaNF;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

// Cores de uma linha da lista pela situação da nota (fundo inválido: as cores
// da própria grade).
struct TCoresSituacaoNF {
    QColor Fundo;
    QColor Texto;
};
TCoresSituacaoNF CoresSituacaoNF(int situacao);

// Os totais da lista, somados em Currency.
struct TTotaisListaNF {
    Currency Todas;
    Currency Entradas;
    Currency Saidas;
    Currency Devolvidas;
    Currency PagamentosSaida;
    Currency PagamentosEntrada;
};

// A janela principal como os fluxos de NF a veem (troca de tela com ID e modo,
// camada "Carregando"). A janela principal a registra ao nascer; as telas de
// NF, quando ninguém registrou.
std::shared_ptr<IJanelaNF> NovaJanelaNFPrincipal();

class TNFView : public TPadraoView {
    Q_OBJECT
public:
    explicit TNFView(QWidget* dono = nullptr);
    ~TNFView() override;
    // O que roda depois do cancelamento da nota de uma venda (com o ID da
    // venda): o caixa oferece o estorno da venda de caixa já fechado. Posto
    // na partida por quem monta as telas.
    static std::function<void(int)>& DepoisDeCancelarNotaDaVenda();

    // ID da nota que a troca de tela pede para selecionar.
    int GetID() override { return FIDTela; }
    void SetID(int id) override { FIDTela = id; }
    void Iniciar() override;

    // 55 ou 65; o título da tela vem do modelo.
    void SetModelo(int modelo);
    int Modelo() const { return FModelo; }

    // Escolha do cliente na busca (ID; 0 quando o usuário não escolheu). Os
    // testes trocam.
    static std::function<int()>& BuscaCliente();

    void CarregaLista();
    // Totais e cores de uma linha, como a tela mostra.
    TTotaisListaNF Totais() const { return FTotais; }
    TCoresSituacaoNF CoresLinha(int linha) const;
    // A situação que a lista mostra na linha: a gravada, ou "transmitindo"
    // para a enviada que aguarda a confirmação da SEFAZ.
    int SituacaoNaLista(int linha) const;
    // ID da nota selecionada (0 sem linhas).
    int IDSelecionado() const;
    // Quantas vezes a lista foi carregada (cada filtro recarrega uma vez).
    int Cargas() const { return FCargas; }

public slots:
    // Rotinas das teclas da janela principal.
    void CarregaClientePorID(const QString& texto);
    void AlternaIDCliente();

public:
    // Tratadores.
    void btnFechaClick();
    void btnCalcClick();
    void btnBuscaClienteClick();
    void btnLimpaClienteClick();
    void dtpPeriodoChange();
    // -1: mês anterior; +1: mês seguinte (a partir da data inicial).
    void UpDownPeriodoClick(int passo);
    void DataSourceDadosDataChange();
    void DBGridDadosDblClick();
    void btnNovoClick();
    void btnEditarClick();
    void btnClonarClick();
    void btnExcluirClick();
    void btnTransmitirClick();
    void btnImprimirClick();
    void btnConsultarClick();
    void btnCancelarClick();
    void btnInutilizarClick();
    // Série, faixa e justificativa perguntadas; a faixa sem NF na lista.
    void InutilizaNumeracaoSemNF();
    void btnCartaCorrecaoClick();
    void btnEventosClick();
    void btnEnviarEmailClick();
    void btnEnviarPeridoContabilidadeClick();
    void btnXMLsClick();
    void btnVincularVendaClick();

    // Componentes.
    QLabel* LabelTitulo = nullptr;
    TBotao* btnFecha = nullptr;
    QLabel* LabelValorNFs = nullptr;
    QLabel* LabelValorNFEntrada = nullptr;
    QLabel* LabelValorNFSaida = nullptr;
    QLabel* LabelNFsDevolvidas = nullptr;
    QLabel* LabelValorPagamentosSaida = nullptr;
    QLabel* LabelValorPagamentosEntrada = nullptr;
    QLineEdit* EditIDCliente = nullptr;
    TBotao* btnBuscaCliente = nullptr;
    TBotao* btnLimpaCliente = nullptr;
    QLabel* LabelCliente = nullptr;
    TBotao* btnPeriodoAnterior = nullptr;
    TBotao* btnPeriodoProximo = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;
    TBotao* btnCalc = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelQtdReg = nullptr;
    QLabel* LabelStatus = nullptr;
    TBotao* btnNovo = nullptr;
    TBotao* btnEditar = nullptr;
    TBotao* btnClonar = nullptr;
    TBotao* btnExcluir = nullptr;
    TBotao* btnTransmitir = nullptr;
    TBotao* btnImprimir = nullptr;
    TBotao* btnConsultar = nullptr;
    TBotao* btnCancelar = nullptr;
    TBotao* btnInutilizar = nullptr;
    TBotao* btnCartaCorrecao = nullptr;
    TBotao* btnEventos = nullptr;
    TBotao* btnEnviarEmail = nullptr;
    TBotao* btnEnviarPeridoContabilidade = nullptr;
    TBotao* btnXMLs = nullptr;
    TBotao* btnVincularVenda = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void FrameResize();
    void MostraCliente();
    void DefineCliente(std::shared_ptr<ICliente> cliente);
    void DefinePeriodo(const QDate& dia);
    void AtualizaTitulo();
    void AtualizaStatus();
    // Linha selecionada; -1 sem linhas.
    int Linha() const;
    // Título dos avisos do tratador.
    QString TituloAviso(const char* tratador) const;
    // Aviso de "sem linha" do tratador; true quando há linha.
    bool TemLinha(const char* tratador, const QString& aviso);
    void AbreEditor(int modo, int id, const QString& situacao);

    std::shared_ptr<ICliente> FCliente;
    bool FIniciado = false;
    int FQtd = 0;
    int FModelo = 0;
    int FIDTela = 0;
    int FCargas = 0;
    QString FTitulo;
    TTotaisListaNF FTotais;
};
