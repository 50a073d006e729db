// Telas de login (1) e de usuários (3) dentro da janela principal (sem a
// partida), com banco real: lista de ativos, senha em minúsculas, senha
// errada, inativo, primeiro acesso do GERENTE, e a tela de usuários com as
// caixas de senha vazias na edição, VERSAO, desativar/restaurar, permissões e
// os tratadores que conferem o próprio botão.
#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "app/QuorTelas.h"
#include "widgets/libBotao.h"
#include "app/view.login.h"
#include "app/view.principal.h"
#include "app/view.usuario.h"
#include "masterdata/model.usuario.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace login_test {

namespace {

// The two sentences are joined by one carriage return, QChar(13), with no line feed. The
// concurrent edit test compares the whole text, so another line break would make it fail.
const QString MsgAlterado = QStringLiteral("Outro usuário alterou este registro enquanto você editava.") + QChar(13) +
                            QStringLiteral("Recarregue o cadastro e salve novamente.");

// Fixture behind both LoginTela and UsuarioTela. Tests call the screen handlers directly, then
// check three places: the state of the window and its frame, the current user in Config, and the
// rows in the database. Dialogs are answered by the script in the base class, so answers have to
// be queued before the handler that asks for them runs.
class TesteTelasUsuario : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        // Set before any Cria, so the users of a test are saved under this count. It is set
        // through a free function, not kept in the fixture, which is why TearDown calls it again
        // with 0.
        DefineIteracoesSenhaUsuario(1000);
        // Id 0 and an empty name stand for nobody logged in. The refused logins compare against
        // this 0, and the empty name makes the login list start on its first user.
        Config->SetUsuarioID(0);
        Config->SetUsuarioNome(QString());
    }
    void TearDown() override
    {
        // The window goes first, while Config and Dox still exist, so that no screen outlives the
        // globals reset below.
        janela.reset();
        // Objects released with deleteLater are only destroyed when this event is delivered, and
        // no event loop is running here to do it. A null receiver covers the pending objects of
        // every receiver in this thread.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LimpaPermissoes();
        DefineIteracoesSenhaUsuario(0);
        Config.reset();
        Dox.reset();
        TesteComDialogos::TearDown();
    }

    // Opens a screen and returns its frame as T, or null when the current frame is missing or of
    // another class; hence the ASSERT_NE after each call. The frame is read with no events
    // processed in between, so TrocaTela has to swap it before returning. The pointer is borrowed:
    // take a new one after each Abre and never delete it.
    template <class T>
    T* Abre(TTelaId tela)
    {
        janela->TrocaTela(tela);
        return qobject_cast<T*>(janela->FrameAtual.data());
    }
    // Runs screen changes that a handler left in the queue. Several rounds give events posted by
    // other events their turn, and the final call destroys the replaced frames, which
    // processEvents alone may leave pending.
    void Processa()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Inserts through the model (operation 1), not the screen, and returns the id that salvar
    // fills in. A failed save marks the test as failed but does not stop it, so the returned id
    // may then still be 0.
    int Cria(const QString& nome, const QString& senha)
    {
        auto u = NovoUsuario();
        u->SetNOME(nome);
        u->SetSENHA(senha);
        int id = 0;
        EXPECT_TRUE(NovoUsuarioModel()->DefinirOperacao(1).DefinirUsuario(u).salvar(id));
        return id;
    }
    // Operation 3 receives an object with nothing but the id set. Since it goes straight to the
    // model, a screen that is already open keeps its old list, which the login test for a
    // deactivated user depends on.
    void Desativa(int id)
    {
        auto u = NovoUsuario();
        u->SetID(id);
        EXPECT_TRUE(NovoUsuarioModel()->DefinirOperacao(3).DefinirUsuario(u).salvar());
    }
    // Reads the stored column as it is, through its own TQuorDB, so the check does not pass
    // through the model under test. An unknown id gives an empty string, the same result as an
    // empty column.
    QString Senha(int id) const
    {
        TQuorDB db(banco.Parametros());
        db.Query.SetSQL(QStringLiteral("SELECT SENHA FROM USUARIOS WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        return db.Query.IsEmpty() ? QString() : db.Query.Fields(0).AsString();
    }
    // Returns each audit row as four fields joined by a bar, for example NOME|MEL|MELISSA|Nome
    // alterado do usuário 2. Sorting by ID makes last() the newest entry, which the editing test
    // needs.
    QStringList Auditoria() const
    {
        TQuorDB db(banco.Parametros());
        db.OpenSQL(QStringLiteral("SELECT CAMPO, VALOR_ANTIGO, VALOR_NOVO, IDENTIFICACAO FROM AUDITORIA ORDER BY ID"));
        QStringList r;
        for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
            QStringList c;
            for (int i = 0; i < 4; ++i) c << db.Query.Fields(i).AsString();
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
    // Only changes who Config says is the current user. It checks no password, needs no row in
    // USUARIOS and does not touch janela->Logado.
    void Loga(int id, const QString& nome)
    {
        Config->SetUsuarioID(id);
        Config->SetUsuarioNome(nome);
    }

    // Declared before the window, so it is built first and destroyed last. The constructor runs
    // before SetUp, so the database object exists by the time the window is created.
    TBancoTeste banco{true};
    std::unique_ptr<TPrincipalView> janela;
};

using LoginTela = TesteTelasUsuario;
using UsuarioTela = TesteTelasUsuario;

// Seleciona na grade a linha do nome; false quando não está na lista.
bool SelecionaNome(TUsuarioView* tela, const QString& nome)
{
    // The name must match exactly, including case, and the first match wins. When nothing matches,
    // the current row stays as it was, so callers must assert the result before calling a button
    // handler.
    for (int r = 0; r < tela->BufDados->rowCount(); ++r) {
        if (tela->BufDados->index(r, 1).data().toString() == nome) {
            // The row number comes from BufDados but is used on the model of the grid, so this
            // holds only while both show the rows in the same order.
            tela->DBGridDados->setCurrentIndex(tela->DBGridDados->model()->index(r, 0));
            return true;
        }
    }
    return false;
}

QStringList Nomes(const TUsuarioView* tela)
{
    // Keeps the order of the buffer, so comparing the result with a list checks the sorting as
    // well as the contents.
    QStringList r;
    for (int i = 0; i < tela->BufDados->rowCount(); ++i) r << tela->BufDados->index(i, 1).data().toString();
    return r;
}

QStringList Itens(const QComboBox* combo)
{
    QStringList r;
    for (int i = 0; i < combo->count(); ++i) r << combo->itemText(i);
    return r;
}

} // namespace

// --- login -------------------------------------------------------------------------

TEST_F(LoginTela, ListaSoAtivosESelecionaOUsuarioAtual)
{
    Cria(QStringLiteral("ANA"), QStringLiteral("A"));
    Desativa(Cria(QStringLiteral("BETO"), QStringLiteral("B")));
    // Lower case on purpose: ANA must still be selected below, so the match with the current user
    // ignores case.
    Config->SetUsuarioNome(QStringLiteral("ana"));
    auto* tela = Abre<TLoginView>(TTelaId::Login);
    ASSERT_NE(tela, nullptr);
    // BETO is missing because he was deactivated. The order is part of the check, and it is not
    // alphabetical.
    EXPECT_EQ(Itens(tela->ComboBoxUsuario), (QStringList{"GERENTE", "ANA"}));
    EXPECT_EQ(tela->ComboBoxUsuario->currentText(), QStringLiteral("ANA"));
    EXPECT_FALSE(tela->ComboBoxUsuario->isEditable());
    EXPECT_EQ(tela->EditSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(tela->EditSenha->maxLength(), 10);
    EXPECT_EQ(tela->EditSenha->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), int('#'));

    Config->SetUsuarioNome(QString());
    tela = Abre<TLoginView>(TTelaId::Login);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->ComboBoxUsuario->currentText(), QStringLiteral("GERENTE")) << "sem o atual, o primeiro";
}

TEST_F(LoginTela, SenhaDigitadaEmMinusculasEntra)
{
    const int id = Cria(QStringLiteral("CAIO"), QStringLiteral("ABC"));
    auto* tela = Abre<TLoginView>(TTelaId::Login);
    ASSERT_NE(tela, nullptr);
    tela->ComboBoxUsuario->setCurrentText(QStringLiteral("CAIO"));
    // Sends key events instead of calling setText, so the change to upper case is tested the way
    // typing triggers it.
    QTest::keyClicks(tela->EditSenha, QStringLiteral("abc"));
    EXPECT_EQ(tela->EditSenha->text(), QStringLiteral("ABC")) << "a caixa aceita só maiúsculas";
    tela->btnEntrarClick();
    EXPECT_TRUE(janela->Logado);
    EXPECT_EQ(Config->GetUsuarioNome(), QStringLiteral("CAIO"));
    EXPECT_EQ(Config->GetUsuarioID(), id);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    // The count is 1 only if the login also wrote ULTIMO_ACESSO for this user.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE ID = %1 AND ULTIMO_ACESSO IS NOT NULL").arg(id)), 1);
}

TEST_F(LoginTela, SenhaErradaSoPintaACaixa)
{
    Cria(QStringLiteral("CAIO"), QStringLiteral("ABC"));
    auto* tela = Abre<TLoginView>(TTelaId::Login);
    ASSERT_NE(tela, nullptr);
    tela->ComboBoxUsuario->setCurrentText(QStringLiteral("CAIO"));
    tela->EditSenha->setText(QStringLiteral("ABD"));
    tela->btnEntrarClick();
    EXPECT_FALSE(janela->Logado);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << "nenhuma mensagem";
    EXPECT_EQ(CorFundo(tela->EditSenha), CorCampoInvalido);
    EXPECT_EQ(tela->EditSenha->text(), QStringLiteral("ABD")) << "a senha digitada fica";
    EXPECT_EQ(Config->GetUsuarioID(), 0);

    // Botão desabilitado: a tecla que chega ao tratador não faz nada.
    tela->EditSenha->setText(QStringLiteral("ABC"));
    // The box now holds the right password, so the login would go through if the handler did not
    // look at its own button.
    tela->btnEntrar->setEnabled(false);
    tela->btnEntrarClick();
    EXPECT_FALSE(janela->Logado);
}

TEST_F(LoginTela, DesativadoDepoisDeCarregadaAListaNaoEntra)
{
    const int id = Cria(QStringLiteral("DORA"), QStringLiteral("D"));
    auto* tela = Abre<TLoginView>(TTelaId::Login);
    ASSERT_NE(tela, nullptr);
    // This must come after Abre. Deactivated earlier, DORA would not be in the list,
    // setCurrentText would find no match, and the test would be trying her password on another
    // user.
    Desativa(id); // em outro terminal, com a lista já na tela
    tela->ComboBoxUsuario->setCurrentText(QStringLiteral("DORA"));
    tela->EditSenha->setText(QStringLiteral("D"));
    tela->btnEntrarClick();
    EXPECT_FALSE(janela->Logado);
    EXPECT_EQ(CorFundo(tela->EditSenha), CorCampoInvalido);
}

TEST_F(LoginTela, GerenteComSenhaPadraoDefineUmaNova)
{
    auto* tela = Abre<TLoginView>(TTelaId::Login);
    ASSERT_NE(tela, nullptr);
    // No user is chosen here: Config has no current name, so the list already stands on GERENTE.
    tela->EditSenha->setText(QStringLiteral("1"));
    // The prompts open inside btnEntrarClick, so both answers are queued first: the new password,
    // then its confirmation. They differ only in case and must be accepted as equal, with the hash
    // matching NOVA1.
    dialogos.RespondeTexto(QStringLiteral("nova1")).RespondeTexto(QStringLiteral("NOVA1"));
    tela->btnEntrarClick();
    ASSERT_TRUE(janela->Logado);
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::InputTexto).size(), 2);
    EXPECT_TRUE(dialogos.Dialogos()[0].Senha) << "a caixa do prompt esconde a senha";
    EXPECT_TRUE(EhHashSenha(Senha(1)));
    EXPECT_TRUE(ConfereSenhaUsuario(QStringLiteral("NOVA1"), Senha(1)));
    // Exactly one audit row, with dashes where the old and new values would be, so the password
    // does not reach the log.
    EXPECT_EQ(Auditoria(), QStringList{QStringLiteral("SENHA|—|—|SENHA alterada do usuário 1 - GERENTE")});
    EXPECT_EQ(Config->GetUsuarioID(), 1);

    // A senha padrão não entra mais.
    auto u = NovoUsuario();
    u->SetNOME(QStringLiteral("GERENTE"));
    u->SetSENHA(QStringLiteral("1"));
    EXPECT_FALSE(NovoUsuarioModel()->DefinirUsuario(u).login());
}

TEST_F(LoginTela, GerenteSemSenhaNovaValidaNaoEntra)
{
    struct Caso {
        QStringList respostas; // vazias: o primeiro prompt é cancelado
        QString aviso;
    };
    // Each case pairs the answers with the expected warning; cancelling gives none. The last two
    // queue a single answer, because the refusal is expected before a confirmation is needed. The
    // last one has 11 characters, one over the limit of 10.
    const QList<Caso> casos = {
        {{}, {}},
        {{"AB", "AC"}, "A senha e a confirmação da senha devem ser iguais!"},
        {{"1"}, "A nova senha deve ser diferente da senha padrão!"},
        {{"12345678901"}, "A senha pode ter no máximo 10 caracteres!"},
    };
    for (const Caso& c : casos) {
        // Drops the dialogs recorded by the previous case; otherwise Avisos() would add up over
        // the loop.
        dialogos.Limpa();
        auto* tela = Abre<TLoginView>(TTelaId::Login);
        ASSERT_NE(tela, nullptr);
        tela->EditSenha->setText(QStringLiteral("1"));
        if (c.respostas.isEmpty()) dialogos.Cancela(TTipoDialogo::InputTexto);
        for (const QString& r : c.respostas) dialogos.RespondeTexto(r);
        tela->btnEntrarClick();
        EXPECT_FALSE(janela->Logado) << c.aviso.toStdString();
        EXPECT_EQ(dialogos.Avisos(), c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso});
        // The stored value must stay untouched after each refusal, which also means the next case
        // starts from the same default password.
        EXPECT_EQ(Senha(1), QStringLiteral("5EA"));
        EXPECT_EQ(Config->GetUsuarioID(), 0);
    }
    EXPECT_TRUE(Auditoria().isEmpty());
}

TEST_F(LoginTela, FecharMantemDeslogado)
{
    auto* tela = Abre<TLoginView>(TTelaId::Login);
    ASSERT_NE(tela, nullptr);
    tela->btnFecharClick();
    Processa();
    EXPECT_FALSE(janela->Logado);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Nenhuma);
}

// --- usuários ----------------------------------------------------------------------

TEST_F(UsuarioTela, NavegandoSemColunaDeSenha)
{
    Loga(1, QStringLiteral("GERENTE"));
    Cria(QStringLiteral("ZULU"), QStringLiteral("Z"));
    auto* tela = Abre<TUsuarioView>(TTelaId::Usuarios);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(Nomes(tela), (QStringList{"GERENTE", "ZULU"}));
    // Column 0 is the code and column 1 the name. SelecionaNome and Nomes read column 1 by number,
    // so a change of columns affects them too.
    ASSERT_EQ(tela->BufDados->columnCount(), 2);
    const QAbstractItemModel* grade = tela->DBGridDados->model();
    EXPECT_EQ(grade->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cód"));
    EXPECT_EQ(grade->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    EXPECT_EQ(tela->QtdRegistros, 2);
    EXPECT_EQ(tela->Modo, 0);
    EXPECT_TRUE(tela->btnNovo->isEnabled());
    EXPECT_TRUE(tela->btnEditar->isEnabled());
    EXPECT_TRUE(tela->btnExcluir->isEnabled());
    EXPECT_FALSE(tela->btnSalvar->isEnabled());
    EXPECT_FALSE(tela->btnCancelar->isEnabled());
    EXPECT_FALSE(tela->LabeledEditSenha->isEnabled());
    EXPECT_EQ(tela->LabeledEditSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(tela->LabeledEditConfirmaSenha->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), int('#'));

    // Tratador chamado com o botão desabilitado (tecla F3): nada acontece.
    tela->btnSalvarClick();
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(banco.Inteiro("SELECT COUNT(*) FROM USUARIOS"), 2);
}

TEST_F(UsuarioTela, NovoConfereSenhasENomeRepetido)
{
    Loga(1, QStringLiteral("GERENTE"));
    auto* tela = Abre<TUsuarioView>(TTelaId::Usuarios);
    ASSERT_NE(tela, nullptr);
    tela->btnNovoClick();
    // Modo is 0 while browsing, 1 for a new user and 2 while editing. The grid is locked during
    // editing, so the current row cannot be changed by clicking on it.
    EXPECT_EQ(tela->Modo, 1);
    EXPECT_FALSE(tela->DBGridDados->isEnabled());
    EXPECT_TRUE(tela->btnSalvar->isEnabled());

    tela->LabeledEditNome->setText(QStringLiteral("gerente"));
    // setText does not move the focus, so the exit handler is called by hand. The lower case name
    // must still count as a repeat of GERENTE.
    tela->LabeledEditNomeExit();
    EXPECT_EQ(CorFundo(tela->LabeledEditNome), CorCampoInvalido);
    tela->LabeledEditNome->setText(QStringLiteral("lia"));
    tela->LabeledEditNomeExit();
    EXPECT_NE(CorFundo(tela->LabeledEditNome), CorCampoInvalido);

    // Two empty boxes are equal to each other, so the comparison of the passwords lets them
    // through and the missing password is what gets reported.
    tela->btnSalvarClick(); // as duas vazias: o modelo avisa
    tela->LabeledEditSenha->setText(QStringLiteral("X1"));
    tela->LabeledEditConfirmaSenha->setText(QStringLiteral("X2"));
    tela->btnSalvarClick();
    EXPECT_EQ(dialogos.Avisos(), (QStringList{"Não foi informado a SENHA para salvar o usuário!",
                                              "A senha e a confirmação da senha devem ser iguais!"}));
    EXPECT_EQ(CorFundo(tela->LabeledEditSenha), CorCampoInvalido);
    EXPECT_EQ(CorFundo(tela->LabeledEditConfirmaSenha), CorCampoInvalido);
    EXPECT_EQ(tela->Modo, 1) << "segue editando com o que foi digitado";
    EXPECT_EQ(tela->LabeledEditNome->text(), QStringLiteral("lia"));

    tela->LabeledEditConfirmaSenha->setText(QStringLiteral("X1"));
    tela->btnSalvarClick();
    EXPECT_EQ(tela->Modo, 0);
    EXPECT_EQ(Nomes(tela), (QStringList{"GERENTE", "LIA"}));
    // GERENTE is 1, so the new user is expected to be 2 even after the two refused saves.
    EXPECT_EQ(tela->IDLinhaAtual(), 2) << "a lista fica no usuário salvo";
    EXPECT_FALSE(tela->btnSalvar->isEnabled());
    EXPECT_TRUE(tela->LabeledEditNome->text().isEmpty());
    EXPECT_TRUE(ConfereSenhaUsuario(QStringLiteral("X1"), Senha(2)));
}

TEST_F(UsuarioTela, EdicaoComecaSemSenhaEVaziaNaoMuda)
{
    Loga(1, QStringLiteral("GERENTE"));
    const int id = Cria(QStringLiteral("MEL"), QStringLiteral("M1"));
    // Kept to compare after the save: if the empty box were treated as a new password, the stored
    // value would change.
    const QString guardada = Senha(id);
    auto* tela = Abre<TUsuarioView>(TTelaId::Usuarios);
    ASSERT_NE(tela, nullptr);
    ASSERT_TRUE(SelecionaNome(tela, QStringLiteral("MEL")));
    tela->btnEditarClick();
    EXPECT_EQ(tela->Modo, 2);
    EXPECT_EQ(tela->IDAtual, id);
    // A new user starts at version 1. The screen takes this number when editing begins, and it is
    // what a later save can be checked against.
    EXPECT_EQ(tela->VersaoAtual, 1);
    EXPECT_EQ(tela->LabeledEditNome->text(), QStringLiteral("MEL"));
    EXPECT_TRUE(tela->LabeledEditSenha->text().isEmpty()) << "a senha nunca volta à tela";
    EXPECT_TRUE(tela->LabeledEditConfirmaSenha->text().isEmpty());

    tela->LabeledEditNome->setText(QStringLiteral("MELISSA"));
    tela->btnSalvarClick();
    EXPECT_EQ(tela->Modo, 0);
    EXPECT_EQ(Senha(id), guardada);
    EXPECT_EQ(Auditoria().last(), QStringLiteral("NOME|MEL|MELISSA|Nome alterado do usuário %1").arg(id));

    // Só a senha: uma linha de auditoria sem valores.
    const int linhas = int(Auditoria().size());
    ASSERT_TRUE(SelecionaNome(tela, QStringLiteral("MELISSA")));
    tela->btnEditarClick();
    tela->LabeledEditSenha->setText(QStringLiteral("M2"));
    tela->LabeledEditConfirmaSenha->setText(QStringLiteral("M2"));
    tela->btnSalvarClick();
    ASSERT_EQ(Auditoria().size(), linhas + 1);
    EXPECT_EQ(Auditoria().last(), QStringLiteral("SENHA|—|—|SENHA alterada do usuário %1 - MELISSA").arg(id));
    EXPECT_TRUE(ConfereSenhaUsuario(QStringLiteral("M2"), Senha(id)));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(UsuarioTela, EdicaoConcorrenteAvisaESegueEditando)
{
    Loga(1, QStringLiteral("GERENTE"));
    const int id = Cria(QStringLiteral("NINA"), QStringLiteral("N"));
    auto* tela = Abre<TUsuarioView>(TTelaId::Usuarios);
    ASSERT_NE(tela, nullptr);
    ASSERT_TRUE(SelecionaNome(tela, QStringLiteral("NINA")));
    tela->btnEditarClick();

    // Plays the part of another terminal: it loads and saves the same user through the model while
    // the screen is still editing what it read earlier. When the screen saves, its version is out
    // of date.
    std::shared_ptr<IUsuario> outro;
    NovoUsuarioModel()->find(id, outro);
    outro->SetNOME(QStringLiteral("NINA ROSA"));
    ASSERT_TRUE(NovoUsuarioModel()->DefinirOperacao(2).DefinirUsuario(outro).salvar());

    tela->LabeledEditNome->setText(QStringLiteral("NINA CLARA"));
    tela->btnSalvarClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{MsgAlterado});
    EXPECT_EQ(tela->Modo, 2);
    EXPECT_TRUE(tela->btnSalvar->isEnabled());
    EXPECT_EQ(tela->LabeledEditNome->text(), QStringLiteral("NINA CLARA"));
    std::shared_ptr<IUsuario> agora;
    // Read again from the database, to show that the first save stands and the refused one wrote
    // nothing.
    NovoUsuarioModel()->find(id, agora);
    EXPECT_EQ(agora->GetNOME(), QStringLiteral("NINA ROSA"));
}

TEST_F(UsuarioTela, GerenteSoPorEleMesmoECancelarDuasVezes)
{
    // No user with id 5 was created. That is enough here, since the test only needs a current user
    // who is not GERENTE.
    Loga(5, QStringLiteral("OUTRO"));
    auto* tela = Abre<TUsuarioView>(TTelaId::Usuarios);
    ASSERT_NE(tela, nullptr);
    ASSERT_TRUE(SelecionaNome(tela, QStringLiteral("GERENTE")));
    tela->btnEditarClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Só o próprio GERENTE altera o usuário principal!"});
    EXPECT_EQ(tela->Modo, 0);

    // The current user changes with the screen still open and the same row selected. The edit is
    // now allowed, so the rule is checked at each click and not when the screen opens.
    Loga(1, QStringLiteral("GERENTE"));
    tela->btnEditarClick();
    EXPECT_EQ(tela->Modo, 2);
    tela->btnCancelarClick();
    EXPECT_EQ(tela->Modo, 0);
    EXPECT_TRUE(tela->LabeledEditNome->text().isEmpty());
    EXPECT_EQ(janela->TelaAtual, TTelaId::Usuarios);
    tela->btnCancelarClick(); // nada em edição: volta à tela inicial
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio);
}

TEST_F(UsuarioTela, ExcluirERestaurar)
{
    Loga(1, QStringLiteral("GERENTE"));
    const int ana = Cria(QStringLiteral("ANA"), QStringLiteral("A"));
    Cria(QStringLiteral("BIA"), QStringLiteral("B"));
    auto* tela = Abre<TUsuarioView>(TTelaId::Usuarios);
    ASSERT_NE(tela, nullptr);
    // Sorted by name: GERENTE existed before the other two but comes last.
    EXPECT_EQ(Nomes(tela), (QStringList{"ANA", "BIA", "GERENTE"}));

    ASSERT_TRUE(SelecionaNome(tela, QStringLiteral("GERENTE")));
    tela->btnExcluirClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Não é permitido excluir o usuário principal!"});
    EXPECT_EQ(Nomes(tela).size(), 3);

    ASSERT_TRUE(SelecionaNome(tela, QStringLiteral("BIA")));
    tela->btnExcluirClick();
    EXPECT_EQ(Nomes(tela), (QStringList{"ANA", "GERENTE"}));
    // BIA was in row 1 of ANA, BIA, GERENTE, so the current row must move to row 0, not to
    // GERENTE, who took her place.
    EXPECT_EQ(tela->IDLinhaAtual(), ana) << "fica a linha de cima da que saiu";

    // Unticking shows the deactivated users, and the same button and handler now restore instead
    // of excluding. The list is checked at once, so the reload cannot wait in the event queue.
    tela->CheckBoxAtivos->setChecked(false);
    EXPECT_EQ(tela->btnExcluir->Caption(), QStringLiteral("Restaurar"));
    EXPECT_EQ(Nomes(tela), QStringList{"BIA"});
    tela->btnExcluirClick();
    // The restored user leaves this list. With no row left there is nothing to act on, so the
    // button must be disabled.
    EXPECT_TRUE(Nomes(tela).isEmpty());
    EXPECT_FALSE(tela->btnExcluir->isEnabled());
    tela->CheckBoxAtivos->setChecked(true);
    EXPECT_EQ(tela->btnExcluir->Caption(), QStringLiteral("Excluir"));
    EXPECT_EQ(Nomes(tela), (QStringList{"ANA", "BIA", "GERENTE"}));
}

TEST_F(UsuarioTela, PermissoesRecusaGerenteEOProprio)
{
    const int ana = Cria(QStringLiteral("ANA"), QStringLiteral("A"));
    const int bia = Cria(QStringLiteral("BIA"), QStringLiteral("B"));
    Loga(ana, QStringLiteral("ANA"));
    auto* tela = Abre<TUsuarioView>(TTelaId::Usuarios);
    ASSERT_NE(tela, nullptr);
    ASSERT_TRUE(SelecionaNome(tela, QStringLiteral("GERENTE")));
    tela->btnPermissoesClick();
    ASSERT_TRUE(SelecionaNome(tela, QStringLiteral("ANA")));
    tela->btnPermissoesClick();
    // Both refusals are collected in order: first the one for GERENTE, then the one for ANA, who
    // is the current user.
    EXPECT_EQ(dialogos.Avisos(), (QStringList{"O GERENTE tem todas as permissões e é quem libera as dos outros!",
                                              "Você não pode alterar as suas próprias permissões!"}));
    ASSERT_TRUE(SelecionaNome(tela, QStringLiteral("BIA")));
    tela->btnPermissoesClick();
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Permissoes);
    // The screen changed, so the frame is checked before it is used. GetID then shows that the
    // permissions screen received the selected user, BIA, and not the current one.
    ASSERT_TRUE(janela->FrameAtual);
    EXPECT_EQ(janela->FrameAtual->GetID(), bia);
}

}  // namespace login_test
