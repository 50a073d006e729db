// Impressão da inutilização de números do CT-e: o quadro de uma resposta
// homologada e de uma rejeitada, o rodapé pelo sistema e pelo usuário e o PDF
// gravado pelo componente com o nome pelo ID do pedido.
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/cte/pcteInutCTe.h"
#include "fiscal/printouts/DACTeInutRL.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/PastaTemporaria.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace dac_te_inut_test {

using namespace cte;

namespace {

// Joins, in page order, the text of the items that carry this name, with ¦ between them. An item
// printed twice therefore gives "x¦x" and fails an equality check, and a name that was not printed
// gives "<ausente>", which keeps it apart from an item printed with empty text.
QString Texto(const TRelatorioPreparado& r, const QString& nome)
{
    QStringList t;
    for (const TPaginaPreparada& p : r.Paginas)
        for (const TItemPreparado& i : p.Itens)
            if (i.Objeto.Nome == nome) t << i.Texto;
    return t.isEmpty() ? QStringLiteral("<ausente>") : t.join(QStringLiteral("¦"));
}

// Pedido de inutilização de 10 a 15 da série 1, homologado (cStat 102).
void MontarInutilizacao(TinutCTe& i)
{
    i.tpAmb = TDoxTipoAmbiente::taProducao;
    // After the letters ID come state 35, year 24, the CNPJ, model 57, series 001 and the range
    // 000000010 to 000000015. The PDF test expects these same digits, without the letters, as the
    // file name, so the two strings have to change together.
    i.ID = QStringLiteral("ID35241234567800019557001000000010000000015");
    TRetInutCTe& r = i.RetInutCTe;
    r.cStat = 102;
    r.xMotivo = QStringLiteral("Inutilizacao de numero homologado");
    r.cUF = 35;
    r.ano = 24;
    r.mod = 57;
    r.serie = 1;
    r.nCTIni = 10;
    r.nCTFin = 15;
    r.xJust = QStringLiteral("NUMEROS PULADOS POR FALHA NO SISTEMA");
    r.nProt = QStringLiteral("135240000077777");
    // recebido às 12:40 UTC: 09:40 em São Paulo, qualquer que seja o fuso da máquina
    r.dhRecbto = QDateTime(QDate(2024, 3, 12), QTime(12, 40, 5), QTimeZone(QByteArrayLiteral("UTC")));
}

// Holds the component and the printer that works on it. comp is declared before dacte, so it is
// destroyed after it, and the address handed over in SetUp stays valid for the printer's whole
// life.
class DACTeInut : public TesteComPasta {
protected:
    void SetUp() override
    {
        TesteComPasta::SetUp();
        dacte.SetMostraPreview(false);
        dacte.SetPathPDF(pasta.Arquivo(QStringLiteral("pdf")) + QLatin1Char('/'));
        dacte.SetDoxCTE(&comp);
        // Fills the component's own request and not a copy, so a test that changes comp.InutCTe()
        // sees the change in its next Preparar or PDF.
        MontarInutilizacao(comp.InutCTe());
    }
    // Builds a new form on each call, so one test can alter the request or the printer settings
    // and prepare again without anything left over from the previous layout.
    TRelatorioPreparado Preparar()
    {
        TfrmCTeDAInutRLRetrato form(dacte, comp.InutCTe(), nullptr);
        return form.Preparar();
    }

    TDoxCTe comp;
    TDoxCTeDACTeRL dacte;
};

} // namespace

TEST_F(DACTeInut, QuadroDaRespostaHomologadaEDaRejeitada)
{
    TRelatorioPreparado r = Preparar();
    EXPECT_EQ(Texto(r, QStringLiteral("rllLinha1")), QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA CT-E"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllOrgao")), QStringLiteral("35"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllTipoAmbiente")), QStringLiteral("PRODUÇÃO"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllAno")), QStringLiteral("24"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllModelo")), QStringLiteral("57"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllSerie")), QStringLiteral("1"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllNumeracao")), QStringLiteral("10 a 15"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllStatus")), QStringLiteral("102 - Inutilizacao de numero homologado"));
    // The protocol number and the time of receipt share one field, joined by a space; 12:40:05 UTC
    // comes out as 09:40:05.
    EXPECT_EQ(Texto(r, QStringLiteral("rllProtocolo")), QStringLiteral("135240000077777 12/03/2024 09:40:05"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllJustificativa")), QStringLiteral("NUMEROS PULADOS POR FALHA NO SISTEMA"));
    EXPECT_EQ(r.Titulo, QStringLiteral("Inutilização"));
    ASSERT_EQ(r.TotalPaginas(), 1);

    // rejeitada: a resposta não traz ano, modelo, série, faixa nem protocolo
    TRetInutCTe& ret = comp.InutCTe().RetInutCTe;
    // ret refers to the response inside comp, so the reset on the next line also wipes xJust; the
    // text has to be copied out first.
    const QString justificativa = ret.xJust;
    ret = TRetInutCTe();
    ret.cStat = 241;
    ret.xMotivo = QStringLiteral("Rejeicao: Um numero da faixa ja foi utilizado");
    ret.cUF = 35;
    ret.xJust = justificativa;
    // The environment belongs to the request, not to the response, so resetting ret left it at
    // production and it is changed separately.
    comp.InutCTe().tpAmb = TDoxTipoAmbiente::taHomologacao;
    r = Preparar();
    EXPECT_EQ(Texto(r, QStringLiteral("rllAno")), QStringLiteral("0"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllModelo")), QStringLiteral("0"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllSerie")), QStringLiteral("0"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllNumeracao")), QStringLiteral("0 a 0"));
    // With no protocol number and no date, only the space that joins them is left.
    EXPECT_EQ(Texto(r, QStringLiteral("rllProtocolo")), QStringLiteral(" "));
    EXPECT_EQ(Texto(r, QStringLiteral("rllTipoAmbiente")), QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"));

    // justificativa longa: o quadro cresce e o rodapé fica no pé da página
    ret.xJust = QString(40, QLatin1Char('X')) + QStringLiteral(" ") + QStringLiteral("PALAVRA ").repeated(60);
    r = Preparar();
    EXPECT_EQ(r.TotalPaginas(), 1);
    // A footer that was not printed leaves yRodape at 0, and the first check below then fails.
    double yRodape = 0, fundoJust = 0;
    for (const TItemPreparado& i : r.Paginas[0].Itens) {
        if (i.Objeto.Nome == QStringLiteral("rllblSistema")) yRodape = i.Objeto.Y;
        if (i.Objeto.Nome == QStringLiteral("rllJustificativa")) fundoJust = i.Objeto.Y + i.Objeto.Altura;
    }
    // The footer has to start within the last 30 units of the page height, however tall the
    // justification above it has grown.
    EXPECT_GT(yRodape, r.Paginas[0].Altura - 30);
    EXPECT_LT(fundoJust, yRodape);
}

TEST_F(DACTeInut, RodapePeloSistemaEPeloUsuario)
{
    struct Caso {
        QString sistema, usuario, esperado;
    };
    // An empty system name with a user still prints the separator, " - MARIA"; the default text
    // appears only in the case where both are empty.
    const std::vector<Caso> casos = {
        {QStringLiteral("Balvex"), QStringLiteral("MARIA"), QStringLiteral("Balvex - MARIA")},
        {QString(), QStringLiteral("MARIA"), QStringLiteral(" - MARIA")},
        {QString(), QString(), QStringLiteral("Balvex - Sistema de Gestão")},
    };
    for (const Caso& caso : casos) {
        // The printer is shared by the cases, so both values are set on each pass, empty ones
        // included, or the previous case would leak into the next.
        dacte.SetSistema(caso.sistema);
        dacte.SetUsuario(caso.usuario);
        EXPECT_EQ(Texto(Preparar(), QStringLiteral("rllblSistema")), caso.esperado) << caso.usuario.toStdString();
    }
}

TEST_F(DACTeInut, PDFDoComponenteComONomePeloIDEInformacoesSoComOConhecimento)
{
    dacte.ImprimirINUTILIZACAOPDF();
    const QString esperado =
        pasta.Arquivo(QStringLiteral("pdf")) + QStringLiteral("/35241234567800019557001000000010000000015-procInutCTe.pdf");
    EXPECT_EQ(dacte.ArquivoPDF(), esperado);
    // The checks that follow read this file, so the test stops here if it was not written.
    ASSERT_TRUE(QFile::exists(esperado));
    GuardaParaVer(esperado, QStringLiteral("dacte-inutilizacao.pdf"));
    const QString texto = TextoPDF(esperado);
    for (const QString& s : {QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA CT-E"), QStringLiteral("10 a 15"),
             QStringLiteral("NUMEROS PULADOS POR FALHA NO SISTEMA")})
        EXPECT_TRUE(texto.contains(s)) << s.toStdString();
    // Without a CT-e passed in, the document information must not mention a Conhecimento; the
    // second print below passes one and expects it.
    EXPECT_FALSE(InfoPDF(esperado).contains(QStringLiteral("Inutilização - Conhecimento")));

    TCTe c;
    c.ide.nCT = 77;
    c.ide.cUF = 35;
    c.ide.dhEmi = QDateTime(QDate(2024, 3, 10), QTime(14, 5), QTimeZone(QByteArrayLiteral("America/Sao_Paulo")));
    c.dest.xNome = QStringLiteral("DESTINATARIO PF");
    dacte.ImprimirINUTILIZACAOPDF(&c);
    // Number 77 is padded to nine digits and grouped in threes: 000.000.077.
    EXPECT_TRUE(InfoPDF(dacte.ArquivoPDF()).contains(QStringLiteral("Inutilização - Conhecimento nº 000.000.077")));

    // ID que não é do pedido (lido de um arquivo): nada de pastas no nome
    comp.InutCTe().ID = QStringLiteral("../..");
    // Only the ID has changed since the first print, so the fallback name "inutilizacao" depends
    // on it alone, and the file still lands in the configured folder.
    dacte.ImprimirINUTILIZACAOPDF();
    EXPECT_EQ(dacte.ArquivoPDF(), pasta.Arquivo(QStringLiteral("pdf")) + QStringLiteral("/inutilizacao-procInutCTe.pdf"));
}

}  // namespace dac_te_inut_test
