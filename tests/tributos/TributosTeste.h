/*
 * Fixture for fiscal rule tests that run against a database. Its SetUp and TearDown wrap those of
 * the base fixture and empty the list cache of TQuorDB at both ends, because that cache is reached
 * by static calls and is not owned by the fixture. A test fills the tables through banco, runs the
 * rule and can read one value back with Texto.
 */
#pragma once
// Apoio dos testes de regras fiscais: banco real com o esquema, diálogos
// roteirizados e cache de listas limpo antes e depois de cada teste.
#include "app/QuorCore.h"
#include "data/QuorDB.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QString>
#include <QStringList>

class TesteTributos : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        TQuorDB::LimpaCacheLista(QString());
    }
    void TearDown() override
    {
        // The order mirrors SetUp: the cache is emptied first, while the base fixture is still in
        // place.
        TQuorDB::LimpaCacheLista(QString());
        TesteComDialogos::TearDown();
    }

    // Texto de uma consulta de uma coluna (primeira linha).
    QString Texto(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        // No row gives an empty string, so a test cannot tell this from a row whose first column
        // is empty text.
        return db.Query.IsEmpty() ? QString() : db.Query.Fields(0).AsString();
    }

    // Tabelas de referência pequenas, trocando o que houver nelas.
    void ReferenciasPequenas()
    {
        // The tables are emptied first, so the rows below are the whole content and exact counts
        // or lists can be expected, even when the method runs on tables already filled.
        for (const char* t : {"NCM", "CEST", "CFOP", "CENQ_IPI", "ANP", "CCLASSTRIB", "MUNICIPIOS"})
            banco.Executa(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Some rows are near matches on purpose of the search: NCM 84713012 has 2202 in its
        // description but not in its code, and CEST 2800100 has 22020 in its text while its NCM is
        // 32089010. CEST.NCM may hold several codes split by spaces, whole or shortened, as in
        // '2202 22021000'.
        const char* linhas[] = {
            "INSERT INTO NCM (COD, DESCR) VALUES ('22021000', 'Águas minerais com adição de açúcar')",
            "INSERT INTO NCM (COD, DESCR) VALUES ('22029900', 'Outras bebidas não alcoólicas')",
            "INSERT INTO NCM (COD, DESCR) VALUES ('21069010', 'Preparações do tipo utilizado para elaboração de bebidas')",
            "INSERT INTO NCM (COD, DESCR) VALUES ('84713012', 'Máquinas portáteis 2202 de teste')",
            "INSERT INTO CEST (COD, DESCR, NCM) VALUES ('0300700', 'Refrigerantes em garrafa', '2202 22021000')",
            "INSERT INTO CEST (COD, DESCR, NCM) VALUES ('0301100', 'Bebidas energéticas', '220299')",
            "INSERT INTO CEST (COD, DESCR, NCM) VALUES ('1700100', 'Chocolates', '1806')",
            "INSERT INTO CEST (COD, DESCR, NCM) VALUES ('2800100', 'Tinta 22020', '32089010')",
            "INSERT INTO CFOP (COD, DESCR) VALUES (5102, 'Venda de mercadoria')",
            "INSERT INTO CFOP (COD, DESCR) VALUES (5405, 'Venda com ST')",
            "INSERT INTO CFOP (COD, DESCR) VALUES (6108, 'Venda a não contribuinte fora do estado')",
            "INSERT INTO CENQ_IPI (COD) VALUES ('001')",
            "INSERT INTO CENQ_IPI (COD) VALUES ('999')",
            "INSERT INTO ANP (COD, DESCR) VALUES (210203001, 'GLP')",
            "INSERT INTO ANP (COD, DESCR) VALUES (620501001, 'Óleo lubrificante')",
            "INSERT INTO CCLASSTRIB (COD, CST, DESCR, PRED_IBS, PRED_CBS, NFE, NFCE, CTE, CTEOS) "
            "VALUES ('200003', '200', 'Cesta básica', 100, 100, TRUE, TRUE, FALSE, FALSE)",
            "INSERT INTO CCLASSTRIB (COD, CST, DESCR, PRED_IBS, PRED_CBS, NFE, NFCE, CTE, CTEOS) "
            "VALUES ('200025', '200', 'Serviços de saúde', 60, 100, TRUE, FALSE, FALSE, FALSE)",
            "INSERT INTO CCLASSTRIB (COD, CST, DESCR, PRED_IBS, PRED_CBS, NFE, NFCE, CTE, CTEOS) "
            "VALUES ('000001', '000', 'Tributação integral', 0, 0, TRUE, TRUE, TRUE, TRUE)",
            "INSERT INTO MUNICIPIOS (CODIGO, UF, NOME) VALUES (4106902, 'PR', 'Curitiba')",
            "INSERT INTO MUNICIPIOS (CODIGO, UF, NOME) VALUES (4113700, 'PR', 'Londrina')",
            "INSERT INTO MUNICIPIOS (CODIGO, UF, NOME) VALUES (3550308, 'SP', 'São Paulo')",
        };
        // The literals carry accents, so they are read as UTF-8; the table names above are plain
        // ASCII.
        for (const char* l : linhas) banco.Executa(QString::fromUtf8(l));
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it exists during both
    // cache clean-ups.
    TBancoTeste banco{true};
};
