#pragma once
// Tela 18, Sangrias: lista as sangrias do caixa aberto do terminal (ativas ou
// inativas), lança, edita com justificativa, exclui e restaura, com
// comprovante impresso na criação e auditoria de cada mudança.
#include "widgets/view.padrao.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TSangriaView : public TPadraoView {
    Q_OBJECT
public:
    explicit TSangriaView(QWidget* dono = nullptr);
    ~TSangriaView() override;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    int GetModo() override { return FModo; }
    void SetModo(int modo) override { FModo = modo; }
    void Iniciar() override;

    QLabel* LabelTitulo = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    TBotao *btnNovo = nullptr, *btnEditar = nullptr, *btnSalvar = nullptr, *btnCancelar = nullptr,
           *btnExcluir = nullptr, *btnFechar = nullptr;
    QLineEdit *EditDescr = nullptr, *EditValor = nullptr;
    QCheckBox* CheckBoxAtivos = nullptr;

    void CarregaDados();
    void HabilitaEdicao(bool editando);
    void FrameResize();
    void CheckBoxAtivosChange();
    void btnNovoClick();
    void btnEditarClick();
    void btnCancelarClick();
    void btnSalvarClick();
    void btnExcluirClick();

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void FocoNaLista();
    int LinhaAtual() const;
    QVariant Campo(int linha, const QString& campo) const;
    int FModo = 0;
    int FID = 0;
    int FQtdRegistros = 0;
    bool FIniciado = false;
};
