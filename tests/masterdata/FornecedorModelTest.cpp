// Fornecedores: objeto de dados e modelo sobre o banco real.
#include "widgets/libCombos.h"
#include "masterdata/dbo.fornecedor.h"
#include "masterdata/model.fornecedor.h"
#include "tests/masterdata/ClienteFornecedorTeste.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace fornecedor_model_test {

namespace {

// Exercises the supplier object and its model against a database, from how setters clean their
// input to insert, update, deactivate, restore, search and combo loading. The helpers build an
// IFornecedor in memory, save it through a new model and read a search back as a list of RAZAO
// values. The code given to DefinirOperacao picks what salvar does: 1 inserts, 2 updates, 3
// deactivates and 4 restores. The tests count on a supplier named PADRAO, with ID 1, being there
// before they insert anything. Warnings shown by the model collect in dialogos, so their order and
// number are part of what is checked.
class FornecedorModel : public TesteCadastroPessoas {
protected:
    // Builds the object without saving it, so it has no ID yet; the test for missing IDs relies on
    // that.
    std::shared_ptr<IFornecedor> Fornecedor(const QString& razao, const QString& cnpj = {}, const QString& cpf = {})
    {
        auto f = NovoFornecedor();
        f->SetRAZAO(razao);
        f->SetCNPJ(cnpj);
        f->SetCPF(cpf);
        return f;
    }
    // salvar hands the new ID back through its reference argument. The EXPECT does not stop the
    // test, so a caller that needs a real ID has to check it.
    int Insere(std::shared_ptr<IFornecedor> f)
    {
        int id = 0;
        EXPECT_TRUE(NovoFornecedorModel()->DefinirFornecedor(f).DefinirOperacao(1).salvar(id));
        return id;
    }
    // Column 0 is RAZAO because it is the one field asked for. With ativos left at true, a
    // deactivated supplier is not found.
    QStringList Busca(const QString& texto, bool ativos = true)
    {
        QStandardItemModel dados;
        NovoFornecedorModel()->DefinirAtivos(ativos).DefinirBusca(texto).get(dados, {"RAZAO"});
        QStringList r;
        for (int i = 0; i < dados.rowCount(); ++i) r << dados.index(i, 0).data().toString();
        return r;
    }
};

TEST_F(FornecedorModel, SettersEPadroes)
{
    auto f = NovoFornecedor();
    // Sixteen digits go in and the first fourteen stay.
    f->SetIE(QString("1234567890123456"));
    EXPECT_EQ(f->GetIE(), "12345678901234"); // fornecedor guarda 14 dígitos
    f->SetEMAIL(" Compras@Fornecedor.COM.BR ");
    EXPECT_EQ(f->GetEMAIL(), "compras@fornecedor.com.br");
    // DOCUMENTO gives the CPF while there is no CNPJ; once a CNPJ is set below, it wins although
    // the CPF is still filled.
    f->SetCPF("111.444.777-35");
    EXPECT_EQ(f->GetCPF(), CPFValido2);
    EXPECT_EQ(f->GetDOCUMENTO(), CPFValido2);
    f->SetCNPJ("11.222.333/0001-81");
    EXPECT_EQ(f->GetDOCUMENTO(), CNPJValido);
    f->SetFANTASIA("loja");
    EXPECT_EQ(f->GetNOME(), "LOJA");
    EXPECT_TRUE(NovoFornecedor()->GetATIVO());
}

TEST_F(FornecedorModel, InsereAlteraEAcha)
{
    auto f = Fornecedor("distribuidora", CNPJValido);
    f->SetIE("1234567890");
    f->SetINDIEDEST(1);
    f->SetCOD_MUNIC(4205407);
    f->SetMUNICIPIO("florianópolis");
    f->SetUF("sc");
    f->SetCEP(88010000);
    f->SetTEL1("48 3222-1111");
    f->SetOBS("a|b");
    const int id = Insere(f);
    // ID 1 belongs to PADRAO, so a real insert has to give a higher one.
    ASSERT_GT(id, 1);

    auto lido = NovoFornecedorModel()->DefinirID(id).find();
    EXPECT_EQ(lido->GetID(), id);
    EXPECT_EQ(lido->GetRAZAO(), "DISTRIBUIDORA");
    EXPECT_EQ(lido->GetCNPJ(), CNPJValido);
    EXPECT_EQ(lido->GetIE(), "1234567890");
    EXPECT_EQ(lido->GetCOD_MUNIC(), 4205407);
    EXPECT_EQ(lido->GetMUNICIPIO(), "FLORIANÓPOLIS");
    EXPECT_EQ(lido->GetUF(), "SC");
    EXPECT_EQ(lido->GetCEP(), 88010000);
    EXPECT_EQ(lido->GetTEL1(), "4832221111");
    EXPECT_EQ(lido->GetOBS(), "a|b");
    EXPECT_EQ(lido->GetVERSAO(), 1);
    EXPECT_TRUE(lido->GetATIVO());
    // The CPF was never given a value, and the column must hold NULL, not an empty string.
    EXPECT_TRUE(Nulo(QStringLiteral("SELECT CPF FROM FORNECEDORES WHERE ID = %1").arg(id)));

    // Dois carregados: o segundo a salvar perde.
    auto outro = NovoFornecedorModel()->DefinirID(id).find();
    // lido and outro were read in the same state. Saving lido makes outro stale, so its update
    // returns false with MsgAlterado and PRIMEIRO stays in the database.
    lido->SetRAZAO("primeiro");
    EXPECT_TRUE(NovoFornecedorModel()->DefinirFornecedor(lido).DefinirOperacao(2).salvar());
    outro->SetRAZAO("segundo");
    EXPECT_FALSE(NovoFornecedorModel()->DefinirFornecedor(outro).DefinirOperacao(2).salvar());
    EXPECT_EQ(dialogos.Avisos(), QStringList{MsgAlterado});
    EXPECT_EQ(NovoFornecedorModel()->DefinirID(id).find()->GetRAZAO(), "PRIMEIRO");

    // find sem ID: vazio e ativo; de um inativo: vazio e inativo.
    auto vazio = NovoFornecedorModel()->find();
    EXPECT_EQ(vazio->GetID(), 0);
    EXPECT_TRUE(vazio->GetATIVO());
    // Deactivating needs just the ID: this object has no RAZAO, which an insert would refuse. The
    // same object restores the supplier further down.
    auto f5 = NovoFornecedor();
    f5->SetID(id);
    EXPECT_TRUE(NovoFornecedorModel()->DefinirFornecedor(f5).DefinirOperacao(3).salvar());
    auto inativo = NovoFornecedorModel()->DefinirID(id).find();
    EXPECT_EQ(inativo->GetID(), 0);
    EXPECT_FALSE(inativo->GetATIVO());
    EXPECT_EQ(inativo->GetRAZAO(), "");
    // With DefinirAtivos(false), find loads the deactivated supplier that the default lookup
    // returned as empty.
    EXPECT_EQ(NovoFornecedorModel()->DefinirID(id).DefinirAtivos(false).find()->GetID(), id);
    EXPECT_EQ(Busca("primeiro", false), QStringList{"PRIMEIRO"});
    EXPECT_TRUE(Busca("primeiro").isEmpty());
    EXPECT_TRUE(NovoFornecedorModel()->DefinirFornecedor(f5).DefinirOperacao(4).salvar());
    EXPECT_EQ(Busca("primeiro"), QStringList{"PRIMEIRO"});
    // PADRAO plus the supplier inserted here.
    EXPECT_EQ(NovoFornecedorModel()->TotalRegistros(), 2);
}

TEST_F(FornecedorModel, ConferenciasAntesDeSalvar)
{
    struct Caso {
        std::shared_ptr<IFornecedor> f;
        int operacao;
        QString mensagem;
    };
    auto semRazao = NovoFornecedor();
    // Has a RAZAO, so the missing ID is what stops operations 2 and 3.
    auto semId = Fornecedor("x");
    const QList<Caso> casos{
        {nullptr, 3, "O fornecedor não foi informado para salvar!"},
        {semRazao, 1, "O campo Razão é obrigatório!"},
        {semId, 2, "O ID do fornecedor não foi informado!"},
        {semId, 3, "O ID do fornecedor não foi informado!"},
    };
    for (const Caso& k : casos) {
        // Clears the warnings of the previous case, since the comparison below expects exactly
        // one.
        dialogos.Limpa();
        // O ID do modelo não vale: o do objeto manda.
        EXPECT_FALSE(NovoFornecedorModel()->DefinirID(1).DefinirFornecedor(k.f).DefinirOperacao(k.operacao).salvar());
        EXPECT_EQ(dialogos.Avisos(), QStringList{k.mensagem}) << k.operacao;
        // The title goes on with a line number, so just its fixed beginning is compared.
        EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith("TFornecedorModel - salvar: Linha: "));
    }
    // The model was given ID 1 in each round. Had operation 3 used it, PADRAO would be inactive
    // and missing from this search.
    EXPECT_EQ(Busca("PADRAO"), QStringList{"PADRAO"});
}

TEST_F(FornecedorModel, RepetidosEBusca)
{
    // Two suppliers without any document must coexist; the unique key must not treat them as
    // repeated.
    Insere(Fornecedor("sem doc a"));
    Insere(Fornecedor("sem doc b"));
    Insere(Fornecedor("com cnpj", CNPJValido));
    auto pessoa = Fornecedor("pessoa", "", CPFValido);
    pessoa->SetTEL1("4199998888");
    Insere(pessoa);

    auto repetido = Fornecedor("repetido", CNPJValido);
    EXPECT_TRUE(NovoFornecedorModel()->DefinirFornecedor(repetido).DefinirOperacao(1).ExisteDoc());
    EXPECT_TRUE(NovoFornecedorModel()->DefinirOperacao(1).ExisteValor("CNPJ", CNPJValido));
    // A repeated document gets past the checks in salvar and is refused by the unique key, as an
    // EQuor exception and not as a false return. Callers that want a plain answer ask ExisteDoc
    // first.
    try {
        NovoFornecedorModel()->DefinirFornecedor(repetido).DefinirOperacao(1).salvar();
        FAIL() << "a chave única deveria recusar";
    } catch (const EQuor& e) {
        // The message parts are separated by character 13 and the second one carries MsgUnico.
        // value(1) gives an empty string if there is no second part, so the comparison fails
        // without an out-of-range access.
        EXPECT_EQ(e.Mensagem().split(QChar(13)).value(1), MsgUnico);
    }

    EXPECT_EQ(Busca("982247"), QStringList{"PESSOA"});   // CPF
    EXPECT_TRUE(Busca("99998888").isEmpty());            // telefone não é buscado
    // The search matches digits in the middle of the stored number: 11222333000181 contains
    // 222333.
    EXPECT_EQ(Busca("222333"), QStringList{"COM CNPJ"}); // CNPJ
    EXPECT_EQ(Busca("sem doc").size(), 2);
}

TEST_F(FornecedorModel, ComboComOPadraoSelecionado)
{
    QComboBox combo;
    PoeNoCombo(&combo, NovoFornecedorModel()->CarregaComboBoxFornecedores());
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentText(), "PADRAO");
    EXPECT_EQ(combo.currentData().toInt(), 1);

    // ATACADO sorts before PADRAO and pushes it from index 0 to 1. The selection must follow the
    // supplier and not the position, and the count of 3 shows that reloading replaces the old
    // items.
    Insere(Fornecedor("atacado"));
    Insere(Fornecedor("zeta"));
    PoeNoCombo(&combo, NovoFornecedorModel()->CarregaComboBoxFornecedores());
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "ATACADO");
    EXPECT_EQ(combo.currentText(), "PADRAO");
}

} // namespace

}  // namespace fornecedor_model_test
