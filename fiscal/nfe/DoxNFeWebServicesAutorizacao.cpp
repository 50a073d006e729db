// Serviços do lote (envio, retorno e recibo) e a consulta da situação pela
// chave, com a atualização das notas carregadas.
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/engine/DoxDFeConsReciDFe.h"
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "fiscal/nfe/DoxNFeWebServicesApoio.h"
#include "fiscal/nfe/pcnConsSitNFe.h"
#include "platform/EstadosBR.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

using namespace ApoioWSNFe;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString DECLARACAO_UTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Tamanho máximo da mensagem de dados de um lote.
constexpr qsizetype LIMITE_DADOS_LOTE = 512000;



// Algumas autorizadoras devolvem o retorno inteiro escapado dentro do
// elemento de resultado: só então as entidades são desfeitas (desfazer num
// XML de verdade quebraria um "&amp;" do texto do motivo).
QString DesescaparSeEscapado(const QString& texto)
{
    // A "<" anywhere means the text is already XML, and without "&lt;" there is nothing to undo;
    // both cases return the text as it came.
    if (texto.contains(QLatin1Char('<')) || !texto.contains(QStringLiteral("&lt;"))) return texto;
    QString t = texto;
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // "&amp;" has to be the last one undone. An escaped "&amp;lt;" then becomes "&lt;", still an
    // entity inside the XML; done first, it would go on to become "<" and break the markup.
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t;
}

TpcnModeloDF ModeloDaNota(const TNFe& nfe, TpcnModeloDF padrao)
{
    // The number in the note is turned into text for the converter, and a model it does not know
    // falls back to the caller's default.
    bool ok = false;
    const TpcnModeloDF m = StrToModeloDF(ok, QString::number(nfe.Ide.mod));
    return ok ? m : padrao;
}


} // namespace

// ---------------------------------------------------------------- TNFeWebService: lote

QString TNFeWebService::UFDaSecao(const QString& uf) const
{
    // Contingency changes the table section without touching cUF, so the message and the log still
    // carry the state of the document.
    switch (FPConfiguracoesNFe->Geral().FormaEmissao()) {
    case TDoxTipoEmissao::teSVCAN: return QStringLiteral("SVC-AN");
    case TDoxTipoEmissao::teSVCRS: return QStringLiteral("SVC-RS");
    default: return uf;
    }
}

TpcnVersaoDF TNFeWebService::VersaoDFDoLote() const
{
    const TNotasFiscais& notas = FPDoxNFe->NotasFiscais();
    // The first note speaks for the whole lot, so notes of different layouts should not be loaded
    // together. The configured version counts when no note is loaded.
    if (notas.Count() > 0) {
        bool ok = false;
        return DblToVersaoDF(ok, notas.Items(0).NFe().infNFe.Versao);
    }
    return FPConfiguracoesNFe->Geral().VersaoDF();
}

void TNFeWebService::DefinirURLLote(TpcnVersaoDF versaoDF, TLayOut autorizacao, TLayOut recepcao,
    TDoxTipoAmbiente& tpAmb, int& cUF)
{
    // The configured model is the default; with notes loaded, model and state come from the first
    // one, so a lot can go to another state than the configured one.
    TpcnModeloDF modelo = FPConfiguracoesNFe->Geral().ModeloDF();
    const TNotasFiscais& notas = FPDoxNFe->NotasFiscais();
    if (notas.Count() > 0) {
        const TNFe& nfe = notas.Items(0).NFe();
        modelo = ModeloDaNota(nfe, modelo);
        cUF = nfe.Ide.cUF;
        // The address below is chosen by the configured environment. Stopping here keeps a note
        // made for one environment from being sent to the address of the other.
        if (FPConfiguracoesNFe->WebServices().Ambiente() != nfe.Ide.tpAmb)
            throw EDoxNFeException(QStringLiteral(
                "Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)"));
    } else {
        cUF = FPConfiguracoesNFe->WebServices().UFCodigo();
    }

    double versao = VersaoDFToDbl(versaoDF);
    tpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
    VersaoServico.clear();
    URL.clear();
    // The layout picked here steers the rest of the call: DefinirServicoEAction chooses the
    // service name by it and TNFeRecepcao uses it to decide on indSinc. This method therefore has
    // to run before both.
    FPLayout = TDoxNFe::EhAutorizacao(versaoDF, modelo, cUF) ? autorizacao : recepcao;

    QString uf = UFDaSecao(CodigoIBGEParaUF(cUF));
    // versao goes in as the version of the lot and is read back after the lookup, so
    // VersaoServico, and with it the versao attribute of the message, follows what the lookup left
    // there.
    FPDoxNFe->LerServicoIni(ModeloDFToPrefixo(modelo), uf, tpAmb, LayOutToServico(FPLayout), versao, URL, Servico,
        SoapAction);
    VersaoServico = QString::number(versao, 'f', 2);
}

void TNFeWebService::IncorporarProtocolo(NotaFiscal& nota, const TProcDFe& prot, const QString& xmlProt)
{
    // The order matters: the digest check throws before a field of the note is touched, so a
    // protocol that belongs to another document leaves the note, its XML and its file as they
    // were.
    TNFe& nfe = nota.NFe();
    // O protocolo só vale para esta nota quando o digest é o dela (o valor
    // inteiro, sem diferença de tamanho).
    if (FPConfiguracoesNFe->Geral().ValidarDigest() && !prot.digVal.isEmpty()
        && prot.digVal != nfe.signature.DigestValue)
        throw EDoxNFeException(QStringLiteral("DigestValue do documento ") + nota.NumID()
            + QStringLiteral(" não confere."));

    // The record is filled for rejected notes too, so the reason for the refusal can be read from
    // the note; just the nfeProc wrapping below depends on the status.
    TProcDFe& p = nfe.procNFe;
    p.tpAmb = prot.tpAmb;
    p.verAplic = prot.verAplic;
    p.chDFe = prot.chDFe;
    p.dhRecbto = prot.dhRecbto;
    p.nProt = prot.nProt;
    p.digVal = prot.digVal;
    p.cStat = prot.cStat;
    p.xMotivo = prot.xMotivo;
    p.cMsg = prot.cMsg;
    p.xMsg = prot.xMsg;
    p.XmlProt = xmlProt;

    if (TDoxNFe::CstatProcessado(prot.cStat)) {
        TProcDFe proc(VersaoServico, NAME_SPACE, QStringLiteral("nfeProc"), QStringLiteral("NFe"));
        // An XML declaration is allowed only at the start of a document, so it is removed before
        // the signed text is placed inside nfeProc.
        proc.XmlDFe = SemDeclaracao(nota.XMLAssinado());
        proc.XmlProt = xmlProt;
        const QString xml = ConverteXMLtoUTF8(proc.GerarXML());
        nota.SetXMLAtual(xml);
        // The signed copy follows the wrapped text. If that text has no signature the copy is
        // emptied, rather than left holding the earlier XML.
        nota.SetXMLAssinado(XmlPossuiAssinatura(xml) ? xml : QString());
    }

    const TArquivosConfNFe& arq = FPConfiguracoesNFe->Arquivos();
    if (arq.Salvar() && (!arq.SalvarApenasNFeProcessadas() || nota.Processada())) {
        QString gravado;
        if (!nota.NomeArq().isEmpty() && QFileInfo::exists(nota.NomeArq())) {
            // Troca a cópia assinada pela processada; a resposta fica
            // registrada pelo programa (e, perdida, vem de novo pela consulta
            // da chave): a cópia não espera o disco.
            FPDoxNFe->SalvarArquivo(nota.NomeArq(), nota.XMLAtual(), QString(), true, false);
            gravado = nota.NomeArq();
        }
        // gravado is still empty when there was no file to replace, so a note not yet on disk is
        // written here. A note replaced under a name other than the calculated one is written
        // again under the calculated one.
        if (gravado != nota.CalcularNomeArquivoCompleto()) nota.GravarXML(QString(), QString(), false);
    }
}

// ---------------------------------------------------------------- TNFeRecepcao

TNFeRecepcao::TNFeRecepcao(TDoxNFe* AOwner, TNotasFiscais* notas)
    : TNFeWebService(AOwner)
    , FNotasFiscais(notas)
{
    TNFeRecepcao::Clear();
}

TNFeRecepcao::~TNFeRecepcao() = default;

void TNFeRecepcao::Clear()
{
    // The base Clear comes first, since it sets the status to idle. FLote, Sincrono and Zipado are
    // not reset here: EnviarLote sets them after calling Clear.
    TNFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stNFeRecepcao;
    FPLayout = TLayOut::LayNfeRecepcao;
    SufixoEnvio = QStringLiteral("env-lot");
    SufixoResposta = QStringLiteral("rec");
    FRecibo.clear();
    FChaveSincrona.clear();
    LimpaResposta(FPConfiguracoesNFe ? &FPConfiguracoesNFe->WebServices() : nullptr);
    FRetornoSincrono = std::make_unique<TRetConsSitNFe>(VersaoServico);
    FRetorno = std::make_unique<TretEnvDFe>();
}

void TNFeRecepcao::InicializarServico()
{
    // The limits are tested before the call is set up. NFC-e forces synchronous mode and takes one
    // note; for NF-e, 50 notes pass and 51 are reported.
    const int quantidade = FNotasFiscais->Count();
    if (FPConfiguracoesNFe->Geral().ModeloDF() == TpcnModeloDF::moNFCe) {
        Sincrono = true;
        if (quantidade > 1)
            GerarErro(QStringLiteral("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: ")
                + QString::number(quantidade));
    } else if (quantidade > 50) {
        GerarErro(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: ")
            + QString::number(quantidade));
    }
    // The version must be known before DefinirURL, which passes it to the table lookup and to the
    // choice between authorisation and reception.
    VersaoDF = VersaoDFDoLote();
    TNFeWebService::InicializarServico();
    // The base has just decided the SOAP header by the configured version; this decides again by
    // the version of the lot. With 4.00 configured and a 3.10 note, the base emptied the header
    // and the saved value brings it back. It must follow the base call, which does the saving.
    ElementoCabecalho = VersaoDF == TpcnVersaoDF::ve400 ? QString() : FPElementoCabecalhoAnterior;
}

void TNFeRecepcao::DefinirURL()
{
    DefinirURLLote(VersaoDF, TLayOut::LayNfeAutorizacao, TLayOut::LayNfeRecepcao, tpAmb, cUF);
}

void TNFeRecepcao::DefinirServicoEAction()
{
    if (FPLayout == TLayOut::LayNfeAutorizacao) {
        if (VersaoDF == TpcnVersaoDF::ve400) {
            // In 4.00 the names from the table win and the ones built here fill the gaps; in the
            // older layouts below, the built names replace them.
            if (Servico.isEmpty()) Servico = GerarUrlWsdl() + QStringLiteral("NFeAutorizacao4");
            if (SoapAction.isEmpty()) SoapAction = Servico + QStringLiteral("/nfeAutorizacaoLote");
        } else {
            Servico = GerarUrlWsdl() + QStringLiteral("NfeAutorizacao");
            SoapAction = Servico;
        }
    } else {
        Servico = GerarUrlWsdl() + QStringLiteral("NfeRecepcao2");
        SoapAction = Servico;
    }
    if (Zipado) {
        // The suffix is added to the action chosen above, so this step must come last. In 4.00
        // "nfeAutorizacaoLote" becomes "nfeAutorizacaoLoteZIP"; before that "NfeAutorizacao"
        // becomes "NfeAutorizacaoLoteZip". The data element also changes its name for compressed
        // content.
        SoapAction += VersaoDF == TpcnVersaoDF::ve400 ? QStringLiteral("ZIP") : QStringLiteral("LoteZip");
        ElementoDados = QStringLiteral("nfeDadosMsgZip");
    } else {
        ElementoDados = QStringLiteral("nfeDadosMsg");
    }
}

void TNFeRecepcao::DefinirDadosMsg()
{
    // Stays empty for an older reception layout, so the tag is left out there; otherwise it
    // carries 1 for synchronous and 0 for asynchronous.
    QString indSinc;
    if (FPLayout == TLayOut::LayNfeAutorizacao || FPConfiguracoesNFe->Geral().ModeloDF() == TpcnModeloDF::moNFCe
        || VersaoDF >= TpcnVersaoDF::ve310)
        indSinc = QStringLiteral("<indSinc>") + (Sincrono ? QStringLiteral("1") : QStringLiteral("0"))
            + QStringLiteral("</indSinc>");

    QString notas;
    for (int i = 0; i < FNotasFiscais->Count(); ++i) {
        const QString assinado = FNotasFiscais->Items(i).XMLAssinado();
        // Cutting between "<NFe" and "</NFe>" drops a declaration or an nfeProc around the note,
        // while the attributes of the opening tag, such as the namespace, stay in the cut text.
        // The signed content must go out unchanged or its signature would no longer match.
        notas += QStringLiteral("<NFe") + RetornarConteudoEntre(assinado, QStringLiteral("<NFe"), QStringLiteral("</NFe>"))
            + QStringLiteral("</NFe>");
    }

    DadosMsg = QStringLiteral("<enviNFe ") + NAME_SPACE + QStringLiteral(" versao=\"") + VersaoServico
        + QStringLiteral("\"><idLote>") + FLote + QStringLiteral("</idLote>") + indSinc + notas
        + QStringLiteral("</enviNFe>");

    if (Zipado)
        DadosMsg = QString::fromLatin1(CompactarGZip((DECLARACAO_UTF8 + DadosMsg).toUtf8()).toBase64());

    // Measured in UTF-8 bytes, because an accented letter counts as one character in QString but
    // takes two bytes. For a compressed lot this is the size of the Base64 text. Exactly 512000
    // bytes pass; 520000 are reported as 507 Kbytes, since the division drops the rest.
    const qsizetype tamanho = DadosMsg.toUtf8().size();
    if (tamanho > LIMITE_DADOS_LOTE)
        GerarErro(QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ")
            + QString::number(tamanho / 1024) + QStringLiteral(" Kbytes"));

    // EnviarLote reads the receipt after the call, so one left from an earlier lot must not remain
    // if this call fails.
    FRecibo.clear();
}

bool TNFeRecepcao::TratarResposta()
{
    // The name of the result element varies with the service version and with compression, so the
    // known names are offered together.
    RespostaServico = SeparaDadosArray(
        {QStringLiteral("nfeAutorizacaoLoteResult"), QStringLiteral("nfeAutorizacaoResult"),
            QStringLiteral("nfeAutorizacaoLoteZipResult"), QStringLiteral("nfeResultMsg"),
            QStringLiteral("nfeResultMsgZip"), QStringLiteral("nfeRecepcaoLote2Result")},
        RespostaSoap);
    VerificarResposta();

    // Decides which reader gets the reply: TRetConsSitNFe when the protocol comes at once,
    // TretEnvDFe when a receipt is expected.
    const bool respostaSincrona =
        (FPConfiguracoesNFe->Geral().ModeloDF() == TpcnModeloDF::moNFCe || VersaoDF >= TpcnVersaoDF::ve310) && Sincrono;
    if (respostaSincrona) {
        QString texto = RespostaServico;
        // The root element is renamed so that the reader of the key query can also read this
        // reply. The replacement covers both opening and closing tags, and ignores case because
        // the match is case-insensitive.
        static const QRegularExpression reEnvi(QStringLiteral("retEnviNFe"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression reReci(QStringLiteral("retConsReciNFe"), QRegularExpression::CaseInsensitiveOption);
        if (texto.contains(reEnvi))
            texto.replace(reEnvi, QStringLiteral("retConsSitNFe"));
        else if (texto.contains(reReci))
            texto.replace(reReci, QStringLiteral("retConsSitNFe"));

        TRetConsSitNFe& ret = *FRetornoSincrono;
        ret.XmlRetorno = texto;
        ret.LerXml();
        CopiaRespostaSincrona(ret, ret.protNFe, ret.dhRecbto);
        FRecibo = ret.nRec;
        FChaveSincrona = ret.protNFe.chDFe;
        Mensagem = xMotivo;

        // Two statuses must agree: 104 says that the lot was processed, and the status inside the
        // protocol says what happened to the note. A processed lot with a rejected note returns
        // false here, before the loaded notes are touched.
        const bool resultado = ret.cStat == 104 && TDoxNFe::CstatProcessado(ret.protNFe.cStat);
        if (!resultado) return false;

        Protocolo = ret.protNFe.nProt;
        const QString chave = RetirarPrefixoChave(ret.protNFe.chDFe);
        // Works on a copy so that the reply stays as read; environment and application version are
        // taken from the outer level of the reply.
        TProcDFe prot = ret.protNFe;
        prot.tpAmb = ret.tpAmb;
        prot.verAplic = ret.verAplic;
        TNotasFiscais& notas = FPDoxNFe->NotasFiscais();
        // The protocol goes to the note with the same key. If no loaded note has it, nothing is
        // updated and the result is still true, since the authorisation itself succeeded.
        for (int i = 0; i < notas.Count(); ++i) {
            if (notas.Items(i).NumID() == chave) {
                IncorporarProtocolo(notas.Items(i), prot, ret.XMLprotNFe);
                break;
            }
        }
        return true;
    }

    TretEnvDFe& ret = *FRetorno;
    ret.XmlRetorno = RespostaServico;
    ret.LerXml();
    CopiaRespostaLote(ret);
    // This receipt is what EnviarLote hands to TNFeRetRecepcao. cStat 103 means the lot was
    // received, not that its notes were authorised.
    FRecibo = ret.infRec.nRec;
    Mensagem = xMotivo;
    return cStat == 103;
}

QString TNFeRecepcao::GerarMsgLog()
{
    if (Sincrono) {
        const TRetConsSitNFe& r = *FRetornoSincrono;
        // One arg call fills the placeholders in a single pass, so a "%1" inside a message from
        // the authority is not taken for a placeholder, as it could be with chained calls. The key
        // falls back to the one in the protocol when the reply has none at its outer level.
        return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                              "Status Descrição: %5 \r\nUF: %6 \r\ndhRecbto: %7 \r\nchNFe: %8 \r\n")
            .arg(r.versao, TipoAmbienteToStr(r.tpAmb), r.verAplic, QString::number(r.protNFe.cStat), r.protNFe.xMotivo,
                CodigoIBGEParaUF(r.cUF), r.dhRecbto.isValid() ? FormatDateTimeBr(r.dhRecbto) : QStringLiteral("30/12/1899 00:00:00"),
                r.chNFe.isEmpty() ? FChaveSincrona : r.chNFe);
    }
    const TretEnvDFe& r = *FRetorno;
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nUF: %6 \r\nRecibo: %7 \r\nRecebimento: %8 \r\nTempo Médio: %9 \r\n")
        .arg(r.versao, TipoAmbienteToStr(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo,
            CodigoIBGEParaUF(r.cUF), r.infRec.nRec, FormatDateTimeBr(r.infRec.dhRecbto), QString::number(r.infRec.tMed));
}

QString TNFeRecepcao::GerarPrefixoArquivo()
{
    if (Sincrono) {
        if (!Recibo().isEmpty()) {
            // Besides giving the prefix, this method picks the suffix of the reply file: "pro-rec"
            // with a receipt, "pro-lot" without one. Asynchronous calls keep the "rec" set by
            // Clear.
            SufixoResposta = QStringLiteral("pro-rec");
            return Recibo();
        }
        SufixoResposta = QStringLiteral("pro-lot");
        return Lote();
    }
    return Lote();
}

// ---------------------------------------------------------------- TNFeRetRecepcao

TNFeRetRecepcao::TNFeRetRecepcao(TDoxNFe* AOwner, TNotasFiscais* notas)
    : TNFeWebService(AOwner)
    , FNotasFiscais(notas)
{
    TNFeRetRecepcao::Clear();
}

TNFeRetRecepcao::~TNFeRetRecepcao() = default;

void TNFeRetRecepcao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stNFeRetRecepcao;
    FPLayout = TLayOut::LayNfeRetRecepcao;
    SufixoEnvio = QStringLiteral("ped-rec");
    SufixoResposta = QStringLiteral("pro-rec");
    LimpaResposta(FPConfiguracoesNFe ? &FPConfiguracoesNFe->WebServices() : nullptr);
    // Os protocolos que a resposta anterior tinha levado às notas saem delas.
    if (FRetorno && FNotasFiscais) {
        // Must run before FRetorno is replaced below, because the old reply is what tells which
        // notes to clean. Notes whose key is not in that reply keep their protocol. In the
        // constructor FRetorno is still null and the loop is skipped.
        for (const TProtDFeCollectionItem& prot : FRetorno->ProtDFe) {
            const QString chave = RetirarPrefixoChave(prot.chDFe);
            for (int i = 0; i < FNotasFiscais->Count(); ++i) {
                NotaFiscal& nota = FNotasFiscais->Items(i);
                if (nota.NumID() != chave) continue;
                TProcDFe& p = nota.NFe().procNFe;
                p.verAplic.clear();
                p.chDFe.clear();
                p.nProt.clear();
                p.digVal.clear();
                p.xMotivo.clear();
                p.xMsg.clear();
                p.dhRecbto = QDateTime();
                p.cStat = 0;
                p.cMsg = 0;
            }
        }
    }
    FRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

bool TNFeRetRecepcao::Executar()
{
    FConsultas = 0;
    FPDoxNFe->SetStatus(TStatusDoxNFe::stNFeRetRecepcao);
    bool repetir = false;
    try {
        const TWebServicesConf& ws = FPConfiguracoesNFe->WebServices();
        // Gives the authority time to process the lot before the first query. This and the waits
        // below block the calling thread.
        QThread::msleep(ws.AguardarConsultaRet());
        // The wait between queries has a floor of one second: a setting of 500 becomes 1000 ms,
        // one of 3000 stays.
        const unsigned long intervalo = ws.IntervaloTentativas() > 1000 ? ws.IntervaloTentativas() : 1000;
        ++FConsultas;
        // The qualified name calls the base version; a plain Executar would come back into this
        // method. The result is that of TratarResposta, where true means "still processing".
        repetir = TNFeWebService::Executar();
        int tentativas = 0;
        // The first query is not counted as a retry, so with Tentativas at 5 there are at most 6
        // queries and FConsultas ends at 6 if the reply is 105 throughout.
        while (repetir && tentativas < ws.Tentativas()) {
            ++tentativas;
            QThread::msleep(intervalo);
            ++FConsultas;
            repetir = TNFeWebService::Executar();
        }
    } catch (...) {
        // FinalizarServico of this class leaves the component status alone, so it has to be set
        // back to idle here before the exception goes on.
        FPDoxNFe->SetStatus(TStatusDoxNFe::stIdle);
        throw;
    }
    FPDoxNFe->SetStatus(TStatusDoxNFe::stIdle);
    // cStat is tested before ProcessarProtocolos, which replaces it with the status of the first
    // protocol. When the retries run out with 105, the result is false and the notes are not
    // updated.
    return cStat == 104 ? ProcessarProtocolos() : false;
}

void TNFeRetRecepcao::InicializarServico()
{
    VersaoDF = VersaoDFDoLote();
    TNFeWebService::InicializarServico();
    ElementoCabecalho = VersaoDF == TpcnVersaoDF::ve400 ? QString() : FPElementoCabecalhoAnterior;
}

void TNFeRetRecepcao::DefinirURL()
{
    DefinirURLLote(VersaoDF, TLayOut::LayNfeRetAutorizacao, TLayOut::LayNfeRetRecepcao, tpAmb, cUF);
}

namespace {

// Shared by TNFeRetRecepcao and TNFeRecibo, so that both ask the same service for a receipt. The
// caller passes Servico and SoapAction by reference, with what the table gave already in them; in
// 4.00 just the empty ones are filled.
void ServicoEActionRetorno(TLayOut layout, TpcnVersaoDF versaoDF, const QString& wsdl, QString& servico,
    QString& soapAction)
{
    if (layout == TLayOut::LayNfeRetAutorizacao) {
        if (versaoDF == TpcnVersaoDF::ve400) {
            if (servico.isEmpty()) servico = wsdl + QStringLiteral("NFeRetAutorizacao4");
            if (soapAction.isEmpty()) soapAction = servico + QStringLiteral("/nfeRetAutorizacaoLote");
        } else {
            servico = wsdl + QStringLiteral("NfeRetAutorizacao");
            soapAction = servico;
        }
    } else {
        servico = wsdl + QStringLiteral("NfeRetRecepcao2");
        soapAction = servico;
    }
}

QString PedidoRecibo(const QString& versao, TDoxTipoAmbiente tpAmb, const QString& recibo)
{
    TConsReciDFe cons(versao, NAME_SPACE, QStringLiteral("NFe"));
    cons.tpAmb = tpAmb;
    cons.nRec = recibo;
    return cons.GerarXML();
}

void LerRetornoRecibo(TRetConsReciDFe& ret, const QString& resposta)
{
    ret.XmlRetorno = DesescaparSeEscapado(resposta);
    ret.LerXml();
}

const QStringList& ResultadosRetorno()
{
    // Built once and shared by both receipt queries; a new name of the result element has to be
    // added here.
    static const QStringList nomes{QStringLiteral("nfeRetAutorizacaoResult"),
        QStringLiteral("nfeRetAutorizacaoLoteResult"), QStringLiteral("nfeResultMsg"),
        QStringLiteral("nfeRetRecepcao2Result")};
    return nomes;
}

} // namespace

void TNFeRetRecepcao::DefinirServicoEAction()
{
    ServicoEActionRetorno(FPLayout, VersaoDF, GerarUrlWsdl(), Servico, SoapAction);
}

void TNFeRetRecepcao::DefinirDadosMsg()
{
    DadosMsg = PedidoRecibo(VersaoServico, tpAmb, FRecibo);
}

bool TNFeRetRecepcao::TratarResposta()
{
    RespostaServico = SeparaDadosArray(ResultadosRetorno(), RespostaSoap);
    VerificarResposta();
    LerRetornoRecibo(*FRetorno, RespostaServico);
    CopiaResposta(*FRetorno);
    Mensagem = xMotivo;
    // True asks Executar for another round; it does not mean success. TNFeRecibo reads the same
    // reply but returns true on 104.
    return cStat == 105;
}

void TNFeRetRecepcao::FinalizarServico()
{
    // Como a base da NF-e, mas o estado do componente fica com Executar.
    TDFeWebService::FinalizarServico();
    // The status is left out on purpose of the loop in Executar: setting idle here would show the
    // component as free between two queries.
    FPDoxNFe->SSL().SetSSLType(FPSSLTypeAnterior);
    ElementoCabecalho = FPElementoCabecalhoAnterior;
}

bool TNFeRetRecepcao::ProcessarProtocolos()
{
    bool resultado = false;
    const TRetConsReciDFe& r = *FRetorno;
    if (r.ProtDFe.Count() > 0) {
        // With several notes the first protocol gives the general message, which replaces the
        // reason given for the lot. The list of unconfirmed notes further down can replace
        // Mensagem once more, but not xMotivo.
        Mensagem = r.ProtDFe.Items(0).xMotivo;
        xMotivo = Mensagem;
    }

    for (const TProtDFeCollectionItem& item : r.ProtDFe) {
        const QString chave = RetirarPrefixoChave(item.chDFe);
        for (int i = 0; i < FNotasFiscais->Count(); ++i) {
            NotaFiscal& nota = FNotasFiscais->Items(i);
            if (nota.NumID() != chave) continue;
            // The collection item is a different type from the one IncorporarProtocolo takes, so
            // the fields are copied one by one; a field added to the protocol must be added here
            // as well.
            TProcDFe prot;
            prot.tpAmb = item.tpAmb;
            prot.verAplic = item.verAplic;
            prot.chDFe = item.chDFe;
            prot.dhRecbto = item.dhRecbto;
            prot.nProt = item.nProt;
            prot.digVal = item.digVal;
            prot.cStat = item.cStat;
            prot.xMotivo = item.xMotivo;
            prot.cMsg = item.cMsg;
            prot.xMsg = item.xMsg;
            // Wraps and saves the note. A digest that does not match throws from here and ends the
            // loop, so the protocols that follow are not applied.
            IncorporarProtocolo(nota, prot, item.XMLprotDFe);
            break;
        }
    }

    bool algumaNaoConfirmada = false;
    // One confirmed note is enough for a true result, even when others failed; the caller has to
    // read Mensagem to learn about those.
    for (int i = 0; i < FNotasFiscais->Count(); ++i) {
        if (FNotasFiscais->Items(i).Confirmada())
            resultado = true;
        else
            algumaNaoConfirmada = true;
    }
    if (algumaNaoConfirmada) {
        Mensagem = QStringLiteral("Nota(s) não confirmadas:") + QLatin1Char('\n');
        for (int i = 0; i < FNotasFiscais->Count(); ++i) {
            const NotaFiscal& nota = FNotasFiscais->Items(i);
            if (nota.Confirmada()) continue;
            // One line for each unconfirmed note: number, status and reason. Note 15 with status
            // 204 starts as "15->204-".
            Mensagem += QString::number(nota.NFe().Ide.nNF) + QStringLiteral("->") + QString::number(nota.cStat())
                + QStringLiteral("-") + nota.Msg() + QLatin1Char('\n');
        }
    }
    if (r.ProtDFe.Count() > 0) {
        // From here on the public fields describe the first note and no longer the lot: cStat goes
        // from 104 to the status of that note, for instance 100.
        ChaveNFe = r.ProtDFe.Items(0).chDFe;
        Protocolo = r.ProtDFe.Items(0).nProt;
        cStat = r.ProtDFe.Items(0).cStat;
    }
    return resultado;
}

QString TNFeRetRecepcao::GerarMsgLog()
{
    const TRetConsReciDFe& r = *FRetorno;
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nRecibo: %4 \r\n"
                          "Status Código: %5 \r\nStatus Descrição: %6 \r\nUF: %7 \r\ncMsg: %8 \r\nxMsg: %9 \r\n")
        .arg(r.versao, TipoAmbienteToStr(r.tpAmb), r.verAplic, r.nRec, QString::number(r.cStat), r.xMotivo,
            CodigoIBGEParaUF(r.cUF), QString::number(r.cMsg), r.xMsg);
}

QString TNFeRetRecepcao::GerarPrefixoArquivo()
{
    return Recibo();
}

// ---------------------------------------------------------------- TNFeRecibo

TNFeRecibo::TNFeRecibo(TDoxNFe* AOwner, TNotasFiscais* notas)
    : TNFeWebService(AOwner)
    , FNotasFiscais(notas)
{
    TNFeRecibo::Clear();
}

TNFeRecibo::~TNFeRecibo() = default;

void TNFeRecibo::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stNFeRecibo;
    FPLayout = TLayOut::LayNfeRetRecepcao;
    SufixoEnvio = QStringLiteral("ped-rec");
    SufixoResposta = QStringLiteral("pro-rec");
    LimpaResposta(FPConfiguracoesNFe ? &FPConfiguracoesNFe->WebServices() : nullptr);
    FRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

void TNFeRecibo::InicializarServico()
{
    VersaoDF = VersaoDFDoLote();
    TNFeWebService::InicializarServico();
    ElementoCabecalho = VersaoDF == TpcnVersaoDF::ve400 ? QString() : FPElementoCabecalhoAnterior;
}

void TNFeRecibo::DefinirURL()
{
    DefinirURLLote(VersaoDF, TLayOut::LayNfeRetAutorizacao, TLayOut::LayNfeRetRecepcao, tpAmb, cUF);
}

void TNFeRecibo::DefinirServicoEAction()
{
    ServicoEActionRetorno(FPLayout, VersaoDF, GerarUrlWsdl(), Servico, SoapAction);
}

void TNFeRecibo::DefinirDadosMsg()
{
    // Recibo is the public field that the caller fills before Executar. VersaoServico and tpAmb
    // come from DefinirURL, which must have run before.
    DadosMsg = PedidoRecibo(VersaoServico, tpAmb, Recibo);
}

bool TNFeRecibo::TratarResposta()
{
    RespostaServico = SeparaDadosArray(ResultadosRetorno(), RespostaSoap);
    VerificarResposta();
    LerRetornoRecibo(*FRetorno, RespostaServico);
    CopiaResposta(*FRetorno);
    Mensagem = xMotivo;
    // One query with no wait and no retry: a lot still in process gives false, and the protocols
    // stay in Retorno() for the caller to read.
    return cStat == 104;
}

QString TNFeRecibo::GerarMsgLog()
{
    const TRetConsReciDFe& r = *FRetorno;
    return MsgLogRetornoRecibo(r);
}

// ---------------------------------------------------------------- TNFeConsulta

TNFeConsulta::TNFeConsulta(TDoxNFe* AOwner, TNotasFiscais* notas)
    : TNFeWebService(AOwner)
    , FNotasFiscais(notas)
{
    TNFeConsulta::Clear();
}

TNFeConsulta::~TNFeConsulta() = default;

void TNFeConsulta::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stNFeConsulta;
    FPLayout = TLayOut::LayNfeConsulta;
    SufixoEnvio = QStringLiteral("ped-sit");
    SufixoResposta = QStringLiteral("sit");
    verAplic.clear();
    xMotivo.clear();
    Protocolo.clear();
    versao.clear();
    RetNFeDFe.clear();
    cStat = 0;
    dhRecbto = QDateTime();
    // Environment and state start from the configuration; DefinirURL replaces both with those of
    // the note and the key. FNFeChave and ExtrairEventos are not reset, so the key set by the
    // caller survives Clear.
    if (FPConfiguracoesNFe) {
        tpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
        cUF = FPConfiguracoesNFe->WebServices().UFCodigo();
    }
    FRetorno = std::make_unique<TRetConsSitNFe>(VersaoServico);
}

void TNFeConsulta::SetNFeChave(const QString& valor)
{
    if (valor == FNFeChave) return;
    // The key is checked without its prefix and stored after the check, so an invalid value throws
    // and leaves the previous key in place.
    const QString chave = RetirarPrefixoChave(valor);
    if (!ChaveAcessoValida(chave))
        throw EDoxNFeException(QStringLiteral("Chave \"") + valor + QStringLiteral("\" inválida."));
    FNFeChave = chave;
}

void TNFeConsulta::DefinirServicoEAction()
{
    const TGeralConfNFe& geral = FPConfiguracoesNFe->Geral();
    if (geral.VersaoDF() == TpcnVersaoDF::ve400) {
        if (Servico.isEmpty()) Servico = GerarUrlWsdl() + QStringLiteral("NFeConsultaProtocolo4");
        if (SoapAction.isEmpty()) SoapAction = Servico + QStringLiteral("/nfeConsultaNF");
    } else if (FPConfiguracoesNFe->WebServices().UFCodigo() == 29 && geral.ModeloDF() == TpcnModeloDF::moNFe
               && geral.VersaoDF() == TpcnVersaoDF::ve310 && geral.FormaEmissao() == TDoxTipoEmissao::teNormal) {
        // State code 29 with model NF-e, layout 3.10 and normal emission uses the names without
        // the "2". If one of these conditions fails, NfeConsulta2 is used.
        Servico = GerarUrlWsdl() + QStringLiteral("NfeConsulta");
        SoapAction = Servico;
    } else {
        Servico = GerarUrlWsdl() + QStringLiteral("NfeConsulta2");
        SoapAction = Servico;
    }
}

void TNFeConsulta::DefinirURL()
{
    VersaoServico.clear();
    URL.clear();
    // Model and state are read from the key and not from the configuration, so a key of another
    // state or an NFC-e key reaches the right authority. A key beginning with 35, for example,
    // gives cUF 35.
    const TpcnModeloDF modelo = ModeloPelaChave(FNFeChave);
    cUF = ExtrairUFChave(FNFeChave);
    double versao = VersaoDFToDbl(FPConfiguracoesNFe->Geral().VersaoDF());
    // A loaded note decides the environment, even if it is not the note being queried; the
    // configuration counts when none is loaded.
    tpAmb = FNotasFiscais->Count() > 0 ? FNotasFiscais->Items(0).NFe().Ide.tpAmb
                                       : FPConfiguracoesNFe->WebServices().Ambiente();
    QString uf = UFDaSecao(CodigoIBGEParaUF(cUF));
    FPDoxNFe->LerServicoIni(ModeloDFToPrefixo(modelo), uf, tpAmb, LayOutToServico(FPLayout), versao, URL, Servico,
        SoapAction);
    VersaoServico = QString::number(versao, 'f', 2);
}

void TNFeConsulta::DefinirDadosMsg()
{
    TConsSitNFe cons;
    cons.tpAmb = tpAmb;
    cons.chNFe = FNFeChave;
    cons.versao = VersaoServico;
    DadosMsg = cons.GerarXML();
}

QString TNFeConsulta::GerarUFSoap()
{
    // Uses the state taken from the key by DefinirURL, so the SOAP header agrees with the address
    // being called.
    return QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
}

QString TNFeConsulta::GerarPrefixoArquivo()
{
    return FNFeChave.trimmed();
}

QString TNFeConsulta::TextoEventos() const
{
    const qsizetype ini = RespostaServico.indexOf(QStringLiteral("<procEventoNFe"));
    if (ini < 0) return QString();
    qsizetype fim = RespostaServico.indexOf(QStringLiteral("</retConsSitNFe"), ini);
    // A reply without the closing tag is taken up to its end, so the events found are still
    // returned.
    if (fim < 0) fim = RespostaServico.size();
    return RespostaServico.mid(ini, fim - ini);
}

bool TNFeConsulta::TratarResposta()
{
    RespostaServico = SeparaDadosArray({QStringLiteral("NfeConsultaNF2Result"), QStringLiteral("NfeConsultaNFResult"),
                                           QStringLiteral("nfeResultMsg")},
        RespostaSoap);
    VerificarResposta();

    // A fresh object keeps events and protocols of the previous query out of this one, and
    // receives the VersaoServico that DefinirURL has just set.
    FRetorno = std::make_unique<TRetConsSitNFe>(VersaoServico);
    TRetConsSitNFe& r = *FRetorno;
    r.XmlRetorno = RespostaServico;
    r.LerXml();

    versao = r.versao;
    tpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    Mensagem = xMotivo;
    bool cancelada = false;

    // Protocol, date and message are chosen by precedence: the old cancellation record first, then
    // a cancellation event, which replaces it, and last the authorisation protocol, used if no
    // cancellation was found.
    if (r.retCancNFe.cStat > 0) {
        cancelada = true;
        Protocolo = r.retCancNFe.nProt;
        dhRecbto = r.retCancNFe.dhRecbto;
        Mensagem = r.xMotivo;
    }

    for (const TRetEventoNFeCollectionItem& ev : r.procEventoNFe) {
        for (const TRetInfEventoCollectionItem& item : ev.RetEventoNFe.retEvento) {
            const TRetInfEvento& res = item.RetInfEvento;
            if (res.tpEvento == TDoxTipoEvento::teCancelamento || res.tpEvento == TDoxTipoEvento::teCancSubst) {
                // With more than one cancellation event in the reply, the last one read supplies
                // the three values.
                cancelada = true;
                Protocolo = res.nProt;
                dhRecbto = res.dhRegEvento;
                Mensagem = res.xMotivo;
            }
        }
    }

    if (!cancelada && !r.protNFe.nProt.isEmpty()) {
        Protocolo = r.protNFe.nProt;
        dhRecbto = r.protNFe.dhRecbto;
        Mensagem = r.protNFe.xMotivo;
    }

    if (!FPDoxNFe) return true;
    // Past this point the document was either processed or cancelled. For other statuses the
    // method returns false with its public fields filled and the notes unchanged.
    const bool resultado = TDoxNFe::CstatProcessado(cStat) || TDoxNFe::CstatCancelada(cStat);
    if (!resultado) return false;

    TGeralConfNFe& geral = FPConfiguracoesNFe->Geral();
    TArquivosConfNFe& arq = FPConfiguracoesNFe->Arquivos();

    // With no note loaded there is no XML to update, so the work left is saving the events. The
    // version is the first versao attribute found in the events text and is used for every file
    // written from it.
    if (FNotasFiscais->Count() == 0) {
        if (ExtrairEventos && arq.SalvarEvento() && RespostaServico.contains(QStringLiteral("<procEventoNFe"))) {
            const QString eventos = TextoEventos();
            SalvarEventos(eventos, RetornarConteudoEntre(eventos, QStringLiteral("versao=\""), QStringLiteral("\"")));
        }
        return resultado;
    }

    NotaFiscal* nota = nullptr;
    for (int i = 0; i < FNotasFiscais->Count(); ++i) {
        if (FNotasFiscais->Items(i).NumID() == RetirarPrefixoChave(FNFeChave)) {
            nota = &FNotasFiscais->Items(i);
            break;
        }
    }
    // Notes are loaded, but none has this key: the query still succeeds, and neither notes nor
    // event files are written.
    if (!nota) return resultado;

    const bool canceladaCodigo = TDoxNFe::CstatCancelada(cStat);
    // The XML is updated when the reply brings a protocol. For a cancelled note with
    // AtualizarXMLCancelado off this is withdrawn, but the next test turns it on again if the
    // authorisation protocol counts as processed; the note then gets that protocol and not the
    // cancellation.
    bool atualizar = !r.XMLprotNFe.isEmpty();
    if (canceladaCodigo && !geral.AtualizarXMLCancelado()) atualizar = false;
    if (!atualizar) atualizar = TDoxNFe::CstatProcessado(r.protNFe.cStat);

    TNFe& nfe = nota->NFe();
    // Checked before the note changes, so a mismatch leaves it as it was. If either digest is
    // empty there is nothing to compare and the query goes on.
    if (geral.ValidarDigest() && !r.protNFe.digVal.isEmpty() && !nfe.signature.DigestValue.isEmpty()
        && r.protNFe.digVal.compare(nfe.signature.DigestValue, Qt::CaseInsensitive) != 0)
        throw EDoxNFeException(QStringLiteral("DigestValue do documento ") + nota->NumID()
            + QStringLiteral(" não confere."));

    // Records the status even when atualizar is false. In the branches below it is written again,
    // in the second one with the status of the protocol.
    nfe.procNFe.cStat = cStat;

    if (atualizar) {
        if (canceladaCodigo && geral.AtualizarXMLCancelado()) {
            // For a cancelled note the record mixes two sources: status and reason from the query,
            // number and date from the cancellation chosen above, and the digest from the
            // authorisation.
            TProcDFe& p = nfe.procNFe;
            p.tpAmb = r.tpAmb;
            p.verAplic = r.verAplic;
            p.chDFe = r.chNFe;
            p.cStat = r.cStat;
            p.xMotivo = r.xMotivo;
            p.dhRecbto = dhRecbto;
            p.nProt = Protocolo;
            p.digVal = r.protNFe.digVal;
            nota->GerarXML();
        } else {
            TProcDFe& p = nfe.procNFe;
            const TProcDFe& q = r.protNFe;
            p.tpAmb = q.tpAmb;
            p.verAplic = q.verAplic;
            p.chDFe = q.chDFe;
            p.dhRecbto = q.dhRecbto;
            p.nProt = q.nProt;
            p.digVal = q.digVal;
            p.cStat = q.cStat;
            p.xMotivo = q.xMotivo;
            p.cMsg = q.cMsg;
            p.xMsg = q.xMsg;
            TProcDFe proc(VersaoServico, NAME_SPACE, QStringLiteral("nfeProc"), QStringLiteral("NFe"));
            // The declaration is cut because this text goes inside nfeProc, where one would make
            // the XML invalid.
            proc.XmlDFe = SemDeclaracao(nota->XMLAtual());
            // O protocolo vai como a autorizadora mandou: o leitor já o devolve
            // com os atributos entre aspas duplas, sem trocar o conteúdo.
            proc.XmlProt = r.XMLprotNFe;
            const QString xml = ConverteXMLtoUTF8(proc.GerarXML());
            nota->SetXMLAtual(xml);
            nota->SetXMLAssinado(XmlPossuiAssinatura(xml) ? xml : QString());
        }
    }

    // Emptied first so that a note without events does not keep the text of an earlier query; the
    // save step below takes a filled RetNFeDFe as the sign to write the file.
    RetNFeDFe.clear();
    QString eventos;
    if (RespostaServico.contains(QStringLiteral("<procEventoNFe"))) {
        eventos = TextoEventos();
        // The cut starts right after "<nfeProc", so it still begins with the attributes of that
        // tag. Skipping to after the first ">" leaves the note and its protocol. This must follow
        // the update above, which puts nfeProc around the note; if there is none, procNFe is left
        // empty.
        const QString interno = RetornarConteudoEntre(nota->XMLAtual(), QStringLiteral("<nfeProc"), QStringLiteral("</nfeProc>"));
        const qsizetype fimAbre = interno.indexOf(QLatin1Char('>'));
        RetNFeDFe = DECLARACAO_UTF8 + QStringLiteral("<NFeDFe><procNFe versao=\"") + versao + QStringLiteral("\">")
            + (fimAbre >= 0 ? interno.mid(fimAbre + 1) : QString()) + QStringLiteral("</procNFe>") + eventos
            + QStringLiteral("</NFeDFe>");
    }

    if (resultado && arq.Salvar() && atualizar) {
        // The folder follows the issue date or the current date, depending on the configuration,
        // so the same key can be saved in another folder when queried on another day.
        const QDate data = arq.EmissaoPathNFe() ? nfe.Ide.dEmi.date() : QDate::currentDate();
        const QString pasta = arq.GetPathNFe(data, nfe.Emit.CNPJCPF, nfe.Emit.IE, nfe.Ide.mod);
        if (!RetNFeDFe.isEmpty())
            FPDoxNFe->SalvarArquivo(pasta + QLatin1Char('/') + FNFeChave + QStringLiteral("-NFeDFe.xml"), RetNFeDFe);
        QString gravado;
        if (!nota->NomeArq().isEmpty() && QFileInfo::exists(nota->NomeArq())) {
            FPDoxNFe->SalvarArquivo(nota->NomeArq(), nota->XMLAtual(), QString(), true);
            gravado = nota->NomeArq();
        }
        // Writes a note that had no file yet, or whose file was replaced under a name other than
        // the calculated one.
        if (gravado != nota->CalcularNomeArquivoCompleto()) nota->GravarXML();
        // With notes loaded, events are saved just inside this block, so saving must be enabled
        // and the XML updated. SalvarEventos also checks SalvarEvento on its own.
        if (ExtrairEventos && !eventos.isEmpty())
            SalvarEventos(eventos, RetornarConteudoEntre(eventos, QStringLiteral("versao=\""), QStringLiteral("\"")));
    }
    return resultado;
}

void TNFeConsulta::SalvarEventos(const QString& eventos, const QString& versaoEvento)
{
    TArquivosConfNFe& arq = FPConfiguracoesNFe->Arquivos();
    // The match is lazy, so it stops at the first closing tag and two events in a row give two
    // matches; the dot also accepts line breaks, as the XML may be indented.
    static const QRegularExpression reProc(
        QStringLiteral("<procEventoNFe[^>]*>(.*?)</procEventoNFe>"), QRegularExpression::DotMatchesEverythingOption);
    auto it = reProc.globalMatch(eventos);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString elemento = m.captured(0);
        // The opening tag is written again with version and namespace, because a namespace
        // declared on an outer element of the reply would be lost once the event is a file of its
        // own.
        const QString xml = QStringLiteral("<procEventoNFe versao=\"") + versaoEvento + QStringLiteral("\" ")
            + NAME_SPACE + QLatin1Char('>') + m.captured(1) + QStringLiteral("</procEventoNFe>");

        // O Id vem de fora: só vira nome de arquivo com 52 letras e dígitos.
        QString id;
        const qsizetype pId = elemento.indexOf(QStringLiteral("Id="));
        // The 6 characters skipped are Id=" and the letters ID. What follows is the event type (6
        // digits), the key (44) and the sequence (2), which make the 52.
        if (pId >= 0) id = elemento.mid(pId + 6, 52);
        // A missing, short or odd Id is replaced by the current time down to milliseconds, so the
        // event is still saved.
        if (!NomeSeguro(id, 52)) id = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));

        bool ok = false;
        const TDoxTipoEvento tipo = StrToTpEvento(ok, RetornarConteudoEntre(elemento, QStringLiteral("<tpEvento>"),
                                                          QStringLiteral("</tpEvento>")));
        // The first 10 characters hold the date: "2024-05-10T08:30:00-03:00" gives 2024-05-10. The
        // time and its offset do not matter for the folder.
        const QDate data = QDate::fromString(
            RetornarConteudoEntre(elemento, QStringLiteral("<dhEvento>"), QStringLiteral("</dhEvento>")).left(10),
            QStringLiteral("yyyy-MM-dd"));
        QString autor = RetornarConteudoEntre(elemento, QStringLiteral("<CNPJ>"), QStringLiteral("</CNPJ>"));
        // The author may be a person, in which case there is a CPF and no CNPJ. The value is cut
        // to letters and digits before it goes into the folder path.
        if (autor.isEmpty()) autor = RetornarConteudoEntre(elemento, QStringLiteral("<CPF>"), QStringLiteral("</CPF>"));
        if (arq.SalvarEvento()) {
            const QString pasta = arq.GetPathEvento(tipo, SomenteLetrasDigitos(autor), QString(), data);
            FPDoxNFe->SalvarArquivo(pasta + QLatin1Char('/') + id + QStringLiteral("-procEventoNFe.xml"), xml);
        }
    }
}

QString TNFeConsulta::GerarMsgLog()
{
    // With %10 and %11 the values must be passed in one arg call, which replaces the markers
    // together. The key appears twice because the log has both an identifier and an access key
    // line.
    return QStringLiteral("Versão Layout: %1 \r\nIdentificador: %2 \r\nAmbiente: %3 \r\nVersão Aplicativo: %4 \r\n"
                          "Status Código: %5 \r\nStatus Descrição: %6 \r\nUF: %7 \r\nChave Acesso: %8 \r\n"
                          "Recebimento: %9 \r\nProtocolo: %10 \r\nDigest Value: %11 \r\n")
        .arg(versao, FNFeChave, TipoAmbienteToStr(tpAmb), verAplic, QString::number(cStat), xMotivo,
            CodigoIBGEParaUF(cUF), FNFeChave, FormatDateTimeBr(dhRecbto), Protocolo, FRetorno->protNFe.digVal);
}
