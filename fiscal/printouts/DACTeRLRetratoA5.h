#pragma once
// DACTE compacto em A5 (210 x 148 mm): cabeçalho em toda página, partes,
// carga, valores e observações na primeira, a lista dos documentos com quatro
// linhas por página, o bloco do aéreo, os canhotos e a linha do sistema.
// Não tem QR code nem os blocos do CT-e OS, do simplificado, das chaves
// complementadas, anuladas ou substituídas, dos produtos perigosos, dos
// veículos novos e dos outros modais.
#include "fiscal/printouts/DoxCTeDACTeRL.h"

namespace cte {

class TfrmDACTeRLRetratoA5 : public TfrmDACTeRL {
public:
    TfrmDACTeRLRetratoA5(TDoxCTeDACTeRL& componente, TCTe& cte);

    static constexpr double LarguraBanda = 742;
    static constexpr int LinhasPorPagina = 4;
    // Página A5 deitada: 210 de largura por 148 de altura (mm).
    double LarguraPapel = 210;
    double AlturaPapel = 148;

    TRelatorioPreparado Preparar() override;
    // Tabela dos documentos do A5 (CF-e SAT e NFC-e deixam a célula vazia).
    void PreencherTabelaDocumentosA5();

private:
    TRelatorioPreparado Montar(int totalPaginas);
    void Adiciona(TPaginasDFe& pg, TBandaDFe& banda);
    void rlb_01_Recibo(TBandaDFe& b, const QString& sufixo);
    void rlb_01_Recibo_Aereo(TBandaDFe& b);
    void rlb_02_Cabecalho(TBandaDFe& b, int pagina, int total);
    void rlb_03_DadosDACTe(TBandaDFe& b);
    void rlb_03_DadosRedespachoExpedidor(TBandaDFe& b);
    void rlb_04_DadosNotaFiscal(TBandaDFe& b);
    void rlb_06_ValorPrestacao(TBandaDFe& b);
    void rlb_09_Obs(TBandaDFe& b);
    void rlb_07_HeaderItens(TBandaDFe& b);
    void rlb_08_Itens(TBandaDFe& b, const TLinhaDocumentosCTe& linha);
    void rlb_12_ModAereo(TBandaDFe& b);
    void rlb_17_Sistema(TBandaDFe& b);
};

} // namespace cte
