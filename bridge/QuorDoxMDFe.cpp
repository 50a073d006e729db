// Operações da ponte sobre o MDF-e: status do serviço e transmissão.
#include "bridge/QuorDoxMDFe.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxNF.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/mdfe/DoxMDFe.h"
#include "fiscal/mdfe/DoxMDFeManifestos.h"
#include "fiscal/mdfe/DoxMDFeWebServices.h"
#include "issuing/mdfe/model.mdf.h"
#include "platform/EstadosBR.h"

#include <QLocale>
#include <QStringList>

#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");

const QString MDFOcupado = QStringLiteral("O MDF-e já está sendo transmitido em outra estação, ou não está mais em "
                                          "rascunho/rejeitado.");
const QString EnviadoAguardando = QStringLiteral("Enviado à SEFAZ, aguardando a resposta.");

bool SemResposta(int cStat)
{
    return cStat == 0 || cStat == 108 || cStat == 109;
}

// Resposta do envio: o protocolo do manifesto, senão a da recepção.
void LeRetornoEnvio(mdfe::TDoxMDFe& componente, TRetornoMDF& retorno)
{
    if (componente.Manifestos().Count() == 0) return;
    mdfe::TManifesto& m = componente.Manifestos().Items(0);
    const TProcDFe& prot = m.MDFe.procMDFe;
    retorno.cStat = prot.cStat;
    retorno.xMotivo = prot.xMotivo;
    retorno.nProt = prot.nProt;
    retorno.DataAutorizacao = prot.dhRecbto;
    retorno.Chave = TDoxTools().ExtraiChave(m.MDFe.infMDFe.Id);
    retorno.XML = m.XMLTexto();
    if (retorno.cStat == 0) {
        const mdfe::TMDFeRecepcao& r = componente.WebServices().Enviar();
        retorno.cStat = r.cStat;
        retorno.xMotivo = r.xMotivo;
    }
}

// Resultado depois de uma exceção (do envio ou de antes dele).
void LeRetornoFalha(mdfe::TDoxMDFe* componente, const std::exception& e, TRetornoMDF& retorno)
{
    retorno.Sucesso = false;
    retorno.DataAutorizacao = AgoraNaUF();
    retorno.Chave.clear();
    retorno.nProt.clear();
    retorno.cStat = 0;
    retorno.xMotivo = QStringLiteral("Falha na transmissão: ") + TextoExcecaoNF(e);
    if (!componente) return;
    const mdfe::TMDFeRecepcao& r = componente->WebServices().Enviar();
    const mdfe::TMDFeRecibo& rr = componente->WebServices().Recibo();
    if (r.cStat > 0) {
        retorno.cStat = r.cStat;
        retorno.xMotivo = r.xMotivo;
    } else if (rr.cStat > 0) {
        retorno.cStat = rr.cStat;
        retorno.xMotivo = rr.xMotivo;
    }
    if (componente->Manifestos().Count() > 0) {
        mdfe::TManifesto& m = componente->Manifestos().Items(0);
        retorno.Chave = TDoxTools().ExtraiChave(m.MDFe.infMDFe.Id);
        retorno.XML = m.XMLTexto();
    }
}

// Depois de um resultado incerto, pergunta à SEFAZ pela chave. Só adota a
// autorização do MESMO documento (digest da assinatura igual ao que a SEFAZ
// registrou). Devolve o cStat da consulta (0 sem resposta) e, em outroDigest,
// se a SEFAZ tem a chave autorizada com outro conteúdo.
int ConfirmaPorConsulta(mdfe::TDoxMDFe* componente, TRetornoMDF& retorno, bool& outroDigest)
{
    outroDigest = false;
    if (!componente || retorno.Chave.trimmed().isEmpty()) return 0;
    AtualizaStatus(QStringLiteral("Confirmando a situação do MDF-e na SEFAZ..."));
    mdfe::TMDFeConsulta& c = componente->WebServices().Consulta();
    try {
        c.Clear();
        c.SetMDFeChave(retorno.Chave);
        c.ExtrairEventos = false;
        c.Executar();
    } catch (const std::exception&) {
        // O motor recusa o protocolo de outro digest; o cStat lido continua
        // valendo para a conferência abaixo.
    }
    if (c.cStat != 100 && c.cStat != 150) return c.cStat;
    const QString local = componente->Manifestos().Count() > 0
                              ? componente->Manifestos().Items(0).MDFe.signature.DigestValue.trimmed().toUpper()
                              : QString();
    const QString sefaz = c.protMDFe ? c.protMDFe->digVal.trimmed().toUpper() : QString();
    if (local.isEmpty() || sefaz != local) {
        outroDigest = true;
        return c.cStat;
    }
    retorno.cStat = c.cStat;
    retorno.xMotivo = c.xMotivo;
    retorno.nProt = c.Protocolo;
    retorno.DataAutorizacao = c.DhRecbto;
    if (componente->Manifestos().Count() > 0) retorno.XML = componente->Manifestos().Items(0).XMLTexto();
    if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = AgoraNaUF();
    retorno.Situacao = SituacaoPorCStat(retorno.cStat);
    retorno.Sucesso = retorno.Situacao == 2;
    return c.cStat;
}

} // namespace

bool TDoxTools::StatusServicoMDFe(QString& texto)
{
    return ConsultaStatusServico<mdfe::TDoxMDFe>(
        PastaSchemasMDFe(Config->GetNFLocalSchemas()), QStringLiteral("MDFe"), QStringLiteral("58"),
        [](mdfe::TDoxMDFe& c) { ConfiguraMDFe(c); },
        [](mdfe::TDoxMDFe& c) -> mdfe::TMDFeStatusServico& { return c.WebServices().StatusServico(); }, texto);
}

bool TDoxTools::TransmiteMDFe(int id, TRetornoMDF& retorno)
{
    LimpaRetornoMDF(retorno);
    auto modelo = NovoMDFModel();
    const std::shared_ptr<IMDF> mdf = modelo->find(id);
    if (!mdf || mdf->GetID() == 0) {
        retorno.xMotivo = QStringLiteral("MDF-e não encontrado.");
        return false;
    }
    if (mdf->GetSITUACAO() != smRascunho && mdf->GetSITUACAO() != smRejeitado) {
        retorno.xMotivo = QStringLiteral("Somente MDF-e em rascunho ou rejeitado pode ser transmitido.");
        return false;
    }
    const QString pasta = PastaSchemasMDFe(Config->GetNFLocalSchemas());
    if (!ExisteSchema(pasta)) {
        retorno.xMotivo = QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em: ") + pasta;
        return false;
    }
    QString mensagem;
    if (!ValidaMDFe(mdf, mensagem)) {
        retorno.xMotivo = mensagem;
        return false;
    }
    // O instante de agora no relógio da UF do emitente (o dhEmi e o que fica
    // gravado), qualquer que seja o fuso desta máquina.
    const QDateTime emissao = AgoraNoFusoUF(UFParaCodigoIBGE(Config->GetUF()));
    if (!modelo->marcaTransmitindo(id, emissao)) {
        retorno.xMotivo = MDFOcupado;
        return false;
    }

    std::unique_ptr<mdfe::TDoxMDFe> componente;
    TSoltaCertificadoDFe solta;
    bool incerto = false; // enviado sem desfecho: fica transmitindo, a consulta resolve
    try {
        componente = std::make_unique<mdfe::TDoxMDFe>();
        solta.componente = componente.get();
        ConfiguraMDFe(*componente);
        MontaMDFe(*componente, mdf, emissao);

        // Assinatura e schema antes de qualquer envio: uma falha daqui é do
        // programa ou do certificado, nada saiu e não há o que repetir.
        bool pronto = false;
        try {
            componente->Manifestos().Assinar();
            componente->Manifestos().Validar();
            pronto = true;
        } catch (const std::exception& e) {
            LeRetornoFalha(componente.get(), e, retorno);
            retorno.cStat = 0;
            retorno.Chave.clear();
            retorno.XML.clear();
            retorno.xMotivo = QStringLiteral("O MDF-e não foi enviado à SEFAZ: falha ao assinar ou validar o XML. ") +
                              TextoExcecaoNF(e);
        }

        if (pronto) {
            // O que vai ser enviado fica gravado com o manifesto antes de o
            // primeiro byte sair: a chave e o XML assinado.
            mdfe::TManifesto& m = componente->Manifestos().Items(0);
            retorno.Chave = ExtraiChave(m.MDFe.infMDFe.Id);
            retorno.XML = m.XMLTexto();
            if (!modelo->gravaEnvio(id, retorno.Chave, retorno.XML, 0, EnviadoAguardando))
                throw EQuor(QStringLiteral("O MDF-e deixou de estar em transmissão nesta estação."));

            for (int tentativa = 1; tentativa <= 2; ++tentativa) {
                AtualizaStatus(tentativa == 1 ? QStringLiteral("Transmitindo o MDF-e para a SEFAZ...")
                                              : QStringLiteral("Sem resposta. Tentativa %1 de %2...").arg(2).arg(2));
                try {
                    componente->Enviar(QString::number(id), false, true);
                    LeRetornoEnvio(*componente, retorno);
                } catch (const std::exception& e) {
                    LeRetornoFalha(componente.get(), e, retorno);
                }
                if (SemResposta(retorno.cStat) && tentativa == 1) {
                    AtualizaStatus(QStringLiteral("Aguardando %1 segundos para tentar de novo...").arg(7));
                    Aguarda(7000);
                    continue;
                }
                break;
            }
            if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = AgoraNaUF();
            retorno.Situacao = SituacaoPorCStat(retorno.cStat);
            retorno.Sucesso = retorno.Situacao == 2;
            const int cStatEnvio = retorno.cStat;
            if (!retorno.Sucesso && !retorno.Chave.isEmpty() && (SemResposta(cStatEnvio) || cStatEnvio == 204)) {
                bool outroDigest = false;
                const int cStatConsulta = ConfirmaPorConsulta(componente.get(), retorno, outroDigest);
                if (!retorno.Sucesso && SemResposta(cStatEnvio) && cStatConsulta != 217) {
                    // Enviado e sem desfecho: pode estar autorizado. Não fica
                    // rejeitado (editável) nem é mandado de novo.
                    incerto = true;
                    retorno.cStat = 0;
                    retorno.xMotivo =
                        outroDigest
                            ? QStringLiteral("A SEFAZ tem esta chave autorizada com conteúdo diferente do enviado "
                                             "agora. O MDF-e NÃO foi marcado como autorizado: use Consultar.")
                            : QStringLiteral("A SEFAZ não respondeu ao envio nem à consulta da chave: o MDF-e pode "
                                             "ter sido autorizado. Ele NÃO foi enviado de novo — use Consultar "
                                             "antes de qualquer outra ação. ") +
                                  retorno.xMotivo;
                }
            }
        }
    } catch (const std::exception& e) {
        LeRetornoFalha(componente.get(), e, retorno);
        retorno.Situacao = SituacaoPorCStat(retorno.cStat);
        retorno.Sucesso = false;
    }
    retorno.xMotivo = CorrigeUTF8Duplo(retorno.xMotivo);
    if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = AgoraNaUF();
    if (incerto) {
        retorno.Situacao = smTransmitindo;
        retorno.Sucesso = false;
        modelo->gravaEnvio(id, retorno.Chave, retorno.XML, 0, retorno.xMotivo);
        return false;
    }
    modelo->gravaRetorno(id, retorno);
    return retorno.Sucesso;
}
