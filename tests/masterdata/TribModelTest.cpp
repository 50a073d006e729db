// Modelo de regras fiscais: gravação com versão e trava, leitura, lista e o
// cache do combo de regras.
#include "masterdata/controller.fiscal.h"
#include "masterdata/model.trib.h"
#include "tests/masterdata/TributosTeste.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace trib_model_test {

namespace {

// The text uses a point as the decimal mark and has to be one DeTexto can parse, because its
// result is dereferenced on the spot.
Currency V(const char* texto)
{
    return *Currency::DeTexto(QString::fromLatin1(texto));
}

// Builds a rule that salvar accepts as it stands in mode 1, so a test can spoil or replace one
// field and know what caused the outcome. ID 0 stands for a rule not yet in the table, and -1 is
// the code kept when no CST is chosen.
std::shared_ptr<ITrib> RegraNova(const QString& descr, const QString& cfop = QStringLiteral("5102"))
{
    auto t = NovoTrib();
    t->SetID(0);
    t->SetDESCR(descr);
    t->SetCFOP(cfop);
    t->SetICMS_CST(102);
    t->SetPIS_CST(49);
    t->SetCOFINS_CST(49);
    t->SetIPI_CST(99);
    t->SetIBSCBS_CST(-1);
    t->SetIS_CST(-1);
    return t;
}

// The returned ID does not tell success from failure: a refused rule gives 0, but a version
// conflict still gives the rule's own ID. Pass ok whenever the outcome matters. Starting id at -1
// makes an expected 0 prove that salvar wrote to it.
int Grava(int modo, const std::shared_ptr<ITrib>& t, bool* ok = nullptr)
{
    int id = -1;
    const bool r = NovoTribModel()->DefinirModo(modo).DefinirTrib(t).salvar(id);
    if (ok) *ok = r;
    return id;
}

// find fills the pointer by reference and hands back an object even when the ID has no row, so
// callers tell "not found" by GetID() being 0, not by a null pointer.
std::shared_ptr<ITrib> Carrega(int id)
{
    std::shared_ptr<ITrib> t;
    NovoTribModel()->DefinirID(id).find(t);
    return t;
}

} // namespace

using TribModel = TesteTributos;

TEST_F(TribModel, GravacaoRecusadaAvisaENaoGrava)
{
    // Counted first, so the final comparison holds whatever number of rules the database starts
    // with.
    const int64_t antes = banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM TRIB"));
    struct Caso {
        const char* nome;
        int modo;
        std::shared_ptr<ITrib> trib;
        QString aviso;
    };
    auto semCFOP = RegraNova(QStringLiteral("SEM CFOP"), QString());
    // "-1" (nenhum CFOP escolhido na tela) vira "1" no objeto: recusado.
    auto cfopMenos1 = RegraNova(QStringLiteral("CFOP INVALIDO"), QStringLiteral("-1"));
    // Each case has a single defect, so its warning can have just one cause. The null rule has to
    // be refused before a field is read. "CFOP -1" goes in as an edit with ID 0, which matches no
    // row, so getting the CFOP warning instead of the conflict one shows that validation comes
    // first.
    const Caso casos[] = {
        {"sem regra", 1, nullptr, QStringLiteral("A regra fiscal não foi informada para salvar!")},
        {"sem descrição", 1, RegraNova(QString()), QStringLiteral("É obrigatório ter uma descrição para essa regra!")},
        {"descrição só de brancos", 1, RegraNova(QStringLiteral("   ")),
         QStringLiteral("É obrigatório ter uma descrição para essa regra!")},
        {"sem CFOP", 1, semCFOP, QStringLiteral("Selecione um CFOP da lista para a regra fiscal!")},
        {"CFOP -1", 2, cfopMenos1, QStringLiteral("Selecione um CFOP da lista para a regra fiscal!")},
        {"modo 0", 0, RegraNova(QStringLiteral("MODO ZERO")), QStringLiteral("Modo de gravação da regra fiscal inválido!")},
    };
    for (const Caso& c : casos) {
        // Avisos() is compared as a whole list, so a warning left from the previous case would
        // fail this one.
        dialogos.Limpa();
        // Starts as true so that the false below has to come from salvar.
        bool ok = true;
        EXPECT_EQ(Grava(c.modo, c.trib, &ok), 0) << c.nome;
        EXPECT_FALSE(ok) << c.nome;
        EXPECT_EQ(dialogos.Avisos(), QStringList{c.aviso}) << c.nome;
        // Just the start of the title is compared, since what follows "Linha: " is a line number
        // that moves when the model is edited.
        EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TTribModel - salvar: Linha: "))) << c.nome;
    }
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM TRIB")), antes);
}

TEST_F(TribModel, IncluiECarregaTodasAsColunas)
{
    // Typed in lower case and expected in upper case after loading: the text is converted on its
    // way through the model.
    auto t = RegraNova(QStringLiteral("regra de teste"));
    t->SetICMS_ORIGEM(2);
    t->SetICMS_CST(61);
    // Four decimal places in use, here and in 33.3333: a parameter or column with fewer would
    // round the value and fail the comparison below.
    t->SetICMS_PORCENT(V("18.0001"));
    t->SetICMS_RED_BC(V("33.3333"));
    t->SetICMS_MVA(V("40"));
    t->SetICMS_ST_PORCENT(V("12"));
    t->SetICMS_ADREM_RET(V("1.4700"));
    t->SetFCP_PORCENT(V("2"));
    t->SetFCP_ST_PORCENT(V("1"));
    t->SetIPI_CST(50);
    // Codes with leading zeros must travel as text; as a number, "001" would come back as "1".
    t->SetIPI_CENQ(QStringLiteral("001"));
    t->SetIPI_PORCENT(V("5"));
    t->SetPIS_CST(1);
    t->SetPIS_PORCENT(V("0.65"));
    t->SetCOFINS_CST(1);
    t->SetCOFINS_PORCENT(V("3"));
    t->SetIBSCBS_CST(200);
    t->SetCCLASSTRIB(QStringLiteral("200003"));
    t->SetIBS_PORCENT(V("0.1"));
    t->SetIBS_MUN_PORCENT(V("0.05"));
    t->SetCBS_PORCENT(V("0.9"));
    t->SetIBS_PREDALIQ(V("60"));
    t->SetCBS_PREDALIQ(V("100"));
    t->SetIS_CST(5);
    t->SetCCLASSTRIB_IS(QStringLiteral("000001"));
    // A negative rate, so that losing the sign on the way to the table or back is noticed.
    t->SetIS_PORCENT(V("-1.5"));
    t->SetCOMB_CPRODANP(QStringLiteral("210203001"));
    t->SetCOMB_PMIXGN(V("1.1"));
    // 21 digits do not fit a 64-bit integer, which holds 19 at most, so this code has to stay text
    // from end to end.
    t->SetCOMB_CODIF(QStringLiteral("123456789012345678901"));
    t->SetCOMB_QTEMP(V("20.5"));
    t->SetCOMB_UFCONS(QStringLiteral("PR"));
    t->SetCOMB_PGLP(V("68.752"));
    t->SetCOMB_PGNN(V("17.8975"));
    t->SetCOMB_PGNI(V("13.3505"));
    t->SetCOMB_VPART(V("6.17"));
    t->SetCIDE_PORCENT(V("0.0001"));

    bool ok = false;
    const int id = Grava(1, t, &ok);
    // Stops the test here, because without a valid ID the comparisons below would run against an
    // empty rule. The captured dialogs are printed to show why the save failed.
    ASSERT_TRUE(ok) << dialogos.Mensagens().join(QLatin1Char('|')).toStdString();
    ASSERT_GT(id, 0);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Compares a freshly loaded object rather than t, which would still hold the values set above
    // even if a column were left out of the INSERT or the SELECT.
    const auto l = Carrega(id);
    EXPECT_EQ(l->GetID(), id);
    EXPECT_EQ(l->GetVERSAO(), 1);
    EXPECT_EQ(l->GetDESCR(), QStringLiteral("REGRA DE TESTE"));
    EXPECT_EQ(l->GetCFOP(), QStringLiteral("5102"));
    EXPECT_EQ(l->GetICMS_ORIGEM(), 2);
    EXPECT_EQ(l->GetICMS_CST(), 61);
    EXPECT_EQ(l->GetICMS_PORCENT(), V("18.0001"));
    EXPECT_EQ(l->GetICMS_RED_BC(), V("33.3333"));
    EXPECT_EQ(l->GetICMS_MVA(), V("40"));
    EXPECT_EQ(l->GetICMS_ST_PORCENT(), V("12"));
    // Saved as 1.4700 and compared with 1.47: equality is by value, not by the digits typed.
    EXPECT_EQ(l->GetICMS_ADREM_RET(), V("1.47"));
    EXPECT_EQ(l->GetFCP_PORCENT(), V("2"));
    EXPECT_EQ(l->GetFCP_ST_PORCENT(), V("1"));
    EXPECT_EQ(l->GetIPI_CST(), 50);
    EXPECT_EQ(l->GetIPI_CENQ(), QStringLiteral("001"));
    EXPECT_EQ(l->GetIPI_PORCENT(), V("5"));
    EXPECT_EQ(l->GetPIS_CST(), 1);
    EXPECT_EQ(l->GetPIS_PORCENT(), V("0.65"));
    EXPECT_EQ(l->GetCOFINS_CST(), 1);
    EXPECT_EQ(l->GetCOFINS_PORCENT(), V("3"));
    EXPECT_EQ(l->GetIBSCBS_CST(), 200);
    EXPECT_EQ(l->GetCCLASSTRIB(), QStringLiteral("200003"));
    EXPECT_EQ(l->GetIBS_PORCENT(), V("0.1"));
    EXPECT_EQ(l->GetIBS_MUN_PORCENT(), V("0.05"));
    EXPECT_EQ(l->GetCBS_PORCENT(), V("0.9"));
    EXPECT_EQ(l->GetIBS_PREDALIQ(), V("60"));
    EXPECT_EQ(l->GetCBS_PREDALIQ(), V("100"));
    EXPECT_EQ(l->GetIS_CST(), 5);
    EXPECT_EQ(l->GetCCLASSTRIB_IS(), QStringLiteral("000001"));
    EXPECT_EQ(l->GetIS_PORCENT(), V("-1.5"));
    EXPECT_EQ(l->GetCOMB_CPRODANP(), QStringLiteral("210203001"));
    EXPECT_EQ(l->GetCOMB_PMIXGN(), V("1.1"));
    EXPECT_EQ(l->GetCOMB_CODIF(), QStringLiteral("123456789012345678901"));
    EXPECT_EQ(l->GetCOMB_QTEMP(), V("20.5"));
    EXPECT_EQ(l->GetCOMB_UFCONS(), QStringLiteral("PR"));
    EXPECT_EQ(l->GetCOMB_PGLP(), V("68.752"));
    EXPECT_EQ(l->GetCOMB_PGNN(), V("17.8975"));
    EXPECT_EQ(l->GetCOMB_PGNI(), V("13.3505"));
    EXPECT_EQ(l->GetCOMB_VPART(), V("6.17"));
    EXPECT_EQ(l->GetCIDE_PORCENT(), V("0.0001"));
}

TEST_F(TribModel, RegraInexistenteVemVazia)
{
    const auto t = Carrega(987654);
    // The ID asked for is not copied into the empty rule; 0 is what marks it as not found.
    EXPECT_EQ(t->GetID(), 0);
    EXPECT_EQ(t->GetDESCR(), QString());
    EXPECT_EQ(t->GetCFOP(), QString());
    EXPECT_EQ(t->GetICMS_PORCENT(), Currency());
    EXPECT_EQ(t->GetVERSAO(), 0);
}

TEST_F(TribModel, SegundaGravacaoDaMesmaVersaoAvisaConflitoENaoGrava)
{
    const int id = Grava(1, RegraNova(QStringLiteral("ORIGINAL")));
    ASSERT_GT(id, 0);
    // t now carries version 1, the number salvar compares with the row when saving in mode 2.
    auto t = Carrega(id);
    t->SetDESCR(QStringLiteral("PRIMEIRA"));
    bool ok = false;
    EXPECT_EQ(Grava(2, t, &ok), id);
    EXPECT_TRUE(ok);
    // The accepted edit raises the row from version 1 to 2, while t keeps the 1 it was loaded
    // with.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VERSAO FROM TRIB WHERE ID = ") + QString::number(id)), 2);

    // Reusing t without loading it again is what causes the conflict: it offers version 1 and the
    // row is at 2.
    t->SetDESCR(QStringLiteral("SEGUNDA"));
    EXPECT_EQ(Grava(2, t, &ok), id) << "o ID da regra volta mesmo no conflito";
    EXPECT_FALSE(ok);
    EXPECT_EQ(dialogos.Avisos(), QStringList{AvisoConflitoTrib()});
    EXPECT_EQ(Texto(QStringLiteral("SELECT DESCR FROM TRIB WHERE ID = ") + QString::number(id)), QStringLiteral("PRIMEIRA"));

    // Regra apagada por outra estação: também conflito.
    dialogos.Limpa();
    // Loaded before the DELETE, so its version is current and the missing row is the sole reason
    // for the refusal.
    auto apagada = Carrega(id);
    banco.Executa(QStringLiteral("DELETE FROM TRIB WHERE ID = ") + QString::number(id));
    EXPECT_EQ(Grava(2, apagada, &ok), id);
    EXPECT_FALSE(ok);
    EXPECT_EQ(dialogos.Avisos(), QStringList{AvisoConflitoTrib()});
}

TEST_F(TribModel, RegraPresaPorOutraConexaoAvisaConflitoENaoGrava)
{
    const int id = Grava(1, RegraNova(QStringLiteral("PRESA")));
    auto t = Carrega(id);
    t->SetDESCR(QStringLiteral("MINHA"));
    {
        // A second connection with its own transaction. The block keeps it alive during the save
        // and closes it before the final reads.
        TQuorDB outra;
        outra.Query.SetSQL(QStringLiteral("UPDATE TRIB SET DESCR = 'DA OUTRA' WHERE ID = :ID"));
        outra.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        outra.Query.ExecSQL(); // sem confirmar: a linha fica presa
        bool ok = true;
        Grava(2, t, &ok);
        EXPECT_FALSE(ok);
        // A locked row gives the same warning as an old version, and the lock failure must not
        // also surface as a database error.
        EXPECT_EQ(dialogos.Avisos(), QStringList{AvisoConflitoTrib()});
        EXPECT_TRUE(dialogos.Erros().isEmpty());
        // Undoes the other station's change, so the checks below should find the original text and
        // version 1, with neither write kept.
        outra.Conexao.Rollback();
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT DESCR FROM TRIB WHERE ID = ") + QString::number(id)), QStringLiteral("PRESA"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VERSAO FROM TRIB WHERE ID = ") + QString::number(id)), 1);
}

TEST_F(TribModel, ListaAsColunasPedidasPorDescricao)
{
    // The "AAA" prefix puts this rule in row 0 of a list sorted by description.
    Grava(1, RegraNova(QStringLiteral("AAA PRIMEIRA"), QStringLiteral("6108")));
    QStandardItemModel dados;
    // The model's columns follow the order of this list, so index 1 is DESCR, 2 is CFOP and 3 is
    // ICMS_CST in the checks below.
    NovoTribModel()->get(dados, {QStringLiteral("ID"), QStringLiteral("DESCR"), QStringLiteral("CFOP"),
                                 QStringLiteral("ICMS_CST")});
    ASSERT_EQ(dados.columnCount(), 4);
    EXPECT_EQ(dados.headerData(3, Qt::Horizontal).toString(), QStringLiteral("ICMS_CST"));
    // With a single row the order loop would not run and would prove nothing.
    ASSERT_GT(dados.rowCount(), 1);
    EXPECT_EQ(dados.index(0, 1).data().toString(), QStringLiteral("AAA PRIMEIRA"));
    EXPECT_EQ(dados.index(0, 2).data().toString(), QStringLiteral("6108"));
    for (int r = 1; r < dados.rowCount(); ++r)
        EXPECT_LE(QString::localeAwareCompare(dados.index(r - 1, 1).data().toString(), dados.index(r, 1).data().toString()), 0);

    // Um nome que não é coluna não chega ao SQL.
    EXPECT_THROW(NovoTribModel()->get(dados, {QStringLiteral("ID; DELETE FROM TRIB")}), std::exception);
}

TEST_F(TribModel, ComboDeRegrasMostraRotuloEReleDepoisDeSalvar)
{
    auto c = NovoFiscalController();
    // This first call also fills the cache; without it, finding the new rule later would not show
    // that saving had dropped an old list.
    TListaCombo antes = c->CarregaComboBoxTributacoes();
    EXPECT_EQ(antes.Inicio, TListaCombo::TInicio::ID);
    EXPECT_EQ(antes.ID, 1);
    EXPECT_TRUE(antes.Itens.contains(TItemLista{QStringLiteral("5102 | 102 | REVENDA TRIBUTADO"), 1}));

    auto t = RegraNova(QStringLiteral("GLP NOVO"), QStringLiteral("5656"));
    // One digit on purpose of the label: CST 2 is shown as "02", while 102 above keeps its three
    // digits.
    t->SetICMS_CST(2);
    const int id = Grava(1, t);
    const TItemLista novo{QStringLiteral("5656 | 02 | GLP NOVO"), id};
    EXPECT_TRUE(c->CarregaComboBoxTributacoes().Itens.contains(novo)) << "o cache cai depois de salvar";

    // Outra estação muda a regra direto no banco: o cache segura o rótulo
    // antigo até a próxima gravação por aqui.
    banco.Executa(QStringLiteral("UPDATE TRIB SET ICMS_CST = 0 WHERE ID = ") + QString::number(id));
    EXPECT_TRUE(c->CarregaComboBoxTributacoes().Itens.contains(novo));
    // Loading the rule goes to the table and not to the combo's cache, so it brings the CST 0
    // written above. That UPDATE left VERSAO alone, so the save in mode 2 meets no conflict and
    // the label is rebuilt with "00".
    auto outra = Carrega(id);
    outra->SetDESCR(QStringLiteral("GLP NOVO 2"));
    Grava(2, outra);
    EXPECT_TRUE(c->CarregaComboBoxTributacoes().Itens.contains(TItemLista{QStringLiteral("5656 | 00 | GLP NOVO 2"), id}));
}

}  // namespace trib_model_test
