// Lista de MDF-e (tela 44) e eventos de um MDF-e (tela 46), abertas pela
// janela principal sobre o banco de verdade: a cor da linha e da situação, o
// período que anda de mês em mês pelo teclado, as recusas de cada botão com
// os textos exatos, a contagem e o detalhe dos eventos.
#include "issuing/mdfe/view.mdf.h"
#include "issuing/mdfe/view.mdf_eventos.h"
#include "tests/issuing_mdfe/MDFTelaTeste.h"
#include "tests/support/RespostaPresa.h"

#include <QDateEdit>
#include <QLabel>
#include <QStyledItemDelegate>

namespace mdf_lista_tela_test {

namespace {

// The tests insert their manifests before opening a screen, so the first load already sees the
// rows, then press buttons or keys and read back labels, row colours and the dialogs recorded in
// dialogos. Answers to questions are queued in dialogos before the press, because the questions
// come up while the press is being handled. Tests that walk a table clear dialogos for each case,
// so that counts and Ultimo speak of the current case alone. CoresPintadas reads the colours from
// the grid's delegate, and TPonteMDFPresa takes the place of SEFAZ where a slow reply is needed.
class MDFListaTela : public TesteTelaMDF {};

// Dá acesso à preparação da célula pelo delegado da grade.
struct TEspiaDelegado : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

// Fundo e texto com que o delegado pinta a célula (linha não selecionada).
std::pair<QColor, QColor> CoresPintadas(QTableView* grade, int linha)
{
    // The option starts from the grid's own palette, so a cell that gets no text colour keeps the
    // grid's one.
    QStyleOptionViewItem opcao;
    opcao.initFrom(grade);
    // logicalIndex(0) turns the leftmost visual position into a model column, so the lookup holds
    // even if the header's sections were moved.
    const QModelIndex indice = grade->model()->index(linha, grade->horizontalHeader()->logicalIndex(0));
    static_cast<TEspiaDelegado*>(static_cast<QStyledItemDelegate*>(grade->itemDelegate()))
        ->initStyleOption(&opcao, indice);
    // The pair is background, then text, the same order as the colour tables of the tests. The
    // text comes from the Text role, where QStyledItemDelegate stores a cell's foreground colour.
    return {opcao.backgroundBrush.color(), opcao.palette.color(QPalette::Text)};
}

// A SEFAZ que só responde quando o teste solta (e sempre sem sucesso).
class TPonteMDFPresa final : public IPonteMDF {
public:
    // Only a reference is kept, so presa has to outlive every call made through the bridge.
    explicit TPonteMDFPresa(TRespostaPresa& presa) : m_presa(presa) {}
    // The wait comes before anything is filled in, so the caller gets neither reason nor result
    // until the test releases it. Here the reason travels in retorno.xMotivo, while the other held
    // calls use mensagem.
    bool TransmiteMDFe(int, TRetornoMDF& retorno) override
    {
        m_presa.Espera();
        retorno.xMotivo = QStringLiteral("Sem resposta");
        return false;
    }
    // The TRetornoMDF argument is left untouched; the caller learns of the failure from the false
    // result and from mensagem.
    bool ConsultaMDFe(int, TRetornoMDF&, QString& mensagem) override
    {
        m_presa.Espera();
        mensagem = QStringLiteral("Sem resposta");
        return false;
    }
    bool CancelaMDFe(int, const QString&, QString& mensagem) override
    {
        m_presa.Espera();
        mensagem = QStringLiteral("Sem resposta");
        return false;
    }
    bool EncerraMDFe(int, int, const QDateTime&, int, QString& mensagem) override
    {
        m_presa.Espera();
        mensagem = QStringLiteral("Sem resposta");
        return false;
    }
    // Printing and exporting succeed at once and never touch m_presa, so only the four SEFAZ calls
    // can hold their caller.
    bool ImprimeMDFe(int, QString&) override { return true; }
    bool ExportaMDFe(int, const QString&, QString&) override { return true; }
    bool ImprimeEventoMDFe(int, int, int, QString&) override { return true; }
    bool ExportaEventoMDFe(int, int, int, const QString&, QString&) override { return true; }

private:
    TRespostaPresa& m_presa;
};

} // namespace

// Creates one manifest for each status from 0 to 6 and compares three sources of colour:
// CoresLinha, the delegate's painting and the status label.
TEST_F(MDFListaTela, CorDaLinhaEDaSituacaoComOEncerramentoNaLinhaDeStatus)
{
    // $BBGGRR da tabela convertido para RGB; rascunho com as cores da grade.
    const QDate hoje = QDate::currentDate();
    // Dated today so that all seven manifests fall within the period the screen opens with; the
    // row count of 7 depends on it.
    const QString emissao = hoje.toString(QStringLiteral("yyyy-MM-dd"));
    // An invalid QColor() means the row sets no colour of its own. For status 1, $F5C9A9 read as
    // blue, green, red becomes RGB A9, C9, F5. The label colour has its own column because it can
    // differ from the row text: status 4 has row text 800000 but label 000080.
    const struct {
        int situacao;
        QColor fundo, texto, status;
    } casos[] = {
        {0, QColor(), QColor(), QColor(0xFF, 0x00, 0x00)},
        {1, QColor(0xA9, 0xC9, 0xF5), QColor(0x00, 0x00, 0x80), QColor(0x00, 0x00, 0x80)},
        {2, QColor(0xEF, 0xFB, 0xEF), QColor(0x00, 0x80, 0x00), QColor(0x00, 0x80, 0x00)},
        {3, QColor(0xF5, 0xC9, 0xA9), QColor(0xC0, 0x30, 0x00), QColor(0xFF, 0x00, 0x00)},
        {4, QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0x00, 0x00), QColor(0x00, 0x00, 0x80)},
        {5, QColor(0xDB, 0xA9, 0xF5), QColor(0x80, 0x00, 0x80), QColor(0x00, 0x00, 0x80)},
        {6, QColor(0xD6, 0xD6, 0xD6), QColor(0x00, 0x80, 0x80), QColor(0x00, 0x80, 0x80)},
    };
    // Filled in the order of casos, so ids.at(i) belongs to casos[i] and ids.at(6) is the closed
    // manifest.
    QList<int> ids;
    for (const auto& c : casos) {
        // Only the closed manifest needs more columns: its status line is built from the closing
        // date, CSTAT and XMOTIVO. Numbers run from 10 to 16, so no two manifests collide.
        if (c.situacao == 6)
            ids << Manifesto(10 + c.situacao, c.situacao, emissao, QStringLiteral("DATA_ENCERRAMENTO, CSTAT, XMOTIVO, XML"),
                             QStringLiteral("'%1 14:35:00', 132, 'Encerramento de MDF-e homologado', '<mdfeProc/>'")
                                 .arg(emissao));
        else
            ids << Manifesto(10 + c.situacao, c.situacao, emissao);
    }
    TMDFView* tela = Abre<TMDFView>(TTelaId::MDFe);
    ASSERT_NE(tela, nullptr);
    ASSERT_EQ(tela->BufDados->rowCount(), 7);
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("7 registro(s)"));
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("MDF-e (Modelo 58)"));
    // initFrom copies the palette but does not set backgroundBrush, so this is the value an option
    // keeps when the delegate gives it no background. The draft row is compared with it.
    const QColor fundoGrade = [&] {
        QStyleOptionViewItem o;
        o.initFrom(tela->DBGridDados);
        return o.backgroundBrush.color();
    }();
    for (int i = 0; i < int(std::size(casos)); ++i) {
        const auto& c = casos[i];
        // The status label follows the selected row, so the selection must come before the label
        // is read. CoresLinha takes the row number and does not need it.
        Seleciona(tela->DBGridDados, tela->BufDados, ids.at(i));
        const int linha = LinhaDoID(tela->BufDados, ids.at(i));
        EXPECT_EQ(tela->CoresLinha(linha).Fundo, c.fundo) << c.situacao;
        EXPECT_EQ(tela->CoresLinha(linha).Texto, c.texto) << c.situacao;
        EXPECT_EQ(tela->LabelStatus->palette().color(QPalette::WindowText), c.status) << c.situacao;
        // A linha pintada pela grade (a selecionada fica com o fundo na cor do texto).
        tela->DBGridDados->selectionModel()->clearSelection();
        // Asks the delegate as well as CoresLinha, so a colour that is computed but never reaches
        // the painting makes the test fail.
        const auto [fundo, texto] = CoresPintadas(tela->DBGridDados, linha);
        // For the draft only the background is compared, with the grid's default; its text colour
        // is not checked here.
        if (c.fundo.isValid()) {
            EXPECT_EQ(fundo, c.fundo) << c.situacao;
            EXPECT_EQ(texto, c.texto) << c.situacao;
        } else {
            EXPECT_EQ(fundo, fundoGrade) << c.situacao;
        }
    }
    Seleciona(tela->DBGridDados, tela->BufDados, ids.at(6));
    // The line is made of status, CSTAT in brackets, closing moment and reason. The stored
    // 14:35:00 is shown without its seconds.
    EXPECT_EQ(tela->LabelStatus->text(),
              QStringLiteral("Status: Encerrado [132] em %1 14:35 - Encerramento de MDF-e homologado")
                  .arg(hoje.toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_EQ(tela->LabelStatus->toolTip(), QStringLiteral("Encerramento de MDF-e homologado"));

    // O encerramento que veio da SEFAZ só com a data (dtEnc): nenhuma hora inventada.
    {
        // The inner block ends the query and its connection before the list is reloaded, and the
        // commit is what lets other transactions see the new date.
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("UPDATE MDFE SET DATA_ENCERRAMENTO = '%1 00:00:00' WHERE ID = %2")
                            .arg(hoje.toString(Qt::ISODate))
                            .arg(ids.at(6)));
        db.Query.ExecSQL();
        db.Conexao.Commit();
    }
    // The label still shows the data of the previous load, so the list is reloaded and the row
    // selected again before it is read.
    tela->CarregaLista();
    Seleciona(tela->DBGridDados, tela->BufDados, ids.at(6));
    // A stored time of 00:00:00 counts as "date only", so the hour disappears from the text. A
    // closing at exactly midnight reads the same way, as the column holds nothing to tell them
    // apart.
    EXPECT_EQ(tela->LabelStatus->text(),
              QStringLiteral("Status: Encerrado [132] em %1 - Encerramento de MDF-e homologado")
                  .arg(hoje.toString(QStringLiteral("dd/MM/yyyy"))));
}

// One manifest sits on each side of the turn of the year, on 31 December and on 1 January, so a
// step that gets month or year wrong loses the expected row.
TEST_F(MDFListaTela, SetaDeJaneiroVaiParaDezembroDoAnoAnteriorEVolta)
{
    const int dezembro = Manifesto(5, 2, QStringLiteral("2025-12-31"));
    const int janeiro = Manifesto(6, 0, QStringLiteral("2026-01-01"));
    TMDFView* tela = Abre<TMDFView>(TTelaId::MDFe);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(ForaDoTab(tela, tela->btnFecha), QStringList());
    // Changing the dates is enough to reload the list, with no button pressed. The manifest of 31
    // December lies one day before the start, so a single row is left.
    tela->dtpInicio->setDate(QDate(2026, 1, 1));
    tela->dtpFim->setDate(QDate(2026, 1, 31));
    Processa();
    ASSERT_EQ(tela->BufDados->rowCount(), 1);

    // From January the step must wrap to month 12 and take one off the year: 01/01/2026 to
    // 31/01/2026 becomes 01/12/2025 to 31/12/2025.
    Aperta(tela->btnPeriodoAnterior);
    EXPECT_EQ(tela->dtpInicio->date(), QDate(2025, 12, 1));
    EXPECT_EQ(tela->dtpFim->date(), QDate(2025, 12, 31));
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("1 registro(s)"));
    // No row was selected by the test, so the reload itself must leave the only manifest of the
    // period selected.
    EXPECT_EQ(tela->IDSelecionado(), dezembro);

    // Going forward must restore exactly the starting range, so that stepping back and forth does
    // not shift the period.
    Aperta(tela->btnPeriodoProximo);
    EXPECT_EQ(tela->dtpInicio->date(), QDate(2026, 1, 1));
    EXPECT_EQ(tela->dtpFim->date(), QDate(2026, 1, 31));
    EXPECT_EQ(tela->IDSelecionado(), janeiro);
}

TEST_F(MDFListaTela, CadaBotaoRecusaComOAvisoDaSituacao)
{
    const QString emissao = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QMap<int, int> porSituacao;
    // The number is 100 plus the status, which is why a question that names nº 103 can only be
    // about the rejected manifest.
    for (int s = 0; s <= 6; ++s) porSituacao[s] = Manifesto(100 + s, s, emissao);
    TMDFView* tela = Abre<TMDFView>(TTelaId::MDFe);
    ASSERT_NE(tela, nullptr);
    ASSERT_EQ(tela->BufDados->rowCount(), 7);

    // Pointers to members let one table name the button of each case. The handler's name is kept
    // beside it because the warning's title is built from it. Cancelling has two refusals: status
    // 6 gets its own text, although the general "Somente MDF-e AUTORIZADO" would also fit, so the
    // special case has to be tested first.
    const struct {
        int situacao;
        TBotao* TMDFView::*botao;
        const char* tratador;
        const char* aviso;
    } recusas[] = {
        {2, &TMDFView::btnExcluir, "btnExcluirClick", "Somente MDF-e em RASCUNHO pode ser excluído!"},
        {3, &TMDFView::btnExcluir, "btnExcluirClick", "Somente MDF-e em RASCUNHO pode ser excluído!"},
        {1, &TMDFView::btnTransmitir, "btnTransmitirClick", "Somente MDF-e em RASCUNHO ou REJEITADO pode ser transmitido!"},
        {2, &TMDFView::btnTransmitir, "btnTransmitirClick", "Somente MDF-e em RASCUNHO ou REJEITADO pode ser transmitido!"},
        {0, &TMDFView::btnConsultar, "btnConsultarClick", "Só dá para consultar MDF-e que já foi enviado à SEFAZ!"},
        {6, &TMDFView::btnCancelar, "btnCancelarClick", "MDF-e ENCERRADO não pode ser cancelado!"},
        {3, &TMDFView::btnCancelar, "btnCancelarClick", "Somente MDF-e AUTORIZADO pode ser cancelado!"},
        {6, &TMDFView::btnEncerrar, "btnEncerrarClick", "Este MDF-e já está ENCERRADO!"},
        {4, &TMDFView::btnEncerrar, "btnEncerrarClick", "Somente MDF-e AUTORIZADO pode ser encerrado!"},
        {1, &TMDFView::btnImprimir, "btnImprimirClick", "Este MDF-e não tem documento para imprimir!"},
    };
    for (const auto& r : recusas) {
        dialogos.Limpa();
        Seleciona(tela->DBGridDados, tela->BufDados, porSituacao[r.situacao]);
        Aperta(tela->*r.botao);
        // Exactly one dialog: a refusal must not be followed or preceded by a question. The
        // assertion also protects the calls to Ultimo below from an empty list.
        ASSERT_EQ(dialogos.Dialogos().size(), 1) << r.tratador << " " << r.situacao;
        EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Aviso);
        // The title is the class and the handler, for example "TMDFView - btnExcluirClick". A
        // renamed handler changes this text.
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TMDFView - ") + QString::fromLatin1(r.tratador));
        EXPECT_EQ(dialogos.Ultimo().Texto, QString::fromUtf8(r.aviso)) << r.tratador << " " << r.situacao;
        EXPECT_EQ(tela, Atual<TMDFView>()) << "a tela continua a mesma";
    }

    // Rejeitado se transmite de novo e se consulta: a tela pergunta com o
    // número, e o Não deixa tudo como estava.
    const struct {
        int situacao;
        TBotao* TMDFView::*botao;
        const char* titulo;
        const char* pergunta;
    } perguntas[] = {
        {3, &TMDFView::btnTransmitir, "Emissão do MDF-e", "Transmitir o MDF-e nº 103 para a SEFAZ?"},
        {0, &TMDFView::btnTransmitir, "Emissão do MDF-e", "Transmitir o MDF-e nº 100 para a SEFAZ?"},
        {3, &TMDFView::btnConsultar, "Consulta do MDF-e", "Perguntar à SEFAZ a situação do MDF-e nº 103?"},
        {1, &TMDFView::btnConsultar, "Consulta do MDF-e", "Perguntar à SEFAZ a situação do MDF-e nº 101?"},
    };
    for (const auto& p : perguntas) {
        dialogos.Limpa();
        // The No is queued before the press, because the question opens while the click is being
        // handled.
        dialogos.RespondeConfirma(false);
        Seleciona(tela->DBGridDados, tela->BufDados, porSituacao[p.situacao]);
        Aperta(tela->*p.botao);
        // A second dialog would mean that the handler went on after the No.
        ASSERT_EQ(dialogos.Dialogos().size(), 1) << p.pergunta;
        EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Confirma);
        EXPECT_EQ(dialogos.Ultimo().Titulo, QString::fromUtf8(p.titulo));
        EXPECT_EQ(dialogos.Ultimo().Texto, QString::fromUtf8(p.pergunta));
        // Reads the stored status: after the No, a rejected manifest must still be 3 and not have
        // moved on to 1, transmitting.
        EXPECT_EQ(SituacaoDe(porSituacao[p.situacao]), p.situacao);
    }
}

// A SEFAZ que demora a responder não prende a janela: transmitir, consultar
// e cancelar rodam a chamada fora da thread da janela, com a caixa de espera
// dizendo o que está acontecendo, e o desfecho aparece no fim.
TEST_F(MDFListaTela, SefazQueDemoraNaoPrendeAJanela)
{
    const QString emissao = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Two manifests are needed because the buttons demand different statuses: transmitting takes 0
    // or 3, cancelling takes only 2.
    const int rascunho = Manifesto(200, 0, emissao);
    const int autorizado = Manifesto(201, 2, emissao);
    TRespostaPresa presa;
    // The held bridge must be in place before the first press, since from then on the buttons call
    // whatever bridge is set.
    DefinePonteMDF(std::make_shared<TPonteMDFPresa>(presa));
    TMDFView* tela = Abre<TMDFView>(TTelaId::MDFe);
    ASSERT_NE(tela, nullptr);
    const struct {
        // The screen is already open here, so the table holds the buttons themselves. roteiro
        // queues the answers of each case; cancelling needs a reason as well as a yes.
        TBotao* botao;
        int mdf;
        std::function<void()> roteiro;
        const char* espera;
        const char* desfecho; // título do aviso do fim
    } casos[] = {
        {tela->btnTransmitir, rascunho, [&] { dialogos.RespondeConfirma(true); },
         "Transmitindo o MDF-e nº 200 para a SEFAZ...", "Emissão do MDF-e"},
        {tela->btnConsultar, autorizado, [&] { dialogos.RespondeConfirma(true); }, "Consultando o MDF-e na SEFAZ...",
         "Consulta do MDF-e"},
        {tela->btnCancelar, autorizado,
         [&] { dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("VIAGEM CANCELADA PELO CLIENTE")); },
         "Cancelando o MDF-e nº 201 na SEFAZ...", "Cancelamento do MDF-e"},
    };
    // The cancel case reuses the manifest of the consult case. This works because the failed
    // consultation leaves it authorised, and cancelling would otherwise be refused before reaching
    // the bridge.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.botao->objectName().toStdString());
        dialogos.Limpa();
        Seleciona(tela->DBGridDados, tela->BufDados, c.mdf);
        // Queued after Limpa and before the press, so the answers belong to this case and are
        // ready when the questions appear.
        c.roteiro();
        // The press runs while the reply is held, and visto keeps what was seen of the window
        // during that wait, to be checked once the call is over.
        const TJanelaNaEspera visto = FazComRespostaPresa(presa, [&] { Aperta(c.botao); });
        EXPECT_TRUE(EsperouNaCaixa(visto, QString::fromUtf8(c.espera)));
        // No answer may be left over: a remaining one would mean that an expected question was
        // never asked.
        EXPECT_EQ(dialogos.Pendentes(), 0);
        EXPECT_EQ(dialogos.Ultimo().Titulo, QString::fromUtf8(c.desfecho));
        // The bridge's reason reaches the user unchanged, whether it came through xMotivo, as in
        // transmitting, or through mensagem.
        EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Sem resposta"));
    }
}

TEST_F(MDFListaTela, PeriodoVazioAvisaQueNaoHaMDFeSelecionadoEEditarNaoFazNada)
{
    TMDFView* tela = Abre<TMDFView>(TTelaId::MDFe);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("0 registro(s)"));
    // With no row the label goes back to the bare prefix and to the screen's own text colour, not
    // to that of some status.
    EXPECT_EQ(tela->LabelStatus->text(), QStringLiteral("Status:"));
    EXPECT_EQ(tela->LabelStatus->palette().color(QPalette::WindowText),
              tela->palette().color(QPalette::WindowText));
    const struct {
        TBotao* TMDFView::*botao;
        const char* aviso;
    } casos[] = {
        {&TMDFView::btnExcluir, "Não há MDF-e selecionado para excluir!"},
        {&TMDFView::btnClonar, "Não há MDF-e selecionado para clonar!"},
        {&TMDFView::btnTransmitir, "Não há MDF-e selecionado para transmitir!"},
        {&TMDFView::btnConsultar, "Não há MDF-e selecionado para consultar!"},
        {&TMDFView::btnCancelar, "Não há MDF-e selecionado para cancelar!"},
        {&TMDFView::btnEncerrar, "Não há MDF-e selecionado para encerrar!"},
        {&TMDFView::btnImprimir, "Não há MDF-e selecionado para imprimir!"},
        {&TMDFView::btnEventos, "Não há MDF-e selecionado para ver os eventos!"},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        Aperta(tela->*c.botao);
        // Comparing the whole list proves there was one warning and no other.
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)});
    }
    // XMLs: exportar sem linha avisa; cancelar a escolha não faz nada.
    dialogos.Limpa();
    // The answer 6 leads to the export path, as the second dialog shows; the answer 2 further down
    // ends the handler after the choice.
    dialogos.RespondeOpcao(6);
    Aperta(tela->btnXMLs);
    // The choice is offered first and the missing row is noticed only afterwards, hence two
    // dialogs. Importing needs no selected row, so the button cannot refuse at once.
    ASSERT_EQ(dialogos.Dialogos().size(), 2);
    EXPECT_EQ(dialogos.Dialogos().at(0).Titulo, QStringLiteral("XMLs"));
    EXPECT_EQ(dialogos.Dialogos().at(0).Texto, QStringLiteral("O que você quer fazer?"));
    EXPECT_EQ(dialogos.Dialogos().at(0).Opcoes,
              (QStringList{QStringLiteral("Exportar o MDF-e selecionado"), QStringLiteral("Importar XMLs")}));
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TMDFView - btnXMLsClick"));
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Não há MDF-e selecionado para exportar!"));
    dialogos.Limpa();
    dialogos.RespondeOpcao(2);
    Aperta(tela->btnXMLs);
    EXPECT_EQ(dialogos.Dialogos().size(), 1);

    dialogos.Limpa();
    Aperta(tela->btnEditar);
    Processa();
    // Unlike the other buttons, Edit stays silent without a row, and the window must remain on the
    // list.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(janela->TelaAtual, TTelaId::MDFe);
}

TEST_F(MDFListaTela, EventosContamPintamPorTipoEJuntamODetalhe)
{
    const int id = Manifesto(77, 4, QStringLiteral("2026-03-10"));
    // The title quotes the series, so a known value is stored for it to show.
    banco.Executa(QStringLiteral("UPDATE MDFE SET SERIE = 2 WHERE ID = %1").arg(id));
    // This event has both a description and a reason, while the next one has an empty reason.
    // Together they cover both ways of building the detail.
    banco.Executa(QStringLiteral("INSERT INTO MDFE_EVENTOS (ID_MDFE, TIPO, SEQUENCIA, DATA_HORA, NPROT, CSTAT, DESCR, "
                                 "XMOTIVO) VALUES (%1, 2, 1, '2026-03-11 08:05:00', '941260000000001', 135, "
                                 "'Encerrado em 11/03/2026 - CURITIBA/PR', 'Evento registrado e vinculado a MDF-e')")
                      .arg(id));
    banco.Executa(QStringLiteral("INSERT INTO MDFE_EVENTOS (ID_MDFE, TIPO, SEQUENCIA, DATA_HORA, NPROT, CSTAT, DESCR, "
                                 "XMOTIVO) VALUES (%1, 1, 1, '2026-03-12 09:30:00', '941260000000002', 135, "
                                 "'Erro na digitacao da placa', '')")
                      .arg(id));
    TMDFEventosView* tela = Abre<TMDFEventosView>(TTelaId::MDFeEventos, id);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("Eventos do MDF-e nº 77 - série 2"));
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("2 evento(s) registrado(s) na SEFAZ"));
    ASSERT_EQ(tela->BufDados->rowCount(), 2);

    // The label joins description and reason with a dash between spaces, the tooltip with a line
    // break. With an empty reason the label drops its separator, but the tooltip keeps the
    // trailing line break.
    const struct {
        int tipo;
        QColor fundo, texto;
        const char* detalhe;
        const char* dica;
    } casos[] = {
        {1, QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0x00, 0x00), "Detalhe: Erro na digitacao da placa",
         "Erro na digitacao da placa\r\n"},
        {2, QColor(0xD6, 0xD6, 0xD6), QColor(0x00, 0x80, 0x80),
         "Detalhe: Encerrado em 11/03/2026 - CURITIBA/PR   -   Evento registrado e vinculado a MDF-e",
         "Encerrado em 11/03/2026 - CURITIBA/PR\r\nEvento registrado e vinculado a MDF-e"},
    };
    for (const auto& c : casos) {
        // Finds the row by TIPO, so the test does not depend on the order in which the screen
        // lists the events.
        const int linha = LinhaDoCampo(tela->BufDados, QStringLiteral("TIPO"), c.tipo);
        ASSERT_GE(linha, 0) << c.tipo;
        // The detail follows the current row, so the row is made current and pending events are
        // processed before the label is read.
        tela->DBGridDados->setCurrentIndex(tela->BufDados->index(linha, tela->DBGridDados->horizontalHeader()->logicalIndex(0)));
        Processa();
        EXPECT_EQ(tela->LabelDetalhe->text(), QString::fromUtf8(c.detalhe));
        EXPECT_EQ(tela->LabelDetalhe->toolTip(), QString::fromUtf8(c.dica));
        EXPECT_EQ(tela->CoresLinha(linha).Fundo, c.fundo);
        EXPECT_EQ(tela->CoresLinha(linha).Texto, c.texto);
        tela->DBGridDados->selectionModel()->clearSelection();
        EXPECT_EQ(CoresPintadas(tela->DBGridDados, linha), std::make_pair(c.fundo, c.texto));
    }
    // A data e a hora do evento na grade, "dd/mm/aaaa hh:mm".
    const int linhaEncerramento = LinhaDoCampo(tela->BufDados, QStringLiteral("TIPO"), 2);
    const int colunaData = ColunaDoCampo(tela->BufDados, QStringLiteral("DATA_HORA"));
    // Passes the raw model value through the delegate, because the format belongs to the display
    // and not to the stored data: 2026-03-11 08:05:00 becomes 11/03/2026 08:05.
    EXPECT_EQ(static_cast<QStyledItemDelegate*>(tela->DBGridDados->itemDelegate())->displayText(
                  tela->BufDados->index(linhaEncerramento, colunaData).data(Qt::DisplayRole), QLocale()),
              QStringLiteral("11/03/2026 08:05"));

    // Esc volta à lista, no mês corrente, sem perder o manifesto de vista.
    Tecla(Qt::Key_Escape);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::MDFe);
}

TEST_F(MDFListaTela, EventosVaziosAvisamSemChamarNadaEManifestoSumidoVoltaALista)
{
    // The manifest exists but has no events, so the screen opens with an empty grid instead of
    // going back to the list.
    const int id = Manifesto(78, 2, QStringLiteral("2026-03-10"));
    TMDFEventosView* tela = Abre<TMDFEventosView>(TTelaId::MDFeEventos, id);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("0 evento(s) registrado(s) na SEFAZ"));
    EXPECT_EQ(tela->LabelDetalhe->text(), QStringLiteral("Detalhe:"));
    EXPECT_EQ(ForaDoTab(tela, tela->btnFecha), QStringList());
    // F1 stands for print and F2 for export; the two dialogs are checked in that same order.
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_F2);
    ASSERT_EQ(dialogos.Dialogos().size(), 2);
    EXPECT_EQ(dialogos.Dialogos().at(0).Titulo, QStringLiteral("TMDFEventosView - btnImprimirClick"));
    EXPECT_EQ(dialogos.Dialogos().at(0).Texto, QStringLiteral("Não há evento selecionado para imprimir!"));
    EXPECT_EQ(dialogos.Dialogos().at(1).Titulo, QStringLiteral("TMDFEventosView - btnExportarClick"));
    EXPECT_EQ(dialogos.Dialogos().at(1).Texto, QStringLiteral("Não há evento selecionado para exportar!"));

    dialogos.Limpa();
    // No manifest has this ID. The result of Abre is ignored because the screen gives way to the
    // list by itself, and Processa lets that change finish.
    Abre<TMDFEventosView>(TTelaId::MDFeEventos, id + 1000);
    Processa();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("MDF-e não encontrado!")});
    // The title carries a literal line number, so this expected text must follow whenever the
    // screen reports another one.
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TMDFEventosView - Iniciar: Linha: 169"));
    EXPECT_EQ(janela->TelaAtual, TTelaId::MDFe);
}

}  // namespace mdf_lista_tela_test
