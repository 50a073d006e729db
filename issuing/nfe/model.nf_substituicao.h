#pragma once
// Substituição da NFC-e no caixa (tabela NF_SUBSTITUICOES): quando a troca
// com a SEFAZ passa do prazo do caixa sem desfecho, a venda sai numa NFC-e em
// contingência com o número seguinte, e a primeira fica registrada aqui até a
// consulta dizer o que ela é na SEFAZ: autorizada, ela é cancelada por
// substituição (com a chave da que a substituiu); não recebida, o número dela
// é inutilizado. Enquanto aguarda, a primeira não vai mais à SEFAZ.
#include <QString>

#include <vector>

class TQuorDB;

enum TSituacaoSubstituicaoNF : int {
    ssAguardando = 0,
    ssCancelada = 1,   // cancelada por substituição
    ssInutilizada = 2, // o número inutilizado
    ssResolvida = 3,   // a SEFAZ já a tinha cancelada ou denegada: nada a fazer
};

struct TSubstituicaoNF {
    int ID = 0;
    int IDNF = 0;            // a que ficou sem desfecho
    int NNF = 0;
    int IDSubstituta = 0;    // a emitida em contingência na mesma venda
    int NNFSubstituta = 0;
    QString ChaveSubstituta;
    int SituacaoSubstituta = 0; // NF.SITUACAO da substituta
    bool SubstitutaAssinada = false; // a substituta tem versão assinada (o DANFCe saiu)
};

// Na transação do db, depois de gravada a substituta: a primeira sai da
// venda (ID_VENDA nulo), o motivo dela diz por qual foi substituída, e a
// substituição entra aguardando. false quando a primeira não estava mais
// ligada à venda, ou está em transmissão com a posse de outro processo (nada
// é gravado pela função). Erro do banco: lança.
bool RegistraSubstituicaoNaTransacao(TQuorDB& db, int idNF, int idSubstituta, int numeroSubstituta, int idVenda);

// A NF foi substituída no caixa e ainda aguarda a resolução? numeroSubstituta
// recebe o número da que a substituiu.
bool NFSubstituidaPendente(int idNF, int& numeroSubstituta);
// O texto para quem tenta transmitir a NF substituída.
QString TextoNFSubstituida(int numeroSubstituta);

// As que aguardam, da mais antiga para a mais nova.
std::vector<TSubstituicaoNF> SubstituicoesPendentes();
// O desfecho (ssCancelada, ssInutilizada ou ssResolvida), com o motivo que a
// lista de NF mostra na primeira; false quando já não aguardava, ou quando a
// primeira está em transmissão com a posse de outro processo (nada muda: a
// próxima rodada conclui).
bool ConcluiSubstituicao(int idSubstituicao, int situacao, const QString& xMotivo);
