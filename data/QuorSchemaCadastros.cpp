// Tabelas de configuração, usuários, auditoria, clientes, fornecedores,
// vendedores, grupos, perfis de tributação, produtos, lotes e etiquetas.
#include "data/QuorSchemaInterno.h"

namespace QuorSchema {

namespace {

// Um perfil de tributação padrão (ids 1 a 24, na ordem da lista); ICMS_ORIGEM
// é sempre 0 e os grupos IBS/CBS e IS ficam "sem grupo" (-1, '', 0).
struct TTribPadrao {
    // The description also works as a key: kTribExtras and kTribInterPadrao find a profile by this
    // exact text. Renaming a profile means changing it in those tables too.
    const char* Descr;
    // Kept as text, like the VARCHAR(4) column it fills, and quoted by Aspas when the command is
    // built.
    const char* CFOP;
    int IcmsCst;
    // The tax codes are plain integers, as the SMALLINT columns hold them, so a leading zero isn't
    // kept: 7 stands here, not 07.
    int PisCst;
    int CofinsCst;
    int IpiCst;
};

// No ID is written in the commands. The identity column numbers the rows as they are inserted, so
// in a new database the position is the ID: REVENDA TRIBUTADO gets 1 and REVENDA GLP - MONOFASICO
// gets 23. A row placed in the middle would shift the IDs after it; one added at the end changes
// none.
const TTribPadrao kTribPadrao[] = {
    {"REVENDA TRIBUTADO", "5102", 102, 49, 49, 99},
    {"REVENDA SUBSTITUIÇÃO TRIBUTÁRIA", "5405", 500, 49, 49, 99},
    {"PRODUCAO PROPRIA", "5101", 400, 7, 7, 53},
    {"REVENDA TRIBUTADO - INTERESTADUAL - CONSUMIDOR FINAL", "6108", 102, 49, 49, 99},
    {"REVENDA TRIBUTADO - INTERESTADUAL - CONTRIBUINTE", "6102", 102, 49, 49, 99},
    {"REVENDA SUBSTITUIÇÃO TRIBUTÁRIA - INTERESTADUAL", "6404", 500, 49, 49, 99},
    {"PRODUCAO PROPRIA - INTERESTADUAL - CONSUMIDOR FINAL", "6107", 400, 7, 7, 53},
    {"PRODUCAO PROPRIA - INTERESTADUAL - CONTRIBUINTE", "6101", 400, 7, 7, 53},
    {"DEVOLUCAO DE VENDA TRIBUTADO - DENTRO DO ESTADO", "1202", 102, 98, 98, 49},
    {"DEVOLUCAO DE VENDA TRIBUTADO - FORA DO ESTADO", "2202", 102, 98, 98, 49},
    {"DEVOLUCAO DE VENDA ST - DENTRO DO ESTADO", "1411", 500, 98, 98, 49},
    {"DEVOLUCAO DE VENDA ST - FORA DO ESTADO", "2411", 500, 98, 98, 49},
    {"DEVOLUCAO DE COMPRA TRIBUTADO - DENTRO DO ESTADO", "5202", 900, 49, 49, 99},
    {"DEVOLUCAO DE COMPRA TRIBUTADO - FORA DO ESTADO", "6202", 900, 49, 49, 99},
    {"DEVOLUCAO DE COMPRA ST - DENTRO DO ESTADO", "5411", 900, 49, 49, 99},
    {"DEVOLUCAO DE COMPRA ST - FORA DO ESTADO", "6411", 900, 49, 49, 99},
    {"OUTRAS SAIDAS - PESSOA FISICA - DENTRO DO ESTADO", "5949", 400, 49, 49, 99},
    {"OUTRAS SAIDAS - PESSOA FISICA - FORA DO ESTADO", "6949", 400, 49, 49, 99},
    {"OUTRAS SAIDAS - PESSOA JURIDICA - DENTRO DO ESTADO", "5949", 900, 49, 49, 99},
    {"OUTRAS SAIDAS - PESSOA JURIDICA - FORA DO ESTADO", "6949", 900, 49, 49, 99},
    {"MAO DE OBRA - INDUSTRIALIZACAO PARA EMPRESA - DENTRO DO ESTADO", "5124", 400, 49, 49, 99},
    {"MAO DE OBRA - INDUSTRIALIZACAO PARA EMPRESA - FORA DO ESTADO", "6124", 400, 49, 49, 99},
    {"REVENDA GLP - MONOFASICO", "5656", 61, 4, 4, 99},
    {"REVENDA LUBRIFICANTE - SUBSTITUIÇÃO TRIBUTÁRIA", "5656", 500, 49, 49, 99},
};

// Campos extras (grupo de combustível) de alguns perfis padrão, pela descrição.
struct TTribExtra {
    // Must match a description of kTribPadrao character for character, accents included. A text
    // that matches none is passed over in silence.
    const char* Descr;
    // Starts with a comma because it is glued to the end of the fixed column list. It must name as
    // many columns as Valores has values, in the same order, or the server refuses the INSERT.
    const char* Colunas;  // ", COL1, COL2..."
    // Raw SQL that goes into the command without Aspas, so texts carry their own quotes here and
    // numbers use a decimal point.
    const char* Valores;  // ", V1, V2..."
};

// In the GLP row, COMB_PGLP, COMB_PGNN and COMB_PGNI are shares of one whole: 68.7520 + 17.8975 +
// 13.3505 = 100.0000. Changing one of them calls for adjusting the others.
const TTribExtra kTribExtras[] = {
    {"REVENDA GLP - MONOFASICO",
     ", COMB_CPRODANP, ICMS_ADREM_RET, COMB_UFCONS, COMB_PGLP, COMB_PGNN, COMB_PGNI, COMB_VPART",
     ", '210203001', 1.47, 'PR', 68.7520, 17.8975, 13.3505, 6.17"},
    {"REVENDA LUBRIFICANTE - SUBSTITUIÇÃO TRIBUTÁRIA", ", COMB_CPRODANP, COMB_UFCONS", ", '620501001', 'PR'"},
};

// Builds one INSERT for each profile, in list order, from a fixed part that the profiles share and
// the extra columns that kTribExtras may add. Columns of TRIB that neither part names stay null,
// except ID and VERSAO, which the server fills.
QStringList InsertsTribPadrao()
{
    QStringList linhas;
    for (const TTribPadrao& t : kTribPadrao) {
        const QString descr = QString::fromUtf8(t.Descr);
        // These 14 columns pair by position with the values built below: description, CFOP, the
        // origin 0, four codes from the row and seven constants. A column added here needs its
        // value at the same place there.
        QString colunas = QStringLiteral(
            "DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, PIS_CST, COFINS_CST, IPI_CST, "
            "IBSCBS_CST, CCLASSTRIB, IBS_PORCENT, CBS_PORCENT, IS_CST, CCLASSTRIB_IS, IS_PORCENT");
        // The arg calls bind to the last literal alone, before the pieces are joined, so a percent
        // sign in a description wouldn't be taken for a placeholder. The first profile gives
        // 'REVENDA TRIBUTADO', '5102', 0, 102, 49, 49, 99, -1, '', 0, 0, -1, '', 0.
        QString valores = Aspas(descr) + QStringLiteral(", ") + Aspas(QString::fromLatin1(t.CFOP)) +
                          QStringLiteral(", 0, %1, %2, %3, %4, -1, '', 0, 0, -1, '', 0")
                              .arg(t.IcmsCst)
                              .arg(t.PisCst)
                              .arg(t.CofinsCst)
                              .arg(t.IpiCst);
        // The search doesn't stop at the first match, so two extra rows with the same description
        // would both be appended. They must not repeat a column, because an INSERT can't name one
        // twice.
        for (const TTribExtra& e : kTribExtras) {
            if (descr == QString::fromUtf8(e.Descr)) {
                colunas += QString::fromLatin1(e.Colunas);
                valores += QString::fromLatin1(e.Valores);
            }
        }
        linhas << QStringLiteral("INSERT INTO TRIB (") + colunas + QStringLiteral(") VALUES (") + valores +
                      QStringLiteral(")");
    }
    return linhas;
}

// Ligações padrão de TRIB_INTER, pelas descrições dos perfis. Revenda vazia:
// o perfil interestadual serve de consumidor final e de revenda.
struct TTribInterPadrao {
    // The three names are descriptions from kTribPadrao, not IDs, so the links don't depend on the
    // numbers the server gave to the profiles.
    const char* Interno;
    const char* Final;
    // Null means that ID_TRIB_REVENDA receives the same ID as ID_TRIB_FINAL, since that column
    // doesn't accept null.
    const char* Revenda;
};

const TTribInterPadrao kTribInterPadrao[] = {
    {"REVENDA TRIBUTADO", "REVENDA TRIBUTADO - INTERESTADUAL - CONSUMIDOR FINAL",
     "REVENDA TRIBUTADO - INTERESTADUAL - CONTRIBUINTE"},
    {"PRODUCAO PROPRIA", "PRODUCAO PROPRIA - INTERESTADUAL - CONSUMIDOR FINAL",
     "PRODUCAO PROPRIA - INTERESTADUAL - CONTRIBUINTE"},
    {"REVENDA SUBSTITUIÇÃO TRIBUTÁRIA", "REVENDA SUBSTITUIÇÃO TRIBUTÁRIA - INTERESTADUAL", nullptr},
    {"DEVOLUCAO DE VENDA TRIBUTADO - DENTRO DO ESTADO", "DEVOLUCAO DE VENDA TRIBUTADO - FORA DO ESTADO", nullptr},
    {"DEVOLUCAO DE VENDA ST - DENTRO DO ESTADO", "DEVOLUCAO DE VENDA ST - FORA DO ESTADO", nullptr},
};

// Each command looks up the IDs by description at the moment it runs, so the default rows of TRIB
// must already be in the table. If one description isn't found, the SELECT returns no row and the
// INSERT adds nothing, without an error.
QStringList InsertsTribInterPadrao()
{
    QStringList linhas;
    // DESCR has no unique constraint in TRIB. FIRST 1, with the ORDER BY at the end of each
    // command, takes the lowest IDs when a description is repeated; without it, a second row for
    // the same ID_TRIB_INTERNO would break the primary key.
    const QString inicio = QStringLiteral(
        "INSERT INTO TRIB_INTER (ID_TRIB_INTERNO, ID_TRIB_FINAL, ID_TRIB_REVENDA) SELECT FIRST 1 I.ID, F.ID, ");
    for (const TTribInterPadrao& l : kTribInterPadrao) {
        const QString interno = Aspas(QString::fromUtf8(l.Interno));
        const QString final = Aspas(QString::fromUtf8(l.Final));
        if (l.Revenda) {
            // TRIB is read three times under the names I, F and R, each narrowed to one
            // description. In a new database the link of REVENDA TRIBUTADO comes out as 1, 4, 5.
            linhas << inicio + QStringLiteral("R.ID FROM TRIB I, TRIB F, TRIB R WHERE I.DESCR = ") + interno +
                          QStringLiteral(" AND F.DESCR = ") + final + QStringLiteral(" AND R.DESCR = ") +
                          Aspas(QString::fromUtf8(l.Revenda)) + QStringLiteral(" ORDER BY I.ID, F.ID, R.ID");
        } else {
            // F.ID is selected twice, here and at the end of inicio, so REVENDA SUBSTITUIÇÃO
            // TRIBUTÁRIA gives 2, 6, 6 in a new database.
            linhas << inicio + QStringLiteral("F.ID FROM TRIB I, TRIB F WHERE I.DESCR = ") + interno +
                          QStringLiteral(" AND F.DESCR = ") + final + QStringLiteral(" ORDER BY I.ID, F.ID");
        }
    }
    return linhas;
}

}  // namespace

// Returns these tables with their commands ready to run, but doesn't touch the database. The order
// of the push_back calls is free, because TabelasDoSchema rearranges the list; what counts is the
// order of commands inside each table.
std::vector<TTabelaSchema> TabelasCadastros()
{
    std::vector<TTabelaSchema> t;

    // Settings are rows of name and value, so a new one needs no new column. The index on CAMPO
    // isn't unique: the database itself would accept two rows with the same name.
    t.push_back(Tabela(QStringLiteral("CONFIG"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  CAMPO VARCHAR(60) CI,
  VALOR VARCHAR(255) CI
)"),
                       {{"IDX_CONFIG_CAMPO", "CAMPO"}}));

    // As estações (instalações do programa) que usam o banco: o dono de uma
    // nota é o ID daqui; o nome da máquina é só para os textos. MAQUINA e
    // REDE são a identidade do computador em que o ID foi feito. FICHA é a
    // da última partida da instalação (trocada a cada partida): a pasta que
    // não a tem é uma cópia.
    t.push_back(Tabela(QStringLiteral("ESTACOES"), QStringLiteral(R"(
  ID VARCHAR(40) NOT NULL PRIMARY KEY,
  NOME VARCHAR(120) CI,
  MAQUINA VARCHAR(120),
  REDE VARCHAR(255),
  PRIMEIRA_VEZ TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  ULTIMA_VEZ TIMESTAMP,
  FICHA VARCHAR(40)
)")));

    // NOME is unique under a collation that ignores case and accents, so GERENTE and gerente are
    // the same name to the constraint. The default row is the first one and gets ID 1, the user to
    // whom Pode grants each right without reading PERMISSOES; another user inserted before it
    // would take that place.
    t.push_back(Tabela(QStringLiteral("USUARIOS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  NOME VARCHAR(30) CI,
  SENHA VARCHAR(128) CI,
  ATIVO BOOLEAN,
  ULTIMO_ACESSO TIMESTAMP,
  VERSAO INTEGER DEFAULT 1 NOT NULL,
  CONSTRAINT UNQ_USUARIO_NOME UNIQUE (NOME)
)"),
                       {}, {QStringLiteral("INSERT INTO USUARIOS (NOME, SENHA, ATIVO) VALUES ('GERENTE', '5EA', TRUE)")}));

    // The two-column key allows one row for each pair of user and right, with ATIVO holding its
    // state. There is no foreign key to USUARIOS, so the database doesn't check that the user
    // exists.
    t.push_back(Tabela(QStringLiteral("PERMISSOES"), QStringLiteral(R"(
  ID_USUARIO INTEGER NOT NULL,
  PERMISSAO SMALLINT NOT NULL,
  ATIVO BOOLEAN,
  CONSTRAINT PK_PERMISSOES PRIMARY KEY (ID_USUARIO, PERMISSAO)
)")));

    // The line holds the user's name beside the ID, and no foreign key ties it to USUARIOS, so it
    // can still be read whatever happens to that row. Firebird refuses a text longer than its
    // column instead of cutting it, so values must fit before the INSERT: 120 characters for the
    // old and new values, 512 for IDENTIFICACAO.
    t.push_back(Tabela(QStringLiteral("AUDITORIA"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  ID_USUARIO INTEGER,
  USUARIO VARCHAR(30) CI,
  DATA DATE,
  HORA TIME,
  IDENTIFICACAO VARCHAR(512) CI,
  TABELA VARCHAR(30) CI,
  CAMPO VARCHAR(30) CI,
  VALOR_ANTIGO VARCHAR(120) CI,
  VALOR_NOVO VARCHAR(120) CI
)"),
                       {{"IDX_AUDITORIA_DATA", "DATA"}}));

    // In Firebird this three-column constraint lets through rows in which CNPJ, CPF and IE are all
    // null, such as the default customer, but compares the rest when only some are null: the same
    // CNPJ twice with null CPF and IE is refused. Empty strings aren't null, so a second row with
    // three empty strings would be refused as well. CEP is an integer and loses its leading zero:
    // 01001000 is held as 1001000, and must be padded to eight digits when shown.
    t.push_back(Tabela(QStringLiteral("CLIENTES"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  INDIEDEST SMALLINT,
  CNPJ VARCHAR(14),
  CPF VARCHAR(11),
  IE VARCHAR(20),
  RAZAO VARCHAR(60) CI,
  FANTASIA VARCHAR(60) CI,
  LOGRADOURO VARCHAR(60) CI,
  NUMERO VARCHAR(60) CI,
  BAIRRO VARCHAR(60) CI,
  COMPLEMENTO VARCHAR(60) CI,
  COD_MUNIC INTEGER,
  MUNICIPIO VARCHAR(60),
  UF VARCHAR(2),
  CEP INTEGER,
  DATA_CADASTRO DATE,
  TEL1 VARCHAR(14),
  TEL2 VARCHAR(14),
  EMAIL VARCHAR(60),
  NASCIMENTO DATE,
  OBS VARCHAR(1024) CI,
  LIMITE NUMERIC(15,4),
  ATIVO BOOLEAN,
  ESTADO_CIVIL VARCHAR(30),
  VERSAO INTEGER DEFAULT 1 NOT NULL,
  CONSTRAINT UNQ_CLIENTES_CNPJ_CPF_IE UNIQUE (CNPJ, CPF, IE)
)"),
                       {{"IDX_CLIENTES_CNPJ", "CNPJ"},
                        {"IDX_CLIENTES_CPF", "CPF"},
                        {"IDX_CLIENTES_RAZAO", "RAZAO"},
                        {"IDX_CLIENTES_FANTASIA", "FANTASIA"},
                        {"IDX_CLIENTES_TEL1", "TEL1"},
                        {"IDX_CLIENTES_TEL2", "TEL2"},
                        {"IDX_CLIENTES_NASCIMENTO", "NASCIMENTO"},
                        {"IDX_CLIENTES_ATIVO", "ATIVO"}},
                       {QStringLiteral("INSERT INTO CLIENTES(INDIEDEST, RAZAO, FANTASIA, UF, ATIVO) VALUES(9, "
                                       "'CONSUMIDOR SEM CADASTRO', 'VENDA BALCAO', 'PR', TRUE)")}));

    // PRODUTOS requires a supplier, so the default row gives a new database one to point to before
    // any is registered. Its CNPJ, CPF and IE stay null, which the unique constraint accepts, as
    // in CLIENTES.
    t.push_back(Tabela(QStringLiteral("FORNECEDORES"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  INDIEDEST SMALLINT,
  CNPJ VARCHAR(14),
  CPF VARCHAR(11),
  IE VARCHAR(20),
  RAZAO VARCHAR(60) CI,
  FANTASIA VARCHAR(60) CI,
  LOGRADOURO VARCHAR(60) CI,
  NUMERO VARCHAR(60) CI,
  BAIRRO VARCHAR(60) CI,
  COMPLEMENTO VARCHAR(60) CI,
  COD_MUNIC INTEGER,
  MUNICIPIO VARCHAR(60),
  UF VARCHAR(2),
  CEP INTEGER,
  DATA_CADASTRO DATE,
  TEL1 VARCHAR(14),
  TEL2 VARCHAR(14),
  EMAIL VARCHAR(60),
  OBS VARCHAR(1024) CI,
  ATIVO BOOLEAN,
  VERSAO INTEGER DEFAULT 1 NOT NULL,
  CONSTRAINT UNQ_FORNECEDORES_CNPJ_CPF_IE UNIQUE (CNPJ, CPF, IE)
)"),
                       {{"IDX_FORNECEDORES_CNPJ", "CNPJ"},
                        {"IDX_FORNECEDORES_CPF", "CPF"},
                        {"IDX_FORNECEDORES_RAZAO", "RAZAO"},
                        {"IDX_FORNECEDORES_FANTASIA", "FANTASIA"},
                        {"IDX_FORNECEDORES_ATIVO", "ATIVO"}},
                       {QStringLiteral(
                           "INSERT INTO FORNECEDORES(RAZAO, FANTASIA, ATIVO) VALUES('PADRAO', 'PADRAO', TRUE)")}));

    // The ID is a SMALLINT, unlike the INTEGER of the other registers here, so it can't go past
    // 32767. Columns that refer to it can use the same narrow type.
    t.push_back(Tabela(QStringLiteral("VENDEDORES"), QStringLiteral(R"(
  ID SMALLINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  NOME VARCHAR(30) CI,
  ATIVO BOOLEAN
)"),
                       {}, {QStringLiteral("INSERT INTO VENDEDORES (NOME, ATIVO) VALUES ('GERENTE', TRUE)")}));

    // DIVERSOS exists from the start because PRODUTOS.ID_GRUPO can't be null. DESCR isn't unique,
    // so the database accepts two groups with the same name and only the ID tells them apart.
    t.push_back(Tabela(QStringLiteral("PRODUTOS_GRUPOS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  DESCR VARCHAR(30) CI
)"),
                       {}, {QStringLiteral("INSERT INTO PRODUTOS_GRUPOS (DESCR) VALUES ('DIVERSOS')")}));

    // Rates and shares are NUMERIC(15,4), so they keep four decimal places, as the 68.7520 of the
    // GLP profile needs. Most columns accept null, and the default profiles leave many of them so;
    // a reader has to handle null as well as 0. The default rows come from InsertsTribPadrao and
    // are inserted after the index is created.
    t.push_back(Tabela(QStringLiteral("TRIB"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  DESCR VARCHAR(128) CI,
  CFOP VARCHAR(4),
  ICMS_ORIGEM SMALLINT,
  ICMS_CST SMALLINT,
  ICMS_PORCENT NUMERIC(15,4),
  ICMS_MVA NUMERIC(15,4),
  ICMS_ST_PORCENT NUMERIC(15,4),
  FCP_PORCENT NUMERIC(15,4),
  FCP_ST_PORCENT NUMERIC(15,4),
  ICMS_RED_BC NUMERIC(15,4),
  ICMS_ADREM_RET NUMERIC(15,4),
  IPI_CST SMALLINT,
  IPI_CENQ VARCHAR(3) CI,
  IPI_PORCENT NUMERIC(15,4),
  PIS_CST SMALLINT,
  PIS_PORCENT NUMERIC(15,4),
  COFINS_CST SMALLINT,
  COFINS_PORCENT NUMERIC(15,4),
  IBSCBS_CST SMALLINT,
  CCLASSTRIB VARCHAR(6),
  IBS_PORCENT NUMERIC(15,4),
  IBS_MUN_PORCENT NUMERIC(15,4),
  CBS_PORCENT NUMERIC(15,4),
  IBS_PREDALIQ NUMERIC(15,4),
  CBS_PREDALIQ NUMERIC(15,4),
  IS_CST SMALLINT,
  CCLASSTRIB_IS VARCHAR(6),
  IS_PORCENT NUMERIC(15,4),
  COMB_CPRODANP VARCHAR(9) CI,
  COMB_PMIXGN NUMERIC(15,4),
  COMB_CODIF VARCHAR(21) CI,
  COMB_QTEMP NUMERIC(15,4),
  COMB_UFCONS VARCHAR(2) CI,
  CIDE_PORCENT NUMERIC(15,4),
  COMB_PGLP NUMERIC(15,4),
  COMB_PGNN NUMERIC(15,4),
  COMB_PGNI NUMERIC(15,4),
  COMB_VPART NUMERIC(15,4),
  VERSAO INTEGER DEFAULT 1 NOT NULL
)"),
                       {{"IDX_TRIB_DESCR", "DESCR"}}, InsertsTribPadrao()));

    // The key is the ID of the in-state profile itself, not a generated number, so a profile has
    // at most one link. The three foreign keys refuse to delete a profile of TRIB while a link
    // uses it. Since the rows are selected from TRIB, this table's commands must run after the
    // inserts of that one.
    t.push_back(Tabela(QStringLiteral("TRIB_INTER"), QStringLiteral(R"(
  ID_TRIB_INTERNO INTEGER NOT NULL PRIMARY KEY,
  ID_TRIB_FINAL INTEGER NOT NULL,
  ID_TRIB_REVENDA INTEGER NOT NULL,
  CONSTRAINT FK_TRIB_INTER_INTERNO FOREIGN KEY (ID_TRIB_INTERNO) REFERENCES TRIB (ID),
  CONSTRAINT FK_TRIB_INTER_FINAL FOREIGN KEY (ID_TRIB_FINAL) REFERENCES TRIB (ID),
  CONSTRAINT FK_TRIB_INTER_REVENDA FOREIGN KEY (ID_TRIB_REVENDA) REFERENCES TRIB (ID)
)"),
                       {{"IDX_TRIB_INTER_FINAL", "ID_TRIB_FINAL"}, {"IDX_TRIB_INTER_REVENDA", "ID_TRIB_REVENDA"}},
                       InsertsTribInterPadrao()));

    // Group, supplier and tax profile are required, and their foreign keys have no delete action,
    // so the server refuses to delete one that a product still uses. CPROD is unique without
    // regard to case or accents: abc1 and ABC1 collide. NCM, CEST and the bar codes are text,
    // which keeps their leading zeros.
    t.push_back(Tabela(QStringLiteral("PRODUTOS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  ID_GRUPO INTEGER NOT NULL,
  ID_FORNECEDOR INTEGER NOT NULL,
  ID_TRIB INTEGER NOT NULL,
  CPROD VARCHAR(60) CI,
  CBARRA VARCHAR(30) CI,
  CBARRATRIB VARCHAR(30) CI,
  CEAN VARCHAR(14) CI,
  VALOR_PROMO NUMERIC(15,4),
  CEANTRIB VARCHAR(14) CI,
  XPROD VARCHAR(120) CI,
  NCM VARCHAR(8),
  INFADPROD VARCHAR(500) CI,
  CEST VARCHAR(7),
  UCOM VARCHAR(6) CI,
  UTRIB VARCHAR(6) CI,
  ATIVO BOOLEAN,
  QTRIB NUMERIC(15,4),
  CUSTO NUMERIC(15,4),
  LUCRO NUMERIC(15,4),
  VENDA NUMERIC(15,4),
  ESTOQUE NUMERIC(15,4),
  MINIMO NUMERIC(15,4),
  BALANCA BOOLEAN,
  DATA_CADASTRO DATE,
  HORA_CADASTRO TIME,
  DATA_ALTERACAO DATE,
  HORA_ALTERACAO TIME,
  CATALOG BOOLEAN,
  CATALOG_INI DATE,
  CATALOG_FIM DATE,
  VERSAO INTEGER DEFAULT 1 NOT NULL,
  CONSTRAINT UNQ_PRODUTOS_CPROD UNIQUE (CPROD),
  CONSTRAINT FK_PRODUTOS_ID_GRUPO FOREIGN KEY (ID_GRUPO) REFERENCES PRODUTOS_GRUPOS (ID),
  CONSTRAINT FK_PRODUTOS_ID_FORNECEDOR FOREIGN KEY (ID_FORNECEDOR) REFERENCES FORNECEDORES (ID),
  CONSTRAINT FK_PRODUTOS_ID_TRIB FOREIGN KEY (ID_TRIB) REFERENCES TRIB (ID)
)"),
                       {{"IDX_PRODUTOS_CPROD", "CPROD"},
                        {"IDX_PRODUTOS_CBARRA", "CBARRA"},
                        {"IDX_PRODUTOS_XPROD", "XPROD"},
                        {"IDX_PRODUTOS_NCM", "NCM"},
                        {"IDX_PRODUTOS_MINIMO", "MINIMO"},
                        {"IDX_PRODUTOS_DATA_CADASTRO", "DATA_CADASTRO"},
                        {"IDX_PRODUTOS_DATA_ALTERACAO", "DATA_ALTERACAO"},
                        {"IDX_PRODUTOS_CEST", "CEST"},
                        {"IDX_PRODUTOS_CEAN", "CEAN"}}));

    // Deleting a product deletes its lots through the cascade, with no command from the program.
    // LOTE isn't unique, so the same lot can have several rows for one product. ID_USUARIO has no
    // foreign key, and the database accepts an ID that isn't in USUARIOS.
    t.push_back(Tabela(QStringLiteral("PRODUTO_LOTES"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  ID_PRODUTO INTEGER NOT NULL,
  LOTE VARCHAR(30) CI,
  ENTRADA DATE,
  VALIDADE DATE,
  QTD NUMERIC(15,4),
  DATA_CADASTRO DATE,
  HORA_CADASTRO TIME,
  ID_USUARIO INTEGER,
  CONSTRAINT FK_PRODUTO_LOTES_ID_PRODUTO FOREIGN KEY (ID_PRODUTO) REFERENCES PRODUTOS (ID) ON DELETE CASCADE
)"),
                       {{"IDX_PRODUTO_LOTES_ID_PRODUTO", "ID_PRODUTO"}, {"IDX_PRODUTO_LOTES_VALIDADE", "VALIDADE"}}));

    // The row holds its own description, unit and prices, in the same types as PRODUTOS, and no
    // foreign key links the two, so a later change to the product doesn't reach it by itself.
    // CPROD is unique: adding the same product again means updating QTD on its row, because a
    // second INSERT would be refused.
    t.push_back(Tabela(QStringLiteral("ETIQUETAS"), QStringLiteral(R"(
  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  CPROD VARCHAR(60) CI,
  XPROD VARCHAR(120) CI,
  UCOM VARCHAR(6) CI,
  VENDA NUMERIC(15,4),
  VALOR_PROMO NUMERIC(15,4),
  QTD INTEGER,
  CONSTRAINT UNQ_ETIQUETAS_CPROD UNIQUE (CPROD)
)")));

    return t;
}

}  // namespace QuorSchema
