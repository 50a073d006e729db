// Diálogos do objeto de ferramentas: mensagens, perguntas, prompts, seletores,
// calculadora e links, pelo apresentador roteirizado e pelo apresentador Qt.
#include "widgets/QuorApresentadorQt.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "platform/PastaPrograma.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace dialogos_test {

namespace {

using Dialogos = TesteComDialogos;

// Messages need no prepared answer. The scripted presenter records each one in the order shown,
// and the test reads the records back.
TEST_F(Dialogos, MensagensTemLegendaTituloETexto)
{
    Tools->Aviso(Local("TClasse", "metodo", 10), "Cuidado!");
    // The carriage return stays as it is in the record; turning it into a line break is the Qt
    // presenter's work, checked in AvisoMostraLegendaTituloECorpo.
    Tools->Erro(Local("TClasse", "outro", 20), QStringLiteral("Erro ao salvar!\rErro: falhou"));
    Tools->Sucesso(QStringLiteral("Registro salvo."));

    const auto& d = dialogos.Dialogos();
    // Stops the test on a wrong count, before the loop indexes the list.
    ASSERT_EQ(d.size(), 3);
    struct Caso { TTipoDialogo tipo; const char* legenda; const char* titulo; QString texto; };
    // The first two titles are the text built by Local from class, routine and line; Sucesso takes
    // no title and gets a fixed one.
    const Caso casos[] = {
        {TTipoDialogo::Aviso, "Aviso:", "TClasse - metodo: Linha: 10", "Cuidado!"},
        {TTipoDialogo::Erro, "Erro:", "TClasse - outro: Linha: 20", QStringLiteral("Erro ao salvar!\rErro: falhou")},
        {TTipoDialogo::Sucesso, "Informativo:", "Sucesso!", QStringLiteral("Registro salvo.")},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d[i].Tipo, casos[i].tipo);
        EXPECT_EQ(d[i].Legenda, QString::fromUtf8(casos[i].legenda));
        EXPECT_EQ(d[i].Titulo, QString::fromUtf8(casos[i].titulo));
        EXPECT_EQ(d[i].Texto, casos[i].texto);
    }
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Cuidado!"});
}

TEST_F(Dialogos, ConfirmaSoEhVerdadeComSim)
{
    // Answers are queued and used in the order given: yes, no, then a dialog closed without an
    // answer. The last two both come out as false.
    dialogos.RespondeConfirma(true).RespondeConfirma(false).Cancela(TTipoDialogo::Confirma);
    EXPECT_TRUE(Tools->Confirma("Excluir", QStringLiteral("Confirma a exclusão?")));
    EXPECT_FALSE(Tools->Confirma("Excluir", "Outra?"));
    EXPECT_FALSE(Tools->Confirma("Excluir", "Esc"));
    EXPECT_EQ(dialogos.Ultimo().Legenda, QStringLiteral("Confirmação:"));
    EXPECT_EQ(dialogos.Dialogos().first().Texto, QStringLiteral("Confirma a exclusão?"));
}

TEST_F(Dialogos, ConfirmaOpcoesDevolve6_7ou2)
{
    struct Caso { int resposta; bool fecha; int esperado; };
    // With fecha the dialog is cancelled, otherwise resposta is given as the answer. Only 6 and 7
    // pass through for the two options; 2, a cancel and stray values such as 0 and 1 all come out
    // as 2.
    const Caso casos[] = {{6, false, 6}, {7, false, 7}, {2, false, 2}, {0, true, 2}, {0, false, 2}, {1, false, 2}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        if (c.fecha) {
            dialogos.Cancela(TTipoDialogo::ConfirmaOpcoes);
        } else {
            dialogos.RespondeOpcao(c.resposta);
        }
        EXPECT_EQ(Tools->ConfirmaOpcoes("Fundo de Troco", QStringLiteral("O que você quer fazer com o troco da gaveta?"),
                                        "Adicionar troco", "Retirar troco", 2),
                  c.esperado);
    }
    const TDialogoRegistrado d = dialogos.Ultimo();
    EXPECT_EQ(d.Legenda, QStringLiteral("Confirmação:"));
    EXPECT_EQ(d.Titulo, "Fundo de Troco");
    EXPECT_EQ(d.Opcoes, (QStringList{"Adicionar troco", "Retirar troco"}));
    // The last argument of ConfirmaOpcoes is the default button, and it reaches the presenter
    // unchanged.
    EXPECT_EQ(d.Padrao, 2);
}

TEST_F(Dialogos, InputDataComecaHojeSemDataEDevolveODia)
{
    const QDate hoje = QDate::currentDate();
    QDate data;  // data "zero"
    dialogos.RespondeData(QDate(2024, 2, 29));
    EXPECT_TRUE(Tools->InputData("Data inicial", data));
    EXPECT_EQ(data, QDate(2024, 2, 29));
    // A null date makes the calendar start today. The record keeps the starting value as text,
    // hence the format.
    EXPECT_EQ(dialogos.Ultimo().Inicial, hoje.toString("dd/MM/yyyy"));

    // 30/12/1899 is day zero of Delphi dates and counts as no date as well, so the calendar starts
    // today here too.
    QDate antiga(1899, 12, 30);
    dialogos.Cancela(TTipoDialogo::InputData);
    EXPECT_FALSE(Tools->InputData("Data", antiga));
    EXPECT_EQ(antiga, QDate(1899, 12, 30));  // cancelado: fica como estava
    EXPECT_EQ(dialogos.Ultimo().Inicial, hoje.toString("dd/MM/yyyy"));

    QDate dada(2025, 3, 1);
    dialogos.RespondeData(QDate(2025, 3, 2));
    EXPECT_TRUE(Tools->InputData("Data", dada));
    // A real date is offered as the starting value instead of today.
    EXPECT_EQ(dialogos.Ultimo().Inicial, "01/03/2025");
    EXPECT_EQ(dada, QDate(2025, 3, 2));
}

TEST_F(Dialogos, PromptsDeTextoDevolvemAparadoOuMantemAoCancelar)
{
    QString texto = "anterior";
    dialogos.RespondeTexto("  CLIENTE DESISTIU  ");
    // The three flags are, in order, required, lower case and password, as the records below and
    // the second call show.
    EXPECT_TRUE(Tools->InputTexto(QStringLiteral("Justificativa da Exclusão"), texto, true, false, false));
    EXPECT_EQ(texto, "CLIENTE DESISTIU");
    const TDialogoRegistrado d = dialogos.Ultimo();
    EXPECT_EQ(d.Tipo, TTipoDialogo::InputTexto);
    EXPECT_EQ(d.Inicial, "anterior");
    EXPECT_TRUE(d.Obrigatorio);
    EXPECT_FALSE(d.Minusculo);
    EXPECT_FALSE(d.Senha);

    dialogos.Cancela(TTipoDialogo::InputTexto);
    EXPECT_FALSE(Tools->InputTexto("Senha", texto, true, false, true));
    // On cancel the variable keeps the value from the prompt before.
    EXPECT_EQ(texto, "CLIENTE DESISTIU");
    EXPECT_TRUE(dialogos.Ultimo().Senha);

    QString memo = "x";
    // Spaces and the line break at both ends are cut, while those inside the text stay. The limits
    // 15 and 1000 are recorded as minimum and maximum.
    dialogos.RespondeMemo(QStringLiteral("  Texto da correção com mais de 15  \n"));
    EXPECT_TRUE(Tools->InputMemo(QStringLiteral("Texto da correção"), memo, 15, 1000));
    EXPECT_EQ(memo, QStringLiteral("Texto da correção com mais de 15"));
    EXPECT_EQ(dialogos.Ultimo().Minimo, 15);
    EXPECT_EQ(dialogos.Ultimo().Maximo, 1000);
}

TEST_F(Dialogos, InputValorEInputInteiro)
{
    Currency valor(5);
    // DeBruto takes ten-thousandths, so 15000 is 1.5.
    dialogos.RespondeValor(Currency::DeBruto(15000));
    EXPECT_TRUE(Tools->InputValor("Quantidade", valor, 3));
    EXPECT_EQ(valor, Currency::DeBruto(15000));
    EXPECT_EQ(dialogos.Ultimo().Decimais, 3);

    dialogos.Cancela(TTipoDialogo::InputValor);
    EXPECT_FALSE(Tools->InputValor("Quantidade", valor, 2));
    EXPECT_EQ(valor, Currency::DeBruto(15000));

    // Inteiro: metade vai para o vizinho par.
    struct Caso { int64_t bruto; int esperado; };
    // In ten-thousandths: 2.5 goes to 2 and 3.5 to 4, each to its even neighbour, and the
    // negatives mirror them. 2.4999 and 2.5001 are not halves, so they go to the nearest, 2 and 3.
    const Caso casos[] = {{25000, 2}, {35000, 4}, {24999, 2}, {25001, 3}, {-25000, -2}, {-35000, -4}, {70000, 7}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bruto);
        // 99 is not an expected result in any row, so a variable left untouched would be noticed;
        // it is also the starting value checked below.
        int n = 99;
        dialogos.RespondeValor(Currency::DeBruto(c.bruto));
        EXPECT_TRUE(Tools->InputInteiro("Copias", n));
        EXPECT_EQ(n, c.esperado);
        // InputInteiro has no dialog of its own: it opens the value prompt with zero decimals and
        // rounds the answer. That is why the answer is prepared with RespondeValor.
        EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::InputValor);
        EXPECT_EQ(dialogos.Ultimo().Decimais, 0);
        EXPECT_EQ(dialogos.Ultimo().Inicial, "99");
    }
}

TEST_F(Dialogos, InputDocDevolveSoDigitosELetras)
{
    QString doc = "12345678909";
    // Dots, slash and dash are dropped and letters become upper case, so a CNPJ with letters keeps
    // its 14 characters: 12ABC678000195.
    dialogos.RespondeDoc("12.abc.678/0001-95");
    EXPECT_TRUE(Tools->InputDoc("CPF/CNPJ", doc, true, false));
    EXPECT_EQ(doc, "12ABC678000195");
    EXPECT_EQ(dialogos.Ultimo().Inicial, "12345678909");
    EXPECT_TRUE(dialogos.Ultimo().Obrigatorio);

    dialogos.Cancela(TTipoDialogo::InputDoc);
    // The last flag limits the prompt to CPF and the one before it makes an answer required; the
    // two calls set them the opposite way round.
    EXPECT_FALSE(Tools->InputDoc("CPF", doc, false, true));
    EXPECT_EQ(doc, "12ABC678000195");
    EXPECT_TRUE(dialogos.Ultimo().SomenteCPF);
}

TEST_F(Dialogos, ArquivoEPastaFicamVaziosAoCancelar)
{
    // Starts filled, to show that a cancelled file choice empties the variable. The text, date and
    // value prompts do the opposite and keep it.
    QString arquivo = "velho.xml";
    dialogos.Cancela(TTipoDialogo::AbreArquivo);
    EXPECT_FALSE(Tools->AbreArquivo("Abrir XML", "Arquivos XML|*.xml", arquivo));
    EXPECT_TRUE(arquivo.isEmpty());
    // The filter reaches the presenter in its "description|pattern" form; ConverteFiltroArquivos
    // makes the Qt form.
    EXPECT_EQ(dialogos.Ultimo().Filtro, "Arquivos XML|*.xml");

    dialogos.RespondeAbreArquivo("/tmp/nota.xml");
    EXPECT_TRUE(Tools->AbreArquivo("Abrir XML", "Arquivos XML|*.xml", arquivo));
    EXPECT_EQ(arquivo, "/tmp/nota.xml");

    dialogos.RespondeSalvaArquivo("/tmp/rel.pdf");
    EXPECT_TRUE(Tools->SalvaArquivo("Salvar", "PDF|*.pdf", arquivo));
    EXPECT_EQ(arquivo, "/tmp/rel.pdf");
    dialogos.Cancela(TTipoDialogo::SalvaArquivo);
    EXPECT_FALSE(Tools->SalvaArquivo("Salvar", "PDF|*.pdf", arquivo));
    EXPECT_TRUE(arquivo.isEmpty());

    // The same rule holds for a list: old entries do not survive a cancel.
    QStringList lista{"antigo"};
    dialogos.Cancela(TTipoDialogo::SelecionaArquivos);
    EXPECT_FALSE(Tools->SelecionaArquivos("XMLs", "XML|*.xml", lista));
    EXPECT_TRUE(lista.isEmpty());
}

TEST_F(Dialogos, SelecionaArquivosLembraAPastaDoPrimeiro)
{
    // The last folder is kept in the global Config, so the test creates it and resets it at the
    // end, leaving nothing for later tests.
    IniciaConfig();
    QDir(pasta.Caminho()).mkpath("xmls");
    const QString primeiro = pasta.Arquivo("xmls/a.xml");
    // The two files lie in different folders, so the check below can tell that the folder of the
    // first one is remembered.
    dialogos.RespondeArquivos({primeiro, pasta.Arquivo("b.xml")});
    QStringList lista;
    EXPECT_TRUE(Tools->SelecionaArquivos("XMLs", "XML|*.xml", lista));
    EXPECT_EQ(lista.size(), 2);

    // A próxima escolha começa na pasta do primeiro arquivo.
    dialogos.RespondeArquivos({});
    EXPECT_FALSE(Tools->SelecionaArquivos("XMLs", "XML|*.xml", lista));
    EXPECT_EQ(QDir::cleanPath(dialogos.Ultimo().Inicial), QDir::cleanPath(pasta.Arquivo("xmls")));
    // The folder is stored with a slash at its end, which is why the comparison above cleans both
    // paths.
    EXPECT_EQ(Config->GetUltimaPasta(), pasta.Arquivo("xmls") + "/");
    Config.reset();
}

TEST_F(Dialogos, SelecionaPastaSoLembraQuandoPedido)
{
    IniciaConfig();
    QDir(pasta.Caminho()).mkpath("exporta");
    const QString exporta = pasta.Arquivo("exporta");
    QString escolhida = "x";
    dialogos.RespondePasta(exporta);
    // With true as the last argument, the choice is stored as the last export folder.
    EXPECT_TRUE(Tools->SelecionaPasta("Exportar", escolhida, true));
    EXPECT_EQ(escolhida, exporta);

    // Sem lembrar: não começa na pasta lembrada nem a troca.
    dialogos.RespondePasta(pasta.Caminho());
    EXPECT_TRUE(Tools->SelecionaPasta("Outra", escolhida, false));
    EXPECT_TRUE(dialogos.Ultimo().Inicial.isEmpty());
    // With false the setting is neither read nor written: the dialog had no starting folder, and
    // exporta is still stored although another folder was chosen.
    EXPECT_EQ(Config->GetUltimaPastaExportacao(), exporta);

    dialogos.Cancela(TTipoDialogo::SelecionaPasta);
    EXPECT_FALSE(Tools->SelecionaPasta("Exportar", escolhida, true));
    EXPECT_TRUE(escolhida.isEmpty());
    // With true again, the dialog starts at the stored folder. Cancelling empties the result but
    // leaves the stored folder alone.
    EXPECT_EQ(dialogos.Ultimo().Inicial, exporta);
    EXPECT_EQ(Config->GetUltimaPastaExportacao(), exporta);
    Config.reset();
}

TEST_F(Dialogos, CalculadoraGravaAFita)
{
    // The doubled comma counts once, so the keys read as 1,5 + 2.
    dialogos.RespondeCalculadora("1,,5+2=");
    Tools->Calculadora();
    // An equals sign with no operation still goes on the tape, as one operand line and its result.
    dialogos.RespondeCalculadora("1,,5=");
    Tools->Calculadora();
    EXPECT_EQ(dialogos.Ultimo().Titulo, "Calculadora");

    const QStringList linhas = QString::fromUtf8(pasta.Le("MemCalc.txt")).split("\r\n");
    // Each opening writes a three-line heading. The first session adds four lines and the second
    // three, so 7 + 6 = 13, and the line end after the last one gives a fourteenth, empty piece.
    ASSERT_EQ(linhas.size(), 14) << linhas.join('|').toStdString();
    EXPECT_EQ(linhas[0], "*******************");
    // The time of opening is not known to the test, so it is only parsed, not compared.
    EXPECT_TRUE(QDateTime::fromString(linhas[1], "dd/MM/yyyy hh:mm:ss").isValid()) << linhas[1].toStdString();
    EXPECT_EQ(linhas[2], "*******************");
    EXPECT_EQ(linhas.mid(3, 4), (QStringList{"1,5000 +", "2,0000 =", "3,5000", "-------------------"}));
    EXPECT_EQ(linhas[7], "*******************");  // segunda abertura: outro cabeçalho
    EXPECT_EQ(linhas.mid(10, 3), (QStringList{"1,5000 =", "1,5000", "-------------------"}));
    EXPECT_EQ(linhas[13], "");
}

TEST_F(Dialogos, CalculadoraSemGravarAFitaLancaErro)
{
    QDir(pasta.Caminho()).mkpath("MemCalc.txt");  // uma pasta com o nome do arquivo
    // No keys are typed, yet the call must still throw, so the failure does not depend on having a
    // sum to write.
    dialogos.RespondeCalculadora("");
    EXPECT_THROW(Tools->Calculadora(), EQuor);
}

TEST_F(Dialogos, AbreLinkPassaPeloApresentador)
{
    // The link goes to the presenter like the dialogs do, and the address is recorded as the
    // starting value.
    Tools->AbreLink("https://www.exemplo.com.br");
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::AbreLink);
    EXPECT_EQ(dialogos.Ultimo().Inicial, "https://www.exemplo.com.br");
}

TEST_F(Dialogos, DialogoNaoPreparadoFalhaOTeste)
{
    // The macro passes only if the inner statement causes exactly one non-fatal failure containing
    // the given text. So an unprepared question must fail the test, name the question and still
    // answer no.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(Tools->Confirma("T", "Pergunta sem resposta")), "Pergunta sem resposta");
    dialogos.RespondeTexto("x");
    // An answer of the wrong kind is a failure too. The message names the kind that was prepared,
    // and the options dialog returns 2, as for a cancel.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(Tools->ConfirmaOpcoes("T", "M", "a", "b", 6), 2), "InputTexto");
    dialogos.Limpa();
}

TEST(ConverteFiltroArquivos, FormatoDoQt)
{
    // Descriptions and patterns alternate between bars. A semicolon between patterns becomes a
    // space, "*.*" becomes "*", and pairs are joined with ";;". A lone pattern without a bar
    // serves as its own description.
    const std::pair<QString, QString> casos[] = {
        {"", ""},
        {"Arquivos XML|*.xml", "Arquivos XML (*.xml)"},
        {"XML e ZIP|*.xml;*.zip|Todos|*.*", "XML e ZIP (*.xml *.zip);;Todos (*)"},
        {"*.fbk", "*.fbk (*.fbk)"},
    };
    for (const auto& [pascal, qt] : casos) EXPECT_EQ(ConverteFiltroArquivos(pascal), qt) << pascal.toStdString();
}

TEST(MotorCalculadora, Contas)
{
    struct Caso { const char* teclas; const char* visor; };
    // In "200+10%" the percent is taken of the first number, so the display shows 20 before any
    // sum is done. "\b" erases the last digit (12 to 1, then 13), "C" returns to 0, a leading
    // comma means 0,5, and dividing by zero shows "Erro".
    const Caso casos[] = {
        {"12+3=", "15"}, {"1,5x4=", "6"}, {"10/4=", "2,5"}, {"1+2+3=", "6"}, {"9-12=", "-3"},
        {"200+10%", "20"}, {"5/0=", "Erro"}, {"12\b3", "13"}, {"7C", "0"}, {",5+1=", "1,5"},
    };
    for (const Caso& c : casos) {
        // A new engine for each row, so that no pending operation or error carries over.
        TMotorCalculadora m;
        m.Teclas(QString::fromLatin1(c.teclas));
        EXPECT_EQ(m.TextoVisor(), QString::fromLatin1(c.visor)) << c.teclas;
    }
}

// --- apresentador Qt, janelas de verdade fechadas por temporizador ----------------

class DialogosQt : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        // The Qt presenter takes the place of the scripted one, which is returned and kept so that
        // TearDown can put it back.
        m_roteiro = DefineApresentador(NovoApresentadorQt());
    }
    void TearDown() override
    {
        // Put back before the base TearDown, which then finds the same presenter that its own
        // SetUp left in place.
        DefineApresentador(m_roteiro);
        TesteComDialogos::TearDown();
    }
    std::shared_ptr<IApresentadorDialogos> m_roteiro;
};

// Lists button texts by position on screen, because the order of buttons() need not match the
// layout. The positions mean something only once the box is shown, so it is called from inside the
// modal window callback.
QStringList textosDosBotoes(QMessageBox* caixa)
{
    QStringList textos;
    // ordem na tela: da esquerda para a direita
    auto botoes = caixa->buttons();
    std::sort(botoes.begin(), botoes.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QAbstractButton* b : botoes) textos << b->text();
    return textos;
}

TEST_F(DialogosQt, AvisoMostraLegendaTituloECorpo)
{
    QString legenda, titulo, corpo;
    QStringList botoes;
    bool negrito = false;
    // Registered before the message call, which blocks until the box closes. The callback copies
    // what it needs into the locals and then clicks a button to let the call return.
    AoAbrirJanelaModal([&](QWidget* janela) {
        auto* caixa = qobject_cast<QMessageBox*>(janela);
        ASSERT_NE(caixa, nullptr);
        legenda = caixa->windowTitle();
        titulo = caixa->text();
        corpo = caixa->informativeText();
        botoes = textosDosBotoes(caixa);
        // This is the object name Qt gives to the label that holds the main text of a message box.
        if (auto* rotulo = caixa->findChild<QLabel*>("qt_msgbox_label")) negrito = rotulo->font().bold();
        caixa->buttons().first()->click();
    });
    Tools->Aviso("Carta de correção", QStringLiteral("Linha 1\rLinha 2"));
    EXPECT_EQ(legenda, "Aviso:");
    EXPECT_EQ(titulo, "Carta de correção");
    // The carriage return in the message has become a line break in the box.
    EXPECT_EQ(corpo, "Linha 1\nLinha 2");
    EXPECT_EQ(botoes, QStringList{"OK"});
    EXPECT_TRUE(negrito);
}

// Um título longo cabe inteiro, em negrito, na caixa.
TEST_F(DialogosQt, TituloLongoApareceInteiro)
{
    const QString local = QStringLiteral("Cadastro de Produto: o código de barras já é de outro produto do estoque");
    int largura = 0, precisa = 0, caixaLargura = 0;
    AoAbrirJanelaModal([&](QWidget* janela) {
        auto* caixa = qobject_cast<QMessageBox*>(janela);
        ASSERT_NE(caixa, nullptr);
        if (auto* rotulo = caixa->findChild<QLabel*>("qt_msgbox_label")) {
            largura = rotulo->width();
            // Measured with the label's own font, so the extra width of bold letters is counted.
            precisa = QFontMetrics(rotulo->font()).horizontalAdvance(local);
        }
        caixaLargura = caixa->width();
        caixa->buttons().first()->click();
    });
    Tools->Aviso(local, QStringLiteral("Ok."));
    // A title that was wrapped or cut would leave the label narrower than the full text on one
    // line.
    EXPECT_GE(largura, precisa) << "o título foi cortado ou quebrado";
    EXPECT_GT(caixaLargura, largura);
}

// O título que é só o local de quem chamou (classe, rotina e linha) não
// aparece: vai com a mensagem para o Erros.log, e a caixa mostra o que
// aconteceu (o título depois do local, senão a primeira linha da mensagem).
TEST(TituloParaUsuario, LocalVaiParaOLogEATelaDizOQueAconteceu)
{
    TPastaTemporaria pasta;
    // The program folder is shared by the whole process. It points to a temporary folder during
    // the test, so Erros.log is written there, and the old value is restored at the end.
    const QString anterior = PastaPrograma();
    DefinePastaPrograma(pasta.Caminho());
    struct Caso {
        const char* titulo;
        const char* texto;
        const char* tituloNaTela;
        const char* textoNaTela;
        // Tells whether the title begins with a code location, and so whether it must be found in
        // the log.
        bool local;
    };
    // Words after the location become the title, as in "Linha: 870 - Edição do MDF-e", and the
    // message is kept whole. With none, the first line of the message moves up to the title and
    // the rest stays as text; in the first row the blank line between them is dropped. A location
    // may lack its line number, but a dash alone is not enough: "Teste - Sefaz" is left as it is.
    const Caso casos[] = {
        {"TPrincipalView - AvisaNFPendentes: Linha: 930", "Este sistema tem documentos PENDENTES:\r\rDetalhe",
         "Este sistema tem documentos PENDENTES:", "Detalhe", true},
        {"TCTDocModel - adicionaNFe: Linha: 240", "Chave de NF-e inválida!", "Chave de NF-e inválida!", "", true},
        {"QuorCore.PodeSuporte: Linha: 12", "Sem suporte.", "Sem suporte.", "", true},
        {"model.cte - LiberaEdicaoCTe: Linha: 594", "Este CT-e está AUTORIZADO e não pode mais ser alterado!",
         "Este CT-e está AUTORIZADO e não pode mais ser alterado!", "", true},
        {"model.mdf - MDFEmEdicao: Linha: 870 - Edição do MDF-e", "Não existe mais.", "Edição do MDF-e",
         "Não existe mais.", true},
        {"TCTCadastroView - Iniciar", "CT-e não encontrado!", "CT-e não encontrado!", "", true},
        {"TProdutoCadastroView.btnSalvarClick: Linha: 1234 - Cadastro de Produto", "Já existe.", "Cadastro de Produto",
         "Já existe.", true},
        {"Carta de correção", "Informe o GRUPO.", "Carta de correção", "Informe o GRUPO.", false},
        {"Status do Serviço", "A SEFAZ - não respondeu", "Status do Serviço", "A SEFAZ - não respondeu", false},
        {"Teste - Sefaz", "x", "Teste - Sefaz", "x", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        QString titulo = QString::fromUtf8(c.titulo);
        QString texto = QString::fromUtf8(c.texto);
        // Both strings are changed in place.
        TituloParaUsuario(titulo, texto);
        EXPECT_EQ(titulo, QString::fromUtf8(c.tituloNaTela));
        EXPECT_EQ(texto, QString::fromUtf8(c.textoNaTela));
        EXPECT_FALSE(titulo.contains(QStringLiteral("Linha:")));
        QFile log(pasta.Caminho() + QStringLiteral("/Erros.log"));
        // A missing log reads as empty text, which suits the rows where nothing should have been
        // written.
        const QString conteudo = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        // The cases share one log, so the title of a row with local set to false must not occur in
        // the titles or messages of the others.
        EXPECT_EQ(conteudo.contains(QString::fromUtf8(c.titulo)), c.local) << conteudo.toStdString();
    }
    DefinePastaPrograma(anterior);
}

// Na caixa de verdade: nem classe nem linha no título, e a legenda da janela
// ("Informativo:") com espaço para aparecer inteira numa mensagem curta.
TEST_F(DialogosQt, TituloSemLocalELegendaInteira)
{
    QString titulo, legenda;
    int largura = 0;
    AoAbrirJanelaModal([&](QWidget* janela) {
        auto* caixa = qobject_cast<QMessageBox*>(janela);
        ASSERT_NE(caixa, nullptr);
        titulo = caixa->text();
        legenda = caixa->windowTitle();
        largura = caixa->width();
        caixa->buttons().first()->click();
    });
    Tools->Sucesso(QStringLiteral("Ok."));
    EXPECT_EQ(legenda, QStringLiteral("Informativo:"));
    // The caption is drawn by the window frame and not by a label that could be measured, so its
    // width is estimated with the application font in bold, with 140 pixels to spare.
    QFont negrito = QApplication::font();
    negrito.setBold(true);
    EXPECT_GE(largura, QFontMetrics(negrito).horizontalAdvance(legenda) + 140);

    AoAbrirJanelaModal([&](QWidget* janela) {
        auto* caixa = qobject_cast<QMessageBox*>(janela);
        ASSERT_NE(caixa, nullptr);
        // Title and body are joined with a bar so that one comparison covers both and where the
        // message was split.
        titulo = caixa->text() + QLatin1Char('|') + caixa->informativeText();
        caixa->buttons().first()->click();
    });
    Tools->Aviso(Local(QStringLiteral("TCTDocModel"), QStringLiteral("adicionaNFe"), 240),
                 QStringLiteral("Chave de NF-e inválida!\rConfira os 44 dígitos."));
    EXPECT_EQ(titulo, QStringLiteral("Chave de NF-e inválida!|Confira os 44 dígitos."));
    // What was taken off the screen must still be found in the log, with class, routine and line.
    QFile log(PastaPrograma() + QStringLiteral("/Erros.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("TCTDocModel - adicionaNFe: Linha: 240")));
}

TEST_F(DialogosQt, ConfirmaOpcoesBotoesPadraoEResultado)
{
    struct Caso { int padrao; const char* focado; int clique; int esperado; };
    // clique: 0, 1, 2 = botão; -1 = fecha a janela; -2 = Esc
    const Caso casos[] = {
        {0, "Cancelar", 1, 7}, {6, "Cupom 80mm", 0, 6}, {7, "Folha A4", -1, 2}, {2, "Cancelar", -2, 2}, {0, "Cancelar", 2, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.padrao);
        QStringList botoes;
        QString focado, legenda;
        AoAbrirJanelaModal([&](QWidget* janela) {
            auto* caixa = qobject_cast<QMessageBox*>(janela);
            ASSERT_NE(caixa, nullptr);
            legenda = caixa->windowTitle();
            botoes = textosDosBotoes(caixa);
            // Asks the box, not the application, for its focus widget, so the window need not be
            // active.
            if (auto* f = qobject_cast<QAbstractButton*>(caixa->focusWidget())) focado = f->text();
            if (c.clique == -1) {
                caixa->close();
            } else if (c.clique == -2) {
                QTest::keyClick(caixa, Qt::Key_Escape);
            } else {
                // clique is a position on screen, so the button is found by its text and not by
                // its index in buttons().
                for (QAbstractButton* b : caixa->buttons()) {
                    if (b->text() == botoes[c.clique]) b->click();
                }
            }
        });
        EXPECT_EQ(Tools->ConfirmaOpcoes("Imprimir Venda", "Como imprimir?", "Cupom 80mm", "Folha A4", c.padrao),
                  c.esperado);
        EXPECT_EQ(legenda, QStringLiteral("Confirmação:"));
        EXPECT_EQ(botoes, (QStringList{"Cupom 80mm", "Folha A4", "Cancelar"}));
        EXPECT_EQ(focado, QString::fromUtf8(c.focado));
    }
}

TEST_F(DialogosQt, ConfirmaComEscEhNao)
{
    QStringList botoes;
    AoAbrirJanelaModal([&](QWidget* janela) {
        auto* caixa = qobject_cast<QMessageBox*>(janela);
        ASSERT_NE(caixa, nullptr);
        botoes = textosDosBotoes(caixa);
        QTest::keyClick(caixa, Qt::Key_Escape);
    });
    EXPECT_FALSE(Tools->Confirma("Sair", "Deseja sair?"));
    // Checks just that both buttons exist, not their order.
    EXPECT_TRUE(botoes.contains("Sim") && botoes.contains(QStringLiteral("Não")));

    AoAbrirJanelaModal([&](QWidget* janela) {
        auto* caixa = qobject_cast<QMessageBox*>(janela);
        ASSERT_NE(caixa, nullptr);
        // Second round with the "Sim" button, since Esc alone would not show that a yes gets
        // through.
        for (QAbstractButton* b : caixa->buttons()) {
            if (b->text() == "Sim") b->click();
        }
    });
    EXPECT_TRUE(Tools->Confirma("Sair", "Deseja sair?"));
}

TEST_F(DialogosQt, CalendarioComecaHojeEDevolveAEscolhida)
{
    QDate mostrada;
    QString legenda;
    AoAbrirJanelaModal([&](QWidget* janela) {
        legenda = janela->windowTitle();
        auto* calendario = janela->findChild<QCalendarWidget*>();
        ASSERT_NE(calendario, nullptr);
        // Read before the selection is changed, to catch the day the calendar opened on.
        mostrada = calendario->selectedDate();
        calendario->setSelectedDate(QDate(2026, 1, 15));
        // The choice counts once OK is pressed; the second round closes the window instead, and
        // the date stays as it was.
        janela->findChild<QPushButton*>("btnOK")->click();
    });
    QDate data;
    EXPECT_TRUE(Tools->InputData("Vencimento", data));
    EXPECT_EQ(legenda, "Vencimento");
    EXPECT_EQ(mostrada, QDate::currentDate());
    EXPECT_EQ(data, QDate(2026, 1, 15));

    AoAbrirJanelaModal([&](QWidget* janela) { janela->close(); });
    EXPECT_FALSE(Tools->InputData("Vencimento", data));
    EXPECT_EQ(data, QDate(2026, 1, 15));
}

TEST_F(DialogosQt, CalculadoraPeloTeclado)
{
    AoAbrirJanelaModal([&](QWidget* janela) {
        EXPECT_EQ(janela->windowTitle(), "Calculadora");
        // A typed point works as the decimal comma, and the asterisk is written on the tape as
        // "x".
        QTest::keyClicks(janela, "2.5*2");
        // Return acts as the equals sign, which closes the sum before the window is closed.
        QTest::keyClick(janela, Qt::Key_Return);
        janela->close();
    });
    Tools->Calculadora();
    const QStringList linhas = QString::fromUtf8(pasta.Le("MemCalc.txt")).split("\r\n");
    ASSERT_GE(linhas.size(), 7);
    // The first three lines are the heading with the time, so the sum starts at index 3: 2,5 times
    // 2 gives 5.
    EXPECT_EQ(linhas.mid(3, 4), (QStringList{"2,5000 x", "2,0000 =", "5,0000", "-------------------"}));
}

TEST_F(DialogosQt, InputTextoConfirmaAparado)
{
    AoAbrirJanelaModal([&](QWidget* janela) {
        EXPECT_EQ(janela->windowTitle(), "E-mail");
        auto* edit = janela->findChild<QLineEdit*>("EditDescr");
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Typed with capitals and a space at the end, so the result shows both the lower-case flag
        // and the trimming.
        QTest::keyClicks(edit, "Cliente@Exemplo.com ");
        QTest::keyClick(edit, Qt::Key_Return);  // Enter passa ao OK
        // O foco da própria janela: numa máquina carregada a janela pode
        // não estar ativa ainda, e o foco da aplicação ainda é nulo.
        QWidget* foco = janela->focusWidget();
        ASSERT_NE(foco, nullptr);
        // The first Return only moved the focus; this second one presses the button that now has
        // it and closes the prompt.
        QTest::keyClick(foco, Qt::Key_Return);
    });
    QString texto;
    EXPECT_TRUE(Tools->InputTexto("E-mail", texto, true, true, false));
    EXPECT_EQ(texto, "cliente@exemplo.com");
}

} // namespace

}  // namespace dialogos_test
