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
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/pcnConversaoNFe.h"

#include <QDateTime>
#include <QString>

#include <memory>

class TConfiguracoesNFe;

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

private:
    TSSLType FPSSLTypeAnterior = TSSLType::LT_all;
    QString FPElementoCabecalhoAnterior;
};

class TNFeStatusServico : public TNFeWebService {
public:
    explicit TNFeStatusServico(TDoxNFe* AOwner);

    void Clear() override;

    // Campos da resposta (tpAmb e cUF começam com os do pedido).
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

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarMsgErro(const std::exception& E) override;
};

// Orquestrador dos web services do componente: um objeto de cada serviço,
// criado com o componente e vivo enquanto ele vive.
class TWebServices {
public:
    explicit TWebServices(TDoxNFe* AOwner);
    ~TWebServices();
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TNFeStatusServico& StatusServico() { return *m_StatusServico; }

private:
    TDoxNFe* m_Owner;
    std::unique_ptr<TNFeStatusServico> m_StatusServico;
};
