/*
 * Runs a status query for one NF over the network, judges the answer, then either shows the
 * outcome or saves it quietly.
 */
#include "issuing/nfe/controller.nf_fluxos.h"

namespace ControleNF {

bool TNFController::Consulta(int id)
{
    return ConsultaNF(id, true);
}

bool TNFController::ConsultaNF(int id, bool mostraDesfecho)
{
    TRetornoNF retorno;
    QString mensagem;
    TDesfechoConsulta desfecho;
    desfecho.Respondeu = OperaNaRede(Carregando(), QStringLiteral("Consultando a NF na SEFAZ..."), mensagem,
                                            [&](QString& m) { return Ponte() && Ponte()->ConsultaNF(id, retorno, m); });
    desfecho.Gravar = ConsultaComVeredito(retorno.Situacao);
    // Sem arquivo (outra assinatura na SEFAZ) é um aviso, não um sucesso.
    desfecho.Sucesso = retorno.Situacao == snAutorizada && !retorno.SemArquivo;
    desfecho.Documento = QStringLiteral("a NF");
    // Silent mode covers only an answered query; without an answer the outcome is still shown. A
    // reply with no verdict counts as success and writes nothing.
    if (!mostraDesfecho && desfecho.Respondeu) return !desfecho.Gravar || NovoNFModel()->gravaConsulta(id, retorno);
    return MostraDesfechoConsulta(QStringLiteral("Consulta da NF"), mensagem, desfecho,
                                  [&] { return NovoNFModel()->gravaConsulta(id, retorno); });
}

} // namespace ControleNF
