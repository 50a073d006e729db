/*
 * Talks to the CT-e web services: each service class builds its request, picks address, service
 * name and SOAP envelope, then reads the answer back into its own fields and the loaded documents.
 * TCTeWebService holds what they share: version, layout, header and address lookup; Clear and
 * DefinirURL set Layout before the lookup, which depends on it. TWebServices owns one object per
 * service. Its Envia chains sending and the receipt query, passing the receipt number along; the
 * services working on documents share the owner's list, so a protocol received by one is visible
 * to the others.
 */
#include "fiscal/cte/DoxCTeWebServices.h"

#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/cte/pcteConsSitCTe.h"
#include "fiscal/cte/pcteEventoCTe.h"
#include "fiscal/cte/pcteInutCTe.h"
#include "fiscal/cte/pcteProcCTe.h"
#include "fiscal/engine/DoxDFeArquivos.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/engine/pcnConsCad.h"
#include "fiscal/engine/pcnConsStatServ.h"
#include "fiscal/engine/pcnDistDFeInt.h"
#include "fiscal/engine/pcnLeituraDFe.h"
#include "fiscal/engine/pcnRetConsStatServ.h"
#include "platform/EstadosBR.h"

#include <QRegularExpression>
#include <QThread>
#include <algorithm>

namespace cte {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString DECLARACAO = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
// The taxpayer registry query belongs to the NF-e services, so TCTeConsultaCadastro builds its
// service name from this namespace instead of the CT-e one.
const QString NAME_SPACE_NFE = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString NAME_SPACE_SOAP12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString NAME_SPACE_SOAP11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

QString NameSpaceAtributo()
{
    return QStringLiteral("xmlns=\"") + NAME_SPACE_CTE + QLatin1Char('"');
}

// Service versions travel as text with two decimals, so 4 becomes "4.00" and 3 becomes "3.00".
// QString::number does not follow the system locale, so the separator stays a point.
QString Versao2Casas(double versao)
{
    return QString::number(versao, 'f', 2);
}

// O elemento inteiro (marcas incluídas) da primeira ocorrência de nome; a
// marca de início é "<nome" seguida de espaço ou ">" (CTe não casa CTeOS).
QString ElementoInteiro(const QString& texto, const QString& nome)
{
    // The name is escaped because it goes into a pattern. An opening tag without its closing tag
    // gives an empty string, which callers use as "not found".
    const QRegularExpression abre(QLatin1Char('<') + QRegularExpression::escape(nome) + QStringLiteral("[\\s>]"));
    const QRegularExpressionMatch m = abre.match(texto);
    if (!m.hasMatch()) return QString();
    const qsizetype i = m.capturedStart();
    const QString fecha = QStringLiteral("</") + nome + QLatin1Char('>');
    const qsizetype f = texto.indexOf(fecha, i);
    if (f < 0) return QString();
    // The length runs from the opening mark to the end of the closing one. In "ab<x>1</x>c", i is
    // 2, f is 6 and the closing mark has 4 characters, so 6 + 4 - 2 = 8 characters are taken:
    // "<x>1</x>". The first closing mark ends the element, so an element nested in another of the
    // same name would cut it short.
    return texto.mid(i, f + fecha.size() - i);
}

// Ends a folder with a slash so that a file name can be appended directly. An empty folder stays
// empty; adding the slash there would turn a relative name into one at the root of the disk.
QString ComBarra(QString pasta)
{
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta;
}

// Tipo do documento: o modelo, ou o CT-e simplificado pelo tipo do CT-e.
TModeloCTe TipoDoDocumento(const TCTe& cte)
{
    bool ok = false;
    TModeloCTe modelo = StrToModeloCTe(ok, QString::number(cte.ide.mod));
    // The type is tested after the model and wins over it: a document whose tpCTe is one of the
    // two simplified types is handled as moCTeSimp whatever its mod says.
    if (cte.ide.tpCTe == TpcteTipoCTe::tcCTeSimp || cte.ide.tpCTe == TpcteTipoCTe::tcSubstCTeSimpl)
        modelo = TModeloCTe::moCTeSimp;
    return modelo;
}

// O primeiro conhecimento carregado escolhe tipo e estado (sem nenhum, as
// configurações); um documento de outro ambiente é recusado antes do envio.
void TipoEUFDosConhecimentos(TConhecimentos& lista, const TConfiguracoesCTe& conf, TModeloCTe& tipo, int& cUF)
{
    const TWebServicesConf& ws = conf.WebServices();
    if (lista.Count() == 0) {
        tipo = conf.Geral().ModeloDF();
        cUF = ws.UFCodigo();
        return;
    }
    // Only the first document is consulted, so the documents of one list are expected to share
    // model, state and environment.
    const TCTe& cte = lista.Items(0).CTe;
    tipo = TipoDoDocumento(cte);
    cUF = cte.ide.cUF;
    if (cte.ide.tpAmb != ws.Ambiente())
        throw EDoxCTeException(QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                              "(Configuracoes.WebServices.Ambiente)"));
}

// Estado da busca de endereço de um documento: a autorizadora virtual nas
// contingências SVC-RS e SVC-SP, senão o estado do documento.
QString UFDaBusca(const TConfiguracoesCTe& conf, int cUF)
{
    // Every other emission form, normal or contingency, falls to the default and searches by the
    // state abbreviation obtained from the IBGE code.
    switch (conf.Geral().FormaEmissao()) {
    case TDoxTipoEmissao::teSVCRS: return QStringLiteral("SVC-RS");
    case TDoxTipoEmissao::teSVCSP: return QStringLiteral("SVC-SP");
    default: return CodigoIBGEParaUF(cUF);
    }
}

// The version is that of the first loaded document. With an empty list, or when the number in the
// document matches no known version, the configured version is used, so the result is always a
// usable TVersaoCTe.
TVersaoCTe VersaoDosConhecimentos(TConhecimentos& lista, const TConfiguracoesCTe& conf)
{
    if (lista.Count() == 0) return conf.Geral().VersaoDF();
    bool ok = false;
    const TVersaoCTe v = DblToVersaoCTe(ok, lista.Items(0).CTe.infCTe.versao);
    return ok ? v : conf.Geral().VersaoDF();
}

// Protocolo de autorização, como a resposta o trouxe.
struct TProtocolo {
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    QString chCTe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString xml;
};

// Compares the digest returned with the protocol to the one in the document's signature. Nothing
// is checked when the option is off or the answer brought no digest. Callers run it before copying
// the protocol, so a mismatch throws while the document still has its earlier data.
void ConferirDigest(const TConfiguracoesCTe& conf, Conhecimento& doc, const QString& digVal)
{
    if (conf.Geral().ValidarDigest() && !digVal.isEmpty() && digVal != doc.CTe.signature.DigestValue)
        throw EDoxCTeException(QStringLiteral("DigestValue do documento ") + doc.NumID() + QStringLiteral(" não confere."));
}

// Changes only the protocol fields in memory; the document's XML stays as it was until
// MontarEGravarProcessado or the query builds the processed text. That method asks
// doc.Processado(), so its callers copy the protocol first.
void CopiarProtocolo(Conhecimento& doc, const TProtocolo& p)
{
    TProcCTe& d = doc.CTe.procCTe;
    d.cStat = p.cStat;
    d.tpAmb = p.tpAmb;
    d.verAplic = p.verAplic;
    d.chCTe = p.chCTe;
    d.dhRecbto = p.dhRecbto;
    d.nProt = p.nProt;
    d.digVal = p.digVal;
    d.xMotivo = p.xMotivo;
}

// Documento processado (documento assinado + protocolo) e a sua gravação.
void MontarEGravarProcessado(TConfiguracoesCTe& conf, Conhecimento& doc, const QString& xmlDocumento,
    const QString& xmlProt, const QString& versaoServico)
{
    TProcCTe proc;
    // The signed document becomes a child of the processed one, and an XML declaration is only
    // allowed at the very start of a text, so it has to be removed here.
    proc.XML_CTe = SemDeclaracaoXml(xmlDocumento);
    proc.XML_Prot = xmlProt;
    proc.Versao = versaoServico;
    proc.GerarXML();
    doc.SetXMLAtual(proc.Gerador.ArquivoFormatoXML);

    const TArquivosConfCTe& arq = conf.Arquivos();
    // With SalvarApenasCTeProcessados on, a document that Processado() does not accept is updated
    // in memory but not written to disk.
    if (arq.Salvar() && (!arq.SalvarApenasCTeProcessados() || doc.Processado())) doc.GravarProcessado();
}

// Grupo do detalhe e schema de cada tipo de evento.
bool DetalheDoEvento(TDoxTipoEvento tipo, TSchemaCTe& schema, QString& grupo)
{
    using E = TDoxTipoEvento;
    using S = TSchemaCTe;
    // One row per supported event type. The group name must match the element inside detEvento
    // exactly, since TCTeEnvEvento cuts the detail out by that name before validating it. A new
    // type needs a row here and, when the state authorizer receives it, a case in
    // EventoDaAutorizadora.
    static const struct {
        E tipo;
        S schema;
        const char* grupo;
    } tabela[] = {
        {E::teCCe, S::schevCCeCTe, "evCCeCTe"},
        {E::teCancelamento, S::schevCancCTe, "evCancCTe"},
        {E::teEPEC, S::schevEPECCTe, "evEPECCTe"},
        {E::teMultiModal, S::schevRegMultimodal, "evRegMultimodal"},
        {E::tePrestDesacordo, S::schevPrestDesacordo, "evPrestDesacordo"},
        {E::teGTV, S::schevGTV, "evGTV"},
        {E::teComprEntrega, S::schevCECTe, "evCECTe"},
        {E::teCancComprEntrega, S::schevCancCECTe, "evCancCECTe"},
        {E::teCancPrestDesacordo, S::schevCancPrestDesacordo, "evCancPrestDesacordo"},
        {E::teInsucessoEntregaCTe, S::schevIECTe, "evIECTe"},
        {E::teCancInsucessoEntregaCTe, S::schevCancIECTe, "evCancIECTe"},
        {E::teVinculoPgto, S::schevVincPgto, "evVincPgto"},
        {E::teCancVinculoPgto, S::schevCancVincPgto, "evCancVincPgto"},
    };
    for (const auto& t : tabela) {
        if (t.tipo != tipo) continue;
        schema = t.schema;
        grupo = QString::fromLatin1(t.grupo);
        return true;
    }
    // A type without a row still leaves defined outputs: schErro and an empty group, with false as
    // the result.
    schema = S::schErro;
    grupo.clear();
    return false;
}

// Tells whether an event uses the ordinary event layout. For a type not listed, TCTeEnvEvento
// switches to LayCTeEventoAN, which changes both the address lookup and the schema. teEPEC is such
// a case: it has a row in the detail table above but is absent here.
bool EventoDaAutorizadora(TDoxTipoEvento tipo)
{
    using E = TDoxTipoEvento;
    switch (tipo) {
    case E::teCCe:
    case E::teCancelamento:
    case E::teMultiModal:
    case E::tePrestDesacordo:
    case E::teGTV:
    case E::teComprEntrega:
    case E::teCancComprEntrega:
    case E::teCancPrestDesacordo:
    case E::teInsucessoEntregaCTe:
    case E::teCancInsucessoEntregaCTe:
    case E::teVinculoPgto:
    case E::teCancVinculoPgto: return true;
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------- TCTeWebService

TCTeWebService::TCTeWebService(TDoxCTe* AOwner)
    : TDFeWebService(AOwner)
    , FPDoxCTe(AOwner)
{
    // Without an owner the configuration pointer is not set here, which is why the Clear methods
    // test it before reading defaults. The methods that build or treat a request use it without a
    // test, so they need an owner.
    if (AOwner) FPConfiguracoesCTe = &AOwner->Configuracoes();
    Layout = TLayOutCTe::LayCTeStatusServico;
    ElementoCabecalho = QStringLiteral("cteCabecMsg");
    ElementoDados = QStringLiteral("cteDadosMsg");
    // The call names the class because virtual dispatch inside a constructor does not reach
    // derived classes. Each derived constructor therefore calls its own Clear again to set its
    // status, layout and file suffixes.
    TCTeWebService::Clear();
}

// Leaves Status idle, so a derived Clear must call this one first and set its own Status
// afterwards; InicializarServico later publishes that value to the component.
void TCTeWebService::Clear()
{
    TDFeWebService::Clear();
    Status = StatusCTe::stIdle;
    // O certificado de cliente vai em toda chamada do CT-e.
    if (FPDoxCTe && FPDoxCTe->SSLSeCriado()) FPDoxCTe->SSL().SetUseCertificateHTTP(true);
}

void TCTeWebService::InicializarServico()
{
    TDFeWebService::InicializarServico();
    // A versão do SOAP é da autorizadora: a da seção que tem o endereço achado.
    FSoap11 = false;
    // Looks for the section in which some key has exactly the chosen URL as its value. The base
    // start runs first because the URL must already be known. The first matching section decides,
    // even if another repeats the address, and with no match FSoap11 stays false.
    const TArquivoIni& tabela = FPDoxCTe->IniParams();
    for (const QString& secao : tabela.Secoes()) {
        bool temEndereco = false;
        for (const QString& chave : tabela.Chaves(secao))
            if (tabela.LeTexto(secao, chave) == URL) temEndereco = true;
        if (!temEndereco) continue;
        FSoap11 = tabela.LeTexto(secao, QStringLiteral("SOAP")) == QLatin1String("1.1");
        break;
    }
    MimeType = FSoap11 ? QStringLiteral("text/xml; charset=utf-8") : QString();
    FPDoxCTe->SetStatus(Status);
}

void TCTeWebService::DefinirEnvelopeSoap()
{
    if (!FSoap11) {
        TDFeWebService::DefinirEnvelopeSoap();
        return;
    }
    // SOAP 1.1: o envelope de xmlsoap.org, a ação no cabeçalho SOAPAction
    // (sempre enviado) e o conteúdo "text/xml".
    const QString prefixo = PrefixoSoap;
    // The prefix and attributes are swapped only for the duration of the base call and then put
    // back, so a later call on the same object does not inherit the SOAP 1.1 values.
    const QString atributos = AtributosEnvelope;
    PrefixoSoap = QStringLiteral("soap");
    AtributosEnvelope = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                       "xmlns:soap=\"") + NAME_SPACE_SOAP11 + QLatin1Char('"');
    TDFeWebService::DefinirEnvelopeSoap();
    PrefixoSoap = prefixo;
    AtributosEnvelope = atributos;
}

// Returns the component to idle once the service ends. TCTeRetRecepcao replaces this with an empty
// body because it repeats the call several times.
void TCTeWebService::FinalizarServico()
{
    TDFeWebService::FinalizarServico();
    FPDoxCTe->SetStatus(StatusCTe::stIdle);
}

// Answers for the configured version, not for the version written in a loaded document. Service
// names, header and compression of the request follow this answer.
bool TCTeWebService::Versao400() const
{
    return FPConfiguracoesCTe->Geral().VersaoDF() == TVersaoCTe::ve400;
}

// In version 4.00 the request has no SOAP header element, which an empty name expresses. It is
// recalculated in DefinirURL because the configured version may change between two calls on the
// same object.
void TCTeWebService::DefinirCabecalho()
{
    ElementoCabecalho = Versao400() ? QString() : QStringLiteral("cteCabecMsg");
}

// Builds both names from one base: "CTeConsultaV4" with "/cteConsultaCT" gives a Servico ending in
// "CTeConsultaV4" and a SoapAction ending in "CTeConsultaV4/cteConsultaCT". The operation must
// bring its own slash.
void TCTeWebService::DefinirServico(const QString& wsdl, const QString& operacao)
{
    Servico = GerarUrlWsdl() + wsdl;
    SoapAction = Servico + operacao;
}

// Looks up the address through the component's own parameters, using Layout as it stands. Services
// that need the model or state of a document or key go through LerURL or LerURLDosConhecimentos
// instead.
void TCTeWebService::DefinirURL()
{
    DefinirCabecalho();
    VersaoServico.clear();
    URL.clear();
    double versao = 0;
    FPDoxCTe->LerServicoDeParams(Layout, versao, URL);
    VersaoServico = Versao2Casas(versao);
}

// The version variable enters the lookup with the configured version, and VersaoServico is written
// from whatever the lookup leaves in it. VersaoServico then goes into the request and into the
// choice of schema, so this must run before the message is built.
void TCTeWebService::LerURL(const QString& modelo, const QString& uf, TDoxTipoAmbiente ambiente)
{
    VersaoServico.clear();
    URL.clear();
    double versao = VersaoCTeToDbl(FPConfiguracoesCTe->Geral().VersaoDF());
    FPDoxCTe->LerServico(modelo, uf, ambiente, LayOutToServico(Layout), versao, URL);
    VersaoServico = Versao2Casas(versao);
}

// Takes model and state from the loaded documents and hands the state code back through cUF. In
// SVC contingency the address comes from the virtual authorizer, while cUF keeps the document's
// own state.
void TCTeWebService::LerURLDosConhecimentos(TConhecimentos& conhecimentos, TVersaoCTe versao, int& cUF)
{
    TModeloCTe tipo = TModeloCTe::moCTe;
    TipoEUFDosConhecimentos(conhecimentos, *FPConfiguracoesCTe, tipo, cUF);
    VersaoServico.clear();
    URL.clear();
    double v = VersaoCTeToDbl(versao);
    FPDoxCTe->LerServico(ModeloCTeToPrefixo(tipo), UFDaBusca(*FPConfiguracoesCTe, cUF),
        FPConfiguracoesCTe->WebServices().Ambiente(), LayOutToServico(Layout), v, URL);
    VersaoServico = Versao2Casas(v);
}

QString TCTeWebService::GerarVersaoDadosSoap()
{
    // Covers a service whose address lookup did not leave a version: it is read from the
    // parameters for the current Layout and kept for the rest of the request.
    if (VersaoServico.isEmpty()) VersaoServico = FPDoxCTe->LerVersaoDeParams(Layout);
    return VersaoDadosSoap(VersaoServico);
}

// ---------------------------------------------------------------- TCTeStatusServico

TCTeStatusServico::TCTeStatusServico(TDoxCTe* AOwner)
    : TDFeStatusServico<TCTeWebService>(AOwner)
{
    TCTeStatusServico::Clear();
}

void TCTeStatusServico::Clear()
{
    // The base Clear leaves the idle status and must come first. LimpaStatus receives a null
    // pointer when there is no configuration to take defaults from.
    TCTeWebService::Clear();
    Status = StatusCTe::stCTeStatusServico;
    Layout = TLayOutCTe::LayCTeStatusServico;
    LimpaStatus(FPConfiguracoesCTe ? &FPConfiguracoesCTe->WebServices() : nullptr);
}

void TCTeStatusServico::DefinirURL()
{
    Layout = TLayOutCTe::LayCTeStatusServico;
    TCTeWebService::DefinirURL();
}

void TCTeStatusServico::DefinirServicoEAction()
{
    DefinirServico(Versao400() ? QStringLiteral("CTeStatusServicoV4") : QStringLiteral("CteStatusServico"),
        QStringLiteral("/cteStatusServicoCT"));
}

void TCTeStatusServico::DefinirDadosMsg()
{
    const bool v4 = Versao400();
    // The spelling passed for the document changes with the version, "CTe" in 4.00 and "Cte"
    // before it, and the last argument marks the 4.00 form. VersaoServico must already have been
    // filled by DefinirURL.
    TConsStatServ cons(VersaoServico, NameSpaceAtributo(), v4 ? QStringLiteral("CTe") : QStringLiteral("Cte"), v4);
    cons.tpAmb = FPConfiguracoesCTe->WebServices().Ambiente();
    cons.cUF = FPConfiguracoesCTe->WebServices().UFCodigo();
    DadosMsg = cons.GerarXML();
}

bool TCTeStatusServico::TratarResposta()
{
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("cteStatusServicoCTResult"));
    TRetConsStatServ ret(QStringLiteral("CTe"));
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();
    CopiaResposta(ret);
    Mensagem = xMotivo + CRLF + xObs;
    AjustaEsperaRetorno(FPConfiguracoesCTe->WebServices());
    // Only cStat 107 and 113 make the call succeed. With another code the fields and Mensagem are
    // still filled, so the caller can show the reason.
    return cStat == 107 || cStat == 113;
}

// ---------------------------------------------------------------- TCTeRecepcao

TCTeRecepcao::TCTeRecepcao(TDoxCTe* AOwner, TConhecimentos& conhecimentos)
    : TCTeWebService(AOwner)
    , FConhecimentos(conhecimentos)
{
    TCTeRecepcao::Clear();
}

// Lote and Sincrono are inputs and are not reset here; Envia sets them after calling Clear. Both
// answer objects are created even though one call fills just one of them, because GerarMsgLog
// dereferences them without a test.
void TCTeRecepcao::Clear()
{
    TCTeWebService::Clear();
    Status = StatusCTe::stCTeRecepcao;
    Layout = TLayOutCTe::LayCTeRecepcao;
    SufixoEnvio = QStringLiteral("env-lot");
    SufixoResposta = QStringLiteral("rec");
    Recibo.clear();
    LimpaResposta(FPConfiguracoesCTe ? &FPConfiguracoesCTe->WebServices() : nullptr);
    RetornoLote = std::make_unique<TretEnvDFe>();
    RetornoSincrono = std::make_unique<TRetConsSitCTe>(VersaoServico);
}

void TCTeRecepcao::InicializarServico()
{
    // Version 4.00 forces the synchronous form, since the batch service in DefinirServicoEAction
    // has no 4.00 name. Sincrono and VersaoDF are set before the base start because DefinirURL
    // reads both.
    if (Versao400()) Sincrono = true;
    VersaoDF = VersaoDosConhecimentos(FConhecimentos, *FPConfiguracoesCTe);
    TCTeWebService::InicializarServico();
}

// Only the ordinary CT-e sent without Sincrono is answered with a receipt. The OS, simplified and
// GTV-e models are answered with the protocol itself, whatever Sincrono says.
bool TCTeRecepcao::RespostaSincrona() const
{
    return FModelo != TModeloCTe::moCTe || Sincrono;
}

void TCTeRecepcao::DefinirURL()
{
    // FModelo comes from the configuration and drives layout, service name, root element and
    // answer format. The address lookup at the end takes the model from the first loaded document,
    // so the two have to agree for a request to be consistent.
    FModelo = FPConfiguracoesCTe->Geral().ModeloDF();
    switch (FModelo) {
    case TModeloCTe::moCTeOS:
        Layout = TLayOutCTe::LayCTeRecepcaoOS;
        DefinirCabecalho();
        break;
    case TModeloCTe::moCTeSimp:
        Layout = TLayOutCTe::LayCTeRecepcaoSimp;
        ElementoCabecalho.clear();
        break;
    case TModeloCTe::moGTVe:
        Layout = TLayOutCTe::LayCTeRecepcaoGTVe;
        ElementoCabecalho.clear();
        break;
    default:
        if (Sincrono) {
            Layout = TLayOutCTe::LayCTeRecepcaoSinc;
            ElementoCabecalho.clear();
        } else {
            Layout = TLayOutCTe::LayCTeRecepcao;
            DefinirCabecalho();
        }
        break;
    }

    tpAmb = FPConfiguracoesCTe->WebServices().Ambiente();
    LerURLDosConhecimentos(FConhecimentos, VersaoDF, cUF);
}

void TCTeRecepcao::DefinirServicoEAction()
{
    const bool v4 = Versao400();
    switch (FModelo) {
    case TModeloCTe::moCTeOS:
        DefinirServico(v4 ? QStringLiteral("CTeRecepcaoOSV4") : QStringLiteral("CteRecepcaoOS"),
            v4 ? QStringLiteral("/cteRecepcaoOS") : QStringLiteral("/cteOSRecepcao"));
        break;
    case TModeloCTe::moCTeSimp:
        // The simplified CT-e has a single service name, the 4.00 one, so the configured version
        // is not consulted here.
        DefinirServico(QStringLiteral("CTeRecepcaoSimpV4"), QStringLiteral("/cteRecepcaoSimp"));
        break;
    case TModeloCTe::moGTVe:
        DefinirServico(v4 ? QStringLiteral("CTeRecepcaoGTVeV4") : QStringLiteral("CTeRecepcaoGTVe"),
            QStringLiteral("/cteRecepcaoGTVe"));
        break;
    default:
        if (Sincrono)
            DefinirServico(v4 ? QStringLiteral("CTeRecepcaoSincV4") : QStringLiteral("CteRecepcaoSinc"),
                v4 ? QStringLiteral("/cteRecepcao") : QStringLiteral("/cteRecepcaoSinc"));
        else
            DefinirServico(QStringLiteral("CteRecepcao"), QStringLiteral("/cteRecepcaoLote"));
        break;
    }
}

void TCTeRecepcao::DefinirDadosMsg()
{
    const int n = FConhecimentos.Count();
    // Takes the signed XML and keeps just the named root element, dropping a declaration or
    // wrapper around it. If the document has another root, the result is empty.
    auto documento = [this](int i, const QString& raiz) {
        return ElementoInteiro(FConhecimentos.Items(i).XMLAssinado(), raiz);
    };
    // The text is compressed as UTF-8 and then coded in Base64, which is plain ASCII, so reading
    // the bytes back as Latin-1 loses nothing.
    auto compactado = [](const QString& texto) {
        return QString::fromLatin1(CompactarGZip(texto.toUtf8()).toBase64());
    };
    // Guards the services that take one document per call. The marker %1 appears twice in the text
    // and a single arg() fills both places; the count is appended afterwards.
    auto umSo = [&](const QString& descricao) {
        if (n > 1)
            GerarErro(QStringLiteral("ERRO: Conjunto de %1 transmitidos (máximo de 1 %1) excedido. Quantidade atual: ")
                          .arg(descricao)
                + QString::number(n));
    };

    const bool v4 = Versao400();
    // The shape of the message depends on model and version. GTV-e and the synchronous CT-e are
    // always compressed, OS and simplified only in 4.00, and the batch goes as plain XML inside
    // enviCTe.
    switch (FModelo) {
    case TModeloCTe::moCTeOS:
        umSo(QStringLiteral("CT-e OS"));
        DadosMsg = n > 0 ? documento(0, QStringLiteral("CTeOS")) : QString();
        if (v4) DadosMsg = compactado(DadosMsg);
        break;
    case TModeloCTe::moCTeSimp:
        umSo(QStringLiteral("CT-e Simplificado"));
        DadosMsg = n > 0 ? documento(0, QStringLiteral("CTeSimp")) : QString();
        if (v4) DadosMsg = compactado(DadosMsg);
        break;
    case TModeloCTe::moGTVe:
        umSo(QStringLiteral("GTV-e"));
        DadosMsg = compactado(n > 0 ? documento(0, QStringLiteral("GTVe")) : QString());
        break;
    default:
        if (Sincrono) {
            umSo(QStringLiteral("CT-e"));
            DadosMsg = compactado(n > 0 ? documento(0, QStringLiteral("CTe")) : QString());
        } else {
            // The batch repeats the namespace and service version on enviCTe, then joins the
            // signed documents in list order. With two documents and Lote "7" the result is
            // enviCTe holding idLote 7 followed by two CTe elements.
            QString lote = QStringLiteral("<enviCTe ") + NameSpaceAtributo() + QStringLiteral(" versao=\"") + VersaoServico
                + QStringLiteral("\"><idLote>") + Lote + QStringLiteral("</idLote>");
            for (int i = 0; i < n; ++i) lote += documento(i, QStringLiteral("CTe"));
            DadosMsg = lote + QStringLiteral("</enviCTe>");
        }
        break;
    }

    // The limit is 500 * 1024 = 512000 characters: a message of exactly that size passes and one
    // more is refused. It is measured on the final message, so for the compressed forms the Base64
    // text counts, not the original XML.
    if (DadosMsg.size() > 500 * 1024)
        GerarErro(QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ")
            + QString::number(DadosMsg.size() / 1024) + QStringLiteral(" Kbytes"));
    // Forgets the receipt of an earlier send. Otherwise GerarPrefixoArquivo would name this
    // request's files after the old receipt, and Envia could take it for a new one.
    Recibo.clear();
}

// Besides returning the prefix, this changes SufixoResposta for OS and synchronous sends:
// "pro-rec" when there is a receipt, "pro-lot" when there is not. An ordinary batch keeps the
// "rec" set by Clear. The suffix is therefore only right after this call.
QString TCTeRecepcao::GerarPrefixoArquivo()
{
    if (FModelo == TModeloCTe::moCTeOS || Sincrono) {
        if (!Recibo.isEmpty()) {
            SufixoResposta = QStringLiteral("pro-rec");
            return Recibo;
        }
        SufixoResposta = QStringLiteral("pro-lot");
    }
    return Lote;
}

bool TCTeRecepcao::TratarResposta()
{
    // The element wrapping the answer changes with service and version, so the known names are
    // given together and the same code serves every model.
    RespostaServico = SeparaDadosArray({QStringLiteral("cteRecepcaoLoteResult"), QStringLiteral("cteRecepcaoOSResult"),
        QStringLiteral("cteOSRecepcaoResult"), QStringLiteral("cteRecepcaoOSCTResult"),
        QStringLiteral("cteRecepcaoSincResult"), QStringLiteral("CTeRecepcaoGTVeResult"),
        QStringLiteral("cteRecepcaoSimpResult"), QStringLiteral("cteRecepcaoResult")}, RespostaSoap);

    // A batch answer brings no authorization yet, only a receipt number, which Envia hands to
    // TCTeRetRecepcao. Only cStat 103 counts as an accepted batch.
    if (!RespostaSincrona()) {
        RetornoLote = std::make_unique<TretEnvDFe>();
        RetornoLote->XmlRetorno = RespostaServico;
        RetornoLote->LerXml();
        CopiaRespostaLote(*RetornoLote);
        Recibo = RetornoLote->infRec.nRec;
        Mensagem = xMotivo;
        return cStat == 103;
    }

    // Resposta síncrona: lida como a resposta da consulta da situação.
    QString texto = RespostaServico;
    QStringList raizes;
    switch (FModelo) {
    case TModeloCTe::moCTeOS:
        raizes = {QStringLiteral("retCTeOS"), QStringLiteral("retEnviOS"), QStringLiteral("retConsReciCTe")};
        break;
    case TModeloCTe::moCTeSimp: raizes = {QStringLiteral("retCTeSimp")}; break;
    case TModeloCTe::moGTVe: raizes = {QStringLiteral("retGTVe")}; break;
    default: raizes = {QStringLiteral("retCTe")}; break;
    }
    // Renames the root so that one reader handles the answers of all models: "<retCTe versao=..."
    // becomes "<retConsSitCTe versao=...", and the closing tag changes in the same replace. The
    // lookahead demands a space or ">" after the name, so "retCTe" does not match inside
    // "retCTeOS". Only the first root found is renamed.
    for (const QString& raiz : raizes) {
        const QRegularExpression marca(QStringLiteral("(</?)") + raiz + QStringLiteral("(?=[\\s>])"),
            QRegularExpression::CaseInsensitiveOption);
        if (!texto.contains(marca)) continue;
        texto.replace(marca, QStringLiteral("\\1retConsSitCTe"));
        break;
    }
    RetornoSincrono = std::make_unique<TRetConsSitCTe>(VersaoServico);
    RetornoSincrono->XmlRetorno = texto;
    RetornoSincrono->LerXml();

    const TRetConsSitCTe& r = *RetornoSincrono;
    CopiaRespostaSincrona(r, r.protCTe, r.protCTe.dhRecbto);
    Mensagem = xMotivo;

    // The decision rests on the protocol's own cStat, not on the one of the outer answer. On
    // failure Mensagem is already filled, and the documents have not been touched.
    if (!TDoxCTe::CstatProcessado(r.protCTe.cStat)) return false;

    Protocolo = r.protCTe.nProt;
    const QString chave = RetirarPrefixoChave(r.protCTe.chDFe);
    // The answer refers to one document, found by its access key without prefix. If no loaded
    // document has that key the method still returns true, with Protocolo filled and no document
    // updated.
    for (int i = 0; i < FConhecimentos.Count(); ++i) {
        Conhecimento& doc = FConhecimentos.Items(i);
        if (doc.NumID() != chave) continue;
        ConferirDigest(*FPConfiguracoesCTe, doc, r.protCTe.digVal);
        TProtocolo p;
        p.tpAmb = r.tpAmb;
        p.verAplic = r.verAplic;
        p.chCTe = r.protCTe.chDFe;
        p.dhRecbto = r.protCTe.dhRecbto;
        p.nProt = r.protCTe.nProt;
        p.digVal = r.protCTe.digVal;
        p.cStat = r.protCTe.cStat;
        p.xMotivo = r.protCTe.xMotivo;
        // The copy must come before the processed XML is built, because the decision to save asks
        // the document about its protocol.
        CopiarProtocolo(doc, p);
        MontarEGravarProcessado(*FPConfiguracoesCTe, doc, doc.XMLAssinado(), r.XMLprotCTe, VersaoServico);
        break;
    }
    return true;
}

QString TCTeRecepcao::GerarMsgLog()
{
    // The two answer formats live in different objects, so the log must choose by the same rule as
    // TratarResposta. All values go into a single arg() call, so a percent sign inside a text from
    // the service is not read as a marker.
    if (RespostaSincrona()) {
        const TRetConsSitCTe& r = *RetornoSincrono;
        return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                              "Status Descrição: %5 \r\nUF: %6 \r\ndhRecbto: %7 \r\nchCTe: %8 \r\n")
            .arg(r.versao, TipoAmbienteToStr(r.tpAmb), r.verAplic, QString::number(cStat), r.protCTe.xMotivo,
                CodigoIBGEParaUF(r.cUF), DataHoraLogDFe(dhRecbto), r.protCTe.chDFe);
    }
    const TretEnvDFe& r = *RetornoLote;
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nUF: %6 \r\nRecibo: %7 \r\nRecebimento: %8 \r\nTempo Médio: %9 \r\n")
        .arg(r.versao, TipoAmbienteToStr(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo,
            CodigoIBGEParaUF(r.cUF), r.infRec.nRec, DataHoraLogDFe(r.infRec.dhRecbto), QString::number(r.infRec.tMed));
}

// ---------------------------------------------------------------- TCTeConsultaRecibo

TCTeConsultaRecibo::TCTeConsultaRecibo(TDoxCTe* AOwner, TConhecimentos& conhecimentos)
    : TCTeWebService(AOwner)
    , FConhecimentos(conhecimentos)
{
}

// Part of Clear shared by the two receipt queries. It is separate because TCTeRetRecepcao must
// read the old answer before RetornoRecibo is replaced here. Recibo is an input and stays, so the
// caller may set it before or after.
void TCTeConsultaRecibo::LimparResposta()
{
    Layout = TLayOutCTe::LayCTeRetRecepcao;
    SufixoEnvio = QStringLiteral("ped-rec");
    SufixoResposta = QStringLiteral("pro-rec");
    LimpaResposta(FPConfiguracoesCTe ? &FPConfiguracoesCTe->WebServices() : nullptr);
    RetornoRecibo = std::make_unique<TRetConsReciDFe>(QStringLiteral("CTe"));
}

void TCTeConsultaRecibo::InicializarServico()
{
    VersaoDF = VersaoDosConhecimentos(FConhecimentos, *FPConfiguracoesCTe);
    TCTeWebService::InicializarServico();
}

void TCTeConsultaRecibo::DefinirURL()
{
    DefinirCabecalho();
    Layout = TLayOutCTe::LayCTeRetRecepcao;
    tpAmb = FPConfiguracoesCTe->WebServices().Ambiente();
    LerURLDosConhecimentos(FConhecimentos, VersaoDF, cUF);
}

void TCTeConsultaRecibo::DefinirServicoEAction()
{
    DefinirServico(QStringLiteral("CteRetRecepcao"), QStringLiteral("/cteRetRecepcao"));
}

void TCTeConsultaRecibo::DefinirDadosMsg()
{
    DadosMsg = PedidoConsultaRecibo(VersaoServico, NameSpaceAtributo(), QStringLiteral("CTe"), tpAmb, Recibo);
}

// Shared by both receipt queries, which differ only in how they judge cStat. The payload may
// arrive with its marks escaped as entities, so it is decoded for the reader, while
// RespostaServico keeps the text as extracted.
void TCTeConsultaRecibo::LerRespostaRecibo()
{
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("cteRetRecepcaoResult"));
    RetornoRecibo = std::make_unique<TRetConsReciDFe>(QStringLiteral("CTe"));
    RetornoRecibo->XmlRetorno = DecodificarEntidadesXml(RespostaServico);
    RetornoRecibo->LerXml();
    CopiaResposta(*RetornoRecibo);
    Mensagem = xMotivo;
}

// ---------------------------------------------------------------- TCTeRetRecepcao

TCTeRetRecepcao::TCTeRetRecepcao(TDoxCTe* AOwner, TConhecimentos& conhecimentos)
    : TCTeConsultaRecibo(AOwner, conhecimentos)
{
    TCTeRetRecepcao::Clear();
}

// The constructor reaches this method before there is any answer, hence the test on RetornoRecibo.
// The documents are reset before LimparResposta, which discards the list of protocols used to find
// them.
void TCTeRetRecepcao::Clear()
{
    TCTeWebService::Clear();
    Status = StatusCTe::stCTeRetRecepcao;
    Protocolo.clear();
    ChaveCTe.clear();
    // Os documentos que receberam um protocolo da resposta anterior voltam a
    // não ter protocolo: a nova consulta decide.
    if (RetornoRecibo) {
        for (const auto& prot : RetornoRecibo->ProtDFe) {
            const QString chave = RetirarPrefixoChave(prot.chDFe);
            for (int i = 0; i < FConhecimentos.Count(); ++i) {
                if (FConhecimentos.Items(i).NumID() != chave) continue;
                TProcCTe& p = FConhecimentos.Items(i).CTe.procCTe;
                p.verAplic.clear();
                p.chCTe.clear();
                p.nProt.clear();
                p.digVal.clear();
                p.xMotivo.clear();
                p.dhRecbto = QDateTime();
                p.cStat = 0;
            }
        }
    }
    LimparResposta();
}

// Here true means "still being processed", not success: Executar uses the result as the condition
// to ask again. Whether the batch was authorized is decided later, in TratarRespostaFinal.
bool TCTeRetRecepcao::TratarResposta()
{
    LerRespostaRecibo();
    return cStat == 105;
}

void TCTeRetRecepcao::FinalizarServico()
{
    // O laço de Executar devolve o componente a ocioso.
}

// Waits, queries, and repeats while the batch is in processing. The status is set once at the
// start and returned to idle on both exits, including when a call throws, because FinalizarServico
// does nothing in this class.
bool TCTeRetRecepcao::Executar()
{
    const TWebServicesConf& ws = FPConfiguracoesCTe->WebServices();
    FPDoxCTe->SetStatus(StatusCTe::stCTeRetRecepcao);
    Consultas = 0;
    try {
        if (ws.AguardarConsultaRet() > 0) QThread::msleep(ws.AguardarConsultaRet());
        // The wait between attempts is never under one second: a setting of 200 becomes 1000
        // milliseconds, and 3000 stays 3000.
        const unsigned long intervalo = std::max<unsigned long>(ws.IntervaloTentativas(), 1000);
        bool emProcessamento = TCTeWebService::Executar();
        Consultas = 1;
        // Consultas counts every call, and the first is not a retry. With Tentativas at 5 there
        // are at most 6 calls; with 0 only the first one is made.
        while (emProcessamento && Consultas - 1 < ws.Tentativas()) {
            QThread::msleep(intervalo);
            emProcessamento = TCTeWebService::Executar();
            ++Consultas;
        }
    } catch (...) {
        FPDoxCTe->SetStatus(StatusCTe::stIdle);
        throw;
    }
    FPDoxCTe->SetStatus(StatusCTe::stIdle);
    // Only a batch with cStat 104 has protocols to distribute. With another code, including a
    // batch still in processing after the last attempt, the result is false and no document is
    // updated.
    return cStat == 104 ? TratarRespostaFinal() : false;
}

bool TCTeRetRecepcao::TratarRespostaFinal()
{
    const TRetConsReciDFe& r = *RetornoRecibo;
    // The batch's own message says little about the documents, so the first protocol's reason
    // replaces it. It may be replaced once more below, when some document was not confirmed.
    if (r.ProtDFe.Count() > 0) {
        xMotivo = r.ProtDFe.Items(0).xMotivo;
        Mensagem = xMotivo;
    }
    // Pairs each protocol with the first loaded document of the same key; a protocol for an
    // unknown key is ignored. The digest is checked before the copy, and an exception there stops
    // the protocols that follow.
    for (const auto& prot : r.ProtDFe) {
        const QString chave = RetirarPrefixoChave(prot.chDFe);
        for (int i = 0; i < FConhecimentos.Count(); ++i) {
            Conhecimento& doc = FConhecimentos.Items(i);
            if (doc.NumID() != chave) continue;
            ConferirDigest(*FPConfiguracoesCTe, doc, prot.digVal);
            TProtocolo p;
            p.tpAmb = prot.tpAmb;
            p.verAplic = prot.verAplic;
            p.chCTe = prot.chDFe;
            p.dhRecbto = prot.dhRecbto;
            p.nProt = prot.nProt;
            p.digVal = prot.digVal;
            p.cStat = prot.cStat;
            p.xMotivo = prot.xMotivo;
            CopiarProtocolo(doc, p);
            // A refused document also receives the protocol fields, so its code and reason can be
            // shown, but only cStat 100 and 150 produce the processed XML.
            if (prot.cStat == 100 || prot.cStat == 150)
                MontarEGravarProcessado(*FPConfiguracoesCTe, doc, doc.XMLAssinado(), prot.XMLprotDFe, VersaoServico);
            break;
        }
    }

    // The check runs over the whole list, so a document for which the answer brought no protocol
    // is reported too. One confirmed document is enough for true, and Mensagem then still lists
    // the others.
    bool algumConfirmado = false;
    QString naoConfirmados;
    for (int i = 0; i < FConhecimentos.Count(); ++i) {
        const Conhecimento& doc = FConhecimentos.Items(i);
        if (doc.Confirmado()) {
            algumConfirmado = true;
            continue;
        }
        // One line per document: number 15 with cStat 204 gives "15->204-" followed by the
        // document's message.
        naoConfirmados += QString::number(doc.CTe.ide.nCT) + QStringLiteral("->") + QString::number(doc.cStat())
            + QLatin1Char('-') + doc.Msg() + CRLF;
    }
    if (!naoConfirmados.isEmpty()) Mensagem = QStringLiteral("Conhecimento(s) não confirmados:") + CRLF + naoConfirmados;

    // From here cStat is that of the first protocol and no longer the batch's 104. This must come
    // last, since Executar decides on the batch code before calling this method.
    if (r.ProtDFe.Count() > 0) {
        ChaveCTe = r.ProtDFe.Items(0).chDFe;
        Protocolo = r.ProtDFe.Items(0).nProt;
        cStat = r.ProtDFe.Items(0).cStat;
    }
    return algumConfirmado;
}

QString TCTeRetRecepcao::GerarPrefixoArquivo()
{
    return Recibo;
}

QString TCTeRetRecepcao::GerarMsgLog()
{
    const TRetConsReciDFe& r = *RetornoRecibo;
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nRecibo: %4 \r\n"
                          "Status Código: %5 \r\nStatus Descrição: %6 \r\nUF: %7 \r\ncMsg: %8 \r\nxMsg: %9 \r\n")
        .arg(r.versao, TipoAmbienteToStr(r.tpAmb), r.verAplic, r.nRec, QString::number(r.cStat), r.xMotivo,
            CodigoIBGEParaUF(r.cUF), QString::number(r.cMsg), r.xMsg);
}

// ---------------------------------------------------------------- TCTeRecibo

TCTeRecibo::TCTeRecibo(TDoxCTe* AOwner, TConhecimentos& conhecimentos)
    : TCTeConsultaRecibo(AOwner, conhecimentos)
{
    TCTeRecibo::Clear();
}

void TCTeRecibo::Clear()
{
    TCTeWebService::Clear();
    Status = StatusCTe::stCTeRecibo;
    LimparResposta();
}

// A single query without repetition: 104 is success here, and the protocols stay in RetornoRecibo
// without being copied to the loaded documents.
bool TCTeRecibo::TratarResposta()
{
    LerRespostaRecibo();
    return cStat == 104;
}

QString TCTeRecibo::GerarMsgLog()
{
    return MsgLogRetornoRecibo(*RetornoRecibo);
}

// ---------------------------------------------------------------- TCTeConsulta

TCTeConsulta::TCTeConsulta(TDoxCTe* AOwner, TConhecimentos& conhecimentos)
    : TCTeWebService(AOwner)
    , FConhecimentos(conhecimentos)
{
    TCTeConsulta::Clear();
}

// FCTeChave is the input of the query and is not cleared. The holders for protocol, cancellation
// and events are created anew, so results of an earlier key do not remain.
void TCTeConsulta::Clear()
{
    TCTeWebService::Clear();
    Status = StatusCTe::stCTeConsulta;
    Layout = TLayOutCTe::LayCTeConsulta;
    SufixoEnvio = QStringLiteral("ped-sit");
    SufixoResposta = QStringLiteral("sit");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cStat = 0;
    Protocolo.clear();
    dhRecbto = QDateTime();
    XMLCTeDFe.clear();
    if (FPConfiguracoesCTe) {
        tpAmb = FPConfiguracoesCTe->WebServices().Ambiente();
        cUF = FPConfiguracoesCTe->WebServices().UFCodigo();
    }
    protCTe = std::make_unique<TProcDFe>(VersaoServico, NameSpaceAtributo(), QStringLiteral("cteProc"),
        QStringLiteral("CTe"));
    retCancCTe = std::make_unique<TRetCancCTe>();
    procEventoCTe = std::make_unique<TRetEventoCTeCollection>();
}

// Stores the key without prefix and surrounding spaces. An invalid key throws before the
// assignment, so the previous key stays. The early return compares the text as given; the same key
// with a prefix goes through validation again and ends with the same value.
void TCTeConsulta::SetCTeChave(const QString& chave)
{
    if (chave == FCTeChave) return;
    const QString semPrefixo = RetirarPrefixoChave(chave).trimmed();
    if (!ChaveAcessoValida(semPrefixo)) throw EDoxCTeException(QStringLiteral("Chave \"%1\" inválida.").arg(chave));
    FCTeChave = semPrefixo;
}

void TCTeConsulta::DefinirURL()
{
    DefinirCabecalho();
    Layout = TLayOutCTe::LayCTeConsulta;
    bool ok = false;
    // Model and state come from the key itself, so a document that is not loaded can be queried.
    // The environment is not taken from the key: it comes from the first loaded document or,
    // without one, from the configuration.
    const TModeloCTe tipo = StrToModeloCTe(ok, ExtrairModeloChave(FCTeChave));
    cUF = ExtrairUFChave(FCTeChave);
    tpAmb = FConhecimentos.Count() > 0 ? FConhecimentos.Items(0).CTe.ide.tpAmb
                                       : FPConfiguracoesCTe->WebServices().Ambiente();
    LerURL(ModeloCTeToPrefixo(tipo), UFDaBusca(*FPConfiguracoesCTe, cUF), tpAmb);
}

void TCTeConsulta::DefinirServicoEAction()
{
    DefinirServico(Versao400() ? QStringLiteral("CTeConsultaV4") : QStringLiteral("CteConsulta"),
        QStringLiteral("/cteConsultaCT"));
}

// The state sent is the one extracted from the key in DefinirURL, which may differ from the
// configured state.
QString TCTeConsulta::GerarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
}

void TCTeConsulta::DefinirDadosMsg()
{
    TConsSitCTe cons;
    cons.tpAmb = tpAmb;
    cons.chCTe = FCTeChave;
    cons.Versao = VersaoServico;
    DadosMsg = cons.GerarXML();
}

QString TCTeConsulta::GerarPrefixoArquivo()
{
    return FCTeChave.trimmed();
}

// Fills the query's own fields first, then decides which event the protocol describes: a
// cancellation, if the answer has one, otherwise the authorization. Only after that is the
// matching loaded document updated, rebuilt and saved.
bool TCTeConsulta::TratarResposta()
{
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("cteConsultaCTResult"));
    TRetConsSitCTe ret(VersaoServico);
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();

    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    dhRecbto = ret.dhRecbto;
    Mensagem = xMotivo;

    bool achou = false;
    // Cancellation returned in its own group. It marks achou so that the authorization protocol
    // below does not overwrite the number, date and message.
    if (ret.retCancCTe.cStat > 0) {
        *retCancCTe = ret.retCancCTe;
        Protocolo = ret.retCancCTe.nProt;
        dhRecbto = ret.retCancCTe.dhRecbto;
        Mensagem = ret.xMotivo;
        achou = true;
    }

    TProcDFe& p = *protCTe;
    p.tpAmb = ret.protCTe.tpAmb;
    p.verAplic = ret.protCTe.verAplic;
    p.chDFe = ret.protCTe.chDFe;
    p.dhRecbto = ret.protCTe.dhRecbto;
    p.nProt = ret.protCTe.nProt;
    p.digVal = ret.protCTe.digVal;
    p.cStat = ret.protCTe.cStat;
    p.xMotivo = ret.protCTe.xMotivo;
    p.cMsg = ret.protCTe.cMsg;
    p.xMsg = ret.protCTe.xMsg;
    // Without a key given beforehand, the one in the protocol is adopted, so that the document
    // search and file names further down have a key to use.
    if (FCTeChave.isEmpty()) {
        FCTeChave = RetirarPrefixoChave(p.chDFe);
        dhRecbto = p.dhRecbto;
    }

    if (ret.procEventoCTe.Count() > 0) {
        procEventoCTe = std::make_unique<TRetEventoCTeCollection>();
        for (const auto& origem : ret.procEventoCTe) {
            // Cópia lendo de novo o mesmo texto: pedido, detalhe e resultados.
            TRetEventoCTe& copia = procEventoCTe->New().RetEventoCTe;
            copia.XmlRetorno = origem.RetEventoCTe.XmlRetorno;
            copia.LerXml();
            copia.XML = origem.RetEventoCTe.XML;
            for (const auto& r : copia.retEvento) {
                const TRetInfEvento& ri = r.RetInfEvento;
                // Other events are copied but do not change the protocol. When there are several
                // cancellation results, the last one read prevails.
                if (ri.tpEvento != TDoxTipoEvento::teCancelamento) continue;
                Protocolo = ri.nProt;
                dhRecbto = ri.dhRegEvento;
                Mensagem = ri.xMotivo;
                achou = true;
            }
        }
    }
    if (!achou && !p.nProt.isEmpty()) {
        Protocolo = p.nProt;
        dhRecbto = p.dhRecbto;
        Mensagem = p.xMotivo;
    }

    // With any other status the method ends here: the fields above show the answer, and no
    // document or file changes.
    if (!TDoxCTe::CstatProcessado(cStat) && !TDoxCTe::CstatCancelado(cStat)) return false;

    // Cada evento processado da resposta (no leiaute oficial ou na forma
    // antiga, o procEventoCTe que a leitura tirou de dentro do invólucro).
    QStringList eventos;
    // The declaration is removed because the events are later joined inside one CTeDFe text.
    for (const auto& e : ret.procEventoCTe) eventos << SemDeclaracaoXml(e.RetEventoCTe.XmlRetorno);
    TArquivosConfCTe& arq = FPConfiguracoesCTe->Arquivos();

    // A query by key alone has no document to update. The events are still saved when both options
    // ask for it.
    if (FConhecimentos.Count() == 0) {
        if (ExtrairEventos && arq.SalvarEvento() && !eventos.isEmpty()) SalvarEventos(eventos);
        return true;
    }

    for (int i = 0; i < FConhecimentos.Count(); ++i) {
        Conhecimento& doc = FConhecimentos.Items(i);
        if (doc.NumID() != FCTeChave) continue;

        // The document is rebuilt when the answer brings a protocol whose own status is not
        // cancelled. State 51 with cStat 101 is the exception and is rebuilt regardless.
        bool atualiza = !ret.XMLprotCTe.isEmpty() && !TDoxCTe::CstatCancelado(p.cStat);
        if (ret.cUF == 51 && cStat == 101) atualiza = true;

        // Done before the first change to the document, so a mismatch leaves its protocol and XML
        // as they were. Either digest missing skips the comparison.
        const QString digest = doc.CTe.signature.DigestValue;
        if (FPConfiguracoesCTe->Geral().ValidarDigest() && !p.digVal.isEmpty() && !digest.isEmpty()
            && p.digVal.toUpper() != digest.toUpper())
            throw EDoxCTeException(QStringLiteral("DigestValue do documento ") + doc.NumID() + QStringLiteral(" não confere."));

        // The status reaches the document even when the rest is not updated, so the program sees
        // the state reported by the query.
        doc.CTe.procCTe.cStat = p.cStat;
        if (!atualiza) break;

        TProtocolo prot;
        prot.tpAmb = tpAmb;
        prot.verAplic = verAplic;
        // Some answers may lack the key in the protocol; the queried one is used then. dhRecbto
        // and Protocolo come from the fields decided above, so they hold the cancellation's data
        // when one was found.
        prot.chCTe = p.chDFe.isEmpty() ? FCTeChave : p.chDFe;
        prot.dhRecbto = dhRecbto;
        prot.nProt = Protocolo;
        prot.digVal = p.digVal;
        prot.cStat = p.cStat;
        prot.xMotivo = p.xMotivo;
        CopiarProtocolo(doc, prot);

        // O documento assinado, sem um invólucro de processado anterior.
        QString documento = SemDeclaracaoXml(doc.XMLAtual());
        // Removes an earlier wrapper, otherwise a second query would nest one processed document
        // inside another. The names are case sensitive and must end at a space or ">", so "CTe"
        // matches neither "cteProc" nor "CTeOS". If none is found the text goes on as it is.
        for (const char* raiz : {"CTe", "CTeOS", "GTVe", "CTeSimp"}) {
            const QString so = ElementoInteiro(documento, QString::fromLatin1(raiz));
            if (!so.isEmpty()) {
                documento = so;
                break;
            }
        }
        TProcCTe proc;
        proc.XML_CTe = documento;
        proc.XML_Prot = ret.XMLprotCTe;
        proc.Versao = VersaoServico;
        proc.GerarXML();
        doc.SetXMLAtual(proc.Gerador.ArquivoFormatoXML);

        XMLCTeDFe.clear();
        if (!eventos.isEmpty()) {
            const QString textoEventos = eventos.join(QString());
            const QString processado = doc.XMLAtual();
            // The opening tag of cteProc carries attributes that vary, so it is cut from the text
            // itself: everything from "<cteProc" up to the first ">", which section() drops and
            // the code puts back. What lies between that tag and the closing one is the content.
            const QString conteudo = RetornarConteudoEntre(processado,
                processado.mid(processado.indexOf(QStringLiteral("<cteProc"))).section(QLatin1Char('>'), 0, 0)
                    + QLatin1Char('>'),
                QStringLiteral("</cteProc>"));
            XMLCTeDFe = QStringLiteral("<CTeDFe><procCTe versao=\"") + versao + QStringLiteral("\">") + conteudo
                + QStringLiteral("</procCTe><procEventoCTe versao=\"") + versao + QStringLiteral("\">") + textoEventos
                + QStringLiteral("</procEventoCTe></CTeDFe>");
        }

        if (arq.Salvar() && (!arq.SalvarApenasCTeProcessados() || doc.Processado())) {
            // The folder follows the emission date when so configured and valid, and the current
            // date otherwise.
            const QDate data = arq.EmissaoPathCTe() && doc.CTe.ide.dhEmi.isValid() ? doc.CTe.ide.dhEmi.date()
                                                                                   : QDate::currentDate();
            const QString pasta = ComBarra(arq.GetPathCTe(data, doc.CTe.Emit.CNPJCPF, doc.CTe.Emit.IE, 0));
            if (!XMLCTeDFe.isEmpty())
                FPDoxCTe->SalvarArquivo(pasta + FCTeChave + QStringLiteral("-CTeDFe.xml"), XMLCTeDFe);
            doc.GravarProcessado();
        }
        // SalvarEvento is not tested here because SalvarEventos tests it per event; the call is
        // still useful with saving off, since it fills the XML of each item in procEventoCTe.
        if (ExtrairEventos) SalvarEventos(eventos);
        break;
    }
    return true;
}

// Gives every event the same outer element, with the answer's version and the CT-e namespace, and
// derives the file name and folder from its content. It expects the texts in the order of
// procEventoCTe, since the index pairs them.
void TCTeConsulta::SalvarEventos(const QStringList& eventos)
{
    TArquivosConfCTe& arq = FPConfiguracoesCTe->Arquivos();
    bool ok = false;
    // The conversion on the left of && runs first and sets ok, so an unreadable version gives
    // false.
    const bool v4 = DblToVersaoCTe(ok, versao.toDouble()) == TVersaoCTe::ve400 && ok;
    const QString fecha = QStringLiteral("</procEventoCTe>");
    for (int i = 0; i < eventos.size(); ++i) {
        const QString& evento = eventos.at(i);
        // The original opening tag is taken up to its first ">", whatever attributes it has, and
        // replaced by the standard one below.
        const QString conteudo = RetornarConteudoEntre(evento, evento.left(evento.indexOf(QLatin1Char('>')) + 1), fecha);
        QString xml = QStringLiteral("<procEventoCTe versao=\"") + versao + QStringLiteral("\" xmlns=\"") + NAME_SPACE_CTE
            + QStringLiteral("\">") + conteudo + fecha;
        if (i < procEventoCTe->Count()) procEventoCTe->Items(i).RetEventoCTe.XML = xml;

        // O nome vem da resposta: só letras e dígitos; senão, data e hora.
        QString nome;
        const qsizetype p = xml.indexOf(QStringLiteral("Id="));
        // Skips the 6 characters of Id="ID and takes the identifier after them: 52 characters, or
        // 53 in version 4.00, where it is one longer. If no Id is found the name stays empty.
        if (p >= 0) nome = xml.mid(p + 6, v4 ? 53 : 52);
        if (!NomeArquivoSeguroDFe(nome)) nome = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));

        bool conv = false;
        const TDoxTipoEvento tipo = StrToTpEventoCTe(conv,
            RetornarConteudoEntre(xml, QStringLiteral("<tpEvento>"), QStringLiteral("</tpEvento>")));
        // Only the first 10 characters matter: "2024-05-10T08:00:00-03:00" gives 10 May 2024. An
        // unreadable text gives an invalid date, which is passed on as such.
        const QDate data = QDate::fromString(
            RetornarConteudoEntre(xml, QStringLiteral("<dhEvento>"), QStringLiteral("</dhEvento>")).left(10),
            QStringLiteral("yyyy-MM-dd"));
        QString autor = RetornarConteudoEntre(xml, QStringLiteral("<CNPJ>"), QStringLiteral("</CNPJ>"));
        if (autor.isEmpty()) autor = RetornarConteudoEntre(xml, QStringLiteral("<CPF>"), QStringLiteral("</CPF>"));
        // The signature prefix is removed only for the file. The copy kept in procEventoCTe was
        // stored earlier and still has it.
        xml.remove(QStringLiteral("ds:"));

        if (arq.SalvarEvento() && !xml.isEmpty()) {
            const QString pasta = ComBarra(arq.GetPathEvento(tipo, autor, QString(), data));
            FPDoxCTe->SalvarArquivo(pasta + nome + QStringLiteral("-procEventoCTe.xml"), xml);
        }
    }
}

QString TCTeConsulta::GerarMsgLog()
{
    return QStringLiteral("Versão Layout: %1 \r\nIdentificador: %2 \r\nAmbiente: %3 \r\nVersão Aplicativo: %4 \r\n"
                          "Status Código: %5 \r\nStatus Descrição: %6 \r\nUF: %7 \r\nChave Acesso: %8 \r\n"
                          "Recebimento: %9 \r\nProtocolo: %10 \r\nDigest Value: %11 \r\n")
        .arg(versao, FCTeChave, TipoAmbienteToStr(tpAmb), verAplic, QString::number(cStat), xMotivo,
            CodigoIBGEParaUF(cUF), FCTeChave, DataHoraLogDFe(dhRecbto), Protocolo,
            protCTe ? protCTe->digVal : QString());
}

// ---------------------------------------------------------------- TCTeEnvEvento

TCTeEnvEvento::TCTeEnvEvento(TDoxCTe* AOwner, TEventoCTe& evento)
    : TCTeWebService(AOwner)
    , FEvento(evento)
{
    TCTeEnvEvento::Clear();
}

// idLote and IndiceEvento are not reset here: they are inputs that select the batch number and
// which event of the list goes in the next request.
void TCTeEnvEvento::Clear()
{
    TCTeWebService::Clear();
    Status = StatusCTe::stCTeEvento;
    Layout = TLayOutCTe::LayCTeEvento;
    SufixoEnvio = QStringLiteral("ped-eve");
    SufixoResposta = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    CNPJ.clear();
    IE.clear();
    if (FPConfiguracoesCTe) tpAmb = FPConfiguracoesCTe->WebServices().Ambiente();
    EventoRetorno = std::make_unique<TRetEventoCTe>();
}

// An index past the end of the list gives teNaoMapeado instead of reading outside it. The empty
// date leaves the choice of date to the path routine.
QString TCTeEnvEvento::GerarPathEvento(const QString& ACNPJ, const QString& AIE)
{
    const TDoxTipoEvento tipo = IndiceEvento < FEvento.Evento.Count()
        ? FEvento.Evento.Items(IndiceEvento).InfEvento.tpEvento
        : TDoxTipoEvento::teNaoMapeado;
    return FPConfiguracoesCTe->Arquivos().GetPathEvento(tipo, ACNPJ, AIE, QDate());
}

// Model and state come from the key of the selected event, and the environment from the event
// itself rather than the configuration. With no event at that index, defaults are used for the
// lookup, and DefinirDadosMsg is what refuses the request.
void TCTeEnvEvento::DefinirURL()
{
    DefinirCabecalho();
    QString uf;
    QString modelo = ModeloCTeToPrefixo(TModeloCTe::moCTe);
    Layout = TLayOutCTe::LayCTeEvento;
    if (IndiceEvento < FEvento.Evento.Count()) {
        const TInfEvento& e = FEvento.Evento.Items(IndiceEvento).InfEvento;
        CNPJ = e.CNPJ;
        IE = e.detEvento.IE;
        tpAmb = e.tpAmb;
        bool ok = false;
        modelo = ModeloCTeToPrefixo(StrToModeloCTe(ok, ExtrairModeloChave(RetirarPrefixoChave(e.chCTe))));
        uf = UFDaBusca(*FPConfiguracoesCTe, ExtrairUFChave(RetirarPrefixoChave(e.chCTe)));
        if (!EventoDaAutorizadora(e.tpEvento)) Layout = TLayOutCTe::LayCTeEventoAN;
    }
    LerURL(modelo, uf, tpAmb);
}

void TCTeEnvEvento::DefinirServicoEAction()
{
    DefinirServico(Versao400() ? QStringLiteral("CTeRecepcaoEventoV4") : QStringLiteral("CteRecepcaoEvento"),
        QStringLiteral("/cteRecepcaoEvento"));
}

void TCTeEnvEvento::DefinirDadosMsg()
{
    if (IndiceEvento >= FEvento.Evento.Count())
        throw EDoxCTeException(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    const TDoxTipoEvento tipo = FEvento.Evento.Items(IndiceEvento).InfEvento.tpEvento;
    TSchemaCTe schema = TSchemaCTe::schErro;
    QString grupo;
    DetalheDoEvento(tipo, schema, grupo);

    FEvento.idLote = idLote;
    FEvento.Versao = VersaoServico;
    // FEvento needs the index to know which event to write. It goes back to 0 right after the
    // generation, so other users of the same object start from the first.
    FEvento.IndiceEvento = IndiceEvento;
    AjustarOpcoesWriter(FEvento.Opcoes());
    FEvento.GerarXml();
    FEvento.IndiceEvento = 0;

    const QString pedido = ConverteXMLtoUTF8(FEvento.Xml);
    const QString fecha = QStringLiteral("</eventoCTe>");
    QString assinados;
    QString resto = pedido;
    // Signs each eventoCTe separately. AssinarXML leaves its result in DadosMsg, overwriting the
    // previous one, so the signed texts are gathered in assinados and DadosMsg is only completed
    // after the loop. Two closing tags mean two passes; text after the last one is dropped.
    while (resto.contains(fecha)) {
        const qsizetype f = resto.indexOf(fecha) + fecha.size();
        AssinarXML(resto.left(f), QStringLiteral("eventoCTe"), QStringLiteral("infEvento"),
            QStringLiteral("Falha ao assinar o Envio de Evento "));
        assinados += SemDeclaracaoXml(DadosMsg);
        resto = resto.mid(f);
    }
    DadosMsg = assinados;

    // O pedido e o grupo do detalhe, cada um pelo seu schema.
    const double versao = VersaoServico.toDouble();
    QString erro;
    // Layout chooses the schema for the whole event, so it must be the one left by DefinirURL. The
    // detail is only checked if this passes, because it is cut out of the same text.
    const bool okEvento = FPDoxCTe->SSL().Validar(DECLARACAO + DadosMsg, FPDoxCTe->GerarNomeArqSchema(Layout, versao), erro);
    QString erroDetalhe;
    bool okDetalhe = true;
    if (okEvento) {
        // "<detEvento" is searched without ">" because the tag has attributes. The group inside is
        // cut out and wrapped again with its own xmlns, since outside eventoCTe it would lose the
        // inherited namespace and fail the schema.
        const QString det = RetornarConteudoEntre(DadosMsg, QStringLiteral("<detEvento"), QStringLiteral("</detEvento>"));
        const QString detalhe = DECLARACAO + QLatin1Char('<') + grupo + QStringLiteral(" xmlns=\"") + NAME_SPACE_CTE
            + QStringLiteral("\">")
            + RetornarConteudoEntre(det, QLatin1Char('<') + grupo + QLatin1Char('>'),
                QStringLiteral("</") + grupo + QLatin1Char('>')).trimmed()
            + QStringLiteral("</") + grupo + QLatin1Char('>');
        okDetalhe = FPDoxCTe->SSL().Validar(detalhe, FPDoxCTe->GerarNomeArqSchemaEvento(schema, versao), erroDetalhe);
    }
    if (!okEvento || !okDetalhe)
        throw EDoxCTeException(QStringLiteral("Falha na validação dos dados do Evento: ") + erro + erroDetalhe);
}

void TCTeEnvEvento::DefinirEnvelopeSoap()
{
    // Sem cabeçalho; MT usa o prefixo "soap".
    const QString cabecalho = ElementoCabecalho;
    // The three values are saved and restored because they are fields reused by the next call.
    // When the authorizer uses SOAP 1.1, the base method replaces prefix and attributes once more
    // for its own call.
    const QString prefixo = PrefixoSoap;
    const QString atributos = AtributosEnvelope;
    PrefixoSoap = FPConfiguracoesCTe->WebServices().UFCodigo() == 51 ? QStringLiteral("soap") : QStringLiteral("soap12");
    AtributosEnvelope = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:")
        + PrefixoSoap + QStringLiteral("=\"") + NAME_SPACE_SOAP12 + QLatin1Char('"');
    ElementoCabecalho.clear();
    TCTeWebService::DefinirEnvelopeSoap();
    ElementoCabecalho = cabecalho;
    PrefixoSoap = prefixo;
    AtributosEnvelope = atributos;
}

QString TCTeEnvEvento::GerarPrefixoArquivo()
{
    return QString::number(idLote);
}

// The outer cStat must be 134, 135 or 136 before the individual results are read. The same list
// then decides, for the event's own result, whether the processed XML is built.
bool TCTeEnvEvento::TratarResposta()
{
    FEvento.idLote = idLote;
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("cteRecepcaoEventoResult"));
    EventoRetorno = std::make_unique<TRetEventoCTe>();
    EventoRetorno->XmlRetorno = RespostaServico;
    EventoRetorno->LerXml();
    cStat = EventoRetorno->cStat;
    xMotivo = EventoRetorno->xMotivo;
    Mensagem = xMotivo;
    tpAmb = EventoRetorno->tpAmb;
    auto registrado = [](int c) { return c == 134 || c == 135 || c == 136; };
    if (!registrado(cStat)) return false;

    // Só o evento que foi neste pedido recebe o resultado.
    TInfEventoCollectionItem& item = FEvento.Evento.Items(IndiceEvento);
    // Matches by access key without prefix and stops at the first match. With no match the method
    // still returns true and the item keeps its earlier result.
    for (auto& r : EventoRetorno->retEvento) {
        TRetInfEvento& ri = r.RetInfEvento;
        if (RetirarPrefixoChave(ri.chCTe) != RetirarPrefixoChave(item.InfEvento.chCTe)) continue;
        TRetInfEvento& destino = item.RetInfEvento;
        destino.tpAmb = ri.tpAmb;
        destino.nProt = ri.nProt;
        destino.dhRegEvento = ri.dhRegEvento;
        destino.cStat = ri.cStat;
        destino.xMotivo = ri.xMotivo;
        destino.chCTe = ri.chCTe;
        if (registrado(ri.cStat)) {
            // Combines the signed infEvento, the signature and the returned infEvento. The search
            // starts at "<Signature" without ">", so the text found begins with the tag's
            // attributes; section from field 1 drops them up to the first ">" and leaves the inner
            // content. DadosMsg must still hold the signed request.
            QString xml = MontaProcEvento(QStringLiteral("CTe"), FPDoxCTe->LerVersaoDeParams(TLayOutCTe::LayCTeEvento),
                NAME_SPACE_CTE, ElementoInteiro(DadosMsg, QStringLiteral("infEvento")),
                RetornarConteudoEntre(DadosMsg, QStringLiteral("<Signature"), QStringLiteral("</Signature>"))
                    .section(QLatin1Char('>'), 1),
                ElementoInteiro(RespostaServico, QStringLiteral("infEvento")));

            if (FPConfiguracoesCTe->Arquivos().SalvarEvento()) {
                const QString id = RetirarPrefixoChave(item.InfEvento.Id);
                // The identifier becomes a file name, so it is checked first; if refused, nothing
                // is written but the event still receives its XML below.
                if (NomeArquivoSeguroDFe(id)) {
                    const QString arquivo = ComBarra(GerarPathEvento(item.InfEvento.CNPJ, item.InfEvento.detEvento.IE))
                        + id + QStringLiteral("-procEventoCTe.xml");
                    FPDoxCTe->SalvarArquivo(arquivo, xml);
                }
            }
            // The file was written before this point with the entities intact; only the copies in
            // memory are decoded.
            xml = DecodificarEntidadesXml(xml);
            ri.XML = xml;
            destino.XML = xml;
        }
        break;
    }
    return true;
}

QString TCTeEnvEvento::GerarMsgLog()
{
    return TextoLogEvento(*EventoRetorno);
}

// ---------------------------------------------------------------- TCTeInutilizacao

TCTeInutilizacao::TCTeInutilizacao(TDoxCTe* AOwner)
    : TCTeWebService(AOwner)
{
    TCTeInutilizacao::Clear();
}

// Year, series, number range and justification are inputs and are not reset here. ID is cleared
// because it is produced by each new request and names its files.
void TCTeInutilizacao::Clear()
{
    TCTeWebService::Clear();
    Status = StatusCTe::stCTeInutilizacao;
    Layout = TLayOutCTe::LayCTeInutilizacao;
    SufixoEnvio = QStringLiteral("ped-inu");
    SufixoResposta = QStringLiteral("inu");
    ID.clear();
    Protocolo.clear();
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cStat = 0;
    dhRecbto = QDateTime();
    NomeArquivo.clear();
    XML_ProcInutCTe.clear();
    if (FPConfiguracoesCTe) {
        tpAmb = FPConfiguracoesCTe->WebServices().Ambiente();
        cUF = FPConfiguracoesCTe->WebServices().UFCodigo();
    }
}

// The CNPJ is passed only when folders are separated by it; otherwise an empty text is given and
// all issuers share the folder.
QString TCTeInutilizacao::GerarPathInu(const QString& ACNPJ, const QString& AIE)
{
    return FPConfiguracoesCTe->Arquivos().GetPathInu(QDate::currentDate(),
        FPConfiguracoesCTe->Arquivos().SepararPorCNPJ() ? ACNPJ : QString(), AIE);
}

void TCTeInutilizacao::DefinirURL()
{
    DefinirCabecalho();
    Layout = TLayOutCTe::LayCTeInutilizacao;
    VersaoServico.clear();
    URL.clear();
    bool ok = false;
    const TModeloCTe tipo = StrToModeloCTe(ok, QString::number(Modelo));
    // An unknown model stops here, before the lookup, since the fallback value of the conversion
    // could lead to another model's address.
    if (!ok) throw EDoxCTeException(QStringLiteral("Modelo Inválido: ") + QString::number(Modelo));
    LerURL(ModeloCTeToPrefixo(tipo), FPConfiguracoesCTe->WebServices().UF(), FPConfiguracoesCTe->WebServices().Ambiente());
}

void TCTeInutilizacao::DefinirServicoEAction()
{
    DefinirServico(QStringLiteral("CteInutilizacao"), QStringLiteral("/cteInutilizacaoCT"));
}

void TCTeInutilizacao::DefinirDadosMsg()
{
    if (Versao400())
        throw EDoxCTeException(QStringLiteral("A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado."));
    TinutCTe inut;
    inut.tpAmb = FPConfiguracoesCTe->WebServices().Ambiente();
    inut.cUF = FPConfiguracoesCTe->WebServices().UFCodigo();
    inut.ano = Ano;
    inut.CNPJ = CNPJ;
    inut.modelo = Modelo;
    inut.serie = Serie;
    inut.nCTIni = NumeroInicial;
    inut.nCTFin = NumeroFinal;
    inut.xJust = Justificativa;
    inut.Versao = VersaoServico;
    AjustarOpcoesGerador(inut.Gerador.Opcoes);
    inut.GerarXML();
    // AssinarXML leaves the signed request in DadosMsg, which TratarResposta later puts in the
    // processed document.
    AssinarXML(ConverteXMLtoUTF8(inut.Gerador.ArquivoFormatoXML), QStringLiteral("inutCTe"), QStringLiteral("infInut"),
        QStringLiteral("Falha ao assinar Inutilização de numeração."));
    // The identifier exists only after the XML was generated. GerarPrefixoArquivo depends on it,
    // so before this line the prefix is empty.
    ID = inut.ID;
}

QString TCTeInutilizacao::GerarPrefixoArquivo()
{
    return RetirarPrefixoChave(ID).trimmed();
}

bool TCTeInutilizacao::TratarResposta()
{
    RespostaServico = ConverteXMLtoUTF8(
        DecodificarEntidadesXml(SeparaDados(RespostaSoap, QStringLiteral("cteInutilizacaoCTResult"))));
    TRetInutCTe ret;
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();
    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    Mensagem = xMotivo;
    cUF = ret.cUF;
    dhRecbto = ret.dhRecbto;
    Protocolo = ret.nProt;

    // Both codes produce the processed document, but only 102 is reported as success. With 682 the
    // file may be written while the method returns false.
    if (cStat == 102 || cStat == 682) {
        // Request and answer each lose their own declaration, as the combined text already starts
        // with one.
        XML_ProcInutCTe = DECLARACAO + QStringLiteral("<ProcInutCTe versao=\"") + VersaoServico + QStringLiteral("\" ")
            + NameSpaceAtributo() + QLatin1Char('>') + SemDeclaracaoXml(DadosMsg) + SemDeclaracaoXml(RespostaServico)
            + QStringLiteral("</ProcInutCTe>");
        const QString prefixo = GerarPrefixoArquivo();
        if (NomeArquivoSeguroDFe(prefixo)) {
            const QString pasta = ComBarra(GerarPathInu(CNPJ));
            // NomeArquivo is filled even when saving is off, so the program can know the name that
            // belongs to the text in XML_ProcInutCTe.
            NomeArquivo = pasta + prefixo + QStringLiteral("-procInutCTe.xml");
            if (FPConfiguracoesCTe->Arquivos().Salvar()) FPDoxCTe->SalvarArquivo(NomeArquivo, XML_ProcInutCTe);
        }
    }
    return cStat == 102;
}

QString TCTeInutilizacao::GerarMsgLog()
{
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nUF: %6 \r\nRecebimento: %7 \r\n")
        .arg(versao, TipoAmbienteToStr(tpAmb), verAplic, QString::number(cStat), xMotivo, CodigoIBGEParaUF(cUF),
            DataHoraLogDFe(dhRecbto));
}

// ---------------------------------------------------------------- TCTeConsultaCadastro

TCTeConsultaCadastro::TCTeConsultaCadastro(TDoxCTe* AOwner)
    : TCTeWebService(AOwner)
{
    TCTeConsultaCadastro::Clear();
}

void TCTeConsultaCadastro::Clear()
{
    TCTeWebService::Clear();
    Status = StatusCTe::stCTeCadastro;
    Layout = TLayOutCTe::LayCTeCadastro;
    SufixoEnvio = QStringLiteral("ped-cad");
    SufixoResposta = QStringLiteral("cad");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cStat = 0;
    dhCons = QDateTime();
    if (FPConfiguracoesCTe) cUF = FPConfiguracoesCTe->WebServices().UFCodigo();
    RetConsCad = std::make_unique<TRetConsCad>();
}

void TCTeConsultaCadastro::DefinirURL()
{
    DefinirCabecalho();
    Layout = TLayOutCTe::LayCTeCadastro;
    // The configured state is written into the field itself, so it stays there for the next query
    // unless the caller changes it.
    if (UF.isEmpty()) UF = FPConfiguracoesCTe->WebServices().UF();
    LerURL(FPDoxCTe->GetNomeModeloDFe(), UF, FPConfiguracoesCTe->WebServices().Ambiente());
}

void TCTeConsultaCadastro::DefinirServicoEAction()
{
    // In versions other than 2.00 a Servico already filled is kept together with its SoapAction.
    // In 2.00 both are always rewritten, and the action is the service name without an operation.
    if (FPConfiguracoesCTe->Geral().VersaoDF() != TVersaoCTe::ve200) {
        if (Servico.isEmpty()) {
            Servico = NAME_SPACE_NFE + QStringLiteral("/wsdl/CadConsultaCadastro4");
            SoapAction = Servico + QStringLiteral("/consultaCadastro");
        }
    } else {
        Servico = NAME_SPACE_NFE + QStringLiteral("/wsdl/CadConsultaCadastro2");
        SoapAction = Servico;
    }
}

void TCTeConsultaCadastro::DefinirDadosMsg()
{
    TConsCad cons;
    cons.UF = UF;
    cons.IE = IE;
    cons.CNPJ = CNPJ;
    cons.CPF = CPF;
    cons.Versao = VersaoServico;
    DadosMsg = cons.GerarXML();
}

void TCTeConsultaCadastro::DefinirEnvelopeSoap()
{
    // O pedido vai em nfeDadosMsg, sem cabeçalho.
    const QString cabecalho = ElementoCabecalho;
    // Both names are changed only while the envelope is built and then restored, since the object
    // keeps them between calls.
    const QString dados = ElementoDados;
    ElementoCabecalho.clear();
    ElementoDados = QStringLiteral("nfeDadosMsg");
    TCTeWebService::DefinirEnvelopeSoap();
    ElementoCabecalho = cabecalho;
    ElementoDados = dados;
}

bool TCTeConsultaCadastro::TratarResposta()
{
    RespostaServico = SeparaDadosArray({QStringLiteral("consultaCadastro2Result"), QStringLiteral("nfeResultMsg"),
        QStringLiteral("consultaCadastro4Result")}, RespostaSoap);
    // Throws before RetConsCad is replaced, so an empty answer does not erase the result already
    // held.
    if (RespostaServico.isEmpty()) throw EDoxDFeException(QStringLiteral("Erro ao obter resposta do webservice."));
    RetConsCad = std::make_unique<TRetConsCad>();
    RetConsCad->XML = RespostaServico;
    RetConsCad->LerXml();
    const TRetConsCad& r = *RetConsCad;
    versao = r.versao;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    Mensagem = xMotivo;
    dhCons = r.dhCons;
    cUF = r.cUF;
    // Codes 111 and 112 are accepted as success; with others the reason is in Mensagem.
    return cStat == 111 || cStat == 112;
}

QString TCTeConsultaCadastro::GerarMsgLog()
{
    return QStringLiteral("Versão Layout: %1 \r\nVersão Aplicativo: %2 \r\nStatus Código: %3 \r\nStatus Descrição: %4 \r\n"
                          "UF: %5 \r\nConsulta: %6 \r\n")
        .arg(versao, verAplic, QString::number(cStat), xMotivo, CodigoIBGEParaUF(cUF), DataHoraLogDFe(dhCons));
}

// ---------------------------------------------------------------- TDistribuicaoDFe

TDistribuicaoDFe::TDistribuicaoDFe(TDoxCTe* AOwner)
    : TCTeWebService(AOwner)
{
    TDistribuicaoDFe::Clear();
}

void TDistribuicaoDFe::Clear()
{
    TCTeWebService::Clear();
    Status = StatusCTe::stDistDFeInt;
    Layout = TLayOutCTe::LayCTeDistDFeInt;
    SufixoEnvio = QStringLiteral("con-dist-dfe");
    SufixoResposta = QStringLiteral("dist-dfe");
    // The operation name is the outer element of this service; cteDadosMsg goes inside it and is
    // produced by TDistDFeInt in DefinirDadosMsg. Setting it here undoes the common name given by
    // the base constructor.
    ElementoDados = QStringLiteral("cteDistDFeInteresse");
    ElementoCabecalho.clear();
    retDistDFeInt = std::make_unique<TRetDistDFeInt>(FPDoxCTe, QStringLiteral("CTe"));
    ListaArqs.clear();
    NomeArq.clear();
}

void TDistribuicaoDFe::DefinirURL()
{
    DefinirCabecalho();
    Layout = TLayOutCTe::LayCTeDistDFeInt;
    // The address is always searched in the national environment, whatever the configured state or
    // contingency; the state of the interested party goes in the message as cUFAutor.
    LerURL(FPDoxCTe->GetNomeModeloDFe(), QStringLiteral("AN"), FPConfiguracoesCTe->WebServices().Ambiente());
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    DefinirServico(QStringLiteral("CTeDistribuicaoDFe"), QStringLiteral("/cteDistDFeInteresse"));
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    TDistDFeInt dist(VersaoServico, NameSpaceAtributo(), QStringLiteral("cteDadosMsg"), QStringLiteral("consChCTe"),
        QStringLiteral("chCTe"), true);
    dist.tpAmb = FPConfiguracoesCTe->WebServices().Ambiente();
    dist.cUFAutor = cUFAutor;
    dist.CNPJCPF = CNPJCPF;
    dist.ultNSU = ultNSU;
    dist.NSU = NSU;
    dist.chDFe = chCTe.trimmed();
    DadosMsg = dist.GerarXML();
}

// Chooses the folder by the kind of document received. With EmissaoPathCTe on, the date is the
// document's emission, or the event's date if that is not valid; otherwise it is the current date.
// Kinds not listed, such as summaries, give an empty folder.
QString TDistribuicaoDFe::GerarPathDistribuicao(const TdocZipCollectionItem& item)
{
    TArquivosConfCTe& arq = FPConfiguracoesCTe->Arquivos();
    QDate data = QDate::currentDate();
    if (arq.EmissaoPathCTe()) {
        data = item.resDFe.dhEmi.date();
        if (!data.isValid()) data = item.procEvento.dhEvento.date();
    }
    switch (item.schema) {
    case TSchemaDFe::schprocCTe:
    case TSchemaDFe::schprocCTeOS:
    case TSchemaDFe::schprocGTVe:
    case TSchemaDFe::schprocCTeSimp:
        return arq.GetPathDownload(item.resDFe.xNome, item.resDFe.CNPJCPF, item.resDFe.IE, data);
    case TSchemaDFe::schprocEventoCTe:
        return arq.GetPathDownloadEvento(item.procEvento.tpEvento, item.resDFe.xNome, item.resDFe.CNPJCPF,
            item.resDFe.IE, data);
    default: return QString();
    }
}

bool TDistribuicaoDFe::TratarResposta()
{
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("cteDistDFeInteresseResult"));
    retDistDFeInt = std::make_unique<TRetDistDFeInt>(FPDoxCTe, QStringLiteral("CTe"));
    retDistDFeInt->XmlRetorno = RespostaServico;
    retDistDFeInt->LerXml();
    const TArquivosConfCTe& arq = FPConfiguracoesCTe->Arquivos();
    for (auto& item : retDistDFeInt->docZip) {
        // NomeArq is a field reused for each item; without this, an item of a kind that gets no
        // name would be saved under the name of the one before it.
        NomeArq.clear();
        if (item.XML.isEmpty()) continue;
        // Os nomes vêm do documento recebido: só letras e dígitos.
        QString base;
        switch (item.schema) {
        case TSchemaDFe::schprocCTe:
        case TSchemaDFe::schprocCTeOS:
        case TSchemaDFe::schprocGTVe:
        case TSchemaDFe::schprocCTeSimp:
            base = RetirarPrefixoChave(item.resDFe.chDFe);
            if (NomeArquivoSeguroDFe(base)) NomeArq = base + QStringLiteral("-cte.xml");
            break;
        case TSchemaDFe::schprocEventoCTe:
            base = RetirarPrefixoChave(item.procEvento.Id);
            if (NomeArquivoSeguroDFe(base)) NomeArq = base + QStringLiteral("-procEventoCTe.xml");
            break;
        default: break;
        }
        // The name enters the list even when saving is off. The list is emptied by Clear and not
        // here, so it can gather several answers.
        if (!NomeArq.isEmpty()) ListaArqs << NomeArq;
        const QString pasta = ComBarra(GerarPathDistribuicao(item));
        // The item receives folder plus name. When there is no name only the folder remains, and
        // the test in the next line prevents a write.
        item.NomeArq = pasta + NomeArq;
        if (arq.Salvar() && !NomeArq.isEmpty()) FPDoxCTe->SalvarArquivo(NomeArq, item.XML, pasta);
    }
    Mensagem = retDistDFeInt->xMotivo;
    // Both 137 and 138 mean the query itself was answered; docZip may be empty, in which case the
    // loop above does nothing.
    return retDistDFeInt->cStat == 137 || retDistDFeInt->cStat == 138;
}

QString TDistribuicaoDFe::GerarMsgLog()
{
    return TextoLogDistribuicao(*retDistDFeInt);
}

// The exception is not used: the message is a fixed text about the service, so details of the
// failure do not appear in it.
QString TDistribuicaoDFe::GerarMsgErro(const std::exception&)
{
    return TextoServicoInoperante(QStringLiteral("WebService Distribuição de DFe:"));
}

// ---------------------------------------------------------------- TCTeEnvioWebService

TCTeEnvioWebService::TCTeEnvioWebService(TDoxCTe* AOwner)
    : TDFeEnvioLivre<TCTeWebService>(AOwner)
{
    TCTeEnvioWebService::Clear();
}

void TCTeEnvioWebService::Clear()
{
    // As entradas (XMLEnvio, UrlServico e SoapAction) ficam.
    TCTeWebService::Clear();
    Status = StatusCTe::stEnvioWebService;
    SufixoEnvio.clear();
    SufixoResposta.clear();
    Versao.clear();
}

void TCTeEnvioWebService::DefinirDadosMsg()
{
    // The XML is parsed only to read the version attribute of its root. A text that cannot be
    // parsed is not refused here: the version stays empty and the base method goes on with it.
    TDoxXmlDocument doc;
    try {
        doc.LoadFromXml(XMLEnvio);
        if (const TDoxXmlNode* raiz = doc.Root()) Versao = DoxDFeLeitura::Atributo(raiz, QStringLiteral("versao"));
    } catch (const std::exception&) {
        Versao.clear();
    }
    TDFeEnvioLivre<TCTeWebService>::DefinirDadosMsg();
}

// ---------------------------------------------------------------- TWebServices

TWebServices::TWebServices(TDoxCTe* owner)
    : m_Owner(owner)
    , m_StatusServico(std::make_unique<TCTeStatusServico>(owner))
    , m_Enviar(std::make_unique<TCTeRecepcao>(owner, owner->Conhecimentos()))
    , m_Retorno(std::make_unique<TCTeRetRecepcao>(owner, owner->Conhecimentos()))
    , m_Recibo(std::make_unique<TCTeRecibo>(owner, owner->Conhecimentos()))
    , m_Consulta(std::make_unique<TCTeConsulta>(owner, owner->Conhecimentos()))
    , m_Inutilizacao(std::make_unique<TCTeInutilizacao>(owner))
    , m_ConsultaCadastro(std::make_unique<TCTeConsultaCadastro>(owner))
    , m_EnvEvento(std::make_unique<TCTeEnvEvento>(owner, owner->EventoCTe()))
    , m_DistribuicaoDFe(std::make_unique<TDistribuicaoDFe>(owner))
    , m_EnvioWebService(std::make_unique<TCTeEnvioWebService>(owner))
{
}

// Defined here because destroying a unique_ptr requires the complete type of each service.
TWebServices::~TWebServices() = default;

// Both services are cleared before the inputs are set. Clearing m_Retorno also removes from the
// documents the protocols of its last answer, so a resend starts without them.
bool TWebServices::Envia(const QString& ALote, bool ASincrono)
{
    m_Enviar->Clear();
    m_Retorno->Clear();
    m_Enviar->Lote = ALote;
    m_Enviar->Sincrono = ASincrono;
    if (!m_Enviar->Executar()) m_Owner->GerarErro(m_Enviar->Mensagem);
    // Reads the service's Sincrono and not ASincrono, because version 4.00 turns it on during the
    // start. A synchronous answer leaves Recibo empty and carries the protocol already, so there
    // is nothing more to query.
    if (m_Enviar->Sincrono && (m_Enviar->Recibo.isEmpty() || m_Enviar->cStat != 103)) return true;

    // Only the batch form gets here. The receipt must be passed before Executar, which uses it
    // both in the request and as the prefix of the files.
    m_Retorno->Recibo = m_Enviar->Recibo;
    if (!m_Retorno->Executar()) m_Owner->GerarErro(m_Retorno->Mensagem);
    return true;
}

// Sends without a receipt query, since the models other than the ordinary CT-e are answered with
// the protocol at once. The model is not set here: TCTeRecepcao takes it from the configuration.
bool TWebServices::EnviaOS(const QString& ALote)
{
    m_Enviar->Clear();
    m_Retorno->Clear();
    m_Enviar->Lote = ALote;
    if (!m_Enviar->Executar()) m_Owner->GerarErro(m_Enviar->Mensagem);
    return true;
}

} // namespace cte
