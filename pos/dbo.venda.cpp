#include "pos/dbo.venda.h"

#include "data/QuorCore.h"

TVenda::TVenda()
{
    Reinicia();
}

void TVenda::Reinicia()
{
    FID = 0;
    FDATA = QDate::currentDate();
    FHORA = QTime::currentTime();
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
