#pragma once
// DANFCe em bobina (80 mm) e a sua via de cancelamento: impressão direta,
// visualização, arquivo PDF ou PDF num fluxo.
#include "fiscal/printouts/DoxNFeDANFeClasses.h"
#include "platform/RelatorioBandas.h"

class TDoxNFeDANFCeFortes : public TDoxNFeDANFCEClass {
public:
    TDoxNFeDANFCeFortes();

    // Fonte das linhas de item e dos ajustes do item.
    TFonteRelatorio FonteLinhaItem;
    int TamanhoLogoHeight = 50;
    int TamanhoLogoWidth = 77;

    QString NomeClasse() const override { return QStringLiteral("TDoxNFeDANFCeFortes"); }

    void ImprimirDANFE(TNFe* nfe = nullptr) override;
    void ImprimirDANFECancelado(TNFe* nfe = nullptr) override;
    void ImprimirDANFEResumido(TNFe* nfe = nullptr) override;
    void ImprimirDANFEPDF(TNFe* nfe = nullptr) override;
    void ImprimirDANFEPDF(QIODevice* stream, TNFe* nfe = nullptr) override;
    void ImprimirDANFEResumidoPDF(TNFe* nfe = nullptr) override;
    void ImprimirDANFEResumidoPDF(QIODevice* stream, TNFe* nfe = nullptr) override;
    void ImprimirEVENTO(TNFe* nfe = nullptr) override;
    void ImprimirEVENTOPDF(TNFe* nfe = nullptr) override;
    void ImprimirEVENTOPDF(QIODevice* stream, TNFe* nfe = nullptr) override;

    // Documento da última impressão.
    TNFe* NFeCorrente() const { return m_nfeCorrente; }
    // Páginas da última impressão (o que foi desenhado).
    const TRelatorioPreparado& UltimoRelatorio() const { return m_ultimo; }
    // Título do trabalho de impressão da última impressão.
    const QString& TituloTrabalho() const { return m_titulo; }

    // Monta as páginas do documento sem imprimir (cancelado: a via de cancelamento).
    TRelatorioPreparado MontarRelatorio(TNFe& nfe, bool cancelado, bool resumido);

private:
    void SelecionarNFe(TNFe* nfe);
    void ExecutarRelatorio(bool cancelado, bool resumido, bool gerarPDF, QIODevice* stream);

    TNFe* m_nfeCorrente = nullptr;
    TRelatorioPreparado m_ultimo;
    QString m_titulo;
};

// Número do documento (nove dígitos com zeros quando formatado) e série ("000").
QString NumeroDocumentoDFe(int numero, bool formatar);
QString SerieDocumentoDFe(int serie);
// Chave de acesso do Id (sem o prefixo); só letras e dígitos, senão lança
// EDoxNFeImpressaoException (o texto entra em nomes de arquivo).
QString ChaveParaArquivo(const QString& id);
// Máscaras de telefone e CEP.
QString FormatarFone(const QString& fone);
QString FormatarCEP(int cep);
