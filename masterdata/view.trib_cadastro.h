#pragma once
// Tela 12, Cadastro de regras fiscais: os códigos e alíquotas de uma regra
// fiscal em duas abas ("Básicos" e "Combustíveis e Lubrificantes"). As listas
// de referência (CFOP, enquadramento do IPI, ANP e UFs) chegam de uma carga
// em segundo plano enquanto "Carregando" cobre a janela; a regra (modo 2) é
// carregada só depois delas.
#include "widgets/view.padrao.h"
#include "masterdata/controller.fiscal.h"

#include <QStringList>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TBotao;

class TTribCadastroView : public TPadraoView, public IDestinoReferenciasTrib {
    Q_OBJECT
public:
    explicit TTribCadastroView(QWidget* dono = nullptr);
    ~TTribCadastroView() override;

    QLabel* LabelTitulo = nullptr;
    TBotao* btnSalvar = nullptr;
    TBotao* btnFechar = nullptr;
    QTabWidget* PageControlCampos = nullptr;

    QLineEdit* EditDescr = nullptr;
    QComboBox* ComboBoxCFOP = nullptr;
    QComboBox* ComboBoxCSTCSOSN = nullptr;
    QComboBox* ComboBoxOrigem = nullptr;
    QLineEdit* EditAliqICMS = nullptr;
    QLineEdit* EditAliqICMSRedBC = nullptr;
    QLineEdit* EditMVA = nullptr;
    QLineEdit* EditAliqICMSST = nullptr;
    QLineEdit* EditAliqFCP = nullptr;
    QLineEdit* EditAliqFCPST = nullptr;
    QComboBox* ComboBoxIPICST = nullptr;
    QComboBox* ComboBoxIPICodEnq = nullptr;
    QLineEdit* EditAliqIPI = nullptr;
    QComboBox* ComboBoxPISCST = nullptr;
    QLineEdit* EditAliqPIS = nullptr;
    QComboBox* ComboBoxCOFINSCST = nullptr;
    QLineEdit* EditAliqCOFINS = nullptr;
    QComboBox* ComboBoxIBSCBSCST = nullptr;
    QLineEdit* EditAliqIBS = nullptr;
    QLineEdit* EditAliqIBSMun = nullptr;
    QLineEdit* EditAliqCBS = nullptr;
    QComboBox* ComboBoxCClassTrib = nullptr;
    QLineEdit* EditPRedIBS = nullptr;
    QLineEdit* EditPRedCBS = nullptr;
    QComboBox* ComboBoxISCST = nullptr;
    QLineEdit* EditAliqIS = nullptr;
    QLineEdit* EditCClassTribIS = nullptr;

    QComboBox* ComboBoxCOMB_CPRODANP = nullptr;
    QComboBox* ComboBoxCOMB_UFCONS = nullptr;
    QLineEdit* EditICMS_ADREM_RET = nullptr;
    QLineEdit* EditCOMB_PGLP = nullptr;
    QLineEdit* EditCOMB_PGNN = nullptr;
    QLineEdit* EditCOMB_PGNI = nullptr;
    QLineEdit* EditCOMB_VPART = nullptr;
    QLineEdit* EditCOMB_CODIF = nullptr;
    QLineEdit* EditCOMB_PMIXGN = nullptr;
    QLineEdit* EditCOMB_QTEMP = nullptr;
    QLineEdit* EditCIDE_PORCENT = nullptr;

    int VersaoCarregada = 0;
    QStringList DescricoesCClassTrib;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    int GetModo() override { return FModo; }
    void SetModo(int modo) override { FModo = modo; }
    void Iniciar() override;

    // IDestinoReferenciasTrib.
    void PreencheReferencias(const TListaCombo& cfop, const TListaCombo& cenq, const TListaCombo& anp,
                             const TListaCombo& uf) override;
    void MostraCadastro() override;

    void DefineDicas();
    void CarregaCadastro();
    void CarregaCClassTrib();
    void AtualizaDicaCClassTrib();
    void AplicaReducoes();
    void FocaDescricao();

public slots:
    void btnSalvarClick();
    void btnFecharClick();

private:
    // Caixa de valor (4 casas) e a coluna da regra que ela mostra e grava.
    struct TCampoValor {
        QLineEdit* Edit = nullptr;
        QString Rotulo;
        Currency (ITrib::*Get)() const = nullptr;
        void (ITrib::*Set)(Currency) = nullptr;
    };
    std::vector<TCampoValor> FValores;
    // Texto da caixa como valor de 4 casas; false (com aviso) quando não é número.
    bool LeValor(QLineEdit* edit, const QString& rotulo, Currency& valor);
    int FID = 0;
    int FModo = 0;
    bool FCarregando = false;
};

// Ligação da carga das referências com a janela principal (registrada pela
// primeira tela de cadastro de regra criada).
std::shared_ptr<IJanelaTrib> NovaJanelaTribPrincipal();
