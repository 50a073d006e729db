// Envio de lote de eventos da NF-e/NFC-e: roteamento pelo tipo do primeiro
// evento, assinatura de cada evento, validação do lote e dos detalhes,
// leitura da resposta e montagem do procEventoNFe de cada evento registrado.
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "fiscal/nfe/DoxNFeWebServicesApoio.h"
#include "platform/EstadosBR.h"

#include <QRegularExpression>

using namespace ApoioWSNFe;

namespace {

const QString NAME_SPACE_URI = NFeNameSpaceURI;


// Os elementos "<nome ...>...</nome>" do texto, na ordem.
QStringList Elementos(const QString& texto, const QString& nome)
{
    QStringList r;
    // The name must be followed by a blank or by the closing bracket, so searching for evento does
    // not match a longer name that begins the same way. The lazy match ends at the first closing
    // tag, hence an element nested in another of the same name would be cut short. Line breaks
    // inside the element are accepted.
    const QRegularExpression re(QStringLiteral("<%1[\\s>].*?</%1>").arg(nome),
        QRegularExpression::DotMatchesEverythingOption);
    auto it = re.globalMatch(texto);
    while (it.hasNext()) r << it.next().captured(0);
    return r;
}

QString Primeiro(const QString& texto, const QString& nome)
{
    const QStringList l = Elementos(texto, nome);
    // A missing element gives an empty string, which callers can concatenate without a test.
    return l.isEmpty() ? QString() : l.first();
}

} // namespace

// DefinirURL, DefinirDadosMsg and TratarResposta use FEventoNFe without a null test and also write
// into it, so evento must point to a live object for as long as the service is used.
TNFeEnvEvento::TNFeEnvEvento(TDoxNFe* AOwner, TEventoNFe* evento)
    : TNFeWebService(AOwner)
    , FEventoNFe(evento)
{
    TNFeEnvEvento::Clear();
}

TNFeEnvEvento::~TNFeEnvEvento() = default;

void TNFeEnvEvento::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusDoxNFe::stNFeEvento;
    FPLayout = TLayOut::LayNFeEvento;
    SufixoEnvio = QStringLiteral("ped-eve");
    SufixoResposta = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    CNPJ.clear();
    // Provisional value: DefinirURL replaces it with the environment of the first event, and
    // TratarResposta with the one in the reply.
    if (FPConfiguracoesNFe) tpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
    FEventoRetorno = std::make_unique<TRetEventoNFe>();
}

// Types whose schema is named explicitly are resolved first; the rest are searched by name. An
// unmatched type yields schErro, which DefinirDadosMsg turns into an exception unless another
// event of the batch has a schema.
TSchemaNFe TNFeEnvEvento::SchemaDoEvento(TDoxTipoEvento tipo)
{
    using E = TDoxTipoEvento;
    switch (tipo) {
    case E::teCCe: return TSchemaNFe::schEnvCCe;
    case E::teCancelamento: return TSchemaNFe::schcancNFe;
    // O nome do tipo ("CancelamentoPorSubstituicao") não é o do esquema.
    case E::teCancSubst: return TSchemaNFe::schCancSubst;
    case E::teEPECNFe: return TSchemaNFe::schEnvEPEC;
    case E::teComprEntregaNFe: return TSchemaNFe::schCompEntrega;
    case E::teCancComprEntregaNFe: return TSchemaNFe::schCancCompEntrega;
    default: break;
    }
    // Os demais têm o schema com o mesmo nome do tipo (ManifDestCiencia,
    // CancSubst, PedProrrog1, CancGenerico, os da reforma tributária...).
    const QString nome = TipoEventoToNome(tipo);
    // The upper bound is a specific enumerator, so a schema declared after it would not be found
    // until the bound is moved. Entries without an event text in SchemaEventoToStr are passed over
    // even when the name matches.
    for (int i = 1; i <= int(TSchemaNFe::schAtualizacaoDataPrevisaoEntrega); ++i) {
        const auto s = TSchemaNFe(i);
        if (!SchemaEventoToStr(s).isEmpty() && SchemaNFeToStr(s) == nome) return s;
    }
    return TSchemaNFe::schErro;
}

void TNFeEnvEvento::DefinirServicoEAction()
{
    // In version 4.00 a service or action that is already filled in is kept and only gaps are
    // completed. In the other versions both are overwritten, and the action equals the service.
    if (FPConfiguracoesNFe->Geral().VersaoDF() == TpcnVersaoDF::ve400) {
        if (Servico.isEmpty()) Servico = GerarUrlWsdl() + QStringLiteral("NFeRecepcaoEvento4");
        if (SoapAction.isEmpty()) SoapAction = Servico + QStringLiteral("/nfeRecepcaoEvento");
    } else {
        Servico = GerarUrlWsdl() + QStringLiteral("RecepcaoEvento");
        SoapAction = Servico;
    }
}

void TNFeEnvEvento::DefinirURL()
{
    using E = TDoxTipoEvento;
    // Restored on each call because the routing below may have left a different layout from an
    // earlier batch.
    FPLayout = TLayOut::LayNFeEvento;
    double versao = VersaoDFToDbl(FPConfiguracoesNFe->Geral().VersaoDF());
    if (FEventoNFe->Evento.Count() == 0) GerarErro(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    // The first event alone decides the destination for the whole batch, so events bound for
    // different environments should not be mixed. Its CNPJ, tpAmb and IE also become those of the
    // service.
    const TInfEvento& inf = FEventoNFe->Evento.Items(0).InfEvento;
    CNPJ = inf.CNPJ;
    tpAmb = inf.tpAmb;
    const TpcnModeloDF modelo = ModeloPelaChave(inf.chNFe);
    IE = inf.detEvento.IE;

    const QString ufChave = CodigoIBGEParaUF(ExtrairUFChave(inf.chNFe));
    // The state is read from the access key and not from the configuration. ufChave is kept apart
    // from the section name because the financial reconciliation case below needs the plain state.
    QString uf = UFDaSecao(ufChave);

    const E tipo = inf.tpEvento;
    // With state code 35 and the NFC-e model configured, EPEC has its own layout and stays with
    // the section of the key's state. Any other EPEC falls into the next branch and goes to AN.
    if (tipo == E::teEPECNFe && FPConfiguracoesNFe->WebServices().UFCodigo() == 35
        && FPConfiguracoesNFe->Geral().ModeloDF() == TpcnModeloDF::moNFCe) {
        FPLayout = TLayOut::LayNFCeEPEC;
    } else {
        // Seven types stay with the state of the key; the others get AN here, which the block
        // below may still replace.
        if (tipo != E::teCCe && tipo != E::teCancelamento && tipo != E::tePedProrrog1 && tipo != E::tePedProrrog2
            && tipo != E::teCanPedProrrog1 && tipo != E::teCanPedProrrog2 && tipo != E::teCancSubst) {
            FPLayout = TLayOut::LayNFeEventoAN;
            uf = QStringLiteral("AN");
        }
        const int ordinal = int(tipo);
        // This overrides the AN choice just made: teInsucessoEntregaNFe, for example, first
        // receives AN and then ends with SVRS and the ordinary event layout. The range test relies
        // on the declaration order of the enumeration, so a type inserted between the two limits
        // is routed to SVRS too.
        if (tipo == E::teInsucessoEntregaNFe || tipo == E::teCancInsucessoEntregaNFe
            || (ordinal >= int(E::teCancGenerico) && ordinal <= int(E::teAtualizacaoDataPrevisaoEntrega))) {
            FPLayout = TLayOut::LayNFeEvento;
            uf = QStringLiteral("SVRS");
        } else if (tipo == E::teConcFinanceira || tipo == E::teCancConcFinanceira) {
            FPLayout = TLayOut::LayNFeEvento;
            // For the NF-e model this goes to SVRS, otherwise to the state of the key.
            uf = modelo == TpcnModeloDF::moNFe ? QStringLiteral("SVRS") : ufChave;
        }
    }

    URL.clear();
    FPDoxNFe->LerServicoIni(ModeloDFToPrefixo(modelo), uf, tpAmb, LayOutToServico(FPLayout), versao, URL, Servico,
        SoapAction);
    VersaoServico = QString::number(versao, 'f', 2);
}

void TNFeEnvEvento::DefinirDadosMsg()
{
    using E = TDoxTipoEvento;
    TSchemaNFe schema = TSchemaNFe::schErro;
    // O pedido sai do próprio documento do componente, com o lote e o
    // ambiente deste serviço; a justificativa do desconhecimento nunca vai.
    QStringList justificativas;
    FEventoNFe->idLote = idLote;
    for (TInfEventoCollectionItem& item : FEventoNFe->Evento) {
        TInfEvento& inf = item.InfEvento;
        // The environment chosen by DefinirURL is written into each event, so a batch never mixes
        // environments even if the caller filled them in differently.
        inf.tpAmb = tpAmb;
        justificativas << inf.detEvento.xJust;
        if (inf.tpEvento == E::teManifDestDesconhecimento) inf.detEvento.xJust.clear();
        const TSchemaNFe s = SchemaDoEvento(inf.tpEvento);
        // The last event with a known schema wins, and that single schema validates the details of
        // all events further down. A batch should therefore hold events that share a schema.
        if (s != TSchemaNFe::schErro) schema = s;
    }
    FEventoNFe->Versao = VersaoServico;
    AjustarOpcoesWriter(FEventoNFe->Opcoes());
    FEventoNFe->GerarXml();
    // Puts back the justifications by position, so that the caller's document keeps the text that
    // was withheld from the XML. It works because the loop above stored one entry per event, in
    // order.
    for (int i = 0; i < FEventoNFe->Evento.Count(); ++i)
        FEventoNFe->Evento.Items(i).InfEvento.detEvento.xJust = justificativas.at(i);
    const QString gerado = FEventoNFe->Xml;

    // The text is cut into the batch header, up to the first event, and the events themselves. The
    // closing envEvento tag is dropped here and added again after signing.
    const qsizetype iniEventos = gerado.indexOf(QStringLiteral("<evento "));
    QString cabecalho = iniEventos >= 0 ? gerado.left(iniEventos) : gerado;
    QString eventos = iniEventos >= 0 ? gerado.mid(iniEventos) : QString();
    eventos = eventos.left(eventos.lastIndexOf(QStringLiteral("</envEvento>")));

    FEventosAssinados.clear();
    QString assinados;
    const QStringList pecas = Elementos(eventos, QStringLiteral("evento"));
    for (const QString& peca : pecas) {
        // Each event is signed as a document of its own. AssinarXML leaves its result in DadosMsg,
        // which must be copied before the next turn overwrites it.
        AssinarXML(ConverteXMLtoUTF8(peca), QStringLiteral("evento"), QStringLiteral("infEvento"),
            QStringLiteral("Falha ao assinar o Envio de Evento "));
        QString assinado = DadosMsg;
        const qsizetype decl = assinado.indexOf(QStringLiteral("?>"));
        // An XML declaration is allowed only at the very start of a document, so it is removed
        // before the event is placed inside the batch.
        if (assinado.startsWith(QStringLiteral("<?xml")) && decl >= 0) assinado = assinado.mid(decl + 2);
        // Kept in event order, because TratarResposta fetches the signed text by the same index to
        // build procEventoNFe.
        FEventosAssinados << assinado;
        assinados += assinado;
    }
    DadosMsg = cabecalho + assinados + QStringLiteral("</envEvento>");

    Mensagem.clear();
    const QString arqLote = FPDoxNFe->GerarNomeArqSchema(FPLayout, VersaoServico.toDouble());
    const bool ok = FPDoxNFe->SSL().Validar(DadosMsg, arqLote, Mensagem);
    // The validator's message takes priority; the text about the undefined schema is used when the
    // validator left none.
    if (!ok || schema == TSchemaNFe::schErro) {
        if (schema == TSchemaNFe::schErro && Mensagem.isEmpty())
            Mensagem = QStringLiteral("Schema do Evento não foi definido");
        throw EDoxNFeException(QStringLiteral("Falha na validação da Mensagem do Evento: ") + Mensagem);
    }

    const QString arqDet = FPDoxNFe->GerarNomeArqSchemaEvento(schema, VersaoServico.toDouble());
    for (const QString& peca : pecas) {
        const QString det = Primeiro(peca, QStringLiteral("detEvento"));
        const qsizetype abre = det.indexOf(QLatin1Char('>'));
        // Takes what lies between the opening and closing tags. For <detEvento
        // v="1"><a/></detEvento>, 33 characters long, abre is 16 and the length is 33 - 16 - 1 -
        // 12 = 4, which is <a/>.
        const QString conteudo = det.mid(abre + 1, det.size() - abre - 1 - int(QStringLiteral("</detEvento>").size()));
        // Out of the batch, the fragment loses the namespace inherited from its parents. It is
        // wrapped again with an explicit xmlns so that it can be validated alone against the
        // schema of its type.
        const QString xmlDet = QStringLiteral("<detEvento versao=\"") + VersaoServico + QStringLiteral("\" xmlns=\"")
            + NAME_SPACE_URI + QStringLiteral("\">") + conteudo + QStringLiteral("</detEvento>");
        Mensagem.clear();
        if (!FPDoxNFe->SSL().Validar(xmlDet, arqDet, Mensagem))
            throw EDoxNFeException(QStringLiteral("Falha na validação dos dados do Evento: ") + Mensagem);
    }
}

bool TNFeEnvEvento::TratarResposta()
{
    FEventoNFe->idLote = idLote;
    RespostaServico = SeparaDadosArray({QStringLiteral("nfeRecepcaoEventoResult"),
                                           QStringLiteral("nfeRecepcaoEventoNFResult"), QStringLiteral("nfeResultMsg")},
        RespostaSoap);
    VerificarResposta();

    TRetEventoNFe& r = *FEventoRetorno;
    r.XmlRetorno = RespostaServico;
    r.LerXml();
    // Status, reason and environment are copied before the test below, so they are available for a
    // refused batch too.
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    Mensagem = xMotivo;
    tpAmb = r.tpAmb;
    // Without 128 no event is touched, and the results already stored in them remain.
    if (cStat != 128) return false;

    // The raw result texts are matched with the parsed items by position, so index j must mean the
    // same result in both lists.
    const QStringList retornos = Elementos(RespostaServico, QStringLiteral("retEvento"));
    const QString versaoEvento = FPDoxNFe->LerVersaoDeParams(TLayOut::LayNFeEvento);
    // Marks results already handed out, so two events never share one. If sequences 1 and 2 of the
    // same key come back in the order 2, 1, the first event takes index 1 and the second takes
    // index 0.
    QList<bool> usados(r.retEvento.Count(), false);

    for (int i = 0; i < FEventoNFe->Evento.Count(); ++i) {
        TInfEventoCollectionItem& ev = FEventoNFe->Evento.Items(i);
        const TInfEvento& inf = ev.InfEvento;
        // Cada evento fica com o seu resultado: chave, tipo e sequência; só
        // sem eles na resposta vale o primeiro resultado livre da chave.
        int j = -1;
        for (int k = 0; k < r.retEvento.Count() && j < 0; ++k) {
            const TRetInfEvento& res = r.retEvento.Items(k).RetInfEvento;
            if (!usados[k] && res.chNFe == inf.chNFe && res.tpEvento == inf.tpEvento && res.nSeqEvento == inf.nSeqEvento)
                j = k;
        }
        for (int k = 0; k < r.retEvento.Count() && j < 0; ++k) {
            const TRetInfEvento& res = r.retEvento.Items(k).RetInfEvento;
            if (!usados[k] && res.chNFe == inf.chNFe && res.nSeqEvento == 0
                && res.tpEvento == TDoxTipoEvento::teNaoMapeado)
                j = k;
        }
        // An event without a matching result keeps its RetInfEvento as it was.
        if (j < 0) continue;
        usados[j] = true;
        TRetInfEvento& res = r.retEvento.Items(j).RetInfEvento;
        TRetInfEvento& dest = ev.RetInfEvento;
        dest.tpAmb = res.tpAmb;
        dest.nProt = res.nProt;
        dest.dhRegEvento = res.dhRegEvento;
        dest.cStat = res.cStat;
        dest.xMotivo = res.xMotivo;

        // With any other status the event keeps the status and reason copied above, but gets no
        // procEventoNFe and no file.
        if (res.cStat != 135 && res.cStat != 136 && res.cStat != 155) continue;

        const QString assinado = i < FEventosAssinados.size() ? FEventosAssinados.at(i) : QString();
        const QString infEvento = Primeiro(assinado, QStringLiteral("infEvento"));
        const QString assinatura = Primeiro(assinado, QStringLiteral("Signature"));
        const QString retorno = j < retornos.size() ? Primeiro(retornos.at(j), QStringLiteral("infEvento")) : QString();
        // The signed infEvento and Signature are copied character by character, since changing
        // signed content would break its digest. The envelope around them is rebuilt with the
        // version read from the parameters.
        const QString proc = QStringLiteral("<procEventoNFe versao=\"") + versaoEvento + QStringLiteral("\" xmlns=\"")
            + NAME_SPACE_URI + QStringLiteral("\"><evento versao=\"") + versaoEvento + QStringLiteral("\">") + infEvento
            + assinatura + QStringLiteral("</evento><retEvento versao=\"") + versaoEvento + QStringLiteral("\">")
            + retorno + QStringLiteral("</retEvento></procEventoNFe>");

        if (FPConfiguracoesNFe->Arquivos().SalvarEvento()) {
            const QString nome = GerarPathEvento(inf) + RetirarPrefixoChave(inf.Id) + QStringLiteral("-procEventoNFe.xml");
            FPDoxNFe->SalvarArquivo(nome, proc);
            // The file name is filled in only when the file is saved, whereas the XML below is
            // delivered in both cases.
            res.NomeArquivo = nome;
            dest.NomeArquivo = nome;
        }
        const QString xml = ConverteXMLtoUTF8(proc);
        res.XML = xml;
        dest.XML = xml;
    }
    // True means that the batch was processed, not that the events were accepted; each event's own
    // cStat tells that.
    return true;
}

QString TNFeEnvEvento::GerarPathEvento(const TInfEvento& inf)
{
    // The folder type comes from the first event of the batch, while CNPJ and IE come from the
    // event being saved.
    const TDoxTipoEvento tipo = FEventoNFe->Evento.Items(0).InfEvento.tpEvento;
    QString pasta = FPConfiguracoesNFe->Arquivos().GetPathEvento(tipo, inf.CNPJ, inf.detEvento.IE, QDate());
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta;
}

QString TNFeEnvEvento::GerarMsgLog()
{
    const TRetEventoNFe& r = *FEventoRetorno;
    QString log = QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                                 "Status Descrição: %5 \r\n")
                      .arg(r.versao, TipoAmbienteToStr(r.tpAmb), r.verAplic, QString::number(r.cStat), r.xMotivo);
    // The receipt date is that of the first result and is left out when the reply has none.
    if (r.retEvento.Count() > 0)
        log += QStringLiteral("Recebimento: %1 \r\n").arg(FormatDateTimeBr(r.retEvento.Items(0).RetInfEvento.dhRegEvento));
    return log;
}

QString TNFeEnvEvento::GerarPrefixoArquivo()
{
    return QString::number(idLote);
}
