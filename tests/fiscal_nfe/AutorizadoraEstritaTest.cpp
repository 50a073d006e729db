// O caminho inteiro de uma NFC-e e de uma NF-e contra uma autorizadora falsa
// estrita, que confere cada envelope e cada pedido como a de verdade (XML bem
// formado, uma só declaração, SOAP 1.2, pedido válido pelo esquema oficial):
// autorização, cartas de correção, cancelamento, inutilização de um número e
// a consulta de cada uma. Todo pedido é aceito, e todo XML guardado (nfeProc,
// procEventoNFe, ProcInutNFe, inclusive os eventos refeitos da consulta) é
// válido pelo seu esquema e tem a assinatura conferida.
#include "tests/fiscal_nfe/NFeComponenteApoio.h"
#include "tests/support/ServidorHttpsFalso.h"
#include "tests/support/ValidaPedidoSefaz.h"

#include <QFile>

namespace fiscal_nfe_autorizadora_estrita_test {

using namespace ApoioComponenteNFe;

namespace {

// These paths key the canned replies handed to sefaz.Responde, so they have to agree with the
// service addresses the component gets from Tabela(sefaz.Endereco()).
const QByteArray RotaAutorizacao = QByteArrayLiteral("/ws/NFeAutorizacao4.asmx");
const QByteArray RotaConsulta = QByteArrayLiteral("/ws/NFeConsultaProtocolo4.asmx");
const QByteArray RotaEvento = QByteArrayLiteral("/ws/NFeRecepcaoEvento4.asmx");
const QByteArray RotaInutilizacao = QByteArrayLiteral("/ws/NFeInutilizacao4.asmx");

// Wraps a result in a SOAP 1.2 envelope. The XML declaration is written here, so corpo has to come
// without one: a second declaration inside the body would make the reply malformed. The text is
// turned into UTF-8 bytes to match the encoding declared.
TRespostaHttps Soap(const QString& corpo)
{
    TRespostaHttps r;
    r.Corpo = (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg>")
                  + corpo + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>"))
                  .toUtf8();
    return r;
}

// Builds the authorization protocol of one note (status 100). It has no xmlns because it is placed
// inside retEnviNFe or retConsSitNFe and inherits their default namespace. chave and digVal must
// be those of the signed note, so the caller can build it only after Assinar.
QString ProtNFe(const QString& chave, const QString& digVal)
{
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>")
        + chave
        + QStringLiteral("</chNFe><dhRecbto>2025-07-01T09:31:00-03:00</dhRecbto><nProt>135250000000001</nProt><digVal>")
        + digVal + QStringLiteral("</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>");
}

// The batch has its own status, 104 (processed), apart from the 100 of the note inside protNFe.
// The root declares the namespace that the protocol inherits.
QString RetEnvi(const QString& protNFe)
{
    return QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
                          "<cUF>35</cUF><dhRecbto>2025-07-01T09:31:00-03:00</dhRecbto>")
        + protNFe + QStringLiteral("</retEnviNFe>");
}

// Result of one event, status 135. Like ProtNFe it has no xmlns and depends on RetEnvEvento for
// it. Key, event type and sequence repeat what was sent, so the reply belongs to that event.
QString RetEvento(const QString& chave, const QString& tpEvento, int seq, const QString& nProt)
{
    return QStringLiteral("<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35"
                          "</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>")
        + chave + QStringLiteral("</chNFe><tpEvento>") + tpEvento + QStringLiteral("</tpEvento><nSeqEvento>")
        + QString::number(seq) + QStringLiteral("</nSeqEvento><dhRegEvento>2025-07-02T14:06:00-03:00</dhRegEvento><nProt>")
        + nProt + QStringLiteral("</nProt></infEvento></retEvento>");
}

// Outer reply of an event batch: 128 speaks for the batch, while the 135 of the event sits in the
// retEvento passed in.
QString RetEnvEvento(const QString& retEvento)
{
    return QStringLiteral("<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1</idLote>"
                          "<tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>128</cStat>"
                          "<xMotivo>Lote de evento processado</xMotivo>")
        + retEvento + QStringLiteral("</retEnvEvento>");
}

// O elemento sem a declaração XML, para entrar dentro de outra resposta.
QString SemDeclaracao(QString xml)
{
    // Trimming comes first so that a declaration after leading white space is still at the start.
    // The cut falls 2 characters after the position of "?>", which drops the mark itself. Text
    // with no declaration comes back merely trimmed.
    xml = xml.trimmed();
    if (xml.startsWith(QStringLiteral("<?xml"))) xml = xml.mid(xml.indexOf(QStringLiteral("?>")) + 2);
    return xml;
}

// Points the component of the base fixture at a local HTTPS server, so that sending, events and
// queries run through the real request code and each test supplies the replies.
class AutorizadoraEstritaTeste : public ComponenteNFeTeste {
protected:
    void SetUp() override
    {
        ComponenteNFeTeste::SetUp();
        // A fatal failure here keeps the test body from running, which matters because the server
        // address is used just below.
        ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
        TConfiguracoesNFe& c = nfe->Configuracoes();
        // SetParams hands over the table of addresses and LerParamsIni then loads it; the two
        // calls go together, in this order.
        c.WebServices().SetParams(Tabela(sefaz.Endereco()));
        nfe->LerParamsIni(false);
        // The HTTP library is set both in the configuration and on the SSL object, so the two
        // agree on OpenSSL before the first connection.
        c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        nfe->SSL().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        // The client has to be given the CA of the fake server, since a test certificate is not in
        // the system's trusted store.
        nfe->SSL().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        c.WebServices().SetTimeOut(5000);
        // With no wait before the query and no interval between attempts, the test doesn't spend
        // time on pauses meant for a real service.
        c.WebServices().SetAguardarConsultaRet(0);
        c.WebServices().SetIntervaloTentativas(0);
        c.Arquivos().SetSalvarEvento(true);
        // Installs the strict check on incoming requests. Its objections are read through
        // sefaz.Recusas(), which the test compares with an empty list after the main steps.
        sefaz.ConfereCom(ConfereRequisicaoSefaz);
    }

    // Válido pelo esquema do seu elemento e com a assinatura do elemento
    // assinado (atributo Id de idAttr) conferida: "" quando tudo confere.
    QString ConfereGuardado(const QString& xml, const QString& idAttr)
    {
        // The schema is checked before the signature, and the prefix of the returned text tells
        // which of the two failed.
        const QString esquema = ErrosPeloEsquemaDoDocumento(xml);
        if (!esquema.isEmpty()) return QStringLiteral("esquema: ") + esquema;
        // Xmlsec answers "pular" when its check is skipped. That counts as no finding, so in such
        // a run an empty result speaks for the schema alone.
        const QString assinatura = Xmlsec(pasta, xml, idAttr);
        if (assinatura != QLatin1String("pular") && !assinatura.isEmpty()) return QStringLiteral("assinatura: ") + assinatura;
        return QString();
    }

    // Um evento do componente enviado e registrado (135); devolve o procEventoNFe guardado.
    QString EnviaEvento(const QString& chave, TDoxTipoEvento tipo, const QString& codigo, int seq,
                        const QString& texto)
    {
        // The list is emptied first so that the event built here is the one at Items(0), which is
        // read back after sending.
        nfe->EventoNFe().Evento.Clear();
        TInfEvento& inf = nfe->EventoNFe().Evento.New().InfEvento;
        inf.tpEvento = tipo;
        inf.chNFe = chave;
        inf.nSeqEvento = seq;
        inf.dhEvento = QDateTime::currentDateTimeUtc();
        // The text goes to a different field by event type: a correction letter carries xCorrecao,
        // the cancellation carries xJust.
        if (tipo == TDoxTipoEvento::teCCe) inf.detEvento.xCorrecao = texto;
        else inf.detEvento.xJust = texto;
        // Gives the events of a note distinct 15-digit protocols even when their sequences
        // coincide: 11 fixed digits plus 4 padded ones. Correction letter 1 gets 0101, so
        // 135250000000101; cancellation 1 gets 0901, so 135250000000901.
        const QString nProt = QStringLiteral("13525000000%1").arg(seq + (tipo == TDoxTipoEvento::teCCe ? 100 : 900), 4, 10,
                                                                  QLatin1Char('0'));
        // The reply has to be in place before EnviarEvento, because that call makes the request
        // and reads the answer.
        sefaz.Responde(RotaEvento, Soap(RetEnvEvento(RetEvento(chave, codigo, seq, nProt))));
        // EXPECT is used because the ASSERT macros return without a value and cannot appear in a
        // function that returns a QString.
        EXPECT_TRUE(nfe->EnviarEvento(1));
        const TInfEventoCollectionItem& ev = nfe->EventoNFe().Evento.Items(0);
        EXPECT_EQ(ev.RetInfEvento.cStat, 135);
        return ev.RetInfEvento.XML;
    }

    // Being a member of the derived fixture, the server is built after the members of the base
    // fixture and destroyed before them.
    TServidorHttpsFalso sefaz;
};

} // namespace

// For each model the steps depend on one another: signing yields the key and digest for the
// authorization reply, the events refer to that key, and the query reply is assembled from the
// events that were stored. Voiding a number stands apart and runs once, after the loop.
TEST_F(AutorizadoraEstritaTeste, DocumentoEventosInutilizacaoEConsultasAceitosEGuardadosValidos)
{
    struct Caso {
        int modelo;
        int numero;
    } casos[] = {{65, 501}, {55, 601}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.modelo);
        // Enviar works on the list of notes, so the note of the previous round has to leave it.
        nfe->NotasFiscais().Clear();
        // The model of the component and the sample document change together: 55 goes with
        // MontarNFe, 65 with MontarNFCe.
        nfe->Configuracoes().Geral().SetModeloDF(caso.modelo == 55 ? TpcnModeloDF::moNFe : TpcnModeloDF::moNFCe);
        NotaFiscal& nota = nfe->NotasFiscais().Add();
        if (caso.modelo == 55) ApoioNFeXml::MontarNFe(nota.NFe());
        else ApoioNFeXml::MontarNFCe(nota.NFe());
        nota.NFe().Ide.nNF = caso.numero;
        nota.NFe().Ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
        nota.NFe().Ide.dEmi = QDateTime::currentDateTimeUtc();
        if (caso.modelo == 55) nota.NFe().Ide.dSaiEnt = QDateTime::currentDateTimeUtc();
        nota.NFe().Ide.cNF = GeraCodigoNumericoAleatorio(caso.numero);
        nota.Assinar();
        // The issue date and cNF are set at run time, so the key cannot be a constant. It is read
        // after Assinar has made it.
        const QString chave = nota.NumID();
        // DigestValue is filled by the signature, which is why this reply is prepared after
        // Assinar and before Enviar.
        sefaz.Responde(RotaAutorizacao, Soap(RetEnvi(ProtNFe(chave, nota.NFe().signature.DigestValue))));

        // Autorização: o nfeProc guardado.
        ASSERT_TRUE(nfe->Enviar(QStringLiteral("1"), false, true));
        // Enviar returning true tells only that the component was satisfied with the reply. This
        // line tells that the server had no objection to the request either, and stops the test if
        // it had.
        ASSERT_EQ(sefaz.Recusas(), QList<QString>());
        QFile arquivo(nota.CalcularNomeArquivoCompleto());
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        EXPECT_EQ(ConfereGuardado(QString::fromUtf8(arquivo.readAll()), QStringLiteral("infNFe")), QString());

        // Duas cartas de correção (só NF-e) e o cancelamento.
        QStringList eventos;
        // Model 55 ends up with three events and model 65 with one, and the query further down
        // must return the same number.
        if (caso.modelo == 55) {
            eventos << EnviaEvento(chave, TDoxTipoEvento::teCCe, QStringLiteral("110110"), 1,
                                   QStringLiteral("Endereço de entrega: Rua das Flores, 12"));
            eventos << EnviaEvento(chave, TDoxTipoEvento::teCCe, QStringLiteral("110110"), 2,
                                   QStringLiteral("Endereço de entrega: Rua das Flores, 21"));
        }
        // The sequence starts again at 1 because it counts within an event type; the two letters
        // before it don't raise it.
        eventos << EnviaEvento(chave, TDoxTipoEvento::teCancelamento, QStringLiteral("110111"), 1,
                               QStringLiteral("Cliente desistiu da compra no caixa"));
        ASSERT_EQ(sefaz.Recusas(), QList<QString>());
        for (const QString& ev : eventos) EXPECT_EQ(ConfereGuardado(ev, QStringLiteral("infEvento")), QString());

        // A consulta devolve o protocolo e os eventos: os eventos refeitos da
        // resposta são guardados válidos como os enviados.
        QString procs;
        // The stored events are to be nested in retConsSitNFe. A declaration in the middle would
        // break the XML, and the namespace is taken out because the root already gives it. The
        // component therefore has to restore it when it rebuilds each procEventoNFe, or schema and
        // signature would fail below.
        for (const QString& ev : eventos) procs += SemDeclaracao(ev).replace(
            QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe\""), QString());
        // The note as a whole is reported as cancelled (101), while the protocol inside still
        // shows the original authorization (100), followed by the events.
        const QString retCons =
            QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                           "<verAplic>SP</verAplic><cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo>"
                           "<cUF>35</cUF><dhRecbto>2025-07-03T08:00:00-03:00</dhRecbto><chNFe>")
            + chave + QStringLiteral("</chNFe>") + ProtNFe(chave, nota.NFe().signature.DigestValue) + procs
            + QStringLiteral("</retConsSitNFe>");
        sefaz.Responde(RotaConsulta, Soap(retCons));
        TNFeConsulta& consulta = nfe->WebServices().NFeConsulta();
        consulta.SetNFeChave(chave);
        EXPECT_TRUE(consulta.Executar());
        ASSERT_EQ(sefaz.Recusas(), QList<QString>());
        const TRetEventoNFeCollection& recuperados = consulta.Retorno().procEventoNFe;
        // The count is fatal since the loop below checks just what was recovered: with an empty
        // list it would pass without checking anything.
        ASSERT_EQ(recuperados.Count(), eventos.size());
        for (int i = 0; i < recuperados.Count(); ++i)
            EXPECT_EQ(ConfereGuardado(recuperados.Items(i).RetEventoNFe.XML, QStringLiteral("infEvento")), QString()) << i;
    }

    // Inutilização de um número que não foi usado, e a sua consulta pelo
    // mesmo serviço (a resposta 563 diz que a faixa já está inutilizada).
    nfe->Configuracoes().Geral().SetModeloDF(TpcnModeloDF::moNFCe);
    // The reply repeats the values of the call below: CNPJ, model 65, series 2 and the range 700
    // to 700. The year is 25 here and 2025 in the call.
    const QString retInut =
        QStringLiteral("<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE</verAplic><cStat>102</cStat><xMotivo>Inutilização de número homologado"
                       "</xMotivo><cUF>35</cUF><ano>25</ano><CNPJ>12345678000195</CNPJ><mod>65</mod><serie>2</serie>"
                       "<nNFIni>700</nNFIni><nNFFin>700</nNFFin><dhRecbto>2025-07-02T10:00:00-03:00</dhRecbto>"
                       "<nProt>135250000000321</nProt></infInut></retInutNFe>");
    sefaz.Responde(RotaInutilizacao, Soap(retInut));
    nfe->WebServices().InutilizarNumeracao(QStringLiteral("12345678000195"), QStringLiteral("Número pulado no caixa"),
                                           2025, 65, 2, 700, 700);
    EXPECT_EQ(sefaz.Recusas(), QList<QString>());
    TNFeInutilizacao& inu = nfe->WebServices().NFeInutilizacao();
    EXPECT_EQ(inu.cStat, 102);
    // In this document the signed element is infInut, so that is the name whose Id the signature
    // check must follow.
    EXPECT_EQ(ConfereGuardado(inu.XML_ProcInutNFe, QStringLiteral("infInut")), QString());
}

// Tests the checker itself, without server or component: it starts from one request that is
// accepted and breaks it in one way per case.
TEST(AutorizadoraEstrita, RecusaOQueAAutorizadoraRecusaria)
{
    const QString corpo = QStringLiteral(
        "<consStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb><cUF>35</cUF>"
        "<xServ>STATUS</xServ></consStatServ>");
    // The content is inserted as it comes, without escaping or checking, which lets the cases pass
    // an empty body or a second declaration.
    auto envelope = [](const QString& dados) {
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "
                               "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeDadosMsg "
                               "xmlns=\"http://www.portalfiscal.inf.br/wsdl/NFeStatusServico4\">")
                + dados + QStringLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>"))
            .toUtf8();
    };
    // The unchanged request has to pass first; otherwise the refusals below could come from
    // something other than the change made in each case.
    EXPECT_EQ(ConferePedidoSefaz(envelope(corpo)), QString());
    // motivo is a fragment of the expected message, so each case must be refused for its own
    // reason. Changing STATUS to OUTRO keeps the XML well formed but breaks the schema, while
    // version 9.99 has no schema to be checked against.
    struct Caso {
        const char* nome;
        QByteArray pedido;
        const char* motivo;
    } casos[] = {
        {"segunda declaração", envelope(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + corpo), "XML mal formado"},
        {"malformado", envelope(corpo).replace("</xServ>", ""), "XML mal formado"},
        {"SOAP 1.1", envelope(corpo).replace("2003/05/soap-envelope", "soap/envelope/"), "envelope SOAP 1.2"},
        {"sem documento", envelope(QString()), "um só documento"},
        {"inválido", envelope(QString(corpo).replace(QStringLiteral("STATUS"), QStringLiteral("OUTRO"))), "inválido"},
        {"sem esquema", envelope(QString(corpo).replace(QStringLiteral("4.00"), QStringLiteral("9.99"))), "sem esquema"},
    };
    for (const Caso& c : casos)
        EXPECT_TRUE(ConferePedidoSefaz(c.pedido).contains(QString::fromUtf8(c.motivo)))
            << c.nome << ": " << ConferePedidoSefaz(c.pedido).toStdString();
}

}  // namespace fiscal_nfe_autorizadora_estrita_test
