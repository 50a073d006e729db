#pragma once
// Gerador de Chaves Fiscais: põe na tabela de notas um número de NF-e ou
// NFC-e que existe (ou pode existir) na SEFAZ e não está no programa. A nota
// nasce "transmitindo", sem itens e sem valor, com a chave montada pela ponte
// fiscal; depois o usuário roda o Consultar nela.
#include "data/QuorConfigPapel.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QSpinBox;
class TBotao;

class TGeradorChavesFiscaisView : public QDialog {
public:
    explicit TGeradorChavesFiscaisView(QWidget* pai = nullptr);

    // Modelo escolhido (0 até escolher), o mês da numeração (o primeiro dia
    // ao gerar) e a NF criada (0 até criar), lida por quem abriu a janela.
    int Modelo = 0;
    QDate Periodo;
    int ID = 0;

    QLabel* LabelModelo = nullptr;
    QComboBox* cbModelo = nullptr;
    QLabel* LabelSerie = nullptr;
    QSpinBox* edtSerie = nullptr;
    QLabel* LabelNumero = nullptr;
    QSpinBox* edtNumero = nullptr;
    QLabel* LabelMesAno = nullptr;
    QDateEdit* dtpMesAno = nullptr;
    TBotao* btnGerar = nullptr;

    void FormCreate();
    void btnGerarClick();

private:
    // Configurações que a tela lê (emissão fiscal); encobre o Config global.
    TConfigPapeis<IConfigFiscal> Config;
};

// Abre o gerador (modal); true com a NF criada (id e modelo).
bool ExecutaGeradorChavesFiscais(int& id, int& modelo, QWidget* pai = nullptr);
