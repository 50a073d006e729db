// Pedido de eventos da NF-e (envEvento): documentos completos conferidos
// byte a byte com os arquivos de referência e validados pelos esquemas
// oficiais, alertas, regras do autor, do Id e dos acentos, e a leitura de
// volta.
#include "fiscal/nfe/pcnEnvEventoNFe.h"
#include "fiscal/nfe/pcnRetEnvEventoNFe.h"
#include "tests/fiscal_nfe/EventoApoioTeste.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace evento_n_fe_test {

using namespace ApoioNFe;
using E = TDoxTipoEvento;

namespace {

// The moment and its zone are fixed so that the generated text does not depend on the clock or
// zone of the machine; otherwise the comparison with the reference files would fail.
const QDateTime kMomento(QDate(2025, 3, 10), QTime(14, 5, 0), QTimeZone("America/Sao_Paulo"));

// Escritor com versão 1.00, lote 1 e alertas no formato "ID|TAG|MSG".
struct TEscritor {
    TEventoNFe evento;
    TEscritor()
    {
        evento.idLote = 1;
        evento.Versao = QStringLiteral("1.00");
        evento.Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
    }
    // Evento de SP para a chave dada, com assinatura de mentira (os esquemas
    // exigem o grupo Signature).
    TInfEvento& Novo(E tipo, const QString& chave, bool assinado = true)
    {
        // The reference returned points into the collection held by evento. Callers fill in the
        // detail through it before Gerar, and can read back from it what the generation stored,
        // such as the Id.
        TInfEventoCollectionItem& item = evento.Evento.New();
        TInfEvento& inf = item.InfEvento;
        inf.tpEvento = tipo;
        inf.chNFe = chave;
        inf.tpAmb = TDoxTipoAmbiente::taHomologacao;
        inf.CNPJ = CNPJEmitente();
        inf.dhEvento = kMomento;
        inf.nSeqEvento = 1;
        if (assinado) {
            // The URI repeats the Id the writer will build: ID, the six-digit type, the 44-digit
            // key and the sequence. The ending 01 is fixed here, so a test that changes nSeqEvento
            // has to replace the URI too.
            item.signature.URI = QStringLiteral("#ID") + TipoEventoToStr(tipo) + RetirarPrefixoChave(chave) + "01";
            item.signature.DigestValue = QStringLiteral("AAAA");
            item.signature.SignatureValue = QStringLiteral("AAAA");
            item.signature.X509Certificate = QStringLiteral("AAAA");
        }
        return inf;
    }
    QString Gerar()
    {
        // An ASSERT cannot be used in a function that returns a value, so a failed generation is
        // only recorded and the test goes on with whatever Xml holds. Gerar may be called again on
        // the same writer; each call replaces the text and the alerts.
        EXPECT_TRUE(evento.GerarXml());
        return evento.Xml;
    }
};

// O detEvento sozinho, com a declaração do namespace (para os esquemas que
// só descrevem o detalhe).
QString DetEventoSozinho(const QString& xml)
{
    // The document must contain a detEvento, and only the first one is taken. The 12 added to the
    // length is the size of the closing tag "</detEvento>", so that the tag is kept in the slice.
    const qsizetype i = xml.indexOf(QStringLiteral("<detEvento"));
    const qsizetype f = xml.indexOf(QStringLiteral("</detEvento>"));
    QString det = xml.mid(i, f - i + 12);
    // Inside the full document the namespace is inherited from an outer element; once cut out, the
    // fragment would have none and the schema would not recognise it. The pattern ends in a space,
    // so it matches the opening tag with its attributes and leaves the closing tag alone.
    det.replace(QStringLiteral("<detEvento "),
                QStringLiteral("<detEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "));
    return det;
}

} // namespace

TEST(EventoNFe, CancelamentoCompleto)
{
    TEscritor w;
    TInfEvento& inf = w.Novo(E::teCancelamento, Chave(55));
    inf.detEvento.nProt = QStringLiteral("135250000000001");
    inf.detEvento.xJust = QStringLiteral("Cancelamento por erro de digitação");
    const QString xml = w.Gerar();

    // The test never sets the Id: generation writes it into the item. Its length is 2 for ID, 6
    // for the type, 44 for the key and 2 for the sequence, 54 in all.
    EXPECT_EQ(inf.Id, QStringLiteral("ID110111") + Chave(55) + QStringLiteral("01"));
    EXPECT_EQ(inf.Id.size(), 54);
    // Passing xml as the second argument allows the reference file to be rewritten when the
    // environment variable asks for it. In that mode the text is compared with itself, so only the
    // other checks still prove something.
    EXPECT_EQ(xml, Referencia(QStringLiteral("evento_cancelamento.xml"), xml));
    EXPECT_FALSE(xml.contains(QLatin1Char('\n')));
    EXPECT_TRUE(w.evento.ListaDeAlertas.isEmpty()) << w.evento.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    // An empty result means the document is valid; on failure the comparison prints the libxml2
    // messages.
    EXPECT_EQ(ErrosSchema(xml, QStringLiteral("envEventoCancNFe_v1.00.xsd")), QString());
}

TEST(EventoNFe, CartaDeCorrecaoComCondicaoDeUsoPadrao)
{
    TEscritor w;
    TInfEvento& inf = w.Novo(E::teCCe, Chave(55));
    inf.nSeqEvento = 2;
    // Novo signed for sequence 01; with nSeqEvento at 2 the Id ends in 02, and the URI has to
    // follow it.
    w.evento.Evento.Items(0).signature.URI = QStringLiteral("#ID110110") + Chave(55) + QStringLiteral("02");
    inf.detEvento.xCorrecao = QStringLiteral("Corrigir o endereço de entrega: Rua A, 10");
    const QString xml = w.Gerar();

    EXPECT_EQ(xml, Referencia(QStringLiteral("evento_cce.xml"), xml));
    // The test does not fill in the condition of use, so the text found here is the default
    // supplied for this type of event.
    EXPECT_TRUE(xml.contains(QStringLiteral("<xCondUso>") + CondicaoUsoCCe() + QStringLiteral("</xCondUso>")));
    EXPECT_TRUE(w.evento.ListaDeAlertas.isEmpty()) << w.evento.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ErrosSchema(xml, QStringLiteral("envCCe_v1.00.xsd")), QString());
}

TEST(EventoNFe, EPECModelo55e65)
{
    {
        TEscritor w;
        TInfEvento& inf = w.Novo(E::teEPECNFe, Chave(55));
        // The key belongs to state 35, but the value set explicitly must be the one written in
        // cOrgao. The author's state goes separately in cOrgaoAutor.
        inf.SetcOrgao(91);
        TDetEvento& d = inf.detEvento;
        d.cOrgaoAutor = 35;
        d.verAplic = QStringLiteral("Balvex 1.0");
        d.dhEmi = QDateTime(QDate(2025, 3, 10), QTime(9, 0, 0), QTimeZone("America/Sao_Paulo"));
        d.tpNF = TTipoNFe::tnSaida;
        d.IE = QStringLiteral("111111111111");
        d.dest.UF = QStringLiteral("RJ");
        d.dest.CNPJCPF = QStringLiteral("11.222.333/0001-81");
        d.dest.IE = QStringLiteral("12345678");
        // DeBruto takes the raw integer with four implied decimals: 1234500 is 123.45 and 222200
        // is 22.22.
        d.vNF = Currency::DeBruto(1234500);
        d.vICMS = Currency::DeBruto(222200);
        // A zero vST is not left out for model 55: it must appear as 0.00, as the last element of
        // dest.
        d.vST = Currency(0);
        const QString xml = w.Gerar();
        EXPECT_EQ(xml, Referencia(QStringLiteral("evento_epec55.xml"), xml));
        EXPECT_TRUE(xml.contains(QStringLiteral("<cOrgao>91</cOrgao>")));
        EXPECT_TRUE(xml.contains(QStringLiteral("<vST>0.00</vST></dest>")));
        EXPECT_TRUE(w.evento.ListaDeAlertas.isEmpty())
            << w.evento.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ErrosSchema(xml, QStringLiteral("envEPEC_v1.00.xsd")), QString());
        // The batch schema and the detail schema are separate checks; the second one needs the
        // fragment with its own namespace.
        EXPECT_EQ(ErrosSchema(DetEventoSozinho(xml), QStringLiteral("e110140NFe_v1.00.xsd")), QString());
    }
    {
        // NFC-e sem documento do destinatário: sem "dest"; vNF e vICMS direto
        // no detalhe, sem vST.
        TEscritor w;
        // The same event is generated three times below, changing only the recipient's document. d
        // remains valid because no other event is added to this writer.
        TInfEvento& inf = w.Novo(E::teEPECNFe, Chave(65));
        TDetEvento& d = inf.detEvento;
        d.cOrgaoAutor = 35;
        d.verAplic = QStringLiteral("Balvex 1.0");
        d.dhEmi = QDateTime(QDate(2025, 3, 10), QTime(9, 0, 0), QTimeZone("America/Sao_Paulo"));
        d.tpNF = TTipoNFe::tnSaida;
        d.IE = QStringLiteral("111111111111");
        d.dest.UF = QStringLiteral("SP");
        d.vNF = Currency::DeBruto(455000);
        d.vICMS = Currency::DeBruto(81900);
        // A nonzero value is given on purpose: the check that "vST" does not occur would prove
        // little if there were nothing to write.
        d.vST = Currency(9);
        w.Gerar();
        // The literal runs from IE straight to vNF and on to the closing tag, which proves that
        // neither dest nor vST came in between. Raw 455000 is written as 45.50 and 81900 as 8.19.
        EXPECT_TRUE(w.evento.Xml.contains(QStringLiteral("<IE>111111111111</IE><vNF>45.50</vNF><vICMS>8.19</vICMS>"
                                                         "</detEvento>")));
        EXPECT_TRUE(w.evento.ListaDeAlertas.isEmpty());

        // com o CPF do consumidor: "dest" com UF e CPF, antes de vNF
        d.dest.CNPJCPF = QStringLiteral("529.982.247-25");
        const QString xml = w.Gerar();
        EXPECT_EQ(xml, Referencia(QStringLiteral("evento_epec65.xml"), xml));
        // The number of digits left after the punctuation is removed selects the tag: the 11
        // digits here give CPF, while the 14 of the model 55 case are a CNPJ.
        EXPECT_TRUE(xml.contains(QStringLiteral("<dest><UF>SP</UF><CPF>52998224725</CPF></dest><vNF>")));
        EXPECT_FALSE(xml.contains(QStringLiteral("vST")));
        EXPECT_TRUE(w.evento.ListaDeAlertas.isEmpty())
            << w.evento.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ErrosSchema(xml, QStringLiteral("envEvento_v1.00.xsd")), QString());
        EXPECT_EQ(ErrosSchema(DetEventoSozinho(xml), QStringLiteral("e110140NFCe_v1.00.xsd")), QString());

        // CPF inválido: o alerta
        d.dest.CNPJCPF = QStringLiteral("123.456.789-00");
        // The check digits of 123456789 are 0 and 9, so the ending 00 fails on the second one. The
        // list must hold this single alert, with nothing left over from the earlier generations.
        w.Gerar();
        EXPECT_EQ(w.evento.ListaDeAlertas, QStringList{QStringLiteral("HP29|CPF|Conteúdo inválido")});
    }
}

// Um evento de cada formato da reforma tributária, com os seus alertas.
TEST(EventoNFe, EventosDaReformaTributaria)
{
    // Each case fills in only its own detail group, and alertas is the complete list expected, in
    // order. The file name is also the label shown when a case fails.
    struct Caso {
        E tipo;
        const char* arquivo;
        std::function<void(TDetEvento&)> preencher;
        QStringList alertas;
    };
    // The alert quotes the whole description, so the marker is filled with the same text the
    // writer uses. A description that is too long only raises the alert: the document is still
    // written and must still pass the schema.
    const QString longa = QStringLiteral("P19|descEvento|Tamanho maior que o máximo permitido [%1]");
    auto desc = [&](E tipo) { return longa.arg(DescricaoEventoNFe(tipo)); };
    const QList<Caso> casos = {
        {E::tePagIntegLibCredPresAdq, "evento_112110.xml", [](TDetEvento&) {},
         {desc(E::tePagIntegLibCredPresAdq)}},
        {E::teImporALCZFM, "evento_112120.xml",
         [](TDetEvento& d) {
             // New adds the item and returns a reference to it. With auto alone, the values would
             // go into a copy and the item in the collection would stay empty.
             auto& i = d.gConsumoZFM.New();
             i.nItem = 1;
             i.vIBS = 10.5;
             i.vCBS = 20.25;
             i.gControleEstoque.qtde = 3;
             i.gControleEstoque.unidade = QStringLiteral("UN");
         },
         {}},
        {E::tePerecPerdaRouboFurtoTranspContratFornec, "evento_112130.xml",
         [](TDetEvento& d) {
             auto& i = d.gPerecimentoForn.New();
             i.nItem = 2;
             i.vIBS = 1;
             i.vCBS = 2;
             i.gControleEstoque.qPerecimento = 1.5;
             i.gControleEstoque.uPerecimento = QStringLiteral("KG");
             // Item and stock group have amounts with the same names. Different values, 1 and 2
             // against 0.5 and 0.75, make an exchange between the two levels visible in the
             // reference comparison.
             i.gControleEstoque.vIBS = 0.5;
             i.gControleEstoque.vCBS = 0.75;
         },
         {desc(E::tePerecPerdaRouboFurtoTranspContratFornec)}},
        {E::teFornecNaoRealizPagAntec, "evento_112140.xml",
         [](TDetEvento& d) {
             auto& i = d.gItemNaoFornecido.New();
             i.nItem = 1;
             i.vIBS = 4;
             i.vCBS = 6;
             i.gControleEstoque.qNaoFornecida = 2;
             i.gControleEstoque.uNaoFornecida = QStringLiteral("CX");
         },
         {}},
        {E::teSolicApropCredPres, "evento_211110.xml",
         [](TDetEvento& d) {
             // Two items with different figures show that each keeps its own values: the base is
             // 100 and then 200, the IBS credit 1.5 and then 3, the CBS credit 2 and then 4.
             for (int n = 1; n <= 2; ++n) {
                 auto& i = d.gCredPres.New();
                 i.nItem = n;
                 i.vBCCredPres = 100 * n;
                 i.cCredPres = n == 1 ? TcCredPres::cp01 : TcCredPres::cp13;
                 i.gIBSCredPres.pCredPres = 1.5;
                 i.gIBSCredPres.vCredPres = 1.5 * n;
                 i.gCBSCredPres.pCredPres = 2;
                 i.gCBSCredPres.vCredPres = 2 * n;
             }
         },
         {}},
        {E::teDestItemConsPessoal, "evento_211120.xml",
         [](TDetEvento& d) {
             auto& i = d.gConsumo.New();
             i.nItem = 3;
             i.vIBS = 1.1;
             i.vCBS = 2.2;
             i.gControleEstoque.qConsumo = 1;
             i.gControleEstoque.uConsumo = QStringLiteral("UN");
             i.DFeReferenciado.chaveAcesso = Chave(55);
             i.DFeReferenciado.nItem = 3;
             // Only the item number is given, so this second item causes both alerts expected
             // below, one for the unit and one for the referenced key. It is still written and has
             // to be counted when the document is read back.
             d.gConsumo.New().nItem = 4;  // sem documento referenciado
         },
         {QStringLiteral("HP29|uConsumo|Nenhum valor informado"),
          QStringLiteral("HP31|chaveAcesso|Nenhum valor informado")}},
        {E::tePerecPerdaRouboFurtoTranspContratAqu, "evento_211124.xml",
         [](TDetEvento& d) {
             auto& i = d.gPerecimento.New();
             i.nItem = 1;
             i.vIBS = 7;
             i.vCBS = 8;
             i.gControleEstoque.qPerecimento = 10;
             i.gControleEstoque.uPerecimento = QStringLiteral("L");
         },
         {desc(E::tePerecPerdaRouboFurtoTranspContratAqu)}},
        {E::teAceiteDebitoApuracaoNotaCredito, "evento_211128.xml",
         [](TDetEvento& d) { d.indAceitacao = TIndAceitacao::iaAceite; },
         {desc(E::teAceiteDebitoApuracaoNotaCredito)}},
        {E::teImobilizacaoItem, "evento_211130.xml",
         [](TDetEvento& d) {
             auto& i = d.gImobilizacao.New();
             i.nItem = 1;
             i.vIBS = 100;
             i.vCBS = 200;
             i.gControleEstoque.qImobilizado = 1;
             i.gControleEstoque.uImobilizado = QStringLiteral("UN");
         },
         {}},
        {E::teSolicApropCredCombustivel, "evento_211140.xml",
         [](TDetEvento& d) {
             auto& i = d.gConsumoComb.New();
             i.nItem = 1;
             i.vIBS = 3;
             i.vCBS = 4;
             i.gControleEstoque.qComb = 50.1234;
             i.gControleEstoque.uComb = QStringLiteral("L");
         },
         {}},
        {E::teSolicApropCredBensServicos, "evento_211150.xml",
         [](TDetEvento& d) {
             auto& i = d.gCredito.New();
             i.nItem = 5;
             i.vCredIBS = 12.34;
             i.vCredCBS = 56.78;
         },
         {desc(E::teSolicApropCredBensServicos)}},
        {E::teManifPedTransfCredIBSSucessao, "evento_212110.xml",
         [](TDetEvento& d) { d.indAceitacao = TIndAceitacao::iaAceite; },
         {desc(E::teManifPedTransfCredIBSSucessao)}},
        {E::teManifPedTransfCredCBSSucessao, "evento_212120.xml", [](TDetEvento&) {},
         {desc(E::teManifPedTransfCredCBSSucessao)}},
        {E::teAtualizacaoDataPrevisaoEntrega, "evento_112150.xml",
         [](TDetEvento& d) { d.dPrevEntrega = QDate(2026, 1, 31); }, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        // A new writer for each case keeps events and alerts of one type from reaching the next.
        TEscritor w;
        TInfEvento& inf = w.Novo(c.tipo, Chave(55));
        TDetEvento& d = inf.detEvento;
        // The common fields are set before preencher runs, so a case could replace them with its
        // own values.
        d.cOrgaoAutor = 91;
        d.tpAutor = TtpAutor::tpAutor2;
        d.verAplic = QStringLiteral("Balvex 1.0");
        c.preencher(d);
        const QString xml = w.Gerar();
        EXPECT_EQ(xml, Referencia(QLatin1String(c.arquivo), xml));
        // The lists are compared whole, so an extra, missing or reordered alert fails the case.
        EXPECT_EQ(w.evento.ListaDeAlertas, c.alertas);
        EXPECT_EQ(ErrosSchema(xml, QStringLiteral("envEvento_v1.00.xsd")), QString());
        // os acentos da descrição ficam
        EXPECT_TRUE(xml.contains(QStringLiteral("<descEvento>") + DescricaoEventoNFe(c.tipo)));

        // e o documento volta pela leitura com as listas e valores
        TEventoNFe leitor;
        // The ASSERT ends the whole test, not just this case, because the lines below access item
        // 0 of what was read.
        ASSERT_TRUE(leitor.LerXMLFromString(xml));
        const TDetEvento& lido = leitor.Evento.Items(0).InfEvento.detEvento;
        EXPECT_EQ(leitor.Evento.Items(0).InfEvento.tpEvento, c.tipo);
        // All the group counts are compared in every case, not only that of the group just filled,
        // so an item read into the wrong list shows up as well.
        EXPECT_EQ(lido.gCredPres.Count(), d.gCredPres.Count());
        EXPECT_EQ(lido.gConsumo.Count(), d.gConsumo.Count());
        EXPECT_EQ(lido.gConsumoZFM.Count(), d.gConsumoZFM.Count());
        EXPECT_EQ(lido.gPerecimento.Count(), d.gPerecimento.Count());
        EXPECT_EQ(lido.gPerecimentoForn.Count(), d.gPerecimentoForn.Count());
        EXPECT_EQ(lido.gImobilizacao.Count(), d.gImobilizacao.Count());
        EXPECT_EQ(lido.gConsumoComb.Count(), d.gConsumoComb.Count());
        EXPECT_EQ(lido.gCredito.Count(), d.gCredito.Count());
        EXPECT_EQ(lido.gItemNaoFornecido.Count(), d.gItemNaoFornecido.Count());
        EXPECT_EQ(lido.indAceitacao, d.indAceitacao);
        EXPECT_EQ(lido.dPrevEntrega, d.dPrevEntrega);
    }
}

TEST(EventoNFe, ReformaTributariaVoltaComNumerosDosItensEValores)
{
    TEscritor w;
    TDetEvento& d = w.Novo(E::teSolicApropCredPres, Chave(55)).detEvento;
    // The numbers have gaps so that a reader that counted positions would be caught: it would give
    // 1, 2, 3 instead of 2, 5, 9.
    for (int n : {2, 5, 9}) {
        auto& i = d.gCredPres.New();
        i.nItem = n;
        i.vBCCredPres = 10;
        i.cCredPres = TcCredPres::cp07;
        // Only the value is set for IBS and only the percentage for CBS, so reading one field in
        // place of the other would fail the checks below.
        i.gIBSCredPres.vCredPres = 0.35;
        i.gCBSCredPres.pCredPres = 1.25;
    }
    w.Gerar();
    TEventoNFe leitor;
    ASSERT_TRUE(leitor.LerXMLFromString(w.evento.Xml));
    const TgCredPresCollection& lidos = leitor.Evento.Items(0).InfEvento.detEvento.gCredPres;
    ASSERT_EQ(lidos.Count(), 3);
    EXPECT_EQ(lidos.Items(0).nItem, 2);
    EXPECT_EQ(lidos.Items(1).nItem, 5);
    EXPECT_EQ(lidos.Items(2).nItem, 9);
    EXPECT_EQ(lidos.Items(2).cCredPres, TcCredPres::cp07);
    // The value went through text and back, so the comparison allows the few units of rounding
    // that EXPECT_DOUBLE_EQ accepts.
    EXPECT_DOUBLE_EQ(lidos.Items(1).gIBSCredPres.vCredPres, 0.35);
    EXPECT_DOUBLE_EQ(lidos.Items(1).gCBSCredPres.pCredPres, 1.25);
}

TEST(EventoNFe, IdentificadorLoteEAutor)
{
    // sequência 100: Id de 55 caracteres sem alerta; chave de 43 dígitos:
    // Id de 53 e o alerta; 21 eventos: todos escritos e um alerta
    TEscritor w;
    // Sequence 100 takes three digits, so the Id has 2 + 6 + 44 + 3 = 55 characters.
    w.Novo(E::teCCe, Chave(55), false).nSeqEvento = 100;
    // With one key digit missing, the Id has 2 + 6 + 43 + 2 = 53 characters.
    w.Novo(E::teCCe, Chave(55).left(43), false);
    // These 19 make 21 with the two above, one over the limit of 20. The excess raises an alert
    // but no event is dropped.
    for (int i = 0; i < 19; ++i) w.Novo(E::teManifDestCiencia, Chave(55), false);
    w.Gerar();
    EXPECT_EQ(w.evento.Evento.Items(0).InfEvento.Id.size(), 55);
    EXPECT_EQ(w.evento.Evento.Items(1).InfEvento.Id.size(), 53);
    EXPECT_EQ(w.evento.Xml.count(QStringLiteral("<evento ")), 21);
    const QStringList& a = w.evento.ListaDeAlertas;
    // Exactly one alert shows that the length of 53 is refused and that of 55 is accepted.
    EXPECT_EQ(a.count(QStringLiteral("HP07|ID|ID de Evento inválido")), 1);
    EXPECT_EQ(a.count(QStringLiteral("#1|evento|Número de ocorrências maior que o máximo permitido - Máximo 20")), 1);
    EXPECT_TRUE(a.contains(QStringLiteral("HP12|chNFe|Chave de NF-e inválida")));

    // autor vazio: emitente da chave; série 920 com CPF no campo do CNPJ
    struct Caso {
        E tipo;
        int serie;
        QString documento;
        QString esperado;
    };
    // The CPF has 11 digits and the document field of the key has 14, so it is stored there with
    // three leading zeros: 00052998224725.
    const QString cpf = QStringLiteral("52998224725");
    const QList<Caso> casos = {
        {E::teCancelamento, 1, CNPJEmitente(), QStringLiteral("<CNPJ>12345678000195</CNPJ>")},
        {E::teCancelamento, 920, cpf, QStringLiteral("<CPF>52998224725</CPF>")},
        {E::teManifDestCiencia, 920, cpf, QStringLiteral("<CNPJ>00052998224725</CNPJ>")},
        {E::teManifDestDesconhecimento, 920, cpf, QStringLiteral("<CNPJ>00052998224725</CNPJ>")},
    };
    for (const Caso& c : casos) {
        TEscritor e;
        // Novo fills in the author by default; clearing it forces the writer to take the author
        // from the key. Nothing here is checked against a schema, so the events go unsigned.
        e.Novo(c.tipo, Chave(55, c.serie, c.documento), false).CNPJ.clear();
        e.Gerar();
        EXPECT_TRUE(e.evento.Xml.contains(c.esperado)) << e.evento.Xml.toStdString();
    }

    // tipo sem detalhe: infEvento termina em verEvento
    TEscritor v;
    v.Novo(E::teVinculoPgto, Chave(55), false);
    v.Gerar();
    EXPECT_TRUE(v.evento.Xml.contains(QStringLiteral("<verEvento>1.00</verEvento></infEvento>")));
    EXPECT_FALSE(v.evento.Xml.contains(QStringLiteral("detEvento")));
}

TEST(EventoNFe, AcentosTextosEscapadosEGruposEspeciais)
{
    // um evento anterior perde os acentos; o ator interessado e os seguintes os mantêm
    TEscritor w;
    // The order in which the three events are added is part of the test: this one and the last
    // have the same type and differ only in coming before or after the interested party event.
    TInfEvento& canc = w.Novo(E::teCancelamento, Chave(55), false);
    canc.detEvento.nProt = QStringLiteral("135250000000001");
    // Accents are removed and the characters &, < and > are escaped, but the double quotes stay as
    // they are, since this is element text and not an attribute.
    canc.detEvento.xJust = QStringLiteral("Justificação & <teste> \"ok\"");
    TInfEvento& ator = w.Novo(E::teAtorInteressadoNFe, Chave(55), false);
    ator.detEvento.cOrgaoAutor = 35;
    ator.detEvento.verAplic = QStringLiteral("Versão 1");
    ator.detEvento.autXML.New().CNPJCPF = QStringLiteral("11222333000181");
    // Two entries exceed the limit of one: both are written, in order, and a single alert reports
    // the excess. The punctuated number comes out as the 11 digits of a CPF.
    ator.detEvento.autXML.New().CNPJCPF = QStringLiteral("529.982.247-25");
    ator.detEvento.tpAutorizacao = TAutorizacao::taPermite;
    TInfEvento& depois = w.Novo(E::teCancelamento, Chave(55), false);
    depois.detEvento.nProt = QStringLiteral("135250000000002");
    depois.detEvento.xJust = QStringLiteral("Emissão em duplicidade");
    w.Gerar();
    const QString& xml = w.evento.Xml;
    EXPECT_TRUE(xml.contains(QStringLiteral("<xJust>Justificacao &amp; &lt;teste&gt; \"ok\"</xJust>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<verAplic>Versão 1</verAplic>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<autXML><CNPJ>11222333000181</CNPJ></autXML>"
                                            "<autXML><CPF>52998224725</CPF></autXML>"
                                            "<tpAutorizacao>1</tpAutorizacao><xCondUso>O emitente ou destinatário")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<xJust>Emissão em duplicidade</xJust>")));
    EXPECT_EQ(w.evento.ListaDeAlertas,
              QStringList{QStringLiteral("#1|autXML|Número de ocorrências maior que o máximo permitido - Máximo 1")});

    // insucesso: motivo 2 não escreve xJustMotivo; horários no fuso da UF do detalhe
    TEscritor i;
    TDetEvento& d = i.Novo(E::teInsucessoEntregaNFe, Chave(55)).detEvento;
    d.cOrgaoAutor = 35;
    d.verAplic = QStringLiteral("1.0");
    d.UF = QStringLiteral("AM");
    // 08:00 in Manaus must be written with offset -04:00. The key is from São Paulo, whose zone
    // would give 09:00 and -03:00 for the same instant.
    d.dhTentativaEntrega = QDateTime(QDate(2025, 3, 10), QTime(8, 0), QTimeZone("America/Manaus"));
    d.nTentativa = 2;
    d.tpMotivo = TtpMotivo::tmRecusa;
    d.xJustMotivo = QStringLiteral("não deve aparecer no documento");
    // o resumo SHA-1 em Base64 tem 28 caracteres; o tamanho 20 do leiaute dá alerta
    d.hashTentativaEntrega = QStringLiteral("qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
    d.dhHashTentativaEntrega = QDateTime(QDate(2025, 3, 10), QTime(8, 1), QTimeZone("America/Manaus"));
    i.Gerar();
    // The literal passes directly from tpMotivo to the start of the hash tag, which proves that
    // xJustMotivo was left out. It also shows attempt 2 padded to three digits, 002.
    EXPECT_TRUE(i.evento.Xml.contains(QStringLiteral("<dhTentativaEntrega>2025-03-10T08:00:00-04:00</dhTentativaEntrega>"
                                                     "<nTentativa>002</nTentativa><tpMotivo>2</tpMotivo><hashTentativa")));
    EXPECT_TRUE(i.evento.Xml.contains(QStringLiteral("<dhHashTentativaEntrega>2025-03-10T08:01:00-04:00")));
    EXPECT_EQ(i.evento.ListaDeAlertas,
              QStringList{QStringLiteral("P36|hashTentativaEntrega|Tamanho maior que o máximo permitido "
                                         "[qZk+NkcGgWq6PiVxeFDCbJzQ2J0=]")});
    // The hash size alert does not stop the document from being valid under the official schema.
    EXPECT_EQ(ErrosSchema(i.evento.Xml, QStringLiteral("envEventoInsucessoNFe_v1.00.xsd")), QString());

    // conciliação: só o recebedor informado
    TEscritor c;
    TDetEvento& dc = c.Novo(E::teConcFinanceira, Chave(55), false).detEvento;
    dc.verAplic = QStringLiteral("1.0");
    auto& pag = dc.detPag.New();
    // With ipNenhum no indicator is written, so detPag starts directly with tPag.
    pag.indPag = TpcnIndicadorPagamento::ipNenhum;
    pag.tPag = TtPag::tPag17;
    pag.vPag = Currency::DeBruto(100000);
    pag.dPag = QDate(2025, 3, 9);
    // UFReceb is left unset: with the recipient's CNPJ present, the tag is still written, but
    // empty and with an alert.
    pag.CNPJReceb = QStringLiteral("11222333000181");
    c.Gerar();
    EXPECT_TRUE(c.evento.Xml.contains(QStringLiteral("<detPag><tPag>17</tPag><vPag>10.00</vPag><dPag>2025-03-09</dPag>"
                                                     "<CNPJReceb>11222333000181</CNPJReceb><UFReceb></UFReceb></detPag>")));
    EXPECT_EQ(c.evento.ListaDeAlertas, QStringList{QStringLiteral("P29|UFReceb|Nenhum valor informado")});
}

TEST(EventoNFe, LerEventoProcessadoEDocumentoIlegivel)
{
    TEventoNFe e;
    // Called without a second argument, Referencia only reads, so this file is never rewritten,
    // whatever the environment says.
    ASSERT_TRUE(e.LerXMLFromString(Referencia(QStringLiteral("procEventoNFe_cce.xml"))));
    ASSERT_EQ(e.Evento.Count(), 1);
    const TInfEventoCollectionItem& item = e.Evento.Items(0);
    EXPECT_EQ(item.InfEvento.tpEvento, E::teCCe);
    // The text comes back without the cedilla because the file itself holds it that way.
    EXPECT_EQ(item.InfEvento.detEvento.xCorrecao, QStringLiteral("Corrigir o endereco de entrega: Rua A, 10"));
    EXPECT_EQ(item.InfEvento.detEvento.xCondUso(), CondicaoUsoCCe());
    EXPECT_EQ(item.InfEvento.nSeqEvento, 2);
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    EXPECT_EQ(item.RetInfEvento.nProt, QStringLiteral("135250000000099"));
    EXPECT_TRUE(item.RetInfEvento.XML.startsWith(QStringLiteral("<infEvento")));
    // a assinatura fica dentro de "evento", não é filha da raiz: não é lida
    EXPECT_TRUE(item.signature.URI.isEmpty());

    // o evento solto traz a assinatura
    TEscritor w;
    w.Novo(E::teCancelamento, Chave(55));
    w.Gerar();
    const QString xml = w.evento.Xml;
    // The slice runs from the opening evento tag up to the end of the batch, leaving out the
    // envEvento wrapper. It relies on the writer holding a single event.
    const QString evento = xml.mid(xml.indexOf(QStringLiteral("<evento ")),
                                   xml.indexOf(QStringLiteral("</envEvento>")) - xml.indexOf(QStringLiteral("<evento ")));
    ASSERT_TRUE(e.LerXMLFromString(evento));
    // Reading adds to the collection instead of clearing it, so the loose event is item 1 of the
    // reader, while in the writer it is item 0.
    EXPECT_EQ(e.Evento.Items(1).signature.URI, w.evento.Evento.Items(0).signature.URI);
    EXPECT_EQ(e.Evento.Items(1).InfEvento.Id, w.evento.Evento.Items(0).InfEvento.Id);

    // texto que não é XML, ou vazio: falso, e o item é acrescentado mesmo assim
    EXPECT_FALSE(e.LerXMLFromString(QStringLiteral("isto não é xml")));
    EXPECT_FALSE(e.LerXMLFromString(QString()));
    // The count is 1 from the processed file, 1 from the loose event and 1 for each of the two
    // failed reads.
    EXPECT_EQ(e.Evento.Count(), 4);
}

}  // namespace evento_n_fe_test
