#include "masterdata/dbo.etiqueta.h"

#include "data/QuorCore.h"

void TEtiqueta::SetCPROD(const QString& valor)
{
    FCPROD = Tools->LimpaTexto(valor, true, 60);
}

void TEtiqueta::SetXPROD(const QString& valor)
{
    FXPROD = Tools->LimpaTexto(valor, true, 120);
}

void TEtiqueta::SetUCOM(const QString& valor)
{
    FUCOM = Tools->LimpaTexto(valor, true, 6);
}

void TEtiqueta::SetVENDA(Currency valor)
{
    // negativo fica como veio: quem grava recusa com o nome do produto
    FVENDA = valor;
}

void TEtiqueta::SetVALOR_PROMO(Currency valor)
{
    // negativo fica como veio: quem grava recusa com o nome do produto
    FVALOR_PROMO = valor;
}

void TEtiqueta::SetQTD(int valor)
{
    if (valor > 0) FQTD = valor;
}

std::shared_ptr<IEtiqueta> NovoEtiqueta()
{
    return NovaInstancia<IEtiqueta, TEtiqueta>();
}
