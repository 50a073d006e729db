#pragma once
// Tela das despesas (tela 15): a lista das despesas de um período, de todos
// os terminais e caixas, com filtro por grupo, texto e ativas/excluídas, e a
// digitação, edição, exclusão e restauração (com justificativa) de uma
// despesa. Uma despesa nova entra no caixa aberto deste terminal.
#include "widgets/view.padrao.h"
#include "data/QuorConfigPapel.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TBotao;

class TDespesaView : public TPadraoView {
    Q_OBJECT
public:
    explicit TDespesaView(QWidget* dono = nullptr);
    ~TDespesaView() override;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    int GetModo() override { return FModo; }
    void SetModo(int modo) override { FModo = modo; }
    void Iniciar() override;

    // Impressão do comprovante de uma despesa nova (ID); os testes trocam.
    static std::function<void(int idDespesa)>& ImprimeComprovante();

    void FiltroChange();
    void CheckBoxAtivosChange();
    void btnNovoClick();
    void btnEditarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnFecharClick();

    int QtdRegistros = 0;

    QLabel* LabelTitulo = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QWidget* PanelFiltros = nullptr;
    QComboBox* ComboBoxGrupoFiltro = nullptr;
    QLineEdit* EditBusca = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;
    QCheckBox* CheckBoxAtivos = nullptr;
    QWidget* PanelCampos = nullptr;
    QComboBox* ComboBoxGrupo = nullptr;
    QLineEdit* EditDescr = nullptr;
    QLineEdit* EditValor = nullptr;
    TBotao* btnNovo = nullptr;
    TBotao* btnEditar = nullptr;
    TBotao* btnSalvar = nullptr;
    TBotao* btnCancelar = nullptr;
    TBotao* btnExcluir = nullptr;
    TBotao* btnFechar = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void HabilitaEdicao(bool editando);
    void CarregaDados();
    void FrameResize();
    int FModo = 0;
    int FID = 0;
    bool FIniciado = false;

    // Configurações que a tela lê (caixa); encobre o Config global.
    TConfigPapeis<IConfigCaixa> Config;
};
