// Busca de transportadora: as transportadoras das notas anteriores, a busca
// 300 ms depois da última tecla, uma letra só que esvazia a lista, o Enter que
// busca na hora e escolhe, e o Esc que sai sem escolha.
#include "widgets/libBotao.h"
#include "issuing/nfe/view.nf_transportadora_busca.h"
#include "tests/issuing_nfe/NFTeste.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace nf_transportadora_busca_test {

namespace {

// Seeds three issued notes with different carriers, so the search window has something to list.
// Each test builds the window, queues its keystrokes with AoAbrirJanelaModal and then calls
// exec().
class NFTransportadoraBusca : public TesteNF {
protected:
    void SetUp() override
    {
        TesteNF::SetUp();
        const QString colunas = QStringLiteral("TRANSP_XNOME, TRANSP_CNPJCPF, TRANSP_IE, TRANSP_XENDER, TRANSP_XMUN, TRANSP_UF");
        InsereNF(55, QStringLiteral("1"), 1, 2, colunas,
                 QStringLiteral("'TRANSPORTES ALFA', '11222333000181', '1234567890', 'RUA UM, 10', 'CAMPINAS', 'SP'"));
        InsereNF(55, QStringLiteral("1"), 2, 2, colunas,
                 QStringLiteral("'BETA CARGAS', '11444777000161', '', 'AV DOIS, 20', 'CURITIBA', 'PR'"));
        InsereNF(55, QStringLiteral("1"), 3, 2, colunas,
                 QStringLiteral("'GAMA LOGISTICA', '', '', '', 'LONDRINA', 'PR'"));
    }
    // Finds the column by its header, so the check doesn't depend on column order. With no such
    // header the list comes back empty, just as it does with no rows.
    static QStringList Nomes(const TBuscaTransportadoraView& v)
    {
        QStringList r;
        for (int c = 0; c < v.BufDados->columnCount(); ++c) {
            if (v.BufDados->headerData(c, Qt::Horizontal).toString() != QLatin1String("TRANSP_XNOME")) continue;
            for (int i = 0; i < v.BufDados->rowCount(); ++i) r << v.BufDados->index(i, c).data().toString();
        }
        return r;
    }
    // Espera o relógio da digitação disparar (com limite).
    static void EsperaBusca(TBuscaTransportadoraView& v)
    {
        // Waits at most 80 x 25 ms = 2 s, well above the 300 ms interval, and stops as soon as the
        // timer goes idle. Running out of time doesn't fail here; the caller's next read shows it.
        for (int i = 0; i < 80 && v.TimerBusca->isActive(); ++i) QTest::qWait(25);
    }
};

} // namespace

TEST_F(NFTransportadoraBusca, AbreComTodasEUmaLetraEsvaziaALista)
{
    TBuscaTransportadoraView v;
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Selecione a transportadora"));
    EXPECT_EQ(v.EditBusca->maxLength(), 30);
    EXPECT_EQ(v.TimerBusca->interval(), 300);
    QStringList aoAbrir;
    QStringList umaLetra;
    bool selecionarComUmaLetra = true;
    QStringList duasLetras;
    QStringList antesDoRelogio;
    QStringList porDocumento;
    // Must be queued before exec(), which blocks until the dialog closes. The lambda copies each
    // state of the list into a local, because the list keeps changing and the checks run after the
    // window has closed.
    AoAbrirJanelaModal([&](QWidget*) {
        aoAbrir = Nomes(v);
        QTest::keyClicks(v.EditBusca, QStringLiteral("a"));
        EXPECT_TRUE(v.TimerBusca->isActive());
        EsperaBusca(v);
        umaLetra = Nomes(v);
        selecionarComUmaLetra = v.btnSelecionar->isEnabled();
        // The field now holds "ar". Reading the list before the wait shows that it still has the
        // empty result of the one-letter search.
        QTest::keyClicks(v.EditBusca, QStringLiteral("r"));
        antesDoRelogio = Nomes(v);
        EsperaBusca(v);
        duasLetras = Nomes(v);
        // Documento digitado com pontuação acha pelos dígitos.
        v.EditBusca->setText(QStringLiteral("11.444.777"));
        // Calls the timer's handler directly, so this step needs no wait. The digits 11444777
        // begin the document of BETA CARGAS, 11444777000161.
        v.TimerBuscaTimer();
        porDocumento = Nomes(v);
        QTest::keyClick(v.EditBusca, Qt::Key_Escape);
    });
    v.exec();
    // Alphabetical order, although ALFA was inserted first.
    EXPECT_EQ(aoAbrir, (QStringList{QStringLiteral("BETA CARGAS"), QStringLiteral("GAMA LOGISTICA"),
                                    QStringLiteral("TRANSPORTES ALFA")}));
    EXPECT_TRUE(umaLetra.isEmpty());
    EXPECT_FALSE(selecionarComUmaLetra);
    EXPECT_TRUE(antesDoRelogio.isEmpty()) << "só busca quando o relógio dispara";
    // "ar" occurs in CARGAS but in neither of the other two names.
    EXPECT_EQ(duasLetras, QStringList{QStringLiteral("BETA CARGAS")});
    EXPECT_EQ(porDocumento, QStringList{QStringLiteral("BETA CARGAS")});
    EXPECT_EQ(v.result(), int(QDialog::Rejected));
    EXPECT_TRUE(v.Transportadora.XNome.isEmpty()) << "Esc não escolhe";
}

TEST_F(NFTransportadoraBusca, EnterAntesDoRelogioBuscaEEscolheComIEEEndereco)
{
    TBuscaTransportadoraView v;
    AoAbrirJanelaModal([&](QWidget*) {
        QTest::keyClicks(v.EditBusca, QStringLiteral("alfa"));
        // Proves that the search is still pending, so the Enter below has to run it rather than
        // find a list already filtered.
        ASSERT_TRUE(v.TimerBusca->isActive());
        // One Enter does both jobs: without the search the choice would fall on the unfiltered
        // list, which starts with BETA CARGAS.
        QTest::keyClick(v.EditBusca, Qt::Key_Return);
    });
    v.exec();
    EXPECT_EQ(v.result(), int(QDialog::Accepted));
    EXPECT_EQ(v.Transportadora.XNome, QStringLiteral("TRANSPORTES ALFA"));
    EXPECT_EQ(v.Transportadora.CNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(v.Transportadora.IE, QStringLiteral("1234567890"));
    EXPECT_EQ(v.Transportadora.XEnder, QStringLiteral("RUA UM, 10"));
    EXPECT_EQ(v.Transportadora.XMun, QStringLiteral("CAMPINAS"));
    EXPECT_EQ(v.Transportadora.UF, QStringLiteral("SP"));
}

}  // namespace nf_transportadora_busca_test
