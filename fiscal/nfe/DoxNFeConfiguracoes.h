/*
 * Declares the settings that notes consult when they are created, written, signed and saved.
 * TConfiguracoesNFe is the entry point: its factory methods supply the two extended parts, and its
 * accessors return them with their specific types. Values live in memory with the defaults given
 * here until a setter, Assign or LerIni changes them. A note copies the model and version when it
 * is constructed, while the writer options are read again at each generation.
 */
#pragma once
// Configurações do componente de NF-e e NFC-e: a árvore comum com a parte
// geral (modelo, versão do leiaute, QR code, opções do escritor) e a parte de
// arquivos (pastas de NF-e, inutilizações e eventos) estendidas.
#include "fiscal/engine/DoxDFeConfiguracoes.h"
#include "fiscal/nfe/pcnConversaoNFe.h"

#include <QDate>
#include <QString>

// Most setters store the value as given; SetModeloDF, SetIdCSC and SetCSC also derive or normalise
// something, so the fields behind them shouldn't be written directly with raw input.
class TGeralConfNFe : public TGeralConf {
public:
    // The configuration passed in supplies the INI section and encryption key, so GravarIni and
    // LerIni need it to be still alive.
    explicit TGeralConfNFe(TConfiguracoes* configuracoes);

    void Assign(const TGeralConf& origem) override;
    void GravarIni(TArquivoIni& ini) const override;
    void LerIni(const TArquivoIni& ini) override;

    TpcnModeloDF ModeloDF() const { return m_ModeloDF; }
    void SetModeloDF(TpcnModeloDF valor);
    // 55 ou 65.
    int ModeloDFCodigo() const { return m_ModeloDFCodigo; }
    TpcnVersaoDF VersaoDF() const { return m_VersaoDF; }
    // A NotaFiscal turns this into infNFe.Versao in its constructor, so a later change doesn't
    // reach notes already created.
    void SetVersaoDF(TpcnVersaoDF v) { m_VersaoDF = v; }
    bool AtualizarXMLCancelado() const { return m_AtualizarXMLCancelado; }
    void SetAtualizarXMLCancelado(bool v) { m_AtualizarXMLCancelado = v; }
    QString IdCSC() const { return m_IdCSC; }
    // Número com seis dígitos ("1" -> "000001"; texto que não é número -> "000000").
    void SetIdCSC(const QString& valor);
    QString CSC() const { return m_CSC; }
    // Guardado aparado.
    void SetCSC(const QString& valor);
    TpcnVersaoQrCode VersaoQRCode() const { return m_VersaoQRCode; }
    void SetVersaoQRCode(TpcnVersaoQrCode v) { m_VersaoQRCode = v; }
    bool CamposFatObrigatorios() const { return m_CamposFatObrigatorios; }
    // NotaFiscal hands this and the two ForcarGerarTag options to the writer before each
    // generation, so a change takes effect at the next one.
    void SetCamposFatObrigatorios(bool v) { m_CamposFatObrigatorios = v; }
    TForcarGeracaoTag ForcarGerarTagRejeicao938() const { return m_ForcarGerarTagRejeicao938; }
    void SetForcarGerarTagRejeicao938(TForcarGeracaoTag v) { m_ForcarGerarTagRejeicao938 = v; }
    TForcarGeracaoTag ForcarGerarTagRejeicao906() const { return m_ForcarGerarTagRejeicao906; }
    void SetForcarGerarTagRejeicao906(TForcarGeracaoTag v) { m_ForcarGerarTagRejeicao906 = v; }

private:
    TpcnModeloDF m_ModeloDF = TpcnModeloDF::moNFe;
    // Derived from m_ModeloDF; both initial values must agree, as no setter runs at construction.
    int m_ModeloDFCodigo = 55;
    TpcnVersaoDF m_VersaoDF = TpcnVersaoDF::ve400;
    bool m_AtualizarXMLCancelado = false;
    // Empty until first set, and six digits or more afterwards.
    QString m_IdCSC;
    // Held in clear in memory; encryption happens just in GravarIni.
    QString m_CSC;
    TpcnVersaoQrCode m_VersaoQRCode = TpcnVersaoQrCode::veqr200;
    bool m_CamposFatObrigatorios = true;
    TForcarGeracaoTag m_ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
    TForcarGeracaoTag m_ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtNunca;
};

// Holds the folders and the rules on when files are saved; the GetPath methods combine a base
// folder from here with issuer, date and model.
class TArquivosConfNFe : public TArquivosConf {
public:
    explicit TArquivosConfNFe(TConfiguracoes* configuracoes);

    void Assign(const TArquivosConf& origem) override;
    void GravarIni(TArquivoIni& ini) const override;
    void LerIni(const TArquivoIni& ini) override;

    // Pasta das NF-e: modelo 0 = o do componente ("NFe" sem componente), 55
    // "NFe", 65 "NFCe", outro código = sem modelo.
    QString GetPathNFe(const QDate& data = QDate(), const QString& CNPJ = QString(), const QString& IE = QString(),
        int modelo = 0);
    // Pasta das inutilizações (literal "Inu", data de hoje).
    QString GetPathInu(const QString& CNPJ = QString(), const QString& IE = QString(),
        const QString& modeloDescr = QString());
    // Pasta dos eventos (literal "Evento"; com AdicionarLiteral, mais uma pasta
    // com o nome do tipo de evento).
    QString GetPathEvento(TDoxTipoEvento tipoEvento, const QString& CNPJ = QString(), const QString& IE = QString(),
        const QDate& data = QDate());

    // Chooses the date used for a note's folder: its emission date when true, today's when false.
    // A note issued on 31 January and saved on 1 February is filed by January's date if this is
    // on.
    bool EmissaoPathNFe() const { return m_EmissaoPathNFe; }
    void SetEmissaoPathNFe(bool v) { m_EmissaoPathNFe = v; }
    bool SalvarEvento() const { return m_SalvarEvento; }
    void SetSalvarEvento(bool v) { m_SalvarEvento = v; }
    // When true, signing doesn't save a copy of the note, even if Salvar is on.
    bool SalvarApenasNFeProcessadas() const { return m_SalvarApenasNFeProcessadas; }
    void SetSalvarApenasNFeProcessadas(bool v) { m_SalvarApenasNFeProcessadas = v; }
    // Passed to the writer together with PathArquivoMunicipios before each generation.
    bool NormatizarMunicipios() const { return m_NormatizarMunicipios; }
    void SetNormatizarMunicipios(bool v) { m_NormatizarMunicipios = v; }
    // Base folder alone; GetPathNFe gives the resolved one.
    QString PathNFe() const { return m_PathNFe; }
    void SetPathNFe(const QString& v) { m_PathNFe = v; }
    QString PathInu() const { return m_PathInu; }
    void SetPathInu(const QString& v) { m_PathInu = v; }
    QString PathEvento() const { return m_PathEvento; }
    void SetPathEvento(const QString& v) { m_PathEvento = v; }
    QString PathArquivoMunicipios() const { return m_PathArquivoMunicipios; }
    void SetPathArquivoMunicipios(const QString& v) { m_PathArquivoMunicipios = v; }

private:
    bool m_EmissaoPathNFe = false;
    bool m_SalvarEvento = false;
    bool m_SalvarApenasNFeProcessadas = false;
    bool m_NormatizarMunicipios = false;
    QString m_PathNFe;
    QString m_PathInu;
    QString m_PathEvento;
    QString m_PathArquivoMunicipios;
};

// Owns no fields: it specialises the common tree through the factories and typed accessors.
class TConfiguracoesNFe : public TConfiguracoes {
public:
    // A null owner is accepted, and GetPathNFe then uses "NFe" for model 0.
    explicit TConfiguracoesNFe(TDoxDFe* owner = nullptr);

    // These accessors hide the base ones to spare callers a cast. The unchecked static_cast is
    // valid because CreateGeralConf and CreateArquivosConf make exactly these types; an override
    // in a derived class must respect that.
    TGeralConfNFe& Geral() { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
    const TGeralConfNFe& Geral() const { return static_cast<const TGeralConfNFe&>(TConfiguracoes::Geral()); }
    TArquivosConfNFe& Arquivos() { return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos()); }
    const TArquivosConfNFe& Arquivos() const
    {
        return static_cast<const TArquivosConfNFe&>(TConfiguracoes::Arquivos());
    }

protected:
    // Called while this class is being constructed, so an override in a further derived class
    // would not be reached by that call.
    std::unique_ptr<TGeralConf> CreateGeralConf() override;
    std::unique_ptr<TArquivosConf> CreateArquivosConf() override;
};
