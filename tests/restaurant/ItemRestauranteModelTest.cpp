// Os itens das mesas e os dos pedidos são a mesma classe com outra tabela e
// outra coluna de dono: os mesmos casos rodam sobre os dois tipos, cada um
// conferindo que grava só na sua tabela, com os seus textos.
#include "restaurant/dbo.pedido.h"
#include "restaurant/model.pedido.h"
#include "restaurant/restaurante.comum.h"
#include "tests/restaurant/RestauranteTeste.h"
#include "tests/support/DataHoraGravada.h"

#include <QStandardItemModel>

namespace item_restaurante_model_test {

namespace {

struct TTipoCaso {
    TTipoItemRestaurante tipo;
    const char* tabela;
    const char* outraTabela;
    const char* classe;
    const char* semDono;
    // Início do texto de auditoria da exclusão, com %1 para o dono.
    const char* excluido;
};

const TTipoCaso Tipos[] = {
    {TTipoItemRestaurante::Mesa, "MESA_ITENS", "PEDIDO_ITENS", "TMesaItemModel", "Informe o número da mesa!",
     "Item excluído da mesa %1: 10 - "},
    {TTipoItemRestaurante::Pedido, "PEDIDO_ITENS", "MESA_ITENS", "TPedidoItemModel", "Informe o pedido do item!",
     "Item excluído do pedido nº %1: 10 - "},
};

class ItemRestauranteModel : public TesteRestaurante {
protected:
    // Um dono novo do tipo: a mesa 4 ou um pedido gravado.
    int Dono(TTipoItemRestaurante tipo)
    {
        if (tipo == TTipoItemRestaurante::Mesa) return 4;
        auto p = NovoPedido();
        p->SetTIPO(int16_t(1));
        p->GetCliente()->SetID(1);
        p->GetVendedor()->SetID(1);
        int id = 0;
        EXPECT_TRUE(NovoPedidoModel()->DefinirOperacao(1).DefinirPedido(p).salvar(id));
        return id;
    }
    std::shared_ptr<IItemRestaurante> Item(TTipoItemRestaurante tipo, int dono, const char* qtd, const char* valor)
    {
        auto i = NovoItemRestaurante(tipo);
        i->SetDONO(dono);
        i->GetProduto()->SetID(produto);
        i->GetVendedor()->SetID(1);
        i->SetDESCR(QStringLiteral("Pizza grande"));
        i->SetVALOR(C(valor));
        i->SetQTD(C(qtd));
        return i;
    }
    int Inclui(TTipoItemRestaurante tipo, int dono, const char* qtd, const char* valor = "12.5")
    {
        int id = 0;
        EXPECT_TRUE(NovoItemRestauranteModel(tipo)->DefinirOperacao(1).DefinirItem(Item(tipo, dono, qtd, valor)).salvar(id));
        return id;
    }
    bool Exclui(TTipoItemRestaurante tipo, int id)
    {
        auto i = NovoItemRestaurante(tipo);
        i->SetID(id);
        return NovoItemRestauranteModel(tipo)->DefinirOperacao(3).DefinirItem(i).salvar();
    }
    int Conta(const char* tabela)
    {
        return int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))));
    }
};

// Inclusão, leitura, total com 4 casas no objeto e 2 no banco, mudança de
// quantidade, listagem, contagem e exclusão com auditoria: o mesmo ciclo nos
// dois tipos, cada um só na sua tabela.
TEST_F(ItemRestauranteModel, CicloDoItemIgualNosDoisTipos)
{
    using RestauranteComum::Inteiro;
    for (const auto& c : Tipos) {
        SCOPED_TRACE(c.tabela);
        const QString tabela = QLatin1String(c.tabela);
        const int dono = Dono(c.tipo);
        auto modelo = NovoItemRestauranteModel(c.tipo);

        const int naOutra = Conta(c.outraTabela);
        auto i = Item(c.tipo, dono, "3.333", "1.5");
        EXPECT_EQ(i->GetTOTAL(), C("4.9995"));
        int id = 0;
        ASSERT_TRUE(modelo->DefinirOperacao(1).DefinirItem(i).salvar(id));
        ASSERT_GT(id, 0);
        EXPECT_EQ(Valor(QStringLiteral("SELECT TOTAL FROM %1 WHERE ID = %2").arg(tabela).arg(id)), C("5"));
        EXPECT_EQ(Conta(c.outraTabela), naOutra);

        auto lido = modelo->find(id);
        EXPECT_EQ(lido->GetTipo(), c.tipo);
        EXPECT_EQ(lido->GetDONO(), dono);
        EXPECT_EQ(lido->GetPDV(), 3);
        EXPECT_EQ(lido->GetQTD(), C("3.333"));

        lido->SetQTD(C("4"));
        lido->SetVALOR(C("12.5"));
        ASSERT_TRUE(NovoItemRestauranteModel(c.tipo)->DefinirOperacao(2).DefinirItem(lido).salvar());
        EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD, TOTAL FROM %1 WHERE ID = %2").arg(tabela).arg(id)),
                  QStringList{QStringLiteral("4|50")});

        const int outro = Inclui(c.tipo, dono, "1");
        QStandardItemModel itens;
        NovoItemRestauranteModel(c.tipo)->get(itens, dono);
        ASSERT_EQ(itens.rowCount(), 2);
        EXPECT_EQ(Inteiro(itens, 0, "ID"), id);
        EXPECT_EQ(Inteiro(itens, 1, "SEQ"), 2);
        EXPECT_EQ(NovoItemRestauranteModel(c.tipo)->Count(dono), 2);

        ASSERT_TRUE(Exclui(c.tipo, id));
        const QString donoTexto =
            c.tipo == TTipoItemRestaurante::Mesa ? RestauranteComum::DoisDigitos(dono) : QString::number(dono);
        EXPECT_EQ(Auditoria().value(0),
                  tabela + QStringLiteral("|EXCLUSÃO|4,0000 x R$ 12,50 = R$ 50,00|\u2014|") +
                      QString::fromUtf8(c.excluido).arg(donoTexto) + QStringLiteral("PIZZA GRANDE"));
        EXPECT_EQ(NovoItemRestauranteModel(c.tipo)->Count(dono), 1);
        ASSERT_TRUE(NovoItemRestauranteModel(c.tipo)->faturar(outro));
        EXPECT_TRUE(dialogos.Mensagens().isEmpty());

        banco.Executa(QStringLiteral("DELETE FROM AUDITORIA"));
    }
}

// As conferências da inclusão dizem o dono de cada tipo, e um item do outro
// tipo não é gravado na tabela errada.
TEST_F(ItemRestauranteModel, InclusaoRecusadaNaoGravaNada)
{
    for (const auto& c : Tipos) {
        SCOPED_TRACE(c.tabela);
        const TTipoItemRestaurante outroTipo =
            c.tipo == TTipoItemRestaurante::Mesa ? TTipoItemRestaurante::Pedido : TTipoItemRestaurante::Mesa;
        const int dono = Dono(c.tipo);
        const struct {
            std::shared_ptr<IItemRestaurante> item;
            QString aviso;
        } casos[] = {
            {Item(c.tipo, 0, "1", "10"), QString::fromUtf8(c.semDono)},
            {Item(c.tipo, dono, "0", "10"), QStringLiteral("Informe uma quantidade maior que zero!")},
            // o valor negativo não vira 0 calado: recusado com o nome do item
            {Item(c.tipo, dono, "1", "-2.5"),
             QStringLiteral("O valor do produto \"PIZZA GRANDE\" não pode ser negativo (R$ -2,50).\r\nConfira o valor "
                            "informado. Nada foi gravado.")},
            {Item(outroTipo, dono, "1", "10"), QString()},
        };
        for (const auto& k : casos) {
            dialogos.Limpa();
            EXPECT_FALSE(NovoItemRestauranteModel(c.tipo)->DefinirOperacao(1).DefinirItem(k.item).salvar());
            ASSERT_EQ(dialogos.Avisos().size(), 1);
            if (!k.aviso.isEmpty()) {
                EXPECT_EQ(dialogos.Avisos().value(0), k.aviso);
            }
            EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QString::fromUtf8(c.classe)));
        }
        EXPECT_EQ(Conta("MESA_ITENS") + Conta("PEDIDO_ITENS"), 0);
    }
}

// Duas estações sobre o mesmo item: a outra fatura primeiro; aqui nem a
// exclusão nem o faturamento mudam nada, e não fica auditoria.
TEST_F(ItemRestauranteModel, OutraEstacaoFechouOItem)
{
    for (const auto& c : Tipos) {
        SCOPED_TRACE(c.tabela);
        const int id = Inclui(c.tipo, Dono(c.tipo), "1");
        TQuorDB outra;
        outra.Query.SetSQL(QStringLiteral("UPDATE %1 SET FATURADO = TRUE WHERE ID = :ID AND ATIVO = TRUE AND "
                                          "FATURADO = FALSE RETURNING ID")
                               .arg(QLatin1String(c.tabela)));
        outra.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        outra.Query.ExecSQL();
        ASSERT_FALSE(outra.Query.Fields(0).IsNull());
        outra.Conexao.Commit();

        dialogos.Limpa();
        EXPECT_FALSE(Exclui(c.tipo, id));
        EXPECT_EQ(dialogos.Avisos(), QStringList{RestauranteComum::AvisoItemFechado});
        EXPECT_FALSE(NovoItemRestauranteModel(c.tipo)->faturar(id));
        EXPECT_EQ(Linhas(QStringLiteral("SELECT ATIVO, FATURADO FROM %1 WHERE ID = %2").arg(QLatin1String(c.tabela)).arg(id)),
                  QStringList{QStringLiteral("true|true")});
        EXPECT_TRUE(Auditoria().isEmpty());
    }
}

// Lançamento e baixa (exclusão, faturamento, cancelamento do pedido) gravam a
// data e a hora do relógio do estado da empresa (AC, -05:00), com a máquina
// em qualquer fuso.
TEST_F(ItemRestauranteModel, DataEHoraNoRelogioDoEstadoEmQualquerFuso)
{
    Config->SetUF(QStringLiteral("AC"));
    const char* const estado = "America/Rio_Branco";
    auto confere = [&](const QString& tabela, int id, const QString& data, const QString& hora) {
        EXPECT_TRUE(GravadaAgoraNoFuso(tabela, id, data, hora, estado));
    };
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        TFusoDaMaquina fuso(zona);
        for (const auto& c : Tipos) {
            SCOPED_TRACE(c.tabela);
            const QString tabela = QLatin1String(c.tabela);
            const int dono = Dono(c.tipo);
            const int excluido = Inclui(c.tipo, dono, "1");
            const int faturado = Inclui(c.tipo, dono, "1");
            confere(tabela, excluido, QStringLiteral("DATA"), QStringLiteral("HORA"));
            ASSERT_TRUE(Exclui(c.tipo, excluido));
            ASSERT_TRUE(NovoItemRestauranteModel(c.tipo)->faturar(faturado));
            confere(tabela, excluido, QStringLiteral("DATA_BAIXA"), QStringLiteral("HORA_BAIXA"));
            confere(tabela, faturado, QStringLiteral("DATA_BAIXA"), QStringLiteral("HORA_BAIXA"));
            if (c.tipo != TTipoItemRestaurante::Pedido) continue;
            confere(QStringLiteral("PEDIDOS"), dono, QStringLiteral("DATA"), QStringLiteral("HORA"));
            confere(QStringLiteral("PEDIDOS"), dono, QStringLiteral("DATA_BAIXA"), QStringLiteral("HORA_BAIXA"));
            // O cancelamento de um pedido aberto baixa o pedido e os itens.
            const int cancelado = Dono(c.tipo);
            const int item = Inclui(c.tipo, cancelado, "1");
            auto p = NovoPedido();
            p->SetID(cancelado);
            ASSERT_TRUE(NovoPedidoModel()->DefinirOperacao(3).DefinirPedido(p).salvar());
            confere(QStringLiteral("PEDIDOS"), cancelado, QStringLiteral("DATA_BAIXA"), QStringLiteral("HORA_BAIXA"));
            confere(tabela, item, QStringLiteral("DATA_BAIXA"), QStringLiteral("HORA_BAIXA"));
        }
    }
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join(QLatin1Char('|')).toStdString();
}

} // namespace

}  // namespace item_restaurante_model_test
