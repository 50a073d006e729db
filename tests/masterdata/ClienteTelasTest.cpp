// Telas de clientes: lista, cadastro e controlador, dirigidos sem tela.
#include "widgets/libBotao.h"
#include "masterdata/controller.cliente.h"
#include "masterdata/model.cliente.h"
#include "masterdata/model.fornecedor.h"
#include "masterdata/view.busca_fornecedor.h"
#include "masterdata/view.cliente.h"
#include "masterdata/view.cliente_cadastro.h"
#include "platform/ValidaIE.h"
#include "tests/support/RodaETab.h"
#include "tests/masterdata/ClienteFornecedorTelas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace cliente_telas_test {

namespace {

// Drives the client screens inside a test main window, with no user present. Abre() opens a screen
// by its identifier, with a record ID and a mode: 1 creates, 2 edits. Most tests call the click
// handlers directly, then read the fields, the messages collected in dialogos and the rows in the
// database. A handler that leads to another screen is followed by Processa() before
// janela->TelaAtual or FrameAtual is read.
class ClienteTelas : public TesteTelasPessoas {
protected:
    // Saves through the model, bypassing the rules of the form, so a test can store states the
    // form would not compute, such as indicator 1 with no IE. The default 9 is "Não Contribuinte",
    // and a date left out is stored as NULL.
    int InsereCliente(const QString& razao, const QString& cnpj = {}, int indIE = 9, const QDate& nascimento = {})
    {
        auto c = NovoCliente();
        c->SetRAZAO(razao);
        c->SetCNPJ(cnpj);
        c->SetUF("PR");
        c->SetMUNICIPIO("CURITIBA");
        c->SetCOD_MUNIC(4106902);
        c->SetINDIEDEST(int16_t(indIE));
        c->SetNASCIMENTO(nascimento);
        int id = 0;
        EXPECT_TRUE(NovoClienteModel()->DefinirCliente(c).DefinirOperacao(1).salvar(id));
        return id;
    }
    // ID 0 with mode 1 is a blank form. The result can be null if another screen opened instead,
    // so each test asserts it first.
    TClienteCadastroView* Novo() { return Abre<TClienteCadastroView>(TTelaId::ClienteCadastro, 0, 1); }
};

// A volta do Tab no cadastro: cada controle à vista alcançado uma vez, em
// ordem de leitura.
TEST_F(ClienteTelas, TabPassaUmaVezPorCadaControle)
{
    TClienteCadastroView* tela = Novo();
    ASSERT_NE(tela, nullptr);
    // Qt gives keyboard focus only inside the active window, and the Tab walk depends on it.
    QApplication::setActiveWindow(tela->window());
    // FaltasDoTab() returns the problems it found as text. Comparing the joined list with ""
    // prints each one when the test fails.
    EXPECT_EQ(roda_e_tab::FaltasDoTab(tela).join(QLatin1Char('\n')).toStdString(), "");
    // Com os dados que as habilitam, as buscas (CNPJ, CEP pelo logradouro,
    // endereço pelo CEP) também estão no Tab, cada uma depois do seu campo.
    tela->EditCNPJ->setText(QStringLiteral("11.222.333/0001-81"));
    tela->EditLogradouro->setText(QStringLiteral("RUA DAS FLORES"));
    tela->EditBairro->setText(QStringLiteral("CENTRO"));
    tela->EditCEP->setText(QStringLiteral("80010000"));
    for (const char* nome : {"btnBuscaCNPJ", "btnBuscaCEPLogr", "btnBuscaCep"}) {
        // Found by object name so that a failure can say which button it was.
        auto* b = tela->findChild<TBotao*>(QString::fromLatin1(nome));
        ASSERT_NE(b, nullptr) << nome;
        EXPECT_TRUE(b->isEnabled()) << nome;
    }
    // The second round matters because Tab skips disabled buttons: the first one could not have
    // noticed these three out of place.
    EXPECT_EQ(roda_e_tab::FaltasDoTab(tela).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(ClienteTelas, CadastroNovoComecaLimpo)
{
    auto* tela = Novo();
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->LabelTitulo->text(), "Criando novo cliente...");
    EXPECT_EQ(tela->EditLimite->text(), "0,00");
    EXPECT_TRUE(tela->dtpNascimento->Vazia());
    // Sem município escolhido, nenhum código (nem "0000000").
    EXPECT_EQ(tela->LabelCodMunicValor->text(), "");
    // The three lookups stay off until the form has the data they would send.
    EXPECT_FALSE(tela->btnBuscaCNPJ->isEnabled());
    EXPECT_FALSE(tela->btnBuscaCep->isEnabled());
    EXPECT_FALSE(tela->btnBuscaCEPLogr->isEnabled());
    EXPECT_EQ(tela->ComboBoxUF->currentText(), "PR");
    // The two cities of PR that the other tests pick from this list, CURITIBA and LONDRINA.
    EXPECT_EQ(tela->ComboBoxMunicipio->count(), 2);
    EXPECT_EQ(tela->ComboBoxIndIEDest->currentText(), "Não Contribuinte");
    EXPECT_EQ(tela->ComboBoxEstadoCivil->count(), 5);
    EXPECT_EQ(tela->LabelObs->text(), "Observações: Restam 1.024 caracteres.");
    tela->MemoObs->setPlainText("abc");
    // 1,024 allowed less the 3 typed gives 1,021; the label follows the text as it changes.
    EXPECT_EQ(tela->LabelObs->text(), "Observações: Restam 1.021 caracteres.");
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());
}

// O cliente novo começa no estado da empresa (com os municípios dele); o
// cliente aberto para alteração fica com o seu.
TEST_F(ClienteTelas, CadastroNovoComecaNoEstadoDaEmpresa)
{
    const int id = InsereCliente("DE CURITIBA");
    // Must come before Novo(), because the form takes the company's state when it opens.
    Config->SetUF("SC");
    auto* tela = Novo();
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->ComboBoxUF->currentText(), "SC");
    // ASSERT protects the itemText(0) below from an empty list.
    ASSERT_EQ(tela->ComboBoxMunicipio->count(), 1);
    EXPECT_EQ(tela->ComboBoxMunicipio->itemText(0), QStringLiteral("FLORIANÓPOLIS"));

    auto* edicao = Abre<TClienteCadastroView>(TTelaId::ClienteCadastro, id, 2);
    ASSERT_NE(edicao, nullptr);
    // The stored state wins over the company's, which is SC at this point.
    EXPECT_EQ(edicao->ComboBoxUF->currentText(), "PR");
    EXPECT_EQ(edicao->ComboBoxMunicipio->currentText(), "CURITIBA");
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());
}

// Digita() types into the first control and then moves on to the third argument, so the checks
// made on leaving a field run as they would for a user. The steps share one form, and each starts
// from what the previous one left.
TEST_F(ClienteTelas, DocumentosEnquantoDigita)
{
    auto* tela = Novo();
    ASSERT_NE(tela, nullptr);
    // CPF válido digitado na caixa do CNPJ vai para a caixa do CPF.
    Digita(tela->EditCNPJ, CPFValido, tela->EditRazao);
    EXPECT_EQ(tela->EditCPF->text(), "529.982.247-25");
    EXPECT_EQ(tela->EditCNPJ->text(), "");
    EXPECT_EQ(CorFundo(tela->EditCPF), CorCampoValido);
    // The box that lost its content must not stay red: the number was valid, just in the wrong
    // place.
    EXPECT_NE(CorFundo(tela->EditCNPJ), CorCampoInvalido);

    // CNPJ válido: formatado e verde; busca liberada.
    Digita(tela->EditCNPJ, CNPJValido, tela->EditRazao);
    EXPECT_EQ(tela->EditCNPJ->text(), "11.222.333/0001-81");
    EXPECT_EQ(CorFundo(tela->EditCNPJ), CorCampoValido);
    EXPECT_TRUE(tela->btnBuscaCNPJ->isEnabled());

    // CNPJ inválido: vermelho.
    Digita(tela->EditCNPJ, "11222333000182", tela->EditRazao);
    EXPECT_EQ(CorFundo(tela->EditCNPJ), CorCampoInvalido);
    // The lookup follows the validity of the number, so the button that was on for ...81 goes off
    // again for ...82.
    EXPECT_FALSE(tela->btnBuscaCNPJ->isEnabled());

    // CNPJ digitado na caixa do CPF vai para a do CNPJ.
    Digita(tela->EditCPF, CNPJValido2, tela->EditRazao);
    // The moved number replaces the invalid one that was still in the CNPJ box.
    EXPECT_EQ(tela->EditCNPJ->text(), "11.444.777/0001-61");
    EXPECT_EQ(tela->EditCPF->text(), "");

    // Documento já usado por outro cliente: só marcado.
    InsereCliente("JA EXISTE", CNPJValido);
    // The same number was green a moment ago. It turns red now because the other client was
    // inserted with the form already open, so the search for repeats runs each time the field is
    // left.
    Digita(tela->EditCNPJ, CNPJValido, tela->EditRazao);
    EXPECT_EQ(CorFundo(tela->EditCNPJ), CorCampoInvalido);
    // Leaving the field only marks it; the message and the refusal come when saving.
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());

    // Nome repetido: vermelho, mas não impede salvar.
    Digita(tela->EditRazao, "ja existe", tela->EditLogradouro);
    EXPECT_EQ(tela->EditRazao->text(), "JA EXISTE");
    // Sair da Razão não escreve na Fantasia: ela tem só o que se digita nela.
    EXPECT_EQ(tela->EditFantasia->text(), "");
    Digita(tela->EditFantasia, "loja itapeva", tela->EditLogradouro);
    EXPECT_EQ(tela->EditFantasia->text(), "LOJA ITAPEVA");
    // The red comes from the repeated name and survives the edit of another field. It clears when
    // the name itself changes.
    EXPECT_EQ(CorFundo(tela->EditRazao), CorCampoInvalido);
    Digita(tela->EditRazao, "nome novo", tela->EditLogradouro);
    EXPECT_EQ(CorFundo(tela->EditRazao), CorCampoValido);

    // Número vazio vira S/N.
    Digita(tela->EditNumero, "", tela->EditBairro);
    EXPECT_EQ(tela->EditNumero->text(), "S/N");
}

TEST_F(ClienteTelas, SalvarRecusaDocumentoInvalidoOuRepetido)
{
    InsereCliente("EXISTENTE", CNPJValido);
    auto* tela = Novo();
    ASSERT_NE(tela, nullptr);
    // Filled in so that a missing name cannot be the reason for any refusal below.
    tela->EditRazao->setText("NOVO");

    struct Caso {
        QString cnpj, cpf, mensagem;
    };
    // Two kinds of invalid number for each document: a wrong check digit (...82 for ...81, ...26
    // for ...25) and one digit too few. The last case is valid but already belongs to EXISTENTE,
    // and it is typed with punctuation to show that the comparison ignores it.
    const QList<Caso> casos{
        {"11222333000182", "", "O CNPJ informado não é válido!\rConfira o número antes de salvar."},
        {"1122233300018", "", "O CNPJ informado não é válido!\rConfira o número antes de salvar."},
        {"", "52998224726", "O CPF informado não é válido!\rConfira o número antes de salvar."},
        {"", "5299822472", "O CPF informado não é válido!\rConfira o número antes de salvar."},
        {"11.222.333/0001-81", "",
         "Já existe um cliente cadastrado com essa combinação de CNPJ, CPF e IE!\rConfira os campos em vermelho antes "
         "de salvar."},
    };
    for (const Caso& k : casos) {
        dialogos.Limpa();
        // setText() does not pass through the exit of the field, so saving has to check the
        // documents on its own. Both boxes are set in each round to remove the number of the
        // previous case.
        tela->EditCNPJ->setText(k.cnpj);
        tela->EditCPF->setText(k.cpf);
        tela->btnSalvarClick();
        EXPECT_EQ(dialogos.Avisos(), QStringList{QString(k.mensagem).replace('\r', QChar(13))}) << k.cnpj.toStdString();
        EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith("TClienteCadastroView - btnSalvarClick: Linha: "));
    }
    EXPECT_EQ(CorFundo(tela->EditCNPJ), CorCampoInvalido);
    // The counter client and EXISTENTE: none of the five attempts was stored.
    EXPECT_EQ(NovoClienteModel()->TotalRegistros(), 2);
}

TEST_F(ClienteTelas, IndicadorDaIE)
{
    // Checks the sample before using it. If it were not valid for PR, the failures below would
    // blame the form.
    ASSERT_TRUE(IEEhValida(IEParana, "PR"));
    auto* tela = Novo();
    ASSERT_NE(tela, nullptr);
    // Looked up by its code, so the order of the list does not matter. The codes used here are 1
    // for contributor, 2 for exempt and 9 for non-contributor.
    const int isento = tela->ComboBoxIndIEDest->findData(2);

    // "isento" com UF: verde e "Isento".
    Digita(tela->EditIE, "isento", tela->EditRazao);
    EXPECT_EQ(tela->EditIE->text(), "ISENTO");
    EXPECT_EQ(CorFundo(tela->EditIE), CorCampoValido);
    EXPECT_EQ(tela->ComboBoxIndIEDest->currentData().toInt(), 2);

    // IE válida: contribuinte; inválida: vermelho, e sem CNPJ "Não Contribuinte".
    Digita(tela->EditIE, IEParana, tela->EditRazao);
    EXPECT_EQ(CorFundo(tela->EditIE), CorCampoValido);
    EXPECT_EQ(tela->ComboBoxIndIEDest->currentData().toInt(), 1);
    Digita(tela->EditIE, "1234567851", tela->EditRazao);
    EXPECT_EQ(CorFundo(tela->EditIE), CorCampoInvalido);
    EXPECT_EQ(tela->ComboBoxIndIEDest->currentData().toInt(), 9);

    // Sem UF: cor padrão e o indicador fica como está.
    tela->ComboBoxUF->setCurrentIndex(-1);
    // The rules of an IE depend on the state. With none selected the number can be called neither
    // valid nor invalid, so neither colour is used.
    Digita(tela->EditIE, IEParana, tela->EditRazao);
    EXPECT_NE(CorFundo(tela->EditIE), CorCampoValido);
    EXPECT_NE(CorFundo(tela->EditIE), CorCampoInvalido);
    // The 9 left by the invalid IE above is still there, although the IE now typed would give 1 in
    // PR.
    EXPECT_EQ(tela->ComboBoxIndIEDest->currentData().toInt(), 9);

    // Escolhido à mão, o indicador não muda mais.
    LocalizaCombo(tela->ComboBoxUF, "PR");
    // Changes the form makes by itself do not count as a manual choice; only a change to the
    // indicator list does.
    EXPECT_FALSE(tela->IndIEDestManual);
    tela->ComboBoxIndIEDest->setCurrentIndex(isento);
    EXPECT_TRUE(tela->IndIEDestManual);
    Digita(tela->EditIE, IEParana, tela->EditRazao);
    EXPECT_EQ(CorFundo(tela->EditIE), CorCampoValido);
    // The valid IE would suggest 1, but the manual choice of 2 stays. The colour is still updated.
    EXPECT_EQ(tela->ComboBoxIndIEDest->currentData().toInt(), 2);
}

TEST_F(ClienteTelas, SalvaIsentoSemDataEAbreALista)
{
    auto* tela = Novo();
    ASSERT_NE(tela, nullptr);
    Digita(tela->EditRazao, "cliente isento", tela->EditIE);
    Digita(tela->EditIE, "ISENTO", tela->EditLogradouro);
    LocalizaCombo(tela->ComboBoxMunicipio, "LONDRINA");
    // The exit handler is called by hand because the list was changed from code and not by leaving
    // it.
    tela->ComboBoxMunicipioExit();
    EXPECT_EQ(tela->LabelCodMunicValor->text(), "4113700");
    tela->EditLimite->setText("1500,50");
    tela->MemoObs->setPlainText("linha 1\nlinha 2");
    tela->btnSalvarClick();
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join("|").toStdString();
    Processa();

    // The form does not return the ID, so the highest one is taken as the client just inserted.
    const int id = int(banco.Inteiro("SELECT MAX(ID) FROM CLIENTES"));
    ASSERT_GT(id, 1);
    auto c = NovoClienteModel()->find(id);
    // "ISENTO" is not stored as an IE: the field is left empty and indicator 2 carries the
    // information.
    EXPECT_EQ(c->GetIE(), "");
    EXPECT_EQ(c->GetINDIEDEST(), 2);
    EXPECT_EQ(c->GetCOD_MUNIC(), 4113700);
    EXPECT_EQ(c->GetMUNICIPIO(), "LONDRINA");
    // "1500,50" is 1500.50, times 10000 = 15005000 in the raw value.
    EXPECT_EQ(c->GetLIMITE(), Currency::DeBruto(15005000));
    // Line breaks in the notes are stored as "|", the form in which the data object keeps them.
    EXPECT_EQ(c->GetOBS(), "linha 1|linha 2");
    EXPECT_TRUE(Nulo(QStringLiteral("SELECT IE FROM CLIENTES WHERE ID = %1").arg(id)));
    // Sem mexer na data de nascimento: nenhuma data gravada.
    EXPECT_TRUE(Nulo(QStringLiteral("SELECT NASCIMENTO FROM CLIENTES WHERE ID = %1").arg(id)));

    // Sem tela de volta, a lista abre no cliente salvo.
    EXPECT_EQ(janela->TelaAtual, TTelaId::Clientes);
    // qobject_cast gives null if another screen is showing, and the ASSERT stops before the
    // pointer is used.
    auto* lista = qobject_cast<TClienteView*>(janela->FrameAtual.data());
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->IDAtual(), id);
}

TEST_F(ClienteTelas, SalvaEVoltaATelaQueChamou)
{
    // Set before the form opens, as a calling screen would do. The form reports this destination
    // and goes back there after saving, where otherwise it would open the list.
    janela->TelaRetorno = TTelaId::FechamentoVenda;
    janela->IDRetorno = 77;
    auto* tela = Novo();
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->TelaRetorno(), TTelaId::FechamentoVenda);
    tela->dtpNascimento->SetData(QDate(2001, 2, 3));
    Digita(tela->EditRazao, "para a venda", tela->EditLogradouro);
    tela->btnSalvarClick();
    Processa();
    const int id = int(banco.Inteiro("SELECT MAX(ID) FROM CLIENTES"));
    EXPECT_EQ(NovoClienteModel()->find(id)->GetNASCIMENTO(), QDate(2001, 2, 3));

    EXPECT_EQ(janela->TelaAtual, TTelaId::FechamentoVenda);
    auto* volta = dynamic_cast<TTelaRetornoTeste*>(janela->FrameAtual.data());
    ASSERT_NE(volta, nullptr);
    // The calling screen gets back two different IDs: the client just created and its own record,
    // 77, which must return unchanged. It reopens in mode 2 to continue with that record.
    EXPECT_EQ(volta->IDSelecionado, id);
    EXPECT_EQ(volta->IDTela, 77);
    EXPECT_EQ(volta->ModoTela, 2);
}

TEST_F(ClienteTelas, EditaEConflitoDeVersao)
{
    const int id = InsereCliente("EDITAVEL", CNPJValido, 1); // 1 difere do calculado (sem IE: 2)
    auto* tela = Abre<TClienteCadastroView>(TTelaId::ClienteCadastro, id, 2);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("Editando cliente: %1 - EDITAVEL").arg(id));
    EXPECT_EQ(tela->EditCNPJ->text(), "11.222.333/0001-81");
    EXPECT_EQ(tela->ComboBoxMunicipio->currentText(), "CURITIBA");
    EXPECT_EQ(tela->ComboBoxIndIEDest->currentData().toInt(), 1);
    // With a CNPJ and no IE the form would compute 2, but 1 is stored. The difference is taken as
    // a manual choice, so opening and saving the client does not overwrite it.
    EXPECT_TRUE(tela->IndIEDestManual);
    EXPECT_EQ(tela->EditLimite->text(), "0,00");

    // Outro terminal salva antes.
    auto outro = NovoClienteModel()->find(id);
    outro->SetFANTASIA("OUTRO TERMINAL");
    // This takes the row to version 2 while the open form still holds version 1.
    ASSERT_TRUE(NovoClienteModel()->DefinirCliente(outro).DefinirOperacao(2).salvar());

    tela->EditFantasia->setText("DESTA TELA");
    tela->btnSalvarClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{MsgAlterado});
    // The text of the first terminal stays. The form remains open, so what was typed in it is not
    // lost.
    EXPECT_EQ(NovoClienteModel()->find(id)->GetFANTASIA(), "OUTRO TERMINAL");
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::ClienteCadastro); // ficou no cadastro

    // Modo 2 sem ID; modo desconhecido.
    dialogos.Limpa();
    // Both calls are wrong on purpose: mode 2 needs an ID to load, and 7 is not a known mode. Each
    // gives its own warning.
    Abre<TClienteCadastroView>(TTelaId::ClienteCadastro, 0, 2);
    Abre<TClienteCadastroView>(TTelaId::ClienteCadastro, 0, 7);
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{"Não foi informado o ID para a alteração do Cliente!", "Ação inválida!"}));
}

// O cliente que veio de um XML com o código IBGE certo e o nome escrito de
// outro jeito abre no município do código; sem município, nenhum código.
TEST_F(ClienteTelas, MunicipioGravadoAbrePeloCodigo)
{
    const int id = InsereCliente("DO XML", CNPJValido, 2);
    // Written in SQL to leave a name that is not in the list beside a code that is. The code
    // decides, so "LONDRINA - PR" opens as LONDRINA.
    banco.Executa(QStringLiteral("UPDATE CLIENTES SET MUNICIPIO = 'LONDRINA - PR', COD_MUNIC = 4113700 WHERE ID = %1").arg(id));
    auto* tela = Abre<TClienteCadastroView>(TTelaId::ClienteCadastro, id, 2);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->ComboBoxMunicipio->currentText(), "LONDRINA");
    EXPECT_EQ(tela->LabelCodMunicValor->text(), "4113700");

    banco.Executa(QStringLiteral("UPDATE CLIENTES SET MUNICIPIO = 'LUGAR NENHUM', COD_MUNIC = 0 WHERE ID = %1").arg(id));
    // Opened again because the row is read when the screen opens. With code 0 and an unknown name
    // nothing is selected, and the code label stays empty.
    tela = Abre<TClienteCadastroView>(TTelaId::ClienteCadastro, id, 2);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->ComboBoxMunicipio->currentIndex(), -1);
    EXPECT_EQ(tela->LabelCodMunicValor->text(), "");
}

TEST_F(ClienteTelas, ConsultaDoCNPJPreencheOCadastro)
{
    // The test service answers with whatever is in Empresa and Endereco and notes each request in
    // Pedidos. Fantasia and the IE are not filled in, to show what the form does with blanks.
    consultas->Empresa.Razao = "EMPRESA CONSULTADA LTDA";
    consultas->Empresa.Logradouro = "RUA DAS FLORES";
    consultas->Empresa.Numero = "100";
    consultas->Empresa.Bairro = "CENTRO";
    consultas->Empresa.CEP = 88010000;
    consultas->Empresa.UF = "SC";
    // Comes without the accent and must still select FLORIANÓPOLIS, from which the form gets code
    // 4205407.
    consultas->Empresa.Municipio = "FLORIANOPOLIS";
    consultas->Empresa.Telefone = "4832221111";
    consultas->Empresa.Abertura = QDate(2010, 3, 4);
    consultas->Empresa.Email = "contato@empresa.com";
    auto* tela = Novo();
    ASSERT_NE(tela, nullptr);
    tela->EditFantasia->setText("JA DIGITADA");
    // A valid number has to be in the box before the lookup is accepted.
    Digita(tela->EditCNPJ, CNPJValido, tela->EditRazao);
    tela->btnBuscaCNPJClick();
    EXPECT_EQ(consultas->Pedidos, QStringList{"CNPJ 11.222.333/0001-81"});
    EXPECT_EQ(tela->EditRazao->text(), "EMPRESA CONSULTADA LTDA");
    EXPECT_EQ(tela->EditFantasia->text(), "JA DIGITADA"); // vazio não substitui
    // The service gives the CEP as the number 88010000 and the form shows it with the hyphen.
    EXPECT_EQ(tela->EditCEP->text(), "88010-000");
    EXPECT_EQ(tela->ComboBoxUF->currentText(), "SC");
    EXPECT_EQ(tela->ComboBoxMunicipio->currentText(), "FLORIANÓPOLIS");
    EXPECT_EQ(tela->LabelCodMunicValor->text(), "4205407");
    // For a company, the opening date goes into the birth date field.
    EXPECT_EQ(tela->dtpNascimento->Data(), QDate(2010, 3, 4));
    EXPECT_EQ(tela->EditEmail->text(), "contato@empresa.com");
    EXPECT_EQ(tela->ComboBoxIndIEDest->currentData().toInt(), 2); // CNPJ sem IE

    // Busca pelo CEP só com o botão liberado (mais de 7 caracteres).
    consultas->Pedidos.clear();
    consultas->Endereco.Logradouro = "AVENIDA BRASIL";
    consultas->Endereco.Bairro = "VILA";
    consultas->Endereco.UF = "PR";
    consultas->Endereco.Municipio = "LONDRINA";
    tela->EditCEP->setText("8601");
    // The handler is called directly, so it has to check the button's state itself: with 4
    // characters no request may leave.
    tela->btnBuscaCepClick();
    EXPECT_TRUE(consultas->Pedidos.isEmpty());
    tela->EditCEP->setText("86010-000");
    tela->btnBuscaCepClick();
    EXPECT_EQ(consultas->Pedidos, QStringList{"CEP 86010-000"});
    EXPECT_EQ(tela->EditLogradouro->text(), "AVENIDA BRASIL");
    // The address is in another state, so the form must change SC to PR and load its cities before
    // LONDRINA can be selected.
    EXPECT_EQ(tela->ComboBoxMunicipio->currentText(), "LONDRINA");
    // The lookup filled in street, district and city, which is what the reverse search, CEP by
    // street, needs.
    EXPECT_TRUE(tela->btnBuscaCEPLogr->isEnabled());
}

// One list goes through positioning, refusals, deactivation, restoring, search and editing in
// sequence, and each step counts on the rows left by the one before. In name order the list starts
// as A, B, C and the counter client, rows 0 to 3.
TEST_F(ClienteTelas, ListaEditaDesativaERestaura)
{
    const int a = InsereCliente("A PRIMEIRO");
    const int b = InsereCliente("B SEGUNDO");
    const int c = InsereCliente("C TERCEIRO");
    auto* lista = Abre<TClienteView>(TTelaId::Clientes, b);
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->IDAtual(), b); // posicionada no ID pedido
    EXPECT_EQ(lista->LabelQTD->text(), "4 registros encontrados.");
    EXPECT_TRUE(lista->DBGridDados->isColumnHidden(4)); // NASCIMENTO escondida
    EXPECT_EQ(lista->DBGridDados->model()->headerData(0, Qt::Horizontal).toString(), "Código");

    // O cliente de balcão não se edita nem se desativa.
    const int linhaBalcao = [&] {
        // The counter client is found by its ID in column 0, so the test does not depend on where
        // sorting puts it.
        for (int r = 0; r < lista->BufDados->rowCount(); ++r)
            if (lista->BufDados->index(r, 0).data().toInt() == 1) return r;
        return -1;
    }();
    ASSERT_GE(linhaBalcao, 0);
    lista->PosicionaLinha(linhaBalcao);
    lista->btnEditarClick();
    lista->btnExcluirClick();
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{"O cliente \"CONSUMIDOR SEM CADASTRO\" não pode ser editado!",
                           "O cliente \"CONSUMIDOR SEM CADASTRO\" não pode ser desativado!"}));
    EXPECT_EQ(lista->BufDados->rowCount(), 4);

    // Desativar a terceira linha deixa o cursor na segunda.
    lista->PosicionaLinha(2);
    // Confirms that row 2 is the client meant, because the click below acts on the current row.
    ASSERT_EQ(lista->IDAtual(), c);
    lista->btnExcluirClick();
    EXPECT_EQ(lista->BufDados->rowCount(), 3);
    // The list reloads after the row is gone and the cursor goes to the row above, from 2 to 1.
    EXPECT_EQ(lista->IDAtual(), b);
    // Desativar a primeira deixa o cursor na nova primeira.
    lista->PosicionaLinha(0);
    ASSERT_EQ(lista->IDAtual(), a);
    lista->btnExcluirClick();
    // There is no row above the first, so the cursor stays at 0, where B is now.
    EXPECT_EQ(lista->LinhaAtual(), 0);
    EXPECT_EQ(lista->IDAtual(), b);

    // Inativos: o botão vira "Restaurar" e reativa.
    lista->CheckBoxThemedAtivos->setChecked(false);
    EXPECT_EQ(lista->btnExcluir->Caption(), "Restaurar");
    // The two clients deactivated above, A and C.
    EXPECT_EQ(lista->BufDados->rowCount(), 2);
    // The same handler as for deletion: with the inactive rows on show it reactivates the client.
    lista->btnExcluirClick();
    EXPECT_EQ(lista->BufDados->rowCount(), 1);
    lista->CheckBoxThemedAtivos->setChecked(true);
    EXPECT_EQ(lista->btnExcluir->Caption(), "Excluir");
    // The counter client, B and the one just restored.
    EXPECT_EQ(lista->BufDados->rowCount(), 3);

    // Busca recarrega na hora; sem linhas os botões ficam desligados.
    lista->LabeledEditBusca->setText("nada disso");
    EXPECT_EQ(lista->BufDados->rowCount(), 0);
    EXPECT_FALSE(lista->btnEditar->isEnabled());
    EXPECT_FALSE(lista->btnExcluir->isEnabled());
    EXPECT_FALSE(lista->btnImprimir->isEnabled());
    lista->btnEditarClick(); // desligado: nada acontece
    // Still the two warnings about the counter client; dialogos was not cleared in between, so a
    // new message would show up here.
    EXPECT_EQ(dialogos.Avisos().size(), 2);

    // Editar abre o cadastro no modo 2.
    lista->LabeledEditBusca->setText("segundo");
    lista->btnEditarClick();
    Processa();
    // The search left B as the only row, and editing takes the current row, so the form opens with
    // that ID.
    auto* cadastro = qobject_cast<TClienteCadastroView*>(janela->FrameAtual.data());
    ASSERT_NE(cadastro, nullptr);
    EXPECT_EQ(cadastro->GetID(), b);
    EXPECT_EQ(cadastro->GetModo(), 2);
}

TEST_F(ClienteTelas, AniversariantesImprimeSoOMesEDepoisListaTodos)
{
    // The print needs this report model in place before the button is clicked.
    GravaModelo("aniversariantes.lrf");
    const QDate hoje = QDate::currentDate();
    InsereCliente("FAZ ANOS", {}, 9, QDate(1990, hoje.month(), 10));
    InsereCliente("OUTRO MES", {}, 9, QDate(1990, hoje.month() % 12 + 1, 10));
    auto* lista = Abre<TClienteView>(TTelaId::Clientes);
    ASSERT_NE(lista, nullptr);
    // Starts at -1 so that a preview that was not called is not mistaken for an empty list.
    int linhasImpressas = -1;
    // Takes the place of the preview and counts the rows during the print. The filter is on only
    // inside the click, so after it returns there would be nothing left to see.
    ImpressaoRelatorio().Visualizador = [&](const TRelatorioPreparado&) {
        linhasImpressas = lista->BufDados->rowCount();
    };
    lista->btnAniversariantesClick();
    EXPECT_EQ(linhasImpressas, 1);
    EXPECT_FALSE(lista->Aniversariantes());
    lista->CarregaDados();
    // The counter client and both others: the birthday filter did not stay on for the next load.
    EXPECT_EQ(lista->BufDados->rowCount(), 3);
}

TEST_F(ClienteTelas, ClonaFornecedorEscolhidoNaBusca)
{
    auto f = NovoFornecedor();
    f->SetRAZAO("FORNECEDOR CLONADO");
    f->SetCNPJ(CNPJValido);
    ASSERT_TRUE(NovoFornecedorModel()->DefinirFornecedor(f).DefinirOperacao(1).salvar());
    auto* lista = Abre<TClienteView>(TTelaId::Clientes);
    ASSERT_NE(lista, nullptr);

    // Esc: nada é clonado.
    AoAbrirJanelaModal([](QWidget* j) { QTest::keyClick(j->findChild<QLineEdit*>("EditBusca"), Qt::Key_Escape); });
    // The search window is modal and holds this call until it closes. That is why the keys to
    // press are registered beforehand, through AoAbrirJanelaModal().
    lista->btnClonarFornecedorClick();
    EXPECT_EQ(NovoClienteModel()->TotalRegistros(), 1);

    AoAbrirJanelaModal([](QWidget* j) {
        auto* busca = j->findChild<QLineEdit*>("EditBusca");
        // Typing narrows the supplier list to the one wanted, and Return chooses it and closes the
        // window.
        QTest::keyClicks(busca, "clonado");
        QTest::keyClick(busca, Qt::Key_Return);
    });
    lista->btnClonarFornecedorClick();
    ASSERT_EQ(NovoClienteModel()->TotalRegistros(), 2);
    const int id = int(banco.Inteiro("SELECT MAX(ID) FROM CLIENTES"));
    // After cloning, the list is already on the new client.
    EXPECT_EQ(lista->IDAtual(), id);
    EXPECT_EQ(NovoClienteModel()->find(id)->GetRAZAO(), "FORNECEDOR CLONADO");
}

TEST_F(ClienteTelas, ControladorAbreTelas)
{
    auto controle = NovoClienteController();
    controle->DefinirOperacao(1).AbreCadastro();
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::ClienteCadastro);

    auto c = NovoCliente();
    c->SetRAZAO("pelo controlador");
    // DefinirVoltaLista(false) saves and leaves the user where they are, useful when the save is
    // one step of another task.
    ASSERT_TRUE(NovoClienteController()->DefinirCliente(c).DefinirOperacao(1).DefinirVoltaLista(false).salvar());
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::ClienteCadastro); // sem voltar à lista

    // Com a volta à lista (o padrão), a lista abre no cliente salvo.
    auto salva = NovoClienteController();
    c->SetRAZAO("outro pelo controlador");
    ASSERT_TRUE(salva->DefinirCliente(c).DefinirOperacao(1).salvar());
    // The controller keeps the ID of the client it saved, so this one is held in a variable and
    // not created inline like the one above.
    EXPECT_GT(salva->GetID(), 1);
    Processa();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Clientes);
    auto* lista = qobject_cast<TClienteView*>(janela->FrameAtual.data());
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->IDAtual(), salva->GetID());
}

} // namespace

}  // namespace cliente_telas_test
