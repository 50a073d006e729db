/*
 * Talks to the MDF-e web services, with one class for each kind of call on top of a shared base.
 * The classes fill in the same steps: Clear resets the state, DefinirURL finds the address and
 * VersaoServico, DefinirServicoEAction names the operation, DefinirDadosMsg builds the request in
 * DadosMsg, and TratarResposta reads RespostaSoap and tells whether the status counts as success.
 * The address has to be known before most requests are built, since they carry VersaoServico.
 * Sending and consulting work on the component's manifest list and write the protocol back into
 * it; events do the same with the component's event list. TWebServices owns one object of each
 * class.
 */
#include "fiscal/mdfe/DoxMDFeWebServices.h"

#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/pcnConsStatServ.h"
#include "fiscal/engine/pcnDistDFeInt.h"
#include "fiscal/engine/pcnRetConsStatServ.h"
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "fiscal/mdfe/DoxMDFe.ConsSit.h"
#include "fiscal/mdfe/DoxMDFe.EnvEvento.h"
#include "fiscal/mdfe/DoxMDFeManifestos.h"
#include "platform/DocumentosBR.h"
#include "platform/EstadosBR.h"

#include <QFileInfo>
#include <algorithm>

namespace mdfe {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Gives the whole attribute, name and quotes included, ready to be placed inside an opening tag.
// Places that build the tag by hand use NAME_SPACE_MDFE, which is the bare value.
QString NameSpaceAtributo()
{
    return QStringLiteral("xmlns=\"") + NAME_SPACE_MDFE + QLatin1Char('"');
}

// O elemento inteiro (marcas incluídas) da primeira ocorrência de nome.
QString ElementoInteiro(const QString& texto, const QString& nome)
{
    // The search leaves out the closing bracket so that a tag with attributes, such as infEvento
    // with its Id, is found too. It is case-sensitive, so looking for MDFe passes over the
    // mdfeProc envelope and stops at the document inside it.
    const qsizetype i = texto.indexOf(QLatin1Char('<') + nome);
    if (i < 0) return QString();
    const QString fecha = QStringLiteral("</") + nome + QLatin1Char('>');
    const qsizetype f = texto.indexOf(fecha, i);
    if (f < 0) return QString();
    // The length runs from the opening tag to the end of the closing one. With i = 10, f = 50 and
    // the 7 characters of </MDFe>, 47 characters are taken. A missing opening or closing tag gives
    // an empty string above.
    return texto.mid(i, f + fecha.size() - i);
}

// UF do primeiro manifesto carregado (ou a configurada), recusando um
// manifesto de outro ambiente.
int UFDosManifestos(TManifestos& manifestos, const TWebServicesConf& ws)
{
    // With no manifest loaded there is nothing to compare, so the configured state is used.
    // Otherwise the first manifest stands for the list, both for the environment check and for the
    // state.
    if (manifestos.Count() == 0) return ws.UFCodigo();
    const TIde& ide = manifestos.Items(0).MDFe.ide;
    if (ws.Ambiente() != ide.tpAmb)
        throw EDoxMDFeException(QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                               "(Configuracoes.WebServices.Ambiente)"));
    return ide.cUF;
}

// The version of the first manifest wins over the configured one, so a loaded document is sent to
// the service of its own layout even when the configuration says another.
TVersaoMDFe VersaoDosManifestos(TManifestos& manifestos, const TConfiguracoesMDFe& conf)
{
    bool ok = false;
    return manifestos.Count() > 0 ? DblToVersaoMDFe(ok, manifestos.Items(0).MDFe.infMDFe.versao)
                                  : conf.Geral().VersaoDF();
}

// Partes de nomes de arquivo vindas de fora: só letras e dígitos.

} // namespace

// ---------------------------------------------------------------- TMDFeWebService

TMDFeWebService::TMDFeWebService(TDoxMDFe* AOwner)
    : TDFeWebService(AOwner)
    , FPDoxMDFe(AOwner)
{
    if (AOwner) FPConfiguracoesMDFe = &AOwner->Configuracoes();
    Layout = TLayOutMDFe::LayMDFeStatusServico;
    ElementoCabecalho = QStringLiteral("mdfeCabecMsg");
    ElementoDados = QStringLiteral("mdfeDadosMsg");
    // A virtual call from a constructor does not reach the overrides of derived classes, so the
    // qualified name says which Clear runs. Each service constructor calls its own Clear again for
    // the same reason.
    TMDFeWebService::Clear();
}

// The derived versions of Clear call this one first and then set their own Status and Layout. The
// order matters, because this one puts Status back to smOcioso.
void TMDFeWebService::Clear()
{
    TDFeWebService::Clear();
    Status = TStatusMDFe::smOcioso;
    // O certificado de cliente vai em toda chamada do MDF-e.
    if (FPDoxMDFe && FPDoxMDFe->SSLSeCriado()) FPDoxMDFe->SSL().SetUseCertificateHTTP(true);
}

// The component shows the status of the running service from here until FinalizarServico puts it
// back to smOcioso. Status must therefore already hold the service's value, which its Clear sets.
void TMDFeWebService::InicializarServico()
{
    TDFeWebService::InicializarServico();
    FPDoxMDFe->SetStatus(Status);
}

void TMDFeWebService::FinalizarServico()
{
    TDFeWebService::FinalizarServico();
    FPDoxMDFe->SetStatus(TStatusMDFe::smOcioso);
}

void TMDFeWebService::LerURL(const QString& uf, TDoxTipoAmbiente ambiente)
{
    // Both results are emptied first, so a lookup that finds nothing does not leave the address or
    // version of an earlier call.
    VersaoServico.clear();
    URL.clear();
    double versao = VersaoMDFeToDbl(FPConfiguracoesMDFe->Geral().VersaoDF());
    FPDoxMDFe->LerServico(QStringLiteral("MDFe"), uf, ambiente, LayOutToServico(Layout), versao, URL);
    // The version is written from the local variable after the lookup, with two decimals and a
    // point whatever the locale: 3 becomes "3.00", the form used in the keys of the service table.
    VersaoServico = QString::number(versao, 'f', 2);
}

// This default takes state and environment from the configuration. Services whose target depends
// on a document, a key or an event override it.
void TMDFeWebService::DefinirURL()
{
    LerURL(FPConfiguracoesMDFe->WebServices().UF(), FPConfiguracoesMDFe->WebServices().Ambiente());
}

QString TMDFeWebService::GerarVersaoDadosSoap()
{
    // Covers the case where the address lookup has not filled VersaoServico; the component's
    // version for the current layout is then used and kept.
    if (VersaoServico.isEmpty()) VersaoServico = FPDoxMDFe->VersaoServico(Layout);
    return VersaoDadosSoap(VersaoServico);
}

// ---------------------------------------------------------------- TMDFeStatusServico

TMDFeStatusServico::TMDFeStatusServico(TDoxMDFe* AOwner)
    : TDFeStatusServico<TMDFeWebService>(AOwner)
{
    TMDFeStatusServico::Clear();
}

void TMDFeStatusServico::Clear()
{
    TMDFeWebService::Clear();
    Status = TStatusMDFe::smStatusServico;
    Layout = TLayOutMDFe::LayMDFeStatusServico;
    // Without an owner there is no configuration, so a null pointer is passed instead of reading
    // through one.
    LimpaStatus(FPConfiguracoesMDFe ? &FPConfiguracoesMDFe->WebServices() : nullptr);
}

void TMDFeStatusServico::DefinirServicoEAction()
{
    // SoapAction is built from Servico, so Servico must be assigned first. The other services
    // follow the same pattern, each with its own service and operation name.
    Servico = GerarUrlWsdl() + QStringLiteral("MDFeStatusServico");
    SoapAction = Servico + QStringLiteral("/mdfeStatusServicoMDF");
}

void TMDFeStatusServico::DefinirDadosMsg()
{
    // VersaoServico goes into the request, so the address lookup has to have run before this step.
    TConsStatServ cons(VersaoServico, NameSpaceAtributo(), QStringLiteral("MDFe"), false);
    cons.tpAmb = FPConfiguracoesMDFe->WebServices().Ambiente();
    DadosMsg = cons.GerarXML();
}

bool TMDFeStatusServico::TratarResposta()
{
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("mdfeStatusServicoMDFResult"));
    TRetConsStatServ ret(QStringLiteral("MDFe"));
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();
    CopiaResposta(ret);
    Mensagem = xMotivo + CRLF + xObs;
    // The waiting time is adjusted in the configuration from the answer just copied, so it has to
    // follow CopiaResposta.
    AjustaEsperaRetorno(FPConfiguracoesMDFe->WebServices());
    // Status 107 alone counts as success; any other makes the call return false, with the reason
    // left in Mensagem.
    return cStat == 107;
}

// ---------------------------------------------------------------- TMDFeRecepcao

TMDFeRecepcao::TMDFeRecepcao(TDoxMDFe* AOwner, TManifestos& manifestos)
    : TMDFeWebService(AOwner)
    , FManifestos(manifestos)
{
    TMDFeRecepcao::Clear();
}

void TMDFeRecepcao::Clear()
{
    TMDFeWebService::Clear();
    Status = TStatusMDFe::smRecepcao;
    Layout = TLayOutMDFe::LayMDFeRecepcao;
    SufixoEnvio = QStringLiteral("env-lot");
    SufixoResposta = QStringLiteral("rec");
    Recibo.clear();
    LimpaResposta(FPConfiguracoesMDFe ? &FPConfiguracoesMDFe->WebServices() : nullptr);
    // An empty answer is created here so that GerarMsgLog, which reads through this pointer
    // without a test, also works before any response has arrived.
    RetornoSincrono = std::make_unique<TRetConsSitMDFe>(VersaoServico);
}

void TMDFeRecepcao::InicializarServico()
{
    // Sending is synchronous in this class: DefinirURL picks the LayMDFeRecepcaoSinc layout, and
    // the answer already carries the protocol.
    Sincrono = true;
    // DefinirURL reads VersaoDF, so it is worked out at the start of the service, from the first
    // manifest when there is one.
    VersaoDF = VersaoDosManifestos(FManifestos, *FPConfiguracoesMDFe);
    TMDFeWebService::InicializarServico();
}

void TMDFeRecepcao::DefinirURL()
{
    const TWebServicesConf& ws = FPConfiguracoesMDFe->WebServices();
    cUF = UFDosManifestos(FManifestos, ws);
    // Clear leaves the layout at LayMDFeRecepcao; it must change before LayOutToServico turns it
    // into the name of the service to look up.
    Layout = TLayOutMDFe::LayMDFeRecepcaoSinc;
    tpAmb = ws.Ambiente();
    VersaoServico.clear();
    URL.clear();
    double versao = VersaoMDFeToDbl(VersaoDF);
    // The base LerURL is not used because it reads the configured version; here the version of the
    // manifest being sent decides the address. An environment that differs from the manifest's has
    // already raised an exception in UFDosManifestos.
    FPDoxMDFe->LerServico(QStringLiteral("MDFe"), CodigoIBGEParaUF(cUF), tpAmb, LayOutToServico(Layout), versao, URL);
    VersaoServico = QString::number(versao, 'f', 2);
}

void TMDFeRecepcao::DefinirServicoEAction()
{
    Servico = GerarUrlWsdl() + QStringLiteral("MDFeRecepcaoSinc");
    SoapAction = Servico + QStringLiteral("/mdfeRecepcao");
}

void TMDFeRecepcao::DefinirDadosMsg()
{
    // One call carries one MDF-e, so a larger list is refused before anything is signed or
    // compressed.
    if (FManifestos.Count() > 1)
        GerarErro(QStringLiteral("ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: ")
            + QString::number(FManifestos.Count()));
    if (FManifestos.Count() == 1) {
        // XMLAssinado signs the manifest if it has no signed text yet, so sending an unsigned
        // manifest signs it on the way.
        const QString assinado = FManifestos.Items(0).XMLAssinado();
        const qsizetype i = assinado.indexOf(QStringLiteral("<MDFe"));
        const qsizetype f = assinado.indexOf(QStringLiteral("</MDFe>"), i);
        // Cuts out the MDFe element, which drops an XML declaration or envelope around it. The 7
        // is the length of </MDFe>: with i = 38 and f = 5000, 4969 characters are taken. If either
        // tag is missing the message stays empty.
        DadosMsg = i >= 0 && f >= 0 ? assinado.mid(i, f + 7 - i) : QString();
    }
    // The readable XML is kept before DadosMsg is replaced by its compressed form, which is the
    // UTF-8 text in GZip written as Base64.
    MsgUnZip = DadosMsg;
    DadosMsg = QString::fromLatin1(CompactarGZip(DadosMsg.toUtf8()).toBase64());
    // The limit applies to the Base64 text and not to the XML. 2048 * 1024 is 2097152 characters,
    // which hold 1572864 compressed bytes, since Base64 uses 4 characters for every 3 bytes. A
    // message of exactly that size still passes.
    if (DadosMsg.size() > 2048 * 1024)
        GerarErro(QStringLiteral("Tamanho do XML de Dados superior a 2048 Kbytes. Tamanho atual: ")
            + QString::number(DadosMsg.size() / 1024) + QStringLiteral(" Kbytes"));
    Recibo.clear();
}

QString TMDFeRecepcao::GerarPrefixoArquivo()
{
    // Asking for the prefix also changes the response suffix, from the "rec" set in Clear to
    // "pro-lot", so the saved response is named as a processing result.
    SufixoResposta = QStringLiteral("pro-lot");
    return Lote.trimmed();
}

bool TMDFeRecepcao::TratarResposta()
{
    // Two result names are given, because the element that wraps the answer can have either.
    RespostaServico =
        SeparaDadosArray({QStringLiteral("mdfeRecepcaoLoteResult"), QStringLiteral("mdfeRecepcaoResult")}, RespostaSoap);
    QString texto = RespostaServico;
    // The answer is read with the consultation reader, which works with retConsSitMDFe, so the
    // root is renamed first. The replacement covers the opening and the closing tag alike.
    if (texto.contains(QStringLiteral("retMDFe"), Qt::CaseInsensitive))
        texto.replace(QStringLiteral("retMDFe"), QStringLiteral("retConsSitMDFe"), Qt::CaseInsensitive);
    RetornoSincrono = std::make_unique<TRetConsSitMDFe>(VersaoServico);
    RetornoSincrono->XmlRetorno = texto;
    RetornoSincrono->LerXml();

    const TRetConsSitMDFe& r = *RetornoSincrono;
    CopiaRespostaSincrona(r, r.protMDFe, r.protMDFe.dhRecbto);
    Mensagem = xMotivo;

    // Two statuses must agree: 100 for the answer as a whole, and a processed status in the
    // protocol of the document. If either fails, the method returns false and the manifests stay
    // unchanged.
    const bool processado = r.cStat == 100 && TDoxMDFe::CstatProcessado(r.protMDFe.cStat);
    if (!processado) return false;

    Protocolo = r.protMDFe.nProt;
    // The prefix is removed because NumID also gives the key without it; otherwise the comparison
    // below could not match.
    const QString chave = RetirarPrefixoChave(r.protMDFe.chDFe);
    for (int i = 0; i < FManifestos.Count(); ++i) {
        TManifesto& m = FManifestos.Items(i);
        if (m.NumID() != chave) continue;
        // The digest is compared before the protocol is stored, so a mismatch throws and leaves
        // the manifest as it was. An answer without a digest skips the check.
        if (FPConfiguracoesMDFe->Geral().ValidarDigest() && !r.protMDFe.digVal.isEmpty()
            && r.protMDFe.digVal != m.MDFe.signature.DigestValue)
            throw EDoxMDFeException(QStringLiteral("DigestValue do documento ") + chave + QStringLiteral(" não confere."));
        TProcDFe& p = m.MDFe.procMDFe;
        p.cStat = r.protMDFe.cStat;
        p.tpAmb = r.tpAmb;
        p.verAplic = r.verAplic;
        p.chDFe = r.protMDFe.chDFe;
        p.dhRecbto = r.protMDFe.dhRecbto;
        p.nProt = r.protMDFe.nProt;
        p.digVal = r.protMDFe.digVal;
        p.xMotivo = r.protMDFe.xMotivo;

        TProcDFe proc(VersaoServico, NameSpaceAtributo(), QStringLiteral("mdfeProc"), QStringLiteral("MDFe"));
        // The signed document goes inside the mdfeProc envelope, and XML allows a declaration just
        // at the very start of a document, so it is taken off first.
        proc.XmlDFe = SemDeclaracaoXml(m.XMLAssinado());
        proc.XmlProt = r.XMLprotMDFe;
        // From here on the text of the manifest is the whole mdfeProc, with document and protocol
        // together, and that is what GravarProcessado writes.
        m.SetXMLTexto(proc.GerarXML());

        const TArquivosConfMDFe& arq = FPConfiguracoesMDFe->Arquivos();
        // Processada reads the status copied a few lines above, so this test has to come after the
        // protocol is stored.
        if (arq.Salvar() && (!arq.SalvarApenasMDFeProcessados() || m.Processada())) {
            m.GravarProcessado();
        }
        break;
    }
    // The result depends on the answer and not on the list, so it is true even when no loaded
    // manifest has the key.
    return true;
}

QString TMDFeRecepcao::GerarMsgLog()
{
    const TRetConsSitMDFe& r = *RetornoSincrono;
    // All values go in through one arg call, so a percent sign followed by a digit in a text from
    // the server is not taken as another placeholder.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nUF: %6 \r\ndhRecbto: %7 \r\nchMDFe: %8 \r\n")
        .arg(r.versao, TipoAmbienteToStr(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo,
            CodigoIBGEParaUF(r.cUF), DataHoraLogDFe(r.protMDFe.dhRecbto), r.chMDFe);
}

// ---------------------------------------------------------------- TMDFeRecibo

TMDFeRecibo::TMDFeRecibo(TDoxMDFe* AOwner, TManifestos& manifestos)
    : TMDFeWebService(AOwner)
    , FManifestos(manifestos)
{
    TMDFeRecibo::Clear();
}

void TMDFeRecibo::Clear()
{
    TMDFeWebService::Clear();
    Status = TStatusMDFe::smRecibo;
    Layout = TLayOutMDFe::LayMDFeRetRecepcao;
    SufixoEnvio = QStringLiteral("ped-rec");
    SufixoResposta = QStringLiteral("pro-rec");
    LimpaResposta(FPConfiguracoesMDFe ? &FPConfiguracoesMDFe->WebServices() : nullptr);
    // GerarMsgLog reads through this pointer without a test, so an empty answer has to exist from
    // the start.
    RetornoRecibo = std::make_unique<TRetConsReciDFe>(QStringLiteral("MDFe"));
}

void TMDFeRecibo::InicializarServico()
{
    // Set at the start because DefinirURL looks up the address for this version.
    VersaoDF = VersaoDosManifestos(FManifestos, *FPConfiguracoesMDFe);
    TMDFeWebService::InicializarServico();
}

void TMDFeRecibo::DefinirURL()
{
    const TWebServicesConf& ws = FPConfiguracoesMDFe->WebServices();
    // State and version follow the first manifest, as in sending, so the receipt is asked for at
    // the place where that document belongs. The layout stays the one set in Clear.
    cUF = UFDosManifestos(FManifestos, ws);
    tpAmb = ws.Ambiente();
    VersaoServico.clear();
    URL.clear();
    double versao = VersaoMDFeToDbl(VersaoDF);
    FPDoxMDFe->LerServico(QStringLiteral("MDFe"), CodigoIBGEParaUF(cUF), tpAmb, LayOutToServico(Layout), versao, URL);
    VersaoServico = QString::number(versao, 'f', 2);
}

void TMDFeRecibo::DefinirServicoEAction()
{
    Servico = GerarUrlWsdl() + QStringLiteral("MDFeRetRecepcao");
    SoapAction = Servico + QStringLiteral("/mdfeRetRecepcao");
}

void TMDFeRecibo::DefinirDadosMsg()
{
    // tpAmb comes from DefinirURL and Recibo must be filled in after Clear and before the call.
    DadosMsg = PedidoConsultaRecibo(VersaoServico, NameSpaceAtributo(), QStringLiteral("MDFe"), tpAmb, Recibo);
}

bool TMDFeRecibo::TratarResposta()
{
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("mdfeRetRecepcaoResult"));
    // A new reader is made for each answer, so items of an earlier receipt do not mix with the new
    // ones. The result is decoded first, as it may arrive with its markup written as entities.
    RetornoRecibo = std::make_unique<TRetConsReciDFe>(QStringLiteral("MDFe"));
    RetornoRecibo->XmlRetorno = DecodificarEntidadesXml(RespostaServico);
    RetornoRecibo->LerXml();
    CopiaResposta(*RetornoRecibo);
    Mensagem = xMotivo;
    // Status 104 refers to the answer as a whole; this method does not look at the results of
    // single documents or change the manifests.
    return cStat == 104;
}

QString TMDFeRecibo::GerarMsgLog()
{
    const TRetConsReciDFe& r = *RetornoRecibo;
    return MsgLogRetornoRecibo(r);
}

// ---------------------------------------------------------------- TMDFeConsulta

TMDFeConsulta::TMDFeConsulta(TDoxMDFe* AOwner, TManifestos& manifestos)
    : TMDFeWebService(AOwner)
    , FManifestos(manifestos)
{
    TMDFeConsulta::Clear();
}

// The key in FMDFeChave is left alone, so the object can be cleared and the same manifest
// consulted again without setting it once more.
void TMDFeConsulta::Clear()
{
    TMDFeWebService::Clear();
    Status = TStatusMDFe::smConsulta;
    Layout = TLayOutMDFe::LayMDFeConsulta;
    SufixoEnvio = QStringLiteral("ped-sit");
    SufixoResposta = QStringLiteral("sit");
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    Protocolo.clear();
    DhRecbto = QDateTime();
    versao.clear();
    XMLMDFeDFe.clear();
    if (FPConfiguracoesMDFe) {
        tpAmb = FPConfiguracoesMDFe->WebServices().Ambiente();
        cUF = FPConfiguracoesMDFe->WebServices().UFCodigo();
    }
    // New objects replace the old ones, so results of an earlier consultation disappear even when
    // the next answer brings no protocol or event.
    protMDFe = std::make_unique<TProcDFe>(VersaoServico, NameSpaceAtributo(), QStringLiteral("mdfeProc"),
        QStringLiteral("MDFe"));
    procEventoMDFe = std::make_unique<TRetEventoMDFeCollection>();
    procInfraSA = TProcInfraSA();
}

void TMDFeConsulta::SetMDFeChave(const QString& chave)
{
    if (chave == FMDFeChave) return;
    // The prefix is removed before the check, so a full Id and a bare key are both accepted, and
    // the bare key is what gets stored. An invalid key throws and the former one stays.
    const QString semPrefixo = RetirarPrefixoChave(chave);
    if (!ChaveAcessoValida(semPrefixo))
        throw EDoxMDFeException(QStringLiteral("Chave \"%1\" inválida.").arg(chave));
    FMDFeChave = semPrefixo;
}

void TMDFeConsulta::DefinirURL()
{
    // The state comes from the key itself, so manifests of a state other than the configured one
    // can be consulted. The environment comes from the first loaded manifest, or from the
    // configuration when the list is empty.
    cUF = ExtrairUFChave(FMDFeChave);
    tpAmb = FManifestos.Count() > 0 ? FManifestos.Items(0).MDFe.ide.tpAmb : FPConfiguracoesMDFe->WebServices().Ambiente();
    LerURL(CodigoIBGEParaUF(cUF), tpAmb);
}

void TMDFeConsulta::DefinirServicoEAction()
{
    Servico = GerarUrlWsdl() + QStringLiteral("MDFeConsulta");
    SoapAction = Servico + QStringLiteral("/mdfeConsultaMDF");
}

void TMDFeConsulta::DefinirDadosMsg()
{
    TConsSitMDFe cons;
    cons.tpAmb = tpAmb;
    cons.chMDFe = FMDFeChave;
    cons.versao = VersaoServico;
    DadosMsg = cons.GerarXML();
}

QString TMDFeConsulta::GerarUFSoap()
{
    // Uses the state that DefinirURL took from the key, so the SOAP header agrees with the
    // address. TratarResposta later overwrites cUF with the state given in the answer.
    return QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
}

QString TMDFeConsulta::GerarPrefixoArquivo()
{
    return FMDFeChave.trimmed();
}

bool TMDFeConsulta::TratarResposta()
{
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("mdfeConsultaMDFResult"));
    TRetConsSitMDFe ret(VersaoServico);
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();

    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    Mensagem = xMotivo;
    procInfraSA = ret.procInfraSA;
    TProcDFe& p = *protMDFe;
    p.tpAmb = ret.protMDFe.tpAmb;
    p.verAplic = ret.protMDFe.verAplic;
    p.chDFe = ret.protMDFe.chDFe;
    p.dhRecbto = ret.protMDFe.dhRecbto;
    p.nProt = ret.protMDFe.nProt;
    p.digVal = ret.protMDFe.digVal;
    p.cStat = ret.protMDFe.cStat;
    p.xMotivo = ret.protMDFe.xMotivo;

    // A cancellation or closing event takes priority over the authorization: its protocol, date
    // and reason become the result. If several such events come, the last one read remains. With
    // authorization protocol A and a closing event with protocol B, Protocolo ends as B; without
    // such an event it is A.
    bool achouEvento = false;
    if (ret.procEventoMDFe && ret.procEventoMDFe->Count() > 0) {
        procEventoMDFe = std::make_unique<TRetEventoMDFeCollection>();
        for (const auto& origem : *ret.procEventoMDFe) {
            TRetEventoMDFe& copia = procEventoMDFe->New().RetEventoMDFe;
            // Cópia lendo de novo o mesmo texto: dados do pedido, detalhe e resultados.
            copia.XmlRetorno = origem.RetEventoMDFe.XmlRetorno;
            copia.LerXml();
            copia.XML = origem.RetEventoMDFe.XML;
            for (const auto& r : origem.RetEventoMDFe.retEvento) {
                const TRetInfEvento& ri = r.RetInfEvento;
                if (ri.tpEvento == TDoxTipoEvento::teCancelamento || ri.tpEvento == TDoxTipoEvento::teEncerramento) {
                    achouEvento = true;
                    Protocolo = ri.nProt;
                    DhRecbto = ri.dhRegEvento;
                    Mensagem = ri.xMotivo;
                }
            }
        }
    }
    if (!achouEvento && !ret.protMDFe.nProt.isEmpty()) {
        Protocolo = ret.protMDFe.nProt;
        DhRecbto = ret.protMDFe.dhRecbto;
        Mensagem = ret.protMDFe.xMotivo;
    }

    const bool final = TDoxMDFe::CstatProcessado(cStat) || TDoxMDFe::CstatCancelado(cStat) || cStat == 132;
    // Without a final status nothing below runs, so loaded manifests and files stay as they were,
    // though the fields of this object already show the answer.
    if (!final) return false;

    const TArquivosConfMDFe& arq = FPConfiguracoesMDFe->Arquivos();
    // Os eventos processados da resposta (no leiaute oficial ou na forma
    // antiga, o procEventoMDFe que a leitura tirou de dentro do invólucro).
    auto textoEventos = [&ret]() {
        QString texto;
        if (ret.procEventoMDFe)
            for (const auto& e : *ret.procEventoMDFe) texto += SemDeclaracaoXml(e.RetEventoMDFe.XmlRetorno);
        return texto;
    };

    if (FManifestos.Count() > 0) {
        for (int i = 0; i < FManifestos.Count(); ++i) {
            TManifesto& m = FManifestos.Items(i);
            if (m.NumID() != FMDFeChave) continue;
            // The manifest's text is rebuilt just when the answer brings a protocol and the
            // document is not cancelled. In the other cases its status alone is updated and the
            // loop ends, with no file written.
            const bool atualiza = !ret.XMLprotMDFe.isEmpty() && !TDoxMDFe::CstatCancelado(cStat);
            const QString digest = m.MDFe.signature.DigestValue;
            if (FPConfiguracoesMDFe->Geral().ValidarDigest() && !p.digVal.isEmpty() && !digest.isEmpty()
                && p.digVal.toUpper() != digest.toUpper())
                throw EDoxMDFeException(
                    QStringLiteral("DigestValue do documento ") + FMDFeChave + QStringLiteral(" não confere."));
            m.MDFe.procMDFe.cStat = cStat;
            if (!atualiza) break;

            TProcDFe& mp = m.MDFe.procMDFe;
            mp.tpAmb = p.tpAmb;
            mp.verAplic = p.verAplic;
            mp.chDFe = p.chDFe;
            mp.dhRecbto = DhRecbto;
            mp.nProt = Protocolo;
            mp.digVal = p.digVal;
            mp.cStat = cStat;
            mp.xMotivo = xMotivo;

            TProcDFe proc(VersaoServico, NameSpaceAtributo(), QStringLiteral("mdfeProc"), QStringLiteral("MDFe"));
            proc.XmlDFe = SemDeclaracaoXml(m.XMLTexto());
            // A manifest loaded from a processed file already has the envelope, so the MDFe
            // element is taken out first; otherwise one mdfeProc would end up inside another.
            if (proc.XmlDFe.startsWith(QStringLiteral("<mdfeProc")))
                proc.XmlDFe = ElementoInteiro(proc.XmlDFe, QStringLiteral("MDFe"));
            proc.XmlProt = ret.XMLprotMDFe;
            m.SetXMLTexto(proc.GerarXML());

            XMLMDFeDFe.clear();
            const QString eventos = textoEventos();
            if (!eventos.isEmpty()) {
                const QString mdfeProc = m.XMLTexto();
                // The start marker is taken from the text itself, up to its first closing bracket,
                // so the attributes of that tag need not be known in advance.
                const QString conteudo =
                    RetornarConteudoEntre(mdfeProc, mdfeProc.left(mdfeProc.indexOf(QLatin1Char('>')) + 1),
                        QStringLiteral("</mdfeProc>"));
                // The combined document puts manifest, protocol and events under one root. It
                // exists just when the answer brought events, and is empty otherwise, which the
                // saving step below tests.
                XMLMDFeDFe = QStringLiteral("<MDFeDFe><procMDFe versao=\"") + versao + QStringLiteral("\">") + conteudo
                    + QStringLiteral("</procMDFe><procEventoMDFe versao=\"") + versao + QStringLiteral("\">") + eventos
                    + QStringLiteral("</procEventoMDFe></MDFeDFe>");
            }

            if (arq.Salvar() && (!arq.SalvarApenasMDFeProcessados() || m.Processada())) {
                // The same choice as in CalcularPathArquivo, so the combined file lands in the
                // folder that the manifest's default path gives.
                const QDate data = arq.EmissaoPathMDFe() && m.MDFe.ide.dhEmi.isValid() ? m.MDFe.ide.dhEmi.date()
                                                                                         : QDate::currentDate();
                const QString pasta = FPConfiguracoesMDFe->Arquivos().GetPathMDFe(data, m.MDFe.Emit.CNPJCPF,
                    m.MDFe.Emit.IE);
                if (!XMLMDFeDFe.isEmpty())
                    FPDoxMDFe->SalvarArquivo(FMDFeChave + QStringLiteral("-MDFeDFe.xml"), XMLMDFeDFe, pasta);
                m.GravarProcessado();
                if (ExtrairEventos) GravarEventosConsulta(eventos);
            }
            break;
        }
    } else if (ExtrairEventos && arq.SalvarEvento()) {
        // With no manifest loaded there is nothing to update, but the events of the answer can
        // still be saved on their own.
        GravarEventosConsulta(textoEventos());
    }
    return true;
}

// The text is taken by value because the loop consumes it, one event per turn, until no complete
// procEventoMDFe element is left.
void TMDFeConsulta::GravarEventosConsulta(QString texto)
{
    TArquivosConfMDFe& arq = FPConfiguracoesMDFe->Arquivos();
    const QString fecha = QStringLiteral("</procEventoMDFe>");
    while (!texto.isEmpty()) {
        const qsizetype i = texto.indexOf(QStringLiteral("<procEventoMDFe"));
        const qsizetype f = texto.indexOf(fecha, i);
        if (i < 0 || f < 0) break;
        const QString evento = texto.mid(i, f + fecha.size() - i);
        // The event is cut from the front before it is handled, so each turn shortens the text and
        // the loop ends.
        texto = texto.mid(f + fecha.size());
        // The opening tag is rebuilt with version and namespace, because a piece taken out of a
        // larger document may have inherited the namespace from a parent and would lose it in a
        // file of its own.
        const QString conteudo = RetornarConteudoEntre(evento, evento.left(evento.indexOf(QLatin1Char('>')) + 1), fecha);
        const QString xml = QStringLiteral("<procEventoMDFe versao=\"") + versao + QStringLiteral("\" xmlns=\"")
            + NAME_SPACE_MDFE + QStringLiteral("\">") + conteudo + fecha;

        // O nome vem da resposta: só letras e dígitos; senão, data e hora.
        QString id;
        const qsizetype p = xml.indexOf(QStringLiteral("Id="));
        // Offset 6 skips Id= (3 characters), the quote (1) and the two-letter prefix (2), and the
        // next 52 characters are the identifier. If they are not fit for a file name, the date and
        // time take their place.
        if (p >= 0) id = xml.mid(p + 6, 52);
        if (!TemSoLetrasDigitos(id)) id = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));

        TDoxXmlDocument doc;
        TDoxTipoEvento tipo = TDoxTipoEvento::teNaoMapeado;
        QDate data;
        QString autor;
        // A failure to read does not stop the saving. Type, date and author are assigned after the
        // read succeeds, so on an exception they keep their defaults and the event goes to the
        // folder that GetPathEvento gives for teNaoMapeado.
        try {
            doc.LoadFromXml(xml);
            TRetEventoMDFe lido;
            lido.XmlRetorno = xml;
            lido.LerXml();
            tipo = lido.InfEvento.tpEvento;
            data = lido.InfEvento.dhEvento.date();
            autor = lido.InfEvento.CNPJCPF;
        } catch (const std::exception&) {
        }
        if (arq.SalvarEvento() && !xml.isEmpty()) {
            const QString pasta = arq.GetPathEvento(tipo, autor, QString(), data);
            FPDoxMDFe->SalvarArquivo(id + QStringLiteral("-procEventoMDFe.xml"), xml, pasta);
        }
        // Once a procInfraSA block follows, the remaining text is not examined for further events.
        if (texto.trimmed().startsWith(QStringLiteral("<procInfraSA"))) break;
    }
}

QString TMDFeConsulta::GerarMsgLog()
{
    return QStringLiteral("Versão Layout: %1 \r\nIdentificador: %2 \r\nAmbiente: %3 \r\nVersão Aplicativo: %4 \r\n"
                          "Status Código: %5 \r\nStatus Descrição: %6 \r\nUF: %7 \r\nChave Acesso: %8 \r\n"
                          "Recebimento: %9 \r\nProtocolo: %10 \r\nDigest Value: %11 \r\n")
        .arg(versao, FMDFeChave, TipoAmbienteToStr(tpAmb), verAplic, QString::number(cStat), xMotivo,
            CodigoIBGEParaUF(cUF), FMDFeChave, DataHoraLogDFe(DhRecbto), Protocolo,
            protMDFe ? protMDFe->digVal : QString());
}

// ---------------------------------------------------------------- TMDFeEnvEvento

TMDFeEnvEvento::TMDFeEnvEvento(TDoxMDFe* AOwner, TEventoMDFe& evento)
    : TMDFeWebService(AOwner)
    , FEvento(evento)
{
    TMDFeEnvEvento::Clear();
}

void TMDFeEnvEvento::Clear()
{
    TMDFeWebService::Clear();
    Status = TStatusMDFe::smEvento;
    Layout = TLayOutMDFe::LayMDFeEvento;
    SufixoEnvio = QStringLiteral("ped-eve");
    SufixoResposta = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    if (FPConfiguracoesMDFe) tpAmb = FPConfiguracoesMDFe->WebServices().Ambiente();
    // An empty answer is created so that GerarMsgLog can run before any response exists.
    EventoRetorno = std::make_unique<TRetEventoMDFe>();
}

QString TMDFeEnvEvento::GerarPathEvento(const QString& CNPJCPF, const QString& IE)
{
    // The first event decides the folder for the whole batch. The null date leaves the choice of
    // date to GetPathEvento.
    const TDoxTipoEvento tipo =
        FEvento.Evento.Count() > 0 ? FEvento.Evento.Items(0).InfEvento.tpEvento : TDoxTipoEvento::teNaoMapeado;
    return FPConfiguracoesMDFe->Arquivos().GetPathEvento(tipo, CNPJCPF, IE, QDate());
}

void TMDFeEnvEvento::DefinirURL()
{
    QString uf;
    // The state comes from the key of the manifest named in the first event and the environment
    // from the event itself, not from the configuration. With no event, the state is passed empty
    // and the environment stays as it was.
    if (FEvento.Evento.Count() > 0) {
        const TInfEvento& e = FEvento.Evento.Items(0).InfEvento;
        tpAmb = e.tpAmb;
        uf = CodigoIBGEParaUF(ExtrairUFChave(e.chMDFe));
    }
    Layout = TLayOutMDFe::LayMDFeEvento;
    LerURL(uf, tpAmb);
}

void TMDFeEnvEvento::DefinirServicoEAction()
{
    Servico = GerarUrlWsdl() + QStringLiteral("MDFeRecepcaoEvento");
    SoapAction = Servico + QStringLiteral("/mdfeRecepcaoEvento");
}

void TMDFeEnvEvento::DefinirDadosMsg()
{
    using E = TDoxTipoEvento;
    // The request is built in a separate object and the component's events are copied into it, so
    // signing and validation work on the copy. Every event gets the one tpAmb of the batch, which
    // DefinirURL took from the first event.
    TEventoMDFe pedido;
    pedido.idLote = idLote;
    TDoxTipoEvento tipo = TDoxTipoEvento::teNaoMapeado;
    for (const auto& origem : FEvento.Evento) {
        const TInfEvento& o = origem.InfEvento;
        TInfEvento& e = pedido.Evento.New().InfEvento;
        e.tpAmb = tpAmb;
        e.CNPJCPF = o.CNPJCPF;
        e.chMDFe = o.chMDFe;
        e.dhEvento = o.dhEvento;
        e.tpEvento = o.tpEvento;
        e.nSeqEvento = o.nSeqEvento;
        e.VersaoEvento = o.VersaoEvento;
        const TDetEvento& od = o.detEvento;
        TDetEvento& d = e.detEvento;
        // Just the detail fields that belong to the event type are copied, so values left over
        // from another type do not reach the request. A new event type needs a case here, or its
        // detail is sent without its data.
        switch (o.tpEvento) {
        case E::teCancelamento:
            d.nProt = od.nProt;
            d.xJust = od.xJust;
            break;
        case E::teEncerramento:
            d.nProt = od.nProt;
            d.dtEnc = od.dtEnc;
            d.cUF = od.cUF;
            d.cMun = od.cMun;
            d.indEncPorTerceiro = od.indEncPorTerceiro;
            break;
        case E::teInclusaoCondutor:
            d.xNome = od.xNome;
            d.CPF = od.CPF;
            break;
        case E::teInclusaoDFe:
            d.nProt = od.nProt;
            d.cMunCarrega = od.cMunCarrega;
            d.xMunCarrega = od.xMunCarrega;
            for (const auto& doc : od.infDoc) {
                auto& n = d.infDoc.New();
                n.cMunDescarga = doc.cMunDescarga;
                n.xMunDescarga = doc.xMunDescarga;
                n.chNFe = doc.chNFe;
            }
            break;
        case E::tePagamentoOperacao:
            d.nProt = od.nProt;
            d.infViagens = od.infViagens;
            // A payment event takes all payments of the list, while the change of payment below
            // takes the first one.
            for (const auto& pag : od.infPag) CopiarPagamentoEvento(pag, d.infPag.New());
            break;
        case E::teConfirmaServMDFe:
            d.nProt = od.nProt;
            break;
        case E::teAlteracaoPagtoServMDFe:
            d.nProt = od.nProt;
            if (od.infPag.Count() > 0) CopiarPagamentoEvento(od.infPag.Items(0), d.infPag.New());
            break;
        default: break;
        }
        // After the loop this holds the type of the last event. Schema and detail group are chosen
        // from it, so the events of a batch are expected to share one type.
        tipo = o.tpEvento;
    }
    const TSchemaMDFe schema = SchemaDetEvento(tipo);
    const QString grupo = GrupoDetEvento(tipo);
    pedido.Versao = VersaoServico;
    // Options and time zone have to be set before GerarXml, which writes the request and fills in
    // the Ids copied back at the end.
    AjustarOpcoesWriter(pedido.Opcoes());
    pedido.TimeZoneConf = FPConfiguracoesMDFe->WebServices().TimeZoneConf();
    pedido.GerarXml();

    QString resto = pedido.XML;
    const QString fecha = QStringLiteral("</eventoMDFe>");
    // Each event is signed on its own. A piece runs through the closing tag, so the first one also
    // holds whatever stands before the first event. Text after the last closing tag stays in resto
    // and is not signed here.
    while (resto.contains(fecha)) {
        const qsizetype f = resto.indexOf(fecha) + fecha.size();
        const QString pedaco = resto.left(f);
        resto = resto.mid(f);
        AssinarXML(pedaco, QStringLiteral("eventoMDFe"), QStringLiteral("infEvento"),
            QStringLiteral("Falha ao assinar o Envio de Evento "));
    }

    QString detalhe;
    if (!grupo.isEmpty()) {
        // The start marker has no closing bracket because detEvento carries attributes; their text
        // remains at the front of det and does not matter, since the next search looks for the
        // complete group tag.
        const QString det = RetornarConteudoEntre(DadosMsg, QStringLiteral("<detEvento"), QStringLiteral("</detEvento>"));
        // The group is given its own namespace declaration, as it is lifted out of the element it
        // inherited it from and checked alone against the schema of its event type.
        detalhe = QLatin1Char('<') + grupo + QStringLiteral(" xmlns=\"") + NAME_SPACE_MDFE + QStringLiteral("\">")
            + RetornarConteudoEntre(det, QLatin1Char('<') + grupo + QLatin1Char('>'),
                QStringLiteral("</") + grupo + QLatin1Char('>')).trimmed()
            + QStringLiteral("</") + grupo + QLatin1Char('>');
    }
    detalhe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + detalhe;

    Mensagem.clear();
    const double versao = VersaoServico.toDouble();
    QString erroEvento;
    QString erroDetalhe;
    const bool okEvento =
        FPDoxMDFe->SSL().Validar(DadosMsg, FPDoxMDFe->ArquivoSchemaDoLayout(Layout, versao), erroEvento);
    // This check runs even when the first one failed, so the exception reports problems of the
    // event and of its detail together, with a line break between them when both have text.
    const bool okDetalhe = FPDoxMDFe->SSL().Validar(detalhe, FPDoxMDFe->ArquivoSchema(schema, versao), erroDetalhe);
    if (!okEvento || !okDetalhe)
        throw EDoxMDFeException(QStringLiteral("Falha na validação dos dados do Evento: ") + erroEvento
            + (erroEvento.isEmpty() || erroDetalhe.isEmpty() ? QString() : CRLF) + erroDetalhe);

    // The Ids exist in the copy alone until now. They go back to the component's events, in the
    // same order, because TratarResposta names the saved files from them.
    for (int i = 0; i < FEvento.Evento.Count() && i < pedido.Evento.Count(); ++i)
        FEvento.Evento.Items(i).InfEvento.Id = pedido.Evento.Items(i).InfEvento.Id;
}

QString TMDFeEnvEvento::GerarPrefixoArquivo()
{
    return QString::number(idLote);
}

bool TMDFeEnvEvento::TratarResposta()
{
    FEvento.idLote = idLote;
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("mdfeRecepcaoEventoResult"));
    EventoRetorno = std::make_unique<TRetEventoMDFe>();
    EventoRetorno->XmlRetorno = DecodificarEntidadesXml(RespostaServico);
    EventoRetorno->LerXml();
    cStat = EventoRetorno->cStat;
    xMotivo = EventoRetorno->xMotivo;
    Mensagem = xMotivo;
    tpAmb = EventoRetorno->tpAmb;
    // Statuses 135 and 136 count as success; with any other, the component's events receive no
    // result and nothing is saved.
    const bool ok = cStat == 135 || cStat == 136;
    if (!ok) return false;

    for (auto& item : FEvento.Evento) {
        for (auto& r : EventoRetorno->retEvento) {
            TRetInfEvento& ri = r.RetInfEvento;
            // Events and results are paired by the manifest key, not by position, and the first
            // result with the same key is used.
            if (ri.chMDFe != item.InfEvento.chMDFe) continue;
            TRetInfEvento& destino = item.RetInfEvento;
            destino.tpAmb = ri.tpAmb;
            destino.nProt = ri.nProt;
            destino.dhRegEvento = ri.dhRegEvento;
            destino.cStat = ri.cStat;
            destino.xMotivo = ri.xMotivo;

            // The processed event is put together from the request as signed and the answer as
            // received. The start marker for the signature must equal the opening tag written by
            // the signer, character for character, or its content is not found.
            const QString xml = MontaProcEvento(QStringLiteral("MDFe"),
                FPDoxMDFe->VersaoServico(TLayOutMDFe::LayMDFeEvento), NAME_SPACE_MDFE,
                ElementoInteiro(DadosMsg, QStringLiteral("infEvento")),
                RetornarConteudoEntre(DadosMsg, QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
                    QStringLiteral("</Signature>")),
                ElementoInteiro(RespostaServico, QStringLiteral("infEvento")));

            if (FPConfiguracoesMDFe->Arquivos().SalvarEvento()) {
                const QString id = RetirarPrefixoChave(item.InfEvento.Id);
                // The Id becomes part of a file name, so it is used just when it holds letters and
                // digits alone; otherwise the event is not saved, but its XML is still stored in
                // the result below.
                if (TemSoLetrasDigitos(id)) {
                    QString pasta = GerarPathEvento(item.InfEvento.CNPJCPF, QString());
                    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
                    const QString arquivo = pasta + id + QStringLiteral("-procEventoMDFe.xml");
                    FPDoxMDFe->SalvarArquivo(arquivo, xml);
                    // The path is noted in the answer and in the component's event, so it can be
                    // read from either.
                    ri.ArquivoSalvo = arquivo;
                    destino.ArquivoSalvo = arquivo;
                }
            }
            ri.XML = DecodificarEntidadesXml(xml);
            destino.XML = ri.XML;
            break;
        }
    }
    return true;
}

QString TMDFeEnvEvento::GerarMsgLog()
{
    return TextoLogEvento(*EventoRetorno);
}

// ---------------------------------------------------------------- TMDFeConsultaMDFeNaoEnc

TMDFeConsultaMDFeNaoEnc::TMDFeConsultaMDFeNaoEnc(TDoxMDFe* AOwner)
    : TMDFeWebService(AOwner)
{
    TMDFeConsultaMDFeNaoEnc::Clear();
}

void TMDFeConsultaMDFeNaoEnc::Clear()
{
    TMDFeWebService::Clear();
    Status = TStatusMDFe::smConsulta;
    Layout = TLayOutMDFe::LayMDFeConsNaoEnc;
    SufixoEnvio = QStringLiteral("ped-cons");
    SufixoResposta = QStringLiteral("cons");
    if (FPConfiguracoesMDFe) {
        tpAmb = FPConfiguracoesMDFe->WebServices().Ambiente();
        cUF = FPConfiguracoesMDFe->WebServices().UFCodigo();
    }
    // InfMDFe collects the open manifests found and is emptied here, not when an answer is read.
    InfMDFe = std::make_unique<TRetInfMDFeCollection>();
    RetConsMDFeNaoEnc = std::make_unique<TRetConsMDFeNaoEnc>();
}

void TMDFeConsultaMDFeNaoEnc::DefinirURL()
{
    Layout = TLayOutMDFe::LayMDFeConsNaoEnc;
    // State and environment come from the configuration, because this query is about a CNPJ or CPF
    // and has no key to take them from.
    TMDFeWebService::DefinirURL();
}

void TMDFeConsultaMDFeNaoEnc::DefinirServicoEAction()
{
    Servico = GerarUrlWsdl() + QStringLiteral("MDFeConsNaoEnc");
    SoapAction = Servico + QStringLiteral("/mdfeConsNaoEnc");
}

void TMDFeConsultaMDFeNaoEnc::DefinirDadosMsg()
{
    TConsMDFeNaoEnc cons;
    cons.tpAmb = FPConfiguracoesMDFe->WebServices().Ambiente();
    // The number passes through SomenteLetrasDigitos, so one typed with punctuation can be given.
    // Letters are kept as well as digits.
    cons.CNPJCPF = SomenteLetrasDigitos(CNPJCPF);
    cons.versao = VersaoServico;
    DadosMsg = cons.GerarXML();
}

bool TMDFeConsultaMDFeNaoEnc::TratarResposta()
{
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("mdfeConsNaoEncResult"));
    RetConsMDFeNaoEnc = std::make_unique<TRetConsMDFeNaoEnc>();
    RetConsMDFeNaoEnc->XmlRetorno = DecodificarEntidadesXml(RespostaServico);
    RetConsMDFeNaoEnc->LerXml();
    const TRetConsMDFeNaoEnc& r = *RetConsMDFeNaoEnc;
    versao = r.versao;
    tpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    Mensagem = xMotivo;
    // An answer without a list leaves the pointer null, so it is tested first. The items are added
    // to those already in InfMDFe, so Clear has to run between two separate queries.
    if (r.InfMDFe) {
        for (const auto& item : *r.InfMDFe) {
            auto& novo = InfMDFe->New();
            novo.chMDFe = item.chMDFe;
            novo.nProt = item.nProt;
        }
    }
    // Both 111 and 112 count as a successful query, so true does not by itself mean that there are
    // manifests; look at the list for that.
    return cStat == 111 || cStat == 112;
}

QString TMDFeConsultaMDFeNaoEnc::GerarMsgLog()
{
    const TRetConsMDFeNaoEnc& r = *RetConsMDFeNaoEnc;
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nUF: %6 \r\n")
        .arg(r.versao, TipoAmbienteToStr(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo,
            CodigoIBGEParaUF(r.cUF));
}

// The exception's own text is not used; the caller gets the fixed text for a service that does not
// answer.
QString TMDFeConsultaMDFeNaoEnc::GerarMsgErro(const std::exception&)
{
    return TextoServicoInoperante(QStringLiteral("WebService Consulta MDF-e nao Encerradas:"));
}

// ---------------------------------------------------------------- TDistribuicaoDFe

TDistribuicaoDFe::TDistribuicaoDFe(TDoxMDFe* AOwner)
    : TMDFeWebService(AOwner)
{
    TDistribuicaoDFe::Clear();
}

void TDistribuicaoDFe::Clear()
{
    TMDFeWebService::Clear();
    Status = TStatusMDFe::smDistDFeInt;
    Layout = TLayOutMDFe::LayMDFeDistDFeInt;
    SufixoEnvio = QStringLiteral("con-dist-dfe");
    SufixoResposta = QStringLiteral("dist-dfe");
    RetDistDFeInt = std::make_unique<TRetDistDFeInt>(FPDoxMDFe, QStringLiteral("MDFe"));
    // The list of file names is emptied here and not in TratarResposta, so it grows over several
    // answers until the next Clear.
    ListaArqs.clear();
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    Servico = GerarUrlWsdl() + QStringLiteral("MDFeDistribuicaoDFe");
    SoapAction = Servico + QStringLiteral("/mdfeDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    TDistDFeInt dist(VersaoServico, NameSpaceAtributo(), QString(), QStringLiteral("consChMDFe"),
        QStringLiteral("chMDFe"), false);
    dist.tpAmb = FPConfiguracoesMDFe->WebServices().Ambiente();
    dist.CNPJCPF = CNPJCPF;
    // ultNSU, NSU and the key are all handed over; which kind of query results is decided in
    // TDistDFeInt and not here.
    dist.ultNSU = ultNSU;
    dist.NSU = NSU;
    dist.chDFe = chMDFe.trimmed();
    DadosMsg = dist.GerarXML();
}

QString TDistribuicaoDFe::GerarPathDistribuicao(const TdocZipCollectionItem& item)
{
    TArquivosConfMDFe& arq = FPConfiguracoesMDFe->Arquivos();
    // Today's date is the default. With EmissaoPathMDFe on, the emission date of the document is
    // used, and if that is not valid, as when the item is an event, the date of the event.
    QDate data = QDate::currentDate();
    if (arq.EmissaoPathMDFe()) {
        data = item.resDFe.dhEmi.date();
        if (!data.isValid()) data = item.procEvento.dhEvento.date();
    }
    if (item.schema == TSchemaDFe::schprocMDFe)
        return arq.GetPathDownload(item.resDFe.xNome, item.resDFe.CNPJCPF, item.resDFe.IE, data);
    if (item.schema == TSchemaDFe::schprocEventoMDFe)
        return arq.GetPathDownloadEvento(item.procEvento.tpEvento, item.resDFe.xNome, item.resDFe.CNPJCPF,
            item.resDFe.IE, data);
    // Other kinds of document have no folder here; the empty result tells TratarResposta not to
    // add a slash.
    return QString();
}

bool TDistribuicaoDFe::TratarResposta()
{
    RespostaServico = SeparaDados(RespostaSoap, QStringLiteral("mdfeDistDFeInteresseResult"));
    RetDistDFeInt = std::make_unique<TRetDistDFeInt>(FPDoxMDFe, QStringLiteral("MDFe"));
    RetDistDFeInt->XmlRetorno = RespostaServico;
    RetDistDFeInt->LerXml();
    const TArquivosConfMDFe& arq = FPConfiguracoesMDFe->Arquivos();
    for (auto& item : RetDistDFeInt->docZip) {
        // Cleared for each item, so that a document of another kind, or one with an unusable key,
        // does not take the name of the item before it.
        NomeArq.clear();
        if (item.XML.isEmpty()) continue;
        // Os nomes vêm do documento recebido: só letras e dígitos.
        QString base;
        if (item.schema == TSchemaDFe::schprocMDFe) {
            base = RetirarPrefixoChave(item.resDFe.chDFe);
            if (TemSoLetrasDigitos(base)) NomeArq = base + QStringLiteral("-mdfe.xml");
        } else if (item.schema == TSchemaDFe::schprocEventoMDFe) {
            base = RetirarPrefixoChave(item.procEvento.Id);
            if (TemSoLetrasDigitos(base)) NomeArq = base + QStringLiteral("-procEventoMDFe.xml");
        }
        if (!NomeArq.isEmpty()) ListaArqs << NomeArq;
        QString pasta = GerarPathDistribuicao(item);
        // An empty folder stays empty, since a lone slash would point at the root of the file
        // system.
        if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
        item.NomeArq = pasta + NomeArq;
        if (arq.Salvar() && !NomeArq.isEmpty()) {
            // Events need SalvarEvento as well as Salvar, while manifests need Salvar alone. Items
            // without a name are not written, but they remain in the answer with their XML.
            if (item.schema == TSchemaDFe::schprocEventoMDFe) {
                if (arq.SalvarEvento()) FPDoxMDFe->SalvarArquivo(NomeArq, item.XML, pasta);
            } else {
                FPDoxMDFe->SalvarArquivo(NomeArq, item.XML, pasta);
            }
        }
    }
    Mensagem = RetDistDFeInt->xMotivo;
    // Statuses 137 and 138 both count as success, so an accepted query can still come with no
    // documents.
    return RetDistDFeInt->cStat == 137 || RetDistDFeInt->cStat == 138;
}

QString TDistribuicaoDFe::GerarMsgLog()
{
    return TextoLogDistribuicao(*RetDistDFeInt);
}

QString TDistribuicaoDFe::GerarMsgErro(const std::exception&)
{
    return TextoServicoInoperante(QStringLiteral("WebService Distribuição de DFe:"));
}

// ---------------------------------------------------------------- TMDFeEnvioWebService

TMDFeEnvioWebService::TMDFeEnvioWebService(TDoxMDFe* AOwner)
    : TDFeEnvioLivre<TMDFeWebService>(AOwner)
{
    TMDFeEnvioWebService::Clear();
}

void TMDFeEnvioWebService::Clear()
{
    // As entradas (XMLEnvio, UrlServico, Versao e SoapAction) ficam.
    TMDFeWebService::Clear();
    // Set after the base Clear, which puts it at smOcioso. The empty suffixes fit a free sending,
    // which has no fixed kind of request or response to name.
    Status = TStatusMDFe::smEnvioWebService;
    SufixoEnvio.clear();
    SufixoResposta.clear();
}

// ---------------------------------------------------------------- TWebServices

TWebServices::TWebServices(TDoxMDFe* owner)
    : m_Owner(owner)
    , m_StatusServico(std::make_unique<TMDFeStatusServico>(owner))
    , m_Enviar(std::make_unique<TMDFeRecepcao>(owner, owner->Manifestos()))
    , m_Recibo(std::make_unique<TMDFeRecibo>(owner, owner->Manifestos()))
    , m_Consulta(std::make_unique<TMDFeConsulta>(owner, owner->Manifestos()))
    , m_EnvEvento(std::make_unique<TMDFeEnvEvento>(owner, owner->EventoMDFe()))
    , m_ConsultaMDFeNaoEnc(std::make_unique<TMDFeConsultaMDFeNaoEnc>(owner))
    , m_DistribuicaoDFe(std::make_unique<TDistribuicaoDFe>(owner))
    , m_EnvioWebService(std::make_unique<TMDFeEnvioWebService>(owner))
{
}

TWebServices::~TWebServices() = default;

bool TWebServices::Envia(const QString& ALote, bool ASincrono)
{
    // Clear comes first so that it cannot wipe the inputs set after it. A failed sending goes to
    // the component's GerarErro with the service's message, so the caller learns of it there and
    // not from a false result.
    m_Enviar->Clear();
    m_Enviar->Lote = ALote;
    m_Enviar->Sincrono = ASincrono;
    if (!m_Enviar->Executar()) m_Owner->GerarErro(m_Enviar->Mensagem);
    return true;
}

} // namespace mdfe
