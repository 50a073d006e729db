#pragma once
// Web services da NF-e e da NFC-e.
//
// TNFeWebService adapta a base dos web services ao componente da NF-e: acha
// endereço, versão, namespace do WSDL e ação SOAP na tabela de serviços pelo
// leiaute, escreve o cabeçalho SOAP da NF-e (que some no leiaute 4.00),
// mantém o estado do componente enquanto a chamada roda e devolve ao objeto de
// segurança o tipo de SSL que ele tinha antes da chamada, mesmo na falha.
//
// TNFeStatusServico pergunta à autorizadora se os seus serviços estão em
// operação (consStatServ / retConsStatServ): Executar devolve verdadeiro com
// cStat 107; o tempo médio (tMed) pode ajustar AguardarConsultaRet.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxDFeWebService.h"
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/engine/pcnRetConsReciDFe.h"
#include "fiscal/engine/pcnRetEnvDFe.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/engine/pcnRetConsCad.h"
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "fiscal/nfe/pcnEnvEventoNFe.h"
#include "fiscal/nfe/pcnRetAdmCSCNFCe.h"
#include "fiscal/nfe/pcnRetConsSitNFe.h"
#include "fiscal/nfe/pcnRetEnvEventoNFe.h"
#include "fiscal/nfe/pcnConversaoNFe.h"

#include <QDateTime>
#include <QString>

#include <memory>

class TConfiguracoesNFe;
class NotaFiscal;
class TNotasFiscais;

// Parte do endereço que identifica a autorizadora virtual do Rio Grande do
// Sul (SVRS) nas URLs da tabela de serviços.
extern const QString HostAutorizadoraSVRS;

class TNFeWebService : public TDFeWebService {
public:
    explicit TNFeWebService(TDoxNFe* AOwner);

    void Clear() override;

    // Modelo do documento pela chave (posições 21 e 22); chave vazia ou
    // modelo desconhecido dá o modelo configurado.
    TpcnModeloDF ModeloPelaChave(const QString& chave) const;

    TStatusDoxNFe StatusServico() const { return FPStatus; }
    TLayOut Layout() const { return FPLayout; }
    TConfiguracoesNFe* ConfiguracoesNFe() const { return FPConfiguracoesNFe; }

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void FinalizarServico() override;
    QString GerarVersaoDadosSoap() override;

    TDoxNFe* FPDoxNFe = nullptr;
    TConfiguracoesNFe* FPConfiguracoesNFe = nullptr;
    TStatusDoxNFe FPStatus = TStatusDoxNFe::stIdle;
    TLayOut FPLayout = TLayOut::LayNfeStatusServico;

    // Os três serviços do lote: versão do lote pela primeira nota, modelo,
    // UF e ambiente dela (a autorizadora é a do documento), leiaute de
    // autorização ou de recepção e busca na tabela de serviços.
    void DefinirURLLote(TpcnVersaoDF versaoDF, TLayOut autorizacao, TLayOut recepcao, TDoxTipoAmbiente& tpAmb,
        int& cUF);
    // Parte da UF na seção da tabela: "SVC-AN"/"SVC-RS" em contingência,
    // senão a UF dada.
    QString UFDaSecao(const QString& uf) const;
    // Versão do lote: a da primeira nota carregada, ou a configurada.
    TpcnVersaoDF VersaoDFDoLote() const;
    // Leva o protocolo para a nota: confere o digest, preenche o registro de
    // protocolo, monta o nfeProc (nota autorizada) e grava conforme as
    // configurações.
    void IncorporarProtocolo(NotaFiscal& nota, const TProcDFe& prot, const QString& xmlProt);

    TSSLType FPSSLTypeAnterior = TSSLType::LT_all;
    QString FPElementoCabecalhoAnterior;
};

class TNFeStatusServico : public TDFeStatusServico<TNFeWebService> {
public:
    explicit TNFeStatusServico(TDoxNFe* AOwner);

    void Clear() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
};

// Envio do lote (enviNFe): síncrono (NFC-e sempre, resposta com o protocolo)
// ou assíncrono (resposta com o recibo, cStat 103).
class TNFeRecepcao : public TNFeWebService, public TDFeRespostaRecepcao {
public:
    TNFeRecepcao(TDoxNFe* AOwner, TNotasFiscais* notas);
    ~TNFeRecepcao() override;
    void Clear() override;

    QString Lote() const { return FLote.trimmed(); }
    void SetLote(const QString& v) { FLote = v; }
    QString Recibo() const { return FRecibo.trimmed(); }

    bool Sincrono = false;
    bool Zipado = false;
    TpcnVersaoDF VersaoDF = TpcnVersaoDF::ve400;
    TRetConsSitNFe& RetornoSincrono() { return *FRetornoSincrono; }
    TretEnvDFe& Retorno() { return *FRetorno; }

protected:
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    TNotasFiscais* FNotasFiscais;
    QString FLote;
    QString FRecibo;
    QString FChaveSincrona;
    std::unique_ptr<TRetConsSitNFe> FRetornoSincrono;
    std::unique_ptr<TretEnvDFe> FRetorno;
};

// Resultado do lote assíncrono pelo recibo: espera, repete enquanto a
// autorizadora responde 105 e leva cada protocolo para a sua nota.
class TNFeRetRecepcao : public TNFeWebService, public TDFeRespostaRecibo {
public:
    TNFeRetRecepcao(TDoxNFe* AOwner, TNotasFiscais* notas);
    ~TNFeRetRecepcao() override;
    void Clear() override;
    bool Executar() override;

    QString Recibo() const { return FRecibo.trimmed(); }
    void SetRecibo(const QString& v) { FRecibo = v; }

    QString Protocolo;
    QString ChaveNFe;
    TpcnVersaoDF VersaoDF = TpcnVersaoDF::ve400;
    TRetConsReciDFe& Retorno() { return *FRetorno; }

    // Leva os protocolos da última resposta para as notas; verdadeiro quando
    // alguma nota ficou autorizada.
    bool ProcessarProtocolos();
    // Quantas consultas a última execução fez.
    int Consultas() const { return FConsultas; }

protected:
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    void FinalizarServico() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    TNotasFiscais* FNotasFiscais;
    QString FRecibo;
    int FConsultas = 0;
    std::unique_ptr<TRetConsReciDFe> FRetorno;
};

// Uma consulta do recibo, sem mexer nas notas.
class TNFeRecibo : public TNFeWebService, public TDFeRespostaRecibo {
public:
    TNFeRecibo(TDoxNFe* AOwner, TNotasFiscais* notas);
    ~TNFeRecibo() override;
    void Clear() override;

    QString Recibo;
    TpcnVersaoDF VersaoDF = TpcnVersaoDF::ve400;
    TRetConsReciDFe& Retorno() { return *FRetorno; }

protected:
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;

private:
    TNotasFiscais* FNotasFiscais;
    std::unique_ptr<TRetConsReciDFe> FRetorno;
};

// Situação de uma NF-e pela chave (consSitNFe): atualiza a nota carregada
// com o protocolo, o cancelamento e os eventos.
class TNFeConsulta : public TNFeWebService {
public:
    TNFeConsulta(TDoxNFe* AOwner, TNotasFiscais* notas);
    ~TNFeConsulta() override;
    void Clear() override;

    QString NFeChave() const { return FNFeChave; }
    // Guarda sem prefixo; chave inválida levanta "Chave "<valor>" inválida.".
    void SetNFeChave(const QString& valor);
    bool ExtrairEventos = false;

    QString Protocolo;
    QDateTime dhRecbto;
    QString xMotivo;
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString RetNFeDFe;
    // A resposta lida (protocolo, cancelamento antigo e eventos).
    TRetConsSitNFe& Retorno() { return *FRetorno; }
    TProcDFe& protNFe() { return FRetorno->protNFe; }
    TRetCancNFe& retCancNFe() { return FRetorno->retCancNFe; }
    TRetEventoNFeCollection& procEventoNFe() { return FRetorno->procEventoNFe; }

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarUFSoap() override;
    QString GerarPrefixoArquivo() override;

private:
    // Grava cada procEventoNFe do texto como arquivo próprio.
    void SalvarEventos(const QString& eventos, const QString& versaoEvento);
    // Eventos da resposta: do primeiro "<procEventoNFe" até antes de "</retConsSitNFe".
    QString TextoEventos() const;

    TNotasFiscais* FNotasFiscais;
    QString FNFeChave;
    std::unique_ptr<TRetConsSitNFe> FRetorno;
};

// Lote de eventos (envEvento): roteado pelo tipo do primeiro evento (UF da
// chave, ambiente nacional ou SVRS), cada evento assinado sozinho, lote e
// detalhes validados; cada evento registrado recebe o seu procEventoNFe.
class TNFeEnvEvento : public TNFeWebService {
public:
    TNFeEnvEvento(TDoxNFe* AOwner, TEventoNFe* evento);
    ~TNFeEnvEvento() override;
    void Clear() override;

    qint64 idLote = 0;
    int cStat = 0;
    QString xMotivo;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taHomologacao;
    QString CNPJ;
    QString IE;
    TRetEventoNFe& EventoRetorno() { return *FEventoRetorno; }

    // Schema do grupo detEvento do tipo (schErro quando o tipo não tem).
    static TSchemaNFe SchemaDoEvento(TDoxTipoEvento tipo);

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    QString GerarPathEvento(const TInfEvento& inf);

    TEventoNFe* FEventoNFe;
    std::unique_ptr<TRetEventoNFe> FEventoRetorno;
    QStringList FEventosAssinados;  // um texto assinado por evento, na ordem
};

// Inutilização de uma faixa de números (inutNFe assinado em infInut); com
// 102 (ou 563) monta e grava o ProcInutNFe.
class TNFeInutilizacao : public TNFeWebService {
public:
    explicit TNFeInutilizacao(TDoxNFe* AOwner);
    void Clear() override;

    QString ID;
    QString Protocolo;
    int Modelo = 0;
    int Serie = 0;
    QString CNPJ;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    QString Justificativa() const { return FJustificativa; }
    // Aparada; vazia ou com menos de 15 caracteres é recusada.
    void SetJustificativa(const QString& valor);
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString NomeArquivo;
    QString XML_ProcInutNFe;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    QString GerarPathInut();
    QString FJustificativa;
};

// Consulta ao cadastro de contribuintes (ConsCad) da UF pedida.
class TNFeConsultaCadastro : public TNFeWebService {
public:
    explicit TNFeConsultaCadastro(TDoxNFe* AOwner);
    void Clear() override;

    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    int cUF = 0;
    QDateTime dhCons;
    TRetConsCad& RetConsCad() { return *FRetConsCad; }

protected:
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    void FinalizarServico() override;
    QString GerarMsgLog() override;
    QString GerarUFSoap() override;

private:
    bool MTVersao400() const;
    QString FElementoDadosAnterior;
    std::unique_ptr<TRetConsCad> FRetConsCad;
};

// Distribuição de DF-e do ambiente nacional: documentos e eventos
// destinados à empresa, por último NSU, por NSU ou por chave; cada documento
// recebe nome e pasta e, conforme as configurações, é gravado.
class TDistribuicaoDFe : public TNFeWebService {
public:
    explicit TDistribuicaoDFe(TDoxNFe* AOwner);
    void Clear() override;

    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chNFe;
    QString NomeArq;
    QStringList ListaArqs;
    TRetDistDFeInt& retDistDFeInt() { return *FRetDistDFeInt; }

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarMsgErro(const std::exception& E) override;

private:
    std::unique_ptr<TRetDistDFeInt> FRetDistDFeInt;
};

// Administração do CSC da NFC-e (admCscNFCe): consultar, pedir um novo ou
// revogar. Mantém o cabeçalho SOAP também no leiaute 4.00.
class TAdministrarCSCNFCe : public TNFeWebService {
public:
    explicit TAdministrarCSCNFCe(TDoxNFe* AOwner);
    void Clear() override;

    QString RaizCNPJ;
    TindOp indOp = TindOp::indOp1;
    int idCsc = 0;
    QString codigoCsc;
    TRetAdmCSCNFCe& RetAdmCSCNFCe() { return *FRetAdmCSCNFCe; }

protected:
    void InicializarServico() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarMsgErro(const std::exception& E) override;

private:
    std::unique_ptr<TRetAdmCSCNFCe> FRetAdmCSCNFCe;
};

// Chamada genérica: a mensagem, o endereço e a ação SOAP dados pelo
// chamador; devolve o corpo SOAP da resposta em RespostaServico.
class TNFeEnvioWebService : public TNFeWebService {
public:
    explicit TNFeEnvioWebService(TDoxNFe* AOwner);
    void Clear() override;

    QString XMLEnvio;
    QString URLEnvio;
    QString VersaoDados;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgErro(const std::exception& E) override;
    QString GerarVersaoDadosSoap() override;
};

// Orquestrador dos web services do componente: um objeto de cada serviço,
// criado com o componente e vivo enquanto ele vive.
class TWebServices {
public:
    explicit TWebServices(TDoxNFe* AOwner);
    ~TWebServices();
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TNFeStatusServico& NFeStatusServico() { return *m_StatusServico; }
    TNFeRecepcao& NFeRecepcao() { return *m_Enviar; }
    TNFeRetRecepcao& NFeRetRecepcao() { return *m_Retorno; }
    TNFeRecibo& NFeRecibo() { return *m_Recibo; }
    TNFeConsulta& NFeConsulta() { return *m_Consulta; }
    TNFeEnvEvento& NFeEnvEvento() { return *m_EnvEvento; }
    TNFeInutilizacao& NFeInutilizacao() { return *m_Inutilizacao; }
    TNFeConsultaCadastro& NFeConsultaCadastro() { return *m_ConsultaCadastro; }
    TDistribuicaoDFe& DistribuicaoDFe() { return *m_DistribuicaoDFe; }
    TAdministrarCSCNFCe& AdministrarCSCNFCe() { return *m_AdministrarCSCNFCe; }
    TNFeEnvioWebService& NFeEnvioWebService() { return *m_EnvioWebService; }

    // Inutiliza a faixa; CNPJ/CPF inválido é recusado antes de enviar e uma
    // resposta diferente de 102 vai para GerarErro com o motivo.
    void InutilizarNumeracao(const QString& CNPJ, const QString& justificativa, int ano, int modelo, int serie,
        int numeroInicial, int numeroFinal);

    // Envia o lote e, quando a resposta é um recibo, busca o resultado.
    // Falso quando algum passo falhou (mesmo com a falha tratada pelo log).
    bool EnviarLote(const QString& lote, bool sincrono = false, bool zipado = false);

private:
    TDoxNFe* m_Owner;
    std::unique_ptr<TNFeStatusServico> m_StatusServico;
    std::unique_ptr<TNFeRecepcao> m_Enviar;
    std::unique_ptr<TNFeRetRecepcao> m_Retorno;
    std::unique_ptr<TNFeRecibo> m_Recibo;
    std::unique_ptr<TNFeConsulta> m_Consulta;
    std::unique_ptr<TNFeEnvEvento> m_EnvEvento;
    std::unique_ptr<TNFeInutilizacao> m_Inutilizacao;
    std::unique_ptr<TNFeConsultaCadastro> m_ConsultaCadastro;
    std::unique_ptr<TDistribuicaoDFe> m_DistribuicaoDFe;
    std::unique_ptr<TAdministrarCSCNFCe> m_AdministrarCSCNFCe;
    std::unique_ptr<TNFeEnvioWebService> m_EnvioWebService;
};
