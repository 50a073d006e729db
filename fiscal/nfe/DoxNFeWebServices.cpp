#include "fiscal/nfe/DoxNFeWebServices.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/pcnConsStatServ.h"
#include "fiscal/engine/pcnRetConsStatServ.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "platform/EstadosBR.h"

#include <algorithm>
#include <cstdlib>

const QString HostAutorizadoraSVRS = QStringLiteral("svrs.rs.gov.br");

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString NAME_SPACE = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

QString FormatDateTimeBr(const QDateTime& dh)
{
    return dh.isValid() ? dh.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

} // namespace

// ---------------------------------------------------------------- TNFeWebService

TNFeWebService::TNFeWebService(TDoxNFe* AOwner)
    : TDFeWebService(AOwner)
    , FPDoxNFe(AOwner)
{
    if (AOwner) FPConfiguracoesNFe = &AOwner->Configuracoes();
    FPLayout = TLayOut::LayNfeStatusServico;
    TNFeWebService::Clear();
}

void TNFeWebService::Clear()
{
    TDFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stIdle;
    // O certificado de cliente vai em toda chamada da NF-e.
    if (FPDoxNFe && FPDoxNFe->SSLSeCriado()) FPDoxNFe->SSL().SetUseCertificateHTTP(true);
}

TpcnModeloDF TNFeWebService::ModeloPelaChave(const QString& chave) const
{
    const QString k = chave.trimmed();
    if (!k.isEmpty()) {
        bool ok = false;
        const TpcnModeloDF modelo = StrToModeloDF(ok, ExtrairModeloChave(k));
        if (ok) return modelo;
    }
    return FPConfiguracoesNFe ? FPConfiguracoesNFe->Geral().ModeloDF() : TpcnModeloDF::moNFe;
}

void TNFeWebService::InicializarServico()
{
    TDFeWebService::InicializarServico();

    // Guardados aqui, devolvidos em FinalizarServico.
    FPSSLTypeAnterior = FPDoxNFe->SSL().SSLType();
    FPElementoCabecalhoAnterior = ElementoCabecalho;

    // Na versão 4.00 o pedido vai sem cabeçalho SOAP.
    if (FPConfiguracoesNFe->Geral().VersaoDF() == TpcnVersaoDF::ve400) ElementoCabecalho.clear();

    FPDoxNFe->SetStatus(FPStatus);
}

void TNFeWebService::FinalizarServico()
{
    TDFeWebService::FinalizarServico();
    FPDoxNFe->SSL().SetSSLType(FPSSLTypeAnterior);
    ElementoCabecalho = FPElementoCabecalhoAnterior;
    FPDoxNFe->SetStatus(TStatusDoxNFe::stIdle);
}

void TNFeWebService::DefinirURL()
{
    double versao = 0;
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    FPDoxNFe->LerServicoDeParams(FPLayout, versao, URL, Servico, SoapAction);
    VersaoServico = QString::number(versao, 'f', 2);
}

QString TNFeWebService::GerarVersaoDadosSoap()
{
    if (VersaoServico.isEmpty()) VersaoServico = FPDoxNFe->LerVersaoDeParams(FPLayout);
    return QStringLiteral("<versaoDados>") + VersaoServico + QStringLiteral("</versaoDados>");
}

// ---------------------------------------------------------------- TNFeStatusServico

TNFeStatusServico::TNFeStatusServico(TDoxNFe* AOwner)
    : TNFeWebService(AOwner)
{
    TNFeStatusServico::Clear();
}

void TNFeStatusServico::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stNFeStatusServico;
    FPLayout = TLayOut::LayNfeStatusServico;
    SufixoEnvio = QStringLiteral("ped-sta");
    SufixoResposta = QStringLiteral("sta");

    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    xObs.clear();
    cStat = 0;
    TMed = 0;
    dhRecbto = QDateTime();
    dhRetorno = QDateTime();

    if (FPConfiguracoesNFe) {
        tpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
        cUF = FPConfiguracoesNFe->WebServices().UFCodigo();
    }
}

void TNFeStatusServico::DefinirServicoEAction()
{
    const TGeralConfNFe& geral = FPConfiguracoesNFe->Geral();
    if (geral.VersaoDF() == TpcnVersaoDF::ve400) {
        // Mantém o que a tabela de serviços deu.
        if (Servico.isEmpty()) Servico = GerarUrlWsdl() + QStringLiteral("NFeStatusServico4");
        if (SoapAction.isEmpty()) SoapAction = Servico + QStringLiteral("/nfeStatusServicoNF");
    } else if (FPConfiguracoesNFe->WebServices().UFCodigo() == 29 && geral.ModeloDF() == TpcnModeloDF::moNFe
               && geral.VersaoDF() == TpcnVersaoDF::ve310 && geral.FormaEmissao() == TDoxTipoEmissao::teNormal) {
        Servico = GerarUrlWsdl() + QStringLiteral("NfeStatusServico");
        SoapAction = Servico + QStringLiteral("/NfeStatusServicoNF");
    } else {
        Servico = GerarUrlWsdl() + QStringLiteral("NfeStatusServico2");
        SoapAction = Servico;
    }
}

void TNFeStatusServico::DefinirDadosMsg()
{
    TConsStatServ cons(VersaoServico, NAME_SPACE, QString(), true);
    cons.tpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
    cons.cUF = FPConfiguracoesNFe->WebServices().UFCodigo();
    DadosMsg = cons.GerarXML();
}

bool TNFeStatusServico::TratarResposta()
{
    RespostaServico = SeparaDadosArray({QStringLiteral("nfeStatusServicoNF2Result"),
                                           QStringLiteral("NfeStatusServicoNFResult"), QStringLiteral("nfeResultMsg")},
        RespostaSoap);
    VerificarResposta();

    TRetConsStatServ ret;
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();

    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;

    // A SVRS já devolveu a hora de recebimento uma hora adiantada fora do
    // horário de verão: corrigida quando a diferença para agora passa de 50
    // minutos.
    dhRecbto = ret.dhRecbto;
    if (ret.dhRecbto.isValid() && URL.contains(HostAutorizadoraSVRS, Qt::CaseInsensitive)) {
        const qint64 minutos = std::llabs(ret.dhRecbto.secsTo(QDateTime::currentDateTime()) / 60);
        if (minutos > 50 && !HorarioDeVeraoNaUF(CodigoIBGEParaUF(cUF), ret.dhRecbto))
            dhRecbto = ret.dhRecbto.addSecs(-3600);
    }

    TMed = ret.tMed;
    dhRetorno = ret.dhRetorno;
    xObs = ret.xObs;

    Mensagem = xMotivo + CRLF + xObs;

    TWebServicesConf& ws = FPConfiguracoesNFe->WebServices();
    if (ws.AjustaAguardaConsultaRet()) ws.SetAguardarConsultaRet(uint32_t(std::max(TMed, 0)) * 1000u);

    return cStat == 107;
}

QString TNFeStatusServico::GerarMsgLog()
{
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2\r\nVersão Aplicativo: %3 \r\nStatus Código: %4\r\n"
                          "Status Descrição: %5\r\nUF: %6\r\nRecebimento: %7\r\nTempo Médio: %8\r\nRetorno: %9\r\n"
                          "Observação: %10\r\n")
        .arg(versao, TipoAmbienteToStr(tpAmb), verAplic, QString::number(cStat), xMotivo, CodigoIBGEParaUF(cUF),
            FormatDateTimeBr(dhRecbto), QString::number(TMed), FormatDateTimeBr(dhRetorno), xObs);
}

QString TNFeStatusServico::GerarMsgErro(const std::exception&)
{
    return QStringLiteral("WebService Consulta Status serviço:") + CRLF
           + QStringLiteral("- Inativo ou Inoperante tente novamente.");
}

// ---------------------------------------------------------------- TWebServices

TWebServices::TWebServices(TDoxNFe* AOwner)
    : m_Owner(AOwner)
    , m_StatusServico(std::make_unique<TNFeStatusServico>(AOwner))
{
}

TWebServices::~TWebServices() = default;
