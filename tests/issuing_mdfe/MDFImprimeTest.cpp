// Impressão e exportação do MDF-e pela ponte fiscal: o DAMDFE de um manifesto
// guardado (cancelado, encerrado), os XML e o PDF exportados para a pasta, o
// documento e o XML dos eventos, e as recusas com as suas mensagens.
#include "bridge/QuorDox.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "fiscal/printouts/RelatorioDFe.h"
#include "issuing/mdfe/model.mdf_evento.h"
#include "tests/issuing_mdfe/MDFTeste.h"
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <QFile>

namespace mdf_imprime_test {

namespace {

// The 44-digit access key shared by the XML, the events and the expected file names. It carries
// the issuer's number 12345678000195 and, further on, the document number 000000123, which is why
// the printed number is 000.000.123 whatever number the database row has.
const QString kChave = QStringLiteral("35260112345678000195580010000001231123456700");

// Reads a whole file as UTF-8. A file that can't be opened gives a marker text and not an empty
// string, so a failed comparison tells a missing file apart from an empty one.
QString LeArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<sem arquivo>");
    return QString::fromUtf8(f.readAll());
}

// O manifesto de exemplo com o protocolo de autorização.
QString XMLAutorizado()
{
    QString mdfe = LeArquivo(PastaFontes() + QStringLiteral("/tests/fiscal_mdfe/dados/rodo_completo.xml")).trimmed();
    // An XML declaration is only legal at the very start of a document, so it has to go before the
    // text is wrapped in mdfeProc. The cut falls just after "?>": with <?xml version="1.0"?> the
    // mark is at index 19 and the text kept starts at 21. The trim above lets startsWith work even
    // with leading blanks.
    if (mdfe.startsWith(QStringLiteral("<?xml"))) mdfe = mdfe.mid(mdfe.indexOf(QStringLiteral("?>")) + 2);
    return QStringLiteral("<mdfeProc xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\">") + mdfe +
           QStringLiteral("<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>RS</verAplic><chMDFe>") + kChave +
           QStringLiteral("</chMDFe><dhRecbto>2026-01-15T10:31:00-03:00</dhRecbto><nProt>935260000000001</nProt>"
                          "<digVal>ZGln</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo>"
                          "</infProt></protMDFe></mdfeProc>");
}

// Evento processado do manifesto de exemplo (tipo 110111 cancelamento, 110112 encerramento).
QString XMLEvento(const QString& tipo, bool comId = true)
{
    // "ID", the type, the key and the sequence 01, so 2 + 6 + 44 + 2 = 54 characters. The same
    // text without "ID" becomes the name of the exported event files.
    const QString id = comId ? QStringLiteral("ID") + tipo + kChave + QStringLiteral("01") : QString();
    const QString det = tipo == QLatin1String("110111")
                            ? QStringLiteral("<evCancMDFe><descEvento>Cancelamento</descEvento><nProt>935260000000001"
                                             "</nProt><xJust>MANIFESTO EMITIDO ERRADO</xJust></evCancMDFe>")
                            : QStringLiteral("<evEncMDFe><descEvento>Encerramento</descEvento><nProt>935260000000001"
                                             "</nProt><dtEnc>2026-01-16</dtEnc><cUF>33</cUF><cMun>3304557</cMun>"
                                             "</evEncMDFe>");
    // The key (%2) and the type (%3) appear both in the event and in its answer, so the two halves
    // agree. The four-argument arg replaces them in one pass, so a percent sign inside an inserted
    // value is not expanded again.
    return QStringLiteral("<procEventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><eventoMDFe "
                          "versao=\"3.00\"><infEvento Id=\"%1\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195"
                          "</CNPJ><chMDFe>%2</chMDFe><dhEvento>2026-01-16T08:15:00-03:00</dhEvento><tpEvento>%3"
                          "</tpEvento><nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"3.00\">%4</detEvento>"
                          "</infEvento></eventoMDFe><retEventoMDFe versao=\"3.00\"><infEvento><tpAmb>2</tpAmb>"
                          "<verAplic>RS</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e "
                          "vinculado a MDF-e</xMotivo><chMDFe>%2</chMDFe><tpEvento>%3</tpEvento><nSeqEvento>1"
                          "</nSeqEvento><dhRegEvento>2026-01-16T08:16:00-03:00</dhRegEvento><nProt>935260000000077"
                          "</nProt></infEvento></retEventoMDFe></procEventoMDFe>")
        .arg(id, kChave, tipo, det);
}

// Fixture that stores manifests and events in the test database, calls the bridge through dox and
// looks at the outcome in three places: the returned message, the reports caught in Previas and
// the files in the output folder. Printing is expected to fill Previas and exporting to fill the
// folder, so each test can also check that the other one stayed untouched.
class MDFImprime : public TesteMDF {
protected:
    void SetUp() override
    {
        TesteMDF::SetUp();
        // The hook is static and captures this, so it must not outlive the fixture; TearDown
        // clears it before the base class is torn down.
        TDFeReportFortes::VisualizadorImpressao = [this](const TRelatorioPreparado& r) { Previas.push_back(r); };
        // The folder must exist beforehand, because the export refuses a path that doesn't.
        QDir().mkpath(pasta.Arquivo(QStringLiteral("saida")));
    }
    void TearDown() override
    {
        TDFeReportFortes::VisualizadorImpressao = nullptr;
        TesteMDF::TearDown();
    }
    // Manifesto guardado com os XML dados (vazio = NULL).
    int Manifesto(int situacao, const QString& xml, const QString& cancelado = QString(),
                  const QString& encerrado = QString())
    {
        const int id = InsereMDF(1, m_numero++, situacao);
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("UPDATE MDFE SET XML = :X, XML_CANCELADO = :C, XML_ENCERRADO = :E WHERE ID = :ID"));
        // Binds a default TValorBanco when the text is empty, so the column ends up NULL and not
        // an empty string; the draft test counts on XML IS NULL.
        auto texto = [&](const char* p, const QString& v) {
            if (v.isEmpty()) db.Query.ParamByName(QString::fromLatin1(p)).SetValor(TValorBanco());
            else db.Query.ParamByName(QString::fromLatin1(p)).SetString(v);
        };
        texto("X", xml);
        texto("C", cancelado);
        texto("E", encerrado);
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.ExecSQL();
        // Commits before db goes out of scope, so the stored row doesn't depend on what becomes of
        // an open transaction.
        db.Conexao.Commit();
        return id;
    }
    // Adds the event and finds its ID as the highest in the table, which holds as long as IDs grow
    // and nothing else inserts in between. If the insert fails, the test is marked as failed but
    // goes on with an older ID, since a fatal ASSERT can't be used in a function that returns a
    // value.
    int Evento(int idMDF, int tipo, const QString& xml)
    {
        EXPECT_TRUE(NovoMDFEventoModel()->adiciona(idMDF, tipo, 1, QDateTime(QDate(2026, 1, 16), QTime(8, 15)), 2, kChave,
                                                    QStringLiteral("EVENTO"), QStringLiteral("935260000000077"), 135,
                                                    QStringLiteral("Evento registrado"), xml));
        return Inteiro(QStringLiteral("SELECT MAX(ID) FROM MDFE_EVENTOS"));
    }
    // Sorted by name, so tests can compare the complete list and a missing or extra file shows up.
    // "-mdfe-cancelado.xml" comes before "-mdfe.pdf" because the hyphen sorts before the dot.
    QStringList Arquivos() { return QDir(pasta.Arquivo(QStringLiteral("saida"))).entryList(QDir::Files, QDir::Name); }
    QString Saida() { return pasta.Arquivo(QStringLiteral("saida")); }

    TPastaTemporaria pasta;
    TDoxTools dox;
    std::vector<TRelatorioPreparado> Previas;
    QString mensagem;
    int m_numero = 1;
};

} // namespace

TEST_F(MDFImprime, ExportaManifestoCanceladoComOsDoisXMLEOPDFMarcado)
{
    const int id = Manifesto(4, XMLAutorizado(), XMLEvento(QStringLiteral("110111")));
    ASSERT_TRUE(dox.ExportaMDFe(id, Saida(), mensagem)) << mensagem.toStdString();
    // The message gives the number of the database row, 1, and not the 123 held in the key and the
    // XML.
    EXPECT_EQ(mensagem, QStringLiteral("MDF-e nº 1 exportado (XML e PDF) para:\r\n") + Saida());
    EXPECT_EQ(Arquivos(), QStringList({kChave + QStringLiteral("-mdfe-cancelado.xml"), kChave + QStringLiteral("-mdfe.pdf"),
                              kChave + QStringLiteral("-mdfe.xml")}));
    // The exported XML must be the stored text unchanged.
    EXPECT_EQ(LeArquivo(Saida() + QLatin1Char('/') + kChave + QStringLiteral("-mdfe.xml")), XMLAutorizado());
    const QString pdf = Saida() + QLatin1Char('/') + kChave + QStringLiteral("-mdfe.pdf");
    GuardaParaVer(pdf, QStringLiteral("damdfe-exportado-cancelado.pdf"));
    const QString texto = TextoPDF(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("DAMDFE")));
    EXPECT_TRUE(texto.contains(QStringLiteral("MDF-e CANCELADO"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("3526 0112 3456 7800 0195 5800 1000 0001 2311 2345 6700")));
    EXPECT_TRUE(Previas.empty());

    // encerrado: o XML do encerramento no lugar do cancelamento
    QDir(Saida()).removeRecursively();
    QDir().mkpath(Saida());
    const int enc = Manifesto(6, XMLAutorizado(), QString(), XMLEvento(QStringLiteral("110112")));
    ASSERT_TRUE(dox.ExportaMDFe(enc, Saida(), mensagem)) << mensagem.toStdString();
    EXPECT_EQ(Arquivos(), QStringList({kChave + QStringLiteral("-mdfe-encerrado.xml"), kChave + QStringLiteral("-mdfe.pdf"),
                              kChave + QStringLiteral("-mdfe.xml")}));
    EXPECT_TRUE(TextoPDF(Saida() + QLatin1Char('/') + kChave + QStringLiteral("-mdfe.pdf"))
                    .contains(QStringLiteral("MDF-e ENCERRADO")));
}

TEST_F(MDFImprime, RecusasDaImpressaoEDaExportacao)
{
    const int rejeitado = Manifesto(3, QString());
    const int semXML = Manifesto(2, QString());
    QString xmlIdTorto = XMLAutorizado();
    // Only the Id attribute is altered; the key inside the protocol stays right. The new Id would
    // climb out of the folder if it were used as a file name.
    xmlIdTorto.replace(QStringLiteral("Id=\"MDFe") + kChave, QStringLiteral("Id=\"MDFe35/../../fora"));
    const int idTorto = Manifesto(2, xmlIdTorto);
    // The operations run only in the loop below and all write to the same mensagem, so each text
    // has to be compared right after its own call.
    struct TCaso {
        std::function<bool()> operacao;
        QString mensagem;
    };
    // The cases also fix the order of the checks: with a manifest that has no XML, a blank or
    // missing folder is reported first, and the missing XML only once the folder is good.
    const std::vector<TCaso> casos = {
        {[&] { return dox.ImprimeMDFe(9999, mensagem); }, QStringLiteral("MDF-e não encontrado.")},
        {[&] { return dox.ImprimeMDFe(rejeitado, mensagem); }, QStringLiteral("Este MDF-e não tem documento para imprimir.")},
        {[&] { return dox.ExportaMDFe(semXML, QStringLiteral("  "), mensagem); },
            QStringLiteral("Escolha a pasta para onde exportar o MDF-e.")},
        {[&] { return dox.ExportaMDFe(semXML, Saida() + QStringLiteral("/nao-existe"), mensagem); },
            QStringLiteral("A pasta escolhida não existe: ") + Saida() + QStringLiteral("/nao-existe")},
        {[&] { return dox.ExportaMDFe(9999, Saida(), mensagem); }, QStringLiteral("MDF-e não encontrado.")},
        {[&] { return dox.ExportaMDFe(semXML, Saida(), mensagem); },
            QStringLiteral("Este MDF-e não tem o XML guardado, e é ele que vai exportado.\r\nRode o Consultar no MDF-e: "
                           "ele recupera o arquivo.")},
        {[&] { return dox.ExportaEventoMDFe(semXML, 1, 1, QString(), mensagem); },
            QStringLiteral("Escolha a pasta para onde exportar o evento.")},
        {[&] { return dox.ImprimeEventoMDFe(9999, 1, 1, mensagem); }, QStringLiteral("MDF-e não encontrado.")},
    };
    for (size_t i = 0; i < casos.size(); ++i) {
        EXPECT_FALSE(casos[i].operacao()) << i;
        EXPECT_EQ(mensagem, casos[i].mensagem) << i;
    }
    // um Id de XML fora do padrão não vira caminho: nada é gravado
    EXPECT_FALSE(dox.ExportaMDFe(idTorto, Saida(), mensagem));
    // Only the start of the text is compared, since the rest depends on the underlying error.
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Falha ao exportar o MDF-e: "))) << mensagem.toStdString();
    EXPECT_TRUE(Arquivos().isEmpty());
    EXPECT_TRUE(Previas.empty());
    // Refusals come back in mensagem alone, with no dialog opened.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(MDFImprime, ImprimeOManifestoGuardadoNaVisualizacaoComAMarcaDaSituacao)
{
    // No closing XML is stored here, so the ENCERRADO mark has to come from situation 6 alone.
    const int id = Manifesto(6, XMLAutorizado());
    ASSERT_TRUE(dox.ImprimeMDFe(id, mensagem)) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.isEmpty());
    // Fatal on purpose: Previas[0] below would be out of range if no report had arrived.
    ASSERT_EQ(Previas.size(), 1u);
    const QStringList textos = TextosDasPaginas(Previas[0]);
    EXPECT_TRUE(textos.contains(QStringLiteral("DAMDFE")));
    EXPECT_TRUE(textos.contains(QStringLiteral("MDF-e ENCERRADO")));
    EXPECT_EQ(TextoDoObjeto(Previas[0], QStringLiteral("rllNumMDFe")), QStringLiteral("000.000.123"));
}

// O rascunho (sem XML) sai como pré-visualização montada das linhas do banco,
// sem assinar e sem mexer na linha.
TEST_F(MDFImprime, RascunhoSaiComoPreVisualizacaoDasLinhas)
{
    const int id = Manifesto(0, QString());
    ASSERT_TRUE(dox.ImprimeMDFe(id, mensagem)) << mensagem.toStdString();
    ASSERT_EQ(Previas.size(), 1u);
    const QStringList textos = TextosDasPaginas(Previas[0]);
    EXPECT_TRUE(textos.contains(QStringLiteral("DAMDFE")));
    // contains on a list matches only whole items, so the pieces are joined to find the phrase
    // inside a longer text or split between neighbours.
    EXPECT_TRUE(textos.join(QLatin1Char(' ')).contains(QStringLiteral("MDF-E NÃO ENVIADO PARA SEFAZ"))) << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT SITUACAO FROM MDFE WHERE ID = %1").arg(id)), 0);
    // Counts 1 while the column is still NULL; storing the XML built for the preview would make it
    // 0.
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT COUNT(*) FROM MDFE WHERE ID = %1 AND XML IS NULL").arg(id)), 1);
}

TEST_F(MDFImprime, EventoImpressoEExportadoComOXMLEOPDF)
{
    const int id = Manifesto(4, XMLAutorizado(), XMLEvento(QStringLiteral("110111")));
    // The same cancellation XML sits in the manifest row and in the event row, and the 1 passed
    // here as the type is repeated in the print and export calls.
    const int ev = Evento(id, 1, XMLEvento(QStringLiteral("110111")));
    ASSERT_TRUE(dox.ImprimeEventoMDFe(id, ev, 1, mensagem)) << mensagem.toStdString();
    ASSERT_EQ(Previas.size(), 1u);
    EXPECT_EQ(TextoDoObjeto(Previas[0], QStringLiteral("rllLinha1")), QStringLiteral("CANCELAMENTO"));
    // o manifesto guardado dá os dados do emitente
    EXPECT_EQ(TextoDoObjeto(Previas[0], QStringLiteral("rllNumMDFe")), QStringLiteral("000.000.123"));

    ASSERT_TRUE(dox.ExportaEventoMDFe(id, ev, 1, Saida(), mensagem)) << mensagem.toStdString();
    EXPECT_EQ(mensagem, QStringLiteral("Evento exportado (XML e PDF) para:\r\n") + Saida());
    const QString nome = QStringLiteral("110111") + kChave + QStringLiteral("01");
    // Exporting the cancellation also writes the manifest's own cancellation XML, named after the
    // key. It comes last because the event names start with 1 and the key with 3.
    EXPECT_EQ(Arquivos(), QStringList({nome + QStringLiteral("-procEventoMDFe.pdf"), nome + QStringLiteral("-procEventoMDFe.xml"),
                              kChave + QStringLiteral("-mdfe-cancelado.xml")}));
    EXPECT_EQ(LeArquivo(Saida() + QLatin1Char('/') + nome + QStringLiteral("-procEventoMDFe.xml")),
        XMLEvento(QStringLiteral("110111")));
    const QString pdf = Saida() + QLatin1Char('/') + nome + QStringLiteral("-procEventoMDFe.pdf");
    GuardaParaVer(pdf, QStringLiteral("damdfe-evento-cancelamento.pdf"));
    EXPECT_TRUE(TextoPDF(pdf).contains(QStringLiteral("Motivo do Cancelamento")));

    // evento sem Id: o XML leva o número da linha do evento
    QDir(Saida()).removeRecursively();
    QDir().mkpath(Saida());
    const int semId = Evento(id, 2, XMLEvento(QStringLiteral("110112"), false));
    ASSERT_TRUE(dox.ExportaEventoMDFe(id, semId, 2, Saida(), mensagem)) << mensagem.toStdString();
    // Here just two files are expected, with no extra XML of the manifest: this event is of type 2
    // and the row holds no closing XML.
    EXPECT_EQ(Arquivos(), QStringList({QStringLiteral("evento-%1-procEventoMDFe.pdf").arg(semId),
                              QStringLiteral("evento-%1-procEventoMDFe.xml").arg(semId)}));

    // evento sem XML guardado
    const int vazio = Evento(id, 1, QString());
    EXPECT_FALSE(dox.ImprimeEventoMDFe(id, vazio, 1, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Este evento não tem o XML guardado — não há documento para gerar."));
}

}  // namespace mdf_imprime_test
