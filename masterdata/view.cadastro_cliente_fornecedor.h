#pragma once
// Base dos cadastros de cliente e de fornecedor: os campos comuns, a
// conferência de CNPJ, CPF e IE enquanto se digita (cores), o indicador da
// IE, a marcação de repetidos, as consultas de empresa e de CEP e as
// conferências feitas antes de salvar.
#include "widgets/view.padrao.h"
#include "data/QuorConfigPapel.h"

#include <QDate>
#include <QString>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TBotao;
struct TDadosEmpresa;

class TCadastroClienteFornecedorView : public TPadraoView {
    Q_OBJECT
public:
    // Tamanho da coluna OBS: as observações não passam disso.
    static constexpr int TamanhoObs = 1024;

    explicit TCadastroClienteFornecedorView(QWidget* dono = nullptr);
    ~TCadastroClienteFornecedorView() override;

    QLabel* LabelTitulo = nullptr;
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
    QLineEdit* EditTel02 = nullptr;
    QLineEdit* EditEmail = nullptr;
    QLabel* LabelObs = nullptr;
    QPlainTextEdit* MemoObs = nullptr;
    TBotao* btnSalvar = nullptr;
    TBotao* btnFechar = nullptr;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    int GetModo() override { return FModo; }
    void SetModo(int modo) override { FModo = modo; }

    // Tratadores.
    void EditCNPJChange();
    void EditCNPJExit();
    void EditCPFExit();
    void EditRazaoExit();
    void EditFantasiaExit();
    void MemoObsChange();
    void EditLogradouroChange();
    void EditCEPChange();
    void ComboBoxUFExit();
    void ComboBoxMunicipioExit();
    void EditIEExit();
    void btnBuscaCNPJClick();
    void btnBuscaCepClick();
    void btnBuscaCEPLogrClick();
    virtual void btnSalvarClick() = 0;
    virtual void btnFecharClick() = 0;

    // Marca em vermelho o documento repetido (não pinta nada de verde).
    void VerificaDuplicidade();
    // Outro registro tem a mesma combinação de CNPJ, CPF e IE da tela.
    virtual bool VerificaDoc() = 0;
    // Outro registro tem o valor na coluna.
    virtual bool VerificaValor(const QString& coluna, const QString& valor) = 0;

    // Indicador da IE que os dados pedem (-1: sem UF, nenhuma escolha).
    int CalculaIndIEDest();
    // Seleciona o indicador, a não ser que o usuário o tenha escolhido à mão.
    void AplicaIndIEDest(int valor);
    bool IndIEDestManual = false;
    bool AtualizandoIndIEDest = false;

protected:
    bool event(QEvent* evento) override;
    // E-mail e observações guardam minúsculas (o estilo comum põe maiúsculas).
    void CaixaMista();
    // Nome da classe no texto de localização dos avisos.
    virtual QString NomeClasse() const = 0;
    QString LocalTela(const QString& metodo, int linha) const;
    // Campo com rótulo em cima (e botão ao lado) na grade da tela.
    QWidget* Campo(const QString& rotulo, QWidget* campo, QWidget* botao = nullptr, QLabel** label = nullptr);
    QGridLayout* Grade = nullptr;
    // Linha da grade para os campos próprios de cada tela.
    int LinhaExtra = 0;

    void PreencheComboIndIEDest();
    void CarregaUF();
    // Seleciona a UF, carrega os municípios e seleciona o município.
    void SelecionaUFMunicipio(const QString& uf, const QString& municipio);
    // O município gravado: pelo código IBGE quando ele está na lista da UF
    // (o nome pode ter vindo escrito de outro jeito num XML), senão pelo nome.
    void SelecionaMunicipio(int codigo, const QString& nome);
    // Data de abertura achada na consulta do CNPJ (o cliente usa como nascimento).
    virtual void AplicaAbertura(const QDate& data) { Q_UNUSED(data); }
    // Passos comuns do salvar: fantasia, CNPJ, CPF e documento repetido;
    // false quando algo impede salvar (já avisado).
    bool ConfereAntesDeSalvar(const QString& mensagemRepetido);

    int FID = 0;
    int FVERSAO = 0;
    int FModo = 0;

private:
    // Configurações que a tela lê (dados da empresa); encobre o Config global.
    TConfigPapeis<IConfigEmpresa> Config;
};
