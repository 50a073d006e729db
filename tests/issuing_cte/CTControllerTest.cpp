// Controlador de CT-e com uma ponte fiscal de mentira e os diálogos
// roteirizados: cada desfecho da transmissão vira a caixa e o texto certos,
// a justificativa do cancelamento conta caracteres (não bytes), a carta de
// correção junta as correções até o usuário parar ou até 999, a exportação
// automática só copia os modelos da lista, e a exclusão e o clone perguntam
// antes.
#include "issuing/cte/controller.cte.h"
#include "tests/issuing_cte/CTeTeste.h"
#include "tests/support/FusoDaMaquina.h"

#include <QDir>

namespace ct_controller_test {

namespace {

// Each method here writes its own arguments into Chamadas, in call order, and answers from the
// fields a test filled in beforehand. Tests compare the whole list, so a call too many, missing or
// out of order fails them, not just a wrong argument.
class TPonteFalsaCT final : public IPonteCT {
public:
    QStringList Chamadas;
    // Handed back as it is by TransmiteCTe. It does not decide the result: Autoriza does, so a
    // test can send any mix of cStat, key and situation with either outcome.
    TRetornoCT Resposta;
    bool Autoriza = false;
    bool ExportaOK = true;
    // Kept apart from Resposta so that the answer of a consultation can differ from that of the
    // transmission.
    TRetornoCT RespostaConsulta;
    // A copy of the last letter received. Chamadas holds only the number of corrections, so their
    // contents are checked through this field.
    TCorrecoesCT Correcoes;

    bool TransmiteCTe(int id, TRetornoCT& retorno) override
    {
        Chamadas << QStringLiteral("transmite %1").arg(id);
        retorno = Resposta;
        return Autoriza;
    }
    bool ConsultaCTe(int id, TRetornoCT& retorno, QString& mensagem) override
    {
        Chamadas << QStringLiteral("consulta %1").arg(id);
        retorno = RespostaConsulta;
        // The text is built from the answer, for example "cStat 100", so that a test can recognise
        // the bridge's own message inside a dialog.
        mensagem = QStringLiteral("cStat %1").arg(retorno.cStat);
        return true;
    }
    bool CancelaCTe(int id, const QString& justificativa, QString& mensagem) override
    {
        Chamadas << QStringLiteral("cancela %1 %2").arg(id).arg(justificativa);
        mensagem = QStringLiteral("Evento registrado");
        return true;
    }
    bool CartaCorrecaoCTe(int id, const TCorrecoesCT& correcoes, QString& mensagem) override
    {
        Chamadas << QStringLiteral("carta %1 %2").arg(id).arg(correcoes.size());
        Correcoes = correcoes;
        mensagem = QStringLiteral("Evento registrado");
        return true;
    }
    bool ImprimeCTe(int id, QString& mensagem) override
    {
        Chamadas << QStringLiteral("imprime %1").arg(id);
        mensagem.clear();
        return true;
    }
    bool ExportaCTe(int id, const QString& pasta, QString& mensagem) override
    {
        // The folder is tested on disk at the moment of the call. An existing one is logged as
        // "pasta ok", which keeps temporary paths out of the expected lists; a missing one is
        // logged by its path, so the failed comparison shows which it was.
        Chamadas << QStringLiteral("exporta %1 %2").arg(id).arg(QDir(pasta).exists() ? QStringLiteral("pasta ok")
                                                                                     : pasta);
        // Filled in even when the export succeeds, so a controller that showed the message without
        // looking at the result would open a box the tests do not expect.
        mensagem = QStringLiteral("XML não guardado");
        return ExportaOK;
    }
    bool ImprimeEventoCTe(int id, int idEvento, int tipo, QString& mensagem) override
    {
        Chamadas << QStringLiteral("imprime evento %1 %2 %3").arg(id).arg(idEvento).arg(tipo);
        mensagem = QStringLiteral("Este evento não tem o XML guardado — não há documento para gerar.");
        return false;
    }
    bool ExportaEventoCTe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) override
    {
        Chamadas << QStringLiteral("exporta evento %1 %2 %3 %4").arg(id).arg(idEvento).arg(tipo).arg(pasta);
        mensagem.clear();
        return true;
    }
    bool EnviaEmailCTe(int id, const QString& destinatario, QString& mensagem) override
    {
        Chamadas << QStringLiteral("email %1 %2").arg(id).arg(destinatario);
        mensagem = QStringLiteral("E-mail enviado para ") + destinatario;
        return true;
    }
    // This one leaves nothing in Chamadas, so a matching or empty list says nothing about whether
    // it was called.
    bool EnviaEmail(const QString&, const QString&, const QString&, const QStringList*, const QStringList&,
                    QString&) override
    {
        return false;
    }
};

// Records the screens asked for and keeps the balance of the waiting notice, without opening any
// window.
class TJanelaFalsaCT final : public IJanelaCT {
public:
    QStringList Telas;
    QStringList Titulos;
    // A balance and not a flag: on adds 1, off takes 1. A test that ends with 0 has had as many
    // offs as ons; on, on, off would leave 1.
    int Ligada = 0;
    void AbreTela(TTelaId tela, int id, int modo) override
    {
        // Logged as screen/ID/mode, so "40/7/2" is screen 40 for ID 7 in mode 2.
        Telas << QStringLiteral("%1/%2/%3").arg(NumeroTela(tela)).arg(id).arg(modo);
    }
    void Carregando(bool ligado, const QString& titulo) override
    {
        Ligada += ligado ? 1 : -1;
        // Only switching on records a title, so Titulos.last() is the latest waiting text even
        // after the notice has been turned off.
        if (ligado) Titulos << titulo;
    }
};

class CTController : public TesteCTe {
protected:
    // GoogleTest builds a new fixture for each test, so both fakes start with empty lists and
    // default answers. The test keeps its own pointer to set answers and read the log while the
    // controller uses the same object.
    std::shared_ptr<TPonteFalsaCT> ponte = std::make_shared<TPonteFalsaCT>();
    std::shared_ptr<TJanelaFalsaCT> janela = std::make_shared<TJanelaFalsaCT>();

    void SetUp() override
    {
        // The base fixture comes up before the fakes are put in place, and TearDown goes the
        // opposite way, so the fakes are registered only while the base is set up.
        TesteCTe::SetUp();
        DefinePonteCT(ponte);
        DefineJanelaCT(janela);
    }
    void TearDown() override
    {
        // The bridge and the window are set through free functions, outside any controller.
        // Without this reset the fakes of one test would still be registered when the next one
        // begins.
        DefinePonteCT(nullptr);
        DefineJanelaCT(nullptr);
        TesteCTe::TearDown();
    }
    // CT-e gravado na situação pedida; devolve o ID.
    int CTeNaSituacao(int situacao, int modelo = 57)
    {
        const int id = NovoPeloModelo(modelo);
        // Situation 0 is left as NovoPeloModelo created it. Situation 2 goes with 100, the same
        // pair the consultation test uses for an authorised answer; the other situations go with
        // 0.
        if (situacao != 0) MudaSituacao(id, situacao, situacao == 2 ? 100 : 0);
        return id;
    }
};

// The model chooses the pair of screens: 67 gives form 42 and list 41, while 57 gives form 40 and
// list 39. The expected list also shows the defaults: ID 0 when SetID is not called and mode 0
// when SetModo is not.
TEST_F(CTController, NavegacaoAbreATelaDoModelo)
{
    NovoCTController()->SetModo(1).SetModelo(67).AbreCadastro();
    NovoCTController()->SetModo(2).SetID(7).SetModelo(57).AbreCadastro();
    // Model 0, meaning none was given, must open the same form as 57, so the expected list has
    // "40/7/2" twice.
    NovoCTController()->SetModo(2).SetID(7).SetModelo(0).AbreCadastro();
    NovoCTController()->SetID(9).SetModelo(67).AbreLista();
    NovoCTController()->SetID(9).SetModelo(57).AbreLista();
    EXPECT_EQ(janela->Telas, (QStringList{QStringLiteral("42/0/1"), QStringLiteral("40/7/2"), QStringLiteral("40/7/2"),
                                          QStringLiteral("41/9/0"), QStringLiteral("39/9/0")}));
}

// Cada desfecho da transmissão: a caixa (erro ou aviso) e o texto.
TEST_F(CTController, DesfechosDaTransmissaoViramACaixaCerta)
{
    // The same CT-e goes through all the refusals and then the authorisation, so the loop also
    // shows that a refusal does not stop the next Transmite from reaching the bridge.
    const int id = CTeNaSituacao(0);
    // The bridge supplies only the first sentence, in xMotivo. The rest is the advice the
    // controller must add when there is a key, no cStat and situation 3.
    const QString texto2 =
        QStringLiteral("Falha na transmissão: sem resposta\r\n\r\nO CT-e NÃO foi transmitido e voltou para REJEITADO "
                       "— dá para corrigir e transmitir de novo.\r\nConfira a internet antes de tentar. Se o erro se "
                       "repetir, avise o suporte.");
    // Expected back exactly as sent, down to the space at the end: in this case the controller
    // must add nothing, since advice to correct and resend could lead to a second CT-e for one
    // already authorised.
    const QString incerto = QStringLiteral("A SEFAZ não respondeu ao envio nem à consulta da chave: o CT-e pode ter "
                                           "sido autorizado. Ele NÃO foi enviado de novo e ficou TRANSMITINDO — use "
                                           "Consultar antes de qualquer outra ação. ");
    // Four fields choose the box. A cStat other than 0 gives an error with "cStat 539 - " before
    // the reason. With cStat 0 and no key, nothing was sent and the reason is a plain warning.
    // With cStat 0 and a key it is an error, and the situation decides whether the advice is
    // added.
    const struct {
        int cStat;
        QString chave;
        QString xMotivo;
        TTipoDialogo caixa;
        QString texto;
        // The first three rows leave this out and get 3, the rejected situation. Only the last row
        // gives 1, still transmitting, and that is its one difference in kind from the row before
        // it.
        int situacao = 3;
    } casos[] = {
        {539, QStringLiteral("35240311222333000181570010000000011000000010"),
         QStringLiteral("Rejeicao: Duplicidade de CT-e"), TTipoDialogo::Erro,
         QStringLiteral("cStat 539 - Rejeicao: Duplicidade de CT-e")},
        {0, QString(), QStringLiteral("O CT-e tem pendências:\r\nCFOP não informado"), TTipoDialogo::Aviso,
         QStringLiteral("O CT-e tem pendências:\r\nCFOP não informado")},
        {0, QStringLiteral("35240311222333000181570010000000011000000010"),
         QStringLiteral("Falha na transmissão: sem resposta"), TTipoDialogo::Erro, texto2},
        // Enviado sem desfecho: segue transmitindo, e a caixa não diz que dá
        // para corrigir.
        {0, QStringLiteral("35240311222333000181570010000000011000000010"), incerto, TTipoDialogo::Erro, incerto, 1},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        ponte->Chamadas.clear();
        // Starts from an empty answer so that nothing from the row before, such as cStat 539, is
        // left in this one.
        ponte->Resposta = TRetornoCT();
        ponte->Resposta.cStat = c.cStat;
        ponte->Resposta.Chave = c.chave;
        ponte->Resposta.xMotivo = c.xMotivo;
        ponte->Resposta.Situacao = c.situacao;
        EXPECT_FALSE(NovoCTController()->Transmite(id)) << c.cStat;
        // ASSERT and not EXPECT, because the next lines read element 0 and must not run on an
        // empty list.
        ASSERT_EQ(dialogos.Dialogos().size(), 1) << c.cStat;
        EXPECT_EQ(dialogos.Dialogos()[0].Tipo, c.caixa) << c.cStat;
        EXPECT_EQ(dialogos.Dialogos()[0].Titulo, QStringLiteral("Emissão do CT-e"));
        EXPECT_EQ(dialogos.Dialogos()[0].Texto, c.texto);
        // Nada impresso nem exportado numa recusa.
        EXPECT_EQ(ponte->Chamadas, QStringList{QStringLiteral("transmite %1").arg(id)});
        // The waiting notice must be closed on the refusal path too, not only after an
        // authorisation.
        EXPECT_EQ(janela->Ligada, 0);
    }

    // Autorizado: sem caixa nenhuma, o DACTE sai na hora (sem exportação
    // automática configurada).
    dialogos.Limpa();
    // Resposta still holds the last uncertain row, with cStat 0 and situation 1. Only Autoriza
    // changes, so this part shows that the bridge's return value is what leads to printing.
    ponte->Chamadas.clear();
    ponte->Autoriza = true;
    EXPECT_TRUE(NovoCTController()->Transmite(id));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(ponte->Chamadas,
              (QStringList{QStringLiteral("transmite %1").arg(id), QStringLiteral("imprime %1").arg(id)}));
    // The title carries the CT-e number, which NumeroDe reads, and not the ID used in the calls to
    // the bridge.
    EXPECT_EQ(janela->Titulos.last(), QStringLiteral("Transmitindo o CT-e nº %1 para a SEFAZ...").arg(NumeroDe(id)));

    // CT-e que não existe: o aviso e nada vai à ponte.
    dialogos.Limpa();
    ponte->Chamadas.clear();
    EXPECT_FALSE(NovoCTController()->Transmite(id + 1000));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("CT-e não encontrado!")});
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
}

// A cópia automática do CT-e autorizado: só quando a pasta está configurada e
// o modelo está na lista (",57," dentro de ",lista,").
TEST_F(CTController, ExportacaoAutomaticaSoParaOsModelosDaLista)
{
    // The fake logs "pasta ok" only for a folder that exists, so the controller has to create this
    // one before it calls ExportaCTe.
    const QString pastaExport = pasta.Arquivo(QStringLiteral("export/ct"));
    const int id57 = CTeNaSituacao(0, 57);
    const int id67 = CTeNaSituacao(0, 67);
    // The rows cover the edges of the list search. Spaces are trimmed, so " 57 " matches. The
    // commas around each code matter: ",557,67," contains "57" but not ",57,", so model 57 is not
    // copied. A folder made only of spaces counts as not configured, even with 57 in the list.
    const struct {
        QString pasta;
        QString modelos;
        int id;
        bool copia;
    } casos[] = {
        {pastaExport, QStringLiteral("55,65"), id57, false},
        {pastaExport, QStringLiteral("55,65,57"), id57, true},
        {pastaExport, QStringLiteral(" 57 "), id57, true},
        {pastaExport, QStringLiteral("557,67"), id57, false},
        {pastaExport, QStringLiteral("55,65,57"), id67, false},
        {pastaExport, QStringLiteral("67"), id67, true},
        {QStringLiteral("   "), QStringLiteral("57,67"), id57, false},
    };
    ponte->Autoriza = true;
    for (const auto& c : casos) {
        // Config outlives each controller, so both settings are written for every row; otherwise a
        // row would run with the folder or list of the one before.
        Config->SetNFLocalExportXML(c.pasta);
        Config->SetNFLocalExportModelos(c.modelos);
        ponte->Chamadas.clear();
        dialogos.Limpa();
        ASSERT_TRUE(NovoCTController()->Transmite(c.id));
        // The copy is expected between the transmission and the printing. Since the whole list is
        // compared, moving it after the DACTE would fail even with the same calls made.
        QStringList esperado{QStringLiteral("transmite %1").arg(c.id)};
        if (c.copia) esperado << QStringLiteral("exporta %1 pasta ok").arg(c.id);
        esperado << QStringLiteral("imprime %1").arg(c.id);
        EXPECT_EQ(ponte->Chamadas, esperado) << c.modelos.toStdString();
        // A pasta que faltava foi criada; a exportação certa não avisa nada.
        EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << c.modelos.toStdString();
    }

    // A cópia que falha avisa, mas a transmissão continua bem-sucedida.
    Config->SetNFLocalExportXML(pastaExport);
    // The last row of the table left a blank folder and "57,67" in Config, so both settings are
    // given again before testing a copy that fails.
    Config->SetNFLocalExportModelos(QStringLiteral("57"));
    ponte->ExportaOK = false;
    dialogos.Limpa();
    EXPECT_TRUE(NovoCTController()->Transmite(id57));
    ASSERT_EQ(dialogos.Avisos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Exportação automática"));
    // The bridge's message, "XML não guardado", must appear in the middle of the warning, after
    // the statement that the CT-e was authorised, so that the user does not transmit it again.
    EXPECT_EQ(dialogos.Avisos()[0],
              QStringLiteral("O CT-e foi AUTORIZADO normalmente, mas a cópia automática do XML/PDF não saiu:\r\nXML não "
                             "guardado\r\n\r\nConfira a pasta da exportação automática na aba Fiscal da Configuração."));
}

// A justificativa conta caracteres: 14 com acentos (16 bytes) volta, 15 com
// acentos passa e vai aparada para a ponte.
TEST_F(CTController, CancelamentoContaCaracteresDaJustificativa)
{
    const int id = CTeNaSituacao(2);
    const QString curta = QStringLiteral("Ação incorreta");     // 14 caracteres, 16 bytes
    const QString certa = QStringLiteral("Ãção errada ééé");    // 15 caracteres
    // These three checks guard the test data itself. toUcs4 counts characters, toUtf8 counts
    // bytes: "ç" and "ã" take two bytes each, so 12 + 4 = 16. A controller that counted bytes
    // would accept the short text, and this test would catch it.
    ASSERT_EQ(curta.toUcs4().size(), 14);
    ASSERT_GE(curta.toUtf8().size(), 15);
    ASSERT_EQ(certa.toUcs4().size(), 15);
    // CancelaCTe returns no situation. The 4 expected in the record at the end can only come from
    // this answer, through the consultation made after the cancellation.
    ponte->RespostaConsulta.Situacao = 4;
    ponte->RespostaConsulta.cStat = 101;
    ponte->RespostaConsulta.xMotivo = QStringLiteral("Cancelamento homologado");
    // Answers are queued before the call. The second has two spaces on each side, 19 characters in
    // all; the log below must show the 15 left after trimming.
    dialogos.RespondeConfirma(true).RespondeTexto(curta).RespondeTexto(QStringLiteral("  ") + certa + QStringLiteral("  "));
    EXPECT_TRUE(NovoCTController()->Cancela(id));

    const auto prompts = dialogos.DoTipo(TTipoDialogo::InputTexto);
    // Two prompts prove that the short text caused a new question instead of ending the
    // cancellation.
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0].Titulo, QStringLiteral("Justificativa do cancelamento"));
    // A caixa começa vazia: nenhum texto que o usuário não escreveu.
    EXPECT_EQ(prompts[0].Inicial, QString());
    // O prompt volta com o que o usuário digitou.
    EXPECT_EQ(prompts[1].Inicial, curta);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A SEFAZ exige justificativa de NO MÍNIMO 15 caracteres.\r\n"
                                                            "A sua tem 14 — escreva o motivo por extenso.")});
    // The order matters: the consultation reads the situation left by the cancellation, so it has
    // to come second.
    EXPECT_EQ(ponte->Chamadas,
              (QStringList{QStringLiteral("cancela %1 %2").arg(id).arg(certa), QStringLiteral("consulta %1").arg(id)}));
    // value(0) gives an empty dialog when there is none of that type, so a missing box fails the
    // comparison instead of reading outside the list.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Sucesso).value(0).Texto,
              QStringLiteral("CT-e CANCELADO na SEFAZ.\r\nEvento registrado"));
    // A consulta depois do cancelamento foi gravada.
    EXPECT_EQ(Situacao(id), 4);
    EXPECT_EQ(janela->Ligada, 0);

    // A confirmação traz a idade da autorização; o Não não pede nada.
    dialogos.Limpa();
    ponte->Chamadas.clear();
    // A new CT-e is needed because the first one is now in situation 4.
    const int outro = CTeNaSituacao(2);
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(NovoCTController()->Cancela(outro));
    // No authorisation date was written for this CT-e, so the question must say so instead of
    // working out an age from an invalid date.
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Cancelar o CT-e nº %1 na SEFAZ?\r\nSem data de autorização "
                                                      "gravada.\r\n\r\nO cancelamento é DEFINITIVO.")
                                           .arg(NumeroDe(outro)));
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
}

// As quatro perguntas de uma correção, respondidas.
void RespondeCorrecao(TDialogosRoteirizados& d, const QString& grupo, const QString& campo, const QString& valor,
                      int item)
{
    // The order has to follow the controller's questions: group, field, new value, item. The first
    // three are of the same dialog type, so swapping two would not stop the script, only put the
    // text in the wrong field. The item is asked in a value box, hence Currency.
    d.RespondeMemo(grupo).RespondeMemo(campo).RespondeMemo(valor).RespondeValor(Currency(item));
}

// A pergunta do cancelamento diz há quanto tempo o CT-e foi autorizado: a data
// gravada é a do relógio do estado da empresa (sem UF, o de Brasília), e a
// máquina pode estar em outro fuso.
TEST_F(CTController, PerguntaDoCancelamentoContaAsHorasNoRelogioDoEstado)
{
    // Tokyo is 12 hours ahead of São Paulo. If the controller compared the stored time with the
    // machine's local clock, the 2 hours would show up as about 14.
    TFusoDaMaquina fuso("Asia/Tokyo");
    const int id = CTeNaSituacao(2);
    // 2 × 3600 + 60 = 7260 seconds, or 2.017 hours, shown as "2,0". The extra minute keeps the age
    // above 2 hours, and the few moments the test takes do not reach the next tenth.
    const QDateTime autorizado =
        QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("America/Sao_Paulo")).addSecs(-(2 * 3600 + 60));
    // Written straight into the table as plain text, with no offset, so nothing in the stored
    // value tells which zone it belongs to; the controller has to apply the state's zone itself.
    banco.Executa(QStringLiteral("UPDATE CTE SET DATA_AUTORIZACAO = '%1' WHERE ID = %2")
                      .arg(autorizado.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                      .arg(id));
    // The answer is No because only the wording of the question matters here, and nothing may
    // reach the bridge.
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(NovoCTController()->Cancela(id));
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.contains(
        QStringLiteral("Autorizado há 2,0 hora(s).")))
        << dialogos.Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
}

TEST_F(CTController, CartaDeCorrecaoJuntaAsCorrecoesAteOUsuarioParar)
{
    const int id = CTeNaSituacao(2);
    const int numero = NumeroDe(id);

    // A primeira correção cancelada: nada vai.
    dialogos.RespondeConfirma(true).Cancela(TTipoDialogo::InputMemo);
    // Cancelling the first memo leaves a letter with no corrections, so the call must end in false
    // with no final summary.
    EXPECT_FALSE(NovoCTController()->CartaCorrecao(id));
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma)
                    .value(0)
                    .Texto.startsWith(QStringLiteral("Enviar a 1ª carta de correção do CT-e nº %1?").arg(numero)));

    // Duas correções (a segunda de um item; o grupo vazio é pedido de novo) e
    // o cancelamento da terceira vai direto ao resumo.
    dialogos.Limpa();
    // The queue from here on: opening question, first correction, yes to another, a blank group,
    // second correction, yes to another, cancel, and the final confirmation. One answer out of
    // place would shift all those after it of the same type.
    dialogos.RespondeConfirma(true);
    RespondeCorrecao(dialogos, QStringLiteral("  ide "), QStringLiteral("xMunIni"), QStringLiteral("CAMPINAS"), 0);
    dialogos.RespondeConfirma(true);
    // A blank group uses up one memo answer and brings a warning, then the group is asked again;
    // "infQ" from the next line answers that repeated question.
    dialogos.RespondeMemo(QStringLiteral("   "));
    RespondeCorrecao(dialogos, QStringLiteral("infQ"), QStringLiteral("qCarga"), QStringLiteral("10.0000"), 2);
    dialogos.RespondeConfirma(true);
    // A cancel here gives up only the third correction. The two already complete are kept and go
    // on to the summary, unlike the cancel at the first correction above.
    dialogos.Cancela(TTipoDialogo::InputMemo);
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(NovoCTController()->CartaCorrecao(id));
    EXPECT_EQ(ponte->Chamadas, QStringList{QStringLiteral("carta %1 2").arg(id)});
    ASSERT_EQ(ponte->Correcoes.size(), 2u);
    // Queued as "  ide ", so the group must be trimmed before it goes to the bridge.
    EXPECT_EQ(ponte->Correcoes[0].Grupo, QStringLiteral("ide"));
    EXPECT_EQ(ponte->Correcoes[0].NroItem, 0);
    EXPECT_EQ(ponte->Correcoes[1].Campo, QStringLiteral("qCarga"));
    EXPECT_EQ(ponte->Correcoes[1].NroItem, 2);
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Informe o GRUPO alterado — é o nome do grupo no leiaute do CT-e.")});
    const auto confirmacoes = dialogos.DoTipo(TTipoDialogo::Confirma);
    // Index 0 is the opening question, so index 1 is the first offer of another correction, made
    // when the letter has just one.
    EXPECT_EQ(confirmacoes.value(1).Texto,
              QStringLiteral("1 correção(ões) nesta carta.\r\n\r\nAcrescentar OUTRA correção?"));
    // The item appears in the summary only when it is not 0: the first line has none, the second
    // shows "(item 2)".
    EXPECT_EQ(confirmacoes.last().Texto,
              QStringLiteral("Confirma a 1ª carta de correção do CT-e nº %1?\r\n\r\n1) ide.xMunIni = CAMPINAS\r\n"
                             "2) infQ.qCarga (item 2) = 10.0000")
                  .arg(numero));
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::InputMemo).value(0).Titulo,
              QStringLiteral("Correção 1 - GRUPO alterado (ide, emit, rem, dest, vPrest, imp...)"));
    // Each correction has a single value box, so index 1 belongs to the second correction. The
    // number in the title counts corrections, not questions: asking the group again does not
    // advance it.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::InputValor).value(1).Titulo,
              QStringLiteral("Correção 2 - número do ITEM alterado (0 quando não é de um item)"));
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Sucesso).value(0).Texto,
              QStringLiteral("Carta de correção REGISTRADA na SEFAZ.\r\nEvento registrado"));
}

TEST_F(CTController, CartaDeCorrecaoParaNaCorrecao999EItemForaDaFaixaVaiSemItem)
{
    const int id = CTeNaSituacao(2);
    dialogos.RespondeConfirma(true);
    // The whole conversation is queued before the controller runs: 999 × 4 answers plus the
    // confirmations. For n from 3 on, n % 99 stays between 0 and 98 (99 gives 0, 100 gives 1), so
    // only the first two corrections can cause an item warning.
    for (int n = 1; n <= 999; ++n) {
        // O item 100 e o -1 avisam e viram 0.
        const int item = n == 1 ? 100 : n == 2 ? -1 : n % 99;
        RespondeCorrecao(dialogos, QStringLiteral("ide"), QStringLiteral("xObs"), QStringLiteral("TEXTO %1").arg(n),
                         item);
        // Sem a pergunta "Acrescentar OUTRA correção?" depois da 999ª.
        if (n < 999) dialogos.RespondeConfirma(true);
    }
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(NovoCTController()->CartaCorrecao(id));
    // An empty queue shows that the controller asked for exactly this conversation. Had it stopped
    // before 999, answers would be left over.
    EXPECT_EQ(dialogos.Pendentes(), 0);
    ASSERT_EQ(ponte->Correcoes.size(), 999u);
    EXPECT_EQ(ponte->Correcoes[0].NroItem, 0);
    EXPECT_EQ(ponte->Correcoes[1].NroItem, 0);
    // Index 2 is n = 3, the first item within the range, and it must arrive unchanged; the two
    // before it became 0.
    EXPECT_EQ(ponte->Correcoes[2].NroItem, 3);
    EXPECT_EQ(ponte->Correcoes[998].Valor, QStringLiteral("TEXTO 999"));
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("O número do item vai de 1 a 99 — fora dessa faixa a correção vai SEM item."),
                           QStringLiteral("O número do item vai de 1 a 99 — fora dessa faixa a correção vai SEM item.")}));
    // 1 abertura + 998 "outra?" + 1 confirmação final.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1000);
}

// Each action is tried in a situation that does not allow it. No dialog answers are queued,
// because the refusal has to come before any question.
TEST_F(CTController, RecusasDeSituacaoNaoChegamAPonte)
{
    const int rascunho = CTeNaSituacao(0);
    const int autorizado = CTeNaSituacao(2);
    EXPECT_FALSE(NovoCTController()->CartaCorrecao(rascunho));
    EXPECT_FALSE(NovoCTController()->EnviaEmail(rascunho));
    EXPECT_FALSE(NovoCTController()->Exclui(autorizado));
    // The warnings come in the order of the three calls. The one about exclusion also names the
    // situation and points to Cancelar, since the number of an authorised CT-e is already used.
    EXPECT_EQ(dialogos.Avisos(),
              (QStringList{QStringLiteral("Somente CT-e AUTORIZADO aceita carta de correção!"),
                           QStringLiteral("Só dá para enviar por e-mail o CT-e AUTORIZADO!"),
                           QStringLiteral("Só o CT-e em RASCUNHO pode ser excluído.\r\n\r\nO CT-e nº %1 está AUTORIZADO: o "
                                          "número está usado na SEFAZ.\r\nSe ele não vale mais, use Cancelar, dentro "
                                          "do prazo da SEFAZ.")
                               .arg(NumeroDe(autorizado))}));
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
    EXPECT_EQ(Situacao(autorizado), 2);
}

TEST_F(CTController, ExclusaoPedeConfirmacaoEOSuporte)
{
    const int id = CTeNaSituacao(0);
    const int numero = NumeroDe(id);
    // Não na pergunta: nada some.
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(NovoCTController()->Exclui(id));
    EXPECT_EQ(dialogos.Ultimo().Texto,
              QStringLiteral("Excluir o CT-e nº %1 (série 1, modelo 57)?\r\nSomente o Suporte pode excluir CT-e "
                             "devido à numeração.\r\n\r\nA exclusão é DEFINITIVA e não há como voltar atrás.")
                  .arg(numero));
    // Sim, mas sem a senha do suporte: nada some.
    dialogos.Limpa();
    // Confirming is not enough: the next text box asks for the support password, and cancelling it
    // must stop the exclusion.
    dialogos.RespondeConfirma(true).Cancela(TTipoDialogo::InputTexto);
    EXPECT_FALSE(NovoCTController()->Exclui(id));
    // Counted in the table itself after both attempts, so a row deleted by either of them would
    // show here.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE WHERE ID = %1").arg(id)), 1);
}

TEST_F(CTController, ConsultaGravaSoRespostaDefinitiva)
{
    const int id = CTeNaSituacao(1);
    // Situação 0 (sem resposta definitiva): só o aviso, nada gravado.
    ponte->RespostaConsulta.Situacao = 0;
    // True even though nothing is recorded: the result tells that the consultation was made, not
    // that SEFAZ gave a final answer. A caller must read the situation to know that.
    EXPECT_TRUE(NovoCTController()->Consulta(id));
    EXPECT_EQ(Situacao(id), 1);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("cStat 0")});

    // Autorizado: gravado, e a caixa de sucesso.
    dialogos.Limpa();
    // Now a complete authorised answer, with key and protocol. The text still comes from the
    // bridge in the same form; what changes is the box, from warning to success, and the situation
    // goes from 1 to 2.
    ponte->RespostaConsulta.Situacao = 2;
    ponte->RespostaConsulta.cStat = 100;
    ponte->RespostaConsulta.Chave = QStringLiteral("35240311222333000181570010000000011000000010");
    ponte->RespostaConsulta.nProt = QStringLiteral("135240000000001");
    EXPECT_TRUE(NovoCTController()->Consulta(id));
    EXPECT_EQ(Situacao(id), 2);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("cStat 100")});
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Sucesso);
    EXPECT_EQ(janela->Titulos.last(), QStringLiteral("Consultando o CT-e na SEFAZ..."));
    EXPECT_EQ(janela->Ligada, 0);
}

TEST_F(CTController, CloneEmailEExportacao)
{
    const int id = CTeNaSituacao(2);
    // Clone: Não na pergunta não copia; Sim dá o rascunho novo.
    int novo = -1;
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(NovoCTController()->Clona(id, novo));
    // novo started at -1, so 0 shows that Clona clears the output even when the user says No, and
    // the caller is never left with an old ID.
    EXPECT_EQ(novo, 0);
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(NovoCTController()->Clona(id, novo));
    // The copy must be a record of its own, with a later ID, and start as a draft although its
    // source is authorised.
    EXPECT_GT(novo, id);
    EXPECT_EQ(Situacao(novo), 0);

    // E-mail: o endereço digitado vai aparado.
    dialogos.Limpa();
    dialogos.RespondeTexto(QStringLiteral("  frete@cliente.com.br "));
    EXPECT_TRUE(NovoCTController()->EnviaEmail(id));
    // last() is enough here because the log has not been cleared since the start of the test.
    EXPECT_EQ(ponte->Chamadas.last(), QStringLiteral("email %1 frete@cliente.com.br").arg(id));
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::InputTexto).value(0).Titulo,
              QStringLiteral("E-mail do destinatário do CT-e nº %1").arg(NumeroDe(id)));

    // Exportação: sem pasta escolhida nada vai; a falha vira aviso.
    dialogos.Limpa();
    ponte->Chamadas.clear();
    // Giving up the folder choice must end the export before the bridge is called, so this comes
    // before ExportaOK is turned off.
    dialogos.Cancela(TTipoDialogo::SelecionaPasta);
    EXPECT_FALSE(NovoCTController()->Exporta(id));
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
    ponte->ExportaOK = false;
    dialogos.RespondePasta(pasta.Caminho());
    EXPECT_FALSE(NovoCTController()->Exporta(id));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("XML não guardado")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Exportação do CT-e"));

    // Documento do evento: a mensagem da ponte no aviso.
    dialogos.Limpa();
    // The fake refuses every event print, so the False and its message must both pass through the
    // controller, the message as a warning.
    EXPECT_FALSE(NovoCTController()->ImprimeEvento(id, 5, 1));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Este evento não tem o XML guardado — não há documento para gerar.")});
}

} // namespace

}  // namespace ct_controller_test
