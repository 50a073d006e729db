// Controlador fiscal: listas fixas, cClassTrib e reduções, busca e descrição
// de NCM e CEST, gravação pela tela e abertura das telas de regras.
#include "data/QuorNavegacao.h"
#include "masterdata/controller.fiscal.h"
#include "masterdata/model.trib.h"
#include "tests/masterdata/TributosTeste.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace fiscal_controller_test {

namespace {

// Reads one column as text in row order, so comparisons against it check the sorting as well as
// the content.
QStringList Coluna(const QStandardItemModel& dados, int coluna)
{
    QStringList r;
    for (int i = 0; i < dados.rowCount(); ++i) r << dados.index(i, coluna).data().toString();
    return r;
}

// Stands in for the application's navigation and records what the controller asks for without
// opening a screen. ID and mode start at -1, so a value that was never passed on can be noticed.
class TNavegacaoFalsa final : public INavegacao {
public:
    void DefineIDTela(int id) override { ID = id; }
    void DefineModoTela(int modo) override { Modo = modo; }
    void AbreTela(TTelaId tela) override { Telas << tela; }
    int ID = -1;
    int Modo = -1;
    QList<TTelaId> Telas;
};

} // namespace

class FiscalController : public TesteTributos {
protected:
    void SetUp() override
    {
        // The base fixture is prepared first and the reference data after it. The exact codes and
        // counts expected in these tests depend on that small data set.
        TesteTributos::SetUp();
        ReferenciasPequenas();
    }
};

// Checks size, one sample item and the initial choice of each fixed list. A sample matches only if
// both its text and its number agree, so a changed code or label is caught.
TEST_F(FiscalController, ListasFixasComOsPadroes)
{
    auto c = NovoFiscalController();
    struct Caso {
        const char* nome;
        TListaCombo lista;
        int itens;
        int padrao; // -99: o primeiro item
        TItemLista exemplo;
    };
    const Caso casos[] = {
        {"origem", c->CarregaComboBoxOrigem(), 9, -99, {QStringLiteral("3 - Nacional > 40% e <= 70%"), 3}},
        {"ICMS/CSOSN", c->CarregaComboBoxCSTICMS(), 25, 102, {QStringLiteral("61 - Monofásica sobre combustíveis cobrada anteriormente"), 61}},
        {"IPI", c->CarregaComboBoxCSTIPI(), 14, 99, {QStringLiteral("00 - Entrada com recuperação de crédito"), 0}},
        {"PIS/COFINS", c->CarregaComboBoxCSTPISCOFINS(), 33, 49, {QStringLiteral("98 - Outras Operações de Entrada"), 98}},
        {"IBS/CBS", c->CarregaComboBoxCSTIBSCBS(), 19, -1, {QStringLiteral("200 - Alíquota Reduzida (100%, 80%, 70%, 60%, 50%, 40% ou 30%)"), 200}},
        {"IS", c->CarregaComboBoxCSTIS(), 9, -1, {QStringLiteral("08 - Concursos de prognósticos/Fantasy"), 8}},
    };
    for (const Caso& k : casos) {
        EXPECT_EQ(k.lista.Itens.size(), k.itens) << k.nome;
        EXPECT_TRUE(k.lista.Itens.contains(k.exemplo)) << k.nome;
        // The marker is -99 because -1 is a real initial ID, used by the IBS/CBS and IS lists.
        if (k.padrao == -99) {
            EXPECT_EQ(k.lista.Inicio, TListaCombo::TInicio::Primeiro) << k.nome;
        } else {
            EXPECT_EQ(k.lista.Inicio, TListaCombo::TInicio::ID) << k.nome;
            EXPECT_EQ(k.lista.ID, k.padrao) << k.nome;
        }
    }
    // Um CST do ICMS que não está na lista (1) não tem item: nada fica escolhido.
    bool tem1 = false;
    // Scans the numbers instead of the texts, since the number is what a saved tax code would be
    // matched against.
    for (const TItemLista& i : c->CarregaComboBoxCSTICMS().Itens) tem1 |= i.Objeto == 1;
    EXPECT_FALSE(tem1);
}

// The list depends on both the CST and the document model, and opens with a blank item of ID -1.
// Reductions are then looked up by code alone.
TEST_F(FiscalController, CClassTribPorCSTEModeloComReducoes)
{
    auto c = NovoFiscalController();
    // The leftover entry must disappear: the call replaces the caller's list even when it has
    // nothing to put in it.
    QStringList descricoes{QStringLiteral("sobra")};
    TListaCombo nenhum = c->CarregaComboBoxCClassTrib(-1, 55, &descricoes);
    EXPECT_EQ(nenhum.Itens, (TListaItens{{QString(), -1}}));
    EXPECT_TRUE(descricoes.isEmpty());

    TListaCombo l200 = c->CarregaComboBoxCClassTrib(200, 55, &descricoes);
    // The item number is the code read as an integer, while the descriptions come as "code=text".
    // A code valid only for model 55 is marked in its description.
    EXPECT_EQ(l200.Itens, (TListaItens{{QString(), -1}, {QStringLiteral("200003"), 200003}, {QStringLiteral("200025"), 200025}}));
    EXPECT_EQ(descricoes, (QStringList{QStringLiteral("200003=Cesta básica"),
                                       QStringLiteral("200025=[só NF-e 55] Serviços de saúde")}));
    // CT-e: só os códigos marcados para ele; CST 0 escrito com três dígitos.
    EXPECT_EQ(c->CarregaComboBoxCClassTrib(200, 57, nullptr).Itens.size(), 1);
    // For model 57, CST 200 leaves only the blank item, while CST 0 yields the blank plus one
    // code. The number 0 has to be turned into "000" to match. Passing null for the descriptions
    // is accepted.
    EXPECT_EQ(c->CarregaComboBoxCClassTrib(0, 57, nullptr).Itens.size(), 2);

    struct Caso {
        QString cod;
        Currency ibs, cbs;
    };
    // IBS and CBS may differ for the same code, as 60 and 100 do here. Spaces around the code are
    // ignored, and an unknown or empty code gives zero for both.
    for (const Caso& k : {Caso{QStringLiteral("200025"), Currency(60), Currency(100)},
                          Caso{QStringLiteral(" 200003 "), Currency(100), Currency(100)},
                          Caso{QStringLiteral("999999"), Currency(), Currency()},
                          Caso{QString(), Currency(), Currency()}}) {
        // Starting at 7 reveals an output that was left untouched instead of being set to zero.
        Currency ibs(7), cbs(7);
        c->ReducoesCClassTrib(k.cod, ibs, cbs);
        EXPECT_EQ(ibs, k.ibs) << k.cod.toStdString();
        EXPECT_EQ(cbs, k.cbs) << k.cod.toStdString();
    }
}

// A term may match by code prefix, by description, or by both. Dots are dropped before the prefix
// is compared, and trailing wildcards change nothing: "2202*" and "2202%%" return the same rows.
// The expected lists are in ascending code order.
TEST_F(FiscalController, BuscaDeNCM)
{
    struct Caso {
        const char* busca;
        QStringList codigos;
    };
    const Caso casos[] = {
        {"", {"21069010", "22021000", "22029900", "84713012"}},            // vazio: a tabela toda
        {"2202*", {"22021000", "22029900", "84713012"}},                    // prefixo e descrição
        {"2202%%", {"22021000", "22029900", "84713012"}},
        {"bebidas", {"21069010", "22029900"}},                              // só descrição
        // Texto inteiro na descrição (nenhuma) ou o prefixo dos dígitos.
        {"bebidas 22", {"22021000", "22029900"}},
        {"2106.90.10", {"21069010"}},                                        // dígitos como prefixo
        {"220210001", {}},                                                   // 9 dígitos: só descrição
        {"  águas  ", {"22021000"}},
    };
    for (const Caso& k : casos) {
        QStandardItemModel dados;
        NovoFiscalController()->DefinirBusca(QString::fromUtf8(k.busca)).getNCM(dados);
        EXPECT_EQ(Coluna(dados, 0), k.codigos) << k.busca;
        // The nine-digit case finds nothing, so the column count is checked only when there are
        // rows.
        if (dados.rowCount() > 0) {
            EXPECT_EQ(dados.columnCount(), 2);
        }
    }
}

// The digits typed decide which comparisons take part, since a CEST code has 7 digits and an NCM
// has 8. One term can therefore reach a row through its own code, through its list of NCMs or
// through its description.
TEST_F(FiscalController, BuscaDeCEST)
{
    struct Caso {
        const char* busca;
        QStringList codigos;
    };
    const Caso casos[] = {
        {"", {"0300700", "0301100", "1700100", "2800100"}},
        {"bebidas", {"0301100"}},
        // NCM de 8 dígitos: CESTs cuja lista tem os 4 a 8 primeiros dígitos
        // como palavra inteira (não "220299" dentro de outro número).
        {"22029900", {"0300700", "0301100"}},
        {"22021000", {"0300700"}},
        // 4 dígitos: código que contém, NCM "2202" como palavra, descrição.
        {"2202", {"0300700", "2800100"}},
        // 7 dígitos: código e NCM de 4 a 7 dígitos.
        {"1700100", {"1700100"}},
        // Texto com pontos: sem busca por NCM; código pelos dígitos.
        {"03.007", {"0300700"}},
    };
    for (const Caso& k : casos) {
        QStandardItemModel dados;
        NovoFiscalController()->DefinirBusca(QString::fromUtf8(k.busca)).getCEST(dados);
        EXPECT_EQ(Coluna(dados, 0), k.codigos) << k.busca;
    }
    // Looks at the query itself, because the rows alone would not show whether a useless
    // comparison by code was still included.
    const TConsultaFiscal s = MontaBuscaCEST(QStringLiteral("22029900"));
    EXPECT_FALSE(s.SQL.contains(QStringLiteral(":COD"))) << "8 dígitos não cabem num código de CEST";
    EXPECT_EQ(s.Parametros.size(), 6);
    // The value has a space on each side so that it matches only a whole word in the NCM list,
    // never part of a longer number.
    EXPECT_EQ(s.Parametros.last(), (QPair<QString, QString>{QStringLiteral("NCM8"), QStringLiteral(" 22029900 ")}));
}

// Both lookups remove the punctuation and need a complete code: 8 digits for an NCM, 7 for a CEST.
// Anything else gives an empty description and no error.
TEST_F(FiscalController, DescricaoDeNCMeCEST)
{
    struct Caso {
        bool ncm;
        const char* busca;
        const char* descricao;
    };
    const Caso casos[] = {
        {true, "2202.10.00", "Águas minerais com adição de açúcar"},
        {true, "", ""},
        {true, "99999999", ""},
        {true, "220210000", ""}, // 9 dígitos: nem consulta
        {false, "03.007.00", "Refrigerantes em garrafa"},
        {false, "03007000", ""},
        {false, "abc", ""},
    };
    for (const Caso& k : casos) {
        // Must be overwritten even when nothing is found; otherwise a screen would go on showing
        // the description of the previous code.
        QString d = QStringLiteral("sobra");
        auto c = NovoFiscalController();
        c->DefinirBusca(QString::fromLatin1(k.busca));
        if (k.ncm)
            c->findNCM(d);
        else
            c->findCEST(d);
        EXPECT_EQ(d, QString::fromUtf8(k.descricao)) << k.busca;
    }
}

TEST_F(FiscalController, BuscaComErroDoBancoLevantaComAFrase)
{
    // Dropping the table is a simple way to make the query itself fail.
    banco.Executa(QStringLiteral("DROP TABLE NCM"));
    QStandardItemModel dados;
    try {
        NovoFiscalController()->DefinirBusca(QStringLiteral("22")).getNCM(dados);
        // Reached only if getNCM returns normally. FAIL records the failure and returns, without
        // throwing, so the catch below cannot hide it.
        FAIL() << "devia levantar";
    } catch (const std::exception& e) {
        const QString texto = TextoErro(e);
        // The text goes on with a line number that changes with the source, so only the fixed
        // parts before and after it are compared.
        EXPECT_TRUE(texto.startsWith(QStringLiteral("TFiscalController - getNCM: Linha: "))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("\rErro ao carregar NCMs!\rErro: "))) << texto.toStdString();
    }
}

// A successful save opens the list of rules positioned on the saved record; a refused one opens
// nothing. Opening the registration screen passes the ID and mode through the navigation object.
TEST_F(FiscalController, SalvaTributacaoAbreAListaNaRegraGravada)
{
    TNavegacaoFalsa nav;
    DefineNavegacao(&nav);
    auto t = NovoTrib();
    t->SetID(0);
    t->SetDESCR(QStringLiteral("NOVA PELA TELA"));
    t->SetCFOP(QStringLiteral("5102"));
    auto c = NovoFiscalController();
    EXPECT_TRUE(c->DefinirModo(1).DefinirTrib(t).SalvaTributacao());
    // The rule went in with ID 0, so a positive value shows that the controller took over the ID
    // generated by the save.
    EXPECT_GT(c->GetID(), 0);
    EXPECT_EQ(nav.Telas, QList<TTelaId>{TTelaId::RegrasFiscais});
    EXPECT_EQ(nav.ID, c->GetID());

    // Recusada: nada se abre.
    nav.Telas.clear();
    // An empty description is enough for the save to be refused. Telas was cleared before, so any
    // screen recorded from here on belongs to this attempt.
    t->SetDESCR(QString());
    EXPECT_FALSE(NovoFiscalController()->DefinirModo(1).DefinirTrib(t).SalvaTributacao());
    EXPECT_TRUE(nav.Telas.isEmpty());

    // Cadastro: ID e modo de passagem.
    NovoFiscalController()->DefinirModo(2).DefinirID(7).AbreCadastroTributacao();
    EXPECT_EQ(nav.Telas, QList<TTelaId>{TTelaId::RegraFiscalCadastro});
    EXPECT_EQ(nav.ID, 7);
    EXPECT_EQ(nav.Modo, 2);
    // nav is a local object registered by address, so it has to be unregistered before it goes out
    // of scope.
    DefineNavegacao(nullptr);
    dialogos.Limpa();
}

}  // namespace fiscal_controller_test
