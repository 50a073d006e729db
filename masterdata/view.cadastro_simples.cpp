/*
 * Runs a register screen with one text column, switching its controls between browsing and
 * editing. Iniciar loads the grid through LeDados; New and Edit set Modo and IDAtual and call
 * Edicao, and Save hands both to Grava, reloads and returns to browsing. The enabled state of the
 * buttons decides which handlers act, so it is part of the screen's state along with Modo, IDAtual
 * and QtdRegistros.
 */
#include "masterdata/view.cadastro_simples.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TCadastroSimplesView::TCadastroSimplesView(QWidget* dono, const QString& titulo, const QString& rotulo,
                                           const QString& nomeEdit)
    : TPadraoView(dono)
{
    auto* arranjo = new QVBoxLayout(this);
    LabelTitulo = new QLabel(titulo, this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    arranjo->addWidget(LabelTitulo);

    // Column 0 must hold the ID and column 1 the text: the rest of the code reads the model by
    // these positions.
    BufDados = new QStandardItemModel(this);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(BufDados);
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    DBGridDados->horizontalHeader()->setStretchLastSection(true);
    arranjo->addWidget(DBGridDados, 1);

    LabelTexto = new QLabel(rotulo, this);
    EditTexto = new QLineEdit(this);
    EditTexto->setObjectName(nomeEdit);
    EditTexto->setMaxLength(30);
    arranjo->addWidget(LabelTexto);
    arranjo->addWidget(EditTexto);

    Botoes = new QHBoxLayout();
    btnNovo = CriaBotao("btnNovo", QStringLiteral("Novo"), QStringLiteral("F1 - Novo"));
    btnEditar = CriaBotao("btnEditar", QStringLiteral("Editar"), QStringLiteral("F2 - Editar"));
    btnSalvar = CriaBotao("btnSalvar", QStringLiteral("Salvar"), QStringLiteral("F3 - Salvar"));
    btnCancelar = CriaBotao("btnCancelar", QStringLiteral("Cancelar"), QStringLiteral("F4 - Cancelar"));
    btnExcluir = CriaBotao("btnExcluir", QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"));
    btnFechar = CriaBotao("btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"));
    for (TBotao* b : {btnNovo, btnEditar, btnSalvar, btnCancelar, btnExcluir, btnFechar}) Botoes->addWidget(b);
    arranjo->addLayout(Botoes);

    btnNovo->OnClick = [this] { btnNovoClick(); };
    btnEditar->OnClick = [this] { btnEditarClick(); };
    btnSalvar->OnClick = [this] { btnSalvarClick(); };
    btnCancelar->OnClick = [this] { btnCancelarClick(); };
    // Close shares the Cancel handler: during an edit it drops the edit and stays here, and while
    // browsing it leaves the screen. btnExcluir gets no handler here; ExcluiLinhaAtual is there
    // for the derived screen to call.
    btnFechar->OnClick = [this] { btnCancelarClick(); };
    // Deixar a caixa com um texto repetido já a pinta antes do Salvar.
    ::LigaSaida(EditTexto, [this](QObject*) { EditTextoExit(); });
}

TCadastroSimplesView::~TCadastroSimplesView() = default;

TBotao* TCadastroSimplesView::CriaBotao(const char* nome, const QString& legenda, const QString& dica)
{
    auto* b = new TBotao(this);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(legenda);
    b->setToolTip(dica);
    return b;
}

// The controls are settled through btnCancelarClick, which needs btnCancelar enabled at this
// point; with it disabled, that call would leave the screen.
void TCadastroSimplesView::Iniciar()
{
    CarregaLista();
    btnCancelarClick();
}

// Returns 0 when no row is current. The ID comes from column 0, whichever column holds the cursor.
int TCadastroSimplesView::IDLinhaAtual() const
{
    const QModelIndex i = DBGridDados->currentIndex();
    if (!i.isValid()) return 0;
    return BufDados->index(i.row(), 0).data(Qt::EditRole).toInt();
}

void TCadastroSimplesView::PosicionaLinha(int linha)
{
    if (linha < 0 || linha >= BufDados->rowCount()) return;
    DBGridDados->setCurrentIndex(BufDados->index(linha, 0));
    DBGridDados->selectRow(linha);
}

// Reloads the grid and puts the cursor on the row whose ID is IDAtual, or on the first row when
// none matches. Callers set IDAtual beforehand; it and Modo are both 0 afterwards.
void TCadastroSimplesView::CarregaLista()
{
    DBGridDados->setUpdatesEnabled(false);
    try {
        LeDados(*BufDados);
    } catch (...) {
        // Painting is switched back on before the exception goes on, or the grid would stay frozen
        // after a failed read.
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    BufDados->setHeaderData(0, Qt::Horizontal, QStringLiteral("Cód"));
    if (BufDados->columnCount() > 1) BufDados->setHeaderData(1, Qt::Horizontal, TituloTexto());
    DBGridDados->setColumnWidth(0, 70);
    QtdRegistros = BufDados->rowCount();
    int linha = 0;
    for (int r = 0; r < BufDados->rowCount(); ++r)
        if (BufDados->index(r, 0).data(Qt::EditRole).toInt() == IDAtual) linha = r;
    PosicionaLinha(linha);
    btnEditar->setEnabled(QtdRegistros > 0);
    btnExcluir->setEnabled(QtdRegistros > 0);
    IDAtual = 0;
    Modo = 0;
    DBGridDados->setUpdatesEnabled(true);
}

// Locks the grid so the user can't move to another row while IDAtual is being edited. The box is
// enabled before setFocus because Qt gives no focus to a disabled widget.
void TCadastroSimplesView::Edicao()
{
    DBGridDados->setEnabled(false);
    btnNovo->setEnabled(false);
    btnEditar->setEnabled(false);
    btnExcluir->setEnabled(false);
    HabilitaExtras(false);
    btnSalvar->setEnabled(true);
    btnCancelar->setEnabled(true);
    EditTexto->setEnabled(true);
    DefineCorFundo(EditTexto, QColor());
    EditTexto->setFocus();
}

void TCadastroSimplesView::btnNovoClick()
{
    if (!btnNovo->isEnabled()) return;
    Modo = 1;
    IDAtual = 0;
    Edicao();
    EditTexto->clear();
}

void TCadastroSimplesView::btnEditarClick()
{
    if (!btnEditar->isEnabled() || QtdRegistros == 0) return;
    Modo = 2;
    IDAtual = IDLinhaAtual();
    const QModelIndex i = DBGridDados->currentIndex();
    Edicao();
    EditTexto->setText(i.isValid() ? BufDados->index(i.row(), 1).data(Qt::EditRole).toString() : QString());
}

void TCadastroSimplesView::btnSalvarClick()
{
    if (!btnSalvar->isEnabled()) return;
    if (EditTexto->text().trimmed().isEmpty()) {
        Tools->Aviso(Local(QString::fromLatin1(metaObject()->className()), QStringLiteral("btnSalvarClick"), __LINE__),
                     AvisoTextoVazio());
        DefineCorFundo(EditTexto, CorCampoInvalido);
        EditTexto->setFocus();
        return;
    }
    // Grava works on a copy, so a refused write keeps IDAtual, the mode and the typed text for
    // another try. On success the returned ID guides the reload: a new record that comes back as
    // 12 gets the cursor on row ID 12.
    int id = IDAtual;
    if (!Grava(Modo, id, EditTexto->text())) return;
    IDAtual = id;
    CarregaLista();
    btnCancelarClick();
}

void TCadastroSimplesView::btnCancelarClick()
{
    if (!btnCancelar->isEnabled()) {
        if (INavegador* nav = Navegador()) nav->MostraInicio();
        return;
    }
    // The mode is zeroed before the box is disabled: disabling a focused widget takes its focus
    // away, and EditTextoExit does nothing in mode 0.
    Modo = 0;
    IDAtual = 0;
    DBGridDados->setEnabled(true);
    btnNovo->setEnabled(true);
    HabilitaExtras(true);
    btnEditar->setEnabled(QtdRegistros > 0);
    btnExcluir->setEnabled(QtdRegistros > 0);
    btnSalvar->setEnabled(false);
    btnCancelar->setEnabled(false);
    EditTexto->setEnabled(false);
    EditTexto->clear();
    DefineCorFundo(EditTexto, QColor());
}

void TCadastroSimplesView::ExcluiLinhaAtual(int modo)
{
    Modo = modo;
    int id = IDLinhaAtual();
    if (!Grava(modo, id, QString())) {
        Modo = 0;
        return;
    }
    const QModelIndex i = DBGridDados->currentIndex();
    // The cursor goes to the row above: excluding row 3 takes the ID of row 2. Row 0 takes its own
    // ID, and if that is gone after the reload, CarregaLista falls back to the first row.
    const int anterior = i.isValid() && i.row() > 0 ? i.row() - 1 : 0;
    IDAtual = anterior < BufDados->rowCount() ? BufDados->index(anterior, 0).data(Qt::EditRole).toInt() : 0;
    CarregaLista();
}

// Only paints the box: red for a repeated text, the default colour otherwise. It doesn't stop
// btnSalvarClick, where Grava has the last word.
void TCadastroSimplesView::EditTextoExit()
{
    if (Modo == 0 || EditTexto->text().trimmed().isEmpty()) return;
    DefineCorFundo(EditTexto, Existe(Modo, IDAtual, EditTexto->text()) ? CorCampoInvalido : QColor());
}
