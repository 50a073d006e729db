// Componente do MDF-e e manifestos carregados: leitura de arquivos e textos,
// assinatura, QR-Code, validação pelos schemas, gravação, regras do envio e
// o serviço de status numa autorizadora falsa.
#include "tests/fiscal_mdfe/MDFeComponenteApoio.h"
#include "tests/support/TextosFiscaisTeste.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace md_fe_componente_test {

using namespace mdfe;
using namespace mdfe_teste;

namespace {

// The empty derivation gives these tests their own suite name while reusing the setup and helpers
// of the base.
class MDFeComponente : public ComponenteMDFeTeste {};

} // namespace

TEST_F(MDFeComponente, EnviarContaOsManifestos)
{
    // No fake server is set up in this test, so the count rules must stop the call before anything
    // is sent: zero manifests and two manifests are both refused.
    EXPECT_EQ(Falha([&] { mdfe->Enviar(QStringLiteral("1")); }), QStringLiteral("ERRO: Nenhum MDF-e adicionado ao Lote"));
    Carregar();
    Carregar();
    EXPECT_EQ(Falha([&] { mdfe->Enviar(QStringLiteral("1")); }),
        QStringLiteral("ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: 2"));
    // The prefix appears twice because the message itself begins with "ERRO: " and the log line
    // puts another one in front.
    EXPECT_TRUE(Log.contains(QStringLiteral("ERRO: ERRO: Nenhum MDF-e adicionado ao Lote")));

    TEventoMDFe& ev = mdfe->EventoMDFe();
    // Events follow the same rule as manifests, with exactly one per batch, so none and two both
    // fail.
    EXPECT_EQ(Falha([&] { mdfe->EnviarEvento(1); }), QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    ev.Evento.New();
    ev.Evento.New();
    EXPECT_EQ(Falha([&] { mdfe->EnviarEvento(1); }),
        QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 1) excedido. Quantidade atual: 2"));
    // Indexes start at zero, so this removes the second event. With one left the count check
    // passes and the call reaches the next rule, the lookup of the manifest by key.
    ev.Evento.Delete(1);
    ev.Evento.Items(0).InfEvento.chMDFe = ChaveCTe();
    // Builds the XML, and with it the key, of the first manifest. That key differs from the one in
    // the event, so the lookup finds nothing.
    mdfe->Manifestos().Items(0).GerarXML();
    EXPECT_EQ(Falha([&] { mdfe->EnviarEvento(1); }),
        QStringLiteral("Não existe MDFe com a chave [") + ChaveCTe() + QStringLiteral("] carregado"));
    // A refused call must leave the component idle, otherwise the status would stay busy after the
    // exception.
    EXPECT_EQ(mdfe->Status(), TStatusMDFe::smOcioso);
}

TEST_F(MDFeComponente, CarregaDocumentosDeUmTexto)
{
    TMDFe a;
    PreencherMinimoRodo(a);
    // A protocol number makes the writer wrap the document in mdfeProc; the document further down
    // without one ends in </MDFe>.
    a.procMDFe.nProt = QStringLiteral("935260000000001");
    TMDFe b;
    PreencherMinimoRodo(b);
    b.ide.nMDF = 124;
    b.procMDFe.nProt = QStringLiteral("935260000000002");
    // One XML declaration, then two documents separated by a line break and spaces. The split must
    // leave both the declaration and the gap out of the items.
    const QString doisProc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + TEscritor(a).Xml()
        + QStringLiteral("\n  ") + TEscritor(b).Xml();
    TManifestos& lista = mdfe->Manifestos();
    ASSERT_TRUE(lista.LoadFromString(doisProc));
    // Stops here on a wrong count, because the lines below index both items.
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_TRUE(lista.Items(0).XMLTexto().endsWith(QStringLiteral("</mdfeProc>")));
    EXPECT_TRUE(lista.Items(1).XMLTexto().startsWith(QStringLiteral("<mdfeProc")));
    EXPECT_EQ(lista.Items(1).MDFe.ide.nMDF, 124);
    EXPECT_EQ(lista.Items(1).MDFe.procMDFe.nProt, QStringLiteral("935260000000002"));
    // Sem assinatura no texto lido: XMLAssinado fica vazio.
    EXPECT_FALSE(XmlPossuiAssinatura(lista.Items(0).XMLTexto()));

    lista.Clear();
    // Text with no manifest in it returns false and adds no item. The list was cleared first, so
    // the zero count below really tests that.
    EXPECT_FALSE(lista.LoadFromString(QStringLiteral("<eventoMDFe><infEvento/></eventoMDFe>")));
    EXPECT_EQ(lista.Count(), 0);

    // Arquivo com BOM e um MDFe puro: um item com o nome do arquivo.
    TMDFe c;
    PreencherMinimoRodo(c);
    // The three bytes are the UTF-8 byte order mark, which comes before the first "<" and must not
    // prevent the document from being found.
    pasta.Grava(QStringLiteral("um.xml"), QByteArray("\xEF\xBB\xBF") + TEscritor(c).Xml().toUtf8());
    ASSERT_TRUE(lista.LoadFromFile(pasta.Arquivo(QStringLiteral("um.xml"))));
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista.Items(0).NomeArq, pasta.Arquivo(QStringLiteral("um.xml")));
    EXPECT_TRUE(lista.Items(0).XMLTexto().endsWith(QStringLiteral("</MDFe>")));
}

TEST_F(MDFeComponente, AssinaValidaEGravaComONomeDaChave)
{
    TManifesto& m = Carregar();
    // Signing also fills the signature fields and the QR code of the object in memory, which the
    // checks below read without loading the XML again.
    m.Assinar();
    const QString assinado = m.XMLAssinado();
    EXPECT_TRUE(assinado.contains(QStringLiteral("<Signature")));
    // The reference is "#" plus the Id of infMDFe. It ties the signature to that element, so
    // changing the Id after signing would break it.
    EXPECT_EQ(m.MDFe.signature.URI, QStringLiteral("#") + m.MDFe.infMDFe.Id);
    EXPECT_FALSE(m.MDFe.signature.DigestValue.isEmpty());
    // Sem tabela própria: a tabela embutida (SVRS).
    EXPECT_EQ(m.MDFe.infMDFeSupl.qrCodMDFe,
        QStringLiteral("https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=") + m.NumID() + QStringLiteral("&tpAmb=2"));
    // The address contains "&", which is not allowed bare in XML text. The CDATA section lets it
    // stay as it is, without escaping.
    EXPECT_TRUE(assinado.contains(QStringLiteral("<infMDFeSupl><qrCodMDFe><![CDATA[")));
    QString msg;
    // Verifies the signature with the component's own signing class; the run of xmlsec1 at the end
    // repeats the check with another program.
    EXPECT_TRUE(mdfe->SSL().SSLXmlSignClass()->ValidarAssinatura(assinado, msg, QStringLiteral("infMDFe")))
        << msg.toStdString();
    EXPECT_NO_THROW(m.Validar());

    // Gravado na pasta do MDF-e com a chave e "-mdfe.xml".
    const QStringList gravados = Gravados();
    // Signing is what writes the file, and validating adds no second one. The count is taken
    // before assinado.xml is written below, which would otherwise be included.
    ASSERT_EQ(gravados.size(), 1) << gravados.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(gravados.at(0).startsWith(QStringLiteral("mdfe/")));
    EXPECT_TRUE(gravados.at(0).endsWith(m.NumID() + QStringLiteral("-mdfe.xml")));

    // Verificação independente, quando o xmlsec1 está instalado.
    if (!QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty()) {
        pasta.Grava(QStringLiteral("assinado.xml"), assinado.toUtf8());
        QByteArray saida;
        // The --id-attr option tells xmlsec1 that Id on infMDFe is an identifier; without it the
        // "#..." reference could not be resolved. The --insecure option skips the certificate
        // chain check, since the test authority is not among the system's trusted ones.
        const int rc = TCertificadosTeste::Rodar(QStringLiteral("xmlsec1"),
            {"--verify", "--insecure", "--id-attr:Id", "infMDFe", pasta.Arquivo(QStringLiteral("assinado.xml"))}, &saida);
        EXPECT_EQ(rc, 0) << saida.toStdString();
    }
}

TEST_F(MDFeComponente, CertificadoDeOutroCNPJNaoAssina)
{
    TManifesto& m = Carregar();
    // Replaces the issuer's CNPJ with one that differs from the certificate's, so signing must
    // stop with an exception.
    m.MDFe.Emit.CNPJCPF = TCertificadosTeste::CNPJSoSAN();
    EXPECT_EQ(Falha([&] { m.Assinar(); }), QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
}

TEST_F(MDFeComponente, MensagensDeValidacaoPeloSchema)
{
    // Schemas pequenos: o do modal exige um elemento que não existe; o do
    // MDF-e aceita qualquer coisa.
    const QByteArray recusa = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                              "targetNamespace=\"http://www.portalfiscal.inf.br/mdfe\" elementFormDefault=\"qualified\">"
                              "<xs:element name=\"rodo\"><xs:complexType><xs:sequence><xs:element name=\"naoExiste\"/>"
                              "</xs:sequence></xs:complexType></xs:element></xs:schema>";
    // With processContents set to skip, the children of MDFe are accepted without any declaration
    // for them, so this schema passes whatever the manifest contains.
    const QByteArray aceita = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                              "targetNamespace=\"http://www.portalfiscal.inf.br/mdfe\"><xs:element name=\"MDFe\">"
                              "<xs:complexType><xs:sequence><xs:any processContents=\"skip\" minOccurs=\"0\" "
                              "maxOccurs=\"unbounded\"/></xs:sequence></xs:complexType></xs:element></xs:schema>";
    QDir().mkpath(pasta.Arquivo(QStringLiteral("xsd")));
    // The files carry the names the component looks for, so changing the schema folder is enough
    // to swap the official rules for these.
    pasta.Grava(QStringLiteral("xsd/mdfeModalRodoviario_v3.00.xsd"), recusa);
    pasta.Grava(QStringLiteral("xsd/MDFe_v3.00.xsd"), aceita);
    mdfe->Configuracoes().Arquivos().SetPathSchemas(pasta.Arquivo(QStringLiteral("xsd")) + QLatin1Char('/'));
    // With this option off, the exception carries the short message alone and the schema detail
    // stays in ErroValidacaoCompleto.
    mdfe->Configuracoes().Geral().SetExibirErroSchema(false);

    TManifesto& m = Carregar();
    m.GerarXML();
    EXPECT_EQ(Falha([&] { m.Validar(); }), QStringLiteral("Falha na validação do Modal do Manifesto: 123\r\n"));
    EXPECT_TRUE(m.ErroValidacaoCompleto.startsWith(QStringLiteral("Falha na validação do Modal do Manifesto: 123\r\n\r\n")));
    // The complete text is the short one, a further "\r\n" and then the detail. Being larger than
    // the short one by more than those two characters proves that some detail follows.
    EXPECT_GT(m.ErroValidacaoCompleto.size(), m.ErroValidacao.size() + 2);

    // O modal passa; o documento falha.
    pasta.Grava(QStringLiteral("xsd/mdfeModalRodoviario_v3.00.xsd"),
        QByteArray(aceita).replace("name=\"MDFe\"", "name=\"rodo\""));
    // The roles are swapped by renaming the root element: the accepting schema now serves rodo and
    // the refusing one MDFe. The replacement works on copies because it changes the array in place
    // and the originals are const.
    pasta.Grava(QStringLiteral("xsd/MDFe_v3.00.xsd"), QByteArray(recusa).replace("name=\"rodo\"", "name=\"MDFe\""));
    mdfe->Configuracoes().Geral().SetExibirErroSchema(true);
    const QString falha = Falha([&] { m.Validar(); });
    EXPECT_TRUE(falha.startsWith(QStringLiteral("Falha na validação dos dados do Manifesto: 123\r\n\r\n"))) << falha.toStdString();
    // With the option on, the exception carries the same full text that is kept in the manifest.
    EXPECT_EQ(falha, m.ErroValidacaoCompleto);
}

TEST_F(MDFeComponente, NomesDoArquivoEQRCode)
{
    TManifesto& m = Carregar();
    // The key has to exist before NumID and the file name can be compared, and generating the XML
    // is what fills it.
    m.GerarXML();
    EXPECT_EQ(m.CalcularNomeArquivo(), m.NumID() + QStringLiteral("-mdfe.xml"));
    // A name that already has a path wins over the folder argument. A bare name goes into the
    // given folder, and with no arguments the name comes from the key.
    EXPECT_EQ(m.CalcularNomeArquivoCompleto(QStringLiteral("/outra/pasta/x.xml"), QStringLiteral("/ignorada")),
        QStringLiteral("/outra/pasta/x.xml"));
    EXPECT_EQ(m.CalcularNomeArquivoCompleto(QStringLiteral("x.xml"), QStringLiteral("/dada")), QStringLiteral("/dada/x.xml"));
    EXPECT_TRUE(m.CalcularNomeArquivoCompleto().endsWith(QStringLiteral("/") + m.NumID() + QStringLiteral("-mdfe.xml")));

    // Id de fora com barras não vira nome de arquivo.
    m.MDFe.infMDFe.Id = QStringLiteral("MDFe35/../../etc");
    EXPECT_EQ(Falha([&] { m.CalcularNomeArquivo(); }), QStringLiteral("ID Inválido. Impossível Salvar XML"));
    // An empty Id is refused in the same way, otherwise the file would be called just "-mdfe.xml".
    m.MDFe.infMDFe.Id.clear();
    EXPECT_EQ(Falha([&] { m.CalcularNomeArquivo(); }), QStringLiteral("ID Inválido. Impossível Salvar XML"));

    // NomeArq acompanha a troca da chave, na mesma pasta.
    m.GerarXML();
    m.NomeArq = pasta.Arquivo(QStringLiteral("x/velho-mdfe.xml"));
    // The number is part of the key, so generating again changes the key and the file name must
    // follow: x/velho-mdfe.xml becomes x/, the new key and -mdfe.xml.
    m.MDFe.ide.nMDF = 999;
    m.GerarXML();
    EXPECT_EQ(m.NomeArq, pasta.Arquivo(QStringLiteral("x/")) + m.NumID() + QStringLiteral("-mdfe.xml"));

    TServidorHttpsFalso sefaz;
    // The server supplies the addresses for the table here. The QR code address now comes from the
    // table's URL-QRCode line, not from the built-in table used in the signing test.
    Apontar(sefaz);
    EXPECT_EQ(mdfe->GerarURLQRCode(m.MDFe),
        QStringLiteral("https://qr.teste/mdfe/qrCode?chMDFe=") + m.NumID() + QStringLiteral("&tpAmb=2"));
    m.MDFe.ide.tpEmis = TDoxTipoEmissao::teContingencia;
    const QString contingencia = mdfe->GerarURLQRCode(m.MDFe);
    // In contingency the address gains a signature in base64. The pattern asks for at least 100
    // characters and is anchored at the end, so nothing may follow the signature.
    const QRegularExpression assinatura(QStringLiteral("&tpAmb=2&sign=[A-Za-z0-9+/=]{100,}$"));
    EXPECT_TRUE(assinatura.match(contingencia).hasMatch()) << contingencia.toStdString();

    // Processed is wider than confirmed: 110 counts as processed but not as confirmed, while 150
    // is confirmed. Code that needs an authorisation cannot rely on the first test alone.
    EXPECT_TRUE(TDoxMDFe::CstatProcessado(110));
    EXPECT_TRUE(TDoxMDFe::CstatProcessado(301));
    EXPECT_FALSE(TDoxMDFe::CstatConfirmada(110));
    EXPECT_TRUE(TDoxMDFe::CstatConfirmada(150));
    EXPECT_TRUE(TDoxMDFe::CstatCancelado(155));
    // Version zero has no schema, and the answer is an empty path rather than an exception.
    EXPECT_EQ(mdfe->ArquivoSchema(TSchemaMDFe::schMDFe, 0), QString());
    // The modal is found from the content of the XML, and version 3.0 is written with two decimals
    // in the file name.
    EXPECT_TRUE(mdfe->ArquivoSchemaModal(m.XMLTexto(), 3.0).endsWith(QStringLiteral("/mdfeModalRodoviario_v3.00.xsd")));
    EXPECT_TRUE(mdfe->ArquivoSchemaDoLayout(TLayOutMDFe::LayMDFeRecepcao, 3.0).endsWith(QStringLiteral("mdfe_v3.00.xsd")));
}

TEST_F(MDFeComponente, StatusDoServicoNaAutorizadoraFalsa)
{
    TServidorHttpsFalso::TOpcoes op;
    // The server demands a certificate from the client, so a successful call also shows that the
    // component presented the one configured in SetUp.
    op.ExigirCertificadoCliente = true;
    TServidorHttpsFalso sefaz(op);
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
    TRespostaHttps r;
    r.Corpo = SoapMDFe(QStringLiteral("mdfeStatusServicoMDFResult"),
        QStringLiteral("<retConsStatServMDFe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><tpAmb>2</tpAmb>"
                       "<verAplic>RS20260101</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35"
                       "</cUF><dhRecbto>2026-01-15T10:00:00-03:00</dhRecbto><tMed>3</tMed></retConsStatServMDFe>"));
    sefaz.Responde(r);
    Apontar(sefaz);
    // Lets the average time in the answer set the waiting time: tMed is 3 seconds, so the wait
    // becomes 3000 milliseconds.
    mdfe->Configuracoes().WebServices().SetAjustaAguardaConsultaRet(true);
    mdfe->Configuracoes().WebServices().SetSalvar(true);

    TMDFeStatusServico& status = mdfe->WebServices().StatusServico();
    // The return value follows the status code and not just the transport: 107 gives true here and
    // 108 gives false at the end of this test.
    EXPECT_TRUE(status.Executar());
    EXPECT_EQ(status.cStat, 107);
    EXPECT_EQ(status.TMed, 3);
    EXPECT_EQ(mdfe->Configuracoes().WebServices().AguardarConsultaRet(), 3000u);
    EXPECT_EQ(mdfe->Status(), TStatusMDFe::smOcioso);
    // Two changes are expected, into the status query and back to idle, where 0 is the idle value.
    EXPECT_EQ(Estados, (QList<int>{1, 0}));

    const TRequisicaoHttps req = sefaz.UltimaRequisicao();
    EXPECT_TRUE(req.ComCertificadoCliente);
    EXPECT_EQ(req.Rota, QByteArrayLiteral("/ws/status"));
    // The header name is looked up in lower case, and the quotation marks belong to the value that
    // was sent.
    EXPECT_EQ(req.Cabecalhos.value("soapaction"),
        QByteArrayLiteral("\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico/mdfeStatusServicoMDF\""));
    // Compares the whole envelope with a stored one, so a change in spacing or attribute order
    // also fails here.
    EXPECT_EQ(QString::fromUtf8(req.Corpo), LerDados(QStringLiteral("envelope_status.xml")));
    EXPECT_EQ(ErroSchema(status.DadosMsg, QStringLiteral("consStatServMDFe_v3.00.xsd")), QString());

    // Arquivos: pedido e resposta, com e sem envelope.
    QStringList gravados = Gravados();
    // The optional "-soap" makes the pattern match the file with the envelope and the one without
    // it. The name starts with 14 digits, so the test does not depend on the moment it runs.
    EXPECT_EQ(gravados.filter(QRegularExpression(QStringLiteral("^docs/\\d{14}-ped-sta(-soap)?\\.xml$"))).size(), 2);
    EXPECT_EQ(gravados.filter(QRegularExpression(QStringLiteral("^docs/\\d{14}-sta(-soap)?\\.xml$"))).size(), 2);

    // Os dois "Salvar" desligados: nada gravado; serviço parado devolve falso.
    QDir(pasta.Arquivo(QStringLiteral("docs"))).removeRecursively();
    // Both switches are turned off and the folder was emptied first, so a file found below can
    // only come from the second call.
    mdfe->Configuracoes().Geral().SetSalvar(false);
    mdfe->Configuracoes().WebServices().SetSalvar(false);
    // Reuses the same answer with another code. The status object is reused too, so cStat has to
    // move from 107 to 108 instead of keeping the old value.
    r.Corpo.replace("<cStat>107</cStat>", "<cStat>108</cStat>");
    sefaz.Responde(r);
    EXPECT_FALSE(status.Executar());
    EXPECT_EQ(status.cStat, 108);
    EXPECT_TRUE(Gravados().isEmpty()) << Gravados().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(mdfe->Status(), TStatusMDFe::smOcioso);
}

// ------------------------------------------------------------ textos de fora

TEST_F(MDFeComponente, TextosDeForaSaemSimplesOuRecusadosComCampoECaractere)
{
    for (const TTextoFiscalCaso& caso : TextosFiscaisDeFora()) {
        // Starts each case with an empty list, so manifests from earlier cases do not pile up.
        mdfe->Manifestos().Clear();
        TManifesto& m = Carregar();
        m.MDFe.infAdic.infCpl = caso.entrada;
        // Signing is outside Falha: refusing a text is expected from Validar, and an exception at
        // this step fails the test.
        m.Assinar();
        const QString falha = Falha([&] { m.Validar(); });
        ConfereTextoFiscal(caso, m.XMLAssinado(), falha, QStringLiteral("infCpl"));
    }
}

TEST_F(MDFeComponente, DocumentoGravadoEPastaSoDoDono)
{
    // Neither novas nor novas/mdfe exists yet, so saving has to create both levels.
    mdfe->Configuracoes().Arquivos().SetPathMDFe(pasta.Arquivo(QStringLiteral("novas/mdfe")));
    Carregar().Assinar();
    ASSERT_EQ(Gravados().size(), 1) << Gravados().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ConfereSoDoDono(pasta.Arquivo(QStringLiteral("novas"))), 1);
    // The outer folder is checked as well: mode 0700 gives access to the owner and to no one else,
    // including on the intermediate level that was created.
    EXPECT_EQ(ModoDoArquivo(pasta.Arquivo(QStringLiteral("novas"))), 0700u);
}

// Um arquivo com muitos documentos: cada um vira um
// item, na ordem, com o seu texto inteiro (a divisão percorre o texto uma vez).
TEST_F(MDFeComponente, MuitosDocumentosNumTextoSaoDivididosEmOrdem)
{
    QString texto = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    constexpr int Quantidade = 400;
    for (int i = 0; i < Quantidade; ++i) {
        TMDFe m;
        PreencherMinimoRodo(m);
        // A different number for each document shows whether the order was kept: item 0 must have
        // 1000 and item 399 must have 1399.
        m.ide.nMDF = 1000 + i;
        // The index is padded with zeros to five digits, so 7 gives 935260000000007 and the
        // protocol keeps its 15 digits.
        m.procMDFe.nProt = QStringLiteral("9352600000%1").arg(i, 5, 10, QLatin1Char('0'));
        texto += TEscritor(m).Xml() + QStringLiteral("\n ");
    }
    TManifestos& lista = mdfe->Manifestos();
    ASSERT_TRUE(lista.LoadFromString(texto));
    ASSERT_EQ(lista.Count(), Quantidade);
    for (int i = 0; i < Quantidade; ++i) {
        // Adds the index to the failure message, which would otherwise not tell which of the 400
        // items is wrong.
        SCOPED_TRACE(i);
        EXPECT_EQ(lista.Items(i).MDFe.ide.nMDF, 1000 + i);
        EXPECT_TRUE(lista.Items(i).XMLTexto().startsWith(QStringLiteral("<mdfeProc")));
        EXPECT_TRUE(lista.Items(i).XMLTexto().endsWith(QStringLiteral("</mdfeProc>")));
        EXPECT_EQ(lista.Items(i).MDFe.procMDFe.nProt, QStringLiteral("9352600000%1").arg(i, 5, 10, QLatin1Char('0')));
    }
}

}  // namespace md_fe_componente_test
