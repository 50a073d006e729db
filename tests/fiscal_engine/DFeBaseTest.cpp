/*
 * Exercises the base document component through a minimal NF-e subclass: saving XML, logging and
 * raising errors, finding schema files, sending mail and handing settings to its SSL object. Each
 * test gets its own component and works on real files under a test folder. Mail goes to a recorder
 * that notes calls in order, and log lines go to a lambda that also decides whether an error
 * counts as handled. That decision runs through the error paths: a handled error returns false, an
 * unhandled one throws after being logged.
 */
#include "fiscal/engine/DoxDFe.h"

#include "tests/fiscal_engine/DFeBaseApoio.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "tests/support/TextoNasFalhas.h"

namespace {

class DFeBase : public TesteComPasta {
protected:
    // Googletest builds the fixture anew for each test, so an event, mail object or schema folder
    // set in one does not reach the next. It is built without schema names, the default of its
    // constructor.
    TDoxDFeTeste dfe;
};

// Correio falso: registra as chamadas na ordem.
class TMailFalso : public TDoxMail {
public:
    // One list for all calls, so a single comparison checks the arguments and the order together.
    QStringList chamadas;
    void Clear() override { chamadas << "Clear"; }
    void AddAddress(const QString& e) override { chamadas << "To:" + e; }
    void SetSubject(const QString& a) override { chamadas << "Subject:" + a; }
    void SetBody(const QString& t) override { chamadas << "Body:" + t; }
    void SetAltBody(const QString& t) override { chamadas << "AltBody:" + t; }
    void ClearAttachments() override { chamadas << "ClearAttachments"; }
    void AddAttachment(const QString& a) override { chamadas << "File:" + a; }
    void AddAttachment(QIODevice& s, const QString& n) override
    {
        // Reads the stream to its end during the call, so the record holds the content itself and
        // shows where the stream was positioned.
        chamadas << "Stream:" + n + "=" + QString::fromUtf8(s.readAll());
    }
    void AddCC(const QString& e) override { chamadas << "CC:" + e; }
    void AddBCC(const QString& e) override { chamadas << "BCC:" + e; }
    void AddReplyTo(const QString& e) override { chamadas << "ReplyTo:" + e; }
    void Send() override { chamadas << "Send"; }
};

} // namespace

TEST_F(DFeBase, SalvarArquivoNaPastaPadraoComDeclaracao)
{
    // Sem pasta no nome e sem pasta padrão: PathSalvar, criada na hora.
    ASSERT_TRUE(dfe.SalvarArquivo(QStringLiteral("a-nfe.xml"), QStringLiteral("<NFe>ação<-><-></NFe>")));
    // The text is written in UTF-8, so ç becomes C3 A7 and ã becomes C3 A3. The <-> markers are
    // dropped and the missing declaration is put in front.
    EXPECT_EQ(pasta.Le(QStringLiteral("Docs/a-nfe.xml")),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe>a\xC3\xA7\xC3\xA3o</NFe>"));

    // Pasta padrão; declaração UTF-8 mantida; outra declaração trocada.
    const QString outra = pasta.Arquivo(QStringLiteral("x/y"));
    ASSERT_TRUE(dfe.SalvarArquivo(QStringLiteral("b.xml"), QStringLiteral("<?xml version='1.0' encoding='utf-8'?><a/>"),
        outra));
    EXPECT_EQ(pasta.Le(QStringLiteral("x/y/b.xml")), QByteArray("<?xml version='1.0' encoding='utf-8'?><a/>"));
    // Since the bytes are written in UTF-8, a declaration naming another encoding would contradict
    // them and is replaced. The folder comes from the file name here, with no default folder
    // given.
    ASSERT_TRUE(dfe.SalvarArquivo(outra + QStringLiteral("/c.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"), QString(), false));
    EXPECT_EQ(pasta.Le(QStringLiteral("x/y/c.xml")), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"));
}

// Com e sem a espera pelo disco: o arquivo que já existe é trocado inteiro
// (só do dono, como o novo), nenhum temporário fica na pasta, e a gravação
// que não dá certo (o nome é de uma pasta) levanta o erro sem deixar nada.
TEST_F(DFeBase, SalvarArquivoTrocaInteiroComESemSincronizar)
{
    for (const bool sincronizar : {true, false}) {
        SCOPED_TRACE(sincronizar ? "sincronizando" : "sem sincronizar");
        const QString sub = sincronizar ? QStringLiteral("com") : QStringLiteral("sem");
        const QString destino = pasta.Arquivo(sub + QStringLiteral("/d-nfe.xml"));
        // The first text is longer than the second on purpose: overwriting in place without
        // truncating would leave its tail behind.
        ASSERT_TRUE(dfe.SalvarArquivo(destino, QStringLiteral("<a>primeiro texto, mais comprido</a>"), QString(), true,
            sincronizar));
        // Opens the file to the group, so the next save has to take that permission away again.
        QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        ASSERT_TRUE(dfe.SalvarArquivo(destino, QStringLiteral("<a>novo</a>"), QString(), true, sincronizar));
        EXPECT_EQ(pasta.Le(sub + QStringLiteral("/d-nfe.xml")),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>novo</a>"));
        // O documento leva dados dos clientes: trocado, fica só do dono
        // (também o que era legível pelo grupo).
        constexpr QFileDevice::Permissions SoDoDono =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        // On Unix, Qt reports the owner bits and also the access of the current user, which is why
        // the expected set names both.
        EXPECT_EQ(QFile::permissions(destino), SoDoDono);
        // Um arquivo novo também nasce só do dono, numa pasta só do dono.
        ASSERT_TRUE(dfe.SalvarArquivo(pasta.Arquivo(sub + QStringLiteral("/e.xml")), QStringLiteral("<e/>"), QString(),
            true, sincronizar));
        EXPECT_EQ(QFile::permissions(pasta.Arquivo(sub + QStringLiteral("/e.xml"))), SoDoDono);
        // A folder also needs the execute bit, or its owner could not enter it.
        EXPECT_EQ(QFile::permissions(pasta.Arquivo(sub)),
            SoDoDono | QFileDevice::ExeOwner | QFileDevice::ExeUser);

        // A folder that already has the target name makes the save fail.
        QDir().mkpath(pasta.Arquivo(sub + QStringLiteral("/pasta.xml")));
        try {
            dfe.SalvarArquivo(pasta.Arquivo(sub + QStringLiteral("/pasta.xml")), QStringLiteral("<a/>"), QString(), true,
                sincronizar);
            ADD_FAILURE() << "gravou por cima de uma pasta";
        } catch (const EDoxDFeException& e) {
            EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("Não foi possível gravar o arquivo")))
                << e.Mensagem().toStdString();
        }
        // Hidden entries are included so that a leftover temporary file starting with a dot would
        // show. entryList sorts by name, and pasta.xml is the folder made above.
        EXPECT_EQ(QDir(pasta.Arquivo(sub)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({QStringLiteral("d-nfe.xml"), QStringLiteral("e.xml"), QStringLiteral("pasta.xml")}));
    }
}

TEST_F(DFeBase, ErrosLogTratado)
{
    QStringList log;
    bool tratar = false;
    // tratar is captured by reference, so changing it later changes the answer of the same event.
    dfe.OnGerarLog = [&](const QString& linha, bool& tratado) {
        log << linha;
        tratado = tratar;
    };

    // Sem nome de arquivo: registrada e levantada, a não ser que tratada.
    try {
        // A path ending in a slash has a folder but no file name, and is refused like an empty
        // one.
        dfe.SalvarArquivo(pasta.Arquivo(QStringLiteral("z/")), QStringLiteral("<a/>"));
        ADD_FAILURE();
    } catch (const EDoxDFeException& e) {
        EXPECT_EQ(e.Mensagem(), "Nome de arquivo não informado");
    }
    tratar = true;
    EXPECT_FALSE(dfe.SalvarArquivo(QString(), QStringLiteral("<a/>")));
    // The error is logged both times, whether it was then thrown or handled.
    EXPECT_EQ(log, QStringList({"ERRO: Nome de arquivo não informado", "ERRO: Nome de arquivo não informado"}));

    // GerarErro: a mensagem da exceção vai depois de uma quebra de linha.
    log.clear();
    const std::runtime_error causa("disco cheio");
    // tratar is still true, so these calls return instead of throwing. With an empty message, the
    // second one logs the text of the cause alone.
    dfe.GerarErro(QStringLiteral("Erro ao salvar."), &causa);
    dfe.GerarErro(QString(), &causa);
    EXPECT_EQ(log, QStringList({"ERRO: Erro ao salvar.\r\ndisco cheio", "ERRO: disco cheio"}));
    tratar = false;
    try {
        dfe.GerarErro(QStringLiteral("ERRO: falhou"));
        ADD_FAILURE();
    } catch (const EDoxDFeException& e) {
        EXPECT_EQ(e.Mensagem(), "ERRO: falhou");
    }
    // The prefix is added even when the message already starts with it, and the exception carries
    // the message without the added one.
    EXPECT_EQ(log.last(), "ERRO: ERRO: falhou");

    // FazerLog: linha vazia não chega ao evento.
    log.clear();
    // The event would leave tratado false at this point, so the returned false proves little by
    // itself; the empty log shows that the event was not called.
    EXPECT_FALSE(dfe.FazerLog(QString()));
    EXPECT_TRUE(log.isEmpty());
    TDoxDFeTeste semEvento;
    EXPECT_FALSE(semEvento.FazerLog(QStringLiteral("x")));
}

// A lista dos schemas de uma pasta serve a todos os componentes (cada
// documento monta um novo) e é lida de novo quando a pasta muda.
TEST_F(DFeBase, ListaDeSchemasSegueAPasta)
{
    pasta.Grava(QStringLiteral("T/consStatServ_v4.00.xsd"), "<x/>");
    const QString t = pasta.Arquivo(QStringLiteral("T"));
    dfe.Configuracoes().Arquivos().SetPathSchemas(t);
    double v = 1.0;
    // This search makes the component read the folder before the second file exists, so it has to
    // come before the next write.
    EXPECT_TRUE(dfe.LocalizarArquivoSchema(QStringLiteral("envEvento"), v).isEmpty());

    pasta.Grava(QStringLiteral("T/envEvento_v1.00.xsd"), "<x/>");
    // A data da pasta um segundo à frente: o arquivo novo pode cair no mesmo
    // tique do relógio dos arquivos que a leitura anterior.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(t).constData(), &st), 0);
    // The order is access time, then modification time. Adding a whole second and dropping the
    // fraction always gives a later time: 100.7 becomes 101.0.
    const struct timespec datas[2] = {{st.st_atim.tv_sec + 1, 0}, {st.st_mtim.tv_sec + 1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(t).constData(), datas, 0), 0);
    TDoxDFeTeste outro;
    outro.Configuracoes().Arquivos().SetPathSchemas(t);
    // The version is both input and output, and a failed search overwrites it, so it is set again.
    v = 1.0;
    EXPECT_EQ(outro.LocalizarArquivoSchema(QStringLiteral("envEvento"), v), t + QStringLiteral("/envEvento_v1.00.xsd"));
    EXPECT_EQ(outro.ListaDeSchemas(),
        QStringList({QStringLiteral("consStatServ_v4.00.xsd"), QStringLiteral("envEvento_v1.00.xsd")}));
}

TEST_F(DFeBase, LocalizarArquivoSchema)
{
    // Two versions of one schema, one file without a version and one whose version is not a
    // number, which must not disturb the search.
    for (const char* nome : {"consStatServ_v3.10.xsd", "consStatServ_v4.00.xsd", "envEvento_v1.00.xsd",
             "consCad_v2.00.xsd", "leiauteNFe.xsd", "consStatServ_vx.xsd"})
        pasta.Grava(QStringLiteral("S/") + nome, "<x/>");
    dfe.Configuracoes().Arquivos().SetPathSchemas(pasta.Arquivo(QStringLiteral("S")));
    const QString base = pasta.Arquivo(QStringLiteral("S")) + QLatin1Char('/');
    struct Caso {
        QString nome;
        double pedida;
        QString arquivo;
        double achada;
    };
    // Without an exact match the search takes the highest version below the one asked for: 3.50
    // finds 3.10, and 4.00 finds 2.00 of consCad. It never goes up, so 3.00 finds nothing although
    // 3.10 and 4.00 exist.
    const Caso casos[] = {
        {"consStatServ", 4.00, "consStatServ_v4.00.xsd", 4.00},
        {"CONSSTATSERV", 3.10, "consStatServ_v3.10.xsd", 3.10},  // exato: maiúsculas não contam
        {"consStatServ", 3.50, "consStatServ_v3.10.xsd", 3.10},
        {"consStatServ", 3.00, "", 0},
        {"consCad", 4.00, "consCad_v2.00.xsd", 2.00},
        {"leiauteNFe", 0, "leiauteNFe.xsd", 0},
        {"inexistente", 4.00, "", 0},
    };
    for (const Caso& c : casos) {
        double v = c.pedida;
        const QString r = dfe.LocalizarArquivoSchema(c.nome, v);
        EXPECT_EQ(r, c.arquivo.isEmpty() ? QString() : base + c.arquivo) << c.nome.toStdString() << c.pedida;
        // The version found is written back, and it becomes 0 when nothing is found.
        EXPECT_DOUBLE_EQ(v, c.achada) << c.nome.toStdString() << c.pedida;
    }
    double v = 4.0;
    // An empty name returns before touching the version, unlike a name that is not found.
    EXPECT_TRUE(dfe.LocalizarArquivoSchema(QString(), v).isEmpty());
    EXPECT_DOUBLE_EQ(v, 4.0);
    EXPECT_EQ(dfe.ListaDeSchemas().first(), "consCad_v2.00.xsd");

    // Pasta trocada para uma vazia: a mensagem pedida.
    QDir().mkpath(pasta.Arquivo(QStringLiteral("V")));
    dfe.Configuracoes().Arquivos().SetPathSchemas(pasta.Arquivo(QStringLiteral("V")));
    try {
        // A folder with no schemas at all throws, while a missing schema in a filled folder only
        // returns empty text. It also shows that the list of the previous folder is not reused.
        dfe.LocalizarArquivoSchema(QStringLiteral("consStatServ"), v);
        ADD_FAILURE();
    } catch (const EDoxDFeException& e) {
        EXPECT_EQ(e.Mensagem(),
            QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n") + pasta.Arquivo(QStringLiteral("V/")));
    }
}

TEST_F(DFeBase, VersoesEmTexto)
{
    EXPECT_EQ(dfe.FormatarVersao(4), "4.00");
    EXPECT_EQ(dfe.FormatarVersao(1.01), "1.01");
    // Zero stands for no version: it is written as empty text, and text that is not a number reads
    // back as zero.
    EXPECT_EQ(dfe.FormatarVersao(0), "");
    EXPECT_DOUBLE_EQ(dfe.StrToVersao(QStringLiteral("3.10")), 3.1);
    EXPECT_DOUBLE_EQ(dfe.StrToVersao(QStringLiteral("abc")), 0);
    EXPECT_EQ(dfe.ExtrairVersaoNomeSchema(QStringLiteral("consStatServ_v4.00.xsd")), "4.00");
}

TEST_F(DFeBase, EnviarEmailPeloComponenteDeCorreio)
{
    try {
        dfe.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("NF-e"));
        ADD_FAILURE();
    } catch (const EDoxDFeException& e) {
        EXPECT_EQ(e.Mensagem(), "Componente DoxMail não associado");
    }
    TMailFalso mail;
    // The component receives the address of a local object, which must stay alive while mail is
    // sent.
    dfe.SetMAIL(&mail);
    QBuffer xml;
    xml.setData("<NFe/>");
    // The buffer must be open for reading before the call, because the recorder reads it directly.
    xml.open(QIODevice::ReadOnly);
    dfe.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("Sua NF-e"), {QStringLiteral("<b>Olá</b>")},
        {QStringLiteral("cc@b.com")}, {QStringLiteral("/tmp/danfe.pdf")}, &xml, QStringLiteral("nfe.xml"),
        {QStringLiteral("r@b.com")}, {QStringLiteral("bcc@b.com")});
    // Clear has to come first, or it would wipe what was set, and Send last. Each body line ends
    // in CRLF, and the alternative body is the same text without its tags. The stream is attached
    // before the files.
    EXPECT_EQ(mail.chamadas,
        QStringList({"Clear", "To:a@b.com", "Subject:Sua NF-e", "Body:<b>Olá</b>\r\n", "AltBody:Olá\r\n",
            "ClearAttachments", "Stream:nfe.xml=<NFe/>", "File:/tmp/danfe.pdf", "CC:cc@b.com", "BCC:bcc@b.com",
            "ReplyTo:r@b.com", "Send"}));
}

TEST_F(DFeBase, ConstrucaoCopiaConfiguracoesParaOSSL)
{
    // This value comes from a virtual method of the test class. It arrives because that class
    // calls Criar() in its own constructor; during the base constructor the override would not yet
    // be in effect.
    EXPECT_EQ(dfe.SSL().NameSpaceURI(), "http://www.portalfiscal.inf.br/nfe");
    EXPECT_EQ(dfe.SSL().TimeOut(), 5000);
    EXPECT_EQ(dfe.Configuracoes().WebServices().ResourceName(), "DoxNFeServicos");
    EXPECT_EQ(dfe.Configuracoes().Owner(), &dfe);
    bool chamado = false;
    dfe.SetOnAntesDeAssinar([&](QString&, const QString&, const QString&, const QString&, const QString&,
                                const QString&) { chamado = true; });
    // Setting the handler on the component must also reach the SSL object.
    ASSERT_TRUE(bool(dfe.SSL().AntesDeAssinar()));
    // The first parameter is a non-const reference, so it needs a real variable, while the others
    // accept temporaries.
    QString x;
    dfe.OnAntesDeAssinar()(x, {}, {}, {}, {}, {});
    EXPECT_TRUE(chamado);
}
