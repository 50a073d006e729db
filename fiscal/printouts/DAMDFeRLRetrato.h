#pragma once
// DAMDFE em A4 retrato: o emitente, o quadro do DAMDFE com o QR code e as
// caixas de identificação em toda folha; o modal, os totais, o protocolo e a
// chave com o código de barras, e os dados do modal rodoviário só na
// primeira folha; a relação dos documentos por município de descarregamento
// (continua nas folhas seguintes) e as observações no pé da primeira folha.
#include "fiscal/printouts/DAMDFeRL.h"

#include <QStringList>

namespace mdfe {

class TfrlDAMDFeRLRetrato : public TfrlDAMDFeRL {
public:
    TfrlDAMDFeRLRetrato(TDoxMDFeDAMDFeClass& componente, TMDFe& mdfe);

    static constexpr double LarguraBanda = 742;
    // Endereço do portal nacional do MDF-e impresso depois de "Consulte em:".
    static const QString PortalConsulta;

    TRelatorioPreparado Preparar() override;

    // Textos montados antes do desenho (conferidos pelos testes).
    QString Titulo;          // título do relatório
    bool QRCodeVisivel = false;
    QString Chave;           // 44 dígitos (RLBarcode1)
    QString ChaveFormatada;  // rllChave
    QString Modal;           // rllModal
    QString Protocolo;       // rllProtocolo
    bool Contingencia = false;  // RLPanel_Contingencia
    QString LegendaQtdeNFeMDFe, QtdeNFeMDFe, LegendaPeso, PesoTotal, QtdeCTe;
    QStringList DadosEmitente;  // rlmDadosEmitente, linha a linha
    QString Observacao;         // rlmObservacao
    QString Msg1, Msg2;         // rllMsg1, rllMsg2 (vazios = escondidos)

    // Linhas de um município de descarregamento na relação dos documentos:
    // o município (quando pedido), as linhas com duas entradas e uma em branco.
    QStringList LinhasMunicipio(int indice) const;

    // Etapas do desenho (nomes dos eventos do formulário).
    void RLMDFeBeforePrint();
    void rlb_1_DadosManifestoBeforePrint(TBandaDFe& b, int pagina);
    void rlb_2BeforePrint(TBandaDFe& b);
    void rlb_2_RodoBeforePrint(TBandaDFe& b);
    void rlb_4_AquavBeforePrint(TBandaDFe& b);
    void rlb_7_Documentos_TitulosBeforePrint(TBandaDFe& b);
    void rlb_6_ObservacaoBeforePrint(TBandaDFe& b);

private:
    void Registrar(const TBandaDFe& banda, int pagina, double topo);
};

// Placa com o traço do modelo antigo ("ABC-1234"); a do Mercosul fica como está.
QString FormatarPlaca(const QString& placa);

} // namespace mdfe
