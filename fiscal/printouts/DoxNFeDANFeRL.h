#pragma once
// DANFE da NF-e (modelo 55): o componente que escolhe o leiaute (retrato,
// paisagem, simplificado, etiqueta), imprime as notas num só trabalho, grava
// um PDF por nota ou num fluxo; e a base dos formulários de leiaute.
#include "fiscal/printouts/DFeReportFortes.h"
#include "fiscal/printouts/DoxNFeDANFeClasses.h"
#include "platform/RelatorioBandas.h"

#include <QColor>

#include <memory>
#include <vector>

enum class TNomeFonte { nfTimesNewRoman, nfCourierNew, nfArial };

// Fontes do leiaute.
class TFonte {
public:
    TNomeFonte Nome = TNomeFonte::nfTimesNewRoman;
    bool Negrito = false;
    int TamanhoFonteRazaoSocial = 8;
    int TamanhoFonteEndereco = 0;
    int TamanhoFonteInformacoesComplementares = 8;
    int TamanhoFonteDemaisCampos = 8;

    QString NomeFamilia() const;
};

class TDoxNFeDANFeRL;

// Base dos formulários do DANFE: recebe a nota e o componente e monta as páginas.
class TfrlDANFeRL {
public:
    TfrlDANFeRL(TDoxNFeDANFeRL& danfe, TNFe& nfe) : DANFE(danfe), NFe(nfe) {}
    virtual ~TfrlDANFeRL() = default;
    TfrlDANFeRL(const TfrlDANFeRL&) = delete;
    TfrlDANFeRL& operator=(const TfrlDANFeRL&) = delete;

    TDoxNFeDANFeRL& DANFE;
    TNFe& NFe;
    QColor CorLinhaAlternada = QColor(0xE5, 0xE5, 0xE5);
    // 10 enquanto gera PDF, 0 na impressão e na visualização.
    int AjustePDF = 0;
    int QuantidadeItens = 0;

    // Monta as páginas da nota (a numeração começa em 1).
    virtual TRelatorioPreparado Preparar() = 0;
    // Título e palavras-chave do PDF.
    TInformacoesPDF AdicionarInformacoesPDF() const;

    // Formulário do leiaute escolhido pelo componente.
    static std::unique_ptr<TfrlDANFeRL> Criar(TDoxNFeDANFeRL& danfe, TNFe& nfe);
    // Todas as notas num só trabalho.
    static void Imprimir(TDoxNFeDANFeRL& danfe, const std::vector<TNFe*>& notas);
    static void SalvarPDF(TDoxNFeDANFeRL& danfe, TNFe& nfe, const QString& arquivo);
    static void SalvarPDF(TDoxNFeDANFeRL& danfe, TNFe& nfe, QIODevice* stream);
};

class TDoxNFeDANFeRL : public TDoxNFeDANFEClass {
public:
    QString MarcadAgua;
    int LarguraCodProd = 54;
    TFonte Fonte;
    int AltLinhaComun = 30;
    int EspacoEntreProdutos = 7;
    bool AlternaCoresProdutos = false;
    QColor CorDestaqueProdutos = QColor(0xFF, 0xFF, 0xFF);
    int TamanhoLogoHeight = 0;
    int TamanhoLogoWidth = 0;
    int RecuoEndereco = 0;
    int RecuoEmpresa = 0;
    int RecuoLogo = 0;
    bool ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = false;

    bool ExibeEAN() const { return m_exibeEAN; }
    // Nunca ligado no retrato.
    void SetExibeEAN(bool v);
    // Retrato desliga ExibeEAN.
    void SetTipoDANFE(TDoxTipoImpressao valor);

    QString NomeClasse() const override { return QStringLiteral("TDoxNFeDANFeRL"); }

    void ImprimirDANFE(TNFe* nfe = nullptr) override;
    void ImprimirDANFECancelado(TNFe* nfe = nullptr) override;
    void ImprimirDANFEPDF(TNFe* nfe = nullptr) override;
    void ImprimirDANFEPDF(QIODevice* stream, TNFe* nfe = nullptr) override;
    void ImprimirEVENTO(TNFe* nfe = nullptr) override;
    void ImprimirEVENTOPDF(TNFe* nfe = nullptr) override;
    void ImprimirEVENTOPDF(QIODevice* stream, TNFe* nfe = nullptr) override;
    void ImprimirINUTILIZACAO(TNFe* nfe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(TNFe* nfe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(QIODevice* stream, TNFe* nfe = nullptr) override;

    // Páginas da última impressão ou PDF (uma lista por nota).
    const std::vector<TRelatorioPreparado>& UltimosRelatorios() const { return m_ultimos; }
    // Nome do formulário do leiaute escolhido ("TfrlDANFeRLRetrato" ...).
    QString NomeFormulario() const;

private:
    friend class TfrlDANFeRL;
    std::vector<TNFe*> Notas(TNFe* nfe);
    QString NomeArquivo(TNFe& nfe);
    // Eventos do componente da NF-e com a nota de cada um (ou nula).
    struct TParEvento {
        int Indice;
        TNFe* NFe;
    };
    std::vector<TParEvento> ParesDeEventos(TNFe* nfe);
    const TinutNFe& Inutilizacao();

    bool m_exibeEAN = false;
    std::vector<TRelatorioPreparado> m_ultimos;
};
