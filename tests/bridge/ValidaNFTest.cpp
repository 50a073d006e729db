// Conferência da NF gravada antes da transmissão: linhas exatas e a ordem
// das regras quebradas, por família, e os arredondamentos dos totais.
#include "tests/bridge/PonteApoio.h"

#include "bridge/QuorDoxValidaNF.h"
#include "issuing/nfe/model.nf.h"

namespace valida_nf_test {

namespace {

class ValidaNFTeste : public TestePonte {
protected:
    void SetUp() override
    {
        TestePonte::SetUp();
        EmpresaCompleta();
    }

    QStringList Linhas(int id)
    {
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(id, nf);
        QString msg;
        const bool ok = ValidaNF(nf, msg);
        if (ok) {
            EXPECT_TRUE(msg.isEmpty());
            return {};
        }
        EXPECT_TRUE(msg.startsWith(QStringLiteral("A NF não pode ser transmitida:\r\n\r\n"))) << msg.toStdString();
        EXPECT_TRUE(msg.endsWith(QStringLiteral("\r\n")));
        QStringList l = msg.mid(34).split(QStringLiteral("\r\n"));
        l.removeAll(QString());
        return l;
    }
};

} // namespace

TEST_F(ValidaNFTeste, NotaBoaPassaSemMensagem)
{
    EXPECT_EQ(Linhas(NFCe()), QStringList());
}

TEST_F(ValidaNFTeste, CabecalhoEEmpresaNaOrdemDaTabela)
{
    const int id = InsereNF(57, QStringLiteral("890"), 0, 0, QStringLiteral("NATOP, VNF, FINNFE"),
                            QStringLiteral("'  ', 0, 1"));
    Config->SetUF(QString());
    Config->SetCodMunic(0);
    Config->SetCNPJ(QString());
    Config->SetRazao(QString());
    EXPECT_EQ(Linhas(id),
              (QStringList{
                  QStringLiteral("- Natureza da operação não preenchida."),
                  QStringLiteral("- Modelo da NF inválido (só 55 ou 65)."),
                  QStringLiteral("- Série da NF fora da faixa do contribuinte (1 a 889 ou 920 a 969) — rejeição 244."),
                  QStringLiteral("- Número da NF (nNF) inválido."),
                  QStringLiteral("- Valor total da NF tem que ser maior que zero."),
                  QStringLiteral("- A NF não tem nenhum item."),
                  QStringLiteral("- A NF não tem forma de pagamento informada."),
                  QStringLiteral("- UF da empresa não preenchida em Configurações."),
                  QStringLiteral("- Código IBGE do município da empresa não preenchido em Configurações."),
                  QStringLiteral("- CNPJ/CPF da empresa não preenchido em Configurações."),
                  QStringLiteral("- Razão social da empresa não preenchida em Configurações."),
              }));
}

TEST_F(ValidaNFTeste, FaixaDaSerie)
{
    const std::pair<const char*, bool> casos[] = {{"0", false},  {"1", true},   {"889", true}, {"890", false},
                                                  {"920", true}, {"969", true}, {"970", false}, {"A", false}};
    for (const auto& [serie, boa] : casos) {
        const int id = NFCe(QStringLiteral("15"), QString::fromLatin1(serie));
        EXPECT_EQ(Linhas(id).isEmpty(), boa) << serie;
    }
}

TEST_F(ValidaNFTeste, RegrasDosItens)
{
    const int id = InsereNF(65, QStringLiteral("1"), ++numero, 0, QStringLiteral("NATOP, VPROD, VNF, FINNFE, CRT"),
                            QStringLiteral("'VENDA', 30, 30, 1, 0"));
    // Item 1: sem descrição, NCM curto, CFOP de 3, CST 60 numa empresa do Simples, sem unidade, quantidade 0.
    banco.Executa(QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, XPROD, NCM, CFOP, UCOM, QCOM, VPROD, VDESC, "
                                 "CSOSN_CST, CEAN, IPI_VALOR) VALUES (%1, 1, ' ', '2202', '510', '', 0, 10, 0, 60, "
                                 "'7891234567890', 1)")
                      .arg(id));
    // Item 2: CST 61 passa; CSOSN não escolhido.
    banco.Executa(QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, XPROD, NCM, CFOP, UCOM, QCOM, VPROD, VDESC, "
                                 "CSOSN_CST, CEANTRIB) VALUES (%1, 2, 'B', '22021000', '5102', 'UN', 1, 10, 0, 61, "
                                 "'SEM GTIN')")
                      .arg(id));
    banco.Executa(QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, XPROD, NCM, CFOP, UCOM, QCOM, VPROD, VDESC, "
                                 "CSOSN_CST) VALUES (%1, 3, 'C', '22021000', '5102', 'UN', 1, 10, 0, -1)")
                      .arg(id));
    Pag(id, 1, QStringLiteral("30"));
    EXPECT_EQ(Linhas(id),
              (QStringList{
                  QStringLiteral("- Item 1: descrição do produto vazia."),
                  QStringLiteral("- Item 1: NCM tem que ter 8 dígitos."),
                  QStringLiteral("- Item 1: CFOP tem que ter 4 dígitos."),
                  QStringLiteral("- Item 1: código 60 é CST (Regime Normal), mas a empresa está como Simples Nacional "
                                 "/ MEI (Configurações > Regime). Ajuste o Regime ou a regra fiscal do produto."),
                  QStringLiteral("- Item 1: unidade comercial não informada."),
                  QStringLiteral("- Item 1: quantidade tem que ser maior que zero."),
                  QStringLiteral("- Item 1: NFC-e não aceita IPI. Use uma regra fiscal sem IPI ou emita NF-e (modelo "
                                 "55)."),
                  QStringLiteral("- Item 1: código de barras (cEAN) inválido — rejeição 611."),
                  QStringLiteral("- Item 3: CST/CSOSN do ICMS não informado."),
              }));

    // Regime normal pela nota (CRT 3): CSOSN 102 é recusado.
    Config->SetRegime(1);
    const int normal = NFCe();
    banco.Executa(QStringLiteral("UPDATE NF SET CRT = 3 WHERE ID = %1").arg(normal));
    const QStringList l = Linhas(normal);
    ASSERT_EQ(l.size(), 2);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("- Item 1: código 102 é CSOSN (Simples Nacional)")));
}

TEST_F(ValidaNFTeste, TotaisArredondadosADuasCasas)
{
    // 10,004 + 5,004 = 10,00 + 5,00 a duas casas: contra 15,01 quebra a regra 28.
    const int id = InsereNF(65, QStringLiteral("1"), ++numero, 0, QStringLiteral("NATOP, VPROD, VNF, FINNFE"),
                            QStringLiteral("'VENDA', 15, 15.01, 1"));
    Item(id, QStringLiteral("10.004"));
    Item(id, QStringLiteral("5.004"));
    Pag(id, 1, QStringLiteral("15.01"));
    EXPECT_EQ(Linhas(id), QStringList{QStringLiteral(
                              "- Total da NF (R$ 15,01) difere da soma dos itens (R$ 15,00) — rejeição 610.")});
}

TEST_F(ValidaNFTeste, PagamentosTrocoEFinalidade)
{
    struct Caso {
        QString vpag, vtroco;
        int tpag;
        QStringList esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("14.999"), QStringLiteral("0"), 1, {}}, // falta menos de meio centavo
        {QStringLiteral("14.995"), QStringLiteral("0"), 1,
         {QStringLiteral("- Pagamentos (R$ 15,00) menores que o total da NF (R$ 15,00) — rejeição 865.")}},
        {QStringLiteral("14.99"), QStringLiteral("0"), 1,
         {QStringLiteral("- Pagamentos (R$ 14,99) menores que o total da NF (R$ 15,00) — rejeição 865.")}},
        {QStringLiteral("20"), QStringLiteral("0"), 1,
         {QStringLiteral("- Pagamentos (R$ 20,00) maiores que o total da NF (R$ 15,00) e o troco não foi informado — "
                         "rejeição 866.")}},
        {QStringLiteral("20"), QStringLiteral("5"), 1, {}},
        {QStringLiteral("20"), QStringLiteral("4"), 1,
         {QStringLiteral("- Troco (R$ 4,00) incorreto: pagamentos (R$ 20,00) menos o troco tem de dar o total da NF "
                         "(R$ 15,00) — rejeição 869.")}},
        {QStringLiteral("15"), QStringLiteral("0"), 90,
         {QStringLiteral("- A NFC-e não aceita a forma SEM PAGAMENTO — rejeição 899.")}},
    };
    for (const Caso& c : casos) {
        const int id = InsereNF(65, QStringLiteral("1"), ++numero, 0, QStringLiteral("NATOP, VPROD, VNF, FINNFE"),
                                QStringLiteral("'VENDA', 15, 15, 1"));
        Item(id, QStringLiteral("15"));
        Pag(id, c.tpag, c.vpag, c.vtroco);
        EXPECT_EQ(Linhas(id), c.esperado) << c.vpag.toStdString() << " troco " << c.vtroco.toStdString();
    }
}

TEST_F(ValidaNFTeste, ConsumidorDaNFCeAcimaDeDezMil)
{
    for (const auto& [vnf, quebra] : {std::pair{QStringLiteral("10000"), false}, {QStringLiteral("10000.01"), true}}) {
        const int id = InsereNF(65, QStringLiteral("1"), ++numero, 0, QStringLiteral("NATOP, VPROD, VNF, FINNFE"),
                                QStringLiteral("'VENDA', %1, %1, 1").arg(vnf));
        Item(id, vnf);
        Pag(id, 1, vnf);
        EXPECT_EQ(Linhas(id).contains(
                      QStringLiteral("- NFC-e acima de R$ 10.000,00 exige o CPF/CNPJ do destinatário.")),
                  quebra)
            << vnf.toStdString();
    }
}

TEST_F(ValidaNFTeste, DevolucaoReferenciasELocais)
{
    // NF-e de devolução com CFOP 1202 em todos os itens dispensa a referência.
    const int dev = InsereNF(55, QStringLiteral("1"), ++numero, 0,
                             QStringLiteral("NATOP, VPROD, VNF, FINNFE, TPNF, DEST_CNPJCPF"),
                             QStringLiteral("'DEVOLUCAO', 10, 10, 4, 0, '52998224725'"));
    banco.Executa(QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, XPROD, NCM, CFOP, UCOM, QCOM, VPROD, VDESC, "
                                 "CSOSN_CST) VALUES (%1, 1, 'A', '22021000', '1202', 'UN', 1, 10, 0, 102)")
                      .arg(dev));
    Pag(dev, 90, QStringLiteral("0"));
    EXPECT_EQ(Linhas(dev), QStringList());

    // Com CFOP 5202 exige a referência; a entrega sem número e sem bairro.
    banco.Executa(QStringLiteral("UPDATE NF_ITENS SET CFOP = '5202' WHERE ID_NF = %1").arg(dev));
    banco.Executa(QStringLiteral("UPDATE NF SET ENTREGA_XLGR = 'RUA A', ENTREGA_XMUN = 'SAO PAULO', ENTREGA_CMUN = "
                                 "3550308, ENTREGA_UF = 'SP', ENTREGA_CNPJCPF = '123' WHERE ID = %1")
                      .arg(dev));
    EXPECT_EQ(Linhas(dev),
              (QStringList{QStringLiteral("- NF-e de devolução/retorno exige o documento de origem na aba "
                                          "Referenciados (rejeição 321)."),
                           QStringLiteral("- Local de entrega: número não informado."),
                           QStringLiteral("- Local de entrega: bairro não informado."),
                           QStringLiteral("- Local de entrega: CPF/CNPJ inválido.")}));

    // Duas chaves referenciadas com o referenciamento por item desligado: passa 52-53.
    Config->SetNFDevolucaoRef(0);
    banco.Executa(QStringLiteral("UPDATE NF SET ENTREGA_XLGR = NULL WHERE ID = %1").arg(dev));
    const QString chave = QStringLiteral("35240112345678000195550010000000071000000072");
    banco.Executa(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CHAVE) VALUES (%1, 1, '%2')").arg(dev).arg(chave));
    banco.Executa(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO, CHAVE) VALUES (%1, 1, '%2')").arg(dev).arg(chave));
    banco.Executa(QStringLiteral("INSERT INTO NF_REF (ID_NF, TIPO) VALUES (%1, 2)").arg(dev));
    EXPECT_EQ(Linhas(dev), QStringList{QStringLiteral("- Referenciado 3: NF de papel (modelo 1/1A ou 2) não é mais "
                                                      "aceita pela SEFAZ — rejeição 681. Exclua-o na aba "
                                                      "Referenciados.")});
    Config->SetNFDevolucaoRef(1);
    EXPECT_EQ(Linhas(dev).size(), 2);
}

}  // namespace valida_nf_test
