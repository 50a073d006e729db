// Separação dos parâmetros nomeados, feita uma vez por texto no processo: o
// mesmo texto em várias consultas (ao mesmo tempo, em threads diferentes, ou
// depois de muitos outros textos) dá sempre os mesmos nomes e a mesma ordem,
// e cada consulta fica com os seus próprios valores.
#include "data/QuorDB.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace parametros_nomeados_test {

namespace {

class ParametrosNomeados : public TesteComBanco {};

// Texto, nomes distintos esperados (na ordem do primeiro uso), valores dados
// por nome e o resultado da coluna R.
struct TCaso {
    const char* sql;
    QStringList nomes;
    QList<QPair<QString, int>> valores;
    QString r;
};

const QList<TCaso>& Casos()
{
    static const QList<TCaso> casos = {
        // Nome repetido em caixas diferentes, intercalado com outro: cada "?"
        // recebe o valor do seu nome.
        {"SELECT CAST(:B AS INTEGER) - CAST(:A AS INTEGER) + 10 * CAST(:b AS INTEGER) AS R FROM RDB$DATABASE",
         {"B", "A"}, {{"B", 3}, {"A", 1}}, "32"},
        // Dentro de textos, de identificadores entre aspas e de comentários
        // não há parâmetro.
        {"SELECT ':X' || CAST(:Y AS VARCHAR(5)) AS R FROM RDB$DATABASE -- :Z", {"Y"}, {{"Y", 7}}, ":X7"},
        {"SELECT /* :P\n :Q */ CAST(:Q2 AS VARCHAR(5)) || 'it''s :N' AS R FROM RDB$DATABASE", {"Q2"}, {{"Q2", 4}},
         "4it's :N"},
        {"SELECT CAST(:V_1$ AS INTEGER) AS \"R\" FROM RDB$DATABASE\n-- :W\nWHERE 1 = 1", {"V_1$"}, {{"V_1$", 9}}, "9"},
        // Sem parâmetros; ":" seguido de número não é nome.
        {"SELECT '10:30' AS R FROM RDB$DATABASE", {}, {}, "10:30"},
    };
    return casos;
}

QString Resultado(TQuorQuery& q, const TCaso& c)
{
    for (const auto& [nome, valor] : c.valores) q.ParamByName(nome).SetInteger(valor);
    q.Open();
    return q.FieldByName(QStringLiteral("R")).AsString();
}

TEST_F(ParametrosNomeados, MesmoTextoDaOsMesmosNomesEValoresProprios)
{
    for (const TCaso& c : Casos()) {
        const QString sql = QString::fromUtf8(c.sql);
        SCOPED_TRACE(c.sql);
        // Duas consultas com o texto ao mesmo tempo (a segunda recebe a
        // separação já feita) e uma terceira depois, num objeto novo.
        TQuorDB a, b;
        a.Query.SetSQL(sql);
        b.Query.SetSQL(sql);
        // A contagem vale logo depois do texto, antes de qualquer parâmetro.
        EXPECT_EQ(a.Query.ParamCount(), c.nomes.size());
        EXPECT_EQ(a.Query.ParamNames(), c.nomes);
        EXPECT_EQ(b.Query.ParamNames(), c.nomes);
        EXPECT_EQ(Resultado(a.Query, c), c.r);
        // O valor dado em "a" não aparece em "b".
        for (const QString& nome : c.nomes) EXPECT_TRUE(b.Query.ParamByName(nome).Valor().IsNull());
        EXPECT_EQ(Resultado(b.Query, c), c.r);
        EXPECT_EQ(b.Query.ParamCount(), c.nomes.size());
        TQuorDB d;
        d.Query.SetSQL(sql);
        EXPECT_EQ(Resultado(d.Query, c), c.r);
        EXPECT_EQ(d.Query.ParamNames(), c.nomes);
    }

    // Texto trocado e depois de volta: os nomes que continuam levam o valor;
    // o que some, some.
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("SELECT CAST(:A AS INTEGER) + CAST(:B AS INTEGER) AS R FROM RDB$DATABASE"));
    db.Query.ParamByName(QStringLiteral("A")).SetInteger(1);
    db.Query.ParamByName(QStringLiteral("B")).SetInteger(2);
    db.Query.SetSQL(QStringLiteral("SELECT CAST(:B AS INTEGER) * 100 + CAST(:C AS INTEGER) AS R FROM RDB$DATABASE"));
    EXPECT_EQ(db.Query.ParamNames(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    db.Query.ParamByName(QStringLiteral("C")).SetInteger(5);
    db.Query.Open();
    EXPECT_EQ(db.Query.FieldByName(QStringLiteral("R")).AsInteger(), 205);
    db.Query.SetSQL(QStringLiteral("SELECT CAST(:A AS INTEGER) + CAST(:B AS INTEGER) AS R FROM RDB$DATABASE"));
    EXPECT_TRUE(db.Query.ParamByName(QStringLiteral("A")).Valor().IsNull());
    EXPECT_EQ(db.Query.ParamByName(QStringLiteral("B")).Valor().AsInteger(), 2);
    EXPECT_EQ(db.Query.FindParam(QStringLiteral("C")), nullptr);

    // Texto vazio ou só de comentário: a mensagem de sempre.
    for (const QString& vazio : {QString(), QStringLiteral("  \n "), QStringLiteral("-- :X")}) {
        db.Query.SetSQL(vazio);
        if (vazio.contains(QLatin1Char('-'))) {
            EXPECT_THROW(db.Query.ExecSQL(), EQuor);
            continue;
        }
        try {
            db.Query.ExecSQL();
            ADD_FAILURE() << "texto vazio executado";
        } catch (const EQuor& e) {
            EXPECT_EQ(e.Mensagem(), QStringLiteral("O comando SQL está vazio."));
        }
    }
}

// Muitos textos distintos (montados com valores, como fazem relatórios e
// filtros) em várias threads ao mesmo tempo, com textos fixos no meio: os
// nomes de cada texto saem sempre certos, também quando a guarda recomeça.
TEST_F(ParametrosNomeados, MuitosTextosEmVariasThreads)
{
    constexpr int Threads = 4;
    constexpr int PorThread = 1500; // juntas passam do limite da guarda
    std::atomic<int> erradas{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            TQuorDB db;
            for (int i = 0; i < PorThread; ++i) {
                const QString sql = QStringLiteral("SELECT :P%1_%2, :Q, ':R%2', :P%1_%2 FROM T WHERE ID = %2 /* :S */")
                                        .arg(t)
                                        .arg(i);
                db.Query.SetSQL(sql);
                const QStringList esperado{QStringLiteral("P%1_%2").arg(t).arg(i), QStringLiteral("Q")};
                if (db.Query.ParamNames() != esperado || !db.Query.FindParam(QStringLiteral("q")) ||
                    db.Query.ParamCount() != 2)
                    ++erradas;
                const TCaso& fixo = Casos()[i % Casos().size()];
                db.Query.SetSQL(QString::fromUtf8(fixo.sql));
                if (db.Query.ParamNames() != fixo.nomes) ++erradas;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(erradas.load(), 0);

    // Depois disso tudo, os textos fixos ainda rodam com os valores certos.
    TQuorDB db;
    for (const TCaso& c : Casos()) {
        db.Query.SetSQL(QString::fromUtf8(c.sql));
        EXPECT_EQ(Resultado(db.Query, c), c.r) << c.sql;
    }
}

} // namespace

}  // namespace parametros_nomeados_test
