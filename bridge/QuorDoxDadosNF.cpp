#include "bridge/QuorDoxDadosNF.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxPreencheNF.h"
#include "issuing/nfe/model.nf_item.h"
#include "issuing/nfe/model.nf_pag.h"
#include "issuing/nfe/model.nf_ref.h"
#include "data/QuorConfigPapel.h"

std::unique_ptr<TDadosNF> LeDadosNF(int id)
{
    auto dados = std::make_unique<TDadosNF>();
    TQuorDB db;
    LeDadosNFNaTransacao(db, id, *dados);
    return dados;
}

namespace {

// nova: a NF nasceu na transação do db, e o que ela ainda não pode ter não é
// lido (as listas ficam vazias, sem versão enviada nem cNF).
void LeDadosNaTransacao(TQuorDB& db, int id, TDadosNF& dados, bool nova)
{
    // Configurações que a função lê (emissão fiscal); encobre o Config global.
    const TConfigPapeis<IConfigFiscal> Config;
    CarregaNFComVersao(db, id, dados.NF, dados.Versao);
    if (!dados.NF || dados.NF->GetID() == 0) return;
    if (!nova) dados.Envios = EnviosAbertosNaLeitura(db, id);
    dados.Itens = ItensDaNF(db, id);
    PagamentosDaNF(db, dados.Listas.Pag, id);
    if (!nova) {
        DuplicatasDaNF(db, dados.Listas.Dup, id);
        ReferenciasDaNF(db, dados.Listas.Ref, id);
        VolumesDaNF(db, dados.Listas.Vol, id);
    }
    IBPTDaNF(db, dados.Listas.IBPT, id);
    // O responsável técnico e o token do CSRT numa consulta só.
    const QString campoCSRT = CampoConfigCSRT(Config->GetNFAmbienteProducao());
    QStringList valores = ValoresDoConfig(CamposRespTec() << campoCSRT, &db);
    dados.CSRT = CSRTDoValorGuardado(campoCSRT, valores.takeLast());
    dados.Listas.RespTec = valores;
}

} // namespace

void LeDadosNFNaTransacao(TQuorDB& db, int id, TDadosNF& dados)
{
    LeDadosNaTransacao(db, id, dados, false);
}

void LeDadosNFNovaNaTransacao(TQuorDB& db, int id, TDadosNF& dados)
{
    LeDadosNaTransacao(db, id, dados, true);
}
