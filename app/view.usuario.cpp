/*
 * Lists users in a grid and drives creating, renaming, changing the password of, deactivating and
 * restoring them, with a passage to the permissions screen. BufDados holds the rows under their
 * raw field names, and a proxy between it and the grid changes only titles and alignment. Modo and
 * IDAtual say which operation is under way and on which user; the click handlers set them, hand
 * them to a user model and then reload the list. CarregaLista uses IDAtual to choose the row to
 * select and then clears both, so a handler that wants a row kept must set IDAtual before
 * reloading. Edicao and btnCancelarClick switch the controls between editing and browsing.
 */
#include "app/view.usuario.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/QuorTextoTela.h"
#include "widgets/libBotao.h"
#include "app/view.login.h"
#include "app/view.principal.h"
#include "masterdata/model.usuario.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Class name given to Local, with the method name and the line, to tell where a warning was
// raised.
const QString ClasseUsuarioView = QStringLiteral("TUsuarioView");

// Títulos das colunas da grade sem mudar os nomes dos campos do conjunto de
// dados: ID "Cód" centrado e NOME "Nome".
class TTitulosUsuarios : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Reads the field name from the source model, not from this proxy's own headerData, which
    // would answer "Cód" instead of "ID" and make the comparisons below fail. Without a source
    // model it gives an empty name, which matches no field.
    QString Campo(int coluna) const
    {
        return sourceModel() ? sourceModel()->headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        // Only the displayed text is swapped; a field other than ID and NOME shows its own name as
        // title.
        if (o == Qt::Horizontal && papel == Qt::DisplayRole) {
            const QString c = Campo(secao);
            if (c == QLatin1String("ID")) return QStringLiteral("Cód");
            if (c == QLatin1String("NOME")) return QStringLiteral("Nome");
            return c;
        }
        if (o == Qt::Horizontal && papel == Qt::TextAlignmentRole && Campo(secao) == QLatin1String("ID"))
            return int(Qt::AlignCenter);
        return QIdentityProxyModel::headerData(secao, o, papel);
    }
    QVariant data(const QModelIndex& i, int papel) const override
    {
        // Centres the ID cells under their centred title; other roles and columns come unchanged
        // from the source.
        if (papel == Qt::TextAlignmentRole && Campo(i.column()) == QLatin1String("ID")) return int(Qt::AlignCenter);
        return QIdentityProxyModel::data(i, papel);
    }
};

// Finds a column by its exact field name, so the code does not depend on the column order. Gives
// -1 when the field is absent, as before the first load, and callers must test for it. It has to
// receive BufDados, whose headers keep the raw names, and not the proxy with the translated
// titles.
int ColunaDoCampo(const QStandardItemModel* dados, const QString& campo)
{
    for (int c = 0; c < dados->columnCount(); ++c) {
        if (dados->headerData(c, Qt::Horizontal).toString() == campo) return c;
    }
    return -1;
}

} // namespace

// Builds the controls and connects them, but loads no data: Iniciar does that. Child widgets and
// models have this form, or a panel inside it, as parent, so Qt destroys them with it.
TUsuarioView::TUsuarioView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("UsuarioView"));
    auto* arranjo = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout();
    LabelTitulo = new QLabel(QStringLiteral("Usuários:"), this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    QFont f = LabelTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    LabelTitulo->setFont(f);
    btnFechar = new TBotao(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->SetCaption(QStringLiteral("X"));
    btnFechar->setToolTip(QStringLiteral("Fechar - ESC"));
    btnFechar->setFixedSize(34, 34);
    // The X shares the cancel handler: during an edit it only abandons the edit, and while
    // browsing it leaves for the start screen.
    btnFechar->OnClick = [this] { btnCancelarClick(); };
    topo->addWidget(LabelTitulo, 1);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    BufDados = new QStandardItemModel(this);
    BufDados->setObjectName(QStringLiteral("BufDados"));
    FTitulos = new TTitulosUsuarios(this);
    FTitulos->setSourceModel(BufDados);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(FTitulos);
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    // With in-place editing off, a double click is free to open the edit fields through
    // btnEditarClick.
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    // An exception must not escape through Qt's signal delivery, so it is caught here and handed
    // to TrataExcecaoEvento. The checkbox connection below does the same.
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] {
        try {
            btnEditarClick();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    arranjo->addWidget(DBGridDados, 1);

    PanelDados = new QFrame(this);
    PanelDados->setObjectName(QStringLiteral("PanelDados"));
    auto* campos = new QFormLayout(PanelDados);
    LabeledEditNome = new QLineEdit(PanelDados);
    LabeledEditNome->setObjectName(QStringLiteral("LabeledEditNome"));
    LabeledEditNome->setMaxLength(30);
    LabeledEditSenha = new QLineEdit(PanelDados);
    LabeledEditSenha->setObjectName(QStringLiteral("LabeledEditSenha"));
    LabeledEditSenha->setMaxLength(10);
    LabeledEditConfirmaSenha = new QLineEdit(PanelDados);
    LabeledEditConfirmaSenha->setObjectName(QStringLiteral("LabeledEditConfirmaSenha"));
    LabeledEditConfirmaSenha->setMaxLength(10);
    campos->addRow(QStringLiteral("Nome"), LabeledEditNome);
    campos->addRow(QStringLiteral("Senha"), LabeledEditSenha);
    campos->addRow(QStringLiteral("Confirma Senha"), LabeledEditConfirmaSenha);
    arranjo->addWidget(PanelDados);
    ::LigaSaida(LabeledEditNome, [this](QObject*) { LabeledEditNomeExit(); });

    auto* botoes = new QHBoxLayout();
    btnNovo = CriaBotao("btnNovo", QStringLiteral("Novo"), QStringLiteral("F1 - Novo"), 1);
    btnEditar = CriaBotao("btnEditar", QStringLiteral("Editar"), QStringLiteral("F2 - Editar"), 2);
    btnSalvar = CriaBotao("btnSalvar", QStringLiteral("Salvar"), QStringLiteral("F3 - Salvar"), 3);
    btnSalvar->SetTextoAguarde(QStringLiteral("Salvando..."));
    btnCancelar = CriaBotao("btnCancelar", QStringLiteral("Cancelar"), QStringLiteral("F4 - Cancelar"), 4);
    btnExcluir = CriaBotao("btnExcluir", QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"), 5);
    btnExcluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    btnPermissoes = CriaBotao("btnPermissoes", QStringLiteral("Permissões"), QStringLiteral("Permissões"), 29);
    for (TBotao* b : {btnNovo, btnEditar, btnSalvar, btnCancelar, btnExcluir, btnPermissoes}) botoes->addWidget(b);
    botoes->addStretch(1);
    CheckBoxAtivos = new QCheckBox(QStringLiteral("Ativos"), this);
    CheckBoxAtivos->setObjectName(QStringLiteral("CheckBoxAtivos"));
    CheckBoxAtivos->setChecked(true);
    botoes->addWidget(CheckBoxAtivos);
    arranjo->addLayout(botoes);

    btnNovo->OnClick = [this] { btnNovoClick(); };
    btnEditar->OnClick = [this] { btnEditarClick(); };
    btnSalvar->OnClick = [this] { btnSalvarClick(); };
    btnCancelar->OnClick = [this] { btnCancelarClick(); };
    btnExcluir->OnClick = [this] { btnExcluirClick(); };
    btnPermissoes->OnClick = [this] { btnPermissoesClick(); };
    // Connected only after setChecked(true) above, so building the form does not trigger a reload.
    connect(CheckBoxAtivos, &QCheckBox::toggled, this, [this] {
        try {
            CheckBoxAtivosChange();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });

    MascaraSenha(LabeledEditSenha);
    MascaraSenha(LabeledEditConfirmaSenha);
    Modo = 0;
    QtdRegistros = 0;
    IDAtual = 0;
}

TUsuarioView::~TUsuarioView() = default;

// Makes a button owned by the form, with its icon taken by index from the shared 24-pixel list.
// The caller still has to assign OnClick and place it in a layout.
TBotao* TUsuarioView::CriaBotao(const char* nome, const QString& legenda, const QString& dica, int imagem)
{
    auto* b = new TBotao(this);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(legenda);
    b->setToolTip(dica);
    b->SetImages(ImagensBotoes24());
    b->SetImageIndex(imagem);
    return b;
}

// The list comes first because btnCancelarClick reads QtdRegistros to decide which buttons to
// enable. On a newly built form btnCancelar has not been disabled yet, so that call takes its
// cancelling path and sets up the browsing state instead of leaving the screen.
void TUsuarioView::Iniciar()
{
    CarregaLista();
    btnCancelarClick();
}

// The row counts for the proxy and for BufDados alike, since an identity proxy keeps the row
// order. Putting a sorting or filtering proxy in its place would require mapping the index first.
int TUsuarioView::LinhaAtual() const
{
    const QModelIndex i = DBGridDados->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int TUsuarioView::IDLinhaAtual() const
{
    const int linha = LinhaAtual();
    const int coluna = ColunaDoCampo(BufDados, QStringLiteral("ID"));
    if (linha < 0 || coluna < 0) return 0;
    return BufDados->index(linha, coluna).data().toInt();
}

// Out-of-range rows are ignored, so CarregaLista can ask for row 0 even when the list is empty.
void TUsuarioView::PosicionaLinha(int linha)
{
    if (linha < 0 || linha >= BufDados->rowCount()) return;
    DBGridDados->setCurrentIndex(FTitulos->index(linha, 0));
    DBGridDados->selectRow(linha);
}

void TUsuarioView::AjustaColunas()
{
    const int cID = ColunaDoCampo(BufDados, QStringLiteral("ID"));
    const int cNome = ColunaDoCampo(BufDados, QStringLiteral("NOME"));
    if (cID >= 0) DBGridDados->setColumnWidth(cID, 70);
    // Sem a coluna de senha o nome fica com o resto da largura.
    const int resto = DBGridDados->width() - 93;
    // The 93 discounted covers the 70 of the ID column plus 23 to spare: a grid 600 wide leaves
    // 507 for the name. At 93 or less nothing is left and the width stays as it was.
    if (cNome >= 0 && resto > 0) DBGridDados->setColumnWidth(cNome, resto);
}

void TUsuarioView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    AjustaColunas();
}

void TUsuarioView::CarregaLista()
{
    // Repainting is held while the rows are replaced; both the normal end and the catch must turn
    // it back on, or the grid would stay frozen.
    DBGridDados->setUpdatesEnabled(false);
    try {
        auto filtro = NovoUsuario();
        filtro->SetATIVO(CheckBoxAtivos->isChecked());
        NovoUsuarioModel()->DefinirUsuario(filtro).get(*BufDados);
        AjustaColunas();
        QtdRegistros = BufDados->rowCount();
        // Row 0 is the fallback when IDAtual is not in the new list.
        int linha = 0;
        const int coluna = ColunaDoCampo(BufDados, QStringLiteral("ID"));
        for (int r = 0; coluna >= 0 && r < QtdRegistros; ++r) {
            if (BufDados->index(r, coluna).data().toInt() == IDAtual) {
                linha = r;
                break;
            }
        }
        PosicionaLinha(linha);
        const bool temLinhas = QtdRegistros > 0;
        btnEditar->setEnabled(temLinhas);
        btnExcluir->setEnabled(temLinhas);
        btnPermissoes->setEnabled(temLinhas);
    } catch (...) {
        // A failed load also drops the pending operation, so a later action does not start from an
        // old ID or mode; the error then goes on to the caller.
        IDAtual = 0;
        Modo = 0;
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    // IDAtual has served to find the row and is spent here. From now on the selected user is known
    // through IDLinhaAtual, and IDAtual stays 0 until an operation sets it.
    IDAtual = 0;
    Modo = 0;
    DBGridDados->setUpdatesEnabled(true);
}

// The same button deactivates or restores according to the list in view, so its caption and icon
// must agree with the mode 3 or 4 that btnExcluirClick takes from this checkbox.
void TUsuarioView::CheckBoxAtivosChange()
{
    if (CheckBoxAtivos->isChecked()) {
        btnExcluir->SetCaption(QStringLiteral("Excluir"));
        btnExcluir->SetImageIndex(5);
    } else {
        btnExcluir->SetCaption(QStringLiteral("Restaurar"));
        btnExcluir->SetImageIndex(6);
    }
    CarregaLista();
}

void TUsuarioView::Edicao()
{
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridDados, btnNovo, btnEditar, btnExcluir, btnPermissoes,
                                                      CheckBoxAtivos})
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{btnSalvar, btnCancelar, LabeledEditNome, LabeledEditSenha,
                                                      LabeledEditConfirmaSenha})
        w->setEnabled(true);
    // Focus comes after enabling, because Qt does not give focus to a disabled widget.
    LabeledEditNome->setFocus();
}

void TUsuarioView::btnNovoClick()
{
    if (!btnNovo->isEnabled()) return;
    Modo = 1;
    LabeledEditSenha->setPlaceholderText(QString());
    LabeledEditConfirmaSenha->setPlaceholderText(QString());
    Edicao();
}

void TUsuarioView::btnEditarClick()
{
    if (!btnEditar->isEnabled()) return;
    const int id = IDLinhaAtual();
    if (id == 0) return;
    // User 1 can be changed only when user 1 is the one logged in.
    if (id == 1 && Config->GetUsuarioID() != 1) {
        Tools->Aviso(Local(ClasseUsuarioView, QStringLiteral("btnEditarClick"), __LINE__),
                     QStringLiteral("Só o próprio GERENTE altera o usuário principal!"));
        return;
    }
    std::shared_ptr<IUsuario> usuario;
    // The record is fetched before Modo and the controls change, so an exception here leaves the
    // screen still browsing.
    NovoUsuarioModel()->find(id, usuario);
    Modo = 2;
    IDAtual = id;
    // Kept from the moment the edit opens and sent back by btnSalvarClick along with the new data.
    VersaoAtual = usuario->GetVERSAO();
    Edicao();
    const int coluna = ColunaDoCampo(BufDados, QStringLiteral("NOME"));
    LabeledEditNome->setText(coluna >= 0 ? BufDados->index(LinhaAtual(), coluna).data().toString() : QString());
    // A senha guardada nunca volta à tela: em branco, ela não muda.
    LabeledEditSenha->clear();
    LabeledEditConfirmaSenha->clear();
    LabeledEditSenha->setPlaceholderText(QStringLiteral("Em branco: mantém a senha"));
    LabeledEditConfirmaSenha->setPlaceholderText(QStringLiteral("Em branco: mantém a senha"));
}

// Early warning when the name field is left: asks the model whether the value already exists and
// paints the field, or restores its normal background. It is only a mark and does not block
// saving. Mode 0 and a blank name are skipped, without touching the colour.
void TUsuarioView::LabeledEditNomeExit()
{
    if (Modo == 0 || LabeledEditNome->text().trimmed().isEmpty()) return;
    auto usuario = NovoUsuario();
    usuario->SetID(IDAtual);
    usuario->SetNOME(LabeledEditNome->text());
    auto modelo = NovoUsuarioModel();
    modelo->DefinirOperacao(Modo).DefinirUsuario(usuario);
    DefineCorFundo(LabeledEditNome, modelo->ExisteValor() ? CorCampoInvalido : QColor());
}

void TUsuarioView::btnSalvarClick()
{
    if (!btnSalvar->isEnabled()) return;
    // Both entries are compared in upper case and the upper-case text is what goes to the model,
    // so "abc" confirmed as "ABC" is accepted and sent as "ABC".
    const QString senha = LabeledEditSenha->text().toUpper();
    if (senha != LabeledEditConfirmaSenha->text().toUpper()) {
        Tools->Aviso(Local(ClasseUsuarioView, QStringLiteral("btnSalvarClick"), __LINE__),
                     QStringLiteral("A senha e a confirmação da senha devem ser iguais!"));
        DefineCorFundo(LabeledEditSenha, CorCampoInvalido);
        DefineCorFundo(LabeledEditConfirmaSenha, CorCampoInvalido);
        return;
    }
    auto usuario = NovoUsuario();
    usuario->SetID(IDAtual);
    usuario->SetVERSAO(VersaoAtual);
    usuario->SetNOME(LabeledEditNome->text());
    // A senha digitada vai ao modelo, que grava só o resumo; vazia na
    // alteração, fica a guardada.
    usuario->SetSENHA(senha);
    auto modelo = NovoUsuarioModel();
    modelo->DefinirOperacao(Modo).DefinirUsuario(usuario);
    // The ID goes through a local variable and is copied back, so whatever salvar leaves in it is
    // the row that CarregaLista looks for.
    int id = IDAtual;
    const bool salvou = modelo->salvar(id);
    IDAtual = id;
    // When the model declines, the form stays in editing with the typed text, ready for another
    // try.
    if (!salvou) return;
    // Reload before cancelling: btnCancelarClick zeroes IDAtual, and in the opposite order the
    // saved user would lose the selection. It also needs the fresh QtdRegistros for the buttons.
    CarregaLista();
    btnCancelarClick();
}

// Has two roles, told apart by the button's state: enabled, it drops the edit and restores
// browsing; disabled, there is nothing to cancel and it returns to the start screen, if the main
// window exists.
void TUsuarioView::btnCancelarClick()
{
    if (!btnCancelar->isEnabled()) {
        if (PrincipalView) PrincipalView->MostraInicio();
        return;
    }
    // Modo is zeroed before the fields are disabled, since disabling the focused name field takes
    // its focus away and LabeledEditNomeExit does nothing in mode 0.
    Modo = 0;
    IDAtual = 0;
    DBGridDados->setEnabled(true);
    btnNovo->setEnabled(true);
    CheckBoxAtivos->setEnabled(true);
    const bool temLinhas = QtdRegistros > 0;
    btnEditar->setEnabled(temLinhas);
    btnExcluir->setEnabled(temLinhas);
    btnPermissoes->setEnabled(temLinhas);
    btnSalvar->setEnabled(false);
    btnCancelar->setEnabled(false);
    for (QLineEdit* e : {LabeledEditNome, LabeledEditSenha, LabeledEditConfirmaSenha}) {
        e->setEnabled(false);
        e->clear();
        e->setPlaceholderText(QString());
        DefineCorFundo(e, QColor());
    }
}

void TUsuarioView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled()) return;
    const int id = IDLinhaAtual();
    if (id == 0) return;
    // 3 deactivates a user from the active list, 4 restores one from the inactive list.
    Modo = CheckBoxAtivos->isChecked() ? 3 : 4;
    IDAtual = id;
    auto usuario = NovoUsuario();
    usuario->SetID(id);
    auto modelo = NovoUsuarioModel();
    modelo->DefinirUsuario(usuario).DefinirOperacao(Modo);
    bool salvou = false;
    // Unlike a failed save, nothing stays open for the user to correct here, so both an exception
    // and a refusal put Modo and IDAtual back to browsing.
    try {
        salvou = modelo->salvar();
    } catch (...) {
        Modo = 0;
        IDAtual = 0;
        throw;
    }
    if (!salvou) {
        Modo = 0;
        IDAtual = 0;
        return;
    }
    // A linha de cima da que saiu fica selecionada (a nova primeira quando saiu a primeira).
    const int linha = LinhaAtual();
    if (linha > 0) PosicionaLinha(linha - 1);
    // With IDs 4, 7 and 9 listed, removing 9 moves up to 7, and the reload finds 7 again. Removing
    // 4, on row 0, keeps 4 in IDAtual; the reload no longer finds it and falls back to row 0, now
    // 7. This must be read before CarregaLista replaces the rows.
    IDAtual = IDLinhaAtual();
    CarregaLista();
}

// Opens the permissions of the selected user, except for user 1 and for the logged-in user, who
// each get a warning instead.
void TUsuarioView::btnPermissoesClick()
{
    if (!btnPermissoes->isEnabled() || QtdRegistros <= 0) return;
    const int id = IDLinhaAtual();
    if (id == 0) return;
    if (id == 1) {
        Tools->Aviso(Local(ClasseUsuarioView, QStringLiteral("btnPermissoesClick"), __LINE__),
                     QStringLiteral("O GERENTE tem todas as permissões e é quem libera as dos outros!"));
        return;
    }
    if (id == Config->GetUsuarioID()) {
        Tools->Aviso(Local(ClasseUsuarioView, QStringLiteral("btnPermissoesClick"), __LINE__),
                     QStringLiteral("Você não pode alterar as suas próprias permissões!"));
        return;
    }
    if (!PrincipalView) return;
    // The chosen user's ID is left in the main window before the screen opens, so it is already in
    // place when the permissions screen starts.
    PrincipalView->IDTela = id;
    PrincipalView->AbreTela(TTelaId::Permissoes);
}
