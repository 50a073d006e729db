// Carrinho do terminal num banco embarcado de verdade: linhas com estoque e
// auditoria, e uma falha no meio que não deixa nada pela metade.
#include "data/FirebirdCliente.h"
#include "data/QuorCodigosVenda.h"
#include "pos/controller.venda.h"
#include "pos/model.caixa_item.h"
#include "tests/pos/PosTeste.h"
#include "tests/pos/ValorTeste.h"

#include <QStandardItemModel>

namespace carrinho_test {

namespace {

class Carrinho : public TestePos {
protected:
    int produto = 0;
    void SetUp() override
    {
        TestePos::SetUp();
        produto = Produto(QStringLiteral("P1"), C("2.5"), Currency(100));
    }
    std::shared_ptr<ICaixaItem> Linha(const char* qtd, const char* desconto = "0", int id = 0)
    {
        auto i = NovoCaixaItem();
        i->SetID(id);
        i->GetProduto()->SetID(produto);
        i->GetVendedor()->SetID(1);
        i->SetDESCR(QStringLiteral("café  moído"));
        i->SetVALOR(C("2.5"));
        i->SetQTD(C(qtd));
        i->SetDESCONTO(C(desconto));
        return i;
    }
    Currency Estoque() { return Valor(QStringLiteral("SELECT ESTOQUE FROM PRODUTOS WHERE ID = %1").arg(produto)); }
    // Faz toda mudança de estoque falhar (a falha fica entre a linha e o estoque).
    void QuebraEstoque()
    {
        banco.Executa(QStringLiteral("CREATE EXCEPTION E_TESTE 'falha de teste'"));
        banco.Executa(QStringLiteral("CREATE TRIGGER T_TESTE FOR PRODUTOS BEFORE UPDATE AS BEGIN EXCEPTION E_TESTE; END"));
    }
};

TEST_F(Carrinho, ChecagensDaInclusaoNaOrdem)
{
    auto semProduto = Linha("1");
    semProduto->GetProduto()->SetID(0);
    auto semVendedor = Linha("1");
    semVendedor->GetVendedor()->SetID(0);
    const struct {
        std::shared_ptr<ICaixaItem> item;
        const char* aviso;
    } casos[] = {
        {semProduto, "Informe o produto do item!"},
        {semVendedor, "Informe o vendedor do item!"},
        {Linha("0"), "Informe uma quantidade maior que zero!"},
        {Linha("1"), "Não há caixa aberto no terminal (PDV 3). Abra o caixa antes de lançar itens!"},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        EXPECT_FALSE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(c.item).salvar());
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
    }
    EXPECT_EQ(NovoCaixaItemModel()->Quantidade(), 0);
    EXPECT_EQ(Estoque(), Currency(100));
}

TEST_F(Carrinho, IncluiAlteraEExcluiMovendoOEstoque)
{
    AbreCaixa(3);
    int id = 0;
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("2", "1.005")).salvar(id));
    EXPECT_EQ(Estoque(), Currency(98));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PDV, DESCR, DESCONTO, TOTAL FROM CAIXA_ITENS")),
              QStringList{QStringLiteral("3|CAFÉ MOÍDO|1.01|3.99")});

    // Desconto acima do bruto fica no bruto.
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(2).DefinirItem(Linha("5", "20", id)).salvar());
    EXPECT_EQ(Estoque(), Currency(95));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD, DESCONTO, TOTAL FROM CAIXA_ITENS")), QStringList{QStringLiteral("5|12.5|0")});
    EXPECT_EQ(NovoCaixaItemModel()->TotalPDV(3), Currency());

    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(2).DefinirItem(Linha("3", "0", id)).salvar());
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(3).DefinirItem(Linha("3", "0", id)).salvar());
    EXPECT_EQ(Estoque(), Currency(100));
    EXPECT_EQ(NovoCaixaItemModel()->Quantidade(), 0);
    EXPECT_EQ(Auditoria(), QStringList{QStringLiteral("CAIXA_ITENS|EXCLUSÃO|3,0000 x R$ 2,50 = R$ 7,50|\u2014|Item excluído "
                                                      "da venda em andamento: CAFÉ MOÍDO - Caixa (PDV 3)")});

    // A mesma linha de novo (F3 duas vezes): aviso, nada de estoque nem auditoria.
    EXPECT_FALSE(NovoCaixaItemModel()->DefinirModo(3).DefinirItem(Linha("3", "0", id)).salvar());
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O item não está mais no carrinho deste terminal!")});
    EXPECT_EQ(Estoque(), Currency(100));
    EXPECT_EQ(Auditoria().size(), 1);
}

// Cada item lido no caixa: a conferência do caixa aberto, a linha e o estoque
// numa transação só (cada transação é uma gravação síncrona no servidor).
TEST_F(Carrinho, LancarUmItemEUmaTransacaoSo)
{
    AbreCaixa(3);
    const quint64 antes = TransacoesIniciadas();
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("2")).salvar());
    EXPECT_EQ(TransacoesIniciadas() - antes, 1u);
    EXPECT_EQ(Estoque(), Currency(98));
    EXPECT_EQ(NovoCaixaItemModel()->Quantidade(), 1);
}

// Um banco de antes, com a chave primária no carrinho: a partida a tira (como
// num banco novo, o carrinho fica sem índice nenhum), e as linhas que já
// estavam nele continuam a ser mudadas e excluídas pela linha.
TEST_F(Carrinho, BancoAntigoTiraAChaveDoCarrinhoEAsLinhasSeguem)
{
    AbreCaixa(3);
    auto indices = [this] {
        return Linhas(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'CAIXA_ITENS'"));
    };
    EXPECT_EQ(indices(), QStringList{QStringLiteral("0")});
    int a = 0, b = 0;
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("2")).salvar(a));
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("3")).salvar(b));
    banco.Executa(QStringLiteral("ALTER TABLE CAIXA_ITENS ADD CONSTRAINT PK_CAIXA_ITENS PRIMARY KEY (ID)"));
    ASSERT_EQ(indices(), QStringList{QStringLiteral("1")});
    for (int partida = 0; partida < 2; ++partida) {
        TQuorDB db;
        db.AtualizaEstrutura();
    }
    EXPECT_EQ(indices(), QStringList{QStringLiteral("0")});
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(2).DefinirItem(Linha("5", "0", a)).salvar());
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(3).DefinirItem(Linha("3", "0", b)).salvar());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, QTD FROM CAIXA_ITENS")), QStringList{QStringLiteral("%1|5").arg(a)});
    EXPECT_EQ(Estoque(), Currency(95));
}

TEST_F(Carrinho, FalhaNoEstoqueNaoDeixaMeiaMudanca)
{
    AbreCaixa(3);
    int id = 0;
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("2")).salvar(id));
    QuebraEstoque();
    auto tenta = [&](int modo, std::shared_ptr<ICaixaItem> item) {
        try {
            NovoCaixaItemModel()->DefinirModo(modo).DefinirItem(item).salvar();
            ADD_FAILURE() << "a falha não chegou a quem chamou";
        } catch (const EQuor& e) {
            EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("Erro ao salvar o item do caixa!")));
        }
    };
    tenta(1, Linha("4"));
    tenta(2, Linha("7", "0", id));
    tenta(3, Linha("2", "0", id));
    EXPECT_THROW(NovoCaixaItemModel()->limparPDV(3), EQuor);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, QTD FROM CAIXA_ITENS")), QStringList{QStringLiteral("%1|2").arg(id)});
    EXPECT_EQ(Estoque(), Currency(98));
    EXPECT_TRUE(Auditoria().isEmpty());
}

TEST_F(Carrinho, ListaLimpaEEsvazia)
{
    AbreCaixa(3);
    NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("1")).salvar();
    NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("2")).salvar();
    QStandardItemModel dados;
    NovoCaixaItemModel()->get(dados, 3);
    ASSERT_EQ(dados.rowCount(), 2);
    EXPECT_EQ(dados.item(1, 0)->data(Qt::EditRole).toInt(), 2);
    EXPECT_EQ(dados.item(0, 3)->data(Qt::EditRole).toString(), QStringLiteral("P1"));
    EXPECT_EQ(NovoCaixaItemModel()->TotalPDV(3), C("7.5"));
    EXPECT_EQ(NovoCaixaItemModel()->TotalPDV(4), Currency());

    NovoCaixaItemModel()->limparPDV(4); // vazio: nada
    EXPECT_TRUE(Auditoria().isEmpty());
    NovoCaixaItemModel()->limparPDV(3);
    EXPECT_EQ(Estoque(), Currency(100));
    EXPECT_EQ(Auditoria(), QStringList{QStringLiteral("CAIXA_ITENS|EXCLUSÃO|2 item(ns) - R$ 7,50|\u2014|Venda em andamento "
                                                      "cancelada por inteiro (Limpar Venda) - Caixa (PDV 3)")});
    NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("1")).salvar();
    NovoCaixaItemModel()->esvaziaPDV(3);
    EXPECT_EQ(NovoCaixaItemModel()->Quantidade(), 0);
    EXPECT_EQ(Estoque(), Currency(99));

    std::shared_ptr<ICaixaItem> nada;
    NovoCaixaItemModel()->find(123, nada);
    EXPECT_EQ(nada->GetID(), 0);
    EXPECT_EQ(nada->GetProduto()->GetID(), 0);
}

// Preço, quantidade e total da linha além do que o banco calcula sem estouro:
// recusados com aviso na inclusão e na alteração, nada gravado, estoque
// intacto; no limite, a linha entra e o total sai do banco.
TEST_F(Carrinho, PrecoNegativoOuZeroERecusadoComAviso)
{
    AbreCaixa(3);
    int existente = 0;
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("1")).salvar(existente));
    for (const int modo : {1, 2}) {
        for (const char* valor : {"-2.5", "0"}) {
            SCOPED_TRACE(QStringLiteral("modo %1: %2").arg(modo).arg(QLatin1String(valor)).toStdString());
            dialogos.Limpa();
            // uma linha nova: o negativo não entra no objeto, que fica com 0
            auto item = NovoCaixaItem();
            item->SetID(modo == 2 ? existente : 0);
            item->GetProduto()->SetID(produto);
            item->GetVendedor()->SetID(1);
            item->SetDESCR(QStringLiteral("café"));
            item->SetQTD(C("1"));
            item->SetVALOR(C(valor));
            EXPECT_FALSE(NovoCaixaItemModel()->DefinirModo(modo).DefinirItem(item).salvar());
            EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O valor do item deve ser maior que zero!")});
        }
    }
    EXPECT_EQ(NovoCaixaItemModel()->Quantidade(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT VALOR FROM CAIXA_ITENS WHERE ID = %1").arg(existente)), C("2.5"));
    EXPECT_EQ(Estoque(), Currency(99));
}

TEST_F(Carrinho, ValoresAlemDosLimitesSaoRecusados)
{
    AbreCaixa(3);
    int existente = 0;
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("1")).salvar(existente));
    const QString nada = QStringLiteral("Nada foi gravado.");
    const struct {
        const char* valor;
        const char* qtd;
        const char* desconto;
        const char* aviso; // vazio: aceita
    } casos[] = {
        {"7891234567890", "1", "0",
         "O preço unitário (R$ 7.891.234.567.890,00) passa do limite de R$ 1.000.000.000,00.\r\nConfira o valor digitado "
         "(um código de barras lido no campo do preço, por exemplo). Nada foi gravado."},
        {"1000000000.01", "1", "0",
         "O preço unitário (R$ 1.000.000.000,01) passa do limite de R$ 1.000.000.000,00.\r\nConfira o valor digitado "
         "(um código de barras lido no campo do preço, por exemplo). Nada foi gravado."},
        {"0.01", "1000000000.0001", "0",
         "A quantidade (1.000.000.000,0001) passa do limite de 1.000.000.000.\r\nConfira o número digitado. Nada foi "
         "gravado."},
        {"100000", "100000.0001", "0",
         "O total do item (100.000,0001 × R$ 100.000,00) passa do limite de R$ 10.000.000.000,00.\r\nConfira o preço e a "
         "quantidade. Nada foi gravado."},
        {"2.5", "1", "1000000000.01",
         "O desconto (R$ 1.000.000.000,01) passa do limite de R$ 1.000.000.000,00.\r\nConfira o valor digitado (um "
         "código de barras lido no campo do preço, por exemplo). Nada foi gravado."},
        {"1000000000", "10", "0", ""},
        {"10", "1000000000", "0", ""},
    };
    for (const int modo : {1, 2}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(QStringLiteral("modo %1: %2 x %3").arg(modo).arg(c.valor, c.qtd).toStdString());
            dialogos.Limpa();
            const QStringList antes = Linhas(QStringLiteral("SELECT ID, VALOR, QTD, DESCONTO FROM CAIXA_ITENS ORDER BY ID"));
            const Currency estoque = Estoque();
            auto item = Linha(c.qtd, c.desconto, modo == 2 ? existente : 0);
            item->SetVALOR(C(c.valor));
            const bool aceita = QString::fromUtf8(c.aviso).isEmpty();
            int id = 0;
            EXPECT_EQ(NovoCaixaItemModel()->DefinirModo(modo).DefinirItem(item).salvar(id), aceita);
            if (aceita) {
                EXPECT_TRUE(dialogos.Avisos().isEmpty());
                // O banco calcula o total da linha e do carrinho.
                EXPECT_NO_THROW(NovoCaixaItemModel()->TotalPDV(3));
                const int linha = modo == 2 ? existente : id;
                EXPECT_EQ(Valor(QStringLiteral("SELECT TOTAL FROM CAIXA_ITENS WHERE ID = %1").arg(linha)),
                          C(c.valor) * C(c.qtd));
                if (modo == 1) NovoCaixaItemModel()->DefinirModo(3).DefinirItem(Linha("1", "0", id)).salvar();
            } else {
                EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
                EXPECT_TRUE(dialogos.Avisos().value(0).endsWith(nada));
                EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, VALOR, QTD, DESCONTO FROM CAIXA_ITENS ORDER BY ID")), antes);
                EXPECT_EQ(Estoque(), estoque);
            }
        }
    }
}

// Um carrinho com linha gravada antes dos limites (o banco não calcula o
// TOTAL dela) ainda lista, recusa o fechamento com aviso, e sai pelo Excluir
// Item e pelo Limpar Venda, devolvendo o estoque.
TEST_F(Carrinho, LinhaForaDoLimiteGravadaAntesAindaSai)
{
    AbreCaixa(3);
    auto envenena = [&] {
        banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, "
                                     "DESCONTO, DATA, HORA) VALUES (3, 1, 1, %1, 'CODIGO NO PRECO', 7891234567890, 1, 0, "
                                     "CURRENT_DATE, CURRENT_TIME)")
                          .arg(produto));
        banco.Executa(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = ESTOQUE - 1 WHERE ID = %1").arg(produto));
        return int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM CAIXA_ITENS")));
    };
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("2")).salvar());
    const int ruim = envenena();
    EXPECT_ANY_THROW(Valor(QStringLiteral("SELECT SUM(TOTAL) FROM CAIXA_ITENS"))) << "o banco de teste estoura como o real";

    QStandardItemModel grade;
    NovoCaixaItemModel()->get(grade, 3);
    ASSERT_EQ(grade.rowCount(), 2);
    int cTotal = -1;
    for (int c = 0; c < grade.columnCount(); ++c)
        if (grade.headerData(c, Qt::Horizontal).toString() == QLatin1String("TOTAL")) cTotal = c;
    ASSERT_GE(cTotal, 0);
    EXPECT_EQ(TextoCelula(grade.item(0, cTotal)->data(Qt::EditRole)), QStringLiteral("5"));
    EXPECT_TRUE(grade.item(1, cTotal)->data(Qt::EditRole).toString().isEmpty());
    EXPECT_EQ(NovoCaixaItemModel()->ItensForaDoLimitePDV(3), 1);

    // A linha sai pelo Excluir Item, com a auditoria dizendo o que era.
    const Currency estoque = Estoque();
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(3).DefinirItem(Linha("1", "0", ruim)).salvar());
    EXPECT_EQ(Estoque(), estoque + Currency(1));
    EXPECT_EQ(Auditoria().value(0).section(QLatin1Char('|'), 2, 2),
              QStringLiteral("1,0000 x R$ 7.891.234.567.890,00 = R$ (fora do limite)"));
    EXPECT_EQ(NovoCaixaItemModel()->ItensForaDoLimitePDV(3), 0);

    // E o carrinho inteiro sai pelo Limpar Venda.
    envenena();
    NovoCaixaItemModel()->limparPDV(3);
    EXPECT_EQ(NovoCaixaItemModel()->Quantidade(), 0);
    EXPECT_EQ(Estoque(), Currency(100));
    EXPECT_EQ(Auditoria().value(1).section(QLatin1Char('|'), 2, 2), QStringLiteral("2 item(ns) - R$ (fora do limite)"));
}

} // namespace

namespace {

// Entradas de índice que as linhas incluídas e apagadas até agora nas tabelas
// da venda pedem ao servidor (cada linha entra em cada índice da tabela e sai
// de cada um quando é apagada), mais as que cada movimento de estoque pede
// (uma em cada índice sobre o estoque), das contas do próprio servidor por
// tabela.
int64_t EntradasDeIndiceDaVenda()
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral(
        "SELECT COALESCE(SUM((R.MON$RECORD_INSERTS + R.MON$RECORD_DELETES) *\n"
        "  (SELECT COUNT(*) FROM RDB$INDICES I WHERE I.RDB$RELATION_NAME = T.MON$TABLE_NAME)\n"
        "  + IIF(T.MON$TABLE_NAME = 'PRODUTOS', R.MON$RECORD_UPDATES *\n"
        "      (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS S JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME\n"
        "       WHERE I.RDB$RELATION_NAME = 'PRODUTOS' AND S.RDB$FIELD_NAME = 'ESTOQUE'), 0)), 0)\n"
        "FROM MON$TABLE_STATS T JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID\n"
        "WHERE T.MON$STAT_GROUP = 0\n"
        "  AND T.MON$TABLE_NAME IN ('CAIXA_ITENS', 'VENDAS', 'VENDA_ITENS', 'PAGAMENTOS', 'PRODUTOS', 'ABERTURAS_CAIXAS')"));
    db.Query.Open();
    const int64_t n = db.Query.Fields(0).AsInt64();
    db.Query.Close();
    db.Conexao.Commit();
    return n;
}

} // namespace

// Uma venda de três itens, do primeiro item lido ao carrinho vazio: cada item
// é uma transação (o carrinho sobrevive a uma queda) e o fechamento outra;
// os comandos e as entradas de índice são os que a venda precisa. As linhas
// do carrinho entram e saem sem índice nenhum (o terminal e a linha são lidos
// sem índice), o estoque anda sem índice, e o carrinho é lido uma vez e vira
// itens da venda num comando só.
TEST_F(Carrinho, VendaDeTresItensGravaSoOQuePrecisa)
{
    AbreCaixa(3);
    for (int venda = 0; venda < 2; ++venda) {
        SCOPED_TRACE(venda);
        const int64_t entradasAntes = EntradasDeIndiceDaVenda();
        const quint64 transacoesAntes = TransacoesIniciadas();
        const quint64 comandosAntes = ComandosExecutados();
        for (const char* qtd : {"1", "2", "3"})
            ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha(qtd)).salvar());
        const quint64 comandosDosItens = ComandosExecutados() - comandosAntes;
        // O total do caixa só lê: nenhuma transação a começar e a encerrar no
        // banco, fora a primeira leitura do anexo (que fica com ele).
        const quint64 antesDoTotal = TransacoesIniciadas();
        const quint64 confirmadasAntes = TransacoesConfirmadas();
        EXPECT_EQ(NovoCaixaItemModel()->TotalPDV(3), C("15"));
        EXPECT_LE(TransacoesIniciadas() - antesDoTotal, 1u);
        const quint64 leituraDoAnexo = TransacoesIniciadas() - antesDoTotal;
        const quint64 antesDoSegundo = TransacoesIniciadas();
        EXPECT_EQ(NovoCaixaItemModel()->TotalPDV(3), C("15"));
        EXPECT_EQ(TransacoesIniciadas() - antesDoSegundo, 0u) << "o total de novo, no mesmo anexo";
        EXPECT_EQ(TransacoesConfirmadas() - confirmadasAntes, 0u);
        const quint64 comandosAntesDoFechamento = ComandosExecutados();
        int id = 0;
        ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 1, {{1, 0, C("15"), Currency(), QString()}}, {}, id));
        EXPECT_EQ(TransacoesIniciadas() - transacoesAntes - leituraDoAnexo, 4u);
        EXPECT_EQ(comandosDosItens, 3u) << "o caixa aberto, a linha e o estoque num comando por item";
        EXPECT_EQ(ComandosExecutados() - comandosAntesDoFechamento, 8u) << "o fechamento";
        // Carrinho: 3 linhas que entram e saem sem índice, com o estoque
        // movido sem índice; a venda (4 índices: a chave, o cliente, o caixa
        // e a data), os 3 itens (2: a chave e a venda) e o pagamento (5: a
        // chave, a venda, o caixa, a parcela e a data). O usuário, o tipo, o
        // produto, o vendedor e a forma são conferidos sem índice.
        EXPECT_EQ(EntradasDeIndiceDaVenda() - entradasAntes, 4 + 3 * 2 + 5);
        EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD FROM VENDA_ITENS WHERE ID_VENDA = %1 ORDER BY ID").arg(id)),
                  (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        EXPECT_EQ(NovoCaixaItemModel()->Quantidade(), 0);
    }
}

// A linha de 0,00 (SEM PAGAMENTO) gravada no próprio fechamento sai quando
// um pagamento de verdade entra depois dela, como em qualquer venda: a venda
// nova só dispensa a procura enquanto não tem essa linha.
TEST_F(Carrinho, LinhaSemPagamentoDoFechamentoSaiComOPagamentoSeguinte)
{
    AbreCaixa(3);
    ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(Linha("3")).salvar());
    int id = 0;
    ASSERT_TRUE(NovoVendaController()->FecharVenda(
        1, 1, {{FormasPagamento::SemPagamento, 0, Currency(), Currency(), QString()}, {1, 0, C("7.5"), Currency(), QString()}},
        {}, id))
        << dialogos.Avisos().join(QLatin1Char('|')).toStdString() << dialogos.Erros().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_FORMA_PAGAMENTO || '|' || VALOR FROM PAGAMENTOS WHERE ID_VENDA = %1 "
                                    "ORDER BY ID")
                         .arg(id)),
              QStringList{QStringLiteral("1|7.5000")});
}

// Um carrinho maior que um bloco da cópia (uma mesa grande faturada): todas
// as linhas viram itens da venda, na ordem em que foram lançadas.
TEST_F(Carrinho, CarrinhoGrandeViraAVendaInteiraNaOrdem)
{
    AbreCaixa(3);
    constexpr int linhas = 123;
    banco.Executa(QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= %1) DO BEGIN "
                                 "INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, "
                                 "DESCONTO, DATA, HORA) VALUES (3, 1, 1, %2, 'LINHA ' || :N, 1, :N, 0, CURRENT_DATE, "
                                 "CURRENT_TIME); N = N + 1; END END")
                      .arg(linhas)
                      .arg(produto));
    int id = 0;
    ASSERT_TRUE(NovoVendaController()->FecharVenda(
        1, 1, {{1, 0, Currency(linhas * (linhas + 1) / 2), Currency(), QString()}}, {}, id));
    QStringList esperadas;
    for (int n = 1; n <= linhas; ++n) esperadas << QStringLiteral("LINHA %1|%1").arg(n);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT DESCR, QTD FROM VENDA_ITENS WHERE ID_VENDA = %1 ORDER BY ID").arg(id)),
              esperadas);
    EXPECT_EQ(NovoCaixaItemModel()->Quantidade(), 0);
}

}  // namespace carrinho_test
