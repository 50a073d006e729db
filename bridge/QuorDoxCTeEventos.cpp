// Eventos da ponte sobre um CT-e autorizado: cancelamento e carta de
// correção. O evento só é gravado depois que a SEFAZ o registrou; resposta
// perdida ou 573 (a SEFAZ já tem esta sequência) é resolvida pela consulta
// da chave, que traz os eventos que a SEFAZ guardou.
#include "bridge/QuorDoxCTe.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxMDFe.h"
#include "bridge/QuorDoxNF.h"
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeWebServices.h"
#include "fiscal/cte/pcteEventoCTe.h"
#include "fiscal/cte/pcteRetEventoCTe.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "issuing/cte/dbo.cte.h"
#include "issuing/cte/model.cte_evento.h"
#include "platform/EstadosBR.h"
#include "data/QuorConfigPapel.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Conta caracteres, não unidades UTF-16: letra acentuada vale um.
int Caracteres(const QString& texto)
{
    // toUcs4 yields one entry per code point, so "ação" in composed form counts four and a
    // character held as a surrogate pair counts one. A letter stored as base plus combining accent
    // still counts two.
    return int(texto.toUcs4().size());
}

// The gate both senders apply before writing the event row. 573 is left out on purpose: it belongs
// to an event SEFAZ already had, so the callers send it to the query before they get here.
bool Registrado(int cStat)
{
    return cStat == 134 || cStat == 135 || cStat == 136;
}

// Texto gravado da carta de correção: uma linha por correção.
QString TextoDasCorrecoes(const cte::TInfCorrecaoCollection& correcoes)
{
    QStringList linhas;
    for (const auto& c : correcoes) {
        // An item number below 1 means the correction is not tied to an item, and the text leaves
        // the item out: group "compl", field "xObs", value "abc" gives "compl.xObs = abc", while
        // item 2 gives "compl.xObs (item 2) = abc". The value is filled in by the last arg call,
        // so a % sequence typed in it stays as typed.
        if (c.nroItemAlterado < 1)
            linhas << QStringLiteral("%1.%2 = %3")
                          .arg(c.grupoAlterado.trimmed(), c.campoAlterado.trimmed(), c.valorAlterado.trimmed());
        else
            linhas << QStringLiteral("%1.%2 (item %3) = %4")
                          .arg(c.grupoAlterado.trimmed(), c.campoAlterado.trimmed())
                          .arg(c.nroItemAlterado)
                          .arg(c.valorAlterado.trimmed());
    }
    // An empty collection gives an empty text. Sent letters and letters recovered by the query
    // both pass through here, so the stored text has the same layout either way.
    return linhas.join(CRLF).trimmed();
}

// Envia o único evento preparado no componente e lê a resposta. A falha do
// envio não vira a mensagem: sem resposta, o texto de quem chama. true
// quando houve resposta (cStat > 0), com "cStat %d - %s" em mensagem.
bool EnviaEvento(cte::TDoxCTe& componente, int id, const QString& semResposta, int& cStat, QString& motivo,
                 QString& protocolo, QString& xml, QDateTime& registro, QString& mensagem)
{
    try {
        componente.EnviarEvento(id);
    } catch (const std::exception&) {
        // Uma rejeição também chega como exceção: vale a resposta lida.
    }
    // Read after the try block on purpose, whether or not the send threw: the web service object
    // may hold a rejection with its code. Leaving on the exception would lose that code and make a
    // refusal look like silence.
    LeRespostaEvento(componente.WebServices().EnvEvento(), cStat, motivo, protocolo, xml, registro);
    // Zero here means no status was read, so the outcome at SEFAZ is unknown, not refused. The
    // caller must then ask by key instead of treating the event as failed.
    if (cStat == 0) {
        mensagem = semResposta;
        return false;
    }
    // Set for any status, accepted or not. A caller that stops at Registrado can just return
    // false, since the refusal text is already in place.
    mensagem = QStringLiteral("cStat %1 - %2").arg(cStat).arg(motivo);
    return true;
}

// Resposta perdida, ou 573: a consulta da chave diz se o evento ficou.
bool ConfirmaEventoPelaConsulta(cte::TDoxCTe& componente, int id, const QString& chave, int tpAmb, int tipo,
                                int sequencia, const QString& inicio, QString& mensagem)
{
    // The leading :: picks the shared function outside this namespace, not this wrapper of the
    // same name. The wrapper supplies what is particular to the CT-e: the wording, the query by
    // key, the recording of the events found and the test for the row.
    return ::ConfirmaEventoPelaConsulta(
        {QStringLiteral("do CT-e"), QStringLiteral("neste CT-e"), QStringLiteral("no CT-e")}, sequencia, inicio,
        [&] {
            cte::TCTeConsulta& c = componente.WebServices().Consulta();
            TConsultaDosEventos r;
            try {
                c.Clear();
                c.SetCTeChave(chave);
                c.ExtrairEventos = false;
                c.Executar();
            } catch (const std::exception& e) {
                // The failure is kept in the result instead of leaving the lambda, so the shared
                // function receives it as data, next to whatever status and reason the query
                // object holds.
                r.Falha = TextoExcecaoNF(e);
            }
            r.cStat = c.cStat;
            r.xMotivo = CorrigeUTF8Duplo(c.xMotivo);
            return r;
        },
        [&] {
            // Needed just to satisfy the signature. Neither this number nor the returned count
            // decides anything here, because the query may bring other events of the same CT-e;
            // the existe test below looks for this exact type and sequence.
            int outros = 0;
            RegistraEventosConsultaCTe(componente, id, chave, tpAmb, outros);
        },
        [&] { return NovoCTEventoModel()->existe(id, tipo, sequencia); }, mensagem);
}

// Prepara o único evento do lote do componente.
cte::TInfEvento& NovoEvento(cte::TDoxCTe& componente, const QString& chave, TDoxTipoEvento tipo, int sequencia)
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    // Clearing before New leaves exactly one event in the batch. The reference returned points
    // into the component's own collection, so it must not outlive the component or a later Clear.
    // The caller still has to fill detEvento, which differs by event type.
    componente.EventoCTe().Evento.Clear();
    cte::TInfEvento& inf = componente.EventoCTe().Evento.New().InfEvento;
    inf.CNPJ = Tools->LimpaDoc(Config->GetCNPJ());
    inf.chCTe = chave;
    // The event time is taken in the time zone of the company's state, not in that of the machine.
    inf.dhEvento = AgoraNoFusoUF(UFParaCodigoIBGE(Config->GetUF()));
    inf.tpEvento = tipo;
    inf.nSeqEvento = sequencia;
    return inf;
}

} // namespace

// Stores the events that the component's last key query brought back and returns what
// GravaEventosConsultados reports. The query must already have run on this same component, as
// nothing is fetched here. The lambdas translate the CT-e event types into what the shared routine
// needs: table type, key and text.
int RegistraEventosConsultaCTe(cte::TDoxCTe& componente, int id, const QString& chave, int tpAmb, int& ignorados)
{
    // Zeroed before the early return below, so the caller does not read a stale number when the
    // query brought no event list.
    ignorados = 0;
    TDoxTools dox;
    auto eventos = NovoCTEventoModel();
    const cte::TCTeConsulta& c = componente.WebServices().Consulta();
    if (!c.procEventoCTe) return 0;
    // The first lambda names its return type as a const reference; without it the return type
    // would be deduced by value and each event would be copied.
    return GravaEventosConsultados(
        *eventos, id, chave, tpAmb, ignorados, c.procEventoCTe->Count(),
        [&](int i) -> const cte::TRetEventoCTe& { return c.procEventoCTe->Items(i).RetEventoCTe; },
        [](const cte::TInfEvento& inf) {
            // Translates the event type of the document into the code used in the event table.
            // Types other than cancellation and correction letter come out as 0.
            if (inf.tpEvento == TDoxTipoEvento::teCancelamento) return int(tecCancelamento);
            if (inf.tpEvento == TDoxTipoEvento::teCCe) return int(tecCartaCorrecao);
            return 0;
        },
        [&](const cte::TInfEvento& inf) { return dox.ExtraiChave(inf.chCTe); },
        [](int tipo, const cte::TInfEvento& inf) {
            // The text kept depends on the type: the trimmed reason for a cancellation, the
            // formatted list of corrections otherwise.
            return tipo == tecCancelamento ? inf.detEvento.xJust.trimmed()
                                           : TextoDasCorrecoes(inf.detEvento.infCorrecao);
        });
}

// Cancels an authorized CT-e. All local checks come before the component is created, so a refusal
// there sends nothing. After sending, there are three ways out: no answer or 573 goes to the
// query, an unregistered status returns false with its text, and a registered one is written to
// the event table.
bool TDoxTools::CancelaCTe(int id, const QString& justificativa, QString& mensagem)
{
    mensagem.clear();
    try {
        const std::shared_ptr<ICT> ct = CarregaCTe(id, mensagem);
        if (!ct) return false;
        if (ct->GetSITUACAO() != 2) {
            mensagem = QStringLiteral("Somente CT-e AUTORIZADO pode ser cancelado.");
            return false;
        }
        const QString just = justificativa.trimmed();
        // Measured after trimming, so spaces at the ends do not help reach the minimum: 14 letters
        // followed by five spaces count 14 and are refused.
        if (Caracteres(just) < 15 || Caracteres(just) > 255) {
            mensagem = QStringLiteral("A justificativa do cancelamento tem de ter de 15 a 255 caracteres.");
            return false;
        }
        const QString chave = ExtraiChave(ct->GetCHAVE());
        if (!ValidaChave(chave, false)) {
            mensagem = QStringLiteral("Este CT-e não tem chave de acesso gravada — rode o Consultar antes de cancelar.");
            return false;
        }
        if (Tools->TextoVazio(ct->GetNPROT())) {
            mensagem = QStringLiteral("Este CT-e não tem o protocolo de autorização gravado, e o cancelamento exige o "
                                      "protocolo.") +
                       CRLF + QStringLiteral("Rode o Consultar primeiro: ele busca o protocolo na SEFAZ.");
            return false;
        }

        auto componente = NovoComponenteCTe(ct->GetMODELO());
        // Declared after the component, so it is destroyed before it on every exit, while the
        // pointer it holds is still valid.
        TSoltaCertificadoDFe solta{componente.get()};
        // The cancellation uses the fixed sequence 1, and the same number is passed to the query
        // and to the stored row. The correction letter has to ask for its next number instead.
        cte::TInfEvento& inf = NovoEvento(*componente, chave, TDoxTipoEvento::teCancelamento, 1);
        inf.detEvento.nProt = Tools->SoNumeros(ct->GetNPROT(), true);
        inf.detEvento.xJust = just;

        AtualizaStatus(QStringLiteral("Enviando o cancelamento para a SEFAZ..."));
        int cStat = 0;
        QString motivo, protocolo, xml;
        QDateTime registro;
        const QString semResposta = QStringLiteral("A SEFAZ não respondeu ao cancelamento.");
        const bool respondeu =
            EnviaEvento(*componente, id, semResposta, cStat, motivo, protocolo, xml, registro, mensagem);
        // In both cases the answer at hand does not prove what SEFAZ holds, so no row is written
        // from it. The confirmation decides the result.
        if (!respondeu || cStat == 573)
            return ConfirmaEventoPelaConsulta(*componente, id, chave, ct->GetTPAMB(), tecCancelamento, 1, mensagem,
                                              mensagem);
        if (!Registrado(cStat)) return false;
        // When the answer carries no valid registration time, the current time in the state is
        // stored in its place.
        NovoCTEventoModel()->adiciona(id, tecCancelamento, 1, registro.isValid() ? registro : AgoraNaUF(),
                                      ct->GetTPAMB(), chave, just, protocolo, cStat, motivo, xml);
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao cancelar o CT-e: ") + TextoExcecaoNF(e);
        return false;
    }
}

// Sends one correction letter holding all the given corrections. It follows the same path as
// CancelaCTe, but checks each correction first and takes the next free sequence from the event
// table.
bool TDoxTools::CartaCorrecaoCTe(int id, const TCorrecoesCT& correcoes, QString& mensagem)
{
    mensagem.clear();
    try {
        const std::shared_ptr<ICT> ct = CarregaCTe(id, mensagem);
        if (!ct) return false;
        if (ct->GetSITUACAO() != 2) {
            mensagem = QStringLiteral("Somente CT-e AUTORIZADO aceita carta de correção.");
            return false;
        }
        if (correcoes.empty()) {
            mensagem = QStringLiteral("A carta de correção do CT-e precisa de pelo menos UMA correção.");
            return false;
        }
        if (correcoes.size() > 999) {
            mensagem = QStringLiteral("A carta de correção aceita no máximo 999 correções.");
            return false;
        }
        for (size_t i = 0; i < correcoes.size(); ++i) {
            const TCorrecaoCT& c = correcoes[i];
            // One-based number for the messages: the entry at index 0 is reported as "Correção 1".
            const int n = int(i) + 1;
            const int grupo = Caracteres(c.Grupo.trimmed());
            const int campo = Caracteres(c.Campo.trimmed());
            const int valor = Caracteres(c.Valor.trimmed());
            if (grupo < 1 || grupo > 20) {
                mensagem = QStringLiteral("Correção %1: o grupo alterado tem de ter de 1 a 20 caracteres.").arg(n);
                return false;
            }
            if (campo < 1 || campo > 20) {
                mensagem = QStringLiteral("Correção %1: o campo alterado tem de ter de 1 a 20 caracteres.").arg(n);
                return false;
            }
            if (valor < 1 || valor > 500) {
                mensagem = QStringLiteral("Correção %1: o valor alterado tem de ter de 1 a 500 caracteres.").arg(n);
                return false;
            }
            // 0 is accepted and means that no item is involved; TextoDasCorrecoes then leaves the
            // item out of the stored text.
            if (c.NroItem < 0 || c.NroItem > 99) {
                mensagem = QStringLiteral("Correção %1: o número do item vai de 1 a 99 (ou 0, quando a correção não é "
                                          "de um item).")
                               .arg(n);
                return false;
            }
        }
        const QString chave = ExtraiChave(ct->GetCHAVE());
        if (!ValidaChave(chave, false)) {
            mensagem = QStringLiteral("Este CT-e não tem chave de acesso gravada — rode o Consultar antes.");
            return false;
        }
        auto eventos = NovoCTEventoModel();
        const int seq = eventos->proximaSequencia(id, tecCartaCorrecao);
        // The last usable sequence is 999, so a next number of 1000 stops here, before anything is
        // sent.
        if (seq >= 1000) {
            mensagem =
                QStringLiteral("Este CT-e já tem 999 cartas de correção — é o limite da sequência do evento.");
            return false;
        }

        auto componente = NovoComponenteCTe(ct->GetMODELO());
        TSoltaCertificadoDFe solta{componente.get()};
        cte::TInfEvento& inf = NovoEvento(*componente, chave, TDoxTipoEvento::teCCe, seq);
        inf.detEvento.infCorrecao.Clear();
        // The same trimming as in the checks above, so what is sent has the lengths that were
        // validated.
        for (const TCorrecaoCT& c : correcoes) {
            auto& item = inf.detEvento.infCorrecao.New();
            item.grupoAlterado = c.Grupo.trimmed();
            item.campoAlterado = c.Campo.trimmed();
            item.valorAlterado = c.Valor.trimmed();
            item.nroItemAlterado = c.NroItem;
        }
        inf.detEvento.SetxCondUso(QString()); // o texto legal fixo da carta de correção
        // Built from the collection that goes into the event, not from the parameter, so the
        // stored text describes what was sent.
        const QString texto = TextoDasCorrecoes(inf.detEvento.infCorrecao);

        AtualizaStatus(QStringLiteral("Enviando a carta de correção para a SEFAZ..."));
        int cStat = 0;
        QString motivo, protocolo, xml;
        QDateTime registro;
        const QString semResposta = QStringLiteral("A SEFAZ não respondeu à carta de correção.");
        const bool respondeu =
            EnviaEvento(*componente, id, semResposta, cStat, motivo, protocolo, xml, registro, mensagem);
        // The confirmation looks for this same seq. Asking for a new number here would search for
        // a different letter.
        if (!respondeu || cStat == 573)
            return ConfirmaEventoPelaConsulta(*componente, id, chave, ct->GetTPAMB(), tecCartaCorrecao, seq, mensagem,
                                              mensagem);
        if (!Registrado(cStat)) return false;
        // A linha é a do evento enviado: a sequência dele e a resposta que a
        // SEFAZ deu a ele.
        eventos->adiciona(id, tecCartaCorrecao, seq, registro.isValid() ? registro : AgoraNaUF(), ct->GetTPAMB(),
                          chave, texto, protocolo, cStat, motivo, xml);
        return true;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Falha ao enviar a carta de correção: ") + TextoExcecaoNF(e);
        return false;
    }
}
