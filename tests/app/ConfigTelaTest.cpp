// Tela de configurações, aba por aba: conferências, mensagens e o que cada
// "Salvar" grava (e o que não grava). A proteção da numeração usa uma
// segunda conexão que avança o contador com a tela aberta.
#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "app/view.config.h"
#include "widgets/libBotao.h"
#include "bridge/QuorDox.h"
#include "platform/Cifra.h"
#include "platform/PastaPrograma.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/RodaETab.h"
#include "tests/support/ServidorFalso.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace config_tela_test {

namespace {

// Each test gets its own scripted dialogs, database and configuration, opens the screen with Abre,
// sets widgets by hand and calls the handlers a user would trigger. The outcome is read from three
// places: dialogos for what was said, Config for the value in memory, and Gravado for what reached
// the CONFIG table. Values a test wants on screen at opening must be put in Config before Abre.
class ConfigTela : public TesteComDialogos {
protected:
    // The base class goes first, because the steps after it build on what it prepares. TearDown
    // takes things apart in the opposite direction.
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        IniciaConfig();
        IniciaDox();
        // The list cache belongs to the TQuorDB class and not to a connection, so it outlives a
        // test. Clearing it here and in TearDown keeps lists read from one test's database out of
        // the next one.
        TQuorDB::LimpaCacheLista(QString());
        // The code 4118204 comes back in EmissorSalvaTudoEAvisa, both in the label and in
        // COD_MUNIC. Changing this row means changing that test too.
        banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (4118204, 'PATO BRANCO', 'PR')"));
        banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (3550308, 'SAO PAULO', 'SP')"));
        // The IDs 5 and 7 match no position in a two-item list, so a test expecting 7 in
        // CONTABILIDADE_ID would catch a combo index saved in place of the ID.
        banco.Executa(QStringLiteral("INSERT INTO CONTABILIDADES (ID, NOME, EMAIL) VALUES (5, 'ESCRITORIO A', 'a@contab.com')"));
        banco.Executa(QStringLiteral("INSERT INTO CONTABILIDADES (ID, NOME, EMAIL) VALUES (7, 'ESCRITORIO B', 'b@contab.com')"));
    }
    void TearDown() override
    {
        // The screen is destroyed while Config and Dox still exist, since it works with them. The
        // base class closes last.
        tela.reset();
        TQuorDB::LimpaCacheLista(QString());
        Dox.reset();
        Config.reset();
        TesteComDialogos::TearDown();
    }
    // Builds and initialises a new screen and hands out a reference to it. The fixture keeps one
    // screen at a time: a second call destroys the previous one, so a reference from an earlier
    // Abre must not be used afterwards. Tests use this to check that what was saved shows up in a
    // new opening.
    TConfigView& Abre()
    {
        tela = std::make_unique<TConfigView>();
        tela->Iniciar();
        return *tela;
    }
    // Reads the field through a database object of its own, not through Config, so it proves what
    // was stored and not what is in memory. A field that was never saved comes back empty, which
    // is how tests show that nothing was written.
    static QString Gravado(const QString& campo)
    {
        TQuorDB db;
        QString v;
        db.getConfig(campo, v);
        return v;
    }
    // Reads the dynamic property corErro. A label that never received it yields an invalid
    // QVariant, which converts to false and so counts as not red.
    static bool Vermelho(QLabel* l) { return l->property("corErro").toBool(); }
    // The tab control's pages are wrappers that scroll the content, so the tab is found by
    // ancestry and not by comparing pointers. If no page contains the widget, the current tab
    // stays as it was.
    static void MostraAba(TConfigView& t, QWidget* aba)
    {
        for (int i = 0; i < t.PageControlConfig->count(); ++i)
            if (t.PageControlConfig->widget(i)->isAncestorOf(aba)) t.PageControlConfig->setCurrentIndex(i);
        // Lets the pending show and layout events run, so that geometry read right after the
        // change is that of the new tab.
        QApplication::processEvents();
    }

    // Built with the fixture, before SetUp runs, which is why SetUp can insert rows at once. Tests
    // also write through it while the screen is open, to play the part of another station.
    TBancoTeste banco{true};
    std::unique_ptr<TConfigView> tela;
};

// --- moldura e Emissor ----------------------------------------------------

// Cada aba pelo teclado: o Tab passa uma vez por cada controle dela (as
// caixas de "Tipos de Documentos" e "Item novo da NF..." da aba Fiscal
// também), em ordem de leitura (os grupos em colunas, grupo a grupo; o
// rodapé da esquerda para a direita), e a volta fecha no primeiro.
TEST_F(ConfigTela, TabPassaUmaVezPorCadaControleDeCadaAba)
{
    // Focus moves only inside an active window, so the screen is shown, activated and waited for
    // before any Tab is simulated.
    TConfigView& t = Abre();
    t.resize(1366, 740);
    t.show();
    QApplication::setActiveWindow(&t);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    // Comparing the joined text with an empty string, and not just testing for emptiness, makes a
    // failure print what FaltasDoTab found.
    EXPECT_EQ(roda_e_tab::FaltasDoTab(&t).join(QLatin1Char('\n')).toStdString(), "");
    if (QWidget* fiscal = t.TabSheetFiscal) {
        MostraAba(t, fiscal);
        QApplication::processEvents();
        // The lap starts at the first document type box and lists the controls in the order Tab
        // reaches them. A count of 0 means a control was skipped and 2 means it was visited twice,
        // so exactly 1 is required.
        const std::vector<QWidget*> volta = roda_e_tab::VoltaDoTab(t.CheckGroupTiposFiscais[0]);
        for (QWidget* c : {static_cast<QWidget*>(t.CheckGroupTiposFiscais[4]), static_cast<QWidget*>(t.CheckBoxContigencia),
                           static_cast<QWidget*>(t.CheckBoxRepeteNCM)})
            EXPECT_EQ(std::count(volta.begin(), volta.end(), c), 1) << c->objectName().toStdString();
        // Em ordem de leitura: a linha de cima da esquerda para a direita,
        // depois o certificado, as pastas e o Salvar.
        auto posicao = [&volta](QWidget* w) { return std::find(volta.begin(), volta.end(), w) - volta.begin(); };
        // One representative of each block, in the expected order. Only neighbours in this list
        // are compared, so other controls may sit between them and a new field does not break the
        // test.
        const QWidget* ordem[] = {t.CheckGroupTiposFiscais[0], t.EditSerie[0], t.EditIDCSC, t.EditLarguraNFC,
                                  t.ComboBoxTipoCertificado, t.EditLocalSchemas, t.btnSalvarFiscal};
        for (size_t i = 0; i + 1 < std::size(ordem); ++i)
            EXPECT_LT(posicao(const_cast<QWidget*>(ordem[i])), posicao(const_cast<QWidget*>(ordem[i + 1])))
                << ordem[i]->objectName().toStdString() << " antes de " << ordem[i + 1]->objectName().toStdString();
    }
}

// Em cada aba o botão que grava fica à vista, numa tela de 1024x768 e
// numa de 1366x768 (a aba rola por cima dele).
TEST_F(ConfigTela, SalvarDeCadaAbaSempreAVista)
{
    // One window is resized through both sizes, and each of the five tabs that have a Save button
    // is checked at each size. The ADM tab is not in the list.
    TConfigView& t = Abre();
    t.show();
    // The height is 620 and not 768, so the check is stricter than the full screen heights named
    // above.
    for (const QSize tamanho : {QSize(1024, 620), QSize(1366, 620)}) {
        t.resize(tamanho);
        const std::pair<QWidget*, TBotao*> abas[] = {{t.TabSheetPadrao, t.btnSalvarPadrao},
                                                     {t.TabSheetDados, t.btnSalvarDados},
                                                     {t.TabSheetEmissor, t.btnSalvarEmissor},
                                                     {t.TabSheetImpressao, t.btnSalvarImpressao},
                                                     {t.TabSheetFiscal, t.btnSalvarFiscal}};
        for (const auto& [aba, salvar] : abas) {
            SCOPED_TRACE(aba->objectName().toStdString() + " " + std::to_string(tamanho.width()));
            MostraAba(t, aba);
            // A layout does not let a window shrink below its minimum. Without this check, a tab
            // that is too tall would stretch the window and the containment check below would pass
            // on a window larger than asked for.
            EXPECT_LE(t.minimumSizeHint().height(), tamanho.height());
            ASSERT_TRUE(salvar->isVisible());
            // The button's rectangle is translated to window coordinates, because its own position
            // is relative to its parent and says nothing about the window's edges.
            const QRect naTela(salvar->mapTo(&t, QPoint(0, 0)), salvar->size());
            EXPECT_TRUE(t.rect().contains(naTela));
            // isVisible stays true for a widget scrolled out of view or lying under another. The
            // visible region shrinks in those cases, so it must equal the button's whole
            // rectangle.
            EXPECT_EQ(salvar->visibleRegion().boundingRect(), salvar->rect()) << "o Salvar está coberto ou cortado";
        }
    }
}

// A roda do mouse rolando a aba Fiscal até o Salvar não troca o tipo do
// certificado que passa sob o ponteiro.
TEST_F(ConfigTela, RodaSobreOTipoDoCertificadoRolaEmVezDeTrocar)
{
    TConfigView& t = Abre();
    // The low height forces the Fiscal tab to scroll. The assertion on the maximum further down
    // confirms that there is still room to roll.
    t.resize(1024, 420);
    t.show();
    MostraAba(t, t.TabSheetFiscal);
    auto* rolagem = t.findChild<QScrollArea*>(QStringLiteral("RolagemTabSheetFiscal"));
    ASSERT_NE(rolagem, nullptr);
    rolagem->ensureWidgetVisible(t.ComboBoxTipoCertificado);
    QApplication::processEvents();
    // Steps back 10 pixels, so the bar is not resting at its maximum even if bringing the combo
    // into view took it there. With the bar at the end, the wheel would have nothing to scroll.
    rolagem->verticalScrollBar()->setValue(rolagem->verticalScrollBar()->value() - 10);
    // Focus goes to another field, so the combo is merely under the pointer, which is the case
    // being tested.
    t.EditCSC->setFocus();
    QApplication::processEvents();
    const QString tipo = t.ComboBoxTipoCertificado->currentText();
    const int antes = rolagem->verticalScrollBar()->value();
    ASSERT_LT(antes, rolagem->verticalScrollBar()->maximum());
    // The wheel turns downwards: the combo must keep its text and the scroll bar value must grow.
    // Both are checked, since a wheel event that was simply swallowed would satisfy the first
    // alone.
    roda_e_tab::GiraRoda(t.ComboBoxTipoCertificado, -1);
    QApplication::processEvents();
    EXPECT_EQ(t.ComboBoxTipoCertificado->currentText(), tipo) << "a roda trocou o tipo do certificado";
    EXPECT_GT(rolagem->verticalScrollBar()->value(), antes) << "a aba não rolou";
}

// Fixes the state of a newly opened screen: the order and captions of the tabs and the sizes of
// the fixed lists. Adding a tab or a list option has to be reflected here.
TEST_F(ConfigTela, AbreNaAbaPadroesComAsSeisAbas)
{
    TConfigView& t = Abre();
    ASSERT_EQ(t.PageControlConfig->count(), 6);
    ASSERT_NE(t.PageControlConfig->currentWidget(), nullptr);
    EXPECT_TRUE(t.PageControlConfig->currentWidget()->isAncestorOf(t.TabSheetPadrao)) << "a aba rola com o conteúdo";
    QStringList abas;
    for (int i = 0; i < 6; ++i) abas << t.PageControlConfig->tabText(i);
    EXPECT_EQ(abas, (QStringList{"Padrões", "ADM", "Dados", "Emissor", "Impressão", "Fiscal"}));
    // No CNPJ has been configured at this point. The search button depends on a valid CNPJ, as the
    // next test shows.
    EXPECT_FALSE(t.btnBuscaCNPJ->isEnabled());
    EXPECT_EQ(t.ComboBoxIndIEDest->count(), 3);
    EXPECT_EQ(t.ComboBoxRegime->count(), 4);
}

// Setting text from code does not move the focus, so each Exit handler is called by hand to stand
// for leaving the field. The handler decides by the kind of document typed and not by the box it
// was typed in, then formats it and colours the box where it ended up.
TEST_F(ConfigTela, DocumentosDoEmissorTrocamDeCaixaEGanhamCor)
{
    TConfigView& t = Abre();
    // CPF digitado na caixa do CNPJ vai para a caixa do CPF.
    t.EditCNPJ->setText(QStringLiteral("529.982.247-25"));
    t.EditCNPJExit();
    EXPECT_EQ(t.EditCNPJ->text(), QString());
    EXPECT_EQ(t.EditCPF->text(), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(CorFundo(t.EditCPF), CorCampoValido);
    // CNPJ digitado na caixa do CPF vai para a do CNPJ.
    t.EditCPF->setText(QStringLiteral("12345678000195"));
    t.EditCPFExit();
    EXPECT_EQ(t.EditCNPJ->text(), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(CorFundo(t.EditCNPJ), CorCampoValido);
    EXPECT_TRUE(t.btnBuscaCNPJ->isEnabled());
    // Inválido fica vermelho e sem busca.
    t.EditCNPJ->setText(QStringLiteral("12345678000100"));
    // This number has the same first twelve digits as the valid one, with 00 in place of 95. The
    // length is right, so it is the check digits that make it fail.
    t.EditCNPJExit();
    EXPECT_EQ(CorFundo(t.EditCNPJ), CorCampoInvalido);
    EXPECT_FALSE(t.btnBuscaCNPJ->isEnabled());
}

// Leaving the IE field sets both its colour and the taxpayer indicator, based on the state, the
// text and the emitter's document. The cases run one after another on the same screen, so each
// starts from what the previous one left.
TEST_F(ConfigTela, RegrasDaIEPorEstadoEIndicador)
{
    TConfigView& t = Abre();
    t.EditCNPJ->setText(QStringLiteral("12.345.678/0001-95"));
    // Sem UF: nem cor nem indicador mudam.
    t.ComboBoxUF->setCurrentIndex(-1);
    // Indicator 1 is chosen beforehand so that an unwanted change would show: with a valid CNPJ,
    // the same kind of invalid IE gives 2 once a state is selected.
    SelecionaComboID(t.ComboBoxIndIEDest, 1);
    t.EditIE->setText(QStringLiteral("123"));
    t.EditIEExit();
    EXPECT_EQ(ComboID(t.ComboBoxIndIEDest), 1);
    EXPECT_NE(CorFundo(t.EditIE), CorCampoValido);
    EXPECT_NE(CorFundo(t.EditIE), CorCampoInvalido);

    LocalizaCombo(t.ComboBoxUF, QStringLiteral("SP"));
    // The last two rows differ only in the final digit, 114 against 115, and take the indicator
    // from 2 to 1 and back to 2. An invalid QColor in the table means that neither the valid nor
    // the invalid colour is expected.
    const struct {
        const char* ie;
        int indicador;
        QColor cor;
    } casos[] = {
        {"isento", 2, CorCampoValido},
        {"", 2, QColor()},                     // CNPJ válido: isento (cor padrão)
        {"110.042.490.114", 1, CorCampoValido}, // IE válida de SP
        {"110.042.490.115", 2, CorCampoInvalido},
    };
    for (const auto& c : casos) {
        t.EditIE->setText(QString::fromUtf8(c.ie));
        t.EditIEExit();
        EXPECT_EQ(ComboID(t.ComboBoxIndIEDest), c.indicador) << c.ie;
        if (c.cor.isValid()) {
            EXPECT_EQ(CorFundo(t.EditIE), c.cor) << c.ie;
        } else {
            EXPECT_NE(CorFundo(t.EditIE), CorCampoValido) << c.ie;
            EXPECT_NE(CorFundo(t.EditIE), CorCampoInvalido) << c.ie;
        }
    }
    // The field still holds the last row of the table: an IE that was refused stays as typed, so
    // the user can correct it.
    EXPECT_EQ(t.EditIE->text(), QStringLiteral("110.042.490.115"));
    t.EditIE->setText(QStringLiteral("isento"));
    t.EditIEExit();
    EXPECT_EQ(t.EditIE->text(), QStringLiteral("ISENTO"));
    // Sem documento do emissor: não contribuinte.
    t.EditCNPJ->clear();
    // The CPF box was never filled in this test, so with the CNPJ cleared the emitter has no
    // document at all. The same blank IE that gave 2 with a CNPJ now gives 9.
    t.EditIE->clear();
    t.EditIEExit();
    EXPECT_EQ(ComboID(t.ComboBoxIndIEDest), 9);
}

// Follows the emitter's data through the whole path: typed, normalised on leaving each field,
// saved, and loaded by a second opening.
TEST_F(ConfigTela, EmissorSalvaTudoEAvisa)
{
    TConfigView& t = Abre();
    // A blank number turns into S/N when the field is left, and it is that text, not a blank, that
    // reaches the table.
    t.EditNumero->clear();
    t.EditNumeroExit();
    EXPECT_EQ(t.EditNumero->text(), QStringLiteral("S/N"));
    t.EditRazao->setText(QStringLiteral("mercado bom preço ltda"));
    t.EditRazaoExit();
    EXPECT_EQ(t.EditRazao->text(), QStringLiteral("MERCADO BOM PREÇO LTDA"));
    t.EditFantasia->setText(QStringLiteral("MERCADO BOM PREÇO LTDA"));
    t.EditCNPJ->setText(QStringLiteral("12.345.678/0001-95"));
    t.EditCEP->setText(QStringLiteral("85.501-000"));
    // The state is chosen and left before the city is looked up, the same order a user follows.
    // The label then shows the code of the city row inserted in SetUp.
    LocalizaCombo(t.ComboBoxUF, QStringLiteral("PR"));
    t.ComboBoxUFExit();
    LocalizaCombo(t.ComboBoxMunicipio, QStringLiteral("PATO BRANCO"));
    t.ComboBoxMunicipioExit();
    EXPECT_EQ(t.LabelCodMunicValor->text(), QStringLiteral("4118204"));
    SelecionaComboID(t.ComboBoxRegime, 3);
    t.btnSalvarEmissorClick();
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Dados do emissor salvos com sucesso!"});
    // CNPJ and CEP are stored as bare digits although they were typed with punctuation. The mask
    // is put back when the screen loads them, as the second opening checks.
    EXPECT_EQ(Config->GetCNPJ(), QStringLiteral("12345678000195"));
    EXPECT_EQ(Gravado("CEP"), QStringLiteral("85501000"));
    EXPECT_EQ(Gravado("COD_MUNIC"), QStringLiteral("4118204"));
    EXPECT_EQ(Gravado("MUNICIPIOS"), QStringLiteral("PATO BRANCO"));
    EXPECT_EQ(Gravado("REGIME"), QStringLiteral("3"));
    EXPECT_EQ(Gravado("NUMERO"), QStringLiteral("S/N"));

    // Outra abertura mostra o que foi salvo.
    TConfigView& outra = Abre();
    EXPECT_EQ(outra.EditCNPJ->text(), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(outra.ComboBoxMunicipio->currentText(), QStringLiteral("PATO BRANCO"));
    EXPECT_EQ(ComboID(outra.ComboBoxRegime), 3);
}

// --- Padrões --------------------------------------------------------------

TEST(LeiauteBalanca, Explicacoes)
{
    // This test does not use the fixture, so it calls IniciaQuor itself and releases Tools at the
    // end, leaving nothing behind for the tests that follow.
    IniciaQuor();
    // The label has 13 positions: prefix, code, ignored digits, value and one check digit. Prefix
    // 2 with 4 and 5 uses 1+4+5+1 = 11, leaving 2 ignored. Prefix 20 with 5 and 5 fills all 13, so
    // the text mentions no ignored digits. Prefix 21 with 6 and 6 needs 15 and is an error. With
    // content 0 the digits are not checked, which is why 9 and 9 pass.
    const struct {
        int conteudo;
        const char* prefixo;
        int codigo, valor;
        const char* texto;
        bool erro;
    } casos[] = {
        {0, "", 9, 9, "O caixa lê o código da etiqueta como um código de barras comum.", false},
        {1, "2", 4, 5, "Lê 2 + 4 de código + 2 ignorado(s) + 5 de valor (centavos) + 1 verificador.", false},
        {2, "20", 5, 5, "Lê 20 + 5 de código + 5 de peso (gramas) + 1 verificador.", false},
        {1, "", 4, 5, "Informe o prefixo da etiqueta (a balança imprime na faixa 20 a 29).", true},
        {1, "21", 6, 6, "O leiaute não cabe nas 13 posições: diminua os dígitos do código ou do valor.", true},
    };
    for (const auto& c : casos) {
        bool erro = false;
        EXPECT_EQ(ExplicaLeiauteBalanca(c.conteudo, QString::fromUtf8(c.prefixo), c.codigo, c.valor, erro),
                  QString::fromUtf8(c.texto));
        EXPECT_EQ(erro, c.erro) << c.texto;
    }
    // A blank prefix becomes 2, and characters that are not digits are dropped, so 2a7 becomes 27.
    EXPECT_EQ(PrefixoBalancaNormalizado(QString()), QStringLiteral("2"));
    EXPECT_EQ(PrefixoBalancaNormalizado(QStringLiteral("2a7")), QStringLiteral("27"));
    Tools.reset();
}

// Saving the tab is all or nothing: the layout is checked before any field is written, so an error
// in it also holds back fields that have nothing to do with the scale.
TEST_F(ConfigTela, LeiauteQueNaoCabeNaoGravaNadaDaAba)
{
    TConfigView& t = Abre();
    // This valid value on the same tab is the probe: it must stay out of the table while the
    // layout is refused and go in once the save is accepted.
    t.EditMultaPadrao->setText(QStringLiteral("9,99"));
    t.ComboBoxBalancaConteudo->setCurrentIndex(1);
    // Prefixo vazio vira "2" ao gravar: 1 + 6 + 6 passa de 12.
    for (const char* prefixo : {"21", ""}) {
        // Dialogs accumulate, and the check below expects exactly one warning per attempt, so the
        // list is emptied on each pass. For prefix 21 the sum is 2+6+6 = 14, over the 12 positions
        // that come before the check digit.
        dialogos.Limpa();
        t.EditBalancaPrefixo->setText(QString::fromLatin1(prefixo));
        t.SpinEditBalancaDigitos->setValue(6);
        t.SpinEditBalancaValor->setValue(6);
        t.btnSalvarPadraoClick();
        ASSERT_EQ(dialogos.Avisos().size(), 1) << prefixo;
        EXPECT_TRUE(dialogos.Avisos()[0].startsWith(QStringLiteral("O leiaute da balança não cabe na etiqueta")));
        EXPECT_TRUE(dialogos.Avisos()[0].endsWith(QStringLiteral("Nada foi salvo.")));
        EXPECT_EQ(Gravado("MULTA_PADRAO"), QString()) << prefixo;
        EXPECT_EQ(Gravado("BALANCA_DIGITOS"), QString()) << prefixo;
    }
    EXPECT_TRUE(Vermelho(t.LabelBalancaLayout));

    // Sem etiqueta de balança a conta não vale.
    dialogos.Limpa();
    // The 6 and 6 that did not fit are still in the fields. Content 0 turns the check off, so the
    // same numbers no longer block the save.
    t.ComboBoxBalancaConteudo->setCurrentIndex(0);
    t.btnSalvarPadraoClick();
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Padrões salvos com sucesso!"});
    EXPECT_EQ(Gravado("MULTA_PADRAO"), QStringLiteral("9,99"));
    EXPECT_EQ(Gravado("BALANCA_CONTEUDO"), QStringLiteral("0"));
    // Prefixo guardado normalizado e mostrado de volta.
    EXPECT_EQ(t.EditBalancaPrefixo->text(), QStringLiteral("2"));
}

// The test field uses the layout currently in the controls, without saving. No handler is called
// after setText, so the label has to react to the text change itself.
TEST_F(ConfigTela, CampoDeTesteLeAEtiquetaComOLeiauteDaTela)
{
    TConfigView& t = Abre();
    t.ComboBoxBalancaConteudo->setCurrentIndex(2);
    t.EditBalancaPrefixo->setText(QStringLiteral("2"));
    t.SpinEditBalancaDigitos->setValue(4);
    t.SpinEditBalancaValor->setValue(5);
    // 2 + 0123 + 00 + 01500 + verificador: 1,500 kg do produto 0123.
    t.EditBalancaTeste->setText(QStringLiteral("2012300015007"));
    // Content 2 is weight in grams, so 01500 reads as 1,500 kg. The product code keeps its leading
    // zero.
    EXPECT_EQ(t.LabelBalancaTeste->text(), QStringLiteral("Produto 0123  ·  1,500 kg"));
    EXPECT_FALSE(Vermelho(t.LabelBalancaTeste));
    // This barcode starts with 7, not with prefix 2, so it is reported as not being a scale label.
    t.EditBalancaTeste->setText(QStringLiteral("7891234567895"));
    EXPECT_EQ(t.LabelBalancaTeste->text(), QStringLiteral("Este código NÃO é uma etiqueta com o leiaute acima."));
    EXPECT_TRUE(Vermelho(t.LabelBalancaTeste));
    // O produto da pizza que não existe aparece em vermelho.
    t.EditPizzaCProd->setText(QStringLiteral("XYZ"));
    t.MostraProdutoPizza();
    EXPECT_EQ(t.LabelPizzaXProd->text(), QStringLiteral("PRODUTO NÃO ENCONTRADO"));
}

// --- Impressão ------------------------------------------------------------

// "Atualizar Dados": sucesso só quando cada tabela foi conferida no serviço;
// sem o serviço, a mensagem diz quais ficaram com os arquivos do computador.
TEST_F(ConfigTela, AtualizarDadosSoDizSucessoQuandoOServicoRespondeu)
{
    // One small file for each of the ten support tables. The same content goes to the data folder
    // and to the fake server, so what changes between the cases is who answered and not what was
    // loaded.
    const QList<QPair<QString, QByteArray>> arquivos = {
        {"municipios.csv", "CODIGO;NOME;UF\n3550308;São Paulo;SP\n"},
        {"NCMs.txt", "Codigo;Descricao;Inicio;Fim;Ato;Numero;Ano\n01012100;Reprodutores;01/04/2022;31/12/9999;Res;272;2021\n"},
        {"ibpt.csv", "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal\n01012100;;0;Cavalos;13.45;15.45;18.00;0\n"},
        {"cest.csv", "CEST;DESCR;NCM\n0100100;Cerveja;2203.00.00\n"},
        {"anp.csv", "COD;DESCR\n210203001;GLP\n"},
        {"cbenef.txt", "COD;CSTS\nSP000001;00\n"},
        {"CFOP.txt", "COD;DESCR\n5102;Venda de mercadoria\n"},
        {"cEnq_IPI.csv", "COD;GRUPO;CST;DESCR\n001;Imunidade;52;Livros\n"},
        {"cclasstrib.csv", "Código da Situação Tributária;Código da Classificação Tributária;"
                           "Descrição do Código da Classificação Tributária\n000;000001;Tributação integral\n"},
        {"Contabilidade.txt", "1;Escritório Um;um@x.com\n"},
    };
    TServidorFalso servidor;
    ASSERT_TRUE(servidor.Ok()) << servidor.Erro().toStdString();
    for (const auto& [nome, conteudo] : arquivos) {
        pasta.Grava(QStringLiteral("data/") + nome, conteudo);
        servidor.Publica(nome, conteudo);
    }
    // The cases share one folder and one database, so their order matters: the last one deletes
    // files and rows that the earlier ones need.
    const struct {
        const char* caso;
        bool comRede;
        bool semArquivoNCM;
    } casos[] = {{"serviço no ar", true, false}, {"sem rede", false, false},
                 {"sem rede e sem os arquivos de NCM e CEST", false, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Both the files and the rows have to go. If the rows stayed, the tables would not be
        // empty and the message could not list them as still empty.
        if (c.semArquivoNCM) {
            QFile::remove(pasta.Arquivo(QStringLiteral("data/NCMs.txt")));
            QFile::remove(pasta.Arquivo(QStringLiteral("data/cest.csv")));
            banco.Executa(QStringLiteral("DELETE FROM CEST"));
            banco.Executa(QStringLiteral("DELETE FROM NCM"));
        }
        // Without the network, the address points to a local port where no server of this test
        // listens, so the query fails without depending on the internet. This is set before Abre,
        // so the screen opens with the address already in place.
        if (c.comRede) servidor.ConfiguraPrograma();
        else GravaConfigIni({{QStringLiteral("Api Endereco"), QStringLiteral("https://127.0.0.1:1")}});
        dialogos.Limpa();
        TConfigView& t = Abre();
        // The answer is queued before the click, because a scripted dialog cannot wait for someone
        // to reply.
        dialogos.RespondeConfirma(true);
        QElapsedTimer relogio;
        relogio.start();
        qint64 atendeuEm = -1;
        // The zero timer is queued before the click and can fire only when events are processed
        // again. The clock is already running, so any time the click handler spends blocked shows
        // up in atendeuEm.
        QTimer::singleShot(0, &t, [&] { atendeuEm = relogio.elapsed(); });
        t.btnAtualizarDadosClick();
        // A janela atende enquanto a recarga espera o serviço.
        while (atendeuEm < 0 && relogio.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The value -1 remains if the timer never fired within the 10 seconds of the loop above.
        // It is checked separately because -1 would pass the limit of 1000 below.
        EXPECT_GE(atendeuEm, 0);
        EXPECT_LT(atendeuEm, 1000) << "a janela ficou presa esperando o serviço";
        // A recarga roda numa thread; o resultado chega pelo laço de eventos.
        QElapsedTimer espera;
        // The loop ends at the first message or warning. The 120 seconds are only a ceiling, so
        // that a reload that never reports makes the checks fail and does not hang the run.
        espera.start();
        while (dialogos.Mensagens().isEmpty() && dialogos.Avisos().isEmpty() && espera.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Calling processEvents here does not by itself deliver deleteLater requests. They are
        // sent explicitly so that objects already finished do not linger into the next round, when
        // Abre replaces the screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.comRede) {
            EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Tabelas de apoio atualizadas!")});
            EXPECT_EQ(dialogos.Avisos(), QStringList());
        } else if (c.semArquivoNCM) {
            // Sem arquivo não há o que recarregar: a caixa não diz que houve.
            TQuorDB db;
            // Confirms the premise of this case first: the expected text depends on the NCM table
            // being empty.
            ASSERT_TRUE(db.TabelaVazia(QStringLiteral("NCM")));
            ASSERT_EQ(dialogos.Avisos().size(), 1) << dialogos.Avisos().join(QLatin1Char('|')).toStdString();
            // The ten tables appear as not checked with the service, then split in two: eight
            // reloaded from local files, and NCM and CEST, which have neither file nor rows. The
            // order of the names is part of the text compared.
            EXPECT_EQ(dialogos.Avisos().value(0),
                      QStringLiteral("O serviço do Balvex não pôde ser consultado para estas tabelas: Municípios, "
                                     "NCM, IBPT (impostos aproximados), CEST, ANP (combustíveis), CBENEF, CFOP, "
                                     "Enquadramento do IPI, cClassTrib, Contabilidades.\r\n"
                                     "Foram recarregadas dos arquivos que já estavam neste computador, que podem não "
                                     "ser os mais novos: Municípios, IBPT (impostos aproximados), ANP (combustíveis), "
                                     "CBENEF, CFOP, Enquadramento do IPI, cClassTrib, Contabilidades.\r\n"
                                     "Continuam vazias (não há arquivo delas neste computador): NCM, CEST.\r\n\r\n"
                                     "Confira a internet e use \"Atualizar Dados\" de novo."));
        } else {
            EXPECT_FALSE(dialogos.Mensagens().contains(QStringLiteral("Tabelas de apoio atualizadas!")));
            ASSERT_EQ(dialogos.Avisos().size(), 1) << dialogos.Avisos().join(QLatin1Char('|')).toStdString();
            // Here all ten files exist, so a single sentence covers them and there is no separate
            // list of empty tables.
            EXPECT_EQ(dialogos.Avisos().value(0),
                      QStringLiteral("O serviço do Balvex não pôde ser consultado para estas tabelas: Municípios, "
                                     "NCM, IBPT (impostos aproximados), CEST, ANP (combustíveis), CBENEF, CFOP, "
                                     "Enquadramento do IPI, cClassTrib, Contabilidades.\r\n"
                                     "Elas foram recarregadas dos arquivos que já estavam neste computador, que podem "
                                     "não ser os mais novos.\r\n\r\n"
                                     "Confira a internet e use \"Atualizar Dados\" de novo."));
        }
        // Runs in each of the three cases: a reload without the service must leave the CFOP table
        // filled.
        TQuorDB db;
        EXPECT_FALSE(db.TabelaVazia(QStringLiteral("CFOP"))) << "nada se perde";
    }
}

TEST_F(ConfigTela, CabecalhoDoCupomPelosDadosDoEmissor)
{
    // The values are in mixed case and the CNPJ has no mask, so the expected header also proves
    // the conversion to capitals and the formatting.
    Config->SetFantasia(QStringLiteral("Mercado Bom"));
    Config->SetCNPJ(QStringLiteral("12345678000195"));
    Config->SetLogradouro(QStringLiteral("Rua A"));
    Config->SetNumero(QStringLiteral("10"));
    Config->SetBairro(QStringLiteral("Centro"));
    Config->SetMunicipios(QStringLiteral("PATO BRANCO"));
    Config->SetUF(QStringLiteral("PR"));
    TConfigView& t = Abre();
    t.MemoMSGInicio->clear();
    t.MemoMSGFim->setPlainText(QStringLiteral("OBRIGADO"));
    t.btnCarregarDadosEmissorClick(); // cabeçalho vazio: nada a perguntar
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    // Comparing line by line fixes the order of the header and its print tags: name, CNPJ,
    // address, district and city. The closing message, checked next, must not be touched by this
    // button.
    EXPECT_EQ(t.MemoMSGInicio->toPlainText().split(QLatin1Char('\n')),
              (QStringList{"</ce><a><n>MERCADO BOM</n></a>", "</ce><a>CNPJ: 12.345.678/0001-95</a>",
                           "</pular_linhas>", "</ae>RUA A, 10", "Bairro: CENTRO", "PATO BRANCO/PR"}));
    EXPECT_EQ(t.MemoMSGFim->toPlainText(), QStringLiteral("OBRIGADO"));

    // Cabeçalho com texto: pergunta; Não deixa como está.
    t.MemoMSGInicio->setPlainText(QStringLiteral("MEU TEXTO"));
    // The header now has text of its own, so replacing it would lose something and the button asks
    // first. The previous click found it blank and asked nothing.
    dialogos.RespondeConfirma(false);
    t.btnCarregarDadosEmissorClick();
    EXPECT_EQ(dialogos.Ultimo().Texto,
              QStringLiteral("Deseja substituir a mensagem de início do cupom pelos dados do emissor?"));
    EXPECT_EQ(t.MemoMSGInicio->toPlainText(), QStringLiteral("MEU TEXTO"));
    EXPECT_EQ(Gravado("CUPOM_MSG_INICIO"), QString()); // nada é salvo sem "Salvar"

    t.btnSalvarImpressaoClick();
    EXPECT_EQ(Gravado("CUPOM_MSG_INICIO"), QStringLiteral("MEU TEXTO"));
    EXPECT_EQ(dialogos.Mensagens().last(), QStringLiteral("Configurações de impressão salvas com sucesso!"));
}

// A saída do DANFCe desta máquina: mostrada da configuração, gravada no
// Salvar, e alcançada pelo Tab a partir das opções da impressora térmica.
TEST_F(ConfigTela, SaidaDoDANFCeNaAbaImpressao)
{
    // Option 2 is set before Abre to prove that the combo starts from the configuration and not
    // from its first item.
    Config->SetDANFCeSaida(2);
    TConfigView& t = Abre();
    ASSERT_EQ(t.ComboBoxSaidaDANFCe->count(), 3);
    EXPECT_EQ(t.ComboBoxSaidaDANFCe->currentText(), QStringLiteral("Visualizar e salvar PDF"));
    // O próximo que o Tab alcança depois de "Remover Acentos".
    QWidget* proximo = t.CheckBoxSemAcentos->nextInFocusChain();
    // The focus chain also contains widgets that do not accept Tab, such as labels, so those are
    // skipped. The chain is circular, and stopping at the starting box avoids an endless loop when
    // nothing else accepts Tab.
    while (proximo && proximo != t.CheckBoxSemAcentos && !(proximo->focusPolicy() & Qt::TabFocus))
        proximo = proximo->nextInFocusChain();
    EXPECT_EQ(proximo, t.ComboBoxSaidaDANFCe);
    t.ComboBoxSaidaDANFCe->setCurrentIndex(0);
    EXPECT_EQ(Config->GetDANFCeSaida(), 2); // nada muda sem "Salvar"
    t.btnSalvarImpressaoClick();
    EXPECT_EQ(Config->GetDANFCeSaida(), 0);
    EXPECT_EQ(dialogos.Mensagens().last(), QStringLiteral("Configurações de impressão salvas com sucesso!"));
}

// --- Dados ----------------------------------------------------------------

TEST_F(ConfigTela, TipoDeConexaoAjustaServidorPortaEDica)
{
    // Selecting a type rewrites the server and the port. Type 0 comes last on purpose of the
    // check: by then type 1 has filled in localhost and 3050, so there is something for it to
    // clear.
    TConfigView& t = Abre();
    t.GrupoTipoConexao->button(1)->setChecked(true);
    EXPECT_EQ(t.EditIPServidorBanco->text(), QStringLiteral("localhost"));
    EXPECT_EQ(t.SpinEditPortaBanco->value(), 3050);
    EXPECT_TRUE(t.btnBuscaLocalBanco->isEnabled());
    EXPECT_TRUE(t.LabelDicaConexao->text().startsWith(QStringLiteral("O Firebird é um SERVIÇO instalado NESTA máquina")));
    t.GrupoTipoConexao->button(2)->setChecked(true);
    EXPECT_FALSE(t.btnBuscaLocalBanco->isEnabled());
    EXPECT_EQ(t.LabelDicaConexao->text().split(QStringLiteral("\r\n")).size(), 5);
    t.GrupoTipoConexao->button(0)->setChecked(true);
    EXPECT_EQ(t.EditIPServidorBanco->text(), QString());
    EXPECT_EQ(t.SpinEditPortaBanco->value(), 0);
    EXPECT_FALSE(t.EditIPServidorBanco->isEnabled());
}

TEST_F(ConfigTela, ConexaoInvalidaERecusadaCampoACampo)
{
    TConfigView& t = Abre();
    const QString linux = QStringLiteral("Em servidor Linux o caminho usa barra normal e não tem letra de unidade.\r"
                                         "Exemplo: /var/lib/firebird/data/DB.fdb");
    // Each row breaks one rule, and exactly one error is expected for it. Type 0 needs neither
    // server nor port, so only the file is missing there. The last two rows show that a backslash
    // is refused on a Linux server with or without a drive letter.
    const struct {
        int tipo;
        const char* servidor;
        int porta;
        const char* usuario;
        const char* arquivo;
        QString erro;
    } casos[] = {
        {0, "", 0, "sysdba", "", QStringLiteral("Informe o arquivo do banco (.fdb).")},
        {3, "", 3050, "sysdba", "/dados/DB.fdb", QStringLiteral("Informe o IP ou o nome do servidor.")},
        {3, "10.0.0.1", 3050, "", "/dados/DB.fdb", QStringLiteral("Informe o usuário do banco (normalmente sysdba).")},
        {3, "10.0.0.1", 3050, "sysdba", "D:\\dados\\DB.fdb", linux},
        {3, "10.0.0.1", 3050, "sysdba", "dados\\DB.fdb", linux},
    };
    const QString antes = Config->GetLocalBanco();
    for (const auto& c : casos) {
        dialogos.Limpa();
        // The type is selected before the other fields because changing it rewrites the server and
        // the port. In the opposite order the values from the table would be lost.
        t.GrupoTipoConexao->button(c.tipo)->setChecked(true);
        t.EditIPServidorBanco->setText(QString::fromLatin1(c.servidor));
        t.SpinEditPortaBanco->setValue(c.porta);
        t.EditUsuarioBanco->setText(QString::fromLatin1(c.usuario));
        t.EditLocalBanco->setText(QString::fromLatin1(c.arquivo));
        t.btnSalvarDadosClick();
        ASSERT_EQ(dialogos.Erros(), QStringList{c.erro}) << c.arquivo;
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Conexão"));
    }
    // After five refused attempts the configured database path is still the one read before the
    // loop.
    EXPECT_EQ(Config->GetLocalBanco(), antes);
}

TEST_F(ConfigTela, SoOUsuarioMudouSalvaSemOferecerReinicio)
{
    TConfigView& t = Abre();
    // The user name and the terminal do not change which database is opened, so a plain message is
    // expected and no restart is offered.
    t.EditUsuarioBanco->setText(QStringLiteral("outro"));
    t.SpinEditTerminal->setValue(4);
    t.btnSalvarDadosClick();
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Dados salvos com sucesso!"});
    EXPECT_EQ(Config->GetTerminal(), 4);

    // O banco mudou (tipo e porta): oferece o reinício; Não continua.
    dialogos.Limpa();
    // Selecting type 1 also brings in localhost and port 3050, so this single click changes the
    // type, the server and the port.
    t.GrupoTipoConexao->button(1)->setChecked(true);
    // The answer is about restarting, not about saving: with No, the new type and port are in
    // Config all the same.
    dialogos.RespondeConfirma(false);
    t.btnSalvarDadosClick();
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Dados salvos"));
    EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(QStringLiteral("O banco de dados mudou.\r\n\r\n")));
    EXPECT_TRUE(dialogos.Ultimo().Texto.endsWith(QStringLiteral("\r\n\r\nReiniciar agora?")));
    EXPECT_EQ(Config->GetTipoConexao(), TTipoConexao::tcInstalado);
    EXPECT_EQ(Config->GetPortaBanco(), 3050);
}

// --- ADM ------------------------------------------------------------------

TEST_F(ConfigTela, JanelaDoDiagnosticoComArquivoESemArquivo)
{
    // The three diagnostic fields are filled directly, so the window is tested without running a
    // real connection diagnosis.
    TConfigView& t = Abre();
    t.TextoDiagnostico = QStringLiteral("linha 1\r\nlinha 2");
    t.ArquivoDiagnostico = QStringLiteral("/tmp/Diagnostico_x.txt");
    t.TituloDiagnostico = QStringLiteral("Diagnóstico de Conexão - nada errado");
    // With false, the call returns the window and the test goes on, so widgets can be looked up by
    // object name. The unique_ptr takes ownership and destroys it at the end.
    std::unique_ptr<QWidget> janela(t.MostraDiagnostico(false));
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Diagnóstico de Conexão - nada errado"));
    EXPECT_EQ(janela->findChild<QLabel*>(QStringLiteral("LabelSalvo"))->text(),
              QStringLiteral("Salvo em: /tmp/Diagnostico_x.txt"));
    EXPECT_TRUE(janela->findChild<TBotao*>(QStringLiteral("btnAbrirArquivo"))->isEnabled());
    janela->findChild<TBotao*>(QStringLiteral("btnCopiarTudo"))->Click();
    EXPECT_EQ(Tools->GetClipBoard(), QStringLiteral("linha 1\r\nlinha 2"));
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Resultado copiado! Agora é só colar onde quiser."});

    // A blank path stands for a file that could not be written: the window still opens, the open
    // button is disabled and the label points to copying as the way to keep the text.
    t.ArquivoDiagnostico.clear();
    std::unique_ptr<QWidget> semArquivo(t.MostraDiagnostico(false));
    EXPECT_EQ(semArquivo->findChild<QLabel*>(QStringLiteral("LabelSalvo"))->text(),
              QStringLiteral("Não foi possível gravar o arquivo — use o Copiar tudo."));
    EXPECT_FALSE(semArquivo->findChild<TBotao*>(QStringLiteral("btnAbrirArquivo"))->isEnabled());
}

TEST_F(ConfigTela, MigracaoPeloBotao)
{
    TConfigView& t = Abre();
    // The old report is there to be wiped: a click clears it even when the user then cancels the
    // choice of backup, so it cannot be taken for the result of the new attempt.
    t.MemoMigracao->setPlainText(QStringLiteral("relatório antigo"));
    // O botão vai ao controlador: escolha do backup cancelada, nada começa.
    dialogos.Cancela(TTipoDialogo::AbreArquivo);
    t.btnMigrarDadosClick();
    EXPECT_EQ(t.MemoMigracao->toPlainText(), QString());
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Escolha o backup (.fbk) do sistema antigo..."));
    EXPECT_TRUE(dialogos.Avisos().isEmpty());

    QString recebido;
    // Replaces the start of the migration with a function that calls the completion callback at
    // once, so the report arrives with no backup and no waiting.
    DefineIniciaMigracao([](TFimMigracao fim) { fim(QStringLiteral("Migração concluída\nlinha 2")); });
    t.btnMigrarDadosClick();
    // The replacement is global to the program, so it is removed right after use. Otherwise it
    // would carry over to the tests that follow.
    DefineIniciaMigracao({});
    EXPECT_EQ(t.MemoMigracao->toPlainText(), QStringLiteral("Migração concluída\nlinha 2"));
    // The cursor goes back to the start, so a long report is shown from its first line.
    EXPECT_EQ(t.MemoMigracao->textCursor().position(), 0);
}

// --- Fiscal ---------------------------------------------------------------

TEST_F(ConfigTela, ModelosExportadosSoContamInteiros)
{
    // The stored list is compared by whole numbers: a stored 5 must not tick 55, 57 or 58, which
    // contain that digit. Spaces around the items are accepted.
    const struct {
        const char* gravado;
        QList<bool> marcados; // 55, 65, 57, 58, 67
    } casos[] = {
        {"55,65", {true, true, false, false, false}},
        {"5", {false, false, false, false, false}},
        {" 57,67 ", {false, false, true, false, true}},
        {"", {false, false, false, false, false}},
    };
    for (const auto& c : casos) {
        Config->SetNFLocalExportModelos(QString::fromLatin1(c.gravado));
        TConfigView& t = Abre();
        QList<bool> marcados;
        for (QCheckBox* m : t.CheckGroupModelosExportAuto) marcados << m->isChecked();
        EXPECT_EQ(marcados, c.marcados) << c.gravado;
    }
    // The last case stored a blank list, so this opening starts with all boxes clear. Box 3 is
    // ticked before box 1 and the result is still 65,58: the saved order is that of the boxes and
    // not that of the clicks.
    TConfigView& t = Abre();
    t.CheckGroupModelosExportAuto[0]->setChecked(false);
    t.CheckGroupModelosExportAuto[3]->setChecked(true);
    t.CheckGroupModelosExportAuto[1]->setChecked(true);
    t.SalvaFiscal();
    EXPECT_EQ(Config->GetNFLocalExportModelos(), QStringLiteral("65,58"));
}

TEST_F(ConfigTela, IDCSCSerialEContabilidade)
{
    // On leaving the field, a number is padded with zeros to six digits, so 12 becomes 000012.
    // Zero and text that is not a number leave the field blank.
    TConfigView& t = Abre();
    const struct {
        const char* digitado;
        const char* mostrado;
    } casos[] = {{"12", "000012"}, {"0", ""}, {"abc", ""}, {"123456", "123456"}, {"007", "000007"}};
    for (const auto& c : casos) {
        t.EditIDCSC->setText(QString::fromLatin1(c.digitado));
        t.EditIDCSCExit();
        EXPECT_EQ(t.EditIDCSC->text(), QString::fromLatin1(c.mostrado)) << c.digitado;
    }
    // The serial is whatever follows the first bar, without surrounding spaces, so A|B|C gives
    // B|C. With no bar, the whole text is taken as the serial.
    EXPECT_EQ(SerialDoItem(QStringLiteral("EMPRESA X | 0A1B2C ")), QStringLiteral("0A1B2C"));
    EXPECT_EQ(SerialDoItem(QStringLiteral(" 0A1B2C ")), QStringLiteral("0A1B2C"));
    EXPECT_EQ(SerialDoItem(QStringLiteral("A|B|C")), QStringLiteral("B|C"));

    LocalizaCombo(t.ComboBoxContabilidades, QStringLiteral("ESCRITORIO B"));
    EXPECT_EQ(t.EditEmailContabilidade->text(), QStringLiteral("b@contab.com"));
    t.btnSalvarFiscalClick();
    EXPECT_EQ(Gravado("CONTABILIDADE_ID"), QStringLiteral("7"));
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Configurações fiscais salvas com sucesso!"});
}

// O e-mail da contabilidade acompanha o escritório escolhido enquanto é o
// e-mail do cadastro dele ou está vazio; o digitado pelo usuário fica.
TEST_F(ConfigTela, EmailDigitadoDaContabilidadeNaoETrocadoPelaLista)
{
    TConfigView& t = Abre();
    LocalizaCombo(t.ComboBoxContabilidades, QStringLiteral("ESCRITORIO A"));
    EXPECT_EQ(t.EditEmailContabilidade->text(), QStringLiteral("a@contab.com"));
    LocalizaCombo(t.ComboBoxContabilidades, QStringLiteral("ESCRITORIO B"));
    EXPECT_EQ(t.EditEmailContabilidade->text(), QStringLiteral("b@contab.com"));
    t.EditEmailContabilidade->setText(QStringLiteral("fiscal@meuescritorio.com"));
    LocalizaCombo(t.ComboBoxContabilidades, QStringLiteral("ESCRITORIO A"));
    EXPECT_EQ(t.EditEmailContabilidade->text(), QStringLiteral("fiscal@meuescritorio.com"));
    t.btnSalvarFiscalClick();
    // The office changes to 5 and the typed address is saved beside it. The two fields are
    // independent in the table.
    EXPECT_EQ(Gravado("CONTABILIDADE_ID"), QStringLiteral("5"));
    EXPECT_EQ(Gravado("CONTABILIDADE_EMAIL"), QStringLiteral("fiscal@meuescritorio.com"));
    // Clearing the field hands it back to the list: the next office chosen fills it in again.
    t.EditEmailContabilidade->clear();
    LocalizaCombo(t.ComboBoxContabilidades, QStringLiteral("ESCRITORIO B"));
    EXPECT_EQ(t.EditEmailContabilidade->text(), QStringLiteral("b@contab.com"));
}

// O CSC não aparece na tela e vai cifrado; um CSC gravado com a chave de
// outra máquina não é apagado por um Salvar sem CSC digitado. O arquivo das
// autoridades extras é desta máquina (Config.ini).
TEST_F(ConfigTela, CSCEscondidoEAutoridadesExtras)
{
    Config->SetNFCSC(QStringLiteral("SEGREDOCSC0123456789"));
    TConfigView& t = Abre();
    EXPECT_EQ(t.EditCSC->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(t.EditCSC->displayText().contains(QStringLiteral("SEGREDO")));
    // The placeholder is blank while the stored CSC can be read. It carries the warning checked at
    // the end of this test when it cannot.
    EXPECT_TRUE(t.EditCSC->placeholderText().isEmpty());
    EXPECT_TRUE(t.EditArquivoCA->text().isEmpty());

    t.EditCSC->setText(QStringLiteral("NOVOCSC9876543210"));
    t.EditArquivoCA->setText(QStringLiteral("  /etc/ssl/proxy-da-loja.pem "));
    t.btnSalvarFiscalClick();
    // In the table the value carries the mark of encrypted text, while Config returns it in plain
    // form. Checking both shows that encryption happens on the way to the database and is undone
    // on reading.
    EXPECT_TRUE(Gravado(QStringLiteral("NF_CSC")).startsWith(QStringLiteral("$gcm1$")));
    EXPECT_EQ(Config->GetNFCSC(), QStringLiteral("NOVOCSC9876543210"));
    // A new TConfig loads its values again, so this proves that the path was stored and not just
    // kept in the global object. The surrounding spaces are gone.
    EXPECT_EQ(TConfig().GetNFArquivoCA(), QStringLiteral("/etc/ssl/proxy-da-loja.pem"));

    // CSC cifrado com a chave de outra máquina: a tela avisa e o Salvar o mantém.
    const QString deOutra =
        Cifra::CifraTexto(QStringLiteral("DAOUTRA"), Cifra::NovaChave(), QStringLiteral("NF_CSC"));
    banco.Executa(QStringLiteral("UPDATE CONFIG SET VALOR = '%1' WHERE CAMPO = 'NF_CSC'").arg(deOutra));
    // The row was changed behind Config's back, so it has to be reloaded before the screen opens.
    // Otherwise Config would still hold the CSC saved above.
    Config->CarregaConfig();
    TConfigView& outra = Abre();
    EXPECT_TRUE(outra.EditCSC->text().isEmpty());
    EXPECT_TRUE(outra.EditCSC->placeholderText().contains(QStringLiteral("Chave Cifra")));
    outra.btnSalvarFiscalClick();
    // The encrypted text must be identical to the one inserted. A save that wrote the blank field,
    // or encrypted something again, would change it.
    EXPECT_EQ(Gravado(QStringLiteral("NF_CSC")), deOutra);
}

// Saving compares three values for each number: the one loaded on opening, the one on screen and
// the one now in the table. A number the user did not touch is not written, and a touched one is
// written only if the table still holds the loaded value.
TEST_F(ConfigTela, NumeroAvancadoPorOutraEstacaoNaoEhSobrescrito)
{
    Config->SetNFNumero55(100);
    Config->SetNFNumero65(500);
    TConfigView& t = Abre();
    EXPECT_EQ(t.EditNumero_[0]->text(), QStringLiteral("100"));

    // Outra estação emite enquanto a tela está aberta (outra conexão).
    banco.Executa(QStringLiteral("UPDATE CONFIG SET VALOR = '103' WHERE CAMPO = 'NF_NUMERO_55'"));
    banco.Executa(QStringLiteral("UPDATE CONFIG SET VALOR = '507' WHERE CAMPO = 'NF_NUMERO_65'"));
    // O número da NF-e ficou como foi carregado; o da NFC-e foi trocado.
    t.EditNumero_[1]->setText(QStringLiteral("900"));
    // For model 55 the screen still shows the loaded 100, so the 103 in the table stays and no
    // warning is given. For 65 the user typed 900 over 500, but the table has moved to 507, so 507
    // wins and the user is told.
    t.btnSalvarFiscalClick();
    EXPECT_EQ(Gravado("NF_NUMERO_55"), QStringLiteral("103"));
    EXPECT_EQ(Gravado("NF_NUMERO_65"), QStringLiteral("507"));
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos()[0].contains(QStringLiteral("NFCe - 65: outra estação avançou para 507")));
    // A tela recarregou o que vale agora.
    EXPECT_EQ(t.EditNumero_[0]->text(), QStringLiteral("103"));
    // The reload also renews the reference for the next save. That is why typing 900 again is
    // accepted below: the loaded value is now 507, the same as in the table.
    EXPECT_EQ(t.EditNumero_[1]->text(), QStringLiteral("507"));

    // Sem ninguém no meio, o número trocado é gravado; texto que não é número vira 1.
    t.EditNumero_[1]->setText(QStringLiteral("900"));
    // Position 2 is model 57. Zero is not a valid number for a document, so 1 is stored.
    t.EditNumero_[2]->setText(QStringLiteral("0"));
    t.btnSalvarFiscalClick();
    EXPECT_EQ(Gravado("NF_NUMERO_65"), QStringLiteral("900"));
    EXPECT_EQ(Config->GetNFNumero65(), 900);
    EXPECT_EQ(Gravado("NF_NUMERO_57"), QStringLiteral("1"));
    EXPECT_EQ(Gravado("NF_NUMERO_55"), QStringLiteral("103"));
}

TEST_F(ConfigTela, CertificadoComOutroCNPJAvisaUmaVez)
{
    // The test certificate belongs to 12.345.678/0001-95, while the emitter is given another valid
    // CNPJ. The dialogs are not cleared until the middle of the test, so the counts of 1, 1 and 2
    // add up over the calls.
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    Config->SetCNPJ(QStringLiteral("11222333000181"));
    Config->SetNFCertificadoA1(certs.PFXEmpresa);
    Config->SetNFSenhaCert(certs.Senha);
    TConfigView& t = Abre();
    // Lido na abertura, sem aviso; o rótulo já fica vermelho.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(t.LabelCNPJCertificado->text(), QStringLiteral("12.345.678/0001-95"));
    EXPECT_TRUE(Vermelho(t.LabelCNPJCertificado));
    EXPECT_EQ(t.CNPJCertificado, TCertificadosTeste::CNPJEmpresa());

    // Passing true allows warnings. The opening read the same certificate silently, leaving only
    // the red label.
    t.LeCertificado(true); // sair da senha
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_EQ(dialogos.Avisos()[0],
              QStringLiteral("O CNPJ do certificado (12.345.678/0001-95) é diferente do CNPJ do emissor "
                             "(11.222.333/0001-81).\r\n\r\nA SEFAZ recusa a transmissão quando o certificado não "
                             "pertence ao emitente. Confira o certificado selecionado ou o CNPJ na aba Emissor."));
    // Reading the same mismatch again does not repeat the warning, so a user passing through the
    // password field several times is not interrupted each time.
    t.LeCertificado(true);
    EXPECT_EQ(dialogos.Avisos().size(), 1);
    // Salvar a aba avisa de novo, e salva mesmo assim.
    t.btnSalvarFiscalClick();
    EXPECT_EQ(dialogos.Avisos().size(), 2);
    EXPECT_EQ(dialogos.Mensagens().last(), QStringLiteral("Configurações fiscais salvas com sucesso!"));
    // A senha foi regravada cifrada.
    EXPECT_TRUE(Gravado("NF_SENHA_CERT").startsWith(QStringLiteral("$gcm1$")));

    // O mesmo CNPJ no emissor: rótulo normal, sem aviso.
    dialogos.Limpa();
    // Leaving the CNPJ field compares it again with the certificate already read, so the label
    // loses its red without the certificate being opened a second time.
    t.EditCNPJ->setText(QStringLiteral("12.345.678/0001-95"));
    t.EditCNPJExit();
    EXPECT_FALSE(Vermelho(t.LabelCNPJCertificado));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Senha errada: rótulos voltam ao padrão e avisa.
    t.EditSenhaCertificado->setText(QStringLiteral("errada"));
    // A failed read also clears what the previous certificate had shown, so the labels do not go
    // on describing a certificate that the current password cannot open.
    t.LeCertificado(true);
    EXPECT_EQ(t.LabelCNPJCertificado->text(), QStringLiteral("00.000.000/0000-00"));
    EXPECT_EQ(t.LabelVencimentoCertificado->text(), QStringLiteral("00/00/0000"));
    EXPECT_EQ(dialogos.Avisos().last(),
              QStringLiteral("Não foi possível ler o certificado. Verifique o arquivo/serial e a senha."));
}

TEST_F(ConfigTela, CertificadoLidoPreencheCNPJVazioDoEmissor)
{
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    TConfigView& t = Abre();
    // The emitter's CNPJ must be blank: a filled one is compared with the certificate and not
    // replaced, as the previous test shows.
    t.EditCNPJ->clear();
    t.EditCertificadoA1->setText(certs.PFXEmpresa);
    t.EditSenhaCertificado->setText(certs.Senha);
    t.LeCertificado(true);
    EXPECT_EQ(t.EditCNPJ->text(), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(CorFundo(t.EditCNPJ), CorCampoValido);
    EXPECT_FALSE(t.LabelRazaoCertificado->text().isEmpty());
    // The CNPJ copied from the certificate matches it by definition, so there is no mismatch to
    // warn about.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    // The expiry date reaches Config from the read itself. No Save button is clicked in this test.
    EXPECT_TRUE(Config->GetNFCertificadoVencimento().isValid());
}

// O certificado escolhido antes de a senha ser digitada: uma mensagem só,
// que diz o que falta; com a senha, ele é lido.
TEST_F(ConfigTela, CertificadoEscolhidoSemSenhaDaUmaMensagemSo)
{
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    TConfigView& t = Abre();
    t.EditSenhaCertificado->clear();
    dialogos.Limpa();
    // Queues the file that the open dialog will return, so the button's handler runs to the end
    // without a real window.
    dialogos.RespondeAbreArquivo(certs.PFXEmpresa);
    t.btnBuscaCertA1Click();
    EXPECT_EQ(t.EditCertificadoA1->text(), certs.PFXEmpresa);
    // The path is accepted even though the certificate cannot be read yet. The lists are compared
    // whole, so a second warning or a read error on top of this one would fail.
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Digite a senha do certificado para que ele seja lido."});
    EXPECT_EQ(dialogos.Erros(), QStringList());

    dialogos.Limpa();
    t.EditSenhaCertificado->setText(certs.Senha);
    t.LeCertificado(true); // sair da senha
    EXPECT_EQ(t.LabelCNPJCertificado->text(), QStringLiteral("12.345.678/0001-95"));
}

// O certificado indicado relativo à pasta do programa (como o Config.ini o
// guarda e como a ponte o abre) é lido depois da senha: vencimento, CNPJ e
// razão aparecem, qualquer que seja a pasta de trabalho do processo.
TEST_F(ConfigTela, CertificadoNaPastaDoProgramaPreencheVencimentoCNPJERazao)
{
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    // QFile::copy does not overwrite an existing file, so a copy left from an earlier run would
    // make the next assertion fail.
    QFile::remove(PastaPrograma() + QStringLiteral("/cert.pfx"));
    ASSERT_TRUE(QFile::copy(certs.PFXEmpresa, PastaPrograma() + QStringLiteral("/cert.pfx")));
    // The bare name and the form with a dot and a backslash must lead to the same file, including
    // on systems where the backslash is not a path separator.
    for (const QString& arquivo : {QStringLiteral("cert.pfx"), QStringLiteral(".\\cert.pfx")}) {
        SCOPED_TRACE(arquivo.toStdString());
        TConfigView& t = Abre();
        t.EditCertificadoA1->setText(arquivo);
        t.EditSenhaCertificado->setText(certs.Senha);
        dialogos.Limpa();
        t.LeCertificado(true); // sair da senha
        EXPECT_EQ(t.LabelCNPJCertificado->text(), QStringLiteral("12.345.678/0001-95"));
        EXPECT_NE(t.LabelVencimentoCertificado->text(), QStringLiteral("00/00/0000"));
        EXPECT_FALSE(t.LabelRazaoCertificado->text().isEmpty());
        EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Ultimo().Descricao().toStdString();
    }
}

// "Teste Sefaz CTe" consulta o CT-e (57) sempre que ele está ligado; o CT-e
// OS (67) só quando é o único dos dois. As legendas dos testes cabem inteiras.
TEST_F(ConfigTela, TesteSefazCTeConsultaOModeloLigado)
{
    QList<int> consultados;
    // Replaces the service query with one that records the model requested and reports success, so
    // no network is needed. The function holds a reference to the local list consultados, so it
    // must not outlive this test.
    DefineStatusServicoCTe([&consultados](int modelo, QString& texto) {
        consultados << modelo;
        texto = QStringLiteral("Modelo: %1").arg(modelo);
        return true;
    });
    struct Caso {
        bool liga57;
        bool liga67;
        int consultado;
    };
    // Covers the four combinations of the two switches. Model 67 is queried in just one of them,
    // and with both off the answer falls back to 57.
    for (const Caso& c : {Caso{true, true, 57}, Caso{true, false, 57}, Caso{false, true, 67}, Caso{false, false, 57}}) {
        SCOPED_TRACE(QStringLiteral("57 %1, 67 %2").arg(c.liga57).arg(c.liga67).toStdString());
        TConfigView& t = Abre();
        // The boxes follow the order 55, 65, 57, 58, 67, so index 2 is model 57 and index 4 is
        // model 67.
        t.CheckGroupTiposFiscais[2]->setChecked(c.liga57);
        t.CheckGroupTiposFiscais[4]->setChecked(c.liga67);
        consultados.clear();
        dialogos.Limpa();
        t.btnTestarSEFAZCTeClick();
        EXPECT_EQ(consultados, QList<int>{c.consultado});
        EXPECT_TRUE(dialogos.Ultimo().Texto.contains(QStringLiteral("Modelo: %1").arg(c.consultado)));
        for (TBotao* b : {t.btnTestarSEFAZ, t.btnTestarSEFAZCTe, t.btnTestarSEFAZMDFe})
            EXPECT_GE(b->minimumWidth(), b->fontMetrics().horizontalAdvance(b->Caption())) << b->Caption().toStdString();
    }
    // Removes the replacement before consultados goes out of scope. A later call would otherwise
    // write to a list that no longer exists.
    DefineStatusServicoCTe(nullptr);
}

} // namespace

}  // namespace config_tela_test
