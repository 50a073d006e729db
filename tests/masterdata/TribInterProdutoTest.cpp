// Regras interestaduais (um conjunto por regra, troca do conjunto, cenários)
// e troca da regra fiscal de produtos em massa.
#include "masterdata/model.produto_trib.h"
#include "masterdata/model.trib_inter.h"
#include "tests/masterdata/TributosTeste.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace trib_inter_produto_test {

namespace {

// Joins with a lone carriage return, without line feed, as the expected dialog text has it. An
// empty item gives a blank line: {"x", "", "y"} becomes x, CR, CR, y.
QString Linhas(const QStringList& l)
{
    return l.join(QChar(13));
}

} // namespace

// Fixture for the interstate sets. Each test starts with five fresh rules and an empty TRIB_INTER,
// and builds its sets through salvar, whose arguments are the internal rule, the one for final
// consumers and the one for resale, in that order.
class TribInter : public TesteTributos {
protected:
    int Regra(const QString& descr)
    {
        // The description goes straight into the SQL text, so it must not contain a single quote.
        return int(banco.Inteiro(QStringLiteral("SELECT ID FROM TRIB WHERE DESCR = '") + descr + QLatin1Char('\'')));
    }
    int NovaRegra(const QString& descr)
    {
        // The ID is read back by description, so each description used here has to be unique in
        // TRIB.
        banco.Executa(QStringLiteral("INSERT INTO TRIB (DESCR, CFOP, ICMS_CST) VALUES ('") + descr +
                      QStringLiteral("', '5102', 102)"));
        return Regra(descr);
    }
    void SetUp() override
    {
        TesteTributos::SetUp();
        // The base SetUp comes first because it prepares the database. Emptying the table
        // afterwards lets the tests compare exact row counts.
        banco.Executa(QStringLiteral("DELETE FROM TRIB_INTER"));
        a = NovaRegra(QStringLiteral("A INTERNA"));
        b = NovaRegra(QStringLiteral("B FINAL"));
        c = NovaRegra(QStringLiteral("C REVENDA"));
        d = NovaRegra(QStringLiteral("D INTERNA"));
        e = NovaRegra(QStringLiteral("E OUTRA"));
    }
    // IDs of the rules created in SetUp. The descriptions give the usual role of each, but the
    // tests also place them in other columns on purpose to provoke conflicts.
    int a = 0, b = 0, c = 0, d = 0, e = 0;
};

TEST_F(TribInter, UmConjuntoPorRegraETrocaDoProprioConjunto)
{
    auto m = NovoTribInterModel();
    ASSERT_TRUE(m->salvar(a, b, c));
    // A regra final de outro conjunto já é a revenda deste: recusado, com o nome.
    EXPECT_FALSE(m->salvar(d, c, e));
    // The warning names the internal rule of the set that already holds the repeated one: c
    // belongs to the set of A INTERNA.
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{Linhas({QStringLiteral("Uma das três tributações escolhidas já participa da regra de:"),
                                  QString(), QStringLiteral("A INTERNA"), QString(),
                                  QStringLiteral("Cada tributação só pode aparecer em UMA regra — senão o caminho de volta"),
                                  QStringLiteral("(de fora do estado para dentro) não saberia a qual regra pertence.")})});
    // A interna de outro conjunto também conta.
    dialogos.Limpa();
    // Here a is the internal rule of the saved set and is offered as the final consumer rule of
    // another. The conflict check crosses columns, not just equal positions.
    EXPECT_FALSE(m->salvar(d, a, e));
    EXPECT_EQ(dialogos.Avisos().size(), 1);
    // O mesmo conjunto com outras regras interestaduais troca (sem conflito
    // consigo mesmo); uma regra pode ocupar as duas colunas interestaduais.
    dialogos.Limpa();
    EXPECT_TRUE(m->salvar(a, e, e));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    // The count stays at 1: saving again with the same internal rule replaces its row instead of
    // adding a second one.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM TRIB_INTER")), 1);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ID_TRIB_REVENDA FROM TRIB_INTER")), e);
    // Agora b e c estão livres.
    EXPECT_TRUE(m->salvar(d, b, c));

    QStandardItemModel dados;
    m->get(dados);
    // The two sets are now (a, e, e) and (d, b, c). Column 3 shows the internal rule and column 4
    // the final consumer one, so row 1 belongs to D INTERNA and shows B FINAL.
    ASSERT_EQ(dados.rowCount(), 2);
    EXPECT_EQ(dados.index(0, 3).data().toString(), QStringLiteral("A INTERNA"));
    EXPECT_EQ(dados.index(1, 4).data().toString(), QStringLiteral("B FINAL"));

    // The set is removed by the ID of its internal rule. An ID of 0 is refused and leaves the
    // remaining set in place.
    EXPECT_TRUE(m->remove(d));
    EXPECT_FALSE(m->remove(0));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM TRIB_INTER")), 1);
}

TEST_F(TribInter, RegrasQueFaltamAvisam)
{
    auto m = NovoTribInterModel();
    // Zero and negative IDs both count as "not selected". The internal rule has a message of its
    // own, while the two interstate rules share one.
    EXPECT_FALSE(m->salvar(0, b, c));
    EXPECT_FALSE(m->salvar(a, 0, c));
    EXPECT_FALSE(m->salvar(a, b, -1));
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("Selecione a tributação interna da regra!"),
                           QStringLiteral("Selecione as duas tributações interestaduais da regra (consumidor final e revenda)!"),
                           QStringLiteral("Selecione as duas tributações interestaduais da regra (consumidor final e revenda)!")}));
    // Regra que não existe: o banco recusa pela chave estrangeira.
    EXPECT_THROW(m->salvar(a, b, 999999), std::exception);
    // Neither the refused calls nor the one that threw may leave a row behind.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM TRIB_INTER")), 0);
}

// resolve looks for the set in which the given rule holds any of the three places and returns the
// member for the scenario: 1 internal, 2 final consumer, 3 resale. With (a, b, c), asking for b in
// scenario 3 gives c. This way back needs each rule to belong to a single set.
TEST_F(TribInter, ResolvePorCenario)
{
    auto m = NovoTribInterModel();
    ASSERT_TRUE(m->salvar(a, b, c));
    struct Caso {
        int id, cenario, esperado;
    };
    // In each remaining case the ID comes back unchanged, even when it is zero or negative, so a
    // caller gets its own rule back when there is nothing to swap.
    const Caso casos[] = {
        {b, 1, a}, {b, 3, c}, {b, 2, b}, {a, 2, b}, {c, 1, a}, {a, 3, c},
        {e, 2, e},  // sem conjunto: a própria regra
        {b, 0, b},  // cenário 0: nem consulta
        {b, 7, b},  // cenário desconhecido
        {0, 2, 0}, {-3, 1, -3},
    };
    for (const Caso& k : casos) EXPECT_EQ(m->resolve(k.id, k.cenario), k.esperado) << k.id << " " << k.cenario;
}

class ProdutoTrib : public TesteTributos {
protected:
    // Inserts directly by SQL so that the test controls whether NCM and CEST are NULL or empty
    // text. A null QString becomes NULL, while QStringLiteral("") becomes ''.
    void Produto(const QString& cprod, const QString& ncm, const QString& cest, int trib, bool ativo = true)
    {
        const auto texto = [](const QString& t) { return t.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + t + QLatin1Char('\''); };
        // The first arg fills %1. The second fills %2 to %5 in a single pass, so a percent sign
        // inside a value isn't taken for a placeholder, and %2 is used twice.
        banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, CEST, ATIVO) "
                                     "VALUES (1, 1, %1, '%2', 'PRODUTO %2', %3, %4, %5)")
                          .arg(trib)
                          .arg(cprod, texto(ncm), texto(cest), ativo ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    }
    QStringList Codigos(const QStandardItemModel& d)
    {
        QStringList r;
        for (int i = 0; i < d.rowCount(); ++i) r << d.index(i, 1).data().toString();
        return r;
    }
};

TEST_F(ProdutoTrib, ListasPorNCMCestEPorRegra)
{
    // P1 and P2 differ only in CEST, P3 has NULL codes and P4 empty ones, and P5 repeats P1 but is
    // inactive.
    Produto(QStringLiteral("P1"), QStringLiteral("22021000"), QString(), 1);
    Produto(QStringLiteral("P2"), QStringLiteral("22021000"), QStringLiteral("0300700"), 1);
    Produto(QStringLiteral("P3"), QString(), QString(), 2);
    Produto(QStringLiteral("P4"), QStringLiteral(""), QStringLiteral(""), 2);
    Produto(QStringLiteral("P5"), QStringLiteral("22021000"), QString(), 1, false);
    auto m = NovoProdutoTribModel();
    QStandardItemModel d;
    struct Caso {
        const char* ncm;
        const char* cest;
        QStringList codigos;
    };
    // An empty CEST is not a wildcard: NCM 22021000 without CEST brings P1 and not P2. Empty codes
    // must match NULL and '' alike, hence P3 and P4 together. The same model is reused, so each
    // query has to replace the rows of the previous one.
    for (const Caso& k : {Caso{"22021000", "", {"P1"}}, Caso{"22021000", "0300700", {"P2"}}, Caso{"", "", {"P3", "P4"}}}) {
        m->getPorNCMCest(d, QString::fromLatin1(k.ncm), QString::fromLatin1(k.cest));
        EXPECT_EQ(Codigos(d), k.codigos) << k.ncm << "/" << k.cest;
    }
    EXPECT_EQ(d.headerData(5, Qt::Horizontal).toString(), QStringLiteral("TRIBUTACAO"));
    m->getPorTrib(d, 1);
    EXPECT_EQ(Codigos(d), (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
    EXPECT_EQ(d.index(0, 5).data().toString(), QStringLiteral("REVENDA TRIBUTADO"));
}

TEST_F(ProdutoTrib, AtribuiEmLotesNumaTransacao)
{
    // Mais IDs do que cabem numa lista IN do Firebird (1500): só em lotes.
    banco.Executa(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1600) DO BEGIN "
                                 "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, ATIVO, VERSAO) "
                                 "VALUES (1, 1, 1, 'L' || :I, 'LOTE', TRUE, 1); I = I + 1; END END"));
    // 0 and -5 are no product IDs: the list has 1602 entries, yet the expected result is 1600.
    QList<int> ids{0, -5};
    {
        TQuorDB db;
        db.OpenSQL(QStringLiteral("SELECT ID FROM PRODUTOS WHERE XPROD = 'LOTE' ORDER BY ID"));
        for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) ids << db.Query.Fields(0).AsInteger();
    }
    EXPECT_EQ(NovoProdutoTribModel()->AtribuiTrib(ids, 2), 1600);
    // VERSAO goes from 1 to exactly 2, so each product is updated once even though the list is
    // split.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE XPROD = 'LOTE' AND ID_TRIB = 2 "
                                           "AND VERSAO = 2 AND DATA_ALTERACAO = CURRENT_DATE")),
              1600);
    // An empty list or a rule of 0 changes nothing and returns 0.
    EXPECT_EQ(NovoProdutoTribModel()->AtribuiTrib({}, 2), 0);
    EXPECT_EQ(NovoProdutoTribModel()->AtribuiTrib(ids, 0), 0);

    // Um produto preso por outra estação: nada muda, aviso de conflito.
    {
        // This second connection updates one product and leaves the transaction open, so the row
        // stays locked during AtribuiTrib. The rollback comes only after the call; done earlier,
        // there would be no conflict. The locked ID is the last of the list, so other products
        // come before it.
        TQuorDB outra;
        outra.Query.SetSQL(QStringLiteral("UPDATE PRODUTOS SET XPROD = 'LOTE' WHERE ID = :ID"));
        outra.Query.ParamByName(QStringLiteral("ID")).SetInteger(ids.last());
        outra.Query.ExecSQL();
        EXPECT_EQ(NovoProdutoTribModel()->AtribuiTrib(ids, 3), 0);
        outra.Conexao.Rollback();
    }
    EXPECT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(QStringLiteral("Outro usuário alterou este registro")));
    // No product may keep rule 3, not even those that weren't locked: one conflict undoes the
    // whole assignment.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE ID_TRIB = 3")), 0);
}

}  // namespace trib_inter_produto_test
