// Itens na tela de edição da NF, sobre o banco de verdade e pelo teclado: o
// item novo pelo código, a cópia, a ordem, a edição e a remoção; o total e o
// preço unitário refeitos; a permissão de desconto; o produto inativo e o
// cadastro rápido; as contas da aba "Outras Tributações"; a ida e volta dos
// impostos entre o item e os controles; NCM e CEST com descrição e aviso.
#include "data/QuorPermissoes.h"
#include "widgets/libBotao.h"
#include "issuing/nfe/dbo.nf_item.h"
#include "issuing/nfe/model.nf_item.h"
#include "issuing/nfe/view.nf_cadastro.h"
#include "issuing/nfe/view.nf_cadastro_apoio.h"
#include "masterdata/model.produto.h"
#include "widgets/view.vendas_comum.h"
#include "tests/issuing_nfe/NFTelaTeste.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace nf_itens_tela_test {

namespace {

// Drives the invoice item editor through real key presses and focus changes, then compares what
// the controls show with the rows stored in the database. The fixture seeds one tax rule, an
// active and an inactive product, an NCM and an invoice before each test, and its helpers type,
// leave fields and launch items as a user would. Rows are read back with separate queries, so a
// check does not depend on the grid. The derived fixture adds linked tax rules for the change of
// scenario. Tests open the screen first, then an item with F1 or F2, and finish it with F3 or F4.
class NFItensTela : public TesteTelaNF {
protected:
    // Stays 0 until SetUp inserts the invoice; AbreItens opens this number and the item queries
    // filter by it, so the base SetUp must have run before any helper is used.
    int nf = 0;

    // The base fixture runs first because banco is used right after it. The list cache is emptied
    // before the inserts, so lists loaded by an earlier test cannot hide the rows created here.
    void SetUp() override
    {
        TesteTelaNF::SetUp();
        TQuorDB::LimpaCacheLista(QString());
        // Rule 900 goes in before the products because both of them point to it. Its 18% ICMS is
        // the value the first test later expects to see as "18,00" in the tax tab.
        banco.Executa(QStringLiteral(
            "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, PIS_CST, PIS_PORCENT, COFINS_CST, "
            "COFINS_PORCENT, IPI_CST, IPI_PORCENT, IBSCBS_CST, IS_CST, COMB_CPRODANP) VALUES (900, 'TESTE', '5102', 0, "
            "0, 18, 1, 1.65, 1, 7.6, 50, 10, -1, -1, '') "));
        // The price of 10 and the unit UN are the basis of the later sums: quantity 3 gives 30,00
        // and quantity 2 gives 20,00. UTRIB is left empty here; the round trip test sets it on the
        // item itself.
        banco.Executa(QStringLiteral(
            "INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CEAN, XPROD, NCM, UCOM, UTRIB, QTRIB, "
            "VENDA, ATIVO) VALUES (500, 1, 1, 900, 'P1', '7891234567895', 'PRODUTO UM', '22030000', 'UN', '', 1, 10, "
            "TRUE)"));
        // Differs from P1 mainly in ATIVO = FALSE, which lets a test tell a code that exists but
        // is inactive from a code with no product at all.
        banco.Executa(QStringLiteral(
            "INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, UCOM, UTRIB, QTRIB, VENDA, "
            "ATIVO) VALUES (502, 1, 1, 900, 'INAT', 'PRODUTO PARADO', '22030000', 'UN', '', 1, 7, FALSE)"));
        banco.Executa(QStringLiteral("INSERT INTO NCM (COD, DESCR) VALUES ('22030000', 'CERVEJAS DE MALTE')"));
        nf = InsereNF(55, QStringLiteral("1"), 30);
    }
    // The cache is cleared again before the base tears down, so rows of this test's database are
    // not served to whichever test runs next.
    void TearDown() override
    {
        TQuorDB::LimpaCacheLista(QString());
        TesteTelaNF::TearDown();
    }

    // Returns nullptr when the screen does not open, so callers assert on the result before using
    // it. ModoTela is set before the screen is created, and the events are processed after the tab
    // change so that the items page is settled before the first key.
    TNFCadastroView* AbreItens()
    {
        janela->ModoTela = 2;
        auto* t = Abre<TNFCadastroView>(TTelaId::NFeCadastro, nf);
        if (!t) return nullptr;
        t->PageControlNF->setCurrentWidget(t->TabSheetNFItens);
        Processa();
        return t;
    }
    // Replaces the content by selecting it all and typing over it. It does not leave the field, so
    // calculations tied to leaving wait for Sai. With an empty text no key is sent and the old
    // content stays; a field has to be emptied with clear(). The window is activated first because
    // focus depends on it.
    static void Digita(QLineEdit* campo, const QString& texto)
    {
        QApplication::setActiveWindow(campo->window());
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
    }
    // Focus is put on the field first so that there is a focus to lose: if it were already
    // elsewhere, moving to the next control would not count as leaving this one. Processa then
    // lets the resulting work finish before the caller checks anything.
    static void Sai(QLineEdit* campo, QWidget* proximo)
    {
        campo->setFocus();
        proximo->setFocus();
        Processa();
    }
    // Return is sent to the field itself, unlike Tecla, which takes no target; this is how the
    // code field is told to look up the product.
    static void Enter(QLineEdit* campo)
    {
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_Return);
        Processa();
    }
    // Item novo do produto P1 pela tela (quantidade e desconto dados).
    void LancaP1(TNFCadastroView* t, const QString& qtd, const QString& desconto = QString())
    {
        // Follows the order a user needs: F1 opens the editor, Enter on the code loads the
        // product, and only then is the quantity typed, since loading the product sets it to
        // 1,0000. It does not check that F3 saved, because one caller expects a refusal; callers
        // look at QtdItens or ModoItem.
        Tecla(Qt::Key_F1);
        Digita(t->EditCodigo, QStringLiteral("P1"));
        Enter(t->EditCodigo);
        Digita(t->EditQtd, qtd);
        Sai(t->EditQtd, t->EditValorUnit);
        // An omitted discount leaves the field untouched instead of typing a zero, so the item
        // keeps what the editor had put there.
        if (!desconto.isEmpty()) {
            Digita(t->EditDesconto, desconto);
            Sai(t->EditDesconto, t->EditTotalItem);
        }
        Tecla(Qt::Key_F3);
    }
    // Reads the order straight from the table by NITEM, so a move that changed the grid but was
    // not stored would show up as a difference. An invoice without items gives an empty list, and
    // value(0) on it gives 0 instead of failing.
    QList<int> IDsNaOrdem()
    {
        QList<int> ids;
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT ID FROM NF_ITENS WHERE ID_NF = :NF ORDER BY NITEM"));
        db.Query.ParamByName(QStringLiteral("NF")).SetInteger(nf);
        db.Query.Open();
        while (!db.Query.Eof()) {
            ids << db.Query.Fields(0).AsInteger();
            db.Query.Next();
        }
        return ids;
    }
    // Combines the grid's current row with the buffer behind it to get the ID, which lets a test
    // check that the selection follows an item when its position changes.
    static int IDSelecionado(TNFCadastroView* t)
    {
        return VendasTela::Inteiro(t->BufItens, VendasTela::LinhaAtual(t->DBGridItens), QStringLiteral("ID"));
    }
    static void SelecionaLinha(TNFCadastroView* t, int linha)
    {
        VendasTela::PosicionaLinha(t->DBGridItens, linha);
        Processa();
    }
};

} // namespace

// One item is taken through its whole life in sequence, and each stage relies on the rows left by
// the previous one: the original at 30,00, a copy, the edited copy at 20,00, and finally the
// original alone again.
TEST_F(NFItensTela, ItemPeloCodigoCopiadoOrdenadoEditadoERemovido)
{
    TNFCadastroView* t = AbreItens();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->QtdItens(), 0);
    EXPECT_FALSE(t->btnItemEditar->isEnabled());

    // F1: editor de item novo, com o código em foco e a grade parada.
    Tecla(Qt::Key_F1);
    // ModoItem tells the editor's state in these tests: 0 when closed, 1 for a new item, 2 when
    // editing a stored one.
    EXPECT_EQ(t->ModoItem(), 1);
    EXPECT_TRUE(t->EditCodigo->isEnabled());
    EXPECT_FALSE(t->DBGridItens->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), t->EditCodigo);
    EXPECT_EQ(t->EditUnidade->text(), QStringLiteral("UN"));

    // Enter no código carrega o produto e leva à quantidade.
    Digita(t->EditCodigo, QStringLiteral("P1"));
    Enter(t->EditCodigo);
    EXPECT_EQ(t->EditDescricao->text(), QStringLiteral("PRODUTO UM"));
    EXPECT_EQ(t->EditValorUnit->text(), QStringLiteral("10,0000"));
    EXPECT_EQ(t->EditQtd->text(), QStringLiteral("1,0000"));
    EXPECT_EQ(t->ComboBoxTrib->currentData().toInt(), 900);
    EXPECT_EQ(t->LabelItemDescrNCM->text(), QStringLiteral("NCM: CERVEJAS DE MALTE"));
    EXPECT_EQ(QApplication::focusWidget(), t->EditQtd);
    // 3 x 10,0000 gives 30,00. The tax base follows the item total, so both fields must change on
    // leaving the quantity, before anything is saved.
    Digita(t->EditQtd, QStringLiteral("3"));
    Sai(t->EditQtd, t->EditValorUnit);
    EXPECT_EQ(t->EditTotalItem->text(), QStringLiteral("30,00"));
    EXPECT_EQ(t->EditTribBase->text(), QStringLiteral("30,00"));
    Tecla(Qt::Key_F3);
    // An unexpected dialog is the likeliest reason for a failed save, so the warnings are printed
    // with the failure.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(t->ModoItem(), 0);
    ASSERT_EQ(t->QtdItens(), 1);
    // Inteiro returns a whole number, which is why the amounts chosen for these checks have no
    // cents.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VPROD FROM NF_ITENS WHERE ID_NF = %1").arg(nf)), 30);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ID_TRIB FROM NF_ITENS WHERE ID_NF = %1").arg(nf)), 900);
    EXPECT_EQ(t->LabelItemTotal->text(), QStringLiteral("Total dos itens: R$ 30,00"));
    EXPECT_TRUE(t->PageControlNF->isTabVisible(t->PageControlNF->indexOf(t->TabSheetTributacao)));
    EXPECT_EQ(t->EditICMS_PICMS->text(), QStringLiteral("18,00")) << "os impostos do item selecionado aparecem";
    // Com um item só, a ordem não anda.
    EXPECT_FALSE(t->UpDownOrdenarItens->isEnabled());
    const int primeiro = IDsNaOrdem().value(0);
    // Called directly because the disabled control could not be pressed; the handler itself must
    // also leave a single item where it is.
    t->UpDownOrdenarItensClick(false);
    EXPECT_EQ(IDsNaOrdem(), QList<int>{primeiro});

    // F10 copia o item para o fim e seleciona a cópia.
    Tecla(Qt::Key_F10);
    // IDsNaOrdem().value(1) can be taken as the copy only because the copy goes to the end; its
    // different ID shows that a new row was created instead of the old one being reused. The total
    // doubles from 30,00 to 60,00.
    ASSERT_EQ(t->QtdItens(), 2);
    const int copia = IDsNaOrdem().value(1);
    EXPECT_NE(copia, primeiro);
    EXPECT_EQ(IDSelecionado(t), copia);
    EXPECT_EQ(t->LabelItemTotal->text(), QStringLiteral("Total dos itens: R$ 60,00"));

    // A seta de cima leva a cópia para o começo e ela continua selecionada.
    ASSERT_TRUE(t->UpDownOrdenarItens->isEnabled());
    // After each move the IDs are read from the database again. The pair going up and then down
    // returns to the starting order, which the next steps rely on.
    Aperta(t->btnItemSobe);
    EXPECT_EQ(IDsNaOrdem(), (QList<int>{copia, primeiro}));
    EXPECT_EQ(IDSelecionado(t), copia);
    Aperta(t->btnItemDesce);
    EXPECT_EQ(IDsNaOrdem(), (QList<int>{primeiro, copia}));

    // F2 edita a cópia; durante a edição a ordem não anda.
    Tecla(Qt::Key_F2);
    ASSERT_EQ(t->ModoItem(), 2);
    // The code is locked for a stored item, so its product cannot be swapped through this field,
    // while the tax fields open up.
    EXPECT_FALSE(t->EditCodigo->isEnabled());
    EXPECT_TRUE(t->EditICMS_PICMS->isEnabled()) << "impostos editáveis só na edição";
    // The call goes past the button on purpose, so the refusal to reorder during an edit is tested
    // in the handler and not only in the enabled state.
    t->UpDownOrdenarItensClick(true);
    EXPECT_EQ(IDsNaOrdem(), (QList<int>{primeiro, copia}));
    Digita(t->EditDescricao, QStringLiteral("PRODUTO COPIADO"));
    // Quantity 2 at 10,0000 gives 20,00 for the copy; with the untouched original at 30,00 the
    // invoice total checked below becomes 50,00.
    Digita(t->EditQtd, QStringLiteral("2"));
    Sai(t->EditQtd, t->EditValorUnit);
    EXPECT_EQ(t->EditTotalItem->text(), QStringLiteral("20,00"));
    Tecla(Qt::Key_F3);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(t->ModoItem(), 0);
    // Saving reloads the items, and the edited row must still be the selected one; otherwise F5
    // below would remove the wrong item.
    EXPECT_EQ(IDSelecionado(t), copia);
    EXPECT_EQ(t->EditDescricao->text(), QStringLiteral("PRODUTO COPIADO"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT QCOM FROM NF_ITENS WHERE ID = %1").arg(copia)), 2);
    EXPECT_EQ(t->LabelItemTotal->text(), QStringLiteral("Total dos itens: R$ 50,00"));

    // F5 pergunta com a descrição; "Não" mantém, "Sim" remove.
    dialogos.RespondeConfirma(false);
    // The answer is set before the key because the dialog is answered while F5 is being handled.
    // Both presses add to the same dialog list, so the second question is at index 1.
    Tecla(Qt::Key_F5);
    EXPECT_EQ(t->QtdItens(), 2);
    dialogos.RespondeConfirma(true);
    Tecla(Qt::Key_F5);
    ASSERT_EQ(dialogos.Dialogos().size(), 2);
    EXPECT_EQ(dialogos.Dialogos().at(1).Titulo, QStringLiteral("Excluir item"));
    EXPECT_EQ(dialogos.Dialogos().at(1).Texto, QStringLiteral("O item \"PRODUTO COPIADO\" será removido da NF. Confirma?"));
    EXPECT_EQ(IDsNaOrdem(), QList<int>{primeiro});

    // F4 cancela um item novo sem gravar nada.
    Tecla(Qt::Key_F1);
    Digita(t->EditCodigo, QStringLiteral("P1"));
    // The product has been loaded by now, so the cancel has real data to discard.
    Enter(t->EditCodigo);
    Tecla(Qt::Key_F4);
    EXPECT_EQ(t->ModoItem(), 0);
    EXPECT_EQ(IDsNaOrdem(), QList<int>{primeiro});
    EXPECT_TRUE(t->DBGridItens->isEnabled());
}

// All cases run in one open item without saving, so the values of one row stay in the fields until
// the next row types over them. Fields are left in the order quantity, price, discount, total,
// since each exit recalculates from what is on screen.
TEST_F(NFItensTela, TotalEPrecoUnitarioRefeitosAoSairDosCampos)
{
    TNFCadastroView* t = AbreItens();
    ASSERT_NE(t, nullptr);
    Tecla(Qt::Key_F1);
    // Row one: 2 x 10 - 25 would be -5, shown as 0,00. Row two: 100 / 3 becomes 33,3333, and the
    // typed total still reads 100,00 although 3 x 33,3333 is 99,9999. Row four: a typed total of
    // 12 for quantity 4 replaces the price 2,5 with 3,0000.
    const struct {
        const char* qtd;
        const char* unitario;
        const char* desconto;
        const char* total; // vazio: não digita o total
        const char* unitarioEsperado;
        const char* totalEsperado;
    } casos[] = {
        {"2", "10", "25", "", "10,0000", "0,00"},    // nunca negativo
        {"3", "0", "0", "100", "33,3333", "100,00"}, // preço do total digitado
        {"3", "10", "5", "", "10,0000", "25,00"},
        {"4", "2,5", "0", "12", "3,0000", "12,00"},
        {"0,00005", "1,5", "0", "", "1,5000", "0,00"}, // quantidade abaixo de 4 casas conta zero
    };
    for (const auto& c : casos) {
        Digita(t->EditQtd, QString::fromLatin1(c.qtd));
        Sai(t->EditQtd, t->EditValorUnit);
        Digita(t->EditValorUnit, QString::fromLatin1(c.unitario));
        Sai(t->EditValorUnit, t->EditDesconto);
        Digita(t->EditDesconto, QString::fromLatin1(c.desconto));
        Sai(t->EditDesconto, t->EditTotalItem);
        // An empty string means the total is left as calculated. Typing one makes the total the
        // source and the unit price the result, the reverse of the other cases.
        if (*c.total) {
            Digita(t->EditTotalItem, QString::fromLatin1(c.total));
            Sai(t->EditTotalItem, t->EditQtd);
        }
        EXPECT_EQ(t->EditValorUnit->text(), QString::fromLatin1(c.unitarioEsperado)) << c.qtd << " " << c.total;
        EXPECT_EQ(t->EditTotalItem->text(), QString::fromLatin1(c.totalEsperado)) << c.qtd << " " << c.total;
        EXPECT_EQ(t->EditTribBase->text(), t->EditTotalItem->text());
    }
}

// The first item is saved with discount 3 before the user changes, so a discount already exists
// that the restricted user may keep or lower but not raise.
TEST_F(NFItensTela, DescontoPedePermissaoSoQuandoSobe)
{
    TNFCadastroView* t = AbreItens();
    ASSERT_NE(t, nullptr);
    LancaP1(t, QStringLiteral("2"), QStringLiteral("3"));
    ASSERT_EQ(t->QtdItens(), 1);
    const int id = IDsNaOrdem().value(0);

    // Um usuário sem o direito de dar desconto.
    banco.Executa(QStringLiteral("INSERT INTO PERMISSOES (ID_USUARIO, PERMISSAO, ATIVO) VALUES (2, 3, FALSE)"));
    // The user is changed after the permission row exists, and LimpaPermissoes follows so that the
    // answer obtained for the previous user is not reused.
    Config->SetUsuarioID(2);
    LimpaPermissoes();
    dialogos.Limpa();
    // A new item has no earlier discount, so even 1 counts as a rise from zero and is refused.
    LancaP1(t, QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos().at(0).startsWith(QStringLiteral("Você não tem permissão para: "))) << dialogos.Avisos().at(0).toStdString();
    EXPECT_EQ(t->ModoItem(), 1) << "o editor continua aberto";
    EXPECT_EQ(QApplication::focusWidget(), t->EditDesconto);
    EXPECT_EQ(t->QtdItens(), 1);
    // The refused item is still open, and F2 in the loop needs a closed editor, so it is cancelled
    // first.
    Tecla(Qt::Key_F4);

    // No item gravado: baixar o desconto passa, subir pede o direito.
    const struct {
        // The rows build on each other: 3 goes down to 2 and is stored, 2 again is no change and
        // passes, then 4 is above the stored 2, so it warns and the database keeps 2. Changing
        // their order would change the expected results.
        const char* desconto;
        bool aviso;
        int gravado;
    } casos[] = {{"2", false, 2}, {"2", false, 2}, {"4", true, 2}};
    for (const auto& c : casos) {
        dialogos.Limpa();
        Tecla(Qt::Key_F2);
        ASSERT_EQ(t->ModoItem(), 2);
        Digita(t->EditDesconto, QString::fromLatin1(c.desconto));
        Sai(t->EditDesconto, t->EditTotalItem);
        Tecla(Qt::Key_F3);
        EXPECT_EQ(dialogos.Avisos().size(), c.aviso ? 1 : 0) << c.desconto;
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VDESC FROM NF_ITENS WHERE ID = %1").arg(id)), c.gravado);
        // A refused save leaves the editor open; cancelling it lets the next case, or the end of
        // the test, start from a closed one.
        if (t->ModoItem() != 0) Tecla(Qt::Key_F4);
    }
}

TEST_F(NFItensTela, ProdutoInativoEProdutoNovoCadastradoNaHora)
{
    TNFCadastroView* t = AbreItens();
    ASSERT_NE(t, nullptr);
    // Counts the table at the moment of each call, so comparing with antes shows whether a save
    // also created a product.
    const auto produtos = [&] { return banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")); };
    const auto antes = produtos();

    // Código de produto inativo: Enter não acha, o Salvar explica.
    Tecla(Qt::Key_F1);
    Digita(t->EditCodigo, QStringLiteral("INAT"));
    Enter(t->EditCodigo);
    // Focus on the description instead of the quantity is the sign that the code was not found,
    // since a found product leads to the quantity.
    EXPECT_EQ(QApplication::focusWidget(), t->EditDescricao);
    Digita(t->EditDescricao, QStringLiteral("QUALQUER"));
    Tecla(Qt::Key_F3);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("O produto de código \"INAT\" existe, mas está INATIVO.\r\nReative-o pelo "
                                         "cadastro de produtos para usá-lo na nota.")});
    EXPECT_EQ(QApplication::focusWidget(), t->EditCodigo);
    EXPECT_EQ(t->QtdItens(), 0);
    // An inactive code must neither add an item nor be registered a second time as a new product.
    EXPECT_EQ(produtos(), antes);

    // Código vazio e produto sem cadastro: sem descrição, pede a descrição.
    dialogos.Limpa();
    Digita(t->EditCodigo, QString());
    // Typing an empty text sends no keys, so clear() is what really empties the code; the
    // description is cleared as well, so that the save reaches the check for a missing
    // description.
    t->EditCodigo->clear();
    t->EditDescricao->clear();
    Tecla(Qt::Key_F3);
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    // The generated code is not known in advance, so it is read from the field and used in the
    // expected messages and in the final query.
    const QString codigo = t->EditCodigo->text();
    EXPECT_FALSE(codigo.isEmpty()) << "um código novo foi gerado";
    EXPECT_EQ(dialogos.Avisos().at(0), QStringLiteral("O produto de código \"%1\" não está cadastrado.\r\nInforme a "
                                                      "descrição para cadastrá-lo junto com o item.")
                                           .arg(codigo));

    // "Não" no cadastro: nada gravado; "Sim": produto e item.
    Digita(t->EditDescricao, QStringLiteral("PRODUTO NOVO"));
    Digita(t->EditValorUnit, QStringLiteral("5"));
    Sai(t->EditValorUnit, t->EditDesconto);
    dialogos.Limpa();
    dialogos.RespondeConfirma(false);
    Tecla(Qt::Key_F3);
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Dialogos().at(0).Titulo, QStringLiteral("Cadastrar produto"));
    EXPECT_EQ(dialogos.Dialogos().at(0).Texto,
              QStringLiteral("O produto de código \"%1\" não está cadastrado.\r\nCadastrar agora com os dados da tela?")
                  .arg(codigo));
    EXPECT_EQ(produtos(), antes);
    EXPECT_EQ(t->QtdItens(), 0);
    // The refusal left the editor open with its data, so the same F3 can be answered "Sim" without
    // typing again. The price of 5 on screen becomes the new product's VENDA.
    dialogos.RespondeConfirma(true);
    Tecla(Qt::Key_F3);
    EXPECT_EQ(produtos(), antes + 1);
    ASSERT_EQ(t->QtdItens(), 1);
    EXPECT_EQ(VendasTela::Texto(t->BufItens, 0, QStringLiteral("CPROD")), codigo);
    EXPECT_EQ(VendasTela::Texto(t->BufItens, 0, QStringLiteral("XPROD")), QStringLiteral("PRODUTO NOVO"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VENDA FROM PRODUTOS WHERE CPROD = '%1'").arg(codigo)), 5);

    // Código de produto ativo digitado sem Enter: carrega e pede conferência.
    dialogos.Limpa();
    Tecla(Qt::Key_F1);
    // setText puts the code in place without Enter, so no product has been loaded when F3 arrives.
    // The first F3 loads it and stops, leaving one item; the second saves it, making two.
    t->EditCodigo->setText(QStringLiteral("P1"));
    Tecla(Qt::Key_F3);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Os dados do produto foram carregados. Confira e salve novamente.")});
    EXPECT_EQ(t->EditDescricao->text(), QStringLiteral("PRODUTO UM"));
    EXPECT_EQ(t->QtdItens(), 1);
    Tecla(Qt::Key_F3);
    EXPECT_EQ(t->QtdItens(), 2);
}

// No item is opened here: the inputs are written straight into the controls and each calculation
// is called by hand. This isolates the arithmetic from focus events, and the values left by one
// block, such as the base of 100,00, feed the next.
TEST_F(NFItensTela, ContasDaAbaDeImpostos)
{
    TNFCadastroView* t = AbreItens();
    ASSERT_NE(t, nullptr);
    auto poe = [](QLineEdit* e, const char* v) { e->setText(QString::fromLatin1(v)); };

    // ICMS: bases a partir da base do item.
    const struct {
        // The substitution base starts from the full base: 100 plus 40% is 140,00, even with the
        // own base reduced to 90,00. The tax is 18% of 140,00 = 25,20 less the own 16,20 = 9,00. A
        // rate of 10 without margin gives 10,00 - 18,00, held at 0,00, and a zero rate leaves the
        // substitution base at zero despite the margin. The credit of 1,25% also uses the full
        // 100,00, and 17% of 33,33 = 5,6661 rounds to 5,67.
        const char *base, *predbc, *picms, *pfcp, *pmvast, *picmsst, *pcredsn;
        const char *vbc, *vicms, *vfcp, *vbcst, *vicmsst, *vcred;
    } icms[] = {
        {"100,00", "10", "18", "0", "0", "0", "0", "90,00", "16,20", "0,00", "0,00", "0,00", "0,00"},
        {"100,00", "0", "18", "0", "40", "0", "0", "100,00", "18,00", "0,00", "0,00", "0,00", "0,00"},
        {"100,00", "10", "18", "0", "40", "18", "0", "90,00", "16,20", "0,00", "140,00", "9,00", "0,00"},
        {"100,00", "0", "18", "0", "0", "10", "0", "100,00", "18,00", "0,00", "100,00", "0,00", "0,00"},
        {"100,00", "10", "18", "2", "0", "0", "1,25", "90,00", "16,20", "1,80", "0,00", "0,00", "1,25"},
        {"33,33", "0", "17", "0", "0", "0", "0", "33,33", "5,67", "0,00", "0,00", "0,00", "0,00"},
    };
    for (const auto& c : icms) {
        poe(t->EditTribBase, c.base);
        poe(t->EditICMS_PRedBC, c.predbc);
        poe(t->EditICMS_PICMS, c.picms);
        poe(t->EditICMS_PFCP, c.pfcp);
        poe(t->EditICMS_PMVAST, c.pmvast);
        poe(t->EditICMS_PRedBCST, "0");
        poe(t->EditICMS_PICMSST, c.picmsst);
        poe(t->EditICMS_PCredSN, c.pcredsn);
        // All inputs must be in place before this call, since it reads them together. The fields
        // are rewritten for each case so that nothing from the previous one, such as the margin,
        // remains.
        t->CalculaBasesICMS();
        const QString caso = QStringLiteral("%1/%2/%3").arg(QLatin1String(c.predbc), QLatin1String(c.pmvast),
                                                           QLatin1String(c.picmsst));
        EXPECT_EQ(t->EditICMS_VBC->text(), QLatin1String(c.vbc)) << caso.toStdString();
        EXPECT_EQ(t->EditICMS_VICMS->text(), QLatin1String(c.vicms)) << caso.toStdString();
        EXPECT_EQ(t->EditICMS_VFCP->text(), QLatin1String(c.vfcp)) << caso.toStdString();
        EXPECT_EQ(t->EditICMS_VBCST->text(), QLatin1String(c.vbcst)) << caso.toStdString();
        EXPECT_EQ(t->EditICMS_VICMSST->text(), QLatin1String(c.vicmsst)) << caso.toStdString();
        EXPECT_EQ(t->EditICMS_VCredICMSSN->text(), QLatin1String(c.vcred)) << caso.toStdString();
    }

    // PIS e COFINS: a alíquota por unidade ignora base e percentual.
    poe(t->EditTribBase, "100,00");
    t->CalculaBasesPISCOFINSIPI();
    EXPECT_EQ(t->EditPIS_VBC->text(), QStringLiteral("100,00"));
    poe(t->EditPIS_PPIS, "1,65");
    // A zero per-unit rate selects the percentage path: 1,65% of 100,00 is 1,65. The 0,1235 set
    // further down switches to quantity times rate, 3 x 0,1235, while the base and percentage are
    // still filled in.
    poe(t->EditPIS_VAliqProd, "0");
    t->CalculaPIS();
    EXPECT_EQ(t->EditPIS_VPIS->text(), QStringLiteral("1,65"));
    poe(t->EditPIS_QBCProd, "3");
    poe(t->EditPIS_VAliqProd, "0,1235");
    t->CalculaPIS();
    EXPECT_EQ(t->EditPIS_VPIS->text(), QStringLiteral("0,37")); // 0,3705
    poe(t->EditCOFINS_PCOFINS, "7,6");
    poe(t->EditCOFINS_VAliqProd, "0");
    t->CalculaCOFINS();
    EXPECT_EQ(t->EditCOFINS_VCOFINS->text(), QStringLiteral("7,60"));
    poe(t->EditIPI_PIPI, "10");
    // 10% of the base of 100,00 that CalculaBasesPISCOFINSIPI spread to the fields earlier.
    t->CalculaIPI();
    EXPECT_EQ(t->EditIPI_VIPI->text(), QStringLiteral("10,00"));

    // IBS/CBS: CST 200 reduz a alíquota; CST 000 zera reduções e efetivas.
    auto cst = [&](int codigo) {
        // findData gives -1 for a code missing from the list, which would leave the combo with no
        // selection and the sums meaningless; the assertion below reports that. It ends just this
        // lambda, not the whole test.
        t->ComboBoxIBSCBS_CST->setCurrentIndex(t->ComboBoxIBSCBS_CST->findData(codigo));
        ASSERT_GE(t->ComboBoxIBSCBS_CST->currentIndex(), 0) << codigo;
    };
    cst(200);
    poe(t->EditIBSCBS_PIBSUF, "0,1000");
    poe(t->EditIBSCBS_PIBSMun, "0");
    poe(t->EditIBSCBS_PCBS, "0,9000");
    poe(t->EditIBSCBS_PRedIBS, "60,0000");
    poe(t->EditIBSCBS_PRedCBS, "60,0000");
    // A 60% reduction leaves 40% of each rate: 0,1000 becomes 0,0400 and 0,9000 becomes 0,3600, so
    // on 100,00 the values are 0,04 and 0,36. The IBS total adds the state and municipal parts,
    // here 0,04 + 0.
    t->AplicaBaseIBSCBS();
    EXPECT_EQ(t->EditIBSCBS_VBC->text(), QStringLiteral("100,00"));
    EXPECT_EQ(t->EditIBSCBS_PAliqEfetIBSUF->text(), QStringLiteral("0,0400"));
    EXPECT_EQ(t->EditIBSCBS_PAliqEfetCBS->text(), QStringLiteral("0,3600"));
    EXPECT_EQ(t->EditIBSCBS_VIBSUF->text(), QStringLiteral("0,04"));
    EXPECT_EQ(t->EditIBSCBS_VCBS->text(), QStringLiteral("0,36"));
    EXPECT_EQ(t->EditIBSCBS_VIBS->text(), QStringLiteral("0,04"));
    cst(0);
    // With code 0 the effective rates are shown as zero but the values are not: they come from the
    // nominal rates, 0,1000% and 0,9000% of 100,00.
    t->CalculaAliquotasIBSCBS();
    EXPECT_EQ(t->EditIBSCBS_PRedIBS->text(), QStringLiteral("0,0000"));
    EXPECT_EQ(t->EditIBSCBS_PAliqEfetIBSUF->text(), QStringLiteral("0,0000"));
    EXPECT_EQ(t->EditIBSCBS_VIBSUF->text(), QStringLiteral("0,10"));
    EXPECT_EQ(t->EditIBSCBS_VCBS->text(), QStringLiteral("0,90"));
    // Sem CST do IS, a base do IS fica zero.
    EXPECT_EQ(t->EditIS_VBC->text(), QStringLiteral("0,00"));

    // Monofásico: quantidade pelo fator tributável, valor arredondado.
    poe(t->EditICMS_AdRemRet, "1,2345");
    poe(t->EditQtd, "2");
    // The quantity must be on screen first; 2 x 1,2345 = 2,469, shown as 2,47.
    t->AplicaQtdMono();
    EXPECT_EQ(t->EditICMS_QBCMonoRet->text(), QStringLiteral("2,0000"));
    EXPECT_EQ(t->EditICMS_VICMSMonoRet->text(), QStringLiteral("2,47"));
}

// The item is changed through the model, shown in the controls by F2, and read back with
// LeTribItem into a second copy. Comparing that copy with an untouched one loaded from the
// database reveals a field lost, swapped or rounded on the way.
TEST_F(NFItensTela, ImpostosVaoAosControlesEVoltamIguais)
{
    TNFCadastroView* t = AbreItens();
    ASSERT_NE(t, nullptr);
    LancaP1(t, QStringLiteral("2"));
    ASSERT_EQ(t->QtdItens(), 1);
    const int id = IDsNaOrdem().value(0);

    // Um item com cada campo num valor próprio.
    auto item = NovoNFItemModel()->find(id);
    ASSERT_TRUE(item && item->GetICMS() && item->GetPIS() && item->GetCOFINS() && item->GetIBSCBS());
    auto icms = item->GetICMS();
    icms->SetMODBC(1);
    // DeBruto takes the amount in ten-thousandths, so 123400 is 12,34 and 170000 is 17,00.
    // Distinct values are used so that two swapped controls would not compare as equal.
    icms->SetPREDBC(Currency::DeBruto(123400));
    icms->SetVBC(Currency::DeBruto(170000));
    icms->SetPICMS(Currency(12));
    icms->SetVICMS(Currency::DeBruto(20400));
    icms->SetMODBCST(5);
    icms->SetPMVAST(Currency(40));
    icms->SetVBCST(Currency(28));
    icms->SetPICMSST(Currency(18));
    icms->SetVICMSST(Currency::DeBruto(30000));
    icms->SetPFCPST(Currency(2));
    icms->SetVBCSTRET(Currency(7));
    icms->SetPST(Currency(19));
    icms->SetPCREDSN(Currency::DeBruto(12500));
    icms->SetQBCMONORET(Currency::DeBruto(15000));
    icms->SetADREMICMSRET(Currency::DeBruto(12345));
    icms->SetVICMSSUBSTITUTO(Currency(3));
    item->GetPIS()->SetQBCPROD(Currency::DeBruto(21234));
    item->GetPIS()->SetVALIQPROD(Currency::DeBruto(1235));
    item->GetCOFINS()->SetPCOFINS(Currency::DeBruto(76000));
    item->SetIPI_VBC(Currency(20));
    item->SetIPI_PORCENT(Currency(5));
    item->SetIPI_VALOR(Currency(1));
    item->SetXPED(QStringLiteral("PED-9"));
    item->SetNITEMPED(4);
    item->SetREF_NITEM(2);
    item->SetUTRIB(QStringLiteral("KG"));
    item->SetVFRETE(Currency(3));
    item->GetIBSCBS()->SetIS_CCLASSTRIB(QStringLiteral("000001"));
    item->GetIBSCBS()->SetPIBSUF(Currency::DeBruto(1000));
    // Must be stored before F2, because both copies below are loaded from the database and have to
    // match what the editor received.
    ASSERT_TRUE(NovoNFItemModel()->altera(item));

    // Aberto para edição (os controles recebem o item) e lido de volta num item relido.
    Tecla(Qt::Key_F2);
    ASSERT_EQ(t->ModoItem(), 2);
    // Two separate loads give two objects: one stays as the reference while LeTribItem overwrites
    // the other.
    auto gravado = NovoNFItemModel()->find(id);
    auto lido = NovoNFItemModel()->find(id);
    // These six fields are emptied so that finding their values again proves they came from the
    // controls and were not just left over from the load.
    lido->GetICMS()->SetVBC(Currency());
    lido->GetICMS()->SetMODBC(0);
    lido->GetPIS()->SetQBCPROD(Currency());
    lido->SetXPED(QString());
    lido->SetNITEMPED(0);
    lido->GetIBSCBS()->SetIS_CCLASSTRIB(QString());
    t->LeTribItem(lido);
    const auto a = gravado->GetICMS();
    const auto b = lido->GetICMS();
    EXPECT_EQ(b->GetMODBC(), a->GetMODBC());
    EXPECT_EQ(b->GetMODBCST(), a->GetMODBCST());
    // A table of getters runs the same comparison over the ICMS amounts; a new amount field with
    // the same getter signature joins the check by being added to the list.
    for (auto campo : {&INFItemICMS::GetPREDBC, &INFItemICMS::GetVBC, &INFItemICMS::GetPICMS, &INFItemICMS::GetVICMS,
                       &INFItemICMS::GetPMVAST, &INFItemICMS::GetVBCST, &INFItemICMS::GetPICMSST,
                       &INFItemICMS::GetVICMSST, &INFItemICMS::GetPFCPST, &INFItemICMS::GetVBCSTRET,
                       &INFItemICMS::GetPST, &INFItemICMS::GetPCREDSN, &INFItemICMS::GetQBCMONORET,
                       &INFItemICMS::GetADREMICMSRET, &INFItemICMS::GetVICMSSUBSTITUTO})
        EXPECT_EQ(((*b).*campo)(), ((*a).*campo)());
    EXPECT_EQ(lido->GetPIS()->GetQBCPROD(), gravado->GetPIS()->GetQBCPROD());
    EXPECT_EQ(lido->GetPIS()->GetVALIQPROD(), gravado->GetPIS()->GetVALIQPROD());
    EXPECT_EQ(lido->GetPIS()->GetCST(), gravado->GetPIS()->GetCST());
    EXPECT_EQ(lido->GetCOFINS()->GetPCOFINS(), gravado->GetCOFINS()->GetPCOFINS());
    EXPECT_EQ(lido->GetIPI_VBC(), Currency(20));
    EXPECT_EQ(lido->GetIPI_PORCENT(), Currency(5));
    EXPECT_EQ(lido->GetIPI_VALOR(), Currency(1));
    EXPECT_EQ(lido->GetCSOSN_CST(), gravado->GetCSOSN_CST());
    EXPECT_EQ(lido->GetORIG(), gravado->GetORIG());
    EXPECT_EQ(lido->GetCFOP(), gravado->GetCFOP());
    EXPECT_EQ(lido->GetXPED(), QStringLiteral("PED-9"));
    EXPECT_EQ(lido->GetNITEMPED(), 4);
    EXPECT_EQ(lido->GetREF_NITEM(), 2);
    EXPECT_EQ(lido->GetUTRIB(), QStringLiteral("KG"));
    EXPECT_EQ(lido->GetVFRETE(), Currency(3));
    EXPECT_EQ(lido->GetIBSCBS()->GetIS_CCLASSTRIB(), QStringLiteral("000001"));
    EXPECT_EQ(lido->GetIBSCBS()->GetPIBSUF(), Currency::DeBruto(1000));
    EXPECT_EQ(lido->GetIBSCBS()->GetCST(), gravado->GetIBSCBS()->GetCST());
    EXPECT_EQ(lido->GetIBSCBS()->GetIS_CST(), gravado->GetIBSCBS()->GetIS_CST());

    // Editado pela tela e gravado: o que a tela mostra é o que fica.
    t->PageControlNF->setCurrentWidget(t->TabSheetTributacao);
    Processa();
    // The value uses the 17,00 standing in the base field. Rebuilding the base from the item total
    // of 20,00 and the 12,34% reduction would give 17,53 and a tax of 1,23, so 1,19 also shows
    // that a stored base is kept when only the rate changes.
    Digita(t->EditICMS_PICMS, QStringLiteral("7"));
    Sai(t->EditICMS_PICMS, t->EditICMS_VICMS);
    EXPECT_EQ(t->EditICMS_VICMS->text(), QStringLiteral("1,19")); // 7% de 17,00
    // F3 na própria aba dos impostos grava o item.
    Tecla(Qt::Key_F3);
    EXPECT_EQ(t->ModoItem(), 0);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << "o cliente não foi tocado";
    auto depois = NovoNFItemModel()->find(id);
    EXPECT_EQ(depois->GetICMS()->GetPICMS(), Currency(7));
    EXPECT_EQ(depois->GetICMS()->GetVICMS(), Currency::DeBruto(11900));
}

// The item stays open and unsaved throughout, since what is tested is the label, the warning and
// when the description is looked up again.
TEST_F(NFItensTela, NCMComDescricaoAvisoUnicoECache)
{
    TNFCadastroView* t = AbreItens();
    ASSERT_NE(t, nullptr);
    Tecla(Qt::Key_F1);
    EXPECT_EQ(t->LabelItemDescrNCM->text(), QStringLiteral("NCM:"));

    Digita(t->EditNCM, QStringLiteral("99999999"));
    Sai(t->EditNCM, t->EditCEST);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("NCM \"99999999\" não encontrado!")});
    EXPECT_EQ(t->LabelItemDescrNCM->text(), QStringLiteral("NCM: não encontrado"));
    // Leaving the CEST checks the codes too; the unknown NCM has already been reported, so the
    // count must stay at one.
    Sai(t->EditCEST, t->EditUnidade);
    EXPECT_EQ(dialogos.Avisos().size(), 1) << "o aviso sai uma vez só";

    dialogos.Limpa();
    Digita(t->EditNCM, QStringLiteral("22030000"));
    Sai(t->EditNCM, t->EditCEST);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(t->LabelItemDescrNCM->text(), QStringLiteral("NCM: CERVEJAS DE MALTE"));

    // O mesmo código não vai ao banco de novo; outro código vai.
    banco.Executa(QStringLiteral("UPDATE NCM SET DESCR = 'OUTRA' WHERE COD = '22030000'"));
    // The row was changed behind the screen, so still seeing the old text shows that the lookup
    // was skipped for an unchanged code.
    t->MostraDescricaoNCMCest();
    EXPECT_EQ(t->LabelItemDescrNCM->text(), QStringLiteral("NCM: CERVEJAS DE MALTE"));
    // An empty code resets what the screen remembers. Setting the same code afterwards therefore
    // counts as a change and brings the new text from the database.
    t->EditNCM->clear();
    t->MostraDescricaoNCMCest();
    EXPECT_EQ(t->LabelItemDescrNCM->text(), QStringLiteral("NCM:"));
    t->EditNCM->setText(QStringLiteral("22030000"));
    t->MostraDescricaoNCMCest();
    EXPECT_EQ(t->LabelItemDescrNCM->text(), QStringLiteral("NCM: OUTRA"));

    // A busca de NCM troca o código e confere como a saída do campo.
    auto original = TNFCadastroView::BuscaNCM();
    QString textoInicial;
    TNFCadastroView::BuscaNCM() = [&](const QString& texto) {
        textoInicial = texto;
        return QStringLiteral("99999998");
    };
    dialogos.Limpa();
    Aperta(t->btnBuscaNCM);
    // Restored at once, before the checks: the replacement refers to the local textoInicial and
    // must not outlive this test.
    TNFCadastroView::BuscaNCM() = original;
    EXPECT_EQ(textoInicial, QStringLiteral("22030000"));
    EXPECT_EQ(t->EditNCM->text(), QStringLiteral("99999998"));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("NCM \"99999998\" não encontrado!")});
}

namespace {

// Reuses the product and invoice of the base fixture and adds the rules needed to move items
// between scenarios. Each internal rule has one counterpart for the final consumer and one for
// resale, numbered 10 and 20 higher, so an expected result can be read from the starting number.
class NFCenarioTela : public NFItensTela {
protected:
    void SetUp() override
    {
        NFItensTela::SetUp();
        // Regras internas 901 e 902 (a 900 vem da base), as de consumidor final
        // 911 a 912 e as de revenda 921 a 922, ligadas pelas regras interestaduais.
        const QList<std::pair<int, const char*>> regras = {{901, "5102"}, {902, "5102"}, {910, "6108"}, {911, "6108"},
                                                           {912, "6108"}, {920, "6102"}, {921, "6102"}, {922, "6102"}};
        // The rate follows the number range: 18 for the internal rules, 7 from 910 and 12 from
        // 920. Rule 901 alone has a substitution rate of 18 and a margin of 40, which the end of
        // the test needs for its sums.
        for (const auto& [id, cfop] : regras)
            banco.Executa(QStringLiteral("INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, "
                                         "PIS_CST, COFINS_CST, IPI_CST, IBSCBS_CST, IS_CST, ICMS_ST_PORCENT, ICMS_MVA, "
                                         "COMB_CPRODANP) VALUES (%1, 'REGRA %1', '%2', 0, 0, %3, 1, 1, 99, -1, -1, %4, "
                                         "%5, '')")
                              .arg(id)
                              .arg(QLatin1String(cfop))
                              .arg(id >= 920 ? 12 : id >= 910 ? 7 : 18)
                              .arg(id == 901 ? 18 : 0)
                              .arg(id == 901 ? 40 : 0));
        // Links each internal rule to its two counterparts: i = 1 ties 901 to 911 and 921. The
        // first link uses rule 900, which is why the parent SetUp has to run before.
        for (int i = 0; i < 3; ++i)
            banco.Executa(QStringLiteral("INSERT INTO TRIB_INTER (ID_TRIB_INTERNO, ID_TRIB_FINAL, ID_TRIB_REVENDA) "
                                         "VALUES (%1, %2, %3)")
                              .arg(900 + i)
                              .arg(910 + i)
                              .arg(920 + i));
    }
    // Adds an item of 1 x 100 through the model, without the screen, so it must be called before
    // the screen is opened to appear in its list. The rule is set after the product so that the
    // one asked for prevails over the product's own 900.
    void Item(int idTrib)
    {
        std::shared_ptr<IProduto> produto;
        NovoProdutoModel()->find(500, produto);
        auto item = NovoNFItem();
        item->SetID_NF(nf);
        item->SetProduto(produto);
        item->SetQCOM(Currency(1));
        item->SetVUNCOM(Currency(100));
        item->SetID_TRIB(idTrib);
        ASSERT_TRUE(NovoNFItemModel()->adiciona(item));
    }
    // Reads the stored rules in item order, so the expected lists also show that each item went to
    // its own counterpart and that the order was kept.
    QList<int> Regras()
    {
        QList<int> r;
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT ID_TRIB FROM NF_ITENS WHERE ID_NF = :NF ORDER BY NITEM"));
        db.Query.ParamByName(QStringLiteral("NF")).SetInteger(nf);
        db.Query.Open();
        while (!db.Query.Eof()) {
            r << db.Query.Fields(0).AsInteger();
            db.Query.Next();
        }
        return r;
    }
    // O usuário escolhe no combo digitando o código (cada tecla é uma busca
    // nova, sem juntar com a tecla anterior).
    static void Escolhe(QComboBox* combo, const char* codigo)
    {
        // The interval belongs to the whole application, so it is saved here and put back at the
        // end. With zero, a second code typed soon after another starts a fresh search.
        const int intervalo = QApplication::keyboardInputInterval();
        QApplication::setKeyboardInputInterval(0);
        QApplication::setActiveWindow(combo->window());
        combo->setFocus();
        QTest::keyClicks(combo, QString::fromLatin1(codigo));
        Processa();
        QApplication::setKeyboardInputInterval(intervalo);
    }
};

} // namespace

TEST_F(NFCenarioTela, TrocaDeCenarioLevaOsItensPelasRegrasInterestaduais)
{
    using namespace NFCadastroTela;
    Item(900);
    Item(901);
    Item(902);
    TNFCadastroView* t = AbreItens();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->QtdItens(), 3);
    t->PageControlNF->setCurrentWidget(t->TabSheetDadosPrincipais);
    // The starting scenario is set by code, which must not raise the question; the later choices
    // go through the keyboard because the question answers to the user's action.
    SelecionaCodigo(t->ComboBoxDestino, 1);
    SelecionaCodigo(t->ComboBoxConsumidorFinal, 1);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << "escolha feita pelo programa não pergunta";

    // Interna -> interestadual para consumidor final: uma pergunta, três itens.
    dialogos.RespondeConfirma(true);
    Escolhe(t->ComboBoxDestino, "2");
    ASSERT_EQ(CodigoCombo(t->ComboBoxDestino), 2);
    // Two dialogs are the question and the closing message with the count, so there was a single
    // question for the three items.
    ASSERT_EQ(dialogos.Dialogos().size(), 2);
    EXPECT_EQ(dialogos.Dialogos().at(0).Titulo, QStringLiteral("Ajustar a tributação dos itens"));
    EXPECT_EQ(dialogos.Dialogos().at(0).Texto,
              QStringLiteral("A nota passou a ser: Interestadual para consumidor final.\r\n\r\nOs 3 item(ns) já lançados "
                             "continuam com a tributação do cenário anterior.\r\nAjustar todos agora?\r\n\r\nO que tiver "
                             "sido alterado à mão na aba Outras Tributações será refeito."));
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("3 item(ns) ajustado(s).")});
    EXPECT_EQ(Regras(), (QList<int>{910, 911, 912}));
    EXPECT_EQ(VendasTela::Inteiro(t->BufItens, 0, QStringLiteral("ID_TRIB")), 910) << "a grade foi relida";

    // Consumidor final "Não": revenda, achada pela coluna da regra final.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    // The items now hold 910 to 912, not the internal rules, so the link row is found by its final
    // consumer column and then gives the resale rule: 910 leads to 920.
    Escolhe(t->ComboBoxConsumidorFinal, "0");
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("3 item(ns) ajustado(s).")});
    EXPECT_EQ(Regras(), (QList<int>{920, 921, 922}));

    // "Não" deixa as regras como estão; exterior não pergunta.
    dialogos.Limpa();
    dialogos.RespondeConfirma(false);
    Escolhe(t->ComboBoxConsumidorFinal, "1");
    EXPECT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(Regras(), (QList<int>{920, 921, 922}));
    dialogos.Limpa();
    Escolhe(t->ComboBoxDestino, "3");
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Os itens já no cenário: nada a ajustar, e o aviso diz onde se cadastram as regras.
    t->AjustaTribDosItens(3);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Nenhum item foi ajustado.\r\n\r\nAs tributações usadas nesta nota não têm regra "
                                         "interestadual cadastrada.\r\nO cadastro fica em Configurações > ADM > Ajustar "
                                         "tributação interestadual.")});
    EXPECT_EQ(Regras(), (QList<int>{920, 921, 922}));

    // Com um item aberto nada é oferecido.
    t->PageControlNF->setCurrentWidget(t->TabSheetNFItens);
    Processa();
    Tecla(Qt::Key_F2);
    ASSERT_EQ(t->ModoItem(), 2);
    dialogos.Limpa();
    t->PageControlNF->setCurrentWidget(t->TabSheetDadosPrincipais);
    Processa();
    // An open item may hold unsaved changes, so a change of scenario that would normally ask must
    // stay silent while ModoItem is 2.
    Escolhe(t->ComboBoxDestino, "1");
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Outra regra no item aberto preenche os impostos e refaz as contas.
    t->ComboBoxTrib->setCurrentIndex(t->ComboBoxTrib->findData(901));
    // Selecting by code does not stand for a user's choice, so the handler is called explicitly.
    // With the base at 100,00 and no reduction, the substitution tax is 18% of 140,00 = 25,20 less
    // the own 18,00, giving 7,20.
    t->ComboBoxTribChange();
    EXPECT_EQ(t->EditICMS_PICMS->text(), QStringLiteral("18,00"));
    EXPECT_EQ(t->EditICMS_PMVAST->text(), QStringLiteral("40,00"));
    EXPECT_EQ(t->EditICMS_VBC->text(), QStringLiteral("100,00"));
    EXPECT_EQ(t->EditICMS_VBCST->text(), QStringLiteral("140,00"));
    EXPECT_EQ(t->EditICMS_VICMSST->text(), QStringLiteral("7,20"));
}

// An item is kept open for the whole walk because the fields are enabled during an edit; disabled
// controls are left out of the list and would go unchecked.
TEST_F(NFItensTela, EditorEImpostosAlcancaveisPeloTab)
{
    TNFCadastroView* t = AbreItens();
    ASSERT_NE(t, nullptr);
    LancaP1(t, QStringLiteral("1"));
    ASSERT_EQ(t->QtdItens(), 1);
    Tecla(Qt::Key_F2);
    ASSERT_EQ(t->ModoItem(), 2);
    QApplication::setActiveWindow(janela.get());
    // Cada página: a dos itens e cada sub-aba dos impostos, com o item aberto.
    QList<QWidget*> paginas{t->TabSheetNFItens};
    // The tax pages are taken from the tab control itself, so a page added later is covered
    // without changing the test.
    for (int i = 0; i < t->PageControlTrib->count(); ++i) paginas << t->PageControlTrib->widget(i);
    for (QWidget* pagina : paginas) {
        if (pagina == t->TabSheetNFItens) {
            t->PageControlNF->setCurrentWidget(t->TabSheetNFItens);
        } else {
            t->PageControlNF->setCurrentWidget(t->TabSheetTributacao);
            t->PageControlTrib->setCurrentWidget(pagina);
        }
        Processa();
        QList<QWidget*> faltam;
        for (QWidget* w : pagina->findChildren<QWidget*>()) {
            const bool controle = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<TBotao*>(w);
            // Only controls a user could reach at this moment are expected; a hidden, disabled or
            // unfocusable one would stay on the list for good.
            if (!controle || !w->isVisibleTo(t) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;
            // An editable combo contains its own line edit, which is not a separate stop, so it is
            // represented by the combo.
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) continue;
            faltam << w;
        }
        // Guards against a page where nothing was collected, which would otherwise pass without
        // testing anything.
        ASSERT_FALSE(faltam.isEmpty());
        t->btnFechar->setFocus();
        // Focus starts on the close button and moves by Tab until the list is empty. The limit of
        // 300 steps ends the walk when a control cannot be reached, and a null focus widget ends
        // it before a key is sent to nothing.
        for (int passo = 0; passo < 300 && !faltam.isEmpty() && QApplication::focusWidget(); ++passo) {
            // The parents of the focused widget are removed too, so a composite control counts as
            // reached when focus lands on a part inside it.
            for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) faltam.removeAll(w);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QStringList nomes;
        // The names of what remains go into the failure message, so the unreachable controls can
        // be identified directly.
        for (QWidget* w : faltam) nomes << w->objectName();
        EXPECT_TRUE(nomes.isEmpty()) << pagina->objectName().toStdString() << ": "
                                     << nomes.join(QStringLiteral(", ")).toStdString();
    }
    Tecla(Qt::Key_F4);
    EXPECT_EQ(t->ModoItem(), 0);
}

// No item is opened: hints must be present whatever the state of the editor, so disabled and
// hidden fields are checked as well.
TEST_F(NFItensTela, TodoCampoDoItemEDosImpostosTemDica)
{
    TNFCadastroView* t = AbreItens();
    ASSERT_NE(t, nullptr);
    QStringList semDica;
    for (QWidget* aba : {t->TabSheetNFItens, t->TabSheetTributacao})
        for (QWidget* w : aba->findChildren<QWidget*>()) {
            const bool dado = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
            // The line edit inside an editable combo is skipped because the hint is expected on
            // the combo itself.
            if (!dado || (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))) continue;
            // Names are gathered instead of failing at the first, so one run lists all the fields
            // without a hint; a hint made of spaces counts as missing.
            if (w->toolTip().trimmed().isEmpty()) semDica << w->objectName();
        }
    EXPECT_TRUE(semDica.isEmpty()) << semDica.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(t->EditOutros_CEANTRIB->toolTip(),
              QStringLiteral("cEANTrib - GTIN da unidade tributável (8, 12, 13 ou 14 dígitos). Vazio sai como SEM GTIN no "
                             "XML."));
    EXPECT_EQ(t->EditIBSCBS_PCBS->toolTip(), QStringLiteral("pCBS - alíquota da CBS (%); em 2026 = 0,9000"));
    EXPECT_EQ(t->EditSerie->toolTip(), QStringLiteral("serie - série do documento fiscal (0 a 999)"));
    EXPECT_EQ(t->ComboBoxICMS_CFOP->toolTip(), QStringLiteral("CFOP - código fiscal da operação"));
}

}  // namespace nf_itens_tela_test
