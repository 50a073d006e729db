#pragma once
// Ligação das impressões ao componente da NF-e: as notas carregadas, a marca
// de quebra de linha, o QR code, o endereço de consulta, a rotina de pastas,
// os eventos e a inutilização vêm do próprio TDoxNFe.
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/printouts/DoxNFeDANFeClasses.h"

class TDoxNFeImpressaoComponente : public IDoxNFeImpressao {
public:
    explicit TDoxNFeImpressaoComponente(TDoxNFe& doxNFe) : m_dox(doxNFe) {}

    // Liga a impressão aos dois lados: o componente imprime por ela e ela lê
    // as notas do componente.
    void Ligar(TDoxDFeDANFeTextos& danfe);

    int QuantidadeNotas() const override;
    TNFe& Nota(int indice) override;
    QString QuebradeLinha() const override;
    QString GetURLQRCode(TNFe& nfe) override;
    QString GetURLConsulta(int cUF, TDoxTipoAmbiente tpAmb, double versao) override;
    QString NomeModeloDFe() const override;
    bool EmissaoPathNFe() const override;
    bool AdicionarLiteral() const override;
    QString GetPath(const QString& pastaInicial, const QString& literal, const QString& CNPJ, const QString& IE,
        const QDate& data, const QString& modelo) override;
    int QuantidadeEventos() const override;
    const TInfEvento* Evento(int indice) const override;
    const TRetInfEvento* RetEvento(int indice) const override;
    const TinutNFe* InutNFe() const override;

private:
    TDoxNFe& m_dox;
};
