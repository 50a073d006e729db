#pragma once
// Transporte HTTP do componente fiscal sobre libcurl com OpenSSL: envia a
// requisição SOAP por TLS apresentando o certificado A1 da empresa (o PFX do
// back end de criptografia, com a senha, entregue em memória e lido uma vez
// por PFX e senha, sem sair da memória do processo), com proxy,
// versão do TLS escolhida, tempo limite por operação e interrupção por outra
// thread.
//
// O servidor é sempre verificado (cadeia e nome), contra as AC da ICP-Brasil
// distribuídas com o programa (pasta "icp-brasil-ca" ao lado do executável),
// as AC do sistema e as AC extras de TDFeSSL::ArquivoCA. Essa lista é montada
// uma vez por combinação e compartilhada pelas conexões; muda quando um dos
// arquivos muda.
//
// Um envelope só sai por HTTPS; a chamada tem, além do tempo sem nenhum byte,
// um prazo total (FatorPrazoTotal vezes o tempo limite) e um teto para o
// tamanho da resposta (TamanhoMaximoResposta).
#include "fiscal/engine/DoxDFeSSL.h"

#include <atomic>
#include <mutex>
#include <QStringList>

typedef void CURL;
typedef void CURLM;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

// Confere o certificado de quem assinou um documento (DER em Base64, como vem
// na assinatura XML): ele precisa chegar a uma das AC da ICP-Brasil
// distribuídas com o programa ou a uma das AC extras (arquivoCA: arquivo PEM
// ou pasta, as "Autoridades extras" da máquina). As AC do sistema não contam.
// A validade no tempo não conta: o documento foi assinado quando o
// certificado valia. Devolve "" quando chega; senão, o motivo.
QString ConfereCadeiaAssinante(const QString& derBase64, const QString& arquivoCA);

// Os nomes de servidor de um certificado (DER em Base64): o nome comum (CN)
// do titular e os nomes DNS do nome alternativo, em minúsculas; vazio quando
// o certificado não pôde ser lido.
QStringList NomesDoServidorDoCertificado(const QString& derBase64);

class TDFeHttpOpenSSL : public TDFeSSLHttpClass {
public:
    explicit TDFeHttpOpenSSL(TDFeSSL* aDFeSSL);
    ~TDFeHttpOpenSSL() override;

    void LimparResposta() override;
    QString DescricaoUltimoErro() override;
    void Execute() override;
    // Pode ser chamado de outra thread: o Execute em andamento falha em seguida.
    void Abortar() override;

    // Códigos internos (os mesmos dos soquetes), em InternalErrorCode.
    static constexpr int CodigoTempoEsgotado = 10060;   // o serviço web trata como "Connection Time Out"
    static constexpr int CodigoConexaoAbortada = 10053;
    static constexpr int CodigoConexaoRecusada = 10061;
    static constexpr int CodigoNomeNaoResolvido = 11001;

    // Maior resposta aceita (o maior retorno legítimo é um lote de
    // distribuição com 50 documentos); além disso a chamada falha.
    static constexpr qsizetype TamanhoMaximoResposta = 20 * 1024 * 1024;
    // Prazo total de uma chamada, em múltiplos do tempo limite: um servidor
    // que manda um byte de cada vez não segura a chamada indefinidamente.
    static constexpr int FatorPrazoTotal = 2;

    // Mensagem da última falha levantada por Execute.
    QString LastErrorDesc;

    // Pasta das AC da ICP-Brasil distribuídas com o programa.
    static QString PastaCAICPBrasil();
    // Quantas AC da ICP-Brasil vêm com o programa (guardadas uma vez por
    // processo; cada uma é lida inteira só quando uma cadeia a pede).
    static int QuantidadeCAICPBrasil();
    // Certificados de AC confiáveis lidos inteiros pelo processo desde o
    // início (testes e diagnóstico).
    static quint64 CertificadosACLidos();
    // Apertos de mão TLS do processo desde o início (testes e diagnóstico):
    // os inteiros (certificado do servidor conferido, chaves trocadas) e os
    // que retomaram uma sessão guardada de uma conexão anterior.
    static quint64 ApertosDeMaoInteiros();
    static quint64 ApertosDeMaoRetomados();

    // Configuração montada por LimparResposta e aplicada ao libcurl (exposta
    // para conferência).
    struct TConfiguracao {
        QByteArray Proxy;          // ProxyHost; vazio = sem proxy (nem o das variáveis de ambiente)
        long ProxyPorta = 0;       // 0 = padrão do proxy
        QByteArray ProxyUsuario;
        QByteArray ProxySenha;
        QByteArray TipoConteudo;   // MimeType sem mudança
        QByteArray AgenteUsuario;
        QList<QByteArray> Cabecalhos; // linhas extras ("SOAPAction: "...", HeaderReq)
        QByteArray PFX;            // certificado do cliente (PKCS#12) ou vazio
        QByteArray SenhaPFX;
        // Certificado do cliente cuja chave fica no cartão ou token (A3):
        // referências ao certificado e à chave carregados (nulos sem eles).
        X509* CertificadoCartao = nullptr;
        EVP_PKEY* ChaveCartao = nullptr;
        long VersaoSSL = 0;        // valor de CURLOPT_SSLVERSION
        long TempoLimiteMs = 0;    // 0 = sem limite
        QString ArquivoCA;         // AC extras (arquivo PEM ou pasta)
    };
    const TConfiguracao& Configuracao() const { return m_config; }

private:
    void Falhar(const QString& mensagem);
    // Falha de comunicação: códigos, URL e a descrição do erro.
    void FalharComunicacao();
    // Falha de comunicação em que o pedido sabidamente não saiu da máquina:
    // lança EDoxDFeExceptionNaoEnviado com o mesmo texto de FalharComunicacao.
    [[noreturn]] void FalharSemEnvio();
    void LimparSegredos();
    void LiberarIdentidadeCartao();

    CURL* m_curl = nullptr;   // o cliente HTTP (mantém as conexões entre chamadas)
    CURLM* m_multi = nullptr;
    std::mutex m_travaMulti;
    std::atomic<bool> m_abortar{false};
    TConfiguracao m_config;
    QString m_erroSocket;     // texto da última falha de comunicação
    QByteArray m_chaveConfianca; // AC confiáveis das conexões guardadas em m_multi
};
