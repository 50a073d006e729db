// Tela de edição da NF aberta pela janela principal, sobre o banco de
// verdade: a nota nova que nasce rascunho com o número, o cabeçalho que vai e
// volta entre os controles e o banco, as pendências antes de salvar, as teclas
// de função por aba, o rateio dos encargos, os pagamentos com troco e falta,
// as duplicatas e os referenciados, tudo pelo teclado.
#include "widgets/libBotao.h"
#include "issuing/nfe/dbo.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/view.nf_cadastro.h"
#include "masterdata/consultas.cliente_fornecedor.h"
#include "masterdata/dbo.cliente.h"
#include "tests/support/RodaETab.h"
#include "tests/issuing_nfe/NFTelaTeste.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include <functional>

namespace nf_cadastro_tela_test {

namespace {

// Drives the invoice editing screen through the main window over a database filled with SQL, then
// compares the controls, the recorded dialogs and the stored rows with what is expected. A test
// inserts its notes, opens the screen with Edita, types or presses keys, and reads columns back
// with ColunaNF. Dialog answers are queued in dialogos before the action that asks for them. The
// customer and carrier search hooks are static to the screen class, so the fixture copies them at
// construction, replaces the customer one in SetUp and restores both in TearDown.
class NFCadastroTela : public TesteTelaNF {
protected:
    // Member initialisers run while the fixture is being constructed, before SetUp puts its own
    // lambda in the hook, so this copy holds the function that was there before the test.
    std::function<int()> buscaClienteOriginal = TNFCadastroView::BuscaCliente();
    std::function<TDadosTransportadora()> buscaTranspOriginal = TNFCadastroView::BuscaTransportadora();
    // Incremented by the replacement hook, so a test can prove both that a key started a customer
    // search and that another key did not.
    int buscasCliente = 0;

    // The base class goes first here and last in TearDown, so the rows, hooks and cache are
    // handled while its database is in place.
    void SetUp() override
    {
        TesteTelaNF::SetUp();
        // The cache is reached through a static call and outlives the fixture. It is cleared
        // before the municipalities go in and again in TearDown, so that lists read in one test do
        // not reach the next.
        TQuorDB::LimpaCacheLista(QString());
        // These codes come back in the tests: choosing CURITIBA for the delivery must store
        // 4106902 in ENTREGA_CMUN, and SAO PAULO for the pickup must store 3550308 in
        // RETIRADA_CMUN.
        banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (4106902, 'CURITIBA', 'PR')"));
        banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (3550308, 'SAO PAULO', 'SP')"));
        banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (3509502, 'CAMPINAS', 'SP')"));
        // Mesmo nome em duas UFs.
        banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (3522406, 'ITAPEVA', 'SP')"));
        // The code alone tells the two ITAPEVA rows apart: 3522406 is in SP and 3133600 in MG. The
        // test that swaps the UF under a chosen ITAPEVA depends on this pair.
        banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (3133600, 'ITAPEVA', 'MG')"));
        // Answers 0 at once, without a search window that would wait for a user. A test that needs
        // a customer puts in its own lambda and has to go on incrementing the counter itself.
        TNFCadastroView::BuscaCliente() = [this] {
            ++buscasCliente;
            return 0;
        };
    }
    // The replacement lambdas hold this, or locals of a test by reference, so the hooks must be
    // put back before the fixture goes away. A hook left behind would point to dead objects.
    void TearDown() override
    {
        TNFCadastroView::BuscaCliente() = buscaClienteOriginal;
        TNFCadastroView::BuscaTransportadora() = buscaTranspOriginal;
        TQuorDB::LimpaCacheLista(QString());
        TesteTelaNF::TearDown();
    }

    // A tela de edição aberta pela janela principal no modo e na nota dados.
    TNFCadastroView* Edita(TTelaId tela, int modo, int id = 0)
    {
        // The mode is not an argument of Abre, so it has to be on the window before the screen
        // opens. In these tests 0 opens with no stored note, 1 creates and stores a draft, and 2
        // edits the note given by id.
        janela->ModoTela = modo;
        return Abre<TNFCadastroView>(tela, id);
    }
    static bool AbaVisivel(TNFCadastroView* t, QWidget* aba)
    {
        // indexOf gives -1 for a widget that is not a page, and Qt reports that index as not
        // visible, so a missing page reads the same as a hidden one. This is about the tab being
        // offered, not about it being the current page.
        return t->PageControlNF->isTabVisible(t->PageControlNF->indexOf(aba));
    }
    // The column name is pasted into the SQL text while the id is bound as a parameter. That lets
    // callers pass an expression too, such as COALESCE(RETIRADA_CMUN, 0). The note must exist,
    // since the first row is read without a check.
    QString ColunaNF(int id, const QString& coluna)
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT %1 FROM NF WHERE ID = :ID").arg(coluna));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        return db.Query.Fields(0).AsString();
    }
    // Inserts an item straight into the table, past the screen. The same text fills unit price and
    // total, and with quantity 1 the two agree: "10" gives 1 x 10 = 10. The value is SQL text, so
    // decimals take a point, not a comma.
    int ItemDireto(int idNF, const char* vprod)
    {
        banco.Executa(
            QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, QCOM, VUNCOM, VPROD, VDESC) VALUES (%1, 1, 1, %2, %2, 0)")
                .arg(idNF)
                .arg(QString::fromLatin1(vprod)));
        // MAX(ID) is the row just inserted as long as ids grow and nobody else writes to this note
        // in between.
        return int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM NF_ITENS WHERE ID_NF = %1").arg(idNF)));
    }
    // Inserts an active customer in PR and returns its id. Both values go between quotes in the
    // SQL text, so pass plain names without apostrophes, and the CPF as bare digits, the way the
    // tests later read it back.
    int Cliente(const QString& nome, const QString& cpf)
    {
        banco.Executa(QStringLiteral("INSERT INTO CLIENTES (RAZAO, FANTASIA, CPF, INDIEDEST, UF, ATIVO) "
                                     "VALUES ('%1', '%1', '%2', 9, 'PR', TRUE)")
                          .arg(nome, cpf));
        return int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM CLIENTES")));
    }
    // Sai do campo como o usuário: o foco vai para o controle seguinte.
    static void SaiDoCampo(QWidget* campo, QWidget* proximo)
    {
        // Qt delivers focus changes to widgets of the active window. Without this line setFocus
        // would just be remembered, the field would get no focus-out, and the handling that runs
        // on leaving it would not start.
        QApplication::setActiveWindow(campo->window());
        campo->setFocus();
        proximo->setFocus();
        Processa();
    }
    // Types key by key, so the input handling of the field runs as it does for a user, which
    // setText would bypass. Selecting all first makes the text replace a value such as "0,00"
    // instead of joining it. The field keeps the focus, so its exit handling has not run yet.
    static void Digita(QLineEdit* campo, const QString& texto)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
    }
    // The function keys act according to the current page, so tests come here before pressing one.
    // The pending events are processed so that the page change has taken effect by then.
    void VaiPara(TNFCadastroView* t, QWidget* aba)
    {
        t->PageControlNF->setCurrentWidget(aba);
        Processa();
    }
};

} // namespace

// Goes through the New button of the list rather than Edita, to show that the draft row exists as
// soon as the screen appears, before anything is typed or saved.
TEST_F(NFCadastroTela, NovaNFCePeloNovoDaListaGravaRascunhoComONumero)
{
    TNFView* lista = Abre<TNFView>(TTelaId::NFCe);
    ASSERT_NE(lista, nullptr);
    // The answer is queued before the click, because a question asked while the click is handled
    // must find its answer waiting.
    dialogos.RespondeConfirma(true);
    Aperta(lista->btnNovo);
    Processa();
    ASSERT_EQ(janela->TelaAtual, TTelaId::NFCeCadastro);
    auto* tela = Atual<TNFCadastroView>();
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("NFC-e (Modelo 65)"));
    // The same screen class serves both models. Model 65 hides duplicates and referenced
    // documents, which the NF-e further down must show; the taxation page depends on the note
    // having items, whatever the model.
    EXPECT_FALSE(AbaVisivel(tela, tela->TabSheetDuplicatas));
    EXPECT_FALSE(AbaVisivel(tela, tela->TabSheetReferenciados));
    EXPECT_FALSE(AbaVisivel(tela, tela->TabSheetTributacao)) << "sem itens";
    EXPECT_TRUE(AbaVisivel(tela, tela->TabSheetPagamentos));
    EXPECT_EQ(tela->PageControlNF->currentWidget(), tela->TabSheetDadosPrincipais);

    // O rascunho já está gravado, com o número do contador do modelo.
    const int id = tela->GetID();
    ASSERT_GT(id, 0);
    // Storing the draft turns the new note into an edited one: the screen reports mode 2, the same
    // value the other tests use to open a stored note, so a later save updates this row instead of
    // adding another.
    EXPECT_EQ(tela->GetModo(), 2);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), 1);
    EXPECT_EQ(ColunaNF(id, QStringLiteral("MODELO")), QStringLiteral("65"));
    EXPECT_EQ(ColunaNF(id, QStringLiteral("SITUACAO")), QStringLiteral("0"));
    // The field is compared with the stored column as well as with "1", so a number shown on
    // screen but not yet reserved in the database would fail here.
    EXPECT_EQ(tela->EditNumero->text(), ColunaNF(id, QStringLiteral("NNF")));
    EXPECT_EQ(tela->EditNumero->text(), QStringLiteral("1"));
    EXPECT_EQ(tela->LabelCliente->text(), tela->Cliente()->GetNOME_DOCUMENTO());
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();

    // Uma NF-e nova mostra as abas dela e leva o próximo número do seu contador.
    tela = Edita(TTelaId::NFeCadastro, 1);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("NF-e (Modelo 55)"));
    EXPECT_TRUE(AbaVisivel(tela, tela->TabSheetDuplicatas));
    EXPECT_TRUE(AbaVisivel(tela, tela->TabSheetReferenciados));
    EXPECT_EQ(ColunaNF(tela->GetID(), QStringLiteral("MODELO")), QStringLiteral("55"));
    // Each model has a counter of its own: the NFC-e above took number 1 and the first NF-e also
    // gets 1, while the second NFC-e, opened next, gets 2.
    EXPECT_EQ(tela->EditNumero->text(), QStringLiteral("1"));
    tela = Edita(TTelaId::NFCeCadastro, 1);
    EXPECT_EQ(tela->EditNumero->text(), QStringLiteral("2"));

    // Outro modelo só muda o título.
    tela->SetModelo(57);
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("NF"));
}

// Takes a snapshot of the controls through PreencheNF, closes, reopens the same id and takes a
// second one. Columns read directly in between fix the stored form, since two conversions that are
// wrong in opposite ways would still give equal snapshots.
TEST_F(NFCadastroTela, CabecalhoVaiAoBancoEVoltaIgual)
{
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 1);
    ASSERT_NE(tela, nullptr);
    const int id = tela->GetID();
    ASSERT_GT(id, 0);
    const int cliente = Cliente(QStringLiteral("JOSE DA SILVA"), QStringLiteral("52998224725"));

    // Controles preenchidos como o usuário faria.
    tela->CarregaClientePorID(QString::number(cliente));
    tela->EditNatOp->setText(QStringLiteral("DEVOLUCAO DE COMPRA"));
    // Combos are set by the code kept as item data, not by position, so reordering the entries
    // does not disturb the test. A code that is not in the list gives -1, which leaves the combo
    // with nothing selected.
    tela->ComboBoxTipoNF->setCurrentIndex(tela->ComboBoxTipoNF->findData(0));
    tela->ComboBoxFinalidade->setCurrentIndex(tela->ComboBoxFinalidade->findData(4));
    tela->ComboBoxConsumidorFinal->setCurrentIndex(tela->ComboBoxConsumidorFinal->findData(0));
    tela->ComboBoxDestino->setCurrentIndex(tela->ComboBoxDestino->findData(2));
    tela->ComboBoxPresenca->setCurrentIndex(tela->ComboBoxPresenca->findData(9));
    tela->ComboBoxTipoEmissao->setCurrentIndex(tela->ComboBoxTipoEmissao->findData(1));
    tela->dtpSaidaEntrada->setDate(QDate(2026, 5, 20));
    tela->dtpHoraSaidaEntrada->setTime(QTime(14, 30, 5));
    tela->MemoInfCPL->setPlainText(QStringLiteral("LINHA UM\nLINHA DOIS"));
    tela->MemoInfAdFisco->setPlainText(QStringLiteral("FISCO"));
    tela->CheckBoxLeiTranspFiscal->setChecked(true);
    tela->ComboBoxModFrete->setCurrentIndex(tela->ComboBoxModFrete->findData(1));
    tela->EditTranspCNPJCPF->setText(QStringLiteral("11222333000181"));
    tela->EditTranspXNome->setText(QStringLiteral("TRANSPORTES ALFA"));
    tela->EditTranspXEnder->setText(QStringLiteral("RUA UM, 10"));
    tela->ComboBoxTranspUF->setCurrentIndex(tela->ComboBoxTranspUF->findText(QStringLiteral("SP")));
    // The municipality list depends on the UF, so it is loaded after the UF is chosen and before
    // the name is looked up. With another list in the combo findText would return -1 and nothing
    // would be selected.
    tela->CarregaMunicipios(tela->ComboBoxTranspUF, tela->ComboBoxTranspXMun);
    tela->ComboBoxTranspXMun->setCurrentIndex(tela->ComboBoxTranspXMun->findText(QStringLiteral("CAMPINAS")));
    tela->EditVeicPlaca->setText(QStringLiteral("ABC1D23"));
    tela->ComboBoxVeicUF->setCurrentIndex(tela->ComboBoxVeicUF->findText(QStringLiteral("PR")));
    tela->EditFatNFat->setText(QStringLiteral("FAT-1"));
    tela->EditFatVOrig->setText(QStringLiteral("150,50"));
    tela->EditFatVDesc->setText(QStringLiteral("0,50"));
    tela->EditFatVLiq->setText(QStringLiteral("150,00"));
    tela->Entrega.CNPJCPF->setText(QStringLiteral("11222333000181"));
    tela->Entrega.XNome->setText(QStringLiteral("DEPOSITO"));
    tela->Entrega.CEP->setText(QStringLiteral("80010-000"));
    tela->Entrega.XLgr->setText(QStringLiteral("RUA XV"));
    tela->Entrega.UF->setCurrentIndex(tela->Entrega.UF->findText(QStringLiteral("PR")));
    tela->CarregaMunicipios(tela->Entrega.UF, tela->Entrega.XMun);
    tela->Entrega.XMun->setCurrentIndex(tela->Entrega.XMun->findText(QStringLiteral("CURITIBA")));
    tela->Entrega.Fone->setText(QStringLiteral("4133334444"));
    // The pickup gets no CEP on purpose: after the reopening its field must be empty, not a
    // formatted zero.
    tela->Retirada.XNome->setText(QStringLiteral("FILIAL"));
    tela->Retirada.UF->setCurrentIndex(tela->Retirada.UF->findText(QStringLiteral("SP")));
    tela->CarregaMunicipios(tela->Retirada.UF, tela->Retirada.XMun);
    tela->Retirada.XMun->setCurrentIndex(tela->Retirada.XMun->findText(QStringLiteral("SAO PAULO")));
    // Must be taken before Esc, which leaves the screen. It is the reference for the comparison of
    // all fields below.
    const auto antes = tela->PreencheNF();

    // Fechar grava sem perguntar e volta à lista.
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFe);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    // The memo is stored on one line with "|" in place of the line break. The check on MemoInfCPL
    // at the end proves the way back, from "|" to a new line.
    EXPECT_EQ(ColunaNF(id, QStringLiteral("INFCPL")), QStringLiteral("LINHA UM|LINHA DOIS"));
    // The user picks a name, but the code is stored as well: CURITIBA becomes 4106902. The CEP
    // column next loses its mask, from 80010-000 to 80010000, and gets it back when the note is
    // loaded.
    EXPECT_EQ(ColunaNF(id, QStringLiteral("ENTREGA_CMUN")), QStringLiteral("4106902"));
    EXPECT_EQ(ColunaNF(id, QStringLiteral("ENTREGA_CEP")), QStringLiteral("80010000"));
    EXPECT_EQ(ColunaNF(id, QStringLiteral("RETIRADA_CMUN")), QStringLiteral("3550308"));
    EXPECT_EQ(ColunaNF(id, QStringLiteral("TRANSP_XMUN")), QStringLiteral("CAMPINAS"));
    EXPECT_EQ(ColunaNF(id, QStringLiteral("ID_CLIENTE")), QString::number(cliente));

    // The first screen was left with Esc, so the pointer is replaced by the newly opened one
    // before it is used again.
    tela = Edita(TTelaId::NFeCadastro, 2, id);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->Cliente()->GetID(), cliente);
    const auto depois = tela->PreencheNF();
    // Pairs a column name with its getter, so a mismatch names the field that failed. Amounts are
    // compared by their raw integer, which keeps formatting and floating point out of the
    // comparison. A header field added to the screen needs a line here to be covered.
    const QList<std::pair<const char*, std::function<QVariant(const INF&)>>> campos = {
        {"ID", [](const INF& n) { return QVariant(n.GetID()); }},
        {"ID_CLIENTE", [](const INF& n) { return QVariant(n.GetID_CLIENTE()); }},
        {"SERIE", [](const INF& n) { return QVariant(n.GetSERIE()); }},
        {"NNF", [](const INF& n) { return QVariant(n.GetNNF()); }},
        {"NATOP", [](const INF& n) { return QVariant(n.GetNATOP()); }},
        {"TPNF", [](const INF& n) { return QVariant(n.GetTPNF()); }},
        {"FINNFE", [](const INF& n) { return QVariant(n.GetFINNFE()); }},
        {"INDFINAL", [](const INF& n) { return QVariant(n.GetINDFINAL()); }},
        {"IDDEST", [](const INF& n) { return QVariant(n.GetIDDEST()); }},
        {"INDPRES", [](const INF& n) { return QVariant(n.GetINDPRES()); }},
        {"TPEMIS", [](const INF& n) { return QVariant(n.GetTPEMIS()); }},
        {"DATA_SAI_ENT", [](const INF& n) { return QVariant(n.GetDATA_SAI_ENT()); }},
        {"HORA_SAI_ENT", [](const INF& n) { return QVariant(n.GetHORA_SAI_ENT()); }},
        {"INFCPL", [](const INF& n) { return QVariant(n.GetINFCPL()); }},
        {"INFADFISCO", [](const INF& n) { return QVariant(n.GetINFADFISCO()); }},
        {"LEI_TRANSP_FISCAL", [](const INF& n) { return QVariant(n.GetLEI_TRANSP_FISCAL()); }},
        {"MODFRETE", [](const INF& n) { return QVariant(n.GetMODFRETE()); }},
        {"TRANSP_CNPJCPF", [](const INF& n) { return QVariant(n.GetTRANSP_CNPJCPF()); }},
        {"TRANSP_XNOME", [](const INF& n) { return QVariant(n.GetTRANSP_XNOME()); }},
        {"TRANSP_XENDER", [](const INF& n) { return QVariant(n.GetTRANSP_XENDER()); }},
        {"TRANSP_UF", [](const INF& n) { return QVariant(n.GetTRANSP_UF()); }},
        {"TRANSP_XMUN", [](const INF& n) { return QVariant(n.GetTRANSP_XMUN()); }},
        {"VEIC_PLACA", [](const INF& n) { return QVariant(n.GetVEIC_PLACA()); }},
        {"VEIC_UF", [](const INF& n) { return QVariant(n.GetVEIC_UF()); }},
        {"FAT_NFAT", [](const INF& n) { return QVariant(n.GetFAT_NFAT()); }},
        {"FAT_VORIG", [](const INF& n) { return QVariant::fromValue(n.GetFAT_VORIG().Bruto()); }},
        {"FAT_VDESC", [](const INF& n) { return QVariant::fromValue(n.GetFAT_VDESC().Bruto()); }},
        {"FAT_VLIQ", [](const INF& n) { return QVariant::fromValue(n.GetFAT_VLIQ().Bruto()); }},
        {"ENTREGA_CNPJCPF", [](const INF& n) { return QVariant(n.GetENTREGA_CNPJCPF()); }},
        {"ENTREGA_XNOME", [](const INF& n) { return QVariant(n.GetENTREGA_XNOME()); }},
        {"ENTREGA_CEP", [](const INF& n) { return QVariant(n.GetENTREGA_CEP()); }},
        {"ENTREGA_XLGR", [](const INF& n) { return QVariant(n.GetENTREGA_XLGR()); }},
        {"ENTREGA_UF", [](const INF& n) { return QVariant(n.GetENTREGA_UF()); }},
        {"ENTREGA_CMUN", [](const INF& n) { return QVariant(n.GetENTREGA_CMUN()); }},
        {"ENTREGA_XMUN", [](const INF& n) { return QVariant(n.GetENTREGA_XMUN()); }},
        {"ENTREGA_FONE", [](const INF& n) { return QVariant(n.GetENTREGA_FONE()); }},
        {"RETIRADA_XNOME", [](const INF& n) { return QVariant(n.GetRETIRADA_XNOME()); }},
        {"RETIRADA_CEP", [](const INF& n) { return QVariant(n.GetRETIRADA_CEP()); }},
        {"RETIRADA_CMUN", [](const INF& n) { return QVariant(n.GetRETIRADA_CMUN()); }},
        {"RETIRADA_XMUN", [](const INF& n) { return QVariant(n.GetRETIRADA_XMUN()); }},
        {"DEST_CNPJCPF", [](const INF& n) { return QVariant(n.GetDEST_CNPJCPF()); }},
        {"DEST_XNOME", [](const INF& n) { return QVariant(n.GetDEST_XNOME()); }},
    };
    // Equality shows that nothing changed on the way, not that the values are right: a control
    // ignored in both snapshots would pass. That is why a few fixed values are checked after the
    // loop.
    for (const auto& [nome, le] : campos) EXPECT_EQ(le(*depois), le(*antes)) << nome;
    EXPECT_EQ(depois->GetMODFRETE(), 1);
    // The raw value of Currency has four decimal places: 150,50 x 10000 = 1505000.
    EXPECT_EQ(depois->GetFAT_VORIG(), Currency::DeBruto(1505000));
    EXPECT_EQ(tela->MemoInfCPL->toPlainText(), QStringLiteral("LINHA UM\nLINHA DOIS"));
    EXPECT_EQ(tela->Entrega.CEP->text(), QStringLiteral("80010-000"));
    EXPECT_TRUE(tela->Retirada.CEP->text().isEmpty()) << "CEP 0 fica vazio";
}

// O município da transportadora, da entrega e da retirada é um da lista da
// UF: o nome digitado sem acento ou caixa vale pelo da lista; um que não está
// nela é recusado com o aviso, no campo, e nada é gravado.
TEST_F(NFCadastroTela, MunicipioForaDaListaERecusado)
{
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 1);
    ASSERT_NE(tela, nullptr);
    const int id = tela->GetID();
    ASSERT_GT(id, 0);
    // The carrier fields belong to a modality with transport; code 9 clears and disables them, as
    // the volumes test shows.
    tela->ComboBoxModFrete->setCurrentIndex(tela->ComboBoxModFrete->findData(1));
    tela->EditTranspXNome->setText(QStringLiteral("TRANSPORTES ALFA"));
    tela->ComboBoxTranspUF->setCurrentIndex(tela->ComboBoxTranspUF->findText(QStringLiteral("SP")));
    tela->CarregaMunicipios(tela->ComboBoxTranspUF, tela->ComboBoxTranspXMun);
    // setEditText leaves typed text in the combo without choosing an item, as a user does who
    // types a name and picks nothing. "Sao Paolo" differs from SAO PAULO by a letter, not just by
    // case or accent, so it must not match.
    tela->ComboBoxTranspXMun->setEditText(QStringLiteral("Sao Paolo"));

    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFeCadastro);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("O município da transportadora (Sao Paolo) não está na lista de municípios de "
                                         "SP: escolha o município na lista (digite o começo do nome).")});
    EXPECT_EQ(ColunaNF(id, QStringLiteral("TRANSP_XMUN")), QString());
    // Same refusal through the Save button. The dialog record has not been cleared since Esc, so
    // the expected size is 1 + 1 = 2.
    tela->btnSalvarClick();
    EXPECT_EQ(dialogos.Avisos().size(), 2);
    EXPECT_EQ(ColunaNF(id, QStringLiteral("TRANSP_XMUN")), QString());

    // Entrega sem UF: diz para escolher a UF primeiro.
    dialogos.Limpa();
    // The carrier is now acceptable in lower case, which lets the check get as far as the
    // delivery, where a name was typed with no UF chosen. One notice is expected, about the
    // delivery.
    tela->ComboBoxTranspXMun->setEditText(QStringLiteral("sao paulo"));
    tela->Entrega.XMun->setEditText(QStringLiteral("CURITIBA"));
    tela->btnSalvarClick();
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("O município do local de entrega (CURITIBA) não está na lista: escolha "
                                         "primeiro a UF e depois o município na lista dela.")});
    // The combo already shows the spelling of the list even though this save was refused because
    // of the delivery: matching rewrites the text on the screen, not just the stored value.
    EXPECT_EQ(tela->ComboBoxTranspXMun->currentText(), QStringLiteral("SAO PAULO"));

    // Digitado sem caixa, igual a um da lista: grava o da lista.
    dialogos.Limpa();
    // An empty municipality is allowed, so clearing the text removes the obstacle. Closing then
    // stores SAO PAULO, not the "sao paulo" that was typed.
    tela->Entrega.XMun->setEditText(QString());
    Tecla(Qt::Key_Escape);
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFe);
    EXPECT_EQ(ColunaNF(id, QStringLiteral("TRANSP_XMUN")), QStringLiteral("SAO PAULO"));
}

// O que a tela grava é o que ela mostra e o que o usuário escreveu: a UF
// trocada tira da tela, na hora, o município da UF anterior (nada de UF de
// um estado com o município de outro, nem de município sumido da tela); a IE
// vazia fica vazia e "ISENTO" fica "ISENTO" (nenhuma vira "0").
TEST_F(NFCadastroTela, UFTrocadaTiraOMunicipioEIEFicaComoDigitada)
{
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 1);
    ASSERT_NE(tela, nullptr);
    const int id = tela->GetID();
    ASSERT_GT(id, 0);
    tela->ComboBoxModFrete->setCurrentIndex(tela->ComboBoxModFrete->findData(1));
    tela->EditTranspXNome->setText(QStringLiteral("TRANSPORTES ALFA"));

    // Bundles a place with its two combos and its column prefix, so one loop covers all three. The
    // combos belong to the screen open now; after the save the test uses just the text members.
    struct TLocalCaso {
        const char* quem;
        QComboBox* uf;
        QComboBox* mun;
        const char* coluna; // prefixo das colunas
    };
    const TLocalCaso locais[] = {
        {"retirada", tela->Retirada.UF, tela->Retirada.XMun, "RETIRADA_"},
        {"entrega", tela->Entrega.UF, tela->Entrega.XMun, "ENTREGA_"},
        {"transportadora", tela->ComboBoxTranspUF, tela->ComboBoxTranspXMun, "TRANSP_"},
    };
    for (const TLocalCaso& l : locais) {
        SCOPED_TRACE(l.quem);
        // Escolhido com o mouse: nenhuma saída do combo antes do Salvar.
        l.uf->setCurrentIndex(l.uf->findText(QStringLiteral("SP")));
        // CarregaMunicipios is not called here, unlike in other tests: choosing the UF must load
        // the list by itself, otherwise CAMPINAS would not be found and the assertion stops the
        // test.
        const int campinas = l.mun->findText(QStringLiteral("CAMPINAS"));
        ASSERT_GE(campinas, 0);
        l.mun->setCurrentIndex(campinas);
        // Moving from SP to PR has two effects that must come together: CAMPINAS disappears from
        // the text at once, and the list now holds CURITIBA. Without the first, PR could be stored
        // with a municipality of SP.
        l.uf->setCurrentIndex(l.uf->findText(QStringLiteral("PR")));
        EXPECT_EQ(l.mun->currentText(), QString()) << "o município de SP saiu da tela";
        EXPECT_GE(l.mun->findText(QStringLiteral("CURITIBA")), 0) << "a lista é a do PR";
    }
    dialogos.RespondeConfirma(true); // as pendências da NF vazia
    tela->btnSalvarClick();
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFe);
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('|')).toStdString();
    for (const TLocalCaso& l : locais) {
        SCOPED_TRACE(l.quem);
        const QString p = QString::fromLatin1(l.coluna);
        EXPECT_EQ(ColunaNF(id, p + QStringLiteral("UF")), QStringLiteral("PR"));
        EXPECT_EQ(ColunaNF(id, p + QStringLiteral("XMUN")), QString());
    }
    // A cleared code may be stored as null or as 0, and COALESCE accepts both. What matters is
    // that the code of CAMPINAS is not left beside the UF PR.
    EXPECT_EQ(ColunaNF(id, QStringLiteral("COALESCE(RETIRADA_CMUN, 0)")), QStringLiteral("0"));
    EXPECT_EQ(ColunaNF(id, QStringLiteral("COALESCE(ENTREGA_CMUN, 0)")), QStringLiteral("0"));

    // A IE como o usuário a deixou, ao sair do campo.
    const struct {
        const char* digitado;
        const char* fica;
    } ies[] = {{"", ""}, {"isento", "ISENTO"}, {" ISENTO ", "ISENTO"}, {"123.456.789", "123456789"}};
    for (const auto& c : ies) {
        SCOPED_TRACE(c.digitado);
        // Esc closes the screen at the end of each round, so the note is opened again here. The
        // fields arrive with the value of the previous case and setText replaces it.
        tela = Edita(TTelaId::NFeCadastro, 2, id);
        ASSERT_NE(tela, nullptr);
        for (QLineEdit* ie : {tela->EditTranspIE, tela->Retirada.IE, tela->Entrega.IE}) {
            ie->setText(QString::fromUtf8(c.digitado));
            // The focus-out is sent straight to the field, so its exit handling runs even when its
            // page is not the one in front, where a field could not take real focus.
            QFocusEvent sai(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(ie, &sai);
            EXPECT_EQ(ie->text(), QString::fromUtf8(c.fica)) << ie->objectName().toStdString();
        }
        Tecla(Qt::Key_Escape); // Fechar grava como o Salvar
        EXPECT_EQ(janela->TelaAtual, TTelaId::NFe);
        // The text on the screen was checked above; here the stored columns are, since a
        // conversion to a number on saving would turn an empty value or ISENTO into "0" without
        // showing it.
        for (const char* coluna : {"TRANSP_IE", "RETIRADA_IE", "ENTREGA_IE"})
            EXPECT_EQ(ColunaNF(id, QString::fromLatin1(coluna)), QString::fromUtf8(c.fica)) << coluna;
    }
}

// O município é o do código: trocada a UF, o de mesmo nome na UF nova não
// toma o lugar do escolhido.
TEST_F(NFCadastroTela, UFTrocadaNaoTrocaOMunicipioPeloDeMesmoNome)
{
    // Complements the previous test: there the new UF had no municipality with the old name, here
    // it has one, so a lookup by name would find a match and silently pick the wrong place.
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 1);
    ASSERT_NE(tela, nullptr);
    const int id = tela->GetID();
    ASSERT_GT(id, 0);
    tela->ComboBoxModFrete->setCurrentIndex(tela->ComboBoxModFrete->findData(1));
    tela->EditTranspXNome->setText(QStringLiteral("TRANSPORTES ALFA"));
    const struct {
        const char* quem;
        QComboBox* uf;
        QComboBox* mun;
        const char* coluna;
    } locais[] = {
        {"retirada", tela->Retirada.UF, tela->Retirada.XMun, "RETIRADA_"},
        {"entrega", tela->Entrega.UF, tela->Entrega.XMun, "ENTREGA_"},
        {"transportadora", tela->ComboBoxTranspUF, tela->ComboBoxTranspXMun, "TRANSP_"},
    };
    for (const auto& l : locais) {
        SCOPED_TRACE(l.quem);
        l.uf->setCurrentIndex(l.uf->findText(QStringLiteral("SP")));
        tela->CarregaMunicipios(l.uf, l.mun);
        l.mun->setCurrentIndex(l.mun->findText(QStringLiteral("ITAPEVA")));
        // Makes sure the starting point is the ITAPEVA of SP. The item data is the municipality
        // code, so this would catch a list that mixed the two states.
        ASSERT_EQ(l.mun->currentData().toInt(), 3522406);
        l.uf->setCurrentIndex(l.uf->findText(QStringLiteral("MG")));
        // The list is reloaded once more explicitly, because a reload that tries to keep the
        // current text is where ITAPEVA of MG could slip in.
        tela->CarregaMunicipios(l.uf, l.mun);
        // Index and text are both checked, since an editable combo can have no item selected and
        // still show text.
        EXPECT_EQ(l.mun->currentIndex(), -1);
        EXPECT_EQ(l.mun->currentText(), QString()) << "ITAPEVA de SP não vira ITAPEVA de MG";
    }
    dialogos.RespondeConfirma(true); // as pendências da NF vazia
    tela->btnSalvarClick();
    Processa();
    for (const auto& l : locais) {
        SCOPED_TRACE(l.quem);
        const QString p = QString::fromLatin1(l.coluna);
        EXPECT_EQ(ColunaNF(id, p + QStringLiteral("UF")), QStringLiteral("MG"));
        EXPECT_EQ(ColunaNF(id, p + QStringLiteral("XMUN")), QString());
    }
    // The place must end up with no code at all: neither 3522406 left over from SP nor 3133600
    // picked up by name.
    EXPECT_EQ(ColunaNF(id, QStringLiteral("COALESCE(RETIRADA_CMUN, 0)")), QStringLiteral("0"));
    EXPECT_EQ(ColunaNF(id, QStringLiteral("COALESCE(ENTREGA_CMUN, 0)")), QStringLiteral("0"));
}

// Calls VerificaPendencias directly, with no dialog, and compares its whole text for each case.
// How the screen shows that text and acts on the answer is left to the next test.
TEST_F(NFCadastroTela, PendenciasAntesDeSalvar)
{
    const int jose = Cliente(QStringLiteral("JOSE"), QStringLiteral("52998224725"));
    // Amounts are kept as text because they go straight into the INSERT, with a point for
    // decimals.
    struct TPagamentoCaso {
        const char* vpag;
        const char* vtroco;
    };
    // What counts is payment less change against VNF. With 80 paid of 100, 20,00 is missing; with
    // 130 paid and 10 change, 130 - 10 - 100 = 20,00 too much; 1500 - 200 gives 1.300,00. A zero
    // total brings no payment line. Customer 1 counts as no recipient, which matters for model 55
    // alone. An empty linhas means nothing pending, and the order of the lines is part of the
    // check.
    const struct {
        const char* caso;
        int modelo;
        const char* vnf;
        bool item;
        QList<TPagamentoCaso> pagamentos;
        int cliente;
        const char* consumidor;
        QStringList linhas;
    } casos[] = {
        {"vazia", 65, "0", false, {}, 1, "", {QStringLiteral("- A NF não tem nenhum item.")}},
        {"sem pagamento", 65, "100", true, {}, 1, "", {QStringLiteral("- Nenhum pagamento foi lançado.")}},
        {"falta", 65, "100", true, {{"80", "0"}}, 1, "", {QStringLiteral("- Falta lançar R$ 20,00 em pagamento.")}},
        {"passa", 65, "100", true, {{"130", "10"}}, 1, "",
         {QStringLiteral("- Os pagamentos passam o total da NF em R$ 20,00 (rejeição 866).")}},
        {"milhar", 65, "1500", true, {{"200", "0"}}, 1, "", {QStringLiteral("- Falta lançar R$ 1.300,00 em pagamento.")}},
        {"paga", 65, "100", true, {{"100", "0"}}, 1, "", {}},
        {"NF-e sem destinatário", 55, "100", true, {{"100", "0"}}, 1, "",
         {QStringLiteral("- NF-e (modelo 55) sem destinatário identificado.")}},
        {"NF-e com cliente", 55, "100", true, {{"100", "0"}}, jose, "", {}},
        {"NF-e com consumidor", 55, "100", true, {{"100", "0"}}, 1, "52998224725", {}},
        {"todas", 55, "100", false, {{"130", "0"}}, 1, "",
         {QStringLiteral("- A NF não tem nenhum item."),
          QStringLiteral("- Os pagamentos passam o total da NF em R$ 30,00 (rejeição 866)."),
          QStringLiteral("- NF-e (modelo 55) sem destinatário identificado.")}},
    };
    // Incremented before use, so the notes are numbered from 101 on and do not repeat a number
    // within the same series.
    int numero = 100;
    for (const auto& c : casos) {
        const int nf = InsereNF(c.modelo, QStringLiteral("1"), ++numero, 0, QStringLiteral("VNF, ID_CLIENTE"),
                                QStringLiteral("%1, %2").arg(QString::fromLatin1(c.vnf)).arg(c.cliente));
        // The item takes the total of the note as its price, so items and VNF agree and the case
        // is decided by the payments and the recipient.
        if (c.item) ItemDireto(nf, c.vnf);
        for (const auto& p : c.pagamentos)
            banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG, VTROCO) VALUES (%1, 1, %2, %3)")
                              .arg(nf)
                              .arg(QString::fromLatin1(p.vpag), QString::fromLatin1(p.vtroco)));
        TNFCadastroView* tela = Edita(c.modelo == 55 ? TTelaId::NFeCadastro : TTelaId::NFCeCadastro, 2, nf);
        ASSERT_NE(tela, nullptr) << c.caso;
        // An empty string skips the call. A document set on the screen is enough to identify the
        // recipient of an NF-e while the customer is still number 1.
        if (*c.consumidor) tela->DefineConsumidor(QString::fromLatin1(c.consumidor), QString());
        QString texto;
        // The function returns true when something is pending, not when the note is in order, and
        // fills texto through its reference argument.
        EXPECT_EQ(tela->VerificaPendencias(texto), !c.linhas.isEmpty()) << c.caso;
        QStringList esperado = c.linhas;
        // Each line ends with a line break, the last one too, so the join needs one more at the
        // end. With nothing pending the text must be completely empty, without even a break.
        EXPECT_EQ(texto, esperado.isEmpty() ? QString() : esperado.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
            << c.caso;
    }
}

TEST_F(NFCadastroTela, NaoEmSalvarAssimMesmoNaoGravaNada)
{
    // With no item and no recipient there are two things pending, and with no total there is none
    // about payment. That yields the exact text compared below.
    const int nf = InsereNF(55, QStringLiteral("1"), 7, 0, QStringLiteral("NATOP"), QStringLiteral("'VENDA'"));
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 2, nf);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->EditNatOp->text(), QStringLiteral("VENDA"));
    tela->EditNatOp->setText(QStringLiteral("OUTRA NATUREZA"));

    dialogos.RespondeConfirma(false);
    // The key goes to the main window, not to a field, so this covers the shortcut being passed on
    // to the screen. The second attempt below uses the button.
    QTest::keyClick(janela.get(), Qt::Key_Return, Qt::ControlModifier); // Ctrl+Enter: Salvar
    Processa();
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Salvar a NF assim mesmo?"));
    // The text of VerificaPendencias is embedded as it comes, with its \r\n after each line; the
    // breaks around it are bare \r. The comparison is exact, so changing either one breaks it.
    EXPECT_EQ(dialogos.Ultimo().Texto,
              QStringLiteral("A NF tem pendências:\r\r- A NF não tem nenhum item.\r\n"
                             "- NF-e (modelo 55) sem destinatário identificado.\r\n\rDeseja salvar assim mesmo?"));
    // Answering No must leave both sides alone: the row keeps VENDA, and the screen stays open
    // with what was typed, ready for correction.
    EXPECT_EQ(ColunaNF(nf, QStringLiteral("NATOP")), QStringLiteral("VENDA"));
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFeCadastro);
    EXPECT_EQ(tela->EditNatOp->text(), QStringLiteral("OUTRA NATUREZA"));

    // Sim grava e volta à lista da NF-e na nota.
    dialogos.RespondeConfirma(true);
    Aperta(tela->btnSalvar);
    EXPECT_EQ(ColunaNF(nf, QStringLiteral("NATOP")), QStringLiteral("OUTRA NATUREZA"));
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFe);
}

TEST_F(NFCadastroTela, FecharComGravacaoRecusadaFicaNaTela)
{
    // Autorizada: o modelo recusa a gravação; a tela não perde o que foi digitado.
    const int nf = InsereNF(65, QStringLiteral("1"), 8, 2, QStringLiteral("NATOP"), QStringLiteral("'VENDA'"));
    TNFCadastroView* tela = Edita(TTelaId::NFCeCadastro, 2, nf);
    ASSERT_NE(tela, nullptr);
    tela->EditNatOp->setText(QStringLiteral("MUDOU"));
    Tecla(Qt::Key_Escape);
    // The wording belongs to the model and is not fixed here. What is fixed is the outcome: a
    // notice, the same screen, and the old NATOP in the row. A note waiting for an answer behaves
    // differently, as the next test shows.
    EXPECT_FALSE(dialogos.Avisos().isEmpty());
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFCeCadastro);
    EXPECT_EQ(ColunaNF(nf, QStringLiteral("NATOP")), QStringLiteral("VENDA"));
}

// A nota que está à espera da resposta da SEFAZ (enviada sem resposta, em
// contingência ou transmitindo) não muda pela tela: Esc mostra a recusa uma
// vez e volta para a lista, sem gravar; um segundo Esc não é preciso.
TEST_F(NFCadastroTela, FecharNotaAEsperaDaRespostaVoltaParaALista)
{
    // Describes a state in which the note waits for an answer, through its situation and the
    // result of its stored submission; either may be what blocks the save. In the contingency case
    // the situation is still 0, so the submission alone has to be enough.
    struct Caso {
        const char* nome;
        int situacao;
        int envio; // RESULTADO da versão guardada; -1: nenhuma
        const char* aviso;
    };
    const Caso casos[] = {
        {"enviada sem resposta", 3, 0, "Esta NF foi enviada à SEFAZ e a resposta não chegou"},
        {"em contingência", 0, 4, "Esta NF foi "},
        {"transmitindo", 1, -1, "Esta NF está "},
    };
    int numero = 30;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Inserted as a draft so that the screen opens it for editing normally. The state changes
        // afterwards by SQL, which means the refusal must come from the database at the time of
        // saving, not from what was loaded.
        const int nf = InsereNF(65, QStringLiteral("1"), ++numero, 0, QStringLiteral("NATOP"), QStringLiteral("'VENDA'"));
        TNFCadastroView* tela = Edita(TTelaId::NFCeCadastro, 2, nf);
        ASSERT_NE(tela, nullptr);
        // A nota muda de estado com a tela aberta (o envio em segundo plano).
        banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = %1 WHERE ID = %2").arg(c.situacao).arg(nf));
        // The value -1 means no submission row at all, as in the transmitting case, where the
        // situation is what blocks the save.
        if (c.envio >= 0)
            banco.Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, TPEMIS, DIGEST, XML, RESULTADO) "
                                         "VALUES (%1, 'CHAVE', 9, 'x', '<NFe/>', %2)")
                              .arg(nf)
                              .arg(c.envio));
        tela->EditNatOp->setText(QStringLiteral("MUDOU"));
        // Clears what the opening may have recorded, so the count of one below refers to Esc alone
        // and a refusal shown twice would fail.
        dialogos.Limpa();
        Tecla(Qt::Key_Escape);
        ASSERT_EQ(dialogos.Avisos().size(), 1);
        EXPECT_TRUE(dialogos.Avisos().first().startsWith(QString::fromUtf8(c.aviso)))
            << dialogos.Avisos().first().toStdString();
        // Leaving is right here because the edit can no longer be stored; staying would trap the
        // user in a screen whose Esc is refused again and again. The typed text is dropped and the
        // row keeps VENDA.
        EXPECT_EQ(janela->TelaAtual, TTelaId::NFCe);
        EXPECT_EQ(ColunaNF(nf, QStringLiteral("NATOP")), QStringLiteral("VENDA"));
    }
}

TEST_F(NFCadastroTela, TeclasDeFuncaoPorAba)
{
    // Sem nota gravada (modo 0): cada botão de lista responde com o seu aviso.
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 0);
    ASSERT_NE(tela, nullptr);
    // All the expected notices depend on there being no stored note, so a draft created by mistake
    // in mode 0 stops the test here.
    ASSERT_EQ(tela->GetID(), 0);
    tela->ComboBoxModFrete->setCurrentIndex(tela->ComboBoxModFrete->findData(0)); // transporte ligado
    const QString grave = QStringLiteral("Grave a NF antes de incluir ");
    // Links a page and a key to the notice they must produce. The delete keys expect silence
    // because the lists are empty, so there is nothing to remove and nothing to ask.
    const struct {
        QWidget* aba;
        Qt::Key tecla;
        QString aviso; // vazio: nada acontece
    } casos[] = {
        {tela->TabSheetPagamentos, Qt::Key_F1, grave + QStringLiteral("pagamentos!")},
        {tela->TabSheetPagamentos, Qt::Key_F5, {}},
        {tela->TabSheetPagamentos, Qt::Key_F2, {}},
        {tela->TabSheetTransporte, Qt::Key_F1, grave + QStringLiteral("volumes!")},
        {tela->TabSheetTransporte, Qt::Key_F5, {}},
        {tela->TabSheetDuplicatas, Qt::Key_F1, grave + QStringLiteral("duplicatas!")},
        {tela->TabSheetDuplicatas, Qt::Key_F2, QStringLiteral("Grave a NF antes de gerar as duplicatas!")},
        {tela->TabSheetDuplicatas, Qt::Key_F5, {}},
        {tela->TabSheetReferenciados, Qt::Key_F1, grave + QStringLiteral("documentos referenciados!")},
        {tela->TabSheetReferenciados, Qt::Key_F5, {}},
        {tela->TabSheetNFItens, Qt::Key_F1, grave + QStringLiteral("itens!")},
        {tela->TabSheetNFItens, Qt::Key_F3, {}},
        {tela->TabSheetNFItens, Qt::Key_F4, {}},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        VaiPara(tela, c.aba);
        Tecla(c.tecla);
        // An assertion rather than an expectation: the remaining cases use pages of this screen,
        // which would not be valid if a key had led elsewhere.
        ASSERT_EQ(janela->TelaAtual, TTelaId::NFeCadastro);
        EXPECT_EQ(dialogos.Avisos(), c.aviso.isEmpty() ? QStringList() : QStringList{c.aviso})
            << c.aba->objectName().toStdString() << " " << c.tecla;
    }
    // F2, F3 and F4 were pressed above on pages with lists. A count of zero shows that F2 there
    // did not fall through to the customer search it starts on the other pages.
    EXPECT_EQ(buscasCliente, 0);

    // Frete sem transporte desliga os volumes: F1 não aperta o botão desligado.
    tela->ComboBoxModFrete->setCurrentIndex(tela->ComboBoxModFrete->findData(9));
    VaiPara(tela, tela->TabSheetTransporte);
    dialogos.Limpa();
    Tecla(Qt::Key_F1);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Nas outras abas, o destinatário: F1 alterna o código, F2 busca, F3 limpa.
    for (QWidget* aba : {tela->TabSheetDadosPrincipais, tela->TabSheetInfoAdicionais, tela->TabSheetEntregaRetirada}) {
        VaiPara(tela, aba);
        // F1 is pressed twice per page, so the code field is enabled and then disabled again and
        // the next page starts from the same state.
        EXPECT_FALSE(tela->EditIDCliente->isEnabled());
        Tecla(Qt::Key_F1);
        EXPECT_TRUE(tela->EditIDCliente->isEnabled()) << aba->objectName().toStdString();
        Tecla(Qt::Key_F1);
        EXPECT_FALSE(tela->EditIDCliente->isEnabled());
    }
    const int jose = Cliente(QStringLiteral("JOSE"), QStringLiteral("52998224725"));
    // Captures the local jose by reference, so this hook is usable just inside this test; TearDown
    // replaces it without calling it.
    TNFCadastroView::BuscaCliente() = [&] {
        ++buscasCliente;
        return jose;
    };
    VaiPara(tela, tela->TabSheetInfoAdicionais);
    Tecla(Qt::Key_F2);
    EXPECT_EQ(buscasCliente, 1);
    EXPECT_EQ(tela->Cliente()->GetID(), jose);
    Tecla(Qt::Key_F3);
    // F3 does not leave the note without a customer: it goes back to number 1, the default one,
    // and does so without a new search.
    EXPECT_EQ(tela->Cliente()->GetID(), 1);
    EXPECT_EQ(buscasCliente, 1);

    // F4 com o cliente padrão abre o cadastro de cliente novo sem perguntar.
    Tecla(Qt::Key_F4);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(janela->TelaAtual, TTelaId::ClienteCadastro);
}

TEST_F(NFCadastroTela, EncargosSaoRateadosEVoltamComItemAberto)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 9);
    // Two items of 10 and 30 give the charge something to be divided over. The test fixes the sum
    // of the parts, not how much each item receives.
    ItemDireto(nf, "10");
    ItemDireto(nf, "30");
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 2, nf);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->QtdItens(), 2);
    EXPECT_TRUE(AbaVisivel(tela, tela->TabSheetTributacao));
    EXPECT_EQ(tela->EditTotalFrete->text(), QStringLiteral("0,00"));

    Digita(tela->EditTotalFrete, QStringLiteral("10"));
    // The apportioning happens on leaving the field, not while typing, hence the two steps. The
    // field also gets its format there, from "10" to "10,00".
    SaiDoCampo(tela->EditTotalFrete, tela->EditTotalSeg);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tela->EditTotalFrete->text(), QStringLiteral("10,00"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VFRETE FROM NF WHERE ID = %1").arg(nf)), 10);
    // The charge is stored twice, in the header and spread over the items, and the two must agree:
    // rounding while dividing may not lose or create a cent of the 10,00.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SUM(VFRETE) FROM NF_ITENS WHERE ID_NF = %1").arg(nf)), 10);
    EXPECT_EQ(tela->LabelTotalFrete->text(), QStringLiteral("R$ 10,00")) << "totais dos pagamentos refeitos";

    // Com um item aberto, o valor novo é recusado e o gravado volta.
    tela->DefineModoItem(1);
    Digita(tela->EditTotalFrete, QStringLiteral("5"));
    SaiDoCampo(tela->EditTotalFrete, tela->EditTotalSeg);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Termine ou cancele o lançamento do item antes de informar frete, seguro ou "
                                         "outras despesas!")});
    EXPECT_EQ(tela->EditTotalFrete->text(), QStringLiteral("10,00"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VFRETE FROM NF WHERE ID = %1").arg(nf)), 10);

    // Sem itens, nada a ratear.
    const int vazia = InsereNF(55, QStringLiteral("1"), 10);
    tela = Edita(TTelaId::NFeCadastro, 2, vazia);
    dialogos.Limpa();
    // With no item to carry the charge, the insurance is refused and goes back to 0,00, so the
    // header cannot hold an amount that is in no item.
    Digita(tela->EditTotalSeg, QStringLiteral("3"));
    SaiDoCampo(tela->EditTotalSeg, tela->EditTotalOutro);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Lance os itens da nota antes de informar frete, seguro ou outras despesas!")});
    EXPECT_EQ(tela->EditTotalSeg->text(), QStringLiteral("0,00"));
}

TEST_F(NFCadastroTela, PagamentosComTrocoFaltaEFormas)
{
    // VNF is written directly because the amount still to be paid is measured against it: with no
    // payment yet, the label must show 80,00.
    const int nf = InsereNF(55, QStringLiteral("1"), 11, 0, QStringLiteral("VNF, VPROD"), QStringLiteral("80, 80"));
    ItemDireto(nf, "80");
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 2, nf);
    ASSERT_NE(tela, nullptr);
    VaiPara(tela, tela->TabSheetPagamentos);
    auto* forma = tela->ComboBoxFormaPag;
    // findData returns -1 when no entry has the code, so this proves that the form is not offered
    // at all, not just that it is disabled.
    EXPECT_EQ(forma->findData(5), -1) << "crédito da loja nunca";
    EXPECT_GE(forma->findData(90), 0) << "NF-e oferece SEM PAGAMENTO";
    EXPECT_EQ(tela->LabelFalta->text(), QStringLiteral("R$ 80,00"));

    // Dinheiro acima do que falta: troco.
    forma->setCurrentIndex(forma->findData(1));
    // Choosing the form fills the value with what is still missing, 80,00 here. The test then
    // types over it.
    EXPECT_EQ(tela->EditValorPag->text(), QStringLiteral("80,00"));
    Digita(tela->EditValorPag, QStringLiteral("100"));
    Tecla(Qt::Key_F1);
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VPAG FROM NF_PAG WHERE ID_NF = %1").arg(nf)), 100);
    // The payment is stored in full and the excess apart: 100 paid against 80 missing gives VPAG
    // 100 and VTROCO 20. The net is 100 - 20 = 80, so nothing is missing any more.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VTROCO FROM NF_PAG WHERE ID_NF = %1").arg(nf)), 20);
    EXPECT_EQ(tela->LabelTotalPago->text(), QStringLiteral("R$ 100,00"));
    EXPECT_EQ(tela->LabelTroco->text(), QStringLiteral("R$ 20,00"));
    EXPECT_EQ(tela->LabelFalta->text(), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(tela->EditValorPag->text(), QStringLiteral("0,00"));

    // Cartão acima do que falta não dá troco.
    forma->setCurrentIndex(forma->findData(3));
    EXPECT_TRUE(tela->ComboBoxBandeiraPag->isEnabled());
    // Nothing is missing at this point, so the whole 15 is excess. By card it is not returned as
    // change, and the label goes negative: 80 - (100 - 20) - 15 = -15,00.
    Digita(tela->EditValorPag, QStringLiteral("15"));
    Tecla(Qt::Key_F1);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT VTROCO FROM NF_PAG WHERE ID_NF = %1 AND TPAG = 3").arg(nf)), 0);
    EXPECT_EQ(tela->LabelFalta->text(), QStringLiteral("R$ -15,00"));

    // OUTROS pede a descrição; nada é gravado sem ela.
    forma->setCurrentIndex(forma->findData(99));
    EXPECT_FALSE(tela->ComboBoxBandeiraPag->isEnabled());
    Digita(tela->EditValorPag, QStringLiteral("5"));
    dialogos.Limpa();
    Tecla(Qt::Key_F1);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Informe a descrição do meio de pagamento para a forma \"OUTROS\"!")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TNFCadastroView - btnPagAdicionarClick"));
    // Still two rows, the cash and the card payment: the refusal comes before anything is stored.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_PAG WHERE ID_NF = %1").arg(nf)), 2);

    // SEM PAGAMENTO: valor 0 e desligado.
    forma->setCurrentIndex(forma->findData(90));
    EXPECT_EQ(tela->EditValorPag->text(), QStringLiteral("0,00"));
    EXPECT_FALSE(tela->EditValorPag->isEnabled());

    // Excluir pergunta pela forma e o valor.
    tela->DBGridPag->setCurrentIndex(tela->BufPag->index(0, 0));
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    Tecla(Qt::Key_F5);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Excluir pagamento"));
    EXPECT_TRUE(dialogos.Ultimo().Texto.contains(QStringLiteral("de R$ 100,00 será removido da NF. Confirma?")))
        << dialogos.Ultimo().Texto.toStdString();
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_PAG WHERE ID_NF = %1").arg(nf)), 1);

    // NFC-e nunca oferece SEM PAGAMENTO.
    const int nfce = InsereNF(65, QStringLiteral("1"), 12);
    tela = Edita(TTelaId::NFCeCadastro, 2, nfce);
    EXPECT_EQ(tela->ComboBoxFormaPag->findData(90), -1);
    EXPECT_EQ(tela->ComboBoxFormaPag->findData(5), -1);
}

TEST_F(NFCadastroTela, VolumesPeloTransporte)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 13);
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 2, nf);
    ASSERT_NE(tela, nullptr);
    // Modality 0 turns the transport groups on. Without it F1 would find the button disabled and
    // add nothing.
    tela->ComboBoxModFrete->setCurrentIndex(tela->ComboBoxModFrete->findData(0));
    VaiPara(tela, tela->TabSheetTransporte);
    EXPECT_TRUE(tela->GroupBoxVolumes->isEnabled());
    Digita(tela->EditVolQVol, QStringLiteral("2"));
    Digita(tela->EditVolPesoL, QStringLiteral("1,5"));
    Tecla(Qt::Key_F1);
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tela->QtdVolumes(), 1);
    // After the insertion the entry fields go back to their empty value, which for a weight has
    // three decimals, ready for the next volume.
    EXPECT_EQ(tela->EditVolPesoL->text(), QStringLiteral("0,000"));
    // Deleting becomes available once there is a volume. The test selects none by hand, yet F5
    // below has one to remove.
    EXPECT_TRUE(tela->btnVolExcluir->isEnabled());

    // Sem espécie, a pergunta fala do volume "selecionado".
    dialogos.RespondeConfirma(true);
    Tecla(Qt::Key_F5);
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("O volume \"selecionado\" será removido da NF. Confirma?"));
    EXPECT_EQ(tela->QtdVolumes(), 0);

    // Modalidade 9 limpa e desliga transportadora, veículo e volumes.
    tela->EditTranspXNome->setText(QStringLiteral("ALFA"));
    // The name was filled just before so that the clearing can be seen. Disabling alone would
    // leave carrier data hidden in a note that declares no transport.
    tela->ComboBoxModFrete->setCurrentIndex(tela->ComboBoxModFrete->findData(9));
    EXPECT_TRUE(tela->EditTranspXNome->text().isEmpty());
    EXPECT_FALSE(tela->GroupBoxTransportadora->isEnabled());
    EXPECT_FALSE(tela->GroupBoxVeiculo->isEnabled());
    EXPECT_FALSE(tela->GroupBoxVolumes->isEnabled());
}

TEST_F(NFCadastroTela, LimiteDeDuplicatasEGeracao)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 14, 0, QStringLiteral("VNF, VPROD"), QStringLiteral("100, 100"));
    // Stops one short of the limit of 120, so the test can cross it with two key presses. The
    // number is padded to three digits, 001 to 119, and the suggested next one is 120.
    for (int i = 1; i <= 119; ++i)
        banco.Executa(QStringLiteral("INSERT INTO NF_DUP (ID_NF, NDUP, DVENC, VDUP) VALUES (%1, '%2', '2026-06-01', 1)")
                          .arg(nf)
                          .arg(i, 3, 10, QLatin1Char('0')));
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 2, nf);
    ASSERT_NE(tela, nullptr);
    VaiPara(tela, tela->TabSheetDuplicatas);
    EXPECT_EQ(tela->QtdDup(), 119);
    EXPECT_EQ(tela->EditDupNDup->text(), QStringLiteral("120"));
    Digita(tela->EditDupVDup, QStringLiteral("1"));
    Tecla(Qt::Key_F1);
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tela->QtdDup(), 120);
    // The field suggests 121 although it cannot be added: the limit is enforced when adding, not
    // in the suggestion.
    EXPECT_EQ(tela->EditDupNDup->text(), QStringLiteral("121"));
    EXPECT_EQ(tela->EditFatNFat->text(), QStringLiteral("14")) << "a fatura toma o número da nota";
    EXPECT_EQ(tela->EditFatVLiq->text(), QStringLiteral("100,00"));
    // The limit notice must win over any other complaint, as this second press comes without a new
    // amount being typed. The table stays at 120 rows.
    Tecla(Qt::Key_F1);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A NF-e aceita no máximo 120 duplicatas!")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TNFCadastroView - btnDupAdicionarClick"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_DUP WHERE ID_NF = %1").arg(nf)), 120);

    // Gerar troca todas por 3 parcelas do líquido da fatura.
    dialogos.Limpa();
    // One answer per question: 3 as the number of instalments, the first due date, and the final
    // confirmation. The confirmation text repeats all of them with the net of the invoice, so a
    // swapped answer would show.
    dialogos.RespondeValor(Currency(3)).RespondeData(QDate(2026, 1, 31)).RespondeConfirma(true);
    Tecla(Qt::Key_F2);
    const auto confirma = dialogos.DoTipo(TTipoDialogo::Confirma);
    ASSERT_EQ(confirma.size(), 1);
    EXPECT_EQ(confirma.first().Texto,
              QStringLiteral("As duplicatas existentes serão SUBSTITUÍDAS por 3 duplicata(s) sobre R$ 100,00, com 1º "
                             "vencimento em 31/01/2026. Confirma?"));
    EXPECT_EQ(tela->QtdDup(), 3);
    // A hundred does not divide evenly by three: 3 x 33,33 = 99,99. The sum is checked so that the
    // remaining cent has to be in one of the instalments.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SUM(VDUP) FROM NF_DUP WHERE ID_NF = %1").arg(nf)), 100);

    // Quantidade fora de 1..120: aviso e nada muda.
    dialogos.Limpa();
    // Just the quantity is queued, because 121 must be refused before the date and the
    // confirmation are asked. The three existing duplicates have to survive.
    dialogos.RespondeValor(Currency(121));
    Tecla(Qt::Key_F2);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe uma quantidade entre 1 e 120.")});
    EXPECT_EQ(tela->QtdDup(), 3);

    // Desconto maior que o bruto: líquido 0, nunca negativo.
    tela->EditFatVOrig->setText(QStringLiteral("100"));
    tela->EditFatVDesc->setText(QStringLiteral("120"));
    // Calls the exit handler directly with the field that was left, since the net is recalculated
    // there and not in setText. 100 - 120 would be -20, which is held at 0,00.
    tela->EditFaturaExit(tela->EditFatVDesc);
    EXPECT_EQ(tela->EditFatVDesc->text(), QStringLiteral("120,00"));
    EXPECT_EQ(tela->EditFatVLiq->text(), QStringLiteral("0,00"));
}

TEST_F(NFCadastroTela, ComplementarAceitaUmSoReferenciado)
{
    // FINNFE 2 is the complementary note named in the notice. With one reference already stored,
    // the next F1 is the first that must be refused.
    const int nf = InsereNF(55, QStringLiteral("1"), 15, 0, QStringLiteral("FINNFE"), QStringLiteral("2"));
    banco.Executa(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CHAVE) VALUES (%1, 1, '%2')")
                      .arg(nf)
                      .arg(QStringLiteral("4").repeated(44)));
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 2, nf);
    ASSERT_NE(tela, nullptr);
    VaiPara(tela, tela->TabSheetReferenciados);
    EXPECT_EQ(tela->QtdRef(), 1);
    EXPECT_TRUE(tela->btnRefExcluir->isEnabled());
    // The key has the full 44 digits, so that the refusal is due to the number of references and
    // not to the length of the key.
    tela->EditRefChave->setText(QStringLiteral("5").repeated(44));
    Tecla(Qt::Key_F1);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A NF-e COMPLEMENTAR aceita apenas UM documento referenciado!")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TNFCadastroView - btnRefAdicionarClick"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_REF WHERE ID_NF = %1").arg(nf)), 1);

    // A regra lê a finalidade da tela: normal segue para o modelo.
    tela->ComboBoxFinalidade->setCurrentIndex(tela->ComboBoxFinalidade->findData(1));
    dialogos.Limpa();
    Tecla(Qt::Key_F1);
    // Checks just that this particular notice is gone. The model may still refuse the made-up key
    // for reasons of its own, which is not the subject here.
    EXPECT_FALSE(dialogos.Avisos().contains(QStringLiteral("A NF-e COMPLEMENTAR aceita apenas UM documento referenciado!")));
}

TEST_F(NFCadastroTela, TransportadoraEscolhidaVaiParaOsCampos)
{
    const int nf = InsereNF(55, QStringLiteral("1"), 16);
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 2, nf);
    ASSERT_NE(tela, nullptr);
    tela->ComboBoxModFrete->setCurrentIndex(tela->ComboBoxModFrete->findData(0));
    // An empty structure stands for a search closed without a choice. Copying it into the fields
    // would wipe what the user had typed.
    TNFCadastroView::BuscaTransportadora() = [] { return TDadosTransportadora{}; };
    tela->EditTranspXNome->setText(QStringLiteral("DIGITADA"));
    tela->btnBuscaTranspCadastroClick();
    EXPECT_EQ(tela->EditTranspXNome->text(), QStringLiteral("DIGITADA")) << "nada escolhido, nada muda";

    // The members are filled by position, so a change in the order of TDadosTransportadora would
    // put values in the wrong fields here. The second one is left empty.
    TNFCadastroView::BuscaTransportadora() = [] {
        return TDadosTransportadora{QStringLiteral("11222333000181"), QString(), QStringLiteral("TRANSPORTES ALFA"),
                                    QStringLiteral("RUA UM, 10"), QStringLiteral("CAMPINAS"), QStringLiteral("SP")};
    };
    tela->btnBuscaTranspCadastroClick();
    EXPECT_EQ(tela->EditTranspXNome->text(), QStringLiteral("TRANSPORTES ALFA"));
    EXPECT_EQ(tela->EditTranspXEnder->text(), QStringLiteral("RUA UM, 10"));
    EXPECT_EQ(tela->ComboBoxTranspUF->currentText(), QStringLiteral("SP"));
    // The municipality can be selected only after the UF has loaded its list, so this check also
    // covers the order in which the screen fills the two.
    EXPECT_EQ(tela->ComboBoxTranspXMun->currentText(), QStringLiteral("CAMPINAS"));
    EXPECT_EQ(tela->EditTranspCNPJCPF->text(), QStringLiteral("11.222.333/0001-81"));

    // Consulta de CNPJ com documento inválido: aviso e nada consultado.
    tela->EditTranspCNPJCPF->setText(QStringLiteral("123"));
    tela->btnBuscaTranspCNPJClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Informe um CNPJ / CPF válido para a consulta!")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TNFCadastroView - btnBuscaTranspCNPJClick"));
}

// A volta do Tab em cada aba da NF-e e da NFC-e: cada controle à vista
// alcançado uma vez, em ordem de leitura.
TEST_F(NFCadastroTela, TabPassaUmaVezPorCadaControleDeCadaAba)
{
    for (TTelaId id : {TTelaId::NFeCadastro, TTelaId::NFCeCadastro}) {
        SCOPED_TRACE(int(id));
        TNFCadastroView* tela = Edita(id, 1);
        ASSERT_NE(tela, nullptr);
        // Focus moves by Tab inside the active window, so without this the walk would not advance
        // from control to control.
        QApplication::setActiveWindow(janela.get());
        // The helper returns the problems it found, one per entry. Comparing the joined text with
        // an empty one makes a failure print them instead of just a count.
        EXPECT_EQ(roda_e_tab::FaltasDoTab(tela).join(QLatin1Char('\n')).toStdString(), "");
    }
}

TEST_F(NFCadastroTela, TodoCampoDeCadaAbaAlcancavelPeloTab)
{
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 1);
    ASSERT_NE(tela, nullptr);
    // Modality 0 and the value 1 in the other combo are meant to enable the fields that depend on
    // them; disabled controls are left out further down and would go unchecked.
    tela->ComboBoxModFrete->setCurrentIndex(tela->ComboBoxModFrete->findData(0));
    tela->ComboBoxindIntermed->setCurrentIndex(tela->ComboBoxindIntermed->findData(1));
    QApplication::setActiveWindow(janela.get());
    for (int i = 0; i < tela->PageControlNF->count(); ++i) {
        if (!tela->PageControlNF->isTabVisible(i)) continue;
        tela->PageControlNF->setCurrentIndex(i);
        Processa();
        QWidget* aba = tela->PageControlNF->widget(i);
        // Os controles de entrada e botões habilitados da aba, mais o Fechar.
        QList<QWidget*> faltam{tela->btnFechar};
        for (QWidget* w : aba->findChildren<QWidget*>()) {
            const bool controle = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                  qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                                  qobject_cast<QCheckBox*>(w) || qobject_cast<TBotao*>(w);
            // isVisibleTo asks whether the control would be seen if the screen were shown, so it
            // leaves out what the screen hid itself. Disabled controls are skipped because Tab
            // does not stop at them.
            if (!controle || !w->isVisibleTo(tela) || !w->isEnabled()) continue;
            // A caixa de texto de dentro de um combo ou de uma data conta pelo dono.
            if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QComboBox*>(w->parentWidget()) ||
                                                qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
                continue;
            faltam << w;
        }
        tela->btnFechar->setFocus();
        // The cap of 200 steps ends the walk when a control is unreachable and Tab just goes round
        // in circles. It also ends as soon as nothing is left to find, or if no widget has the
        // focus.
        for (int passo = 0; passo < 200 && !faltam.isEmpty() && QApplication::focusWidget(); ++passo) {
            // Crosses off the focused widget and all its parents, so focus in the inner text box
            // of a combo counts for the combo that was put on the list.
            for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) faltam.removeAll(w);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QStringList nomes;
        for (QWidget* w : faltam) nomes << w->objectName();
        EXPECT_TRUE(nomes.isEmpty()) << tela->PageControlNF->tabText(i).toStdString() << ": "
                                     << nomes.join(QStringLiteral(", ")).toStdString();
    }
}

namespace {

// Consultas de CNPJ e CEP de mentira: devolvem o que o teste prepara.
class TConsultasFalsas final : public IConsultasCadastro {
public:
    // Answer given for a CNPJ query, while Endereco serves both CEP queries. Tests change them
    // between calls, and a field left unset arrives with its default value, as from a service that
    // does not know it.
    TDadosEmpresa Empresa;
    TDadosEmpresa Endereco;
    // Records the calls in order, with a prefix per kind of query. An empty list proves that an
    // invalid document was stopped before reaching the service.
    QStringList Chamadas;
    void ConsultaCNPJ(const QString& cnpj, TDadosEmpresa& dados) override
    {
        Chamadas << QStringLiteral("cnpj ") + cnpj;
        // Replaces the whole structure, so whatever the caller had in dados is lost. Keeping what
        // the user typed is therefore the job of the screen, which is what the phone check tests.
        dados = Empresa;
    }
    void ConsultaCEP(const QString& cep, TDadosEmpresa& dados) override
    {
        Chamadas << QStringLiteral("cep ") + cep;
        dados = Endereco;
    }
    // The search by address shares its name with the one by CEP and differs in the arguments. The
    // unnamed parameter does not enter the record.
    void ConsultaCEP(const QString& municipio, const QString& logradouro, TDadosEmpresa& dados, const QString&,
                     const QString& uf) override
    {
        Chamadas << QStringLiteral("lgr %1 %2 %3").arg(municipio, logradouro, uf);
        dados = Endereco;
    }
};

} // namespace

TEST_F(NFCadastroTela, ConsultasPreenchemSoOQueVeioEConsumidorSaiAoLimpar)
{
    // The test keeps its own shared pointer after registering the object, so it can still prepare
    // answers and read the recorded calls while the screen uses it.
    auto consultas = std::make_shared<TConsultasFalsas>();
    DefineConsultasCadastro(consultas);
    // The consumer is identified by the document and name in the note itself, with the default
    // customer 1, so the caption must come from the DEST_ columns and not from the customer table.
    const int nf = InsereNF(65, QStringLiteral("1"), 17, 0, QStringLiteral("ID_CLIENTE, DEST_CNPJCPF, DEST_XNOME"),
                            QStringLiteral("1, '52998224725', 'MARIA'"));
    TNFCadastroView* tela = Edita(TTelaId::NFCeCadastro, 2, nf);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->DocConsumidor(), QStringLiteral("52998224725"));
    EXPECT_EQ(tela->LabelCliente->text(), QStringLiteral("MARIA - CPF: 529.982.247-25"));

    // CNPJ da entrega: o telefone digitado fica quando a consulta não traz um.
    consultas->Empresa.Razao = QStringLiteral("DEPOSITO CENTRAL");
    consultas->Empresa.Logradouro = QStringLiteral("RUA XV");
    consultas->Empresa.UF = QStringLiteral("PR");
    consultas->Empresa.Municipio = QStringLiteral("CURITIBA");
    // The CEP is a plain number here and gets its mask in the field: 80010000 becomes "80010-000".
    // No phone is set in the answer, which is what makes the check on Entrega.Fone meaningful.
    consultas->Empresa.CEP = 80010000;
    tela->Entrega.Fone->setText(QStringLiteral("(41) 3333-4444"));
    tela->Entrega.CNPJCPF->setText(QStringLiteral("11.222.333/0001-81"));
    tela->btnBuscaEntregaCNPJClick();
    EXPECT_EQ(tela->Entrega.XNome->text(), QStringLiteral("DEPOSITO CENTRAL"));
    EXPECT_EQ(tela->Entrega.CEP->text(), QStringLiteral("80010-000"));
    EXPECT_EQ(tela->Entrega.XMun->currentText(), QStringLiteral("CURITIBA"));
    EXPECT_EQ(tela->Entrega.Fone->text(), QStringLiteral("(41) 3333-4444"));

    // Documento inválido: aviso e nada consultado.
    consultas->Chamadas.clear();
    tela->Retirada.CNPJCPF->setText(QStringLiteral("111"));
    tela->btnBuscaRetiradaCNPJClick();
    EXPECT_TRUE(consultas->Chamadas.isEmpty());
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TNFCadastroView - btnBuscaRetiradaCNPJClick"));

    // Limpar o destinatário tira o CPF da legenda e, ao gravar, da nota.
    tela->btnLimpaClienteClick();
    EXPECT_TRUE(tela->DocConsumidor().isEmpty());
    EXPECT_FALSE(tela->LabelCliente->text().contains(QStringLiteral("529.982.247-25")));
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFCe);
    // Requires just that the old CPF is gone. COALESCE makes a null column comparable, so null and
    // empty are both accepted.
    EXPECT_NE(ColunaNF(nf, QStringLiteral("COALESCE(DEST_CNPJCPF, '')")), QStringLiteral("52998224725"));
    // The registration is not undone by TearDown, so the test removes its fake itself; a later
    // test would otherwise get these prepared answers.
    DefineConsultasCadastro(nullptr);
}

TEST_F(NFCadastroTela, EditarOClienteGravaANotaEVoltaParaEla)
{
    const int jose = Cliente(QStringLiteral("JOSE"), QStringLiteral("52998224725"));
    const int nf = InsereNF(55, QStringLiteral("1"), 18, 0, QStringLiteral("NATOP"), QStringLiteral("'VENDA'"));
    TNFCadastroView* tela = Edita(TTelaId::NFeCadastro, 2, nf);
    ASSERT_NE(tela, nullptr);
    // Customer and NATOP are changed on the screen alone. The row still has VENDA, which is what
    // tells apart the two answers to the question below.
    tela->CarregaClientePorID(QString::number(jose));
    tela->EditNatOp->setText(QStringLiteral("REMESSA"));

    // Não: nada gravado, a tela fica.
    dialogos.RespondeConfirma(false);
    Tecla(Qt::Key_F4);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Cadastro do cliente"));
    EXPECT_EQ(dialogos.Ultimo().Texto,
              QStringLiteral("Editar o cadastro de JOSE?\r\n\r\nA NF é gravada e a tela sai da nota.\r\n"
                             "Ao terminar o cadastro (Salvar ou Fechar) você volta para esta NF."));
    EXPECT_EQ(janela->TelaAtual, TTelaId::NFeCadastro);
    EXPECT_EQ(ColunaNF(nf, QStringLiteral("NATOP")), QStringLiteral("VENDA"));

    // Sim: a nota é gravada, o cadastro abre e, ao fechar, volta à nota com o cliente.
    dialogos.RespondeConfirma(true);
    Tecla(Qt::Key_F4);
    // The save must come before the customer form opens, because the edited note leaves the screen
    // then and what was typed would be lost.
    EXPECT_EQ(ColunaNF(nf, QStringLiteral("NATOP")), QStringLiteral("REMESSA"));
    EXPECT_EQ(ColunaNF(nf, QStringLiteral("ID_CLIENTE")), QString::number(jose));
    ASSERT_EQ(janela->TelaAtual, TTelaId::ClienteCadastro);
    Tecla(Qt::Key_Escape);
    ASSERT_EQ(janela->TelaAtual, TTelaId::NFeCadastro);
    // Coming back opens the note again, so the current screen is fetched anew rather than reusing
    // the earlier pointer. REMESSA and the customer on it show that the saved version was loaded.
    tela = Atual<TNFCadastroView>();
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->GetID(), nf);
    EXPECT_EQ(tela->Cliente()->GetID(), jose);
    EXPECT_EQ(tela->EditNatOp->text(), QStringLiteral("REMESSA"));
}

}  // namespace nf_cadastro_tela_test
