#pragma once
// Web services do CT-e.
//
// TCTeWebService adapta a base dos web services ao componente do CT-e:
// cabeçalho "cteCabecMsg" (só abaixo do leiaute 4.00), corpo "cteDadosMsg",
// estado do componente enquanto a chamada roda, e o endereço e a versão do
// serviço pela tabela de serviços, com a autorizadora da contingência.
//
// Serviços: situação do serviço, recepção (síncrona, ou lote assíncrono
// abaixo do 4.00) com a consulta do recibo, consulta do protocolo, recepção
// de evento, inutilização (abaixo do 4.00), consulta de cadastro,
// distribuição de DF-e e o envio livre de um XML.
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/pcteRetEventoCTe.h"
#include "fiscal/cte/pcteRetInutCTe.h"
#include "fiscal/engine/DoxDFeWebService.h"
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/engine/pcnRetConsCad.h"
#include "fiscal/engine/pcnRetConsReciDFe.h"
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "fiscal/engine/pcnRetEnvDFe.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace cte {

class TConhecimentos;
class TEventoCTe;

class TCTeWebService : public TDFeWebService {
public:
    explicit TCTeWebService(TDoxCTe* AOwner);

    void Clear() override;

    int Status = StatusCTe::stIdle;
    TLayOutCTe Layout = TLayOutCTe::LayCTeStatusServico;
    TConfiguracoesCTe* ConfiguracoesCTe() const { return FPConfiguracoesCTe; }

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void FinalizarServico() override;
    QString GerarVersaoDadosSoap() override;
    // Envelope do SOAP que a autorizadora fala: 1.2, ou 1.1 quando a seção da
    // tabela de serviços onde o endereço foi achado traz "SOAP=1.1".
    void DefinirEnvelopeSoap() override;
    // "cteCabecMsg" abaixo do leiaute 4.00 das configurações; nenhum no 4.00.
    void DefinirCabecalho();
    bool Versao400() const;
    // Serviço "<namespace>/wsdl/<wsdl>" e ação "<serviço><operação>".
    void DefinirServico(const QString& wsdl, const QString& operacao);
    // Endereço e versão para o modelo, a UF e o ambiente dados.
    void LerURL(const QString& modelo, const QString& uf, TDoxTipoAmbiente ambiente);
    // Endereço do leiaute pelo primeiro conhecimento carregado (tipo e estado;
    // outro ambiente é recusado) e pela forma de emissão (SVC-RS, SVC-SP).
    void LerURLDosConhecimentos(TConhecimentos& conhecimentos, TVersaoCTe versao, int& cUF);

    TDoxCTe* FPDoxCTe = nullptr;
    TConfiguracoesCTe* FPConfiguracoesCTe = nullptr;
    // A autorizadora do endereço desta chamada fala SOAP 1.1.
    bool FSoap11 = false;
};

class TCTeStatusServico : public TDFeStatusServico<TCTeWebService> {
public:
    explicit TCTeStatusServico(TDoxCTe* AOwner);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeStatusServico"); }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
};

class TCTeRecepcao : public TCTeWebService, public TDFeRespostaRecepcao {
public:
    TCTeRecepcao(TDoxCTe* AOwner, TConhecimentos& conhecimentos);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeRecepcao"); }

    QString Lote;
    QString Recibo;
    bool Sincrono = false;     // não volta ao padrão no Clear
    TVersaoCTe VersaoDF = TVersaoCTe::ve400;
    std::unique_ptr<TretEnvDFe> RetornoLote;
    std::unique_ptr<TRetConsSitCTe> RetornoSincrono;

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    // Síncrono de fato: o CT-e com Sincrono, ou qualquer outro tipo.
    bool RespostaSincrona() const;
    TConhecimentos& FConhecimentos;
    TModeloCTe FModelo = TModeloCTe::moCTe;
};

// Base das duas consultas de recibo de lote (consReciCTe): endereço pelo
// primeiro conhecimento carregado, pedido e leitura da resposta.
class TCTeConsultaRecibo : public TCTeWebService, public TDFeRespostaRecibo {
public:
    TCTeConsultaRecibo(TDoxCTe* AOwner, TConhecimentos& conhecimentos);

    QString Recibo;
    TVersaoCTe VersaoDF = TVersaoCTe::ve400;
    std::unique_ptr<TRetConsReciDFe> RetornoRecibo;

protected:
    // Campos da resposta zerados, leitor novo.
    void LimparResposta();
    void InicializarServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // Lê a resposta (cteRetRecepcaoResult) e copia os campos.
    void LerRespostaRecibo();

    TConhecimentos& FConhecimentos;
};

class TCTeRetRecepcao : public TCTeConsultaRecibo {
public:
    TCTeRetRecepcao(TDoxCTe* AOwner, TConhecimentos& conhecimentos);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeRetRecepcao"); }

    // O laço de consultas: espera, consulta enquanto o lote está em
    // processamento (105), no máximo Tentativas repetições.
    bool Executar() override;

    QString Protocolo;
    QString ChaveCTe;
    // Consultas feitas pela última execução (para acompanhamento).
    int Consultas = 0;

protected:
    bool TratarResposta() override;
    void FinalizarServico() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    bool TratarRespostaFinal();
};

class TCTeRecibo : public TCTeConsultaRecibo {
public:
    TCTeRecibo(TDoxCTe* AOwner, TConhecimentos& conhecimentos);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeRecibo"); }

protected:
    bool TratarResposta() override;
    QString GerarMsgLog() override;
};

class TCTeConsulta : public TCTeWebService {
public:
    TCTeConsulta(TDoxCTe* AOwner, TConhecimentos& conhecimentos);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeConsulta"); }

    QString CTeChave() const { return FCTeChave; }
    // Sem o prefixo; chave inválida: EDoxCTeException "Chave "%s" inválida.".
    void SetCTeChave(const QString& chave);
    bool ExtrairEventos = false;
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString Protocolo;
    QString XMLCTeDFe;
    std::unique_ptr<TProcDFe> protCTe;
    std::unique_ptr<TRetCancCTe> retCancCTe;
    std::unique_ptr<TRetEventoCTeCollection> procEventoCTe;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;
    QString GerarUFSoap() override;

private:
    void SalvarEventos(const QStringList& eventos);
    TConhecimentos& FConhecimentos;
    QString FCTeChave;
};

class TCTeEnvEvento : public TCTeWebService {
public:
    TCTeEnvEvento(TDoxCTe* AOwner, TEventoCTe& evento);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeEnvEvento"); }

    qint64 idLote = 0;
    // Posição, no lote, do evento que o pedido leva.
    int IndiceEvento = 0;
    int cStat = 0;
    QString xMotivo;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taHomologacao;
    QString CNPJ;
    QString IE;
    std::unique_ptr<TRetEventoCTe> EventoRetorno;

    QString GerarPathEvento(const QString& CNPJ, const QString& IE);

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirEnvelopeSoap() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    TEventoCTe& FEvento;
};

class TCTeInutilizacao : public TCTeWebService {
public:
    explicit TCTeInutilizacao(TDoxCTe* AOwner);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeInutilizacao"); }

    int Modelo = 0;
    int Serie = 0;
    QString CNPJ;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    QString Justificativa;
    QString ID;
    QString Protocolo;
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString NomeArquivo;
    QString XML_ProcInutCTe;

    QString GerarPathInu(const QString& CNPJ = QString(), const QString& IE = QString());

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;
};

class TCTeConsultaCadastro : public TCTeWebService {
public:
    explicit TCTeConsultaCadastro(TDoxCTe* AOwner);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeConsultaCadastro"); }

    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhCons;
    std::unique_ptr<TRetConsCad> RetConsCad;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirEnvelopeSoap() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
};

class TDistribuicaoDFe : public TCTeWebService {
public:
    explicit TDistribuicaoDFe(TDoxCTe* AOwner);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TDistribuicaoDFe"); }

    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chCTe;
    QString NomeArq;
    QStringList ListaArqs;
    std::unique_ptr<TRetDistDFeInt> retDistDFeInt;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarMsgErro(const std::exception& E) override;

private:
    QString GerarPathDistribuicao(const TdocZipCollectionItem& item);
};

class TCTeEnvioWebService : public TDFeEnvioLivre<TCTeWebService> {
public:
    explicit TCTeEnvioWebService(TDoxCTe* AOwner);
    // Também esvazia Versao: ela vem do XML de cada envio.
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TCTeEnvioWebService"); }

protected:
    // A versão dos dados é o atributo versao da raiz do XML enviado.
    void DefinirDadosMsg() override;
};

class TWebServices {
public:
    explicit TWebServices(TDoxCTe* owner);
    ~TWebServices();
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TCTeStatusServico& StatusServico() { return *m_StatusServico; }
    TCTeRecepcao& Enviar() { return *m_Enviar; }
    TCTeRetRecepcao& Retorno() { return *m_Retorno; }
    TCTeRecibo& Recibo() { return *m_Recibo; }
    TCTeConsulta& Consulta() { return *m_Consulta; }
    TCTeInutilizacao& Inutilizacao() { return *m_Inutilizacao; }
    TCTeConsultaCadastro& ConsultaCadastro() { return *m_ConsultaCadastro; }
    TCTeEnvEvento& EnvEvento() { return *m_EnvEvento; }
    TDistribuicaoDFe& DistribuicaoDFe() { return *m_DistribuicaoDFe; }
    TCTeEnvioWebService& EnvioWebService() { return *m_EnvioWebService; }

    // Envia os conhecimentos carregados; com recibo de lote, consulta o
    // resultado. Uma rejeição levanta com a mensagem do serviço.
    bool Envia(const QString& ALote, bool ASincrono);
    // O mesmo para o CT-e OS (sempre síncrono, sem consulta de recibo).
    bool EnviaOS(const QString& ALote);

private:
    TDoxCTe* m_Owner;
    std::unique_ptr<TCTeStatusServico> m_StatusServico;
    std::unique_ptr<TCTeRecepcao> m_Enviar;
    std::unique_ptr<TCTeRetRecepcao> m_Retorno;
    std::unique_ptr<TCTeRecibo> m_Recibo;
    std::unique_ptr<TCTeConsulta> m_Consulta;
    std::unique_ptr<TCTeInutilizacao> m_Inutilizacao;
    std::unique_ptr<TCTeConsultaCadastro> m_ConsultaCadastro;
    std::unique_ptr<TCTeEnvEvento> m_EnvEvento;
    std::unique_ptr<TDistribuicaoDFe> m_DistribuicaoDFe;
    std::unique_ptr<TCTeEnvioWebService> m_EnvioWebService;
};

} // namespace cte
