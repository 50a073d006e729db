// Telas de fornecedores e a busca de fornecedor, dirigidas sem tela.
#include "widgets/libBotao.h"
#include "masterdata/controller.fornecedor.h"
#include "masterdata/model.fornecedor.h"
#include "masterdata/view.busca_fornecedor.h"
#include "masterdata/view.fornecedor.h"
#include "masterdata/view.fornecedor_cadastro.h"
#include "tests/masterdata/ClienteFornecedorTelas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace fornecedor_telas_test {

namespace {

// Drives the supplier form, list and search dialog by calling their handlers or sending keys, then
// checks the database, the dialogs shown and the screen that ends up in janela. Abre receives the
// screen, and for the form also a supplier ID and a mode, 1 to create and 2 to edit. Saving,
// creating and closing switch screens, and the tests call Processa before reading the current one.
// The list starts with PADRAO, ID 1, which explains totals one higher than the suppliers inserted.
// A second fixture prepares three suppliers for the search dialog.
class FornecedorTelas : public TesteTelasPessoas {
protected:
    // Saves through the model and not the form, so a test can prepare suppliers without opening a
    // screen or passing the form's own checks.
    int InsereFornecedor(const QString& razao, const QString& cnpj = {})
    {
        auto f = NovoFornecedor();
        f->SetRAZAO(razao);
        f->SetCNPJ(cnpj);
        f->SetUF("PR");
        int id = 0;
        EXPECT_TRUE(NovoFornecedorModel()->DefinirFornecedor(f).DefinirOperacao(1).salvar(id));
        return id;
    }
};

TEST_F(FornecedorTelas, CadastroSalvaComMunicipioEAbreALista)
{
    auto* tela = Abre<TFornecedorCadastroView>(TTelaId::FornecedorCadastro, 0, 1);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->LabelTitulo->text(), "Criando novo Fornecedor...");
    Digita(tela->EditCNPJ, CNPJValido, tela->EditRazao);
    Digita(tela->EditRazao, "fornecedor novo", tela->EditLogradouro);
    // The state is chosen and its exit handler run before the city is looked up, the order in
    // which a user fills the form.
    LocalizaCombo(tela->ComboBoxUF, "SC");
    tela->ComboBoxUFExit();
    LocalizaCombo(tela->ComboBoxMunicipio, "FLORIANÓPOLIS");
    tela->ComboBoxMunicipioExit();
    tela->btnSalvarClick();
    // salvar reports problems through dialogs, so an empty list means the form accepted the data;
    // otherwise the messages are printed with the failure.
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join("|").toStdString();
    Processa();

    // The supplier just saved is the newest row, so it has the highest ID.
    const int id = int(banco.Inteiro("SELECT MAX(ID) FROM FORNECEDORES"));
    auto f = NovoFornecedorModel()->DefinirID(id).find();
    EXPECT_EQ(f->GetRAZAO(), "FORNECEDOR NOVO");
    // FANTASIA was never typed; it takes the value of RAZAO.
    EXPECT_EQ(f->GetFANTASIA(), "FORNECEDOR NOVO");
    // The city code comes from the city picked in the combo, as no field for it was filled.
    EXPECT_EQ(f->GetCOD_MUNIC(), 4205407);
    EXPECT_EQ(f->GetUF(), "SC");
    EXPECT_EQ(f->GetINDIEDEST(), 2); // CNPJ sem IE
    EXPECT_EQ(janela->TelaAtual, TTelaId::Fornecedores);
    // The cast gives null if another kind of screen is showing, hence the ASSERT before its use.
    // The list must stand on the supplier just created, not on its first row.
    auto* lista = qobject_cast<TFornecedorView*>(janela->FrameAtual.data());
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->IDAtual(), id);
}

TEST_F(FornecedorTelas, IndicadorEscolhidoAMaoEhSobrescrito)
{
    auto* tela = Abre<TFornecedorCadastroView>(TTelaId::FornecedorCadastro, 0, 1);
    ASSERT_NE(tela, nullptr);
    // Starts from 9, chosen by hand, so that both later changes can be seen: a valid IE turns it
    // into 1, and "isento" turns it into 2 and still paints the field as valid.
    tela->ComboBoxIndIEDest->setCurrentIndex(tela->ComboBoxIndIEDest->findData(9));
    Digita(tela->EditIE, IEParana, tela->EditRazao);
    EXPECT_EQ(tela->ComboBoxIndIEDest->currentData().toInt(), 1);
    Digita(tela->EditIE, "isento", tela->EditRazao);
    EXPECT_EQ(tela->ComboBoxIndIEDest->currentData().toInt(), 2);
    EXPECT_EQ(CorFundo(tela->EditIE), CorCampoValido);
}

TEST_F(FornecedorTelas, CadastroRecusaDocumentos)
{
    // Takes the CNPJ first, so that the second save below finds it repeated.
    InsereFornecedor("EXISTENTE", CNPJValido);
    auto* tela = Abre<TFornecedorCadastroView>(TTelaId::FornecedorCadastro, 0, 1);
    ASSERT_NE(tela, nullptr);
    tela->EditRazao->setText("OUTRO");
    // The last digit is wrong: 111.444.777-35 is the valid number. Text set this way skips the
    // typing helper, so the check at saving is what has to catch it.
    tela->EditCPF->setText("111.444.777-36");
    tela->btnSalvarClick();
    // The bad CPF has to go, or the second save would stop at it again and never reach the check
    // for repeated documents.
    tela->EditCPF->clear();
    tela->EditCNPJ->setText(CNPJValido);
    tela->btnSalvarClick();
    const QString cr(QChar(13));
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{"O CPF informado não é válido!" + cr + "Confira o número antes de salvar.",
                           "Já existe um fornecedor cadastrado com essa combinação de CNPJ, CPF e IE!" + cr +
                               "Confira os campos em vermelho antes de salvar."}));
    // PADRAO and EXISTENTE; neither attempt saved OUTRO.
    EXPECT_EQ(NovoFornecedorModel()->TotalRegistros(), 2);
}

TEST_F(FornecedorTelas, EditaPeloCadastro)
{
    const int id = InsereFornecedor("PARA EDITAR");
    auto* tela = Abre<TFornecedorCadastroView>(TTelaId::FornecedorCadastro, id, 2);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("Editando Fornecedor: %1 - PARA EDITAR").arg(id));
    tela->EditFantasia->setText("NOVA FANTASIA");
    tela->btnSalvarClick();
    Processa();
    EXPECT_EQ(NovoFornecedorModel()->DefinirID(id).find()->GetFANTASIA(), "NOVA FANTASIA");
    EXPECT_EQ(janela->TelaAtual, TTelaId::Fornecedores);

    dialogos.Limpa();
    // Edit mode without an ID warns as soon as the screen opens, before any button is pressed.
    Abre<TFornecedorCadastroView>(TTelaId::FornecedorCadastro, 0, 2);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Não foi informado o ID para a alteração do Fornecedor!"});
}

TEST_F(FornecedorTelas, ListaRecusaOPadraoEDesativa)
{
    // The name sorts before PADRAO, which puts this supplier on row 0.
    const int a = InsereFornecedor("A FORNECEDOR");
    // The last argument is the ID to stand on, so the list opens on PADRAO although it is not the
    // first row.
    auto* lista = Abre<TFornecedorView>(TTelaId::Fornecedores, 1);
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->IDAtual(), 1);
    EXPECT_EQ(lista->LabelQTD->text(), "2 registros encontrados.");
    lista->btnEditarClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{"O Fornecedor \"PADRAO\" não pode ser editado!"});
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith("TFornecedorView - btnEditarClick: Linha: "));

    lista->PosicionaLinha(0);
    ASSERT_EQ(lista->IDAtual(), a);
    // Deactivates the supplier instead of deleting it: the active list drops from 2 rows to 1, and
    // the row can still be restored below.
    lista->btnExcluirClick();
    EXPECT_EQ(lista->BufDados->rowCount(), 1);
    // Unchecking shows the deactivated supplier and turns the button into "Restaurar". The same
    // btnExcluirClick then restores it, and with the box checked again the list is back to 2 rows.
    lista->CheckBoxThemedAtivos->setChecked(false);
    EXPECT_EQ(lista->btnExcluir->Caption(), "Restaurar");
    ASSERT_EQ(lista->IDAtual(), a);
    lista->btnExcluirClick();
    lista->CheckBoxThemedAtivos->setChecked(true);
    EXPECT_EQ(lista->BufDados->rowCount(), 2);

    // The form takes the place of the list, so from here on the current screen is reached through
    // janela and lista is no longer used.
    lista->btnNovoClick();
    Processa();
    auto* cadastro = qobject_cast<TFornecedorCadastroView*>(janela->FrameAtual.data());
    ASSERT_NE(cadastro, nullptr);
    EXPECT_EQ(cadastro->GetModo(), 1);
    cadastro->btnFecharClick();
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Fornecedores);
}

TEST_F(FornecedorTelas, ListaImprime)
{
    GravaModelo("fornecedores.lrf");
    InsereFornecedor("IMPRESSO");
    auto* lista = Abre<TFornecedorView>(TTelaId::Fornecedores);
    ASSERT_NE(lista, nullptr);
    // Starting at -1 tells a preview that was never called from one called with no rows.
    int impressos = -1;
    // Stands in for the preview window and notes how many rows the list holds at that moment:
    // PADRAO and IMPRESSO.
    ImpressaoRelatorio().Visualizador = [&](const TRelatorioPreparado&) { impressos = lista->BufDados->rowCount(); };
    lista->btnImprimirClick();
    EXPECT_EQ(impressos, 2);
}

// The names are picked so that "al" finds two suppliers and "beta" finds one.
class BuscaFornecedor : public TesteTelasPessoas {
protected:
    // The base SetUp runs first because the inserts need what it prepares. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override
    {
        TesteTelasPessoas::SetUp();
        for (const char* r : {"ALFA DISTRIBUIDORA", "ALFAIATARIA", "BETA"}) {
            auto f = NovoFornecedor();
            f->SetRAZAO(r);
            ASSERT_TRUE(NovoFornecedorModel()->DefinirFornecedor(f).DefinirOperacao(1).salvar());
        }
    }
};

TEST_F(BuscaFornecedor, UmaLetraEsvaziaDuasBuscamDepoisDoIntervalo)
{
    TBuscaFornecedorView busca(janela.get());
    EXPECT_EQ(busca.windowTitle(), "Selecione o fornecedor");
    EXPECT_EQ(busca.EditBusca->maxLength(), 60);
    EXPECT_EQ(busca.TimerBusca->interval(), 300);
    busca.show();
    EXPECT_EQ(busca.BufDados->rowCount(), 0); // nada digitado: nada buscado

    QTest::keyClicks(busca.EditBusca, "a");
    EXPECT_TRUE(busca.TimerBusca->isActive());
    // Calls the timer's handler directly instead of waiting 300 ms. One letter is too short to
    // search, so the list stays empty and nothing can be selected.
    busca.TimerBuscaTimer();
    EXPECT_EQ(busca.BufDados->rowCount(), 0);
    EXPECT_FALSE(busca.btnSelecionar->isEnabled());

    QTest::keyClicks(busca.EditBusca, "l");
    EXPECT_EQ(busca.BufDados->rowCount(), 0); // ainda esperando o intervalo
    // Keeps processing events until the timer fires and "al" brings ALFA DISTRIBUIDORA and
    // ALFAIATARIA, with 3000 ms as the upper bound for a 300 ms interval.
    QTRY_COMPARE_WITH_TIMEOUT(busca.BufDados->rowCount(), 2, 3000);
    EXPECT_TRUE(busca.btnSelecionar->isEnabled());
    EXPECT_EQ(busca.DBGridDados->currentIndex().row(), 0);

    // Setas fora da grade mudam a linha.
    QTest::keyClick(busca.EditBusca, Qt::Key_Down);
    EXPECT_EQ(busca.DBGridDados->currentIndex().row(), 1);
    QTest::keyClick(busca.EditBusca, Qt::Key_Up);
    EXPECT_EQ(busca.DBGridDados->currentIndex().row(), 0);

    // Enter logo depois de digitar busca na hora e escolhe a primeira linha.
    busca.EditBusca->clear();
    QTest::keyClicks(busca.EditBusca, "beta");
    // The timer is still running, so "beta" has not been searched yet. Enter must run that search
    // before accepting, or it would choose from rows that do not belong to the typed text.
    ASSERT_TRUE(busca.TimerBusca->isActive());
    QTest::keyClick(busca.EditBusca, Qt::Key_Return);
    EXPECT_EQ(busca.result(), QDialog::Accepted);
    EXPECT_EQ(busca.IDFornecedorSelecionado, int(banco.Inteiro("SELECT ID FROM FORNECEDORES WHERE RAZAO = 'BETA'")));
}

TEST_F(BuscaFornecedor, EscSaiSemEscolher)
{
    TBuscaFornecedorView busca(janela.get());
    // The text is set before show, and the rows are expected right after it, without waiting for
    // the timer.
    busca.EditBusca->setText("alfa");
    busca.show();
    EXPECT_EQ(busca.BufDados->rowCount(), 2); // texto pronto: busca ao abrir
    QTest::keyClick(busca.EditBusca, Qt::Key_Escape);
    EXPECT_EQ(busca.result(), QDialog::Rejected);
    // Two rows were on offer, yet leaving with Esc must keep the ID at 0, which callers can read
    // as no choice.
    EXPECT_EQ(busca.IDFornecedorSelecionado, 0);
}

} // namespace

}  // namespace fornecedor_telas_test
