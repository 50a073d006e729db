// Comanda da mesa e cupom da pizza: as linhas na linguagem da impressora.
#include "restaurant/cupom.restaurante.h"
#include "issuing/nfe/model.nf_comum.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "platform/ImpressoraTermica.h"
#include "tests/restaurant/RestauranteTeste.h"
#include "tests/support/SemImpressora.h"

#include <QDate>
#include <QFileInfo>
#include <QStandardItemModel>

#include <functional>
#include <vector>

namespace cupom_restaurante_test {

namespace {

using CupomRestaurante = TesteRestaurante;

// Loads rows in the column order of the order grid, where SEL holds X for a marked row. The model
// takes ownership of the items through appendRow, so nothing is freed here.
void Dados(QStandardItemModel& d, const QList<QStringList>& linhas)
{
    d.setHorizontalHeaderLabels({"SEL", "CODIGO", "DESCR", "QTD", "VALOR", "TOTAL"});
    for (const QStringList& l : linhas) {
        QList<QStandardItem*> itens;
        for (const QString& c : l) itens << new QStandardItem(c);
        d.appendRow(itens);
    }
}

// Only rows marked X are printed and added up: 2469.00 + 5.00 = 2474.00. The unmarked SUCO would
// have made it 2479.00.
TEST_F(CupomRestaurante, ComandaSoComOsMarcados)
{
    QStandardItemModel d;
    Dados(d, {{"X", "10", "PIZZA", "2.0000", "1234.5000", "2469.0000"},
                    {" ", "11", "SUCO", "1.0000", "5.0000", "5.0000"},
                    {"X", "12", "AGUA", "1.5000", "3.3300", "5.0000"}});
    // The leading :: is needed because the alias at the top of this namespace hides the global
    // name.
    const QStringList l = ::CupomRestaurante::LinhasMesa(7, &d);
    // Stops the test here if the list is too short, since at(3) below needs that index to exist.
    ASSERT_GE(l.size(), 6);
    EXPECT_EQ(l.mid(0, 3), (QStringList{"<e></ce><n>", "MESA 07", "</n></e></ae>"}));
    // The line with the clock is checked apart from the others: the date in the time zone of the
    // company's state, and the time only by its label, since it changes from run to run.
    EXPECT_TRUE(l.at(3).startsWith("Data: " + NFComum::AgoraNaUFDaEmpresa().date().toString("dd/MM/yyyy") + " - Hora: "));
    EXPECT_EQ(l.mid(4),
              (QStringList{"Caixa (PDV 3)", "</linha_dupla>", "10 - PIZZA", "2,0000 x 1.234,50 = 2.469,00",
                           "</linha_simples>", "12 - AGUA", "1,5000 x 3,33 = 5,00", "</linha_simples>",
                           "<n>TOTAL: R$ 2.474,00</n>", "</linha_dupla>", "</ce>CONFERENCIA - NAO E DOCUMENTO FISCAL</ae>",
                           "</pular_linhas>"}));
    // With no rows, or with no model at all, there is nothing to print and the list comes back
    // empty.
    QStandardItemModel vazio;
    EXPECT_TRUE(::CupomRestaurante::LinhasMesa(7, &vazio).isEmpty());
    EXPECT_TRUE(::CupomRestaurante::LinhasMesa(7, nullptr).isEmpty());
}

// The text is split at its line breaks, and each piece becomes one printed line between the two
// double rules.
TEST_F(CupomRestaurante, CupomDaPizza)
{
    const QStringList l = ::CupomRestaurante::LinhasPizza("1/2 - 12 MUSSARELA\r\nBORDA");
    EXPECT_EQ(l.mid(0, 3), (QStringList{"<e></ce><n>", "PIZZA", "</n></e></ae>"}));
    EXPECT_EQ(l.mid(4), (QStringList{"Caixa (PDV 3)", "</linha_dupla>", "1/2 - 12 MUSSARELA", "BORDA", "</linha_dupla>",
                                     "</pular_linhas>"}));
    EXPECT_TRUE(::CupomRestaurante::LinhasPizza("   ").isEmpty());
    // A pizza de uma mesa: o número dela no título; o resto igual.
    const QStringList m = ::CupomRestaurante::LinhasPizza("1/2 - 12 MUSSARELA\r\nBORDA", 7);
    EXPECT_EQ(m.mid(0, 3), (QStringList{"<e></ce><n>", "PIZZA - MESA 07", "</n></e></ae>"}));
    // Index 3 is left out because it holds the time, and the two calls may fall in different
    // minutes.
    EXPECT_EQ(m.mid(4), l.mid(4));
    EXPECT_TRUE(::CupomRestaurante::LinhasPizza("   ", 7).isEmpty());
}

// Sem impressora térmica o cupom da mesa e o da pizza chegam a alguém como o
// DANFCe: a visualização da mesma comanda e, sem impressora nenhuma, um PDF
// na pasta dos impressos com o aviso de onde ficou.
TEST_F(CupomRestaurante, SemTermicaVisualizaEGravaPDFSemImpressora)
{
    // Stands in for the printer and gathers the bytes in an array owned by the test, so they can
    // still be read after the output object is gone.
    class TBytes final : public ImpressoraTermica::ISaida {
    public:
        explicit TBytes(QByteArray& b) : m_b(b) {}
        void Ativa() override {}
        void Envia(const QByteArray& bytes) override { m_b += bytes; }

    private:
        QByteArray& m_b;
    };
    QByteArray termica;
    ImpressoraTermica::DefineFabricaSaida([&](const QString&) { return std::make_unique<TBytes>(termica); });
    const auto visualizadorAntes = TDFeReportFortes::VisualizadorImpressao;

    QStandardItemModel d;
    Dados(d, {{"X", "10", "PIZZA GRANDE", "1.0000", "58.0000", "58.0000"}});
    // The first three flags set up the environment and the three numbers are the expected
    // previews, PDFs and jobs sent to the system printer. Read together, the cases give the order
    // of choice: thermal printer first, then preview, and direct printing only when there is no
    // preview.
    const struct {
        const char* nome;
        bool termica, impressoraSistema, visualizador;
        int previas, pdfs, enviados;
    } casos[] = {
        {"térmica configurada: só ela", true, false, true, 0, 0, 0},
        {"sem impressora nenhuma: PDF, aviso e visualização", false, false, true, 1, 1, 0},
        {"impressora do sistema: visualização, de onde se imprime", false, true, true, 1, 0, 0},
        {"sem visualização (sem telas) e sem impressora: o PDF", false, false, false, 0, 1, 0},
        {"sem visualização com impressora do sistema: imprime nela", false, true, false, 0, 0, 1},
    };
    for (const auto& c : casos) {
        for (const bool pizza : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (pizza ? " (pizza)" : " (mesa)"));
            // Created anew on each pass, so the notices counted below belong to this case alone.
            TSemImpressora semImpressora;
            // Files left by the previous pass would spoil the count of PDFs.
            for (const QString& pdf : TSemImpressora::PDFs()) QFile::remove(pdf);
            std::vector<TRelatorioPreparado> previas, enviados;
            if (c.impressoraSistema) {
                // Set only for the cases with a system printer: one hook reports a default printer
                // and the other records the job instead of printing it.
                SaidaImpressao::ConsultaImpressoraPadrao = [] { return QStringLiteral("ESCRITORIO"); };
                SaidaImpressao::EnvioImpressora = [&](const TRelatorioPreparado& r, const QString&) {
                    enviados.push_back(r);
                };
            }
            // Cleared first, because the viewer of the previous pass refers to a previas vector
            // that no longer exists.
            TDFeReportFortes::VisualizadorImpressao = nullptr;
            if (c.visualizador)
                TDFeReportFortes::VisualizadorImpressao = [&](const TRelatorioPreparado& r) { previas.push_back(r); };
            Config->SetTermicaImpressora(c.termica ? QStringLiteral("TERMICA") : QString());
            termica.clear();

            if (pizza) ::CupomRestaurante::ImprimePizza(QStringLiteral("1/2 - CALABRESA\r\n1/2 - MUSSARELA"));
            else ::CupomRestaurante::ImprimeMesa(5, &d);

            // Bytes must reach the thermal printer exactly when one is configured; in the other
            // cases none may be sent.
            EXPECT_EQ(!termica.isEmpty(), c.termica);
            EXPECT_EQ(int(previas.size()), c.previas);
            EXPECT_EQ(int(enviados.size()), c.enviados);
            const QStringList pdfs = TSemImpressora::PDFs();
            // Has to stop on a mismatch, since at(0) is read below.
            ASSERT_EQ(pdfs.size(), c.pdfs);
            if (c.pdfs) {
                EXPECT_GT(QFileInfo(pdfs.at(0)).size(), 0);
                ASSERT_EQ(semImpressora.Avisos.size(), 1);
                // The notice names the document, with the table number in two digits: table 5
                // appears as 05.
                EXPECT_TRUE(semImpressora.Avisos.at(0).contains(
                    (pizza ? QStringLiteral("Cupom da pizza") : QStringLiteral("Cupom da mesa 05")) +
                    QStringLiteral(" foi salvo em PDF:")));
                EXPECT_TRUE(semImpressora.Avisos.at(0).contains(QDir::toNativeSeparators(pdfs.at(0))));
            } else {
                EXPECT_TRUE(semImpressora.Avisos.isEmpty());
            }
            // No route may open a message dialog; the notice about the PDF arrives through
            // semImpressora.
            EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join(" / ").toStdString();
        }
    }
    // Both hooks are global and their lambdas refer to local variables, so they must be undone
    // before this test ends, or a later print would use destroyed objects.
    TDFeReportFortes::VisualizadorImpressao = visualizadorAntes;
    ImpressoraTermica::DefineFabricaSaida({});
}

// A página traz os textos da comanda sem as marcas da impressora, na
// largura da bobina, com as linhas separadoras.
TEST_F(CupomRestaurante, PaginaDoCupomSemMarcas)
{
    QStandardItemModel d;
    Dados(d, {{"X", "10", "PIZZA", "2.0000", "1234.5000", "2469.0000"},
              {" ", "11", "SUCO", "1.0000", "5.0000", "5.0000"}});
    const TRelatorioPreparado r = ::CupomRestaurante::CupomEmPagina(::CupomRestaurante::LinhasMesa(7, &d), "Mesa");
    ASSERT_EQ(r.TotalPaginas(), 1);
    EXPECT_EQ(r.Paginas[0].Largura, 80);
    QStringList textos;
    int tracos = 0;
    // Starts at a value different from the expected one, as totalNegrito does, so the checks fail
    // if the footer or the total never appears on the page.
    TAlinhamento alinhamentoRodape = TAlinhamento::Esquerda;
    bool totalNegrito = false;
    for (const TItemPreparado& i : r.Paginas[0].Itens) {
        // Rules are counted before the filter below, which lets only texts through.
        if (i.Objeto.Tipo == TTipoObjeto::Linha) ++tracos;
        if (i.Objeto.Tipo != TTipoObjeto::Texto) continue;
        textos << i.Texto;
        if (i.Texto.startsWith("CONFERENCIA")) alinhamentoRodape = i.Objeto.Alinhamento;
        if (i.Texto.startsWith("TOTAL")) totalNegrito = i.Objeto.Fonte.Negrito;
    }
    EXPECT_EQ(textos.mid(0, 1), QStringList{"MESA 07"});
    // Index 1 is skipped because it is the line with date and time. The total is 2.469,00 since
    // SUCO isn't marked.
    EXPECT_EQ(textos.mid(2), (QStringList{"Caixa (PDV 3)", "10 - PIZZA", "2,0000 x 1.234,50 = 2.469,00",
                                          "TOTAL: R$ 2.469,00", "CONFERENCIA - NAO E DOCUMENTO FISCAL"}));
    // Each double rule is drawn as two lines: 2 x 2 around the items and total, plus 1 after the
    // single item, makes 5.
    EXPECT_EQ(tracos, 5) << "duas linhas duplas e uma simples";
    EXPECT_EQ(alinhamentoRodape, TAlinhamento::Centro);
    EXPECT_TRUE(totalNegrito);
    EXPECT_GT(r.Paginas[0].Altura, 40);
}

} // namespace

}  // namespace cupom_restaurante_test
