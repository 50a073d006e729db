#include "issuing/nfe/controller.nf_substituicao.h"

#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_substituicao.h"

namespace {

const QString JustificativaCancelamento =
    QStringLiteral("NFC-e substituida por outra emitida em contingencia na mesma venda");
const QString JustificativaInutilizacao =
    QStringLiteral("NFC-e sem resposta da SEFAZ no caixa, substituida por outra emitida em contingencia");

// A consulta da NF pela ponte, com a resposta gravada na nota como o Consultar
// do usuário grava; false sem resposta da SEFAZ.
bool ConsultaEGrava(IPonteNF& ponte, int idNF, TRetornoNF& retorno)
{
    QString mensagem;
    if (!ponte.ConsultaNF(idNF, retorno, mensagem)) return false;
    if (retorno.Situacao >= snAutorizada && retorno.Situacao <= snDenegada) NovoNFModel()->gravaConsulta(idNF, retorno);
    return retorno.cStat > 0;
}

} // namespace

TResolucaoSubstituicoes ResolveSubstituicoesNF()
{
    TResolucaoSubstituicoes rodada;
    const auto ponte = PonteNF();
    if (!ponte) return rodada;
    for (const TSubstituicaoNF& s : SubstituicoesPendentes()) {
        // Sem a substituta assinada, a venda ainda não tem o outro documento:
        // a primeira não é cancelada nem perde o número.
        if (!s.SubstitutaAssinada || s.ChaveSubstituta.size() != 44) {
            ++rodada.Aguardando;
            continue;
        }
        TRetornoNF consulta;
        if (!ConsultaEGrava(*ponte, s.IDNF, consulta)) {
            // A SEFAZ segue fora do alcance: as outras dariam no mesmo.
            ++rodada.Aguardando;
            break;
        }
        QString mensagem;
        if (consulta.Situacao == snAutorizada) {
            // O evento cita a substituta: ela tem de estar autorizada antes.
            if (s.SituacaoSubstituta != snAutorizada ||
                !ponte->CancelaSubstituicaoNF(s.IDNF, s.ChaveSubstituta, JustificativaCancelamento, mensagem)) {
                ++rodada.Aguardando;
                continue;
            }
            TRetornoNF depois;
            ConsultaEGrava(*ponte, s.IDNF, depois); // a situação e o XML do cancelamento na nota
            if (ConcluiSubstituicao(s.ID, ssCancelada,
                                    QStringLiteral("Cancelada por substituição: a venda ficou na NFC-e nº %1 (chave %2).")
                                        .arg(s.NNFSubstituta)
                                        .arg(s.ChaveSubstituta)))
                ++rodada.Canceladas;
        } else if (consulta.Situacao == snCancelada || consulta.Situacao == snDenegada) {
            if (ConcluiSubstituicao(s.ID, ssResolvida,
                                    QStringLiteral("A SEFAZ já tinha esta NFC-e %1: a venda ficou na NFC-e nº %2.")
                                        .arg(consulta.Situacao == snCancelada ? QStringLiteral("cancelada")
                                                                              : QStringLiteral("denegada"))
                                        .arg(s.NNFSubstituta)))
                ++rodada.Resolvidas;
        } else if (consulta.Situacao == snRejeitada && consulta.cStat == 217) {
            // A SEFAZ não a recebeu: o número fica inutilizado (a inutilização
            // na SEFAZ também barra o documento se ele ainda chegar lá).
            if (!ponte->InutilizaNF(s.IDNF, JustificativaInutilizacao, mensagem)) {
                ++rodada.Aguardando;
                continue;
            }
            if (ConcluiSubstituicao(s.ID, ssInutilizada,
                                    QStringLiteral("Número inutilizado: a NFC-e não chegou à SEFAZ, e a venda ficou na "
                                                   "NFC-e nº %1.")
                                        .arg(s.NNFSubstituta)))
                ++rodada.Inutilizadas;
        } else {
            ++rodada.Aguardando;
        }
    }
    return rodada;
}
