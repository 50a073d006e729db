// Pacote da contabilidade com uma ponte de mentira que guarda o e-mail e um
// aviso ao serviço de mentira: os XMLs e o relatório do mês (com os números
// sem registro e o total autorizado), as recusas do envio manual e o envio
// automático do mês anterior.
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/controller.nf_contabilidade.h"
#include "issuing/nfe/model.nf_contabilidade.h"
#include "tests/issuing_nfe/NFTeste.h"
#include "tests/support/RespostaPresa.h"
#include "widgets/QuorForaDaTela.h"
#include "data/QuorProgresso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace nf_contabilidade_test {

namespace {

class TPonteEmail final : public IPonteNF {
public:
    bool TransmiteNF(int, TRetornoNF&) override { return false; }
    bool ImprimeNF(int, int, QString&) override { return false; }
    bool ConsultaNF(int, TRetornoNF&, QString&) override { return false; }
    bool ExportaNF(int, const QString&, QString&) override { return false; }
    bool CancelaNF(int, const QString&, QString&) override { return false; }
    bool InutilizaNF(int, const QString&, QString&) override { return false; }
    bool CartaCorrecaoNF(int, const QString&, QString&) override { return false; }
    bool ImprimeEventoNF(int, int, int, QString&) override { return false; }
    bool ExportaEventoNF(int, int, int, const QString&, QString&) override { return false; }
    bool GeraChaveNF(int, int, int, const QDate&, QString&, QString&) override { return false; }
    // Runs while the package folder still exists, so whatever a test needs to know about that
    // folder has to be captured here. The result is decided by EnviaOK alone; the recipient and
    // the contents are recorded, not judged.
    bool EnviaEmail(const QString& para, const QString& segundo, const QString& assunto, const QStringList& corpo,
                    const QStringList& anexos, QString& mensagem) override
    {
        // Waits before anything is recorded, so the fields below stay unchanged until the test
        // lets the answer go. With the default null pointer the send goes straight through.
        if (Presa) Presa->Espera();
        Para = para;
        Segundo = segundo;
        Assunto = assunto;
        Corpo = corpo;
        // O anexo some com a pasta do pacote: fica uma cópia para o teste.
        for (const QString& a : anexos) {
            // A pasta do pacote e o que há nela, enquanto existem.
            PastaPacote = QFileInfo(a).absolutePath();
            PermissoesPasta = QFileInfo(PastaPacote).permissions();
            // Lists every regular file beside the attachment, not just the attachment itself, so
            // the loose XMLs and the report are captured along with the zip. Entries are keyed by
            // file name and are not cleared between sends.
            for (const QFileInfo& fi : QDir(PastaPacote).entryInfoList(QDir::Files))
                PermissoesArquivos.insert(fi.fileName(), fi.permissions());
            // QFile::copy refuses to overwrite an existing file, so a copy left by an earlier send
            // has to go first.
            QFile::remove(Copia);
            QFile::copy(a, Copia);
            // Only the bare name is kept, because the folder part has a unique name that a test
            // could not predict.
            Anexos << QFileInfo(a).fileName();
        }
        // The text is filled in even when the send succeeds. The success tests compare the full
        // list of messages, so they would notice if it were shown after a good send.
        mensagem = QStringLiteral("Falha no SMTP");
        return EnviaOK;
    }
    // Destination of the attachment copy. It has to be set before the first send; SetUp points it
    // at anexo.zip in the test's own folder.
    QString Copia;
    QString PastaPacote;
    QFileDevice::Permissions PermissoesPasta;
    QMap<QString, QFileDevice::Permissions> PermissoesArquivos;
    QString Para, Segundo, Assunto;
    QStringList Corpo, Anexos;
    bool EnviaOK = true;
    // Com ela, o servidor de e-mail só responde quando o teste solta.
    TRespostaPresa* Presa = nullptr;
};

// Fixture that installs the fake bridge and the fake notice, then sets up a company with
// production on, an accountant chosen and only model 55 active. A test changes one of these
// conditions to reach a given refusal or failure.
class NFContabilidade : public TesteNF {
protected:
    // Shared with the code under test through DefinePonteNF. The fixture keeps its own reference,
    // so the recorded fields stay readable after a send.
    std::shared_ptr<TPonteEmail> ponte = std::make_shared<TPonteEmail>();
    // One entry per call of the notice, as "model document flag", for example "55 11222333000181
    // true". An empty list therefore means that the notice was not called.
    QStringList avisos;
    // Answer given by the fake notice. With false the month is still registered, but its row stays
    // with AVISADO off and the next automatic check calls the notice again.
    bool avisoOK = true;

    void SetUp() override
    {
        TesteNF::SetUp();
        ponte->Copia = pasta.Arquivo(QStringLiteral("anexo.zip"));
        DefinePonteNF(ponte);
        // The lambda captures this, so it must not outlive the fixture; TearDown takes it out
        // again.
        DefineAvisoRelatorioXml([this](int modelo, const QString& doc, bool emitido) {
            avisos << QStringLiteral("%1 %2 %3").arg(modelo).arg(doc).arg(emitido ? "true" : "false");
            return avisoOK;
        });
        Config->SetNFAmbienteProducao(true);
        Config->SetContabilidadeID(1);
        Config->SetContabilidadeEmail(QStringLiteral(" Contador@Escritorio.com.br "));
        Config->SetRazao(QStringLiteral("MERCADO EXEMPLO LTDA"));
        Config->SetCNPJ(QStringLiteral("11222333000181"));
        Config->SetEmail(QStringLiteral("loja@exemplo.com.br"));
        Config->SetNFAtiva55(true);
        // With model 65 off, the automatic check handles model 55 alone, which is why those tests
        // expect a single message and a single notice.
        Config->SetNFAtiva65(false);
    }
    void TearDown() override
    {
        // The bridge and the notice are removed before the base class cleans up, so nothing
        // installed here is left pointing at a finished test.
        DefinePonteNF(nullptr);
        DefineAvisoRelatorioXml(nullptr);
        TesteNF::TearDown();
    }
    // Nota do mês com chave e XML (ou sem eles).
    int Nota(int nnf, int situacao, const QDate& data, const QString& vnf, bool comXML = true,
             const QString& serie = QStringLiteral("1"))
    {
        // A fixed 25-digit prefix plus the number padded to 19 digits gives the 44 digits of a
        // key. The prefix does not change with serie, so the same number used in two series would
        // produce the same key.
        const QString chave = QStringLiteral("3526031122233300018155001%1").arg(nnf, 19, 10, QLatin1Char('0'));
        // The first arg call fills %1 to %4 and the second fills the remaining %5. The semicolon
        // in 'VENDA; BALCAO' is also the report's column separator; the report is expected to show
        // "VENDA, BALCAO", so the columns stay aligned.
        return InsereNF(55, serie, nnf, situacao,
                        QStringLiteral("DATA_EMISSAO, VNF, CHAVE, XML, TPNF, NATOP, DEST_XNOME, DEST_CNPJCPF, DEST_UF"),
                        QStringLiteral("'%1', %2, '%3', %4, 1, 'VENDA; BALCAO', 'CLIENTE %5', '52998224725', 'SP'")
                            .arg(data.toString(Qt::ISODate), vnf, chave,
                                 comXML ? QStringLiteral("'<nfeProc>%1</nfeProc>'").arg(nnf) : QStringLiteral("NULL"))
                            .arg(nnf));
    }
    int Conta(const QString& sql) { return int(banco.Inteiro(sql)); }
};

// Full manual send of March 2026. Series 1 has notes 10, 11, 14, 15 and 16, series 2 has note 5:
// six documents, one without XML, and two missing numbers, 12 and 13. The authorized total is
// 100.50 + 20 + 5 + 1 = 126.50, which leaves out the cancelled note's 7.
TEST_F(NFContabilidade, PacoteDoMesComRelatorioZipEmailERegistro)
{
    const QDate marco(2026, 3, 5);
    Nota(10, 2, marco, QStringLiteral("100.50"));
    Nota(11, 2, marco, QStringLiteral("20"));
    Nota(14, 2, marco, QStringLiteral("5"), false);
    const int cancelada = Nota(15, 4, marco, QStringLiteral("7"));
    // The cancelled note now holds two XMLs. The zip is expected to carry just one file for it,
    // the one ending in _cancelada.xml.
    banco.Executa(QStringLiteral("UPDATE NF SET XML_CANCELADO = '<cancelada/>' WHERE ID = %1").arg(cancelada));
    const int inutilizada = Nota(16, 6, marco, QStringLiteral("0"));
    // Dois eventos de inutilização do mesmo número: uma linha só no relatório.
    for (int i = 0; i < 2; ++i)
        banco.Executa(QStringLiteral("INSERT INTO NF_EVENTOS (ID_NF, TIPO, SEQUENCIA, XML) VALUES (%1, 3, 1, '<inut%2/>')")
                          .arg(inutilizada)
                          .arg(i));
    // Numbers 1 to 4 of series 2 are not reported as missing: gaps are counted between the notes
    // of a series, not from 1.
    Nota(5, 2, marco, QStringLiteral("1"), true, QStringLiteral("2"));
    Nota(30, 2, QDate(2026, 4, 1), QStringLiteral("1")); // outro mês

    dialogos.RespondeConfirma(true);
    ASSERT_TRUE(NovoNFController()->EnviaContabilidade(55, QDate(2026, 3, 1), QDate(2026, 3, 31)));
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{QStringLiteral("XMLs de 03/2026 (6 documento(s)) enviados para contador@escritorio.com.br.")});
    EXPECT_EQ(ponte->Para, QStringLiteral("contador@escritorio.com.br"));
    EXPECT_EQ(ponte->Segundo, QStringLiteral("loja@exemplo.com.br"));
    EXPECT_EQ(ponte->Assunto, QStringLiteral("XMLs NFEs 03/2026 - MERCADO EXEMPLO LTDA"));
    EXPECT_EQ(ponte->Anexos, QStringList{QStringLiteral("Xml_NFEs_202603.zip")});
    EXPECT_TRUE(ponte->Corpo.contains(QStringLiteral("Empresa: MERCADO EXEMPLO LTDA - 11.222.333/0001-81")));
    EXPECT_TRUE(ponte->Corpo.contains(QStringLiteral("Documentos no período: 6 (modelo 55)")));
    EXPECT_TRUE(ponte->Corpo.contains(
        QStringLiteral("Obs.: 1 nota(s) do período estão sem o XML guardado — ver a coluna Status do relatório.")));
    EXPECT_TRUE(ponte->Corpo.contains(
        QStringLiteral("Obs.: 2 número(s) do período não têm registro no sistema — ver o relatório.")));

    // O zip: os XMLs e o relatório.
    const QString saida = pasta.Arquivo(QStringLiteral("zip"));
    Tools->Descompacta(ponte->Copia, saida, nullptr);
    auto chave = [](int nnf) { return QStringLiteral("3526031122233300018155001%1").arg(nnf, 19, 10, QLatin1Char('0')); };
    // Note 14 has no file here because its XML is NULL, yet it still gets a row in the report.
    // Note 16 is represented by its inutilização XML instead of the note's own.
    QStringList esperados = {chave(10) + QStringLiteral("-nfe.xml"), chave(11) + QStringLiteral("-nfe.xml"),
                             chave(15) + QStringLiteral("_cancelada.xml"), chave(5) + QStringLiteral("-nfe.xml"),
                             QStringLiteral("Relatorio_NFEs_202603.csv"), QStringLiteral("inutilizacao_1_16.xml")};
    // entryList returns the names sorted, so the expected list must be sorted too. Capitals come
    // before lower case, which puts Relatorio ahead of inutilizacao.
    esperados.sort();
    EXPECT_EQ(QDir(saida).entryList(QDir::Files, QDir::Name), esperados);
    QFile csv(QDir(saida).filePath(QStringLiteral("Relatorio_NFEs_202603.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bruto = csv.readAll();
    // The report opens with the three-byte UTF-8 mark; it is cut off with mid(3) below so that the
    // first column title compares equal.
    EXPECT_TRUE(bruto.startsWith("\xEF\xBB\xBF"));
    const QStringList linhas = QString::fromUtf8(bruto.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(linhas.value(0), QStringLiteral("Numero;Serie;Data;Operacao;Natureza da operacao;Destinatario;CNPJ / CPF;"
                                              "Municipio;UF;Total da NF;Status;Chave"));
    EXPECT_EQ(linhas.value(1), QStringLiteral("10;1;05/03/2026;SAIDA;VENDA, BALCAO;CLIENTE 10;529.982.247-25;;SP;100,50;"
                                              "AUTORIZADA;") + chave(10));
    // Missing numbers take their place in numeric order between the real notes, so row 3 is number
    // 12 and row 5 is note 14. Only number, series and status are filled in.
    EXPECT_EQ(linhas.value(3), QStringLiteral("12;1;;;;;;;;;NUMERO SEM REGISTRO NO SISTEMA;"));
    EXPECT_EQ(linhas.value(4), QStringLiteral("13;1;;;;;;;;;NUMERO SEM REGISTRO NO SISTEMA;"));
    EXPECT_TRUE(linhas.value(5).contains(QStringLiteral(";AUTORIZADA - SEM XML GUARDADO;")));
    EXPECT_TRUE(linhas.value(6).contains(QStringLiteral(";CANCELADA;")));
    EXPECT_TRUE(linhas.value(7).startsWith(QStringLiteral("16;1;05/03/2026;;;CLIENTE 16;")));
    EXPECT_TRUE(linhas.value(7).contains(QStringLiteral(";INUTILIZADA;")));
    // Rows are grouped by series before number: note 5 of series 2 comes after note 16 of series
    // 1.
    EXPECT_TRUE(linhas.value(8).startsWith(QStringLiteral("5;2;")));
    // Eleven separators make an empty row of twelve columns, which keeps the total below it under
    // "Total da NF".
    EXPECT_EQ(linhas.value(9), QString(11, QLatin1Char(';')));
    EXPECT_EQ(linhas.value(10), QStringLiteral(";;;;;;;;Total autorizado;126,50;;"));

    // A manual send leaves one row with AUTOMATICO off, and PERIODO holds the first day of the
    // month.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_CONTABILIDADE WHERE MODELO = 55 AND QTD = 6 AND POSSUI "
                                   "AND MEIO = 1 AND AVISADO AND NOT AUTOMATICO AND PERIODO = '2026-03-01'")),
              1);
    EXPECT_EQ(avisos, QStringList{QStringLiteral("55 11222333000181 true")});
    EXPECT_FALSE(QDir(QDir(QDir::tempPath()).filePath(QStringLiteral("contab_NFEs_202603"))).exists());
    // O pacote foi montado numa pasta própria, de nome único, só do usuário,
    // e cada arquivo dela (os XMLs, o relatório e o zip) só do dono.
    const auto dono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    EXPECT_NE(QFileInfo(ponte->PastaPacote).fileName(), QStringLiteral("contab_NFEs_202603"));
    // Qt also reports the current user's rights through the User flags, so these are masked out.
    // What remains must be the owner's rights alone, with nothing for group or others.
    EXPECT_EQ(ponte->PermissoesPasta & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              dono | QFileDevice::ExeOwner);
    // Six files that go into the zip plus the zip itself, all in the same folder at the time of
    // the send.
    EXPECT_EQ(ponte->PermissoesArquivos.size(), 7);
    for (auto i = ponte->PermissoesArquivos.cbegin(); i != ponte->PermissoesArquivos.cend(); ++i)
        EXPECT_EQ(i.value() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), dono) << i.key().toStdString();
    // The folder must be gone once the send returns, which is why the fake bridge copied the zip
    // and noted the permissions during the call.
    EXPECT_FALSE(QFileInfo::exists(ponte->PastaPacote));

    // De novo: pergunta se manda outra vez; Não encerra sem nada.
    dialogos.Limpa();
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(NovoNFController()->EnviaContabilidade(55, QDate(2026, 3, 1), QDate(2026, 3, 31)));
    EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(QStringLiteral("Os XMLs de 03/2026 (NF-e (55)) JÁ foram enviados em ")));
}

// Goes through the refusals one after another on the same database. What earlier steps inserted
// stays there, so the later steps also show which refusal is reported first.
TEST_F(NFContabilidade, EnvioManualRecusado)
{
    const QDate marco(2026, 3, 1), fim(2026, 3, 31);
    // Mês sem todos os XMLs: nada registrado.
    Nota(10, 2, QDate(2026, 3, 2), QStringLiteral("1"), false);
    // The confirmation is answered with yes, so a false result cannot come from the user
    // declining.
    dialogos.RespondeConfirma(true);
    EXPECT_FALSE(NovoNFController()->EnviaContabilidade(55, marco, fim));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("As 1 nota(s) de 03/2026 estão SEM o XML guardado.\r\n"
                                                            "Rode o Consultar nelas: ele recupera o arquivo. A nota "
                                                            "autorizada na SEFAZ com outro conteúdo volta com o XML "
                                                            "autorizado, pelo Importar XMLs.")});
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_CONTABILIDADE")), 0);

    dialogos.Limpa();
    // The period stops one day short of the month's end. The send takes whole months only, and the
    // message suggests the full range.
    EXPECT_FALSE(NovoNFController()->EnviaContabilidade(55, marco, QDate(2026, 3, 30)));
    EXPECT_TRUE(dialogos.Avisos().value(0).endsWith(
        QStringLiteral("Ajuste o período para 01/03/2026 a 31/03/2026 (ou para o mês que quiser mandar) e tente de novo.")));

    dialogos.Limpa();
    Config->SetContabilidadeEmail(QString());
    EXPECT_FALSE(NovoNFController()->EnviaContabilidade(55, marco, fim));
    EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(QStringLiteral("Não há contabilidade configurada.")));

    dialogos.Limpa();
    Config->SetContabilidadeEmail(QStringLiteral("c@e.com"));
    // Sixteen drafts, numbers 20 to 35. Note 10 still has no XML, but the pending notes are what
    // gets reported, so that check comes ahead of the missing XML one.
    for (int n = 20; n < 36; ++n) InsereNF(55, QStringLiteral("1"), n, 0, QStringLiteral("DATA_EMISSAO"), QStringLiteral("'2026-03-09'"));
    EXPECT_FALSE(NovoNFController()->EnviaContabilidade(55, marco, fim));
    const QStringList linhas = dialogos.Avisos().value(0).split(QStringLiteral("\r\n"));
    EXPECT_EQ(linhas.value(0), QStringLiteral("Existem 16 nota(s) pendente(s) em 03/2026, e o pacote não pode sair pela metade:"));
    EXPECT_EQ(linhas.value(2), QStringLiteral("   nº 20 - Rascunho - 09/03/2026"));
    // At most fifteen notes are listed, in rows 2 to 16; row 17 sums up the rest, here 16 - 15 =
    // 1.
    EXPECT_EQ(linhas.value(17), QStringLiteral("   ... e mais 1."));

    dialogos.Limpa();
    // The drafts and the note without XML are still in the database, yet the test environment is
    // the reason shown: it is checked before both.
    Config->SetNFAmbienteProducao(false);
    EXPECT_FALSE(NovoNFController()->EnviaContabilidade(55, marco, fim));
    EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(QStringLiteral("O sistema está em ambiente de HOMOLOGAÇÃO (teste).")));
}

// Covers three openings of the program with no notes in the previous month: the month is
// registered with the notice failing, then only the notice is repeated, then no accountant is
// chosen and nothing happens.
TEST_F(NFContabilidade, AutomaticoRegistraMesVazioUmaVezERefazOAviso)
{
    avisoOK = false;
    NovoNFController()->VerificaContabilidade();
    // The automatic check works on the month before today, so the expected text follows the clock.
    // addMonths shortens the day when needed (31 March becomes the end of February), so the month
    // is right on any day.
    const QDate anterior = QDate::currentDate().addMonths(-1);
    const QString mes = anterior.toString(QStringLiteral("MM/yyyy"));
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Não há NFEs autorizada em %1 — nada a enviar.").arg(mes)});
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_CONTABILIDADE WHERE QTD = 0 AND NOT POSSUI AND AUTOMATICO "
                                   "AND NOT AVISADO")),
              1);
    EXPECT_EQ(avisos, QStringList{QStringLiteral("55 11222333000181 false")});

    // Na abertura seguinte o mês não é refeito, e o aviso que falhou sai.
    dialogos.Limpa();
    avisos.clear();
    avisoOK = true;
    NovoNFController()->VerificaContabilidade();
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(avisos, QStringList{QStringLiteral("55 11222333000181 false")});
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_CONTABILIDADE WHERE AVISADO")), 1);
    // Still a single row: the second opening updated AVISADO on the existing one instead of
    // registering the month again.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_CONTABILIDADE")), 1);

    // Sem contabilidade escolhida: nada, nem o aviso.
    avisos.clear();
    Config->SetContabilidadeID(5);
    // The row goes back to notice pending. Without this, an empty list of notices would prove
    // nothing, since there would be none left to send.
    banco.Executa(QStringLiteral("UPDATE NF_CONTABILIDADE SET AVISADO = FALSE"));
    NovoNFController()->VerificaContabilidade();
    EXPECT_TRUE(avisos.isEmpty());
}

// Um erro do banco ao registrar o mês na verificação da partida não derruba
// o programa: o mês fica sem registro e o motivo aparece uma vez a cada
// abertura, até o envio dar certo.
TEST_F(NFContabilidade, ErroNaPartidaAvisaOMotivoENaoRegistra)
{
    // The month is empty, so it would be registered with QTD = 0, which this constraint rejects.
    // Its name also serves as a marker to find the database's reason in the warning.
    banco.Executa(QStringLiteral("ALTER TABLE NF_CONTABILIDADE ADD CONSTRAINT CK_TESTE_REGISTRO CHECK (QTD < 0)"));
    const QString mes = QDate::currentDate().addMonths(-1).toString(QStringLiteral("MM/yyyy"));
    // Two openings in a row must behave alike: the error leaves no row behind, so the month is
    // tried again and the warning comes back.
    for (int abertura = 1; abertura <= 2; ++abertura) {
        SCOPED_TRACE(abertura);
        dialogos.Limpa();
        EXPECT_NO_THROW(NovoNFController()->VerificaContabilidade());
        // Exactly one dialog: the "nothing to send" message of an empty month must not appear when
        // registering fails. The assertion stops here because the next lines read the last dialog.
        ASSERT_EQ(dialogos.Dialogos().size(), 1);
        EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Aviso);
        const QString texto = dialogos.Ultimo().Texto;
        EXPECT_TRUE(texto.startsWith(
            QStringLiteral("Não foi possível montar o pacote de %1 (modelo 55) para a contabilidade:\r\n").arg(mes)))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("CK_TESTE_REGISTRO"))) << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(QStringLiteral("O envio será tentado de novo na próxima abertura do sistema.")));
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_CONTABILIDADE")), 0);
    }
}

// The bridge's own text reaches the user unchanged as a warning, and the month gets no row, so a
// failed send is not recorded as sent.
TEST_F(NFContabilidade, FalhaNoEmailNaoRegistra)
{
    Nota(10, 2, QDate(2026, 3, 2), QStringLiteral("1"));
    ponte->EnviaOK = false;
    dialogos.RespondeConfirma(true);
    EXPECT_FALSE(NovoNFController()->EnviaContabilidade(55, QDate(2026, 3, 1), QDate(2026, 3, 31)));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Falha no SMTP")});
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_CONTABILIDADE")), 0);
}

// O servidor de e-mail que demora a responder não prende a janela: o envio
// roda fora da thread da janela, com a caixa de espera dizendo o que está
// acontecendo, e o desfecho aparece no fim.
TEST_F(NFContabilidade, EmailQueDemoraNaoPrendeAJanela)
{
    Nota(10, 2, QDate(2026, 3, 2), QStringLiteral("1"));
    // A janela que espera, como a principal se registra.
    QWidget janela;
    janela.show();
    RegistraEsperaForaDaJanela(&janela);
    // Unregisters the waiting window however the test ends. It is declared after janela, so it is
    // destroyed first, while the window still exists.
    struct TRetira {
        ~TRetira() { DefineEsperaForaDaJanela(nullptr); }
    } retira;
    TRespostaPresa presa;
    // The bridge keeps a plain pointer to a local object, so no send may take place after this
    // test's body ends.
    ponte->Presa = &presa;
    dialogos.RespondeConfirma(true);
    // The lambda drops the result of the send; success is confirmed by the final message instead.
    const TJanelaNaEspera visto = FazComRespostaPresa(
        presa, [] { NovoNFController()->EnviaContabilidade(55, QDate(2026, 3, 1), QDate(2026, 3, 31)); });
    EXPECT_TRUE(EsperouNaCaixa(visto, QStringLiteral("Enviando os XMLs de 03/2026 para a contabilidade...")));
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{QStringLiteral("XMLs de 03/2026 (1 documento(s)) enviados para contador@escritorio.com.br.")});
}

} // namespace

namespace {

// Um buraco enorme na numeração: mil linhas de número por série e o resto
// em linhas de intervalo, sem depender do tamanho do buraco.
TEST_F(NFContabilidade, BuracoGrandeNaNumeracaoViraIntervalo)
{
    const QDate marco(2026, 3, 5);
    Nota(10, 2, marco, QStringLiteral("1"));
    Nota(20000010, 2, marco, QStringLiteral("1"));
    Nota(20000013, 2, marco, QStringLiteral("1"));
    Nota(1, 2, marco, QStringLiteral("1"), true, QStringLiteral("2"));
    Nota(3, 2, marco, QStringLiteral("1"), true, QStringLiteral("2"));

    const QString saida = pasta.Arquivo(QStringLiteral("pacote"));
    ASSERT_TRUE(QDir().mkpath(saida));
    QStringList linhas;
    // Starting at -1, which no count can give, shows that the call really wrote lacunas.
    int semXML = -1, lacunas = -1;
    EXPECT_EQ(NovoNFContabilidadeModel()->gravaArquivos(55, saida, QDate(2026, 3, 1), linhas, semXML, lacunas), 5);
    // All missing numbers are counted, however few rows they take: 20000009 - 11 + 1 = 19999999,
    // plus 2, plus 1 in series 2.
    EXPECT_EQ(lacunas, 19999999 + 2 + 1);
    const QStringList faltas = linhas.filter(QStringLiteral("SEM REGISTRO NO SISTEMA"));
    // Must stop the test on failure, since at() below requires the index to exist.
    ASSERT_EQ(faltas.size(), 1000 + 1 + 1 + 1);
    EXPECT_EQ(faltas.at(0), QStringLiteral("11;1;;;;;;;;;NUMERO SEM REGISTRO NO SISTEMA;"));
    EXPECT_EQ(faltas.at(999), QStringLiteral("1010;1;;;;;;;;;NUMERO SEM REGISTRO NO SISTEMA;"));
    EXPECT_EQ(faltas.at(1000),
              QStringLiteral("1011 a 20000009;1;;;;;;;;;NUMEROS SEM REGISTRO NO SISTEMA (19998999 NUMEROS);"));
    EXPECT_EQ(faltas.at(1001), QStringLiteral("20000011 a 20000012;1;;;;;;;;;NUMEROS SEM REGISTRO NO SISTEMA (2 NUMEROS);"));
    EXPECT_EQ(faltas.at(1002), QStringLiteral("2;2;;;;;;;;;NUMERO SEM REGISTRO NO SISTEMA;"));
}

// Numeração inutilizada sem NF na lista: entra como inutilizada, com o XML,
// e deixa de ser número sem registro; a de outro mês ou de outro modelo não.
TEST_F(NFContabilidade, InutilizacaoSemNFEntraComoInutilizada)
{
    const QDate marco(2026, 3, 5);
    Nota(10, 2, marco, QStringLiteral("1"));
    Nota(14, 2, marco, QStringLiteral("1"));
    // Inserts an inutilização event with no note behind it. faixa joins the model (2 digits), the
    // series (3), the first number (9) and the last (9): 55001000000011000000012 is model 55,
    // series 1, numbers 11 to 12. It also goes into the XML, so each file can be traced to its
    // event.
    auto evento = [this](const QString& faixa, const QString& quando) {
        banco.Executa(QStringLiteral("INSERT INTO NF_EVENTOS (ID_NF, TIPO, SEQUENCIA, DATA_HORA, CHAVE, XML) "
                                     "VALUES (NULL, 3, 1, '%1', '%2', '<inut%2/>')")
                          .arg(quando, faixa));
    };
    evento(QStringLiteral("55001000000011000000012"), QStringLiteral("2026-03-20 10:00:00"));
    evento(QStringLiteral("55001000000020000000021"), QStringLiteral("2026-03-21 10:00:00"));
    evento(QStringLiteral("55001000000013000000013"), QStringLiteral("2026-04-02 10:00:00")); // outro mês
    evento(QStringLiteral("65001000000013000000013"), QStringLiteral("2026-03-20 10:00:00")); // outro modelo

    const QString saida = pasta.Arquivo(QStringLiteral("pacote"));
    ASSERT_TRUE(QDir().mkpath(saida));
    QStringList linhas;
    int semXML = -1, lacunas = -1;
    // Two notes plus two inutilizações: a range counts as one document, whatever its length.
    EXPECT_EQ(NovoNFContabilidadeModel()->gravaArquivos(55, saida, QDate(2026, 3, 1), linhas, semXML, lacunas), 4);
    // Only 13 is missing. Numbers 11 and 12 are covered by the March event, while the two events
    // for 13 do not apply to this package. Numbers 15 to 19 are not gaps either: the range 20 to
    // 21 does not stretch the numbering beyond note 14.
    EXPECT_EQ(lacunas, 1);
    EXPECT_EQ(linhas.filter(QStringLiteral("SEM REGISTRO NO SISTEMA")),
              QStringList{QStringLiteral("13;1;;;;;;;;;NUMERO SEM REGISTRO NO SISTEMA;")});
    // With no note to take a date from, the row shows the date of the event. The extra parentheses
    // keep the macro from splitting the list at its comma.
    EXPECT_EQ(linhas.filter(QStringLiteral(";INUTILIZADA;")),
              (QStringList{QStringLiteral("11 a 12;1;20/03/2026;;;;;;;;INUTILIZADA;"),
                           QStringLiteral("20 a 21;1;21/03/2026;;;;;;;;INUTILIZADA;")}));
    // The file name carries the series and both ends of the range, whereas the inutilização of a
    // single note, as in the first test, carries just one number.
    QFile xml(QDir(saida).filePath(QStringLiteral("inutilizacao_1_11_12.xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_EQ(xml.readAll(), QByteArray("<inut55001000000011000000012/>"));
    EXPECT_TRUE(QFile::exists(QDir(saida).filePath(QStringLiteral("inutilizacao_1_20_21.xml"))));
}

} // namespace

}  // namespace nf_contabilidade_test
