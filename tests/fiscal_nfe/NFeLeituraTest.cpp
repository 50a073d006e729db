// Leitor do XML da NF-e/NFC-e: ida e volta (modelo -> XML -> modelo -> XML),
// invólucros nfeProc/procNFe, leitura repetida sem duplicar listas, erros.
#include "tests/fiscal_nfe/NFeXmlApoioTeste.h"

#include <QRegularExpression>

#include <QTimeZone>
#include <gtest/gtest.h>

namespace n_fe_leitura_test {

using namespace ApoioNFeXml;

namespace {

// Each call builds a new writer with the same fixed IdCSRT and CSRT, so two texts can be compared
// whole, including the part derived from the token. With another token per call, the round-trip
// comparisons in the tests would fail even when nothing was lost.
QString Escrever(TNFe& nfe, TProcDFe* proc = nullptr)
{
    TEscritorTeste w(nfe);
    w.IdCSRT = 1;
    w.CSRT = QStringLiteral("TOKEN-DE-TESTE");
    w.procNFe = proc;
    w.GerarXml();
    return w.Xml();
}

// Must return void, because ASSERT_TRUE leaves the function with a bare return. A failed read
// therefore ends only this helper, and the calling test carries on with whatever the model holds
// by then.
void Ler(TNFe& nfe, const QString& xml, TProcDFe* proc = nullptr)
{
    TLeitorTeste r(&nfe);
    r.procNFe = proc;
    // Arquivo takes the XML text itself, not a file path.
    r.Arquivo = xml;
    ASSERT_TRUE(r.LerXml());
}

// The model is local and discarded, so callers get only the text and whatever they check
// afterwards must have come from the reader.
QString NFeEscrita()
{
    TNFe nfe;
    MontarNFe(nfe);
    return Escrever(nfe);
}

// Mensagem da exceção ao ler o texto ("" quando não lança).
QString ErroAoLer(const QString& xml, TNFe* destino, TProcDFe* proc = nullptr)
{
    // Only EDoxException is turned into text; another exception type goes through to GoogleTest
    // and fails the test. The result of LerXml is ignored, so an empty return means that nothing
    // was thrown, not that the read returned true.
    TNFeXmlReader r(destino);
    r.procNFe = proc;
    r.Arquivo = xml;
    try {
        r.LerXml();
    } catch (const EDoxException& e) {
        return e.Mensagem();
    }
    return QString();
}

} // namespace

// Compares the rewritten text first, then selected fields against the original model. The field
// checks matter because equal texts cannot reveal a value that writer and reader both leave out.
TEST(NFeLeituraTest, IdaEVoltaDaNFeEDaNFCeDaOMesmoTexto)
{
    for (const bool nfce : {false, true}) {
        // Adds the model name to failure messages, since both rounds of the loop run the same
        // checks.
        SCOPED_TRACE(nfce ? "NFC-e" : "NF-e");
        TNFe original;
        nfce ? MontarNFCe(original) : MontarNFe(original);
        // The 44 ones stand in the place of an access key, which has 44 digits.
        original.infNFeSupl.qrCode = QrCode(QString(44, QLatin1Char('1')));
        original.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
        const QString primeiro = Escrever(original);

        TNFe lida;
        Ler(lida, primeiro);
        EXPECT_EQ(Escrever(lida), primeiro);

        EXPECT_EQ(lida.infNFe.ID, original.infNFe.ID);
        EXPECT_EQ(lida.Ide.cNF, original.Ide.cNF);
        EXPECT_EQ(lida.Ide.dEmi, original.Ide.dEmi);
        EXPECT_EQ(lida.Det.Count(), original.Det.Count());
        EXPECT_EQ(lida.Det.Items(0).Prod.vUnCom, original.Det.Items(0).Prod.vUnCom);
        EXPECT_EQ(lida.Det.Items(1).Prod.qCom, original.Det.Items(1).Prod.qCom);
        EXPECT_EQ(lida.pag.vTroco, original.pag.vTroco);
        EXPECT_EQ(lida.infNFeSupl.qrCode, original.infNFeSupl.qrCode);
        EXPECT_EQ(lida.Det.Items(0).Imposto.ICMS.CSOSN, TCSOSNIcms::csosn102);
    }
}

// Checks concrete values rather than only the round trip, so a reader and a writer that swap two
// enum values in the same way are still caught.
TEST(NFeLeituraTest, ValoresDaNFeLidosNoModelo)
{
    TNFe nfe;
    Ler(nfe, NFeEscrita());
    EXPECT_EQ(nfe.Emit.CNPJCPF, QStringLiteral("12345678000195"));
    EXPECT_EQ(nfe.Emit.IE, QStringLiteral("111111111119"));
    EXPECT_EQ(nfe.Emit.CRT, TCRT::crt1);
    // The characters < and & have to be escaped inside XML, so this also shows that the reader
    // gives back the plain text and not the entities.
    EXPECT_EQ(nfe.Dest.xNome, QStringLiteral("CLIENTE <TESTE> & CIA"));
    EXPECT_EQ(nfe.Dest.indIEDest, TindIEDest::inNaoContribuinte);
    EXPECT_EQ(nfe.Entrega.CNPJCPF, QStringLiteral("52998224725"));
    EXPECT_EQ(nfe.Ide.NFref.Items(0).refNFe, ApoioNFe::Chave(55));
    // QDateTime equality compares the instant. The value read only has to mean 15:00 in Sao Paulo,
    // that is 18:00 UTC, whatever form its offset is kept in.
    EXPECT_EQ(nfe.Ide.dSaiEnt, QDateTime(QDate(2025, 3, 10), QTime(15, 0), QTimeZone("America/Sao_Paulo")));
    // Items counts from 0 while nItem counts from 1, so index 2 is item 3.
    const TProd& p3 = nfe.Det.Items(2).Prod;
    EXPECT_EQ(p3.nItem, 3);
    EXPECT_EQ(p3.CEST, QStringLiteral("0300700"));
    EXPECT_EQ(p3.indEscala, TpcnIndEscala::ieRelevante);
    EXPECT_EQ(p3.NVE.Items(0).NVE, QStringLiteral("AB1234"));
    EXPECT_EQ(p3.CFOP, QStringLiteral("5102"));
    EXPECT_EQ(p3.indTot, TindTot::indTot1);
    EXPECT_EQ(nfe.Det.Items(2).infAdProd, QStringLiteral("Garrafa retornavel"));
    EXPECT_EQ(nfe.Total.ICMSTot.vNF, M("60"));
    EXPECT_EQ(nfe.Transp.Vol.Items(0).pesoB, M("11.25"));
    EXPECT_EQ(nfe.Transp.Vol.Items(0).Lacres.Count(), 2);
    EXPECT_EQ(nfe.Transp.Transporta.IE, QStringLiteral("ISENTO"));
    EXPECT_EQ(nfe.Cobr.Dup.Items(1).dVenc, QDate(2025, 5, 10));
    EXPECT_EQ(nfe.pag.Items(1).tpIntegra, TtpIntegra::tiPagNaoIntegrado);
    EXPECT_EQ(nfe.pag.Items(1).tBand, TtBand::tBand02);
    EXPECT_EQ(nfe.InfAdic.obsCont.Items(0).xCampo, QStringLiteral("Vendedor"));
    EXPECT_EQ(nfe.infRespTec.idCSRT, 1);
    // 28 characters is the Base64 length of a 20-byte digest: 20 bytes make 7 groups of 3, the
    // last one padded, with 4 characters each.
    EXPECT_EQ(nfe.infRespTec.hashCSRT.size(), 28);
}

// Reads the same text twice into one model. A reader that appended without clearing would leave 6
// items in Det instead of 3, and the same rule is checked for nested lists such as Lacres inside
// Vol and NVE inside Prod.
TEST(NFeLeituraTest, LerDuasVezesNaoDuplicaAsListas)
{
    const QString xml = NFeEscrita();
    TNFe nfe;
    Ler(nfe, xml);
    Ler(nfe, xml);
    EXPECT_EQ(nfe.Det.Count(), 3);
    EXPECT_EQ(nfe.autXML.Count(), 1);
    EXPECT_EQ(nfe.Ide.NFref.Count(), 1);
    EXPECT_EQ(nfe.pag.Count(), 2);
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 2);
    EXPECT_EQ(nfe.Transp.Vol.Count(), 2);
    EXPECT_EQ(nfe.Transp.Vol.Items(0).Lacres.Count(), 2);
    EXPECT_EQ(nfe.InfAdic.obsCont.Count(), 1);
    EXPECT_EQ(nfe.Det.Items(2).Prod.NVE.Count(), 1);
    // Comparing the full text covers the lists and fields that have no count check above.
    EXPECT_EQ(Escrever(nfe), xml);
}

// Follows one protocol through the wrapper cases: written, read back under both root names, left
// alone without a wrapper, read without a document, and rejected when a required tag is absent.
TEST(NFeLeituraTest, InvolucrosComProtocolo)
{
    TNFe nfe;
    MontarNFe(nfe);
    TProcDFe proc;
    proc.tpAmb = TDoxTipoAmbiente::taHomologacao;
    proc.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    proc.chDFe = QStringLiteral("35250312345678000195550010000012341123456789");
    // The zone supplies the offset in the expected text: 14:06:01 in Sao Paulo on this date is
    // written as 2025-03-10T14:06:01-03:00. The test needs that zone to be available on the
    // machine that runs it.
    proc.dhRecbto = QDateTime(QDate(2025, 3, 10), QTime(14, 6, 1), QTimeZone("America/Sao_Paulo"));
    proc.nProt = QStringLiteral("135250000012345");
    proc.digVal = QStringLiteral("mcNSGjuiDXsWeNwnUOuuX3p2sZI=");
    proc.cStat = 100;
    proc.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    const QString xml = Escrever(nfe, &proc);
    // Pins the order and the names of the protocol tags. chDFe is written as chNFe and the enum
    // taHomologacao as 2. Only the end of the text is compared, so changes inside the NFe do not
    // break this check.
    EXPECT_TRUE(xml.endsWith(QStringLiteral(
        "</NFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
        "<chNFe>35250312345678000195550010000012341123456789</chNFe><dhRecbto>2025-03-10T14:06:01-03:00"
        "</dhRecbto><nProt>135250000012345</nProt><digVal>mcNSGjuiDXsWeNwnUOuuX3p2sZI=</digVal><cStat>100"
        "</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")));

    // nfeProc e procNFe dão o mesmo protocolo e o mesmo documento.
    QString procNFe = xml;
    // Replaces both the opening and the closing tag, which keeps the document well formed.
    procNFe.replace(QStringLiteral("nfeProc"), QStringLiteral("procNFe"));
    for (const QString& texto : {xml, procNFe}) {
        TNFe lida;
        TProcDFe lido;
        Ler(lida, texto, &lido);
        EXPECT_EQ(lido.nProt, proc.nProt);
        EXPECT_EQ(lido.dhRecbto, proc.dhRecbto);
        EXPECT_EQ(lido.cStat, 100);
        EXPECT_EQ(lido.tpAmb, TDoxTipoAmbiente::taHomologacao);
        // The expected text is xml in both rounds, because the writer produces nfeProc even when
        // the document was read from procNFe.
        EXPECT_EQ(Escrever(lida, &lido), xml);
    }

    // NFe sozinha não mexe no protocolo.
    TProcDFe intocado;
    // The X is a marker: if the reader cleared or filled the protocol while reading a bare NFe, it
    // would be gone.
    intocado.nProt = QStringLiteral("X");
    TNFe lida;
    Ler(lida, NFeEscrita(), &intocado);
    EXPECT_EQ(intocado.nProt, QStringLiteral("X"));

    // Invólucro sem NFe: só o protocolo, resultado verdadeiro.
    const QString soProtocolo = QStringLiteral("<nfeProc versao=\"4.00\">") + xml.mid(xml.indexOf("<protNFe"));
    TNFe vazia;
    TProcDFe lido;
    // Ler asserts that LerXml returned true, so this line is also the check that a wrapper holding
    // just the protocol counts as a successful read.
    Ler(vazia, soProtocolo, &lido);
    EXPECT_EQ(lido.nProt, proc.nProt);
    EXPECT_EQ(vazia.Det.Count(), 0);

    // Protocolo sem tpAmb falha antes de ler o documento.
    QString semTpAmb = xml;
    // remove deletes every match in the text, not just the one in the protocol. The expected
    // message names infProt, which shows that the protocol group is what stops the read.
    semTpAmb.remove(QStringLiteral("<tpAmb>2</tpAmb>"));
    TNFe nada;
    EXPECT_EQ(ErroAoLer(semTpAmb, &nada, &lido),
              QStringLiteral("A tag <tpAmb> está ausente no grupo <infProt> do XML carregado."));
    // An empty Det shows the order of work: the protocol is validated before any item is added to
    // the model.
    EXPECT_EQ(nada.Det.Count(), 0);
}

// O protocolo mora no modelo: escritor e leitor usam o de NFe.procNFe sem
// que o chamador aponte nada.
TEST(NFeLeituraTest, ProtocoloDoModeloIdaEVolta)
{
    TNFe nfe;
    MontarNFe(nfe);
    nfe.procNFe.tpAmb = TDoxTipoAmbiente::taHomologacao;
    nfe.procNFe.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    nfe.procNFe.chDFe = QStringLiteral("35250312345678000195550010000012341123456789");
    nfe.procNFe.dhRecbto = QDateTime(QDate(2025, 3, 10), QTime(14, 6, 1), QTimeZone("America/Sao_Paulo"));
    nfe.procNFe.nProt = QStringLiteral("135250000012345");
    nfe.procNFe.digVal = QStringLiteral("mcNSGjuiDXsWeNwnUOuuX3p2sZI=");
    nfe.procNFe.cStat = 100;
    nfe.procNFe.xMotivo = QStringLiteral("Autorizado o uso da NF-e");

    // The writer is used directly because Escrever assigns procNFe, null by default, and here the
    // pointer must stay as the writer set it. No CSRT is given to this writer or to w2, so their
    // texts remain comparable.
    TEscritorTeste w(nfe);
    w.GerarXml();
    const QString xml = w.Xml();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<nProt>135250000012345</nProt>")));

    // Lido num modelo novo e escrito de novo: o mesmo texto, protocolo junto.
    TNFe lida;
    // As with the writer, procNFe is not assigned, so the protocol has to land in the model being
    // read.
    TNFeXmlReader r(&lida);
    r.Arquivo = xml;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(lida.procNFe.nProt, nfe.procNFe.nProt);
    EXPECT_EQ(lida.procNFe.cStat, 100);
    TEscritorTeste w2(lida);
    w2.GerarXml();
    EXPECT_EQ(w2.Xml(), xml);

    // Sem protocolo no modelo a raiz é NFe.
    TNFe sem;
    MontarNFe(sem);
    TEscritorTeste w3(sem);
    w3.GerarXml();
    EXPECT_TRUE(w3.Xml().startsWith(QStringLiteral("<NFe ")));
}

TEST(NFeLeituraTest, DetalhesDaLeitura)
{
    TNFe modelo;
    MontarNFCe(modelo);
    modelo.Ide.cNF = -2;
    const QString xml = Escrever(modelo);
    // The checks below depend on this text being present, so the test stops here if the writer
    // stops producing it.
    ASSERT_TRUE(xml.contains(QStringLiteral("<cNF>00000000</cNF>")));

    // cNF 00000000 é guardado como -2 e a reescrita mantém o código.
    TNFe nfe;
    Ler(nfe, xml);
    EXPECT_EQ(nfe.Ide.cNF, -2);
    EXPECT_EQ(Escrever(nfe), xml);

    // versao com vírgula; nItem do documento ignorado; sem indTot o item não
    // entra no total; sem dest o consumidor não é contribuinte; QR-Code com
    // os marcadores guardados como texto perde os marcadores.
    QString outro = xml;
    // The replacements from here on match the writer's exact spelling. When a search text is not
    // found, replace leaves the string as it is without any signal, so a change in the writer's
    // format must be carried over to these literals.
    outro.replace(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"4,00\""));
    outro.replace(QStringLiteral("<det nItem=\"1\">"), QStringLiteral("<det nItem=\"7\">"));
    outro.replace(QStringLiteral("<indTot>1</indTot>"), QString());
    // The dot does not match line breaks and the star is greedy, so this relies on the XML having
    // a single dest group written on one line.
    outro.remove(QRegularExpression(QStringLiteral("<dest>.*</dest>")));
    outro.replace(QStringLiteral("</infNFe>"),
                  QStringLiteral("</infNFe><infNFeSupl><qrCode>&lt;![CDATA[https://x.gov.br/q?p=1]]&gt;</qrCode>"
                                 "<urlChave>https://x.gov.br/consulta</urlChave></infNFeSupl>"));
    TNFe lida;
    // Set to the opposite of the expected result, so the check further down can pass only if the
    // reader assigns the field when dest is absent.
    lida.Dest.indIEDest = TindIEDest::inContribuinte;
    Ler(lida, outro);
    EXPECT_DOUBLE_EQ(lida.infNFe.Versao, 4.0);
    // The text says 7 but the item is the first in the list, so nItem becomes 1: the position
    // decides.
    EXPECT_EQ(lida.Det.Items(0).Prod.nItem, 1);
    EXPECT_EQ(lida.Det.Items(0).Prod.indTot, TindTot::indTot0);
    EXPECT_EQ(lida.Dest.indIEDest, TindIEDest::inNaoContribuinte);
    EXPECT_EQ(lida.infNFeSupl.qrCode, QStringLiteral("https://x.gov.br/q?p=1"));

    // Entidades HTML nos nomes são decodificadas.
    QString comEntidade = Escrever(modelo);
    // The names are escaped twice. The XML parser turns &amp;Eacute; into &Eacute; and &amp;amp;
    // into &amp;, and the reader then decodes these to É and &.
    comEntidade.replace(QStringLiteral("<dest><CPF>52998224725</CPF>"),
                        QStringLiteral("<dest><CPF>52998224725</CPF><xNome>JOS&amp;Eacute; &amp;amp; FILHOS</xNome>"));
    // Drops the fixed name put there by the writer, so that dest holds just the one xNome inserted
    // above.
    comEntidade.remove(QStringLiteral("<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"));
    TNFe comNome;
    Ler(comNome, comEntidade);
    EXPECT_EQ(comNome.Dest.xNome, QStringLiteral("JOSÉ & FILHOS"));

    // NFC-e 3.10: pagamentos lidos dos pag de infNFe.
    TNFe v310;
    MontarNFCe(v310);
    v310.infNFe.Versao = 3.10;
    const QString xml310 = Escrever(v310);
    TNFe lida310;
    Ler(lida310, xml310);
    // Stops the test when the count is wrong, because Items(1) throws out_of_range on a shorter
    // list.
    ASSERT_EQ(lida310.pag.Count(), 2);
    EXPECT_EQ(lida310.pag.Items(1).tPag, TtPag::tPag17);
    EXPECT_EQ(Escrever(lida310), xml310);
}

// Each case in the table makes one change to a valid document, or supplies its own text, and
// compares the whole message. Rewording a message in the reader means updating it here.
TEST(NFeLeituraTest, ErrosDeLeitura)
{
    const QString xml = NFeEscrita();
    // Works on a copy, so the cases do not affect one another. If the search text is missing, the
    // document stays valid, ErroAoLer returns an empty string and the case fails instead of
    // passing unnoticed.
    auto trocar = [&xml](const QString& de, const QString& para) {
        QString t = xml;
        t.replace(de, para);
        return t;
    };
    struct Caso {
        const char* nome;
        QString texto;
        QString mensagem;
    };
    // Values outside an enum's range must raise an error, not fall back to a default. In the
    // forDia case the absent dia reaches the integer conversion as empty text, hence the '' in its
    // message.
    const Caso casos[] = {
        {"sem infNFe", QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><outro/></NFe>"),
         QStringLiteral("Arquivo xml incorreto.")},
        {"sem Id", trocar(QStringLiteral(" Id=\"NFe"), QStringLiteral(" Ix=\"NFe")),
         QStringLiteral("Não encontrei o atributo: Id")},
        {"sem versao", trocar(QStringLiteral(" versao=\"4.00\""), QString()),
         QStringLiteral("Não encontrei o atributo: versao")},
        {"indPag 5", trocar(QStringLiteral("<indPag>1</indPag>"), QStringLiteral("<indPag>5</indPag>")),
         QStringLiteral("Valor string inválido para TpcnIndicadorPagamento: 5")},
        {"tpIntegra 7", trocar(QStringLiteral("<tpIntegra>2</tpIntegra>"), QStringLiteral("<tpIntegra>7</tpIntegra>")),
         QStringLiteral("Valor string inválido para TtpIntegra: 7")},
        {"tpCredPresIBSZFM 9",
         trocar(QStringLiteral("<CFOP>"), QStringLiteral("<tpCredPresIBSZFM>9</tpCredPresIBSZFM><CFOP>")),
         QStringLiteral("Valor string inválido para TTpCredPresIBSZFM: 9")},
        {"indBemMovelUsado 7",
         trocar(QStringLiteral("<indTot>1</indTot>"),
                QStringLiteral("<indTot>1</indTot><indBemMovelUsado>7</indBemMovelUsado>")),
         QStringLiteral("Valor string inválido para TIndicadorEx: 7")},
        {"cRegTrib 9",
         trocar(QStringLiteral("</ICMSTot>"),
                QStringLiteral("</ICMSTot><ISSQNtot><vServ>1.00</vServ><cRegTrib>9</cRegTrib></ISSQNtot>")),
         QStringLiteral("Valor string inválido para TRegTribISSQN: 9")},
        {"forDia sem dia",
         trocar(QStringLiteral("<compra>"),
                QStringLiteral("<cana><safra>2024</safra><ref>03/2025</ref><forDia><qtde>1.0</qtde></forDia>"
                               "</cana><compra>")),
         QStringLiteral("'' não é um valor inteiro válido")},
        {"data inválida", trocar(QStringLiteral("<dVenc>2025-04-10</dVenc>"), QStringLiteral("<dVenc>2025-13-40</dVenc>")),
         QStringLiteral("Node <dVenc> com conteúdo inválido. 2025-13-40")},
        {"sem texto", QString(), QStringLiteral("Arquivo xml da Nfe não carregado.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new model per case keeps what a failed read left behind out of the next one.
        TNFe nfe;
        EXPECT_EQ(ErroAoLer(c.texto, &nfe), c.mensagem);
    }
    // The text is valid here, so the null destination alone causes the error.
    EXPECT_EQ(ErroAoLer(xml, nullptr), QStringLiteral("Destino não informado, informe a classe [TNFe] de destino."));
    TNFe nfe;
    // Truncated XML must also surface as EDoxException, the one type ErroAoLer catches. The
    // wording is left open and only needs to be non-empty.
    EXPECT_FALSE(ErroAoLer(QStringLiteral("<NFe><infNFe"), &nfe).isEmpty());
}

}  // namespace n_fe_leitura_test
