// Edição do MDF-e (tela 45) aberta pela janela principal sobre o banco de
// verdade: o rascunho nasce gravado com o número reservado, o tipo do
// emitente não aceita trocar com chaves de outro modelo, a saída só grava o
// que ainda se edita, a montagem do registro a partir da tela e as listas
// filhas (ordem do percurso, município com chaves, seguro, avisos sem MDF-e).
#include "data/QuorDB.h"
#include "issuing/mdfe/dbo.mdf.h"
#include "issuing/mdfe/view.mdf.h"
#include "issuing/mdfe/view.mdf_cadastro.h"
#include "tests/support/RodaETab.h"
#include "tests/issuing_mdfe/MDFTelaTeste.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

namespace mdf_cadastro_tela_test {

namespace {

// Drives the manifest editing screen through a real window and database: a test seeds rows by SQL,
// opens the screen, presses keys or buttons, then compares the widgets, the recorded dialogs and
// the stored rows. This fixture adds three municipalities to the base one and empties the shared
// list cache on both sides of a test. Most tests reach the screen through the main window, while
// the one without a manifest builds the view directly. The dialog recorder is shared state within
// a test, so it is cleared or given its answer before the action being measured.
class MDFCadastroTela : public TesteTelaMDF {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below already use the database it
        // prepares.
        TesteTelaMDF::SetUp();
        // Municípios de duas UFs para os combos (a lista fica em cache no processo).
        banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (3550308, 'SAO PAULO', 'SP')"));
        banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (3509502, 'CAMPINAS', 'SP')"));
        banco.Executa(QStringLiteral("INSERT INTO MUNICIPIOS (CODIGO, NOME, UF) VALUES (4106902, 'CURITIBA', 'PR')"));
        // Cleared after the inserts, so a list cached by an earlier test in this process cannot
        // hide the rows just added.
        TQuorDB::LimpaCacheLista(QString());
    }
    void TearDown() override
    {
        // Cleared again on the way out: the cache outlives the test, and the next one would
        // otherwise see municipalities that its own database may not have.
        TQuorDB::LimpaCacheLista(QString());
        TesteTelaMDF::TearDown();
    }
    // Código escolhido no combo (0 sem escolha).
    static int Codigo(QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toInt() : 0; }
};

} // namespace

// Follows one draft from birth to the list. The row exists as soon as the screen opens, so the
// defaults are checked on the widgets and the identity, number and situation in the database.
TEST_F(MDFCadastroTela, NovoNasceRascunhoComONumeroReservadoEFicaNaListaAoSair)
{
    // The next number is given both to the stored configuration and to the live Config object, so
    // the two agree on 8 when the screen reserves it.
    GravaConfig(QStringLiteral("NF_NUMERO_58"), QStringLiteral("8"));
    Config->LembraNFNumero(58, 8);
    TMDFCadastroView* tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, 0, 1);
    ASSERT_NE(tela, nullptr);
    // Must hold before the next line, whose SELECT has no WHERE and identifies the draft only
    // while the table has a single row.
    ASSERT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 1);
    const int id = Inteiro(QStringLiteral("SELECT ID FROM MDFE"));
    EXPECT_EQ(tela->GetID(), id);
    // The screen was opened with id 0 in mode 1. Having stored the draft, it already reports mode
    // 2, the mode the other tests use to open an existing manifest.
    EXPECT_EQ(tela->GetModo(), 2);
    EXPECT_EQ(NumeroDe(id), 8);
    EXPECT_EQ(SituacaoDe(id), 0);
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("MDF-e (Modelo 58) nº 8 (rascunho)"));
    EXPECT_EQ(tela->EditNMDF->text(), QStringLiteral("8"));
    EXPECT_EQ(tela->PageControl1->currentWidget(), tela->TabSheetIde);
    EXPECT_EQ(tela->LabelChave->text(), QStringLiteral("(ainda não transmitido — a chave nasce na autorização)"));
    EXPECT_EQ(Codigo(tela->ComboBoxTpEmit), 2);
    EXPECT_EQ(tela->ComboBoxUFIni->currentText(), QStringLiteral("SP"));
    // The starting UF has a default but the final one has none: index -1 means the user still has
    // to choose it.
    EXPECT_EQ(tela->ComboBoxUFFim->currentIndex(), -1);
    EXPECT_EQ(tela->EditQCarga->text(), QStringLiteral("0,0000"));
    EXPECT_EQ(tela->EditVCarga->text(), QStringLiteral("0,00"));
    EXPECT_EQ(tela->GroupBoxCarrega->title(), QStringLiteral("Carregamentos (0 de 50)"));
    EXPECT_EQ(tela->GroupBoxDoc->title(), QStringLiteral("Documentos do município (nenhum município selecionado)"));
    // A key belongs to an unloading municipality, so with none selected there is nowhere to put it
    // and the field stays disabled.
    EXPECT_FALSE(tela->EditDocChave->isEnabled());
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Esc grava o rascunho e volta à lista, onde ele está.
    Tecla(Qt::Key_Escape);
    Processa();
    ASSERT_EQ(janela->TelaAtual, TTelaId::MDFe);
    auto* lista = Atual<TMDFView>();
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(LinhaDoID(lista->BufDados, id), 0);
    // Still one row: leaving with Esc updates the draft born at opening and does not insert a
    // second one.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 1);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// The type is changed from the keyboard on manifests that already hold keys. A refusal must show
// one warning and put both the combo and TpEmitAtual back to the old type; an accepted change must
// show no dialog.
TEST_F(MDFCadastroTela, TipoDoEmitenteNaoTrocaComChavesQueONovoTipoNaoAceita)
{
    const int comNFe = Manifesto(1, 0, QStringLiteral("2026-04-01"));
    Descarga(comNFe, 55, 2);
    const int comCTe = Manifesto(2, 0, QStringLiteral("2026-04-01"));
    // Manifests start with type 2 here, as the first two cases assert, so the one with CT-e keys
    // is moved to type 1 by SQL before its screen is opened.
    banco.Executa(QStringLiteral("UPDATE MDFE SET TPEMIT = 1 WHERE ID = %1").arg(comCTe));
    Descarga(comCTe, 57, 1);
    // Builds the whole expected text around the part that varies, the count and the model. The
    // line breaks are CR LF and belong to the comparison.
    const auto aviso = [](const char* frase) {
        return QStringLiteral("Este MDF-e já tem %1 lançada(s).\r\n\r\n"
                              "O tipo do emitente escolhido não aceita esse modelo de documento e a SEFAZ\r\n"
                              "rejeitaria o manifesto. Exclua as chaves antes de trocar o tipo.")
            .arg(QString::fromUtf8(frase));
    };
    // The arrow keys move one item in the combo, whose order is 1, 2, 3: from 2, Up gives 1 and
    // Down gives 3. NF-e keys block type 1 but not 3, and CT-e keys block type 2.
    const struct {
        int id;
        int de;
        Qt::Key tecla;
        int escolhido;
        const char* frase; // nullptr: aceito
    } casos[] = {
        {comNFe, 2, Qt::Key_Up, 1, "2 chave(s) de NF-e (modelo 55)"},
        {comNFe, 2, Qt::Key_Down, 3, nullptr},
        {comCTe, 1, Qt::Key_Down, 2, "1 chave(s) de CT-e (modelo 57)"},
    };
    for (const auto& c : casos) {
        // Emptied before the screen opens, so a dialog raised by the opening itself would also
        // break the counts below.
        dialogos.Limpa();
        TMDFCadastroView* tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, c.id, 2);
        ASSERT_NE(tela, nullptr);
        // This also checks the previous round: the second case reopens the first case's manifest
        // and finds type 2 only if the refused change was not stored.
        ASSERT_EQ(Codigo(tela->ComboBoxTpEmit), c.de);
        tela->ComboBoxTpEmit->setFocus();
        QTest::keyClick(tela->ComboBoxTpEmit, c.tecla);
        Processa();
        if (c.frase) {
            ASSERT_EQ(dialogos.Dialogos().size(), 1) << c.escolhido << " " << dialogos.Ultimo().Texto.toStdString()
                                                      << " / " << dialogos.Dialogos().first().Texto.toStdString();
            EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Tipo do emitente"));
            EXPECT_EQ(dialogos.Ultimo().Texto, aviso(c.frase));
            EXPECT_EQ(Codigo(tela->ComboBoxTpEmit), c.de);
            // The combo and the value the screen works with are checked apart, since restoring
            // only one of them would leave the screen showing one type and using another.
            EXPECT_EQ(tela->TpEmitAtual(), c.de);
        } else {
            EXPECT_TRUE(dialogos.Dialogos().isEmpty());
            EXPECT_EQ(Codigo(tela->ComboBoxTpEmit), c.escolhido);
            EXPECT_EQ(tela->TpEmitAtual(), c.escolhido);
        }
    }
}

// Contrasts a draft, which Esc stores, with an authorised manifest, which neither Salvar nor Esc
// may change.
TEST_F(MDFCadastroTela, SaidaSoGravaOQueAindaSeEditaESalvarRecusadoFicaNaTela)
{
    const int rascunho = Manifesto(3, 0, QStringLiteral("2026-04-01"));
    // The last argument carries its own quotes because it is an SQL literal for the RNTRC column.
    // This known value lets the end of the test prove that nothing was written.
    const int autorizado = Manifesto(4, 2, QStringLiteral("2026-04-01"), QStringLiteral("RNTRC"),
                                     QStringLiteral("'12345678'"));

    // Rascunho: o Esc grava o que foi digitado.
    TMDFCadastroView* tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, rascunho, 2);
    ASSERT_NE(tela, nullptr);
    // A draft opened in mode 2 shows no "(rascunho)" suffix, unlike the one just created in mode 1
    // in the first test.
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("MDF-e (Modelo 58) nº 3"));
    tela->EditVeicPlaca->setText(QStringLiteral("ABC1D23"));
    Tecla(Qt::Key_Escape);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::MDFe);
    EXPECT_EQ(TextoDe(rascunho, QStringLiteral("VEIC_PLACA")), QStringLiteral("ABC1D23"));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Autorizado: Salvar mostra o aviso do modelo e a tela fica; o Esc sai
    // calado, sem gravar nada.
    tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, autorizado, 2);
    ASSERT_NE(tela, nullptr);
    // The field accepts the new text even though the manifest is authorised. The refusal comes at
    // saving time, so the screen holds 87654321 while the database keeps 12345678.
    tela->EditRNTRC->setText(QStringLiteral("87654321"));
    Aperta(tela->btnSalvar);
    Processa();
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_TRUE(dialogos.Avisos().first().contains(QStringLiteral("não pode mais ser alterado"))) << dialogos.Avisos().first().toStdString();
    EXPECT_EQ(janela->TelaAtual, TTelaId::MDFeCadastro);
    // Drops the warning from Salvar, so the empty list checked after Esc proves that the exit
    // itself said nothing.
    dialogos.Limpa();
    Tecla(Qt::Key_Escape);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::MDFe);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(TextoDe(autorizado, QStringLiteral("RNTRC")), QStringLiteral("12345678"));
}

// Checks the conversion in both directions: first MontaMDF alone, which needs no save, then a full
// trip through the database and back into a reopened screen.
TEST_F(MDFCadastroTela, RegistroMontadoDaTelaEDeVoltaParaATela)
{
    const int id = Manifesto(5, 0, QStringLiteral("2026-04-01"));
    TMDFCadastroView* tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, id, 2);
    ASSERT_NE(tela, nullptr);

    // Início da viagem: as duas partes, só a data (meia-noite), só a hora (vazio).
    const struct {
        QDate data;
        QTime hora;
        QDateTime esperado;
    } inicios[] = {
        {QDate(2026, 4, 2), QTime(7, 45), QDateTime(QDate(2026, 4, 2), QTime(7, 45))},
        {QDate(2026, 4, 2), QTime(), QDateTime(QDate(2026, 4, 2), QTime(0, 0))},
        {QDate(), QTime(7, 45), QDateTime()},
        {QDate(), QTime(), QDateTime()},
    };
    for (const auto& c : inicios) {
        // Each round sets or clears both parts, because the widgets keep the previous round's
        // values. Without the clearing, the third case would still have the date of the second and
        // would not give an empty result.
        if (c.data.isValid()) tela->dtpDhIniViagem->setDate(c.data); else tela->dtpDhIniViagem->Limpa();
        if (c.hora.isValid()) tela->dtpHoraIniViagem->setTime(c.hora); else tela->dtpHoraIniViagem->Limpa();
        EXPECT_EQ(tela->MontaMDF()->GetDHINIVIAGEM(), c.esperado) << c.data.toString().toStdString();
    }

    // O que não é número vale 0; a vírgula é o separador decimal.
    const struct {
        const char* quantidade;
        const char* valor;
        const char* tara;
        Currency q, v;
        int t;
    } numeros[] = {
        {"12,3456", "1500,50", "9500", *Currency::DeTexto("12.3456"), *Currency::DeTexto("1500.50"), 9500},
        {"abc", "", "", Currency(), Currency(), 0},
    };
    for (const auto& n : numeros) {
        tela->EditQCarga->setText(QString::fromLatin1(n.quantidade));
        tela->EditVCarga->setText(QString::fromLatin1(n.valor));
        tela->EditVeicTara->setText(QString::fromLatin1(n.tara));
        const std::shared_ptr<IMDF> m = tela->MontaMDF();
        EXPECT_TRUE(m->GetQCARGA() == n.q) << n.quantidade;
        EXPECT_TRUE(m->GetVCARGA() == n.v) << n.valor;
        EXPECT_EQ(m->GetVEIC_TARA(), n.t) << n.tara;
    }

    // As quebras do memo viram um "|" só no banco (a linha em branco some) e
    // voltam como quebras.
    tela->MemoInfCpl->setPlainText(QStringLiteral("PRIMEIRA\n\nTERCEIRA"));
    // The loops above ended with date and hour cleared and the quantity at "abc", so these fields
    // are filled again; otherwise the save would store an empty start and a zero quantity.
    tela->dtpDhIniViagem->setDate(QDate(2026, 4, 2));
    tela->dtpHoraIniViagem->setTime(QTime(7, 45));
    tela->EditQCarga->setText(QStringLiteral("12,3456"));
    Aperta(tela->btnSalvar);
    Processa();
    ASSERT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Ultimo().Texto.toStdString();
    // A save that succeeds also leaves for the list, whereas the refused one in the previous test
    // stays on the screen.
    EXPECT_EQ(janela->TelaAtual, TTelaId::MDFe);
    EXPECT_EQ(TextoDe(id, QStringLiteral("INFCPL")), QStringLiteral("PRIMEIRA|TERCEIRA"));
    // Reopened from the database, so the checks below see what was stored and not what was left in
    // the old widgets.
    tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, id, 2);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->MemoInfCpl->toPlainText(), QStringLiteral("PRIMEIRA\nTERCEIRA"));
    EXPECT_EQ(tela->dtpDhIniViagem->date(), QDate(2026, 4, 2));
    EXPECT_EQ(tela->dtpHoraIniViagem->time(), QTime(7, 45));
    EXPECT_EQ(tela->EditQCarga->text(), QStringLiteral("12,3456"));
}

// The order of the route is data in itself, so the test compares the whole sequence after each
// move and not just the presence of the UFs.
TEST_F(MDFCadastroTela, PercursoSobeEDesceComAUFSelecionada)
{
    const int id = Manifesto(6, 0, QStringLiteral("2026-04-01"));
    TMDFCadastroView* tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, id, 2);
    ASSERT_NE(tela, nullptr);
    EXPECT_FALSE(tela->btnPercursoSubir->isEnabled());

    // A UF é escolhida e adicionada pelo teclado, na ordem da viagem.
    tela->PageControl1->setCurrentWidget(tela->TabSheetPercurso);
    for (const char* uf : {"PR", "SP"}) {
        // The item is found by its text, so the test does not depend on where the UF sits in the
        // combo.
        tela->ComboBoxPercursoUF->setCurrentIndex(tela->ComboBoxPercursoUF->findText(QString::fromLatin1(uf)));
        Aperta(tela->btnPercursoAdicionar);
    }
    ASSERT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Ultimo().Texto.toStdString();
    EXPECT_EQ(tela->GroupBoxPercurso->title(), QStringLiteral("UFs de percurso (2 de 25)"));
    EXPECT_TRUE(tela->btnPercursoSubir->isEnabled());
    // Reads the rows from the buffer at each call, so each comparison sees the order after the
    // latest button press.
    const auto ordem = [&] {
        QStringList r;
        for (int l = 0; l < tela->BufPercurso->rowCount(); ++l) r << Celula(tela->BufPercurso, l, QStringLiteral("UFPER"));
        return r;
    };
    EXPECT_EQ(ordem(), (QStringList{QStringLiteral("PR"), QStringLiteral("SP")}));

    // Subir na primeira não faz nada; descer a primeira a leva para o fim, selecionada.
    tela->DBGridPercurso->setCurrentIndex(
        tela->BufPercurso->index(0, ColunaDoCampo(tela->BufPercurso, QStringLiteral("UFPER"))));
    Aperta(tela->btnPercursoSubir);
    EXPECT_EQ(ordem(), (QStringList{QStringLiteral("PR"), QStringLiteral("SP")}));
    Aperta(tela->btnPercursoDescer);
    EXPECT_EQ(ordem(), (QStringList{QStringLiteral("SP"), QStringLiteral("PR")}));
    EXPECT_EQ(tela->DBGridPercurso->currentIndex().row(), 1);
    // Tells whether the selection followed the moved UF. With PR selected on the last row nothing
    // changes; had the selection stayed on row 0, SP would move down and the order would return to
    // PR, SP.
    Aperta(tela->btnPercursoDescer);
    EXPECT_EQ(ordem(), (QStringList{QStringLiteral("SP"), QStringLiteral("PR")}));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// O tipo do emitente trocado na tela e ainda não gravado vale para a chave
// lançada: transportadora (1) escolhida na tela aceita a chave de CT-e, e o
// tipo fica gravado junto com ela.
TEST_F(MDFCadastroTela, ChaveDeCTeAceitaPeloTipoDoEmitenteEscolhidoNaTela)
{
    const int id = Manifesto(9, 0, QStringLiteral("2026-04-01"));
    // A municipality with no keys: the type can then change without a refusal, and the single
    // model 57 key counted at the end can only be the one added here.
    Descarga(id, 57, 0);
    TMDFCadastroView* tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, id, 2);
    ASSERT_NE(tela, nullptr);
    ASSERT_EQ(Codigo(tela->ComboBoxTpEmit), 2);
    tela->ComboBoxTpEmit->setFocus();
    QTest::keyClick(tela->ComboBoxTpEmit, Qt::Key_Up);
    Processa();
    ASSERT_EQ(Codigo(tela->ComboBoxTpEmit), 1);
    ASSERT_EQ(Inteiro(QStringLiteral("SELECT TPEMIT FROM MDFE WHERE ID = %1").arg(id)), 2); // ainda não gravado

    // Chave de CT-e (modelo 57) com o dígito verificador certo.
    QString chave = QStringLiteral("3526041234567800019557001000000001112345678");
    // Modulo 11 check digit: weights 2 to 9 run from right to left and start again at 2, and a
    // remainder of 0 or 1 gives digit 0. For these 43 digits the sum is 649, which is 59 times 11,
    // so the remainder is 0 and the 44th digit is 0.
    int soma = 0, peso = 2;
    for (int i = chave.size() - 1; i >= 0; --i) {
        soma += chave.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    chave += QString::number(resto < 2 ? 0 : 11 - resto);

    tela->PageControl1->setCurrentWidget(tela->TabSheetDocumentos);
    // Reloads the municipality list so that the one inserted by SQL is current when the key is
    // added.
    tela->CarregaListaDescarga(0);
    Processa();
    dialogos.Limpa();
    tela->EditDocChave->setText(chave);
    Aperta(tela->btnDocAdicionar);
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_DESC_DOC WHERE MODELO = 57")), 1);
    // Salvar was not pressed: adding the key is what stored the type. A CT-e key kept under the
    // old type 2 would be the very mix that the type change refuses.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT TPEMIT FROM MDFE WHERE ID = %1").arg(id)), 1);
}

// Removing a municipality takes its keys along, so the question has to state how many will be
// lost. The second half checks how a pasted key is tidied.
TEST_F(MDFCadastroTela, MunicipioComChavesSaiComElasDepoisDaPerguntaQueAsConta)
{
    const int id = Manifesto(7, 0, QStringLiteral("2026-04-01"));
    Descarga(id, 55, 3);
    TMDFCadastroView* tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, id, 2);
    ASSERT_NE(tela, nullptr);
    tela->PageControl1->setCurrentWidget(tela->TabSheetDocumentos);
    Processa();
    EXPECT_EQ(tela->GroupBoxDescarga->title(), QStringLiteral("Municípios de descarga (1 de 1000)"));
    EXPECT_EQ(tela->GroupBoxDoc->title(), QStringLiteral("Documentos do município (3 de 20000)"));
    EXPECT_TRUE(tela->EditDocChave->isEnabled());

    // The answer is prepared before the click because the question is asked while the click is
    // being handled.
    dialogos.RespondeConfirma(true);
    Aperta(tela->btnDescargaExcluir);
    ASSERT_EQ(dialogos.Dialogos().size(), 1) << dialogos.Dialogos().first().Texto.toStdString();
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Excluir município de descarga"));
    EXPECT_EQ(dialogos.Ultimo().Texto,
              QStringLiteral("O município \"CURITIBA\" será removido do MDF-e COM as 3 chave(s) lançadas nele. Confirma?"));
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_DESC_DOC")), 0);
    EXPECT_EQ(tela->GroupBoxDescarga->title(), QStringLiteral("Municípios de descarga (0 de 1000)"));
    // With the only municipality gone, the key area returns to the state of a new manifest, and
    // the buttons that need a selection are disabled too.
    EXPECT_EQ(tela->GroupBoxDoc->title(), QStringLiteral("Documentos do município (nenhum município selecionado)"));
    EXPECT_FALSE(tela->EditDocChave->isEnabled());
    EXPECT_FALSE(tela->btnDocAdicionar->isEnabled());
    EXPECT_FALSE(tela->btnDescargaExcluir->isEnabled());

    // A chave colada com prefixo e pontos fica só com os dígitos.
    Descarga(id, 55, 0);
    // The new municipality went straight into the database, so the screen knows it only after this
    // reload.
    tela->CarregaListaDescarga(0);
    tela->EditDocChave->setText(QStringLiteral("NFe 3526.0412.3456"));
    // Setting the text from code does not make the field lose focus, so the exit handler is called
    // by hand.
    tela->EditDocChaveExit();
    EXPECT_EQ(tela->EditDocChave->text(), QStringLiteral("352604123456"));
    // The tidied text has 12 digits and an access key has 44, so the field is marked invalid but
    // the digits stay for the user to complete.
    EXPECT_EQ(CorFundo(tela->EditDocChave), CorCampoInvalido);
}

// Covers the link between who is responsible for the insurance and the document field, and the
// deletion question for a policy that has no number to be named by.
TEST_F(MDFCadastroTela, SeguroDoContratanteLigaODocumentoEAApoliceSemNumeroPeloNomeDaSeguradora)
{
    const int id = Manifesto(8, 0, QStringLiteral("2026-04-01"));
    // RETURNING ID gives the key of the new policy, which the endorsement row below needs as its
    // parent.
    const int seguro = InsereID(
        QStringLiteral("INSERT INTO MDFE_SEGURO (ID_MDFE, RESPSEG, XSEG) VALUES (%1, 1, 'SEGURADORA X') RETURNING ID")
            .arg(id));
    banco.Executa(QStringLiteral("INSERT INTO MDFE_SEGURO_AVERB (ID_MDFE_SEGURO, NAVER) VALUES (%1, 'A1')").arg(seguro));
    TMDFCadastroView* tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, id, 2);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->GroupBoxAverb->title(), QStringLiteral("Averbações da apólice (1 de 990)"));
    EXPECT_FALSE(tela->EditSeguroRespDoc->isEnabled());

    // Chosen by the stored code and not by position: code 2 needs the document of the responsible
    // party, code 1 does not.
    tela->ComboBoxSeguroResp->setCurrentIndex(tela->ComboBoxSeguroResp->findData(2));
    EXPECT_TRUE(tela->EditSeguroRespDoc->isEnabled());
    tela->EditSeguroRespDoc->setText(QStringLiteral("12345678909"));
    tela->ComboBoxSeguroResp->setCurrentIndex(tela->ComboBoxSeguroResp->findData(1));
    EXPECT_FALSE(tela->EditSeguroRespDoc->isEnabled());
    // Going back to code 1 also empties the field, so a document typed under code 2 is not left
    // behind in a disabled control.
    EXPECT_TRUE(tela->EditSeguroRespDoc->text().isEmpty());

    dialogos.RespondeConfirma(false);
    Aperta(tela->btnSeguroExcluir);
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("A apólice \"SEGURADORA X\" será removida do MDF-e COM as 1 "
                                                      "averbação(ões) lançadas nela. Confirma?"));
    // The answer was no, so the question alone must not have removed anything.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE_SEGURO")), 1);
}

// Each handler that adds a child row needs a manifest id to attach it to, so with id 0 it must
// stop at its own message.
TEST_F(MDFCadastroTela, SemMDFeGravadoCadaListaPedeParaGravarAntes)
{
    // A tela sem manifesto (o rascunho não pôde ser gravado).
    TMDFCadastroView tela;
    // The view is built directly in mode 0, without the main window, because opening it there in
    // mode 1 would store a draft and give it an id.
    tela.SetModo(0);
    tela.Iniciar();
    ASSERT_EQ(tela.GetID(), 0);
    // Pairs each handler with its own name, since the dialog title is expected to be the class
    // name, a dash and the handler name. The name also identifies the failing case.
    const struct {
        void (TMDFCadastroView::*tratador)();
        const char* nome;
        const char* aviso;
    } casos[] = {
        {&TMDFCadastroView::btnCarregaAdicionarClick, "btnCarregaAdicionarClick",
         "Grave o MDF-e antes de incluir municípios de carregamento!"},
        {&TMDFCadastroView::btnPercursoAdicionarClick, "btnPercursoAdicionarClick",
         "Grave o MDF-e antes de incluir UFs de percurso!"},
        {&TMDFCadastroView::btnCondutorAdicionarClick, "btnCondutorAdicionarClick",
         "Grave o MDF-e antes de incluir condutores!"},
        {&TMDFCadastroView::btnReboqueAdicionarClick, "btnReboqueAdicionarClick",
         "Grave o MDF-e antes de incluir reboques!"},
        {&TMDFCadastroView::btnDescargaAdicionarClick, "btnDescargaAdicionarClick",
         "Grave o MDF-e antes de incluir municípios de descarga!"},
        {&TMDFCadastroView::btnDocAdicionarClick, "btnDocAdicionarClick",
         "Grave o MDF-e antes de incluir documentos transportados!"},
        {&TMDFCadastroView::btnDocBuscarClick, "btnDocBuscarClick", "Grave o MDF-e antes de buscar documentos!"},
        {&TMDFCadastroView::btnSeguroAdicionarClick, "btnSeguroAdicionarClick",
         "Grave o MDF-e antes de incluir seguros!"},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        (tela.*c.tratador)();
        ASSERT_EQ(dialogos.Dialogos().size(), 1) << c.nome;
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TMDFCadastroView - ") + QString::fromLatin1(c.nome));
        EXPECT_EQ(dialogos.Ultimo().Texto, QString::fromUtf8(c.aviso));
    }
    // A averbação, o Salvar e os botões de excluir e mover não fazem nada.
    dialogos.Limpa();
    tela.btnAverbAdicionarClick();
    // Even Salvar stays silent here, and the final count shows that it does not create a manifest
    // as a side effect.
    tela.btnSalvarClick();
    tela.btnPercursoDescerClick();
    tela.btnCarregaExcluirClick();
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE")), 0);
}

// A volta do Tab em cada aba: cada controle à vista alcançado uma vez, em
// ordem de leitura.
TEST_F(MDFCadastroTela, TabPassaUmaVezPorCadaControleDeCadaAba)
{
    TMDFCadastroView* tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, 0, 1);
    ASSERT_NE(tela, nullptr);
    // Qt gives keyboard focus only to widgets in the active window, so without this the Tab
    // presses could not be followed.
    QApplication::setActiveWindow(tela->window());
    EXPECT_EQ(roda_e_tab::FaltasDoTab(tela).join(QLatin1Char('\n')).toStdString(), "");
}

// Disabled controls are skipped by Tab, so the manifest is filled first to have as many fields and
// buttons enabled as possible before each tab page is walked.
TEST_F(MDFCadastroTela, TodoCampoEBotaoDeCadaAbaSeAlcancaPeloTab)
{
    const int id = Manifesto(9, 0, QStringLiteral("2026-04-01"));
    const int descarga = Descarga(id, 55, 1);
    (void)descarga;
    banco.Executa(QStringLiteral("INSERT INTO MDFE_PERCURSO (ID_MDFE, UFPER) VALUES (%1, 'PR')").arg(id));
    // A second UF gives the route two rows, so moving up and down has something to act on.
    banco.Executa(QStringLiteral("INSERT INTO MDFE_PERCURSO (ID_MDFE, UFPER) VALUES (%1, 'SC')").arg(id));
    // Code 2 is what enables the document field of the insurance, which would otherwise be out of
    // reach for Tab.
    banco.Executa(QStringLiteral("INSERT INTO MDFE_SEGURO (ID_MDFE, RESPSEG, XSEG) VALUES (%1, 2, 'X')").arg(id));
    TMDFCadastroView* tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, id, 2);
    ASSERT_NE(tela, nullptr);
    for (int aba = 0; aba < tela->PageControl1->count(); ++aba) {
        tela->PageControl1->setCurrentIndex(aba);
        Processa();
        // Comparing joined names with an empty text makes a failure list the controls left out,
        // together with the title of their tab page.
        EXPECT_EQ(ForaDoTab(tela, tela->btnFecha).join(", ").toStdString(), "") << tela->PageControl1->tabText(aba).toStdString();
    }
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// O MDF-e novo vem com o RNTRC da empresa, como o CT-e; nenhum campo mostra
// "NULL" (o início da viagem vazio fica em branco), novo ou aberto de novo.
TEST_F(MDFCadastroTela, NovoTrazORNTRCENenhumCampoMostraNULL)
{
    GravaConfig(QStringLiteral("NF_RNTRC"), QStringLiteral("12345678"));
    // Set in the live object as well as in the stored configuration, so the new manifest finds the
    // same value in either place.
    Config->SetNFRNTRC(QStringLiteral("12345678"));
    TMDFCadastroView* tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, 0, 1);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->EditRNTRC->text(), QStringLiteral("12345678"));
    const int id = tela->GetID();
    ASSERT_GT(id, 0);
    // Already in the database before any exit or save: the company's value is part of the draft as
    // it is born.
    EXPECT_EQ(TextoDe(id, QStringLiteral("RNTRC")), QStringLiteral("12345678"));

    // The first round examines the screen opened above. The second leaves with Esc, which stores
    // the draft, and reopens it, so the empty start of the trip is also checked after a trip
    // through the database.
    for (int modo : {1, 2}) {
        SCOPED_TRACE(modo == 1 ? "novo" : "aberto de novo");
        if (modo == 2) {
            Tecla(Qt::Key_Escape);
            Processa();
            tela = Abre<TMDFCadastroView>(TTelaId::MDFeCadastro, id, 2);
            ASSERT_NE(tela, nullptr);
        }
        EXPECT_TRUE(tela->dtpDhIniViagem->Vazia());
        EXPECT_TRUE(tela->dtpHoraIniViagem->Vazia());
        QStringList comNULL;
        // The search goes down through all levels, so line edits inside composite controls are
        // covered too. The parent's name is reported because such inner editors say little by
        // their own.
        for (QLineEdit* e : tela->findChildren<QLineEdit*>())
            if (e->text().contains(QStringLiteral("NULL"), Qt::CaseInsensitive))
                comNULL << e->parentWidget()->objectName() + QLatin1Char('/') + e->objectName() + QStringLiteral(": ") +
                               e->text();
        EXPECT_TRUE(comNULL.isEmpty()) << comNULL.join(QLatin1Char('\n')).toStdString();
        // Vazia tells the state of the control and this tells what the user sees; a control could
        // count as empty and still display some text.
        EXPECT_TRUE(tela->dtpDhIniViagem->text().trimmed().isEmpty()) << tela->dtpDhIniViagem->text().toStdString();
        EXPECT_TRUE(tela->dtpHoraIniViagem->text().trimmed().isEmpty()) << tela->dtpHoraIniViagem->text().toStdString();
    }
}

}  // namespace mdf_cadastro_tela_test
