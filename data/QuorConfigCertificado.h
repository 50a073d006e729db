#pragma once
// Certificado digital dos documentos fiscais: arquivo A1 ou repositório do
// sistema, senha, módulo PKCS#11, autoridades a mais e vencimento.
#include <QDateTime>
#include <QString>

#include <optional>

class IConfigCertificado {
public:
    virtual ~IConfigCertificado() = default;

    virtual QString GetNFCertificadoA1() = 0;
    virtual void SetNFCertificadoA1(const QString& valor) = 0;
    // Arquivo PEM (ou pasta) com autoridades certificadoras a mais em que o
    // transporte dos documentos fiscais confia, além das do sistema (um
    // proxy que inspeciona a conexão, um ambiente de testes); vazio: nenhuma.
    virtual QString GetNFArquivoCA() = 0;
    virtual void SetNFArquivoCA(const QString& valor) = 0;
    virtual QString GetNFSerialWindows() = 0;
    virtual void SetNFSerialWindows(const QString& valor) = 0;
    // Módulo PKCS#11 do cartão ou token do certificado A3 (vazio: o padrão do sistema).
    virtual QString GetNFModuloPKCS11() = 0;
    virtual QDateTime GetNFCertificadoVencimento() = 0;
    virtual void SetNFCertificadoVencimento(const QDateTime& valor) = 0;
    // 0 arquivo A1, 1 certificado do repositório do sistema.
    virtual int GetNFTipoCert() = 0;
    virtual void SetNFTipoCert(int valor) = 0;
    // A senha fica cifrada no CONFIG (chave "Chave Cifra" do Config.ini);
    // aqui, em claro. Um valor antigo em claro é lido e volta cifrado na
    // próxima gravação.
    virtual QString GetNFSenhaCert() = 0;
    virtual void SetNFSenhaCert(const QString& valor) = 0;
    // A senha gravada não decifra com a chave desta máquina (outra chave).
    virtual bool GetNFSenhaCertIlegivel() = 0;
    // Outros segredos do CONFIG (a senha da conta de e-mail) com a mesma
    // cifra e a mesma chave da senha do certificado; o campo entra como dado
    // autenticado. Vazio cifra para vazio.
    virtual QString CifraSegredo(const QString& claro, const QString& campo) = 0;
    // Em claro quando o valor gravado não é cifrado; nullopt quando não
    // decifra com a chave desta máquina.
    virtual std::optional<QString> DecifraSegredo(const QString& gravado, const QString& campo) = 0;
};
