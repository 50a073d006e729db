#include "pos/view.janelas_caixa.h"

#include "app/QuorCore.h"
#include "app/QuorTypes.h"
#include "app/libBotao.h"
#include "issuing/nfe/controller.nf.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.vendedor.h"
#include "masterdata/model.cliente.h"
#include "masterdata/model.produto.h"
#include "masterdata/view.busca_vendedor.h"
#include "pos/view.abertura_caixa.h"

#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Busca simples por texto: lista o que a consulta devolve e dá o ID da linha
// escolhida com Enter (Esc: nenhuma).
class TBuscaSimples : public QDialog {
public:
    TBuscaSimples(QWidget* dono, const QString& titulo, std::function<void(QStandardItemModel&, const QString&)> consulta,
                  const QString& texto)
        : QDialog(dono), m_consulta(std::move(consulta))
    {
        setObjectName(QStringLiteral("BuscaSimples"));
        setWindowTitle(titulo);
        resize(640, 420);
        auto* arranjo = new QVBoxLayout(this);
        EditBusca = new QLineEdit(this);
        EditBusca->setObjectName(QStringLiteral("EditBusca"));
        Grade = new QTableView(this);
        Grade->setObjectName(QStringLiteral("DBGridDados"));
        Grade->setModel(&m_dados);
        Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
        Grade->setSelectionMode(QAbstractItemView::SingleSelection);
        Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Grade->horizontalHeader()->setStretchLastSection(true);
        arranjo->addWidget(EditBusca);
        arranjo->addWidget(Grade);
        EditBusca->setText(texto);
        EditBusca->installEventFilter(this);
        Grade->installEventFilter(this);
        if (Tools) Tools->AplicaEstilo(this);
        Busca();
    }
    int IDEscolhido = 0;
    QLineEdit* EditBusca = nullptr;
    QTableView* Grade = nullptr;

    void Busca()
    {
        m_consulta(m_dados, EditBusca->text().trimmed());
        if (m_dados.rowCount() > 0) Grade->selectRow(0);
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(alvo, evento);
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (alvo == EditBusca) {
                Busca();
                Grade->setFocus();
            } else {
                Escolhe();
            }
            return true;
        }
        if (alvo == EditBusca && (tecla == Qt::Key_Down || tecla == Qt::Key_Up)) {
            Grade->setFocus();
            return false;
        }
        return QDialog::eventFilter(alvo, evento);
    }

private:
    void Escolhe()
    {
        const QModelIndex i = Grade->currentIndex();
        if (!i.isValid()) return;
        IDEscolhido = m_dados.index(i.row(), 0).data(Qt::EditRole).toInt();
        accept();
    }
    std::function<void(QStandardItemModel&, const QString&)> m_consulta;
    QStandardItemModel m_dados;
};

std::shared_ptr<IProduto> BuscaProdutoPadrao(QWidget* dono, const QString& busca)
{
    TBuscaSimples j(
        dono, QStringLiteral("Buscar Produto"),
        [](QStandardItemModel& dados, const QString& texto) {
            NovoProdutoModel()->DefinirBusca(texto).getBusca(
                dados, {QStringLiteral("ID"), QStringLiteral("CPROD"), QStringLiteral("XPROD"), QStringLiteral("VENDA"),
                        QStringLiteral("ESTOQUE")},
                200);
        },
        busca);
    j.exec();
    std::shared_ptr<IProduto> p;
    if (j.IDEscolhido > 0) NovoProdutoModel()->find(j.IDEscolhido, p);
    return p;
}

int BuscaClientePadrao(QWidget* dono)
{
    TBuscaSimples j(
        dono, QStringLiteral("Buscar Cliente"),
        [](QStandardItemModel& dados, const QString& texto) {
            NovoClienteModel()->DefinirBusca(texto).get(
                dados, {QStringLiteral("ID"), QStringLiteral("RAZAO"), QStringLiteral("DOCUMENTO")});
        },
        QString());
    j.exec();
    return j.IDEscolhido;
}

} // namespace

std::shared_ptr<IProduto> TJanelasCaixa::ChamaBuscaProduto(QWidget* dono, const QString& busca) const
{
    return BuscaProduto ? BuscaProduto(dono, busca) : BuscaProdutoPadrao(dono, busca);
}

std::shared_ptr<IVendedor> TJanelasCaixa::ChamaBuscaVendedor(QWidget* dono) const
{
    if (BuscaVendedor) return BuscaVendedor(dono);
    TBuscaVendedorView j(dono);
    j.exec();
    std::shared_ptr<IVendedor> v;
    j.VendedorSelecionado(v);
    return v;
}

TPizzaComposta TJanelasCaixa::ChamaPizza(QWidget* dono) const
{
    if (Pizza) return Pizza(dono);
    // Sem o compositor de pizzas no programa: nada a lançar.
    Tools->Aviso(Local(QStringLiteral("TCaixaView"), QStringLiteral("AbrePizza"), __LINE__),
                 QStringLiteral("A montagem de pizzas ainda não está disponível neste programa."));
    return {};
}

std::optional<Currency> TJanelasCaixa::ChamaAberturaCaixa(QWidget* dono) const
{
    if (AberturaCaixa) return AberturaCaixa(dono);
    TAberturaCaixaView j(dono);
    j.exec();
    if (!j.Confirmado) return std::nullopt;
    return j.Valor;
}

int TJanelasCaixa::ChamaBuscaCliente(QWidget* dono) const
{
    return BuscaCliente ? BuscaCliente(dono) : BuscaClientePadrao(dono);
}

bool TJanelasCaixa::ChamaEmiteNF(int idVenda, int modelo, const QString& documento) const
{
    if (EmiteNF) return EmiteNF(idVenda, modelo, documento);
    return NovoNFController()->EmiteDaVenda(idVenda, modelo, documento);
}

TJanelasCaixa& JanelasCaixa()
{
    static TJanelasCaixa janelas;
    return janelas;
}
