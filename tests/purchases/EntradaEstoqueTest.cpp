// Lançamento da entrada no estoque e o estorno (estoque, custo, VERSAO e
// auditoria), as recusas, a exclusão e as consultas da lista.
#include "tests/purchases/ComprasTeste.h"
#include "tests/support/DataHoraGravada.h"

#include <QStandardItemModel>

namespace entrada_estoque_test {

namespace {

// Starts each test with two products already linked to the supplier's codes, so that lines coded L
// and G find their product on import and any other code stays pending.
class EntradaEstoque : public TesteCompras {
protected:
    int lata = 0;
    int garrafa = 0;

    void SetUp() override
    {
        TesteCompras::SetUp();
        // The products come first because the links need their ids. Both start with cost 1, set by
        // Produto, which is the old cost seen in the first audit rows.
        lata = Produto(QStringLiteral("LATA"), C("20"), C("5"));
        garrafa = Produto(QStringLiteral("GARRAFA"), C("20"), C("1"));
        auto v = NovoProdutoVinculoModel();
        // The link is recorded under the supplier's CNPJ and its own product code; a note from
        // another issuer does not benefit from it.
        v->grava(CnpjFornecedor, QStringLiteral("L"), {}, QStringLiteral("Lata"), lata);
        v->grava(CnpjFornecedor, QStringLiteral("G"), {}, QStringLiteral("Garrafa"), garrafa);
    }
    // vprod is the total of the line, not the unit price: 3.0000 with 30.00 gives a unit cost of
    // 10.
    static TItemNota Item(const char* cprod, const char* qcom, const char* vprod)
    {
        TItemNota i;
        i.cProd = QString::fromLatin1(cprod);
        i.qCom = QString::fromLatin1(qcom);
        i.vProd = QString::fromLatin1(vprod);
        return i;
    }
    // Nota com dois itens da lata (3 por 30,00 e 2 por 24,00), um da garrafa
    // (1 por 15,00) e um brinde sem produto.
    int NotaImportada(int numero = 700)
    {
        TNotaFornecedor n;
        n.numero = numero;
        // The order matters: the can appears first and last, so its second line starts from the
        // stock and cost left by the first, and the audit rows come out as can, bottle, can.
        n.itens = {Item("L", "3.0000", "30.00"), Item("G", "1.0000", "15.00"), Item("BRINDE", "1.0000", "0.01"),
                   Item("L", "2.0000", "24.00")};
        const TRetornoEntradaXml r = Importa(n);
        // EXPECT and not ASSERT, because the fatal macros of GoogleTest can't be used in a
        // function that returns a value.
        EXPECT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
        return r.ID;
    }
    // Joins one column of the product audit rows, in ID order, into a single text, so that a test
    // compares the whole sequence at once or picks rows by position with section(). The column
    // name goes straight into the SQL, since a name can't be a query parameter.
    QString Auditoria(const QString& coluna)
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT %1 FROM AUDITORIA WHERE TABELA = 'PRODUTOS' ORDER BY ID").arg(coluna));
        db.Query.Open();
        QStringList l;
        for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) l << db.Query.Fields(0).AsString();
        db.Conexao.Commit();
        return l.join(QLatin1Char('|'));
    }
};

// Removes one obstacle at a time to reach the next refusal, then checks that none of the attempts
// left a trace in stock, entry mark or audit.
TEST_F(EntradaEstoque, RecusasDoLancamento)
{
    auto m = NovoEntradaXmlModel();
    const int id = NotaImportada();
    const QString avisoPendente = QStringLiteral("Ainda há 1 item(ns) sem produto vinculado. Vincule, cadastre ou ignore "
                                                 "cada um antes de dar entrada no estoque.");
    // Id zero is refused silently, unlike an id that has no entry, which gives a warning.
    EXPECT_FALSE(m->adicionaEstoque(0));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_FALSE(m->adicionaEstoque(id + 100));
    EXPECT_FALSE(m->adicionaEstoque(id));
    // Both warnings are in one list, in call order, because the dialogs were not cleared between
    // the two calls.
    EXPECT_EQ(dialogos.Avisos(), (QStringList{QStringLiteral("Esta entrada não foi encontrada!"), avisoPendente}));

    // Ignorado o brinde: custo acima da venda barra (VENDA NULL vale zero).
    banco.Executa(QStringLiteral("UPDATE ENTRADA_XML_ITENS SET IGNORADO = TRUE WHERE CPROD_EXT = 'BRINDE'"));
    // 9.99 is just under the cheaper can line: 30 / 3 = 10 and 24 / 2 = 12 both exceed it. With
    // the bottle at 15 against zero, that makes three lines from two products, and the warning
    // counts lines.
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET VENDA = 9.99 WHERE ID = %1").arg(lata));
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET VENDA = NULL WHERE ID = %1").arg(garrafa));
    dialogos.Limpa();
    EXPECT_FALSE(m->adicionaEstoque(id));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("3 item(ns) com CUSTO maior que o preço de VENDA do produto. "
                                                            "Use o \"Ajustar venda pela margem\" antes de dar entrada.")});
    // Todos ignorados.
    banco.Executa(QStringLiteral("UPDATE ENTRADA_XML_ITENS SET IGNORADO = TRUE"));
    // The sale prices are still below cost here, so getting just the next warning shows that
    // ignored lines do not raise the cost refusal.
    dialogos.Limpa();
    EXPECT_FALSE(m->adicionaEstoque(id));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Todos os itens desta nota estão ignorados — não há o que dar entrada.")});

    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(lata)), C("5"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML WHERE IMPORTADO = TRUE")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM AUDITORIA")), 0);
}

// O cadastro da nota importada e a entrada no estoque ficam com o agora do
// estado da empresa (Acre), qualquer que seja o fuso da máquina.
TEST_F(EntradaEstoque, CadastroEEntradaNoAgoraDoEstado)
{
    // Set before the first import, because the registration time is already checked against the
    // state's clock.
    Config->SetUF(QStringLiteral("AC"));
    auto m = NovoEntradaXmlModel();
    int numero = 800;
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        TFusoDaMaquina fuso(zona);
        // All passes share one database, so each imports a note with a different number, starting
        // at 801.
        const int id = NotaImportada(++numero);
        EXPECT_TRUE(GravadaAgoraNoFuso(QStringLiteral("ENTRADA_XML"), id, QStringLiteral("DATA_CADASTRO"),
                                       QStringLiteral("HORA_CADASTRO"), "America/Rio_Branco"));
        banco.Executa(QStringLiteral("UPDATE ENTRADA_XML_ITENS SET IGNORADO = TRUE WHERE CPROD_EXT = 'BRINDE'"));
        // Passes on every round because the unit costs 10, 12 and 15 stay under the sale price of
        // 20.
        ASSERT_TRUE(m->adicionaEstoque(id));
        EXPECT_TRUE(GravadaAgoraNoFuso(QStringLiteral("ENTRADA_XML"), id, QStringLiteral("DATA_IMPORTACAO"),
                                       QStringLiteral("HORA_IMPORTACAO"), "America/Rio_Branco"));
    }
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// Takes one note through its whole cycle: entry, refused second entry, refused deletion, reversal,
// refused second reversal and deletion. The steps build on each other, and the audit positions
// used further down count on exactly three rows per direction.
TEST_F(EntradaEstoque, LancaEEstornaComAuditoria)
{
    auto m = NovoEntradaXmlModel();
    const int id = NotaImportada();
    // Without this the free item, which has no product, would hold back the whole entry as
    // pending.
    banco.Executa(QStringLiteral("UPDATE ENTRADA_XML_ITENS SET IGNORADO = TRUE WHERE CPROD_EXT = 'BRINDE'"));
    // Read beforehand so that the checks below measure the increase and do not depend on the
    // initial number.
    const int versaoLata = Conta(QStringLiteral("SELECT VERSAO FROM PRODUTOS WHERE ID = %1").arg(lata));

    ASSERT_TRUE(m->adicionaEstoque(id));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    // Lata: 5 + 3 + 2; o custo do último item (24 / 2) fica. Garrafa: 1 + 1, custo 15.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(lata)), C("10"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CUSTO FROM PRODUTOS WHERE ID = %1").arg(lata)), C("12"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT VENDA FROM PRODUTOS WHERE ID = %1").arg(lata)), C("20"));
    // VERSAO rises once per item line, not once per product: the can has two lines, so two steps.
    EXPECT_EQ(Conta(QStringLiteral("SELECT VERSAO FROM PRODUTOS WHERE ID = %1").arg(lata)), versaoLata + 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(garrafa)), C("2"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CUSTO FROM PRODUTOS WHERE ID = %1").arg(garrafa)), C("15"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML WHERE ID = %1 AND IMPORTADO = TRUE"
                                   " AND DATA_IMPORTACAO IS NOT NULL AND HORA_IMPORTACAO IS NOT NULL AND ID_USUARIO = 1")
                        .arg(id)),
              1);
    // One row per line that moved stock; the ignored free item leaves none.
    EXPECT_EQ(Auditoria(QStringLiteral("CAMPO")), QStringLiteral("ESTOQUE E CUSTO|ESTOQUE E CUSTO|ESTOQUE E CUSTO"));
    // The third row starts at 8 and cost 10, which is what the first one wrote (5 + 3), and not at
    // the values from before the entry.
    EXPECT_EQ(Auditoria(QStringLiteral("VALOR_ANTIGO")),
              QStringLiteral("Estoque: 5,0000 / Custo: 1,0000|Estoque: 1,0000 / Custo: 1,0000|"
                             "Estoque: 8,0000 / Custo: 10,0000"));
    EXPECT_EQ(Auditoria(QStringLiteral("VALOR_NOVO")),
              QStringLiteral("Estoque: 8,0000 / Custo: 10,0000|Estoque: 2,0000 / Custo: 15,0000|"
                             "Estoque: 10,0000 / Custo: 12,0000"));
    // section(…, 0, 0) takes the first row alone. The text ends with the product's code followed
    // by its name.
    EXPECT_EQ(Auditoria(QStringLiteral("IDENTIFICACAO")).section(QLatin1Char('|'), 0, 0),
              QStringLiteral("Entrada de XML no estoque: nota 700 (entrada nº %1) - produto LATA - PRODUTO LATA").arg(id));

    // Lançada: de novo é recusada, e não pode ser excluída.
    EXPECT_FALSE(m->adicionaEstoque(id));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Esta nota JÁ deu entrada no estoque. Para lançar de novo, estorne antes.")});
    EXPECT_FALSE(m->excluir(id));
    // All four lines are still there, including the ignored one, so the refused deletion did not
    // remove part of the note.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML_ITENS WHERE ID_ENTRADA = %1").arg(id)), 4);
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(lata)), C("10"));

    // Estorno: as quantidades saem, custo e venda ficam.
    dialogos.Limpa();
    ASSERT_TRUE(m->estornaEstoque(id));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(lata)), C("5"));
    // The cost stays at 12 from the last line and does not go back to the initial 1; the reversal
    // moves quantities alone.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CUSTO FROM PRODUTOS WHERE ID = %1").arg(lata)), C("12"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(garrafa)), C("1"));
    // Two more steps, one for each can line taken back out.
    EXPECT_EQ(Conta(QStringLiteral("SELECT VERSAO FROM PRODUTOS WHERE ID = %1").arg(lata)), versaoLata + 4);
    // Mark, date and user are all cleared, which leaves the note open to a new entry or to
    // deletion.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML WHERE ID = %1 AND IMPORTADO = FALSE"
                                   " AND DATA_IMPORTACAO IS NULL AND ID_USUARIO IS NULL")
                        .arg(id)),
              1);
    // Skips the three rows of the entry, at positions 0 to 2. The field is now just ESTOQUE
    // because the cost was not changed.
    EXPECT_EQ(Auditoria(QStringLiteral("CAMPO")).section(QLatin1Char('|'), 3),
              QStringLiteral("ESTOQUE|ESTOQUE|ESTOQUE"));
    // Lines are undone in the same order as they were entered: can 10 - 3 = 7, bottle 2 - 1 = 1,
    // can 7 - 2 = 5.
    EXPECT_EQ(Auditoria(QStringLiteral("VALOR_ANTIGO")).section(QLatin1Char('|'), 3), QStringLiteral("10,0000|2,0000|7,0000"));
    EXPECT_EQ(Auditoria(QStringLiteral("VALOR_NOVO")).section(QLatin1Char('|'), 3), QStringLiteral("7,0000|1,0000|5,0000"));
    EXPECT_EQ(Auditoria(QStringLiteral("IDENTIFICACAO")).section(QLatin1Char('|'), 3, 3),
              QStringLiteral("Estorno da entrada de XML: nota 700 (entrada nº %1) - produto LATA - PRODUTO LATA").arg(id));

    // Estornar de novo é recusado; a entrada volta a poder ser excluída, com os itens.
    EXPECT_FALSE(m->estornaEstoque(id));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Esta nota ainda não deu entrada no estoque — não há o que estornar.")});
    // Three rows from the entry and three from the reversal; the refused attempts added none.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM AUDITORIA")), 6);
    EXPECT_TRUE(m->excluir(id));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML_ITENS")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM PRODUTO_VINCULO")), 2) << "os vínculos aprendidos ficam";
    dialogos.Limpa();
    // Here id zero does give a warning, whereas adicionaEstoque(0) says nothing.
    EXPECT_FALSE(m->excluir(0));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Entrada sem ID para excluir!")});
}

// Reproduces two stations acting on the same note by holding an uncommitted change of IMPORTADO in
// a second transaction while the model tries the same move. The losing side has to be refused with
// the usual warning and leave the stock alone.
TEST_F(EntradaEstoque, OutraEstacaoNoMeioNaoDobraOEstoque)
{
    auto m = NovoEntradaXmlModel();
    const int id = NotaImportada();
    banco.Executa(QStringLiteral("UPDATE ENTRADA_XML_ITENS SET IGNORADO = TRUE WHERE CPROD_EXT = 'BRINDE'"));
    const QString aviso = QStringLiteral("Esta nota JÁ deu entrada no estoque. Para lançar de novo, estorne antes.");
    {
        // Outra estação tomou a entrada e ainda não confirmou: as conferências
        // daqui passam, mas a tomada não, e nenhum produto é tocado.
        TQuorDB outra;
        outra.Query.SetSQL(QStringLiteral("UPDATE ENTRADA_XML SET IMPORTADO = TRUE WHERE ID = :ID"));
        outra.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        // Left uncommitted on purpose until after the model's attempt; committing here would turn
        // this into an ordinary already-entered note.
        outra.Query.ExecSQL();
        EXPECT_FALSE(m->adicionaEstoque(id));
        EXPECT_EQ(dialogos.Avisos(), QStringList{aviso});
        // From here on the note is marked as entered although no quantity was ever added.
        outra.Conexao.Commit();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(lata)), C("5"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM AUDITORIA")), 0);

    // O mesmo no estorno.
    ASSERT_TRUE(m->estornaEstoque(id));
    // The reversal above took 5 cans out because of the mark alone, leaving 0; this real entry
    // brings them back to 5 and sets the mark again for the second half.
    ASSERT_TRUE(m->adicionaEstoque(id));
    dialogos.Limpa();
    {
        TQuorDB outra;
        outra.Query.SetSQL(QStringLiteral("UPDATE ENTRADA_XML SET IMPORTADO = FALSE WHERE ID = :ID"));
        outra.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        outra.Query.ExecSQL();
        EXPECT_FALSE(m->estornaEstoque(id));
        EXPECT_EQ(dialogos.Avisos(),
                  QStringList{QStringLiteral("Esta nota ainda não deu entrada no estoque — não há o que estornar.")});
        // Rolled back, unlike the first half, so the note remains entered and the refused reversal
        // leaves the stock as it was.
        outra.Conexao.Rollback();
    }
    // Estorno do primeiro "lançamento" (só a marca, 0 + 5) e lançamento de verdade: 5 - 5 + 5.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(lata)), C("5"));
}

// Uses two notes that differ in issuer, number, date and situation, so that each filter or search
// can be told apart by which ids come back.
TEST_F(EntradaEstoque, ListaBuscaEFiltra)
{
    auto m = NovoEntradaXmlModel();
    TNotaFornecedor a;
    a.numero = 444;
    // A single linked line, so this note can go into stock without ignoring anything.
    a.itens = {Item("L", "1.0000", "10.00")};
    const TRetornoEntradaXml ra = Importa(a);
    ASSERT_TRUE(ra.Sucesso) << ra.Mensagem.toStdString();
    TNotaFornecedor b;
    b.emitente = QStringLiteral("11111111000191");
    b.razao = QStringLiteral("Atacado Beta");
    b.numero = 98765;
    b.dhEmi = QStringLiteral("2026-02-01T08:00:00-03:00");
    // X and Y have no link for this issuer, which gives the two pending items checked further
    // down.
    b.itens = {Item("X", "1.0000", "10.00"), Item("Y", "1.0000", "10.00")};
    const TRetornoEntradaXml rb = Importa(b);
    ASSERT_TRUE(rb.Sucesso) << rb.Mensagem.toStdString();
    // Puts the first note in stock and leaves the second as the one still to be entered.
    ASSERT_TRUE(m->adicionaEstoque(ra.ID));
    // Entrada sem data de emissão: vale a do cadastro.
    banco.Executa(QStringLiteral("UPDATE ENTRADA_XML SET DATA_EMISSAO = NULL, DATA_CADASTRO = '2026-01-15' WHERE ID = %1")
                      .arg(rb.ID));

    // Returns the ids in list order, so comparing lists also checks the sorting. It relies on the
    // ID being in the first column; the default period covers all of 2026.
    auto ids = [&](int situacao, const QString& busca, const QDate& ini = QDate(2026, 1, 1),
                   const QDate& fim = QDate(2026, 12, 31)) {
        QStandardItemModel d;
        m->get(d, situacao, ini, fim, busca);
        QList<int> l;
        for (int r = 0; r < d.rowCount(); ++r) l << d.index(r, 0).data().toInt();
        return l;
    };
    struct Caso {
        const char* nome;
        int situacao;
        QString busca;
        QList<int> esperado;
    };
    // Situation 0 brings both notes, 1 those still to enter and 2 those in stock. The searches run
    // with 0, so that the text alone decides the result.
    const QList<Caso> casos = {
        {"todas, mais nova primeiro", 0, {}, {ra.ID, rb.ID}},
        {"a lançar", 1, {}, {rb.ID}},
        {"no estoque", 2, {}, {ra.ID}},
        {"chave", 0, ChaveNota(b), {rb.ID}},
        {"CNPJ com máscara", 0, QStringLiteral("45.997.418/0001-53"), {ra.ID}},
        {"número", 0, QStringLiteral("444"), {ra.ID}},
        {"parte do nome em minúsculas", 0, QStringLiteral("atacado"), {rb.ID}},
        {"nada", 0, QStringLiteral("zzz"), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ids(c.situacao, c.busca), c.esperado);
    }
    // The second note was issued on 1 February, outside this period; it is found through its
    // registration date of 15 January, as its issue date was erased.
    EXPECT_EQ(ids(0, {}, QDate(2026, 1, 10), QDate(2026, 1, 20)), QList<int>{rb.ID});
    // The other note is already in stock, so the date comes from the second one, again from its
    // registration.
    EXPECT_EQ(m->primeiraDataPendente(), QDate(2026, 1, 15));

    // Lista e cabeçalho: contagens dos itens e a situação.
    QStandardItemModel d;
    // Situation 1 leaves the second note alone in the list, which is why campo can read row 0.
    m->get(d, 1, QDate(2026, 1, 1), QDate(2026, 12, 31), {});
    // Looks the column up by header name and reads the first row. The model is captured by
    // reference, so the same lambda works after getCabecalho refills it; an unknown name gives an
    // invalid QVariant.
    auto campo = [&d](const char* nome) {
        for (int c = 0; c < d.columnCount(); ++c)
            if (d.headerData(c, Qt::Horizontal).toString() == QString::fromLatin1(nome)) return d.index(0, c).data();
        return QVariant();
    };
    EXPECT_EQ(campo("ITENS").toInt(), 2);
    EXPECT_EQ(campo("PENDENTES").toInt(), 2);
    EXPECT_EQ(campo("CONFERIR").toInt(), 0);
    EXPECT_EQ(campo("STATUS").toString(), QStringLiteral("A lançar"));
    // Stored in capitals although the note had "Atacado Beta", and the lower-case search above
    // still found it.
    EXPECT_EQ(campo("RAZAO_EMIT").toString(), QStringLiteral("ATACADO BETA"));
    m->getCabecalho(d, rb.ID);
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_EQ(campo("PENDENTES").toInt(), 2);
    EXPECT_EQ(campo("NNF").toInt(), 98765);
    // STATUS has a value in the list but not in the header.
    EXPECT_FALSE(campo("STATUS").isValid());

    EXPECT_TRUE(m->excluir(rb.ID));
    // With the second note gone, just the one in stock remains, so there is no pending date and
    // the result is an invalid QDate.
    EXPECT_FALSE(m->primeiraDataPendente().isValid());
    EXPECT_TRUE(m->getXml(rb.ID).isEmpty());
}

} // namespace

}  // namespace entrada_estoque_test
