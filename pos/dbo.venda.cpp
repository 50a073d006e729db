#include "pos/dbo.venda.h"

#include "data/QuorCore.h"
#include "pos/model.pos_comum.h"

TVenda::TVenda()
{
    Reinicia();
}

void TVenda::Reinicia()
{
    FID = 0;
    // A venda nova começa no agora do estado da empresa, o relógio da venda gravada.
    const QDateTime agora = PosComum::AgoraDoCaixa();
    FDATA = agora.date();
    FHORA = agora.time();
    FATIVO = true;
    FCaixa = NovoCaixaAbertura();
    FCliente = NovoCliente();
    FTipoVenda = NovoTipoVenda();
    FUsuario = NovoUsuario();
    FVendedor = NovoVendedor();
}

std::shared_ptr<IVenda> NovoVenda()
{
    return NovaInstancia<IVenda, TVenda>();
}
