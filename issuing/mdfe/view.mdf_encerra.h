#pragma once
// Janela do encerramento do MDF-e: a data, a UF e o município onde a viagem
// terminou, antes de o controlador mandar o encerramento para a SEFAZ. Só
// junta e confere os três valores; propõe o primeiro município de descarga
// do manifesto (sem descarga, a UF da empresa e nenhum município).
//
// Quem chama cria a janela, põe IdMDF, mostra modal e lê os campos de saída
// quando Confirmado é true. Enter confirma; Esc fecha sem confirmar. Nos dois
// combos, as letras digitadas buscam o primeiro item que começa com elas
// (sem acentos); Backspace limpa a busca e a escolha.
#include "data/QuorConfigPapel.h"

#include <QDate>
#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class TBotao;

class TMDFEncerraView : public QDialog {
public:
    explicit TMDFEncerraView(QWidget* pai = nullptr);
    ~TMDFEncerraView() override;

    // Entrada: o manifesto cujo primeiro município de descarga é proposto.
    int IdMDF = 0;
    // Saída.
    bool Confirmado = false;
    QDate DataEnc;
    int CodUF = 0;
    int CodMunicipio = 0;
    QString UFEncerramento;
    QString MunicipioEncerramento;

    QLabel* LabelData = nullptr;
    QDateEdit* dtpData = nullptr;
    QLabel* LabelUF = nullptr;
    QComboBox* ComboBoxUF = nullptr;
    QLabel* LabelMunicipio = nullptr;
    QComboBox* ComboBoxMunicipio = nullptr;
    QLabel* Label1 = nullptr;
    TBotao* btnEncerrar = nullptr;

    void FormActivate();
    // true quando tratou a tecla (Enter confirma, Esc fecha).
    bool FormKeyDown(int tecla);
    void btnEncerrarClick();
    // A data de hoje no relógio do estado da empresa.
    static QDate Hoje();

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void CarregaMunicipios();
    void CarregaLocalDescarga();
    // A tecla digitada num combo (busca pelo começo do texto); true quando consumiu.
    bool ComboBoxKeyPress(QComboBox* combo, QKeyEvent* evento);

    QString BuscaCombo;
    bool Ativado = false;
    QString m_ufMunicipios; // UF dos municípios que estão no combo
    QComboBox* m_comboDaBusca = nullptr; // o combo em que BuscaCombo foi digitado

    // Configurações que a tela lê (dados da empresa); encobre o Config global.
    TConfigPapeis<IConfigEmpresa> Config;
};
