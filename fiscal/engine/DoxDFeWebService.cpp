/*
 * Carries out one SOAP exchange with a tax authority web service and holds the reply records and
 * XML text helpers that go with it. Executar sets the order: resolve URL, service and action,
 * build DadosMsg, wrap it in EnvelopeSoap, save both, send, read the reply, then log and save it.
 * The steps pass data through member strings, so each relies on the ones before it. Base versions
 * of the service-specific steps raise an error until a derived class replaces them. The display
 * callback and the time zone settings are shared by the whole process under one mutex.
 */
#include "fiscal/engine/DoxDFeWebService.h"

#include "fiscal/engine/DoxDFe.h"
#include "fiscal/engine/DoxDFeConfiguracoes.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/DoxXmlDocument.h"
#include "fiscal/engine/DoxXmlWriter.h"
#include "fiscal/engine/pcnConsReciDFe.h"
#include "fiscal/engine/pcnGerador.h"
#include "fiscal/engine/pcnRetConsReciDFe.h"
#include "fiscal/engine/pcnRetConsStatServ.h"
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "fiscal/engine/pcnRetEnvDFe.h"
#include "platform/EstadosBR.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString DeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Function-local statics are built on first use, so a static initialiser in another source file
// can already call in here. ExibirMensagem and FusoProcesso hand out bare references: hold this
// lock while using them.
std::mutex& TravaGlobais()
{
    static std::mutex m;
    return m;
}

TDFeExibirMensagem& ExibirMensagem()
{
    static TDFeExibirMensagem f;
    return f;
}

TTimeZoneConf& FusoProcesso()
{
    static TTimeZoneConf conf;
    return conf;
}

} // namespace

// ---------------------------------------------------------------- globais

void DefinirExibirMensagemWebService(TDFeExibirMensagem funcao)
{
    // An empty function is accepted and turns the display off, because FazerLog tests it before
    // calling.
    std::lock_guard<std::mutex> g(TravaGlobais());
    ExibirMensagem() = std::move(funcao);
}

// Returns a copy taken under the lock, so the caller can go on reading it while another thread
// changes the settings.
TTimeZoneConf TimeZoneConfProcesso()
{
    std::lock_guard<std::mutex> g(TravaGlobais());
    return FusoProcesso();
}

// There is one set of settings per process: the last call wins for every later reader, whichever
// service made it.
void DefinirTimeZoneConfProcesso(const TTimeZoneConf& conf)
{
    std::lock_guard<std::mutex> g(TravaGlobais());
    FusoProcesso().Assign(conf);
}

namespace {

// As marcas de abertura e de fechamento de um elemento: com ou sem prefixo,
// a de abertura com ou sem atributos; a vazia ("<x/>") conta como achada.
struct TMarcasElemento {
    QRegularExpression abre;
    QRegularExpression fecha;
};

// Atomic because MarcasSeparaDadosMontadas reads it without taking the lock that guards the table.
std::atomic<quint64> g_marcasMontadas{0};

// Compiladas uma vez por nome no processo (os nomes procurados são poucos e
// fixos; cada resposta de cada envio montava as suas de novo). Uma expressão
// pronta é só lida: serve a todas as threads.
TMarcasElemento MarcasDoElemento(const QString& nome)
{
    static std::mutex trava;
    static QHash<QString, TMarcasElemento> prontas;
    std::lock_guard<std::mutex> g(trava);
    auto it = prontas.constFind(nome);
    // Returned by value: the copy stays valid after the lock is released and after a later clear()
    // of the table, where a reference would dangle.
    if (it != prontas.cend()) return *it;
    const QString n = QRegularExpression::escape(nome);
    // The lookahead demands a blank, "/" or ">" right after the name, so a search for "infRec"
    // does not stop at "<infRecibo>".
    TMarcasElemento marcas{
        QRegularExpression(QStringLiteral("<(?:[\\w.-]+:)?") + n + QStringLiteral("(?=[\\s/>])[^>]*>"),
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("</(?:[\\w.-]+:)?") + n + QStringLiteral("\\s*>"),
            QRegularExpression::CaseInsensitiveOption)};
    ++g_marcasMontadas;
    if (prontas.size() >= 256) prontas.clear(); // só por garantia: os nomes são do programa
    prontas.insert(nome, marcas);
    return marcas;
}

} // namespace

// Inner text of the first element with that name, markup included: "cStat" in
// "<r><n:cStat>107</n:cStat></r>" gives "107". The first closing mark after the opening one ends
// it, with no count of nested elements of the same name. A missing, empty or unclosed element
// gives "", so the caller cannot tell these cases apart.
QString SeparaDados(const QString& texto, const QString& nome)
{
    if (nome.isEmpty() || texto.isEmpty()) return QString();
    const TMarcasElemento marcas = MarcasDoElemento(nome);
    const QRegularExpressionMatch m = marcas.abre.match(texto);
    if (!m.hasMatch()) return QString();
    // "<x/>" has no closing mark of its own; searching on would pair it with the mark of a later
    // element and return unrelated text.
    if (m.captured(0).endsWith(QStringLiteral("/>"))) return QString();
    const int inicio = m.capturedEnd(0);
    const QRegularExpressionMatch f = marcas.fecha.match(texto, inicio);
    if (!f.hasMatch()) return QString();
    return texto.mid(inicio, f.capturedStart(0) - inicio);
}

quint64 MarcasSeparaDadosMontadas()
{
    return g_marcasMontadas.load();
}

// The order of the names is their priority. An element that is present but empty is passed over
// just like a missing one.
QString SeparaDadosArray(const QStringList& nomes, const QString& texto)
{
    for (const QString& nome : nomes) {
        const QString r = SeparaDados(texto, nome);
        if (!r.isEmpty()) return r;
    }
    return QString();
}

// ---------------------------------------------------------------- TDFeWebService

QString DataHoraLogDFe(const QDateTime& dh)
{
    return dh.isValid() ? dh.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

QString TextoServicoInoperante(const QString& titulo)
{
    return titulo + CRLF + QStringLiteral("- Inativo ou Inoperante tente novamente.");
}

// Blanks are trimmed before the test, since the declaration is looked for at the very start. What
// follows "?>" is not trimmed again, so a line break there stays. Without a "?>" the trimmed text
// is returned whole.
QString SemDeclaracaoXml(QString texto)
{
    texto = texto.trimmed();
    if (texto.startsWith(QStringLiteral("<?xml"))) {
        const qsizetype fim = texto.indexOf(QStringLiteral("?>"));
        if (fim >= 0) texto = texto.mid(fim + 2);
    }
    return texto;
}

QString VersaoDadosSoap(const QString& versao)
{
    return QStringLiteral("<versaoDados>") + versao + QStringLiteral("</versaoDados>");
}

QString TextoLogDistribuicao(const TRetDistDFeInt& r)
{
    // One arg call with all the values replaces the markers in a single pass, so a "%1" inside
    // xMotivo is left alone; chained calls would take it for a marker.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nResposta: %6 \r\nÚltimo NSU: %7 \r\nMáximo NSU: %8 \r\n")
        .arg(r.versao, TipoAmbienteToStr(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo,
            DataHoraLogDFe(r.dhResp), r.ultNSU, r.maxNSU);
}

QString MontaProcEvento(const QString& tag, const QString& versao, const QString& nameSpace,
    const QString& infEventoPedido, const QString& conteudoAssinatura, const QString& infEventoResposta)
{
    // The pieces are joined as they are, with no escaping or parsing. The signed text must go in
    // exactly as it was signed, or its digest no longer matches. conteudoAssinatura is only the
    // inside of Signature, whose own tags are written here. With tag "X" the result is procEventoX
    // holding eventoX and retEventoX, which inherit the namespace declared on the outer element.
    return QStringLiteral("<procEvento") + tag + QStringLiteral(" versao=\"") + versao + QStringLiteral("\" xmlns=\"")
        + nameSpace + QStringLiteral("\"><evento") + tag + QStringLiteral(" versao=\"") + versao + QStringLiteral("\">")
        + infEventoPedido + QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")
        + conteudoAssinatura + QStringLiteral("</Signature></evento") + tag + QStringLiteral("><retEvento") + tag
        + QStringLiteral(" versao=\"") + versao + QStringLiteral("\">") + infEventoResposta + QStringLiteral("</retEvento")
        + tag + QStringLiteral("></procEvento") + tag + QLatin1Char('>');
}

// ---------------------------------------------------------------- TDFeRespostaStatusServico

void TDFeRespostaStatusServico::LimpaResposta(const TWebServicesConf* ws)
{
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    xObs.clear();
    cStat = 0;
    TMed = 0;
    dhRecbto = QDateTime();
    dhRetorno = QDateTime();
    // Environment and state start from the configuration, so they are filled even if no reply is
    // ever copied in. With a null ws both keep their former values.
    if (ws) {
        tpAmb = ws->Ambiente();
        cUF = ws->UFCodigo();
    }
}

void TDFeRespostaStatusServico::CopiaResposta(const TRetConsStatServ& ret)
{
    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    dhRecbto = ret.dhRecbto;
    TMed = ret.tMed;
    dhRetorno = ret.dhRetorno;
    xObs = ret.xObs;
}

// TMed is multiplied by 1000, so 2 becomes 2000. The floor at 0 matters because a negative value
// cast to unsigned would turn into an enormous wait.
void TDFeRespostaStatusServico::AjustaEsperaRetorno(TWebServicesConf& ws) const
{
    if (ws.AjustaAguardaConsultaRet()) ws.SetAguardarConsultaRet(uint32_t(std::max(TMed, 0)) * 1000u);
}

QString TDFeRespostaStatusServico::TextoLog() const
{
    // QString reads markers of up to two digits, so "%10" is the tenth value and not "%1" followed
    // by a zero.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2\r\nVersão Aplicativo: %3 \r\nStatus Código: %4\r\n"
                          "Status Descrição: %5\r\nUF: %6\r\nRecebimento: %7\r\nTempo Médio: %8\r\nRetorno: %9\r\n"
                          "Observação: %10\r\n")
        .arg(versao, TipoAmbienteToStr(tpAmb), verAplic, QString::number(cStat), xMotivo, CodigoIBGEParaUF(cUF),
            DataHoraLogDFe(dhRecbto), QString::number(TMed), DataHoraLogDFe(dhRetorno), xObs);
}

// ---------------------------------------------------------------- TDFeRespostaRecepcao

void TDFeRespostaRecepcao::LimpaResposta(const TWebServicesConf* ws)
{
    Protocolo.clear();
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cStat = 0;
    TMed = 0;
    dhRecbto = QDateTime();
    if (ws) {
        tpAmb = ws->Ambiente();
        cUF = ws->UFCodigo();
    }
}

// The receipt time and the mean time come from the infRec group, the rest from the reply itself.
// Protocolo is not touched here and keeps what it held.
void TDFeRespostaRecepcao::CopiaRespostaLote(const TretEnvDFe& ret)
{
    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    dhRecbto = ret.infRec.dhRecbto;
    TMed = ret.infRec.tMed;
}

// ---------------------------------------------------------------- TDFeRespostaRecibo

void TDFeRespostaRecibo::LimpaResposta(const TWebServicesConf* ws)
{
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    xMsg.clear();
    cStat = 0;
    cMsg = 0;
    if (ws) {
        tpAmb = ws->Ambiente();
        cUF = ws->UFCodigo();
    }
}

void TDFeRespostaRecibo::CopiaResposta(const TRetConsReciDFe& ret)
{
    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    cUF = ret.cUF;
    xMotivo = ret.xMotivo;
    cMsg = ret.cMsg;
    xMsg = ret.xMsg;
}

QString PedidoConsultaRecibo(const QString& versao, const QString& atributoNameSpace, const QString& tag,
    TDoxTipoAmbiente tpAmb, const QString& recibo)
{
    pcnConsReciDFe::TConsReciDFe cons(versao, atributoNameSpace, tag);
    cons.tpAmb = tpAmb;
    cons.nRec = recibo;
    // tpAmb and nRec are set before this call, and the text is then collected from Gerador, not
    // from a return value.
    cons.GerarXML();
    return cons.Gerador.ArquivoFormatoXML;
}

// ---------------------------------------------------------------- TDFeWebService

TDFeWebService::TDFeWebService(TDoxDFe* AOwner)
    : FPDFeOwner(AOwner)
{
    // This points into the owner, so the owner must outlive the service.
    if (AOwner) FPConfiguracoes = &AOwner->Configuracoes();

    PrefixoSoap = QStringLiteral("soap12");
    // The soap12 prefix declared here must match PrefixoSoap. A service that changes one has to
    // change the other, or the envelope uses an undeclared prefix.
    AtributosEnvelope = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                       "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"");
    ElementoCabecalho = QStringLiteral("nfeCabecMsg");
    ElementoDados = QStringLiteral("nfeDadosMsg");

    URL.clear();
    VersaoServico.clear();
    SufixoEnvio.clear();
    SufixoResposta.clear();
    Servico.clear();
    SoapAction.clear();
    MimeType.clear();
    Autorizacao.clear();
    ValidarRetornoHttp = true;

    // During construction the derived part does not exist yet, so only the base fields are
    // cleared. InicializarServico calls Clear again at the start of each run.
    TDFeWebService::Clear();
}

TDFeWebService::~TDFeWebService() = default;

// typeid on *this gives the class of the actual object, so messages name the concrete service.
// Namespaces are cut: "a::b::TServico" becomes "TServico". If demangling fails, the raw compiler
// name is used.
QString TDFeWebService::NomeClasse() const
{
    const char* nome = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> limpo(abi::__cxa_demangle(nome, nullptr, nullptr, &status), std::free);
    QString r = QString::fromLatin1(status == 0 && limpo ? limpo.get() : nome);
    const int p = r.lastIndexOf(QStringLiteral("::"));
    return p >= 0 ? r.mid(p + 2) : r;
}

void TDFeWebService::Clear()
{
    DadosMsg.clear();
    RespostaSoap.clear();
    RespostaServico.clear();
    Mensagem.clear();
}

// ---------------------------------------------------------------- a chamada

bool TDFeWebService::Executar()
{
    bool resultado = false;

    FazerLog(QStringLiteral("Inicio ") + NomeClasse(), false);
    // Runs outside the try: an error raised here, such as a missing URL, leaves at once and
    // FinalizarServico is not called.
    InicializarServico();
    try {
        // The envelope embeds DadosMsg, so the data comes first. Saving before sending leaves a
        // record of the request even when transmission fails.
        DefinirDadosMsg();
        DefinirEnvelopeSoap();
        SalvarEnvio();

        // Only failures from sending onwards can be absorbed by the log event; an error while
        // building or saving the request goes straight to the outer handler.
        try {
            EnviarDados();

            // O resumo e a resposta são registrados mesmo quando a leitura falha.
            auto finalizarResposta = [this] {
                FazerLog(GerarMsgLog(), true);
                SalvarResposta();
            };
            // The summary and the save run on both ways out of the reading step. They are skipped
            // when EnviarDados itself throws, as control never gets this far.
            try {
                resultado = TratarResposta();
                // Fired whenever TratarResposta returns, even with false, but not when it throws.
                if (FPDFeOwner && FPDFeOwner->OnTransmitted) FPDFeOwner->OnTransmitted(EnvelopeSoap, FPHTTPResultCode);
            } catch (...) {
                finalizarResposta();
                throw;
            }
            finalizarResposta();
        } catch (const EDoxDFeException& e) {
            // Tempo esgotado e demais falhas do motor: registradas de novo e
            // levantadas, a não ser que o evento de log as trate.
            const bool tratado = FPDFeOwner && FPDFeOwner->FazerLog(QStringLiteral("ERRO: ") + e.Mensagem());
            // When the event reports the error as treated, the exception ends here and the caller
            // gets resultado as it stood, which is false if sending or reading failed.
            if (!tratado) throw;
        } catch (const std::exception& e) {
            resultado = false;
            GerarErro(GerarMsgErro(e), &e);
        }
    } catch (...) {
        // The cleanup hook runs here before the rethrow and again below for the normal path, so it
        // happens once whichever way the try block ends.
        FinalizarServico();
        throw;
    }
    FinalizarServico();
    return resultado;
}

void TDFeWebService::InicializarServico()
{
    Clear();

    DefinirURL();
    if (URL.isEmpty()) GerarErro(QStringLiteral("URL não definida para: ") + NomeClasse());

    DefinirServicoEAction();
    if (Servico.isEmpty()) GerarErro(QStringLiteral("Servico não definido para: ") + NomeClasse());
    // This test must come before "*" is turned into an empty action; the other way round, a
    // deliberate "*" would be reported as not defined.
    if (SoapAction.isEmpty()) GerarErro(QStringLiteral("SoapAction não definido para: ") + NomeClasse());

    // "*" na tabela: nenhuma ação SOAP é enviada.
    if (SoapAction == QLatin1String("*")) SoapAction.clear();
}

// Takes the place of pure virtual methods: a service that lacks a step still compiles, and fails
// at run time with the step and class named.
void TDFeWebService::NaoImplementado(const QString& passo)
{
    GerarErro(passo + QStringLiteral(" não implementado para: ") + NomeClasse());
}

void TDFeWebService::DefinirServicoEAction()
{
    Servico.clear();
    SoapAction.clear();
    NaoImplementado(QStringLiteral("DefinirServicoEAction"));
}

void TDFeWebService::DefinirURL()
{
    NaoImplementado(QStringLiteral("DefinirURL"));
}

void TDFeWebService::DefinirDadosMsg()
{
    DadosMsg.clear();
    NaoImplementado(QStringLiteral("DefinirDadosMsg"));
}

bool TDFeWebService::TratarResposta()
{
    NaoImplementado(QStringLiteral("TratarResposta"));
    return false;
}

// Needed only by services with a SOAP header: DefinirEnvelopeSoap asks for it, through
// GerarCabecalhoSoap, just when ElementoCabecalho is filled.
QString TDFeWebService::GerarVersaoDadosSoap()
{
    NaoImplementado(QStringLiteral("GerarVersaoDadosSoap"));
    return QString();
}

// Joins the envelope as plain text with no escaping, so DadosMsg must already be well-formed XML.
// Servico becomes the default namespace of both the header and the data element, so it has to be
// set first. An empty ElementoCabecalho drops the whole Header.
void TDFeWebService::DefinirEnvelopeSoap()
{
    const QString& P = PrefixoSoap;
    auto abreComNameSpace = [this](const QString& nome) {
        return QLatin1Char('<') + nome + QStringLiteral(" xmlns=\"") + Servico + QStringLiteral("\">");
    };

    QString texto = DeclaracaoUTF8;
    texto += QLatin1Char('<') + P + QStringLiteral(":Envelope ") + AtributosEnvelope + QLatin1Char('>');
    if (!ElementoCabecalho.isEmpty()) {
        texto += QLatin1Char('<') + P + QStringLiteral(":Header>");
        texto += abreComNameSpace(ElementoCabecalho);
        texto += GerarCabecalhoSoap();
        texto += QStringLiteral("</") + ElementoCabecalho + QLatin1Char('>');
        texto += QStringLiteral("</") + P + QStringLiteral(":Header>");
    }
    texto += QLatin1Char('<') + P + QStringLiteral(":Body>");
    texto += abreComNameSpace(ElementoDados);
    // O pedido assinado pode trazer a sua declaração XML; dentro do corpo ela
    // tornaria o envelope malformado (só o início do documento a admite).
    texto += RetirarDeclaracaoXml(DadosMsg);
    texto += QStringLiteral("</") + ElementoDados + QLatin1Char('>');
    texto += QStringLiteral("</") + P + QStringLiteral(":Body>");
    texto += QStringLiteral("</") + P + QStringLiteral(":Envelope>");
    EnvelopeSoap = texto;
}

QString TDFeWebService::GerarCabecalhoSoap()
{
    return GerarUFSoap() + GerarVersaoDadosSoap();
}

QString TDFeWebService::GerarUFSoap()
{
    const int codigo = FPConfiguracoes ? FPConfiguracoes->WebServices().UFCodigo() : 0;
    return QStringLiteral("<cUF>") + QString::number(codigo) + QStringLiteral("</cUF>");
}

// Sends EnvelopeSoap and leaves the raw reply in RespostaSoap and the result codes in their
// fields. RespostaServico is only emptied here; it must be filled from the reply before
// VerificarResposta is called.
void TDFeWebService::EnviarDados()
{
    RespostaServico.clear();
    RespostaSoap.clear();

    // Certificado vencido: nada é enviado.
    if (FPConfiguracoes && FPDFeOwner) {
        const TCertificadosConf& cert = FPConfiguracoes->Certificados();
        // Any one of the three sources counts as a configured certificate. With none, the expiry
        // date is not even asked for.
        const bool configurado =
            !cert.NumeroSerie().isEmpty() || !cert.DadosPFX().isEmpty() || !cert.ArquivoPFX().isEmpty();
        if (configurado && cert.VerificarValidade()) {
            const QDateTime vencimento = FPDFeOwner->SSL().CertDataVenc();
            if (vencimento.isValid() && vencimento < QDateTime::currentDateTime())
                throw EDoxDFeException(QStringLiteral("Data de Validade do Certificado já expirou: ")
                                       + vencimento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
        }
    }

    // Envelope assinado vai byte a byte como foi montado.
    if ((MimeType.isEmpty() || MimeType.contains(QStringLiteral("xml"), Qt::CaseInsensitive))
        && !EnvelopeSoap.isEmpty() && !XmlPossuiAssinatura(EnvelopeSoap))
        EnvelopeSoap = ConverteXMLtoUTF8(EnvelopeSoap);

    // Quantas vezes reenviar fica a cargo do evento OnTransmitError.
    bool retentar = true;
    while (retentar) {
        // Every pass starts with no retry, so OnTransmitError has to ask again for each new
        // attempt. Replies and codes are also reset, to keep a failed attempt from being read as
        // the result of the next.
        retentar = false;
        bool tratado = false;
        RespostaServico.clear();
        RespostaSoap.clear();
        FPHTTPResultCode = 0;
        FPInternalErrorCode = 0;

        try {
            // This event replaces the built-in transport entirely. It reports failure through a
            // nonzero internal code; the HTTP code is not tested on this path, and Autorizacao and
            // ValidarRetornoHttp are not handed to it.
            if (FPDFeOwner && FPDFeOwner->OnTransmit) {
                FPDFeOwner->OnTransmit(EnvelopeSoap, URL, SoapAction, MimeType, RespostaSoap, FPHTTPResultCode,
                    FPInternalErrorCode);
                if (FPInternalErrorCode != 0) throw EDoxDFeException(QStringLiteral("Erro ao Transmitir"));
            } else {
                if (!FPDFeOwner) throw EDoxDFeException(QStringLiteral("Componente não informado para: ") + NomeClasse());
                TDFeSSL& ssl = FPDFeOwner->SSL();
                auto lerCodigos = [&] {
                    FPHTTPResultCode = ssl.HTTPResultCode();
                    FPInternalErrorCode = ssl.InternalErrorCode();
                };
                // The codes are read on failure too, because OnTransmitError and the timeout test
                // below depend on them.
                try {
                    RespostaSoap = ssl.Enviar(EnvelopeSoap, URL, SoapAction, MimeType, Autorizacao, ValidarRetornoHttp);
                } catch (...) {
                    lerCodigos();
                    throw;
                }
                lerCodigos();
            }
        } catch (...) {
            if (FPDFeOwner && FPDFeOwner->OnTransmitError)
                FPDFeOwner->OnTransmitError(FPHTTPResultCode, FPInternalErrorCode, URL, EnvelopeSoap, SoapAction,
                    retentar, tratado);
            // Three outcomes: retentar sends again; tratado alone ends the method normally, so the
            // caller goes on with whatever reply there is; with neither, the error is raised.
            if (!retentar && !tratado) {
                // O tempo esgotado antes de o pedido sair (conexão ou TLS sem
                // resposta) continua dizendo que nada foi enviado.
                bool naoEnviado = false;
                // Rethrowing inside the handler lets the exception type be examined here. Once the
                // inner catch ends, the outer exception is current again, so the later bare throw
                // still raises the original.
                try {
                    throw;
                } catch (const EDoxDFeExceptionNaoEnviado&) {
                    naoEnviado = true;
                } catch (...) {
                }
                // After a timeout the request may already have arrived, so the caller gets a
                // distinct type. An exception that says nothing was sent keeps its own type.
                if (FPInternalErrorCode == CodigoErroTempoEsgotado && !naoEnviado)
                    throw EDoxDFeExceptionTimeOut(QStringLiteral("Connection Time Out"), CodigoErroTempoEsgotado);
                throw;
            }
        }
    }
}

namespace {

// Trecho da resposta para mensagens e log: nunca a resposta inteira.
QString TrechoResposta(const QString& resposta)
{
    constexpr int kMaximo = 1000;
    if (resposta.size() <= kMaximo) return resposta;
    return resposta.left(kMaximo) + QStringLiteral("... (%1 caracteres ao todo)").arg(resposta.size());
}

} // namespace

void TDFeWebService::VerificarResposta()
{
    // With no service content, the raw SOAP reply is the only clue to the cause, so a piece of it
    // goes into the message.
    if (RespostaServico.isEmpty()) {
        QString msg = QStringLiteral("Erro ao obter resposta do webservice.");
        if (!RespostaSoap.isEmpty()) msg += CRLF + TrechoResposta(RespostaSoap);
        throw EDoxDFeException(msg);
    }
    // O retorno precisa ser XML legível; senão os campos sairiam vazios, com
    // cStat 0, como se a SEFAZ tivesse respondido sem motivo.
    if (!RespostaServico.trimmed().startsWith(QLatin1Char('<')))
        throw EDoxDFeException(QStringLiteral("Retorno da SEFAZ inválido: a resposta não é um XML.") + CRLF
                               + TrechoResposta(RespostaServico));
    try {
        // The document is parsed only as a test and then dropped; RespostaServico itself is not
        // changed.
        TDoxXmlDocument doc;
        doc.LoadFromXml(RespostaServico);
    } catch (const EDoxException& e) {
        throw EDoxDFeException(QStringLiteral("Retorno da SEFAZ inválido: ") + e.Mensagem() + CRLF
                               + TrechoResposta(RespostaServico));
    }
}

// ---------------------------------------------------------------- arquivos

QString TDFeWebService::GerarPrefixoArquivo()
{
    // Goes down to the second, such as 20250310140500. SalvarEnvio and SalvarResposta each take
    // their own, so the two files of one exchange can differ in prefix.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

// O pedido e a resposta de cada troca são o registro dela, não o documento
// (que tem o seu arquivo): gravados sem esperar o disco.
void TDFeWebService::SalvarEnvio()
{
    // An empty suffix turns saving off for the service. Otherwise a suffix "ped" gives names
    // ending in "-ped.xml" for the data and "-ped-soap.xml" for the envelope, each governed by its
    // own setting.
    if (SufixoEnvio.isEmpty() || !FPDFeOwner || !FPConfiguracoes) return;
    const QString prefixo = GerarPrefixoArquivo();
    if (FPConfiguracoes->Geral().Salvar())
        FPDFeOwner->SalvarArquivo(prefixo + QLatin1Char('-') + SufixoEnvio + QStringLiteral(".xml"), DadosMsg,
            QString(), XmlPossuiAssinatura(DadosMsg), false);
    if (FPConfiguracoes->WebServices().Salvar())
        FPDFeOwner->SalvarArquivo(prefixo + QLatin1Char('-') + SufixoEnvio + QStringLiteral("-soap.xml"),
            EnvelopeSoap, QString(), XmlPossuiAssinatura(EnvelopeSoap), false);
}

// Also called after TratarResposta has thrown, so RespostaServico may be empty while RespostaSoap
// still holds the raw reply.
void TDFeWebService::SalvarResposta()
{
    if (SufixoResposta.isEmpty() || !FPDFeOwner || !FPConfiguracoes) return;
    const QString prefixo = GerarPrefixoArquivo();
    if (FPConfiguracoes->Geral().Salvar())
        FPDFeOwner->SalvarArquivo(prefixo + QLatin1Char('-') + SufixoResposta + QStringLiteral(".xml"),
            RespostaServico, QString(), true, false);
    if (FPConfiguracoes->WebServices().Salvar())
        FPDFeOwner->SalvarArquivo(prefixo + QLatin1Char('-') + SufixoResposta + QStringLiteral("-soap.xml"),
            RespostaSoap, QString(), true, false);
}

// ---------------------------------------------------------------- demais

void TDFeWebService::FazerLog(const QString& Msg, bool Exibir)
{
    if (Msg.isEmpty()) return;
    const bool tratado = FPDFeOwner && FPDFeOwner->FazerLog(Msg);
    // The message reaches the display only if the log event did not treat it, the caller asked for
    // it and the configuration allows it.
    if (tratado || !Exibir || !FPConfiguracoes || !FPConfiguracoes->WebServices().Visualizar()) return;
    TDFeExibirMensagem exibir;
    {
        // The callback is copied under the lock and called after its release. It may block on a
        // dialog or install another callback, which would deadlock on this non-recursive mutex.
        std::lock_guard<std::mutex> g(TravaGlobais());
        exibir = ExibirMensagem();
    }
    if (exibir) exibir(Msg);
}

// With an owner, the owner decides how the error is raised. Without one this always throws,
// joining Msg and the text of E on separate lines, or using the text of E alone when Msg is empty.
void TDFeWebService::GerarErro(const QString& Msg, const std::exception* E)
{
    if (FPDFeOwner) {
        FPDFeOwner->GerarErro(Msg, E);
        return;
    }
    QString m = Msg;
    if (E) m = m.isEmpty() ? MensagemDaExcecao(*E) : m + CRLF + MensagemDaExcecao(*E);
    throw EDoxDFeException(m);
}

QString TDFeWebService::GerarUrlWsdl()
{
    return (FPDFeOwner ? FPDFeOwner->GetNameSpaceURI() : QString()) + QStringLiteral("/wsdl/");
}

void TDFeWebService::AssinarXML(const QString& AXML, const QString& docElement, const QString& infElement,
    const QString& MsgErro, const QString& SignatureNode, const QString& SelectionNamespaces,
    const QString& IdSignature)
{
    // Requires an owner. DadosMsg is replaced only once signing has succeeded; on failure it keeps
    // its former text.
    try {
        DadosMsg = FPDFeOwner->SSL().Assinar(AXML, docElement, infElement, SignatureNode, SelectionNamespaces,
            IdSignature, QString(), QString());
    } catch (const std::exception& e) {
        QString msg = MsgErro;
        if (!msg.isEmpty()) msg += CRLF;
        // The cause is already part of the text, so it is not passed as E, which GerarErro would
        // append a second time when there is no owner.
        GerarErro(msg + MensagemDaExcecao(e));
    }
}

// The empty default means no summary: FazerLog drops empty messages.
QString TDFeWebService::GerarMsgLog()
{
    return QString();
}

QString TDFeWebService::GerarMsgErro(const std::exception&)
{
    return QString();
}

void TDFeWebService::FinalizarServico() {}

// Without a configuration the options stay as the caller set them. QuebraLinha comes from the web
// service settings, the other options from the general ones.
void TDFeWebService::AjustarOpcoesGerador(TGeradorOpcoes& opcoes)
{
    if (!FPConfiguracoes) return;
    opcoes.FormatoAlerta = FPConfiguracoes->Geral().FormatoAlerta();
    opcoes.RetirarAcentos = FPConfiguracoes->Geral().RetirarAcentos();
    opcoes.RetirarEspacos = FPConfiguracoes->Geral().RetirarEspacos();
    opcoes.IdentarXML = FPConfiguracoes->Geral().IdentarXML();
    opcoes.QuebraLinha = FPConfiguracoes->WebServices().QuebradeLinha();
    // Reaches beyond opcoes: it replaces the time zone settings of the whole process, which
    // TimeZoneConfProcesso then returns to everyone.
    DefinirTimeZoneConfProcesso(FPConfiguracoes->WebServices().TimeZoneConf());
}

// Same mapping as AjustarOpcoesGerador for a separate options type, so a new setting has to be
// added in both.
void TDFeWebService::AjustarOpcoesWriter(TDoxXmlWriterOptions& opcoes)
{
    if (!FPConfiguracoes) return;
    opcoes.FormatoAlerta = FPConfiguracoes->Geral().FormatoAlerta();
    opcoes.RetirarAcentos = FPConfiguracoes->Geral().RetirarAcentos();
    opcoes.RetirarEspacos = FPConfiguracoes->Geral().RetirarEspacos();
    opcoes.IdentarXML = FPConfiguracoes->Geral().IdentarXML();
    opcoes.QuebraLinha = FPConfiguracoes->WebServices().QuebradeLinha();
    DefinirTimeZoneConfProcesso(FPConfiguracoes->WebServices().TimeZoneConf());
}
