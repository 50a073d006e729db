// Itens das mesas num banco embarcado de verdade: conferências da inclusão,
// mudanças condicionadas ao item aberto, totais com 4 e com 2 casas, auditoria
// só na exclusão e duas conexões disputando o mesmo item.
#include "restaurant/restaurante.comum.h"
#include "issuing/nfe/model.nf_comum.h"
#include "tests/restaurant/RestauranteTeste.h"

#include <QStandardItemModel>

namespace mesa_item_model_test {

namespace {

using MesaItemModel = TesteRestaurante;

// Setters reject bad input silently: they raise no error and the object stays usable. What is left
// afterwards is the previous value, so the order of the calls below matters.
TEST_F(MesaItemModel, DadoNovoTemPadroesEIgnoraValoresInvalidos)
{
    auto i = NovoItemRestaurante(TTipoItemRestaurante::Mesa);
    EXPECT_EQ(i->GetID(), 0);
    EXPECT_TRUE(i->GetATIVO());
    EXPECT_FALSE(i->GetFATURADO());
    // A new object takes its date from the machine's clock, while a saved item is later compared
    // with the clock of the company's state; the two can differ by a day near midnight.
    EXPECT_EQ(i->GetDATA(), QDate::currentDate());
    EXPECT_FALSE(i->GetDATA_BAIXA().isValid());
    i->SetDONO(5);
    // Zero is not a valid owner, so the 5 set just before must survive. PDV was never set, so
    // refusing -1 leaves its initial 0.
    i->SetDONO(0);
    i->SetPDV(-1);
    EXPECT_EQ(i->GetDONO(), 5);
    EXPECT_EQ(i->GetPDV(), 0);
    i->SetQTD(C("-2"));
    EXPECT_EQ(i->GetQTD(), Currency());
    // Runs of spaces collapse, the ends are trimmed and the text becomes upper case. "PIZZA DE "
    // has 9 characters, so with 200 letters the text would reach 209 and is cut at 120.
    i->SetDESCR(QStringLiteral("  pizza   de  ") + QString(200, QLatin1Char('a')));
    EXPECT_EQ(i->GetDESCR().size(), 120);
    EXPECT_TRUE(i->GetDESCR().startsWith(QStringLiteral("PIZZA DE AAA")));
}

TEST_F(MesaItemModel, TotalDoObjetoCom4CasasEDoBancoCom2)
{
    // 3.333 × 1.5 = 4.9995 fits exactly in the 4 places of the object. The table keeps 2 places,
    // so the same total is read back as 5.00.
    auto i = ItemMesa(1, "3.333", "1.5");
    EXPECT_EQ(i->GetTOTAL(), C("4.9995"));
    int id = 0;
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->DefinirOperacao(1).DefinirItem(i).salvar(id));
    EXPECT_EQ(Valor(QStringLiteral("SELECT TOTAL FROM MESA_ITENS WHERE ID = %1").arg(id)), C("5"));
    // Empate de 4 casas vai para o par: 0,00005 × 1 não existe; 2,5 × 0,00001 não
    // cabe; 0,0125 × 0,5 = 0,00625 → 0,0062.
    auto j = ItemMesa(1, "0.5", "0.0125");
    EXPECT_EQ(j->GetTOTAL(), C("0.0062"));
}

TEST_F(MesaItemModel, InclusaoConfereNaOrdemENaoGravaNada)
{
    // SetDONO ignores 0, so this item simply keeps having no table. Apart from the null one, the
    // items below lack a single requirement, which ties the expected notice to that check.
    auto semMesa = ItemMesa(0, "1");
    auto semProduto = ItemMesa(1, "1");
    semProduto->GetProduto()->SetID(0);
    auto semVendedor = ItemMesa(1, "1", "12.5", 0);
    auto negativa = ItemMesa(1, "-3"); // ignorada: fica 0
    const struct {
        std::shared_ptr<IItemRestaurante> item;
        const char* aviso;
    } casos[] = {
        {semMesa, "Informe o número da mesa!"},
        {semProduto, "Informe o produto do item!"},
        {semVendedor, "Informe o vendedor do item!"},
        {ItemMesa(1, "0"), "Informe uma quantidade maior que zero!"},
        {negativa, "Informe uma quantidade maior que zero!"},
        {nullptr, "O item da mesa não foi informado para salvar!"},
    };
    // Notices accumulate, so they are cleared on each pass; the comparison with a one-element list
    // then also proves that a refusal warns only once.
    for (const auto& c : casos) {
        dialogos.Limpa();
        EXPECT_FALSE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->DefinirOperacao(1).DefinirItem(c.item).salvar());
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
        // Only the start of the title is compared, because the text goes on with a line number
        // that may change.
        EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TMesaItemModel - salvar: Linha: ")));
    }
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MESA_ITENS")), 0);
}

TEST_F(MesaItemModel, InclusaoUsaTerminalEUsuarioDaEstacao)
{
    // The terminal and user set on the object are deliberately different from the station's. The
    // row must hold PDV 3 and user 1, not 99 and 55, so a caller cannot choose who launched the
    // item.
    auto i = ItemMesa(7, "2");
    i->SetPDV(99);
    i->GetUsuario()->SetID(55);
    int id = 0;
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->DefinirOperacao(1).DefinirItem(i).salvar(id));
    EXPECT_GT(id, 0);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT MESA, PDV, ID_USUARIO, DESCR, QTD, ATIVO, FATURADO FROM MESA_ITENS")),
              QStringList{QStringLiteral("7|3|1|PIZZA GRANDE|2|true|false")});
    auto lido = NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->find(id);
    EXPECT_EQ(lido->GetDONO(), 7);
    EXPECT_EQ(lido->GetProduto()->GetID(), produto);
    EXPECT_EQ(lido->GetTOTAL(), C("25"));
    EXPECT_EQ(lido->GetDATA(), NFComum::AgoraNaUFDaEmpresa().date());
    // An unknown ID yields an object, not null, and it differs from a newly created one: inactive
    // and without a date. Callers can recognise it by ID 0.
    auto nada = NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->find(id + 100);
    EXPECT_EQ(nada->GetID(), 0);
    EXPECT_FALSE(nada->GetATIVO());
    EXPECT_FALSE(nada->GetDATA().isValid());
}

TEST_F(MesaItemModel, AlteraExcluiEFaturaSoItemAberto)
{
    const int a = IncluiMesa(2, "1");
    const int b = IncluiMesa(2, "2");
    auto alt = NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->find(a);
    alt->SetQTD(C("4"));
    alt->SetDESCR(QStringLiteral("calabresa"));
    // The stored total follows the new quantity: 4 × 12.50 = 50. Changing an item through
    // operation 2 leaves no audit row.
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->DefinirOperacao(2).DefinirItem(alt).salvar());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD, DESCR, TOTAL FROM MESA_ITENS WHERE ID = %1").arg(a)),
              QStringList{QStringLiteral("4|CALABRESA|50")});
    EXPECT_TRUE(Auditoria().isEmpty());

    // Only the first call finds the item open. The repeat and ID 0 return false without any
    // dialog, unlike a refused salvar, so the caller has to check the result.
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->faturar(b));
    EXPECT_FALSE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->faturar(b));
    EXPECT_FALSE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->faturar(0));
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());

    // O item faturado não muda mais: nem alteração, nem exclusão, nem auditoria.
    dialogos.Limpa();
    // find also returns closed items, so loading one does not mean it can be changed; the refusal
    // comes when saving.
    auto velho = NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->find(b);
    velho->SetQTD(C("9"));
    EXPECT_FALSE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->DefinirOperacao(2).DefinirItem(velho).salvar());
    auto so = NovoItemRestaurante(TTipoItemRestaurante::Mesa);
    so->SetID(b);
    EXPECT_FALSE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->DefinirOperacao(3).DefinirItem(so).salvar());
    // One notice for the refused change and one for the refused exclusion.
    EXPECT_EQ(dialogos.Avisos().size(), 2);
    // The quantity is still 2 and the item still active, so neither attempt touched the row; the
    // closing date was filled by faturar.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT QTD, ATIVO, FATURADO, DATA_BAIXA IS NOT NULL FROM MESA_ITENS WHERE ID = %1")
                         .arg(b)),
              QStringList{QStringLiteral("2|true|true|true")});
    EXPECT_TRUE(Auditoria().isEmpty());

    // Exclusão do aberto: uma linha de auditoria.
    auto ex = NovoItemRestaurante(TTipoItemRestaurante::Mesa);
    // Only the ID is set, so the quantity, value and description in the audit text must come from
    // the stored row, including the earlier change to 4 and CALABRESA.
    ex->SetID(a);
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->DefinirOperacao(3).DefinirItem(ex).salvar());
    EXPECT_EQ(Auditoria(), QStringList{QStringLiteral(
                               "MESA_ITENS|EXCLUSÃO|4,0000 x R$ 12,50 = R$ 50,00|\u2014|Item excluído da mesa 02: 10 - "
                               "CALABRESA")});
    // An excluded item is closed too and can no longer be invoiced.
    EXPECT_FALSE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->faturar(a));
}

TEST_F(MesaItemModel, ListaAbertosEMesasOcupadas)
{
    // Table 3 keeps two open items, 1 × 10 = 10 and 2 × 1.255 = 2.51. Tables 9 and 12 have one
    // each, closed below in the two possible ways: invoicing and exclusion.
    const int a = IncluiMesa(3, "1", "10");
    IncluiMesa(3, "2", "1.255");
    const int c = IncluiMesa(9, "1", "7");
    const int d = IncluiMesa(12, "1", "5");
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->faturar(c));
    auto ex = NovoItemRestaurante(TTipoItemRestaurante::Mesa);
    ex->SetID(d);
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->DefinirOperacao(3).DefinirItem(ex).salvar());

    QStandardItemModel itens;
    NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->get(itens, 3);
    ASSERT_EQ(itens.rowCount(), 2);
    using RestauranteComum::Dinheiro;
    using RestauranteComum::Inteiro;
    EXPECT_EQ(RestauranteComum::Texto(itens, 0, "SEL"), QStringLiteral(" "));
    // SEQ is the position in the list, starting at 1, and not the item's ID; use ID to act on the
    // row.
    EXPECT_EQ(Inteiro(itens, 0, "SEQ"), 1);
    EXPECT_EQ(Inteiro(itens, 1, "SEQ"), 2);
    EXPECT_EQ(Inteiro(itens, 0, "ID"), a);
    EXPECT_EQ(RestauranteComum::Texto(itens, 0, "CODIGO"), QStringLiteral("10"));
    EXPECT_EQ(RestauranteComum::Texto(itens, 1, "VENDEDOR"), QStringLiteral("GERENTE"));
    EXPECT_EQ(Dinheiro(itens, 1, "TOTAL"), C("2.51"));

    QStandardItemModel ocupadas;
    NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->getOcupadas(ocupadas);
    ASSERT_EQ(ocupadas.rowCount(), 1); // 9 faturada e 12 excluída não contam
    EXPECT_EQ(Inteiro(ocupadas, 0, "MESA"), 3);
    EXPECT_EQ(Inteiro(ocupadas, 0, "QTD_ITENS"), 2);
    // Sum of the open items: 10 + 2.51 = 12.51.
    EXPECT_EQ(Dinheiro(ocupadas, 0, "TOTAL"), C("12.51"));
}

// Duas conexões sobre o mesmo item: a primeira que grava fecha o item, a
// segunda não muda nada.
TEST_F(MesaItemModel, DuasConexoesSoUmaFechaOItem)
{
    const int id = IncluiMesa(4, "1");
    TQuorDB outra;
    // The WHERE accepts only an open item, and RETURNING tells whether a row was really changed: a
    // null field would mean that nothing was closed and the rest of the test would prove nothing.
    outra.Query.SetSQL(QStringLiteral("UPDATE MESA_ITENS SET FATURADO = TRUE WHERE ID = :ID AND ATIVO = TRUE AND "
                                      "FATURADO = FALSE RETURNING ID"));
    outra.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    outra.Query.ExecSQL();
    ASSERT_FALSE(outra.Query.Fields(0).IsNull());
    // The commit must come before the model's attempts, so that they meet an item already closed
    // by the other connection and not a pending change.
    outra.Conexao.Commit();

    auto ex = NovoItemRestaurante(TTipoItemRestaurante::Mesa);
    ex->SetID(id);
    EXPECT_FALSE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->DefinirOperacao(3).DefinirItem(ex).salvar());
    EXPECT_FALSE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->faturar(id));
    // ATIVO still true shows that the late exclusion did not overwrite the invoicing, and the
    // empty audit shows that a lost dispute leaves no trace of an exclusion that did not happen.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ATIVO, FATURADO FROM MESA_ITENS")), QStringList{QStringLiteral("true|true")});
    EXPECT_TRUE(Auditoria().isEmpty());
}

} // namespace

}  // namespace mesa_item_model_test
