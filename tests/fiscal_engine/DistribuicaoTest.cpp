/*
 * Checks how a retDistDFeInt answer, with its batch of compressed fiscal documents, becomes typed
 * items with target file names. The fixture tests wrap sample XML with DocZip, place the batch in
 * an envelope with Resposta, put the text in XmlRetorno and then call LerXml, which fills the
 * header fields and docZip. Trouble shows at two levels: a Falha on one item leaves the reading
 * successful, while a Falha on the reader comes with LerXml returning false. Inteiros tells how
 * many leading items are finished. Two plain tests exercise the compression pair without a reader.
 */
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "fiscal/nfe/pcnConversaoNFe.h"

#include "tests/fiscal_engine/DFeBaseApoio.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include "tests/support/TextoNasFalhas.h"

namespace {

// gzip do sistema, para o lote não depender do compactador do próprio motor.
QByteArray GZip(const QByteArray& dados)
{
    QProcess p;
    p.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
    // If the gzip program does not start within 5 seconds, the engine's own compressor takes over,
    // so the tests still run on a machine without it.
    if (!p.waitForStarted(5000)) return CompactarGZip(dados);
    p.write(dados);
    // gzip reads its input until end of file; without closing the channel it would keep waiting
    // for more data and the wait below would run out.
    p.closeWriteChannel();
    p.waitForFinished(5000);
    return p.readAllStandardOutput();
}

// Builds one batch entry: the document is compressed, then encoded as Base64, the reverse of the
// order in which the reader must undo it. Base64 is plain ASCII, so fromLatin1 loses nothing.
QString DocZip(const QString& nsu, const QString& schema, const QByteArray& documento)
{
    return QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
        .arg(nsu, schema, QString::fromLatin1(GZip(documento).toBase64()));
}

// The header values are fixed whatever the batch holds: cStat 138, ultNSU 5 and maxNSU 9. An empty
// batch leaves out the loteDistDFeInt element altogether instead of writing it empty.
QString Resposta(const QString& lote)
{
    return QStringLiteral(
               "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>1</tpAmb>"
               "<verAplic>1.5.11</verAplic><cStat>138</cStat><xMotivo>Documento localizado</xMotivo>"
               "<dhResp>2024-12-12T12:00:00-03:00</dhResp><ultNSU>000000000000005</ultNSU>"
               "<maxNSU>000000000000009</maxNSU>")
           + (lote.isEmpty() ? QString() : QStringLiteral("<loteDistDFeInt>") + lote + QStringLiteral("</loteDistDFeInt>"))
           + QStringLiteral("</retDistDFeInt>");
}

class Distribuicao : public TesteComPasta {
protected:
    void SetUp() override
    {
        RegistrarConversorEventoNFe();
        dfe.Configuracoes().Arquivos().SetAdicionarLiteral(true);
    }
    QString Docs() const { return pasta.Caminho() + QStringLiteral("/Docs"); }

    // Readers receive a pointer to this object, so it has to outlive them; as a fixture member it
    // does, and gtest builds a new one for each test.
    TDoxDFeTeste dfe;
};

// Must equal the key inside the resNFe.xml fixture, because tests also search for it there to
// replace it. Its digits 7 to 20, 11111111000191, are the CNPJ expected from the same summary.
const QString Chave = QStringLiteral("35241211111111000191550010000000011000000010");

} // namespace

TEST_F(Distribuicao, LoteComResumoDocumentoEventos)
{
    const QString lote = DocZip("1", "resNFe_v1.01.xsd", LerFixtureDFe("resNFe.xml"))
                         + DocZip("2", "procNFe_v4.00.xsd", LerFixtureDFe("procNFe.xml"))
                         + DocZip("3", "resEvento_v1.01.xsd", LerFixtureDFe("resEvento.xml"))
                         + DocZip("4", "procEventoNFe_v1.00.xsd", LerFixtureDFe("procEventoNFe.xml"));
    TRetDistDFeInt r(&dfe, QStringLiteral("NFe"));
    r.XmlRetorno = Resposta(lote);
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 138);
    EXPECT_EQ(r.tpAmb, TDoxTipoAmbiente::taProducao);
    EXPECT_EQ(r.ultNSU, "000000000000005");
    EXPECT_EQ(r.maxNSU, "000000000000009");
    // An ASSERT, since the checks below index items 0 to 3, in the order the documents were put in
    // the batch.
    ASSERT_EQ(r.docZip.Count(), 4);

    const TdocZipCollectionItem& res = r.docZip.Items(0);
    EXPECT_EQ(res.NSU, "1");
    EXPECT_EQ(res.schema, TSchemaDFe::schresNFe);
    EXPECT_EQ(res.resDFe.chDFe, Chave);
    EXPECT_EQ(res.resDFe.CNPJCPF, "11111111000191");
    EXPECT_EQ(res.resDFe.xNome, "Fornecedor & Cia");
    EXPECT_EQ(res.resDFe.tpNF, TTipoNFe::tnSaida);
    // The raw value carries four decimal places: 12345600 is 1234.56, and 999000 further down is
    // 99.90.
    EXPECT_EQ(res.resDFe.vNF, Currency::DeBruto(12345600));
    EXPECT_EQ(res.resDFe.cSitDFe, TSituacaoDFe::snAutorizado);
    EXPECT_TRUE(res.XML.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><resNFe")));
    EXPECT_EQ(res.NomeArq, Docs() + "/Down/" + Chave + "-resNFe.xml");

    const TdocZipCollectionItem& proc = r.docZip.Items(1);
    EXPECT_EQ(proc.resDFe.chDFe, "35241222222222000191550010000000021000000020");
    EXPECT_EQ(proc.resDFe.xNome, "Outro Fornecedor");
    EXPECT_EQ(proc.resDFe.vNF, Currency::DeBruto(999000));
    EXPECT_EQ(proc.resDFe.nProt, "135240000000002");
    EXPECT_EQ(proc.resDFe.cSitDFe, TSituacaoDFe::snCancelado);
    EXPECT_EQ(proc.NomeArq, Docs() + "/Down/35241222222222000191550010000000021000000020-nfe.xml");
    EXPECT_TRUE(proc.XML.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc")));

    const TdocZipCollectionItem& rev = r.docZip.Items(2);
    EXPECT_EQ(rev.resEvento.tpEvento, TDoxTipoEvento::teCancelamento);
    EXPECT_EQ(rev.resEvento.nSeqEvento, 1);
    // The name joins the event code 110111, the key and the sequence number padded to two digits,
    // so nSeqEvento 1 gives 01.
    EXPECT_EQ(rev.NomeArq, Docs() + "/Evento/Cancelamento/110111" + Chave + "01-resEventoNFe.xml");

    const TdocZipCollectionItem& pev = r.docZip.Items(3);
    EXPECT_EQ(pev.procEvento.Id, "ID2102103524121111111100019155001000000001100000001001");
    EXPECT_EQ(pev.procEvento.tpEvento, TDoxTipoEvento::teManifDestCiencia);
    EXPECT_EQ(pev.procEvento.detEvento.descEvento, "Ciencia da Operacao");
    EXPECT_EQ(pev.procEvento.RetinfEvento.cStat, 135);
    EXPECT_EQ(pev.procEvento.RetinfEvento.nProt, "891240000000004");
    // Here the name is the event Id without its ID prefix: 210210, the key, then 01.
    EXPECT_EQ(pev.NomeArq,
        Docs() + "/Evento/ManifDestCiencia/2102103524121111111100019155001000000001100000001001-procEventoNFe.xml");

    // section drops the last piece of the path, so this checks that the folder exists after
    // reading, not the file.
    for (const auto& item : r.docZip) EXPECT_TRUE(QDir().exists(item.NomeArq.section('/', 0, -2)));

    // Resposta sem lote (nada encontrado): a lista fica como estava.
    r.XmlRetorno = Resposta(QString()).replace(QStringLiteral("138"), QStringLiteral("137"));
    ASSERT_TRUE(r.LerXml());
    // The header is refreshed even when no batch comes, so the four items still listed belong to
    // the earlier reading.
    EXPECT_EQ(r.cStat, 137);
    EXPECT_EQ(r.docZip.Count(), 4);
}

TEST_F(Distribuicao, NomesHostisFicamDentroDaPasta)
{
    QByteArray res = LerFixtureDFe("resNFe.xml");
    // Dots and slashes are dropped from the name, not the whole key: this one ends up as
    // tmpinvasao.
    res.replace(Chave.toLatin1(), "../../../../tmp/invasao");
    QByteArray ev = LerFixtureDFe("procEventoNFe.xml");
    // The replacement also removes the code 210210, so the expected file name starts directly at
    // the key. The folder is still ManifDestCiencia, which shows it does not depend on the code in
    // the Id.
    ev.replace("Id=\"ID210210", "Id=\"ID/../../");
    QByteArray so = LerFixtureDFe("resNFe.xml");
    so.replace(Chave.toLatin1(), "../..");
    TRetDistDFeInt r(&dfe, QStringLiteral("NFe"));
    r.XmlRetorno = Resposta(DocZip("1", "resNFe_v1.01.xsd", res) + DocZip("2", "procEventoNFe_v1.00.xsd", ev)
                            + DocZip("3", "resNFe_v1.01.xsd", so));
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.docZip.Count(), 3);
    EXPECT_EQ(r.docZip.Items(0).NomeArq, Docs() + "/Down/tmpinvasao-resNFe.xml");
    EXPECT_EQ(r.docZip.Items(1).NomeArq,
        Docs() + "/Evento/ManifDestCiencia/3524121111111100019155001000000001100000001001-procEventoNFe.xml");
    // Sem nenhum caractere aproveitável não há nome de arquivo.
    EXPECT_TRUE(r.docZip.Items(2).NomeArq.isEmpty());
    for (const auto& item : r.docZip) EXPECT_FALSE(item.NomeArq.contains(QStringLiteral("..")));
}

// O documento que não pode ser lido fica com o motivo no item dele, e o lote
// segue: o documento verdadeiro depois dele é lido.
TEST_F(Distribuicao, DocumentoComFalhaFicaComOMotivoEOLoteSegue)
{
    const QString bom = DocZip("1", "resNFe_v1.01.xsd", LerFixtureDFe("resNFe.xml"));
    QByteArray semTpNF = LerFixtureDFe("resNFe.xml");
    // Relies on the fixture having exactly this text; otherwise nothing is removed, the document
    // reads well and the case fails.
    semTpNF.replace("<tpNF>1</tpNF>", "");
    const struct {
        const char* nome;
        QString lote;
    } casos[] = {
        {"schema desconhecido", bom + DocZip("2", "resXyz_v1.00.xsd", LerFixtureDFe("resNFe.xml"))},
        {"base64 inválido", bom + QStringLiteral("<docZip NSU=\"2\" schema=\"resNFe_v1.01.xsd\">@@@</docZip>")},
        {"não é gzip", bom + QStringLiteral("<docZip NSU=\"2\" schema=\"resNFe_v1.01.xsd\">")
                           + QString::fromLatin1(QByteArray("texto simples").toBase64()) + QStringLiteral("</docZip>")},
        {"resumo sem tpNF", bom + DocZip("2", "resNFe_v1.01.xsd", semTpNF)},
    };
    const QString depois = DocZip("3", "resNFe_v1.01.xsd", LerFixtureDFe("resNFe.xml"));
    for (const auto& c : casos) {
        TRetDistDFeInt r(&dfe, QStringLiteral("NFe"));
        r.XmlRetorno = Resposta(c.lote + depois);
        EXPECT_TRUE(r.LerXml()) << c.nome;
        EXPECT_EQ(r.cStat, 138) << c.nome;
        EXPECT_TRUE(r.Falha.isEmpty()) << c.nome;
        ASSERT_EQ(r.docZip.Count(), 3) << c.nome;
        // Inteiros counts the failed document too: it was dealt with, even though it has no
        // content.
        EXPECT_EQ(r.Inteiros, 3) << c.nome;
        EXPECT_TRUE(r.docZip.Items(0).Falha.isEmpty()) << c.nome;
        EXPECT_FALSE(r.docZip.Items(1).Falha.isEmpty()) << c.nome;
        EXPECT_TRUE(r.docZip.Items(1).XML.isEmpty()) << c.nome;
        // The NSU survives the failure, so the caller can tell which document the reason refers
        // to.
        EXPECT_EQ(r.docZip.Items(1).NSU, QStringLiteral("2")) << c.nome;
        EXPECT_TRUE(r.docZip.Items(2).Falha.isEmpty()) << c.nome;
        EXPECT_EQ(r.docZip.Items(2).resDFe.chDFe, Chave) << c.nome;
    }
    TRetDistDFeInt vazio(&dfe, QStringLiteral("NFe"));
    EXPECT_FALSE(vazio.LerXml());

    // Documento de tipo desconhecido: só NSU, schema e conteúdo; sem nome.
    TRetDistDFeInt r(&dfe, QStringLiteral("NFe"));
    r.XmlRetorno = Resposta(DocZip("7", "resNFe_v1.01.xsd", "<outroDoc><a>1</a></outroDoc>"));
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.docZip.Items(0).NSU, "7");
    EXPECT_TRUE(r.docZip.Items(0).XML.isEmpty());
    EXPECT_TRUE(r.docZip.Items(0).NomeArq.isEmpty());
}

TEST(DistribuicaoGZip, IdaEVolta)
{
    const QByteArray texto = QByteArray("<resNFe>") + QByteArray(100000, 'x') + "</resNFe>";
    QByteArray volta;
    ASSERT_TRUE(DescompactarGZip(CompactarGZip(texto), volta));
    EXPECT_EQ(volta, texto);
    QByteArray truncado = CompactarGZip(texto);
    // A gzip stream ends with 8 bytes of checksum and length, so cutting 10 also removes the last
    // 2 bytes of compressed data.
    truncado.chop(10);
    EXPECT_FALSE(DescompactarGZip(truncado, volta));
}

// Uma resposta pequena cujos documentos, descompactados, somariam muito mais
// que o limite da resposta: a leitura para no documento que passa da soma (cada
// um sozinho caberia), e os lidos até ali ficam inteiros, na ordem, para quem
// os guarda. O limite é baixado aqui só para o teste ser rápido.
TEST_F(Distribuicao, RespostaQueInflaDemaisParaNoLimiteDoLote)
{
    QByteArray grande = LerFixtureDFe("resNFe.xml");
    // An XML comment adds 307200 bytes without changing any field, and the repeated letter
    // compresses to almost nothing.
    grande.insert(grande.indexOf("<chNFe>"), "<!--" + QByteArray(300 * 1024, 'x') + "-->");
    const QString zip = QString::fromLatin1(GZip(grande).toBase64());
    QString lote;
    for (int nsu = 1; nsu <= 50; ++nsu)
        lote += QStringLiteral("<docZip NSU=\"%1\" schema=\"resNFe_v1.01.xsd\">%2</docZip>").arg(nsu).arg(zip);
    TRetDistDFeInt r(&dfe, QStringLiteral("NFe"));
    // Three documents inflate to a little over 921600 bytes, below 1048576; a fourth takes the sum
    // past 1228800.
    r.LimiteResposta = 1024 * 1024;
    r.XmlRetorno = Resposta(lote);
    // Guards the premise: the received text is itself far below the limit, so only the inflated
    // size can cause the refusal.
    ASSERT_LT(r.XmlRetorno.size(), 64 * 1024);

    EXPECT_FALSE(r.LerXml());
    // 3 x 300 kB cabem em 1 MB; o quarto já não.
    EXPECT_EQ(r.Inteiros, 3);
    EXPECT_EQ(r.cStat, 138);
    EXPECT_TRUE(r.Falha.contains(QStringLiteral("NSU 4"))) << qPrintable(r.Falha);
    // The list may hold more than the finished documents, so the loop below goes by Inteiros and
    // not by Count.
    ASSERT_GE(r.docZip.Count(), 3);
    for (int i = 0; i < r.Inteiros; ++i) {
        EXPECT_EQ(r.docZip.Items(i).NSU, QString::number(i + 1));
        EXPECT_EQ(r.docZip.Items(i).resDFe.chDFe, Chave);
    }

    // Com o limite de fábrica (64 MB): um documento de 65 MB de zeros, que
    // compactado tem poucos kB, é recusado ao descompactar.
    const QString zeros = QString::fromLatin1(CompactarGZip(QByteArray(65 * 1024 * 1024, '\0')).toBase64());
    TRetDistDFeInt z(&dfe, QStringLiteral("NFe"));
    z.XmlRetorno = Resposta(DocZip("1", "resNFe_v1.01.xsd", LerFixtureDFe("resNFe.xml"))
                            + QStringLiteral("<docZip NSU=\"2\" schema=\"resNFe_v1.01.xsd\">%1</docZip>").arg(zeros));
    EXPECT_FALSE(z.LerXml());
    // The oversized document is not counted when another came before it, so it remains for the
    // next search.
    EXPECT_EQ(z.Inteiros, 1);
    EXPECT_TRUE(z.Falha.contains(QStringLiteral("NSU 2"))) << qPrintable(z.Falha);
    // Na busca seguinte ele vem primeiro, com o limite inteiro, e não cabe:
    // fica recusado com o motivo (a fila passa dele), e o limite desta
    // resposta acabou nele: o seguinte fica para a próxima busca.
    TRetDistDFeInt sozinho(&dfe, QStringLiteral("NFe"));
    sozinho.XmlRetorno = Resposta(QStringLiteral("<docZip NSU=\"2\" schema=\"resNFe_v1.01.xsd\">%1</docZip>").arg(zeros)
                                  + DocZip("3", "resNFe_v1.01.xsd", LerFixtureDFe("resNFe.xml")));
    EXPECT_FALSE(sozinho.LerXml());
    // Coming first, the same document is counted although refused; otherwise each new search would
    // stop at it again.
    ASSERT_EQ(sozinho.Inteiros, 1);
    EXPECT_FALSE(sozinho.docZip.Items(0).Falha.isEmpty());
    EXPECT_TRUE(sozinho.Falha.contains(QStringLiteral("NSU 3"))) << qPrintable(sozinho.Falha);

    // Uma resposta comum continua inteira e sem falha.
    TRetDistDFeInt comum(&dfe, QStringLiteral("NFe"));
    comum.XmlRetorno = Resposta(DocZip("1", "resNFe_v1.01.xsd", LerFixtureDFe("resNFe.xml")));
    EXPECT_TRUE(comum.LerXml());
    EXPECT_EQ(comum.Inteiros, 1);
    EXPECT_TRUE(comum.Falha.isEmpty());
}

TEST(DistribuicaoGZip, LimiteDado)
{
    const QByteArray texto(1000, 'x');
    const QByteArray zip = CompactarGZip(texto);
    // The limit is inclusive: 1000 bytes pass with 1000 and fail with 999. Zero and negative
    // values refuse the data; they do not mean unlimited.
    const struct {
        qsizetype limite;
        bool aceito;
    } casos[] = {{1000, true}, {999, false}, {0, false}, {-1, false}};
    for (const auto& c : casos) {
        QByteArray saida;
        EXPECT_EQ(DescompactarGZip(zip, saida, c.limite), c.aceito) << c.limite;
        // A refusal must leave no partial output behind.
        EXPECT_EQ(saida.isEmpty(), !c.aceito) << c.limite;
    }
}
