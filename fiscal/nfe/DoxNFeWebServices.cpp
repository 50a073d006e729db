/*
 * Resolves address, version and SOAP action for the NF-e web service calls, runs the status query
 * and owns the service objects. InicializarServico saves the SSL type and the SOAP header element,
 * and FinalizarServico gives them back, so the two must run as a pair. DefinirURL fills
 * VersaoServico, Servico and SoapAction, which DefinirServicoEAction and DefinirDadosMsg then
 * read. TWebServices builds its services on the same component, so they share its configuration,
 * loaded notes and SSL object. EnviarLote uses two of them in turn, sending first and then asking
 * for the result by receipt.
 */
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "fiscal/nfe/DoxNFeWebServicesApoio.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/pcnConsStatServ.h"
#include "fiscal/engine/pcnRetConsStatServ.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "platform/EstadosBR.h"

#include <algorithm>
#include <cstdlib>

const QString HostAutorizadoraSVRS = QStringLiteral("svrs.rs.gov.br");

using namespace ApoioWSNFe;

namespace {

const QString CRLF = QStringLiteral("\r\n");


} // namespace

// ---------------------------------------------------------------- TNFeWebService

TNFeWebService::TNFeWebService(TDoxNFe* AOwner)
    : TDFeWebService(AOwner)
    , FPDoxNFe(AOwner)
{
    // Without an owner the configuration stays null, which is why Clear and ModeloPelaChave test
    // their pointers; InicializarServico and DefinirURL need a real owner.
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
    // Saved before the 4.00 case below empties it; otherwise FinalizarServico would hand an empty
    // header element to the next call.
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
    // Emptied before the lookup so that nothing from an earlier call survives:
    // DefinirServicoEAction takes an empty Servico or SoapAction to mean that the table gave none.
    // A version of 4 ends up as "4.00".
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
    return VersaoDadosSoap(VersaoServico);
}

// ---------------------------------------------------------------- TNFeStatusServico

TNFeStatusServico::TNFeStatusServico(TDoxNFe* AOwner)
    : TDFeStatusServico<TNFeWebService>(AOwner)
{
    TNFeStatusServico::Clear();
}

void TNFeStatusServico::Clear()
{
    // The base goes first because it resets FPStatus to idle, which the next line replaces.
    TNFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stNFeStatusServico;
    FPLayout = TLayOut::LayNfeStatusServico;
    LimpaStatus(FPConfiguracoesNFe ? &FPConfiguracoesNFe->WebServices() : nullptr);
}

void TNFeStatusServico::DefinirServicoEAction()
{
    const TGeralConfNFe& geral = FPConfiguracoesNFe->Geral();
    if (geral.VersaoDF() == TpcnVersaoDF::ve400) {
        // Mantém o que a tabela de serviços deu.
        if (Servico.isEmpty()) Servico = GerarUrlWsdl() + QStringLiteral("NFeStatusServico4");
        // A service name from the table without an action still gets one: the name plus
        // "/nfeStatusServicoNF".
        if (SoapAction.isEmpty()) SoapAction = Servico + QStringLiteral("/nfeStatusServicoNF");
    } else if (FPConfiguracoesNFe->WebServices().UFCodigo() == 29 && geral.ModeloDF() == TpcnModeloDF::moNFe
               && geral.VersaoDF() == TpcnVersaoDF::ve310 && geral.FormaEmissao() == TDoxTipoEmissao::teNormal) {
        Servico = GerarUrlWsdl() + QStringLiteral("NfeStatusServico");
        SoapAction = Servico + QStringLiteral("/NfeStatusServicoNF");
    } else {
        // Before 4.00 the name and action are built here and replace whatever the table gave.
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

    CopiaResposta(ret);

    // A SVRS já devolveu a hora de recebimento uma hora adiantada fora do
    // horário de verão: corrigida quando a diferença para agora passa de 50
    // minutos.
    if (ret.dhRecbto.isValid() && URL.contains(HostAutorizadoraSVRS, Qt::CaseInsensitive)) {
        // The division drops the remainder: 3059 seconds give 50 and leave the time alone, 3060
        // give 51 and can move it back by 3600 seconds. The correction goes to the member
        // dhRecbto; ret keeps the time as received.
        const qint64 minutos = std::llabs(ret.dhRecbto.secsTo(QDateTime::currentDateTime()) / 60);
        if (minutos > 50 && !HorarioDeVeraoNaUF(CodigoIBGEParaUF(cUF), ret.dhRecbto))
            dhRecbto = ret.dhRecbto.addSecs(-3600);
    }

    Mensagem = xMotivo + CRLF + xObs;

    AjustaEsperaRetorno(FPConfiguracoesNFe->WebServices());

    return cStat == 107;
}

// ---------------------------------------------------------------- TWebServices

TWebServices::TWebServices(TDoxNFe* AOwner)
    : m_Owner(AOwner)
    , m_StatusServico(std::make_unique<TNFeStatusServico>(AOwner))
    , m_Enviar(std::make_unique<TNFeRecepcao>(AOwner, &AOwner->NotasFiscais()))
    , m_Retorno(std::make_unique<TNFeRetRecepcao>(AOwner, &AOwner->NotasFiscais()))
    , m_Recibo(std::make_unique<TNFeRecibo>(AOwner, &AOwner->NotasFiscais()))
    , m_Consulta(std::make_unique<TNFeConsulta>(AOwner, &AOwner->NotasFiscais()))
    , m_EnvEvento(std::make_unique<TNFeEnvEvento>(AOwner, &AOwner->EventoNFe()))
    , m_Inutilizacao(std::make_unique<TNFeInutilizacao>(AOwner))
    , m_ConsultaCadastro(std::make_unique<TNFeConsultaCadastro>(AOwner))
    , m_DistribuicaoDFe(std::make_unique<TDistribuicaoDFe>(AOwner))
    , m_AdministrarCSCNFCe(std::make_unique<TAdministrarCSCNFCe>(AOwner))
    , m_EnvioWebService(std::make_unique<TNFeEnvioWebService>(AOwner))
{
}

void TWebServices::InutilizarNumeracao(const QString& CNPJ, const QString& justificativa, int ano, int modelo,
    int serie, int numeroInicial, int numeroFinal)
{
    // Punctuation is dropped before the check, so a formatted CNPJ or CPF is accepted and the
    // service receives the bare form.
    const QString doc = SomenteLetrasDigitos(CNPJ);
    if (!CNPJValido(doc) && !CPFValido(doc))
        throw EDoxNFeException(QStringLiteral("CNPJ: ") + doc + QStringLiteral(", inválido."));
    TNFeInutilizacao& inu = *m_Inutilizacao;
    inu.CNPJ = doc;
    inu.Modelo = modelo;
    inu.Serie = serie;
    inu.Ano = ano;
    inu.NumeroInicial = numeroInicial;
    inu.NumeroFinal = numeroFinal;
    inu.SetJustificativa(justificativa);
    if (!inu.Executar()) m_Owner->GerarErro(inu.Mensagem);
}

bool TWebServices::EnviarLote(const QString& lote, bool sincrono, bool zipado)
{
    bool ok = true;
    // Both are cleared before sending, because Clear on the receipt query also removes from the
    // notes the protocols its previous reply had brought.
    m_Enviar->Clear();
    m_Retorno->Clear();
    m_Enviar->SetLote(lote);
    m_Enviar->Sincrono = sincrono;
    m_Enviar->Zipado = zipado;

    // Uma falha tratada pelo evento de log não vira sucesso: a sequência
    // segue, mas a resposta é falsa.
    if (!m_Enviar->Executar()) {
        ok = false;
        m_Owner->GerarErro(m_Enviar->Mensagem);
    }

    // Sincrono is read back from the sender, not from the parameter, because InicializarServico
    // turns it on for NFC-e. A synchronous lot goes on to the query when it holds a receipt and
    // cStat is 103.
    const bool buscarResultado = !m_Enviar->Sincrono || (!m_Enviar->Recibo().isEmpty() && m_Enviar->cStat == 103);
    if (buscarResultado) {
        m_Retorno->SetRecibo(m_Enviar->Recibo());
        if (!m_Retorno->Executar()) {
            ok = false;
            m_Owner->GerarErro(m_Retorno->Mensagem);
        }
    }
    return ok;
}

TWebServices::~TWebServices() = default;
