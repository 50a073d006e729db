#pragma once
// Lista de CT-e (tela 39, modelo 57) ou de CT-e OS (tela 41, modelo 67): os
// documentos do período, a cor da linha pela situação, a linha de status do
// selecionado e os botões de todas as operações sobre um CT-e gravado (novo,
// editar, excluir, transmitir, imprimir, consultar, cancelar, carta de
// correção, eventos, XMLs, clonar, e-mail e o envio do mês à contabilidade).
// Cada operação vai por um controlador de CT-e novo; depois das que mudam o
// CT-e a lista é recarregada e volta ao que estava selecionado.
#include "widgets/view.padrao.h"

#include <QColor>
#include <memory>

class IJanelaCT;
class QDateEdit;
class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

// Cores de uma linha da lista pela situação do CT-e (fundo inválido: as cores
// da própria grade).
struct TCoresSituacaoCT {
    QColor Fundo;
    QColor Texto;
};
TCoresSituacaoCT CoresSituacaoCT(int situacao);

// A janela principal como o controlador de CT-e a vê (troca de tela com ID e
// modo, camada "Carregando"). A janela principal a registra ao nascer; a
// lista, quando ninguém registrou.
std::shared_ptr<IJanelaCT> NovaJanelaCTPrincipal();

class TCTView : public TPadraoView {
    Q_OBJECT
public:
    explicit TCTView(QWidget* dono = nullptr);
    ~TCTView() override;

    void Iniciar() override;

    // 57 ou 67 (o título vem de Iniciar).
    void SetModelo(int modelo) { Modelo = modelo; }
    int Modelo = 57;

    void CarregaLista();
    // Cores de uma linha como a grade pinta.
    TCoresSituacaoCT CoresLinha(int linha) const;
    // ID do CT-e selecionado (0 sem linhas).
    int IDSelecionado() const;
    // Quantas vezes a lista foi carregada.
    int Cargas() const { return FCargas; }

    // Tratadores.
    void FrameResize();
    void dtpPeriodoChange();
    // -1: mês anterior; +1: mês seguinte (a partir da data inicial).
    void UpDownPeriodoClick(int passo);
    void DataSourceDadosDataChange();
    void btnNovoClick();
    void btnEditarClick();
    void btnExcluirClick();
    void btnTransmitirClick();
    void btnImprimirClick();
    void btnConsultarClick();
    void btnCancelarClick();
    void btnCartaCorrecaoClick();
    void btnEventosClick();
    void btnXMLsClick();
    void btnClonarClick();
    void btnEnviarEmailClick();
    void btnEnviarPeridoContabilidadeClick();
    void btnFecharClick();

    // Componentes.
    QLabel* LabelTitulo = nullptr;
    TBotao* btnFechar = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;
    TBotao* btnPeriodoAnterior = nullptr;
    TBotao* btnPeriodoProximo = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelQtdReg = nullptr;
    QLabel* LabelStatus = nullptr;
    TBotao* btnClonar = nullptr;
    TBotao* btnNovo = nullptr;
    TBotao* btnEditar = nullptr;
    TBotao* btnExcluir = nullptr;
    TBotao* btnImprimir = nullptr;
    TBotao* btnTransmitir = nullptr;
    TBotao* btnConsultar = nullptr;
    TBotao* btnCancelar = nullptr;
    TBotao* btnCartaCorrecao = nullptr;
    TBotao* btnEventos = nullptr;
    TBotao* btnXMLs = nullptr;
    TBotao* btnEnviarEmail = nullptr;
    TBotao* btnEnviarPeridoContabilidade = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void MostraStatus();
    void DefinePeriodo(const QDate& dia);
    // Linha selecionada; -1 sem linhas.
    int Linha() const;
    int Situacao() const;
    // Aviso de "sem linha" do tratador; true quando há linha.
    bool TemLinha(const char* tratador, const QString& aviso);
    // Aviso do tratador e false quando a condição não vale.
    bool Exige(bool condicao, const char* tratador, const QString& aviso);

    // Os seletores do período já estão prontos (recargas, larguras e cores
    // esperam por isso).
    bool Carregado = false;
    int FCargas = 0;
};
