// Controlador do MDF-e com a ponte fiscal e a janela imitadas e os diálogos
// roteirizados: o que o usuário vê em cada operação, o que vai para a ponte
// e o que fica gravado.
#include "issuing/nfe/model.nf_comum.h"
#include "bridge/QuorDoxMDFe.h"
#include "issuing/mdfe/controller.mdf.h"
#include "tests/issuing_mdfe/MDFTeste.h"
#include "tests/issuing_mdfe/MDFXmlTeste.h"

#include <QDir>

namespace mdf_controller_test {

namespace {

// The expected dialog texts are joined with this CR+LF pair and compared character by character,
// so a bare "\n" would not match. The import summary is also split on it.
const QString Quebra = QStringLiteral("\r\n");

class TPonteMDFFalsa final : public IPonteMDF {
public:
    // Tests compare this list whole, so an extra, absent or swapped call fails. Steps that share a
    // fixture clear it first when they need to look at one operation alone.
    QStringList Chamadas;
    // Respostas preparadas.
    bool Autoriza = false;
    // Handed back whole whether or not Autoriza is set, because the text for a refusal is built
    // from its cStat, xMotivo and Chave.
    TRetornoMDF RetornoTransmissao;
    // The bool result, the structured return and the message are set separately, which lets a test
    // combine, for example, a failed query with a return that still says authorised.
    bool ConsultaOk = true;
    TRetornoMDF RetornoConsulta;
    QString MensagemConsulta = QStringLiteral("Autorizado o uso do MDF-e");
    bool EventoOk = true;
    QString MensagemEvento = QStringLiteral("Evento registrado e vinculado a MDF-e");
    bool ExportaOk = true;
    QString MensagemExporta;
    QString Justificativa;
    QString PastaExportada;

    bool TransmiteMDFe(int id, TRetornoMDF& retorno) override
    {
        Chamadas << QStringLiteral("Transmite %1").arg(id);
        retorno = RetornoTransmissao;
        return Autoriza;
    }
    bool ConsultaMDFe(int id, TRetornoMDF& retorno, QString& mensagem) override
    {
        Chamadas << QStringLiteral("Consulta %1").arg(id);
        retorno = RetornoConsulta;
        mensagem = MensagemConsulta;
        return ConsultaOk;
    }
    bool CancelaMDFe(int id, const QString& justificativa, QString& mensagem) override
    {
        Chamadas << QStringLiteral("Cancela %1").arg(id);
        Justificativa = justificativa;
        mensagem = MensagemEvento;
        return EventoOk;
    }
    bool EncerraMDFe(int id, int cUF, const QDateTime& data, int cMun, QString& mensagem) override
    {
        // The date is recorded without its time, so the hour passed to the bridge is not checked
        // here. With UF 41, 20/01/2026 and municipality 4106902 the entry ends in "41 2026-01-20
        // 4106902".
        Chamadas << QStringLiteral("Encerra %1 %2 %3 %4").arg(id).arg(cUF).arg(data.date().toString(Qt::ISODate)).arg(cMun);
        mensagem = MensagemEvento;
        return EventoOk;
    }
    // Printing succeeds here and leaves the message untouched, so the tests check just whether and
    // when it is asked for.
    bool ImprimeMDFe(int id, QString&) override
    {
        Chamadas << QStringLiteral("Imprime %1").arg(id);
        return true;
    }
    bool ExportaMDFe(int id, const QString& pasta, QString& mensagem) override
    {
        Chamadas << QStringLiteral("Exporta %1").arg(id);
        PastaExportada = pasta;
        mensagem = MensagemExporta;
        return ExportaOk;
    }
    // The two event operations leave no mark in Chamadas, so the call lists say nothing about
    // them.
    bool ImprimeEventoMDFe(int, int, int, QString&) override { return true; }
    bool ExportaEventoMDFe(int, int, int, const QString&, QString&) override { return true; }
};

class TJanelaMDFFalsa final : public IJanelaMDF {
public:
    // One "+" entry followed by one "-" shows that the layer was taken down again; two "+" in a
    // row would mean nested or unclosed layers.
    QStringList Camada;   // "+título" ao ligar, "-" ao desligar
    QStringList Detalhes;
    bool ConfirmaEncerramento = false;
    TEncerramentoMDF Encerramento;
    // Counts requests even when the answer is to give up, so a test can tell "not asked" from
    // "asked and declined".
    int PedidosEncerramento = 0;

    void AbreTela(TTelaId, int, int) override {}
    void Carregando(bool ligado, const QString& titulo) override
    {
        Camada << (ligado ? QStringLiteral("+") + titulo : QStringLiteral("-"));
    }
    void DetalheCarregando(const QString& texto) override { Detalhes << texto; }
    bool PedeEncerramento(int, TEncerramentoMDF& dados) override
    {
        ++PedidosEncerramento;
        // When the user gives up, dados stays as the caller passed it, so nothing from
        // Encerramento can leak into a declined closing.
        if (ConfirmaEncerramento) dados = Encerramento;
        return ConfirmaEncerramento;
    }
};

} // namespace

// Fixture for the controller tests. GoogleTest builds a new object for each test, so the fakes
// start with empty lists and default answers each time.
class MDFController : public TesteMDF {
protected:
    // The fixture keeps its own reference besides the one handed over in SetUp, so a test can
    // change answers and read the calls between operations.
    std::shared_ptr<TPonteMDFFalsa> ponte = std::make_shared<TPonteMDFFalsa>();
    std::shared_ptr<TJanelaMDFFalsa> janela = std::make_shared<TJanelaMDFFalsa>();

    void SetUp() override
    {
        // The base set-up comes before the schemas are put into pasta and the fakes are
        // registered, and TearDown undoes this in the opposite order.
        TesteMDF::SetUp();
        pasta.PoeSchemasDoPrograma();
        DefinePonteMDF(ponte);
        DefineJanelaMDF(janela);
    }
    void TearDown() override
    {
        // The fakes are registered outside the fixture, so they are taken back here before the
        // base is torn down; the next test registers its own pair.
        DefinePonteMDF(nullptr);
        DefineJanelaMDF(nullptr);
        TesteMDF::TearDown();
    }
};

TEST_F(MDFController, AutorizadoSoECopiadoQuandoAListaDeModelosTem58)
{
    const QString destino = pasta.Caminho() + QStringLiteral("/exporta/auto");
    struct Caso {
        const char* modelos;
        QStringList chamadas;
    };
    // The expected calls keep "%1" because the id is not known yet. "55,65" has no 58, so the copy
    // is skipped; the other two lists have it, and the copy then comes between transmission and
    // printing.
    const Caso casos[] = {
        {"55,65", {QStringLiteral("Transmite %1"), QStringLiteral("Imprime %1")}},
        {"55,58", {QStringLiteral("Transmite %1"), QStringLiteral("Exporta %1"), QStringLiteral("Imprime %1")}},
        {"58", {QStringLiteral("Transmite %1"), QStringLiteral("Exporta %1"), QStringLiteral("Imprime %1")}},
    };
    // One manifest serves the three rounds and the failed copy after them.
    const int id = InsereMDF(1, 10);
    ponte->Autoriza = true;
    Config->SetNFLocalExportXML(destino);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelos);
        ponte->Chamadas.clear();
        // Cleared in each round so that the check after the loop sees the layers of the last one,
        // "58", alone.
        janela->Camada.clear();
        Config->SetNFLocalExportModelos(QString::fromLatin1(c.modelos));
        EXPECT_TRUE(NovoMDFController()->Transmite(id));
        QStringList esperadas;
        for (const QString& s : c.chamadas) esperadas << s.arg(id);
        // Comparing the whole list also fixes the order: an export after the printing would fail
        // even with the same three calls.
        EXPECT_EQ(ponte->Chamadas, esperadas);
        EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << qPrintable(dialogos.Mensagens().join('\n'));
    }
    EXPECT_EQ(ponte->PastaExportada, destino);
    // The fake export creates nothing on disk, so the folder has to be made before or outside the
    // bridge call.
    EXPECT_TRUE(QDir(destino).exists());
    // The transmission layer is closed before the export one opens, and printing the DAMDFE adds
    // no layer of its own.
    EXPECT_EQ(janela->Camada, (QStringList{QStringLiteral("+Transmitindo o MDF-e nº 10 para a SEFAZ..."), QStringLiteral("-"),
                                           QStringLiteral("+Exportando o XML e o PDF do MDF-e..."), QStringLiteral("-")}));

    // A cópia que falha avisa, mas a autorização vale e o DAMDFE sai.
    ponte->ExportaOk = false;
    ponte->MensagemExporta = QStringLiteral("Disco cheio.");
    EXPECT_TRUE(NovoMDFController()->Transmite(id));
    // The dialogs were not cleared since the start of the test, so a count of one also proves that
    // the three good rounds opened none.
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Exportação automática"));
    EXPECT_EQ(dialogos.Ultimo().Texto,
              QStringLiteral("O MDF-e foi AUTORIZADO normalmente, mas a cópia automática do XML/PDF não saiu:") + Quebra +
                  QStringLiteral("Disco cheio.") + Quebra + Quebra +
                  QStringLiteral("Confira a pasta da exportação automática na aba Fiscal da Configuração."));
    // Chamadas was not cleared after the "58" round, so it now holds six entries, three from each
    // transmission, and last() reads the newest.
    EXPECT_EQ(ponte->Chamadas.last(), QStringLiteral("Imprime %1").arg(id));
}

// Three refusals are told apart by cStat and Chave. A non-zero cStat gives an error with "cStat
// 539 - " before the reason. With cStat 0 the key decides: empty means refused before sending, a
// plain warning; filled means no answer came, an error with instructions to try again.
TEST_F(MDFController, TransmissaoNaoAutorizadaMostraOMotivoCerto)
{
    const int id = InsereMDF(1, 11);
    struct Caso {
        const char* nome;
        int cStat;
        QString chave;
        TTipoDialogo tipo;
        QString texto;
    };
    const QString motivo = QStringLiteral("Rejeição: CNPJ do emitente inválido");
    const Caso casos[] = {
        {"rejeitado", 539, QString(44, QLatin1Char('3')), TTipoDialogo::Erro, QStringLiteral("cStat 539 - ") + motivo},
        {"recusado antes do envio", 0, QString(), TTipoDialogo::Aviso, motivo},
        {"sem resposta", 0, QString(44, QLatin1Char('3')), TTipoDialogo::Erro,
         motivo + Quebra + Quebra +
             QStringLiteral("O MDF-e NÃO foi transmitido e voltou para REJEITADO — dá para corrigir e transmitir de "
                            "novo.") +
             Quebra + QStringLiteral("Confira a internet antes de tentar. Se o erro se repetir, avise o suporte.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Dialogs and calls are cleared per case, so the single dialog and the single call below
        // belong to this case alone.
        dialogos.Limpa();
        ponte->Chamadas.clear();
        // The whole return is set again each time; a key left from the previous case would turn
        // "recusado antes do envio" into "sem resposta".
        ponte->RetornoTransmissao.cStat = c.cStat;
        ponte->RetornoTransmissao.xMotivo = motivo;
        ponte->RetornoTransmissao.Chave = c.chave;
        EXPECT_FALSE(NovoMDFController()->Transmite(id));
        ASSERT_EQ(dialogos.Dialogos().size(), 1);
        EXPECT_EQ(dialogos.Ultimo().Tipo, c.tipo);
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Emissão do MDF-e"));
        EXPECT_EQ(dialogos.Ultimo().Texto, c.texto);
        EXPECT_EQ(ponte->Chamadas, QStringList{QStringLiteral("Transmite %1").arg(id)}); // nem cópia nem impressão
    }

    // Manifesto que não existe: nada vai para a ponte.
    dialogos.Limpa();
    ponte->Chamadas.clear();
    // The test inserted a single manifest, so id + 100 has no record. The controller has to notice
    // that itself, before calling the bridge.
    EXPECT_FALSE(NovoMDFController()->Transmite(id + 100));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("MDF-e não encontrado!")});
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
}

// Follows a cancellation through its whole path: confirmation, justification prompt, length check,
// prompt again, bridge, query and final message. The answers are queued in the order the dialogs
// appear.
TEST_F(MDFController, JustificativaCurtaEPedidaDeNovoComOTamanho)
{
    // The third argument is the situation; 2 is the one the messages call AUTORIZADO, which the
    // controller requires here.
    const int id = InsereMDF(1, 12, 2);
    // 14 caracteres (mais bytes em UTF-8) e depois uma válida com espaços nas pontas.
    dialogos.RespondeConfirma(true)
        .RespondeTexto(QStringLiteral("Manutenção já!"))
        .RespondeTexto(QStringLiteral("  Placa do veículo errada  "));
    ASSERT_TRUE(NovoMDFController()->Cancela(id));

    const auto prompts = dialogos.DoTipo(TTipoDialogo::InputTexto);
    // Two prompts prove that the short answer led back to the box instead of ending the operation.
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0].Titulo, QStringLiteral("Justificativa do cancelamento"));
    EXPECT_EQ(prompts[0].Inicial, QString()); // a caixa começa vazia
    EXPECT_EQ(prompts[1].Inicial, QStringLiteral("Manutenção já!")); // volta com a última resposta
    // The count is in characters, not bytes. "Manutenção já!" has 14 characters but 17 bytes in
    // UTF-8, because ç, ã and á take two each; a byte count would have let it pass the minimum of
    // 15.
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("A SEFAZ exige justificativa de NO MÍNIMO 15 caracteres.") + Quebra +
                          QStringLiteral("A sua tem 14 — escreva o motivo por extenso.")});
    // The spaces at both ends are gone before the text reaches the bridge, leaving 23 characters,
    // still above the minimum.
    EXPECT_EQ(ponte->Justificativa, QStringLiteral("Placa do veículo errada"));
    // O cancelamento aceito é seguido da consulta, e só então o sucesso.
    EXPECT_EQ(ponte->Chamadas, (QStringList{QStringLiteral("Cancela %1").arg(id), QStringLiteral("Consulta %1").arg(id)}));
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Sucesso);
    EXPECT_EQ(dialogos.Ultimo().Texto,
              QStringLiteral("MDF-e CANCELADO na SEFAZ.") + Quebra + QStringLiteral("Evento registrado e vinculado a MDF-e"));
    // One layer covers both the cancellation and the query that follows it; the query does not
    // open a second one.
    EXPECT_EQ(janela->Camada, (QStringList{QStringLiteral("+Cancelando o MDF-e nº 12 na SEFAZ..."), QStringLiteral("-")}));

    // Desistir no prompt não chega à SEFAZ.
    ponte->Chamadas.clear();
    dialogos.Limpa();
    // The first confirmation is accepted, so the empty call list below is due to the abandoned
    // prompt and not to a "no" at the question.
    dialogos.RespondeConfirma(true).Cancela(TTipoDialogo::InputTexto);
    EXPECT_FALSE(NovoMDFController()->Cancela(id));
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
}

TEST_F(MDFController, ConsultaQueNaoPodeSerGravadaDizIsso)
{
    // A resposta diz autorizado; o manifesto voltou a rascunho (a gravação
    // da consulta só vale fora do rascunho) e depois está em transmissão.
    const int rascunho = InsereMDF(1, 13, 0);
    const int transmitindo = InsereMDF(1, 14, 1);
    // The fake just reports situation 2. Storing it is up to the controller's side, and that is
    // what SituacaoDe checks after each query.
    ponte->RetornoConsulta.Situacao = 2;
    ponte->RetornoConsulta.cStat = 100;
    ponte->RetornoConsulta.xMotivo = QStringLiteral("Autorizado o uso do MDF-e");

    // The result is true although nothing was stored: it says that the query was answered. The
    // warning is what tells the user that the record did not change.
    EXPECT_TRUE(NovoMDFController()->Consulta(rascunho));
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Aviso);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Consulta do MDF-e"));
    EXPECT_EQ(dialogos.Ultimo().Texto,
              QStringLiteral("Autorizado o uso do MDF-e") + Quebra + Quebra +
                  QStringLiteral("A resposta da SEFAZ NÃO foi gravada: o MDF-e mudou de situação durante a consulta."));
    // Still 0: an answer of "authorised" must not turn a draft into an authorised manifest.
    EXPECT_EQ(SituacaoDe(rascunho), 0);

    dialogos.Limpa();
    EXPECT_TRUE(NovoMDFController()->Consulta(transmitindo));
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Sucesso);
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Autorizado o uso do MDF-e"));
    // The same answer moves this one from 1 to 2, so the difference lies in the situation on
    // record and not in the reply.
    EXPECT_EQ(SituacaoDe(transmitindo), 2);

    // Outra assinatura na SEFAZ: a situação é gravada, mas o MDF-e ficou sem
    // arquivo; isso vem num aviso com o título da consulta, não num sucesso.
    const int semArquivo = InsereMDF(1, 15, 1);
    dialogos.Limpa();
    // With SemArquivo set the message is shown as it came from the bridge, but as a warning, even
    // though the situation is stored.
    ponte->RetornoConsulta.SemArquivo = true;
    ponte->MensagemConsulta = QStringLiteral("cStat 100 - Autorizado o uso do MDF-e") + Quebra + Quebra +
                              QStringLiteral("A situação foi atualizada, mas este MDF-e ficou SEM ARQUIVO — avise a "
                                             "contabilidade.");
    EXPECT_TRUE(NovoMDFController()->Consulta(semArquivo));
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Aviso);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Consulta do MDF-e"));
    EXPECT_EQ(SituacaoDe(semArquivo), 2);
    // Put back so that the failure below depends on ConsultaOk alone.
    ponte->RetornoConsulta.SemArquivo = false;

    // Falha da consulta: o aviso com a mensagem da ponte, nada gravado.
    dialogos.Limpa();
    ponte->ConsultaOk = false;
    ponte->MensagemConsulta = QStringLiteral("A SEFAZ não respondeu à consulta.");
    // RetornoConsulta still carries situation 2 here; with a false result from the bridge just the
    // message is used.
    EXPECT_FALSE(NovoMDFController()->Consulta(rascunho));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A SEFAZ não respondeu à consulta.")});
}

TEST_F(MDFController, EncerramentoPedeOsDadosPeloDialogo)
{
    const int autorizado = InsereMDF(1, 15, 2);
    const int encerrado = InsereMDF(1, 16, 6);
    const int rascunho = InsereMDF(1, 17, 0);

    // Situations 6 and 0 are refused from the record alone, each with its own text, before the
    // window is asked for the date and place.
    EXPECT_FALSE(NovoMDFController()->Encerra(encerrado));
    EXPECT_FALSE(NovoMDFController()->Encerra(rascunho));
    EXPECT_EQ(dialogos.Avisos(), (QStringList{QStringLiteral("Este MDF-e já está ENCERRADO."),
                                              QStringLiteral("Somente MDF-e AUTORIZADO pode ser encerrado!")}));
    EXPECT_EQ(janela->PedidosEncerramento, 0);

    // Diálogo fechado sem confirmar: nada vai para a SEFAZ.
    dialogos.Limpa();
    EXPECT_FALSE(NovoMDFController()->Encerra(autorizado));
    // The count goes from 0 to 1 here, since the fake window declines by default. Giving up is the
    // user's choice, so no dialog follows it.
    EXPECT_EQ(janela->PedidosEncerramento, 1);
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    janela->ConfirmaEncerramento = true;
    // The window's answers must reach the bridge unchanged; the UF, the date and the municipality
    // all appear in the expected call.
    janela->Encerramento.Data = QDate(2026, 1, 20);
    janela->Encerramento.CodUF = 41;
    janela->Encerramento.CodMunicipio = 4106902;
    // The query after the event has to report 6, because the fake closing changes nothing on
    // record by itself.
    ponte->RetornoConsulta.Situacao = 6;
    EXPECT_TRUE(NovoMDFController()->Encerra(autorizado));
    EXPECT_EQ(ponte->Chamadas, (QStringList{QStringLiteral("Encerra %1 41 2026-01-20 4106902").arg(autorizado),
                                            QStringLiteral("Consulta %1").arg(autorizado)}));
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Sucesso);
    EXPECT_EQ(dialogos.Ultimo().Texto,
              QStringLiteral("MDF-e ENCERRADO na SEFAZ.") + Quebra + QStringLiteral("Evento registrado e vinculado a MDF-e"));
    EXPECT_EQ(SituacaoDe(autorizado), 6); // a situação nova chega pela consulta

    // Recusado pela SEFAZ (ou falha local): o aviso com a mensagem, sem consulta.
    banco.Executa(QStringLiteral("UPDATE MDFE SET SITUACAO = 2 WHERE ID = %1").arg(autorizado));
    // The record was put back to 2 because the successful closing left it at 6; otherwise the
    // refusal would come from the situation check, without reaching the bridge.
    ponte->Chamadas.clear();
    ponte->EventoOk = false;
    ponte->MensagemEvento = QStringLiteral("cStat 609 - Rejeição: Data de encerramento inválida");
    EXPECT_FALSE(NovoMDFController()->Encerra(autorizado));
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Encerramento do MDF-e"));
    EXPECT_EQ(dialogos.Ultimo().Texto, ponte->MensagemEvento);
    // A single entry, the closing itself: the query that follows an accepted event is skipped when
    // the event is refused.
    EXPECT_EQ(ponte->Chamadas.size(), 1);
}

// Imports three XMLs in one go, one for each outcome: own and authorised, issued by another
// company, and without an authorisation protocol. The summary, its per-file lines and the progress
// texts are then checked.
TEST_F(MDFController, ImportacaoContaImportadosRecusadosEDeTerceiro)
{
    using namespace mdfe_xml_teste;
    // The company's CNPJ is what separates own from third-party files, so it has to equal the
    // issuer of the example XML.
    Config->SetCNPJ(CNPJEmitente);
    // A AC dos certificados de teste, como a máquina a põe em "Autoridades extras".
    Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
    const QString pastaXml = pasta.Caminho() + QStringLiteral("/xmls");
    QDir().mkpath(pastaXml);
    const QString proprio = Grava(pastaXml + QStringLiteral("/proprio.xml"), XmlDoExemplo({}));
    // Just the issuer changes, so this file differs from the accepted one in being somebody
    // else's.
    const QString terceiro = Grava(pastaXml + QStringLiteral("/terceiro.xml"), XmlDoExemplo({}, [](mdfe::TMDFe& m) {
                                       m.Emit.CNPJCPF = QStringLiteral("11222333000181");
                                       m.Emit.xNome = QStringLiteral("OUTRA TRANSPORTADORA");
                                   }));
    // These first arguments yield an XML without a protocol, as the refusal text shows. Number 124
    // keeps it from being the same manifest as the 123 in proprio.xml.
    const QString rascunho = Grava(pastaXml + QStringLiteral("/rascunho.xml"), XmlDoExemplo({0, QString(), QString()}, [](mdfe::TMDFe& m) {
                                       m.ide.nMDF = 124;
                                   }));

    // The file choice is answered first and the confirmation second; the files are then handled in
    // the order given here.
    dialogos.RespondeArquivos({proprio, terceiro, rascunho}).RespondeConfirma(true);
    EXPECT_TRUE(NovoMDFController()->ImportaXMLs());

    const auto confirmacao = dialogos.DoTipo(TTipoDialogo::Confirma);
    ASSERT_EQ(confirmacao.size(), 1);
    EXPECT_TRUE(confirmacao[0].Texto.startsWith(QStringLiteral("Importar 3 arquivo(s)?") + Quebra + Quebra));
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Sucesso);
    const QStringList linhas = dialogos.Ultimo().Texto.split(Quebra);
    // ASSERT and not EXPECT, because the lines at positions 2 to 4 are read by index below.
    ASSERT_GE(linhas.size(), 5);
    // The third-party file is counted inside the refused ones and not beside them: 1 imported + 2
    // refused = 3 files, 1 of the 2 being from another company.
    EXPECT_EQ(linhas[0], QStringLiteral("1 importado(s), 2 recusado(s) — 1 por ser de terceiro — de 3 arquivo(s)."));
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("OK     proprio.xml: MDF-e recuperado: série 1, nº 123"))) << qPrintable(linhas[2]);
    EXPECT_TRUE(linhas[3].startsWith(QStringLiteral("RECUSADO  terceiro.xml: Este MDF-e foi emitido por outra empresa "
                                                    "(OUTRA TRANSPORTADORA)")))
        << qPrintable(linhas[3]);
    EXPECT_EQ(linhas[4], QStringLiteral("RECUSADO  rascunho.xml: XML sem protocolo de autorização (não foi transmitido ou "
                                        "é um rascunho)."));
    EXPECT_TRUE(linhas.last().startsWith(QStringLiteral("Atenção: esta listagem abre no MÊS CORRENTE.")));
    // The detail is announced for each file, starting at 1, including those that end up refused.
    EXPECT_EQ(janela->Detalhes, (QStringList{QStringLiteral("Arquivo 1 de 3: proprio.xml"),
                                             QStringLiteral("Arquivo 2 de 3: terceiro.xml"),
                                             QStringLiteral("Arquivo 3 de 3: rascunho.xml")}));
    EXPECT_EQ(janela->Camada, (QStringList{QStringLiteral("+Importando os XMLs..."), QStringLiteral("-")}));

    // Só recusas: aviso, false.
    dialogos.Limpa();
    dialogos.RespondeArquivos({terceiro}).RespondeConfirma(true);
    // The result depends on something having been imported: one success in three files gave true
    // above, none gives false with a warning.
    EXPECT_FALSE(NovoMDFController()->ImportaXMLs());
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Aviso);
    EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(
        QStringLiteral("0 importado(s), 1 recusado(s) — 1 por ser de terceiro — de 1 arquivo(s).")));
}

// A observação do mês só quando algum MDF-e importado é de outro mês que o
// de hoje (no estado da empresa): o do mês corrente aparece na listagem.
TEST_F(MDFController, ObservacaoDoMesSoComMDFeDeOutroMes)
{
    using namespace mdfe_xml_teste;
    // As in the previous import test, the issuer and the certificate authority must match the
    // example, or the refusal would hide what is being checked.
    Config->SetCNPJ(CNPJEmitente);
    Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
    const QString pastaXml = pasta.Caminho() + QStringLiteral("/xmls");
    QDir().mkpath(pastaXml);
    const QString observacao = QStringLiteral("Atenção: esta listagem abre no MÊS CORRENTE.");
    // Um minuto atrás, no fuso da empresa (nunca no futuro).
    const QDateTime agora = NFComum::AgoraNaUFDaEmpresa().addSecs(-60);
    // The example's emission date is replaced by one from the current month, and number 130 keeps
    // it apart from the example's own 123 imported further on.
    const QString doMes = Grava(pastaXml + QStringLiteral("/mes.xml"), XmlDoExemplo({}, [&agora](mdfe::TMDFe& m) {
                                    m.ide.nMDF = 130;
                                    m.ide.dhEmi = agora;
                                }));
    dialogos.RespondeArquivos({doMes}).RespondeConfirma(true);
    ASSERT_TRUE(NovoMDFController()->ImportaXMLs()) << dialogos.Ultimo().Texto.toStdString();
    EXPECT_FALSE(dialogos.Ultimo().Texto.contains(observacao)) << dialogos.Ultimo().Texto.toStdString();
    // Checked with a second, shorter piece of text too, so that the note worded in another way
    // would also be caught.
    EXPECT_FALSE(dialogos.Ultimo().Texto.contains(QStringLiteral("outro mês")));

    // O de exemplo é de janeiro de 2026: a observação aparece.
    ASSERT_NE(agora.date().toString(QStringLiteral("yyyyMM")), QStringLiteral("202601"));
    // The check just above stops the test if the clock is in January 2026: the example would then
    // belong to the current month and the note would rightly be absent.
    dialogos.Limpa();
    dialogos.RespondeArquivos({Grava(pastaXml + QStringLiteral("/antigo.xml"), XmlDoExemplo({}))}).RespondeConfirma(true);
    ASSERT_TRUE(NovoMDFController()->ImportaXMLs()) << dialogos.Ultimo().Texto.toStdString();
    EXPECT_TRUE(dialogos.Ultimo().Texto.contains(observacao)) << dialogos.Ultimo().Texto.toStdString();
}

TEST_F(MDFController, ExclusaoSoDeRascunhoComOSuporteEClone)
{
    // Reused further on as the source of the clone: an authorised manifest cannot be deleted but
    // can be cloned.
    const int autorizado = InsereMDF(1, 20, 2);
    EXPECT_FALSE(NovoMDFController()->Exclui(autorizado));
    // A recusa diz o que se faz com ele: o autorizado se cancela.
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Só o MDF-e em RASCUNHO pode ser excluído.") + Quebra + Quebra +
                                             QStringLiteral("O MDF-e nº 20 está AUTORIZADO: o número está usado na SEFAZ.") +
                                             Quebra +
                                             QStringLiteral("Se ele não vale mais, use Cancelar, dentro do prazo da SEFAZ.")});

    // Rascunho: a pergunta e, sem a senha do suporte, nada sai.
    dialogos.Limpa();
    const int rascunho = InsereMDF(1, 21, 0);
    // The confirmation is accepted and the text prompt, the support password, is closed. The
    // record must survive that, which the count below confirms.
    dialogos.RespondeConfirma(true).Cancela(TTipoDialogo::InputTexto);
    EXPECT_FALSE(NovoMDFController()->Exclui(rascunho));
    // value(0) yields an empty dialog when no question was asked, so the check fails instead of
    // reading past the end of the list.
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.startsWith(
        QStringLiteral("Excluir o MDF-e nº 21 (série 1, modelo 58)?")));
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE WHERE ID = %1").arg(rascunho)), 1);

    // Clone: confirmado nasce um rascunho novo; recusado, nada.
    dialogos.Limpa();
    // Starts at -1 so that the 0 checked below can be seen to come from Clona, which resets the
    // output even when the user says no.
    int novo = -1;
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(NovoMDFController()->Clona(autorizado, novo));
    EXPECT_EQ(novo, 0);
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(NovoMDFController()->Clona(autorizado, novo));
    ASSERT_GT(novo, 0);
    EXPECT_EQ(SituacaoDe(novo), 0);
    // Position 1 is the second question: the declined attempt left the first one, as the dialogs
    // were not cleared between the two.
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).value(1).Texto.startsWith(
        QStringLiteral("Clonar o MDF-e nº 20 (série 1)?")));
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << qPrintable(dialogos.Mensagens().join('\n'));
    // Manifesto que não existe.
    EXPECT_FALSE(NovoMDFController()->Clona(novo + 100, novo));
    // The id asked for was worked out before the call, so passing novo as the output as well does
    // not change which manifest is looked up.
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("MDF-e não encontrado!")});
}

TEST_F(MDFController, PerguntaDoCancelamentoDizHaQuantoTempoFoiAutorizado)
{
    // A data gravada é a do relógio do estado da empresa (SP), seja qual for
    // o fuso da máquina.
    const QDateTime agora = AgoraNaUF();
    // Returns a quoted SQL literal that many seconds in the past, ready for the INSERT; the NULL
    // case goes in without quotes.
    const auto data = [&](qint64 segundos) {
        return QStringLiteral("'%1'").arg(agora.addSecs(-segundos).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    struct Caso {
        QString valor;
        QString linha;
    };
    // 2 * 3600 + 60 is 7260 s, about 2.02 hours, shown as "2,0"; the spare minute keeps it from
    // falling under two hours. 3 * 86400 + 3600 is about 3.04 days, shown as whole days. Without a
    // date the question is still asked, with a line saying so.
    const Caso casos[] = {
        {data(2 * 3600 + 60), QStringLiteral("Autorizado há 2,0 hora(s).")},
        {data(3 * 86400 + 3600), QStringLiteral("Autorizado há 3 dia(s).")},
        {QStringLiteral("NULL"), QStringLiteral("Sem data de autorização gravada.")},
    };
    // Each round inserts its own manifest, and the number also appears in the question, so it is
    // counted up together with the record.
    int numero = 30;
    for (const Caso& c : casos) {
        SCOPED_TRACE(qPrintable(c.linha));
        dialogos.Limpa();
        const int id = InsereMDF(1, numero, 2, QStringLiteral("DATA_AUTORIZACAO"), c.valor);
        // Declining ends the operation after the question, which is the text under test, and keeps
        // the bridge out of it in all three rounds.
        dialogos.RespondeConfirma(false);
        EXPECT_FALSE(NovoMDFController()->Cancela(id));
        EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Cancelar o MDF-e nº %1 na SEFAZ?").arg(numero) + Quebra + c.linha +
                                               Quebra + Quebra + QStringLiteral("O cancelamento é DEFINITIVO."));
        ++numero;
    }
    EXPECT_TRUE(ponte->Chamadas.isEmpty());

    // Encerrado não se cancela.
    dialogos.Limpa();
    // Refused from the situation alone: no answer was queued for a question, and the single
    // warning is the expected outcome.
    EXPECT_FALSE(NovoMDFController()->Cancela(InsereMDF(1, 40, 6)));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Este MDF-e está ENCERRADO.") + Quebra +
                                             QStringLiteral("Manifesto encerrado não se cancela — a viagem já foi cumprida.")});
}

}  // namespace mdf_controller_test
