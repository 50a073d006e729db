// Operações da ponte sobre um MDF-e já enviado: consulta da situação (com os
// eventos que só a SEFAZ tinha), cancelamento e encerramento.
#include "bridge/QuorDoxMDFe.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxNF.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/mdfe/DoxMDFe.EnvEvento.h"
#include "fiscal/mdfe/DoxMDFe.RetEnvEvento.h"
#include "fiscal/mdfe/DoxMDFe.h"
#include "fiscal/mdfe/DoxMDFeManifestos.h"
#include "fiscal/mdfe/DoxMDFeWebServices.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/documento/model.documento_envio.h"
#include "issuing/mdfe/model.mdf_evento.h"
#include "platform/EstadosBR.h"
#include "data/QuorConfigPapel.h"

#include <QStringList>

#include <memory>

namespace {

// Separates the lines of the messages that the three public operations hand back.
const QString CRLF = QStringLiteral("\r\n");
// Meant for the case where no answer came. EnviaEGravaEvento takes it out again once a query
// proves the event was registered after all.
const QString NadaAlterado = QStringLiteral("Confira a internet e tente de novo — nada foi alterado neste MDF-e.");

QString DataBr(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// A data de hoje no estado da empresa, qualquer que seja o fuso da máquina.
QDate HojeNaUF()
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    // Starts from UTC so the machine's time zone plays no part: at 02:00 UTC on 10 May it is still
    // 9 May in São Paulo (UTC-3). EncerraMDFe relies on this to decide whether a closing date lies
    // in the future.
    return DataHoraNaUF(Config->GetUF(), QDateTime::currentDateTimeUtc()).date();
}

QString DocumentoEmitente()
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    // The CPF is used when the CNPJ is blank, which covers an issuer registered as a person. The
    // trim serves just the blank test; cleaning the chosen number is left to LimpaDoc.
    return Tools->LimpaDoc(Config->GetCNPJ().trimmed().isEmpty() ? Config->GetCPF() : Config->GetCNPJ());
}

// O encerramento aceito da chave entre os eventos que a consulta trouxe.
void DetectaEncerramento(mdfe::TDoxMDFe& componente, const QString& chave, TRetornoMDF& retorno)
{
    TDoxTools dox;
    const mdfe::TMDFeConsulta& c = componente.WebServices().Consulta();
    // Reads what the last query left in the component, so the query must have run before. Without
    // an event list, retorno keeps the cleared values set by ConsultaMDFe.
    if (!c.procEventoMDFe) return;
    for (int i = 0; i < c.procEventoMDFe->Count(); ++i) {
        const mdfe::TRetEventoMDFe& ev = c.procEventoMDFe->Items(i).RetEventoMDFe;
        const mdfe::TInfEvento& inf = ev.InfEvento;
        if (inf.tpEvento != TDoxTipoEvento::teEncerramento) continue;
        const QString ch = dox.ExtraiChave(inf.chMDFe);
        // An event whose key cannot be extracted is still accepted; what rules an event out is a
        // readable key that belongs to another document.
        if (!ch.isEmpty() && ch != chave) continue;
        // Without a SEFAZ reply attached there is no cStat to show that the closing was
        // registered.
        if (ev.retEvento.Count() == 0) continue;
        const int cStat = ev.retEvento.Items(0).RetInfEvento.cStat;
        // 135 is an event registered and linked to the document, 136 one registered without the
        // link; both count as a valid closing.
        if (cStat != 135 && cStat != 136) continue;
        retorno.Encerrado = true;
        // The closing date has no time, so it becomes midnight of that day; if the date is
        // missing, the moment of the event stands in for it.
        retorno.DataEncerramento =
            inf.detEvento.dtEnc.isValid() ? QDateTime(inf.detEvento.dtEnc, QTime(0, 0)) : inf.dhEvento;
        retorno.EncCMun = inf.detEvento.cMun;
        retorno.EncUF = CodigoIBGEParaUF(inf.detEvento.cUF);
        retorno.XMLEncerrado = ev.XML;
        // The first accepted closing in list order wins, and later ones are not examined.
        return;
    }
}

// Grava os cancelamentos e encerramentos que a consulta trouxe e o MDF-e não
// tem; conta em outros os eventos de tipos que o sistema não registra.
int GravaEventosDaConsulta(mdfe::TDoxMDFe& componente, int id, const QString& chave, int& outros, int tpAmb)
{
    TDoxTools dox;
    auto eventos = NovoMDFEventoModel();
    const mdfe::TMDFeConsulta& c = componente.WebServices().Consulta();
    // Leaves outros untouched on this path, so callers must set it to zero beforehand, as both of
    // them do.
    if (!c.procEventoMDFe) return 0;
    // The saving logic is shared, so this call supplies what is specific to the MDF-e: how to
    // reach an item, its local type, its key and its description.
    return GravaEventosConsultados(
        *eventos, id, chave, tpAmb, outros, c.procEventoMDFe->Count(),
        [&](int i) -> const mdfe::TRetEventoMDFe& { return c.procEventoMDFe->Items(i).RetEventoMDFe; },
        [](const mdfe::TInfEvento& inf) {
            // Translates the fiscal event type to the type stored locally. Zero is the answer for
            // types without a local counterpart, such as the inclusion of a driver.
            if (inf.tpEvento == TDoxTipoEvento::teCancelamento) return int(temCancelamento);
            if (inf.tpEvento == TDoxTipoEvento::teEncerramento) return int(temEncerramento);
            return 0;
        },
        [&](const mdfe::TInfEvento& inf) { return dox.ExtraiChave(inf.chMDFe); },
        [](int tipo, const mdfe::TInfEvento& inf) {
            // A cancellation is described by its justification, a closing by a sentence built from
            // date and place. Both match what CancelaMDFe and EncerraMDFe pass when they save the
            // event directly, so a row reads the same whichever way it arrived.
            if (tipo == temCancelamento) return inf.detEvento.xJust.trimmed();
            QString descr = inf.detEvento.dtEnc.isValid()
                                ? QStringLiteral("Encerrado em ") + DataBr(inf.detEvento.dtEnc)
                                : QStringLiteral("Encerrado");
            // Place is added only when a municipality came. With date 05/03/2024, cUF 35 and cMun
            // 3550308 the text becomes "Encerrado em 05/03/2024, SP (IBGE 3550308)".
            if (inf.detEvento.cMun > 0)
                descr += QStringLiteral(", %1 (IBGE %2)").arg(CodigoIBGEParaUF(inf.detEvento.cUF)).arg(inf.detEvento.cMun);
            return descr;
        });
}

// Envia o único evento preparado no componente e lê a resposta. Uma falha
// local (schema, assinatura, certificado) não passa por falta de resposta:
// o texto dela vai na mensagem. true quando houve resposta (cStat > 0).
bool EnviaEvento(mdfe::TDoxMDFe& componente, int id, const QString& semResposta, int& cStat, QString& motivo,
                 QString& protocolo, QString& xml, QDateTime& registro, QString& mensagem)
{
    // Holds the exception text until the reply has been read, because only then is it known
    // whether the exception was a local failure or a rejection from SEFAZ.
    QString falha;
    try {
        componente.EnviarEvento(id);
    } catch (const std::exception& e) {
        // Uma rejeição também chega como exceção: a resposta lida vale.
        falha = TextoExcecaoNF(e);
    }
    // Must run even after an exception, since the reply may already be stored in the component. A
    // cStat of zero afterwards means there was none.
    LeRespostaEvento(componente.WebServices().EnvEvento(), cStat, motivo, protocolo, xml, registro);
    if (cStat == 0) {
        mensagem = semResposta + CRLF + NadaAlterado;
        // The local cause goes on a third line, so a certificate or schema problem is not mistaken
        // for a network failure.
        if (!falha.isEmpty()) mensagem += CRLF + falha;
        return false;
    }
    mensagem = QStringLiteral("cStat %1 - %2").arg(cStat).arg(motivo);
    // True means that SEFAZ answered, not that it accepted the event; the caller still has to
    // judge cStat.
    return true;
}

// Treats a null result and an object with ID zero alike as not found, so callers need to test just
// the pointer. The message is written only on failure.
std::shared_ptr<IMDF> CarregaMDF(int id, QString& mensagem)
{
    std::shared_ptr<IMDF> mdf = NovoMDFModel()->find(id);
    if (mdf && mdf->GetID() != 0) return mdf;
    mensagem = QStringLiteral("MDF-e não encontrado.");
    return nullptr;
}


// Chave e protocolo de autorização gravados, que o evento exige; false com a
// mensagem (verbo "cancelar", evento "cancelamento").
bool ChaveDoEvento(const IMDF& mdf, const QString& verbo, const QString& evento, QString& chave, QString& mensagem)
{
    TDoxTools dox;
    // The output is assigned before it is validated, so after a false return chave may hold an
    // unusable value.
    chave = dox.ExtraiChave(mdf.GetCHAVE());
    if (!dox.ValidaChave(chave, false)) {
        mensagem = QStringLiteral("Este MDF-e não tem chave de acesso gravada — rode o Consultar antes de %1.").arg(verbo);
        return false;
    }
    // Checked after the key, so a document lacking both is told about the key first. Both messages
    // send the user to the query, which can bring back the missing data.
    if (mdf.GetNPROT().trimmed().isEmpty()) {
        mensagem = QStringLiteral("Este MDF-e não tem o protocolo de autorização gravado, e o %1 exige o "
                                  "protocolo.")
                       .arg(evento) +
                   CRLF + QStringLiteral("Rode o Consultar primeiro: ele busca o protocolo na SEFAZ.");
        return false;
    }
    return true;
}

// O evento (sequência 1) do MDF-e no componente já configurado, com o
// emitente, a chave, a hora no fuso da UF e o protocolo de autorização.
mdfe::TInfEvento& NovoEvento(mdfe::TDoxMDFe& componente, const IMDF& mdf, const QString& chave, TDoxTipoEvento tipo)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    // Empties the event batch first, so that the event created next is the only one sent.
    componente.EventoMDFe().Evento.Clear();
    // The reference points into the component's own list. It is valid only while the component
    // lives and the list is not cleared, which is why callers fill in the remaining fields right
    // away.
    mdfe::TInfEvento& inf = componente.EventoMDFe().Evento.New().InfEvento;
    inf.CNPJCPF = DocumentoEmitente();
    inf.chMDFe = chave;
    inf.dhEvento = AgoraNoFusoUF(UFParaCodigoIBGE(Config->GetUF()));
    inf.tpEvento = tipo;
    // The same sequence number 1 is used in EnviaEGravaEvento to look up and to save the row; the
    // places have to change together.
    inf.nSeqEvento = 1;
    inf.detEvento.nProt = Tools->SoNumeros(mdf.GetNPROT(), true);
    return inf;
}

// Envia o evento preparado e grava a linha quando a SEFAZ o registrou
// (135/136); evento "cancelamento" ou "encerramento".
bool EnviaEGravaEvento(mdfe::TDoxMDFe& componente, const IMDF& mdf, int tipo, const QString& evento,
                       const QString& chave, const QString& descricao, QString& mensagem)
{
    // From here on the event is either saved from the direct reply or confirmed through a query by
    // key. The two paths exclude each other, so the same event is not added twice.
    AtualizaStatus(QStringLiteral("Enviando o %1 para a SEFAZ...").arg(evento));
    int cStat = 0;
    QString motivo, protocolo, xml;
    QDateTime registro;
    const QString semResposta = QStringLiteral("A SEFAZ não respondeu ao %1.").arg(evento);
    const bool respondeu =
        EnviaEvento(componente, mdf.GetID(), semResposta, cStat, motivo, protocolo, xml, registro, mensagem);
    // Resposta perdida, ou a SEFAZ já tem um evento igual (uma resposta
    // anterior que se perdeu): a consulta da chave diz se ele ficou.
    if (!respondeu || cStat == 573 || cStat == 631) {
        // Copied to a local so the callbacks below can capture it for the lookup and the saving.
        const int id = mdf.GetID();
        // Confirmado o evento, o "tente de novo — nada foi alterado" do envio
        // sem resposta deixa de valer: a mensagem começa só pelo que houve
        // com o envio. Sem confirmação, vale a mensagem inteira do envio.
        const QString doEnvio = mensagem;
        // If SEFAZ answered, the opening is its cStat line. If it did not, the opening is just the
        // "não respondeu" sentence, without the advice to try again.
        const QString inicio = respondeu ? doEnvio : semResposta;
        // Three callbacks are passed: one queries the key, one saves the events found, and one
        // checks whether the row now exists. This path has no call to adiciona because the row
        // comes from the events saved by the second callback.
        const bool registrado = ConfirmaEventoPelaConsulta(
            {QStringLiteral("do MDF-e"), QStringLiteral("neste MDF-e"), QStringLiteral("no MDF-e")}, 1, inicio,
            [&] {
                mdfe::TMDFeConsulta& c = componente.WebServices().Consulta();
                TConsultaDosEventos r;
                try {
                    // The component has so far been prepared only for sending the event, so the
                    // query needs the key set here.
                    c.SetMDFeChave(chave);
                    c.ExtrairEventos = false;
                    c.Executar();
                } catch (const std::exception& e) {
                    r.Falha = TextoExcecaoNF(e);
                }
                // Copied outside the try on purpose: a reply read before an exception is still
                // reported, next to the failure text.
                r.cStat = c.cStat;
                r.xMotivo = c.xMotivo;
                return r;
            },
            [&] {
                // The count of unsupported event types is required by the function but has no use
                // here, so it is dropped.
                int outros = 0;
                GravaEventosDaConsulta(componente, id, chave, outros, mdf.GetTPAMB());
            },
            [&] { return NovoMDFEventoModel()->existe(id, tipo, 1); }, mensagem);
        // Puts the full send message back when nothing was confirmed. The short opening is cut
        // from the front, the complete text (advice and local failure) takes its place, and
        // whatever the confirmation appended is kept after it.
        if (!registrado && !respondeu && mensagem.startsWith(inicio))
            mensagem = doEnvio + mensagem.mid(inicio.size());
        // Success here means the event was confirmed, even when the send itself got a duplicate
        // rejection such as 573.
        return registrado;
    }
    // With any other cStat no row is saved, and mensagem already carries the code and reason from
    // EnviaEvento.
    const bool ok = cStat == 135 || cStat == 136;
    if (ok)
        NovoMDFEventoModel()->adiciona(mdf.GetID(), tipo, 1, registro.isValid() ? registro : AgoraNaUF(), mdf.GetTPAMB(),
                                       chave, descricao, protocolo, cStat, motivo, xml);
    return ok;
}

} // namespace

// Works in stages: find the document XML, query SEFAZ by key, compare digests, translate cStat
// into a situation, settle the send log, save the events and compose the message. The result goes
// back in retorno; a true return means the query was answered and processed, whatever the answer
// was. The order matters, because each stage uses flags decided by the previous ones.
bool TDoxTools::ConsultaMDFe(int id, TRetornoMDF& retorno, QString& mensagem)
{
    LimpaRetornoMDF(retorno);
    // Zero means that there is no new situation to apply. Every early exit leaves it this way, so
    // a failed query does not change the document's state.
    retorno.Situacao = 0;
    mensagem.clear();
    try {
        const std::shared_ptr<IMDF> mdf = CarregaMDF(id, mensagem);
        if (!mdf) return false;
        // Kept because some answers must not undo a state already reached; the rules after the
        // cStat translation compare against it.
        const int anterior = mdf->GetSITUACAO();
        if (anterior == smRascunho) {
            mensagem = QStringLiteral("Só dá para consultar MDF-e que já foi enviado à SEFAZ.");
            return false;
        }
        // carregado says a document is in the list, refeito that it was rebuilt from the stored
        // fields, and assinaturaConfere that no digest conflict has been found. The last one
        // starts true because a missing digest on either side is not a conflict.
        bool carregado = false, refeito = false, assinaturaConfere = true;
        QString chave = ExtraiChave(mdf->GetCHAVE());
        const QString chaveNoMotivo = ProcuraChaveNoTexto(mdf->GetXMOTIVO());
        // Rejection 204 means the number is already taken, and its reason text can name the key
        // that took it. If that key is our own, this is not treated as a duplicate and the normal
        // path goes on.
        const bool duplicidade = mdf->GetCSTAT() == 204 && !chaveNoMotivo.isEmpty() && chaveNoMotivo != chave;
        // From here chave belongs to the other document. Steps that would touch our XML, file,
        // send log or events are therefore guarded by !duplicidade.
        if (duplicidade) chave = chaveNoMotivo;

        auto componente = std::make_unique<mdfe::TDoxMDFe>();
        // Declared after the component so that it is destroyed before it, while the pointer it
        // holds is still valid.
        TSoltaCertificadoDFe solta{componente.get()};
        ConfiguraMDFe(*componente);
        componente->Configuracoes().Arquivos().SetSalvar(false);
        mdfe::TManifestos& lista = componente->Manifestos();

        if (!duplicidade) {
            // O documento enviado: o guardado no manifesto, senão a versão
            // mais nova do diário de envios.
            QString guardado = mdf->GetXML();
            if (guardado.trimmed().isEmpty()) {
                // Taking back() as the newest version depends on the log being returned from
                // oldest to newest.
                const auto envios = EnviosDoDocumento(58, id);
                if (!envios.empty()) guardado = envios.back().XML;
            }
            if (!guardado.trimmed().isEmpty()) {
                AtualizaStatus(QStringLiteral("Lendo o XML guardado..."));
                // A text that fails to load leaves carregado false, which lets the next source be
                // tried: first the file on disk, then the rebuild.
                carregado = lista.LoadFromString(guardado) && lista.Count() > 0;
            }
            // The file is located by its key, so without a valid key there is nothing to look for.
            if (!carregado && ValidaChave(chave, false)) {
                const QString arquivo = ProcuraArquivoXML(chave, QStringLiteral("-mdfe.xml"));
                if (!arquivo.isEmpty()) {
                    AtualizaStatus(QStringLiteral("Lendo o XML gravado em disco..."));
                    // Drops whatever a failed load may have left, because the code below reads
                    // item 0 as the document.
                    lista.Clear();
                    carregado = lista.LoadFromFile(arquivo) && lista.Count() > 0;
                }
            }
            // Last resort, and it needs the issue date. The rebuilt document is a candidate whose
            // digest is still compared with the one SEFAZ registered.
            if (!carregado && mdf->GetDATA_EMISSAO().isValid()) {
                AtualizaStatus(QStringLiteral("Refazendo o XML do MDF-e..."));
                lista.Clear();
                const QTimeZone fuso = FusoDaUF(Config->GetUF());
                // The issue moment is part of the signed content, so it is rebuilt in the state's
                // time zone; another offset would give another digest. A missing time becomes
                // midnight.
                const QDateTime emissao(mdf->GetDATA_EMISSAO(),
                                        mdf->GetHORA_EMISSAO().isValid() ? mdf->GetHORA_EMISSAO() : QTime(0, 0),
                                        fuso.isValid() ? fuso : QTimeZone::systemTimeZone());
                MontaMDFe(*componente, mdf, emissao);
                // Signing produces the digest that the comparison further down needs.
                lista.Assinar();
                carregado = refeito = lista.Count() > 0;
            }
        }
        // When the row has no usable key, the one in the Id of the loaded document is used
        // instead.
        if (!ValidaChave(chave, false) && carregado) chave = ExtraiChave(lista.Items(0).MDFe.infMDFe.Id);
        if (!ValidaChave(chave, false)) {
            mensagem = MotivoSemChaveParaConsultar(mdf->GetCHAVE(), QStringLiteral("neste MDF-e")).join(CRLF);
            return false;
        }

        AtualizaStatus(QStringLiteral("Consultando a situação do MDF-e na SEFAZ..."));
        mdfe::TMDFeConsulta& c = componente->WebServices().Consulta();
        // A consulta da chave; false (com a mensagem) quando não houve resposta.
        const auto consulta = [&] {
            try {
                // The lambda can run twice, so the first result is cleared; otherwise an old cStat
                // could make a failed second query look answered.
                c.Clear();
                c.SetMDFeChave(chave);
                c.ExtrairEventos = false;
                c.Executar();
            } catch (const std::exception& e) {
                // An exception with a cStat already read is a SEFAZ answer and goes on as one;
                // only zero counts as a failure to query.
                if (c.cStat == 0) {
                    mensagem = QStringLiteral("Não foi possível consultar o MDF-e na SEFAZ: ") + TextoExcecaoNF(e);
                    return false;
                }
            }
            return true;
        };
        if (!consulta()) return false;
        // O XML que temos só vale quando é o documento que a SEFAZ registrou;
        // outra versão mandada daqui com o digest dela é carregada e
        // consultada de novo. O digest é Base64: comparado como veio, com
        // maiúsculas e minúsculas.
        QString local = lista.Count() > 0 ? lista.Items(0).MDFe.signature.DigestValue.trimmed() : QString();
        // Copied by value, so it survives the Clear of a second query and still serves the
        // comparison and the messages afterwards.
        const QString sefaz = c.protMDFe ? c.protMDFe->digVal.trimmed() : QString();
        // A conflict needs two digests that are both present and different.
        assinaturaConfere = local.isEmpty() || sefaz.isEmpty() || local == sefaz;
        TEnvioDocumento versao;
        if (!assinaturaConfere && !duplicidade && EnvioDoDocumentoComDigest(58, id, chave, sefaz, versao)) {
            lista.Clear();
            // If this version does not load, carregado turns false and the local digest is empty,
            // so the comparison below fails and no XML is returned as the authorized one.
            carregado = lista.LoadFromString(versao.XML) && lista.Count() > 0;
            if (!consulta()) return false;
            local = lista.Count() > 0 ? lista.Items(0).MDFe.signature.DigestValue.trimmed() : QString();
            // Plain equality is enough here, since this branch is reached only when the SEFAZ
            // digest is not empty.
            assinaturaConfere = local == sefaz;
        }

        retorno.cStat = c.cStat;
        retorno.xMotivo = CorrigeUTF8Duplo(c.xMotivo);
        retorno.nProt = c.Protocolo;
        if (c.protMDFe) retorno.nProtAutorizacao = c.protMDFe->nProt.trimmed();
        retorno.DataAutorizacao = c.DhRecbto;
        retorno.Chave = chave;
        if (retorno.cStat == 0) {
            mensagem = QStringLiteral("A SEFAZ não respondeu à consulta.") + CRLF + NadaAlterado;
            return false;
        }
        // Placed after the test for an unanswered query, so the current time replaces a missing
        // date only when SEFAZ did reply.
        if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = AgoraNaUF();
        // Skipped for a duplicate, where the closing would belong to the document that took the
        // number.
        if (!duplicidade) DetectaEncerramento(*componente, chave, retorno);

        int situacao = 0;
        const int cs = retorno.cStat;
        // A cStat outside this chain leaves the situation at zero, that is, unchanged.
        if (cs == 132) situacao = smEncerrado;
        else if (cs == 100 || cs == 150) situacao = smAutorizado;
        else if (mdfe::TDoxMDFe::CstatCancelado(cs)) situacao = smCancelado;
        else if (cs == 110 || cs == 301 || cs == 302) situacao = smDenegado;
        else if (cs == 217) situacao = smRejeitado;
        // SEFAZ may still answer 100 for a document that has a registered closing event; the event
        // then decides.
        if (retorno.Encerrado && situacao == smAutorizado) situacao = smEncerrado;
        // 217 says SEFAZ does not have the document. That is not allowed to demote one already
        // authorized, cancelled or closed here.
        if (situacao == smRejeitado &&
            (anterior == smAutorizado || anterior == smCancelado || anterior == smEncerrado))
            situacao = 0;
        // An authorized answer without a closing event does not reopen a document already closed
        // locally.
        if (situacao == smAutorizado && anterior == smEncerrado) situacao = 0;
        if (duplicidade) situacao = 0;
        // Autorizado na SEFAZ com outro conteúdo: os fatos da SEFAZ ficam no
        // MDF-e (cStat, protocolo, o digest no motivo), nunca os valores
        // daqui como autorizados.
        const bool outroConteudo = carregado && !assinaturaConfere && situacao == smAutorizado;
        if (outroConteudo) {
            situacao = smOutroConteudo;
            retorno.xMotivo = DocumentoComum::MotivoOutroConteudo(retorno.xMotivo, sefaz);
        }
        retorno.Situacao = situacao;
        // True for plain authorization only: a closed, cancelled or different-content document
        // gives false although the query itself worked.
        retorno.Sucesso = situacao == smAutorizado;

        if (carregado && !assinaturaConfere &&
            (outroConteudo || situacao == smCancelado || situacao == smEncerrado))
            retorno.SemArquivo = true;
        // O diário de envios acompanha: a versão que a SEFAZ tem fica
        // autorizada; com outra autorizada lá, as versões sem desfecho (e sem
        // posse viva de outra estação) ficam recusadas; sem nenhuma (217),
        // seguem à espera do reenvio do mesmo texto.
        bool reenvio = false;
        // The send log concerns our own versions, so a duplicate, which reports on another key,
        // must not alter it.
        if (!duplicidade) {
            const bool definitivo = situacao == smAutorizado || situacao == smCancelado || situacao == smEncerrado ||
                                    outroConteudo;
            TEnvioDocumento nossa;
            const QString digest =
                lista.Count() > 0 ? lista.Items(0).MDFe.signature.DigestValue.trimmed() : QString();
            // The version whose digest matches is marked authorized, even if the document was
            // later cancelled or closed, since it is the one SEFAZ accepted. In the other
            // definitive cases the pending versions are refused, and 217 releases them for sending
            // again.
            if (definitivo && carregado && assinaturaConfere && EnvioDoDocumentoComDigest(58, id, chave, digest, nossa))
                GravaResultadoEnvioDocumento(nossa.ID, rdAutorizado, retorno.cStat, retorno.xMotivo, retorno.nProt);
            else if (definitivo)
                ResolvePendentesDoDocumento(58, id, rdRecusado, retorno.cStat, retorno.xMotivo);
            else if (retorno.cStat == 217)
                reenvio = SoltaPendentesNaoRecebidos(58, id) > 0;
            // Uma versão ainda com a posse de outra estação: o MDF-e segue como está.
            if (situacao == smRejeitado && DocumentoComEnvioPendente(58, id)) retorno.Situacao = situacao = 0;
        }
        if (carregado && assinaturaConfere && lista.Count() > 0 &&
            (situacao == smAutorizado || situacao == smCancelado || situacao == smEncerrado)) {
            mdfe::TManifesto& m = lista.Items(0);
            // Taken before the cancellation data is written below, so XML keeps the text as loaded
            // and XMLCancelado gets the regenerated one. Reversing the order would make both the
            // same.
            retorno.XML = m.XMLTexto();
            if (situacao == smCancelado) {
                // Overwrites the protocol data in memory with the answer of this query, so that
                // GerarXML builds the document with its cancelled status.
                m.MDFe.procMDFe.nProt = retorno.nProt;
                m.MDFe.procMDFe.cStat = retorno.cStat;
                m.MDFe.procMDFe.xMotivo = retorno.xMotivo;
                m.MDFe.procMDFe.dhRecbto = retorno.DataAutorizacao;
                m.GerarXML();
                retorno.XMLCancelado = m.XMLTexto();
            }
        }

        if (!duplicidade &&
            (situacao == smAutorizado || situacao == smCancelado || situacao == smEncerrado || outroConteudo))
            AtualizaArquivoDaConsulta(*componente, chave, QStringLiteral("-mdfe.xml"), retorno.XML, retorno.SemArquivo);

        int gravados = 0, outros = 0;
        if (!duplicidade) {
            // A failure while saving events is contained here, so the situation already obtained
            // from SEFAZ still reaches the caller.
            try {
                gravados = GravaEventosDaConsulta(*componente, id, chave, outros, mdf->GetTPAMB());
            } catch (const std::exception&) {
                gravados = 0;
            }
        }

        QStringList texto{QStringLiteral("cStat %1 - %2").arg(retorno.cStat).arg(retorno.xMotivo)};
        // Puts an empty line before each group, which separates it from the text above.
        auto bloco = [&texto](const QStringList& linhas) {
            texto << QString();
            texto << linhas;
        };
        // At most one block of this chain is shown, so the order sets the priority: a duplicate
        // comes first, then digest conflicts, then the rebuilt XML and the pending send. The
        // blocks after the chain are independent and can add to it.
        if (duplicidade)
            bloco({QStringLiteral("Esta é a situação do MDF-e que JÁ OCUPOU a sua numeração (chave ") + chave +
                       QStringLiteral(")."),
                   QStringLiteral("O seu MDF-e continua como está — troque a SÉRIE ou o NÚMERO e transmita de novo."),
                   QStringLiteral("O número perdido fica como buraco na sequência: o MDF-e NÃO tem inutilização.")});
        else if (outroConteudo)
            bloco(DocumentoComum::AvisoOutroConteudo(QStringLiteral("Este MDF-e"), sefaz, local));
        else if (carregado && !assinaturaConfere)
            bloco({QStringLiteral("ATENÇÃO: o XML que temos NÃO é o documento autorizado (a assinatura não confere)."),
                   QStringLiteral("A situação foi atualizada, mas este MDF-e ficou SEM ARQUIVO — avise a contabilidade.")});
        else if (refeito && !retorno.XML.isEmpty())
            bloco({QStringLiteral("O XML deste MDF-e foi REFEITO e conferido com a assinatura registrada na SEFAZ.")});
        else if (reenvio && SegundosParaRetomarDocumento(58, id) > 0)
            bloco({QStringLiteral("Este MDF-e foi enviado e ficou sem resposta; a SEFAZ não o tem."),
                   QStringLiteral("O envio interrompido ainda pode estar em andamento (nesta ou em outra estação): a "
                                  "partir das %1, Transmitir manda de novo o MESMO documento assinado, depois de uma "
                                  "nova consulta (ele não é assinado de novo).")
                       .arg(HoraDaRetomada(SegundosParaRetomarDocumento(58, id)))});
        else if (reenvio)
            bloco({QStringLiteral("Este MDF-e foi enviado e ficou sem resposta; a SEFAZ não o tem."),
                   QStringLiteral("Use Transmitir: o MESMO documento assinado vai de novo, depois de uma nova consulta "
                                  "(ele não é assinado de novo).")});
        else if (situacao == smRejeitado && anterior == smTransmitindo)
            bloco({QStringLiteral("Este MDF-e não chegou a ser autorizado e estava travado em \"transmitindo\"."),
                   QStringLiteral("Ele voltou para REJEITADO — dá para corrigir e transmitir de novo.")});
        // Encerrado is set by a closing event found in the answer. A bare 132 without that event
        // changes the situation but adds no such block.
        if (retorno.Encerrado && retorno.DataEncerramento.isValid())
            bloco({QStringLiteral("Este MDF-e está ENCERRADO desde %1, em %2.")
                       .arg(DataBr(retorno.DataEncerramento.date()), retorno.EncUF.trimmed())});
        else if (retorno.Encerrado)
            bloco({QStringLiteral("Este MDF-e está ENCERRADO.")});
        if (gravados > 0)
            bloco({QStringLiteral("%1 evento(s) que estavam só na SEFAZ foram registrados neste MDF-e.").arg(gravados)});
        if (outros > 0)
            bloco({QStringLiteral("A SEFAZ tem ainda %1 evento(s) deste MDF-e que o sistema não registra").arg(outros),
                   QStringLiteral("(inclusão de condutor, inclusão de DF-e, pagamento da operação e afins).")});
        mensagem = texto.join(CRLF);
        return true;
    } catch (const std::exception& e) {
        // The exception may come after a situation was already filled in; resetting it keeps the
        // caller from applying a half-finished query.
        retorno.Situacao = 0;
        mensagem = QStringLiteral("Falha ao consultar o MDF-e: ") + TextoExcecaoNF(e);
        return false;
    }
}

// Local checks come first, so a request that cannot succeed does not reach the certificate or
// SEFAZ. Returns true only when the event was registered, either by the direct reply or by the
// confirming query.
bool TDoxTools::CancelaMDFe(int id, const QString& justificativa, QString& mensagem)
{
    mensagem.clear();
    try {
        const std::shared_ptr<IMDF> mdf = CarregaMDF(id, mensagem);
        if (!mdf) return false;
        // Tested before the general rule below, which would also refuse a closed document but with
        // a less precise message.
        if (mdf->GetSITUACAO() == smEncerrado) {
            mensagem = QStringLiteral("Este MDF-e está ENCERRADO — manifesto encerrado não se cancela.");
            return false;
        }
        if (mdf->GetSITUACAO() != smAutorizado) {
            mensagem = QStringLiteral("Somente MDF-e AUTORIZADO pode ser cancelado.");
            return false;
        }
        // Trimmed before measuring, so spaces do not help reach the minimum: 10 letters surrounded
        // by 5 spaces count as 10 and are refused. The same trimmed text is sent and saved.
        const QString just = justificativa.trimmed();
        if (just.size() < 15 || just.size() > 255) {
            mensagem = QStringLiteral("A justificativa do cancelamento tem de ter de 15 a 255 caracteres.");
            return false;
        }
        QString chave;
        if (!ChaveDoEvento(*mdf, QStringLiteral("cancelar"), QStringLiteral("cancelamento"), chave, mensagem)) return false;

        auto componente = std::make_unique<mdfe::TDoxMDFe>();
        TSoltaCertificadoDFe solta{componente.get()};
        ConfiguraMDFe(*componente);
        mdfe::TInfEvento& inf = NovoEvento(*componente, *mdf, chave, TDoxTipoEvento::teCancelamento);
        inf.detEvento.xJust = just;
        return EnviaEGravaEvento(*componente, *mdf, temCancelamento, QStringLiteral("cancelamento"), chave, just,
                                 mensagem);
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao cancelar o MDF-e: ") + TextoExcecaoNF(e);
        return false;
    }
}

// Follows the same path as CancelaMDFe, with extra checks on date and place, because these values
// go into the event. The checks run from the document's state to the date and then to the place,
// and the first failure sets the message.
bool TDoxTools::EncerraMDFe(int id, int cUF, const QDateTime& data, int cMun, QString& mensagem)
{
    mensagem.clear();
    try {
        const std::shared_ptr<IMDF> mdf = CarregaMDF(id, mensagem);
        if (!mdf) return false;
        if (mdf->GetSITUACAO() == smEncerrado) {
            mensagem = QStringLiteral("Este MDF-e já está ENCERRADO.");
            return false;
        }
        if (mdf->GetSITUACAO() != smAutorizado) {
            mensagem = QStringLiteral("Somente MDF-e AUTORIZADO pode ser encerrado.");
            return false;
        }
        // 30/12/1899 is day zero of the OLE and Delphi date type, so a date up to it is treated as
        // not filled in.
        if (!data.isValid() || data.date() <= QDate(1899, 12, 30)) {
            mensagem = QStringLiteral("Informe a data do encerramento.");
            return false;
        }
        // Compares whole days in the company's state: today is accepted at any hour, tomorrow is
        // not.
        if (data.date() > HojeNaUF()) {
            mensagem = QStringLiteral("A data do encerramento não pode ser no futuro.");
            return false;
        }
        // Closing on the day of issue is allowed. Without a stored issue date there is nothing to
        // compare, and the check is skipped.
        if (mdf->GetDATA_EMISSAO().isValid() && data.date() < mdf->GetDATA_EMISSAO()) {
            mensagem = QStringLiteral("O encerramento (%1) não pode ser anterior à emissão do MDF-e (%2).")
                           .arg(DataBr(data.date()), DataBr(mdf->GetDATA_EMISSAO()));
            return false;
        }
        if (cUF < 11 || cUF > 53) {
            mensagem = QStringLiteral("UF de encerramento inválida — o cUF é o código IBGE da UF, de 11 a 53.");
            return false;
        }
        if (cMun < 1000000 || cMun > 9999999) {
            mensagem = QStringLiteral("Município de encerramento inválido — o código IBGE tem 7 dígitos.");
            return false;
        }
        // The first two of the seven digits are the state code: 3550308 / 100000 gives 35, which
        // matches cUF 35 and is refused for cUF 33. The seven-digit check above must come first
        // for this division to isolate them.
        if (cMun / 100000 != cUF) {
            mensagem = QStringLiteral("O município de encerramento não pertence à UF informada.");
            return false;
        }
        QString chave;
        if (!ChaveDoEvento(*mdf, QStringLiteral("encerrar"), QStringLiteral("encerramento"), chave, mensagem)) return false;

        auto componente = std::make_unique<mdfe::TDoxMDFe>();
        TSoltaCertificadoDFe solta{componente.get()};
        ConfiguraMDFe(*componente);
        mdfe::TInfEvento& inf = NovoEvento(*componente, *mdf, chave, TDoxTipoEvento::teEncerramento);
        // The event carries only the day; any time in data is dropped.
        inf.detEvento.dtEnc = data.date();
        inf.detEvento.cUF = cUF;
        inf.detEvento.cMun = cMun;
        inf.detEvento.indEncPorTerceiro = TIndicador::tiNao;
        // The description has the same wording that GravaEventosDaConsulta builds for a closing
        // found by query; keep the two in step.
        return EnviaEGravaEvento(
            *componente, *mdf, temEncerramento, QStringLiteral("encerramento"), chave,
            QStringLiteral("Encerrado em %1, %2 (IBGE %3)").arg(DataBr(data.date()), CodigoIBGEParaUF(cUF)).arg(cMun),
            mensagem);
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao encerrar o MDF-e: ") + TextoExcecaoNF(e);
        return false;
    }
}
