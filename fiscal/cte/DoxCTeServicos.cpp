#include "fiscal/cte/DoxCTeServicos.h"

#include <QString>
#include <QStringList>

namespace cte {

namespace {

// Endereços das autorizadoras; as seções de cada estado apontam para a sua.
const char Enderecos[] = R"DOXINI(
[CTe_SVRS_P]
CTeStatusServico_4.00=https://cte.svrs.rs.gov.br/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx
CTeRecepcaoSinc_4.00=https://cte.svrs.rs.gov.br/ws/CTeRecepcaoSincV4/CTeRecepcaoSincV4.asmx
CTeRecepcaoOS_4.00=https://cte.svrs.rs.gov.br/ws/CTeRecepcaoOSV4/CTeRecepcaoOSV4.asmx
CTeRecepcaoGTVe_4.00=https://cte.svrs.rs.gov.br/ws/CTeRecepcaoGTVeV4/CTeRecepcaoGTVeV4.asmx
CTeRecepcaoSimp_4.00=https://cte.svrs.rs.gov.br/ws/CTeRecepcaoSimpV4/CTeRecepcaoSimpV4.asmx
CTeConsultaProtocolo_4.00=https://cte.svrs.rs.gov.br/ws/CTeConsultaV4/CTeConsultaV4.asmx
RecepcaoEvento_4.00=https://cte.svrs.rs.gov.br/ws/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx
URL-QRCode=https://dfe-portal.svrs.rs.gov.br/cte/qrCode

[CTe_SVRS_H]
CTeStatusServico_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx
CTeRecepcaoSinc_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoSincV4/CTeRecepcaoSincV4.asmx
CTeRecepcaoOS_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoOSV4/CTeRecepcaoOSV4.asmx
CTeRecepcaoGTVe_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoGTVeV4/CTeRecepcaoGTVeV4.asmx
CTeRecepcaoSimp_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoSimpV4/CTeRecepcaoSimpV4.asmx
CTeConsultaProtocolo_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeConsultaV4/CTeConsultaV4.asmx
RecepcaoEvento_4.00=https://cte-homologacao.svrs.rs.gov.br/ws/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx
URL-QRCode=https://dfe-portal.svrs.rs.gov.br/cte/qrCode

[CTe_SP_P]
CTeStatusServico_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServicoV4.asmx
CTeRecepcaoSinc_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoSincV4.asmx
CTeRecepcaoOS_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoOSV4.asmx
CTeRecepcaoGTVe_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoGTVeV4.asmx
CTeConsultaProtocolo_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeConsultaV4.asmx
RecepcaoEvento_4.00=https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoEventoV4.asmx
URL-QRCode=https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode

[CTe_SP_H]
CTeStatusServico_4.00=https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServicoV4.asmx
CTeRecepcaoSinc_4.00=https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoSincV4.asmx
CTeRecepcaoOS_4.00=https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoOSV4.asmx
CTeRecepcaoGTVe_4.00=https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoGTVeV4.asmx
CTeConsultaProtocolo_4.00=https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeConsultaV4.asmx
RecepcaoEvento_4.00=https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeRecepcaoEventoV4.asmx
URL-QRCode=https://homologacao.nfe.fazenda.sp.gov.br/CTeConsulta/qrCode

[CTe_AN_P]
RecepcaoEventoAN_4.00=https://www1.cte.fazenda.gov.br/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx
CTeDistribuicaoDFe_1.00=https://www1.cte.fazenda.gov.br/CTeDistribuicaoDFe/CTeDistribuicaoDFe.asmx

[CTe_AN_H]
RecepcaoEventoAN_4.00=https://hom1.cte.fazenda.gov.br/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx
CTeDistribuicaoDFe_1.00=https://hom1.cte.fazenda.gov.br/CTeDistribuicaoDFe/CTeDistribuicaoDFe.asmx
)DOXINI";

// Estado -> autorizadora. MG, MS, MT e PR têm autorizadora própria, sem
// endereço nesta tabela: o arquivo DoxCTeServicos.ini da instalação os dá.
QString Autorizadora(const QString& uf)
{
    if (uf == QLatin1String("SP") || uf == QLatin1String("SVC-SP")) return QStringLiteral("SP");
    if (uf == QLatin1String("AN")) return QStringLiteral("AN");
    if (uf == QLatin1String("MG") || uf == QLatin1String("MS") || uf == QLatin1String("MT")
        || uf == QLatin1String("PR"))
        return uf;
    return QStringLiteral("SVRS");
}

} // namespace

QByteArray DoxCTeServicosIni()
{
    static const QStringList ufs = {QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"),
        QStringLiteral("AP"), QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
        QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"),
        QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"),
        QStringLiteral("RJ"), QStringLiteral("RN"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"),
        QStringLiteral("SC"), QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO"),
        QStringLiteral("SVC-RS"), QStringLiteral("SVC-SP"), QStringLiteral("AN")};
    static const QStringList modelos = {
        QStringLiteral("CTe"), QStringLiteral("CTeOS"), QStringLiteral("GTVe"), QStringLiteral("CTeSimp")};

    // Uma seção por modelo, estado e ambiente, apontando para a autorizadora.
    QString texto = QStringLiteral("; Tabela de serviços do CT-e (modelos 57, 64 e 67).\n");
    for (const QString& modelo : modelos) {
        for (const QString& uf : ufs) {
            const QString destino = Autorizadora(uf);
            for (const char* amb : {"P", "H"}) {
                const QString secao = modelo + QLatin1Char('_') + uf + QLatin1Char('_') + QLatin1String(amb);
                const QString alvo = QStringLiteral("CTe_") + destino + QLatin1Char('_') + QLatin1String(amb);
                if (secao == alvo) continue;
                texto += QLatin1Char('[') + secao + QStringLiteral("]\nUsar=") + alvo + QStringLiteral("\n\n");
            }
        }
    }
    return texto.toUtf8() + QByteArray(Enderecos);
}

} // namespace cte
