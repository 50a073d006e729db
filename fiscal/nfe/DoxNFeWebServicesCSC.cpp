// Administração do CSC da NFC-e e a chamada genérica a um web service.
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "fiscal/nfe/pcnAdmCSCNFCe.h"

// ---------------------------------------------------------------- TAdministrarCSCNFCe

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TDoxNFe* AOwner)
    : TNFeWebService(AOwner)
{
    // The qualified name binds the call to this class's version, so an override in a further
    // derived class does not run during construction.
    TAdministrarCSCNFCe::Clear();
}

void TAdministrarCSCNFCe::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stAdmCSCNFCe;
    FPLayout = TLayOut::LayAdministrarCSCNFCe;
    SufixoEnvio = QStringLiteral("ped-csc");
    SufixoResposta = QStringLiteral("csc");
    // Each call replaces the result object and destroys the previous one, so references taken from
    // it earlier must not be kept across a Clear.
    FRetAdmCSCNFCe = std::make_unique<TRetAdmCSCNFCe>();
}

void TAdministrarCSCNFCe::InicializarServico()
{
    TNFeWebService::InicializarServico();
    // Este serviço leva o cabeçalho SOAP mesmo no leiaute 4.00.
    ElementoCabecalho = QStringLiteral("nfeCabecMsg");
}

void TAdministrarCSCNFCe::DefinirServicoEAction()
{
    // Servico has to be set first because the action is built from it, ending in
    // "CscNFCe/admCscNFCe".
    Servico = GerarUrlWsdl() + QStringLiteral("CscNFCe");
    SoapAction = Servico + QStringLiteral("/admCscNFCe");
}

void TAdministrarCSCNFCe::DefinirDadosMsg()
{
    TAdmCSCNFCe adm;
    adm.tpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
    adm.raizCNPJ = RaizCNPJ;
    adm.indOp = indOp;
    adm.idCsc = idCsc;
    adm.codigoCsc = codigoCsc;
    adm.versao = VersaoServico;
    DadosMsg = adm.GerarXML();
}

bool TAdministrarCSCNFCe::TratarResposta()
{
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("admCscNFCeResult"));
    VerificarResposta();
    // The reference relies on Clear having created the object, which the constructor ensures.
    TRetAdmCSCNFCe& r = *FRetAdmCSCNFCe;
    r.XmlRetorno = RespostaServico;
    r.LerXml();
    Mensagem = r.xMotivo;
    // Both ends of the range count as success: 150 and 153 give true, 149 and 154 give false.
    // Mensagem is filled in either case.
    return r.cStat >= 150 && r.cStat <= 153;
}

QString TAdministrarCSCNFCe::GerarMsgLog()
{
    const TRetAdmCSCNFCe& r = *FRetAdmCSCNFCe;
    // The multi-argument arg() substitutes in one pass, so a "%1" inside xMotivo stays literal. It
    // takes only strings, hence the conversion of cStat.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nStatus Código: %3 \r\nStatus Descrição: %4 \r\n")
        .arg(r.versao, TipoAmbienteToStr(r.tpAmb), QString::number(r.cStat), r.xMotivo);
}

QString TAdministrarCSCNFCe::GerarMsgErro(const std::exception&)
{
    return TextoServicoInoperante(QStringLiteral("WebService Administrar CSC da NFC-e:"));
}

// ---------------------------------------------------------------- TNFeEnvioWebService

TNFeEnvioWebService::TNFeEnvioWebService(TDoxNFe* AOwner)
    : TNFeWebService(AOwner)
{
    TNFeEnvioWebService::Clear();
}

void TNFeEnvioWebService::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stEnvioWebService;
    VersaoDados.clear();
}

void TNFeEnvioWebService::DefinirURL()
{
    URL = URLEnvio;
}

void TNFeEnvioWebService::DefinirServicoEAction()
{
    // Reverses the usual derivation: SoapAction must already hold its value here, and GerarMsgErro
    // later shows it through Servico.
    Servico = SoapAction;
}

void TNFeEnvioWebService::DefinirDadosMsg()
{
    // The XML goes out as supplied in XMLEnvio, with no building step here.
    DadosMsg = XMLEnvio;
}

bool TNFeEnvioWebService::TratarResposta()
{
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("Body"));
    VerificarResposta();
    // No status code is interpreted, so true means only that the steps above finished without
    // throwing.
    return true;
}

QString TNFeEnvioWebService::GerarMsgErro(const std::exception&)
{
    return TextoServicoInoperante(QStringLiteral("WebService: ") + Servico);
}

QString TNFeEnvioWebService::GerarVersaoDadosSoap()
{
    return VersaoDadosSoap(VersaoDados);
}
