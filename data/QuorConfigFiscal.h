#pragma once
// Emissão dos documentos fiscais: ambiente, contingência, modelos ativos,
// CSC da NFC-e, pastas de schemas, de arquivos e de exportação, e regras de
// preenchimento.
#include <QString>

class IConfigFiscal {
public:
    virtual ~IConfigFiscal() = default;

    virtual QString GetNFLocalSchemas() = 0;
    virtual void SetNFLocalSchemas(const QString& valor) = 0;
    virtual QString GetNFLocalArquivos() = 0;
    virtual void SetNFLocalArquivos(const QString& valor) = 0;
    virtual QString GetNFLocalExportXML() = 0;
    virtual void SetNFLocalExportXML(const QString& valor) = 0;
    virtual QString GetNFLocalExportModelos() = 0;
    virtual void SetNFLocalExportModelos(const QString& valor) = 0;
    // 0 só cabeçalho, 1 cabeçalho e item, 2 só item.
    virtual int GetNFDevolucaoRef() = 0;
    virtual void SetNFDevolucaoRef(int valor) = 0;
    virtual bool GetNFItemRepeteNCM() = 0;
    virtual void SetNFItemRepeteNCM(bool valor) = 0;
    virtual QString GetNFIdCSC() = 0;
    virtual void SetNFIdCSC(const QString& valor) = 0;
    // O CSC fica cifrado no CONFIG como a senha do certificado; aqui, em
    // claro. Um valor antigo em claro é lido e volta cifrado na próxima gravação.
    virtual QString GetNFCSC() = 0;
    virtual void SetNFCSC(const QString& valor) = 0;
    // O CSC gravado não decifra com a chave desta máquina (outra chave).
    virtual bool GetNFCSCIlegivel() = 0;
    virtual bool GetNFAmbienteProducao() = 0;
    virtual void SetNFAmbienteProducao(bool valor) = 0;
    virtual bool GetNFContingencia() = 0;
    virtual void SetNFContingencia(bool valor) = 0;
    // Prazo da troca inteira com a SEFAZ na venda do caixa (envio e consulta),
    // em segundos, desta máquina: passado ele sem desfecho, o caixa emite em
    // contingência e o cliente não espera. Mais curto que o da retaguarda.
    static constexpr int PrazoBalcaoPadrao = 8;
    static constexpr int PrazoBalcaoMinimo = 3;
    static constexpr int PrazoBalcaoMaximo = 25;
    virtual int GetNFCePrazoBalcao() = 0;
    virtual void SetNFCePrazoBalcao(int valor) = 0;
    virtual int GetNFServidorOffline() = 0;
    virtual void SetNFServidorOffline(int valor) = 0;
    virtual bool GetNFAtiva55() = 0;
    virtual void SetNFAtiva55(bool valor) = 0;
    virtual bool GetNFAtiva65() = 0;
    virtual void SetNFAtiva65(bool valor) = 0;
    virtual bool GetNFAtiva57() = 0;
    virtual void SetNFAtiva57(bool valor) = 0;
    virtual bool GetNFAtiva58() = 0;
    virtual void SetNFAtiva58(bool valor) = 0;
    virtual bool GetNFAtiva67() = 0;
    virtual void SetNFAtiva67(bool valor) = 0;
    virtual QString GetNFRNTRC() = 0;
    virtual void SetNFRNTRC(const QString& valor) = 0;
};
