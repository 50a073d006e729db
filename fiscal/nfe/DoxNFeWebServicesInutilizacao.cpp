// Inutilização de numeração e consulta ao cadastro de contribuintes.
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/pcnConsCad.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "fiscal/nfe/DoxNFeWebServicesApoio.h"
#include "fiscal/nfe/pcnInutNFe.h"
#include "fiscal/nfe/pcnRetInutNFe.h"
#include "platform/EstadosBR.h"

using namespace ApoioWSNFe;

namespace {

const QString NAME_SPACE_URI = NFeNameSpaceURI;


} // namespace

// ---------------------------------------------------------------- TNFeInutilizacao

TNFeInutilizacao::TNFeInutilizacao(TDoxNFe* AOwner)
    : TNFeWebService(AOwner)
{
    TNFeInutilizacao::Clear();
}

void TNFeInutilizacao::Clear()
{
    // Results are reset here, but request fields such as Ano, Serie, the number range and
    // FJustificativa are not, so they carry over to the next request unless set again.
    TNFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stNFeInutilizacao;
    FPLayout = TLayOut::LayNfeInutilizacao;
    SufixoEnvio = QStringLiteral("ped-inu");
    SufixoResposta = QStringLiteral("inu");
    verAplic.clear();
    xMotivo.clear();
    versao.clear();
    Protocolo.clear();
    XML_ProcInutNFe.clear();
    cStat = 0;
    dhRecbto = QDateTime();
    // Environment and state are refreshed only when a configuration exists; without one they keep
    // their values.
    if (FPConfiguracoesNFe) {
        tpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
        cUF = FPConfiguracoesNFe->WebServices().UFCodigo();
    }
}

void TNFeInutilizacao::SetJustificativa(const QString& valor)
{
    // The length is measured after trimming, so blanks at the ends do not help to reach the
    // minimum. Exactly 15 characters are accepted, and the trimmed text is what gets stored.
    const QString v = valor.trimmed();
    if (v.isEmpty())
        GerarErro(QStringLiteral("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica"));
    else if (v.size() < 15)
        GerarErro(QStringLiteral(
            "A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres"));
    FJustificativa = v;
}

void TNFeInutilizacao::DefinirServicoEAction()
{
    const TGeralConfNFe& geral = FPConfiguracoesNFe->Geral();
    if (geral.VersaoDF() == TpcnVersaoDF::ve400) {
        if (Servico.isEmpty()) Servico = GerarUrlWsdl() + QStringLiteral("NFeInutilizacao4");
        // The action is derived from Servico, so the service has to be completed first. Values
        // already present are respected in version 4.00.
        if (SoapAction.isEmpty()) SoapAction = Servico + QStringLiteral("/nfeInutilizacaoNF");
    } else if (FPConfiguracoesNFe->WebServices().UFCodigo() == 29 && Modelo == 55
               && geral.VersaoDF() == TpcnVersaoDF::ve310 && geral.FormaEmissao() == TDoxTipoEmissao::teNormal) {
        if (Servico.isEmpty()) Servico = GerarUrlWsdl() + QStringLiteral("NfeInutilizacao");
        SoapAction = Servico + QStringLiteral("/NfeInutilizacao");
    } else {
        Servico = GerarUrlWsdl() + QStringLiteral("NfeInutilizacao2");
        SoapAction = Servico;
    }
}

void TNFeInutilizacao::DefinirURL()
{
    VersaoServico.clear();
    URL.clear();
    bool ok = false;
    const TpcnModeloDF modelo = StrToModeloDF(ok, QString::number(Modelo));
    // An unknown model stops the request here, before any address is looked up.
    if (!ok) throw EDoxNFeException(QStringLiteral("Modelo Inválido: ") + QString::number(Modelo));
    double versao = VersaoDFToDbl(FPConfiguracoesNFe->Geral().VersaoDF());
    FPDoxNFe->LerServicoIni(ModeloDFToPrefixo(modelo), FPConfiguracoesNFe->WebServices().UF(),
        FPConfiguracoesNFe->WebServices().Ambiente(), LayOutToServico(FPLayout), versao, URL, Servico, SoapAction);
    VersaoServico = QString::number(versao, 'f', 2);
}

void TNFeInutilizacao::DefinirDadosMsg()
{
    TinutNFe inut;
    inut.tpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
    inut.cUF = FPConfiguracoesNFe->WebServices().UFCodigo();
    inut.ano = Ano;
    inut.CNPJ = CNPJ;
    inut.modelo = Modelo;
    inut.serie = Serie;
    inut.nNFIni = NumeroInicial;
    inut.nNFFin = NumeroFinal;
    inut.xJust = FJustificativa;
    // VersaoServico is filled in by DefinirURL, which therefore has to run before this method.
    inut.Versao = VersaoServico;
    const QString xml = ConverteXMLtoUTF8(inut.GerarXML());
    // The signed request stays in DadosMsg, from where TratarResposta copies it into the processed
    // document.
    AssinarXML(xml, QStringLiteral("inutNFe"), QStringLiteral("infInut"),
        QStringLiteral("Falha ao assinar Inutilização Nota Fiscal Eletrônica "));
    // The identifier is taken after the XML has been generated and later names the files through
    // GerarPrefixoArquivo.
    ID = inut.ID;
}

QString TNFeInutilizacao::GerarPrefixoArquivo()
{
    QString id = ID.trimmed();
    // The prefix is removed only when written in capitals: ID123 becomes 123, and a text without
    // it is kept.
    if (id.startsWith(QStringLiteral("ID"))) id = id.mid(2);
    return id.trimmed();
}

QString TNFeInutilizacao::GerarPathInut()
{
    TArquivosConfNFe& arq = FPConfiguracoesNFe->Arquivos();
    bool ok = false;
    const TpcnModeloDF modelo = StrToModeloDF(ok, QString::number(Modelo));
    // An invalid model gives an empty prefix here instead of the exception raised by DefinirURL.
    // The CNPJ takes part in the folder only when separation by CNPJ is on.
    QString pasta = arq.GetPathInu(arq.SepararPorCNPJ() ? CNPJ : QString(), QString(),
        ok ? ModeloDFToPrefixo(modelo) : QString());
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta;
}

bool TNFeInutilizacao::TratarResposta()
{
    RespostaServico = SeparaDadosArray({QStringLiteral("nfeInutilizacaoNF2Result"),
                                           QStringLiteral("nfeInutilizacaoNFResult"), QStringLiteral("nfeResultMsg")},
        RespostaSoap);
    VerificarResposta();

    TRetInutNFe ret;
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();
    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    dhRecbto = ret.dhRecbto;
    Protocolo = ret.nProt;
    Mensagem = xMotivo;

    // Both codes produce the processed document, but only 102 makes the method return true. After
    // 563 the caller sees false and still finds XML_ProcInutNFe filled in.
    if (cStat == 102 || cStat == 563) {
        QString pedido = DadosMsg;
        // The request's own declaration is cut off, because the new document already opens with
        // one and a second in the middle would make it malformed.
        if (pedido.startsWith(QStringLiteral("<?xml"))) pedido = pedido.mid(pedido.indexOf(QStringLiteral("?>")) + 2);
        XML_ProcInutNFe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"") + VersaoServico
            + QStringLiteral("\" xmlns=\"") + NAME_SPACE_URI + QStringLiteral("\">") + pedido + RespostaServico
            + QStringLiteral("</ProcInutNFe>");
        // The name is set even when saving is turned off, so it does not prove that a file was
        // written.
        NomeArquivo = GerarPathInut() + GerarPrefixoArquivo() + QStringLiteral("-procInutNFe.xml");
        if (FPConfiguracoesNFe->Arquivos().Salvar()) FPDoxNFe->SalvarArquivo(NomeArquivo, XML_ProcInutNFe);
    }
    return cStat == 102;
}

QString TNFeInutilizacao::GerarMsgLog()
{
    // The texts go in through a single arg call, which replaces all markers at once; a percent
    // sign inside xMotivo is thus not mistaken for another marker.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nUF: %6 \r\nRecebimento: %7 \r\n")
        .arg(versao, TipoAmbienteToStr(tpAmb), verAplic, QString::number(cStat), xMotivo, CodigoIBGEParaUF(cUF),
            FormatDateTimeBr(dhRecbto));
}

// ---------------------------------------------------------------- TNFeConsultaCadastro

TNFeConsultaCadastro::TNFeConsultaCadastro(TDoxNFe* AOwner)
    : TNFeWebService(AOwner)
{
    TNFeConsultaCadastro::Clear();
}

void TNFeConsultaCadastro::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stNFeCadastro;
    FPLayout = TLayOut::LayNfeCadastro;
    SufixoEnvio = QStringLiteral("ped-cad");
    SufixoResposta = QStringLiteral("cad");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cStat = 0;
    dhCons = QDateTime();
    // Only the numeric cUF is renewed. The UF text is not reset here, so a state from an earlier
    // query remains in use.
    if (FPConfiguracoesNFe) cUF = FPConfiguracoesNFe->WebServices().UFCodigo();
    // TratarResposta and GerarMsgLog rely on this object being present.
    FRetConsCad = std::make_unique<TRetConsCad>();
}

// InicializarServico and DefinirDadosMsg both ask this question, and their answers must agree: one
// renames the outer element and the other adds the inner one. Letter case in UF does not matter.
bool TNFeConsultaCadastro::MTVersao400() const
{
    return FPConfiguracoesNFe->Geral().VersaoDF() == TpcnVersaoDF::ve400 && UF.toUpper() == QLatin1String("MT");
}

void TNFeConsultaCadastro::InicializarServico()
{
    TNFeWebService::InicializarServico();
    // Stored on each call, also for other states, because FinalizarServico restores it
    // unconditionally.
    FElementoDadosAnterior = ElementoDados;
    // Mato Grosso espera a mensagem um nível abaixo.
    if (MTVersao400()) ElementoDados = QStringLiteral("consultaCadastro");
}

void TNFeConsultaCadastro::FinalizarServico()
{
    TNFeWebService::FinalizarServico();
    // Undoes the renaming, so that a later query to another state does not go out with the element
    // used for Mato Grosso.
    ElementoDados = FElementoDadosAnterior;
}

void TNFeConsultaCadastro::DefinirServicoEAction()
{
    if (FPConfiguracoesNFe->Geral().VersaoDF() == TpcnVersaoDF::ve400) {
        // Values already filled in are kept in version 4.00, while the older version always
        // replaces both.
        if (Servico.isEmpty()) Servico = GerarUrlWsdl() + QStringLiteral("CadConsultaCadastro4");
        if (SoapAction.isEmpty()) SoapAction = Servico + QStringLiteral("/consultaCadastro");
    } else {
        Servico = GerarUrlWsdl() + QStringLiteral("CadConsultaCadastro2");
        SoapAction = Servico;
    }
}

void TNFeConsultaCadastro::DefinirURL()
{
    VersaoServico.clear();
    URL.clear();
    // The default is written into the field itself, since DefinirDadosMsg and GerarUFSoap read UF
    // afterwards. It also stays there for later queries.
    if (UF.isEmpty()) UF = FPConfiguracoesNFe->WebServices().UF();
    double versao = VersaoDFToDbl(FPConfiguracoesNFe->Geral().VersaoDF());
    FPDoxNFe->LerServicoIni(FPDoxNFe->GetNomeModeloDFe(), UF, FPConfiguracoesNFe->WebServices().Ambiente(),
        LayOutToServico(FPLayout), versao, URL, Servico, SoapAction);
    VersaoServico = QString::number(versao, 'f', 2);
}

void TNFeConsultaCadastro::DefinirDadosMsg()
{
    TConsCad cons;
    cons.UF = UF;
    // IE, CNPJ and CPF are all handed over as they are; no choice between them is made here.
    cons.IE = IE;
    cons.CNPJ = CNPJ;
    cons.CPF = CPF;
    cons.Versao = VersaoServico;
    DadosMsg = cons.GerarXML();
    // The extra level for Mato Grosso: nfeDadosMsg moves inside, because the outer element now
    // carries the name consultaCadastro.
    if (MTVersao400()) DadosMsg = QStringLiteral("<nfeDadosMsg>") + DadosMsg + QStringLiteral("</nfeDadosMsg>");
}

QString TNFeConsultaCadastro::GerarUFSoap()
{
    // Uses the state being queried and not the configured one: SP gives <cUF>35</cUF>.
    return QStringLiteral("<cUF>") + QString::number(UFParaCodigoIBGE(UF)) + QStringLiteral("</cUF>");
}

bool TNFeConsultaCadastro::TratarResposta()
{
    RespostaServico = SeparaDadosArray({QStringLiteral("consultaCadastroResult"),
                                           QStringLiteral("consultaCadastro2Result"), QStringLiteral("nfeResultMsg"),
                                           QStringLiteral("consultaCadastro4Result")},
        RespostaSoap);
    VerificarResposta();
    TRetConsCad& r = *FRetConsCad;
    r.XML = RespostaServico;
    r.LerXml();
    versao = r.versao;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    dhCons = r.dhCons;
    // The state code in the reply replaces the one that Clear took from the configuration.
    cUF = r.cUF;
    Mensagem = xMotivo;
    // Only 111 and 112 are success; with other codes the fields above are still filled in for the
    // caller.
    return cStat == 111 || cStat == 112;
}

QString TNFeConsultaCadastro::GerarMsgLog()
{
    const TRetConsCad& r = *FRetConsCad;
    return QStringLiteral("Versão Layout: %1 \r\nVersão Aplicativo: %2 \r\nStatus Código: %3 \r\nStatus Descrição: %4 \r\n"
                          "UF: %5 \r\nConsulta: %6 \r\n")
        .arg(r.versao, r.verAplic, QString::number(r.cStat), r.xMotivo, CodigoIBGEParaUF(r.cUF), FormatDateTimeBr(r.dhCons));
}
