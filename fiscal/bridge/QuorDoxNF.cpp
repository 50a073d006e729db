/*
 * Takes an NF from the database to SEFAZ and back, and gives the NF controller its way into the
 * bridge. The transmission reads and checks the note, claims the row, signs and validates the XML,
 * sends it at most twice and records the outcome. The helpers pass one TRetornoNF along: one fills
 * it from the answer, one from an exception, and one corrects it by querying the key when the
 * answer was lost. Once the row is claimed, the outcome has to be recorded, whether the sending
 * worked or not.
 */
#include "fiscal/bridge/QuorDoxNF.h"

#include "app/QuorCore.h"
#include "app/QuorTypes.h"
#include "data/FirebirdCliente.h"
#include "fiscal/bridge/QuorDox.h"
#include "fiscal/bridge/QuorDoxConfigura.h"
#include "fiscal/bridge/QuorDoxDadosNF.h"
#include "fiscal/bridge/QuorDoxPreencheNF.h"
#include "fiscal/bridge/QuorDoxValidaNF.h"
#include "fiscal/engine/DoxExcecao.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeConfiguracoes.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "fiscal/nfe/pcnNFe.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_item.h"

#include <memory>

namespace {

// Used in two places: a lock conflict while totals are recalculated, and a row that could not be
// claimed.
const QString NFOcupada = QStringLiteral("A NF já está sendo transmitida em outra estação, ou não está mais em "
                                        "rascunho/rejeitada.");
const QString SemRespostaNemConsulta =
    QStringLiteral("A SEFAZ não respondeu ao envio nem à consulta da chave: a nota pode ter sido autorizada. Ela "
                   "NÃO foi enviada de novo — consulte a NF antes de transmitir outra vez. ");

// Codes that say nothing final about the note. 0 means no code was received; 108 and 109 are
// answers, but are treated as a reason to try again.
bool SemResposta(int cStat)
{
    return cStat == 0 || cStat == 108 || cStat == 109;
}

// O controlador de NF chega à ponte por aqui.
class TPonteNF final : public IPonteNF {
public:
    // Each call goes through a temporary TDoxTools, so the bridge keeps no state between calls.
    bool TransmiteNF(int id, TRetornoNF& retorno) override { return TDoxTools().TransmiteNF(id, retorno); }
    bool ImprimeNF(int id, int formato, QString& mensagem) override
    {
        return TDoxTools().ImprimeNF(id, formato, mensagem);
    }
    bool ConsultaNF(int id, TRetornoNF& retorno, QString& mensagem) override
    {
        return TDoxTools().ConsultaNF(id, retorno, mensagem);
    }
    bool ExportaNF(int id, const QString& pasta, QString& mensagem) override
    {
        return TDoxTools().ExportaNF(id, pasta, mensagem);
    }
    bool CancelaNF(int id, const QString& justificativa, QString& mensagem) override
    {
        return TDoxTools().CancelaNF(id, justificativa, mensagem);
    }
    bool InutilizaNF(int id, const QString& justificativa, QString& mensagem) override
    {
        return TDoxTools().InutilizaNF(id, justificativa, mensagem);
    }
    bool CartaCorrecaoNF(int id, const QString& texto, QString& mensagem) override
    {
        return TDoxTools().CartaCorrecaoNF(id, texto, mensagem);
    }
    bool ImprimeEventoNF(int id, int idEvento, int tipo, QString& mensagem) override
    {
        return TDoxTools().ImprimeEventoNF(id, idEvento, tipo, mensagem);
    }
    bool ExportaEventoNF(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) override
    {
        return TDoxTools().ExportaEventoNF(id, idEvento, tipo, pasta, mensagem);
    }
    bool GeraChaveNF(int modelo, int serie, int numero, const QDate& mesAno, QString& chave,
                     QString& mensagem) override
    {
        return TDoxTools().GeraChaveNF(modelo, serie, numero, mesAno, chave, mensagem);
    }
    bool EnviaEmailNF(int id, const QString& endereco, QString& mensagem) override
    {
        return TDoxTools().EnviaEmailNF(id, endereco, mensagem);
    }
    bool EnviaEmail(const QString& para, const QString& segundo, const QString& assunto, const QStringList& corpo,
                    const QStringList& anexos, QString& mensagem) override
    {
        // TDoxTools takes the body by pointer, hence the address; corpo belongs to the caller and
        // is valid for the duration of the call.
        return TDoxTools().EnviaEmail(para, segundo, assunto, &corpo, anexos, mensagem);
    }
};

} // namespace

// The engine's own exceptions carry their text in Mensagem(); everything else goes through
// TextoErro.
QString TextoExcecaoNF(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const EDoxException*>(&e)) return d->Mensagem();
    return TextoErro(e);
}

// A record with ID 0 counts as not found. mensagem is written only on failure, so test the pointer
// and not the text.
std::shared_ptr<INF> CarregaNF(int id, QString& mensagem)
{
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    if (nf && nf->GetID() != 0) return nf;
    mensagem = QStringLiteral("NF não encontrada.");
    return nullptr;
}

std::unique_ptr<TDoxNFe> NovoComponenteNF(int modelo)
{
    auto nfe = std::make_unique<TDoxNFe>();
    ConfiguraNFe(*nfe, modelo);
    // Both settings come after ConfiguraNFe, so that they prevail over the general configuration.
    nfe->Configuracoes().Arquivos().SetSalvar(false);
    nfe->Configuracoes().Arquivos().SetSalvarEvento(false);
    return nfe;
}

// The holder must be declared after the component's owner, so that it is destroyed first.
// Exceptions stop here because one leaving a destructor would end the program.
TSoltaCertificado::~TSoltaCertificado()
{
    if (!nfe) return;
    try {
        nfe->SSL().DescarregarCertificado();
    } catch (...) {
    }
}

void RegistraPonteNF()
{
    DefinePonteNF(std::make_shared<TPonteNF>());
}

// Copies the result of the first note into retorno. With no notes loaded, retorno stays untouched.
void LeRetornoNF(TDoxNFe& nfe, TRetornoNF& retorno)
{
    if (nfe.NotasFiscais().Count() == 0) return;
    NotaFiscal& nota = nfe.NotasFiscais().Items(0);
    const TProcDFe& prot = nota.NFe().procNFe;
    retorno.cStat = prot.cStat;
    retorno.xMotivo = prot.xMotivo;
    retorno.nProt = prot.nProt;
    retorno.DataAutorizacao = prot.dhRecbto;
    retorno.Chave = TDoxTools().ExtraiChave(nota.NFe().infNFe.ID);
    // The signed text is preferred; the plain one serves only when nothing has been signed.
    retorno.XML = nota.XMLAssinadoAtual().isEmpty() ? nota.XMLAtual() : nota.XMLAssinadoAtual();
    // A zero in the protocol means that the note got no result of its own, so the batch's code and
    // reason are used. For example, protocol 0 with batch 225 gives 225. A protocol code other
    // than zero is never replaced.
    if (retorno.cStat == 0) {
        const TNFeRecepcao& lote = nfe.WebServices().NFeRecepcao();
        retorno.cStat = lote.cStat;
        retorno.xMotivo = lote.xMotivo;
    }
    // With code 120 the alert is added to the reason: reason "A", cMsg 5 and xMsg "B" become "A —
    // alerta 5: B".
    if (retorno.cStat == 120 && !prot.xMsg.trimmed().isEmpty())
        retorno.xMotivo = QStringLiteral("%1 — alerta %2: %3").arg(retorno.xMotivo).arg(prot.cMsg).arg(prot.xMsg.trimmed());
}

// Turns an exception into a result. The old key, protocol and code are dropped first, so nothing
// from an earlier attempt survives as if it belonged to this one. Situacao is left for the caller
// to set.
void FalhaTransmissaoNF(TDoxNFe* nfe, const std::exception& e, TRetornoNF& retorno)
{
    retorno.Sucesso = false;
    retorno.DataAutorizacao = QDateTime::currentDateTime();
    retorno.Chave.clear();
    retorno.nProt.clear();
    retorno.cStat = 0;
    retorno.xMotivo = QStringLiteral("Falha na transmissão: ") + GaranteUTF8(TextoExcecaoNF(e).toUtf8());
    if (!nfe) return;
    const TNFeRecepcao& lote = nfe->WebServices().NFeRecepcao();
    // SEFAZ may have answered before the exception was raised. Its code and reason then replace
    // the local text: first those of the batch, then those of the batch's return. With batch 0 and
    // return 225, cStat becomes 225.
    if (lote.cStat > 0) {
        retorno.cStat = lote.cStat;
        retorno.xMotivo = lote.xMotivo;
    } else if (nfe->WebServices().NFeRetRecepcao().cStat > 0) {
        retorno.cStat = nfe->WebServices().NFeRetRecepcao().cStat;
        retorno.xMotivo = nfe->WebServices().NFeRetRecepcao().xMotivo;
    }
    // The key is needed even after a failure: without it ConfirmaPorConsultaNF has nothing to ask
    // about.
    if (nfe->NotasFiscais().Count() > 0) {
        NotaFiscal& nota = nfe->NotasFiscais().Items(0);
        retorno.Chave = TDoxTools().ExtraiChave(nota.NFe().infNFe.ID);
        retorno.XML = nota.XMLAssinadoAtual().isEmpty() ? nota.XMLAtual() : nota.XMLAssinadoAtual();
    }
}

// Asks SEFAZ about the key and adopts the authorization only if it is for the very content that
// was sent. Without a component or a key it does nothing. If the code is not a confirmed one,
// retorno stays as it was; callers that need to know whether SEFAZ answered must look at
// NFeConsulta().cStat.
void ConfirmaPorConsultaNF(TDoxNFe* nfe, TRetornoNF& retorno)
{
    if (!nfe || retorno.Chave.trimmed().isEmpty()) return;
    TNFeConsulta& c = nfe->WebServices().NFeConsulta();
    // Shared by the digest comparison and by the catch below, because the difference in content
    // can be noticed in either place.
    auto outroConteudo = [&] {
        // Fica rejeitada (editável) sem o cStat de autorização, que não é desta nota.
        retorno.cStat = 0;
        retorno.xMotivo = QStringLiteral("A SEFAZ tem esta chave autorizada (cStat %1, protocolo %2), mas com "
                                         "conteúdo diferente do enviado agora. A nota não foi marcada como "
                                         "autorizada: consulte a NF para recuperar o XML autorizado.")
                              .arg(c.cStat)
                              .arg(c.Protocolo.isEmpty() ? c.protNFe().nProt : c.Protocolo);
        retorno.Situacao = 3;
        retorno.Sucesso = false;
    };
    try {
        AtualizaStatus(QStringLiteral("Confirmando a situação da nota na SEFAZ..."));
        // The query object belongs to the component and is reused. Without this, the code of an
        // earlier query could be read, here or in TransmiteNF, as the answer to this one.
        c.Clear();
        c.SetNFeChave(retorno.Chave);
        c.ExtrairEventos = false;
        c.Executar();
        if (!TDoxNFe::CstatConfirmada(c.cStat)) return;
        // Só a nota enviada (mesmo digest) é adotada: outra versão com a mesma
        // chave autorizada antes não é a que está na linha.
        const QString digestLocal = nfe->NotasFiscais().Count() > 0
                                        ? nfe->NotasFiscais().Items(0).NFe().signature.DigestValue.trimmed()
                                        : QString();
        const QString digestSefaz = c.protNFe().digVal.trimmed();
        // An empty local digest counts as different: when equality cannot be proved, the
        // authorization is not adopted.
        if (digestLocal.isEmpty() || digestSefaz != digestLocal) {
            outroConteudo();
            return;
        }
        retorno.cStat = c.cStat;
        retorno.xMotivo = c.xMotivo;
        retorno.nProt = c.Protocolo;
        retorno.DataAutorizacao = c.dhRecbto;
        if (nfe->NotasFiscais().Count() > 0) {
            NotaFiscal& nota = nfe->NotasFiscais().Items(0);
            retorno.XML = nota.XMLAssinadoAtual().isEmpty() ? nota.XMLAtual() : nota.XMLAssinadoAtual();
        }
        // The outcome always gets a date, even if the query brought none.
        if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = QDateTime::currentDateTime();
        retorno.Situacao = SituacaoPorCStat(retorno.cStat);
        retorno.Sucesso = retorno.Situacao == 2;
    } catch (const std::exception&) {
        // A consulta nunca piora o que já se sabe; só diz quando a SEFAZ
        // autorizou outro conteúdo com a mesma chave (o motor recusa o digest).
        if (TDoxNFe::CstatConfirmada(c.cStat)) outroConteudo();
    }
}

// Returns true only when the note ends in situation 2. Refusals before marcaTransmitindo just fill
// xMotivo and return, without recording a result; after it, the handled paths all lead to
// gravaRetorno. Keep early returns out of that second part, or the row would stay claimed.
bool TDoxTools::TransmiteNF(int id, TRetornoNF& retorno)
{
    LimpaRetornoNF(retorno);
    auto modelo = NovoNFModel();
    // A nota, os itens e as listas numa leitura só (uma transação).
    std::unique_ptr<TDadosNF> dados = LeDadosNF(id);
    std::shared_ptr<INF> nf = dados->NF;
    if (!nf || nf->GetID() == 0) {
        retorno.xMotivo = QStringLiteral("NF não encontrada.");
        return false;
    }
    if (nf->GetSITUACAO() != 0 && nf->GetSITUACAO() != 3) {
        retorno.xMotivo = QStringLiteral("Somente NF em rascunho ou rejeitada pode ser transmitida.");
        return false;
    }
    const QString pasta = PastaSchemasNFe(Config->GetNFLocalSchemas());
    if (!ExisteSchema(pasta)) {
        retorno.xMotivo = QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em: ") + pasta;
        return false;
    }
    // A NF feita da venda agora há pouco, neste processo, e ainda na mesma
    // versão já tem os totais refeitos na transação que a gravou.
    if (!TotaisJaRecalculados(id, dados->Versao)) {
        try {
            NovoNFItemModel()->recalculaTotais(id);
        } catch (const EBanco& e) {
            // Outra estação mexe nesta NF agora (transmitindo ao mesmo tempo).
            if (e.EhConflito()) {
                retorno.xMotivo = NFOcupada;
                return false;
            }
            throw;
        }
        // The first reading holds the old totals, so everything is read again. nf must be renewed
        // along with dados, and the reference to the items is taken only afterwards, since this
        // assignment destroys the previous object.
        dados = LeDadosNF(id);
        nf = dados->NF;
    }
    // Os itens (com os impostos) e as listas servem à conferência e à montagem.
    const std::vector<std::shared_ptr<INFItem>>& itens = dados->Itens;
    QString mensagem;
    // The check runs before the row is claimed, so a note with mistakes stays in its present
    // situation and can be corrected.
    if (!ValidaNF(nf, itens, &dados->Listas, mensagem)) {
        retorno.xMotivo = mensagem;
        return false;
    }

    const QDateTime agora = QDateTime::currentDateTime();
    QDateTime saiEnt;
    if (nf->GetDATA_SAI_ENT().isValid()) {
        saiEnt = QDateTime(nf->GetDATA_SAI_ENT(), nf->GetHORA_SAI_ENT().isValid() ? nf->GetHORA_SAI_ENT() : QTime(0, 0));
        // The exit time is never earlier than now. A date of today without a time starts as 00:00
        // and, at 14:30, becomes 14:30; a date of tomorrow is kept. Without a date saiEnt stays
        // null.
        if (saiEnt < agora) saiEnt = agora;
    }
    // The situation tested above came from an earlier reading, and another station may have taken
    // the note since. This call decides who transmits; false means that it was not obtained.
    if (!modelo->marcaTransmitindo(id, agora, saiEnt)) {
        retorno.xMotivo = NFOcupada;
        return false;
    }
    // nf was read before the claim, so the adjusted time is copied into it; otherwise the XML
    // would carry the old one.
    if (saiEnt.isValid()) {
        nf->SetDATA_SAI_ENT(saiEnt.date());
        nf->SetHORA_SAI_ENT(saiEnt.time());
    }

    std::unique_ptr<TDoxNFe> nfe;
    // Declared after nfe so that it unloads the certificate before the component is destroyed.
    TSoltaCertificado solta;
    try {
        nfe = std::make_unique<TDoxNFe>();
        solta.nfe = nfe.get();
        ConfiguraNFe(*nfe, nf->GetMODELO(), &dados->CSRT);
        PreencheNFe(*nfe, nf, itens, &dados->Listas, agora);

        // Assinatura e schema antes de qualquer envio: uma falha daqui é do
        // programa ou do certificado, não da SEFAZ, e nada foi enviado.
        bool preparada = false;
        try {
            nfe->NotasFiscais().Assinar();
            nfe->NotasFiscais().Validar();
            preparada = true;
        } catch (const std::exception& e) {
            FalhaTransmissaoNF(nfe.get(), e, retorno);
            // FalhaTransmissaoNF prefers a batch code if there is one. Nothing was sent here, so
            // code and reason are set again to say so, while the key and the XML it filled in are
            // kept.
            retorno.cStat = 0;
            retorno.xMotivo = QStringLiteral("A NF não foi enviada à SEFAZ: falha ao assinar ou validar o XML. ") +
                              GaranteUTF8(TextoExcecaoNF(e).toUtf8());
        }

        if (preparada) {
            const QString lote = QString::number(id);
            for (int tentativa = 1; tentativa <= 2; ++tentativa) {
                AtualizaStatus(tentativa == 1 ? QStringLiteral("Transmitindo para a SEFAZ...")
                                              : QStringLiteral("Sem resposta. Tentativa %1 de %2...").arg(2).arg(2));
                try {
                    // A primeira vai com o texto já assinado e validado acima;
                    // a nova tentativa segue como sempre (assina e valida de novo).
                    if (tentativa == 1) nfe->EnviarAssinadas(lote, true, false);
                    else nfe->Enviar(lote, false, true, false);
                    // Both outcomes of an attempt end up in the same retorno, so the decisions
                    // below do not care whether the failure came as a code or as an exception.
                    LeRetornoNF(*nfe, retorno);
                } catch (const std::exception& e) {
                    FalhaTransmissaoNF(nfe.get(), e, retorno);
                }
                // Any final code ends the loop, rejections included; only a missing answer or
                // 108/109 earns the second attempt.
                if (!SemResposta(retorno.cStat) || tentativa == 2) break;
                // Resposta perdida no caminho: a SEFAZ pode ter guardado a
                // nota; pergunta antes de mandar de novo.
                if (retorno.cStat == 0) {
                    // Works on a copy, because the query may change the reason and situation even
                    // when it brings no usable result. The copy replaces retorno only if it
                    // succeeded or brought a code.
                    TRetornoNF consulta = retorno;
                    ConfirmaPorConsultaNF(nfe.get(), consulta);
                    if (consulta.Sucesso || consulta.cStat != 0) {
                        retorno = consulta;
                        break;
                    }
                    // A consulta também ficou sem resposta: não se sabe se a
                    // SEFAZ guardou a nota, e mandar de novo seria enviá-la
                    // duas vezes. Só uma resposta da consulta libera o reenvio.
                    if (nfe->WebServices().NFeConsulta().cStat == 0) {
                        retorno.xMotivo = SemRespostaNemConsulta + retorno.xMotivo;
                        retorno.TalvezAutorizada = true;
                        break;
                    }
                }
                AtualizaStatus(QStringLiteral("Aguardando %1 segundos para tentar de novo...").arg(7));
                // In milliseconds; keep it equal to the 7 seconds announced in the message.
                Aguarda(7000);
            }
            if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = QDateTime::currentDateTime();
            retorno.Situacao = SituacaoPorCStat(retorno.cStat);
            retorno.Sucesso = retorno.Situacao == 2;
            const int c = retorno.cStat;
            // Last chance to settle a doubtful result, this time directly on retorno. After 204
            // the digest comparison decides whether the note SEFAZ holds is this one.
            if (!retorno.Sucesso && !retorno.Chave.trimmed().isEmpty() && (SemResposta(c) || c == 204))
                ConfirmaPorConsultaNF(nfe.get(), retorno);
        } else {
            // Situation 3 is one of the two accepted at the start, so the note can be transmitted
            // again after the cause is solved.
            retorno.Situacao = 3;
            retorno.Sucesso = false;
        }
    } catch (const std::exception& e) {
        // Reached, for instance, when configuring or filling the component throws. The row is
        // already claimed by then, so the error becomes a result to be recorded instead of leaving
        // the method.
        FalhaTransmissaoNF(nfe.get(), e, retorno);
        retorno.Situacao = SituacaoPorCStat(retorno.cStat);
        retorno.Sucesso = false;
    }
    retorno.xMotivo = CorrigeUTF8Duplo(retorno.xMotivo);
    if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = QDateTime::currentDateTime();
    // Replaces the transmitting mark with the outcome, for success, rejection and failure alike.
    modelo->gravaRetorno(id, retorno);
    return retorno.Sucesso;
}
