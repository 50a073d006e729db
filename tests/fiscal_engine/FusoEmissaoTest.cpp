// Data e hora dos documentos: o instante verdadeiro no fuso do estado do
// emitente (ou no deslocamento manual configurado), qualquer que seja o fuso
// da máquina, nas datas escritas, no ano e mês da chave, nos eventos e na
// releitura de um documento.
#include "fiscal/engine/DoxDFeConfiguracoes.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/DoxDFeWebService.h"
#include "fiscal/nfe/pcnEnvEventoNFe.h"
#include "fiscal/nfe/pcnNFeR.h"
#include "fiscal/nfe/pcnNFeW.h"
#include "tests/fiscal_nfe/NFeXmlApoioTeste.h"
#include "tests/support/FusoDaMaquina.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/TextoNasFalhas.h"

namespace {

// Configuração de fuso do processo trocada enquanto vive.
class TFusoConfigurado {
public:
    TFusoConfigurado(TTimeZoneModoDeteccao modo, const QString& texto) : m_antigo(TimeZoneConfProcesso())
    {
        TTimeZoneConf conf;
        conf.ModoDeteccao = modo;
        conf.TimeZoneStr = texto;
        DefinirTimeZoneConfProcesso(conf);
    }
    ~TFusoConfigurado() { DefinirTimeZoneConfProcesso(m_antigo); }

private:
    TTimeZoneConf m_antigo;
};

const char* const ZonasDaMaquina[] = {"UTC", "Asia/Tokyo", "America/Sao_Paulo", "America/Rio_Branco",
                                      "Pacific/Kiritimati"};

// O mesmo instante nas três formas em que pode chegar.
QList<QDateTime> FormasDoInstante(const QDateTime& utc)
{
    return {utc.toLocalTime(), utc, utc.toOffsetFromUtc(9 * 3600)};
}

} // namespace

TEST(FusoEmissao, InstanteNoFusoDoEstadoEmQualquerMaquina)
{
    // 10/03/2025 17:05:09 UTC.
    const QDateTime utc(QDate(2025, 3, 10), QTime(17, 5, 9), QTimeZone::utc());
    struct Caso {
        int cUF;
        const char* esperado;
    } casos[] = {
        {35, "2025-03-10T14:05:09-03:00"}, // SP
        {26, "2025-03-10T14:05:09-03:00"}, // PE
        {13, "2025-03-10T13:05:09-04:00"}, // AM
        {51, "2025-03-10T13:05:09-04:00"}, // MT
        {12, "2025-03-10T12:05:09-05:00"}, // AC
    };
    for (const char* zona : ZonasDaMaquina) {
        TFusoDaMaquina maquina(zona);
        for (const QDateTime& forma : FormasDoInstante(utc)) {
            for (const Caso& c : casos) {
                SCOPED_TRACE(std::string(zona) + " forma " + std::to_string(int(forma.timeSpec())) + " cUF "
                             + std::to_string(c.cUF));
                EXPECT_EQ(DataHoraComFusoUF(forma, c.cUF), QString::fromLatin1(c.esperado));
                EXPECT_EQ(DataHoraNoFusoUF(forma, c.cUF), utc);
            }
        }
        // O agora do estado é o agora verdadeiro, com o deslocamento do estado.
        const QDateTime antes = QDateTime::currentDateTimeUtc();
        const QDateTime agora = AgoraNoFusoUF(12);
        EXPECT_EQ(agora.offsetFromUtc(), -5 * 3600) << zona;
        EXPECT_LE(qAbs(antes.secsTo(agora)), 60) << zona;
    }
}

TEST(FusoEmissao, AnoEMesDaChaveNaViradaDoMes)
{
    // 01/04/2025 02:30 UTC: ainda é março em SP e no Acre, já é abril em Tóquio.
    const QDateTime utc(QDate(2025, 4, 1), QTime(2, 30), QTimeZone::utc());
    const QString cnpj = QStringLiteral("11222333000181");
    for (const char* zona : ZonasDaMaquina) {
        TFusoDaMaquina maquina(zona);
        for (const QDateTime& forma : FormasDoInstante(utc)) {
            SCOPED_TRACE(std::string(zona) + " forma " + std::to_string(int(forma.timeSpec())));
            EXPECT_EQ(MontarChaveAcesso(35, cnpj, 1, forma, 1, 1, 5, 65).mid(2, 4), QStringLiteral("2503"));
            EXPECT_EQ(MontarChaveAcesso(12, cnpj, 1, forma, 1, 1, 5, 65).mid(2, 4), QStringLiteral("2503"));
        }
    }
    // Com o deslocamento manual de +01:00 o mesmo instante já é abril.
    TFusoConfigurado manual(TTimeZoneModoDeteccao::tzManual, QStringLiteral("+01:00"));
    EXPECT_EQ(MontarChaveAcesso(35, cnpj, 1, utc, 1, 1, 5, 65).mid(2, 4), QStringLiteral("2504"));
}

TEST(FusoEmissao, DeslocamentoManualValeQuandoDefinido)
{
    const QDateTime utc(QDate(2025, 3, 10), QTime(17, 5, 9), QTimeZone::utc());
    TFusoDaMaquina maquina("Asia/Tokyo");
    struct Caso {
        TTimeZoneModoDeteccao modo;
        const char* texto;
        const char* esperado;
    } casos[] = {
        {TTimeZoneModoDeteccao::tzManual, "-02:00", "2025-03-10T15:05:09-02:00"},
        {TTimeZoneModoDeteccao::tzManual, "-0400", "2025-03-10T13:05:09-04:00"},
        {TTimeZoneModoDeteccao::tzManual, " -5 ", "2025-03-10T12:05:09-05:00"},
        // Manual sem texto válido, ou outro modo: o fuso do estado.
        {TTimeZoneModoDeteccao::tzManual, "", "2025-03-10T14:05:09-03:00"},
        {TTimeZoneModoDeteccao::tzManual, "Brasília", "2025-03-10T14:05:09-03:00"},
        {TTimeZoneModoDeteccao::tzManual, "-25:00", "2025-03-10T14:05:09-03:00"},
        {TTimeZoneModoDeteccao::tzSistema, "-02:00", "2025-03-10T14:05:09-03:00"},
        {TTimeZoneModoDeteccao::tzPCN, "-02:00", "2025-03-10T14:05:09-03:00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        TFusoConfigurado conf(c.modo, QString::fromUtf8(c.texto));
        EXPECT_EQ(DataHoraComFusoUF(utc, 35), QString::fromLatin1(c.esperado));
        // A configuração dada diretamente vale sobre a do processo.
        TTimeZoneConf propria;
        EXPECT_EQ(DataHoraComFusoUF(utc, 35, propria), QStringLiteral("2025-03-10T14:05:09-03:00"));
    }
}

TEST(FusoEmissao, NFeEscritaNaMaquinaEmOutroFuso)
{
    // O instante de emissão 10/03/2025 17:05 UTC, dado como a hora local de
    // cada máquina: dhEmi, dhSaiEnt e a chave saem iguais em todas.
    const QDateTime emissao(QDate(2025, 3, 10), QTime(17, 5), QTimeZone::utc());
    for (const char* zona : ZonasDaMaquina) {
        SCOPED_TRACE(zona);
        TFusoDaMaquina maquina(zona);
        TNFe nfe;
        ApoioNFeXml::MontarNFe(nfe);
        nfe.Ide.dEmi = emissao.toLocalTime();
        nfe.Ide.dSaiEnt = emissao.addSecs(3600).toLocalTime();
        ApoioNFeXml::TEscritorTeste escritor(nfe);
        escritor.GerarXml();
        const QString xml = escritor.Xml();
        EXPECT_TRUE(xml.contains(QStringLiteral("<dhEmi>2025-03-10T14:05:00-03:00</dhEmi>")));
        EXPECT_TRUE(xml.contains(QStringLiteral("<dhSaiEnt>2025-03-10T15:05:00-03:00</dhSaiEnt>")));
        EXPECT_EQ(escritor.ChaveAcesso.mid(2, 4), QStringLiteral("2503"));

        // Relido e escrito de novo noutra máquina, o texto não muda.
        TFusoDaMaquina outra("Asia/Tokyo");
        TNFe relida;
        TNFeXmlReader leitor(&relida);
        leitor.Arquivo = xml;
        ASSERT_TRUE(leitor.LerXml());
        ApoioNFeXml::TEscritorTeste reescritor(relida);
        reescritor.GerarXml();
        EXPECT_TRUE(reescritor.Xml().contains(QStringLiteral("<dhEmi>2025-03-10T14:05:00-03:00</dhEmi>")));
        EXPECT_EQ(reescritor.ChaveAcesso, escritor.ChaveAcesso);
    }
}
