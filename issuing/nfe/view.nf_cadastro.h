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
//   view.nf_cadastro_itens.cpp        grade e editor dos itens, NCM e CEST
//   view.nf_cadastro_impostos.cpp     impostos do item (Outras Tributações)
//   view.nf_cadastro_cenario.cpp      cenário tributário e a troca de regra dos itens
#include "widgets/view.padrao.h"
#include "issuing/nfe/view.nf_transportadora_busca.h"
#include "platform/Currency.h"
#include "data/QuorConfigPapel.h"

#include <QStringList>
#include <functional>
#include <memory>

class ICliente;
class INF;
class INFItem;
class ITrib;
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
    static void LimpaIE(QLineEdit* edit);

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
    void btnItemNovoClick();
    void btnItemEditarClick();
    void btnItemSalvarClick();
    void btnItemCancelarClick();
    void btnItemExcluirClick();
    void btnItemClonarClick();
    // Seta de cima (true) leva o item um lugar para o começo da nota.
    void UpDownOrdenarItensClick(bool paraCima);
    void MostraItemSelecionado();
    void BuscaProdutoPorCodigo();
    void btnBuscaProdutoClick();
    void CarregaProdutoNoItem(int idProduto);
    void EditQtdExit();
    void EditTotalItemExit();
    void HabilitaEdicaoItem(bool ligado);
    void LimpaItem();
    void SugereNCMCest();
    void SalvaItemNovo();
    void SalvaItemEdicao();
    // Regras fiscais no ComboBoxTrib ("CFOP | CST | descrição"), uma vez só.
    void CarregaComboTrib();
    // 1 interna, 2 interestadual para consumidor final, 3 interestadual para revenda, 0 sem cenário.
    int CenarioTrib() const;
    // Descrições do NCM e do CEST do editor (com a cor de validade das caixas).
    void MostraDescricaoNCMCest();
    void EditNCMExit();
    void EditCESTExit();
    void btnBuscaNCMClick();
    void btnBuscaCestClick();
    // Produto escolhido na busca (0 sem escolha) e os códigos das buscas de
    // NCM e CEST (vazio sem escolha), com o texto inicial; os testes trocam.
    static std::function<int()>& BuscaProduto();
    static std::function<QString(const QString&)>& BuscaNCM();
    static std::function<QString(const QString&)>& BuscaCEST();

    // --- cenário tributário (view.nf_cadastro_cenario.cpp)
    static QString TextoCenario(int cenario);
    // Destino ou consumidor final mudou: oferece levar os itens às regras do cenário.
    void OfereceAjusteTrib();
    void AjustaTribDosItens(int cenario);
    // Regra escolhida no ComboBoxTrib: preenche os impostos do item e refaz as contas.
    void ComboBoxTribChange();
    void AplicaTribNoItem(const std::shared_ptr<ITrib>& trib);
    void AtualizaDicasCodigoFiscal();
    // Dica de cada campo de dado: a tag do XML e o que ela quer dizer (view.nf_cadastro_dicas.cpp).
    void AtribuiDicas();

    // --- impostos do item (view.nf_cadastro_impostos.cpp)
    void CarregaCombosFiscais();
    // Item e registros de impostos para os controles, e de volta.
    void CarregaTribItem(const std::shared_ptr<INFItem>& item);
    void LeTribItem(const std::shared_ptr<INFItem>& item);
    // Base nova (o total do item mudou): refaz as bases e os valores de todas as abas.
    void AplicaBaseTributos();
    void HabilitaTributos(bool ligado);
    void CalculaICMSProprio();
    void CalculaICMSST();
    void CalculaBasesICMS();
    void CalculaICMSSTRet();
    void CalculaCreditoSN();
    void CalculaPIS();
    void CalculaCOFINS();
    void CalculaIPI();
    void CalculaBasesPISCOFINSIPI();
    void CalculaAliquotasIBSCBS();
    void CalculaValoresIBSCBS();
    void CalculaIS();
    void AplicaBaseIBSCBS();
    void AplicaQtdMono();
    void CalculaICMSMono();
    void CalculaCIDE();
    void CarregaCClassTrib();
    void MostraDicaCClassTrib();
    void AplicaReducoesCClassTrib();
    // Saída de uma caixa de alíquota, redução ou base do IBS/CBS.
    void EditIBSCBSExit(QObject* sender);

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
    QWidget* UpDownOrdenarItens = nullptr;
    TBotao* btnItemSobe = nullptr;
    TBotao* btnItemDesce = nullptr;
    QLineEdit* EditCodigo = nullptr;
    TBotao* btnBuscaProduto = nullptr;
    QLineEdit* EditDescricao = nullptr;
    QLineEdit* EditNCM = nullptr;
    TBotao* btnBuscaNCM = nullptr;
    QLineEdit* EditCEST = nullptr;
    TBotao* btnBuscaCest = nullptr;
    QLabel* LabelItemDescrNCM = nullptr;
    QLabel* LabelItemDescrCest = nullptr;
    QLineEdit* EditUnidade = nullptr;
    QComboBox* ComboBoxTrib = nullptr;
    QLineEdit* EditQtd = nullptr;
    QLineEdit* EditValorUnit = nullptr;
    QLineEdit* EditDesconto = nullptr;
    QLineEdit* EditTotalItem = nullptr;

    // Impostos do item (aba "Outras Tributações").
    QLineEdit* EditTribBase = nullptr;
    QTabWidget* PageControlTrib = nullptr;
    QList<QGroupBox*> GruposTrib;
    QComboBox* ComboBoxICMS_CFOP = nullptr;
    QComboBox* ComboBoxICMS_CST = nullptr;
    QComboBox* ComboBoxOrigem = nullptr;
    QComboBox* ComboBoxICMS_ModBC = nullptr;
    QLineEdit* EditICMS_PRedBC = nullptr;
    QLineEdit* EditICMS_VBC = nullptr;
    QLineEdit* EditICMS_PICMS = nullptr;
    QLineEdit* EditICMS_VICMS = nullptr;
    QLineEdit* EditICMS_VBCFCP = nullptr;
    QLineEdit* EditICMS_PFCP = nullptr;
    QLineEdit* EditICMS_VFCP = nullptr;
    QComboBox* ComboBoxICMS_ModBCST = nullptr;
    QLineEdit* EditICMS_PMVAST = nullptr;
    QLineEdit* EditICMS_PRedBCST = nullptr;
    QLineEdit* EditICMS_VBCST = nullptr;
    QLineEdit* EditICMS_PICMSST = nullptr;
    QLineEdit* EditICMS_VICMSST = nullptr;
    QLineEdit* EditICMS_VBCFCPST = nullptr;
    QLineEdit* EditICMS_PFCPST = nullptr;
    QLineEdit* EditICMS_VFCPST = nullptr;
    QLineEdit* EditICMS_VBCSTRet = nullptr;
    QLineEdit* EditICMS_PST = nullptr;
    QLineEdit* EditICMS_VICMSSTRet = nullptr;
    QLineEdit* EditICMS_PCredSN = nullptr;
    QLineEdit* EditICMS_VCredICMSSN = nullptr;
    QComboBox* ComboBoxPIS_CST = nullptr;
    QLineEdit* EditPIS_VBC = nullptr;
    QLineEdit* EditPIS_PPIS = nullptr;
    QLineEdit* EditPIS_VPIS = nullptr;
    QLineEdit* EditPIS_QBCProd = nullptr;
    QLineEdit* EditPIS_VAliqProd = nullptr;
    QComboBox* ComboBoxCOFINS_CST = nullptr;
    QLineEdit* EditCOFINS_VBC = nullptr;
    QLineEdit* EditCOFINS_PCOFINS = nullptr;
    QLineEdit* EditCOFINS_VCOFINS = nullptr;
    QLineEdit* EditCOFINS_QBCProd = nullptr;
    QLineEdit* EditCOFINS_VAliqProd = nullptr;
    QComboBox* ComboBoxIPI_CST = nullptr;
    QComboBox* ComboBoxIPI_CEnq = nullptr;
    QLineEdit* EditIPI_VBC = nullptr;
    QLineEdit* EditIPI_PIPI = nullptr;
    QLineEdit* EditIPI_VIPI = nullptr;
    QComboBox* ComboBoxComb_CProdANP = nullptr;
    QComboBox* ComboBoxComb_UFCons = nullptr;
    QLineEdit* EditComb_CODIF = nullptr;
    QLineEdit* EditComb_QTemp = nullptr;
    QLineEdit* EditComb_PGLP = nullptr;
    QLineEdit* EditComb_PGNn = nullptr;
    QLineEdit* EditComb_PGNi = nullptr;
    QLineEdit* EditComb_VPart = nullptr;
    QLineEdit* EditComb_PBio = nullptr;
    QLineEdit* EditICMS_QBCMonoRet = nullptr;
    QLineEdit* EditICMS_AdRemRet = nullptr;
    QLineEdit* EditICMS_VICMSMonoRet = nullptr;
    QLineEdit* EditICMS_VICMSSubstituto = nullptr;
    QGroupBox* GroupBoxCIDE = nullptr;
    QLineEdit* EditComb_CIDE_QBCProd = nullptr;
    QLineEdit* EditComb_CIDE_VAliqProd = nullptr;
    QLineEdit* EditComb_CIDE_VCIDE = nullptr;
    QLineEdit* EditOutros_XPed = nullptr;
    QLineEdit* EditOutros_NItemPed = nullptr;
    QLineEdit* EditOutros_RefNItem = nullptr;
    QLineEdit* EditOutros_UTrib = nullptr;
    QLineEdit* EditOutros_CEANTRIB = nullptr;
    QLineEdit* EditItemInfAdProd = nullptr;
    QLineEdit* EditFrete = nullptr;
    QLineEdit* EditSeg = nullptr;
    QLineEdit* EditOutro = nullptr;
    QComboBox* ComboBoxIBSCBS_CST = nullptr;
    QComboBox* ComboBoxIBSCBS_CClassTrib = nullptr;
    QLineEdit* EditIBSCBS_VBC = nullptr;
    QLineEdit* EditIBSCBS_PIBSUF = nullptr;
    QLineEdit* EditIBSCBS_PIBSMun = nullptr;
    QLineEdit* EditIBSCBS_PCBS = nullptr;
    QLineEdit* EditIBSCBS_PRedIBS = nullptr;
    QLineEdit* EditIBSCBS_PRedCBS = nullptr;
    QLineEdit* EditIBSCBS_PAliqEfetIBSUF = nullptr;
    QLineEdit* EditIBSCBS_PAliqEfetIBSMun = nullptr;
    QLineEdit* EditIBSCBS_PAliqEfetCBS = nullptr;
    QLineEdit* EditIBSCBS_VIBSUF = nullptr;
    QLineEdit* EditIBSCBS_VIBSMun = nullptr;
    QLineEdit* EditIBSCBS_VIBS = nullptr;
    QLineEdit* EditIBSCBS_VCBS = nullptr;
    QComboBox* ComboBoxIS_CST = nullptr;
    QLineEdit* EditIS_CClassTrib = nullptr;
    QLineEdit* EditIS_VBC = nullptr;
    QLineEdit* EditIS_PAliq = nullptr;
    QLineEdit* EditIS_Valor = nullptr;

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
    // Transportadora, entrega e retirada: o município é um da lista da UF
    // (o nome digitado vale pelo item igual a ele, sem acentos e sem caixa);
    // fora dela, avisa, leva ao campo e devolve false.
    bool ConfereMunicipios();
    // A nota está à espera da resposta da SEFAZ: Esc sai mesmo sem gravar.
    static bool AguardaResposta(int id);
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
    // Últimas descrições de NCM e CEST procuradas (o mesmo código não é procurado de novo).
    QString FCacheNCM;
    // Código do item novo já procurado (a saída do código não procura de novo).
    QString FCodigoProcurado;
    QString FCacheNCMDescr;
    QString FCacheCEST;
    QString FCacheCESTDescr;

    int FQtdPagamentos = 0;
    Currency FTotalNF;
    Currency FTotalPago;
    Currency FTotalTroco;
    int FQtdVolumes = 0;
    int FQtdDup = 0;
    int FQtdRef = 0;

    // Configurações que a tela lê (dados da empresa, emissão fiscal); encobre o Config global.
    TConfigPapeis<IConfigEmpresa, IConfigFiscal> Config;
};
