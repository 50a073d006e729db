#pragma once
// Partes comuns aos DANFE em A4 (retrato e paisagem): as marcas de situação,
// o protocolo e a contingência, a unidade, a quantidade e o valor unitário de
// cada item e os quadros com legenda em cima e valor embaixo.
#include "fiscal/printouts/DoxNFeDANFeRL.h"
#include "fiscal/printouts/RelatorioDFe.h"

// O que a situação da nota (cStat, tipo de emissão, cancelada) põe no DANFE.
struct TSituacaoDANFe {
    QString XMotivo;
    bool MostraXMotivo = true;
    bool MostraProtocolo = true;
    bool Barra = false;  // faixa cinza de cancelada ou denegada
    QString TextoBarra;
    QString Homologacao;  // faixa dos dados adicionais
    QString LegendaProtocolo;
    QString Protocolo;
    bool Portal1 = false, Portal2 = false, Portal3 = false;
    bool BarrasFS = false;  // segundo código de barras (FS-DA)
    QString ChaveFS;
    QString TextoContingencia;
    QString LinhaContingencia;
};
TSituacaoDANFe SituacaoDANFe(TDoxNFeDANFeRL& d, const TNFe& n);

// Coluna da tabela dos itens: nome do controle, bordas, títulos em até duas
// linhas e alinhamento do valor.
struct TColunaDANFe {
    QString Nome;
    double Esquerda, Direita;
    QString Titulo1, Titulo2;
    TAlinhamento Alinhamento;
};

// Menor fonte (pontos) a que desce um valor ou título da grade dos itens que
// não cabe na sua coluna: a das legendas dos quadros; abaixo dela o valor
// é partido em linhas.
inline constexpr double PisoFonteItemDANFe = 5;
// Recuo do texto de cada lado da célula de um item (pixels).
inline constexpr double RecuoCelulaItemDANFe = 1.5;

// Unidade, quantidade e valor unitário pela opção ImprimeValor.
struct TUnidadeItemDANFe {
    QString Unidade, Quantidade, ValorUnitario;
};
TUnidadeItemDANFe UnidadeItemDANFe(TDoxNFeDANFeRL& d, const TProd& p);

QString NumeroDANFe(const TNFe& n, bool formatar);
// Peso dos volumes ("1.234,500"); vazio quando zero.
QString PesoDANFe(const Currency& v);
// Versão do leiaute da nota para as descrições (modalidade do frete...).
TpcnVersaoDF VersaoLeiauteDANFe(const TNFe& n);

// Folha, fontes e quadros de um DANFE em A4. As medidas do desenho são
// unidades de um papel de larguraDesenho; X() as leva à largura útil.
class TMontagemDANFe {
public:
    TMontagemDANFe(TDoxNFeDANFeRL& d, double larguraMm, double alturaMm, double larguraDesenho);

    double X(double v) const { return v * W / m_larguraDesenho; }

    // Quadro com legenda em cima e valor embaixo.
    void Caixa(TBandaDFe& b, const QString& nome, double x, double y, double w, double h, const QString& legenda,
        const QString& valor, TAlinhamento al = TAlinhamento::Esquerda) const;
    void TituloSecao(TBandaDFe& b, double y, const QString& texto) const;

    TDoxNFeDANFeRL& D;
    TPaginasDFe Pg;
    double W = 742;
    TFonteRelatorio Titulo, Legenda, Dado, Item, Info;
    double Linha = 30;
    bool Continuo = false;

private:
    double m_larguraDesenho;
};
