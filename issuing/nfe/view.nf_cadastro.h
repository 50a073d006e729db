#pragma once
// Tela de edição de uma NF (tela 31 NFC-e, tela 32 NF-e). O cabeçalho da nota
// fica nos controles e é gravado pelo "Salvar"; itens, pagamentos, volumes,
// duplicatas e documentos referenciados são gravados linha a linha pelos seus
// modelos no momento em que o usuário os lança, por isso a nota precisa estar
// gravada antes (uma nota nova já nasce gravada como rascunho, com o número
// reservado, quando a tela inicia).
//
// A classe é dividida em arquivos por aba:
//   view.nf_cadastro.cpp              moldura, início, abas, teclas, encargos,
//                                     carga, pendências e gravação
//   view.nf_cadastro_destinatario.cpp destinatário, transporte, entrega e retirada
//   view.nf_cadastro_pagamentos.cpp   pagamentos e volumes
//   view.nf_cadastro_duplicatas.cpp   fatura, duplicatas e referenciados
//   view.nf_cadastro_itens.cpp        grade dos itens (o editor de itens e os
//                                     impostos do item entram em arquivos próprios)
#include "app/view.padrao.h"
#include "issuing/nfe/view.nf_transportadora_busca.h"
#include "platform/Currency.h"

#include <QStringList>
#include <functional>
#include <memory>

class ICliente;
class INF;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTimeEdit;
class QWidget;
class TBotao;

class TNFCadastroView : public TPadraoView {
    Q_OBJECT
public:
    explicit TNFCadastroView(QWidget* dono = nullptr);
    ~TNFCadastroView() override;

    // Troca de tela: ID da nota e modo de abertura (1 nova, 2 editar).
    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    int GetModo() override { return FModo; }
    void SetModo(int modo) override { FModo = modo; }
    void Iniciar() override;

    // 55 ou 65: título e as abas só da NF-e.
    void SetModelo(int modelo);
    int Modelo() const { return FModelo; }

    // Cabeçalho entre o banco e os controles.
    void CarregaNFExistente();
    std::shared_ptr<INF> PreencheNF();
    // true quando há pendência; `texto` com uma linha por pendência.
    bool VerificaPendencias(QString& texto);

    // Escolhas dos diálogos de busca (os testes trocam): o ID do cliente (0
    // sem escolha) e a transportadora (XNome vazio sem escolha).
    static std::function<int()>& BuscaCliente();
    static std::function<TDadosTransportadora()>& BuscaTransportadora();

    // Estado que as abas leem (os testes também).
    std::shared_ptr<ICliente> Cliente() const { return FCliente; }
    QString DocConsumidor() const { return FDocConsumidor; }
    int QtdItens() const { return FQtdItens; }
    int QtdPagamentos() const { return FQtdPagamentos; }
    int QtdVolumes() const { return FQtdVolumes; }
    int QtdDup() const { return FQtdDup; }
    int QtdRef() const { return FQtdRef; }
    Currency TotalNF() const { return FTotalNF; }
    Currency TotalPago() const { return FTotalPago; }
    Currency TotalTroco() const { return FTotalTroco; }
    // Documento e nome de um consumidor de NFC-e sem cadastro.
    void DefineConsumidor(const QString& documento, const QString& nome);
    // Modo do editor de itens: 0 parado, 1 item novo, 2 editando.
    int ModoItem() const { return FModoItem; }
    void DefineModoItem(int modo) { FModoItem = modo; }

public slots:
    // F1..F12 da janela principal: o botão da tecla na aba atual.
    void TeclaFuncao(int tecla);
    // Código do cliente digitado (Enter na caixa do código).
    void CarregaClientePorID(const QString& texto);
    // F1 fora das abas de lista: mostra/esconde a caixa do código.
    void AlternaIDCliente();

public:
    // --- moldura (view.nf_cadastro.cpp)
    void PageControlNFChange();
    void EditTotalEncargoExit(QObject* sender);
    void ComboBoxindIntermedChange();
    void AplicaIntermediador();
    void CarregaListas();
    void btnSalvarClick();
    void btnFecharClick();

    // --- destinatário, transporte, entrega e retirada (view.nf_cadastro_destinatario.cpp)
    void MostraDestinatario();
    void MostraDadosDestinatario();
    void btnBuscaClienteClick();
    void btnLimpaClienteClick();
    void btnEditaDadosClienteClick();
    void btnCalcClick();
    void btnBuscaTranspCadastroClick();
    void btnBuscaTranspCNPJClick();
    void ComboBoxModFreteChange();
    void HabilitaTransporte();
    void LimpaTransporte();
    void CarregaComboModFrete();
    void CarregaCombosUFEntregaRetirada();
    void LimpaVolume();
    void ValidaIE(QLineEdit* edit, QComboBox* uf);
    void btnBuscaEntregaCNPJClick();
    void btnBuscaRetiradaCNPJClick();
    void btnBuscaEntregaCEPClick();
    void btnBuscaRetiradaCEPClick();
    void btnBuscaEntregaCEPLgrClick();
    void btnBuscaRetiradaCEPLgrClick();
    void btnLimparEntregaClick();
    void btnLimparRetiradaClick();
    // Municípios da UF escolhida no combo pareado (mantém o texto quando ainda está na lista).
    void CarregaMunicipios(QComboBox* uf, QComboBox* municipios);

    // --- pagamentos e volumes (view.nf_cadastro_pagamentos.cpp)
    void IniciaPagamentos();
    void AtualizaPagamentos();
    void AplicaFormaPagamento();
    void btnPagAdicionarClick();
    void btnPagExcluirClick();
    void AtualizaVolumes();
    void btnVolAdicionarClick();
    void btnVolExcluirClick();

    // --- fatura, duplicatas e referenciados (view.nf_cadastro_duplicatas.cpp)
    void AtualizaFatura();
    void EditFaturaExit(QObject* sender);
    void PreparaDuplicatas();
    void AtualizaDuplicatas();
    void btnDupAdicionarClick();
    void btnDupExcluirClick();
    void btnDupGerarClick();
    void PreparaReferenciados();
    void AtualizaReferenciados();
    void AjustaCamposRef();
    void LimpaReferenciado();
    void EditRefChaveExit();
    void btnRefAdicionarClick();
    void btnRefExcluirClick();

    // --- itens (view.nf_cadastro_itens.cpp)
    void AtualizaItens();
    // Frete, seguro e outras da nota nas caixas e nos membros que a saída das caixas compara.
    void MostraEncargos(const std::shared_ptr<INF>& nf);

    // --- componentes
    QLabel* LabelTitulo = nullptr;
    TBotao* btnFechar = nullptr;
    QTabWidget* PageControlNF = nullptr;
    QWidget* TabSheetDadosPrincipais = nullptr;
    QWidget* TabSheetNFItens = nullptr;
    QWidget* TabSheetTributacao = nullptr;
    QWidget* TabSheetPagamentos = nullptr;
    QWidget* TabSheetInfoAdicionais = nullptr;
    QWidget* TabSheetTransporte = nullptr;
    QWidget* TabSheetEntregaRetirada = nullptr;
    QWidget* TabSheetDuplicatas = nullptr;
    QWidget* TabSheetReferenciados = nullptr;

    // Dados principais.
    QLineEdit* EditIDCliente = nullptr;
    TBotao* btnBuscaCliente = nullptr;
    TBotao* btnLimpaCliente = nullptr;
    TBotao* btnEditaDadosCliente = nullptr;
    TBotao* btnCalc = nullptr;
    QLabel* LabelCliente = nullptr;
    QLabel* LabelDestFantasia = nullptr;
    QLabel* LabelDestDoc = nullptr;
    QLabel* LabelDestIE = nullptr;
    QLabel* LabelDestIndIE = nullptr;
    QLabel* LabelDestLogradouro = nullptr;
    QLabel* LabelDestNumero = nullptr;
    QLabel* LabelDestComplemento = nullptr;
    QLabel* LabelDestBairro = nullptr;
    QLabel* LabelDestMunicipio = nullptr;
    QLabel* LabelDestUF = nullptr;
    QLabel* LabelDestCEP = nullptr;
    QLabel* LabelDestFone = nullptr;
    QLabel* LabelDestEmail = nullptr;
    QLineEdit* EditSerie = nullptr;
    QLineEdit* EditNumero = nullptr;
    QLineEdit* EditNatOp = nullptr;
    QComboBox* ComboBoxTipoNF = nullptr;
    QComboBox* ComboBoxFinalidade = nullptr;
    QComboBox* ComboBoxConsumidorFinal = nullptr;
    QComboBox* ComboBoxDestino = nullptr;
    QComboBox* ComboBoxPresenca = nullptr;
    QComboBox* ComboBoxTipoEmissao = nullptr;
    QDateEdit* dtpSaidaEntrada = nullptr;
    QTimeEdit* dtpHoraSaidaEntrada = nullptr;
    QLabel* LabelAmbiente = nullptr;
    QLabel* LabelRegime = nullptr;
    QComboBox* ComboBoxindIntermed = nullptr;
    QLineEdit* EditinfIntermed_CNPJ = nullptr;
    QLineEdit* EditidCadIntTran = nullptr;
    QLineEdit* EditTotalFrete = nullptr;
    QLineEdit* EditTotalSeg = nullptr;
    QLineEdit* EditTotalOutro = nullptr;
    TBotao* btnSalvar = nullptr;

    // Itens (a grade; o editor de itens entra no arquivo dele).
    QTableView* DBGridItens = nullptr;
    QStandardItemModel* BufItens = nullptr;
    QLabel* LabelItemTotal = nullptr;
    TBotao* btnItemNovo = nullptr;
    TBotao* btnItemEditar = nullptr;
    TBotao* btnItemSalvar = nullptr;
    TBotao* btnItemCancelar = nullptr;
    TBotao* btnItemExcluir = nullptr;
    TBotao* btnItemClonar = nullptr;

    // Pagamentos.
    QComboBox* ComboBoxFormaPag = nullptr;
    QLineEdit* EditxPag = nullptr;
    QComboBox* ComboBoxBandeiraPag = nullptr;
    QLineEdit* EditAutorizacaoPag = nullptr;
    QLineEdit* EditValorPag = nullptr;
    TBotao* btnPagAdicionar = nullptr;
    TBotao* btnPagExcluir = nullptr;
    QTableView* DBGridPag = nullptr;
    QStandardItemModel* BufPag = nullptr;
    QLabel* LabelTotalProdutos = nullptr;
    QLabel* LabelTotalDescontos = nullptr;
    QLabel* LabelTotalFrete = nullptr;
    QLabel* LabelTotalSeguro = nullptr;
    QLabel* LabelTotalOutros = nullptr;
    QLabel* LabelTotalIPI = nullptr;
    QLabel* LabelTotalNF = nullptr;
    QLabel* LabelTotalPago = nullptr;
    QLabel* LabelTroco = nullptr;
    QLabel* LabelFalta = nullptr;

    // Informações adicionais.
    QPlainTextEdit* MemoInfCPL = nullptr;
    QPlainTextEdit* MemoInfAdFisco = nullptr;
    QCheckBox* CheckBoxLeiTranspFiscal = nullptr;

    // Transporte.
    QComboBox* ComboBoxModFrete = nullptr;
    QGroupBox* GroupBoxTransportadora = nullptr;
    QLineEdit* EditTranspCNPJCPF = nullptr;
    TBotao* btnBuscaTranspCNPJ = nullptr;
    TBotao* btnBuscaTranspCadastro = nullptr;
    QLineEdit* EditTranspIE = nullptr;
    QLineEdit* EditTranspXNome = nullptr;
    QLineEdit* EditTranspXEnder = nullptr;
    QComboBox* ComboBoxTranspUF = nullptr;
    QComboBox* ComboBoxTranspXMun = nullptr;
    QGroupBox* GroupBoxVeiculo = nullptr;
    QLineEdit* EditVeicPlaca = nullptr;
    QComboBox* ComboBoxVeicUF = nullptr;
    QLineEdit* EditVeicRNTC = nullptr;
    QGroupBox* GroupBoxVolumes = nullptr;
    QLineEdit* EditVolQVol = nullptr;
    QLineEdit* EditVolEsp = nullptr;
    QLineEdit* EditVolMarca = nullptr;
    QLineEdit* EditVolNVol = nullptr;
    QLineEdit* EditVolPesoL = nullptr;
    QLineEdit* EditVolPesoB = nullptr;
    TBotao* btnVolAdicionar = nullptr;
    TBotao* btnVolExcluir = nullptr;
    QTableView* DBGridVol = nullptr;
    QStandardItemModel* BufVol = nullptr;

    // Entrega e retirada: os dois grupos têm os mesmos controles.
    struct TLocal {
        QGroupBox* Grupo = nullptr;
        QLineEdit* CNPJCPF = nullptr;
        TBotao* btnBuscaCNPJ = nullptr;
        QLineEdit* XNome = nullptr;
        QLineEdit* IE = nullptr;
        QLineEdit* CEP = nullptr;
        TBotao* btnBuscaCEP = nullptr;
        TBotao* btnBuscaCEPLgr = nullptr;
        QLineEdit* XLgr = nullptr;
        QLineEdit* Nro = nullptr;
        QLineEdit* XCpl = nullptr;
        QLineEdit* XBairro = nullptr;
        QComboBox* UF = nullptr;
        QComboBox* XMun = nullptr;
        QLineEdit* Fone = nullptr;
        QLineEdit* Email = nullptr;
        TBotao* btnLimpar = nullptr;
    };
    TLocal Entrega;
    TLocal Retirada;

    // Duplicatas.
    QGroupBox* GroupBoxFatura = nullptr;
    QLineEdit* EditFatNFat = nullptr;
    QLineEdit* EditFatVOrig = nullptr;
    QLineEdit* EditFatVDesc = nullptr;
    QLineEdit* EditFatVLiq = nullptr;
    QLineEdit* EditDupNDup = nullptr;
    QDateEdit* dtpDupDVenc = nullptr;
    QLineEdit* EditDupVDup = nullptr;
    TBotao* btnDupAdicionar = nullptr;
    TBotao* btnDupGerar = nullptr;
    TBotao* btnDupExcluir = nullptr;
    QTableView* DBGridDup = nullptr;
    QStandardItemModel* BufDup = nullptr;

    // Referenciados.
    QComboBox* ComboBoxRefTipo = nullptr;
    QLabel* LabelRefChave = nullptr;
    QLineEdit* EditRefChave = nullptr;
    QComboBox* ComboBoxRefUF = nullptr;
    QLineEdit* EditRefIE = nullptr;
    TBotao* btnRefAdicionar = nullptr;
    TBotao* btnRefExcluir = nullptr;
    QTableView* DBGridRef = nullptr;
    QStandardItemModel* BufRef = nullptr;

    // Listas de código e descrição da tributação dos itens (CFOP, enquadramento
    // do IPI, classificação tributária), da tela e soltas com ela.
    QStringList FListaCFOP;
    QStringList FListaCEnqIPI;
    QStringList FListaCClassTrib;

protected:
    bool event(QEvent* evento) override;

private:
    // Montagem de cada aba (cada uma no arquivo da aba).
    QWidget* MontaDadosPrincipais();
    QWidget* MontaItens();
    QWidget* MontaTributacao();
    QWidget* MontaPagamentos();
    QWidget* MontaInfoAdicionais();
    QWidget* MontaTransporte();
    QWidget* MontaEntregaRetirada();
    QWidget* MontaDuplicatas();
    QWidget* MontaReferenciados();
    QGroupBox* MontaLocal(QWidget* pai, const QString& titulo, TLocal& local, bool entrega);
    void LigaLocal(TLocal& local, bool entrega);

    // "TNFCadastroView - <rotina>".
    QString TituloAviso(const char* rotina) const;
    // Aba visível (as abas escondidas saem da barra).
    void MostraAba(QWidget* aba, bool visivel);
    // Grava o cabeçalho de uma nota já gravada (o passo comum de Salvar, Fechar e F4).
    bool SalvaCabecalho();
    // Situação da camada "Carregando" (repintada na hora).
    void Etapa(const QString& texto);
    // Cliente escolhido: vira o destinatário, sem consumidor digitado.
    void DefineCliente(std::shared_ptr<ICliente> cliente);
    void CarregaLocal(const TLocal& local, const QString& doc, const QString& nome, const QString& ie,
                      int cep, const QString& lgr, const QString& nro, const QString& cpl, const QString& bairro,
                      const QString& uf, const QString& mun, const QString& fone, const QString& email);
    void LimpaLocal(TLocal& local);
    void BuscaLocalCNPJ(TLocal& local, const char* rotina);
    void BuscaLocalCEP(TLocal& local);
    void BuscaLocalCEPLgr(TLocal& local);
    void RestauraEncargos();

    int FID = 0;
    int FModelo = 65;
    int FModo = 0;
    std::shared_ptr<ICliente> FCliente;
    QString FDocConsumidor;
    QString FNomeConsumidor;

    // Itens e impostos do item (o editor de itens cuida deles).
    int FQtdItens = 0;
    int FModoItem = 0;
    int FIDItemEdicao = 0;
    int FIDProduto = 0;
    Currency FFatorTrib = Currency(1);
    int FIDItemTrib = 0;
    Currency FFrete;
    Currency FSeguro;
    Currency FOutro;

    int FQtdPagamentos = 0;
    Currency FTotalNF;
    Currency FTotalPago;
    Currency FTotalTroco;
    int FQtdVolumes = 0;
    int FQtdDup = 0;
    int FQtdRef = 0;
};
