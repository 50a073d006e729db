#pragma once
// Tela de edição de um CT-e (tela 40, modelo 57) ou de um CT-e OS (tela 42,
// modelo 67). O cabeçalho (a linha de CTE e o seu grupo IBS/CBS) fica nos
// controles e é gravado pelo "Salvar" e ao fechar; componentes do valor,
// quantidades da carga, documentos transportados e documentos anteriores são
// gravados linha a linha pelos seus modelos no momento em que o usuário os
// lança, por isso o CT-e precisa estar gravado antes (um CT-e novo já nasce
// gravado como rascunho, com o número reservado, quando a tela inicia).
//
// A tela não trava nada pela situação: um CT-e autorizado abre como um
// rascunho, e quem recusa a gravação é o modelo do CT-e.
//
// A classe é dividida em arquivos por aba:
//   view.cte_cadastro.cpp          moldura, início, capa, resumo, identificação,
//                                  municípios, complementares, carga e gravação
//   view.cte_cadastro_partes.cpp   tomador e demais participantes
//   view.cte_cadastro_valores.cpp  valores da prestação, componentes, ICMS e IBS/CBS
//   view.cte_cadastro_carga.cpp    carga, documentos, documentos anteriores e o
//                                  serviço do CT-e OS
//   view.cte_cadastro_dicas.cpp    dica de cada campo (a tag do leiaute e a regra)
#include "widgets/view.padrao.h"
#include "platform/Currency.h"
#include "data/QuorConfigPapel.h"

#include <QStringList>
#include <QTime>
#include <QTimeEdit>
#include <functional>
#include <memory>

class ICT;
class ICliente;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;
class TBotao;
class TDataOpcional;
class THoraOpcional;

// Os controles de um participante do CT-e (tomador, remetente, destinatário,
// expedidor e recebedor), todos com o mesmo desenho. Os nomes dos controles
// seguem "Edit<P>CEP", "ComboBox<P>UF" e "ComboBox<P>XMun", que a busca de
// município pelo CEP da tela base procura.
struct TParteCT {
    QString Infixo; // "Toma", "Rem", "Dest", "Exp", "Rec"
    QGroupBox* Grupo = nullptr;
    QLineEdit* CNPJCPF = nullptr;
    QLineEdit* IE = nullptr;
    QLineEdit* XNome = nullptr;
    QLineEdit* XFant = nullptr; // só tomador e remetente
    QLineEdit* XLgr = nullptr;
    QLineEdit* Nro = nullptr;
    QLineEdit* XCpl = nullptr;
    QLineEdit* XBairro = nullptr;
    QLineEdit* CEP = nullptr;
    QComboBox* UF = nullptr;
    QComboBox* XMun = nullptr;
    QLineEdit* Fone = nullptr;
    QLineEdit* Email = nullptr;
    QLineEdit* ISUF = nullptr; // só tomador e destinatário
    TBotao* btnBusca = nullptr;
    TBotao* btnLimpar = nullptr;
};

class TCTCadastroView : public TPadraoView {
    Q_OBJECT
public:
    explicit TCTCadastroView(QWidget* dono = nullptr);
    ~TCTCadastroView() override;

    // Troca de tela: ID do CT-e e modo de abertura (1 novo, 2 editar).
    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    int GetModo() override { return FModo; }
    void SetModo(int modo) override { FModo = modo; }
    void Iniciar() override;

    // 57 (CT-e) ou 67 (CT-e OS); a janela principal define antes do Iniciar.
    int Modelo = 57;

    // Escolha do diálogo de busca de cliente (os testes trocam): o ID do
    // cliente, 0 sem escolha.
    static std::function<int()>& BuscaCliente();

    // Cabeçalho entre o banco e os controles.
    void CarregaCTExistente();
    void MontaCT(std::shared_ptr<ICT>& ct);

    // Linhas das grades depois da última recarga.
    int QtdCarga = 0;
    int QtdDoc = 0;
    int QtdDocAnt = 0;
    int QtdComp = 0;
    // Situação do CT-e carregado (-1 sem CT-e gravado).
    int Situacao() const { return FSituacao; }

    // --- moldura (view.cte_cadastro.cpp)
    void btnSalvarClick();
    // CT-e cancelado: a tela só mostra, não edita.
    bool SoConsulta() const;
    // Trava os campos e os botões (menos o Fechar) do CT-e só para consulta.
    void SomenteLeitura();
    void btnFecharClick();
    void ComboBoxCFOPChange();
    void ComboBoxMunEnvUFExit();
    void ComboBoxMunIniUFExit();
    void ComboBoxMunFimUFExit();
    void PageControlCTeChange();
    void AtualizaResumo();
    void MostraCapa(const std::shared_ptr<ICT>& ct);
    void AtualizaHintCFOP();

    // --- participantes (view.cte_cadastro_partes.cpp)
    void btnBuscaClienteClick(TParteCT& parte);
    void btnLimparClick(TParteCT& parte);
    void ComboBoxUFExit(TParteCT& parte);
    void EditIEExit(TParteCT& parte);
    void ComboBoxIndIETomaChange();
    void PreencheParte(TParteCT& parte, const std::shared_ptr<ICliente>& cliente);
    void ColoreIE(QLineEdit* edit, QComboBox* uf);

    // --- valores, ICMS e IBS/CBS (view.cte_cadastro_valores.cpp)
    void EditVTPrestExit();
    void btnCompAdicionarClick();
    void btnCompExcluirClick();
    void CarregaComp();
    void ComboBoxICMSCSTChange();
    // Ao sair da base ou da alíquota digitadas: valor do ICMS = base x alíquota.
    void EditICMSBaseAliquotaExit(QObject* sender);
    void HabilitaICMS();
    void HabilitaPartilha();
    bool CSTIBSCBSTemGrupo(int cst) const;
    void HabilitaIBSCBS();
    void CarregaCClassTrib();
    void AtualizaHintCClassTrib();
    void AplicaReducoesCClassTrib();
    void CarregaBaseIBSCBS();
    void AtualizaAliqEfetivas();
    void CalculaAliqEfetiva(QLineEdit* aliquota, QLineEdit* reducao, QLineEdit* resultado);
    void ZeraReducoes();
    void CalculaValoresIBSCBS();
    void SomaIBS();
    void AtualizaTotalDocumento();
    void ComboBoxIBSCBSCSTChange();
    void ComboBoxIBSCBSCClassTribChange();
    void EditIBSCBSExit(QObject* sender);
    void EditIBSCBSValorExit(QObject* sender);
    void EditIBSCBSAliqEfetExit(QObject* sender);

    // --- carga, documentos e serviço (view.cte_cadastro_carga.cpp)
    void CarregaCarga();
    void CarregaDoc();
    void CarregaDocAnt();
    void btnCargaAdicionarClick();
    void btnCargaExcluirClick();
    void EditDocChaveExit();
    void btnDocAdicionarClick();
    void btnDocExcluirClick();
    void RadioGroupDocAntTipoClick();
    void AtualizaTipoDocAnt();
    void btnBuscaDocAntClienteClick();
    void btnLimparDocAntClick();
    void EditDocAntIEExit();
    void ComboBoxDocAntUFExit();
    void EditDocAntChCTeExit();
    void btnDocAntAdicionarClick();
    void btnDocAntExcluirClick();
    void PreencheEmitenteDocAnt(const std::shared_ptr<ICliente>& cliente);
    void AtualizaRodoOS();
    // Item escolhido da forma do documento anterior: 0 papel, 1 eletrônico.
    int TipoDocAnt() const;
    void DefineTipoDocAnt(int item);

    // --- componentes
    QLabel* LabelTitulo = nullptr;
    TBotao* btnFechar = nullptr;
    QTabWidget* PageControlCTe = nullptr;
    QWidget* TabSheetInicio = nullptr;
    QWidget* TabSheetDadosPrincipais = nullptr;
    QWidget* TabSheetPartes = nullptr;
    QWidget* TabSheetServico = nullptr;
    QWidget* TabSheetCarga = nullptr;
    QWidget* TabSheetDocumentos = nullptr;
    QWidget* TabSheetDocAnt = nullptr;
    QWidget* TabSheetValores = nullptr;
    QWidget* TabSheetICMS = nullptr;
    QWidget* TabSheetIBSCBS = nullptr;
    QWidget* TabSheetCompl = nullptr;

    // Início: capa e resumo.
    TBotao* btnSalvar = nullptr;
    QGroupBox* GroupBoxCapa = nullptr;
    QLabel* LabelCapaSituacao = nullptr;
    QLabel* LabelCapaMotivo = nullptr;
    QLabel* LabelCapaChave = nullptr;
    QLabel* LabelCapaProtocolo = nullptr;
    QLabel* LabelAmbiente = nullptr;
    QLabel* LabelRegime = nullptr;
    QLabel* LabelModal = nullptr;
    QGroupBox* GroupBoxResumo = nullptr;
    QLabel* LabelResumoTomador = nullptr;
    QLabel* LabelResumoCFOP = nullptr;
    QLabel* LabelResumoNatOp = nullptr;
    QLabel* LabelResumoValores = nullptr;
    QLabel* LabelResumoComp = nullptr;
    QLabel* LabelResumoCarga = nullptr;
    QLabel* LabelResumoDoc = nullptr;
    QLabel* LabelResumoDocAnt = nullptr;

    // Identificação e municípios.
    QGroupBox* GroupBoxIde = nullptr;
    QLineEdit* EditNatOp = nullptr;
    QComboBox* ComboBoxCFOP = nullptr;
    QLineEdit* EditSerie = nullptr;
    QLineEdit* EditNCT = nullptr;
    QComboBox* ComboBoxTpEmis = nullptr;
    QComboBox* ComboBoxTpCTe = nullptr;
    QLabel* LabelIndGlobalizado = nullptr;
    QComboBox* ComboBoxIndGlobalizado = nullptr;
    QComboBox* ComboBoxForPag = nullptr;
    QLabel* LabelRetira = nullptr;
    QComboBox* ComboBoxRetira = nullptr;
    QLabel* LabelXDetRetira = nullptr;
    QLineEdit* EditXDetRetira = nullptr;
    QGroupBox* GroupBoxMunicipios = nullptr;
    QComboBox* ComboBoxMunEnvUF = nullptr;
    QComboBox* ComboBoxMunEnvXMun = nullptr;
    QComboBox* ComboBoxMunIniUF = nullptr;
    QComboBox* ComboBoxMunIniXMun = nullptr;
    QComboBox* ComboBoxMunFimUF = nullptr;
    QComboBox* ComboBoxMunFimXMun = nullptr;

    // Participantes.
    TParteCT Toma;
    TParteCT Rem;
    TParteCT Dest;
    TParteCT Exp;
    TParteCT Rec;
    QComboBox* ComboBoxIndIEToma = nullptr;
    QGroupBox* GroupBoxTomador = nullptr;
    QGroupBox* GroupBoxRemetente = nullptr;
    QGroupBox* GroupBoxDestinatario = nullptr;
    QGroupBox* GroupBoxExpedidor = nullptr;
    QGroupBox* GroupBoxRecebedor = nullptr;

    // Valores da prestação e componentes.
    QGroupBox* GroupBoxVPrest = nullptr;
    QLineEdit* EditVTPrest = nullptr;
    QLineEdit* EditVRec = nullptr;
    QLabel* LabelCompTotal = nullptr;
    QGroupBox* GroupBoxComp = nullptr;
    QTableView* DBGridComp = nullptr;
    QStandardItemModel* BufComp = nullptr;
    QLineEdit* EditCompXNome = nullptr;
    QLineEdit* EditCompVComp = nullptr;
    TBotao* btnCompAdicionar = nullptr;
    TBotao* btnCompExcluir = nullptr;

    // ICMS e partilha.
    QGroupBox* GroupBoxICMS = nullptr;
    QComboBox* ComboBoxICMSCST = nullptr;
    QLineEdit* EditICMSPRedBC = nullptr;
    QLineEdit* EditICMSVBC = nullptr;
    QLineEdit* EditICMSPICMS = nullptr;
    QLineEdit* EditICMSVICMS = nullptr;
    QLineEdit* EditICMSVCred = nullptr;
    QLineEdit* EditICMSVBCSTRet = nullptr;
    QLineEdit* EditICMSPICMSSTRet = nullptr;
    QLineEdit* EditICMSVICMSSTRet = nullptr;
    QLineEdit* EditICMSVICMSDeson = nullptr;
    QLineEdit* EditICMSCBenef = nullptr;
    QGroupBox* GroupBoxICMSUFFim = nullptr;
    QLineEdit* EditDifVBCUFFim = nullptr;
    QLineEdit* EditDifPFCPUFFim = nullptr;
    QLineEdit* EditDifPICMSUFFim = nullptr;
    QLineEdit* EditDifPICMSInter = nullptr;
    QLineEdit* EditDifVFCPUFFim = nullptr;
    QLineEdit* EditDifVICMSUFFim = nullptr;
    QLineEdit* EditDifVICMSUFIni = nullptr;

    // IBS/CBS.
    QGroupBox* GroupBoxIBSCBS = nullptr;
    QComboBox* ComboBoxIBSCBSCST = nullptr;
    QComboBox* ComboBoxIBSCBSCClassTrib = nullptr;
    QGroupBox* GroupBoxIBSCBSValores = nullptr;
    QLineEdit* EditIBSCBSVBC = nullptr;
    QLineEdit* EditIBSCBSPIBSUF = nullptr;
    QLineEdit* EditIBSCBSPRedIBS = nullptr;
    QLineEdit* EditIBSCBSPAliqEfetIBSUF = nullptr;
    QLineEdit* EditIBSCBSVIBSUF = nullptr;
    QLineEdit* EditIBSCBSPIBSMun = nullptr;
    QLineEdit* EditIBSCBSPAliqEfetIBSMun = nullptr;
    QLineEdit* EditIBSCBSVIBSMun = nullptr;
    QLineEdit* EditIBSCBSVIBS = nullptr;
    QLineEdit* EditIBSCBSPCBS = nullptr;
    QLineEdit* EditIBSCBSPRedCBS = nullptr;
    QLineEdit* EditIBSCBSPAliqEfetCBS = nullptr;
    QLineEdit* EditIBSCBSVCBS = nullptr;

    // Carga.
    QGroupBox* GroupBoxCarga = nullptr;
    QLineEdit* EditVCarga = nullptr;
    QLineEdit* EditProPred = nullptr;
    QLineEdit* EditXOutCat = nullptr;
    QLineEdit* EditVCargaAverb = nullptr;
    QGroupBox* GroupBoxQuantidades = nullptr;
    QTableView* DBGridCarga = nullptr;
    QStandardItemModel* BufCarga = nullptr;
    QComboBox* ComboBoxCUnid = nullptr;
    QLineEdit* EditTpMed = nullptr;
    QLineEdit* EditQCarga = nullptr;
    TBotao* btnCargaAdicionar = nullptr;
    TBotao* btnCargaExcluir = nullptr;

    // Documentos transportados.
    QGroupBox* GroupBoxDocumentos = nullptr;
    QTableView* DBGridDoc = nullptr;
    QStandardItemModel* BufDoc = nullptr;
    QLineEdit* EditDocChave = nullptr;
    QLineEdit* EditDocPIN = nullptr;
    TDataOpcional* dtpDocDPrev = nullptr;
    TBotao* btnDocAdicionar = nullptr;
    TBotao* btnDocExcluir = nullptr;

    // Documentos anteriores.
    QGroupBox* GroupBoxDocAntEmit = nullptr;
    TBotao* btnBuscaDocAntCliente = nullptr;
    TBotao* btnLimparDocAnt = nullptr;
    QLineEdit* EditDocAntCNPJCPF = nullptr;
    QLineEdit* EditDocAntIE = nullptr;
    QComboBox* ComboBoxDocAntUF = nullptr;
    QLineEdit* EditDocAntXNome = nullptr;
    QGroupBox* RadioGroupDocAntTipo = nullptr;
    QRadioButton* RadioDocAntPapel = nullptr;
    QRadioButton* RadioDocAntEletronico = nullptr;
    QGroupBox* GroupBoxDocAntPapel = nullptr;
    QComboBox* ComboBoxDocAntTpDoc = nullptr;
    QLineEdit* EditDocAntSerie = nullptr;
    QLineEdit* EditDocAntSubser = nullptr;
    QLineEdit* EditDocAntNDoc = nullptr;
    TDataOpcional* dtpDocAntDEmi = nullptr;
    QGroupBox* GroupBoxDocAntEle = nullptr;
    QLineEdit* EditDocAntChCTe = nullptr;
    QGroupBox* GroupBoxDocAntLista = nullptr;
    QTableView* DBGridDocAnt = nullptr;
    QStandardItemModel* BufDocAnt = nullptr;
    TBotao* btnDocAntAdicionar = nullptr;
    TBotao* btnDocAntExcluir = nullptr;

    // Serviço do CT-e OS.
    QGroupBox* GroupBoxInfServico = nullptr;
    QLineEdit* EditXDescServ = nullptr;
    QLineEdit* EditServQCarga = nullptr;
    QGroupBox* GroupBoxRodoOS = nullptr;
    QComboBox* ComboBoxRodoOSRegistro = nullptr;
    QLineEdit* EditTAF = nullptr;
    QLineEdit* EditNroRegEstadual = nullptr;
    QLineEdit* EditVeicPlaca = nullptr;
    QLineEdit* EditVeicRenavam = nullptr;
    QComboBox* ComboBoxVeicUF = nullptr;
    QComboBox* ComboBoxTpFretamento = nullptr;
    TDataOpcional* dtpDhViagem = nullptr;
    THoraOpcional* dtpHoraDhViagem = nullptr;

    // Informações complementares.
    QLineEdit* EditXCaracAd = nullptr;
    QLineEdit* EditXCaracSer = nullptr;
    QLineEdit* EditXEmi = nullptr;
    QLabel* LabelOrigCalc = nullptr;
    QLineEdit* EditOrigCalc = nullptr;
    QLabel* LabelDestCalc = nullptr;
    QLineEdit* EditDestCalc = nullptr;
    QGroupBox* GroupBoxRodo = nullptr;
    QLineEdit* EditRNTRC = nullptr;
    QPlainTextEdit* MemoXObs = nullptr;
    QLineEdit* EditVTotTrib = nullptr;
    QLineEdit* EditVTotDFe = nullptr;
    QPlainTextEdit* MemoInfAdFisco = nullptr;

private:
    // Montagem de cada aba (cada uma no arquivo da aba).
    QWidget* MontaInicio();
    QWidget* MontaDadosPrincipais();
    QWidget* MontaPartes();
    QWidget* MontaServico();
    QWidget* MontaCarga();
    QWidget* MontaDocumentos();
    QWidget* MontaDocAnt();
    QWidget* MontaValores();
    QWidget* MontaICMS();
    QWidget* MontaIBSCBS();
    QWidget* MontaCompl();
    QGroupBox* MontaParte(QWidget* pai, TParteCT& parte, const QString& infixo, const QString& titulo);
    void DefineHints();

    void CarregaCombosFixos();
    void CarregaCombosUF();
    void ZeraCampos();
    void ConfiguraGradeComp();
    void ConfiguraGradeCarga();
    void ConfiguraGradeDoc();
    void ConfiguraGradeDocAnt();
    void MostraAba(QWidget* aba, bool visivel);
    void AplicaModelo();
    // Municípios da UF do combo pareado (mantém o nome quando ainda está na lista).
    void CarregaMunicipios(QComboBox* uf, QComboBox* municipios);
    // Partes do cabeçalho, por aba.
    void CarregaPartes(const std::shared_ptr<ICT>& ct);
    void MontaPartes(const std::shared_ptr<ICT>& ct);
    void CarregaValores(const std::shared_ptr<ICT>& ct);
    void MontaValores(const std::shared_ptr<ICT>& ct);
    void CarregaServico(const std::shared_ptr<ICT>& ct);
    void MontaServico(const std::shared_ptr<ICT>& ct);
    // Gravação do CT-e que já existe pelo controlador; true quando gravou.
    bool SalvaExistente();
    void AbreLista();
    QString TituloAviso(const char* rotina) const;
    QString TextoTitulo() const;
    // Campos sem controle na tela, copiados do CT-e carregado para a gravação
    // não os apagar (vieram de uma importação ou de um clone).
    void MantemCamposSemControle(const std::shared_ptr<ICT>& ct) const;

    int FID = 0;
    int FModo = 0;
    int FSituacao = -1;
    std::shared_ptr<ICT> FCarregado;
    QStringList DescricoesCFOP;
    QStringList DescricoesCClassTrib;
    bool EmCriacao = false;
    QButtonGroup* FGrupoDocAntTipo = nullptr;

    // Configurações que a tela lê (dados da empresa, emissão fiscal); encobre o Config global.
    TConfigPapeis<IConfigEmpresa, IConfigFiscal> Config;
};

// Hora que pode ficar sem valor: vazia aparece em branco (a meia-noite é a
// hora vazia: numa data e hora as duas dão o mesmo instante). Delete apaga a hora.
class THoraOpcional : public QTimeEdit {
    Q_OBJECT
public:
    explicit THoraOpcional(QWidget* pai = nullptr);
    // Hora inválida quando vazia.
    QTime Hora() const;
    void SetHora(const QTime& hora);
    bool Vazia() const { return !Hora().isValid(); }

protected:
    void keyPressEvent(QKeyEvent* evento) override;
};
