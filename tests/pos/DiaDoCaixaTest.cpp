// O dia e a hora que o caixa grava são os do estado da empresa, com a máquina
// em qualquer fuso: um caixa aberto às 22h no Acre numa máquina em UTC é do
// dia do Acre, e as listas do dia, as contas vencidas e o atraso das parcelas
// contam desse mesmo dia.
#include "pos/dbo.caixa_abertura.h"
#include "pos/dbo.caixa_item.h"
#include "pos/dbo.despesa.h"
#include "pos/dbo.sangria.h"
#include "pos/dbo.venda.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_item.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.conta_pagar.h"
#include "pos/model.despesa.h"
#include "pos/model.pagamento.h"
#include "pos/model.parcela.h"
#include "pos/model.sangria.h"
#include "pos/model.venda.h"
#include "tests/pos/PosTeste.h"
#include "tests/support/DataHoraGravada.h"

#include <QStandardItemModel>
#include <QTimeZone>

#include <functional>
#include <vector>

namespace dia_do_caixa_test {

namespace {

// Acre: cinco horas atrás do UTC, fora do fuso de Brasília (o padrão de uma
// UF desconhecida), para que um relógio de Brasília também apareça.
const char* const FusoDoEstado = "America/Rio_Branco";

QDate HojeNoAcre()
{
    return QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(QByteArray(FusoDoEstado))).date();
}

// IDs da coluna ID de uma lista.
QList<int> IDs(const QStandardItemModel& dados)
{
    int coluna = -1;
    for (int c = 0; c < dados.columnCount(); ++c)
        if (dados.headerData(c, Qt::Horizontal).toString() == QLatin1String("ID")) coluna = c;
    QList<int> r;
    if (coluna < 0) return r;
    for (int l = 0; l < dados.rowCount(); ++l) r << dados.item(l, coluna)->data(Qt::EditRole).toInt();
    return r;
}

class DiaDoCaixa : public TestePos {
protected:
    int produto = 0;
    void SetUp() override
    {
        TestePos::SetUp();
        Config->SetUF(QStringLiteral("AC"));
        produto = Produto(QStringLiteral("P1"), Currency(10));
    }
    int ContaPagar(const char* descr, const QDate& vencimento)
    {
        auto c = NovoContaPagar();
        c->SetDESCR(QString::fromUtf8(descr));
        c->SetVALOR(Currency(25));
        c->SetVENCIMENTO(vencimento);
        c->SetOPERACAO(vencimento);
        int id = 0;
        EXPECT_TRUE(NovoContaPagarModel()->DefinirModo(1).DefinirConta(c).salvar(id));
        return id;
    }
};

// Cada operação do caixa grava data e hora de agora no Acre, e quem procura
// "hoje" acha o que acabou de ser gravado.
TEST_F(DiaDoCaixa, GravaEAchaNoDiaDoEstadoComAMaquinaEmQualquerFuso)
{
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        TFusoDaMaquina fuso(zona);
        const QDate hoje = HojeNoAcre();

        int caixa = 0;
        ASSERT_TRUE(NovoAberturaCaixaModel()->Abrir(3, Currency(10), caixa));
        EXPECT_EQ(NovoAberturaCaixaModel()->CaixaAbertoDoPDV(3), caixa);

        int venda = 0;
        ASSERT_TRUE(NovoVendaModel()->grava(1, 1, 1, caixa, venda));

        // Linhas gravadas por cada operação: tabela, ID, campos de data e hora.
        struct TGravada {
            const char* operacao;
            QString tabela;
            int id;
            QString data, hora;
        };
        std::vector<TGravada> gravadas = {
            {"abertura do caixa", "ABERTURAS_CAIXAS", caixa, "DATA_ABERTURA", "HORA_ABERTURA"},
            {"venda", "VENDAS", venda, "DATA", "HORA"},
        };
        const std::pair<const char*, std::function<std::pair<QString, int>()>> operacoes[] = {
            {"item do carrinho",
             [&] {
                 auto i = NovoCaixaItem();
                 i->GetProduto()->SetID(produto);
                 i->GetVendedor()->SetID(1);
                 i->SetDESCR(QStringLiteral("ITEM"));
                 i->SetVALOR(Currency(10));
                 i->SetQTD(Currency(1));
                 int id = 0;
                 EXPECT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(i).salvar(id));
                 return std::pair{QStringLiteral("CAIXA_ITENS"), id};
             }},
            {"pagamento",
             [&] {
                 int id = 0;
                 EXPECT_TRUE(
                     NovoPagamentoModel()->grava(venda, caixa, 1, 1, 0, Currency(4), Currency(), QString(), id));
                 return std::pair{QStringLiteral("PAGAMENTOS"), id};
             }},
            {"parcela",
             [&] {
                 int id = 0;
                 EXPECT_TRUE(
                     NovoParcelaModel()->grava(venda, 1, 1, QStringLiteral("1/1"), Currency(6), hoje.addDays(30), id));
                 return std::pair{QStringLiteral("PARCELAS"), id};
             }},
            {"despesa",
             [&] {
                 auto d = NovoDespesa();
                 d->GetGrupo()->SetID(1);
                 d->SetDESCR(QStringLiteral("GAS"));
                 d->SetVALOR(Currency(30));
                 int id = 0;
                 EXPECT_TRUE(NovoDespesaModel()->DefinirModo(1).DefinirDespesa(d).salvar(id));
                 return std::pair{QStringLiteral("DESPESAS"), id};
             }},
            {"sangria",
             [&] {
                 auto s = NovoSangria();
                 s->SetDESCR(QStringLiteral("BANCO"));
                 s->SetVALOR(Currency(5));
                 int id = 0;
                 EXPECT_TRUE(NovoSangriaModel()->DefinirModo(1).DefinirSangria(s).salvar(id));
                 return std::pair{QStringLiteral("SANGRIAS"), id};
             }},
            {"conta à pagar paga",
             [&] {
                 int despesa = 0;
                 EXPECT_TRUE(NovoContaPagarModel()->pagar(ContaPagar("ALUGUEL", hoje.addDays(3)), despesa));
                 return std::pair{QStringLiteral("DESPESAS"), despesa};
             }},
        };
        for (const auto& [operacao, faz] : operacoes) {
            const auto [tabela, id] = faz();
            gravadas.push_back({operacao, tabela, id, "DATA", "HORA"});
        }
        // O fechamento confere os totais com as linhas do caixa.
        const TTotaisCaixa totais = TotaisCaixa(caixa);
        ASSERT_TRUE(NovoAberturaCaixaModel()->Fechar(caixa, totais.Receitas - totais.Estornos, totais.Despesas,
                                                     totais.EmCaixa()));
        gravadas.push_back({"fechamento do caixa", "ABERTURAS_CAIXAS", caixa, "DATA_FECHAMENTO", "HORA_FECHAMENTO"});
        for (const TGravada& g : gravadas) {
            SCOPED_TRACE(g.operacao);
            EXPECT_GT(g.id, 0);
            EXPECT_TRUE(GravadaAgoraNoFuso(g.tabela, g.id, g.data, g.hora, FusoDoEstado));
        }

        // A venda está na lista do dia; as despesas (a lançada e a da conta
        // paga) na lista de despesas do dia.
        QStandardItemModel dados;
        NovoVendaModel()->get(dados, 0, 0, 0, 0, hoje, hoje, true);
        EXPECT_TRUE(IDs(dados).contains(venda));
        NovoDespesaModel()->get(dados, 0, QString(), hoje, hoje, true);
        for (const TGravada& g : gravadas) {
            if (g.tabela == QLatin1String("DESPESAS")) { EXPECT_TRUE(IDs(dados).contains(g.id)) << g.operacao; }
        }

        // Os objetos novos começam no mesmo dia.
        EXPECT_EQ(NovoVenda()->GetDATA(), hoje);
        EXPECT_EQ(NovoCaixaItem()->GetDATA(), hoje);
        EXPECT_EQ(NovoCaixaAbertura()->GetDATA_ABERTURA(), hoje);
    }
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join(QLatin1Char('|')).toStdString();
}

// "Vencida" e "dias de atraso" contam do dia do Acre: a conta que vence hoje
// lá ainda não venceu, a de ontem venceu; a parcela de ontem tem um dia de
// atraso, qualquer que seja o dia da máquina ou do servidor do banco.
TEST_F(DiaDoCaixa, VencidasEAtrasoContamDoDiaDoEstado)
{
    const int cliente = Insere(QStringLiteral("INSERT INTO CLIENTES (RAZAO, FANTASIA, ATIVO, LIMITE) VALUES "
                                              "('CLIENTE DO DIA', 'CLIENTE DO DIA', TRUE, 0) RETURNING ID"));
    const int caixa = AbreCaixa(3);
    int venda = 0;
    ASSERT_TRUE(NovoVendaModel()->grava(cliente, 1, 2, caixa, venda));
    int parcela = 0;
    ASSERT_TRUE(
        NovoParcelaModel()->grava(venda, cliente, 1, QStringLiteral("1/1"), Currency(60), HojeNoAcre(), parcela));
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        TFusoDaMaquina fuso(zona);
        const QDate hoje = HojeNoAcre();
        banco.Executa(QStringLiteral("DELETE FROM CONTAS_PAGAR"));
        const int deHoje = ContaPagar("VENCE HOJE", hoje);
        const int deOntem = ContaPagar("VENCEU ONTEM", hoje.addDays(-1));
        QStandardItemModel dados;
        NovoContaPagarModel()->get(dados, QString(), QDate(), QDate(), true);
        EXPECT_EQ(IDs(dados), QList<int>{deOntem});
        EXPECT_NE(deHoje, deOntem);

        banco.Executa(QStringLiteral("UPDATE PARCELAS SET VENCIMENTO = '%1' WHERE ID = %2")
                          .arg(hoje.addDays(-1).toString(Qt::ISODate))
                          .arg(parcela));
        EXPECT_EQ(NovoParcelaModel()->diasAtraso(cliente), 1);
    }
}

} // namespace

}  // namespace dia_do_caixa_test
