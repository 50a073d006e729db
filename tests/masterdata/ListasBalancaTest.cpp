// Lista de compras, listas por NCM/CEST e por regra fiscal, atribuição de
// regra em lote e o arquivo de itens da balança.
#include "masterdata/model.produto.h"
#include "masterdata/model.produto_listas.h"
#include "platform/PastaPrograma.h"
#include "tests/masterdata/ProdutosTeste.h"

#include <QDir>
#include <QFile>

namespace listas_balanca_test {

namespace {

// Fixture for the list tests. It adds two helpers to TesteProdutos: Valor turns literals into
// money and Celula reads one cell, so expectations can name a column and a row instead of index
// numbers.
class ListasProdutos : public TesteProdutos {
protected:
    // The text uses a dot as the decimal mark, as in "2.50". value() unwraps the result of
    // DeTexto, so pass only text that it can read as a number.
    Currency Valor(const char* texto) { return Currency::DeTexto(QString::fromLatin1(texto)).value(); }

    // Reads the whole column and picks one row. A row past the end gives "<sem linha>", so the
    // comparison fails with readable text instead of indexing outside the list. linha must not be
    // negative.
    QString Celula(const QStandardItemModel& dados, int linha, const QString& campo)
    {
        const QStringList c = ColunaTexto(dados, campo);
        return linha < c.size() ? c[linha] : QStringLiteral("<sem linha>");
    }
};

// Six products of two suppliers; three belong in the list. REPOR is MINIMO minus ESTOQUE and the
// cost is REPOR times CUSTO: 7 x 2.50 = 17.50 and 0 x 4 = 0 for ALFA, 3 x 1000 = 3000 for BETA,
// 3017.50 overall.
TEST_F(ListasProdutos, ListaDeComprasComTotaisPorFornecedorEGerais)
{
    Config->SetFantasia(QStringLiteral("MERCADINHO"));
    // RAZAO ends in a space here, while the FILTRO check further down expects the name without it.
    const int alfa = Insere(QStringLiteral(
        "INSERT INTO FORNECEDORES(RAZAO, CNPJ, TEL2, ATIVO) VALUES('ALFA DISTRIBUIDORA ', '11222333000181', "
        "'1133334444', TRUE) RETURNING ID"));
    // BETA has neither CNPJ nor TEL2, which is what makes DOC and TELEFONE show "(não informado)"
    // on its row.
    const int beta = Insere(QStringLiteral("INSERT INTO FORNECEDORES(RAZAO, ATIVO) VALUES('BETA', TRUE) RETURNING ID"));

    // Starts from a new TDadosProduto on each call, so no value is carried over from the product
    // before.
    auto produto = [&](const char* cprod, const char* xprod, int forn, const char* custo, const char* estoque,
                       const char* minimo, bool ativo = true) {
        TDadosProduto d;
        d.CPROD = QString::fromLatin1(cprod);
        d.XPROD = QString::fromLatin1(xprod);
        d.ID_FORNECEDOR = forn;
        d.CUSTO = Valor(custo);
        d.ESTOQUE = Valor(estoque);
        d.MINIMO = Valor(minimo);
        d.ATIVO = ativo;
        Grava(d);
    };
    produto("1", "ARROZ", alfa, "2.50", "3", "10");      // repor 7 → 17,50
    produto("2", "FEIJAO", alfa, "4", "5", "5");         // no mínimo: repor 0
    produto("3", "SAL", alfa, "1", "0", "0");            // sem mínimo: fora
    produto("4", "OLEO", alfa, "9", "1", "10", false);   // inativo: fora
    produto("5", "FARINHA", alfa, "3", "20", "10");      // acima do mínimo: fora
    produto("6", "BALANCA", beta, "1000", "-2", "1");    // repor 3 → 3.000,00

    QStandardItemModel dados;
    NovoProdutoModel()->getListaCompras(dados, 0);
    ASSERT_EQ(dados.columnCount(), 20);
    ASSERT_EQ(dados.rowCount(), 3);
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("CODIGO")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("6")}));
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("REPOR")),
              (QStringList{QStringLiteral("7,0000"), QStringLiteral("0,0000"), QStringLiteral("3,0000")}));
    // Negative stock adds to what must be bought: 1 - (-2) = 3.
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("ESTOQUE")).last(), QStringLiteral("-2,0000"));
    // Supplier totals are repeated on each row of that supplier. FEIJAO counts as an item although
    // it has nothing to buy, so ALFA shows 2.
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("FORN_ITENS")),
              (QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("FORN_CUSTO")),
              (QStringList{QStringLiteral("17,50"), QStringLiteral("17,50"), QStringLiteral("3.000,00")}));
    // The general totals are repeated too, so they can be read from the first row or from the
    // last.
    EXPECT_EQ(Celula(dados, 0, QStringLiteral("GERAL_ITENS")), QStringLiteral("3"));
    EXPECT_EQ(Celula(dados, 2, QStringLiteral("GERAL_CUSTO")), QStringLiteral("3.017,50"));
    EXPECT_EQ(Celula(dados, 0, QStringLiteral("CUSTO")), QStringLiteral("2,50"));
    EXPECT_EQ(Celula(dados, 0, QStringLiteral("DOC")), QStringLiteral("11.222.333/0001-81"));
    // The expected text comes from the same formatter, so this test fixes that the phone is
    // formatted, not the format itself.
    EXPECT_EQ(Celula(dados, 0, QStringLiteral("TELEFONE")), Tools->FormataFone(QStringLiteral("1133334444")));
    EXPECT_EQ(Celula(dados, 2, QStringLiteral("DOC")), QStringLiteral("(não informado)"));
    EXPECT_EQ(Celula(dados, 2, QStringLiteral("TELEFONE")), QStringLiteral("(não informado)"));
    EXPECT_EQ(Celula(dados, 1, QStringLiteral("FILTRO")), QStringLiteral("Fornecedor: TODOS"));
    EXPECT_EQ(Celula(dados, 1, QStringLiteral("TITULO")), QStringLiteral("Lista de Compras"));
    EXPECT_EQ(Celula(dados, 1, QStringLiteral("EMISSOR")), QStringLiteral("MERCADINHO"));
    EXPECT_EQ(Celula(dados, 1, QStringLiteral("EMISSAO")).size(), 16);

    // The same model is filled again: the two ALFA rows must replace the three earlier ones, and
    // the general totals now cover ALFA alone.
    NovoProdutoModel()->getListaCompras(dados, alfa);
    ASSERT_EQ(dados.rowCount(), 2);
    EXPECT_EQ(Celula(dados, 0, QStringLiteral("FILTRO")),
              QStringLiteral("Fornecedor: %1 - ALFA DISTRIBUIDORA").arg(alfa));
    EXPECT_EQ(Celula(dados, 0, QStringLiteral("GERAL_CUSTO")), QStringLiteral("17,50"));

    // Fornecedor sem nada para repor: conjunto vazio, com os vinte campos.
    NovoProdutoModel()->getListaCompras(dados, 1);
    EXPECT_EQ(dados.rowCount(), 0);
    EXPECT_EQ(dados.columnCount(), 20);
    // Columns count from 0, so 19 is the last of the twenty. Even an empty result must carry its
    // headers.
    EXPECT_EQ(dados.headerData(19, Qt::Horizontal).toString(), QStringLiteral("GERAL_CUSTO"));
}

// The same NCM in three products, told apart by CEST, rule and active state, so each query has a
// near miss to leave out.
TEST_F(ListasProdutos, ListasPorNCMCestEPorTrib)
{
    const int trib2 = Insere(QStringLiteral("INSERT INTO TRIB(DESCR) VALUES('SUBSTITUICAO') RETURNING ID"));
    TDadosProduto d;
    d.CPROD = QStringLiteral("1");
    d.XPROD = QStringLiteral("CERVEJA");
    d.NCM = QStringLiteral("22030000");
    d.CEST = QStringLiteral("0302100");
    d.ID_TRIB = trib2;
    const int cerveja = Grava(d);
    // d is reused, so what is not set again stays from CERVEJA. NCM is meant to stay; CEST and
    // ID_TRIB have to be changed by hand.
    d.CPROD = QStringLiteral("2");
    d.XPROD = QStringLiteral("CHOPE");
    d.CEST.clear();
    d.ID_TRIB = 1;
    const int chope = Grava(d);
    d.CPROD = QStringLiteral("3");
    d.XPROD = QStringLiteral("CERVEJA INATIVA");
    // Same NCM and CEST as CERVEJA, but inactive: the search by NCM and CEST must skip it. It
    // still carries rule 1, so it says nothing about getPorTrib.
    d.CEST = QStringLiteral("0302100");
    d.ATIVO = false;
    Grava(d);

    QStandardItemModel dados;
    // The search codes come with dots and must match products filled in with digits alone:
    // "03.021.00" finds 0302100.
    NovoProdutoModel()->getPorNCMCest(dados, QStringLiteral("2203.00.00"), QStringLiteral("03.021.00"));
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("ID")), QStringList{QString::number(cerveja)});
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("TRIBUTACAO")), QStringList{QStringLiteral("SUBSTITUICAO")});
    // An empty CEST asks for products without CEST, not for any CEST, so CHOPE comes back and
    // CERVEJA does not.
    NovoProdutoModel()->getPorNCMCest(dados, QStringLiteral("22030000"), QString());
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("ID")), QStringList{QString::number(chope)});
    NovoProdutoModel()->getPorTrib(dados, trib2);
    EXPECT_EQ(ColunaTexto(dados, QStringLiteral("XPROD")), QStringList{QStringLiteral("CERVEJA")});
}

TEST_F(ListasProdutos, AtribuiTribPulaOQueNaoENumeroEAplicaEmLotesDe500)
{
    const int trib2 = Insere(QStringLiteral("INSERT INTO TRIB(DESCR) VALUES('OUTRA') RETURNING ID"));
    const int a = Grava(QStringLiteral("1"), QStringLiteral("A"));
    const int b = Grava(QStringLiteral("2"), QStringLiteral("B"));
    const int c = Grava(QStringLiteral("3"), QStringLiteral("C"));

    // Of the five texts, "x", "0" and "-4" are skipped, since an ID must be a number above zero.
    // The two left are counted and applied.
    EXPECT_EQ(NovoProdutoModel()->AtribuiTrib({QString::number(a), QStringLiteral("x"), QStringLiteral("0"),
                                               QStringLiteral("-4"), QString::number(c)},
                                              trib2),
              2);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE ID_TRIB = %1").arg(trib2)), 2);
    // Assigning a rule raises VERSAO from 1 to 2, so a form loaded before it no longer has the
    // current version. Product b was not in the list and stays at 1.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VERSAO FROM PRODUTOS WHERE ID = %1").arg(a)), 2);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VERSAO FROM PRODUTOS WHERE ID = %1").arg(b)), 1);
    // An empty list, or rule 0, gives back 0.
    EXPECT_EQ(NovoProdutoModel()->AtribuiTrib({}, trib2), 0);
    EXPECT_EQ(NovoProdutoModel()->AtribuiTrib({QString::number(b)}, 0), 0);

    // 1.001 IDs (três comandos: 500, 500 e 1), numa só transação.
    QStringList muitos;
    for (int i = 0; i < 1000; ++i) muitos << QString::number(100000 + i); // não existem: nada muda
    // b is number 1001 and falls alone into the third command; its new rule shows that the last,
    // incomplete batch is sent too.
    muitos << QString::number(b);
    // The result counts the valid IDs received, not the rows changed: 1001 here, although one of
    // them exists.
    EXPECT_EQ(NovoProdutoModel()->AtribuiTrib(muitos, trib2), 1001);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ID_TRIB FROM PRODUTOS WHERE ID = %1").arg(b)), trib2);
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());
}

class ArquivoBalanca : public TesteProdutos {
protected:
    // Saves a product marked for the scale. The price is text with a dot and may have more than
    // two decimals, as needed for the rounding case.
    void Balanca(const QString& cprod, const QString& xprod, const char* venda, bool ativo = true)
    {
        TDadosProduto d;
        d.CPROD = cprod;
        d.XPROD = xprod;
        d.VENDA = Currency::DeTexto(QString::fromLatin1(venda)).value();
        d.BALANCA = true;
        d.ATIVO = ativo;
        Grava(d);
    }
    // Both tests of this fixture use this same path, under the program folder, so neither may
    // count on what the file held before.
    QString Caminho() const { return QDir(PastaPrograma()).filePath(QStringLiteral("ToledoMGV5/TXITENS.TXT")); }
};

// Ten products: four reach the file, four are left out with a warning, and the inactive one and
// the one not marked for the scale are left out without a word.
TEST_F(ArquivoBalanca, RegistrosByteAByteEOsQueNaoCabem)
{
    Balanca(QStringLiteral("123"), QStringLiteral("PÃO FRANCÊS"), "5.99");
    Balanca(QStringLiteral("9"), QStringLiteral("QUEIJO MUÇARELA FATIADO KG ESPECIAL"), "39.905"); // arredonda: 39,91
    Balanca(QStringLiteral("10"), QStringLiteral("CAFÉ Nº 1 ½KG ™"), "0.01");
    Balanca(QStringLiteral("A-77"), QStringLiteral("PICANHA"), "89.90"); // só os dígitos: 77
    Balanca(QStringLiteral("1234567"), QStringLiteral("CODIGO LONGO"), "1");
    Balanca(QStringLiteral("55"), QStringLiteral("CARO"), "10000");
    Balanca(QStringLiteral("56"), QStringLiteral("SEM PRECO"), "0");
    Balanca(QStringLiteral("ABC"), QStringLiteral("SEM DIGITO"), "1");
    Balanca(QStringLiteral("60"), QStringLiteral("INATIVO"), "1", false);
    Grava(QStringLiteral("61"), QStringLiteral("NAO E DE BALANCA"));

    QString arquivo;
    // Starts at -1 so that a count never written by the call cannot pass for a real one.
    int qtd = -1;
    ASSERT_TRUE(NovoProdutoModel()->GerarArquivoBalanca(arquivo, qtd));
    EXPECT_EQ(arquivo, Caminho());
    EXPECT_EQ(qtd, 4);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Ordem de texto do código: "10" antes de "123" antes de "9".
    const QByteArray esperado = "01000000010000001000CAFE No 1 1/2KG TM\r\n"
                                "01000000123000599000PAO FRANCES\r\n"
                                "01000000009003991000QUEIJO MUCARELA FATIADO K\r\n"
                                "01000000077008990000PICANHA\r\n";
    // A ordem do banco põe "A-77" depois dos números e antes de "ABC".
    QByteArray lido = f.readAll();
    // The file ends in a line break, so split leaves an empty piece after the four records: five
    // in all. Each piece keeps its '\r'.
    QList<QByteArray> linhas = lido.split('\n');
    EXPECT_EQ(linhas.size(), 5);
    EXPECT_TRUE(lido.endsWith("\r\n"));
    // Equal total size, together with finding each expected record below, proves the content
    // without fixing the order of the records.
    EXPECT_EQ(lido.size(), esperado.size());
    for (const QByteArray& l : esperado.split('\n')) {
        if (!l.isEmpty()) {
            // split took the '\n' away, so it is put back; with the '\r' still in l, the full line
            // ending is compared. In these records the code and the price in cents take six digits
            // each (123 is 000123, 5.99 is 000599), and the description stops at 25 characters.
            EXPECT_TRUE(lido.contains(l + '\n')) << l.toStdString();
        }
    }
    EXPECT_TRUE(lido.startsWith("01000000010"));
    // char may be signed, and a byte from 0x80 up would then be negative and pass the comparison.
    // The cast prevents that.
    for (const char b : lido) EXPECT_LT(static_cast<unsigned char>(b), 0x80);

    ASSERT_EQ(dialogos.Avisos().size(), 1);
    const QString aviso = dialogos.Avisos().first();
    // Compares just the start, because the products left out are listed after it. They are a
    // 7-digit code, a price of 10000, a price of zero and a code with no digits.
    EXPECT_TRUE(aviso.startsWith(QStringLiteral(
        "4 produto(s) ficaram de fora do arquivo: o código passa de 6 dígitos, ou o preço passa de R$ 9.999,99, e "
        "não cabem no leiaute da balança.\r\n")));
    for (const QString& s : {QStringLiteral("  1234567 - CODIGO LONGO"), QStringLiteral("  55 - CARO"),
                             QStringLiteral("  56 - SEM PRECO"), QStringLiteral("  ABC - SEM DIGITO")})
        EXPECT_TRUE(aviso.contains(s)) << s.toStdString();
}

// One product is inactive and the other has 7 digits, so nothing can be exported: the call returns
// false and the existing file must keep its content.
TEST_F(ArquivoBalanca, SemProdutoDeBalancaAvisaENaoMexeNoArquivoAntigo)
{
    // QFile does not create folders, so the folder must exist before the old file can be written.
    QDir().mkpath(QFileInfo(Caminho()).absolutePath());
    {
        // The inner block closes the file, which puts the text on disk before the model runs.
        QFile f(Caminho());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ANTIGO\r\n");
    }
    Balanca(QStringLiteral("60"), QStringLiteral("INATIVO"), "1", false);
    Balanca(QStringLiteral("1234567"), QStringLiteral("NAO CABE"), "1");
    QString arquivo;
    int qtd = -1;
    EXPECT_FALSE(NovoProdutoModel()->GerarArquivoBalanca(arquivo, qtd));
    // The path is filled in even when nothing is exported, and the count goes from -1 to 0.
    EXPECT_EQ(arquivo, Caminho());
    EXPECT_EQ(qtd, 0);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Nenhum produto ativo está marcado como balança — não há o que exportar.")});
    QFile f(Caminho());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ANTIGO\r\n"));
}

// The test calls a text function without creating products, so the dialog fixture is enough.
class DescricaoBalanca : public TesteComDialogos {};

TEST_F(DescricaoBalanca, SoASCIIECortadaPorCaractere)
{
    struct TCaso {
        QString entrada;
        QString saida;
    };
    // One character may become several, as "½" becomes "1/2", and one without an equivalent
    // becomes a single "?". The second case has 27 accented letters and keeps 25, so the limit
    // counts characters, not the bytes of an encoding.
    const TCaso casos[] = {
        {QStringLiteral("AÇÚCAR REFINADO"), QStringLiteral("ACUCAR REFINADO")},
        {QStringLiteral("ÁÉÍÓÚÃÕÂÊÔÇÀÁÉÍÓÚÃÕÂÊÔÇÀÁÉÍ"), QStringLiteral("AEIOUAOAEOCAAEIOUAOAEOCAA")},
        {QStringLiteral("FILÉ Nº2 ½ ª"), QStringLiteral("FILE No2 1/2 a")},
        {QStringLiteral("PÃO € 日本"), QStringLiteral("PAO ? ??")},
    };
    for (const TCaso& c : casos) EXPECT_EQ(ProdutoListas::DescricaoBalanca(c.entrada), c.saida) << c.entrada.toStdString();
}

} // namespace

}  // namespace listas_balanca_test
