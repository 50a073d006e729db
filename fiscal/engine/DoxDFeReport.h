#pragma once
// Base dos componentes de impressão dos documentos fiscais (DANFE, DANFCe,
// DACTE, DAMDFE): o que todas as impressões compartilham (impressora, cópias,
// diálogos, pasta e nome do PDF, margens, logotipo, linhas de crédito e de
// contato, escala) e os formatos de quantidade, valor unitário e alíquota.
// Não desenha nada: as impressões derivadas desenham e preenchem ArquivoPDF.
#include <QString>

// Forma de escrever quantidades, valores unitários e alíquotas.
enum class TDetFormato : uint8_t {
    tdetInteger,  // pelo número de casas (qCom, vUnCom, Aliquota)
    tdetMascara,  // pelas máscaras (MaskqCom, MaskvUnCom, MaskAliquota)
};

class TCasasDecimais {
public:
    TDetFormato Formato() const { return m_Formato; }
    void SetFormato(TDetFormato v) { m_Formato = v; }
    int qCom() const { return m_qCom; }
    void SetqCom(int v);             // 0 a 4
    int vUnCom() const { return m_vUnCom; }
    void SetvUnCom(int v);           // 0 a 10
    int Aliquota() const { return m_Aliquota; }
    void SetAliquota(int v);         // 0 a 4
    QString MaskqCom() const { return m_MaskqCom; }
    void SetMaskqCom(const QString& v) { m_MaskqCom = v; }
    QString MaskvUnCom() const { return m_MaskvUnCom; }
    void SetMaskvUnCom(const QString& v) { m_MaskvUnCom = v; }
    QString MaskAliquota() const { return m_MaskAliquota; }
    void SetMaskAliquota(const QString& v) { m_MaskAliquota = v; }

private:
    TDetFormato m_Formato = TDetFormato::tdetInteger;
    int m_qCom = 2;
    int m_vUnCom = 2;
    QString m_MaskqCom = QStringLiteral(",0.00");
    QString m_MaskvUnCom = QStringLiteral(",0.00");
    int m_Aliquota = 2;
    QString m_MaskAliquota = QStringLiteral(",0.00");
};

// Caixa do logotipo ampliado (usada com ExpandeLogoMarca).
class TExpandeLogoMarcaConfig {
public:
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    int Largura = 0;
    bool Dimensionar = false;
    bool Esticar = true;
};

// Máscara para n casas decimais: "0" abaixo de 1, senão ",0." e n zeros.
QString MascaraCasasDecimais(int casas);
// Número pela máscara (0 = dígito, "." = vírgula decimal, "," = milhar), com
// "," decimal e "." de milhar na saída (1234.5 com ",0.00" = "1.234,50").
// Máscara vazia vale ",0.00".
QString FormatarComMascara(double valor, const QString& mascara);

class TDoxDFeReport {
public:
    TDoxDFeReport();
    virtual ~TDoxDFeReport();
    TDoxDFeReport(const TDoxDFeReport&) = delete;
    TDoxDFeReport& operator=(const TDoxDFeReport&) = delete;

    QString Impressora() const { return m_Impressora; }
    void SetImpressora(const QString& v) { m_Impressora = v; }
    QString NomeDocumento() const { return m_NomeDocumento; }
    // Com pasta, a pasta vai para PathPDF; sem extensão ganha ".pdf"; texto
    // vazio (ou só a pasta) mantém o nome anterior.
    void SetNomeDocumento(const QString& valor);
    int NumCopias() const { return m_NumCopias; }
    void SetNumCopias(int v);        // negativo é ignorado
    bool MostraPreview() const { return m_MostraPreview; }
    void SetMostraPreview(bool v) { m_MostraPreview = v; }
    bool MostraSetup() const { return m_MostraSetup; }
    void SetMostraSetup(bool v) { m_MostraSetup = v; }
    bool MostraStatus() const { return m_MostraStatus; }
    void SetMostraStatus(bool v) { m_MostraStatus = v; }
    // Pasta dos PDFs, com separador final. Vazia = pasta "pdf" dentro da pasta
    // de dados do programa. Com UsaSeparadorPathPDF passa por FormatarPathPDF.
    QString PathPDF();
    // Um caminho de arquivo (com extensão) separa a pasta e o NomeDocumento.
    void SetPathPDF(const QString& valor);
    QString ArquivoPDF() const { return m_ArquivoPDF; }
    bool UsaSeparadorPathPDF() const { return m_UsaSeparadorPathPDF; }
    void SetUsaSeparadorPathPDF(bool v) { m_UsaSeparadorPathPDF = v; }
    QString Logo() const { return m_Logo; }
    void SetLogo(const QString& v) { m_Logo = v; }
    QString Sistema() const { return m_Sistema; }
    void SetSistema(const QString& v) { m_Sistema = v; }
    QString Usuario() const { return m_Usuario; }
    void SetUsuario(const QString& v) { m_Usuario = v; }
    QString Site() const { return m_Site; }
    void SetSite(const QString& v) { m_Site = v; }
    QString Email() const { return m_Email; }
    void SetEmail(const QString& v) { m_Email = v; }
    double MargemInferior() const { return m_MargemInferior; }
    void SetMargemInferior(double v) { m_MargemInferior = v; }
    double MargemSuperior() const { return m_MargemSuperior; }
    void SetMargemSuperior(double v) { m_MargemSuperior = v; }
    double MargemEsquerda() const { return m_MargemEsquerda; }
    void SetMargemEsquerda(double v) { m_MargemEsquerda = v; }
    double MargemDireita() const { return m_MargemDireita; }
    void SetMargemDireita(double v) { m_MargemDireita = v; }
    bool ExpandeLogoMarca() const { return m_ExpandeLogoMarca; }
    void SetExpandeLogoMarca(bool v) { m_ExpandeLogoMarca = v; }
    TExpandeLogoMarcaConfig& ExpandeLogoMarcaConfig() { return m_ExpandeLogoMarcaConfig; }
    TCasasDecimais& CasasDecimais() { return m_CasasDecimais; }
    const TCasasDecimais& CasasDecimais() const { return m_CasasDecimais; }
    bool AlterarEscalaPadrao() const { return m_AlterarEscalaPadrao; }
    void SetAlterarEscalaPadrao(bool v) { m_AlterarEscalaPadrao = v; }
    int NovaEscala() const { return m_NovaEscala; }
    void SetNovaEscala(int v) { m_NovaEscala = v; }

    // A base devolve a pasta como veio; as impressões de cada documento a
    // estendem pelas configurações de arquivos do componente.
    virtual QString FormatarPathPDF(const QString& pasta);
    // Valor inteiro sem a flag sai sem casas ("3"); com fração, ou com a
    // flag, pelo formato das casas decimais.
    virtual QString FormatarQuantidade(double valor, bool forcarDecimais = false);
    virtual QString FormatarValorUnitario(double valor);
    virtual QString FormatarAliquota(double valor);

protected:
    // Escrito pelas impressões depois de gerar um PDF.
    void SetArquivoPDF(const QString& v) { m_ArquivoPDF = v; }

private:
    QString m_Impressora;
    QString m_NomeDocumento;
    int m_NumCopias = 1;
    bool m_MostraPreview = true;
    bool m_MostraSetup = false;
    bool m_MostraStatus = true;
    QString m_PathPDF;  // a pasta guardada
    QString m_ArquivoPDF;
    bool m_UsaSeparadorPathPDF = false;
    QString m_Logo;
    QString m_Sistema;
    QString m_Usuario;
    QString m_Site;
    QString m_Email;
    double m_MargemInferior = 8.0;
    double m_MargemSuperior = 8.0;
    double m_MargemEsquerda = 6.0;
    double m_MargemDireita = 5.1;
    bool m_ExpandeLogoMarca = false;
    TExpandeLogoMarcaConfig m_ExpandeLogoMarcaConfig;
    TCasasDecimais m_CasasDecimais;
    bool m_AlterarEscalaPadrao = false;
    int m_NovaEscala = 96;
};
