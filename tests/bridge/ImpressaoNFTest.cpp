// Impressão da NF pela ponte: pré-visualização do rascunho montada das
// linhas, escolha do componente pelo modelo e pelo tipo, recusas.
#include "tests/bridge/PonteApoio.h"

#include "fiscal/printouts/DFeReportFortes.h"
#include "platform/RelatorioBandas.h"

namespace impressao_nf_test {

namespace {

// Each test prepares the company data and swaps the print viewer for one that just notes page
// widths, so a test can tell whether a report was shown and on which paper.
class ImpressaoTeste : public TestePonte {
protected:
    void SetUp() override
    {
        TestePonte::SetUp();
        EmpresaCompleta();
        // Appends the width of the first page, or 0.0 when the report has no pages, so a call
        // still counts as one entry.
        TDFeReportFortes::VisualizadorImpressao = [this](const TRelatorioPreparado& r) {
            Larguras << (r.Paginas.empty() ? 0.0 : r.Paginas.front().Largura);
        };
    }
    void TearDown() override
    {
        // The viewer is static and the lambda holds this, so it is cleared before the fixture is
        // destroyed.
        TDFeReportFortes::VisualizadorImpressao = nullptr;
        TestePonte::TearDown();
    }
    QList<double> Larguras;
};

} // namespace

TEST_F(ImpressaoTeste, RascunhoSaiComoPreVisualizacaoNoFormatoPedido)
{
    const int nfce = NFCe();
    QString msg;
    ASSERT_TRUE(dox->ImprimeNF(nfce, 0, msg)) << msg.toStdString();
    ASSERT_TRUE(dox->ImprimeNF(nfce, 2, msg)) << msg.toStdString();
    ASSERT_EQ(Larguras.size(), 2);
    EXPECT_LT(Larguras[0], 100.0); // bobina
    EXPECT_NEAR(Larguras[1], 210.0, 1.0); // folha A4
    EXPECT_TRUE(msg.isEmpty());
}

TEST_F(ImpressaoTeste, RecusasComAMensagemDeCadaCaso)
{
    QString msg;
    EXPECT_FALSE(dox->ImprimeNF(987654, 0, msg));
    EXPECT_EQ(msg, QStringLiteral("NF não encontrada."));

    const int autorizada = NFCe();
    // Changes the state by SQL alone, without issuing the note, so ImprimeNF finds it no longer a
    // draft and has no document to print.
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 2 WHERE ID = %1").arg(autorizada));
    EXPECT_FALSE(dox->ImprimeNF(autorizada, 0, msg));
    EXPECT_EQ(msg, QStringLiteral("Esta NF não tem documento para imprimir."));

    const int nfe = InsereNF(55, QStringLiteral("1"), ++numero, 0, QStringLiteral("NATOP, VPROD, VNF, FINNFE"),
                             QStringLiteral("'VENDA', 10, 10, 1"));
    Item(nfe, QStringLiteral("10"));
    EXPECT_FALSE(dox->ImprimeNF(nfe, 1, msg));
    EXPECT_EQ(msg, QStringLiteral("A NF-e modelo 55 não pode ser impressa em cupom — use a folha A4."));
    // None of the three refusals above may have reached the viewer.
    EXPECT_TRUE(Larguras.isEmpty());

    EXPECT_FALSE(dox->ImprimeDANFeXML(QStringLiteral("  "), msg));
    EXPECT_EQ(msg, QStringLiteral("Esta nota não tem XML guardado para imprimir."));
    EXPECT_FALSE(dox->ImprimeDANFeXML(QStringLiteral("<nada/>"), msg));
    EXPECT_FALSE(msg.isEmpty());
}

}  // namespace impressao_nf_test
