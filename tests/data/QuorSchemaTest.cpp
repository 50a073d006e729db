// Testes do esquema sem banco: ordem, nomes, o que cada tabela cria e as linhas padrão.
#include "data/QuorSchema.h"
#include "data/QuorSchemaInterno.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace quor_schema_test {

namespace {

struct TEsperado {
    const char* Nome;
    // Counts separate CREATE INDEX commands only. CONFIG has 1 here although its primary key is
    // also backed by an index.
    int Indices;
    int Linhas;
};

// Ordem de criação, com quantos índices e linhas padrão vêm com cada tabela.
const TEsperado kEsperado[] = {
    {"CONFIG", 1, 0}, {"ESTACOES", 0, 0}, {"USUARIOS", 0, 1}, {"PERMISSOES", 0, 0},
    {"CLIENTES", 8, 1}, {"FORNECEDORES", 5, 1}, {"TRIB", 1, 24},
    {"TRIB_INTER", 2, 5}, {"PRODUTOS_GRUPOS", 0, 1}, {"PRODUTOS", 9, 0},
    {"PRODUTO_LOTES", 2, 0}, {"PRODUTO_VINCULO", 1, 0}, {"PRODUTO_IGNORADO", 0, 0},
    {"ENTRADA_XML", 3, 0}, {"ENTRADA_XML_ITENS", 2, 0}, {"DFE", 4, 0},
    {"DFE_NSU", 0, 1}, {"COMPRA_CHAVES", 0, 0}, {"MUNICIPIOS", 1, 0}, {"NCM", 1, 0},
    {"IBPT", 0, 0}, {"CEST", 0, 0}, {"ANP", 0, 0},
    {"CBENEF", 0, 0}, {"CFOP", 0, 0}, {"CENQ_IPI", 0, 0},
    {"CCLASSTRIB", 1, 0}, {"ABERTURAS_CAIXAS", 2, 0}, {"TIPOS_VENDA", 0, 4},
    {"VENDEDORES", 0, 1}, {"CAIXA_ITENS", 0, 0}, {"VENDAS", 1, 0},
    {"VENDA_ITENS", 0, 0}, {"FORMAS_PAGAMENTO", 0, 19}, {"BANDEIRAS_CARTAO", 0, 28},
    {"PAGAMENTOS", 2, 0}, {"PARCELAS", 3, 0}, {"DESPESA_GRUPOS", 0, 1},
    {"DESPESAS", 3, 0}, {"SANGRIAS", 2, 0}, {"CONTAS_PAGAR", 2, 0},
    {"CONTAS_PAGAR_DET", 0, 0}, {"AUDITORIA", 1, 0}, {"NF", 4, 0},
    {"NF_REF", 1, 0}, {"NF_ITENS", 1, 0}, {"NF_ITEM_ICMS", 0, 0},
    {"NF_ITEM_PIS", 0, 0}, {"NF_ITEM_COFINS", 0, 0}, {"NF_ITEM_IBSCBS", 0, 0},
    {"NF_ITEM_COMB", 1, 0}, {"NF_ITEM_COMB_ORIG", 1, 0}, {"NF_PAG", 0, 0},
    {"NF_DUP", 1, 0}, {"NF_REBOQUE", 1, 0}, {"NF_VOL", 1, 0},
    {"NF_VOL_LACRE", 1, 0}, {"NF_EVENTOS", 1, 0}, {"NF_ENVIOS", 1, 0}, {"NF_SUBSTITUICOES", 1, 0}, {"NUMEROS_TOMADOS", 0, 0}, {"CONTABILIDADES", 0, 0},
    {"NF_CONTABILIDADE", 1, 0}, {"CTE", 4, 0}, {"CTE_COMP", 1, 0},
    {"CTE_CARGA", 1, 0}, {"CTE_DOC", 1, 0}, {"CTE_DOC_ANT", 1, 0},
    {"CTE_IBSCBS", 1, 0}, {"CTE_EVENTOS", 1, 0}, {"MDFE", 4, 0},
    {"MDFE_CARREGA", 1, 0}, {"MDFE_PERCURSO", 1, 0}, {"MDFE_CONDUTOR", 1, 0},
    {"MDFE_REBOQUE", 1, 0}, {"MDFE_DESCARGA", 1, 0}, {"MDFE_DESC_DOC", 2, 0},
    {"MDFE_SEGURO", 1, 0}, {"MDFE_SEGURO_AVERB", 1, 0}, {"MDFE_EVENTOS", 1, 0}, {"DOC_ENVIOS", 2, 0},
    {"ETIQUETAS", 0, 0}, {"MESA_ITENS", 2, 0}, {"PEDIDOS", 3, 0},
    {"PEDIDO_ITENS", 1, 0},
};

// Exact search by name, with nullptr when there is no such table. The pointer refers to an element
// of the schema's own sequence, so it is valid only while that sequence lives.
const TTabelaSchema* Acha(const QString& nome)
{
    for (const TTabelaSchema& t : TabelasDoSchema())
        if (t.Nome == nome)
            return &t;
    return nullptr;
}

// Colunas e restrições de um CREATE TABLE, uma por item.
QStringList Definicoes(const TTabelaSchema& t)
{
    // value(0) gives an empty string when the table has no commands, and the result is then an
    // empty list instead of an out-of-range access.
    QString c = t.Comandos.value(0);
    const qsizetype ini = c.indexOf(QLatin1Char('('));
    // Takes the last closing parenthesis, since types such as NUMERIC(15,4) close their own before
    // the end of the table.
    const qsizetype fim = c.lastIndexOf(QLatin1Char(')'));
    QStringList defs;
    // Splits on line breaks and not on commas, because commas also occur inside items, as in
    // NUMERIC(15,4) or UNIQUE (CNPJ, CPF, IE). This relies on the SQL keeping one definition per
    // line; two on the same line would come out as one item.
    for (const QString& linha : c.mid(ini + 1, fim - ini - 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString l = linha.trimmed();
        // Only the separating comma at the end goes; the last definition has none and stays as it
        // is.
        if (l.endsWith(QLatin1Char(',')))
            l.chop(1);
        if (!l.isEmpty())
            defs << l;
    }
    return defs;
}

// Compares the whole first word, so ID doesn't match ID_CLIENTE. A missing table or column gives
// an empty string, which makes a comparison with the expected text fail instead of crashing.
QString Definicao(const QString& tabela, const QString& coluna)
{
    const TTabelaSchema* t = Acha(tabela);
    if (!t)
        return {};
    for (const QString& d : Definicoes(*t))
        if (d.section(QLatin1Char(' '), 0, 0) == coluna)
            return d;
    return {};
}

// Keeps the rows in the order in which the schema runs them; the tests below pick rows by position
// and depend on it.
QStringList Inserts(const QString& tabela)
{
    QStringList r;
    if (const TTabelaSchema* t = Acha(tabela))
        for (const QString& c : t->Comandos)
            if (c.startsWith(QStringLiteral("INSERT")))
                r << c;
    return r;
}

}  // namespace

TEST(QuorSchema, TabelasNaOrdemDeCriacaoComSeusIndicesELinhas)
{
    const auto& tabelas = TabelasDoSchema();
    // The loop uses the same index on both lists, so it must stop here if the sizes differ, or it
    // could read past the end of kEsperado.
    ASSERT_EQ(tabelas.size(), std::size(kEsperado));
    for (size_t i = 0; i < tabelas.size(); ++i) {
        const TTabelaSchema& t = tabelas[i];
        SCOPED_TRACE(t.Nome.toStdString());
        EXPECT_EQ(t.Nome, QString::fromLatin1(kEsperado[i].Nome));
        // Has to be an ASSERT, because the next line reads the first command.
        ASSERT_FALSE(t.Comandos.isEmpty());
        // The space and parenthesis after the name make the match exact: a command creating NF_REF
        // would not pass for NF.
        EXPECT_TRUE(t.Comandos[0].startsWith(QStringLiteral("CREATE TABLE ") + t.Nome + QStringLiteral(" (")));

        // CREATE TABLE, depois os índices da própria tabela, depois as linhas padrão.
        int indices = 0, linhas = 0;
        // Starts at 1 because command 0 is the CREATE TABLE checked above.
        for (qsizetype k = 1; k < t.Comandos.size(); ++k) {
            const QString& c = t.Comandos[k];
            if (c.startsWith(QStringLiteral("CREATE INDEX "))) {
                // `linhas` is still 0 while only indexes have been seen, so an index that comes
                // after an INSERT fails here.
                EXPECT_EQ(linhas, 0) << "índice depois de linha padrão";
                // Catches an index listed under one table but created on another.
                EXPECT_TRUE(c.contains(QStringLiteral(" ON ") + t.Nome + QStringLiteral(" ("))) << c.toStdString();
                ++indices;
            } else if (c.startsWith(QStringLiteral("INSERT INTO ") + t.Nome)) {
                ++linhas;
            } else {
                ADD_FAILURE() << "comando inesperado: " << c.toStdString();
            }
        }
        EXPECT_EQ(indices, kEsperado[i].Indices);
        EXPECT_EQ(linhas, kEsperado[i].Linhas);
    }
}

TEST(QuorSchema, ChavesEstrangeirasApontamParaTabelasJaCriadas)
{
    // Finds foreign keys that point to a column called ID, both in a column and in a table
    // constraint, and captures the target table.
    static const QRegularExpression refs(QStringLiteral("REFERENCES (\\w+) \\(ID\\)"));
    QSet<QString> criadas;
    int chaves = 0;
    for (const TTabelaSchema& t : TabelasDoSchema()) {
        auto it = refs.globalMatch(t.Comandos[0]);
        while (it.hasNext()) {
            const QString alvo = it.next().captured(1);
            // The table's own name is added only after this loop, so a reference to itself would
            // fail as well as one to a later table.
            EXPECT_TRUE(criadas.contains(alvo)) << t.Nome.toStdString() << " -> " << alvo.toStdString();
            ++chaves;
        }
        EXPECT_FALSE(criadas.contains(t.Nome)) << "tabela repetida: " << t.Nome.toStdString();
        criadas.insert(t.Nome);
    }
    // Fixes the total so that the loop can't pass with nothing checked, for instance if the SQL
    // spacing changed and the pattern stopped matching. Adding or removing a foreign key means
    // updating this number.
    EXPECT_EQ(chaves, 66);

    // As conferências sem índice também só apontam para tabelas criadas antes
    // da sua (e a sua existe).
    for (const QuorSchema::TConferenciaReferencias& c : QuorSchema::ConferenciasSemIndice()) {
        // Collects the tables created before the one under check; the search stops at its name
        // without including it.
        QSet<QString> antes;
        for (const TTabelaSchema& t : TabelasDoSchema()) {
            if (t.Nome == QLatin1String(c.Tabela)) break;
            antes.insert(t.Nome);
        }
        // If the name is never found, the loop doesn't break and the set holds every table, so
        // equal sizes mean that c.Tabela doesn't exist.
        EXPECT_NE(antes.size(), int(TabelasDoSchema().size())) << c.Tabela;
        for (const QuorSchema::TReferenciaConferida& r : c.Referencias)
            EXPECT_TRUE(antes.contains(QLatin1String(r.Tabela))) << c.Tabela << " -> " << r.Tabela;
    }
}

// Toda tabela tem a sua chave primária, menos o carrinho (lido sem índice,
// pelo terminal ou pela linha) e os impostos do item da NF, que ficam só com
// a chave estrangeira do item (por onde são sempre buscados).
TEST(QuorSchema, SoOCarrinhoEOsImpostosDoItemFicamSemChavePrimaria)
{
    // The comparison covers order too, so the function must return the five names in this
    // sequence.
    EXPECT_EQ(QuorSchema::TabelasSemChavePrimaria(),
              (QStringList{QStringLiteral("CAIXA_ITENS"), QStringLiteral("NF_ITEM_ICMS"), QStringLiteral("NF_ITEM_PIS"),
                           QStringLiteral("NF_ITEM_COFINS"), QStringLiteral("NF_ITEM_IBSCBS")}));
    for (const TTabelaSchema& t : TabelasDoSchema()) {
        SCOPED_TRACE(t.Nome.toStdString());
        const bool semChave = QuorSchema::TabelasSemChavePrimaria().contains(t.Nome);
        // The two values must be opposite: a listed table has no PRIMARY KEY text, and an unlisted
        // one must have it.
        EXPECT_NE(t.Comandos[0].contains(QStringLiteral("PRIMARY KEY")), semChave);
        if (semChave) {
            // Without a primary key the column still generates its own values, but nothing in this
            // definition makes them unique.
            EXPECT_EQ(Definicao(t.Nome, QStringLiteral("ID")), QStringLiteral("ID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL"));
            // The cart is left out because it isn't a child of NF_ITENS; the other four must be
            // deleted along with their item.
            if (t.Nome != QStringLiteral("CAIXA_ITENS")) {
                EXPECT_TRUE(t.Comandos[0].contains(QStringLiteral("FOREIGN KEY (ID_ITEM) REFERENCES NF_ITENS (ID) ON DELETE CASCADE")));
            }
        }
    }
    // Nada aponta para as tabelas sem chave.
    for (const TTabelaSchema& t : TabelasDoSchema())
        for (const QString& semChave : QuorSchema::TabelasSemChavePrimaria())
            EXPECT_FALSE(t.Comandos[0].contains(QStringLiteral("REFERENCES ") + semChave + QStringLiteral(" ")))
                << t.Nome.toStdString() << " -> " << semChave.toStdString();
}

// Firebird 3 não aceita nomes com mais de 31 caracteres; índices e restrições
// dividem o mesmo espaço de nomes de índices do banco.
TEST(QuorSchema, NomesCabemNoFirebird3ESaoUnicos)
{
    static const QRegularExpression nomeIndice(QStringLiteral("^CREATE INDEX (\\w+) ON"));
    static const QRegularExpression nomeRestricao(QStringLiteral("CONSTRAINT (\\w+) "));
    // Declared outside the loop, so names are compared across the whole schema and not just within
    // one table.
    QSet<QString> nomes;
    for (const TTabelaSchema& t : TabelasDoSchema()) {
        EXPECT_LE(t.Nome.size(), 31);
        for (const QString& d : Definicoes(t)) {
            const QString coluna = d.section(QLatin1Char(' '), 0, 0);
            // Lines that start with CONSTRAINT aren't columns; the names they carry are checked
            // further down.
            if (coluna != QStringLiteral("CONSTRAINT")) {
                EXPECT_LE(coluna.size(), 31) << coluna.toStdString();
            }
        }
        QStringList proprios;
        // Scans the whole CREATE TABLE, so it also finds constraints written inside a column, such
        // as PK_CONFIG, and not only those on a line of their own.
        for (auto it = nomeRestricao.globalMatch(t.Comandos[0]); it.hasNext();)
            proprios << it.next().captured(1);
        for (const QString& c : t.Comandos) {
            const auto m = nomeIndice.match(c);
            if (m.hasMatch())
                proprios << m.captured(1);
        }
        // Length and uniqueness are checked on constraints and indexes together, so an index named
        // like a constraint of another table fails too.
        for (const QString& n : proprios) {
            EXPECT_LE(n.size(), 31) << n.toStdString();
            EXPECT_FALSE(nomes.contains(n)) << "nome repetido: " << n.toStdString();
            nomes.insert(n);
        }
    }
}

TEST(QuorSchema, SqlQueRodaNoFirebird3E5)
{
    // These words belong to types and clauses that Firebird 3 doesn't have. BINARY and VARBINARY
    // are both listed because the word boundary keeps the first from matching inside the second.
    static const QRegularExpression proibidos(
        QStringLiteral("\\b(INT128|DECFLOAT|TIME ZONE|BINARY|VARBINARY|SKIP LOCKED)\\b"));
    // Rejects a shorthand such as VARCHAR(60) CI. The full form, VARCHAR(60) CHARACTER SET UTF8
    // COLLATE UNICODE_CI_AI, passes because no separate CI follows the parenthesis.
    static const QRegularExpression abreviacaoCI(QStringLiteral("\\) CI\\b"));
    for (const TTabelaSchema& t : TabelasDoSchema()) {
        for (const QString& c : t.Comandos) {
            SCOPED_TRACE(c.left(60).toStdString());
            // The semicolon is a terminator for script tools, not part of a single statement sent
            // to the server.
            EXPECT_FALSE(c.trimmed().endsWith(QLatin1Char(';')));
            EXPECT_FALSE(proibidos.match(c).hasMatch());
            EXPECT_FALSE(abreviacaoCI.match(c).hasMatch());
            // An odd count means a text literal was left open. Doubled quotes don't disturb this:
            // 'D''AGUA' has four.
            EXPECT_EQ(c.count(QLatin1Char('\'')) % 2, 0) << "aspas desbalanceadas";
        }
    }
}

TEST(QuorSchema, TiposDasColunas)
{
    // Each entry holds the complete definition, so a changed length, default, collation or NOT
    // NULL makes its case fail.
    const struct {
        const char* Tabela;
        const char* Definicao;
    } casos[] = {
        {"CONFIG", "ID INTEGER GENERATED BY DEFAULT AS IDENTITY CONSTRAINT PK_CONFIG PRIMARY KEY"},
        {"CONFIG", "CAMPO VARCHAR(60) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI"},
        {"USUARIOS", "SENHA VARCHAR(128) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI"},
        {"USUARIOS", "VERSAO INTEGER DEFAULT 1 NOT NULL"},
        {"CLIENTES", "CNPJ VARCHAR(14)"},
        {"CLIENTES", "LIMITE NUMERIC(15,4)"},
        {"VENDEDORES", "ID SMALLINT GENERATED BY DEFAULT AS IDENTITY CONSTRAINT PK_VENDEDORES PRIMARY KEY"},
        {"TIPOS_VENDA", "ID SMALLINT GENERATED BY DEFAULT AS IDENTITY CONSTRAINT PK_TIPOS_VENDA PRIMARY KEY"},
        {"FORMAS_PAGAMENTO", "ID INTEGER NOT NULL CONSTRAINT PK_FORMAS_PAGAMENTO PRIMARY KEY"},
        {"TRIB_INTER", "ID_TRIB_INTERNO INTEGER NOT NULL CONSTRAINT PK_TRIB_INTER PRIMARY KEY"},
        {"ABERTURAS_CAIXAS", "SALDO NUMERIC(15,4) COMPUTED BY (RECEITAS - DESPESAS)"},
        {"CAIXA_ITENS", "TOTAL NUMERIC(15,4) COMPUTED BY (ROUND((VALOR * QTD) - DESCONTO,2))"},
        {"VENDA_ITENS", "TOTAL NUMERIC(15,4) COMPUTED BY (ROUND((VALOR * QTD) - DESCONTO,2))"},
        {"MESA_ITENS", "TOTAL NUMERIC(15,4) COMPUTED BY (ROUND(VALOR * QTD, 2))"},
        {"PEDIDO_ITENS", "TOTAL NUMERIC(15,4) COMPUTED BY (ROUND(VALOR * QTD, 2))"},
        {"NF", "SERIE VARCHAR(3)"},
        {"NF", "XMOTIVO VARCHAR(1020) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI"},
        {"NF", "XML BLOB SUB_TYPE TEXT"},
        {"NF", "INFCPL VARCHAR(5000) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI"},
        {"NF", "ESTACAO VARCHAR(120)"},
        {"NF_ITEM_COMB", "ENC_VENCINI NUMERIC(15,3)"},
        {"NF_VOL", "PESOB NUMERIC(15,3)"},
        {"CTE", "SERIE SMALLINT"},
        {"CTE", "RNTRC VARCHAR(20)"},
        {"MDFE", "RNTRC VARCHAR(8)"},
        {"MDFE", "XMOTIVO VARCHAR(255) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI"},
        {"DFE", "NSU BIGINT NOT NULL"},
        {"DFE_NSU", "SERVICO SMALLINT NOT NULL CONSTRAINT PK_DFE_NSU PRIMARY KEY"},
        {"NCM", "COD VARCHAR(8) NOT NULL CONSTRAINT PK_NCM PRIMARY KEY"},
        {"CCLASSTRIB", "DESCR VARCHAR(1024) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI"},
        {"CONTABILIDADES", "ID INTEGER NOT NULL CONSTRAINT PK_CONTABILIDADES PRIMARY KEY"},
    };
    for (const auto& c : casos) {
        // The column name comes from the expected text itself: "CNPJ VARCHAR(14)" gives CNPJ,
        // which is then looked up in the table.
        const QString coluna = QString::fromLatin1(c.Definicao).section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(Definicao(QString::fromLatin1(c.Tabela), coluna), QString::fromLatin1(c.Definicao))
            << c.Tabela << "." << coluna.toStdString();
    }
    EXPECT_EQ(Definicoes(*Acha(QStringLiteral("NF"))).size(), 132 + 1);  // colunas + a restrição única
}

TEST(QuorSchema, RestricoesECascatas)
{
    const struct {
        const char* Tabela;
        const char* Restricao;
    } casos[] = {
        {"USUARIOS", "CONSTRAINT UNQ_USUARIO_NOME UNIQUE (NOME)"},
        {"PERMISSOES", "CONSTRAINT PK_PERMISSOES PRIMARY KEY (ID_USUARIO, PERMISSAO)"},
        {"CLIENTES", "CONSTRAINT UNQ_CLIENTES_CNPJ_CPF_IE UNIQUE (CNPJ, CPF, IE)"},
        {"PRODUTO_LOTES",
         "CONSTRAINT FK_PRODUTO_LOTES_ID_PRODUTO FOREIGN KEY (ID_PRODUTO) REFERENCES PRODUTOS (ID) ON DELETE CASCADE"},
        {"PARCELAS",
         "CONSTRAINT FK_PARCELAS_ID_CLIENTE FOREIGN KEY (ID_CLIENTE) REFERENCES CLIENTES (ID) ON DELETE CASCADE"},
        {"VENDAS", "CONSTRAINT FK_VENDAS_ID_CLIENTE FOREIGN KEY (ID_CLIENTE) REFERENCES CLIENTES (ID)"},
        {"NF_ITEM_COMB_ORIG",
         "CONSTRAINT FK_NF_ITEM_COMB_ORIG FOREIGN KEY (ID_COMB) REFERENCES NF_ITEM_COMB (ID) ON DELETE CASCADE"},
        {"MDFE_DESC_DOC",
         "CONSTRAINT FK_MDFE_DESC_DOC_ID_DESC FOREIGN KEY (ID_DESCARGA) REFERENCES MDFE_DESCARGA (ID) ON DELETE CASCADE"},
        {"ENTRADA_XML_ITENS",
         "CONSTRAINT FK_ENTRADA_XML_ITENS_ID_PRODUTO FOREIGN KEY (ID_PRODUTO) REFERENCES PRODUTOS (ID) ON DELETE SET NULL"},
        {"DFE", "CONSTRAINT FK_DFE_ID_ENTRADA FOREIGN KEY (ID_ENTRADA) REFERENCES ENTRADA_XML (ID) ON DELETE SET NULL"},
        {"DFE", "CONSTRAINT UNQ_DFE_SERVICO_NSU UNIQUE (SERVICO, NSU)"},
        {"CTE", "CONSTRAINT UNQ_CTE_MODELO_SERIE_NCT UNIQUE (MODELO, SERIE, NCT)"},
    };
    for (const auto& c : casos) {
        const TTabelaSchema* t = Acha(QString::fromLatin1(c.Tabela));
        // Stops before the pointer is dereferenced on the next line.
        ASSERT_NE(t, nullptr) << c.Tabela;
        // Compares whole items, not fragments. VENDAS is therefore held to a customer key without
        // a cascade, while the one in PARCELAS must end in ON DELETE CASCADE.
        EXPECT_TRUE(Definicoes(*t).contains(QString::fromLatin1(c.Restricao))) << c.Restricao;
    }

    // Toda tabela filha dos documentos fiscais cai junto com o pai.
    static const QRegularExpression fk(QStringLiteral("FOREIGN KEY \\(\\w+\\) REFERENCES (\\w+) \\(ID\\)(.*)$"));
    for (const TTabelaSchema& t : TabelasDoSchema()) {
        // The underscore leaves out the parent tables NF, CTE and MDFE themselves and keeps only
        // those named after them.
        if (!(t.Nome.startsWith(QStringLiteral("NF_")) || t.Nome.startsWith(QStringLiteral("CTE_")) ||
              t.Nome.startsWith(QStringLiteral("MDFE_"))))
            continue;
        for (const QString& d : Definicoes(t)) {
            const auto m = fk.match(d);
            if (m.hasMatch()) {
                // The second capture is everything after "(ID)". A key with no delete rule gives
                // an empty text and fails, and so does ON DELETE SET NULL.
                EXPECT_EQ(m.captured(2), QStringLiteral(" ON DELETE CASCADE")) << d.toStdString();
            }
        }
    }
}

TEST(QuorSchema, LinhasPadrao)
{
    // Compares the full list, so an extra row fails as much as a changed one.
    EXPECT_EQ(Inserts(QStringLiteral("USUARIOS")),
              QStringList{QStringLiteral("INSERT INTO USUARIOS (NOME, SENHA, ATIVO) VALUES ('GERENTE', '5EA', TRUE)")});
    EXPECT_EQ(Inserts(QStringLiteral("CLIENTES")),
              QStringList{QStringLiteral("INSERT INTO CLIENTES(INDIEDEST, RAZAO, FANTASIA, UF, ATIVO) VALUES(9, "
                                         "'CONSUMIDOR SEM CADASTRO', 'VENDA BALCAO', 'PR', TRUE)")});
    EXPECT_EQ(Inserts(QStringLiteral("FORNECEDORES")),
              QStringList{QStringLiteral(
                  "INSERT INTO FORNECEDORES(RAZAO, FANTASIA, ATIVO) VALUES('PADRAO', 'PADRAO', TRUE)")});
    EXPECT_EQ(Inserts(QStringLiteral("DFE_NSU")),
              QStringList{QStringLiteral(
                  "INSERT INTO DFE_NSU (SERVICO, ULTNSU, MAXNSU, CSTAT_ULTIMA) VALUES (55, 0, 0, 0)")});

    const QStringList trib = Inserts(QStringLiteral("TRIB"));
    // The positions read below go up to 23, so a shorter list has to end the test here.
    ASSERT_EQ(trib.size(), 24);
    EXPECT_EQ(trib[0], QStringLiteral(
                           "INSERT INTO TRIB (DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, PIS_CST, COFINS_CST, IPI_CST, "
                           "IBSCBS_CST, CCLASSTRIB, IBS_PORCENT, CBS_PORCENT, IS_CST, CCLASSTRIB_IS, IS_PORCENT) "
                           "VALUES ('REVENDA TRIBUTADO', '5102', 0, 102, 49, 49, 99, -1, '', 0, 0, -1, '', 0)"));
    EXPECT_TRUE(trib[1].contains(QStringLiteral("'REVENDA SUBSTITUIÇÃO TRIBUTÁRIA', '5405', 0, 500,")));
    // This row follows the 14 common columns with seven more, and the checked text runs on into
    // VALUES to keep columns and values aligned. The values 68.7520, 17.8975 and 13.3505 add up to
    // 100.
    EXPECT_TRUE(trib[22].contains(
        QStringLiteral(", COMB_CPRODANP, ICMS_ADREM_RET, COMB_UFCONS, COMB_PGLP, COMB_PGNN, COMB_PGNI, COMB_VPART) "
                       "VALUES ('REVENDA GLP - MONOFASICO', '5656', 0, 61, 4, 4, 99, -1, '', 0, 0, -1, '', 0, "
                       "'210203001', 1.47, 'PR', 68.7520, 17.8975, 13.3505, 6.17)")));
    // Here only two extra columns follow the common ones, so the rows of TRIB don't all share one
    // column list.
    EXPECT_TRUE(trib[23].endsWith(QStringLiteral(", COMB_CPRODANP, COMB_UFCONS) VALUES "
                                                 "('REVENDA LUBRIFICANTE - SUBSTITUIÇÃO TRIBUTÁRIA', '5656', 0, 500, "
                                                 "49, 49, 99, -1, '', 0, 0, -1, '', 0, '620501001', 'PR')")));

    // These rows find the TRIB ids by description, since the TRIB inserts don't set an ID. TRIB
    // must be filled first, and a description changed there but not here would make the SELECT
    // return nothing and insert no row, without an error.
    const QStringList inter = Inserts(QStringLiteral("TRIB_INTER"));
    ASSERT_EQ(inter.size(), 5);
    EXPECT_EQ(inter[0],
              QStringLiteral("INSERT INTO TRIB_INTER (ID_TRIB_INTERNO, ID_TRIB_FINAL, ID_TRIB_REVENDA) SELECT FIRST 1 "
                             "I.ID, F.ID, R.ID FROM TRIB I, TRIB F, TRIB R WHERE I.DESCR = 'REVENDA TRIBUTADO' AND "
                             "F.DESCR = 'REVENDA TRIBUTADO - INTERESTADUAL - CONSUMIDOR FINAL' AND R.DESCR = "
                             "'REVENDA TRIBUTADO - INTERESTADUAL - CONTRIBUINTE' ORDER BY I.ID, F.ID, R.ID"));
    // This form joins TRIB only twice and uses F.ID for both the second and third columns, so one
    // description serves the two cases.
    EXPECT_EQ(inter[4],
              QStringLiteral("INSERT INTO TRIB_INTER (ID_TRIB_INTERNO, ID_TRIB_FINAL, ID_TRIB_REVENDA) SELECT FIRST 1 "
                             "I.ID, F.ID, F.ID FROM TRIB I, TRIB F WHERE I.DESCR = 'DEVOLUCAO DE VENDA ST - DENTRO DO "
                             "ESTADO' AND F.DESCR = 'DEVOLUCAO DE VENDA ST - FORA DO ESTADO' ORDER BY I.ID, F.ID"));

    const QStringList formas = Inserts(QStringLiteral("FORMAS_PAGAMENTO"));
    ASSERT_EQ(formas.size(), 19);
    // The ID is written explicitly and isn't the position: the row at index 12 has ID 18.
    EXPECT_EQ(formas[12], QStringLiteral("INSERT INTO FORMAS_PAGAMENTO (ID, DESCR) VALUES (18, 'TRANSFERÊNCIA BANCÁRIA')"));
    EXPECT_TRUE(formas[18].endsWith(QStringLiteral("(99, 'OUTROS')")));
    const QStringList bandeiras = Inserts(QStringLiteral("BANDEIRAS_CARTAO"));
    ASSERT_EQ(bandeiras.size(), 28);
    // IDs run one ahead of the index here, 27 at index 26, and then jump to 99 on the last row.
    EXPECT_TRUE(bandeiras[26].endsWith(QStringLiteral("(27, 'TICKET')")));
    EXPECT_TRUE(bandeiras[27].endsWith(QStringLiteral("(99, 'OUTROS')")));
    // value(3) returns an empty string if there are fewer than four rows, so a short list fails
    // the comparison instead of reading out of range.
    EXPECT_EQ(Inserts(QStringLiteral("TIPOS_VENDA")).value(3),
              QStringLiteral("INSERT INTO TIPOS_VENDA (DESCR) VALUES ('IRREGULAR')"));
}

TEST(QuorSchema, AspasDobramAsInternas)
{
    // The inner quote is doubled and the outer pair is added by the function, so callers must not
    // add quotes of their own.
    EXPECT_EQ(QuorSchema::Aspas(QStringLiteral("D'AGUA")), QStringLiteral("'D''AGUA'"));
    // A null QString still becomes an empty text literal, not the SQL keyword NULL.
    EXPECT_EQ(QuorSchema::Aspas(QString()), QStringLiteral("''"));
}

}  // namespace quor_schema_test
