#pragma once
// Componente base dos motores fiscais (NF-e, CT-e, MDF-e): dono das
// configurações e do objeto de segurança; responde, para cada chamada a um
// web service e cada documento gravado, qual o endereço, a ação SOAP e a
// versão do serviço (tabela de serviços), qual o arquivo de schema de um
// leiaute, onde e como gravar um XML e como registrar e levantar uma falha.
//
// A tabela de serviços é um texto INI: seções "<modelo>_<UF>_<P|H>", chaves
// "<serviço>_<versão>" (ou só "<serviço>"), "Usar" para outra seção, e
// "WSDL"/"SoapAction" com o nome da seção dos endereços WSDL e das ações.
#include "fiscal/engine/DoxDFeConfiguracoes.h"
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxExcecao.h"
#include "platform/ArquivoIni.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class QIODevice;

// Componente de e-mail usado por EnviarEmail. O programa liga aqui a sua
// camada de correio (SMTP); o motor só monta a mensagem por esta interface.
class TDoxMail {
public:
    virtual ~TDoxMail() = default;
    // Esvazia destinatários, cópias, assunto, corpo e anexos.
    virtual void Clear() = 0;
    virtual void AddAddress(const QString& endereco) = 0;
    virtual void SetSubject(const QString& assunto) = 0;
    // Corpo (pode ter HTML) e o texto simples alternativo.
    virtual void SetBody(const QString& texto) = 0;
    virtual void SetAltBody(const QString& texto) = 0;
    virtual void ClearAttachments() = 0;
    virtual void AddAttachment(const QString& arquivo) = 0;
    // Anexo lido do stream, com o nome dado.
    virtual void AddAttachment(QIODevice& stream, const QString& nomeArquivo) = 0;
    virtual void AddCC(const QString& endereco) = 0;
    virtual void AddBCC(const QString& endereco) = 0;
    virtual void AddReplyTo(const QString& endereco) = 0;
    // Envia; falha levanta exceção com a mensagem do transporte.
    virtual void Send() = 0;
};

// Integrador fiscal: só carregado como ligação; nenhuma operação o usa.
class TDoxIntegrador;

// Eventos do componente.
using TDoxGravarLog = std::function<void(const QString& ALogLine, bool& Tratado)>;
using TDoxDFeOnTransmit = std::function<void(const QString& Dados, const QString& URL, const QString& SoapAction,
    const QString& MimeType, QString& Resposta, int& HTTPResultCode, int& InternalErrorCode)>;
using TDoxDFeOnTransmitError = std::function<void(int HttpError, int InternalError, const QString& URL,
    const QString& DadosEnviados, const QString& SoapAction, bool& Retentar, bool& Tratado)>;
using TDoxDFeOnTransmitted = std::function<void(const QString& XML, int HTTPResultCode)>;
using TDoxNotifyEvent = std::function<void()>;

class TDoxDFe {
public:
    TDoxDFe();
    virtual ~TDoxDFe();
    TDoxDFe(const TDoxDFe&) = delete;
    TDoxDFe& operator=(const TDoxDFe&) = delete;

    // Objetos próprios.
    TDFeSSL& SSL() { return *m_SSL; }
    const TDFeSSL& SSL() const { return *m_SSL; }
    // nullptr enquanto o componente é construído.
    TDFeSSL* SSLSeCriado() const { return m_SSL.get(); }
    TConfiguracoes& Configuracoes() { return *m_Configuracoes; }
    const TConfiguracoes& Configuracoes() const { return *m_Configuracoes; }

    // Ligações (o componente não é dono).
    TDoxMail* MAIL() const { return m_MAIL; }
    void SetMAIL(TDoxMail* mail) { m_MAIL = mail; }
    TDoxIntegrador* Integrador() const { return m_Integrador; }
    void SetIntegrador(TDoxIntegrador* integrador) { m_Integrador = integrador; }

    // Eventos.
    TDoxDFeOnTransmit OnTransmit;
    TDoxDFeOnTransmitError OnTransmitError;
    TDoxDFeOnTransmitted OnTransmitted;
    TDoxNotifyEvent OnStatusChange;
    TDoxGravarLog OnGerarLog;
    // Guardado no objeto de segurança.
    TDFeSSLAntesDeAssinar OnAntesDeAssinar() const { return m_SSL->AntesDeAssinar(); }
    void SetOnAntesDeAssinar(TDFeSSLAntesDeAssinar evento) { m_SSL->SetAntesDeAssinar(std::move(evento)); }

    // Carrega a tabela de serviços (apenasSeNaoLida: só na primeira vez;
    // falso relê Params).
    virtual void LerParamsIni(bool apenasSeNaoLida = true);
    // Nome do schema que valida a mensagem do serviço; vazio na base.
    virtual QString NomeServicoToNomeSchema(const QString& servico) const;
    // Versão escrita no nome do arquivo de schema ("consStatServ_v4.00.xsd" -> "4.00").
    virtual QString ExtrairVersaoNomeSchema(const QString& arquivo) const;
    // "4.00"; vazio quando a versão não é maior que 0.
    virtual QString FormatarVersao(double versao) const;
    // Número da versão; 0 para texto vazio ou que não é número.
    virtual double StrToVersao(const QString& texto) const;
    // Caminho do arquivo de schema do nome e versão (versao volta com a versão
    // do arquivo achado, 0 sem arquivo); nome vazio devolve "".
    virtual QString LocalizarArquivoSchema(const QString& nome, double& versao);
    // Prefixo do modelo nas seções da tabela ("NFe"); vazio na base.
    virtual QString GetNomeModeloDFe() const;
    // Namespace do leiaute do documento; vazio na base.
    virtual QString GetNameSpaceURI() const;
    // Envia um documento por e-mail pelo componente MAIL.
    virtual void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
        const QStringList& sCC = {}, const QStringList& Anexos = {}, QIODevice* StreamNFe = nullptr,
        const QString& NomeArq = QString(), const QStringList& sReplyTo = {}, const QStringList& sBCC = {});
    virtual double LerVersaoDeParams(const QString& modeloDFe, const QString& uf, TDoxTipoAmbiente ambiente,
        const QString& servico, double versao);
    virtual QString LerURLDeParams(const QString& modeloDFe, const QString& uf, TDoxTipoAmbiente ambiente,
        const QString& servico, double versao);

    // Busca completa na tabela de serviços (ver o topo do arquivo).
    void LerServicoIni(const QString& modeloDFe, const QString& uf, TDoxTipoAmbiente ambiente,
        const QString& servico, double& versao, QString& url, QString& servicoWSDL, QString& soapAction);
    void LerServico(const QString& modeloDFe, const QString& uf, TDoxTipoAmbiente ambiente,
        const QString& servico, double& versao, QString& url);
    // Chave "<serviço>_<versão>" da seção: a exata, ou a maior versão até a
    // pedida, ou a chave sem versão (versão 0).
    void LerChaveServico(const QString& secao, const QString& servico, double& versao, QString& valor);

    // Grava o texto XML em UTF-8; devolve falso quando a falha foi tratada
    // pelo evento de log. O arquivo é trocado inteiro (quem lê nunca o vê pela
    // metade). Com sincronizar, os bytes vão ao disco antes da troca; sem,
    // ficam com o sistema (para cópias do que já está guardado em outro
    // lugar, como o documento e a resposta que o banco do programa registra,
    // e os registros de cada troca com o serviço).
    bool SalvarArquivo(const QString& nomeArquivo, const QString& conteudo, const QString& pastaPadrao = QString(),
        bool conteudoEhUTF8 = true, bool sincronizar = true);

    // Oferece a linha ao evento de log; devolve o Tratado do evento.
    bool FazerLog(const QString& linha);
    // Registra "ERRO: " + mensagem e levanta EDoxDFeException, a não ser que o
    // evento de log trate.
    void GerarErro(const QString& mensagem, const std::exception* excecao = nullptr);

    // A tabela de serviços carregada.
    const TArquivoIni& IniParams() const { return m_IniParams; }
    // Nomes dos arquivos de schema da pasta lida por último (ordenados).
    const QStringList& ListaDeSchemas() const { return m_ListaDeSchemas; }

protected:
    // Para componentes derivados: o construtor derivado chama Criar() depois
    // que as suas operações virtuais (configurações, namespace) respondem.
    struct TAdiarCriacao {};
    explicit TDoxDFe(TAdiarCriacao) {}
    void Criar();

    virtual std::unique_ptr<TConfiguracoes> CreateConfiguracoes();

private:
    TDoxMail* m_MAIL = nullptr;
    TDoxIntegrador* m_Integrador = nullptr;
    std::unique_ptr<TDFeSSL> m_SSL;
    QStringList m_ListaDeSchemas;
    QString m_PathDeSchemas;
    std::unique_ptr<TConfiguracoes> m_Configuracoes;
    TArquivoIni m_IniParams;
    bool m_IniParamsCarregado = false;
    QString m_SeparadorVersaoSchema = QStringLiteral("_v");
};
