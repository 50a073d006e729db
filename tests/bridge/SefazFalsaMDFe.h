/*
 * Plays the MDF-e authorizer over HTTPS and gives tests a manifest that is ready to be sent to it.
 * A reception is unpacked and checked against two schemas, its key and digest are recorded, and
 * the next scripted reply is returned; consultation and events follow their own functions or a
 * default. Reply builders read the recorded values when they run, so they always speak of the
 * latest MDF-e. The fixture prepares the company first, then sets the hook that gives each
 * component the fake service table, and inserts manifests with their child rows straight into the
 * database.
 */
#pragma once
// Autorizadora falsa do MDF-e para os testes da ponte (127.0.0.1, certificado
// de cliente exigido): recepção síncrona, consulta pela chave e eventos, com
// as respostas montadas pelo teste a partir do pedido. Estrita: cada pedido
// passa pelo esquema oficial do seu documento; o MDF-e da recepção, que vai
// em gzip e Base64, é aberto e conferido pelo esquema do MDF-e e do modal.
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "issuing/mdfe/model.mdf.h"
#include "tests/bridge/PonteApoio.h"
#include "tests/support/ServidorHttpsFalso.h"
#include "tests/support/ValidaPedidoSefaz.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace SefazFalsaMDFe {

// These paths must stay equal to /ws/ plus the suffixes written in TabelaServicos. RotaRecepcao
// also selects the strict check in ConferePedidoMDFe, so changing it affects validation as well as
// routing.
inline const QByteArray RotaRecepcao = QByteArrayLiteral("/ws/recepcao");
inline const QByteArray RotaConsulta = QByteArrayLiteral("/ws/consulta");
inline const QByteArray RotaEvento = QByteArrayLiteral("/ws/evento");
inline const QByteArray RotaStatus = QByteArrayLiteral("/ws/status");

// Tabela de serviços com a autorizadora falsa (SP usa a SVRS).
inline QStringList TabelaServicos(const QString& endereco)
{
    const QString u = endereco + QStringLiteral("/ws/");
    // The SP section holds only a redirection, so the addresses are written once, under
    // MDFe_SVRS_H. The _3.00 in each name is the service version and belongs to the key being
    // looked up.
    return {QStringLiteral("[MDFe_SP_H]"), QStringLiteral("Usar=MDFe_SVRS_H"), QStringLiteral("[MDFe_SVRS_H]"),
            QStringLiteral("MDFeStatusServico_3.00=") + u + QStringLiteral("status"),
            QStringLiteral("MDFeRecepcaoSinc_3.00=") + u + QStringLiteral("recepcao"),
            QStringLiteral("MDFeConsultaProtocolo_3.00=") + u + QStringLiteral("consulta"),
            QStringLiteral("RecepcaoEvento_3.00=") + u + QStringLiteral("evento"),
            QStringLiteral("URL-QRCode=https://qr.teste/mdfe/qrCode")};
}

// resultado is used for both tags, so it must be a plain element name. conteudo is inserted as it
// is and needs its own namespace declaration, as the callers that pass content do.
inline TRespostaHttps Soap(const QString& resultado, const QString& conteudo)
{
    TRespostaHttps r;
    r.Corpo = (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><") +
               resultado + QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/x\">") + conteudo +
               QStringLiteral("</") + resultado + QStringLiteral("></soap:Body></soap:Envelope>"))
                  .toUtf8();
    return r;
}

// Here this is a reply and not a maker of replies as in the other two fakes, so it goes into
// envios or consulta by its name, without calling it.
inline TRespostaHttps Perdida()
{
    TRespostaHttps r;
    r.FecharSemResposta = true;
    return r;
}

// O MDF-e de um pedido da recepção (gzip e Base64 dentro de mdfeDadosMsg).
inline QString MDFeDoPedido(const QByteArray& corpoSoap)
{
    const QString corpo = QString::fromUtf8(corpoSoap);
    // Starts from the bracket that closes the opening tag, so attributes on mdfeDadosMsg do not
    // end up in the Base64 text.
    const qsizetype i = corpo.indexOf(QLatin1Char('>'), corpo.indexOf(QStringLiteral("<mdfeDadosMsg"))) + 1;
    const QString dados = corpo.mid(i, corpo.indexOf(QStringLiteral("</mdfeDadosMsg>")) - i).trimmed();
    QByteArray xml;
    // A failed unpacking becomes an empty text. The checker turns that into its own message, and
    // the reception handler gets an empty key and digest from it.
    if (!DescompactarGZip(QByteArray::fromBase64(dados.toLatin1()), xml)) return QString();
    return QString::fromUtf8(xml);
}

// Conferência estrita: a recepção pelo esquema do MDF-e (e do modal
// rodoviário, o conteúdo de infModal); o resto pelo ValidaPedidoSefaz.
inline QString ConferePedidoMDFe(const TRequisicaoHttps& r)
{
    // Only the reception carries a compressed document. Consultation, events and status have
    // readable XML in the SOAP body and go to the common check.
    if (r.Rota != RotaRecepcao) return ConfereRequisicaoSefaz(r);
    const QString xml = MDFeDoPedido(r.Corpo);
    if (xml.isEmpty()) return QStringLiteral("a recepção não trouxe um MDF-e em gzip e Base64");
    const QString pasta = PastaDados() + QStringLiteral("/schemas/MDFe/PL_MDFe_300/");
    // The whole MDF-e is checked first, and its errors are returned before the modal is looked at,
    // so a message about rodo means that the outer document has already passed.
    const QString erros = ErrosPeloEsquema(xml, pasta + QStringLiteral("mdfe_v3.00.xsd"));
    if (!erros.isEmpty()) return QStringLiteral("<MDFe> inválido: ") + erros;
    // The pattern wants rodo without attributes and on a single line, since the dot does not match
    // a line break. An MDF-e of another modal is refused here.
    const auto m = QRegularExpression(QStringLiteral("<rodo>.*</rodo>")).match(xml);
    if (!m.hasMatch()) return QStringLiteral("MDF-e sem o modal rodoviário");
    // Cut out of the document, rodo loses the namespace it inherited from its parents. It is
    // declared again on the fragment, because the schema would not recognise the element without
    // it.
    const QString rodo = m.captured(0).replace(QStringLiteral("<rodo>"),
                                               QStringLiteral("<rodo xmlns=\"http://www.portalfiscal.inf.br/mdfe\">"));
    const QString errosRodo = ErrosPeloEsquema(rodo, pasta + QStringLiteral("mdfeModalRodoviario_v3.00.xsd"));
    // An empty text means that nothing was found wrong. The prefix tells a modal error apart from
    // one in the MDF-e itself.
    return errosRodo.isEmpty() ? QString() : QStringLiteral("<rodo> inválido: ") + errosRodo;
}

// nProt is always written, and the reason text is fixed whatever cStat is, so a test that changes
// the code should not compare the reason.
inline QString ProtMDFe(const QString& chave, int cStat, const QString& digest, const QString& nProt)
{
    return QStringLiteral("<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>RS1</verAplic><chMDFe>%1"
                          "</chMDFe><dhRecbto>2026-12-14T10:31:05-03:00</dhRecbto><nProt>%2</nProt><digVal>%3"
                          "</digVal><cStat>%4</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt>"
                          "</protMDFe>")
        .arg(chave, nProt, digest, QString::number(cStat));
}

// cStat and motivo belong to the outer answer; the result for the document itself is in prot.
// Without prot the reply has only the outer code, which is how Lote builds its refusals.
inline TRespostaHttps RetMDFe(int cStat, const QString& motivo, const QString& prot = QString())
{
    return Soap(QStringLiteral("mdfeRecepcaoResult"),
                QStringLiteral("<retMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><tpAmb>2"
                               "</tpAmb><cUF>35</cUF><verAplic>RS1</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>")
                        .arg(cStat)
                        .arg(motivo) +
                    prot + QStringLiteral("</retMDFe>"));
}

// Resposta da consulta; eventos: procEventoMDFe já montados.
inline TRespostaHttps RetConsSit(const QString& chave, int cStat, const QString& motivo, const QString& digest,
                                 const QString& eventos = QString())
{
    // With these four codes the authorization protocol comes along, and it keeps code 100 even if
    // the outer code is 101 or 132: the outer code gives the present situation, the protocol the
    // original authorization. Any other code, such as 217, brings no protocol.
    const bool comProt = cStat == 100 || cStat == 101 || cStat == 132 || cStat == 150;
    return Soap(QStringLiteral("mdfeConsultaMDFResult"),
                QStringLiteral("<retConsSitMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><tpAmb>2"
                               "</tpAmb><verAplic>RS1</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>")
                        .arg(cStat)
                        .arg(motivo) +
                    (comProt ? ProtMDFe(chave, 100, digest, QStringLiteral("935260000000001")) : QString()) + eventos +
                    QStringLiteral("</retConsSitMDFe>"));
}

// Um evento processado (como a consulta o devolve).
inline QString ProcEvento(const QString& chave, const QString& tpEvento, const QString& det, int cStat,
                          const QString& nProt)
{
    // The request and its return are built together, with the same key and event type in both
    // halves. det is inserted raw as the content of detEvento, while cStat and nProt go only to
    // the return half. The sequence number is fixed at 1.
    return QStringLiteral("<procEventoMDFe versao=\"3.00\"><eventoMDFe versao=\"3.00\"><infEvento Id=\"ID%2%1"
                          "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chMDFe>%1</chMDFe>"
                          "<dhEvento>2026-12-14T09:00:00-03:00</dhEvento><tpEvento>%2</tpEvento><nSeqEvento>1"
                          "</nSeqEvento><detEvento versaoEvento=\"3.00\">%3</detEvento></infEvento></eventoMDFe>"
                          "<retEventoMDFe versao=\"3.00\"><infEvento><tpAmb>2</tpAmb><verAplic>RS1</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>%4</cStat><xMotivo>Evento registrado</xMotivo><chMDFe>%1"
                          "</chMDFe><tpEvento>%2</tpEvento><dhRegEvento>2026-12-14T09:01:00-03:00</dhRegEvento>"
                          "<nProt>%5</nProt></infEvento></retEventoMDFe></procEventoMDFe>")
        .arg(chave, tpEvento, det, QString::number(cStat), nProt);
}

// The reply to an event sent now, as opposed to ProcEvento, which shows one already on record. Its
// protocol number is fixed and is present for every cStat, refusals included.
inline TRespostaHttps RetEvento(const QString& chave, const QString& tpEvento, int cStat, const QString& motivo)
{
    return Soap(QStringLiteral("mdfeRecepcaoEventoResult"),
                QStringLiteral("<retEventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><infEvento "
                               "Id=\"ID935260000000088\"><tpAmb>2</tpAmb><verAplic>RS1</verAplic><cOrgao>35</cOrgao>"
                               "<cStat>%1</cStat><xMotivo>%2</xMotivo><chMDFe>%3</chMDFe><tpEvento>%4</tpEvento>"
                               "<nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-14T11:01:00-03:00</dhRegEvento>"
                               "<nProt>935260000000088</nProt></infEvento></retEventoMDFe>")
                    .arg(cStat)
                    .arg(motivo, chave, tpEvento));
}

// A autorizadora: guarda a chave e o digest do último MDF-e recebido e
// responde pelo roteiro do teste.
struct TAutorizadora {
    // The lambda is called on the spot to fill the options before the server is built, since the
    // demand for a client certificate is a constructor option.
    TServidorHttpsFalso servidor{[] {
        TServidorHttpsFalso::TOpcoes op;
        op.ExigirCertificadoCliente = true;
        return op;
    }()};
    std::mutex trava;
    QString chave, digest, mdfeRecebido;
    // Counts the sends that reached the handler, including those answered by Perdida, so a test
    // can check that a document was not sent twice.
    int quantosEnvios = 0;
    // Must have at least one entry before the first send: the reception handler has no default of
    // its own.
    QList<std::function<TRespostaHttps()>> envios; // um por envio; o último se repete
    std::function<TRespostaHttps()> consulta;      // nulo: 217
    std::function<TRespostaHttps(const QString& pedido)> evento;
    QStringList pedidosEvento;
    QString chaveConsultada;
    int quantasConsultas = 0;

    TAutorizadora()
    {
        servidor.ConfereCom(ConferePedidoMDFe);
        // The reply function is called with trava held. It can use chave and digest as they are,
        // but locking trava inside it would block, because std::mutex is not recursive.
        servidor.RespondeCom(RotaRecepcao, [this](const TRequisicaoHttps& r) {
            std::lock_guard<std::mutex> g(trava);
            mdfeRecebido = MDFeDoPedido(r.Corpo);
            // Replaced at each reception, and empty when the document could not be opened or the
            // Id does not have 44 digits after MDFe.
            chave = QRegularExpression(QStringLiteral("Id=\"MDFe(\\d{44})\"")).match(mdfeRecebido).captured(1);
            digest = QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>"))
                         .match(mdfeRecebido)
                         .captured(1);
            // The post-increment gives the index of this send and the minimum holds it at the last
            // entry. With three entries, the fifth send has 4 before the increment, uses index 2
            // and leaves the counter at 5.
            const int i = std::min<int>(quantosEnvios++, int(envios.size()) - 1);
            return envios[i]();
        });
        servidor.RespondeCom(RotaConsulta, [this](const TRequisicaoHttps& r) {
            std::lock_guard<std::mutex> g(trava);
            // Counted before the reply is chosen, so a consultation that is then lost through
            // Perdida counts as well.
            ++quantasConsultas;
            chaveConsultada = QRegularExpression(QStringLiteral("<chMDFe>(\\d{44})</chMDFe>"))
                                  .match(QString::fromUtf8(r.Corpo))
                                  .captured(1);
            // consulta takes no argument, so a scripted reply that needs the key asked for reads
            // chaveConsultada, which is set just above. The default uses it too and does not
            // depend on an earlier reception.
            return consulta ? consulta() : RetConsSit(chaveConsultada, 217, QStringLiteral("MDF-e nao consta"), {});
        });
        servidor.RespondeCom(RotaEvento, [this](const TRequisicaoHttps& r) {
            std::lock_guard<std::mutex> g(trava);
            const QString corpo = QString::fromUtf8(r.Corpo);
            pedidosEvento << corpo;
            // The request is kept before evento runs. Without a function the result element comes
            // back empty, so a test that expects an event to be accepted has to set one, for
            // example with RetEvento.
            return evento ? evento(corpo) : Soap(QStringLiteral("mdfeRecepcaoEventoResult"), QString());
        });
    }

    // The outer code stays 100, and the parameter changes only the code inside the protocol. Being
    // read at reply time, the key and digest are those of the MDF-e that this reply answers.
    std::function<TRespostaHttps()> Autoriza(int cStat = 100)
    {
        return [this, cStat] {
            return RetMDFe(100, QStringLiteral("Autorizado o uso do MDF-e"),
                           ProtMDFe(chave, cStat, digest, QStringLiteral("935260000000001")));
        };
    }
    static std::function<TRespostaHttps()> Lote(int cStat, const QString& motivo)
    {
        return [cStat, motivo] { return RetMDFe(cStat, motivo); };
    }
    // Speaks of the last MDF-e received, whatever key is asked for, so a send must come first.
    // With false the digest is a fixed text that stands for a different document under the same
    // key.
    std::function<TRespostaHttps()> ConsultaAutorizada(bool mesmoDigest = true)
    {
        return [this, mesmoDigest] {
            return RetConsSit(chave, 100, QStringLiteral("Autorizado o uso do MDF-e"),
                              mesmoDigest ? digest : QStringLiteral("b3V0cm8gZGlnZXN0byBxdWFscXVlcg=="));
        };
    }
};

// Testes da ponte do MDF-e: empresa completa, autorizadora falsa no ar e um
// manifesto rodoviário de carga própria (SP -> RJ, uma NF-e) pronto para sair.
class TestePonteMDFe : public TestePonte {
protected:
    void SetUp() override
    {
        TestePonte::SetUp();
        // Stops the set-up if the server is not up; GoogleTest then skips the test body, and the
        // address is never read from a server that failed.
        ASSERT_TRUE(sefaz.servidor.Ok()) << sefaz.servidor.Erro().toStdString();
        EmpresaCompleta();
        Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/MDFe/PL_MDFe_300"));
        // The address is copied into the hook, which runs each time a component is prepared and so
        // does not need to reach back into the fixture.
        const QString endereco = sefaz.servidor.Endereco();
        // Every component gets the MDF-e table, with no test of its type, unlike
        // ApontaComponentesCTe. The certificate authority of the fake server is set as well, since
        // its certificate would not be known otherwise.
        DefinePreparoComponente([endereco](TDoxDFe& c) {
            c.Configuracoes().WebServices().SetParams(TabelaServicos(endereco));
            c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
            c.LerParamsIni(false);
        });
    }

    // Chave de NF-e válida do emitente de teste.
    static QString ChaveNFe(int numero = 321)
    {
        // Everything except numero is fixed, so a test that needs a second, different key passes
        // another number. MDFPronto uses the default, 321.
        return MontarChaveAcesso(35, QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone("America/Sao_Paulo")),
                                 TCertificadosTeste::CNPJEmpresa(), 1, numero, 1, 10000001, 55);
    }

    // Manifesto pronto para transmitir; colunas/valores (separados por ", ")
    // trocam os padrões ou acrescentam colunas.
    int MDFPronto(int situacao = 0, const QString& colunas = QString(), const QString& valores = QString())
    {
        // This list and vals are parallel: position i in one belongs to position i in the other. A
        // default column added here needs its value at the same position below.
        QStringList nomes{QStringLiteral("MODELO"), QStringLiteral("SERIE"), QStringLiteral("NMDF"),
                          QStringLiteral("SITUACAO"), QStringLiteral("TPEMIT"), QStringLiteral("MODAL"),
                          QStringLiteral("TPAMB"), QStringLiteral("TPEMIS"), QStringLiteral("UFINI"),
                          QStringLiteral("UFFIM"), QStringLiteral("VEIC_PLACA"), QStringLiteral("VEIC_TARA"),
                          QStringLiteral("VEIC_CAP_KG"), QStringLiteral("VEIC_CAP_M3"), QStringLiteral("VEIC_TPROD"),
                          QStringLiteral("VEIC_TPCAR"), QStringLiteral("VEIC_UF"), QStringLiteral("CUNID"),
                          QStringLiteral("QCARGA"), QStringLiteral("VCARGA"), QStringLiteral("DATA_CADASTRO"),
                          QStringLiteral("HORA_CADASTRO")};
        // The values are pieces of SQL and not plain data, so texts carry their own quotes, as in
        // 'SP', and CURRENT_DATE is evaluated by the database. The number is incremented first, so
        // the first manifest of a test is 1.
        QStringList vals{QStringLiteral("58"), QStringLiteral("1"), QString::number(++numeroMDF),
                         QString::number(situacao), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2"),
                         QStringLiteral("1"), QStringLiteral("'SP'"), QStringLiteral("'RJ'"), QStringLiteral("'ABC1D23'"),
                         QStringLiteral("5000"), QStringLiteral("10000"), QStringLiteral("0"), QStringLiteral("3"),
                         QStringLiteral("2"), QStringLiteral("'SP'"), QStringLiteral("1"), QStringLiteral("1000"),
                         QStringLiteral("5000"), QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIME")};
        // The separator is a comma followed by a space, so a value must not contain that pair
        // itself, even inside quotes. Empty texts are handled apart because split would return one
        // empty item instead of none.
        const QStringList trocaNomes = colunas.isEmpty() ? QStringList() : colunas.split(QStringLiteral(", "));
        const QStringList trocaVals = valores.isEmpty() ? QStringList() : valores.split(QStringLiteral(", "));
        for (int i = 0; i < trocaNomes.size(); ++i) {
            // With colunas "VEIC_TARA, QCARGA" and valores "6000, 200", the names are found at
            // positions 11 and 18, and only those two values change. The comparison is
            // case-sensitive, so names must be written in capitals to match.
            const qsizetype p = nomes.indexOf(trocaNomes[i].trimmed());
            if (p >= 0) vals[p] = trocaVals.value(i);
            else {
                // An unknown name is appended to both lists, which keeps them the same length.
                // This is how a test fills a column that has no default here.
                nomes << trocaNomes[i].trimmed();
                vals << trocaVals.value(i);
            }
        }
        // The parent row goes in first because the loading, driver and unloading rows below all
        // need its ID.
        const int id = Inserir(QStringLiteral("INSERT INTO MDFE (%1) VALUES (%2) RETURNING ID")
                                   .arg(nomes.join(QStringLiteral(", ")), vals.join(QStringLiteral(", "))));
        banco.Executa(QStringLiteral("INSERT INTO MDFE_CARREGA (ID_MDFE, CMUNCARREGA, XMUNCARREGA) VALUES (%1, "
                                     "3550308, 'SAO PAULO')")
                          .arg(id));
        banco.Executa(
            QStringLiteral("INSERT INTO MDFE_CONDUTOR (ID_MDFE, XNOME, CPF) VALUES (%1, 'JOAO DA SILVA', '52998224725')")
                .arg(id));
        // The unloading row also returns its ID, since the document below hangs from this row and
        // not from the manifest.
        const int desc = Inserir(QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA, XMUNDESCARGA) "
                                                "VALUES (%1, 3304557, 'RIO DE JANEIRO') RETURNING ID")
                                     .arg(id));
        // Ties one NF-e, model 55, to the unloading place, which completes the smallest manifest
        // that these tests send.
        banco.Executa(QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE) VALUES (%1, 55, '%2')")
                          .arg(desc)
                          .arg(ChaveNFe()));
        return id;
    }

    // Runs an INSERT that ends in RETURNING with a single column and gives back the generated
    // number. A statement that returns no row does not suit it; those go through banco.Executa.
    int Inserir(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        // Opened like a query, not just executed, because RETURNING delivers the new ID as a
        // result row.
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        // The ID is read before the commit, while the result is still open. The commit makes the
        // row visible to other connections, which the child inserts and the bridge depend on.
        db.Conexao.Commit();
        return id;
    }

    // Builds a new model for each call, so a test can read the row again after a transmission
    // instead of looking at an object loaded earlier.
    std::shared_ptr<IMDF> Linha(int id) { return NovoMDFModel()->find(id); }

    // Belongs to the fixture, which GoogleTest builds again for each test, so numbering restarts
    // at 1 while staying distinct among the manifests of one test.
    int numeroMDF = 0;
    TAutorizadora sefaz;
};

} // namespace SefazFalsaMDFe
