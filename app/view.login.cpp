/*
 * Shows the login panel and carries a user from name and password to an open session. Iniciar
 * prepares the password field and fills the user list, so it has to run before the panel is used.
 * btnEntrarClick checks the password through the user model, asks for a new one through
 * PedeNovaSenha when the model requires it, and records the user in Config. Both ways out report
 * to PrincipalView through AtualizaLogin, with true after a login and false on closing.
 */
#include "app/view.login.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "app/view.principal.h"
#include "masterdata/model.usuario.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QVBoxLayout>

namespace {

const QString ClasseLoginView = QStringLiteral("TLoginView");
// Limits the login field and is checked again in PedeNovaSenha: a longer new password could not be
// typed at the next login.
constexpr int TamanhoSenha = 10;

// Estilo que troca o caractere de senha por "#".
class TEstiloSenhaLogin : public QProxyStyle {
public:
    int styleHint(StyleHint dica, const QStyleOption* opcao = nullptr, const QWidget* w = nullptr,
                  QStyleHintReturn* retorno = nullptr) const override
    {
        if (dica == SH_LineEdit_PasswordCharacter) return '#';
        return QProxyStyle::styleHint(dica, opcao, w, retorno);
    }
};

} // namespace

void MascaraSenha(QLineEdit* edit)
{
    if (!edit) return;
    edit->setEchoMode(QLineEdit::Password);
    auto* estilo = new TEstiloSenhaLogin;
    // QWidget::setStyle does not take ownership, so the edit is made the parent and the style is
    // destroyed with it.
    estilo->setParent(edit);
    edit->setStyle(estilo);
    // Só maiúsculas (o login confere a senha em maiúsculas).
    edit->setProperty("balvexMaiusculo", true);
    // textEdited fires only for typing by the user, not for setText, so the handler does not call
    // itself.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& texto) {
        const QString alto = texto.toUpper();
        // Some letters grow in upper case (ß becomes SS), which would shift the cursor and could
        // pass the length limit. Such text stays as typed here, and btnEntrarClick converts it
        // later.
        if (alto == texto || alto.size() != texto.size()) return;
        // setText moves the cursor to the end, so its place is kept: with "abC" and the cursor at
        // 2, the field becomes "ABC" with the cursor still at 2.
        const int pos = edit->cursorPosition();
        edit->setText(alto);
        edit->setCursorPosition(pos);
    });
}

TLoginView::TLoginView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("LoginView"));
    auto* fundo = new QVBoxLayout(this);
    fundo->addStretch(1);
    auto* linha = new QHBoxLayout();
    linha->addStretch(1);

    PanelLogin = new QFrame(this);
    PanelLogin->setObjectName(QStringLiteral("PanelLogin"));
    PanelLogin->setFixedWidth(360);
    auto* painel = new QVBoxLayout(PanelLogin);

    auto* topo = new QHBoxLayout();
    LabelTitulo = new QLabel(QStringLiteral("Login:"), PanelLogin);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    QFont f(QStringLiteral("Segoe UI Semibold"));
    f.setPixelSize(19);
    f.setBold(true);
    LabelTitulo->setFont(f);
    btnFechar = new TBotao(PanelLogin);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->SetCaption(QStringLiteral("X"));
    btnFechar->setToolTip(QStringLiteral("Fechar - ESC"));
    btnFechar->setFixedSize(34, 34);
    btnFechar->OnClick = [this] { btnFecharClick(); };
    topo->addWidget(LabelTitulo, 1);
    topo->addWidget(btnFechar);
    painel->addLayout(topo);

    GroupBoxUsuario = new QGroupBox(QStringLiteral("Usuário:"), PanelLogin);
    GroupBoxUsuario->setObjectName(QStringLiteral("GroupBoxUsuario"));
    auto* caixaUsuario = new QVBoxLayout(GroupBoxUsuario);
    ComboBoxUsuario = new QComboBox(GroupBoxUsuario);
    ComboBoxUsuario->setObjectName(QStringLiteral("ComboBoxUsuario"));
    ComboBoxUsuario->setEditable(false);
    caixaUsuario->addWidget(ComboBoxUsuario);
    painel->addWidget(GroupBoxUsuario);
    LigaEntrada(ComboBoxUsuario, &TPadraoView::PadraoComboBoxEnter);
    LigaTecla(ComboBoxUsuario, &TPadraoView::PadraoComboBoxKeyPress);

    GroupBoxSenha = new QGroupBox(QStringLiteral("Senha:"), PanelLogin);
    GroupBoxSenha->setObjectName(QStringLiteral("GroupBoxSenha"));
    auto* caixaSenha = new QVBoxLayout(GroupBoxSenha);
    EditSenha = new QLineEdit(GroupBoxSenha);
    EditSenha->setObjectName(QStringLiteral("EditSenha"));
    // Only the length is set here; the mask and upper case come from MascaraSenha, called in
    // Iniciar.
    EditSenha->setMaxLength(TamanhoSenha);
    caixaSenha->addWidget(EditSenha);
    painel->addWidget(GroupBoxSenha);

    btnEntrar = new TBotao(PanelLogin);
    btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
    btnEntrar->SetCaption(QStringLiteral("Entrar"));
    btnEntrar->SetTextoAguarde(QStringLiteral("Entrando..."));
    btnEntrar->SetImages(ImagensBotoes24());
    btnEntrar->OnClick = [this] { btnEntrarClick(); };
    painel->addWidget(btnEntrar);

    linha->addWidget(PanelLogin);
    linha->addStretch(1);
    fundo->addLayout(linha);
    // With a stretch of 1 above and 2 below, the panel sits about a third of the way down the free
    // space: of 300 spare pixels, 100 go above and 200 below.
    fundo->addStretch(2);
}

TLoginView::~TLoginView() = default;

void TLoginView::Iniciar()
{
    MascaraSenha(EditSenha);
    ComboBoxUsuario->clear();
    PoeNoCombo(ComboBoxUsuario, NovoUsuarioModel()->listaUsuarios());
    // Starts on the user name kept in Config. If it is not in the list the first entry is chosen,
    // and an empty list is left without a selection. Config must already exist.
    if (!LocalizaCombo(ComboBoxUsuario, Config->GetUsuarioNome()) && ComboBoxUsuario->count() > 0)
        ComboBoxUsuario->setCurrentIndex(0);
    ComboBoxUsuario->setFocus();
}

void TLoginView::btnEntrarClick()
{
    if (!btnEntrar->isEnabled()) return;
    auto usuario = NovoUsuario();
    usuario->SetNOME(ComboBoxUsuario->currentText());
    // A senha digitada só passa ao modelo, que a confere com o resumo guardado.
    usuario->SetSENHA(EditSenha->text().toUpper());
    auto modelo = NovoUsuarioModel();
    modelo->DefinirUsuario(usuario);
    if (!modelo->login()) {
        EditSenha->setFocus();
        DefineCorFundo(EditSenha, CorCampoInvalido);
        return;
    }
    // Read after login(); when the user object has no positive id, the id of the selected combo
    // entry is used.
    const int id = usuario->GetID() > 0 ? usuario->GetID() : ComboID(ComboBoxUsuario);

    QString novaSenha;
    // Asked before Config is changed, so giving up here leaves the user recorded there as it was.
    if (modelo->PrecisaTrocarSenha() && !PedeNovaSenha(usuario->GetSENHA(), novaSenha)) return;

    // Set before the new password is saved, so that salvar runs with this user in Config. If
    // salvar throws or returns false, the name is emptied and the id goes back to 0.
    Config->SetUsuarioNome(ComboBoxUsuario->currentText());
    Config->SetUsuarioID(id);

    if (!novaSenha.isEmpty()) {
        // Grava a senha nova como uma alteração comum (VERSAO e auditoria).
        std::shared_ptr<IUsuario> gravado;
        auto troca = NovoUsuarioModel();
        // The stored record is loaded and only its password replaced, because usuario was built
        // here from just the typed name and password.
        troca->find(id, gravado);
        gravado->SetSENHA(novaSenha);
        bool salvou = false;
        try {
            salvou = troca->DefinirOperacao(2).DefinirUsuario(gravado).salvar();
        } catch (...) {
            Config->SetUsuarioNome(QString());
            Config->SetUsuarioID(0);
            throw;
        }
        if (!salvou) {
            Config->SetUsuarioNome(QString());
            Config->SetUsuarioID(0);
            return;
        }
    }

    modelo->SetUltimoAcesso(QDateTime::currentDateTime());
    // The typed password is not left in the field, and the colour set by a failed attempt is
    // removed before the main window is told.
    EditSenha->clear();
    DefineCorFundo(EditSenha, QColor());
    if (PrincipalView) PrincipalView->AtualizaLogin(true);
}

// Fills novaSenha and returns true only after every check passes; otherwise novaSenha is left
// untouched. The caller relies on this, as an empty novaSenha means there is nothing to save.
bool TLoginView::PedeNovaSenha(const QString& senhaAtual, QString& novaSenha)
{
    const QString local = Local(ClasseLoginView, QStringLiteral("btnEntrarClick"), __LINE__);
    QString senha, confirma;
    if (!Tools->InputTexto(QStringLiteral("Primeiro acesso: defina a nova senha do GERENTE"), senha, true, false, true))
        return false;
    // Normalised before the checks, so " abc1 " counts as the four characters "ABC1". The
    // confirmation gets the same treatment, so case and outer spaces cannot make the two differ.
    senha = senha.trimmed().toUpper();
    if (senha.isEmpty()) {
        Tools->Aviso(local, QStringLiteral("Não foi informado a SENHA para salvar o usuário!"));
        return false;
    }
    if (senha.size() > TamanhoSenha) {
        Tools->Aviso(local, QStringLiteral("A senha pode ter no máximo %1 caracteres!").arg(TamanhoSenha));
        return false;
    }
    if (senha == senhaAtual.toUpper()) {
        Tools->Aviso(local, QStringLiteral("A nova senha deve ser diferente da senha padrão!"));
        return false;
    }
    if (!Tools->InputTexto(QStringLiteral("Confirme a nova senha do GERENTE"), confirma, true, false, true))
        return false;
    if (confirma.trimmed().toUpper() != senha) {
        Tools->Aviso(local, QStringLiteral("A senha e a confirmação da senha devem ser iguais!"));
        return false;
    }
    novaSenha = senha;
    return true;
}

void TLoginView::btnFecharClick()
{
    if (!btnFechar->isEnabled()) return;
    // Leaves Config as it is and only reports that no login took place.
    if (PrincipalView) PrincipalView->AtualizaLogin(false);
}
