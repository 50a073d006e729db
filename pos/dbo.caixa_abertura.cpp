#include "pos/dbo.caixa_abertura.h"

#include "data/QuorCore.h"

TCaixaAbertura::TCaixaAbertura()
    : FDATA_ABERTURA(QDate::currentDate()),
      FDATA_FECHAMENTO(QDate::currentDate()),
      FHORA_ABERTURA(QTime::currentTime()),
      FHORA_FECHAMENTO(QTime::currentTime()),
      FUsuario(NovoUsuario())
{
}

void TCaixaAbertura::SetDATA_FECHAMENTO(const QDate& valor)
{
    if (FDATA_ABERTURA.isValid() && valor.isValid() && valor < FDATA_ABERTURA) return;
    FDATA_FECHAMENTO = valor;
}

void TCaixaAbertura::SetValorAbertura(Currency valor)
{
    if (valor < Currency()) return;
    FValorAbertura = valor;
}

void TCaixaAbertura::SetValorFechamento(Currency valor)
{
    if (valor < Currency()) return;
    FValorFechamento = valor;
}

std::shared_ptr<ICaixaAbertura> NovoCaixaAbertura()
{
    return NovaInstancia<ICaixaAbertura, TCaixaAbertura>();
}
