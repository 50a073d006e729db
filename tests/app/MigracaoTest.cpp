// Migração do sistema antigo: um banco "antigo" montado por script, copiado
// pelo gbak, e a migração inteira contra o banco do programa — contagens,
// valores, linhas recusadas, XMLs resgatados, numeração das identidades, a
// falha no meio da cópia que não deixa nada, o pré-voo que recusa destino com
// venda, e o controlador com a senha do suporte.
#include "data/QuorCore.h"
#include "data/QuorPermissoes.h"
#include "app/controller.migracao.h"
#include "app/model.migracao.h"
#include "app/thread.migracao.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "tests/app/AuditoriaTesteBase.h"
#include "tests/support/Ferramentas.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace migracao_test {

namespace {

// Chaves de acesso de teste (44 dígitos): NF-e 55 série 1 nº 123 e 124,
// NFC-e 65 série 2 nº 7, CT-e 57 série 1 nº 9.
const QString ChaveNFe123 = QStringLiteral("41230512345678000190550010000001231000001230");
// Used by the row with CSTAT 101. Its XML is stored in the old database like the others, but it
// must not be written to disk.
const QString ChaveNFe124 = QStringLiteral("41230512345678000190550010000001241000001240");
// In an access key the two digits of the state are followed by year and month, the CNPJ, the
// model, the series and the number. Here that gives 2408, then 65, 002 and 000000007. The row with
// this key has no date, so 2024/08 has to come from these digits.
const QString ChaveNFCe7 = QStringLiteral("41240812345678000190650020000000071000000070");
// The old CTE table has no column for series or number, so the "Série 001" and the 9 in the report
// can only come from this key.
const QString ChaveCTe9 = QStringLiteral("41230612345678000190570010000000091000000090");

// O banco do sistema antigo: só as colunas que a migração lê pelo nome e
// algumas que ficam para trás.
const char* const EsquemaAntigo[] = {
    "CREATE TABLE VENDEDORES (ID SMALLINT NOT NULL PRIMARY KEY, NOME VARCHAR(30), ATIVO BOOLEAN)",
    "CREATE TABLE CLIENTES (ID INTEGER NOT NULL PRIMARY KEY, RAZAO VARCHAR(60), CPF VARCHAR(11), UF VARCHAR(2), "
    "LIMITE NUMERIC(15,4), ATIVO BOOLEAN, FIDELIDADE INTEGER)",
    "CREATE TABLE FORNECEDORES (ID INTEGER NOT NULL PRIMARY KEY, RAZAO VARCHAR(60), FANTASIA VARCHAR(60), ATIVO BOOLEAN)",
    "CREATE TABLE PRODUTOS_GRUPOS (ID INTEGER NOT NULL PRIMARY KEY, DESCR VARCHAR(30))",
    "CREATE TABLE PRODUTOS (ID INTEGER NOT NULL PRIMARY KEY, ID_GRUPO INTEGER, ID_FORNECEDOR INTEGER, CPROD "
    "VARCHAR(60), XPROD VARCHAR(120), NCM VARCHAR(8), CEST VARCHAR(7), ORIGEM SMALLINT, VENDA NUMERIC(15,4), ESTOQUE "
    "NUMERIC(15,4), ATIVO BOOLEAN)",
    "CREATE TABLE PRODUTOS_TRIB (ID INTEGER NOT NULL PRIMARY KEY, NCM VARCHAR(8), CEST VARCHAR(7), CFOP VARCHAR(4), "
    "ICMS_CST SMALLINT)",
    "CREATE TABLE ABERTURAS_CAIXAS (ID INTEGER NOT NULL PRIMARY KEY, ID_USUARIO INTEGER, NCAIXA INTEGER, "
    "DATA_ABERTURA DATE, TROCO NUMERIC(15,4), ABERTO BOOLEAN)",
    "CREATE TABLE TIPOS_VENDA (ID SMALLINT NOT NULL PRIMARY KEY, DESCR VARCHAR(30))",
    "CREATE TABLE FORMAS_PAGAMENTO (ID INTEGER NOT NULL PRIMARY KEY, DESCR VARCHAR(50))",
    "CREATE TABLE BANDEIRAS_CARTAO (ID INTEGER NOT NULL PRIMARY KEY, DESCR VARCHAR(30))",
    "CREATE TABLE VENDAS (ID INTEGER NOT NULL PRIMARY KEY, ID_CLIENTE INTEGER, ID_USUARIO INTEGER, ID_VENDEDOR "
    "INTEGER, ID_TIPO_VENDA INTEGER, ID_ABERTURA_CAIXA INTEGER, DATA DATE, ATIVO BOOLEAN)",
    "CREATE TABLE VENDA_ITENS (ID INTEGER NOT NULL PRIMARY KEY, ID_VENDA INTEGER, ID_PRODUTO INTEGER, DESCR "
    "VARCHAR(120), VALOR NUMERIC(15,4), QTD NUMERIC(15,4), DESCONTO NUMERIC(15,4), TOTAL NUMERIC(15,4) COMPUTED BY "
    "(ROUND((VALOR * QTD) - DESCONTO, 2)))",
    "CREATE TABLE PARCELAS (ID INTEGER NOT NULL PRIMARY KEY, ID_VENDA INTEGER, ID_CLIENTE INTEGER, ID_USUARIO "
    "INTEGER, DESCR VARCHAR(5), VALOR NUMERIC(15,4), VENCIMENTO DATE, ATIVO BOOLEAN)",
    "CREATE TABLE PAGAMENTOS (ID INTEGER NOT NULL PRIMARY KEY, ID_VENDA INTEGER, ID_ABERTURA_CAIXA INTEGER, "
    "ID_FORMA_PAGAMENTO INTEGER, ID_USUARIO INTEGER, ID_BANDEIRA INTEGER, ID_PARCELA INTEGER, VALOR NUMERIC(15,4), "
    "TROCO NUMERIC(15,4), ATIVO BOOLEAN)",
    "CREATE TABLE DESPESA_GRUPOS (ID INTEGER NOT NULL PRIMARY KEY, DESCR VARCHAR(30))",
    "CREATE TABLE DESPESAS (ID INTEGER NOT NULL PRIMARY KEY, ID_GRUPO INTEGER, ID_ABERTURA_CAIXA INTEGER, ID_USUARIO "
    "INTEGER, DESCR VARCHAR(60), VALOR NUMERIC(15,4), ATIVO BOOLEAN)",
    "CREATE TABLE CONTAS_PAGAR (ID INTEGER NOT NULL PRIMARY KEY, DESCR VARCHAR(100), VALOR NUMERIC(15,4), VENCIMENTO "
    "DATE)",
    "CREATE TABLE NF (ID INTEGER NOT NULL PRIMARY KEY, \"MOD\" VARCHAR(2), SERIE VARCHAR(3), NNF VARCHAR(9), CHAVE "
    "VARCHAR(50), DATA_EMISSAO TIMESTAMP, CSTAT INTEGER, XML BLOB SUB_TYPE TEXT)",
    "CREATE TABLE CTE (ID INTEGER NOT NULL PRIMARY KEY, CHAVE VARCHAR(50), DHEMI TIMESTAMP, CSTAT INTEGER, XML BLOB "
    "SUB_TYPE TEXT)",
};

// The old tables have primary keys but no foreign keys, so rows may point to clients, groups or
// products that do not exist, and the tests rely on such rows. The amounts are tied together too:
// sale 1 is 5 x 2 = 10 and fully paid, sale 2 is 30 with 15 paid, sale 3 is 0.5 x 7 - 0.5 = 3 and
// fully paid. A changed value here shifts totals, flags and next IDs expected below.
QStringList DadosAntigos()
{
    return {
        "INSERT INTO VENDEDORES VALUES (1, 'ANA', TRUE)",
        "INSERT INTO VENDEDORES VALUES (2, 'BETO', TRUE)",
        "INSERT INTO CLIENTES VALUES (1, 'CONSUMIDOR', NULL, 'PR', 0, TRUE, 0)",
        "INSERT INTO CLIENTES VALUES (2, 'JOAO DA SILVA', '11144477735', 'PR', 500, TRUE, 10)",
        "INSERT INTO CLIENTES VALUES (3, 'MARIA SOUZA', '52998224725', 'PR', 800, TRUE, 0)",
        "INSERT INTO FORNECEDORES VALUES (1, 'PADRAO', 'PADRAO', TRUE)",
        "INSERT INTO FORNECEDORES VALUES (5, 'DISTRIBUIDORA', 'DIST', TRUE)",
        "INSERT INTO PRODUTOS_GRUPOS VALUES (1, 'GERAL')",
        "INSERT INTO PRODUTOS_GRUPOS VALUES (2, 'BEBIDAS')",
        "INSERT INTO PRODUTOS_TRIB VALUES (1, '22030000', '0302100', '5405', 500)",
        "INSERT INTO PRODUTOS_TRIB VALUES (2, '19059090', '', '5102', 102)",
        "INSERT INTO PRODUTOS_TRIB VALUES (3, '33049990', '2000100', '5102', 101)",
        "INSERT INTO PRODUTOS VALUES (1, 2, 5, 'CERV', 'CERVEJA LATA', '22030000', '0302100', 0, 5, 10, TRUE)",
        // grupo 9 não existe: vai para o menor grupo
        "INSERT INTO PRODUTOS VALUES (2, 9, 1, 'PAO', 'PAO FRANCES', '19059090', '', 0, 0.5, 3.5, TRUE)",
        "INSERT INTO PRODUTOS VALUES (3, 1, 1, 'CREME', 'CREME IMPORTADO', '33049990', '2000100', 2, 30, 1, TRUE)",
        "INSERT INTO PRODUTOS VALUES (4, 1, 1, 'AVULSO', 'AVULSO', '99999999', NULL, 0, 1, 0, TRUE)",
        "INSERT INTO ABERTURAS_CAIXAS VALUES (1, 7, 3, '2024-01-10', 50, FALSE)",
        "INSERT INTO ABERTURAS_CAIXAS VALUES (2, 7, 1, '2024-01-11', 20, TRUE)",
        "INSERT INTO TIPOS_VENDA VALUES (1, 'A VISTA')",
        "INSERT INTO TIPOS_VENDA VALUES (2, 'PARCELADA')",
        "INSERT INTO TIPOS_VENDA VALUES (4, 'ALTERADA')",
        "INSERT INTO FORMAS_PAGAMENTO VALUES (1, 'DINHEIRO')",
        "INSERT INTO FORMAS_PAGAMENTO VALUES (3, 'CARTÃO DE CRÉDITO')",
        "INSERT INTO BANDEIRAS_CARTAO VALUES (1, 'VISA')",
        // 1: à vista em dinheiro com troco; 2: parcelada em duas, uma paga;
        // 3: cliente que não existe mais, cartão com bandeira 0; 5: sem itens.
        "INSERT INTO VENDAS VALUES (1, 2, 7, 2, 1, 1, '2024-01-10', TRUE)",
        "INSERT INTO VENDAS VALUES (2, 3, 7, NULL, 1, 1, '2024-01-10', TRUE)",
        "INSERT INTO VENDAS VALUES (3, 99, 7, 1, 1, 2, '2024-01-11', TRUE)",
        "INSERT INTO VENDAS VALUES (5, 1, 7, 1, 4, 2, NULL, TRUE)",
        "INSERT INTO VENDA_ITENS VALUES (1, 1, 1, 'CERVEJA LATA', 5, 2, 0)",
        "INSERT INTO VENDA_ITENS VALUES (2, 2, 3, 'CREME IMPORTADO', 30, 1, 0)",
        "INSERT INTO VENDA_ITENS VALUES (3, 3, 2, 'PAO FRANCES', 0.5, 7, 0.5)",
        "INSERT INTO PARCELAS VALUES (1, 2, 3, 7, '1/2', 15, '2024-02-10', TRUE)",
        "INSERT INTO PARCELAS VALUES (2, 2, 3, 7, '2/2', 15, '2024-03-10', TRUE)",
        "INSERT INTO PAGAMENTOS VALUES (1, 1, 1, 1, 7, 0, 0, 10, 5, TRUE)",
        "INSERT INTO PAGAMENTOS VALUES (2, 2, 1, 1, 7, NULL, 1, 15, 0, TRUE)",
        "INSERT INTO PAGAMENTOS VALUES (3, 3, 2, 3, 7, 0, 0, 3, 0, TRUE)",
        "INSERT INTO DESPESA_GRUPOS VALUES (3, 'LIMPEZA')",
        "INSERT INTO DESPESAS VALUES (1, 3, 1, 7, 'DETERGENTE', 12.5, TRUE)",
        "INSERT INTO DESPESAS VALUES (2, 8, 2, 7, 'GRUPO SUMIDO', 4, TRUE)",
        "INSERT INTO CONTAS_PAGAR VALUES (1, 'ALUGUEL', 1500, '2024-02-05')",
        "INSERT INTO NF VALUES (1, '55', '1', '123', '" + ChaveNFe123 + "', '2023-05-10 10:00:00', 100, '<nfeProc>123</nfeProc>')",
        "INSERT INTO NF VALUES (2, '55', '1', '124', '" + ChaveNFe124 + "', '2023-05-11 10:00:00', 101, '<nfeProc>124</nfeProc>')",
        // sem data: a pasta sai da chave (20 + 24, mês 08)
        "INSERT INTO NF VALUES (3, '65', '2', ' 7 ', '" + ChaveNFCe7 + "', NULL, 100, '<nfeProc>7</nfeProc>')",
        "INSERT INTO NF VALUES (4, '65', '2', '8', '../../../../tmp/x', '2023-05-12 10:00:00', 100, '<x/>')",
        "INSERT INTO NF VALUES (5, '55', '1', '125', '41230512345678000190550010000001251000001250', "
        "'2023-05-13 10:00:00', 150, NULL)",
        "INSERT INTO CTE VALUES (1, '" + ChaveCTe9 + "', '2023-06-01 08:00:00', 100, '<cteProc>9</cteProc>')",
    };
}

// Roda o laço de eventos até a condição ou o limite.
bool Espera(const std::function<bool()>& condicao, int limiteMs)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        // The limit is looked at after the condition has failed, so a condition that is met in the
        // last slice still counts as success.
        if (t.elapsed() > limiteMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Objects waiting on deleteLater() are destroyed here, before the caller goes on, instead of
    // surviving into the teardown of the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// Fixture that ties the steps together. BackupAntigo() produces the source file, Migra() runs the
// model against the program's database, and Texto(), FotoDestino() and Arquivo() turn the result
// into plain text to compare.
class Migracao : public TesteAuditoriaBase {
protected:
    void TearDown() override
    {
        // The hook is set through a free function and outlives the test object. Left in place, it
        // would make the copy of VENDAS fail in the next test as well. It goes first, followed by
        // the connections, before the base class takes down its own part.
        DefineGanchoBomba({});
        LiberaConexoesBanco();
        TesteAuditoriaBase::TearDown();
    }

    // O ".fbk" do banco antigo (com as linhas extras), montado uma vez por
    // processo para cada conjunto de extras e copiado para a pasta do teste.
    QString BackupAntigo(const QStringList& extras = {})
    {
        // Static, so the folder and the map below last for the whole process and the slow part
        // (creating the database and running gbak) is done once for each set of extra rows.
        static QTemporaryDir guardados(QDir::tempPath() + QStringLiteral("/balvex-antigo-XXXXXX"));
        static QHash<QString, QString> feitos;
        const QString chave = extras.join(QLatin1Char('\n'));
        if (!feitos.contains(chave)) {
            // The number of sets already built makes the file name unique: SISTEMA0 for the first,
            // SISTEMA1 for the second.
            const QString nome = QStringLiteral("SISTEMA%1").arg(feitos.size());
            const QString origem = guardados.filePath(nome + QStringLiteral(".FDB"));
            TParametrosConexao p;
            p.Tipo = TTipoConexao::tcEmbarcado;
            p.LocalBanco = origem;
            p.Usuario = QStringLiteral("SYSDBA");
            TAcessoBanco a;
            a.Banco = TextoConexao(p);
            a.Usuario = p.Usuario;
            a.Embarcado = true;
            CriaBancoFirebird(a);
            {
                // Kept in a block of its own so that this connection object is gone before the
                // connections are released and gbak opens the same file.
                TQuorDB db(p);
                for (const char* sql : EsquemaAntigo) db.ExecuteSQL(QString::fromUtf8(sql), true);
                // The extra rows come after the base ones and share their tables, so their IDs
                // must not repeat those in DadosAntigos().
                for (const QString& sql : DadosAntigos() + extras) db.ExecuteSQL(sql, false);
                // gbak reads in a transaction of its own, so rows not committed by this point
                // would be missing from the backup.
                db.Conexao.Commit();
            }
            LiberaConexoesBanco();
            const QString fbk = guardados.filePath(nome + QStringLiteral(".fbk"));
            // The -b switch asks for a backup, and -g leaves out garbage collection, which has no
            // use in a database that was just created.
            const TResultadoFerramenta r = ExecutaFerramentaFirebird(
                QStringLiteral("gbak"), QStringList{QStringLiteral("-b"), QStringLiteral("-g"), origem, fbk}, p);
            // EXPECT and not ASSERT, because the fatal macros of GoogleTest return without a value
            // and cannot be used in a function that returns a QString.
            EXPECT_TRUE(r.Executou) << r.Saida.toStdString();
            feitos.insert(chave, fbk);
        }
        const QString copia = pasta.Arquivo(QStringLiteral("velho/SISTEMA.fbk"));
        QDir().mkpath(QFileInfo(copia).absolutePath());
        // QFile::copy() refuses to overwrite, so a copy left by an earlier call in the same test
        // has to go first.
        QFile::remove(copia);
        EXPECT_TRUE(QFile::copy(feitos.value(chave), copia));
        return copia;
    }

    // A migração inteira, na ordem da thread, sem a thread.
    QStringList Migra(const QString& fbk, bool* aprovado = nullptr)
    {
        QStringList relatorio;
        // The order matters: the old backup is restored before the pre-flight can inspect it, and
        // the copy, the recalculation and the final check run just with approval. The XML rescue
        // and the saved report happen in both cases. An exception from a step leaves this function
        // uncaught, so the failure test goes through TMigracaoThread instead.
        auto m = NovoMigracaoModel();
        m->Backup(fbk).Relatorio(&relatorio);
        m->RestauraAntigo();
        const bool ok = m->PreVoo();
        if (aprovado) *aprovado = ok;
        m->ResgataXMLs();
        if (ok) {
            m->Bombeia();
            m->PosProcessa();
            m->Conferencia();
        }
        m->SalvaRelatorio();
        return relatorio;
    }

    QString Texto(const QString& sql) const
    {
        // Opens a connection of its own with the test database's parameters, so it reads what the
        // migration has committed and not what is pending elsewhere.
        TQuorDB db(banco.Parametros());
        db.OpenSQL(sql);
        QStringList r;
        // Columns are joined with "|" and rows with ";", and NULL becomes the word "null". Two
        // rows (1, NULL) and (2, 1) come out as "1|null;2|1". A query needs its own ORDER BY for
        // the text to be comparable.
        for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
            QStringList c;
            for (int i = 0; i < db.Query.FieldCount(); ++i)
                c << (db.Query.Fields(i).IsNull() ? QStringLiteral("null") : db.Query.Fields(i).AsString());
            r << c.join(QLatin1Char('|'));
        }
        return r.join(QLatin1Char(';'));
    }

    // Foto das 13 tabelas do destino (todas as linhas de cada uma).
    QStringList FotoDestino() const
    {
        QStringList r;
        // SELECT * picks up a change in any column, and ORDER BY ID gives equal contents the same
        // text. The list names the tables the migration fills; a new one must be added here, or
        // changes to it would go unnoticed by the tests that compare before and after.
        for (const char* t : {"VENDEDORES", "CLIENTES", "FORNECEDORES", "PRODUTOS_GRUPOS", "PRODUTOS",
                              "ABERTURAS_CAIXAS", "VENDAS", "VENDA_ITENS", "PARCELAS", "PAGAMENTOS", "DESPESA_GRUPOS",
                              "DESPESAS", "CONTAS_PAGAR"})
            r << QString::fromUtf8(t) + QLatin1Char('=') +
                     Texto(QStringLiteral("SELECT * FROM ") + QString::fromUtf8(t) + QStringLiteral(" ORDER BY ID"));
        return r;
    }

    static QString Arquivo(const QString& caminho)
    {
        QFile f(caminho);
        // A missing file gives this text instead of an empty string, so the failed comparison
        // tells it apart from a file that exists but is empty.
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("(sem arquivo)");
        return QString::fromUtf8(f.readAll());
    }

    static QStringList ComPrefixo(const QStringList& relatorio, const QString& prefixo)
    {
        // Keeps the order of the report and gives an empty list when nothing matches, which lets
        // the caller check the number of lines found.
        QStringList r;
        for (const QString& l : relatorio)
            if (l.startsWith(prefixo)) r << l;
        return r;
    }
};

} // namespace

TEST(MigracaoTexto, ListaDeColunasQuebraEm86)
{
    const QString rotulo = QStringLiteral("migram ......: ");
    // An empty list must still produce a line, with "(nenhuma)" in the place of the names.
    EXPECT_EQ(QuebraListaColunas(rotulo, {}), QStringList{"      migram ......: (nenhuma)"});
    EXPECT_EQ(QuebraListaColunas(rotulo, {"ID", "NOME"}), QStringList{"      migram ......: ID, NOME"});
    QStringList nomes;
    // The index is padded to two digits so that the names are equally long: eight of them take 8 x
    // 9 letters plus 7 x 2 for the separators, which is 86. A ninth would bring it to 97.
    for (int i = 0; i < 12; ++i) nomes << QStringLiteral("COLUNA_%1").arg(i, 2, 10, QLatin1Char('0')); // 9 letras
    const QStringList linhas = QuebraListaColunas(rotulo, nomes);
    ASSERT_EQ(linhas.size(), 2);
    // 8 nomes com ", " dão exatamente 86 letras e cabem; o nono passaria.
    EXPECT_EQ(linhas[0], QStringLiteral("      migram ......: ") + nomes.mid(0, 8).join(QStringLiteral(", ")));
    // The 21 spaces are the 6 of the indent plus the 15 letters of the label, which puts the
    // continuation under the first name. The limit of 86 counts the names alone, and a broken line
    // ends without a trailing comma.
    EXPECT_EQ(linhas[1], QString(21, QLatin1Char(' ')) + nomes.mid(8).join(QStringLiteral(", ")));
}

TEST(MigracaoTexto, PastaDoDocumentoPelaDataOuPelaChave)
{
    const struct {
        QDate data;
        const char* chave;
        const char* pasta;
    } casos[] = {
        {QDate(2023, 5, 10), "41230512345678000190550010000001231000001230", "2023/05/"},
        {QDate(), "41240812345678000190650020000000071000000070", "2024/08/"},
        // a data manda sobre a chave
        {QDate(2021, 12, 31), "41240812345678000190650020000000071000000070", "2021/12/"},
        // o que não é uma chave de 44 algarismos não vira pasta
        {QDate(), "4124081234567800019065002000000007100000007", ""},
        {QDate(), "41AB0812345678000190650020000000071000000070", ""},
        {QDate(2023, 5, 10), "../../..4123051234567800019055001000000123100", ""},
    };
    // A usable key is required even when the date is known: the last case has a valid date and
    // still gives an empty folder, because its key is not made of digits alone. With a good key
    // the date wins, and without a date the digits 2408 become "2024/08/".
    for (const auto& c : casos)
        EXPECT_EQ(SubpastaDoDoc(c.data, QString::fromLatin1(c.chave)), QString::fromLatin1(c.pasta)) << c.chave;
}

TEST_F(Migracao, CopiaCompletaConfereTudo)
{
    // Without gbak there is no backup to migrate, so the test stops here with a clear cause.
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gbak")));
    bool aprovado = false;
    const QStringList r = Migra(BackupAntigo(), &aprovado);
    const QString todo = r.join(QLatin1Char('\n'));
    // The remaining checks make sense just for a migration that ran to the end; the whole report
    // is printed to show which impediment stopped it.
    ASSERT_TRUE(aprovado) << todo.toStdString();

    // Pré-voo: tipo 4 com outro nome só avisa; produtos sem regra avisam.
    EXPECT_TRUE(r.contains(QStringLiteral("  [AVISO] Tipo de venda de código 4: antigo \"ALTERADA\" / novo \"IRREGULAR\" — "
                                          "o código migra cru, confira se é a mesma coisa.")));
    // The two are products 3 and 4. The first has an old rule with CFOP 5102 and CST 101, the
    // second has an NCM that appears in no old rule; both end up with the resale rule below.
    EXPECT_TRUE(r.contains(QStringLiteral("  [AVISO] 2 produto(s) em combinação SEM regra no TRIB: todos caem na REVENDA "
                                          "(CFOP 5102). Cadastre a regra que faltar ANTES de migrar, se a tributação "
                                          "tiver de ser preservada.")));
    EXPECT_TRUE(r.contains(QStringLiteral("      fica p/ trás : FIDELIDADE"))) << todo.toStdString();

    // Contagens iguais, valores iguais, nenhuma linha recusada.
    EXPECT_FALSE(todo.contains(QStringLiteral("<< CONFIRA"))) << todo.toStdString();
    EXPECT_TRUE(r.contains(
        QStringLiteral("  [OK] As 13 tabelas têm exatamente a mesma quantidade de registros nos dois bancos.")));
    const QStringList valores = ComPrefixo(r, QStringLiteral("    Total dos itens")) +
                                ComPrefixo(r, QStringLiteral("    Pagamentos ativos")) +
                                ComPrefixo(r, QStringLiteral("    Troco dos")) + ComPrefixo(r, QStringLiteral("    Parcelas em aberto")) +
                                ComPrefixo(r, QStringLiteral("    Despesas ativas")) +
                                ComPrefixo(r, QStringLiteral("    Contas a pagar")) +
                                ComPrefixo(r, QStringLiteral("    Estoque dos produtos"));
    // One line is expected for each of the seven prefixes. Without this count a total dropped from
    // the report would slip through the loop below, which looks just at the lines that were found.
    ASSERT_EQ(valores.size(), 7) << todo.toStdString();
    for (const QString& v : valores) EXPECT_TRUE(v.endsWith(QStringLiteral("   confere"))) << v.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("    Contas a pagar                     antigo         1.500,00 | novo         "
                                          "1.500,00   confere")));
    // Sale 2 has two instalments of 15 and one payment that settles the first, so 15 is still
    // owed.
    EXPECT_TRUE(r.contains(QStringLiteral("  [OK] O saldo devedor total confere: 15,00.")));
    EXPECT_TRUE(r.contains(QStringLiteral("    VENDAS             nenhuma linha recusada.")));

    // Os IDs ficam; o que faltava no antigo caiu nos substitutos combinados.
    EXPECT_EQ(Texto("SELECT ID, ID_GRUPO, ID_FORNECEDOR FROM PRODUTOS ORDER BY ID"), "1|2|5;2|1|1;3|1|1;4|1|1");
    // The rules belong to the destination database, so their IDs are looked up instead of written
    // down. Several rules can share CFOP 5102: the fallback is the lowest ID among them, while
    // product 2 is expected on the highest one with CST 102.
    const QString regra5405 = Texto("SELECT ID FROM TRIB WHERE CFOP = '5405' AND ICMS_CST = 500");
    const QString revenda = Texto("SELECT MIN(ID) FROM TRIB WHERE CFOP = '5102'");
    const QString regra5102 = Texto("SELECT MAX(ID) FROM TRIB WHERE CFOP = '5102' AND ICMS_CST = 102");
    EXPECT_EQ(Texto("SELECT ID_TRIB FROM PRODUTOS ORDER BY ID"),
              QStringList({regra5405, regra5102, revenda, revenda}).join(QLatin1Char(';')));
    // The old NCAIXA becomes PDV, 3 and 1 here, and user 7 of the old system is replaced by user
    // 1.
    EXPECT_EQ(Texto("SELECT ID, PDV, ID_USUARIO FROM ABERTURAS_CAIXAS ORDER BY ID"), "1|3|1;2|1|1");
    // Client 99 of sale 3 does not exist, so the sale moves to client 1. IDs are kept with their
    // gap, 5 coming right after 3.
    EXPECT_EQ(Texto("SELECT ID, ID_CLIENTE, ID_USUARIO FROM VENDAS ORDER BY ID"), "1|2|1;2|3|1;3|1|1;5|1|1");
    // O vendedor da venda vai para cada item (o menor quando a venda não tem).
    EXPECT_EQ(Texto("SELECT ID, ID_VENDEDOR FROM VENDA_ITENS ORDER BY ID"), "1|2;2|1;3|1");
    // The old system wrote 0 for "no card brand" and "no instalment"; both must become NULL.
    // Payment 2 keeps its real link to instalment 1.
    EXPECT_EQ(Texto("SELECT ID, ID_BANDEIRA, ID_PARCELA FROM PAGAMENTOS ORDER BY ID"), "1|null|null;2|null|1;3|null|null");
    // Expense 2 named group 8, which does not exist, and falls to 3, the one group in the old
    // data.
    EXPECT_EQ(Texto("SELECT ID, ID_GRUPO FROM DESPESAS ORDER BY ID"), "1|3;2|3");
    // Fase 5: PAGA e tipo recalculados.
    EXPECT_EQ(Texto("SELECT ID, ID_TIPO_VENDA, PAGA FROM VENDAS ORDER BY ID"),
              "1|1|True;2|2|False;3|1|True;5|4|False");

    // A numeração continua depois do maior ID de cada tabela.
    EXPECT_TRUE(r.contains(QStringLiteral("    VENDAS             próximo ID = 6")));
    EXPECT_TRUE(r.contains(QStringLiteral("    CONTAS_PAGAR       próximo ID = 2")));
    // These inserts give no ID on purpose. They show that the numbering in the database really
    // moved on, and not just the line in the report; otherwise the new row would collide with a
    // copied one. The highest old sale is 5, so the new one must be 6.
    banco.Executa("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA) VALUES (1, 1, 1, 1)");
    banco.Executa("INSERT INTO VENDEDORES (NOME, ATIVO) VALUES ('NOVO', TRUE)");
    banco.Executa("INSERT INTO PRODUTOS_GRUPOS (DESCR) VALUES ('NOVO')");
    EXPECT_EQ(banco.Inteiro("SELECT MAX(ID) FROM VENDAS"), 6);
    EXPECT_EQ(banco.Inteiro("SELECT MAX(ID) FROM VENDEDORES"), 3);
    EXPECT_EQ(banco.Inteiro("SELECT MAX(ID) FROM PRODUTOS_GRUPOS"), 3);

    // XMLs autorizados nas pastas de ano e mês; cancelada, sem XML e chave
    // inválida ficam de fora.
    const QString xmls = pasta.Arquivo(QStringLiteral("XMLs_Antigo"));
    // The file name is the key plus a suffix for the kind of document; the folder comes from the
    // issue date or, for the NFC-e without a date, from the key.
    EXPECT_EQ(Arquivo(xmls + "/2023/05/" + ChaveNFe123 + "-nfe.xml"), "<nfeProc>123</nfeProc>");
    EXPECT_EQ(Arquivo(xmls + "/2024/08/" + ChaveNFCe7 + "-nfe.xml"), "<nfeProc>7</nfeProc>");
    EXPECT_EQ(Arquivo(xmls + "/2023/06/" + ChaveCTe9 + "-cte.xml"), "<cteProc>9</cteProc>");
    EXPECT_FALSE(QFile::exists(xmls + "/2023/05/" + ChaveNFe124 + "-nfe.xml"));
    // The four are notes 1, 3, 4 and 5, since CSTAT 150 counts as authorised like 100, while 101
    // does not. Notes 1 and 3 are written, note 5 has no XML and note 4 has no valid key: 2 + 0 +
    // 1 + 1 = 4.
    EXPECT_TRUE(r.contains(QStringLiteral("    NF-e/NFC-e          4 autorizado(s) |        2 gravado(s) |      0 já "
                                          "estava(m) |      1 sem XML |      1 sem chave")))
        << todo.toStdString();
    // The old schema above has no such table. That is a normal case to be reported, not an error
    // that ends the rescue.
    EXPECT_TRUE(r.contains(QStringLiteral("    CT-e OS      tabela não existe no banco antigo — nada a resgatar.")));
    // The cancelled note 124 and note 125 without XML still used up their numbers, so the last
    // number is 125 and the count is 3.
    EXPECT_TRUE(r.contains(QStringLiteral("    Modelo 55   Série 1     último nº 125       (3 nota(s))")))
        << todo.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("    CT-e      Modelo 57  Série 001  último nº com chave 9         | último "
                                          "autorizado 9         (1 doc., 1 autorizado(s))")))
        << todo.toStdString();

    // O relatório datado fica na pasta do banco, igual à lista (menos as duas
    // linhas que dizem onde ele está).
    const QStringList salvos = QDir(pasta.Caminho()).entryList({QStringLiteral("Migracao_*.txt")}, QDir::Files);
    // The size is checked first because the next lines read the first entry.
    ASSERT_EQ(salvos.size(), 1);
    EXPECT_EQ(r.last(), QStringLiteral("  Relatório salvo em: ") + pasta.Arquivo(salvos[0]));
    // The last two lines are added to the list after the file has been written, so they are cut
    // off before comparing. The file ends with a line break that the joined list lacks.
    EXPECT_EQ(Arquivo(pasta.Arquivo(salvos[0])), r.mid(0, r.size() - 2).join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST_F(Migracao, LinhasRecusadasComMotivoEReticencias)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gbak")));
    // 45 vendas de um caixa que não existe (canceladas, para os valores
    // continuarem fechando), com um item e um pagamento.
    QStringList extras;
    // Opening 77 exists nowhere in the old data, which is what gets these 45 sales refused. Item
    // 50 and payment 50 belong to sale 101 and so fall with it, which brings two more tables into
    // the report.
    for (int id = 101; id <= 145; ++id)
        extras << QStringLiteral("INSERT INTO VENDAS VALUES (%1, 2, 7, 1, 1, 77, '2024-01-12', FALSE)").arg(id);
    extras << QStringLiteral("INSERT INTO VENDA_ITENS VALUES (50, 101, 1, 'X', 5, 1, 0)")
           << QStringLiteral("INSERT INTO PAGAMENTOS VALUES (50, 101, 1, 1, 7, 0, 0, 5, 0, TRUE)");
    const QStringList r = Migra(BackupAntigo(extras));
    const QString todo = r.join(QLatin1Char('\n'));

    QStringList ids;
    // The report lists the first 40 IDs, 101 to 140, and sums up the other five as "... (+5)".
    for (int id = 101; id <= 140; ++id) ids << QString::number(id);
    EXPECT_TRUE(r.contains(QStringLiteral("  [AVISO] VENDAS: 45 linha(s) do sistema antigo NÃO migraram — a venda "
                                          "apontava para uma abertura de caixa que não existe no banco antigo.")))
        << todo.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("      IDs no sistema antigo: ") + ids.join(QStringLiteral(", ")) +
                           QStringLiteral(", ... (+5)")));
    EXPECT_TRUE(r.contains(QStringLiteral("      IDs no sistema antigo: 50")));
    // The columns are old count, new count and difference: the 4 base sales plus the 45 extra ones
    // make 49, and 49 - 4 = 45.
    EXPECT_TRUE(r.contains(QStringLiteral("    VENDAS                       49            4           45   << CONFIRA")))
        << todo.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("    VENDAS                     49 na origem |          4 gravado(s) |         "
                                          "45 recusado(s)")));
    // The three are VENDAS, VENDA_ITENS and PAGAMENTOS. Refused rows are a warning and not a
    // failure: the other sales are still copied.
    EXPECT_TRUE(r.contains(QStringLiteral("  [AVISO] 3 tabela(s) com contagem diferente — o motivo está no bloco das "
                                          "linhas recusadas.")));
    EXPECT_EQ(banco.Inteiro("SELECT COUNT(*) FROM VENDAS"), 4);
}

TEST_F(Migracao, FalhaNaCopiaDeixaODestinoComoEstava)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gbak")));
    // A row of the destination's own, which must still be there after the failed copy. A client
    // alone does not count as movement, so the pre-flight lets the migration go on to the copy.
    banco.Executa("INSERT INTO CLIENTES (RAZAO, ATIVO) VALUES ('CLIENTE DO DESTINO', TRUE)");
    const QString fbk = BackupAntigo();
    // Taken after the insert above and before the thread starts, so it is the exact state the
    // failed migration has to give back.
    const QStringList antes = FotoDestino();
    // A cópia das vendas falha depois que cadastros e produtos já entraram.
    DefineGanchoBomba([](const QString& tabela) {
        if (tabela == QLatin1String("VENDAS")) throw EQuor(QStringLiteral("disco cheio (simulado)"));
    });

    auto* t = new TMigracaoThread;
    // Nothing here deletes the thread, which disposes of itself when done. The QPointer turns null
    // at that moment, and that is what the wait below looks for.
    QPointer<TMigracaoThread> vigia(t);
    QStringList relatorio;
    QString erro;
    t->Arquivo = fbk;
    // The report and the error are copied out because the thread object no longer exists when they
    // are checked. The lambda writes to local variables, which is fine as long as the test waits
    // for the end of the thread before returning.
    t->OnTerminate = [&](TMigracaoThread* fim) {
        relatorio = fim->Relatorio;
        erro = fim->Erro;
    };
    t->start();
    ASSERT_TRUE(Espera([&] { return vigia.isNull(); }, 60000));

    EXPECT_EQ(FotoDestino(), antes);
    EXPECT_EQ(erro, QStringLiteral("disco cheio (simulado)"));
    // The user sees the message with a heading in front, while Erro holds the bare text of the
    // exception.
    EXPECT_EQ(dialogos.Erros(), QStringList{"Erro ao migrar os dados!\rErro: disco cheio (simulado)"});
    EXPECT_TRUE(relatorio.contains(
        QStringLiteral("  [FALHA] A bomba FALHOU e TUDO foi desfeito: o destino está exatamente como estava.")));
    const qsizetype i = relatorio.indexOf(QStringLiteral("  [FALHA] disco cheio (simulado)"));
    // indexOf() gives -1 when the line is missing, so this also stops the test before the line
    // after it is read.
    ASSERT_GT(i, 0);
    EXPECT_EQ(relatorio.value(i + 1), QStringLiteral("  A migração PAROU aqui. Nada foi gravado no banco de destino."));
    // The recalculation must not run on a copy that was undone.
    EXPECT_FALSE(relatorio.join(QLatin1Char('\n')).contains(QStringLiteral("FASE 5")));
    // O relatório foi salvo mesmo assim.
    const QStringList salvos = QDir(pasta.Caminho()).entryList({QStringLiteral("Migracao_*.txt")}, QDir::Files);
    ASSERT_EQ(salvos.size(), 1);
    EXPECT_TRUE(Arquivo(pasta.Arquivo(salvos[0])).contains(QStringLiteral("A migração PAROU aqui.")));
}

TEST_F(Migracao, PreVooRecusaDestinoComVenda)
{
    ASSERT_TRUE(TemFerramenta(QStringLiteral("gbak")));
    // The opening comes first because the sale refers to it. This single sale is enough for the
    // destination to count as in use.
    banco.Executa("INSERT INTO ABERTURAS_CAIXAS (ID_USUARIO, PDV) VALUES (1, 1)");
    banco.Executa("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA) VALUES (1, 1, 1, 1)");
    // Uma coluna obrigatória sem padrão que o antigo não tem e a cópia não fabrica.
    banco.Executa("ALTER TABLE CONTAS_PAGAR ADD OBRIGATORIA INTEGER NOT NULL");
    const QString fbk = BackupAntigo();
    // Taken after the table was altered, so the new column is part of both snapshots and does not
    // show up as a difference.
    const QStringList antes = FotoDestino();
    // Starts as true so that the check for false can pass just when Migra() has really written the
    // refusal.
    bool aprovado = true;
    const QStringList r = Migra(fbk, &aprovado);
    const QString todo = r.join(QLatin1Char('\n'));
    EXPECT_FALSE(aprovado);
    EXPECT_TRUE(r.contains(QStringLiteral("  [FALHA] O destino JÁ TEM MOVIMENTO (0 NF e 1 venda(s)). A migração só "
                                          "entra em banco zerado.")))
        << todo.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("  [FALHA] CONTAS_PAGAR.OBRIGATORIA é NOT NULL sem default no sistema novo, "
                                          "não existe no antigo e ninguém a fabrica — a Fase 4 não teria o que gravar "
                                          "nela.")));
    // The same column also appears in the list of those left to their default value, next to
    // OPERACAO; that list does not tell an optional column from a mandatory one, which is why the
    // failure line above is needed.
    EXPECT_TRUE(r.contains(QStringLiteral("      nasce default: OPERACAO, OBRIGATORIA")));
    // Two impediments, the existing sale and the mandatory column: the pre-flight goes through its
    // checks to the end and reports them together instead of stopping at the first.
    EXPECT_TRUE(r.contains(QStringLiteral(" PRÉ-VOO REPROVADO - 2 impedimento(s)")));
    // O resgate roda mesmo assim; nada é gravado no banco.
    EXPECT_TRUE(todo.contains(QStringLiteral("FASE 3 - RESGATE DOS XMLs")));
    EXPECT_FALSE(todo.contains(QStringLiteral("FASE 4")));
    EXPECT_EQ(FotoDestino(), antes);
}

TEST_F(Migracao, ControladorPedeBackupConfirmacaoESenhaDoSuporte)
{
    // The two counters tell "refused" from "started": the start callback must not run in any of
    // the three refusals, and the end callback is what the last part waits for.
    int fins = 0, inicios = 0;
    auto fim = [&](TMigracaoThread*) { ++fins; };
    auto inicio = [&] { ++inicios; };
    // Escolha cancelada; confirmação negada; senha errada: nada começa.
    dialogos.Cancela(TTipoDialogo::AbreArquivo);
    // A new controller is made for each attempt. The three attempts get one question further each
    // time: file, confirmation, password.
    EXPECT_FALSE(NovoMigracaoController()->Migrar(fim, inicio));
    dialogos.RespondeAbreArquivo(pasta.Arquivo(QStringLiteral("x.fbk"))).RespondeConfirma(false);
    EXPECT_FALSE(NovoMigracaoController()->Migrar(fim, inicio));
    EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(
        QStringLiteral("O backup escolhido será restaurado como x.fbk -> DB_ANTIGO.FDB\r")));
    dialogos.RespondeAbreArquivo(pasta.Arquivo(QStringLiteral("x.fbk"))).RespondeConfirma(true).RespondeTexto("000");
    EXPECT_FALSE(NovoMigracaoController()->Migrar(fim, inicio));
    // One notice for the three attempts: cancelling the file and answering No end silently, and
    // the wrong password alone is reported.
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Senha do suporte inválida!"});
    // Takes the part of the title before the first colon, which names the routine that gave the
    // notice; the rest is not compared.
    EXPECT_EQ(dialogos.Ultimo().Titulo.section(QLatin1Char(':'), 0, 0), QStringLiteral("QuorCore.PodeSuporte"));
    EXPECT_EQ(inicios, 0);

    // Senha certa: a thread roda; o backup que não existe para na Fase 1.
    dialogos.Limpa();
    dialogos.RespondeAbreArquivo(pasta.Arquivo(QStringLiteral("x.fbk"))).RespondeConfirma(true).RespondeTexto("8085617");
    // True means that the thread was started, not that the migration worked. The start callback
    // has already run by the time this returns, as the next check requires.
    ASSERT_TRUE(NovoMigracaoController()->Migrar(fim, inicio));
    EXPECT_EQ(inicios, 1);
    // The callbacks write to local variables, so the test must not return before the end callback
    // has run.
    ASSERT_TRUE(Espera([&] { return fins == 1; }, 30000));
    ASSERT_EQ(dialogos.Erros().size(), 1);
    const QString erro = dialogos.Erros()[0];
    // The file x.fbk was never created, so the first phase stops with this error. Start and end of
    // the message are compared separately because the part between them is not fixed here.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao migrar os dados!\rErro: TMigracaoModel - RestauraAntigo: Linha: ")))
        << erro.toStdString();
    EXPECT_TRUE(erro.endsWith(QStringLiteral("\rO backup \"") + pasta.Arquivo(QStringLiteral("x.fbk")) +
                              QStringLiteral("\" não foi encontrado!")))
        << erro.toStdString();
    // A senha nunca vai para a auditoria.
    EXPECT_FALSE(LinhasAuditoria().join(QLatin1Char('\n')).contains(QStringLiteral("8085617")));
    // The missing backup has to be noticed before a database for the restore is created, so no
    // leftover file may remain.
    EXPECT_FALSE(QFile::exists(pasta.Arquivo(QStringLiteral("DB_ANTIGO.FDB"))));
}

}  // namespace migracao_test
