// Tela de edição do CT-e aberta pela janela principal, sobre o banco de
// verdade: o rascunho numerado que nasce ao abrir, as abas e campos de cada
// modelo, o cabeçalho que vai e volta entre o banco e os controles sem mudar
// nada, os campos de ICMS e da partilha ligados pelo CST, UFs e indicador,
// as contas do IBS/CBS, os avisos das grades antes de o CT-e existir, os
// documentos anteriores em sequência e o fechar, tudo pelo teclado.
#include "data/QuorPermissoes.h"
#include "app/QuorTelas.h"
#include "widgets/libBotao.h"
#include "widgets/view.vendas_comum.h"
#include "app/view.principal.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/cte/dbo.cte.h"
#include "issuing/cte/model.cte.h"
#include "issuing/cte/model.cte_filhos.h"
#include "issuing/cte/view.cte_cadastro.h"
#include "bridge/QuorDoxCTe.h"
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "masterdata/view.cliente_cadastro.h"
#include "tests/support/RodaETab.h"
#include "tests/issuing_cte/CTeTeste.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <functional>

namespace c_te_cadastro_view_test {

namespace {

// Drives the editing screen inside a real main window. Tests open it with Edita, act through the
// helpers that send key events, and then compare the controls with the rows in the database. The
// helpers process pending events before returning, so a test can check the result on the next
// line.
class CTeCadastroTela : public TesteCTe {
protected:
    // Owns the main window. The pointers returned by Edita are borrowed from it, so they must not
    // be used after another screen is opened or after TearDown.
    std::unique_ptr<TPrincipalView> janela;
    // Copied while the fixture is built, before SetUp replaces the shared search function, so
    // TearDown can put the same one back.
    std::function<int()> buscaOriginal = TCTCadastroView::BuscaCliente();
    // ID that the replaced search returns. Zero stands for a search closed without a choice.
    int clienteDaBusca = 0;

    void SetUp() override
    {
        // The base fixture comes first because the inserts below already need its database.
        TesteCTe::SetUp();
        LimpaPermissoes();
        // The cache is shared by the whole process, so lists loaded by an earlier test must go
        // before the screen fills its combos from the rows inserted below.
        TQuorDB::LimpaCacheLista(QString());
        // Two cities in each of two states let the tests tell a change of city from a change of
        // state. CST 200 has a single classification, which is what allows the screen to choose it
        // without help.
        for (const char* l : {
                 "INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (4106902, 'CURITIBA', 'PR')",
                 "INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (4113700, 'LONDRINA', 'PR')",
                 "INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (3550308, 'SAO PAULO', 'SP')",
                 "INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (3509502, 'CAMPINAS', 'SP')",
                 "INSERT INTO CFOP (COD, DESCR) VALUES (5353, 'Prestação de serviço de transporte')",
                 "INSERT INTO CFOP (COD, DESCR) VALUES (6353, 'Prestação de serviço de transporte interestadual')",
                 "INSERT INTO CCLASSTRIB (COD, CST, DESCR, PRED_IBS, PRED_CBS, NFE, NFCE, CTE, CTEOS) "
                 "VALUES ('000001', '000', 'Tributação integral', 0, 0, TRUE, TRUE, TRUE, TRUE)",
                 "INSERT INTO CCLASSTRIB (COD, CST, DESCR, PRED_IBS, PRED_CBS, NFE, NFCE, CTE, CTEOS) "
                 "VALUES ('200030', '200', 'Transporte com redução', 60, 60, TRUE, FALSE, TRUE, TRUE)",
             })
            banco.Executa(QString::fromUtf8(l));
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        janela->setEnabled(true);
        janela->Logado = true;
        // The visibility tests depend on this size: Salvar and Fechar must fit in the window, and
        // the document grid must show a whole access key.
        janela->resize(1366, 768);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        // The defaults expected for a new document, such as ICMS CST 0, belong to this regime. It
        // is set before any editing screen is opened.
        Config->SetRegime(3);
        // The function reads the field at the moment of the search, so a test may change the
        // client after the screen is open. It holds a pointer to the fixture and must be replaced
        // before the fixture ends.
        TCTCadastroView::BuscaCliente() = [this] { return clienteDaBusca; };
    }
    void TearDown() override
    {
        // The window goes first, while the database and the settings its screens use still exist.
        janela.reset();
        // Widgets released with deleteLater are destroyed only when this event is delivered, and
        // processEvents does not deliver it here. Without this line they could outlive the
        // database closed at the end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TCTCadastroView::BuscaCliente() = buscaOriginal;
        // The window was destroyed above, so the pointer kept for the CT-e dialogs is cleared too.
        DefineJanelaCT(nullptr);
        TQuorDB::LimpaCacheLista(QString());
        LimpaPermissoes();
        TesteCTe::TearDown();
    }

    static void Processa()
    {
        // Handling one event may post others, such as a repaint or a change of focus. The extra
        // passes let those be handled before the test looks at the screen.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // A tela de edição aberta pela janela principal no modo e no CT-e dados.
    TCTCadastroView* Edita(TTelaId tela, int modo, int id = 0)
    {
        // ID and mode must be set before TrocaTela, which opens the screen with them. The tests
        // use mode 1 for a new CT-e, 2 for an existing one and 0 for neither.
        janela->IDTela = id;
        janela->ModoTela = modo;
        janela->TrocaTela(tela);
        Processa();
        // The result is null when the window ended on another screen, so every caller asserts it
        // before use. The click interval of the buttons is set to zero so that presses in quick
        // succession all count.
        auto* t = qobject_cast<TCTCadastroView*>(janela->FrameAtual.data());
        if (t)
            for (TBotao* b : t->findChildren<TBotao*>()) b->SetIntervaloClique(0);
        return t;
    }
    static bool AbaVisivel(TCTCadastroView* t, QWidget* aba)
    {
        // Asks the tab bar and not the page, since a page that is merely not the current one also
        // reports itself as not visible.
        return t->PageControlCTe->isTabVisible(t->PageControlCTe->indexOf(aba));
    }
    static void VaiPara(TCTCadastroView* t, QWidget* aba)
    {
        // Controls on a page that is not current are not visible and cannot take the focus. Tests
        // must come here before pressing a button, typing or checking visibility.
        t->PageControlCTe->setCurrentWidget(aba);
        Processa();
    }
    // O botão recebe o foco e é apertado com a barra de espaço.
    static void Aperta(TBotao* botao)
    {
        // Qt gives keyboard focus only inside the active window, so the window is activated before
        // setFocus. The same order is kept in the helpers below.
        QApplication::setActiveWindow(botao->window());
        botao->setFocus();
        QTest::keyClick(botao, Qt::Key_Space);
        Processa();
    }
    // Digita no campo e sai dele com Tab, como o usuário.
    static void Digita(QLineEdit* campo, const QString& texto)
    {
        QApplication::setActiveWindow(campo->window());
        campo->setFocus();
        // Selecting everything makes the typed text replace the old value. Without it, typing
        // "1000" over "0,00" would join the two.
        campo->selectAll();
        QTest::keyClicks(campo, texto);
        // Leaving the field is part of the action: formats, capitals and sums checked by the tests
        // appear only after the exit. Setting the text directly would skip the typing that some
        // calculations depend on.
        QTest::keyClick(campo, Qt::Key_Tab);
        Processa();
    }
    // Escolhe o item do combo pelo teclado (setas a partir do primeiro) e sai com Tab.
    static void Escolhe(QComboBox* combo, int id)
    {
        // The parameter is the data stored in the item, not its position, so callers pass codes
        // such as CST 60. The combo must be enabled and on the current page, because the loops
        // below advance only when it accepts the arrow keys.
        const int alvo = combo->findData(id);
        // A fatal assertion inside a helper ends only the helper. The test goes on, so a failure
        // here is usually followed by others from the lines that relied on the choice.
        ASSERT_GE(alvo, 0) << combo->objectName().toStdString() << " " << id;
        QApplication::setActiveWindow(combo->window());
        combo->setFocus();
        while (combo->currentIndex() < alvo) QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > alvo) QTest::keyClick(combo, Qt::Key_Up);
        // Arrow keys skip items that cannot be chosen, so the loops may stop beside the target.
        // This confirms that the exact item was reached before leaving the combo.
        ASSERT_EQ(combo->currentIndex(), alvo);
        QTest::keyClick(combo, Qt::Key_Tab);
        Processa();
    }
    // A linha de CTE e a de CTE_IBSCBS como texto, coluna a coluna (sem as de cadastro).
    QStringList Linha(int id)
    {
        // Selecting all columns means that a column added to either table enters the comparison by
        // itself. Names go with the values, so a failed comparison tells which column changed.
        QStringList r;
        TQuorDB db;
        for (const auto& [tabela, chave] : {std::pair{QStringLiteral("CTE"), QStringLiteral("ID")},
                                            std::pair{QStringLiteral("CTE_IBSCBS"), QStringLiteral("ID_CTE")}}) {
            db.Query.SetSQL(QStringLiteral("SELECT * FROM %1 WHERE %2 = :ID").arg(tabela, chave));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            db.Query.Open();
            if (db.Query.Eof()) {
                // An absent row leaves its own entry instead of an empty result, so losing the
                // IBS/CBS row shows up as a difference.
                r << tabela + QStringLiteral(": sem linha");
                continue;
            }
            for (int i = 0; i < db.Query.FieldCount(); ++i) {
                const QString nome = db.Query.Fields(i).Nome();
                // Null is written as "<NULL>" to keep it apart from an empty text. A save that
                // turned one into the other would otherwise pass as equal.
                r << tabela + QLatin1Char('.') + nome + QLatin1Char('=') +
                         (db.Query.Fields(i).IsNull() ? QStringLiteral("<NULL>") : db.Query.Fields(i).AsString());
            }
            db.Query.Close();
        }
        return r;
    }
};

// CT-e completo gravado pelo modelo, como a tela o deixaria (textos já
// normalizados, campos desligados zerados, total do documento somado); devolve o ID.
int GravaCompleto(int modelo)
{
    std::shared_ptr<ICT> ct;
    // Starts from the defaults the model gives to a new document, so fields not set below keep the
    // values of a normal draft.
    NovoCTModel()->preparaNovo(modelo, ct);
    ct->SetNATOP(QStringLiteral("PRESTACAO DE SERVICO DE TRANSPORTE"));
    ct->SetCFOP(QStringLiteral("6353"));
    ct->SetTPEMIS(1);
    ct->SetTPCTE(0);
    ct->SetFORPAG(1);
    ct->SetUFENV(QStringLiteral("PR"));
    ct->SetXMUNENV(QStringLiteral("CURITIBA"));
    ct->SetCMUNENV(4106902);
    ct->SetUFINI(QStringLiteral("PR"));
    ct->SetXMUNINI(QStringLiteral("LONDRINA"));
    ct->SetCMUNINI(4113700);
    ct->SetUFFIM(QStringLiteral("SP"));
    ct->SetXMUNFIM(QStringLiteral("CAMPINAS"));
    ct->SetCMUNFIM(3509502);
    ct->SetINDIETOMA(9);
    ct->SetTOMA_CNPJCPF(QStringLiteral("11222333000181"));
    ct->SetTOMA_IE(QStringLiteral("1234567890"));
    ct->SetTOMA_ISUF(QStringLiteral("123456789"));
    ct->SetTOMA_XNOME(QStringLiteral("TOMADOR LTDA"));
    ct->SetTOMA_XFANT(QStringLiteral("TOMADOR"));
    ct->SetTOMA_FONE(QStringLiteral("4133334444"));
    ct->SetTOMA_EMAIL(QStringLiteral("toma@exemplo.com.br"));
    ct->SetTOMA_XLGR(QStringLiteral("RUA XV DE NOVEMBRO"));
    ct->SetTOMA_NRO(QStringLiteral("100"));
    ct->SetTOMA_XCPL(QStringLiteral("SALA 2"));
    ct->SetTOMA_XBAIRRO(QStringLiteral("CENTRO"));
    ct->SetTOMA_CEP(80020310);
    ct->SetTOMA_UF(QStringLiteral("PR"));
    ct->SetTOMA_XMUN(QStringLiteral("CURITIBA"));
    ct->SetTOMA_CMUN(4106902);
    // DeBruto takes ten-thousandths, so 12345000 is 1234.50, while Currency(10) means ten whole
    // units. Mixing the two forms changes a value ten thousand times.
    ct->SetVTPREST(Currency::DeBruto(12345000)); // 1.234,50
    // 1200.00, different from the value of the service, so that a swap between the two fields
    // would be noticed.
    ct->SetVREC(Currency::DeBruto(12000000));
    // CST 91: os quatro valores só nas colunas _OUTRAUF.
    ct->SetICMS_CST(91);
    ct->SetICMS_INDSN(0);
    // The four values agree with each other: 1234.50 less 10% is 1111.05, and 12% of that is
    // 133.326, stored as 133.33.
    ct->SetICMS_PREDBC_OUTRAUF(Currency(10));
    ct->SetICMS_VBC_OUTRAUF(Currency::DeBruto(11110500));
    ct->SetICMS_PICMS_OUTRAUF(Currency(12));
    ct->SetICMS_VICMS_OUTRAUF(Currency::DeBruto(1333300));
    ct->SetICMS_VICMSDESON(Currency(5));
    ct->SetICMS_CBENEF(QStringLiteral("PR800001"));
    // Partilha: PR para SP, tomador não contribuinte.
    ct->SetDIF_VBCUFFIM(Currency::DeBruto(12345000));
    ct->SetDIF_PFCPUFFIM(Currency(2));
    ct->SetDIF_PICMSUFFIM(Currency(18));
    ct->SetDIF_PICMSINTER(Currency(12));
    // 2% of 1234.50 is 24.69. The next value is the difference between the rates, 18 less 12,
    // applied to the same base: 6% of 1234.50 is 74.07.
    ct->SetDIF_VFCPUFFIM(Currency::DeBruto(246900));
    ct->SetDIF_VICMSUFFIM(Currency::DeBruto(740700));
    ct->SetXCARACAD(QStringLiteral("CARGA SECA"));
    ct->SetXCARACSER(QStringLiteral("ENTREGA EXPRESSA"));
    ct->SetXEMI(QStringLiteral("MARIA"));
    // The bar separates lines in the stored text. The memo shows it as a line break, and saving
    // must bring the bar back for the row to stay equal.
    ct->SetXOBS(QStringLiteral("LINHA UM|LINHA DOIS"));
    ct->SetINFADFISCO(QStringLiteral("FISCO"));
    ct->SetVTOTTRIB(Currency::DeBruto(2100000));
    // Campos que a tela não mostra e que a gravação não pode apagar.
    ct->SetCIOT(QStringLiteral("123456789012"));
    ct->SetVPIS(Currency(7));
    ct->SetDIF_PICMSINTERPART(Currency(100));
    // The group returned belongs to the CT-e, so values set through it are saved together with the
    // document and nothing has to be handed back.
    auto g = ct->GetIBSCBS();
    g->SetIS_CST(2);
    g->SetIS_VALOR(Currency(3));
    if (modelo == 57) {
        ct->SetINDGLOBALIZADO(1);
        ct->SetRETIRA(0);
        ct->SetXDETRETIRA(QStringLiteral("RETIRA NO BALCAO"));
        ct->SetORIGCALC(QStringLiteral("LONDRINA"));
        ct->SetDESTCALC(QStringLiteral("CAMPINAS"));
        ct->SetREM_CNPJCPF(QStringLiteral("11222333000181"));
        ct->SetREM_XNOME(QStringLiteral("REMETENTE SA"));
        ct->SetREM_XFANT(QStringLiteral("REMETENTE"));
        ct->SetREM_UF(QStringLiteral("PR"));
        ct->SetREM_XMUN(QStringLiteral("LONDRINA"));
        ct->SetREM_CMUN(4113700);
        ct->SetDEST_CNPJCPF(QStringLiteral("52998224725"));
        ct->SetDEST_XNOME(QStringLiteral("JOSE DA SILVA"));
        ct->SetDEST_ISUF(QStringLiteral("987654321"));
        ct->SetDEST_UF(QStringLiteral("SP"));
        ct->SetDEST_XMUN(QStringLiteral("SAO PAULO"));
        ct->SetDEST_CMUN(3550308);
        ct->SetEXP_CNPJCPF(QStringLiteral("11222333000181"));
        ct->SetEXP_XNOME(QStringLiteral("EXPEDIDOR"));
        ct->SetREC_CNPJCPF(QStringLiteral("52998224725"));
        ct->SetREC_XNOME(QStringLiteral("RECEBEDOR"));
        ct->SetREC_CEP(13010000);
        ct->SetVCARGA(Currency(50000));
        ct->SetPROPRED(QStringLiteral("GRAOS"));
        ct->SetXOUTCAT(QStringLiteral("A GRANEL"));
        ct->SetVCARGAAVERB(Currency(45000));
        ct->SetRNTRC(QStringLiteral("12345678"));
        // IBS/CBS 200 com redução de 60%: alíquotas efetivas e valores.
        g->SetCST(200);
        g->SetCCLASSTRIB(QStringLiteral("200030"));
        g->SetVBC(Currency::DeBruto(12345000));
        g->SetPIBSUF(Currency::DeBruto(1000));
        g->SetPRED_IBS(Currency(60));
        // 0.1 less 60% is 0.04, and 0.04% of 1234.50 is 0.4938, stored as 0.49. The municipal part
        // goes from 0.05 to 0.02 and gives 0.25, so the IBS adds up to 0.74.
        g->SetPALIQEFET_IBSUF(Currency::DeBruto(400));
        g->SetVIBSUF(Currency::DeBruto(4900));
        g->SetPIBSMUN(Currency::DeBruto(500));
        g->SetPALIQEFET_IBSMUN(Currency::DeBruto(200));
        g->SetVIBSMUN(Currency::DeBruto(2500));
        g->SetVIBS(Currency::DeBruto(7400));
        g->SetPCBS(Currency::DeBruto(9000));
        g->SetPRED_CBS(Currency(60));
        g->SetPALIQEFET_CBS(Currency::DeBruto(3600));
        g->SetVCBS(Currency::DeBruto(44400));
        // 1234.50 plus 0.74 of IBS and 4.44 of CBS gives 1239.68. It must equal the sum the screen
        // makes, or saving would change the row.
        ct->SetVTOTDFE(Currency::DeBruto(12345000 + 7400 + 44400));
    } else {
        // CT-e OS: registro estadual (sem TAF) e fretamento eventual com hora.
        ct->SetTPSERV(6);
        ct->SetXDESCSERV(QStringLiteral("FRETAMENTO DE ONIBUS"));
        ct->SetQCARGA(Currency(42));
        // Only the state number is filled. The screen has no column for the kind of registration
        // to read back in this test, so it has to deduce the choice from the number that exists.
        ct->SetNROREGESTADUAL(QStringLiteral("1234567890123456789012345"));
        ct->SetVEIC_PLACA(QStringLiteral("ABC1D23"));
        ct->SetVEIC_RENAVAM(QStringLiteral("12345678901"));
        ct->SetVEIC_UF(QStringLiteral("PR"));
        ct->SetTPFRETAMENTO(1);
        // The 15 seconds are there to show that the time control keeps them, since a control that
        // worked only with hours and minutes would change the row on saving.
        ct->SetDHVIAGEM(QDateTime(QDate(2026, 12, 20), QTime(7, 30, 15)));
        g->SetCST(0);
        g->SetCCLASSTRIB(QStringLiteral("000001"));
        g->SetVBC(Currency::DeBruto(12345000));
        g->SetPIBSUF(Currency::DeBruto(1000));
        // No reduction here, so the nominal rates apply directly: 0.1% of 1234.50 is 1.23 and 0.9%
        // is 11.11. With the service value the total is 1246.84.
        g->SetVIBSUF(Currency::DeBruto(12300));
        g->SetPIBSMUN(Currency());
        g->SetVIBS(Currency::DeBruto(12300));
        g->SetPCBS(Currency::DeBruto(9000));
        g->SetVCBS(Currency::DeBruto(111100));
        ct->SetVTOTDFE(Currency::DeBruto(12345000 + 12300 + 111100));
    }
    // Stays zero when the model refuses to save, and the callers test for that before opening the
    // screen.
    int id = 0;
    NovoCTModel()->DefinirAcao(1).DefinirCT(ct).salvar(id);
    return id;
}

} // namespace

TEST_F(CTeCadastroTela, NovoAbreRascunhoNumeradoComAsAbasDoModelo)
{
    struct Caso {
        TTelaId tela;
        int modelo;
        const char* titulo;
    };
    // Both passes expect number 1 without resetting anything between them, which also shows that
    // each model has its own counter.
    for (const Caso& c : {Caso{TTelaId::CTeCadastro, 57, "CT-e (Modelo 57) nº 1 (rascunho)"},
                          Caso{TTelaId::CTeOSCadastro, 67, "CT-e OS (Modelo 67) nº 1 (rascunho)"}}) {
        SCOPED_TRACE(NumeroTela(c.tela));
        TCTCadastroView* t = Edita(c.tela, 1);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Modelo, c.modelo);
        EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
        // O rascunho já está gravado, com o número do contador do modelo.
        const int id = t->GetID();
        ASSERT_GT(id, 0);
        // Opened in mode 1, the screen changes to 2 once the draft is stored. Later saves must
        // update that row instead of inserting a second one.
        EXPECT_EQ(t->GetModo(), 2);
        EXPECT_EQ(Situacao(id), 0);
        EXPECT_EQ(NumeroDe(id), 1);
        EXPECT_EQ(t->EditNCT->text(), QStringLiteral("1"));
        EXPECT_EQ(t->LabelTitulo->text(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(t->LabelCapaSituacao->text(), QStringLiteral("Rascunho"));
        EXPECT_EQ(Texto(QStringLiteral("SELECT MODELO FROM CTE WHERE ID = %1").arg(id)), QString::number(c.modelo));
        EXPECT_EQ(t->PageControlCTe->currentWidget(), t->TabSheetInicio);

        // Abas e campos de cada modelo.
        const bool cte = c.modelo == 57;
        EXPECT_EQ(AbaVisivel(t, t->TabSheetServico), !cte);
        for (QWidget* aba : {t->TabSheetPartes, t->TabSheetCarga, t->TabSheetDocumentos, t->TabSheetDocAnt})
            EXPECT_EQ(AbaVisivel(t, aba), cte) << aba->objectName().toStdString();
        for (QWidget* aba : {t->TabSheetInicio, t->TabSheetDadosPrincipais, t->TabSheetValores, t->TabSheetICMS,
                             t->TabSheetIBSCBS, t->TabSheetCompl})
            EXPECT_TRUE(AbaVisivel(t, aba)) << aba->objectName().toStdString();
        for (QWidget* w : QList<QWidget*>{t->GroupBoxRemetente, t->ComboBoxIndGlobalizado, t->ComboBoxRetira,
                                          t->EditXDetRetira, t->EditOrigCalc, t->EditDestCalc, t->GroupBoxRodo,
                                          t->LabelResumoCarga, t->LabelResumoDoc, t->LabelResumoDocAnt}) {
            // isVisible is false for anything on a page that is not current, so the page that
            // holds each control is opened first. Otherwise the controls expected to be hidden
            // would pass for the wrong reason.
            VaiPara(t, w == t->GroupBoxRemetente || w == t->ComboBoxIndGlobalizado || w == t->ComboBoxRetira ||
                               w == t->EditXDetRetira
                           ? t->TabSheetDadosPrincipais
                       : w->objectName().startsWith(QLatin1String("LabelResumo")) ? t->TabSheetInicio
                                                                                   : t->TabSheetCompl);
            EXPECT_EQ(w->isVisible(), cte) << w->objectName().toStdString();
        }
        // Os CST de IBS/CBS só do CT-e OS.
        for (int cst : {222, 400, 820}) EXPECT_EQ(t->ComboBoxIBSCBSCST->findData(cst) >= 0, !cte) << cst;
        // These exist in both models. The entry with data -1 is a real item of the list, so it is
        // found at a valid position like the others.
        for (int cst : {-1, 0, 200, 410}) EXPECT_GE(t->ComboBoxIBSCBSCST->findData(cst), 0) << cst;
        // Padrões de um documento novo do regime normal.
        EXPECT_EQ(t->ComboBoxICMSCST->currentData().toInt(), 0);
        EXPECT_EQ(t->ComboBoxIndIEToma->currentData().toInt(), 9);
        EXPECT_EQ(t->ComboBoxTpEmis->currentData().toInt(), 1);
    }
}

TEST_F(CTeCadastroTela, CabecalhoCarregadoEGravadoVoltaIgualAoBanco)
{
    for (int modelo : {57, 67}) {
        SCOPED_TRACE(modelo);
        const int id = GravaCompleto(modelo);
        ASSERT_GT(id, 0) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
        // Taken before the screen opens, so it also catches changes made just by loading the
        // document.
        const QStringList antes = Linha(id);
        TCTCadastroView* t = Edita(modelo == 57 ? TTelaId::CTeCadastro : TTelaId::CTeOSCadastro, 2, id);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(t->LabelTitulo->text(),
                  (modelo == 57 ? QStringLiteral("CT-e (Modelo 57)") : QStringLiteral("CT-e OS (Modelo 67)")) +
                      QStringLiteral(" nº 1"));

        // O que os controles mostram.
        EXPECT_EQ(t->ComboBoxCFOP->currentText(), QStringLiteral("6353"));
        // The combo offers two cities for PR. Showing LONDRINA proves that the stored city was
        // selected and not simply the first one of the state.
        EXPECT_EQ(t->ComboBoxMunIniXMun->currentText(), QStringLiteral("LONDRINA"));
        EXPECT_EQ(t->Toma.CNPJCPF->text(), QStringLiteral("11.222.333/0001-81"));
        EXPECT_EQ(t->Toma.CEP->text(), QStringLiteral("80020-310"));
        EXPECT_EQ(t->ComboBoxICMSCST->currentData().toInt(), 91);
        EXPECT_EQ(t->EditICMSVBC->text(), QStringLiteral("1111,05")) << "CST 91 mostra o _OUTRAUF";
        // The rate comes from the _OUTRAUF column as well. The common columns were left alone by
        // GravaCompleto, so a reading from them would not give 12,00.
        EXPECT_EQ(t->EditICMSPICMS->text(), QStringLiteral("12,00"));
        EXPECT_TRUE(t->GroupBoxICMSUFFim->isEnabled());
        EXPECT_EQ(t->EditDifVICMSUFFim->text(), QStringLiteral("74,07"));
        EXPECT_EQ(t->MemoXObs->toPlainText(), QStringLiteral("LINHA UM\nLINHA DOIS"));
        if (modelo == 57) {
            EXPECT_EQ(t->ComboBoxIBSCBSCClassTrib->currentText(), QStringLiteral("200030"));
            EXPECT_EQ(t->EditIBSCBSPAliqEfetCBS->text(), QStringLiteral("0,3600"));
            EXPECT_EQ(t->EditVTotDFe->text(), QStringLiteral("1239,68"));
            EXPECT_EQ(t->Rem.XFant->text(), QStringLiteral("REMETENTE"));
            EXPECT_EQ(t->Rec.CEP->text(), QStringLiteral("13010-000"));
        } else {
            EXPECT_EQ(t->ComboBoxRodoOSRegistro->currentData().toInt(), 1) << "registro estadual preenchido";
            EXPECT_FALSE(t->EditTAF->isEnabled());
            EXPECT_TRUE(t->EditNroRegEstadual->isEnabled());
            EXPECT_TRUE(t->dtpDhViagem->isEnabled());
            // Checks the seconds too, which the comparison of the row after saving depends on.
            EXPECT_EQ(t->dtpHoraDhViagem->Hora(), QTime(7, 30, 15));
            EXPECT_EQ(t->EditVTotDFe->text(), QStringLiteral("1246,84"));
        }

        // Salvar: a linha gravada é a mesma, coluna a coluna (o CIOT, o PIS e o
        // IS, que a tela não mostra, ficam).
        Aperta(t->btnSalvar);
        EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
        // A successful save leaves the editor and returns to the list of the same model. Remaining
        // in the editor would mean a refusal.
        EXPECT_EQ(janela->TelaAtual, modelo == 57 ? TTelaId::CTe : TTelaId::CTeOS);
        EXPECT_EQ(Linha(id), antes);
        // Removes the document and puts both counters back to 1, in the loaded settings and in the
        // stored ones, so the next pass also finds number 1.
        banco.Executa(QStringLiteral("DELETE FROM CTE"));
        Config->LembraNFNumero(57, 1);
        Config->LembraNFNumero(67, 1);
        GravaConfig(QStringLiteral("NF_NUMERO_57"), QStringLiteral("1"));
        GravaConfig(QStringLiteral("NF_NUMERO_67"), QStringLiteral("1"));
    }
}

TEST_F(CTeCadastroTela, CSTDoICMSLigaSoOsCamposDoGrupoEZeraOsOutros)
{
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 1);
    ASSERT_NE(t, nullptr);
    VaiPara(t, t->TabSheetICMS);
    // The order of this list is the order of the digits in each case below. A field added or moved
    // here requires the same change in all nine strings.
    const QList<QLineEdit*> campos = {t->EditICMSVBC,      t->EditICMSPICMS,      t->EditICMSVICMS,
                                      t->EditICMSPRedBC,   t->EditICMSVCred,      t->EditICMSVBCSTRet,
                                      t->EditICMSPICMSSTRet, t->EditICMSVICMSSTRet, t->EditICMSVICMSDeson,
                                      t->EditICMSCBenef};
    // Ligados, na ordem de `campos`: base/alíquota/valor, redução, crédito, ST (3), desonerado e benefício.
    struct Caso {
        int cst;
        const char* ligados;
    };
    // Reading one case: "0000111111" for CST 60 turns off base, rate, value and reduction, and
    // turns on credit, the three ST fields, the exempted value and the benefit. "0000000000" for
    // CST 99 leaves nothing enabled.
    for (const Caso& c : {Caso{0, "1110000011"}, Caso{20, "1111000011"}, Caso{40, "0000000011"},
                          Caso{41, "0000000011"}, Caso{51, "0000000011"}, Caso{60, "0000111111"},
                          Caso{90, "1111100011"}, Caso{91, "1111000011"}, Caso{99, "0000000000"}}) {
        SCOPED_TRACE(c.cst);
        // Tudo preenchido antes da troca: o que desliga fica zerado.
        Escolhe(t->ComboBoxICMSCST, c.cst == 60 ? 90 : 60);
        // setText also works on disabled fields, so all ten start with something in them. A field
        // that is merely disabled and not cleared will then fail the check below.
        for (QLineEdit* e : campos) e->setText(e == t->EditICMSCBenef ? QStringLiteral("PR800001") : QStringLiteral("7,00"));
        Escolhe(t->ComboBoxICMSCST, c.cst);
        for (int i = 0; i < campos.size(); ++i) {
            const bool ligado = c.ligados[i] == '1';
            EXPECT_EQ(campos[i]->isEnabled(), ligado) << campos[i]->objectName().toStdString();
            if (!ligado) {
                // Amounts are cleared to "0,00", but the benefit is a code and becomes an empty
                // text.
                EXPECT_EQ(campos[i]->text(), campos[i] == t->EditICMSCBenef ? QString() : QStringLiteral("0,00"))
                    << campos[i]->objectName().toStdString();
            }
        }
    }

    // Nenhum CST escolhido grava 99 com o indicador do Simples.
    t->ComboBoxICMSCST->setCurrentIndex(-1);
    std::shared_ptr<ICT> ct;
    // MontaCT fills a new object from the controls without saving it, which lets the test see what
    // would be stored for a combo with no selection.
    t->MontaCT(ct);
    EXPECT_EQ(ct->GetICMS_CST(), 99);
    EXPECT_EQ(ct->GetICMS_INDSN(), 1);
}

TEST_F(CTeCadastroTela, PartilhaSoEmPrestacaoInterestadualParaNaoContribuinte)
{
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 1);
    ASSERT_NE(t, nullptr);
    struct Caso {
        const char* ini;
        const char* fim;
        int indIE;
        bool ligada;
    };
    // Only the first case keeps the group on. The others break one condition each: same state,
    // indicator 1, indicator 2 and no state of origin, which does not count as a different state.
    for (const Caso& c : {Caso{"PR", "SP", 9, true}, Caso{"PR", "PR", 9, false}, Caso{"PR", "SP", 1, false},
                          Caso{"PR", "SP", 2, false}, Caso{"", "SP", 9, false}}) {
        SCOPED_TRACE(std::string(c.ini) + ">" + c.fim + " " + std::to_string(c.indIE));
        // O usuário escolhe a UF e sai do combo.
        auto uf = [&](QComboBox* combo, QComboBox* proximo, const char* sigla) {
            QApplication::setActiveWindow(t->window());
            // The combo must hold the focus before the change, because moving the focus to the
            // next control afterwards is what produces the exit from the field.
            combo->setFocus();
            // For the empty abbreviation there is no state to find, so the combo is left without
            // one.
            combo->setCurrentIndex(combo->findText(QString::fromLatin1(sigla)));
            proximo->setFocus();
            Processa();
        };
        // Começa ligada e preenchida.
        VaiPara(t, t->TabSheetDadosPrincipais);
        Escolhe(t->ComboBoxIndIEToma, 9);
        uf(t->ComboBoxMunIniUF, t->ComboBoxMunIniXMun, "PR");
        uf(t->ComboBoxMunFimUF, t->ComboBoxMunFimXMun, "SP");
        // If the group were off at this point, the cases that expect it off would prove nothing.
        ASSERT_TRUE(t->GroupBoxICMSUFFim->isEnabled());
        t->EditDifVBCUFFim->setText(QStringLiteral("100,00"));
        t->EditDifVICMSUFIni->setText(QStringLiteral("3,00"));

        // O usuário muda as UFs e o indicador.
        uf(t->ComboBoxMunIniUF, t->ComboBoxMunIniXMun, c.ini);
        // In the first case the same states are chosen again and the 100,00 and 3,00 must survive,
        // so recalculating the condition may clear the values only when it stops being true.
        uf(t->ComboBoxMunFimUF, t->ComboBoxMunFimXMun, c.fim);
        Escolhe(t->ComboBoxIndIEToma, c.indIE);
        EXPECT_EQ(t->GroupBoxICMSUFFim->isEnabled(), c.ligada);
        EXPECT_EQ(t->EditDifVBCUFFim->text(), c.ligada ? QStringLiteral("100,00") : QStringLiteral("0,00"));
        EXPECT_EQ(t->EditDifVICMSUFIni->text(), c.ligada ? QStringLiteral("3,00") : QStringLiteral("0,00"));
    }
}

TEST_F(CTeCadastroTela, IBSCBSComReducaoCalculaAliquotasEfetivasValoresETotal)
{
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 1);
    ASSERT_NE(t, nullptr);
    VaiPara(t, t->TabSheetValores);
    // Remembered rather than written as a constant, because the point is only that changing the
    // service value leaves it alone.
    const QString recebeAntes = t->EditVRec->text();
    Digita(t->EditVTPrest, QStringLiteral("1234,5"));
    EXPECT_EQ(t->EditVTPrest->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(t->EditVRec->text(), recebeAntes) << "o valor a receber só muda pela mão do usuário";
    Digita(t->EditVRec, QStringLiteral("1000"));
    // The service value is typed a second time after the amount to receive was entered, which
    // would expose a copy made each time the field is left.
    Digita(t->EditVTPrest, QStringLiteral("1234,5"));
    EXPECT_EQ(t->EditVRec->text(), QStringLiteral("1000,00")) << "a receber digitado fica";

    // Sem CST nem classificação: o grupo desligado e o total do documento zero.
    VaiPara(t, t->TabSheetIBSCBS);
    EXPECT_FALSE(t->GroupBoxIBSCBSValores->isEnabled());
    // The service value is already 1234,50, yet the total is zero because no CST was chosen. The
    // end of this test shows the other side, where the choice exists and the taxes are zero.
    EXPECT_EQ(t->EditVTotDFe->text(), QStringLiteral("0,00"));

    // CST 200: a única classificação é escolhida sozinha, com as reduções dela.
    Escolhe(t->ComboBoxIBSCBSCST, 200);
    EXPECT_EQ(t->ComboBoxIBSCBSCClassTrib->currentText(), QStringLiteral("200030"));
    EXPECT_TRUE(t->GroupBoxIBSCBSValores->isEnabled());
    // The base is filled from the service value typed on the other page, so that page had to be
    // completed before choosing the CST.
    EXPECT_EQ(t->EditIBSCBSVBC->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(t->EditIBSCBSPRedIBS->text(), QStringLiteral("60,0000"));
    EXPECT_EQ(t->EditIBSCBSPRedCBS->text(), QStringLiteral("60,0000"));
    // Each Digita leaves the field, and the results depend on that. The three rates are nominal;
    // the effective ones are left to the screen.
    Digita(t->EditIBSCBSPIBSUF, QStringLiteral("0,1"));
    Digita(t->EditIBSCBSPIBSMun, QStringLiteral("0,05"));
    Digita(t->EditIBSCBSPCBS, QStringLiteral("0,9"));
    // Efetiva = alíquota x (1 - redução / 100), 4 casas; valor = efetiva x base / 100, 2 casas.
    EXPECT_EQ(t->EditIBSCBSPAliqEfetIBSUF->text(), QStringLiteral("0,0400"));
    EXPECT_EQ(t->EditIBSCBSPAliqEfetIBSMun->text(), QStringLiteral("0,0200"));
    EXPECT_EQ(t->EditIBSCBSPAliqEfetCBS->text(), QStringLiteral("0,3600"));
    // 0.04% of 1234.50 is 0.4938 and becomes 0,49; 0.02% gives 0.2469 and becomes 0,25. The IBS is
    // their sum, 0,74. For the CBS, 0.36% gives 4.4442, shown as 4,44.
    EXPECT_EQ(t->EditIBSCBSVIBSUF->text(), QStringLiteral("0,49"));
    EXPECT_EQ(t->EditIBSCBSVIBSMun->text(), QStringLiteral("0,25"));
    EXPECT_EQ(t->EditIBSCBSVIBS->text(), QStringLiteral("0,74"));
    EXPECT_EQ(t->EditIBSCBSVCBS->text(), QStringLiteral("4,44"));
    EXPECT_EQ(t->EditVTotDFe->text(), QStringLiteral("1239,68"));

    // Efetiva digitada à mão refaz os valores; a alíquota nominal depois refaz a efetiva.
    Digita(t->EditIBSCBSPAliqEfetCBS, QStringLiteral("0,5"));
    // 0.5% of 1234.50 is 6.1725, shown as 6,17. The nominal rate and the reduction stay as they
    // were, so the effective rate is now independent of them.
    EXPECT_EQ(t->EditIBSCBSVCBS->text(), QStringLiteral("6,17"));
    // The nominal rate was already 0,9. Typing the same number still rebuilds the effective rate,
    // so what counts is the typing and not a difference in value.
    Digita(t->EditIBSCBSPCBS, QStringLiteral("0,9"));
    EXPECT_EQ(t->EditIBSCBSPAliqEfetCBS->text(), QStringLiteral("0,3600"));
    EXPECT_EQ(t->EditIBSCBSVCBS->text(), QStringLiteral("4,44"));

    // O mesmo CST 200 num CT-e OS desliga e zera o grupo inteiro.
    TCTCadastroView* os = Edita(TTelaId::CTeOSCadastro, 1);
    ASSERT_NE(os, nullptr);
    VaiPara(os, os->TabSheetValores);
    Digita(os->EditVTPrest, QStringLiteral("1234,5"));
    VaiPara(os, os->TabSheetIBSCBS);
    Escolhe(os->ComboBoxIBSCBSCST, 200);
    // The classification is chosen here too, so the group being off depends on the model of the
    // document and not on the lack of a classification.
    EXPECT_EQ(os->ComboBoxIBSCBSCClassTrib->currentText(), QStringLiteral("200030"));
    EXPECT_FALSE(os->GroupBoxIBSCBSValores->isEnabled());
    EXPECT_EQ(os->EditIBSCBSVBC->text(), QStringLiteral("0,00"));
    EXPECT_EQ(os->EditIBSCBSPIBSUF->text(), QStringLiteral("0,0000"));
    EXPECT_EQ(os->EditIBSCBSPRedIBS->text(), QStringLiteral("0,0000"));
    EXPECT_EQ(os->EditVTotDFe->text(), QStringLiteral("1234,50")) << "CST e classificação escolhidos, tributos zero";
}

TEST_F(CTeCadastroTela, SemOCTeGravadoAsGradesAvisamEFecharNaoGrava)
{
    // Aberta sem modo de novo nem de edição: nenhum CT-e, ID 0.
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 0);
    ASSERT_NE(t, nullptr);
    // With ID 0 there is no parent row for the items of the grids, which is the condition that the
    // four buttons must check for themselves.
    EXPECT_EQ(t->GetID(), 0);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    struct Caso {
        TBotao* botao;
        QWidget* aba;
        const char* rotina;
        const char* texto;
    };
    for (const Caso& c : {Caso{t->btnCompAdicionar, t->TabSheetValores, "btnCompAdicionarClick",
                               "Grave o CT-e antes de incluir componentes do valor!"},
                          Caso{t->btnCargaAdicionar, t->TabSheetCarga, "btnCargaAdicionarClick",
                               "Grave o CT-e antes de incluir quantidades da carga!"},
                          Caso{t->btnDocAdicionar, t->TabSheetDocumentos, "btnDocAdicionarClick",
                               "Grave o CT-e antes de incluir documentos transportados!"},
                          Caso{t->btnDocAntAdicionar, t->TabSheetDocAnt, "btnDocAntAdicionarClick",
                               "Grave o CT-e antes de incluir documentos anteriores!"}}) {
        SCOPED_TRACE(c.rotina);
        // Cleared on each pass so that the count of one refers to this button alone.
        dialogos.Limpa();
        VaiPara(t, c.aba);
        Aperta(c.botao);
        ASSERT_EQ(dialogos.Dialogos().size(), 1);
        // The title carries the name of the routine. Renaming one of these slots requires the same
        // change in the text it reports and in this table.
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TCTCadastroView - ") + QString::fromLatin1(c.rotina));
        EXPECT_EQ(dialogos.Ultimo().Texto, QString::fromUtf8(c.texto));
    }
    dialogos.Limpa();
    Aperta(t->btnFechar);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(janela->TelaAtual, TTelaId::CTe);
    // Closing normally stores a draft. With no CT-e behind the screen it must not create one, so
    // the table stays empty.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE")), 0);
}

TEST_F(CTeCadastroTela, DocumentoAnteriorEmPapelMantemOEmitenteParaOProximo)
{
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 1);
    ASSERT_NE(t, nullptr);
    VaiPara(t, t->TabSheetDocAnt);
    EXPECT_TRUE(t->GroupBoxDocAntPapel->isEnabled());
    EXPECT_FALSE(t->GroupBoxDocAntEle->isEnabled());
    EXPECT_FALSE(t->btnDocAntExcluir->isEnabled());

    Digita(t->EditDocAntCNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(t->EditDocAntCNPJCPF->text(), QStringLiteral("11.222.333/0001-81"));
    Digita(t->EditDocAntIE, QStringLiteral("isento"));
    EXPECT_EQ(t->EditDocAntIE->text(), QStringLiteral("ISENTO"));
    Digita(t->EditDocAntIE, QStringLiteral("12.345.678-9"));
    EXPECT_EQ(t->EditDocAntIE->text(), QStringLiteral("123456789"));
    // Escolhe expects the data of the item, so the state is first located by its text and then
    // converted.
    Escolhe(t->ComboBoxDocAntUF, t->ComboBoxDocAntUF->itemData(t->ComboBoxDocAntUF->findText(QStringLiteral("PR"))).toInt());
    Digita(t->EditDocAntXNome, QStringLiteral("transportadora anterior"));
    EXPECT_EQ(t->EditDocAntXNome->text(), QStringLiteral("TRANSPORTADORA ANTERIOR"));

    // The issuer is typed only once, before the loop. The second document can be stored with it
    // only if the first insertion left those fields filled.
    for (const char* numero : {"123", "124"}) {
        Escolhe(t->ComboBoxDocAntTpDoc, 11);
        Digita(t->EditDocAntSerie, QStringLiteral("1"));
        Digita(t->EditDocAntNDoc, QString::fromLatin1(numero));
        t->dtpDocAntDEmi->SetData(QDate(2026, 12, 1));
        Aperta(t->btnDocAntAdicionar);
        ASSERT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
        // O emitente fica; o documento volta ao começo.
        EXPECT_EQ(t->EditDocAntCNPJCPF->text(), QStringLiteral("11.222.333/0001-81"));
        EXPECT_EQ(t->EditDocAntIE->text(), QStringLiteral("123456789"));
        EXPECT_EQ(t->ComboBoxDocAntUF->currentText(), QStringLiteral("PR"));
        EXPECT_EQ(t->EditDocAntXNome->text(), QStringLiteral("TRANSPORTADORA ANTERIOR"));
        EXPECT_EQ(t->ComboBoxDocAntTpDoc->currentIndex(), -1);
        EXPECT_TRUE(t->EditDocAntSerie->text().isEmpty());
        EXPECT_TRUE(t->EditDocAntNDoc->text().isEmpty());
        // The issue date returns to today instead of becoming empty, unlike the expected delivery
        // date on the documents page, which is cleared.
        EXPECT_EQ(t->dtpDocAntDEmi->Data(), QDate::currentDate());
        // The focus goes to the first field that needs typing again, so a sequence of documents
        // can be entered without passing through the issuer.
        EXPECT_EQ(QApplication::focusWidget(), t->ComboBoxDocAntTpDoc);
    }
    EXPECT_EQ(t->QtdDocAnt, 2);
    EXPECT_TRUE(t->btnDocAntExcluir->isEnabled());
    // The filter includes the issuer's registration and the typed date, so the count of two proves
    // that both rows received the kept issuer and that the date was not replaced by today's.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE_DOC_ANT WHERE ID_CTE = %1 AND TPDOC = 11 AND "
                                           "EMIT_IE = '123456789' AND DEMI = '2026-12-01'")
                                .arg(t->GetID())),
              2);

    // A forma eletrônica desliga o papel sem limpar; só a chave vai.
    Digita(t->EditDocAntSerie, QStringLiteral("9"));
    t->RadioDocAntEletronico->setFocus();
    // Space selects the focused radio button, as it would for a user without a mouse.
    QTest::keyClick(t->RadioDocAntEletronico, Qt::Key_Space);
    Processa();
    EXPECT_FALSE(t->GroupBoxDocAntPapel->isEnabled());
    EXPECT_TRUE(t->GroupBoxDocAntEle->isEnabled());
    // Disabling the paper group must not erase it: someone who chose the wrong form can go back
    // and find the typed data.
    EXPECT_EQ(t->EditDocAntSerie->text(), QStringLiteral("9"));

    // Excluir pede confirmação com o documento da linha.
    dialogos.RespondeConfirma(true);
    // The answer to the confirmation is set before the press, because the question is asked and
    // answered while the click is still being handled.
    Aperta(t->btnDocAntExcluir);
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(QStringLiteral("O documento \"")));
    EXPECT_EQ(t->QtdDocAnt, 1);
}

TEST_F(CTeCadastroTela, FecharGravaORascunhoENaoTocaNoAutorizado)
{
    // Rascunho: o que foi digitado vai ao banco ao fechar pelo Esc.
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 1);
    ASSERT_NE(t, nullptr);
    // Kept because the screen is closed before the row is read, and the pointer to it can no
    // longer be used by then.
    const int id = t->GetID();
    VaiPara(t, t->TabSheetDadosPrincipais);
    Digita(t->EditNatOp, QStringLiteral("frete de retorno"));
    // The key goes to the main window and not to a field, so this also checks that the window
    // passes Esc on to the screen it is showing.
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::CTe);
    EXPECT_EQ(Texto(QStringLiteral("SELECT NATOP FROM CTE WHERE ID = %1").arg(id)), QStringLiteral("FRETE DE RETORNO"));
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();

    // Autorizado: abre como rascunho, mostra a capa e fecha sem aviso e sem gravar.
    banco.Executa(QStringLiteral("UPDATE CTE SET SITUACAO = 2, CSTAT = 100, XMOTIVO = 'Autorizado o uso do CT-e', "
                                 "NPROT = '141260000000001', DATA_AUTORIZACAO = '2026-12-10 14:05:00', "
                                 "CHAVE = '41261211222333000181570010000000011000000010' WHERE ID = %1")
                      .arg(id));
    // Taken after the update above, so the authorization data are part of what must remain equal.
    const QStringList antes = Linha(id);
    t = Edita(TTelaId::CTeCadastro, 2, id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->LabelCapaSituacao->text(), QStringLiteral("Autorizado"));
    EXPECT_EQ(t->LabelCapaSituacao->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // The row holds the reason in mixed case, since it was written straight by SQL. The capitals
    // are therefore produced when the cover is shown.
    EXPECT_EQ(t->LabelCapaMotivo->text(), QStringLiteral("[100] AUTORIZADO O USO DO CT-E"));
    EXPECT_EQ(t->LabelCapaProtocolo->text(), QStringLiteral("Protocolo: 141260000000001  -  10/12/2026 14:05"));
    EXPECT_EQ(t->LabelCapaChave->text(), QStringLiteral("Chave: 41261211222333000181570010000000011000000010"));
    VaiPara(t, t->TabSheetIBSCBS);
    // A pending change is made on purpose. The editor of an authorized CT-e still accepts it, so
    // the equal row after Esc shows that closing discards it instead of finding nothing to store.
    Escolhe(t->ComboBoxIBSCBSCST, 0);
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    Processa();
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(janela->TelaAtual, TTelaId::CTe);
    EXPECT_EQ(Linha(id), antes);

    // Salvar um autorizado mostra a recusa do modelo e fica na tela.
    t = Edita(TTelaId::CTeCadastro, 2, id);
    // Opened again because Esc closed the previous screen. Here the attempt to save is explicit,
    // so the refusal is shown, while closing stayed silent.
    ASSERT_NE(t, nullptr);
    Aperta(t->btnSalvar);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Este CT-e está autorizado e não pode mais ser alterado!")});
    EXPECT_EQ(janela->TelaAtual, TTelaId::CTeCadastro);
    EXPECT_EQ(Linha(id), antes);
}

// A volta do Tab em cada aba do CT-e e do CT-e OS: cada controle à vista
// alcançado uma vez, em ordem de leitura.
TEST_F(CTeCadastroTela, TabPassaUmaVezPorCadaControleDeCadaAba)
{
    for (TTelaId tela : {TTelaId::CTeCadastro, TTelaId::CTeOSCadastro}) {
        SCOPED_TRACE(NumeroTela(tela));
        TCTCadastroView* t = Edita(tela, 1);
        ASSERT_NE(t, nullptr);
        QApplication::setActiveWindow(t->window());
        // The helper returns one text per fault and the result is compared with an empty text, so
        // a failure prints the whole list at once.
        EXPECT_EQ(roda_e_tab::FaltasDoTab(t).join(QLatin1Char('\n')).toStdString(), "");
    }
}

TEST_F(CTeCadastroTela, TodoBotaoECampoDeCadaAbaSeAlcancaPeloTab)
{
    for (TTelaId tela : {TTelaId::CTeCadastro, TTelaId::CTeOSCadastro}) {
        SCOPED_TRACE(NumeroTela(tela));
        TCTCadastroView* t = Edita(tela, 1);
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < t->PageControlCTe->count(); ++i) {
            // Hidden pages belong to the other model and cannot be reached by the user, so their
            // controls are not demanded.
            if (!t->PageControlCTe->isTabVisible(i)) continue;
            QWidget* aba = t->PageControlCTe->widget(i);
            SCOPED_TRACE(aba->objectName().toStdString());
            VaiPara(t, aba);
            // Os controles de dado e os botões ligados e visíveis desta aba.
            QList<QWidget*> faltam;
            // Collects the controls a user must be able to reach. The edit inside a spin box or
            // inside another edit is left out, since the outer control stands for it; disabled
            // controls and those that refuse focus are left out too.
            for (QWidget* w : aba->findChildren<QWidget*>())
                if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<TBotao*>(w) ||
                     qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)) &&
                    w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus &&
                    !qobject_cast<QLineEdit*>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                    faltam << w;
            QApplication::setActiveWindow(t->window());
            // Starts from the tab bar, just before the content of the page, so the walk follows
            // the same path as a user arriving there.
            t->PageControlCTe->setFocus();
            // The limit of 400 presses ends the walk when some control is never reached, since Tab
            // goes round in a circle. The names left over are then reported.
            for (int n = 0; n < 400 && !faltam.isEmpty() && QApplication::focusWidget(); ++n) {
                QWidget* f = QApplication::focusWidget();
                faltam.removeAll(f);
                // The focus may rest on the edit inside a composite control, so its parent counts
                // as reached too.
                if (f->parentWidget()) faltam.removeAll(f->parentWidget());
                QTest::keyClick(f, Qt::Key_Tab);
            }
            QStringList nomes;
            for (QWidget* w : faltam) nomes << w->objectName();
            EXPECT_TRUE(nomes.isEmpty()) << nomes.join(QLatin1Char(' ')).toStdString();
        }
        // Salvar e Fechar à vista na primeira aba, numa janela de 1366x768.
        VaiPara(t, t->TabSheetInicio);
        for (TBotao* b : {t->btnSalvar, t->btnFechar}) {
            EXPECT_TRUE(b->isVisible());
            // Converts the button's corner to window coordinates, because its own position is
            // relative to its parent. The whole rectangle must fit, so a button cut at the edge
            // fails.
            const QRect r(b->mapTo(janela.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(janela->rect().contains(r)) << b->objectName().toStdString();
        }
    }
}

namespace {

// Chave de 44 com o dígito verificador certo (módulo 11) para os 43 dados.
QString ComDigito(const QString& base43)
{
    // Adds digit times weight from right to left, with weights going from 2 to 9 and starting
    // again at 2. For the base ending in 00000001 used below, the sum is 314.
    int soma = 0;
    int peso = 2;
    for (int i = base43.size() - 1; i >= 0; --i) {
        soma += base43.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    // With 314 the remainder is 6 and the digit is 5.
    return base43 + QString::number(resto < 2 ? 0 : 11 - resto);
}

} // namespace

TEST_F(CTeCadastroTela, TomadorEParticipantesPelaBuscaELimpeza)
{
    banco.Executa(QStringLiteral(
        "INSERT INTO CLIENTES (RAZAO, FANTASIA, CNPJ, IE, INDIEDEST, UF, MUNICIPIO, CEP, LOGRADOURO, NUMERO, BAIRRO, "
        "TEL1, EMAIL, ATIVO) VALUES ('CLIENTE SA', 'CLIENTE', '11222333000181', '9012345678', 1, 'SP', 'CAMPINAS', "
        "13010000, 'RUA DAS FLORES', '10', 'CENTRO', '1933334444', 'cliente@exemplo.com.br', TRUE)"));
    // The client was inserted just above, so the highest ID is its own. The replaced search will
    // return it when the button is pressed.
    clienteDaBusca = int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM CLIENTES")));
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 1);
    ASSERT_NE(t, nullptr);
    VaiPara(t, t->TabSheetDadosPrincipais);
    Digita(t->Toma.ISUF, QStringLiteral("12345678"));
    Aperta(t->Toma.btnBusca);
    EXPECT_EQ(t->Toma.CNPJCPF->text(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(t->Toma.XNome->text(), QStringLiteral("CLIENTE SA"));
    EXPECT_EQ(t->Toma.XFant->text(), QStringLiteral("CLIENTE"));
    EXPECT_EQ(t->Toma.CEP->text(), QStringLiteral("13010-000"));
    EXPECT_EQ(t->Toma.UF->currentText(), QStringLiteral("SP"));
    EXPECT_EQ(t->Toma.XMun->currentText(), QStringLiteral("CAMPINAS"));
    // The client was inserted without a city code, so the code here can only come from finding
    // CAMPINAS by name in the list for SP.
    EXPECT_EQ(t->Toma.XMun->currentData().toInt(), 3509502);
    EXPECT_EQ(t->ComboBoxIndIEToma->currentData().toInt(), 1) << "o indicador do cliente";
    // Either colour is accepted. The test asks only whether the number was checked once the state
    // was known, not whether this number is valid.
    EXPECT_TRUE(CorFundo(t->Toma.IE) == CorCampoValido || CorFundo(t->Toma.IE) == CorCampoInvalido)
        << "a IE é colorida com a UF";

    // Destinatário pela busca: sem fantasia (não há) e sem mexer no SUFRAMA.
    VaiPara(t, t->TabSheetPartes);
    Digita(t->Dest.ISUF, QStringLiteral("87654321"));
    Aperta(t->Dest.btnBusca);
    EXPECT_EQ(t->Dest.XNome->text(), QStringLiteral("CLIENTE SA"));
    // Typed before the search and not part of what the search brings, so it must remain.
    EXPECT_EQ(t->Dest.ISUF->text(), QStringLiteral("87654321"));
    // Limpar o destinatário guarda o SUFRAMA; limpar o tomador o apaga.
    Aperta(t->Dest.btnLimpar);
    EXPECT_TRUE(t->Dest.XNome->text().isEmpty());
    EXPECT_EQ(t->Dest.UF->currentIndex(), -1);
    EXPECT_EQ(t->Dest.ISUF->text(), QStringLiteral("87654321"));
    VaiPara(t, t->TabSheetDadosPrincipais);
    Aperta(t->Toma.btnLimpar);
    EXPECT_TRUE(t->Toma.CNPJCPF->text().isEmpty());
    EXPECT_TRUE(t->Toma.ISUF->text().isEmpty());
    // With the field empty the colour must be neither of the two, since a leftover colour would be
    // judging a number that is no longer there.
    EXPECT_NE(CorFundo(t->Toma.IE), CorCampoValido);
    EXPECT_NE(CorFundo(t->Toma.IE), CorCampoInvalido);
    EXPECT_EQ(t->ComboBoxIndIEToma->currentData().toInt(), 1) << "o indicador não muda";

    // A IE do tomador: "ISENTO" fica como foi digitado; o resto, só os dígitos.
    const auto confereIE = [](TParteCT& parte) {
        // Covers lower case, spaces around the word and a number with dots. Only the exact word is
        // kept as text; anything else is reduced to its digits.
        for (const auto& [digitada, fica] : {std::pair{"isento", "ISENTO"}, std::pair{" ISENTO ", "ISENTO"},
                                             std::pair{"110.042.490.114", "110042490114"}}) {
            Digita(parte.IE, QString::fromLatin1(digitada));
            EXPECT_EQ(parte.IE->text(), QString::fromLatin1(fica)) << digitada;
        }
    };
    confereIE(t->Toma);
    // Busca sem escolha não muda nada.
    clienteDaBusca = 0;
    // Typed after the search started returning zero. If a search without a choice cleared or
    // refilled the party, this name would be lost.
    Digita(t->Toma.XNome, QStringLiteral("manual"));
    Aperta(t->Toma.btnBusca);
    EXPECT_EQ(t->Toma.XNome->text(), QStringLiteral("MANUAL"));
}

// "ISENTO" digitado na IE de cada parte (em minúsculas, como o usuário
// digita) fica na tela, vai para o banco e sai no XML como foi digitado: o
// leiaute aceita o literal nas cinco partes do CT-e.
TEST_F(CTeCadastroTela, IEIsentoDeCadaParteVaiAoBancoEAoXml)
{
    const int id = GravaCompleto(57);
    ASSERT_GT(id, 0) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 2, id);
    ASSERT_NE(t, nullptr);
    VaiPara(t, t->TabSheetDadosPrincipais);
    Escolhe(t->ComboBoxIndIEToma, 1);
    // One table guides the three stages: typing on the screen, the column in the database and the
    // group in the XML. A new party needs only one more line here.
    const struct {
        const char* coluna;
        const char* grupo;
        TParteCT* parte;
        QWidget* aba;
    } partes[] = {
        {"TOMA_IE", "toma4", &t->Toma, t->TabSheetDadosPrincipais}, {"REM_IE", "rem", &t->Rem, t->TabSheetDadosPrincipais},
        {"DEST_IE", "dest", &t->Dest, t->TabSheetPartes},           {"EXP_IE", "exped", &t->Exp, t->TabSheetPartes},
        {"REC_IE", "receb", &t->Rec, t->TabSheetPartes},
    };
    for (const auto& p : partes) {
        SCOPED_TRACE(p.coluna);
        VaiPara(t, p.aba);
        Digita(p.parte->IE, QStringLiteral("isento"));
        EXPECT_EQ(p.parte->IE->text(), QStringLiteral("ISENTO"));
    }
    Aperta(t->btnSalvar);
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();

    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(id, ct);
    // A failed search leaves the pointer null, and the next lines use the object.
    ASSERT_TRUE(ct);
    const QStringList linha = Linha(id);
    auto componente = NovoComponenteCTe(57);
    // Date and time zone are fixed, so the XML does not depend on the machine or on the moment
    // when the test runs.
    MontaCTe(*componente, *ct, QDateTime(QDate(2026, 12, 13), QTime(9, 30), QTimeZone("America/Sao_Paulo")));
    ASSERT_EQ(componente->Conhecimentos().Count(), 1);
    const QString xml = componente->Conhecimentos().Items(0).GerarXML();
    for (const auto& p : partes) {
        SCOPED_TRACE(p.coluna);
        EXPECT_TRUE(linha.contains(QStringLiteral("CTE.%1=ISENTO").arg(QLatin1String(p.coluna))))
            << linha.join(QLatin1Char('\n')).toStdString();
        const QString grupo = QString::fromLatin1(p.grupo);
        // The inner condition stops the search at the closing tag of the group, so the IE of
        // another party cannot satisfy this one. The option lets the dot also cross line breaks.
        const QRegularExpression ie(QStringLiteral("<%1>(?:(?!</%1>).)*<IE>ISENTO</IE>").arg(grupo),
                                    QRegularExpression::DotMatchesEverythingOption);
        EXPECT_TRUE(ie.match(xml).hasMatch()) << xml.toStdString();
    }
}

// A parte preenchida pelo cliente ganha o município pelo código do IBGE do
// cadastro, qualquer que seja o nome gravado nele; sem código, pelo nome. A
// UF trocada tira na hora o município de outra UF.
TEST_F(CTeCadastroTela, ParteDoClienteTemOMunicipioPeloCodigo)
{
    // The last case has the code of LONDRINA, in PR, for a client in SP. The code does not belong
    // to the client's state, so the name decides and CAMPINAS is shown.
    const struct {
        const char* caso;
        const char* municipio;
        int codigo;
        const char* mostrado;
        int codigoMostrado;
    } casos[] = {
        {"nome com a UF", "CAMPINAS - SP", 3509502, "CAMPINAS", 3509502},
        {"nome de outro jeito", "Campinas (SP)", 3509502, "CAMPINAS", 3509502},
        {"sem código, pelo nome", "campinas", 0, "CAMPINAS", 3509502},
        {"código de outra UF", "CAMPINAS", 4113700, "CAMPINAS", 3509502},
    };
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 1);
    ASSERT_NE(t, nullptr);
    VaiPara(t, t->TabSheetPartes);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The previous client is removed so that each pass has only the one with the city written
        // in the form under test.
        banco.Executa(QStringLiteral("DELETE FROM CLIENTES WHERE CNPJ = '11222333000181'"));
        banco.Executa(QStringLiteral("INSERT INTO CLIENTES (RAZAO, CNPJ, UF, MUNICIPIO, COD_MUNIC, ATIVO) VALUES "
                                     "('CLIENTE SA', '11222333000181', 'SP', '%1', %2, TRUE)")
                          .arg(QString::fromUtf8(c.municipio))
                          .arg(c.codigo));
        clienteDaBusca = int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM CLIENTES")));
        // Without clearing, the CAMPINAS of the previous pass could remain on the screen and hide
        // a search that filled nothing.
        Aperta(t->Dest.btnLimpar);
        Aperta(t->Dest.btnBusca);
        EXPECT_EQ(t->Dest.UF->currentText(), QStringLiteral("SP"));
        EXPECT_EQ(t->Dest.XMun->currentText(), QString::fromUtf8(c.mostrado));
        // A combo may show a text with no item selected. In that case 0 is compared, so showing
        // the right name without its code also fails.
        EXPECT_EQ(t->Dest.XMun->currentIndex() >= 0 ? t->Dest.XMun->currentData().toInt() : 0, c.codigoMostrado);
    }

    // Outra UF escolhida (sem sair do combo): a lista é a dela e o município
    // de SP sai da tela.
    t->Dest.UF->setCurrentIndex(t->Dest.UF->findText(QStringLiteral("PR")));
    EXPECT_EQ(t->Dest.XMun->currentText(), QString());
    // Checks that the list was reloaded for PR, and not just that the old city was erased.
    EXPECT_EQ(t->Dest.XMun->findText(QStringLiteral("LONDRINA")) >= 0, true);
}

TEST_F(CTeCadastroTela, ComponentesCargaEDocumentosPelasGrades)
{
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 1);
    ASSERT_NE(t, nullptr);
    const int id = t->GetID();

    VaiPara(t, t->TabSheetValores);
    EXPECT_FALSE(t->btnCompExcluir->isEnabled());
    Digita(t->EditCompXNome, QStringLiteral("pedagio"));
    Digita(t->EditCompVComp, QStringLiteral("1234,5"));
    Aperta(t->btnCompAdicionar);
    EXPECT_EQ(t->QtdComp, 1);
    // The label separates thousands with a dot, unlike the edit fields, which show 1234,50.
    EXPECT_EQ(t->LabelCompTotal->text(), QStringLiteral("Componentes: R$ 1.234,50"));
    EXPECT_TRUE(t->EditCompXNome->text().isEmpty());
    // The name is emptied but the value returns to zero, ready for the next component.
    EXPECT_EQ(t->EditCompVComp->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(t->btnCompExcluir->isEnabled());

    VaiPara(t, t->TabSheetCarga);
    Escolhe(t->ComboBoxCUnid, 1);
    Digita(t->EditTpMed, QStringLiteral("peso bruto"));
    Digita(t->EditQCarga, QStringLiteral("10,5"));
    // Quantities use four decimal places, while money uses two.
    EXPECT_EQ(t->EditQCarga->text(), QStringLiteral("10,5000"));
    Aperta(t->btnCargaAdicionar);
    EXPECT_EQ(t->QtdCarga, 1);
    EXPECT_EQ(t->ComboBoxCUnid->currentIndex(), -1);
    EXPECT_EQ(t->EditQCarga->text(), QStringLiteral("0,0000"));
    EXPECT_EQ(QApplication::focusWidget(), t->ComboBoxCUnid);
    // Excluir a única quantidade desliga o botão.
    dialogos.RespondeConfirma(true);
    Aperta(t->btnCargaExcluir);
    // The question names the item as it was stored, in capitals, although it was typed in lower
    // case.
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("A quantidade \"PESO BRUTO\" será removida do CT-e. Confirma?"));
    EXPECT_EQ(t->QtdCarga, 0);
    EXPECT_FALSE(t->btnCargaExcluir->isEnabled());

    // Chave colada com o prefixo: fica só a chave; a cor diz se vale.
    VaiPara(t, t->TabSheetDocumentos);
    const QString chave = ComDigito(QStringLiteral("4126121122233300018155001000000001100000001"));
    // Pasted as it appears in an XML identifier, with three letters before the 44 digits. The
    // field must drop them without losing the end of the key.
    Digita(t->EditDocChave, QStringLiteral("NFe") + chave);
    EXPECT_EQ(t->EditDocChave->text(), chave);
    EXPECT_EQ(CorFundo(t->EditDocChave), CorCampoValido);
    QString errada = chave;
    // Moves only the last digit to the next one, here from 5 to 6, with 9 going back to 0. Length
    // and content stay valid, so the check digit is the single cause of the refusal.
    errada[43] = QChar(u'0' + (chave.at(43).digitValue() + 1) % 10);
    Digita(t->EditDocChave, errada);
    EXPECT_EQ(CorFundo(t->EditDocChave), CorCampoInvalido);
    Aperta(t->btnDocAdicionar);
    EXPECT_EQ(t->QtdDoc, 0) << "o modelo recusa a chave";
    EXPECT_EQ(t->EditDocChave->text(), errada) << "a entrada fica para corrigir";
    // The refused key left its warning in the list. It is cleared so the next check concerns only
    // the corrected key.
    dialogos.Limpa();
    Digita(t->EditDocChave, chave);
    t->dtpDocDPrev->SetData(QDate(2026, 12, 24));
    Aperta(t->btnDocAdicionar);
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(t->QtdDoc, 1);
    EXPECT_TRUE(t->EditDocChave->text().isEmpty());
    EXPECT_TRUE(t->dtpDocDPrev->Vazia());
    // Confirms that the date typed for the first document reached the row even though the field
    // was emptied right after the insertion.
    EXPECT_EQ(Texto(QStringLiteral("SELECT DPREV FROM CTE_DOC WHERE ID_CTE = %1").arg(id)), QStringLiteral("24/12/2026"));

    // O resumo da primeira aba conta as linhas.
    VaiPara(t, t->TabSheetInicio);
    EXPECT_EQ(t->LabelResumoComp->text(), QStringLiteral("Componentes: 1"));
    EXPECT_EQ(t->LabelResumoDoc->text(), QStringLiteral("Documentos transportados: 1"));
    // Zero because the only quantity was removed above, so the summary follows deletions as well
    // as insertions.
    EXPECT_EQ(t->LabelResumoCarga->text(), QStringLiteral("Itens de carga: 0"));
}

// O CT-e reaberto monta a grade dos documentos com a aba escondida: a chave
// de acesso da NF-e fica inteira à vista na tela de 1366x768.
TEST_F(CTeCadastroTela, ChaveDoDocumentoInteiraNoCTeReaberto)
{
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 1);
    ASSERT_NE(t, nullptr);
    const int id = t->GetID();
    const QString chave = ComDigito(QStringLiteral("4126121122233300018155001000000001100000001"));
    // Inserted through the model and not through the screen, so the grid receives the row only
    // when the CT-e is opened again and its page is still hidden.
    ASSERT_TRUE(NovoCTDocModel()->adicionaNFe(id, chave, QString(), QDate()));
    t = Edita(TTelaId::CTeCadastro, 2, id);
    ASSERT_NE(t, nullptr);
    VaiPara(t, t->TabSheetDocumentos);
    // The column is found by name, so changing the order of the grid does not affect the test.
    const int coluna = VendasTela::Coluna(t->BufDoc, QStringLiteral("CHAVE"));
    ASSERT_GE(coluna, 0);
    ASSERT_EQ(t->BufDoc->rowCount(), 1);
    // The key is measured with the font of the grid itself, so the minimum width follows the font
    // in use.
    EXPECT_GE(t->DBGridDoc->columnWidth(coluna), QFontMetrics(t->DBGridDoc->font()).horizontalAdvance(chave))
        << "a chave de acesso cortada na grade";
}

TEST_F(CTeCadastroTela, ServicoDoCTeOSRegistroEFretamento)
{
    TCTCadastroView* t = Edita(TTelaId::CTeOSCadastro, 1);
    ASSERT_NE(t, nullptr);
    VaiPara(t, t->TabSheetServico);
    // A new document starts with the first kind of registration, so only its number is enabled,
    // and with no charter that asks for a travel date.
    EXPECT_TRUE(t->EditTAF->isEnabled());
    EXPECT_FALSE(t->EditNroRegEstadual->isEnabled());
    EXPECT_FALSE(t->dtpDhViagem->isEnabled());

    struct Caso {
        int registro;
        int fretamento;
        QDate data;
        QTime hora;
        const char* taf;
        const char* estadual;
        QDateTime viagem;
    };
    const QDate dia(2026, 12, 20);
    // Without a time the trip starts at midnight, but without a date there is no trip, even when a
    // time was given. Charter types other than 1 discard both.
    for (const Caso& c : {Caso{0, 1, dia, QTime(), "123456789012", "", QDateTime(dia, QTime(0, 0))},
                          Caso{0, 1, dia, QTime(8, 15, 0), "123456789012", "", QDateTime(dia, QTime(8, 15))},
                          Caso{1, 2, dia, QTime(8, 15, 0), "", "1234567890123456789012345", QDateTime()},
                          Caso{1, 0, dia, QTime(8, 15, 0), "", "1234567890123456789012345", QDateTime()},
                          Caso{0, 1, QDate(), QTime(8, 15, 0), "123456789012", "", QDateTime()}}) {
        SCOPED_TRACE(std::to_string(c.registro) + "/" + std::to_string(c.fretamento));
        // Os dois números digitados; a escolha do registro apaga o outro.
        Escolhe(t->ComboBoxRodoOSRegistro, 0);
        Digita(t->EditTAF, QStringLiteral("123456789012"));
        Escolhe(t->ComboBoxRodoOSRegistro, 1);
        EXPECT_TRUE(t->EditTAF->text().isEmpty());
        Digita(t->EditNroRegEstadual, QStringLiteral("1234567890123456789012345"));
        // The second choice ended on the state number, so cases with registration 0 must go back,
        // which erases that number and requires the first one to be typed again.
        if (c.registro == 0) {
            Escolhe(t->ComboBoxRodoOSRegistro, 0);
            EXPECT_TRUE(t->EditNroRegEstadual->text().isEmpty());
            Digita(t->EditTAF, QStringLiteral("123456789012"));
        }
        // Type 1 comes first because it is what enables the date. With date and time filled,
        // changing to 2 or 0 shows that they are cleared and not just disabled.
        Escolhe(t->ComboBoxTpFretamento, 1);
        ASSERT_TRUE(t->dtpDhViagem->isEnabled());
        t->dtpDhViagem->SetData(c.data);
        t->dtpHoraDhViagem->SetHora(c.hora);
        Escolhe(t->ComboBoxTpFretamento, c.fretamento);
        EXPECT_EQ(t->dtpDhViagem->isEnabled(), c.fretamento == 1);
        if (c.fretamento != 1) {
            EXPECT_TRUE(t->dtpDhViagem->Vazia());
        }

        std::shared_ptr<ICT> ct;
        t->MontaCT(ct);
        // The test never touches the kind of service, so 6 is the default of the screen.
        EXPECT_EQ(ct->GetTPSERV(), 6);
        EXPECT_EQ(ct->GetTAF(), QString::fromLatin1(c.taf));
        EXPECT_EQ(ct->GetNROREGESTADUAL(), QString::fromLatin1(c.estadual));
        EXPECT_EQ(ct->GetTPFRETAMENTO(), c.fretamento);
        // An invalid QDateTime means that no trip will be stored, and two invalid ones compare as
        // equal.
        EXPECT_EQ(ct->GetDHVIAGEM(), c.viagem);
    }
}

// O valor do ICMS sai da base vezes a alíquota quando o usuário sai de uma
// delas depois de digitar; o valor acertado à mão fica enquanto nem a base nem
// a alíquota são digitadas de novo.
TEST_F(CTeCadastroTela, ValorDoICMSCalculadoAoSairDaBaseOuDaAliquota)
{
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 1);
    ASSERT_NE(t, nullptr);
    VaiPara(t, t->TabSheetICMS);
    Escolhe(t->ComboBoxICMSCST, 0);
    struct Caso {
        const char* base;
        const char* aliquota;
        const char* valor;
    };
    // 12% of 333.33 is 39.9996, which must round to 40,00. The zero base comes last to show that
    // the earlier value does not remain.
    for (const Caso& c : {Caso{"1000", "12", "120,00"}, Caso{"333,33", "12", "40,00"}, Caso{"1500", "7", "105,00"},
                          Caso{"0", "12", "0,00"}}) {
        SCOPED_TRACE(std::string(c.base) + " x " + c.aliquota);
        Digita(t->EditICMSVBC, QString::fromLatin1(c.base));
        Digita(t->EditICMSPICMS, QString::fromLatin1(c.aliquota));
        EXPECT_EQ(t->EditICMSVICMS->text(), QString::fromLatin1(c.valor));
    }

    // Só a base digitada, com a alíquota que já estava.
    Digita(t->EditICMSVBC, QStringLiteral("1000"));
    EXPECT_EQ(t->EditICMSVICMS->text(), QStringLiteral("120,00"));
    // À mão: passar pela base e pela alíquota sem digitar não desfaz.
    Digita(t->EditICMSVICMS, QStringLiteral("119,99"));
    // Passes through both fields with Tab alone. Leaving them is not enough to recalculate, since
    // that would undo the 119,99 corrected by hand.
    for (QLineEdit* e : {t->EditICMSVBC, t->EditICMSPICMS}) {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Tab);
        Processa();
    }
    EXPECT_EQ(t->EditICMSVICMS->text(), QStringLiteral("119,99"));
    // Now something is typed: 7% of 1000 is 70, and the manual value gives way.
    Digita(t->EditICMSPICMS, QStringLiteral("7"));
    EXPECT_EQ(t->EditICMSVICMS->text(), QStringLiteral("70,00"));

    std::shared_ptr<ICT> ct;
    t->MontaCT(ct);
    EXPECT_TRUE(ct->GetICMS_VICMS() == Currency(70));
}

// O CT-e cancelado abre só para consulta: nenhum campo aceita digitação,
// nenhum botão além do Fechar, e fechar não grava nem avisa nada.
TEST_F(CTeCadastroTela, CanceladoAbreSoParaConsulta)
{
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 1);
    ASSERT_NE(t, nullptr);
    const int id = t->GetID();
    // The screen is closed before the row is changed by SQL, because closing stores the draft and
    // would otherwise write over a row already cancelled.
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    Processa();
    banco.Executa(QStringLiteral("UPDATE CTE SET SITUACAO = 4, CSTAT = 135, XMOTIVO = 'Evento registrado e vinculado a CT-e', "
                                 "NPROT = '141260000000001', DATA_AUTORIZACAO = '2026-12-10 14:05:00', "
                                 "CHAVE = '41261211222333000181570010000000011000000010' WHERE ID = %1")
                      .arg(id));
    // Taken with the cancellation already in place, so it represents the document exactly as it
    // will be opened.
    const QStringList antes = Linha(id);
    dialogos.Limpa();

    t = Edita(TTelaId::CTeCadastro, 2, id);
    ASSERT_NE(t, nullptr);
    QStringList editaveis;
    for (QLineEdit* e : t->findChildren<QLineEdit*>()) {
        // Edits that belong to a spin box or to a combo are judged through their owner in the
        // loops below.
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget())) continue;
        // A plain edit may be blocked in two ways, disabled or read only, and either is enough.
        // Combos, spin boxes, radio buttons and buttons have to be disabled.
        if (e->isEnabled() && !e->isReadOnly()) editaveis << e->objectName();
    }
    for (QPlainTextEdit* m : t->findChildren<QPlainTextEdit*>())
        if (m->isEnabled() && !m->isReadOnly()) editaveis << m->objectName();
    for (QComboBox* c : t->findChildren<QComboBox*>())
        if (c->isEnabled()) editaveis << c->objectName();
    for (QAbstractSpinBox* d : t->findChildren<QAbstractSpinBox*>())
        if (d->isEnabled()) editaveis << d->objectName();
    for (QRadioButton* r : t->findChildren<QRadioButton*>())
        if (r->isEnabled()) editaveis << r->objectName();
    for (TBotao* b : t->findChildren<TBotao*>())
        if (b->isEnabled() && b != t->btnFechar) editaveis << b->objectName();
    EXPECT_TRUE(editaveis.isEmpty()) << editaveis.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(t->btnFechar->isEnabled());
    EXPECT_TRUE(t->LabelTitulo->text().endsWith(QStringLiteral("(somente consulta)"))) << t->LabelTitulo->text().toStdString();

    VaiPara(t, t->TabSheetDadosPrincipais);
    // Kept for comparison because the same keys that fill this field in a draft must have no
    // effect here.
    const QString natureza = t->EditNatOp->text();
    Digita(t->EditNatOp, QStringLiteral("outra coisa"));
    EXPECT_EQ(t->EditNatOp->text(), natureza);
    // A disabled button ignores the keyboard, so the routine is called directly. It must do
    // nothing by itself, without relying on the state of the button.
    t->btnSalvarClick();
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::CTe);
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Linha(id), antes);
}

// Exportar um rascunho diz que ele ainda não tem XML e o que fazer, sem
// pedir pasta nem mandar rodar o Consultar (que recusa rascunhos).
TEST_F(CTeCadastroTela, ExportarRascunhoDizPorQueNaoHaArquivo)
{
    TCTCadastroView* t = Edita(TTelaId::CTeCadastro, 1);
    ASSERT_NE(t, nullptr);
    const int id = t->GetID();
    // Closing the editor leaves a stored draft, which is what the export is then asked to handle.
    QTest::keyClick(janela.get(), Qt::Key_Escape);
    Processa();
    dialogos.Limpa();
    EXPECT_FALSE(NovoCTController()->Exporta(id));
    // A single dialog, the warning. A request for a folder would appear as a second one.
    ASSERT_EQ(dialogos.Dialogos().size(), 1) << dialogos.Ultimo().Descricao().toStdString();
    // value(0) gives an empty text when the list has nothing, so the checks below fail normally
    // instead of reading outside the list.
    const QString aviso = dialogos.Avisos().value(0);
    EXPECT_TRUE(aviso.contains(QStringLiteral("RASCUNHO"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("Transmita o CT-e"))) << aviso.toStdString();
    EXPECT_FALSE(aviso.contains(QStringLiteral("Consultar"))) << aviso.toStdString();
}

}  // namespace c_te_cadastro_view_test
