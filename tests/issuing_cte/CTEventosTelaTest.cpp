// Tela dos eventos de um CT-e (34) aberta pela janela principal: a contagem,
// o detalhe do evento selecionado, a cor pelo tipo, imprimir e exportar pelas
// teclas F1 e F2 (que não fazem nada sem eventos), o CT-e que não existe e a
// volta pelo Esc para a lista do modelo do CT-e.
#include "data/QuorPermissoes.h"
#include "app/QuorTelas.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"
#include "issuing/cte/model.cte_evento.h"
#include "issuing/cte/view.cte_eventos.h"
#include "tests/issuing_cte/CTeControladorTeste.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

namespace ct_eventos_tela_test {

namespace {

// The using-declaration makes the protected initStyleOption nameable from the test, while the
// member pointer taken from it keeps the type of QStyledItemDelegate. That lets the pointer be
// applied to the grid's own delegate with no cast to this struct, and virtual dispatch still runs
// whatever override that delegate has.
struct TEspiaDelegadoCT : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

// Runs the events screen inside a real main window, on top of the database, fake bridge, fake
// window and dialog recorder that come from the base fixture. The tests create rows by SQL or
// through the model, open the screen with Abre, press keys with Tecla and then read labels, grid
// and recorded calls.
class CTEventosTela : public TesteControladorCTe {
protected:
    std::unique_ptr<TPrincipalView> janela;

    void SetUp() override
    {
        // The base comes first because the window and the fakes installed further down depend on
        // what it prepares. Permissions are cleared both here and in TearDown, so none leak from
        // one test into the next.
        TesteControladorCTe::SetUp();
        LimpaPermissoes();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        janela->setEnabled(true);
        janela->Logado = true;
        janela->resize(1366, 768);
        janela->show();
        // Focus in Qt belongs to the active window. Without this, focusWidget() could be null and
        // the Tab walk in the second test would stop at once.
        QApplication::setActiveWindow(janela.get());
        // A janela registra a ponte de verdade: as de mentira entram depois.
        DefinePonteCT(ponte);
        DefineJanelaCT(janelaCT);
    }
    void TearDown() override
    {
        // The window goes away while the base fixture's objects still exist. Objects released with
        // deleteLater would otherwise wait for an event loop that is not running here, so their
        // DeferredDelete events are sent by hand before the base is taken down.
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LimpaPermissoes();
        TesteControladorCTe::TearDown();
    }
    static void Processa()
    {
        // One pass may leave new work behind, such as a timer started by a handler, so a few
        // passes are made instead of one.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // IDTela has to be set before TrocaTela, since the screen looks up its CT-e while it is being
    // opened. The result is null when the current frame ends up being another screen, hence the
    // ASSERT_NE in the callers that use it.
    TCTEventosView* Abre(int id)
    {
        janela->IDTela = id;
        janela->TrocaTela(TTelaId::CTEventos);
        Processa();
        auto* t = qobject_cast<TCTEventosView*>(janela->FrameAtual.data());
        if (t)
            for (TBotao* b : t->findChildren<TBotao*>()) b->SetIntervaloClique(0);
        return t;
    }
    void Tecla(Qt::Key tecla)
    {
        // The key is sent to the window itself and not to the focused widget, so the grid does not
        // get the first chance to handle it.
        QTest::keyClick(janela.get(), tecla);
        Processa();
    }
    int CTe(int modelo, int numero, int situacao)
    {
        // Writing by SQL lets a test start in the situation it wants, such as 4, without
        // transmitting or cancelling anything. MAX(ID) then gives the new row, because nothing
        // else inserts in between.
        banco.Executa(QStringLiteral("INSERT INTO CTE (MODELO, SERIE, NCT, SITUACAO, DATA_EMISSAO) VALUES (%1, 2, %2, %3, "
                                     "'2026-03-10')")
                          .arg(modelo)
                          .arg(numero)
                          .arg(situacao));
        return int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM CTE")));
    }
    int Evento(int ct, int tipo, int sequencia, const QString& dataHora, const QString& descr, const QString& motivo)
    {
        // EXPECT is used because ASSERT expands to a plain return, which does not compile in a
        // function that returns int. If the insert failed, the MAX(ID) below would point to an
        // older event.
        EXPECT_TRUE(NovoCTEventoModel()->adiciona(ct, tipo, sequencia, QDateTime::fromString(dataHora, Qt::ISODate), 2,
                                                  QString(), descr, QStringLiteral("135260000000001"), 135, motivo,
                                                  QStringLiteral("<procEventoCTe/>")));
        return int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM CTE_EVENTOS")));
    }
};

} // namespace

TEST_F(CTEventosTela, SemEventosF1EF2NaoFazemNada)
{
    const int ct = CTe(57, 12, 2);
    auto* tela = Abre(ct);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("Eventos do CT-e nº 12 - série 2 - modelo 57"));
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("0 evento(s) registrado(s) na SEFAZ"));
    EXPECT_EQ(tela->LabelDetalhe->text(), QStringLiteral("Detalhe:"));
    EXPECT_FALSE(tela->btnImprimir->isEnabled());
    EXPECT_FALSE(tela->btnExportar->isEnabled());
    // The keys are pressed even though both buttons are disabled, to prove that the shortcut does
    // not get past that state. Neither a dialog nor a bridge call may result.
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_F2);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
}

TEST_F(CTEventosTela, DetalheCoresEBotoesPeloTeclado)
{
    const int ct = CTe(67, 13, 4);
    Evento(ct, 2, 1, QStringLiteral("2026-03-11T15:45:10"), QStringLiteral("CAMPO XOBS: ENTREGA NO PATIO"), QString());
    Evento(ct, 1, 1, QStringLiteral("2026-03-12T09:30:00"), QStringLiteral("SERVICO NAO PRESTADO"),
           QStringLiteral("EVENTO REGISTRADO E VINCULADO A CT-E"));
    // This event belongs to another CT-e and must stay out of the list: with it the counter would
    // say 3. The two events of the tested CT-e are inserted oldest first, so finding the later one
    // in row 0 proves ordering by date and not by insertion.
    Evento(CTe(67, 14, 2), 2, 1, QStringLiteral("2026-03-11T10:00:00"), QStringLiteral("OUTRO"), QString());

    auto* tela = Abre(ct);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->GetModelo(), 67);
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("2 evento(s) registrado(s) na SEFAZ"));
    ASSERT_EQ(tela->BufDados->rowCount(), 2);
    // Mais novo primeiro: o cancelamento, com a justificativa e a resposta.
    EXPECT_EQ(tela->LabelDetalhe->text(),
              QStringLiteral("Detalhe: SERVICO NAO PRESTADO   -   EVENTO REGISTRADO E VINCULADO A CT-E"));
    EXPECT_EQ(tela->LabelDetalhe->toolTip(), QStringLiteral("SERVICO NAO PRESTADO\r\nEVENTO REGISTRADO E VINCULADO A CT-E"));

    const QStringList titulos = {"Data / Hora", "Evento", "Seq", "Protocolo", "cStat", "Justificativa / Correção"};
    QHeaderView* cab = tela->DBGridDados->horizontalHeader();
    // Titles are compared by visual position. logicalIndex turns that position into the model
    // column, which may differ when columns are hidden or moved.
    for (int v = 0; v < titulos.size(); ++v)
        EXPECT_EQ(tela->BufDados->headerData(cab->logicalIndex(v), Qt::Horizontal).toString(), titulos[v]) << v;
    auto* delegado = qobject_cast<QStyledItemDelegate*>(tela->DBGridDados->itemDelegate());
    ASSERT_NE(delegado, nullptr);
    tela->DBGridDados->selectionModel()->clearSelection();
    // Row 0 is the type 1 event, in reds, and row 1 is the type 2 event, in blues. The date text
    // drops the seconds: 15:45:10 is shown as 15:45.
    const struct {
        int linha;
        QColor fundo, texto;
        const char* data;
    } casos[] = {
        {0, QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0, 0), "12/03/2026 09:30"},
        {1, QColor(0xA9, 0xC9, 0xF5), QColor(0, 0, 0x80), "11/03/2026 15:45"},
    };
    for (const auto& c : casos) {
        QStyleOptionViewItem opcao;
        opcao.initFrom(tela->DBGridDados);
        const auto prepara = &TEspiaDelegadoCT::initStyleOption;
        (delegado->*prepara)(&opcao, tela->BufDados->index(c.linha, cab->logicalIndex(0)));
        EXPECT_EQ(opcao.text, QString::fromLatin1(c.data)) << c.linha;
        EXPECT_EQ(opcao.backgroundBrush.color(), c.fundo) << c.linha;
        EXPECT_EQ(opcao.palette.color(QPalette::Text), c.texto) << c.linha;
    }
    // A type other than those two gets an invalid colour, which means no background of its own.
    EXPECT_FALSE(CoresEventoCT(3).Fundo.isValid());
    // A largura da justificativa é o que sobra da grade (ao menos 200).
    EXPECT_EQ(tela->DBGridDados->columnWidth(cab->logicalIndex(5)),
              std::max(200, tela->DBGridDados->viewport()->width() - 563));

    // O Tab alcança todos os botões.
    QList<TBotao*> faltam = tela->findChildren<TBotao*>();
    QApplication::setActiveWindow(tela->window());
    tela->DBGridDados->setFocus();
    // Each focused button is crossed off before Tab moves on. The limit of 50 ends the walk if
    // focus goes round without reaching some button. Disabled buttons are skipped by Tab, so this
    // also needs the events loaded above, which enable printing and exporting.
    for (int i = 0; i < 50 && !faltam.isEmpty() && QApplication::focusWidget(); ++i) {
        if (auto* b = qobject_cast<TBotao*>(QApplication::focusWidget())) faltam.removeAll(b);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_TRUE(faltam.isEmpty());

    // Baixo (fora da grade) vai à carta de correção, que só tem o texto.
    tela->btnFecha->setFocus();
    Tecla(Qt::Key_Down);
    EXPECT_EQ(tela->LabelDetalhe->text(), QStringLiteral("Detalhe: CAMPO XOBS: ENTREGA NO PATIO"));
    EXPECT_EQ(tela->DBGridDados->currentIndex().row(), 1);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Esc volta para a lista do CT-e OS, no CT-e.
    Tecla(Qt::Key_Escape);
    // The last recorded call carries the target screen and the CT-e id. Model 67 returns to screen
    // 41, whereas the missing CT-e in the next test returns to screen 39.
    EXPECT_EQ(janelaCT->Chamadas.last(), QStringLiteral("tela 41 %1 0").arg(ct));
}

// With no row there is no model to choose a list by, and the screen falls back to 39, still
// passing the requested id. The title is compared only up to "Linha: ", so the test does not
// depend on the number that follows.
TEST_F(CTEventosTela, CTeQueNaoExisteVoltaParaAListaDoCTe)
{
    Abre(9999);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("CT-e não encontrado!")});
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TCTEventosView - Iniciar: Linha: ")));
    EXPECT_EQ(janelaCT->Chamadas, QStringList{QStringLiteral("tela 39 9999 0")});
}

}  // namespace ct_eventos_tela_test
