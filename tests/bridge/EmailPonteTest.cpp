// E-mail de documentos pela ponte: a mensagem montada (destinatários,
// assunto, corpo, anexos), as recusas antes de qualquer conexão, a conta de
// envio com a senha cifrada, a falha do transporte sem a senha no texto e o
// diálogo SMTP com STARTTLS num servidor falso.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"
#include "tests/bridge/SmtpFalso.h"

#include "data/QuorDB.h"
#include "bridge/QuorDoxEmail.h"
#include "issuing/nfe/model.nf.h"
#include "platform/ArquivoIni.h"
#include "platform/Cifra.h"
#include "platform/CorreioSMTP.h"
#include "data/QuorConfig.h"
#include "data/QuorCore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace email_ponte_test {

namespace {
using namespace SefazFalsa;

// Mensagem entregue ao transporte, já desmontada.
struct TEnviada {
    // Filled by the transport set in SetUp(): the account, the envelope recipients and the raw
    // message. The methods below parse bruta on each call, so the tests check what would go over
    // the wire.
    TContaSMTP conta;
    QStringList destinatarios;
    QByteArray bruta;
    // Returns the value of the first header with this name, ignoring case. An absent header gives
    // an empty string, which is how the tests see that there is no Cc or Reply-To.
    QString Cabecalho(const QString& nome) const
    {
        const int fim = bruta.indexOf("\r\n\r\n");
        // A folded header goes on in a line that starts with a space. Joining those lines first
        // keeps a long Subject from being cut at its first line.
        const QString cab = QString::fromUtf8(bruta.left(fim)).replace(QStringLiteral("\r\n "), QStringLiteral(" "));
        for (const QString& l : cab.split(QStringLiteral("\r\n")))
            if (l.startsWith(nome + QStringLiteral(": "), Qt::CaseInsensitive)) return l.mid(nome.size() + 2);
        return QString();
    }
    // Assunto com as palavras codificadas decodificadas.
    QString Assunto() const
    {
        QString s = Cabecalho(QStringLiteral("Subject"));
        static const QRegularExpression palavra(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?=\\s*"));
        QByteArray bytes;
        qsizetype pos = 0;
        auto it = palavra.globalMatch(s);
        // A subject with no encoded words is plain text already and goes back as it is.
        if (!it.hasNext()) return s;
        while (it.hasNext()) {
            const auto m = it.next();
            // The bytes of all the words are joined before the UTF-8 decoding; =?UTF-8?B?w6c=?=
            // adds C3 A7, which becomes "ç". The \s* in the pattern swallows the space between two
            // words, so it does not end up in the text.
            bytes += QByteArray::fromBase64(m.captured(1).toLatin1());
            pos = m.capturedEnd();
        }
        return QString::fromUtf8(bytes) + s.mid(pos);
    }
    // Partes: nome do anexo (vazio no corpo) e bytes decodificados.
    QList<QPair<QString, QByteArray>> Partes() const
    {
        const QString tipo = Cabecalho(QStringLiteral("Content-Type"));
        // boundary="abc" in the Content-Type gives "--abc", the start of each separator line.
        const QByteArray fronteira = "--" + tipo.section(QStringLiteral("boundary=\""), 1).section('"', 0, 0).toUtf8();
        QList<QPair<QString, QByteArray>> r;
        QByteArray atual;
        QList<QByteArray> blocos;
        for (const QByteArray& linha : bruta.split('\n')) {
            if (linha.trimmed().startsWith(fronteira)) {
                // The closing separator "--abc--" also starts with fronteira, so it closes the
                // last part. Whatever follows it stays in atual and is dropped.
                blocos << atual;
                atual.clear();
            } else {
                // split('\n') leaves the \r at the end of each line, so adding \n back restores
                // the CRLF pairs that the search for the blank line below depends on.
                atual += linha + '\n';
            }
        }
        // Block 0 holds the message headers that come before the first separator, so the parts
        // start at 1.
        for (int i = 1; i < blocos.size(); ++i) {
            const QByteArray& b = blocos[i];
            const int sep = b.indexOf("\r\n\r\n");
            const QString cab = QString::fromUtf8(b.left(sep));
            QString nome;
            static const QRegularExpression arq(QStringLiteral("filename=\"([^\"]*)\""));
            const auto m = arq.match(cab);
            if (m.hasMatch()) nome = m.captured(1);
            // sep + 4 skips the blank line between the headers and the content. The name is kept
            // exactly as written in the header, so an accented one comes out still encoded.
            r.append({nome, QByteArray::fromBase64(b.mid(sep + 4).replace("\r\n", "").trimmed())});
        }
        return r;
    }
    QStringList LinhasDoCorpo() const
    {
        // The body is the first part without a filename. An empty body gives a list with one empty
        // string, while an empty list means that no such part exists.
        for (const auto& p : Partes())
            if (p.first.isEmpty()) return QString::fromUtf8(p.second).split(QStringLiteral("\r\n"));
        return {};
    }
    QStringList NomesDosAnexos() const
    {
        QStringList r;
        for (const auto& p : Partes())
            if (!p.first.isEmpty()) r << p.first;
        return r;
    }
};

// Swaps the SMTP transport for a lambda that counts the attempts and keeps the last message, so
// tests that go through dox can inspect an e-mail without a server. Setting falha makes the
// transport fail. The lambda holds this, so it has to be removed before the fixture goes away.
class EmailPonteTeste : public TestePonteComSefaz {
protected:
    void SetUp() override
    {
        TestePonteComSefaz::SetUp();
        // The reply that lets Autorizada() get its NF through. This envios belongs to the fake
        // SEFAZ and is not the e-mail counter below.
        sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
        GravaContaEmail(QStringLiteral("smtp.exemplo.com.br"), QString(), QStringLiteral("envio@exemplo.com.br"),
                        SenhaConta);
        // The spaces around the name and the address are on purpose: the tests expect both to come
        // out trimmed in the subject, the Cc and the sender name.
        Config->SetRazao(QStringLiteral("  PADARIA SÃO JOÃO LTDA "));
        Config->SetEmail(QStringLiteral(" contato@padaria.com.br "));
        DefineTransporteSMTP([this](const TContaSMTP& c, const QStringList& d, const QByteArray& m) {
            // Counted before the failure check, so a failed attempt also counts, while ultima
            // keeps the previous message.
            ++envios;
            if (falha) throw ECorreio(falha());
            ultima = TEnviada{c, d, m};
        });
    }
    void TearDown() override
    {
        DefineTransporteSMTP(nullptr);
        TestePonteComSefaz::TearDown();
    }
    int Autorizada()
    {
        const int id = NFCe();
        TRetornoNF r;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns int.
        EXPECT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
        // Drops the status texts of the transmission, so a test sees just those of the e-mail.
        Situacoes.clear();
        return id;
    }
    QStringList PDFsTemporarios() const
    {
        // The temporary folder is shared with other programs, so the tests compare a list taken
        // before with one taken after instead of expecting it to be empty.
        return QDir(QDir::tempPath()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }

    const QString SenhaConta = QStringLiteral("s3nh@-Secreta");
    int envios = 0;
    // Empty means that the transport accepts the message; otherwise its return value becomes the
    // text of the ECorreio.
    std::function<QString()> falha;
    TEnviada ultima;
};

} // namespace

TEST_F(EmailPonteTeste, NFAutorizadaVaiComXMLPDFCopiaECorpo)
{
    const int id = Autorizada();
    // Taken after the authorisation, so a PDF left by that step would not be blamed on the e-mail.
    const QStringList pdfsAntes = PDFsTemporarios();
    QString msg;
    ASSERT_TRUE(dox->EnviaEmailNF(id, QStringLiteral("  Cliente@Exemplo.com.br "), msg)) << msg.toStdString();
    EXPECT_EQ(msg, QStringLiteral("E-mail enviado para Cliente@Exemplo.com.br"));
    EXPECT_TRUE(Situacoes.contains(QStringLiteral("Enviando o e-mail...")));

    // Só sem espaços: a caixa do endereço fica como foi digitada.
    EXPECT_EQ(ultima.destinatarios,
              (QStringList{QStringLiteral("Cliente@Exemplo.com.br"), QStringLiteral("contato@padaria.com.br")}));
    // The company address is both in the envelope and in the headers: it gets a copy and also
    // receives the replies.
    EXPECT_EQ(ultima.Cabecalho(QStringLiteral("Cc")), QStringLiteral("contato@padaria.com.br"));
    EXPECT_EQ(ultima.Cabecalho(QStringLiteral("Reply-To")), QStringLiteral("contato@padaria.com.br"));
    EXPECT_EQ(ultima.Assunto(), QStringLiteral("Nota fiscal da empresa PADARIA SÃO JOÃO LTDA"));
    EXPECT_EQ(ultima.conta.Host, QStringLiteral("smtp.exemplo.com.br"));
    // SetUp() saved the port empty, so 587 is the default being applied.
    EXPECT_EQ(ultima.conta.Porta, 587);
    EXPECT_EQ(ultima.conta.Usuario, QStringLiteral("envio@exemplo.com.br"));
    EXPECT_EQ(ultima.conta.Senha, SenhaConta);
    EXPECT_EQ(ultima.conta.TempoLimite, 30000);

    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    // Keeps the 44 digits of the access key and drops any prefix stored with them.
    const QString chave = nf->GetCHAVE().right(44);
    const QStringList corpo = ultima.LinhasDoCorpo();
    ASSERT_GE(corpo.size(), 6);
    // Compares the first six lines and leaves the rest of the body free. The size check above
    // stops the test early if there are fewer.
    EXPECT_EQ(corpo.mid(0, 6),
              (QStringList{QStringLiteral("Segue em anexo a nota fiscal emitida."), QString(),
                           QStringLiteral("Número: %1   Série: 1   Modelo: 65").arg(nf->GetNNF()),
                           QStringLiteral("Chave de acesso: ") + chave, QString(),
                           QStringLiteral("Esse email foi gerado pelo sistema, favor não responder ou enviar algo "
                                          "por ele.")}));

    const QStringList anexos = ultima.NomesDosAnexos();
    ASSERT_EQ(anexos.size(), 2) << anexos.join('|').toStdString();
    EXPECT_EQ(anexos[0], chave + QStringLiteral("-nfe.xml"));
    EXPECT_TRUE(anexos[1].endsWith(QStringLiteral(".pdf")));
    // Partes() also returns the body, whose empty name matches neither branch.
    for (const auto& p : ultima.Partes()) {
        if (p.first == anexos[0]) {
            EXPECT_TRUE(p.second.contains(chave.toUtf8()));
        } else if (p.first == anexos[1]) {
            EXPECT_TRUE(p.second.startsWith("%PDF"));
        }
    }
    // O PDF não fica na pasta temporária.
    EXPECT_EQ(PDFsTemporarios(), pdfsAntes);
}

TEST_F(EmailPonteTeste, NFRecusadaAntesDeQualquerEnvio)
{
    const int autorizada = Autorizada();
    const int rascunho = NFCe();
    const int semXml = Autorizada();
    // This NF stays authorised and loses just its XML, so the refusal has to come from the missing
    // file and not from the status.
    banco.Executa(QStringLiteral("UPDATE NF SET XML = NULL WHERE ID = %1").arg(semXml));
    const struct {
        int id;
        QString endereco;
        QString esperado;
    } casos[] = {
        {999999, QStringLiteral("a@b.com"), QStringLiteral("NF não encontrada.")},
        {rascunho, QStringLiteral("a@b.com"), QStringLiteral("Só dá para enviar por e-mail a NF AUTORIZADA.")},
        {semXml, QStringLiteral("a@b.com"),
         QStringLiteral("Esta NF não tem o XML guardado, e é ele que vai anexado.\r\nRode o Consultar na nota: ele "
                        "recupera o arquivo.")},
        {autorizada, QStringLiteral(" cliente@@exemplo "), QStringLiteral("E-mail do destinatário inválido: cliente@@exemplo")},
        {autorizada, QString(), QStringLiteral("E-mail do destinatário inválido: ")},
    };
    // The refused address is shown trimmed, and an empty one leaves nothing after the colon.
    for (const auto& c : casos) {
        QString msg;
        EXPECT_FALSE(dox->EnviaEmailNF(c.id, c.endereco, msg));
        EXPECT_EQ(msg, c.esperado);
    }
    // The zero proves that each refusal came before the transport was called.
    EXPECT_EQ(envios, 0);
}

TEST_F(EmailPonteTeste, EmpresaSemEmailEnviaSemCopia)
{
    // Blanks alone count as no address once trimmed, so the copy, the Cc and the Reply-To all
    // disappear.
    Config->SetEmail(QStringLiteral("   "));
    const int id = Autorizada();
    QString msg;
    ASSERT_TRUE(dox->EnviaEmailNF(id, QStringLiteral("cliente@exemplo.com.br"), msg)) << msg.toStdString();
    EXPECT_EQ(ultima.destinatarios, QStringList{QStringLiteral("cliente@exemplo.com.br")});
    EXPECT_TRUE(ultima.Cabecalho(QStringLiteral("Cc")).isEmpty());
    EXPECT_TRUE(ultima.Cabecalho(QStringLiteral("Reply-To")).isEmpty());
}

TEST_F(EmailPonteTeste, FalhaDoServidorVemNaMensagemSemASenha)
{
    const int id = Autorizada();
    falha = [this] { return QStringLiteral("535 autenticação recusada para ") + SenhaConta; };
    const QStringList pdfsAntes = PDFsTemporarios();
    QString msg;
    EXPECT_FALSE(dox->EnviaEmailNF(id, QStringLiteral("cliente@exemplo.com.br"), msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Falha ao enviar o e-mail: "))) << msg.toStdString();
    // The temporary PDF has to be removed on the failure path too, when the transport throws.
    EXPECT_EQ(PDFsTemporarios(), pdfsAntes);

    // O envio de verdade: servidor que não atende, e a senha não aparece.
    DefineTransporteSMTP(nullptr);
    GravaContaEmail(QStringLiteral("127.0.0.1"), QStringLiteral("9"), QStringLiteral("envio@exemplo.com.br"),
                    SenhaConta);
    const QString anexo = pasta.Arquivo(QStringLiteral("a.txt"));
    // The attachment must exist: a missing one is refused before any connection, with another
    // message, and the real transport would not be exercised.
    pasta.Grava(QStringLiteral("a.txt"), "x");
    EXPECT_FALSE(dox->EnviaEmail(QStringLiteral("a@b.com"), QString(), QStringLiteral("x"), nullptr, {anexo}, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Falha ao enviar o e-mail: "))) << msg.toStdString();
    // Something must follow the prefix, so the user gets a reason and not just the fixed text.
    EXPECT_GT(msg.size(), QStringLiteral("Falha ao enviar o e-mail: ").size());
    EXPECT_FALSE(msg.contains(SenhaConta));
}

TEST_F(EmailPonteTeste, SenhaDaContaGuardadaCifrada)
{
    TQuorDB db;
    QString guardada;
    // Reads the raw value from the database, without the decryption that ConfiguraEmail does
    // further down.
    db.getConfig(CampoEmailSenha, guardada);
    EXPECT_FALSE(guardada.isEmpty());
    EXPECT_FALSE(guardada.contains(SenhaConta));
    TQuorMail mail;
    ConfiguraEmail(mail);
    EXPECT_EQ(mail.Correio.Conta.Senha, SenhaConta);
    EXPECT_EQ(mail.Correio.Conta.NomeDe, QStringLiteral("PADARIA SÃO JOÃO LTDA"));
}

TEST_F(EmailPonteTeste, SenhaNaCodificacaoAntigaVoltaCifradaEOutraInstalacaoNaoLe)
{
    {
        TQuorDB db;
        // Writes the old encoding straight to the database, replacing the encrypted value left by
        // SetUp().
        db.setConfig(CampoEmailSenha, Tools->Codifica(SenhaConta));
    }
    auto guardada = [] {
        TQuorDB db;
        QString v;
        db.getConfig(CampoEmailSenha, v);
        return v;
    };
    // a primeira leitura lê o valor antigo e já o grava cifrado
    TQuorMail mail;
    ConfiguraEmail(mail);
    EXPECT_EQ(mail.Correio.Conta.Senha, SenhaConta);
    const QString cifrada = guardada();
    EXPECT_TRUE(cifrada.startsWith(QStringLiteral("$gcm1$"))) << cifrada.toStdString();
    EXPECT_FALSE(cifrada.contains(SenhaConta));
    TQuorMail denovo;
    ConfiguraEmail(denovo);
    EXPECT_EQ(denovo.Correio.Conta.Senha, SenhaConta);
    // A second read gives the same password and leaves the stored text as it was, so the
    // conversion happens once.
    EXPECT_EQ(guardada(), cifrada);

    // outra instalação (o banco copiado, outra "Chave Cifra"): nada se lê
    {
        TArquivoIni ini(TConfig::CaminhoArquivo());
        ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"), Cifra::ChaveParaTexto(Cifra::NovaChave()));
        ini.Salva();
    }
    // The key was changed in the ini file, so the configuration is created and loaded again to
    // pick it up.
    IniciaConfig();
    Config->CarregaConfig();
    TQuorMail outra;
    ConfiguraEmail(outra);
    EXPECT_EQ(outra.Correio.Conta.Senha, QString());
    // With another key the password comes back empty, not garbled, and the stored value is left
    // alone. Overwriting it here would lose a password that the right key can still open.
    EXPECT_EQ(guardada(), cifrada);
}

TEST_F(EmailPonteTeste, EmailComAnexos)
{
    pasta.Grava(QStringLiteral("pacote/notas.zip"), "ZIPDADOS");
    pasta.Grava(QStringLiteral("pacote/relatório.pdf"), "%PDF-1.4");
    const QString zip = pasta.Arquivo(QStringLiteral("pacote/notas.zip"));
    const QString pdf = pasta.Arquivo(QStringLiteral("pacote/relatório.pdf"));
    const QStringList corpo{QStringLiteral("Linha um"), QStringLiteral("Linha dois")};
    QString msg;
    ASSERT_TRUE(dox->EnviaEmail(QStringLiteral("  Contador@Escritorio.COM "), QStringLiteral(" Dono@Padaria.com "),
                                QStringLiteral("Arquivos fiscais de 11/2026"), &corpo, {zip, pdf}, msg))
        << msg.toStdString();
    // EnviaEmail puts the addresses in lower case, unlike EnviaEmailNF, which keeps them as typed.
    EXPECT_EQ(msg, QStringLiteral("E-mail enviado para contador@escritorio.com"));
    EXPECT_EQ(ultima.destinatarios,
              (QStringList{QStringLiteral("contador@escritorio.com"), QStringLiteral("dono@padaria.com")}));
    EXPECT_EQ(ultima.Cabecalho(QStringLiteral("Reply-To")), QStringLiteral("dono@padaria.com"));
    EXPECT_EQ(ultima.Assunto(), QStringLiteral("Arquivos fiscais de 11/2026"));
    EXPECT_EQ(ultima.LinhasDoCorpo(), corpo);
    // The accented file name travels as an encoded word, and NomesDosAnexos() does not decode it,
    // so the expected value is encoded too.
    EXPECT_EQ(ultima.NomesDosAnexos(),
              (QStringList{QStringLiteral("notas.zip"), QString::fromUtf8(CodificaCabecalho(QStringLiteral("relatório.pdf")))}));
    // Index 0 is the body, so the first attachment is at 1.
    EXPECT_EQ(ultima.Partes().at(1).second, QByteArray("ZIPDADOS"));

    // Cópia inválida cai calada; corpo ausente vai vazio.
    ASSERT_TRUE(dox->EnviaEmail(QStringLiteral("a@b.com"), QStringLiteral("nao-e-email"), QStringLiteral("x"),
                                nullptr, {zip}, msg));
    EXPECT_EQ(ultima.destinatarios, QStringList{QStringLiteral("a@b.com")});
    EXPECT_TRUE(ultima.Cabecalho(QStringLiteral("Cc")).isEmpty());
    EXPECT_EQ(ultima.LinhasDoCorpo(), QStringList{QString()});

    // Two messages have already gone out in this test, so the refusals are measured against this
    // count and not against zero.
    const int antes = envios;
    const QString falta = pasta.Arquivo(QStringLiteral("pacote/falta.xml"));
    // With several files missing, the message names the first one in list order: the zip exists,
    // falta is reported and /nao/existe.pdf is not mentioned.
    const struct {
        QString para;
        QStringList anexos;
        QString esperado;
    } recusas[] = {
        {QStringLiteral("a@b"), {zip}, QStringLiteral("E-mail do destinatário inválido: a@b")},
        {QStringLiteral("a@b.com"), {}, QStringLiteral("Não há anexo para enviar.")},
        {QStringLiteral("a@b.com"), {zip, falta, QStringLiteral("/nao/existe.pdf")},
         QStringLiteral("Anexo não encontrado: ") + falta},
    };
    for (const auto& r : recusas) {
        EXPECT_FALSE(dox->EnviaEmail(r.para, QString(), QStringLiteral("x"), &corpo, r.anexos, msg));
        EXPECT_EQ(msg, r.esperado);
    }
    EXPECT_EQ(envios, antes);
}

TEST(CorreioSMTP, CabecalhoSemQuebraDeLinhaEAssuntoLongoCodificado)
{
    TCorreioSMTP c;
    c.Conta.De = QStringLiteral("envio@exemplo.com.br");
    // A line break inside an address or a subject would start a new header. The words may survive
    // in the text, but not at the start of a line, which is what the checks below look for.
    c.Para << QStringLiteral("a@b.com\r\nBcc: intruso@mal.com");
    c.Assunto = QStringLiteral("Ação ") + QString(80, QChar(0x00E7)) + QStringLiteral("\r\nX-Injetado: 1");
    const QByteArray m = c.MontaMensagem();
    EXPECT_FALSE(m.contains("\r\nBcc:"));
    EXPECT_FALSE(m.contains("\r\nX-Injetado"));
    // Cada palavra codificada cabe em 75 caracteres e decodifica em UTF-8 inteiro.
    const QByteArray cod = CodificaCabecalho(QString(80, QChar(0x00E7)));
    for (const QByteArray& p : cod.split('\n')) {
        EXPECT_LE(p.trimmed().size(), 75);
        // Removes the 10 characters of "=?UTF-8?B?" and the final "?=". Of the 75, 63 remain,
        // which hold 60 of base64, or 45 bytes: 22 whole "ç" and one spare byte. Cutting by bytes
        // alone would split a character and show up as a replacement character.
        const QByteArray b64 = p.trimmed().mid(10).chopped(2);
        EXPECT_FALSE(QString::fromUtf8(QByteArray::fromBase64(b64)).contains(QChar::ReplacementCharacter));
    }
    // ValidarEmail returns the text of the problem, so empty means that the address is valid.
    EXPECT_TRUE(ValidarEmail(QStringLiteral("nome.sobrenome+nf@sub.dominio.com.br")).isEmpty());
    for (const char* ruim : {"", "a@", "@b.com", "a b@c.com", "a@b..com", "a@-b.com"})
        EXPECT_FALSE(ValidarEmail(QString::fromLatin1(ruim)).isEmpty()) << ruim;
}

namespace {

// Builds a complete message aimed at the port of the given fake server, which must stay alive
// until the send ends. The tests vary the server and keep this message the same.
TCorreioSMTP CorreioParaFalso(const TSmtpFalso& smtp)
{
    TCorreioSMTP c;
    c.Conta.Host = QStringLiteral("127.0.0.1");
    c.Conta.Porta = smtp.Porta;
    c.Conta.Usuario = QStringLiteral("envio@exemplo.com.br");
    c.Conta.De = c.Conta.Usuario;
    c.Conta.Senha = QStringLiteral("s3nh@-Secreta");
    c.Conta.TempoLimite = 10000;
    // Makes the client accept the certificate issued by the test authority; without it the TLS
    // step would fail.
    c.Conta.ArquivoCA = TCertificadosServidor::Instancia().CA;
    c.Para << QStringLiteral("cliente@exemplo.com");
    c.Copia << QStringLiteral("copia@exemplo.com");
    c.Assunto = QStringLiteral("Nota fiscal");
    c.Corpo = QStringLiteral("Linha um\r\nLinha dois");
    c.Anexos.append({QStringLiteral("nota.xml"), QByteArray("<nfe/>")});
    return c;
}

} // namespace

TEST(CorreioSMTP, EnviaComSTARTTLSEAutenticacao)
{
    ASSERT_TRUE(TCertificadosServidor::Instancia().Ok());
    TSmtpFalso smtp;
    TCorreioSMTP c = CorreioParaFalso(smtp);
    ASSERT_NO_THROW(c.Envia());
    EXPECT_TRUE(smtp.UsouTLS);
    // AUTH PLAIN sends NUL, user, NUL, password: 1 + 20 + 1 + 13 = 35 bytes. The length is given
    // because the text starts with a NUL and would otherwise be read as empty.
    EXPECT_EQ(smtp.Autenticacao, QByteArray("\0envio@exemplo.com.br\0s3nh@-Secreta", 35));
    // The 20 characters of the address plus the two angle brackets make 22; parameters after them
    // are ignored.
    EXPECT_EQ(smtp.De.left(22), QByteArray("<envio@exemplo.com.br>"));
    // The copy needs its own recipient command, since a Cc header alone delivers nothing.
    EXPECT_EQ(smtp.Para, (QStringList{QStringLiteral("<cliente@exemplo.com>"), QStringLiteral("<copia@exemplo.com>")}));
    EXPECT_TRUE(smtp.Dados.contains("Subject: Nota fiscal\r\n"));
    EXPECT_TRUE(smtp.Dados.contains("filename=\"nota.xml\""));
    // Nada antes do STARTTLS além do EHLO.
    ASSERT_GE(smtp.Comandos.size(), 2);
    EXPECT_TRUE(smtp.Comandos[0].startsWith("EHLO"));
    EXPECT_EQ(smtp.Comandos[1], QByteArray("STARTTLS"));
}

TEST(CorreioSMTP, LoginRecusadoFalhaSemASenhaNaMensagem)
{
    ASSERT_TRUE(TCertificadosServidor::Instancia().Ok());
    // With this flag the server refuses the login, and the message data must not be sent after
    // that.
    TSmtpFalso smtp(true);
    TCorreioSMTP c = CorreioParaFalso(smtp);
    try {
        c.Envia();
        // Without this line the test would pass if Envia() threw nothing.
        ADD_FAILURE() << "o envio deveria falhar";
    } catch (const ECorreio& e) {
        const QString m = QString::fromUtf8(e.what());
        EXPECT_TRUE(m.contains(QStringLiteral("recusou o usuário ou a senha"))) << e.what();
        EXPECT_FALSE(m.contains(QStringLiteral("s3nh@-Secreta"))) << e.what();
    }
    EXPECT_TRUE(smtp.Dados.isEmpty());
}

TEST(CorreioSMTP, ServidorForaDaACNaoRecebeASenha)
{
    ASSERT_TRUE(TCertificadosServidor::Instancia().Ok());
    // Here the server presents a certificate from outside the accepted authority. The send has to
    // stop at the TLS step, and the empty Autenticacao shows that the password did not leave the
    // client.
    TSmtpFalso smtp(false, true);
    TCorreioSMTP c = CorreioParaFalso(smtp);
    EXPECT_THROW(c.Envia(), ECorreio);
    EXPECT_TRUE(smtp.Autenticacao.isEmpty());
    EXPECT_TRUE(smtp.Dados.isEmpty());
}

}  // namespace email_ponte_test
