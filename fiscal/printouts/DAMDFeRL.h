#pragma once
// DAMDFE e documento dos eventos do MDF-e: o componente de impressão ligado
// ao componente do MDF-e, que imprime os manifestos carregados num só
// trabalho (cada um com as folhas numeradas a partir de 1), grava um PDF por
// manifesto ou por evento, ou num fluxo; e a base dos formulários do DAMDFE,
// com as informações do PDF.
//
// Os formulários montam as páginas sobre as bandas das impressões fiscais
// (RelatorioDFe.h): o desenho em pixels a 96 por polegada, cada objeto com o
// nome do seu controle. As páginas e as bandas impressas da última operação
// ficam no componente para conferência.
#include "fiscal/mdfe/DoxMDFe.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "fiscal/printouts/RelatorioDFe.h"

#include <QString>

#include <memory>
#include <vector>

class QIODevice;

namespace mdfe {

class TInfEventoCollectionItem;
class TDoxMDFeDAMDFeRL;

// Uma banda que foi para a página (para conferência): nome, folha do
// documento (1 ...), topo e altura em pixels.
struct TBandaImpressaDAMDFe {
    QString Nome;
    int Pagina = 1;
    double Topo = 0;
    double Altura = 0;
};

// Base dos formulários do DAMDFE: recebe o manifesto e o componente.
class TfrlDAMDFeRL {
public:
    TfrlDAMDFeRL(TDoxMDFeDAMDFeClass& componente, TMDFe& mdfe);
    virtual ~TfrlDAMDFeRL();
    TfrlDAMDFeRL(const TfrlDAMDFeRL&) = delete;
    TfrlDAMDFeRL& operator=(const TfrlDAMDFeRL&) = delete;

    TMDFe& FMDFe;
    TDoxMDFeDAMDFeClass& FDAMDFe;

    // Monta as páginas do manifesto (as folhas começam em 1).
    virtual TRelatorioPreparado Preparar() = 0;
    const std::vector<TBandaImpressaDAMDFe>& BandasImpressas() const { return m_bandasImpressas; }
    // Título ("DAMDFe - MDFe nº 000.000.123") e palavras-chave do PDF.
    TInformacoesPDF InformacoesPDF() const;

    // Todos os manifestos num só trabalho; lista vazia não faz nada.
    static void Imprimir(TDoxMDFeDAMDFeRL& componente, const std::vector<TMDFe*>& lista);
    static void SalvarPDF(TDoxMDFeDAMDFeRL& componente, TMDFe& mdfe, const QString& arquivo);
    static void SalvarPDF(TDoxMDFeDAMDFeRL& componente, TMDFe& mdfe, QIODevice& stream);

protected:
    std::vector<TBandaImpressaDAMDFe> m_bandasImpressas;
};

// Parte do nome de arquivo tirada de um Id (manifesto ou evento): o Id sem o
// prefixo, só com letras e dígitos; outro conteúdo lança EDoxDFeException
// (o Id pode vir de um XML importado: nada de pastas no nome).
QString IdMDFeParaArquivo(const QString& id);
// O instante no fuso do estado do código dado (o relógio impresso não
// depende do fuso da máquina).
QDateTime DataHoraMDFe(const QDateTime& dataHora, int cUF);
// Número em "000.000.000".
QString NumeroMDFeFormatado(int numero);

// O componente de impressão do DAMDFE e dos eventos.
class TDoxMDFeDAMDFeRL : public TDoxMDFeDAMDFeClass {
public:
    TDoxMDFeDAMDFeRL();
    ~TDoxMDFeDAMDFeRL() override;

    bool PrintDialog = true;

    void ImprimirDAMDFe(TMDFe* mdfe = nullptr) override;
    void ImprimirDAMDFePDF(TMDFe* mdfe = nullptr) override;
    void ImprimirDAMDFePDF(QIODevice* stream, TMDFe* mdfe = nullptr) override;
    void ImprimirEVENTO(TMDFe* mdfe = nullptr) override;
    void ImprimirEVENTOPDF(TMDFe* mdfe = nullptr) override;
    void ImprimirEVENTOPDF(QIODevice* stream, TMDFe* mdfe = nullptr) override;

    // Formulário do DAMDFE para o manifesto (o retrato).
    virtual std::unique_ptr<TfrlDAMDFeRL> CriarFormulario(TMDFe& mdfe);
    // chave + "-mdfe.pdf" ou o NomeDocumento, na PathPDF.
    QString NomeArquivoPDF(const TMDFe& mdfe);
    // Id do evento + "-procEventoMDFe.pdf" ou o NomeDocumento, na PathPDF.
    QString NomeArquivoEventoPDF(const TInfEventoCollectionItem& evento);

    // Páginas e bandas da última impressão ou PDF (uma entrada por documento).
    const std::vector<TRelatorioPreparado>& UltimosRelatorios() const { return m_ultimos; }
    const std::vector<std::vector<TBandaImpressaDAMDFe>>& UltimasBandas() const { return m_ultimasBandas; }

private:
    friend class TfrlDAMDFeRL;
    friend class TfrmMDFeDAEventoRL;
    std::vector<TMDFe*> Manifestos(TMDFe* mdfe);
    // O primeiro manifesto carregado com a chave do evento, ou nulo.
    TMDFe* ManifestoDoEvento(const TInfEventoCollectionItem& evento);
    void Limpar();
    void Guardar(TRelatorioPreparado relatorio, std::vector<TBandaImpressaDAMDFe> bandas = {});

    std::vector<TRelatorioPreparado> m_ultimos;
    std::vector<std::vector<TBandaImpressaDAMDFe>> m_ultimasBandas;
};

} // namespace mdfe
