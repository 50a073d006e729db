/*
 * Shows the interstate tax rule sets in a grid and lets the user save or delete one at a time,
 * using three combos as the editor. Recarrega refills BufDados, restores the selected row and
 * refreshes widths and title; each change of row runs LinhaAtualMudou, which copies the row's
 * three IDs into the combos. Saving and deleting go through a new model object and then call
 * Recarrega again. The internal rule's ID identifies a set throughout, and grid row numbers are
 * used directly as BufDados rows, so the proxy between them must keep the row order.
 */
#include "masterdata/view.ajuste_trib_inter.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "widgets/view.padrao.h"
#include "masterdata/controller.fiscal.h"
#include "masterdata/model.trib_inter.h"
#include "masterdata/view.grade_titulos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString ClasseAjusteTribInterView = QStringLiteral("TAjusteTribInterView");

} // namespace

TAjusteTribInterView::TAjusteTribInterView(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("AjusteTribInterView"));
    setWindowTitle(QStringLiteral("Ajuste de Tributações Interestaduais"));
    auto* arranjo = new QVBoxLayout(this);

    BufDados = new QStandardItemModel(this);
    FTitulos = new TTitulosColunas(this,
                                 {{QStringLiteral("DESCR_INTERNO"), QStringLiteral("Interno")},
                                  {QStringLiteral("DESCR_FINAL"), QStringLiteral("Interestadual Consumidor Final")},
                                  {QStringLiteral("DESCR_REVENDA"), QStringLiteral("Interestadual Revenda")}});
    FTitulos->setSourceModel(BufDados);
    // The colours are filled in only when the result is true; a complete row returns false and
    // leaves both arguments as they came.
    FTitulos->CorLinha = [this](int linha, QColor& fundo, QColor& texto) {
        if (!LinhaIncompleta(linha)) return false;
        // $D6D6D6 e $808080 (cinza nas duas ordens de cor).
        fundo = QColor(0xD6, 0xD6, 0xD6);
        texto = QColor(0x80, 0x80, 0x80);
        return true;
    };
    DBGridDados = NovaGradeDados(this, FTitulos);
    DBGridDados->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    arranjo->addWidget(DBGridDados, 1);

    auto* campos = new QGridLayout();
    // The combo is taken by reference to the pointer, so the call fills the class field itself.
    // Label and combo share a column, in rows 0 and 1.
    auto combo = [this, campos](QComboBox*& c, const char* nome, const QString& rotulo, const QString& dica, int coluna) {
        auto* l = new QLabel(rotulo, this);
        c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->setEditable(false);
        c->setToolTip(dica);
        l->setBuddy(c);
        campos->addWidget(l, 0, coluna);
        campos->addWidget(c, 1, coluna);
    };
    combo(ComboBoxInterno, "ComboBoxInterno", QStringLiteral("Interno"),
          QStringLiteral("Tributação do Produto Cadastrado para Venda Interna"), 0);
    combo(ComboBoxFinal, "ComboBoxFinal", QStringLiteral("Interestadual Consumidor Final"),
          QStringLiteral("  Tributação do Produto Cadastrado\npara venda fora do estado para consumidor final"), 1);
    combo(ComboBoxRevenda, "ComboBoxRevenda", QStringLiteral("Interestadual Revenda"),
          QStringLiteral("  Tributação do Produto Cadastrado \npara venda fora do estado para outros fins que\n"
                         "não sejam o consumidor final"),
          2);
    arranjo->addLayout(campos);

    auto* botoes = new QHBoxLayout();
    btnAdicionar = new TBotao(this);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnAdicionar->SetCaption(QStringLiteral("Adicionar"));
    btnAdicionar->setToolTip(QStringLiteral("F1 - Adicionar"));
    btnExcluir = new TBotao(this);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    btnExcluir->SetCaption(QStringLiteral("Excluir"));
    btnExcluir->setToolTip(QStringLiteral("F5 - Excluir"));
    botoes->addWidget(btnAdicionar);
    botoes->addWidget(btnExcluir);
    botoes->addStretch();
    arranjo->addLayout(botoes);
    btnAdicionar->OnClick = [this] { btnAdicionarClick(); };
    btnExcluir->OnClick = [this] { btnExcluirClick(); };

    AplicaEstilo(this);
    resize(1100, 560);

    // The combos must be filled before Recarrega below, because positioning on a row selects their
    // entries by ID. One list serves all three.
    auto c = NovoFiscalController();
    const TListaCombo regras = c->CarregaComboBoxTributacoes();
    PoeNoCombo(ComboBoxInterno, regras);
    PoeNoCombo(ComboBoxFinal, regras);
    PoeNoCombo(ComboBoxRevenda, regras);
    // The selection model is replaced if the view gets another model, so this has to come after
    // the grid was built on FTitulos. Exceptions are caught here because they must not travel
    // through Qt's signal delivery.
    connect(DBGridDados->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        try {
            LinhaAtualMudou();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    Recarrega();
}

// One blank description is enough; text made only of spaces counts as blank because of the trim.
bool TAjusteTribInterView::LinhaIncompleta(int linha) const
{
    for (const char* campo : {"DESCR_INTERNO", "DESCR_FINAL", "DESCR_REVENDA"})
        if (ValorGrade(*BufDados, linha, QString::fromLatin1(campo)).trimmed().isEmpty()) return true;
    return false;
}

// Returns 0 when the grid has no current row or the list is empty. btnExcluirClick relies on this
// and treats anything below 1 as no selection.
int TAjusteTribInterView::IDAtual() const
{
    const QModelIndex i = DBGridDados->currentIndex();
    if (!i.isValid() || BufDados->rowCount() == 0) return 0;
    return ValorGrade(*BufDados, i.row(), QStringLiteral("ID_TRIB_INTERNO")).toInt();
}

// Falls back to the first row when the ID is not in the list. With IDs 4, 9 and 12, Posiciona(9)
// goes to row 1 and Posiciona(7) to row 0.
void TAjusteTribInterView::Posiciona(int interno)
{
    int linha = 0;
    for (int i = 0; i < BufDados->rowCount(); ++i)
        if (ValorGrade(*BufDados, i, QStringLiteral("ID_TRIB_INTERNO")).toInt() == interno) linha = i;
    PosicionaGrade(DBGridDados, linha);
    // Called directly because currentRowChanged is not emitted when the current row stays the
    // same, and the combos would then keep old values after a reload.
    LinhaAtualMudou();
}

void TAjusteTribInterView::Recarrega()
{
    // Must be read before get() refills BufDados, since the current index may not survive the
    // reload.
    const int atual = IDAtual();
    DBGridDados->setUpdatesEnabled(false);
    try {
        NovoTribInterModel()->get(*BufDados);
    } catch (...) {
        // Painting has to be switched back on along this path too, or the grid would stay frozen
        // after a failed load.
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    // The ID columns stay in the model, where IDAtual and LinhaAtualMudou read them, and are only
    // hidden from view. The test uses the field names in BufDados's own header, not the titles
    // supplied by FTitulos.
    for (int c = 0; c < BufDados->columnCount(); ++c)
        DBGridDados->setColumnHidden(c, !BufDados->headerData(c, Qt::Horizontal).toString().startsWith(QLatin1String("DESCR_")));
    DBGridDados->setUpdatesEnabled(true);
    Posiciona(atual);
    AtualizaTitulo();
    // A null event asks only for the column widths to be recalculated; the base class is not
    // called.
    resizeEvent(nullptr);
}

void TAjusteTribInterView::AtualizaTitulo()
{
    setWindowTitle(QStringLiteral("Ajuste de Tributações Interestaduais  -  %1 regra(s)")
                       .arg(Tools->FormataInteiro(BufDados->rowCount())));
    btnExcluir->setEnabled(BufDados->rowCount() > 0);
}

void TAjusteTribInterView::LinhaAtualMudou()
{
    const QModelIndex i = DBGridDados->currentIndex();
    // With no current row the combos keep whatever they had selected.
    if (BufDados->rowCount() == 0 || !i.isValid()) return;
    SelecionaComboID(ComboBoxInterno, ValorGrade(*BufDados, i.row(), QStringLiteral("ID_TRIB_INTERNO")).toInt());
    SelecionaComboID(ComboBoxFinal, ValorGrade(*BufDados, i.row(), QStringLiteral("ID_TRIB_FINAL")).toInt());
    SelecionaComboID(ComboBoxRevenda, ValorGrade(*BufDados, i.row(), QStringLiteral("ID_TRIB_REVENDA")).toInt());
}

void TAjusteTribInterView::resizeEvent(QResizeEvent* evento)
{
    if (evento) QDialog::resizeEvent(evento);
    const int cInterno = ColunaGrade(*BufDados, QStringLiteral("DESCR_INTERNO"));
    const int cFinal = ColunaGrade(*BufDados, QStringLiteral("DESCR_FINAL"));
    const int cRevenda = ColunaGrade(*BufDados, QStringLiteral("DESCR_REVENDA"));
    if (cInterno >= 0) DBGridDados->setColumnWidth(cInterno, 325);
    if (cFinal >= 0) DBGridDados->setColumnWidth(cFinal, 325);
    // 673 is the two fixed columns (325 + 325 = 650) plus 23 pixels of slack. A viewport of 1060
    // leaves 387 for this column; below 753 it stays at 80 and the grid becomes wider than the
    // viewport.
    if (cRevenda >= 0) DBGridDados->setColumnWidth(cRevenda, std::max(80, DBGridDados->viewport()->width() - 673));
}

void TAjusteTribInterView::btnAdicionarClick()
{
    const int interno = ComboID(ComboBoxInterno);
    const int final = ComboID(ComboBoxFinal);
    const int revenda = ComboID(ComboBoxRevenda);
    // The line number comes from the caller so that the message points to the check that failed,
    // not to this lambda. It returns void, which lets each check warn and leave in one statement.
    auto aviso = [](int linha, const QString& texto, QComboBox* foco) {
        Tools->Aviso(Local(ClasseAjusteTribInterView, QStringLiteral("btnAdicionarClick"), linha), texto);
        foco->setFocus();
    };
    if (interno < 1) return aviso(__LINE__, QStringLiteral("Selecione a tributação interna da regra!"), ComboBoxInterno);
    if (final < 1)
        return aviso(__LINE__, QStringLiteral("Selecione a tributação interestadual para consumidor final!"), ComboBoxFinal);
    if (revenda < 1)
        return aviso(__LINE__, QStringLiteral("Selecione a tributação interestadual para revenda!"), ComboBoxRevenda);
    // When saving does not succeed the list is not reloaded, so the user's choices stay in the
    // combos.
    if (!NovoTribInterModel()->salvar(interno, final, revenda)) return;
    Recarrega();
    // Recarrega goes back to the row that was selected before; this moves on to the set just
    // saved, which may be a different one.
    Posiciona(interno);
    Tools->Sucesso(QStringLiteral("Regra gravada."));
}

void TAjusteTribInterView::btnExcluirClick()
{
    const int interno = IDAtual();
    if (interno < 1) {
        Tools->Aviso(Local(ClasseAjusteTribInterView, QStringLiteral("btnExcluirClick"), __LINE__),
                     QStringLiteral("Selecione na lista a regra que você quer excluir!"));
        return;
    }
    // The current index is valid here, since IDAtual returned at least 1.
    QString nome = ValorGrade(*BufDados, DBGridDados->currentIndex().row(), QStringLiteral("DESCR_INTERNO")).trimmed();
    // A set can point to a rule that has no description any more; for ID 12 the question then
    // shows "(tributação 12, apagada)".
    if (nome.isEmpty()) nome = QStringLiteral("(tributação %1, apagada)").arg(interno);
    const QString texto = QStringList{QStringLiteral("A regra da tributação \"%1\" será excluída.").arg(nome), QString(),
                                      QStringLiteral("As notas já lançadas NÃO mudam: cada item guarda a tributação que usou."),
                                      QStringLiteral("O que muda é daqui pra frente — sem a regra, o item lançado numa nota"),
                                      QStringLiteral("interestadual fica com a tributação do cadastro do produto."), QString(),
                                      QStringLiteral("Confirma?")}
                              .join(QStringLiteral("\r\n"));
    if (!Tools->Confirma(QStringLiteral("Excluir regra"), texto)) return;
    // The deleted ID is no longer found on reload, so the selection falls back to the first row.
    if (NovoTribInterModel()->remove(interno)) Recarrega();
}

// F1 and F5 go through the buttons' Click, so keyboard and mouse share one path. Handled keys
// return without reaching QDialog, and exceptions stop here instead of crossing Qt's event loop.
void TAjusteTribInterView::keyPressEvent(QKeyEvent* evento)
{
    try {
        switch (evento->key()) {
        case Qt::Key_Escape:
            reject();
            return;
        case Qt::Key_F1:
            btnAdicionar->Click();
            return;
        case Qt::Key_F5:
            btnExcluir->Click();
            return;
        default:
            break;
        }
    } catch (...) {
        TrataExcecaoEvento(std::current_exception());
        return;
    }
    QDialog::keyPressEvent(evento);
}
