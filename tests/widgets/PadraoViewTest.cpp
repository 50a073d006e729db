// Tela base: encaixe, operações abstratas e os tratadores padrão de entrada,
// com texto digitado e colado.
#include "data/QuorCore.h"
#include "widgets/view.padrao.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>

namespace padrao_view_test {

namespace {

// A screen with real controls wired to the handlers under test, so a test only has to move the
// focus, send keys and read the result. The object names are part of the setup: the CEP handler is
// linked without naming any combo, and reaches ComboBoxUF or ComboBoxDestUF from the name of the
// field it is called for.
class TTelaTeste : public TPadraoView {
public:
    explicit TTelaTeste(QWidget* dono = nullptr) : TPadraoView(dono)
    {
        auto* arranjo = new QVBoxLayout(this);
        auto edit = [&](const char* nome) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString::fromLatin1(nome));
            arranjo->addWidget(e);
            return e;
        };
        auto combo = [&](const char* nome) {
            auto* c = new QComboBox(this);
            c->setObjectName(QString::fromLatin1(nome));
            arranjo->addWidget(c);
            return c;
        };
        EditValor = edit("EditValor");
        EditNumero = edit("EditNumero");
        EditDoc = edit("EditDoc");
        EditCNPJ = edit("EditCNPJ");
        EditFone = edit("EditFone");
        EditTexto = edit("EditTexto");
        EditCEP = edit("EditCEP");
        ComboBoxUF = combo("ComboBoxUF");
        ComboBoxMunicipio = combo("ComboBoxMunicipio");
        EditDestCEP = edit("EditDestCEP");
        ComboBoxDestUF = combo("ComboBoxDestUF");
        ComboBoxDestXMun = combo("ComboBoxDestXMun");
        ComboBusca = combo("ComboBusca");
        Memo = new QPlainTextEdit(this);
        arranjo->addWidget(Memo);
        // Last field, with no handler of its own. Tests send the focus here to make the previous
        // field run its exit handler.
        Fim = edit("EditFim");

        // Filling an empty combo selects its first item, so both UF combos start at RJ while the
        // município combos start empty. The CEP test relies on both: the UF must really change,
        // and no município counts as chosen yet.
        for (QComboBox* c : {ComboBoxUF, ComboBoxDestUF}) c->addItems({"RJ", "SC", "SP"});
        // The order matters to the letter search: "s" and "sa" must stop at SANTA CATARINA, "sao"
        // must move on to SAO PAULO, and "sp" must skip both and reach SPX.
        ComboBusca->addItems({"RIO DE JANEIRO", "SANTA CATARINA", "SAO PAULO", "SPX"});

        LigaTecla(EditValor, &TPadraoView::PadraoValorKeyPress);
        LigaSaida(EditValor, &TPadraoView::PadraoValorExit);
        LigaTecla(EditNumero, &TPadraoView::PadraoNumeroKeyPress);
        LigaTecla(EditDoc, &TPadraoView::PadraoDocKeyPress);
        LigaSaida(EditCNPJ, &TPadraoView::PadraoCNPJ_CPF_Exit);
        // Entering the field may paste from the clipboard and leaving it formats and colours, so
        // every test that focuses EditCNPJ also runs the paste handler.
        LigaEntrada(EditCNPJ, &TPadraoView::PadraoColaCNPJ_CPF);
        LigaSaida(EditFone, &TPadraoView::PadraoFoneExit);
        LigaSaida(EditTexto, &TPadraoView::PadraoTextoExit);
        LigaSaida(Memo, &TPadraoView::PadraoTextoLivreExit);
        LigaSaida(EditCEP, &TPadraoView::PadraoCEP_Exit);
        LigaSaida(EditDestCEP, &TPadraoView::PadraoCEP_Exit);
        LigaTecla(ComboBusca, &TPadraoView::PadraoComboBoxKeyPress);
        // The entry handler restarts the letter search. ComboBoxMunicipio gets neither handler
        // here; the test that types into it links the key handler alone.
        LigaEntrada(ComboBusca, &TPadraoView::PadraoComboBoxEnter);
    }
    QLineEdit *EditValor, *EditNumero, *EditDoc, *EditCNPJ, *EditFone, *EditTexto, *EditCEP, *EditDestCEP, *Fim;
    QComboBox *ComboBoxUF, *ComboBoxMunicipio, *ComboBoxDestUF, *ComboBoxDestXMun, *ComboBusca;
    QPlainTextEdit* Memo;
};

// In-memory município source that knows two CEPs and two states, and logs each query so tests can
// tell "not found" from "never asked".
class TFonteMunicipiosTeste : public IFonteMunicipios {
public:
    std::optional<TMunicipioCEP> MunicipioPorCEP(int cep) override
    {
        // Logged before any match, so a CEP that is not found leaves a trace too.
        consultas << cep;
        // The CEP arrives as an integer and loses its leading zero: 01001-000 is 1001000 here.
        if (cep == 1001000) return TMunicipioCEP{"SP", QStringLiteral("SÃO PAULO"), 3550308};
        // Code 0 stands for a município without an IBGE code, which forces the choice by name; the
        // list below does hold a code for the same city.
        if (cep == 88010000) return TMunicipioCEP{"SC", QStringLiteral("FLORIANÓPOLIS"), 0};
        return std::nullopt;
    }
    void CarregaComboBoxMunicipios(QComboBox* combo, const QString& uf) override
    {
        // Cleared first so a second load does not pile up items; a state other than SP or SC
        // leaves the combo empty.
        combo->clear();
        if (uf == "SP") {
            combo->addItem("CAMPINAS", 3509502);
            combo->addItem(QStringLiteral("SÃO PAULO"), 3550308);
        } else if (uf == "SC") {
            combo->addItem("BLUMENAU", 4202404);
            combo->addItem(QStringLiteral("FLORIANÓPOLIS"), 4205407);
        }
    }
    QList<int> consultas;
};

// Each test gets a fresh source and a fresh visible screen. The fixture keeps its own pointer to
// the source in order to read the logged queries.
class Padrao : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        fonte = std::make_shared<TFonteMunicipiosTeste>();
        DefineFonteMunicipios(fonte);
        tela = std::make_unique<TTelaTeste>();
        tela->resize(400, 600);
        tela->show();
        QApplication::setActiveWindow(tela.get());
        // Entry and exit handlers depend on focus events, which Qt delivers to the active window.
        // If activation fails, the fatal assertion keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    }
    void TearDown() override
    {
        // The screen goes first, while the source is still defined; the source is then unset so it
        // does not carry over to the next test.
        tela.reset();
        DefineFonteMunicipios(nullptr);
        TesteComDialogos::TearDown();
    }
    // Digita no campo e sai dele para o último campo da tela.
    void Digita(QWidget* campo, const QString& texto)
    {
        // Entering by Tab selects the whole text of a line edit, so the typed keys replace what
        // was there, provided the field did not already have the focus.
        campo->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(campo, texto);
        tela->Fim->setFocus(Qt::TabFocusReason);
    }
    // Unlike Digita, sets the text without key events. The key filter is bypassed and the exit
    // handler receives the raw text, as it would with pasted content.
    void Sai(QLineEdit* campo, const QString& texto)
    {
        campo->setFocus(Qt::TabFocusReason);
        campo->setText(texto);
        tela->Fim->setFocus(Qt::TabFocusReason);
    }

    std::shared_ptr<TFonteMunicipiosTeste> fonte;
    std::unique_ptr<TTelaTeste> tela;
};

TEST_F(Padrao, FiltrosDeTecla)
{
    tela->EditValor->setFocus(Qt::TabFocusReason);
    // The letter is dropped, the dot becomes the decimal comma and the minus is accepted even at
    // the end: "1a.5-" gives "1,5-".
    QTest::keyClicks(tela->EditValor, "1a.5-");
    EXPECT_EQ(tela->EditValor->text(), "1,5-");
    // The field still has the focus, so Digita would not select its text again; without this,
    // "12.5" would be added to "1,5-".
    tela->EditValor->clear();
    Digita(tela->EditValor, "12.5");
    EXPECT_EQ(tela->EditValor->text(), "12,50");  // saída formata com 2 casas

    // This filter also turns the dot into a comma but refuses the minus: "12.3x-4" leaves 12 , 3
    // 4.
    Digita(tela->EditNumero, "12.3x-4");
    EXPECT_EQ(tela->EditNumero->text(), "12,34");

    Digita(tela->EditDoc, "ab-1.c");
    EXPECT_EQ(tela->EditDoc->text(), "AB1C");

    // Backspace passa pelo filtro
    tela->EditDoc->setFocus(Qt::TabFocusReason);
    // Coming back by Tab selected everything; End drops the selection so that Backspace removes
    // just the final C.
    QTest::keyClick(tela->EditDoc, Qt::Key_End);
    QTest::keyClick(tela->EditDoc, Qt::Key_Backspace);
    EXPECT_EQ(tela->EditDoc->text(), "AB1");
}

TEST_F(Padrao, SaidaDeValorNumeroEFone)
{
    struct Caso { const char* digitado; const char* esperado; };
    // Text that does not read as a number becomes zero, and that includes the thousands separator:
    // "1.234,50" gives "0,00", not "1234,50".
    for (const Caso& c : {Caso{"1234,5", "1234,50"}, Caso{"abc", "0,00"}, Caso{"", "0,00"}, Caso{"1.234,50", "0,00"}}) {
        Sai(tela->EditValor, QString::fromLatin1(c.digitado));
        EXPECT_EQ(tela->EditValor->text(), QString::fromLatin1(c.esperado)) << c.digitado;
    }
    QLineEdit quatro;
    quatro.setText("2,5");
    // Handlers work on the control they are given, so a loose field outside the screen will do.
    tela->PadraoValor4Exit(&quatro);
    EXPECT_EQ(quatro.text(), "2,5000");

    QLineEdit numero;
    numero.setText("a1b2");
    tela->PadraoNumeroExit(&numero);
    EXPECT_EQ(numero.text(), "12");
    numero.setText("abc");
    // With no digit left the two variants part ways: this one writes "0", PadraoNumeroVazioExit
    // leaves the field empty.
    tela->PadraoNumeroExit(&numero);
    EXPECT_EQ(numero.text(), "0");
    numero.setText("abc");
    tela->PadraoNumeroVazioExit(&numero);
    EXPECT_EQ(numero.text(), "");

    Sai(tela->EditFone, "11987654321");
    EXPECT_EQ(tela->EditFone->text(), "(11) 98765-4321");
}

TEST_F(Padrao, SaidaDeTexto)
{
    Digita(tela->EditTexto, "  joao  &  maria ");
    EXPECT_EQ(tela->EditTexto->text(), "JOAO E MARIA");
    tela->Memo->setFocus(Qt::TabFocusReason);
    // Cleaning goes line by line: the space before the break, the tab after it and the doubled
    // spaces go, while the break itself stays.
    tela->Memo->setPlainText(QStringLiteral("  linha  um \n\tdois  & três"));
    tela->Fim->setFocus(Qt::TabFocusReason);
    // o memo da tela está em maiúsculas (estilo comum); a limpeza guarda a caixa
    EXPECT_EQ(tela->Memo->toPlainText(), QStringLiteral("LINHA UM\nDOIS E TRÊS"));
}

TEST_F(Padrao, CNPJCPFColoreAoSair)
{
    struct Caso { const char* digitado; const char* mostrado; bool valido; };
    // An empty field counts as invalid. A wrong check digit (82 instead of 81) or a wrong length
    // (10 digits) keeps the text as typed and changes only the colour.
    const Caso casos[] = {
        {"", "", false},
        {"11222333000181", "11.222.333/0001-81", true},
        {"11.222.333/0001-82", "11.222.333/0001-82", false},
        {"12345678909", "123.456.789-09", true},
        {"1234567890", "1234567890", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        // Leaves the entry handler nothing to paste, so only the exit handler is at work.
        QApplication::clipboard()->clear();
        Sai(tela->EditCNPJ, QString::fromLatin1(c.digitado));
        EXPECT_EQ(tela->EditCNPJ->text(), QString::fromLatin1(c.mostrado));
        EXPECT_EQ(CorFundo(tela->EditCNPJ), c.valido ? QColor("#EFFBEF") : QColor("#F5A9A9"));
    }
}

// A cor de fundo dada a um campo (válido, inválido ou a original) não some
// com o campo desabilitado: ele continua com o fundo apagado do estilo e não
// parece aceitar digitação.
TEST_F(Padrao, CorDeFundoNaoEscondeOCampoDesabilitado)
{
    QLineEdit campo;
    // Read before any colour is set, as the reference for the disabled look.
    const QColor apagado = campo.palette().color(QPalette::Disabled, QPalette::Base);
    // The invalid QColor asks for the original background back. It comes last so that there is a
    // colour to undo.
    for (const QColor& cor : {QColor("#EFFBEF"), QColor("#F5A9A9"), QColor()}) {
        SCOPED_TRACE(cor.name().toStdString());
        DefineCorFundo(&campo, cor);
        if (cor.isValid()) {
            EXPECT_EQ(CorFundo(&campo), cor);
        }
        EXPECT_EQ(campo.palette().color(QPalette::Disabled, QPalette::Base), apagado);
    }
}

TEST_F(Padrao, ColaCNPJAoEntrarEEsvaziaAAreaDeTransferencia)
{
    struct Caso { const char* antes; const char* colado; const char* depois; };
    const Caso casos[] = {
        {"", "11.222.333/0001-81", "11.222.333/0001-81"},
        {"", "11222333000181", "11.222.333/0001-81"},
        {"", "11222333000182", ""},          // inválido: não cola
        {"123", "11222333000181", "123"},    // campo preenchido: não cola
        {"", "12345678909", "123.456.789-09"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.colado);
        // Setting the focus on a field that already has it raises no event, so each case leaves
        // EditCNPJ first. The initial text is set after that, out of reach of the exit handler.
        tela->Fim->setFocus(Qt::TabFocusReason);
        tela->EditCNPJ->setText(QString::fromLatin1(c.antes));
        QApplication::clipboard()->setText(QString::fromLatin1(c.colado));
        tela->EditCNPJ->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(tela->EditCNPJ->text(), QString::fromLatin1(c.depois));
        // The clipboard ends up empty in every case, including those where nothing was pasted.
        EXPECT_EQ(QApplication::clipboard()->text(), "");
    }
}

TEST_F(Padrao, CEPFormataEPreencheUFEMunicipio)
{
    int mudancas = 0;
    QObject::connect(tela->ComboBoxMunicipio, &QComboBox::currentIndexChanged, [&] { ++mudancas; });

    // 7 dígitos: formata, mas não procura
    Sai(tela->EditCEP, "1001000");
    // Seven digits are padded on the left: 1001000 becomes 01001-000.
    EXPECT_EQ(tela->EditCEP->text(), "01001-000");
    EXPECT_TRUE(fonte->consultas.isEmpty());
    EXPECT_EQ(tela->ComboBoxMunicipio->count(), 0);

    Sai(tela->EditCEP, "01001000");
    EXPECT_EQ(tela->EditCEP->text(), "01001-000");
    EXPECT_EQ(fonte->consultas, QList<int>{1001000});
    EXPECT_EQ(tela->ComboBoxUF->currentText(), "SP");
    EXPECT_EQ(tela->ComboBoxMunicipio->currentText(), QStringLiteral("SÃO PAULO"));
    // Loading the list and picking the city must reach listeners as a single change, although
    // filling an empty combo already selects CAMPINAS by itself.
    EXPECT_EQ(mudancas, 1);

    // município já escolhido: nada muda
    tela->ComboBoxMunicipio->setCurrentIndex(0);
    Sai(tela->EditCEP, "88010-000");
    EXPECT_EQ(tela->ComboBoxUF->currentText(), "SP");
    EXPECT_EQ(tela->ComboBoxMunicipio->currentText(), "CAMPINAS");
    // Still the one earlier query: with a município chosen, the source is not even consulted.
    EXPECT_EQ(fonte->consultas.size(), 1);

    // Vazio apaga; letras apagam
    Sai(tela->EditCEP, "abc");
    EXPECT_EQ(tela->EditCEP->text(), "");

    // Nome com prefixo: EditDestCEP usa ComboBoxDestUF e ComboBoxDestXMun; sem
    // código IBGE escolhe pelo nome.
    Sai(tela->EditDestCEP, "88010000");
    EXPECT_EQ(tela->EditDestCEP->text(), "88010-000");
    EXPECT_EQ(tela->ComboBoxDestUF->currentText(), "SC");
    EXPECT_EQ(tela->ComboBoxDestXMun->currentText(), QStringLiteral("FLORIANÓPOLIS"));

    // CEP que a consulta não acha: nada muda
    tela->ComboBoxDestXMun->setCurrentIndex(-1);
    // Emptied because a chosen município would stop the search, and the CEP that is not found
    // would never be tried.
    tela->ComboBoxDestXMun->clear();
    Sai(tela->EditDestCEP, "99999999");
    EXPECT_EQ(tela->ComboBoxDestXMun->count(), 0);
}

TEST_F(Padrao, BuscaNoComboPorLetras)
{
    tela->ComboBusca->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(tela->BuscaCombo.isEmpty());
    QTest::keyClicks(tela->ComboBusca, "s");
    EXPECT_EQ(tela->ComboBusca->currentText(), "SANTA CATARINA");
    QTest::keyClicks(tela->ComboBusca, "p");
    EXPECT_EQ(tela->ComboBusca->currentText(), "SPX");
    EXPECT_EQ(tela->BuscaCombo, "sp");
    // Backspace does not undo one letter: it drops the whole search and the selection with it.
    QTest::keyClick(tela->ComboBusca, Qt::Key_Backspace);
    EXPECT_EQ(tela->ComboBusca->currentIndex(), -1);
    EXPECT_TRUE(tela->BuscaCombo.isEmpty());
    QTest::keyClicks(tela->ComboBusca, "sa");
    EXPECT_EQ(tela->ComboBusca->currentText(), "SANTA CATARINA");
    QTest::keyClicks(tela->ComboBusca, "o");  // "SAO": troca para SAO PAULO
    EXPECT_EQ(tela->ComboBusca->currentText(), "SAO PAULO");
    QTest::keyClicks(tela->ComboBusca, "z");  // nada começa com "SAOZ": fica
    EXPECT_EQ(tela->ComboBusca->currentText(), "SAO PAULO");
    tela->Fim->setFocus(Qt::TabFocusReason);
    // Entering again runs PadraoComboBoxEnter, which forgets the letters "saoz" typed before.
    tela->ComboBusca->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(tela->BuscaCombo.isEmpty());
}

// O município digitado no combo, com ou sem acento, em qualquer caixa e com
// o acento chegando junto da letra ou separado dela. O combo de municípios só
// tem a busca por letras (sem o tratador de entrada, como em telas que não o
// ligam): as letras digitadas antes em outro combo não entram na busca dele.
TEST_F(Padrao, MunicipioDigitadoAchaOProprio)
{
    QComboBox* mun = tela->ComboBoxMunicipio;
    mun->clear();
    for (const QString& m : {QStringLiteral("CAMPINAS"), QStringLiteral("MERIDIANO"),
                             QStringLiteral("SÃO BENTO DO SAPUCAÍ"), QStringLiteral("SÃO PAULO"),
                             QStringLiteral("SOCORRO"), QStringLiteral("SOROCABA")})
        mun->addItem(m);
    tela->LigaTecla(mun, &TPadraoView::PadraoComboBoxKeyPress);

    // Digita letra a letra; o acento "~" separado vem depois da letra, no
    // mesmo evento (texto decomposto).
    const auto digita = [mun](const QString& texto, bool decomposto) {
        for (QChar c : texto) {
            QString t(c);
            if (decomposto) t = t.normalized(QString::NormalizationForm_D);
            // Every character goes with the same key code, the space included, so the handler can
            // only rely on the event's text. Decomposed, "Ã" travels as "A" plus the combining
            // tilde in one event.
            QKeyEvent aperta(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, t);
            QApplication::sendEvent(mun, &aperta);
        }
    };
    struct Caso {
        const char* digitado;
        bool decomposto;
        const char* esperado;
    };
    const Caso casos[] = {
        {"SÃO PAULO", false, "SÃO PAULO"},
        {"SÃO PAULO", true, "SÃO PAULO"},
        {"SAO PAULO", false, "SÃO PAULO"},
        {"são paulo", false, "SÃO PAULO"},
        {"CAMPINAS", false, "CAMPINAS"},
        {"SOCO", false, "SOCORRO"},
    };
    for (const Caso& c : casos) {
        const QString digitado = QString::fromUtf8(c.digitado);
        SCOPED_TRACE(digitado.toStdString() + (c.decomposto ? " (acento separado)" : ""));
        // Antes, letras em outro combo, que ficam na busca daquele.
        tela->ComboBusca->setFocus(Qt::TabFocusReason);
        // Leaves "sp" in the screen's search. Carried over to the other combo, it would turn "S"
        // into "spS", which matches no município.
        QTest::keyClicks(tela->ComboBusca, "sp");
        mun->setFocus(Qt::TabFocusReason);
        // MERIDIANO is not the expected answer of any case, so a search that finds nothing cannot
        // pass by luck.
        mun->setCurrentIndex(1); // MERIDIANO: o que estava escolhido
        digita(digitado, c.decomposto);
        EXPECT_EQ(mun->currentText(), QString::fromUtf8(c.esperado));
        tela->Fim->setFocus(Qt::TabFocusReason);
    }
}

TEST_F(Padrao, EncaixeNoPainelEOperacoesAbstratas)
{
    QWidget janela;
    auto* painel = new QWidget(&janela);
    auto* arranjo = new QVBoxLayout(painel);
    arranjo->setContentsMargins(0, 0, 0, 0);
    DefinePainelTelas(painel);
    {
        TPadraoView base(&janela);
        EXPECT_EQ(base.parentWidget(), painel);
        EXPECT_EQ(arranjo->indexOf(&base), 0);
        // The base screen can be created, but its abstract operations throw until a derived screen
        // overrides them.
        EXPECT_THROW(base.GetID(), std::logic_error);
        EXPECT_THROW(base.SetID(1), std::logic_error);
        EXPECT_THROW(base.GetModo(), std::logic_error);
        EXPECT_THROW(base.SetModo(2), std::logic_error);
        EXPECT_THROW(base.Iniciar(), std::logic_error);
    }
    // The panel is local to this test; resetting it here also makes the next screen take the path
    // without a panel.
    DefinePainelTelas(nullptr);

    // Sem painel: fica no dono, ocupando todo ele.
    QWidget dono;
    dono.resize(300, 200);
    // Declared after its owner, so it is destroyed first and is no longer a child when the owner
    // deletes its children.
    TPadraoView solta(&dono);
    EXPECT_EQ(solta.parentWidget(), &dono);
    EXPECT_EQ(solta.geometry(), QRect(0, 0, 300, 200));
    dono.resize(500, 400);
    QApplication::sendPostedEvents();
    // Qt holds back the resize event of a hidden widget until it is shown, so the new size is
    // checked only after this.
    dono.show();
    EXPECT_EQ(solta.size(), QSize(500, 400));
}

TEST_F(Padrao, PintaLinhaGrid)
{
    QStyleOptionViewItem opcao;
    opcao.backgroundBrush = QBrush(Qt::blue);
    TPadraoView::PintaLinhaGrid(opcao, QColor(), Qt::red);
    EXPECT_EQ(opcao.backgroundBrush.color(), QColor(Qt::blue));  // cor padrão: nada muda

    TPadraoView::PintaLinhaGrid(opcao, QColor(Qt::yellow), QColor(Qt::darkGreen));
    EXPECT_EQ(opcao.backgroundBrush.color(), QColor(Qt::yellow));
    EXPECT_EQ(opcao.palette.color(QPalette::Text), QColor(Qt::darkGreen));

    // On a selected row the pair changes roles: the text colour becomes the background and the
    // text turns white. The same option is reused, so the yellow left by the previous call must be
    // replaced.
    opcao.state |= QStyle::State_Selected;
    TPadraoView::PintaLinhaGrid(opcao, QColor(Qt::yellow), QColor(Qt::darkGreen));
    EXPECT_EQ(opcao.backgroundBrush.color(), QColor(Qt::darkGreen));
    EXPECT_EQ(opcao.palette.color(QPalette::HighlightedText), QColor(Qt::white));
}

TEST_F(Padrao, TratadorQueExigeCaixaDeTextoFalhaComOutroControle)
{
    QComboBox combo;
    EXPECT_THROW(tela->PadraoFoneExit(&combo), std::invalid_argument);
    // o de valor aceita qualquer controle com texto
    QComboBox editavel;
    editavel.setEditable(true);
    editavel.setEditText("3,456");
    tela->PadraoValorExit(&editavel);
    // Rounded to two places, not cut: 3,456 gives 3,46.
    EXPECT_EQ(editavel.currentText(), "3,46");
}

} // namespace

namespace {

// Tela cujo tratador de saída usa um membro da própria tela.
class TTelaComMembro : public TPadraoView {
public:
    TTelaComMembro()
    {
        auto* arranjo = new QVBoxLayout(this);
        Edit = new QLineEdit(this);
        Outro = new QLineEdit(this);
        arranjo->addWidget(Edit);
        arranjo->addWidget(Outro);
        ::LigaSaida(Edit, [this](QObject*) { Saidas->push_back(Nome); });
    }
    // Touches the member during destruction. The child fields are deleted later, by the base
    // class, when Nome no longer exists; an exit handler run at that point would use a dead
    // member.
    ~TTelaComMembro() override { Nome.clear(); }
    QLineEdit* Edit;
    QLineEdit* Outro;
    QString Nome = QStringLiteral("tela");
    // The exit handler writes through this pointer without checking it, so it must be set before
    // the focus first leaves Edit.
    std::vector<QString>* Saidas = nullptr;
};

} // namespace

TEST(PadraoDestruicao, SaidaDeFocoNaoRodaDuranteADestruicao)
{
    // Declared before the screen so that it outlives it and can still be read after the
    // destruction.
    std::vector<QString> saidas;
    auto tela = std::make_unique<TTelaComMembro>();
    tela->Saidas = &saidas;
    tela->show();
    QApplication::setActiveWindow(tela.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    tela->Edit->setFocus(Qt::TabFocusReason);
    tela->Outro->setFocus(Qt::TabFocusReason);
    // Proves that the handler is linked and counting; otherwise the final check would pass even
    // with a handler that never runs.
    ASSERT_EQ(saidas.size(), 1u); // a saída normal roda
    tela->Edit->setFocus(Qt::TabFocusReason);
    tela.reset();                  // com o foco no campo ligado
    EXPECT_EQ(saidas.size(), 1u);
}

}  // namespace padrao_view_test
