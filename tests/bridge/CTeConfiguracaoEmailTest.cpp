// CT-e na ponte: o preparo do componente pelas configurações (comparado com
// o da NF-e), o status do serviço contra a autorizadora falsa e o e-mail do
// CT-e autorizado (recusas antes de qualquer conexão, a mensagem montada e
// o PDF do DACTE que não fica no disco).
#include "tests/bridge/CTePonteApoio.h"

#include "data/QuorDB.h"
#include "bridge/QuorDoxCTe.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxEmail.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "issuing/cte/model.cte.h"
#include "platform/CorreioSMTP.h"
#include "platform/PastaPrograma.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

namespace c_te_configuracao_email_test {

namespace {
using SefazFalsaCTe::ApontaComponentesCTe;
using SefazFalsaCTe::TAutorizadoraCTe;

// ------------------------------------------------------------------ preparo

TEST_F(CTePonteTeste, ConfiguraCTeComoANFeMenosOQueEDaNFe)
{
    // O token do responsável técnico existe, mas o CT-e não o leva.
    GravaCSRT(false, QStringLiteral("HOMOLOGACAOABCDEFGHIJKLMNOPQRSTUVWX1"));
    // Both flag values get a stored token, so the empty CSRT and zero IdCSRT expected below cannot
    // simply come from a configuration without one.
    GravaCSRT(true, QStringLiteral("PRODUCAOABCDEFGHIJKLMNOPQRSTUVWXYZ01"));
    // Turned on so that teNormal below shows the setting being ignored, rather than just being
    // off.
    Config->SetNFContingencia(true);
    const QString xmls = pasta.Arquivo(QStringLiteral("XMLs"));
    const struct {
        int modelo;
        bool producao;
        // Model the component must end up with. 57 alone gives moCTe; 67, 58 and even 0 give
        // moCTeOS, so anything that is not 57 falls into the second branch.
        cte::TModeloCTe esperado;
    } casos[] = {
        {57, false, cte::TModeloCTe::moCTe},
        {67, true, cte::TModeloCTe::moCTeOS},
        {58, false, cte::TModeloCTe::moCTeOS},
        {0, true, cte::TModeloCTe::moCTeOS},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        // Has to come before ConfiguraCTe, which copies the environment from Config into the
        // component at the moment of the call.
        Config->SetNFAmbienteProducao(c.producao);
        cte::TDoxCTe componente;
        // Read before ConfiguraCTe because the rule is that this option is left as the component
        // created it. Comparing with true or false would tie the test to the component's default.
        const bool cnpjAntes = componente.Configuracoes().Arquivos().SepararPorCNPJ();
        ConfiguraCTe(componente, c.modelo);
        const cte::TConfiguracoesCTe& cf = componente.Configuracoes();
        EXPECT_EQ(cf.Geral().ModeloDF(), c.esperado);
        EXPECT_EQ(cf.Geral().VersaoDF(), cte::TVersaoCTe::ve400);
        // Contingência da NFC-e não vale para o CT-e.
        EXPECT_EQ(cf.Geral().FormaEmissao(), TDoxTipoEmissao::teNormal);
        EXPECT_EQ(cf.WebServices().Ambiente(),
                  c.producao ? TDoxTipoAmbiente::taProducao : TDoxTipoAmbiente::taHomologacao);
        EXPECT_EQ(cf.WebServices().TimeOut(), 30000);
        EXPECT_EQ(cf.WebServices().UF(), QStringLiteral("SP"));
        EXPECT_EQ(cf.WebServices().SSLType(), TSSLType::LT_TLSv1_2);
        EXPECT_EQ(cf.Geral().SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
        EXPECT_TRUE(cf.Certificados().ArquivoPFX().endsWith(QStringLiteral(".pfx")));
        // The token and its id must stay out together, in the case that runs in production as well
        // as in those that do not.
        EXPECT_TRUE(cf.RespTec().CSRT().isEmpty());
        EXPECT_EQ(cf.RespTec().IdCSRT(), 0);
        EXPECT_TRUE(cf.Arquivos().EmissaoPathCTe());
        EXPECT_TRUE(cf.Arquivos().SalvarEvento());
        EXPECT_TRUE(cf.Arquivos().Salvar());
        EXPECT_TRUE(cf.Arquivos().SepararPorMes());
        EXPECT_TRUE(cf.Arquivos().SepararPorModelo());
        EXPECT_EQ(cf.Arquivos().SepararPorCNPJ(), cnpjAntes);
        // The authorised documents, the voided numbers and the events share one base folder;
        // separation by month and by model is left to the options checked above.
        EXPECT_EQ(cf.Arquivos().PathCTe(), xmls);
        EXPECT_EQ(cf.Arquivos().PathInu(), xmls);
        EXPECT_EQ(cf.Arquivos().PathEvento(), xmls);
        // The expected path goes through the same helper as the code, so this checks that the
        // configured schema folder is used, not what the helper resolves it to.
        EXPECT_EQ(cf.Arquivos().PathSchemas(), PastaSchemasCTe(Config->GetNFLocalSchemas()));
    }
}

// ------------------------------------------------------------------ status do serviço

TEST_F(CTePonteTeste, StatusServicoCTeContraAAutorizadora)
{
    // Output text of the call. It is filled on success and on failure alike, so each expectation
    // below reads it right after its own call.
    QString texto;
    EXPECT_TRUE(dox->StatusServicoCTe(57, texto)) << texto.toStdString();
    // The whole text is compared, so the order of the lines and the \r\n between them are part of
    // the contract; the 108 case below picks lines by index on that basis.
    EXPECT_EQ(texto, QStringLiteral("cStat 107 - Serviço em Operação\r\n"
                                    "Ambiente: HOMOLOGAÇÃO\r\n"
                                    "UF: SP   Modelo: 57\r\n"
                                    "Versão do aplicativo: SP-CTe-9\r\n"
                                    "Tempo médio de resposta: 2s"));
    // The reply alone would not show how the request was made, so the client certificate, the
    // route and the request itself are checked on the server side. An empty string from
    // ConfereRequisicaoSefaz means it has no objection.
    const TRequisicaoHttps req = sefaz.servidor.UltimaRequisicao();
    EXPECT_TRUE(req.ComCertificadoCliente);
    EXPECT_EQ(req.Rota, QByteArrayLiteral("/ws/status"));
    EXPECT_EQ(ConfereRequisicaoSefaz(req), QString());

    // Swapping the handler changes the next reply without restarting the server. A status other
    // than 107 makes the call return false, yet the text still carries the code and reason.
    sefaz.status = [] { return SefazFalsaCTe::Status(108, QStringLiteral("Serviço Paralisado Momentaneamente")); };
    EXPECT_FALSE(dox->StatusServicoCTe(67, texto));
    const QStringList linhas = texto.split(QStringLiteral("\r\n"));
    // An ASSERT, because linhas[2] below would be out of range if the text came back shorter.
    ASSERT_GE(linhas.size(), 3) << texto.toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("cStat 108 - Serviço Paralisado Momentaneamente"));
    EXPECT_EQ(linhas[2], QStringLiteral("UF: SP   Modelo: 67"));
}

TEST_F(CTePonteTeste, StatusServicoCTeExplicaOQueFalta)
{
    QString texto;
    // A relative folder is resolved against the program folder, which is why the expected message
    // starts its path with PastaPrograma().
    Config->SetNFLocalSchemas(QStringLiteral("vazia"));
    EXPECT_FALSE(dox->StatusServicoCTe(57, texto));
    EXPECT_EQ(texto, QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em:\r\n") + PastaPrograma() +
                         QStringLiteral("/vazia/\r\nCopie a pasta Schemas\\CTe do Dox e confira o caminho em "
                                        "Configurações > Fiscal."));

    // With valid schemas again the call gets past the folder check, so the next failure can come
    // from the connection.
    Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/CTe/PL_CTe_400"));
    ApontaComponentesCTe(sefaz.servidor);
    sefaz.status = [] {
        TRespostaHttps r;
        r.FecharSemResposta = true;
        return r;
    };
    // The server closes without replying. Just the opening sentence is compared, leaving the
    // technical detail after it free to vary.
    EXPECT_FALSE(dox->StatusServicoCTe(57, texto));
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Não foi possível falar com a SEFAZ.\r\n"))) << texto.toStdString();

    // The server is still set to drop the connection, so getting the UF message instead of the
    // connection one shows that the UF is checked before a request goes out.
    Config->SetUF(QString());
    EXPECT_FALSE(dox->StatusServicoCTe(57, texto));
    EXPECT_EQ(texto, QStringLiteral("A UF da empresa não está preenchida em Configurações."));
    // Covers the three failures above: each is reported through the text, with no dialog opened by
    // the bridge.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// ------------------------------------------------------------------ e-mail

class EmailCTeTeste : public CTePonteTeste {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the lines below already use its Config.
        CTePonteTeste::SetUp();
        GravaContaEmail(QStringLiteral("smtp.exemplo.com.br"), QString(), QStringLiteral("envio@exemplo.com.br"),
                        QStringLiteral("s3nh@"));
        // The name and the address are stored with spaces around them on purpose: the Cc, Reply-To
        // and recipient checks expect the address trimmed.
        Config->SetRazao(QStringLiteral("  TRANSPORTES SÃO JOÃO LTDA "));
        Config->SetEmail(QStringLiteral(" contato@transportes.com.br "));
        // Takes the place of the real SMTP delivery. The order inside matters: the attempt is
        // counted and the PDFs listed before the possible throw, so a failed delivery still leaves
        // both recorded while destinatarios and bruta stay untouched.
        DefineTransporteSMTP([this](const TContaSMTP&, const QStringList& d, const QByteArray& m) {
            ++envios;
            // O PDF do DACTE existe enquanto a mensagem sai.
            pdfsNoEnvio = PDFsTemporarios();
            if (falha) throw ECorreio(QStringLiteral("535 recusado"));
            destinatarios = d;
            bruta = m;
        });
    }
    void TearDown() override
    {
        // The installed function captures this fixture, so it must be removed before the object is
        // destroyed or a later send would call into a dead object.
        DefineTransporteSMTP(nullptr);
        CTePonteTeste::TearDown();
    }

    // CT-e autorizado gravado com o XML assinado; devolve o ID.
    int Autorizado(int situacao = 2, bool comXml = true)
    {
        // Series 2 is fixed here because the body test expects "Série: 2".
        const int id = CTeCompleto(57, [](ICT& ct) { ct.SetSERIE(2); });
        // O número vem do contador na gravação; aqui, um fixo.
        banco.Executa(QStringLiteral("UPDATE CTE SET NCT = %1 WHERE ID = %2").arg(numeroCTe++).arg(id));
        auto componente = NovoComponenteCTe(57);
        // Declared after componente and therefore destroyed before it, so the certificate is
        // released while the component still exists.
        TSoltaCertificadoDFe solta{componente.get()};
        // LeCTe runs after the UPDATE above, so the XML is built with the fixed number and not
        // with the one given by the counter.
        MontaCTe(*componente, *LeCTe(id), QDateTime::currentDateTime());
        cte::Conhecimento& c = componente->Conhecimentos().Items(0);
        c.Assinar();
        const QString xml = c.XMLAssinado();
        // Holds the key of the latest call. A test that creates several CT-es and needs an earlier
        // key must copy it first.
        chave = c.NumID();

        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("UPDATE CTE SET SITUACAO = :S, XML = :X, CHAVE = :C WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("S")).SetInteger(situacao);
        // Clear stores NULL, which gives the case of an authorised CT-e whose XML was not kept.
        if (comXml) db.Query.ParamByName(QStringLiteral("X")).SetString(xml);
        else db.Query.ParamByName(QStringLiteral("X")).Clear();
        db.Query.ParamByName(QStringLiteral("C")).SetString(chave);
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.ExecSQL();
        // This connection is separate from the one the bridge uses, so the row must be committed
        // before the bridge is asked to send it.
        db.Conexao.Commit();
        return id;
    }
    // PDFs em qualquer pasta temporária (também nas pastas de uma chamada).
    static QStringList PDFsTemporarios()
    {
        QStringList r;
        // Subfolders are included because each call writes its PDF in a folder of its own below
        // the temporary one.
        QDirIterator it(QDir::tempPath(), {QStringLiteral("*-cte.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) r << it.next();
        return r;
    }
    // Value of the first header with that name, ignoring case, or an empty string when it is
    // absent; the Bcc check depends on the empty result.
    QString Cabecalho(const QString& nome) const
    {
        // Cuts at the blank line that ends the headers and joins folded lines, which continue with
        // a space. Without the join a long value would stop at its first line.
        const QString cab = QString::fromUtf8(bruta.left(bruta.indexOf("\r\n\r\n")))
                                .replace(QStringLiteral("\r\n "), QStringLiteral(" "));
        for (const QString& l : cab.split(QStringLiteral("\r\n")))
            if (l.startsWith(nome + QStringLiteral(": "), Qt::CaseInsensitive)) return l.mid(nome.size() + 2);
        return QString();
    }
    // File names in the order they appear in the raw message, so comparing the list also fixes the
    // order of the attachments.
    QStringList Anexos() const
    {
        QStringList r;
        auto it = QRegularExpression(QStringLiteral("filename=\"([^\"]*)\"")).globalMatch(QString::fromUtf8(bruta));
        while (it.hasNext()) r << it.next().captured(1);
        return r;
    }
    QString Corpo() const
    {
        // A primeira parte (texto) depois do seu cabeçalho, em base64 ou não.
        const QString tipo = Cabecalho(QStringLiteral("Content-Type"));
        // The boundary is taken from the quoted value in the main Content-Type; in the message
        // each part is preceded by it with two dashes in front.
        const QByteArray fronteira = "--" + tipo.section(QStringLiteral("boundary=\""), 1).section('"', 0, 0).toUtf8();
        const QList<QByteArray> partes = bruta.split('\n');
        QByteArray bloco;
        int vistas = 0;
        for (const QByteArray& l : partes) {
            if (l.trimmed().startsWith(fronteira)) {
                // The first boundary opens the text part and the second one closes it, so the
                // attachments are not read.
                if (++vistas == 2) break;
                continue;
            }
            if (vistas == 1) bloco += l + '\n';
        }
        const int sep = bloco.indexOf("\r\n\r\n");
        // Skips the four bytes of the blank line and joins the encoded lines before decoding.
        return QString::fromUtf8(QByteArray::fromBase64(bloco.mid(sep + 4).replace("\r\n", "").trimmed()));
    }

    // Counts attempts, including those that end in an exception.
    int envios = 0;
    // Taken and then incremented by Autorizado: the first CT-e of a test is 321, the next 322, so
    // the numbers do not repeat.
    int numeroCTe = 321;
    bool falha = false;
    QString chave;
    QStringList destinatarios, pdfsNoEnvio;
    QByteArray bruta;
};

TEST_F(EmailCTeTeste, CTeAutorizadoVaiComXMLDACTECopiaECorpo)
{
    const int id = Autorizado();
    // Baseline of PDFs already lying in the temporary folder, so that leftovers from elsewhere do
    // not upset the comparisons below.
    const QStringList antes = PDFsTemporarios();
    QString msg;
    ASSERT_TRUE(dox->EnviaEmailCTe(id, QStringLiteral("  Cliente@Exemplo.com.br "), msg)) << msg.toStdString();
    EXPECT_EQ(msg, QStringLiteral("E-mail enviado para Cliente@Exemplo.com.br"));
    EXPECT_TRUE(Situacoes.contains(QStringLiteral("Enviando o e-mail...")));
    // Só sem espaços: a caixa fica como foi digitada; a cópia é também o responder-para.
    EXPECT_EQ(destinatarios,
              (QStringList{QStringLiteral("Cliente@Exemplo.com.br"), QStringLiteral("contato@transportes.com.br")}));
    EXPECT_EQ(Cabecalho(QStringLiteral("Cc")), QStringLiteral("contato@transportes.com.br"));
    EXPECT_EQ(Cabecalho(QStringLiteral("Reply-To")), QStringLiteral("contato@transportes.com.br"));
    EXPECT_TRUE(Cabecalho(QStringLiteral("Bcc")).isEmpty());
    // Just the first six lines are compared; what follows them in the body is not part of this
    // check.
    EXPECT_EQ(Corpo().split(QStringLiteral("\r\n")).mid(0, 6),
              (QStringList{QStringLiteral("Segue em anexo o conhecimento de transporte emitido."), QString(),
                           QStringLiteral("Número: 321   Série: 2   Modelo: 57"),
                           QStringLiteral("Chave de acesso: ") + chave, QString(),
                           QStringLiteral("Esse email foi gerado pelo sistema, favor não responder ou enviar algo "
                                          "por ele.")}))
        << Corpo().toStdString();
    EXPECT_EQ(Anexos(), (QStringList{chave + QStringLiteral("-cte.xml"), chave + QStringLiteral("-cte.pdf")}))
        << Anexos().join('|').toStdString();
    EXPECT_TRUE(bruta.contains("Subject:"));
    // O PDF existia durante o envio, numa pasta só da chamada, e não ficou.
    ASSERT_EQ(pdfsNoEnvio.size(), antes.size() + 1);
    EXPECT_EQ(PDFsTemporarios(), antes);
}

TEST_F(EmailCTeTeste, FalhaDoEnvioTambemApagaOPDF)
{
    const int id = Autorizado();
    falha = true;
    const QStringList antes = PDFsTemporarios();
    QString msg;
    // The exception thrown by the transport must not escape the bridge: it becomes a false return,
    // with its text after the fixed prefix.
    EXPECT_FALSE(dox->EnviaEmailCTe(id, QStringLiteral("cliente@exemplo.com.br"), msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Falha ao enviar o e-mail: 535"))) << msg.toStdString();
    // One attempt, so a refused delivery is not retried.
    EXPECT_EQ(envios, 1);
    EXPECT_EQ(PDFsTemporarios(), antes);
}

TEST_F(EmailCTeTeste, CTeRecusadoAntesDeQualquerEnvio)
{
    // Three CT-es that differ in one aspect each, so a refusal can be traced to a single rule.
    // This one is fully valid and is refused because of the address.
    const int autorizado = Autorizado();
    const int rejeitado = Autorizado(3);
    const int semXml = Autorizado(2, false);
    const struct {
        int id;
        QString endereco;
        QString esperado;
    } casos[] = {
        {999999, QStringLiteral("a@b.com"), QStringLiteral("CT-e não encontrado.")},
        {rejeitado, QStringLiteral("a@b.com"), QStringLiteral("Só dá para enviar por e-mail o CT-e AUTORIZADO.")},
        {semXml, QStringLiteral("a@b.com"),
         QStringLiteral("Este CT-e não tem o XML guardado, e é ele que vai anexado.\r\nRode o Consultar no CT-e: ele "
                        "recupera o arquivo.")},
        {autorizado, QStringLiteral(" cliente@@exemplo "),
         QStringLiteral("E-mail do destinatário inválido: cliente@@exemplo")},
    };
    for (const auto& c : casos) {
        QString msg;
        EXPECT_FALSE(dox->EnviaEmailCTe(c.id, c.endereco, msg));
        // For the address case the message shows the text already trimmed, as it was validated.
        EXPECT_EQ(msg, c.esperado);
    }
    // Shared by all the cases: a refusal must happen before the transport is called.
    EXPECT_EQ(envios, 0);
}

} // namespace

}  // namespace c_te_configuracao_email_test
