// Comanda da mesa e cupom da pizza: as linhas na linguagem da impressora.
#include "restaurant/cupom.restaurante.h"
#include "tests/restaurant/RestauranteTeste.h"

#include <QDate>
#include <QStandardItemModel>

namespace {

using CupomRestaurante = TesteRestaurante;

void Dados(QStandardItemModel& d, const QList<QStringList>& linhas)
{
    d.setHorizontalHeaderLabels({"SEL", "CODIGO", "DESCR", "QTD", "VALOR", "TOTAL"});
    for (const QStringList& l : linhas) {
        QList<QStandardItem*> itens;
        for (const QString& c : l) itens << new QStandardItem(c);
        d.appendRow(itens);
    }
}

TEST_F(CupomRestaurante, ComandaSoComOsMarcados)
{
    QStandardItemModel d;
    Dados(d, {{"X", "10", "PIZZA", "2.0000", "1234.5000", "2469.0000"},
                    {" ", "11", "SUCO", "1.0000", "5.0000", "5.0000"},
                    {"X", "12", "AGUA", "1.5000", "3.3300", "5.0000"}});
    const QStringList l = ::CupomRestaurante::LinhasMesa(7, &d);
    ASSERT_GE(l.size(), 6);
    EXPECT_EQ(l.mid(0, 3), (QStringList{"<e></ce><n>", "MESA 07", "</n></e></ae>"}));
    EXPECT_TRUE(l.at(3).startsWith("Data: " + QDate::currentDate().toString("dd/MM/yyyy") + " - Hora: "));
    EXPECT_EQ(l.mid(4),
              (QStringList{"Caixa (PDV 3)", "</linha_dupla>", "10 - PIZZA", "2,0000 x 1.234,50 = 2.469,00",
                           "</linha_simples>", "12 - AGUA", "1,5000 x 3,33 = 5,00", "</linha_simples>",
                           "<n>TOTAL: R$ 2.474,00</n>", "</linha_dupla>", "</ce>CONFERENCIA - NAO E DOCUMENTO FISCAL</ae>",
                           "</pular_linhas>"}));
    QStandardItemModel vazio;
    EXPECT_TRUE(::CupomRestaurante::LinhasMesa(7, &vazio).isEmpty());
    EXPECT_TRUE(::CupomRestaurante::LinhasMesa(7, nullptr).isEmpty());
}

TEST_F(CupomRestaurante, CupomDaPizza)
{
    const QStringList l = ::CupomRestaurante::LinhasPizza("1/2 - 12 MUSSARELA\r\nBORDA");
    EXPECT_EQ(l.mid(0, 3), (QStringList{"<e></ce><n>", "PIZZA", "</n></e></ae>"}));
    EXPECT_EQ(l.mid(4), (QStringList{"Caixa (PDV 3)", "</linha_dupla>", "1/2 - 12 MUSSARELA", "BORDA", "</linha_dupla>",
                                     "</pular_linhas>"}));
    EXPECT_TRUE(::CupomRestaurante::LinhasPizza("   ").isEmpty());
}

} // namespace
