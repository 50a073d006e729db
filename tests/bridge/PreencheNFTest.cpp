// Documento do motor montado das linhas da NF: código numérico, GTIN,
// destinatário, pagamentos, textos do ICMS monofásico e dos tributos e os
// referenciados da devolução por item.
#include "tests/bridge/PonteApoio.h"

#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxDadosNF.h"
#include "bridge/QuorDoxPreencheNF.h"
#include "bridge/QuorDoxValidaNF.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/pcnNFe.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_item.h"
#include "tests/support/PastaTemporaria.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace preenche_nf_test {

namespace {

// Fixture for the tests that turn NF rows into an engine document. A test inserts rows, Monta runs
// the bridge over them, and the test checks fields of the resulting TNFe. The component in nfe
// owns that document, so a reference returned by Monta is valid only until the next Monta or the
// end of the test.
class PreencheTeste : public TestePonte {
protected:
    void SetUp() override
    {
        TestePonte::SetUp();
        EmpresaCompleta();
    }
    // Monta o documento da NF num componente novo e devolve o modelo.
    const TNFe& Monta(int id)
    {
        // Replacing the component destroys the previous one together with its document, so a test
        // that calls Monta twice must not read the first reference afterwards.
        nfe = std::make_unique<TDoxNFe>();
        // The component is configured for the model stored in the row (55 or 65) before the
        // document is filled.
        ConfiguraNFe(*nfe, Modelo(id));
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(id, nf);
        // A fixed local time keeps the result independent of the clock. It still depends on the
        // time zone of the machine, which is why the comparison with the stored XML does not go
        // through Monta.
        PreencheNFe(*nfe, nf, QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        // The component is new, so the document just filled is the one at index 0.
        return nfe->NotasFiscais().Items(0).NFe();
    }
    // Reads the note by itself just to learn its model. The id must belong to an inserted note,
    // because the result of find is used without a check.
    int Modelo(int id)
    {
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(id, nf);
        return nf->GetMODELO();
    }
    std::unique_ptr<TDoxNFe> nfe;
};

} // namespace

// The code is three times the number, kept to eight digits, and moves up by one when it lands on a
// forbidden value.
TEST(CodigoNumerico, TresVezesONumeroPulandoOsProibidos)
{
    // Wrap: 33333334 x 3 = 100000002, which leaves 2. Forbidden results: 0 gives 0 and becomes 1;
    // 4115226 x 3 = 12345678 becomes 12345679; 37037037 x 3 = 111111111 leaves 11111111 and
    // becomes 11111112. 99999999 x 3 = 299999997 leaves 99999997, which is allowed.
    const std::pair<int, int> casos[] = {{33333334, 2},       {0, 1},          {1, 3},        {7, 21},
                                         {4115226, 12345678 + 1}, {37037037, 11111112}, {99999999, 99999997}};
    for (const auto& [n, c] : casos) EXPECT_EQ(GeraCodigoNumerico(n), c) << n;
}

// The same code means different things under each regime, so the classification needs both values.
TEST(RegrasDoICMS, ProprioESTPorRegimeECodigo)
{
    struct Caso {
        int regime, codigo;
        bool proprio, st;
    };
    // Code 90 shows why the regime matters: under regime 2 it has own ICMS and ST, under regime 1
    // it has neither, and there 900 is the code that has both. Codes 60 and 61 yield neither
    // group.
    const Caso casos[] = {{3, 0, true, false},   {3, 10, true, true},  {3, 30, false, true}, {3, 60, false, false},
                          {1, 900, true, true},  {1, 102, false, false}, {1, 201, false, true}, {1, 61, false, false},
                          {1, 90, false, false}, {2, 90, true, true}};
    for (const Caso& c : casos) {
        // Both flags start over for each case, so a result cannot leak from one row of the table
        // into the next.
        bool p = false, s = false;
        ClassificaCSTICMS(c.regime, c.codigo, p, s);
        EXPECT_EQ(p, c.proprio) << c.regime << "/" << c.codigo;
        EXPECT_EQ(s, c.st) << c.regime << "/" << c.codigo;
    }
    // CST 49 counts as taxed just like CST 1, while 4 and 9 do not. This matters because 49 is the
    // CST that Item writes for PIS and COFINS.
    EXPECT_TRUE(CSTPisCofinsTributado(1) && CSTPisCofinsTributado(49) && !CSTPisCofinsTributado(4) &&
                !CSTPisCofinsTributado(9));
    // Payment 17 needs the card group as 3 does; cash (1) does not.
    EXPECT_TRUE(PagamentoExigeCartao(17) && PagamentoExigeCartao(3) && !PagamentoExigeCartao(1));
}

TEST_F(PreencheTeste, NFCeSemConsumidorComGtinVazioEPagamentos)
{
    // The series has a letter on purpose: the document must carry only its number, so 'A1' becomes
    // 1.
    const int id = NFCe(QStringLiteral("15"), QStringLiteral("A1"));
    // NFCe has already recorded a cash payment of 15. It drops to 10 so that the 5 added next
    // closes the total of 15. The update reaches every payment of the note, so it has to run
    // before the second one is inserted.
    banco.Executa(QStringLiteral("UPDATE NF_PAG SET VPAG = 10 WHERE ID_NF = %1").arg(id));
    Pag(id, 17, QStringLiteral("5"));
    const TNFe& n = Monta(id);
    EXPECT_EQ(n.Ide.serie, 1);
    // The state code comes from the configured UF, SP, as the note row does not give one.
    EXPECT_EQ(n.Ide.cUF, 35);
    EXPECT_EQ(n.Ide.tpImp, TDoxTipoImpressao::tiNFCe);
    // Only the prefix is checked, since the rest of the text changes with the program version.
    EXPECT_TRUE(n.Ide.verProc.startsWith(QStringLiteral("Velmarde ")));
    EXPECT_TRUE(n.Dest.CNPJCPF.isEmpty());
    ASSERT_EQ(n.Det.Count(), 2);
    // Item does not write CEAN or CEANTRIB, and the document must then say so with the fixed text
    // instead of leaving the two fields empty.
    EXPECT_EQ(n.Det.Items(0).Prod.cEAN, QStringLiteral("SEM GTIN"));
    EXPECT_EQ(n.Det.Items(0).Prod.cEANTrib, QStringLiteral("SEM GTIN"));
    // Item writes NITEM 1 in both rows, so the 2 here shows that the number comes from the
    // position in the list and not from the column.
    EXPECT_EQ(n.Det.Items(1).Prod.nItem, 2);
    EXPECT_EQ(n.Det.Items(0).Imposto.ICMS.CSOSN, TCSOSNIcms::csosn102);
    ASSERT_EQ(n.pag.Count(), 2);
    // Cash leaves the integration field unset. Payment 17 goes through the card rule and is marked
    // as not integrated.
    EXPECT_EQ(n.pag.Items(0).tpIntegra, TtpIntegra::tiNaoInformado);
    EXPECT_EQ(n.pag.Items(1).tpIntegra, TtpIntegra::tiPagNaoIntegrado);
    // The note was inserted without MODFRETE, and the result must be no freight.
    EXPECT_EQ(n.Transp.modFrete, TpcnModalidadeFrete::mfSemFrete);
    EXPECT_EQ(n.Total.ICMSTot.vNF, Currency(15));
    EXPECT_TRUE(n.infRespTec.CNPJ.isEmpty()); // sem dados de implantação, sem o grupo
}

TEST_F(PreencheTeste, DestinatarioEmHomologacaoEEnderecoIncompletoNaNFCe)
{
    const int id = NFCe();
    // The address has everything except the district, and the CPF keeps its punctuation, to
    // exercise both rules in one note.
    banco.Executa(QStringLiteral("UPDATE NF SET DEST_CNPJCPF = '529.982.247-25', DEST_XNOME = 'MARIA', DEST_XLGR = "
                                 "'RUA A', DEST_NRO = '1', DEST_XMUN = 'SAO PAULO', DEST_UF = 'SP', DEST_CMUN = 3550308 "
                                 "WHERE ID = %1")
                      .arg(id));
    const TNFe& n = Monta(id);
    EXPECT_EQ(n.Dest.CNPJCPF, QStringLiteral("52998224725"));
    // In homologation the fixed text takes the place of the stored name, MARIA.
    EXPECT_EQ(n.Dest.xNome, QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    EXPECT_TRUE(n.Dest.EnderDest.xLgr.isEmpty()); // sem bairro: sem endereço
    EXPECT_EQ(n.Dest.indIEDest, TindIEDest::inNaoContribuinte);

    // The environment is read when the document is built, so the same rows now give the real name.
    // SetUp of the base turns production off again for the next test.
    Config->SetNFAmbienteProducao(true);
    EXPECT_EQ(Monta(id).Dest.xNome, QStringLiteral("MARIA"));
}

TEST_F(PreencheTeste, MonofasicoETributosAproximados)
{
    const int id = NFCe();
    banco.Executa(QStringLiteral("UPDATE NF SET LEI_TRANSP_FISCAL = TRUE, INFCPL = ' OBS ' WHERE ID = %1").arg(id));
    // The third item is worth 0, so the note still adds up to 15. Its own additional text is
    // empty, which leaves only the text generated for the tax.
    const int item = Item(id, QStringLiteral("0"), QStringLiteral("INFADPROD"), QStringLiteral("''"));
    // Item always inserts code 102, so the code under test is set afterwards.
    banco.Executa(QStringLiteral("UPDATE NF_ITENS SET CSOSN_CST = 61 WHERE ID = %1").arg(item));
    // The retained value follows from the other two: 10.5 x 1.2345 = 12.96225, stored as 12.96.
    banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_ICMS (ID_ITEM, QBCMONORET, ADREMICMSRET, VICMSMONORET) VALUES "
                                 "(%1, 10.5, 1.2345, 12.96)")
                      .arg(item));
    const TNFe& n = Monta(id);
    ASSERT_EQ(n.Det.Count(), 3);
    // Base and rate come out with four decimals and the value with two, all with a decimal comma.
    // The bars separate the lines of the text.
    EXPECT_EQ(n.Det.Items(2).infAdProd, QStringLiteral("ICMS monofásico conforme Convênio|ICMS 199/2022.|BC: "
                                                        "10,5000|Aliq: 1,2345|Valor do ICMS Retido: R$ 12,96"));
    // Code 61 is written as a CST even though the configured regime is 1, where the other items
    // use CSOSN.
    EXPECT_EQ(n.Det.Items(2).Imposto.ICMS.CST, TCSTIcms::cst61);
    // Currency keeps four decimals in an integer, so 12.96 is the raw value 129600. It comes from
    // the only item that has the retained tax.
    EXPECT_EQ(n.Total.ICMSTot.vICMSMonoRet, Currency::DeBruto(129600));
    // Sem linha do IBPT para o NCM, a frase não sai; o texto fica aparado.
    EXPECT_EQ(n.InfAdic.infCpl, QStringLiteral("OBS"));
}

TEST_F(PreencheTeste, DevolucaoPorItemSemGrupoDeReferenciados)
{
    // With option 2 the returned note is referenced inside each item, and the group of references
    // of the whole note stays empty.
    Config->SetNFDevolucaoRef(2);
    const int id = InsereNF(55, QStringLiteral("1"), ++numero, 0,
                            QStringLiteral("NATOP, VPROD, VNF, FINNFE, TPNF, DEST_CNPJCPF, DEST_INDIEDEST"),
                            QStringLiteral("'DEVOLUCAO', 10, 10, 4, 0, '52998224725', 9"));
    // REF_NITEM says which item of the original note is being returned. The key comes from NF_REF,
    // and the two together form the reference. The next item has no REF_NITEM and must get none.
    Item(id, QStringLiteral("10"), QStringLiteral("REF_NITEM"), QStringLiteral("3"));
    Item(id, QStringLiteral("0"));
    const QString chave = QStringLiteral("35240112345678000195550010000000071000000072");
    banco.Executa(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CHAVE) VALUES (%1, 1, '%2')").arg(id).arg(chave));
    const TNFe& n = Monta(id);
    EXPECT_EQ(n.Ide.NFref.Count(), 0);
    EXPECT_EQ(n.Det.Items(0).DFeReferenciado.chaveAcesso, chave);
    EXPECT_EQ(n.Det.Items(0).DFeReferenciado.nItem, 3);
    EXPECT_TRUE(n.Det.Items(1).DFeReferenciado.chaveAcesso.isEmpty());
    // The fixed homologation name appears even though this note has no recipient name stored.
    EXPECT_EQ(n.Dest.xNome, QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));

    // With option 0 the same rows give the opposite result: the key goes to the group of the note
    // and the items carry no reference.
    Config->SetNFDevolucaoRef(0);
    const TNFe& m = Monta(id);
    ASSERT_EQ(m.Ide.NFref.Count(), 1);
    EXPECT_EQ(m.Ide.NFref.Items(0).refNFe, chave);
    EXPECT_TRUE(m.Det.Items(0).DFeReferenciado.chaveAcesso.isEmpty());
}

// Responsável técnico: os quatro dados de implantação do CONFIG, com o CNPJ e
// o telefone só em dígitos.
TEST_F(PreencheTeste, ResponsavelTecnicoDosDadosDeImplantacao)
{
    // The values are stored with punctuation and surrounding spaces, as a person might type them,
    // because the cleaning happens on the way to the document.
    GravaConfig(QStringLiteral("RESP_TEC_CNPJ"), QStringLiteral("11.222.333/0001-81"));
    GravaConfig(QStringLiteral("RESP_TEC_CONTATO"), QStringLiteral(" ANA SUPORTE "));
    GravaConfig(QStringLiteral("RESP_TEC_EMAIL"), QStringLiteral("suporte@exemplo.com.br"));
    GravaConfig(QStringLiteral("RESP_TEC_FONE"), QStringLiteral("(11) 3333-4444"));
    const TNFe& n = Monta(NFCe(QStringLiteral("15"), QStringLiteral("1")));
    EXPECT_EQ(n.infRespTec.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(n.infRespTec.xContato, QStringLiteral("ANA SUPORTE"));
    EXPECT_EQ(n.infRespTec.email, QStringLiteral("suporte@exemplo.com.br"));
    EXPECT_EQ(n.infRespTec.fone, QStringLiteral("1133334444"));
}

// Os valores do CONFIG lidos numa consulta só saem na ordem pedida (o que
// falta, vazio), e a consulta aberta de quem empresta a conexão continua
// aberta, na mesma linha.
TEST_F(PreencheTeste, ValoresDoConfigNumaConsultaSemMexerNaDeQuemChama)
{
    // The phone is stored before the CNPJ but requested after it, so the expected order can only
    // come from the request.
    GravaConfig(QStringLiteral("RESP_TEC_FONE"), QStringLiteral(" (11) 3333-4444 "));
    GravaConfig(QStringLiteral("RESP_TEC_CNPJ"), QStringLiteral("11.222.333/0001-81"));
    TQuorDB db;
    // RDB$DATABASE has a single row in Firebird, so the union gives two. Standing on the second
    // one reveals whether the lent query was reopened or moved.
    db.Query.SetSQL(QStringLiteral("SELECT 7 AS ID FROM RDB$DATABASE UNION ALL SELECT 8 FROM RDB$DATABASE"));
    db.Query.Open();
    db.Query.Next();
    ASSERT_EQ(db.Query.Fields(0).AsInteger(), 8);

    const QStringList valores = ValoresDoConfig(
        {QStringLiteral("RESP_TEC_CNPJ"), QStringLiteral("CAMPO_QUE_NAO_EXISTE"), QStringLiteral("RESP_TEC_FONE")}, &db);
    // The missing field keeps its place as an empty string, so callers can rely on positions.
    // Spaces at the ends are removed, but punctuation stays; reducing to digits belongs to the
    // building of the document.
    EXPECT_EQ(valores, QStringList({QStringLiteral("11.222.333/0001-81"), QString(), QStringLiteral("(11) 3333-4444")}));
    ASSERT_TRUE(db.Query.Active());
    EXPECT_EQ(db.Query.Fields(0).AsInteger(), 8);
    // Without a lent connection the read gives the same values as with one.
    EXPECT_EQ(ValoresDoConfig(CamposRespTec(), nullptr), RespTecConfigurado(&db));
    EXPECT_TRUE(ValoresDoConfig({}, &db).isEmpty());
}

// A nota lida de uma vez (uma transação) monta o mesmo documento e recebe a
// mesma conferência que a lida parte por parte pelos modelos.
TEST_F(PreencheTeste, NotaLidaDeUmaVezIgualALidaPorPartes)
{
    const int id = InsereNF(55, QStringLiteral("1"), ++numero, 0,
                            QStringLiteral("NATOP, VPROD, VNF, FINNFE, TPNF, DEST_CNPJCPF, DEST_INDIEDEST, "
                                           "LEI_TRANSP_FISCAL, MODFRETE, FAT_NFAT, FAT_VORIG, FAT_VLIQ"),
                            QStringLiteral("'VENDA', 15, 15, 1, 1, '52998224725', 9, TRUE, 0, '1', 15, 15"));
    Item(id, QStringLiteral("10"));
    Item(id, QStringLiteral("5"));
    // The NCM is the one Item writes, so the approximate taxes are not zero and their group
    // reaches the XML.
    banco.Executa(QStringLiteral("INSERT INTO IBPT (NCM, DESCR, FED, EST) VALUES ('22021000', 'AGUA', 10, 20)"));
    Pag(id, 1, QStringLiteral("5"));
    Pag(id, 15, QStringLiteral("10"));
    // The instalments are inserted in reverse, 002 before 001, so two reads that order them
    // differently would produce different XML.
    banco.Executa(QStringLiteral("INSERT INTO NF_DUP (ID_NF, NDUP, DVENC, VDUP) VALUES (%1, '002', '2027-02-10', 5)").arg(id));
    banco.Executa(QStringLiteral("INSERT INTO NF_DUP (ID_NF, NDUP, DVENC, VDUP) VALUES (%1, '001', '2027-01-10', 5)").arg(id));
    banco.Executa(QStringLiteral("INSERT INTO NF_VOL (ID_NF, QVOL, ESP, MARCA, NVOL, PESOL, PESOB) VALUES "
                                 "(%1, 2, 'CAIXA', 'BOA', '1', 1.5, 1.75)")
                      .arg(id));
    banco.Executa(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CHAVE) VALUES "
                                 "(%1, 1, '35240112345678000195550010000000071000000072')")
                      .arg(id));
    GravaConfig(QStringLiteral("RESP_TEC_CNPJ"), QStringLiteral("11.222.333/0001-81"));
    GravaConfig(QStringLiteral("RESP_TEC_CONTATO"), QStringLiteral("ANA SUPORTE"));
    // The token is stored for the environment in use, the same one asked for when it is read back
    // below.
    GravaCSRT(Config->GetNFAmbienteProducao(), QStringLiteral("TOKENCSRTABCDEFGHIJKLMNOPQRSTUVWXYZ1"));
    // Both documents share one instant; otherwise the emission date could make the XMLs differ.
    const QDateTime emissao(QDate(2026, 12, 13), QTime(10, 0));

    auto porPartes = std::make_unique<TDoxNFe>();
    // Here the component is configured without a token passed in, unlike the second one, which
    // receives the token already read with the note.
    ConfiguraNFe(*porPartes, 55);
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    const auto itens = NovoNFItemModel()->itens(id);
    PreencheNFe(*porPartes, nf, itens, emissao);
    QString conferencia;
    ValidaNF(nf, itens, conferencia);

    const std::unique_ptr<TDadosNF> dados = LeDadosNF(id);
    ASSERT_EQ(dados->NF->GetID(), id);
    ASSERT_EQ(dados->Itens.size(), 2u);
    EXPECT_GT(dados->Versao.Transacao, 0);
    // As configurações da transmissão vêm na mesma leitura.
    EXPECT_EQ(dados->CSRT, QStringLiteral("TOKENCSRTABCDEFGHIJKLMNOPQRSTUVWXYZ1"));
    EXPECT_EQ(dados->CSRT, CSRTConfigurado(Config->GetNFAmbienteProducao()));
    EXPECT_EQ(dados->Listas.RespTec, RespTecConfigurado(nullptr));
    // The list keeps the values as stored, punctuation included, with the CNPJ first.
    EXPECT_EQ(dados->Listas.RespTec.value(0), QStringLiteral("11.222.333/0001-81"));
    auto deUmaVez = std::make_unique<TDoxNFe>();
    ConfiguraNFe(*deUmaVez, 55, &dados->CSRT);
    EXPECT_EQ(deUmaVez->Configuracoes().RespTec().CSRT(), porPartes->Configuracoes().RespTec().CSRT());
    // The lists read with the note are handed over to the filling and to the check, in place of
    // the separate reads of the first path.
    PreencheNFe(*deUmaVez, dados->NF, dados->Itens, &dados->Listas, emissao);
    QString conferenciaDeUmaVez;
    ValidaNF(dados->NF, dados->Itens, &dados->Listas, conferenciaDeUmaVez);

    const QString xml = porPartes->NotasFiscais().Items(0).GerarXML();
    // Equality alone would also hold if both paths lost the same group, so the presence of each
    // one is checked first.
    for (const char* grupo : {"<dup>", "<vol>", "<refNFe>", "<detPag>", "<vTotTrib>", "<infRespTec>"})
        EXPECT_TRUE(xml.contains(QLatin1String(grupo))) << grupo;
    EXPECT_EQ(deUmaVez->NotasFiscais().Items(0).GerarXML(), xml);
    EXPECT_EQ(conferenciaDeUmaVez, conferencia);

    // Sem a nota: só o registro vazio.
    const std::unique_ptr<TDadosNF> nenhuma = LeDadosNF(id + 1000);
    // For an id that does not exist the record is still there, with ID 0. Callers must look at the
    // ID and not at the pointer.
    EXPECT_EQ(nenhuma->NF->GetID(), 0);
    EXPECT_TRUE(nenhuma->Itens.empty());
    EXPECT_EQ(nenhuma->Listas.Pag.rowCount(), 0);
}

// NF-e com todos os grupos que a montagem preenche (referenciados dos cinco
// tipos, retirada e entrega, ICMS próprio e ST, IPI, PIS/COFINS tributados,
// IBS/CBS com redução e imposto seletivo, combustível, transporte, cobrança,
// cartão, tributos aproximados e responsável técnico): o XML gerado é o
// guardado em tests/bridge/dados, a menos da versão do programa.
TEST_F(PreencheTeste, NFeCompletaIgualAoXmlGuardado)
{
    // The number is fixed instead of taken from the counter because it is part of the stored XML.
    // The amounts agree with the rows below: products 200 + 100 = 300, discount 10, and an invoice
    // of 331.5 - 1.5 = 330.
    const int id = InsereNF(
        55, QStringLiteral("2"), 4321, 0,
        QStringLiteral("NATOP, VPROD, VDESC, VFRETE, VSEG, VOUTRO, VIPI, VNF, FINNFE, TPNF, CRT, IDDEST, INDFINAL, "
                       "INDPRES, DATA_SAI_ENT, HORA_SAI_ENT, DEST_CNPJCPF, DEST_XNOME, DEST_INDIEDEST, DEST_IE, "
                       "DEST_EMAIL, DEST_XLGR, DEST_NRO, DEST_XCPL, DEST_XBAIRRO, DEST_CMUN, DEST_XMUN, DEST_UF, "
                       "DEST_CEP, DEST_FONE, RETIRADA_CNPJCPF, RETIRADA_XNOME, RETIRADA_XLGR, RETIRADA_NRO, "
                       "RETIRADA_XBAIRRO, RETIRADA_CMUN, RETIRADA_XMUN, RETIRADA_UF, RETIRADA_CEP, RETIRADA_FONE, "
                       "RETIRADA_IE, ENTREGA_CNPJCPF, ENTREGA_XNOME, ENTREGA_XLGR, ENTREGA_NRO, ENTREGA_XCPL, "
                       "ENTREGA_XBAIRRO, ENTREGA_CMUN, ENTREGA_XMUN, ENTREGA_UF, ENTREGA_EMAIL, MODFRETE, "
                       "TRANSP_CNPJCPF, TRANSP_XNOME, TRANSP_IE, TRANSP_XENDER, TRANSP_XMUN, TRANSP_UF, "
                       "VEIC_PLACA, VEIC_UF, VEIC_RNTC, FAT_NFAT, FAT_VORIG, FAT_VDESC, FAT_VLIQ, INFADFISCO, "
                       "INFCPL, LEI_TRANSP_FISCAL"),
        QStringLiteral("'VENDA DE MERCADORIA', 300, 10, 5, 2, 3, 15, 331.5, 1, 1, 3, 1, 0, 9, '2026-12-14', "
                       "'08:30:00', '11222333000181', 'CLIENTE LTDA', 1, '110042490114', 'compras@cliente.com.br', "
                       "'AV PAULISTA', '1000', 'SALA 2', 'BELA VISTA', 3550308, 'SAO PAULO', 'SP', 1310100, "
                       "'(11) 4444-5555', '529.982.247-25', 'DEPOSITO', 'RUA B', '20', 'CENTRO', 3550308, "
                       "'SAO PAULO', 'SP', 1001000, '11 3333-2222', '', '11222333000181', 'LOJA 2', 'RUA C', '30', "
                       "'FUNDOS', 'CENTRO', 3509502, 'CAMPINAS', 'SP', 'loja2@cliente.com.br', 0, "
                       "'11222333000181', 'TRANSPORTES RAPIDO', '110042490114', 'RUA D, 40', 'SAO PAULO', "
                       "'SP', 'ABC1D23', 'SP', '12345678', '77', 331.5, 1.5, 330, 'USO DO FISCO', ' PEDIDO 9 ', TRUE"));
    // This item alone carries the freight, insurance and other expenses of the note (5, 2 and 3)
    // and its IPI: 200 x 7.5% = 15.
    const int normal = Item(id, QStringLiteral("200"),
                            QStringLiteral("CEAN, CEANTRIB, CEST, CBARRA, VFRETE, VSEG, VOUTRO, XPED, NITEMPED, "
                                           "IPI_CST, IPI_CENQ, IPI_VBC, IPI_PORCENT, IPI_VALOR, INFADPROD"),
                            QStringLiteral("'7891234567895', '7891234567895', '0300100', 'CX-1', 5, 2, 3, 'PED9', 2, "
                                           "50, '999', 200, 7.5, 15, ' ITEM DE TESTE '"));
    const int st = Item(id, QStringLiteral("100"));
    // The note has CRT 3, so the CSOSN 102 written by Item gives way to CST codes: 0 here, with
    // own ICMS only, and 10 in the other item, with own ICMS and ST.
    banco.Executa(QStringLiteral("UPDATE NF_ITENS SET CSOSN_CST = 0 WHERE ID = %1").arg(normal));
    // The discount of 10 brings the base of this item to 90. The NCM changes so that it matches
    // its own IBPT row.
    banco.Executa(QStringLiteral("UPDATE NF_ITENS SET CSOSN_CST = 10, VDESC = 10, ORIG = 2, NCM = '27101259' "
                                 "WHERE ID = %1")
                      .arg(st));
    // Own ICMS is 200 x 18% = 36 and the FCP is 200 x 2% = 4.
    banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_ICMS (ID_ITEM, MODBC, VBC, PICMS, VICMS, VBCFCP, PFCP, VFCP) "
                                 "VALUES (%1, 3, 200, 18, 36, 200, 2, 4)")
                      .arg(normal));
    // Own ICMS is 90 x 12% = 10.80. The ST base is 90 plus 40%, 126; 126 x 18% = 22.68, less
    // 10.80, gives 11.88. The FCP on ST is 126 x 1% = 1.26.
    banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_ICMS (ID_ITEM, MODBC, VBC, PICMS, VICMS, MODBCST, PMVAST, VBCST, "
                                 "PICMSST, VICMSST, VBCFCPST, PFCPST, VFCPST) VALUES "
                                 "(%1, 3, 90, 12, 10.8, 4, 40, 126, 18, 11.88, 126, 1, 1.26)")
                      .arg(st));
    // Item has already created the PIS and COFINS rows with CST 49, so these are updates. PIS is
    // 200 x 1.65% = 3.30 and COFINS 200 x 7.6% = 15.20.
    banco.Executa(QStringLiteral("UPDATE NF_ITEM_PIS SET CST = 1, VBC = 200, PPIS = 1.65, VPIS = 3.3 WHERE ID_ITEM = %1")
                      .arg(normal));
    banco.Executa(QStringLiteral("UPDATE NF_ITEM_COFINS SET CST = 1, VBC = 200, PCOFINS = 7.6, VCOFINS = 15.2 "
                                 "WHERE ID_ITEM = %1")
                      .arg(normal));
    // This one is taxed by quantity instead of by percentage: 90 x 0.1 = 9.
    banco.Executa(QStringLiteral("UPDATE NF_ITEM_PIS SET CST = 3, QBCPROD = 90, VALIQPROD = 0.1, VPIS = 9 "
                                 "WHERE ID_ITEM = %1")
                      .arg(st));
    // A reduction of 60% leaves 40% of each rate: 0.1 becomes 0.04, 0.05 becomes 0.02 and 0.9
    // becomes 0.36. The selective tax is 200 x 1% = 2.
    banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_IBSCBS (ID_ITEM, CST, CCLASSTRIB, VBC, PIBSUF, VIBSUF, PIBSMUN, "
                                 "VIBSMUN, VIBS, PCBS, VCBS, PRED_IBS, PALIQEFET_IBSUF, PALIQEFET_IBSMUN, PRED_CBS, "
                                 "PALIQEFET_CBS, IS_CST, IS_CCLASSTRIB, IS_VBC, IS_PALIQ, IS_VALOR) VALUES "
                                 "(%1, 200, '200001', 200, 0.1, 0.2, 0.05, 0.1, 0.3, 0.9, 1.8, 60, 0.04, 0.02, 60, "
                                 "0.36, 0, '000001', 200, 1, 2)")
                      .arg(normal));
    banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_COMB (ID_ITEM, CPRODANP, DESCANP, PGLP, PGNN, PGNI, VPART, PBIO, "
                                 "CODIF, QTEMP, UFCONS, CIDE_QBCPROD, CIDE_VALIQPROD, CIDE_VCIDE) VALUES "
                                 "(%1, 320102001, 'GASOLINA C COMUM', 0, 0, 0, 0, 27, '123', 1, 'SP', 1, 0.1, 0.1)")
                      .arg(st));
    const QString chave = QStringLiteral("35240112345678000195550010000000071000000072");
    // The five kinds of reference follow: 1 and 4 are identified by a key, 2 and 3 by the data of
    // the paper note, and 5 by the data of the fiscal printer.
    banco.Executa(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CHAVE) VALUES (%1, 1, '%2')").arg(id).arg(chave));
    banco.Executa(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CUF, AAMM, CNPJCPF, MODELO, SERIE, NNF) VALUES "
                                 "(%1, 2, 35, '2401', '11222333000181', '01', 1, 55)")
                      .arg(id));
    banco.Executa(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CUF, AAMM, CNPJCPF, IE, MODELO, SERIE, NNF) VALUES "
                                 "(%1, 3, 35, '2402', '52998224725', '110042490114', '04', 2, 66)")
                      .arg(id));
    banco.Executa(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CHAVE) VALUES (%1, 4, '%2')")
                      .arg(id)
                      .arg(QStringLiteral("35240112345678000195570010000000081000000080")));
    banco.Executa(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, ECF_MODELO, NECF, NCOO) VALUES "
                                 "(%1, 5, '2D', '001', '000123')")
                      .arg(id));
    banco.Executa(QStringLiteral("INSERT INTO NF_VOL (ID_NF, QVOL, ESP, MARCA, NVOL, PESOL, PESOB) VALUES "
                                 "(%1, 3, 'CAIXA', 'BOA', '1-3', 12.5, 13.25)")
                      .arg(id));
    // Two instalments of 165 add up to the net invoice value of 330.
    banco.Executa(QStringLiteral("INSERT INTO NF_DUP (ID_NF, NDUP, DVENC, VDUP) VALUES (%1, '001', '2027-01-10', 165)")
                      .arg(id));
    banco.Executa(QStringLiteral("INSERT INTO NF_DUP (ID_NF, NDUP, DVENC, VDUP) VALUES (%1, '002', '2027-02-10', 165)")
                      .arg(id));
    // Cash of 100 and card of 232 make 332; less the change of 0.5, that is the note total of
    // 331.5.
    Pag(id, 1, QStringLiteral("100"), QStringLiteral("0.5"));
    // Inserted directly because Pag does not cover the card columns.
    banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG, TBAND, CAUT, CNPJ_CREDENC, XPAG) VALUES "
                                 "(%1, 3, 232, 2, 'AUT123', '11222333000181', 'CARTAO')")
                      .arg(id));
    // One row for each NCM in the note, so both items contribute to the approximate taxes.
    banco.Executa(QStringLiteral("INSERT INTO IBPT (NCM, DESCR, FED, EST) VALUES ('22021000', 'AGUA', 10, 20)"));
    banco.Executa(QStringLiteral("INSERT INTO IBPT (NCM, DESCR, FED, EST) VALUES ('27101259', 'GASOLINA', 15, 25)"));
    GravaConfig(QStringLiteral("RESP_TEC_CNPJ"), QStringLiteral("11.222.333/0001-81"));
    GravaConfig(QStringLiteral("RESP_TEC_CONTATO"), QStringLiteral("ANA SUPORTE"));
    GravaConfig(QStringLiteral("RESP_TEC_EMAIL"), QStringLiteral("suporte@exemplo.com.br"));
    GravaConfig(QStringLiteral("RESP_TEC_FONE"), QStringLiteral("(11) 3333-4444"));

    // A emissão num instante fixo, o mesmo em qualquer fuso da máquina.
    nfe = std::make_unique<TDoxNFe>();
    // The steps of Monta are repeated here because it would use local time, and the offset written
    // in the XML would then vary with the machine.
    ConfiguraNFe(*nfe, 55);
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    PreencheNFe(*nfe, nf, QDateTime(QDate(2026, 12, 13), QTime(10, 0), QTimeZone::utc()));
    QString xml = nfe->NotasFiscais().Items(0).GerarXML();
    // The version text is replaced by a constant, already present in the stored file, so a new
    // program version does not break the comparison.
    xml.replace(QRegularExpression(QStringLiteral("<verProc>[^<]*</verProc>")),
                QStringLiteral("<verProc>Velmarde</verProc>"));
    const QString arquivo = PastaFontes() + QStringLiteral("/tests/bridge/dados/nfe_completa.xml");
    QFile guardado(arquivo);
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    // Trimming both sides keeps a final line break in the stored file from counting as a
    // difference.
    const QString esperado = QString::fromUtf8(guardado.readAll()).trimmed();
    // Uma linha por elemento, para que a diferença aponte o grupo.
    auto linhas = [](QString x) { return x.replace(QStringLiteral("><"), QStringLiteral(">\n<")).split(u'\n'); };
    const QStringList obtidas = linhas(xml.trimmed()), esperadas = linhas(esperado);
    // The loop goes up to the longer list, and value gives an empty string past the end, so
    // missing or extra elements also fail. It stops at the first difference, since one extra line
    // would shift all those after it.
    for (int i = 0; i < std::max(obtidas.size(), esperadas.size()); ++i)
        ASSERT_EQ(obtidas.value(i).toStdString(), esperadas.value(i).toStdString()) << "linha " << i + 1;
}

}  // namespace preenche_nf_test
