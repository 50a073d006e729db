// Cupons do turno do caixa, comprovante de despesa e comandas do restaurante:
// linhas exatas, e nada impresso quando o registro não existe.
#include "pos/controller.cupom.h"
#include "tests/pos/PosTeste.h"

#include <QStandardItemModel>

namespace cupom_caixa_test {

namespace {

// Asks the receipt controller for the lines of a slip and compares them, layout marks included,
// without sending anything to a printer. SetUp fixes what would otherwise vary: the printing time,
// the opening and closing messages and the operator's name. Turno writes a register shift straight
// into the table, and Cabecalho builds the start that opening and closing slips share. Expense
// slips are read from stored rows too, while the pizza and table slips are built from text and
// from an item model passed by the test.
class CupomCaixa : public TestePos {
protected:
    void SetUp() override
    {
        TestePos::SetUp();
        // Freezes the clock of the receipts; it appears as "Impresso em: 04/05/2026 10:30".
        DefineMomentoCupom(QDateTime(QDate(2026, 5, 4), QTime(10, 30)));
        Config->SetCupomMsgInicio(QStringLiteral("LOJA MODELO"));
        Config->SetCupomMsgFim(QStringLiteral("VOLTE SEMPRE"));
        // User 1 is the one Turno and the expense rows refer to, hence "Operador: MARIA" in the
        // expected header.
        banco.Executa("UPDATE USUARIOS SET NOME = 'MARIA' WHERE ID = 1");
    }
    void TearDown() override
    {
        // A null QDateTime lifts the frozen time, which is set outside the fixture object and
        // could otherwise reach later tests.
        DefineMomentoCupom(QDateTime());
        TestePos::TearDown();
    }

    // Inserts a shift and returns its ID. The open one has no closing date and holds just the 150
    // of change; the closed one has totals that add up: 150 + 1234.5 - 30 = 1354.5.
    int Turno(bool aberto)
    {
        // Each marker may fill several columns: %1 the closing date and time, %2 receipts,
        // expenses and cash, %3 the ABERTO flag. The pieces must keep the order of the column
        // list.
        return Insere(QStringLiteral(
                          "INSERT INTO ABERTURAS_CAIXAS (ID_USUARIO, PDV, DATA_ABERTURA, HORA_ABERTURA, "
                          "DATA_FECHAMENTO, HORA_FECHAMENTO, TROCO, RECEITAS, DESPESAS, EM_CAIXA, ABERTO) VALUES "
                          "(1, 3, '2026-05-04', '08:05:00', %1, 150, %2, %3) RETURNING ID")
                          .arg(aberto ? "NULL, NULL" : "'2026-05-04', '18:40:00'")
                          .arg(aberto ? "0, 0, 150" : "1234.5, 30, 1354.5")
                          .arg(aberto ? "TRUE" : "FALSE"));
    }

    // The nine lines common to both slips. They repeat literals from SetUp and Turno, so a change
    // there has to be made here as well.
    static QStringList Cabecalho(const QString& titulo, int id)
    {
        return {"LOJA MODELO", "<e></ce><n>", titulo, "</n></e></ae>", "Impresso em: 04/05/2026 10:30",
                "</linha_dupla>", QStringLiteral("Terminal: 3  -  Abertura no. %1").arg(id), "Operador: MARIA",
                "Aberto em: 04/05/2026 as 08:05"};
    }
};

TEST_F(CupomCaixa, AberturaSemLinhaDeFechamentoEFechamentoComValoresGravados)
{
    auto cupom = NovoCupomController();
    const int aberto = Turno(true);
    // For an open shift the "Aberto em" line is followed directly by the separator, with no
    // "Fechado em" line.
    QStringList esperado = Cabecalho("ABERTURA DE CAIXA", aberto);
    esperado << "</linha_dupla>" << "Fundo de Troco: R$ 150,00" << "</linha_simples>" << "VOLTE SEMPRE";
    EXPECT_EQ(cupom->LinhasAbertura(aberto), esperado);

    // Added while the first shift is still open at the same terminal, so the closing slip must
    // follow the ID it is given and not the current shift.
    const int fechado = Turno(false);
    // "Em Caixa" shows the stored 1.354,50, but the drawer line shows 150,00, the same as the
    // change fund. The test inserts no payments or expenses for this shift.
    esperado = Cabecalho("FECHAMENTO DE CAIXA", fechado);
    esperado << "Fechado em: 04/05/2026 as 18:40" << "</linha_dupla>" << "Fundo de Troco: R$ 150,00"
             << "Receitas:       R$ 1.234,50" << "Despesas:       R$ 30,00" << "<n>Em Caixa:       R$ 1.354,50</n>"
             << "</linha_simples>" << "<n>Dinheiro em gaveta: R$ 150,00</n>" << "</linha_simples>" << "VOLTE SEMPRE";
    EXPECT_EQ(cupom->LinhasFechamento(fechado), esperado);

    // Turno que não existe ou ID inválido: nada.
    for (int id : {0, -1, 9999}) {
        // Covers zero, a negative ID and one with no row. The streamed id tells which of them
        // failed.
        EXPECT_TRUE(cupom->LinhasAbertura(id).isEmpty()) << id;
        EXPECT_TRUE(cupom->LinhasFechamento(id).isEmpty()) << id;
    }
}

TEST_F(CupomCaixa, ComprovanteDeDespesaComESemDescricao)
{
    auto cupom = NovoCupomController();
    const int turno = Turno(true);
    // Dated 03/05 while the clock is frozen on 04/05, so the printed date can be seen to come from
    // the record. It is also inactive, which must not stop the slip.
    const int comDescr = Insere(QStringLiteral(
        "INSERT INTO DESPESAS (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, ATIVO) VALUES "
        "(1, %1, 1, 'CONTA DE LUZ', 87.9, '2026-05-03', '14:20:00', FALSE) RETURNING ID").arg(turno));
    // Same kind of expense with an empty description, to check that the "referente a" line is left
    // out altogether and not printed with nothing after it.
    const int semDescr = Insere(QStringLiteral(
        "INSERT INTO DESPESAS (ID_GRUPO, ID_ABERTURA_CAIXA, ID_USUARIO, DESCR, VALOR, DATA, HORA, ATIVO) VALUES "
        "(1, %1, 1, '', 5, '2026-05-03', '14:25:00', TRUE) RETURNING ID").arg(turno));

    const QStringList esperado = {"LOJA MODELO", "<e></ce><n>", "DESPESA", "</n></e></ae>",
                                  "Data: 03/05/2026 - Hora: 14:20", "</linha_dupla>",
                                  "Pagamos a quantia de <n>R$ 87,90</n>", "referente a CONTA DE LUZ", "</linha_dupla>",
                                  "</pular_linhas>", "</pular_linhas>", "_______________________________",
                                  "Responsavel", "</linha_simples>", "VOLTE SEMPRE"};
    // Desativada também sai: o comprovante é do registro como está gravado.
    EXPECT_EQ(cupom->LinhasDespesa(comDescr), esperado);

    // Kept in a variable because any_of needs begin and end of the same list; two calls would give
    // iterators of different lists.
    const QStringList sem = cupom->LinhasDespesa(semDescr);
    EXPECT_TRUE(sem.contains("Pagamos a quantia de <n>R$ 5,00</n>"));
    EXPECT_FALSE(std::any_of(sem.begin(), sem.end(), [](const QString& l) { return l.startsWith("referente a"); }));
    EXPECT_TRUE(cupom->LinhasDespesa(9999).isEmpty());
    EXPECT_TRUE(cupom->LinhasDespesa(0).isEmpty());
}

TEST_F(CupomCaixa, ComandasDePizzaEDeMesa)
{
    auto cupom = NovoCupomController();
    // The text is split at each CRLF into lines of its own, with no carriage return left over.
    // This slip does not carry the shop messages set in SetUp.
    const QStringList pizza = cupom->LinhasPizza("MEIA CALABRESA\r\nMEIA MUSSARELA\r\nBORDA CATUPIRY");
    EXPECT_EQ(pizza, (QStringList{"<e></ce><n>", "PIZZA", "</n></e></ae>", "Data: 04/05/2026 - Hora: 10:30",
                                  "Caixa (PDV 3)", "</linha_dupla>", "MEIA CALABRESA", "MEIA MUSSARELA",
                                  "BORDA CATUPIRY", "</linha_dupla>", "</pular_linhas>"}));
    // Text made up of spaces counts as empty, so there is not even a header to print.
    EXPECT_TRUE(cupom->LinhasPizza("   ").isEmpty());

    QStandardItemModel itens;
    // The first column carries the selection: "X" puts the item on the slip, an empty text leaves
    // it out.
    itens.setHorizontalHeaderLabels({"SEL", "CODIGO", "DESCR", "QTD", "VALOR", "TOTAL"});
    // Appends one row of text cells. The model takes ownership of the items in appendRow, so
    // nothing is deleted here.
    auto linha = [&](const char* sel, const char* cod, const char* descr, const char* qtd, const char* valor,
                     const char* total) {
        QList<QStandardItem*> l;
        for (const char* t : {sel, cod, descr, qtd, valor, total}) l << new QStandardItem(QString::fromUtf8(t));
        itens.appendRow(l);
    };
    // Quantities and values arrive as text with a decimal point and four places; the slip shows
    // "2,0000 x 6,50 = 13,00".
    linha("X", "10", "REFRIGERANTE", "2.0000", "6.5000", "13.0000");
    linha("", "11", "SOBREMESA", "1.0000", "9.0000", "9.0000");
    linha("X", "12", "PIZZA GRANDE", "1.0000", "1049.9000", "1049.9000");

    // The unmarked dessert of 9,00 is neither listed nor added: 13,00 + 1.049,90 = 1.062,90. Table
    // 7 is padded to two digits.
    const QStringList mesa = cupom->LinhasMesa(7, &itens);
    EXPECT_EQ(mesa, (QStringList{"<e></ce><n>", "MESA 07", "</n></e></ae>", "Data: 04/05/2026 - Hora: 10:30",
                                 "Caixa (PDV 3)", "</linha_dupla>", "10 - REFRIGERANTE", "2,0000 x 6,50 = 13,00",
                                 "</linha_simples>", "12 - PIZZA GRANDE", "1,0000 x 1.049,90 = 1.049,90",
                                 "</linha_simples>", "<n>TOTAL: R$ 1.062,90</n>", "</linha_dupla>",
                                 "</ce>CONFERENCIA - NAO E DOCUMENTO FISCAL</ae>", "</pular_linhas>"}));
    // Padding is a minimum width, so a three-digit number is kept whole. The title is at index 1,
    // after the opening marks.
    EXPECT_EQ(cupom->LinhasMesa(123, &itens).at(1), "MESA 123");

    // Nenhuma linha marcada: cabeçalho e total zero; sem linhas: nada.
    for (int r = 0; r < itens.rowCount(); ++r) itens.item(r, 0)->setText(QString());
    const QStringList vazia = cupom->LinhasMesa(12, &itens);
    EXPECT_EQ(vazia.at(1), "MESA 12");
    EXPECT_TRUE(vazia.contains("<n>TOTAL: R$ 0,00</n>"));
    // The thin separator comes after each listed item, so with nothing marked there is none.
    EXPECT_FALSE(vazia.contains("</linha_simples>"));
    // Removes the rows but keeps the column headers, so this tests a model without items; a null
    // model must give the same empty result.
    itens.setRowCount(0);
    EXPECT_TRUE(cupom->LinhasMesa(1, &itens).isEmpty());
    EXPECT_TRUE(cupom->LinhasMesa(1, nullptr).isEmpty());
}

} // namespace

}  // namespace cupom_caixa_test
