/*
 * Gives tax tests a small, known set of reference rows in place of whatever the tables held. The
 * class inherits its database from the fixture for people records and adds one method, which it
 * does not call itself: a test that needs these rows calls it before running its queries. The
 * tables are emptied first and then filled, so results can be checked against exact codes.
 */
#pragma once
// Apoio dos testes de regras fiscais.
#include "tests/masterdata/ClienteFornecedorTeste.h"

#include <QString>

// O mesmo apoio dos cadastros de pessoas (banco com esquema, diálogos,
// cache limpo e Texto), com tabelas de referência pequenas.
class TesteTributos : public TesteCadastroPessoas {
protected:
    // Tabelas de referência pequenas, trocando o que houver nelas.
    void ReferenciasPequenas()
    {
        // The DELETE has no filter: old rows would otherwise clash with the codes below or turn up
        // as extra search results.
        for (const char* t : {"NCM", "CEST", "CFOP", "CENQ_IPI", "ANP", "CCLASSTRIB", "MUNICIPIOS"})
            banco.Executa(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Some descriptions hold digits that their codes do not: NCM 84713012 mentions 2202, and
        // CEST 2800100 mentions 22020 but belongs to NCM 32089010. This tells a match by code from
        // a match by text. The NCM column of CEST may list several prefixes split by a space, as
        // in '2202 22021000'. Where a line ends without a comma, it joins the next literal into
        // one command.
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
        // The rows contain accents, so they are decoded as UTF-8, while the table names above are
        // plain ASCII.
        for (const char* l : linhas) banco.Executa(QString::fromUtf8(l));
    }
};
