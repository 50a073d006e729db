// Carregadores das tabelas de referência e o leitor de CSV.
#include "data/LeitorCSV.h"
#include "data/QuorApi.h"
#include "data/QuorDB.h"
#include "data/QuorDBReferencia.h"

#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/ServidorFalso.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace carga_referencia_test {

namespace {

// Turns the outcome of f into text a test can compare. An EQuor gives its message and a normal
// return gives the fixed marker "<não levantou>", so one helper covers both "failed with this
// message" and "did not fail". An exception that is not an EQuor passes through and fails the
// test.
QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EQuor& e) {
        return e.Mensagem();
    }
    return QStringLiteral("<não levantou>");
}

// Fixture for the loader tests. A test writes an input file with Grava, runs a loader through
// Carrega and then reads the table back with Linhas or Conta.
class CargaReferencia : public TesteComSchema {
protected:
    void SetUp() override
    {
        IniciaQuor();
        // Serviço inalcançável: um download pedido falha na hora.
        GravaConfigIni({{QStringLiteral("Api Endereco"), QStringLiteral("https://127.0.0.1:1")}});
    }
    // Tools outlives a single test, so it is emptied here. Otherwise the next test would start
    // with the object left by this one.
    void TearDown() override { Tools.reset(); }

    // Linhas de uma consulta, colunas unidas por "|".
    QStringList Linhas(const QString& sql) const
    {
        // A TQuorDB separate from the loader's, so the lines show what the loader really committed
        // and not rows pending in its own transaction.
        TQuorDB db;
        db.OpenSQL(sql);
        QStringList r;
        for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
            QStringList cols;
            for (int i = 0; i < db.Query.FieldCount(); ++i) {
                const TValorBanco& v = db.Query.Fields(i).Valor();
                // Decimals go through the currency type, which gives the short form the
                // expectations use: 1,018.00 in a file is compared as 1018, and 60.00 as 60.
                if (v.TipoValor() == TValorBanco::Tipo::Decimal) {
                    cols << v.AsCurrency().ParaTexto();
                } else if (v.TipoValor() == TValorBanco::Tipo::Booleano) {
                    // Fixed words, so the expected text does not depend on how the database layer
                    // spells a boolean.
                    cols << (v.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false"));
                } else {
                    cols << v.AsString();
                }
            }
            // The test data has commas and semicolons inside values, so the bar keeps the column
            // limits clear in a compared line.
            r << cols.join(QLatin1Char('|'));
        }
        return r;
    }
    // The argument is pasted right after FROM, so a caller may add a condition to the table name,
    // as in "CFOP WHERE COD = 6405".
    int64_t Conta(const QString& tabela) const { return banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ") + tabela); }
    // Writes into the data folder under pasta, where the loaders look for their input. Writing the
    // same name again replaces the input of the next load.
    void Grava(const QString& nome, const QByteArray& conteudo) { pasta.Grava(QStringLiteral("data/") + nome, conteudo); }
};

// Runs a loader with no service object. The null is passed explicitly because a function pointer
// does not carry the default argument that a direct call such as CriaCBENEF(db) uses.
bool Carrega(bool (*carregador)(TQuorDB&, TQuorApi*))
{
    // Lives just for this call. It is destroyed before the caller checks the tables, also when the
    // loader throws.
    TQuorDB db;
    return carregador(db, nullptr);
}

}  // namespace

// --- leitor de CSV -----------------------------------------------------------

TEST(LeitorCSV, AspasSeparadorELinhasIrregulares)
{
    // The byte order mark is a literal of its own because a hex escape takes as many hex digits as
    // it can: written together, "\xBFA" would read the A of the header as part of the escape. The
    // text mixes CRLF, LF and a lone CR as line ends.
    const QByteArray texto = "\xEF\xBB\xBF" "A;B;C\r\n"
                             "1;\"dois; com \"\"aspas\"\"\";3\r\n"
                             "\"quebra\nde linha\";x\n"
                             "\n"
                             "só um\r"
                             ";;\n";
    const QList<QStringList> l = LeCSV(texto);
    // Five rows: the line break inside quotes does not end a row, and the empty line gives none.
    // This is an ASSERT because the next checks index the list.
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(l[0], (QStringList{"A", "B", "C"}));
    EXPECT_EQ(l[1], (QStringList{"1", "dois; com \"aspas\"", "3"}));
    EXPECT_EQ(l[2], (QStringList{"quebra\nde linha", "x"}));
    EXPECT_EQ(l[3], (QStringList{QStringLiteral("só um")}));
    // Two separators make three empty fields. A line with separators is a row even when its fields
    // are empty, unlike the blank line above it.
    EXPECT_EQ(l[4], (QStringList{"", "", ""}));

    TOpcoesCSV sem;
    // With quotes off, the quote is an ordinary character: "a;b";c splits at both semicolons into
    // three fields, and the quotes stay in the text.
    sem.ComAspas = false;
    EXPECT_EQ(LeCSV("\"a;b\";c", sem).value(0), (QStringList{"\"a", "b\"", "c"}));
    // A column beyond the end of a short row reads as empty text, so irregular rows need no length
    // check first.
    EXPECT_EQ(ColunaCSV(QStringList{"x"}, 3), QString());
}

// --- carregadores ------------------------------------------------------------

TEST_F(CargaReferencia, MunicipiosERecusaDeCodigoInvalido)
{
    // The double space in "São  Paulo" and the lower case of "rio de janeiro" are deliberate: the
    // stored names come out with single spaces and in capitals, accents included.
    Grava(QStringLiteral("municipios.csv"), "CODIGO;NOME;UF\n3550308;\"São  Paulo\";SP\n3304557;rio de janeiro;RJ\n");
    ASSERT_TRUE(Carrega(CriaMunicipios));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CODIGO, NOME, UF FROM MUNICIPIOS ORDER BY CODIGO")),
              (QStringList{QStringLiteral("3304557|RIO DE JANEIRO|RJ"), QStringLiteral("3550308|SÃO PAULO|SP")}));

    // Código não numérico: a carga para, nada muda e a mensagem diz a tabela.
    Grava(QStringLiteral("municipios.csv"), "CODIGO;NOME;UF\n1100015;A;RO\nABC;B;RO\n");
    // The valid row 1100015 comes before the bad one, so this also shows that a row already
    // accepted is not kept when a later one fails.
    const QString msg = Mensagem([] { Carrega(CriaMunicipios); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("TQuorDB - CriaMunicipios: Linha: "))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QuebraMensagem + QStringLiteral("Erro ao criar tabela municípios!") + QuebraMensagem + QStringLiteral("Erro: ")));
    // Still the two rows of the first load. Clearing the table without restoring it would give 0,
    // and keeping 1100015 beside the old rows would give 3.
    EXPECT_EQ(Conta(QStringLiteral("MUNICIPIOS")), 2) << "as linhas antigas ficam";
}

TEST_F(CargaReferencia, MunicipiosQueAcompanhamOPrograma)
{
    // Sem arquivo em ".\data": a tabela do programa é gravada lá e carregada.
    ASSERT_TRUE(Carrega(CriaMunicipios));
    EXPECT_EQ(Conta(QStringLiteral("MUNICIPIOS")), 5570);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT NOME, UF FROM MUNICIPIOS WHERE CODIGO = 5300108")), QStringList{QStringLiteral("BRASÍLIA|DF")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM MUNICIPIOS WHERE UF = 'MG'")), QStringList{QStringLiteral("853")});
    // The file written to the data folder must match the embedded table byte for byte.
    EXPECT_EQ(pasta.Le(QStringLiteral("data/municipios.csv")), MunicipiosPadrao());

    // A cópia embutida é a do arquivo do repositório.
    QFile f(PastaFontes() + QStringLiteral("/data/referencia/municipios.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Ties the embedded table to its source file: changing one without the other fails here, even
    // if the difference is just in line endings.
    EXPECT_EQ(f.readAll(), MunicipiosPadrao());
}

// Instalação nova sem rede: a tabela oficial de CFOP que o programa leva é
// gravada em ".\data" e carregada, sem pedir nada ao serviço.
TEST_F(CargaReferencia, CFOPQueAcompanhaOPrograma)
{
    ASSERT_TRUE(Carrega(CriaCFOP));
    // The exact total catches lost or extra rows that the sample of codes below would miss.
    EXPECT_EQ(Conta(QStringLiteral("CFOP")), 623);
    struct TCaso {
        int cod;
        const char* descr;
    };
    const TCaso casos[] = {
        {1102, "Compra para comercialização"},
        {5102, "Venda de mercadoria adquirida ou recebida de terceiros"},
        {5353, "Prestação de serviço de transporte a estabelecimento comercial"},
        {5357, "Prestação de serviço de transporte a não contribuinte"},
        {5405, "Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de "
               "substituição tributária, na condição de contribuinte substituído"},
        {5932, "Prestação de serviço de transporte iniciada em unidade da Federação diversa daquela onde inscrito o "
               "prestador"},
        {6108, "Venda de mercadoria adquirida ou recebida de terceiros, destinada a não contribuinte"},
        {6353, "Prestação de serviço de transporte a estabelecimento comercial"},
        {7358, "Prestação de serviço de transporte"},
        // Incluídos por ajustes posteriores.
        {1131, "Entrada de mercadoria com previsão de posterior ajuste ou fixação de preço, decorrente de operação "
               "de ato cooperativo"},
        {6160, "Fornecimento de mercadoria adquirida ou recebida de terceiros de ato cooperativo"},
        {2216, "Devolução de fornecimento de mercadoria adquirida ou recebida de terceiros de ato cooperativo"},
        {3129, "Compra para industrialização sob o Regime Aduaneiro Especial de Entreposto Industrial sob Controle "
               "Informatizado do Sistema Público de Escrituração Digital - Recof-Sped"},
        {1665, "Retorno simbólico de combustível ou lubrificante remetido para armazenagem"},
        {6667, "Venda de combustível ou lubrificante a consumidor ou usuário final estabelecido em outra unidade da "
               "Federação diferente da que ocorrer o consumo"},
        // Sistemas de integração e parceria rural: títulos novos e o grupo
        // completo nas entradas e saídas internas e interestaduais.
        {1451, "Entrada de animal - Sistema de Integração e Parceria Rural"},
        {1452, "Entrada de insumo - Sistema de Integração e Parceria Rural"},
        {1455, "Retorno de insumo não utilizado na produção - Sistema de Integração e Parceria Rural"},
        {2453, "Retorno do animal ou da produção - Sistema de Integração e Parceria Rural"},
        {5451, "Remessa de animal - Sistema de Integração e Parceria Rural"},
        {5456, "Saída referente à remuneração do produtor no Sistema de Integração e Parceria Rural"},
        {6454, "Retorno simbólico de animal ou da produção - Sistema de Integração e Parceria Rural"},
    };
    // EXPECT and the code in the failure text let the loop go on, so one run reports each wrong
    // description.
    for (const TCaso& c : casos)
        EXPECT_EQ(Linhas(QStringLiteral("SELECT DESCR FROM CFOP WHERE COD = %1").arg(c.cod)),
                  QStringList{QString::fromUtf8(c.descr)})
            << c.cod;
    // 6405 não é código oficial (a venda com ST de contribuinte substituído só
    // tem o 5405).
    EXPECT_EQ(Conta(QStringLiteral("CFOP WHERE COD = 6405")), 0);
    // Só códigos de lançamento: nenhum título de grupo (terminado em 00).
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM CFOP WHERE MOD(COD, 100) = 0")), QStringList{QStringLiteral("0")});
    // O grupo da integração e parceria rural completo, sem o título x450.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COD FROM CFOP WHERE MOD(COD, 1000) BETWEEN 450 AND 459 ORDER BY COD"))
                  .join(QLatin1Char(',')),
              QStringLiteral("1451,1452,1453,1454,1455,1456,2451,2452,2453,2454,2455,2456,"
                             "5451,5452,5453,5454,5455,5456,6451,6452,6453,6454,6455,6456"));
    // The copy in the data folder is named CFOP.txt, while the repository file it is generated
    // from is cfop.csv. The content is the same.
    EXPECT_EQ(pasta.Le(QStringLiteral("data/CFOP.txt")), CFOPPadrao());

    // A cópia embutida é a do arquivo do repositório.
    QFile f(PastaFontes() + QStringLiteral("/data/referencia/cfop.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), CFOPPadrao());
}

// Toda regra tributária que o banco novo traz (e as que ela liga para fora do
// estado) usa um CFOP da tabela que o programa leva.
TEST_F(CargaReferencia, RegrasPadraoUsamCFOPDaTabela)
{
    // The table has to be loaded first, or the query below would list rules whose code is
    // perfectly valid.
    ASSERT_TRUE(Carrega(CriaCFOP));
    // With no rules at all the next query would return nothing and pass without checking anything.
    ASSERT_GT(Conta(QStringLiteral("TRIB")), 0);
    // Selects the offending rules rather than counting them, so a failure shows the description
    // and code of each one. The cast is needed because COD is compared as a number.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT T.DESCR || ': ' || T.CFOP FROM TRIB T "
                                    "WHERE NOT EXISTS (SELECT 1 FROM CFOP C WHERE C.COD = CAST(T.CFOP AS INTEGER))")),
              QStringList{});
}

TEST_F(CargaReferencia, ArquivoQueFaltaMantemAsLinhas)
{
    // One loader with its table and a statement that puts a single row there, which is the row
    // that must survive.
    struct TCaso {
        const char* tabela;
        bool (*carregador)(TQuorDB&, TQuorApi*);
        const char* insere;
    };
    const TCaso casos[] = {
        {"NCM", CriaNCM, "INSERT INTO NCM(COD, DESCR) VALUES('01012100', 'X')"},
        {"IBPT", CriaIBPT, "INSERT INTO IBPT(NCM, DESCR, FED, EST) VALUES('01012100', 'X', 1, 2)"},
        {"CEST", CriaCEST, "INSERT INTO CEST(COD, DESCR, NCM) VALUES('0100100', 'X', 'Y')"},
        {"ANP", CriaANP, "INSERT INTO ANP(COD, DESCR) VALUES(1, 'X')"},
        {"CBENEF", CriaCBENEF, "INSERT INTO CBENEF(COD, CSTS) VALUES('SP000001', '00')"},
        {"CENQ_IPI", CriaCENQ_IPI, "INSERT INTO CENQ_IPI(COD, GRUPO, CST_COMPATIVEL, DESCR) VALUES('999', 'G', 'C', 'X')"},
        {"CCLASSTRIB", CriaCCLASSTRIB, "INSERT INTO CCLASSTRIB(COD, CST, DESCR) VALUES('000001', '000', 'X')"},
        {"CONTABILIDADES", CriaContabilidades, "INSERT INTO CONTABILIDADES(ID, NOME, EMAIL) VALUES(1, 'X', 'x@x')"},
    };
    for (const TCaso& c : casos) {
        // Adds the table name to failures inside this pass, as the checks are the same for the
        // eight loaders.
        SCOPED_TRACE(c.tabela);
        banco.Executa(QString::fromUtf8(c.insere));
        // Starts as true so that the false checked below can come just from the loader's return.
        bool r = true;
        // A missing file that cannot be downloaded is reported by returning false, not by an
        // exception. These loaders differ here from CriaMunicipios and CriaCFOP, which fall back
        // on a table the program carries.
        EXPECT_EQ(Mensagem([&] { r = Carrega(c.carregador); }), QStringLiteral("<não levantou>"));
        EXPECT_FALSE(r);
        EXPECT_EQ(Conta(QString::fromUtf8(c.tabela)), 1);
    }
}

TEST_F(CargaReferencia, NCMJuntaDescricaoComPontoEVirgula)
{
    // A row absent from the file. It is gone from the expected result, since a successful load
    // replaces the table's contents.
    banco.Executa(QStringLiteral("INSERT INTO NCM(COD, DESCR) VALUES('99999999', 'ANTIGA')"));
    Grava(QStringLiteral("NCMs.txt"),
          "Codigo;Descricao;Inicio;Fim;Ato;Numero;Ano\n"
          "01012100;Reprodutores de raça pura;01/04/2022;31/12/9999;Res;272;2021\n"
          "01012900;Outros; exceto \"puros\";01/04/2022;31/12/9999;Res;272;2021\n"
          "0101;Cavalos;01/04/2022;31/12/9999;Res;272;2021\n");
    // The second row has an unquoted semicolon in its description, so it splits into eight parts
    // instead of seven. The description is what lies between the code and the five last columns,
    // with its quotes kept. The four-digit 0101 is a heading and is not loaded.
    ASSERT_TRUE(Carrega(CriaNCM));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COD, DESCR FROM NCM ORDER BY COD")),
              (QStringList{QStringLiteral("01012100|Reprodutores de raça pura"),
                           QStringLiteral("01012900|Outros; exceto \"puros\"")}));
}

TEST_F(CargaReferencia, IBPTPulaServicosEFicaComOUltimo)
{
    // The row with tipo 1 is left out. For the repeated 02011000 the later row wins, giving 4.25
    // and 17.5. The comma in 1,018.00 separates thousands, so the value is 1018.
    Grava(QStringLiteral("ibpt.csv"),
          "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal\n"
          "01012100;;0;\"Cavalos; puros\";13.45;15.45;1,018.00;0\n"
          "010121000;;1;Servico;1;1;1;0\n"
          "02011000;;0;Carne;4.2;5;18;0\n"
          "02011000;;0;Carne bovina;4.25;5;17.5;0\n");
    ASSERT_TRUE(Carrega(CriaIBPT));
    // FED comes from the national federal column, 13.45 in the first row, and not from the 15.45
    // for imports beside it.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT NCM, DESCR, FED, EST FROM IBPT ORDER BY NCM")),
              (QStringList{QStringLiteral("01012100|Cavalos; puros|13.45|1018"), QStringLiteral("02011000|Carne bovina|4.25|17.5")}));

    // The first line is skipped whatever it holds, here just "cab". The text abc in a rate column
    // stops the load, and the two earlier rows remain.
    Grava(QStringLiteral("ibpt.csv"), "cab\n03011100;;0;Peixe;abc;1;1;0\n");
    EXPECT_TRUE(Mensagem([] { Carrega(CriaIBPT); }).contains(QStringLiteral("Erro ao criar tabela IBPT!")));
    EXPECT_EQ(Conta(QStringLiteral("IBPT")), 2);
}

TEST_F(CargaReferencia, CESTANPCBENEFCFOPECENQ)
{
    // Quotes in the middle of an unquoted field belong to the text and are stored.
    Grava(QStringLiteral("cest.csv"), "CEST;DESCR;NCM\n0100100;Cerveja \"lata\";2203.00.00\n");
    // The same code twice: the second row replaces the first, so the table ends with "GLP" and no
    // duplicate key error.
    Grava(QStringLiteral("anp.csv"), "COD;DESCR\n210203001;\"GLP; botijão\"\n210203001;GLP\n");
    Grava(QStringLiteral("cbenef.txt"), "COD;CSTS\nSP000001;\"00, 20\"\n");
    Grava(QStringLiteral("CFOP.txt"), "COD;DESCR\n5102;\"Venda  de mercadoria\"\n");
    // The code " 0012 " is trimmed and cut to three characters, giving 001, and the "&" in the
    // description becomes "E".
    Grava(QStringLiteral("cEnq_IPI.csv"), "COD;GRUPO;CST;DESCR\n 0012 ; Imunidade ; 52 ;Livros & jornais\n");
    ASSERT_TRUE(Carrega(CriaCEST));
    ASSERT_TRUE(Carrega(CriaANP));
    ASSERT_TRUE(Carrega(CriaCBENEF));
    ASSERT_TRUE(Carrega(CriaCFOP));
    ASSERT_TRUE(Carrega(CriaCENQ_IPI));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COD, DESCR, NCM FROM CEST")), QStringList{QStringLiteral("0100100|Cerveja \"lata\"|2203.00.00")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COD, DESCR FROM ANP")), QStringList{QStringLiteral("210203001|GLP")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COD, CSTS FROM CBENEF")), QStringList{QStringLiteral("SP000001|00, 20")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COD, DESCR FROM CFOP")), QStringList{QStringLiteral("5102|Venda de mercadoria")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COD, GRUPO, CST_COMPATIVEL, DESCR FROM CENQ_IPI")),
              QStringList{QStringLiteral("001|Imunidade|52|Livros E jornais")});

    // Valor que o banco recusa: desfaz tudo, a linha antiga fica.
    Grava(QStringLiteral("CFOP.txt"), "COD;DESCR\n6102;Outra\nXYZ;Ruim\n");
    EXPECT_TRUE(Mensagem([] { Carrega(CriaCFOP); }).contains(QStringLiteral("Erro ao criar tabela CFOP!")));
    // 6102 was valid and came before the bad row, yet it is not there: the load takes effect as a
    // whole or not at all.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COD FROM CFOP")), QStringList{QStringLiteral("5102")});
}

TEST_F(CargaReferencia, CClassTribPeloCabecalho)
{
    // Sem as colunas de CT-e: CTE e CTEOS verdadeiros; "NFe" e "NFCe" presentes.
    Grava(QStringLiteral("cclasstrib.csv"),
          "Código da Situação Tributária;NFe;código da classificação tributária;Descrição do Código da Classificação Tributária;"
          "Percentual Redução IBS;Percentual Redução CBS;NFCe\n"
          "000;Sim;000001;Tributação  integral;0;0;não\n"
          "200;sim;200003;Redução;60.00;60.00;SIM\n"
          "200;Não;  ;Sem código;1;1;Sim\n"
          "410;x;410001;Imune;abc;;Sim\n");
    // Columns are found by header name, without regard to case or position. The row with a blank
    // code is skipped. A flag is true for "Sim" in any case, so the "x" of the last row gives
    // false, and the reductions "abc" and empty become 0.
    ASSERT_TRUE(Carrega(CriaCCLASSTRIB));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COD, CST, DESCR, PRED_IBS, PRED_CBS, NFE, NFCE, CTE, CTEOS FROM CCLASSTRIB ORDER BY COD")),
              (QStringList{QStringLiteral("000001|000|Tributação integral|0|0|true|false|true|true"),
                           QStringLiteral("200003|200|Redução|60|60|true|true|true|true"),
                           QStringLiteral("410001|410|Imune|0|0|false|true|true|true")}));

    // Sem "NFe"/"NFCe" e com as de CT-e.
    Grava(QStringLiteral("cclasstrib.csv"),
          "Código da Situação Tributária;Código da Classificação Tributária;Descrição do Código da Classificação Tributária;CTe;CTe OS\n"
          "000;000001;Integral;Não;Sim\n");
    ASSERT_TRUE(Carrega(CriaCCLASSTRIB));
    // A missing column has a different default by group: NFE and NFCE become false, while CTE and
    // CTEOS became true in the load above. When the CT-e columns exist, their values are used.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COD, NFE, NFCE, CTE, CTEOS FROM CCLASSTRIB")),
              QStringList{QStringLiteral("000001|false|false|false|true")});

    // Cabeçalho sem o código: erro antes de qualquer gravação.
    Grava(QStringLiteral("cclasstrib.csv"), "Código da Situação Tributária;Descrição do Código da Classificação Tributária\n000;X\n");
    const QString msg = Mensagem([] { Carrega(CriaCCLASSTRIB); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("TQuorDB - CriaCCLASSTRIB: Linha: ")));
    // The path in the message is fixed text with backslashes, whatever the real location of the
    // test folder.
    EXPECT_TRUE(msg.endsWith(QuebraMensagem +
                             QStringLiteral("O cabeçalho do arquivo de cClassTrib mudou - as colunas esperadas não foram encontradas!") +
                             QuebraMensagem + QStringLiteral("Arquivo: .\\data\\cclasstrib.csv")))
        << msg.toStdString();
    // The single row of the second load is still there, so the header is rejected without losing
    // data.
    EXPECT_EQ(Conta(QStringLiteral("CCLASSTRIB")), 1);
}

TEST_F(CargaReferencia, ContabilidadesAtualizaSemApagar)
{
    // An id that is not in the file. Unlike the other loaders, this one updates or adds by id and
    // leaves the remaining rows alone, so 99 must still be there at the end.
    banco.Executa(QStringLiteral("INSERT INTO CONTABILIDADES(ID, NOME, EMAIL) VALUES(99, 'ANTIGA', 'a@a')"));
    // Blank lines, ids that are zero, empty or not numeric, and lines without a separator are
    // skipped without an error. The mark before the 1 must be dropped, or the first id would not
    // read as a number. Row 8 shows that the e-mail is optional.
    Grava(QStringLiteral("Contabilidade.txt"),
          "\xEF\xBB\xBF" "1;Escritório Um;um@x.com\r\n"
          "\r\n"
          "0;Zero;z@z\n"
          ";Sem id;s@s\n"
          "abc;Letras;l@l\n"
          "so-uma-parte\n"
          "7; Contábil Mista ;  Contato@Mista.COM.BR  \n"
          "8;Sem email\n");
    ASSERT_TRUE(Carrega(CriaContabilidades));
    // Names are trimmed and put in capitals, e-mails trimmed and put in lower case.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, NOME, EMAIL FROM CONTABILIDADES ORDER BY ID")),
              (QStringList{QStringLiteral("1|ESCRITÓRIO UM|um@x.com"), QStringLiteral("7|CONTÁBIL MISTA|contato@mista.com.br"),
                           QStringLiteral("8|SEM EMAIL|"), QStringLiteral("99|ANTIGA|a@a")}));
}

TEST_F(CargaReferencia, ArquivoQueFaltaBaixadoDoServico)
{
    TServidorFalso servidor;
    ASSERT_TRUE(servidor.Ok());
    // Has to come after SetUp, since it replaces the unreachable address written there.
    servidor.ConfiguraPrograma();
    servidor.Publica(QStringLiteral("cbenef.txt"), "COD;CSTS\nSP000001;00\n");

    TQuorDB db;
    // Called directly and not through Carrega, because the null passed there would leave out the
    // default service object that does the download.
    ASSERT_TRUE(CriaCBENEF(db));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COD, CSTS FROM CBENEF")), QStringList{QStringLiteral("SP000001|00")});
    // The download stays in the data folder, as a file placed there by hand would.
    EXPECT_TRUE(QFileInfo::exists(pasta.Arquivo(QStringLiteral("data/cbenef.txt"))));
}

}  // namespace carga_referencia_test
