#pragma once
// DANFCe em folha A4: canhoto (com destinatário), emitente, itens em tabela,
// totais, pagamentos, tributos, mensagens, consumidor e QR code.
#include "fiscal/printouts/DoxNFeDANFeClasses.h"
#include "platform/RelatorioBandas.h"

class TDoxNFeDANFCeFortesA4 : public TDoxNFeDANFCEClass {
public:
    QString NomeClasse() const override { return QStringLiteral("TDoxNFeDANFCeFortesA4"); }

    void ImprimirDANFE(TNFe* nfe = nullptr) override;
    void ImprimirDANFEResumido(TNFe* nfe = nullptr) override;
    void ImprimirDANFEPDF(TNFe* nfe = nullptr) override;
    void ImprimirDANFEPDF(QIODevice* stream, TNFe* nfe = nullptr) override;
    void ImprimirDANFEResumidoPDF(TNFe* nfe = nullptr) override;
    void ImprimirDANFEResumidoPDF(QIODevice* stream, TNFe* nfe = nullptr) override;

    TNFe* NFeCorrente() const { return m_nfeCorrente; }
    const TRelatorioPreparado& UltimoRelatorio() const { return m_ultimo; }
    // Monta as páginas sem imprimir.
    TRelatorioPreparado MontarRelatorio(TNFe& nfe);

private:
    void SelecionarNFe(TNFe* nfe);
    void ExecutarRelatorio(bool gerarPDF, QIODevice* stream);

    TNFe* m_nfeCorrente = nullptr;
    TRelatorioPreparado m_ultimo;
};
