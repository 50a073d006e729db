// Pacote da contabilidade do CT-e pelo controlador: o mês sem documento que
// fica registrado com QTD 0, o pacote que vai por e-mail (zip com os XMLs e o
// relatório .csv com BOM), o limite do anexo (25 MiB vão, um byte a mais
// pergunta e salva numa pasta), o mês travado por pendentes, as recusas do
// período e a verificação automática, que nunca pergunta.
#include "issuing/cte/controller.cte_contabilidade.h"
#include "tests/issuing_cte/CTeControladorTeste.h"
#include "tests/support/ServidorFalso.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace ct_contabilidade_pacote_test {

namespace {

// Prepares a company able to send: production environment, model 57 on, an office with e-mail, a
// local server that answers the registration, and a bridge that records e-mails instead of sending
// them. The tests then change one condition at a time and look at the dialogs, the e-mail, the
// server requests and the NF_CONTABILIDADE rows.
class CTContabilidadePacote : public TesteControladorCTe {
protected:
    TServidorFalso servidor;

    void SetUp() override
    {
        TesteControladorCTe::SetUp();
        // Without the server there is nothing to answer the registration, so the setup stops here
        // with the reason.
        ASSERT_TRUE(servidor.Ok()) << servidor.Erro().toStdString();
        servidor.ConfiguraPrograma();
        TRespostaFalsa ok;
        ok.Corpo = "{\"ok\":true}";
        // A sent or empty month is also reported to this address. The body of that request is
        // compared in the tests.
        servidor.Responde("/api/clientes/registra_relatorio_xml", ok);
        Config->SetNFAmbienteProducao(true);
        // With only model 57 on, the automatic check has a single model to go through, and one
        // notice per run can be expected.
        Config->SetNFAtiva57(true);
        Config->SetNFAtiva67(false);
        Config->SetContabilidadeID(1);
        // The spaces and capitals are deliberate: the address must be trimmed and in lower case in
        // the question, in the e-mail and in the table.
        Config->SetContabilidadeEmail(QStringLiteral(" Contador@Escritorio.com.br "));
        // Stored with its mask. The e-mail body shows it like this, while the server receives only
        // the digits.
        Config->SetCNPJ(QStringLiteral("12.345.678/0001-95"));
        Config->SetRazao(QStringLiteral(" TRANSPORTADORA TESTE LTDA "));
        Config->SetEmail(QStringLiteral("empresa@teste.com.br"));
        // The working folder of the package is deleted at the end of the sending. The bridge keeps
        // a copy of the attachments here, and it is this copy that can be opened afterwards.
        ASSERT_TRUE(QDir().mkpath(pasta.Arquivo(QStringLiteral("anexos"))));
        ponte->PastaCopias = pasta.Arquivo(QStringLiteral("anexos"));
    }
    void TearDown() override
    {
        // The size function outlives the fixture. Left in place, it would give a false package
        // size to the next test.
        DefineTamanhoPacoteCT(nullptr);
        TesteControladorCTe::TearDown();
    }

    static QString Chave(int numero)
    {
        return QStringLiteral("35260312345678000195570010000000%1112345678%2")
            .arg(numero, 2, 10, QLatin1Char('0'))
            .arg(numero % 10);
    }
    // Model 57, series 1 and the value 250.50 are fixed, and the registration date equals the
    // issue date. CFOP, nature, tax number and city are not filled, which is why those columns are
    // blank in the report. An empty xml is stored as NULL.
    void Insere(int numero, int situacao, const QDate& data, const QString& xml = QStringLiteral("<cteProc/>"))
    {
        banco.Executa(QStringLiteral("INSERT INTO CTE (MODELO, SERIE, NCT, SITUACAO, DATA_EMISSAO, DATA_CADASTRO, CHAVE, "
                                     "TPCTE, VTPREST, TOMA_XNOME, XML) VALUES (57, 1, %1, %2, '%3', '%3', '%4', 0, "
                                     "250.5, 'TOMADOR', %5)")
                          .arg(numero)
                          .arg(situacao)
                          .arg(data.toString(Qt::ISODate), Chave(numero),
                               xml.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(xml)));
    }
    // As linhas de NF_CONTABILIDADE.
    QStringList Envios()
    {
        TQuorDB db;
        // Ordering by ID leaves the latest record last. The time of sending changes on every run,
        // so the query only asks whether it is filled.
        db.Query.SetSQL(QStringLiteral("SELECT PERIODO, MODELO, QTD, POSSUI, MEIO, DESTINO, AUTOMATICO, AVISADO, "
                                       "DATA_HORA IS NOT NULL FROM NF_CONTABILIDADE ORDER BY ID"));
        db.Query.Open();
        QStringList linhas;
        for (; !db.Query.Eof(); db.Query.Next()) {
            QStringList c;
            for (int i = 0; i < db.Query.FieldCount(); ++i) c << db.Query.Fields(i).AsString();
            linhas << c.join(QLatin1Char('|'));
        }
        return linhas;
    }
    bool Envia(const QDate& inicio, const QDate& fim)
    {
        // A new controller is created for each sending, so what it knows about earlier ones has to
        // come from the table.
        return NovoCTController()->EnviaContabilidade(57, inicio, fim);
    }
};

const QDate Marco(2026, 3, 1);
const QDate FimMarco(2026, 3, 31);

} // namespace

TEST_F(CTContabilidadePacote, MesSemDocumentoFicaRegistradoComQuantidadeZero)
{
    Insere(1, 2, QDate(2026, 4, 2)); // outro mês
    // Answers are queued before the call and used up in the order of the questions.
    dialogos.RespondeConfirma(true);
    ASSERT_TRUE(Envia(QDate(2026, 2, 1), QDate(2026, 2, 28)));
    // The empty line before "Vai um .zip" is the place of the warning about an unfinished month,
    // which a past month leaves blank.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).first().Texto,
              QStringLiteral("Enviar os XMLs de 02/2026 (CT-e (57)) para a contabilidade?\r\nPara: "
                             "contador@escritorio.com.br\r\n\r\n\r\nVai um .zip com os XMLs do mês e um relatório do "
                             "período."));
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Não há CT-e autorizado em 02/2026 (modelo 57) — nada a enviar.")});
    // A month without documents is recorded too, with quantity 0 and POSSUI false. This record
    // makes the month count as handled, although no e-mail went out.
    EXPECT_EQ(Envios(), QStringList{QStringLiteral("01/02/2026|57|0|False|1|contador@escritorio.com.br|False|True|True")});
    ASSERT_EQ(servidor.Requisicoes().size(), 1);
    // The server also hears about the empty month, with emitido false and the CNPJ reduced to its
    // digits.
    EXPECT_EQ(servidor.Requisicoes().last().Corpo, "{\"modelo\":57,\"cnpj\":\"12345678000195\",\"emitido\":false}");
    EXPECT_TRUE(ponte->Chamadas.isEmpty());

    // O mês já consta como enviado: a segunda vez pergunta antes; Não para.
    dialogos.Limpa();
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(Envia(QDate(2026, 2, 1), QDate(2026, 2, 28)));
    // The question about sending again comes alone. Answering No ends the sending there, before
    // the usual confirmation.
    ASSERT_EQ(dialogos.Dialogos().size(), 1);
    EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(QStringLiteral("Os XMLs de 02/2026 (CT-e (57)) JÁ foram enviados em ")));
    EXPECT_TRUE(dialogos.Ultimo().Texto.endsWith(QStringLiteral("\r\n\r\nMandar de novo?")));
    EXPECT_EQ(Envios().size(), 1);

    // O mês corrente (o período padrão da lista) avisa que o mês não terminou.
    const QDate hoje = QDate::currentDate();
    // The range is built from today's date, from the first to the last day of the month, so the
    // warning is checked whatever the day of the run.
    const QDate inicio(hoje.year(), hoje.month(), 1);
    dialogos.Limpa();
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(Envia(inicio, inicio.addMonths(1).addDays(-1)));
    EXPECT_EQ(dialogos.Ultimo().Texto,
              QStringLiteral("Enviar os XMLs de %1 (CT-e (57)) para a contabilidade?\r\nPara: contador@escritorio.com.br\r\n"
                             "Atenção: este mês ainda não terminou.\r\n\r\nVai um .zip com os XMLs do mês e um relatório "
                             "do período.")
                  .arg(inicio.toString(QStringLiteral("MM/yyyy"))));
    // Answering No leaves no record, and the empty month from before is still the only one.
    EXPECT_EQ(Envios().size(), 1);
}

TEST_F(CTContabilidadePacote, PacoteVaiPorEmailComOsXMLsEORelatorio)
{
    // The numbers are chosen to leave 12 as a gap. Number 11 has no XML and 13 is denied with its
    // XML, so each remark of the e-mail has one case to count.
    Insere(10, 2, QDate(2026, 3, 5), QStringLiteral("<cteProc>10</cteProc>"));
    Insere(11, 2, QDate(2026, 3, 6), QString()); // sem XML
    Insere(13, 5, QDate(2026, 3, 7), QStringLiteral("<cteProc>13</cteProc>"));
    dialogos.RespondeConfirma(true);
    ASSERT_TRUE(Envia(Marco, FimMarco)) << dialogos.Mensagens().join(QLatin1Char('\n')).toStdString();
    // The three documents include the one without XML. The missing number 12 is not counted as a
    // document.
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{QStringLiteral("XMLs de 03/2026 (3 documento(s)) enviados para contador@escritorio.com.br.")});
    // The waiting window must follow the real order of the steps and be closed at the end,
    // otherwise the user would be left with a loading screen.
    EXPECT_EQ(janelaCT->Chamadas,
              (QStringList{QStringLiteral("carregando Enviando os XMLs para a contabilidade..."),
                           QStringLiteral("detalhe Separando os XMLs do período..."), QStringLiteral("detalhe Compactando..."),
                           QStringLiteral("detalhe Enviando o e-mail..."), QStringLiteral("carregado")}));
    EXPECT_EQ(ponte->Para, QStringLiteral("contador@escritorio.com.br"));
    // The company receives a copy of its own package.
    EXPECT_EQ(ponte->Copia, QStringLiteral("empresa@teste.com.br"));
    EXPECT_EQ(ponte->Assunto, QStringLiteral("XMLs CTEs 03/2026 - TRANSPORTADORA TESTE LTDA"));
    // The two remarks come from the counters of the separation: number 11 without XML and number
    // 12 without a record.
    EXPECT_EQ(ponte->Corpo,
              (QStringList{QStringLiteral("Segue em anexo o arquivo com os XMLs de CT-e de 03/2026."), QString(),
                           QStringLiteral("Empresa: TRANSPORTADORA TESTE LTDA - 12.345.678/0001-95"),
                           QStringLiteral("Documentos no período: 3 (modelo 57)"),
                           QStringLiteral("Obs.: 1 CT-e do período estão sem o XML guardado — ver a coluna Status do "
                                          "relatório."),
                           QStringLiteral("Obs.: 1 número(s) do período não têm registro no sistema — ver o relatório."),
                           QString(), QStringLiteral("Vai junto um relatório .csv com os documentos do período."), QString(),
                           QStringLiteral("Esse email foi gerado pelo sistema, favor não responder ou enviar algo por "
                                          "ele.")}));
    ASSERT_EQ(ponte->Anexos.size(), 1);
    const QFileInfo zip(ponte->Anexos.first());
    EXPECT_EQ(zip.fileName(), QStringLiteral("Xml_CTEs_202603.zip"));
    // A pasta de trabalho é única, fora da pasta do programa, e some no fim.
    EXPECT_TRUE(zip.absolutePath().contains(QStringLiteral("contab_CTEs_202603_")));
    EXPECT_FALSE(QFileInfo::exists(zip.absolutePath()));

    const QString extraido = pasta.Arquivo(QStringLiteral("extraido"));
    // The zip is opened from the bridge's copy, since the original went away with the working
    // folder.
    Tools->Descompacta(pasta.Arquivo(QStringLiteral("anexos/Xml_CTEs_202603.zip")), extraido, nullptr);
    // Number 11 is missing from the files but not from the report, which is the place where the
    // office finds out about it.
    EXPECT_EQ(QDir(extraido).entryList(QDir::Files, QDir::Name),
              (QStringList{Chave(10) + QStringLiteral("-cte.xml"), Chave(13) + QStringLiteral("-cte.xml"),
                           QStringLiteral("Relatorio_CTEs_202603.csv")}));
    // Opened without text conversion, so that the byte order mark and the CR LF endings are
    // compared byte by byte.
    QFile csv(extraido + QStringLiteral("/Relatorio_CTEs_202603.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    const QByteArray esperado =
        QByteArray("\xEF\xBB\xBF") +
        QStringLiteral("Numero;Serie;Data;Tipo;CFOP;Natureza da operacao;Tomador;CNPJ / CPF;Municipio;UF;Valor da "
                       "prestacao;Status;Chave\r\n"
                       "10;1;05/03/2026;NORMAL;;;TOMADOR;;;;250,50;AUTORIZADO;%1\r\n"
                       "11;1;06/03/2026;NORMAL;;;TOMADOR;;;;250,50;AUTORIZADO - SEM XML GUARDADO;%2\r\n"
                       "12;1;;;;;;;;;;NUMERO SEM REGISTRO NO SISTEMA;\r\n"
                       "13;1;07/03/2026;NORMAL;;;TOMADOR;;;;250,50;DENEGADO;%3\r\n"
                       ";;;;;;;;;;;;\r\n"
                       ";;;;;;;;;Total autorizado;501,00;;\r\n")
            .arg(Chave(10), Chave(11), Chave(13))
            .toUtf8();
    EXPECT_EQ(bytes, esperado);

    // Quantity 3 matches the number in the message, and the True after it is POSSUI, false in the
    // empty month.
    EXPECT_EQ(Envios(), QStringList{QStringLiteral("01/03/2026|57|3|True|1|contador@escritorio.com.br|False|True|True")});
    EXPECT_EQ(servidor.Requisicoes().last().Corpo, "{\"modelo\":57,\"cnpj\":\"12345678000195\",\"emitido\":true}");
}

TEST_F(CTContabilidadePacote, AcimaDoLimiteDoAnexoVaiParaUmaPasta)
{
    // One small document is enough, because the size of the package comes from the replaced
    // function and not from the real zip.
    Insere(1, 2, QDate(2026, 3, 5));
    const QString salvos = pasta.Arquivo(QStringLiteral("salvos"));
    ASSERT_TRUE(QDir().mkpath(salvos));

    // Exatamente 25 MiB ainda vai por e-mail.
    DefineTamanhoPacoteCT([](const QString&) { return LimiteAnexoContabilidadeCT; });
    dialogos.RespondeConfirma(true);
    ASSERT_TRUE(Envia(Marco, FimMarco));
    EXPECT_EQ(ponte->Chamadas, QStringList{QStringLiteral("email para contador@escritorio.com.br")});

    // Um byte a mais: pergunta; Não deixa tudo como estava.
    DefineTamanhoPacoteCT([](const QString&) { return LimiteAnexoContabilidadeCT + 1; });
    const QString aviso = QStringLiteral("O pacote de 03/2026 ficou com 25 MB e o limite de anexo é de 25 MB.");
    dialogos.Limpa();
    // The month was sent just above, so the answers are, in order: send again, confirm the
    // sending, and refuse to save in a folder.
    dialogos.RespondeConfirma(true).RespondeConfirma(true).RespondeConfirma(false);
    EXPECT_FALSE(Envia(Marco, FimMarco));
    EXPECT_EQ(dialogos.Ultimo().Texto,
              aviso + QStringLiteral("\r\n\r\nQuer SALVAR o arquivo numa pasta, para mandar por outro meio?"));
    // Still the single record of the first sending: giving up on the folder must not mark the
    // package as delivered.
    EXPECT_EQ(Envios().size(), 1);

    // Sim: a pasta escolhida recebe o zip, e o envio fica registrado como arquivo.
    dialogos.Limpa();
    // The same path with Yes to saving, which brings a fourth dialog where the folder is chosen.
    dialogos.RespondeConfirma(true).RespondeConfirma(true).RespondeConfirma(true).RespondePasta(salvos);
    ASSERT_TRUE(Envia(Marco, FimMarco));
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Pacote de 03/2026 salvo em %1 (1 documento(s)).").arg(salvos)});
    EXPECT_TRUE(QFileInfo::exists(salvos + QStringLiteral("/Xml_CTEs_202603.zip")));
    EXPECT_EQ(ponte->Chamadas.size(), 1) << "nada mais foi por e-mail";
    const QStringList envios = Envios();
    ASSERT_EQ(envios.size(), 2);
    // MEIO changes from 1 to 2 and DESTINO holds the chosen folder instead of the e-mail address.
    EXPECT_EQ(envios.last(), QStringLiteral("01/03/2026|57|1|True|2|%1|False|True|True").arg(salvos));
}

TEST_F(CTContabilidadePacote, VerificacaoAutomaticaDoMesAnterior)
{
    // The check looks at the month before the current one. Going back a month may shorten the day,
    // as from the 31st to the 30th, so the first day is built separately from the year and month.
    const QDate antes = QDate::currentDate().addMonths(-1);
    const QDate mes(antes.year(), antes.month(), 1);
    const QString mmaaaa = mes.toString(QStringLiteral("MM/yyyy"));

    // Um rascunho no mês: avisa e não manda nada.
    Insere(1, 2, mes);
    // The draft is dated the second day of the same month, so it holds back the month that number
    // 1 would otherwise complete.
    Insere(2, 0, mes.addDays(1));
    NovoCTController()->VerificaContabilidade();
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Os XMLs de %1 (modelo 57) ainda NÃO foram enviados para a contabilidade:\r\n"
                                         "há 1 CT-e pendente(s) no período.\r\n\r\nEntre em contato com o suporte.")
                              .arg(mmaaaa)});
    // A notice alone must come out of it. With the month still open, nothing is sent and nothing
    // recorded, so the next check will look at it again.
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
    EXPECT_TRUE(Envios().isEmpty());

    // Pacote grande demais: no automático nunca pergunta e nada fica registrado.
    banco.Executa(QStringLiteral("DELETE FROM CTE WHERE SITUACAO = 0"));
    DefineTamanhoPacoteCT([](const QString&) { return LimiteAnexoContabilidadeCT + 1; });
    dialogos.Limpa();
    NovoCTController()->VerificaContabilidade();
    // The text is the one from the manual sending without the offer to save in a folder, because
    // nobody may be there to answer when the program starts.
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("O pacote de %1 ficou com 25 MB e o limite de anexo é de 25 MB.").arg(mmaaaa)});
    EXPECT_TRUE(Envios().isEmpty());

    // Cabe: vai, registra como automático, e na próxima abertura o mês já conta como enviado.
    DefineTamanhoPacoteCT(nullptr);
    dialogos.Limpa();
    NovoCTController()->VerificaContabilidade();
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{QStringLiteral("XMLs de %1 (1 documento(s)) enviados para contador@escritorio.com.br.").arg(mmaaaa)});
    ASSERT_EQ(Envios().size(), 1);
    // The True right after the address is AUTOMATICO, which is False when the user asks for the
    // sending.
    EXPECT_TRUE(Envios().first().contains(QStringLiteral("|True|1|contador@escritorio.com.br|True|True|")));
    dialogos.Limpa();
    NovoCTController()->VerificaContabilidade();
    // The record is what keeps the check quiet: no dialog and no second e-mail for the same month.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(ponte->Chamadas.size(), 1);
}

// Um erro do banco ao registrar o mês na verificação da partida não derruba
// o programa: o mês fica sem registro e o motivo aparece a cada abertura.
TEST_F(CTContabilidadePacote, ErroNaPartidaAvisaOMotivoENaoRegistra)
{
    // Recording a month requires a quantity of zero or more, so this constraint makes the insert
    // fail. There is no CT-e in the previous month, and the error therefore comes from registering
    // the empty month.
    banco.Executa(QStringLiteral("ALTER TABLE NF_CONTABILIDADE ADD CONSTRAINT CK_TESTE_REGISTRO CHECK (QTD < 0)"));
    const QString mes = QDate::currentDate().addMonths(-1).toString(QStringLiteral("MM/yyyy"));
    // The second round matters as much as the first: since nothing was recorded, the notice has to
    // appear again.
    for (int abertura = 1; abertura <= 2; ++abertura) {
        SCOPED_TRACE(abertura);
        dialogos.Limpa();
        // The database error must be caught inside the check, because an exception leaving it
        // would stop the program at startup.
        EXPECT_NO_THROW(NovoCTController()->VerificaContabilidade());
        ASSERT_EQ(dialogos.Avisos().size(), 1);
        const QString texto = dialogos.Avisos().first();
        EXPECT_TRUE(texto.startsWith(
            QStringLiteral("Não foi possível montar o pacote de %1 (modelo 57) para a contabilidade:\r\n").arg(mes)))
            << texto.toStdString();
        // The constraint's name comes from the database error, so finding it shows that the real
        // reason reaches the user and not just a generic text.
        EXPECT_TRUE(texto.contains(QStringLiteral("CK_TESTE_REGISTRO"))) << texto.toStdString();
        EXPECT_TRUE(Envios().isEmpty());
    }
}

TEST_F(CTContabilidadePacote, RecusasAntesDeMontarOPacote)
{
    Insere(1, 2, QDate(2026, 3, 5));
    // Number 4 is inserted before 3, and the notice must still list them in numeric order.
    Insere(4, 3, QDate(2026, 3, 9));
    Insere(3, 0, QDate(2026, 3, 8));
    const QString rascunhos = QStringLiteral(
        "Existem 2 CT-e pendente(s) em 03/2026, e o pacote não pode sair pela metade:\r\n"
        "   nº 3 - Rascunho - 08/03/2026\r\n   nº 4 - Rejeitado - 09/03/2026\r\n\r\n"
        "Transmita, exclua ou consulte cada um deles e mande depois.");
    // The suggested period is the whole month of the start date. From March 2 it proposes March 1
    // to 31, and for February 1 to March 31 it proposes February 1 to 28.
    const QString mesInteiro = QStringLiteral("O envio para a contabilidade é sempre de UM MÊS INTEIRO.\r\n\r\n"
                                              "Ajuste o período para %1 (ou para o mês que quiser mandar) e tente de novo.");
    // Each case spoils one condition, either through prepara or through the dates. The last one
    // changes nothing and is refused because of the two pending documents inserted above.
    const struct {
        const char* caso;
        std::function<void()> prepara;
        QDate inicio, fim;
        QString aviso;
    } casos[] = {
        {"homologação", [] { Config->SetNFAmbienteProducao(false); }, Marco, FimMarco,
         QStringLiteral("O sistema está em ambiente de HOMOLOGAÇÃO (teste).\r\n\r\nXMLs de homologação não têm valor "
                        "fiscal e não são enviados para a contabilidade.\r\nMude para PRODUÇÃO na aba Fiscal da "
                        "Configuração e tente de novo.")},
        {"do dia 2", [] {}, QDate(2026, 3, 2), FimMarco, mesInteiro.arg(QStringLiteral("01/03/2026 a 31/03/2026"))},
        {"dois meses", [] {}, QDate(2026, 2, 1), FimMarco, mesInteiro.arg(QStringLiteral("01/02/2026 a 28/02/2026"))},
        {"sem escritório", [] { Config->SetContabilidadeID(5); }, Marco, FimMarco,
         QStringLiteral("Não há contabilidade configurada.\r\n\r\nEscolha o escritório e confira o e-mail na aba Fiscal "
                        "da Configuração.")},
        {"escritório 0", [] { Config->SetContabilidadeID(0); }, Marco, FimMarco,
         QStringLiteral("Não há contabilidade configurada.\r\n\r\nEscolha o escritório e confira o e-mail na aba Fiscal "
                        "da Configuração.")},
        {"sem e-mail", [] { Config->SetContabilidadeEmail(QStringLiteral("  ")); }, Marco, FimMarco,
         QStringLiteral("Não há contabilidade configurada.\r\n\r\nEscolha o escritório e confira o e-mail na aba Fiscal "
                        "da Configuração.")},
        {"pendentes", [] {}, Marco, FimMarco, rascunhos},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Config keeps its values between cases, so the three settings that prepara may change are
        // restored first. Otherwise a later case could be refused for the reason of an earlier
        // one.
        Config->SetNFAmbienteProducao(true);
        Config->SetContabilidadeID(1);
        Config->SetContabilidadeEmail(QStringLiteral("contador@escritorio.com.br"));
        c.prepara();
        dialogos.Limpa();
        EXPECT_FALSE(Envia(c.inicio, c.fim));
        // Comparing the whole list also ensures that a refusal gives one notice and does not go on
        // to the next check.
        EXPECT_EQ(dialogos.Avisos(), QStringList{c.aviso});
        EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("XMLs para a contabilidade"));
    }
    // Checked after the loop so that it covers all the refusals: none may leave a record, send an
    // e-mail or reach the server.
    EXPECT_TRUE(Envios().isEmpty());
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
    EXPECT_TRUE(servidor.Requisicoes().isEmpty());
}

}  // namespace ct_contabilidade_pacote_test
