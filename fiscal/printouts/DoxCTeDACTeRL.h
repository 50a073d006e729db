#pragma once
// DACTE do CT-e e do CT-e OS: o componente que escolhe o leiaute, imprime os
// conhecimentos carregados num só trabalho (cada um com as páginas numeradas
// a partir de 1), grava um PDF por conhecimento ou num fluxo; e a base dos
// formulários de leiaute, com a tabela dos documentos transportados, as
// informações do PDF e o resumo do canhoto.
//
// Os formulários montam as páginas sobre as bandas das impressões fiscais
// (RelatorioDFe.h): o desenho em pixels a 96 por polegada, cada objeto com o
// nome do seu controle. As páginas e a lista das bandas impressas da última
// operação ficam no componente para conferência.
#include "fiscal/cte/DoxCTeDACTEClass.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "fiscal/printouts/RelatorioDFe.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

namespace cte {

class TCTe;
class TDoxCTeDACTeRL;

// Uma linha da tabela dos documentos transportados: dois documentos lado a
// lado (primeira e segunda coluna de "DOCUMENTOS ORIGINÁRIOS").
struct TLinhaDocumentosCTe {
    QString TIPO_1;       // até 15
    QString CNPJCPF_1;    // até 70
    QString DOCUMENTO_1;  // até 43
    QString TIPO_2;
    QString CNPJCPF_2;
    QString DOCUMENTO_2;
};

// Uma banda que foi para a página (para conferência): nome, página do
// documento (1 ...), topo e altura em pixels.
struct TBandaImpressaDACTe {
    QString Nome;
    int Pagina = 1;
    double Topo = 0;
    double Altura = 0;
};

// Leiaute do DACTE: A4 retrato ou A5.
enum class TLeiauteDACTe { Retrato, RetratoA5 };

// Base dos formulários do DACTE: recebe o conhecimento e o componente, monta
// a tabela dos documentos transportados e as páginas.
class TfrmDACTeRL {
public:
    TfrmDACTeRL(TDoxCTeDACTeRL& componente, TCTe& cte);
    virtual ~TfrmDACTeRL();
    TfrmDACTeRL(const TfrmDACTeRL&) = delete;
    TfrmDACTeRL& operator=(const TfrmDACTeRL&) = delete;

    TCTe& FDocumento;
    TDoxCTeDACTeRL& FComponente;
    // Documentos transportados, dois por linha, na ordem da impressão.
    std::vector<TLinhaDocumentosCTe> FTabelaDocumentos;
    // Títulos das colunas da lista dos documentos.
    QString TituloCNPJ1, TituloCNPJ2, TituloSerie1, TituloSerie2;

    // Monta as páginas do conhecimento (a numeração começa em 1).
    virtual TRelatorioPreparado Preparar() = 0;
    // Bandas postas nas páginas pela última preparação, na ordem.
    const std::vector<TBandaImpressaDACTe>& BandasImpressas() const { return m_bandasImpressas; }

    // Preenche a tabela dos documentos transportados e os títulos das colunas.
    void PreencherTabelaDocumentos();
    // Título, palavras-chave, autor e criador do PDF.
    TInformacoesPDF InformacoesPDF() const;
    // Texto do resumo do canhoto (emitente, emissão, tomador, valor a receber).
    QString ResumoCanhoto() const;
    // Nome do tomador do serviço: toma4 quando tem nome, senão a parte de toma3.
    QString NomeTomador() const;

    // Todos os conhecimentos num só trabalho; sem nenhum, "Nenhum relatorio foi inicializado.".
    static void Imprimir(TDoxCTeDACTeRL& componente, TLeiauteDACTe leiaute, const std::vector<TCTe*>& lista);
    static void SalvarPDF(TDoxCTeDACTeRL& componente, TLeiauteDACTe leiaute, TCTe& cte, const QString& arquivo);
    static void SalvarPDF(TDoxCTeDACTeRL& componente, TLeiauteDACTe leiaute, TCTe& cte, QIODevice& stream);

protected:
    std::vector<TBandaImpressaDACTe> m_bandasImpressas;
};

// Chave de acesso do Id do CT-e para nome de arquivo: a chave sem o prefixo,
// só com letras e dígitos; outro conteúdo lança EDoxCTeException.
QString ChaveCTeParaArquivo(const QString& id);
// Nome do arquivo de um documento: o nomeDocumento quando não está em branco,
// senão o nomePadrao; sem pasta vai para a pasta dada (com separador final);
// sem extensão ganha a extensão dada.
QString DefinirNomeArquivo(const QString& pasta, const QString& nomePadrao, const QString& nomeDocumento,
    const QString& extensao);
// O instante no fuso do estado do conhecimento (o relógio impresso não
// depende do fuso da máquina).
QDateTime DataHoraDoDocumento(const TCTe& cte, const QDateTime& dataHora);
// Número do CT-e em "000.000.000".
QString NumeroCTeFormatado(int numero);
// Sigla de um documento de transporte anterior em papel ("CTRC", "NF M7" ...; outro: "Outros").
QString TipoDocAnterior(TpcteTipoDocumentoAnterior tipo);

// O componente de impressão do DACTE.
class TDoxCTeDACTeRL : public TDoxCTeDACTEClass {
public:
    TDoxCTeDACTeRL();
    ~TDoxCTeDACTeRL() override;

    // Imagem desenhada como marca d'água atrás do quadro das partes; vazio = nenhuma.
    QString MarcadAgua;

    void ImprimirDACTE(TCTe* cte = nullptr) override;
    void ImprimirDACTEPDF(TCTe* cte = nullptr) override;
    void ImprimirDACTEPDF(QIODevice* stream, TCTe* cte = nullptr) override;
    // Eventos carregados no componente do CT-e, cada um com o seu
    // conhecimento (o de mesma chave entre os carregados, ou o dado).
    void ImprimirEVENTO(TCTe* cte = nullptr) override;
    void ImprimirEVENTOPDF(TCTe* cte = nullptr) override;
    void ImprimirEVENTOPDF(QIODevice* stream, TCTe* cte = nullptr) override;
    // A inutilização carregada no componente do CT-e.
    void ImprimirINUTILIZACAO(TCTe* cte = nullptr) override;
    void ImprimirINUTILIZACAOPDF(TCTe* cte = nullptr) override;

    // Leiaute pedido pelo tamanho do papel (A5 ou retrato).
    TLeiauteDACTe LeiauteDACTe() const;
    // Formulário do leiaute para o conhecimento (A4 retrato ou A5).
    virtual std::unique_ptr<TfrmDACTeRL> CriarFormulario(TLeiauteDACTe leiaute, TCTe& cte);
    // Arquivo PDF do conhecimento: chave + "-cte.pdf" ou o NomeDocumento, na PathPDF.
    QString NomeArquivoPDF(TCTe& cte);
    // Arquivo PDF de um evento: o Id sem prefixo, só letras e dígitos (vazio:
    // "evento-<posição>"), + "-procEventoCTe.pdf", ou o NomeDocumento.
    QString NomeArquivoPDFEvento(const QString& id, int posicao);
    // Arquivo PDF da inutilização: o ID sem prefixo, só letras e dígitos
    // (vazio: "inutilizacao"), + "-procInutCTe.pdf", ou o NomeDocumento.
    QString NomeArquivoPDFInutilizacao(const QString& id);

    // Páginas e bandas da última impressão ou PDF (uma entrada por conhecimento).
    const std::vector<TRelatorioPreparado>& UltimosRelatorios() const { return m_ultimos; }
    const std::vector<std::vector<TBandaImpressaDACTe>>& UltimasBandas() const { return m_ultimasBandas; }

private:
    friend class TfrmDACTeRL;
    std::vector<TCTe*> Conhecimentos(TCTe* cte);
    // O conhecimento carregado de mesma chave que o evento (nulo sem nenhum).
    TCTe* ConhecimentoDoEvento(const QString& chave);
    void Guardar(const TfrmDACTeRL& form, TRelatorioPreparado relatorio);

    std::vector<TRelatorioPreparado> m_ultimos;
    std::vector<std::vector<TBandaImpressaDACTe>> m_ultimasBandas;
};

} // namespace cte
