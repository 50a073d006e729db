// Registro do cabeçalho do MDF-e (padrões e limpeza dos setters) e o registro
// de resposta da ponte.
#include "issuing/mdfe/dbo.mdf.h"
#include "issuing/mdfe/dbo.mdf_retorno.h"
#include "tests/issuing_mdfe/MDFTeste.h"

namespace mdf_registro_test {

namespace {

// The tests here work only on records in memory; they save no manifest and read none back.
class RegistroMDF : public TesteComDialogos {};

TEST_F(RegistroMDF, PadroesDeUmRegistroNovo)
{
    const std::shared_ptr<IMDF> m = NovoMDF();
    EXPECT_EQ(m->GetID(), 0);
    EXPECT_EQ(m->GetMODELO(), 58);
    EXPECT_EQ(m->GetSERIE(), 1);
    EXPECT_EQ(m->GetTPEMIT(), 2);
    EXPECT_EQ(m->GetMODAL(), 1);
    EXPECT_EQ(m->GetTPAMB(), 0);
    EXPECT_EQ(m->GetTPEMIS(), 1);
    EXPECT_EQ(m->GetVEIC_TPROD(), 1);
    EXPECT_EQ(m->GetVEIC_TPCAR(), 0);
    EXPECT_EQ(m->GetCUNID(), 1);
    EXPECT_EQ(m->GetSITUACAO(), 0);
    EXPECT_EQ(m->GetQCARGA(), Currency());
    // An unset date is an invalid QDateTime, not a placeholder date, so readers must test
    // isValid().
    EXPECT_FALSE(m->GetDHINIVIAGEM().isValid());
    EXPECT_TRUE(m->GetCHAVE().isEmpty());
}

TEST_F(RegistroMDF, SettersDeTextoLimpamComoAColuna)
{
    const std::shared_ptr<IMDF> m = NovoMDF();
    const QString chave = QStringLiteral("41250112345678000190580010000001231000001234");
    // Dropping the spaces, dots and hyphen leaves exactly the 44 digits of chave, so nothing is
    // cut here.
    m->SetCHAVE(QStringLiteral("4125 0112.3456.7800 0190-5800 1000 0001 2310 0000 1234"));
    EXPECT_EQ(m->GetCHAVE(), chave);
    // O prefixo de atributo fica (letras e dígitos) e leva os últimos 4 dígitos.
    m->SetCHAVE(QStringLiteral("MDFe") + chave);
    // The cut to 44 characters comes after cleaning: 4 upper-cased letters plus 40 digits.
    EXPECT_EQ(m->GetCHAVE(), QStringLiteral("MDFE") + chave.left(40));

    m->SetUFINI(QStringLiteral("  pr "));
    EXPECT_EQ(m->GetUFINI(), QStringLiteral("PR"));
    // Text without a single digit cleans down to empty.
    m->SetRNTRC(QStringLiteral("sem número"));
    EXPECT_EQ(m->GetRNTRC(), QString());
    // Only digits count here: 123456789 remains, then the limit of 8 drops the 9.
    m->SetRNTRC(QStringLiteral("RNTRC 1234-5678-9"));
    EXPECT_EQ(m->GetRNTRC(), QStringLiteral("12345678"));
    m->SetVEIC_PLACA(QStringLiteral("abc-1d23"));
    EXPECT_EQ(m->GetVEIC_PLACA(), QStringLiteral("ABC1D23"));
    m->SetCIOT_CNPJCPF(QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(m->GetCIOT_CNPJCPF(), QStringLiteral("12345678000190"));
    m->SetNPROT(QStringLiteral("941 250 000 012 345"));
    EXPECT_EQ(m->GetNPROT(), QStringLiteral("941250000012345"));

    // The text has 14 + 6000 = 6014 characters; swapping & for E keeps that length, and the setter
    // cuts it to 5000.
    m->SetINFCPL(QStringLiteral("Frete & carga ") + QString(6000, QLatin1Char('x')));
    EXPECT_EQ(m->GetINFCPL().size(), 5000);
    EXPECT_TRUE(m->GetINFCPL().startsWith(QStringLiteral("FRETE E CARGA XXX")));

    // XML must come back untouched, with its lower case, double spaces, & and more than 20000
    // characters, since changing signed content would break its signature.
    const QString xml = QStringLiteral("<mdfeProc versao=\"3.00\">  & ") + QString(20000, QLatin1Char('a')) +
                        QStringLiteral("</mdfeProc>");
    m->SetXML(xml);
    m->SetXML_CANCELADO(xml);
    m->SetXML_ENCERRADO(xml);
    EXPECT_EQ(m->GetXML(), xml);
    EXPECT_EQ(m->GetXML_CANCELADO(), xml);
    EXPECT_EQ(m->GetXML_ENCERRADO(), xml);
}

TEST_F(RegistroMDF, RetornoZeradoContaComoRejeicaoSemResposta)
{
    TRetornoMDF r;
    // Fields get non-default values first, so the checks below prove that LimpaRetornoMDF
    // overwrites them.
    r.Sucesso = true;
    r.Situacao = 2;
    r.cStat = 100;
    r.xMotivo = QStringLiteral("Autorizado o uso do MDF-e");
    r.Encerrado = true;
    r.EncCMun = 4106902;
    LimpaRetornoMDF(r);
    EXPECT_FALSE(r.Sucesso);
    // The cleared state is 3, not 0: gravaRetorno accepts only 2, 3 or 5, and a rejected manifest
    // can be transmitted again.
    EXPECT_EQ(r.Situacao, 3);
    EXPECT_EQ(r.cStat, 0);
    EXPECT_TRUE(r.xMotivo.isEmpty());
    EXPECT_FALSE(r.Encerrado);
    EXPECT_EQ(r.EncCMun, 0);
    EXPECT_FALSE(r.DataAutorizacao.isValid());
}

} // namespace

}  // namespace mdf_registro_test
