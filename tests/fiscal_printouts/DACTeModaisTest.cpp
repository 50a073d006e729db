// DACTE em A4 retrato: os blocos pelo tipo do conhecimento e pelo modal
// (rodoviário, lotação dos leiautes antigos, CT-e OS, aéreo com o fluxo da
// carga, aquaviário), produtos perigosos, veículos novos, chaves do
// complemento, da anulação e da substituição, quadro do emissor e do fisco,
// a linha do sistema e o carimbo que não cobre as observações.
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/printouts/DACTeRLRetrato.h"
#include "fiscal/printouts/DoxCTeDACTeRL.h"
#include "tests/fiscal_printouts/ImpressaoApoio.h"
#include "tests/support/PastaTemporaria.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace dac_te_modais_test {

using namespace cte;

namespace {

const QTimeZone kSaoPaulo(QByteArrayLiteral("America/Sao_Paulo"));

// Only the number and the model vary; the other parts are fixed, so keys with different numbers
// differ just where a test needs them to, and a repeated call gives the same key.
QString Chave(int numero, int modelo = 57)
{
    return MontarChaveAcesso(35, QStringLiteral("12345678000195"), 1, QDateTime(QDate(2024, 3, 10), QTime(14, 5), kSaoPaulo),
        numero, 1, 12345678, modelo);
}

// Fills the little that the tests have in common: an authorized 4.00 document with issuer, sender
// and recipient. The type and the modal keep the defaults of TCTe, and the road tests count on
// those defaults being a normal CT-e by road. Model 67 turns it into a CT-e OS, in the key as well
// as in ide.mod.
void Montar(TCTe& c, int modelo = 57)
{
    c.infCTe.Id = QStringLiteral("CTe") + Chave(321, modelo);
    c.infCTe.versao = 4.0;
    c.ide.cUF = 35;
    c.ide.mod = modelo;
    c.ide.serie = 1;
    c.ide.nCT = 321;
    c.ide.dhEmi = QDateTime(QDate(2024, 3, 10), QTime(14, 5), kSaoPaulo);
    c.Emit.CNPJCPF = QStringLiteral("12345678000195");
    c.Emit.xNome = QStringLiteral("TRANSPORTADORA TESTE LTDA");
    c.rem.xNome = QStringLiteral("REMETENTE SA");
    c.dest.xNome = QStringLiteral("DESTINATARIO PF");
    c.procCTe.cStat = 100;
    c.procCTe.nProt = QStringLiteral("135240000012345");
}

class DACTeModais : public TesteComPasta {
protected:
    // Prepares the report and replaces bandas with the names of the bands this form printed. The
    // list is read after form.Preparar() and while the form still exists; from then on Impressa
    // answers for this document only, so a test must ask before it prepares another one.
    TRelatorioPreparado Preparar(TCTe& c)
    {
        TfrmDACTeRLRetrato form(dacte, c);
        TRelatorioPreparado r = form.Preparar();
        bandas.clear();
        for (const TBandaImpressaDACTe& b : form.BandasImpressas()) bandas << b.Nome;
        return r;
    }
    // Todos os itens de nome dado (primeira página primeiro).
    static std::vector<TItemPreparado> Itens(const TRelatorioPreparado& r, const QString& nome)
    {
        std::vector<TItemPreparado> v;
        for (const TPaginaPreparada& p : r.Paginas)
            for (const TItemPreparado& i : p.Itens)
                if (i.Objeto.Nome == nome) v.push_back(i);
        return v;
    }
    // Same convention as in the inutilização tests: repeated items are joined with ¦ and a missing
    // one gives "<ausente>", so comparing with an empty string proves that the item was printed.
    static QString Texto(const TRelatorioPreparado& r, const QString& nome)
    {
        QStringList t;
        for (const TItemPreparado& i : Itens(r, nome)) t << i.Texto;
        return t.isEmpty() ? QStringLiteral("<ausente>") : t.join(QStringLiteral("¦"));
    }
    // Compares the whole band name, so a prefix such as "rlb_11" would not match.
    bool Impressa(const char* banda) const { return bandas.contains(QString::fromLatin1(banda)); }

    TDoxCTeDACTeRL dacte;
    QStringList bandas;
};

} // namespace

// ---------------------------------------------------------------------------
// Rodoviário

TEST_F(DACTeModais, RodoviarioPeloLeiauteLotacaoETipoDoConhecimento)
{
    // 4.00: entrega programada do complemento, nunca a previsão do rodo; sem CIOT
    TCTe c;
    Montar(c);
    c.infCTeNorm.rodo.RNTRC = QStringLiteral("12345678");
    // The CIOT, the road forecast and the lotação flag are filled although 4.00 does not show
    // them. Their absence below then comes from the layout version and not from missing data.
    c.infCTeNorm.rodo.CIOT = QStringLiteral("999999999999");
    c.infCTeNorm.rodo.dPrev = QDate(2024, 3, 20);
    c.infCTeNorm.rodo.lota = TpcteLotacao::ltSim;
    // The two dates differ on purpose, 15 March here and 20 March in the road data, so the printed
    // value tells which source was used.
    c.Compl.Entrega.comData.dProg = QDate(2024, 3, 15);
    TRelatorioPreparado r = Preparar(c);
    EXPECT_TRUE(Impressa("rlb_10_ModRodFracionado"));
    EXPECT_FALSE(Impressa("rlb_11_ModRodLot104"));
    // ltSim is set, yet under 4.00 the title carries no "LOTAÇÃO" and the lotação band stays out.
    EXPECT_EQ(Texto(r, QStringLiteral("rllTituloLotacao")), QStringLiteral("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllRntrcEmpresa")), QStringLiteral("12345678"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllDtPrevEntrega")), QStringLiteral("15/03/2024"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllCIOT")), QStringLiteral("<ausente>"));

    // 2.00 em lotação: CIOT, "SIM", a previsão do rodo e o quadro de lotação
    // com veículos, primeiro motorista, lacres (cada um seguido de "/") e vales-pedágio
    c.infCTe.versao = 2.0;
    // tpVeic is left at its default, which prints as "Tração"; only the trailer sets its type.
    auto& tracao = c.infCTeNorm.rodo.veic.New();
    tracao.placa = QStringLiteral("ABC1D23");
    tracao.UF = QStringLiteral("SP");
    tracao.prop.RNTRC = QStringLiteral("11111111");
    auto& reboque = c.infCTeNorm.rodo.veic.New();
    reboque.tpVeic = TpcteTipoVeiculo::tvReboque;
    reboque.placa = QStringLiteral("XYZ9K87");
    auto& moto = c.infCTeNorm.rodo.moto.New();
    moto.xNome = QStringLiteral("JOAO MOTORISTA");
    moto.CPF = QStringLiteral("52998224725");
    // Exists only to show that the lotação block prints the first driver and ignores the others.
    c.infCTeNorm.rodo.moto.New().xNome = QStringLiteral("SEGUNDO MOTORISTA");
    for (const char* lacre : {"101", "102", "103"}) c.infCTeNorm.rodo.lacRodo.New().nLacre = QString::fromLatin1(lacre);
    auto& vale = c.infCTeNorm.rodo.valePed.New();
    vale.CNPJForn = QStringLiteral("11222333000181");
    vale.nCompra = QStringLiteral("7788");
    vale.CNPJPg = QStringLiteral("12345678000195");
    r = Preparar(c);
    EXPECT_TRUE(Impressa("rlb_11_ModRodLot104"));
    EXPECT_FALSE(Impressa("rlb_11_ModRodLot103"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllTituloLotacao")), QStringLiteral("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO - LOTAÇÃO"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllLotacao")), QStringLiteral("SIM"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllCIOT")), QStringLiteral("999999999999"));
    // The same document now prints the road forecast: under 2.00 dPrev comes before the programmed
    // delivery.
    EXPECT_EQ(Texto(r, QStringLiteral("rllDtPrevEntrega")), QStringLiteral("20/03/2024"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmTipo")), QStringLiteral("Tração\nReboque"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmPlaca")), QStringLiteral("ABC1D23\nXYZ9K87"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllNomeMotorista")), QStringLiteral("JOAO MOTORISTA"));
    // The driver's CPF and the supplier's CNPJ are stored as bare digits and receive their
    // punctuation when printed.
    EXPECT_EQ(Texto(r, QStringLiteral("rllCPFMotorista")), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllLacres")), QStringLiteral("101/102/103/"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmCNPJForn")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmNumCompra")), QStringLiteral("7788"));

    // 2.00 fracionada, sem previsão no rodo: a entrega programada
    c.infCTeNorm.rodo.lota = TpcteLotacao::ltNao;
    // A null date is what makes the layout fall back to the programmed delivery of 15 March. The
    // vehicles, driver and seals are still in the document, so the missing lotação band below
    // follows from lota and not from empty lists.
    c.infCTeNorm.rodo.dPrev = QDate();
    r = Preparar(c);
    EXPECT_FALSE(Impressa("rlb_11_ModRodLot104"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllLotacao")), QStringLiteral("NÃO"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllDtPrevEntrega")), QStringLiteral("15/03/2024"));

    // substituto: nenhum bloco rodoviário
    c.ide.tpCTe = TpcteTipoCTe::tcSubstituto;
    // The report itself is not needed; the call only refreshes bandas.
    Preparar(c);
    EXPECT_FALSE(Impressa("rlb_10_ModRodFracionado"));
}

TEST_F(DACTeModais, CTeOSRodoviarioComProprietarioOuDadosDoProprioConhecimento)
{
    TCTe c;
    Montar(c, 67);
    c.infCTeNorm.rodoOS.TAF = QStringLiteral("TAF123");
    c.infCTeNorm.rodoOS.NroRegEstadual = QStringLiteral("REG456");
    c.infCTeNorm.rodoOS.veic.placa = QStringLiteral("OSX1A23");
    c.infCTeNorm.rodoOS.veic.RENAVAM = QStringLiteral("00998877665");
    TRelatorioPreparado r = Preparar(c);
    // A CT-e OS reuses the fields of the road block for other data: the TAF goes where the RNTRC
    // was, the state registration in the CIOT field, the plate in the lotação field and the
    // RENAVAM in the delivery date field.
    EXPECT_EQ(Texto(r, QStringLiteral("rllRntrcEmpresa")), QStringLiteral("TAF123"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllCIOT")), QStringLiteral("REG456"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllLotacao")), QStringLiteral("OSX1A23"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllDtPrevEntrega")), QStringLiteral("00998877665"));
    // With no owner given for the vehicle, the issuer's CNPJ stands in, printed as bare digits.
    EXPECT_EQ(Texto(r, QStringLiteral("rllCnpjProprietario")), QStringLiteral("12345678000195"));

    c.infCTeNorm.rodoOS.veic.prop.TAF = QStringLiteral("TAFPROP");
    c.infCTeNorm.rodoOS.veic.prop.CNPJCPF = QStringLiteral("52998224725");
    r = Preparar(c);
    EXPECT_EQ(Texto(r, QStringLiteral("rllRntrcEmpresa")), QStringLiteral("TAFPROP"));
    // The owner has a TAF but no state registration. The field is printed empty and does not fall
    // back to REG456, so data of the owner and of the issuer are not mixed in one block.
    EXPECT_EQ(Texto(r, QStringLiteral("rllCIOT")), QStringLiteral(""));
    EXPECT_EQ(Texto(r, QStringLiteral("rllCnpjProprietario")), QStringLiteral("52998224725"));
}

// ---------------------------------------------------------------------------
// Aéreo, fluxo da carga e aquaviário

TEST_F(DACTeModais, AereoComFluxoDaCargaEAquaviarioComBalsas)
{
    TCTe c;
    Montar(c);
    c.ide.modal = TModal::mdAereo;
    c.ide.retira = TpcteRetira::rtNao;
    c.ide.xDetRetira = QStringLiteral("BALCAO DO TERMINAL");
    c.infCTeNorm.aereo.nOCA = QStringLiteral("AWB-55");
    c.infCTeNorm.aereo.nMinu = 123;
    c.infCTeNorm.aereo.tarifa.CL = QStringLiteral("G");
    // Dividing two whole Currency values gives 1234.5 without passing through a floating-point
    // literal; it prints as "1.234,50".
    c.infCTeNorm.aereo.tarifa.vTar = Currency(12345) / Currency(10);
    c.Compl.fluxo.xOrig = QStringLiteral("VCP");
    c.Compl.fluxo.xDest = QStringLiteral("MAO");
    c.Compl.fluxo.pass.New().xPass = QStringLiteral("BSB");
    c.Compl.fluxo.pass.New().xPass = QStringLiteral("BEL");
    TRelatorioPreparado r = Preparar(c);
    EXPECT_TRUE(Impressa("rlb_12_ModAereo"));
    EXPECT_TRUE(Impressa("rlb_Fluxo_Carga"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllAWB")), QStringLiteral("AWB-55"));
    // The minuta number is padded with zeros to ten digits.
    EXPECT_EQ(Texto(r, QStringLiteral("rllMinuta")), QStringLiteral("0000000123"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllTarifaValor")), QStringLiteral("1.234,50"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllRetira")), QStringLiteral("NÃO"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllDadosRetira")), QStringLiteral("BALCAO DO TERMINAL"));
    // The transit points share one memo, one per line, in the order they were added.
    EXPECT_EQ(Texto(r, QStringLiteral("rllSiglaPassagem")), QStringLiteral("BSB\nBEL"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllSiglaDestino")), QStringLiteral("MAO"));

    // complemento do aéreo: o fluxo sim, o bloco aéreo não
    c.ide.tpCTe = TpcteTipoCTe::tcComplemento;
    // Only the type has changed, so the flow data are still there and the flow band remains while
    // the air band goes.
    Preparar(c);
    EXPECT_FALSE(Impressa("rlb_12_ModAereo"));
    EXPECT_TRUE(Impressa("rlb_Fluxo_Carga"));

    // Starts from a new document so that nothing of the air shipment reaches the waterway case.
    TCTe a;
    Montar(a);
    a.ide.modal = TModal::mdAquaviario;
    a.infCTeNorm.aquav.vAFRMM = Currency(250);
    a.infCTeNorm.aquav.xNavio = QStringLiteral("NAVIO AZUL");
    a.infCTeNorm.aquav.tpNav = TTipoNavegacao::tnCabotagem;
    a.infCTeNorm.aquav.direc = TpcteDirecao::drOeste;
    for (const char* balsa : {"B1", "B2", "B3"}) a.infCTeNorm.aquav.balsa.New().xBalsa = QString::fromLatin1(balsa);
    r = Preparar(a);
    EXPECT_FALSE(Impressa("rlb_Fluxo_Carga"));
    // The barges are joined with "/" only between them, unlike the seals of the road block, where
    // the last one is also followed by a slash.
    EXPECT_EQ(Texto(r, QStringLiteral("rllIndBalsas")), QStringLiteral("B1/B2/B3"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllTipoNav")), QStringLiteral("CABOTAGEM"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllDirecao")), QStringLiteral("OESTE"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllValorAFRMM")), QStringLiteral("250,00"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllIndNavioRebocador")), QStringLiteral("NAVIO AZUL"));
}

// ---------------------------------------------------------------------------
// Produtos perigosos e veículos novos

TEST_F(DACTeModais, ProdutosPerigososEVeiculosNovosUmaLinhaPorItem)
{
    TCTe c;
    Montar(c);
    // First pass with both lists empty: neither band may be printed, not even as an empty frame.
    Preparar(c);
    EXPECT_FALSE(Impressa("rlb_06_ProdutosPerigosos"));
    EXPECT_FALSE(Impressa("rlb_06_VeiculosNovos"));

    // Gives UN numbers 1201 to 1203 with 10, 20 and 30 KG, so a line that is lost, repeated or out
    // of order shows up in the comparison.
    for (int i = 1; i <= 3; ++i) {
        auto& p = c.infCTeNorm.peri.New();
        p.nONU = QStringLiteral("120%1").arg(i);
        p.xNomeAE = QStringLiteral("PRODUTO %1").arg(i);
        p.grEmb = QStringLiteral("II");
        p.qTotProd = QStringLiteral("%1 KG").arg(i * 10);
    }
    auto& v = c.infCTeNorm.veicNovos.New();
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    v.cCor = QStringLiteral("01");
    v.xCor = QStringLiteral("PRETO");
    v.cMod = QStringLiteral("FORD KA");
    v.vUnit = Currency(5499950) / Currency(100);
    v.vFrete = Currency(800);
    const TRelatorioPreparado r = Preparar(c);
    EXPECT_EQ(Texto(r, QStringLiteral("rlmNumONU")), QStringLiteral("1201\n1202\n1203"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmQtdeProduto")), QStringLiteral("10 KG\n20 KG\n30 KG"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmCor")), QStringLiteral("01 - PRETO"));
    // These columns do not use the money format of the air tariff: 5499950 / 100 prints as
    // "54999,5", with no thousands separator and no trailing zero, and 800 prints without
    // decimals.
    EXPECT_EQ(Texto(r, QStringLiteral("rlmVrUnitario")), QStringLiteral("54999,5"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmFreteUnitario")), QStringLiteral("800"));
}

// ---------------------------------------------------------------------------
// Complemento, anulação, substituição e CT-e OS

TEST_F(DACTeModais, ChavesDoComplementoDaAnulacaoEDaSubstituicao)
{
    const QString k1 = Chave(11), k2 = Chave(12), k3 = Chave(13);
    TCTe c;
    Montar(c);
    c.ide.tpCTe = TpcteTipoCTe::tcComplemento;
    // The document carries both the single key and the list of keys; the layout version decides
    // which of them is printed.
    c.infCteComp.chCTe = k1;
    for (const QString& k : {k1, k2, k3}) c.infCteCompLista.New().chCTe = k;
    TRelatorioPreparado r = Preparar(c);
    // Under 4.00 the list is dealt out over two columns in turn: the first and third keys go to
    // the left, the second to the right.
    EXPECT_EQ(Texto(r, QStringLiteral("rlmComplChave1")), k1 + QLatin1Char('\n') + k3);
    EXPECT_EQ(Texto(r, QStringLiteral("rlmComplChave2")), k2);
    c.infCTe.versao = 3.0;
    r = Preparar(c);
    // Under 3.00 only the single key is printed, the list is ignored and the right column does not
    // appear at all.
    EXPECT_EQ(Texto(r, QStringLiteral("rlmComplChave1")), k1);
    EXPECT_EQ(Texto(r, QStringLiteral("rlmComplChave2")), QStringLiteral("<ausente>"));

    // linha da chave: número de 9 dígitos em 17 colunas e a chave de 4 em 4
    auto linha = [](const QString& k) {
        // Rebuilds the expected row from the key. The 44 digits fall into 11 groups of 4, and the
        // number starts at index 25, after state (2), year and month (4), CNPJ (14), model (2) and
        // series (3). Nine digits plus eight spaces fill the 17 columns.
        QStringList g;
        for (int i = 0; i < 44; i += 4) g << k.mid(i, 4);
        return k.mid(25, 9) + QString(8, QLatin1Char(' ')) + g.join(QLatin1Char(' '));
    };
    TCTe anu;
    Montar(anu);
    anu.ide.tpCTe = TpcteTipoCTe::tcAnulacao;
    anu.infCteAnu.chCte = k2;
    r = Preparar(anu);
    EXPECT_EQ(Texto(r, QStringLiteral("rlblChaveCteSubstituido")), QStringLiteral("CHAVE  CT-E  ANUALADO"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlChaveCteSerAnulSubst")), linha(k2));
    // Ties the helper to a literal, so that the row is not checked only against a formula: number
    // 12 gives 000000012, eight spaces, then 3524 for state 35 and year 24.
    EXPECT_TRUE(linha(k2).startsWith(QStringLiteral("000000012        3524")));
    EXPECT_FALSE(Impressa("rlb_05_Complemento"));

    TCTe sub;
    // Model 67 changes both titles to "CT-E OS"; the format of the rows stays that of model 57.
    Montar(sub, 67);
    sub.ide.tpCTe = TpcteTipoCTe::tcSubstituto;
    sub.infCTeNorm.infCteSub.chCte = k1;
    // A substitution prints two rows, the replaced key k1 and the annulment key k3, and the
    // different keys would reveal a swap.
    sub.infCTeNorm.infCteSub.refCteAnu = k3;
    r = Preparar(sub);
    EXPECT_EQ(Texto(r, QStringLiteral("rlblChaveCteSubstituido")), QStringLiteral("CHAVE  CT-E OS  SUBSTITUÍDO"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlChaveCteSerAnulSubst")), linha(k1));
    EXPECT_EQ(Texto(r, QStringLiteral("rlblChaveCteAnulacao")), QStringLiteral("CHAVE  CT-E OS  DE ANULAÇÃO"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlChaveCteAnulacao")), linha(k3));
}

TEST_F(DACTeModais, CTeOSComServicoPrestadoESeguroDaViagem)
{
    TCTe c;
    Montar(c, 67);
    c.infCTeNorm.infServico.xDescServ = QStringLiteral("FRETAMENTO EVENTUAL");
    c.infCTeNorm.infServico.qCarga = Currency(42);
    auto& s = c.infCTeNorm.seg.New();
    s.respSeg = TpcteRspSeg::rsTomadorServico;
    s.xSeg = QStringLiteral("SEGURADORA BOA");
    s.nApol = QStringLiteral("AP-1");
    TRelatorioPreparado r = Preparar(c);
    // The row is plain text laid out with spaces: the quantity with four decimals, a gap of 25
    // spaces and the description.
    EXPECT_EQ(Texto(r, QStringLiteral("rlDocOrig_tpDoc3")),
        QStringLiteral("  42,0000") + QString(25, QLatin1Char(' ')) + QStringLiteral("FRETAMENTO EVENTUAL"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmRespSeguroMod67")), QStringLiteral("Tomador"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmNomeSeguradoraMod67")), QStringLiteral("SEGURADORA BOA"));
    EXPECT_EQ(Texto(r, QStringLiteral("rlmNroApoliceMod67")), QStringLiteral("AP-1"));

    // sem quantidade, só a descrição; o CT-e rodoviário não tem os dois blocos
    c.infCTeNorm.infServico.qCarga = Currency();
    r = Preparar(c);
    // The two leading spaces and the gap stay when the quantity is left out, so the description
    // moves seven characters to the left, the width of "42,0000".
    EXPECT_EQ(Texto(r, QStringLiteral("rlDocOrig_tpDoc3")), QStringLiteral("  ") + QString(25, QLatin1Char(' ')) +
                                                               QStringLiteral("FRETAMENTO EVENTUAL"));
    TCTe n;
    Montar(n);
    // The insurance is filled here as well, so the absence of its band is due to model 57 and not
    // to an empty list.
    n.infCTeNorm.seg.New().xSeg = QStringLiteral("X");
    Preparar(n);
    EXPECT_FALSE(Impressa("rlb_CTeOS_PrestacaoServico"));
    EXPECT_FALSE(Impressa("rlb_Dados_Seguradora"));
}

// ---------------------------------------------------------------------------
// Emissor, fisco, sistema e carimbo

TEST_F(DACTeModais, UsoDoEmissorReservadoAoFiscoELinhaDoSistema)
{
    TCTe c;
    Montar(c);
    auto& o = c.Compl.ObsCont.New();
    o.xCampo = QStringLiteral("PEDIDO");
    // Both the escaped br tag and the vertical bar count as line breaks, so this one text becomes
    // three lines, with the field name only before the first.
    o.xTexto = QStringLiteral("A1&lt;br&gt;A2|A3");
    c.imp.infAdFisco = QStringLiteral("FISCO 1");
    auto& f = c.Compl.ObsFisco.New();
    f.xCampo = QStringLiteral("REGIME");
    f.xTexto = QStringLiteral("ESPECIAL");
    dacte.SetSistema(QStringLiteral("Balvex Gestão"));
    dacte.SetUsuario(QStringLiteral("MARIA"));
    dacte.ImprimirHoraSaida = true;
    TRelatorioPreparado r = Preparar(c);
    EXPECT_EQ(Texto(r, QStringLiteral("rlmObsExcEmitente")), QStringLiteral("PEDIDO: A1\nA2\nA3"));
    // The free text for the tax authority comes first, and the ObsFisco entries follow, one per
    // line, as field and text.
    EXPECT_EQ(Texto(r, QStringLiteral("rlmObsFisco")), QStringLiteral("FISCO 1\nREGIME: ESPECIAL"));
    EXPECT_EQ(Texto(r, QStringLiteral("rllblSistema")), QStringLiteral("Balvex Gestão"));
    const QString hora = Texto(r, QStringLiteral("rlLabel15"));
    // The time of printing changes on each run, so only its form is checked; the anchors make sure
    // nothing stands before the title or after the user.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^DATA / HORA DA IMPRESSÃO: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d - MARIA$"))
                    .match(hora)
                    .hasMatch())
        << hora.toStdString();

    dacte.ImprimirHoraSaida = false;
    // A name made only of spaces counts as no name. With the print time also switched off, the
    // whole band disappears, although the user MARIA is still set.
    dacte.SetSistema(QStringLiteral("  "));
    Preparar(c);
    EXPECT_FALSE(Impressa("rlb_17_Sistema"));
}

TEST_F(DACTeModais, CarimboAbaixoDaUltimaLinhaEscritaDasObservacoes)
{
    struct Caso {
        const char* nome;
        TDoxTipoAmbiente amb;
        int cStat;
        QString obs;
    };
    // The cases cover three reasons for a stamp: cancelled (101), test environment with an
    // authorized document (100), and rejected (204) with no observation at all.
    const std::vector<Caso> casos = {
        {"cancelado com três linhas", TDoxTipoAmbiente::taProducao, 101, QStringLiteral("L1|L2|L3")},
        {"homologação com duas linhas", TDoxTipoAmbiente::taHomologacao, 100, QStringLiteral("L1|L2")},
        {"rejeitado sem observação", TDoxTipoAmbiente::taProducao, 204, QString()},
    };
    for (const Caso& caso : casos) {
        TCTe c;
        Montar(c);
        c.ide.tpAmb = caso.amb;
        c.procCTe.cStat = caso.cStat;
        c.procCTe.xMotivo = QStringLiteral("Rejeicao: teste");
        c.Compl.xObs = caso.obs;
        const TRelatorioPreparado r = Preparar(c);
        const auto obs = Itens(r, QStringLiteral("rlmObs"));
        const auto carimbo = Itens(r, QStringLiteral("rllMsgTeste"));
        // Exactly one stamp is required, and the test stops otherwise because the checks below
        // read element 0.
        ASSERT_EQ(carimbo.size(), 1u) << caso.nome;
        // In production with no observation there is no memo to measure, so its absence is checked
        // and the position test is skipped.
        if (caso.obs.isEmpty() && caso.amb == TDoxTipoAmbiente::taProducao) {
            EXPECT_TRUE(obs.empty()) << caso.nome;  // sem observação, só o carimbo
            continue;
        }
        ASSERT_EQ(obs.size(), 1u) << caso.nome;
        // a altura das linhas escritas: a do memo inteiro dividida pelas linhas
        const int total = std::max<qsizetype>(obs[0].Texto.split(QLatin1Char('\n')).size(), 1);
        // Counts the lines that the case itself wrote: "L1|L2|L3" has two bars and so three lines.
        // The memo may hold more lines than these, which is why total is taken from the printed
        // text.
        const int escritas = caso.obs.isEmpty() ? 0 : int(caso.obs.count(QLatin1Char('|'))) + 1;
        // Bottom edge of the last written line, taking the lines as equally tall: with 2 written
        // lines out of 6, a third of the memo's height below its top. The multiplication has to
        // come first, since escritas / total alone is an integer division and would give 0.
        const double fundoEscrito = obs[0].Objeto.Y + obs[0].Objeto.Altura * escritas / total;
        // The 0.01 absorbs rounding when the stamp starts exactly at the bottom of the text.
        EXPECT_GE(carimbo[0].Objeto.Y + 0.01, fundoEscrito) << caso.nome;
        // e o carimbo não passa do quadro das observações nem da página
        EXPECT_LT(carimbo[0].Objeto.Y + carimbo[0].Objeto.Altura, r.Paginas[0].Altura) << caso.nome;
    }
}

TEST_F(DACTeModais, PDFComModalAereoPerigososEQuadroDoEmissor)
{
    TCTe c;
    Montar(c);
    c.ide.modal = TModal::mdAereo;
    // The test environment is what brings the "SEM VALOR FISCAL" text that is looked for in the
    // PDF below.
    c.ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
    c.Compl.xObs = QStringLiteral("OBSERVACAO PRIMEIRA|SEGUNDA LINHA");
    c.infCTeNorm.aereo.nOCA = QStringLiteral("AWB-55");
    c.Compl.fluxo.xOrig = QStringLiteral("VCP");
    c.Compl.fluxo.xDest = QStringLiteral("MAO");
    auto& p = c.infCTeNorm.peri.New();
    p.nONU = QStringLiteral("1203");
    p.xNomeAE = QStringLiteral("GASOLINA");
    // The braces fill the entry by position, field name first and text second; it prints as
    // "PEDIDO: 778".
    c.Compl.ObsCont.New() = {QStringLiteral("PEDIDO"), QStringLiteral("778")};
    const QString arquivo = pasta.Arquivo(QStringLiteral("modais.pdf"));
    // Saves straight to the path given by the test, with the portrait layout passed explicitly,
    // and not under a name chosen by the component.
    TfrmDACTeRL::SalvarPDF(dacte, TLeiauteDACTe::Retrato, c, arquivo);
    GuardaParaVer(arquivo, QStringLiteral("dacte-retrato-modais.pdf"));
    const QString texto = TextoPDF(arquivo);
    // The searches run on text extracted from the finished file, so they cover the drawing of the
    // PDF too and not only the prepared report. On failure the whole extracted text is shown
    // beside the missing words.
    for (const QString& esperado :
        {QStringLiteral("AWB-55"), QStringLiteral("PREVISÃO DO FLUXO DA CARGA"), QStringLiteral("GASOLINA"),
            QStringLiteral("PEDIDO: 778"), QStringLiteral("OBSERVACAO PRIMEIRA"),
            QStringLiteral("CT-e SEM VALOR FISCAL - AMBIENTE DE HOMOLOGAÇÃO")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
}

}  // namespace dac_te_modais_test
