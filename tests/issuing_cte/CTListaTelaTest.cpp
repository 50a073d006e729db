// Lista de CT-e aberta pela janela principal (1366x768), sobre o banco de
// verdade e uma ponte fiscal de mentira: o período que anda de mês em mês,
// a cor da linha e da linha de status pela situação, as recusas de cada
// botão, as larguras das colunas e os botões ao alcance do Tab.
#include "widgets/view.vendas_comum.h"
#include "data/QuorPermissoes.h"
#include "app/QuorTelas.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/cte/view.cte.h"
#include "tests/issuing_cte/CTeTeste.h"
#include "tests/support/RespostaPresa.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

namespace ct_lista_tela_test {

namespace {

// Dá acesso à preparação da célula pelo delegado da grade.
struct TEspiaDelegadoCT : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

// Stands in for the fiscal bridge. It writes what it was asked to do into Chamadas. The operations
// that go to SEFAZ wait on Presa and then fail, while printing, exporting and mailing a CT-e
// succeed at once, so a test can tell by the list alone whether a button got as far as the bridge.
class TPonteListaCT final : public IPonteCT {
public:
    // One entry per recorded call, in order, as an operation word and the CT-e id, such as
    // "transmite 7". Each test has its own fixture object and so starts with an empty list.
    QStringList Chamadas;
    // Com ela, as chamadas à SEFAZ só respondem quando o teste solta.
    TRespostaPresa* Presa = nullptr;
    // With Presa null, as in most tests here, this returns at once. The object is not owned:
    // whoever sets Presa keeps it alive for as long as a call may be waiting on it.
    void EsperaASefaz()
    {
        if (Presa) Presa->Espera();
    }
    bool TransmiteCTe(int id, TRetornoCT& retorno) override
    {
        // The wait comes before the entry in Chamadas, so a call still being held does not show up
        // in the list yet.
        EsperaASefaz();
        Chamadas << QStringLiteral("transmite %1").arg(id);
        // This text has to reach the user: TransmitirPerguntaChamaOControladorEFicaNaLinha expects
        // it, word for word, as the only warning after the refusal.
        retorno.xMotivo = QStringLiteral("Sem resposta");
        return false;
    }
    bool ConsultaCTe(int id, TRetornoCT& retorno, QString& mensagem) override
    {
        EsperaASefaz();
        Chamadas << QStringLiteral("consulta %1").arg(id);
        // The reply carries situation 0 together with a false return, so it stands for a query
        // that brought nothing back and not for a document that became a draft.
        retorno.Situacao = 0;
        mensagem = QStringLiteral("Sem resposta");
        return false;
    }
    bool CancelaCTe(int id, const QString&, QString&) override
    {
        EsperaASefaz();
        Chamadas << QStringLiteral("cancela %1").arg(id);
        return false;
    }
    bool CartaCorrecaoCTe(int id, const TCorrecoesCT&, QString&) override
    {
        EsperaASefaz();
        Chamadas << QStringLiteral("carta %1").arg(id);
        return false;
    }
    bool ImprimeCTe(int id, QString&) override
    {
        Chamadas << QStringLiteral("imprime %1").arg(id);
        return true;
    }
    bool ExportaCTe(int id, const QString&, QString&) override
    {
        Chamadas << QStringLiteral("exporta %1").arg(id);
        return true;
    }
    // The two event operations succeed without leaving an entry, so an empty Chamadas says nothing
    // about them.
    bool ImprimeEventoCTe(int, int, int, QString&) override { return true; }
    bool ExportaEventoCTe(int, int, int, const QString&, QString&) override { return true; }
    bool EnviaEmailCTe(int id, const QString&, QString&) override
    {
        Chamadas << QStringLiteral("email %1").arg(id);
        return true;
    }
    bool EnviaEmail(const QString&, const QString&, const QString&, const QStringList*, const QStringList&,
                    QString&) override
    {
        // The general mail call is refused and not recorded, unlike EnviaEmailCTe, which is
        // recorded and succeeds.
        return false;
    }
};

// Opens the real main window for each test, with the fake bridge in place. The helpers create rows
// in the database, open the list, choose a row by its id and press buttons from the keyboard. Rows
// are normally created before Abre, so that the list finds them when it loads.
class CTListaTela : public TesteCTe {
protected:
    std::shared_ptr<TPonteListaCT> ponte = std::make_shared<TPonteListaCT>();
    std::unique_ptr<TPrincipalView> janela;

    void SetUp() override
    {
        // The base fixture goes up first and comes down last, because the window and the screens
        // opened in it work on what it prepares.
        TesteCTe::SetUp();
        LimpaPermissoes();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        janela->setEnabled(true);
        // The window is put straight into the loaded, enabled and logged-in state, so no test has
        // to go through a login before changing screens.
        janela->Logado = true;
        janela->resize(1366, 768);
        janela->show();
        // Keyboard focus only exists in an active window. Without this, setFocus in Aperta and the
        // walk in the Tab test would have no focused widget to work with.
        QApplication::setActiveWindow(janela.get());
        Config->SetUsuarioID(1);
        Config->SetSenhaSuporte(Tools->Codifica(GeraHashSenha(QStringLiteral("8085617"), 1000)));
        DefinePonteCT(ponte);
        DefineJanelaCT(NovaJanelaCTPrincipal());
    }
    void TearDown() override
    {
        // The window goes first, while the bridge and the window hook are still set, so the
        // screens never outlive what they may call while closing.
        janela.reset();
        // Objects released with deleteLater are destroyed here and not at some later point, when
        // the bridge and the base fixture would already be gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefinePonteCT(nullptr);
        DefineJanelaCT(nullptr);
        LimpaPermissoes();
        TesteCTe::TearDown();
    }

    static void Processa()
    {
        // Handling one event can post others, such as a layout or a repaint after a screen change,
        // so the queue is run three times and not once.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    TCTView* Abre(TTelaId tela = TTelaId::CTe, int id = 0)
    {
        // IDTela is set before TrocaTela so that the new screen can find it when it opens. The
        // default of 0 opens the list with no particular CT-e.
        janela->IDTela = id;
        janela->TrocaTela(tela);
        Processa();
        // The cast gives null when the current frame is not a CT-e list, which is why callers
        // assert the result first. The pointer belongs to the screen just opened, so a test that
        // calls Abre again must take the new one.
        auto* t = qobject_cast<TCTView*>(janela->FrameAtual.data());
        if (t)
            for (TBotao* b : t->findChildren<TBotao*>()) b->SetIntervaloClique(0);
        // The click interval of the buttons is zero by now, so tests can press one button right
        // after another without waiting.
        return t;
    }
    static void Aperta(TBotao* botao)
    {
        // Space on a focused button works as a click and takes the keyboard path. Answers for any
        // dialog the click opens must be queued before calling this, since the handler runs during
        // the key press.
        botao->setFocus();
        QTest::keyClick(botao, Qt::Key_Space);
        Processa();
    }
    // CT-e do modelo com a data de emissão e a situação dadas.
    int CTe(int modelo, int situacao, const QString& emissao, const QString& motivo = QString(), int cStat = 0)
    {
        // The row starts from the model and is then overwritten. CTe(57, 3, "2027-05-05",
        // "Rejeicao: Duplicidade", 539) gives a rejected row with that reason and a null XML,
        // because the CASE has no ELSE; situations 2 and 4 get a minimal XML. An empty reason
        // becomes SQL NULL. The reason is placed between quotes as it is, so it must not contain
        // an apostrophe.
        const int id = NovoPeloModelo(modelo);
        // O autorizado e o cancelado guardam o XML (o processado).
        banco.Executa(QStringLiteral("UPDATE CTE SET SITUACAO = %1, CSTAT = %2, XMOTIVO = %3, DATA_EMISSAO = '%4', "
                                     "TOMA_XNOME = 'TOMADOR %5', VTPREST = 1234.5, "
                                     "XML = CASE WHEN %1 IN (2, 4) THEN '<cteProc/>' END WHERE ID = %5")
                          .arg(situacao)
                          .arg(cStat)
                          .arg(motivo.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'") + motivo + QStringLiteral("'"))
                          .arg(emissao)
                          .arg(id));
        // The id is also part of the payer's name, so each row reads differently in the grid.
        return id;
    }
    static void Seleciona(TCTView* tela, int id)
    {
        // Stays at -1 when no row has the id, for instance when its date is outside the period
        // shown. The search reads column 0 of the model, which holds the id.
        int linha = -1;
        for (int l = 0; l < tela->BufDados->rowCount(); ++l)
            if (tela->BufDados->index(l, 0).data(Qt::EditRole).toInt() == id) linha = l;
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes
        // on to its next line.
        ASSERT_GE(linha, 0) << id;
        tela->DBGridDados->setCurrentIndex(
            tela->BufDados->index(linha, tela->DBGridDados->horizontalHeader()->logicalIndex(0)));
        // Lets whatever follows the change of row, such as the status line, settle before the test
        // reads it.
        Processa();
    }
    static int Largura(TCTView* tela, const QString& titulo)
    {
        // Columns are found by their visible title and not by a fixed position, so the test
        // survives a change in the order of the query's fields.
        for (int c = 0; c < tela->BufDados->columnCount(); ++c)
            if (!tela->DBGridDados->isColumnHidden(c) &&
                tela->BufDados->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == titulo)
                return tela->DBGridDados->columnWidth(c);
        // No visible column has this title. Being negative, the value cannot match an expected
        // width, so a missing column fails the check.
        return -1;
    }
};

TEST_F(CTListaTela, ModeloDaTelaTituloEColunas)
{
    // One CT-e of model 57 and two of model 67, all dated today and so inside the default month.
    // The different counts, 2 and then 1, show that each screen filters by its own model.
    CTe(57, 2, QDate::currentDate().toString(Qt::ISODate));
    CTe(67, 2, QDate::currentDate().toString(Qt::ISODate));
    CTe(67, 0, QDate::currentDate().toString(Qt::ISODate));
    TCTView* tela = Abre(TTelaId::CTeOS);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->Modelo, 67);
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("CT-e OS (Modelo 67)"));
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("2 registro(s)"));
    // A tela nova começa no mês corrente.
    EXPECT_EQ(tela->dtpInicio->date(), Tools->PrimeiroDiaMes(QDate::currentDate()));
    EXPECT_EQ(tela->dtpFim->date(), Tools->UltimoDiaMes(QDate::currentDate()).date());

    tela = Abre(TTelaId::CTe);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->Modelo, 57);
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("CT-e (Modelo 57)"));
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("1 registro(s)"));
    QStringList titulos;
    QHeaderView* cabecalho = tela->DBGridDados->horizontalHeader();
    // Walks the columns by their position on screen and turns each one into a model column, so the
    // comparison below covers the order the user sees and not just the set of titles.
    for (int v = 0; v < cabecalho->count(); ++v) {
        const int c = cabecalho->logicalIndex(v);
        if (!tela->DBGridDados->isColumnHidden(c))
            titulos << tela->BufDados->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Data"), QStringLiteral("Série"), QStringLiteral("Número"),
                                    QStringLiteral("Tomador"), QStringLiteral("Valor"), QStringLiteral("Chave"),
                                    QStringLiteral("Status"), QStringLiteral("Protocolo")}));
}

TEST_F(CTListaTela, LargurasDasColunasComORestoEOPiso)
{
    CTe(57, 2, QDate::currentDate().toString(Qt::ISODate));
    TCTView* tela = Abre();
    ASSERT_NE(tela, nullptr);
    // The five fixed columns are compared with constants and the other three share the remainder
    // as 34, 44 and 22 per cent, with the fraction dropped. A remainder of 801 would give 272, 352
    // and 176, leaving one pixel unused.
    const auto confere = [&](int resto) {
        EXPECT_EQ(Largura(tela, QStringLiteral("Data")), 90);
        EXPECT_EQ(Largura(tela, QStringLiteral("Série")), 55);
        EXPECT_EQ(Largura(tela, QStringLiteral("Número")), 80);
        EXPECT_EQ(Largura(tela, QStringLiteral("Valor")), 100);
        EXPECT_EQ(Largura(tela, QStringLiteral("Protocolo")), 150);
        EXPECT_EQ(Largura(tela, QStringLiteral("Tomador")), resto * 34 / 100);
        EXPECT_EQ(Largura(tela, QStringLiteral("Chave")), resto * 44 / 100);
        EXPECT_EQ(Largura(tela, QStringLiteral("Status")), resto * 22 / 100);
    };
    // Na janela de 1366: o resto é a largura da grade menos 498.
    const int resto = tela->DBGridDados->viewport()->width() - 498;
    // Makes sure the first check really exercises the percentages. With a remainder of 200 or less
    // the floor would apply and both checks would test the same thing.
    ASSERT_GT(resto, 200);
    confere(resto);
    // Grade estreita: o piso de 200 (68, 88 e 44).
    tela->DBGridDados->setFixedWidth(600);
    Processa();
    // Only the grid was resized, not the frame, so the frame's own calculation is called by hand.
    // At 600 wide the remainder is at most 600 - 498 = 102, below the floor.
    tela->FrameResize();
    confere(200);
    EXPECT_EQ(Largura(tela, QStringLiteral("Tomador")), 68);
    EXPECT_EQ(Largura(tela, QStringLiteral("Chave")), 88);
    EXPECT_EQ(Largura(tela, QStringLiteral("Status")), 44);
}

TEST_F(CTListaTela, PeriodoAndaDeMesEmMesComUmaSoCarga)
{
    // Ano bissexto: de 1º de março para 1 a 29 de fevereiro.
    const int fevereiro = CTe(57, 2, QStringLiteral("2028-02-29"));
    // One document in each month, so the selected id tells which month was really loaded, apart
    // from what the date fields show.
    const int marco = CTe(57, 0, QStringLiteral("2028-03-20"));
    TCTView* tela = Abre();
    ASSERT_NE(tela, nullptr);
    tela->dtpInicio->setDate(QDate(2028, 3, 1));
    tela->dtpFim->setDate(QDate(2028, 3, 31));
    EXPECT_EQ(tela->IDSelecionado(), marco);
    // Read after the dates were set by hand, since those changes may load the list too. The button
    // changes both dates and must still add exactly one load.
    int cargas = tela->Cargas();
    Aperta(tela->btnPeriodoAnterior);
    EXPECT_EQ(tela->dtpInicio->date(), QDate(2028, 2, 1));
    EXPECT_EQ(tela->dtpFim->date(), QDate(2028, 2, 29));
    EXPECT_EQ(tela->Cargas(), cargas + 1);
    EXPECT_EQ(tela->IDSelecionado(), fevereiro);

    // Do dia 15 para a frente: o mês seguinte inteiro.
    tela->dtpInicio->setDate(QDate(2028, 2, 15));
    // Counted again for the same reason. Moving on from 15 to 29 February must give 1 to 31 March;
    // adding a month to each date would give 15 to 29 March.
    cargas = tela->Cargas();
    Aperta(tela->btnPeriodoProximo);
    EXPECT_EQ(tela->dtpInicio->date(), QDate(2028, 3, 1));
    EXPECT_EQ(tela->dtpFim->date(), QDate(2028, 3, 31));
    EXPECT_EQ(tela->Cargas(), cargas + 1);
    EXPECT_EQ(tela->IDSelecionado(), marco);
}

// O documento autorizado ou cancelado sem o XML guardado (a consulta achou
// outra assinatura na SEFAZ, ou ele foi retomado sem o arquivo) se distingue
// dos outros na coluna Status e na linha de status.
TEST_F(CTListaTela, DocumentoSemOArquivoTemAMarca)
{
    // The first two cases differ only in the XML. The draft and the rejected one have no XML
    // either but must not get the mark, which is kept for situations 2 and 4.
    const struct {
        int situacao, cStat;
        bool comXML;
        const char* status;
    } casos[] = {
        {2, 100, true, "Autorizado [100]"},
        {2, 100, false, "Autorizado [100] - sem o XML no banco"},
        {4, 101, false, "Cancelado [101] - sem o XML no banco"},
        {0, 0, false, "Rascunho"},
        {3, 539, false, "Rejeitado [539]"},
    };
    QList<int> ids;
    for (const auto& c : casos) {
        const int id = CTe(57, c.situacao, QStringLiteral("2027-05-05"), QString(), c.cStat);
        // CTe() stores an XML for situations 2 and 4, so it has to be removed here for the cases
        // that go without it. For the draft and the rejected one it is null already.
        if (!c.comXML) banco.Executa(QStringLiteral("UPDATE CTE SET XML = NULL WHERE ID = %1").arg(id));
        ids << id;
    }
    TCTView* tela = Abre();
    ASSERT_NE(tela, nullptr);
    tela->dtpInicio->setDate(QDate(2027, 5, 1));
    tela->dtpFim->setDate(QDate(2027, 5, 31));
    // Also guards the loop: every case has its row, and no other document falls in this month.
    ASSERT_EQ(tela->BufDados->rowCount(), int(std::size(casos)));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(casos[i].status);
        Seleciona(tela, ids.at(i));
        // The row is taken from the grid, because the order in which the list shows the documents
        // need not be the order in which they were created.
        const int linha = tela->DBGridDados->currentIndex().row();
        EXPECT_EQ(VendasTela::Texto(tela->BufDados, linha, QStringLiteral("STATUS")), QString::fromUtf8(casos[i].status));
        // Only the beginning is compared, since the status line may go on after the status, as it
        // does with a rejection reason.
        EXPECT_TRUE(tela->LabelStatus->text().startsWith(QStringLiteral("Status: ") + QString::fromUtf8(casos[i].status)))
            << tela->LabelStatus->text().toStdString();
    }
}

TEST_F(CTListaTela, CorDaLinhaEDoStatusPelaSituacao)
{
    // An invalid QColor means the row has no colour of its own. The entries must stay in order of
    // situation, from 0 to 5, because the situation is used below as an index into both cStat and
    // ids.
    const struct {
        int situacao;
        QColor fundo, texto, status;
        const char* linhaStatus;
    } casos[] = {
        {0, QColor(), QColor(), QColor(0xFF, 0, 0), "Status: Rascunho"},
        {1, QColor(0xA9, 0xC9, 0xF5), QColor(0x00, 0x00, 0x80), QColor(0, 0, 0x80), "Status: Transmitindo"},
        {2, QColor(0xEF, 0xFB, 0xEF), QColor(0x00, 0x80, 0x00), QColor(0, 0x80, 0), "Status: Autorizado [100]"},
        {3, QColor(0xF5, 0xC9, 0xA9), QColor(0xC0, 0x30, 0x00), QColor(0xFF, 0, 0),
         "Status: Rejeitado [539] - Rejeicao: Duplicidade"},
        {4, QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0x00, 0x00), QColor(0, 0, 0x80), "Status: Cancelado [101]"},
        {5, QColor(0xDB, 0xA9, 0xF5), QColor(0x80, 0x00, 0x80), QColor(0, 0, 0x80), "Status: Denegado [301]"},
    };
    const int cStat[] = {0, 0, 100, 539, 101, 301};
    QList<int> ids;
    for (const auto& c : casos)
        ids << CTe(57, c.situacao, QStringLiteral("2027-05-05"),
                   c.situacao == 3 ? QStringLiteral("Rejeicao: Duplicidade") : QString(), cStat[c.situacao]);
    TCTView* tela = Abre();
    ASSERT_NE(tela, nullptr);
    tela->dtpInicio->setDate(QDate(2027, 5, 1));
    tela->dtpFim->setDate(QDate(2027, 5, 31));
    ASSERT_EQ(tela->BufDados->rowCount(), 6);
    auto* delegado = qobject_cast<QStyledItemDelegate*>(tela->DBGridDados->itemDelegate());
    ASSERT_NE(delegado, nullptr);
    // The background a cell has before the delegate touches it. The draft row must come out with
    // this same colour.
    const QColor fundoGrade = [&] {
        QStyleOptionViewItem o;
        o.initFrom(tela->DBGridDados);
        return o.backgroundBrush.color();
    }();
    for (const auto& c : casos) {
        Seleciona(tela, ids.at(c.situacao));
        EXPECT_EQ(tela->LabelStatus->text(), QString::fromUtf8(c.linhaStatus));
        EXPECT_EQ(tela->LabelStatus->palette().color(QPalette::WindowText), c.status) << c.situacao;
        const int linha = tela->DBGridDados->currentIndex().row();
        // The current row was read just before this. The selection is cleared so that the
        // highlight does not interfere with the colours being checked.
        tela->DBGridDados->selectionModel()->clearSelection();
        const TCoresSituacaoCT cores = tela->CoresLinha(linha);
        EXPECT_EQ(cores.Fundo, c.fundo) << c.situacao;
        EXPECT_EQ(cores.Texto, c.texto) << c.situacao;
        QStyleOptionViewItem opcao;
        opcao.initFrom(tela->DBGridDados);
        // initStyleOption is protected, and the using declaration in TEspiaDelegadoCT makes it
        // possible to take its address. The pointer still has the type of a QStyledItemDelegate
        // member, so it can be called on the grid's delegate, and as the function is virtual the
        // call reaches that delegate's own version.
        const auto prepara = &TEspiaDelegadoCT::initStyleOption;
        (delegado->*prepara)(&opcao, tela->BufDados->index(linha, 0));
        EXPECT_EQ(opcao.backgroundBrush.color(), c.fundo.isValid() ? c.fundo : fundoGrade) << c.situacao;
        // The draft sets no text colour, so there is nothing fixed to compare with in its case.
        if (c.texto.isValid()) {
            EXPECT_EQ(opcao.palette.color(QPalette::Text), c.texto) << c.situacao;
        }
    }
    EXPECT_EQ(tela->LabelStatus->toolTip(), QString());

    // Período vazio: "Status:" na cor do texto da janela.
    tela->dtpInicio->setDate(QDate(2020, 1, 1));
    tela->dtpFim->setDate(QDate(2020, 1, 31));
    EXPECT_EQ(tela->LabelQtdReg->text(), QStringLiteral("0 registro(s)"));
    EXPECT_EQ(tela->LabelStatus->text(), QStringLiteral("Status:"));
    EXPECT_EQ(tela->LabelStatus->palette().color(QPalette::WindowText),
              tela->palette().color(QPalette::WindowText));
}

TEST_F(CTListaTela, SemLinhaCadaBotaoAvisaENadaVaiParaAPonte)
{
    TCTView* tela = Abre();
    ASSERT_NE(tela, nullptr);
    // The test depends on an empty list. With a row present the buttons would act on it and not
    // give these warnings.
    ASSERT_EQ(tela->BufDados->rowCount(), 0);
    // Each warning is tied to the handler that gives it: the dialog title is "TCTView - " followed
    // by the handler's name, so a button wired to the wrong handler fails even if the text
    // matches.
    const struct {
        TBotao* botao;
        const char* tratador;
        const char* aviso;
    } casos[] = {
        {tela->btnClonar, "btnClonarClick", "Não há CT-e selecionado para clonar!"},
        {tela->btnExcluir, "btnExcluirClick", "Não há CT-e selecionado para excluir!"},
        {tela->btnTransmitir, "btnTransmitirClick", "Não há CT-e selecionado para transmitir!"},
        {tela->btnImprimir, "btnImprimirClick", "Não há CT-e selecionado para imprimir!"},
        {tela->btnConsultar, "btnConsultarClick", "Não há CT-e selecionado para consultar!"},
        {tela->btnCancelar, "btnCancelarClick", "Não há CT-e selecionado para cancelar!"},
        {tela->btnCartaCorrecao, "btnCartaCorrecaoClick", "Não há CT-e selecionado para a carta de correção!"},
        {tela->btnEventos, "btnEventosClick", "Não há CT-e selecionado para ver os eventos!"},
        {tela->btnEnviarEmail, "btnEnviarEmailClick", "Não há CT-e selecionado para enviar por e-mail!"},
        {tela->btnXMLs, "btnXMLsClick", "Não há CT-e selecionado para exportar!"},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        // This button asks for an option before it looks at the row, so the answer has to be
        // waiting or the warning would not be reached.
        if (c.botao == tela->btnXMLs) dialogos.RespondeOpcao(6);
        Aperta(c.botao);
        // The whole list is compared, so a second warning fails as well. It is an ASSERT because
        // the next line reads the last dialog, which must exist.
        ASSERT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)}) << c.tratador;
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TCTView - ") + QString::fromLatin1(c.tratador));
    }
    // Editar sem linha não faz nada.
    dialogos.Limpa();
    Aperta(tela->btnEditar);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    // Checked once at the end, since Chamadas is not cleared between presses: it covers every
    // button pressed above.
    EXPECT_TRUE(ponte->Chamadas.isEmpty()) << ponte->Chamadas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(janela->TelaAtual, TTelaId::CTe);
}

TEST_F(CTListaTela, RecusasPelaSituacao)
{
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    const int rascunho = CTe(57, 0, hoje);
    const int transmitindo = CTe(57, 1, hoje);
    const int autorizado = CTe(57, 2, hoje);
    TCTView* tela = Abre();
    ASSERT_NE(tela, nullptr);
    // Each button is paired with a situation it must refuse. Printing uses the one being
    // transmitted, because a draft can be printed, as the end of this test shows.
    const struct {
        int id;
        TBotao* botao;
        const char* tratador;
        const char* aviso;
    } casos[] = {
        {autorizado, tela->btnExcluir, "btnExcluirClick", "Somente CT-e em RASCUNHO pode ser excluído!"},
        {autorizado, tela->btnTransmitir, "btnTransmitirClick",
         "Somente CT-e em RASCUNHO ou REJEITADO pode ser transmitido!"},
        {transmitindo, tela->btnImprimir, "btnImprimirClick", "Este CT-e não tem documento para imprimir!"},
        {rascunho, tela->btnConsultar, "btnConsultarClick", "Só dá para consultar CT-e que já foi enviado à SEFAZ!"},
        {rascunho, tela->btnCancelar, "btnCancelarClick", "Somente CT-e AUTORIZADO pode ser cancelado!"},
        {transmitindo, tela->btnCartaCorrecao, "btnCartaCorrecaoClick",
         "Somente CT-e AUTORIZADO aceita carta de correção!"},
        {rascunho, tela->btnEnviarEmail, "btnEnviarEmailClick", "Somente CT-e AUTORIZADO pode ser enviado por e-mail!"},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        // The row is chosen again in every round, as the cases move between three documents and
        // the previous press may have changed the current row.
        Seleciona(tela, c.id);
        Aperta(c.botao);
        ASSERT_EQ(dialogos.Avisos(), QStringList{QString::fromUtf8(c.aviso)}) << c.tratador;
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TCTView - ") + QString::fromLatin1(c.tratador));
    }
    EXPECT_TRUE(ponte->Chamadas.isEmpty()) << ponte->Chamadas.join(QLatin1Char('\n')).toStdString();

    // O rascunho imprime (pré-visualização pela ponte).
    Seleciona(tela, rascunho);
    Aperta(tela->btnImprimir);
    // The exact list shows that this print is the first and only call to reach the bridge in the
    // whole test.
    EXPECT_EQ(ponte->Chamadas, QStringList{QStringLiteral("imprime %1").arg(rascunho)});
}

TEST_F(CTListaTela, TransmitirPerguntaChamaOControladorEFicaNaLinha)
{
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    // A second row is needed for the final check to mean something: in a list with a single row,
    // any reload would end up on the right one.
    const int outro = CTe(57, 2, hoje);
    const int id = CTe(57, 0, hoje);
    TCTView* tela = Abre();
    ASSERT_NE(tela, nullptr);
    Seleciona(tela, id);
    // Não: nada vai.
    dialogos.RespondeConfirma(false);
    Aperta(tela->btnTransmitir);
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
    // The question shows the number of the CT-e and not its database id, hence NumeroDe.
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Transmitir o CT-e nº %1 para a SEFAZ?").arg(NumeroDe(id)));
    // Sim: o controlador transmite, avisa a recusa, e a lista volta à mesma linha.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    Aperta(tela->btnTransmitir);
    EXPECT_EQ(ponte->Chamadas, QStringList{QStringLiteral("transmite %1").arg(id)});
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Sem resposta")});
    EXPECT_EQ(tela->IDSelecionado(), id);
    EXPECT_NE(outro, id);
}

// A SEFAZ que demora a responder não prende a janela: transmitir, consultar
// e cancelar rodam a chamada fora da thread da janela, com a caixa de espera
// dizendo o que está acontecendo, e o desfecho aparece no fim.
TEST_F(CTListaTela, SefazQueDemoraNaoPrendeAJanela)
{
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    const int rascunho = CTe(57, 0, hoje);
    const int autorizado = CTe(57, 2, hoje);
    TCTView* tela = Abre();
    ASSERT_NE(tela, nullptr);
    // Local to this test and shared with the bridge through a plain pointer, so every press that
    // may wait on it has to finish before the test returns.
    TRespostaPresa presa;
    ponte->Presa = &presa;
    // The last two cases use the same authorized CT-e, one after the other. This works because the
    // bridge's failed query leaves it authorized; in another situation the cancellation would be
    // refused before reaching the bridge.
    const struct {
        TBotao* botao;
        int ct;
        std::function<void()> roteiro;
        QString espera;
        const char* desfecho; // título do aviso do fim
    } casos[] = {
        {tela->btnTransmitir, rascunho, [&] { dialogos.RespondeConfirma(true); },
         QStringLiteral("Transmitindo o CT-e nº %1 para a SEFAZ...").arg(NumeroDe(rascunho)), "Emissão do CT-e"},
        {tela->btnConsultar, autorizado, [&] { dialogos.RespondeConfirma(true); },
         QStringLiteral("Consultando o CT-e na SEFAZ..."), "Consulta do CT-e"},
        {tela->btnCancelar, autorizado,
         [&] { dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("FRETE CANCELADO PELO TOMADOR")); },
         QStringLiteral("Cancelando o CT-e nº %1 na SEFAZ...").arg(NumeroDe(autorizado)), "Cancelamento do CT-e"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.botao->objectName().toStdString());
        dialogos.Limpa();
        Seleciona(tela, c.ct);
        // The answers are queued after Limpa and before the press, as the dialogs open during it.
        // Cancelling needs two, the confirmation and then the text of the reason.
        c.roteiro();
        // The button is pressed with the bridge's reply held back, and what was seen of the window
        // during the wait is returned for the check on the next line.
        const TJanelaNaEspera visto = FazComRespostaPresa(presa, [&] { Aperta(c.botao); });
        EXPECT_TRUE(EsperouNaCaixa(visto, c.espera));
        // No scripted answer may be left over; one still pending would mean that an expected
        // question was never asked.
        EXPECT_EQ(dialogos.Pendentes(), 0);
        EXPECT_EQ(dialogos.Ultimo().Titulo, QString::fromUtf8(c.desfecho));
    }
}

TEST_F(CTListaTela, NovoEditarEventosEFecharTrocamDeTela)
{
    const int id = CTe(57, 2, QDate::currentDate().toString(Qt::ISODate));
    TCTView* tela = Abre();
    ASSERT_NE(tela, nullptr);
    Seleciona(tela, id);
    Aperta(tela->btnEventos);
    EXPECT_EQ(janela->TelaAtual, TTelaId::CTEventos);

    // Esc na lista fecha e volta para a tela de retorno.
    tela = Abre();
    ASSERT_NE(tela, nullptr);
    // Read before the key press, because closing the screen may change it.
    const TTelaId voltar = janela->TelaVoltar;
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    Processa();
    EXPECT_EQ(janela->TelaAtual, voltar);
    // Without this, the check above would also pass if Esc did nothing and the return screen were
    // the list itself.
    EXPECT_NE(voltar, TTelaId::CTe);
}

TEST_F(CTListaTela, TodosOsBotoesAlcancaveisPeloTab)
{
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    CTe(57, 2, hoje);
    CTe(57, 0, hoje);
    TCTView* tela = Abre();
    ASSERT_NE(tela, nullptr);
    // Starts with every button of the screen, and each one is removed when the focus reaches it.
    // What is left at the end could not be reached.
    QList<TBotao*> faltam = tela->findChildren<TBotao*>();
    QApplication::setActiveWindow(tela->window());
    // Starting in the grid also checks that Tab gets out of it. A table view can use Tab to move
    // between cells, and then the focus would never reach the buttons.
    tela->DBGridDados->setFocus();
    // Tab goes round in a circle, so the limit of 100 steps ends the walk when some button is
    // never reached. It also stops if nothing has the focus, as there would be no widget to send
    // the key to.
    for (int i = 0; i < 100 && !faltam.isEmpty() && QApplication::focusWidget(); ++i) {
        if (auto* b = qobject_cast<TBotao*>(QApplication::focusWidget())) faltam.removeAll(b);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Names are compared and not a count, so a failure shows which buttons were left out.
    QStringList nomes;
    for (TBotao* b : faltam) nomes << b->objectName();
    EXPECT_EQ(nomes, QStringList());
}

} // namespace

}  // namespace ct_lista_tela_test
