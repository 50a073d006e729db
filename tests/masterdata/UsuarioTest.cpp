// Usuários: objeto de dados, login (senha em resumo salgado, forma antiga
// aceita uma vez, GERENTE com a senha padrão, inativos fora), gravação com
// auditoria e VERSAO, listas e a regra do usuário principal.
#include "widgets/libCombos.h"
#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "data/QuorDB.h"
#include "masterdata/model.usuario.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace usuario_test {

namespace {

// The two sentences are split by a lone carriage return, character 13. The text is compared whole
// with the recorded warning, so a different line break would fail the test.
const QString MsgAlterado = QStringLiteral("Outro usuário alterou este registro enquanto você editava.") + QChar(13) +
                            QStringLiteral("Recarregue o cadastro e salve novamente.");

// Pasta, Tools com diálogos roteirizados e Config, sem banco.
class TesteUsuarioBase : public TesteComDialogos {
protected:
    void SetUp() override
    {
        // The base comes first, and Config must exist before its user is set.
        TesteComDialogos::SetUp();
        IniciaConfig();
        Config->SetUsuarioID(1);
        // This name is the one that ends up in the last column of the audit rows checked below.
        Config->SetUsuarioNome(QStringLiteral("GERENTE"));
        // Resumos mais rápidos nos testes (o registro guarda as iterações).
        DefineIteracoesSenhaUsuario(1000);
    }
    void TearDown() override
    {
        // Zero brings back the default number of iterations, so the low figure from SetUp does not
        // carry over to later tests in the same process.
        DefineIteracoesSenhaUsuario(0);
        Config.reset();
        TesteComDialogos::TearDown();
    }
};

// Adds a database and shortcuts for creating users and logging in through the model, plus direct
// reads of what was stored. The direct reads matter because they do not depend on the code under
// test.
class UsuarioModelo : public TesteUsuarioBase {
protected:
    // Reads the column straight from the table, so a test sees whether it holds a salted digest or
    // the old coded form. An ID with no row gives an empty text.
    QString Senha(int id) const
    {
        TQuorDB db(banco.Parametros());
        db.Query.SetSQL(QStringLiteral("SELECT SENHA FROM USUARIOS WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        return db.Query.IsEmpty() ? QString() : db.Query.Fields(0).AsString();
    }
    // "TABELA|CAMPO|ANTIGO|NOVO|IDENTIFICACAO|USUARIO" de cada linha, por ID.
    QStringList Auditoria() const
    {
        // Ordering by ID gives the rows in the order they were written, which lets tests pick them
        // by position or take the last one.
        TQuorDB db(banco.Parametros());
        db.OpenSQL(QStringLiteral(
            "SELECT TABELA, CAMPO, VALOR_ANTIGO, VALOR_NOVO, IDENTIFICACAO, USUARIO FROM AUDITORIA ORDER BY ID"));
        QStringList r;
        for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
            QStringList c;
            for (int i = 0; i < 6; ++i) c << db.Query.Fields(i).AsString();
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
    // Creates the user through the model, with operation 1, and returns the ID that salvar fills
    // in. A failed save marks the test as failed but does not stop it.
    int Cria(const QString& nome, const QString& senha)
    {
        auto u = NovoUsuario();
        u->SetNOME(nome);
        u->SetSENHA(senha);
        int id = 0;
        EXPECT_TRUE(NovoUsuarioModel()->DefinirOperacao(1).DefinirUsuario(u).salvar(id));
        return id;
    }
    // Logs in with a new user object and a new model on each call, so nothing is remembered
    // between attempts. The two optional outputs are filled even when the login is refused.
    bool Loga(const QString& nome, const QString& senha, bool* trocar = nullptr, int* id = nullptr)
    {
        auto u = NovoUsuario();
        u->SetNOME(nome);
        u->SetSENHA(senha);
        auto m = NovoUsuarioModel();
        const bool ok = m->DefinirUsuario(u).login();
        if (trocar) *trocar = m->PrecisaTrocarSenha();
        // The ID is read after login because login writes it into the same object that carried the
        // name and password; before that it is 0.
        if (id) *id = u->GetID();
        return ok;
    }

    // As a member, the database is built before SetUp runs and destroyed after TearDown, so it is
    // there for the whole test.
    TBancoTeste banco{true};
};

using UsuarioSemBanco = TesteUsuarioBase;

} // namespace

TEST_F(UsuarioSemBanco, SettersNormalizamEPadroes)
{
    auto u = NovoUsuario();
    EXPECT_TRUE(u->GetATIVO());
    EXPECT_EQ(u->GetID(), 0);
    EXPECT_EQ(u->GetVERSAO(), 0);
    EXPECT_TRUE(u->GetULTIMO_ACESSO().isValid());

    // Outer spaces go, inner runs shrink to one and the letters become capitals; the 40 letters
    // below are cut to 30.
    u->SetNOME(QStringLiteral("  maria   da silva  "));
    EXPECT_EQ(u->GetNOME(), QStringLiteral("MARIA DA SILVA"));
    u->SetNOME(QString(40, QLatin1Char('a')));
    EXPECT_EQ(u->GetNOME(), QString(30, QLatin1Char('A')));

    // Outer whitespace is removed here too, tabs and line breaks included, but the case is kept,
    // unlike in the name. The limit is 100 characters.
    u->SetSENHA(QStringLiteral("\t abc \r\n"));
    EXPECT_EQ(u->GetSENHA(), QStringLiteral("abc"));
    u->SetSENHA(QString(150, QLatin1Char('x')));
    EXPECT_EQ(u->GetSENHA().size(), 100);

    const QDateTime ontem = QDateTime::currentDateTime().addDays(-1);
    u->SetULTIMO_ACESSO(ontem);
    EXPECT_EQ(u->GetULTIMO_ACESSO(), ontem);
    // A future moment is dropped, not replaced by the current time, so yesterday's value stays.
    u->SetULTIMO_ACESSO(QDateTime::currentDateTime().addDays(1));
    EXPECT_EQ(u->GetULTIMO_ACESSO(), ontem) << "momento futuro é ignorado";
}

// As regras quebradas avisam sem tocar no banco: aqui não há banco nenhum, e
// qualquer acesso lançaria.
TEST_F(UsuarioSemBanco, RegrasAvisamAntesDoBanco)
{
    struct Caso {
        // Operation 1 creates, 2 changes, 3 deactivates and 4 restores, as the audit rows of the
        // later tests show.
        int operacao;
        int id;
        const char* nome;
        const char* senha;
        const char* aviso;
    };
    // Each row breaks a rule and expects exactly one warning. With operations 3 and 4 the name and
    // password are empty too, yet only the missing ID is reported, since those operations do not
    // need them. The last row has a valid ID, 1, and is stopped because that is the main user.
    const Caso casos[] = {
        {1, 0, "", "X", "Não foi informado o Nome para salvar o usuário!"},
        {1, 0, "ANA", "", "Não foi informado a SENHA para salvar o usuário!"},
        {2, 0, "ANA", "", "Não foi informado o ID para salvar o usuário!"},
        {3, 0, "", "", "Não foi informado o ID para salvar o usuário!"},
        {4, 0, "", "", "Não foi informado o ID para salvar o usuário!"},
        {3, 1, "", "", "Não é permitido excluir o usuário principal!"},
    };
    for (const Caso& c : casos) {
        // Dialogs pile up in the recorder, and the check below wants a list with a single warning,
        // so it is cleared before each case.
        dialogos.Limpa();
        auto u = NovoUsuario();
        u->SetID(c.id);
        u->SetNOME(QString::fromUtf8(c.nome));
        u->SetSENHA(QString::fromUtf8(c.senha));
        int id = -1;
        EXPECT_FALSE(NovoUsuarioModel()->DefinirOperacao(c.operacao).DefinirUsuario(u).salvar(id)) << c.aviso;
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
        // A line number follows this prefix in the title, so just the beginning is compared and
        // the test survives edits to the model.
        EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TUsuarioModel - salvar: Linha: ")));
    }
    dialogos.Limpa();
    // No user was given to the model at all; it must answer with a warning instead of using a null
    // pointer.
    EXPECT_FALSE(NovoUsuarioModel()->DefinirOperacao(1).salvar());
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O usuário não foi informado para salvar!")});
}

TEST_F(UsuarioSemBanco, ConfereSenhaResumoEFormaAntiga)
{
    // The salt changes at each call, so two digests of one password differ and cannot be compared
    // as texts. Checking has to go through ConfereSenhaUsuario, which takes the typed password and
    // the stored value.
    const QString resumo = ResumoSenhaUsuario(QStringLiteral("ABC"));
    EXPECT_TRUE(EhHashSenha(resumo));
    EXPECT_LE(resumo.size(), 100) << "cabe na coluna e no setter";
    EXPECT_NE(resumo, ResumoSenhaUsuario(QStringLiteral("ABC"))) << "sal novo a cada resumo";
    EXPECT_TRUE(ConfereSenhaUsuario(QStringLiteral("ABC"), resumo));
    EXPECT_FALSE(ConfereSenhaUsuario(QStringLiteral("ABD"), resumo));
    EXPECT_FALSE(ConfereSenhaUsuario(QString(), resumo));
    // Forma antiga: a codificada, sem diferença de caixa como a coluna.
    EXPECT_TRUE(ConfereSenhaUsuario(QStringLiteral("1"), SenhaPadraoGerenteCodificada));
    EXPECT_TRUE(ConfereSenhaUsuario(QStringLiteral("1"), QStringLiteral("5ea")));
    EXPECT_FALSE(ConfereSenhaUsuario(QStringLiteral("2"), SenhaPadraoGerenteCodificada));
    // An empty password does not match an empty stored value, so a record without a password
    // cannot be entered by leaving the field blank.
    EXPECT_FALSE(ConfereSenhaUsuario(QString(), QString()));
    // Zero selects the default, and the prefix shows it: the algorithm, then 100000 iterations,
    // split by dollar signs.
    DefineIteracoesSenhaUsuario(0);
    EXPECT_TRUE(ResumoSenhaUsuario(QStringLiteral("A")).startsWith(QStringLiteral("PBKDF2-SHA256$100000$")));
}

TEST_F(UsuarioModelo, GerentePadraoEntraEPrecisaTrocarASenha)
{
    // User 1 is not created here: it comes with the test database, still with its default
    // password.
    bool trocar = false;
    int id = 0;
    EXPECT_FALSE(Loga(QStringLiteral("GERENTE"), QStringLiteral("2")));
    EXPECT_TRUE(Loga(QStringLiteral("gerente"), QStringLiteral("1"), &trocar, &id)) << "nome em minúsculas confere";
    EXPECT_TRUE(trocar);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(Senha(1), QStringLiteral("5EA")) << "a senha padrão não vira resumo: o GERENTE define outra";
    EXPECT_FALSE(Loga(QStringLiteral("GERENTE"), QString()));
}

TEST_F(UsuarioModelo, SenhaAntigaAceitaUmaVezEViraResumo)
{
    // The row is inserted by SQL because Cria would store a digest, and this test needs the old
    // coded form.
    banco.Executa(QStringLiteral("INSERT INTO USUARIOS (ID, NOME, SENHA, ATIVO) VALUES (7, 'JOAO', '%1', TRUE)")
                      .arg(Tools->Codifica(QStringLiteral("ABC"))));
    // Starts as true so that the false expected below can only have come from Loga.
    bool trocar = true;
    EXPECT_FALSE(Loga(QStringLiteral("JOAO"), QStringLiteral("ABD")));
    EXPECT_EQ(Senha(7), Tools->Codifica(QStringLiteral("ABC"))) << "senha errada não muda nada";
    EXPECT_TRUE(Loga(QStringLiteral("JOAO"), QStringLiteral("ABC"), &trocar));
    EXPECT_FALSE(trocar);
    const QString guardada = Senha(7);
    EXPECT_TRUE(EhHashSenha(guardada));
    EXPECT_FALSE(guardada.contains(QStringLiteral("ABC")));
    EXPECT_EQ(banco.Inteiro("SELECT VERSAO FROM USUARIOS WHERE ID = 7"), 1) << "a conversão não é uma edição";
    EXPECT_TRUE(Auditoria().isEmpty());
    // The first successful login replaced the stored value, so this one is checked against the
    // digest. The coded text itself, typed as a password, is refused.
    EXPECT_TRUE(Loga(QStringLiteral("JOAO"), QStringLiteral("ABC")));
    EXPECT_FALSE(Loga(QStringLiteral("JOAO"), Tools->Codifica(QStringLiteral("ABC"))));
}

TEST_F(UsuarioModelo, InativoNaoEntraNemPorListaAntiga)
{
    const int id = Cria(QStringLiteral("ana"), QStringLiteral("SEG"));
    QComboBox combo;
    // An item placed beforehand shows that PoeNoCombo appends: this one, then GERENTE, then ANA
    // make three, and the selection stays on the first.
    combo.addItem(QStringLiteral("JÁ ESTAVA"), 99);
    PoeNoCombo(&combo, NovoUsuarioModel()->listaUsuarios());
    ASSERT_EQ(combo.count(), 3) << "acrescenta sem limpar";
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(2), QStringLiteral("ANA"));
    EXPECT_EQ(combo.itemData(2).toInt(), id);

    auto u = NovoUsuario();
    u->SetID(id);
    // Operation 3 keeps the row and sets ATIVO to false, which is why operation 4 can bring the
    // user back later with the same password.
    EXPECT_TRUE(NovoUsuarioModel()->DefinirOperacao(3).DefinirUsuario(u).salvar());
    EXPECT_FALSE(Loga(combo.itemText(2), QStringLiteral("SEG"))) << "desativada depois da lista carregada";

    QComboBox outra;
    PoeNoCombo(&outra, NovoUsuarioModel()->listaUsuarios());
    EXPECT_EQ(outra.count(), 1);
    EXPECT_EQ(outra.itemText(0), QStringLiteral("GERENTE"));

    u->SetID(id);
    EXPECT_TRUE(NovoUsuarioModel()->DefinirOperacao(4).DefinirUsuario(u).salvar());
    EXPECT_TRUE(Loga(QStringLiteral("ANA"), QStringLiteral("SEG")));
    // Three saves give three rows; the logins in between, refused or accepted, leave none.
    // Creation has no old value, so a dash takes its place.
    EXPECT_EQ(Auditoria(), (QStringList{
                               QStringLiteral("USUARIOS|CRIAÇÃO|—|ANA|Usuário CRIADO: %1 - ANA|GERENTE").arg(id),
                               QStringLiteral("USUARIOS|ATIVO|SIM|NÃO|EXCLUSÃO do usuário %1 - ANA|GERENTE").arg(id),
                               QStringLiteral("USUARIOS|ATIVO|NÃO|SIM|RESTAURAÇÃO do usuário %1 - ANA|GERENTE").arg(id),
                           }));
}

TEST_F(UsuarioModelo, NovoGuardaSoOResumoENomeRepetidoNaoCria)
{
    const int id = Cria(QStringLiteral("Bia"), QStringLiteral("XYZ"));
    // ID 1 belongs to GERENTE, so a new user must get a higher one.
    ASSERT_GT(id, 1);
    EXPECT_TRUE(EhHashSenha(Senha(id)));
    EXPECT_TRUE(ConfereSenhaUsuario(QStringLiteral("XYZ"), Senha(id)));
    EXPECT_EQ(banco.Inteiro("SELECT COUNT(*) FROM USUARIOS WHERE ATIVO = TRUE"), 2);

    auto u = NovoUsuario();
    // The setter turns this into BIA, the name already stored, so different case is not enough to
    // pass as another user.
    u->SetNOME(QStringLiteral("bia"));
    u->SetSENHA(QStringLiteral("OUTRA"));
    auto m = NovoUsuarioModel();
    // The model keeps the operation and the user between calls, so ExisteValor and salvar below
    // look at the same data.
    m->DefinirOperacao(1).DefinirUsuario(u);
    EXPECT_TRUE(m->ExisteValor());
    EXPECT_FALSE(m->salvar());
    EXPECT_EQ(dialogos.Erros(), QStringList{QStringLiteral("Já existe um usuário com esse nome cadastrado!")});
    EXPECT_EQ(banco.Inteiro("SELECT COUNT(*) FROM USUARIOS"), 2);
    EXPECT_EQ(m->TotalRegistros(), 2);

    // O próprio nome na alteração não é repetido.
    u->SetID(id);
    // The model still holds the same object, so it sees the ID just set and leaves that row out of
    // the search for repeated names.
    m->DefinirOperacao(2);
    EXPECT_FALSE(m->ExisteValor());
}

TEST_F(UsuarioModelo, SoASenhaMudadaGravaUmaLinhaSemValores)
{
    const int id = Cria(QStringLiteral("CAIO"), QStringLiteral("A1"));
    std::shared_ptr<IUsuario> u;
    // The pointer starts null and find fills it with an object carrying the stored data, including
    // the VERSAO that a later save depends on.
    NovoUsuarioModel()->find(id, u);
    EXPECT_EQ(u->GetVERSAO(), 1);
    u->SetSENHA(QStringLiteral("B2"));
    EXPECT_TRUE(NovoUsuarioModel()->DefinirOperacao(2).DefinirUsuario(u).salvar());
    const QStringList linhas = Auditoria();
    // Stops the test here if the count is wrong, since the next line reads the second entry.
    ASSERT_EQ(linhas.size(), 2);
    // Both values are dashes: the change is recorded, but neither the old nor the new digest goes
    // into the audit.
    EXPECT_EQ(linhas[1], QStringLiteral("USUARIOS|SENHA|—|—|SENHA alterada do usuário %1 - CAIO|GERENTE").arg(id));
    EXPECT_FALSE(Loga(QStringLiteral("CAIO"), QStringLiteral("A1")));
    EXPECT_TRUE(Loga(QStringLiteral("CAIO"), QStringLiteral("B2")));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VERSAO FROM USUARIOS WHERE ID = %1").arg(id)), 2);
}

TEST_F(UsuarioModelo, SenhaVaziaNaAlteracaoMantemAGuardada)
{
    const int id = Cria(QStringLiteral("DUDA"), QStringLiteral("C3"));
    const QString antes = Senha(id);
    auto u = NovoUsuario();
    u->SetID(id);
    // This object was built by hand and starts with VERSAO 0, so it is given 1, the version of a
    // row just created. The password is left empty, which on a change means keeping the stored
    // one.
    u->SetVERSAO(1);
    u->SetNOME(QStringLiteral("EDUARDA"));
    EXPECT_TRUE(NovoUsuarioModel()->DefinirOperacao(2).DefinirUsuario(u).salvar());
    EXPECT_EQ(Senha(id), antes);
    EXPECT_EQ(Auditoria().last(), QStringLiteral("USUARIOS|NOME|DUDA|EDUARDA|Nome alterado do usuário %1|GERENTE").arg(id));
    EXPECT_EQ(Auditoria().size(), 2);

    // O objeto vindo de find (com o registro guardado) também não troca a senha.
    std::shared_ptr<IUsuario> lido;
    NovoUsuarioModel()->find(1, lido);
    lido->SetNOME(QStringLiteral("CHEFE"));
    // Here SENHA is not empty: it holds what find read from the row. Saving must recognise it as
    // unchanged, because digesting it again would lock the user out.
    EXPECT_TRUE(NovoUsuarioModel()->DefinirOperacao(2).DefinirUsuario(lido).salvar());
    EXPECT_EQ(Senha(1), QStringLiteral("5EA"));
    EXPECT_TRUE(Loga(QStringLiteral("CHEFE"), QStringLiteral("1")));
}

TEST_F(UsuarioModelo, EdicaoConcorrenteAvisaENaoMuda)
{
    const int id = Cria(QStringLiteral("EVA"), QStringLiteral("D4"));
    // Both copies are read at VERSAO 1. Saving the first raises the row to 2, so the second
    // arrives with an outdated version and is refused.
    std::shared_ptr<IUsuario> a, b;
    NovoUsuarioModel()->find(id, a);
    NovoUsuarioModel()->find(id, b);
    a->SetNOME(QStringLiteral("EVA MARIA"));
    EXPECT_TRUE(NovoUsuarioModel()->DefinirOperacao(2).DefinirUsuario(a).salvar());
    b->SetNOME(QStringLiteral("EVA LUCIA"));
    // The refused copy changes the password as well; the login with D4 below proves that no part
    // of it was written.
    b->SetSENHA(QStringLiteral("E5"));
    int volta = 0;
    EXPECT_FALSE(NovoUsuarioModel()->DefinirOperacao(2).DefinirUsuario(b).salvar(volta));
    EXPECT_EQ(dialogos.Avisos(), QStringList{MsgAlterado});
    std::shared_ptr<IUsuario> agora;
    NovoUsuarioModel()->find(id, agora);
    EXPECT_EQ(agora->GetNOME(), QStringLiteral("EVA MARIA"));
    EXPECT_EQ(agora->GetVERSAO(), 2);
    EXPECT_TRUE(Loga(QStringLiteral("EVA MARIA"), QStringLiteral("D4")));
    EXPECT_EQ(Auditoria().size(), 2) << "criação e o nome do primeiro";
}

TEST_F(UsuarioModelo, FindGetEUltimoAcesso)
{
    std::shared_ptr<IUsuario> u;
    // An unknown ID still gives an object, not a null pointer, with its fields emptied. ATIVO is
    // false here, while a new user starts as true.
    NovoUsuarioModel()->find(999, u);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->GetID(), 0);
    EXPECT_TRUE(u->GetNOME().isEmpty());
    EXPECT_TRUE(u->GetSENHA().isEmpty());
    EXPECT_FALSE(u->GetATIVO());
    EXPECT_EQ(u->GetVERSAO(), 0);

    // Created out of alphabetical order, so that the list below can show sorting by name instead
    // of by ID.
    const int zeca = Cria(QStringLiteral("ZECA"), QStringLiteral("Z"));
    const int bruno = Cria(QStringLiteral("BRUNO"), QStringLiteral("B"));
    const int alice = Cria(QStringLiteral("ALICE"), QStringLiteral("A"));
    for (int id : {zeca, alice}) {
        auto d = NovoUsuario();
        d->SetID(id);
        ASSERT_TRUE(NovoUsuarioModel()->DefinirOperacao(3).DefinirUsuario(d).salvar());
    }
    QStandardItemModel dados;
    auto filtro = NovoUsuario();
    // The list is filtered by the ATIVO of the user given to the model: false brings ALICE and
    // ZECA, true brings BRUNO and GERENTE.
    filtro->SetATIVO(false);
    NovoUsuarioModel()->DefinirUsuario(filtro).get(dados);
    ASSERT_EQ(dados.columnCount(), 2) << "a lista não traz a senha";
    EXPECT_EQ(dados.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    EXPECT_EQ(dados.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    ASSERT_EQ(dados.rowCount(), 2);
    EXPECT_EQ(dados.index(0, 1).data().toString(), QStringLiteral("ALICE"));
    EXPECT_EQ(dados.index(1, 1).data().toString(), QStringLiteral("ZECA"));
    filtro->SetATIVO(true);
    // The same table model is filled again and must still have two rows, not four: get replaces
    // the earlier content.
    NovoUsuarioModel()->DefinirUsuario(filtro).get(dados);
    ASSERT_EQ(dados.rowCount(), 2);
    EXPECT_EQ(dados.index(0, 0).data().toInt(), bruno);
    EXPECT_EQ(dados.index(1, 1).data().toString(), QStringLiteral("GERENTE"));

    const QDateTime momento(QDate(2026, 3, 4), QTime(10, 20, 30));
    auto m = NovoUsuarioModel();
    m->SetUltimoAcesso(momento);
    EXPECT_EQ(m->GetUltimoAcesso(), momento);
    // The last access is looked up by the user name in Config, so a name with no record gives an
    // invalid date.
    Config->SetUsuarioNome(QStringLiteral("NINGUEM"));
    EXPECT_FALSE(m->GetUltimoAcesso().isValid());
}

}  // namespace usuario_test
