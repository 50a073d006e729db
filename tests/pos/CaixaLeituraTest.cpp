// Leitura de código no caixa pela conexão da tela: a procura, a linha, o
// estoque e a recarga do carrinho vão juntos numa transação (uma falha no meio
// não deixa linha nem estoque pela metade, e a leitura seguinte funciona), e
// a grade mostra sempre o carrinho do banco, também quando outra estação com o
// mesmo terminal mexeu nele.
#include "data/QuorComandos.h"
#include "tests/pos/CaixaTelasTeste.h"
#include "tests/pos/ValorTeste.h"

#include <QAbstractItemModel>
#include <QTableView>

namespace caixa_leitura_test {

namespace {

class CaixaLeitura : public TesteTelasCaixa {
protected:
    QStringList Carrinho() { return Linhas(QStringLiteral("SELECT DESCR, QTD FROM CAIXA_ITENS ORDER BY ID")); }

    // Células da grade, linha a linha ("1|789|PRODUTO 789|1,0000|10,00|0,00|10,00|...").
    static QStringList Grade(TCaixaView* tela)
    {
        const QAbstractItemModel* m = tela->DBGridDados->model();
        QStringList r;
        for (int i = 0; i < m->rowCount(); ++i) {
            QStringList c;
            for (int j = 0; j < 7; ++j) c << m->index(i, j).data().toString();
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }

    void Le(const QString& codigo)
    {
        Digita(codigo);
        Tecla(Qt::Key_Return);
    }
};

TEST_F(CaixaLeitura, FalhaNoEstoqueNaoDeixaLinhaEALeituraSeguinteFunciona)
{
    AbreCaixa(3);
    const int bom = Produto("789", C("10"), C("100"), "7891234567895");
    const int travado = Produto("TRAVA", C("5"), C("100"), "7890000000017");
    // O estoque do produto travado não pode mudar: o UPDATE do estoque falha
    // depois de a linha ter sido gravada na mesma transação.
    banco.Executa(QStringLiteral("CREATE EXCEPTION E_TESTE_ESTOQUE 'estoque travado para o teste'"));
    banco.Executa(QStringLiteral("CREATE TRIGGER T_TESTE_ESTOQUE FOR PRODUTOS BEFORE UPDATE AS BEGIN "
                                 "IF (NEW.CPROD = 'TRAVA' AND NEW.ESTOQUE <> OLD.ESTOQUE) THEN EXCEPTION "
                                 "E_TESTE_ESTOQUE; END"));
    auto* tela = Abre<TCaixaView>(TTelaId::Caixa);
    ASSERT_TRUE(tela);

    Le(QStringLiteral("7891234567895"));
    ASSERT_EQ(Carrinho(), QStringList{"PRODUTO 789|1"});

    Digita(QStringLiteral("2*"));
    Le(QStringLiteral("7890000000017"));
    ASSERT_EQ(dialogos.Erros().size(), 1);
    EXPECT_TRUE(dialogos.Erros().first().contains(QStringLiteral("Erro ao salvar o item do caixa!")))
        << dialogos.Erros().first().toStdString();
    EXPECT_EQ(Carrinho(), QStringList{"PRODUTO 789|1"}) << "a linha do produto travado não pode ficar";
    EXPECT_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = " + QString::number(travado)), C("100"));
    EXPECT_EQ(Texto("LabelQtd"), "2,0000 X") << "a quantidade digitada fica para a próxima tentativa";
    EXPECT_EQ(Texto("LabelQtdItens"), "1 item na venda");

    // A próxima leitura (a caixa de código limpa pelo operador) usa uma
    // conexão nova e grava normalmente, com a quantidade que ficou.
    tela->EditCod->clear();
    Le(QStringLiteral("7891234567895"));
    EXPECT_EQ(Carrinho(), (QStringList{"PRODUTO 789|1", "PRODUTO 789|2"}));
    EXPECT_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = " + QString::number(bom)), C("97"));
    EXPECT_EQ(Texto("LabelTotalVenda"), "R$ 30,00");
    EXPECT_EQ(Texto("LabelQtd"), "1,0000 X");
    EXPECT_EQ(dialogos.Erros().size(), 1);
}

TEST_F(CaixaLeitura, GradeSegueOBancoDepoisDeMudancasDeOutraEstacao)
{
    AbreCaixa(3);
    const int a = Produto("11", C("10"), C("100"), "7891111111111");
    const int b = Produto("22", C("2.5"), C("100"), "7892222222222");
    NoCarrinho(a, "10", "1", "PRIMEIRO");
    NoCarrinho(b, "2.5", "2", "SEGUNDO");
    NoCarrinho(a, "10", "3", "TERCEIRO");
    auto* tela = Abre<TCaixaView>(TTelaId::Caixa);
    ASSERT_TRUE(tela);
    ASSERT_EQ(Grade(tela).size(), 3);

    // Outra estação com o mesmo terminal tira a primeira linha e muda a
    // terceira; a leitura seguinte mostra o carrinho como está no banco
    // (linhas renumeradas, valores novos, a linha nova no fim e selecionada).
    banco.Executa(QStringLiteral("DELETE FROM CAIXA_ITENS WHERE DESCR = 'PRIMEIRO'"));
    banco.Executa(QStringLiteral("UPDATE CAIXA_ITENS SET QTD = 4, DESCONTO = 1 WHERE DESCR = 'TERCEIRO'"));
    Le(QStringLiteral("7892222222222"));
    EXPECT_EQ(Grade(tela), (QStringList{"1|22|SEGUNDO|2,0000|2,50|0,00|5,00",
                                        "2|11|TERCEIRO|4,0000|10,00|1,00|39,00",
                                        "3|22|PRODUTO 22|1,0000|2,50|0,00|2,50"}));
    EXPECT_EQ(tela->DBGridDados->currentIndex().row(), 2);
    EXPECT_EQ(Texto("LabelTotalVenda"), "R$ 46,50");
    EXPECT_EQ(Texto("LabelQtdItens"), "3 itens na venda");
    EXPECT_EQ(Texto("LabelTitulo"), "ÚLTIMO ITEM: PRODUTO 22");

    // Carrinho esvaziado por fora: a grade fica vazia na recarga seguinte.
    banco.Executa(QStringLiteral("DELETE FROM CAIXA_ITENS"));
    tela->CarregaCarrinho(0);
    EXPECT_TRUE(Grade(tela).isEmpty());
    EXPECT_EQ(Texto("LabelTotalVenda"), "R$ 0,00");
    EXPECT_EQ(Texto("LabelQtdItens"), "0 itens na venda");
}

// Os comandos guardados valem só para a conexão que os tem; uma conexão
// comum recebe a consulta padrão com o SQL posto, e os parâmetros de uma
// chamada não vazam para a conexão seguinte.
TEST_F(CaixaLeitura, ComandosPreparadosSoNaConexaoQueOsGuarda)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_ID > :ID");
    TQuorDB comum;
    EXPECT_EQ(&ComandoSQL(comum, sql, comum.Query), &comum.Query);
    EXPECT_EQ(comum.Query.SQL(), sql);

    TQuorDB guardado;
    int total = 0;
    {
        TComandosPreparados comandos(guardado);
        TQuorQuery& q1 = ComandoSQL(guardado, sql, guardado.Query);
        EXPECT_NE(&q1, &guardado.Query);
        for (int i = 0; i < 3; ++i) {
            TQuorQuery& q = ComandoSQL(guardado, sql, guardado.Query);
            EXPECT_EQ(&q, &q1) << "o mesmo SQL usa a mesma consulta";
            q.ParamByName(QStringLiteral("ID")).SetInteger(0);
            q.Open();
            total = q.Fields(0).AsInteger();
            guardado.Conexao.Commit();
        }
        EXPECT_EQ(comandos.Quantidade(), 1);
        ComandoSQL(guardado, QStringLiteral("SELECT 1 FROM RDB$DATABASE"), guardado.Query);
        EXPECT_EQ(comandos.Quantidade(), 2);
    }
    EXPECT_GT(total, 0);
    // Sem os comandos guardados, a conexão volta ao comum.
    EXPECT_EQ(&ComandoSQL(guardado, sql, guardado.Query), &guardado.Query);
}

} // namespace

}  // namespace caixa_leitura_test
