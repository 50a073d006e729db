#pragma once
// DACTE em A4 retrato (CT-e e CT-e OS): a página, a ordem das bandas, a
// preparação de cada conhecimento e a banda do cabeçalho (emitente, quadro do
// DACTE, chave com o código de barras, QR code e protocolo).
//
// Todas as bandas são cabeçalhos de página, na ordem da tabela Bandas. Uma
// banda sai quando está habilitada, tem altura e o seu preenchimento
// (PreencherBanda) põe algo nela; as que valem só na primeira página não se
// repetem nas seguintes. Os blocos de dados, a lista dos documentos, as
// observações, os modais e o canhoto entram por PreencherBanda,
// PosicionarCanhoto e ContinuaNaProximaPagina nos formulários derivados.
#include "fiscal/printouts/DoxCTeDACTeRL.h"

#include <QImage>
#include <QString>

#include <vector>

namespace cte {

// Em que páginas a banda sai.
enum class TImpressaoBandaDACTe {
    PrimeiraPagina,  // só na primeira
    TodaPagina,      // em todas (enquanto habilitada)
    Continua,        // nas páginas em que o preenchimento ainda tem o que pôr
};

struct TBandaDACTe {
    QString Nome;
    double Altura = 0;  // pixels; 0 esconde a banda
    bool Habilitada = true;
    TImpressaoBandaDACTe Impressao = TImpressaoBandaDACTe::PrimeiraPagina;
    bool Rodape = false;  // no pé da página (canhoto no rodapé)
};

class TfrmDACTeRLRetrato : public TfrmDACTeRL {
public:
    TfrmDACTeRLRetrato(TDoxCTeDACTeRL& componente, TCTe& cte);

    static constexpr double LarguraBanda = 742;

    // Página: A4 210 x 297 mm; as margens são as do componente.
    double LarguraPapel = 210;
    double AlturaPapel = 297;
    // Quadro dos valores já impresso; lista dos documentos já começada.
    bool FValoresImpressos = false;
    bool FListaIniciada = false;

    // As bandas na ordem de impressão, com a altura do desenho.
    std::vector<TBandaDACTe> Bandas;
    TBandaDACTe& Banda(const QString& nome);

    // Preenchido pela preparação.
    QString Titulo;             // "CT-e: 000.000.123"
    bool QRCodeVisivel = false;
    bool TributosFederaisVisivel = false;
    QString Serie;              // rllSerie
    QString Numero;             // rllNumCte
    QString ChaveBarras;        // rlbCodigoBarras: a chave de 44 dígitos
    // Marca d'água (desenhada pelo quadro das partes).
    bool MarcaDaguaVisivel = false;
    QImage MarcaDagua;

    // Nível do leiaute (escolhe a banda de lotação dos leiautes antigos).
    int FNivelLeiaute = 200;
    // Lista dos documentos: a próxima linha da tabela a imprimir.
    int FLinhaDocumentos = 0;
    // Linhas da lista que cabem na primeira página e numa página de continuação.
    static constexpr int LinhasPrimeiraPagina = 10;
    static constexpr int LinhasContinuacao = 59;

    TRelatorioPreparado Preparar() override;
    // Preparação do conhecimento, antes da primeira página.
    void RLCTeBeforePrint();
    void rlb_02_CabecalhoBeforePrint(TBandaDFe& banda, int pagina);

protected:
    // Conteúdo de uma banda na página; false quando nada sai nela.
    virtual bool PreencherBanda(TBandaDACTe& banda, TBandaDFe& saida, int pagina);
    // Posição e leiaute do canhoto, no fim da preparação.
    // Por padrão: o desenho (padrão ou barras) e a posição pedidos no componente.
    virtual void PosicionarCanhoto();
    // Outra página depois desta (bandas que continuam).
    // Por padrão: enquanto a lista dos documentos tem linhas a imprimir.
    virtual bool ContinuaNaProximaPagina(int pagina);

    // Simplificado ou substituto do simplificado.
    bool Simplificado() const;
    // Bandas dos dados (partes, carga, valores e impostos), da lista dos
    // documentos e das observações; false quando a banda não sai.
    bool rlb_03_DadosDACTeBeforePrint(TBandaDFe& b);
    bool tomadorMod67(TBandaDFe& b);
    bool rlb_04_DadosNotaFiscalBeforePrint(TBandaDFe& b);
    bool rlb_06_ValorPrestacaoBeforePrint(TBandaDFe& b);
    bool rlb_07_HeaderItensBeforePrint(TBandaDFe& b, int pagina);
    bool rlb_09_ObsBeforePrint(TBandaDFe& b);
    // Canhoto: a linha de corte, o padrão, o de barras e o do aéreo.
    bool rlb_DivisaoReciboBeforePrint(TBandaDFe& b);
    bool rlb_01_ReciboBeforePrint(TBandaDFe& b);
    bool rlb_01_ReciboBarraBeforePrint(TBandaDFe& b);
    bool rlb_01_Recibo_AereoBeforePrint(TBandaDFe& b);
    // Complemento, anulação e substituição, serviço e seguro do CT-e OS.
    bool rlb_05_ComplementoBeforePrint(TBandaDFe& b);
    bool rlb_Cte_Anulado_SubstituidoBeforePrint(TBandaDFe& b);
    bool prestacaoServicoMod67(TBandaDFe& b);
    bool dadosSeguradoraMod67(TBandaDFe& b);
    // Modais, fluxo da carga, produtos perigosos e veículos novos.
    bool rlb_10_ModRodFracionadoBeforePrint(TBandaDFe& b);
    bool rlb_11_ModRodLotBeforePrint(TBandaDFe& b, bool comValePedagio);
    bool rlb_12_ModAereoBeforePrint(TBandaDFe& b);
    bool rlb_Fluxo_CargaBeforePrint(TBandaDFe& b);
    bool rlb_13_ModAquaviarioBeforePrint(TBandaDFe& b);
    bool rlb_06_ProdutosPerigososBeforePrint(TBandaDFe& b);
    bool rlb_06_VeiculosNovosBeforePrint(TBandaDFe& b);
    // Uso do emissor e do fisco; data da impressão e sistema.
    bool rlb_16_DadosExcEmitenteBeforePrint(TBandaDFe& b);
    bool rlb_17_SistemaBeforePrint(TBandaDFe& b);

private:
    struct TCabecalho;
    void cabecalhoVersao30(TCabecalho& c);
};

} // namespace cte
