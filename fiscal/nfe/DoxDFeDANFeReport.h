#pragma once
// Base das impressões da NF-e (DANFE) e da NFC-e (DANFCe) ligadas ao
// componente da NF-e: o componente imprime por esta interface, sem conhecer
// o desenho. As impressões concretas (QPainter/PDF) implementam as
// operações de impressão.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxDFeReport.h"

#include <QString>

class TDoxNFe;
class TNFe;

class TDoxDFeDANFeReport : public TDoxDFeReport {
public:
    TDoxDFeDANFeReport();
    ~TDoxDFeDANFeReport() override;

    // Ligação de volta ao componente; posta por TDoxNFe::SetDANFE.
    TDoxNFe* DoxNFe() const { return m_DoxNFe; }
    void SetDoxNFe(TDoxNFe* nfe) { m_DoxNFe = nfe; }

    // Leiaute da impressão; uma nota nova o usa como tpImp.
    TDoxTipoImpressao TipoDANFE() const { return m_TipoDANFE; }
    void SetTipoDANFE(TDoxTipoImpressao v) { m_TipoDANFE = v; }

    // Marca de cancelada enquanto ImprimirDANFEMarcaCancelada imprime.
    bool Cancelada() const { return m_Cancelada; }
    void SetCancelada(bool v) { m_Cancelada = v; }

    // A pasta estendida pelas regras de pasta das NF-e do componente ligado,
    // com modelo, data e emitente da nota sendo impressa (ou da primeira
    // carregada).
    QString FormatarPathPDF(const QString& pasta) override;

    // Com nota, imprime só ela; sem, todas as carregadas no componente.
    virtual void ImprimirDANFE(TNFe* nfe = nullptr) = 0;
    // Liga a marca de cancelada, imprime e desliga (também na falha).
    virtual void ImprimirDANFEMarcaCancelada(TNFe* nfe = nullptr);
    // Como ImprimirDANFE, gravando PDF; o arquivo fica em ArquivoPDF().
    virtual void ImprimirDANFEPDF(TNFe* nfe = nullptr) = 0;
    // Eventos e inutilização carregados no componente ligado.
    virtual void ImprimirEVENTO() = 0;
    virtual void ImprimirEVENTOPDF() = 0;
    virtual void ImprimirINUTILIZACAO() = 0;
    virtual void ImprimirINUTILIZACAOPDF() = 0;

    // Valor líquido do item (0 fora da lista): vProd; bit 2 tira vDesc (e
    // vICMSDeson com ExibeICMSDesoneradoComoDesconto); bit 4 soma vOutro;
    // bit 1 ou bit 8 somam vFrete e vSeg.
    double CalcularValorLiquidoItem(const TNFe& nfe, int indice, int flags) const;

    bool ExibeICMSDesoneradoComoDesconto() const { return m_ExibeICMSDesoneradoComoDesconto; }
    void SetExibeICMSDesoneradoComoDesconto(bool v) { m_ExibeICMSDesoneradoComoDesconto = v; }

protected:
    // Nota sendo impressa (as impressões concretas a põem enquanto desenham).
    TNFe* FPNFe = nullptr;

private:
    TDoxNFe* m_DoxNFe = nullptr;
    TDoxTipoImpressao m_TipoDANFE = TDoxTipoImpressao::tiRetrato;
    bool m_Cancelada = false;
    bool m_ExibeICMSDesoneradoComoDesconto = false;
};
