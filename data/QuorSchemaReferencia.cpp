// Tabelas de referência (municípios, NCM, IBPT, CEST, ANP, CBENEF, CFOP, CENQ_IPI,
// cClassTrib e contabilidades): criadas vazias, preenchidas pelos carregadores.
#include "data/QuorSchemaInterno.h"

namespace QuorSchema {

// Describes lookup tables whose primary key comes with the data itself: no column here is an
// identity, so whoever fills them must supply the key, and a repeated one is refused. The tables
// carry no foreign keys, so none has to be created or filled before another. Tabela turns each
// column list into a TTabelaSchema, and the vector keeps them in the order written.
std::vector<TTabelaSchema> TabelasReferencia()
{
    std::vector<TTabelaSchema> t;

    t.push_back(Tabela(QStringLiteral("MUNICIPIOS"), QStringLiteral(R"(
  CODIGO INTEGER NOT NULL PRIMARY KEY,
  NOME VARCHAR(60) CI,
  UF VARCHAR(2)
)"),
                       {{"IDX_MUNICIPIOS_UF", "UF"}}));

    // The code is text, not an integer, so leading zeros survive: 01012100 keeps its eight
    // characters.
    t.push_back(Tabela(QStringLiteral("NCM"), QStringLiteral(R"(
  COD VARCHAR(8) NOT NULL PRIMARY KEY,
  DESCR VARCHAR(256) CI
)"),
                       {{"IDX_NCM_DESCR", "DESCR"}}));

    t.push_back(Tabela(QStringLiteral("IBPT"), QStringLiteral(R"(
  NCM VARCHAR(8) NOT NULL PRIMARY KEY,
  DESCR VARCHAR(256) CI,
  FED NUMERIC(15,4),
  EST NUMERIC(15,4)
)")));

    // NCM is a wide text column here, not a foreign key, so the database accepts codes that the
    // NCM table does not hold.
    t.push_back(Tabela(QStringLiteral("CEST"), QStringLiteral(R"(
  COD VARCHAR(7) NOT NULL PRIMARY KEY,
  DESCR VARCHAR(256) CI,
  NCM VARCHAR(100) CI
)")));

    t.push_back(Tabela(QStringLiteral("ANP"), QStringLiteral(R"(
  COD INTEGER NOT NULL PRIMARY KEY,
  DESCR VARCHAR(256) CI
)")));

    t.push_back(Tabela(QStringLiteral("CBENEF"), QStringLiteral(R"(
  COD VARCHAR(8) NOT NULL PRIMARY KEY,
  CSTS VARCHAR(22) CI
)")));

    t.push_back(Tabela(QStringLiteral("CFOP"), QStringLiteral(R"(
  COD INTEGER NOT NULL PRIMARY KEY,
  DESCR VARCHAR(256) CI
)")));

    t.push_back(Tabela(QStringLiteral("CENQ_IPI"), QStringLiteral(R"(
  COD VARCHAR(3) NOT NULL PRIMARY KEY,
  GRUPO VARCHAR(10) CI,
  CST_COMPATIVEL VARCHAR(30) CI,
  DESCR VARCHAR(524) CI
)")));

    t.push_back(Tabela(QStringLiteral("CCLASSTRIB"), QStringLiteral(R"(
  COD VARCHAR(6) NOT NULL PRIMARY KEY,
  CST VARCHAR(3),
  DESCR VARCHAR(1024) CI,
  PRED_IBS NUMERIC(15,4),
  PRED_CBS NUMERIC(15,4),
  NFE BOOLEAN,
  NFCE BOOLEAN,
  CTE BOOLEAN,
  CTEOS BOOLEAN
)"),
                       {{"IDX_CCLASSTRIB_CST", "CST"}}));

    t.push_back(Tabela(QStringLiteral("CONTABILIDADES"), QStringLiteral(R"(
  ID INTEGER NOT NULL PRIMARY KEY,
  NOME VARCHAR(60) CI,
  EMAIL VARCHAR(60) CI
)")));

    return t;
}

}  // namespace QuorSchema
