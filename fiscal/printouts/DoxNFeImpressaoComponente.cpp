/*
 * Adapts the NF-e component to the interface the printouts read from. Each query is forwarded to
 * m_dox at call time and nothing is cached here, so a printout sees the notes, settings and events
 * as they stand at that moment. Ligar joins the two sides.
 */
#include "fiscal/printouts/DoxNFeImpressaoComponente.h"

#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/pcnEnvEventoNFe.h"
#include "fiscal/nfe/pcnInutNFe.h"

void TDoxNFeImpressaoComponente::Ligar(TDoxDFeDANFeTextos& danfe)
{
    // Both directions are needed: the component gets the printout's address, and the printout gets
    // this adapter as its data source.
    m_dox.SetDANFE(&danfe);
    danfe.SetDoxNFeImpressao(this);
}

int TDoxNFeImpressaoComponente::QuantidadeNotas() const { return m_dox.NotasFiscais().Count(); }
// Returns a reference to the component's own note, so changes made through it reach the loaded
// data.
TNFe& TDoxNFeImpressaoComponente::Nota(int indice) { return m_dox.NotasFiscais().Items(indice).NFe(); }
QString TDoxNFeImpressaoComponente::QuebradeLinha() const { return m_dox.Configuracoes().WebServices().QuebradeLinha(); }
QString TDoxNFeImpressaoComponente::GetURLQRCode(TNFe& nfe) { return m_dox.GetURLQRCode(nfe); }
QString TDoxNFeImpressaoComponente::GetURLConsulta(int cUF, TDoxTipoAmbiente tpAmb, double versao)
{
    return m_dox.GetURLConsulta(cUF, tpAmb, versao);
}
QString TDoxNFeImpressaoComponente::NomeModeloDFe() const { return m_dox.GetNomeModeloDFe(); }
bool TDoxNFeImpressaoComponente::EmissaoPathNFe() const { return m_dox.Configuracoes().Arquivos().EmissaoPathNFe(); }
bool TDoxNFeImpressaoComponente::AdicionarLiteral() const { return m_dox.Configuracoes().Arquivos().AdicionarLiteral(); }
QString TDoxNFeImpressaoComponente::GetPath(const QString& pastaInicial, const QString& literal, const QString& CNPJ,
    const QString& IE, const QDate& data, const QString& modelo)
{
    return m_dox.Configuracoes().Arquivos().GetPath(pastaInicial, literal, CNPJ, IE, data, modelo);
}
int TDoxNFeImpressaoComponente::QuantidadeEventos() const { return m_dox.EventoNFe().Evento.Count(); }
// Points into the component's event list, with no copy made. The index is passed on unchecked, so
// callers keep it below QuantidadeEventos().
const TInfEvento* TDoxNFeImpressaoComponente::Evento(int indice) const
{
    return &m_dox.EventoNFe().Evento.Items(indice).InfEvento;
}
const TRetInfEvento* TDoxNFeImpressaoComponente::RetEvento(int indice) const
{
    return &m_dox.EventoNFe().Evento.Items(indice).RetInfEvento;
}
const TinutNFe* TDoxNFeImpressaoComponente::InutNFe() const { return &m_dox.InutNFe(); }
