// Modelo de produtos num banco embarcado de verdade: gravação com versão,
// desativação, carga, procura por código e por etiqueta de balança, código
// sugerido, estoque, auditoria e cadastro rápido.
#include "widgets/libCombos.h"
#include "data/QuorCore.h"
#include "masterdata/model.produto.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace produto_model_test {

namespace {

// The same warning is expected in three situations: the version has changed, the row no longer
// exists, or another connection holds it locked. Its lines are parted by '\r' alone.
const QString MsgConflito = QStringLiteral(
    "Outro usuário alterou este registro enquanto você editava.\rRecarregue o cadastro e salve novamente.");

// Values for a row written straight to the database; the defaults give an active product, so a
// test sets just what it cares about. CPROD must stay the first field, because calls such as
// Grava({"1"}) fill it by position.
struct TDadosProduto {
    QString CPROD{};
    QString XPROD = QStringLiteral("PRODUTO");
    QString CBARRA{};
    QString CEAN{};
    // Currency(10) is ten whole units. DeBruto counts ten-thousandths instead, so DeBruto(155000)
    // is 15.50. The tests use both forms.
    Currency VENDA = Currency(10);
    Currency ESTOQUE{};
    bool BALANCA = false;
    bool ATIVO = true;
    QString NCM{};
    QString CEST{};
    // Rule 1 and group 1 are expected in the new database already; the tests that use these
    // defaults do not create them.
    int ID_TRIB = 1;
    int ID_GRUPO = 1;
};

// Fixture with a database and a configuration for each test. It offers two ways to create a
// product: Grava writes the row directly, and Inclui goes through the model with its checks and
// conversions.
class ProdutoModel : public TesteComDialogos {
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so the database exists
    // for as long as Config does.
    TBancoTeste banco{true};

    void SetUp() override
    {
        TesteComDialogos::SetUp();
        IniciaConfig();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the configuration goes first, while the database and the
        // dialogs of the base class are still there.
        Config.reset();
        TesteComDialogos::TearDown();
    }

    // Grava um produto direto no banco (sem passar pelo modelo).
    int Grava(const TDadosProduto& d)
    {
        TQuorDB db;
        TQuorQuery& q = db.Query;
        // Supplier 1, unit 'UN', cost 0 and minimum 0 are fixed in the command. RETURNING gives
        // the new ID without a second query, which is why the insert is run with Open.
        q.SetSQL(QStringLiteral(
            "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CBARRA, CEAN, XPROD, NCM, CEST, UCOM, "
            "VENDA, CUSTO, ESTOQUE, MINIMO, ATIVO, BALANCA) VALUES (:G, 1, :T, :CPROD, :CBARRA, :CEAN, :XPROD, :NCM, "
            ":CEST, 'UN', :VENDA, 0, :ESTOQUE, 0, :ATIVO, :BALANCA) RETURNING ID"));
        q.ParamByName(QStringLiteral("G")).SetInteger(d.ID_GRUPO);
        q.ParamByName(QStringLiteral("T")).SetInteger(d.ID_TRIB);
        q.ParamByName(QStringLiteral("CPROD")).SetString(d.CPROD);
        q.ParamByName(QStringLiteral("CBARRA")).SetString(d.CBARRA);
        q.ParamByName(QStringLiteral("CEAN")).SetString(d.CEAN);
        q.ParamByName(QStringLiteral("XPROD")).SetString(d.XPROD);
        q.ParamByName(QStringLiteral("NCM")).SetString(d.NCM);
        q.ParamByName(QStringLiteral("CEST")).SetString(d.CEST);
        q.ParamByName(QStringLiteral("VENDA")).SetCurrency(d.VENDA);
        q.ParamByName(QStringLiteral("ESTOQUE")).SetCurrency(d.ESTOQUE);
        q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(d.ATIVO);
        q.ParamByName(QStringLiteral("BALANCA")).SetBoolean(d.BALANCA);
        q.Open();
        const int id = q.Fields(0).AsInteger();
        // Without the commit the row would stay invisible to other connections, and the model
        // would not find it.
        db.Conexao.Commit();
        return id;
    }

    // Reads the stock directly, on a new connection, so the check does not depend on the model
    // under test.
    Currency Estoque(int id)
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        return db.Query.Fields(0).AsCurrency();
    }

    int LinhasAuditoria() { return int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM AUDITORIA"))); }

    // Produto completo para gravar pelo modelo.
    std::shared_ptr<IProduto> ProdutoCompleto(const QString& cprod)
    {
        // The name and units are in lower case and the NCM has dots, so that a saved product shows
        // what the model converts.
        auto p = NovoProduto();
        p->GetGrupo()->SetID(1);
        p->GetFornecedor()->SetID(1);
        p->GetTrib()->SetID(1);
        p->SetCPROD(cprod);
        p->SetXPROD(QStringLiteral("Café torrado 500g"));
        p->SetUCOM(QStringLiteral("un"));
        p->SetUTRIB(QStringLiteral("un"));
        p->SetNCM(QStringLiteral("0901.21.00"));
        p->SetCUSTO(Currency(10));
        p->SetVENDA(Currency::DeBruto(155000));
        p->SetESTOQUE(Currency(10));
        // Promotion and catalogue values are filled in so that an alteration can be checked for
        // keeping them.
        p->SetVALOR_PROMO(Currency(12));
        p->SetCATALOG(true);
        p->SetCATALOG_INI(QDate(2026, 1, 1));
        p->SetCATALOG_FIM(QDate(2026, 12, 31));
        return p;
    }

    // Operation 1 is the inclusion. A refused save records a failure and returns 0, so a test that
    // needs the ID should check it; a database error leaves here as an exception.
    int Inclui(const std::shared_ptr<IProduto>& p)
    {
        int id = 0;
        EXPECT_TRUE(NovoProdutoModel()->DefinirOperacao(1).DefinirProduto(p).salvar(id));
        return id;
    }

    // Each call loads a separate object with its own VERSAO. Loading one ID twice is how the tests
    // stand for two users with the same form open.
    std::shared_ptr<IProduto> Carrega(int id)
    {
        std::shared_ptr<IProduto> p;
        NovoProdutoModel()->find(id, p);
        return p;
    }

    // Finds the column by its header and returns its texts from top to bottom. A missing column
    // gives an empty list, the same as no rows, so an empty result alone does not prove that the
    // column exists.
    static QStringList Coluna(const QStandardItemModel& dados, const QString& campo)
    {
        int c = -1;
        for (int i = 0; i < dados.columnCount(); ++i)
            if (dados.headerData(i, Qt::Horizontal).toString() == campo) c = i;
        QStringList r;
        if (c < 0) return r;
        for (int l = 0; l < dados.rowCount(); ++l) r << dados.data(dados.index(l, c), Qt::EditRole).toString();
        return r;
    }
};

// --- gravação --------------------------------------------------------------

TEST_F(ProdutoModel, IncluiEDevolveOProdutoComGrupoFornecedorERegra)
{
    const auto novo = ProdutoCompleto(QStringLiteral("100"));
    const int id = Inclui(novo);
    // ASSERT stops here, since the rest would make no sense without a valid ID.
    ASSERT_GT(id, 0);
    const auto p = Carrega(id);
    EXPECT_EQ(p->GetID(), id);
    EXPECT_EQ(p->GetCPROD(), QStringLiteral("100"));
    // The name comes back in upper case, accented letters included, and the NCM below comes back
    // as digits alone.
    EXPECT_EQ(p->GetXPROD(), QStringLiteral("CAFÉ TORRADO 500G"));
    EXPECT_EQ(p->GetNCM(), QStringLiteral("09012100"));
    EXPECT_EQ(p->GetVENDA(), Currency::DeBruto(155000));
    EXPECT_EQ(p->GetVALOR_PROMO(), Currency(12));
    EXPECT_TRUE(p->GetATIVO());
    EXPECT_TRUE(p->GetCATALOG());
    EXPECT_EQ(p->GetCATALOG_FIM(), QDate(2026, 12, 31));
    EXPECT_EQ(p->GetDATA_CADASTRO(), QDate::currentDate());
    EXPECT_EQ(p->GetVERSAO(), 1);
    // Only the IDs of group, supplier and rule were given when saving; find brings their
    // descriptions as well.
    EXPECT_EQ(p->GetGrupo()->GetDESCR(), QStringLiteral("DIVERSOS"));
    EXPECT_EQ(p->GetFornecedor()->GetRAZAO(), QStringLiteral("PADRAO"));
    EXPECT_TRUE(p->GetFornecedor()->GetATIVO());
    EXPECT_EQ(p->GetTrib()->GetID(), 1);
    EXPECT_FALSE(p->GetTrib()->GetDESCR().isEmpty());
    // The stock seen at load time is kept apart from GetESTOQUE. Saving needs it to work out how
    // much the user changed.
    EXPECT_EQ(p->GetEstoqueCarregado(), std::optional<Currency>(Currency(10)));
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());
}

// Two copies of version 1 are open. Saving the first moves the record to version 2, so the second,
// still holding 1, must be refused and must not overwrite the new name.
TEST_F(ProdutoModel, AlteraComVersaoEConflitoDeVersao)
{
    const int id = Inclui(ProdutoCompleto(QStringLiteral("200")));
    auto a = Carrega(id);
    auto b = Carrega(id);

    a->SetXPROD(QStringLiteral("Novo nome"));
    int idSalvo = 0;
    // Operation 2 is the alteration: it requires the version that was loaded and raises it by one.
    EXPECT_TRUE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(a).salvar(idSalvo));
    EXPECT_EQ(idSalvo, id);
    EXPECT_EQ(Carrega(id)->GetVERSAO(), 2);

    // b foi carregado antes: a versão não confere mais
    b->SetXPROD(QStringLiteral("Outro nome"));
    EXPECT_FALSE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(b).salvar());
    EXPECT_EQ(dialogos.Avisos(), QStringList{MsgConflito});
    // 24 is the length of the fixed part, "TProdutoModel - salvar: ". What follows is left out of
    // the comparison.
    EXPECT_EQ(dialogos.Ultimo().Titulo.left(24), QStringLiteral("TProdutoModel - salvar: "));
    const auto atual = Carrega(id);
    EXPECT_EQ(atual->GetXPROD(), QStringLiteral("NOVO NOME"));
    EXPECT_EQ(atual->GetVERSAO(), 2);
    // o que a tela não mostra volta como foi carregado
    EXPECT_EQ(atual->GetVALOR_PROMO(), Currency(12));
    EXPECT_TRUE(atual->GetCATALOG());
    EXPECT_EQ(atual->GetCATALOG_INI(), QDate(2026, 1, 1));
    EXPECT_EQ(atual->GetCATALOG_FIM(), QDate(2026, 12, 31));
}

TEST_F(ProdutoModel, AlteracaoDeProdutoQueNaoExisteMaisAvisaConflito)
{
    auto p = ProdutoCompleto(QStringLiteral("X1"));
    // No row has ID 999, so the update reaches nothing and is reported in the same way as a
    // version conflict.
    p->SetID(999);
    p->SetVERSAO(1);
    EXPECT_FALSE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(p).salvar());
    EXPECT_EQ(dialogos.Avisos(), QStringList{MsgConflito});
}

TEST_F(ProdutoModel, RegistroTravadoPorOutroTerminalAvisaSemLancar)
{
    const int id = Inclui(ProdutoCompleto(QStringLiteral("300")));
    auto p = Carrega(id);
    // This connection lives until the end of the test, so its open transaction keeps the row
    // locked while the model tries to save.
    TQuorDB outro;
    outro.Query.SetSQL(QStringLiteral("UPDATE PRODUTOS SET MINIMO = 1 WHERE ID = :ID"));
    outro.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    outro.Query.ExecSQL(); // sem confirmar: a linha fica travada
    p->SetXPROD(QStringLiteral("Alterado"));
    // The lock must end in false and a warning; an exception here would fail the test.
    EXPECT_FALSE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(p).salvar());
    EXPECT_EQ(dialogos.Avisos(), QStringList{MsgConflito});
}

TEST_F(ProdutoModel, DesativaEReativaSemMexerNoResto)
{
    const int id = Inclui(ProdutoCompleto(QStringLiteral("400")));
    auto so = NovoProduto();
    // The ID is the one value set. Operation 3 (deactivate) and operation 4 (reactivate) must
    // change ATIVO and nothing else, or this blank object would wipe the name.
    so->SetID(id);
    EXPECT_TRUE(NovoProdutoModel()->DefinirOperacao(3).DefinirProduto(so).salvar());
    auto p = Carrega(id);
    EXPECT_FALSE(p->GetATIVO()) << "find acha inativos";
    EXPECT_EQ(p->GetXPROD(), QStringLiteral("CAFÉ TORRADO 500G"));
    // Deactivating does not raise VERSAO, unlike an alteration.
    EXPECT_EQ(p->GetVERSAO(), 1);
    QStandardItemModel dados;
    NovoProdutoModel()->getPorCodigo(QStringLiteral("400"), dados, QString());
    EXPECT_EQ(dados.rowCount(), 0) << "inativo não é achado pelo código";

    EXPECT_TRUE(NovoProdutoModel()->DefinirOperacao(4).DefinirProduto(so).salvar());
    EXPECT_TRUE(Carrega(id)->GetATIVO());
    NovoProdutoModel()->getPorCodigo(QStringLiteral("400"), dados, QString());
    EXPECT_EQ(dados.rowCount(), 1);
}

// Each refusal shows one warning and returns false before anything is written. Product, group,
// supplier and rule are left out one at a time, so the list of warnings also tells which check
// answered.
TEST_F(ProdutoModel, ChecagensAntesDeGravar)
{
    EXPECT_FALSE(NovoProdutoModel()->DefinirOperacao(1).salvar());
    auto semGrupo = ProdutoCompleto(QStringLiteral("1"));
    semGrupo->SetGrupo(nullptr);
    EXPECT_FALSE(NovoProdutoModel()->DefinirOperacao(1).DefinirProduto(semGrupo).salvar());
    auto semFornecedor = ProdutoCompleto(QStringLiteral("1"));
    semFornecedor->SetFornecedor(nullptr);
    EXPECT_FALSE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(semFornecedor).salvar());
    auto semTrib = ProdutoCompleto(QStringLiteral("1"));
    semTrib->SetTrib(nullptr);
    EXPECT_FALSE(NovoProdutoModel()->DefinirOperacao(1).DefinirProduto(semTrib).salvar());
    // desativar não precisa dos sub-objetos
    semTrib->SetID(Grava({QStringLiteral("1")}));
    EXPECT_TRUE(NovoProdutoModel()->DefinirOperacao(3).DefinirProduto(semTrib).salvar());

    EXPECT_EQ(dialogos.Avisos(), (QStringList{QStringLiteral("O produto não foi informado para salvar!"),
                                              QStringLiteral("O grupo do produto não foi informado!"),
                                              QStringLiteral("O fornecedor do produto não foi informado!"),
                                              QStringLiteral("A regra fiscal (tributação) do produto não foi informada!")}));
    // The single row is the one from Grava, so the four refused calls inserted nothing.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")), 1);
}

// A repeated code is not checked with a warning as in cadastraRapido: the insert itself fails and
// salvar throws EQuor.
TEST_F(ProdutoModel, CodigoRepetidoNaInclusaoLancaErroAoSalvar)
{
    Grava({QStringLiteral("500")});
    try {
        Inclui(ProdutoCompleto(QStringLiteral("500")));
        FAIL() << "devia lançar";
    } catch (const EQuor& e) {
        // The parts of the message are parted by character 13: first the place, then the phrase
        // for the user, then the error text. The size is checked before the parts are indexed.
        const QStringList linhas = e.Mensagem().split(QChar(13));
        ASSERT_GE(linhas.size(), 3);
        EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("TProdutoModel - salvar: Linha: ")));
        EXPECT_EQ(linhas[1], QStringLiteral("Erro ao salvar produto!"));
        EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("Erro: ")));
    }
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")), 1);
}

TEST_F(ProdutoModel, FindDeIDQueNaoExiste)
{
    // An unknown ID still gives an object, holding the ID asked for, with group, supplier and rule
    // present but with ID 0. GetID therefore does not tell whether the record exists; the absent
    // loaded stock does.
    const auto p = Carrega(4242);
    EXPECT_EQ(p->GetID(), 4242);
    EXPECT_EQ(p->GetXPROD(), QString());
    EXPECT_FALSE(p->GetATIVO());
    EXPECT_EQ(p->GetVENDA(), Currency());
    EXPECT_EQ(p->GetTrib()->GetID(), 0);
    EXPECT_EQ(p->GetGrupo()->GetID(), 0);
    EXPECT_EQ(p->GetFornecedor()->GetID(), 0);
    EXPECT_FALSE(p->GetEstoqueCarregado().has_value());
}

TEST_F(ProdutoModel, FindTrazARegraFiscalInteira)
{
    // The rule gets its own value in each column, so a field read from the wrong column or left
    // blank would show up.
    banco.Executa(QStringLiteral(
        "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, IPI_CENQ, CCLASSTRIB, COMB_UFCONS, "
        "CIDE_PORCENT, IBS_PREDALIQ) VALUES (77, 'REGRA TESTE', '5405', 2, 500, 18.5, '999', '000001', 'PR', 0.1234, 60)"));
    TDadosProduto d;
    d.CPROD = QStringLiteral("T77");
    d.ID_TRIB = 77;
    const auto t = Carrega(Grava(d))->GetTrib();
    EXPECT_EQ(t->GetID(), 77);
    EXPECT_EQ(t->GetDESCR(), QStringLiteral("REGRA TESTE"));
    EXPECT_EQ(t->GetCFOP(), QStringLiteral("5405"));
    EXPECT_EQ(t->GetICMS_ORIGEM(), 2);
    EXPECT_EQ(t->GetICMS_CST(), 500);
    // Decimals are kept to four places: 18.5 is 185000 in raw units, and 0.1234 is 1234.
    EXPECT_EQ(t->GetICMS_PORCENT(), Currency::DeBruto(185000));
    EXPECT_EQ(t->GetIPI_CENQ(), QStringLiteral("999"));
    EXPECT_EQ(t->GetCCLASSTRIB(), QStringLiteral("000001"));
    EXPECT_EQ(t->GetCOMB_UFCONS(), QStringLiteral("PR"));
    EXPECT_EQ(t->GetCIDE_PORCENT(), Currency::DeBruto(1234));
    EXPECT_EQ(t->GetIBS_PREDALIQ(), Currency(60));
}

// --- estoque e auditoria ---------------------------------------------------

TEST_F(ProdutoModel, AjustaEstoqueSomaExatoEmCurrency)
{
    TDadosProduto d;
    d.CPROD = QStringLiteral("600");
    d.ESTOQUE = Currency(10);
    const int id = Grava(d);
    auto m = NovoProdutoModel();
    // The second argument is the change, not the new stock. In raw units: 100000 + 1 - 25000 -
    // 100000 = -24999, so the sum is exact and stock may go below zero.
    EXPECT_TRUE(m->AjustaEstoque(id, Currency::DeBruto(1)));
    EXPECT_TRUE(m->AjustaEstoque(id, Currency::DeBruto(-25000)));
    EXPECT_TRUE(m->AjustaEstoque(id, Currency::DeBruto(-100000)));
    EXPECT_EQ(Estoque(id), Currency::DeBruto(-24999)) << "10 + 0,0001 - 2,5 - 10 = -2,4999";
}

// Saves the same product three times, changing name, stock and price in turn; the last two must
// each add one audit row.
TEST_F(ProdutoModel, AuditoriaSoQuandoCustoVendaOuEstoqueMudam)
{
    const int id = Inclui(ProdutoCompleto(QStringLiteral("700")));
    EXPECT_EQ(LinhasAuditoria(), 0) << "inclusão não audita";

    auto p = Carrega(id);
    p->SetXPROD(QStringLiteral("Só a descrição"));
    ASSERT_TRUE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(p).salvar());
    EXPECT_EQ(LinhasAuditoria(), 0);

    // Loaded again because the last save raised VERSAO; saving the older object would be refused
    // as a conflict.
    p = Carrega(id);
    p->SetESTOQUE(Currency::DeBruto(12345678));
    ASSERT_TRUE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(p).salvar());
    ASSERT_EQ(LinhasAuditoria(), 1);
    TQuorDB db;
    db.OpenSQL(QStringLiteral("SELECT TABELA, CAMPO, VALOR_ANTIGO, VALOR_NOVO, IDENTIFICACAO, USUARIO FROM AUDITORIA"));
    EXPECT_EQ(db.Query.Fields(0).AsString(), QStringLiteral("PRODUTOS"));
    EXPECT_EQ(db.Query.Fields(1).AsString(), QStringLiteral("CUSTO/VENDA/ESTOQUE"));
    // One row holds cost, sale price and stock together, before and after, even when just one of
    // them changed.
    EXPECT_EQ(db.Query.Fields(2).AsString(), QStringLiteral("Custo R$ 10,00 | Venda R$ 15,50 | Estoque 10,0000"));
    EXPECT_EQ(db.Query.Fields(3).AsString(), QStringLiteral("Custo R$ 10,00 | Venda R$ 15,50 | Estoque 1.234,5678"));
    EXPECT_EQ(db.Query.Fields(4).AsString(),
              QStringLiteral("Alteração no cadastro do produto %1 - SÓ A DESCRIÇÃO").arg(id));

    p = Carrega(id);
    p->SetVENDA(Currency(2000));
    ASSERT_TRUE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(p).salvar());
    EXPECT_EQ(LinhasAuditoria(), 2) << "mudança de preço audita";
}

// Saving must apply the difference between typed and loaded stock to the value now in the
// database, not the typed value itself. Otherwise a sale made while the form is open would be
// undone.
TEST_F(ProdutoModel, VendaEntreCargaEGravacaoNaoSePerde)
{
    const int id = Inclui(ProdutoCompleto(QStringLiteral("800"))); // estoque 10
    auto semMexer = Carrega(id);
    auto comEstoqueNovo = Carrega(id);

    // um caixa vende 3 enquanto o cadastro está aberto
    ASSERT_TRUE(NovoProdutoModel()->AjustaEstoque(id, Currency(-3)));

    // o cadastro é gravado sem mexer no estoque: a venda fica
    semMexer->SetXPROD(QStringLiteral("Descrição nova"));
    // Typed 10 minus loaded 10 is 0, so the 7 left by the sale stays and there is nothing to
    // audit.
    ASSERT_TRUE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(semMexer).salvar());
    EXPECT_EQ(Estoque(id), Currency(7));
    EXPECT_EQ(LinhasAuditoria(), 0);

    // outro cadastro aberto antes, com o estoque digitado 15 (+5 sobre o
    // carregado), mas a versão mudou: recusado
    comEstoqueNovo->SetESTOQUE(Currency(15));
    EXPECT_FALSE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(comEstoqueNovo).salvar());

    // carregado de novo (7), outra venda de 2, digitado 20: 20 - 7 = +13 sobre 5
    auto p = Carrega(id);
    ASSERT_TRUE(NovoProdutoModel()->AjustaEstoque(id, Currency(-2)));
    // Loaded 7 and typed 20 give +13. The sale of 2 has left 5 in the database, so the result is 5
    // + 13 = 18, not 20.
    p->SetESTOQUE(Currency(20));
    ASSERT_TRUE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(p).salvar());
    EXPECT_EQ(Estoque(id), Currency(18));
    TQuorDB db;
    db.OpenSQL(QStringLiteral("SELECT VALOR_ANTIGO, VALOR_NOVO FROM AUDITORIA"));
    ASSERT_FALSE(db.Query.Eof());
    // The old value in the audit is the stock at the moment of saving, 5, not the 7 that the form
    // had loaded.
    EXPECT_TRUE(db.Query.Fields(0).AsString().endsWith(QStringLiteral("Estoque 5,0000")));
    EXPECT_TRUE(db.Query.Fields(1).AsString().endsWith(QStringLiteral("Estoque 18,0000")));
    // Drops the conflict warning left by the refused save.
    dialogos.Limpa();
}

// An object built by hand has no loaded stock, so no difference can be worked out and the typed 4
// is written as it is, instead of being added to the 10 in the row.
TEST_F(ProdutoModel, ProdutoQueNaoVeioDoBancoGravaOEstoqueDigitado)
{
    const int id = Inclui(ProdutoCompleto(QStringLiteral("810")));
    auto p = ProdutoCompleto(QStringLiteral("810"));
    p->SetID(id);
    // The version must match the saved row, or the save would end in a conflict before reaching
    // the stock.
    p->SetVERSAO(1);
    p->SetESTOQUE(Currency(4));
    ASSERT_TRUE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(p).salvar());
    EXPECT_EQ(Estoque(id), Currency(4));
}

// --- procura por código ----------------------------------------------------

TEST_F(ProdutoModel, GetPorCodigoPeloTamanhoDoCodigo)
{
    // The lengths sit on the limits where the search changes: 14 and 15, 30 and 31, 60 and 61.
    // Each product keeps its long code in a single field, so the product found tells which field
    // was searched.
    const QString cod14 = QStringLiteral("78910000000014");
    const QString cod30 = QString(30, QLatin1Char('3'));
    const QString cod60 = QString(60, QLatin1Char('6'));
    TDadosProduto a;
    a.CPROD = QStringLiteral("A1");
    a.CEAN = cod14;
    TDadosProduto b;
    b.CPROD = QStringLiteral("B1");
    b.CBARRA = cod30;
    TDadosProduto c;
    c.CPROD = cod60;
    TDadosProduto e;
    e.CPROD = QStringLiteral("E1");
    e.CBARRA = QString(15, QLatin1Char('5'));
    Grava(a);
    Grava(b);
    Grava(c);
    Grava(e);

    struct Caso {
        QString codigo;
        QStringList esperado; // CPROD das linhas
    };
    // The first case also shows that blanks at the ends are dropped and letters are compared in
    // upper case. With 31 characters nothing is found, although 30 equal digits are stored in
    // CBARRA.
    const Caso casos[] = {
        {QStringLiteral(" a1 "), {QStringLiteral("A1")}},
        {cod14, {QStringLiteral("A1")}},
        {QString(15, QLatin1Char('5')), {QStringLiteral("E1")}},
        {cod30, {QStringLiteral("B1")}},
        {QString(31, QLatin1Char('3')), {}},
        {cod60, {cod60}},
        {QStringLiteral("NADA"), {}},
    };
    for (const Caso& k : casos) {
        QStandardItemModel dados;
        NovoProdutoModel()->getPorCodigo(k.codigo, dados, QString());
        EXPECT_EQ(Coluna(dados, QStringLiteral("CPROD")), k.esperado) << k.codigo.toStdString();
        // The seven columns must be there even when no row was found.
        EXPECT_EQ(dados.columnCount(), 7);
    }

    // mais de 60 caracteres: o conjunto fica como estava
    QStandardItemModel dados;
    NovoProdutoModel()->getPorCodigo(QStringLiteral("A1"), dados, QString());
    NovoProdutoModel()->getPorCodigo(QString(61, QLatin1Char('6')), dados, QString());
    EXPECT_EQ(Coluna(dados, QStringLiteral("CPROD")), QStringList{QStringLiteral("A1")});
}

// One code may belong to two products through different fields; both must come back, so the caller
// can let the user choose.
TEST_F(ProdutoModel, GetPorCodigoComVariosResultadosEAlternativo)
{
    TDadosProduto a;
    a.CPROD = QStringLiteral("7891234567895");
    TDadosProduto b;
    b.CPROD = QStringLiteral("B2");
    b.CEAN = QStringLiteral("7891234567895");
    TDadosProduto z;
    z.CPROD = QStringLiteral("7");
    Grava(a);
    Grava(b);
    Grava(z);

    QStandardItemModel dados;
    NovoProdutoModel()->getPorCodigo(QStringLiteral("7891234567895"), dados, QString());
    EXPECT_EQ(dados.rowCount(), 2) << "CPROD de um e CEAN de outro";

    // "0007" is nobody's code, so the row comes from the alternative "7". When both codes are
    // equal, as in the next call, the product must not appear twice.
    NovoProdutoModel()->getPorCodigo(QStringLiteral("0007"), dados, QStringLiteral("7"));
    EXPECT_EQ(Coluna(dados, QStringLiteral("CPROD")), QStringList{QStringLiteral("7")});
    NovoProdutoModel()->getPorCodigo(QStringLiteral("7"), dados, QStringLiteral("7"));
    EXPECT_EQ(dados.rowCount(), 1);
}

TEST_F(ProdutoModel, DecodificaBalanca)
{
    struct Caso {
        const char* nome;
        QString codigo;
        QString prefixo;
        int digitosCodigo, digitosValor, conteudo;
        bool ok;
        QString produto;
        Currency valor;
    };
    // Take "2001230012504" with prefix "2": the next four digits are the code, 0012; the last
    // digit is outside the value; the five before it, 01250, are the value. Content 1 reads it as
    // a price, 12.50, and content 2 as a weight, 1.250. The digits 30 in between are not used.
    const Caso casos[] = {
        {"padrão, preço", "2001230012504", "2", 4, 5, 1, true, "0012", Currency::DeBruto(125000)},
        {"padrão, peso", "2001230012504", "2", 4, 5, 2, true, "0012", Currency::DeBruto(12500)},
        {"com separadores", "2-0012-30-01250-4", "2", 4, 5, 1, true, "0012", Currency::DeBruto(125000)},
        {"12 dígitos", "200123001250", "2", 4, 5, 1, false, "", Currency()},
        {"14 dígitos", "20012300125045", "2", 4, 5, 1, false, "", Currency()},
        {"prefixo não começa o código", "1001230012504", "2", 4, 5, 1, false, "", Currency()},
        {"prefixo vazio", "2001230012504", "", 4, 5, 1, false, "", Currency()},
        {"prefixo + código + valor = 13", "2001230012504", "2", 6, 6, 1, false, "", Currency()},
        {"prefixo + código + valor = 12", "2123456012504", "2", 6, 5, 1, true, "123456", Currency::DeBruto(125000)},
        {"prefixo de dois dígitos", "2712340000994", "27", 4, 5, 1, true, "1234", Currency::DeBruto(9900)},
        {"valor zero", "2001230000004", "2", 4, 5, 1, false, "", Currency()},
        {"conteúdo 0", "2001230012504", "2", 4, 5, 0, false, "", Currency()},
        {"dígitos do código 0", "2001230012504", "2", 0, 5, 1, false, "", Currency()},
        {"dígitos do valor 0", "2001230012504", "2", 4, 0, 1, false, "", Currency()},
    };
    // Prefix, code and value may take 12 digits at most, leaving the thirteenth for the end of the
    // label: 1 + 6 + 5 fits, 1 + 6 + 6 does not.
    auto m = NovoProdutoModel();
    for (const Caso& c : casos) {
        // Starts with leftovers on purpose: a refused label must return an empty code and a zero
        // value, not what the variables held before.
        QString produto = QStringLiteral("lixo");
        Currency valor = Currency(99);
        EXPECT_EQ(m->DecodificaBalanca(c.codigo, c.prefixo, c.digitosCodigo, c.digitosValor, c.conteudo, produto, valor),
                  c.ok)
            << c.nome;
        EXPECT_EQ(produto, c.produto) << c.nome;
        EXPECT_EQ(valor, c.valor) << c.nome;
    }
}

// The result is 0 when the code should not be treated as a scale label, 1 when product and
// quantity are ready, 2 when no single active product matches, and 3 when the product has no price
// to divide by.
TEST_F(ProdutoModel, GetPorCodigoBalanca)
{
    TDadosProduto quilo;
    quilo.CPROD = QStringLiteral("12");
    quilo.VENDA = Currency(25);
    quilo.BALANCA = true;
    TDadosProduto semPreco;
    semPreco.CPROD = QStringLiteral("0034");
    semPreco.VENDA = Currency();
    semPreco.BALANCA = true;
    TDadosProduto naoBalanca;
    naoBalanca.CPROD = QStringLiteral("55");
    TDadosProduto inativo;
    inativo.CPROD = QStringLiteral("66");
    inativo.BALANCA = true;
    inativo.ATIVO = false;
    // "0077" and "77" are different codes, but both answer to the label code 0077. Such a doubt
    // must give result 2 instead of picking one of them.
    TDadosProduto repetido1;
    repetido1.CPROD = QStringLiteral("0077");
    repetido1.BALANCA = true;
    TDadosProduto repetido2;
    repetido2.CPROD = QStringLiteral("77");
    repetido2.BALANCA = true;
    const int idQuilo = Grava(quilo);
    const int idSemPreco = Grava(semPreco);
    Grava(naoBalanca);
    Grava(inativo);
    Grava(repetido1);
    Grava(repetido2);

    struct Caso {
        const char* nome;
        QString codigo;
        int resultado;
        int id;
        Currency quantidade;
    };
    // These labels are read with the configuration as IniciaConfig leaves it: prefix 2, four
    // digits of code, five of value, holding a price. In the second case 0.01 / 25 = 0.0004, which
    // is 4 in raw units.
    const Caso casos[] = {
        // 0012 acha o produto "12" pelo código sem zeros; R$ 12,50 / R$ 25,00 = 0,5 kg
        {"preço", "2001200012505", 1, idQuilo, Currency::DeBruto(5000)},
        {"arredonda em 4 casas", "2001200000011", 1, idQuilo, Currency::DeBruto(4)},
        {"não é etiqueta", "7891234567895", 0, 0, Currency()},
        {"produto não é de balança", "2005500012505", 0, 0, Currency()},
        {"inativo", "2006600012505", 2, 0, Currency()},
        {"não cadastrado", "2009900012505", 2, 0, Currency()},
        {"repetido", "2007700012505", 2, 0, Currency()},
        {"sem preço", "2003400012505", 3, idSemPreco, Currency()},
    };
    for (const Caso& c : casos) {
        std::shared_ptr<IProduto> p;
        Currency qtd = Currency(99);
        EXPECT_EQ(NovoProdutoModel()->getPorCodigoBalanca(c.codigo, p, qtd), c.resultado) << c.nome;
        // The product object is never null, whatever the result; for results 0 and 2 it has ID 0.
        ASSERT_TRUE(p) << c.nome;
        EXPECT_EQ(p->GetID(), c.id) << c.nome;
        EXPECT_EQ(qtd, c.quantidade) << c.nome;
        if (c.resultado == 1 || c.resultado == 3) { EXPECT_TRUE(p->GetBALANCA()) << c.nome; }
    }

    // etiqueta de peso: a quantidade é o peso lido
    Config->SetBalancaConteudo(2);
    std::shared_ptr<IProduto> p;
    Currency qtd;
    EXPECT_EQ(NovoProdutoModel()->getPorCodigoBalanca(QStringLiteral("2001200012505"), p, qtd), 1);
    EXPECT_EQ(qtd, Currency::DeBruto(12500));
    EXPECT_EQ(p->GetCPROD(), QStringLiteral("12"));
    EXPECT_EQ(p->GetVENDA(), Currency(25));
    EXPECT_EQ(NovoProdutoModel()->getPorCodigoBalanca(QStringLiteral("2003400012505"), p, qtd), 1)
        << "peso não precisa de preço";

    // sem etiquetas de balança
    Config->SetBalancaConteudo(0);
    EXPECT_EQ(NovoProdutoModel()->getPorCodigoBalanca(QStringLiteral("2001200012505"), p, qtd), 0);
}

// --- código sugerido -------------------------------------------------------

TEST_F(ProdutoModel, GeraCPROD)
{
    // One model serves the whole test; the operation set on it decides whether the product's own
    // code counts as taken.
    auto m = NovoProdutoModel();
    m->DefinirOperacao(1);
    QString codigo;
    m->GeraCPROD(QString(), 0, codigo);
    EXPECT_EQ(codigo, QStringLiteral("1")) << "tabela vazia";

    const int id1 = Grava({QStringLiteral("1")});
    Grava({QStringLiteral("3")});
    Grava({QStringLiteral("0123")});
    // maior ID 3
    m->GeraCPROD(QStringLiteral("0500"), 0, codigo);
    EXPECT_EQ(codigo, QStringLiteral("0500")) << "livre, com zeros à esquerda";
    // The dash is dropped, giving "0123", which exists. The highest ID is 3, so the search for a
    // free number starts at 4.
    m->GeraCPROD(QStringLiteral("01-23"), 0, codigo);
    EXPECT_EQ(codigo, QStringLiteral("4")) << "tomado: próximo número livre depois do maior ID";
    // This row gets ID 4, so the search now starts at 5; that code is taken by this very row, and
    // 6 is offered.
    Grava({QStringLiteral("5")}); // ID 4
    m->GeraCPROD(QString(), 0, codigo);
    EXPECT_EQ(codigo, QStringLiteral("6")) << "pula os códigos tomados";
    m->GeraCPROD(QStringLiteral("abc"), 0, codigo);
    EXPECT_EQ(codigo, QStringLiteral("6")) << "sem dígitos conta como não digitado";

    // na alteração o próprio produto não conta
    m->DefinirOperacao(2);
    m->GeraCPROD(QStringLiteral("1"), id1, codigo);
    // Code "1" belongs to id1 itself, so it is kept; in an inclusion it would count as taken.
    EXPECT_EQ(codigo, QStringLiteral("1"));
}

// --- busca, listas e combos ------------------------------------------------

TEST_F(ProdutoModel, GetBuscaPoeCodigosIguaisPrimeiroESoAtivos)
{
    TDadosProduto a;
    a.CPROD = QStringLiteral("10");
    a.XPROD = QStringLiteral("ARROZ 10 KG");
    TDadosProduto b;
    b.CPROD = QStringLiteral("20");
    b.XPROD = QStringLiteral("ARROZ BRANCO");
    // The bar code equals the search text, which makes this product an exact match and puts it
    // ahead of the one that merely has the word in its name.
    b.CBARRA = QStringLiteral("ARROZ");
    TDadosProduto c;
    c.CPROD = QStringLiteral("30");
    c.XPROD = QStringLiteral("ARROZ INTEGRAL");
    c.ATIVO = false;
    TDadosProduto d;
    d.CPROD = QStringLiteral("40");
    d.XPROD = QStringLiteral("FEIJAO");
    Grava(a);
    Grava(b);
    Grava(c);
    Grava(d);
    const QStringList colunas{QStringLiteral("ID"), QStringLiteral("CPROD"), QStringLiteral("XPROD")};

    QStandardItemModel dados;
    NovoProdutoModel()->DefinirBusca(QStringLiteral(" arroz ")).getBusca(dados, colunas, 50);
    EXPECT_EQ(Coluna(dados, QStringLiteral("CPROD")), (QStringList{QStringLiteral("20"), QStringLiteral("10")}));

    // With no search text the active products are 10, 20 and 40. Descending order with a limit of
    // 2 leaves 40 and 20.
    NovoProdutoModel()->DefinirOrdem(2).DefinirDirecao(1).getBusca(dados, colunas, 2);
    EXPECT_EQ(Coluna(dados, QStringLiteral("CPROD")), (QStringList{QStringLiteral("40"), QStringLiteral("20")}));

    auto filtro = NovoProduto();
    // The product passed to the model works as a filter here: its group ID narrows the search.
    filtro->GetGrupo()->SetID(2);
    NovoProdutoModel()->DefinirProduto(filtro).getBusca(dados, colunas, 50);
    EXPECT_EQ(dados.rowCount(), 0) << "grupo 2 não tem produtos";
}

TEST_F(ProdutoModel, ErroDoBancoLancaComOLocalEAFrase)
{
    QStandardItemModel dados;
    try {
        // The column list becomes part of the query, so an unknown name makes the database fail.
        // That error must leave as EQuor with the place, the phrase and the cause.
        NovoProdutoModel()->getBusca(dados, {QStringLiteral("COLUNA_QUE_NAO_EXISTE")}, 10);
        FAIL() << "devia lançar";
    } catch (const EQuor& e) {
        const QStringList linhas = e.Mensagem().split(QChar(13));
        ASSERT_GE(linhas.size(), 3);
        EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("TProdutoModel - getBusca: Linha: ")));
        EXPECT_EQ(linhas[1], QStringLiteral("Erro ao buscar produtos!"));
        EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("Erro: ")));
    }
}

TEST_F(ProdutoModel, ComboDeGruposTotalEUltimaTrib)
{
    QComboBox combo;
    // This item shows that PoeNoCombo adds to the end and keeps both the items and the selection
    // already there.
    combo.addItem(QStringLiteral("já estava"), -5);
    PoeNoCombo(&combo, NovoProdutoModel()->CarregaComboBoxGrupo(true));
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("TODOS"));
    EXPECT_EQ(combo.itemData(1).toInt(), 0);
    EXPECT_EQ(combo.itemText(2), QStringLiteral("DIVERSOS"));
    EXPECT_EQ(combo.itemData(2).toInt(), 1);
    EXPECT_EQ(combo.currentIndex(), 0);

    EXPECT_EQ(NovoProdutoModel()->TotalRegistros(), 0);
    banco.Executa(QStringLiteral("INSERT INTO TRIB (ID, DESCR) VALUES (905, 'CINCO')"));
    banco.Executa(QStringLiteral("INSERT INTO TRIB (ID, DESCR) VALUES (906, 'SEIS')"));
    TDadosProduto a;
    a.CPROD = QStringLiteral("A");
    a.NCM = QStringLiteral("22021000");
    a.ID_TRIB = 905;
    // Copies a, NCM included, so b and c differ from it by code and rule, and c by being inactive
    // as well.
    TDadosProduto b = a;
    b.CPROD = QStringLiteral("B");
    b.ID_TRIB = 906;
    TDadosProduto c = a;
    c.CPROD = QStringLiteral("C");
    c.ID_TRIB = 1;
    c.ATIVO = false;
    Grava(a);
    const int idB = Grava(b);
    Grava(c);
    auto m = NovoProdutoModel();
    EXPECT_EQ(m->TotalRegistros(), 3) << "conta inativos";
    // c is the newest with this NCM, but it is inactive, so the rule comes from b. The last
    // argument, 0, excludes no product.
    EXPECT_EQ(m->UltimaTribPorNCMCest(QStringLiteral(" 22021000 "), QString(), 0), 906);
    EXPECT_EQ(m->UltimaTribPorNCMCest(QStringLiteral("22021000"), QString(), idB), 905) << "ignora o próprio ID";
    // NCM and CEST must both match; with no such product the answer is 0.
    EXPECT_EQ(m->UltimaTribPorNCMCest(QStringLiteral("22021000"), QStringLiteral("0300100"), 0), 0);
}

// --- cadastro rápido e etiqueta automática ---------------------------------

TEST_F(ProdutoModel, CadastraRapido)
{
    auto m = NovoProdutoModel();
    // Starts at -1 to show that a refusal sets the ID to 0.
    int id = -1;
    EXPECT_FALSE(m->cadastraRapido(QStringLiteral("  "), QStringLiteral("X"), {}, {}, {}, Currency(1), 0, id));
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(m->cadastraRapido(QStringLiteral("C1"), QString(), {}, {}, {}, Currency(1), 0, id));

    // Rule 0 leaves the choice to the model: it takes the rule of the newest product with the same
    // NCM and CEST, or rule 1 when there is none.
    ASSERT_TRUE(m->cadastraRapido(QStringLiteral("c1"), QStringLiteral("água mineral"), QStringLiteral("2201.10.00"),
                                  QString(), QStringLiteral("un"), Currency(3), 0, id));
    auto p = Carrega(id);
    EXPECT_EQ(p->GetCPROD(), QStringLiteral("C1"));
    EXPECT_EQ(p->GetXPROD(), QStringLiteral("ÁGUA MINERAL"));
    EXPECT_EQ(p->GetNCM(), QStringLiteral("22011000"));
    EXPECT_EQ(p->GetUCOM(), QStringLiteral("UN"));
    EXPECT_EQ(p->GetUTRIB(), QStringLiteral("UN"));
    EXPECT_EQ(p->GetQTRIB(), Currency(1));
    EXPECT_EQ(p->GetVENDA(), Currency(3));
    EXPECT_EQ(p->GetTrib()->GetID(), 1) << "sem regra e sem outro produto do NCM: regra 1";
    EXPECT_EQ(p->GetGrupo()->GetID(), 1);
    EXPECT_EQ(p->GetFornecedor()->GetID(), 1);

    // a regra do produto mais novo do mesmo NCM/CEST
    banco.Executa(QStringLiteral("INSERT INTO TRIB (ID, DESCR) VALUES (909, 'NOVE')"));
    // C1 is the only product so far, so the next inclusion with its NCM must inherit 909 from it.
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET ID_TRIB = 909"));
    ASSERT_TRUE(m->cadastraRapido(QStringLiteral("C2"), QStringLiteral("Água com gás"), QStringLiteral("22011000"),
                                  QString(), QStringLiteral("UN"), Currency(4), 0, id));
    EXPECT_EQ(Carrega(id)->GetTrib()->GetID(), 909);

    // código repetido (também de inativo)
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET ATIVO = FALSE WHERE CPROD = 'C1'"));
    // "c1" is compared as "C1" and inactive products count too, which is why the warning tells the
    // user where to look for the product.
    EXPECT_FALSE(m->cadastraRapido(QStringLiteral("c1"), QStringLiteral("Outro"), {}, {}, {}, Currency(1), 0, id));
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("O código do produto não foi informado!"),
                           QStringLiteral("A descrição do produto não foi informada!"),
                           QStringLiteral("Já existe um produto com o código \"C1\"!\r\nSe ele não aparece na busca, "
                                          "é porque está INATIVO — reative-o pelo cadastro de produtos.")}));
    EXPECT_EQ(dialogos.Dialogos().first().Titulo.left(32), QStringLiteral("TProdutoModel - cadastraRapido: "));
    // o produto guardaria 0 no lugar do preço negativo: os dois recusados
    for (const Currency venda : {Currency(-3), Currency()}) {
        // Cleared in each round, so the list holds exactly the warning of this price.
        dialogos.Limpa();
        EXPECT_FALSE(m->cadastraRapido(QStringLiteral("C9"), QStringLiteral("X"), {}, {}, {}, venda, 0, id));
        EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O preço de venda deve ser maior que zero!")});
    }
}

TEST_F(ProdutoModel, EtiquetaAutomaticaNaInclusao)
{
    Inclui(ProdutoCompleto(QStringLiteral("E1")));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ETIQUETAS")), 0) << "desligada";

    Config->SetEtiquetaAuto(true);
    const int id = Inclui(ProdutoCompleto(QStringLiteral("E2")));
    // One label is queued for each unit in stock, and ProdutoCompleto has a stock of 10.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT QTD FROM ETIQUETAS WHERE CPROD = 'E2'")), 10);

    auto p = Carrega(id);
    p->SetXPROD(QStringLiteral("alterado"));
    ASSERT_TRUE(NovoProdutoModel()->DefinirOperacao(2).DefinirProduto(p).salvar());
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ETIQUETAS")), 1) << "só na inclusão";

    std::vector<QString> fila;
    // Once a function is set, the included product is handed to it. The function refers to the
    // local fila, so it has to be removed again before the test ends.
    DefineFilaEtiquetaProduto([&](const std::shared_ptr<IProduto>& prod) { fila.push_back(prod->GetCPROD()); });
    Inclui(ProdutoCompleto(QStringLiteral("E3")));
    DefineFilaEtiquetaProduto(nullptr);
    EXPECT_EQ(fila, std::vector<QString>{QStringLiteral("E3")});
}

// --- lista em segundo plano ------------------------------------------------

class TJanelaFalsa final : public IJanelaListaProdutos {
public:
    // The model that the window claims to be showing. Setting it to null stands for the user
    // having left the list.
    const QStandardItemModel* Tela = nullptr;
    int Carregadas = 0;
    int Desligadas = 0;
    // Answers whether the result still has somewhere to go; the load calls ListaProdutosCarregada
    // or DesligaCarregando depending on it.
    bool ListaProdutosMostrando(const QStandardItemModel* destino) override { return destino == Tela; }
    void ListaProdutosCarregada() override { ++Carregadas; }
    void DesligaCarregando() override { ++Desligadas; }
};

// Runs the event loop until the condition holds or ten seconds pass. Merely sleeping would not do,
// because the window calls reach the main thread as events. The condition is tested once more at
// the end, so a timeout returns false.
bool Espera(const std::function<bool()>& pronto)
{
    QElapsedTimer t;
    t.start();
    while (!pronto() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return pronto();
}

TEST_F(ProdutoModel, ListaEmSegundoPlano)
{
    TDadosProduto a;
    a.CPROD = QStringLiteral("1");
    a.XPROD = QStringLiteral("BANANA");
    a.ESTOQUE = Currency(-1);
    TDadosProduto b;
    b.CPROD = QStringLiteral("2");
    b.XPROD = QStringLiteral("ABACATE");
    b.ESTOQUE = Currency(5);
    TDadosProduto c;
    c.CPROD = QStringLiteral("3");
    c.XPROD = QStringLiteral("AMORA");
    c.ATIVO = false;
    Grava(a);
    Grava(b);
    Grava(c);

    // Registered before the first load, because the background list reports to the registered
    // window and not to the caller.
    auto janela = std::make_shared<TJanelaFalsa>();
    DefineJanelaListaProdutos(janela);
    QStandardItemModel tela;
    janela->Tela = &tela;
    // An entry may also be an expression with an alias; it comes back as a fourth column.
    const QStringList colunas{QStringLiteral("ID"), QStringLiteral("CPROD"), QStringLiteral("XPROD"),
                              QStringLiteral("CUSTO*ESTOQUE AS VLESTOQUECUSTO")};

    auto filtro = NovoProduto(); // ativos, todos os grupos
    NovoProdutoModel()->DefinirProduto(filtro).getEmSegundoPlano(&tela, colunas);
    // Waits for the counter to reach an exact number, so each load has ended before the next
    // begins and two results never mix.
    ASSERT_TRUE(Espera([&] { return janela->Carregadas == 1; }));
    EXPECT_EQ(Coluna(tela, QStringLiteral("XPROD")), (QStringList{QStringLiteral("ABACATE"), QStringLiteral("BANANA")}));
    EXPECT_EQ(tela.columnCount(), 4);

    // Stock filter 1 keeps BANANA, with stock -1, and leaves out ABACATE, with 5.
    NovoProdutoModel()->DefinirProduto(filtro).DefinirFiltroEstoque(1).DefinirDirecao(1).getEmSegundoPlano(&tela, colunas);
    ASSERT_TRUE(Espera([&] { return janela->Carregadas == 2; }));
    EXPECT_EQ(Coluna(tela, QStringLiteral("XPROD")), QStringList{QStringLiteral("BANANA")});

    // The same filter object now asks for inactive products, and "amo" in lower case must find
    // AMORA.
    filtro->SetATIVO(false);
    NovoProdutoModel()->DefinirProduto(filtro).DefinirBusca(QStringLiteral("amo")).getEmSegundoPlano(&tela, colunas);
    ASSERT_TRUE(Espera([&] { return janela->Carregadas == 3; }));
    EXPECT_EQ(Coluna(tela, QStringLiteral("XPROD")), QStringList{QStringLiteral("AMORA")});

    // o usuário saiu da lista: nada é copiado e a camada "Carregando" sai
    janela->Tela = nullptr;
    // This load would bring two products, but the window no longer shows tela, so its rows must
    // stay as they were.
    NovoProdutoModel()->DefinirProduto(NovoProduto()).getEmSegundoPlano(&tela, colunas);
    ASSERT_TRUE(Espera([&] { return janela->Desligadas == 1; }));
    EXPECT_EQ(Coluna(tela, QStringLiteral("XPROD")), QStringList{QStringLiteral("AMORA")});
    EXPECT_EQ(janela->Carregadas, 3);

    // erro do banco: mostrado pela thread; a tela fica com as linhas de antes
    janela->Tela = &tela;
    NovoProdutoModel()->DefinirProduto(NovoProduto()).getEmSegundoPlano(&tela, {QStringLiteral("NAO_EXISTE")});
    // The window is told even after an error, so it can leave its loading state; the counter goes
    // from 3 to 4.
    ASSERT_TRUE(Espera([&] { return janela->Carregadas == 4; }));
    EXPECT_EQ(Coluna(tela, QStringLiteral("XPROD")), QStringList{QStringLiteral("AMORA")});
    ASSERT_EQ(dialogos.Erros().size(), 1);
    EXPECT_TRUE(dialogos.Erros().first().startsWith(QStringLiteral("Erro ao listar produtos!\rErro: ")));
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TProdutoGetThread - SyncErro: Linha: ")));
    // Removes the window before tela, which it points to, goes out of scope.
    DefineJanelaListaProdutos(nullptr);
}

} // namespace

}  // namespace produto_model_test
