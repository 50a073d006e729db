// Conferência do CT-e antes da transmissão (uma linha por regra quebrada,
// todas de uma vez) e a montagem do documento do motor pela linha gravada.
#include "tests/bridge/CTePonteApoio.h"

#include "bridge/QuorDoxCTe.h"
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"

#include <QSet>
#include <QTimeZone>

namespace c_te_validacao_montagem_test {

namespace {

// Checks two steps of the CT-e's way out: ValidaCTe, which lists the broken rules, and MontaCTe,
// which fills the engine's document. The tests store a complete CT-e with CTeCompleto and read it
// back with LeCTe and LeFilhosCTe. The validation tests then spoil the copies in memory and
// compare the message lines. The assembly tests prepare the stored rows instead and look at what
// lands in the component's Conhecimentos. Company data come from the shared Config, so a change to
// it affects the checks that follow in the same test.
const QString Cabeca = QStringLiteral("O CT-e não pode ser transmitido:\r\n\r\n");

// Turns the validator's single text into a list, so a test compares wording, order and number of
// lines at once; an unexpected extra line fails just like a missing one.
class CTeValidacaoTeste : public CTePonteTeste {
protected:
    // Linhas da mensagem (sem o cabeçalho); vazia quando passou.
    QStringList Linhas(const ICT& ct, const TFilhosCTe& filhos)
    {
        QString msg;
        const bool ok = ValidaCTe(ct, filhos, msg);
        // The return value and the message have to agree: true goes with an empty text and false
        // with at least something to show the user.
        EXPECT_EQ(ok, msg.isEmpty());
        if (ok) return {};
        EXPECT_TRUE(msg.startsWith(Cabeca)) << msg.toStdString();
        EXPECT_TRUE(msg.endsWith(QStringLiteral("\r\n")));
        // Every line ends in CRLF, the last one too, so a plain split would leave an empty item at
        // the end. SkipEmptyParts drops it and the expected lists can hold just the rules.
        return msg.mid(Cabeca.size()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

TEST_F(CTeValidacaoTeste, UmaLinhaPorRegra)
{
    using Ajuste = std::function<void(ICT&, TFilhosCTe&)>;
    // Each case holds one change to a valid CT-e and the exact lines it must cause; an empty list
    // means it still passes. Limits are tried on both sides: series 889 passes and 890 fails,
    // number 999999999 passes and 1000000000 fails.
    const struct {
        Ajuste ajuste;
        QStringList esperado;
    } casos[] = {
        {[](ICT&, TFilhosCTe&) {}, {}},
        {[](ICT& c, TFilhosCTe&) { c.SetSERIE(889); }, {}},
        {[](ICT& c, TFilhosCTe&) { c.SetNCT(999999999); }, {}},
        {[](ICT& c, TFilhosCTe&) { c.SetMODELO(58); },
         {"- Só o CT-e modelo 57 e o CT-e OS modelo 67 são transmitidos."}},
        {[](ICT& c, TFilhosCTe&) { c.SetSERIE(890); },
         {"- Série fora da faixa aceita pelo Web Service (0 a 889) — rejeição 503."}},
        {[](ICT& c, TFilhosCTe&) { c.SetNCT(1000000000); }, {"- Número do CT-e (nCT) inválido."}},
        {[](ICT& c, TFilhosCTe&) { c.SetCFOP(QStringLiteral("535")); }, {"- CFOP tem que ter 4 dígitos."}},
        {[](ICT& c, TFilhosCTe&) { c.SetMODAL(2); }, {"- Só o modal rodoviário é transmitido nesta versão."}},
        {[](ICT& c, TFilhosCTe&) { c.SetTPAMB(1); },
         {"- O CT-e foi criado no outro ambiente (produção × homologação) e as Configurações estão em HOMOLOGAÇÃO "
          "— rejeição 252. Crie um CT-e novo neste ambiente."}},
        {[](ICT& c, TFilhosCTe&) { c.SetCMUNFIM(330455); },
         {"- Município de fim da prestação: código do IBGE do município não informado (são 7 dígitos)."}},
        {[](ICT& c, TFilhosCTe&) { c.SetTOMA_CNPJCPF(QStringLiteral("112223330001")); },
         {"- Tomador: CPF/CNPJ inválido."}},
        {[](ICT& c, TFilhosCTe&) { c.SetINDIETOMA(1); },
         {"- Tomador marcado como contribuinte do ICMS e sem inscrição estadual."}},
        {[](ICT& c, TFilhosCTe&) {
             // Indicator 9 alone brings the three ICMS sharing lines, as a later case shows.
             // Setting the end state to SP keeps them out, so the filled state registration is the
             // only rule left broken.
             c.SetINDIETOMA(9);
             c.SetTOMA_IE(QStringLiteral("110042490114"));
             c.SetUFFIM(QStringLiteral("SP"));
         },
         {"- Tomador marcado como não contribuinte e com inscrição estadual preenchida."}},
        {[](ICT& c, TFilhosCTe&) { c.SetREM_IE(QStringLiteral("123")); },
         {"- Remetente: inscrição estadual inválida para a UF SP."}},
        {[](ICT& c, TFilhosCTe&) { c.SetREM_IE(QStringLiteral("isento")); }, {}},
        // Participante opcional só com o documento: nome e endereço.
        {[](ICT& c, TFilhosCTe&) { c.SetEXP_CNPJCPF(QStringLiteral("11222333000181")); },
         {"- Expedidor: nome não informado (o leiaute pede de 2 a 60 caracteres).",
          "- Expedidor: logradouro não informado.", "- Expedidor: número não informado.",
          "- Expedidor: bairro não informado.",
          "- Expedidor: código do IBGE do município não informado (são 7 dígitos).",
          "- Expedidor: nome do município não informado.", "- Expedidor: UF não informada.",
          "- Expedidor: CEP não informado (no CT-e o CEP é obrigatório em todo endereço)."}},
        {[](ICT& c, TFilhosCTe&) { c.SetVREC(Currency()); }, {"- Valor a receber não informado."}},
        {[](ICT&, TFilhosCTe& f) {
             // DeBruto takes ten-thousandths: 4999951 is 499.9951, and with 1000 the sum is
             // 1499.9951. That is less than half a cent away from the total of 1500.00, so it must
             // be accepted.
             f.Componentes = {{QStringLiteral("FRETE"), Currency(1000)},
                              {QStringLiteral("PEDAGIO"), Currency::DeBruto(4999951)}};
         },
         {}},
        {[](ICT&, TFilhosCTe& f) {
             // Here the raw value is 499.99 and the sum 1499.99. A whole cent is missing from
             // 1500.00, so the check fails and shows both amounts.
             f.Componentes = {{QStringLiteral("FRETE"), Currency(1000)},
                              {QStringLiteral("PEDAGIO"), Currency::DeBruto(4999900)}};
         },
         {"- Componentes do valor (R$ 1.499,99) não somam o valor total da prestação (R$ 1.500,00). Acerte na aba "
          "Valores da prestação."}},
        {[](ICT&, TFilhosCTe& f) { f.Cargas[0].CUNID = 7; },
         {"- Quantidade 1 da carga: unidade de medida inválida. Exclua a linha e informe de novo."}},
        {[](ICT&, TFilhosCTe& f) { f.Cargas.clear(); },
         {"- A carga não tem nenhuma quantidade informada (o leiaute exige pelo menos uma)."}},
        {[](ICT&, TFilhosCTe& f) { f.Documentos[0].TIPO = 2; },
         {"- Documento 1: é documento de CT-e OS (67) e não pode ir num CT-e 57."}},
        {[](ICT&, TFilhosCTe& f) { f.Documentos[0].CHAVE.chop(1); },
         {"- Documento 1: chave de acesso da NF-e inválida."}},
        {[](ICT&, TFilhosCTe& f) {
             // Type 14 lies outside 07 to 13 and the issue date is never set, so one child row has
             // to produce two lines. The issuer, series and number are filled so that they add
             // none of their own.
             TFilhosCTe::TDocAnt a;
             a.EMIT_CNPJCPF = QStringLiteral("11222333000181");
             a.EMIT_XNOME = QStringLiteral("TRANSPORTADORA ANTERIOR");
             a.EMIT_UF = QStringLiteral("SP");
             a.TIPO = 1;
             a.TPDOC = 14;
             a.SERIE = QStringLiteral("1");
             a.NDOC = QStringLiteral("10");
             f.Anteriores = {a};
         },
         {"- Documento anterior 1: tipo de documento fora do leiaute (07 a 13).",
          "- Documento anterior 1: data de emissão não informada."}},
        {[](ICT& c, TFilhosCTe&) { c.SetICMS_CST(45); },
         {"- Tributação do ICMS não escolhida na aba Tributação ICMS."}},
        {[](ICT& c, TFilhosCTe&) { c.SetICMS_CST(41); }, {}},
        {[](ICT& c, TFilhosCTe&) { c.SetICMS_INDSN(0); },
         {"- ICMS do Simples Nacional: o indicador indSN tem de ser 1."}},
        {[](ICT& c, TFilhosCTe&) {
             // The tax itself is consistent, since 1500 at 12% gives 180. The exempted value of 10
             // is what breaks two rules: the benefit code has 6 characters where 8 are the
             // minimum, and CST 0 has no group in which that value could be sent.
             c.SetICMS_CST(0);
             c.SetICMS_VBC(Currency(1500));
             c.SetICMS_PICMS(Currency(12));
             c.SetICMS_VICMS(Currency(180));
             c.SetICMS_VICMSDESON(Currency(10));
             c.SetICMS_CBENEF(QStringLiteral("SP1234"));
         },
         {"- ICMS: com valor desonerado informado, o código do benefício (cBenef) é obrigatório e tem no mínimo 8 "
          "caracteres.",
          "- ICMS: a tributação escolhida não tem grupo de desoneração no leiaute — o valor desonerado informado não "
          "iria para o XML."}},
        {[](ICT& c, TFilhosCTe&) { c.SetINDIETOMA(9); },
         {"- Partilha do ICMS: base de cálculo da UF de fim não informada. Prestação interestadual para não "
          "contribuinte leva o grupo ICMSUFFim.",
          "- Partilha do ICMS: alíquota interna da UF de fim não informada.",
          "- Partilha do ICMS: alíquota interestadual não informada."}},
        {[](ICT& c, TFilhosCTe&) {
             // A CST of -1 leaves the group switched off even with the classification filled. The
             // 13 of CBS would then be dropped from the XML without notice, which is why the
             // validator has to complain instead of ignoring the group.
             auto g = NovoCTIBSCBS();
             g->SetCST(-1);
             g->SetCCLASSTRIB(QStringLiteral("000001"));
             g->SetVCBS(Currency(13));
             c.SetIBSCBS(g);
         },
         {"- IBS/CBS: há valores preenchidos mas o grupo está desligado (falta o CST ou a classificação tributária). "
          "Nada disso iria para o XML."}},
        {[](ICT& c, TFilhosCTe&) {
             // CST 0 is a real choice, unlike -1, so the group is on and the total is checked:
             // 1500 + 2 of IBS + 13 of CBS = 1515, while the document says 1500.
             auto g = NovoCTIBSCBS();
             g->SetCST(0);
             g->SetCCLASSTRIB(QStringLiteral("000001"));
             g->SetVIBS(Currency(2));
             g->SetVCBS(Currency(13));
             c.SetIBSCBS(g);
             c.SetVTOTDFE(Currency(1500));
         },
         {"- IBS/CBS: o total do documento (R$ 1.500,00) tem de ser o valor da prestação mais o IBS e a CBS (R$ "
          "1.515,00)."}},
        {[](ICT& c, TFilhosCTe&) { c.SetRNTRC(QStringLiteral("1234567")); },
         {"- RNTRC inválido: são 8 dígitos, ou a palavra ISENTO. Preencha na aba Informações complementares (o "
          "padrão vem de Configurações > Fiscal)."}},
        {[](ICT& c, TFilhosCTe&) { c.SetORIGCALC(QStringLiteral("A")); },
         {"- Origem do cálculo do frete: informe pelo menos 2 caracteres, ou deixe em branco."}},
    };
    // One stored CT-e serves all the cases because the changes are made only to the objects in
    // memory and are never written back.
    const int id = CTeCompleto();
    int n = 0;
    for (const auto& c : casos) {
        // The cases have no names; a failure shows the zero-based position in the table.
        SCOPED_TRACE(n++);
        // Both the CT-e and its children are read again for each case. Reusing them would carry
        // one case's broken rule into the next and add lines to it.
        auto ct = LeCTe(id);
        TFilhosCTe filhos = LeFilhosCTe(id);
        c.ajuste(*ct, filhos);
        EXPECT_EQ(Linhas(*ct, filhos), c.esperado);
    }
}

TEST_F(CTeValidacaoTeste, DezRegrasQuebradasDezLinhasEAEmpresa)
{
    // Ten setters, each breaking one rule. Only the number of lines is compared, which is enough
    // to show that the validator goes on after the first error and that no field here brings a
    // second line.
    const int id = CTeCompleto();
    auto ct = LeCTe(id);
    ct->SetSERIE(900);
    ct->SetNCT(0);
    ct->SetCFOP(QString());
    ct->SetNATOP(QString());
    ct->SetTPCTE(1);
    ct->SetMODAL(3);
    ct->SetTPEMIS(5);
    ct->SetVTPREST(Currency());
    ct->SetVREC(Currency());
    ct->SetPROPRED(QString());
    EXPECT_EQ(Linhas(*ct, LeFilhosCTe(id)).size(), 10);

    // Empresa: município de outra UF (226) e regime fora da faixa.
    Config->SetCodMunic(3304557);
    // ValidaCTe receives no company data and takes them from Config, so a CT-e read again without
    // changes now fails. The state is given by the first two digits of the IBGE municipality code,
    // and regime 0 counts as not filled.
    Config->SetRegime(0);
    EXPECT_EQ(Linhas(*LeCTe(id), LeFilhosCTe(id)),
              (QStringList{"- O código IBGE do município da empresa não é da UF informada em Configurações — "
                           "rejeição 226.",
                           "- Regime tributário (CRT) da empresa não preenchido em Configurações."}));
}

TEST_F(CTeValidacaoTeste, CTeOSSemCargaNemRemetenteComAsRegrasDoServico)
{
    const int id = CTeCompleto(67);
    // The untouched model 67 has to pass first; otherwise the lines expected below could not be
    // credited to the three setters.
    EXPECT_EQ(Linhas(*LeCTe(id), LeFilhosCTe(id)), QStringList{});
    auto ct = LeCTe(id);
    ct->SetTPSERV(0);
    // The stored row already has a TAF, so filling the state registration as well makes both
    // alternatives present. The RENAVAM set next has no plate to go with it, which gives the third
    // line.
    ct->SetNROREGESTADUAL(QStringLiteral("1234567890123456789012345"));
    ct->SetVEIC_RENAVAM(QStringLiteral("123"));
    EXPECT_EQ(Linhas(*ct, LeFilhosCTe(id)),
              (QStringList{"- No CT-e OS, só o transporte de pessoas (tpServ = 6) é transmitido nesta versão.",
                           "- Informe o TAF OU o registro estadual do emitente, nunca os dois: no leiaute do CT-e OS "
                           "eles são alternativas.",
                           "- Veículo: informe a placa. Sem ela o grupo do veículo inteiro não vai para o XML, e o "
                           "RENAVAM e a UF digitados seriam perdidos."}));
}

// ------------------------------------------------------------------ montagem

TEST_F(CTeValidacaoTeste, MontagemPelaLinha)
{
    // These values are meant to be cleaned during assembly. The masked phone becomes 1133334444,
    // the six-digit phone and the one-letter trade name come out empty, the ISUF loses its dots,
    // and the state registration is left out because the indicator is 9.
    const int id = CTeCompleto(57, [](ICT& c) {
        c.SetINDIETOMA(9);
        c.SetTOMA_IE(QStringLiteral("110042490114"));
        c.SetTOMA_FONE(QStringLiteral("(11) 3333-4444"));
        c.SetREM_FONE(QStringLiteral("123456"));
        c.SetREM_XFANT(QStringLiteral("A"));
        c.SetDEST_ISUF(QStringLiteral("12.345.678"));
    });
    // Unit 7 is refused by ValidaCTe, but this test goes straight to the assembly, which must
    // still produce the quantity and fall back to uUNIDADE.
    banco.Executa(QStringLiteral("UPDATE CTE_CARGA SET CUNID = 7 WHERE ID_CTE = %1").arg(id));
    // The same issuer appears in three rows in the order paper, electronic, paper. The third has
    // to join the first although the electronic one lies between them, so grouping goes by type
    // and not by neighbouring rows.
    for (const char* sql : {"(ID_CTE, EMIT_CNPJCPF, EMIT_XNOME, EMIT_UF, TIPO, TPDOC, SERIE, NDOC, DEMI) VALUES "
                            "(%1, '11222333000181', 'ANTERIOR', 'SP', 1, 7, '1', '10', '2026-01-02')",
                            "(ID_CTE, EMIT_CNPJCPF, EMIT_XNOME, EMIT_UF, TIPO, CHCTE) VALUES "
                            "(%1, '11222333000181', 'ANTERIOR', 'SP', 2, '35260111222333000181570010000000011000000039')",
                            "(ID_CTE, EMIT_CNPJCPF, EMIT_XNOME, EMIT_UF, TIPO, TPDOC, SERIE, NDOC, DEMI) VALUES "
                            "(%1, '11222333000181', 'ANTERIOR', 'SP', 1, 8, '1', '11', '2026-01-03')"})
        banco.Executa(QStringLiteral("INSERT INTO CTE_DOC_ANT ") + QString::fromLatin1(sql).arg(id));

    // The zone is explicit so the instant does not depend on the machine's own time zone.
    const QDateTime emissao(QDate(2026, 12, 13), QTime(9, 30), QTimeZone("America/Sao_Paulo"));
    auto componente = NovoComponenteCTe(57);
    MontaCTe(*componente, *LeCTe(id), emissao);
    // Each call appends a document to the component instead of replacing the previous one, so two
    // independent readings can be compared side by side.
    MontaCTe(*componente, *LeCTe(id), emissao);
    ASSERT_EQ(componente->Conhecimentos().Count(), 2);
    cte::TCTe& c = componente->Conhecimentos().Items(0).CTe;
    // A mesma linha com a mesma emissão: o mesmo código e o mesmo conteúdo.
    EXPECT_EQ(c.ide.cCT, componente->Conhecimentos().Items(1).CTe.ide.cCT);
    // Equal XML shows that neither the clock nor a new draw enters the assembly; all that varies
    // comes from the row and the emission passed in.
    EXPECT_EQ(componente->Conhecimentos().Items(0).GerarXML(), componente->Conhecimentos().Items(1).GerarXML());
    EXPECT_EQ(c.ide.dhEmi, emissao);
    EXPECT_EQ(c.ide.tpAmb, TDoxTipoAmbiente::taHomologacao);
    EXPECT_EQ(c.ide.toma4.toma, cte::TpcteTomador::tmOutros);
    EXPECT_EQ(c.ide.toma4.IE, QString());
    EXPECT_EQ(c.ide.toma4.fone, QStringLiteral("1133334444"));
    EXPECT_EQ(c.rem.fone, QString());
    EXPECT_EQ(c.rem.xFant, QString());
    EXPECT_EQ(c.dest.ISUF, QStringLiteral("12345678"));
    // The issuer is taken from the configuration and reduced to the bare document number, without
    // the mask.
    EXPECT_EQ(c.Emit.CNPJCPF, Tools->LimpaDoc(Config->GetCNPJ()));
    EXPECT_TRUE(c.ide.verProc.startsWith(QStringLiteral("Velmarde ")));
    ASSERT_EQ(c.infCTeNorm.infCarga.infQ.Count(), 1);
    EXPECT_EQ(c.infCTeNorm.infCarga.infQ.Items(0).cUnid, TUnidMed::uUNIDADE);
    EXPECT_EQ(c.infCTeNorm.infDoc.infNFe.Items(0).chave, ChaveNFe());
    // Um emitente anterior: um grupo com os dois papéis e outro com o eletrônico.
    ASSERT_EQ(c.infCTeNorm.docAnt.emiDocAnt.Count(), 1);
    const auto& emi = c.infCTeNorm.docAnt.emiDocAnt.Items(0);
    ASSERT_EQ(emi.idDocAnt.Count(), 2);
    EXPECT_EQ(emi.idDocAnt.Items(0).idDocAntPap.Count(), 2);
    EXPECT_EQ(emi.idDocAnt.Items(1).idDocAntEle.Count(), 1);
    // Simples Nacional: ICMSSN com CST 90.
    EXPECT_EQ(c.imp.ICMS.SituTrib, TCSTIcms::cstICMSSN);
    EXPECT_EQ(c.imp.ICMS.ICMSSN.CST, TCSTIcms::cst90);
    EXPECT_EQ(c.imp.ICMS.ICMSSN.indSN, 1);
    EXPECT_EQ(c.infCTeNorm.rodo.RNTRC, QStringLiteral("12345678"));

    // CT-e OS: viagem antes da emissão vai com a emissão; fretamento fora da faixa, nenhum.
    const int os = CTeCompleto(67, [](ICT& ct) {
        ct.SetDHVIAGEM(QDateTime(QDate(2026, 12, 1), QTime(6, 0), QTimeZone("America/Sao_Paulo")));
        ct.SetTPFRETAMENTO(5);
    });
    auto componenteOS = NovoComponenteCTe(67);
    MontaCTe(*componenteOS, *LeCTe(os), emissao);
    cte::TCTe& o = componenteOS->Conhecimentos().Items(0).CTe;
    EXPECT_EQ(o.infCTeNorm.rodoOS.infFretamento.dhViagem, emissao);
    EXPECT_EQ(o.infCTeNorm.rodoOS.infFretamento.tpFretamento, cte::TtpFretamento::tfNenhum);
    EXPECT_EQ(o.toma.xNome, QStringLiteral("TOMADOR TESTE SA"));
    EXPECT_EQ(o.infCTeNorm.rodoOS.TAF, QStringLiteral("123456789012"));
}

} // namespace

// O código numérico da chave é sorteado quando o CT-e nasce (nem 3 x nCT nem
// outra conta do número) e fica com ele: montar de novo dá o mesmo código; a
// chave já gravada do CT-e manda no XML refeito.
TEST_F(CTeValidacaoTeste, CodigoNumericoSorteadoUmaVezPorCTe)
{
    const QDateTime emissao(QDate(2026, 12, 13), QTime(9, 30), QTimeZone("America/Sao_Paulo"));
    QSet<int> codigos;
    int ultimo = 0;
    for (int i = 0; i < 6; ++i) {
        ultimo = CTeCompleto(57);
        const std::shared_ptr<ICT> ct = LeCTe(ultimo);
        SCOPED_TRACE(ct->GetNCT());
        EXPECT_GT(ct->GetCCT(), 0);
        EXPECT_NE(ct->GetCCT(), ct->GetNCT());
        EXPECT_NE(ct->GetCCT(), 3 * ct->GetNCT());
        auto componente = NovoComponenteCTe(57);
        MontaCTe(*componente, *ct, emissao);
        // One assembly uses the object already in hand and the other a new reading. Both must
        // carry the stored code, which proves that it lives in the row.
        MontaCTe(*componente, *LeCTe(ultimo), emissao);
        ASSERT_EQ(componente->Conhecimentos().Count(), 2);
        EXPECT_EQ(componente->Conhecimentos().Items(0).CTe.ide.cCT, ct->GetCCT());
        EXPECT_EQ(componente->Conhecimentos().Items(1).CTe.ide.cCT, ct->GetCCT());
        codigos << ct->GetCCT();
    }
    // Seis sorteios de 8 algarismos iguais só por defeito.
    EXPECT_GT(codigos.size(), 1);

    // Chave gravada deste CT-e (modelo, série e número dele): o código dela.
    const std::shared_ptr<ICT> ct = LeCTe(ultimo);
    // The pieces add up to 22 + 3 + 9 + 1 + 8 + 1 = 44 characters. Series and number are padded
    // with zeros because the code is found by its position, and they must match this CT-e.
    const QString chave = QStringLiteral("4126121122233300018157") + QString::number(ct->GetSERIE()).rightJustified(3, '0') +
                          QString::number(ct->GetNCT()).rightJustified(9, '0') + QStringLiteral("1") +
                          QStringLiteral("87650123") + QStringLiteral("0");
    ASSERT_EQ(chave.size(), 44);
    banco.Executa(QStringLiteral("UPDATE CTE SET CHAVE = '%1' WHERE ID = %2").arg(chave).arg(ultimo));
    auto componente = NovoComponenteCTe(57);
    MontaCTe(*componente, *LeCTe(ultimo), emissao);
    // The code drawn at creation is still in the row, yet the eight digits inside the stored key
    // win.
    EXPECT_EQ(componente->Conhecimentos().Items(0).CTe.ide.cCT, 87650123);
}

}  // namespace c_te_validacao_montagem_test
