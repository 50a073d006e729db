// Telas de regras fiscais (lista e cadastro com a carga das referências em
// segundo plano) e as janelas de regras interestaduais e de ajuste em massa.
#include "widgets/libBotao.h"
#include "app/view.principal.h"
#include "masterdata/controller.fiscal.h"
#include "masterdata/model.trib.h"
#include "masterdata/view.ajuste_trib_inter.h"
#include "masterdata/view.ajuste_trib_produdo.h"
#include "masterdata/view.trib.h"
#include "masterdata/view.trib_cadastro.h"
#include "tests/masterdata/TributosTeste.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace trib_telas_test {

namespace {

// Stands in for the main window with no rule form open: CadastroTribAtual gives null, so loaded
// references have nowhere to go, and the counter shows whether the loading panel was still told to
// close.
class TJanelaTribFalsa final : public IJanelaTrib {
public:
    IDestinoReferenciasTrib* CadastroTribAtual() override { return nullptr; }
    void DesligaCarregando() override { ++Desligou; }
    int Desligou = 0;
};

} // namespace

class TribTelas : public TesteTributos {
protected:
    // The base class prepares the database first, then the small reference tables are set, and the
    // window comes last, so whatever it reads is already in place.
    void SetUp() override
    {
        TesteTributos::SetUp();
        ReferenciasPequenas();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
    }
    // Pending events are handled while the window still exists. The window goes next, then the
    // global pointers are cleared, and the base class finishes last, so a late event does not
    // reach an object already destroyed.
    void TearDown() override
    {
        Processa();
        janela.reset();
        DefineJanelaTrib(nullptr);
        Config.reset();
        Dox.reset();
        TesteTributos::TearDown();
    }
    static void Processa()
    {
        QCoreApplication::processEvents();
        // processEvents does not by itself deliver deleteLater requests made outside a running
        // event loop, so they are sent here. Otherwise replaced screens would pile up until the
        // end of the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Abre a tela e espera a carga em segundo plano acabar.
    void Abre(TTelaId tela, int id = 0, int modo = 0)
    {
        // The ID and the mode are handed over through the window's fields, so both must be set
        // before AbreTela. Mode 1 is a new rule and 2 an edit.
        janela->IDTela = id;
        janela->ModoTela = modo;
        janela->AbreTela(tela);
        Processa();
        // Waits at most 200 x 25 ms, about 5 seconds, and ends sooner when the panel hides.
        // Running out of time raises no failure here; the caller's own checks reveal it.
        for (int i = 0; i < 200 && !janela->PanelCarregando->isHidden(); ++i) QTest::qWait(25);
        Processa();
    }
    // Gives null when another kind of screen is showing, so callers assert on it before use. The
    // pointer must be fetched again after each change of screen.
    TTribCadastroView* Cadastro() { return qobject_cast<TTribCadastroView*>(janela->FrameAtual.data()); }
    // Inserts straight into the table, without the model's validation. The argument continues the
    // column list after DESCR, closes it and brings its own VALUES, with the description first:
    // "CFOP) VALUES ('AA INTERNA', '5102')".
    int RegraSalva(const QString& colunasValores)
    {
        banco.Executa(QStringLiteral("INSERT INTO TRIB (DESCR, ") + colunasValores);
        // The highest ID is the new row as long as IDs grow and nothing else inserts in between.
        return int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM TRIB")));
    }

    std::unique_ptr<TPrincipalView> janela;
};

TEST_F(TribTelas, EdicaoCarregaDepoisDasReferenciasETrocaDeCClassTribMudaReducoes)
{
    const int id = RegraSalva(QStringLiteral("CFOP, ICMS_CST, IPI_CST, IPI_CENQ, PIS_CST, COFINS_CST, IBSCBS_CST, "
                                             "CCLASSTRIB, IBS_PREDALIQ, CBS_PREDALIQ, IS_CST, COMB_CPRODANP, COMB_UFCONS, "
                                             "ICMS_PORCENT) VALUES ('SAUDE', '6108', 20, 50, '001', 1, 1, 200, '200025', "
                                             "10, 20, 5, '620501001', 'SP', 12.3456)"));
    Abre(TTelaId::RegraFiscalCadastro, id, 2);
    TTribCadastroView* f = Cadastro();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(janela->PanelCarregando->isHidden()) << "carregando some depois da carga";
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    // The list holds three CFOPs, and the rule's "6108" is matched by code although the item's
    // text also carries the description.
    EXPECT_EQ(f->ComboBoxCFOP->count(), 3);
    EXPECT_EQ(f->ComboBoxCFOP->currentText(), QStringLiteral("6108 - Venda a não contribuinte fora do estado"));
    EXPECT_EQ(f->ComboBoxCSTCSOSN->currentData().toInt(), 20);
    EXPECT_EQ(f->ComboBoxIPICodEnq->currentText(), QStringLiteral("001"));
    // The column stores the ANP code as text, but the combo keeps it as an integer, so the form
    // has to convert it to find the item.
    EXPECT_EQ(f->ComboBoxCOMB_CPRODANP->currentData().toInt(), 620501001);
    EXPECT_EQ(f->ComboBoxCOMB_UFCONS->currentText(), QStringLiteral("SP"));
    EXPECT_EQ(f->ComboBoxISCST->currentData().toInt(), 5);
    EXPECT_EQ(f->EditAliqICMS->text(), QStringLiteral("12,3456"));
    EXPECT_EQ(f->ComboBoxCClassTrib->currentText(), QStringLiteral("200025"));
    EXPECT_EQ(f->ComboBoxCClassTrib->toolTip(), QStringLiteral("cClassTrib - 200025 - [só NF-e 55] Serviços de saúde"));
    // The rule was saved with 10 and 20; filling the class combo during the load must not set off
    // the handler that replaces them with the table's values.
    EXPECT_EQ(f->EditPRedIBS->text(), QStringLiteral("10,0000")) << "as reduções gravadas não são recalculadas ao abrir";
    EXPECT_EQ(f->EditPRedCBS->text(), QStringLiteral("20,0000"));
    // The form keeps the version it loaded and sends it back when saving; that is how a change
    // made elsewhere is detected.
    EXPECT_EQ(f->VersaoCarregada, 1);

    // Outro cClassTrib: reduções da tabela.
    f->ComboBoxCClassTrib->setCurrentIndex(f->ComboBoxCClassTrib->findText(QStringLiteral("200003")));
    // A choice made after the load does overwrite the typed reductions: 10 and 20 both become 100.
    EXPECT_EQ(f->EditPRedIBS->text(), QStringLiteral("100,0000"));
    EXPECT_EQ(f->EditPRedCBS->text(), QStringLiteral("100,0000"));
    EXPECT_EQ(f->ComboBoxCClassTrib->toolTip(), QStringLiteral("cClassTrib - 200003 - Cesta básica"));
    // De volta a "Selecione...": só o item vazio e reduções zeradas.
    SelecionaComboID(f->ComboBoxIBSCBSCST, -1);
    // Changing the CST rebuilds the list of classes, and with -1 just the blank item is left,
    // which also clears the reductions.
    EXPECT_EQ(f->ComboBoxCClassTrib->count(), 1);
    EXPECT_EQ(f->EditPRedIBS->text(), QStringLiteral("0,0000"));
    EXPECT_TRUE(f->ComboBoxCClassTrib->toolTip().startsWith(QStringLiteral("cClassTrib - código de classificação")));

    f->btnSalvarClick();
    Processa();
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Mensagens().join(QLatin1Char('|')).toStdString();
    const QString onde = QStringLiteral(" FROM TRIB WHERE ID = ") + QString::number(id);
    // COALESCE tells the two kinds of empty apart: a NULL would come back as 'nulo', so the column
    // must hold an empty text.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COALESCE(CCLASSTRIB, 'nulo')") + onde), QString());
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT IBSCBS_CST") + onde), -1);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VERSAO") + onde), 2);
    // These fields were not touched, so they show that the form writes back what it loaded:
    // 12.3456 was shown as "12,3456" and returns to the same number.
    EXPECT_EQ(Texto(QStringLiteral("SELECT CFOP") + onde), QStringLiteral("6108"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ICMS_PORCENT") + onde), QStringLiteral("12.3456"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COMB_UFCONS") + onde), QStringLiteral("SP"));

    // A lista abre na regra salva.
    ASSERT_EQ(janela->TelaAtual, TTelaId::RegrasFiscais);
    auto* lista = qobject_cast<TTribView*>(janela->FrameAtual.data());
    ASSERT_NE(lista, nullptr);
    // Column 0 of the list holds the ID, so the selected row is checked by key and not by
    // position.
    EXPECT_EQ(lista->BufDados->index(lista->DBGridDados->currentIndex().row(), 0).data().toInt(), id);
}

TEST_F(TribTelas, RegraComCFOPForaDaTabelaNaoEGravadaSemCFOP)
{
    // 5949 is not among the CFOPs loaded into the combo, although the rule in the table has it.
    const int id = RegraSalva(QStringLiteral("CFOP, ICMS_CST) VALUES ('OUTRA', '5949', 102)"));
    Abre(TTelaId::RegraFiscalCadastro, id, 2);
    TTribCadastroView* f = Cadastro();
    ASSERT_NE(f, nullptr);
    // The combo stays without a selection instead of falling back to its first item, which would
    // silently change the rule's CFOP on the next save.
    EXPECT_EQ(f->ComboBoxCFOP->currentIndex(), -1);
    f->EditDescr->setText(QStringLiteral("OUTRA MUDADA"));
    f->btnSalvarClick();
    Processa();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Selecione um CFOP da lista para a regra fiscal!")});
    EXPECT_EQ(janela->TelaAtual, TTelaId::RegraFiscalCadastro);
    // Both columns are joined in one read, so a single comparison shows that neither the CFOP nor
    // the new description reached the table.
    EXPECT_EQ(Texto(QStringLiteral("SELECT CFOP || DESCR FROM TRIB WHERE ID = ") + QString::number(id)),
              QStringLiteral("5949OUTRA"));
}

TEST_F(TribTelas, RegraNovaComOsPadroesEConflitoDeVersaoDeixaATelaAberta)
{
    Abre(TTelaId::RegraFiscalCadastro, 0, 1);
    TTribCadastroView* f = Cadastro();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->EditAliqICMSRedBC->text(), QStringLiteral("0,0000"));
    EXPECT_EQ(f->ComboBoxCOMB_CPRODANP->currentText(), QStringLiteral("Selecione ..."));
    EXPECT_EQ(f->ComboBoxCOMB_UFCONS->currentText(), QStringLiteral("PR"));
    EXPECT_TRUE(f->EditCOMB_CODIF->isHidden());
    f->EditDescr->setText(QStringLiteral("nova regra"));
    f->EditAliqIPI->setText(QStringLiteral("abc"));
    f->btnSalvarClick();
    // The warning quotes the label of the field that failed, and the form stays open so the same
    // screen can be corrected and saved.
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe um valor numérico válido em \"Aliq. IPI %\"!")});
    dialogos.Limpa();
    // Brazilian format: the point separates thousands and the comma decimals, so this is 1234.5,
    // stored as 1234.5000 with four places.
    f->EditAliqIPI->setText(QStringLiteral("1.234,5"));
    f->btnSalvarClick();
    Processa();
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Mensagens().join(QLatin1Char('|')).toStdString();
    const QString onde = QStringLiteral(" FROM TRIB WHERE DESCR = 'NOVA REGRA'");
    // Joins the defaults in one text. The -1 values are the combos left at "Selecione", and the
    // fields not filled in above come from the form's initial choices.
    EXPECT_EQ(Texto(QStringLiteral("SELECT CFOP || '|' || ICMS_CST || '|' || PIS_CST || '|' || IPI_CST || '|' || "
                                   "IBSCBS_CST || '|' || IS_CST || '|' || COMB_CPRODANP || '|' || IPI_CENQ || '|' || "
                                   "IPI_PORCENT") + onde),
              QStringLiteral("5102|102|49|99|-1|-1|-1|999|1234.5000"));

    // Outra estação grava a regra enquanto ela está aberta aqui.
    const int id = int(banco.Inteiro(QStringLiteral("SELECT ID") + onde));
    Abre(TTelaId::RegraFiscalCadastro, id, 2);
    f = Cadastro();
    ASSERT_NE(f, nullptr);
    // Raises the version in the table from 1 to 2 while the open form still holds 1, so the next
    // save has to be refused.
    banco.Executa(QStringLiteral("UPDATE TRIB SET VERSAO = VERSAO + 1 WHERE ID = ") + QString::number(id));
    f->btnSalvarClick();
    Processa();
    EXPECT_EQ(dialogos.Avisos(), QStringList{AvisoConflitoTrib()});
    // After a conflict the form stays on screen, so what the user typed is not thrown away.
    EXPECT_EQ(janela->TelaAtual, TTelaId::RegraFiscalCadastro);
}

TEST_F(TribTelas, FimDaCargaSemOCadastroNaTelaSoDesligaCarregando)
{
    auto falsa = std::make_shared<TJanelaTribFalsa>();
    DefineJanelaTrib(falsa);
    TReferenciasTrib r;
    r.CFOP.Aberto = true;
    // Called by hand, as the background load would do at its end, with no form to receive the
    // data. The panel must still be switched off, and just once.
    NovoFiscalController()->ReferenciasCarregadas(r);
    EXPECT_EQ(falsa->Desligou, 1);

    // Sair da tela antes do fim da carga: nada quebra e "Carregando" some.
    DefineJanelaTrib(nullptr);
    janela->IDTela = 0;
    janela->ModoTela = 1;
    // The two screens are opened with no event processing in between, so the form is replaced
    // before the result of its load can be delivered.
    janela->AbreTela(TTelaId::RegraFiscalCadastro);
    janela->AbreTela(TTelaId::RegrasFiscais);
    Processa();
    for (int i = 0; i < 200 && !janela->PanelCarregando->isHidden(); ++i) QTest::qWait(25);
    // Extra time after the panel hides, so that a late result arrives before the checks and not
    // during the next test.
    QTest::qWait(100);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::RegrasFiscais);
    EXPECT_TRUE(janela->PanelCarregando->isHidden());
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(TribTelas, ListaPosicionaNoIDEEditarAbreOCadastro)
{
    const int id = RegraSalva(QStringLiteral("CFOP, ICMS_CST) VALUES ('MMM NO MEIO', '5102', 102)"));
    Abre(TTelaId::RegrasFiscais, id);
    auto* l = qobject_cast<TTribView*>(janela->FrameAtual.data());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->BufDados->index(l->DBGridDados->currentIndex().row(), 1).data().toString(), QStringLiteral("MMM NO MEIO"));
    // The ID column is hidden from the user but stays in the model, where positioning and editing
    // read it.
    EXPECT_TRUE(l->DBGridDados->isColumnHidden(0));
    // Os títulos das colunas estreitas aparecem inteiros ("ICMS/CSOSN" passa de 80).
    janela->resize(1366, 768);
    Processa();
    // Two lower limits for each narrow column: the fixed 80 pixels and the width its title asks
    // for in the current font, which may be larger.
    for (int c : {2, 3}) {
        EXPECT_GE(l->DBGridDados->columnWidth(c), 80);
        EXPECT_GE(l->DBGridDados->columnWidth(c), l->DBGridDados->horizontalHeader()->sectionSizeHint(c)) << c;
    }
    EXPECT_TRUE(l->btnEditar->isEnabledTo(l));
    l->btnEditarClick();
    Processa();
    // The edit button opens the form by itself, so the wait done by Abre is repeated here.
    for (int i = 0; i < 200 && !janela->PanelCarregando->isHidden(); ++i) QTest::qWait(25);
    ASSERT_NE(Cadastro(), nullptr);
    EXPECT_EQ(Cadastro()->GetID(), id);
    EXPECT_EQ(Cadastro()->GetModo(), 2);
    EXPECT_EQ(Cadastro()->EditDescr->text(), QStringLiteral("MMM NO MEIO"));
    Cadastro()->btnFecharClick();
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::RegrasFiscais);
}

TEST_F(TribTelas, AjusteInterestadualGravaRecusaEExclui)
{
    // Starts from an empty table so that the counts in the window title are exact.
    banco.Executa(QStringLiteral("DELETE FROM TRIB_INTER"));
    const int a = RegraSalva(QStringLiteral("CFOP) VALUES ('AA INTERNA', '5102')"));
    const int b = RegraSalva(QStringLiteral("CFOP) VALUES ('BB FINAL', '6108')"));
    const int c = RegraSalva(QStringLiteral("CFOP) VALUES ('CC REVENDA', '6102')"));
    TAjusteTribInterView v;
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Ajuste de Tributações Interestaduais  -  0 regra(s)"));
    // isEnabledTo(&v) looks at the button and the widgets between it and the window, so the answer
    // does not depend on the state of the window itself.
    EXPECT_FALSE(v.btnExcluir->isEnabledTo(&v));
    SelecionaComboID(v.ComboBoxInterno, a);
    // Clears the selection, so the internal rule is chosen and the one for the final consumer is
    // missing.
    v.ComboBoxFinal->setCurrentIndex(-1);
    v.btnAdicionarClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Selecione a tributação interestadual para consumidor final!")});
    dialogos.Limpa();
    SelecionaComboID(v.ComboBoxFinal, b);
    SelecionaComboID(v.ComboBoxRevenda, c);
    v.btnAdicionarClick();
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Regra gravada.")});
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Ajuste de Tributações Interestaduais  -  1 regra(s)"));
    // The line is identified by its internal rule, not by the final consumer or resale one.
    EXPECT_EQ(v.IDAtual(), a);

    // Regra sem descrição: linha cinza e o nome da exclusão pelo ID.
    banco.Executa(QStringLiteral("UPDATE TRIB SET DESCR = '  ' WHERE ID = ") + QString::number(a));
    // The description was changed directly in the table, so the view has to read it again before
    // the line can count as incomplete.
    v.Recarrega();
    EXPECT_TRUE(v.LinhaIncompleta(0));
    dialogos.Limpa();
    // The answer is queued before the key is pressed, because F5 asks for confirmation while it is
    // being handled.
    dialogos.RespondeConfirma(true);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Excluir regra"));
    // A description made of blanks cannot name the rule, so the question uses its ID. The rest of
    // the message is left out of the comparison.
    EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(
        QStringLiteral("A regra da tributação \"(tributação %1, apagada)\" será excluída.\r\n\r\nAs notas").arg(a)));
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Ajuste de Tributações Interestaduais  -  0 regra(s)"));
    EXPECT_FALSE(v.btnExcluir->isEnabledTo(&v));
    dialogos.Limpa();
    // Calling the handler directly skips the disabled button, and it still has to check for itself
    // that a line is selected.
    v.btnExcluirClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Selecione na lista a regra que você quer excluir!")});
}

TEST_F(TribTelas, AjusteDeProdutosFiltraAtribuiEAudita)
{
    // arg replaces both uses of %1 at once: "X1" gives the code 'X1' and the name 'PROD X1'. The
    // three products share the NCM and start on rule 1.
    for (const char* p : {"X1", "X2", "X3"})
        banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, ATIVO) "
                                     "VALUES (1, 1, 1, '%1', 'PROD %1', '22021000', TRUE)")
                          .arg(QString::fromLatin1(p)));
    // The product without NCM starts on rule 2, which matters for the count of four further down.
    banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, ATIVO) "
                                 "VALUES (1, 1, 2, 'SEM', 'SEM NCM', TRUE)"));
    const int64_t auditoria = banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM AUDITORIA"));
    TAjusteTribProdView v;
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Ajuste de Tributações de Produtos"));
    EXPECT_FALSE(v.btnAtribuir->isEnabledTo(&v));
    v.btnAtribuirClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Filtre os produtos antes de atribuir a tributação!")});

    // NCM e CEST em branco: pergunta; Não não filtra, Sim lista quem não tem.
    dialogos.Limpa();
    // Answers are used in order: the first click gets No and leaves the list empty, the second
    // gets Yes and lists the product without NCM.
    dialogos.RespondeConfirma(false).RespondeConfirma(true);
    v.btnFiltrarNCMCESTClick();
    EXPECT_EQ(v.BufDados->rowCount(), 0);
    v.btnFiltrarNCMCESTClick();
    EXPECT_EQ(v.BufDados->rowCount(), 1);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Filtrar sem NCM e sem CEST"));

    v.EditNCM->setText(QStringLiteral("2202.10.00"));
    // The exit handler is called directly because no focus changes here. It strips the points from
    // the NCM and looks up its description.
    v.EditNCMExit();
    EXPECT_EQ(v.EditNCM->text(), QStringLiteral("22021000"));
    EXPECT_EQ(v.LabelItemDescrNCM->text(), QStringLiteral("NCM: Águas minerais com adição de açúcar"));
    v.btnFiltrarNCMCESTClick();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Ajuste de Tributações de Produtos  -  NCM 22021000 + CEST (vazio): 3 produto(s)"));

    dialogos.Limpa();
    SelecionaComboID(v.ComboBoxTrib, 2);
    // Kept now because the audit text quotes the rule exactly as the combo shows it.
    const QString regra = v.ComboBoxTrib->currentText();
    dialogos.RespondeConfirma(true);
    v.btnAtribuirClick();
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Sucesso);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("3 produto(s) atualizado(s).")});
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE NCM = '22021000' AND ID_TRIB = 2")), 3);
    // One audit record covers the whole batch: three products changed, and the count goes up by
    // one.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM AUDITORIA")), auditoria + 1);
    EXPECT_EQ(Texto(QStringLiteral("SELECT FIRST 1 IDENTIFICACAO FROM AUDITORIA ORDER BY ID DESC")),
              QStringLiteral("Ajuste de tributação em massa: 3 produto(s) do filtro \"NCM 22021000 + CEST (vazio)\" "
                             "passaram para \"%1\"").arg(regra));
    // The list is filtered by NCM, which the new rule does not alter, so the three products still
    // match.
    EXPECT_EQ(v.BufDados->rowCount(), 3) << "com o filtro de NCM os produtos ficam na lista";

    // Pela regra: depois de atribuir outra, a lista esvazia.
    v.btnFiltrarTribClick();
    // Four products on rule 2: the three just moved and the one without NCM that was there from
    // the start.
    EXPECT_EQ(v.BufDados->rowCount(), 4);
    SelecionaComboID(v.ComboBoxTrib, 1);
    dialogos.RespondeConfirma(true);
    v.btnAtribuirClick();
    // This time the filter is the rule itself. Once the four products move to rule 1 none matches
    // rule 2, so the list empties and there is nothing left to assign.
    EXPECT_EQ(v.BufDados->rowCount(), 0);
    EXPECT_FALSE(v.btnAtribuir->isEnabledTo(&v));
}

}  // namespace trib_telas_test
