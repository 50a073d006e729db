#pragma once
// Tela de configurações (tela 13), aberta pela janela de suporte: seis abas,
// cada uma carregada do Config ao abrir a tela e gravada só pelo seu
// "Salvar".
//   Emissor    dados da empresa que emite, buscas por CNPJ e CEP, regras da IE
//   Padrões    multa, juros, margem, etiquetas, crédito, pizza e o leiaute da
//              etiqueta de balança (com explicação ao vivo e campo de teste)
//   Impressão  impressora térmica desta máquina e textos do cupom
//   Dados      backup, terminal e a conexão com o banco desta máquina
//   ADM        migração, diagnóstico de conexão e ajustes de tributação
//   Fiscal     modelos, séries e números, ambiente, certificado e pastas
// Fontes: view.config.cpp (moldura e Emissor), view.config_padrao.cpp
// (Padrões e Impressão), view.config_dados.cpp (Dados e ADM) e
// view.config_fiscal.cpp (Fiscal).
#include "data/QuorTypes.h"
#include "widgets/view.padrao.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QHBoxLayout;
class QButtonGroup;
class TBotao;

// Explicação do leiaute da etiqueta de balança para o conteúdo (0, 1 ou 2),
// o prefixo digitado e as contagens de dígitos; `erro` diz se é um leiaute
// que não serve (texto em vermelho).
QString ExplicaLeiauteBalanca(int conteudo, const QString& prefixo, int digitosCodigo, int digitosValor, bool& erro);

// Prefixo da etiqueta como a configuração o guarda: só os dígitos, "2"
// quando não há nenhum.
QString PrefixoBalancaNormalizado(const QString& prefixo);

// Serial do item do combo de certificados: o texto depois do primeiro "|",
// ou o texto todo quando não há "|" (sem brancos nas pontas).
QString SerialDoItem(const QString& item);

// Migração de dados do sistema antigo: o botão a inicia pelo controlador de
// migração; o tratador recebe o relatório quando a migração termina. Os
// testes da tela trocam o início por outro (vazio volta ao controlador).
using TFimMigracao = std::function<void(const QString& relatorio)>;
using TIniciaMigracao = std::function<void(TFimMigracao fim)>;
void DefineIniciaMigracao(TIniciaMigracao inicia);

// Testes de status do CT-e (modelo 57 ou 67) e do MDF-e; devolvem se o
// serviço está em operação e o texto da resposta. Registrados pela ponte
// desses documentos.
using TStatusServico = std::function<bool(int modelo, QString& texto)>;
void DefineStatusServicoCTe(TStatusServico status);
void DefineStatusServicoMDFe(TStatusServico status);

class TConfigView : public TPadraoView {
    Q_OBJECT
public:
    explicit TConfigView(QWidget* dono = nullptr);
    ~TConfigView() override;

    int GetID() override { return 0; }
    void SetID(int) override {}
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    // --- moldura ---
    QLabel* LabelTitulo = nullptr;
    TBotao* btnFechar = nullptr;
    QTabWidget* PageControlConfig = nullptr;
    QWidget* TabSheetPadrao = nullptr;
    QWidget* TabSheetADM = nullptr;
    QWidget* TabSheetDados = nullptr;
    QWidget* TabSheetEmissor = nullptr;
    QWidget* TabSheetImpressao = nullptr;
    QWidget* TabSheetFiscal = nullptr;

    // --- Emissor ---
    QLineEdit* EditCNPJ = nullptr;
    TBotao* btnBuscaCNPJ = nullptr;
    QLineEdit* EditCPF = nullptr;
    QLineEdit* EditIE = nullptr;
    QComboBox* ComboBoxIndIEDest = nullptr;
    QLineEdit* EditRazao = nullptr;
    QLineEdit* EditFantasia = nullptr;
    QLineEdit* EditLogradouro = nullptr;
    TBotao* btnBuscaCEPLogr = nullptr;
    QLineEdit* EditNumero = nullptr;
    QLineEdit* EditBairro = nullptr;
    QLineEdit* EditComplemento = nullptr;
    QLineEdit* EditCEP = nullptr;
    TBotao* btnBuscaCep = nullptr;
    QComboBox* ComboBoxUF = nullptr;
    QComboBox* ComboBoxMunicipio = nullptr;
    QLabel* LabelCodMunicValor = nullptr;
    QLineEdit* EditTel01 = nullptr;
    QLineEdit* EditEmail = nullptr;
    QComboBox* ComboBoxRegime = nullptr;
    TBotao* btnSalvarEmissor = nullptr;

    // --- Padrões ---
    QLineEdit* EditMultaPadrao = nullptr;
    QLineEdit* EditJurosPadrao = nullptr;
    QCheckBox* CheckBoxCobrarAcrescimoPadrao = nullptr;
    QLineEdit* EditMargemPadrao = nullptr;
    QCheckBox* CheckBoxEtiquetaAuto = nullptr;
    QCheckBox* CheckBoxBloqueiaAtraso = nullptr;
    QLineEdit* EditPizzaCProd = nullptr;
    TBotao* btnBuscaPizzaProduto = nullptr;
    QLabel* LabelPizzaXProd = nullptr;
    QComboBox* ComboBoxBalancaConteudo = nullptr;
    QLineEdit* EditBalancaPrefixo = nullptr;
    QSpinBox* SpinEditBalancaDigitos = nullptr;
    QSpinBox* SpinEditBalancaValor = nullptr;
    QLineEdit* EditBalancaTeste = nullptr;
    QLabel* LabelBalancaLayout = nullptr;
    QLabel* LabelBalancaTeste = nullptr;
    TBotao* btnSalvarPadrao = nullptr;

    // --- Impressão ---
    QComboBox* ComboBoxImpressora = nullptr;
    QSpinBox* SpinEditColunas = nullptr;
    QSpinBox* SpinEditLnInicio = nullptr;
    QSpinBox* SpinEditLnFim = nullptr;
    QCheckBox* CheckBoxCorta = nullptr;
    QCheckBox* CheckBoxFonteCondensada = nullptr;
    QCheckBox* CheckBoxGaveta = nullptr;
    QCheckBox* CheckBoxSemAcentos = nullptr;
    QComboBox* ComboBoxSaidaDANFCe = nullptr;
    QPlainTextEdit* MemoMSGInicio = nullptr;
    QPlainTextEdit* MemoMSGFim = nullptr;
    QCheckBox* CheckBoxImprimeRecebimento = nullptr;
    QCheckBox* CheckBoxImprimeEndereco = nullptr;
    QCheckBox* CheckBoxImprimeDeclaracaoDivida = nullptr;
    QCheckBox* CheckBoxCupomComFiscal = nullptr;
    QCheckBox* CheckBoxImprimeDespesa = nullptr;
    TBotao* btnSalvarImpressao = nullptr;
    TBotao* btnTestarImpressao = nullptr;
    TBotao* btnAbrirGaveta = nullptr;
    TBotao* btnCarregarDadosEmissor = nullptr;

    // --- Dados ---
    QLineEdit* EditPastaBackupLocal = nullptr;
    TBotao* btnBuscaLocalBackup = nullptr;
    QCheckBox* CheckBoxBackupOnline = nullptr;
    QSpinBox* SpinEditTerminal = nullptr;
    QCheckBox* CheckBoxAtualizarReports = nullptr;
    TBotao* btnAtualizarDados = nullptr;
    QGroupBox* RadioGroupTipoConexao = nullptr;
    QButtonGroup* GrupoTipoConexao = nullptr;
    QLineEdit* EditIPServidorBanco = nullptr;
    QSpinBox* SpinEditPortaBanco = nullptr;
    QLineEdit* EditUsuarioBanco = nullptr;
    QLineEdit* EditLocalBanco = nullptr;
    TBotao* btnBuscaLocalBanco = nullptr;
    QLabel* LabelDicaConexao = nullptr;
    TBotao* btnSalvarDados = nullptr;

    // --- ADM ---
    QPlainTextEdit* MemoMigracao = nullptr;
    TBotao* btnMigrarDados = nullptr;
    TBotao* btnVerificarConexao = nullptr;
    TBotao* btnAjustarTribProd = nullptr;
    TBotao* btnAjustarTribInter = nullptr;
    QString ArquivoDiagnostico;
    QString TextoDiagnostico;
    // Título da janela do último diagnóstico mostrado.
    QString TituloDiagnostico;

    // --- Fiscal ---
    std::array<QCheckBox*, 5> CheckGroupTiposFiscais{};
    QComboBox* ComboBoxTipoCertificado = nullptr;
    QLineEdit* EditCertificadoA1 = nullptr;
    TBotao* btnBuscaCertA1 = nullptr;
    QLineEdit* EditArquivoCA = nullptr;
    TBotao* btnBuscaArquivoCA = nullptr;
    QLineEdit* EditLocalSchemas = nullptr;
    TBotao* btnBuscaSchemas = nullptr;
    QLineEdit* EditLogoNFE = nullptr;
    TBotao* btnBuscaLogoNFE = nullptr;
    QLineEdit* EditArquivosFiscais = nullptr;
    TBotao* btnBuscaLocalArquivosFiscais = nullptr;
    QCheckBox* CheckBoxAmbienteProducao = nullptr;
    // Série e número de cada modelo, na ordem 55, 65, 57, 58, 67.
    std::array<QLineEdit*, 5> EditSerie{};
    std::array<QLineEdit*, 5> EditNumero_{};
    QLineEdit* EditLarguraNFC = nullptr;
    QLineEdit* EditMargEsqNFC = nullptr;
    QLineEdit* EditMargCima = nullptr;
    QLineEdit* EditMargemDireitaNFC = nullptr;
    QLineEdit* EditMargemBaixo = nullptr;
    QLineEdit* EditSenhaCertificado = nullptr;
    QLabel* LabelVencimentoCertificado = nullptr;
    QLabel* LabelCNPJCertificado = nullptr;
    QLabel* LabelRazaoCertificado = nullptr;
    QComboBox* ComboBoxSerialCertificadoWindows = nullptr;
    QComboBox* ComboBoxServidorOffline = nullptr;
    QCheckBox* CheckBoxContigencia = nullptr;
    QSpinBox* SpinEditPrazoBalcao = nullptr;
    QLineEdit* EditIDCSC = nullptr;
    QLineEdit* EditCSC = nullptr;
    QComboBox* ComboBoxContabilidades = nullptr;
    QLineEdit* EditEmailContabilidade = nullptr;
    QLineEdit* EditLocalExportXml = nullptr;
    TBotao* btnBuscaLocalExportXml = nullptr;
    std::array<QCheckBox*, 5> CheckGroupModelosExportAuto{};
    QComboBox* ComboBoxDevolucaoRef = nullptr;
    QLineEdit* EditCTeRNTRC = nullptr;
    QCheckBox* CheckBoxRepeteNCM = nullptr;
    TBotao* btnTestarSEFAZ = nullptr;
    TBotao* btnTestarSEFAZCTe = nullptr;
    TBotao* btnTestarSEFAZMDFe = nullptr;
    TBotao* btnSalvarFiscal = nullptr;

    QString CNPJCertificado;
    bool AvisoCNPJDado = false;
    // Próximo número de cada modelo como foi carregado (ordem 55, 65, 57, 58, 67).
    std::array<int, 5> NumeroCarregado{};
    static constexpr std::array<int, 5> Modelos{55, 65, 57, 58, 67};

    // --- tratadores ---
    void btnFecharClick();
    // Emissor
    void CarregaEmissor();
    void EditCNPJChange();
    void EditCNPJExit();
    void EditCPFExit();
    void EditIEExit();
    void EditRazaoExit();
    void EditFantasiaExit();
    void EditNumeroExit();
    void EditCEPChange();
    void EditLogradouroChange();
    void ComboBoxUFExit();
    void ComboBoxMunicipioExit();
    void btnBuscaCNPJClick();
    void btnBuscaCepClick();
    void btnBuscaCEPLogrClick();
    void btnSalvarEmissorClick();
    // Padrões e Impressão
    void CarregaPadrao();
    void CarregaBalanca();
    void AtualizaLeiauteBalanca();
    void MostraProdutoPizza();
    void btnBuscaPizzaProdutoClick();
    void btnSalvarPadraoClick();
    void CarregaImpressao();
    void SalvaImpressao();
    void btnSalvarImpressaoClick();
    void btnTestarImpressaoClick();
    void btnAbrirGavetaClick();
    void btnCarregarDadosEmissorClick();
    // Dados e ADM
    void CarregaDados();
    void CarregaConexao();
    TTipoConexao TipoConexaoSelecionado() const;
    void AtualizaTipoConexao();
    bool ValidaConexao();
    void btnSalvarDadosClick();
    void btnBuscaLocalBackupClick();
    void btnBuscaLocalBancoClick();
    void btnAtualizarDadosClick();
    void btnMigrarDadosClick();
    void btnVerificarConexaoClick();
    // Monta a janela do diagnóstico; `modal` false só a devolve (testes).
    QWidget* MostraDiagnostico(bool modal = true);
    void btnAjustarTribProdClick();
    void btnAjustarTribInterClick();
    // Fiscal
    void CarregaFiscal();
    void SalvaFiscal();
    void btnSalvarFiscalClick();
    void AtualizaTipoCertificado();
    QString SerialSelecionado() const;
    void LeCertificado(bool avisar);
    void ConfereCNPJCertificado(bool avisar);
    void btnBuscaCertA1Click();
    void btnBuscaArquivoCAClick();
    void btnBuscaSchemasClick();
    void btnBuscaLocalArquivosFiscaisClick();
    void btnBuscaLocalExportXmlClick();
    void btnBuscaLogoNFEClick();
    void EditIDCSCExit();
    void ComboBoxContabilidadesChange();
    void btnTestarSEFAZClick();
    void btnTestarSEFAZCTeClick();
    void btnTestarSEFAZMDFeClick();

protected:
    bool event(QEvent* evento) override;

private:
    void MontaEmissor();
    void MontaPadrao();
    void MontaImpressao();
    void MontaDados();
    void MontaADM();
    void MontaFiscal();
    // Caixas que guardam o que se digita (sem caixa alta); e-mails em minúsculas.
    void CaixaMista();
    void CarregaMunicipios();
    void MostraStatus(bool ok, const QString& texto);
    bool m_carregando = false;
    QString m_emailDaContabilidade; // o e-mail da contabilidade escolhida, como está no cadastro
    QList<QWidget*> m_caixaMista;
    // O rodapé (fora da rolagem) de cada aba, pelo conteúdo dela.
    QHash<const QWidget*, QWidget*> m_rodape;

public:
    // A linha de botões do rodapé da aba, sempre à vista.
    QHBoxLayout* RodapeDaAba(QWidget* aba);

private:

public:
    // Abas com algo digitado e ainda não salvo (os nomes das abas); vazio
    // quando tudo o que a tela mostra é o que está gravado.
    QStringList AbasNaoSalvas() const;

private:
    // O que cada aba mostrava ao ser carregada ou salva pela última vez.
    using TFotoAba = QHash<QString, QString>;
    static TFotoAba FotoDaAba(const QWidget* aba);
    void GuardaAba(const QWidget* aba);
    QHash<const QWidget*, TFotoAba> m_salvo;
};
