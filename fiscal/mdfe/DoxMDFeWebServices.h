/*
 * Declares the client side of the MDF-e web services: a shared base, one class per request type,
 * and a holder that owns one instance of each. The base supplies the MDF-e settings, address
 * lookup and start and finish hooks, while a request class fills in the service and action, the
 * message body and the reading of the response. Inputs and results are mostly public fields of the
 * service object, so a caller sets the former, runs the call and then reads the latter. Sending,
 * receipt and situation queries work on a manifest list held by reference, so that list must
 * outlive them.
 */
#pragma once
// Web services do MDF-e.
//
// TMDFeWebService adapta a base dos web services ao componente do MDF-e:
// cabeçalho "mdfeCabecMsg" com cUF e versaoDados, corpo "mdfeDadosMsg",
// estado do componente enquanto a chamada roda (volta a ocioso no fim, também
// na falha) e o endereço e a versão do serviço pela tabela de serviços
// (todos os estados usam o ambiente da SVRS).
//
// Serviços: situação do serviço, recepção síncrona de um manifesto,
// consulta da situação de um manifesto, recepção de um evento, consulta dos
// não encerrados, distribuição de DF-e e o envio genérico.
#include "fiscal/engine/DoxDFeWebService.h"
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/engine/pcnRetConsReciDFe.h"
#include "fiscal/engine/pcnRetDistDFeInt.h"
#include "fiscal/mdfe/DoxMDFe.h"
#include "fiscal/mdfe/DoxMDFe.RetConsSit.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace mdfe {

// Forward declarations are enough because the classes below keep only references to these types;
// code that uses their members needs the full definitions.
class TManifestos;
class TEventoMDFe;

class TMDFeWebService : public TDFeWebService {
public:
    explicit TMDFeWebService(TDoxMDFe* AOwner);

    void Clear() override;

    TStatusMDFe Status = TStatusMDFe::smOcioso;
    // The initial value names the status service, so a class for another service has to set its
    // own layout.
    TLayOutMDFe Layout = TLayOutMDFe::LayMDFeStatusServico;
    TConfiguracoesMDFe* ConfiguracoesMDFe() const { return FPConfiguracoesMDFe; }

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void FinalizarServico() override;
    QString GerarVersaoDadosSoap() override;
    // Endereço e versão para a UF e o ambiente dados.
    void LerURL(const QString& uf, TDoxTipoAmbiente ambiente);

    // Raw pointers that this class does not free; the component must outlive the service.
    TDoxMDFe* FPDoxMDFe = nullptr;
    TConfiguracoesMDFe* FPConfiguracoesMDFe = nullptr;
};

// The status query logic comes from the template, which receives the MDF-e base as its argument;
// this class adds the service and action, the message and the response handling.
class TMDFeStatusServico : public TDFeStatusServico<TMDFeWebService> {
public:
    explicit TMDFeStatusServico(TDoxMDFe* AOwner);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TMDFeStatusServico"); }

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
};

class TMDFeRecepcao : public TMDFeWebService, public TDFeRespostaRecepcao {
public:
    TMDFeRecepcao(TDoxMDFe* AOwner, TManifestos& manifestos);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TMDFeRecepcao"); }

    QString Lote;
    bool Sincrono = true;
    QString Recibo;
    TVersaoMDFe VersaoDF = TVersaoMDFe::ve300;
    QString MsgUnZip;
    // Replacing or resetting this result destroys the previous one, so do not keep pointers or
    // references into it from one call to the next.
    std::unique_ptr<TRetConsSitMDFe> RetornoSincrono;

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    // A reference cannot be rebound: the service stays tied to the list given at construction.
    TManifestos& FManifestos;
};

// Consulta de um recibo de lote pelo número (consReciMDFe).
class TMDFeRecibo : public TMDFeWebService, public TDFeRespostaRecibo {
public:
    TMDFeRecibo(TDoxMDFe* AOwner, TManifestos& manifestos);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TMDFeRecibo"); }

    QString Recibo;
    TVersaoMDFe VersaoDF = TVersaoMDFe::ve300;
    std::unique_ptr<TRetConsReciDFe> RetornoRecibo;

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;

private:
    TManifestos& FManifestos;
};

class TMDFeConsulta : public TMDFeWebService {
public:
    TMDFeConsulta(TDoxMDFe* AOwner, TManifestos& manifestos);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TMDFeConsulta"); }

    QString MDFeChave() const { return FMDFeChave; }
    // Sem o prefixo; chave inválida: EDoxMDFeException "Chave "%s" inválida.".
    void SetMDFeChave(const QString& chave);
    // Off by default; a caller that wants the events of the manifest must turn it on before the
    // query.
    bool ExtrairEventos = false;
    QString Protocolo;
    QDateTime DhRecbto;
    QString xMotivo;
    QString versao;
    // This value and the zero in cStat are only starting values and do not mean that the service
    // has answered.
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString XMLMDFeDFe;
    std::unique_ptr<TProcDFe> protMDFe;
    std::unique_ptr<TRetEventoMDFeCollection> procEventoMDFe;
    TProcInfraSA procInfraSA;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;
    // Among the classes here only this one replaces the state used in the SOAP header, so a query
    // can carry a different cUF from the one the base would give.
    QString GerarUFSoap() override;

private:
    // The text is taken by value, so it can be altered during processing without touching the
    // caller's string.
    void GravarEventosConsulta(QString texto);
    TManifestos& FManifestos;
    // Private so that outside code sets the key through SetMDFeChave, which rejects an invalid
    // one.
    QString FMDFeChave;
};

// Works on a single event object held by reference instead of the manifest list; that object must
// stay alive as long as this service.
class TMDFeEnvEvento : public TMDFeWebService {
public:
    TMDFeEnvEvento(TDoxMDFe* AOwner, TEventoMDFe& evento);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TMDFeEnvEvento"); }

    // 64 bits wide, since a batch number such as 3000000000 would overflow a 32-bit int, whose
    // limit is 2147483647.
    qint64 idLote = 0;
    int cStat = 0;
    QString xMotivo;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taHomologacao;
    std::unique_ptr<TRetEventoMDFe> EventoRetorno;

    QString GerarPathEvento(const QString& CNPJCPF, const QString& IE);

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarPrefixoArquivo() override;

private:
    TEventoMDFe& FEvento;
};

// Needs no manifest list: the search is by the taxpayer in CNPJCPF, and the other public fields
// receive the answer.
class TMDFeConsultaMDFeNaoEnc : public TMDFeWebService {
public:
    explicit TMDFeConsultaMDFeNaoEnc(TDoxMDFe* AOwner);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TMDFeConsultaMDFeNaoEnc"); }

    QString CNPJCPF;
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    std::unique_ptr<TRetInfMDFeCollection> InfMDFe;
    std::unique_ptr<TRetConsMDFeNaoEnc> RetConsMDFeNaoEnc;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarMsgErro(const std::exception& E) override;
};

// Does not override DefinirURL, so the address comes from the base class lookup; a change there
// also affects this service.
class TDistribuicaoDFe : public TMDFeWebService {
public:
    explicit TDistribuicaoDFe(TDoxMDFe* AOwner);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TDistribuicaoDFe"); }

    QString CNPJCPF;
    // Kept as text, as is NSU, so that leading zeros survive: "000000000000123" would become 123
    // as a number.
    QString ultNSU;
    QString NSU;
    QString chMDFe;
    QString NomeArq;
    QStringList ListaArqs;
    std::unique_ptr<TRetDistDFeInt> RetDistDFeInt;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarMsgErro(const std::exception& E) override;

private:
    // Works out the folder from one returned item, so documents of the same response can go to
    // different places.
    QString GerarPathDistribuicao(const TdocZipCollectionItem& item);
};

// Overrides none of the message or response hooks; that behaviour comes from the template, and
// only clearing and the class name are specific here.
class TMDFeEnvioWebService : public TDFeEnvioLivre<TMDFeWebService> {
public:
    explicit TMDFeEnvioWebService(TDoxMDFe* AOwner);
    void Clear() override;
    QString NomeClasse() const override { return QStringLiteral("TMDFeEnvioWebService"); }
};

// Owns the service objects through unique_ptr and lends them out by reference. Those references
// become invalid when this object is destroyed.
class TWebServices {
public:
    explicit TWebServices(TDoxMDFe* owner);
    ~TWebServices();
    // Copying is barred because each service has a single owner.
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    // The accessors dereference without a null check, so the constructor must create every service
    // before any of them is called.
    TMDFeStatusServico& StatusServico() { return *m_StatusServico; }
    TMDFeRecepcao& Enviar() { return *m_Enviar; }
    TMDFeRecibo& Recibo() { return *m_Recibo; }
    TMDFeConsulta& Consulta() { return *m_Consulta; }
    TMDFeEnvEvento& EnvEvento() { return *m_EnvEvento; }
    TMDFeConsultaMDFeNaoEnc& ConsultaMDFeNaoEnc() { return *m_ConsultaMDFeNaoEnc; }
    TDistribuicaoDFe& DistribuicaoDFe() { return *m_DistribuicaoDFe; }
    TMDFeEnvioWebService& EnvioWebService() { return *m_EnvioWebService; }

    // Envia o manifesto carregado (sempre síncrono); falso não volta: uma
    // rejeição levanta com o motivo da autorizadora.
    bool Envia(const QString& ALote, bool ASincrono = true);

private:
    // Not owned; it must outlive this object and the services.
    TDoxMDFe* m_Owner;
    std::unique_ptr<TMDFeStatusServico> m_StatusServico;
    std::unique_ptr<TMDFeRecepcao> m_Enviar;
    std::unique_ptr<TMDFeRecibo> m_Recibo;
    std::unique_ptr<TMDFeConsulta> m_Consulta;
    std::unique_ptr<TMDFeEnvEvento> m_EnvEvento;
    std::unique_ptr<TMDFeConsultaMDFeNaoEnc> m_ConsultaMDFeNaoEnc;
    std::unique_ptr<TDistribuicaoDFe> m_DistribuicaoDFe;
    std::unique_ptr<TMDFeEnvioWebService> m_EnvioWebService;
};

} // namespace mdfe
