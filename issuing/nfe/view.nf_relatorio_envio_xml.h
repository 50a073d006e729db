#pragma once
// Tela dos envios de XMLs à contabilidade (tela 38): os registros de
// NF_CONTABILIDADE de um período, em verde os meses que tinham documentos e
// em cinza os meses vazios. Excluir um registro (só o suporte) faz o mês
// voltar a contar como não enviado, e o envio automático o refaz.
#include "widgets/view.padrao.h"

#include <QColor>

class QDateEdit;
class QLabel;
class QStandardItemModel;
class QTableView;
class TBotao;

class TNFRelatorioEnvioXmlView : public TPadraoView {
    Q_OBJECT
public:
    explicit TNFRelatorioEnvioXmlView(QWidget* dono = nullptr);
    ~TNFRelatorioEnvioXmlView() override;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    void Iniciar() override;

    // Recarrega a lista do período e volta à linha do envio que estava
    // selecionado (ou à primeira, quando ele sumiu).
    void CarregaDados();
    void btnExcluirClick();
    void btnFechaClick();

    // Cor do texto da linha: verde com documentos, cinza sem.
    QColor CorTextoLinha(int linha) const;
    // ID do envio da linha selecionada (0 sem linhas).
    int IDSelecionado() const;

    QLabel* LabelTitulo = nullptr;
    TBotao* btnFecha = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLabel* LabelRegistros = nullptr;
    TBotao* btnExcluir = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void AjustaColunas();
    int FID = 0;
    bool FIniciado = false;
    bool FCarregado = false;
};
