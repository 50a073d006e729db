#pragma once
// Base de todos os componentes de impressão dos documentos fiscais: impressora,
// cópias, diálogos, pasta e nome do PDF, margens, logotipo, linhas de crédito,
// escala e os formatos de quantidade, valor unitário e alíquota.
// Não desenha nada: as impressões desenham e preenchem ArquivoPDF.
#include <QString>

enum class TDetFormato { tdetInteger, tdetMascara };

// Como quantidades, valores unitários e alíquotas são escritos.
class TCasasDecimais {
public:
    TDetFormato Formato = TDetFormato::tdetInteger;

    int qCom() const { return m_qCom; }
    void SetqCom(int v) { m_qCom = v < 0 ? 0 : (v > 4 ? 4 : v); }
    int vUnCom() const { return m_vUnCom; }
    void SetvUnCom(int v) { m_vUnCom = v < 0 ? 0 : (v > 10 ? 10 : v); }
    int Aliquota() const { return m_Aliquota; }
    void SetAliquota(int v) { m_Aliquota = v < 0 ? 0 : (v > 4 ? 4 : v); }

    QString MaskqCom = QStringLiteral(",0.00");
    QString MaskvUnCom = QStringLiteral(",0.00");
    QString MaskAliquota = QStringLiteral(",0.00");

private:
    int m_qCom = 2;
    int m_vUnCom = 2;
    int m_Aliquota = 2;
};

// Caixa do logotipo ampliado (lida quando ExpandeLogoMarca está ligado).
class TExpandeLogoMarcaConfig {
public:
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    int Largura = 0;
    bool Dimensionar = false;
    bool Esticar = true;
};

// Máscara de n casas decimais: "0" abaixo de 1, senão ",0." seguido de n zeros.
QString MascaraCasas(int casas);
// Número escrito com uma máscara (0 = dígito, "." = ponto decimal, "," =
// agrupamento de milhar), com "," decimal e "." de milhar na saída; máscara
// vazia vale ",0.00". Arredonda a metade para longe do zero.
QString FormatarComMascara(double valor, const QString& mascara);

class TDoxDFeReport {
public:
    TDoxDFeReport() = default;
    virtual ~TDoxDFeReport() = default;
    TDoxDFeReport(const TDoxDFeReport&) = delete;
    TDoxDFeReport& operator=(const TDoxDFeReport&) = delete;

    QString Impressora;
    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;
    bool UsaSeparadorPathPDF = false;
    QString Logo;
    QString Sistema = QStringLiteral("Balvex");
    QString Usuario;
    QString Site;
    QString Email;
    // Margens em milímetros.
    double MargemInferior = 8.0;
    double MargemSuperior = 8.0;
    double MargemEsquerda = 6.0;
    double MargemDireita = 5.1;
    bool ExpandeLogoMarca = false;
    bool AlterarEscalaPadrao = false;
    int NovaEscala = 96;
    // Formulário pré-impresso (molduras e títulos fixos não saem).
    bool FormularioContinuo = false;

    TCasasDecimais& CasasDecimais() { return m_casas; }
    const TCasasDecimais& CasasDecimais() const { return m_casas; }
    TExpandeLogoMarcaConfig& ExpandeLogoMarcaConfig() { return m_logoConfig; }
    const TExpandeLogoMarcaConfig& ExpandeLogoMarcaConfig() const { return m_logoConfig; }

    int NumCopias() const { return m_numCopias; }
    // Valor negativo é ignorado.
    void SetNumCopias(int v) { if (v >= 0) m_numCopias = v; }

    // Pasta dos PDFs, com barra no fim: a guardada, ou "<pasta do programa>/pdf/"
    // quando vazia; com UsaSeparadorPathPDF, passada por FormatarPathPDF.
    QString PathPDF();
    // Um caminho com nome de arquivo (com extensão) define a pasta e o NomeDocumento.
    void SetPathPDF(const QString& valor);
    QString NomeDocumento() const { return m_nomeDocumento; }
    // Uma pasta no valor vai para PathPDF; nome sem extensão ganha ".pdf".
    void SetNomeDocumento(const QString& valor);
    // Caminho completo do último PDF gerado (vários, separados por CR LF).
    QString ArquivoPDF() const { return m_arquivoPDF; }

    // Índice (base 0) do documento sendo impresso, quando a impressão percorre a lista.
    int IndiceImpressao = 0;

    virtual QString FormatarPathPDF(const QString& pasta) { return pasta; }
    virtual QString FormatarQuantidade(double valor, bool forcarDecimais = false) const;
    virtual QString FormatarValorUnitario(double valor) const;
    virtual QString FormatarAliquota(double valor) const;

protected:
    void SetArquivoPDF(const QString& v) { m_arquivoPDF = v; }

private:
    TCasasDecimais m_casas;
    TExpandeLogoMarcaConfig m_logoConfig;
    int m_numCopias = 1;
    QString m_pathPDF;
    QString m_nomeDocumento;
    QString m_arquivoPDF;
};
