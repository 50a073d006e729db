// Escritor do MDF-e: modais, documentos, seguro, produto, totais e grupos
// finais; o manifesto completo confere com o arquivo e com os schemas.
#include "fiscal/engine/DoxDFeUtil.h"
#include "tests/fiscal_mdfe/MDFeApoioTeste.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>

namespace md_fe_modal_test {

using namespace mdfe;
using namespace mdfe_teste;

namespace {

// Each test starts with a fresh object, so the complete road manifest with its signature is filled
// again and changes never pass from one test to the next. Within a test they do add up: later
// steps rely on what earlier ones cleared or set.
class MDFeModal : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreencherRodoCompleto(m);
        AssinaturaFalsa(m);
    }

    // Writes x and keeps the alerts and the access key of that writing, replacing those of the
    // previous call; Alerta therefore answers for the latest Gerar only. With the format set here
    // an alert reads like #049|chNFe|Conteúdo inválido.
    QString Gerar(TMDFe& x, int idCSRT = 0, const QString& csrt = QString())
    {
        TEscritor w(x);
        w.IdCSRT = idCSRT;
        w.CSRT = csrt;
        w.Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
        const QString xml = w.Xml();
        alertas = w.ListaDeAlertas;
        chave = w.ChaveAcesso;
        return xml;
    }

    // Looks for the opening tag without attributes and then for the first closing tag after it, so
    // a group nested inside one of the same name would be cut short. An absent group gives an
    // empty string, on which a check for missing text also passes.
    static QString Grupo(const QString& xml, const QString& nome)
    {
        const qsizetype i = xml.indexOf(QLatin1Char('<') + nome + QLatin1Char('>'));
        const QString fecha = QStringLiteral("</") + nome + QLatin1Char('>');
        const qsizetype f = xml.indexOf(fecha, i);
        // With i at -1 the search for the closing tag starts from the end of the text, but its
        // result is discarded because i is tested too. With i = 3, f = 7 and a closing tag of 4
        // characters, mid takes 7 + 4 - 3 = 8 characters.
        return i < 0 || f < 0 ? QString() : xml.mid(i, f + fecha.size() - i);
    }

    // Compares whole lines: number, tag and message must all match, not just a part.
    bool Alerta(const QString& linha) const { return alertas.contains(linha); }

    TMDFe m;
    QStringList alertas;
    QString chave;
};

} // namespace

TEST_F(MDFeModal, RodoviarioCompletoIgualAoArquivoEValido)
{
    const QString xml = Gerar(m, 1, QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"));
    EXPECT_TRUE(alertas.isEmpty()) << alertas.join(QLatin1Char('\n')).toStdString();
    // Compared character by character, so a change in the test data or in the writer's order or
    // formatting also requires a new reference file.
    EXPECT_EQ(xml, LerDados(QStringLiteral("rodo_completo.xml")));
    EXPECT_EQ(ErroSchema(xml, QStringLiteral("mdfe_v3.00.xsd")), QString()) << xml.toStdString();
    EXPECT_EQ(ErroSchema(DocumentoDoModal(xml, QStringLiteral("rodo")), QStringLiteral("mdfeModalRodoviario_v3.00.xsd")),
        QString());
    // O código do responsável técnico nunca vai no XML; o hash sim.
    EXPECT_FALSE(xml.contains(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO")));
    // The hash is computed from the code and the access key, so the expected value uses the key
    // that Gerar left in chave just above. The number 1 is written with three digits.
    EXPECT_TRUE(xml.contains(QStringLiteral("<idCSRT>001</idCSRT><hashCSRT>")
        + CalcularHashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), chave) + QStringLiteral("</hashCSRT>")));
}

TEST_F(MDFeModal, DocumentosConformeOEmitenteEOCarregamentoPosterior)
{
    // The municipality already has a CT-e. The three other kinds are added to it so that all four
    // are present in every case, and a missing group is the writer's choice, not missing data.
    auto& mun = m.infDoc.infMunDescarga.Items(0);
    auto& nfe = mun.infNFe.New();
    nfe.chNFe = QStringLiteral("NFe") + MontarChaveAcesso(35, QDateTime(QDate(2026, 1, 9), QTime(8, 0), QTimeZone("America/Sao_Paulo")),
        QStringLiteral("11222333000181"), 1, 55, 1, 10000002, 55);
    mun.infCT.New().nCT = QStringLiteral("55");
    mun.infNF.New().CNPJ = QStringLiteral("11222333000181");

    struct Caso {
        TTpEmitenteMDFe tpEmit;
        TIndicador posterior;
        bool cte, ct, nfe, nf;
    };
    // The carrier writes infCTe and infCT, the two other emitter kinds write infNFe and infNF. In
    // the last row the emitter is the carrier again, and posterior alone suppresses all four.
    const std::vector<Caso> casos = {
        {TTpEmitenteMDFe::teTransportadora, TIndicador::tiNao, true, true, false, false},
        {TTpEmitenteMDFe::teTranspCargaPropria, TIndicador::tiNao, false, false, true, true},
        {TTpEmitenteMDFe::teTranspCTeGlobalizado, TIndicador::tiNao, false, false, true, true},
        {TTpEmitenteMDFe::teTransportadora, TIndicador::tiSim, false, false, false, false},
    };
    for (const Caso& c : casos) {
        m.ide.tpEmit = c.tpEmit;
        m.ide.indCarregaPosterior = c.posterior;
        const QString doc = Grupo(Gerar(m), QStringLiteral("infDoc"));
        EXPECT_EQ(doc.contains(QStringLiteral("<infCTe>")), c.cte) << int(c.tpEmit);
        EXPECT_EQ(doc.contains(QStringLiteral("<infCT>")), c.ct) << int(c.tpEmit);
        EXPECT_EQ(doc.contains(QStringLiteral("<infNFe>")), c.nfe) << int(c.tpEmit);
        EXPECT_EQ(doc.contains(QStringLiteral("<infNF>")), c.nf) << int(c.tpEmit);
        if (c.nfe) {
            // Chave guardada com prefixo: escrita com 44 dígitos, sem alerta.
            EXPECT_TRUE(doc.contains(QStringLiteral("<chNFe>") + RetirarPrefixoChave(nfe.chNFe) + QStringLiteral("</chNFe>")));
            EXPECT_FALSE(alertas.join(QLatin1Char(' ')).contains(QStringLiteral("chNFe")));
        }
    }

    // Chave vazia: elemento vazio, "Nenhum valor", sem alerta de chave.
    m.ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
    m.ide.indCarregaPosterior = TIndicador::tiNao;
    nfe.chNFe.clear();
    Gerar(m);
    EXPECT_TRUE(Alerta(QStringLiteral("#049|chNFe|Nenhum valor informado")));
    EXPECT_FALSE(Alerta(QStringLiteral("#049|chNFe|Conteúdo inválido")));
    // Right length, wrong check digit: over the first 43 nines the modulo 11 sum is 9 x 229 =
    // 2061, remainder 4, and 11 - 4 gives 7 instead of 9.
    nfe.chNFe = QString(44, QLatin1Char('9'));
    Gerar(m);
    EXPECT_TRUE(Alerta(QStringLiteral("#049|chNFe|Conteúdo inválido")));
}

TEST_F(MDFeModal, PagamentoValePedagioEBanco)
{
    TinfPagCollectionItem& pag = m.rodo.infANTT.infPag.Items(0);
    pag.indPag = TIndPag::ipVista;
    // The instalment is filled while payment is still at sight, so its absence in the next check
    // comes from indPag and not from an empty list. After the change to ipPrazo the same 7 appears
    // padded to 007.
    pag.infPrazo.Items(0).nParcela = 7;
    QString xml = Gerar(m);
    EXPECT_FALSE(xml.contains(QStringLiteral("infPrazo")));
    pag.indPag = TIndPag::ipPrazo;
    xml = Gerar(m);
    EXPECT_TRUE(xml.contains(QStringLiteral("<nParcela>007</nParcela>")));

    // Banco: PIX, depois CNPJIPEF, depois banco e agência.
    pag.infBanc.PIX = QStringLiteral("chave@pix.com");
    // Both are set at once to show the precedence: PIX hides CNPJIPEF, which appears only after
    // PIX is cleared. With neither, the writer falls back to bank and branch, and alerts when they
    // are empty.
    pag.infBanc.CNPJIPEF = QStringLiteral("11222333000181");
    EXPECT_EQ(Grupo(Gerar(m), QStringLiteral("infBanc")), QStringLiteral("<infBanc><PIX>chave@pix.com</PIX></infBanc>"));
    pag.infBanc.PIX.clear();
    EXPECT_EQ(Grupo(Gerar(m), QStringLiteral("infBanc")),
        QStringLiteral("<infBanc><CNPJIPEF>11222333000181</CNPJIPEF></infBanc>"));
    pag.infBanc = TinfBanc();
    Gerar(m);
    EXPECT_TRUE(Alerta(QStringLiteral("#|codBanco|Nenhum valor informado")));
    EXPECT_TRUE(Alerta(QStringLiteral("#|codAgencia|Nenhum valor informado")));

    // Vale-pedágio: CPF do pagador em CPFPg, CNPJ em CNPJPg, vazio em nenhum.
    TdispCollectionItem& disp = m.rodo.infANTT.valePed.disp.Items(0);
    // CNPJPg holds either document and the writer picks the tag from its content: the 11 digits
    // stored by the base data go out as CPFPg, 14 digits as CNPJPg.
    EXPECT_TRUE(Gerar(m).contains(QStringLiteral("<CPFPg>12345678909</CPFPg>")));
    disp.CNPJPg = QStringLiteral("11222333000181");
    EXPECT_TRUE(Gerar(m).contains(QStringLiteral("<CNPJPg>11222333000181</CNPJPg>")));
    disp.CNPJPg.clear();
    xml = Gerar(m);
    EXPECT_FALSE(xml.contains(QStringLiteral("CNPJPg")));
    EXPECT_FALSE(xml.contains(QStringLiteral("CPFPg")));

    // Só a categoria: valePed com categCombVeic; nada: sem valePed.
    m.rodo.infANTT.valePed.disp.Clear();
    m.rodo.infANTT.valePed.categCombVeic = TcategCombVeic::tcVeicCom2Eixos;
    EXPECT_EQ(Grupo(Gerar(m), QStringLiteral("valePed")),
        QStringLiteral("<valePed><categCombVeic>02</categCombVeic></valePed>"));
    m.rodo.infANTT.valePed.categCombVeic = TcategCombVeic::tcNenhum;
    EXPECT_FALSE(Gerar(m).contains(QStringLiteral("valePed")));

    // Contratante estrangeiro; contrato sem valor fica de fora.
    TinfContratanteCollectionItem& ct = m.rodo.infANTT.infContratante.Items(0);
    ct.idEstrangeiro = QStringLiteral("EX12345");
    // A zero global value is enough to leave out the whole infContrato group.
    ct.infContrato.vContratoGlobal = Currency();
    const QString contratante = Grupo(Gerar(m), QStringLiteral("infContratante"));
    EXPECT_TRUE(contratante.contains(QStringLiteral("<idEstrangeiro>EX12345</idEstrangeiro>")));
    EXPECT_FALSE(contratante.contains(QStringLiteral("<CNPJ>")));
    EXPECT_FALSE(contratante.contains(QStringLiteral("infContrato")));

    // Só o RNTRC: infANTT só com ele; nada: sem infANTT.
    m.rodo.infANTT.infCIOT.Clear();
    // valePed was already emptied above, so once these lists are cleared only RNTRC remains in the
    // group. The references pag and ct point into lists cleared here and must not be used
    // afterwards.
    m.rodo.infANTT.infContratante.Clear();
    m.rodo.infANTT.infPag.Clear();
    EXPECT_EQ(Grupo(Gerar(m), QStringLiteral("infANTT")), QStringLiteral("<infANTT><RNTRC>12345678</RNTRC></infANTT>"));
    m.rodo.infANTT.RNTRC.clear();
    EXPECT_FALSE(Gerar(m).contains(QStringLiteral("infANTT")));
}

TEST_F(MDFeModal, VeiculosProprietarioELimites)
{
    TveicTracao& v = m.rodo.veicTracao;
    v.prop.IE = QStringLiteral("110.042.490.114");
    // The same zero is treated in two ways: the tractor leaves capKG out, the trailer writes it as
    // 0.
    v.capKG = 0;
    m.rodo.veicReboque.Items(0).capKG = 0;
    QString xml = Gerar(m);
    EXPECT_TRUE(Grupo(xml, QStringLiteral("prop")).contains(QStringLiteral("<IE>110042490114</IE>")));
    EXPECT_FALSE(Grupo(xml, QStringLiteral("veicTracao")).contains(QStringLiteral("capKG")));
    EXPECT_TRUE(Grupo(xml, QStringLiteral("veicReboque")).contains(QStringLiteral("<capKG>0</capKG>")));
    v.prop.IE.clear();
    xml = Gerar(m);
    // Both spellings of an empty element are accepted; what matters is that IE is still written
    // when it is empty.
    EXPECT_TRUE(xml.contains(QStringLiteral("<IE></IE>")) || xml.contains(QStringLiteral("<IE/>")));

    // The base data has one trailer and one driver: 1 + 3 = 4 passes the limit of 3, and 1 + 10 =
    // 11 the limit of 10. The limit only raises an alert, nothing is cut from the XML.
    for (int i = 0; i < 3; ++i) m.rodo.veicReboque.New().placa = QStringLiteral("AAA1111");
    for (int i = 0; i < 10; ++i) v.condutor.New().xNome = QStringLiteral("CONDUTOR");
    xml = Gerar(m);
    EXPECT_EQ(xml.count(QStringLiteral("<veicReboque>")), 4);
    EXPECT_EQ(xml.count(QStringLiteral("<condutor>")), 11);
    EXPECT_TRUE(Alerta(QStringLiteral("#15|veicReboque|Número de ocorrências maior que o máximo permitido - Máximo 3")));
    EXPECT_TRUE(Alerta(QStringLiteral("#18|condutor|Número de ocorrências maior que o máximo permitido - Máximo 10")));
}

TEST_F(MDFeModal, SeguroProdutoTotaisEAutorizados)
{
    // Emitente de carga própria e apólice sem seguradora: sem infSeg.
    m.ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
    TSegCollectionItem& seg = m.seg.Items(0);
    seg.xSeg.clear();
    QString s = Grupo(Gerar(m), QStringLiteral("seg"));
    EXPECT_FALSE(s.contains(QStringLiteral("infSeg")));
    EXPECT_TRUE(s.contains(QStringLiteral("<nApol>AP-99</nApol><nAver>AV-1</nAver><nAver>AV-2</nAver>")));
    EXPECT_TRUE(s.contains(QStringLiteral("<infResp><respSeg>2</respSeg><CNPJ>11222333000181</CNPJ></infResp>")));
    // Only respSeg changes. The CNPJ is still in the item, yet it is no longer written when the
    // emitter is responsible.
    seg.respSeg = TRspSegMDFe::rsEmitente;
    s = Grupo(Gerar(m), QStringLiteral("seg"));
    EXPECT_TRUE(s.contains(QStringLiteral("<infResp><respSeg>1</respSeg></infResp>")));

    // Local de carregamento pelo CEP com zeros; descarregamento por coordenadas.
    m.prodPred.infLocalCarrega.CEP = 1234567;
    m.prodPred.infLocalDescarrega.latitude = -23.5;
    // Zero counts as a real longitude here: since latitude is filled, the pair is written, with
    // six decimal places each.
    m.prodPred.infLocalDescarrega.longitude = 0;
    // Kept as a number, the postal code has lost its leading zero; the writer fills 1234567 up to
    // 8 digits.
    const QString lot = Grupo(Gerar(m), QStringLiteral("infLotacao"));
    EXPECT_EQ(lot, QStringLiteral("<infLotacao><infLocalCarrega><CEP>01234567</CEP></infLocalCarrega><infLocalDescarrega>"
                                  "<latitude>-23.500000</latitude><longitude>0.000000</longitude></infLocalDescarrega>"
                                  "</infLotacao>"));

    // Totais zerados: só vCarga, cUnid e qCarga.
    m.tot.qCTe = 0;
    EXPECT_EQ(Grupo(Gerar(m), QStringLiteral("tot")),
        QStringLiteral("<tot><vCarga>1500.00</vCarga><cUnid>01</cUnid><qCarga>1200.5000</qCarga></tot>"));

    // Onze autorizados: todos escritos e o alerta do limite 10.
    for (int i = 0; i < 10; ++i) m.autXML.New().CNPJCPF = QStringLiteral("12345678909");
    // The code is given but its number is 0, and that is enough for no idCSRT to be written.
    const QString xml = Gerar(m, 0, QStringLiteral("X"));
    EXPECT_EQ(xml.count(QStringLiteral("<autXML>")), 11);
    EXPECT_TRUE(Alerta(QStringLiteral("#304|autXML|Número de ocorrências maior que o máximo permitido - Máximo 10")));
    EXPECT_FALSE(xml.contains(QStringLiteral("idCSRT")));
}

TEST_F(MDFeModal, UnidadesDeTransporteEPerigosos)
{
    m.ide.modal = TModalMDFe::moAereo;
    m.aereo.nac = QStringLiteral("PR");
    m.aereo.matr = QStringLiteral("ABC123");
    m.aereo.nVoo = QStringLiteral("AB1234");
    m.aereo.cAerEmb = QStringLiteral("GRU");
    m.aereo.cAerDes = QStringLiteral("GIG");
    m.aereo.dVoo = QDate(2026, 1, 15);
    auto& cte = m.infDoc.infMunDescarga.Items(0).infCTe.Items(0);
    cte.infEntregaParcial.qtdTotal = M("10");
    cte.infEntregaParcial.qtdParcial = M("4");
    cte.indPrestacaoParcial = TIndicadorEx::tieSim;
    // Both units get a zero share, with different results: the cargo unit writes 0.00, while the
    // transport unit around it writes nothing, as the two closing tags follow each other directly
    // in the expected text.
    cte.infUnidTransp.Items(0).qtdRat = Currency();
    auto& carga = cte.infUnidTransp.Items(0).infUnidCarga.Items(0);
    carga.qtdRat = Currency();
    // One more than the limit of 990; as with the other limits, all 991 are written and only an
    // alert is raised.
    for (int i = 0; i < 991; ++i) carga.lacUnidCarga.New().nLacre = QStringLiteral("L");

    const QString xml = Gerar(m);
    const QString doc = Grupo(xml, QStringLiteral("infCTe"));
    EXPECT_TRUE(doc.contains(QStringLiteral("<infEntregaParcial><qtdTotal>10.0000</qtdTotal><qtdParcial>4.0000</qtdParcial>"
                                            "</infEntregaParcial><indPrestacaoParcial>1</indPrestacaoParcial>")));
    EXPECT_TRUE(doc.contains(QStringLiteral("<qtdRat>0.00</qtdRat></infUnidCarga></infUnidTransp>")));
    EXPECT_EQ(doc.count(QStringLiteral("<lacUnidCarga>")), 991);
    EXPECT_TRUE(Alerta(QStringLiteral("#059|lacUnidCarga|Número de ocorrências maior que o máximo permitido - Máximo 990")));
    EXPECT_EQ(ErroSchema(DocumentoDoModal(xml, QStringLiteral("aereo")), QStringLiteral("mdfeModalAereo_v3.00.xsd")),
        QString());

    // No modal rodoviário, sem entrega parcial.
    m.ide.modal = TModalMDFe::moRodoviario;
    // cte still holds the quantities 10 and 4 from above; only the modal changed, so the modal
    // decides on this group.
    EXPECT_FALSE(Gerar(m).contains(QStringLiteral("infEntregaParcial")));
}

TEST_F(MDFeModal, AquaviarioEFerroviarioValidosNosSchemas)
{
    m.ide.modal = TModalMDFe::moAquaviario;
    Taquav& a = m.aquav;
    a.irin = QStringLiteral("IRIN1");
    a.tpEmb = QStringLiteral("01");
    a.cEmbar = QStringLiteral("EMB1");
    a.xEmbar = QStringLiteral("NAVIO TESTE");
    a.nViagem = QStringLiteral("123");
    a.cPrtEmb = QStringLiteral("BRSSZ");
    a.cPrtDest = QStringLiteral("BRRIG");
    a.tpNav = TTipoNavegacao::tnCabotagem;
    auto& term = a.infTermCarreg.New();
    term.cTermCarreg = QStringLiteral("T1");
    term.xTermCarreg = QStringLiteral("TERMINAL 1");
    auto& comb = a.infEmbComb.New();
    comb.cEmbComb = QStringLiteral("C1");
    comb.xBalsa = QStringLiteral("BALSA 1");
    // Added once and kept for the railway part below, where it must disappear with the change of
    // modal.
    auto& mdfTransp = m.infDoc.infMunDescarga.Items(0).infMDFeTransp.New();
    mdfTransp.chMDFe = MontarChaveAcesso(35, QDateTime(QDate(2026, 1, 2), QTime(8, 0), QTimeZone("America/Sao_Paulo")), QStringLiteral("11222333000181"),
        1, 9, 1, 10000009, 58);
    QString xml = Gerar(m);
    EXPECT_TRUE(xml.contains(QStringLiteral("<nViag>123</nViag>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<tpNav>1</tpNav>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<infMDFeTransp><chMDFe>")));
    EXPECT_EQ(ErroSchema(DocumentoDoModal(xml, QStringLiteral("aquav")), QStringLiteral("mdfeModalAquaviario_v3.00.xsd")),
        QString());
    EXPECT_EQ(ErroSchema(xml, QStringLiteral("mdfe_v3.00.xsd")), QString());

    m.ide.modal = TModalMDFe::moFerroviario;
    Tferrov& f = m.ferrov;
    f.xPref = QStringLiteral("PREF1");  // 5 caracteres: o escritor pede 14
    // The zone is explicit so that the offset -03:00 does not depend on the machine. The old
    // layout writes the same time without an offset.
    f.dhTrem = QDateTime(QDate(2026, 1, 15), QTime(9, 0), QTimeZone("America/Sao_Paulo"));
    f.xOri = QStringLiteral("SPO");
    f.xDest = QStringLiteral("RIO");
    f.qVag = 1;
    auto& vag = f.vag.New();
    vag.pesoBC = M("50.5");
    vag.pesoR = M("49");
    vag.serie = QStringLiteral("ABC");
    vag.nVag = 12345;
    vag.TU = M("60");
    xml = Gerar(m);
    EXPECT_TRUE(Alerta(QStringLiteral("#03|xPref|Tamanho menor que o mínimo permitido [PREF1]")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<dhTrem>2026-01-15T09:00:00-03:00</dhTrem>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<vag><pesoBC>50.500</pesoBC><pesoR>49.000</pesoR><serie>ABC</serie>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("infMDFeTransp")));  // só no aquaviário
    EXPECT_EQ(ErroSchema(DocumentoDoModal(xml, QStringLiteral("ferrov")), QStringLiteral("mdfeModalFerroviario_v3.00.xsd")),
        QString());

    // Versão 1.00: vagão sem pesos nem tipo.
    m.infMDFe.versao = 1.0;
    xml = Gerar(m);
    EXPECT_TRUE(xml.contains(QStringLiteral("<vag><serie>ABC</serie>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<dhTrem>2026-01-15T09:00:00</dhTrem>")));
}

TEST_F(MDFeModal, RodoviarioNoLeiauteAntigo)
{
    m.infMDFe.versao = 1.0;
    // In the old layout RNTRC, CIOT and valePed are taken from rodo itself; the infANTT data from
    // SetUp is still in m and must not appear. The hyphen in 1234-5678 is dropped on writing.
    m.rodo.RNTRC = QStringLiteral("1234-5678");
    m.rodo.CIOT = QStringLiteral("999999999999");
    auto& disp = m.rodo.valePed.disp.New();
    disp.CNPJForn = QStringLiteral("11222333000181");
    // An 11-digit CPF: the old layout still writes it under CNPJPg, where version 3.00 switches to
    // CPFPg.
    disp.CNPJPg = QStringLiteral("12345678909");
    const QString rodo = Grupo(Gerar(m), QStringLiteral("rodo"));
    EXPECT_TRUE(rodo.startsWith(QStringLiteral("<rodo><RNTRC>12345678</RNTRC><CIOT>999999999999</CIOT><veicTracao>")));
    EXPECT_TRUE(rodo.contains(QStringLiteral("</veicReboque><valePed><disp><CNPJForn>11222333000181</CNPJForn>"
                                             "<CNPJPg>12345678909</CNPJPg><nCompra>777</nCompra></disp></valePed>"))
        || rodo.contains(QStringLiteral("<CNPJPg>12345678909</CNPJPg></disp></valePed>")));
    EXPECT_FALSE(rodo.contains(QStringLiteral("infANTT")));
    EXPECT_FALSE(rodo.contains(QStringLiteral("lacRodo")));
    EXPECT_FALSE(rodo.contains(QStringLiteral("categCombVeic")));
}

}  // namespace md_fe_modal_test
