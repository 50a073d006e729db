/*
 * Turns compact table descriptions into the SQL commands that create the database, and delivers
 * the tables in an order that foreign keys accept. The area functions call Tabela, which uses
 * CriaTabela and CriaIndice to expand the shorthand of the column text. TabelasDoSchema gathers
 * those areas by name and lists them again in the sequence of OrdemDeCriacao, so the order inside
 * an area doesn't matter. A new table needs both a definition in an area and a place in that
 * sequence.
 */
#include "data/QuorSchema.h"
#include "data/QuorSchemaInterno.h"

#include <QHash>
#include <QRegularExpression>

namespace QuorSchema {

const QStringList& TabelasSemChavePrimaria()
{
    static const QStringList tabelas = {QStringLiteral("CAIXA_ITENS"), QStringLiteral("NF_ITEM_ICMS"),
                                        QStringLiteral("NF_ITEM_PIS"), QStringLiteral("NF_ITEM_COFINS"),
                                        QStringLiteral("NF_ITEM_IBSCBS")};
    return tabelas;
}

// Works on the column text by substitution alone, without parsing it, so the definitions must keep
// to the two written forms that the expressions look for.
QString CriaTabela(const QString& nome, const QString& colunas)
{
    // "VARCHAR(60) CI" -> "VARCHAR(60) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI"
    static const QRegularExpression abreviacaoCI(QStringLiteral("\\)\\s+CI\\b"));
    // A chave primária escrita na coluna ganha o nome PK_<tabela>: o nome que
    // o servidor daria (RDB$PRIMARYnn) sai de um contador que uma queda no
    // meio da criação pode deixar para trás, e nada do banco deve depender dele.
    static const QRegularExpression chaveSemNome(QStringLiteral("(?<!\\w)PRIMARY KEY(?!\\s*\\()"));
    // The definitions are raw strings that start and end with a line break. Trimming drops these,
    // and the command puts its own around the body.
    QString corpo = colunas.trimmed();
    // The closing parenthesis is part of the match, so the shorthand works only after a type with
    // a length. The word boundary keeps a longer word that starts with CI from being cut.
    corpo.replace(abreviacaoCI, QStringLiteral(") ") + QLatin1String(kColacaoCI));
    // In CONFIG, "IDENTITY PRIMARY KEY" becomes "IDENTITY CONSTRAINT PK_CONFIG PRIMARY KEY". A key
    // followed by a parenthesis is left as it stands: PERMISSOES already names its two-column key,
    // and a second CONSTRAINT before it would be invalid SQL.
    corpo.replace(chaveSemNome, QStringLiteral("CONSTRAINT PK_") + nome + QStringLiteral(" PRIMARY KEY"));
    return QStringLiteral("CREATE TABLE ") + nome + QStringLiteral(" (\n  ") + corpo + QStringLiteral("\n)");
}

QString CriaIndice(const QString& indice, const QString& tabela, const QString& colunas)
{
    return QStringLiteral("CREATE INDEX ") + indice + QStringLiteral(" ON ") + tabela + QStringLiteral(" (") +
           colunas + QStringLiteral(")");
}

// The commands run in the order they are added: the table, its indexes, then the default rows. The
// later ones need the table to exist.
TTabelaSchema Tabela(const QString& nome, const QString& colunas,
                     std::initializer_list<std::pair<const char*, const char*>> indices,
                     const QStringList& linhasPadrao)
{
    TTabelaSchema t;
    t.Nome = nome;
    t.Comandos << CriaTabela(nome, colunas);
    for (const auto& [indice, cols] : indices)
        t.Comandos << CriaIndice(QString::fromUtf8(indice), nome, QString::fromUtf8(cols));
    t.Comandos << linhasPadrao;
    return t;
}

// Makes an SQL text literal by doubling the quotes inside: D'AGUA becomes 'D''AGUA'. A single
// quote left as it was would end the literal early.
QString Aspas(const QString& texto)
{
    QString s = texto;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

const QStringList& OrdemDeCriacao()
{
    // A table comes after those it references. PRODUTOS follows PRODUTOS_GRUPOS, FORNECEDORES and
    // TRIB, and PRODUTO_LOTES follows PRODUTOS. TRIB_INTER has a second reason to follow TRIB: its
    // default rows are selected from the rows of TRIB.
    static const QStringList ordem = {
        QStringLiteral("CONFIG"),
        QStringLiteral("ESTACOES"),
        QStringLiteral("USUARIOS"),
        QStringLiteral("PERMISSOES"),
        QStringLiteral("CLIENTES"),
        QStringLiteral("FORNECEDORES"),
        QStringLiteral("TRIB"),
        QStringLiteral("TRIB_INTER"),
        QStringLiteral("PRODUTOS_GRUPOS"),
        QStringLiteral("PRODUTOS"),
        QStringLiteral("PRODUTO_LOTES"),
        QStringLiteral("PRODUTO_VINCULO"),
        QStringLiteral("PRODUTO_IGNORADO"),
        QStringLiteral("ENTRADA_XML"),
        QStringLiteral("ENTRADA_XML_ITENS"),
        QStringLiteral("DFE"),
        QStringLiteral("DFE_NSU"),
        QStringLiteral("COMPRA_CHAVES"),
        QStringLiteral("MUNICIPIOS"),
        QStringLiteral("NCM"),
        QStringLiteral("IBPT"),
        QStringLiteral("CEST"),
        QStringLiteral("ANP"),
        QStringLiteral("CBENEF"),
        QStringLiteral("CFOP"),
        QStringLiteral("CENQ_IPI"),
        QStringLiteral("CCLASSTRIB"),
        QStringLiteral("ABERTURAS_CAIXAS"),
        QStringLiteral("TIPOS_VENDA"),
        QStringLiteral("VENDEDORES"),
        QStringLiteral("CAIXA_ITENS"),
        QStringLiteral("VENDAS"),
        QStringLiteral("VENDA_ITENS"),
        QStringLiteral("FORMAS_PAGAMENTO"),
        QStringLiteral("BANDEIRAS_CARTAO"),
        QStringLiteral("PAGAMENTOS"),
        QStringLiteral("PARCELAS"),
        QStringLiteral("DESPESA_GRUPOS"),
        QStringLiteral("DESPESAS"),
        QStringLiteral("SANGRIAS"),
        QStringLiteral("CONTAS_PAGAR"),
        QStringLiteral("CONTAS_PAGAR_DET"),
        QStringLiteral("AUDITORIA"),
        QStringLiteral("NF"),
        QStringLiteral("NF_REF"),
        QStringLiteral("NF_ITENS"),
        QStringLiteral("NF_ITEM_ICMS"),
        QStringLiteral("NF_ITEM_PIS"),
        QStringLiteral("NF_ITEM_COFINS"),
        QStringLiteral("NF_ITEM_IBSCBS"),
        QStringLiteral("NF_ITEM_COMB"),
        QStringLiteral("NF_ITEM_COMB_ORIG"),
        QStringLiteral("NF_PAG"),
        QStringLiteral("NF_DUP"),
        QStringLiteral("NF_REBOQUE"),
        QStringLiteral("NF_VOL"),
        QStringLiteral("NF_VOL_LACRE"),
        QStringLiteral("NF_EVENTOS"),
        QStringLiteral("NF_ENVIOS"),
        QStringLiteral("NF_SUBSTITUICOES"),
        QStringLiteral("NUMEROS_TOMADOS"),
        QStringLiteral("CONTABILIDADES"),
        QStringLiteral("NF_CONTABILIDADE"),
        QStringLiteral("CTE"),
        QStringLiteral("CTE_COMP"),
        QStringLiteral("CTE_CARGA"),
        QStringLiteral("CTE_DOC"),
        QStringLiteral("CTE_DOC_ANT"),
        QStringLiteral("CTE_IBSCBS"),
        QStringLiteral("CTE_EVENTOS"),
        QStringLiteral("MDFE"),
        QStringLiteral("MDFE_CARREGA"),
        QStringLiteral("MDFE_PERCURSO"),
        QStringLiteral("MDFE_CONDUTOR"),
        QStringLiteral("MDFE_REBOQUE"),
        QStringLiteral("MDFE_DESCARGA"),
        QStringLiteral("MDFE_DESC_DOC"),
        QStringLiteral("MDFE_SEGURO"),
        QStringLiteral("MDFE_SEGURO_AVERB"),
        QStringLiteral("MDFE_EVENTOS"),
        QStringLiteral("DOC_ENVIOS"),
        QStringLiteral("ETIQUETAS"),
        QStringLiteral("MESA_ITENS"),
        QStringLiteral("PEDIDOS"),
        QStringLiteral("PEDIDO_ITENS"),
    };
    return ordem;
}

}  // namespace QuorSchema

const std::vector<TTabelaSchema>& TabelasDoSchema()
{
    // The list is built on the first call and kept for the life of the process, so the returned
    // reference stays valid. C++ runs this initialisation once even when two threads arrive
    // together.
    static const std::vector<TTabelaSchema> tabelas = [] {
        using namespace QuorSchema;
        // Keyed by name, so a table defined in two areas would keep only the later definition.
        QHash<QString, TTabelaSchema> porNome;
        for (const auto& area : {TabelasCadastros(), TabelasVendas(), TabelasNF(), TabelasCTeMDFe(),
                                 TabelasCompras(), TabelasReferencia()})
            for (const TTabelaSchema& t : area)
                porNome.insert(t.Nome, t);
        std::vector<TTabelaSchema> lista;
        lista.reserve(OrdemDeCriacao().size());
        for (const QString& nome : OrdemDeCriacao()) {
            auto it = porNome.constFind(nome);
            // With assertions on, a name without a definition stops the program; with them off,
            // the test below leaves that table out of the list.
            Q_ASSERT_X(it != porNome.constEnd(), "TabelasDoSchema", "tabela da ordem sem definição");
            if (it != porNome.constEnd())
                lista.push_back(*it);
        }
        // This catches the opposite slip: a table defined in an area but missing from the sequence
        // is never looked up above, so it would be left out without a sign.
        Q_ASSERT_X(porNome.size() == OrdemDeCriacao().size(), "TabelasDoSchema",
                   "tabela definida fora da ordem de criação");
        return lista;
    }();
    return tabelas;
}
