// Vida do manifesto na SEFAZ: a marca de transmissão (a trava entre
// estações), as respostas da transmissão e da consulta gravadas só nas
// situações de onde partem, e a procura pela chave.
#include "tests/issuing_mdfe/MDFTeste.h"

namespace mdf_retorno_test {

namespace {

const QString Chave = QStringLiteral("35260312345678000190580010000000011000000015");

class MDFRetorno : public TesteMDF {
protected:
    TRetornoMDF Retorno(int situacao, int cStat = 100)
    {
        TRetornoMDF r;
        LimpaRetornoMDF(r);
        r.Situacao = situacao;
        r.cStat = cStat;
        r.xMotivo = QStringLiteral("Autorizado o uso do MDF-e");
        r.Chave = Chave;
        r.nProt = QStringLiteral("935260000012345");
        r.DataAutorizacao = QDateTime(QDate(2026, 3, 10), QTime(10, 11, 12));
        r.XML = QStringLiteral("<mdfeProc>autorizado</mdfeProc>");
        return r;
    }
};

TEST_F(MDFRetorno, MarcaTransmitindoSoUmaVez)
{
    const int id = SalvaNovo();
    const QDateTime primeira(QDate(2026, 3, 10), QTime(9, 0, 1));
    // Cada chamada usa a sua conexão: a segunda vê o que a primeira confirmou.
    EXPECT_TRUE(NovoMDFModel()->marcaTransmitindo(id, primeira));
    EXPECT_FALSE(NovoMDFModel()->marcaTransmitindo(id, primeira.addSecs(60)));
    EXPECT_EQ(SituacaoDe(id), 1);
    EXPECT_EQ(TextoDe(id, QStringLiteral("CAST(DATA_EMISSAO AS VARCHAR(10))")), QStringLiteral("2026-03-10"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("CAST(HORA_EMISSAO AS VARCHAR(13))")).left(8), QStringLiteral("09:00:01"));

    // Rejeitado volta a ser transmissível; autorizado não.
    banco.Executa(QStringLiteral("UPDATE MDFE SET SITUACAO = 3 WHERE ID = %1").arg(id));
    EXPECT_TRUE(NovoMDFModel()->marcaTransmitindo(id, primeira));
    banco.Executa(QStringLiteral("UPDATE MDFE SET SITUACAO = 2 WHERE ID = %1").arg(id));
    EXPECT_FALSE(NovoMDFModel()->marcaTransmitindo(id, primeira));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    EXPECT_FALSE(NovoMDFModel()->marcaTransmitindo(0, primeira));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("MDF-e sem ID para transmitir!")});
}

// Outra estação marcou o mesmo manifesto e ainda não confirmou: esta não o
// leva (false, sem erro), e depois da confirmação da outra também não.
TEST_F(MDFRetorno, MarcaTransmitindoComOutraEstacaoNoMeio)
{
    const int id = SalvaNovo();
    TQuorDB outra;
    outra.Query.SetSQL(
        QStringLiteral("UPDATE MDFE SET SITUACAO = 1 WHERE ID = :ID AND SITUACAO IN (0, 3) RETURNING ID"));
    outra.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
    outra.Query.Open();
    ASSERT_FALSE(outra.Query.Fields(0).IsNull());
    EXPECT_FALSE(NovoMDFModel()->marcaTransmitindo(id, QDateTime::currentDateTime()));
    outra.Conexao.Commit();
    EXPECT_FALSE(NovoMDFModel()->marcaTransmitindo(id, QDateTime::currentDateTime()));
    EXPECT_EQ(SituacaoDe(id), 1);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(MDFRetorno, GravaRetornoSoNasSituacoesDeOrigem)
{
    const int id = SalvaNovo();
    // Situação 4 não é resposta de transmissão: aviso, nada gravado.
    EXPECT_FALSE(NovoMDFModel()->gravaRetorno(id, Retorno(4)));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Situação inválida no retorno da SEFAZ (esperado 2, 3 ou 5)!")});
    EXPECT_EQ(SituacaoDe(id), 0);
    EXPECT_EQ(TextoDe(id, QStringLiteral("CSTAT")), QStringLiteral("<NULL>"));
    dialogos.Limpa();
    EXPECT_FALSE(NovoMDFModel()->gravaRetorno(0, Retorno(2)));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("MDF-e sem ID para gravar o retorno!")});
    dialogos.Limpa();

    // Um manifesto já autorizado nunca é tocado por uma resposta de transmissão.
    const int autorizado = InsereMDF(1, 900, 2, QStringLiteral("CSTAT, XML, NPROT"),
                                     QStringLiteral("100, '<mdfeProc>original</mdfeProc>', '111'"));
    TRetornoMDF rej = Retorno(3, 539);
    rej.XML = QStringLiteral("<outro/>");
    EXPECT_FALSE(NovoMDFModel()->gravaRetorno(autorizado, rej));
    EXPECT_EQ(SituacaoDe(autorizado), 2);
    EXPECT_EQ(TextoDe(autorizado, QStringLiteral("XML")), QStringLiteral("<mdfeProc>original</mdfeProc>"));
    EXPECT_EQ(TextoDe(autorizado, QStringLiteral("CSTAT")), QStringLiteral("100"));

    // Denegação num manifesto transmitindo; motivo vazio grava NULL; a
    // chave de 46 caracteres fica com os 44 primeiros limpos.
    banco.Executa(QStringLiteral("UPDATE MDFE SET SITUACAO = 1 WHERE ID = %1").arg(id));
    TRetornoMDF den = Retorno(5, 301);
    den.xMotivo = QStringLiteral("   ");
    den.Chave = QStringLiteral("NF") + Chave.left(20) + QStringLiteral(".") + Chave.mid(20) + QStringLiteral("99");
    EXPECT_TRUE(NovoMDFModel()->gravaRetorno(id, den));
    EXPECT_EQ(SituacaoDe(id), 5);
    EXPECT_EQ(TextoDe(id, QStringLiteral("CSTAT")), QStringLiteral("301"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("XMOTIVO")), QStringLiteral("<NULL>"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("CHAVE")), (QStringLiteral("NF") + Chave).left(44));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(MDFRetorno, GravaRetornoAutorizadoGuardaTudo)
{
    const int id = SalvaNovo();
    ASSERT_TRUE(NovoMDFModel()->marcaTransmitindo(id, QDateTime::currentDateTime()));
    TRetornoMDF r = Retorno(2);
    r.xMotivo = QStringLiteral("Autorizado o uso do MDF-e & ok");
    EXPECT_TRUE(NovoMDFModel()->gravaRetorno(id, r));
    const std::shared_ptr<IMDF> m = NovoMDFModel()->find(id);
    EXPECT_EQ(m->GetSITUACAO(), 2);
    EXPECT_EQ(m->GetCSTAT(), 100);
    EXPECT_EQ(m->GetXMOTIVO(), QStringLiteral("AUTORIZADO O USO DO MDF-E E OK"));
    EXPECT_EQ(m->GetCHAVE(), Chave);
    EXPECT_EQ(m->GetNPROT(), QStringLiteral("935260000012345"));
    EXPECT_EQ(m->GetDATA_AUTORIZACAO(), QDateTime(QDate(2026, 3, 10), QTime(10, 11, 12)));
    EXPECT_EQ(m->GetXML(), QStringLiteral("<mdfeProc>autorizado</mdfeProc>"));
}

TEST_F(MDFRetorno, GravaConsultaNaoMexeEmRascunhoNemDesfazResultadoDefinitivo)
{
    const int rascunho = SalvaNovo();
    EXPECT_FALSE(NovoMDFModel()->gravaConsulta(rascunho, Retorno(2)));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_EQ(SituacaoDe(rascunho), 0);

    for (int s : {1, 8}) {
        dialogos.Limpa();
        EXPECT_FALSE(NovoMDFModel()->gravaConsulta(rascunho, Retorno(s)));
        EXPECT_EQ(dialogos.Avisos(),
                  QStringList{QStringLiteral("Situação inválida no retorno da consulta (esperado 2, 3, 4, 5, 6 ou 7)!")});
    }
    dialogos.Limpa();
    EXPECT_FALSE(NovoMDFModel()->gravaConsulta(0, Retorno(2)));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("MDF-e sem ID para gravar a consulta!")});

    // Uma consulta "rejeitada" nunca torna editável um manifesto autorizado
    // (o XML assinado e enviado seria trocado numa nova transmissão).
    const int autorizado = InsereMDF(1, 901, 2, QStringLiteral("XML"), QStringLiteral("'<mdfeProc/>'"));
    EXPECT_FALSE(NovoMDFModel()->gravaConsulta(autorizado, Retorno(3, 217)));
    EXPECT_EQ(SituacaoDe(autorizado), 2);
    // Num manifesto transmitindo, a rejeição vale.
    const int transmitindo = InsereMDF(1, 902, 1);
    EXPECT_TRUE(NovoMDFModel()->gravaConsulta(transmitindo, Retorno(3, 217)));
    EXPECT_EQ(SituacaoDe(transmitindo), 3);
}

TEST_F(MDFRetorno, GravaConsultaDeCancelamentoEEncerramento)
{
    const int id = InsereMDF(1, 903, 2, QStringLiteral("NPROT, DATA_AUTORIZACAO, XML"),
                             QStringLiteral("'111222333', '2026-03-01 08:00:00', '<mdfeProc>aut</mdfeProc>'"));
    // Cancelamento: guarda o XML do cancelamento; protocolo, data e XML do
    // manifesto ficam (a resposta não traz documento).
    TRetornoMDF c;
    LimpaRetornoMDF(c);
    c.Situacao = 4;
    c.cStat = 101;
    c.xMotivo = QStringLiteral("Cancelamento de MDF-e homologado");
    c.nProt = QStringLiteral("999");
    c.DataAutorizacao = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    c.XMLCancelado = QStringLiteral("<procEventoMDFe>canc</procEventoMDFe>");
    EXPECT_TRUE(NovoMDFModel()->gravaConsulta(id, c));
    std::shared_ptr<IMDF> m = NovoMDFModel()->find(id);
    EXPECT_EQ(m->GetSITUACAO(), 4);
    EXPECT_EQ(m->GetXML_CANCELADO(), QStringLiteral("<procEventoMDFe>canc</procEventoMDFe>"));
    EXPECT_EQ(m->GetNPROT(), QStringLiteral("111222333"));
    EXPECT_EQ(m->GetDATA_AUTORIZACAO(), QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    EXPECT_EQ(m->GetXML(), QStringLiteral("<mdfeProc>aut</mdfeProc>"));
    EXPECT_EQ(TextoDe(id, QStringLiteral("XML_ENCERRADO")), QStringLiteral("<NULL>"));

    // Encerramento com os quatro valores.
    const int enc = InsereMDF(1, 904, 2);
    TRetornoMDF e;
    LimpaRetornoMDF(e);
    e.Situacao = 6;
    e.cStat = 132;
    e.Encerrado = true;
    e.DataEncerramento = QDateTime(QDate(2026, 3, 5), QTime(17, 30));
    e.EncCMun = 4106902;
    e.EncUF = QStringLiteral(" pr ");
    e.XMLEncerrado = QStringLiteral("<procEventoMDFe>enc</procEventoMDFe>");
    EXPECT_TRUE(NovoMDFModel()->gravaConsulta(enc, e));
    m = NovoMDFModel()->find(enc);
    EXPECT_EQ(m->GetSITUACAO(), 6);
    EXPECT_EQ(m->GetDATA_ENCERRAMENTO(), QDateTime(QDate(2026, 3, 5), QTime(17, 30)));
    EXPECT_EQ(m->GetENC_CMUN(), 4106902);
    EXPECT_EQ(m->GetENC_UF(), QStringLiteral("PR"));
    EXPECT_EQ(m->GetXML_ENCERRADO(), QStringLiteral("<procEventoMDFe>enc</procEventoMDFe>"));

    // Sem Encerrado os dados do encerramento não são gravados.
    const int outro = InsereMDF(1, 905, 2);
    e.Encerrado = false;
    EXPECT_TRUE(NovoMDFModel()->gravaConsulta(outro, e));
    EXPECT_EQ(TextoDe(outro, QStringLiteral("ENC_CMUN")), QStringLiteral("<NULL>"));
    EXPECT_EQ(TextoDe(outro, QStringLiteral("XML_ENCERRADO")), QStringLiteral("<NULL>"));
}

// A consulta que achou outra assinatura na SEFAZ tira o XML guardado: a
// impressão e a exportação não podem usar um documento que não é o autorizado.
TEST_F(MDFRetorno, ConsultaComOutraAssinaturaTiraOXMLGuardado)
{
    const int id = InsereMDF(1, 906, 1, QStringLiteral("XML"), QStringLiteral("'<MDFe>assinado aqui</MDFe>'"));
    TRetornoMDF r = Retorno(2);
    r.XML.clear();
    r.SemArquivo = true;
    EXPECT_TRUE(NovoMDFModel()->gravaConsulta(id, r));
    EXPECT_EQ(SituacaoDe(id), 2);
    EXPECT_EQ(TextoDe(id, QStringLiteral("XML")), QStringLiteral("<NULL>"));

    // Sem a marca, a consulta sem documento não mexe no XML.
    const int outro = InsereMDF(1, 907, 1, QStringLiteral("XML"), QStringLiteral("'<MDFe>assinado aqui</MDFe>'"));
    r.SemArquivo = false;
    EXPECT_TRUE(NovoMDFModel()->gravaConsulta(outro, r));
    EXPECT_EQ(TextoDe(outro, QStringLiteral("XML")), QStringLiteral("<MDFe>assinado aqui</MDFe>"));
}

TEST_F(MDFRetorno, IdPorChave)
{
    const int id = InsereMDF(1, 906, 2, QStringLiteral("CHAVE"), QStringLiteral("'%1'").arg(Chave));
    InsereMDF(1, 907, 2, QStringLiteral("CHAVE"), QStringLiteral("'%1'").arg(Chave));
    auto m = NovoMDFModel();
    EXPECT_EQ(m->idPorChave(Chave), id);
    EXPECT_EQ(m->idPorChave(QStringLiteral("3526 0312.3456 7800 0190 5800 1000 0000 0110 0000 0015")), id);
    EXPECT_EQ(m->idPorChave(Chave.left(43)), 0);
    EXPECT_EQ(m->idPorChave(QStringLiteral("35260312345678000190580010000000011000000099")), 0);
}

} // namespace

}  // namespace mdf_retorno_test
