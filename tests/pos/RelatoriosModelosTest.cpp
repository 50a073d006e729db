// Dados dos relatórios: lotes por validade e os três relatórios de vendas
// (textos prontos, cabeçalho em toda linha, subtotais e totais da consulta).
#include "data/QuorDB.h"
#include "masterdata/model.produto_lote.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.venda.h"
#include "pos/model.venda_item.h"
#include "widgets/view.vendas_comum.h"
#include "tests/pos/VendasTeste.h"

#include <QStandardItemModel>
#include <utility>
#include <vector>

namespace relatorios_modelos_test {

namespace {

class Relatorios : public TestePos {
protected:
    int caixa = 0;
    QDate hoje;
    void SetUp() override
    {
        TestePos::SetUp();
        hoje = HojeNoEstado();
        caixa = AbreCaixa(3);
    }
    // Linhas do conjunto com os campos pedidos unidos por "|".
    static QStringList Campos(const QStandardItemModel& d, const QStringList& campos)
    {
        QStringList r;
        for (int l = 0; l < d.rowCount(); ++l) {
            QStringList c;
            for (const QString& f : campos) c << VendasTela::Texto(&d, l, f);
            r << c.join('|');
        }
        return r;
    }
    int Venda(int cliente, const QDate& data, bool ativa = true)
    {
        int id = 0;
        EXPECT_TRUE(NovoVendaModel()->grava(cliente, 1, 1, caixa, id));
        banco.Executa(QStringLiteral("UPDATE VENDAS SET DATA = '%1', HORA = '10:30:00', ATIVO = %2 WHERE ID = %3")
                          .arg(data.toString(Qt::ISODate), ativa ? "TRUE" : "FALSE")
                          .arg(id));
        return id;
    }
    void Item(int venda, int produto, int vendedor, const char* valor, const char* qtd, const char* desconto = "0",
              const char* descr = "VENDIDO")
    {
        banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, VALOR, QTD, "
                                     "DESCONTO) VALUES (%1, %2, %3, '%4', %5, %6, %7)")
                          .arg(venda)
                          .arg(produto)
                          .arg(vendedor)
                          .arg(QString::fromUtf8(descr), QString::fromUtf8(valor), QString::fromUtf8(qtd),
                               QString::fromUtf8(desconto)));
    }
};

// Entrada de lote: código normalizado, datas nulas por último, conferências na
// ordem, soma ao estoque com auditoria em 4 casas; sair não mexe no estoque.
TEST_F(Relatorios, LotesDeProduto)
{
    const int p = Produto("L1", Currency(5), Currency(10));
    auto lotes = NovoProdutoLoteModel();
    Currency estoque;
    const struct {
        int produto;
        const char* qtd;
        QDate entrada, validade;
        const char* aviso;
    } recusas[] = {
        {0, "1", {}, {}, "Grave o produto antes de incluir lotes!"},
        {p, "0", {}, {}, "Informe a quantidade que entrou neste lote!"},
        {p, "1", QDate(2026, 5, 10), QDate(2026, 5, 9), "A validade do lote é anterior à data de entrada!"},
    };
    for (const auto& r : recusas) {
        dialogos.Limpa();
        EXPECT_FALSE(lotes->adiciona(r.produto, "x", r.entrada, r.validade, C(r.qtd), true, estoque));
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(r.aviso)});
    }
    EXPECT_TRUE(lotes->adiciona(p, "  abc 1 ", {}, {}, C("1"), false, estoque));
    EXPECT_EQ(estoque, Currency(10));
    EXPECT_TRUE(lotes->adiciona(p, "", QDate(2026, 5, 10), QDate(2026, 5, 10), C("2.5"), true, estoque));
    EXPECT_EQ(estoque, C("12.5"));
    EXPECT_EQ(Auditoria(), QStringList{"PRODUTOS|ESTOQUE|10,0000|12,5000|Entrada do lote (sem lote) no produto " +
                                       QString::number(p) + " - PRODUTO L1"});
    QStandardItemModel d;
    lotes->get(d, p);
    ASSERT_EQ(d.rowCount(), 2);
    EXPECT_EQ(VendasTela::Texto(&d, 1, "LOTE"), "ABC 1");
    EXPECT_TRUE(VendasTela::Celula(&d, 1, "VALIDADE").isNull());
    EXPECT_TRUE(lotes->remove(VendasTela::Inteiro(&d, 0, "ID")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(p)), C("12.5"));
    dialogos.Limpa();
    EXPECT_FALSE(lotes->remove(0));
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Informe o lote a remover!"});
}

// Relatório de validade até hoje, só com estoque: produto zerado e inativo
// ficam fora; vencidos contados; lote sem validade não entra.
TEST_F(Relatorios, LotesPorValidade)
{
    const int a = Produto("A", Currency(5), Currency(3));
    const int b = Produto("B", Currency(5), Currency(0));
    const int c = Produto("C", Currency(5), Currency(1234));
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET ATIVO = FALSE WHERE ID = %1").arg(c));
    auto lotes = NovoProdutoLoteModel();
    Currency e;
    lotes->adiciona(a, "v1", {}, hoje.addDays(-3), Currency(1), false, e);
    lotes->adiciona(a, "v2", {}, hoje, Currency(1), false, e);
    lotes->adiciona(a, "v3", {}, hoje.addDays(1), Currency(1), false, e);
    lotes->adiciona(a, "", {}, {}, Currency(1), false, e);
    lotes->adiciona(b, "z", {}, hoje.addDays(-1), Currency(1), false, e);
    lotes->adiciona(c, "i", {}, hoje.addDays(-1), Currency(1), false, e);
    QStandardItemModel d;
    lotes->getLotesValidade(d, true, hoje, 1);
    EXPECT_EQ(Campos(d, {"CODIGO", "LOTE", "VALIDADE", "ESTOQUE", "GERAL_LOTES", "GERAL_VENCIDOS"}),
              (QStringList{"A|V1|" + hoje.addDays(-3).toString("dd/MM/yyyy") + "|3,0000|2|1",
                           "A|V2|" + hoje.toString("dd/MM/yyyy") + "|3,0000|2|1"}));
    EXPECT_EQ(VendasTela::Texto(&d, 0, "FILTRO"),
              "Estoque: somente produtos com estoque maior que zero   |   Ordem: validade");
    EXPECT_EQ(VendasTela::Texto(&d, 0, "SITUACAO"), "Lotes com validade até " + hoje.toString("dd/MM/yyyy"));
    lotes->getLotesValidade(d, false, hoje, 0);
    EXPECT_EQ(d.rowCount(), 3);
    EXPECT_EQ(VendasTela::Texto(&d, 2, "CODIGO"), "B");
}

// Por vendedor: venda com dois vendedores repartida; excluída fora; fim do
// período incluído; subtotais e totais; filtro com o nome.
TEST_F(Relatorios, VendidosPorVendedorEPorProduto)
{
    const int ana = Insere("INSERT INTO VENDEDORES (NOME, ATIVO) VALUES ('ANA', TRUE) RETURNING ID");
    const int p1 = Produto("P1", Currency(10));
    const int p2 = Produto("P2", Currency(3));
    const QDate ini(2026, 3, 1), fim(2026, 3, 31);
    const int v1 = Venda(1, ini);
    Item(v1, p1, ana, "10", "2");
    Item(v1, p2, 1, "3", "1.5");
    const int v2 = Venda(1, fim);
    Item(v2, p1, ana, "10", "1", "1");
    const int fora = Venda(1, fim.addDays(1));
    Item(fora, p1, ana, "10", "1");
    const int excluida = Venda(1, ini, false);
    Item(excluida, p1, ana, "10", "1");

    auto m = NovoVendaItemModel();
    QStandardItemModel d;
    m->getVendidosPorVendedor(d, 0, ini, fim);
    EXPECT_EQ(Campos(d, {"VENDEDOR", "VENDA", "QTD", "TOTAL_ITEM", "VEND_ITENS", "VEND_QTD", "VEND_TOTAL",
                         "GERAL_ITENS", "GERAL_TOTAL", "FILTRO"}),
              (QStringList{QStringLiteral("ANA|%1|2,0000|20,00|2|3,0000|29,00|3|33,50|Vendedor: TODOS").arg(v1),
                           QStringLiteral("ANA|%1|1,0000|9,00|2|3,0000|29,00|3|33,50|Vendedor: TODOS").arg(v2),
                           QStringLiteral("GERENTE|%1|1,5000|4,50|1|1,5000|4,50|3|33,50|Vendedor: TODOS").arg(v1)}));
    EXPECT_EQ(VendasTela::Texto(&d, 0, "PERIODO"), "Período de 01/03/2026 a 31/03/2026");
    m->getVendidosPorVendedor(d, ana, ini, fim);
    EXPECT_EQ(d.rowCount(), 2);
    EXPECT_EQ(VendasTela::Texto(&d, 0, "FILTRO"), "Vendedor: ANA");

    // Por produto: a descrição atual do cadastro, data e hora da venda.
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET XPROD = 'NOVO NOME' WHERE ID = %1").arg(p1));
    m->getVendidosPorProduto(d, p1, fim, fim);
    EXPECT_EQ(Campos(d, {"DESCR", "DATAHORA", "COD_CLI", "PROD_ITENS", "PROD_TOTAL", "FILTRO"}),
              QStringList{"NOVO NOME|31/03/2026 10:30|1|1|9,00|Produto: P1 - NOVO NOME"});

    // Período vazio: campos definidos e nenhuma linha.
    m->getVendidosPorProduto(d, 0, QDate(2020, 1, 1), QDate(2020, 1, 1));
    EXPECT_EQ(d.rowCount(), 0);
    EXPECT_EQ(VendasTela::Coluna(&d, "GERAL_TOTAL"), d.columnCount() - 1);
}

// Detalhadas: vendas contadas uma vez, itens contados um a um, desconto nulo
// como 0, filtro pelo cliente.
TEST_F(Relatorios, VendasDetalhadas)
{
    const int p1 = Produto("P1", Currency(10));
    const QDate dia(2026, 4, 2);
    const int v1 = Venda(1, dia);
    Item(v1, p1, 1, "10", "1", "2");
    Item(v1, p1, 1, "5", "2", "NULL");
    const int v2 = Venda(1, dia);
    Item(v2, p1, 1, "7", "1");
    QStandardItemModel d;
    NovoVendaItemModel()->getVendasDetalhadas(d, 1, dia, dia);
    EXPECT_EQ(Campos(d, {"VENDA", "TIPO", "DESCONTO", "VENDA_ITENS", "VENDA_DESCONTO", "VENDA_TOTAL", "GERAL_VENDAS",
                         "GERAL_ITENS", "GERAL_DESCONTO", "GERAL_TOTAL"}),
              (QStringList{QStringLiteral("%1|A VISTA|2,00|2|2,00|8,00|2|3|2,00|15,00").arg(v1),
                           QStringLiteral("%1|A VISTA|0,00|2|2,00|8,00|2|3|2,00|15,00").arg(v1),
                           QStringLiteral("%1|A VISTA|0,00|1|0,00|7,00|2|3|2,00|15,00").arg(v2)}));
    // (o TOTAL calculado pelo banco de um item com desconto nulo é nulo: não soma)
    EXPECT_TRUE(VendasTela::Texto(&d, 0, "FILTRO").startsWith("Cliente: 1 - "));
}


// Todas as células do conjunto, linha a linha.
QStringList Celulas(const QStandardItemModel& d)
{
    QStringList r;
    for (int l = 0; l < d.rowCount(); ++l) {
        QStringList c;
        for (int k = 0; k < d.columnCount(); ++k) c << (d.item(l, k) ? d.item(l, k)->data(Qt::DisplayRole).toString() : QString());
        r << c.join('|');
    }
    return r;
}

// O banco de antes troca na partida as chaves estrangeiras do usuário e do
// tipo da venda, do produto e do vendedor do item e da forma e do usuário do
// pagamento (cada uma com um índice gravado a cada venda) pela conferência
// sem índice: a referência ao que não existe continua recusada na inclusão e
// na alteração, a boa entra, e os relatórios que filtram por essas colunas dão
// as mesmas linhas. Uma partida cortada no meio (a conferência já posta, uma
// chave ainda lá) termina na seguinte.
TEST_F(Relatorios, BancoAntigoConfereAsReferenciasDaVendaSemIndices)
{
    auto restricao = [this](const char* nome) {
        return banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = '%1'")
                                 .arg(QString::fromLatin1(nome))) > 0;
    };
    const struct {
        const char* tabela;
        const char* conferencia;
        std::vector<std::pair<const char*, const char*>> chaves;  // nome, definição
        int64_t indicesDepois;
    } tabelas[] = {
        {"VENDAS",
         "CK_VENDAS_REFERENCIAS",
         {{"FK_VENDAS_ID_USUARIO", "FOREIGN KEY (ID_USUARIO) REFERENCES USUARIOS (ID)"},
          {"FK_VENDAS_ID_TIPO_VENDA", "FOREIGN KEY (ID_TIPO_VENDA) REFERENCES TIPOS_VENDA (ID)"}},
         4},  // a chave, o cliente, o caixa e a data
        {"VENDA_ITENS",
         "CK_VENDA_ITENS_REFERENCIAS",
         {{"FK_VENDA_ITENS_ID_PRODUTO", "FOREIGN KEY (ID_PRODUTO) REFERENCES PRODUTOS (ID)"},
          {"FK_VENDA_ITENS_ID_VENDEDOR", "FOREIGN KEY (ID_VENDEDOR) REFERENCES VENDEDORES (ID)"}},
         2},  // a chave e a venda
        {"PAGAMENTOS",
         "CK_PAGAMENTOS_REFERENCIAS",
         {{"FK_PAGAMENTOS_ID_FORMA_PAG", "FOREIGN KEY (ID_FORMA_PAGAMENTO) REFERENCES FORMAS_PAGAMENTO (ID)"},
          {"FK_PAGAMENTOS_ID_USUARIO", "FOREIGN KEY (ID_USUARIO) REFERENCES USUARIOS (ID)"}},
         5},  // a chave, a venda, o caixa, a parcela e a data
    };
    auto indices = [this](const char* tabela) {
        return banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME = '%1' "
                                            "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0")
                                 .arg(QString::fromLatin1(tabela)));
    };
    // Como os bancos de antes eram: as chaves, sem a conferência.
    for (const auto& t : tabelas) {
        if (restricao(t.conferencia))
            banco.Executa(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2")
                              .arg(QLatin1String(t.tabela), QLatin1String(t.conferencia)));
        for (const auto& [nome, definicao] : t.chaves)
            if (!restricao(nome))
                banco.Executa(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3")
                                  .arg(QLatin1String(t.tabela), QLatin1String(nome), QLatin1String(definicao)));
        ASSERT_EQ(indices(t.tabela), t.indicesDepois + 2) << t.tabela;
    }

    const int ana = Insere("INSERT INTO VENDEDORES (NOME, ATIVO) VALUES ('ANA', TRUE) RETURNING ID");
    const int p1 = Produto("P1", Currency(10));
    const int p2 = Produto("P2", Currency(3));
    const QDate ini(2026, 3, 1), fim(2026, 3, 31);
    auto pagamento = [this](int venda, int forma, const char* valor, const QDate& data) {
        banco.Executa(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, ID_USUARIO, "
                                     "VALOR, TROCO, DATA, HORA, ATIVO) VALUES (%1, %2, %3, 1, %4, 0, '%5', '10:30:00', TRUE)")
                          .arg(venda)
                          .arg(caixa)
                          .arg(forma)
                          .arg(QString::fromLatin1(valor), data.toString(Qt::ISODate)));
    };
    const int v1 = Venda(1, ini);
    Item(v1, p1, ana, "10", "2");
    Item(v1, p2, 1, "3", "1.5");
    pagamento(v1, 1, "24.5", ini);
    const int v2 = Venda(1, fim);
    Item(v2, p1, 1, "10", "1");
    pagamento(v2, 3, "10", fim);
    banco.Executa(QStringLiteral("UPDATE VENDAS SET ID_TIPO_VENDA = 2 WHERE ID = %1").arg(v2));
    const int v3 = Venda(1, fim);
    Item(v3, p2, ana, "3", "1");
    pagamento(v3, 1, "3", fim);

    // Os relatórios que filtram pelas colunas das chaves que saem.
    auto relatorios = [&] {
        QStringList r;
        QStandardItemModel d;
        NovoVendaItemModel()->getVendidosPorVendedor(d, ana, ini, fim);
        r << QStringLiteral("vendedor") << Celulas(d);
        NovoVendaItemModel()->getVendidosPorProduto(d, p1, ini, fim);
        r << QStringLiteral("produto") << Celulas(d);
        NovoVendaModel()->get(d, 2, 0, 0, 0, ini, fim, true);
        r << QStringLiteral("tipo") << Celulas(d);
        NovoVendaModel()->get(d, 0, 0, 0, 1, ini, fim, true);
        r << QStringLiteral("forma") << Celulas(d);
        NovoCaixaMovimentoModel()->receitas(d, caixa, 1);
        r << QStringLiteral("receitas") << Celulas(d);
        return r;
    };
    const QStringList antes = relatorios();
    for (const char* conjunto : {"vendedor", "produto", "tipo", "forma", "receitas"})
        EXPECT_GT(antes.indexOf(QString::fromLatin1(conjunto)) + 1, 0) << conjunto;
    EXPECT_EQ(antes.size(), 5 + 2 + 2 + 1 + 2 + 2) << antes.join('\n').toStdString();

    for (int partida = 0; partida < 3; ++partida) {
        SCOPED_TRACE(partida);
        {
            TQuorDB db;
            db.AtualizaEstrutura(); // como em cada partida
        }
        for (const auto& t : tabelas) {
            EXPECT_EQ(indices(t.tabela), t.indicesDepois) << t.tabela;
            EXPECT_TRUE(restricao(t.conferencia)) << t.conferencia;
            for (const auto& chave : t.chaves) EXPECT_FALSE(restricao(chave.first)) << chave.first;
        }
        EXPECT_EQ(relatorios(), antes);
        // A partida seguinte é cortada depois da conferência e antes da última chave sair.
        if (partida == 0)
            banco.Executa(QStringLiteral("ALTER TABLE PAGAMENTOS ADD CONSTRAINT FK_PAGAMENTOS_ID_USUARIO FOREIGN KEY "
                                         "(ID_USUARIO) REFERENCES USUARIOS (ID)"));
    }

    // A referência ao que não existe é recusada; a boa entra.
    const QString venda = QStringLiteral("INSERT INTO VENDAS (ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA) "
                                         "VALUES (1, %1, %2, %3)");
    const QString item = QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, VALOR, QTD, DESCONTO) "
                                        "VALUES (%1, %2, %3, 1, 1, 0)");
    const QString pag = QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, "
                                       "ID_USUARIO, VALOR) VALUES (%1, %2, %3, %4, 1)");
    const struct {
        QString sql;
        bool aceito;
    } casos[] = {
        {venda.arg(999).arg(1).arg(caixa), false},
        {venda.arg(1).arg(99).arg(caixa), false},
        {venda.arg(1).arg(2).arg(caixa), true},
        {item.arg(v1).arg(999).arg(1), false},
        {item.arg(v1).arg(p1).arg(999), false},
        {item.arg(v1).arg(p2).arg(ana), true},
        {pag.arg(v1).arg(caixa).arg(999).arg(1), false},
        {pag.arg(v1).arg(caixa).arg(17).arg(999), false},
        {pag.arg(v1).arg(caixa).arg(17).arg(1), true},
        {QStringLiteral("UPDATE VENDAS SET ID_TIPO_VENDA = 99 WHERE ID = %1").arg(v1), false},
        {QStringLiteral("UPDATE VENDA_ITENS SET ID_VENDEDOR = 999 WHERE ID_VENDA = %1").arg(v2), false},
        {QStringLiteral("UPDATE PAGAMENTOS SET ID_FORMA_PAGAMENTO = 999 WHERE ID_VENDA = %1").arg(v2), false},
        {QStringLiteral("UPDATE PAGAMENTOS SET ID_FORMA_PAGAMENTO = 4 WHERE ID_VENDA = %1").arg(v2), true},
    };
    for (const auto& c : casos) {
        if (c.aceito)
            EXPECT_NO_THROW(banco.Executa(c.sql)) << c.sql.toStdString();
        else
            EXPECT_THROW(banco.Executa(c.sql), EQuor) << c.sql.toStdString();
    }
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDA_ITENS WHERE ID_VENDA = %1 AND ID_VENDEDOR = 1").arg(v2)), 1);
}

} // namespace

}  // namespace relatorios_modelos_test
