/*
 * Starts a shift record at the register clock and guards its closing date and amounts, silently
 * dropping refused values.
 */
#include "pos/dbo.caixa_abertura.h"

#include "data/QuorCore.h"
#include "pos/model.pos_comum.h"

TCaixaAbertura::TCaixaAbertura() : FUsuario(NovoUsuario())
{
    // Começa no agora do estado da empresa, o mesmo relógio do caixa gravado.
    const QDateTime agora = PosComum::AgoraDoCaixa();
    // One clock reading feeds all four fields, so opening and closing start out equal.
    FDATA_ABERTURA = FDATA_FECHAMENTO = agora.date();
    FHORA_ABERTURA = FHORA_FECHAMENTO = agora.time();
}

void TCaixaAbertura::SetDATA_FECHAMENTO(const QDate& valor)
{
    // The comparison needs both dates valid, so an invalid closing date is still stored.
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
