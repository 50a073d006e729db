/*
 * Carries the shared half of DANFE printing (PDF folder, cancelled mark, net item value), while
 * the concrete prints do the drawing. The link to the component runs both ways, and
 * TDoxNFe::SetDANFE keeps the two ends in step, so neither side goes on pointing at a destroyed
 * object.
 */
#include "fiscal/nfe/DoxDFeDANFeReport.h"

#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/pcnNFe.h"

TDoxDFeDANFeReport::TDoxDFeDANFeReport() = default;

// SetDANFE calls SetDoxNFe back on this object, whose members are still alive in the destructor
// body.
TDoxDFeDANFeReport::~TDoxDFeDANFeReport()
{
    // O componente não pode ficar apontando para uma impressão destruída.
    if (m_DoxNFe && m_DoxNFe->DANFE() == this) m_DoxNFe->SetDANFE(nullptr);
}

QString TDoxDFeDANFeReport::FormatarPathPDF(const QString& pasta)
{
    if (!m_DoxNFe) return pasta;
    // The note being drawn wins over the first one loaded; with neither, the folder returns
    // unchanged.
    const TNFe* nfe = FPNFe;
    if (!nfe && m_DoxNFe->NotasFiscais().Count() > 0) nfe = &m_DoxNFe->NotasFiscais().Items(0).NFe();
    if (!nfe) return pasta;
    TArquivosConfNFe& arq = m_DoxNFe->Configuracoes().Arquivos();
    const QDate data = arq.EmissaoPathNFe() ? nfe->Ide.dEmi.date() : QDate::currentDate();
    const QString modelo = nfe->Ide.mod == 65 ? QStringLiteral("NFCe") : QStringLiteral("NFe");
    // As regras de pasta das NF-e, aplicadas à pasta dos PDFs.
    return arq.GetPath(pasta, modelo, nfe->Emit.CNPJCPF, nfe->Emit.IE, data, modelo);
}

void TDoxDFeDANFeReport::ImprimirDANFEMarcaCancelada(TNFe* nfe)
{
    SetCancelada(true);
    try {
        ImprimirDANFE(nfe);
    } catch (...) {
        // Without this reset a failed print would leave Cancelada() true for the next DANFE.
        SetCancelada(false);
        throw;
    }
    SetCancelada(false);
}

double TDoxDFeDANFeReport::CalcularValorLiquidoItem(const TNFe& nfe, int indice, int flags) const
{
    if (indice < 0 || indice >= nfe.Det.Count()) return 0;
    const TDetCollectionItem& det = nfe.Det.Items(indice);
    double valor = det.Prod.vProd.ParaDouble();
    if (flags & 2) {
        double desconto = det.Prod.vDesc.ParaDouble();
        if (m_ExibeICMSDesoneradoComoDesconto) desconto += det.Imposto.ICMS.vICMSDeson.ParaDouble();
        valor -= desconto;
    }
    if (flags & 4) valor += det.Prod.vOutro.ParaDouble();
    // One test covers both bits, so flags 9 adds freight and insurance once: 100 + 8 + 2 = 110.
    if (flags & (1 | 8)) valor += det.Prod.vFrete.ParaDouble() + det.Prod.vSeg.ParaDouble();
    return valor;
}
