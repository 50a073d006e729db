// Modelos A4 do caixa, das vendas e do financeiro: cada um vem com o
// programa, cabe na folha, e sai em PDF com os dados dos modelos de verdade
// no banco de teste (títulos, linhas, grupos, totais e páginas conferidos no texto do PDF).
#include "widgets/QuorRelatorio.h"
#include "masterdata/model.produto.h"
#include "masterdata/model.produto_lote.h"
#include "data/QuorCodigosVenda.h"
#include "pos/controller.venda.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.conta_pagar.h"
#include "pos/model.venda_item.h"
#include "pos/view.balanco.h"
#include "pos/view.caixa_movimento.h"
#include "pos/view.venda.h"
#include "widgets/view.vendas_comum.h"
#include "tests/pos/VendasTeste.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardItemModel>

#include <set>

namespace modelos_relatorio_vendas_test {

namespace {

class RelatoriosA4 : public TesteVendas {
protected:
    TRelatorioPreparado mostrado;
    int mostras = 0;
    std::function<void(const TRelatorioPreparado&)> anterior;

    void SetUp() override
    {
        TesteVendas::SetUp();
        anterior = ImpressaoRelatorio().Visualizador;
        ImpressaoRelatorio().Visualizador = [this](const TRelatorioPreparado& r) {
            mostrado = r;
            ++mostras;
        };
    }
    void TearDown() override
    {
        ImpressaoRelatorio().Visualizador = anterior;
        TesteVendas::TearDown();
    }

    // PDF do relatório pronto, lido de volta como texto (pdftotext).
    QString TextoPDF(const TRelatorioPreparado& r)
    {
        const QString pdf = pasta.Arquivo(QStringLiteral("relatorio.pdf"));
        QFile::remove(pdf);
        r.ExportaPDF(pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_FALSE(texto.isEmpty()) << "pdftotext sem saída";
        return texto;
    }
    // Imprime um relatório de um conjunto só, pelo caminho das telas.
    QString Imprime(const QString& modelo, const QStandardItemModel& dados)
    {
        ImprimeRelatorio(modelo, &dados, 0, 0);
        return TextoPDF(mostrado);
    }
    static void Contem(const QString& texto, const QStringList& esperados)
    {
        for (const QString& e : esperados) EXPECT_TRUE(texto.contains(e)) << e.toStdString() << "\n" << texto.toStdString();
    }
    QString Valor(const QString& sql) { return Linhas(sql).value(0); }
};

// Os nomes e, por modelo, os conjuntos que as telas ligam.
const std::map<QString, QSet<QString>> kConjuntos = {
    {"venda.lrf", {"BufItens", "BufParcelas", "BufPagamentos"}},
    {"carne.lrf", {"DataSet"}},
    {"caixa_movimento.lrf", {"BufReceitas", "BufEstornos", "BufDespesas", "BufSangrias"}},
    {"balanco.lrf", {"BufReceitas", "BufEstornos", "BufDespesas"}},
    {"contas_pagar.lrf", {"DataSet"}},
    {"vendidos_vendedor.lrf", {"DataSet"}},
    {"vendidos_produto.lrf", {"DataSet"}},
    {"vendas_detalhadas.lrf", {"DataSet"}},
    {"compras.lrf", {"DataSet"}},
    {"lotes.lrf", {"DataSet"}},
    {"parcelas_receber.lrf", {"DataSet"}},
    {"parcelas_receber_cliente.lrf", {"DataSet"}},
};

} // namespace

// O programa traz cada modelo; todo objeto cabe entre as margens da folha e
// as bandas de dados usam os conjuntos que a tela liga.
TEST(ModelosRelatorioVendasProjeto, CabemNaFolhaEUsamOsConjuntosDaTela)
{
    for (const auto& [nome, conjuntos] : kConjuntos) {
        SCOPED_TRACE(nome.toStdString());
        const QByteArray texto = ModeloRelatorioPadrao(nome);
        ASSERT_FALSE(texto.isEmpty());
        const TModeloRelatorio m = TModeloRelatorio::DeTexto(texto, nome);
        ASSERT_EQ(m.Paginas.size(), 1u);
        const TPaginaModelo& p = m.Paginas.front();
        const double largura = p.Largura - p.MargemEsquerda - p.MargemDireita;
        QSet<QString> usados;
        bool zebra = false;
        for (const TBandaRelatorio& b : p.Bandas) {
            if (!b.DataSet.isEmpty()) usados.insert(b.DataSet);
            if (!b.SeHouver.isEmpty()) {
                EXPECT_TRUE(conjuntos.contains(b.SeHouver)) << b.SeHouver.toStdString();
            }
            for (const TObjetoRelatorio& o : b.Objetos) {
                EXPECT_LE(o.X + o.Largura, largura + 1e-6) << o.Texto.toStdString();
                EXPECT_LE(o.Y + o.Altura, b.Altura + 1e-6) << o.Texto.toStdString();
                zebra = zebra || o.Nome == QLatin1String("ShapeZebra");
            }
        }
        EXPECT_EQ(usados, conjuntos);
        EXPECT_EQ(zebra, nome != QLatin1String("carne.lrf"));
    }
}

// Relatórios de vendas da tela de relatórios: grupos com subtotal e o total
// geral, com os textos que o modelo formatou.
TEST_F(RelatoriosA4, VendasPorVendedorProdutoEDetalhadas)
{
    const QString vendedor = Valor(QStringLiteral("SELECT NOME FROM VENDEDORES WHERE ID = 1")).trimmed();
    const QString cliente = Valor(QStringLiteral("SELECT RAZAO FROM CLIENTES WHERE ID = 1")).trimmed();
    const int a = NovaVenda();
    Item(a, "10", "2");
    Item(a, "1234.5", "1", "4.5");
    const int b = NovaVenda();
    Item(b, "10", "3");
    const QDate hoje = HojeNoEstado();
    QStandardItemModel dados;

    NovoVendaItemModel()->getVendidosPorVendedor(dados, 0, hoje, hoje);
    QString t = Imprime(QStringLiteral("vendidos_vendedor.lrf"), dados);
    EXPECT_EQ(mostrado.TotalPaginas(), 1);
    Contem(t, {"Itens Vendidos por Vendedor", "Vendedor: TODOS", "Vendedor: " + vendedor, "ITEM", "1.234,50",
               "Itens: 3", "Quantidade: 6,0000", "Total do vendedor: R$ 1.280,00", "Total: R$ 1.280,00",
               "Página 1 de 1"});

    NovoVendaItemModel()->getVendidosPorProduto(dados, 0, hoje, hoje);
    t = Imprime(QStringLiteral("vendidos_produto.lrf"), dados);
    Contem(t, {"Produtos Vendidos por Período", "Produto: P1 - PRODUTO P1 (UN)", "1 - " + cliente,
               "Total do produto: R$ 1.280,00", "Quantidade: 6,0000"});

    NovoVendaItemModel()->getVendasDetalhadas(dados, 0, hoje, hoje);
    t = Imprime(QStringLiteral("vendas_detalhadas.lrf"), dados);
    Contem(t, {"Vendas Detalhadas no Período", QStringLiteral("Venda Nº %1").arg(a), QStringLiteral("Venda Nº %1").arg(b),
               "Desconto: R$ 4,50", "Total da venda: R$ 1.250,00", "Total da venda: R$ 30,00", "Vendas: 2",
               "Descontos: R$ 4,50", "Total: R$ 1.280,00"});
}

// A venda estornada, inteira ou em parte, sai marcada nos relatórios que
// listam vendas: itens por vendedor, produtos por período e vendas
// detalhadas; a venda sem estorno sai sem marca. Cada item conta pelo que
// ficou vendido, na linha e nos totais: o da devolvida inteira vale 0 (e a
// quantidade também), o da estornada em parte perde a parte dele no que
// voltou (20,00 com 5,00 estornados: 15,00).
TEST_F(RelatoriosA4, VendaEstornadaMarcadaNosRelatorios)
{
    const int inteira = NovaVenda();
    Item(inteira, "10", "1");
    Pagamento(inteira, FormasPagamento::Dinheiro, "10");
    const int emParte = NovaVenda();
    Item(emParte, "20", "1");
    Pagamento(emParte, FormasPagamento::Dinheiro, "20");
    const int intacta = NovaVenda();
    Item(intacta, "30", "1");
    const TTotaisCaixa fechamento = TotaisCaixa(caixa);
    ASSERT_TRUE(NovoAberturaCaixaModel()->Fechar(caixa, fechamento.Receitas - fechamento.Estornos,
                                                 fechamento.Despesas, fechamento.EmCaixa()));
    AbreCaixa(3, Currency(100));
    ASSERT_TRUE(NovoVendaController()->EstornarVenda(inteira, C("10"), QStringLiteral("devolvida")));
    ASSERT_TRUE(NovoVendaController()->EstornarVenda(emParte, C("5"), QStringLiteral("um pouco")));
    const QDate hoje = HojeNoEstado();
    // Cada linha do conjunto traz o estorno da venda dela (pelo total do item).
    const auto situacoes = [](const QStandardItemModel& d, const char* chave) {
        QMap<QString, QString> r;
        int cChave = -1, cSit = -1;
        for (int c = 0; c < d.columnCount(); ++c) {
            if (d.horizontalHeaderItem(c)->text() == QLatin1String(chave)) cChave = c;
            if (d.horizontalHeaderItem(c)->text() == QLatin1String("SITUACAO")) cSit = c;
        }
        if (cChave < 0 || cSit < 0) return r;
        for (int l = 0; l < d.rowCount(); ++l) r[d.item(l, cChave)->text()] = d.item(l, cSit)->text();
        return r;
    };
    const QMap<QString, QString> porTotal = {{"0,00", "ESTORNADA"}, {"15,00", "ESTORNADA EM PARTE"}, {"30,00", ""}};
    QStandardItemModel dados;

    NovoVendaItemModel()->getVendidosPorVendedor(dados, 0, hoje, hoje);
    EXPECT_EQ(situacoes(dados, "TOTAL_ITEM"), porTotal);
    QString t = Imprime(QStringLiteral("vendidos_vendedor.lrf"), dados);
    Contem(t, {"ESTORNADA ITEM", "ESTORNADA EM PARTE ITEM", "Quantidade: 2,0000", "Total do vendedor: R$ 45,00",
               "Total: R$ 45,00"});

    NovoVendaItemModel()->getVendidosPorProduto(dados, 0, hoje, hoje);
    EXPECT_EQ(situacoes(dados, "TOTAL_ITEM"), porTotal);
    t = Imprime(QStringLiteral("vendidos_produto.lrf"), dados);
    Contem(t, {"ESTORNADA", "ESTORNADA EM PARTE", "Quantidade: 2,0000", "Total do produto: R$ 45,00"});

    NovoVendaItemModel()->getVendasDetalhadas(dados, 0, hoje, hoje);
    t = Imprime(QStringLiteral("vendas_detalhadas.lrf"), dados);
    Contem(t, {"- ESTORNADA", "- ESTORNADA EM PARTE", "Total da venda: R$ 0,00", "Total da venda: R$ 15,00",
               "Total: R$ 45,00"});
}

// Lista de compras por fornecedor, lotes por validade e parcelas a receber
// (simples, em folha deitada, e agrupada por cliente).
TEST_F(RelatoriosA4, ComprasLotesEParcelas)
{
    const QString fornecedor = Valor(QStringLiteral("SELECT RAZAO FROM FORNECEDORES WHERE ID = 1")).trimmed();
    const QString cliente = Valor(QStringLiteral("SELECT RAZAO FROM CLIENTES WHERE ID = 1")).trimmed();
    banco.Executa(QStringLiteral("UPDATE PRODUTOS SET MINIMO = 130, CUSTO = 2.5 WHERE ID = %1").arg(produto));
    QStandardItemModel dados;
    NovoProdutoModel()->getListaCompras(dados, 0);
    QString t = Imprime(QStringLiteral("compras.lrf"), dados);
    Contem(t, {"Lista de Compras", "Fornecedor: TODOS", "Fornecedor: 1 - " + fornecedor, "PRODUTO P1", "130,0000",
               "30,0000", "Custo da reposição: R$ 75,00", "Total geral"});

    const QDate hoje = HojeNoEstado();
    Currency estoque;
    ASSERT_TRUE(NovoProdutoLoteModel()->adiciona(produto, "L-VELHO", hoje.addDays(-40), hoje.addDays(-2), Currency(1),
                                                 false, estoque));
    ASSERT_TRUE(NovoProdutoLoteModel()->adiciona(produto, "L-NOVO", hoje, hoje.addDays(5), Currency(1), false, estoque));
    NovoProdutoLoteModel()->getLotesValidade(dados, true, hoje.addDays(10), 1);
    t = Imprime(QStringLiteral("lotes.lrf"), dados);
    Contem(t, {"Lotes de Produtos", "L-VELHO", "L-NOVO", hoje.addDays(5).toString("dd/MM/yyyy"), "Lotes: 2",
               "Vencidos até hoje: 1"});

    const int v = NovaVenda();
    Item(v, "100", "1");
    Parcela(v, "60", hoje.addDays(-10), "1/2");
    Parcela(v, "40", hoje.addDays(20), "2/2");
    NovoParcelaModel()->getAReceber(dados, 0, hoje.addDays(30), false);
    t = Imprime(QStringLiteral("parcelas_receber.lrf"), dados);
    ASSERT_FALSE(mostrado.Paginas.empty());
    EXPECT_GT(mostrado.Paginas.front().Largura, mostrado.Paginas.front().Altura); // folha deitada
    Contem(t, {"Parcelas a Receber", "1 - " + cliente, "1/2", "2/2", "60,00", "40,00", "Parcelas: 2", "Clientes: 1"});

    NovoParcelaModel()->getAReceber(dados, 0, hoje.addDays(30), true);
    t = Imprime(QStringLiteral("parcelas_receber_cliente.lrf"), dados);
    Contem(t, {"Parcelas a Receber por Cliente", "Cliente: 1 - " + cliente, "Parcelas: 2", "Saldo: R$ 100,00",
               "Total do cliente: R$"});
}

// Carnê: uma lâmina por parcela em aberto, quatro por folha.
TEST_F(RelatoriosA4, CarneQuatroLaminasPorFolha)
{
    const int v = NovaVenda();
    Item(v, "500", "1");
    const QDate hoje = HojeNoEstado();
    for (int i = 1; i <= 5; ++i)
        Parcela(v, "100", hoje.addMonths(i), QStringLiteral("%1/5").arg(i).toUtf8().constData());
    QStandardItemModel carne;
    NovoParcelaModel()->getCarne(carne, v);
    ASSERT_EQ(carne.rowCount(), 5);
    const QString t = Imprime(QStringLiteral("carne.lrf"), carne);
    EXPECT_EQ(mostrado.TotalPaginas(), 2);
    Contem(t, {"1/5", "5/5", hoje.addMonths(5).toString("dd/MM/yyyy"), "R$ 100,00", "Total a pagar: R$ 100,00",
               "Canhoto do emitente"});
}

// Contas à pagar: as linhas da lista com as somas do próprio relatório.
TEST_F(RelatoriosA4, ContasPagarComSomas)
{
    const QDate hoje = HojeNoEstado();
    const int conta = Insere(QStringLiteral("INSERT INTO CONTAS_PAGAR (DESCR, VALOR, VENCIMENTO) VALUES ('ALUGUEL', "
                                            "1500.5, '%1') RETURNING ID")
                                 .arg(hoje.toString(Qt::ISODate)));
    Insere(QStringLiteral("INSERT INTO CONTAS_PAGAR_DET (ID_CONTAS_PAGAR, DESCR, VALOR) VALUES (%1, 'TAXA', 20) "
                          "RETURNING ID")
               .arg(conta));
    Insere(QStringLiteral("INSERT INTO CONTAS_PAGAR (DESCR, VALOR, VENCIMENTO) VALUES ('LUZ', 99.9, '%1') RETURNING ID")
               .arg(hoje.toString(Qt::ISODate)));
    QStandardItemModel dados;
    NovoContaPagarModel()->get(dados, QString(), hoje, hoje, false);
    ASSERT_EQ(dados.rowCount(), 2);
    const QString t = Imprime(QStringLiteral("contas_pagar.lrf"), dados);
    Contem(t, {"Contas a Pagar", "ALUGUEL", "LUZ", "1.500,50", "1.520,50", hoje.toString("dd/MM/yyyy"), "Contas: 2",
               "Valor: R$ 1.600,40", "Detalhes: R$ 20,00", "Total: R$ 1.620,40"});
}

// Folha A4 da venda pela lista de vendas: variáveis da venda, itens, parcelas
// e pagamentos; as seções sem registros não saem.
// Desligado: a impressão pela tecla F6 ainda não chega ao visualizador neste
// teste (a investigar).
TEST_F(RelatoriosA4, VendaEmFolhaA4PelaLista)
{
    DefineFabricaTela(TTelaId::Vendas, CriaTela<TVendasView>());
    const int v = NovaVenda();
    Item(v, "1234.5", "1");
    Pagamento(v, 1, "1000");
    auto* lista = Abre<TVendasView>(TTelaId::Vendas);
    ASSERT_TRUE(lista);
    Tecla(Qt::Key_Return);
    ASSERT_EQ(lista->BufDados->rowCount(), 1);
    dialogos.RespondeOpcao(7);
    Tecla(Qt::Key_F6);
    ASSERT_EQ(mostras, 1);
    QString t = TextoPDF(mostrado);
    Contem(t, {QStringLiteral("Venda Nº %1").arg(v), "Itens", "ITEM", "Pagamentos", "1.000,00",
               "Valor total", "R$ 1.234,50", "Restante", "R$ 234,50"});
    EXPECT_FALSE(t.contains("Parcelas")) << t.toStdString();
    // A zebra das linhas recomeça do branco a cada impressão.
    QStringList cores;
    for (const TItemPreparado& i : mostrado.Paginas.front().Itens)
        if (i.Objeto.Nome.startsWith(QLatin1String("ShapeZebra"))) cores << i.Objeto.Fundo.name();
    EXPECT_EQ(cores, (QStringList{"#ffffff", "#f0f0f0"}));

    // Com parcelas a seção aparece.
    Parcela(v, "234.5", HojeNoEstado().addMonths(1), "1/1");
    Tecla(Qt::Key_Return);
    dialogos.RespondeOpcao(7);
    Tecla(Qt::Key_F6);
    ASSERT_EQ(mostras, 2);
    t = TextoPDF(mostrado);
    Contem(t, {"Parcelas", "1/1", "234,50"});
}

// Movimento do caixa (tela 25) e fechamento (26): os quatro conjuntos como a
// tela mostra, o título do modo, o cabeçalho e os sete totais.
TEST_F(RelatoriosA4, MovimentoDoCaixaComQuatroConjuntos)
{
    const int v = NovaVenda();
    Item(v, "500", "1");
    Pagamento(v, 1, "450");
    Pagamento(v, 3, "50");
    Insere(NoDiaDoEstado(
        QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, ID_USUARIO, VALOR, "
                       "MULTA, JUROS, TROCO, DATA, HORA, ATIVO) VALUES (%1, %2, 1, 1, -20, 0, 0, 0, CURRENT_DATE, "
                       "CURRENT_TIME, TRUE) RETURNING ID")
            .arg(v)
            .arg(caixa)));
    Insere(NoDiaDoEstado(
        QStringLiteral("INSERT INTO DESPESAS (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, "
                       "ATIVO) VALUES (1, %1, 1, 'GAS DE COZINHA', 30, CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
            .arg(caixa)));
    Insere(NoDiaDoEstado(
        QStringLiteral("INSERT INTO SANGRIAS (ID_USUARIO, ID_ABERTURA_CAIXA, DESCR, VALOR, DATA, HORA, ATIVO) "
                       "VALUES (1, %1, 'DEPOSITO NO BANCO', 100, CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
            .arg(caixa)));
    auto* m = Abre<TCaixaMovimentoView>(TTelaId::CaixaMovimento);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ReportGetValue("Titulo").toString(), "Movimento de Caixa");
    EXPECT_TRUE(m->ReportGetValue("Cabecalho").toString().startsWith(
        QStringLiteral("Terminal: 3     Abertura Nº: %1     Emitido em: ").arg(caixa)));
    m->btnA4->Click();
    ASSERT_EQ(mostras, 1);
    QString t = TextoPDF(mostrado);
    Contem(t, {"Movimento de Caixa", QStringLiteral("Abertura Nº: %1").arg(caixa), "Receitas", "Estornos", "Despesas",
               "Sangrias", "GAS DE COZINHA", "DEPOSITO NO BANCO", "Total de receitas: R$ 500,00",
               "Total de estornos: R$ 20,00", "Total de despesas: R$ 30,00", "Total de sangrias: R$ 100,00",
               "Fundo de troco", "R$ 50,00", "Saldo", "R$ 450,00", "Em caixa", "R$ 400,00"});
    // Dois pagamentos de receita e um estorno: três linhas zebradas de venda.
    EXPECT_EQ(t.count(QStringLiteral("450,00")), 2); // a linha e o saldo

    auto* f = Abre<TCaixaMovimentoView>(TTelaId::CaixaFechamento);
    ASSERT_TRUE(f);
    f->btnA4->Click();
    Contem(TextoPDF(mostrado), {"Fechamento de Caixa"});
}

// Balanço (tela 27): o período e os quatro totais, três conjuntos.
TEST_F(RelatoriosA4, BalancoComPeriodoETotais)
{
    const int v = NovaVenda();
    Item(v, "100", "1");
    Pagamento(v, 1, "100");
    Insere(NoDiaDoEstado(
        QStringLiteral("INSERT INTO DESPESAS (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, "
                       "ATIVO) VALUES (1, %1, 1, 'LUZ', 130, CURRENT_DATE, CURRENT_TIME, TRUE) RETURNING ID")
            .arg(caixa)));
    auto* b = Abre<TBalancoView>(TTelaId::Balanco);
    ASSERT_TRUE(b);
    const QDate hoje = HojeNoEstado();
    const QString periodo = QDate(hoje.year(), hoje.month(), 1).toString("dd/MM/yyyy") + " a " +
                            b->dtpFim->date().toString("dd/MM/yyyy");
    EXPECT_EQ(b->ReportGetValue("Periodo").toString(), periodo);
    b->btnImprimir->Click();
    ASSERT_EQ(mostras, 1);
    Contem(TextoPDF(mostrado), {"Balanço Financeiro", "Período: " + periodo, "LUZ", "Total de receitas: R$ 100,00",
                                "Total de despesas: R$ 130,00", "Saldo", "R$ -30,00"});
}

}  // namespace modelos_relatorio_vendas_test
