// Janelas de busca de NCM, CEST e cliente: digitação adiantada, mínimo de
// dois bytes, Enter que busca e escolhe, Esc sem escolha e as setas.
#include "widgets/libBotao.h"
#include "masterdata/view.busca_cest.h"
#include "masterdata/view.busca_cliente.h"
#include "masterdata/view.busca_ncm.h"
#include "tests/masterdata/TributosTeste.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace busca_dialogos_test {

namespace {

// Índice da coluna do campo; -1 sem ela.
int IndiceColuna(const QStandardItemModel& dados, const QString& campo)
{
    // The horizontal header holds the field name, so the column is found by name and the tests do
    // not depend on column order.
    for (int c = 0; c < dados.columnCount(); ++c)
        if (dados.headerData(c, Qt::Horizontal).toString() == campo) return c;
    return -1;
}

QStringList Coluna(const QStandardItemModel& dados, const QString& campo)
{
    // Keeps the row order, so comparing lists also checks the sorting. A field without a column
    // gives an empty list, just like a column without rows.
    QStringList r;
    for (int c = 0; c < dados.columnCount(); ++c) {
        if (dados.headerData(c, Qt::Horizontal).toString() != campo) continue;
        for (int i = 0; i < dados.rowCount(); ++i) r << dados.index(i, c).data().toString();
    }
    return r;
}

// Espera o relógio da digitação disparar.
void EsperaBusca(TBuscaBaseView& v)
{
    // Up to 40 waits of 25 ms, about one second. qWait runs the event loop, without which the
    // timer could not fire. Running out of time is not reported here; the checks that follow show
    // it.
    for (int i = 0; i < 40 && v.TimerBusca->isActive(); ++i) QTest::qWait(25);
}

} // namespace

// Fixture for the three search windows. The base class prepares the environment first, then a
// small reference set is loaded, and the tests rely on its exact size, such as four rows for an
// empty NCM search.
class BuscaDialogos : public TesteTributos {
protected:
    void SetUp() override
    {
        TesteTributos::SetUp();
        ReferenciasPequenas();
    }
};

TEST_F(BuscaDialogos, NCMUmaLetraLimpaEDuasBuscamDepoisDoRelogio)
{
    TBuscaNCMView v;
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Selecione o NCM..."));
    EXPECT_FALSE(v.TimerBusca->isActive());
    // Called directly, without typing, so the timer plays no part in this first list.
    v.Busca(); // caixa vazia: tudo
    EXPECT_EQ(v.BufDados->rowCount(), 4);
    EXPECT_TRUE(v.btnSelecionar->isEnabled());

    // One byte is below the minimum: when the timer fires, the four rows are cleared and the
    // select button is disabled.
    QTest::keyClicks(v.EditBusca, QStringLiteral("b"));
    EXPECT_TRUE(v.TimerBusca->isActive());
    EsperaBusca(v);
    EXPECT_EQ(v.BufDados->rowCount(), 0);
    EXPECT_FALSE(v.btnSelecionar->isEnabled());

    // Adds to the "b" already in the box, so the search text is "be".
    QTest::keyClicks(v.EditBusca, QStringLiteral("e"));
    EXPECT_EQ(v.BufDados->rowCount(), 0) << "só busca quando o relógio dispara";
    EsperaBusca(v);
    EXPECT_EQ(Coluna(*v.BufDados, QStringLiteral("COD")),
              (QStringList{QStringLiteral("21069010"), QStringLiteral("22029900")}));
    EXPECT_TRUE(v.btnSelecionar->isEnabled());

    // Uma letra acentuada tem dois bytes: busca (sem caixa nem acento).
    v.EditBusca->setText(QStringLiteral("É"));
    // Runs the timer's handler by hand, which gives the result without waiting for the interval.
    v.TimerBuscaTimer();
    EXPECT_EQ(v.BufDados->rowCount(), 4);

    // Limpar a caixa lista todos de novo.
    v.EditBusca->clear();
    v.TimerBuscaTimer();
    EXPECT_EQ(v.BufDados->rowCount(), 4);
}

TEST_F(BuscaDialogos, EnterLogoDepoisDeDigitarBuscaNaHoraEEscolheAPrimeira)
{
    TBuscaNCMView v;
    // exec() blocks until the window closes, so the keystrokes must be registered before it and
    // run once the window is open.
    AoAbrirJanelaModal([&](QWidget*) {
        QTest::keyClicks(v.EditBusca, QStringLiteral("2202.9"));
        // Makes sure the search is still pending, since the point is that Enter does not wait for
        // the timer: it searches, then accepts the first row.
        ASSERT_TRUE(v.TimerBusca->isActive());
        QTest::keyClick(v.EditBusca, Qt::Key_Return);
    });
    v.exec();
    EXPECT_EQ(v.result(), int(QDialog::Accepted));
    EXPECT_EQ(v.CodigoSelecionado, QStringLiteral("22029900"));
}

TEST_F(BuscaDialogos, EscDepoisDeNavegarNaoEscolheESetasAndamComFocoNaBusca)
{
    TBuscaNCMView v;
    // No valid row is -1, so a callback that never ran could not pass for the expected row 1.
    int linhaDepoisDasSetas = -1;
    AoAbrirJanelaModal([&](QWidget*) {
        EXPECT_EQ(v.BufDados->rowCount(), 4) << "caixa vazia lista tudo ao abrir";
        EXPECT_EQ(v.focusWidget(), v.EditBusca);
        // The list opens on row 0, so down, down, up goes through 1 and 2 and ends on 1. The keys
        // go to the search box, which passes the movement on to the grid.
        QTest::keyClick(v.EditBusca, Qt::Key_Down);
        QTest::keyClick(v.EditBusca, Qt::Key_Down);
        QTest::keyClick(v.EditBusca, Qt::Key_Up);
        linhaDepoisDasSetas = v.DBGridDados->currentIndex().row();
        QTest::keyClick(v.EditBusca, Qt::Key_Escape);
    });
    v.exec();
    EXPECT_EQ(linhaDepoisDasSetas, 1);
    EXPECT_EQ(v.result(), int(QDialog::Rejected));
    // Moving through the grid does not count as choosing; the code stays empty after Esc.
    EXPECT_TRUE(v.CodigoSelecionado.isEmpty());
}

TEST_F(BuscaDialogos, CESTComNCMInicialListaOsDoNCMDepoisDoRelogio)
{
    TBuscaCestView v;
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Selecione o cest..."));
    // Set before the window opens, this text starts the timer, so the first list is still empty on
    // opening.
    v.EditBusca->setText(QStringLiteral("22029900"));
    QStringList achados;
    AoAbrirJanelaModal([&](QWidget*) {
        EXPECT_EQ(v.BufDados->rowCount(), 0) << "texto inicial espera o relógio";
        EsperaBusca(v);
        achados = Coluna(*v.BufDados, QStringLiteral("COD"));
        // Sem mínimo de bytes: um dígito busca.
        v.EditBusca->setText(QStringLiteral("7"));
        v.TimerBuscaTimer();
        EXPECT_EQ(Coluna(*v.BufDados, QStringLiteral("COD")),
                  (QStringList{QStringLiteral("0300700"), QStringLiteral("1700100")}));
        // Down moves from the first result, 0300700, to the second, 1700100, and Enter must take
        // the current row rather than the first.
        QTest::keyClick(v.EditBusca, Qt::Key_Down);
        QTest::keyClick(v.EditBusca, Qt::Key_Return);
    });
    v.exec();
    EXPECT_EQ(achados, (QStringList{QStringLiteral("0300700"), QStringLiteral("0301100")}));
    EXPECT_EQ(v.CodigoSelecionado, QStringLiteral("1700100"));
    // O NCM aparece antes do código na grade.
    EXPECT_EQ(v.BufDados->headerData(v.DBGridDados->horizontalHeader()->logicalIndex(0), Qt::Horizontal).toString(),
              QStringLiteral("NCM"));
}

TEST_F(BuscaDialogos, ClienteSoAtivosPorNomeOuDocumento)
{
    // Two active customers and one inactive. Both people are named JOSE, so a search for "jose"
    // returns one row only if the inactive one is filtered out.
    banco.Executa(QStringLiteral("INSERT INTO CLIENTES (INDIEDEST, RAZAO, FANTASIA, CNPJ, UF, ATIVO) "
                                 "VALUES (1, 'MERCADO AZUL LTDA', 'AZUL', '11222333000181', 'PR', TRUE)"));
    banco.Executa(QStringLiteral("INSERT INTO CLIENTES (INDIEDEST, RAZAO, FANTASIA, CPF, UF, ATIVO) "
                                 "VALUES (9, 'JOSE DA SILVA', '', '52998224725', 'PR', TRUE)"));
    banco.Executa(QStringLiteral("INSERT INTO CLIENTES (INDIEDEST, RAZAO, FANTASIA, CPF, UF, ATIVO) "
                                 "VALUES (9, 'JOSE INATIVO', '', '11144477735', 'PR', FALSE)"));
    TBuscaClienteView v;
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Selecione o cliente"));
    EXPECT_EQ(v.EditBusca->maxLength(), 20);
    struct Caso {
        const char* busca;
        QStringList razoes;
        QStringList documentos;
    };
    // "998224" sits in the middle of 52998224725, so documents match on any part. "11.222.333"
    // must lose its dots to match the start of 11222333000181. "j" has one byte and finds nothing,
    // though it begins an active customer's name.
    const Caso casos[] = {
        {"jose", {"JOSE DA SILVA"}, {"52998224725"}},
        {"j", {}, {}},
        {"998224", {"JOSE DA SILVA"}, {"52998224725"}},
        {"11.222.333", {"MERCADO AZUL LTDA"}, {"11222333000181"}},
    };
    for (const Caso& k : casos) {
        v.EditBusca->setText(QString::fromLatin1(k.busca));
        v.TimerBuscaTimer();
        EXPECT_EQ(Coluna(*v.BufDados, QStringLiteral("RAZAO")), k.razoes) << k.busca;
        // DOCUMENTO shows the CNPJ or the CPF, whichever the customer has.
        EXPECT_EQ(Coluna(*v.BufDados, QStringLiteral("DOCUMENTO")), k.documentos) << k.busca;
        EXPECT_EQ(v.btnSelecionar->isEnabled(), !k.razoes.isEmpty()) << k.busca;
    }
    // Numa tela de 1024 pontos a janela cabe, e a razão é a coluna que
    // estica (fica com o que sobra da grade).
    EXPECT_LE(v.width(), 1000);
    EXPECT_EQ(v.DBGridDados->horizontalHeader()->sectionResizeMode(
                  IndiceColuna(*v.BufDados, QStringLiteral("RAZAO"))),
              QHeaderView::Stretch);
    v.EditBusca->setText(QStringLiteral("azul"));
    v.TimerBuscaTimer();
    v.btnSelecionar->Click();
    // The database generates the ID, so the expected value is read back from it.
    EXPECT_EQ(v.IDCliente, int(banco.Inteiro(QStringLiteral("SELECT ID FROM CLIENTES WHERE FANTASIA = 'AZUL'"))));
}

}  // namespace busca_dialogos_test
