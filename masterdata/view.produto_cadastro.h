#pragma once
// Tela 9, Cadastro de produto: inclui, edita e clona um produto (códigos e
// GTIN, descrição, NCM e CEST com as descrições, unidades, custo, margem e
// preço, estoque e mínimo, grupo, fornecedor, regra fiscal com o resumo,
// balança) e cuida dos lotes do produto com as validades.
#include "widgets/view.padrao.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.trib.h"
#include "data/QuorConfigPapel.h"

#include <QColor>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;
class TBotao;

// Serviços do módulo de regras fiscais que o cadastro usa: descrições e
// buscas de NCM e CEST e a regra fiscal pelo ID. O módulo fiscal registra os
// seus; sem registro, as descrições ficam vazias, as buscas não abrem e a
// regra é lida direto da tabela.
struct TServicosFiscaisProduto {
    std::function<QString(const QString& ncm)> DescricaoNCM;
    std::function<QString(const QString& cest)> DescricaoCEST;
    // Código escolhido no diálogo (vazio quando nada foi escolhido).
    std::function<QString(QWidget* pai, const QString& busca)> BuscaNCM;
    std::function<QString(QWidget* pai, const QString& busca)> BuscaCEST;
    std::function<std::shared_ptr<ITrib>(int id)> Regra;
};
void DefineServicosFiscaisProduto(TServicosFiscaisProduto servicos);

class TProdutoCadastroView : public TPadraoView {
    Q_OBJECT
public:
    // Caracteres da descrição (a coluna XPROD).
    static constexpr int TamanhoDescricao = 120;
    explicit TProdutoCadastroView(QWidget* dono = nullptr);
    ~TProdutoCadastroView() override;

    int GetID() override { return FID; }
    void SetID(int id) override { FID = id; }
    int GetModo() override { return FModo; }
    void SetModo(int modo) override { FModo = modo; }
    void Iniciar() override;

    QLineEdit* EditCPROD = nullptr;
    QLineEdit* EditXPROD = nullptr;
    QLineEdit* EditCusto = nullptr;
    QLineEdit* EditLucro = nullptr;
    QLineEdit* EditVENDA = nullptr;
    QLineEdit* EditESTOQUE = nullptr;
    QLineEdit* EditNCM = nullptr;
    TBotao* btnBuscaNCM = nullptr;
    QLineEdit* EditCest = nullptr;
    TBotao* btnBuscaCest = nullptr;
    QLineEdit* EditUCOM = nullptr;
    QLineEdit* EditINFADPROD = nullptr;
    QLineEdit* EditQTDMinEstoque = nullptr;
    QLineEdit* EditCBARRA = nullptr;
    QLineEdit* EditCBARRATRIB = nullptr;
    QLineEdit* EditCEAN = nullptr;
    QLineEdit* EditCEANTrib = nullptr;
    QLineEdit* EditUTRIB = nullptr;
    QLineEdit* EditQTRIB = nullptr;
    QComboBox* ComboBoxGrupo = nullptr;
    QComboBox* ComboBoxFornecedor = nullptr;
    QCheckBox* CheckBoxBalanca = nullptr;
    QComboBox* ComboBoxTrib = nullptr;
    TBotao* btnSalvar = nullptr;
    QWidget* FlowPanelTrib = nullptr;
    QLabel* LabelNCMDescr = nullptr;
    QLabel* LabelCestDescr = nullptr;
    TBotao* btnFechar = nullptr;
    QGroupBox* GroupBoxLote = nullptr;
    QTableView* DBGridDados = nullptr;
    QStandardItemModel* BufDados = nullptr;
    QLineEdit* EditLote = nullptr;
    QDateEdit* dtpEntradaLote = nullptr;
    QDateEdit* dtpValidadeLote = nullptr;
    QLineEdit* EditQtd = nullptr;
    TBotao* btnAdicionarLote = nullptr;
    TBotao* btnExcluirLote = nullptr;

    int QtdLotes = 0;

    void EditCPRODExit();
    void EditCEANExit(QObject* sender);
    void EditVENDAExit();
    void CheckBoxBalancaChange();
    // Sem sender: só as descrições; com sender, também a regra sugerida.
    void EditNCMExit(QObject* sender);
    void EditCestExit(QObject* sender);
    void btnBuscaNCMClick();
    void btnBuscaCestClick();
    void ComboBoxTribChange();
    void MostraTrib();
    void btnSalvarClick();
    void btnFecharClick();
    bool VoltaRetorno();
    void CarregaLotes();
    void btnAdicionarLoteClick();
    void btnExcluirLoteClick();
    // Cores da linha de lote (validade vencida, até 30 dias, depois);
    // false quando a linha fica com as cores normais.
    bool CoresLote(int linha, QColor& fundo, QColor& texto) const;
    // Linhas do resumo da regra fiscal mostrada.
    QStringList LinhasTrib() const;

private:
    QLineEdit* CriaEdit(const char* nome);
    void CarregaProduto();
    void ClonaProduto();
    void PreencheDoProduto(const IProduto& p, bool clone);
    void SugereTrib();
    void LimpaLote();
    void MontaGradeLotes();
    QVBoxLayout* FArranjoTrib = nullptr;

    int FID = 0;
    int FModo = 0;
    int FVersao = 0;
    TTelaId FTelaRetorno = TTelaId::Nenhuma;
    int FIDRetorno = 0;
    int FIDSelecionado = 0;
    std::shared_ptr<IProduto> FProduto;   // o carregado (edição ou clone)
    std::shared_ptr<ITrib> FTrib;
    std::optional<Currency> FEstoqueCarregado;
    QString FTribOferecida; // NCM|CEST|regra da última sugestão perguntada

    // Configurações que a tela lê (estoque); encobre o Config global.
    TConfigPapeis<IConfigEstoque> Config;
};
