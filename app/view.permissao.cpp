/*
 * Shows the rights of one user as a grid, one row per right, and lets each be switched between SIM
 * and NÃO. The id must be set before Iniciar, which looks up the name, fills the model from the
 * stored bit mask and sizes the columns. The button, a double click and the space bar all lead to
 * btnAlternarClick, which saves first, then writes the audit entry and last changes the cell.
 * After loading, the SIM/NÃO text in the model is the state that the colours, the count and the
 * next toggle read.
 */
#include "app/view.permissao.h"

#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "data/model.auditoria.h"
#include "app/view.principal.h"
#include "data/QuorDB.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString ClassePermissaoView = QStringLiteral("TPermissaoView");
// The cell text doubles as the state: the delegate, the count and the toggle compare cells with
// this constant, so what is shown and what is tested change together.
const QString kSim = QStringLiteral("SIM");
const QString kNao = QStringLiteral("NÃO");
// The numbers follow the order in which CarregaGrid appends the three items of a row.
enum { ColPermissao = 0, ColDescr = 1, ColAtivo = 2 };

// Nome do usuário pelo id (vazio quando não existe).
QString NomeUsuario(int id)
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT NOME FROM USUARIOS WHERE ID = :ID"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    db.Query.Open();
    // The name is copied out before the Commit, because the open cursor belongs to the transaction
    // that the Commit ends.
    const QString nome = db.Query.Eof() ? QString() : db.Query.FieldByName(QStringLiteral("NOME")).AsString();
    db.Conexao.Commit();
    return nome;
}

// Linhas "SIM" em verde e "NÃO" em vermelho; a coluna Liberada centrada.
class TDelegadoPermissao : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        if (indice.column() == ColAtivo) opcao->displayAlignment = Qt::AlignCenter;
        // A selected row leaves here and keeps the highlight of the style; the colours below would
        // hide which row is current.
        if (opcao->state & QStyle::State_Selected) return;
        // The colour depends on the Liberada cell of the same row, not on the cell being painted,
        // so the whole row gets one colour.
        const bool sim = indice.sibling(indice.row(), ColAtivo).data().toString() == kSim;
        TPadraoView::PintaLinhaGrid(*opcao, sim ? QColor(0xEF, 0xFB, 0xEF) : QColor(0xF5, 0xA9, 0xA9),
                                    sim ? QColor(0x00, 0x80, 0x00) : QColor(0x80, 0x00, 0x00));
    }
};

} // namespace

TPermissaoView::TPermissaoView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("PermissaoView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    lblTitulo = new QLabel(QStringLiteral("Permissões:"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont f = lblTitulo->font();
    f.setPointSize(14);
    f.setBold(true);
    lblTitulo->setFont(f);
    btnFechar = new TBotao(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->SetCaption(QStringLiteral("Fechar"));
    btnFechar->setToolTip(QStringLiteral("Fechar - ESC"));
    btnFechar->OnClick = [this] { btnFecharClick(); };
    topo->addWidget(lblTitulo, 1);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    Dados = new QStandardItemModel(this);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(Dados);
    // The grid is given as parent because setItemDelegate does not take ownership of the delegate.
    DBGridDados->setItemDelegate(new TDelegadoPermissao(DBGridDados));
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    DBGridDados->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGridDados->installEventFilter(this);
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] {
        // An exception must not travel through Qt's signal delivery, so it is caught here and
        // handed to the common handler.
        try {
            btnAlternarClick();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    arranjo->addWidget(DBGridDados, 1);

    auto* rodape = new QHBoxLayout();
    lblRegistros = new QLabel(QStringLiteral("0 registros encontrados"), this);
    lblRegistros->setObjectName(QStringLiteral("lblRegistros"));
    btnAlternar = new TBotao(this);
    btnAlternar->setObjectName(QStringLiteral("btnAlternar"));
    btnAlternar->SetCaption(QStringLiteral("Alterar"));
    btnAlternar->setToolTip(QStringLiteral("F1 - Alternar Sim/Não"));
    btnAlternar->OnClick = [this] { btnAlternarClick(); };
    rodape->addWidget(lblRegistros, 1);
    rodape->addWidget(btnAlternar);
    arranjo->addLayout(rodape);
}

TPermissaoView::~TPermissaoView() = default;

// An unknown id, or a name made of blanks, gives a warning and leaves through btnFecharClick
// before the grid is loaded.
void TPermissaoView::Iniciar()
{
    m_nome = NomeUsuario(m_id).trimmed();
    if (m_nome.isEmpty()) {
        Tools->Aviso(Local(ClassePermissaoView, QStringLiteral("Iniciar"), __LINE__), QStringLiteral("Usuário não encontrado!"));
        btnFecharClick();
        return;
    }
    lblTitulo->setText(QStringLiteral("Permissões de %1").arg(m_nome));
    CarregaGrid();
    AjustaColunas();
    DBGridDados->setFocus();
}

void TPermissaoView::CarregaGrid()
{
    const TPermissoes p = NovoPermissaoModel()->carrega(m_id);
    // clear() also removes columns and headers, which is why both are set up again on each load.
    Dados->clear();
    Dados->setColumnCount(3);
    const char* const campos[] = {"PERMISSAO", "DESCR", "ATIVO"};
    const char* const titulos[] = {"PERMISSAO", "Permissão", "Liberada"};
    for (int c = 0; c < 3; ++c) {
        Dados->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(titulos[c]));
        // The field name goes under UserRole, beside the visible title, so a column can be
        // identified without reading its caption.
        Dados->setHeaderData(c, Qt::Horizontal, QLatin1String(campos[c]), Qt::UserRole);
    }
    for (int i = 0; i < QuantidadePermissoes; ++i) {
        auto* indice = new QStandardItem();
        indice->setData(i, Qt::EditRole);
        // Bit i of the mask is right i: a mask of 5 (binary 101) gives SIM in rows 0 and 2 and NÃO
        // in row 1.
        const bool ativo = (p & (TPermissoes(1) << i)) != 0;
        Dados->appendRow({indice, new QStandardItem(NomePermissao[size_t(i)]), new QStandardItem(ativo ? kSim : kNao)});
    }
    DBGridDados->setColumnHidden(ColPermissao, true);
    // The current cell is put in a visible column, so the toggle has a row to work on as soon as
    // the screen opens.
    if (Dados->rowCount() > 0) DBGridDados->setCurrentIndex(Dados->index(0, ColDescr));
    AtualizaContagem();
}

void TPermissaoView::AtualizaContagem()
{
    int liberadas = 0;
    // The comparison yields 0 or 1, so the sum is the number of SIM rows.
    for (int r = 0; r < Dados->rowCount(); ++r) liberadas += Dados->index(r, ColAtivo).data().toString() == kSim;
    lblRegistros->setText(QStringLiteral("%1 de %2 permissões liberadas").arg(liberadas).arg(QuantidadePermissoes));
}

void TPermissaoView::btnAlternarClick()
{
    // The double click and the space bar come here without passing through the button, so its
    // enabled state has to be tested again.
    if (!btnAlternar->isEnabled()) return;
    const QModelIndex atual = DBGridDados->currentIndex();
    if (!atual.isValid()) return;
    const int r = atual.row();
    const int indice = Dados->index(r, ColPermissao).data(Qt::EditRole).toInt();
    // The same index is used below to read NomePermissao, so a value outside the table must stop
    // here.
    if (indice < 0 || indice >= QuantidadePermissoes) return;
    const QString mostrado = Dados->index(r, ColAtivo).data().toString();
    const bool novo = mostrado != kSim;
    // When saving fails, neither the audit nor the grid is touched, and the row goes on showing
    // the stored value.
    if (!NovoPermissaoModel()->salvar(m_id, indice, novo)) return;
    const QString textoNovo = novo ? kSim : kNao;
    NovoAuditoriaModel()->registra(QStringLiteral("PERMISSOES"), QStringLiteral("ATIVO"), mostrado, textoNovo,
                                   QStringLiteral("Permissão \"%1\" do usuário %2 (ID %3)")
                                       .arg(NomePermissao[size_t(indice)], m_nome)
                                       .arg(m_id));
    Dados->setData(Dados->index(r, ColAtivo), textoNovo);
    // Someone changing their own rights needs the rights held in memory to be read again; for
    // another user they stay as they are.
    if (Config && Config->GetUsuarioID() == m_id) CarregaPermissoes();
    AtualizaContagem();
}

void TPermissaoView::btnFecharClick()
{
    emit PedeTela(3);
    // AbreTela queues the change of screen, so this object still exists when the handler returns.
    if (PrincipalView) PrincipalView->AbreTela(TTelaId::Usuarios);
}

bool TPermissaoView::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == DBGridDados && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Space) {
        try {
            btnAlternarClick();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
        // The key is consumed even after an error; passed on, the table would also use the space
        // bar for its own selection.
        return true;
    }
    return TPadraoView::eventFilter(alvo, evento);
}

void TPermissaoView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    AjustaColunas();
}

void TPermissaoView::AjustaColunas()
{
    // A resize can come before CarregaGrid has made the columns. Dados is created before the grid,
    // so testing the grid covers both pointers.
    if (!DBGridDados || Dados->columnCount() < 3) return;
    const int largura = DBGridDados->width();
    // The description takes what is left after the 100 pixels of Liberada and a margin of 23: a
    // width of 500 gives 377. At 323 the result is 200, the value also kept for narrower grids.
    DBGridDados->setColumnWidth(ColDescr, largura >= 323 ? largura - 123 : 200);
    DBGridDados->setColumnWidth(ColAtivo, 100);
}
