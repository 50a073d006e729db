// Listas dos combos com o cache do processo, e as consultas pequenas ao lado
// delas (município por CEP, e-mail de contabilidade, reduções de cClassTrib).
#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "widgets/libCombos.h"
#include "data/QuorDB.h"
#include "tests/support/BancoTeste.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace listas_test {

namespace {

// The list cache belongs to the process while the rows belong to a test, so the fixture empties
// the cache before and after each test. Without that, a list loaded by one test would answer the
// next one, and the order in which tests run would change their results.
class Listas : public TesteComSchema {
protected:
    void SetUp() override
    {
        IniciaQuor();
        // An empty name clears every list; a non-empty one clears the lists whose key starts with
        // it, as the tests below rely on.
        TQuorDB::LimpaCacheLista(QString());
    }
    void TearDown() override
    {
        TQuorDB::LimpaCacheLista(QString());
        Tools.reset();
    }

    // Texts are returned in row order, so comparing the result checks the sorting as well as the
    // content.
    static QStringList Textos(const QComboBox& c)
    {
        QStringList r;
        for (int i = 0; i < c.count(); ++i) r << c.itemText(i);
        return r;
    }
    // Reads the code stored behind each row. toInt() gives 0 when a row has no number, so a
    // missing code shows up as 0 in the comparison.
    static QList<int> Objetos(const QComboBox& c)
    {
        QList<int> r;
        for (int i = 0; i < c.count(); ++i) r << c.itemData(i).toInt();
        return r;
    }
    // The higher code goes in first on purpose: the tests expect 1102 before 5102, which insertion
    // order alone would not give.
    void InsereCFOPs() const
    {
        banco.Executa(QStringLiteral("INSERT INTO CFOP (COD, DESCR) VALUES (5102, 'Venda de mercadoria')"));
        banco.Executa(QStringLiteral("INSERT INTO CFOP (COD, DESCR) VALUES (1102, 'Compra para comercialização')"));
    }
};

} // namespace

TEST_F(Listas, SegundaChamadaNaoConsultaOBancoAteLimparOCache)
{
    InsereCFOPs();
    QComboBox combo;
    // The leftover entry shows that loading replaces the hint list instead of appending to it.
    QStringList dicas{QStringLiteral("sobra de antes")};
    {
        // Each load uses its own TQuorDB in its own block, so a list that survives to the next
        // block cannot have been kept by the object.
        TQuorDB db;
        PoeNoCombo(&combo, db.CarregaComboBoxCFOP(&dicas));
    }
    EXPECT_EQ(Textos(combo), (QStringList{"1102", "5102"}));
    EXPECT_EQ(Objetos(combo), (QList<int>{1102, 5102}));
    // Hints are "code=description" pairs in the same order as the rows of the combo.
    EXPECT_EQ(dicas, (QStringList{"1102=Compra para comercialização", "5102=Venda de mercadoria"}));

    // Sem as linhas no banco, a segunda chamada ainda mostra a lista: veio do cache.
    banco.Executa(QStringLiteral("DELETE FROM CFOP"));
    {
        TQuorDB db;
        PoeNoCombo(&combo, db.CarregaComboBoxCFOP(nullptr));
    }
    EXPECT_EQ(Textos(combo), (QStringList{"1102", "5102"}));

    // Clearing "CFOP" must also drop the derived key "CFOP|DESCR", which holds the descriptions;
    // otherwise the hints would outlive the list they describe.
    TQuorDB::LimpaCacheLista(QStringLiteral("CFOP"));
    EXPECT_TRUE(TQuorDB::ListaCache(QStringLiteral("CFOP|DESCR")).isEmpty());
    {
        TQuorDB db;
        PoeNoCombo(&combo, db.CarregaComboBoxCFOP(&dicas));
    }
    // With the cache cleared, the emptied table is finally read: the combo loses its old rows and
    // the hints are emptied too.
    EXPECT_EQ(combo.count(), 0);
    EXPECT_TRUE(dicas.isEmpty());
}

TEST_F(Listas, LimparTudoSoltaTodasAsListas)
{
    InsereCFOPs();
    QComboBox combo;
    TQuorDB db;
    PoeNoCombo(&combo, db.CarregaComboBoxCFOP(nullptr));
    PoeNoCombo(&combo, db.CarregaComboBoxBandeiraCartao());
    // Confirms that there was something in the cache; without it the two checks after the clearing
    // could pass on lists that were never stored.
    ASSERT_FALSE(TQuorDB::ListaCache(QStringLiteral("CFOP")).isEmpty());
    TQuorDB::LimpaCacheLista(QString());
    EXPECT_TRUE(TQuorDB::ListaCache(QStringLiteral("CFOP")).isEmpty());
    EXPECT_TRUE(TQuorDB::ListaCache(QStringLiteral("BANDEIRA_CARTAO")).isEmpty());
    // E o cache volta a ser criado no próximo pedido.
    PoeNoCombo(&combo, db.CarregaComboBoxCFOP(nullptr));
    // The two rows never left the table, so a fresh load finds them again.
    EXPECT_EQ(combo.count(), 2);
}

TEST_F(Listas, MunicipiosDaUFVemPorParametroEReselecionamOTexto)
{
    banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (4104808, 'CASCAVEL', 'PR')"));
    banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (4106902, 'CURITIBA', 'PR')"));
    banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (3550308, 'SAO PAULO', 'SP')"));
    QComboBox combo;
    combo.setEditable(true);
    // The text is set before the list is loaded; filling the combo has to find the same name among
    // the new rows and keep it selected.
    combo.setEditText(QStringLiteral("CURITIBA"));
    TQuorDB db;
    PoeNoCombo(&combo, db.CarregaComboBoxMunicipios(QStringLiteral("PR")));
    EXPECT_EQ(Textos(combo), (QStringList{"CASCAVEL", "CURITIBA"}));
    EXPECT_EQ(Objetos(combo), (QList<int>{4104808, 4106902}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("CURITIBA"));

    // O texto do combo nunca muda o SQL: uma UF com apóstrofo só não acha nada.
    PoeNoCombo(&combo, db.CarregaComboBoxMunicipios(QStringLiteral("PR' OR '1'='1")));
    // Had the UF been pasted into the SQL, the OR would have matched all three rows. Zero rows
    // shows that it was compared as one plain value.
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MUNICIPIOS")), 3);
}

// O município digitado no combo fechado e na lista aberta, como as telas
// enchem os combos de município: com ou sem acento (também o acento que chega
// numa tecla separada), em qualquer caixa; o texto que nenhum município
// começa não deixa escolhido outro que começava com as primeiras letras.
TEST_F(Listas, MunicipioDigitadoNoComboAbertoOuFechadoAchaOProprio)
{
    // The names share beginnings on purpose. "SA" fits SABINO and SANTOS, "SO" fits SOCORRO and
    // SOROCABA, and three names start with "SÃO ", so a search that stops at the first letters
    // lands on the wrong municipality.
    const struct {
        int codigo;
        const char* nome;
    } municipios[] = {{3544905, "SABINO"},    {3548500, "SANTOS"},    {3550308, "SÃO PAULO"},
                      {3550407, "SÃO PEDRO"}, {3552106, "SOCORRO"},   {3552205, "SOROCABA"},
                      {3548203, "SÃO BENTO DO SAPUCAÍ"}};
    // The names are written straight into the SQL text, which works because none of them has an
    // apostrophe. A new one that does would need it doubled.
    for (const auto& m : municipios)
        banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (%1, '%2', 'SP')")
                          .arg(m.codigo)
                          .arg(QString::fromUtf8(m.nome)));
    // Focus and the popup need a visible window. The combos are children of this one, which
    // deletes them when it goes out of scope.
    QWidget janela;
    auto* combo = new QComboBox(&janela);
    auto* editavel = new QComboBox(&janela);
    editavel->setEditable(true);
    // NoInsert keeps typed text from becoming a new row, which would make an unknown name look
    // like a municipality of the list.
    editavel->setInsertPolicy(QComboBox::NoInsert);
    editavel->move(0, 40);
    janela.show();
    TQuorDB db;
    PoeNoCombo(combo, db.CarregaComboBoxMunicipios(QStringLiteral("SP")));
    PoeNoCombo(editavel, db.CarregaComboBoxMunicipios(QStringLiteral("SP")));
    // Stops here if the list is incomplete, since the remaining steps depend on these rows.
    ASSERT_EQ(combo->count(), 7);

    // Cada caractere numa tecla; decomposto: o acento numa tecla depois da letra.
    const auto digita = [](QWidget* alvo, const QString& texto, bool decomposto) {
        for (QChar c : texto) {
            // Form D splits an accented letter into the base letter and a combining mark: "Ã"
            // becomes "A" followed by the tilde, so "SÃO" arrives as four key presses instead of
            // three.
            const QString t = decomposto ? QString(c).normalized(QString::NormalizationForm_D) : QString(c);
            for (QChar parte : t) {
                // Key_A is sent for every character, the space included, and just the event text
                // changes. The search therefore has to go by the text; a real Key_Space could also
                // make the closed combo open its list.
                QKeyEvent aperta(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(parte));
                QApplication::sendEvent(alvo, &aperta);
            }
        }
    };
    // "SÃO P" fits both SÃO PAULO and SÃO PEDRO and must give the first in the list. "SO PAULO"
    // begins like SOCORRO but no name continues with a space, and "SÃO PAULOS" goes one letter
    // past a real name, so both must end with nothing found.
    const struct Caso {
        const char* digitado;
        bool decomposto;
        const char* esperado; // vazio: nenhum
    } casos[] = {
        {"SÃO PAULO", false, "SÃO PAULO"}, {"SÃO PAULO", true, "SÃO PAULO"}, {"SAO PAULO", false, "SÃO PAULO"},
        {"são paulo", false, "SÃO PAULO"}, {"sao pedro", false, "SÃO PEDRO"}, {"SÃO P", false, "SÃO PAULO"},
        {"soco", false, "SOCORRO"},        {"SO PAULO", false, ""},           {"SÃO PAULOS", false, ""},
        {"sao bento do sapucai", false, "SÃO BENTO DO SAPUCAÍ"},
    };
    // SANTOS is the starting point of every case because no case expects it: if it is still
    // selected, the typing chose nothing. The index also serves the editable combo, which was
    // filled with the same list.
    const int santos = combo->findText(QStringLiteral("SANTOS"));
    for (const Caso& c : casos) {
        const QString digitado = QString::fromUtf8(c.digitado);
        const QString esperado = QString::fromUtf8(c.esperado);
        SCOPED_TRACE(digitado.toStdString() + (c.decomposto ? " (acento separado)" : ""));
        {
            SCOPED_TRACE("fechado");
            combo->setCurrentIndex(santos);
            combo->setFocus(Qt::TabFocusReason);
            // setFocus() does nothing when the combo already has the focus, so the event is sent
            // by hand to make each case begin with a fresh entry into the field.
            QFocusEvent entra(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(combo, &entra);
            digita(combo, digitado, c.decomposto);
            // When nothing matches, the closed combo must end with no selection: empty text and
            // index -1, not the SANTOS it started with.
            EXPECT_EQ(combo->currentText(), esperado);
            EXPECT_EQ(combo->currentIndex() >= 0, !esperado.isEmpty());
        }
        {
            SCOPED_TRACE("aberto");
            // The closed half may have changed the selection, so the open half goes back to SANTOS
            // before showing the list.
            combo->setCurrentIndex(santos);
            combo->showPopup();
            QAbstractItemView* lista = combo->view();
            ASSERT_TRUE(lista->isVisible());
            // With the list open the keys go to the view and not to the combo, so this exercises a
            // separate path for the same search.
            digita(lista, digitado, c.decomposto);
            // An invalid current index yields an empty string, which is how "nothing found"
            // matches the empty expected text.
            EXPECT_EQ(lista->currentIndex().data().toString(), esperado);
            QTest::keyClick(lista, Qt::Key_Return);
            // Enter escolhe o achado; sem achado nada muda: fica o de antes.
            EXPECT_EQ(combo->currentText(), esperado.isEmpty() ? QStringLiteral("SANTOS") : esperado);
            // Makes sure the list is closed before the next case, which types into the closed
            // combo again.
            combo->hidePopup();
        }
    }

    // Combo editável (as letras vão para o texto): ao sair, o nome inteiro,
    // com ou sem acento, escolhe o município; outro texto fica como foi
    // digitado, sem o código de outro município.
    const struct {
        const char* digitado;
        const char* esperado;
    } editaveis[] = {{"SAO PAULO", "SÃO PAULO"},
                     {"são paulo", "SÃO PAULO"},
                     {"sao bento do sapucai", "SÃO BENTO DO SAPUCAÍ"},
                     {"SO PAULO", ""}};
    for (const auto& c : editaveis) {
        const QString digitado = QString::fromUtf8(c.digitado);
        const QString esperado = QString::fromUtf8(c.esperado);
        SCOPED_TRACE("editável: " + digitado.toStdString());
        editavel->setCurrentIndex(santos);
        editavel->setFocus(Qt::TabFocusReason);
        // Selecting the whole text makes the first key replace "SANTOS"; otherwise the typed
        // letters would be added to it.
        editavel->lineEdit()->selectAll();
        digita(editavel, digitado, false);
        // The name is resolved on leaving the field, so the test sends the focus-out event itself
        // instead of depending on another widget taking the focus.
        QFocusEvent sai(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(editavel, &sai);
        if (!esperado.isEmpty()) {
            EXPECT_EQ(editavel->currentText(), esperado);
            EXPECT_EQ(editavel->itemText(editavel->currentIndex()), esperado);
        } else {
            // Letter case is ignored here: what matters is that the typed words stay in the field.
            EXPECT_EQ(editavel->currentText().toUpper(), digitado.toUpper());
            // The selected row must not pass for the typed text. With index -1, itemText() returns
            // an empty string, which also differs from it.
            EXPECT_NE(editavel->itemText(editavel->currentIndex()), editavel->currentText());
        }
    }
}

TEST_F(Listas, UFSelecionaPRComOCodigoDoEstado)
{
    banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (4104808, 'CASCAVEL', 'PR')"));
    banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (1100015, 'ALTA FLORESTA', 'RO')"));
    banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (3550308, 'SAO PAULO', 'SP')"));
    QComboBox combo;
    TQuorDB db;
    PoeNoCombo(&combo, db.CarregaComboBoxUF());
    EXPECT_EQ(Textos(combo), (QStringList{"PR", "RO", "SP"}));
    // Each state code equals the first two digits of its municipality codes: 4104808 gives 41,
    // 1100015 gives 11 and 3550308 gives 35.
    EXPECT_EQ(Objetos(combo), (QList<int>{41, 11, 35}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("PR"));
}

TEST_F(Listas, FormasDePagamentoPorTipo)
{
    QComboBox combo;
    TQuorDB db;
    PoeNoCombo(&combo, db.CarregaComboBoxFormaPagamento(2));
    EXPECT_EQ(Objetos(combo), (QList<int>{5}));
    PoeNoCombo(&combo, db.CarregaComboBoxFormaPagamento(7)); // qualquer outro tipo é o 1
    const QList<int> tipo7 = Objetos(combo);
    EXPECT_FALSE(tipo7.isEmpty());
    EXPECT_FALSE(tipo7.contains(5));
    EXPECT_FALSE(tipo7.contains(90));
    EXPECT_EQ(combo.currentIndex(), 0);
    // The type is reduced to 1 before the cache key is built, so asking for type 7 stores the list
    // under "FORMA_PAG|1" and leaves no entry for 7.
    EXPECT_TRUE(TQuorDB::ListaCache(QStringLiteral("FORMA_PAG|7")).isEmpty());
    EXPECT_EQ(TQuorDB::ListaCache(QStringLiteral("FORMA_PAG|1")).size(), tipo7.size());

    PoeNoCombo(&combo, db.CarregaComboBoxFormaPagamentoFiltro());
    EXPECT_EQ(combo.itemText(0), QStringLiteral("TODOS"));
    EXPECT_EQ(combo.itemData(0).toInt(), 0);
    EXPECT_EQ(combo.currentIndex(), 0);
}

// Os nomes dos códigos de venda são os das linhas que o esquema grava: o tipo
// de venda sai da identidade da tabela, na ordem dos inserts.
TEST_F(Listas, CodigosDeVendaSaoOsDasLinhasPadrao)
{
    const struct {
        const char* tabela;
        int id;
        const char* descr;
    } linhas[] = {
        {"TIPOS_VENDA", TiposVenda::AVista, "A VISTA"},
        {"TIPOS_VENDA", TiposVenda::Parcelada, "PARCELADA"},
        {"TIPOS_VENDA", TiposVenda::Consignada, "CONSIGNADA"},
        {"TIPOS_VENDA", TiposVenda::Irregular, "IRREGULAR"},
        {"FORMAS_PAGAMENTO", FormasPagamento::Dinheiro, "DINHEIRO"},
        {"FORMAS_PAGAMENTO", FormasPagamento::Cheque, "CHEQUE"},
        {"FORMAS_PAGAMENTO", FormasPagamento::CartaoCredito, "CARTÃO DE CRÉDITO"},
        {"FORMAS_PAGAMENTO", FormasPagamento::CartaoDebito, "CARTÃO DE DÉBITO"},
        {"FORMAS_PAGAMENTO", FormasPagamento::CreditoLoja, "CRÉDITO LOJA"},
        {"FORMAS_PAGAMENTO", FormasPagamento::SemPagamento, "SEM PAGAMENTO"},
        {"FORMAS_PAGAMENTO", FormasPagamento::Outros, "OUTROS"},
    };
    // ID and description must sit on the same row. Inserting a new default row in the middle would
    // shift the identities after it and make this fail, which protects the constants in the code.
    for (const auto& l : linhas) {
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2 AND DESCR = '%3'")
                                    .arg(QString::fromLatin1(l.tabela))
                                    .arg(l.id)
                                    .arg(QString::fromUtf8(l.descr))),
                  1)
            << l.tabela << " " << l.id << " " << l.descr;
    }

    QComboBox combo;
    TQuorDB db;
    PoeNoCombo(&combo, db.CarregaComboBoxTipoVenda(true));
    // IRREGULAR is left out even when the longer list is requested; with false, just A VISTA
    // remains.
    EXPECT_EQ(Textos(combo), (QStringList{"A VISTA", "PARCELADA", "CONSIGNADA"}));
    EXPECT_EQ(Objetos(combo), (QList<int>{TiposVenda::AVista, TiposVenda::Parcelada, TiposVenda::Consignada}));
    PoeNoCombo(&combo, db.CarregaComboBoxTipoVenda(false));
    EXPECT_EQ(Objetos(combo), (QList<int>{TiposVenda::AVista}));

    // Formas que cada tipo de venda oferece no fechamento.
    PoeNoCombo(&combo, db.CarregaComboBoxFormaPagamento(TiposVenda::Consignada));
    EXPECT_EQ(Objetos(combo), (QList<int>{FormasPagamento::SemPagamento}));
    PoeNoCombo(&combo, db.CarregaComboBoxFormaPagamento(TiposVenda::Irregular));
    const QList<int> irregular = Objetos(combo);
    // The sizes 18 and 17 come from the default rows of the schema, so adding or removing a
    // payment form there means updating both numbers.
    EXPECT_EQ(irregular.size(), 18);
    EXPECT_FALSE(irregular.contains(FormasPagamento::CreditoLoja));
    EXPECT_TRUE(irregular.contains(FormasPagamento::SemPagamento));
    PoeNoCombo(&combo, db.CarregaComboBoxFormaPagamento(TiposVenda::AVista));
    EXPECT_EQ(Objetos(combo).size(), 17);
    EXPECT_EQ(combo.itemData(0).toInt(), FormasPagamento::Dinheiro);
}

TEST_F(Listas, CombosComItemInicial)
{
    banco.Executa(QStringLiteral("INSERT INTO ANP (COD, DESCR) VALUES (320102001, 'GASOLINA COMUM')"));
    QComboBox combo;
    TQuorDB db;
    PoeNoCombo(&combo, db.CarregaComboBoxANP());
    // The row shows code and description together, while the number behind it is the code alone;
    // the prompt row carries 0.
    EXPECT_EQ(Textos(combo), (QStringList{"Selecione ...", "320102001 - GASOLINA COMUM"}));
    EXPECT_EQ(Objetos(combo), (QList<int>{0, 320102001}));

    // Vendedores não ficam no cache: um novo aparece na chamada seguinte.
    PoeNoCombo(&combo, db.CarregaComboBoxVendedores());
    EXPECT_EQ(Textos(combo), (QStringList{"TODOS", "GERENTE"}));
    banco.Executa(QStringLiteral("INSERT INTO VENDEDORES (NOME, ATIVO) VALUES ('ANA', TRUE)"));
    PoeNoCombo(&combo, db.CarregaComboBoxVendedores());
    EXPECT_EQ(Textos(combo), (QStringList{"TODOS", "ANA", "GERENTE"}));
}

TEST_F(Listas, CClassTribPorSituacaoEModelo)
{
    // The flags differ so that each model gives another result: 200001 is valid for NF-e and
    // NFC-e, 200002 for NF-e and CT-e, and 000001 for all four.
    banco.Executa(QStringLiteral("INSERT INTO CCLASSTRIB (COD, CST, DESCR, PRED_IBS, PRED_CBS, NFE, NFCE, CTE, CTEOS) "
                                 "VALUES ('200001', '200', 'Redução A', 60, 60, TRUE, TRUE, FALSE, FALSE)"));
    banco.Executa(QStringLiteral("INSERT INTO CCLASSTRIB (COD, CST, DESCR, PRED_IBS, PRED_CBS, NFE, NFCE, CTE, CTEOS) "
                                 "VALUES ('200002', '200', 'Redução B', 30, 30, TRUE, FALSE, TRUE, FALSE)"));
    banco.Executa(QStringLiteral("INSERT INTO CCLASSTRIB (COD, CST, DESCR, PRED_IBS, PRED_CBS, NFE, NFCE, CTE, CTEOS) "
                                 "VALUES ('000001', '000', 'Tributação integral', 0, 0, TRUE, TRUE, TRUE, TRUE)"));
    QComboBox combo;
    QStringList dicas{QStringLiteral("antiga")};
    TQuorDB db;

    // A negative situation means none was chosen: just the blank row with -1 is left, and old
    // hints are removed.
    PoeNoCombo(&combo, db.CarregaComboBoxCClassTrib(-1, &dicas, 55));
    EXPECT_EQ(Textos(combo), QStringList{QString()});
    EXPECT_EQ(Objetos(combo), QList<int>{-1});
    EXPECT_TRUE(dicas.isEmpty());

    PoeNoCombo(&combo, db.CarregaComboBoxCClassTrib(200, &dicas, 65));
    EXPECT_EQ(Textos(combo), (QStringList{"", "200001", "200002"}));
    EXPECT_EQ(Objetos(combo), (QList<int>{-1, 200001, 200002}));
    // Model 65 still lists 200002, whose NFCE flag is false, but its hint gets a prefix saying
    // that it is for model 55.
    EXPECT_EQ(dicas, (QStringList{"200001=Redução A", "200002=[só NF-e 55] Redução B"}));

    PoeNoCombo(&combo, db.CarregaComboBoxCClassTrib(200, &dicas, 57));
    // Model 57 filters by the CTE flag, so 200001 disappears instead of being listed with a mark.
    EXPECT_EQ(Textos(combo), (QStringList{"", "200002"}));
    EXPECT_EQ(dicas, QStringList{"200002=Redução B"});

    // 1000 does not fit the three digits of a CST, so the result is the same as with no situation:
    // the blank row and no hints.
    PoeNoCombo(&combo, db.CarregaComboBoxCClassTrib(1000, &dicas, 55));
    EXPECT_EQ(Objetos(combo), QList<int>{-1});
    EXPECT_TRUE(dicas.isEmpty());

    PoeNoCombo(&combo, db.CarregaComboBoxCClassTrib(0, nullptr, 67));
    EXPECT_EQ(Textos(combo), (QStringList{"", "000001"}));
    // Situation 0 is looked up as "000", and code "000001" becomes the number 1. The leading zeros
    // survive in the text and in the cache key, not in the item data.
    EXPECT_EQ(Objetos(combo), (QList<int>{-1, 1}));
    EXPECT_FALSE(TQuorDB::ListaCache(QStringLiteral("CCLASSTRIB|67|000")).isEmpty());
}

TEST_F(Listas, ReducoesDoCClassTribComCacheAteSerLimpo)
{
    // Starting at 9 shows that both outputs are really written, even when the code is not found.
    Currency ibs = Currency(9), cbs = Currency(9);
    TQuorDB db;
    db.ReducoesCClassTrib(QStringLiteral("200001"), ibs, cbs);
    EXPECT_EQ(ibs, Currency(0));
    EXPECT_EQ(cbs, Currency(0));

    // Tabela vazia na primeira vez: as chamadas seguintes não consultam de novo.
    banco.Executa(QStringLiteral("INSERT INTO CCLASSTRIB (COD, CST, DESCR, PRED_IBS, PRED_CBS) "
                                 "VALUES ('200001', '200', 'Redução', 60, 12.3456)"));
    db.ReducoesCClassTrib(QStringLiteral("200001"), ibs, cbs);
    // The row exists by now, but the empty result of the first call is still in use. Whoever
    // changes this table has to clear the cache.
    EXPECT_EQ(ibs, Currency(0));

    TQuorDB::LimpaCacheLista(QStringLiteral("CCLASSTRIB|RED"));
    // Spaces around the code are ignored; the stored code has none.
    db.ReducoesCClassTrib(QStringLiteral(" 200001 "), ibs, cbs);
    EXPECT_EQ(ibs, Currency(60));
    // DeBruto takes the value in ten-thousandths, so 123456 is 12.3456 and all four decimal places
    // are kept.
    EXPECT_EQ(cbs, Currency::DeBruto(123456));
    db.ReducoesCClassTrib(QStringLiteral("999999"), ibs, cbs);
    // An unknown code sets both values back to zero, so the 60 from the previous call does not
    // leak into another item.
    EXPECT_EQ(ibs, Currency(0));
    EXPECT_EQ(cbs, Currency(0));
}

TEST_F(Listas, EmailDaContabilidade)
{
    banco.Executa(QStringLiteral("INSERT INTO CONTABILIDADES (ID, NOME, EMAIL) VALUES (5, 'ESCRITÓRIO', '  Contato@Escritorio.COM ')"));
    TQuorDB db;
    QString email = QStringLiteral("x");
    db.EmailContabilidade(5, email);
    // The address comes back trimmed and in lower case, although the row holds spaces and
    // capitals.
    EXPECT_EQ(email, QStringLiteral("contato@escritorio.com"));
    db.EmailContabilidade(6, email);
    // An id without a row clears the output; otherwise the caller would go on with the address of
    // the previous office.
    EXPECT_EQ(email, QString());
    db.EmailContabilidade(0, email);
    EXPECT_EQ(email, QString());

    QComboBox combo;
    PoeNoCombo(&combo, db.CarregaComboBoxContabilidades());
    EXPECT_EQ(Textos(combo), QStringList{"ESCRITÓRIO"});
    // Nothing is preselected, even with a single office in the list, so the user has to choose.
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(Listas, MunicipioPorCEPAlargaOBlocoEEscolheOMaisNovo)
{
    // The date is passed as ready SQL, with its own quotes, so that NULL can be given as well as a
    // date.
    auto cliente = [&](int cep, const char* uf, const char* mun, int cod, const char* data) {
        banco.Executa(QStringLiteral("INSERT INTO CLIENTES (RAZAO, CEP, UF, MUNICIPIO, COD_MUNIC, DATA_CADASTRO, ATIVO) "
                                     "VALUES ('C', %1, '%2', '%3', %4, %5, TRUE)")
                          .arg(cep).arg(QString::fromUtf8(uf), QString::fromUtf8(mun)).arg(cod).arg(QString::fromUtf8(data)));
    };
    auto fornecedor = [&](int cep, const char* uf, const char* mun, int cod, const char* data) {
        banco.Executa(QStringLiteral("INSERT INTO FORNECEDORES (RAZAO, CEP, UF, MUNICIPIO, COD_MUNIC, DATA_CADASTRO, ATIVO) "
                                     "VALUES ('F', %1, '%2', '%3', %4, %5, TRUE)")
                          .arg(cep).arg(QString::fromUtf8(uf), QString::fromUtf8(mun)).arg(cod).arg(QString::fromUtf8(data)));
    };
    cliente(85805100, "PR", "CASCAVEL ", 4104808, "'2020-01-01'");
    fornecedor(85806200, "PR", "CASCAVEL NOVO", 4104809, "'2024-05-01'");
    // This row shares the four digits 8580 with the two above and has no date. It must lose to the
    // dated ones, so a NULL date cannot count as the newest.
    cliente(85806300, "PR", "SEM DATA", 4104810, "NULL");
    cliente(86000000, "PR", "", 4100000, "'2025-01-01'"); // sem município: não conta

    TQuorDB db;
    QString uf, municipio;
    int cod = -1;
    EXPECT_FALSE(db.MunicipioPorCEP(0, uf, municipio, cod));
    EXPECT_FALSE(db.MunicipioPorCEP(-5, uf, municipio, cod));
    // A refused CEP still sets the code to 0, replacing the initial -1.
    EXPECT_EQ(cod, 0);

    // Exato.
    ASSERT_TRUE(db.MunicipioPorCEP(85805100, uf, municipio, cod));
    // The trailing space stored with the customer's city is removed from the answer.
    EXPECT_EQ(municipio, QStringLiteral("CASCAVEL"));
    EXPECT_EQ(cod, 4104808);
    // Nem exato nem os mesmos cinco dígitos; nos mesmos quatro o mais novo.
    ASSERT_TRUE(db.MunicipioPorCEP(85801234, uf, municipio, cod));
    EXPECT_EQ(uf, QStringLiteral("PR"));
    EXPECT_EQ(municipio, QStringLiteral("CASCAVEL NOVO"));
    EXPECT_EQ(cod, 4104809);
    // Longe de todos.
    EXPECT_FALSE(db.MunicipioPorCEP(12345678, uf, municipio, cod));
    // The largest int has ten digits, more than a CEP. The limits of the searched block must not
    // overflow and reach a real row.
    EXPECT_FALSE(db.MunicipioPorCEP(std::numeric_limits<int>::max(), uf, municipio, cod));

    // A mesma busca pela fonte de municípios que as telas usam.
    const auto achado = NovaFonteMunicipiosBanco()->MunicipioPorCEP(85801234);
    ASSERT_TRUE(achado.has_value());
    EXPECT_EQ(achado->Nome, QStringLiteral("CASCAVEL NOVO"));
    EXPECT_EQ(achado->CodigoIBGE, 4104809);
    EXPECT_FALSE(NovaFonteMunicipiosBanco()->MunicipioPorCEP(0).has_value());
    // The last failed searches cleared the name left by the successful one; the calls through the
    // source do not touch this variable.
    EXPECT_TRUE(municipio.isEmpty());
}

TEST_F(Listas, DuasThreadsUsandoOCacheAoMesmoTempo)
{
    InsereCFOPs();
    std::atomic<bool> parar{false};
    std::atomic<int> erros{0};
    std::atomic<int> leituras{0};
    // Each pass creates its own TQuorDB, so the cache is what the threads share. The catch is
    // needed because an exception leaving a std::thread ends the whole process; here it is counted
    // as an error.
    auto leitor = [&] {
        try {
            for (int i = 0; i < 150; ++i) {
                TQuorDB db;
                const TListaItens l = db.CarregaLista(QStringLiteral("CFOP"), QStringLiteral("SELECT COD, DESCR FROM CFOP ORDER BY COD"),
                                                      QStringLiteral("COD"), QStringLiteral("COD"), QStringLiteral("DESCR"));
                if (l.size() != 2) ++erros;
                const TListaItens d = TQuorDB::ListaCache(QStringLiteral("CFOP|DESCR"));
                // Empty is accepted, since the list may have just been cleared. One row would mean
                // that a half-built list became visible to another thread.
                if (!d.isEmpty() && d.size() != 2) ++erros;
                ++leituras;
            }
        } catch (...) {
            ++erros;
        }
    };
    std::thread a(leitor);
    std::thread b(leitor);
    std::thread limpador([&] {
        int i = 0;
        while (!parar) {
            // Odd passes clear the "CFOP" lists and even ones clear everything, so both ways of
            // clearing compete with the readers.
            TQuorDB::LimpaCacheLista(++i % 2 ? QStringLiteral("CFOP") : QString());
            std::this_thread::yield();
        }
    });
    // The readers are joined before the flag is raised, so the clearing goes on until their last
    // read. Raising it earlier would leave part of the reads without competition.
    a.join();
    b.join();
    parar = true;
    limpador.join();
    EXPECT_EQ(erros, 0);
    // Two threads with 150 passes each give 300; a lower number means that a reader stopped
    // halfway.
    EXPECT_EQ(leituras, 300);
}

}  // namespace listas_test
