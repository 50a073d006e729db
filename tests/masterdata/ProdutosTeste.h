/*
 * Gives product tests a fixture that writes rows with plain SQL and hands back the generated IDs.
 * A test fills a TDadosProduto, or passes just code, description and price, and Grava binds the
 * values, inserts and commits on a connection of its own. Insere does the same for a ready-made
 * statement. ColunaTexto then turns a column of a result model into a list that is easy to
 * compare.
 */
#pragma once
// Base dos testes de produtos: pasta própria, banco com todas as tabelas,
// diálogos roteirizados, configurações iniciadas, e um atalho para gravar
// produtos direto no banco.
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QDate>
#include <QStandardItemModel>
#include <QStringList>
#include <gtest/gtest.h>

// The defaults describe an active product sold by unit at 10 with no stock, so a test sets only
// the fields it cares about.
struct TDadosProduto {
    QString CPROD{};
    QString XPROD = QStringLiteral("PRODUTO");
    QString CBARRA{};
    QString CEAN{};
    QString UCOM = QStringLiteral("UN");
    Currency CUSTO{};
    Currency VENDA = Currency(10);
    Currency ESTOQUE{};
    Currency MINIMO{};
    bool BALANCA = false;
    bool ATIVO = true;
    QString NCM{};
    QString CEST{};
    int ID_TRIB = 1;
    // Group and supplier default to 1 here, whereas a new product object starts with 0 in both.
    int ID_GRUPO = 1;
    int ID_FORNECEDOR = 1;
};

class TesteProdutos : public TesteComDialogos {
protected:
    // As a member, the database object is built before SetUp runs and destroyed after TearDown
    // ends.
    TBancoTeste banco{true};

    void SetUp() override
    {
        TesteComDialogos::SetUp();
        IniciaConfig();
        // Cada teste tem o seu banco: as listas guardadas do anterior não valem.
        TQuorDB::LimpaCacheLista(QStringLiteral("TRIB"));
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the configuration goes before the base
        // fixture.
        Config.reset();
        TesteComDialogos::TearDown();
    }

    int Grava(const TDadosProduto& d)
    {
        TQuorDB db;
        TQuorQuery& q = db.Query;
        // RETURNING makes the insert produce a row, which is why it is run with Open and read like
        // a query. A new column needs its name, its marker and a bind below.
        q.SetSQL(QStringLiteral(
            "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CBARRA, CEAN, XPROD, NCM, CEST, UCOM, "
            "VENDA, CUSTO, ESTOQUE, MINIMO, ATIVO, BALANCA) VALUES (:G, :F, :T, :CPROD, :CBARRA, :CEAN, :XPROD, "
            ":NCM, :CEST, :UCOM, :VENDA, :CUSTO, :ESTOQUE, :MINIMO, :ATIVO, :BALANCA) RETURNING ID"));
        q.ParamByName(QStringLiteral("G")).SetInteger(d.ID_GRUPO);
        q.ParamByName(QStringLiteral("F")).SetInteger(d.ID_FORNECEDOR);
        q.ParamByName(QStringLiteral("T")).SetInteger(d.ID_TRIB);
        q.ParamByName(QStringLiteral("CPROD")).SetString(d.CPROD);
        q.ParamByName(QStringLiteral("CBARRA")).SetString(d.CBARRA);
        q.ParamByName(QStringLiteral("CEAN")).SetString(d.CEAN);
        q.ParamByName(QStringLiteral("XPROD")).SetString(d.XPROD);
        q.ParamByName(QStringLiteral("NCM")).SetString(d.NCM);
        q.ParamByName(QStringLiteral("CEST")).SetString(d.CEST);
        q.ParamByName(QStringLiteral("UCOM")).SetString(d.UCOM);
        q.ParamByName(QStringLiteral("VENDA")).SetCurrency(d.VENDA);
        q.ParamByName(QStringLiteral("CUSTO")).SetCurrency(d.CUSTO);
        q.ParamByName(QStringLiteral("ESTOQUE")).SetCurrency(d.ESTOQUE);
        q.ParamByName(QStringLiteral("MINIMO")).SetCurrency(d.MINIMO);
        q.ParamByName(QStringLiteral("ATIVO")).SetBoolean(d.ATIVO);
        q.ParamByName(QStringLiteral("BALANCA")).SetBoolean(d.BALANCA);
        q.Open();
        const int id = q.Fields(0).AsInteger();
        // The connection is local to this call, so the row must be committed before it goes away
        // for later connections to see it.
        db.Conexao.Commit();
        return id;
    }

    // Produto ativo só com código, descrição e preço.
    int Grava(const QString& cprod, const QString& xprod, Currency venda = Currency(10))
    {
        // Fields not set here keep the struct defaults, such as unit "UN" and zero stock.
        TDadosProduto d;
        d.CPROD = cprod;
        d.XPROD = xprod;
        d.VENDA = venda;
        return Grava(d);
    }

    // The statement must return the new ID as its first column, for example with RETURNING ID,
    // since that is the value read back.
    int Insere(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return id;
    }
};

// Valores de uma coluna do conjunto em memória, como texto.
inline QStringList ColunaTexto(const QStandardItemModel& dados, const QString& campo)
{
    QStringList r;
    for (int c = 0; c < dados.columnCount(); ++c) {
        // Columns are matched by exact header text, and a name that is not found gives an empty
        // list, just as a model without rows does.
        if (dados.headerData(c, Qt::Horizontal).toString() != campo) continue;
        for (int l = 0; l < dados.rowCount(); ++l) r << dados.index(l, c).data(Qt::EditRole).toString();
    }
    return r;
}
