#pragma once
// Base de toda chamada a um web service SOAP de uma autorizadora. Cada
// serviço (status, autorização, retorno, consulta, eventos...) deriva desta
// classe e só preenche os passos; a ordem dos passos, o envelope SOAP 1.2, os
// nomes dos arquivos de pedido e resposta, o gancho de nova tentativa, a
// checagem da validade do certificado e o tratamento das falhas ficam aqui.
//
// Uma chamada é um Executar:
//   "Inicio <classe>" no log; InicializarServico (Clear, DefinirURL,
//   DefinirServicoEAction); DefinirDadosMsg; DefinirEnvelopeSoap; SalvarEnvio;
//   EnviarDados; TratarResposta; OnTransmitted; log do resumo; SalvarResposta;
//   FinalizarServico (sempre, depois que a inicialização deu certo).
//
// Observação para as classes derivadas: em C++ o construtor da base só chama
// o Clear da base; cada construtor derivado que estende Clear chama Clear()
// de novo no fim.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxExcecao.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class TDoxDFe;
class TConfiguracoes;
class TGeradorOpcoes;
class TDoxXmlWriterOptions;
class TTimeZoneConf;
class TRetConsReciDFe;
class TRetConsStatServ;
class TRetDistDFeInt;
class TretEnvDFe;
class TWebServicesConf;

// Código interno de erro que o transporte devolve quando o tempo se esgota
// (o mesmo código de soquete usado pelos transportes).
constexpr int CodigoErroTempoEsgotado = 10060;

// Janela de mensagem usada por FazerLog quando a configuração Visualizar está
// ligada. O programa liga aqui a sua caixa de mensagem; sem função ligada
// nada é mostrado (como nos testes).
using TDFeExibirMensagem = std::function<void(const QString& mensagem)>;
void DefinirExibirMensagemWebService(TDFeExibirMensagem funcao);

// Fuso horário do processo, usado pela formatação de datas: copiado das
// configurações dos web services por AjustarOpcoesGerador/AjustarOpcoesWriter.
TTimeZoneConf TimeZoneConfProcesso();
void DefinirTimeZoneConfProcesso(const TTimeZoneConf& conf);

// Conteúdo do primeiro dos elementos nomeados (na ordem da lista) achado no
// texto: nomes sem distinguir maiúsculas, prefixo de namespace aceito, sem as
// marcas do próprio elemento. Vazio quando nenhum aparece.
QString SeparaDadosArray(const QStringList& nomes, const QString& texto);
// O mesmo para um só elemento.
QString SeparaDados(const QString& texto, const QString& nome);
// Expressões das marcas de um nome montadas (compiladas) por SeparaDados
// desde o início do processo (testes e diagnóstico): uma por nome, não por
// resposta.
quint64 MarcasSeparaDadosMontadas();

// Data e hora dos registros de log: "dd/MM/yyyy hh:mm:ss"; vazio para data
// nula.
QString DataHoraLogDFe(const QDateTime& dh);

// Texto de falha de um serviço que não respondeu: o título e, na linha de
// baixo, "- Inativo ou Inoperante tente novamente.".
QString TextoServicoInoperante(const QString& titulo);

// O texto aparado e sem a declaração XML do começo.
QString SemDeclaracaoXml(QString texto);

// "<versaoDados>versao</versaoDados>" do cabeçalho SOAP.
QString VersaoDadosSoap(const QString& versao);

// Registro de log da resposta da distribuição de DF-e (versão, ambiente,
// status, data da resposta e os NSU).
QString TextoLogDistribuicao(const TRetDistDFeInt& r);

// O evento processado ("procEvento" + tag, ex.: "procEventoCTe"): o infEvento
// do pedido com o conteúdo da sua assinatura e o infEvento da resposta, na
// versão e no namespace (a URI) dados.
QString MontaProcEvento(const QString& tag, const QString& versao, const QString& nameSpace,
    const QString& infEventoPedido, const QString& conteudoAssinatura, const QString& infEventoResposta);

// Registro de log da resposta de um evento (retEvento* do CT-e e do MDF-e): a
// versão do aplicativo e o recebimento são os do primeiro resultado.
template <class TRetEvento>
QString TextoLogEvento(const TRetEvento& r)
{
    QString texto = QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                                   "Status Descrição: %5 \r\n")
                        .arg(r.versao, TipoAmbienteToStr(r.tpAmb),
                            r.retEvento.Count() > 0 ? r.retEvento.Items(0).RetInfEvento.verAplic : QString(),
                            QString::number(r.cStat), r.xMotivo);
    if (r.retEvento.Count() > 0)
        texto += QStringLiteral("Recebimento: %1 \r\n")
                     .arg(DataHoraLogDFe(r.retEvento.Items(0).RetInfEvento.dhRegEvento));
    return texto;
}

// Campos da resposta do status do serviço, os mesmos em todo modelo (tpAmb e
// cUF começam com os do pedido).
struct TDFeRespostaStatusServico {
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    int TMed = 0;
    QDateTime dhRetorno;
    QString xObs;

    // Esvazia a resposta; tpAmb e cUF voltam aos configurados.
    void LimpaResposta(const TWebServicesConf* ws);
    // Copia a resposta lida.
    void CopiaResposta(const TRetConsStatServ& ret);
    // Com o ajuste ligado nas configurações, a espera da consulta do retorno
    // passa a ser o tempo médio informado.
    void AjustaEsperaRetorno(TWebServicesConf& ws) const;
    // Registro de log da resposta.
    QString TextoLog() const;
};

// Campos da resposta da recepção de documentos (lote com recibo ou envio
// síncrono), os mesmos em todo modelo (tpAmb e cUF começam com os do pedido).
// O recibo fica com cada serviço.
struct TDFeRespostaRecepcao {
    QString Protocolo;
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString xMotivo;
    QDateTime dhRecbto;
    int TMed = 0;

    // Esvazia a resposta; tpAmb e cUF voltam aos configurados.
    void LimpaResposta(const TWebServicesConf* ws);
    // Copia a resposta de um lote recebido (retEnvi*).
    void CopiaRespostaLote(const TretEnvDFe& ret);
    // Copia a resposta síncrona lida como consulta da situação: status e
    // motivo do protocolo quando ele veio, senão os da resposta; a data do
    // recebimento é a que o modelo usa (a da resposta ou a do protocolo).
    template <class TRet, class TProt>
    void CopiaRespostaSincrona(const TRet& ret, const TProt& prot, const QDateTime& recebimento)
    {
        versao = ret.versao;
        tpAmb = ret.tpAmb;
        verAplic = ret.verAplic;
        cUF = ret.cUF;
        dhRecbto = recebimento;
        cStat = prot.cStat > 0 ? prot.cStat : ret.cStat;
        xMotivo = !prot.xMotivo.isEmpty() ? prot.xMotivo : ret.xMotivo;
    }
};

// Campos da resposta da consulta do recibo de um lote (retConsReci*), os
// mesmos em todo modelo (tpAmb e cUF começam com os do pedido).
struct TDFeRespostaRecibo {
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;

    // Esvazia a resposta; tpAmb e cUF voltam aos configurados.
    void LimpaResposta(const TWebServicesConf* ws);
    // Copia a resposta lida.
    void CopiaResposta(const TRetConsReciDFe& ret);
};

// Pedido da consulta de um recibo ("consReci" + tag) no leiaute de texto do
// CT-e e do MDF-e; atributoNameSpace é o atributo inteiro (xmlns="...").
QString PedidoConsultaRecibo(const QString& versao, const QString& atributoNameSpace, const QString& tag,
    TDoxTipoAmbiente tpAmb, const QString& recibo);

class TDFeWebService {
public:
    explicit TDFeWebService(TDoxDFe* AOwner);
    virtual ~TDFeWebService();
    TDFeWebService(const TDFeWebService&) = delete;
    TDFeWebService& operator=(const TDFeWebService&) = delete;

    // Uma chamada completa; o resultado é o de TratarResposta (falso quando a
    // falha foi tratada pelo evento de log em vez de levantada).
    virtual bool Executar();
    // Esvazia DadosMsg, RespostaSoap, RespostaServico e Mensagem; as
    // derivadas também zeram aqui os seus campos da resposta.
    virtual void Clear();

    // Copiam das configurações as opções dos dois geradores de XML (e o fuso
    // horário para o processo).
    void AjustarOpcoesGerador(TGeradorOpcoes& opcoes);
    void AjustarOpcoesWriter(TDoxXmlWriterOptions& opcoes);

    // Nome da classe do objeto ("TNFeStatusServico"), usado nas mensagens.
    virtual QString NomeClasse() const;

    // Campos (lidos pelo chamador depois de Executar).
    QString PrefixoSoap;
    QString AtributosEnvelope;
    QString ElementoCabecalho;
    QString ElementoDados;
    QString DadosMsg;
    QString EnvelopeSoap;
    QString RespostaSoap;
    QString RespostaServico;
    QString Mensagem;
    QString URL;
    QString VersaoServico;
    QString SufixoEnvio;
    QString SufixoResposta;
    QString Servico;
    QString SoapAction;
    QString MimeType;
    QString Autorizacao;
    bool ValidarRetornoHttp = true;

    TConfiguracoes* Configuracoes() const { return FPConfiguracoes; }
    TDoxDFe* Componente() const { return FPDFeOwner; }

    // Código HTTP e código interno do último envio.
    int HTTPResultCode() const { return FPHTTPResultCode; }
    int InternalErrorCode() const { return FPInternalErrorCode; }

protected:
    virtual void FazerLog(const QString& Msg, bool Exibir);
    virtual void GerarErro(const QString& Msg, const std::exception* E = nullptr);
    virtual void InicializarServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void DefinirEnvelopeSoap();
    virtual void SalvarEnvio();
    virtual void EnviarDados();
    virtual bool TratarResposta();
    virtual void SalvarResposta();
    virtual void FinalizarServico();
    virtual void VerificarResposta();
    virtual QString GerarUrlWsdl();
    virtual void AssinarXML(const QString& AXML, const QString& docElement, const QString& infElement,
        const QString& MsgErro, const QString& SignatureNode = {}, const QString& SelectionNamespaces = {},
        const QString& IdSignature = {});
    virtual QString GerarMsgLog();
    virtual QString GerarMsgErro(const std::exception& E);
    virtual QString GerarCabecalhoSoap();
    virtual QString GerarVersaoDadosSoap();
    virtual QString GerarUFSoap();
    virtual QString GerarPrefixoArquivo();

    TConfiguracoes* FPConfiguracoes = nullptr;
    TDoxDFe* FPDFeOwner = nullptr;

private:
    // "<passo> não implementado para: <classe>"
    void NaoImplementado(const QString& passo);

    int FPHTTPResultCode = 0;
    int FPInternalErrorCode = 0;
};

// Envio livre de um XML pronto ao endereço e à ação que o chamador dá: nada do
// pedido é montado aqui e a resposta é o corpo SOAP como veio. TBase é o web
// service do modelo (estado do componente, cabeçalho e envelope). As entradas
// XMLEnvio, UrlServico, Versao e SoapAction ficam de uma chamada para outra.
template <class TBase>
class TDFeEnvioLivre : public TBase {
public:
    using TBase::TBase;

    QString XMLEnvio;
    QString UrlServico;
    QString Versao;

protected:
    void DefinirURL() override { this->URL = UrlServico; }
    void DefinirServicoEAction() override { this->Servico = this->SoapAction; }
    void DefinirDadosMsg() override { this->DadosMsg = XMLEnvio; }
    QString GerarVersaoDadosSoap() override { return VersaoDadosSoap(Versao); }
    bool TratarResposta() override
    {
        this->RespostaServico = SeparaDados(this->RespostaSoap, QStringLiteral("soap:Body"));
        return true;
    }
    QString GerarMsgErro(const std::exception&) override
    {
        return TextoServicoInoperante(QStringLiteral("WebService: ") + this->Servico);
    }
};

// Consulta do status do serviço: os campos da resposta, o log e o texto da
// falha são os mesmos em todo modelo; o modelo dá o endereço, a ação, o pedido
// e a leitura. TBase é o web service do modelo.
template <class TBase>
class TDFeStatusServico : public TBase, public TDFeRespostaStatusServico {
public:
    using TBase::TBase;

protected:
    // Sufixos dos arquivos de pedido e resposta e a resposta esvaziada (ws:
    // os web services configurados no modelo, ou nenhum).
    void LimpaStatus(const TWebServicesConf* ws)
    {
        this->SufixoEnvio = QStringLiteral("ped-sta");
        this->SufixoResposta = QStringLiteral("sta");
        LimpaResposta(ws);
    }
    QString GerarMsgLog() override { return TextoLog(); }
    QString GerarMsgErro(const std::exception&) override
    {
        return TextoServicoInoperante(QStringLiteral("WebService Consulta Status serviço:"));
    }
};
