// Tela dos eventos de uma NF aberta pela janela principal: a contagem, o
// detalhe do evento selecionado, a cor pelo tipo, a impressão e a exportação
// pelas teclas F1 e F2 (sem recarregar a lista), a nota que não existe e a
// volta para a lista de notas na própria nota.
#include "issuing/nfe/view.nf_eventos.h"
#include "tests/issuing_nfe/NFTelaTeste.h"

#include <QDateEdit>
#include <QLabel>

namespace nf_eventos_tela_test {

namespace {

// Drives the events screen of an NF against real rows in NF_EVENTOS and checks what it shows and
// what it asks of its collaborators. A test first inserts notes and, where needed, events, because
// the screen reads them when it opens; it then sends keys and inspects labels, grid and recorded
// calls. Printing and exporting end up as text entries in ponte->Chamadas, and warnings or folder
// requests go through dialogos, so both are checked without real output. The last two tests follow
// the way back to the NF list, after a missing note and after Esc.
class NFEventosTela : public TesteTelaNF {
protected:
    int Evento(int nf, int tipo, int sequencia, const QString& dataHora, const QString& descr, const QString& motivo)
    {
        // The row goes in through its own TQuorDB object and is committed below, so that the
        // screen can see it when it runs its own query.
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("INSERT INTO NF_EVENTOS (ID_NF, TIPO, SEQUENCIA, DATA_HORA, DESCR, NPROT, CSTAT, "
                                       "XMOTIVO) VALUES (:NF, :TIPO, :SEQ, :DH, :DESCR, '135260000000001', 135, :MOTIVO) "
                                       "RETURNING ID"));
        db.Query.ParamByName(QStringLiteral("NF")).SetInteger(nf);
        db.Query.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        db.Query.ParamByName(QStringLiteral("SEQ")).SetInteger(sequencia);
        db.Query.ParamByName(QStringLiteral("DH")).SetDateTime(QDateTime::fromString(dataHora, Qt::ISODate));
        // A null QString becomes SQL NULL, while an empty but non-null one would be stored as
        // text. The tests use the null form for an event without a justification.
        if (descr.isNull()) db.Query.ParamByName(QStringLiteral("DESCR")).Clear();
        else db.Query.ParamByName(QStringLiteral("DESCR")).SetString(descr);
        db.Query.ParamByName(QStringLiteral("MOTIVO")).SetString(motivo);
        // RETURNING makes the INSERT yield a row, so it is opened like a query and the new ID is
        // read from its first field.
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return id;
    }
};

} // namespace

TEST_F(NFEventosTela, SemEventosNadaParaImprimir)
{
    const int nf = InsereNF(55, QStringLiteral(" 2 "), 12, 2, QStringLiteral("DATA_EMISSAO"), QStringLiteral("'2026-03-10'"));
    auto* tela = Abre<TNFEventosView>(TTelaId::NFEventos, nf);
    ASSERT_NE(tela, nullptr);
    // The series was inserted as " 2 " and the title shows it without the spaces.
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("Eventos da NF nº 12 - série 2 - modelo 55"));
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("0 evento(s) registrado(s) na SEFAZ"));
    EXPECT_EQ(tela->LabelDetalhe->text(), QStringLiteral("Detalhe:"));
    EXPECT_FALSE(tela->btnImprimir->isEnabled());
    EXPECT_FALSE(tela->btnExportar->isEnabled());
    // With the buttons disabled the shortcuts have to be inert too: no dialog opens and nothing
    // reaches ponte.
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_F2);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
}

TEST_F(NFEventosTela, DetalheCoresImpressaoEExportacao)
{
    // The IDs returned here are kept because the calls expected at the end are built from them.
    const int nf = Nota(55, 13, 4, "2026-03-10");
    const int cancelamento = Evento(nf, 1, 1, QStringLiteral("2026-03-12T09:30:00"),
                                    QStringLiteral("CLIENTE DESISTIU DA COMPRA"),
                                    QStringLiteral("EVENTO REGISTRADO E VINCULADO A NF-E"));
    const int carta = Evento(nf, 2, 1, QStringLiteral("2026-03-11T15:45:10"), QString(),
                             QStringLiteral("EVENTO REGISTRADO"));
    // An event of another note. Three events exist in the table, but the screen has to count two.
    Evento(Nota(55, 14, 2, "2026-03-10"), 2, 1, QStringLiteral("2026-03-11T10:00:00"), QString(), QStringLiteral("OUTRA"));

    auto* tela = Abre<TNFEventosView>(TTelaId::NFEventos, nf);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("2 evento(s) registrado(s) na SEFAZ"));
    ASSERT_EQ(tela->BufDados->rowCount(), 2);
    // Mais novo primeiro: o cancelamento, com justificativa e resposta numa linha.
    EXPECT_EQ(tela->LabelDetalhe->text(),
              QStringLiteral("Detalhe: CLIENTE DESISTIU DA COMPRA   -   EVENTO REGISTRADO E VINCULADO A NF-E"));
    // The tooltip keeps the two texts on separate lines, while the label joins them with a dash.
    EXPECT_EQ(tela->LabelDetalhe->toolTip(),
              QStringLiteral("CLIENTE DESISTIU DA COMPRA\r\nEVENTO REGISTRADO E VINCULADO A NF-E"));

    // Colunas, data e hora e cores pelo tipo.
    const QStringList titulos = {"Data / Hora", "Evento", "Seq", "Protocolo", "cStat", "Justificativa / Correção"};
    // logicalIndex turns a position on the screen into a model column, so the titles are compared
    // in the order the user sees, even if the header has moved sections.
    QHeaderView* cab = tela->DBGridDados->horizontalHeader();
    for (int v = 0; v < titulos.size(); ++v)
        EXPECT_EQ(tela->BufDados->headerData(cab->logicalIndex(v), Qt::Horizontal).toString(), titulos[v]) << v;
    auto* delegado = qobject_cast<QStyledItemDelegate*>(tela->DBGridDados->itemDelegate());
    ASSERT_NE(delegado, nullptr);
    // clearSelection leaves the current index alone, so the first row is still the one F1 prints
    // further down.
    tela->DBGridDados->selectionModel()->clearSelection();
    const struct {
        int linha;
        QColor fundo, texto;
        const char* data;
    } casos[] = {
        {0, QColor(245, 169, 169), QColor(128, 0, 0), "12/03/2026 09:30"},
        {1, QColor(169, 201, 245), QColor(0, 0, 128), "11/03/2026 15:45"},
    };
    for (const auto& c : casos) {
        QStyleOptionViewItem opcao;
        opcao.initFrom(tela->DBGridDados);
        // initStyleOption is protected in QStyledItemDelegate, hence the member pointer taken
        // through TEspiaDelegado. The method is virtual, so the call still runs the override of
        // the grid's real delegate.
        const auto prepara = &TEspiaDelegado::initStyleOption;
        (delegado->*prepara)(&opcao, tela->BufDados->index(c.linha, cab->logicalIndex(0)));
        // The seconds are dropped from the display: 15:45:10 appears as 15:45.
        EXPECT_EQ(opcao.text, QString::fromLatin1(c.data)) << c.linha;
        EXPECT_EQ(opcao.backgroundBrush.color(), c.fundo) << c.linha;
        EXPECT_EQ(opcao.palette.color(QPalette::Text), c.texto) << c.linha;
    }
    // No row of the grid has these types, so the colour function is asked directly: type 3 is grey
    // and type 0 has no colour at all.
    EXPECT_EQ(CoresEventoNF(3).Fundo, QColor(214, 214, 214));
    EXPECT_EQ(CoresEventoNF(3).Texto, QColor(128, 128, 128));
    EXPECT_FALSE(CoresEventoNF(0).Fundo.isValid());

    EXPECT_EQ(BotoesForaDoTab(tela, tela->DBGridDados), QStringList());

    // F1 imprime o selecionado; Baixo (fora da grade) vai à carta, que só tem a resposta.
    Tecla(Qt::Key_F1);
    tela->btnFecha->setFocus();
    Tecla(Qt::Key_Down);
    EXPECT_EQ(tela->LabelDetalhe->text(), QStringLiteral("Detalhe: EVENTO REGISTRADO"));
    // The folder answer has to be queued before F2, since the export asks for it while the key is
    // being handled.
    dialogos.RespondePasta(pasta.Caminho());
    Tecla(Qt::Key_F2);
    // The numbers are the note, the event and the type. Both events have sequence 1, so the final
    // 2 of the second call can only be the type.
    EXPECT_EQ(ponte->Chamadas, (QStringList{QStringLiteral("imprime evento %1 %2 1").arg(nf).arg(cancelamento),
                                            QStringLiteral("exporta evento %1 %2 2").arg(nf).arg(carta)}));
    // Imprimir e exportar não recarregam: a carta continua selecionada.
    EXPECT_EQ(tela->DBGridDados->currentIndex().row(), 1);
}

TEST_F(NFEventosTela, NotaQueNaoExisteVoltaParaALista)
{
    // A tela avisa e já pede a lista (a troca roda junto com a abertura).
    Abre<TNFEventosView>(TTelaId::NFEventos, 9999);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("NF não encontrada!")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TNFEventosView - Iniciar"));
    // Lets the pending screen change finish before the current screen is checked.
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFCe);
}

TEST_F(NFEventosTela, EscVoltaParaAListaNaNota)
{
    Nota(65, 1, 2, "2026-01-05");
    // The note sits between two others by number and date, so selecting just the first or last row
    // of the list would not pass.
    const int nf = Nota(65, 2, 4, "2026-01-06");
    Nota(65, 3, 2, "2026-01-07");
    auto* tela = Abre<TNFEventosView>(TTelaId::NFEventos, nf);
    ASSERT_NE(tela, nullptr);
    Tecla(Qt::Key_Escape);
    ASSERT_EQ(janela->TelaAtual, TTelaId::NFCe);
    auto* lista = Atual<TNFView>();
    ASSERT_NE(lista, nullptr);
    // The period starts on 1 January, early enough for the note of 6 January to be in the list.
    EXPECT_EQ(lista->dtpInicio->date(), QDate(2026, 1, 1));
    EXPECT_EQ(lista->IDSelecionado(), nf);
}

}  // namespace nf_eventos_tela_test
