#pragma once
// Certificados A1 de teste, feitos na hora com o comando "openssl" numa
// pasta temporária (uma vez por dia na rodada do ctest, senão uma vez por
// processo de teste): uma AC de teste e certificados de empresa em arquivos
// PFX com a senha "1234".
#include <QByteArray>
#include <QString>

class TDFeSSL;

struct TCertificadosTeste {
    // Gera na primeira chamada; Ok() diz se deu certo (Erro() diz o porquê).
    static const TCertificadosTeste& Instancia();

    bool Ok() const { return m_erro.isEmpty(); }
    QString Erro() const { return m_erro; }

    QString Pasta;
    QString Senha = QStringLiteral("1234");
    QString CAPem;           // certificado da AC ("CN=AC TESTE RFB G5")
    QString PFXEmpresa;      // "CN=EMPRESA TESTE:12345678000195"
    QString PemEmpresa;      // o mesmo certificado, PEM
    QString PFXSoSAN;        // CNPJ só no nome alternativo ICP-Brasil (2.16.76.1.3.3)
    QString PFXPessoaFisica; // CPF nos dados da pessoa física (2.16.76.1.3.1)
    QString PFXLegado;       // cifras antigas (RC2-40 e 3DES), "-legacy"
    QString PFXVencido;      // validade já acabou
    QString PFXVencendo;     // vence em 10 dias

    // CNPJ e CPF gravados nos certificados.
    static QString CNPJEmpresa() { return QStringLiteral("12345678000195"); }
    static QString CNPJSoSAN() { return QStringLiteral("11222333000181"); }
    static QString CPFPessoaFisica() { return QStringLiteral("52998224725"); }

    // Lê um arquivo inteiro.
    static QByteArray LerArquivo(const QString& caminho);
    // Roda um programa; devolve a saída (stdout+stderr) e o código de saída.
    static int Rodar(const QString& programa, const QStringList& args, QByteArray* saida = nullptr,
        int tempoMs = 60000);

private:
    TCertificadosTeste();
    void DefineCaminhos(const QString& pasta);
    void Gera(const QString& pasta);
    QString m_erro;
};

// Põe o componente de segurança para assinar com o certificado da empresa de
// teste (OpenSSL e libxml2). false quando os certificados não saíram
// (TCertificadosTeste::Instancia().Erro() diz o porquê).
bool PreparaAssinaturaTeste(TDFeSSL& ssl);
