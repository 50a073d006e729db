// Impressão dos eventos do CT-e: títulos e condições pelos onze tipos, o tipo
// desconhecido em produção e em homologação, o conhecimento com emitente e
// tomador, a tabela da carta de correção, e o componente que pareia cada
// evento com o conhecimento carregado da mesma chave e grava um PDF por evento.
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/cte/pcteEventoCTe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DACTeEventoRL.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/PastaTemporaria.h"
#include "tests/support/SemImpressora.h"

#include <QBuffer>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace dac_te_evento_test {

using namespace cte;

namespace {

// A fixed zone keeps the printed times the same on any machine.
const QTimeZone kSaoPaulo(QByteArrayLiteral("America/Sao_Paulo"));

// The document and the event builders both use this key. Equal numbers, with the default model 57,
// therefore give equal keys, and that is what pairs an event with its document.
QString Chave(int numero, int modelo = 57)
{
    return MontarChaveAcesso(35, QStringLiteral("12345678000195"), 1, QDateTime(QDate(2024, 3, 10), QTime(14, 5), kSaoPaulo),
        numero, 1, 12345678, modelo);
}

void MontarCTe(TCTe& c, int numero, int modelo = 57)
{
    c.infCTe.Id = QStringLiteral("CTe") + Chave(numero, modelo);
    c.infCTe.versao = 4.0;
    c.ide.cUF = 35;
    c.ide.mod = modelo;
    c.ide.serie = 1;
    c.ide.nCT = numero;
    c.ide.dhEmi = QDateTime(QDate(2024, 3, 10), QTime(14, 5), kSaoPaulo);
    c.Emit.CNPJCPF = QStringLiteral("12345678000195");
    c.Emit.xNome = QStringLiteral("TRANSPORTADORA TESTE LTDA");
    c.Emit.enderEmit.xLgr = QStringLiteral("RUA DO PORTO");
    c.Emit.enderEmit.nro = QStringLiteral("9");
    // The postal code is a number here, and the "13015-001" of the printout has to be formatted
    // from it.
    c.Emit.enderEmit.CEP = 13015001;
    c.rem.xNome = QStringLiteral("REMETENTE SA");
    c.rem.CNPJCPF = QStringLiteral("11222333000181");
    // The dispatcher gets only a name, which is enough for the payer box.
    c.exped.xNome = QStringLiteral("EXPEDIDOR LTDA");
    c.dest.xNome = QStringLiteral("DESTINATARIO PF");
    c.dest.CNPJCPF = QStringLiteral("52998224725");
}

// Evento de tipo dado, registrado às 15:30 de Brasília.
void MontarEvento(TInfEventoCollectionItem& e, TDoxTipoEvento tipo, int numero = 321)
{
    // The Id is "ID", the event type code, the key and the sequence "01". Names of the PDF files
    // are expected to follow this pattern, so changing it changes them as well. The key here must
    // be the one in chCTe.
    e.InfEvento.Id = QStringLiteral("ID") + TipoEventoToStr(tipo) + Chave(numero) + QStringLiteral("01");
    e.InfEvento.chCTe = Chave(numero);
    e.InfEvento.tpEvento = tipo;
    e.InfEvento.nSeqEvento = 1;
    // Event and registration times are different, 15:30:00 and 15:31:02, so that a mix-up of the
    // two boxes can be seen.
    e.InfEvento.dhEvento = QDateTime(QDate(2024, 3, 11), QTime(15, 30), kSaoPaulo);
    e.RetInfEvento.cStat = 135;
    e.RetInfEvento.xMotivo = QStringLiteral("Evento registrado e vinculado a CT-e");
    e.RetInfEvento.nProt = QStringLiteral("135240000099999");
    e.RetInfEvento.dhRegEvento = QDateTime(QDate(2024, 3, 11), QTime(15, 31, 2), kSaoPaulo);
}

// An object placed without text gives an empty result, and one that was never placed gives
// "<ausente>". The tests depend on this difference, for instance for a payer box that is printed
// blank.
QString Texto(const TRelatorioPreparado& r, const QString& nome)
{
    QStringList t;
    for (const TPaginaPreparada& p : r.Paginas)
        for (const TItemPreparado& i : p.Itens)
            if (i.Objeto.Nome == nome) t << i.Texto;
    return t.isEmpty() ? QStringLiteral("<ausente>") : t.join(QStringLiteral("¦"));
}

// Joins the component that holds documents and events to the one that prints them. The test can
// check single pages through Preparar, or the whole path through the ImprimirEVENTO calls.
class DACTeEvento : public TesteComPasta {
protected:
    void SetUp() override
    {
        TesteComPasta::SetUp();
        // With no preview, printing goes straight on to the hook installed below.
        dacte.SetMostraPreview(false);
        // The path ends in a slash, and the file names expected in the tests are appended straight
        // to it.
        dacte.SetPathPDF(pasta.Arquivo(QStringLiteral("pdf")) + QLatin1Char('/'));
        dacte.SetDoxCTE(&comp);
        // Stands in for the printer: each job is kept in Trabalhos as prepared pages. The hook is
        // static and captures this fixture, so it must not outlive the test.
        TDFeReportFortes::EnvioImpressora = [this](const TRelatorioPreparado& r, const QString&) { Trabalhos.push_back(r); };
    }
    void TearDown() override
    {
        // Clearing the hook first matters because it holds a pointer to this object. A later test
        // that printed through it would write to a fixture already destroyed.
        TDFeReportFortes::EnvioImpressora = nullptr;
        TesteComPasta::TearDown();
    }
    // Lays out one event without going through the component, so no pairing takes place. The
    // caller passes the document, or nullptr for an event whose document is not loaded.
    TRelatorioPreparado Preparar(const TInfEventoCollectionItem& e, const TCTe* c)
    {
        TfrmCTeDAEventoRLRetrato form(dacte, e, c);
        return form.Preparar();
    }

    // Declared before dacte so that it is destroyed after it, since dacte was given a pointer to
    // it in SetUp.
    TDoxCTe comp;
    TDoxCTeDACTeRL dacte;
    std::vector<TRelatorioPreparado> Trabalhos;
};

} // namespace

// ---------------------------------------------------------------------------
// Títulos e condições pelo tipo

TEST_F(DACTeEvento, TitulosECondicoesPelosOnzeTiposEOTipoDesconhecido)
{
    // The three titles are, in order, the one at the top of the page, the one of the event box and
    // the heading of the conditions box.
    struct Caso {
        TDoxTipoEvento tipo;
        QString pagina, quadro, titulo06;
        QStringList linhas;  // vazio: só a primeira linha conferida em "primeira"
    };
    // The page and box titles are kept apart because they are not always equal: for EPEC the first
    // ends in "- EPEC" and the second does not. EPEC values also come without a thousands
    // separator, "1500,00", and the cargo value is "0,00" because the test never sets it.
    const std::vector<Caso> casos = {
        {TDoxTipoEvento::teCCe, QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA"), QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA"),
            QStringLiteral("CONDIÇÕES DE USO"), {}},
        {TDoxTipoEvento::teCancelamento, QStringLiteral("CANCELAMENTO"), QStringLiteral("CANCELAMENTO"),
            QStringLiteral("DESCRIÇÃO"),
            {QStringLiteral("Protocolo do CTe Cancelado: 135240000011111"),
                QStringLiteral("Motivo do Cancelamento    : ERRO NO VALOR DO FRETE"),
                QStringLiteral("Chave do CTe Cancelado    : ") + Chave(321)}},
        {TDoxTipoEvento::teEPEC, QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC"),
            QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA"), QStringLiteral("DESCRIÇÃO"),
            {QStringLiteral("Motivo do EPEC     : ERRO NO VALOR DO FRETE"), QStringLiteral("Valor do ICMS      : 180,00"),
                QStringLiteral("Valor da Prestação : 1500,00"), QStringLiteral("Valor da Carga     : 0,00"),
                QStringLiteral("UF de inicio/fim da prestação: SP / PR")}},
        {TDoxTipoEvento::teMultiModal, QStringLiteral("REGISTROS DO MULTIMODAL"), QStringLiteral("REGISTROS DO MULTIMODAL"),
            QStringLiteral("DESCRIÇÃO"), {QStringLiteral("Registro : REG-9"), QStringLiteral("Documento: DOC-7")}},
        {TDoxTipoEvento::tePrestDesacordo, QStringLiteral("PRESTAÇÃO DE SERVIÇO EM DESACORDO"),
            QStringLiteral("PRESTAÇÃO DE SERVIÇO EM DESACORDO"), QStringLiteral("JUSTIFICATIVA"),
            {QStringLiteral("CARGA NAO CONTRATADA")}},
        {TDoxTipoEvento::teGTV, QStringLiteral("INFORMAÇÕES DA GTV"), QStringLiteral("INFORMAÇÕES DA GTV"),
            QStringLiteral("INFORMAÇÕES DO GTV"),
            {QStringLiteral("Documento    : GTV-1"), QStringLiteral("Identificador: ID-GTV")}},
        {TDoxTipoEvento::teComprEntrega, QStringLiteral("COMPROVANTE DE ENTREGA"), QStringLiteral("COMPROVANTE DE ENTREGA"),
            QStringLiteral("DESCRIÇÃO"),
            {QStringLiteral("Documento: DOC-7"), QStringLiteral("Nome     : RECEBEDOR DA CARGA"),
                QStringLiteral("Latitude : -23,550520"), QStringLiteral("Longitude: -46,633308")}},
        {TDoxTipoEvento::teCancComprEntrega, QStringLiteral("CANCELAMENTO DO COMPROVANTE DE ENTREGA"),
            QStringLiteral("CANCELAMENTO DO COMPROVANTE DE ENTREGA"), QStringLiteral("DESCRIÇÃO"),
            {QStringLiteral("Protocolo do Evento de Cancelamento: 135240000022222")}},
        {TDoxTipoEvento::teCancPrestDesacordo, QStringLiteral("CANCELAMENTO PRESTAÇÃO DE SERVIÇO EM DESACORDO"),
            QStringLiteral("CANCELAMENTO PRESTAÇÃO DE SERVIÇO EM DESACORDO"), QStringLiteral("DESCRIÇÃO"),
            {QStringLiteral("Protocolo do Evento de Prestação Cancelado: 135240000011111")}},
        {TDoxTipoEvento::teInsucessoEntregaCTe, QStringLiteral("INSUCESSO NA ENTREGA"), QStringLiteral("INSUCESSO NA ENTREGA"),
            QStringLiteral("DESCRIÇÃO"),
            {QStringLiteral("Protocolo: 135240000011111"), QStringLiteral("Data/Hora: 12/03/2024 08:00:00"),
                QStringLiteral("Tentativa: 2"), QStringLiteral("Latitude : -23,550520"),
                QStringLiteral("Longitude: -46,633308"), QStringLiteral("Motivo   : PORTARIA FECHADA")}},
        {TDoxTipoEvento::teCancInsucessoEntregaCTe, QStringLiteral("CANCELAMENTO DO INSUCESSO NA ENTREGA"),
            QStringLiteral("CANCELAMENTO DO INSUCESSO NA ENTREGA"), QStringLiteral("DESCRIÇÃO"),
            {QStringLiteral("Protocolo do Evento de Cancelamento: 135240000011111")}},
    };
    for (const Caso& caso : casos) {
        TInfEventoCollectionItem e;
        MontarEvento(e, caso.tipo);
        // Every type receives the same full set of details. The lines expected for each one then
        // show that it picks its own fields and ignores the rest.
        cte::TDetEvento& d = e.InfEvento.detEvento;
        d.nProt = QStringLiteral("135240000011111");
        // A second, different protocol: the cancellation of the proof of delivery must print this
        // one, while the other types with a protocol line print nProt.
        d.nProtCE = QStringLiteral("135240000022222");
        d.xJust = QStringLiteral("ERRO NO VALOR DO FRETE");
        d.vICMS = Currency(180);
        d.vTPrest = Currency(1500);
        d.UFIni = QStringLiteral("SP");
        d.UFFim = QStringLiteral("PR");
        d.xRegistro = QStringLiteral("REG-9");
        d.nDoc = QStringLiteral("DOC-7");
        d.xObs = QStringLiteral("CARGA NAO CONTRATADA");
        auto& gtv = d.infGTV.New();
        gtv.nDoc = QStringLiteral("GTV-1");
        gtv.id = QStringLiteral("ID-GTV");
        d.xNome = QStringLiteral("RECEBEDOR DA CARGA");
        // Coordinates are printed with a comma and six decimals, so -23.55052 becomes "-23,550520"
        // with a zero added.
        d.latitude = -23.55052;
        d.longitude = -46.633308;
        // a tentativa em UTC sai no fuso do estado da chave
        d.dhTentativaEntrega = QDateTime(QDate(2024, 3, 12), QTime(11, 0), QTimeZone(QByteArrayLiteral("UTC")));
        d.nTentativa = 2;
        // With this reason the text printed is the free one in xJustMotivo. The other branch is
        // checked after the loop.
        d.tpMotivo = cte::TtpMotivo::tmOutro;
        d.xJustMotivo = QStringLiteral("PORTARIA FECHADA");
        // No document is passed: titles and conditions have to come from the event alone.
        const TRelatorioPreparado r = Preparar(e, nullptr);
        const std::string rotulo = TipoEventoToStr(caso.tipo).toStdString();
        EXPECT_EQ(Texto(r, QStringLiteral("rllLinha1")), caso.pagina) << rotulo;
        EXPECT_EQ(Texto(r, QStringLiteral("rllTituloEvento")), caso.quadro) << rotulo;
        EXPECT_EQ(Texto(r, QStringLiteral("lblTitulo_06")), caso.titulo06) << rotulo;
        const QStringList linhas = Texto(r, QStringLiteral("rlmCondicoes")).split(QLatin1Char('\n'));
        if (caso.linhas.isEmpty()) {
            // The conditions of the correction letter are a fixed text, so its number of lines and
            // its last line are checked in place of the whole.
            EXPECT_EQ(linhas.size(), 5) << rotulo;
            EXPECT_EQ(linhas.last(), QStringLiteral("III - a data de emissão ou de saída.")) << rotulo;
        } else {
            EXPECT_EQ(linhas, caso.linhas) << rotulo;
        }
        // MontarEvento leaves the environment at its default, which prints as production, so no
        // stamp may appear in any row.
        EXPECT_EQ(Texto(r, QStringLiteral("rllMsgTeste")), QStringLiteral("<ausente>")) << rotulo;
        // a tabela da correção só na carta de correção
        bool correcao = false;
        // The heading is searched for by its text and not by an object name. The comparison is
        // exact, so the title "CARTA DE CORREÇÃO ELETRÔNICA" does not count as a match.
        for (const TItemPreparado& i : r.Paginas[0].Itens) correcao = correcao || i.Texto == QStringLiteral("CORREÇÃO");
        EXPECT_EQ(correcao, caso.tipo == TDoxTipoEvento::teCCe) << rotulo;
    }

    // motivo pela descrição quando não é "outro"
    TInfEventoCollectionItem insucesso;
    MontarEvento(insucesso, TDoxTipoEvento::teInsucessoEntregaCTe);
    // The free text stays empty here, so the line can only be completed with the description of
    // the reason.
    insucesso.InfEvento.detEvento.tpMotivo = cte::TtpMotivo::tmRecusa;
    EXPECT_TRUE(Texto(Preparar(insucesso, nullptr), QStringLiteral("rlmCondicoes"))
                    .endsWith(QStringLiteral("Motivo   : ") + tpMotivoCTeToDescStr(cte::TtpMotivo::tmRecusa)));

    // tipo fora da tabela: em produção, sem o quadro das condições e com os
    // títulos da carta de correção; em homologação, o título do desenho e o
    // carimbo sem texto
    TInfEventoCollectionItem outro;
    MontarEvento(outro, TDoxTipoEvento::teRegistroPassagem);
    TRelatorioPreparado r = Preparar(outro, nullptr);
    EXPECT_EQ(Texto(r, QStringLiteral("rllLinha1")), QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA"));
    // The event type box still shows the code, although the titles are those of the correction
    // letter.
    EXPECT_EQ(Texto(r, QStringLiteral("rllTipoEvento")), TipoEventoToStr(TDoxTipoEvento::teRegistroPassagem));
    EXPECT_EQ(Texto(r, QStringLiteral("lblTitulo_06")), QStringLiteral("<ausente>"));
    // Only the environment changes between the two layouts, so the differences checked next come
    // from it alone.
    outro.InfEvento.tpAmb = TDoxTipoAmbiente::taHomologacao;
    r = Preparar(outro, nullptr);
    // This heading is spelled with C where the one set for the correction letter has Ç. The
    // difference shows that the text here is the one already in the design, so the two literals
    // must not be unified.
    EXPECT_EQ(Texto(r, QStringLiteral("lblTitulo_06")), QStringLiteral("CONDICÕES DE USO"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmCondicoes")), QStringLiteral("<ausente>"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllMsgTeste")), QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllTipoAmbiente")), QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"));
}

// ---------------------------------------------------------------------------
// Conhecimento, emitente, tomador, dados do evento e correção

TEST_F(DACTeEvento, ConhecimentoEmitenteTomadorEDadosDoEvento)
{
    TInfEventoCollectionItem e;
    MontarEvento(e, TDoxTipoEvento::teCancelamento);
    // sem o conhecimento: nem identificação, nem emitente, nem tomador
    TRelatorioPreparado r = Preparar(e, nullptr);
    EXPECT_EQ(Texto(r, QStringLiteral("rllNumCte")), QStringLiteral("<ausente>"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllRazaoEmitente")), QStringLiteral("<ausente>"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllRazaoTomador")), QStringLiteral("<ausente>"));
    // MontarEvento sets no issuing body. The value expected matches the state code 35 at the start
    // of the key.
    EXPECT_EQ(Texto(r, QStringLiteral("rllOrgao")), QStringLiteral("35"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllTipoAmbiente")), QStringLiteral("PRODUÇÃO"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllEmissaoEvento")), QStringLiteral("11/03/2024 15:30:00"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllStatus")), QStringLiteral("135 - Evento registrado e vinculado a CT-e"));
    // Protocol and registration time share one text, separated by a space.
    EXPECT_EQ(Texto(r, QStringLiteral("rllProtocolo")), QStringLiteral("135240000099999 11/03/2024 15:31:02"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllSeqEvento")), QStringLiteral("1"));
    EXPECT_EQ(r.Titulo, QStringLiteral("Evento: 000.000.001"));
    // linha do sistema com os dois vazios
    dacte.SetSistema(QString());
    r = Preparar(e, nullptr);
    EXPECT_EQ(Texto(r, QStringLiteral("rllblSistema")), QStringLiteral(" - "));

    // The name is the one expected in the payer box for the given model, toma03 indicator and
    // presence of toma4.
    struct Caso {
        int modelo;
        TpcteTomador toma;
        bool toma4;
        QString nome;
    };
    // In the third row toma4 wins over an indicator that points to the sender. The fourth has
    // neither a party nor toma4, and the box is blank. In the last one, model 67 ignores the
    // indicator and takes the document's own payer group.
    const std::vector<Caso> casos = {
        {57, TpcteTomador::tmExpedidor, false, QStringLiteral("EXPEDIDOR LTDA")},
        {57, TpcteTomador::tmDestinatario, false, QStringLiteral("DESTINATARIO PF")},
        {57, TpcteTomador::tmRemetente, true, QStringLiteral("OUTRO TOMADOR")},
        {57, TpcteTomador::tmOutros, false, QString()},
        {67, TpcteTomador::tmRemetente, false, QStringLiteral("TOMADOR DO OS")},
    };
    for (const Caso& caso : casos) {
        TCTe c;
        MontarCTe(c, 321, caso.modelo);
        c.ide.toma03.toma = caso.toma;
        // The name alone is enough for the group to count as filled, since its own indicator is
        // not set here.
        if (caso.toma4) c.ide.toma4.xNome = QStringLiteral("OUTRO TOMADOR");
        // Filled in every row so that the model 57 cases also prove that this group is ignored
        // there.
        c.toma.xNome = QStringLiteral("TOMADOR DO OS");
        r = Preparar(e, &c);
        EXPECT_EQ(Texto(r, QStringLiteral("rllRazaoTomador")), caso.nome)
            << int(caso.toma) << " " << caso.modelo;
        EXPECT_EQ(Texto(r, QStringLiteral("rllNumCte")), QStringLiteral("000.000.321"));
        EXPECT_EQ(Texto(r, QStringLiteral("rllModelo")), QString::number(caso.modelo));
        EXPECT_EQ(Texto(r, QStringLiteral("rllEmissao")), QStringLiteral("10/03/2024 14:05:00"));
        EXPECT_EQ(Texto(r, QStringLiteral("rllRazaoEmitente")), QStringLiteral("TRANSPORTADORA TESTE LTDA"));
        EXPECT_EQ(Texto(r, QStringLiteral("rllCNPJEmitente")), QStringLiteral("12.345.678/0001-95"));
        EXPECT_EQ(Texto(r, QStringLiteral("rllCEPEmitente")), QStringLiteral("13015-001"));
        // The barcode carries the key of the document passed in, not the one of the event. The
        // model 67 row shows it, because the event there still has a key of model 57.
        EXPECT_EQ(Texto(r, QStringLiteral("rliBarCode")), Chave(321, caso.modelo));
    }
}

TEST_F(DACTeEvento, CartaDeCorrecaoComATabelaDosCamposCorrigidos)
{
    TInfEventoCollectionItem e;
    MontarEvento(e, TDoxTipoEvento::teCCe);
    TRelatorioPreparado r = Preparar(e, nullptr);
    // sem itens: o quadro sai com as colunas vazias
    EXPECT_NE(Texto(r, QStringLiteral("rlmCondicoes")), QStringLiteral("<ausente>"));
    // With no corrections the columns get no text item at all, so the result is "<ausente>" and
    // not an empty text.
    EXPECT_EQ(Texto(r, QStringLiteral("rlmValorAlterado")), QStringLiteral("<ausente>"));
    // Finds the table by its heading, which stays even when the columns have no text. It looks at
    // the first page only.
    const auto temCorrecao = [](const TRelatorioPreparado& p) {
        for (const TItemPreparado& i : p.Paginas[0].Itens)
            if (i.Texto == QStringLiteral("CORREÇÃO")) return true;
        return false;
    };
    EXPECT_TRUE(temCorrecao(r));

    auto& c1 = e.InfEvento.detEvento.infCorrecao.New();
    // The values follow the field order of the item: group, field, new value and item number. This
    // item is filled before the next New(), so its reference is not used after the list grows.
    c1 = {QStringLiteral("ide"), QStringLiteral("natOp"), QStringLiteral("TRANSPORTE DE CARGA"), 1};
    auto& c2 = e.InfEvento.detEvento.infCorrecao.New();
    c2 = {QStringLiteral("compl"), QStringLiteral("xObs"), QStringLiteral("ENTREGA NO PORTAO 2"), 2};
    r = Preparar(e, nullptr);
    // Each column is one text with a line per correction, so the same line across the four columns
    // makes up one row. The corrections must keep the order in which they were added.
    EXPECT_EQ(Texto(r, QStringLiteral("rlmNumItemAlterado")), QStringLiteral("1\n2"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmGrupoAlterado")), QStringLiteral("ide\ncompl"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmCampoAlterado")), QStringLiteral("natOp\nxObs"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmValorAlterado")), QStringLiteral("TRANSPORTE DE CARGA\nENTREGA NO PORTAO 2"));

    // outro tipo: sem a tabela
    TInfEventoCollectionItem canc;
    MontarEvento(canc, TDoxTipoEvento::teCancelamento);
    // This event has no document either, so the missing table is due to the type alone.
    EXPECT_FALSE(temCorrecao(Preparar(canc, nullptr)));
}

// ---------------------------------------------------------------------------
// Componente: pares evento-conhecimento, arquivos e fluxo

TEST_F(DACTeEvento, ComponentePareiaPelaChaveEGravaUmPDFPorEvento)
{
    // Documents are loaded as 321 and 322 while the events come as 322, 999 and 321. Pairing by
    // position instead of by key would give wrong numbers below.
    MontarCTe(comp.Conhecimentos().Add().CTe, 321);
    MontarCTe(comp.Conhecimentos().Add().CTe, 322);
    MontarEvento(comp.EventoCTe().Evento.New(), TDoxTipoEvento::teCancelamento, 322);
    MontarEvento(comp.EventoCTe().Evento.New(), TDoxTipoEvento::teCCe, 999);  // sem conhecimento carregado
    auto& estranho = comp.EventoCTe().Evento.New();
    MontarEvento(estranho, TDoxTipoEvento::teCCe, 321);
    // Only the Id changes. The key in chCTe is still that of 321, so this event must find its
    // document even though its Id cannot be used as a file name.
    estranho.InfEvento.Id = QStringLiteral("../../x");  // Id de arquivo escolhido pelo usuário

    dacte.ImprimirEVENTO();
    // The test stops here if a job is missing, since the lines below index all three. The event
    // with no document must be printed as well, not skipped.
    ASSERT_EQ(Trabalhos.size(), 3u);
    EXPECT_EQ(Texto(Trabalhos[0], QStringLiteral("rllNumCte")), QStringLiteral("000.000.322"));
    EXPECT_EQ(Texto(Trabalhos[1], QStringLiteral("rllNumCte")), QStringLiteral("<ausente>"));
    EXPECT_EQ(Texto(Trabalhos[2], QStringLiteral("rllNumCte")), QStringLiteral("000.000.321"));

    dacte.ImprimirEVENTOPDF();
    const QString pdf = pasta.Arquivo(QStringLiteral("pdf")) + QLatin1Char('/');
    // ArquivoPDF holds the paths of the last run in one string, one per event and in event order,
    // separated by CR LF.
    const QStringList arquivos = dacte.ArquivoPDF().split(QStringLiteral("\r\n"));
    ASSERT_EQ(arquivos.size(), 3);
    // The name is the Id without its "ID" prefix, followed by a fixed suffix. The digits 110111
    // are the type code of the cancellation.
    EXPECT_EQ(arquivos[0], pdf + QStringLiteral("110111") + Chave(322) + QStringLiteral("01-procEventoCTe.pdf"));
    // o Id sem a chave não vira caminho: nome pela posição
    EXPECT_EQ(arquivos[2], pdf + QStringLiteral("evento-3-procEventoCTe.pdf"));
    // The second event, whose document is not loaded, must have its file too.
    for (const QString& a : arquivos) EXPECT_TRUE(QFile::exists(a)) << a.toStdString();
    GuardaParaVer(arquivos[0], QStringLiteral("dacte-evento-cancelamento.pdf"));
    const QString texto = TextoPDF(arquivos[0]);
    for (const QString& esperado :
        {QStringLiteral("CANCELAMENTO"), QStringLiteral("000.000.322"), QStringLiteral("TRANSPORTADORA TESTE LTDA"),
            QStringLiteral("Não possui valor fiscal, simples representação do evento indicado abaixo.")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString();
    // The title in the PDF properties uses the number of the paired document. Writing to a stream
    // uses different wording, checked further on.
    EXPECT_TRUE(InfoPDF(arquivos[0]).contains(QStringLiteral("DACTE - Conhecimento nº 000.000.322")));

    // fluxo com o conhecimento dado: o evento da sua chave, outro título
    QBuffer fluxo;
    fluxo.open(QIODevice::ReadWrite);
    // Index 1 is the second document, 322, whose only event is the cancellation. The document
    // given selects the event, so the first event in the list is not simply taken because it comes
    // first.
    dacte.ImprimirEVENTOPDF(&fluxo, &comp.Conhecimentos().Items(1).CTe);
    fluxo.close();
    // The stream is saved to a file because the functions that read the PDF back take a path.
    pasta.Grava(QStringLiteral("fluxo.pdf"), fluxo.data());
    EXPECT_TRUE(InfoPDF(pasta.Arquivo(QStringLiteral("fluxo.pdf"))).contains(QStringLiteral("Evento - Nota fiscal nº 000.000.322")));
    EXPECT_TRUE(TextoPDF(pasta.Arquivo(QStringLiteral("fluxo.pdf"))).contains(QStringLiteral("CANCELAMENTO")));
}

TEST_F(DACTeEvento, SemImpressoraViraPDFComOAviso)
{
    MontarCTe(comp.Conhecimentos().Add().CTe, 321);
    MontarEvento(comp.EventoCTe().Evento.New(), TDoxTipoEvento::teCancelamento, 321);
    // This has to exist before ImprimirEVENTO runs, and it collects in Avisos the messages that
    // are checked afterwards.
    TSemImpressora sem;
    dacte.ImprimirEVENTO();
    ConfereImpressoSemImpressora(TSemImpressora::PDFs(), sem.Avisos, {QStringLiteral("000.000.321")});
    // The hook from SetUp is still installed, so an empty list proves that the job became a PDF
    // and was not also sent to the printer.
    EXPECT_TRUE(Trabalhos.empty());
}

}  // namespace dac_te_evento_test
